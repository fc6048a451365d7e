// The printer's profiles in the engine's tree: listed as nodes, applied to the working
// settings, saved from them and deleted, through the sheet's profile operations.
#include <ui/front/engine/handlers.h>
#include <ui/front/engine/node_access.h>
#include <ui/front/profiles/profile_operations.h>
#include <win/kernel.h>

#include <cstring>
#include <functional>
#include <string>

namespace ui_engine {
namespace {

// These are bits of a profile's kind. The mask 15 covers the lowest four, the administrator and
// built-in bits among them, and is used to ask for the profiles in PopulateProfiles.
constexpr DWORD kAllKinds = 15;
constexpr DWORD kAdminFlag = 0x1;
constexpr DWORD kBuiltInFlag = 0x4;

// The tree's values are read-only apart from the time write runs. A null value means write is
// skipped.
void Protected(NodeValue* value, const std::function<void()>& write) {
  if (!value) return;
  value->table->SetWritable(value, TRUE);
  write();
  value->table->SetWritable(value, FALSE);
}

// A child missing from the cloned template is passed over, so the other fields are still written.
void SetTyped(SettingsNode* node, const char16_t* child, const TypedValue& v) {
  if (SettingsNode* leaf = Select(node, child)) Protected(ValueOf(leaf), [&] { leaf->table->SetValue(leaf, &v); });
}

// Clones the profile template and stores what ReadChosen needs later: name, kind, identity and
// flags. Null means no node was added. Paths starting with a backslash are resolved from the root,
// so the collection also serves to reach the template and the counter.
SettingsNode* AddProfileNode(const WCHAR* name, const char16_t* kind, const ProfileIdentity& id, DWORD flags,
                             SettingsNode* collection) {
  if (!collection || !name || !kind) return nullptr;
  SettingsNode* templ = Select(collection, u"\\Templates\\Profile");
  SettingsNode* nextIdNode = Select(collection, u"\\PrivateDevmode\\Profiles\\NextId");
  WORD next = 0;
  // The counter wraps from 65535 to 0, and 0 is refused, so no profile node is added once the
  // numbers have run out.
  if (!templ || ReadWord(ValueOf(nextIdNode), &next) != kUiDone || next == 0) return nullptr;
  SettingsNode* node = templ->table->Clone(templ);
  if (!node) return nullptr;
  // Advanced after the clone succeeded, before the node is named: with next = 7 the node becomes
  // profile7 and the counter 8.
  Protected(ValueOf(nextIdNode), [&] { WriteWord(ValueOf(nextIdNode), WORD(next + 1)); });
  std::u16string nodeName = u"profile";
  for (char c : std::to_string(next)) nodeName += char16_t(c);
  node->table->SetName(node, nodeName.c_str());
  NodeCollection* children = collection->table->Children(collection);
  if (children) {
    children->table->Append(children, node);
    children->table->Release(children);
  }
  node->table->Notify(node, 5, node, -1);
  node->table->Notify(node, 6, node, -1);
  TypedValue v{};
  v.type = kTypedString;
  v.text = name;
  SetTyped(node, u"resId", v);
  v.text = kind;
  SetTyped(node, u"ptype", v);
  v.type = kTypedBlock;
  // The block points at the caller's identity, so it has to stay valid until SetTyped returns.
  // ReadChosen later insists on this same length.
  v.block = reinterpret_cast<const BYTE*>(&id);
  v.length = sizeof id;
  SetTyped(node, u"CFIUUID", v);
  v = {};
  v.type = kTypedLong;
  // The whole kind word is kept, since applying and deleting decide by its bits and not by the
  // ptype text.
  v.number = flags;
  SetTyped(node, u"flags", v);
  v.number = 0;
  SetTyped(node, u"lastUsed", v);
  return node;
}

std::u16string Wide(const char* text) {
  // The measured length includes the NUL, so an empty text gives n = 1 and ends as an empty string
  // after the final resize.
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (n <= 0) return {};
  std::u16string wide(size_t(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), n);
  wide.resize(size_t(n - 1));
  return wide;
}

// Called for the profiles found by PopulateProfiles. The context is the collection node's pointer
// carried in a DWORD, which needs pointers of 32 bits. The answer is 0 for a named profile even if
// no node could be added for it.
DWORD WINAPI EachProfile(DWORD context, const ProfileDescription* profile) {
  auto* collection = reinterpret_cast<SettingsNode*>(context);
  if (!collection || !profile) return 1;
  if (!profile->displayName) return 3;
  std::u16string name = Wide(profile->displayName);
  if (name.empty()) return 3;
  DWORD subtype = profile->identity.subtype;
  bool builtIn = profile->kind & kBuiltInFlag;
  // The built-in bit is tested first, so a built-in profile with a known subtype is named by that
  // subtype even when its administrator bit is set. One with another subtype falls through to
  // admin or user.
  const char16_t* kind = builtIn && subtype == kProfileFactory     ? u"factory"
                         : builtIn && subtype == kProfileInstalled ? u"installed"
                         : profile->kind & kAdminFlag              ? u"admin"
                                                                   : u"user";
  AddProfileNode(name.c_str(), kind, profile->identity, profile->kind, collection);
  return 0;
}

// Zeroes the request, so identity and arguments that a caller does not set stay empty. The
// settings pointer is the sheet's working block, not a copy, so an operation works on the live
// settings.
ProfileRequest Request(SheetState* sheet, DWORD kind) {
  ProfileRequest r{};
  r.size = kProfileRequestSize;
  r.settings = sheet->settings;
  r.kind = kind;
  return r;
}

DWORD PopulateProfiles(const Call& call) {
  if (call.operation != kUiPopulate) return kUiNotDone;
  ProfileRequest r = Request(call.sheet, kAllKinds);
  // The node being populated travels as the callback's context and becomes the collection to which
  // EachProfile adds.
  ProfileEnumOut out{12, 0, EachProfile, DWORD(reinterpret_cast<uintptr_t>(call.node))};
  // The result is not looked at: if the listing fails, the tree simply has the nodes added up to
  // then.
  ProfileOperation(call.sheet, 32, &r, &out);
  return kUiDone;
}

// The profile the node's "Profile" child refers to: its name, id and flags. 1 when one
// is missing, 0x80070057 for an id that is not 16 bytes.
struct Chosen {
  // Belongs to the tree; it is only borrowed here.
  SettingsNode* node = nullptr;
  // In the ANSI code page, as the profile operations take it, with the NUL not counted.
  std::string name;
  ProfileIdentity id{};
  DWORD flags = 0;
  std::u16string kind;
};

// Stops at the first part that cannot be read, leaving the rest of p at its defaults, so callers
// may use p only after kUiDone.
DWORD ReadChosen(const Call& call, Chosen* p) {
  if (ReadSelected(ValueOf(Select(call.node, u"Profile")), &p->node) != kUiDone) return kUiNotDone;
  const WCHAR* name = nullptr;
  if (ReadStringAt(p->node, u"resId", &name) != kUiDone) return kUiNotDone;
  int n = WideCharToMultiByte(CP_ACP, 0, name, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return kUiNotDone;
  p->name.assign(size_t(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, name, -1, p->name.data(), n, nullptr, nullptr);
  p->name.resize(size_t(n - 1));
  const WCHAR* kind = nullptr;
  // The kind text is optional: if it cannot be read, the profile is still accepted.
  if (ReadStringAt(p->node, u"ptype", &kind) == kUiDone) p->kind = Text(kind);
  TypedValue id{};
  if (!p->node->table->GetValueAt(p->node, u"CFIUUID", &id)) return kUiNotDone;
  // Type, length and pointer are checked before the memcpy, which copies a fixed size and would
  // otherwise read past a shorter block.
  if (id.type != kTypedBlock || id.length != sizeof(ProfileIdentity) || !id.block) return kUiInvalidArgument;
  memcpy(&p->id, id.block, sizeof p->id);
  LONG flags = 0;
  if (ReadLong(ValueOf(Select(p->node, u"flags")), &flags) != kUiDone) return kUiNotDone;
  p->flags = DWORD(flags);
  return kUiDone;
}

// Picks the operation from the profile's flags and lets it change the working settings. The answer
// does not tell whether that worked: it is kUiNotDone in both cases, and only an identity of the
// wrong form is reported as invalid.
DWORD ApplyProfile(const Call& call) {
  if (call.operation != kUiAction) return kUiNotDone;
  Chosen p;
  DWORD read = ReadChosen(call, &p);
  if (read == kUiDone) {
    // A profile that is not built in takes operation 28. For built-in ones the subtype decides,
    // with the factory bit tested before the installed one; a subtype with neither gives 0, and
    // nothing is run.
    WORD operation = !(p.flags & kBuiltInFlag)          ? 28
                     : (p.id.subtype & kProfileFactory)   ? 26
                     : (p.id.subtype & kProfileInstalled) ? 27
                                                          : 0;
    if (operation) {
      ProfileRequest r = Request(call.sheet, p.flags);
      r.identity = p.id;
      // The request carries only a pointer to the name. It stays valid because p lives until the
      // function returns.
      r.argument1 = DWORD(reinterpret_cast<uintptr_t>(p.name.c_str()));
      ProfileOperation(call.sheet, operation, &r, nullptr);
    }
  }
  // Reached on failed reads too, so the changed state is brought up to date whatever happened
  // above.
  UpdateSettingsChanged(call);
  return read == kUiInvalidArgument ? read : kUiNotDone;
}

DWORD SaveProfile(const Call& call) {
  if (call.operation != kUiAction) return kUiNotDone;
  const WCHAR* description = nullptr;
  if (ReadStringAt(call.node, u"Description", &description) != kUiDone) return kUiNotDone;
  // The count includes the NUL, so 1 is an empty description.
  int n = WideCharToMultiByte(CP_ACP, 0, description, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return kUiNotDone;  // a profile needs a name
  std::string name(size_t(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, description, -1, name.data(), n, nullptr, nullptr);
  // The profile is saved for the administrator only with administrator access and no failed data
  // write; otherwise it becomes the user's. Code 1010 answers the dialog with the same test.
  bool admin = call.sheet->adminAccess && !call.sheet->dataWriteFailed;
  ProfileRequest r = Request(call.sheet, admin ? kProfileAdministrator : kProfileUser);
  r.argument1 = DWORD(reinterpret_cast<uintptr_t>(name.c_str()));
  // The profile is stored first, and a node is added only if that succeeded, so the tree does not
  // list a profile that was not saved.
  if (ProfileOperation(call.sheet, 29, &r, nullptr) != kProfileOk) return kUiNotDone;
  SettingsNode* options = Select(call.node, u"\\PrivateDevmode\\Profiles\\Options");
  // Identity and kind are read from r after the operation, which got r by address. The request
  // went in with an empty identity, so the one used here is what the operation left there.
  AddProfileNode(description, r.kind & kAdminFlag ? u"admin" : u"user", r.identity, r.kind, options);
  return kUiDone;
}

// Deletes the stored profile first and its node second; if the operation fails, the node remains.
// The answer is kUiDone only when both are gone.
DWORD DeleteProfile(const Call& call) {
  if (call.operation != kUiAction) return kUiNotDone;
  Chosen p;
  DWORD read = ReadChosen(call, &p);
  if (read != kUiDone) return read;
  // The built-in profiles are no library's to delete.
  if (p.flags & kBuiltInFlag) return kUiNotDone;
  ProfileRequest r = Request(call.sheet, p.flags);
  r.identity = p.id;
  r.argument1 = DWORD(reinterpret_cast<uintptr_t>(p.name.c_str()));
  if (ProfileOperation(call.sheet, 31, &r, nullptr) != kProfileOk) return kUiNotDone;
  SettingsNode* options = Select(call.node, u"\\PrivateDevmode\\Profiles\\Options");
  NodeCollection* children = options ? options->table->Children(options) : nullptr;
  if (!children) return kUiNotDone;
  DWORD result = kUiNotDone;
  // The name is copied before the walk, because removing the node may end the life of what p.node
  // points to.
  std::u16string name = Text(NameOf(p.node));
  for (children->table->First(children); children->table->Valid(children); children->table->Next(children))
    if (Text(NameOf(children->table->Current(children))) == name) {
      // The walk stops right after the removal, so the changed cursor is not used again.
      children->table->RemoveCurrent(children);
      result = kUiDone;
      break;
    }
  // Reached with or without a match, so the reference from Children is given back in both cases.
  children->table->Release(children);
  return result;
}

}  // namespace

// Leads a code to its profile handler; an empty answer leaves the code to others.
Answer ProfileCode(const Call& call) {
  switch (call.code) {
    case 2050: return PopulateProfiles(call);
    case 9100: return SaveProfile(call);
    case 9110: return ApplyProfile(call);
    case 9120: return DeleteProfile(call);
    default: return std::nullopt;
  }
}

}  // namespace ui_engine
