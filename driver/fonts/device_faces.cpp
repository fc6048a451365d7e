// Faces of the device fonts, their symbol-set rows and their family aliases.
#include "driver/fonts/device_faces.h"

#include <common/printer_data.h>
#include <common/symbol_sets.h>

#include <cstring>

#include "driver/alloc.h"
#include "driver/services.h"

namespace {

// The family aliases, by face name compared exactly; the first equal name gives its list.
struct FamilyAliasList {
  const char* face;
  const char16_t* const* aliases;
};
// Each alias list ends with a null pointer, the only end mark FamilyAliases looks for; a list
// added without one would be read past its end.
constexpr const char16_t* kTimesAliases[] = {u"Tms Rmn",   u"Times Roman", u"Times",    u"TmsRmn",
                                             u"Varitimes", u"Dutch",       u"MS Serif", u"CG Times", nullptr};
constexpr const char16_t* kUniversAliases[] = {u"Helvetica", u"Helv", u"MS Sans Serif", u"Swiss", u"Univers", nullptr};
constexpr const char16_t* kSchoolbookAliases[] = {u"Century Schoolbook", nullptr};
constexpr const char16_t* kGaramondAliases[] = {u"ITC Garamond", nullptr};
constexpr const char16_t* kPalacioAliases[] = {u"Palatino", nullptr};
constexpr const char16_t* kBodiniAliases[] = {u"Bodini", u"Bauer Bodini", u"Bodini Compressed", nullptr};
constexpr const char16_t* kGoudyAliases[] = {u"Goudy Old Style", u"Goudy", nullptr};
constexpr const char16_t* kMelizzaAliases[] = {u"Melior", nullptr};
constexpr const char16_t* kOmegaAliases[] = {u"Optima", u"CG Omega", nullptr};
constexpr const char16_t* kArialAliases[] = {u"Arial", nullptr};
constexpr const char16_t* kTimesNewAliases[] = {u"Times New Roman", nullptr};
constexpr const char16_t* kCourierAliases[] = {u"Courier", nullptr};
// Faces may share a list, as Univers and CG Triumv do. The search stops at the first equal face
// name, so a second row for the same face would have no effect.
constexpr FamilyAliasList kFamilyAliases[] = {
    {"CG Times", kTimesAliases},      {"Univers", kUniversAliases},      {"CG Triumv", kUniversAliases},
    {"CG Cent Schl", kSchoolbookAliases}, {"Garamond", kGaramondAliases}, {"CG Palacio", kPalacioAliases},
    {"CG Bodini", kBodiniAliases},    {"CG Goudy", kGoudyAliases},       {"CG Melizza", kMelizzaAliases},
    {"CG Omega", kOmegaAliases},      {"Arial", kArialAliases},          {"Times New", kTimesNewAliases},
    {"Courier", kCourierAliases},
};

DeviceFontTableView TableView(const DriverPdev* pdev) {
  return ViewDeviceFontTable(pdev->deviceFontTable);
}

// A device without a font table counts 0 fonts here. FindDeviceFace then refuses every face number
// before it views the table.
ULONG FontCount(const DriverPdev* pdev) { return pdev->deviceFontTable ? TableView(pdev).count : 0; }

// The number of items of a ';'-separated list (empty items do not count).
ULONG CountListItems(const char* text, DWORD size) {
  ULONG items = 0;
  bool inItem = false;
  for (DWORD i = 0; i < size && text[i]; ++i) {
    if (text[i] == ';') {
      inItem = false;
    } else if (!inItem) {
      inItem = true;
      ++items;
    }
  }
  return items;
}

}  // namespace

// The sum is kept in 16 bits, and fonts past kMaxCodePageCountFonts add nothing, which also bounds
// the index into fontCodePageCounts.
WORD CountDeviceFontFaces(const DriverPdev* pdev, ULONG fonts) {
  WORD sum = 0;
  for (ULONG i = 0; i < fonts && i < ULONG(kMaxCodePageCountFonts); ++i) sum = WORD(sum + pdev->fontCodePageCounts[i]);
  return sum;
}

// With face counts 2, 1 and 3 the running sums are 2, 3 and 6, so face 3 belongs to font 2 and
// face 4 to font 3. A font with count 0 does not raise the sum and is passed over. The fallback of
// 1 looks like a real answer, so FindDeviceFace checks the range of the face number first.
WORD FaceToDeviceFontIndex(const DriverPdev* pdev, ULONG face, ULONG fonts) {
  WORD sum = 0;
  for (ULONG i = 0; i < fonts && i < ULONG(kMaxCodePageCountFonts); ++i) {
    sum = WORD(sum + pdev->fontCodePageCounts[i]);
    if (sum >= face) return WORD(i + 1);
  }
  return 1;
}

WORD FaceSymbolSetRow(const DriverPdev* pdev, ULONG face, WORD font) {
  DeviceFontTableView view = TableView(pdev);
  // Font numbers start at 1; a 0 would index the entry before the first one.
  if (!font || font > view.count) return kNoSymbolSetRow;
  DWORD first = 0, second = 0;
  EntryCodePages(view, view.entries[font - 1], &first, &second);
  // Only code pages that both the font's signature and the device's masks carry can give a face.
  // When none is left the font has a single plain face.
  DWORD a = pdev->fontMask1 & first, b = pdev->fontMask2 & second;
  if (!a && !b) return kNoSymbolSetRow;
  // The face number becomes a 1-based position among the font's own faces. With counts 2, 1 and 3,
  // face 5 is in font 3 and 5 - 3 = 2, so the second matching row of the symbol-set table is its
  // row.
  ULONG within = face - CountDeviceFontFaces(pdev, font - 1u);
  ULONG counted = 0;
  // A face no row reaches (a code page no row carries) is a plain face.
  for (WORD row = 0; row < kSymbolSetRows; ++row) {
    const SymbolSetRow& r = kSymbolSetTable[row];
    if ((a & r.codePageMask1) || (b & r.codePageMask2)) {
      if (++counted == within) return row;
    }
  }
  return kNoSymbolSetRow;
}

// With a null `out` the same walk only counts, so a caller can size its buffer first. For
// "Courier" the one alias takes 7 characters and its NUL, and the closing NUL makes the result 9.
WORD FamilyAliases(const char* face, WCHAR* out) {
  for (const FamilyAliasList& family : kFamilyAliases) {
    if (strcmp(face, family.face) != 0) continue;
    WORD length = 0;
    for (const char16_t* const* alias = family.aliases; *alias; ++alias) {
      // The NUL is copied and counted before the loop ends, which keeps the names apart in the
      // output.
      for (const char16_t* c = *alias;; ++c) {
        if (out) out[length] = *c;
        ++length;
        if (!*c) break;
      }
    }
    if (out) out[length] = 0;
    return WORD(length + 1);
  }
  return 0;
}

int IsDbcsCharset(BYTE charSet) { return charSet == 128 || charSet == 129 || charSet == 134 || charSet == 136; }

ULONG ReportedDeviceFaceCount(const DriverPdev* pdev) {
  if (!pdev->devFlag226 || pdev->outputLanguage == kLanguageJournal || pdev->outputLanguage == kLanguageTiles)
    return 0;
  ULONG faces = CountDeviceFontFaces(pdev, FontCount(pdev));
  DWORD type = 0, size = 0;
  LPWSTR name = const_cast<LPWSTR>(u"DBCSpfm");
  // The first read passes no buffer and is expected to fail with ERROR_MORE_DATA, giving the size.
  // Any other answer means there is no list to subtract, and the full count stands.
  if (!pdev->printerHandle || ReadPrinterData(pdev->printerHandle, name, &type, nullptr, 0, &size) != ERROR_MORE_DATA ||
      !size)
    return faces;
  // One byte more than the data, so that the text can be ended even when the value fills its whole
  // size.
  auto* text = static_cast<char*>(DriverAlloc(size + 1));
  if (!text) return faces;
  DWORD read = 0;
  if (ReadPrinterData(pdev->printerHandle, name, &type, reinterpret_cast<BYTE*>(text), size, &read) == ERROR_SUCCESS) {
    text[size] = 0;
    ULONG items = CountListItems(text, size);
    // One face is taken off for each list item. A list with more items than there are faces is
    // ignored, since the unsigned subtraction would wrap.
    if (items && items <= faces) faces -= items;
  }
  DriverFree(text);
  return faces;
}

// `out` is written only after both checks pass, so on failure it keeps what the caller had in it.
// The entry pointer leads into the device's own table and must not be used once that table is
// freed.
bool FindDeviceFace(const DriverPdev* pdev, ULONG face, DeviceFace* out) {
  if (!IsValidPdev(pdev)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  ULONG fonts = FontCount(pdev);
  if (face == 0 || face > CountDeviceFontFaces(pdev, fonts)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  out->view = TableView(pdev);
  out->font = FaceToDeviceFontIndex(pdev, face, fonts);
  out->entry = &out->view.entries[out->font - 1];
  out->row = FaceSymbolSetRow(pdev, face, out->font);
  return true;
}
