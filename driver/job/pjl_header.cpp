// The job header of a document: the UEL, the PJL block that turns the record's settings
// into printer variables, and the entry into the page language; the job end; and the
// filter of settings text bound for quoted PJL values. Every value a setting indexes is
// looked up in a table here; an index outside its table writes no line.
#include "driver/job/pjl_header.h"

#include <cstring>

#include "driver/alloc.h"
#include "driver/job/doc_control.h"
#include "driver/pclxl/pclxl_encoder.h"
#include "driver/pcl5/print_model.h"
#include "driver/services.h"
#include "driver/output/spool.h"

namespace {

constexpr char kUel[] = "\x1B%-12345X";
constexpr BYTE kJobControlSequence[] = {0x1B, 0x5B, 0x4B, 0x03, 0x00, 0x00, 0x31, 0x02};
// With this bit the leading UEL and the settings block are left out; the resolution, timeout and
// language lines still follow unless the sequence-only bit is set too.
constexpr WORD kJobControlNoPjl = 0x0040;
// The fixed sequence then replaces the settings, the resolution and the language entry, so nothing
// after it selects PCL or PCL XL.
constexpr WORD kJobControlSequenceOnly = 0x0002;

// The PCL XL stream header (binding ')' = little-endian) and the fixed tokens that open
// the data source and identify the driver.
constexpr char kXlStreamHeader[] = ") HP-PCL XL;1;1;Comment Zembrik Emulation, NT 4.0 Driver\0\n";
// The header holds a NUL before its final line feed, so it must be sent by this counted length; a
// string write would stop after 56 bytes and drop the last two.
static_assert(sizeof kXlStreamHeader - 1 == 58);
constexpr BYTE kXlOpenDataSource[] = {0xC0, 0x00, 0xF8, 0x88, 0xC0, 0x01, 0xF8, 0x82, 0x48};
constexpr char kXlCommentText[] = "Zembrik Enhanced XL=1.0";
static_assert(sizeof kXlCommentText - 1 == 0x17);

// Value tables of the PJL block; "" writes no line (unless the line says otherwise).
using Table = const char* const[];
// A setting's value is its position in the table, so entries must not be moved or removed; an
// empty string keeps the place of a value that has no name.
Table kPageProtectAuto = {"AUTO", "ON"};
Table kPageProtect = {"OFF", "LEGAL"};
Table kOffOn = {"", "OFF", "ON"};
Table kImageEnhance = {"OFF", "ON", "", "", "ON"};
Table kDensity = {"", "1", "2", "3", "4", "5"};
Table kEconomy = {"", "OFF", "TONERSAVER", "DRAFT", "ON"};
Table kPaperType = {"", "NORMAL", "ROUGH", "CARDSTOCK", "TRANSPARENCY", "LABELS"};
// Indexed by the value in trayPjlVar, not by the tray's own position in the record.
Table kTrayVariable = {"ZTRAY1PAPERTYPE", "ZTRAY2PAPERTYPE", "ZTRAY3PAPERTYPE", "ZFEEDERPAPERTYPE",
                       "ZFEEDER2PAPERTYPE", "ZMANUALPAPERTYPE", "", "", "", "", ""};
Table kCollation = {"OFF", "ON"};
Table kColorRegistration = {"", "HIGHSPEED", "HIGHQUALITY"};
Table kFinishQuality = {"", "MEDIUMGLOSS", "HIGHGLOSS", "LOWGLOSS"};
Table kColorCorrection = {"", "OFF", "DISPLAY", "VIVID", "AUTO", "MANUAL"};
Table kManualColor = {"", "OFF", "VIVID", "SRGBDISPLAY", "SRGBVIVID", "DISPLAYREALBLACK"};
Table kScreeningContone = {"COLORGRADE", "CONTONE"};
Table kScreeningOther = {"", "COLORGRADE", "IMAGESONLY", "IET"};
Table kOutputBin = {"", "UPPER", "LOWER", "OPTIONALOUTBIN"};
Table kStapleW29 = {"", "OFF", "", "", "AUTO", "FRONT", "BACK", "DUAL"};
Table kStapleW28 = {"", "OFF", "ON"};
Table kStapleOther = {"", "OFF", "1", "2"};
Table kPunch = {"", "OFF", "ON", "2HOLE", "3HOLE"};
Table kJobOffset = {"", "OFF", "BETWEENCOPIES"};

// Off must stay zero, because WritePjlBlock tests holdType for non-zero before it writes the hold
// lines.
enum HoldType : BYTE { kHoldOff, kHoldVerify, kHoldConfidential, kHoldReserve, kHoldRepeat };

// Models whose density line does not depend on the colour feature bits.
const char* const kDensityModels[] = {"Zembrik Q360", "Zembrik Q360 Black Only", "Zembrik Q480",
                                      "Zembrik Q480 Black Only"};

// The bound comes from the array's type, so a table can grow without a change here. Null means an
// index outside the table and "" a value without a name; SetLineAlways relies on the difference. A
// negative setting turns into a huge unsigned index and also gives null.
template <size_t N>
const char* Pick(const char* const (&table)[N], unsigned index) {
  return index < N ? table[index] : nullptr;
}
bool NonEmpty(const char* value) { return value && *value; }

// "@PJL SET <name> = <value>\n" for a non-empty value.
void SetLine(DriverPdev* p, const char* name, const char* value) {
  if (NonEmpty(value)) WriteSpoolFormat(p, "@PJL SET %s = %s\n", name, value);
}
// The same for the lines the header writes even with an empty table entry.
void SetLineAlways(DriverPdev* p, const char* name, const char* value) {
  // An index outside the table still writes nothing: imageEnhance 2 gives a line with an empty
  // value, imageEnhance 5 gives no line.
  if (value) WriteSpoolFormat(p, "@PJL SET %s = %s\n", name, value);
}

// Control bytes cannot end or extend a PJL line.
void MaskControlBytes(char* text) {
  // The cast to BYTE matters: where char is signed, bytes from 0x80 up would compare as negative
  // and accented letters would be masked.
  for (; *text; ++text)
    if (BYTE(*text) < 0x20 && *text != '\t') *text = '*';
}

// A settings string field copied into a terminated buffer, then filtered.
template <size_t N>
void FilteredCopy(char (&out)[N], const char* field, size_t width) {
  // The field may fill its whole width without a terminator, so the scan stops at the width, at
  // the first NUL or one byte short of the buffer, whichever comes first.
  size_t n = 0;
  while (n < width && n < N - 1 && field[n]) ++n;
  memcpy(out, field, n);
  out[n] = '\0';
  FilterPjlText(out, N);
}

void WriteJobInformation(DriverPdev* p) {
  const DriverDevmode* kept = p->keptDevmode;
  // One of the two ids is enough for the line; the other is then written as an empty quoted value.
  if (!kept || (!kept->priv.pdHostId[0] && !kept->priv.pdUserId[0])) return;
  char host[41], user[41];
  FilteredCopy(host, kept->priv.pdHostId, sizeof kept->priv.pdHostId);
  FilteredCopy(user, kept->priv.pdUserId, sizeof kept->priv.pdUserId);
  if (kept->priv.pdAccounting) {
    char account[17];
    FilteredCopy(account, kept->priv.pdAccountNumber, sizeof kept->priv.pdAccountNumber);
    WriteSpoolFormat(p, "@PJL ZJOBINFO ACCOUNTNUMBER = \"%s\" USERID = \"%s\" HOSTID = \"%s\"\n", account, user, host);
  } else {
    WriteSpoolFormat(p, "@PJL ZJOBINFO USERID = \"%s\" HOSTID = \"%s\"\n", user, host);
  }
}

void WritePrintAndHold(DriverPdev* p) {
  // The query serves only as a condition: its data is freed unread, and when it fails none of the
  // hold lines, the quantity included, is written.
  BYTE* info = GetPrinterInfoAlloc(p->printerHandle, 2);
  if (!info) return;
  DriverFree(info);
  if (p->copies > 1) WriteSpoolFormat(p, "@PJL SET QTY = %d\n", LONG(p->copies));
  switch (p->holdType) {
    case kHoldVerify: SetLine(p, "HOLD", "PROOF"); break;
    case kHoldConfidential:
      SetLine(p, "HOLD", "ON");
      SetLine(p, "HOLDTYPE", "PRIVATE");
      // The PIN goes to the printer as entered; the document start refused any other.
      if (IsValidHoldPin(p->holdPin, sizeof p->holdPin)) WriteSpoolFormat(p, "@PJL SET HOLDKEY = \"%s\"\n", p->holdPin);
      SetLine(p, "ZDUPLICATEHELDJOBS", p->duplicateHeldJobs ? "SAVE" : "DELETE");
      break;
    case kHoldReserve: SetLine(p, "HOLD", "STORE"); break;
    case kHoldRepeat:
      SetLine(p, "HOLD", "ON");
      SetLine(p, "HOLDTYPE", "PUBLIC");
      break;
    default: break;
  }
  // The buffer is as large as the field and its last byte goes to the terminator, so a name that
  // fills the field loses its last character.
  char user[sizeof p->holdUserName];
  FilteredCopy(user, p->holdUserName, sizeof p->holdUserName);
  WriteSpoolFormat(p, "@PJL SET USERNAME = \"%s\"\n", user);
  if (p->docName) {
    char name[201] = {};
    UnicodeToAnsi(name, p->docName, sizeof name);
    FilterPjlText(name, sizeof name);
    WriteSpoolFormat(p, "@PJL SET JOBNAME = \"%s\"\n", name);
  }
}

void WritePjlBlock(DriverPdev* p, const char* deviceName) {
  // Each name is the index into modelW26 plus 26. The bits of these words decide which lines a
  // model receives, so a new line needs its own feature test.
  const WORD w27 = p->modelW26[1], w28 = p->modelW26[2], w29 = p->modelW26[3], w30 = p->modelW26[4];
  const bool colorModel = w30 & 0x0008;
  const bool contone = w30 & 0x0080;

  WriteSpoolFormat(p, "@PJL COMMENT %s %s\n", "ZBQRN4DD", "Version 1.0.0.0 for Windows NT");
  WriteSpoolFormat(p, "@PJL COMMENT %s\n", deviceName);
  SetLineAlways(p, "PAGEPROTECT", (w30 & 0x0100) ? Pick(kPageProtectAuto, p->pageProtect)
                                                 : Pick(kPageProtect, p->pageProtect));
  if (!colorModel) SetLine(p, "RET", Pick(kOffOn, p->ret));
  if (w30 & 0x1000) SetLine(p, "ZPICTUREGRADE", Pick(kOffOn, p->pictureGrade));
  if (w27 & 0x0400) SetLine(p, "ZSMALLFONTENHANCER", Pick(kOffOn, p->smallFontEnhancer));
  // On a colour model the line also needs a non-zero colorScreening; other models with the feature
  // bit get it regardless.
  if ((w30 & 0x0001) && (!colorModel || p->colorScreening))
    SetLineAlways(p, "ZIMAGEENHANCE", Pick(kImageEnhance, p->imageEnhance));
  if (p->imageEnhanceType == 7) WriteSpoolText(p, "@PJL SET ZIMAGEENHANCETYPE = 4\n");
  if (p->imageEnhanceType == 5) WriteSpoolText(p, "@PJL SET ZIMAGEENHANCETYPE = 2\n");
  if ((w30 & 0x0040) && p->imageEnhance) WriteSpoolText(p, "@PJL SET LPARM : PCL ZCOLOREXTENSIONS = ON\n");

  // The comparison is exact and case-sensitive, on the name as WriteJobStart converted and masked
  // it.
  bool densityModel = false;
  for (const char* model : kDensityModels) densityModel = densityModel || strcmp(deviceName, model) == 0;
  bool monoOrSelectable = !colorModel || (w30 & 0x0800);
  if (densityModel || monoOrSelectable) SetLine(p, "DENSITY", Pick(kDensity, p->density));
  if (monoOrSelectable) SetLine(p, "ECONOMODE", Pick(kEconomy, p->economode));
  if (colorModel && !contone) SetLine(p, "ECONOMODE", Pick(kOffOn, p->colorEconomode));

  if (!colorModel && !(w28 & 0x0008)) {
    for (int i = 0; i < 11; ++i) {
      // The loop index is the tray slot; the slot's trayPjlVar picks the variable and its
      // trayPaperType the value. A slot holding variable 1 and type 3 writes ZTRAY2PAPERTYPE =
      // CARDSTOCK.
      const char* variable = Pick(kTrayVariable, p->trayPjlVar[i]);
      const char* type = Pick(kPaperType, p->trayPaperType[i]);
      // Trays 6 to 10 have no printer variable: no line rather than a nameless one.
      if (p->trayBins[i] > 0 && NonEmpty(variable) && NonEmpty(type)) SetLine(p, variable, type);
    }
  }
  if ((w28 & 0x0004) && p->collateEnabled) SetLine(p, "ZCOLLATION", Pick(kCollation, p->collate));
  if (contone) {
    SetLine(p, "ZCOLORREGISTRATION", Pick(kColorRegistration, p->colorRegistration));
    SetLine(p, "ZFINISHQUALITY", Pick(kFinishQuality, p->finishQuality));
  }
  if (colorModel) {
    // A job without colour is made BLACK here only for PCL XL. In the PCL languages it still gets
    // RGB, and EnterPcl selects monochrome with an escape after the language is entered.
    bool black = ((w30 & 0x4000) && p->forcedColor) ||
                 (p->outputLanguage == kLanguagePclXl && ((w27 & 0x0010) || !p->colorJob));
    WriteSpoolText(p, black ? "@PJL SET ZCOLORMODEL = BLACK\n" : "@PJL SET ZCOLORMODEL = RGB\n");
    SetLine(p, "ZCOLORCORRECTION", Pick(kColorCorrection, p->colorCorrection));
    // 5 is the position of MANUAL in kColorCorrection; the three object settings are sent with no
    // other correction.
    if (p->colorCorrection == 5) {
      SetLine(p, "ZMANUALCOLORRGBTEXT", Pick(kManualColor, p->manualColor[0]));
      SetLine(p, "ZMANUALCOLORRGBGRAPHICS", Pick(kManualColor, p->manualColor[1]));
      SetLine(p, "ZMANUALCOLORRGBIMAGE", Pick(kManualColor, p->manualColor[2]));
    }
  }
  if (contone) {
    SetLineAlways(p, "ZSCREENING", Pick(kScreeningContone, p->screening));
  } else if (colorModel) {
    BYTE a = p->colorScreening;
    // An object mode of 2 overrides screening 0 and 1 but not a higher explicit choice. Without
    // such a mode, 0 writes no line and 1 writes COLORGRADE.
    bool imagesOnly = a <= 1 && (p->objectMode1 == 2 || p->objectMode2 == 2 || p->objectMode3 == 2);
    SetLine(p, "ZSCREENING", imagesOnly ? "IMAGESONLY" : Pick(kScreeningOther, a));
  }
  if (w28 & 0x0020) {
    // Numbered bins start at setting 2, which becomes OPTIONALOUTBIN1; settings 0 and 1 fall
    // through to the table, giving no line and UPPER.
    if ((w28 & 0x0080) && p->outputBin >= 2)
      WriteSpoolFormat(p, "@PJL SET OUTBIN = %s%d\n", "OPTIONALOUTBIN", LONG(p->outputBin) - 1);
    else
      SetLine(p, "OUTBIN", Pick(kOutputBin, p->outputBin));
  }
  if ((w28 & 0x0010) && (p->pageFormat.paperFlags & 0x0E)) {
    // The same staple value reads differently by model, so the order of these tests matters: 2
    // writes no line from the first table, ON from the second and 1 from the third.
    const char* staple = (w29 & 0x0001)   ? Pick(kStapleW29, p->staple)
                         : (w28 & 0x0008) ? Pick(kStapleW28, p->staple)
                                          : Pick(kStapleOther, p->staple);
    SetLine(p, "ZSTAPLE", staple);
  }
  if (w28 & 0x2000) {
    const char* punch = Pick(kPunch, p->holePunch);
    if (NonEmpty(punch)) {
      // These two values name a hole count, which goes in a second line after punching is switched
      // on: 3 writes ZPUNCH = ON, then ZHOLEPUNCHMODE = 2HOLE. The other values go straight into
      // ZPUNCH.
      if (p->holePunch == 3 || p->holePunch == 4) {
        SetLine(p, "ZPUNCH", "ON");
        SetLine(p, "ZHOLEPUNCHMODE", punch);
      } else {
        SetLine(p, "ZPUNCH", punch);
      }
    }
  }
  if (w29 & 0x0002) SetLine(p, "JOBOFFSET", Pick(kJobOffset, p->jobOffset));
  if (w28 & 0x0400) WriteSpoolText(p, "@PJL SET ZMULTIPAGEPRINT = OFF\n");
  WriteSpoolText(p, "@PJL SET LPARM : PCL ZFONTCOMPATIBILITY = PCL5\n");
  if ((w28 & 0x1800) && (p->jobFlags & 1)) SetLine(p, "ZBLANKPAGES", "PRINT");
  WriteJobInformation(p);
  if ((w30 & 0x2400) && p->holdType) WritePrintAndHold(p);
  if (p->outputLanguage == kLanguageTiles) WriteSpoolText(p, "@PJL SET ZPAGEMODE = NORMAL\n");
}

void EnterPclXl(DriverPdev* p) {
  // This must be the last PJL line, since the printer reads what follows as PCL XL, beginning with
  // the stream header.
  WriteSpoolText(p, "@PJL ENTER LANGUAGE=PCLXL\n");
  WriteSpool(p, kXlStreamHeader, sizeof kXlStreamHeader - 1);
  // In PCL XL attributes come before the operator that uses them, so these must all precede
  // BeginSession. Both axes get the job's resolution, which with the inch measure makes one unit
  // one dot.
  XlAttrUInt16XY(p, xl::kUnitsPerMeasure, p->resolution, p->resolution);
  XlAttrUByte(p, xl::kMeasure, 0);  // inch
  XlAttrUByte(p, xl::kErrorReport, 3);
  XlOperator(p, xl::kBeginSession);
  WriteSpool(p, kXlOpenDataSource, sizeof kXlOpenDataSource);
  XlAttrUByteArray(p, xl::kCommentData, reinterpret_cast<const BYTE*>(kXlCommentText), sizeof kXlCommentText - 1);
  XlOperator(p, xl::kComment);
}

void EnterPcl(DriverPdev* p) {
  const WORD w30 = p->modelW26[4];
  WriteSpoolText(p, "@PJL ENTER LANGUAGE=PCL\n");
  ResetPrinter(p);
  // The unit of measure and the raster resolution are set to the same value, so cursor moves and
  // raster data both count in device dots.
  WriteSpoolFormat(p, "\x1B&u%dD", LONG(p->resolution));
  WriteSpoolFormat(p, "\x1B*t%dR", LONG(p->resolution));
  // A forced setting wins over the job's own colour state; models with neither feature bit get no
  // escape at all.
  if ((w30 & 0x4000) && p->forcedColor)
    WriteEscape(p, '&', 'b', 'M', 1);
  else if (w30 & 0x0008)
    WriteEscape(p, '&', 'b', 'M', p->colorJob ? 0 : 1);
  // The colour bands of the raster language are direct colour.
  if (p->outputLanguage == kLanguageRaster && p->colorJob)
    SelectPaletteSlot(p, kGroupDirect, nullptr, 0, false, true, 0);
  bool raster = p->outputLanguage == kLanguageRaster || p->outputLanguage == kLanguageTiles;
  if (raster && !IsUnscaledPage(p) && (w30 & 0x0020) && p->colorJob) WriteSpoolText(p, "\x1B*l1R");
}

}  // namespace

void WriteJobStart(DriverPdev* p) {
  p->pageFlags |= 0x0001;
  if (!(p->jobControl & kJobControlNoPjl)) WriteSpool(p, kUel, sizeof kUel - 1);
  if (p->jobControl & kJobControlSequenceOnly) {
    WriteSpool(p, kJobControlSequence, sizeof kJobControlSequence);
  } else {
    if (!(p->jobControl & kJobControlNoPjl)) {
      char deviceName[33] = {};
      UnicodeToAnsi(deviceName, p->deviceName, sizeof deviceName);
      // Quotes may stay because the name is written only into an unquoted comment line, where a
      // line feed would start a new command.
      MaskControlBytes(deviceName);
      WritePjlBlock(p, deviceName);
    }
    WriteSpoolFormat(p, "@PJL SET RESOLUTION = %d\n", LONG(p->resolution));
    WriteSpoolFormat(p, "@PJL SET TIMEOUT=%d\n", 0);
    if (p->outputLanguage == kLanguagePclXl)
      EnterPclXl(p);
    else
      EnterPcl(p);
  }
  FlushSpool(p);
}

void WriteJobEnd(DriverPdev* p) {
  // The UEL leaves the page language and returns the printer to PJL, which the rotate command
  // below needs; that command is closed by a UEL of its own.
  WriteSpool(p, kUel, sizeof kUel - 1);
  if (p->modelW26[1] & 0x0002) {
    WriteSpoolText(p, "@PJL ZPORTROTATE\n");
    WriteSpool(p, kUel, sizeof kUel - 1);
  }
  FlushSpool(p);
}

namespace {

// A size in bytes, so the block holds 256 wide characters including the terminator.
constexpr ULONG kWideBlockSize = 512;
constexpr ULONG kResultBlockSize = 256;
constexpr size_t kUtf8Limit = 252;
constexpr UINT kUtf8 = 65001;

UINT PrinterCodePage(UINT ansi) {
  // The double-byte code pages share UTF-8; every page not listed, 1252 among them, is sent as
  // 850.
  switch (ansi) {
    case 932:
    case 936:
    case 949:
    case 950: return kUtf8;
    case 1250: return 28592;
    case 1251: return 28595;
    default: return 850;
  }
}

// UTF-8 of wide text up to its terminator, stopping once more than 252 bytes are written.
size_t EncodeUtf8(const WCHAR* wide, char* out) {
  size_t n = 0;
  // The limit is tested before a character is written, so the worst case starts at 252, adds three
  // bytes and puts the terminator at index 255, the last byte of the 256-byte result block.
  for (; *wide && n <= kUtf8Limit; ++wide) {
    unsigned c = *wide;
    if (c < 0x80) {
      out[n++] = char(c);
    } else if (c < 0x800) {
      out[n++] = char(0xC0 | (c >> 6));
      out[n++] = char(0x80 | (c & 0x3F));
    } else {
      out[n++] = char(0xE0 | (c >> 12));
      out[n++] = char(0x80 | ((c >> 6) & 0x3F));
      out[n++] = char(0x80 | (c & 0x3F));
    }
  }
  out[n] = '\0';
  return n;
}

// A byte that could end or leave a quoted PJL value becomes '*'.
void MaskUnsafeBytes(char* text, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    BYTE b = BYTE(text[i]);
    if ((b < 0x20 && b != '\t') || b == '"') text[i] = '*';
  }
}

}  // namespace

void FilterPjlText(char* text, size_t size) {
  if (!text || !size) return;
  // The scan never passes the buffer, so a text without a terminator is cut to size - 1 bytes.
  size_t length = strnlen(text, size - 1);
  text[length] = '\0';
  auto* wide = static_cast<WCHAR*>(DriverAlloc(kWideBlockSize));
  auto* result = static_cast<char*>(DriverAlloc(kResultBlockSize));
  if (!wide || !result) {
    // Without room to convert, the text still cannot break out of its value.
    DriverFree(wide);
    DriverFree(result);
    // The text stays in the system's code page here, but keeps its length and gets the same
    // masking as converted text.
    MaskUnsafeBytes(text, length);
    return;
  }
  USHORT oem = 0, ansi = 0;
  EngGetCurrentCodePage(&oem, &ansi);
  UINT target = PrinterCodePage(ansi);

  // The length includes the terminator, and the call answers bytes rather than characters, hence
  // the halving below. A failed conversion leaves an empty text.
  INT wideBytes = EngMultiByteToWideChar(ansi, wide, INT(kWideBlockSize), text, INT(length + 1));
  size_t chars = wideBytes > 0 ? size_t(wideBytes) / 2 : 0;
  // A completely filled block gives 256 characters; the last one is given up so that the
  // terminator fits.
  if (chars >= kWideBlockSize / 2) chars = kWideBlockSize / 2 - 1;
  wide[chars] = u'\0';

  size_t n;
  if (target == kUtf8) {
    n = EncodeUtf8(wide, result);
  } else {
    size_t wideLength = 0;
    while (wide[wideLength]) ++wideLength;
    // Only the characters before the terminator are converted, and one byte of the block is held
    // back, because the terminator is added by hand.
    INT m = EngWideCharToMultiByte(target, wide, INT(wideLength * 2), result, INT(kResultBlockSize - 1));
    n = m > 0 ? size_t(m) : 0;
    result[n] = '\0';
  }
  // Masking follows the conversion so that a quote or control byte the conversion itself produces
  // is caught too. In UTF-8 the bytes of a multi-byte character are all 0x80 or above, so none is
  // split.
  MaskUnsafeBytes(result, n);

  if (n > size - 1) {
    // For a 201-byte buffer and 85 three-byte characters, n drops from 255 to 200. Bytes 200 and
    // 199 are continuation bytes, so it moves back to 198 and keeps 66 whole characters.
    n = size - 1;
    // Cut before a character rather than through it.
    if (target == kUtf8)
      while (n > 0 && (BYTE(result[n]) & 0xC0) == 0x80) --n;
  }
  memcpy(text, result, n);
  text[n] = '\0';
  DriverFree(wide);
  DriverFree(result);
}
