// The built-in paper tables of the interface library: the paper sets a model can have
// (which papers, and which geometry rows give each paper's four variants) and the
// geometry rows, kept as resources of the library (resources/ui/paper_tables.res), and
// the mapping between paper ids, paper mask bits and the string ids of paper names.
// Lengths are in 1/1200 inch.
#pragma once

#include <common/table_records.h>
#include <win/base.h>

inline constexpr WORD kPaperGeometryTableType = 300;  // one resource, id 1: the rows
inline constexpr WORD kPaperSetTableType = 301;       // set s is id s + 1
inline constexpr WORD kPaperGeometryRowCount = 270;
inline constexpr WORD kPaperSetCount = 25;
inline constexpr WORD kPaperSetEntryCount = 26;

// Paper ids outside the standard papers.
inline constexpr WORD kUserSizePaper = 256;
inline constexpr WORD kFirstUserPaper = 512;
inline constexpr WORD kFirstCustomForm = 640;
inline constexpr WORD kLastCustomForm = 671;
inline constexpr WORD kSpoolerFormBase = 768;  // the base paper a spooler form reports
inline constexpr WORD kFirstSpoolerForm = 896;

// The standard paper ids, in the order the paper lists walk them.
inline constexpr WORD kStandardPaperRanges[2][2] = {{1, 68}, {256, 262}};

inline constexpr DWORD kLetterMaskBit = 0x1;
inline constexpr DWORD kCustomMaskBit = 0x80000000;
// Flag of user papers and spooler forms in a paper's flags.
inline constexpr WORD kUserPaperFlag = 0x1000;

// The four variants of a paper, and the row index each set entry gives for it.
enum PaperVariant : int { kVariantPortrait = 0, kVariantLandscape = 1, kVariantAltPortrait = 2, kVariantAltLandscape = 3 };

#pragma pack(push, 1)

struct PaperGeometryRow {
  WORD width;
  WORD height;
  WORD printableWidth;   // the PCL logical page
  WORD printableHeight;
  WORD leftMargin;
  WORD topMargin;
  WORD printableWidthDecipoints;  // 1/720 inch
  WORD printableHeightDecipoints;
  WORD flags;  // 0x1: the paper can be printed on both sides
  WORD secondLeftMargin;
  WORD secondTopMargin;
  WORD secondPrintableWidth;
  WORD secondPrintableHeight;
};
static_assert(sizeof(PaperGeometryRow) == 26);
static_assert(offsetof(PaperGeometryRow, flags) == 16 && offsetof(PaperGeometryRow, secondPrintableHeight) == 24);

struct PaperSetEntry {
  DWORD maskBit;
  WORD rows[4];  // by PaperVariant
};
static_assert(sizeof(PaperSetEntry) == 12);

struct PaperSet {
  WORD count;  // entries in use, at most 26
  WORD reserved;
  PaperSetEntry entries[kPaperSetEntryCount];
};
static_assert(sizeof(PaperSet) == 316);

#pragma pack(pop)

// The mask bit of a paper id: the standard papers of the tables, 0x80000000 for 768 and
// every other id from 512 up, 0 for any other id below 512.
DWORD PaperIdToMaskBit(WORD paperId);
// The string id of a paper's name by its mask bit; 6104 for any bit the tables lack.
WORD PaperMaskBitToStringId(DWORD maskBit);
// The mapping of the geometry routines: as PaperIdToMaskBit, but any id the tables do
// not name takes Letter's bit.
DWORD GeometryMaskBit(WORD paperId);

// Reads paper set `setIndex` of the library's tables. False for an index outside the
// tables or a set that cannot be read; the count never exceeds the entries read.
bool LoadPaperSet(WORD setIndex, PaperSet* set);
// The first entry of the set with that mask bit, or null.
const PaperSetEntry* FindPaperSetEntry(const PaperSet& set, DWORD maskBit);
// Reads one geometry row; false for a row outside the table.
bool LoadPaperGeometryRow(WORD row, PaperGeometryRow* out);
// Reads the row of one variant of an entry.
bool LoadEntryRow(const PaperSetEntry& entry, int variant, PaperGeometryRow* out);

// The OR of the mask bits of a set's entries (0 for a set the tables lack).
DWORD GetModelPaperMask(WORD setIndex);
