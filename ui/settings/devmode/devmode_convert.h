// Settings records of other versions and sizes: the size-tolerant copy between a record
// of any public size (212 or 220 bytes, or what it declares) and any private size, and
// the spooler's DrvConvertDevMode export, which converts records and hands out the
// printer's default record. The copy never interprets private fields, and it reads no
// byte past in's dmSize + dmDriverExtra nor writes one past out's.
#pragma once

#include <win/base.h>
#include <win/gdi_types.h>

// The smallest record the copy accepts: one that holds the size fields it keeps.
inline constexpr WORD kMinimumConvertibleSize = offsetof(DEVMODEW, dmFields);

// 0 for a null record, 0x400 when dmSize is 212, 0x401 when it is 220, otherwise the
// record's own dmSpecVersion.
WORD DevmodeSpecVersion(const DEVMODEW* devmode);

// Copies `in` into `out`, whose dmSize, dmDriverExtra and dmDriverVersion are already
// set and kept: the shorter of the two public parts, then the shorter of the two private
// parts (each from its own record's dmSize on); out's dmSpecVersion follows its size.
// Bytes of `out` beyond what is copied stay as they were. `in` and `out` may be the same
// record. Result the bytes copied, or -1 (nothing copied) when either record is null,
// has a dmSpecVersion of 0, or is shorter than kMinimumConvertibleSize.
LONG ConvertDevmodeVersion(const DEVMODEW* in, DEVMODEW* out);

// Copies `source` to `out` for a caller of the front end. Without `reference`, the whole
// source (dmSize + dmDriverExtra bytes): the room in `out` is the caller's to provide,
// and the callers pass the driver's own record into a buffer sized by the platform's
// protocol. With one, out takes the smaller public part and the smaller private part of
// the two records (with the versions of whichever is smaller) and the source is copied
// into that shape. TRUE when something was copied.
BOOL CopyDevmodeToOutput(const DEVMODEW* source, const DEVMODEW* reference, DEVMODEW* out);

// The spooler's conversion export. CDM_CONVERT copies `in` into `out` (whose sizes and
// driver version the caller set; `*size` is the room in `out`) and reports out's size;
// CDM_DRIVER_DEFAULT fills `out` (at least 1256 bytes) with the printer's current
// settings. FALSE with the last error: 87 for a null size, a null record or a copy that
// fails, 122 (and the size needed) when out is too small for the default record, 13 when
// the printer's settings cannot be had, the platform's error when the printer cannot be
// opened; for another mode FALSE with the last error untouched.
extern "C" ZB_API BOOL WINAPI DrvConvertDevMode(LPCWSTR printerName, const DEVMODEW* in, DEVMODEW* out,
                                                LPDWORD size, DWORD mode);
