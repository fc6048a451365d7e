// Message boxes, recorded with their texts and answered from a script: the input script
// through the window system's modal box when one runs, else the scripted answers.
#include <standin/messagebox.h>
#include <standin/system.h>
#include <win/messagebox.h>

#include <deque>
#include <mutex>

using namespace standin;

namespace {

std::mutex g_mutex;
std::vector<MessageBoxCall> g_calls;
std::deque<int> g_answers;
MessageBoxPresenter g_presenter = nullptr;

int FirstButton(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
  }
}

int Show(HWND owner, std::string text, std::string caption, UINT type) {
  MessageBoxCall call{owner, std::move(text), std::move(caption), type};
  MessageBoxPresenter presenter;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.push_back(call);
    presenter = g_presenter;
  }
  // The box runs without the lock: its window may show further boxes.
  if (presenter)
    if (int answer = presenter(call)) return answer;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_answers.empty()) return FirstButton(type);
  int answer = g_answers.front();
  g_answers.pop_front();
  return answer;
}

std::string FromAnsi(LPCSTR text) {
  if (!text) return {};
  std::u16string wide;
  if (!DecodeCodePage(ActiveCodePage(), text, wide)) return text;
  return WideToUtf8(wide);
}

}  // namespace

namespace standin {

std::vector<MessageBoxCall> RecordedMessageBoxes() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_calls;
}

void ClearMessageBoxes() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_calls.clear();
  g_answers.clear();
}

void ScriptMessageBoxAnswers(const std::vector<int>& answers) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_answers.assign(answers.begin(), answers.end());
}

void SetMessageBoxPresenter(MessageBoxPresenter presenter) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_presenter = presenter;
}

}  // namespace standin

extern "C" {

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return Show(owner, FromAnsi(text), caption ? FromAnsi(caption) : "Error", type);
}

int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  return Show(owner, WideToUtf8(WideFrom(text)), caption ? WideToUtf8(WideFrom(caption)) : "Error", type);
}

}  // extern "C"
