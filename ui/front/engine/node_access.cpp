/*
 * Wraps the function tables of the engine's nodes and values so that a null object gives null or
 * kUiNotDone instead of a crash. Because null passes through each wrapper, lookups can be chained
 * and checked once at the end. The option helpers build on this: they find an option under a node,
 * by value, pclid or name, and make it the node's selected one. Lookups by number fall back to the
 * default option.
 */
#include <ui/front/engine/node_access.h>

namespace ui_engine {

SettingsNode* Select(SettingsNode* node, const WCHAR* path) {
  return node && path ? node->table->Select(node, path) : nullptr;
}
NodeValue* ValueOf(SettingsNode* node) { return node ? node->table->Value(node) : nullptr; }
const WCHAR* NameOf(SettingsNode* node) { return node ? node->table->Name(node) : nullptr; }
SettingsNode* ParentOf(SettingsNode* node) { return node ? node->table->Parent(node) : nullptr; }

DWORD ReadWord(NodeValue* value, WORD* out) { return value ? value->table->GetWord(value, out) : kUiNotDone; }
DWORD ReadLong(NodeValue* value, LONG* out) { return value ? value->table->GetLong(value, out) : kUiNotDone; }
DWORD ReadBool(NodeValue* value, BYTE* out) { return value ? value->table->GetBool(value, out) : kUiNotDone; }
DWORD ReadString(NodeValue* value, const WCHAR** out) {
  // Cleared first so that a success that delivers no string can be told apart and reported as
  // kUiNotDone.
  if (!value) return kUiNotDone;
  *out = nullptr;
  DWORD result = value->table->GetString(value, out);
  return result == kUiDone && !*out ? kUiNotDone : result;
}
DWORD ReadSelected(NodeValue* value, SettingsNode** out) {
  if (!value) return kUiNotDone;
  *out = nullptr;
  DWORD result = value->table->GetSelected(value, out);
  return result == kUiDone && !*out ? kUiNotDone : result;
}
DWORD WriteWord(NodeValue* value, WORD number) { return value ? value->table->SetWord(value, number) : kUiNotDone; }
DWORD WriteLong(NodeValue* value, LONG number) { return value ? value->table->SetLong(value, number) : kUiNotDone; }
DWORD WriteBool(NodeValue* value, bool flag) { return value ? value->table->SetBool(value, flag) : kUiNotDone; }
DWORD WriteString(NodeValue* value, const WCHAR* text) {
  return value ? value->table->SetString(value, text) : kUiNotDone;
}
// Also refuses a null option, so callers can pass a failed lookup straight in.
DWORD SelectIn(NodeValue* value, SettingsNode* option) {
  return value && option ? value->table->Select(value, option) : kUiNotDone;
}

// A missing leaf comes back as null and travels through ValueOf to ReadWord, which answers
// kUiNotDone.
DWORD ReadWordAt(SettingsNode* node, const WCHAR* path, WORD* out) {
  return ReadWord(ValueOf(Select(node, path)), out);
}
DWORD ReadStringAt(SettingsNode* node, const WCHAR* path, const WCHAR** out) {
  return ReadString(ValueOf(Select(node, path)), out);
}
bool WriteBoolAt(SettingsNode* node, const WCHAR* path, bool flag) {
  NodeValue* value = ValueOf(Select(node, path));
  if (!value) return false;
  // The setter's own answer is dropped: true means that the leaf and its value exist.
  WriteBool(value, flag);
  return true;
}

namespace {

// The first child of "Options", or null when there is no such child or it is empty.
SettingsNode* FirstOption(SettingsNode* node) {
  SettingsNode* options = Select(node, u"Options");
  if (!options) return nullptr;
  NodeCollection* children = options->table->Children(options);
  if (!children) return nullptr;
  SettingsNode* first = nullptr;
  if (children->table->Count(children) > 0) {
    children->table->First(children);
    if (children->table->Valid(children)) first = children->table->Current(children);
  }
  // The collection is released on the empty path too; the node found stays in use afterwards.
  children->table->Release(children);
  return first;
}

// The type tag tells the engine which member to compare, so it has to match the member set here.
TypedValue WordValue(WORD number) {
  TypedValue v{};
  v.type = kTypedWord;
  v.word = number;
  return v;
}

}  // namespace

// Tries the path stored in Options\Default, resolved from the setting node itself. If that leaf is
// missing or its path leads nowhere, the first option is taken.
SettingsNode* DefaultOption(SettingsNode* node) {
  if (!node) return nullptr;
  const WCHAR* path = nullptr;
  if (ReadStringAt(node, u"Options\\Default", &path) == kUiDone && path)
    if (SettingsNode* option = Select(node, path)) return option;
  return FirstOption(node);
}

DWORD SelectOptionByValue(SettingsNode* node, WORD number) {
  if (!node) return kUiNotDone;
  TypedValue v = WordValue(number);
  SettingsNode* option = node->table->FindOptionByValue(node, u".\\Options", &v);
  // An unknown number therefore selects the default and can still report success.
  if (!option) option = DefaultOption(node);
  return SelectIn(ValueOf(node), option);
}

// Differs from SelectOptionByValue in comparing the number with the option's child leaf childName.
DWORD SelectOptionByPclid(SettingsNode* node, const WCHAR* childName, WORD number) {
  if (!node) return kUiNotDone;
  TypedValue v = WordValue(number);
  SettingsNode* option = node->table->FindOption(node, u".\\Options", childName, &v);
  if (!option) option = DefaultOption(node);
  return SelectIn(ValueOf(node), option);
}

DWORD GetOptionPclid(SettingsNode* option, WORD* out) { return ReadWordAt(option, u"pclid", out); }

// No fallback here: the name A4 becomes .\Options\A4, and if that node is missing the selection
// stays and kUiNotDone is returned.
DWORD SelectOptionByName(SettingsNode* node, const WCHAR* name) {
  if (!node || !name) return kUiNotDone;
  std::u16string path = u".\\Options\\" + Text(name);
  return SelectIn(ValueOf(node), Select(node, path.c_str()));
}

// Follows the node's value to the selected option and reads its pclid leaf, turning any failure
// into kUiNotDone.
DWORD SelectedPclid(SettingsNode* node, WORD* out) {
  SettingsNode* option = nullptr;
  if (ReadSelected(ValueOf(node), &option) != kUiDone) return kUiNotDone;
  return GetOptionPclid(option, out) == kUiDone ? kUiDone : kUiNotDone;
}

// Null becomes an empty string, since building a std::u16string from a null pointer is undefined.
std::u16string Text(const WCHAR* text) { return text ? std::u16string(text) : std::u16string(); }

}  // namespace ui_engine
