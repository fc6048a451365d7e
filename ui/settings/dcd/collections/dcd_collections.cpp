// The watermark and macro collections in driver-configuration data. Both are exported
// whole and imported through their tables' add operations, which replace an entry of
// the same id or name; nothing is deleted.
#include <ui/settings/dcd/collections/dcd_collection_lists.h>
#include <ui/settings/dcd/engine/dcd_routines.h>

#include <ui/settings/tables/typed_tables.h>

namespace {

constexpr DWORD kEntry = 0x10000;
constexpr WORD kNameSize = 64;
constexpr WORD kFaceSize = 32;

// Character sets of watermark fonts and their codes.
struct Charset {
  BYTE charset;
  DWORD code;
};
// A character set without a row here is exported without tag 6, and an unknown code on import
// leaves the font's character set at 0.
constexpr Charset kCharsets[] = {{0, 1}, {238, 2}, {204, 3}, {161, 4}, {162, 5}, {186, 6}};
constexpr DWORD kPitchCodes[] = {256, 257};                     // pitch 1, 2
constexpr DWORD kFamilyCodes[] = {256, 257, 258, 259, 260};     // families 0x10 to 0x50
constexpr DWORD kOn = 1, kOff = 2;
// Weights of 500 and more are exported as a bold style. An import that has only the style gets 700
// or 400 back.
constexpr LONG kBoldWeight = 700, kNormalWeight = 400, kBoldAbove = 499;
constexpr BYTE kItalic = 255;

// Macro types and their codes.
struct MacroType {
  WORD type;
  DWORD code;
};
// A type without a row is exported without its tag, and an import with an unknown code passes no
// type to the macro table.
constexpr MacroType kMacroTypes[] = {{4, 2}, {5, 3}, {6, 4}};

DWORD OnOff(bool set) { return set ? kOn : kOff; }

// The angle in degrees, within -179..180.
LONG Angle(LONG escapement) {
  // Font escapements are in tenths of a degree: 2700 becomes 270 and then -90, and -1800 becomes
  // -180 and then 180.
  LONG a = (escapement / 10) % 360;
  if (a > 180) a -= 360;
  if (a < -179) a += 360;
  return a;
}

// Writes one watermark as an entry element. The first failed write stops the rest and ends in
// Fail, so Close is reached only when everything was written.
int WriteWatermark(TagStream** stream, DcdContext* context, const char* name, const char* text,
                   const LOGFONTA& font, COLORREF colour, WORD intensity, WORD x, WORD y, WORD units) {
  DcdElementWriter e(stream, kEntry);
  if (!e.Begun()) return -1;
  auto number = [&](DWORD tag, DWORD value) { return e.Take(WriteDcdNumber(stream, context, tag, value)); };
  // The chain stops at the first failure. The height loses its sign and is divided by 20, so -960
  // is written as 48, and the import turns 48 back into -960. A remainder of the division is lost.
  bool ok = e.Take(WriteDcdText(stream, context, 1, name, kNameSize)) &&
            e.Take(WriteDcdText(stream, context, 2, text, kNameSize)) &&
            e.Take(WriteDcdText(stream, context, 3, font.lfFaceName, sizeof font.lfFaceName)) &&
            number(4, DWORD(font.lfHeight < 0 ? -font.lfHeight : font.lfHeight) / 20);
  for (const Charset& c : kCharsets)
    if (ok && c.charset == font.lfCharSet) ok = number(6, c.code);
  // A negative angle travels as its unsigned bit pattern, and the import reads it back as signed:
  // -90 returns as an escapement of 2700. Tag 10 only tells whether both offsets are zero. The
  // import skips it and relies on tags 11 and 12.
  ok = ok && number(7, DWORD(Angle(font.lfEscapement))) && number(8, colour & 0xFFFFFF) && number(9, intensity) &&
       number(10, x == 0 && y == 0 ? 1 : 2) && number(11, x) && number(12, y) && number(13, units ? 4 : 3) &&
       number(14, OnOff(font.lfStrikeOut)) && number(15, OnOff(font.lfUnderline)) &&
       number(17, OnOff(font.lfItalic)) && number(18, DWORD(font.lfWeight));
  // The pitch is in the low four bits and the family in the high four. The byte 0x22 gives pitch 2
  // and family 2, each written as 257. Values outside the tables are left out.
  BYTE pitch = font.lfPitchAndFamily & 0x0F, family = font.lfPitchAndFamily >> 4;
  if (ok && pitch >= 1 && pitch <= 2) ok = number(19, kPitchCodes[pitch - 1]);
  if (ok && family >= 1 && family <= 5) ok = number(20, kFamilyCodes[family - 1]);
  bool bold = font.lfWeight > kBoldAbove;
  // The style packs two flags: 1 is plain, 2 italic, 3 bold and 4 bold italic. It repeats what
  // tags 17 and 18 say, for readers that use the style alone.
  DWORD style = font.lfItalic ? (bold ? 4 : 2) : (bold ? 3 : 1);
  if (!ok || !number(5, style)) return e.Fail();
  return e.Close();
}

struct ImportedWatermark {
  char name[kNameSize] = {};
  char text[kNameSize] = {};
  LOGFONTA font{};
  COLORREF colour = 0;
  WORD intensity = 0, x = 0, y = 0, units = 0;
};

// Collects the children of one entry in whatever order they come. Fields without a tag keep their
// zero defaults, and the caller decides whether the result is complete enough to store.
ImportedWatermark ReadWatermark(TagStream** stream) {
  ImportedWatermark w;
  LOGFONTA& f = w.font;
  DWORD style = 0;
  bool weightSet = false, italicSet = false, familySet = false;
  ForEachDcdChild(stream, [&](DWORD tag) {
    if (tag == 1) ReadDcdString(stream, w.name, sizeof w.name);
    if (tag == 2) ReadDcdString(stream, w.text, sizeof w.text);
    if (tag == 3) ReadDcdString(stream, f.lfFaceName, kFaceSize);
    DWORD v = 0;
    // The text tags were consumed above, so they must not be read again as numbers. A child whose
    // number cannot be read changes nothing.
    if (tag <= 3 || !ReadDcdNumber(stream, &v)) return;
    switch (tag) {
      case 4: {
        // Only the low 16 bits count. A negative value is taken as a finished font height, a
        // positive one is scaled (48 becomes -960), and zero keeps the default.
        SHORT h = SHORT(v);
        if (h < 0) f.lfHeight = h;
        else if (h > 0) f.lfHeight = -LONG(h) * 20;
        break;
      }
      case 5: style = v; break;
      case 6:
        for (const Charset& c : kCharsets)
          if (c.code == v) {
            f.lfCharSet = c.charset;
            break;
          }
        break;
      case 7: {
        // Brings the angle into 0 to 359 before it is turned into tenths of a degree, so -90
        // becomes 270 and is stored as 2700.
        LONG a = LONG(v) % 360;
        if (a < 0) a += 360;
        f.lfEscapement = f.lfOrientation = a * 10;
        break;
      }
      case 8: w.colour = v & 0xFFFFFF; break;
      case 9: w.intensity = WORD(v); break;
      case 11: w.x = WORD(v); break;
      case 12: w.y = WORD(v); break;
      case 13:
        if (v == 3) w.units = 0;
        if (v == 4) w.units = 1;
        break;
      case 14: f.lfStrikeOut = v == kOn ? 1 : 0; break;
      case 15: f.lfUnderline = v == kOn ? 1 : 0; break;
      case 17:
        f.lfItalic = v == kOn ? kItalic : 0;
        italicSet = true;
        break;
      case 18:
        // The comma keeps both assignments under the condition. A weight outside 1 to 999 is
        // ignored, and the style may then still set it.
        if (v >= 1 && v <= 999) f.lfWeight = LONG(v), weightSet = true;
        break;
      case 19:
        // Replaces only the low four bits, so pitch and family can arrive in either order. Code
        // 257 gives pitch 2.
        if (v == kPitchCodes[0] || v == kPitchCodes[1])
          f.lfPitchAndFamily = BYTE((f.lfPitchAndFamily & 0xF0) | (v - kPitchCodes[0] + 1));
        break;
      case 20:
        // The first valid family wins, and later ones in the same entry are ignored.
        if (!familySet && v >= kFamilyCodes[0] && v <= kFamilyCodes[4]) {
          f.lfPitchAndFamily = BYTE((f.lfPitchAndFamily & 0x0F) | ((v - kFamilyCodes[0] + 1) << 4));
          familySet = true;
        }
        break;
      default: break;
    }
  });
  // Applied after the walk so that an explicit weight or italic tag takes precedence over the
  // style wherever it stands. Style 4 without those tags gives weight 700 and italic 255.
  if (style >= 1 && style <= 4) {
    if (!weightSet) f.lfWeight = style >= 3 ? kBoldWeight : kNormalWeight;
    if (!italicSet) f.lfItalic = style % 2 == 0 ? kItalic : 0;
  }
  return w;
}

// Writes one macro as an entry element. Name and id are always written, while the type and the
// option value are added only when they have a code.
int WriteMacro(TagStream** stream, DcdContext* context, WORD id, const std::string& name, WORD type, WORD value) {
  DcdElementWriter e(stream, kEntry);
  if (!e.Begun()) return -1;
  if (!e.Take(WriteDcdString(stream, context, 1, name.c_str(), DWORD(name.size()))) ||
      !e.Take(WriteDcdNumber(stream, context, 3, id)))
    return e.Fail();
  for (const MacroType& t : kMacroTypes)
    if (t.type == type && !e.Take(WriteDcdNumber(stream, context, 4, t.code))) return e.Fail();
  if (DWORD code = DcdOptionCode(value))
    if (!e.Take(WriteDcdCode(stream, context, 5, code))) return e.Fail();
  return e.Close();
}

}  // namespace

int WriteDcdWatermarks(TagStream** stream, DcdContext* context, DWORD tag, const void*) {
  WORD* idList = nullptr;
  WORD count = ListWatermarks(context->printerName, &idList, nullptr);
  std::vector<WORD> ids = TakeDcdIds(idList, count);
  // Returns before the element is begun, so a printer without watermarks leaves no empty
  // collection in the stream.
  if (ids.empty()) return 0;
  DcdElementWriter item(stream, tag);
  if (!item.Begun()) return -1;
  for (WORD id : ids) {
    char name[kNameSize] = {}, text[kNameSize] = {};
    LOGFONTA font{};
    COLORREF colour = 0;
    WORD intensity = 0, x = 0, y = 0, units = 0;
    // A record that cannot be read is passed over, while a failed write below abandons the whole
    // collection.
    if (!GetWatermarkRecord(context->printerName, id, nullptr, {name, sizeof name}, {text, sizeof text}, &font,
                            &colour, &intensity, &x, &y, &units))
      continue;
    if (!item.Take(WriteWatermark(stream, context, name, text, font, colour, intensity, x, y, units)))
      return item.Fail();
  }
  return item.Close();
}

// Gives 1 when at least one watermark was stored, 0 when none was and -1 when the walk failed.
// Each entry is stored as it is read, so those stored before a failure remain.
int ReadDcdWatermarks(TagStream** stream, DcdContext* context, DWORD, const void*) {
  int stored = 0;
  bool ok = ForEachDcdChild(stream, [&](DWORD entry) {
    if (!IsDcdEntry(entry, kEntry)) return;
    ImportedWatermark w = ReadWatermark(stream);
    // Name and text are both required, and an entry lacking either is skipped without failing the
    // import.
    if (!w.name[0] || !w.text[0]) return;
    WORD id = FindWatermarkId(context->printerName, w.name);
    if (SetWatermarkRecord(context->printerName, id, w.name, w.text, &w.font, &w.colour, &w.intensity, &w.x, &w.y,
                           &w.units) == 1)
      ++stored;
  });
  if (!ok) return -1;
  return stored ? 1 : 0;
}

int WriteDcdMacros(TagStream** stream, DcdContext* context, DWORD tag, const void*) {
  WORD* idList = nullptr;
  WORD* typeList = nullptr;
  char* nameList = nullptr;
  WORD count = ListMacros(context->printerName, &idList, &nameList, &typeList);
  // All three lists are taken before the first return, so their blocks are freed on every path.
  // They are parallel: one index names the same macro in each.
  std::vector<WORD> ids = TakeDcdIds(idList, count);
  std::vector<WORD> types = TakeDcdIds(typeList, count);
  std::vector<std::string> names = TakeDcdNames(nameList);
  if (ids.empty()) return 0;
  DcdElementWriter item(stream, tag);
  if (!item.Begun()) return -1;
  // Bounded by the shortest list, since the names may turn out fewer than the count.
  for (size_t i = 0; i < ids.size() && i < names.size() && i < types.size(); ++i) {
    if (names[i].empty()) break;
    // The record's optional value, when it has one.
    WORD id = ids[i], value = 0, type = types[i];
    char name[kNameSize] = {};
    SetFieldText(name, names[i].c_str());
    // The call works on copies, and only value is used from what it returns. The id, name and type
    // that are written come from the lists.
    MacroTableOperation(context->printerName, 3, &id, name, sizeof name, &value, &type);
    if (!item.Take(WriteMacro(stream, context, ids[i], names[i], types[i], value))) return item.Fail();
  }
  return item.Close();
}

// Gives 1 when at least one macro was added, 0 when none was and -1 when the outer walk failed.
// Macros added before a failure remain.
int ReadDcdMacros(TagStream** stream, DcdContext* context, DWORD, const void*) {
  int added = 0;
  bool ok = ForEachDcdChild(stream, [&](DWORD entry) {
    if (!IsDcdEntry(entry, kEntry)) return;
    char name[kNameSize] = {};
    DWORD id = 0, typeCode = 0, code = 0;
    bool hasId = false, hasType = false, hasValue = false;
    // The whole entry is read before anything is decided, so the order of its tags does not
    // matter.
    ForEachDcdChild(stream, [&](DWORD tag) {
      if (tag == 1) ReadDcdString(stream, name, sizeof name);
      if (tag == 3) hasId = ReadDcdNumber(stream, &id) != 0;
      if (tag == 4) hasType = ReadDcdNumber(stream, &typeCode) != 0;
      if (tag == 5) hasValue = ReadDcdCode(stream, &code);
    });
    // An id that does not fit 16 bits is refused instead of cut, because 65537 would otherwise end
    // up as macro 1.
    if (!name[0] || !hasId || id > 0xFFFF) return;
    WORD macroId = WORD(id), type = 0, value = hasValue ? DcdOptionFromCode(code) : 0;
    for (const MacroType& t : kMacroTypes)
      if (hasType && t.code == typeCode) type = t.type;
    // Operation 1 adds the macro. A value or type of 0 is passed as null, so an explicit zero and
    // a missing tag are treated alike.
    if (MacroTableOperation(context->printerName, 1, &macroId, name, sizeof name, value ? &value : nullptr,
                            type ? &type : nullptr) == 1)
      ++added;
  });
  if (!ok) return -1;
  return added ? 1 : 0;
}
