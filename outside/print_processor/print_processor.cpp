// ZBQRN4PP.DLL, the family's print processor for the driver's EMF journal, as far as this
// system needs it. The spooler hands it each job that ends on its printer: data without
// the journal's datatype tag is the printer's already and passes untouched; a journal is
// checked whole first, and a malformed one fails the job (which keeps its data) before
// any printer job exists. A journal recorded for a printer language is played back
// through the printer's driver: a printer device context with the printer's current
// settings marked as a converted job, so the driver renders, each page's orientation,
// paper, source and resolution from its tags, and the records as drawing calls. The
// played job is a RAW job under the document's name. One page goes on each sheet; a
// language-4 journal, which names no printer output, is checked and not rendered.
#include <common/devmode.h>
#include <common/journal_format.h>
#include <win/base.h>
#include <win/document_properties.h>
#include <win/gdi.h>
#include <win/gdi_text.h>
#include <win/kernel.h>
#include <win/spooler.h>
#include <win/spooler_types.h>

#include "outside/print_processor/journal_reader.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace journal;
using processor::Journal;
using processor::Page;
using processor::Record;

constexpr DWORD kNotSupported = 50;  // ERROR_NOT_SUPPORTED
constexpr BYTE kConvertedJob = 0x80;

struct Processor {
  std::u16string printer;
  std::u16string document;
  DWORD jobId = 0;
};

BOOL Refuse(DWORD error) {
  SetLastError(error);
  return FALSE;
}

LPWSTR W(std::u16string& s) { return reinterpret_cast<LPWSTR>(s.data()); }

bool ReadJob(Processor& p, std::vector<BYTE>* data) {
  std::u16string name = p.printer + u", Job ";
  for (char c : std::to_string(p.jobId)) name += char16_t(c);
  HANDLE h = nullptr;
  if (!OpenPrinterW(W(name), &h, nullptr)) return false;
  BYTE chunk[65536];
  DWORD read = 0;
  bool ok = true;
  for (;;) {
    if (!ReadPrinter(h, chunk, sizeof chunk, &read)) {
      ok = false;
      break;
    }
    if (!read) break;
    data->insert(data->end(), chunk, chunk + read);
  }
  ClosePrinter(h);
  return ok;
}

// The printer's current settings record, or its defaults from the driver.
std::vector<BYTE> CurrentDevmode(Processor& p) {
  std::vector<BYTE> out;
  HANDLE h = nullptr;
  if (!OpenPrinterW(W(p.printer), &h, nullptr)) return out;
  DWORD needed = 0;
  GetPrinterW(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed ? needed : 1);
  if (needed && GetPrinterW(h, 2, info.data(), needed, &needed)) {
    auto* i2 = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
    if (i2->pDevMode) {
      const auto* dm = reinterpret_cast<const BYTE*>(i2->pDevMode);
      size_t size = size_t(i2->pDevMode->dmSize) + i2->pDevMode->dmDriverExtra;
      out.assign(dm, dm + size);
    }
  }
  if (out.empty()) {
    LONG size = DocumentPropertiesW(nullptr, h, W(p.printer), nullptr, nullptr, 0);
    if (size > 0) {
      out.assign(size_t(size), 0);
      if (DocumentPropertiesW(nullptr, h, W(p.printer), reinterpret_cast<DEVMODEW*>(out.data()), nullptr,
                              DM_OUT_BUFFER) < 0)
        out.clear();
    }
  }
  ClosePrinter(h);
  return out;
}

// Orientation, paper, source and resolution from a page's tags; true when any changed.
bool ApplyPageTags(const Page& page, DEVMODEW* dm) {
  bool changed = false;
  DWORD v;
  auto set = [&](SHORT& field, DWORD fieldBit, SHORT value) {
    dm->dmFields |= fieldBit;
    if (field != value) field = value, changed = true;
  };
  if (page.Tag(kTagOrientation, &v)) set(dm->dmOrientation, DM_ORIENTATION, SHORT(LONG(v) < 0 ? -LONG(v) : LONG(v)));
  if (page.Tag(kTagPaper, &v) && v) set(dm->dmPaperSize, DM_PAPERSIZE, SHORT(v));
  if (page.Tag(kTagSource, &v) && v) set(dm->dmDefaultSource, DM_DEFAULTSOURCE, SHORT(v));
  if (page.Tag(kTagResolution, &v) && v) {
    set(dm->dmPrintQuality, DM_PRINTQUALITY, SHORT(v));
    set(dm->dmYResolution, DM_YRESOLUTION, SHORT(v));
  }
  return changed;
}

// The drawing calls of one page.
class Player {
 public:
  explicit Player(HDC dc) : dc_(dc) {}
  ~Player() { ForgetObjects(); }

  bool Play(const Journal& j, const Page& page) {
    for (size_t index : page.records)
      if (!Record1(j.records[index])) return false;
    // Handles never pass from one page to the next.
    ForgetObjects();
    return true;
  }

 private:
  void Keep(DWORD handle, HGDIOBJ object) {
    if (!object) return;
    if (auto it = objects_.find(handle); it != objects_.end()) DeleteObject(it->second);
    objects_[handle] = object;
  }
  void ForgetObjects() {
    SelectObject(dc_, GetStockObject(BLACK_PEN));
    SelectObject(dc_, GetStockObject(WHITE_BRUSH));
    for (auto& [handle, object] : objects_) DeleteObject(object);
    objects_.clear();
  }
  std::vector<POINT> Points(const Record& r) const {
    std::vector<POINT> out(r.U32(24));
    for (size_t i = 0; i < out.size(); ++i) out[i] = POINT{r.I32(28 + 8 * i), r.I32(32 + 8 * i)};
    return out;
  }
  // The packed bitmap info and bits of a pattern brush or pen.
  static std::vector<BYTE> PackedDib(const Record& r, DWORD info, DWORD infoBytes) {
    std::vector<BYTE> out(r.data + info, r.data + info + infoBytes);
    out.insert(out.end(), r.bits.begin(), r.bits.end());
    return out;
  }
  // The bitmap info of an image record with room for a whole colour table.
  static std::vector<BYTE> Info(const Record& r, DWORD info, DWORD infoBytes) {
    return std::vector<BYTE>(r.data + info, r.data + info + infoBytes);
  }

  bool Record1(const Record& r) {
    switch (r.type) {
      case kSetBkMode: SetBkMode(dc_, int(r.U32(8))); return true;
      case kSetPolyFillMode: SetPolyFillMode(dc_, int(r.U32(8))); return true;
      case kSetRop2: SetROP2(dc_, int(r.U32(8))); return true;
      case kSetStretchBltMode: SetStretchBltMode(dc_, int(r.U32(8))); return true;
      case kSetTextAlign: SetTextAlign(dc_, r.U32(8)); return true;
      case kSetTextColor: SetTextColor(dc_, r.U32(8)); return true;
      case kSetBkColor: SetBkColor(dc_, r.U32(8)); return true;
      case kSetBrushOrgEx: SetBrushOrgEx(dc_, r.I32(8), r.I32(12), nullptr); return true;
      case kSetMiterLimit: {
        FLOAT limit;
        DWORD bits = r.U32(8);
        memcpy(&limit, &bits, 4);
        SetMiterLimit(dc_, limit, nullptr);
        return true;
      }
      case kSetColorAdjustment: return true;  // the stand-in's stretches take no colour adjustment
      case kMoveToEx: return MoveToEx(dc_, r.I32(8), r.I32(12), nullptr) != FALSE;
      case kPolylineTo: {
        std::vector<POINT> p = Points(r);
        return p.empty() || PolylineTo(dc_, p.data(), DWORD(p.size()));
      }
      case kPolyBezierTo: {
        std::vector<POINT> p = Points(r);
        return p.empty() || PolyBezierTo(dc_, p.data(), DWORD(p.size()));
      }
      case kBeginPath: return BeginPath(dc_) != FALSE;
      case kEndPath: return EndPath(dc_) != FALSE;
      case kCloseFigure: return CloseFigure(dc_) != FALSE;
      case kFillPath: FillPath(dc_); return true;
      case kStrokePath: StrokePath(dc_); return true;
      case kStrokeAndFillPath: StrokeAndFillPath(dc_); return true;
      case kSelectClipPath: SelectClipPath(dc_, int(r.U32(8))); return true;
      case kExtSelectClipRgn: SelectClipRgn(dc_, nullptr); return true;
      case kSelectObject: {
        auto it = objects_.find(r.U32(8));
        return it != objects_.end() && SelectObject(dc_, it->second) != nullptr;
      }
      case kDeleteObject: {
        auto it = objects_.find(r.U32(8));
        if (it == objects_.end()) return false;
        // An object still selected stays alive for the context until it is replaced.
        DeleteObject(it->second);
        objects_.erase(it);
        return true;
      }
      case kCreatePen: Keep(r.U32(8), CreatePen(int(r.U32(12)), r.I32(16), r.U32(24))); return true;
      case kCreateBrushIndirect: {
        LOGBRUSH b{r.U32(12), r.U32(16), r.U32(20)};
        Keep(r.U32(8), CreateBrushIndirect(&b));
        return true;
      }
      case kCreateDibPatternBrushPt: {
        std::vector<BYTE> dib = PackedDib(r, r.U32(16), r.U32(20));
        Keep(r.U32(8), CreateDIBPatternBrushPt(dib.data(), DIB_RGB_COLORS));
        return true;
      }
      case kExtCreatePen: {
        DWORD n = r.U32(48);
        std::vector<DWORD> styles(n);
        for (DWORD i = 0; i < n; ++i) styles[i] = r.U32(52 + 4 * i);
        std::vector<BYTE> dib;
        LOGBRUSH b{r.U32(36), r.U32(40), r.U32(44)};
        if (b.lbStyle == BS_DIBPATTERNPT) {
          dib = PackedDib(r, r.U32(12), r.U32(16));
          b.lbColor = DIB_RGB_COLORS;
          b.lbHatch = reinterpret_cast<ULONG_PTR>(dib.data());
        }
        Keep(r.U32(8), ExtCreatePen(r.U32(28), r.U32(32), &b, n, n ? styles.data() : nullptr));
        return true;
      }
      case kExtCreateFontIndirectW: {
        LOGFONTW font;
        memcpy(&font, r.data + 12, sizeof font);
        Keep(r.U32(8), CreateFontIndirectW(&font));
        return true;
      }
      case kRopRectangle:
        PatBlt(dc_, r.I32(24), r.I32(28), r.I32(32), r.I32(36), r.U32(40) << 16);
        return true;
      case kBitBlt: {
        std::vector<BYTE> info = Info(r, 104, r.U32(88));
        StretchDIBits(dc_, r.I32(24), r.I32(28), r.I32(32), r.I32(36), 0, 0, r.I32(32), r.I32(36), r.bits.data(),
                      reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, (r.U32(40) & 0xFF) << 16);
        return true;
      }
      case kStretchDIBits: {
        std::vector<BYTE> info = Info(r, 84, r.U32(52));
        StretchDIBits(dc_, r.I32(24), r.I32(28), r.I32(76), r.I32(80), r.I32(32), r.I32(36), r.I32(40), r.I32(44),
                      r.bits.data(), reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS,
                      (r.U32(72) & 0xFF) << 16);
        return true;
      }
      case kExtTextOutW: {
        UINT n = r.U32(44);
        std::vector<WCHAR> text(n);
        memcpy(text.data(), r.data + 76, 2 * size_t(n));
        std::vector<INT> dx(n);
        memcpy(dx.data(), r.data + 76 + 2 * size_t(n), 4 * size_t(n));
        RECT rect{r.I32(56), r.I32(60), r.I32(64), r.I32(68)};
        UINT options = r.U32(52) & (ETO_OPAQUE | ETO_GLYPH_INDEX);
        ExtTextOutW(dc_, r.I32(36), r.I32(40), options, (options & ETO_OPAQUE) ? &rect : nullptr, text.data(), n,
                    dx.data());
        return true;
      }
      case kPassThrough: {
        DWORD n = r.size - 20;
        std::vector<char> data(2 + n);
        data[0] = char(n & 0xFF);
        data[1] = char(n >> 8);
        memcpy(data.data() + 2, r.data + 20, n);
        ExtEscape(dc_, PASSTHROUGH, int(data.size()), data.data(), 0, nullptr);
        return true;
      }
      case kGlyphImage: return true;  // language 4 only, never played
      default: return true;
    }
  }

  HDC dc_;
  std::map<DWORD, HGDIOBJ> objects_;
};

BOOL PlayJournal(Processor& p, const Journal& j) {
  std::vector<BYTE> settings = CurrentDevmode(p);
  if (settings.size() < kDevmodeTotalSize) return Refuse(ERROR_INVALID_DATA);
  auto* dm = reinterpret_cast<DriverDevmode*>(settings.data());
  dm->priv.pdConvertedJob = kConvertedJob;
  if (!j.pages.empty()) ApplyPageTags(j.pages[0], &dm->pub);
  StampDevmodeCrc(dm);
  HDC dc = CreateDCW(reinterpret_cast<LPCWSTR>(u"WINSPOOL"), reinterpret_cast<LPCWSTR>(p.printer.c_str()), nullptr,
                     &dm->pub);
  if (!dc) return FALSE;
  DOCINFOW doc{sizeof(DOCINFOW), reinterpret_cast<LPCWSTR>(p.document.c_str()), nullptr, nullptr, 0};
  bool ok = StartDocW(dc, &doc) > 0;
  for (size_t i = 0; ok && i < j.pages.size(); ++i) {
    if (i && ApplyPageTags(j.pages[i], &dm->pub)) {
      dm->priv.pdConvertedJob = kConvertedJob;
      StampDevmodeCrc(dm);
      ok = ResetDCW(dc, &dm->pub) != nullptr;
      if (!ok) break;
    }
    ok = StartPage(dc) > 0;
    if (!ok) break;
    Player player(dc);
    ok = player.Play(j, j.pages[i]);
    ok = EndPage(dc) > 0 && ok;
  }
  DWORD error = ok ? 0 : GetLastError();
  if (ok)
    ok = EndDoc(dc) > 0;
  else
    AbortDoc(dc);
  DeleteDC(dc);
  if (!ok) return Refuse(error ? error : ERROR_INVALID_DATA);
  return TRUE;
}

}  // namespace

extern "C" {

ZB_EXPORT BOOL WINAPI EnumPrintProcessorDatatypesW(LPWSTR, LPWSTR, DWORD, LPBYTE, DWORD, LPDWORD needed,
                                                   LPDWORD returned) {
  if (needed) *needed = 0;
  if (returned) *returned = 0;
  return Refuse(kNotSupported);
}

ZB_EXPORT HANDLE WINAPI OpenPrintProcessor(LPWSTR printerName, PRINTPROCESSOROPENDATA* data) {
  if (!printerName || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* p = new Processor;
  p->printer = reinterpret_cast<const char16_t*>(printerName);
  if (data->pDocumentName) p->document = reinterpret_cast<const char16_t*>(data->pDocumentName);
  p->jobId = data->JobId;
  return p;
}

ZB_EXPORT BOOL WINAPI PrintDocumentOnPrintProcessor(HANDLE handle, LPWSTR documentName) {
  auto* p = static_cast<Processor*>(handle);
  if (!p) return Refuse(ERROR_INVALID_HANDLE);
  if (documentName) p->document = reinterpret_cast<const char16_t*>(documentName);
  std::vector<BYTE> data;
  if (!ReadJob(*p, &data)) return FALSE;
  // Data that is no journal is the printer's own and goes as it is.
  if (!processor::IsJournal(data)) return TRUE;
  Journal journal;
  std::string why;
  if (!processor::ReadJournal(data, &journal, &why)) return Refuse(ERROR_INVALID_DATA);
  if (!journal.playback) return TRUE;
  return PlayJournal(*p, journal);
}

ZB_EXPORT BOOL WINAPI ControlPrintProcessor(HANDLE, DWORD) { return Refuse(kNotSupported); }

ZB_EXPORT BOOL WINAPI ClosePrintProcessor(HANDLE handle) {
  delete static_cast<Processor*>(handle);
  return TRUE;
}

}  // extern "C"
