// Dialog blocks of the resource text, compiled to the platform's extended dialog
// template (DLGTEMPLATEEX, resource type 5):
//
//   dialog <id>
//     style <flags>                 WS_, DS_ names or numbers joined by '|'
//     exstyle <flags>
//     rect <x> <y> <cx> <cy>        in dialog units
//     caption "text"
//     font <points> "face" [weight <n>] [italic] [charset <n>]
//     class "name"                  a dialog class of the module's own
//     help <id>
//     control <class> <id> <text> <x> <y> <cx> <cy> [<flags>] [exstyle <flags>] [help <id>]
//   end
//
// A control's class is button, edit, static, listbox, scrollbar, combobox or a quoted
// class name; its text is quoted or an ordinal #<n> (an icon's id, for instance). Its
// style starts as WS_CHILD | WS_VISIBLE; "~NAME" takes a flag away.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rescomp {

inline constexpr uint32_t kDialogResourceType = 5;

class DialogCompiler {
 public:
  // Starts a block on a "dialog <id>" line; false for any other line.
  bool Opens(const std::vector<std::string>& words);
  bool IsOpen() const { return open_; }
  void Line(const std::string& line);
  // Ends the block with its id and template.
  void Close(uint32_t* id, std::vector<uint8_t>* data);

 private:
  struct Control {
    bool atom = false;
    uint16_t classAtom = 0;
    std::string className;
    bool ordinal = false;
    uint16_t ordinalId = 0;
    std::string text;
    uint32_t id = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint32_t style = 0, exStyle = 0, help = 0;
  };
  bool open_ = false;
  uint32_t id_ = 0;
  uint32_t style_ = 0, exStyle_ = 0, help_ = 0;
  int16_t x_ = 0, y_ = 0, cx_ = 0, cy_ = 0;
  std::string caption_, className_, face_;
  bool font_ = false;
  uint16_t points_ = 0, weight_ = 400;
  uint8_t italic_ = 0, charset_ = 1;
  std::vector<Control> controls_;
};

}  // namespace rescomp
