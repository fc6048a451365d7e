// The settings merge as a table of field rules, the profile identity, the printer's
// current settings (rebuilt, refreshed, stored) and GetPrinterDevmode, against printers
// of the spooler stand-in with the loaded library's models.
#include "ui_test.h"

#include <common/printer_data.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <ui/settings/devmode/devmode_compare.h>
#include <ui/settings/devmode/devmode_defaults.h>
#include <ui/settings/devmode/devmode_merge.h>
#include <ui/settings/devmode/print_query.h>
#include <win/spooler.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// A print query that refuses every record and keeps the last query it was asked.
int g_refusals = 0;
// The copy is shallow: pDevMode keeps the address that the merge passed in, which lets a test
// check which record was asked about by comparing pointers.
DEVQUERYPRINT_INFO g_lastQuery;
// It has the form of DevQueryPrintEx, so MergeDevmode can be given it in that function's place.
// The counter keeps running between calls, so a test sets it to zero before the merge it wants to
// count.
BOOL WINAPI RefusePrint(PDEVQUERYPRINT_INFO query) {
  ++g_refusals;
  g_lastQuery = *query;
  return FALSE;
}

// The tests here follow one pattern: take a model's defaults as the base, derive an incoming
// record from them, change a few fields, merge the two and look at the result.
class MergeTest : public zbtest::UiTest {
 protected:
  // The model defaults of a driver's model, for the printer "Office".
  DriverDevmode Defaults(const char* driver) { return zbtest::ModelDefaults(library_, driver, "Office"); }
  // The output starts as 0xEE bytes, so a field that the merge fails to write shows up as an odd
  // value instead of passing for a plausible zero. A merge that does not return 1 fails the test
  // but still hands the record back, because EXPECT does not leave the function.
  DriverDevmode Merge(const DriverDevmode& in, const DriverDevmode& base) {
    DriverDevmode out;
    memset(&out, 0xEE, sizeof out);
    EXPECT_EQ(MergeDevmode(&out, &in.pub, DevmodeCrcMatches, &base, DevQueryPrintEx, "Office", nullptr), 1);
    return out;
  }
  // A record of the public part alone, as an application of another driver hands it in.
  static DriverDevmode PublicOnly(const DriverDevmode& from) {
    // The private part stays zero and dmDriverExtra becomes 0, which declares that nothing follows
    // the public part. dmSize and dmFields come over from the source record, so the fields it
    // marked are still marked.
    DriverDevmode dm;
    memset(&dm, 0, sizeof dm);
    dm.pub = from.pub;
    dm.pub.dmDriverExtra = 0;
    return dm;
  }
};

// One row of the table: a change made to the incoming record and the check that the merged record
// must then pass. Neither function keeps state, so rows can be added or reordered freely.
struct FieldRule {
  const char* rule;
  const char* driver;
  bool fullRecord;  // else the in record is its public part alone
  std::function<void(DriverDevmode&)> change;
  // The base is passed along so that a "not taken" rule can compare with the base's own value
  // instead of repeating a model default as a number.
  std::function<void(const DriverDevmode& out, const DriverDevmode& base)> expect;
};

TEST_F(MergeTest, EachFieldRule) {
  const char* xl = "Zembrik XL 4500";  // paper set 2, limits 4320..14040 x 8640..19800, 1200/600/300 dpi
  const FieldRule rules[] = {
      {"orientation 2 is taken", xl, false, [](auto& in) { in.pub.dmOrientation = 2; },
       [](auto& out, auto&) { EXPECT_EQ(out.pub.dmOrientation, 2); }},
      {"orientation 3 is not", xl, false, [](auto& in) { in.pub.dmOrientation = 3; },
       [](auto& out, auto& base) { EXPECT_EQ(out.pub.dmOrientation, base.pub.dmOrientation); }},
      {"a field the in record does not mark is not taken", xl, false,
       [](auto& in) {
         // The value itself is acceptable, as the first row shows, so the cleared bit in dmFields
         // is what keeps it out of the result.
         in.pub.dmOrientation = 2;
         in.pub.dmFields &= ~DWORD(DM_ORIENTATION);
       },
       [](auto& out, auto&) { EXPECT_EQ(out.pub.dmOrientation, 1); }},
      {"a paper of the model's set is taken", xl, false, [](auto& in) { in.pub.dmPaperSize = 8; },
       [](auto& out, auto&) { EXPECT_EQ(out.pub.dmPaperSize, 8); }},
      {"a paper the set lacks is not", xl, false, [](auto& in) { in.pub.dmPaperSize = 14; },
       [](auto& out, auto&) { EXPECT_EQ(out.pub.dmPaperSize, 1); }},
      {"a spooler form that does not exist is not", xl, false, [](auto& in) { in.pub.dmPaperSize = 896; },
       [](auto& out, auto&) { EXPECT_EQ(out.pub.dmPaperSize, 1); }},
      {"a user size within the limits is taken", xl, false,
       [](auto& in) {
         // 256 is the user-defined paper size, for which width and length count, in tenths of a
         // millimetre. The limits are in 1/1200 inch: a width of 4320..14040 is about 914..2972,
         // and a length of 8640..19800 is about 1829..4191, so 1000 x 2000 fits.
         in.pub.dmPaperSize = 256;
         in.pub.dmPaperWidth = 1000;
         in.pub.dmPaperLength = 2000;
       },
       [](auto& out, auto&) {
         EXPECT_EQ(out.pub.dmPaperSize, 256);
         EXPECT_EQ(out.pub.dmPaperWidth, 1000);
         EXPECT_EQ(out.pub.dmPaperLength, 2000);
         EXPECT_EQ(out.pub.dmFields & (DM_PAPERWIDTH | DM_PAPERLENGTH), DWORD(DM_PAPERWIDTH | DM_PAPERLENGTH));
       }},
      {"a user width outside the limits keeps the base width, but the bits are set", xl, false,
       [](auto& in) {
         in.pub.dmPaperSize = 256;
         in.pub.dmPaperWidth = 2973;  // the maximum is 14040/1200 inch = 2972 tenths of a mm
         // 8640/1200 inch is 7.2 inch or 1828.8 tenths of a millimetre, which rounds to 1829.
         // Width and length are judged separately: this length is taken although the width beside
         // it is refused.
         in.pub.dmPaperLength = 1829;  // exactly the minimum
         // With both bits cleared, the size can only be considered because the paper is 256. The
         // merge does not need the two marks on the way in and sets them itself on the way out.
         in.pub.dmFields &= ~DWORD(DM_PAPERWIDTH | DM_PAPERLENGTH);
       },
       [](auto& out, auto&) {
         EXPECT_EQ(out.pub.dmPaperWidth, 0);
         EXPECT_EQ(out.pub.dmPaperLength, 1829);
         EXPECT_EQ(out.pub.dmFields & (DM_PAPERWIDTH | DM_PAPERLENGTH), DWORD(DM_PAPERWIDTH | DM_PAPERLENGTH));
       }},
      {"copies from 1 to 9999", xl, false, [](auto& in) { in.pub.dmCopies = 9999; },
       [](auto& out, auto&) { EXPECT_EQ(out.pub.dmCopies, 9999); }},
      {"copies 10000 are not taken", xl, false, [](auto& in) { in.pub.dmCopies = 10000; },
       [](auto& out, auto&) { EXPECT_EQ(out.pub.dmCopies, 1); }},
      {"an installed source is taken", xl, false, [](auto& in) { in.pub.dmDefaultSource = 4; },
       [](auto& out, auto&) { EXPECT_EQ(out.pub.dmDefaultSource, 4); }},
      {"a source that is not installed is not", xl, false, [](auto& in) { in.pub.dmDefaultSource = 257; },
       [](auto& out, auto& base) { EXPECT_EQ(out.pub.dmDefaultSource, base.pub.dmDefaultSource); }},
      {"a resolution the model lacks takes the default", xl, false,
       [](auto& in) {
         // 450 is not among 1200, 600 and 300, so both directions fall back to the default of 600
         // dpi. Image enhancement survives because 600 dpi supports it.
         in.pub.dmPrintQuality = 450;
         in.pub.dmYResolution = 450;
       },
       [](auto& out, auto&) {
         EXPECT_EQ(out.pub.dmPrintQuality, 600);
         EXPECT_EQ(out.pub.dmYResolution, 600);
         EXPECT_EQ(out.priv.pdImageEnhance, 1);
       }},
      {"draft resolves through the slots and drops image enhancement at 300 dpi", xl, false,
       [](auto& in) { in.pub.dmPrintQuality = DMRES_DRAFT; },
       [](auto& out, auto&) {
         // DMRES_DRAFT is one of the negative, device-independent quality codes, so it has to be
         // turned into a real dpi value. The vertical resolution follows the horizontal one even
         // though the row changes only dmPrintQuality.
         EXPECT_EQ(out.pub.dmPrintQuality, 300);
         EXPECT_EQ(out.pub.dmYResolution, 300);
         EXPECT_EQ(out.priv.pdImageEnhance, 0);
       }},
      {"an offered resolution is taken", xl, false, [](auto& in) { in.pub.dmPrintQuality = 1200; },
       [](auto& out, auto&) { EXPECT_EQ(out.pub.dmPrintQuality, 1200); }},
      {"any duplex value is taken", xl, false, [](auto& in) { in.pub.dmDuplex = 77; },
       [](auto& out, auto&) { EXPECT_EQ(out.pub.dmDuplex, 77); }},
      {"TrueType as outline where the model allows it", xl, false, [](auto& in) { in.pub.dmTTOption = 4; },
       [](auto& out, auto&) { EXPECT_EQ(out.pub.dmTTOption, 4); }},
      {"TrueType as outline where the model does not", "Zembrik ML 1200", false,
       [](auto& in) { in.pub.dmTTOption = 4; }, [](auto& out, auto&) { EXPECT_EQ(out.pub.dmTTOption, 2); }},
      {"TrueType download on a model that refuses it", "Zembrik GT 300", false,
       [](auto& in) { in.pub.dmTTOption = 2; }, [](auto& out, auto&) { EXPECT_EQ(out.pub.dmTTOption, 1); }},
      {"dither types 1 to 3", xl, false, [](auto& in) { in.pub.dmDitherType = 2; },
       [](auto& out, auto&) { EXPECT_EQ(out.pub.dmDitherType, 2u); }},
      {"dither type 4 is not", xl, false, [](auto& in) { in.pub.dmDitherType = 4; },
       [](auto& out, auto&) { EXPECT_EQ(out.pub.dmDitherType, 3u); }},
      {"colour 3 is not taken", "Zembrik CL 5500", false, [](auto& in) { in.pub.dmColor = 3; },
       [](auto& out, auto&) { EXPECT_EQ(out.pub.dmColor, 2); }},
      {"collate from a public-only record by its value", xl, false, [](auto& in) { in.pub.dmCollate = 0; },
       [](auto& out, auto&) { EXPECT_EQ(out.pub.dmCollate, 0); }},
      {"collate from a full record whose switch is off is not merged", xl, true,
       [](auto& in) {
         // The base has collate on, so a result of 1 means that the 0 was passed over. The row
         // before it sends the same 0 without a private part, where there is no switch to consult,
         // and there the 0 is taken.
         in.pub.dmCollate = 0;
         in.priv.pdCollateEnabled = 0;
       },
       [](auto& out, auto&) {
         EXPECT_EQ(out.pub.dmCollate, 1);
         EXPECT_EQ(out.priv.pdCollateEnabled, 0);  // but the switch itself is taken
       }},
      {"the private part of a full record is taken", xl, true,
       [](auto& in) {
         in.priv.pdNupCode = 3;
         in.priv.pdTrayBins[9] = 15;
         in.priv.pdPageFormat.paperWidth = 1234;
         in.priv.pdDuplexCaps = 0;
         in.priv.pdFontMask2 = 0x10;
         strcpy(in.priv.pdHoldUserName, "someone");
         memset(in.priv.pdHoldPin, '7', sizeof in.priv.pdHoldPin);  // no terminator
       },
       [](auto& out, auto&) {
         EXPECT_EQ(out.priv.pdNupCode, 3);
         EXPECT_EQ(out.priv.pdTrayBins[9], 15);
         EXPECT_EQ(out.priv.pdPageFormat.paperWidth, 1234);
         EXPECT_EQ(out.priv.pdDuplexCaps, 0);
         EXPECT_EQ(out.priv.pdFontMask2, 0x10u);
         EXPECT_STREQ(out.priv.pdHoldUserName, "someone");
         EXPECT_STREQ(out.priv.pdHoldPin, "7777");  // cut to stay inside its field
       }},
      {"the private part of a public-only record is ignored", xl, false, [](auto& in) { in.priv.pdNupCode = 3; },
       [](auto& out, auto&) { EXPECT_EQ(out.priv.pdNupCode, 0); }},
      {"fields the merge does not take stay the base's", xl, true,
       [](auto& in) {
         // Two values that must be refused are mixed with one that must be taken. If the whole
         // private part were rejected, the first two checks would still pass and the third would
         // fail.
         in.priv.pdModel.w[7] = 0;
         strcpy(in.priv.pdPrinterName, "Other");
         in.priv.pdAlternateFormat = 1;  // a setting, taken
       },
       [](auto& out, auto&) {
         EXPECT_EQ(out.priv.pdModel.w[7], 2);
         EXPECT_STREQ(out.priv.pdPrinterName, "Office");
         EXPECT_EQ(out.priv.pdAlternateFormat, 1);
       }},
      {"image enhancement of a full record at a resolution without it is dropped", xl, true,
       [](auto& in) {
         // Both values are acceptable fields of a full record, but they do not go together. The
         // enhancement flag therefore has to be settled against the resolution that results from
         // the merge, not just copied.
         in.pub.dmPrintQuality = 300;
         in.priv.pdImageEnhance = 1;
       },
       [](auto& out, auto&) { EXPECT_EQ(out.priv.pdImageEnhance, 0); }},
  };
  // Base and incoming record are made anew for each row, so a change cannot leak into the next
  // one. The trace adds the rule's text to a failure message, since the checks all sit in lambdas
  // in the table.
  for (const FieldRule& r : rules) {
    SCOPED_TRACE(r.rule);
    DriverDevmode base = Defaults(r.driver);
    DriverDevmode in = r.fullRecord ? base : PublicOnly(base);
    r.change(in);
    r.expect(Merge(in, base), base);
  }
}

TEST_F(MergeTest, NonUserPapersLoseTheirUserSize) {
  DriverDevmode base = Defaults("Zembrik XL 4500");
  // The base's paper is a standard one, not 256, yet it carries a user size. The incoming record
  // is copied from it and carries the same size, so zeros in the result mean the merge cleared
  // them and did not merely prefer one side.
  base.pub.dmPaperWidth = 1000;
  base.pub.dmPaperLength = 1000;
  base.pub.dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
  DriverDevmode out = Merge(PublicOnly(base), base);
  EXPECT_EQ(out.pub.dmPaperWidth, 0);
  EXPECT_EQ(out.pub.dmPaperLength, 0);
  EXPECT_EQ(out.pub.dmFields & (DM_PAPERWIDTH | DM_PAPERLENGTH), 0u);
}

TEST_F(MergeTest, AModelWithoutLimitsAcceptsOnlyAZeroUserSize) {
  // The ML 1200's limits entry is all zero, and its paper set has no user size.
  DriverDevmode base = Defaults("Zembrik ML 1200");
  base.pub.dmPaperSize = 256;  // as a record from elsewhere may hold it
  DriverDevmode in = PublicOnly(base);
  // Limits of zero leave a range of 0..0: a width of 1000 falls outside it and the base's 0 stays,
  // while a length of 0 lies inside.
  in.pub.dmPaperWidth = 1000;
  in.pub.dmPaperLength = 0;
  DriverDevmode out = Merge(in, base);
  EXPECT_EQ(out.pub.dmPaperWidth, 0);
  EXPECT_EQ(out.pub.dmPaperLength, 0);
}

TEST_F(MergeTest, ShortRecordsAndOneBufferForInAndOut) {
  DriverDevmode base = Defaults("Zembrik XL 4500");
  // A record that ends before the public fields gives nothing.
  DriverDevmode tiny = PublicOnly(base);
  // In DEVMODEW dmFields starts at byte 72, so a record of this declared size has its header but
  // ends before the marks that say which fields are valid.
  tiny.pub.dmSize = 72;
  tiny.pub.dmOrientation = 2;
  EXPECT_EQ(Merge(tiny, base).pub.dmOrientation, 1);
  // The same buffer as record in and record out.
  DriverDevmode both = PublicOnly(base);
  both.pub.dmCopies = 12;
  // Input and output overlap completely, so the incoming fields must be saved before the base is
  // written over them; otherwise the 12 copies would be lost to the base's 1. The buffer must have
  // room for a full record, because the result gains a private part that the input did not
  // declare.
  ASSERT_EQ(MergeDevmode(&both, &both.pub, DevmodeCrcMatches, &base, DevQueryPrintEx, "Office", nullptr), 1);
  EXPECT_EQ(both.pub.dmCopies, 12);
  EXPECT_TRUE(IsFullDriverDevmode(&both));
}

TEST_F(MergeTest, ARecordIsReadOnlyAsFarAsItsDeclaredSize) {
  DriverDevmode base = Defaults("Zembrik XL 4500");
  // Each record sits in a buffer of exactly its declared size, so that a read past it
  // shows under the sanitizers. One that ends before the form name merges no field.
  struct Case {
    // The three sizes are 220, 102 and 101 bytes. Orientation and copies lie well within even the
    // shortest record, so the cut is made on the declared size as a whole and not field by field.
    WORD size;
    bool merged;
  } cases[] = {{sizeof(DEVMODEW), true}, {offsetof(DEVMODEW, dmFormName), true},
               {offsetof(DEVMODEW, dmFormName) - 1, false}};
  for (const Case& c : cases) {
    DriverDevmode from = PublicOnly(base);
    // The size is set before the bytes are copied, so the shortened buffer states its own length
    // correctly.
    from.pub.dmSize = c.size;
    from.pub.dmOrientation = DMORIENT_LANDSCAPE;
    from.pub.dmCopies = 12;
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&from);
    std::vector<BYTE> record(bytes, bytes + c.size);
    DriverDevmode out;
    // The merge is called directly because the Merge helper takes a whole DriverDevmode, whose
    // spare bytes would hide a read past the declared size.
    ASSERT_EQ(MergeDevmode(&out, reinterpret_cast<const DEVMODEW*>(record.data()), DevmodeCrcMatches, &base,
                           DevQueryPrintEx, "Office", nullptr),
              1);
    EXPECT_EQ(out.pub.dmOrientation, c.merged ? DMORIENT_LANDSCAPE : base.pub.dmOrientation) << c.size;
    EXPECT_EQ(out.pub.dmCopies, c.merged ? 12 : base.pub.dmCopies) << c.size;
  }
}

TEST_F(MergeTest, TheProfileIdentityStaysOnlyWithItsSettings) {
  DriverDevmode base = Defaults("Zembrik XL 4500");  // profile 4 / {1, 0, 0, 0}
  DriverDevmode profiled = base;
  // The three copies differ from the base's one, so when the identity survives the first merge it
  // cannot be because the settings happen to equal the base's. The stamp comes last, since a later
  // change to the public part makes the checksum stale.
  profiled.priv.pdProfileType = 7;
  profiled.priv.pdProfileId[1] = 99;
  profiled.pub.dmCopies = 3;
  StampDevmodeCrc(&profiled);

  // A stamped record keeps its own identity.
  DriverDevmode out = Merge(profiled, base);
  EXPECT_EQ(out.priv.pdProfileType, 7u);
  EXPECT_EQ(out.priv.pdProfileId[1], 99u);

  // Changed after it was stamped: it loses it, and the base's settings differ (copies).
  DriverDevmode changed = profiled;
  // The copy still carries the checksum made for three copies, so DevmodeCrcMatches no longer
  // accepts the record and its profile 7 is not trusted.
  changed.pub.dmCopies = 4;
  out = Merge(changed, base);
  EXPECT_EQ(out.priv.pdProfileType, 0u);
  EXPECT_EQ(out.priv.pdProfileId[0], 0u);

  // ... unless the base holds the same settings and a profile of its own.
  DriverDevmode base4 = base;
  // After the merge the result and this base agree on four copies. The result then takes the
  // base's identity, type 4 with first id 1, and not the 7 and 99 of the incoming record.
  base4.pub.dmCopies = 4;
  out = Merge(changed, base4);
  EXPECT_EQ(out.priv.pdProfileType, 4u);
  EXPECT_EQ(out.priv.pdProfileId[0], 1u);

  // The base is asked about with a query record naming it on the printer; a query that
  // refuses keeps the identity off.
  DriverDevmode refused;
  g_refusals = 0;
  // The handle is just a recognisable number; RefusePrint records it and does not use it.
  HANDLE printer = reinterpret_cast<HANDLE>(0x1234);
  // Input and base are the same as in the merge before, which gave the base's identity. Only the
  // query function and the handle differ, so the zero type comes from the refusal.
  ASSERT_EQ(MergeDevmode(&refused, &changed.pub, DevmodeCrcMatches, &base4, RefusePrint, "Office", printer), 1);
  EXPECT_EQ(refused.priv.pdProfileType, 0u);
  ASSERT_EQ(g_refusals, 1);
  EXPECT_EQ(g_lastQuery.cbSize, sizeof(DEVQUERYPRINT_INFO));
  EXPECT_EQ(g_lastQuery.Level, 1);
  EXPECT_EQ(g_lastQuery.hPrinter, printer);
  // The query must point at the base record itself, not at the merged output or a copy.
  EXPECT_EQ(g_lastQuery.pDevMode, &base4.pub);
}

TEST_F(MergeTest, SettingsComparisonIgnoresNamesChecksumAndIdentity) {
  DriverDevmode a = Defaults("Zembrik XL 4500");
  DriverDevmode b = a;
  // These changes make the two records differ in many bytes, so a plain memcmp would call them
  // different. The page format is among the ignored parts, and the hold user name is compared
  // without regard to case.
  b.priv.pdPublicCrc ^= 0xFFFF;
  strcpy(b.priv.pdPrinterName, "Elsewhere");
  b.priv.pdProfileId[0] = 5;
  b.priv.pdPageFormat.paperWidth = 1;
  strcpy(a.priv.pdHoldUserName, "Alice");
  strcpy(b.priv.pdHoldUserName, "ALICE");
  EXPECT_EQ(DevmodeSettingsEqual(&a, &b), 1);
  // Each entry changes one field in a fresh copy of the first record, so an unequal result can be
  // put down to that field alone.
  struct Difference {
    const char* what;
    std::function<void(DriverDevmode&)> change;
  } differences[] = {
      {"copies", [](auto& d) { d.pub.dmCopies = 2; }},
      {"ICM intent", [](auto& d) { d.pub.dmICMIntent = 1; }},
      {"a tray bin", [](auto& d) { d.priv.pdTrayBins[10] = 3; }},
      {"font mask", [](auto& d) { d.priv.pdFontMask1 ^= 1; }},
      {"output paper", [](auto& d) { d.priv.pdOutputPaperSize = 9; }},
      {"overlay name", [](auto& d) { strcpy(d.priv.pdString532, "form"); }},
      {"byte 1249", [](auto& d) { d.priv.pdSmallFontEnhancer = 1; }},
  };
  for (const Difference& d : differences) {
    DriverDevmode c = a;
    d.change(c);
    EXPECT_EQ(DevmodeSettingsEqual(&a, &c), 0) << d.what;
  }
}

// Adds a printer "Office" and an open handle to the merge helpers. Its tests go through the
// printer's stored values: they put bytes in with Store, run Load and then read the store again to
// see what was or was not written.
class CurrentSettingsTest : public MergeTest {
 protected:
  void SetUp() override {
    MergeTest::SetUp();
    AddUiPrinter("Office", "Zembrik XL 4500");
    printer_ = OpenTestPrinter("Office");
  }
  // A value that does not exist and one with no bytes both come back as an empty vector, so
  // callers cannot tell the two apart.
  std::vector<BYTE> Stored(const char* value) {
    auto data = standin::spooler::GetData("Office", value);
    return data ? data->data : std::vector<BYTE>();
  }
  // A failed ASSERT leaves only this helper, and the calling test carries on.
  void Store(const char* value, const void* data, size_t size) {
    ASSERT_TRUE(standin::spooler::SetData("Office", value, REG_BINARY, data, size));
  }
  DriverDevmode Load() {
    DriverDevmode dm;
    memset(&dm, 0xEE, sizeof dm);
    // The name is a writable array because LoadCurrentDevmode may shorten it in place when it
    // holds a server part.
    char name[64] = "Office";
    EXPECT_EQ(LoadCurrentDevmode(printer_, &dm, name), 1);
    return dm;
  }
  HANDLE printer_ = nullptr;
};

TEST_F(CurrentSettingsTest, AFirstRequestBuildsAndStoresTheDefaults) {
  DriverDevmode dm = Load();
  DriverDevmode defaults = Defaults("Zembrik XL 4500");
  EXPECT_TRUE(IsFullDriverDevmode(&dm));
  // The stored mask is 0x80000001; the record handed to the caller has lost the top bit, which
  // leaves 0x1.
  EXPECT_EQ(dm.priv.pdFontMask1, 0x1u);  // the symbol bit is gone once read
  DriverDevmode restricted = defaults;
  restricted.priv.pdFontMask1 = 0x1;
  // The whole record is compared, so apart from the font mask the load may not change a single
  // byte of the defaults.
  EXPECT_EQ(memcmp(&dm, &restricted, sizeof dm), 0);
  auto current = Stored(printer_data::kCurrentDevmode);
  auto byDefault = Stored(printer_data::kCurrentDefaultDevmode);
  ASSERT_EQ(current.size(), 1256u);
  ASSERT_EQ(byDefault.size(), 1256u);
  // Stored before the masks were restricted.
  EXPECT_EQ(zbtest::AsDevmode(current)->priv.pdFontMask1, 0x80000001u);
  EXPECT_STREQ(zbtest::AsDevmode(current)->priv.pdPrinterName, "Office");
  EXPECT_EQ(memcmp(byDefault.data(), &defaults, 1256), 0);
}

TEST_F(CurrentSettingsTest, StoredValuesThatAreNotOneFullRecordAreRebuilt) {
  // Five copies mark this record. If a damaged variant of it were accepted, the loaded record
  // would show 5 instead of the default 1.
  DriverDevmode good = Defaults("Zembrik XL 4500");
  good.pub.dmCopies = 5;
  struct Bad {
    const char* what;
    std::function<std::vector<BYTE>()> value;
  } bads[] = {
      {"1255 bytes", [&] { return std::vector<BYTE>(reinterpret_cast<BYTE*>(&good), reinterpret_cast<BYTE*>(&good) + 1255); }},
      {"1257 bytes",
       [&] {
         // The first 1256 bytes form a valid record, so this case shows that the length must match
         // exactly and that a good beginning is not enough.
         std::vector<BYTE> v(reinterpret_cast<BYTE*>(&good), reinterpret_cast<BYTE*>(&good) + 1256);
         v.push_back(0);
         return v;
       }},
      {"version 565",
       [&] {
         DriverDevmode d = good;
         d.priv.pdVersion = 565;
         return std::vector<BYTE>(reinterpret_cast<BYTE*>(&d), reinterpret_cast<BYTE*>(&d) + 1256);
       }},
      {"a bad third marker",
       [&] {
         DriverDevmode d = good;
         d.priv.pdSignature3 = 0;
         return std::vector<BYTE>(reinterpret_cast<BYTE*>(&d), reinterpret_cast<BYTE*>(&d) + 1256);
       }},
      {"empty", [] { return std::vector<BYTE>(); }},
  };
  for (const Bad& b : bads) {
    SCOPED_TRACE(b.what);
    auto value = b.value();
    Store(printer_data::kCurrentDevmode, value.data(), value.size());
    // Emptying the second value in each round means that its size of 1256 afterwards proves it was
    // written again by this load, not left over from the previous round.
    Store(printer_data::kCurrentDefaultDevmode, "", 0);
    DriverDevmode dm = Load();
    EXPECT_EQ(dm.pub.dmCopies, 1);
    EXPECT_EQ(Stored(printer_data::kCurrentDevmode).size(), 1256u);
    EXPECT_EQ(Stored(printer_data::kCurrentDefaultDevmode).size(), 1256u);
  }
}

TEST_F(CurrentSettingsTest, AValidStoredValueIsRefreshedButNotRewritten) {
  DriverDevmode stored = Defaults("Zembrik XL 4500");
  stored.pub.dmCopies = 5;
  // The stored numbers are chosen to differ from what the printer reports, so a refreshed field is
  // visible: 99 becomes 16 and 0xFF becomes 0x93, while the copies and the n-up code come through
  // unchanged.
  stored.priv.pdMemoryMB = 99;      // installed configuration: refreshed
  stored.priv.pdSourceMask = 0xFF;  // likewise
  stored.priv.pdNupCode = 2;        // a job setting: kept
  stored.priv.pdAccounting = 1;     // this model's w27 has bit 0x4: refreshed too
  Store(printer_data::kCurrentDevmode, &stored, sizeof stored);
  DriverDevmode dm = Load();
  EXPECT_EQ(dm.pub.dmCopies, 5);
  EXPECT_EQ(dm.priv.pdNupCode, 2);
  EXPECT_EQ(dm.priv.pdMemoryMB, 16);
  EXPECT_EQ(dm.priv.pdSourceMask, 0x93);
  EXPECT_EQ(dm.priv.pdAccounting, 0);
  EXPECT_EQ(dm.priv.pdFontMask1, 0x1u);
  auto after = Stored(printer_data::kCurrentDevmode);
  ASSERT_EQ(after.size(), 1256u);
  // The refresh reaches only the caller's record: the store still holds the 99 MB and the other
  // old values byte for byte. The separate defaults value is not created either, since no rebuild
  // took place.
  EXPECT_EQ(memcmp(after.data(), &stored, 1256), 0);
  EXPECT_TRUE(Stored(printer_data::kCurrentDefaultDevmode).empty());
}

TEST_F(CurrentSettingsTest, TheRebuildStartsFromThePrintersOwnRecord) {
  // A full record of the same driver is taken whole (apart from the installed options).
  DriverDevmode own = Defaults("Zembrik XL 4500");
  own.pub.dmCopies = 3;
  own.priv.pdNupCode = 1;
  own.priv.pdMemoryMB = 64;
  PRINTER_INFO_2W info{};
  // Level 2 carries the printer's own devmode, which is where a rebuild looks when nothing valid
  // is stored. The other members of the structure stay zero.
  info.pDevMode = &own.pub;
  ASSERT_TRUE(SetPrinterW(printer_, 2, reinterpret_cast<BYTE*>(&info), 0));
  DriverDevmode dm = Load();
  EXPECT_EQ(dm.pub.dmCopies, 3);
  EXPECT_EQ(dm.priv.pdNupCode, 1);
  EXPECT_EQ(dm.priv.pdMemoryMB, 16);

  // A record of the public part alone is merged onto the defaults (when no stored
  // configuration applies first).
  Store(printer_data::kCurrentDevmode, "", 0);
  Store(printer_data::kDefDrvCfgData, "", 0);
  DriverDevmode foreign = PublicOnly(own);
  foreign.pub.dmCopies = 7;
  foreign.pub.dmOrientation = 2;
  info.pDevMode = &foreign.pub;
  ASSERT_TRUE(SetPrinterW(printer_, 2, reinterpret_cast<BYTE*>(&info), 0));
  dm = Load();
  EXPECT_EQ(dm.pub.dmCopies, 7);
  EXPECT_EQ(dm.pub.dmOrientation, 2);
  // The n-up code is back at the default 0, not the 1 of the earlier record: with no private part
  // to take, the rebuild fills that part from the model's defaults.
  EXPECT_EQ(dm.priv.pdNupCode, 0);
}

TEST_F(CurrentSettingsTest, AServerPartIsRemovedFromThePrinterName) {
  DriverDevmode dm;
  // The shortened name must appear in both places, in the caller's buffer and in the record's
  // private part.
  char name[64] = "\\\\PRINTHOST\\Office";
  ASSERT_EQ(LoadCurrentDevmode(printer_, &dm, name), 1);
  EXPECT_STREQ(name, "Office");
  EXPECT_STREQ(dm.priv.pdPrinterName, "Office");
}

TEST_F(CurrentSettingsTest, AnUnreadablePrinterFails) {
  DriverDevmode dm;
  char name[64] = "Office";
  EXPECT_EQ(LoadCurrentDevmode(nullptr, &dm, name), 0);
  // The two functions report failure differently. LoadCurrentDevmode returns 0, whereas
  // GetPrinterDevmode sets bit 0x8000 and returns 1 on success, so testing its result for zero
  // would not detect the failure.
  EXPECT_EQ(GetPrinterDevmode(nullptr, &dm, nullptr, DM_OUT_BUFFER) & 0x8000, 0x8000u);
}

TEST_F(CurrentSettingsTest, GetPrinterDevmodeStampsAndMergesWhenAsked) {
  DriverDevmode dm;
  ASSERT_EQ(GetPrinterDevmode(printer_, &dm, nullptr, DM_OUT_BUFFER), 1u);
  EXPECT_EQ(DevmodeCrcMatches(&dm), 1);
  EXPECT_EQ(dm.pub.dmCopies, 1);

  DriverDevmode in = PublicOnly(dm);
  in.pub.dmCopies = 42;
  ASSERT_EQ(GetPrinterDevmode(printer_, &dm, &in.pub, DM_OUT_BUFFER), 1u);
  EXPECT_EQ(dm.pub.dmCopies, 1);  // without DM_IN_BUFFER the record in is not looked at
  ASSERT_EQ(GetPrinterDevmode(printer_, &dm, &in.pub, DM_IN_BUFFER | DM_OUT_BUFFER), 1u);
  EXPECT_EQ(dm.pub.dmCopies, 42);
  // The stamp has to follow the merge: a checksum made for one copy would no longer match a record
  // with 42.
  EXPECT_EQ(DevmodeCrcMatches(&dm), 1);
  // One buffer for both.
  DriverDevmode both = in;
  both.pub.dmCopies = 9;
  // Only DM_IN_BUFFER is passed, yet the result is still written to the output record. The input
  // is a public part alone and is replaced in the same buffer by a full record, so that buffer
  // must be a whole DriverDevmode.
  ASSERT_EQ(GetPrinterDevmode(printer_, &both, &both.pub, DM_IN_BUFFER), 1u);
  EXPECT_EQ(both.pub.dmCopies, 9);
  EXPECT_TRUE(IsFullDriverDevmode(&both));
}

}  // namespace
