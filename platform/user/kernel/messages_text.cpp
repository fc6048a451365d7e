// The system's message table for the error codes the family's libraries report.
#include <standin/system.h>
#include <win/memory.h>
#include <win/messages_text.h>

#include <cstring>
#include <string>

using namespace standin;

namespace {

// Answers FormatMessageA and FormatMessageW from a fixed table of English system texts. Both run
// the same two steps: Lookup checks the flags, finds the code and adds the line end, then Deliver
// copies the text to the caller's buffer or to a new LocalAlloc block. The wide call widens the
// text in between. A step that fails sets the last error itself, so the entry points just return
// 0.
struct SystemMessage {
  DWORD code;
  const char* text;
};
constexpr SystemMessage kMessages[] = {
    {0, "The operation completed successfully."},
    {1, "Incorrect function."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {5, "Access is denied."},
    {6, "The handle is invalid."},
    {8, "Not enough storage is available to process this command."},
    {13, "The data is invalid."},
    {14, "Not enough storage is available to complete this operation."},
    {32, "The process cannot access the file because it is being used by another process."},
    {62, "Space to store the file waiting to be printed is not available on the server."},
    {87, "The parameter is incorrect."},
    {122, "The data area passed to a system call is too small."},
    {123, "The filename, directory name, or volume label syntax is incorrect."},
    {126, "The specified module could not be found."},
    {127, "The specified procedure could not be found."},
    {183, "Cannot create a file when that file already exists."},
    {234, "More data is available."},
    {258, "The wait operation timed out."},
    {259, "No more data is available."},
    {1801, "The printer name is invalid."},
};

const char* Find(DWORD code) {
  for (const auto& m : kMessages)
    if (m.code == code) return m.text;
  return nullptr;
}

// The text with its line end, or null after setting the last error.
const char* Lookup(DWORD flags, DWORD code, std::string& text) {
  // Texts from a string or a module are refused even when the system flag is given as well.
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || (flags & (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE))) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const char* found = Find(code);
  if (!found) {
    SetLastErrorValue(ERROR_MR_MID_NOT_FOUND);
    return nullptr;
  }
  text = std::string(found) + "\r\n";
  // Points into the caller's string; both callers only test it for null and go on with the string.
  return text.c_str();
}

template <class Char>
DWORD Deliver(DWORD flags, const std::basic_string<Char>& text, Char* buffer, DWORD size) {
  DWORD length = DWORD(text.size());
  if (!buffer) {
    SetLastErrorValue(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    // Here size is a minimum: code 5 with its line end has 19 characters, so size 0 allocates 20
    // and size 64 allocates 64.
    DWORD chars = length + 1 > size ? length + 1 : size;
    auto* block = static_cast<Char*>(LocalAlloc(LPTR, chars * sizeof(Char)));
    if (!block) {
      SetLastErrorValue(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    // In this mode buffer is really the address of a pointer, which receives the block. The caller
    // then owns it and releases it with LocalFree.
    memcpy(block, text.c_str(), (length + 1) * sizeof(Char));
    *reinterpret_cast<Char**>(buffer) = block;
    return length;
  }
  // The terminator needs room too: 19 characters fit from size 20 on. A shorter buffer is left
  // untouched, not filled in part.
  if (size < length + 1) {
    SetLastErrorValue(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  memcpy(buffer, text.c_str(), (length + 1) * sizeof(Char));
  return length;
}

}  // namespace

extern "C" DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPSTR buffer, DWORD size, void*) {
  std::string text;
  if (!Lookup(flags, messageId, text)) return 0;
  return Deliver<char>(flags, text, buffer, size);
}

extern "C" DWORD WINAPI FormatMessageW(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPWSTR buffer, DWORD size,
                                       void*) {
  std::string text;
  if (!Lookup(flags, messageId, text)) return 0;
  std::u16string wide(text.begin(), text.end());  // the table is ASCII
  return Deliver<char16_t>(flags, wide, reinterpret_cast<char16_t*>(buffer), size);
}
