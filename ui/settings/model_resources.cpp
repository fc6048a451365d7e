// Model resources and the ALIAS lookup.
#include <ui/settings/model_resources.h>

#include <common/printer_data.h>
#include <ui/front/driver_ini.h>
#include <ui/settings/model_tables.h>
#include <ui/settings/spooler_lock.h>
#include <win/kernel.h>
#include <win/profile.h>

#include <cstring>
#include <strings.h>

namespace {

constexpr DWORD kAliasBufferSize = 2048;
constexpr DWORD kProgramNameLimit = 128;

// A program or key name goes on with these characters; anything else separates it from
// what follows.
bool ContinuesName(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// True when `text` (of `length` bytes) begins with the whole of `name`.
bool BeginsWithWhole(const char* text, size_t length, const char* name, size_t nameLength) {
  // The length is compared before the bytes, so nothing past the entry is read, and an empty name
  // matches nothing. With the name "WORD", "WORD:" matches but "WORDPAD:" does not, because P
  // continues the name.
  if (nameLength == 0 || length < nameLength || memcmp(text, name, nameLength) != 0) return false;
  return length == nameLength || !ContinuesName(text[nameLength]);
}

// The running program's name: the file name without folder and extension, upper case.
bool ProgramName(char* name, size_t size) {
  char path[kProgramNameLimit + 1] = {};
  // The limit is one less than the zeroed buffer, so even a cut path stays terminated.
  DWORD n = GetModuleFileNameA(nullptr, path, kProgramNameLimit);
  if (n == 0) return false;
  const char* file = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\') file = p + 1;
  size_t len = 0;
  // Stops at the first dot, so "my.app.exe" gives "MY"; one byte is kept for the terminator.
  while (file[len] && file[len] != '.' && len + 1 < size) {
    char c = file[len];
    name[len] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    ++len;
  }
  name[len] = 0;
  return len > 0;
}

}  // namespace

WORD LoadModelResource(HMODULE module, WORD type, WORD id, void* buffer, WORD maximum) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type));
  if (!found) return 0;
  WORD size = WORD(SizeofResource(module, found));
  if (size == 0) return 0;
  // A size query is answered before the resource is loaded.
  if (!buffer) return size;
  WORD n = size < maximum ? size : maximum;
  HGLOBAL loaded = LoadResource(module, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return 0;
  memcpy(buffer, data, n);
  FreeResource(loaded);
  return n;
}

WORD LoadModelTable(HMODULE module, WORD type, WORD modelWord, void* buffer, WORD maximum) {
  return LoadModelResource(module, type, WORD(modelWord + 1), buffer, maximum);
}

WORD LoadModelRecord(ModelRecord* record, SHORT index, HMODULE module) {
  // Cleared before any check, so a failed load leaves zeros rather than the caller's old contents.
  memset(record, 0, sizeof *record);
  if (index < 0) return 0;
  int nameLength = LoadStringA(module, UINT(kModelNameStringBase + index), record->name, sizeof record->name);
  WORD bytes = LoadModelResource(module, kModelRecordType, WORD(kModelRecordIdBase + index), record->w,
                                 kModelRecordSize);
  // A record resource shorter than 82 bytes counts as a failure, though the bytes it had stay in
  // `record`.
  return nameLength > 0 && bytes == kModelRecordSize ? 1 : 0;
}

SHORT FindModelIndex(HMODULE module, const char* driverName) {
  if (!driverName) return -1;
  char model[32] = {};
  GetPrivateProfileStringA(driverName, "Model", driverName, model, sizeof model, kDriverIniFile);
  // The first id without a string ends the search, so the model names must be numbered without
  // gaps. The bound keeps the index within a SHORT.
  for (int index = 0; index < 0x7FFF; ++index) {
    char name[32];
    if (LoadStringA(module, UINT(kModelNameStringBase + index), name, sizeof name) <= 0) break;
    if (strcasecmp(name, model) == 0) return SHORT(index);
  }
  return -1;
}

BYTE GetAliasValue(BYTE current, HANDLE printer, const char* key, BYTE trigger) {
  if (current != trigger || !key) return current;
  char program[kProgramNameLimit + 1];
  if (!ProgramName(program, sizeof program)) return current;

  static_assert(kAliasBufferSize > 1);
  char alias[kAliasBufferSize] = {};
  DWORD type = 0, needed = 0;
  // The size passed is one less than the zeroed buffer, so the text always ends in a null.
  if (LockedGetPrinterDataA(printer, printer_data::kAlias, &type, reinterpret_cast<BYTE*>(alias),
                            kAliasBufferSize - 1, &needed) != ERROR_SUCCESS)
    return current;
  size_t length = strnlen(alias, needed < kAliasBufferSize ? needed : kAliasBufferSize - 1);
  if (length == 0) return current;

  size_t programLength = strlen(program), keyLength = strlen(key);
  BYTE result = current;
  size_t at = 0;
  // Entries are split by ';'. For program WORD and key MetaSpool, "WORD:GraphicMode=2!MetaSpool=1"
  // starts its pairs at 5, finds the key at 19 and reads the digit at 29, giving 1. The scan does
  // not stop at a match, so a later one replaces an earlier one. Comparison is exact, so program
  // names in the value must be upper case.
  while (at < length) {
    size_t end = at;
    while (end < length && alias[end] != ';') ++end;
    // The entry is alias[at, end): a program name, one separator, then pairs split by '!'.
    if (BeginsWithWhole(alias + at, end - at, program, programLength)) {
      // An entry holding only the program name puts `pair` past `end`, and the loop is skipped.
      size_t pair = at + programLength + 1;
      while (pair < end) {
        size_t pairEnd = pair;
        while (pairEnd < end && alias[pairEnd] != '!') ++pairEnd;
        if (BeginsWithWhole(alias + pair, pairEnd - pair, key, keyLength)) {
          size_t digit = pair + keyLength + 1;
          unsigned value = 0;
          bool any = false;
          while (digit < pairEnd && alias[digit] >= '0' && alias[digit] <= '9') {
            value = value * 10 + unsigned(alias[digit] - '0');
            any = true;
            ++digit;
          }
          // A key without digits after its separator leaves the earlier result in place.
          if (any) result = BYTE(value);
        }
        pair = pairEnd + 1;
      }
    }
    at = end + 1;
  }
  return result;
}
