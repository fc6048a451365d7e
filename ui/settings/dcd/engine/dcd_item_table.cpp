// The item table: the tree of static rows that is the DCD format. Rows appear in the
// order of export; each names its tag, the import passes and contexts it belongs to,
// and its routines with their parameters. Leaves inside groups belong to every pass and
// context: the top-level row decides. Rows, tables and parameters live together in the
// data section DVCFGTBL.
#include <ui/settings/dcd/engine/dcd_items.h>
#include <ui/settings/dcd/engine/dcd_maps.h>
#include <ui/settings/dcd/engine/dcd_routines.h>

// Declares, as constant data, the whole tree that the export and import walks follow. It is built
// from the leaves up: value pairs become maps, maps and ranges become fields, fields become rows,
// rows become tables, and a table becomes the parameter of a group row one level higher, until a
// single root row holds everything. Each level stores addresses of the level below, so these
// objects need static storage and must be defined before their users. Row order fixes the order of
// export, while import finds rows by tag, pass and context.
#define DVCFGTBL __attribute__((section("DVCFGTBL")))

namespace {

constexpr DWORD kAnyContext = kDcdAll;
// The top bit of a 32-bit code, negative once cast to LONG; kOptional + 1 is the bit pattern
// 0x80000001.
constexpr LONG kOptional = LONG(0x80000000);

template <size_t N>
constexpr DriverConfigItemTable Table(const DriverConfigItem (&rows)[N]) {
  return {DWORD(N), rows};
}

constexpr DriverConfigItem Group(DWORD tag, WORD pass, DWORD contexts, const DriverConfigItemTable& sub) {
  // The table's address serves as parameter of both routines, which cast it back to
  // DriverConfigItemTable; a group must never be given another type.
  return {tag, kDcdWholeTag, pass, contexts, WriteDcdGroup, &sub, ReadDcdGroup, &sub};
}
constexpr DriverConfigItem Leaf(DWORD tag, DcdRoutine exporter, const void* exportParameter, DcdRoutine importer,
                                const void* importParameter, WORD pass = kDcdPassAll, DWORD contexts = kAnyContext) {
  // Defaults make a leaf match in every pass and context, so that the top-level row above it
  // decides when it is reached. Export and import parameters stay separate for rows that need it.
  return {tag, kDcdWholeTag, pass, contexts, exporter, exportParameter, importer, importParameter};
}
constexpr DriverConfigItem Special(DWORD tag, DcdRoutine exporter, DcdRoutine importer,
                                   const void* parameter = nullptr) {
  return Leaf(tag, exporter, parameter, importer, parameter);
}
constexpr DriverConfigItem Mapped(DWORD tag, const DriverConfigField& field) {
  // Only the field's address is kept, so exporter and importer share offset, width and map and
  // cannot drift apart.
  return Leaf(tag, WriteDcdMapped, &field, ReadDcdMapped, &field);
}
constexpr DriverConfigItem Ranged(DWORD tag, const DriverConfigField& field) {
  // For fields with limits instead of a map: the routines replace a value out of range by the
  // field's fallback.
  return Leaf(tag, WriteDcdRange, &field, ReadDcdRange, &field);
}
// A top-level leaf with the pass and context of a top-level row.
constexpr DriverConfigItem TopLeaf(DWORD tag, WORD pass, DWORD contexts, DcdRoutine exporter, DcdRoutine importer,
                                   const void* parameter = nullptr) {
  return Leaf(tag, exporter, parameter, importer, parameter, pass, contexts);
}
// A selection row: every element of its group whose upper 16 bits are 1.
constexpr DriverConfigItem Selection(DcdRoutine exporter, DcdRoutine importer, const WORD& side) {
  // The entry mask compares the upper half alone, so 0x10000 and 0x10001 both match. Two such rows
  // in one table look the same to MatchRow; the first one takes every element, and the importer
  // gets the element's tag.
  return {0x10000, kDcdEntryMask, kDcdPassAll, kAnyContext, exporter, &side, importer, &side};
}

// Value maps of the mapped rows, device value -> DCD value.
DVCFGTBL constexpr DcdValuePair kOnOffPairs[] = {{0, 2}, {1, 1}};
// Equal on both sides, yet not idle: a value other than 1 or 2 has no pair, so it is neither
// exported nor imported.
DVCFGTBL constexpr DcdValuePair kOneTwoPairs[] = {{1, 1}, {2, 2}};
DVCFGTBL constexpr DcdValuePair kZeroOnePairs[] = {{0, 1}, {1, 2}};
// Three stored values share code 15. Export is the same for 3, 2 and 1; looking 15 up again gives
// 3, because that pair comes first, so the order of these pairs matters.
DVCFGTBL constexpr DcdValuePair kDuplexUnitPairs[] = {{0, 16}, {3, 15}, {2, 15}, {1, 15}};
// Named qualities are stored as negative numbers, DMRES_DRAFT -1 to DMRES_HIGH -4, and travel as 7
// to 10; a resolution in the map travels as itself. 2400, for one, has no pair and is left out.
DVCFGTBL constexpr DcdValuePair kQualityPairs[] = {{-1, 7},    {-2, 8},    {-3, 9},     {-4, 10},
                                                   {300, 300}, {600, 600}, {1200, 1200}};
// Stored 2 and 3 have no pair, so the element is left out for them.
DVCFGTBL constexpr DcdValuePair kImageEnhancePairs[] = {{0, 2}, {1, 0x101}, {4, 0x103}};
DVCFGTBL constexpr DcdValuePair kDuplexPairs[] = {{1, 0x100}, {2, 0x101}, {3, 0x102}};
// The stored byte is an index, not the count itself: 4 travels as 6 and 7 as 16.
DVCFGTBL constexpr DcdValuePair kNupPairs[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 6}, {5, 9}, {6, 12}, {7, 16}};
DVCFGTBL constexpr DcdValuePair kNupOrderPairs[] = {{0, 11}, {1, 12}};
DVCFGTBL constexpr DcdValuePair kTrueTypePairs[] = {{1, 1}, {2, 2}, {4, 3}};
DVCFGTBL constexpr DcdValuePair kDitherPairs[] = {{1, 6}, {3, 0x100}, {2, 0x101}};
// The numbering is unrelated on the two sides. Code 5 has no pair, so importing it leaves the
// field alone.
DVCFGTBL constexpr DcdValuePair kLanguagePairs[] = {{6, 1}, {1, 2}, {0, 3}, {2, 4}, {4, 6}, {5, 7}};
// From 1 on the code is the stored value plus 0xFF: 5 travels as 0x104. 0 keeps its own code.
DVCFGTBL constexpr DcdValuePair kDensityPairs[] = {{0, 0},     {1, 0x100}, {2, 0x101},
                                                   {3, 0x102}, {4, 0x103}, {5, 0x104}};
// From 2 on the code is kOptional plus the stored value less one, so 16 travels as kOptional + 15;
// 0 and 1 keep codes without the high bit.
DVCFGTBL constexpr DcdValuePair kOutputBinPairs[] = {
    {0, 0},               {1, 0x100},           {2, kOptional + 1},   {3, kOptional + 2},   {4, kOptional + 3},
    {5, kOptional + 4},   {6, kOptional + 5},   {7, kOptional + 6},   {8, kOptional + 7},   {9, kOptional + 8},
    {10, kOptional + 9},  {11, kOptional + 10}, {12, kOptional + 11}, {13, kOptional + 12}, {14, kOptional + 13},
    {15, kOptional + 14}, {16, kOptional + 15},
};
DVCFGTBL constexpr DcdValuePair kLevelPairs[] = {{0, 0}, {1, 2}, {2, 1}};  // off, low, high
// Used by two fields, the bytes at 650 and 651, so a changed pair alters both.
DVCFGTBL constexpr DcdValuePair kHoldPairs[] = {{0, 1}, {2, 5}, {5, 9}, {3, 6}, {4, 7}, {1, 8}};
DVCFGTBL constexpr DcdValuePair kHolePunchPairs[] = {{0, 0}, {1, 2}, {2, 1}, {3, 3}, {4, 4}};
DVCFGTBL constexpr DcdValuePair kJobOffsetPairs[] = {{0, 0}, {1, 2}, {2, 0x101}};
DVCFGTBL constexpr DcdValuePair kRenderPairs[] = {{0, 2}, {1, 0x101}, {2, 0x100}};
DVCFGTBL constexpr DcdValuePair kColorPairs[] = {{1, 2}, {2, 1}};
// Stored 5 is the one value here with the high bit in its code: it travels as 0x80000001.
DVCFGTBL constexpr DcdValuePair kColorCorrectionPairs[] = {{0, 0},     {1, 2},     {2, 0x100},
                                                           {3, 0x101}, {4, 0x106}, {5, kOptional + 1}};
// Serves the three bytes at 1230 to 1232. The codes do not rise with the stored values: 2 travels
// as 0x101 and 3 as 0x100.
DVCFGTBL constexpr DcdValuePair kManualColorPairs[] = {{0, 0},     {1, 2},     {2, 0x101},
                                                       {3, 0x100}, {4, 0x107}, {5, 0x10A}};
DVCFGTBL constexpr DcdValuePair kRegistrationPairs[] = {{0, 0}, {1, 0x100}, {2, 0x101}};
DVCFGTBL constexpr DcdValuePair kFinishPairs[] = {{0, 0}, {1, 0x101}, {2, 0x102}, {3, 0x100}};
DVCFGTBL constexpr DcdValuePair kByte1078Pairs[] = {{0, 0x102}, {1, 0x101}, {2, 0x100}};
// A single pair for the same byte as the map above. Other stored values give no element under this
// map.
DVCFGTBL constexpr DcdValuePair kByte1078AltPairs[] = {{0, 7}};
DVCFGTBL constexpr DcdValuePair kByte1094Pairs[] = {{0, 2}, {1, 7}};
DVCFGTBL constexpr DcdValuePair kByte1088Pairs[] = {{0, 0}, {1, 34}, {2, 2}};
DVCFGTBL constexpr DcdValuePair kByte1081Pairs[] = {{0, 0x100}, {1, 0x101}, {2, 0x102}, {3, 0x103}};
DVCFGTBL constexpr DcdValuePair kByte1082Pairs[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}};

#define ZB_DCD_MAP(name, pairs) DVCFGTBL constexpr DriverConfigValueMap name = DcdMap(pairs)
ZB_DCD_MAP(kOnOff, kOnOffPairs);
ZB_DCD_MAP(kOneTwo, kOneTwoPairs);
ZB_DCD_MAP(kZeroOne, kZeroOnePairs);
ZB_DCD_MAP(kDuplexUnit, kDuplexUnitPairs);
ZB_DCD_MAP(kQuality, kQualityPairs);
ZB_DCD_MAP(kImageEnhance, kImageEnhancePairs);
ZB_DCD_MAP(kDuplex, kDuplexPairs);
ZB_DCD_MAP(kNup, kNupPairs);
ZB_DCD_MAP(kNupOrder, kNupOrderPairs);
ZB_DCD_MAP(kTrueType, kTrueTypePairs);
ZB_DCD_MAP(kDither, kDitherPairs);
ZB_DCD_MAP(kLanguage, kLanguagePairs);
ZB_DCD_MAP(kDensity, kDensityPairs);
ZB_DCD_MAP(kOutputBin, kOutputBinPairs);
ZB_DCD_MAP(kLevel, kLevelPairs);
ZB_DCD_MAP(kHold, kHoldPairs);
ZB_DCD_MAP(kHolePunch, kHolePunchPairs);
ZB_DCD_MAP(kJobOffset, kJobOffsetPairs);
ZB_DCD_MAP(kRender, kRenderPairs);
ZB_DCD_MAP(kColor, kColorPairs);
ZB_DCD_MAP(kColorCorrection, kColorCorrectionPairs);
ZB_DCD_MAP(kManualColor, kManualColorPairs);
ZB_DCD_MAP(kRegistration, kRegistrationPairs);
ZB_DCD_MAP(kFinish, kFinishPairs);
ZB_DCD_MAP(kByte1078, kByte1078Pairs);
ZB_DCD_MAP(kByte1078Alt, kByte1078AltPairs);
ZB_DCD_MAP(kByte1094, kByte1094Pairs);
ZB_DCD_MAP(kByte1088, kByte1088Pairs);
ZB_DCD_MAP(kByte1081, kByte1081Pairs);
ZB_DCD_MAP(kByte1082, kByte1082Pairs);
#undef ZB_DCD_MAP

// Fields: {record offset, width, element size, map} or {..., nullptr, min, max, default}.
#define ZB_DCD_FIELD(name, offset, width, map) DVCFGTBL constexpr DriverConfigField name{offset, width, 4, &map, 0, 0, 0}
// The numbers after the null map are lowest, highest and fallback. Both limits are inclusive, and
// the routines for mapped rows would store nothing through such a field because its map is null.
#define ZB_DCD_RANGE(name, offset, width, low, high, fallback) \
  DVCFGTBL constexpr DriverConfigField name{offset, width, 4, nullptr, low, high, fallback}
// Offsets here are literal numbers, so they must follow any change in the layout of DriverDevmode;
// the compiler does not compare them.
ZB_DCD_FIELD(kDuplexUnitField, 459, 1, kDuplexUnit);
ZB_DCD_RANGE(kByte460Field, 460, 1, 0, 9999, 0);
ZB_DCD_RANGE(kByte461Field, 461, 1, 0, 9999, 0);
// Offsets 76 to 100 lie in the public DEVMODEW part, where these fields are 16 bits wide, and a
// width of 1 would read half of one.
ZB_DCD_FIELD(kOrientationField, 76, 2, kOneTwo);
ZB_DCD_FIELD(kByte453Field, 453, 1, kZeroOne);
// In the on/off map 0 travels as 2 and 1 as 1; a byte such as 5 has no pair and gives no element.
ZB_DCD_FIELD(kAlternateFormatField, 237, 1, kOnOff);
// 1 to 9999 with 1 as fallback, so 0 never leaves as a copy count.
ZB_DCD_RANGE(kCopiesField, 86, 2, 1, 9999, 1);
ZB_DCD_FIELD(kColorDeviceField, 458, 1, kZeroOne);
// The negative width is needed: read as unsigned, -1 would be 65535 and match no pair.
ZB_DCD_FIELD(kQualityField, 90, -2, kQuality);
ZB_DCD_FIELD(kImageEnhanceField, 232, 1, kImageEnhance);
ZB_DCD_FIELD(kDuplexField, 94, 2, kDuplex);
ZB_DCD_FIELD(kByte1089Field, 1089, 1, kOnOff);
ZB_DCD_FIELD(kBlankPagesField, 1233, 1, kOnOff);
ZB_DCD_FIELD(kNupField, 605, 1, kNup);
ZB_DCD_FIELD(kNupOrderField, 602, 1, kNupOrder);
ZB_DCD_FIELD(kNup603Field, 603, 1, kOnOff);
ZB_DCD_FIELD(kTrueTypeField, 98, 2, kTrueType);
ZB_DCD_FIELD(kFlag225Field, 225, 1, kOnOff);
ZB_DCD_FIELD(kFlag226Field, 226, 1, kOnOff);
ZB_DCD_FIELD(kCollateField, 100, 2, kOnOff);
ZB_DCD_FIELD(kDitherField, 200, 4, kDither);
ZB_DCD_FIELD(kLanguageField, 229, 1, kLanguage);
ZB_DCD_FIELD(kDensityField, 231, 1, kDensity);
ZB_DCD_FIELD(kOutputBinField, 448, 1, kOutputBin);
ZB_DCD_FIELD(kPageProtectField, 224, 1, kOnOff);
ZB_DCD_FIELD(kCollateEnabledField, 1104, 1, kOnOff);
ZB_DCD_FIELD(kByte1236Field, 1236, 1, kOnOff);
// The off, low, high map is shared by the bytes at 233, 653, 1248 and 1249.
ZB_DCD_FIELD(kRetField, 233, 1, kLevel);
ZB_DCD_FIELD(kHoldTypeField, 650, 1, kHold);
ZB_DCD_FIELD(kDuplicateHeldField, 651, 1, kHold);
ZB_DCD_FIELD(kHolePunchField, 450, 1, kHolePunch);
ZB_DCD_FIELD(kJobOffsetField, 1228, 1, kJobOffset);
ZB_DCD_FIELD(kAccountingField, 1124, 1, kOnOff);
ZB_DCD_FIELD(kByte1237Field, 1237, 1, kOnOff);
ZB_DCD_FIELD(kPictureGradeField, 653, 1, kLevel);
ZB_DCD_FIELD(kSmallFontField, 1249, 1, kLevel);
ZB_DCD_FIELD(kSoftwareEnableField, 652, 1, kOnOff);
ZB_DCD_FIELD(kRenderField, 227, 1, kRender);
ZB_DCD_FIELD(kNup604Field, 604, 1, kZeroOne);
ZB_DCD_FIELD(kColorField, 92, 2, kColor);
ZB_DCD_FIELD(kColorCorrectionField, 655, 1, kColorCorrection);
ZB_DCD_FIELD(kManualTextField, 1230, 1, kManualColor);
ZB_DCD_FIELD(kManualGraphicsField, 1231, 1, kManualColor);
ZB_DCD_FIELD(kManualImageField, 1232, 1, kManualColor);
ZB_DCD_FIELD(kRegistrationField, 656, 1, kRegistration);
ZB_DCD_FIELD(kFinishField, 657, 1, kFinish);
// The byte at 1078 has two fields, this one and the next, each with its own map; an import through
// either changes the same byte.
ZB_DCD_FIELD(kByte1078Field, 1078, 1, kByte1078);
ZB_DCD_FIELD(kByte1078AltField, 1078, 1, kByte1078Alt);
ZB_DCD_FIELD(kByte1094Field, 1094, 1, kByte1094);
ZB_DCD_FIELD(kByte1088Field, 1088, 1, kByte1088);
ZB_DCD_FIELD(kByte1077Field, 1077, 1, kOnOff);
ZB_DCD_FIELD(kByte1080Field, 1080, 1, kOnOff);
ZB_DCD_FIELD(kByte1090Field, 1090, 1, kOnOff);
ZB_DCD_FIELD(kByte1081Field, 1081, 1, kByte1081);
ZB_DCD_RANGE(kByte1091Field, 1091, 1, 1, 99, 16);
ZB_DCD_FIELD(kByte1234Field, 1234, 1, kOnOff);
ZB_DCD_FIELD(kByte1235Field, 1235, 1, kOnOff);
ZB_DCD_FIELD(kByte1082Field, 1082, 1, kByte1082);
ZB_DCD_FIELD(kByte1083Field, 1083, 1, kOnOff);
// The field has 32 bits but accepts no more than 65535; 65536 is stored as 0.
ZB_DCD_RANGE(kDword1084Field, 1084, 4, 0, 65535, 0);
ZB_DCD_FIELD(kByte1226Field, 1226, 1, kOnOff);
ZB_DCD_FIELD(kByte1243Field, 1243, 1, kOnOff);
ZB_DCD_FIELD(kByte1238Field, 1238, 1, kOnOff);
ZB_DCD_FIELD(kByte1239Field, 1239, 1, kOnOff);
ZB_DCD_FIELD(kByte1248Field, 1248, 1, kLevel);
#undef ZB_DCD_FIELD
#undef ZB_DCD_RANGE

// Installed memory in megabytes travels in kilobytes.
DVCFGTBL constexpr DriverConfigScaledField kMemoryField{434, 2, 1024, 1, 4};
// The record holds a bin while the DCD map speaks of source codes, so the accessor translates
// through the model's paper sources before the map is applied.
DVCFGTBL constexpr DriverConfigAccessor kPaperSourceAccessor{AccessPaperSource, 4, &kDcdSourceCodeMap};
DVCFGTBL constexpr DcdByteField kBrightnessByte{230, false};
DVCFGTBL constexpr DcdByteField kByte1244{1244, true};
DVCFGTBL constexpr DcdByteField kByte1245{1245, true};
DVCFGTBL constexpr DcdByteField kByte1246{1246, true};
DVCFGTBL constexpr DcdByteField kByte1247{1247, true};

// Sub-tables, innermost first.
DVCFGTBL constexpr DriverConfigItem kMemoryRows[] = {Leaf(1, WriteDcdScaled, &kMemoryField, ReadDcdScaled, &kMemoryField)};
// Export uses the map; import has its own routine, since code 15 alone does not say which of 1, 2
// or 3 to store.
DVCFGTBL constexpr DriverConfigItem kDuplexUnitRows[] = {
    Leaf(1, WriteDcdMapped, &kDuplexUnitField, ReadDcdDuplexUnit, &kDuplexUnitField)};
DVCFGTBL constexpr DriverConfigItem k104Rows[] = {Ranged(1, kByte460Field)};
DVCFGTBL constexpr DriverConfigItem k105Rows[] = {Ranged(1, kByte461Field)};
DVCFGTBL constexpr DriverConfigItem kPaperListRows[] = {
    Special(0x10000, WriteDcdUserPapers, ReadDcdUserPapers),
    Special(0x20000, WriteDcdSpoolerForms, ReadDcdSpoolerForms),
};
DVCFGTBL constexpr DriverConfigItem kOrientationRows[] = {
    Mapped(1, kOrientationField), Mapped(2, kByte453Field), Mapped(3, kAlternateFormatField)};
// The paper has a row for its code and one for its name. ResolveDcdPaper later prefers the code
// and uses the name when the code has no paper.
DVCFGTBL constexpr DriverConfigItem kPaperRows[] = {
    Special(1, WriteDcdPaperCode, ReadDcdPaperCode, &kDcdPaperSelection),
    Special(4, WriteDcdPaperName, ReadDcdPaperName, &kDcdPaperSelection),
};
DVCFGTBL constexpr DriverConfigItem kOutputPaperRows[] = {
    Special(1, WriteDcdPaperCode, ReadDcdPaperCode, &kDcdOutputPaperSelection),
    Special(4, WriteDcdPaperName, ReadDcdPaperName, &kDcdOutputPaperSelection),
};
DVCFGTBL constexpr DriverConfigItem kCopiesRows[] = {Ranged(1, kCopiesField)};
DVCFGTBL constexpr DriverConfigItem kSourceRows[] = {
    Leaf(1, WriteDcdAccessorMapped, &kPaperSourceAccessor, ReadDcdAccessorMapped, &kPaperSourceAccessor)};
DVCFGTBL constexpr DriverConfigItem kMediaRows[] = {Special(1, WriteDcdAutoTrayMedia, ReadDcdAutoTrayMedia)};
DVCFGTBL constexpr DriverConfigItem kColorDeviceRows[] = {Mapped(1, kColorDeviceField)};
// Two tags carry the same field. Export writes both, and on import the later element in the stream
// decides.
DVCFGTBL constexpr DriverConfigItem kQualityRows[] = {Mapped(1, kQualityField), Mapped(2, kQualityField)};
DVCFGTBL constexpr DriverConfigItem kImageEnhanceRows[] = {Mapped(1, kImageEnhanceField)};
// Row order is 1, 3, 2, and export keeps it; sorting by tag would change the exported stream.
DVCFGTBL constexpr DriverConfigItem kDuplexRows[] = {
    Mapped(1, kDuplexField), Mapped(3, kByte1089Field), Mapped(2, kBlankPagesField)};
DVCFGTBL constexpr DriverConfigItem kNupRows[] = {
    Mapped(1, kNupField), Mapped(3, kNupOrderField), Mapped(2, kNup603Field)};
DVCFGTBL constexpr DriverConfigItem kTrueTypeRows[] = {Mapped(1, kTrueTypeField)};
DVCFGTBL constexpr DriverConfigItem kFlag225Rows[] = {Mapped(1, kFlag225Field)};
DVCFGTBL constexpr DriverConfigItem kFlag226Rows[] = {Mapped(1, kFlag226Field)};
DVCFGTBL constexpr DriverConfigItem kDbcsRows[] = {
    Leaf(2, WriteDcdDbcsFonts, nullptr, ReadDcdDbcsFonts, nullptr, kDcdPassDocument)};
DVCFGTBL constexpr DriverConfigItem kCollateRows[] = {Mapped(1, kCollateField)};
DVCFGTBL constexpr DriverConfigItem kDitherRows[] = {Mapped(1, kDitherField)};
DVCFGTBL constexpr DriverConfigItem kLanguageRows[] = {Mapped(1, kLanguageField)};
DVCFGTBL constexpr DriverConfigItem kDensityRows[] = {Mapped(1, kDensityField)};
DVCFGTBL constexpr DriverConfigItem kBrightnessRows[] = {Special(2, WriteDcdByte, ReadDcdByte, &kBrightnessByte)};
DVCFGTBL constexpr DriverConfigItem kOutputBinRows[] = {Mapped(1, kOutputBinField)};
DVCFGTBL constexpr DriverConfigItem kPageProtectRows[] = {Mapped(1, kPageProtectField)};
// The inner tag equals that of its group, 0x1F; tags need to be distinct within one table only.
DVCFGTBL constexpr DriverConfigItem kCollateEnabledRows[] = {Mapped(0x1F, kCollateEnabledField)};
DVCFGTBL constexpr DriverConfigItem k80Rows[] = {Mapped(2, kByte1236Field)};
// One row per side for export, told apart by the parameter. For import see Selection: the first
// row answers for both.
DVCFGTBL constexpr DriverConfigItem kOverlaySelectionRows[] = {
    Selection(WriteDcdOverlaySelection, ReadDcdOverlaySelection, kDcdFirstSide),
    Selection(WriteDcdOverlaySelection, ReadDcdOverlaySelection, kDcdSecondSide),
};
DVCFGTBL constexpr DriverConfigItem kWatermarkSelectionRows[] = {
    Selection(WriteDcdWatermarkSelection, ReadDcdWatermarkSelection, kDcdFirstSide),
    Selection(WriteDcdWatermarkSelection, ReadDcdWatermarkSelection, kDcdSecondSide),
};
DVCFGTBL constexpr DriverConfigItem kTonerRows[] = {Special(1, WriteDcdTonerMode, ReadDcdTonerMode)};
// Tags 2 and 9 use the same value map on two different bytes, so equal codes mean equal stored
// values in both.
DVCFGTBL constexpr DriverConfigItem kHeldJobRows[] = {
    Mapped(2, kHoldTypeField),
    Mapped(9, kDuplicateHeldField),
    Special(4, WriteDcdHeldJobUser, ReadDcdHeldJobUser),
    Special(5, WriteDcdNothing, ReadDcdHeldJobPin),
};
DVCFGTBL constexpr DriverConfigItem kHolePunchRows[] = {Mapped(1, kHolePunchField)};
DVCFGTBL constexpr DriverConfigItem kJobOffsetRows[] = {Mapped(1, kJobOffsetField)};
DVCFGTBL constexpr DriverConfigItem kAccountingRows[] = {Mapped(1, kAccountingField), Mapped(2, kByte1237Field)};
DVCFGTBL constexpr DriverConfigItem kPictureGradeRows[] = {Mapped(1, kPictureGradeField)};
DVCFGTBL constexpr DriverConfigItem kSmallFontRows[] = {Mapped(1, kSmallFontField)};
DVCFGTBL constexpr DriverConfigItem kSoftwareEnableRows[] = {Mapped(1, kSoftwareEnableField)};
DVCFGTBL constexpr DriverConfigItem kRenderRows[] = {Mapped(1, kRenderField)};
DVCFGTBL constexpr DriverConfigItem kNup604Rows[] = {Mapped(1, kNup604Field)};
DVCFGTBL constexpr DriverConfigItem kColorRows[] = {Mapped(1, kColorField)};
DVCFGTBL constexpr DriverConfigItem kManualColorRows[] = {
    Mapped(1, kManualTextField), Mapped(2, kManualGraphicsField), Mapped(3, kManualImageField)};
// Defined here and not with the other tables, because the next array takes its address.
DVCFGTBL constexpr DriverConfigItemTable kManualColorTable = Table(kManualColorRows);
// A value and a group side by side: tag 0x10000 must match whole here, unlike in the selection
// rows.
DVCFGTBL constexpr DriverConfigItem kColorCorrectionRows[] = {
    Mapped(1, kColorCorrectionField), Group(0x10000, kDcdPassAll, kAnyContext, kManualColorTable)};
DVCFGTBL constexpr DriverConfigItem kRegistrationRows[] = {Mapped(1, kRegistrationField)};
DVCFGTBL constexpr DriverConfigItem kFinishRows[] = {Mapped(1, kFinishField)};
// Stored 0 goes out as 0x102 under tag 1 and as 7 under tag 2; stored 1 or 2 drops tag 2. On
// import, 7 under tag 2 sets the byte to 0.
DVCFGTBL constexpr DriverConfigItem kB2Rows[] = {
    Mapped(1, kByte1078Field), Mapped(2, kByte1078AltField), Mapped(3, kByte1094Field)};
// The byte at 1088 sits three levels deep: tag 2 inside tag 1 inside 0xC1.
DVCFGTBL constexpr DriverConfigItem kC1InnerRows[] = {Mapped(2, kByte1088Field)};
DVCFGTBL constexpr DriverConfigItemTable kC1InnerTable = Table(kC1InnerRows);
DVCFGTBL constexpr DriverConfigItem kC1Rows[] = {Group(1, kDcdPassAll, kAnyContext, kC1InnerTable)};
DVCFGTBL constexpr DriverConfigItem k19Rows[] = {Mapped(1, kByte1077Field)};
DVCFGTBL constexpr DriverConfigItem k4ARows[] = {Mapped(1, kByte1080Field)};
DVCFGTBL constexpr DriverConfigItem k1ARows[] = {Mapped(1, kByte1090Field)};
DVCFGTBL constexpr DriverConfigItem k1BRows[] = {Mapped(1, kByte1081Field)};
DVCFGTBL constexpr DriverConfigItem k1CRows[] = {
    Ranged(4, kByte1091Field), Mapped(3, kByte1234Field), Mapped(2, kByte1235Field)};
// Tags 1 and 2 both stand for the byte at 1082, so of two differing values the later in the stream
// remains.
DVCFGTBL constexpr DriverConfigItem k1DRows[] = {
    Mapped(1, kByte1082Field), Mapped(2, kByte1082Field), Mapped(4, kByte1083Field), Ranged(6, kDword1084Field)};
DVCFGTBL constexpr DriverConfigItem kB7Rows[] = {Mapped(1, kByte1226Field)};
DVCFGTBL constexpr DriverConfigItem k165Rows[] = {
    Mapped(1, kByte1243Field),
    Special(2, WriteDcdByte, ReadDcdByte, &kByte1244),
    Special(3, WriteDcdByte, ReadDcdByte, &kByte1245),
    Special(4, WriteDcdByte, ReadDcdByte, &kByte1246),
    Special(5, WriteDcdByte, ReadDcdByte, &kByte1247),
};
DVCFGTBL constexpr DriverConfigItem k1E1Rows[] = {Mapped(1, kByte1238Field)};
DVCFGTBL constexpr DriverConfigItem k1E2Rows[] = {Mapped(1, kByte1239Field)};
DVCFGTBL constexpr DriverConfigItem k166Rows[] = {Mapped(1, kByte1248Field)};

// Undefined again after the root table. Each use must follow its rows, and the group rows below
// take the address of the result.
#define ZB_DCD_TABLE(name, rows) DVCFGTBL constexpr DriverConfigItemTable name = Table(rows)
ZB_DCD_TABLE(kMemoryTable, kMemoryRows);
ZB_DCD_TABLE(kDuplexUnitTable, kDuplexUnitRows);
ZB_DCD_TABLE(k104Table, k104Rows);
ZB_DCD_TABLE(k105Table, k105Rows);
ZB_DCD_TABLE(kPaperListTable, kPaperListRows);
ZB_DCD_TABLE(kOrientationTable, kOrientationRows);
ZB_DCD_TABLE(kPaperTable, kPaperRows);
ZB_DCD_TABLE(kOutputPaperTable, kOutputPaperRows);
ZB_DCD_TABLE(kCopiesTable, kCopiesRows);
ZB_DCD_TABLE(kSourceTable, kSourceRows);
ZB_DCD_TABLE(kMediaTable, kMediaRows);
ZB_DCD_TABLE(kColorDeviceTable, kColorDeviceRows);
ZB_DCD_TABLE(kQualityTable, kQualityRows);
ZB_DCD_TABLE(kImageEnhanceTable, kImageEnhanceRows);
ZB_DCD_TABLE(kDuplexTable, kDuplexRows);
ZB_DCD_TABLE(kNupTable, kNupRows);
ZB_DCD_TABLE(kTrueTypeTable, kTrueTypeRows);
ZB_DCD_TABLE(kFlag225Table, kFlag225Rows);
ZB_DCD_TABLE(kFlag226Table, kFlag226Rows);
ZB_DCD_TABLE(kDbcsTable, kDbcsRows);
ZB_DCD_TABLE(kCollateTable, kCollateRows);
ZB_DCD_TABLE(kDitherTable, kDitherRows);
ZB_DCD_TABLE(kLanguageTable, kLanguageRows);
ZB_DCD_TABLE(kDensityTable, kDensityRows);
ZB_DCD_TABLE(kBrightnessTable, kBrightnessRows);
ZB_DCD_TABLE(kOutputBinTable, kOutputBinRows);
ZB_DCD_TABLE(kPageProtectTable, kPageProtectRows);
ZB_DCD_TABLE(kCollateEnabledTable, kCollateEnabledRows);
ZB_DCD_TABLE(k80Table, k80Rows);
ZB_DCD_TABLE(kOverlaySelectionTable, kOverlaySelectionRows);
ZB_DCD_TABLE(kWatermarkSelectionTable, kWatermarkSelectionRows);
ZB_DCD_TABLE(kTonerTable, kTonerRows);
ZB_DCD_TABLE(kHeldJobTable, kHeldJobRows);
ZB_DCD_TABLE(kHolePunchTable, kHolePunchRows);
ZB_DCD_TABLE(kJobOffsetTable, kJobOffsetRows);
ZB_DCD_TABLE(kAccountingTable, kAccountingRows);
ZB_DCD_TABLE(kPictureGradeTable, kPictureGradeRows);
ZB_DCD_TABLE(kSmallFontTable, kSmallFontRows);
ZB_DCD_TABLE(kSoftwareEnableTable, kSoftwareEnableRows);
ZB_DCD_TABLE(kRenderTable, kRenderRows);
ZB_DCD_TABLE(kNup604Table, kNup604Rows);
ZB_DCD_TABLE(kColorTable, kColorRows);
// Its nested table, kManualColorTable, stands further up, next to the rows that use it.
ZB_DCD_TABLE(kColorCorrectionTable, kColorCorrectionRows);
ZB_DCD_TABLE(kRegistrationTable, kRegistrationRows);
ZB_DCD_TABLE(kFinishTable, kFinishRows);
ZB_DCD_TABLE(kB2Table, kB2Rows);
ZB_DCD_TABLE(kC1Table, kC1Rows);
ZB_DCD_TABLE(k19Table, k19Rows);
ZB_DCD_TABLE(k4ATable, k4ARows);
ZB_DCD_TABLE(k1ATable, k1ARows);
ZB_DCD_TABLE(k1BTable, k1BRows);
ZB_DCD_TABLE(k1CTable, k1CRows);
ZB_DCD_TABLE(k1DTable, k1DRows);
ZB_DCD_TABLE(kB7Table, kB7Rows);
ZB_DCD_TABLE(k165Table, k165Rows);
ZB_DCD_TABLE(k1E1Table, k1E1Rows);
ZB_DCD_TABLE(k1E2Table, k1E2Rows);
ZB_DCD_TABLE(k166Table, k166Rows);

// Import runs pass by pass, so P1 rows are applied before P2 and P4 rows wherever their elements
// stand in the stream: the trays at 0x100 come before the automatic tray's media type at 0x3, and
// custom forms come after the paper lists.
constexpr WORD P1 = kDcdPassCollections, P2 = kDcdPassCustomForms, P4 = kDcdPassDocument;
// A row with C1 | C2, as 0x4B has, is narrowed by DcdEffectiveContext to one of the two for the
// current model.
constexpr DWORD C1 = kDcdDocument, C2 = kDcdInstalled;

// The top level: the DCD format, in the order of export.
DVCFGTBL constexpr DriverConfigItem kTopLevelRows[] = {
    TopLeaf(0x100, P1, C2, WriteDcdTrays, ReadDcdTrays),
    TopLeaf(0x101, P1, C2, WriteDcdOutputOptions, ReadDcdOutputOptions),
    Group(0x103, P1, C2, kMemoryTable),
    Group(0x102, P1, C2, kDuplexUnitTable),
    Group(0x104, P1, C2, k104Table),
    Group(0x105, P1, C2, k105Table),
    TopLeaf(0x120, P1, kDcdWatermarks, WriteDcdWatermarks, ReadDcdWatermarks),
    TopLeaf(0x20001, P1, kDcdMacros, WriteDcdMacros, ReadDcdMacros),
    Group(0x9, P1, kDcdPapers, kPaperListTable),
    TopLeaf(0x18, P2, kDcdCustomForms, WriteDcdCustomForms, ReadDcdCustomForms),
    TopLeaf(0x20201, P1, kDcdFontFiles, WriteDcdFontFiles, ReadDcdFontFiles),
    Group(0xB, P4, C1, kOrientationTable),
    Group(0x1, P4, C1, kPaperTable),
    Group(0x1E, P4, C1, kOutputPaperTable),
    Group(0x12, P4, C1, kCopiesTable),
    Group(0x2, P4, C1, kSourceTable),
    Group(0x3, P4, C1, kMediaTable),
    Group(0x5, P4, C1, kColorDeviceTable),
    Group(0x10, P4, C1, kQualityTable),
    Group(0x191, P4, C1, kImageEnhanceTable),
    Group(0xC, P4, C1, kDuplexTable),
    Group(0x13, P4, C1, kNupTable),
    Group(0x1A0, P4, C1, kTrueTypeTable),
    Group(0x1A3, P4, C1, kFlag225Table),
    Group(0x1A2, P4, C1, kFlag226Table),
    Group(0x20202, P4, C1, kDbcsTable),
    Group(0xD, P4, C1, kCollateTable),
    Group(0xB4, P4, C1, kDitherTable),
    Group(0x20020, P4, C1, kLanguageTable),
    Group(0xB1, P4, C1, kDensityTable),
    Group(0x190, P4, C1, kBrightnessTable),
    Group(0x6, P4, C1, kOutputBinTable),
    Group(0x47, P4, C2, kPageProtectTable),
    Group(0x1F, P4, C2, kCollateEnabledTable),
    Group(0x80, P4, C2, k80Table),
    Group(0x20002, P4, C1, kOverlaySelectionTable),
    Group(0x121, P4, C1, kWatermarkSelectionTable),
    TopLeaf(0x1C0, P4, C1, WriteDcdCodePages, ReadDcdCodePages),
    Leaf(0xB8, WriteDcdMapped, &kRetField, ReadDcdMapped, &kRetField, P4, C1),
    Group(0xB3, P4, C1, kTonerTable),
    Group(0x14, P4, C1, kHeldJobTable),
    TopLeaf(0xF, P4, C1, WriteDcdStapleMode, ReadDcdStapleMode),
    Group(0x15, P4, C1, kHolePunchTable),
    Group(0x16, P4, C1, kJobOffsetTable),
    Group(0x4B, P4, C1 | C2, kAccountingTable),
    Group(0xB5, P4, C1, kPictureGradeTable),
    Group(0xC2, P4, C1, kSmallFontTable),
    Group(0x83, P4, C1, kSoftwareEnableTable),
    Group(0x17, P4, C1, kRenderTable),
    Group(0x20021, P4, C1, kNup604Table),
    Group(0x160, P4, C1, kColorTable),
    Group(0xBA, P4, C1, kColorCorrectionTable),
    Group(0xBB, P4, C1, kRegistrationTable),
    Group(0xBF, P4, C1, kFinishTable),
    TopLeaf(0x162, P4, C1, WriteDcdObjectColor, ReadDcdObjectColor),
    TopLeaf(0x163, P4, C1, WriteDcdScreening, ReadDcdScreening),
    Group(0xB2, P4, C1, kB2Table),
    Group(0xC1, P4, C1, kC1Table),
    Group(0x19, P4, C1, k19Table),
    Group(0x4A, P4, C2, k4ATable),
    Group(0x1A, P4, C2, k1ATable),
    Group(0x1B, P4, C1, k1BTable),
    Group(0x1C, P4, C1, k1CTable),
    Group(0x1D, P4, C1, k1DTable),
    Group(0xB7, P4, C1, kB7Table),
    Group(0x165, P4, C1, k165Table),
    Group(0x1E1, P4, C1, k1E1Table),
    Group(0x1E2, P4, C1, k1E2Table),
    Group(0x166, P4, C1, k166Table),
};
// Adding or removing a top-level row means changing this number too. Inner tables have no such
// check.
static_assert(sizeof kTopLevelRows / sizeof kTopLevelRows[0] == 69, "the DCD format has 69 top-level items");

ZB_DCD_TABLE(kTopLevelTable, kTopLevelRows);
// The root must match in every pass, since each starts again from the top, and kDcdAll keeps it
// from being narrowed to one context. It exports under a single enclosing tag.
DVCFGTBL constexpr DriverConfigItem kRootRows[] = {Group(kDcdRootTag, kDcdPassAll, kDcdAll, kTopLevelTable)};
ZB_DCD_TABLE(kRootTable, kRootRows);
#undef ZB_DCD_TABLE

}  // namespace

// Both the export and the import walk start here. The table has static storage, so the reference
// stays valid between calls.
const DriverConfigItemTable& DcdRootTable() { return kRootTable; }
// The rows one level down, for a caller that wants them without the enclosing root element.
const DriverConfigItemTable& DcdTopLevelTable() { return kTopLevelTable; }
