// SectionFile: an INF-style file (the install script) read once into memory as a list of
// named sections, each with its lines in file order, answering the value of a name in a
// section. Sections keep the file's order and may share a name; the file is never
// written.
#pragma once

#include <memory>
#include <vector>

#include "install/lib/text/std_str.h"

class SectionFile {
 public:
  struct Section {
    // Trimmed lines in file order, without comments and empty lines.
    std::vector<CStdStr> lines;
    // The text between the brackets of the header, as written.
    CStdStr name;
  };

  SectionFile() = default;
  // Load; a file that cannot be read leaves the object empty.
  explicit SectionFile(const CStdStr& path);
  SectionFile(const SectionFile&) = delete;
  SectionFile& operator=(const SectionFile&) = delete;

  // Reads the file (ANSI or UTF-16LE, detected). False, with no log line, when it does
  // not open. A line that begins with '[' and ends with ']' starts a section; a line
  // that begins with ';' or '#' is a comment; lines before the first header are dropped.
  bool Load(const CStdStr& path);

  // The first section of that name (no case), or null.
  const Section* FindSection(const CStdStr& name) const;
  // The value of the first line of the section whose name matches (no case): a line
  // without '=' is a name with an empty value. False, with an empty value, for a null
  // section or a name not found.
  bool FindValue(const Section* section, const CStdStr& name, CStdStr& value) const;
  bool GetValue(const CStdStr& sectionName, const CStdStr& name, CStdStr& value) const;

  const std::vector<std::unique_ptr<Section>>& Sections() const { return sections_; }

 private:
  std::vector<std::unique_ptr<Section>> sections_;
};

// ParseNameValue, then one pair of enclosing quotes removed from the name and from the
// value; false, with both outs empty, for a line that begins with '='.
bool ParseQuotedNameValue(const CStdStr& line, CStdStr& name, CStdStr& value);
