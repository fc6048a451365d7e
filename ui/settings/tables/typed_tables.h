// The printer's user-made collections as record tables in printer data, each in a value
// of its own name: watermarks, user-defined papers, custom forms (a paper tied to
// overlays and watermarks), overlay macros, and small {id, name} tables. Every operation
// opens its table, does its work and closes it (a change is written back then), except
// the open ones, whose handle the caller walks and passes back to a close.
//
// Texts are ANSI with their NUL stored, compared without regard to case; u16 fields are
// two bytes. Reads copy into the caller's buffers only up to their sizes. An add whose id
// range is full stores nothing and says so with kTableFull.
#pragma once

#include <common/devmode.h>
#include <common/printer_data.h>
#include <common/record_table.h>
#include <common/table_records.h>
#include <win/gdi_types.h>

// Results of the add and store operations.
inline constexpr WORD kTableStored = 1;
inline constexpr WORD kTableNotStored = 0;
inline constexpr WORD kTableFull = 0xFFFF;  // no free id left in the table's range

// A caller's text buffer; a null buffer is a text not asked for. A copied text is cut to
// size − 1 characters and always ends with a NUL.
struct TextSlot {
  char* buffer = nullptr;
  size_t size = 0;
};

// Table names: the printer data values that hold them.
inline constexpr const char* kWatermarkTable = printer_data::kWatermark;
inline constexpr const char* kUserDefFormsTable = printer_data::kUserDefForms;
inline constexpr const char* kUserAssocFormsTable = printer_data::kUserAssocForms;
inline constexpr const char* kMacroTable = printer_data::kMacro;

// Id ranges.
inline constexpr WORD kUserDefFormFirstId = 512;
inline constexpr WORD kUserDefFormLastId = 519;
inline constexpr WORD kUserAssocFormFirstId = 640;
inline constexpr WORD kUserAssocFormLastId = 671;
inline constexpr WORD kSpoolerFormFirstId = 896;
// A macro record without a type counts as this type; overlays for PCL XL are type 6.
inline constexpr WORD kDefaultMacroType = 5;
inline constexpr WORD kPclXlMacroType = 6;

// Watermarks ("Watermark", ids 1 to 32,767). Fields: 1 id, 2 name (unique), 3 the text
// printed, 4 the font (LOGFONTA), 5 colour (COLORREF), 6 intensity (each colour channel c
// is lightened to c + (255 - c) * value / 100), 7 x position, 8 y position, 9 units.
PrinterDataTable* OpenWatermarkTable(const char* printer);
// Closes any table: writes it back when changed and frees it.
void CloseWatermarkTable(PrinterDataTable* table);
// Current-record readers (here and below): each given slot receives the address of its
// field's data in the current record, or null when absent; 1 when every asked field
// exists. The addresses stay valid until the table is changed or closed.
WORD GetWatermarkFields(PrinterDataTable* table, const BYTE** id, const BYTE** name, const BYTE** text,
                        const BYTE** font, const BYTE** colour, const BYTE** intensity, const BYTE** x,
                        const BYTE** y, const BYTE** units);
// Adds a watermark, replacing the record with the same id and the record with the same
// name. Id 0 takes the lowest free id. Needs a non-empty name and text and a font.
WORD AddWatermarkRecord(const char* printer, WORD id, const char* name, const char* text, const LOGFONTA* font,
                        COLORREF colour, WORD intensity, WORD x, WORD y, WORD units);
// Deletes the first record whose id matches (any when 0) and whose name matches (any
// when null); 1 when one was deleted.
WORD DeleteWatermarkRecord(const char* printer, WORD id, const char* name);
// The dialogs' store: with a non-empty text it adds or replaces (when the name, font,
// colour and values are given: else nothing happens); without a text it deletes by id
// or non-empty name. kTableFull when no id was left, else 1.
WORD SetWatermarkRecord(const char* printer, WORD id, const char* name, const char* text, const LOGFONTA* font,
                        const COLORREF* colour, const WORD* intensity, const WORD* x, const WORD* y,
                        const WORD* units);
// The first record whose id matches (0 and 0xFFFF: any) and whose name matches (any when
// null): copies every asked field; 1 when found and every asked field was copied.
WORD GetWatermarkRecord(const char* printer, WORD id, const char* name, TextSlot outName, TextSlot outText,
                        LOGFONTA* font, COLORREF* colour, WORD* intensity, WORD* x, WORD* y, WORD* units);
// The number of watermarks, with the lists asked for (null slots are not filled).
WORD ListWatermarks(const char* printer, WORD** ids, char** names);
// The id of the first watermark of that name with a non-zero id; 0 when none.
WORD FindWatermarkId(const char* printer, const char* name);
// The lowest id not in use; 0 when all are used.
WORD NextFreeWatermarkId(const char* printer);
// The length of the name of watermark `id` (0 when none); with a buffer, the name copied,
// cut to `maximum` bytes with its NUL.
WORD GetWatermarkName(const char* printer, WORD id, char* buffer, WORD maximum);

// User-defined papers ("UserDefForms", ids 512 to 519). Fields: 1 id, 2 name (unique),
// 3 base paper id, 4 paper flags, 5 width, 6 height (1/1200 inch), 7 four margin sets
// (PaperVariantMargins[4], 32 bytes).
PrinterDataTable* OpenUserDefFormsTable(const char* printer);
WORD GetUserDefFormFields(PrinterDataTable* table, const BYTE** id, const BYTE** name, const BYTE** basePaper,
                          const BYTE** flags, const BYTE** width, const BYTE** height, const BYTE** margins);
// Needs a non-empty name and the margins (`marginsLength` bytes, normally 32).
WORD AddUserDefFormRecord(const char* printer, WORD id, const char* name, WORD basePaper, WORD flags, WORD width,
                          WORD height, WORD marginsLength, const void* margins);
WORD DeleteUserDefFormRecord(const char* printer, WORD id, const char* name);
// Adds or replaces with a non-empty name and margins; else deletes by id or name.
WORD SetUserDefFormRecord(const char* printer, WORD id, const char* name, WORD basePaper, WORD flags, WORD width,
                          WORD height, WORD marginsLength, const void* margins);
// The same from a PaperDescription; without one, deletes the paper `id`.
WORD StoreUserDefFormDefinition(const char* printer, WORD id, const PaperDescription* paper);
// Copies the margins up to `marginsLength` bytes (fewer when fewer are stored).
WORD GetUserDefFormRecord(const char* printer, WORD id, TextSlot outName, WORD* basePaper, WORD* flags,
                          WORD* width, WORD* height, WORD marginsLength, void* margins);
// Sizes in 0.1 mm.
WORD ListUserDefForms(const char* printer, WORD** ids, PaperSizeEntry** sizes, char** names);
WORD FindUserDefFormId(const char* printer, const char* name);
// The lowest id from 512 to 519 not used by the first 8 records; 0 when none is free.
WORD NextFreeUserDefFormId(const char* printer);

// Custom forms ("UserAssocForms", ids 640 to 671). Fields: 1 id, 2 name (unique), 3 the
// paper id it prints on, 4 paper type, 5 front overlay name, 6 its flag, 7 back overlay
// name, 8 its flag, 9 front watermark name, 10 its flag, 11 back watermark name, 12 its
// flag.
PrinterDataTable* OpenUserAssocFormsTable(const char* printer);
struct UserAssocFormFieldSlots {
  const BYTE** fields[12];  // slot i for field i + 1; null: not asked
};
WORD GetUserAssocFormFields(PrinterDataTable* table, const UserAssocFormFieldSlots& slots);
// Needs a non-empty name; absent names are stored empty.
WORD AddUserAssocFormRecord(const char* printer, WORD id, const CustomFormBody& form);
WORD DeleteUserAssocFormRecord(const char* printer, WORD id, const char* name);
WORD SetUserAssocFormRecord(const char* printer, WORD id, const CustomFormBody& form);
// The same; without a form, deletes the form `id`.
WORD StoreCustomFormDefinition(const char* printer, WORD id, const CustomFormBody* form);
// Reads into the caller's slots: any slot may be null (not asked).
struct UserAssocFormOut {
  TextSlot name;
  WORD* paperId = nullptr;
  WORD* paperType = nullptr;
  TextSlot attachmentNames[4];  // front overlay, back overlay, front watermark, back watermark
  WORD* attachmentFlags[4] = {};
};
WORD GetUserAssocFormRecord(const char* printer, WORD id, const UserAssocFormOut& out);
// Every field of form `id` into a definition body; 1 when found whole.
WORD ReadCustomFormDefinition(const char* printer, WORD id, CustomFormBody* form);
// Sizes (0.1 mm, upright) are those of the paper each form prints on, for the model and
// orientation of `devmode`; without a record they are 0.
WORD ListUserAssocForms(const char* printer, HANDLE printerHandle, WORD** ids, PaperSizeEntry** sizes, char** names,
                        const DriverDevmode* devmode);
WORD FindUserAssocFormId(const char* printer, const char* name);
// The lowest id from 640 to 671 not used by the first 32 records; 0 when none is free.
WORD NextFreeUserAssocFormId(const char* printer);

// Whether a paper id names a paper of the printer: 640 to 671 a custom form with all 12
// fields; other ids from 512 below 896 a user paper with all 7 fields; 896 and up a
// spooler form within the limits of the model of `devmode`. Standard papers are not
// looked up here (0).
WORD FormIdExists(const char* printer, const DriverDevmode* devmode, WORD id, HANDLE printerHandle);

// Overlay macros ("Macro", ids 1 to 32,767, new ones from the top of the range).
// Fields: 1 id, 2 name, 3 an optional value (stored when non-zero), 4 type (stored when
// non-zero; absent counts as type 5).
PrinterDataTable* OpenMacroTable(const char* printer);
// Slot `type` receives the address of a constant 5 when the record has no type.
WORD GetMacroFields(PrinterDataTable* table, const BYTE** id, const BYTE** name, const BYTE** type);
// Id 0 is allowed for type 6 only (it then takes NextFreeMacroId); ids of 32,768 and up
// store nothing. Replaces the record with the id, and the first record of the name when
// its type is the one given.
WORD AddMacroRecord(const char* printer, WORD id, const char* name, WORD value, WORD type);
// The first record with the id (any when 0) and, when a name is given, that name and
// type.
WORD DeleteMacroRecord(const char* printer, WORD id, const char* name, WORD type);
// Operation 1 add, 2 delete, 3 find and fill the slots that hold 0 or an empty name (id
// 0xFFFF: any); the name slot holds `nameSize` bytes.
WORD MacroTableOperation(const char* printer, WORD operation, WORD* id, char* name, WORD nameSize, WORD* value,
                         WORD* type);
// The requested id when it is free, else the lowest free one; 0 when the name is empty
// or a record of that name and type exists.
WORD ChooseMacroId(const char* printer, WORD requested, const char* name, WORD type);
// Types (key 4, 0 when absent) as a second u16 list.
WORD ListMacros(const char* printer, WORD** ids, char** names, WORD** types);
// The lowest free id of the highest 16-id group that is not full; 0 when all are used.
WORD NextFreeMacroId(const char* printer);
void ClearMacroTable(const char* printer);

// Name tables ({1 id, 2 text}, ids 1 to 32,767), under any table name ("Ptype", "Bin").
// Replaces the record with the id and the record with the text; 1 when appended.
WORD SetCustomName(const char* printer, const char* table, WORD id, const char* text);
WORD DeleteCustomName(const char* printer, const char* table, WORD id);
// 1 and the text of record `id` copied (cut to the buffer) when it exists.
WORD GetCustomName(const char* printer, const char* table, WORD id, char* buffer, size_t size);
