// The printer's stored watermarks in the engine's tree: one node per record under
// \PrinterSpec\Watermarks, its fields moved between node and record, the fonts a
// watermark may use, and the add, name-test and delete procedures.
#include <ui/front/engine/handlers.h>
#include <ui/front/engine/node_access.h>
#include <ui/settings/papers/paper_format.h>
#include <ui/settings/tables/typed_tables.h>
#include <win/gdi.h>
#include <win/gdi_text.h>
#include <win/kernel.h>
#include <win/memory.h>

#include <cstdlib>
#include <functional>
#include <cstring>
#include <string>

namespace ui_engine {
namespace {

// The upper bound of ValidId. Id 0 stands for the choice of none, so the usable ids run from 1 to
// 32767.
constexpr WORD kLastWatermarkId = 0x7FFF;
constexpr size_t kTextBytes = 63;  // name and text, each with a NUL after
// The face array less one byte for its NUL: 32 bytes give 31 usable ones.
constexpr size_t kFaceBytes = sizeof LOGFONTA::lfFaceName - 1;
// In the record's own scale, which is the complement of the number shown: 25 here appears as 75 in
// the tree.
constexpr WORD kDefaultIntensity = 25;

// One record in memory, strings in the ANSI code page. Everything starts zeroed, so an unfilled
// string is empty and terminated.
struct Mark {
  char name[kTextBytes + 1] = {};
  char text[kTextBytes + 1] = {};
  LOGFONTA font{};
  COLORREF colour = 0;
  WORD intensity = 0, x = 0, y = 0, units = 0;
};

bool ValidId(WORD id) { return id >= 1 && id <= kLastWatermarkId; }

// The record of `id`; false when the id is none of a record's or the record has gone.
bool ReadMark(SheetState* sheet, WORD id, Mark* m) {
  // The range is tested before the table is asked, so an id of 0 or one above the limit never
  // reaches the lookup.
  if (!ValidId(id)) return false;
  return GetWatermarkRecord(sheet->printerNameA, id, nullptr, {m->name, sizeof m->name}, {m->text, sizeof m->text},
                            &m->font, &m->colour, &m->intensity, &m->x, &m->y, &m->units) == 1;
}

// Writes the whole record, not one field. To change a single field, fill m with ReadMark first, or
// the other fields are overwritten with zeros.
void StoreMark(SheetState* sheet, WORD id, const Mark& m) {
  SetWatermarkRecord(sheet->printerNameA, id, m.name, m.text, &m.font, &m.colour, &m.intensity, &m.x, &m.y,
                     &m.units);
}

// The ANSI form of a node's string when it fits `limit` bytes; longer ones are refused,
// as a cut would make another name.
bool ReadFixedText(NodeValue* value, char* out, size_t limit) {
  // Measures first and converts second, so nothing is written to out on refusal. The buffer needs
  // limit + 1 bytes.
  const WCHAR* text = nullptr;
  if (ReadString(value, &text) != kUiDone) return false;
  int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // n counts the NUL, the limit does not. The limit is in bytes, not characters: under code page
  // 932, 32 full-width characters take 64 bytes and are refused by a limit of 63.
  if (n <= 0 || size_t(n - 1) > limit) return false;
  WideCharToMultiByte(CP_ACP, 0, text, -1, out, n, nullptr, nullptr);
  return true;
}

// Gives an empty string when the conversion fails, so a caller cannot tell that from an empty
// text.
std::u16string Wide(const char* text) {
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (n <= 0) return {};
  std::u16string wide(size_t(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), n);
  // The length -1 made the count include the NUL; it is dropped here so that size() is the length
  // of the text.
  wide.resize(size_t(n - 1));
  return wide;
}

// The reverse of Wide, with null read as empty. Unlike ReadFixedText it has no length limit, so
// callers must compare the size with their buffer.
std::string Ansi(const WCHAR* text) {
  if (!text) return {};
  int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(size_t(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.resize(size_t(n - 1));
  return out;
}

// A name another record than `self` holds (any case).
bool NameTaken(SheetState* sheet, const char* name, WORD self) {
  // FindWatermarkId gives 0 for no match. A self of 0 therefore excludes no record, which is what
  // a new watermark needs, while a rename passes its own id so that storing the same name again is
  // no clash.
  WORD found = FindWatermarkId(sheet->printerNameA, name);
  return found != 0 && found != self;
}

void Notify(SettingsNode* node, DWORD event) { node->table->Notify(node, event, node, -1); }

// Opens a read-only value for the length of one callback. The value ends read-only whatever it was
// before, and a null value means the callback is not run at all.
void WriteProtected(NodeValue* value, const std::function<void()>& write) {
  if (!value) return;
  value->table->SetWritable(value, TRUE);
  write();
  value->table->SetWritable(value, FALSE);
}

void AppendTo(SettingsNode* collectionNode, SettingsNode* node) {
  // The collection object is obtained for this call and must be released on the path that got it.
  NodeCollection* children = collectionNode->table->Children(collectionNode);
  if (!children) return;
  children->table->Append(children, node);
  children->table->Release(children);
  // The events go out after the append, 5 before 6, so whoever receives them finds the node in its
  // place.
  Notify(node, 5);
  Notify(node, 6);
}

// A node for the record `id` under \PrinterSpec\Watermarks, named by the tree's next
// number; nothing without the template, the collection or a number above 0.
SettingsNode* CreateWatermarkNode(SettingsNode* root, WORD id) {
  SettingsNode* collection = Select(root, u"\\PrinterSpec\\Watermarks");
  SettingsNode* nextIdNode = Select(root, u"\\PrivateDevmode\\Watermarks\\NextId");
  SettingsNode* templ = Select(root, u"\\Templates\\Watermark");
  WORD next = 0;
  // All the conditions are checked before the clone and before the counter moves, so a refusal
  // here leaves the tree and NextId as they were.
  if (!ValidId(id) || !collection || !templ || ReadWord(ValueOf(nextIdNode), &next) != kUiDone || next == 0)
    return nullptr;
  SettingsNode* node = templ->table->Clone(templ);
  if (!node) return nullptr;
  // With NextId at 7 the node is named "7" and 8 is left for the next one. After 65535 the cast
  // wraps to 0, and the check above then refuses further nodes.
  WriteProtected(ValueOf(nextIdNode), [&] { WriteWord(ValueOf(nextIdNode), WORD(next + 1)); });
  std::u16string name;
  // Decimal digits have the same codes in both character types, so widening them one by one is
  // enough.
  for (char c : std::to_string(next)) name += char16_t(c);
  node->table->SetName(node, name.c_str());
  AppendTo(collection, node);
  // The link from node to record. The node's name is the tree's counter and the record's id is
  // separate: a node named "7" may well hold pclid 3. Handlers must go through pclid to reach the
  // table.
  NodeValue* pclid = ValueOf(Select(node, u"pclid"));
  WriteProtected(pclid, [&] { WriteWord(pclid, id); });
  return node;
}

// The nodes of stored watermarks go before the table is read again; a node of the
// tree's own (such as the choice of none, id 0) stays.
void RemoveWatermarkNodes(SettingsNode* node) {
  NodeCollection* children = node->table->Children(node);
  if (!children) return;
  children->table->First(children);
  while (children->table->Valid(children)) {
    WORD id = 0;
    // The loop counts on RemoveCurrent leaving the cursor at the following entry, so Next is
    // called just for nodes that stay; calling it after a removal as well would skip one.
    if (ReadWordAt(children->table->Current(children), u"pclid", &id) == kUiDone && ValidId(id))
      children->table->RemoveCurrent(children);
    else
      children->table->Next(children);
  }
  children->table->Release(children);
}

// Rebuilds the nodes from the table. Clearing first keeps a second populate from showing each
// record twice. The result is kUiNotDone even when nodes were made.
DWORD PopulateWatermarks(const Call& call) {
  RemoveWatermarkNodes(call.node);
  WORD* ids = nullptr;
  WORD count = ListWatermarks(call.sheet->printerNameA, &ids, nullptr);
  SettingsNode* root = call.node->table->Root(call.node);
  // The count alone is not relied on: without a list the loop does not run. A record whose node
  // cannot be made is passed over and the rest still get theirs.
  for (WORD i = 0; i < count && ids; ++i) CreateWatermarkNode(root, ids[i]);
  // The list is a locked movable block of the caller's.
  if (HGLOBAL block = ids ? GlobalHandle(ids) : nullptr) {
    // The list came as a plain pointer, so its handle was recovered with GlobalHandle; the lock is
    // undone before the block is freed.
    GlobalUnlock(block);
    GlobalFree(block);
  }
  return kUiNotDone;
}

// --- fonts -----------------------------------------------------------------------

SettingsNode* AddWatermarkFontNode(const WCHAR* face, SettingsNode* collection) {
  std::u16string name = Text(face);
  if (name.empty()) return nullptr;
  // The enumeration reports a face once for each character set it supports, so the same name
  // arrives repeatedly. Returning the existing node keeps one entry per face.
  if (SettingsNode* existing = Select(collection, name.c_str())) return existing;
  SettingsNode* templ = Select(collection, u"\\Templates\\WatermarkFont");
  SettingsNode* node = templ ? templ->table->Clone(templ) : nullptr;
  if (!node) return nullptr;
  node->table->SetName(node, name.c_str());
  AppendTo(collection, node);
  NodeValue* resId = ValueOf(Select(node, u"resId"));
  // The face name serves both as the node's name and as its resId string.
  WriteProtected(resId, [&] { WriteString(resId, name.c_str()); });
  return node;
}

// Takes scalable and device fonts. Raster fonts fail the first test; a stroke font, which has none
// of the type bits, fails the second.
int CALLBACK EachFont(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM parameter) {
  if (font && !(type & RASTER_FONTTYPE) && (type & (DEVICE_FONTTYPE | TRUETYPE_FONTTYPE)))
    AddWatermarkFontNode(font->lfFaceName, reinterpret_cast<SettingsNode*>(parameter));
  // Zero would stop the enumeration, so a face that could not be added does not keep the later
  // ones from being tried.
  return 1;
}

void EnumWatermarkFonts(SheetState* sheet, SettingsNode* collection) {
  // Without settings there is nothing to open a context with, and the collection stays as it is.
  if (!sheet->devmode) return;
  // The sheet's record carries no page geometry yet, and the graphics driver refuses a
  // record without one: a copy gets the geometry of its paper.
  DriverDevmode record = *sheet->devmode;
  GetPaperFormat(sheet->printerNameA, sheet->printer, &record.priv.pdPageFormat, &record, record.pub.dmPaperSize,
                 record.pub.dmOrientation, 0, WORD(record.pub.dmPrintQuality), 0);
  // The stamp follows the geometry because it has to match the record as handed to the driver; any
  // later change to the record would need a new stamp.
  StampDevmodeCrc(&record);
  // An information context is enough to ask for fonts and cannot be drawn on.
  HDC dc = CreateICW(u"WINSPOOL", sheet->printerNameW, nullptr, reinterpret_cast<const DEVMODEW*>(&record));
  if (!dc) return;
  LOGFONTW request{};
  // With an empty face name, DEFAULT_CHARSET asks for every face in every character set.
  request.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(dc, &request, EachFont, LPARAM(collection), 0);
  DeleteDC(dc);
}

const WCHAR* DefaultWatermarkFont() {
  // The ANSI code page picks the face: 932 is Japanese, 936 Simplified Chinese, 949 Korean and 950
  // Traditional Chinese. The name is only a wish; AddWatermarkDefaults falls back to the default
  // option when no node bears it.
  switch (GetACP()) {
    case 932: return u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF";
    case 936: return u"\u5B8B\u4F53";
    case 949: return u"\uBC14\uD0D5\uCCB4";
    case 950: return u"\u65B0\u7D30\u660E\u9AD4";
    default: return u"Arial";
  }
}

// The option named `name` of a setting node, or the font of that face.
SettingsNode* NamedOption(SettingsNode* node, const WCHAR* name) {
  // The setting's own options win over the printer's font list: "Arial" is tried as
  // .\Options\Arial and then as \PrinterSpec\WatermarkFonts\Arial. The result is null when neither
  // exists.
  std::u16string path = u".\\Options\\" + Text(name);
  if (SettingsNode* option = Select(node, path.c_str())) return option;
  std::u16string font = u"\\PrinterSpec\\WatermarkFonts\\" + Text(name);
  return Select(node, font.c_str());
}

// --- field handlers ----------------------------------------------------------------

struct Field {
  // Held by reference, so a Field must not outlive the handler call it was made for.
  const Call& call;
  WORD id = 0;
  Mark mark;
};

// These settings lie one level deeper, below the watermark's Font node, so their way up to pclid
// has one more step.
bool UnderFont(DWORD code) { return code >= 1960 && code <= 2020; }

// The font node the watermark's "Font" value refers to.
SettingsNode* FontNode(SettingsNode* node) {
  SettingsNode* font = nullptr;
  // The result of the read is not needed: on failure font stays null and that is the answer.
  ReadSelected(ValueOf(Select(node, u"..\\..\\Font")), &font);
  return font;
}

const char16_t* StyleName(DWORD code) {
  switch (code) {
    case 1980: return u"Bold";
    case 1990: return u"Italic";
    case 2000: return u"Underline";
    case 2010: return u"Outline";
    default: return u"Strikeout";
  }
}

// Null for bold, which is a weight, and for outline, which the record lacks. Callers must deal
// with 1980 and 2010 before they dereference the result.
BYTE* StyleByte(LOGFONTA& f, DWORD code) {
  switch (code) {
    case 1990: return &f.lfItalic;
    case 2000: return &f.lfUnderline;
    case 2020: return &f.lfStrikeOut;
    default: return nullptr;
  }
}

// Turns one field of the record already read into the form the node shows. Nothing is written back
// to the table, even where a value is clamped or replaced by a default.
DWORD LoadField(Field& f) {
  const Call& c = f.call;
  Mark& m = f.mark;
  switch (c.code) {
    case 1870: return WriteString(c.value, Wide(m.name).c_str());
    case 1875: return WriteString(c.value, u"admin");
    case 1880: return WriteString(c.value, Wide(m.text).c_str());
    // LOGFONT angles are in tenths of a degree: 450 is shown as 45. StoreField multiplies by ten
    // again.
    case 1890: return WriteLong(c.value, m.font.lfOrientation / 10);
    case 1900: return SelectOptionByName(c.node, m.units ? u"metric" : u"inch");
    case 1910: return WriteWord(c.value, m.x);
    case 1920: return WriteWord(c.value, m.y);
    case 1930: {
      TypedValue v{};
      v.type = kTypedColour;
      v.number = m.colour;
      // The options are searched by their COLORREF child. A stored colour that no option has is
      // shown as the default one.
      SettingsNode* option = c.node->table->FindOption(c.node, u".\\Options", u"COLORREF", &v);
      return SelectIn(c.value, option ? option : DefaultOption(c.node));
    }
    // Record and display run in opposite directions: 25 is shown as 75. Anything above 100 counts
    // as 100 and shows 0, as the subtraction would otherwise wrap in a WORD.
    case 1940: return WriteWord(c.value, WORD(100 - (m.intensity > 100 ? 100 : m.intensity)));
    case 1950: return SelectIn(c.value, NamedOption(c.node, Wide(m.font.lfFaceName).c_str()));
    case 1960:
    case 1970: {
      SettingsNode* font = FontNode(c.node);
      // Sizes and character sets are choices of the selected font, so the list comes from the
      // font's node and not from the setting's own.
      SettingsNode* choices = Select(font, c.code == 1960 ? u"Size" : u"CharSet");
      if (!choices) return kUiNotDone;
      TypedValue v{};
      v.type = kTypedWord;
      // Widened before taking the absolute value, since the most negative LONG has no positive
      // counterpart of its own width.
      long long height = std::llabs(static_cast<long long>(m.font.lfHeight));
      // A height is twenty times the size shown, of either sign: -1440 and 1440 both give 72. The
      // cap keeps a huge height from wrapping round to a small size.
      v.word = c.code == 1960 ? WORD(height / 20 > 0xFFFF ? 0xFFFF : height / 20) : m.font.lfCharSet;
      SettingsNode* option = choices->table->FindOptionByValue(choices, u".\\Options", &v);
      return SelectIn(c.value, option ? option : DefaultOption(choices));
    }
    default: {
      SettingsNode* style = Select(FontNode(c.node), StyleName(c.code));
      // The order of the tests matters: bold and outline are settled first because StyleByte has
      // no byte for them. Any weight above 400 counts as bold, and outline loads as off.
      bool on = c.code == 1980   ? m.font.lfWeight > 400
                : c.code == 2010 ? false
                                 : *StyleByte(m.font, c.code) != 0;
      SettingsNode* option = Select(style, on ? u"Options\\on" : u"Options\\off");
      return SelectIn(c.value, option);
    }
  }
}

// Changes the one field from the node; false when the node cannot be read or its value
// is refused.
bool StoreField(Field& f, bool* store) {
  // The two answers are separate. A false return means the input was refused; true with *store
  // false means it was accepted but the record is to stay as it is.
  const Call& c = f.call;
  Mark& m = f.mark;
  *store = true;
  switch (c.code) {
    case 1870: {
      char name[kTextBytes + 1] = {};
      if (!ReadFixedText(c.value, name, kTextBytes) || !name[0]) return false;
      // A name another watermark holds is kept by that one; this one keeps its own.
      if (NameTaken(c.sheet, name, f.id)) {
        *store = false;
        return true;
      }
      // The whole zeroed buffer is copied, so no tail of a longer old name remains behind the new
      // one.
      memcpy(m.name, name, sizeof name);
      return true;
    }
    case 1880: {
      char text[kTextBytes + 1] = {};
      if (!ReadFixedText(c.value, text, kTextBytes)) return false;
      // Without a text the store would delete the watermark.
      if (!text[0]) {
        *store = false;
        return true;
      }
      memcpy(m.text, text, sizeof text);
      return true;
    }
    case 1890: {
      LONG angle = 0;
      // Whole degrees are taken in, up to 3600 either way, and 45 is kept as 450. Escapement and
      // orientation are set together so the letters turn with their baseline.
      if (ReadLong(c.value, &angle) != kUiDone || angle < -3600 || angle > 3600) return false;
      m.font.lfEscapement = m.font.lfOrientation = angle * 10;
      return true;
    }
    case 1900: {
      SettingsNode* option = nullptr;
      if (ReadSelected(c.value, &option) != kUiDone) return false;
      // Any option other than "inch" is kept as 1, which LoadField shows as "metric".
      m.units = Text(NameOf(option)) == u"inch" ? 0 : 1;
      return true;
    }
    case 1910:
    case 1920: return ReadWord(c.value, c.code == 1910 ? &m.x : &m.y) == kUiDone;
    case 1930: {
      SettingsNode* option = nullptr;
      NodeValue* colour = nullptr;
      if (ReadSelected(c.value, &option) != kUiDone || !(colour = ValueOf(Select(option, u"COLORREF")))) return false;
      colour->table->GetBinary(colour, &m.colour);
      return true;
    }
    case 1940: {
      WORD shown = 0;
      // The bound protects the subtraction below: 101 would wrap to 65535.
      if (ReadWord(c.value, &shown) != kUiDone || shown > 100) return false;
      m.intensity = WORD(100 - shown);
      return true;
    }
    case 1950: {
      SettingsNode* option = nullptr;
      if (ReadSelected(c.value, &option) != kUiDone) return false;
      std::string face = Ansi(NameOf(option));
      if (face.empty() || face.size() > kFaceBytes) return false;
      // Cleared first because the copy leaves out the NUL; a shorter face would otherwise keep the
      // end of the old one.
      memset(m.font.lfFaceName, 0, sizeof m.font.lfFaceName);
      memcpy(m.font.lfFaceName, face.c_str(), face.size());
      return true;
    }
    case 1960:
    case 1970: {
      SettingsNode* option = nullptr;
      WORD number = 0;
      // The number is the option's own value, unlike the colour, which sits in a child of its
      // option.
      if (ReadSelected(c.value, &option) != kUiDone || ReadWord(ValueOf(option), &number) != kUiDone) return false;
      if (c.code == 1960)
        m.font.lfHeight = LONG(number) * 20;
      else
        m.font.lfCharSet = BYTE(number);
      return true;
    }
    default: {
      SettingsNode* option = nullptr;
      if (ReadSelected(c.value, &option) != kUiDone) return false;
      bool on = Text(NameOf(option)) == u"on";
      if (c.code == 1980)
        m.font.lfWeight = on ? 700 : 400;
      else if (c.code == 2010)
        *store = false;  // no field of the record
      else
        *StyleByte(m.font, c.code) = on ? 1 : 0;
      return true;
    }
  }
}

// Reads the whole record, changes or shows one field, and on a store writes all of it back. The
// table is thus read anew on each call and no copy is kept between calls.
DWORD FieldHandler(const Call& call) {
  if (call.operation != kUiLoad && call.operation != kUiStore) return kUiInvalidArgument;
  Field f{call};
  if (ReadWordAt(call.node, UnderFont(call.code) ? u"..\\..\\pclid" : u"..\\pclid", &f.id) != kUiDone)
    return kUiNotDone;
  // A record that has gone (or an id of none) loads nothing and takes no store.
  if (!ReadMark(call.sheet, f.id, &f.mark)) {
    if (call.operation == kUiStore) UpdateSettingsChanged(call);
    return kUiNotDone;
  }
  if (call.operation == kUiLoad) return LoadField(f);
  // This field loads a fixed word and has no place in the record, so a store is turned away before
  // any field is touched.
  if (call.code == 1875) return kUiNotDone;
  bool store = false;
  bool read = StoreField(f, &store);
  // Both flags are needed: a refused value may have left the mark half changed, and an accepted
  // one may still ask for no write.
  if (read && store) StoreMark(call.sheet, f.id, f.mark);
  UpdateSettingsChanged(call);
  return read ? kUiDone : kUiNotDone;
}

// --- the procedures ----------------------------------------------------------------

DWORD AddWatermarkDefaults(const Call& call) {
  // The defaults are produced on load; a store is accepted with nothing to do.
  if (call.operation == kUiStore) return kUiDone;
  if (call.operation != kUiLoad) return kUiInvalidArgument;
  SettingsNode* procedureFont = Select(call.node, u"\\Procedures\\AddWatermark\\Font");
  if (!procedureFont) return kUiNotDone;
  SettingsNode* font = NamedOption(call.node, DefaultWatermarkFont());
  if (!font) font = DefaultOption(call.node);
  if (!font) return kUiDone;
  DWORD result = SelectIn(call.value, font);
  // Points one of the procedure's font settings at an option of the chosen font. A missing setting
  // or option is skipped, and the returned result does not reflect it.
  auto refer = [&](const char16_t* child, SettingsNode* option) {
    SettingsNode* target = Select(procedureFont, child);
    if (!target || !option) return;
    TypedValue v{};
    v.type = kTypedNode;
    v.node = option;
    target->table->SetValue(target, &v);
  };
  // Size, character set and styles are options below the font itself, so they are looked up after
  // the font is known.
  refer(u"Size", Select(font, u"Size\\Options\\_72"));
  refer(u"CharSet", DefaultOption(Select(font, u"CharSet")));
  for (const char16_t* style : {u"Bold", u"Italic", u"Underline", u"Outline", u"Strikeout"}) {
    std::u16string path = std::u16string(style) + u"\\Options\\off";
    refer(style, Select(font, path.c_str()));
  }
  return result;
}

// Reads the procedure's child `name`: absent is skipped (true, nothing read); present
// but unreadable ends the add (false).
template <typename Read>
bool Child(SettingsNode* procedure, const char16_t* name, Read read) {
  SettingsNode* child = Select(procedure, name);
  if (!child) return true;
  return read(child);
}

DWORD AddWatermarkFromNode(const Call& call) {
  if (call.operation != kUiAction) return kUiNotDone;
  SettingsNode* p = call.node;
  Mark m;
  // Starting values for children that are absent: normal weight and the default intensity; the
  // rest stays zero.
  m.intensity = kDefaultIntensity;
  m.font.lfWeight = 400;
  // The reads run in order and stop at the first refusal. All of them fill m, and the table is not
  // touched until every one has passed.
  bool ok =
      Child(p, u"wmId", [&](SettingsNode* n) { return ReadFixedText(ValueOf(n), m.name, kTextBytes); }) &&
      Child(p, u"resId", [&](SettingsNode* n) { return ReadFixedText(ValueOf(n), m.text, kTextBytes); }) &&
      Child(p, u"Angle", [&](SettingsNode* n) {
        LONG angle = 0;
        if (ReadLong(ValueOf(n), &angle) != kUiDone || angle < -3600 || angle > 3600) return false;
        m.font.lfEscapement = m.font.lfOrientation = angle * 10;
        return true;
      }) &&
      Child(p, u"Units", [&](SettingsNode* n) {
        SettingsNode* option = nullptr;
        if (ReadSelected(ValueOf(n), &option) != kUiDone) return false;
        m.units = Text(NameOf(option)) == u"inch" ? 0 : 1;
        return true;
      }) &&
      Child(p, u"x", [&](SettingsNode* n) { return ReadWord(ValueOf(n), &m.x) == kUiDone || (m.x = 0, true); }) &&
      Child(p, u"y", [&](SettingsNode* n) { return ReadWord(ValueOf(n), &m.y) == kUiDone || (m.y = 0, true); }) &&
      Child(p, u"Color", [&](SettingsNode* n) {
        SettingsNode* option = nullptr;
        NodeValue* colour = nullptr;
        if (ReadSelected(ValueOf(n), &option) != kUiDone || !(colour = ValueOf(Select(option, u"COLORREF"))))
          return false;
        colour->table->GetBinary(colour, &m.colour);
        return true;
      }) &&
      Child(p, u"Intensity", [&](SettingsNode* n) {
        WORD shown = 0;
        if (ReadWord(ValueOf(n), &shown) != kUiDone) return true;  // stays 25
        if (shown > 100) return false;
        m.intensity = WORD(100 - shown);
        return true;
      }) &&
      Child(p, u"Font", [&](SettingsNode* n) {
        SettingsNode* option = nullptr;
        if (ReadSelected(ValueOf(n), &option) != kUiDone) return false;
        std::string face = Ansi(NameOf(option));
        // An empty face is let through here, while StoreField refuses it. The array was zeroed
        // with m, so up to 31 bytes can be copied without a NUL.
        if (face.size() > kFaceBytes) return false;
        memcpy(m.font.lfFaceName, face.c_str(), face.size());
        return true;
      });
  // Reads the option a child refers to: its name, its number, or both, with null for what the
  // caller does not want.
  auto option = [&](SettingsNode* n, WORD* number, std::u16string* name) {
    SettingsNode* chosen = nullptr;
    if (ReadSelected(ValueOf(n), &chosen) != kUiDone) return false;
    if (name) *name = Text(NameOf(chosen));
    return !number || ReadWord(ValueOf(chosen), number) == kUiDone;
  };
  ok = ok && Child(p, u"Font\\Size", [&](SettingsNode* n) {
         WORD points = 0;
         if (!option(n, &points, nullptr)) return false;
         m.font.lfHeight = LONG(points) * 20;
         return true;
       });
  ok = ok && Child(p, u"Font\\CharSet", [&](SettingsNode* n) {
         WORD set = 0;
         if (!option(n, &set, nullptr)) return false;
         m.font.lfCharSet = BYTE(set);
         return true;
       });
  for (const char16_t* style : {u"Bold", u"Italic", u"Underline", u"Outline", u"Strikeout"}) {
    std::u16string path = u"Font\\" + std::u16string(style);
    // Outline is read like the others, and an unreadable one ends the add, but no field is set
    // from it.
    ok = ok && Child(p, path.c_str(), [&](SettingsNode* n) {
           std::u16string name;
           if (!option(n, nullptr, &name)) return false;
           bool on = name == u"on";
           if (path == u"Font\\Bold") m.font.lfWeight = on ? 700 : 400;
           if (path == u"Font\\Italic") m.font.lfItalic = on;
           if (path == u"Font\\Underline") m.font.lfUnderline = on;
           if (path == u"Font\\Strikeout") m.font.lfStrikeOut = on;
           return true;
         });
  }
  // Without a name or a text, or with a name another watermark holds, the table's store
  // would replace or delete a stored watermark: nothing is added.
  if (!ok || !m.name[0] || !m.text[0] || NameTaken(call.sheet, m.name, 0)) return kUiNotDone;
  // Asked for after all the input has passed. A result outside 1 to 32767 leaves no id to use and
  // ends the add.
  WORD id = NextFreeWatermarkId(call.sheet->printerNameA);
  if (!ValidId(id)) return kUiNotDone;
  if (AddWatermarkRecord(call.sheet->printerNameA, id, m.name, m.text, &m.font, m.colour, m.intensity, m.x, m.y,
                         m.units) != kTableStored)
    return kUiNotDone;
  // The record comes first and the node second. When the node cannot be made the result is
  // kUiNotDone although the record is stored, and PopulateWatermarks will meet it in the table.
  return CreateWatermarkNode(call.node->table->Root(call.node), id) ? kUiDone : kUiNotDone;
}

// The answer, 1 or 0, goes into the procedure node's own value; the return code says just whether
// the question could be put. A name too long for a record gives kUiNotDone and leaves the value
// alone.
DWORD WatermarkNameExists(const Call& call) {
  if (call.operation != kUiAction) return kUiNotDone;
  char name[kTextBytes + 1] = {};
  if (!ReadFixedText(ValueOf(Select(call.node, u"wmId")), name, kTextBytes)) return kUiNotDone;
  TypedValue v{};
  v.type = kTypedWord;
  // An empty name answers 0 without a lookup.
  v.word = name[0] && FindWatermarkId(call.sheet->printerNameA, name) ? 1 : 0;
  call.node->table->SetValue(call.node, &v);
  return kUiDone;
}

DWORD DeleteWatermarkNode(const Call& call) {
  if (call.operation != kUiAction) return kUiNotDone;
  SettingsNode* option = nullptr;
  if (ReadSelected(ValueOf(Select(call.node, u"Watermark")), &option) != kUiDone) return kUiNotDone;
  std::u16string name = Text(NameOf(option));
  // The choice of none is an entry of the tree and not a stored watermark, so it cannot be
  // deleted.
  if (name.empty() || name == u"wmnone") return kUiNotDone;
  SettingsNode* collection = Select(call.node, u"\\PrinterSpec\\Watermarks");
  NodeCollection* children = collection ? collection->table->Children(collection) : nullptr;
  if (!children) return kUiNotDone;
  for (children->table->First(children); children->table->Valid(children); children->table->Next(children)) {
    SettingsNode* child = children->table->Current(children);
    // The option's name is the node's name in the tree, not the watermark's text or id; the id to
    // delete is then taken from the node found.
    if (Text(NameOf(child)) != name) continue;
    WORD id = 0;
    // Only the watermark's own id is deleted: 0 would take the first record of all.
    if (ReadWordAt(child, u"pclid", &id) == kUiDone && ValidId(id)) {
      DeleteWatermarkRecord(call.sheet->printerNameA, id, nullptr);
      children->table->RemoveCurrent(children);
    }
    // Ends the walk after the first match, which also keeps the loop's Next from running on a
    // cursor that RemoveCurrent has moved.
    break;
  }
  children->table->Release(children);
  // Returned after a deletion too, so the result does not tell whether anything was removed.
  return kUiNotDone;
}

}  // namespace

// Sends each setting code to its handler. A code that is not a watermark's gives nullopt, which is
// distinct from kUiInvalidArgument for a known code with the wrong operation.
Answer WatermarkCode(const Call& call) {
  switch (call.code) {
    case 1850:
      return call.operation == kUiPopulate ? PopulateWatermarks(call) : kUiInvalidArgument;
    case 1860:
      if (call.operation != kUiPopulate) return kUiInvalidArgument;
      EnumWatermarkFonts(call.sheet, call.node);
      return kUiDone;
    case 2030: return AddWatermarkDefaults(call);
    case 9000: return AddWatermarkFromNode(call);
    case 9005: return WatermarkNameExists(call);
    case 9010: return DeleteWatermarkNode(call);
    default:
      // Field codes go in steps of ten from 1870 to 2020, with 1875 the one exception. This filter
      // is why the default branches of LoadField and StoreField meet just the style codes 1980 to
      // 2020.
      if (call.code >= 1870 && call.code <= 2020 && call.code % 10 == 0) return FieldHandler(call);
      if (call.code == 1875) return FieldHandler(call);
      return std::nullopt;
  }
}

}  // namespace ui_engine
