// The personal profiles of the profile library stand-in. An administrator's profiles
// (kind 9) are kept per printer in the spooler's folder, a user's (kind 10) per printer
// in the user's temporary folder, each file readable text, one profile a line:
//   <kind>|<identity: four DWORDs in hex, '.' between>|<name, %XX for '|', '%' and
//   control bytes>|<the DCD in hex>
// Lines that do not read so are kept out of every answer. Limits per kind (for
// DoesMaxPerProfsExist) come from the spooler folder's ZBQRN4PU\limits.txt, lines
// "<kind> <count>"; a kind without a line has none. Every call is journalled decoded in
// the temporary folder's zbqrn4pu.txt.
#include "outside/common/journal.h"

#include <common/profile_records.h>
#include <win/files.h>
#include <win/handles.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kJournal = "C:\\WINDOWS\\TEMP\\zbqrn4pu.txt";
constexpr const char* kAdminFolder = "C:\\WINDOWS\\system32\\spool\\ZBQRN4PU";
// 16 MiB. It bounds both the text read from disk and the DCD size accepted in a request.
constexpr DWORD kLargestFile = 16u << 20;
// Counted in bytes of the unescaped name, so a name of 255 '%' characters keeps its full length
// although it takes 765 characters in the file.
constexpr size_t kNameLimit = 255;

// These numbers go back to the caller and into the journal alike. The two enumeration exports can
// also return whatever the caller's callback answered, which need not be one of these.
enum Result : DWORD { kOk = 0, kBadRequest = 1, kNotFound = 2, kBufferTooSmall = 4, kNotStored = 5 };

struct Profile {
  DWORD kind = 0;
  ProfileIdentity identity{};
  std::string name;
  std::vector<BYTE> dcd;
};

// High nibble first, lower case: the byte 0x4F becomes "4f". FromHex reads the pairs back in the
// same order.
std::string Hex(const BYTE* data, size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

std::optional<std::vector<BYTE>> FromHex(const std::string& text) {
  // Two digits make one byte, so an odd length marks a damaged line and ParseLine drops the whole
  // profile.
  if (text.size() % 2) return std::nullopt;
  std::vector<BYTE> out;
  for (size_t i = 0; i < text.size(); i += 2) {
    unsigned value = 0;
    if (sscanf(text.substr(i, 2).c_str(), "%2x", &value) != 1) return std::nullopt;
    out.push_back(BYTE(value));
  }
  return out;
}

// With forPath, only letters, digits, blank, '-' and '_' stay as they are, so a printer name such
// as \\srv\p1 becomes the single file name %5C%5Csrv%5Cp1 and cannot reach into another folder.
// Otherwise only '|', '%' and control bytes are coded, which keeps a name from breaking the line
// and field separators of the store.
std::string Escape(const std::string& text, bool forPath) {
  std::string out;
  for (unsigned char ch : text) {
    bool plain = forPath ? (isalnum(ch) || ch == ' ' || ch == '-' || ch == '_') : (ch >= 32 && ch != '|' && ch != '%');
    if (plain) {
      out += char(ch);
    } else {
      // Holds '%', two hex digits and the closing NUL, exactly four bytes.
      char code[4];
      snprintf(code, sizeof code, "%%%02X", ch);
      out += code;
    }
  }
  return out;
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned value = 0;
    // A '%' without two characters after it, or not followed by a hex number, is kept as a literal
    // character.
    if (text[i] == '%' && i + 2 < text.size() && sscanf(text.substr(i + 1, 2).c_str(), "%2x", &value) == 1) {
      out += char(value);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The parts are hexadecimal without leading zeros: subtype 10 with first number 1 gives "a.1.0.0".
// The longest result is 35 characters, which fits the buffer with its NUL.
std::string IdentityText(const ProfileIdentity& id) {
  char text[40];
  snprintf(text, sizeof text, "%x.%x.%x.%x", unsigned(id.subtype), unsigned(id.id[0]), unsigned(id.id[1]),
           unsigned(id.id[2]));
  return text;
}

// Compares the whole structure, so all four numbers must agree, including the two that
// WritePerProfile sets to zero.
bool SameIdentity(const ProfileIdentity& a, const ProfileIdentity& b) { return memcmp(&a, &b, sizeof a) == 0; }

// Every kind other than the administrator's leads to the temporary folder; the exports check
// PersonalKind themselves before they use what was loaded.
std::string Folder(DWORD kind) {
  if (kind == kProfileAdministrator) return kAdminFolder;
  char temp[MAX_PATH] = {};
  DWORD n = GetTempPathA(sizeof temp, temp);
  // GetTempPathA returns 0 on failure and the needed length when the buffer is too small; both
  // cases fall back to the fixed folder.
  std::string folder = n && n < sizeof temp ? std::string(temp) : std::string("C:\\WINDOWS\\TEMP\\");
  if (folder.back() != '\\') folder += '\\';
  return folder + "ZBQRN4PU";
}

std::string StoreFile(const char* printer, DWORD kind) {
  return Folder(kind) + "\\" + Escape(printer, true) + ".txt";
}

std::optional<std::string> ReadFileText(const std::string& path) { return ReadMachineText(path, kLargestFile); }

bool WriteFileText(const std::string& path, const std::string& text) {
  CreateDirectoryA(kAdminFolder, nullptr);
  // CreateDirectoryA makes one level at a time and fails when the folder is already there, so its
  // result is ignored; a folder that is really missing shows up as a failed CreateFileA.
  CreateDirectoryA(path.substr(0, path.rfind('\\')).c_str(), nullptr);
  // CREATE_ALWAYS empties an existing file first, and the share mode of 0 keeps others from
  // opening it while it is being written.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr) && written == text.size();
  CloseHandle(file);
  return ok;
}

// Empty pieces are kept, so n separators always give n + 1 parts: "a||b" gives "a", "" and "b".
std::vector<std::string> Split(const std::string& line, char by) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = line.find(by, start)) != std::string::npos; start = at + 1)
    parts.push_back(line.substr(start, at - start));
  parts.push_back(line.substr(start));
  return parts;
}

std::optional<Profile> ParseLine(const std::string& line, DWORD kind) {
  auto parts = Split(line, '|');
  // Escape codes any '|' within a name, so a stored line has exactly four fields. The empty piece
  // after the file's last newline has one field and is dropped here.
  if (parts.size() != 4) return std::nullopt;
  Profile p;
  unsigned k = 0, id[4] = {};
  // The kind in the line must match the kind asked for, even though each file is already chosen by
  // kind.
  if (sscanf(parts[0].c_str(), "%u", &k) != 1 || k != kind) return std::nullopt;
  if (sscanf(parts[1].c_str(), "%x.%x.%x.%x", &id[0], &id[1], &id[2], &id[3]) != 4) return std::nullopt;
  auto dcd = FromHex(parts[3]);
  if (!dcd) return std::nullopt;
  p.kind = k;
  p.identity = {id[0], {id[1], id[2], id[3]}};
  p.name = Unescape(parts[2]).substr(0, kNameLimit);
  p.dcd = *dcd;
  return p;
}

// A missing or unreadable file gives an empty list, the same as a printer without profiles.
std::vector<Profile> Load(const char* printer, DWORD kind) {
  std::vector<Profile> profiles;
  auto text = ReadFileText(StoreFile(printer, kind));
  if (!text) return profiles;
  for (const std::string& line : Split(*text, '\n'))
    if (auto p = ParseLine(line, kind)) profiles.push_back(*p);
  return profiles;
}

// Replaces the whole file, so callers load the complete list, change it and pass all of it back.
bool Save(const char* printer, DWORD kind, const std::vector<Profile>& profiles) {
  std::string text;
  for (const Profile& p : profiles)
    text += std::to_string(p.kind) + "|" + IdentityText(p.identity) + "|" + Escape(p.name, false) + "|" +
            Hex(p.dcd.data(), p.dcd.size()) + "\n";
  return WriteFileText(StoreFile(printer, kind), text);
}

bool PersonalKind(DWORD kind) { return kind == kProfileAdministrator || kind == kProfileUser; }

// Reads at most 260 characters, which bounds the read when a text has no NUL. A null pointer
// becomes the text "(null)", so code that stores a name must rule out null beforehand.
std::string Text(const char* text) { return text ? std::string(text, strnlen(text, 260)) : std::string("(null)"); }
// The requests carry the name's address as a DWORD, which suits a 32-bit process.
std::string NameText(DWORD address) { return address ? Text(reinterpret_cast<const char*>(address)) : "(null)"; }

void Log(const std::string& line) { AppendJournal(kJournal, line); }

// Journals a call and passes its result through, so each return of an export leaves exactly one
// line, such as "GetPerProf|...|-> 2".
DWORD Answer(const std::string& call, DWORD result) {
  Log(call + "|-> " + std::to_string(result));
  return result;
}

// The pointer leads into the vector and is valid only until the vector grows or loses an element.
Profile* Find(std::vector<Profile>& profiles, const ProfileIdentity& id) {
  for (Profile& p : profiles)
    if (SameIdentity(p.identity, id)) return &p;
  return nullptr;
}

// The description lives on this stack frame and its texts belong to the caller and to the profile,
// so a callback must copy what it wants to keep. The callback's return value becomes the result.
DWORD Describe(const char* printer, const Profile& p, PFN_ProfileEnumCallback callback, DWORD context) {
  ProfileDescription d{};
  d.size = sizeof d;
  d.version = 1;
  d.kind = p.kind;
  d.identity = p.identity;
  memcpy(d.constants, kProfileRecordConstants, sizeof d.constants);
  d.versionText = kProfileVersionText;
  d.format = kProfileFormat;
  d.printerName = printer;
  d.displayName = p.name.c_str();
  return callback(context, &d);
}

// The first line for the kind wins, and lines without two numbers are skipped. No value means
// unlimited, which differs from a limit of 0.
std::optional<DWORD> Limit(DWORD kind) {
  auto text = ReadFileText(std::string(kAdminFolder) + "\\limits.txt");
  if (!text) return std::nullopt;
  for (const std::string& line : Split(*text, '\n')) {
    unsigned k = 0, count = 0;
    if (sscanf(line.c_str(), "%u %u", &k, &count) == 2 && k == kind) return count;
  }
  return std::nullopt;
}

}  // namespace

ZB_EXPORT DWORD WINAPI WritePerProfile(WritePerProfileRequest* r) {
  if (!r || r->size != sizeof *r || r->version != 1 || !r->printerName) return Answer("WritePerProfile", kBadRequest);
  std::string call = "WritePerProfile|" + Text(r->printerName) + "|kind " + std::to_string(r->kind) + "|name " +
                     NameText(r->argument1) + "|dcd " + std::to_string(r->dataSize) + " bytes|driver " +
                     Text(r->driverName) + "|model " + Text(r->modelName);
  // Checked only after the call text is built, so a refused request is still journalled with its
  // details. The null check on the name also keeps "(null)" from being stored as one.
  if (!PersonalKind(r->kind) || !r->data || !r->dataSize || r->dataSize > kLargestFile || !r->argument1 ||
      !r->versionText || strcmp(r->versionText, kProfileVersionText) != 0 || r->format != kProfileFormat)
    return Answer(call, kBadRequest);
  std::vector<Profile> profiles = Load(r->printerName, r->kind);
  DWORD next = 1;
  // Takes one more than the highest first number in use: with 1 and 3 stored the new profile gets
  // 4, and the gap at 2 stays open.
  for (const Profile& p : profiles) next = p.identity.id[0] >= next ? p.identity.id[0] + 1 : next;
  Profile p;
  p.kind = r->kind;
  p.identity = {r->kind, {next, 0, 0}};
  p.name = NameText(r->argument1).substr(0, kNameLimit);
  p.dcd.assign(r->data, r->data + r->dataSize);
  profiles.push_back(p);
  if (!Save(r->printerName, r->kind, profiles)) return Answer(call, kNotStored);
  // The caller's request receives the identity only once the profile is on disk.
  r->identity = p.identity;
  return Answer(call + "|id " + IdentityText(p.identity), kOk);
}

ZB_EXPORT DWORD WINAPI ChangePerProf(ChangePerProfRequest* r) {
  if (!r || r->size != sizeof *r || r->version != 1 || r->two != 2 || !r->printerName)
    return Answer("ChangePerProf", kBadRequest);
  std::string call = "ChangePerProf|" + Text(r->printerName) + "|kind " + std::to_string(r->kind) + "|id " +
                     IdentityText(r->identity);
  std::vector<Profile> profiles = Load(r->printerName, r->kind);
  // A kind that is not personal is answered as not found here, whereas WritePerProfile and
  // DeletePerProf call it a bad request.
  Profile* p = PersonalKind(r->kind) ? Find(profiles, r->identity) : nullptr;
  // The mask must equal one of the two values, so settings and name cannot be changed in one call.
  // In both branches the request's data is checked before the missing profile, so a bad request
  // outranks not found.
  if (r->mask == kChangeSettings) {
    call += "|settings|dcd " + std::to_string(r->dataSize) + " bytes";
    if (!r->data || !r->dataSize || r->dataSize > kLargestFile || r->format != kProfileFormat)
      return Answer(call, kBadRequest);
    if (!p) return Answer(call, kNotFound);
    p->dcd.assign(r->data, r->data + r->dataSize);
  } else if (r->mask == kChangeAttributes) {
    call += "|name " + NameText(r->attributes);
    if (!r->attributes) return Answer(call, kBadRequest);
    if (!p) return Answer(call, kNotFound);
    p->name = NameText(r->attributes).substr(0, kNameLimit);
  } else {
    return Answer(call + "|mask " + std::to_string(r->mask), kBadRequest);
  }
  return Answer(call, Save(r->printerName, r->kind, profiles) ? kOk : kNotStored);
}

ZB_EXPORT DWORD WINAPI GetPerProf(GetPerProfRequest* r) {
  if (!r || r->size != sizeof *r || r->version != 1 || !r->printerName) return Answer("GetPerProf", kBadRequest);
  std::string call = "GetPerProf|" + Text(r->printerName) + "|kind " + std::to_string(r->kind) + "|id " +
                     IdentityText(r->identity) + "|" + (r->buffer ? "buffer " + std::to_string(r->dataSize) : "size");
  std::vector<Profile> profiles = Load(r->printerName, r->kind);
  Profile* p = PersonalKind(r->kind) ? Find(profiles, r->identity) : nullptr;
  if (!p) return Answer(call, kNotFound);
  DWORD size = DWORD(p->dcd.size());
  // Without a buffer the call only reports the size, so a caller asks once for the size and again
  // with a buffer. When the buffer is too small, dataSize keeps the caller's value.
  if (r->buffer) {
    if (r->dataSize < size) return Answer(call, kBufferTooSmall);
    memcpy(r->buffer, p->dcd.data(), size);
  }
  r->dataSize = size;
  return Answer(call + "|" + std::to_string(size) + " bytes", kOk);
}

ZB_EXPORT DWORD WINAPI DeletePerProf(DeletePerProfRequest* r) {
  if (!r || r->size != sizeof *r || r->version != 1 || r->two != 2 || !r->printerName)
    return Answer("DeletePerProf", kBadRequest);
  std::string call = "DeletePerProf|" + Text(r->printerName) + "|kind " + std::to_string(r->kind) + "|id " +
                     IdentityText(r->identity);
  if (!PersonalKind(r->kind)) return Answer(call, kBadRequest);
  std::vector<Profile> profiles = Load(r->printerName, r->kind);
  Profile* p = Find(profiles, r->identity);
  if (!p) return Answer(call, kNotFound);
  // Turns the pointer from Find into an index, since erase needs an iterator.
  profiles.erase(profiles.begin() + (p - profiles.data()));
  return Answer(call, Save(r->printerName, r->kind, profiles) ? kOk : kNotStored);
}

ZB_EXPORT DWORD WINAPI EnumPerProfs(EnumPerProfsRequest* r) {
  if (!r || r->size != sizeof *r || r->version != 1 || !r->printerName || !r->callback)
    return Answer("EnumPerProfs", kBadRequest);
  std::string call = "EnumPerProfs|" + Text(r->printerName) + "|kind " + std::to_string(r->kind);
  if (!PersonalKind(r->kind)) return Answer(call, kBadRequest);
  DWORD result = kOk;
  std::vector<Profile> profiles = Load(r->printerName, r->kind);
  // The list is a private copy, so a callback may itself add or delete profiles without disturbing
  // this walk. The last callback's answer is returned; with no profiles it is kOk.
  for (const Profile& p : profiles) result = Describe(r->printerName, p, r->callback, r->context);
  return Answer(call + "|" + std::to_string(profiles.size()) + " profiles", result);
}

ZB_EXPORT DWORD WINAPI EnumSpecificPerProf(EnumSpecificPerProfRequest* r) {
  if (!r || r->size != sizeof *r || r->version != 1 || !r->printerName || !r->callback)
    return Answer("EnumSpecificPerProf", kBadRequest);
  std::string call = "EnumSpecificPerProf|" + Text(r->printerName) + "|kind " + std::to_string(r->kind) + "|id " +
                     IdentityText(r->identity);
  std::vector<Profile> profiles = Load(r->printerName, r->kind);
  Profile* p = PersonalKind(r->kind) ? Find(profiles, r->identity) : nullptr;
  if (!p) return Answer(call, kNotFound);
  return Answer(call, Describe(r->printerName, *p, r->callback, r->context));
}

ZB_EXPORT DWORD WINAPI DoesMaxPerProfsExist(MaxPerProfsRequest* r) {
  if (!r || r->size != sizeof *r || r->version != 1 || !r->printerName)
    return Answer("DoesMaxPerProfsExist", kBadRequest);
  std::string call = "DoesMaxPerProfsExist|" + Text(r->printerName) + "|kind " + std::to_string(r->kind);
  if (!PersonalKind(r->kind)) return Answer(call, kBadRequest);
  std::optional<DWORD> limit = Limit(r->kind);
  size_t count = Load(r->printerName, r->kind).size();
  // With a limit of 3, two profiles give 0 and three give 1; a limit of 0 is reached at once, and
  // no limit gives 0. The return value tells only that the question was answered.
  r->reached = limit && count >= *limit ? 1 : 0;
  return Answer(call + "|" + std::to_string(count) + " of " + (limit ? std::to_string(*limit) : "any") +
                    "|reached " + std::to_string(r->reached),
                kOk);
}

// Shows no window: it journals the request and reports success. Unlike the other exports it
// expects version 2 and accepts a null printer name.
ZB_EXPORT DWORD WINAPI DrvProfileWizard(ProfileWizardRequest* r) {
  if (!r || r->size != sizeof *r || r->version != 2) return Answer("DrvProfileWizard", kBadRequest);
  std::string device;
  // The device name at the start of the devmode takes up to 32 UTF-16 units, 64 bytes, so a
  // smaller block is not read. A name filling all 32 has no NUL, hence the bound in the loop;
  // units from 128 up are journalled as '?'.
  if (r->devmode && r->devmodeSize >= 64) {
    const auto* name = static_cast<const char16_t*>(r->devmode);
    for (int i = 0; i < 32 && name[i]; ++i) device += name[i] < 128 ? char(name[i]) : '?';
  }
  std::string call = "DrvProfileWizard|" + Text(r->printerName) + "|help " + Text(r->helpFile) + "|window " +
                     (r->window ? "yes" : "none") + "|" + std::to_string(r->two) + "|devmode " +
                     std::to_string(r->devmodeSize) + " bytes " + device;
  return Answer(call, kOk);
}
