// UninstallLog: the uninstall log "ZemFiles.ulf" of the system folder, an INI file that
// records which components are installed, how they hang together in a tree under the
// root section "Install", and which files, registry entries, start-menu entries and
// services each component owns. A component's sections are its name, a type suffix
// ("_Files", "_Reg", "_Start", "_Special", "_Service") and, for a component that is not
// shared, "," and the log's qualifier (the product that installed it) when one is set.
// A shared component is one whose "_Special" section says "Shared" = "1"; it lists the
// qualifiers that installed it in "InstalledBy".
//
// Older log formats (the file "ZemFiles.usr", and "Zemfiles.log" with the registry key
// of the registry era) are merged in by Load through OldUnstLog (old_unst_log.h).
// Every walk of the component tree visits each section once, so a log whose sections
// name each other in a cycle ends.
#pragma once

#include <cstdint>

#include "install/lib/files/path_object.h"
#include "install/lib/ini/ini_file.h"
#include "install/lib/text/sorted_list.h"

// Item types of the log's sections.
inline constexpr int32_t kItemComponent = 0;       // the component section: its children
inline constexpr int32_t kItemFile = 1;            // "_Files", mark 1
inline constexpr int32_t kItemFileOther = 2;       // "_Files", mark 2
inline constexpr int32_t kItemRegistry = 3;        // "_Reg", mark 1
inline constexpr int32_t kItemRegistryOther = 4;   // "_Reg", mark 2
inline constexpr int32_t kItemStartMenu = 5;       // "_Start", mark 1
inline constexpr int32_t kItemStartMenuOther = 6;  // "_Start", mark 2
inline constexpr int32_t kItemSpecial = 7;         // "_Special": properties
inline constexpr int32_t kItemService = 8;         // "_Service", mark 1
inline constexpr int32_t kItemTypeCount = 9;

// The section suffix of an item type and the mark ListItems selects (0: every item);
// null suffix for an invalid type.
const char* LogSectionSuffix(int32_t type);
int32_t LogItemMark(int32_t type);

class UninstallLog : public IniFile {
 public:
  // Load mode 2 builds an empty log and reads nothing; any other mode loads the log
  // (Load without registry and clean-up).
  static constexpr int32_t kLoadNothing = 2;
  static constexpr const char* kFileName = "ZemFiles.ulf";
  static constexpr const char* kRoot = "Install";

  explicit UninstallLog(int32_t loadMode);
  ~UninstallLog() override;

  // Reads the log of the system folder and merges the older logs into it; with
  // `cleanUp` the result is saved and the older files and registry key are deleted.
  // Always true.
  bool Load(bool fromRegistry, bool cleanUp);
  bool Save();
  bool SaveAs(const PathObject& path);
  bool ReadFrom(const PathObject& path);

  // Section name of an item type of a component; empty (logged) for an invalid type.
  CStdStr getSection(int32_t type, const CStdStr& component);
  IniSection* getSectionObject(int32_t type, const CStdStr& component, bool create);
  bool IsShared(const CStdStr& component);
  // Appends "," and the qualifier when one is set.
  void AddQualifier(CStdStr& name) const;

  CStdStr GetSpecialValue(const CStdStr& component, const CStdStr& valueName);
  void SetSpecialValue(const CStdStr& component, const CStdStr& valueName, const CStdStr& value);
  // Comma lists in a value of the special section; items compared without regard to case.
  void AddToList(const CStdStr& component, const CStdStr& valueName, const CStdStr& item);
  void RemoveFromList(const CStdStr& component, const CStdStr& valueName, const CStdStr& item);
  bool IsInList(const CStdStr& component, const CStdStr& valueName, const CStdStr& item);

  // The items of a type whose value reads as the type's mark (every item for mark 0).
  void ListItems(int32_t type, const CStdStr& component, CStdStringList& list);
  // The children of a component that belong to this log's qualifier.
  void ListChildren(const CStdStr& component, CStdStringList& list);

  bool AddComponent(const CStdStr& component, const CStdStr& parent, bool shared);
  // Takes the component out of the tree and removes its sections; with `instanceOnly`
  // only this qualifier leaves the component's "InstalledBy" list.
  bool RemoveComponent(const CStdStr& component, bool instanceOnly);
  bool ChangeComponent(const CStdStr& component, const CStdStr& oldParent, const CStdStr& newParent,
                       bool removeEmptyOldParent);

  const CStdStr& GetQualifier() const { return qualifier_; }
  void SetQualifier(const CStdStr& qualifier) { qualifier_ = qualifier; }
  void SetDefaultComponent(const CStdStr& component) { defaultComponent_ = component; }

 private:
  const CStdStr& Component(const CStdStr& given) const { return given.empty() ? defaultComponent_ : given; }
  // The key of a component in its parent's section.
  CStdStr ComponentKey(const CStdStr& component);
  // Whether a section of the log belongs to the component (its name without type
  // suffix and qualifier is the component's).
  bool SectionBelongsTo(const CStdStr& sectionName, const CStdStr& component, bool shared) const;
  void ApplyMoves();

  CStdStr qualifier_;
  CStdStr defaultComponent_;
};

// The parts of a component key before and after its first comma.
void SplitComponentName(const CStdStr& name, CStdStr& base, CStdStr& qualifier);

// The log file of the system folder.
PathObject UninstallLogPath(const char* fileName = UninstallLog::kFileName);
