// The interface library's side of the property-sheet engine's settings tree: short
// callers of the node and value slots (each safe on a null object), and the option
// helpers the handlers share.
#pragma once

#include <common/ui_engine.h>

#include <string>

namespace ui_engine {

SettingsNode* Select(SettingsNode* node, const WCHAR* path);
NodeValue* ValueOf(SettingsNode* node);
const WCHAR* NameOf(SettingsNode* node);  // null without a node or name
SettingsNode* ParentOf(SettingsNode* node);

// The value readers answer 0 on success, as the engine's own slots do, and 1 when the
// value is missing.
DWORD ReadWord(NodeValue* value, WORD* out);
DWORD ReadLong(NodeValue* value, LONG* out);
DWORD ReadBool(NodeValue* value, BYTE* out);
DWORD ReadString(NodeValue* value, const WCHAR** out);
DWORD ReadSelected(NodeValue* value, SettingsNode** out);
// The setters pass the engine's answer back, 1 without a value.
DWORD WriteWord(NodeValue* value, WORD number);
DWORD WriteLong(NodeValue* value, LONG number);
DWORD WriteBool(NodeValue* value, bool flag);
DWORD WriteString(NodeValue* value, const WCHAR* text);
DWORD SelectIn(NodeValue* value, SettingsNode* option);

// The word of the value of `node`'s leaf at `path`; 1 when the leaf or value is missing.
DWORD ReadWordAt(SettingsNode* node, const WCHAR* path, WORD* out);
DWORD ReadStringAt(SettingsNode* node, const WCHAR* path, const WCHAR** out);
// Sets the boolean of the leaf at `path`; false when it or its value is missing.
bool WriteBoolAt(SettingsNode* node, const WCHAR* path, bool flag);

// Options of a setting node, under its child "Options".
SettingsNode* DefaultOption(SettingsNode* node);
DWORD SelectOptionByValue(SettingsNode* node, WORD number);
DWORD SelectOptionByPclid(SettingsNode* node, const WCHAR* childName, WORD number);
DWORD GetOptionPclid(SettingsNode* option, WORD* out);
DWORD SelectOptionByName(SettingsNode* node, const WCHAR* name);
// The pclid of the option `node`'s value refers to; 1 when none is selected or readable.
DWORD SelectedPclid(SettingsNode* node, WORD* out);

// A wide string of the engine as UTF-16 text.
std::u16string Text(const WCHAR* text);

}  // namespace ui_engine
