// The print processor's queries of settings records and page-tag lists (escapes 16376
// to 16383): what page a settings record describes, whether two records set up the page
// alike, and the page-start records of a journal turned to portrait, compared and merged.
// Their inputs come from outside the driver: every record and tag is checked to lie
// inside the input before any of it is read.
#pragma once

#include "driver/pdev.h"

// Bytes of a page-start record's head: type, size, page number, tag-list length and
// offset.
inline constexpr ULONG kPageRecordHead = 20;
inline constexpr ULONG kTagHead = 12;

// The answer of escape `code` (16376 to 16383) for the record's output language.
ULONG PageQueryEscape(DriverPdev* pdev, ULONG code, ULONG inSize, const void* in, ULONG outSize, void* out);

// The size of the page-start record at `record` when it lies whole in `available` bytes,
// with its tag list inside it and every tag, up to the terminator, inside the list; else 0.
ULONG CheckedPageRecord(const BYTE* record, ULONG available);
