// A valid settings record for a printer: the merge of a record that an application or
// the spooler hands in onto a base record, with a test of every field; the printer's
// current settings kept as the printer data value CurrentDevmode (read, refreshed, or
// rebuilt from the model defaults); and GetPrinterDevmode, through which everything else
// asks for a printer's settings, merged with a record of its own or not.
#pragma once

#include <common/devmode.h>
#include <win/base.h>
#include <win/printer_interface.h>

// A test of a record: 1 when it is accepted.
using DevmodeCheck = int (*)(const DriverDevmode* devmode);
// A print query (DevQueryPrintEx): TRUE when a job with the query's record can print.
using PrintQuery = BOOL(WINAPI*)(PDEVQUERYPRINT_INFO query);

// Clears `devmode` and sets its three names: dmDeviceName and pdDriverName from the
// driver's name, pdPrinterName from the ANSI printer name without a server part
// ("\\server\name" gives "name"), each cut to 31 characters.
void SetDevmodeNames(DriverDevmode* devmode, LPCWSTR driverName, const char* printerName);

// Copies into `to` the fields that follow the printer's installed configuration rather
// than the job (memory, page protection, collation, installed sources and options, the
// duplex unit and the double-byte fonts, and the accounting switch when the model keeps
// it with the configuration, w27 bit 0x4).
void CopyInstalledConfiguration(DriverDevmode& to, const DriverDevmode& from);

// out := `base` merged with `in`. `in` may be any device mode (its dmSize and
// dmDriverExtra tell how much of it there is; only a full driver record gives its
// private part); a field that fails its test keeps the base value. `in` and `out` may be
// the same record. The profile identity is kept only while the merged settings are
// still those of the record it came from; it is taken from the base only when
// `baseQuery`, asked with a level-1 query record that names the base on `printer`,
// accepts it. Always 1.
WORD MergeDevmode(DriverDevmode* out, const DEVMODEW* in, DevmodeCheck inCheck, const DriverDevmode* base,
                  PrintQuery baseQuery, const char* printerName, HANDLE printer);

// The printer's current settings into `out`. A stored CurrentDevmode that is exactly one
// full record is refreshed with the installed configuration (the stored value is not
// rewritten); any other is rebuilt from the model defaults, the printer's own record and
// the driver-configuration data, and stored (with the defaults as CurrentDefaultDevMode).
// `printerName` is the caller's ANSI buffer; a server part ("\\server\name") is removed
// from it in place. Result 1, or 0 when the printer's information cannot be read.
WORD LoadCurrentDevmode(HANDLE printer, DriverDevmode* out, char* printerName);

// The printer's settings into `out`: the current settings, merged with `in` when `mode`
// has DM_IN_BUFFER and `in` is given, with the public checksum stamped. The low word of
// the result is 1 on success and 0xFFFF on failure (the caller tests bit 0x8000); `out`
// is not defined after a failure.
DWORD GetPrinterDevmode(HANDLE printer, DriverDevmode* out, const DEVMODEW* in, DWORD mode);

inline constexpr DWORD kDevmodeRequestFailed = 0xFFFF;
