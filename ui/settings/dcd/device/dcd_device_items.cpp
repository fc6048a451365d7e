// Device items of driver-configuration data whose value depends on the model or spans
// several fields of the record: the duplex unit, code pages, double-byte fonts, toner
// mode, stapling, object colour, screening, the held-job user name and PIN, and raw
// bytes.
#include <ui/settings/dcd/engine/dcd_maps.h>
#include <ui/settings/dcd/device/dcd_resources.h>
#include <ui/settings/dcd/engine/dcd_routines.h>
#include <ui/settings/locale_checks.h>
#include <ui/settings/printer_config.h>
#include <win/kernel.h>
#include <win/nls.h>

#include <cstring>
#include <iterator>

namespace {

constexpr WORD kColorPrinter = 0x8;        // w30
constexpr WORD kKeepsEconoMode = 0x800;    // w30: toner saving stays on a colour printer
constexpr WORD kScreeningInFirstByte = 0x80;  // w30: screening in pdScreening
constexpr WORD kColorDensityTable = 3;     // w11
// Keeps the duplex capability to its two low bits, so that no other bit of the model's byte or of
// the map's device value reaches pdDuplexCaps.
constexpr WORD kDuplexUnitBits = 3;

// Code-page rows: a character set, its DCD tag (0: not exported) and its font masks.
struct CodePageRow {
  BYTE charset;
  DWORD tag;
  DWORD mask1, mask2;
};
// The index of a model code-page entry is a position in this table, so rows must not be moved or
// removed. Rows with tag 0 are skipped by the export, but their masks still count when the import
// works out what the model supports.
constexpr CodePageRow kCodePageRows[] = {
    {0, 1, 0x1, 0},          {238, 2, 0x2, 0},        {204, 3, 0x4, 0},       {162, 5, 0x10, 0},
    {186, 6, 0x80, 0},       {161, 4, 0x8, 0},        {130, 0, 0x200000, 0},  {136, 0, 0x100000, 0},
    {134, 0, 0x40000, 0},    {128, 0, 0x20000, 0},
};

// The row number is the pdStaple value; the three members are the values of the child items tagged
// 1, 3 and 4.
struct StapleRow {
  DWORD item1, item3, item4;
};
constexpr StapleRow kStapleRows[] = {{0, 0, 0}, {2, 0, 0}, {1, 1, 0},   {1, 2, 0},
                                     {1, 1, 258}, {1, 1, 256}, {1, 1, 257}, {1, 2, 258}};

// In these pairs the record's byte comes first and the DCD code second: mode byte 0 is exported as
// 258, and 258 is imported as 0.
constexpr DcdValuePair kObjectModePairs[] = {{0, 258}, {1, 259}, {2, 257}, {3, 256}};
constexpr DcdValuePair kByte1079Pairs[] = {{0, 34}, {1, 260}, {2, 261}};
constexpr DcdValuePair kScreeningPairs[] = {{0, 0}, {1, 260}};
constexpr DcdValuePair kColorScreeningPairs[] = {{0, 0}, {1, 258}, {2, 256}, {3, 257}};
constexpr DriverConfigValueMap kObjectModes = DcdMap(kObjectModePairs);
constexpr DriverConfigValueMap kByte1079 = DcdMap(kByte1079Pairs);
constexpr DriverConfigValueMap kScreening = DcdMap(kScreeningPairs);
constexpr DriverConfigValueMap kColorScreening = DcdMap(kColorScreeningPairs);

// The three objects of the object colour: their mode byte and three adjustments.
constexpr WORD kObjectBytes[3][2] = {{654, 658}, {661, 662}, {665, 666}};
// Entry k belongs to row k of kObjectBytes, whose second offset is the first of three consecutive
// adjustment bytes. The first object thus has its mode at 654 and its adjustments at 658 to 660.
constexpr DWORD kObjectEntries[3] = {0x10000, 0x20000, 0x30000};
constexpr DWORD kLastObjectEntry = 0x40000;

constexpr DWORD kDbcsOn = 13, kDbcsOff = 14;

// Offsets count bytes from the start of the whole record, not from its private part.
BYTE* At(DriverDevmode* dm, WORD offset) { return reinterpret_cast<BYTE*>(dm) + offset; }
const BYTE* At(const DriverDevmode* dm, WORD offset) { return reinterpret_cast<const BYTE*>(dm) + offset; }
const WORD* Model(const DriverDevmode* dm) { return dm->priv.pdModel.w; }

// The colour toner mode is the one that counts on a colour printer that does not keep
// toner saving, and on models of the colour density table.
bool UsesColorToner(const DriverDevmode* dm) {
  // With w30 at 0x8 the colour mode counts. With 0x808 the printer keeps toner saving, so the
  // colour mode counts only if the density word is 3.
  WORD w30 = Model(dm)[kMwFeatures30];
  return ((w30 & kColorPrinter) && !(w30 & kKeepsEconoMode)) || Model(dm)[kMwDensity] == kColorDensityTable;
}

// Tag 0 must never match, because several rows share it as the mark of a page that is not
// exported.
const CodePageRow* RowOfTag(DWORD tag) {
  for (const CodePageRow& r : kCodePageRows)
    if (r.tag && r.tag == tag) return &r;
  return nullptr;
}

}  // namespace

// The parameter is a DriverConfigField, of which only the value map is used. PrinterConfig is read
// before the change and written after it, and only when the caller asked for the configuration to
// be applied.
int ReadDcdDuplexUnit(TagStream** stream, DcdContext* context, DWORD, const void* parameter) {
  const auto& field = *static_cast<const DriverConfigField*>(parameter);
  DriverDevmode* dm = context->devmode;
  PrinterConfigRecord config{};
  if (context->applyConfiguration) ReadPrinterConfig(context->printer, &config);
  int result = 0;
  DWORD value = 0;
  // A number that cannot be read and a number without a map row both end as a null pair, which
  // leaves the record unchanged and gives 0.
  const DcdValuePair* pair = ReadDcdNumber(stream, &value) ? DcdPairForDcd(*field.map, LONG(value)) : nullptr;
  if (pair) {
    BYTE capability = BYTE(Model(dm)[kMwFeatures28] & 0xFF);
    // An import cannot switch on a unit that the model lacks: with capability 1 and a pair of
    // device value 3 the result is 1. When no common bit is left the field becomes 0 and the
    // option is recorded as not installed, yet the item still counts as applied.
    dm->priv.pdDuplexCaps = BYTE(capability & pair->device & kDuplexUnitBits);
    if (context->applyConfiguration)
      SetPrinterConfigOption(context->printer, 1, dm->priv.pdDuplexCaps != 0, kConfigKindDuplex, 1, 1, nullptr,
                             &config);
    result = 1;
  }
  if (context->applyConfiguration) WritePrinterConfig(context->printer, &config);
  return result;
}

// Writes one child per exportable page of the model, with value 1 when its font mask is on and 2
// when it is off. If the model's table cannot be loaded, the element is still written, but empty.
int WriteDcdCodePages(TagStream** stream, DcdContext* context, DWORD tag, const void*) {
  const DriverDevmode* dm = context->devmode;
  DcdElementWriter item(stream, tag);
  if (!item.Begun()) return -1;
  DcdCodePages pages;
  if (pages.LoadModel(dm, kCodePageTableType, kMwCodePages)) {
    for (WORD i = 0; i < pages.count; ++i) {
      const CodePageEntry& e = pages.entries[i];
      // The index comes from resource data, so it is checked before it selects a row.
      if (!IsValidCodePage(e.codePage) || e.index >= std::size(kCodePageRows)) continue;
      const CodePageRow& row = kCodePageRows[e.index];
      if (!row.tag) continue;
      bool on = (dm->priv.pdFontMask1 & row.mask1) || (dm->priv.pdFontMask2 & row.mask2);
      if (!item.Take(WriteDcdNumber(stream, context, row.tag, on ? 1 : 2))) return item.Fail();
    }
  }
  return item.Close();
}

// Works in two steps: the children only collect on and off masks, and the record is changed once
// at the end, limited to what the model's own table offers.
int ReadDcdCodePages(TagStream** stream, DcdContext* context, DWORD, const void*) {
  DriverDevmode* dm = context->devmode;
  DWORD on1 = 0, on2 = 0, off1 = 0, off2 = 0;
  bool applied = false;
  ForEachDcdChild(stream, [&](DWORD tag) {
    const CodePageRow* named = RowOfTag(tag);
    DWORD value = 0;
    if (!named || !ReadDcdNumber(stream, &value)) return;
    for (const CodePageRow& r : kCodePageRows) {
      if (r.charset != named->charset) continue;
      // A value other than 1 or 2 changes no mask and does not count as applied.
      if (value == 1) on1 |= r.mask1, on2 |= r.mask2;
      if (value == 2) off1 |= r.mask1, off2 |= r.mask2;
    }
    if (value == 1 || value == 2) applied = true;
  });
  // Without this exit, an element with no usable child would clear both font masks below.
  if (!applied) return 0;
  DWORD model1 = 0, model2 = 0;
  DcdCodePages pages;
  if (pages.LoadModel(dm, kCodePageTableType, kMwCodePages)) {
    for (WORD i = 0; i < pages.count; ++i) {
      const CodePageEntry& e = pages.entries[i];
      if (!IsValidCodePage(e.codePage) || e.index >= std::size(kCodePageRows)) continue;
      model1 |= kCodePageRows[e.index].mask1;
      model2 |= kCodePageRows[e.index].mask2;
    }
  }
  // The masks are replaced, not merged, so a page that the import does not turn on ends up off,
  // and off wins over on. With model mask 0x7, on 0x3 and off 0x2 the result is 0x1.
  dm->priv.pdFontMask1 = model1 & on1 & ~off1;
  dm->priv.pdFontMask2 = model2 & on2 & ~off2;
  return 1;
}

// Nests two elements: the system's double-byte code page picks the inner tag, and child 1 inside
// it holds 13 for on or 14 for off. Code pages 936 and 950 share tag 3, and a system with none of
// the listed pages writes tag 2.
int WriteDcdDbcsFonts(TagStream** stream, DcdContext* context, DWORD tag, const void*) {
  DWORD inner;
  switch (GetDbcsCodePage()) {
    case 932: inner = 1; break;
    case 936:
    case 950: inner = 3; break;
    case 949: inner = 4; break;
    default: inner = 2; break;
  }
  DcdElementWriter outer(stream, tag);
  if (!outer.Begun()) return -1;
  DcdElementWriter fonts(stream, inner);
  if (!fonts.Begun()) return outer.Fail();
  DWORD value = context->devmode->priv.pdDbcsFonts ? kDbcsOn : kDbcsOff;
  // The inner element has to be closed before the outer one, and its closing result goes through
  // the outer writer so that a failure there abandons the whole item.
  if (!fonts.Take(WriteDcdNumber(stream, context, 1, value)) || !outer.Take(fonts.Close())) return outer.Fail();
  return outer.Close();
}

int ReadDcdDbcsFonts(TagStream** stream, DcdContext* context, DWORD, const void*) {
  // The inner element names the code page of the system that wrote it; any will do.
  DWORD inner = 0, first = 0;
  // Two levels are opened by hand here, and each one that opens needs its own TagStreamEnd, or the
  // caller would go on reading at the wrong depth. A level that cannot be ended turns the result
  // into -1.
  if (!TagStreamOpenNext(stream, &inner)) return 0;
  int result = 0;
  if (TagStreamOpenNext(stream, &first)) {
    DWORD value = 0;
    if (first == 1) {
      // The presence of child 1 decides the result. A value other than 13 or 14 leaves the field
      // as it was but still returns 1.
      result = 1;
      if (ReadDcdNumber(stream, &value) && value == kDbcsOn) context->devmode->priv.pdDbcsFonts = 1;
      if (value == kDbcsOff) context->devmode->priv.pdDbcsFonts = 0;
    }
    if (!TagStreamEnd(stream)) result = -1;
  }
  if (!TagStreamEnd(stream)) result = -1;
  return result;
}

// The item is written in every case: a mode byte without a map row goes out as 0 instead of being
// left out.
int WriteDcdTonerMode(TagStream** stream, DcdContext* context, DWORD tag, const void*) {
  const DriverDevmode* dm = context->devmode;
  bool color = UsesColorToner(dm);
  const DcdValuePair* pair = color ? DcdPairForDevice(kDcdColorTonerModeMap, dm->priv.pdColorEconoMode)
                                   : DcdPairForDevice(kDcdTonerModeMap, dm->priv.pdEconoMode);
  return WriteDcdNumber(stream, context, tag, pair ? DWORD(pair->dcd) : 0);
}

int ReadDcdTonerMode(TagStream** stream, DcdContext* context, DWORD, const void*) {
  DriverDevmode* dm = context->devmode;
  DWORD value = 0;
  if (!ReadDcdNumber(stream, &value)) return 0;
  bool color = UsesColorToner(dm);
  // Only the low 16 bits are looked up, so 0x10001 is treated as 1. A code without a row leaves
  // the mode alone, though the function still returns 1.
  const DcdValuePair* pair = DcdPairForDcd(color ? kDcdColorTonerModeMap : kDcdTonerModeMap, LONG(value & 0xFFFF));
  // The conditional yields the field itself, so just the mode that counts for this model is
  // written and the other keeps its value.
  if (pair) (color ? dm->priv.pdColorEconoMode : dm->priv.pdEconoMode) = BYTE(pair->device);
  return 1;
}

int WriteDcdStapleMode(TagStream** stream, DcdContext* context, DWORD tag, const void*) {
  BYTE staple = context->devmode->priv.pdStaple;
  // A staple value past the table returns 0 before the element is opened, so nothing is written
  // for it. As an example within the table, value 4 is written as 1, 1 and 258.
  if (staple >= std::size(kStapleRows)) return 0;
  const StapleRow& row = kStapleRows[staple];
  DcdElementWriter item(stream, tag);
  if (!item.Begun()) return -1;
  if (!item.Take(WriteDcdNumber(stream, context, 1, row.item1)) ||
      !item.Take(WriteDcdNumber(stream, context, 3, row.item3)) ||
      !item.Take(WriteDcdNumber(stream, context, 4, row.item4)))
    return item.Fail();
  return item.Close();
}

// Children may come in any order, so all are collected before the table is searched. Items 1 and 3
// are required; item 4 only narrows the choice.
int ReadDcdStapleMode(TagStream** stream, DcdContext* context, DWORD, const void*) {
  bool has1 = false, has3 = false, has4 = false;
  DWORD v1 = 0, v3 = 0, v4 = 0;
  ForEachDcdChild(stream, [&](DWORD tag) {
    if (tag == 1) has1 = ReadDcdExactNumber(stream, &v1);
    if (tag == 3) has3 = ReadDcdExactNumber(stream, &v3);
    if (tag == 4) has4 = ReadDcdExactNumber(stream, &v4);
  });
  if (!has1 || !has3) return 0;
  int found = -1;
  for (int i = 0; i < int(std::size(kStapleRows)); ++i) {
    const StapleRow& r = kStapleRows[i];
    if (r.item1 != v1 || r.item3 != v3) continue;
    if (has4 && r.item4 != v4) continue;
    // Items 1 and 1 match rows 2, 4, 5 and 6: with item 4 at 256 the search stops at row 5, and
    // without item 4 it ends at row 6.
    found = i;
    if (has4) break;  // the row that matches all three; without item 4 the last that matches
  }
  if (found < 0) return 0;
  context->devmode->priv.pdStaple = BYTE(found);
  return 1;
}

int WriteDcdObjectColor(TagStream** stream, DcdContext* context, DWORD tag, const void*) {
  const DriverDevmode* dm = context->devmode;
  DcdElementWriter item(stream, tag);
  if (!item.Begun()) return -1;
  for (int k = 0; k < 3; ++k) {
    const DcdValuePair* mode = DcdPairForDevice(kObjectModes, *At(dm, kObjectBytes[k][0]));
    // An object whose mode byte has no DCD code is left out whole, adjustments included.
    if (!mode) continue;
    // The first two adjustments are signed bytes written under items 6 and 5, so 0xFE goes out as
    // -2. The third has its zero at 10 and is scaled by ten under item 8: 15 becomes 50 and 7
    // becomes -30.
    const BYTE* adjust = At(dm, kObjectBytes[k][1]);
    DcdElementWriter object(stream, kObjectEntries[k]);
    if (!object.Begun()) return item.Fail();
    if (!object.Take(WriteDcdNumber(stream, context, 9, DWORD(mode->dcd))) ||
        !object.Take(WriteDcdNumber(stream, context, 6, DWORD(LONG(int8_t(adjust[0]))))) ||
        !object.Take(WriteDcdNumber(stream, context, 5, DWORD(LONG(int8_t(adjust[1]))))) ||
        !object.Take(WriteDcdNumber(stream, context, 8, DWORD((LONG(adjust[2]) - 10) * 100 / 10))) ||
        !item.Take(object.Close()))
      return item.Fail();
  }
  if (const DcdValuePair* last = DcdPairForDevice(kByte1079, dm->priv.pdByte1079)) {
    DcdElementWriter object(stream, kLastObjectEntry);
    if (!object.Begun() || !object.Take(WriteDcdNumber(stream, context, 9, DWORD(last->dcd))) ||
        !item.Take(object.Close()))
      return item.Fail();
  }
  return item.Close();
}

int ReadDcdObjectColor(TagStream** stream, DcdContext* context, DWORD, const void*) {
  DriverDevmode* dm = context->devmode;
  bool stored = false;
  ForEachDcdChild(stream, [&](DWORD entry) {
    // Stays -1 for the last entry, which has no row in kObjectBytes; the inner reader uses that to
    // tell it from the three objects.
    int k = -1;
    for (int i = 0; i < 3; ++i)
      if (entry == kObjectEntries[i]) k = i;
    if (k < 0 && entry != kLastObjectEntry) return;
    ForEachDcdChild(stream, [&](DWORD tag) {
      DWORD v = 0;
      if (!ReadDcdExactNumber(stream, &v)) return;
      if (k < 0) {
        if (tag != 9) return;
        if (const DcdValuePair* p = DcdPairForDcd(kByte1079, LONG(v))) {
          dm->priv.pdByte1079 = BYTE(p->device);
          stored = true;
        }
        return;
      }
      BYTE* adjust = At(dm, kObjectBytes[k][1]);
      // Keeping the low byte restores the signed form: -2 is stored as 0xFE, which the export
      // extends back to -2.
      if (tag == 5) adjust[1] = BYTE(v), stored = true;
      if (tag == 6) adjust[0] = BYTE(v), stored = true;
      // Reverses the export's scaling: 50 gives 15 and -30 gives 7. The division drops the
      // remainder towards zero, so 55 also gives 15.
      if (tag == 8) adjust[2] = BYTE(int64_t(LONG(v)) * 10 / 100 + 10), stored = true;  // 64 bits: any value read
      if (tag == 9) {
        if (const DcdValuePair* p = DcdPairForDcd(kObjectModes, LONG(v))) {
          *At(dm, kObjectBytes[k][0]) = BYTE(p->device);
          stored = true;
        }
      }
    });
  });
  // Fields are stored as their items are read, so one accepted item is enough for 1, and the
  // fields of missing or unknown items keep their values.
  return stored ? 1 : 0;
}

int WriteDcdScreening(TagStream** stream, DcdContext* context, DWORD tag, const void*) {
  const DriverDevmode* dm = context->devmode;
  bool first = Model(dm)[kMwFeatures30] & kScreeningInFirstByte;
  const DcdValuePair* pair = first ? DcdPairForDevice(kScreening, dm->priv.pdScreening)
                                  : DcdPairForDevice(kColorScreening, dm->priv.pdColorScreening);
  // Leaving before the element is opened avoids writing an empty one for a byte without a DCD
  // code.
  if (!pair) return 0;
  DcdElementWriter item(stream, tag);
  if (!item.Begun()) return -1;
  if (!item.Take(WriteDcdNumber(stream, context, 1, DWORD(pair->dcd)))) return item.Fail();
  return item.Close();
}

// The same code can mean different things by model: 258 sets pdColorScreening to 1, but has no row
// in the map for pdScreening and is then ignored. The result is 1 even when nothing matched.
int ReadDcdScreening(TagStream** stream, DcdContext* context, DWORD, const void*) {
  DriverDevmode* dm = context->devmode;
  bool first = Model(dm)[kMwFeatures30] & kScreeningInFirstByte;
  ForEachDcdChild(stream, [&](DWORD tag) {
    DWORD v = 0;
    if (tag != 1 || !ReadDcdExactNumber(stream, &v)) return;
    const DcdValuePair* pair = DcdPairForDcd(first ? kScreening : kColorScreening, LONG(v));
    if (pair) (first ? dm->priv.pdScreening : dm->priv.pdColorScreening) = BYTE(pair->device);
  });
  return 1;
}

int WriteDcdHeldJobUser(TagStream** stream, DcdContext* context, DWORD tag, const void*) {
  // The personal-data switch guards the export only; the reader below takes a name whenever one is
  // present.
  if (!context->personalData) return 0;
  const char* name = context->devmode->priv.pdHoldUserName;
  return WriteDcdText(stream, context, tag, name, sizeof context->devmode->priv.pdHoldUserName);
}

int ReadDcdHeldJobUser(TagStream** stream, DcdContext* context, DWORD, const void*) {
  char* name = context->devmode->priv.pdHoldUserName;
  ReadDcdString(stream, name, sizeof context->devmode->priv.pdHoldUserName);
  return 1;
}

// Leaves the stream untouched and returns 0, the result the other writers here give when they have
// nothing to export.
int WriteDcdNothing(TagStream**, DcdContext*, DWORD, const void*) { return 0; }

int ReadDcdHeldJobPin(TagStream** stream, DcdContext* context, DWORD, const void*) {
  char* pin = context->devmode->priv.pdHoldPin;
  // The size passed is that of the record's own field, which bounds what may be stored there.
  ReadDcdString(stream, pin, sizeof context->devmode->priv.pdHoldPin);
  return 1;
}

int WriteDcdByte(TagStream** stream, DcdContext* context, DWORD tag, const void* parameter) {
  const auto& f = *static_cast<const DcdByteField*>(parameter);
  BYTE b = *At(context->devmode, f.offset);
  // The sign flag decides how the byte is widened: 0xFF is written as -1 when signed and as 255
  // when not.
  return WriteDcdNumber(stream, context, tag, f.isSigned ? DWORD(LONG(int8_t(b))) : DWORD(b));
}

int ReadDcdByte(TagStream** stream, DcdContext* context, DWORD, const void* parameter) {
  const auto& f = *static_cast<const DcdByteField*>(parameter);
  DWORD v = 0;
  // Signed fields need an exact number, while unsigned ones need a result of at least 2 from
  // ReadDcdNumber. Otherwise the byte is left alone and 0 is returned.
  if (f.isSigned ? !ReadDcdExactNumber(stream, &v) : ReadDcdNumber(stream, &v) < 2) return 0;
  *At(context->devmode, f.offset) = BYTE(v);
  return 1;
}
