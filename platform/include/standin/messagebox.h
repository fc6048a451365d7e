// The stand-in's record of message boxes: what each box said, and the answers a test
// scripts for the boxes to come. Boxes are recorded per process.
#pragma once

#include <win/base.h>

#include <string>
#include <vector>

namespace standin {

struct MessageBoxCall {
  HWND owner = nullptr;
  std::string text;     // UTF-8
  std::string caption;  // UTF-8; "Error" when the caller gave none
  UINT type = 0;
};

ZB_API std::vector<MessageBoxCall> RecordedMessageBoxes();
ZB_API void ClearMessageBoxes();
// Answers for the next boxes, in order. A box without a scripted answer gets its first
// button (IDOK, IDABORT, IDYES or IDRETRY).
ZB_API void ScriptMessageBoxAnswers(const std::vector<int>& answers);

// The window system shows a box as a modal window while an input script runs, so that the
// script answers it; it answers 0 when it did not (no script runs, or the box ended
// without an answer of its own), and the scripted answers above decide.
using MessageBoxPresenter = int (*)(const MessageBoxCall& call);
ZB_API void SetMessageBoxPresenter(MessageBoxPresenter presenter);

}  // namespace standin
