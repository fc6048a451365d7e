// The watermark editor, with its live preview, and the watermark delete dialog.
//
// The editor works on one watermark at a time, named in the name list (each entry carries
// its watermark's id, the none entry 0); only OK stores, and only the watermark selected
// then. Ids come from the table as 16-bit numbers: the editor keeps the one it works on in
// 16 bits, and the SheetState's byte editorWatermarkId takes it only when it fits, so an
// id above 255 never stands for another watermark.
#include <dialogs/watermark_dialogs.h>

#include <common/callback_access.h>
#include <common/paper_format.h>
#include <dialogs/controls/custom_controls.h>
#include <dialogs/dialog_messages.h>
#include <dialogs/language_library.h>
#include <dialogs/page_frame.h>
#include <dialogs/page_settings.h>
#include <dialogs/window_helpers.h>
#include <ui/settings/locale_checks.h>
#include <win/controls.h>
#include <win/dialog.h>
#include <win/gdi.h>
#include <win/gdi_text.h>
#include <win/kernel.h>
#include <win/memory.h>
#include <win/messages.h>
#include <win/paint.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// Editor controls.
constexpr int kNew = 6435, kTextLabel = 6436, kText = 6437, kNameLabel = 6438, kNames = 6439, kFaceLabel = 6440,
              kFaces = 6441, kSizeLabel = 6442, kStyleLabel = 6443, kAngleLabel = 6444, kSize = 6445, kStyles = 6446,
              kAngles = 6447, kIntensity = 6448, kColourLabel = 6456, kColours = 6457, kSizeSpin = 6550,
              kPreviewFrame = 5132, kPreview = 5133;
// Delete dialog controls.
constexpr int kDeleteList = 6466, kDeleteButton = 6264;

// The "First" ids start runs of consecutive strings, each read as the first id plus an index:
// three angles, four styles and seven colours. Reordering a table below would put the wrong name
// on its value.
constexpr UINT kNoneString = 6141, kFirstAngleString = 6449, kFirstStyleString = 6452, kFirstColourString = 6458,
               kNameRefusedString = 6524;
constexpr WORD kPaperSetting = 2, kLanguageSetting = 13, kWatermarkSetting = 62;
// Byte offsets of the two 16-bit watermark ids in the job's setting record, read by JobWatermark.
constexpr size_t kFirstWatermarkOffset = 10, kSecondWatermarkOffset = 14;

constexpr int kFieldChars = 63;  // a 64-byte field with its NUL
constexpr int kFaceChars = 31;   // LF_FACESIZE with its NUL
constexpr int kMaxWatermarks = 255;
constexpr int kSmallestSize = 5, kLargestSize = 200;
constexpr int kLowestIntensity = 1, kHighestIntensity = 100;
constexpr int kLabelChars = 48;

// A COLORREF holds blue, green, red from the high byte down, so 0x0000FF is red and 0xFF0000 is
// blue. The index is both the list entry's item data and the offset of its name string.
constexpr COLORREF kColourTable[7] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00, 0xFF00FF, 0x00FFFF};
// Whole degrees, in the order of the angle strings. They are the angle list's item data; fonts
// hold ten times these.
constexpr int kAngleTable[3] = {0, 45, 90};

// Pairs of a control id and its help topic, ended by a pair of zeros. Controls that belong
// together, such as a label and its field, share a topic.
const DWORD kEditorHelp[] = {6435, 1820, 6436, 1821, 6437, 1821, 6438, 1822, 6439, 1822, 6440, 1823, 6441, 1823,
                             6442, 1824, 6443, 1825, 6444, 1826, 6445, 1824, 6550, 1824, 6446, 1825, 6447, 1826,
                             6448, 1827, 5132, 1828, 5133, 1828, 6456, 1829, 6457, 1829, 0,    0};
const DWORD kDeleteHelp[] = {6263, 1830, 6264, 1831, 6466, 1832, 6465, 1832, 0, 0};

// The fields that follow the name: disabled while the none entry is chosen.
constexpr int kFields[] = {kTextLabel, kText, kFaceLabel, kFaces, kSizeLabel, kStyleLabel, kAngleLabel, kSize,
                           kSizeSpin, kStyles, kAngles, kIntensity, kColourLabel, kColours};

// What the editor keeps: the preview record the control reads (first, so that the
// dialog's user data is its address), and the id being edited.
struct EditorRecord {
  WatermarkPreviewRecord preview;
  WORD workingId;
};

// Null before WM_INITDIALOG has stored the record and again after WM_DESTROY, so callers must test
// it.
EditorRecord* EditorOf(HWND dialog) { return reinterpret_cast<EditorRecord*>(GetWindowLongW(dialog, DWL_USER)); }

LRESULT Send(HWND dialog, int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendDlgItemMessageA(dialog, id, message, wParam, lParam);
}

// A string the library lacks comes back empty, because the buffer starts zeroed.
std::string LanguageString(UINT id) {
  char text[128] = {};
  LoadStringA(LanguageLibrary(), id, text, int(sizeof text));
  return text;
}

// A list entry's text, read by its length first and cut to a 64-byte field.
std::string ComboText(HWND dialog, int id, int index) {
  // CB_ERR is negative, so an index outside the list, such as -1 for no selection, gives an empty
  // text.
  LRESULT length = Send(dialog, id, CB_GETLBTEXTLEN, WPARAM(index));
  if (length < 0) return {};
  std::string text(size_t(length) + 1, '\0');
  LRESULT got = Send(dialog, id, CB_GETLBTEXT, WPARAM(index), LPARAM(text.data()));
  text.resize(got < 0 ? 0 : size_t(got));
  if (text.size() > size_t(kFieldChars)) text.resize(kFieldChars);
  return text;
}

std::string ItemText(HWND dialog, int id, int chars) {
  std::string text(size_t(chars) + 1, '\0');
  int n = GetDlgItemTextA(dialog, id, text.data(), chars + 1);
  text.resize(n > 0 ? size_t(n) : 0);
  return text;
}

int Selected(HWND dialog, int id) { return int(Send(dialog, id, CB_GETCURSEL)); }
// Answers CB_ERR, which is -1, without a selection. A style entry marked as missing also has -1 as
// its data, so the two can't be told apart here. Data 0 is a real answer: the none entry, black,
// or the angle 0.
LRESULT SelectedData(HWND dialog, int id) {
  int sel = Selected(dialog, id);
  return sel < 0 ? CB_ERR : Send(dialog, id, CB_GETITEMDATA, WPARAM(sel));
}

// The combo entry whose item data is `data`; -1 when none.
int FindData(HWND dialog, int id, LRESULT data) {
  int count = int(Send(dialog, id, CB_GETCOUNT));
  for (int i = 0; i < count; ++i)
    if (Send(dialog, id, CB_GETITEMDATA, WPARAM(i)) == data) return i;
  return -1;
}

// The name list and the New button are not in the list of fields, so another watermark can be
// picked or made while the none entry is chosen.
void EnableFields(HWND dialog, bool on) {
  for (int id : kFields) EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE);
}

// Copies a text into a fixed field, cut to leave its NUL.
template <size_t N>
void CopyField(char (&field)[N], const char* text, size_t limit = N - 1) {
  // At most N - 1 bytes are taken, so a 64-byte field gets 63 and its NUL. The field is cleared
  // first, leaving no remains of a longer earlier text behind the new one.
  size_t n = strnlen(text, limit < N - 1 ? limit : N - 1);
  memset(field, 0, N);
  memcpy(field, text, n);
}

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// The printer's information context, for its faces.
HDC PrinterContext(const SheetState* sheet) {
  // The caller deletes the context. Null means no printer name or no context, and the lists that
  // depend on it then stay without faces or styles.
  if (!sheet->printerNameW) return nullptr;
  return CreateICW(u"WINSPOOL", sheet->printerNameW, nullptr, reinterpret_cast<const DEVMODEW*>(sheet->devmode));
}

// Face list.
struct FaceFill {
  HWND dialog;
  // Whether the printer's own fonts are listed beside the TrueType ones. It comes from the
  // language setting.
  bool deviceFaces;
};
// Answers 1 even for a face it skips, since 0 would end the enumeration. Raster faces are left
// out, and so is a name that is already in the list.
int CALLBACK AddFace(const LOGFONTA* font, const TEXTMETRICA*, DWORD type, LPARAM parameter) {
  auto* fill = reinterpret_cast<FaceFill*>(parameter);
  if (type & RASTER_FONTTYPE) return 1;
  if (!(type & TRUETYPE_FONTTYPE) && !((type & DEVICE_FONTTYPE) && fill->deviceFaces)) return 1;
  char face[kFaceChars + 1];
  CopyField(face, font->lfFaceName);
  if (!face[0] || Send(fill->dialog, kFaces, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(face)) != CB_ERR) return 1;
  LRESULT at = Send(fill->dialog, kFaces, CB_ADDSTRING, 0, LPARAM(face));
  // Character set and pitch are packed into one number: 134 and 0x31 give 134 * 256 + 49 = 34353.
  // The readers take them apart again with a shift by 8 and a cast to a byte.
  if (at >= 0) Send(fill->dialog, kFaces, CB_SETITEMDATA, WPARAM(at), LPARAM(font->lfCharSet * 256 + font->lfPitchAndFamily));
  return 1;
}

void FillFaces(HWND dialog, const SheetState* sheet) {
  Send(dialog, kFaces, CB_RESETCONTENT);
  HDC ic = PrinterContext(sheet);
  if (!ic) return;
  FaceFill fill{dialog, SettingValueOr(sheet, kLanguageSetting, 0) == 2};
  // With a null face name the enumeration gives a font for each face, not each style. Styles are
  // asked for separately, once a face is known.
  EnumFontsA(ic, nullptr, AddFace, LPARAM(&fill));
  DeleteDC(ic);
}

// Styles: the entries of the styles the face has, each with (weight << 16) + italic.
int CALLBACK MarkStyle(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM parameter) {
  HWND dialog = reinterpret_cast<HWND>(parameter);
  // The entry number is 0 for plain, 1 for italic, 2 for bold and 3 for bold italic, with bold
  // starting at weight 500. A font of weight 700 in italic marks entry 3 with (700 << 16) + 1 =
  // 45875201. The entries must therefore still stand in the order they were added.
  int entry = (font->lfWeight >= 500 ? 2 : 0) + (font->lfItalic ? 1 : 0);
  Send(dialog, kStyles, CB_SETITEMDATA, WPARAM(entry), LPARAM((font->lfWeight << 16) + (font->lfItalic ? 1 : 0)));
  return 1;
}

// Adds all four styles marked -1, lets MarkStyle overwrite the ones the face has, and deletes
// those still at -1. Without a face name or a printer context nothing is marked and the list ends
// empty.
void FillStyles(HWND dialog, const SheetState* sheet, const LOGFONTA& font) {
  Send(dialog, kStyles, CB_RESETCONTENT);
  for (UINT i = 0; i < 4; ++i) {
    std::string name = LanguageString(kFirstStyleString + i);
    LRESULT at = Send(dialog, kStyles, CB_ADDSTRING, 0, LPARAM(name.c_str()));
    Send(dialog, kStyles, CB_SETITEMDATA, WPARAM(at), LPARAM(-1));
  }
  char face[kFaceChars + 1];
  CopyField(face, font.lfFaceName);
  if (HDC ic = face[0] ? PrinterContext(sheet) : nullptr) {
    EnumFontsA(ic, face, MarkStyle, LPARAM(dialog));
    DeleteDC(ic);
  }
  // Deleting from the end keeps the indexes of the entries still to be tested.
  for (int i = 3; i >= 0; --i)
    if (Send(dialog, kStyles, CB_GETITEMDATA, WPARAM(i)) == LRESULT(-1)) Send(dialog, kStyles, CB_DELETESTRING, WPARAM(i));
  // The match needs the exact weight as well as the italic flag, so a font of weight 600 does not
  // find an entry of 700. The first style is selected then.
  int match = FindData(dialog, kStyles, LRESULT((font.lfWeight << 16) + (font.lfItalic ? 1 : 0)));
  Send(dialog, kStyles, CB_SETCURSEL, WPARAM(match >= 0 ? match : 0));
}

void FillColours(HWND dialog, COLORREF colour) {
  Send(dialog, kColours, CB_RESETCONTENT);
  for (int i = 0; i < 7; ++i) {
    std::string name = LanguageString(kFirstColourString + UINT(i));
    LRESULT at = Send(dialog, kColours, CB_ADDSTRING, 0, LPARAM(name.c_str()));
    Send(dialog, kColours, CB_SETITEMDATA, WPARAM(at), LPARAM(i));
    // A colour outside the table selects nothing, and the readers of the selection then take
    // black.
    if (kColourTable[i] == colour) Send(dialog, kColours, CB_SETCURSEL, WPARAM(at));
  }
}

// The number and the spin bar's position are set together, so that they agree. Writing the field
// also brings its EN_UPDATE, and with it a new preview.
void SetSize(HWND dialog, int size) {
  size = Clamp(size, kSmallestSize, kLargestSize);
  SetDlgItemInt(dialog, kSize, UINT(size), FALSE);
  SetScrollPos(GetDlgItem(dialog, kSizeSpin), SB_CTL, size, TRUE);
}

// The size field's number, limited to 5 to 200.
int FieldSize(HWND dialog) {
  BOOL read = FALSE;
  int size = int(GetDlgItemInt(dialog, kSize, &read, FALSE));
  // An empty or unreadable field counts as 0 and so gives the smallest size, 5.
  return Clamp(read ? size : 0, kSmallestSize, kLargestSize);
}

// Size, angle, styles and colours from a font and a colour.
void FillFromFont(HWND dialog, const SheetState* sheet, const LOGFONTA& font, COLORREF colour) {
  char face[kFaceChars + 1];
  CopyField(face, font.lfFaceName);
  // The face list must be filled before this runs, since a face can only be selected from what is
  // there.
  Send(dialog, kFaces, CB_SELECTSTRING, WPARAM(-1), LPARAM(face));
  // Fonts here are 20 height units to one unit of size, so 1440 and -1440 both show as 72.
  LONG height = font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
  SetSize(dialog, int(height / 20));
  int angle = NormalisedWatermarkAngle(font.lfEscapement);
  // The list offers only 0, 45 and 90. An escapement of 300, which is 30 degrees, is not found and
  // shows as 45.
  int entry = FindData(dialog, kAngles, angle);
  Send(dialog, kAngles, CB_SETCURSEL, WPARAM(entry >= 0 ? entry : FindData(dialog, kAngles, 45)));
  FillStyles(dialog, sheet, font);
  FillColours(dialog, colour);
}

}  // namespace

// Sets the text, colour, intensity and font only; id, name and `notRead` stay as the caller left
// them. The height of 1440 shows as size 72, and the escapement of 450 tenths of a degree as 45.
void DefaultWatermark(WatermarkDefinition* w) {
  memset(w->text, 0, sizeof w->text);
  w->colour = 0;
  w->intensity = 4;
  w->font = LOGFONTA{};
  w->font.lfHeight = 1440;
  w->font.lfEscapement = w->font.lfOrientation = 450;
  w->font.lfWeight = 400;
  // The default face depends on the double-byte code page. The font was cleared above, so a case
  // that sets nothing leaves the name empty and the numbers 0.
  switch (GetDbcsCodePage()) {
    case 932: break;  // face, character set and pitch stay empty
    case 936:
      strcpy(w->font.lfFaceName, "\xCB\xCE\xCC\xE5");
      w->font.lfCharSet = 134;
      w->font.lfPitchAndFamily = 0x31;
      break;
    case 949:
      strcpy(w->font.lfFaceName, "\xB9\xD9\xC5\xC1\xC3\xBC");
      w->font.lfCharSet = 129;
      w->font.lfPitchAndFamily = 0x31;
      break;
    case 950:
      strcpy(w->font.lfFaceName, "\xB7\x73\xB2\xD3\xA9\xFA\xC5\xE9");
      w->font.lfCharSet = 136;
      w->font.lfPitchAndFamily = 0x32;
      break;
    default:
      strcpy(w->font.lfFaceName, "Arial");
      w->font.lfCharSet = 0;
      w->font.lfPitchAndFamily = 0x22;
      break;
  }
}

namespace {

// Fills the fields from the stored watermark, or from the defaults for id 0, an unknown id or a
// sheet without the access function. It doesn't refresh the preview as its last step, so callers
// run UpdatePreview once the fields are complete.
void LoadWatermark(HWND dialog, EditorRecord* editor, WORD id) {
  SheetState* sheet = editor->preview.sheet;
  WatermarkDefinition w{};
  w.notRead = sizeof w;
  w.id = id;
  WORD found = 0;
  PFN_CallBackAccess access = FindCallBackAccess(sheet);
  if (id && access) access(sheet, kCbaGetWatermark, &w, &found);
  if (!id || !found) DefaultWatermark(&w);
  // Both texts are ended here before they are used as strings, whatever the access function filled
  // in.
  w.text[sizeof w.text - 1] = 0;
  w.font.lfFaceName[sizeof w.font.lfFaceName - 1] = 0;
  SetDlgItemTextA(dialog, kText, w.text);
  // The none entry leaves the intensity bar where it is.
  if (id) SetScrollPos(GetDlgItem(dialog, kIntensity), SB_CTL, Clamp(w.intensity, kLowestIntensity, kHighestIntensity), TRUE);
  FillFromFont(dialog, sheet, w.font, w.colour);
}

// Gathers the controls' state into the record the preview control reads, then has it repainted. It
// can run while the dialog is still being filled, because setting a field notifies the dialog, so
// a missing selection is allowed for: the colour becomes black, while style, angle and face keep
// their previous values.
void UpdatePreview(HWND dialog) {
  EditorRecord* editor = EditorOf(dialog);
  if (!editor) return;
  WatermarkPreviewRecord& p = editor->preview;
  LRESULT colour = SelectedData(dialog, kColours);
  p.colour = colour >= 0 && colour < 7 ? kColourTable[colour] : 0;
  p.lightness = WORD(GetScrollPos(GetDlgItem(dialog, kIntensity), SB_CTL));
  LRESULT style = SelectedData(dialog, kStyles);
  // Takes the style's number apart: 45875201 gives weight 700 from the high half and italic 1 from
  // the low byte.
  if (style != CB_ERR && style != LRESULT(-1)) {
    p.font.lfItalic = BYTE(style & 0xFF);
    p.font.lfWeight = LONG(DWORD(style) >> 16);
  }
  LRESULT angle = SelectedData(dialog, kAngles);
  // Degrees become the tenths of a degree that a font uses: 45 becomes 450.
  if (angle != CB_ERR) p.font.lfEscapement = p.font.lfOrientation = LONG(angle * 10);
  int face = Selected(dialog, kFaces);
  if (face >= 0) {
    std::string name = ComboText(dialog, kFaces, face);
    CopyField(p.font.lfFaceName, name.c_str());
    LRESULT data = Send(dialog, kFaces, CB_GETITEMDATA, WPARAM(face));
    p.font.lfCharSet = BYTE(data >> 8);
    p.font.lfPitchAndFamily = BYTE(data);
  }
  BOOL read = FALSE;
  int size = int(GetDlgItemInt(dialog, kSize, &read, FALSE));
  if (!read) size = 0;
  SetScrollPos(GetDlgItem(dialog, kSizeSpin), SB_CTL, size, TRUE);
  // The record's height is the size itself, -72 for 72, where the stored font has 20 times that.
  // Only this value is limited to 5 to 200. The typed text is left alone, or the "1" of "120"
  // would turn into 5 while the user is typing.
  p.font.lfHeight = -Clamp(size, kSmallestSize, kLargestSize);
  InvalidateRect(GetDlgItem(dialog, kPreview), nullptr, TRUE);
}

void SetWorkingId(EditorRecord* editor, WORD id) {
  editor->workingId = id;
  // A plain cast would turn id 300 into 44, another watermark's number; 0 is stored instead.
  editor->preview.sheet->editorWatermarkId = id <= kMaxWatermarks ? BYTE(id) : 0;
}

// Name list: the stored watermarks, then the none entry on top; the entry of the working
// id selected.
void FillNames(HWND dialog, EditorRecord* editor) {
  SheetState* sheet = editor->preview.sheet;
  Send(dialog, kNames, CB_RESETCONTENT);
  WORD count = 0;
  void* ids = nullptr;
  void* names = nullptr;
  if (PFN_CallBackAccess access = FindCallBackAccess(sheet)) {
    ListRequest request{&ids, &names};
    access(sheet, kCbaListWatermarks, &request, &count);
  }
  // The names lie one after another, each with its own NUL, in the order of the ids. A name is cut
  // for the list, but the step to the next uses its full length.
  const char* name = static_cast<const char*>(names);
  for (WORD i = 0; i < count && ids && name; ++i) {
    std::string text(name, strnlen(name, kFieldChars));
    LRESULT at = Send(dialog, kNames, CB_ADDSTRING, 0, LPARAM(text.c_str()));
    Send(dialog, kNames, CB_SETITEMDATA, WPARAM(at), LPARAM(static_cast<const WORD*>(ids)[i]));
    name += strlen(name) + 1;
  }
  for (void* list : {ids, names})
    if (list) {
      // The caller owns both blocks and has only their addresses. The handle is looked up from the
      // address, then unlocked and freed.
      HGLOBAL block = GlobalHandle(list);
      GlobalUnlock(block);
      GlobalFree(block);
    }
  EnableWindow(GetDlgItem(dialog, kNew), count < kMaxWatermarks ? TRUE : FALSE);
  std::string none = "(" + LanguageString(kNoneString) + ")";
  // Inserted at index 0 after the others, so it stands on top of the list however they were
  // ordered.
  Send(dialog, kNames, CB_INSERTSTRING, 0, LPARAM(none.c_str()));
  Send(dialog, kNames, CB_SETITEMDATA, 0, 0);
  int entry = FindData(dialog, kNames, editor->workingId);
  // The job may name a watermark that is no longer stored. The editor then falls back to the none
  // entry, and the working id must follow the selection.
  if (entry < 0) {
    entry = 0;
    SetWorkingId(editor, 0);
  }
  Send(dialog, kNames, CB_SETCURSEL, WPARAM(entry));
}

// The watermark the sheet's job names first, else second.
WORD JobWatermark(const SheetState* sheet) {
  const SettingRecordHeader* record = WorkingSetting(sheet, kWatermarkSetting);
  // Both ids must lie within the record: the second ends at byte 14 + 2 = 16, so a shorter record
  // names no watermark. The ids are copied out by bytes and need no alignment.
  if (!record || record->size < kSecondWatermarkOffset + 2) return 0;
  WORD first, second;
  memcpy(&first, reinterpret_cast<const BYTE*>(record) + kFirstWatermarkOffset, 2);
  memcpy(&second, reinterpret_cast<const BYTE*>(record) + kSecondWatermarkOffset, 2);
  return first ? first : second;
}

void SetPaperSize(EditorRecord* editor) {
  SheetState* sheet = editor->preview.sheet;
  typedef WORD(WINAPI * GetPaperFormatProc)(LPCSTR, HANDLE, PaperFormat*, const DriverDevmode*, SHORT, SHORT, SHORT,
                                            WORD, WORD);
  auto get = reinterpret_cast<GetPaperFormatProc>(
      reinterpret_cast<void*>(GetProcAddress(sheet->interfaceModule, "GetPaperFormat")));
  if (!get) return;  // the size stays 0: the preview draws nothing
  PaperFormat format{};
  WORD paper = SettingValueOr(sheet, kPaperSetting, 1);
  if (get(sheet->printerNameA, sheet->printer, &format, sheet->devmode, SHORT(paper), 1, 0, 1200, 0)) {
    // The size is asked for at 1200 units to the inch and kept at 25400 to the inch, which is
    // micrometres. A width of 10200 becomes 10200 * 25400 / 1200 = 215900, the same as the
    // fallback below, which is 8.5 by 11 inches.
    editor->preview.paperWidth = MulDiv(format.paperWidth, 25400, 1200);
    editor->preview.paperHeight = MulDiv(format.paperHeight, 25400, 1200);
  } else {
    editor->preview.paperWidth = 215900;
    editor->preview.paperHeight = 279400;
  }
}

// The order matters: the record is stored before anything can notify the dialog, the lists are
// filled before LoadWatermark selects from them, and FillNames settles the working id before it is
// loaded.
BOOL StartEditor(HWND dialog, LPARAM parameter) {
  auto* sheet = reinterpret_cast<SheetState*>(parameter);
  // Zeroed memory, so the paper size starts at 0 and the text empty. Once stored as the dialog's
  // user data it is freed in WM_DESTROY. The failing path frees it here, with the user data still
  // null, so it is not freed twice.
  auto* editor = static_cast<EditorRecord*>(LocalAlloc(LPTR, sizeof(EditorRecord)));
  if (!editor || !IsValidSheetState(sheet)) {
    if (editor) LocalFree(editor);
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  editor->preview.sheet = sheet;
  SetWindowLongW(dialog, DWL_USER, LONG(reinterpret_cast<uintptr_t>(editor)));
  SetPaperSize(editor);
  Send(dialog, kPreview, WM_USER, 0, LPARAM(&editor->preview));
  Send(dialog, kPreview, WM_USER + 1);
  CentreOnWidestAncestor(dialog);
  // Set before FillNames, which selects the entry of this id.
  SetWorkingId(editor, JobWatermark(sheet));
  InheritParentFont(dialog);
  // The ranges come before the positions, because a scroll bar keeps a position within its range.
  SetScrollRange(GetDlgItem(dialog, kIntensity), SB_CTL, kLowestIntensity, kHighestIntensity, FALSE);
  SetScrollRange(GetDlgItem(dialog, kSizeSpin), SB_CTL, kSmallestSize, kLargestSize, FALSE);
  // Three digits are enough for the largest size, 200. The two texts are limited to what their
  // 64-byte fields hold.
  Send(dialog, kSize, EM_LIMITTEXT, 3);
  Send(dialog, kText, EM_LIMITTEXT, kFieldChars);
  Send(dialog, kNames, CB_LIMITTEXT, kFieldChars);
  for (int i = 0; i < 3; ++i) {
    std::string name = LanguageString(kFirstAngleString + UINT(i));
    LRESULT at = Send(dialog, kAngles, CB_ADDSTRING, 0, LPARAM(name.c_str()));
    Send(dialog, kAngles, CB_SETITEMDATA, WPARAM(at), LPARAM(kAngleTable[i]));
  }
  FillNames(dialog, editor);
  FillFaces(dialog, sheet);
  LoadWatermark(dialog, editor, editor->workingId);
  std::string text = ItemText(dialog, kText, kFieldChars);
  CopyField(editor->preview.text, text.c_str());
  UpdatePreview(dialog);
  if (SelectedData(dialog, kNames) == 0) EnableFields(dialog, false);
  SetFocus(GetDlgItem(dialog, kNames));
  // FALSE, because the focus was set here and the dialog manager must not move it.
  return FALSE;
}

// Adds a nameless entry under the smallest unused id and edits that. New is disabled and not
// enabled again here, so one run of the editor adds at most one watermark. Nothing is stored until
// OK.
void NewWatermark(HWND dialog, EditorRecord* editor) {
  EnableWindow(GetDlgItem(dialog, kNew), FALSE);
  WORD id = 0;
  // With ids 1, 2 and 4 in the list the loop stops at 3. The test covers the whole list, so the
  // new entry can't take over a stored watermark. No free id leaves the editor as it was.
  for (WORD candidate = 1; candidate <= kMaxWatermarks && !id; ++candidate)
    if (FindData(dialog, kNames, candidate) < 0) id = candidate;
  if (!id) return;
  LRESULT at = Send(dialog, kNames, CB_ADDSTRING, 0, LPARAM(""));
  Send(dialog, kNames, CB_SETITEMDATA, WPARAM(at), LPARAM(id));
  Send(dialog, kNames, CB_SETCURSEL, WPARAM(at));
  SetWorkingId(editor, id);
  memset(editor->preview.text, 0, sizeof editor->preview.text);
  EnableFields(dialog, true);
  LoadWatermark(dialog, editor, id);  // no watermark has it yet: the defaults
  UpdatePreview(dialog);
  SetFocus(GetDlgItem(dialog, kNames));
}

void NameChosen(HWND dialog, EditorRecord* editor) {
  LRESULT data = SelectedData(dialog, kNames);
  if (data == CB_ERR) return;
  WORD id = WORD(data);
  // Picking the entry already being edited doesn't load it again, which would throw away changes
  // not stored yet. Picking another one does drop them.
  if (id != editor->workingId) {
    SetWorkingId(editor, id);
    EnableFields(dialog, id != 0);
    LoadWatermark(dialog, editor, id);
  }
  UpdatePreview(dialog);
}

// The user typed into the name field: the entry being edited takes the typed name; the
// none entry keeps its own.
void NameTyped(HWND dialog, EditorRecord* editor) {
  // A selection means that the name was picked from the list and not typed; typing leaves the edit
  // field without one.
  if (Selected(dialog, kNames) >= 0) return;
  int entry = FindData(dialog, kNames, editor->workingId);
  if (entry < 0) return;
  std::string typed = ItemText(dialog, kNames, kFieldChars), current = ComboText(dialog, kNames, entry);
  if (editor->workingId == 0) {
    SetDlgItemTextA(dialog, kNames, current.c_str());
    return;
  }
  if (typed == current) return;
  // A combo box can't change an entry's text, so the entry is replaced at the same index. The new
  // one starts without the id and the selection, and both are given back.
  Send(dialog, kNames, CB_DELETESTRING, WPARAM(entry));
  LRESULT at = Send(dialog, kNames, CB_INSERTSTRING, WPARAM(entry), LPARAM(typed.c_str()));
  Send(dialog, kNames, CB_SETITEMDATA, WPARAM(at), LPARAM(editor->workingId));
  Send(dialog, kNames, CB_SETCURSEL, WPARAM(at));
}

// A new face may have other styles, so the styles must be listed again. The present size, style,
// angle and colour are packed into a font and passed through FillFromFont, which selects them
// again where the new face allows.
void FaceChosen(HWND dialog, EditorRecord* editor) {
  int face = Selected(dialog, kFaces);
  if (face < 0) return;
  LOGFONTA font{};
  std::string name = ComboText(dialog, kFaces, face);
  CopyField(font.lfFaceName, name.c_str());
  LRESULT data = Send(dialog, kFaces, CB_GETITEMDATA, WPARAM(face));
  font.lfCharSet = BYTE(data >> 8);
  font.lfPitchAndFamily = BYTE(data);
  // The same 20 units that FillFromFont divides by: size 72 becomes -1440 and comes back as 72.
  font.lfHeight = -FieldSize(dialog) * 20;
  LRESULT style = SelectedData(dialog, kStyles);
  if (style != CB_ERR && style != LRESULT(-1)) {
    font.lfWeight = LONG(DWORD(style) >> 16);
    font.lfItalic = BYTE(style & 0xFF);
  } else {
    font.lfWeight = 400;
  }
  LRESULT angle = SelectedData(dialog, kAngles);
  font.lfEscapement = font.lfOrientation = LONG((angle == CB_ERR ? 45 : angle) * 10);
  LRESULT colour = SelectedData(dialog, kColours);
  FillFromFont(dialog, editor->preview.sheet, font, colour >= 0 && colour < 7 ? kColourTable[colour] : 0);
  UpdatePreview(dialog);
}

// Writes the limited number back once typing is over: 3 becomes 5 and 999 becomes 200.
void SizeLeft(HWND dialog) {
  SetSize(dialog, FieldSize(dialog));
}

// Strips spaces only, not tabs. A text of nothing but spaces becomes empty, which
// IsStorableWatermarkName then refuses.
std::string Trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The warning names the field by its own label, with the mnemonic marks taken out. The dialog
// stays open with the name ready to be corrected.
void RefuseName(HWND dialog) {
  WCHAR label[kLabelChars + 1] = {};
  LabelWithoutMnemonics(dialog, kNameLabel, label, kLabelChars + 1);
  ShowWarningBox(dialog, kNameRefusedString, label);
  SetFocus(GetDlgItem(dialog, kNames));
}

void StoreAndEnd(HWND dialog, EditorRecord* editor) {
  // The none entry has nothing to store, but the dialog still ends with OK.
  if (editor->workingId == 0) {
    EndDialog(dialog, IDOK);
    return;
  }
  // Enter moves no focus: what losing it would have done to the name and the size is
  // done here.
  NameTyped(dialog, editor);
  SizeLeft(dialog);
  std::string name = Trimmed(ItemText(dialog, kNames, kFieldChars));
  int matches = 0, match = -1;
  int count = int(Send(dialog, kNames, CB_GETCOUNT));
  // Names are compared without case or outer spaces. The edited entry carries the typed name by
  // now and counts as one match, so a second match means that another entry has the same name.
  // "Draft" is refused beside "DRAFT", for instance.
  for (int i = 0; i < count; ++i)
    if (strcasecmp(Trimmed(ComboText(dialog, kNames, i)).c_str(), name.c_str()) == 0) ++matches, match = i;
  if (!IsStorableWatermarkName(name.c_str()) || matches != 1) {
    RefuseName(dialog);
    return;
  }
  WatermarkDefinition w{};
  w.notRead = sizeof w;
  CopyField(w.name, name.c_str());
  w.font.lfHeight = -FieldSize(dialog) * 20;
  std::string text = ItemText(dialog, kText, kFieldChars);
  CopyField(w.text, text.c_str());
  // Without a text only the name and the height are filled in. The id stays 0, as do the colour,
  // the intensity and the rest of the font.
  if (!text.empty()) {
    // The single match is the entry being edited, so its item data is the id to store under.
    w.id = WORD(Send(dialog, kNames, CB_GETITEMDATA, WPARAM(match)));
    LRESULT colour = SelectedData(dialog, kColours);
    w.colour = colour >= 0 && colour < 7 ? kColourTable[colour] : 0;
    w.intensity = WORD(GetScrollPos(GetDlgItem(dialog, kIntensity), SB_CTL));
    LRESULT style = SelectedData(dialog, kStyles);
    if (style != CB_ERR && style != LRESULT(-1)) {
      w.font.lfWeight = LONG(DWORD(style) >> 16);
      w.font.lfItalic = BYTE(style & 0xFF);
    }
    LRESULT angle = SelectedData(dialog, kAngles);
    if (angle != CB_ERR) w.font.lfEscapement = w.font.lfOrientation = LONG(angle * 10);
    int face = Selected(dialog, kFaces);
    if (face >= 0) {
      std::string faceName = ComboText(dialog, kFaces, face);
      CopyField(w.font.lfFaceName, faceName.c_str());
      LRESULT data = Send(dialog, kFaces, CB_GETITEMDATA, WPARAM(face));
      w.font.lfCharSet = BYTE(data >> 8);
      w.font.lfPitchAndFamily = BYTE(data);
    }
  }
  SheetState* sheet = editor->preview.sheet;
  if (PFN_CallBackAccess access = FindCallBackAccess(sheet)) access(sheet, kCbaSetWatermark, &w, nullptr);
  EndDialog(dialog, IDOK);
}

// A scroll bar control only reports what the user does. The new position is worked out, limited
// and set here, or the thumb would spring back.
void IntensityScrolled(HWND dialog, WPARAM wParam) {
  HWND bar = GetDlgItem(dialog, kIntensity);
  int pos = GetScrollPos(bar, SB_CTL), next = pos;
  switch (LOWORD(wParam)) {
    case SB_LINELEFT: next = pos - 1; break;
    case SB_LINERIGHT: next = pos + 1; break;
    case SB_PAGELEFT: next = pos - 4; break;
    case SB_PAGERIGHT: next = pos + 4; break;
    case SB_THUMBTRACK:
    // The thumb's position comes in the high word of wParam. The range of 1 to 100 fits its 16
    // bits.
    case SB_THUMBPOSITION: next = SHORT(HIWORD(wParam)); break;
    case SB_LEFT: next = kLowestIntensity; break;
    case SB_RIGHT: next = kHighestIntensity; break;
    default: return;
  }
  next = Clamp(next, kLowestIntensity, kHighestIntensity);
  // At the end of the range a further step changes nothing: from 1, a step left gives 0, is
  // limited to 1 and needs no repaint.
  if (next == pos) return;
  SetScrollPos(bar, SB_CTL, next, TRUE);
  UpdatePreview(dialog);
}

// Up means larger here, although a vertical bar's position falls when it is scrolled up. The
// result may leave the range, such as 195 + 10 = 205, and SetSize limits it to 200.
void SizeScrolled(HWND dialog, WPARAM wParam) {
  int size = FieldSize(dialog);
  switch (LOWORD(wParam)) {
    case SB_LINEUP: size += 1; break;
    case SB_LINEDOWN: size -= 1; break;
    case SB_PAGEUP: size += 10; break;
    case SB_PAGEDOWN: size -= 10; break;
    case SB_TOP: size = kLargestSize; break;
    case SB_BOTTOM: size = kSmallestSize; break;
    default: return;
  }
  SetSize(dialog, size);
}

// The colour list's items: a swatch of the colour and the name beside it.
void DrawColourItem(const DRAWITEMSTRUCT* d) {
  // An item id of -1 means that the list is empty and there is no item to draw.
  if (d->itemID == UINT(-1)) return;
  int background = COLOR_WINDOW, foreground = COLOR_WINDOWTEXT;
  // The first state that applies wins, so a disabled item is drawn grey even when it is also
  // selected.
  if (d->itemState & ODS_DISABLED) {
    background = COLOR_BTNFACE;
    foreground = COLOR_GRAYTEXT;
  } else if (d->itemState & ODS_FOCUS) {
    background = COLOR_HIGHLIGHT;
    foreground = COLOR_WINDOW;
  } else if (d->itemState & ODS_SELECTED) {
    background = COLOR_HIGHLIGHT;
    foreground = COLOR_HIGHLIGHTTEXT;
  }
  FillRect(d->hDC, &d->rcItem, GetSysColorBrush(background));
  // Item data is unsigned, so a value of -1 is also above 6 and falls back to black. The table is
  // not read beyond its end.
  ULONG_PTR index = d->itemData < 7 ? d->itemData : 0;
  RECT swatch{d->rcItem.left + 2, d->rcItem.top + 2, d->rcItem.left + 12, d->rcItem.bottom - 2};
  HBRUSH brush = CreateSolidBrush(kColourTable[index]);
  FillRect(d->hDC, &swatch, brush);
  DeleteObject(brush);
  char text[64] = {};
  SendMessageA(d->hwndItem, CB_GETLBTEXT, d->itemID, LPARAM(text));
  // The swatch is 10 pixels wide with 2 before it, and the name starts 14 after it: for an item at
  // 0 the swatch covers 2 to 12 and the text begins at 26.
  RECT at{swatch.right + 14, d->rcItem.top, d->rcItem.right, d->rcItem.bottom};
  SetBkMode(d->hDC, TRANSPARENT);
  SetTextColor(d->hDC, GetSysColor(foreground));
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(d->hwndItem, WM_GETFONT, 0, 0));
  HGDIOBJ old = font ? SelectObject(d->hDC, font) : nullptr;
  DrawTextA(d->hDC, text, -1, &at, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  if (old) SelectObject(d->hDC, old);
}

// A black frame one pixel outside the preview control.
void FramePreview(HWND dialog) {
  PAINTSTRUCT ps;
  // BeginPaint and EndPaint run even when there is no preview control. Without them the area would
  // stay invalid and WM_PAINT would come again and again.
  HDC dc = BeginPaint(dialog, &ps);
  HWND preview = GetDlgItem(dialog, kPreview);
  if (preview) {
    RECT r;
    GetWindowRect(preview, &r);
    // Turns the screen rectangle into the dialog's client coordinates, both corners in one call.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    InflateRect(&r, 1, 1);
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
  EndPaint(dialog, &ps);
}

// Delete dialog.

// The name of the current record's field, read by the field's length (the step word
// before its data) and cut to a 64-byte field.
std::string FieldName(const BYTE* data) {
  WORD step;
  memcpy(&step, data - 2, 2);
  // The step word counts 5 bytes beyond the field's data, so a step of 15 means 10 bytes. A step
  // of 5 or less gives an empty name and keeps the subtraction from going below zero. The name
  // also ends at a NUL before that length.
  size_t length = step > 5 ? step - 5 : 0;
  return std::string(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), std::min<size_t>(length, kFieldChars)));
}

// Lists the records that have an id, each with its own position in the walk.
void FillDeleteList(HWND dialog, SheetState* sheet) {
  SendDlgItemMessageA(dialog, kDeleteList, LB_RESETCONTENT, 0, 0);
  PFN_CallBackAccess access = FindCallBackAccess(sheet);
  if (!access) return;
  PrinterDataTable* table = nullptr;
  access(sheet, kCbaOpenWatermarkTable, nullptr, &table);
  if (!table) return;
  WORD more = 1;
  // The position counts the records that are not listed too, because DeleteSelected finds a record
  // by counting steps through the whole table. With no id in the middle one of three records, the
  // list holds positions 0 and 2.
  for (DWORD position = 0; more; ++position) {
    const BYTE* id = nullptr;
    const BYTE* name = nullptr;
    WatermarkFieldRequest request{table, {&id, &name, nullptr, nullptr, nullptr, nullptr}, {0, 0, 0}};
    access(sheet, kCbaGetWatermarkFields, &request, nullptr);
    if (id && name) {
      std::string text = FieldName(name);
      LRESULT at = SendDlgItemMessageA(dialog, kDeleteList, LB_ADDSTRING, 0, LPARAM(text.c_str()));
      SendDlgItemMessageA(dialog, kDeleteList, LB_SETITEMDATA, WPARAM(at), LPARAM(position));
    }
    // Cleared before the call, so the walk ends if the access function writes no answer.
    more = 0;
    access(sheet, kCbaAdvanceTable, &table, &more);
  }
  access(sheet, kCbaCloseWatermarkTable, &table, nullptr);
}

void DeleteSelected(HWND dialog, SheetState* sheet) {
  PFN_CallBackAccess access = FindCallBackAccess(sheet);
  LRESULT count = SendDlgItemMessageA(dialog, kDeleteList, LB_GETSELCOUNT, 0, 0);
  if (!access || count <= 0) return;
  std::vector<int> items(static_cast<size_t>(count));
  // The number of items really copied replaces the first count, and an error, being negative,
  // selects nothing.
  count = SendDlgItemMessageA(dialog, kDeleteList, LB_GETSELITEMS, WPARAM(count), LPARAM(items.data()));
  std::vector<DWORD> positions;
  for (LRESULT i = 0; i < count; ++i)
    positions.push_back(DWORD(SendDlgItemMessageA(dialog, kDeleteList, LB_GETITEMDATA, WPARAM(items[size_t(i)]), 0)));
  // The table is walked forwards only, so the positions must rise. The list's own order need not
  // be the table's.
  std::sort(positions.begin(), positions.end());
  PrinterDataTable* table = nullptr;
  access(sheet, kCbaOpenWatermarkTable, nullptr, &table);
  if (!table) return;
  DWORD position = 0;
  bool more = true;
  // Positions are those from before any deletion. For targets 1 and 3 the cursor advances once and
  // deletes record 1, which leaves it on the old record 2. `position` becomes 2 without an
  // advance, so one more step reaches the old record 3.
  for (DWORD target : positions) {
    while (more && position < target) {
      WORD next = 0;
      access(sheet, kCbaAdvanceTable, &table, &next);
      more = next != 0;
      ++position;
    }
    if (!more) break;
    // The cursor then stands on the record that followed.
    access(sheet, kCbaDeleteCurrentTableRecord, &table, nullptr);
    ++position;
  }
  access(sheet, kCbaCloseWatermarkTable, &table, nullptr);
  // The remaining records have moved up, so the positions in the list no longer hold and it is
  // filled again.
  FillDeleteList(dialog, sheet);
}

}  // namespace

// Refuses an empty name, a leading '!', and '#', ',' or a control character anywhere. A '!'
// further on is accepted.
bool IsStorableWatermarkName(const char* name) {
  if (!name || !*name || *name == '!') return false;
  // Read as unsigned, so that the bytes of double-byte characters, 0x80 and above, are not taken
  // for negative numbers below 0x20.
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c; ++c)
    if (*c == '#' || *c == ',' || *c < 0x20 || *c == 0x7F) return false;
  return true;
}

int NormalisedWatermarkAngle(LONG escapement) {
  // Tenths of a degree become whole degrees from 0 to 359: 4050 gives 405 and then 45, and -450
  // gives -45 and then 315. The remainder keeps the sign of the escapement, hence the correction.
  int angle = int(escapement / 10) % 360;
  return angle < 0 ? angle + 360 : angle;
}

INT_PTR CALLBACK WatermarkDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Handled before the record is looked up, since this message creates it. Without a record the
  // messages that follow are left to the dialog manager.
  if (message == WM_INITDIALOG) return StartEditor(dialog, lParam);
  EditorRecord* editor = EditorOf(dialog);
  if (!editor) return FALSE;
  SheetState* sheet = editor->preview.sheet;
  switch (message) {
    case WM_DESTROY:
      // Cleared before the record is freed, so a message that still arrives finds null and not
      // freed memory.
      SetWindowLongW(dialog, DWL_USER, 0);
      LocalFree(editor);
      return TRUE;
    case WM_HELP:
    case WM_CONTEXTMENU: return ShowContextHelp(message, wParam, lParam, sheet->helpFile, kEditorHelp);
    case WM_PAINT: FramePreview(dialog); return TRUE;
    case WM_DRAWITEM:
      if (wParam == WPARAM(kColours)) {
        DrawColourItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
      }
      return FALSE;
    case WM_HSCROLL:
      if (HWND(lParam) == GetDlgItem(dialog, kIntensity)) IntensityScrolled(dialog, wParam);
      return TRUE;
    case WM_VSCROLL:
      if (HWND(lParam) == GetDlgItem(dialog, kSizeSpin)) SizeScrolled(dialog, wParam);
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wParam), code = HIWORD(wParam);
      switch (id) {
        case IDOK: StoreAndEnd(dialog, editor); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case kNew: NewWatermark(dialog, editor); return TRUE;
        case kNames:
          // A picked name is taken at once, a typed one only when the field loses the focus, so
          // the entry isn't replaced at every key.
          if (code == CBN_SELENDOK) NameChosen(dialog, editor);
          else if (code == CBN_KILLFOCUS) NameTyped(dialog, editor);
          return TRUE;
        case kFaces:
          if (code == CBN_SELENDOK) FaceChosen(dialog, editor);
          return TRUE;
        case kSize:
          if (code == EN_KILLFOCUS) SizeLeft(dialog);
          else if (code == EN_UPDATE) UpdatePreview(dialog);
          return TRUE;
        case kText:
          if (code == EN_UPDATE) UpdatePreview(dialog);
          return TRUE;
        case kStyles:
        case kAngles:
        // Any notification of these three refreshes the preview, whatever its code. UpdatePreview
        // reads the present selections, so an extra call does no more than repaint.
        case kColours: UpdatePreview(dialog); return TRUE;
        default: return FALSE;
      }
    }
    default: return FALSE;
  }
}

INT_PTR CALLBACK fnWatermarkDelDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* sheet = reinterpret_cast<SheetState*>(lParam);
    if (!IsValidSheetState(sheet)) {
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    }
    // The user data is the sheet itself here, not a record made for the dialog, so there is
    // nothing to free at the end.
    SetWindowLongW(dialog, DWL_USER, LONG(reinterpret_cast<uintptr_t>(sheet)));
    CentreOnWidestAncestor(dialog);
    FillDeleteList(dialog, sheet);
    return TRUE;
  }
  auto* sheet = reinterpret_cast<SheetState*>(GetWindowLongW(dialog, DWL_USER));
  if (!sheet) return FALSE;
  switch (message) {
    case WM_HELP:
    case WM_CONTEXTMENU: return ShowContextHelp(message, wParam, lParam, sheet->helpFile, kDeleteHelp);
    case WM_CLOSE: EndDialog(dialog, IDCANCEL); return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        // Deletes at once and leaves the dialog open. Closing or cancelling afterwards doesn't
        // bring the records back.
        case kDeleteButton: DeleteSelected(dialog, sheet); return TRUE;
        case kWatermarkDeleteClose: EndDialog(dialog, kWatermarkDeleteClose); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}
