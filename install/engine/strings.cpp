// Strings and macros: the installation language, the macro map from the script's
// Strings sections and the built-in names, macro expansion and the directory ids.
#include <win/files.h>
#include <win/kernel.h>

#include <cstdlib>

#include "engine.h"
#include "install/lib/debug_log.h"
#include "install/lib/ini/ini_file.h"
#include "install/lib/text/language_table.h"
#include "install/lib/registry.h"
#include "install/lib/files/system_path.h"

namespace {

// Builds the macro map for the run's language and expands macros in script texts with it.
// getStrings settles the language, loads the string sections from general to specific and adds the
// built-in names. DecodeMacros then replaces names from that map and directory ids through
// LookupDir. Names are folded to lower case both when stored and when looked up, so letter case in
// the script does not matter. getStrings has to run before names are expanded, and
// readUninstallInfo before the install directory is asked for.
CStdStr LowerCase(const CStdStr& text) {
  CStdStr lower = text;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return lower;
}

// The optionally signed decimal number that the text starts with (after blanks).
bool StartsWithNumber(const CStdStr& text, int32_t& number) {
  const char* start = text.c_str();
  char* end = nullptr;
  long long value = strtoll(start, &end, 10);
  // No digits were read; this tells a text without a number from a real 0.
  if (end == start) return false;
  number = value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : int32_t(value);
  return true;
}

}  // namespace

CStdStr ZemdrvinEngine::hexCode(uint32_t n) {
  CStdStr text;
  // 0x409 prints as "409" and is padded to "0409", the form the section names are built with.
  text.Format("%x", unsigned(n));
  while (text.size() < 4) text.insert(text.begin(), '0');
  return text;
}

void ZemdrvinEngine::loadStringsSection(const CStdStr& name) {
  const SectionFile::Section* section = findSection(name);
  if (!section) return;
  for (const CStdStr& line : section->lines) {
    CStdStr key, value;
    if (!ParseNameValue(line, key, value)) continue;
    // Overwrites an earlier value of the same key, so the section loaded last wins.
    macros_[LowerCase(key)] = value;
  }
}

void ZemdrvinEngine::getStrings() {
  Registry registry;
  CStdStr stored = registry.ReadString("HKLM", "SOFTWARE\\Zembrik", "InstallLanguageISO");
  uint32_t languageId = 0;
  if (!stored.empty()) {
    languageCode_ = stored;
    CStdStr winCode = LookupLanguage(stored, kLanguageWinCode);
    char* end = nullptr;
    languageId = uint32_t(strtoul(winCode.c_str(), &end, 16));
    // A code the table does not know chooses its strings by the user's language.
    if (end == winCode.c_str()) languageId = GetUserDefaultLanguage();
  } else {
    languageCode_ = GetUserISOLocale();
    languageId = GetUserDefaultLanguage();
  }
  // The low byte is the primary language: 0x0409 gives "0009" here and "0409" for the full code
  // below.
  CStdStr languageHex = hexCode(languageId & 0xFF);
  CStdStr countryHex = hexCode(languageId);
  GetDebugLog() << "ZemdrvinEngine::getStrings: Language Codes Found" << std::endl;
  GetDebugLog() << "\tHex Country code: " << countryHex << std::endl;
  GetDebugLog() << "\tHex Language code: " << languageHex << std::endl;
  GetDebugLog() << "\tISO code: " << languageCode_ << std::endl;

  CStdStr name;
  // For 0x0409 the order is Strings, Strings.0009, Strings.0409; changing it would let general
  // texts replace the more specific ones.
  loadStringsSection("Strings");
  loadStringsSection(name.Format("%s.%s", "Strings", languageHex.c_str()));
  loadStringsSection(name.Format("%s.%s", "Strings", countryHex.c_str()));

  // Set after the sections, so these built-in names replace script strings of the same name. The
  // keys must be written in lower case to be found.
  macros_["lang_hex"] = "0x" + countryHex;
  macros_["lang"] = languageCode_;
  macros_["device"] = driverName_;
  macros_["port"] = port_;
}

CStdStr ZemdrvinEngine::DecodeMacros(const CStdStr& text, uint32_t flags) {
  CStdStr result, name;
  // Holds the sign that opened the current macro, or zero outside one. Only the same sign closes
  // it, so "%a$b%" is one macro named "a$b".
  char open = '\0';
  for (char c : text) {
    if (open == '\0') {
      if (c == '%' || c == '$') {
        open = c;
        name.clear();
      } else {
        result += c;
      }
      continue;
    }
    if (c != open) {
      name += c;
      continue;
    }
    int32_t id = 0;
    if (open == '$') {
      // Without the directory flag the whole $nn$ macro is dropped from the result.
      if (flags & kExpandDirectories) {
        if (StartsWithNumber(name, id)) {
          result += LookupDir(id).GetFullPath();
        } else {
          result += "$" + name + "$";
          GetDebugLog() << "ZemdrvinEngine::DecodeMacros: invalid macro: " << name << std::endl;
        }
      }
    } else {
      CStdStr value;
      if (flags & kExpandNames) {
        // An unknown name gets an empty entry in the map, which reads the same as having no value.
        value = macros_[LowerCase(name)];
        result += value;
      }
      // A string of that name goes first: "%11%" becomes directory 11 only if no non-empty string
      // is called "11". An unknown name that is no number expands to nothing.
      if (value.empty() && (flags & kExpandDirectories) && StartsWithNumber(name, id))
        result += LookupDir(id).GetFullPath();
    }
    open = '\0';
  }
  // An unclosed macro is put back as it stood, so "50% off" comes out unchanged.
  if (open != '\0') {
    GetDebugLog() << "ZemdrvinEngine::DecodeMacros: Runaway macro in string " << text << std::endl;
    result += open;
    result += name;
  }
  return result;
}

PathObject ZemdrvinEngine::LookupDir(int32_t id) {
  int code = -1;
  switch (id) {
    case 1: {
      char folder[MAX_PATH + 1] = "";
      DWORD length = GetCurrentDirectoryA(MAX_PATH, folder);
      PathObject path;
      // A length of MAX_PATH or more means the path did not fit; the answer is then an empty path.
      if (length > 0 && length < MAX_PATH) path.SetFullPath(folder);
      return path;
    }
    case 777:
      return installDirectory_;
    case 2: code = 22; break;
    case 3: code = 10; break;
    case 10: code = 23; break;
    case 11: code = 19; break;
    case 51: code = 16; break;
    case 52: code = 17; break;
    case 2500: code = 14; break;
    case 5000:
    case 10000: code = 12; break;
    case 66000: code = 11; break;
    case 66001: code = 13; break;
    default:
      GetDebugLog() << "LookupDir: could not get directory for code " << id << std::endl;
      return PathObject();
  }
  return SystemPath(code, false);
}
