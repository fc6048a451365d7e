// A device context: a printer's (over the engine host's device context for the printer's
// driver), an information context of a printer (a device without a surface), or a memory
// context over a bitmap. It keeps its drawing state with the saved copies of SaveDC, the
// path being built, the document and page of a printer, the calls of a banded page, and
// the brushes and fonts realized for its surface.
//
// A context may be deleted from inside one of its own document events: DeleteDC then
// kills the handle and marks the context deleted, every call that was under way checks
// the mark after each event and fails, and the last reference tears the device down.
#pragma once

#include "platform/gdi/draw/draw_call.h"
#include "platform/gdi/fonts/fonts.h"
#include "platform/gdi/context/modules.h"
#include "platform/gdi/context/transform.h"

#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace standin::gdi {

enum class DcKind { Printer, Information, Memory };

// What SaveDC keeps.
struct DcState {
  Mapping mapping;
  std::shared_ptr<Pen> pen;
  std::shared_ptr<Brush> brush;
  std::shared_ptr<Font> font;
  std::shared_ptr<Bitmap> bitmap;  // memory contexts
  COLORREF textColor = 0x000000;
  COLORREF bkColor = 0xFFFFFF;
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int polyFillMode = ALTERNATE;
  int stretchMode = BLACKONWHITE;
  UINT textAlign = TA_LEFT | TA_TOP;
  int charExtra = 0;
  int breakExtra = 0;
  int breakCount = 0;
  POINTL brushOrigin{0, 0};
  POINTL position{0, 0};           // the current position, logical units
  FLOATL miterLimit = 10.0f;
  std::optional<RegionData> clip;  // device pixels; none: the whole surface
};

class Dc : public Object {
 public:
  explicit Dc(DcKind dcKind);
  ~Dc() override;

  DcKind dcKind;
  std::shared_ptr<DriverModule> driver;
  std::shared_ptr<ConfigModule> config;
  std::unique_ptr<DeviceContext> device;
  std::string printerName;
  HANDLE eventPrinter = nullptr;  // the printer handle the document events get
  // An information context's stand-in for a surface: escapes reach the driver with it.
  SURFOBJ informationSurface{};
  void InitInformationSurface();
  // Memory contexts: the capabilities of the device they were made for (or a screen's).
  GDIINFO memoryCaps{};
  DEVINFO memoryDevInfo{};

  DcState state;
  std::vector<DcState> saved;

  // The path bracket.
  enum class PathState { None, Open, Closed } pathState = PathState::None;
  PathData path;

  // The document and page of a printer context.
  bool docOpen = false;
  bool pageOpen = false;
  bool banding = false;  // the page's calls are kept for the bands
  // Started through the old document escapes: pages start at the first drawing after
  // NEWFRAME.
  bool implicitPages = false;
  std::vector<std::unique_ptr<DrawCall>> page;
  DWORD jobId = 0;
  std::string outputFile;  // host path the job is copied to at the end, when named

  bool deleting = false;  // DeleteDC has sent its event
  bool deleted = false;
  int eventDepth = 0;

  // The surface calls draw on; null for an information context.
  SURFOBJ* Surface() const;
  // The surface escapes go to (an information context's stand-in).
  SURFOBJ* EscapeSurface();
  HDEV EngineDevice() const;
  DHPDEV Pdev() const;
  const GDIINFO& Caps() const;
  const DEVINFO& DevInfo() const;
  FLONG Hooks() const;
  bool SurfaceBands() const;
  PFN DriverFunction(ULONG index) const;
  template <class F>
  F Fn(ULONG index) const {
    return reinterpret_cast<F>(reinterpret_cast<void*>(DriverFunction(index)));
  }
  // The page's size in device pixels (the device's printable area, or the bitmap's).
  RECTL PageRect() const;

  // Realizations for the surface: a logical brush with the colours it depends on (null
  // for a null brush), a plain colour.
  std::shared_ptr<RealizedBrush> RealizeBrush(const std::shared_ptr<Paint>& paint, ULONG foreground, ULONG background);
  std::shared_ptr<RealizedBrush> RealizeColor(ULONG color);
  // Drops every realization (the surface or the device changed).
  void DropRealizations();
  // The clip of a call: kept engine clips, so that a region keeps its unique id while it
  // is unchanged (a driver compares it to send a clip once).
  CLIPOBJ* ClipFor(const RegionData& region, bool trivial);

  // Realized fonts by logical font, with the scale they were made for.
  struct FontSlot {
    std::weak_ptr<Font> owner;
    double scaleX;
    double scaleY;
    std::shared_ptr<RealizedFont> font;
  };
  std::map<uint64_t, FontSlot> fonts;
  std::optional<std::vector<FaceEntry>> deviceFaces;

 private:
  struct BrushSlot {
    std::weak_ptr<Paint> owner;
    std::shared_ptr<RealizedBrush> brush;
  };
  std::map<std::tuple<uint64_t, ULONG, ULONG>, BrushSlot> brushes_;
  std::map<ULONG, std::shared_ptr<RealizedBrush>> colors_;
  CLIPOBJ* trivialClip_ = nullptr;
  CLIPOBJ* regionClip_ = nullptr;
  RegionData clipRegion_;
};

// The context of a handle (a printer, information or memory context), or null with
// ERROR_INVALID_HANDLE.
std::shared_ptr<Dc> FindDc(HDC dc);
// A context that can draw: a printer context or a memory context with a surface. Others
// give null with ERROR_INVALID_HANDLE.
std::shared_ptr<Dc> FindDrawingDc(HDC dc);

// Sends a document event when the context's printer has a configuration module that
// takes them; DOCUMENTEVENT_UNSUPPORTED otherwise.
int SendDocumentEvent(Dc& dc, int event, ULONG inSize, void* in, ULONG outSize, void* out);

// Ends the document of a context without events (an abort): DrvEndDoc with the abort
// flag, the job deleted.
void AbortDocument(Dc& dc);
// Starts the page a document begun with the old escapes has pending; false when that
// fails.
bool StartPendingPage(Dc& dc);

// Sets the clip region: the region itself (RGN_COPY) or combined with the current one;
// the region's complexity.
int SetClip(Dc& dc, const RegionData& region, int mode);

}  // namespace standin::gdi
