// INI-style text files of the install support library. IniFile holds a whole file in
// memory as an ordered list of IniSections, each an ordered set of name/value pairs, and
// reads and writes it through TextFile. QuickWriteIniString and QuickDeleteIniString edit
// one value of a file on disk without loading it: the file is copied line by line to a
// temporary file with the one line concerned changed or dropped, and copied back.
// Section and value names are compared without regard to case and keep their first
// spelling. Failures are debug-log lines and false or empty answers; nothing throws.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "install/lib/text/std_str.h"

class TextFile;

class IniSection {
 public:
  explicit IniSection(const CStdStr& name);
  virtual ~IniSection();
  IniSection(const IniSection&) = delete;
  IniSection& operator=(const IniSection&) = delete;

  const CStdStr& GetName() const { return name_; }

  // True, with the value, when the name is present (no case).
  virtual bool GetValue(const CStdStr& name, CStdStr& value) const;
  // A new name is appended to the name order; the value is stored or replaced, and a
  // name already present keeps its first spelling.
  void SetValue(const CStdStr& name, const CStdStr& value);
  // Removes the value and the first name of the name order that matches.
  void RemoveValue(const CStdStr& name);
  // Takes every value of `other`, walking its values in their map order; a name already
  // present here is replaced only with `overwrite`.
  void Merge(const IniSection& other, bool overwrite);

  // Enumeration in the name order: ResetEnumeration, then while GetCurrentValue answers
  // true use the pair and call NextValue. The index is not adjusted when names are added
  // or removed meanwhile.
  bool ResetEnumeration();
  virtual bool GetCurrentValue(CStdStr& name, CStdStr& value) const;
  void NextValue() { ++enumerationIndex_; }

  // "[name]", then one line per name, then an empty line. With autoKeys a name that
  // holds a '#' is written as its value alone. Always true.
  bool WriteTo(TextFile& file, bool autoKeys) const;

  size_t Count() const { return names_.size(); }

 private:
  CStdStr name_;
  uint32_t enumerationIndex_ = 0;
  std::vector<CStdStr> names_;
  std::map<CStdStr, CStdStr, NoCaseKeyOrder> values_;
};

class IniFile {
 public:
  // With autoKeys, a value line that has no value becomes an automatic key (KEY#001,
  // KEY#002, ... per section) whose value is the line's name, and such keys are written
  // back as bare values.
  explicit IniFile(bool autoKeys);
  virtual ~IniFile();
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;

  // Adds the file's content to the sections already held: a section met again, or
  // already held, is continued. Lines that do not fit are logged and skipped. False when
  // the file cannot be opened for reading.
  bool Read(const CStdStr& fileName);
  // Creates or truncates the file and writes every section in order, in the encoding
  // the file was read in (ANSI for a file never read); true once the file was opened.
  bool Write(const CStdStr& fileName);

  // The first section of that name (no case); else a new empty section appended.
  virtual IniSection* GetOrCreateSection(const CStdStr& name);
  IniSection* FindSection(const CStdStr& name) const;
  // Appends the section as given (the file takes ownership); a null section is refused
  // with a log line.
  void AddSection(std::unique_ptr<IniSection> section);
  // Takes the first section of that name out of the list. With `detach` it is handed to
  // the caller; else it is deleted and null is answered. Null when none matches.
  std::unique_ptr<IniSection> RemoveSection(const CStdStr& name, bool detach);
  // Finds or creates the section and sets the value; an empty section or value name is
  // refused with a log line. An empty value is stored.
  void SetValue(const CStdStr& sectionName, const CStdStr& valueName, const CStdStr& value);
  void Clear();

  const std::vector<std::unique_ptr<IniSection>>& Sections() const { return sections_; }
  int32_t GetEncoding() const { return encoding_; }
  void SetEncoding(int32_t encoding) { encoding_ = encoding; }

 private:
  void LogReadError(const CStdStr& fileName, int lineNumber, const char* what);

  std::vector<std::unique_ptr<IniSection>> sections_;
  int32_t encoding_;
  bool autoKeys_;
  int32_t autoKeyCounter_ = 0;
};

// Splits "name = value" at the first '=': the name loses trailing blanks, the value
// leading blanks and then one pair of enclosing quotes (UnquoteString). A line without
// '=' is a name with an empty value; a line that begins with '=' gives false and empty
// outs.
bool ParseNameValue(const CStdStr& line, CStdStr& name, CStdStr& value);
// Trims the text and then removes one pair of enclosing double quotes.
void UnquoteString(CStdStr& text);
// "KEY#" and the number with at least three digits.
void MakeAutoKeyName(int32_t number, CStdStr& name);
CStdStr FormatNameValue(const CStdStr& name, const CStdStr& value);
CStdStr FormatSectionHeader(const CStdStr& name);

// Rewrites an existing file with one value changed: mode 1 writes the key (replacing its
// first line in the section, else adding it at the end of the section, else adding the
// section at the end of the file); mode 2 drops the first line of the key in the section
// unless `value` is not empty and differs from that line's value. Every line of the
// file comes back trimmed, with CR LF line ends, in the file's encoding. A section, key
// or value holding a CR or LF is refused (logged) and the file is not touched.
inline constexpr int32_t kQuickWrite = 1;
inline constexpr int32_t kQuickDelete = 2;
bool quick_write_helper(const CStdStr& fileName, const CStdStr& section, const CStdStr& key, const CStdStr& value,
                        int32_t mode);
bool QuickWriteIniString(const CStdStr& fileName, const CStdStr& section, const CStdStr& key, const CStdStr& value);
bool QuickDeleteIniString(const CStdStr& fileName, const CStdStr& section, const CStdStr& key,
                          const CStdStr& valueFilter);
