// Builds a plain settings record from the record's fixed defaults.
#include <standin/settings_record.h>
#include <standin/system.h>

#include <common/devmode.h>

#include <cstring>

namespace standin {
namespace {

// Works out one page format in pixels. Letter paper of 8.5 by 11 inches at 600 dpi with margins of
// 0.25 gives 5100 by 6600, margins of 150 and a printable area of 4800 by 6300; landscape swaps
// the two sides.
void FillFormat(PaperFormat& f, WORD paperId, bool landscape, const SettingsRecordOptions& o) {
  // A record without a positive resolution has no page geometry (the driver refuses it).
  if (o.resolution <= 0) {
    f = PaperFormat{};
    return;
  }
  double w = landscape ? o.paperHeightInches : o.paperWidthInches;
  double h = landscape ? o.paperWidthInches : o.paperHeightInches;
  // Adding 0.5 rounds to the nearest pixel. The results are 16 bits wide, so a side must stay
  // below 65536 pixels.
  WORD pw = WORD(w * o.resolution + 0.5), ph = WORD(h * o.resolution + 0.5);
  WORD margin = WORD(o.marginInches * o.resolution + 0.5);
  WORD printW = WORD(pw - 2 * margin), printH = WORD(ph - 2 * margin);
  SHORT orient = landscape ? 2 : 1;
  // The values are matched by position and must follow the order of PaperFormat's fields. The
  // printable size is also given in 720ths of an inch: 4800 * 720 / 600 is 5760, multiplied first
  // so that the division loses little.
  f = PaperFormat{paperId, orient, pw, ph, printW, printH, margin, margin, margin, margin, printW, printH,
                  paperId, orient, pw, ph, printW, printH, margin, margin,
                  WORD(printW * 720 / o.resolution), WORD(printH * 720 / o.resolution),
                  margin, margin, printW, printH, 0};
}

// Cuts the text to leave room for a NUL: a field of 32 keeps 31 characters. The width must be at
// least 1.
void CopyAnsi(char* dst, size_t width, const std::string& src) {
  memset(dst, 0, width);
  memcpy(dst, src.data(), src.size() < width - 1 ? src.size() : width - 1);
}

}  // namespace

// The block starts out zeroed, so every field not set below is 0.
std::vector<BYTE> MakeSettingsRecord(const SettingsRecordOptions& o) {
  std::vector<BYTE> bytes(kDevmodeTotalSize, 0);
  auto* dm = reinterpret_cast<DriverDevmode*>(bytes.data());
  // At most 31 units are copied, so the last of the 32 in dmDeviceName stays NUL.
  std::u16string device = Utf8ToWide(o.driverName).substr(0, 31);
  memcpy(dm->pub.dmDeviceName, device.data(), device.size() * 2);
  dm->pub.dmSpecVersion = kDevmodeSpecVersion;
  dm->pub.dmDriverVersion = kDevmodeDriverVersion;
  // Readers of a DEVMODE find the private part by these two sizes, so they must match the layout
  // of DriverDevmode.
  dm->pub.dmSize = kDevmodePublicSize;
  dm->pub.dmDriverExtra = kDevmodePrivateSize;
  dm->pub.dmFields = kDefaultDevmodeFields;
  dm->pub.dmOrientation = o.orientation;
  dm->pub.dmPaperSize = o.paperSize;
  dm->pub.dmCopies = 1;
  dm->pub.dmDefaultSource = 1;
  dm->pub.dmPrintQuality = o.resolution;
  dm->pub.dmColor = 1;
  dm->pub.dmDuplex = 1;
  dm->pub.dmYResolution = o.resolution;
  dm->pub.dmTTOption = 2;
  dm->pub.dmMediaType = 1;
  dm->pub.dmDitherType = 3;

  PrivateDevmode& p = dm->priv;
  p.pdSignature1 = p.pdSignature2 = p.pdSignature3 = kDevmodeSignature;
  p.pdVersion = kPrivateDevmodeVersion;
  p.pdFlag225 = p.pdFlag226 = 1;
  p.pdRenderSelect = 2;
  p.pdRenderSelectAuto = 0xFF;
  p.pdLanguage = o.language;
  p.pdLanguageDefault = o.language;
  // The automatic choice falls back on a page language of its own.
  p.pdLanguageAuto = o.language == kLanguageAutomatic ? kLanguagePcl5 : o.language;
  p.pdLanguageOverride = 0xFF;
  p.pdBrightness = 2;
  p.pdDensity = 3;
  CopyAnsi(p.pdDriverName, sizeof p.pdDriverName, o.driverName);
  CopyAnsi(p.pdPrinterName, sizeof p.pdPrinterName, o.printerName);
  CopyAnsi(p.pdModel.name, sizeof p.pdModel.name, o.driverName);
  p.pdModel.w[0] = o.memoryMB;
  p.pdModel.w[2] = p.pdModel.w[3] = 32767;
  p.pdMemoryMB = o.memoryMB;
  for (WORD& r : p.pdResolutions) r = WORD(o.resolution);
  p.pdDefaultResolution = WORD(o.resolution);
  p.pdByte453 = 1;
  p.pdSourceMask = 0xFFFF;
  p.pdNupOption603 = 1;
  p.pdObjectAdjust1[2] = p.pdObjectAdjust2[2] = p.pdObjectAdjust3[2] = 10;
  p.pdFontMask1 = 0x80000001;
  p.pdByte1078 = 1;
  p.pdByte1090 = 1;
  p.pdByte1091 = 16;
  p.pdOutputBinAttribute = 1;
  p.pdProfileType = 4;
  p.pdProfileId[0] = 1;
  p.pdCollateEnabled = 1;
  bool landscape = o.orientation == 2;
  FillFormat(p.pdPageFormat, WORD(o.paperSize), landscape, o);
  // Takes the opposite orientation to the other three formats: landscape in a portrait record.
  FillFormat(p.pdPageFormatRotated, WORD(o.paperSize), !landscape, o);
  FillFormat(p.pdPageFormat3, WORD(o.paperSize), landscape, o);
  FillFormat(p.pdOutputPageFormat, WORD(o.paperSize), landscape, o);
  // Comes last, so that the checksum is taken over the finished fields; a later change needs a new
  // stamp.
  StampDevmodeCrc(dm);
  return bytes;
}

}  // namespace standin
