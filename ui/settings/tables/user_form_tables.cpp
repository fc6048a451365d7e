// The paper tables: user-defined papers ("UserDefForms", ids 512 to 519) and custom forms
// ("UserAssocForms", ids 640 to 671), which tie a paper to the overlays and watermarks of
// its two sides. A new paper or form takes the lowest id of its range that the first
// records (as many as the range holds) do not use.
#include <ui/settings/tables/typed_tables.h>

#include <ui/settings/papers/paper_format.h>
#include <ui/settings/papers/server_forms.h>
#include <ui/settings/tables/table_access.h>

#include <cstring>
#include <string>

using namespace table_access;

namespace {

// Stores, deletes, reads and lists two kinds of record. Adds, deletes and single-record reads hold
// the table in a ScopedTable, whose destructor closes it and so writes changes back. An add picks
// an id when given 0, deletes the records that share its id or name, then appends the new one, and
// drops the whole change if the append fails. The Set and Store functions turn into an add or a
// delete depending on whether a name and a body were given. Lookups leave the cursor on the found
// record, and the field reads or deletion that follow depend on it.
enum UserDefFormKey : WORD { kId = 1, kName, kBasePaper, kFlags, kWidth, kHeight, kMargins };
// Equals the last key, kMargins; RecordIsWhole checks keys 1 up to this count, so a new field must
// raise it too.
constexpr int kUserDefFormFields = 7;
constexpr int kUserAssocFormFields = 12;
// Gives 519 - 512 + 1 = 8 here and 671 - 640 + 1 = 32 for custom forms.
constexpr int kUserDefFormRecords = kUserDefFormLastId - kUserDefFormFirstId + 1;
constexpr int kUserAssocFormRecords = kUserAssocFormLastId - kUserAssocFormFirstId + 1;

// Field keys of a custom form's four attachments: the name, then its flag.
constexpr WORD kAttachmentNameKey[4] = {5, 7, 9, 11};

// 1/1200 inch to 0.1 mm, rounded as the platform's multiply-divide rounds.
INT TenthsOfMillimetre(WORD length) { return INT((DWORD(length) * 254 + 600) / 1200); }

// The order here must match kAttachmentNameKey and the slots of UserAssocFormOut, since all three
// are indexed by the same i. The caller keeps i within 0 to 3. The result refers into `form` and
// lives no longer than it does.
const CustomFormAttachment& Attachment(const CustomFormBody& form, int i) {
  const CustomFormAttachment* all[] = {&form.frontOverlay, &form.backOverlay, &form.frontWatermark,
                                       &form.backWatermark};
  return *all[i];
}

// Adding const selects the overload above; without it this function would call itself. Casting
// const away again is valid because `form` was passed as non-const.
CustomFormAttachment& Attachment(CustomFormBody& form, int i) {
  return const_cast<CustomFormAttachment&>(Attachment(const_cast<const CustomFormBody&>(form), i));
}

// Whether the record with `id` of the table has every field from 1 to `fields`.
bool RecordIsWhole(const char* printer, const char* tableName, WORD id, int fields) {
  ScopedTable table(printer, tableName);
  PrinterDataTable* t = table.get();
  for (WORD more = TableFirstRecord(t); more; more = TableNextRecord(t)) {
    WORD stored;
    // A record without an id field is passed over, like one with another id.
    if (!TableGetWordField(t, 1, &stored) || stored != id) continue;
    // The first record with the id settles the answer: if it lacks a field the result is false,
    // even if a later record has the same id.
    for (WORD key = 1; key <= fields; ++key)
      if (!TableGetField(t, key, nullptr)) return false;
    return true;
  }
  return false;
}

}  // namespace

// --- user-defined papers ---

PrinterDataTable* OpenUserDefFormsTable(const char* printer) { return OpenPrinterDataTable(printer, kUserDefFormsTable); }

WORD GetUserDefFormFields(PrinterDataTable* table, const BYTE** id, const BYTE** name, const BYTE** basePaper,
                          const BYTE** flags, const BYTE** width, const BYTE** height, const BYTE** margins) {
  // The slots carry no keys, so their order must follow keys 1 to 7.
  const BYTE** const slots[] = {id, name, basePaper, flags, width, height, margins};
  return GetFieldAddresses(table, slots, kUserDefFormFields);
}

WORD AddUserDefFormRecord(const char* printer, WORD id, const char* name, WORD basePaper, WORD flags, WORD width,
                          WORD height, WORD marginsLength, const void* margins) {
  ScopedTable table(printer, kUserDefFormsTable);
  if (!table) return kTableNotStored;
  // The id is chosen before the old record of the same name is deleted, so that record's id still
  // counts as used. With "A" stored as 512 alone, adding "A" with id 0 stores it as 513. A full
  // range is also reported ahead of a missing name or margins.
  if (id == 0) {
    id = LowestUnusedIdIn(table.get(), kUserDefFormFirstId, kUserDefFormLastId, kUserDefFormRecords);
    if (!id) return kTableFull;
  }
  if (IsEmpty(name) || !margins) return kTableNotStored;
  // Up to two records go, which keeps ids and names unique. With {513, "A"} and {514, "B"} stored,
  // adding 513 as "B" removes both.
  DeleteFirstWithId(table.get(), id);
  DeleteFirstWithName(table.get(), name);
  RecordBuilder record;
  record.Word(kId, id);
  record.Text(kName, name);
  record.Word(kBasePaper, basePaper);
  record.Word(kFlags, flags);
  record.Word(kWidth, width);
  record.Word(kHeight, height);
  record.Bytes(kMargins, margins, marginsLength);
  if (record.AppendTo(table.get())) return kTableStored;
  // The deletions above have already changed the open table; without this the destructor would
  // write it back with the replaced records gone.
  table.Discard();
  return kTableNotStored;
}

WORD DeleteUserDefFormRecord(const char* printer, WORD id, const char* name) {
  ScopedTable table(printer, kUserDefFormsTable);
  // With false, 0xFFFF is compared as an ordinary id. Id 0 with a null name matches the first
  // record, so callers that mean "nothing" must not get here.
  if (!FindRecord(table.get(), id, name, false)) return 0;
  TableDeleteRecord(table.get());
  return 1;
}

WORD SetUserDefFormRecord(const char* printer, WORD id, const char* name, WORD basePaper, WORD flags, WORD width,
                          WORD height, WORD marginsLength, const void* margins) {
  if (!IsEmpty(name) && margins)
    return AddUserDefFormRecord(printer, id, name, basePaper, flags, width, height, marginsLength, margins);
  // The guard keeps id 0 without a name from deleting the first record. An empty name becomes null
  // because null means any name, while an empty one would be compared as text.
  if (id != 0 || !IsEmpty(name)) DeleteUserDefFormRecord(printer, id, IsEmpty(name) ? nullptr : name);
  return 1;
}

WORD StoreUserDefFormDefinition(const char* printer, WORD id, const PaperDescription* paper) {
  if (!paper) {
    // Id 0 would match any record, so it deletes nothing.
    if (id) DeleteUserDefFormRecord(printer, id, nullptr);
    return 1;
  }
  // The name field may fill its array without a NUL; the copy supplies the one c_str() needs. An
  // empty name makes the call below delete by id instead of storing.
  std::string name(FieldText(paper->name, sizeof paper->name));
  return SetUserDefFormRecord(printer, id, name.c_str(), paper->paperId, paper->flags, paper->width, paper->height,
                              sizeof paper->variants, paper->variants);
}

WORD GetUserDefFormRecord(const char* printer, WORD id, TextSlot outName, WORD* basePaper, WORD* flags,
                          WORD* width, WORD* height, WORD marginsLength, void* margins) {
  ScopedTable table(printer, kUserDefFormsTable);
  PrinterDataTable* t = table.get();
  // With true, both 0 and 0xFFFF read the first record.
  if (!FindRecord(t, id, nullptr, true)) return 0;
  // Slots are filled as the fields are found, so a 0 returned for a later absent field leaves the
  // earlier slots already written.
  if (outName.buffer && !CopyText(t, kName, outName)) return 0;
  const struct {
    WORD key;
    WORD* out;
  } words[] = {{kBasePaper, basePaper}, {kFlags, flags}, {kWidth, width}, {kHeight, height}};
  for (const auto& word : words)
    if (word.out && !TableGetWordField(t, word.key, word.out)) return 0;
  if (margins) {
    const BYTE* data;
    WORD length;
    if (!TableGetFieldData(t, kMargins, &data, &length)) return 0;
    // The shorter length wins: 32 stored bytes read into a 16-byte buffer copy 16. When fewer are
    // stored, the rest of the buffer keeps its contents.
    memcpy(margins, data, length < marginsLength ? length : marginsLength);
  }
  return 1;
}

WORD ListUserDefForms(const char* printer, WORD** ids, PaperSizeEntry** sizes, char** names) {
  ListSlots slots;
  slots.ids = ids;
  slots.sizes = sizes;
  slots.names = names;
  return ListRecords(printer, kUserDefFormsTable, slots, [](PrinterDataTable* t, ListedRecord* record) {
    // An absent field leaves its 0, so the paper is still listed, with a zero dimension.
    WORD width = 0, height = 0;
    TableGetWordField(t, kWidth, &width);
    TableGetWordField(t, kHeight, &height);
    // A width of 10200 (8.5 inches) gives (10200 * 254 + 600) / 1200 = 2159, that is 215.9 mm.
    record->size = {TenthsOfMillimetre(width), TenthsOfMillimetre(height)};
  });
}

WORD FindUserDefFormId(const char* printer, const char* name) { return FindIdByName(printer, kUserDefFormsTable, name); }

WORD NextFreeUserDefFormId(const char* printer) {
  ScopedTable table(printer, kUserDefFormsTable);
  // A table that cannot be opened gives the same 0 as a full range. The id found is not reserved.
  if (!table) return 0;
  return LowestUnusedIdIn(table.get(), kUserDefFormFirstId, kUserDefFormLastId, kUserDefFormRecords);
}

// --- custom forms ---

PrinterDataTable* OpenUserAssocFormsTable(const char* printer) {
  return OpenPrinterDataTable(printer, kUserAssocFormsTable);
}

WORD GetUserAssocFormFields(PrinterDataTable* table, const UserAssocFormFieldSlots& slots) {
  return GetFieldAddresses(table, slots.fields, kUserAssocFormFields);
}

WORD AddUserAssocFormRecord(const char* printer, WORD id, const CustomFormBody& form) {
  ScopedTable table(printer, kUserAssocFormsTable);
  if (!table) return kTableNotStored;
  if (id == 0) {
    id = LowestUnusedIdIn(table.get(), kUserAssocFormFirstId, kUserAssocFormLastId, kUserAssocFormRecords);
    if (!id) return kTableFull;
  }
  std::string name(FieldText(form.name, sizeof form.name));
  if (name.empty()) return kTableNotStored;
  DeleteFirstWithId(table.get(), id);
  DeleteFirstWithName(table.get(), name.c_str());
  RecordBuilder record;
  record.Word(1, id);
  record.Text(2, std::string_view(name));
  record.Word(3, form.paperId);
  record.Word(4, form.paperType);
  // Each attachment takes two consecutive keys: i = 2, the front watermark, uses 9 for its name
  // and 10 for its flag. With the four fields above this makes 12, all that RecordBuilder has room
  // for.
  for (int i = 0; i < 4; ++i) {
    const CustomFormAttachment& attachment = Attachment(form, i);
    // An unused attachment is stored as an empty text rather than left out, because RecordIsWhole
    // and ReadCustomFormDefinition need the field to exist.
    record.Text(kAttachmentNameKey[i], FieldText(attachment.name, sizeof attachment.name));
    record.Word(kAttachmentNameKey[i] + 1, attachment.flag);
  }
  if (record.AppendTo(table.get())) return kTableStored;
  table.Discard();
  return kTableNotStored;
}

WORD DeleteUserAssocFormRecord(const char* printer, WORD id, const char* name) {
  ScopedTable table(printer, kUserAssocFormsTable);
  if (!FindRecord(table.get(), id, name, false)) return 0;
  TableDeleteRecord(table.get());
  return 1;
}

WORD SetUserAssocFormRecord(const char* printer, WORD id, const CustomFormBody& form) {
  std::string name(FieldText(form.name, sizeof form.name));
  if (!name.empty()) return AddUserAssocFormRecord(printer, id, form);
  // A form without a name can only be deleted by id; id 0 is held back as it would match the first
  // form.
  if (id != 0) DeleteUserAssocFormRecord(printer, id, nullptr);
  return 1;
}

WORD StoreCustomFormDefinition(const char* printer, WORD id, const CustomFormBody* form) {
  if (form) return SetUserAssocFormRecord(printer, id, *form);
  if (id) DeleteUserAssocFormRecord(printer, id, nullptr);
  return 1;
}

WORD GetUserAssocFormRecord(const char* printer, WORD id, const UserAssocFormOut& out) {
  ScopedTable table(printer, kUserAssocFormsTable);
  PrinterDataTable* t = table.get();
  if (!FindRecord(t, id, nullptr, true)) return 0;
  if (out.name.buffer && !CopyText(t, 2, out.name)) return 0;
  if (out.paperId && !TableGetWordField(t, 3, out.paperId)) return 0;
  if (out.paperType && !TableGetWordField(t, 4, out.paperType)) return 0;
  for (int i = 0; i < 4; ++i) {
    if (out.attachmentNames[i].buffer && !CopyText(t, kAttachmentNameKey[i], out.attachmentNames[i])) return 0;
    if (out.attachmentFlags[i] && !TableGetWordField(t, kAttachmentNameKey[i] + 1, out.attachmentFlags[i]))
      return 0;
  }
  return 1;
}

WORD ReadCustomFormDefinition(const char* printer, WORD id, CustomFormBody* form) {
  if (!form) return 0;
  // Reading into a local body leaves the caller's form untouched when a field is missing.
  CustomFormBody read{};
  UserAssocFormOut out;
  out.name = {read.name, sizeof read.name};
  out.paperId = &read.paperId;
  out.paperType = &read.paperType;
  for (int i = 0; i < 4; ++i) {
    CustomFormAttachment& attachment = Attachment(read, i);
    out.attachmentNames[i] = {attachment.name, sizeof attachment.name};
    out.attachmentFlags[i] = &attachment.flag;
  }
  if (!GetUserAssocFormRecord(printer, id, out)) return 0;
  *form = read;
  return 1;
}

WORD ListUserAssocForms(const char* printer, HANDLE printerHandle, WORD** ids, PaperSizeEntry** sizes, char** names,
                        const DriverDevmode* devmode) {
  ListSlots slots;
  slots.ids = ids;
  slots.sizes = sizes;
  slots.names = names;
  // Left empty when no sizes can be worked out, which spares a paper lookup for each form.
  DescribeRecord describe;
  // The size of the paper each form prints on, at 1200 dpi in the record's orientation
  // and variant, given upright.
  if (sizes && devmode)
    describe = [=](PrinterDataTable*, ListedRecord* record) {
      PaperFormat format;
      SHORT orientation = devmode->pub.dmOrientation;
      // On failure the form stays in the list with its size at 0 by 0.
      if (!GetPaperFormat(printer, printerHandle, &format, devmode, SHORT(record->id), orientation,
                          devmode->priv.pdAlternateFormat, 1200, 0))
        return;
      INT width = TenthsOfMillimetre(format.resolvedPaperWidth), height = TenthsOfMillimetre(format.resolvedPaperHeight);
      // A landscape result of 2794 by 2159 is swapped to 2159 by 2794.
      record->size = orientation == DMORIENT_LANDSCAPE ? PaperSizeEntry{height, width} : PaperSizeEntry{width, height};
    };
  return ListRecords(printer, kUserAssocFormsTable, slots, describe);
}

WORD FindUserAssocFormId(const char* printer, const char* name) {
  return FindIdByName(printer, kUserAssocFormsTable, name);
}

WORD NextFreeUserAssocFormId(const char* printer) {
  ScopedTable table(printer, kUserAssocFormsTable);
  if (!table) return 0;
  return LowestUnusedIdIn(table.get(), kUserAssocFormFirstId, kUserAssocFormLastId, kUserAssocFormRecords);
}

WORD FormIdExists(const char* printer, const DriverDevmode* devmode, WORD id, HANDLE printerHandle) {
  // The temporary ServerForms lasts until the end of this statement, so the result of ById is
  // tested here and not kept.
  if (id >= kSpoolerFormFirstId) return ServerForms(printerHandle, devmode).ById(id) ? 1 : 0;
  if (id >= kUserAssocFormFirstId && id <= kUserAssocFormLastId)
    return RecordIsWhole(printer, kUserAssocFormsTable, id, kUserAssocFormFields) ? 1 : 0;
  // The custom form range lies inside this one, so it has to be tested first. What remains is 512
  // to 639 and 672 to 895.
  if (id >= kUserDefFormFirstId && id < kSpoolerFormFirstId)
    return RecordIsWhole(printer, kUserDefFormsTable, id, kUserDefFormFields) ? 1 : 0;
  return 0;
}
