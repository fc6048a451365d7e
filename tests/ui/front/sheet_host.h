// A stand-in of the common property-sheet library inside a test, for the sheet callbacks
// of the loaded interface library: it calls the callback with the reasons in their
// order, takes the pages the callback adds, answers CPSFUNC_SET_RESULT as the library
// does (with the SET_RESULT reason while the sheet is open, only recording it once the
// sheet is being destroyed) and plays the dialog library's apply protocol on the sheet's
// state: each page counts its apply, and the last one commits through CallBackAccess.
#pragma once

#include <common/callback_access.h>
#include <common/sheet_state.h>
#include <win/compstui.h>

#include <cstring>
#include <vector>

namespace zbtest {

class SheetHost {
 public:
  SheetHost(PFNPROPSHEETUI callback, LPARAM parameter, PFN_CallBackAccess callBackAccess)
      : callback_(callback), callBackAccess_(callBackAccess) {
    memset(&info_, 0, sizeof info_);
    info_.cbSize = sizeof info_;
    info_.hComPropSheet = reinterpret_cast<HANDLE>(this);
    info_.pfnComPropSheet = &SheetHost::ComPropSheet;
    info_.lParamInit = parameter;
  }

  // INIT, then GET_INFO_HEADER when INIT succeeded; INIT's answer.
  LONG Open() {
    LONG result = Call(PROPSHEETUI_REASON_INIT, 0);
    if (result <= 0) return result;
    open_ = true;
    memset(&header_, 0, sizeof header_);
    header_.cbSize = sizeof header_;
    headerResult_ = Call(PROPSHEETUI_REASON_GET_INFO_HEADER, LPARAM(&header_));
    return result;
  }
  // DESTROY; the result the sheet handed to CPSFUNC_SET_RESULT last is kept.
  LONG Destroy() {
    destroying_ = true;
    LONG result = Call(PROPSHEETUI_REASON_DESTROY, 0);
    open_ = false;
    return result;
  }

  SheetState* State() const { return reinterpret_cast<SheetState*>(info_.UserData); }

  // The sheet's pages, `count` of them of the sheet's kind, as they are first shown.
  void ShowPages(int count) {
    SheetState* s = State();
    pages_ = count;
    (s->isPrinterSheet ? s->prtPageCount : s->docPageCount) = WORD(count);
  }
  // OK or Apply on every shown page, as the dialog library's pages answer PSN_APPLY.
  void Press(bool ok) {
    SheetState* s = State();
    bool printer = s->isPrinterSheet != 0;
    for (int page = 0; page < pages_; ++page) {
      s->sheetResult = s->unsavedChanges = 1;
      if (!ok || printer) Commit(printer);
    }
  }

  PROPSHEETUI_INFO info_;
  PROPSHEETUI_INFO_HEADER header_;
  LONG headerResult_ = 0;
  std::vector<LPARAM> pagesAdded_;       // the page records the callback handed in
  bool refusePages_ = false;
  std::vector<LRESULT> setResults_;      // every CPSFUNC_SET_RESULT, in order
  std::vector<LRESULT> resultsWhileOpen_;

 private:
  LONG Call(WORD reason, LPARAM lParam) {
    info_.Reason = reason;
    return callback_(&info_, lParam);
  }

  void Commit(bool printer) {
    SheetState* s = State();
    WORD& applied = printer ? s->prtApplyCount : s->docApplyCount;
    WORD pages = printer ? s->prtPageCount : s->docPageCount;
    if (++applied != pages) return;
    memcpy(s->savedSettings, s->settings, s->settingsSize);
    s->savedPrinterConfig = s->printerConfig;
    callBackAccess_(s, kCbaCommitSettings, nullptr, nullptr);
    applied = 0;
  }

  static LONG_PTR CALLBACK ComPropSheet(HANDLE handle, UINT function, LPARAM lParam1, LPARAM lParam2) {
    auto* host = reinterpret_cast<SheetHost*>(handle);
    if (!host) return 0;
    switch (function) {
      case CPSFUNC_ADD_PROPSHEETPAGEW:
        if (host->refusePages_) return 0;
        host->pagesAdded_.push_back(lParam1);
        return LONG_PTR(host->pagesAdded_.size());
      case CPSFUNC_SET_RESULT: {
        host->setResults_.push_back(lParam2);
        if (host->destroying_ || !host->open_) return 1;
        host->resultsWhileOpen_.push_back(lParam2);
        SETRESULT_INFO result{sizeof(SETRESULT_INFO), 0, reinterpret_cast<HANDLE>(lParam1), lParam2};
        host->Call(PROPSHEETUI_REASON_SET_RESULT, LPARAM(&result));
        return 1;
      }
      default:
        return 0;
    }
  }

  PFNPROPSHEETUI callback_;
  PFN_CallBackAccess callBackAccess_;
  bool open_ = false;
  bool destroying_ = false;
  int pages_ = 0;
};

}  // namespace zbtest
