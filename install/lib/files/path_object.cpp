// PathObject (see path_object.h).
#include "install/lib/files/path_object.h"

#include "install/lib/runtime.h"

namespace {

// Drops one trailing backslash. The text is walked by whole characters of the active code
// page, as the path is split, so that the trail byte 0x5C of a double-byte character stays.
void DropTrailingSeparator(CStdStr& text) {
  size_t last = CStdStr::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    last = i;
    if (rt::IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ++i;
  }
  if (last != CStdStr::npos && last == text.size() - 1 && text[last] == '\\') text.pop_back();
}

// Forward slashes become backslashes, then one trailing backslash goes.
CStdStr NormalizeDirectory(const CStdStr& text) {
  CStdStr out(text);
  out.Replace("/", PathObject::kSeparator);
  DropTrailingSeparator(out);
  return out;
}

int Sign(int value) { return value > 0 ? 1 : value < 0 ? -1 : 0; }

}  // namespace

PathObject::PathObject(const CStdStr& fullPath) { SetFullPath(fullPath); }

CStdStr PathObject::GetFullPath() const {
  if (fileName_.empty()) return directory_;
  return directory_ + kSeparator + fileName_;
}

bool PathObject::SetFileName(const CStdStr& name) {
  fileName_ = name;
  return true;
}

bool PathObject::SetDirectory(const CStdStr& directory) {
  directory_ = NormalizeDirectory(directory);
  return true;
}

bool PathObject::SetFullPath(const CStdStr& fullPath) {
  CStdStr text(fullPath);
  text.TrimLeft();
  text.TrimRight();
  if (text.empty()) return false;
  rt::PathParts parts = rt::SplitPath(text.c_str());
  directory_ = NormalizeDirectory(parts.drive + parts.dir);
  fileName_ = parts.name + parts.ext;
  return true;
}

void PathObject::AppendDirectory(const CStdStr& sub) {
  if (sub.empty()) return;
  CStdStr part(sub);
  part.Replace("/", kSeparator);
  if (part[0] != '\\') part = kSeparator + part;
  directory_ += part;
  DropTrailingSeparator(directory_);
}

PathObject PathObject::GetParent() const {
  rt::PathParts parts = rt::SplitPath(directory_.c_str());
  return PathObject(CStdStr(parts.drive + parts.dir));
}

int PathObject::Compare(const PathObject& other) const {
  int c = Sign(directory_.CompareNoCase(other.directory_.c_str()));
  if (c != 0) return c;
  return Sign(fileName_.CompareNoCase(other.fileName_.c_str()));
}
