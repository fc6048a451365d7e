// The registry and INI commands (see registry_commands.h).
#include "install/engine/commands/registry_commands.h"

#include <win/files.h>
#include <win/handles.h>

#include "install/engine/engine.h"
#include "install/lib/debug_log.h"
#include "install/lib/files/file_op.h"
#include "install/lib/ini/ini_file.h"
#include "install/lib/text/tokenizer.h"

namespace {

// Applies plain script lines to the registry and to INI files. ParseCommand passes the fields of a
// line on without testing a context mask, and HandleCommand checks their number, expands macros
// and makes the change. Added registry values are also queued with the engine for the uninstaller;
// deletions and INI changes are not. The reader never sees a command's result, so a failure shows
// only where the command logs it.
constexpr uint32_t kAddRegTypeMask = 0xFFFF0001u;
// This bit lies outside kAddRegTypeMask, so it does not affect the type: flags 0x10003 mask to
// 0x10001, a number, and still keep an existing value.
constexpr uint32_t kAddRegKeepExisting = 2;

// An absent trailing field reads as an empty string, which is how a command treats it as optional.
CStdStr Field(const std::vector<CStdStr>& fields, size_t index) {
  return index < fields.size() ? fields[index] : CStdStr();
}

// "key=value": the key before the first "=", the value up to the next one.
void SplitEntry(const CStdStr& entry, CStdStr& key, CStdStr& value) {
  Tokenizer parts(entry.c_str(), '=', 0);
  parts.NextToken(key);
  parts.NextToken(value);
}

}  // namespace

RegistryValue setupRegValue(uint32_t flags, const CStdStr& data) {
  RegistryValue value;
  uint32_t type = flags & kAddRegTypeMask;
  if (type == 1) GetDebugLog() << "setupRegValue: binary type not supported, assuming DWORD" << std::endl;
  if (type == 1 || type == 0x10001) {
    value.type = RegistryValue::kNumber;
    value.number = uint32_t(LeadingNumber(data));
  } else {
    value.type = RegistryValue::kString;
    value.string = data;
  }
  return value;
}

// ---- AddRegInfo ----

AddRegInfo::AddRegInfo(ZemdrvinEngine* engine, const CStdStr& driverName)
    : GenericInfo(engine, "AddReg", driverName) {}

bool AddRegInfo::ParseCommand(const CStdStr& line) { return ParsePlainLine(line); }

bool AddRegInfo::HandleCommand(const std::vector<CStdStr>& given) {
  if (given.size() < 3) {
    GetDebugLog() << "PrtDrvDataInfo::HandleCommand: not enough arguments!" << std::endl;
    return false;
  }
  std::vector<CStdStr> fields = given;
  // Pads a short line with empty flags and data so that fields 3 and 4 can be read; whatever
  // follows the fifth field is dropped.
  fields.resize(5);
  CStdStr root = engine_->DecodeMacros(fields[0], kExpandAll);
  CStdStr key = engine_->DecodeMacros(fields[1], kExpandAll);
  CStdStr valueName = engine_->DecodeMacros(fields[2], kExpandAll);
  uint32_t flags = uint32_t(LeadingNumber(fields[3]));
  RegistryValue value = setupRegValue(flags, engine_->DecodeMacros(fields[4], kExpandAll));

  Registry registry;
  registry.CreateKey(root, key);
  // A value that is kept because it already exists counts as success, so it is queued below just
  // like one that was written.
  bool result = (flags & kAddRegKeepExisting) && registry.ValueExists(root, key, valueName);
  if (!result) result = registry.WriteValue(root, key, valueName, value);
  if (result) {
    CStdStr item;
    item.Format("%s, \"%s\", %s", root.c_str(), key.c_str(), valueName.c_str());
    engine_->queueLogOp(3, item, "Uninstaller", true);
  }
  return result;
}

// ---- DeleteRegInfo ----

DeleteRegInfo::DeleteRegInfo(ZemdrvinEngine* engine, const CStdStr& driverName)
    : GenericInfo(engine, "DelReg", driverName) {}

bool DeleteRegInfo::ParseCommand(const CStdStr& line) { return ParsePlainLine(line); }

bool DeleteRegInfo::HandleCommand(const std::vector<CStdStr>& fields) {
  if (fields.size() < 2) {
    GetDebugLog() << "PrtDrvDataInfo::HandleCommand: not enough arguments!" << std::endl;
    return false;
  }
  Registry registry;
  // The third field is optional; without it the value name passed on is empty.
  return registry.DeleteValue(engine_->DecodeMacros(fields[0], kExpandAll), engine_->DecodeMacros(fields[1], kExpandAll),
                              engine_->DecodeMacros(Field(fields, 2), kExpandAll));
}

// ---- UpdateIniInfo ----

UpdateIniInfo::UpdateIniInfo(ZemdrvinEngine* engine) : GenericInfo(engine, "UpdateInis") {}

bool UpdateIniInfo::ParseCommand(const CStdStr& line) { return ParsePlainLine(line); }

bool UpdateIniInfo::HandleCommand(const std::vector<CStdStr>& fields) {
  if (fields.size() < 3) {
    GetDebugLog() << "UpdateIniInfo::HandleCommand: not enough arguments!" << std::endl;
    return false;
  }
  CStdStr file = engine_->DecodeMacros(fields[0], kExpandAll);
  CStdStr section = engine_->DecodeMacros(fields[1], kExpandAll);
  CStdStr oldEntry = engine_->DecodeMacros(fields[2], kExpandAll);
  CStdStr newEntry = engine_->DecodeMacros(Field(fields, 3), kExpandAll);
  bool result = false;
  // The deletion comes first so that it cannot remove what the same line writes. With "Port=A" and
  // "Port=B", key Port with value A is deleted, then Port is written as B. Whether the deletion
  // found anything is not checked.
  if (!oldEntry.empty()) {
    CStdStr key, value;
    SplitEntry(oldEntry, key, value);
    QuickDeleteIniString(file, section, key, value);
    result = true;
  }
  if (!newEntry.empty()) {
    CStdStr key, value;
    SplitEntry(newEntry, key, value);
    if (!FileExists(PathObject(file))) {
      // CREATE_NEW fails on an existing file, so this cannot truncate one. The handle is opened
      // without sharing and has to be closed before the write below opens the file.
      HANDLE created = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (created != INVALID_HANDLE_VALUE) CloseHandle(created);
    }
    if (QuickWriteIniString(file, section, key, value)) {
      result = true;
    } else {
      GetDebugLog() << "UpdateIniInfo::HandleCommand: QuickWriteIniString failed." << std::endl;
      GetDebugLog() << "\tFile = " << file << std::endl;
      GetDebugLog() << "\tSection = " << section << std::endl;
      GetDebugLog() << "\tKey Name = " << key << std::endl;
      GetDebugLog() << "\tValue = " << value << std::endl;
      // A failed write overrides the true that a deletion on the same line has set.
      result = false;
    }
  }
  return result;
}
