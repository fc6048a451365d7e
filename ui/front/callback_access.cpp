// The operations of CallBackAccess, one routine each in a table by operation number.
// Every record a page hands in is read within its fields: names without their NUL end at
// the field's end, and the result WORD is cleared before an operation runs. Watermark
// tables opened here are known by handle, so that a handle that was never opened, or
// was closed, reaches no table.
#include <ui/front/callback_access.h>

#include <common/printer_data.h>
#include <ui/front/dialog_bridge.h>
#include <ui/front/profiles/profile_operations.h>
#include <ui/front/sheet_state.h>
#include <ui/settings/block/settings_block.h>
#include <ui/settings/model_tables.h>
#include <ui/settings/papers/paper_format.h>
#include <ui/settings/papers/paper_list.h>
#include <ui/settings/papers/paper_tables.h>
#include <ui/settings/papers/server_forms.h>
#include <ui/settings/spooler_lock.h>
#include <ui/settings/tables/printer_data_table.h>
#include <ui/settings/tables/table_access.h>
#include <ui/settings/tables/typed_tables.h>
#include <win/kernel.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>

namespace {

using table_access::FieldText;

constexpr WORD kStatusMonitorSetting = 86;  // its current value's low byte is SWEnable

// The watermark tables open through operation 13, with the sheet that opened each.
std::mutex g_tablesMutex;
// The map serves two ends: a handle is accepted only while it is a key here, and the stored sheet
// tells CloseSheetTables which tables are left to close. Hold g_tablesMutex for each access.
std::map<PrinterDataTable*, const SheetState*> g_openTables;

// The pointer is looked up by its value and not followed, so a stale or made-up handle from a page
// can be tested without touching memory.
bool IsOpenTable(PrinterDataTable* table) {
  std::lock_guard<std::mutex> lock(g_tablesMutex);
  return table && g_openTables.count(table) != 0;
}

// A text of a fixed field as a string that surely ends.
std::string Text(const char* field, size_t size) { return std::string(FieldText(field, size)); }
// A caller's NUL-ended text, read at most up to `limit` characters.
std::string Bounded(const char* text, size_t limit) { return std::string(text, strnlen(text, limit)); }

// A null text is treated as an empty one, because a string_view must not be built from a null
// pointer.
void CopyField(char* field, size_t size, const char* text) {
  table_access::CopyIntoField(field, size, text ? std::string_view(text) : std::string_view());
}

struct Call {
  SheetState* sheet;
  void* in;
  void* out;
  WORD* result;  // null when the operation's output is not a result WORD, or none was given
  const char* printer() const { return sheet->printerNameA; }
  // Does nothing when there is no result WORD, so an operation can answer without testing for one.
  void Answer(WORD value) const {
    if (result) *result = value;
  }
};
using Operation = void (*)(const Call& call);

// The type is not checked: the operation number alone decides what the page's pointer means. A
// null input stays null, which the operations test before use.
template <class T>
T* In(const Call& c) {
  return static_cast<T*>(c.in);
}

// The slots are the other way round from the other list operations: here the first takes the texts
// and the second the ids. Without a first slot nothing is listed and the result stays 0.
void ListMacrosOp(const Call& c) {
  auto* request = In<ListRequest>(c);
  if (!request || !request->firstSlot) return;
  c.Answer(ListMacros(c.printer(), nullptr, static_cast<char**>(request->firstSlot),
                      static_cast<WORD**>(request->secondSlot)));
}

void ClearNamedTableOp(const Call& c) {
  // One character more than the maximum is read, so that an overlong name is still overlong when
  // it arrives and is not cut down to the valid name of some other table.
  if (auto* name = In<char>(c)) ClearNamedTable(c.printer(), Bounded(name, kTableNameMaximum + 1).c_str());
}

void SetCustomNameOp(const Call& c) {
  auto* request = In<CustomNameRequest>(c);
  if (!request) return;
  SetCustomName(c.printer(), Text(request->table, sizeof request->table).c_str(), request->id,
                Text(request->text, sizeof request->text).c_str());
}

void GetCustomNameOp(const Call& c) {
  auto* request = In<CustomNameRequest>(c);
  if (!request) return;
  // The text is fetched into a cleared local buffer and copied back only when a record was found;
  // otherwise the caller's text stays as it was.
  char text[sizeof request->text] = {};
  WORD found = GetCustomName(c.printer(), Text(request->table, sizeof request->table).c_str(), request->id, text,
                             sizeof text);
  if (found) memcpy(request->text, text, sizeof text);
  c.Answer(found);
}

void DeleteUserDefFormOp(const Call& c) {
  if (auto* id = In<WORD>(c)) DeleteUserDefFormRecord(c.printer(), *id, nullptr);
}

void ListUserDefFormsOp(const Call& c) {
  auto* request = In<ListRequest>(c);
  if (!request) return;
  c.Answer(ListUserDefForms(c.printer(), static_cast<WORD**>(request->firstSlot), nullptr,
                            static_cast<char**>(request->secondSlot)));
}

void SetUserDefFormOp(const Call& c) {
  auto* paper = In<PaperDefinition>(c);
  if (!paper) return;
  SetUserDefFormRecord(c.printer(), paper->paperId, Text(paper->name, sizeof paper->name).c_str(), paper->storedId,
                       paper->flags, paper->width, paper->height, sizeof paper->margins, paper->margins);
}

// The page sets paperId, and the other fields of the same record are passed as the places to fill.
// The name travels with its field size, which bounds what may be written.
void GetUserDefFormOp(const Call& c) {
  auto* paper = In<PaperDefinition>(c);
  if (!paper) return;
  c.Answer(GetUserDefFormRecord(c.printer(), paper->paperId, {paper->name, sizeof paper->name}, &paper->storedId,
                                &paper->flags, &paper->width, &paper->height, sizeof paper->margins, paper->margins));
}

void DeleteUserAssocFormOp(const Call& c) {
  if (auto* id = In<WORD>(c)) DeleteUserAssocFormRecord(c.printer(), *id, nullptr);
}

void ListUserAssocFormsOp(const Call& c) {
  auto* request = In<ListRequest>(c);
  if (!request) return;
  c.Answer(ListUserAssocForms(c.printer(), c.sheet->printer, static_cast<WORD**>(request->firstSlot), nullptr,
                              static_cast<char**>(request->secondSlot), c.sheet->devmode));
}

void SetUserAssocFormOp(const Call& c) {
  auto* form = In<CustomFormDefinition>(c);
  if (form) SetUserAssocFormRecord(c.printer(), form->formId, form->body);
}

// Builds a set of pointers into the caller's own record, so the lookup fills it in place. formId
// selects the record. No answer is given, so the result WORD stays 0 whether or not the form
// exists.
void GetUserAssocFormOp(const Call& c) {
  auto* form = In<CustomFormDefinition>(c);
  if (!form) return;
  CustomFormBody& b = form->body;
  UserAssocFormOut out;
  out.name = {b.name, sizeof b.name};
  out.paperId = &b.paperId;
  out.paperType = &b.paperType;
  // The position in this array is the attachment's index in UserAssocFormOut: index 2, for
  // example, ties the name and flag of the front watermark to attachmentNames[2] and
  // attachmentFlags[2]. Reordering it would swap attachments.
  CustomFormAttachment* attachments[4] = {&b.frontOverlay, &b.backOverlay, &b.frontWatermark, &b.backWatermark};
  for (int i = 0; i < 4; ++i) {
    out.attachmentNames[i] = {attachments[i]->name, sizeof attachments[i]->name};
    out.attachmentFlags[i] = &attachments[i]->flag;
  }
  GetUserAssocFormRecord(c.printer(), form->formId, out);
}

void ListServerFormsOp(const Call& c) {
  auto* request = In<ListRequest>(c);
  if (!request) return;
  c.Answer(ListServerForms(c.sheet->printer, c.sheet->devmode, static_cast<WORD**>(request->firstSlot), nullptr,
                           static_cast<char**>(request->secondSlot)));
}

void OpenWatermarkTableOp(const Call& c) {
  // Tested before the table is opened: with nowhere to put the handle, the page could never close
  // it.
  if (!c.out) return;
  PrinterDataTable* table = OpenWatermarkTable(c.printer());
  if (table) {
    std::lock_guard<std::mutex> lock(g_tablesMutex);
    // The table is registered before its handle is handed out, since the other table operations
    // refuse a handle that is not in the map. When opening fails, nothing is registered and the
    // page receives null.
    g_openTables[table] = c.sheet;
  }
  *static_cast<PrinterDataTable**>(c.out) = table;
}

// The input points to a cell that holds the handle; it is not the handle itself. A missing cell
// and an unknown handle both give null, so callers need one test.
PrinterDataTable* OpenTableOf(const Call& c) {
  auto* handle = In<PrinterDataTable*>(c);
  return handle && IsOpenTable(*handle) ? *handle : nullptr;
}

void CloseWatermarkTableOp(const Call& c) {
  PrinterDataTable* table = OpenTableOf(c);
  if (!table) return;
  {
    // The entry goes before the table is closed, so the handle is refused from here on and
    // CloseSheetTables cannot close it again. The inner block releases the lock before the close
    // itself runs.
    std::lock_guard<std::mutex> lock(g_tablesMutex);
    g_openTables.erase(table);
  }
  CloseWatermarkTable(table);
}

void AdvanceTableOp(const Call& c) {
  if (PrinterDataTable* table = OpenTableOf(c)) c.Answer(AdvanceTable(table));
}

void GetWatermarkFieldsOp(const Call& c) {
  auto* request = In<WatermarkFieldRequest>(c);
  if (!request || !IsOpenTable(request->table)) return;
  // One non-zero later field refuses the whole request; the first six slots are then left unfilled
  // too.
  for (WORD later : request->laterFields)
    if (later != 0) return;  // fields 7 to 9 cannot be handed out
  const BYTE** const* s = request->fieldSlots;
  GetWatermarkFields(request->table, s[0], s[1], s[2], s[3], s[4], s[5], nullptr, nullptr, nullptr);
}

void ListWatermarksOp(const Call& c) {
  auto* request = In<ListRequest>(c);
  if (!request) return;
  c.Answer(ListWatermarks(c.printer(), static_cast<WORD**>(request->firstSlot),
                          static_cast<char**>(request->secondSlot)));
}

void SetWatermarkOp(const Call& c) {
  auto* w = In<WatermarkDefinition>(c);
  if (!w) return;
  // The font is copied so that its face name can be ended without changing the caller's record.
  // lfFaceName holds 32 characters, so at most 31 of the name are kept.
  LOGFONTA font = w->font;
  font.lfFaceName[sizeof font.lfFaceName - 1] = 0;
  SetWatermarkRecord(c.printer(), w->id, Text(w->name, sizeof w->name).c_str(), Text(w->text, sizeof w->text).c_str(),
                     &font, &w->colour, &w->intensity, &w->x, &w->y, &w->units);
}

// The id selects the watermark. The record's name field is not passed on, so it keeps whatever the
// page had there.
void GetWatermarkOp(const Call& c) {
  auto* w = In<WatermarkDefinition>(c);
  if (!w) return;
  c.Answer(GetWatermarkRecord(c.printer(), w->id, nullptr, {}, {w->text, sizeof w->text}, &w->font, &w->colour,
                              &w->intensity, &w->x, &w->y, &w->units));
}

void FindWatermarkIdOp(const Call& c) {
  if (auto* name = In<char>(c))
    c.Answer(FindWatermarkId(c.printer(), Bounded(name, sizeof(WatermarkDefinition::name)).c_str()));
}

// Removes a record but leaves the table registered, so the page must still close the handle.
void DeleteCurrentTableRecordOp(const Call& c) {
  if (PrinterDataTable* table = OpenTableOf(c)) DeleteCurrentTableRecord(table);
}

void SyncConfigPaperSourceOp(const Call& c) { SyncConfigPaperSource(c.sheet); }

void GetStandardPaperGeometryOp(const Call& c) {
  auto* paper = In<PaperDefinition>(c);
  if (!paper) return;
  GetStandardPaperGeometry(c.sheet->paperSet, paper->paperId, paper->name, sizeof paper->name, &paper->storedId,
                           &paper->flags, &paper->width, &paper->height, paper->margins, LOBYTE(c.sheet->modelWord38));
}

// Works in two independent steps: first the printer's stored configuration, for device classes
// that have one, then the result of the property sheet. The second step also happens when the
// first is passed over.
void CommitSettingsOp(const Call& c) {
  SheetState* sheet = c.sheet;
  if (sheet->deviceClass != kNoPrinterConfigClass) {
    PrinterConfigRecord record = MakePrinterConfigRecord(sheet->printerConfig);
    LockedSetPrinterDataA(sheet->printer, printer_data::kPrinterConfig, REG_BINARY,
                          reinterpret_cast<const BYTE*>(&record), sizeof record);
    // A null index entry means the sheet has no such setting, and the stored switch then keeps its
    // value.
    if (const SettingRecordHeader* monitor = sheet->settingIndex[kStatusMonitorSetting]) {
      // Only the low byte is stored: a current value of 0x0101 writes 1, and 0x0100 writes 0.
      BYTE value = LOBYTE(reinterpret_cast<const NumericSetting*>(monitor)->current);
      LockedSetPrinterDataA(sheet->printer, printer_data::kSwEnable, REG_BINARY, &value, 1);
    }
  }
  if (sheet->pfnComPropSheet)
    sheet->pfnComPropSheet(sheet->comPropSheet, CPSFUNC_SET_RESULT, LPARAM(sheet->comPropSheet) + 1, CPSUI_OK);
}

// Writes the switch at once, without waiting for a commit, and leaves the sheet's own setting
// alone. A later CommitSettingsOp that finds setting 86 writes that setting's value over this one.
void SetStatusMonitorSwitchOp(const Call& c) {
  if (auto* value = In<BYTE>(c)) LockedSetPrinterDataA(c.sheet->printer, printer_data::kSwEnable, REG_BINARY, value, 1);
}


// The papers a page may offer: the model's standard papers, then (as the request and the
// model allow) the user papers, the custom forms and the spooler forms.
void ListPaperSizesOp(const Call& c) {
  auto* request = In<PaperEnumRequest>(c);
  if (!request) return;
  SheetState* sheet = c.sheet;
  // The size is tested first because a shorter request record does not reach as far as
  // standardOnly and must not be read there. Such a request counts as one for all papers.
  bool own = !(request->size >= kPaperEnumStandardOnlyMinimumSize && request->standardOnly == 1);
  DWORD mask = GetModelPaperMask(sheet->paperSet);
  bool associations = own && (mask & kCustomMaskBit);
  bool usersAndServer = associations;
  // For kind 2 the model needs bit 0x8000. Without it the user papers and spooler forms are left
  // out, while the custom forms still depend on the mask bit alone.
  if (request->kind == 2 && !(sheet->devmode->priv.pdModel.w[kMwFeatures28] & 0x8000)) usersAndServer = false;

  // On entry count is the room in the caller's array, on return the number of papers. A null
  // output makes this a pure counting call.
  WORD capacity = request->count;
  auto* ids = static_cast<WORD*>(c.out);
  // The output is one block: all ids first, then the name fields. The names start after the full
  // capacity, however few ids are filled; with a capacity of 10 they begin 20 bytes in.
  auto* names = ids ? reinterpret_cast<char(*)[kPaperEnumNameChars]>(ids + capacity) : nullptr;
  WORD count = 0;
  auto add = [&](WORD id, std::string_view name) {
    if (ids && count < capacity) {
      ids[count] = id;
      CopyField(names[count], kPaperEnumNameChars, std::string(name).c_str());
    }
    // Counts past the capacity as well, so the caller learns how much room it needs: with a
    // capacity of 10 and 14 papers, ten are stored and 14 is reported.
    ++count;
  };

  // The library is needed for names alone, so a counting call does not load it. If loading fails,
  // the standard papers are still listed, with empty names.
  HMODULE dialogs = ids ? LoadDialogLibrary(LOBYTE(sheet->modelWord38)) : nullptr;
  for (const auto& range : kStandardPaperRanges) {
    for (WORD id = range[0]; id <= range[1]; ++id) {
      DWORD bit = PaperIdToMaskBit(id);
      // Papers whose bit is not in the model's mask are passed over, and so is an id that yields
      // no bit at all.
      if (!(bit & mask)) continue;
      char name[kPaperEnumNameChars] = {};
      if (dialogs) CallLoadXlatedString(dialogs, 0, PaperMaskBitToStringId(bit), name, sizeof name);
      add(id, FieldText(name, sizeof name));
    }
  }
  if (dialogs) FreeLibrary(dialogs);

  // Takes over both lists and frees them, so they must not be used after the call. The names lie
  // one behind the other, each with its NUL, and the pointer steps over one per entry to stay
  // level with the ids.
  auto addList = [&](WORD n, WORD* listIds, char* listNames) {
    const char* name = listNames;
    for (WORD i = 0; i < n; ++i) {
      add(listIds ? listIds[i] : 0, name ? std::string_view(name) : std::string_view());
      if (name) name += strlen(name) + 1;
    }
    FreePaperList(listIds);
    FreePaperList(listNames);
  };
  WORD* listIds = nullptr;
  char* listNames = nullptr;
  // The order of these three blocks is the order in which the page sees the papers; when room runs
  // out, the later groups lose their entries first.
  if (usersAndServer) {
    WORD n = ListUserDefForms(sheet->printerNameA, &listIds, nullptr, &listNames);
    addList(n, listIds, listNames);
  }
  if (associations) {
    WORD n = ListUserAssocForms(sheet->printerNameA, sheet->printer, &listIds, nullptr, &listNames, sheet->devmode);
    addList(n, listIds, listNames);
  }
  if (usersAndServer) {
    WORD n = ListServerForms(sheet->printer, sheet->devmode, &listIds, nullptr, &listNames);
    addList(n, listIds, listNames);
  }
  request->count = count;
}

void GetPaperDescriptionOp(const Call& c) {
  auto* id = In<WORD>(c);
  // The output here is a description record, so there is no result WORD and a missing pointer ends
  // the call silently.
  if (!id || !c.out) return;
  GetPaperDescription(c.printer(), c.sheet->paperSet, *id, static_cast<PaperDescription*>(c.out),
                      LOBYTE(c.sheet->modelWord38));
}

// The input is the destination, and the output receives the record's size. With a null input only
// the size is answered, so a page can ask for it before it provides room for a whole
// DriverDevmode.
void GetSheetDevmodeOp(const Call& c) {
  if (auto* copy = In<DriverDevmode>(c)) {
    *copy = *c.sheet->devmode;
    // The settings are applied to the copy, so the page gets the current choices while the sheet's
    // own record stays unchanged.
    ApplySettingsBlock(c.sheet->settings, copy);
  }
  c.Answer(WORD(sizeof(DriverDevmode)));
}

// The position is the operation number, so entries must not be moved or left out. The null entries
// are 26 to 33, the profile operations, which CallBackAccess sends elsewhere before it reaches
// this table.
constexpr Operation kOperations[kCbaLastOperation + 1] = {
    ListMacrosOp,           ClearNamedTableOp,      SetCustomNameOp,         GetCustomNameOp,
    DeleteUserDefFormOp,    ListUserDefFormsOp,     SetUserDefFormOp,        GetUserDefFormOp,
    DeleteUserAssocFormOp,  ListUserAssocFormsOp,   SetUserAssocFormOp,      GetUserAssocFormOp,
    ListServerFormsOp,      OpenWatermarkTableOp,   CloseWatermarkTableOp,   AdvanceTableOp,
    GetWatermarkFieldsOp,   ListWatermarksOp,       SetWatermarkOp,          GetWatermarkOp,
    FindWatermarkIdOp,      DeleteCurrentTableRecordOp, SyncConfigPaperSourceOp, GetStandardPaperGeometryOp,
    CommitSettingsOp,       SetStatusMonitorSwitchOp, nullptr,               nullptr,
    nullptr,                nullptr,                nullptr,                 nullptr,
    nullptr,                nullptr,                ListPaperSizesOp,        GetPaperDescriptionOp,
    GetSheetDevmodeOp,
};

}  // namespace

extern "C" DWORD WINAPI CallBackAccess(SheetState* sheet, WORD operation, void* in, void* out) {
  // The pages call through this pointer type, so a changed signature must fail to compile here and
  // not at the call.
  static_assert(std::is_same_v<decltype(&CallBackAccess), PFN_CallBackAccess>);
  // The paper list's output is the caller's array, which may have no room at all, and the
  // paper description's a record of its own.
  WORD* result =
      operation != kCbaListPaperSizes && operation != kCbaGetPaperDescription ? static_cast<WORD*>(out) : nullptr;
  // Cleared ahead of the checks, so that a refused call also leaves 0 and not the caller's old
  // value.
  if (result) *result = 0;
  bool profile = operation >= kCbaFirstProfileOperation && operation <= kCbaLastProfileOperation;
  // The upper bound protects the index into kOperations. Profile callers read the return value as
  // a result code, so a refusal needs its own code there, while the others get 0.
  if (!IsValidSheetState(sheet) || operation > kCbaLastOperation) return profile ? kProfileUnavailable : 0;
  // The profile operations answer through the call's result; their result WORD stays 0.
  if (profile) return ProfileOperation(sheet, operation, static_cast<ProfileRequest*>(in), out);
  kOperations[operation](Call{sheet, in, out, result});
  return 0;
}

// Gathers the sheet's tables and removes them from the map under the lock, then closes them after
// it is released. Tables of other sheets stay open.
void CloseSheetTables(const SheetState* sheet) {
  std::map<PrinterDataTable*, const SheetState*> left;
  {
    std::lock_guard<std::mutex> lock(g_tablesMutex);
    for (auto it = g_openTables.begin(); it != g_openTables.end();) {
      if (it->second == sheet) {
        left.insert(*it);
        // erase returns the next entry; the iterator to the removed one may not be advanced.
        it = g_openTables.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (const auto& entry : left) CloseWatermarkTable(entry.first);
}
