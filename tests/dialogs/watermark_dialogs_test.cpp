// The watermark editor and the watermark delete dialog of the loaded dialog library on a
// sheet of the interface library: the fields loaded from the stored records, New, the
// name checks and the store on OK, the size and angle rules, the code-page defaults, the
// preview record and its paper, the colour list's swatches, and deleting several
// watermarks across records without an id. Records are read back from "Watermark".
#include "page_fixture.h"

#include <common/callback_access.h>
#include <dialogs/controls/custom_controls.h>
#include <standin/code_pages.h>
#include <standin/input_script.h>
#include <standin/messagebox.h>
#include <standin/spooler_store.h>
#include <win/controls.h>
#include <win/gdi.h>
#include <win/gdi_text.h>
#include <win/kernel.h>
#include <win/paint.h>
#include <win/registry.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace zbtest {
namespace {

// Control ids of the editor, dialog 5024. The input scripts further down spell some of the same
// numbers as text (6435, 6437, 6439), so a changed id has to be changed there too.
constexpr int kNew = 6435, kText = 6437, kNames = 6439, kFaces = 6441, kSize = 6445, kStyles = 6446,
              kAngles = 6447, kIntensity = 6448, kColours = 6457, kSizeSpin = 6550, kPreview = 5133;
// Control ids of the delete dialog, 5025.
constexpr int kDeleteList = 6466, kDeleteButton = 6264;

// A stored record of a record table, and the fields of the records read back.
std::string Word(WORD v) { return std::string(reinterpret_cast<const char*>(&v), 2); }
// Builds one record: a length word that counts itself, then the fields, then an end field with key
// 0. A field is its key, a step word, the data and a zero byte, so the step is the data size plus
// 5. With the single field {1, Word(3)} the step is 2 + 5 = 7, the body 7 + 5 = 12 bytes and the
// record length 14.
std::string StoredRecord(const std::vector<std::pair<WORD, std::string>>& fields) {
  std::string body;
  for (const auto& [key, data] : fields) body += Word(key) + Word(WORD(data.size() + 5)) + data + std::string(1, '\0');
  body += Word(0) + Word(5) + std::string(1, '\0');
  return Word(WORD(body.size() + 2)) + body;
}
using Fields = std::map<WORD, std::string>;
// Splits a table into records in stored order, the reverse of StoredRecord. Reading stops at the
// first length that cannot be right and returns what was read up to there, so a damaged table
// shows up in a test as too few records.
std::vector<Fields> Records(const std::string& bytes) {
  std::vector<Fields> records;
  for (size_t at = 0; at + 2 <= bytes.size();) {
    WORD length = WORD(BYTE(bytes[at]) | BYTE(bytes[at + 1]) << 8);
    // The smallest record is the length word and the end field, 2 + 5 = 7 bytes. Without this
    // check a length of 0 would never move the loop on, and too large a length would lead to reads
    // past the end.
    if (length < 7 || at + length > bytes.size()) break;
    Fields f;
    for (size_t p = at + 2; p + 4 <= at + length;) {
      WORD key = WORD(BYTE(bytes[p]) | BYTE(bytes[p + 1]) << 8), step = WORD(BYTE(bytes[p + 2]) | BYTE(bytes[p + 3]) << 8);
      // Key 0 is the end field. A step below 5 can't cover the field's own overhead: the size
      // passed to substr would go negative, and a step of 0 would repeat the same field forever.
      if (key == 0 || step < 5) break;
      // Taking 5 off the step leaves out the key, the step and the closing zero byte. If a key
      // occurs twice in a record, the later field wins.
      f[key] = bytes.substr(p + 4, step - 5);
      p += step;
    }
    records.push_back(f);
    at += length;
  }
  return records;
}
// A field that is missing or shorter than two bytes reads as 0, so the result alone does not tell
// a missing field from a stored 0.
WORD WordOf(const Fields& f, WORD key) {
  auto it = f.find(key);
  return it == f.end() || it->second.size() < 2 ? 0 : WORD(BYTE(it->second[0]) | BYTE(it->second[1]) << 8);
}
// A missing field gives "-", which keeps it apart from an empty text. The text ends at its first
// zero byte, so binary fields such as the colour have to be compared through the map itself.
std::string TextOf(const Fields& f, WORD key) {
  auto it = f.find(key);
  return it == f.end() ? "-" : std::string(it->second.c_str());
}
// Field 4 holds the font. The copy is limited to the smaller of the two sizes, so a short field
// leaves the rest of the font zero and a long one does not overrun it.
LOGFONTA FontOf(const Fields& f) {
  LOGFONTA font{};
  auto it = f.find(4);
  if (it != f.end()) memcpy(&font, it->second.data(), std::min(sizeof font, it->second.size()));
  return font;
}

// Fixture of both dialogs. A test fills the table with Store, names the job's watermark with
// SetJobWatermark and only then opens the editor, because the fields are loaded as it opens.
// Afterwards it sends the messages a user's actions would cause and reads the outcome from the
// controls, the preview record and the stored table.
class WatermarkDialogsTest : public PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    access_ = reinterpret_cast<PFN_CallBackAccess>(
        reinterpret_cast<void*>(GetProcAddress(sheet_->interfaceModule, "CallBackAccess")));
    // A fatal failure during SetUp keeps the test body from running, so Store can call the pointer
    // without a check of its own.
    ASSERT_NE(access_, nullptr);
    CompleteDevmode();
  }
  // The sheet's settings record with its paper formats, as the graphics driver takes it
  // for the printer's information context (the record a job's creation event would give).
  void CompleteDevmode() {
    // The signature is written out by hand and the export is found by name, so the compiler cannot
    // notice if the two differ.
    typedef LONG(WINAPI * Convert)(LPVOID, LPCWSTR, const SettingsBlockHeader*, DriverDevmode*);
    auto convert = reinterpret_cast<Convert>(
        reinterpret_cast<void*>(GetProcAddress(sheet_->interfaceModule, "ConvertTagListToDevmode")));
    ASSERT_NE(convert, nullptr);
    convert(nullptr, sheet_->printerNameW, sheet_->settings, sheet_->devmode);
  }
  void TearDown() override {
    standin::ClearInputScript();
    standin::ClearMessageBoxes();
    standin::SetActiveCodePage(1252);
    PageFixture::TearDown();
  }

  // Stores a watermark through the sheet's callback, as the editor does.
  void Store(WORD id, const char* name, const char* text, LONG escapement = 450, COLORREF colour = 0,
             WORD intensity = 50, LONG height = -960, const char* face = "Arial", LONG weight = 400, BYTE italic = 0) {
    // The default height of -960 is 48 points in twentieths, and the default escapement of 450 is
    // 45 degrees in tenths. The names are copied without a length check, so callers must keep
    // name, text and face within their fields.
    WatermarkDefinition w{};
    w.notRead = sizeof w;
    w.id = id;
    strcpy(w.name, name);
    strcpy(w.text, text);
    w.font.lfHeight = height;
    w.font.lfEscapement = w.font.lfOrientation = escapement;
    w.font.lfWeight = weight;
    w.font.lfItalic = italic;
    strcpy(w.font.lfFaceName, face);
    w.colour = colour;
    w.intensity = intensity;
    // Writing goes through the interface library's own callback, so the editor meets records in
    // the layout that library produces. An id not yet in the table ends up after the records
    // already there, and the expected name lists depend on that order.
    access_(sheet_, kCbaSetWatermark, &w, nullptr);
  }
  // A value that does not exist and an empty one both come back as no records.
  std::vector<Fields> Stored() {
    auto value = standin::spooler::GetData("Office", "Watermark");
    return value ? Records(std::string(value->data.begin(), value->data.end())) : std::vector<Fields>{};
  }
  // Names in table order, including those of records without an id, which the dialogs do not list.
  std::vector<std::string> StoredNames() {
    std::vector<std::string> names;
    for (const Fields& f : Stored()) names.push_back(TextOf(f, 2));
    return names;
  }
  // Writes the ids straight into record 62 of the sheet's settings, at bytes 10 and 14. An id of 0
  // means no watermark. Call it before the editor opens, or the editor will not start on the
  // chosen entry.
  void SetJobWatermark(WORD first, WORD second = 0) {
    BYTE* record = reinterpret_cast<BYTE*>(Record(62));
    memcpy(record + 10, &first, 2);
    memcpy(record + 14, &second, 2);
  }

  // The editor, modeless, over a frame; the test sends what a user's actions send.
  HWND Editor() {
    auto proc = DialogExport<DLGPROC>("WatermarkDlgProc");
    EXPECT_NE(proc, nullptr);
    HWND d = CreateDialogParamW(GetModuleHandleA("ZBQRN4DL.DLL"), MAKEINTRESOURCEW(5024), Frame(), proc, LPARAM(sheet_));
    EXPECT_NE(d, nullptr);
    // The newest window goes to the front. A test that destroys its editor early must therefore
    // erase the first entry, so that no dead handle stays in the list.
    windows_.insert(windows_.begin(), d);
    return d;
  }
  // The editor run modal by the input script; its result.
  INT_PTR RunEditor(const std::string& script) {
    // The script has to be loaded first, because DialogBoxParamW does not return until the dialog
    // has ended. For the same reason the script must contain a step that closes the dialog.
    std::string error;
    EXPECT_TRUE(standin::LoadInputScript(script, &error)) << error;
    auto proc = DialogExport<DLGPROC>("WatermarkDlgProc");
    INT_PTR result = DialogBoxParamW(GetModuleHandleA("ZBQRN4DL.DLL"), MAKEINTRESOURCEW(5024), Frame(), proc, LPARAM(sheet_));
    // The streamed message is evaluated only when the check fails, so the index [0] is not reached
    // with an empty list.
    EXPECT_TRUE(standin::InputScriptErrors().empty()) << standin::InputScriptErrors()[0].text;
    standin::ClearInputScript();
    return result;
  }
  static void Command(HWND d, int id, UINT code) { SendMessageW(d, WM_COMMAND, MAKEWPARAM(id, code), LPARAM(GetDlgItem(d, id))); }
  // CB_SETCURSEL changes the selection without telling the parent, so the notification a user's
  // choice would cause is sent by hand. The assertion leaves only this helper: after a failed
  // search the test goes on with the old selection.
  static void Choose(HWND d, int id, const std::string& text) {
    LRESULT at = SendDlgItemMessageA(d, id, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(text.c_str()));
    ASSERT_NE(at, CB_ERR) << text;
    SendDlgItemMessageA(d, id, CB_SETCURSEL, WPARAM(at), 0);
    Command(d, id, CBN_SELENDOK);
  }
  static int Scroll(HWND d, int id) { return GetScrollPos(GetDlgItem(d, id), SB_CTL); }
  static WatermarkPreviewRecord* Preview(HWND d) {
    return reinterpret_cast<WatermarkPreviewRecord*>(GetWindowLongA(GetDlgItem(d, kPreview), 0));
  }
  static bool Enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) != 0; }
  // The window must be shown and painted before its picture can be saved. The picture is for
  // looking at; only the saving is checked, not the content.
  void Png(HWND window, const std::string& name) {
    std::string dir = ::testing::TempDir() + "zb-watermark-pngs/";
    std::filesystem::create_directories(dir);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    EXPECT_TRUE(standin::SaveWindowPng(window, dir + name));
  }

  PFN_CallBackAccess access_ = nullptr;
};

TEST_F(WatermarkDialogsTest, TheEditorOpensOnTheJobsWatermark) {
  Store(3, "Draft", "DRAFT", 900, 0x0000FF, 30, -960, "Arial", 700);
  Store(5, "Copy", "COPY");
  SetJobWatermark(0, 3);  // the first is none: the second is edited
  HWND d = Editor();
  // The none entry comes first, then the watermarks in stored order. Each entry carries its id as
  // item data, 0 for none.
  EXPECT_EQ(Items(d, kNames), (std::vector<std::string>{"(None)", "Draft", "Copy"}));
  EXPECT_EQ(ItemData(d, kNames), (std::vector<LRESULT>{0, 3, 5}));
  EXPECT_EQ(Selected(d, kNames), "Draft");
  EXPECT_EQ(sheet_->editorWatermarkId, 3);
  EXPECT_EQ(Text(d, kText), "DRAFT");
  // The stored height of -960 is divided by 20 for the size field. The preview font below uses the
  // same points with the sign kept, -48.
  EXPECT_EQ(Text(d, kSize), "48");
  EXPECT_EQ(Scroll(d, kSizeSpin), 48);
  EXPECT_EQ(Selected(d, kAngles), "90 degrees");
  EXPECT_EQ(Selected(d, kColours), "Red");
  EXPECT_EQ(Selected(d, kStyles), "Bold");
  EXPECT_EQ(Scroll(d, kIntensity), 30);
  EXPECT_EQ(Selected(d, kFaces), "Arial");
  WatermarkPreviewRecord* p = Preview(d);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->sheet, sheet_);
  EXPECT_EQ(p->font.lfHeight, -48);
  EXPECT_EQ(p->font.lfEscapement, 900);
  EXPECT_EQ(p->font.lfWeight, 700);
  EXPECT_EQ(p->colour, 0x0000FFu);
  EXPECT_EQ(p->lightness, 30);
  EXPECT_STREQ(p->text, "DRAFT");
  EXPECT_TRUE(Enabled(d, kText) && Enabled(d, kColours));
  Png(d, "editor.png");
}

// Ids 1, 2 and 4 are taken, so New must fill the gap with 3 instead of going on to 5.
TEST_F(WatermarkDialogsTest, NewTakesTheLowestFreeIdWithTheDefaults) {
  Store(1, "One", "1");
  Store(2, "Two", "2");
  Store(4, "Four", "4");
  HWND d = Editor();
  // No job watermark: the none entry, and the fields disabled.
  EXPECT_EQ(Selected(d, kNames), "(None)");
  EXPECT_FALSE(Enabled(d, kText) || Enabled(d, kColours) || Enabled(d, kSizeSpin));
  ASSERT_TRUE(Enabled(d, kNew));
  Command(d, kNew, BN_CLICKED);
  EXPECT_FALSE(Enabled(d, kNew));
  EXPECT_EQ(sheet_->editorWatermarkId, 3);
  // The entry that New adds is selected at once and already carries its id, before it has a name
  // from the user.
  LRESULT at = SendDlgItemMessageA(d, kNames, CB_GETCURSEL, 0, 0);
  EXPECT_EQ(SendDlgItemMessageA(d, kNames, CB_GETITEMDATA, WPARAM(at), 0), 3);
  EXPECT_TRUE(Enabled(d, kText) && Enabled(d, kColours));
  EXPECT_EQ(Text(d, kText), "");
  EXPECT_EQ(Text(d, kSize), "72");
  EXPECT_EQ(Selected(d, kAngles), "45 degrees");
  EXPECT_EQ(Selected(d, kColours), "Black");
  EXPECT_EQ(Selected(d, kStyles), "Normal");
  EXPECT_EQ(Selected(d, kFaces), "Arial");
  EXPECT_EQ(Scroll(d, kIntensity), 4);
  EXPECT_EQ(Preview(d)->font.lfHeight, -72);

  // Choosing another name loads it; the none entry disables the fields again.
  Choose(d, kNames, "Four");
  EXPECT_EQ(sheet_->editorWatermarkId, 4);
  EXPECT_EQ(Text(d, kText), "4");
  Choose(d, kNames, "(None)");
  EXPECT_EQ(sheet_->editorWatermarkId, 0);
  EXPECT_FALSE(Enabled(d, kText));
}

// Ids 1 to 255 leave no free one for a new watermark, as the editor keeps its current id in a byte
// and 0 stands for none. The list holds 255 names and the none entry, 256 in all.
TEST_F(WatermarkDialogsTest, TwoHundredFiftyFiveStoredWatermarksLeaveNoNew) {
  for (WORD id = 1; id <= 255; ++id) Store(id, ("W" + std::to_string(id)).c_str(), "x");
  HWND d = Editor();
  EXPECT_FALSE(Enabled(d, kNew));
  EXPECT_EQ(Items(d, kNames).size(), 256u);
}

// OK on a typed name: the record stored, or the warning and nothing stored.
TEST_F(WatermarkDialogsTest, OkChecksTheNameAndStoresTheRecord) {
  struct Case {
    std::string typed;
    const char* stored;  // null: refused
  };
  const std::vector<Case> cases = {
      {"  Draft  ", "Draft"},  {"Copy", nullptr},  // a name another entry has
      {"!x", nullptr},         {"a#b", nullptr},        {"a,b", nullptr},
      {"tab\tin", nullptr},   {"", nullptr},           {"   ", nullptr},
      {std::string(70, 'n'), nullptr},  // cut to 63 characters it is stored (below)
  };
  for (const Case& c : cases) {
    // Empties the table, so that the expected lists hold only Copy and the name of the current
    // case.
    standin::spooler::SetData("Office", "Watermark", REG_BINARY, "", 0);
    Store(5, "Copy", "COPY");
    HWND d = Editor();
    // New comes first because a name typed over the none entry is not taken.
    Command(d, kNew, BN_CLICKED);
    // The user types the name: the list has no selection then.
    SendDlgItemMessageA(d, kNames, CB_SETCURSEL, WPARAM(-1), 0);
    SetDlgItemTextA(d, kNames, c.typed.c_str());
    SetDlgItemTextA(d, kText, "DRAFT");
    // Cleared directly before OK, so the boxes counted below are those OK itself raised.
    standin::ClearMessageBoxes();
    Command(d, IDOK, BN_CLICKED);
    std::vector<std::string> names = StoredNames();
    auto boxes = standin::RecordedMessageBoxes();
    // This case has to be tested before the others: its entry in the table is null and would
    // otherwise be read as a refused name.
    if (c.typed.size() == 70) {
      EXPECT_EQ(names, (std::vector<std::string>{"Copy", std::string(63, 'n')}));
    } else if (c.stored) {
      EXPECT_EQ(names, (std::vector<std::string>{"Copy", c.stored})) << c.typed;
      EXPECT_TRUE(boxes.empty());
    } else {
      EXPECT_EQ(names, (std::vector<std::string>{"Copy"})) << c.typed;
      ASSERT_EQ(boxes.size(), 1u) << c.typed;
      EXPECT_EQ(boxes[0].caption, "Printer settings");
      EXPECT_EQ(boxes[0].text, "The entry in \"Name:\" cannot be used. Check it and type it again.");
    }
    DestroyWindow(d);
    windows_.erase(windows_.begin());
  }
  // The record of the accepted name, whole.
  standin::spooler::SetData("Office", "Watermark", REG_BINARY, "", 0);
  HWND d = Editor();
  Command(d, kNew, BN_CLICKED);
  SendDlgItemMessageA(d, kNames, CB_SETCURSEL, WPARAM(-1), 0);
  SetDlgItemTextA(d, kNames, "Draft");
  SetDlgItemTextA(d, kText, "DRAFT");
  Choose(d, kColours, "Blue");
  Command(d, IDOK, BN_CLICKED);
  std::vector<Fields> records = Stored();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(WordOf(records[0], 1), 1);
  EXPECT_EQ(TextOf(records[0], 3), "DRAFT");
  LOGFONTA font = FontOf(records[0]);
  // The default 72 points are stored as 72 * 20 = 1440 twentieths, with a negative sign.
  EXPECT_EQ(font.lfHeight, -1440);
  EXPECT_EQ(font.lfEscapement, 450);
  EXPECT_EQ(font.lfOrientation, 450);
  EXPECT_EQ(font.lfWeight, 400);
  EXPECT_STREQ(font.lfFaceName, "Arial");
  EXPECT_EQ(WordOf(records[0], 6), 4);  // intensity
  EXPECT_EQ(TextOf(records[0], 5).size(), 0u);  // colour blue 0x00FF0000: first bytes 0
  // The length is given because the literal holds zero bytes. Blue is 0x00FF0000, which lies in
  // memory as 00 00 FF 00 with the lowest byte first.
  EXPECT_EQ(records[0].at(5), std::string("\0\0\xFF\0", 4));
  for (WORD key : {7, 8, 9}) EXPECT_EQ(WordOf(records[0], key), 0) << key;
}

TEST_F(WatermarkDialogsTest, AnEmptyTextDeletesTheWatermarkOfThatName) {
  Store(3, "Draft", "DRAFT");
  Store(5, "Copy", "COPY");
  SetJobWatermark(3);
  HWND d = Editor();
  // Only the text is emptied; the name Draft stays selected and decides which record goes.
  SetDlgItemTextA(d, kText, "");
  Command(d, IDOK, BN_CLICKED);
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Copy"}));
}

TEST_F(WatermarkDialogsTest, AnIdAbove255IsEditedAsItselfOnly) {
  Store(5, "Five", "5");
  // 261 is 256 + 5, so an id cut to its low byte would be 5, the id of the other record. A mix-up
  // would then change Five, which the checks after OK would show.
  Store(261, "High", "H");
  HWND d = Editor();
  Choose(d, kNames, "High");
  EXPECT_EQ(sheet_->editorWatermarkId, 0);  // the byte cannot hold it
  EXPECT_EQ(Text(d, kText), "H");
  SetDlgItemTextA(d, kText, "HIGHER");
  Command(d, IDOK, BN_CLICKED);
  std::vector<Fields> records = Stored();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(TextOf(records[0], 3), "5");
  EXPECT_EQ(WordOf(records[1], 1), 261);
  EXPECT_EQ(TextOf(records[1], 3), "HIGHER");
}

TEST_F(WatermarkDialogsTest, SizesAreHeldWithinFiveTo200) {
  Store(3, "Draft", "DRAFT");
  SetJobWatermark(3);
  HWND d = Editor();
  for (auto [typed, shown] : std::vector<std::pair<const char*, const char*>>{{"300", "200"}, {"2", "5"}, {"64", "64"}}) {
    // Setting the text moves no focus, so the notification that makes the editor apply its limits
    // is sent separately.
    SetDlgItemTextA(d, kSize, typed);
    Command(d, kSize, EN_KILLFOCUS);
    EXPECT_EQ(Text(d, kSize), shown);
    EXPECT_EQ(Scroll(d, kSizeSpin), atoi(shown));
  }
  // The spin's codes.
  struct Step {
    int code, size;
  };
  // The steps build on each other, starting from the 64 left by the loop above: 65, 75, 74, 64. A
  // line is 1 point and a page 10. Up means larger, so SB_TOP goes to 200 and SB_BOTTOM to 5, and
  // a further step at either end changes nothing. SB_THUMBTRACK leaves the size as it is.
  for (Step s : {Step{SB_LINEUP, 65}, {SB_PAGEUP, 75}, {SB_LINEDOWN, 74}, {SB_PAGEDOWN, 64}, {SB_TOP, 200},
                 {SB_LINEUP, 200}, {SB_BOTTOM, 5}, {SB_LINEDOWN, 5}, {SB_THUMBTRACK, 5}}) {
    SendMessageW(d, WM_VSCROLL, MAKEWPARAM(s.code, 0), LPARAM(GetDlgItem(d, kSizeSpin)));
    EXPECT_EQ(Text(d, kSize), std::to_string(s.size)) << s.code;
  }
  // OK takes the limit too, without a focus change first.
  SetDlgItemTextA(d, kSize, "300");
  Command(d, IDOK, BN_CLICKED);
  ASSERT_EQ(Stored().size(), 1u);
  // The typed 300 is held at 200, and 200 * 20 = 4000. Stored unchecked it would be -6000.
  EXPECT_EQ(FontOf(Stored()[0]).lfHeight, -4000);
}

TEST_F(WatermarkDialogsTest, TheIntensityBarStepsAndStopsAtItsEnds) {
  Store(3, "Draft", "DRAFT", 450, 0, 50);
  SetJobWatermark(3);
  HWND d = Editor();
  struct Step {
    int code, pos, expected;
  };
  // These steps also build on each other, starting from the stored 50. A line is 1 and a page 4,
  // so a page from 97 would reach 101 and stops at 100. The lower end is 1, not 0. The position in
  // the message counts only for the two thumb codes, and SB_ENDSCROLL changes nothing.
  for (Step s : {Step{SB_LINELEFT, 0, 49}, {SB_LINERIGHT, 0, 50}, {SB_PAGELEFT, 0, 46}, {SB_PAGERIGHT, 0, 50},
                 {SB_THUMBTRACK, 97, 97}, {SB_PAGERIGHT, 0, 100}, {SB_LINERIGHT, 0, 100}, {SB_LEFT, 0, 1},
                 {SB_LINELEFT, 0, 1}, {SB_RIGHT, 0, 100}, {SB_THUMBPOSITION, 20, 20}, {SB_ENDSCROLL, 0, 20}}) {
    SendMessageW(d, WM_HSCROLL, MAKEWPARAM(s.code, s.pos), LPARAM(GetDlgItem(d, kIntensity)));
    EXPECT_EQ(Scroll(d, kIntensity), s.expected) << s.code;
    // The preview has to follow each step at once, not just the end of the scrolling.
    EXPECT_EQ(Preview(d)->lightness, s.expected);
  }
}

TEST_F(WatermarkDialogsTest, StoredAnglesChooseTheirEntry) {
  struct Case {
    LONG escapement;
    const char* entry;
  };
  // Angles are tenths of a degree, and whole turns do not matter: 4500 - 3600 = 900 and -3150 +
  // 3600 = 450. An angle without an entry of its own, such as 300, shows as 45 degrees.
  for (Case c : {Case{900, "90 degrees"}, {0, "0 degrees"}, {-450, "45 degrees"}, {3600, "0 degrees"},
                 {4500, "90 degrees"}, {-3150, "45 degrees"}, {300, "45 degrees"}}) {
    standin::spooler::SetData("Office", "Watermark", REG_BINARY, "", 0);
    Store(3, "Draft", "DRAFT", c.escapement);
    SetJobWatermark(3);
    HWND d = Editor();
    EXPECT_EQ(Selected(d, kAngles), c.entry) << c.escapement;
    DestroyWindow(d);
    windows_.erase(windows_.begin());
  }
}


TEST_F(WatermarkDialogsTest, TypedNamesReachTheListBeforeOk) {
  Store(5, "Copy", "COPY");
  // The name typed, then the focus moved on (its entry takes the name), then OK.
  EXPECT_EQ(RunEditor("click 6435\ntype 6439 \"Fresh\"\ntype 6437 \"FRESH\"\nclick 1\n"), IDOK);
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Copy", "Fresh"}));
  // Enter in the name field moves no focus: OK takes the typed name all the same.
  EXPECT_EQ(RunEditor("click 6435\ntype 6437 \"NEXT\"\ntype 6439 \"Next\"\nkey Enter\n"), IDOK);
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Copy", "Fresh", "Next"}));
  // A name typed over the none entry is not taken: OK ends without storing.
  EXPECT_EQ(RunEditor("type 6439 \"Other\"\nclick 1\n"), IDOK);
  EXPECT_EQ(StoredNames().size(), 3u);
  EXPECT_EQ(RunEditor("press cancel\n"), IDCANCEL);
}

TEST_F(WatermarkDialogsTest, FacesFollowThePrinterLanguageAndStylesTheFace) {
  // Tells the printer's own faces by the "(W1)" in their names. They are expected with setting 13
  // at 2 and not with it at 1.
  auto deviceFace = [](const std::vector<std::string>& faces) {
    for (const std::string& f : faces)
      if (f.find("(W1)") != std::string::npos) return true;
    return false;
  };
  Store(3, "Draft", "DRAFT");
  SetJobWatermark(3);
  // Set before the editor opens; the second half of the test opens a new editor after changing it.
  SetCurrent(13, 2);
  HWND d = Editor();
  EXPECT_TRUE(deviceFace(Items(d, kFaces)));
  std::vector<std::string> faces = Items(d, kFaces);
  EXPECT_EQ(std::count(faces.begin(), faces.end(), "Arial"), 1);  // each face once
  EXPECT_EQ(std::count(faces.begin(), faces.end(), "Raster Mono"), 0);  // raster faces are never offered
  // A face with one style keeps only that entry.
  Choose(d, kFaces, "Wingdings");
  // Choosing a face rebuilds the style list, so Arial chosen next must bring all four entries
  // back.
  EXPECT_EQ(Items(d, kStyles), (std::vector<std::string>{"Normal"}));
  EXPECT_STREQ(Preview(d)->font.lfFaceName, "Wingdings");
  Choose(d, kFaces, "Arial");
  EXPECT_EQ(Items(d, kStyles), (std::vector<std::string>{"Normal", "Italic", "Bold", "Bold italic"}));
  DestroyWindow(d);
  windows_.erase(windows_.begin());
  SetCurrent(13, 1);
  d = Editor();
  EXPECT_FALSE(deviceFace(Items(d, kFaces)));
  EXPECT_NE(std::count(faces.begin(), faces.end(), "Arial"), 0);
}

TEST_F(WatermarkDialogsTest, ThePreviewHasThePapersSize) {
  HWND d = Editor();
  // The sizes are in thousandths of a millimetre: 8.5 * 25.4 = 215.9 mm gives 215900, and 11 *
  // 25.4 = 279.4 mm gives 279400.
  EXPECT_EQ(Preview(d)->paperWidth, 215900);  // Letter, 8.5 x 11 inches
  EXPECT_EQ(Preview(d)->paperHeight, 279400);
  DestroyWindow(d);
  windows_.erase(windows_.begin());
  // A paper the model does not know: Letter.
  SetCurrent(2, 9999);
  d = Editor();
  EXPECT_EQ(Preview(d)->paperWidth, 215900);
  DestroyWindow(d);
  windows_.erase(windows_.begin());
  // Without the interface library's exports: no size (the preview draws nothing), no
  // names but the none entry.
  Store(3, "Draft", "DRAFT");
  // With a watermark stored, a list holding only the none entry comes from the exports not being
  // found, not from an empty table. The real handle is kept for the end of the test.
  HMODULE library = sheet_->interfaceModule;
  sheet_->interfaceModule = GetModuleHandleA("ZBQRN4DL.DLL");
  d = Editor();
  EXPECT_EQ(Preview(d)->paperWidth, 0);
  EXPECT_EQ(Preview(d)->paperHeight, 0);
  EXPECT_EQ(Items(d, kNames), (std::vector<std::string>{"(None)"}));
  Png(d, "editor-no-paper.png");
  DestroyWindow(d);
  windows_.erase(windows_.begin());
  // Put back so that the teardown finds the sheet with its own library.
  sheet_->interfaceModule = library;
}

TEST_F(WatermarkDialogsTest, TheColourListDrawsASwatchBeforeEachName) {
  Store(3, "Draft", "DRAFT");
  SetJobWatermark(3);
  HWND d = Editor();
  // The test draws into a bitmap in memory and sends WM_DRAWITEM itself, so the pixels can be read
  // without a visible list. A new memory DC holds only a one-pixel bitmap, hence the DIB section
  // of 120 by 16.
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 120;
  info.bmiHeader.biHeight = 16;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  struct Case {
    UINT item, state;
    COLORREF swatch;
    int background;
  };
  // A COLORREF has red in its lowest byte, so 0x0000FF is red, 0xFF0000 blue and 0x00FFFF yellow.
  // The state picks the background: highlight when selected, button face when disabled, window
  // colour otherwise. The swatch keeps its own colour in all of these.
  for (Case c : {Case{1, 0, 0x0000FF, COLOR_WINDOW}, {3, ODS_SELECTED, 0xFF0000, COLOR_HIGHLIGHT},
                 {6, ODS_SELECTED | ODS_FOCUS, 0x00FFFF, COLOR_HIGHLIGHT}, {0, ODS_DISABLED, 0x000000, COLOR_BTNFACE}}) {
    DRAWITEMSTRUCT item{ODT_COMBOBOX, UINT(kColours), c.item, ODA_DRAWENTIRE, c.state, GetDlgItem(d, kColours), dc,
                        RECT{0, 0, 120, 16}, c.item};
    SendMessageW(d, WM_DRAWITEM, kColours, LPARAM(&item));
    EXPECT_EQ(GetPixel(dc, 6, 8), c.swatch) << c.item;
    EXPECT_EQ(GetPixel(dc, 2, 2), c.swatch) << c.item;   // 2 pixels in
    // This point lies just above the swatch, which starts at row 2. The next one is the first
    // column to its right, 2 + 10 = 12.
    EXPECT_EQ(GetPixel(dc, 6, 1), GetSysColor(c.background)) << c.item;
    EXPECT_EQ(GetPixel(dc, 12, 8), GetSysColor(c.background)) << c.item;  // 10 pixels wide
  }
  // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

// A stored watermark table with a record that has no id between named ones.
TEST_F(WatermarkDialogsTest, DeletingSeveralSkipsRecordsWithoutAnId) {
  // Built by hand, because Store writes an id with every record. The second record has none, and
  // the last has a 70-character name and no text.
  std::string table = StoredRecord({{1, Word(1)}, {2, std::string("A\0", 2)}, {3, std::string("a\0", 2)}}) +
                      StoredRecord({{2, std::string("Orphan\0", 7)}, {3, std::string("o\0", 2)}}) +
                      StoredRecord({{1, Word(3)}, {2, std::string("C\0", 2)}, {3, std::string("c\0", 2)}}) +
                      StoredRecord({{1, Word(4)}, {2, std::string(70, 'D') + std::string(1, '\0')}});
  standin::spooler::SetData("Office", "Watermark", REG_BINARY, table.data(), table.size());
  auto proc = DialogExport<DLGPROC>("fnWatermarkDelDlg");
  ASSERT_NE(proc, nullptr);
  HWND d = CreateDialogParamW(GetModuleHandleA("ZBQRN4DL.DLL"), MAKEINTRESOURCEW(5025), Frame(), proc, LPARAM(sheet_));
  ASSERT_NE(d, nullptr);
  windows_.insert(windows_.begin(), d);
  std::vector<std::string> listed;
  for (LRESULT i = 0, n = SendDlgItemMessageA(d, kDeleteList, LB_GETCOUNT, 0, 0); i < n; ++i) {
    // LB_GETTEXT is given no buffer size, so the buffer has to be longer than the longest entry.
    char text[128] = {};
    SendDlgItemMessageA(d, kDeleteList, LB_GETTEXT, WPARAM(i), LPARAM(text));
    listed.push_back(text);
  }
  EXPECT_EQ(listed, (std::vector<std::string>{"A", "C", std::string(63, 'D')}));
  // The list leaves out Orphan, so positions differ from the table: C is entry 1 but record 2,
  // counted from 0. Deleting by list position would hit Orphan instead.
  SendDlgItemMessageA(d, kDeleteList, LB_SETSEL, TRUE, 1);  // C
  SendDlgItemMessageA(d, kDeleteList, LB_SETSEL, TRUE, 2);  // the long name
  Png(d, "delete.png");
  Command(d, kDeleteButton, BN_CLICKED);
  // The record with the long name is gone although the list showed it cut to 63 characters. Orphan
  // stays because it was never offered.
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"A", "Orphan"}));
  EXPECT_EQ(SendDlgItemMessageA(d, kDeleteList, LB_GETCOUNT, 0, 0), 1);
  // Close ends with its own id; Esc with 2.
  std::string error;
  // The dialog is run modal from here on, because only then does DialogBoxParamW give back the
  // value it ended with.
  ASSERT_TRUE(standin::LoadInputScript("press 6263\n", &error)) << error;
  EXPECT_EQ(DialogBoxParamW(GetModuleHandleA("ZBQRN4DL.DLL"), MAKEINTRESOURCEW(5025), Frame(), proc, LPARAM(sheet_)),
            6263);
  ASSERT_TRUE(standin::LoadInputScript("key Esc\n", &error)) << error;
  EXPECT_EQ(DialogBoxParamW(GetModuleHandleA("ZBQRN4DL.DLL"), MAKEINTRESOURCEW(5025), Frame(), proc, LPARAM(sheet_)),
            IDCANCEL);
}

}  // namespace
}  // namespace zbtest
