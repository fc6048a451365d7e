// Text between the ANSI code page and UTF-16 for the window system: conversion that never
// fails (a character the code page lacks becomes '?'), and copying into a caller's buffer
// cut at a whole character.
#include "window_private.h"

#include <standin/system.h>

#include <cstring>

namespace standin::wnd {

namespace {

// The bytes of one UTF-16 character (a unit or a surrogate pair) in the code page.
std::string Encode(std::u16string_view one) {
  std::string bytes;
  if (!EncodeCodePage(ActiveCodePage(), one, bytes)) return "?";
  return bytes;
}

size_t CharUnits(std::u16string_view text, size_t i) {
  if (i + 1 < text.size() && text[i] >= 0xD800 && text[i] < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
    return 2;
  return 1;
}

}  // namespace

std::u16string Widen(LPCSTR text, size_t bytes) {
  if (!text) return {};
  std::u16string out;
  std::string_view all(text, bytes);
  if (DecodeCodePage(ActiveCodePage(), all, out)) return out;
  out.clear();
  for (size_t i = 0; i < bytes;) {
    std::u16string one;
    if (DecodeCodePage(ActiveCodePage(), all.substr(i, 1), one)) {
      out += one;
      ++i;
    } else if (i + 1 < bytes && DecodeCodePage(ActiveCodePage(), all.substr(i, 2), one)) {
      out += one;
      i += 2;
    } else {
      out += u'?';
      ++i;
    }
  }
  return out;
}

std::u16string Widen(LPCSTR text) { return text ? Widen(text, strlen(text)) : std::u16string(); }

std::string Narrow(std::u16string_view text) {
  std::string out;
  if (EncodeCodePage(ActiveCodePage(), text, out)) return out;
  out.clear();
  for (size_t i = 0; i < text.size();) {
    size_t n = CharUnits(text, i);
    out += Encode(text.substr(i, n));
    i += n;
  }
  return out;
}

int CopyWide(std::u16string_view text, LPWSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  size_t n = 0;
  while (n < text.size()) {
    size_t units = CharUnits(text, n);
    if (n + units > size_t(size - 1)) break;
    n += units;
  }
  memcpy(buffer, text.data(), n * 2);
  buffer[n] = 0;
  return int(n);
}

int CopyAnsi(std::u16string_view text, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  size_t used = 0;
  for (size_t i = 0; i < text.size();) {
    size_t units = CharUnits(text, i);
    std::string bytes = Encode(text.substr(i, units));
    if (used + bytes.size() > size_t(size - 1)) break;
    memcpy(buffer + used, bytes.data(), bytes.size());
    used += bytes.size();
    i += units;
  }
  buffer[used] = 0;
  return int(used);
}

bool IsOrdinalText(LPCWSTR text) { return IS_INTRESOURCE(text) || text[0] == 0xFFFF; }

}  // namespace standin::wnd
