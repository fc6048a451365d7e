// Driver-configuration data moved from one printer to another of the same model, for
// every model of the family: each item family is moved off its default on printer A,
// exported with every context, and imported into printer B's defaults.
#include "dcd_fixture.h"

#include "support/font_fixtures.h"

#include <common/printer_data.h>
#include <standin/system.h>
#include <ui/settings/fonts/font_files.h>
#include <ui/settings/model_tables.h>
#include <ui/settings/printer_config.h>
#include <ui/settings/tables/typed_tables.h>
#include <win/spooler.h>

#include <filesystem>
#include <functional>

namespace zbtest {
namespace {

constexpr const char* kModels[] = {"Zembrik ML 1200", "Zembrik XL 4500", "Zembrik GT 300",
                                   "Zembrik CL 5500", "Zembrik CL 3300", "Zembrik JP 2400"};

// True when bit 0x8 is set without 0x800, or when the density word is 3. A word of 0x808 fails the
// first half, so density alone decides there. The toner family uses the result to choose which of
// its two fields must arrive on B.
bool UsesColorToner(const DriverDevmode& dm) {
  WORD w30 = dm.priv.pdModel.w[kMwFeatures30];
  return ((w30 & 0x8) && !(w30 & 0x800)) || dm.priv.pdModel.w[kMwDensity] == 3;
}
// A zero word here means the model takes no user sizes. The test then expects the user paper, the
// custom form that prints on it and the spooler form to be missing on B.
bool AcceptsUserPapers(const DriverDevmode& dm) { return dm.priv.pdModel.w[kMwPaperLimits] != 0; }
bool IsXl(const DriverDevmode& dm) { return strcmp(dm.priv.pdModel.name, "Zembrik XL 4500") == 0; }

// One group of settings. `change` edits A's settings before the export. `expect` receives B's
// settings first and A's second, so a check can depend on the model. The changes are all applied
// to one structure and travel in one export, so a new family must not write a field that another
// family checks.
struct Family {
  const char* name;
  std::function<void(DriverDevmode&)> change;
  std::function<void(const DriverDevmode& b, const DriverDevmode& a)> expect;
};

const Family kFamilies[] = {
    {"mapped fields",
     [](auto& d) {
       d.pub.dmOrientation = 2;
       d.priv.pdHolePunch = 3;
       d.priv.pdNupCode = 3;
       d.priv.pdByte1082 = 3;
       d.priv.pdAccounting = 1;
     },
     [](auto& b, auto&) {
       EXPECT_EQ(b.pub.dmOrientation, 2);
       EXPECT_EQ(b.priv.pdHolePunch, 3);
       EXPECT_EQ(b.priv.pdNupCode, 3);
       EXPECT_EQ(b.priv.pdByte1082, 3);
       EXPECT_EQ(b.priv.pdAccounting, 1);
     }},
    {"ranges",
     [](auto& d) {
       d.pub.dmCopies = 42;
       d.priv.pdByte1091 = 50;
       d.priv.pdDword1084 = 1234;
     },
     [](auto& b, auto&) {
       EXPECT_EQ(b.pub.dmCopies, 42);
       EXPECT_EQ(b.priv.pdByte1091, 50);
       EXPECT_EQ(b.priv.pdDword1084, 1234u);
     }},
    {"scaled memory", [](auto& d) { d.priv.pdMemoryMB = 48; }, [](auto& b, auto&) { EXPECT_EQ(b.priv.pdMemoryMB, 48); }},
    {"paper source by its accessor", [](auto& d) { d.pub.dmDefaultSource = 4; },
     [](auto& b, auto&) { EXPECT_EQ(b.pub.dmDefaultSource, 4); }},
    {"held-job user name (a string); the PIN stays home",
     [](auto& d) {
       strcpy(d.priv.pdHoldUserName, "Alice");
       // A PIN has to be set on A, or the empty PIN expected on B would prove nothing.
       strcpy(d.priv.pdHoldPin, "1234");
     },
     [](auto& b, auto&) {
       EXPECT_STREQ(b.priv.pdHoldUserName, "Alice");
       EXPECT_STREQ(b.priv.pdHoldPin, "");
     }},
    {"duplex unit", [](auto& d) { d.priv.pdDuplexCaps = 0; }, [](auto& b, auto&) { EXPECT_EQ(b.priv.pdDuplexCaps, 0); }},
    {"code pages", [](auto& d) { d.priv.pdFontMask1 = 0x3; },
     [](auto& b, auto& a) {
       // East European travels where the model knows the code page.
       EXPECT_EQ(b.priv.pdFontMask1, a.priv.pdModel.w[kMwCodePages] == 0 ? 0x3u : 0x1u);
     }},
    {"double-byte fonts", [](auto& d) { d.priv.pdDbcsFonts = 1; },
     [](auto& b, auto&) { EXPECT_EQ(b.priv.pdDbcsFonts, 1); }},
    {"toner mode",
     [](auto& d) {
       // Both switches are set, but the check looks at just the one this model's toner uses. The
       // other may or may not travel.
       d.priv.pdEconoMode = 1;
       d.priv.pdColorEconoMode = 1;
     },
     [](auto& b, auto& a) { EXPECT_EQ(UsesColorToner(a) ? b.priv.pdColorEconoMode : b.priv.pdEconoMode, 1); }},
    {"staple mode", [](auto& d) { d.priv.pdStaple = 4; }, [](auto& b, auto&) { EXPECT_EQ(b.priv.pdStaple, 4); }},
    {"object colour",
     [](auto& d) {
       d.priv.pdObjectMode1 = 1;
       d.priv.pdObjectAdjust1[0] = 5;
       // Negative adjustments are kept in unsigned bytes, so -3 is stored as 253. The check casts
       // the same way, since comparing the byte with plain -3 would fail after promotion to int.
       d.priv.pdObjectAdjust1[1] = BYTE(-3);
       d.priv.pdObjectAdjust1[2] = 30;
       d.priv.pdByte1079 = 2;
     },
     [](auto& b, auto&) {
       EXPECT_EQ(b.priv.pdObjectMode1, 1);
       EXPECT_EQ(b.priv.pdObjectAdjust1[0], 5);
       EXPECT_EQ(b.priv.pdObjectAdjust1[1], BYTE(-3));
       EXPECT_EQ(b.priv.pdObjectAdjust1[2], 30);
       EXPECT_EQ(b.priv.pdByte1079, 2);
     }},
    {"screening", [](auto& d) { d.priv.pdColorScreening = 2; },
     [](auto& b, auto&) { EXPECT_EQ(b.priv.pdColorScreening, 2); }},
    {"raw bytes",
     [](auto& d) {
       d.priv.pdBrightness = 5;
       d.priv.pdBytes1243[1] = BYTE(-2);
     },
     [](auto& b, auto&) {
       EXPECT_EQ(b.priv.pdBrightness, 5);
       EXPECT_EQ(b.priv.pdBytes1243[1], BYTE(-2));
     }},
    {"output paper by code", [](auto& d) { d.priv.pdOutputPaperSize = 5; },
     [](auto& b, auto&) { EXPECT_EQ(b.priv.pdOutputPaperSize, 5); }},
    {"installed trays and their media (XL 4500)",
     [](auto& d) {
       // Other models keep their tray settings as they were, and the check below skips them by the
       // same test on A.
       if (!IsXl(d)) return;
       // OR keeps the trays the defaults already report as installed.
       d.priv.pdSourceMask |= 0x4;     // tray 3 installed
       d.priv.pdTrayPaperType[1] = 3;  // tray 2 holds cardstock
       d.priv.pdTrayPaperType[5] = 4;  // the automatic tray transparencies
     },
     [](auto& b, auto& a) {
       if (!IsXl(a)) return;
       EXPECT_TRUE(b.priv.pdSourceMask & 0x4);
       EXPECT_EQ(b.priv.pdTrayPaperType[1], 3);
       EXPECT_EQ(b.priv.pdTrayPaperType[5], 4);
     }},
    {"output options (XL 4500)", [](auto& d) { if (IsXl(d)) d.priv.pdWord464 |= 0x8000; },
     [](auto& b, auto& a) {
       if (IsXl(a)) {
         EXPECT_TRUE(b.priv.pdWord464 & 0x8000);
       }
     }},
    {"overlay selection",
     [](auto& d) {
       // The same name as the macro that FillCollections adds to A, so the selection refers to a
       // macro that travels in the same data.
       strcpy(d.priv.pdString468, "Logo");
       d.priv.pdByte466 = 1;
       d.priv.pdByte467 = 1;
     },
     [](auto& b, auto&) {
       EXPECT_STREQ(b.priv.pdString468, "Logo");
       EXPECT_EQ(b.priv.pdByte466, 1);
       EXPECT_EQ(b.priv.pdByte467, 1);
     }},
};

class RoundTripTest : public DcdTest {
 protected:
  // Collections of printer A: a watermark, a macro, a user paper, a custom form that
  // uses them, and a spooler form.
  void FillCollections(const char* printer, HANDLE handle) {
    // Each font value set here is non-zero and is compared again on B after the import.
    LOGFONTA font{};
    font.lfHeight = -240;
    font.lfEscapement = 2700;
    font.lfWeight = 700;
    font.lfPitchAndFamily = 0x22;
    strcpy(font.lfFaceName, "Arial");
    // After the font come colour, intensity 40, position 100 and 200, and units 1. The test reads
    // them back from B in that order.
    ASSERT_EQ(AddWatermarkRecord(printer, 3, "Draft", "DRAFT COPY", &font, 0x123456, 40, 100, 200, 1), 1);
    ASSERT_EQ(AddMacroRecord(printer, 5, "Logo", 2, 6), 1);
    PaperVariantMargins margins[4] = {{4000, 8000, 100, 100}, {8000, 4000, 100, 100}, {4000, 8000, 100, 100},
                                      {8000, 4000, 100, 100}};
    // Sizes are in 1/1200 inch, so 6000 by 12000 is 5 by 10 inches. The id 512 is what the custom
    // form below and the test's dmPaperSize point at.
    ASSERT_EQ(SetUserDefFormRecord(printer, 512, "Wide label", 768, 0x1000, 6000, 12000, 32, margins), 1);
    CustomFormBody form{};
    strcpy(form.name, "Letterhead");
    form.paperId = 512;
    strcpy(form.frontWatermark.name, "Draft");
    // The case differs from the stored watermark "Draft". B must show "Draft" for the back as
    // well, so the name has to be matched without regard to case and come out in the record's own
    // spelling.
    strcpy(form.backWatermark.name, "draft");
    form.frontWatermark.flag = 1;
    strcpy(form.frontOverlay.name, "Logo");
    ASSERT_EQ(AddUserAssocFormRecord(printer, 640, form), 1);
    const std::string fontFile = "C:\\Fonts\\courier.pfm";
    // The Windows path is mapped to a place on the host, whose folder has to exist before the font
    // file is written.
    std::filesystem::create_directories(
        std::filesystem::path(standin::MapPath(std::string_view(fontFile))).parent_path());
    WriteMachineFile(fontFile, PackedMetrics(TestFont{}));
    ASSERT_EQ(AddSoftFontRecord(printer, fontFile.c_str(), nullptr, 2), 1);
    // The result is not checked because the form may be absent: on the first pass, or after a
    // model whose import did not bring it back. If it were still there, AddFormW below would fail
    // on the duplicate name.
    DeleteFormW(handle, const_cast<WCHAR*>(u"Half sheet"));  // the machine's, from the last model
    FORM_INFO_1W spooler{};
    spooler.pName = const_cast<WCHAR*>(u"Half sheet");
    // Thousandths of a millimetre: 139.7 by 215.9 mm, which is 5.5 by 8.5 inches.
    spooler.Size = {139700, 215900};
    spooler.ImageableArea = {0, 0, 139700, 215900};
    ASSERT_TRUE(AddFormW(handle, 1, reinterpret_cast<BYTE*>(&spooler)));
  }
};

TEST_F(RoundTripTest, EveryItemFamilyTravelsToASecondPrinterOfEachModel) {
  for (const char* model : kModels) {
    SCOPED_TRACE(model);
    std::string nameA = std::string("A ") + model, nameB = std::string("B ") + model;
    HANDLE a = AddModelPrinter(nameA, model);
    HANDLE b = AddModelPrinter(nameB, model);
    // B gets none of these collections, so the records found there later must have come through
    // the import.
    FillCollections(nameA.c_str(), a);
    DriverDevmode dmA = Settings(a);
    for (const Family& f : kFamilies) f.change(dmA);
    dmA.pub.dmPaperSize = 512;  // the user paper: a code no import resolves, and its name
    dmA.priv.pdBytes671[0] = 1;
    dmA.priv.pdBytes671[2] = 3;  // the watermark "Draft"

    Bytes dcd = Export(dmA, kDcdAll, a, 1);
    DcdNode root = DcdRoot(dcd);
    EXPECT_EQ(root.At({0xB, 1})->Number(), 2u);
    EXPECT_EQ(root.At({0x12, 1})->Number(), 42u);
    // Memory is held in megabytes but exported in kilobytes: 48 becomes 49152, and the import has
    // to divide it back to 48.
    EXPECT_EQ(root.At({0x103, 1})->Number(), 48u * 1024);
    // Id 512 has a meaning only on A, so this code stands in its place and the name checked next
    // is what B can look the paper up by.
    EXPECT_EQ(root.At({0x1, 1})->Number(), 0x80000001u);
    EXPECT_EQ(root.At({0x1, 4})->Text(), "Wide label");
    EXPECT_EQ(root.At({0x14, 4})->Text(), "Alice");
    EXPECT_FALSE(root.At({0x14, 5}));
    // The watermark's 2700 tenths of a degree are 270 degrees, written as the equal angle -90. On
    // the way back -90 + 360 = 270, times ten gives the lfEscapement of 2700 checked on B.
    EXPECT_EQ(root.At({0x120, 0x10000, 7})->Number(), DWORD(-90));

    // The spooler's forms are the machine's: the form goes so that the import adds it.
    ASSERT_TRUE(DeleteFormW(b, const_cast<WCHAR*>(u"Half sheet")));
    // Import changes this structure in place, so it starts from B's defaults and is what the
    // family checks read afterwards.
    DriverDevmode dmB = Settings(b);
    ASSERT_EQ(Import(nameB.c_str(), dcd, kDcdAll, &dmB, b), 1);
    for (const Family& f : kFamilies) {
      SCOPED_TRACE(f.name);
      f.expect(dmB, dmA);
    }
    if (AcceptsUserPapers(dmA)) {
      // B's tables start empty, so the first user paper gets 512 and the first custom form 640,
      // the same ids as on A.
      EXPECT_EQ(FindUserDefFormId(nameB.c_str(), "Wide label"), 512);
      EXPECT_EQ(dmB.pub.dmPaperSize, 512);
      CustomFormBody form{};
      ASSERT_EQ(ReadCustomFormDefinition(nameB.c_str(), 640, &form), 1);
      EXPECT_STREQ(form.name, "Letterhead");
      EXPECT_EQ(form.paperId, 512);
      EXPECT_STREQ(form.frontWatermark.name, "Draft");
      EXPECT_STREQ(form.backWatermark.name, "Draft");
      EXPECT_EQ(form.frontWatermark.flag, 1);
      EXPECT_STREQ(form.frontOverlay.name, "Logo");
      EXPECT_STREQ(form.backOverlay.name, "");
    } else {
      // No user sizes: neither the paper nor the form that prints on it comes.
      EXPECT_EQ(FindUserDefFormId(nameB.c_str(), "Wide label"), 0);
      EXPECT_EQ(FindUserAssocFormId(nameB.c_str(), "Letterhead"), 0);
      // The paper size must agree with B's own settings and not point at 512, an id that has no
      // record here.
      EXPECT_EQ(dmB.pub.dmPaperSize, Settings(b).pub.dmPaperSize);
    }
    LOGFONTA font{};
    WORD intensity = 0, x = 0, y = 0, units = 0;
    COLORREF colour = 0;
    char text[64] = {};
    // The watermark is looked up by name, because its number on B need not be the 3 it had on A.
    WORD id = FindWatermarkId(nameB.c_str(), "Draft");
    ASSERT_NE(id, 0);
    ASSERT_EQ(GetWatermarkRecord(nameB.c_str(), id, nullptr, {}, {text, sizeof text}, &font, &colour, &intensity, &x,
                                 &y, &units),
              1);
    EXPECT_STREQ(text, "DRAFT COPY");
    EXPECT_EQ(font.lfHeight, -240);
    EXPECT_EQ(font.lfEscapement, 2700);
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_EQ(font.lfPitchAndFamily, 0x22);
    EXPECT_STREQ(font.lfFaceName, "Arial");
    EXPECT_EQ(colour, 0x123456u);
    EXPECT_EQ(intensity, 40);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 200);
    EXPECT_EQ(units, 1);
    // The selection was exported while it held A's id. It must now hold whatever id the watermark
    // received on B.
    EXPECT_EQ(dmB.priv.pdBytes671[2], id);
    EXPECT_EQ(dmB.priv.pdBytes671[0], 1);
    // Unlike the watermark, the macro is asked for by the number it had on A, so the import has to
    // keep 5.
    WORD macroId = 5, value = 0, type = 0;
    char macroName[64] = {};
    ASSERT_EQ(MacroTableOperation(nameB.c_str(), 3, &macroId, macroName, sizeof macroName, &value, &type), 1);
    EXPECT_STREQ(macroName, "Logo");
    EXPECT_EQ(value, 2);
    EXPECT_EQ(type, 6);
    char* fontPaths = nullptr;
    WORD* fontKinds = nullptr;
    // The first member carries the structure's size. Of the lists, just the paths and the kinds
    // are given a place to go.
    InstalledFontLists fonts{sizeof(InstalledFontLists), 0, nullptr, &fontPaths, nullptr, &fontKinds};
    WORD fontCount = ListInstalledFontFiles(nameB.c_str(), b, &fonts);
    EXPECT_EQ(TakeNames(fontPaths), std::vector<std::string>{"C:\\Fonts\\courier.pfm"});
    EXPECT_EQ(TakeList(fontKinds, fontCount)[0], 2);
    bool formBack = false;
    DWORD needed = 0, count = 0;
    // With no buffer this call fails but reports the bytes needed, so its result is ignored. The
    // form names lie in the same buffer as the records, so `forms` must outlive the search below.
    EnumFormsW(b, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> forms(needed);
    ASSERT_TRUE(EnumFormsW(b, 1, forms.data(), needed, &needed, &count));
    for (DWORD i = 0; i < count; ++i)
      if (std::u16string(reinterpret_cast<FORM_INFO_1W*>(forms.data())[i].pName) == u"Half sheet") formBack = true;
    // On the XL 4500, which takes 4320 to 14040 wide and 8640 to 19800 high in 1/1200 inch, the
    // half sheet is 6600 by 10200 and fits. Models without user sizes must leave it out.
    EXPECT_EQ(formBack, AcceptsUserPapers(dmA)) << "a spooler form within the model's limits comes back";
  }
}

}  // namespace
}  // namespace zbtest
