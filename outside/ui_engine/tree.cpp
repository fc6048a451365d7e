/*
 * Holds a settings tree in memory and serves it through tables of plain functions. Parse builds
 * the nodes from indented text, using ParseValueText for each value, and then ties option values
 * to the nodes they name. Callers reach nodes by path and read or write their values, and an
 * accepted write is logged. Child lists are edited through collection objects that share the
 * owner's children but keep their own cursor. A clone is first held in the tree's detached list
 * and joins the visible tree when a collection appends it. The tree owns its nodes; parents,
 * selected options and the appended list are bare pointers, so removal has to clear them.
 */
#include "outside/ui_engine/tree.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace ui_engine_standin {
namespace {

// The casts are unchecked, so a pointer passed in must have come from this engine. A null pointer
// stays null.
Node* AsNode(SettingsNode* node) { return static_cast<Node*>(node); }
Value* AsValue(NodeValue* value) { return static_cast<Value*>(value); }

// Folds only A to Z, so names that differ in the case of accented or other letters count as
// different names.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }
bool SameName(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// The log function is optional: a tree that has none set works the same and stays silent.
void Log(Node* node, const std::string& line) {
  if (node && node->tree && node->tree->log) node->tree->log(line);
}

// Equality of a node's value with a value the interface library hands in.
bool Equals(const Value& v, const TypedValue* t) {
  if (!t) return false;
  switch (t->type) {
    case kTypedWord:
      // Only the low 16 bits are compared, so a stored long of 65537 equals a typed word of 1.
      return (v.kind == ValueKind::kWord || v.kind == ValueKind::kLong) && WORD(v.number) == t->word;
    case kTypedLong:
    case kTypedColour:
      // Word, long and colour compare by number alone, so a stored word 5 matches a typed long or
      // a typed colour of 5.
      return (v.kind == ValueKind::kWord || v.kind == ValueKind::kLong || v.kind == ValueKind::kColour) &&
             DWORD(v.number) == t->number;
    case kTypedString:
      return v.kind == ValueKind::kString && t->text && v.text == t->text;
    case kTypedBlock:
      return v.kind == ValueKind::kBlock && t->length == 16 && t->block && memcmp(v.block, t->block, 16) == 0;
    default:
      return false;
  }
}

// A program-side write: refused while the value is read-only and not made writable.
bool MayWrite(Value* v) { return !v->readOnly || v->writable; }

// Runs after the new value is in place, because the line shows the value as it now stands. A node
// marked secret logs *** in its place.
void Changed(Value* v) {
  Log(v->owner, "set|" + v->owner->Path() + "|" + (v->owner->secret ? "***" : ValueText(v->owner)));
}

// --- NodeValue ------------------------------------------------------------------------

void WINAPI VSetWritable(NodeValue* v, BOOL flag) { AsValue(v)->writable = flag != 0; }
// The getters here that return a DWORD give 0 for success and 1 for failure. On failure the
// caller's output is left untouched, so it must not be read without checking the result.
DWORD WINAPI VGetSelected(NodeValue* v, SettingsNode** out) {
  Value* value = AsValue(v);
  if (!out || value->kind != ValueKind::kOption || !value->option) return 1;
  *out = value->option;
  return 0;
}
// Hands out the node's own buffer, not a copy. The pointer holds only until the text is changed or
// the node is destroyed.
DWORD WINAPI VGetString(NodeValue* v, const WCHAR** out) {
  Value* value = AsValue(v);
  if (!out || value->kind != ValueKind::kString) return 1;
  *out = value->text.c_str();
  return 0;
}
DWORD WINAPI VGetBool(NodeValue* v, BYTE* out) {
  Value* value = AsValue(v);
  if (!out || value->kind != ValueKind::kBool) return 1;
  *out = BYTE(value->number);
  return 0;
}
// Accepts a long too and keeps its low 16 bits: 65537 is returned as 1.
DWORD WINAPI VGetWord(NodeValue* v, WORD* out) {
  Value* value = AsValue(v);
  if (!out || (value->kind != ValueKind::kWord && value->kind != ValueKind::kLong)) return 1;
  *out = WORD(value->number);
  return 0;
}
DWORD WINAPI VGetLong(NodeValue* v, LONG* out) {
  Value* value = AsValue(v);
  if (!out || (value->kind != ValueKind::kWord && value->kind != ValueKind::kLong)) return 1;
  *out = value->kind == ValueKind::kWord ? LONG(WORD(value->number)) : value->number;
  return 0;
}
// Copies the four bytes of the number field whatever the kind is and reports no result, so the
// caller's buffer must have room for four bytes.
void WINAPI VGetBinary(NodeValue* v, void* out) {
  Value* value = AsValue(v);
  if (!out) return;
  DWORD number = DWORD(value->number);
  memcpy(out, &number, 4);
}
// Stores a bare pointer to the option. CRemoveCurrent resets it if that option is later taken out
// of the tree.
DWORD WINAPI VSelect(NodeValue* v, SettingsNode* option) {
  Value* value = AsValue(v);
  if (!option || !MayWrite(value)) return 1;
  value->kind = ValueKind::kOption;
  value->option = AsNode(option);
  Changed(value);
  return 0;
}
DWORD WINAPI VSetString(NodeValue* v, const WCHAR* text) {
  Value* value = AsValue(v);
  if (!text || !MayWrite(value)) return 1;
  value->kind = ValueKind::kString;
  value->text = text;
  Changed(value);
  return 0;
}
// Shared by the bool, word and long setters. A write may change the value's kind, so setting a
// long on a word node turns it into a long.
DWORD SetNumber(NodeValue* v, ValueKind kind, LONG number) {
  Value* value = AsValue(v);
  if (!MayWrite(value)) return 1;
  value->kind = kind;
  value->number = number;
  Changed(value);
  return 0;
}
DWORD WINAPI VSetBool(NodeValue* v, BOOL flag) { return SetNumber(v, ValueKind::kBool, flag ? 1 : 0); }
DWORD WINAPI VSetWord(NodeValue* v, WORD number) { return SetNumber(v, ValueKind::kWord, number); }
DWORD WINAPI VSetLong(NodeValue* v, LONG number) { return SetNumber(v, ValueKind::kLong, number); }

NodeValueTable MakeValueTable() {
  NodeValueTable t{};
  t.SetWritable = VSetWritable;
  t.GetSelected = VGetSelected;
  t.GetString = VGetString;
  t.GetBool = VGetBool;
  t.GetWord = VGetWord;
  t.GetLong = VGetLong;
  t.GetBinary = VGetBinary;
  t.Select = VSelect;
  t.SetString = VSetString;
  t.SetBool = VSetBool;
  t.SetWord = VSetWord;
  t.SetLong = VSetLong;
  return t;
}
const NodeValueTable kValueTable = MakeValueTable();

// --- NodeCollection -------------------------------------------------------------------

struct Collection : NodeCollection {
  Node* owner;
  size_t cursor = 0;
};
Collection* AsCollection(NodeCollection* c) { return static_cast<Collection*>(c); }

// Reads the owner to reach the counters, so a collection must be released before its owner node is
// destroyed.
void WINAPI CRelease(NodeCollection* c) {
  Collection* collection = AsCollection(c);
  ++collection->owner->tree->counters.collectionsReleased;
  delete collection;
}
// Accepts only a node that waits in this tree's detached list, as NClone leaves it; for any other
// pointer, null included, nothing happens. Ownership moves from that list to the owner's children,
// at the end.
void WINAPI CAppend(NodeCollection* c, SettingsNode* node) {
  Collection* collection = AsCollection(c);
  std::unique_ptr<Node> taken = collection->owner->tree->TakeDetached(AsNode(node));
  if (!taken) return;
  taken->parent = collection->owner;
  Log(collection->owner, "append|" + collection->owner->Path() + "|" + Narrow(taken->name));
  // Noted so that the engine can load the coded nodes of the new subtree after the request. The
  // pointer stays valid after the move below, since only the owning pointer moves and not the
  // node.
  collection->owner->tree->appended.push_back(taken.get());
  collection->owner->children.push_back(std::move(taken));
}
// Past the last child this gives null, so a loop may test either this or CValid.
SettingsNode* WINAPI CCurrent(NodeCollection* c) {
  Collection* collection = AsCollection(c);
  return collection->cursor < collection->owner->children.size() ? collection->owner->children[collection->cursor].get()
                                                                 : nullptr;
}
void WINAPI CFirst(NodeCollection* c) { AsCollection(c)->cursor = 0; }
BOOL WINAPI CValid(NodeCollection* c) {
  return AsCollection(c)->cursor < AsCollection(c)->owner->children.size();
}
void WINAPI CNext(NodeCollection* c) { ++AsCollection(c)->cursor; }
// Leaves the cursor where it is, so it then stands on the next sibling. With children A, B, C and
// the cursor at 1, B goes and C is current; calling CNext after a removal would skip C.
void WINAPI CRemoveCurrent(NodeCollection* c) {
  Collection* collection = AsCollection(c);
  auto& children = collection->owner->children;
  if (collection->cursor >= children.size()) return;
  Node* removed = children[collection->cursor].get();
  auto& appended = collection->owner->tree->appended;
  // Drops the removed node and anything below it from the appended list by climbing the parents of
  // each entry. Otherwise LoadAppended would follow pointers to destroyed nodes.
  appended.erase(std::remove_if(appended.begin(), appended.end(),
                                [&](Node* n) {
                                  for (; n; n = n->parent)
                                    if (n == removed) return true;
                                  return false;
                                }),
                 appended.end());
  // Path reads the node, so the line must be logged before the erase below.
  Log(collection->owner, "remove|" + removed->Path());
  // Values that chose the removed node (or one under it) now choose nothing.
  auto within = [removed](const Node* node) {
    for (; node; node = node->parent)
      if (node == removed) return true;
    return false;
  };
  // Must run before the erase, because climbing from an option reads nodes that the erase
  // destroys. The value keeps its option kind with no choice, so VGetSelected returns 1 and
  // ValueText shows <>.
  collection->owner->tree->Walk([&](Node* node) {
    if (node->value.kind == ValueKind::kOption && within(node->value.option)) node->value.option = nullptr;
  });
  children.erase(children.begin() + collection->cursor);
}
DWORD WINAPI CCount(NodeCollection* c) { return DWORD(AsCollection(c)->owner->children.size()); }

NodeCollectionTable MakeCollectionTable() {
  NodeCollectionTable t{};
  t.Release = CRelease;
  t.Append = CAppend;
  t.Current = CCurrent;
  t.First = CFirst;
  t.Valid = CValid;
  t.Next = CNext;
  t.RemoveCurrent = CRemoveCurrent;
  t.Count = CCount;
  return t;
}
const NodeCollectionTable kCollectionTable = MakeCollectionTable();

// --- SettingsNode ---------------------------------------------------------------------

const WCHAR* WINAPI NName(SettingsNode* n) { return AsNode(n)->name.c_str(); }
// A new name changes the node's path and how Child finds it, but values that selected the node
// keep doing so, as they hold a pointer. A null name changes nothing.
void WINAPI NSetName(SettingsNode* n, const WCHAR* name) {
  if (name) AsNode(n)->name = name;
}
// Only counts and logs the event; the tree itself does not react to it.
void WINAPI NNotify(SettingsNode* n, DWORD event, SettingsNode* node, LONG) {
  Node* self = AsNode(n);
  ++self->tree->counters.notifications;
  Log(self, "notify|" + self->Path() + "|" + std::to_string(event) + "|" + (node ? AsNode(node)->Path() : "-"));
}
SettingsNode* WINAPI NParent(SettingsNode* n) { return AsNode(n)->parent; }
Node* OptionsAt(SettingsNode* n, const WCHAR* path) { return path ? AsNode(n)->At(path) : nullptr; }
// Looks for the option whose direct child of the given name holds the value, and returns the
// option, not that child. The first match in order wins; a null value matches nothing.
SettingsNode* WINAPI NFindOption(SettingsNode* n, const WCHAR* path, const WCHAR* child, const TypedValue* value) {
  Node* options = OptionsAt(n, path);
  if (!options || !child) return nullptr;
  for (auto& option : options->children)
    if (Node* leaf = option->Child(child); leaf && Equals(leaf->value, value)) return option.get();
  return nullptr;
}
SettingsNode* WINAPI NFindOptionByValue(SettingsNode* n, const WCHAR* path, const TypedValue* value) {
  Node* options = OptionsAt(n, path);
  if (!options) return nullptr;
  for (auto& option : options->children)
    if (Equals(option->value, value)) return option.get();
  return nullptr;
}
SettingsNode* WINAPI NSelect(SettingsNode* n, const WCHAR* path) { return path ? AsNode(n)->At(path) : nullptr; }
// Fills the output by kind. Strings and blocks are lent from the node, so they hold only until its
// value changes or the node is destroyed. Bool and empty values have no typed form here and give
// FALSE with a zeroed output.
BOOL ReadTyped(Node* node, TypedValue* out) {
  if (!node || !out) return FALSE;
  memset(out, 0, sizeof *out);
  const Value& v = node->value;
  switch (v.kind) {
    case ValueKind::kWord: out->type = kTypedWord; out->word = WORD(v.number); return TRUE;
    case ValueKind::kLong: out->type = kTypedLong; out->number = DWORD(v.number); return TRUE;
    case ValueKind::kColour: out->type = kTypedColour; out->number = DWORD(v.number); return TRUE;
    case ValueKind::kString: out->type = kTypedString; out->text = v.text.c_str(); return TRUE;
    case ValueKind::kBlock: out->type = kTypedBlock; out->block = v.block; out->length = 16; return TRUE;
    // An option value with nothing selected still sets the type but returns FALSE, so callers must
    // go by the result.
    case ValueKind::kOption: out->type = kTypedNode; out->node = v.option; return v.option != nullptr;
    default: return FALSE;
  }
}
// Each case checks its input before it touches the value, so a refused write leaves the old value
// whole and logs nothing.
bool WriteTyped(Node* node, const TypedValue* t) {
  if (!node || !t || !MayWrite(&node->value)) return false;
  Value& v = node->value;
  switch (t->type) {
    case kTypedWord: v.kind = ValueKind::kWord; v.number = t->word; break;
    case kTypedLong: v.kind = ValueKind::kLong; v.number = LONG(t->number); break;
    case kTypedColour: v.kind = ValueKind::kColour; v.number = LONG(t->number); break;
    case kTypedString:
      if (!t->text) return false;
      v.kind = ValueKind::kString;
      v.text = t->text;
      break;
    case kTypedBlock:
      // The engine's blocks are 16 bytes; any other length is not one of its values.
      if (t->length != 16 || !t->block) return false;
      v.kind = ValueKind::kBlock;
      memcpy(v.block, t->block, 16);
      break;
    case kTypedNode:
      if (!t->node) return false;
      v.kind = ValueKind::kOption;
      v.option = AsNode(t->node);
      break;
    default:
      return false;
  }
  Changed(&v);
  return true;
}
BOOL WINAPI NGetValueAt(SettingsNode* n, const WCHAR* path, TypedValue* out) {
  return path ? ReadTyped(AsNode(n)->At(path), out) : FALSE;
}
void WINAPI NSetValueAt(SettingsNode* n, const WCHAR* path, const TypedValue* value) {
  if (path) WriteTyped(AsNode(n)->At(path), value);
}
SettingsTreeUpdate* WINAPI NUpdate(SettingsNode* n) { return AsNode(n)->tree->UpdateObject(); }
SettingsNode* WINAPI NRoot(SettingsNode* n) { return AsNode(n)->tree->Root(); }
// Makes a new collection on every call, and the caller must end it with Release. The made and
// released counters differ by the number still open.
NodeCollection* WINAPI NChildren(SettingsNode* n) {
  auto* c = new Collection;
  c->table = &kCollectionTable;
  c->owner = AsNode(n);
  ++c->owner->tree->counters.collectionsMade;
  return c;
}
BOOL WINAPI NGetValue(SettingsNode* n, TypedValue* out) { return ReadTyped(AsNode(n), out); }
NodeValue* WINAPI NValue(SettingsNode* n) { return &AsNode(n)->value; }
void WINAPI NSetValue(SettingsNode* n, const TypedValue* value) { WriteTyped(AsNode(n), value); }
// Copies the whole subtree without a parent. The tree owns the copy until CAppend takes it, so the
// caller must not free it; until then Walk does not visit it and its path is just its name.
SettingsNode* WINAPI NClone(SettingsNode* n) {
  Node* self = AsNode(n);
  return self->tree->Detached(self->Copy(nullptr));
}

SettingsNodeTable MakeNodeTable() {
  SettingsNodeTable t{};
  t.Name = NName;
  t.SetName = NSetName;
  t.Notify = NNotify;
  t.Parent = NParent;
  t.FindOption = NFindOption;
  t.FindOptionByValue = NFindOptionByValue;
  t.Select = NSelect;
  t.GetValueAt = NGetValueAt;
  t.SetValueAt = NSetValueAt;
  t.Update = NUpdate;
  t.Root = NRoot;
  t.Children = NChildren;
  t.GetValue = NGetValue;
  t.Value = NValue;
  t.SetValue = NSetValue;
  t.Clone = NClone;
  return t;
}
const SettingsNodeTable kNodeTable = MakeNodeTable();

// Counts and logs the start of a bulk update. Changes are not held back until the end: each write
// takes effect at once.
void WINAPI UBegin(SettingsTreeUpdate* u) {
  Tree* tree = static_cast<Tree::Update*>(u)->tree;
  ++tree->counters.updates;
  if (tree->log) tree->log("update|begin");
}
void WINAPI UEnd(SettingsTreeUpdate* u) {
  Tree* tree = static_cast<Tree::Update*>(u)->tree;
  if (tree->log) tree->log("update|end");
}
void WINAPI URefresh(SettingsTreeUpdate* u) {
  Tree* tree = static_cast<Tree::Update*>(u)->tree;
  if (tree->log) tree->log("update|refresh");
}
SettingsTreeUpdateTable MakeUpdateTable() {
  SettingsTreeUpdateTable t{};
  t.BeginUpdate = UBegin;
  t.EndUpdate = UEnd;
  t.Refresh = URefresh;
  return t;
}
const SettingsTreeUpdateTable kUpdateTable = MakeUpdateTable();

// --- the tree file --------------------------------------------------------------------

}  // namespace

// Reads a type word and then the rest of the line as its value. The error returns use the comma
// operator: the message is stored first and false is returned.
bool ParseValueText(std::istream& in, Value* v, std::string* error) {
  std::string type;
  in >> type;
  std::string rest;
  std::getline(in, rest);
  size_t start = rest.find_first_not_of(' ');
  rest = start == std::string::npos ? std::string() : rest.substr(start);
  // Marks after the value: "ro" makes the value read-only to the program.
  auto takeMark = [&](const char* mark) {
    std::string suffix = std::string(" ") + mark;
    // Covers a mark with no value before it, as in "option ro", where the leading spaces are
    // already gone and the suffix test would not match.
    if (rest == mark) {
      rest.clear();
      return true;
    }
    if (rest.size() > suffix.size() && rest.compare(rest.size() - suffix.size(), suffix.size(), suffix) == 0) {
      rest.resize(rest.size() - suffix.size());
      return true;
    }
    return false;
  };
  // Taken off before the value is parsed, so that string "A4" ro leaves "A4" with its closing
  // quote last. The flag is overwritten even if parsing then fails, so a caller that must keep it
  // parses into a copy, as RunCommand does.
  v->readOnly = takeMark("ro");
  char* end = nullptr;
  if (type == "word" || type == "long" || type == "colour") {
    // Base 0 takes the base from the prefix: 0x10 is 16 and 010 is 8.
    long number = strtol(rest.c_str(), &end, 0);
    // The empty test is needed because strtol on an empty text also stops at the terminator and
    // would pass as 0.
    if (rest.empty() || *end) return *error = "bad number: " + rest, false;
    v->kind = type == "word" ? ValueKind::kWord : type == "long" ? ValueKind::kLong : ValueKind::kColour;
    // A word is cut to 16 bits and kept unsigned: -1 becomes 65535 and 65537 becomes 1.
    v->number = type == "word" ? LONG(WORD(number)) : LONG(number);
  } else if (type == "bool") {
    if (rest != "true" && rest != "false") return *error = "bad bool: " + rest, false;
    v->kind = ValueKind::kBool;
    v->number = rest == "true";
  } else if (type == "string") {
    // The length test keeps a single quote mark from serving as both the opening and the closing
    // one. Quotes inside the text are kept as they are; there are no escapes.
    if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"') return *error = "bad string: " + rest, false;
    v->kind = ValueKind::kString;
    v->text = Widen(rest.substr(1, rest.size() - 2));
  } else if (type == "block") {
    if (rest.size() != 32) return *error = "a block is 32 hex digits", false;
    for (int i = 0; i < 16; ++i) {
      unsigned byte = 0;
      if (sscanf(rest.c_str() + 2 * i, "%2x", &byte) != 1) return *error = "bad block", false;
      v->block[i] = BYTE(byte);
    }
    v->kind = ValueKind::kBlock;
  } else if (type == "option") {
    v->kind = ValueKind::kOption;  // the option named by `rest` is resolved after the parse
    // Text holds the path only for a while: Parse turns it into a pointer and clears it.
    v->text = Widen(rest);
  } else if (type != "none") {
    return *error = "unknown type: " + type, false;
  }
  return true;
}

Node::Node() {
  table = &kNodeTable;
  value.table = &kValueTable;
  value.owner = this;
}

// Builds the path from the root down by recursion. The root is "\", and its own backslash is
// dropped below it, so a child is "\A" and not "\\A". A node without a parent that is not the root
// gives its bare name.
std::string Node::Path() const {
  if (!parent) return tree && this == tree->Root() ? "\\" : Narrow(name);
  std::string up = parent->Path();
  return (up == "\\" ? "" : up) + "\\" + Narrow(name);
}

// Looks at direct children only and does not follow links. If two share a name, the first one
// wins.
Node* Node::Child(const std::u16string& childName) const {
  for (auto& child : children)
    if (SameName(child->name, childName)) return child.get();
  return nullptr;
}

// Resolves a path from this node, or from the root if it begins with a backslash. From a node,
// "..\Size" goes up to the parent and then to its child Size. A missing step, or ".." above the
// root, gives null.
Node* Node::At(const std::u16string& path) {
  Node* at = this;
  size_t i = 0;
  if (!path.empty() && path[0] == u'\\') {
    at = tree->Root();
    i = 1;
  }
  // The bound includes the end of the path, so an empty path or a trailing backslash gives one
  // empty step, which stays on the same node.
  while (at && i <= path.size()) {
    size_t next = path.find(u'\\', i);
    std::u16string step = path.substr(i, next == std::u16string::npos ? std::u16string::npos : next - i);
    if (step == u"..")
      at = at->parent;
    else if (!step.empty() && step != u".")
      at = at->Child(step);
    // A node with a link stands for its target, so later steps go on from there; links start at
    // the root even without a leading backslash. A link equal to the path being resolved is not
    // followed, which keeps a node that links to itself from recursing forever.
    if (at && !at->link.empty() && at->link != path) at = tree->Root()->At(at->link);
    if (next == std::u16string::npos) break;
    i = next + 1;
  }
  return at;
}

std::unique_ptr<Node> Node::Copy(Node* newParent) const {
  auto copy = std::make_unique<Node>();
  copy->tree = tree;
  copy->parent = newParent;
  copy->name = name;
  copy->code = code;
  copy->part = part;
  copy->secret = secret;
  copy->link = link;
  Value v = value;
  v.table = &kValueTable;
  // The copied value still names the original as its owner. Without this line, changes to the copy
  // would be logged under the original's path and secret mark.
  v.owner = copy.get();
  copy->value = v;
  for (auto& child : children) copy->children.push_back(child->Copy(copy.get()));
  return copy;
}

Node* Tree::Detached(std::unique_ptr<Node> node) {
  Node* raw = node.get();
  detached_.push_back(std::move(node));
  return raw;
}

// Finds a node by its address among the top nodes of the detached clones. A child inside a clone
// is not found, so it cannot be torn out of it.
std::unique_ptr<Node> Tree::TakeDetached(Node* node) {
  for (auto it = detached_.begin(); it != detached_.end(); ++it)
    if (it->get() == node) {
      std::unique_ptr<Node> taken = std::move(*it);
      detached_.erase(it);
      return taken;
    }
  return nullptr;
}

// Visits a node before its children, in file order. The index and the fresh size on each turn let
// a visitor append children without breaking the loop.
void Tree::Walk(const std::function<void(Node*)>& visit) {
  std::function<void(Node*)> walk = [&](Node* node) {
    visit(node);
    for (size_t i = 0; i < node->children.size(); ++i) walk(node->children[i].get());
  };
  walk(root_.get());
}

// The root and the update object are set up here, so Parse must come before any other use of the
// tree. After a failure the nodes read so far stay in place, and the caller should drop the tree.
bool Tree::Parse(const std::string& text, std::string* error) {
  update_.table = &kUpdateTable;
  update_.tree = this;
  root_ = std::make_unique<Node>();
  root_->tree = this;
  // Entry 0 is the root and entry k is the latest node at depth k, so the last entry left after
  // trimming is the parent of the next line.
  std::vector<Node*> stack{root_.get()};
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos || line[indent] == '#') continue;
    // Each level is two spaces, and a line may go at most one level deeper than the one before.
    // After a top line the stack holds 2 entries: an indent of 2 needs 2 and passes, while 4 needs
    // 3 and is refused.
    if (indent % 2 || indent / 2 + 1 > stack.size()) {
      *error = "line " + std::to_string(number) + ": bad indentation";
      return false;
    }
    stack.resize(indent / 2 + 1);
    auto node = std::make_unique<Node>();
    node->tree = this;
    node->parent = stack.back();
    std::string head = line.substr(indent);
    std::string valuePart;
    // Splits at the first " = ", so a string value may contain the same sign again. For Size @12 =
    // word 3, the head is "Size @12" and the value "word 3".
    if (size_t eq = head.find(" = "); eq != std::string::npos) {
      valuePart = head.substr(eq + 3);
      head.resize(eq);
    }
    std::istringstream words(head);
    std::string name, word;
    words >> name;
    node->name = Widen(name);
    while (words >> word) {
      if (word[0] == '@') {
        node->code = strtol(word.c_str() + 1, nullptr, 10);
      } else if (word.rfind("link:", 0) == 0) {
        node->link = Widen(word.substr(5));
      } else if (word == "secret") {
        node->secret = true;
      } else if (word.rfind("part:", 0) == 0) {
        node->part = word.substr(5);
      } else {
        *error = "line " + std::to_string(number) + ": unknown mark " + word;
        return false;
      }
    }
    if (!valuePart.empty()) {
      std::istringstream in(valuePart);
      if (!ParseValueText(in, &node->value, error)) {
        *error = "line " + std::to_string(number) + ": " + *error;
        return false;
      }
    }
    // The bare pointer is taken first because the move below empties the owning one.
    Node* raw = node.get();
    stack.back()->children.push_back(std::move(node));
    stack.push_back(raw);
  }
  // An option value of the file names its option by a path from the node.
  bool resolved = true;
  Walk([&](Node* node) {
    if (node->value.kind != ValueKind::kOption) return;
    // Done only after all lines are read, since an option may stand below the value that names it.
    // A plain name starts at the node itself and so picks one of its children; an empty path means
    // nothing is selected.
    node->value.option = node->value.text.empty() ? nullptr : node->At(node->value.text);
    if (!node->value.text.empty() && !node->value.option) {
      *error = "no option " + Narrow(node->value.text) + " for " + node->Path();
      // The walk goes on after a failure, so with several bad options the error names the last
      // one.
      resolved = false;
    }
    node->value.text.clear();
  });
  return resolved;
}

// Gives the text used in the log and the listing. Options show only the name of the chosen node,
// as in <A4>, and not its path.
std::string ValueText(const Node* node) {
  const Value& v = node->value;
  char buffer[48];
  switch (v.kind) {
    case ValueKind::kNone: return "";
    case ValueKind::kWord:
    case ValueKind::kLong: return std::to_string(v.number);
    case ValueKind::kBool: return v.number ? "true" : "false";
    case ValueKind::kString: return "\"" + Narrow(v.text) + "\"";
    case ValueKind::kColour:
      snprintf(buffer, sizeof buffer, "0x%06X", unsigned(v.number));
      return buffer;
    case ValueKind::kBlock: {
      std::string hex;
      for (BYTE b : v.block) {
        snprintf(buffer, sizeof buffer, "%02X", b);
        hex += buffer;
      }
      return hex;
    }
    case ValueKind::kOption: return v.option ? "<" + Narrow(v.option->name) + ">" : "<>";
  }
  return "";
}

// Encodes each 16-bit unit by itself in one to three bytes, so 0x20AC becomes E2 82 AC. The halves
// of a surrogate pair become three bytes each, which Widen turns back into the same two units.
std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Reverses Narrow. The index tests keep a sequence cut off at the end from being read past the
// text.
std::u16string Widen(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = text[i];
    if (c < 0x80) {
      out += char16_t(c);
      i += 1;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < text.size()) {
      out += char16_t(((c & 0x1F) << 6) | (text[i + 1] & 0x3F));
      i += 2;
    } else if ((c & 0xF0) == 0xE0 && i + 2 < text.size()) {
      out += char16_t(((c & 0x0F) << 12) | ((text[i + 1] & 0x3F) << 6) | (text[i + 2] & 0x3F));
      i += 3;
    } else {
      // A byte that starts no complete sequence of up to three bytes becomes one question mark, so
      // a four-byte character gives four of them.
      out += u'?';
      i += 1;
    }
  }
  return out;
}

}  // namespace ui_engine_standin
