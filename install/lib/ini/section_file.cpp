// SectionFile (see section_file.h).
#include "install/lib/ini/section_file.h"

#include "install/lib/ini/ini_file.h"
#include "install/lib/files/text_file.h"

// Loads an INF-style file into sections of unparsed lines and splits them only when a value is
// asked for. Load puts each trimmed line under the latest header; GetValue then chains FindSection
// and FindValue, which runs line after line through ParseQuotedNameValue until a name matches. The
// first match wins, for sections as for names.
bool ParseQuotedNameValue(const CStdStr& line, CStdStr& name, CStdStr& value) {
  if (!ParseNameValue(line, name, value)) {
    name.clear();
    value.clear();
    return false;
  }
  UnquoteString(name);
  // ParseNameValue has already taken one pair off the value, so ""a"" ends up as a.
  UnquoteString(value);
  return true;
}

SectionFile::SectionFile(const CStdStr& path) { Load(path); }

bool SectionFile::Load(const CStdStr& path) {
  TextFile file;
  if (!file.Open(path, TextFile::kModeRead, TextFile::kEncodingUnknown)) return false;
  CStdStr line;
  while (file.ReadString(line)) {
    line.TrimLeft();
    line.TrimRight();
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      auto section = std::make_unique<Section>();
      // Not trimmed inside the brackets: "[ a ]" is named " a ".
      section->name = line.substr(1, line.size() - 2);
      // Appended even when the name is already held, from this or an earlier Load.
      sections_.push_back(std::move(section));
    } else if (!sections_.empty()) {
      sections_.back()->lines.push_back(line);
    }
  }
  file.Close();
  return true;
}

const SectionFile::Section* SectionFile::FindSection(const CStdStr& name) const {
  for (const auto& section : sections_)
    if (section->name.CompareNoCase(name.c_str()) == 0) return section.get();
  return nullptr;
}

bool SectionFile::FindValue(const Section* section, const CStdStr& name, CStdStr& value) const {
  value.clear();
  if (!section) return false;
  for (const CStdStr& line : section->lines) {
    CStdStr lineName, lineValue;
    if (ParseQuotedNameValue(line, lineName, lineValue) && lineName.CompareNoCase(name.c_str()) == 0) {
      value = lineValue;
      return true;
    }
  }
  return false;
}

bool SectionFile::GetValue(const CStdStr& sectionName, const CStdStr& name, CStdStr& value) const {
  // A section not found arrives as null, which FindValue answers with false.
  return FindValue(FindSection(sectionName), name, value);
}
