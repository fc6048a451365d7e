// Stand-in for the family's printer toolkit ZBQRN4TE. ZBToolKit journals the request it is
// given, decoded element by element within its global block, then plays the feedback that
// the script ZBQRN4TE.TXT beside the library gives for the request's type: each feedback
// goes, in a global block of its own that carries the request's tag 18, to the export
// ZBToolKitFeedBack of the module it was handed; the answers are journalled, and a list
// answered to commands 14 and 15 is decoded and then freed here (the interface library
// hands those lists over and never frees them).
//
// The script, one item a line ('#' starts a comment):
//   request <type>          the feedback lines that follow are for requests of this type
//   feedback <element>...   one feedback list; each element is
//       <tag>=<number>      a 16-bit number
//       <tag>="<text>"      a text with its NUL
//       <tag>=$printer      the request's printer name (likewise $port)
//       <tag>               no data
//       <tag>:<hex>         the bytes given, as they stand
// The journal is the temporary folder's zbqrn4te.txt.
#include "outside/common/journal.h"

#include <common/toolkit.h>
#include <win/kernel.h>
#include <win/memory.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kJournal = "C:\\WINDOWS\\TEMP\\zbqrn4te.txt";
constexpr const char* kScriptName = "ZBQRN4TE.TXT";
HMODULE g_module = nullptr;

WORD ReadWord(const BYTE* p) { return WORD(p[0] | p[1] << 8); }

std::string Hex(const BYTE* p, size_t n) {
  std::string out;
  char two[3];
  for (size_t i = 0; i < n; ++i) {
    snprintf(two, sizeof two, "%02X", p[i]);
    out += two;
  }
  return out;
}

bool IsNumberTag(WORD tag) {
  switch (tag) {
    case kTagFormat: case kTagMacroType: case kTagOne: case kTagMacroId: case kTagKind1: case kTagKind3:
    case kTagKind4: case kTagNinetySix: return true;
    default: return false;
  }
}

struct Element {
  WORD tag, step;
  std::vector<BYTE> data;
};

// The elements of a list, read within its global block; `why` says what ended the walk
// when it was not the end element.
std::vector<Element> Decode(const BYTE* list, std::string* why) {
  std::vector<Element> elements;
  HGLOBAL block = list ? GlobalHandle(list) : nullptr;
  SIZE_T size = block ? GlobalSize(block) : 0;
  if (!size) {
    *why = "not a global block";
    return elements;
  }
  for (SIZE_T at = 0;;) {
    if (size - at < 4) {
      *why = "no end element in " + std::to_string(size) + " bytes";
      return elements;
    }
    Element e{ReadWord(list + at), ReadWord(list + at + 2), {}};
    if (e.tag == kTagEnd) {
      elements.push_back(e);
      return elements;
    }
    if (e.step < kTaggedElementOverhead || e.step > size - at) {
      *why = "step " + std::to_string(e.step) + " at " + std::to_string(at);
      return elements;
    }
    e.data.assign(list + at + 4, list + at + e.step - 1);
    elements.push_back(e);
    at += e.step;
  }
}

std::string Describe(const Element& e) {
  std::string line = std::to_string(e.tag) + " step " + std::to_string(e.step);
  if (e.data.empty()) return line;
  if (e.tag == kTagResultWord && e.data.size() == 4) return line + " (result word)";
  if (IsNumberTag(e.tag) && e.data.size() == 2) return line + " " + std::to_string(ReadWord(e.data.data()));
  if (e.data.back() == 0 && !memchr(e.data.data(), 0, e.data.size() - 1))
    return line + " \"" + reinterpret_cast<const char*>(e.data.data()) + "\"";
  return line + " :" + Hex(e.data.data(), e.data.size());
}

void JournalList(const char* heading, const BYTE* list) {
  std::string why;
  std::vector<Element> elements = Decode(list, &why);
  AppendJournal(kJournal, heading);
  for (const Element& e : elements) AppendJournal(kJournal, "  " + Describe(e));
  if (!why.empty()) AppendJournal(kJournal, "  (" + why + ")");
}

std::string TextOf(const std::vector<Element>& elements, WORD tag) {
  for (const Element& e : elements)
    if (e.tag == tag && !e.data.empty() && e.data.back() == 0)
      return reinterpret_cast<const char*>(e.data.data());
  return {};
}

// The request type, from the format number and whether the extra string is there.
int RequestType(const std::vector<Element>& elements) {
  WORD format = 0;
  bool extra = false;
  for (const Element& e : elements) {
    if (e.tag == kTagFormat && e.data.size() == 2) format = ReadWord(e.data.data());
    if (e.tag == kTagExtra) extra = true;
  }
  switch (format) {
    case 3: return extra ? 1 : 2;
    case 4: return 3;
    case 1: return 4;
    case 13: return 6;
    default: return 0;
  }
}

std::optional<std::string> Script() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(g_module, path, sizeof path);
  if (!n || n >= sizeof path) return std::nullopt;
  std::string folder(path, n);
  size_t cut = folder.find_last_of("\\:");
  folder = cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);
  return ReadMachineText(folder + kScriptName, 1u << 20);
}

// One element of a feedback line, appended to `bytes`; false when it cannot be read.
bool AppendElement(const std::string& token, const std::string& printer, const std::string& port,
                   std::vector<BYTE>* bytes) {
  size_t mark = token.find_first_of("=:");
  unsigned long tag = std::stoul(token.substr(0, mark));
  std::vector<BYTE> data;
  if (mark != std::string::npos) {
    std::string value = token.substr(mark + 1);
    if (token[mark] == ':') {
      for (size_t i = 0; i + 1 < value.size(); i += 2) data.push_back(BYTE(std::stoul(value.substr(i, 2), nullptr, 16)));
    } else if (value == "$printer" || value == "$port" || (!value.empty() && value[0] == '"')) {
      std::string text = value == "$printer" ? printer : value == "$port" ? port : value.substr(1, value.size() - 2);
      data.assign(text.begin(), text.end());
      data.push_back(0);
    } else {
      WORD number = WORD(std::stoul(value));
      data = {BYTE(number), BYTE(number >> 8)};
    }
  }
  WORD step = WORD(data.size() + kTaggedElementOverhead);
  bytes->push_back(BYTE(tag));
  bytes->push_back(BYTE(tag >> 8));
  bytes->push_back(BYTE(step));
  bytes->push_back(BYTE(step >> 8));
  bytes->insert(bytes->end(), data.begin(), data.end());
  bytes->push_back(0);
  return true;
}

// The tokens of a line: blanks separate them, except inside quotes.
std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> tokens;
  std::string current;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
      if (!current.empty()) tokens.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) tokens.push_back(current);
  return tokens;
}

void PlayFeedback(PFN_ZBToolKitFeedBack feedback, const std::vector<std::string>& tokens,
                  const std::vector<BYTE>& resultWord, const std::string& printer, const std::string& port) {
  std::vector<BYTE> bytes;
  WORD command = 0;
  // The request's result-word address goes first, as the toolkit was handed it.
  if (resultWord.size() == 4) {
    bytes = {BYTE(kTagResultWord), 0, BYTE(4 + kTaggedElementOverhead), 0};
    bytes.insert(bytes.end(), resultWord.begin(), resultWord.end());
    bytes.push_back(0);
  }
  try {
    for (size_t i = 1; i < tokens.size(); ++i) {
      AppendElement(tokens[i], printer, port, &bytes);
      if (tokens[i].rfind("1=", 0) == 0) command = WORD(std::stoul(tokens[i].substr(2)));
    }
  } catch (const std::exception&) {
    AppendJournal(kJournal, "feedback line not read");
    return;
  }
  bytes.insert(bytes.end(), {0, 0, BYTE(kTaggedElementOverhead), 0, 0});
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  BYTE* list = block ? static_cast<BYTE*>(GlobalLock(block)) : nullptr;
  if (!list) {
    if (block) GlobalFree(block);
    AppendJournal(kJournal, "no memory for a feedback");
    return;
  }
  memcpy(list, bytes.data(), bytes.size());
  DWORD answer = feedback(0, list);
  GlobalUnlock(block);
  GlobalFree(block);
  if ((command == kToolkitListFonts || command == kToolkitListMacros) && answer) {
    auto* answered = reinterpret_cast<BYTE*>(uintptr_t(answer));
    JournalList(("feedback " + std::to_string(command) + " -> list").c_str(), answered);
    HGLOBAL own = GlobalHandle(answered);
    if (own) {
      GlobalUnlock(own);
      GlobalFree(own);
    }
  } else {
    AppendJournal(kJournal, "feedback " + std::to_string(command) + " -> " + std::to_string(answer));
  }
}

}  // namespace

ZB_EXPORT BOOL WINAPI DllInitialize(HMODULE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_module = module;
  return TRUE;
}

ZB_EXPORT DWORD WINAPI ZBToolKit(HWND owner, HMODULE interfaceModule, BYTE* request) {
  char heading[64];
  snprintf(heading, sizeof heading, "ZBToolKit|owner %s|request", owner ? "window" : "none");
  JournalList(heading, request);
  std::string why;
  std::vector<Element> elements = Decode(request, &why);
  int type = RequestType(elements);
  std::vector<BYTE> resultWord;
  for (const Element& e : elements)
    if (e.tag == kTagResultWord) resultWord = e.data;
  std::string printer = TextOf(elements, kTagPrinter), port = TextOf(elements, kTagPort);

  auto feedback = reinterpret_cast<PFN_ZBToolKitFeedBack>(
      reinterpret_cast<void*>(GetProcAddress(interfaceModule, kToolkitFeedbackName)));
  std::optional<std::string> script = Script();
  if (!feedback || !script) {
    AppendJournal(kJournal, std::string("no ") + (feedback ? "script" : "feedback export"));
    return 0;
  }
  std::istringstream lines(*script);
  int section = -1;
  for (std::string line; std::getline(lines, line);) {
    line = line.substr(0, line.find('#'));
    std::vector<std::string> tokens = Tokens(line);
    if (tokens.empty()) continue;
    if (tokens[0] == "request" && tokens.size() > 1) section = atoi(tokens[1].c_str());
    else if (tokens[0] == "feedback" && section == type) PlayFeedback(feedback, tokens, resultWord, printer, port);
  }
  if (resultWord.size() == 4) {
    DWORD address;
    memcpy(&address, resultWord.data(), 4);
    AppendJournal(kJournal, "result word " + std::to_string(*reinterpret_cast<WORD*>(uintptr_t(address))));
  }
  return 1;
}
