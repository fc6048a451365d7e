// The shell link file format (.LNK) as the shell link object writes it: a 76-byte header
// with the link's class id, flags and the target's attributes, times and size; the
// location of the target (a drive path as a volume and local base path, a network path
// as a share name and a path suffix, anything else as a relative path); the texts of the
// link in UTF-16; and the empty block that ends the extra data.
#pragma once

#include <win/base.h>

#include <string>
#include <vector>

namespace standin::shell {

#pragma pack(push, 1)
struct LinkHeader {
  DWORD headerSize;  // 0x4C
  BYTE linkClassId[16];
  DWORD linkFlags;
  DWORD fileAttributes;
  FILETIME creationTime;
  FILETIME accessTime;
  FILETIME writeTime;
  DWORD fileSize;
  LONG iconIndex;
  DWORD showCommand;
  WORD hotKey;
  WORD reserved1;
  DWORD reserved2;
  DWORD reserved3;
};
#pragma pack(pop)
static_assert(sizeof(LinkHeader) == 0x4C && offsetof(LinkHeader, linkFlags) == 20 &&
              offsetof(LinkHeader, fileSize) == 52 && offsetof(LinkHeader, showCommand) == 60);

// Flags of the header.
enum : DWORD {
  kHasLinkInfo = 0x02,
  kHasName = 0x04,
  kHasRelativePath = 0x08,
  kHasWorkingDir = 0x10,
  kHasArguments = 0x20,
  kHasIconLocation = 0x40,
  kIsUnicode = 0x80,
};

// Flags of the location record.
enum : DWORD {
  kVolumeIdAndLocalBasePath = 0x1,
  kCommonNetworkRelativeLinkAndPathSuffix = 0x2,
};

inline constexpr DWORD kDriveFixed = 3;

// A link's properties; texts in the active ANSI code page, empty when not set.
struct LinkProperties {
  std::string path;
  std::string arguments;
  std::string workingDirectory;
  std::string description;
  std::string iconPath;
  int iconIndex = 0;
  int showCommand = 1;
  WORD hotKey = 0;
  // The target's, when it exists.
  DWORD attributes = 0;
  FILETIME creation = {}, access = {}, write = {};
  DWORD size = 0;
};

// The bytes of the link file; false when a text does not convert from the code page.
bool BuildLinkFile(const LinkProperties& link, std::vector<BYTE>& bytes);

}  // namespace standin::shell
