// CommonPropertySheetUIW: runs a sheet through its caller's callback. INIT lets the
// caller add pages (the records are copied: the caller's may be a local array); a result
// of 0 or less ends the sheet at once, dropping those pages unseen, with no other reason
// called and no result written. GET_INFO_HEADER gives the caption; then the frame runs;
// DESTROY last. CPSFUNC_SET_RESULT while the sheet runs calls the callback with
// SET_RESULT; from DESTROY it is only recorded. The result is the last one recorded,
// else the info record's Result after DESTROY. A test may have a sheet refuse its n-th add
// (the machine setting "compstui.refuse_add").
#include "sheet_private.h"

#include <standin/machine_settings.h>
#include <standin/system.h>
#include <standin/window.h>
#include <win/kernel.h>

#include <cstring>
#include <map>
#include <mutex>

namespace compstui {

namespace {

std::map<HANDLE, Sheet*>& Sheets() {
  static std::map<HANDLE, Sheet*> sheets;
  return sheets;
}

uintptr_t g_nextSheet = 0x51000000;

Sheet* SheetOf(HANDLE handle) {
  auto it = Sheets().find(handle);
  return it == Sheets().end() ? nullptr : it->second;
}

bool KnownSize(DWORD size) {
  return size == PROPSHEETPAGEW_V1_SIZE || size == PROPSHEETPAGEW_V2_SIZE || size == PROPSHEETPAGEW_V3_SIZE ||
         size == PROPSHEETPAGEW_V4_SIZE;
}

std::u16string TitleOf(const PROPSHEETPAGEW& record, const std::u16string& caption) {
  if (!(record.dwFlags & PSP_USETITLE) || !record.pszTitle) return caption;
  if (IS_INTRESOURCE(record.pszTitle)) {
    WCHAR text[256];
    int n = LoadStringW(record.hInstance, UINT(ULONG_PTR(record.pszTitle)), text, 256);
    return std::u16string(text, size_t(n));
  }
  return standin::WideFrom(record.pszTitle);
}

// A page's template as a child dialog of the frame.
std::vector<BYTE> ChildTemplate(const BYTE* data, size_t size) {
  std::vector<BYTE> copy(data, data + size);
  bool extended = size >= 4 && copy[0] == 1 && copy[1] == 0 && copy[2] == 0xFF && copy[3] == 0xFF;
  size_t at = extended ? 12 : 0;
  DWORD style;
  memcpy(&style, copy.data() + at, 4);
  constexpr DWORD kFrame = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE;
  constexpr DWORD kDialog = DS_MODALFRAME | DS_CENTER | DS_SYSMODAL | DS_ABSALIGN;
  style &= ~(kFrame | kDialog);
  style |= DWORD(WS_CHILD | WS_TABSTOP) | DWORD(DS_CONTROL);
  memcpy(copy.data() + at, &style, 4);
  return copy;
}

LONG_PTR AddPage(Sheet& sheet, const PROPSHEETPAGEW* given) {
  // A test can have the sheet refuse its n-th add (from 1), as a sheet out of memory would.
  ++sheet.adds;
  if (sheet.adds == standin::MachineSetting(kRefuseAddSetting, 0)) return 0;
  if (!given || !KnownSize(given->dwSize) || !given->pfnDlgProc) return 0;
  auto page = std::make_unique<Page>();
  memcpy(&page->record, given, given->dwSize);
  const BYTE* data = nullptr;
  size_t size = 0;
  if (page->record.dwFlags & PSP_DLGINDIRECT) {
    data = reinterpret_cast<const BYTE*>(page->record.pResource);
    size = SIZE_MAX / 2;
  } else {
    data = standin::FindDialogTemplate(page->record.hInstance, page->record.pszTemplate, &size);
  }
  standin::TemplateSummary summary;
  if (!data || !standin::SummarizeDialogTemplate(data, size, &summary)) return 0;
  if (page->record.dwFlags & PSP_DLGINDIRECT) {
    // The template's own end is not known; it is kept by the caller, as the platform's is.
    page->dialogTemplate.clear();
  } else {
    page->dialogTemplate = ChildTemplate(data, size);
  }
  page->title = TitleOf(page->record, summary.caption);
  page->width = summary.width;
  page->height = summary.height;
  LONG_PTR handle = LONG_PTR(reinterpret_cast<uintptr_t>(page.get()));
  sheet.pages.push_back(std::move(page));
  return handle;
}

LONG_PTR CALLBACK ComPropSheet(HANDLE handle, UINT function, LPARAM lParam1, LPARAM lParam2) {
  Sheet* sheet = SheetOf(handle);
  if (!sheet) return 0;
  switch (function) {
    case CPSFUNC_ADD_PROPSHEETPAGEW:
      if (sheet->destroying) return 0;
      return AddPage(*sheet, reinterpret_cast<const PROPSHEETPAGEW*>(lParam1));
    case CPSFUNC_SET_RESULT: {
      sheet->hasResult = true;
      sheet->result = LONG(lParam2);
      if (sheet->destroying) return 1;
      SETRESULT_INFO result{sizeof(SETRESULT_INFO), 0, reinterpret_cast<HANDLE>(lParam1), lParam2};
      sheet->info.Reason = PROPSHEETUI_REASON_SET_RESULT;
      sheet->callback(&sheet->info, LPARAM(&result));
      return 1;
    }
  }
  return 0;
}

}  // namespace

HINSTANCE Instance() {
  static HMODULE self = [] {
    HMODULE m = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&Instance), &m);
    return m;
  }();
  return self;
}

namespace {

struct Classes {
  Classes() { RegisterTabs(); }
  ~Classes() { UnregisterTabs(); }
} g_classes;

}  // namespace

}  // namespace compstui

using namespace compstui;

ZB_EXPORT LONG WINAPI CommonPropertySheetUIW(HWND owner, PFNPROPSHEETUI callback, LPARAM lParam, LPDWORD result) {
  if (!callback) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERR_CPSUI_GETLASTERROR;
  }
  Sheet sheet;
  sheet.handle = reinterpret_cast<HANDLE>(g_nextSheet += 0x10);
  sheet.callback = callback;
  sheet.owner = owner;
  sheet.info = PROPSHEETUI_INFO{sizeof(PROPSHEETUI_INFO), PROPSHEETUI_INFO_VERSION, 0, PROPSHEETUI_REASON_INIT,
                                sheet.handle,           ComPropSheet,             lParam, 0, 0};
  Sheets()[sheet.handle] = &sheet;
  LONG init = callback(&sheet.info, lParam);
  if (init <= 0) {
    Sheets().erase(sheet.handle);
    return init < 0 ? init : ERR_CPSUI_GETLASTERROR;
  }
  PROPSHEETUI_INFO_HEADER header{sizeof(PROPSHEETUI_INFO_HEADER), 0, nullptr, owner, nullptr, {nullptr}};
  sheet.info.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
  callback(&sheet.info, LPARAM(&header));
  if (header.pTitle) {
    sheet.caption = standin::WideFrom(header.pTitle);
    if (header.Flags & PSUIHDRF_PROPTITLE) sheet.caption += u" Properties";
  }
  INT_PTR closed = RunFrame(sheet);
  sheet.destroying = true;
  sheet.info.Reason = PROPSHEETUI_REASON_DESTROY;
  callback(&sheet.info, closed == IDOK ? 1 : 0);
  Sheets().erase(sheet.handle);
  LONG answer = sheet.hasResult ? sheet.result : LONG(sheet.info.Result);
  if (result) *result = DWORD(answer);
  return answer;
}
