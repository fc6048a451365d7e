// The engine's overlays (the printer's macros of the document's language), the
// document's two overlay choices, the spooler's forms the model can print as server
// papers, and the printer toolkit started from the engine's sheet.
#include <ui/front/engine/handlers.h>
#include <ui/front/engine/node_access.h>
#include <ui/front/library_module.h>
#include <ui/front/module_folder.h>
#include <ui/front/toolkit_bridge.h>
#include <ui/settings/papers/server_forms.h>
#include <ui/settings/tables/typed_tables.h>
#include <win/kernel.h>

#include <strings.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace ui_engine {
namespace {

// The overlay ids name records of the sheet's settings, read through Current or Overlay; a printer
// model can lack a record, so readers here test for null. The page mode and the two names are
// separate records: which page option is shown is worked out from them together in OverlayPages.
constexpr WORD kLanguage = 13, kOverlayMode = 26, kFirstOverlay = 27, kSecondOverlay = 28, kOptionA = 51,
               kOptionB = 52;
// Marks the option that stands for no overlay. The settings record itself holds an empty name, so
// loading turns empty into this text and storing turns this text back into empty.
constexpr char16_t kNoOverlay[] = u"!none_$!";
constexpr size_t kOverlayNameBytes = 63;  // with its NUL, within the record's 64-byte field
// Server papers get this number plus the form's index, so the form at index 3 becomes 899.
constexpr WORD kFirstServerPaperId = 896;
constexpr WORD kEnvelopeWord = 6754, kEnvelopeSecondWord = 6755;

// Converts exactly length bytes, so the text needs no NUL, and the result has none counted in its
// size. A failed conversion gives an empty string.
std::u16string Wide(const char* text, size_t length) {
  if (length == 0) return {};
  std::u16string wide(length + 1, u'\0');
  int n = MultiByteToWideChar(CP_ACP, 0, text, int(length), wide.data(), int(wide.size()));
  wide.resize(n > 0 ? size_t(n) : 0);
  return wide;
}

// Makes the value writable only while write runs, then read-only again, whatever its state was
// before. With no value, write is not called at all.
void Protected(NodeValue* value, const std::function<void()>& write) {
  if (!value) return;
  value->table->SetWritable(value, TRUE);
  write();
  value->table->SetWritable(value, FALSE);
}

// The node must be in the collection before notifications 5 and 6 go out for it. The collection
// object from Children is a reference of its own and is released here; if there is none, the node
// is neither added nor announced.
void Append(SettingsNode* collection, SettingsNode* node) {
  NodeCollection* children = collection->table->Children(collection);
  if (!children) return;
  children->table->Append(children, node);
  children->table->Release(children);
  node->table->Notify(node, 5, node, -1);
  node->table->Notify(node, 6, node, -1);
}

// A null child writes the node's own value, which AddServerPaperNode uses for the paper id. A
// child that does not exist is skipped without an error.
void SetTyped(SettingsNode* node, const char16_t* child, const TypedValue& v) {
  SettingsNode* leaf = child ? Select(node, child) : node;
  if (leaf) Protected(ValueOf(leaf), [&] { leaf->table->SetValue(leaf, &v); });
}

// --- the macros --------------------------------------------------------------------

BYTE LanguageMask(SheetState* sheet) {
  // The mask has one bit per macro type: language 2 accepts type 6 (0x40), while another language
  // or a missing record accepts types 0 and 5 (0x21).
  WORD* language = Current(sheet, kLanguage);
  return language && *language == 2 ? 0x40 : 0x21;
}

// The names of the macros of the document's language, in table order; the walk ends at
// the first record without a name.
std::vector<std::u16string> AvailableMacros(SheetState* sheet) {
  std::vector<std::u16string> names;
  PrinterDataTable* table = OpenMacroTable(sheet->printerNameA);
  // A table that cannot be opened gives the same empty list as a table without macros.
  if (!table) return names;
  BYTE mask = LanguageMask(sheet);
  for (WORD more = TableFirstRecord(table); more; more = TableNextRecord(table)) {
    const BYTE* name = nullptr;
    const BYTE* type = nullptr;
    GetMacroFields(table, nullptr, &name, &type);
    if (!name || !name[0]) break;
    WORD t = kDefaultMacroType;
    // Copied bytewise because the field is only a byte pointer into the record, with no promise of
    // WORD alignment. A record without a type keeps the default set above.
    if (type) memcpy(&t, type, sizeof t);
    // Type 5 gives 1 << 5 = 0x20, which passes mask 0x21 but not 0x40. A type from 8 to 31 shifts
    // its bit out of the BYTE, so it matches neither mask.
    if (BYTE(1u << (t % 32)) & mask) {
      const char* text = reinterpret_cast<const char*>(name);
      names.push_back(Wide(text, strlen(text)));
    }
  }
  CloseWatermarkTable(table);
  return names;
}

// Clones the overlay template under a fresh number and gives it the macro name as resId. Null
// means that nothing was added: the name is empty or already listed, a node is missing, or the
// numbers have run out.
SettingsNode* AddOverlayNode(const std::u16string& name, SettingsNode* root) {
  SettingsNode* collection = Select(root, u"\\PrinterSpec\\Overlays");
  if (!collection || name.empty()) return nullptr;
  TypedValue v{};
  v.type = kTypedString;
  v.text = name.c_str();
  // The macro name is the key, so populating again, or a second record with the same name, adds no
  // second node.
  if (collection->table->FindOption(collection, u"", u"resId", &v)) return nullptr;
  SettingsNode* templ = Select(root, u"\\Templates\\Overlay");
  SettingsNode* nextIdNode = Select(root, u"\\PrivateDevmode\\Overlay\\NextId");
  WORD next = 0;
  // Zero is not a usable number. As the counter is a WORD, storing 65535 + 1 wraps to 0, and from
  // then on this test stops further additions instead of reusing names.
  if (!templ || ReadWord(ValueOf(nextIdNode), &next) != kUiDone || next == 0) return nullptr;
  SettingsNode* node = templ->table->Clone(templ);
  if (!node) return nullptr;
  // The counter moves on only after the clone has succeeded, so a failed clone uses up no number.
  // The value is read-only outside this call, hence Protected.
  Protected(ValueOf(nextIdNode), [&] { WriteWord(ValueOf(nextIdNode), WORD(next + 1)); });
  std::u16string nodeName;
  // Decimal digits are ASCII, so widening them one by one is a correct conversion.
  for (char c : std::to_string(next)) nodeName += char16_t(c);
  node->table->SetName(node, nodeName.c_str());
  Append(collection, node);
  // v still holds the macro name from the duplicate search; its pointer goes into name, which
  // outlives this call.
  SetTyped(node, u"resId", v);
  return node;
}

// Can be run repeatedly, since names already in the tree are passed over.
void AddOverlayNodes(SheetState* sheet, SettingsNode* root) {
  for (const std::u16string& name : AvailableMacros(sheet)) AddOverlayNode(name, root);
}

// Brings the overlay nodes in line with the macro table after the toolkit may have changed it: new
// macros are added first, then nodes whose macro is gone are taken out. The update object brackets
// the changes when the tree has one; without it the same work is done unbracketed.
void RemoveMissingOverlays(const Call& call) {
  SettingsNode* root = call.node->table->Root(call.node);
  SettingsTreeUpdate* update = call.node->table->Update(call.node);
  if (update) update->table->BeginUpdate(update);
  AddOverlayNodes(call.sheet, root);
  // The names are read from the table again rather than taken from the tree, because the tree may
  // still list macros that no longer exist.
  std::vector<std::u16string> available = AvailableMacros(call.sheet);
  SettingsNode* collection = Select(root, u"\\PrinterSpec\\Overlays");
  NodeCollection* children = collection ? collection->table->Children(collection) : nullptr;
  if (children) {
    children->table->First(children);
    while (children->table->Valid(children)) {
      SettingsNode* child = children->table->Current(children);
      const WCHAR* resId = nullptr;
      // The entry for no overlay has no macro behind it, so it is kept by its node name. Without
      // this test it would be removed as missing.
      bool keep = Text(NameOf(child)) == u"ovlNone";
      // A node whose resId cannot be read stays at keep = false and is removed.
      if (!keep && ReadStringAt(child, u"resId", &resId) == kUiDone)
        for (const std::u16string& name : available) keep = keep || name == Text(resId);
      // The cursor is advanced only past a node that stays. After a removal the loop tests
      // whatever the cursor now stands on; calling Next there as well could skip a node.
      if (keep)
        children->table->Next(children);
      else
        children->table->RemoveCurrent(children);
    }
    children->table->Release(children);
  }
  if (update) {
    // The update is closed before the refresh, so the refresh runs with the additions and removals
    // complete.
    update->table->EndUpdate(update);
    update->table->Refresh(update);
  }
}

// --- the document's overlays --------------------------------------------------------

TextSetting* Overlay(SheetState* sheet, WORD id) {
  return reinterpret_cast<TextSetting*>(Record(sheet, id, sizeof(TextSetting)));
}

// strnlen keeps the read inside the field even if the stored name fills it without a NUL.
std::string NameOf(const TextSetting* t) { return std::string(t->current, strnlen(t->current, sizeof t->current)); }

// A name that does not fit the record's field is refused, not cut into another macro's.
bool SetOverlayName(TextSetting* t, const WCHAR* name) {
  std::u16string wide = Text(name);
  int n = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  // n counts the NUL: a name of 63 bytes gives n = 64 and is accepted, one of 64 bytes gives 65
  // and is refused. The length is in ANSI bytes, so double-byte characters count twice. The test
  // comes before the memset, so a refused name leaves the old one in place.
  if (n <= 0 || size_t(n - 1) > kOverlayNameBytes) return false;
  memset(t->current, 0, sizeof t->current);
  WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, t->current, n, nullptr, nullptr);
  return true;
}

// The page option is not stored as such. Loading derives it from the two names and the mode word;
// storing changes those so that the next load derives the same option again where the names allow
// it.
DWORD OverlayPages(const Call& call) {
  TextSetting* first = Overlay(call.sheet, kFirstOverlay);
  TextSetting* second = Overlay(call.sheet, kSecondOverlay);
  // A model without the page mode keeps the overlays of every page alike or first/other.
  WORD* mode = Current(call.sheet, kOverlayMode);
  // Without both records a known operation is merely not done, while one above kUiStore is
  // invalid. This relies on the numeric order of the operation codes.
  if (!first || !second) return call.operation <= kUiStore ? kUiNotDone : kUiInvalidArgument;
  if (call.operation == kUiLoad) {
    std::string a = NameOf(first), b = NameOf(second);
    // Order matters: two empty names are also equal, so None must be tested before All. With names
    // A and B, mode 1 gives OddEven, and mode 0 or no mode record gives FirstOther.
    const char16_t* name = a.empty() && b.empty()  ? u"None"
                           : a == b                  ? u"All"
                           : mode && *mode == 1      ? u"OddEven"
                                                     : u"FirstOther";
    return SelectOptionByName(call.node, name);
  }
  if (call.operation != kUiStore) return kUiInvalidArgument;
  SettingsNode* option = nullptr;
  if (ReadSelected(call.value, &option) != kUiDone) {
    // Even a store that could not read its option brings the changed state up to date, as the
    // successful path does.
    UpdateSettingsChanged(call);
    return kUiNotDone;
  }
  // The qualified name reaches the overload for nodes; the NameOf for records in this unnamed
  // namespace hides it from plain lookup.
  std::u16string name = Text(ui_engine::NameOf(option));
  // Options other than OddEven reset the mode to 0, All and None included.
  if (mode) *mode = name == u"OddEven" ? 1 : 0;
  // Equal names are what makes the next load answer All. If the first name is empty, both end up
  // empty and the next load answers None.
  if (name == u"All") memcpy(second->current, first->current, sizeof second->current);
  if (name == u"None") {
    memset(first->current, 0, sizeof first->current);
    memset(second->current, 0, sizeof second->current);
  }
  UpdateSettingsChanged(call);
  return kUiDone;
}

// Both overlays share one position. Loading looks at the first record only, so storing writes the
// two together to keep them equal.
DWORD OverlayLayer(const Call& call) {
  TextSetting* first = Overlay(call.sheet, kFirstOverlay);
  TextSetting* second = Overlay(call.sheet, kSecondOverlay);
  if (!first || !second) return call.operation <= kUiStore ? kUiNotDone : kUiInvalidArgument;
  if (call.operation == kUiLoad) return SelectOptionByName(call.node, first->currentUnder ? u"Under" : u"Over");
  if (call.operation != kUiStore) return kUiInvalidArgument;
  SettingsNode* option = nullptr;
  if (ReadSelected(call.value, &option) == kUiDone)
    first->currentUnder = second->currentUnder = Text(ui_engine::NameOf(option)) == u"Under" ? 1 : 0;
  UpdateSettingsChanged(call);
  return kUiDone;
}

// Finds the option by macro name, not by node name, since node names are just running numbers. If
// the macro is no longer listed, the default option is shown, but the record keeps its name.
DWORD LoadOverlayChoice(const Call& call, const TextSetting* t) {
  std::string name = NameOf(t);
  std::u16string wide = name.empty() ? std::u16string(kNoOverlay) : Wide(name.c_str(), name.size());
  TypedValue v{};
  v.type = kTypedString;
  v.text = wide.c_str();
  SettingsNode* option = call.node->table->FindOption(call.node, u".\\Options", u"resId", &v);
  return SelectIn(call.value, option ? option : DefaultOption(call.node));
}

// Stores the macro for the first or the second choice. The second touches only its own record; the
// first also carries the second along when the page option is All.
DWORD OverlayChoice(const Call& call, bool firstChoice) {
  TextSetting* first = Overlay(call.sheet, kFirstOverlay);
  TextSetting* second = Overlay(call.sheet, kSecondOverlay);
  if (!first || !second) return call.operation <= kUiStore ? kUiNotDone : kUiInvalidArgument;
  if (call.operation == kUiLoad) return LoadOverlayChoice(call, firstChoice ? first : second);
  if (call.operation != kUiStore) return kUiInvalidArgument;
  SettingsNode* option = nullptr;
  const WCHAR* resId = nullptr;
  DWORD result = kUiNotDone;
  // Both reads must succeed before a record is touched; otherwise the result stays kUiNotDone.
  if (ReadSelected(call.value, &option) == kUiDone && ReadStringAt(option, u"resId", &resId) == kUiDone) {
    bool none = Text(resId) == kNoOverlay;
    if (!firstChoice) {
      if (none)
        memset(second->current, 0, sizeof second->current);
      // For none the name is not passed on, so the marker text cannot end up in the record as if
      // it were a macro.
      result = none || SetOverlayName(second, resId) ? kUiDone : kUiNotDone;
    } else {
      SettingsNode* mode = nullptr;
      // The page option is taken from the tree. If it cannot be read, mode stays null and the
      // choice is treated as not being All.
      ReadSelected(ValueOf(Select(call.node, u"\\PrivateDevmode\\Overlay")), &mode);
      if (none)
        memset(first->current, 0, sizeof first->current);
      bool stored = none || SetOverlayName(first, resId);
      if (mode && Text(ui_engine::NameOf(mode)) == u"All") {
        SettingsNode* other = Select(call.node, u"\\PrivateDevmode\\Overlay\\Overlay2");
        TypedValue v{};
        v.type = kTypedString;
        v.text = resId;
        // The second choice has options of its own, so the same macro has to be looked up there by
        // resId; the option node found for the first choice cannot be reused.
        SettingsNode* same = other ? other->table->FindOption(other, u".\\Options", u"resId", &v) : nullptr;
        result = stored && same ? SelectIn(ValueOf(other), same) : kUiNotDone;
        // The second record follows only when the first was stored and the second list has the
        // macro, so record and displayed option change together.
        if (stored && same) memcpy(second->current, first->current, sizeof second->current);
      } else {
        result = stored && !none ? kUiDone : kUiNotDone;
      }
    }
  }
  UpdateSettingsChanged(call);
  return result;
}

// --- server papers -------------------------------------------------------------------

std::u16string LanguageString(HMODULE library, WORD id) {
  // Room for 32 bytes and the NUL; LoadStringA cuts a longer string to fit. No library or no such
  // string gives an empty result.
  char text[33] = {};
  if (!library || LoadStringA(library, id, text, sizeof text) <= 0) return {};
  return Wide(text, strlen(text));
}

// Folds only A to Z; other letters must match exactly.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }
bool BeginsWith(const std::u16string& word, size_t at, const std::u16string& prefix) {
  // An empty prefix does not match, so a missing second word cannot turn every longer word into an
  // envelope. The subtraction is unsigned, so at must not lie past the end of word.
  if (prefix.empty() || word.size() - at < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Lower(word[at + i]) != Lower(prefix[i])) return false;
  return true;
}

// A word of the name that is the envelope word, alone or followed by the second word.
bool IsEnvelope(const WCHAR* formName) {
  HMODULE library = LoadModuleFolderLibrary(LibraryModule(), "ZBQRN4DL.DLL");
  std::u16string first = LanguageString(library, kEnvelopeWord);
  std::u16string second = LanguageString(library, kEnvelopeSecondWord);
  // The library can be freed here because both strings have already been copied out of it.
  if (library) FreeLibrary(library);
  if (first.empty()) return false;
  std::u16string name = Text(formName);
  size_t at = 0;
  while (at < name.size()) {
    size_t end = name.find(u' ', at);
    if (end == std::u16string::npos) end = name.size();
    std::u16string word = name.substr(at, end - at);
    if (BeginsWith(word, 0, first)) {
      size_t rest = first.size();
      // If the two words were "ab" and "cd", then "AB" and "abcdx" would count and "abx" would
      // not: the second word has to follow directly, but more letters may come after it.
      if (rest == word.size() || BeginsWith(word, rest, second)) return true;
    }
    // Steps over the space. Two spaces in a row give an empty word, which cannot match because
    // first is not empty here.
    at = end + 1;
  }
  return false;
}

void AddServerPaperNode(SettingsNode* root, const WCHAR* name, LONG width, LONG height, WORD id, bool envelope) {
  SettingsNode* collection =
      Select(root, envelope ? u"\\PrinterSpec\\Paper\\ServerEnvelopes" : u"\\PrinterSpec\\Paper\\ServerPapers");
  SettingsNode* templ = Select(root, envelope ? u"\\Templates\\CustomEnv" : u"\\Templates\\CustomPaper");
  std::u16string nodeName = u"_" + Text(name);
  // The form name makes the node name, so populating twice adds nothing. A form already listed
  // keeps the size and id it got the first time.
  if (!collection || !templ || Select(collection, nodeName.c_str())) return;
  SettingsNode* node = templ->table->Clone(templ);
  if (!node) return;
  node->table->SetName(node, nodeName.c_str());
  Append(collection, node);
  TypedValue v{};
  v.type = kTypedString;
  v.text = name;
  SetTyped(node, u"resId", v);
  // Clears the string pointer before the type changes, so no value carries data left from another
  // type.
  v = {};
  v.type = kTypedLong;
  v.number = DWORD(width);
  SetTyped(node, u"xPhy", v);
  v.number = DWORD(height);
  SetTyped(node, u"yPhy", v);
  v = {};
  v.type = kTypedWord;
  v.word = id;
  SetTyped(node, nullptr, v);
}

// One run fills both the paper and the envelope collection. Two codes lead here, and the second
// run finds the nodes of the first and leaves them.
DWORD PopulateServerPapers(const Call& call) {
  if (call.operation != kUiPopulate) return kUiInvalidArgument;
  SettingsNode* root = call.node->table->Root(call.node);
  if (!root) return kUiNotDone;
  ServerForms forms(call.sheet->printer, call.sheet->devmode);
  for (WORD i = 0; i < forms.Count(); ++i) {
    const FORM_INFO_1W* form = forms.At(i);
    if (!form || !form->pName) continue;
    // The id follows the form's index, not the count of nodes added, so a skipped form leaves a
    // gap in the numbers.
    AddServerPaperNode(root, form->pName, form->Size.cx, form->Size.cy, WORD(kFirstServerPaperId + i),
                       IsEnvelope(form->pName));
  }
  return kUiDone;
}

// --- the toolkit ---------------------------------------------------------------------

WORD InstalledFlag(SheetState* sheet, WORD id) {
  WORD* flag = RecordAt<WORD>(sheet, id, 10);
  return flag ? *flag : 0;
}

// The answer is kUiDone on every path, including when there is no window handle and the toolkit is
// not started.
DWORD ToolkitAction(const Call& call, WORD requestType) {
  if (call.operation != kUiAction) return kUiDone;
  LONG window = 0;
  if (ReadLong(ValueOf(Select(call.node, u"WindowHandle")), &window) != kUiDone) return kUiDone;
  WORD* language = Current(call.sheet, kLanguage);
  // The second macro type needs language 2 and, of the four requests passed in below, 2 or 3.
  // Requests 4 and 6 use the default type in either language.
  WORD macroType = language && *language == 2 && requestType != 4 && requestType != 6 ? kPclXlMacroType
                                                                                      : kDefaultMacroType;
  CallToolKitUtil(reinterpret_cast<HWND>(uintptr_t(window)), call.sheet->printerNameA, requestType, nullptr,
                  InstalledFlag(call.sheet, kOptionA), InstalledFlag(call.sheet, kOptionB), macroType);
  // Only after the toolkit call returns is the tree compared with the macro table, so that macros
  // it added or removed show up.
  if (requestType == 2 || requestType == 3) RemoveMissingOverlays(call);
  return kUiDone;
}

}  // namespace

// Leads an engine code to its handler. An empty answer means the code does not belong here, which
// differs from a handler that answers kUiNotDone.
Answer OverlayAndFormCode(const Call& call) {
  switch (call.code) {
    case 146:
    case 148: return PopulateServerPapers(call);
    case 2060:
      if (call.operation != kUiPopulate) return kUiInvalidArgument;
      AddOverlayNodes(call.sheet, call.node->table->Root(call.node));
      return kUiDone;
    case 2062: return OverlayPages(call);
    case 2064: return OverlayChoice(call, true);
    case 2066: return OverlayChoice(call, false);
    case 2068: return OverlayLayer(call);
    case 9020: return ToolkitAction(call, 2);
    case 9030: return ToolkitAction(call, 3);
    case 9040: return ToolkitAction(call, 4);
    case 9050: return ToolkitAction(call, 6);
    default: return std::nullopt;
  }
}

}  // namespace ui_engine
