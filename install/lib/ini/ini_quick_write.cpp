// The quick in-place edits of one INI value (see ini_file.h): the file is copied line by
// line to a temporary file with the line concerned changed, added or dropped, and the
// copy is put over the file. A failed copy-back keeps the temporary file, so the edited
// text is never lost.
#include <win/files.h>
#include <win/kernel.h>

#include "install/lib/debug_log.h"
#include "install/lib/files/file_op.h"
#include "install/lib/ini/ini_file.h"
#include "install/lib/files/text_file.h"

namespace {

bool SameName(const CStdStr& a, const CStdStr& b) { return a.CompareNoCase(b.c_str()) == 0; }

}  // namespace

bool quick_write_helper(const CStdStr& fileName, const CStdStr& section, const CStdStr& key, const CStdStr& value,
                        int32_t mode) {
  if (fileName.empty() || section.empty() || key.empty()) return false;
  // A line break would write lines of its own into the file (another section, say).
  for (const CStdStr* text : {&section, &key, &value}) {
    if (text->find_first_of("\r\n") != CStdStr::npos) {
      GetDebugLog() << "quick_write_helper: a line break in a section, key or value of " << fileName << " is refused."
                    << std::endl;
      return false;
    }
  }
  TextFile source;
  if (!source.Open(fileName, TextFile::kModeRead, TextFile::kEncodingUnknown)) {
    GetDebugLog() << "quick_write_helper: could not open file " << fileName << " for reading." << std::endl;
    return false;
  }
  CStdStr tempName = TempFileInTempDirectory().GetFullPath();
  TextFile copy;
  if (!copy.Open(tempName, TextFile::kModeWrite, source.GetEncoding())) {
    GetDebugLog() << "quick_write_helper: could not open file " << tempName << " for writing." << std::endl;
    if (!tempName.empty()) DeleteFileA(tempName.c_str());  // the empty file made for the name
    return false;
  }

  bool done = false;
  CStdStr current;
  CStdStr line;
  while (source.ReadString(line)) {
    line.TrimLeft();
    line.TrimRight();
    if (done || line.empty() || line[0] == '#' || line[0] == ';') {
      copy.WriteString(line + "\n");
      continue;
    }
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      if (mode == kQuickWrite && SameName(current, section)) {
        // The key was not in its section: it goes at the section's end.
        copy.WriteString(FormatNameValue(key, value) + "\n");
        done = true;
      }
      current = line.substr(1, line.size() - 2);
      copy.WriteString(line + "\n");
      continue;
    }
    CStdStr name, lineValue;
    if (!SameName(current, section) || !ParseNameValue(line, name, lineValue) || !SameName(name, key)) {
      copy.WriteString(line + "\n");
      continue;
    }
    if (mode == kQuickWrite)
      copy.WriteString(FormatNameValue(name, value) + "\n");
    else if (!value.empty() && value != lineValue)
      copy.WriteString(line + "\n");
    done = true;
  }
  source.Close();
  if (!done && mode == kQuickWrite) {
    if (!SameName(current, section)) copy.WriteString(FormatSectionHeader(section) + "\n");
    copy.WriteString(FormatNameValue(key, value) + "\n");
  }
  copy.Close();

  if (!CopyFileA(tempName.c_str(), fileName.c_str(), FALSE)) {
    DWORD error = GetLastError();
    GetDebugLog() << "quick_write_helper: could not copy temp file to destination (error " << error << ")."
                  << std::endl;
    GetDebugLog() << "\tTemp file: " << tempName << "\nDestination: " << fileName << std::endl;
    return false;
  }
  if (!DeleteFileA(tempName.c_str())) {
    DWORD error = GetLastError();
    GetDebugLog() << "quick_write_helper: could not delete temp file " << tempName << " (error " << error << ")"
                  << std::endl;
    return false;
  }
  return true;
}

bool QuickWriteIniString(const CStdStr& fileName, const CStdStr& section, const CStdStr& key, const CStdStr& value) {
  return quick_write_helper(fileName, section, key, value, kQuickWrite);
}

bool QuickDeleteIniString(const CStdStr& fileName, const CStdStr& section, const CStdStr& key,
                          const CStdStr& valueFilter) {
  return quick_write_helper(fileName, section, key, valueFilter, kQuickDelete);
}
