// IniSection, IniFile and the name/value helpers (see ini_file.h). The quick in-place
// edits are in ini_quick_write.cpp.
#include "install/lib/ini/ini_file.h"

#include "install/lib/debug_log.h"
#include "install/lib/files/text_file.h"

namespace {

// Parses INI text into sections held in memory and writes them back. Read trims the lines, lets
// the header test pick the current section and passes the others through ParseNameValue to
// IniSection::SetValue; Write walks the sections in their order. Each section keeps names_ for the
// order and values_ for the lookup, and SetValue and RemoveValue change both together. Comments
// and blank lines are dropped on reading, so a Read followed by a Write loses them.
bool IsCommentLine(const CStdStr& line) { return !line.empty() && (line[0] == '#' || line[0] == ';'); }

// Expects a trimmed line. "[]" passes too; Read then refuses the empty name.
bool IsHeaderLine(const CStdStr& line) { return line.size() >= 2 && line.front() == '[' && line.back() == ']'; }

}  // namespace

// ---- free helpers ----

void UnquoteString(CStdStr& text) {
  text.TrimLeft();
  text.TrimRight();
  // The length test keeps a lone quote from serving as both ends. Blanks inside the quotes
  // survive, as the trimming came first.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
}

bool ParseNameValue(const CStdStr& line, CStdStr& name, CStdStr& value) {
  // Later signs belong to the value: "a=b=c" gives "a" and "b=c".
  size_t at = line.find('=');
  bool ok = true;
  if (at == CStdStr::npos) {
    name = line;
    value.clear();
  } else if (at == 0) {
    name.clear();
    value.clear();
    ok = false;
  } else {
    name = line.Left(int(at));
    value = line.Mid(int(at + 1));
  }
  name.TrimRight();
  value.TrimLeft();
  UnquoteString(value);
  return ok;
}

// The '#' is what WriteTo looks for to tell such keys: 7 gives KEY#007, 1000 gives KEY#1000.
void MakeAutoKeyName(int32_t number, CStdStr& name) { name.Format("KEY#%03d", int(number)); }

CStdStr FormatNameValue(const CStdStr& name, const CStdStr& value) { return name + "=" + value; }

CStdStr FormatSectionHeader(const CStdStr& name) { return "[" + name + "]"; }

// ---- IniSection ----

IniSection::IniSection(const CStdStr& name) : name_(name) {}
IniSection::~IniSection() = default;

bool IniSection::GetValue(const CStdStr& name, CStdStr& value) const {
  auto it = values_.find(name);
  if (it == values_.end()) return false;
  value = it->second;
  return true;
}

void IniSection::SetValue(const CStdStr& name, const CStdStr& value) {
  auto it = values_.find(name);
  if (it == values_.end()) {
    names_.push_back(name);
    values_.emplace(name, value);
  } else {
    it->second = value;
  }
}

void IniSection::RemoveValue(const CStdStr& name) {
  values_.erase(name);
  for (auto it = names_.begin(); it != names_.end(); ++it) {
    if (it->CompareNoCase(name.c_str()) == 0) {
      names_.erase(it);
      break;
    }
  }
}

void IniSection::Merge(const IniSection& other, bool overwrite) {
  // The map is sorted, so new names that stand as "b", "a" in the other section are appended here
  // as "a", "b".
  for (const auto& [name, value] : other.values_) {
    if (overwrite || values_.find(name) == values_.end()) SetValue(name, value);
  }
}

bool IniSection::ResetEnumeration() {
  enumerationIndex_ = 0;
  return !names_.empty();
}

bool IniSection::GetCurrentValue(CStdStr& name, CStdStr& value) const {
  if (enumerationIndex_ >= names_.size()) return false;
  name = names_[enumerationIndex_];
  // A name in names_ is expected to have its entry in values_; a miss means the two have drifted
  // apart or an override of GetValue refused the name.
  if (!GetValue(name, value)) {
    GetDebugLog() << "IniSection::GetCurrentValue: internal breakdown on item " << name << std::endl;
    return false;
  }
  return true;
}

bool IniSection::WriteTo(TextFile& file, bool autoKeys) const {
  file.WriteString(FormatSectionHeader(name_) + "\n");
  for (const CStdStr& name : names_) {
    CStdStr value;
    if (!GetValue(name, value)) continue;
    // Any '#' in the name counts, not just the KEY# prefix. KEY#002 with the value "a.dll" becomes
    // the line "a.dll", which Read numbers afresh.
    if (autoKeys && name.find('#') != CStdStr::npos)
      file.WriteString(value + "\n");
    else
      file.WriteString(FormatNameValue(name, value) + "\n");
  }
  file.WriteString("\n");
  return true;
}

// ---- IniFile ----

IniFile::IniFile(bool autoKeys) : encoding_(TextFile::kEncodingAnsi), autoKeys_(autoKeys) {}

IniFile::~IniFile() { Clear(); }

void IniFile::Clear() { sections_.clear(); }

IniSection* IniFile::FindSection(const CStdStr& name) const {
  for (const auto& section : sections_)
    if (section->GetName().CompareNoCase(name.c_str()) == 0) return section.get();
  return nullptr;
}

IniSection* IniFile::GetOrCreateSection(const CStdStr& name) {
  if (IniSection* found = FindSection(name)) return found;
  // Sections live on the heap, so pointers handed out earlier stay valid when the vector grows.
  sections_.push_back(std::make_unique<IniSection>(name));
  return sections_.back().get();
}

void IniFile::AddSection(std::unique_ptr<IniSection> section) {
  if (!section) {
    GetDebugLog() << "IniFile::AddSection: attempted to add a NULL section!" << std::endl;
    return;
  }
  // Names are not compared here: a duplicate stays hidden from FindSection while the first one is
  // in the list.
  sections_.push_back(std::move(section));
}

std::unique_ptr<IniSection> IniFile::RemoveSection(const CStdStr& name, bool detach) {
  for (auto it = sections_.begin(); it != sections_.end(); ++it) {
    if ((*it)->GetName().CompareNoCase(name.c_str()) != 0) continue;
    // Ownership moves out before the erase, which would otherwise delete the section.
    std::unique_ptr<IniSection> section = std::move(*it);
    sections_.erase(it);
    if (!detach) section.reset();
    return section;
  }
  return nullptr;
}

void IniFile::SetValue(const CStdStr& sectionName, const CStdStr& valueName, const CStdStr& value) {
  if (sectionName.empty()) {
    GetDebugLog() << "IniFile::SetValue: section name cannot be empty" << std::endl;
    return;
  }
  if (valueName.empty()) {
    GetDebugLog() << "IniFile::SetValue: value name cannot be empty" << std::endl;
    return;
  }
  GetOrCreateSection(sectionName)->SetValue(valueName, value);
}

void IniFile::LogReadError(const CStdStr& fileName, int lineNumber, const char* what) {
  GetDebugLog() << "IniFile::Read " << fileName << " [line " << lineNumber << what << std::endl;
}

bool IniFile::Read(const CStdStr& fileName) {
  TextFile file;
  if (!file.Open(fileName, TextFile::kModeRead, TextFile::kEncodingUnknown)) return false;
  IniSection* current = nullptr;
  int lineNumber = 0;
  CStdStr line;
  while (file.ReadString(line)) {
    // Counted before any line is skipped, so the logged number matches the file.
    ++lineNumber;
    line.TrimLeft();
    line.TrimRight();
    if (line.empty() || IsCommentLine(line)) continue;
    if (IsHeaderLine(line)) {
      CStdStr name = line.substr(1, line.size() - 2);
      name.TrimLeft();
      name.TrimRight();
      if (name.empty()) {
        LogReadError(fileName, lineNumber, "]: Empty section");
        continue;
      }
      current = GetOrCreateSection(name);
      autoKeyCounter_ = 0;
      continue;
    }
    if (!current) {
      LogReadError(fileName, lineNumber, "]: Data found that does not belong to any section");
      continue;
    }
    CStdStr name, value;
    if (!ParseNameValue(line, name, value)) {
      LogReadError(fileName, lineNumber, "]: Could not parse name=value line");
      continue;
    }
    if (value.empty() && autoKeys_) {
      // The name must be saved as the value before it is overwritten: a third bare line "a.dll"
      // becomes KEY#003 with the value "a.dll". A line "a=" is treated likewise.
      value = name;
      MakeAutoKeyName(++autoKeyCounter_, name);
    }
    // A repeated name keeps its first place and takes the last value.
    current->SetValue(name, value);
  }
  encoding_ = file.GetEncoding() == TextFile::kEncodingUnknown ? TextFile::kEncodingAnsi : file.GetEncoding();
  file.Close();
  return true;
}

bool IniFile::Write(const CStdStr& fileName) {
  if (fileName.empty()) {
    GetDebugLog() << "IniFile::Write: empty file name!" << std::endl;
    return false;
  }
  TextFile file;
  // Naming the encoding spares the detection, which would refuse a file that does not exist yet.
  if (!file.Open(fileName, TextFile::kModeWrite, encoding_)) {
    GetDebugLog() << "IniFile::Write: Failed to open " << fileName << " for writing." << std::endl;
    return false;
  }
  for (const auto& section : sections_) section->WriteTo(file, autoKeys_);
  file.Close();
  return true;
}
