// The engine's side of a print job, for one driver and one device context at a time.
#include <standin/engine_host.h>
#include <standin/spooler_store.h>
#include <standin/system.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace standin {

EngineHost::EngineHost() = default;
EngineHost::~EngineHost() { Unload(); }

// Drops the driver loaded before, then maps the Windows path to a host file and asks its entry
// point for the function table. When the entry point is absent or refuses, the library stays
// loaded until the next Load or the destructor closes it.
bool EngineHost::Load(const std::string& driverWindowsPath, ULONG engineVersion, ULONG recordSize) {
  Unload();
  std::string host = MapPath(std::string_view(driverWindowsPath));
  // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a job; RTLD_LOCAL
  // keeps the driver's symbols out of the libraries loaded later.
  library_ = host.empty() ? nullptr : dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library_) {
    fprintf(stderr, "engine host: cannot load %s: %s\n", driverWindowsPath.c_str(), dlerror());
    return false;
  }
  driverPath_ = Utf8ToWide(driverWindowsPath);
  auto entry = reinterpret_cast<PFN_DrvEnableDriver>(dlsym(library_, "DrvEnableDriver"));
  if (!entry) return false;
  enableData_ = DRVENABLEDATA{};
  // The record the engine passes may be smaller than the driver expects; hand a buffer
  // of at least the full size so that a refusal can be told from a wild write.
  std::vector<BYTE> record(std::max<size_t>(recordSize, sizeof(DRVENABLEDATA)), 0);
  BOOL ok = entry(engineVersion, recordSize, reinterpret_cast<DRVENABLEDATA*>(record.data()));
  // Bytes the driver did not write are still zero, so a record left alone gives a count of 0 and
  // Function finds nothing.
  memcpy(&enableData_, record.data(), sizeof enableData_);
  return ok != FALSE;
}

// The table is cleared along with the handle because its entries point into the library just
// closed.
void EngineHost::Unload() {
  if (library_) dlclose(library_);
  library_ = nullptr;
  enableData_ = DRVENABLEDATA{};
}

// The table is a list of index and pointer pairs, not an array ordered by index, so it is
// searched; the first match wins, and an index the driver did not list gives null.
PFN EngineHost::Function(ULONG index) const {
  for (ULONG i = 0; i < enableData_.c && enableData_.pdrvfn; ++i)
    if (enableData_.pdrvfn[i].iFunc == index) return enableData_.pdrvfn[i].pfn;
  return nullptr;
}

DeviceContext::DeviceContext(EngineHost& host, const std::string& printerName)
    : host_(host), printerName_(printerName) {}

// Destroy calls into the driver, so it comes first, while the printer and device handles that the
// driver was given are still open.
DeviceContext::~DeviceContext() {
  Destroy();
  if (printer_) spooler::Close(printer_);
  if (device_) engine::DeleteDeviceHandle(device_);
}

// Asks the driver for a new PDEV but leaves `pdev_` alone, so Reset can hold the old and the new
// one side by side. Create must have opened the printer and the device handle before.
DHPDEV DeviceContext::Enable(std::vector<BYTE>& devmode, GDIINFO& gdi, DEVINFO& dev) {
  auto enable = host_.Fn<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV);
  if (!enable) return nullptr;
  std::u16string deviceName = Utf8ToWide(printerName_);
  // A slot the driver leaves alone keeps this filler instead of null.
  patterns_.assign(18, reinterpret_cast<HSURF>(uintptr_t(0xDEADBEEF)));
  gdi = GDIINFO{};
  dev = DEVINFO{};
  return enable(devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devmode.data()),
                port_.empty() ? nullptr : port_.data(), ULONG(patterns_.size()), patterns_.data(), sizeof(GDIINFO),
                reinterpret_cast<ULONG*>(&gdi), sizeof(DEVINFO), &dev, device_, deviceName.data(), printer_);
}

// The printer and device handles survive from one Create to the next; only the PDEV and the
// surface are made anew. If the surface fails, the PDEV stays until Destroy.
bool DeviceContext::Create(const std::vector<BYTE>& devmode, const std::u16string& port, bool surface) {
  Destroy();
  port_ = port;
  withSurface_ = surface;
  if (!printer_) printer_ = spooler::Open(printerName_, 0);
  if (!printer_) return false;
  if (!device_) {
    device_ = engine::CreateDeviceHandle(host_.DriverPath());
    const DRVENABLEDATA& table = host_.EnableData();
    engine::BindDriverFunctions(device_, table.pdrvfn, table.c);
  }
  devmode_ = devmode;
  pdev_ = Enable(devmode_, gdiInfo_, devInfo_);
  if (!pdev_) return false;
  engine::BindDeviceRecord(device_, pdev_);
  engine::BindDeviceInfo(device_, gdiInfo_, devInfo_);
  host_.Fn<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV)(pdev_, device_);
  if (!withSurface_) return true;
  surface_ = host_.Fn<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface)(pdev_);
  return surface_ != nullptr;
}

// Builds the new PDEV beside the old one, lets the driver carry its state across with
// DrvResetPDEV, and only then disables the old one. On a refusal the members still describe the
// old PDEV.
bool DeviceContext::Reset(const std::vector<BYTE>& devmode) {
  if (!pdev_) return false;
  std::vector<BYTE> newDevmode = devmode;
  GDIINFO gdi{};
  DEVINFO dev{};
  DHPDEV fresh = Enable(newDevmode, gdi, dev);
  if (!fresh) return false;
  engine::BindDeviceRecord(device_, fresh);
  engine::BindDeviceInfo(device_, gdi, dev);
  host_.Fn<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV)(fresh, device_);
  BOOL ok = host_.Fn<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV)(pdev_, fresh);
  if (!ok) {
    host_.Fn<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(fresh);
    // The handle was bound to the new record for the two driver calls above, so the old record and
    // its info are bound again.
    engine::BindDeviceRecord(device_, pdev_);
    engine::BindDeviceInfo(device_, gdiInfo_, devInfo_);
    return false;
  }
  // This must come before the assignment below: `pdev_` still names the old PDEV here, and
  // afterwards the new one would be disabled.
  Destroy();
  pdev_ = fresh;
  devmode_ = newDevmode;
  gdiInfo_ = gdi;
  devInfo_ = dev;
  if (!withSurface_) return true;
  surface_ = host_.Fn<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface)(pdev_);
  return surface_ != nullptr;
}

// The surface goes before the PDEV it was enabled on. Clearing both members makes a second call
// harmless, which Create, Reset and the destructor rely on.
void DeviceContext::Destroy() {
  if (surface_) host_.Fn<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)(pdev_);
  surface_ = nullptr;
  if (pdev_) host_.Fn<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(pdev_);
  pdev_ = nullptr;
}

SURFOBJ* DeviceContext::SurfaceObject() const { return surface_ ? EngLockSurface(surface_) : nullptr; }

// Starts a spooler job only when the printer handle has none, so a further StartDoc within a
// document keeps the same job.
bool DeviceContext::StartDoc(const std::u16string& documentName, const std::u16string& outputFile) {
  auto* open = spooler::FromHandle(printer_);
  if (!open) return false;
  bool started = false;
  if (!open->jobId) {
    auto job = spooler::StartJob(printerName_, WideToUtf8(documentName), "RAW", WideToUtf8(outputFile));
    if (!job) return false;
    open->jobId = job->id;
    jobId_ = job->id;
    started = true;
  }
  std::u16string name = documentName;
  if (host_.Fn<PFN_DrvStartDoc>(INDEX_DrvStartDoc)(SurfaceObject(), name.data(), jobId_)) return true;
  // Only a job started by this very call is deleted; one that was already running is left to
  // EndDoc.
  if (started) {
    spooler::DeleteJob(open->jobId);
    open->jobId = 0;
  }
  return false;
}

bool DeviceContext::StartPage() { return host_.Fn<PFN_DrvStartPage>(INDEX_DrvStartPage)(SurfaceObject()) != FALSE; }
// Without banding the page is drawn once at the origin and sent. With banding the driver names
// each band's origin, `draw` fills it, and DrvNextBand takes it and names the next.
bool DeviceContext::SendPage(const BandDrawing& draw) {
  SURFOBJ* surface = SurfaceObject();
  bands_ = 0;
  if (!engine::DescribeSurface(surface_).banding) {
    if (draw) draw(POINTL{0, 0});
    bands_ = 1;
    return host_.Fn<PFN_DrvSendPage>(INDEX_DrvSendPage)(surface) != FALSE;
  }
  POINTL origin{0, 0};
  if (!host_.Fn<PFN_DrvStartBanding>(INDEX_DrvStartBanding)(surface, &origin)) return false;
  auto next = host_.Fn<PFN_DrvNextBand>(INDEX_DrvNextBand);
  // Each band lies on the page, below the one before: an origin that does not ends the
  // loop (so a driver that never answers the end cannot keep it going).
  LONG previous = -1;
  // With a height of 6600, origins at y 0, 2200 and 4400 pass and `bands_` reaches 3; a repeated
  // 4400 would fail. Starting `previous` at -1 lets y 0 through.
  for (;;) {
    if (origin.y <= previous || origin.y >= LONG(gdiInfo_.ulVertRes) || origin.x < 0 ||
        origin.x >= LONG(gdiInfo_.ulHorzRes)) {
      SetLastErrorValue(ERROR_INVALID_PARAMETER);
      return false;
    }
    previous = origin.y;
    if (draw) draw(origin);
    ++bands_;
    if (!next(surface, &origin)) return false;
    // Tested before the loop's range check, which would reject the end mark (-1, -1) as an error.
    if (origin.x == -1 && origin.y == -1) return true;
  }
}

// The driver finishes first, while its job is still open to take the last output. The handle's job
// id is then cleared, but `jobId_` stays so that JobBytes can still read the job.
bool DeviceContext::EndDoc(FLONG flags) {
  BOOL ok = host_.Fn<PFN_DrvEndDoc>(INDEX_DrvEndDoc)(SurfaceObject(), flags);
  if (auto* open = spooler::FromHandle(printer_); open && open->jobId) {
    if (flags & ED_ABORTDOC)
      spooler::DeleteJob(open->jobId);
    else
      spooler::EndJob(open->jobId);
    open->jobId = 0;
  }
  return ok != FALSE;
}

ULONG DeviceContext::Escape(ULONG code, const void* in, ULONG inSize, void* out, ULONG outSize) {
  return host_.Fn<PFN_DrvEscape>(INDEX_DrvEscape)(SurfaceObject(), code, inSize, const_cast<void*>(in), outSize,
                                                  out);
}

std::vector<BYTE> DeviceContext::JobBytes() const { return jobId_ ? spooler::JobData(jobId_) : std::vector<BYTE>(); }

}  // namespace standin
