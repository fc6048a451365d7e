// The system classes of the standard controls, and what the controls share: the height
// of a line in a font, case-insensitive item texts and mnemonics.
#include "controls_private.h"

namespace standin::wnd {

namespace {

// Covers ASCII and the Latin-1 letters from 0xE0 to 0xFE, whose capitals lie 32 lower: 0xE9
// becomes 0xC9. The division sign 0xF7 sits among them but has no case, and other characters come
// back unchanged.
char16_t Upper(char16_t c) {
  if (c >= u'a' && c <= u'z') return char16_t(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return char16_t(c - 32);
  return c;
}

}  // namespace

void RegisterControlClasses() {
  constexpr UINT kParent = CS_DBLCLKS | CS_PARENTDC;
  RegisterSystemClass(u"Button", 0x0080, Kind::Button, ButtonProc, kParent | CS_HREDRAW | CS_VREDRAW, 0, nullptr);
  RegisterSystemClass(u"Edit", 0x0081, Kind::Edit, EditProc, kParent, 0, nullptr);
  RegisterSystemClass(u"Static", 0x0082, Kind::Static, StaticProc, kParent, 0, nullptr);
  RegisterSystemClass(u"ListBox", 0x0083, Kind::ListBox, ListBoxProc, kParent, 0, nullptr);
  RegisterSystemClass(u"ScrollBar", 0x0084, Kind::ScrollBar, ScrollBarProc, kParent | CS_HREDRAW | CS_VREDRAW, 0,
                      nullptr);
  RegisterSystemClass(u"ComboBox", 0x0085, Kind::ComboBox, ComboBoxProc, kParent | CS_HREDRAW | CS_VREDRAW, 0,
                      nullptr);
  // The dropped list shares ListBoxProc with ListBox; its own Kind tells the two apart.
  RegisterSystemClass(u"ComboLBox", 0x8003, Kind::ComboList, ListBoxProc, CS_DBLCLKS | CS_SAVEBITS, 0, nullptr);
}

int LineHeight(HFONT font) { return FontHeightOf(font); }

bool SameText(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

bool StartsWithText(std::u16string_view text, std::u16string_view prefix) {
  // The size test comes first so that equal lengths reach SameText. An empty prefix matches any
  // text.
  return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

char16_t MnemonicOf(std::u16string_view text) {
  // Stopping one short of the end keeps text[i + 1] in range, so a trailing ampersand yields no
  // mnemonic. A doubled one is skipped as a literal: "A&&B &Cut" gives C.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] == u'&') {
      ++i;
      continue;
    }
    return Upper(text[i + 1]);
  }
  return 0;
}

}  // namespace standin::wnd
