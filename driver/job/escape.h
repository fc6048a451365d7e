// Escapes of the printer-language path, and what the journal path shares of them.
#pragma once

#include "driver/pdev.h"

#include <common/escapes.h>

inline constexpr ULONG kEscapeFailed = 0xFFFFFFFF;

// Whether a buffer of `size` bytes holds `need`; a smaller one counts as none.
inline bool HoldsBytes(ULONG size, const void* buffer, ULONG need) { return buffer && size >= need; }
WORD ReadU16(const void* in);
DWORD ReadU32(const void* in);
// A u32 reply into an output of at least 4 bytes, zeroed whole first.
void ReplyU32(ULONG outSize, void* out, DWORD value);
// The copy count of a SETCOPYCOUNT input of at least 2 bytes: its first 16 bits, signed,
// kept within 1 to 9999.
SHORT CopyCountOf(const void* in);

// 1 when the printer-language path answers the code, else 0.
ULONG IsEscapeSupported(const DriverPdev* pdev, ULONG code);
// The code an escape 8 asks about: the whole u32, a 16-bit code when only 2 or 3 bytes
// come; false when fewer come.
bool QueriedEscape(ULONG inSize, const void* in, ULONG* code);
// GETTECHNOLOGY's text into the output when it holds it (zeroed first); else last error
// 87 and 0.
ULONG AnswerTechnology(const DriverPdev* pdev, ULONG outSize, void* out);
// The watermark reply for `id` over the whole output (which the caller has checked holds
// one): the page's sizes when `withSizes`, the scale with them or when `withScale`.
void ReplyWatermark(const DriverPdev* pdev, WORD id, bool withSizes, bool withScale, ULONG outSize, void* out);
// The watermark id of page `page` from devBytes671.
WORD PageWatermarkId(const DriverPdev* pdev, ULONG page);
// The custom form's side: its watermark id and timing from devBytes808.
void FormWatermarkSide(const DriverPdev* pdev, WORD* id, BYTE* timing);

// Sets the current value of every record `id` of a settings block of `size` bytes; the
// old value of the last match (0 when none matched). Stops at a record that does not lie
// whole inside the block.
WORD SetSettingValue(void* block, ULONG size, WORD id, WORD value);
