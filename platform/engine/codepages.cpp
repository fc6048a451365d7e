// Code-page services of the engine: the system's ANSI and OEM code pages, and the
// conversions between a code page and Unicode that a driver uses for the texts it sends.
// Like the engine's, these never fail on odd text: an undecodable byte sequence or a
// character the code page lacks becomes '?', and an output buffer that is too small
// ends the conversion after the last whole character that fits (a double-byte character
// is never split).
#include <standin/system.h>
#include <win/engine.h>

#include <cstring>
#include <string>
#include <string_view>

namespace {

UINT Resolve(UINT codePage) { return codePage == 0 ? standin::ActiveCodePage() : codePage; }

// OEM code page that goes with an ANSI code page.
USHORT OemFor(UINT ansi) {
  switch (ansi) {
    case 932:
    case 936:
    case 949:
    case 950: return USHORT(ansi);
    case 1250: return 852;
    case 1251: return 866;
    case 1253: return 737;
    case 1254: return 857;
    case 1255: return 862;
    case 1256: return 720;
    case 1257: return 775;
    default: return 437;
  }
}

// Decodes the bytes; a sequence the code page cannot decode becomes '?', one byte at a time.
std::u16string Decode(UINT codePage, std::string_view bytes) {
  std::u16string out;
  if (standin::DecodeCodePage(codePage, bytes, out)) return out;
  out.clear();
  size_t i = 0;
  while (i < bytes.size()) {
    bool decoded = false;
    for (size_t n = 1; n <= 4 && i + n <= bytes.size(); ++n) {
      std::u16string one;
      if (standin::DecodeCodePage(codePage, bytes.substr(i, n), one) && !one.empty()) {
        out += one;
        i += n;
        decoded = true;
        break;
      }
    }
    if (!decoded) {
      out.push_back(u'?');
      ++i;
    }
  }
  return out;
}

// Encodes as many whole characters as fit in `limit` bytes; missing characters become '?'.
std::string EncodeFitting(UINT codePage, std::u16string_view text, size_t limit) {
  std::string out;
  if (standin::EncodeCodePage(codePage, text, out) && out.size() <= limit) return out;
  out.clear();
  size_t i = 0;
  while (i < text.size()) {
    size_t n = (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size()) ? 2 : 1;
    std::string one;
    if (!standin::EncodeCodePage(codePage, text.substr(i, n), one) || one.empty()) one.assign(1, '?');
    if (out.size() + one.size() > limit) break;
    out += one;
    i += n;
  }
  return out;
}

}  // namespace

extern "C" {

ZB_API void WINAPI EngGetCurrentCodePage(USHORT* oemCodePage, USHORT* ansiCodePage) {
  UINT ansi = standin::ActiveCodePage();
  if (ansiCodePage) *ansiCodePage = USHORT(ansi);
  if (oemCodePage) *oemCodePage = OemFor(ansi);
}

ZB_API void WINAPI EngMultiByteToUnicodeN(LPWSTR unicode, ULONG maxUnicodeBytes, ULONG* unicodeBytes, CHAR* multiByte,
                                          ULONG multiByteBytes) {
  ULONG written = 0;
  if (unicode && multiByte) {
    std::u16string wide = Decode(standin::ActiveCodePage(), std::string_view(multiByte, multiByteBytes));
    size_t chars = wide.size() < maxUnicodeBytes / 2 ? wide.size() : maxUnicodeBytes / 2;
    memcpy(unicode, wide.data(), chars * 2);
    written = ULONG(chars * 2);
  }
  if (unicodeBytes) *unicodeBytes = written;
}

ZB_API void WINAPI EngUnicodeToMultiByteN(CHAR* multiByte, ULONG maxMultiByteBytes, ULONG* multiByteBytes,
                                          LPWSTR unicode, ULONG unicodeBytes) {
  ULONG written = 0;
  if (multiByte && unicode) {
    std::string bytes =
        EncodeFitting(standin::ActiveCodePage(), std::u16string_view(unicode, unicodeBytes / 2), maxMultiByteBytes);
    memcpy(multiByte, bytes.data(), bytes.size());
    written = ULONG(bytes.size());
  }
  if (multiByteBytes) *multiByteBytes = written;
}

ZB_API INT WINAPI EngMultiByteToWideChar(UINT codePage, LPWSTR wide, INT wideBytes, LPSTR multiByte,
                                         INT multiByteBytes) {
  UINT cp = Resolve(codePage);
  if (!standin::IsKnownCodePage(cp) || !wide || !multiByte || wideBytes < 0 || multiByteBytes < 0) return -1;
  std::u16string text = Decode(cp, std::string_view(multiByte, size_t(multiByteBytes)));
  size_t chars = text.size() < size_t(wideBytes) / 2 ? text.size() : size_t(wideBytes) / 2;
  memcpy(wide, text.data(), chars * 2);
  return INT(chars * 2);
}

ZB_API INT WINAPI EngWideCharToMultiByte(UINT codePage, LPWSTR wide, INT wideBytes, LPSTR multiByte,
                                         INT multiByteBytes) {
  UINT cp = Resolve(codePage);
  if (!standin::IsKnownCodePage(cp) || !wide || !multiByte || wideBytes < 0 || multiByteBytes < 0) return -1;
  std::string bytes = EncodeFitting(cp, std::u16string_view(wide, size_t(wideBytes) / 2), size_t(multiByteBytes));
  memcpy(multiByte, bytes.data(), bytes.size());
  return INT(bytes.size());
}

}  // extern "C"
