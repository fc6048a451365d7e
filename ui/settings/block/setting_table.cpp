// The table of settings as data, and field access by offset. Offsets are from the start
// of the settings record; the private fields without a name of their own are given by
// their offset.
#include <ui/settings/block/setting_table.h>

#include <ui/settings/model_tables.h>

#include <cstddef>
#include <cstring>

namespace {

// DEVMODEW opens the settings record, so an offset within it is already an offset from the
// record's start.
constexpr WORD Pub(size_t offset) { return WORD(offset); }
#define PUB(field) Pub(offsetof(DEVMODEW, field))
// Private fields are counted from the end of DEVMODEW, which has to be added to give the same kind
// of offset as PUB.
#define PRV(field) WORD(sizeof(DEVMODEW) + offsetof(PrivateDevmode, field))

using F = FieldType;
using R = SettingRule;

constexpr SettingDefinition Number(BYTE id, F type, WORD offset) { return {id, 1, R::Field, type, offset, 0, 0}; }
// `word` goes into listWord although listType stays 0: for InstalledOption and ModelWord it names
// the model word to look at, not a list of choices.
constexpr SettingDefinition Rule(BYTE id, R rule, F type = F::None, WORD offset = 0, BYTE word = 0) {
  return {id, 1, rule, type, offset, 0, word};
}
// The value of a choice is always read and written as one byte. A listType of 0, as for setting
// 119, means that no resource supplies the choices.
constexpr SettingDefinition Choice(BYTE id, BYTE kind, WORD offset, WORD listType, BYTE listWord, R rule = R::Field) {
  return {id, kind, rule, F::Byte, offset, listType, listWord};
}
// The type stays None where one number cannot hold the value. Settings 27 and 28 still give the
// offset of their string, but ReadSettingField returns 0 for them.
constexpr SettingDefinition Record(BYTE id, BYTE kind, F type = F::None, WORD offset = 0) {
  return {id, kind, R::Field, type, offset, 0, 0};
}

// Literal offsets already include DEVMODEW and must not go through PRV. If the private layout
// changes, the named entries follow by themselves, while the literal ones have to be edited by
// hand. Several ids share a field: 63, 66, 67 and 98 all use pdColorScreening, and 15 and 79 both
// use pdDensity, so writing one of them changes what the others read. Some ids, such as 5, 9 and
// 18, have no entry, and a lookup for them gives null.
constexpr SettingDefinition kSettings[] = {
    Number(1, F::Short, PUB(dmOrientation)),
    Record(2, 2, F::Short, PUB(dmPaperSize)),
    Number(3, F::Short, PUB(dmCopies)),
    Record(4, 3, F::Short, PUB(dmDefaultSource)),
    Number(6, F::Short, PUB(dmDuplex)),
    Record(7, 4, F::Short, PUB(dmTTOption)),
    Number(8, F::Short, PUB(dmCollate)),
    Number(10, F::Short, PUB(dmDitherType)),
    Number(11, F::Byte, PRV(pdPageProtect)),
    Number(12, F::Byte, PRV(pdFlag225)),
    Choice(13, 7, PRV(pdLanguage), kPrinterLanguageTableType, kMwLanguages),
    Number(14, F::Byte, PRV(pdBrightness)),
    Choice(15, 7, PRV(pdDensity), kDensityTableType, kMwDensity),
    Choice(16, 8, PRV(pdRet), kRetTableType, kMwRet),
    Rule(17, R::EconoMode, F::Byte),
    Number(19, F::Byte, PRV(pdAlternateFormat)),
    Rule(20, R::Memory, F::Word, PRV(pdMemoryMB)),
    Number(21, F::Byte, PRV(pdByte306)),
    Number(22, F::Byte, PRV(pdByte451)),
    Number(23, F::Byte, PRV(pdDuplexCaps)),
    Number(24, F::Word, PRV(pdSourceMask)),
    Rule(25, R::NoField),
    Number(26, F::Byte, PRV(pdByte466)),
    Record(27, 5, F::None, PRV(pdString468)),
    Record(28, 5, F::None, PRV(pdString532)),
    Record(29, 9),
    Choice(30, 12, PRV(pdObjectMode1), kOptionList272Type, kMwObjectColorModes),
    Number(31, F::SignedByte, 658),
    Number(32, F::SignedByte, 659),
    Number(33, F::SignedByte, 660),
    Choice(34, 12, PRV(pdObjectMode2), kOptionList272Type, kMwObjectColorModes),
    Number(35, F::SignedByte, 662),
    Number(36, F::SignedByte, 663),
    Number(37, F::SignedByte, 664),
    Choice(38, 12, PRV(pdObjectMode3), kOptionList272Type, kMwObjectColorModes),
    Number(39, F::SignedByte, 666),
    Number(40, F::SignedByte, 667),
    Number(41, F::SignedByte, 668),
    Choice(42, 7, PRV(pdColorCorrection), kOptionList270Type, kMwColorCorrections),
    Number(43, F::Byte, PRV(pdColorRegistration)),
    Number(44, F::Byte, PRV(pdFinishQuality)),
    Number(45, F::Short, PUB(dmColor)),
    Number(46, F::Byte, PRV(pdScreening)),
    Rule(47, R::NUp),
    Rule(48, R::NoField),
    Rule(49, R::NoField),
    Record(50, 6),
    Rule(51, R::InstalledOption, F::Byte, PRV(pdByte460), kMwOption31),
    Rule(52, R::InstalledOption, F::Byte, PRV(pdByte461), kMwOption32),
    Number(53, F::Byte, PRV(pdColorDevice)),
    Number(54, F::Byte, PRV(pdImageEnhance)),
    Rule(55, R::AlwaysOn),
    Rule(56, R::NoField),
    Choice(57, 7, PRV(pdOutputBin), kOptionList274Type, kMwOutputBins, R::OutputBin),
    Choice(58, 7, PRV(pdStaple), kOptionList275Type, kMwStapleOptions),
    Record(59, 10),
    Number(60, F::Byte, PRV(pdFlag226)),
    Rule(61, R::NoField),
    Record(62, 11),
    Number(63, F::Byte, PRV(pdColorScreening)),
    Number(66, F::Byte, PRV(pdColorScreening)),
    Number(67, F::Byte, PRV(pdColorScreening)),
    Number(68, F::Byte, 1077),
    Number(69, F::Byte, 1078),
    Number(70, F::Byte, 1080),
    Number(71, F::Byte, PRV(pdNupOption603)),
    Number(72, F::Byte, 1081),
    Number(73, F::Byte, 1082),
    Number(74, F::Byte, 1083),
    Record(75, 14, F::Dword, PRV(pdDword1084)),
    Number(76, F::Byte, 1088),
    Record(77, 15),
    Number(78, F::Byte, PRV(pdHolePunch)),
    Choice(79, 7, PRV(pdDensity), kDensityTableAltType, kMwDensity, R::Darkness),
    Rule(81, R::ModelWord, F::Word, 0, kMwFeatures28),
    Number(82, F::Word, PRV(pdWord464)),
    Number(83, F::Byte, 1089),
    Number(84, F::Byte, 1090),
    Number(85, F::Byte, PRV(pdPictureGrade)),
    Number(86, F::Byte, PRV(pdSoftwareEnable)),
    Number(87, F::Byte, PRV(pdRenderSelect)),
    Number(88, F::Byte, PRV(pdNupOption604)),
    Number(90, F::Byte, 1091),
    Number(91, F::Word, PRV(pdOutputPaperSize)),
    Number(93, F::Byte, 1094),
    Record(94, 16),
    Record(95, 17),
    Number(97, F::Byte, 1079),
    Rule(98, R::ColorScreening, F::Byte, PRV(pdColorScreening)),
    Number(99, F::Byte, 1226),
    Number(100, F::Byte, PRV(pdDbcsFonts)),
    Number(101, F::Byte, PRV(pdJobOffset)),
    Number(102, F::Byte, 1229),
    Choice(104, 7, PRV(pdManualColorText), kOptionList286Type, kMwManualColors),
    Choice(105, 7, PRV(pdManualColorGraphics), kOptionList286Type, kMwManualColors),
    Choice(106, 7, PRV(pdManualColorImage), kOptionList286Type, kMwManualColors),
    Rule(107, R::ModelWord, F::Word, 0, kMwFeatures30),
    Number(108, F::Byte, PRV(pdCollateEnabled)),
    Number(109, F::Byte, PRV(pdPrintBlankPages)),
    Number(110, F::Byte, 1234),
    Number(111, F::Byte, 1235),
    Number(112, F::Byte, 1237),
    Number(113, F::Byte, 1236),
    Number(114, F::Byte, 1238),
    Number(115, F::Byte, 1239),
    Number(116, F::Byte, 1242),
    Number(117, F::SignedByte, 1240),
    Number(118, F::Byte, 1241),
    Choice(119, 7, 1243, 0, 0),
    Number(120, F::SignedByte, 1244),
    Number(121, F::SignedByte, 1245),
    Number(122, F::SignedByte, 1246),
    Number(123, F::SignedByte, 1247),
    Number(124, F::Byte, 1248),
    Number(125, F::Byte, PRV(pdSmallFontEnhancer)),
};

#undef PUB
#undef PRV

// Every field lies inside the record, and the table lists each id once, in order.
constexpr bool TableIsSound() {
  int previous = 0;
  for (const SettingDefinition& d : kSettings) {
    // Starting from 0 and refusing equal ids rules out id 0 and duplicates as well as a wrong
    // order: a second 13 after 13 stops the build.
    if (d.id <= previous || d.id > 125) return false;
    previous = d.id;
    // None counts as one byte wide, so entries without a field pass with offset 0. The sum is made
    // in int and cannot wrap as a WORD would.
    int width = d.type == F::Short || d.type == F::Word ? 2 : d.type == F::Dword ? 4 : 1;
    if (d.offset + width > int(kDevmodeTotalSize)) return false;
  }
  return true;
}
// ReadSettingField and WriteSettingField do not check offsets themselves; for the table's entries
// this assertion does it at build time.
static_assert(TableIsSound());

}  // namespace

const SettingDefinition* FindSettingDefinition(WORD id) {
  // The id is compared as a full WORD, so 300 does not match entry 44, its low byte. The result
  // points into the constant table and stays valid for the life of the module.
  for (const SettingDefinition& d : kSettings)
    if (d.id == id) return &d;
  return nullptr;
}

LONG ReadSettingField(const DriverDevmode& devmode, FieldType type, WORD offset) {
  // The offset counts bytes, hence the BYTE pointer. The wider types are copied out with memcpy
  // because an offset need not be aligned for its type.
  const BYTE* at = reinterpret_cast<const BYTE*>(&devmode) + offset;
  switch (type) {
    case F::Short: {
      SHORT v;
      memcpy(&v, at, sizeof v);
      return v;
    }
    case F::Word: {
      WORD v;
      memcpy(&v, at, sizeof v);
      return v;
    }
    case F::Dword: {
      DWORD v;
      memcpy(&v, at, sizeof v);
      // A value above 0x7FFFFFFF comes out negative, but WriteSettingField turns it back into the
      // same 32 bits.
      return LONG(v);
    }
    case F::Byte: return *at;
    // The type decides how the same byte reads: 0xF6 is -10 here and 246 as Byte. Short and Word
    // differ in the same way, with 0xFFFF giving -1 or 65535.
    case F::SignedByte: return static_cast<signed char>(*at);
    case F::None: break;
  }
  return 0;
}

void WriteSettingField(DriverDevmode& devmode, FieldType type, WORD offset, LONG value) {
  BYTE* at = reinterpret_cast<BYTE*>(&devmode) + offset;
  switch (type) {
    case F::Short:
    case F::Word: {
      // Both 16-bit types can share this case, because cutting to the low 16 bits gives the same
      // bytes for either sign: -4 is stored as 0xFFFC.
      WORD v = WORD(value);
      memcpy(at, &v, sizeof v);
      break;
    }
    case F::Dword: {
      DWORD v = DWORD(value);
      memcpy(at, &v, sizeof v);
      break;
    }
    case F::Byte:
    // Nothing is clamped: 300 is stored as 44, so a range has to be enforced before the call.
    case F::SignedByte: *at = BYTE(value); break;
    // Settings without a field, such as 25 or 55, leave the record unchanged.
    case F::None: break;
  }
}

void CopySettingText(char* field, size_t fieldSize, const char* text, size_t textSize) {
  // Clearing comes first and supplies the final NUL, since the copy below never reaches the last
  // byte. For the same reason `text` must not lie inside `field`.
  memset(field, 0, fieldSize);
  size_t n = strnlen(text, textSize);
  // A text of 10 characters for an 8-byte field is cut to 7. `fieldSize` must be at least 1,
  // because 0 - 1 would wrap to a huge limit.
  if (n > fieldSize - 1) n = fieldSize - 1;
  memcpy(field, text, n);
}

WORD EconoModeOffset(const DriverDevmode& devmode) {
  const WORD* w = devmode.priv.pdModel.w;
  // The two tests are independent: a w30 of 0x808 fails the first, yet the model still counts as
  // colour when its density word is 3.
  bool colour = ((w[kMwFeatures30] & 0x8) && !(w[kMwFeatures30] & 0x800)) || w[kMwDensity] == 3;
  // An offset is returned instead of the value so that reading and writing can use the same field.
  // The table's entry for setting 17 has offset 0, which is the first byte of DEVMODEW, so this
  // result has to be used in its place.
  return colour ? WORD(sizeof(DEVMODEW) + offsetof(PrivateDevmode, pdColorEconoMode))
                : WORD(sizeof(DEVMODEW) + offsetof(PrivateDevmode, pdEconoMode));
}
