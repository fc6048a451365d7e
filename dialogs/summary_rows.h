// The texts of the summary window's rows, the shortening of a text to its field, and the
// paper-type and custom names that the summary and the pages show alike.
#pragma once

#include <common/sheet_state.h>
#include <win/base.h>
#include <win/window.h>

#include <cstddef>

inline constexpr size_t kSummaryTextChars = 64;
inline constexpr int kSummaryRows = 6;

struct SummaryRow {
  int valueId;
  int labelId;      // 0: the row has no label
  WORD labelString;
};
// Rows 1 to 6 at indexes 0 to 5.
extern const SummaryRow kSummaryRowTable[kSummaryRows];

// Fills `text` with the row's text; false when the row does not apply to the sheet.
bool SummaryRowText(const SheetState* sheet, int row, char (&text)[kSummaryTextChars]);

// The name of a paper type for the summary and the Paper page: the model's own word for
// the name index where it has one (6752 for 6159 on some device classes).
WORD PaperTypeNameId(WORD nameIndex, bool alternateLastType);
// Whether the sheet's device class shows the alternate word for the last paper type in
// the Paper page's lists.
bool AlternateLastPaperType(const SheetState* sheet);

// A custom name of the "PType" or "Bin" table (CallBackAccess operation 3); false when
// none is stored. The answer is cut to a list's 64 characters on a whole character.
inline constexpr size_t kPageNameChars = 64;
bool CustomTableName(SheetState* sheet, const char* table, WORD id, char (&text)[kPageNameChars]);

// Shortens `text` (a NUL-ended string within `capacity` bytes) so that it fits `width`
// pixels in the context's font: whole characters are taken from its end until the rest
// and "..." fit, and "..." is appended. Unchanged when it fits.
void ShortenToWidth(HDC dc, int width, char* text, size_t capacity);

// True when the byte begins a double-byte character in the active code page.
bool IsLeadByte(BYTE byte);
