// UpdateDriverIni. The template's [ZBQRN4DD] holds "tag" (the stamp's key) and "ver";
// its [UpdateControl] holds one command per key: the key's first character is a
// separator, the rest groups of five fields CMD, BITS, FILE, SECTION, KEY. EXIST and
// NOTEXIST test an entry, REPLACE and REMOVE are actions, KEY "*" stands for the whole
// section. The key's value is what a write stores.
#include <ui/front/driver_ini.h>

#include <ui/front/install_log.h>
#include <ui/front/library_module.h>
#include <win/kernel.h>
#include <win/memory.h>
#include <win/messagebox.h>
#include <win/openfile.h>
#include <win/profile.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// These are string ids in the library's own resources. The first two strings are section names
// used with the profile calls, the third is the text of the failure box.
constexpr UINT kUpdateControlString = 15007;
constexpr UINT kAdditionalFontsString = 15011;
constexpr UINT kUpdateFailedString = 6089;
constexpr char kStampSection[] = "ZBQRN4DD";
// Room for a list of key names, each with its NUL and an empty name at the end. The loops over
// such a list stop at that empty name.
constexpr DWORD kListSize = 16 * 1024;
constexpr DWORD kValueSize = 256;
constexpr char kAbsent = char(0xAD);

// The working block: the paths, a value buffer and two key lists.
struct IniWork {
  // keys holds the command list while sectionKeys is refilled by CopyTemplateSection; sharing one
  // buffer would destroy the list that UpdateDriverIni is still walking.
  char templatePath[MAX_PATH];
  char folder[MAX_PATH];
  char value[kValueSize];
  char keys[kListSize];
  char sectionKeys[kListSize];
};

enum class Command { Exist, NotExist, Replace, Remove };

// One parsed group. A key's groups are kept in order, because UpdateDriverIni takes the last as
// the action.
struct Group {
  Command command;
  std::string file, section, key;
};

// Splits one [UpdateControl] key; false when a group is malformed.
bool ParseCommand(const char* key, std::vector<Group>& groups) {
  if (!key[0]) return false;
  // The key chooses its own separator. With "|" the key "|EXIST|0|a.ini|S|K|REMOVE|0|a.ini|S|K"
  // gives ten fields and so two groups.
  char separator = key[0];
  std::vector<std::string> fields;
  std::string field;
  for (const char* p = key + 1;; ++p) {
    if (*p == separator || *p == 0) {
      // Empty fields are kept, as the position decides the meaning. A separator at the very end
      // therefore adds an empty field, and five fields become six, which is refused below.
      fields.push_back(field);
      field.clear();
      if (*p == 0) break;
    } else {
      field += *p;
    }
  }
  if (fields.empty() || fields.size() % 5 != 0) return false;
  for (size_t i = 0; i < fields.size(); i += 5) {
    Group g;
    const std::string& cmd = fields[i];
    if (strcasecmp(cmd.c_str(), "EXIST") == 0) g.command = Command::Exist;
    else if (strcasecmp(cmd.c_str(), "NOTEXIST") == 0) g.command = Command::NotExist;
    else if (strcasecmp(cmd.c_str(), "REPLACE") == 0) g.command = Command::Replace;
    else if (strcasecmp(cmd.c_str(), "REMOVE") == 0) g.command = Command::Remove;
    else return false;
    // The second field of the group, at i + 1, is skipped and has no effect.
    g.file = fields[i + 2];
    g.section = fields[i + 3];
    g.key = fields[i + 4];
    groups.push_back(std::move(g));
  }
  return true;
}

// Asks for the entry with a default that begins with the marker character; getting the marker back
// means the entry is absent. An entry with an empty value still counts as present. The buffer is
// overwritten in either case.
bool EntryPresent(const Group& g, char* buffer) {
  const char* key = g.key == "*" ? nullptr : g.key.c_str();
  const char absent[2] = {kAbsent, 0};
  GetPrivateProfileStringA(g.section.c_str(), key, absent, buffer, kValueSize, g.file.c_str());
  return buffer[0] != kAbsent;
}

// Copies the section FILE + separator + SECTION of the template into FILE [SECTION].
void CopyTemplateSection(IniWork& w, const Group& g, char separator) {
  std::string source = g.file + separator + g.section;
  GetPrivateProfileStringA(source.c_str(), nullptr, "", w.sectionKeys, kListSize, w.templatePath);
  for (const char* k = w.sectionKeys; *k; k += strlen(k) + 1) {
    GetPrivateProfileStringA(source.c_str(), k, "", w.value, kValueSize, w.templatePath);
    WritePrivateProfileStringA(g.section.c_str(), k, w.value, g.file.c_str());
  }
}

// Returns 0, which UpdateDriverIni passes on as its failure result.
int ErrorBox(LPCWSTR printerName) {
  char text[81] = {};
  LoadStringA(LibraryModule(), kUpdateFailedString, text, sizeof text);
  char caption[MAX_PATH] = {};
  // The last byte is kept out of the conversion, so the caption ends with a NUL even when the name
  // is too long for it.
  if (printerName) WideCharToMultiByte(CP_ACP, 0, printerName, -1, caption, sizeof caption - 1, nullptr, nullptr);
  MessageBoxA(nullptr, text, caption, MB_ICONEXCLAMATION);
  return 0;
}

}  // namespace

WORD UpdateDriverIni(LPCWSTR printerName, HANDLE printer) {
  auto* w = static_cast<IniWork*>(GlobalAlloc(GPTR, sizeof(IniWork)));
  if (!w) return WORD(ErrorBox(printerName));
  // Frees the working block on every return below, including those from inside the command loop.
  struct Release {
    IniWork* w;
    ~Release() { GlobalFree(w); }
  } release{w};

  DWORD folder = ModuleFolderA(LibraryModule(), w->folder, sizeof w->folder, MAX_PATH);
  if (folder == 0 || folder + sizeof kDriverIniTemplate > sizeof w->templatePath) return 1;
  strcpy(w->templatePath, w->folder);
  strcat(w->templatePath, kDriverIniTemplate);
  OFSTRUCT info;
  if (OpenFile(w->templatePath, &info, OF_EXIST) == HFILE_ERROR) w->templatePath[0] = 0;

  char tag[64] = {};
  GetPrivateProfileStringA(kStampSection, "tag", "", tag, sizeof tag, w->templatePath);
  UINT installed = GetPrivateProfileIntA(kStampSection, tag, 0, kDriverIniFile);
  UINT version = GetPrivateProfileIntA(kStampSection, "ver", 0, w->templatePath);
  // Equal stamps mean the update has been done, and nothing is written. The comparison uses 16
  // bits, so 65537 and 1 count as the same version.
  if (WORD(installed) == WORD(version)) return 1;

  char updateControl[64] = {};
  LoadStringA(LibraryModule(), kUpdateControlString, updateControl, sizeof updateControl);
  GetPrivateProfileStringA(updateControl, nullptr, "", w->keys, kListSize, w->templatePath);
  if (!w->keys[0]) return WORD(ErrorBox(printerName));

  for (const char* key = w->keys; *key; key += strlen(key) + 1) {
    // The value to be written needs its own buffer, because the tests below overwrite w->value.
    char commandValue[kValueSize];
    GetPrivateProfileStringA(updateControl, key, "", commandValue, kValueSize, w->templatePath);
    std::vector<Group> groups;
    if (!ParseCommand(key, groups)) return WORD(ErrorBox(printerName));
    bool skip = false;
    bool removal = false;
    for (const Group& g : groups) {
      // A test that matches cancels the command: EXIST does so when its entry is present, NOTEXIST
      // when it is absent. One such match is enough, and the remaining groups are not looked at.
      if (g.command == Command::Exist && EntryPresent(g, w->value)) skip = true;
      if (g.command == Command::NotExist && !EntryPresent(g, w->value)) skip = true;
      if (skip) break;
    }
    if (skip) continue;
    // Only the last group acts. ParseCommand refuses a key without groups, so there is always one
    // here.
    const Group& last = groups.back();
    removal = last.command == Command::Remove;
    if (last.key == "*") {
      // A null key makes the profile call delete the whole section.
      if (removal) WritePrivateProfileStringA(last.section.c_str(), nullptr, nullptr, last.file.c_str());
      else CopyTemplateSection(*w, last, key[0]);
    } else {
      // A null value deletes the one key; otherwise the command's value from the template is
      // stored.
      WritePrivateProfileStringA(last.section.c_str(), last.key.c_str(), removal ? nullptr : commandValue,
                                 last.file.c_str());
    }
  }

  char additionalFonts[64] = {};
  LoadStringA(LibraryModule(), kAdditionalFontsString, additionalFonts, sizeof additionalFonts);
  GetPrivateProfileStringA(additionalFonts, nullptr, "", w->sectionKeys, kListSize, w->templatePath);
  // sectionKeys can be used again here, as the command loop is finished. The folder is put in
  // front of each value, so the driver's file receives full paths.
  for (const char* k = w->sectionKeys; *k; k += strlen(k) + 1) {
    GetPrivateProfileStringA(additionalFonts, k, "", w->value, kValueSize, w->templatePath);
    std::string full = std::string(w->folder) + w->value;
    WritePrivateProfileStringA(additionalFonts, k, full.c_str(), kDriverIniFile);
  }

  GetPrivateProfileStringA(kStampSection, "tag", "", tag, sizeof tag, w->templatePath);
  version = GetPrivateProfileIntA(kStampSection, "ver", 0, w->templatePath);
  char stamp[16];
  snprintf(stamp, sizeof stamp, "%u", version);
  // The stamp is written after the commands and the fonts. A run that stops early leaves the old
  // stamp, so the next call starts the whole update again.
  WritePrivateProfileStringA(kStampSection, tag, stamp, kDriverIniFile);

  char iniPath[MAX_PATH];
  UINT windows = GetWindowsDirectoryA(iniPath, MAX_PATH);
  // Leaves room for the backslash and the NUL. If the path does not fit, only the log entry is
  // dropped; the update still counts as done.
  if (windows && windows + 1 + sizeof kDriverIniFile <= MAX_PATH) {
    strcat(iniPath, "\\");
    strcat(iniPath, kDriverIniFile);
    LogInstalledItem(nullptr, nullptr, printer, nullptr, iniPath, nullptr, nullptr, nullptr, nullptr, nullptr,
                     kLogDriverItem);
  }
  return 1;
}
