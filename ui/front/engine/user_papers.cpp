// The printer's user papers and custom forms in the engine's tree: one node per record
// under \PrinterSpec\Paper\UserPapers and \PrinterSpec\Paper\CustomForms, each field
// moved between node and record, and the add and delete procedures.
#include <ui/front/engine/handlers.h>
#include <ui/front/engine/node_access.h>
#include <ui/settings/locale_checks.h>
#include <ui/settings/papers/paper_format.h>
#include <ui/settings/tables/typed_tables.h>
#include <win/kernel.h>

#include <cstring>
#include <functional>
#include <string>

namespace ui_engine {
namespace {

// Keeps the tree nodes of user papers and custom forms in step with the records stored under the
// printer's name. Populating walks the id range and clones a template for each record found,
// writing the record's id into the new node's own value. Later requests on a field read that id
// back from the owning node, load the record, and show or change one field of it. The add
// procedures build a record from their own child nodes, store it, and only then add its node; the
// delete procedure goes from the chosen option to the node and its id. UserPaperCode sorts the
// request codes to these functions.
constexpr WORD kUserPaperKind = 768;
// Set in a paper's flags for millimetres and clear for inches. It only chooses the unit shown;
// width and height are stored in 1/1200 inch either way.
constexpr WORD kMillimetres = 0x1000;
constexpr size_t kNameBytes = 63;  // the records' 64-byte name fields

// A working copy of one stored paper. The name starts as zeros, so 63 bytes of text still end in a
// zero.
struct UserPaper {
  char name[kNameBytes + 1] = {};
  WORD kind = kUserPaperKind, flags = 0, width = 0, height = 0;
  PaperVariantMargins margins[4] = {};
};

// These ranges keep an id read from a node from reaching the wrong table: both kinds of node hold
// their id as a plain word.
bool UserPaperId(WORD id) { return id >= kUserDefFormFirstId && id <= kUserDefFormLastId; }
bool CustomFormId(WORD id) { return id >= kUserAssocFormFirstId && id <= kUserAssocFormLastId; }

std::u16string Wide(const char* text) {
  // With a length of -1 the count includes the terminating zero, which the resize below drops:
  // "A4" gives 3 and ends as 2 characters.
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (n <= 0) return {};
  std::u16string wide(size_t(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), n);
  wide.resize(size_t(n - 1));
  return wide;
}

// The ANSI text of a node's string when it fits `limit` bytes; longer ones are refused.
bool ReadFixed(NodeValue* value, char* out, size_t limit) {
  const WCHAR* text = nullptr;
  if (ReadString(value, &text) != kUiDone) return false;
  // Measured first, so that a refused text leaves `out` as it was. The count includes the zero, so
  // with a limit of 63 the largest accepted count is 64.
  int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0 || size_t(n - 1) > limit) return false;
  // `out` must hold limit + 1 bytes. Clearing all of it lets callers copy the whole name field
  // into a record without stale bytes behind the text.
  memset(out, 0, limit + 1);
  WideCharToMultiByte(CP_ACP, 0, text, -1, out, n, nullptr, nullptr);
  return true;
}

// Opens the value only for the length of the write. It is closed afterwards whatever its state was
// before, so a value meant to stay writable should not go through here.
void Protected(NodeValue* value, const std::function<void()>& write) {
  if (!value) return;
  value->table->SetWritable(value, TRUE);
  write();
  value->table->SetWritable(value, FALSE);
}

// A null `child` means the node's own value; a child that the template lacks is skipped silently.
void SetTyped(SettingsNode* node, const char16_t* child, const TypedValue& v) {
  SettingsNode* leaf = child ? Select(node, child) : node;
  if (leaf) Protected(ValueOf(leaf), [&] { leaf->table->SetValue(leaf, &v); });
}
void SetText(SettingsNode* node, const char16_t* child, const WCHAR* text) {
  TypedValue v{};
  v.type = kTypedString;
  v.text = text;
  SetTyped(node, child, v);
}
void SetNumber(SettingsNode* node, const char16_t* child, DWORD type, DWORD number) {
  TypedValue v{};
  v.type = type;
  v.number = number;
  // A word value is also put into its own member, cut to 16 bits.
  if (type == kTypedWord) v.word = WORD(number);
  SetTyped(node, child, v);
}

// A clone of `templ` named "_" + name under `collection`; nothing when either is
// missing or the collection already has that child.
SettingsNode* AddNamedNode(SettingsNode* root, const char16_t* collectionPath, const char16_t* templatePath,
                           const std::u16string& name) {
  SettingsNode* collection = Select(root, collectionPath);
  SettingsNode* templ = Select(root, templatePath);
  std::u16string nodeName = u"_" + name;
  // The name is the key within a collection: a second record of the same name gets no node, and
  // populating again leaves the nodes already there alone.
  if (!collection || !templ || name.empty() || Select(collection, nodeName.c_str())) return nullptr;
  SettingsNode* node = templ->table->Clone(templ);
  if (!node) return nullptr;
  // The clone still bears the template's name, so it is renamed before it joins the collection,
  // where lookups go by name.
  node->table->SetName(node, nodeName.c_str());
  NodeCollection* children = collection->table->Children(collection);
  if (children) {
    children->table->Append(children, node);
    children->table->Release(children);
  }
  node->table->Notify(node, 5, node, -1);
  node->table->Notify(node, 6, node, -1);
  // resId holds the plain name and the node name the prefixed one: a paper "Card" becomes node
  // "_Card" with resId "Card".
  SetText(node, u"resId", name.c_str());
  return node;
}

// The paper size factor of the tree's master units: 1200 / units, when the units divide
// 1200; 0 when they are missing, 0 or do not.
WORD MasterUnitFactor(SettingsNode* node) {
  SettingsNode* units = Select(node, u"\\DeviceContext\\MasterUnits");
  TypedValue probe{};
  if (!units || !units->table->GetValue(units, &probe)) return 0;
  NodeValue* value = ValueOf(units);
  DWORD perInch = 0;
  value->table->GetBinary(value, &perInch);
  // The zero test has to come before the remainder. 600 units give a factor of 2, so a record's
  // 10200 is shown as 5100; 1000 units do not divide 1200 and give 0.
  if (perInch == 0 || perInch > 1200 || 1200 % perInch) return 0;
  return WORD(1200 / perInch);
}

WORD Extent(WORD size, WORD margin) {
  // Signed arithmetic lets margins wider than the paper give a negative extent, which becomes 0.
  // Others are rounded down to a multiple of 4: size 5100 with margin 101 leaves 4898, stored as
  // 4896.
  LONG extent = LONG(size) - 2 * LONG(margin);
  return extent > 0 ? WORD(extent & ~3) : 0;
}

// Entries 0 and 2 are portrait (across = width), 1 and 3 landscape (across = height).
void RecomputeExtents(UserPaper& p, bool width) {
  for (int i = 0; i < 4; ++i) {
    PaperVariantMargins& m = p.margins[i];
    bool portrait = i % 2 == 0;
    if (width) {
      if (portrait)
        m.printableWidth = Extent(p.width, m.leftMargin);
      else
        m.printableHeight = Extent(p.width, m.topMargin);
    } else {
      if (portrait)
        m.printableHeight = Extent(p.height, m.topMargin);
      else
        m.printableWidth = Extent(p.height, m.leftMargin);
    }
  }
}

// The id is checked before the table is asked, so any word found in a node may be passed.
bool ReadUserPaper(SheetState* sheet, WORD id, UserPaper* p) {
  if (!UserPaperId(id)) return false;
  return GetUserDefFormRecord(sheet->printerNameA, id, {p->name, sizeof p->name}, &p->kind, &p->flags, &p->width,
                              &p->height, sizeof p->margins, p->margins) == 1;
}

// Writes the whole record, so `p` has to come from ReadUserPaper, or be filled completely, for the
// fields not being changed to survive.
void StoreUserPaper(SheetState* sheet, WORD id, const UserPaper& p) {
  SetUserDefFormRecord(sheet->printerNameA, id, p.name, p.kind, p.flags, p.width, p.height, sizeof p.margins,
                       p.margins);
}

SettingsNode* AddUserPaperNode(SettingsNode* root, const UserPaper& p, WORD id, WORD factor) {
  SettingsNode* node =
      AddNamedNode(root, u"\\PrinterSpec\\Paper\\UserPapers", u"\\Templates\\UserPaper", Wide(p.name));
  if (!node) return nullptr;
  // Without a factor the stored size is shown unconverted, so that the paper still appears in the
  // tree.
  SetNumber(node, u"xPhy", kTypedLong, factor ? p.width / factor : p.width);
  SetNumber(node, u"yPhy", kTypedLong, factor ? p.height / factor : p.height);
  // The id goes into the node's own value; UserPaperField and DeleteChosen find the record by it.
  SetNumber(node, nullptr, kTypedWord, id);
  return node;
}

// --- user papers -----------------------------------------------------------------------

DWORD PopulateUserPapers(const Call& call) {
  if (call.operation != kUiPopulate) return kUiInvalidArgument;
  SettingsNode* root = call.node->table->Root(call.node);
  if (!root) return kUiNotDone;
  WORD factor = MasterUnitFactor(root);
  // The whole range is tried because deleted papers leave gaps in the ids.
  for (WORD id = kUserDefFormFirstId; id <= kUserDefFormLastId; ++id) {
    UserPaper p;
    if (ReadUserPaper(call.sheet, id, &p)) AddUserPaperNode(root, p, id, factor);
  }
  return kUiDone;
}

DWORD UserPaperField(const Call& call) {
  if (call.operation != kUiLoad && call.operation != kUiStore) return kUiInvalidArgument;
  WORD id = 0;
  UserPaper p;
  // The field's parent is the paper node and its value the id. When there is no id or no such
  // record, a store still refreshes the changed flag before it is turned down.
  if (ReadWord(ValueOf(ParentOf(call.node)), &id) != kUiDone || !ReadUserPaper(call.sheet, id, &p)) {
    if (call.operation == kUiStore) UpdateSettingsChanged(call);
    return kUiNotDone;
  }
  WORD factor = MasterUnitFactor(call.node);
  if (call.operation == kUiLoad) {
    switch (call.code) {
      case 4000: return WriteString(call.value, Wide(p.name).c_str());
      case 4010:
      case 4020:
        // A size cannot be converted without a factor, so the field is left unanswered rather than
        // shown in the wrong unit.
        if (!factor) return kUiNotDone;
        return WriteLong(call.value, LONG((call.code == 4010 ? p.width : p.height) / factor));
      default: return SelectOptionByName(call.node, p.flags & kMillimetres ? u"mm" : u"inches");
    }
  }
  bool changed = false;
  switch (call.code) {
    case 4000: {
      char name[kNameBytes + 1];
      // Another paper's name stays that paper's.
      if (ReadFixed(call.value, name, kNameBytes) && name[0]) {
        WORD holder = FindUserDefFormId(call.sheet->printerNameA, name);
        // 0 means that no paper has the name; finding this paper's own id allows a store of its
        // unchanged name.
        if (holder == 0 || holder == id) {
          memcpy(p.name, name, sizeof name);
          changed = true;
        }
      }
      break;
    }
    case 4010:
    case 4020: {
      LONG size = 0;
      // The product must fit the record's WORD: with a factor of 2 a size of 32767 gives 65534 and
      // is taken, while 32768 gives 65536 and is refused.
      if (factor && ReadLong(call.value, &size) == kUiDone && size > 0 && LONG(factor) * size <= 0xFFFF) {
        (call.code == 4010 ? p.width : p.height) = WORD(factor * size);
        // The printable extents are stored with the record, so they have to follow the new size
        // before it is written.
        RecomputeExtents(p, call.code == 4010);
        changed = true;
      }
      break;
    }
    default: {
      SettingsNode* option = nullptr;
      if (ReadSelected(call.value, &option) == kUiDone) {
        // Any option not named "inches" counts as millimetres. Only that one bit changes; the
        // other flags are kept.
        p.flags = Text(NameOf(option)) == u"inches" ? WORD(p.flags & ~kMillimetres) : WORD(p.flags | kMillimetres);
        changed = true;
      }
      break;
    }
  }
  // A refused value leaves the stored record untouched, but the changed flag is refreshed in both
  // cases.
  if (changed) StoreUserPaper(call.sheet, id, p);
  UpdateSettingsChanged(call);
  // Stores answer kUiNotDone even after the record was written, so the answer does not tell
  // whether the value was accepted.
  return kUiNotDone;
}

DWORD AddUserPaper(const Call& call) {
  if (call.operation != kUiAction) return kUiInvalidArgument;
  UserPaper p;
  WORD kind = 0;
  // The standard geometry supplies the starting name, size, flags and margins. The procedure's
  // child nodes then replace what they hold, and a missing child leaves its standard value.
  GetStandardPaperGeometry(call.sheet->paperSet, kUserPaperKind, p.name, sizeof p.name, &kind, &p.flags, &p.width,
                           &p.height, p.margins, BYTE(call.sheet->modelWord38));
  // The kind reported by the geometry call goes into a local and is dropped; a user paper is
  // stored with this fixed kind.
  p.kind = kUserPaperKind;
  WORD factor = MasterUnitFactor(call.node);
  if (!factor) return kUiNotDone;
  if (SettingsNode* name = Select(call.node, u"resId"))
    if (!ReadFixed(ValueOf(name), p.name, kNameBytes)) return kUiNotDone;
  for (bool width : {true, false}) {
    SettingsNode* size = Select(call.node, width ? u"xPhy" : u"yPhy");
    LONG value = 0;
    if (!size) continue;
    // Unlike a missing child, a size that is present but unreadable, not positive or too large
    // stops the whole procedure before anything is stored.
    if (ReadLong(ValueOf(size), &value) != kUiDone || value <= 0 || LONG(factor) * value > 0xFFFF) return kUiNotDone;
    (width ? p.width : p.height) = WORD(factor * value);
  }
  if (SettingsNode* units = Select(call.node, u"Units")) {
    SettingsNode* option = nullptr;
    if (ReadSelected(ValueOf(units), &option) != kUiDone) return kUiNotDone;
    p.flags = Text(NameOf(option)) == u"inches" ? WORD(p.flags & ~kMillimetres) : WORD(p.flags | kMillimetres);
  }
  // Both dimensions may have been replaced above, and each call covers only one of them.
  RecomputeExtents(p, true);
  RecomputeExtents(p, false);
  // A name another paper holds would replace it: nothing is added, as the custom paper
  // dialog refuses it; the new paper takes a free id first and is stored under it.
  if (!p.name[0] || FindUserDefFormId(call.sheet->printerNameA, p.name)) return kUiNotDone;
  WORD id = NextFreeUserDefFormId(call.sheet->printerNameA);
  if (!UserPaperId(id)) return kUiNotDone;
  // The node is added only once the table has taken the record, so the tree does not show a paper
  // that was not stored.
  if (AddUserDefFormRecord(call.sheet->printerNameA, id, p.name, p.kind, p.flags, p.width, p.height,
                           sizeof p.margins, p.margins) != kTableStored)
    return kUiNotDone;
  AddUserPaperNode(call.node->table->Root(call.node), p, id, factor);
  return kUiNotDone;
}

// Deletes the record of the collection's child named by the option chosen in `chooser`
// and removes the child; only the child's own id is deleted.
void DeleteChosen(const Call& call, const char16_t* chooser, const char16_t* collectionPath,
                  bool (*validId)(WORD), WORD (*remove)(const char*, WORD, const char*)) {
  SettingsNode* option = nullptr;
  if (ReadSelected(ValueOf(Select(call.node, chooser)), &option) != kUiDone) return;
  // The chooser's options bear the same names as the nodes in the collection, prefix included, so
  // the two names are compared as they are.
  std::u16string name = Text(NameOf(option));
  SettingsNode* collection = Select(call.node, collectionPath);
  NodeCollection* children = collection ? collection->table->Children(collection) : nullptr;
  if (!children) return;
  for (children->table->First(children); children->table->Valid(children); children->table->Next(children)) {
    SettingsNode* child = children->table->Current(children);
    if (Text(NameOf(child)) != name) continue;
    WORD id = 0;
    // A child whose value is not an id of the expected range is left in place, together with its
    // record.
    if (ReadWord(ValueOf(child), &id) == kUiDone && validId(id)) {
      remove(call.sheet->printerNameA, id, nullptr);
      children->table->RemoveCurrent(children);
    }
    // The walk ends at the first match, so the iterator is not moved again after its current child
    // was removed. Leaving by break still reaches the Release below.
    break;
  }
  children->table->Release(children);
}

// --- custom forms ------------------------------------------------------------------------

bool ReadForm(SheetState* sheet, WORD id, CustomFormBody* form) {
  // Cleared first, so a form that cannot be read is all zeros rather than the caller's
  // uninitialised memory.
  memset(form, 0, sizeof *form);
  return CustomFormId(id) && ReadCustomFormDefinition(sheet->printerNameA, id, form) == 1;
}

// Copies the size of the chosen paper option to the form node, which has size fields of its own.
// It must run after the option was selected; a dimension the option lacks keeps its old value.
void CopyPaperSize(SettingsNode* form) {
  SettingsNode* size = Select(form, u"FormPaperSize");
  SettingsNode* option = nullptr;
  if (ReadSelected(ValueOf(size), &option) != kUiDone) return;
  for (const char16_t* child : {u"xPhy", u"yPhy"}) {
    LONG value = 0;
    if (ReadLong(ValueOf(Select(option, child)), &value) == kUiDone) SetNumber(form, child, kTypedLong, DWORD(value));
  }
}

SettingsNode* AddCustomFormNode(SettingsNode* root, const CustomFormBody& form, WORD id) {
  SettingsNode* node =
      AddNamedNode(root, u"\\PrinterSpec\\Paper\\CustomForms", u"\\Templates\\CustomForm", Wide(form.name));
  if (!node) return nullptr;
  SetNumber(node, nullptr, kTypedWord, id);
  // Selecting the paper comes before CopyPaperSize, which reads the selected option and would
  // otherwise copy the template's paper size.
  if (SettingsNode* size = Select(node, u"FormPaperSize")) SelectOptionByValue(size, form.paperId);
  CopyPaperSize(node);
  return node;
}

DWORD PopulateCustomForms(const Call& call) {
  if (call.operation != kUiPopulate) return kUiInvalidArgument;
  SettingsNode* root = call.node->table->Root(call.node);
  if (!root) return kUiNotDone;
  for (WORD id = kUserAssocFormFirstId; id <= kUserAssocFormLastId; ++id) {
    CustomFormBody form;
    if (ReadForm(call.sheet, id, &form)) AddCustomFormNode(root, form, id);
  }
  return kUiDone;
}

// Codes come in pairs, the lower for the attachment's flag and the higher for its name: 4130 and
// 4140 both lead to the front overlay. The default stands for 4190 and 4200, so callers must deal
// with 4100, 4110 and 4120 before asking.
CustomFormAttachment* Attachment(CustomFormBody& f, DWORD code) {
  switch (code) {
    case 4130:
    case 4140: return &f.frontOverlay;
    case 4150:
    case 4160: return &f.backOverlay;
    case 4170:
    case 4180: return &f.frontWatermark;
    default: return &f.backWatermark;
  }
}

bool NameField(DWORD code) { return code == 4140 || code == 4160 || code == 4180 || code == 4200; }

DWORD CustomFormField(const Call& call) {
  if (call.operation != kUiLoad && call.operation != kUiStore) return kUiInvalidArgument;
  // A name field lies one level deeper than the others, under its attachment's node, so the form
  // that holds the id is its grandparent.
  SettingsNode* owner = NameField(call.code) ? ParentOf(ParentOf(call.node)) : ParentOf(call.node);
  WORD id = 0;
  CustomFormBody form;
  if (ReadWord(ValueOf(owner), &id) != kUiDone || !ReadForm(call.sheet, id, &form)) {
    if (call.operation == kUiStore) UpdateSettingsChanged(call);
    return kUiNotDone;
  }
  // Watermark options are matched by their wmId child and overlay options by resId. The same key
  // serves loading and storing, so a stored name finds its option again.
  const char16_t* key = call.code == 4180 || call.code == 4200 ? u"wmId" : u"resId";
  if (call.operation == kUiLoad) {
    switch (call.code) {
      case 4100: {
        std::u16string name = Wide(form.name);
        DWORD result = WriteString(call.value, name.c_str());
        // The node name follows the record's name, because duplicate checks and deletion look
        // forms up by it.
        if (result == kUiDone && owner) owner->table->SetName(owner, (u"_" + name).c_str());
        return result;
      }
      case 4110: return SelectOptionByValue(call.node, form.paperId);
      case 4120: return SelectOptionByPclid(call.node, u"pclid", form.paperType);
      default:
        if (!NameField(call.code)) return SelectOptionByValue(call.node, Attachment(form, call.code)->flag);
        {
          std::u16string name = Wide(Attachment(form, call.code)->name);
          TypedValue v{};
          v.type = kTypedString;
          v.text = name.c_str();
          SettingsNode* option = call.node->table->FindOption(call.node, u".\\Options", key, &v);
          // A stored name that no option bears any longer shows the default option; the record
          // itself is not changed by the load.
          return SelectIn(call.value, option ? option : DefaultOption(call.node));
        }
    }
  }
  bool changed = false;
  SettingsNode* option = nullptr;
  WORD number = 0;
  switch (call.code) {
    case 4100: {
      char name[kNameBytes + 1];
      if (ReadFixed(call.value, name, kNameBytes) && name[0]) {
        // As with papers, a form may keep its own name but not take that of another form.
        WORD holder = FindUserAssocFormId(call.sheet->printerNameA, name);
        if (holder == 0 || holder == id) {
          memcpy(form.name, name, sizeof name);
          changed = true;
        }
      }
      break;
    }
    case 4120:
      if (SelectedPclid(call.node, &number) == kUiDone) {
        form.paperType = number;
        changed = true;
      }
      break;
    default:
      if (ReadSelected(call.value, &option) != kUiDone) break;
      // Both kinds of field start from the selected option: a name field takes the text of the
      // option's key child, the others the option's own word value.
      if (NameField(call.code)) {
        CustomFormAttachment* a = Attachment(form, call.code);
        char name[kNameBytes + 1];
        if (ReadFixed(ValueOf(Select(option, key)), name, kNameBytes)) {
          memcpy(a->name, name, sizeof a->name);
          changed = true;
        }
      } else if (ReadWord(ValueOf(option), &number) == kUiDone) {
        if (call.code == 4110)
          form.paperId = number;
        else
          Attachment(form, call.code)->flag = number;
        changed = true;
      }
      break;
  }
  if (changed) SetUserAssocFormRecord(call.sheet->printerNameA, id, form);
  // A new paper brings a new size, so the form's size fields are copied again from the option just
  // chosen.
  if (changed && call.code == 4110 && owner) CopyPaperSize(owner);
  UpdateSettingsChanged(call);
  // Only the form's name answers kUiNotDone. The other fields answer kUiDone even when the value
  // could not be read and nothing was stored.
  return call.code == 4100 ? kUiNotDone : kUiDone;
}

DWORD DefaultFormPaper(const Call& call) {
  // A store is accepted but kept nowhere; the default is worked out again from the locale at each
  // load.
  if (call.operation == kUiStore) return kUiDone;
  if (call.operation != kUiLoad) return kUiInvalidArgument;
  return SelectOptionByName(call.node, isUSA() == 1 ? u"Letter" : u"A4");
}

// The choice (the chosen option's own value) and the name (the key of the option chosen
// in its child) of one attachment of the add procedure; a missing child leaves 0.
bool ReadAttachment(SettingsNode* procedure, const char16_t* path, const char16_t* child, const char16_t* key,
                    CustomFormAttachment* a) {
  SettingsNode* node = Select(procedure, path);
  if (!node) return true;
  SettingsNode* option = nullptr;
  // Without a selected option the flag stays at the 0 the caller set.
  if (ReadSelected(ValueOf(node), &option) == kUiDone) ReadWord(ValueOf(option), &a->flag);
  SettingsNode* chosen = nullptr;
  if (ReadSelected(ValueOf(Select(node, child)), &chosen) != kUiDone) return true;
  // The one way to fail: an option is chosen, but its name is missing or longer than 63 bytes. An
  // absent node or choice counts as no attachment and lets the procedure go on.
  return ReadFixed(ValueOf(Select(chosen, key)), a->name, kNameBytes);
}

DWORD AddCustomForm(const Call& call) {
  if (call.operation != kUiAction) return kUiInvalidArgument;
  // Starts as zeros, so attachments, paper and type that the procedure does not supply are stored
  // as 0 or an empty name.
  CustomFormBody form{};
  // The name is the one required entry; an empty one could not be given a node.
  if (!ReadFixed(ValueOf(Select(call.node, u"resId")), form.name, kNameBytes) || !form.name[0]) return kUiNotDone;
  if (!ReadAttachment(call.node, u"FormOverlay", u"Overlay", u"resId", &form.frontOverlay) ||
      !ReadAttachment(call.node, u"FormOverlayBack", u"Overlay", u"resId", &form.backOverlay) ||
      !ReadAttachment(call.node, u"FormWatermark", u"Watermark", u"wmId", &form.frontWatermark) ||
      !ReadAttachment(call.node, u"FormWatermarkBack", u"Watermark", u"wmId", &form.backWatermark))
    return kUiNotDone;
  SettingsNode* option = nullptr;
  if (ReadSelected(ValueOf(Select(call.node, u"FormPaperSize")), &option) == kUiDone)
    ReadWord(ValueOf(option), &form.paperId);
  if (SettingsNode* type = Select(call.node, u"FormPaperType")) SelectedPclid(type, &form.paperType);
  // Checked before an id is taken, so a name already in use changes neither the table nor the
  // tree.
  if (FindUserAssocFormId(call.sheet->printerNameA, form.name)) return kUiNotDone;
  WORD id = NextFreeUserAssocFormId(call.sheet->printerNameA);
  // An id outside the range means there is no slot to use, and the table is then not asked to add
  // the form.
  if (!CustomFormId(id) || AddUserAssocFormRecord(call.sheet->printerNameA, id, form) != kTableStored)
    return kUiNotDone;
  AddCustomFormNode(call.node->table->Root(call.node), form, id);
  return kUiNotDone;
}

}  // namespace

// An empty answer for an unknown code lets the dispatcher ask the next group, so a new code needs
// a case here to be handled at all.
Answer UserPaperCode(const Call& call) {
  switch (call.code) {
    // Both codes fill the same collection; if both arrive, the second run finds the nodes by name
    // and adds none twice.
    case 142:
    case 144: return PopulateUserPapers(call);
    case 4000:
    case 4010:
    case 4020:
    case 4030: return UserPaperField(call);
    case 9060: return AddUserPaper(call);
    case 9070:
      if (call.operation == kUiAction)
        DeleteChosen(call, u"UserPaper", u"\\PrinterSpec\\Paper\\UserPapers", UserPaperId, DeleteUserDefFormRecord);
      return kUiNotDone;
    case 170: return PopulateCustomForms(call);
    case 4100:
    case 4110:
    case 4120:
    case 4130:
    case 4140:
    case 4150:
    case 4160:
    case 4170:
    case 4180:
    case 4190:
    case 4200: return CustomFormField(call);
    case 4210: return DefaultFormPaper(call);
    case 9080: return AddCustomForm(call);
    case 9090:
      if (call.operation == kUiAction)
        DeleteChosen(call, u"CustomForm", u"\\PrinterSpec\\Paper\\CustomForms", CustomFormId,
                     DeleteUserAssocFormRecord);
      return kUiNotDone;
    default: return std::nullopt;
  }
}

}  // namespace ui_engine
