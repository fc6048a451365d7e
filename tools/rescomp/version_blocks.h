// Version blocks of the resource text: the module's version resource (type 16, id 1),
// which file-version queries read.
//
//   version
//     file_version "<text>"          the "FileVersion" string; its first four numbers also
//                                    fill the fixed record
//     translation <language> <code page>   the one language and code page pair (default
//                                    0x0409 1200)
//     string "<name>" "<text>"       a further string of the same table
//   end
//
// A quoted text may name a value set on the command line (--set NAME=VALUE) as ${NAME},
// so that a version set once in the build reaches every module that carries it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rescomp {

class VersionCompiler {
 public:
  // Takes the NAME=VALUE of a "--set" argument.
  void Set(const std::string& nameValue);
  // Starts a block on a "version" line; false for any other line.
  bool Opens(const std::vector<std::string>& words);
  bool IsOpen() const { return open_; }
  void Line(const std::string& line);
  // Ends the block with the version resource's data.
  std::vector<uint8_t> Close();

 private:
  std::string Expand(const std::string& text) const;

  bool open_ = false;
  bool hasFileVersion_ = false;
  std::string fileVersion_;
  uint16_t language_ = 0x0409;
  uint16_t codePage_ = 1200;
  std::vector<std::pair<std::string, std::string>> strings_;
  std::map<std::string, std::string> values_;
};

}  // namespace rescomp
