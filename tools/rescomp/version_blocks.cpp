// Version blocks of the resource text (version_blocks.h).
#include "version_blocks.h"

#include <standin/version_info.h>

#include "text.h"

namespace rescomp {

// Collects the statements of a version block and hands them to BuildVersionResource. Set stores
// the command-line values, which must be there before a line that names them is read, because Line
// expands the text at once. Opens resets the block's fields, Line fills them, and Close requires a
// file version and returns the finished bytes.
void VersionCompiler::Set(const std::string& nameValue) {
  size_t eq = nameValue.find('=');
  if (eq == std::string::npos || eq == 0) Fail("expected '--set NAME=VALUE'");
  values_[nameValue.substr(0, eq)] = nameValue.substr(eq + 1);
}

// Leaves values_ alone: the --set values serve every block of the run, while all other fields
// return to their defaults.
bool VersionCompiler::Opens(const std::vector<std::string>& words) {
  if (words.size() != 1 || words[0] != "version") return false;
  open_ = true;
  hasFileVersion_ = false;
  fileVersion_.clear();
  language_ = 0x0409;
  codePage_ = 1200;
  strings_.clear();
  return true;
}

std::string VersionCompiler::Expand(const std::string& text) const {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Text outside ${...} is copied byte by byte. With V set to 2, "${V}.1" gives "2.1".
    if (text.compare(i, 2, "${") != 0) {
      out.push_back(text[i]);
      continue;
    }
    size_t close = text.find('}', i + 2);
    if (close == std::string::npos) Fail("'${' without '}'");
    auto value = values_.find(text.substr(i + 2, close - i - 2));
    if (value == values_.end()) Fail("'" + text.substr(i, close - i + 1) + "' is not set (--set)");
    // The value goes straight to the output and is not scanned again, so a "${" inside it stays as
    // it is.
    out += value->second;
    i = close;
  }
  return out;
}

void VersionCompiler::Line(const std::string& line) {
  std::vector<std::string> w = Words(line);
  if (w[0] == "file_version" && w.size() >= 2) {
    if (hasFileVersion_) Fail("'file_version' given twice");
    fileVersion_ = Expand(Quoted(line.substr(line.find('"'))));
    hasFileVersion_ = true;
  } else if (w[0] == "translation" && w.size() == 3) {
    // Both numbers are checked at full width before the casts, which would otherwise silently cut
    // them to 16 bits.
    int64_t language = Number(w[1]), codePage = Number(w[2]);
    if (language < 0 || language > 0xFFFF || codePage < 0 || codePage > 0xFFFF) Fail("value out of range");
    language_ = uint16_t(language);
    codePage_ = uint16_t(codePage);
  } else if (w[0] == "string") {
    size_t first = line.find('"');
    if (first == std::string::npos) Fail("expected 'string \"<name>\" \"<text>\"'");
    // The name is the first quoted string; the text starts at the next quote after it.
    size_t nameEnd = first + 1;
    while (nameEnd < line.size() && line[nameEnd] != '"') nameEnd += line[nameEnd] == '\\' ? 2 : 1;
    // The scan above steps two characters over a backslash, so an escaped quote does not end the
    // name. Searching from nameEnd + 1 passes the name's closing quote.
    size_t second = line.find('"', nameEnd + 1);
    if (nameEnd >= line.size() || second == std::string::npos) Fail("expected 'string \"<name>\" \"<text>\"'");
    std::string name = Quoted(line.substr(first, nameEnd - first + 1));
    // FileVersion is kept for the 'file_version' statement, so the table cannot receive it from
    // two places.
    if (name.empty() || name == "FileVersion") Fail("a further string needs a name other than FileVersion");
    for (const auto& s : strings_)
      if (s.first == name) Fail("string '" + name + "' given twice");
    // Escapes are decoded before ${NAME} is replaced, so backslashes in a --set value stay
    // literal. Names are not expanded. The vector keeps the strings in the order written.
    strings_.emplace_back(name, Expand(Quoted(line.substr(second))));
  } else {
    Fail("expected 'file_version', 'translation' or 'string' in a version block");
  }
}

std::vector<uint8_t> VersionCompiler::Close() {
  open_ = false;
  if (!hasFileVersion_) Fail("a version block needs 'file_version'");
  standin::VersionFields fields;
  fields.fileVersion = fileVersion_;
  fields.language = language_;
  fields.codePage = codePage_;
  fields.strings = strings_;
  std::vector<BYTE> data = standin::BuildVersionResource(fields);
  return std::vector<uint8_t>(data.begin(), data.end());
}

}  // namespace rescomp
