// PathObject (see path_object.h).
#include "path_object.h"

#include "runtime.h"

namespace {

// Forward slashes become backslashes, then one trailing backslash goes.
CStdStr NormalizeDirectory(const CStdStr& text) {
  CStdStr out(text);
  out.Replace("/", PathObject::kSeparator);
  // Runs after the replacement so that a trailing "/" is caught too: "C:/Temp/" ends as "C:\Temp".
  if (!out.empty() && out.back() == '\\') out.pop_back();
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
  // Blank text is refused before anything is assigned, so the object keeps its old path.
  if (text.empty()) return false;
  rt::PathParts parts = rt::SplitPath(text.c_str());
  directory_ = NormalizeDirectory(parts.drive + parts.dir);
  // The extension carries its dot, so "setup" and ".exe" join without a separator.
  fileName_ = parts.name + parts.ext;
  return true;
}

void PathObject::AppendDirectory(const CStdStr& sub) {
  if (sub.empty()) return;
  CStdStr part(sub);
  part.Replace("/", kSeparator);
  // "bin" and "/bin/" both turn "C:\App" into "C:\App\bin".
  if (part[0] != '\\') part = kSeparator + part;
  directory_ += part;
  if (!directory_.empty() && directory_.back() == '\\') directory_.pop_back();
}

PathObject PathObject::GetParent() const {
  // The stored directory has no trailing backslash, so its last folder is split off as a name and
  // dropped: "C:\App\bin" gives "C:\App". A bare "C:" is its own parent, so a loop that climbs
  // needs its own stop.
  rt::PathParts parts = rt::SplitPath(directory_.c_str());
  return PathObject(CStdStr(parts.drive + parts.dir));
}

int PathObject::Compare(const PathObject& other) const {
  int c = Sign(directory_.CompareNoCase(other.directory_.c_str()));
  if (c != 0) return c;
  return Sign(fileName_.CompareNoCase(other.fileName_.c_str()));
}
