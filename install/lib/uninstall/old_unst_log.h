// OldUnstLog: an uninstall log in one of the older formats, read so that UninstallLog
// can merge it. The older formats knew no shared components and no qualifiers: after
// reading, every component hung directly as "name=1" is marked shared, installed by this
// log's qualifier ("No_OEM" unless the caller gives its own). The registry-era log is the
// file "Zemfiles.log" of the system folder together with the key
// HKLM\Software\Zembrik\UnstLog, each subkey a section and each string value a value.
#pragma once

#include "install/lib/files/path_object.h"
#include "install/lib/ini/ini_file.h"

class UninstallLog;

class OldUnstLog : public IniFile {
 public:
  static constexpr const char* kUserFileName = "ZemFiles.usr";
  static constexpr const char* kRegistryFileName = "Zemfiles.log";
  static constexpr const char* kRegistryRoot = "HKLM";
  static constexpr const char* kRegistryKey = "Software\\Zembrik\\UnstLog";
  static constexpr const char* kDefaultQualifier = "No_OEM";

  // An older log file; an empty qualifier keeps "No_OEM".
  OldUnstLog(const PathObject& file, const CStdStr& qualifier);
  // The registry-era log: its file and its registry key.
  explicit OldUnstLog(const CStdStr& qualifier);
  ~OldUnstLog() override;

  // Every subkey of the key becomes a section, every string value of it a value.
  void ReadFromRegistry();
  // Carries every section into the new log without overwriting what is there.
  void convert(UninstallLog& target) const;
  // Deletes the registry key with all its subkeys and the log file.
  void CleanUp();

 private:
  void Prepare();
  void MarkShared();

  CStdStr qualifier_;
  PathObject file_;
};
