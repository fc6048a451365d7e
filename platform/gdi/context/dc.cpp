// Contexts: printer and information contexts over the printer's driver (with the
// document events of its configuration module around their creation, reset and
// deletion), memory contexts, SaveDC and RestoreDC.
#include "platform/gdi/context/dc.h"

#include "platform/gdi/objects/dib.h"

#include <standin/engine.h>
#include <standin/gdi.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <win/spooler.h>

#include <algorithm>
#include <cstring>

namespace standin::gdi {
namespace {

// The smallest public part accepted: everything up to and including dmFields, which tells which
// other settings are valid.
constexpr size_t kMinDevmodeSize = offsetof(DEVMODEW, dmFields) + sizeof(DWORD);

// A settings record from a caller: its sizes must hold together, and the record must fit
// the memory block it lies in when the stand-in knows that block.
bool CopyDevmode(const DEVMODEW* devmode, std::vector<BYTE>& out) {
  // No record is not an error: the output stays as it was and the caller picks its own default.
  if (!devmode) return true;
  if (!Readable(devmode, kMinDevmodeSize)) return false;
  size_t size = devmode->dmSize, extra = devmode->dmDriverExtra;
  // dmSize covers the public part and dmDriverExtra the driver's private bytes right behind it, so
  // the readable range has to cover their sum.
  if (size < kMinDevmodeSize || size > sizeof(DEVMODEW) || !Readable(devmode, size + extra)) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return false;
  }
  const BYTE* bytes = reinterpret_cast<const BYTE*>(devmode);
  out.assign(bytes, bytes + size + extra);
  return true;
}

// The 1 x 1 monochrome bitmap a memory context holds until one of its own is selected.
std::shared_ptr<Bitmap> DefaultBitmap() {
  // One bitmap is shared by all memory contexts. It is marked stock, and RestoreDC does not record
  // an owner in a stock bitmap.
  static std::shared_ptr<Bitmap> bitmap = [] {
    auto b = std::make_shared<Bitmap>();
    b->image = EngineBitmap::Create(1, 1, BMF_1BPP);
    b->width = b->height = 1;
    b->bitsPerPixel = 1;
    b->stock = true;
    Register(b);
    return b;
  }();
  return bitmap;
}

// Resets everything SaveDC would keep and selects the stock objects. The bitmap stays null;
// CreateCompatibleDC fills it in afterwards.
void DefaultState(DcState& state) {
  state = DcState{};
  state.pen = std::static_pointer_cast<Pen>(StockObject(BLACK_PEN));
  state.brush = std::static_pointer_cast<Brush>(StockObject(WHITE_BRUSH));
  state.font = std::static_pointer_cast<Font>(StockObject(SYSTEM_FONT));
}

// The capabilities of a screen, for memory contexts made without a device.
GDIINFO ScreenCaps() {
  GDIINFO g{};
  g.ulVersion = 0x5000;
  g.ulTechnology = DT_RASDISPLAY;
  g.ulHorzRes = 1024;
  g.ulVertRes = 768;
  // The sizes agree with 96 dots per inch: 1024 / 96 inches is about 271 mm and 768 / 96 inches
  // about 203 mm. The diagonal aspect 51 is the rounded root of 36² + 36².
  g.ulHorzSize = 271;
  g.ulVertSize = 203;
  g.cBitsPixel = 32;
  g.cPlanes = 1;
  g.ulNumColors = ULONG(-1);
  g.flRaster = RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB | RC_BIGFONT;
  g.ulLogPixelsX = g.ulLogPixelsY = 96;
  g.ulAspectX = g.ulAspectY = 36;
  g.ulAspectXY = 51;
  g.xStyleStep = g.yStyleStep = 1;
  g.denStyleStep = 3;
  g.szlPhysSize = {1024, 768};
  return g;
}

// Changes only a to z, which is enough to compare the driver name with WINSPOOL in any letter
// case.
std::u16string ToUpperAscii(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
  return text;
}

// Resolves printer, driver and settings, loads the modules, lets the configuration module replace
// the settings, then creates the device and registers the handle. Until Register the context is
// held only by the local pointer, so each early return destroys it, and its destructor closes
// whatever was opened.
HDC CreatePrinterContext(const std::u16string& driverName, const std::u16string& deviceName, const DEVMODEW* devmode,
                         bool information) {
  // An empty driver name is accepted as well as WINSPOOL; the device name is required because it
  // selects the printer.
  if (deviceName.empty() || (!driverName.empty() && ToUpperAscii(driverName) != u"WINSPOOL")) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string name = WideToUtf8(deviceName);
  auto printer = spooler::FindPrinter(name);
  if (!printer) {
    SetLastErrorValue(ERROR_INVALID_PRINTER_NAME);
    return nullptr;
  }
  auto driverInfo = spooler::FindDriver(printer->driver);
  if (!driverInfo) {
    SetLastErrorValue(ERROR_UNKNOWN_PRINTER_DRIVER);
    return nullptr;
  }
  std::vector<BYTE> record;
  if (!CopyDevmode(devmode, record)) return nullptr;
  // The printer's stored settings serve only when the caller passed none; a bad record from the
  // caller has already failed above.
  if (!devmode) record = printer->devmode;

  auto driver = LoadDriverModule(driverInfo->driverPath);
  if (!driver) return nullptr;
  auto dc = std::make_shared<Dc>(information ? DcKind::Information : DcKind::Printer);
  dc->driver = driver;
  dc->config = LoadConfigModule(driverInfo->configFile);
  dc->printerName = name;
  dc->device = std::make_unique<DeviceContext>(driver->host, name);
  dc->eventPrinter = spooler::Open(name, 0);
  DefaultState(dc->state);

  // The configuration module may answer a record of its own; it frees that record in the
  // post-event, so a copy is kept.
  std::u16string driverText = Utf8ToWide(printer->driver), deviceText = deviceName;
  // The event's record points into these local strings and the settings buffer, so its pointers
  // hold only during the call.
  DOCEVENT_CREATEDCPRE pre{driverText.data(), deviceText.data(),
                           record.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(record.data()), information};
  DEVMODEW* answered = nullptr;
  int result = SendDocumentEvent(*dc, DOCUMENTEVENT_CREATEDCPRE, sizeof pre, &pre, sizeof answered, &answered);
  if (result == DOCUMENTEVENT_FAILURE) return nullptr;
  // A record left in the slot is the one the device is enabled with.
  bool ok = true;
  // A bad answered record does not return at once: the post-event below must still run so that the
  // module can free it.
  if (answered) ok = CopyDevmode(answered, record);

  DWORD error = 0;
  // An information context passes false here: it has a device but no surface.
  if (ok && !dc->device->Create(record, Utf8ToWide(printer->port), !information)) {
    ok = false;
    error = LastError();
    dc->device->Destroy();  // undone while the driver's last error is kept
  }
  if (!ok) {
    // Reached without an error when the answered record was refused; CopyDevmode's error is then
    // picked up before the event can change it.
    if (!error) error = LastError();
    if (answered) SendDocumentEvent(*dc, DOCUMENTEVENT_CREATEDCPOST, sizeof answered, &answered, 0, nullptr);
    // Set again after the event, since the module's own calls may have changed the last error.
    SetLastErrorValue(error);
    return nullptr;
  }
  // Needs the created device, whose handles and resolution it copies.
  if (information) dc->InitInformationSurface();
  // Registered before the post-event, so the module can already use the handle, or even delete it,
  // which the check below catches.
  HDC handle = reinterpret_cast<HDC>(Register(dc));
  SendDocumentEvent(*dc, DOCUMENTEVENT_CREATEDCPOST, sizeof answered, &answered, 0, nullptr);
  if (dc->deleted) return nullptr;  // the module deleted the context
  return handle;
}

}  // namespace

// Information contexts share OBJ_DC with printer contexts; code that must tell them apart looks at
// dcKind.
Dc::Dc(DcKind dcKind) : Object(dcKind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC), dcKind(dcKind) {}

// Teardown runs from the dependent to the underlying: an open document is aborted while the device
// still exists, kept calls and realizations go before the device, and the printer handle and clips
// go last.
Dc::~Dc() {
  if (docOpen) AbortDocument(*this);
  page.clear();
  DropRealizations();
  // selectedInto is a plain pointer back to this context. Bitmaps can outlive it, so both the
  // current and the saved states are cleared of it.
  if (state.bitmap && state.bitmap->selectedInto == this) state.bitmap->selectedInto = nullptr;
  for (DcState& s : saved)
    if (s.bitmap && s.bitmap->selectedInto == this) s.bitmap->selectedInto = nullptr;
  if (device) device->Destroy();
  device.reset();
  if (eventPrinter) spooler::Close(eventPrinter);
  if (trivialClip_) engine::DeleteClip(trivialClip_);
  if (regionClip_) engine::DeleteClip(regionClip_);
}

// Returns a clip the context owns and frees in its destructor; callers must not delete it. A
// trivial clip ignores the region. Otherwise the last region is remembered: asking for A, A, then
// B creates the clip, returns it untouched, then updates it in place.
CLIPOBJ* Dc::ClipFor(const RegionData& region, bool trivial) {
  if (trivial) {
    if (!trivialClip_) trivialClip_ = engine::CreateTrivialClip();
    return trivialClip_;
  }
  if (!regionClip_) {
    regionClip_ = engine::CreateClip(region.Rects());
    clipRegion_ = region;
  } else if (!(clipRegion_ == region)) {
    engine::SetClipRegion(regionClip_, region.Rects());
    clipRegion_ = region;
  }
  return regionClip_;
}

// Copies values from the device, so it must run again after each reset; ResetDCW does so.
void Dc::InitInformationSurface() {
  informationSurface = SURFOBJ{};
  informationSurface.dhpdev = device->Pdev();
  informationSurface.hdev = device->EngineDevice();
  informationSurface.iType = STYPE_DEVICE;
  informationSurface.sizlBitmap = {LONG(device->GdiInfo().ulHorzRes), LONG(device->GdiInfo().ulVertRes)};
}

// Null for an information context, and that is what makes FindDrawingDc refuse it.
SURFOBJ* Dc::Surface() const {
  switch (dcKind) {
    case DcKind::Printer:
      return device ? device->SurfaceObject() : nullptr;
    case DcKind::Memory:
      return state.bitmap && state.bitmap->image ? state.bitmap->image->so : nullptr;
    default:
      return nullptr;
  }
}

SURFOBJ* Dc::EscapeSurface() {
  if (dcKind == DcKind::Information) return &informationSurface;
  return Surface();
}

HDEV Dc::EngineDevice() const { return device ? device->EngineDevice() : nullptr; }
DHPDEV Dc::Pdev() const { return device ? device->Pdev() : nullptr; }

// A context without a device answers from the copies taken when it was created, so these never
// return null.
const GDIINFO& Dc::Caps() const { return device ? device->GdiInfo() : memoryCaps; }
const DEVINFO& Dc::DevInfo() const { return device ? device->DevInfo() : memoryDevInfo; }

// Hooks belong to a driver's surface, so memory and information contexts report none.
FLONG Dc::Hooks() const {
  if (dcKind != DcKind::Printer || !device) return 0;
  return engine::DescribeSurface(device->Surface()).hooks;
}

bool Dc::SurfaceBands() const {
  return dcKind == DcKind::Printer && device && engine::DescribeSurface(device->Surface()).banding;
}

PFN Dc::DriverFunction(ULONG index) const { return driver ? driver->host.Function(index) : nullptr; }

// A memory context's page is its selected bitmap and changes with it. An information context has
// no surface but still reports the device's resolution.
RECTL Dc::PageRect() const {
  if (dcKind == DcKind::Memory) {
    SURFOBJ* so = Surface();
    return so ? RECTL{0, 0, so->sizlBitmap.cx, so->sizlBitmap.cy} : RECTL{0, 0, 0, 0};
  }
  return RECTL{0, 0, LONG(Caps().ulHorzRes), LONG(Caps().ulVertRes)};
}

// DeleteDC marks the context before it unregisters the handle, so one found with the mark set is
// treated like an unknown handle.
std::shared_ptr<Dc> FindDc(HDC dc) {
  auto found = FindAs<Dc>(dc, OBJ_DC, OBJ_MEMDC);
  if (found && found->deleted) {
    SetLastErrorValue(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return found;
}

std::shared_ptr<Dc> FindDrawingDc(HDC dc) {
  auto found = FindDc(dc);
  if (found && !found->Surface()) {
    SetLastErrorValue(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return found;
}

// The module may call back into these functions with the same handle, and may delete the context.
// Callers therefore test the deleted mark after each event before going on. Without a module the
// answer differs from DOCUMENTEVENT_FAILURE, so the operation simply continues.
int SendDocumentEvent(Dc& dc, int event, ULONG inSize, void* in, ULONG outSize, void* out) {
  if (!dc.config || !dc.config->documentEvent) return DOCUMENTEVENT_UNSUPPORTED;
  // The caller holds the context, so it outlives an event that deletes it.
  ++dc.eventDepth;
  int result =
      dc.config->documentEvent(dc.eventPrinter, reinterpret_cast<HDC>(dc.handle), event, inSize, in, outSize, out);
  --dc.eventDepth;
  return result;
}

// ---------------------------------------------------------------------------------------
// Standin helpers.

int64_t LiveObjects() { return LiveHandles(); }

// The pointer is borrowed: the reference taken here ends on return, so it holds only while the
// context lives. The same goes for DeviceOf and HostOf.
SURFOBJ* SurfaceOf(HDC dc) {
  auto found = FindDc(dc);
  return found ? found->Surface() : nullptr;
}

DeviceContext* DeviceOf(HDC dc) {
  auto found = FindDc(dc);
  return found ? found->device.get() : nullptr;
}

const EngineHost* HostOf(HDC dc) {
  auto found = FindDc(dc);
  return found && found->driver ? &found->driver->host : nullptr;
}

// Zero for an unknown handle or before the first document; the number stays in place after the
// document ends.
DWORD JobOf(HDC dc) {
  auto found = FindDc(dc);
  return found ? found->jobId : 0;
}

}  // namespace standin::gdi

using namespace standin;
using namespace standin::gdi;

namespace {

// A null name becomes an empty one, which CreatePrinterContext accepts for the driver but refuses
// for the device.
std::u16string WideArg(LPCWSTR text) { return text ? WideFrom(text) : std::u16string(); }

std::u16string AnsiArg(LPCSTR text) {
  std::u16string out;
  if (text) DecodeCodePage(ActiveCodePage(), text, out);
  return out;
}

// An ANSI settings record as its wide form: the two name fields widened, the rest moved
// down (the ANSI record is 64 bytes shorter in its public part).
bool WidenDevmode(const void* ansi, std::vector<BYTE>& out) {
  if (!ansi) return true;
  const BYTE* a = static_cast<const BYTE*>(ansi);
  constexpr size_t kNameA = 32, kFormA = 32;
  // The wide minimum less the 32 bytes by which the ANSI device name is shorter: 76 - 32 = 44.
  constexpr size_t kMinA = kMinDevmodeSize - kNameA;
  if (!Readable(a, kMinA)) return false;
  WORD size = 0, extra = 0;
  // Copied bytewise because the caller's record need not be aligned. The two sizes lie at ANSI
  // offsets 36 and 38.
  memcpy(&size, a + kNameA + 4, 2);
  memcpy(&extra, a + kNameA + 6, 2);
  constexpr size_t kFixedA = 38;  // dmSpecVersion to dmCollate
  // Each widened name adds 32 bytes, the form name only when the record reaches past byte 70. A
  // full ANSI record of 156 bytes becomes 156 + 32 + 32 = 220.
  size_t wideSize = size_t(size) + kNameA + (size > kNameA + kFixedA ? kFormA : 0);
  if (size < kMinA || wideSize > sizeof(DEVMODEW) || !Readable(a, size_t(size) + extra)) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return false;
  }
  // Zero filled, so the names end in a terminator and whatever is not copied reads as zero.
  out.assign(wideSize + extra, 0);
  std::u16string name;
  // A name may fill all 32 bytes without a terminator, so its length is bounded by the field.
  DecodeCodePage(ActiveCodePage(), std::string(reinterpret_cast<const char*>(a), strnlen((const char*)a, kNameA)),
                 name);
  // At most 31 characters are copied, which keeps the last of the 32 places as terminator.
  memcpy(out.data(), name.data(), std::min<size_t>(name.size(), 31) * 2);
  // dmSpecVersion .. dmCollate, then the form name, then the rest.
  size_t fixedA = kFixedA;
  // These numeric fields have the same layout in both forms and only move from offset 32 to 64; a
  // short record copies just what it has.
  memcpy(out.data() + 64, a + kNameA, std::min<size_t>(fixedA, size - kNameA));
  if (size > kNameA + fixedA) {
    std::u16string form;
    size_t formBytes = std::min<size_t>(kFormA, size - kNameA - fixedA);
    DecodeCodePage(ActiveCodePage(),
                   std::string(reinterpret_cast<const char*>(a + kNameA + fixedA),
                               strnlen((const char*)a + kNameA + fixedA, formBytes)),
                   form);
    memcpy(out.data() + 102, form.data(), std::min<size_t>(form.size(), 31) * 2);
    // The tail moves from ANSI offset 102 to wide offset 166. For a 156-byte record that is 54
    // bytes, ending exactly at 220.
    if (size > kNameA + fixedA + kFormA)
      memcpy(out.data() + 102 + 64, a + kNameA + fixedA + kFormA, size - kNameA - fixedA - kFormA);
  }
  // The block copied above brought the ANSI dmSize along. It must be replaced, because CopyDevmode
  // finds the private bytes by it.
  WORD newSize = WORD(wideSize);
  memcpy(out.data() + offsetof(DEVMODEW, dmSize), &newSize, 2);
  // The driver's private bytes are not text to this code and move over unchanged.
  memcpy(out.data() + wideSize, a + size, extra);
  return true;
}

HDC CreateFromAnsi(LPCSTR driver, LPCSTR device, const void* devmode, bool information) {
  std::vector<BYTE> wide;
  if (!WidenDevmode(devmode, wide)) return nullptr;
  // A null record is passed on as null rather than as an empty buffer, so that the printer's
  // stored settings are used.
  return CreatePrinterContext(AnsiArg(driver), AnsiArg(device),
                              devmode ? reinterpret_cast<const DEVMODEW*>(wide.data()) : nullptr, information);
}

}  // namespace

extern "C" {

// The third argument is ignored: the port comes from the printer's own entry.
ZB_API HDC WINAPI CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR, const DEVMODEW* devmode) {
  return CreatePrinterContext(WideArg(driver), WideArg(device), devmode, false);
}

ZB_API HDC WINAPI CreateICW(LPCWSTR driver, LPCWSTR device, LPCWSTR, const DEVMODEW* devmode) {
  return CreatePrinterContext(WideArg(driver), WideArg(device), devmode, true);
}

ZB_API HDC WINAPI CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR, const void* devmode) {
  return CreateFromAnsi(driver, device, devmode, false);
}

ZB_API HDC WINAPI CreateICA(LPCSTR driver, LPCSTR device, LPCSTR, const void* devmode) {
  return CreateFromAnsi(driver, device, devmode, true);
}

ZB_API HDC WINAPI CreateCompatibleDC(HDC handle) {
  std::shared_ptr<Dc> from;
  // Only a null handle means the screen; a handle that is not a context fails.
  if (handle && !(from = FindDc(handle))) return nullptr;
  auto dc = std::make_shared<Dc>(DcKind::Memory);
  DefaultState(dc->state);
  dc->state.bitmap = DefaultBitmap();
  if (from) {
    // Copied by value, so the memory context does not depend on the source context staying alive.
    dc->memoryCaps = from->Caps();
    dc->memoryDevInfo = from->DevInfo();
  } else {
    dc->memoryCaps = ScreenCaps();
  }
  return reinterpret_cast<HDC>(Register(dc));
}

ZB_API BOOL WINAPI DeleteDC(HDC handle) {
  auto dc = FindDc(handle);
  if (!dc) return FALSE;
  // The mark is set before the event, so a module that calls DeleteDC from inside it does not get
  // the event again. Memory contexts have no configuration module and skip it.
  if (!dc->deleting && dc->dcKind != DcKind::Memory) {
    dc->deleting = true;
    SendDocumentEvent(*dc, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr);
  }
  // A nested DeleteDC may already have done this. The object itself goes when its last reference
  // does, at the earliest when this function returns.
  if (!dc->deleted) {
    dc->deleted = true;
    Unregister(handle);
  }
  return TRUE;
}

ZB_API HDC WINAPI ResetDCW(HDC handle, const DEVMODEW* devmode) {
  auto dc = FindDc(handle);
  if (!dc) return nullptr;
  // A reset is refused while a page is open, but not between the pages of an open document.
  if (dc->dcKind == DcKind::Memory || dc->pageOpen || !devmode) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<BYTE> record;
  if (!CopyDevmode(devmode, record)) return nullptr;
  DEVMODEW* in = reinterpret_cast<DEVMODEW*>(record.data());
  DEVMODEW* answered = nullptr;
  int result = SendDocumentEvent(*dc, DOCUMENTEVENT_RESETDCPRE, sizeof in, &in, sizeof answered, &answered);
  if (dc->deleted || result == DOCUMENTEVENT_FAILURE) return nullptr;
  bool ok = true;
  if (answered) {
    std::vector<BYTE> replaced;
    // Copied into a buffer of its own, so that a refused answer leaves the first record whole.
    ok = CopyDevmode(answered, replaced);
    if (ok) record.swap(replaced);
  }
  DWORD error = 0;
  if (ok) {
    // Brushes and fonts realized for the old device settings must not be reused, and the device's
    // font list is forgotten with them.
    dc->DropRealizations();
    dc->deviceFaces.reset();
    if (!dc->device->Reset(record)) {
      ok = false;
      error = LastError();
    }
  }
  if (ok) {
    if (dc->dcKind == DcKind::Information) dc->InitInformationSurface();
    // A metric map mode follows the device's new resolution.
    Mapping& m = dc->state.mapping;
    // The range covers the modes in physical units. MM_TEXT and the isotropic and anisotropic
    // modes lie outside it and keep their mapping.
    if (m.mode >= MM_LOMETRIC && m.mode <= MM_TWIPS)
      m.SetMode(m.mode, LONG(dc->Caps().ulLogPixelsX), LONG(dc->Caps().ulLogPixelsY));
  }
  if (!error && !ok) error = LastError();
  // Sent on success and failure alike, so that the module can free its answered record; the error
  // was saved first and is set again below.
  SendDocumentEvent(*dc, DOCUMENTEVENT_RESETDCPOST, sizeof answered, &answered, 0, nullptr);
  if (!ok) {
    SetLastErrorValue(error);
    return nullptr;
  }
  return dc->deleted ? nullptr : handle;
}

ZB_API int WINAPI SaveDC(HDC handle) {
  auto dc = FindDc(handle);
  if (!dc) return 0;
  // The copy shares the selected objects through their pointers, so a saved level keeps them
  // alive. The path, document and page are not part of it.
  dc->saved.push_back(dc->state);
  // The level is the new depth, counted from 1, so 0 is free to mean failure.
  return int(dc->saved.size());
}

ZB_API BOOL WINAPI RestoreDC(HDC handle, int savedDc) {
  auto dc = FindDc(handle);
  if (!dc) return FALSE;
  int count = int(dc->saved.size());
  // A negative number counts back from the newest level: with three saved, -1 gives 3 and -3 gives
  // 1, while -4 gives 0 and is refused.
  int level = savedDc < 0 ? count + 1 + savedDc : savedDc;
  if (savedDc == 0 || level < 1 || level > count) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Held so that the bitmap survives the state being overwritten and its owner can still be
  // cleared below.
  std::shared_ptr<Bitmap> before = dc->state.bitmap;
  dc->state = dc->saved[size_t(level - 1)];
  // Drops the restored level and every one above it: restoring level 2 of 3 leaves one saved.
  dc->saved.resize(size_t(level - 1));
  // The drawing surface changes with the bitmap, so ownership moves to the restored one and
  // realizations made for the old surface are dropped.
  if (dc->state.bitmap != before) {
    if (before && before->selectedInto == dc.get()) before->selectedInto = nullptr;
    if (dc->state.bitmap && !dc->state.bitmap->stock) dc->state.bitmap->selectedInto = dc.get();
    dc->DropRealizations();
  }
  return TRUE;
}

}  // extern "C"
