// The driver's settings record: the platform's public part (DEVMODEW, 220 bytes)
// followed by the private part (PrivateDevmode, 1036 bytes), 1256 bytes in all. It is a
// stored and exchanged format (printer data, escapes, the font summary key), so every
// offset is fixed and checked below. The private part holds ANSI strings, each ended by
// a zero inside its field; the record holds no pointers.
#pragma once

#include <common/model_record.h>
#include <common/paper_format.h>
#include <win/base.h>
#include <win/gdi_types.h>

inline constexpr DWORD kDevmodeSignature = 0xBC97A4E2;
inline constexpr WORD kDevmodeSpecVersion = 0x401;
inline constexpr WORD kDevmodeDriverVersion = 0x1400;
inline constexpr WORD kDevmodePublicSize = 220;
inline constexpr WORD kDevmodePrivateSize = 1036;
inline constexpr WORD kPrivateDevmodeVersion = 566;
inline constexpr DWORD kDevmodeTotalSize = 1256;
inline constexpr DWORD kDefaultDevmodeFields = 0x4007703;

// Output language option values of pdLanguage.
inline constexpr BYTE kLanguageRaster = 0;
inline constexpr BYTE kLanguagePcl5 = 1;
inline constexpr BYTE kLanguagePclXl = 2;
inline constexpr BYTE kLanguageJournal = 4;
inline constexpr BYTE kLanguageTiles = 5;
inline constexpr BYTE kLanguageAutomatic = 6;

#pragma pack(push, 1)

// Offsets in the comments are from the start of the whole record.
struct PrivateDevmode {
  DWORD pdSignature1;         // 220
  BYTE pdPageProtect;         // 224
  BYTE pdFlag225;             // 225
  BYTE pdFlag226;             // 226
  BYTE pdRenderSelect;        // 227
  BYTE pdRenderSelectAuto;    // 228
  BYTE pdLanguage;            // 229
  BYTE pdBrightness;          // 230
  BYTE pdDensity;             // 231
  BYTE pdImageEnhance;        // 232
  BYTE pdRet;                 // 233
  BYTE pdEconoMode;           // 234
  BYTE pdColorEconoMode;      // 235
  BYTE pdByte236;             // 236
  BYTE pdAlternateFormat;     // 237
  BYTE pdByte238;             // 238
  char pdDriverName[32];      // 239
  char pdPrinterName[32];     // 271
  BYTE pdByte303;             // 303
  WORD pdVersion;             // 304
  BYTE pdByte306;             // 306
  BYTE pad307;                // 307
  ModelRecord pdModel;        // 308
  BYTE pad422[2];             // 422
  DWORD pdSignature2;         // 424
  WORD pdLanguageDefault;     // 428
  WORD pdLanguageAuto;        // 430
  BYTE pdLanguageOverride;    // 432
  BYTE pad433;                // 433
  WORD pdMemoryMB;            // 434
  WORD pdResolutions[5];      // 436
  WORD pdDefaultResolution;   // 446
  BYTE pdOutputBin;           // 448
  BYTE pdStaple;              // 449
  BYTE pdHolePunch;           // 450
  BYTE pdByte451;             // 451
  BYTE pdByte452;             // 452
  BYTE pdByte453;             // 453
  BYTE pdByte454;             // 454
  BYTE pad455;                // 455
  WORD pdJobControl;          // 456
  BYTE pdColorDevice;         // 458
  BYTE pdDuplexCaps;          // 459
  BYTE pdByte460;             // 460
  BYTE pdByte461;             // 461
  WORD pdSourceMask;          // 462
  WORD pdWord464;             // 464
  BYTE pdByte466;             // 466
  BYTE pdByte467;             // 467
  char pdString468[64];       // 468
  char pdString532[64];       // 532
  WORD pdWords596[3];         // 596
  BYTE pdNupOrder;            // 602
  BYTE pdNupOption603;        // 603
  BYTE pdNupOption604;        // 604
  BYTE pdNupCode;             // 605
  SHORT pdTrayBins[11];       // 606
  BYTE pdTrayPjlVar[11];      // 628
  BYTE pdTrayPaperType[11];   // 639
  BYTE pdHoldType;            // 650
  BYTE pdDuplicateHeldJobs;   // 651
  BYTE pdSoftwareEnable;      // 652
  BYTE pdPictureGrade;        // 653
  BYTE pdObjectMode1;         // 654
  BYTE pdColorCorrection;     // 655
  BYTE pdColorRegistration;   // 656
  BYTE pdFinishQuality;       // 657
  BYTE pdObjectAdjust1[3];    // 658
  BYTE pdObjectMode2;         // 661
  BYTE pdObjectAdjust2[3];    // 662
  BYTE pdObjectMode3;         // 665
  BYTE pdObjectAdjust3[3];    // 666
  BYTE pdScreening;           // 669
  BYTE pdColorScreening;      // 670
  BYTE pdBytes671[4];         // 671
  char pdString675[64];       // 675
  char pdString739[64];       // 739
  BYTE pad803;                // 803
  WORD pdWords804[2];         // 804
  BYTE pdBytes808[7];         // 808
  BYTE pad815;                // 815
  DWORD pdFontMask1;          // 816
  DWORD pdFontMask2;          // 820
  char pdHoldUserName[25];    // 824
  char pdHoldPin[5];          // 849
  PaperFormat pdPageFormat;         // 854
  PaperFormat pdPageFormatRotated;  // 908
  PaperFormat pdPageFormat3;        // 962
  PaperFormat pdOutputPageFormat;   // 1016
  BYTE pad1070[2];            // 1070
  DWORD pdBandMemory;         // 1072
  BYTE pdConvertedJob;        // 1076
  BYTE pdByte1077;            // 1077
  BYTE pdByte1078;            // 1078
  BYTE pdByte1079;            // 1079
  BYTE pdByte1080;            // 1080
  BYTE pdByte1081;            // 1081
  BYTE pdByte1082;            // 1082
  BYTE pdByte1083;            // 1083
  DWORD pdDword1084;          // 1084
  BYTE pdByte1088;            // 1088
  BYTE pdByte1089;            // 1089
  BYTE pdByte1090;            // 1090
  BYTE pdByte1091;            // 1091
  BYTE pdSourceAttribute;     // 1092
  BYTE pdOutputBinAttribute;  // 1093
  BYTE pdByte1094;            // 1094
  BYTE pad1095;               // 1095
  WORD pdOutputPaperSize;     // 1096
  BYTE pad1098[2];            // 1098
  DWORD pdProfileType;        // 1100
  BYTE pdCollateEnabled;      // 1104
  BYTE pad1105[3];            // 1105
  DWORD pdProfileId[4];       // 1108
  BYTE pdAccounting;          // 1124
  char pdAccountNumber[17];   // 1125
  char pdHostId[41];          // 1142
  char pdUserId[41];          // 1183
  WORD pdPublicCrc;           // 1224
  BYTE pdByte1226;            // 1226
  BYTE pdDbcsFonts;           // 1227
  BYTE pdJobOffset;           // 1228
  BYTE pdByte1229;            // 1229
  BYTE pdManualColorText;     // 1230
  BYTE pdManualColorGraphics;  // 1231
  BYTE pdManualColorImage;    // 1232
  BYTE pdPrintBlankPages;     // 1233
  BYTE pdBytes1234[2];        // 1234
  BYTE pdByte1236;            // 1236
  BYTE pdByte1237;            // 1237
  BYTE pdBytes1238[2];        // 1238
  BYTE pdBytes1240[3];        // 1240
  BYTE pdBytes1243[6];        // 1243
  BYTE pdSmallFontEnhancer;   // 1249
  BYTE pad1250[2];            // 1250
  DWORD pdSignature3;         // 1252
};

// The whole record.
struct DriverDevmode {
  DEVMODEW pub;
  PrivateDevmode priv;
};

#pragma pack(pop)

static_assert(sizeof(PrivateDevmode) == kDevmodePrivateSize);
static_assert(sizeof(DriverDevmode) == kDevmodeTotalSize);

// Offsets of the private fields from the start of the whole record.
#define ZB_DM_AT(field, offset) \
  static_assert(offsetof(PrivateDevmode, field) + sizeof(DEVMODEW) == (offset), #field " is not at " #offset)
ZB_DM_AT(pdSignature1, 220);
ZB_DM_AT(pdPageProtect, 224);
ZB_DM_AT(pdLanguage, 229);
ZB_DM_AT(pdBrightness, 230);
ZB_DM_AT(pdByte238, 238);
ZB_DM_AT(pdDriverName, 239);
ZB_DM_AT(pdPrinterName, 271);
ZB_DM_AT(pdByte303, 303);
ZB_DM_AT(pdVersion, 304);
ZB_DM_AT(pdByte306, 306);
ZB_DM_AT(pdModel, 308);
ZB_DM_AT(pdSignature2, 424);
ZB_DM_AT(pdLanguageDefault, 428);
ZB_DM_AT(pdLanguageAuto, 430);
ZB_DM_AT(pdLanguageOverride, 432);
ZB_DM_AT(pdMemoryMB, 434);
ZB_DM_AT(pdResolutions, 436);
ZB_DM_AT(pdDefaultResolution, 446);
ZB_DM_AT(pdOutputBin, 448);
ZB_DM_AT(pdByte454, 454);
ZB_DM_AT(pdJobControl, 456);
ZB_DM_AT(pdColorDevice, 458);
ZB_DM_AT(pdDuplexCaps, 459);
ZB_DM_AT(pdSourceMask, 462);
ZB_DM_AT(pdWord464, 464);
ZB_DM_AT(pdByte466, 466);
ZB_DM_AT(pdByte467, 467);
ZB_DM_AT(pdString468, 468);
ZB_DM_AT(pdString532, 532);
ZB_DM_AT(pdWords596, 596);
ZB_DM_AT(pdNupOrder, 602);
ZB_DM_AT(pdNupOption603, 603);
ZB_DM_AT(pdNupOption604, 604);
ZB_DM_AT(pdNupCode, 605);
ZB_DM_AT(pdTrayBins, 606);
ZB_DM_AT(pdTrayPjlVar, 628);
ZB_DM_AT(pdTrayPaperType, 639);
ZB_DM_AT(pdHoldType, 650);
ZB_DM_AT(pdDuplicateHeldJobs, 651);
ZB_DM_AT(pdSoftwareEnable, 652);
ZB_DM_AT(pdPictureGrade, 653);
ZB_DM_AT(pdObjectMode1, 654);
ZB_DM_AT(pdColorCorrection, 655);
ZB_DM_AT(pdColorRegistration, 656);
ZB_DM_AT(pdFinishQuality, 657);
ZB_DM_AT(pdObjectAdjust1, 658);
ZB_DM_AT(pdObjectMode2, 661);
ZB_DM_AT(pdObjectAdjust2, 662);
ZB_DM_AT(pdObjectMode3, 665);
ZB_DM_AT(pdObjectAdjust3, 666);
ZB_DM_AT(pdScreening, 669);
ZB_DM_AT(pdColorScreening, 670);
ZB_DM_AT(pdBytes671, 671);
ZB_DM_AT(pdString675, 675);
ZB_DM_AT(pdString739, 739);
ZB_DM_AT(pdWords804, 804);
ZB_DM_AT(pdBytes808, 808);
ZB_DM_AT(pdFontMask1, 816);
ZB_DM_AT(pdFontMask2, 820);
ZB_DM_AT(pdHoldUserName, 824);
ZB_DM_AT(pdHoldPin, 849);
ZB_DM_AT(pdPageFormat, 854);
ZB_DM_AT(pdPageFormatRotated, 908);
ZB_DM_AT(pdPageFormat3, 962);
ZB_DM_AT(pdOutputPageFormat, 1016);
ZB_DM_AT(pdBandMemory, 1072);
ZB_DM_AT(pdConvertedJob, 1076);
ZB_DM_AT(pdByte1077, 1077);
ZB_DM_AT(pdByte1081, 1081);
ZB_DM_AT(pdByte1083, 1083);
ZB_DM_AT(pdDword1084, 1084);
ZB_DM_AT(pdByte1088, 1088);
ZB_DM_AT(pdByte1091, 1091);
ZB_DM_AT(pdSourceAttribute, 1092);
ZB_DM_AT(pdOutputBinAttribute, 1093);
ZB_DM_AT(pdByte1094, 1094);
ZB_DM_AT(pdOutputPaperSize, 1096);
ZB_DM_AT(pdProfileType, 1100);
ZB_DM_AT(pdCollateEnabled, 1104);
ZB_DM_AT(pdProfileId, 1108);
ZB_DM_AT(pdAccounting, 1124);
ZB_DM_AT(pdAccountNumber, 1125);
ZB_DM_AT(pdHostId, 1142);
ZB_DM_AT(pdUserId, 1183);
ZB_DM_AT(pdPublicCrc, 1224);
ZB_DM_AT(pdByte1226, 1226);
ZB_DM_AT(pdDbcsFonts, 1227);
ZB_DM_AT(pdJobOffset, 1228);
ZB_DM_AT(pdByte1229, 1229);
ZB_DM_AT(pdManualColorText, 1230);
ZB_DM_AT(pdManualColorImage, 1232);
ZB_DM_AT(pdPrintBlankPages, 1233);
ZB_DM_AT(pdBytes1234, 1234);
ZB_DM_AT(pdByte1236, 1236);
ZB_DM_AT(pdByte1237, 1237);
ZB_DM_AT(pdBytes1238, 1238);
ZB_DM_AT(pdBytes1240, 1240);
ZB_DM_AT(pdBytes1243, 1243);
ZB_DM_AT(pdSmallFontEnhancer, 1249);
ZB_DM_AT(pdSignature3, 1252);
#undef ZB_DM_AT

// The public part that the checksum covers: 156 bytes from dmSpecVersion to the end.
inline constexpr size_t kDevmodeCrcOffset = 64;
inline constexpr size_t kDevmodeCrcLength = 156;

// CRC-16 (polynomial 0x1021, no reflection, register starting at 0, bytes entering at
// the low end, no final XOR) over `length` bytes.
WORD DevmodeCrc16(const BYTE* bytes, WORD length);
// 1 when pdPublicCrc equals the checksum of bytes 64 to 219, else 0.
int DevmodeCrcMatches(const DriverDevmode* devmode);
// Recomputes pdPublicCrc.
void StampDevmodeCrc(DriverDevmode* devmode);
// The interface library's acceptance test: dmSpecVersion 0x401, public size 220, private
// size 1036, private version 566 and all three markers.
bool IsFullDriverDevmode(const DriverDevmode* devmode);
// The same for a stored value, which must also be exactly 1256 bytes long.
bool IsStoredDriverDevmode(const void* data, size_t size);
// The resolution of a print quality: a positive value is returned as is; the symbolic
// qualities -1 to -4 pick a slot of pdResolutions. 0 stands for the record's own
// dmPrintQuality.
SHORT ResolvePrintQuality(const DriverDevmode* devmode, SHORT quality);
