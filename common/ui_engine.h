// The interfaces of the outside property-sheet engine ZBQRN4UI as the interface library
// calls them, shared with the engine's stand-in. Every object begins with the address of
// its table of operations; the tables below give each slot its place (slot n at offset
// 4n), and the slots nobody calls are kept as placeholders so the places stay fixed.
// Operations use the platform's calling convention and take the object first.
#pragma once

#include <win/base.h>
#include <win/compstui.h>

#include <cstddef>

struct SettingsNode;
struct NodeValue;
struct NodeCollection;
struct SettingsTreeUpdate;
struct UiEngine;

// A value handed to or taken from a node: a type code in the first word, the value from
// offset 8.
enum TypedValueType : DWORD {
  kTypedColour = 1,  // a 32-bit binary value
  kTypedLong = 2,
  kTypedWord = 3,    // only the 16 bits at offset 8
  kTypedString = 6,  // a wide string's address
  kTypedBlock = 7,   // address at 8, length at 12
  kTypedNode = 8,
};

struct TypedValue {
  DWORD type;  // 0
  DWORD reserved4;
  union {
    DWORD number;        // 8: types 1 and 2
    WORD word;           // 8: type 3
    const WCHAR* text;   // 8: type 6
    const BYTE* block;   // 8: type 7
    SettingsNode* node;  // 8: type 8
  };
  DWORD length;  // 12: type 7
};
static_assert(sizeof(TypedValue) == 16 && offsetof(TypedValue, number) == 8 && offsetof(TypedValue, length) == 12);

// What the engine asks of the interface library's callback.
enum UiEngineOperation : DWORD { kUiLoad = 0, kUiStore = 1, kUiAction = 2, kUiPopulate = 3 };

struct UiEngineRequest {
  DWORD code;          // 0
  DWORD operation;     // 4
  void* context;       // 8: the SheetState given to SetCallback
  SettingsNode* node;  // 12
};
static_assert(sizeof(UiEngineRequest) == 16);

// The callback's answers: done, not done, operation not taken.
inline constexpr DWORD kUiDone = 0;
inline constexpr DWORD kUiNotDone = 1;
inline constexpr DWORD kUiInvalidArgument = 0x80070057;

typedef DWORD(WINAPI* UiEngineCallback)(UiEngineRequest* request);

typedef void* UiSlot;  // a slot the interface library never calls

struct UiEngineTable {
  UiSlot slot0;
  void(WINAPI* Release)(UiEngine*);  // 1
  UiSlot slot2, slot3;
  LONG(WINAPI* DocumentSheets)(UiEngine*, PPROPSHEETUI_INFO, LPARAM);  // 4
  LONG(WINAPI* DeviceSheets)(UiEngine*, PPROPSHEETUI_INFO, LPARAM);    // 5
  void(WINAPI* SetCallback)(UiEngine*, UiEngineCallback, void* context);  // 6
};
static_assert(offsetof(UiEngineTable, Release) == 4 && offsetof(UiEngineTable, DocumentSheets) == 16 &&
              offsetof(UiEngineTable, SetCallback) == 24 && sizeof(UiEngineTable) == 28);

struct SettingsNodeTable {
  UiSlot slot0, slot1;
  const WCHAR*(WINAPI* Name)(SettingsNode*);                // 2
  void(WINAPI* SetName)(SettingsNode*, const WCHAR* name);  // 3
  UiSlot slot4, slot5;
  void(WINAPI* Notify)(SettingsNode*, DWORD event, SettingsNode* node, LONG minusOne);  // 6
  UiSlot slot7, slot8, slot9;
  SettingsNode*(WINAPI* Parent)(SettingsNode*);  // 10
  SettingsNode*(WINAPI* FindOption)(SettingsNode*, const WCHAR* path, const WCHAR* child,
                                    const TypedValue* value);                                  // 11
  SettingsNode*(WINAPI* FindOptionByValue)(SettingsNode*, const WCHAR* path, const TypedValue* value);  // 12
  SettingsNode*(WINAPI* Select)(SettingsNode*, const WCHAR* path);                           // 13
  BOOL(WINAPI* GetValueAt)(SettingsNode*, const WCHAR* path, TypedValue* out);               // 14
  void(WINAPI* SetValueAt)(SettingsNode*, const WCHAR* path, const TypedValue* value);       // 15
  UiSlot slot16;
  SettingsTreeUpdate*(WINAPI* Update)(SettingsNode*);  // 17
  SettingsNode*(WINAPI* Root)(SettingsNode*);          // 18
  NodeCollection*(WINAPI* Children)(SettingsNode*);    // 19
  BOOL(WINAPI* GetValue)(SettingsNode*, TypedValue* out);         // 20
  NodeValue*(WINAPI* Value)(SettingsNode*);                       // 21
  void(WINAPI* SetValue)(SettingsNode*, const TypedValue* value);  // 22
  UiSlot slot23;
  SettingsNode*(WINAPI* Clone)(SettingsNode*);  // 24
};
static_assert(offsetof(SettingsNodeTable, Name) == 8 && offsetof(SettingsNodeTable, Notify) == 24 &&
              offsetof(SettingsNodeTable, Parent) == 40 && offsetof(SettingsNodeTable, Select) == 52 &&
              offsetof(SettingsNodeTable, Update) == 68 && offsetof(SettingsNodeTable, GetValue) == 80 &&
              offsetof(SettingsNodeTable, Clone) == 96 && sizeof(SettingsNodeTable) == 100);

struct NodeValueTable {
  UiSlot slot0, slot1, slot2;
  void(WINAPI* SetWritable)(NodeValue*, BOOL writable);  // 3
  UiSlot slot4, slot5, slot6, slot7, slot8, slot9, slot10;
  DWORD(WINAPI* GetSelected)(NodeValue*, SettingsNode** out);  // 11
  UiSlot slot12, slot13;
  DWORD(WINAPI* GetString)(NodeValue*, const WCHAR** out);  // 14
  DWORD(WINAPI* GetBool)(NodeValue*, BYTE* out);            // 15
  UiSlot slot16;
  DWORD(WINAPI* GetWord)(NodeValue*, WORD* out);    // 17
  DWORD(WINAPI* GetLong)(NodeValue*, LONG* out);    // 18
  void(WINAPI* GetBinary)(NodeValue*, void* out);   // 19
  UiSlot slot20, slot21, slot22, slot23;
  DWORD(WINAPI* Select)(NodeValue*, SettingsNode* option);  // 24
  UiSlot slot25;
  DWORD(WINAPI* SetString)(NodeValue*, const WCHAR* text);  // 26
  DWORD(WINAPI* SetBool)(NodeValue*, BOOL flag);            // 27
  UiSlot slot28;
  DWORD(WINAPI* SetWord)(NodeValue*, WORD number);  // 29
  DWORD(WINAPI* SetLong)(NodeValue*, LONG number);  // 30
};
static_assert(offsetof(NodeValueTable, SetWritable) == 12 && offsetof(NodeValueTable, GetSelected) == 44 &&
              offsetof(NodeValueTable, GetString) == 56 && offsetof(NodeValueTable, GetWord) == 68 &&
              offsetof(NodeValueTable, GetBinary) == 76 && offsetof(NodeValueTable, Select) == 96 &&
              offsetof(NodeValueTable, SetString) == 104 && offsetof(NodeValueTable, SetLong) == 120 &&
              sizeof(NodeValueTable) == 124);

struct NodeCollectionTable {
  UiSlot slot0;
  void(WINAPI* Release)(NodeCollection*);                    // 1
  void(WINAPI* Append)(NodeCollection*, SettingsNode* node);  // 2
  SettingsNode*(WINAPI* Current)(NodeCollection*);           // 3
  void(WINAPI* First)(NodeCollection*);                      // 4
  BOOL(WINAPI* Valid)(NodeCollection*);                      // 5
  UiSlot slot6;
  void(WINAPI* Next)(NodeCollection*);  // 7
  UiSlot slot8, slot9;
  void(WINAPI* RemoveCurrent)(NodeCollection*);  // 10
  DWORD(WINAPI* Count)(NodeCollection*);         // 11
};
static_assert(offsetof(NodeCollectionTable, Release) == 4 && offsetof(NodeCollectionTable, Valid) == 20 &&
              offsetof(NodeCollectionTable, Next) == 28 && offsetof(NodeCollectionTable, RemoveCurrent) == 40 &&
              sizeof(NodeCollectionTable) == 48);

struct SettingsTreeUpdateTable {
  UiSlot slot0, slot1, slot2, slot3, slot4, slot5, slot6, slot7, slot8, slot9, slot10;
  void(WINAPI* BeginUpdate)(SettingsTreeUpdate*);  // 11
  void(WINAPI* EndUpdate)(SettingsTreeUpdate*);    // 12
  UiSlot slot13;
  void(WINAPI* Refresh)(SettingsTreeUpdate*);  // 14
};
static_assert(offsetof(SettingsTreeUpdateTable, BeginUpdate) == 44 &&
              offsetof(SettingsTreeUpdateTable, Refresh) == 56 && sizeof(SettingsTreeUpdateTable) == 60);

struct UiEngine {
  const UiEngineTable* table;
};
struct SettingsNode {
  const SettingsNodeTable* table;
};
struct NodeValue {
  const NodeValueTable* table;
};
struct NodeCollection {
  const NodeCollectionTable* table;
};
struct SettingsTreeUpdate {
  const SettingsTreeUpdateTable* table;
};

// The engine library's one export: its interface, made anew on each call.
typedef UiEngine*(WINAPI* PFN_getDevIC)();
