// The shared value maps of the driver-configuration data, as data.
#include <ui/settings/dcd/engine/dcd_maps.h>

namespace {

// Lookup goes by value from either side, and no device value or code repeats here, so each paper
// converts both ways without loss: 9 travels as 6 and 6 reads back as 9.
constexpr DcdValuePair kPaperCodes[] = {
    {1, 1},         {2, 2},         {5, 3},         {8, 4},         {9, 6},         {10, 7},        {11, 8},
    {262, 31},      {12, 9},        {13, 10},       {3, 11},        {7, 12},        {4, 13},        {6, 14},
    {14, 15},       {15, 16},       {37, 0x10002},  {19, 0x10003},  {20, 0x10004},  {21, 0x10005},  {22, 0x10006},
    {23, 0x10007},  {27, 0x10008},  {29, 0x10009},  {30, 0x1000A},  {28, 0x1000B},  {31, 0x1000C},  {33, 0x10010},
    {34, 0x10011},  {35, 0x10012},  {36, 0x10013},  {256, 19},      {257, 5},       {258, 27},      {259, 28},
    {260, 29},      {261, 30},
};
// The header promises this count, so adding or dropping a pair has to be done in both places.
static_assert(sizeof kPaperCodes / sizeof kPaperCodes[0] == 37);

// As a LONG this is the most negative value, so adding a small number cannot overflow: kOptional +
// 5 has the bits 0x80000005.
constexpr LONG kOptional = LONG(0x80000000);

constexpr DcdValuePair kSourceCodes[] = {
    {0, 0x101},  {1, 0x102},  {2, 0x103},  {7, 0x100},  {5, 0x104},           {6, 0x105},           {8, 0x106},
    {3, 0x120},  {14, 0x122}, {4, 0x121},  {9, kOptional + 1}, {10, kOptional + 2}, {11, kOptional + 3},
    {12, kOptional + 4},      {13, kOptional + 5},
};

// Order matters here. Device values 1 and 6 both travel as 257, and 257 reads back as 1 because
// that pair stands first.
constexpr DcdValuePair kMediaCodes[] = {
    {0, 0},    {1, 257},  {2, 271},  {3, 260},  {4, 259},  {5, 262},  {6, 257},  {7, 265},  {4, 259},  {8, 263},
    {9, 264},  {10, 258}, {11, 266}, {12, kOptional + 1},  {13, kOptional + 2},  {14, kOptional + 3},
    {15, kOptional + 4},  {16, kOptional + 5},  {17, kOptional + 6},  {18, 267}, {19, 268}, {20, 269},
    {21, 270}, {22, 287}, {23, 288}, {24, 289}, {25, 290}, {26, 291},
};
static_assert(sizeof kMediaCodes / sizeof kMediaCodes[0] == 28);

// Code 256 reads back as 4, not 2, because {4, 256} comes first. The closing {0, 3} serves reading
// only: 0 is written as 0 by the first pair.
constexpr DcdValuePair kTonerModes[] = {{0, 0}, {4, 256}, {1, 2}, {2, 256}, {3, 257}, {0, 3}};
constexpr DcdValuePair kColorTonerModes[] = {{0, 0}, {1, 2}, {2, 256}};

// Past 1 the low part of the code is the id less one: 16 becomes 0x8000000F.
constexpr DcdValuePair kOutputIds[] = {
    {0, 0},               {1, 0x100},           {2, kOptional + 1},   {3, kOptional + 2},   {4, kOptional + 3},
    {5, kOptional + 4},   {6, kOptional + 5},   {7, kOptional + 6},   {8, kOptional + 7},   {9, kOptional + 8},
    {10, kOptional + 9},  {11, kOptional + 10}, {12, kOptional + 11}, {13, kOptional + 12}, {14, kOptional + 13},
    {15, kOptional + 14}, {16, kOptional + 15},
};

}  // namespace

const DriverConfigValueMap kDcdPaperCodeMap = DcdMap(kPaperCodes);
const DriverConfigValueMap kDcdSourceCodeMap = DcdMap(kSourceCodes);
const DriverConfigValueMap kDcdMediaCodeMap = DcdMap(kMediaCodes);
const DriverConfigValueMap kDcdTonerModeMap = DcdMap(kTonerModes);
const DriverConfigValueMap kDcdColorTonerModeMap = DcdMap(kColorTonerModes);
const DriverConfigValueMap kDcdOutputIdMap = DcdMap(kOutputIds);

// No pair has device value 0, so a result of 0 can only mean an unknown code.
WORD DcdPaperIdForCode(DWORD code) {
  const DcdValuePair* pair = DcdPairForDcd(kDcdPaperCodeMap, LONG(code));
  return pair ? WORD(pair->device) : 0;
}
