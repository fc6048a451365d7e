// Conversion of a settings record between its wide and ANSI forms, in the active code
// page, for the spooler's ANSI functions (printer information and document properties).
// A name is converted a character at a time when it does not convert whole, so a
// character the code page lacks becomes '?' and a name never ends in half a character.
#include <standin/devmode_forms.h>
#include <standin/system.h>
#include <win/document_properties.h>
#include <win/gdi_types.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace standin {
namespace {

constexpr WORD kNameBytesA = 32, kNameBytesW = 64;
constexpr WORD kFieldsA = offsetof(DEVMODEA, dmFields), kFieldsW = offsetof(DEVMODEW, dmFields);
constexpr WORD kFormNameA = offsetof(DEVMODEA, dmFormName), kFormNameW = offsetof(DEVMODEW, dmFormName);
constexpr WORD kAfterFormNameA = kFormNameA + kNameBytesA, kAfterFormNameW = kFormNameW + kNameBytesW;
static_assert(kFieldsW - kFieldsA == kNameBytesA && kFormNameW - kFormNameA == kNameBytesA);
static_assert(offsetof(DEVMODEA, dmSize) == 36 && offsetof(DEVMODEW, dmSize) == 68);

size_t WidePublicSize(WORD ansiSize) {
  return size_t(ansiSize) + kNameBytesA + (ansiSize > kFormNameA ? kNameBytesA : 0);
}
WORD AnsiPublicSize(WORD wideSize) {
  return WORD(wideSize - kNameBytesA - (wideSize > kFormNameW ? kNameBytesA : 0));
}

// A 32-byte ANSI name as 32 wide characters, NUL-filled.
void NameToWide(const CHAR* in, WCHAR* out) {
  size_t length = strnlen(in, kNameBytesA);
  std::u16string wide;
  if (!DecodeCodePage(ActiveCodePage(), std::string_view(in, length), wide)) {
    wide.clear();
    for (size_t at = 0; at < length;) {
      std::u16string one;
      size_t used = 1;
      while (used <= 2 && at + used <= length &&
             !DecodeCodePage(ActiveCodePage(), std::string_view(in + at, used), one))
        ++used;
      if (used > 2 || at + used > length) {
        wide += u'?';
        used = 1;
      } else {
        wide += one;
      }
      at += used;
    }
  }
  if (wide.size() > kNameBytesA) wide.resize(kNameBytesA);
  memset(out, 0, kNameBytesW);
  memcpy(out, wide.data(), wide.size() * sizeof(WCHAR));
}

// A 32-character wide name as 32 ANSI bytes, NUL-filled; whole characters only.
void NameToAnsi(const WCHAR* in, CHAR* out) {
  size_t length = 0;
  while (length < kNameBytesA && in[length]) ++length;
  memset(out, 0, kNameBytesA);
  std::string whole;
  if (EncodeCodePage(ActiveCodePage(), std::u16string_view(in, length), whole) && whole.size() <= kNameBytesA) {
    memcpy(out, whole.data(), whole.size());
    return;
  }
  size_t used = 0;
  for (size_t at = 0; at < length;) {
    size_t units = (in[at] >= 0xD800 && in[at] < 0xDC00 && at + 1 < length) ? 2 : 1;
    std::string one;
    bool encoded = EncodeCodePage(ActiveCodePage(), std::u16string_view(in + at, units), one);
    size_t n = encoded ? one.size() : 1;
    if (used + n > kNameBytesA) break;
    if (encoded)
      memcpy(out + used, one.data(), n);
    else
      out[used] = '?';
    used += n;
    at += units;
  }
}

// Copies what of [from, to) of `in` lands inside `room` bytes at `at` of `out`; a record
// ending inside the form name keeps only the part of it that its size covers.
void CopyWithin(BYTE* out, size_t room, size_t at, const BYTE* in, size_t from, size_t to) {
  if (at >= room || to <= from) return;
  size_t n = to - from;
  memcpy(out + at, in + from, n < room - at ? n : room - at);
}

}  // namespace

std::vector<BYTE> WideDevmode(const DEVMODEA* in) {
  if (!in || in->dmSize < kFieldsA) return {};
  WORD ansiSize = in->dmSize, extra = in->dmDriverExtra;
  size_t wideSize = WidePublicSize(ansiSize);
  if (wideSize > 0xFFFF) return {};
  const auto* a = reinterpret_cast<const BYTE*>(in);
  std::vector<BYTE> out(wideSize + extra);
  BYTE* w = out.data();
  NameToWide(in->dmDeviceName, reinterpret_cast<DEVMODEW*>(w)->dmDeviceName);
  CopyWithin(w, wideSize, kNameBytesW, a, kNameBytesA, ansiSize < kFormNameA ? ansiSize : kFormNameA);
  if (ansiSize > kFormNameA) {
    CHAR form[kNameBytesA] = {};
    memcpy(form, a + kFormNameA, (ansiSize < kAfterFormNameA ? ansiSize : kAfterFormNameA) - kFormNameA);
    WCHAR wide[kNameBytesA];
    NameToWide(form, wide);
    CopyWithin(w, wideSize, kFormNameW, reinterpret_cast<const BYTE*>(wide), 0, kNameBytesW);
    CopyWithin(w, wideSize, kAfterFormNameW, a, kAfterFormNameA, ansiSize);
  }
  memcpy(w + wideSize, a + ansiSize, extra);
  reinterpret_cast<DEVMODEW*>(w)->dmSize = WORD(wideSize);
  return out;
}

std::vector<BYTE> AnsiDevmode(const DEVMODEW* in) {
  if (!in || in->dmSize < kFieldsW) return {};
  WORD wideSize = in->dmSize, extra = in->dmDriverExtra;
  WORD ansiSize = AnsiPublicSize(wideSize);
  const auto* w = reinterpret_cast<const BYTE*>(in);
  std::vector<BYTE> out(size_t(ansiSize) + extra);
  BYTE* a = out.data();
  NameToAnsi(in->dmDeviceName, reinterpret_cast<DEVMODEA*>(a)->dmDeviceName);
  CopyWithin(a, ansiSize, kNameBytesA, w, kNameBytesW, wideSize < kFormNameW ? wideSize : kFormNameW);
  if (wideSize > kFormNameW) {
    WCHAR form[kNameBytesA] = {};
    memcpy(form, w + kFormNameW, (wideSize < kAfterFormNameW ? wideSize : kAfterFormNameW) - kFormNameW);
    CHAR ansi[kNameBytesA];
    NameToAnsi(form, ansi);
    CopyWithin(a, ansiSize, kFormNameA, reinterpret_cast<const BYTE*>(ansi), 0, kNameBytesA);
    CopyWithin(a, ansiSize, kAfterFormNameA, w, kAfterFormNameW, wideSize);
  }
  memcpy(a + ansiSize, w + wideSize, extra);
  reinterpret_cast<DEVMODEA*>(a)->dmSize = ansiSize;
  return out;
}

}  // namespace standin
