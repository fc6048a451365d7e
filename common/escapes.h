// The escapes the printer device context answers beside the platform's standard ones:
// the private codes the interface library sends to the graphics driver, and the records
// the driver replies with. Both libraries build against these, so every size and offset
// is a format and checked below.
#pragma once

#include <win/base.h>

#include <cstddef>

// Standard escapes the driver answers.
inline constexpr ULONG kEscQueryEscSupport = 8;
inline constexpr ULONG kEscSetCopyCount = 17;
inline constexpr ULONG kEscPassThrough = 19;
inline constexpr ULONG kEscGetTechnology = 20;

// Private escapes of the interface library.
inline constexpr ULONG kEscPageWatermarkStart = 5000;   // WatermarkPageInfo of the page, at its start
inline constexpr ULONG kEscPageWatermarkDrawn = 5001;
inline constexpr ULONG kEscPageWatermarkEnd = 5002;     // the same, at the page's end
inline constexpr ULONG kEscPageWatermarkEndDrawn = 5003;
inline constexpr ULONG kEscFormWatermarkStart = 5004;   // the custom form's watermark, at page start
inline constexpr ULONG kEscFormWatermarkDrawn = 5005;
inline constexpr ULONG kEscFormWatermarkEnd = 5006;     // the same, at the page's end
inline constexpr ULONG kEscWatermarkDone = 5007;
inline constexpr ULONG kEscDevmodeVersion = 5008;       // u32: the private settings version the driver takes
inline constexpr ULONG kEscNoOperation = 5009;
inline constexpr ULONG kEscWantsFontFamilies = 5010;    // u32: 1 when the driver wants the font-family list
inline constexpr ULONG kEscFontFamilies = 5011;         // the list, 64-byte entries of 32 wide characters
inline constexpr ULONG kEscDeviceState = 5012;          // the device record's fields the library reads
inline constexpr ULONG kEscKeptDevmode = 5013;          // the kept settings record, read or replaced
inline constexpr ULONG kEscSkipPages = 5014;            // u8: non-zero skips the rest of the job's pages
inline constexpr ULONG kEscSettingsBlock = 5015;        // the job's settings block (journal only)
inline constexpr ULONG kEscWriteSettingsBlock = 5016;   // journal only
inline constexpr ULONG kEscSetClientValue = 5017;       // u32 kept for the library
inline constexpr ULONG kEscGetClientValue = 5018;       // u32
inline constexpr ULONG kEscIsJournalLanguage = 5019;    // u32: 1 in output language 4
inline constexpr ULONG kEscDuplexMode = 5020;           // u32 manual-duplex mode 0 to 3
inline constexpr ULONG kEscStoreDevmode = 5021;

// Device-mode and page-tag-list queries of the print processor.
inline constexpr ULONG kEscPageRectFourth = 16376;      // PageRectInfo of a settings record's fourth paper
inline constexpr ULONG kEscRotatePageTags = 16377;
inline constexpr ULONG kEscReserved16378 = 16378;
inline constexpr ULONG kEscPageTagsEqual = 16379;
inline constexpr ULONG kEscMergePageTags = 16380;
inline constexpr ULONG kEscCopyFirstDevmode = 16381;
inline constexpr ULONG kEscCompareDevmodes = 16382;
inline constexpr ULONG kEscPageRectFirst = 16383;       // PageRectInfo of a settings record's first paper

// Manual-duplex pages of a journaled job.
inline constexpr ULONG kEscBitmapPage = 0x7FFFFFF6;
inline constexpr ULONG kEscInstructionPage = 0x7FFFFFF7;
inline constexpr ULONG kEscManualDuplexInfo = 0x7FFFFFF8;

// The private settings version escape 5008 answers.
inline constexpr DWORD kEscapeDevmodeVersion = 566;
// The scale of the watermark's text: 2.56 as a float.
inline constexpr DWORD kWatermarkScaleBits = 0x4023D70A;

#pragma pack(push, 1)

// Reply of the watermark hooks (5000, 5002, 5004, 5006). Bytes 2, 3, 14 and 15 carry
// nothing.
struct WatermarkPageInfo {
  WORD watermarkId;        // 0: 0 when the page has no watermark
  BYTE pad2[2];            // 2
  DWORD halfWidth;         // 4: half the printable width, dots
  DWORD halfHeight;        // 8
  WORD resolution;         // 12: dots per inch
  BYTE pad14[2];           // 14
  DWORD zero16;            // 16
  DWORD zero20;            // 20
  DWORD printableWidth;    // 24
  DWORD printableHeight;   // 28
  DWORD scale;             // 32: the float 2.56
};

// Reply of 16376 and 16383: the page rectangle of a settings record's paper.
struct PageRectInfo {
  DWORD paperWidth;        // 0
  DWORD paperHeight;       // 4
  DWORD left;              // 8: left margin
  DWORD top;               // 12: top margin
  DWORD right;             // 16: left margin + printable width - 1
  DWORD bottom;            // 20: top margin + printable height - 1
  LONG defaultSource;      // 24: dmDefaultSource, sign-extended
  DWORD resolution;        // 28: the record's device resolution
};

// Reply of 0x7FFFFFF8: the page a manual-duplex instruction page prints on, portrait.
struct ManualDuplexPageInfo {
  DWORD resolution;        // 0
  DWORD printableWidth;    // 4
  DWORD printableHeight;   // 8
  DWORD instructions;      // 12: the kept settings record's pdByte1089
};

#pragma pack(pop)

static_assert(sizeof(WatermarkPageInfo) == 36);
static_assert(offsetof(WatermarkPageInfo, halfWidth) == 4);
static_assert(offsetof(WatermarkPageInfo, resolution) == 12);
static_assert(offsetof(WatermarkPageInfo, zero16) == 16);
static_assert(offsetof(WatermarkPageInfo, printableWidth) == 24);
static_assert(offsetof(WatermarkPageInfo, scale) == 32);
static_assert(sizeof(PageRectInfo) == 32);
static_assert(offsetof(PageRectInfo, defaultSource) == 24);
static_assert(offsetof(PageRectInfo, resolution) == 28);
static_assert(sizeof(ManualDuplexPageInfo) == 16);
static_assert(offsetof(ManualDuplexPageInfo, instructions) == 12);
