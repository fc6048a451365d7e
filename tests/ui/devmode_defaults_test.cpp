// The model defaults of each authored model, checked against its tables; the message
// boxes of a library without models; print-quality resolution; font masks.
#include "ui_test.h"

#include <win/messagebox.h>
#include <win/spooler_types.h>

#include <standin/code_pages.h>
#include <standin/kernel_object.h>
#include <standin/messagebox.h>
#include <standin/system.h>
#include <ui/settings/devmode/devmode_defaults.h>

#include <cstring>

namespace {

// What the tables of one model (resources/ui) make of its defaults.
struct ModelDefaults {
  const char* driver;
  DWORD fields;
  SHORT color, collate, ttOption, defaultSource, printQuality;
  BYTE language;
  // For most models these repeat the language, but the colour model that starts with language 6
  // has 2 as its automatic one, so the three are checked apart.
  WORD languageDefault, languageAuto;
  BYTE ret, econoMode, density, imageEnhance;
  WORD resolutions[5];
  WORD memory;
  BYTE duplexCaps, byte460, byte461, byte453, flag225, flag226, softwareEnable, colorDevice, colorCorrection;
  WORD sourceMask, word464;
  // Six slots are listed for each model. The record has more, and the test expects zero in those
  // up to index 10.
  SHORT trayBins[6];
  BYTE trayPjlVar[6];
  BYTE trayPaperType[6];
};

// Bits of dmFields. 0x800 is DM_COLOR and 0x8000 is DM_COLLATE, added for models that have the
// feature: kBase with both gives 0x400FF03.
constexpr DWORD kBase = 0x4007703, kColor = 0x800, kCollate = 0x8000;

// Slots not written in a row are zero and are checked as zero. A resolution table of 600 and four
// times 300 becomes 600, 300 and three empty slots, while a model with no table gets 300 in all
// five.
const ModelDefaults kModels[] = {
    // mono PCL5: no mask table, no OptionList278, resolution table 600, 300, 300, 300, 300
    {"Zembrik ML 1200", kBase, 1, 0, 2, 1, 600, 1, 1, 1, 2, 0, 3, 1, {600, 300, 0, 0, 0}, 4,
     0, 0, 0, 0, 1, 1, 0, 0, 0, 0xFFFF, 0, {1, 4, 0, 0, 0}, {0, 5, 0, 0, 0}, {1, 1, 0, 0, 0}},
    // PCL XL with duplex unit, four trays (two not installed) and the automatic source, whose
    // slot names no PJL tray
    {"Zembrik XL 4500", kBase | kCollate, 1, 1, 2, 7, 600, 2, 2, 2, 2, 0, 3, 1, {1200, 600, 300, 0, 0}, 16,
     3, 1, 0, 1, 1, 1, 1, 0, 0, 0x93, 1, {1, 2, 257, 258, 4, 7}, {0, 1, 2, 3, 5, 11}, {1, 1, 1, 1, 2, 1}},
    // halftoned tiles, TrueType as bitmaps, one resolution
    {"Zembrik GT 300", kBase, 1, 0, 1, 1, 600, 5, 5, 5, 0, 1, 2, 1, {600, 0, 0, 0, 0}, 8,
     1, 0, 1, 1, 1, 1, 0, 0, 0, 0xFFFF, 0, {1, 4, 0, 0, 0}, {0, 5, 0, 0, 0}, {1, 1, 0, 0, 0}},
    // colour, on by default; density from the override table
    {"Zembrik CL 5500", kBase | kColor | kCollate, 2, 1, 2, 1, 600, 6, 6, 2, 0, 0, 4, 3, {600, 300, 150, 0, 0}, 32,
     2, 0, 0, 1, 1, 1, 0, 1, 4, 0x13, 0, {1, 2, 257, 4, 0}, {0, 1, 2, 5, 0}, {1, 1, 1, 4, 0}},
    // colour device, colour off by default, no resolution table
    {"Zembrik CL 3300", kBase | kColor, 1, 0, 2, 1, 300, 1, 1, 1, 0, 0, 4, 0, {300, 300, 300, 300, 300}, 16,
     3, 0, 0, 1, 1, 1, 0, 1, 4, 0xFFFF, 0, {1, 4, 0, 0, 0}, {0, 5, 0, 0, 0}, {1, 1, 0, 0, 0}},
    // double-byte model under code page 1252: switches 225 and 226 off
    {"Zembrik JP 2400", kBase | kCollate, 1, 1, 2, 1, 600, 2, 2, 2, 2, 0, 3, 1, {600, 300, 0, 0, 0}, 16,
     0, 0, 0, 1, 0, 0, 1, 0, 0, 0x33, 0, {1, 2, 5, 4, 0}, {0, 1, 3, 5, 0}, {1, 1, 5, 1, 0}},
};

// Builds default records straight from the library's tables, without a conversion or stored
// settings in between.
class DefaultsTest : public zbtest::UiTest {
 protected:
  // Returns the defaults for a driver name. The names must be in the record before the fill, which
  // keeps them and rebuilds the rest.
  DriverDevmode Defaults(const char* driver, const char* printer = "Office") {
    DriverDevmode dm;
    memset(&dm, 0xCC, sizeof dm);  // everything but the names must be rebuilt
    std::u16string wide = standin::Utf8ToWide(driver);
    memset(dm.pub.dmDeviceName, 0, sizeof dm.pub.dmDeviceName);
    // Copies no terminator; the zeroed field supplies it. The name must therefore be shorter than
    // the 32 characters of dmDeviceName.
    memcpy(dm.pub.dmDeviceName, wide.data(), wide.size() * 2);
    memset(dm.priv.pdDriverName, 0, 32);
    strcpy(dm.priv.pdDriverName, driver);
    memset(dm.priv.pdPrinterName, 0, 32);
    strcpy(dm.priv.pdPrinterName, printer);
    FillDefaultDevmode(library_, &dm, nullptr, wide.c_str());
    return dm;
  }
};

// Compares one record per model with its row, then checks the values that are the same for all of
// them.
TEST_F(DefaultsTest, EachModelGetsTheDefaultsOfItsTables) {
  for (const ModelDefaults& m : kModels) {
    SCOPED_TRACE(m.driver);
    DriverDevmode dm = Defaults(m.driver);
    const DEVMODEW& pub = dm.pub;
    const PrivateDevmode& pd = dm.priv;
    EXPECT_TRUE(IsFullDriverDevmode(&dm));
    EXPECT_EQ(std::u16string(pub.dmDeviceName), standin::Utf8ToWide(m.driver));
    EXPECT_STREQ(pd.pdPrinterName, "Office");
    EXPECT_STREQ(pd.pdModel.name, m.driver);
    EXPECT_EQ(pub.dmFields, m.fields);
    EXPECT_EQ(pub.dmColor, m.color);
    EXPECT_EQ(pub.dmCollate, m.collate);
    EXPECT_EQ(pub.dmTTOption, m.ttOption);
    EXPECT_EQ(pub.dmDefaultSource, m.defaultSource);
    EXPECT_EQ(pub.dmPrintQuality, m.printQuality);
    // The tables give one quality, which must appear in both directions and again as the record's
    // default resolution.
    EXPECT_EQ(pub.dmYResolution, m.printQuality);
    EXPECT_EQ(pub.dmPaperSize, 1);  // the user's country is the United States
    EXPECT_EQ(pub.dmOrientation, 1);
    EXPECT_EQ(pub.dmCopies, 1);
    EXPECT_EQ(pub.dmDuplex, 1);
    EXPECT_EQ(pub.dmMediaType, 1u);
    EXPECT_EQ(pub.dmDitherType, 3u);
    EXPECT_EQ(pd.pdLanguage, m.language);
    EXPECT_EQ(pd.pdLanguageDefault, m.languageDefault);
    EXPECT_EQ(pd.pdLanguageAuto, m.languageAuto);
    EXPECT_EQ(pd.pdLanguageOverride, 0xFF);
    EXPECT_EQ(pd.pdRenderSelect, 2);
    EXPECT_EQ(pd.pdRenderSelectAuto, 0xFF);
    EXPECT_EQ(pd.pdRet, m.ret);
    EXPECT_EQ(pd.pdEconoMode, m.econoMode);
    EXPECT_EQ(pd.pdDensity, m.density);
    EXPECT_EQ(pd.pdImageEnhance, m.imageEnhance);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(pd.pdResolutions[i], m.resolutions[i]) << "slot " << i;
    EXPECT_EQ(pd.pdDefaultResolution, WORD(m.printQuality));
    EXPECT_EQ(pd.pdMemoryMB, m.memory);
    EXPECT_EQ(pd.pdDuplexCaps, m.duplexCaps);
    EXPECT_EQ(pd.pdByte460, m.byte460);
    EXPECT_EQ(pd.pdByte461, m.byte461);
    EXPECT_EQ(pd.pdByte453, m.byte453);
    EXPECT_EQ(pd.pdFlag225, m.flag225);
    EXPECT_EQ(pd.pdFlag226, m.flag226);
    // Zero even for the double-byte model, because the active code page here is 1252. Another test
    // changes the code page.
    EXPECT_EQ(pd.pdDbcsFonts, 0);
    EXPECT_EQ(pd.pdSoftwareEnable, m.softwareEnable);
    EXPECT_EQ(pd.pdColorDevice, m.colorDevice);
    EXPECT_EQ(pd.pdColorCorrection, m.colorCorrection);
    // The colour-device switch is kept in two places, and both must agree.
    EXPECT_EQ(pd.pdBytes671[1], m.colorDevice);
    EXPECT_EQ(pd.pdSourceMask, m.sourceMask);
    EXPECT_EQ(pd.pdWord464, m.word464);
    // Bin, PJL value and paper type share one slot index, so slot 2 of each array describes the
    // same tray.
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(pd.pdTrayBins[i], m.trayBins[i]) << "slot " << i;
      EXPECT_EQ(pd.pdTrayPjlVar[i], m.trayPjlVar[i]) << "slot " << i;
      EXPECT_EQ(pd.pdTrayPaperType[i], m.trayPaperType[i]) << "slot " << i;
    }
    // The record was filled with 0xCC beforehand, so a zero here shows that the unused slots were
    // cleared and not just skipped.
    for (int i = 6; i < 11; ++i) EXPECT_EQ(pd.pdTrayBins[i], 0);
    // The fixed defaults.
    EXPECT_EQ(pd.pdBrightness, 2);
    EXPECT_EQ(pd.pdNupOption603, 1);
    EXPECT_EQ(pd.pdCollateEnabled, 1);
    EXPECT_EQ(pd.pdObjectAdjust1[2], 10);
    EXPECT_EQ(pd.pdObjectAdjust3[2], 10);
    EXPECT_EQ(pd.pdByte1078, 1);
    EXPECT_EQ(pd.pdByte1090, 1);
    EXPECT_EQ(pd.pdByte1091, 16);
    EXPECT_EQ(pd.pdOutputBinAttribute, 1);
    // Two bits are set at first: the lowest for code page 1252 and the highest for symbol fonts.
    // RestrictFontMasks later narrows them.
    EXPECT_EQ(pd.pdFontMask1, 0x80000001u);
    EXPECT_EQ(pd.pdProfileType, 4u);
    EXPECT_EQ(pd.pdProfileId[0], 1u);
    EXPECT_EQ(pd.pdOutputBin, 0);
    EXPECT_EQ(pd.pdByte1236, 0);
    EXPECT_EQ(pd.pdString468[0], 0);
  }
  // A box would mean that a model or a string was not found, which must not happen for the models
  // listed above.
  EXPECT_TRUE(standin::RecordedMessageBoxes().empty());
}

// Changes the country and then the code page, as the paper size hangs on the one and the
// double-byte switches on the other.
TEST_F(DefaultsTest, TheCountryAndTheAnsiCodePageChangeTheDefaults) {
  standin::UserLocale germany;
  germany.countryCode = 49;
  standin::SetUserLocale(germany);
  EXPECT_EQ(Defaults("Zembrik XL 4500").pub.dmPaperSize, 9);  // A4

  const struct {
    UINT codePage;
    // Set for the double-byte model under three of the four code pages; 932 leaves it at 0.
    BYTE dbcsFonts;
  } cases[] = {{949, 1}, {936, 1}, {950, 1}, {932, 0}};
  for (auto c : cases) {
    standin::SetActiveCodePage(c.codePage);
    DriverDevmode jp = Defaults("Zembrik JP 2400");
    EXPECT_EQ(jp.priv.pdDbcsFonts, c.dbcsFonts) << c.codePage;
    EXPECT_EQ(jp.priv.pdFlag226, 0) << c.codePage;
    DriverDevmode xl = Defaults("Zembrik XL 4500");
    EXPECT_EQ(xl.priv.pdDbcsFonts, 0) << c.codePage;
    EXPECT_EQ(xl.priv.pdFlag226, 0) << c.codePage;  // any double-byte code page
    // Switch 225 follows the model and stays on here, unlike 226, which goes off with the code
    // page.
    EXPECT_EQ(xl.priv.pdFlag225, 1) << c.codePage;
  }
}

TEST_F(DefaultsTest, AnUnknownDriverTakesTheFirstModelAndAnOemNameEnablesSoftware) {
  // The record takes the first model's data but keeps the driver name it was given, so the two
  // names may differ afterwards.
  DriverDevmode dm = Defaults("Somebody Else");
  EXPECT_STREQ(dm.priv.pdModel.name, "Zembrik ML 1200");
  EXPECT_STREQ(dm.priv.pdDriverName, "Somebody Else");
  EXPECT_EQ(dm.priv.pdSoftwareEnable, 0);
  DriverDevmode oem = Defaults("OVIX Laser 1200");
  // An unknown name alone leaves the switch at 0, as checked above, so the 1 here comes from the
  // driver name itself.
  EXPECT_EQ(oem.priv.pdSoftwareEnable, 1);
}

TEST_F(DefaultsTest, ALibraryWithoutModelsShowsBothBoxesAndGoesOn) {
  // Loads a library that holds no model resources, so both the string and the model lookup fail.
  HMODULE driver = LoadLibraryA(InstallDriverFile("ZBQRN4DD.DLL").c_str());
  ASSERT_NE(driver, nullptr);
  DriverDevmode dm;
  memset(&dm, 0, sizeof dm);
  strcpy(dm.priv.pdDriverName, "Zembrik XL 4500");
  FillDefaultDevmode(driver, &dm, nullptr, u"Zembrik XL 4500");
  auto boxes = standin::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  // The text contains the module handle, which is known only at run time, so the expected string
  // is built here with the handle cut to 32 bits as in the message.
  char expected[64];
  snprintf(expected, sizeof expected, "hInst=%X(%X), resId=10000", unsigned(ULONG_PTR(driver)),
           unsigned(ULONG_PTR(driver)));
  EXPECT_EQ(boxes[0].text, expected);
  EXPECT_EQ(boxes[0].caption, "LoadString failed");
  EXPECT_EQ(boxes[0].type, UINT(MB_OK));
  EXPECT_EQ(boxes[0].owner, nullptr);
  EXPECT_EQ(boxes[1].text, "Zembrik XL 4500 (0)");
  EXPECT_EQ(boxes[1].caption, "GetPrtrInfo failed");
  // A zero model record and no tables.
  EXPECT_TRUE(IsFullDriverDevmode(&dm));
  EXPECT_EQ(dm.pub.dmDefaultSource, 1);
  // With no resolution table the quality falls back to 300, just as it does for the listed model
  // without one.
  EXPECT_EQ(dm.pub.dmPrintQuality, 300);
  EXPECT_EQ(dm.priv.pdSourceMask, 0xFFFF);
  EXPECT_EQ(dm.priv.pdLanguage, 0);
  FreeLibrary(driver);
}

// Needs no library or printer, as the answer depends on the record alone. Qualities -1 to -4 name
// slots 3 down to 0, and an empty slot gives way to the last filled one before it: with 600 and
// 300, -2 points at slot 2 and yields 300.
TEST(ResolvePrintQuality, SymbolicQualitiesPickASlot) {
  struct Case {
    WORD slots[5];
    // A positive quality is returned unchanged, even 1200 with a table of 600 and 300. A value
    // below -4, such as -9, gets the first slot.
    SHORT quality;
    SHORT expected;
  } cases[] = {
      {{600, 300, 0, 0, 0}, -1, 300},  {{600, 300, 0, 0, 0}, -2, 300},   {{600, 300, 0, 0, 0}, -3, 300},
      {{600, 300, 0, 0, 0}, -4, 600},  {{600, 300, 0, 0, 0}, 1200, 1200}, {{1200, 600, 300, 150, 0}, -1, 150},
      {{1200, 600, 300, 150, 0}, -2, 300}, {{1200, 600, 300, 150, 0}, -3, 600}, {{1200, 600, 300, 150, 0}, -4, 1200},
      {{1200, 600, 300, 150, 0}, -9, 1200}, {{600, 0, 0, 0, 0}, -1, 600},     {{600, 0, 0, 0, 0}, -3, 600},
  };
  for (const Case& c : cases) {
    DriverDevmode dm{};
    memcpy(dm.priv.pdResolutions, c.slots, sizeof c.slots);
    EXPECT_EQ(ResolvePrintQuality(&dm, c.quality), c.expected) << c.quality;
  }
  DriverDevmode dm{};
  dm.priv.pdResolutions[0] = 600;
  dm.priv.pdResolutions[1] = 300;
  dm.pub.dmPrintQuality = -1;
  EXPECT_EQ(ResolvePrintQuality(&dm, 0), 300);  // 0: the record's own quality
}

// A bit survives only if the model supports its code page and the system has it installed.
TEST_F(DefaultsTest, FontMasksKeepTheInstalledCodePagesOfTheModel) {
  DriverDevmode xl = Defaults("Zembrik XL 4500");  // all six code pages
  RestrictFontMasks(library_, &xl);
  EXPECT_EQ(xl.priv.pdFontMask1, 0x1u);  // the symbol bit goes, 1252 stays
  EXPECT_EQ(xl.priv.pdFontMask2, 0u);

  // All bits are set first, so what remains is exactly the code pages that pass both conditions.
  xl.priv.pdFontMask1 = 0xFFFFFFFF;
  standin::SetValidCodePages({1250, 1257});
  RestrictFontMasks(library_, &xl);
  // 0x82 is bit 1 for code page 1250 and bit 7 for 1257. Bit 0 is gone because 1252 is no longer
  // installed.
  EXPECT_EQ(xl.priv.pdFontMask1, 0x82u);

  DriverDevmode ml = Defaults("Zembrik ML 1200");  // 1252 only
  ml.priv.pdFontMask1 = 0xFFFFFFFF;
  RestrictFontMasks(library_, &ml);
  EXPECT_EQ(ml.priv.pdFontMask1, 0u);  // 1252 is not installed now

  // Without a table the model supports no code page, so both masks must end at zero instead of
  // keeping their bits.
  ml.priv.pdModel.w[20] = 98;  // no code-page table
  ml.priv.pdFontMask1 = ml.priv.pdFontMask2 = 0xFFFFFFFF;
  RestrictFontMasks(library_, &ml);
  EXPECT_EQ(ml.priv.pdFontMask1, 0u);
  EXPECT_EQ(ml.priv.pdFontMask2, 0u);
}

}  // namespace
