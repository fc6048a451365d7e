// Stand-in for the outside property-sheet engine ZBQRN4UI: getDevIC hands out its
// interface; at a sheet's INIT it asks the interface library for its tree files, reads
// the tree, asks the information codes, fills the coded collections, loads the coded
// nodes in tree order and adds one page that lists "path = value" and runs the script's
// commands. Every call and request is journalled, with its result, in the temporary
// folder's zbqrn4ui.txt. Formats: docs/ui_engine.md.
#include "outside/common/journal.h"
#include "outside/ui_engine/tree.h"

#include <common/ui_engine.h>
#include <win/compstui.h>
#include <win/controls.h>
#include <win/dialog.h>
#include <win/propsheet.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <vector>

namespace {

using namespace ui_engine_standin;

constexpr const char* kJournal = "C:\\WINDOWS\\TEMP\\zbqrn4ui.txt";
constexpr unsigned long kLargestFile = 4u << 20;
constexpr int kListId = 100;
constexpr DWORD kNoNode = 0xFFFFFFFF;
constexpr DWORD kCommitCode = 1000;

void Journal(const std::string& line) { AppendJournal(kJournal, line); }

struct Engine : UiEngine {
  UiEngineCallback callback = nullptr;
  void* context = nullptr;
  std::unique_ptr<Tree> tree;
  std::string part;
  std::string script;
  std::vector<WORD> pageTemplate;
  HWND window = nullptr;
};

Engine* g_current = nullptr;  // the engine whose tree the exports below work on

std::string ResultText(DWORD result) {
  char text[16];
  snprintf(text, sizeof text, result > 0xFFFF ? "0x%08X" : "%u", result);
  return text;
}

DWORD Ask(Engine* engine, DWORD code, DWORD operation, Node* node) {
  UiEngineRequest request{code, operation, engine->context, node};
  DWORD result = engine->callback ? engine->callback(&request) : 1;
  Journal("request|" + std::to_string(code) + "|" + std::to_string(operation) + "|" + node->Path() + "|" +
          ResultText(result));
  return result;
}

// A node of its own tree for the questions asked before the settings tree is read.
struct Scratch {
  Tree tree;
  Node* node;
  Scratch() {
    std::string error;
    tree.Parse("Information\n", &error);
    tree.log = Journal;
    node = tree.Root()->children[0].get();
  }
};

bool AskText(Engine* engine, Scratch& scratch, DWORD code, std::string* text) {
  scratch.node->value.kind = ValueKind::kNone;
  if (Ask(engine, code, 0, scratch.node) != 0 || scratch.node->value.kind != ValueKind::kString) return false;
  *text = Narrow(scratch.node->value.text);
  return true;
}

bool InPart(const Engine* engine, const Node* node) {
  for (const Node* at = node; at; at = at->parent) {
    if (!at->part.empty() && at->part != engine->part) return false;
    if (at->name == u"Templates") return false;
  }
  return true;
}

// A collection is a coded node without a value of its own.
bool IsCollection(const Node* node) { return node->value.kind == ValueKind::kNone; }

void LoadCodedNodes(Engine* engine) {
  std::vector<Node*> coded;
  engine->tree->Walk([&](Node* node) {
    if (node->code >= 0 && !IsCollection(node) && InPart(engine, node)) coded.push_back(node);
  });
  for (Node* node : coded) Ask(engine, DWORD(node->code), 0, node);
}

void PopulateCollections(Engine* engine) {
  std::vector<Node*> collections;
  engine->tree->Walk([&](Node* node) {
    if (node->code >= 0 && IsCollection(node) && InPart(engine, node)) collections.push_back(node);
  });
  for (Node* node : collections) Ask(engine, DWORD(node->code), 3, node);
}

// The coded nodes of what a request appended are loaded, as the sheet shows them.
void LoadAppended(Engine* engine) {
  std::vector<Node*> appended;
  appended.swap(engine->tree->appended);
  std::vector<Node*> coded;
  for (Node* top : appended) {
    std::function<void(Node*)> walk = [&](Node* n) {
      if (n->code >= 0 && !IsCollection(n)) coded.push_back(n);
      for (auto& child : n->children) walk(child.get());
    };
    walk(top);
  }
  for (Node* node : coded) Ask(engine, DWORD(node->code), 0, node);
  engine->tree->appended.clear();
}

std::string Listing(Engine* engine) {
  std::string text;
  if (!engine || !engine->tree) return text;
  engine->tree->Walk([&](Node* node) {
    if (node->value.kind != ValueKind::kNone && InPart(engine, node))
      text += node->Path() + " = " + ValueText(node) + "\n";
  });
  return text;
}

// One command of the script or of a test: "set PATH TYPE VALUE" and "select PATH OPTION"
// change the node as the user would and store it; "action", "populate" and "load" ask
// the node's code with that operation; "reload" loads every coded node again.
DWORD RunCommand(Engine* engine, const std::string& line) {
  if (!engine || !engine->tree) return kNoNode;
  std::istringstream in(line);
  std::string verb, path;
  in >> verb;
  if (verb.empty() || verb[0] == '#') return 0;
  if (verb == "reload") {
    Journal("command|" + line);
    LoadCodedNodes(engine);
    return 0;
  }
  in >> path;
  Node* node = engine->tree->Root()->At(Widen(path));
  Journal("command|" + (node && node->secret ? verb + " " + path + " ***" : line));
  if (!node) return kNoNode;
  // A node without a code takes the user's change and asks nothing (a procedure's field).
  bool coded = node->code >= 0;
  DWORD code = DWORD(node->code);
  if (verb == "set") {
    std::string error;
    Value edited = node->value;
    if (!ParseValueText(in, &edited, &error)) return kNoNode;
    node->value.kind = edited.kind;
    node->value.number = edited.number;
    node->value.text = edited.text;
    memcpy(node->value.block, edited.block, 16);
    return coded ? Ask(engine, code, 1, node) : 0;
  }
  if (verb == "select") {
    std::string option;
    in >> option;
    Node* chosen = node->At(Widen(option));
    if (!chosen) return kNoNode;
    node->value.kind = ValueKind::kOption;
    node->value.option = chosen;
    return coded ? Ask(engine, code, 1, node) : 0;
  }
  if (!coded) return kNoNode;
  if (verb == "action" || verb == "populate") {
    engine->tree->appended.clear();
    DWORD result = Ask(engine, code, verb == "action" ? 2 : 3, node);
    LoadAppended(engine);
    return result;
  }
  if (verb == "load") return Ask(engine, code, 0, node);
  return kNoNode;
}

void FillList(Engine* engine) {
  HWND list = GetDlgItem(engine->window, kListId);
  if (!list) return;
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  std::istringstream lines(Listing(engine));
  std::string line;
  while (std::getline(lines, line)) {
    std::u16string wide = Widen(line);
    SendMessageW(list, LB_ADDSTRING, 0, LPARAM(wide.c_str()));
  }
}

INT_PTR CALLBACK PageProc(HWND window, UINT message, WPARAM, LPARAM lParam) {
  auto* engine = reinterpret_cast<Engine*>(GetWindowLongW(window, DWL_USER));
  switch (message) {
    case WM_INITDIALOG: {
      engine = reinterpret_cast<Engine*>(reinterpret_cast<PROPSHEETPAGEW*>(lParam)->lParam);
      SetWindowLongW(window, DWL_USER, LONG(reinterpret_cast<uintptr_t>(engine)));
      engine->window = window;
      engine->tree->Walk([&](Node* node) {
        if (node->name == u"WindowHandle") {
          node->value.kind = ValueKind::kLong;
          node->value.number = LONG(reinterpret_cast<uintptr_t>(window));
        }
      });
      std::istringstream lines(engine->script);
      std::string line;
      while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        RunCommand(engine, line);
      }
      FillList(engine);
      return TRUE;
    }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (!engine || !header || header->code != UINT(PSN_APPLY)) return FALSE;
      Node* commit = nullptr;
      engine->tree->Walk([&](Node* node) {
        if (!commit && node->code == LONG(kCommitCode)) commit = node;
      });
      if (commit) {
        commit->value.kind = ValueKind::kBool;
        commit->value.number = 1;
        Ask(engine, kCommitCode, 1, commit);
      }
      FillList(engine);
      SetWindowLongW(window, DWL_MSGRESULT, PSNRET_NOERROR);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// A page of one list box, in the plain template form.
std::vector<WORD> PageTemplate() {
  std::vector<WORD> t(64, 0);
  auto* head = reinterpret_cast<DLGTEMPLATE*>(t.data());
  head->style = WS_CHILD | DS_CONTROL;
  head->cdit = 1;
  head->cx = 252;
  head->cy = 218;
  size_t at = sizeof(DLGTEMPLATE) / 2 + 3;  // menu, class and title, all none
  at = (at + 1) & ~size_t(1);              // items begin on a DWORD
  auto* item = reinterpret_cast<DLGITEMTEMPLATE*>(t.data() + at);
  item->style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER | LBS_NOINTEGRALHEIGHT;
  item->x = 7;
  item->y = 7;
  item->cx = 238;
  item->cy = 204;
  item->id = kListId;
  at += sizeof(DLGITEMTEMPLATE) / 2;
  t[at++] = 0xFFFF;
  t[at++] = WC_LISTBOX_ATOM;
  t[at++] = 0;  // no title
  t[at++] = 0;  // no creation data
  t.resize(at);
  return t;
}

LONG Init(Engine* engine, PPROPSHEETUI_INFO info) {
  if (!engine->callback || !info) return 1;
  Scratch scratch;
  std::string treeFile, scriptFile, resourceFile;
  if (!AskText(engine, scratch, 0, &treeFile) || !AskText(engine, scratch, 3, &scriptFile) ||
      !AskText(engine, scratch, 4, &resourceFile))
    return 2;
  auto treeText = ReadMachineText(treeFile, kLargestFile);
  auto scriptText = ReadMachineText(scriptFile, kLargestFile);
  auto resourceText = ReadMachineText(resourceFile, kLargestFile);
  if (!treeText || !scriptText || !resourceText || treeText->empty()) {
    Journal("missing|" + treeFile + "|" + scriptFile + "|" + resourceFile);
    return 3;
  }
  auto tree = std::make_unique<Tree>();
  std::string error;
  if (!tree->Parse(*treeText, &error)) {
    Journal("tree|" + error);
    return 4;
  }
  for (DWORD code : {1, 2, 5, 20, 30, 40, 50}) {
    scratch.node->value.kind = ValueKind::kNone;
    DWORD result = Ask(engine, code, 0, scratch.node);
    Journal("info|" + std::to_string(code) + "|" + ValueText(scratch.node));
    if (code == 2) {
      if (result != 0 || scratch.node->value.kind != ValueKind::kString) return 5;
      engine->part = Narrow(scratch.node->value.text);
    }
  }
  tree->log = Journal;
  engine->tree = std::move(tree);
  engine->script = *scriptText;
  g_current = engine;
  PopulateCollections(engine);
  engine->tree->appended.clear();
  LoadCodedNodes(engine);
  engine->pageTemplate = PageTemplate();
  PROPSHEETPAGEW page{};
  page.dwSize = sizeof page;
  page.dwFlags = PSP_DLGINDIRECT | PSP_USETITLE;
  page.pResource = reinterpret_cast<LPCDLGTEMPLATEW>(engine->pageTemplate.data());
  page.pszTitle = engine->part == "PrintProps" ? u"Printer" : u"Document";
  page.pfnDlgProc = PageProc;
  page.lParam = LPARAM(engine);
  if (!info->pfnComPropSheet ||
      !info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW, LPARAM(&page), 0)) {
    Journal("page|refused");
    return 6;
  }
  return 0;
}

LONG Sheets(Engine* engine, PPROPSHEETUI_INFO info, LPARAM, const char* name) {
  WORD reason = info ? info->Reason : 0xFFFF;
  LONG result = 0;
  switch (reason) {
    case PROPSHEETUI_REASON_INIT:
      result = Init(engine, info);
      break;
    case PROPSHEETUI_REASON_DESTROY:
      engine->tree.reset();
      engine->window = nullptr;
      if (g_current == engine) g_current = nullptr;
      break;
    default:
      break;
  }
  static const char* const kReasons[] = {"INIT", "GET_INFO_HEADER", "DESTROY", "SET_RESULT"};
  Journal(std::string(name) + "|" + (reason < 4 ? kReasons[reason] : std::to_string(reason)) + "|" +
          std::to_string(result));
  return result;
}

void WINAPI EngineRelease(UiEngine* e) {
  auto* engine = static_cast<Engine*>(e);
  if (g_current == engine) g_current = nullptr;
  Journal("Release");
  delete engine;
}
LONG WINAPI EngineDocumentSheets(UiEngine* e, PPROPSHEETUI_INFO info, LPARAM lParam) {
  return Sheets(static_cast<Engine*>(e), info, lParam, "DocumentSheets");
}
LONG WINAPI EngineDeviceSheets(UiEngine* e, PPROPSHEETUI_INFO info, LPARAM lParam) {
  return Sheets(static_cast<Engine*>(e), info, lParam, "DeviceSheets");
}
void WINAPI EngineSetCallback(UiEngine* e, UiEngineCallback callback, void* context) {
  auto* engine = static_cast<Engine*>(e);
  engine->callback = callback;
  engine->context = context;
  Journal("SetCallback");
}

UiEngineTable MakeEngineTable() {
  UiEngineTable t{};
  t.Release = EngineRelease;
  t.DocumentSheets = EngineDocumentSheets;
  t.DeviceSheets = EngineDeviceSheets;
  t.SetCallback = EngineSetCallback;
  return t;
}
const UiEngineTable kEngineTable = MakeEngineTable();

}  // namespace

ZB_EXPORT UiEngine* WINAPI getDevIC() {
  auto* engine = new Engine;
  engine->table = &kEngineTable;
  Journal("getDevIC");
  return engine;
}

// For tests and the main job: one command on the open sheet's tree (as its script runs
// them); the request's result, 0xFFFFFFFF when there is no tree or no such coded node.
ZB_EXPORT DWORD WINAPI UiEngineRun(const char* command) {
  return command ? RunCommand(g_current, command) : kNoNode;
}

// For tests: one request as the engine would send it, over the node at `path` (a null
// node without one) and, with `foreignContext`, a context that is no sheet of the
// interface library's.
ZB_EXPORT DWORD WINAPI UiEngineAsk(DWORD code, DWORD operation, const char* path, BOOL foreignContext) {
  Engine* engine = g_current;
  if (!engine || !engine->tree || !engine->callback) return kNoNode;
  Node* node = path ? engine->tree->Root()->At(Widen(path)) : nullptr;
  if (path && !node) return kNoNode;
  static DWORD foreign[4];
  UiEngineRequest request{code, operation, foreignContext ? foreign : engine->context, node};
  return engine->callback(&request);
}

// The open sheet's "path = value" lines, as its page lists them; the text's length (the
// whole of it is copied only when it fits with its terminator).
ZB_EXPORT DWORD WINAPI UiEngineListing(char* buffer, DWORD size) {
  std::string text = Listing(g_current);
  if (buffer && size > text.size()) memcpy(buffer, text.c_str(), text.size() + 1);
  return DWORD(text.size());
}

// The open tree's counters: collections made and released, notifications, bulk updates.
ZB_EXPORT BOOL WINAPI UiEngineCounters(LONG* out) {
  if (!out || !g_current || !g_current->tree) return FALSE;
  const Counters& c = g_current->tree->counters;
  out[0] = c.collectionsMade;
  out[1] = c.collectionsReleased;
  out[2] = c.notifications;
  out[3] = c.updates;
  return TRUE;
}
