// Stand-in for the family's network-printer query library ZBQRN4BJ: it plays the printer
// from a readable description per port, C:\WINDOWS\system32\spool\ZBQRN4BJ\<port>.txt
// (the port with %XX for anything but letters, digits, '.', '-' and '_'), one line each:
//   duplex 0|1           memory <MB>           option1 0|1         option2 0|1
//   tray <capacity> <name>
//   bin <type> <name>|<name given on the printer>   (either may be empty)
//   ptype <printer number> <name>
//   fail <request> <result>   (that request answers the result, with no answer)
// Names are taken byte for byte (a given name is in the printer's code page). The probe
// (request 1) answers 0 when the port has a description; the query (510) builds the
// answer. No network is used. Each call is journalled in the temporary folder's
// zbqrn4bj.txt, with the answers still live.
#include "outside/common/journal.h"

#include <common/npa_records.h>
#include <win/files.h>
#include <win/handles.h>

#include <cstdio>
#include <cstring>
#include <list>
#include <memory>
#include <optional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kJournal = "C:\\WINDOWS\\TEMP\\zbqrn4bj.txt";
constexpr const char* kFolder = "C:\\WINDOWS\\system32\\spool\\ZBQRN4BJ\\";
enum Result : DWORD { kOk = 0, kBadRequest = 1, kNoPrinter = 2 };

struct Answer {
  NpaAnswer answer{};
  std::vector<NpaTray> trays;
  std::vector<NpaBin> bins;
  std::vector<NpaPaperType> types;
  std::list<std::string> texts;  // stable addresses
  const char* Keep(const std::string& text) { return texts.emplace_back(text).c_str(); }
};
std::map<NpaAnswer*, std::unique_ptr<Answer>> g_live;

std::string PortFile(const char* port) {
  std::string name;
  for (unsigned char ch : std::string(port)) {
    if (isalnum(ch) || ch == '.' || ch == '-' || ch == '_') {
      name += char(ch);
    } else {
      char code[4];
      snprintf(code, sizeof code, "%%%02X", ch);
      name += code;
    }
  }
  return kFolder + name + ".txt";
}

std::optional<std::string> Description(const char* port) { return ReadMachineText(PortFile(port), 1u << 20); }

std::string Rest(std::istringstream& in) {
  std::string rest;
  std::getline(in, rest);
  size_t start = rest.find_first_not_of(' ');
  rest = start == std::string::npos ? std::string() : rest.substr(start);
  while (!rest.empty() && rest.back() == '\r') rest.pop_back();
  return rest;
}

// The scripted result of `request`, when a fail line names it.
std::optional<DWORD> ScriptedFailure(const std::string& text, DWORD request) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::string word;
    unsigned long r = 0, result = 0;
    if (in >> word && word == "fail" && in >> r >> result && r == request) return DWORD(result);
  }
  return std::nullopt;
}

Answer* Build(const std::string& text) {
  auto* a = new Answer;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::string word;
    if (!(in >> word)) continue;
    unsigned long value = 0;
    if (word == "duplex" && in >> value) a->answer.duplex = BYTE(value != 0);
    else if (word == "memory" && in >> value) a->answer.memoryMB = WORD(value);
    else if (word == "option1" && in >> value) a->answer.option1 = DWORD(value);
    else if (word == "option2" && in >> value) a->answer.option2 = DWORD(value);
    else if (word == "tray" && in >> value) {
      NpaTray t{};
      t.capacity = DWORD(value);
      t.name = a->Keep(Rest(in));
      a->trays.push_back(t);
    } else if (word == "bin" && in >> value) {
      std::string names = Rest(in);
      size_t bar = names.find('|');
      NpaBin b{};
      b.type = WORD(value);
      b.name = a->Keep(names.substr(0, bar));
      std::string given = bar == std::string::npos ? std::string() : names.substr(bar + 1);
      b.userName = given.empty() ? nullptr : a->Keep(given);
      a->bins.push_back(b);
    } else if (word == "ptype" && in >> value) {
      NpaPaperType p{};
      p.number = WORD(value);
      p.name = a->Keep(Rest(in));
      a->types.push_back(p);
    }
  }
  a->answer.trayCount = DWORD(a->trays.size());
  a->answer.trays = a->trays.empty() ? nullptr : a->trays.data();
  a->answer.binCount = DWORD(a->bins.size());
  a->answer.bins = a->bins.empty() ? nullptr : a->bins.data();
  a->answer.paperTypeCount = DWORD(a->types.size());
  a->answer.paperTypes = a->types.empty() ? nullptr : a->types.data();
  return a;
}

}  // namespace

ZB_EXPORT DWORD WINAPI GetDrvNPAData(const char* printerName, const char* port, DWORD request, NpaAnswer** answer,
                                    DWORD two) {
  std::string call = "GetDrvNPAData|" + JournalText(printerName) + "|" + JournalText(port) + "|" +
                     std::to_string(request) + "|" + std::to_string(two);
  DWORD result = kOk;
  if (answer) *answer = nullptr;
  std::optional<std::string> text = port ? Description(port) : std::nullopt;
  if (!answer || !port || two != kNpaLastArgument) {
    result = kBadRequest;
  } else if (!text) {
    result = kNoPrinter;
  } else if (auto failure = ScriptedFailure(*text, request)) {
    result = *failure;
  } else {
    Answer* a = Build(request == kNpaQuery ? *text : std::string());
    g_live[&a->answer].reset(a);
    *answer = &a->answer;
  }
  AppendJournal(kJournal, call + "|-> " + std::to_string(result) + "|live " + std::to_string(g_live.size()));
  return result;
}

ZB_EXPORT void WINAPI FreeDrvNPAData(NpaAnswer* answer) {
  bool known = answer && g_live.erase(answer) != 0;
  AppendJournal(kJournal, std::string("FreeDrvNPAData|") + (answer ? (known ? "answer" : "unknown") : "(null)") +
                              "|live " + std::to_string(g_live.size()));
}
