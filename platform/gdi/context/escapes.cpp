// Escapes: ExtEscape hands every escape to DrvEscape after the escape event; Escape does
// the same except for the old document escapes and the page size and offset queries,
// which the graphics interface answers itself. The driver works on copies of the
// caller's buffers, of exactly their sizes. On a banded page a PASSTHROUGH is kept with
// the page's calls, sent with every band, and answered with the caller's length.
#include "platform/gdi/context/dc.h"

#include "platform/gdi/objects/dib.h"

#include <standin/system.h>

#include <cstring>
#include <vector>

using namespace standin;
using namespace standin::gdi;

namespace {

bool GdiAnswers(int escape) {
  switch (escape) {
    case NEWFRAME:
    case ABORTDOC:
    case STARTDOC:
    case ENDDOC:
    case GETPHYSPAGESIZE:
    case GETPRINTINGOFFSET:
    case GETSCALINGFACTOR:
    case QUERYESCSUPPORT:
      return true;
    default:
      return false;
  }
}

int AnswerPoint(LPVOID out, LONG x, LONG y) {
  if (!out || !Readable(out, sizeof(POINT))) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return 0;
  }
  POINT p{x, y};
  memcpy(out, &p, sizeof p);
  return 1;
}

}  // namespace

extern "C" {

ZB_API int WINAPI ExtEscape(HDC handle, int escape, int inSize, LPCSTR in, int outSize, LPSTR out) {
  auto dc = FindDc(handle);
  if (!dc) return 0;
  if (dc->dcKind == DcKind::Memory) return 0;
  if (inSize < 0 || outSize < 0 || (inSize > 0 && !in) || (outSize > 0 && !out) || !Readable(in, ULONG(inSize)) ||
      !Readable(out, ULONG(outSize))) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return 0;
  }
  DOCEVENT_ESCAPE event{escape, inSize, const_cast<char*>(in)};
  SendDocumentEvent(*dc, DOCUMENTEVENT_ESCAPE, sizeof event, &event, 0, nullptr);
  if (dc->deleted) {
    SetLastErrorValue(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (escape == PASSTHROUGH && dc->banding && dc->pageOpen && inSize >= 2) {
    auto call = std::make_unique<DrawCall>();
    call->op = DrawOp::Passthrough;
    call->data.assign(in, in + inSize);
    WORD length = 0;
    memcpy(&length, in, sizeof length);
    dc->page.push_back(std::move(call));
    return length;
  }
  auto drvEscape = dc->Fn<PFN_DrvEscape>(INDEX_DrvEscape);
  SURFOBJ* surface = dc->EscapeSurface();
  if (!drvEscape || !surface) return 0;
  // The driver gets copies of exactly the caller's sizes; the output starts as fresh
  // memory and goes back whole, whatever the driver wrote of it.
  std::vector<BYTE> input(in, in + inSize);
  std::vector<BYTE> output(size_t(outSize), BYTE(0xCD));
  int result = int(drvEscape(surface, ULONG(escape), ULONG(inSize), inSize ? input.data() : nullptr, ULONG(outSize),
                             outSize ? output.data() : nullptr));
  if (outSize) memcpy(out, output.data(), size_t(outSize));
  return result;
}

ZB_API int WINAPI Escape(HDC handle, int escape, int inSize, LPCSTR in, LPVOID out) {
  auto dc = FindDc(handle);
  if (!dc) return 0;
  if (inSize < 0 || (inSize > 0 && !in) || !Readable(in, ULONG(inSize))) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const GDIINFO& caps = dc->Caps();
  switch (escape) {
    case QUERYESCSUPPORT: {
      if (inSize < int(sizeof(int))) {
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return 0;
      }
      int asked = 0;
      memcpy(&asked, in, sizeof asked);
      if (GdiAnswers(asked)) return 1;
      return ExtEscape(handle, escape, inSize, in, 0, nullptr);
    }
    case STARTDOC: {
      std::string name = in ? std::string(in, strnlen(in, size_t(inSize))) : std::string();
      DOCINFOA info{int(sizeof(DOCINFOA)), name.c_str(), nullptr, nullptr, 0};
      int job = StartDocA(handle, &info);
      if (job > 0) dc->implicitPages = true;
      return job > 0 ? job : SP_ERROR;
    }
    case NEWFRAME: {
      if (!dc->pageOpen && StartPage(handle) <= 0) return SP_ERROR;
      return EndPage(handle) > 0 ? 1 : SP_ERROR;
    }
    case ENDDOC:
      return EndDoc(handle) > 0 ? 1 : SP_ERROR;
    case ABORTDOC:
      return AbortDoc(handle) > 0 ? 1 : SP_ERROR;
    case GETPHYSPAGESIZE:
      return AnswerPoint(out, caps.szlPhysSize.cx, caps.szlPhysSize.cy);
    case GETPRINTINGOFFSET:
      return AnswerPoint(out, caps.ptlPhysOffset.x, caps.ptlPhysOffset.y);
    case GETSCALINGFACTOR:
      return AnswerPoint(out, 0, 0);
    case SETCOPYCOUNT:
      // The one other escape whose output size is known: the copies set, an integer.
      return ExtEscape(handle, escape, inSize, in, out ? int(sizeof(int)) : 0, static_cast<LPSTR>(out));
    default:
      // The output's size is not known: the driver gets none.
      return ExtEscape(handle, escape, inSize, in, 0, nullptr);
  }
}

ZB_API int WINAPI DrawEscape(HDC, int, int, LPCSTR) { return 0; }

}  // extern "C"
