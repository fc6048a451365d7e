// Writes the shell link file format (see link_file.h).
#include "platform/shell/link_file.h"

#include <standin/system.h>
#include <win/shell.h>

#include <cctype>
#include <cstring>

namespace standin::shell {
namespace {

// Turns a link's properties into the bytes of a link file, in memory. BuildLinkFile fills a
// header, picks a location record by the form of the path and gathers the texts, and each part
// that is present sets its flag in the header. The header is therefore appended only after the
// other parts exist. The Append helpers grow a buffer at its end, while PutDword overwrites bytes
// already there, so offsets and sizes can be filled in once they are known.
void Append(std::vector<BYTE>& out, const void* data, size_t size) {
  const auto* bytes = static_cast<const BYTE*>(data);
  out.insert(out.end(), bytes, bytes + size);
}

void AppendDword(std::vector<BYTE>& out, DWORD value) { Append(out, &value, sizeof value); }

// The buffer must already hold at + 4 bytes, since nothing is grown here.
void PutDword(std::vector<BYTE>& out, size_t at, DWORD value) { memcpy(out.data() + at, &value, sizeof value); }

// A text of the string data: its length in characters, then its UTF-16 characters.
bool AppendText(std::vector<BYTE>& out, const std::string& ansi) {
  std::u16string wide;
  // The count is stored in 16 bits, so a text above 65535 units is refused before anything is
  // appended.
  if (!DecodeCodePage(ActiveCodePage(), ansi, wide) || wide.size() > 0xFFFF) return false;
  WORD count = WORD(wide.size());
  Append(out, &count, sizeof count);
  Append(out, wide.data(), wide.size() * sizeof(char16_t));
  return true;
}

bool IsDrivePath(const std::string& path) {
  // The cast matters because isalpha is undefined for negative values, which bytes above 0x7F can
  // be. "C:file" has no backslash in third place and so is no drive path.
  return path.size() >= 3 && isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && path[2] == '\\';
}

bool IsNetworkPath(const std::string& path) { return path.size() > 2 && path[0] == '\\' && path[1] == '\\'; }

// The location record of a drive path: a fixed volume without label, and the path.
std::vector<BYTE> LocalLinkInfo(const std::string& path) {
  constexpr DWORD kHeaderSize = 0x1C, kVolumeIdSize = 0x11;
  // The sizes at offsets 0 and 4 stay zero here; BuildLinkFile fills them in for both kinds of
  // record.
  std::vector<BYTE> info(kHeaderSize, 0);
  PutDword(info, 8, kVolumeIdAndLocalBasePath);
  PutDword(info, 12, kHeaderSize);
  AppendDword(info, kVolumeIdSize);
  AppendDword(info, kDriveFixed);
  AppendDword(info, 0);     // serial number
  AppendDword(info, 0x10);  // label offset: the empty label behind the record
  info.push_back(0);
  // For "C:\a.txt" the header (28) and volume record (17) put the path at offset 45; its 9 bytes
  // with terminator put the suffix at 54, and the record ends at 55 bytes.
  PutDword(info, 16, DWORD(info.size()));  // local base path
  Append(info, path.c_str(), path.size() + 1);
  PutDword(info, 24, DWORD(info.size()));  // common path suffix, empty
  info.push_back(0);
  return info;
}

// The location record of a network path: the share (\\server\share) and the rest.
std::vector<BYTE> NetworkLinkInfo(const std::string& path) {
  constexpr DWORD kHeaderSize = 0x1C, kNetworkHeaderSize = 0x14;
  size_t serverEnd = path.find('\\', 2);
  // Without this test npos + 1 would wrap to 0 and the search would find the leading backslash.
  size_t shareEnd = serverEnd == std::string::npos ? std::string::npos : path.find('\\', serverEnd + 1);
  // For "\\srv\pub\a.txt" serverEnd is 5 and shareEnd is 9, giving the share "\\srv\pub" and the
  // suffix "a.txt". With no backslash after the share, the whole path is the share and the suffix
  // is empty.
  std::string share = path.substr(0, shareEnd);
  std::string suffix = shareEnd == std::string::npos ? std::string() : path.substr(shareEnd + 1);
  std::vector<BYTE> info(kHeaderSize, 0);
  PutDword(info, 8, kCommonNetworkRelativeLinkAndPathSuffix);
  PutDword(info, 20, kHeaderSize);
  // The size covers five DWORDs and the share with its terminator: 20 + 9 + 1 = 30 for
  // "\\srv\pub", so the suffix then starts at 28 + 30 = 58.
  AppendDword(info, DWORD(kNetworkHeaderSize + share.size() + 1));
  AppendDword(info, 0);  // no flags: no device name, no provider type
  AppendDword(info, kNetworkHeaderSize);
  AppendDword(info, 0);
  AppendDword(info, 0);
  Append(info, share.c_str(), share.size() + 1);
  PutDword(info, 24, DWORD(info.size()));
  Append(info, suffix.c_str(), suffix.size() + 1);
  return info;
}

}  // namespace

bool BuildLinkFile(const LinkProperties& link, std::vector<BYTE>& bytes) {
  LinkHeader header = {};
  header.headerSize = sizeof header;
  memcpy(header.linkClassId, &CLSID_ShellLink, sizeof header.linkClassId);
  header.linkFlags = kIsUnicode;
  header.fileAttributes = link.attributes;
  header.creationTime = link.creation;
  header.accessTime = link.access;
  header.writeTime = link.write;
  header.fileSize = link.size;
  header.iconIndex = link.iconIndex;
  header.showCommand = DWORD(link.showCommand);
  header.hotKey = link.hotKey;

  std::vector<BYTE> linkInfo;
  bool relative = false;
  if (IsDrivePath(link.path)) {
    linkInfo = LocalLinkInfo(link.path);
  } else if (IsNetworkPath(link.path)) {
    linkInfo = NetworkLinkInfo(link.path);
  } else {
    // An empty path gets neither a location record nor a relative path text.
    relative = !link.path.empty();
  }
  if (!linkInfo.empty()) {
    header.linkFlags |= kHasLinkInfo;
    PutDword(linkInfo, 0, DWORD(linkInfo.size()));
    PutDword(linkInfo, 4, 0x1C);
  }
  // The row order is the order of the texts in the file. A reader knows only from the flags which
  // texts follow, so rows must not be swapped.
  const struct {
    DWORD flag;
    const std::string& text;
    bool present;
  } texts[] = {
      {kHasName, link.description, !link.description.empty()},
      {kHasRelativePath, link.path, relative},
      {kHasWorkingDir, link.workingDirectory, !link.workingDirectory.empty()},
      {kHasArguments, link.arguments, !link.arguments.empty()},
      {kHasIconLocation, link.iconPath, !link.iconPath.empty()},
  };
  std::vector<BYTE> stringData;
  for (const auto& t : texts) {
    if (!t.present) continue;
    header.linkFlags |= t.flag;
    // Returning here leaves the caller's buffer as it was, because bytes is first touched after
    // the loop.
    if (!AppendText(stringData, t.text)) return false;
  }
  bytes.clear();
  Append(bytes, &header, sizeof header);
  bytes.insert(bytes.end(), linkInfo.begin(), linkInfo.end());
  bytes.insert(bytes.end(), stringData.begin(), stringData.end());
  AppendDword(bytes, 0);  // the terminal block of the extra data
  return true;
}

}  // namespace standin::shell
