// Shortcut: one shell link file (.LNK) made through the shell's link object, and the
// shell told that the folder holding it changed. The caller fills the record (target,
// arguments, description, icon) and sets its place with SetLocation; COM must be started
// on the thread.
#pragma once

#include <cstdint>

#include "install/lib/files/path_object.h"
#include "install/lib/text/std_str.h"

class Shortcut {
 public:
  Shortcut() = default;

  // The folder that receives the link, and the link file in it: item name + ".LNK".
  void SetLocation(const PathObject& folder, const CStdStr& itemName);
  // Makes the link folder when it is missing, sets every property (logging each one
  // that is refused) and, only when all were taken, saves the link and notifies the
  // shell. False when the folder cannot be had, the link object cannot be made, a
  // property was refused or the save failed (logged); a link file of that name is then
  // left as it was.
  bool CreateLink();

  PathObject folder;
  PathObject target;
  PathObject linkFile;
  CStdStr arguments;    // empty for none
  CStdStr description;  // empty for none
  PathObject iconPath;  // used only when it has a file name
  int32_t iconIndex = 0;
};
