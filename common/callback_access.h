// CallBackAccess: the interface library's numbered service entry for the dialog
// library's pages, and the records that cross it. The dialog library builds every
// record; the interface library reads each one within its size and fields.
#pragma once

#include <common/table_records.h>
#include <win/base.h>
#include <win/gdi_types.h>

#include <cstddef>

struct SheetState;
struct PrinterDataTable;

// Operations; numbers above 36 do nothing, 26 to 33 reach the profile library.
enum CallBackOperation : WORD {
  kCbaListMacros = 0,
  kCbaClearNamedTable = 1,
  kCbaSetCustomName = 2,
  kCbaGetCustomName = 3,
  kCbaDeleteUserDefForm = 4,
  kCbaListUserDefForms = 5,
  kCbaSetUserDefForm = 6,
  kCbaGetUserDefForm = 7,
  kCbaDeleteUserAssocForm = 8,
  kCbaListUserAssocForms = 9,
  kCbaSetUserAssocForm = 10,
  kCbaGetUserAssocForm = 11,
  kCbaListServerForms = 12,
  kCbaOpenWatermarkTable = 13,
  kCbaCloseWatermarkTable = 14,
  kCbaAdvanceTable = 15,
  kCbaGetWatermarkFields = 16,
  kCbaListWatermarks = 17,
  kCbaSetWatermark = 18,
  kCbaGetWatermark = 19,
  kCbaFindWatermarkId = 20,
  kCbaDeleteCurrentTableRecord = 21,
  kCbaSyncConfigPaperSource = 22,
  kCbaGetStandardPaperGeometry = 23,
  kCbaCommitSettings = 24,
  kCbaSetStatusMonitorSwitch = 25,
  kCbaFirstProfileOperation = 26,
  kCbaLastProfileOperation = 33,
  kCbaListPaperSizes = 34,
  kCbaGetPaperDescription = 35,
  kCbaGetSheetDevmode = 36,
};
inline constexpr WORD kCbaLastOperation = kCbaGetSheetDevmode;

#pragma pack(push, 1)

// Operations 0, 5, 9, 12, 17: the addresses of the caller's two list slots. For 5, 9,
// 12 and 17 the first receives the WORD ids and the second the packed names; for 0 the
// first the packed names and the second the WORD types of the overlay macros.
struct ListRequest {
  void* firstSlot;
  void* secondSlot;
};

// Operations 2 and 3: a name of a small {id, name} table ("PType", "Bin").
inline constexpr int kCustomNameTableChars = 60;
inline constexpr int kCustomNameTextChars = 256;
struct CustomNameRequest {
  char table[kCustomNameTableChars];  // NUL-ended within the field
  WORD id;
  char text[kCustomNameTextChars];  // in for operation 2, out for operation 3
};

// Operations 6, 7 and 23: a paper's definition.
struct PaperDefinition {
  WORD paperId;  // in
  char name[64];
  WORD storedId;  // as stored, or as the standard table gives it
  WORD flags;
  WORD width;  // 1/1200 inch
  WORD height;
  PaperVariantMargins margins[4];  // in the order of the paper table's four rows
};

// Operations 10 and 11: a custom form (ids 640 to 671; 0 a new one).
struct CustomFormDefinition {
  WORD formId;
  CustomFormBody body;
};

// Operations 18 and 19; the SheetState's preview buffers hold two.
struct WatermarkDefinition {
  WORD notRead;
  WORD id;
  char name[64];  // in for operation 18 only
  char text[64];
  LOGFONTA font;
  COLORREF colour;
  WORD intensity;
  WORD x;
  WORD y;
  WORD units;
};

// Operation 16: the fields of the table's current record. Each of the first six slots
// receives the address of its field's data (0: not asked); fields 7 to 9 can only be
// left unasked (0).
struct WatermarkFieldRequest {
  PrinterDataTable* table;  // a handle from operation 13
  const BYTE** fieldSlots[6];
  WORD laterFields[3];
};

// Operation 34: the papers a page may offer. The output is WORD ids[capacity] followed
// by char names[capacity][64].
struct PaperEnumRequest {
  WORD size;          // the standard-only flag counts only when this is above 6
  WORD kind;          // 2: user papers and spooler forms need model word w28 bit 15
  WORD count;         // in: the capacity in entries; out: the number of papers
  WORD standardOnly;  // 1: the standard papers only
};

#pragma pack(pop)

static_assert(sizeof(ListRequest) == 8);
static_assert(sizeof(CustomNameRequest) == 318 && offsetof(CustomNameRequest, id) == 60 &&
              offsetof(CustomNameRequest, text) == 62);
static_assert(sizeof(PaperDefinition) == 106 && offsetof(PaperDefinition, storedId) == 66 &&
              offsetof(PaperDefinition, margins) == 74);
static_assert(sizeof(CustomFormDefinition) == 334 && offsetof(CustomFormDefinition, body) == 2);
static_assert(sizeof(WatermarkDefinition) == 204 && offsetof(WatermarkDefinition, text) == 68 &&
              offsetof(WatermarkDefinition, font) == 132 && offsetof(WatermarkDefinition, colour) == 192 &&
              offsetof(WatermarkDefinition, units) == 202);
static_assert(sizeof(WatermarkFieldRequest) == 34 && offsetof(WatermarkFieldRequest, laterFields) == 28);
static_assert(sizeof(PaperEnumRequest) == 8);

inline constexpr WORD kPaperEnumStandardOnlyMinimumSize = 7;
inline constexpr WORD kPaperEnumNameChars = 64;

// The export, looked up by name through the SheetState's interfaceModule.
typedef DWORD(WINAPI* PFN_CallBackAccess)(SheetState* sheet, WORD operation, void* in, void* out);
