// DriverPdev: the graphics driver's record of one device, 2080 bytes. Every other file of
// the driver reads and writes it. The whole record is handed to the interface library as
// the answer of escape 5012, which reads pageCount, convertedJob, outputBin and jobFlags,
// so its layout is a format: every offset is checked below. Pointers are 32 bits wide
// (the build is 32-bit).
#pragma once

#include <common/devmode.h>
#include <common/paper_format.h>
#include <win/engine.h>

inline constexpr WORD kPdevMarkPortrait = 0x8888;
inline constexpr WORD kPdevMarkLandscape = 0x8889;
inline constexpr ULONG kPdevSize = 2080;
inline constexpr ULONG kSpoolBufferSize = 65535;
inline constexpr ULONG kDownloadTableSize = 164604;
inline constexpr ULONG kPaletteSlotStoreSize = 2712;
inline constexpr int kPaletteSlotGroups = 11;
inline constexpr int kPaletteSlots = 21;
inline constexpr int kMaxCodePageCountFonts = 450;

// Bits of DriverPdev::pageFlags.
inline constexpr WORD kJobHeaderWritten = 0x0001;
inline constexpr WORD kSetUpChanged = 0x0002;
inline constexpr WORD kBackSide = 0x0004;
inline constexpr WORD kCopiesChanged = 0x0008;
inline constexpr WORD kOrientationChanged = 0x0020;
inline constexpr WORD kPaperChanged = 0x0040;
inline constexpr WORD kSourceChanged = 0x0080;
inline constexpr WORD kDuplexChanged = 0x0100;
inline constexpr WORD kNupChanged = 0x0200;

#pragma pack(push, 1)

struct PaletteSlotGroup {
  BYTE* data;
  WORD count;
  WORD entrySize;
  WORD firstSlot;
  WORD unused;
};
static_assert(sizeof(PaletteSlotGroup) == 12);

struct ImageBuffer {
  BYTE* address;
  DWORD size;
};

struct NupFrame {
  DWORD left, top, right, bottom;
};
static_assert(sizeof(NupFrame) == 16);

// The HP-GL/2 mode's caches and the PCL5 print model's logical operation, input window
// and pen and fill caches (88 bytes at 1512). The first entry into HP-GL/2 on a page and
// the end of an overlay clear it whole; it moves to the new record at a reset.
struct HpglState {
  LONG hpglPenWidth;        // 1512: last width in dots written with "PW"
  BYTE reserved1516[2];     // 1516
  SHORT hpglLineType;       // 1518: 0 solid, 1 and 2 the fixed dashes, 8 the user type
  LONG iwRect[4];           // 1520: last input window: left, top, right, bottom (dots)
  SHORT iwSet;              // 1536: 1 while an input window other than the default is in force
  WORD ropCache;            // 1538: last logical operation of PCL5 ("\e*l%dO") and HP-GL/2 ("MC1,%d")
  LONG hpglPenCache;        // 1540: brush code of the last "SV" selection
  LONG hpglFillCache;       // 1544: brush code of the last "FT" selection; 768 invalid
  BYTE reserved1548[24];    // 1548: more line-attribute caches of vector output
  LONG hpglJoin;            // 1572: last join style written (the engine's code)
  LONG hpglCap;             // 1576: last end-cap style written
  BYTE reserved1580[4];     // 1580
  FLOAT hpglMiterLimit;     // 1584
  DWORD hpglStyleCount;     // 1588: entries of the last user line type
  DWORD* hpglStyles;        // 1592: copy of those entries, a block of the allocation list
  BYTE reserved1596[4];     // 1596
};
static_assert(sizeof(HpglState) == 88);

// The PCL5 pattern and colour state (8 bytes at 1600); "\eE" clears it.
struct PclPatternState {
  DWORD patternCache;       // 1600: brush code of the PCL5 pattern last selected; 0 solid foreground
  SHORT patternOpaque;      // 1604: 1 after "\e*v1O", 0 after "\e*v0O"
  SHORT restorePending;     // 1606: 1 while a non-black solid colour is the PCL5 foreground
};
static_assert(sizeof(PclPatternState) == 8);

// The PCL XL graphics state the driver last wrote on the page (66 bytes at 1612).
struct XlState {
  LONG xlPenWidth;          // 1612
  WORD xlDashType;          // 1616: 0 solid line, 8 a dash pattern is set
  BYTE reserved1618[2];     // 1618
  DWORD xlClipId;           // 1620: unique id of the complex clip in force
  DWORD xlClipSet;          // 1624: 1 while a clip path is in force
  BYTE xlClipKind;          // 1628: 1 rectangle, 3 complex
  BYTE reserved1629[3];     // 1629
  RECTL xlClipRect;         // 1632: the rectangle clip
  LONG xlPenCache;          // 1648: brush code of the pen source; 768 after a null pen
  LONG xlBrushCache;        // 1652: brush code of the brush source; 768 after a null brush
  SHORT xlFillModeCache;    // 1656: 0 non-zero winding, 1 even-odd
  BYTE reserved1658[2];     // 1658
  LONG xlPatternTxCache;    // 1660: last pattern transparency written
  LONG xlSourceTxCache;     // 1664: last source transparency written
  DWORD xlBoldState;        // 1668: 1 while a CharBoldValue other than 0 is in force
  DWORD xlShearState;       // 1672: 1 while an italic shear is in force
  BYTE reserved1676[2];     // 1676
};
static_assert(sizeof(XlState) == 66);

// The rest of the PCL XL page state (32 bytes at 1688), reset at each BeginPage.
struct XlPageState {
  WORD xlRopCache;          // 1688: last ROP3 written; 0xFC at enable and at each page
  BYTE reserved1690[2];     // 1690
  LONG xlJoin;              // 1692: last join written (the engine's code; 2 miter)
  LONG xlCap;               // 1696: last cap written (the engine's code; 2 butt)
  BYTE reserved1700[4];     // 1700
  FLOAT xlMiterLimit;       // 1704
  DWORD xlStyleCount;       // 1708: entries of the last dash pattern
  DWORD* xlStyles;          // 1712: copy of those entries, a block of the allocation list
  BYTE reserved1716[4];     // 1716
};
static_assert(sizeof(XlPageState) == 32);

// The soft-font download's state kept with the device record (38 bytes at 1998).
struct FontDownloadState {
  BYTE definedPages[36];        // 1998: glyph pages whose PCL5 user symbol set is defined (288 bits)
  SHORT softFontHeight;         // 2034: height value of the soft-font selection last written; -1 none
};
static_assert(sizeof(FontDownloadState) == 38);

struct DriverPdev {
  // Handles and lists.
  HANDLE moduleHandle;          // 0
  void** allocList;             // 4
  HANDLE printerHandle;         // 8
  WCHAR* docName;               // 12
  HDEV engineDevice;            // 16
  HSURF deviceSurface;          // 20
  DWORD bandMemory;             // 24
  DWORD wasReset;               // 28
  HBITMAP bandBitmap;           // 32
  SURFOBJ* bandSurfObj;         // 36
  void* bandBuffer;             // 40
  HPALETTE palette;             // 44
  DWORD paletteColors;          // 48
  void* smallBlock;             // 52
  FLOAT textXform[6];           // 56
  SHORT textEmUnits;            // 80: fwdUnitsPerEm of the font last measured
  BYTE pad82[2];                // 82
  LONG textFontHeight;          // 84: height of the current text font, hundredths of a point
  PaperFormat pageFormat;       // 88
  PaperFormat paperFormat3;     // 142
  WORD pdevMark;                // 196
  // Page and band state.
  WORD pageMarks;               // 198
  WORD bandPending;             // 200
  WORD currentBand;             // 202
  BYTE bandActive;              // 204
  BYTE bandingSurface;          // 205
  WORD bandTop;                 // 206
  SHORT docState;               // 208
  BYTE pad210[2];               // 210
  DWORD spoolCount;             // 212
  DWORD deferredCount;          // 216
  SHORT selectedDeviceFont;     // 220
  SHORT selectedFontHeight;     // 222
  SHORT deferredFontHeight;     // 224
  SHORT selectedFontId;         // 226
  SHORT definedFontId;          // 228
  SHORT deferredFontId;         // 230
  WORD nextFontId;              // 232
  SHORT lruHead;                // 234
  SHORT lruTail;                // 236
  WORD ttOption;                // 238
  void* downloadTable;          // 240
  WORD currentSymbolSet;        // 244
  SHORT pageTextCache;          // 246: soft-font text state of the page; -1 forces it anew
  void* realizedFonts;          // 248
  void* queuedText;             // 252
  WORD cursorX;                 // 256
  WORD cursorY;                 // 258
  WORD bandHeight;              // 260
  WORD bandCount;               // 262
  WORD copies;                  // 264
  WORD defaultSource;           // 266
  WORD paperSize;               // 268
  BYTE pageSetupDirty;          // 270
  BYTE fontMemoryExhausted;     // 271
  WORD deviceFontsUsed;         // 272
  WORD modelW2;                 // 274: model word w2, carried across a reset
  DWORD realizationCounter;     // 276: brush realization numbers, only growing (carried by a reset)
  // Job settings taken from the settings record.
  BYTE outputBin;               // 280
  BYTE staple;                  // 281
  BYTE holePunch;               // 282
  BYTE jobOffset;               // 283
  BYTE ditherMode;              // 284
  BYTE brightness;              // 285
  BYTE overlayTiming;           // 286
  BYTE overlayOddUsesFirst;     // 287
  BYTE devBytes671[4];          // 288
  BYTE watermarkPending;        // 292
  char overlayStream1[64];      // 293
  char overlayStream2[64];      // 357
  char formStreamFront[64];     // 421
  char formStreamBack[64];      // 485
  BYTE pad549;                  // 549
  WORD formMacroIds[2];         // 550
  BYTE devBytes808[7];          // 554
  BYTE pad561;                  // 561
  WORD resolution;              // 562
  BYTE modelW33Low;             // 564
  BYTE pad565;                  // 565
  WORD jobControl;              // 566
  WORD modelW26[5];             // 568: model words w26 to w30
  BYTE duplex;                  // 578
  BYTE pageProtect;             // 579
  BYTE imageEnhance;            // 580
  BYTE ret;                     // 581
  BYTE density;                 // 582
  BYTE economode;               // 583
  BYTE colorEconomode;          // 584
  BYTE pictureGrade;            // 585
  BYTE smallFontEnhancer;       // 586
  BYTE pad587;                  // 587
  SHORT trayBins[11];           // 588
  BYTE trayPjlVar[11];          // 610
  BYTE trayPaperType[11];       // 621
  BYTE colorDevice;             // 632
  BYTE objectMode1;             // 633
  BYTE objectAdjust1[3];        // 634
  BYTE screening;               // 637
  BYTE colorScreening;          // 638
  BYTE colorCorrection;         // 639
  BYTE manualColor[3];          // 640
  BYTE objectMode2;             // 643
  BYTE objectAdjust2[3];        // 644
  BYTE objectMode3;             // 647
  BYTE objectAdjust3[3];        // 648
  BYTE colorRegistration;       // 651
  BYTE finishQuality;           // 652
  BYTE colorJob;                // 653
  BYTE nupCode;                 // 654
  BYTE pad655;                  // 655
  WORD frameWidth;              // 656
  WORD frameHeight;             // 658
  WORD frameIndex;              // 660
  BYTE pagesPerSheet;           // 662
  BYTE nupOrder;                // 663
  BYTE nupBorders;              // 664
  BYTE nupOption604;            // 665
  BYTE pad666[2];               // 666
  NupFrame* frameTable;         // 668
  NupFrame* currentFrame;       // 672
  BYTE holdType;                // 676
  BYTE duplexCaps;              // 677
  WORD sourceMask;              // 678
  WORD modelW8;                 // 680
  BYTE alternatePages;          // 682
  BYTE skipThisPage;            // 683
  WORD pageFlags;               // 684
  WORD pageCount;               // 686
  WORD sideCount;               // 688
  BYTE pad690[2];               // 690
  DWORD printerMemory;          // 692
  DWORD freeMemory;             // 696
  BYTE devByte452;              // 700
  BYTE devByte453;              // 701
  BYTE devAlternateFormat;      // 702
  BYTE collate;                 // 703
  BYTE devFlag225;              // 704
  BYTE devFlag226;              // 705
  BYTE dbcsFonts;               // 706
  BYTE allowEngineJournal;      // 707
  BYTE journalMode;             // 708
  BYTE convertedJob;            // 709
  // pdByte1077..pdByte1081, pdBytes1234 (two), pdByte1082, pdByte1083, in this order.
  BYTE devByte1077[9];          // 710
  BYTE pad719;                  // 719
  DWORD devDword1084;           // 720
  BYTE devBytes1088[4];         // 724
  BYTE sourceAttribute;         // 728
  BYTE outputBinAttribute;      // 729
  BYTE devByte1094;             // 730
  BYTE devByte1226;             // 731
  BYTE devByte1229;             // 732
  BYTE pad733;                  // 733
  WORD outputPaperSize;         // 734
  BYTE forcedColor;             // 736
  BYTE pad737[3];               // 737
  DWORD scaledOrigin[2];        // 740
  DWORD scaledWidth;            // 748
  DWORD scaledHeight;           // 752
  DWORD dbcsFontMemory;         // 756
  BYTE dbcsPresent;             // 760
  BYTE pad761[3];               // 761
  DWORD pageImageArea;          // 764: journal: destination area of the page's stretched images
  DWORD pageRecordCount;        // 768: journal: drawing records of the page
  DWORD pageRecordBytes;        // 772: journal: their bytes
  DriverDevmode* keptDevmode;   // 776
  WORD settingsBlockSize;       // 780
  BYTE pad782[2];               // 782
  void* settingsBlock;          // 784
  DWORD nextObjectHandle;       // 788
  void* objectTable;            // 792
  WORD fontObjectCount;         // 796: entries in use of the journal's font table
  WORD brushObjectCount;        // 798
  WORD penObjectCount;          // 800
  BYTE pad802[2];               // 802
  DWORD objectTableSize;        // 804
  void* glyphFontCache;         // 808
  DWORD glyphFontCacheSize;     // 812
  WORD glyphSetCount;           // 816: glyph-set entries in use (language 4)
  BYTE pad818[2];               // 818
  char* fontSubstitutes;        // 820
  BYTE* paletteSlotStore;       // 824
  BYTE slotState[21];           // 828
  BYTE pad849[3];               // 849
  PaletteSlotGroup paletteSlotGroups[11];  // 852
  BYTE slotAge[21];             // 984
  BYTE pad1005[3];              // 1005
  void* deviceFontTable;        // 1008
  DWORD fontMask1;              // 1012
  DWORD fontMask2;              // 1016
  char holdUserName[25];        // 1020
  char holdPin[5];              // 1045
  BYTE duplicateHeldJobs;       // 1050
  BYTE skipPages;               // 1051
  BYTE fontCodePageCounts[450];  // 1052
  BYTE devByte454;              // 1502
  BYTE outputLanguage;          // 1503
  WORD hpglMode;                // 1504
  WORD fontFamilyCount;         // 1506
  void* fontFamilyList;         // 1508
  HpglState hpglState;          // 1512: kept across a reset
  PclPatternState pclPatternState;  // 1600: kept across a reset
  DWORD xlPageOpen;             // 1608
  XlState xlState;              // 1612
  BYTE xlColorSpace;            // 1678
  BYTE pad1679;                 // 1679
  WORD xlPaletteCount;          // 1680
  BYTE pad1682[2];              // 1682
  void* xlPaletteCache;         // 1684
  XlPageState xlPageState;      // 1688
  // The journal writer's state caches (1720 to 1815), valid within a page.
  DWORD curBkMode;              // 1720
  DWORD curRop2;                // 1724
  DWORD curPolyFillMode;        // 1728
  DWORD curStretchMode;         // 1732
  DWORD curBkColor;             // 1736
  DWORD curTextColor;           // 1740
  FLOAT curMiterLimit;          // 1744
  DWORD clipId;                 // 1748: unique id of the last complex clip written
  DWORD clipSet;                // 1752: 1 while a clip other than the page is selected
  BYTE clipKind;                // 1756: 0 none, 1 rectangle, 3 complex
  BYTE pad1757[3];              // 1757
  RECTL clipRect;               // 1760
  DWORD extPenHandle;           // 1776: the extended pen selected last, 0 when none
  LINEATTRS lastLineAttrs;      // 1780: line attributes of the last extended pen
  DWORD lastPenColor;           // 1812: its colour, 0xFFFFFFFF when none is current
  BYTE journalWriteFailed;      // 1816: a printer write took less than it was given
  BYTE pad1817;                 // 1817
  BYTE enableLanguage;          // 1818
  BYTE pad1819;                 // 1819
  DWORD journalOffset;          // 1820
  void* journalPageTable;       // 1824
  DWORD compress;               // 1828
  ImageBuffer imageBuffers[4];  // 1832
  DWORD clientDword;            // 1864
  WCHAR deviceName[32];         // 1868
  WCHAR portName[32];           // 1932
  WORD textCache;               // 1996
  FontDownloadState fontDownloadState;  // 1998: kept across a reset
  WORD overlayMacroIds[3];      // 2036
  SHORT textFontRecord;         // 2042: download record of the font whose glyphs are written, -1 none
  DWORD deferOutput;            // 2044
  BYTE* deferredBuffer;         // 2048
  BYTE* workBuffer;             // 2052
  BYTE* spoolBuffer;            // 2056
  DWORD jobFlags;               // 2060
  BYTE collateEnabled;          // 2064
  BYTE devByte1236;             // 2065
  WORD imageEnhanceType;        // 2066
  BYTE devBytes1238[2];         // 2068
  BYTE devBytes1240[3];         // 2070
  BYTE devBytes1243[6];         // 2073
  BYTE pad2079;                 // 2079
};

#pragma pack(pop)

static_assert(sizeof(DriverPdev) == kPdevSize);
#define ZB_PDEV_AT(field, offset) static_assert(offsetof(DriverPdev, field) == (offset), #field " is not at " #offset)
ZB_PDEV_AT(allocList, 4);
ZB_PDEV_AT(docName, 12);
ZB_PDEV_AT(smallBlock, 52);
ZB_PDEV_AT(textXform, 56);
ZB_PDEV_AT(textEmUnits, 80);
ZB_PDEV_AT(textFontHeight, 84);
ZB_PDEV_AT(pageFormat, 88);
ZB_PDEV_AT(paperFormat3, 142);
ZB_PDEV_AT(pdevMark, 196);
ZB_PDEV_AT(docState, 208);
ZB_PDEV_AT(spoolCount, 212);
ZB_PDEV_AT(selectedDeviceFont, 220);
ZB_PDEV_AT(nextFontId, 232);
ZB_PDEV_AT(ttOption, 238);
ZB_PDEV_AT(downloadTable, 240);
ZB_PDEV_AT(currentSymbolSet, 244);
ZB_PDEV_AT(realizedFonts, 248);
ZB_PDEV_AT(cursorX, 256);
ZB_PDEV_AT(bandHeight, 260);
ZB_PDEV_AT(copies, 264);
ZB_PDEV_AT(pageSetupDirty, 270);
ZB_PDEV_AT(deviceFontsUsed, 272);
ZB_PDEV_AT(outputBin, 280);
ZB_PDEV_AT(devBytes671, 288);
ZB_PDEV_AT(overlayStream1, 293);
ZB_PDEV_AT(overlayStream2, 357);
ZB_PDEV_AT(formStreamFront, 421);
ZB_PDEV_AT(formStreamBack, 485);
ZB_PDEV_AT(formMacroIds, 550);
ZB_PDEV_AT(devBytes808, 554);
ZB_PDEV_AT(resolution, 562);
ZB_PDEV_AT(modelW33Low, 564);
ZB_PDEV_AT(jobControl, 566);
ZB_PDEV_AT(modelW26, 568);
ZB_PDEV_AT(duplex, 578);
ZB_PDEV_AT(smallFontEnhancer, 586);
ZB_PDEV_AT(trayBins, 588);
ZB_PDEV_AT(trayPjlVar, 610);
ZB_PDEV_AT(trayPaperType, 621);
ZB_PDEV_AT(colorDevice, 632);
ZB_PDEV_AT(manualColor, 640);
ZB_PDEV_AT(objectAdjust3, 648);
ZB_PDEV_AT(colorJob, 653);
ZB_PDEV_AT(nupCode, 654);
ZB_PDEV_AT(frameWidth, 656);
ZB_PDEV_AT(pagesPerSheet, 662);
ZB_PDEV_AT(nupOption604, 665);
ZB_PDEV_AT(frameTable, 668);
ZB_PDEV_AT(currentFrame, 672);
ZB_PDEV_AT(holdType, 676);
ZB_PDEV_AT(sourceMask, 678);
ZB_PDEV_AT(modelW8, 680);
ZB_PDEV_AT(pageFlags, 684);
ZB_PDEV_AT(pageCount, 686);
ZB_PDEV_AT(sideCount, 688);
ZB_PDEV_AT(printerMemory, 692);
ZB_PDEV_AT(freeMemory, 696);
ZB_PDEV_AT(collate, 703);
ZB_PDEV_AT(allowEngineJournal, 707);
ZB_PDEV_AT(journalMode, 708);
ZB_PDEV_AT(convertedJob, 709);
ZB_PDEV_AT(devByte1077, 710);
ZB_PDEV_AT(devDword1084, 720);
ZB_PDEV_AT(devBytes1088, 724);
ZB_PDEV_AT(sourceAttribute, 728);
ZB_PDEV_AT(devByte1229, 732);
ZB_PDEV_AT(outputPaperSize, 734);
ZB_PDEV_AT(forcedColor, 736);
ZB_PDEV_AT(scaledOrigin, 740);
ZB_PDEV_AT(scaledWidth, 748);
ZB_PDEV_AT(dbcsFontMemory, 756);
ZB_PDEV_AT(dbcsPresent, 760);
ZB_PDEV_AT(pageImageArea, 764);
ZB_PDEV_AT(pageRecordCount, 768);
ZB_PDEV_AT(pageRecordBytes, 772);
ZB_PDEV_AT(keptDevmode, 776);
ZB_PDEV_AT(settingsBlockSize, 780);
ZB_PDEV_AT(settingsBlock, 784);
ZB_PDEV_AT(objectTable, 792);
ZB_PDEV_AT(fontObjectCount, 796);
ZB_PDEV_AT(brushObjectCount, 798);
ZB_PDEV_AT(penObjectCount, 800);
ZB_PDEV_AT(objectTableSize, 804);
ZB_PDEV_AT(glyphSetCount, 816);
ZB_PDEV_AT(glyphFontCache, 808);
ZB_PDEV_AT(fontSubstitutes, 820);
ZB_PDEV_AT(paletteSlotStore, 824);
ZB_PDEV_AT(slotState, 828);
ZB_PDEV_AT(paletteSlotGroups, 852);
ZB_PDEV_AT(slotAge, 984);
ZB_PDEV_AT(deviceFontTable, 1008);
ZB_PDEV_AT(fontMask1, 1012);
ZB_PDEV_AT(holdUserName, 1020);
ZB_PDEV_AT(holdPin, 1045);
ZB_PDEV_AT(duplicateHeldJobs, 1050);
ZB_PDEV_AT(skipPages, 1051);
ZB_PDEV_AT(fontCodePageCounts, 1052);
ZB_PDEV_AT(devByte454, 1502);
ZB_PDEV_AT(outputLanguage, 1503);
ZB_PDEV_AT(hpglMode, 1504);
ZB_PDEV_AT(fontFamilyCount, 1506);
ZB_PDEV_AT(hpglState, 1512);
ZB_PDEV_AT(hpglState.hpglLineType, 1518);
ZB_PDEV_AT(hpglState.iwRect, 1520);
ZB_PDEV_AT(hpglState.ropCache, 1538);
ZB_PDEV_AT(hpglState.hpglPenCache, 1540);
ZB_PDEV_AT(hpglState.hpglFillCache, 1544);
ZB_PDEV_AT(hpglState.hpglJoin, 1572);
ZB_PDEV_AT(hpglState.hpglCap, 1576);
ZB_PDEV_AT(hpglState.hpglMiterLimit, 1584);
ZB_PDEV_AT(hpglState.hpglStyleCount, 1588);
ZB_PDEV_AT(hpglState.hpglStyles, 1592);
ZB_PDEV_AT(pclPatternState, 1600);
ZB_PDEV_AT(pclPatternState.patternOpaque, 1604);
ZB_PDEV_AT(pclPatternState.restorePending, 1606);
ZB_PDEV_AT(xlPageOpen, 1608);
ZB_PDEV_AT(xlState, 1612);
ZB_PDEV_AT(xlState.xlDashType, 1616);
ZB_PDEV_AT(xlState.xlClipId, 1620);
ZB_PDEV_AT(xlState.xlClipSet, 1624);
ZB_PDEV_AT(xlState.xlClipKind, 1628);
ZB_PDEV_AT(xlState.xlClipRect, 1632);
ZB_PDEV_AT(xlState.xlPenCache, 1648);
ZB_PDEV_AT(xlState.xlBrushCache, 1652);
ZB_PDEV_AT(xlState.xlFillModeCache, 1656);
ZB_PDEV_AT(xlState.xlPatternTxCache, 1660);
ZB_PDEV_AT(xlColorSpace, 1678);
ZB_PDEV_AT(xlPaletteCount, 1680);
ZB_PDEV_AT(xlPaletteCache, 1684);
ZB_PDEV_AT(xlPageState, 1688);
ZB_PDEV_AT(xlPageState.xlJoin, 1692);
ZB_PDEV_AT(xlPageState.xlCap, 1696);
ZB_PDEV_AT(xlPageState.xlMiterLimit, 1704);
ZB_PDEV_AT(xlPageState.xlStyleCount, 1708);
ZB_PDEV_AT(xlPageState.xlStyles, 1712);
ZB_PDEV_AT(curBkMode, 1720);
ZB_PDEV_AT(curMiterLimit, 1744);
ZB_PDEV_AT(clipId, 1748);
ZB_PDEV_AT(clipKind, 1756);
ZB_PDEV_AT(clipRect, 1760);
ZB_PDEV_AT(lastLineAttrs, 1780);
ZB_PDEV_AT(lastPenColor, 1812);
ZB_PDEV_AT(enableLanguage, 1818);
ZB_PDEV_AT(journalOffset, 1820);
ZB_PDEV_AT(journalPageTable, 1824);
ZB_PDEV_AT(compress, 1828);
ZB_PDEV_AT(imageBuffers, 1832);
ZB_PDEV_AT(clientDword, 1864);
ZB_PDEV_AT(deviceName, 1868);
ZB_PDEV_AT(portName, 1932);
ZB_PDEV_AT(textCache, 1996);
ZB_PDEV_AT(fontDownloadState, 1998);
ZB_PDEV_AT(pageTextCache, 246);
ZB_PDEV_AT(textFontRecord, 2042);
ZB_PDEV_AT(overlayMacroIds, 2036);
ZB_PDEV_AT(deferOutput, 2044);
ZB_PDEV_AT(deferredBuffer, 2048);
ZB_PDEV_AT(workBuffer, 2052);
ZB_PDEV_AT(spoolBuffer, 2056);
ZB_PDEV_AT(jobFlags, 2060);
ZB_PDEV_AT(collateEnabled, 2064);
ZB_PDEV_AT(imageEnhanceType, 2066);
ZB_PDEV_AT(devBytes1238, 2068);
ZB_PDEV_AT(devBytes1240, 2070);
ZB_PDEV_AT(devBytes1243, 2073);
#undef ZB_PDEV_AT

// The 112 bytes from xlPageOpen to the end of the PCL XL page state move across a reset.
inline constexpr size_t kXlResetSpan = offsetof(DriverPdev, curBkMode) - offsetof(DriverPdev, xlPageOpen);
static_assert(kXlResetSpan == 112);

// True when the record is non-null and carries a validity mark.
bool IsValidPdev(const DriverPdev* pdev);
// The record behind a surface (its dhpdev), or null.
DriverPdev* PdevOfSurface(SURFOBJ* surface);
// Frees everything the record owns, the record last.
void FreePdev(DriverPdev* pdev);

// The driver's own module, loaded by every DrvEnablePDEV (always the same file).
extern HANDLE g_driverModule;
