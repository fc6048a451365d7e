// OldUnstLog (see old_unst_log.h).
#include "install/lib/uninstall/old_unst_log.h"

#include <deque>
#include <set>
#include <vector>

#include "install/lib/debug_log.h"
#include "install/lib/files/file_op.h"
#include "install/lib/registry.h"
#include "install/lib/uninstall/uninstall_log.h"

namespace {

// Reads an older uninstall log into INI sections and carries them into the current log. Each
// constructor gathers its sources first, the file alone or the file and then the registry key, and
// runs Prepare last, because the marking of shared components walks the finished tree. From then
// on convert works on the sections in memory, copying them into the target and splitting the
// driver list by host. CleanUp deletes the stored key and file but leaves those sections alone.
constexpr const char* kDriverList = "DriverList_Special";

}  // namespace

OldUnstLog::OldUnstLog(const PathObject& file, const CStdStr& qualifier)
    : IniFile(false), qualifier_(qualifier.empty() ? CStdStr(kDefaultQualifier) : qualifier), file_(file) {
  Read(file_.GetFullPath());
  Prepare();
}

OldUnstLog::OldUnstLog(const CStdStr& qualifier)
    : IniFile(false),
      qualifier_(qualifier.empty() ? CStdStr(kDefaultQualifier) : qualifier),
      file_(UninstallLogPath(kRegistryFileName)) {
  Read(file_.GetFullPath());
  ReadFromRegistry();
  Prepare();
}

OldUnstLog::~OldUnstLog() = default;

void OldUnstLog::ReadFromRegistry() {
  Registry registry;
  std::vector<CStdStr> subkeys;
  if (!registry.EnumKeys(kRegistryRoot, kRegistryKey, subkeys)) return;
  for (const CStdStr& name : subkeys) {
    std::vector<Registry::RawValue> values;
    LONG error = ERROR_SUCCESS;
    if (!registry.EnumValues(kRegistryRoot, CStdStr(kRegistryKey) + "\\" + name, values, &error)) {
      GetDebugLog() << "OldUnstLog::ReadFromRegistry: RegOpenKeyEx of subkey " << name << " failed with code "
                    << error << std::endl;
      continue;
    }
    IniSection* section = GetOrCreateSection(name);
    for (const Registry::RawValue& value : values) {
      if (value.type != REG_SZ) continue;
      CStdStr valueName = value.name;
      valueName.TrimLeft();
      valueName.TrimRight();
      if (valueName.empty()) continue;
      // Registry string data need not end in a NUL, so the length stops at the first NUL or at the
      // end of the data, whichever comes first.
      size_t length = 0;
      while (length < value.data.size() && value.data[length]) ++length;
      section->SetValue(valueName, CStdStr(reinterpret_cast<const char*>(value.data.data()), length));
    }
  }
}

// The older products' names need no renaming for this family: the logs it wrote used
// today's names already.
void OldUnstLog::Prepare() { MarkShared(); }

void OldUnstLog::MarkShared() {
  std::deque<CStdStr> queue{UninstallLog::kRoot};
  std::set<CStdStr, NoCaseKeyOrder> visited{UninstallLog::kRoot};
  while (!queue.empty()) {
    IniSection* section = FindSection(queue.front());
    queue.pop_front();
    if (!section) continue;
    // Names are collected here and marked after the walk, so no section is created while this one
    // is being enumerated. A name with a comma already carries a qualifier and is not marked.
    std::vector<CStdStr> shared;
    CStdStr name, value;
    for (section->ResetEnumeration(); section->GetCurrentValue(name, value); section->NextValue()) {
      // The root is shared by definition.
      if (name.find(',') == CStdStr::npos && value == "1" && name.CompareNoCase(UninstallLog::kRoot) != 0)
        shared.push_back(name);
      // Every name is queued as a possible section, and names without one are dropped when their
      // turn comes. The visited set ignores case and ends the walk when components name each
      // other.
      if (visited.insert(name).second) queue.push_back(name);
    }
    for (const CStdStr& component : shared) {
      IniSection* special = GetOrCreateSection(component + "_Special");
      special->SetValue("Shared", "1");
      special->SetValue("InstalledBy", qualifier_);
    }
  }
}

void OldUnstLog::convert(UninstallLog& target) const {
  for (const auto& section : Sections()) {
    if (section->GetName().CompareNoCase(kDriverList) != 0) {
      target.GetOrCreateSection(section->GetName())->Merge(*section, false);
      continue;
    }
    CStdStr name, value;
    for (section->ResetEnumeration(); section->GetCurrentValue(name, value); section->NextValue()) {
      CStdStr host;
      // The value moves into the section name and the value name stays the key: abc=Generic
      // becomes abc=1 in "DriverList_Special,OEM_HostCD".
      host.Format("DriverList_Special,%s_HostCD", value.CompareNoCase("Generic") == 0 ? "OEM" : value.c_str());
      IniSection* converted = target.GetOrCreateSection(host);
      if (!converted) {
        GetDebugLog() << "OldUnstLog::convert: could not create or find section: " << host << std::endl;
        continue;
      }
      converted->SetValue(name, "1");
    }
  }
}

void OldUnstLog::CleanUp() {
  Registry().DeleteKeyTree(kRegistryRoot, kRegistryKey);
  if (FileExists(file_)) FileOp::Remove(file_, 0);
}
