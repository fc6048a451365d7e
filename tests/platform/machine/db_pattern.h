// What the database writer (db_writer.cpp) stores, so that a reader can tell a whole
// value from a half-written one: each value names its writer, group and size in its
// first 12 bytes, and every byte after them follows from those.
#pragma once

#include <win/base.h>

#include <cstring>
#include <string>

namespace zbtest {

inline constexpr const char* kDbPrinter = "Crash";

inline std::string DbPattern(int writer, int group) {
  uint32_t size = 12 + uint32_t(group * 7919 + writer * 131) % 30000;
  std::string value(size, '\0');
  uint32_t head[3] = {uint32_t(writer), uint32_t(group), size};
  memcpy(value.data(), head, sizeof head);
  for (uint32_t i = 12; i < size; ++i) value[i] = char('A' + (i * 31 + uint32_t(group) + uint32_t(writer)) % 26);
  return value;
}

// Whether `bytes` is a whole value of some writer and group (which it then names).
inline bool IsWholeDbPattern(const std::string& bytes, int* writer = nullptr, int* group = nullptr) {
  if (bytes.size() < 12) return false;
  uint32_t head[3];
  memcpy(head, bytes.data(), sizeof head);
  if (writer) *writer = int(head[0]);
  if (group) *group = int(head[1]);
  return bytes == DbPattern(int(head[0]), int(head[1]));
}

inline std::string DbValueName(int writer, int group) {
  return "W" + std::to_string(writer) + "_" + std::to_string(group);
}
inline std::string DbRegistryKey(int writer) {
  return "HKEY_LOCAL_MACHINE\\SOFTWARE\\CrashTest\\W" + std::to_string(writer);
}
inline std::string DbDriverName(int writer, int group) { return "Crash " + DbValueName(writer, group); }

}  // namespace zbtest
