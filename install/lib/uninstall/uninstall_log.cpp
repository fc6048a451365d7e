// UninstallLog and SplitComponentName (see uninstall_log.h).
#include "install/lib/uninstall/uninstall_log.h"

#include <array>
#include <cstdlib>
#include <deque>
#include <set>
#include <vector>

#include "install/lib/debug_log.h"
#include "install/lib/files/file_op.h"
#include "install/lib/files/system_path.h"
#include "install/lib/text/tokenizer.h"
#include "install/lib/uninstall/old_unst_log.h"

namespace {

// Keeps a tree of installed components in the sections of an INI file and works out the names
// their data is stored under. IsShared decides the form of those names, plain for a shared
// component and with the qualifier for another, and getSection, ComponentKey and SectionBelongsTo
// all follow that rule. Property and list methods reach their section through getSectionObject,
// while adding, removing and moving a component also edit the link in its parent's section. The
// qualifier and default component steer these lookups, so set them before the calls that rely on
// them. Edits stay in memory until the log is written.
struct ItemType {
  const char* suffix;
  int32_t mark;
};
// Indexed by the kItem constants, so the order of the rows must match their values. Two types may
// share a suffix; their items then sit in one section and only the mark tells them apart.
constexpr ItemType kItemTable[kItemTypeCount] = {
    {"", 0}, {"_Files", 1}, {"_Files", 2}, {"_Reg", 1}, {"_Reg", 2},
    {"_Start", 1}, {"_Start", 2}, {"_Special", 0}, {"_Service", 1},
};

// Component moves applied at every load: {component, old parent, new parent, remove the
// old parent when it is left empty}. The log of this family has none to make.
struct ComponentMove {
  const char* component;
  const char* oldParent;
  const char* newParent;
  bool removeEmptyOldParent;
};
constexpr std::array<ComponentMove, 0> kComponentMoves{};

bool SameNoCase(const CStdStr& a, const CStdStr& b) { return a.CompareNoCase(b.c_str()) == 0; }

std::vector<CStdStr> SplitList(const CStdStr& list) {
  std::vector<CStdStr> items;
  Tokenizer(list.c_str(), ',', 0).Split(items);
  return items;
}

// Walks a section's names in their order.
template <class F>
void ForEachValue(IniSection& section, F body) {
  CStdStr name, value;
  for (section.ResetEnumeration(); section.GetCurrentValue(name, value); section.NextValue()) body(name, value);
}

}  // namespace

const char* LogSectionSuffix(int32_t type) {
  return type >= 0 && type < kItemTypeCount ? kItemTable[type].suffix : nullptr;
}

// An invalid type answers 0 just as an unmarked type does, so the mark alone does not show that a
// type is valid.
int32_t LogItemMark(int32_t type) { return type >= 0 && type < kItemTypeCount ? kItemTable[type].mark : 0; }

PathObject UninstallLogPath(const char* fileName) {
  SystemPath path(SystemPath::kSystem);
  path.SetFileName(fileName);
  return path;
}

// "Foo,X" gives "Foo" and "X". For "Foo" the second call finds nothing left but still clears its
// argument, so the qualifier comes back empty rather than keeping an old value.
void SplitComponentName(const CStdStr& name, CStdStr& base, CStdStr& qualifier) {
  Tokenizer tokens(name.c_str(), ',', 0);
  tokens.NextToken(base);
  tokens.NextToken(qualifier);
}

UninstallLog::UninstallLog(int32_t loadMode) : IniFile(false) {
  // The qualifier is still empty at this point, so older logs merged by this load are marked with
  // OldUnstLog's default qualifier. A caller that needs its own has to build the log with
  // kLoadNothing, set the qualifier and then call Load.
  if (loadMode != kLoadNothing) Load(false, false);
}

UninstallLog::~UninstallLog() = default;

bool UninstallLog::Save() { return Write(UninstallLogPath().GetFullPath()); }

bool UninstallLog::SaveAs(const PathObject& path) { return Write(path.GetFullPath()); }

bool UninstallLog::ReadFrom(const PathObject& path) { return Read(path.GetFullPath()); }

bool UninstallLog::Load(bool fromRegistry, bool cleanUp) {
  Read(UninstallLogPath().GetFullPath());
  {
    OldUnstLog older(UninstallLogPath(OldUnstLog::kUserFileName), qualifier_);
    older.convert(*this);
  }
  if (fromRegistry) {
    OldUnstLog registryEra(qualifier_);
    registryEra.convert(*this);
    if (cleanUp) registryEra.CleanUp();
  }
  // Moves come after all merges, so they also reach components from the older logs, and before the
  // save below, so the written file contains them.
  ApplyMoves();
  if (cleanUp) {
    Save();
    FileOp::Remove(UninstallLogPath(OldUnstLog::kUserFileName), 0);
  }
  return true;
}

void UninstallLog::ApplyMoves() {
  for (const ComponentMove& move : kComponentMoves) {
    ChangeComponent(move.component, move.oldParent, move.newParent, move.removeEmptyOldParent);
  }
}

void UninstallLog::AddQualifier(CStdStr& name) const {
  if (!qualifier_.empty()) name += "," + qualifier_;
}

bool UninstallLog::IsShared(const CStdStr& given) {
  const CStdStr& component = Component(given);
  if (SameNoCase(component, kRoot)) return true;
  // The plain name is built by hand because getSection calls IsShared to choose the name; asking
  // it here would recurse without end. A missing section or value means not shared.
  IniSection* special = FindSection(component + kItemTable[kItemSpecial].suffix);
  CStdStr value;
  return special && special->GetValue("Shared", value) && atoi(value.c_str()) == 1;
}

CStdStr UninstallLog::getSection(int32_t type, const CStdStr& given) {
  if (type < 0 || type >= kItemTypeCount) {
    GetDebugLog() << "UninstallLog::getSection: invalid item type " << type << std::endl;
    return CStdStr();
  }
  const CStdStr& component = Component(given);
  // With qualifier "X", the files of "Foo" are in "Foo_Files,X", or in "Foo_Files" when Foo is
  // shared.
  CStdStr name = component + kItemTable[type].suffix;
  if (!IsShared(component)) AddQualifier(name);
  return name;
}

IniSection* UninstallLog::getSectionObject(int32_t type, const CStdStr& component, bool create) {
  CStdStr name = getSection(type, component);
  if (name.empty()) return nullptr;
  if (IniSection* found = FindSection(name)) return found;
  return create ? GetOrCreateSection(name) : nullptr;
}

CStdStr UninstallLog::ComponentKey(const CStdStr& component) {
  CStdStr key = component;
  if (!IsShared(component)) AddQualifier(key);
  return key;
}

CStdStr UninstallLog::GetSpecialValue(const CStdStr& component, const CStdStr& valueName) {
  CStdStr value;
  IniSection* special = getSectionObject(kItemSpecial, component, false);
  if (special) special->GetValue(valueName, value);
  return value;
}

void UninstallLog::SetSpecialValue(const CStdStr& component, const CStdStr& valueName, const CStdStr& value) {
  if (IniSection* special = getSectionObject(kItemSpecial, component, true)) special->SetValue(valueName, value);
}

void UninstallLog::AddToList(const CStdStr& component, const CStdStr& valueName, const CStdStr& item) {
  CStdStr list = GetSpecialValue(component, valueName);
  if (list.empty()) {
    SetSpecialValue(component, valueName, item);
    return;
  }
  for (const CStdStr& present : SplitList(list))
    if (SameNoCase(present, item)) return;
  // A list that already ends in a comma gets no second one, which would leave an empty item
  // between the two.
  if (list.back() != ',') list += ",";
  SetSpecialValue(component, valueName, list + item);
}

void UninstallLog::RemoveFromList(const CStdStr& component, const CStdStr& valueName, const CStdStr& item) {
  CStdStr old = GetSpecialValue(component, valueName);
  CStdStr rebuilt;
  for (const CStdStr& present : SplitList(old)) {
    if (SameNoCase(present, item)) continue;
    if (!rebuilt.empty()) rebuilt += ",";
    rebuilt += present;
  }
  // Writing only on a change also avoids creating an empty special section for a component that
  // has none, since SetSpecialValue creates the section it needs.
  if (!SameNoCase(rebuilt, old)) SetSpecialValue(component, valueName, rebuilt);
}

bool UninstallLog::IsInList(const CStdStr& component, const CStdStr& valueName, const CStdStr& item) {
  for (const CStdStr& present : SplitList(GetSpecialValue(component, valueName)))
    if (SameNoCase(present, item)) return true;
  return false;
}

void UninstallLog::ListItems(int32_t type, const CStdStr& component, CStdStringList& list) {
  IniSection* section = getSectionObject(type, component, false);
  if (!section) return;
  int32_t mark = LogItemMark(type);
  ForEachValue(*section, [&](const CStdStr& name, const CStdStr& value) {
    if (mark == 0 || atoi(value.c_str()) == mark) list.Insert(name);
  });
}

void UninstallLog::ListChildren(const CStdStr& component, CStdStringList& list) {
  CStdStringList keys(CStdStringList::kUnique);
  ListItems(kItemComponent, component, keys);
  for (const CStdStr& key : keys) {
    // A shared child has a plain key, so its InstalledBy list must tell whether this qualifier
    // uses it. Other children carry the qualifier in the key: for qualifier "X", "Foo,X" is listed
    // as "Foo" and "Foo,Y" is passed over.
    if (IsShared(key)) {
      if (IsInList(key, "InstalledBy", qualifier_)) list.Insert(key);
      continue;
    }
    CStdStr base, qualifier;
    SplitComponentName(key, base, qualifier);
    if (SameNoCase(qualifier, qualifier_)) list.Insert(base);
  }
}

bool UninstallLog::AddComponent(const CStdStr& given, const CStdStr& parent, bool shared) {
  const CStdStr component = Component(given);
  if (SameNoCase(component, parent)) {
    GetDebugLog() << "UninstallLog::AddComponent: " << component << ": cannot be the same as its parent" << std::endl;
    return false;
  }
  // Without a parent there is nothing to link: the call succeeds and leaves the log as it was,
  // even when `shared` is set.
  if (parent.empty()) return true;
  CStdStr parentName = parent;
  if (!IsShared(parent)) AddQualifier(parentName);
  IniSection* parentSection = GetOrCreateSection(parentName);
  if (!parentSection) {
    GetDebugLog() << "UninstallLog::AddComponent: could not load or create parent section " << parent << std::endl;
    return false;
  }
  CStdStr key = component;
  if (shared) {
    // The mark must be set before AddToList, which finds its section through IsShared. In the
    // other order the list of a new component would go to "Foo_Special,X" instead of
    // "Foo_Special".
    GetOrCreateSection(component + kItemTable[kItemSpecial].suffix)->SetValue("Shared", "1");
    AddToList(component, "InstalledBy", qualifier_);
  } else {
    AddQualifier(key);
  }
  parentSection->SetValue(key, "1");
  return true;
}

// With qualifier "X", "Foo_Files,X" belongs to a Foo that is not shared, "Foo_Files" only to a
// shared one, and "Foo_Files,Y" to neither.
bool UninstallLog::SectionBelongsTo(const CStdStr& sectionName, const CStdStr& component, bool shared) const {
  size_t comma = sectionName.find(',');
  CStdStr base;
  if (comma != CStdStr::npos && comma > 0) {
    if (shared || !SameNoCase(sectionName.Mid(int(comma + 1)), qualifier_)) return false;
    base = sectionName.Left(int(comma));
  } else {
    // Without a qualifier the sections of a component that is not shared carry none.
    if (!shared && !qualifier_.empty()) return false;
    base = sectionName;
  }
  size_t underscore = base.find('_');
  if (underscore != CStdStr::npos && underscore > 0) base = base.Left(int(underscore));
  return SameNoCase(base, component);
}

bool UninstallLog::RemoveComponent(const CStdStr& given, bool instanceOnly) {
  const CStdStr component = Component(given);
  GetDebugLog() << "- Component: " << component << std::endl;
  if (instanceOnly) {
    RemoveFromList(component, "InstalledBy", qualifier_);
    return true;
  }
  if (!FindSection(kRoot)) return false;

  // Both are worked out before anything is removed, because they depend on the component's special
  // section, which is among those deleted below.
  bool shared = IsShared(component);
  CStdStr key = ComponentKey(component);
  std::deque<CStdStr> queue{kRoot};
  std::set<CStdStr, NoCaseKeyOrder> visited{kRoot};
  bool found = false;
  while (!queue.empty() && !found) {
    IniSection* section = FindSection(queue.front());
    queue.pop_front();
    if (!section) continue;
    CStdStr value;
    if (section->GetValue(key, value)) {
      section->RemoveValue(key);
      found = true;
      break;
    }
    ForEachValue(*section, [&](const CStdStr& name, const CStdStr&) {
      // A child's key is also the name of its component section, so it can be queued as it stands.
      // The visited set keeps a cycle from looping.
      if (visited.insert(name).second) queue.push_back(name);
    });
  }
  // A component that is not linked anywhere under the root keeps its sections.
  if (!found) return false;

  // The names are copied first, since removing sections while iterating over them would disturb
  // the loop.
  std::vector<CStdStr> doomed;
  for (const auto& section : Sections())
    if (SectionBelongsTo(section->GetName(), component, shared)) doomed.push_back(section->GetName());
  for (const CStdStr& name : doomed) RemoveSection(name, false);
  return true;
}

bool UninstallLog::ChangeComponent(const CStdStr& given, const CStdStr& oldParent, const CStdStr& newParent,
                                   bool removeEmptyOldParent) {
  const CStdStr component = Component(given);
  bool shared = IsShared(component);
  IniSection* parentSection = getSectionObject(kItemComponent, oldParent, false);
  CStdStr key = ComponentKey(component);
  CStdStr value;
  // Nothing has been changed yet when the component turns out not to hang under the old parent.
  if (!parentSection || !parentSection->GetValue(key, value)) return false;
  parentSection->RemoveValue(key);
  if (removeEmptyOldParent) {
    CStdStringList children(CStdStringList::kUnique);
    // Runs after the link is removed, so the moved component no longer counts. Only children of
    // this log's qualifier are seen.
    ListChildren(oldParent, children);
    if (children.empty()) {
      GetDebugLog() << "UninstallLog::ChangeComponent: need to remove " << oldParent << std::endl;
      RemoveComponent(oldParent, false);
    }
  }
  // Only the link moves; the component's own sections stay in place, so the shared state read at
  // the start must be passed on for the new key to match their names.
  return AddComponent(component, newParent, shared);
}
