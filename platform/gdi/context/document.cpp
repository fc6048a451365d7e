// Documents and pages of a printer context, with their document events. A banded page's
// calls are kept from the start-of-page event on and replayed in the engine host's band
// loop, once per band between DrvStartBanding and the DrvNextBand that answers (-1, -1),
// which ends the page instead of DrvSendPage.
#include "platform/gdi/context/dc.h"

#include "platform/gdi/objects/dib.h"

#include <standin/spooler_setup.h>
#include <standin/system.h>


using namespace standin;
using namespace standin::gdi;

namespace standin::gdi {
namespace {

void ClearPage(Dc& dc) {
  dc.pageOpen = false;
  dc.banding = false;
  dc.page.clear();
}

}  // namespace

void AbortDocument(Dc& dc) {
  ClearPage(dc);
  if (dc.docOpen && dc.device) dc.device->EndDoc(ED_ABORTDOC);
  dc.docOpen = false;
  dc.implicitPages = false;
}

bool StartPendingPage(Dc& dc) {
  if (!dc.implicitPages || !dc.docOpen || dc.pageOpen) return true;
  return StartPage(reinterpret_cast<HDC>(dc.handle)) > 0;
}

}  // namespace standin::gdi

namespace {

std::shared_ptr<Dc> FindPrinterDc(HDC handle) {
  auto dc = FindDc(handle);
  if (dc && dc->dcKind != DcKind::Printer) {
    SetLastErrorValue(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return dc;
}

// A port name rather than a file: the job goes to the printer.
bool IsPortName(const std::u16string& output) {
  return !output.empty() && output.back() == u':' && output.find(u'\\') == std::u16string::npos;
}

int StartDocument(HDC handle, const std::u16string& docName, const std::u16string& outputName) {
  auto dc = FindPrinterDc(handle);
  if (!dc) return SP_ERROR;
  if (dc->docOpen) {
    SetLastErrorValue(ERROR_ALREADY_STARTED_DOC);
    return SP_ERROR;
  }
  // The module sees the record through its pointer's address, and may point it at a
  // record of its own or change the output name.
  std::u16string name = docName, output = outputName;
  DOCINFOW info{int(sizeof(DOCINFOW)), name.c_str(), output.empty() ? nullptr : output.c_str(), nullptr, 0};
  DOCINFOW* pointer = &info;
  int result = SendDocumentEvent(*dc, DOCUMENTEVENT_STARTDOC, sizeof pointer, &pointer, 0, nullptr);
  if (dc->deleted || result == DOCUMENTEVENT_FAILURE) return SP_ERROR;
  if (pointer && pointer->lpszOutput)
    output = WideFrom(pointer->lpszOutput);
  else
    output.clear();
  if (IsPortName(output)) output.clear();
  if (!output.empty() && MapPath(std::u16string_view(output)).empty()) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  SetLastErrorValue(0);
  if (!dc->device->StartDoc(name, output)) {
    if (!LastError()) SetLastErrorValue(output.empty() ? ERROR_CAN_NOT_COMPLETE : ERROR_PATH_NOT_FOUND);
    return SP_ERROR;
  }
  dc->docOpen = true;
  dc->jobId = dc->device->JobId();
  DWORD job = dc->jobId;
  SendDocumentEvent(*dc, DOCUMENTEVENT_STARTDOCPOST, sizeof job, &job, 0, nullptr);
  if (dc->deleted) return SP_ERROR;
  return int(dc->jobId);
}

}  // namespace

extern "C" {

ZB_API int WINAPI StartDocW(HDC handle, const DOCINFOW* info) {
  if (!info || !Readable(info, 3 * sizeof(DWORD)) || info->cbSize < int(3 * sizeof(DWORD))) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  return StartDocument(handle, info->lpszDocName ? WideFrom(info->lpszDocName) : u"",
                       info->lpszOutput ? WideFrom(info->lpszOutput) : u"");
}

ZB_API int WINAPI StartDocA(HDC handle, const DOCINFOA* info) {
  if (!info || !Readable(info, 3 * sizeof(DWORD)) || info->cbSize < int(3 * sizeof(DWORD))) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  std::u16string name, output;
  if (info->lpszDocName) DecodeCodePage(ActiveCodePage(), info->lpszDocName, name);
  if (info->lpszOutput) DecodeCodePage(ActiveCodePage(), info->lpszOutput, output);
  return StartDocument(handle, name, output);
}

ZB_API int WINAPI StartPage(HDC handle) {
  auto dc = FindPrinterDc(handle);
  if (!dc) return SP_ERROR;
  if (!dc->docOpen || dc->pageOpen) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  // From the event on, drawing belongs to the page (and is kept for the bands).
  dc->pageOpen = true;
  dc->banding = dc->SurfaceBands();
  dc->page.clear();
  int result = SendDocumentEvent(*dc, DOCUMENTEVENT_STARTPAGE, 0, nullptr, 0, nullptr);
  if (dc->deleted) return SP_ERROR;
  if (result == DOCUMENTEVENT_FAILURE || !dc->device->StartPage()) {
    ClearPage(*dc);
    return SP_ERROR;
  }
  return 1;
}

ZB_API int WINAPI EndPage(HDC handle) {
  auto dc = FindPrinterDc(handle);
  if (!dc) return SP_ERROR;
  if (!dc->pageOpen) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  SendDocumentEvent(*dc, DOCUMENTEVENT_ENDPAGE, 0, nullptr, 0, nullptr);
  if (dc->deleted) return SP_ERROR;
  // A banded page's calls run once per band, at the band's origin.
  bool ok = dc->device->SendPage([&](const POINTL& origin) {
    for (const auto& call : dc->page) Execute(*dc, *call, origin);
  });
  ClearPage(*dc);
  return ok ? 1 : SP_ERROR;
}

ZB_API int WINAPI EndDoc(HDC handle) {
  auto dc = FindPrinterDc(handle);
  if (!dc) return SP_ERROR;
  if (!dc->docOpen) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  bool ok = true;
  if (dc->pageOpen) ok = EndPage(handle) > 0;
  if (dc->deleted) return SP_ERROR;
  SendDocumentEvent(*dc, DOCUMENTEVENT_ENDDOC, 0, nullptr, 0, nullptr);
  if (dc->deleted) return SP_ERROR;
  ok = dc->device->EndDoc(0) && ok;
  dc->docOpen = false;
  dc->implicitPages = false;
  SendDocumentEvent(*dc, DOCUMENTEVENT_ENDDOCPOST, 0, nullptr, 0, nullptr);
  // The ended job goes to the printer's print processor, as the spooler hands it on.
  if (ok && dc->device) standin::spooler::ProcessEndedJob(dc->device->JobId());
  return ok ? 1 : SP_ERROR;
}

ZB_API int WINAPI AbortDoc(HDC handle) {
  auto dc = FindPrinterDc(handle);
  if (!dc) return SP_ERROR;
  if (!dc->docOpen) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  SendDocumentEvent(*dc, DOCUMENTEVENT_ABORTDOC, 0, nullptr, 0, nullptr);
  if (dc->docOpen) AbortDocument(*dc);
  return 1;
}

}  // extern "C"
