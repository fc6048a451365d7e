// A reader of shell link files (.LNK) of the tests' own, written from the format's public
// description: it checks the header, the location record and the texts against their
// sizes and gives back what a link holds, so that tests see what the shell would read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zbtest {

struct LinkRecord {
  uint32_t flags = 0;
  uint32_t fileAttributes = 0;
  uint64_t creationTime = 0, accessTime = 0, writeTime = 0;
  uint32_t fileSize = 0;
  int32_t iconIndex = 0;
  uint32_t showCommand = 0;
  uint16_t hotKey = 0;
  // From the location record: the drive type of a local target, and its path (local
  // base path and suffix, or share and suffix joined by a backslash).
  std::optional<uint32_t> driveType;
  std::optional<std::string> targetPath;
  // The texts, as UTF-8; absent when the link has none.
  std::optional<std::string> description, relativePath, workingDirectory, arguments, iconLocation;
};

// The link, or nothing with `error` saying what is wrong with the bytes.
std::optional<LinkRecord> ReadLink(const std::vector<uint8_t>& bytes, std::string* error = nullptr);
std::optional<LinkRecord> ReadLink(const std::string& bytes, std::string* error = nullptr);

}  // namespace zbtest
