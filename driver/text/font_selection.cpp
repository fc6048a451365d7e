// PCL5 font selection of the printer-language text output. Selection strings come from
// the device-font table's string pool and are read only up to their end inside it; the
// filled-in selection is bounded by its buffer.
#include "driver/text/font_selection.h"

#include <common/fonts/device_font_table.h>
#include <common/padded_string.h>

#include <cstring>
#include <initializer_list>

#include "driver/fonts/device_fonts.h"
#include "driver/fonts/download.h"
#include "driver/fonts/lengths.h"
#include "driver/output/format.h"
#include "driver/output/spool.h"
#include "driver/text/pcl5_text.h"

namespace {

constexpr char kSymbolSetPrefix[] = "\x1B(#SYMSET";
constexpr size_t kSymbolSetPrefixLength = sizeof kSymbolSetPrefix - 1;
// The escape character, "(#" and the six letters; the terminating NUL is not part of the
// comparison.
static_assert(kSymbolSetPrefixLength == 9);

DWORD StringOffset(const DeviceFontEntry& e, int kind) {
  switch (kind) {
    case kFaceNameString: return e.faceName;
    case kSelectionString: return e.selectCommand;
    case kMetricsFileString: return e.metricsFileName;
    case kDownloadFileString: return e.downloadFileName;
    default: return kAbsentOffset;
  }
}

// A height to the nearest quarter point (hundredths of a point).
LONG ToQuarterPoints(LONG g) {
  // The remainder decides the direction: 1212 leaves 12 and goes down to 1200, 1213 leaves 13 and
  // goes up to 1225.
  LONG r = (g % 100) % 25;
  return r > 12 ? g - r + 25 : g - r;
}

// value * a / b for the n-up scaling; the value unchanged when b is 0.
LONG Scale(LONG value, LONG a, LONG b) { return b ? EngMulDiv(value, a, b) : value; }

}  // namespace

// Sends a vertical vector in font units through the font transform and takes its length in device
// dots, which the resolution then turns into a height or a pitch. Besides the result it sets the
// pdev's textEmUnits, and it fills `store` before the later checks, so both can change although -1
// comes back.
LONG ComputeFontHeight(DriverPdev* pdev, FONTOBJ* font, FLOAT* store, int mode, const TextRunInfo* run) {
  XFORMOBJ* xform = FONTOBJ_pxoGetXform(font);
  IFIMETRICS* ifi = FONTOBJ_pifi(font);
  if (!xform || !ifi) return -1;
  XFORML m{};
  if (XFORMOBJ_iGetXform(xform, &m) == DDI_ERROR) return -1;
  if (store) {
    store[0] = m.eM11, store[1] = m.eM12, store[2] = m.eM21, store[3] = m.eM22;
    store[4] = m.eDx, store[5] = m.eDy;
  }
  LONG w = ifi->fwdAveCharWidth, em = ifi->fwdUnitsPerEm;
  const bool substituted = run && run->substituted;
  if (substituted) {
    DeviceFontTableView view;
    // For a substituted font the width and em come from the device font's entry; a bitmap font has
    // no master units, so its pixel height stands in for the em.
    const DeviceFontEntry* e = RunFontEntry(pdev, run->fontIndex, &view);
    if (!e) return -1;
    w = e->dfAvgWidth;
    em = e->scalable ? e->masterUnits : e->dfPixHeight;
  }
  pdev->textEmUnits = ifi->fwdUnitsPerEm;
  // The pitch of an engine font measures the average width directly. A substituted font measures
  // the engine font's em first and scales it by the device font's own proportions below.
  LONG d = (mode == 0 || substituted) ? ifi->fwdUnitsPerEm : w;
  POINTL in{0, d}, out{0, 0};
  if (!XFORMOBJ_bApplyXform(xform, XF_LTOL, 1, &in, &out)) return -1;
  LONG f = IntHypot(out.x, out.y);
  // Both are divisors further down.
  if (!pdev->resolution || f <= 0) return -1;
  if (mode == 1) {
    if (substituted) {
      if (em <= 0) return -1;
      // With an em of 100 dots, a width of 600 and 1000 units to the em, this gives 60 dots.
      f = EngMulDiv(w, f, em);
    }
    // Dots to characters per inch in hundredths: 60 dots at 600 dpi give 1000, that is 10
    // characters. The width is tested again because the scaling above can round it to 0.
    return f > 0 ? LONG(pdev->resolution) * 100 / f : -1;
  }
  // 7200 is 72 points an inch in hundredths, so 100 dots at 600 dpi give 1200, or 12 points. The
  // product is taken in 64 bits because it can pass 32.
  return ToQuarterPoints(LONG(int64_t(f) * 7200 / pdev->resolution));
}

// Answers from the table's string pool when the entry has the string; only a missing selection
// string is built, from the font size and the record id. The buffer is ended at once, so every
// later failure leaves it empty.
int GetFontSelectString(DriverPdev* pdev, char* buffer, ULONG size, int kind, LONG index, LONG height) {
  if (!buffer || !size) return 0;
  buffer[0] = '\0';
  if (!pdev->deviceFontTable) return 0;
  DeviceFontTableView view = ViewDeviceFontTable(pdev->deviceFontTable);
  if (index < 0 || index >= LONG(view.count)) return 0;
  DeviceFontEntry& e = view.entries[index];
  if (const char* text = EntryString(view, StringOffset(e, kind))) {
    // Up to its NUL inside the pool.
    size_t room = view.stringsSize - size_t(text - view.strings);
    // The pool's end bounds the search, so a string without a NUL does not run on past the pool.
    size_t n = strnlen(text, room);
    if (n > size - 1) n = size - 1;
    memcpy(buffer, text, n);
    buffer[n] = '\0';
    if (kind == kSelectionString) NoteDeviceFontUse(pdev, pdev->deviceFontTable, ULONG(index));
    return 1;
  }
  if (kind != kSelectionString) return 0;
  // An entry with a download file and a use counter of -1 gets no built selection.
  if (EntryString(view, e.downloadFileName) && e.useCounter == -1) return 0;
  // The selection of a soft font: its size when scalable, then its id.
  char sizeText[kFontSizeEscapeBufferSize] = "", idText[kEscapeBufferSize] = "";
  if (e.scalable) {
    LONG resolution = (e.dfPitchAndFamily & 1) ? e.dfVertRes : e.dfHorizRes;
    BuildFontSizeEscape(pdev, sizeText, e.dfPitchAndFamily, height, resolution, e.dfAvgWidth, e.masterUnits);
  }
  BuildEscape(idText, '(', '0', 'X', e.recordId);
  size_t used = 0;
  // The size text stays empty for a font that is not scalable and then adds nothing. `used` never
  // passes size - 1, so the room left cannot wrap below 0.
  for (const char* part : {sizeText, idText}) {
    size_t n = strlen(part);
    if (n > size - 1 - used) n = size - 1 - used;
    memcpy(buffer + used, part, n);
    used += n;
  }
  buffer[used] = '\0';
  NoteDeviceFontUse(pdev, pdev->deviceFontTable, ULONG(index));
  return 1;
}

// The result points into `selection`, which must outlive it. For "\e(s#HEIGHTV" the placeholder is
// at 3 with length 7, and the "V" after it is the tail that WriteSelection appends.
SelectionTemplate ParseSelection(const char* selection, BYTE charSet) {
  SelectionTemplate t{selection, -1, 0, -1};
  if (charSet == 1 && strncmp(t.text, kSymbolSetPrefix, kSymbolSetPrefixLength) == 0) t.text += kSymbolSetPrefixLength;
  // A placeholder is the whole "#HEIGHT" or "#PITCH"; any other '#' is text.
  t.at = FindCharInString(t.text, '#');
  if (t.at >= 0 && strncmp(t.text + t.at, "#HEIGHT", 7) == 0) t.mode = 0, t.length = 7;
  else if (t.at >= 0 && strncmp(t.text + t.at, "#PITCH", 6) == 0) t.mode = 1, t.length = 6;
  return t;
}

void WriteSelection(DriverPdev* pdev, const SelectionTemplate& t, LONG value) {
  if (t.mode < 0) {
    WriteSpoolText(pdev, t.text);
    return;
  }
  // The two scale in opposite directions: in a frame of half the page's size a height of 1200
  // becomes 600, while a pitch of 1000 becomes 2000, since narrower characters mean more of them
  // to the inch.
  if (!IsUnscaledPage(pdev))
    value = t.mode == 0 ? Scale(value, pdev->frameHeight, pdev->pageFormat.printableHeight)
                        : Scale(value, pdev->pageFormat.printableWidth, pdev->frameWidth);
  char out[kSelectStringSize + 16];
  size_t n = CopyPaddedString(out, t.text, SHORT(t.at));
  n += size_t(FormatHundredths(ULONG(value < 0 ? 0 : value), out + n));
  const char* back = t.text + t.at + t.length;
  size_t tail = strlen(back);
  // The tail is cut to what the buffer has left, with one byte kept for the NUL.
  if (tail > sizeof out - 1 - n) tail = sizeof out - 1 - n;
  memcpy(out + n, back, tail);
  out[n + tail] = '\0';
  WriteSpoolText(pdev, out);
}

// An engine font goes through the download path and returns early; a device font is selected by
// its string from the table. The height computed first also stores the font's matrix in textXform.
int SelectPclFont(DriverPdev* pdev, FONTOBJ* font, STROBJ* text, const TextRunInfo* run) {
  pdev->textFontHeight = ComputeFontHeight(pdev, font, pdev->textXform, 0, run);
  if (pdev->textFontHeight < 0) return 0;
  const bool scaled = !IsUnscaledPage(pdev);

  if (!run->deviceFont) {
    // Deferring is off while the font is prepared; the old value comes back before the test that
    // follows.
    DWORD deferred = pdev->deferOutput;
    pdev->deferOutput = 0;
    int outline = UseOutlineDownload(pdev, font);
    PrepareTextFont(pdev, font, outline, text);
    pdev->currentSymbolSet = 0;
    pdev->deferOutput = deferred;
    // The size escape is needed only when output was deferred, an outline is in use and the height
    // differs from the one last noted.
    if (deferred && outline && pdev->deferredFontHeight != SHORT(pdev->textFontHeight)) {
      IFIMETRICS* ifi = FONTOBJ_pifi(font);
      if (!ifi) return 0;
      // Noted before the n-up scaling, so the comparison above is between unscaled heights.
      pdev->deferredFontHeight = SHORT(pdev->textFontHeight);
      bool pitch = ifi->jWinPitchAndFamily & 1;
      LONG value = pdev->textFontHeight;
      if (scaled)
        value = pitch ? Scale(value, pdev->pageFormat.printableWidth, pdev->frameWidth)
                      : Scale(value, pdev->frameHeight, pdev->pageFormat.printableHeight);
      char number[16];
      FormatHundredths(ULONG(value < 0 ? 0 : value), number);
      WriteSpoolFormat(pdev, "\x1B(s%s%c", number, pitch ? 'H' : 'V');
    }
    return 1;
  }

  DeviceFontTableView view;
  const DeviceFontEntry* e = RunFontEntry(pdev, run->fontIndex, &view);
  if (!e) return 0;
  // Nothing is written when the font is already selected. A bitmap font has one size, so its
  // height does not matter.
  if (pdev->selectedDeviceFont == SHORT(run->fontIndex) &&
      (!e->scalable || pdev->selectedFontHeight == SHORT(pdev->textFontHeight)))
    return 1;
  // Kept here because textFontHeight may turn into a pitch below, while the test above compares
  // heights.
  pdev->selectedFontHeight = SHORT(pdev->textFontHeight);
  char s[kSelectStringSize];
  // The run counts fonts from 1, the table from 0.
  if (GetFontSelectString(pdev, s, sizeof s, kSelectionString, LONG(run->fontIndex) - 1, pdev->textFontHeight)) {
    SelectionTemplate t = ParseSelection(s, e->charSet);
    LONG value = 0;
    if (t.mode >= 0) {
      value = ComputeFontHeight(pdev, font, pdev->textXform, t.mode, run);
      if (value < 0) return 0;
      pdev->textFontHeight = value;
    }
    WriteSelection(pdev, t, value);
  }
  // The device font takes the place of any soft font, so all three font ids are dropped along with
  // the text cache.
  pdev->selectedFontId = pdev->definedFontId = pdev->deferredFontId = -1;
  pdev->textCache = 0;
  pdev->selectedDeviceFont = SHORT(run->fontIndex);
  if (e->charSet != 1) pdev->currentSymbolSet = 0;
  return 1;
}
