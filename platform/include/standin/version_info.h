// Module files with resources, made by tests and set-up code: the resource blob that a
// module's ".rsrc" section holds (standin/resources.h), a minimal 32-bit ELF module file
// that carries one, and the platform's version resource (RT_VERSION, id 1) built from
// readable fields. A file made so answers GetFileVersionInfo and VerQueryValue like a
// built module, and its version travels with it when it is copied or moved.
#pragma once

#include <win/base.h>

#include <string>
#include <utility>
#include <vector>

namespace standin {

struct ResourceItem {
  uint32_t type = 0;
  uint32_t id = 0;
  std::vector<BYTE> data;
};

// The blob of a ".rsrc" section, entries sorted by (type, id).
ZB_API std::vector<BYTE> BuildResourceBlob(std::vector<ResourceItem> items);
// Writes a module file (an ELF32 object with only a ".rsrc" section) at a host path.
ZB_API bool WriteResourceModule(const std::string& hostPath, const std::vector<ResourceItem>& items);

struct VersionFields {
  // The "FileVersion" string as the file states it ("5, 1, 2600, 0"); its first four
  // numbers (separated by commas, dots or blanks) also fill the fixed record.
  std::string fileVersion;
  WORD language = 0x0409;
  WORD codePage = 1200;
  // Further strings of the same table ("CompanyName", "ProductVersion", ...).
  std::vector<std::pair<std::string, std::string>> strings;
};
ZB_API std::vector<BYTE> BuildVersionResource(const VersionFields& fields);

}  // namespace standin
