/*
 * Sets up a printer whose driver and configuration module record what they are handed, and checks
 * after each test that nothing was left behind. SetUp loads both modules itself and keeps a
 * pointer obtained from each, which the helpers read and the tests use to change the device.
 * Contexts made by the helpers gather in one list, and TearDown deletes them before it compares
 * the object counts with those taken at the end of SetUp. PrintOnePage stands apart from the
 * fixture: it prints to the printer it is given and deletes its own context.
 */
#include "gdi_fixture.h"

#include <standin/engine.h>
#include <standin/spooler_store.h>
#include <standin/system.h>

#include <dlfcn.h>

#include <cstring>

namespace zbtest {

void GdiTest::SetUp() {
  MachineTest::SetUp();
  std::string driverFile = InstallDriverFile(recording::kDriverFile);
  std::string configFile = InstallDriverFile(recording::kConfigFile);
  standin::spooler::Driver driver;
  driver.name = "Recording Printer Driver";
  driver.driverPath = driverFile;
  driver.configFile = configFile;
  driver.dataFile = configFile;
  ASSERT_TRUE(standin::spooler::AddDriver(driver));
  standin::spooler::Printer printer;
  printer.name = printer_;
  printer.driver = driver.name;
  printer.port = "LPT1:";
  ASSERT_TRUE(standin::spooler::AddPrinter(printer));

  // dlopen counts references, so these two handles keep the modules loaded, and the recorder and
  // events readable, until TearDown closes them.
  driverLibrary_ = dlopen(standin::MapPath(std::string_view(driverFile)).c_str(), RTLD_NOW | RTLD_LOCAL);
  configLibrary_ = dlopen(standin::MapPath(std::string_view(configFile)).c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(driverLibrary_ && configLibrary_) << dlerror();
  recorder_ = reinterpret_cast<PFN_ZbRecorder>(dlsym(driverLibrary_, "ZbRecorder"))();
  events_ = reinterpret_cast<PFN_ZbEvents>(dlsym(configLibrary_, "ZbEvents"))();
  // Counted last, so that whatever the set-up itself created does not show up as a leak.
  baselineObjects_ = standin::gdi::LiveObjects();
  baselineEngineObjects_ = standin::engine::LiveDrawingObjects();
}

void GdiTest::TearDown() {
  // A test may already have deleted its context. GetObjectType gives 0 for a dead handle, so that
  // one is skipped.
  for (HDC dc : contexts_)
    if (GetObjectType(dc)) DeleteDC(dc);
  if (events_) events_->action = nullptr;
  standin::gdi::ReleaseModules();
  // A failed assertion in SetUp ends only SetUp, and TearDown still runs, so the recorder may be
  // null. Both pointers are set together after the last assertion, so one check covers the two.
  if (recorder_) {
    EXPECT_EQ(recorder_->fontBlocksOut, 0) << "font-query blocks not handed back with DrvFree";
    EXPECT_EQ(events_->liveBlocks, 0) << "answered settings records not freed";
  }
  EXPECT_EQ(standin::gdi::LiveObjects(), baselineObjects_) << "contexts or objects left alive";
  EXPECT_EQ(standin::engine::LiveDrawingObjects(), baselineEngineObjects_) << "engine objects left alive";
  if (configLibrary_) dlclose(configLibrary_);
  if (driverLibrary_) dlclose(driverLibrary_);
  MachineTest::TearDown();
}

std::vector<const recording::Call*> GdiTest::DrawingCalls() const {
  std::vector<const recording::Call*> out;
  // The pointers refer to the recorder's own entries, in recorded order, so they must not be used
  // after ClearCalls.
  for (const auto& c : recorder_->calls) switch (c.index) {
      case INDEX_DrvStrokePath:
      case INDEX_DrvFillPath:
      case INDEX_DrvStrokeAndFillPath:
      case INDEX_DrvBitBlt:
      case INDEX_DrvCopyBits:
      case INDEX_DrvStretchBlt:
      case INDEX_DrvTextOut:
        out.push_back(&c);
        break;
      default:
        break;
    }
  return out;
}

std::vector<int> GdiTest::EventsSeen() const {
  std::vector<int> out;
  for (const auto& e : events_->events) out.push_back(e.event);
  return out;
}

HDC GdiTest::CreateDc(const DEVMODEW* devmode) {
  std::u16string name = standin::Utf8ToWide(printer_);
  HDC dc = CreateDCW(u"WINSPOOL", name.c_str(), nullptr, devmode);
  if (dc) contexts_.push_back(dc);
  return dc;
}

HDC GdiTest::CreateIc(const DEVMODEW* devmode) {
  std::u16string name = standin::Utf8ToWide(printer_);
  HDC dc = CreateICW(u"WINSPOOL", name.c_str(), nullptr, devmode);
  if (dc) contexts_.push_back(dc);
  return dc;
}

DEVMODEW GdiTest::Devmode(short orientation) {
  DEVMODEW dm{};
  const char16_t name[] = u"Recording Printer";
  memcpy(dm.dmDeviceName, name, sizeof name);
  dm.dmSpecVersion = 0x401;
  dm.dmSize = sizeof(DEVMODEW);
  // Only the orientation is marked as present; the fields left at zero are not offered as
  // settings.
  dm.dmFields = DM_ORIENTATION;
  dm.dmOrientation = orientation;
  return dm;
}

HDC GdiTest::StartPrinting() {
  HDC dc = CreateDc();
  if (!dc) return nullptr;
  DOCINFOW info{sizeof(DOCINFOW), u"Test document", nullptr, nullptr, 0};
  // On failure the context stays in the fixture's list, so TearDown still deletes it.
  if (StartDocW(dc, &info) <= 0 || StartPage(dc) <= 0) return nullptr;
  return dc;
}

void GdiTest::FinishPrinting(HDC dc) {
  EXPECT_GT(EndPage(dc), 0);
  EXPECT_GT(EndDoc(dc), 0);
}

DWORD PrintOnePage(const std::string& printer, DriverDevmode* devmode, const std::function<bool(HDC)>& draw) {
  StampDevmodeCrc(devmode);
  std::u16string name = standin::Utf8ToWide(printer);
  HDC dc = CreateDCW(u"WINSPOOL", name.c_str(), nullptr, &devmode->pub);
  // ASSERT macros need a function returning void, so a missing context is reported here and left
  // by the explicit return of job 0.
  EXPECT_TRUE(dc);
  if (!dc) return 0;
  DOCINFOW info{sizeof(DOCINFOW), u"Test page", nullptr, nullptr, 0};
  EXPECT_GT(StartDocW(dc, &info), 0);
  // Asked for while the context is alive; the number outlasts it and lets the caller find the job
  // afterwards.
  DWORD job = standin::gdi::JobOf(dc);
  EXPECT_GT(StartPage(dc), 0);
  EXPECT_TRUE(draw(dc));
  EXPECT_GT(EndPage(dc), 0);
  EXPECT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));
  return job;
}

}  // namespace zbtest
