// The spooler's print query: whether a job with a settings record can print on the
// printer. This driver prints every record it is handed (the merge has made it valid),
// so the answer is always yes; the settings merge asks the same question of its base.
#pragma once

#include <win/base.h>
#include <win/printer_interface.h>

// TRUE for any query, null included; the record is not read.
extern "C" ZB_API BOOL WINAPI DevQueryPrintEx(PDEVQUERYPRINT_INFO query);
