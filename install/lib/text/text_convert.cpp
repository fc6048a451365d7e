// Text conversions (see text_convert.h): the system's conversions with the active ANSI
// code page, no flags and no default character, each called once for the size and once
// to convert.
#include "install/lib/text/text_convert.h"

#include <win/kernel.h>

#include <cstring>
#include <memory>

char* WideToAnsi(const WCHAR* text) {
  if (!text) return nullptr;
  int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return nullptr;
  std::unique_ptr<char[]> out(new char[size_t(size)]);
  if (WideCharToMultiByte(CP_ACP, 0, text, -1, out.get(), size, nullptr, nullptr) <= 0) return nullptr;
  out[size_t(size) - 1] = '\0';
  return out.release();
}

WCHAR* AnsiToWide(const char* text) {
  if (!text) return nullptr;
  int size = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (size <= 0) return nullptr;
  std::unique_ptr<WCHAR[]> out(new WCHAR[size_t(size)]);
  if (MultiByteToWideChar(CP_ACP, 0, text, -1, out.get(), size) <= 0) return nullptr;
  out[size_t(size) - 1] = u'\0';
  return out.release();
}

char* AllocCString(const CStdStr& text) {
  auto* out = new char[text.size() + 1];
  memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

WCHAR* AllocWideString(const CStdStr& text) { return AnsiToWide(text.c_str()); }

CStdStr WideToStr(const WCHAR* text) {
  std::unique_ptr<char[]> ansi(WideToAnsi(text));
  return CStdStr(ansi ? ansi.get() : nullptr);
}

CStdStr AnsiToStr(const char* text) { return CStdStr(text); }
