// The job header that the first page of a document carries (the Universal Exit Language,
// the PJL block of the record's settings, the entry into PCL5 or PCL XL with the stream
// header and session) and the job end; the filter that makes settings text safe to put
// into a PJL value.
#pragma once

#include "driver/pdev.h"

// Writes the job header and flushes; sets the job-header bit of pageFlags first, so it
// runs once per document.
void WriteJobStart(DriverPdev* pdev);
// The UEL, the optional port-rotate command, flush.
void WriteJobEnd(DriverPdev* pdev);
// Converts a NUL-terminated ANSI text in place for a quoted PJL value: into the printer's
// code page for the system's (UTF-8 for the double-byte code pages), with every control
// byte but TAB and every '"' made '*', cut to the `size` bytes of its buffer without
// splitting a character, always terminated.
void FilterPjlText(char* text, size_t size);
