// The engine host plays the graphics engine for one printer driver file: it loads the
// driver by its Windows path, calls the image entry, and drives the driver functions in
// the order and with the objects the engine would, for one device context at a time.
#pragma once

#include <standin/engine.h>
#include <win/engine.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace standin {

// Driver function signatures, as the engine calls them.
using PFN_DrvEnableDriver = BOOL(WINAPI*)(ULONG engineVersion, ULONG size, DRVENABLEDATA* data);
using PFN_DrvEnablePDEV = DHPDEV(WINAPI*)(DEVMODEW* devmode, LPWSTR logicalAddress, ULONG patternCount,
                                          HSURF* patterns, ULONG gdiInfoSize, ULONG* gdiInfo, ULONG devInfoSize,
                                          DEVINFO* devInfo, HDEV device, LPWSTR deviceName, HANDLE printer);
using PFN_DrvCompletePDEV = void(WINAPI*)(DHPDEV pdev, HDEV device);
using PFN_DrvDisablePDEV = void(WINAPI*)(DHPDEV pdev);
using PFN_DrvEnableSurface = HSURF(WINAPI*)(DHPDEV pdev);
using PFN_DrvDisableSurface = void(WINAPI*)(DHPDEV pdev);
using PFN_DrvResetPDEV = BOOL(WINAPI*)(DHPDEV oldPdev, DHPDEV newPdev);
using PFN_DrvStartDoc = BOOL(WINAPI*)(SURFOBJ* surface, LPWSTR docName, DWORD jobId);
using PFN_DrvEndDoc = BOOL(WINAPI*)(SURFOBJ* surface, FLONG flags);
using PFN_DrvStartPage = BOOL(WINAPI*)(SURFOBJ* surface);
using PFN_DrvSendPage = BOOL(WINAPI*)(SURFOBJ* surface);
using PFN_DrvStartBanding = BOOL(WINAPI*)(SURFOBJ* surface, POINTL* origin);
using PFN_DrvNextBand = BOOL(WINAPI*)(SURFOBJ* surface, POINTL* origin);
using PFN_DrvEscape = ULONG(WINAPI*)(SURFOBJ* surface, ULONG escape, ULONG inSize, PVOID in, ULONG outSize, PVOID out);
using PFN_DrvQuerySpoolType = BOOL(WINAPI*)(DHPDEV pdev, LPWSTR spoolType);

class ZB_API EngineHost {
 public:
  EngineHost();
  ~EngineHost();
  EngineHost(const EngineHost&) = delete;
  EngineHost& operator=(const EngineHost&) = delete;

  // Loads the driver file and calls its image entry with the given engine version and
  // record size. False when the file does not load, has no entry, or the entry refuses
  // (the driver's last error is then in LastError()).
  bool Load(const std::string& driverWindowsPath, ULONG engineVersion = DDI_DRIVER_VERSION_NT4,
            ULONG recordSize = sizeof(DRVENABLEDATA));
  void Unload();

  const DRVENABLEDATA& EnableData() const { return enableData_; }
  // The driver function with the engine's number, or null when the table lacks it.
  PFN Function(ULONG index) const;
  template <class F>
  F Fn(ULONG index) const {
    return reinterpret_cast<F>(reinterpret_cast<void*>(Function(index)));
  }
  const std::u16string& DriverPath() const { return driverPath_; }

 private:
  void* library_ = nullptr;
  std::u16string driverPath_;
  DRVENABLEDATA enableData_{};
};

// A device face as the engine learns it from the driver: its IFIMETRICS (copied within its
// size), its glyph set and its kerning pairs.
struct EnumeratedFace {
  ULONG face = 0;
  std::vector<BYTE> ifi;
  std::u16string faceName;
  std::u16string familyName;
  std::vector<std::u16string> aliases;  // the names that follow the family name
  bool defaultGlyphSet = false;         // the driver answered its engine-wide glyph set
  ULONG glyphsSupported = 0;
  std::vector<std::pair<WCHAR, USHORT>> runs;
  std::vector<FD_KERNINGPAIR> kerningPairs;  // without the end mark
  const IFIMETRICS& Metrics() const { return *reinterpret_cast<const IFIMETRICS*>(ifi.data()); }
};

// One device context of a printer: the printer opened through the spooler, the device
// record the driver built, its surface, and the engine records it filled.
class ZB_API DeviceContext {
 public:
  DeviceContext(EngineHost& host, const std::string& printerName);
  ~DeviceContext();
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;

  // DrvEnablePDEV, DrvCompletePDEV and DrvEnableSurface with a copy of `devmode`
  // (the copy is kept: the driver may write back into it). False when a step fails.
  // Without `surface` (an information context) DrvEnableSurface is not called.
  bool Create(const std::vector<BYTE>& devmode, const std::u16string& port = u"LPT1:", bool surface = true);
  // A new device record from another settings record, handed over with DrvResetPDEV;
  // the old record is then disabled, as the engine does.
  bool Reset(const std::vector<BYTE>& devmode);
  // DrvDisableSurface and DrvDisablePDEV; safe to call twice.
  void Destroy();

  // Document calls. StartDoc starts a spooler job for the printer first (its data goes to
  // `outputFile`, a Windows path, when one is named), and deletes the job it started when
  // the driver refuses the document. EndDoc with ED_ABORTDOC deletes the job.
  bool StartDoc(const std::u16string& documentName, const std::u16string& outputFile = {});
  bool StartPage();
  // The engine's drawing of a page into one band: called with the band's origin on the
  // page, it draws the page shifted by it into the band bitmap.
  using BandDrawing = std::function<void(const POINTL& origin)>;
  // Ends the page as the engine does. On a surface marked for banding: DrvStartBanding,
  // then for each band the drawing and DrvNextBand, until the driver answers (-1, -1), and
  // no DrvSendPage; false when a call fails or a band's origin does not lie on the page
  // below the band before it (last error 87). Otherwise the drawing once at (0, 0), then
  // DrvSendPage.
  bool SendPage(const BandDrawing& draw = {});
  // The bands the last SendPage drew.
  int BandsOfLastPage() const { return bands_; }
  bool EndDoc(FLONG flags = 0);
  ULONG Escape(ULONG code, const void* in, ULONG inSize, void* out, ULONG outSize);

  // Device fonts, as the engine asks for them: the number of faces (DrvQueryFont face 0),
  // and every face with its IFIMETRICS, glyph set and kerning pairs, each block handed
  // back through DrvFree. A face whose answer does not hold together is left out.
  ULONG DeviceFaceCount();
  std::vector<EnumeratedFace> EnumerateDeviceFaces();
  // A realized device font of `face` whose em is `emPixels` device pixels high, turned by
  // `angleDegrees` counter-clockwise on the page; freed with engine::DeleteFont.
  FONTOBJ* RealizeDeviceFace(ULONG face, double emPixels, double angleDegrees = 0);

  DHPDEV Pdev() const { return pdev_; }
  HSURF Surface() const { return surface_; }
  SURFOBJ* SurfaceObject() const;
  HDEV EngineDevice() const { return device_; }
  HANDLE Printer() const { return printer_; }
  const GDIINFO& GdiInfo() const { return gdiInfo_; }
  const DEVINFO& DevInfo() const { return devInfo_; }
  // The settings record as the driver left it (it writes the resolved language back).
  const std::vector<BYTE>& Devmode() const { return devmode_; }
  DWORD JobId() const { return jobId_; }
  // The bytes of the current (or last) job.
  std::vector<BYTE> JobBytes() const;
  std::vector<HSURF>& Patterns() { return patterns_; }

 private:
  DHPDEV Enable(std::vector<BYTE>& devmode, GDIINFO& gdi, DEVINFO& dev);

  EngineHost& host_;
  std::string printerName_;
  std::u16string port_;
  HANDLE printer_ = nullptr;
  HDEV device_ = nullptr;
  DHPDEV pdev_ = nullptr;
  HSURF surface_ = nullptr;
  GDIINFO gdiInfo_{};
  DEVINFO devInfo_{};
  std::vector<BYTE> devmode_;
  std::vector<HSURF> patterns_;
  DWORD jobId_ = 0;
  int bands_ = 0;
  bool withSurface_ = true;
};

}  // namespace standin
