// The symbol-set rows. Rows 6 to 9 name maps the driver does not carry; every search skips
// a row whose map cannot be found.
#include <common/symbol_sets.h>

constexpr WORD XlValue(unsigned number, char letter) { return WORD(number * 32 + unsigned(letter - 64)); }

const SymbolSetRow kSymbolSetTable[kSymbolSetRows] = {
    {"19U", 0, XlValue(19, 'U'), 1, 0x00000001, 0, "W1"},   // Windows 1252
    {"9E", 238, XlValue(9, 'E'), 2, 0x00000002, 0, "WE"},   // Windows 1250, Eastern Europe
    {"9R", 204, XlValue(9, 'R'), 3, 0x00000004, 0, "WR"},   // Windows 1251, Cyrillic
    {"5T", 162, XlValue(5, 'T'), 4, 0x00000010, 0, "WT"},   // Windows 1254, Turkish
    {"19L", 186, XlValue(19, 'L'), 5, 0x00000080, 0, "WL"}, // Windows 1257, Baltic
    {"9G", 161, XlValue(9, 'G'), 6, 0x00000008, 0, "WG"},   // Windows 1253, Greek
    {"18H", 130, XlValue(18, 'H'), 7, 0x00200000, 0, ""},   // Johab
    {"18T", 136, XlValue(18, 'T'), 8, 0x00100000, 0, ""},   // Big5
    {"18C", 134, XlValue(18, 'C'), 9, 0x00040000, 0, ""},   // GB2312
    {"19K", 128, XlValue(19, 'K'), 10, 0x00020000, 0, ""},  // Shift-JIS
};

static_assert(XlValue(19, 'U') == 629 && XlValue(9, 'E') == 293 && XlValue(9, 'R') == 306 && XlValue(5, 'T') == 180);
static_assert(XlValue(19, 'L') == 620 && XlValue(9, 'G') == 295 && XlValue(18, 'H') == 584 && XlValue(18, 'T') == 596);
static_assert(XlValue(18, 'C') == 579 && XlValue(19, 'K') == 619);
