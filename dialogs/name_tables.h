// The string ids (in the language library) under which the Paper, Graphics and summary
// pages show the indexes their setting records carry. Every look-up is bounded: an index
// past its table, or an entry the table leaves empty, answers 0, the id of no string.
#pragma once

#include <win/base.h>

#include <cstddef>
#include <iterator>

namespace name_tables {

template <size_t N>
constexpr WORD At(const WORD (&table)[N], size_t index) {
  return index < N ? table[index] : 0;
}

// Paper types, index 0-26 (18, 20 and 21 have no name).
inline constexpr WORD kPaperTypes[27] = {6127, 6143, 6144, 6145, 6146, 6147, 6148, 6149, 6150,
                                         6151, 6152, 6153, 6154, 6155, 6156, 6157, 6158, 6159,
                                         0,    6728, 0,    0,    6763, 6767, 6768, 6769, 6770};
// Output bins, index 0-19, with the custom-bin number each one's name can be replaced by.
inline constexpr WORD kOutputBins[20] = {6127, 6192, 6193, 6194, 6195, 6196, 6197, 6198, 6199, 6200,
                                         6201, 6202, 6203, 6204, 6205, 6206, 6207, 6208, 6209, 6526};
inline constexpr WORD kOutputBinCustomNumbers[20] = {0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 2};
inline constexpr WORD kStaples[8] = {6127, 6141, 6398, 6399, 6717, 6718, 6719, 6720};
inline constexpr WORD kHolePunches[3] = {6127, 6121, 6122};  // by value
inline constexpr WORD kOffsets[3] = {6127, 6121, 6723};      // by value

inline constexpr WORD kPrinterLanguages[7] = {6123, 6124, 6125, 6252, 6600, 6729, 6126};
inline constexpr WORD kDensities[6] = {6127, 6128, 6129, 6130, 6131, 6132};
inline constexpr WORD kDarkness[11] = {6127, 6574, 6575, 6576, 6577, 6578, 6579, 6580, 6581, 6582, 6583};
inline constexpr WORD kCombinedEnhancements[5] = {6127, 6133, 6134, 6135, 6136};
// Resolutions, index 1-9; index 0 marks an entry that is not offered.
inline constexpr WORD kResolutions[10] = {0, 6214, 6215, 6216, 6217, 6218, 6219, 6709, 6710, 6764};
inline constexpr WORD kRenderingModes[3] = {6121, 6122, 6126};  // by value
inline constexpr WORD kPictureGrades[3] = {6127, 6121, 6122};   // by value

constexpr WORD PaperTypeName(size_t index) { return At(kPaperTypes, index); }
constexpr WORD OutputBinName(size_t index) { return At(kOutputBins, index); }
constexpr WORD StapleName(size_t index) { return At(kStaples, index); }
constexpr WORD ResolutionName(size_t index) { return At(kResolutions, index); }

static_assert(PaperTypeName(26) == 6770 && PaperTypeName(27) == 0 && PaperTypeName(18) == 0);
static_assert(OutputBinName(19) == 6526 && OutputBinName(20) == 0 && ResolutionName(0) == 0 &&
              ResolutionName(10) == 0);

}  // namespace name_tables
