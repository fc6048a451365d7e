// Compiling dialog blocks: flags by their platform names (a table, below), items laid
// out as the platform reads them, each on a DWORD boundary.
#include "dialog_blocks.h"

#include <win/controls.h>
#include <win/dialog.h>
#include <win/window.h>

#include <map>

#include "text.h"

namespace rescomp {

namespace {

// Turns the statements of a dialog block into the bytes of an extended dialog template. Opens
// resets the compiler and takes the id, Line splits a statement into words and stores its values
// in members, and Close writes those members out. Nothing is written before Close, so statements
// may stand in any order; the controls alone keep theirs, which is also their order in the
// template. Flag names resolve through one table built on the first call, and bad input ends in
// Fail, which the code relies on not to return.
const std::map<std::string, uint32_t>& Flags() {
  static const std::map<std::string, uint32_t> flags = {
      {"WS_POPUP", WS_POPUP}, {"WS_CHILD", WS_CHILD}, {"WS_VISIBLE", WS_VISIBLE}, {"WS_DISABLED", WS_DISABLED},
      {"WS_CLIPSIBLINGS", WS_CLIPSIBLINGS}, {"WS_CLIPCHILDREN", WS_CLIPCHILDREN}, {"WS_CAPTION", WS_CAPTION},
      {"WS_BORDER", WS_BORDER}, {"WS_DLGFRAME", WS_DLGFRAME}, {"WS_VSCROLL", WS_VSCROLL},
      {"WS_HSCROLL", WS_HSCROLL}, {"WS_SYSMENU", WS_SYSMENU}, {"WS_THICKFRAME", WS_THICKFRAME},
      {"WS_GROUP", WS_GROUP}, {"WS_TABSTOP", WS_TABSTOP},
      {"WS_EX_DLGMODALFRAME", WS_EX_DLGMODALFRAME}, {"WS_EX_NOPARENTNOTIFY", WS_EX_NOPARENTNOTIFY},
      {"WS_EX_TOPMOST", WS_EX_TOPMOST}, {"WS_EX_TRANSPARENT", WS_EX_TRANSPARENT},
      {"WS_EX_TOOLWINDOW", WS_EX_TOOLWINDOW}, {"WS_EX_WINDOWEDGE", WS_EX_WINDOWEDGE},
      {"WS_EX_CLIENTEDGE", WS_EX_CLIENTEDGE}, {"WS_EX_CONTEXTHELP", WS_EX_CONTEXTHELP},
      {"WS_EX_CONTROLPARENT", WS_EX_CONTROLPARENT}, {"WS_EX_STATICEDGE", WS_EX_STATICEDGE},
      {"DS_ABSALIGN", DS_ABSALIGN}, {"DS_SYSMODAL", DS_SYSMODAL}, {"DS_3DLOOK", DS_3DLOOK},
      {"DS_FIXEDSYS", DS_FIXEDSYS}, {"DS_NOFAILCREATE", DS_NOFAILCREATE}, {"DS_SETFONT", DS_SETFONT},
      {"DS_MODALFRAME", DS_MODALFRAME}, {"DS_SETFOREGROUND", DS_SETFOREGROUND}, {"DS_CONTROL", DS_CONTROL},
      {"DS_CENTER", DS_CENTER}, {"DS_CENTERMOUSE", DS_CENTERMOUSE}, {"DS_CONTEXTHELP", DS_CONTEXTHELP},
      {"DS_SHELLFONT", DS_SHELLFONT},
      {"BS_PUSHBUTTON", BS_PUSHBUTTON}, {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON}, {"BS_CHECKBOX", BS_CHECKBOX},
      {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX}, {"BS_RADIOBUTTON", BS_RADIOBUTTON}, {"BS_3STATE", BS_3STATE},
      {"BS_AUTO3STATE", BS_AUTO3STATE}, {"BS_GROUPBOX", BS_GROUPBOX}, {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON},
      {"BS_OWNERDRAW", BS_OWNERDRAW}, {"BS_LEFTTEXT", BS_LEFTTEXT}, {"BS_ICON", BS_ICON}, {"BS_BITMAP", BS_BITMAP},
      {"BS_LEFT", BS_LEFT}, {"BS_RIGHT", BS_RIGHT}, {"BS_CENTER", BS_CENTER}, {"BS_TOP", BS_TOP},
      {"BS_BOTTOM", BS_BOTTOM}, {"BS_VCENTER", BS_VCENTER}, {"BS_PUSHLIKE", BS_PUSHLIKE},
      {"BS_MULTILINE", BS_MULTILINE}, {"BS_NOTIFY", BS_NOTIFY}, {"BS_FLAT", BS_FLAT},
      {"ES_LEFT", ES_LEFT}, {"ES_CENTER", ES_CENTER}, {"ES_RIGHT", ES_RIGHT}, {"ES_MULTILINE", ES_MULTILINE},
      {"ES_UPPERCASE", ES_UPPERCASE}, {"ES_LOWERCASE", ES_LOWERCASE}, {"ES_PASSWORD", ES_PASSWORD},
      {"ES_AUTOVSCROLL", ES_AUTOVSCROLL}, {"ES_AUTOHSCROLL", ES_AUTOHSCROLL}, {"ES_NOHIDESEL", ES_NOHIDESEL},
      {"ES_READONLY", ES_READONLY}, {"ES_WANTRETURN", ES_WANTRETURN}, {"ES_NUMBER", ES_NUMBER},
      {"SS_LEFT", SS_LEFT}, {"SS_CENTER", SS_CENTER}, {"SS_RIGHT", SS_RIGHT}, {"SS_ICON", SS_ICON},
      {"SS_BLACKRECT", SS_BLACKRECT}, {"SS_GRAYRECT", SS_GRAYRECT}, {"SS_WHITERECT", SS_WHITERECT},
      {"SS_BLACKFRAME", SS_BLACKFRAME}, {"SS_GRAYFRAME", SS_GRAYFRAME}, {"SS_WHITEFRAME", SS_WHITEFRAME},
      {"SS_SIMPLE", SS_SIMPLE}, {"SS_LEFTNOWORDWRAP", SS_LEFTNOWORDWRAP}, {"SS_OWNERDRAW", SS_OWNERDRAW},
      {"SS_BITMAP", SS_BITMAP}, {"SS_ETCHEDHORZ", SS_ETCHEDHORZ}, {"SS_ETCHEDVERT", SS_ETCHEDVERT},
      {"SS_ETCHEDFRAME", SS_ETCHEDFRAME}, {"SS_NOPREFIX", SS_NOPREFIX}, {"SS_NOTIFY", SS_NOTIFY},
      {"SS_CENTERIMAGE", SS_CENTERIMAGE}, {"SS_SUNKEN", SS_SUNKEN},
      {"LBS_NOTIFY", LBS_NOTIFY}, {"LBS_SORT", LBS_SORT}, {"LBS_MULTIPLESEL", LBS_MULTIPLESEL},
      {"LBS_OWNERDRAWFIXED", LBS_OWNERDRAWFIXED}, {"LBS_OWNERDRAWVARIABLE", LBS_OWNERDRAWVARIABLE},
      {"LBS_HASSTRINGS", LBS_HASSTRINGS}, {"LBS_USETABSTOPS", LBS_USETABSTOPS},
      {"LBS_NOINTEGRALHEIGHT", LBS_NOINTEGRALHEIGHT}, {"LBS_WANTKEYBOARDINPUT", LBS_WANTKEYBOARDINPUT},
      {"LBS_EXTENDEDSEL", LBS_EXTENDEDSEL}, {"LBS_DISABLENOSCROLL", LBS_DISABLENOSCROLL}, {"LBS_NOSEL", LBS_NOSEL},
      {"CBS_SIMPLE", CBS_SIMPLE}, {"CBS_DROPDOWN", CBS_DROPDOWN}, {"CBS_DROPDOWNLIST", CBS_DROPDOWNLIST},
      {"CBS_OWNERDRAWFIXED", CBS_OWNERDRAWFIXED}, {"CBS_OWNERDRAWVARIABLE", CBS_OWNERDRAWVARIABLE},
      {"CBS_AUTOHSCROLL", CBS_AUTOHSCROLL}, {"CBS_SORT", CBS_SORT}, {"CBS_HASSTRINGS", CBS_HASSTRINGS},
      {"CBS_NOINTEGRALHEIGHT", CBS_NOINTEGRALHEIGHT}, {"CBS_DISABLENOSCROLL", CBS_DISABLENOSCROLL},
      {"CBS_UPPERCASE", CBS_UPPERCASE}, {"CBS_LOWERCASE", CBS_LOWERCASE},
      {"SBS_HORZ", SBS_HORZ}, {"SBS_VERT", SBS_VERT}, {"SBS_TOPALIGN", SBS_TOPALIGN},
      {"SBS_BOTTOMALIGN", SBS_BOTTOMALIGN}, {"SBS_SIZEBOX", SBS_SIZEBOX},
  };
  return flags;
}

// Words of a line, a quoted text (with its quotes) as one word.
std::vector<std::string> Tokens(const std::string& line) {
  // A word is never empty, so callers may look at its first character unchecked; the quotes stay
  // on because that character tells a quoted text from a bare word.
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    size_t start = i;
    if (line[i] == '"') {
      // A backslash takes the next character with it, so the inner quote of "a\"b" does not end
      // the text. A backslash at the very end moves i past the line, which the check below also
      // catches.
      for (++i; i < line.size() && line[i] != '"'; ++i)
        if (line[i] == '\\') ++i;
      if (i >= line.size()) Fail("a text without its closing quote");
      ++i;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    }
    out.push_back(line.substr(start, i - start));
  }
  return out;
}

// Reads flags joined by '|' from `words[at]` on; a "~NAME" clears a flag in `value`.
uint32_t ReadFlags(const std::vector<std::string>& words, size_t& at, uint32_t value) {
  // Set once a real flag was read, so that a list that is empty or holds nothing but bars is
  // refused. A name whose value is 0, such as ES_LEFT, still counts.
  bool any = false;
  // These two words start the next part of a control statement; `at` is left on them for the
  // caller to go on from.
  while (at < words.size() && words[at] != "exstyle" && words[at] != "help") {
    std::string word = words[at++];
    if (word == "|") continue;
    size_t start = 0;
    // One word may hold several flags: in "WS_CHILD|~WS_VISIBLE" the bar is at 8 and the next part
    // starts at 9. Without a further bar, start becomes size + 1, which ends the loop.
    while (start <= word.size()) {
      size_t bar = word.find('|', start);
      std::string part = word.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
      start = bar == std::string::npos ? word.size() + 1 : bar + 1;
      if (part.empty()) continue;
      bool clear = part[0] == '~';
      if (clear) part = part.substr(1);
      uint32_t flag;
      auto it = Flags().find(part);
      if (it != Flags().end())
        flag = it->second;
      else if (!part.empty() && (part[0] >= '0' && part[0] <= '9'))
        flag = uint32_t(Number(part));
      else
        Fail("unknown flag '" + part + "'");
      // Flags apply from left to right, so a later one wins over an earlier one. Clearing a
      // combined flag clears its bits together: ~WS_CAPTION removes both WS_BORDER and
      // WS_DLGFRAME.
      value = clear ? value & ~flag : value | flag;
      any = true;
    }
  }
  if (!any) Fail("expected flags");
  return value;
}

// Template coordinates are signed 16-bit words. A value such as 40000 is refused here, as the cast
// would turn it into a negative one.
int16_t Unit(const std::string& word) {
  int64_t v = Number(word);
  if (v < -32768 || v > 32767) Fail("a dialog unit out of range");
  return int16_t(v);
}

// Writes UTF-16 units and a closing zero word, so "OK" takes 6 bytes and an empty text just the 2
// of the terminator.
void PutText(std::vector<uint8_t>& out, const std::string& utf8) {
  for (uint16_t unit : Utf16(utf8)) Put(out, unit, 2);
  Put(out, 0, 2);
}

// Pads with zeros to the next multiple of 4, counted from the start of `out`. The template must
// therefore begin at offset 0 of the vector, which Close ensures by clearing it.
void Align(std::vector<uint8_t>& out) {
  while (out.size() % 4) out.push_back(0);
}

// Maps a bare class name of the source to the predefined window class number that a template may
// hold in place of a string. The comparison is exact, so names must be in lower case.
struct Atom {
  const char* name;
  uint16_t atom;
};
constexpr Atom kAtoms[] = {{"button", WC_BUTTON_ATOM},   {"edit", WC_EDIT_ATOM},
                           {"static", WC_STATIC_ATOM},   {"listbox", WC_LISTBOX_ATOM},
                           {"scrollbar", WC_SCROLLBAR_ATOM}, {"combobox", WC_COMBOBOX_ATOM}};

}  // namespace

// Assigning a fresh object drops the controls and settings of the previous block, so nothing
// carries over; open_ and id_ have to be set after that.
bool DialogCompiler::Opens(const std::vector<std::string>& words) {
  if (words.empty() || words[0] != "dialog") return false;
  if (words.size() != 2) Fail("expected 'dialog <id>'");
  *this = DialogCompiler();
  open_ = true;
  id_ = uint32_t(Number(words[1]));
  return true;
}

// Expects a line with at least one word, since the first is taken as the key at once.
void DialogCompiler::Line(const std::string& line) {
  std::vector<std::string> w = Tokens(line);
  const std::string& key = w[0];
  if (key == "style" || key == "exstyle") {
    size_t at = 1;
    uint32_t& target = key == "style" ? style_ : exStyle_;
    // Starts from 0, so a second style line replaces the first instead of adding to it.
    target = ReadFlags(w, at, 0);
    // ReadFlags stops at "exstyle" or "help", which have no place inside these two statements.
    if (at != w.size()) Fail("unexpected '" + w[at] + "'");
  } else if (key == "rect") {
    if (w.size() != 5) Fail("expected 'rect <x> <y> <cx> <cy>'");
    x_ = Unit(w[1]), y_ = Unit(w[2]), cx_ = Unit(w[3]), cy_ = Unit(w[4]);
  } else if (key == "caption") {
    if (w.size() != 2) Fail("expected 'caption \"text\"'");
    caption_ = Quoted(w[1]);
  } else if (key == "class") {
    if (w.size() != 2) Fail("expected 'class \"name\"'");
    className_ = Quoted(w[1]);
  } else if (key == "help") {
    if (w.size() != 2) Fail("expected 'help <id>'");
    help_ = uint32_t(Number(w[1]));
  } else if (key == "font") {
    // The options after the face may come in any order. One left out keeps the member's value, in
    // a fresh block weight 400 and charset 1; "weight" or "charset" without a number falls through
    // to the error.
    if (w.size() < 3) Fail("expected 'font <points> \"face\"'");
    font_ = true;
    points_ = uint16_t(Number(w[1]));
    face_ = Quoted(w[2]);
    for (size_t i = 3; i < w.size(); ++i) {
      if (w[i] == "italic") {
        italic_ = 1;
      } else if ((w[i] == "weight" || w[i] == "charset") && i + 1 < w.size()) {
        int64_t v = Number(w[i + 1]);
        if (w[i] == "weight") weight_ = uint16_t(v);
        else charset_ = uint8_t(v);
        ++i;
      } else {
        Fail("unexpected '" + w[i] + "' in a font");
      }
    }
  } else if (key == "control") {
    if (w.size() < 8) Fail("expected 'control <class> <id> <text> <x> <y> <cx> <cy> ...'");
    Control c;
    // A quoted class goes into the template as a string, a bare one must be in kAtoms and goes in
    // as its number.
    if (w[1][0] == '"') {
      c.className = Quoted(w[1]);
    } else {
      bool found = false;
      for (const Atom& a : kAtoms)
        if (w[1] == a.name) c.atom = found = true, c.classAtom = a.atom;
      if (!found) Fail("unknown control class '" + w[1] + "'");
    }
    c.id = uint32_t(Number(w[2]));
    if (w[3][0] == '#') {
      c.ordinal = true;
      c.ordinalId = uint16_t(Number(w[3].substr(1)));
    } else {
      c.text = Quoted(w[3]);
    }
    c.x = Unit(w[4]), c.y = Unit(w[5]), c.cx = Unit(w[6]), c.cy = Unit(w[7]);
    // ReadFlags changes this starting value rather than replacing it: "~WS_VISIBLE" alone leaves
    // just WS_CHILD.
    c.style = WS_CHILD | WS_VISIBLE;
    size_t at = 8;
    // Flags are optional, but ReadFlags fails when it finds none, so it must not be called when
    // the next word already opens another part.
    if (at < w.size() && w[at] != "exstyle" && w[at] != "help") c.style = ReadFlags(w, at, c.style);
    while (at < w.size()) {
      if (w[at] == "exstyle") {
        ++at;
        c.exStyle = ReadFlags(w, at, 0);
      } else if (w[at] == "help" && at + 1 < w.size()) {
        c.help = uint32_t(Number(w[at + 1]));
        at += 2;
      } else {
        Fail("unexpected '" + w[at] + "'");
      }
    }
    controls_.push_back(c);
  } else {
    Fail("unknown dialog statement '" + key + "'");
  }
}

void DialogCompiler::Close(uint32_t* id, std::vector<uint8_t>* data) {
  open_ = false;
  // The template holds the count in a 16-bit word, so 65,535 controls are the most it can tell.
  if (controls_.size() > 0xFFFF) Fail("too many controls");
  *id = id_;
  std::vector<uint8_t>& out = *data;
  out.clear();
  // The font fields further down are present in a template just when this bit is set. Adding it
  // here keeps the two in step even if the block's style line does not name it.
  uint32_t style = style_ | (font_ ? uint32_t(DS_SETFONT) : 0u);
  // Version 1 followed by 0xFFFF marks the extended form; a plain DLGTEMPLATE has its style in
  // these four bytes.
  Put(out, 1, 2);
  Put(out, 0xFFFF, 2);
  Put(out, help_, 4);
  Put(out, exStyle_, 4);
  Put(out, style, 4);
  Put(out, int64_t(controls_.size()), 2);
  Put(out, x_, 2);
  Put(out, y_, 2);
  Put(out, cx_, 2);
  Put(out, cy_, 2);
  Put(out, 0, 2);  // no menu
  // A single zero word here selects the standard dialog class.
  if (className_.empty())
    Put(out, 0, 2);
  else
    PutText(out, className_);
  PutText(out, caption_);
  if (font_) {
    Put(out, points_, 2);
    Put(out, weight_, 2);
    Put(out, italic_, 1);
    Put(out, charset_, 1);
    PutText(out, face_);
  }
  // Padding goes before a control, not after it, so the last one ends the template unpadded. With
  // no class, no font and the caption "abc" the header takes 38 bytes, and the first control
  // starts at 40.
  for (const Control& c : controls_) {
    Align(out);
    Put(out, c.help, 4);
    Put(out, c.exStyle, 4);
    Put(out, c.style, 4);
    Put(out, c.x, 2);
    Put(out, c.y, 2);
    Put(out, c.cx, 2);
    Put(out, c.cy, 2);
    Put(out, c.id, 4);
    // The word 0xFFFF says that a number follows instead of a string; the text field below uses
    // the same mark for an ordinal.
    if (c.atom) {
      Put(out, 0xFFFF, 2);
      Put(out, c.classAtom, 2);
    } else {
      PutText(out, c.className);
    }
    if (c.ordinal) {
      Put(out, 0xFFFF, 2);
      Put(out, c.ordinalId, 2);
    } else {
      PutText(out, c.text);
    }
    Put(out, 0, 2);  // no creation bytes
  }
}

}  // namespace rescomp
