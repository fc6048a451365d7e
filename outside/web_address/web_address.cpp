// Stand-in for the family's web-address library ZBQRN4TD: it answers the addresses of a
// printer's web topics from the readable configuration file it is opened on, an INI file:
//   [CONFIGURE]  WEB_SUPPORT=0|1                  (read by the dialog library itself)
//   [URL]        <product>.<topic>.<language>=<address>
//   [CGI]        <product>.<model>.<topic>.<language>=<address>
//   [ANSWER]     PtIniOpen2=0 | PtWebGetURL=<code> | PtWebGetCGIURL=<code>
// An [ANSWER] line forces that entry's result (no address is copied then); an address
// that is not listed answers 48. Each call is journalled in the temporary folder's
// zbqrn4td.txt with the configurations still open.
#include "outside/common/journal.h"

#include <win/base.h>
#include <win/profile.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr const char* kJournal = "C:\\WINDOWS\\TEMP\\zbqrn4td.txt";
constexpr int kNoAddress = 48;
constexpr int kFailed = 1;

struct Configuration {
  std::string path;
};
std::map<Configuration*, std::unique_ptr<Configuration>> g_open;

void Log(const std::string& call, long long result) {
  AppendJournal(kJournal, call + "|-> " + std::to_string(result) + "|open " + std::to_string(g_open.size()));
}

Configuration* Find(HANDLE handle) {
  auto it = g_open.find(static_cast<Configuration*>(handle));
  return it == g_open.end() ? nullptr : it->second.get();
}

std::string Read(const Configuration* c, const char* section, const std::string& key) {
  char value[1024] = {};
  GetPrivateProfileStringA(section, key.c_str(), "", value, sizeof value, c->path.c_str());
  return value;
}

// A forced answer from [ANSWER], when there is one.
bool Forced(const Configuration* c, const char* entry, int* code) {
  std::string text = Read(c, "ANSWER", entry);
  if (text.empty()) return false;
  *code = atoi(text.c_str());
  return true;
}

int Answer(HANDLE handle, const char* entry, const char* section, const std::string& key, char* buffer, int size) {
  const Configuration* c = Find(handle);
  if (!c || !buffer || size <= 0) return kFailed;
  int code = 0;
  if (Forced(c, entry, &code)) return code;
  std::string address = Read(c, section, key);
  if (address.empty()) return kNoAddress;
  if (address.size() >= size_t(size)) return kFailed;
  memcpy(buffer, address.c_str(), address.size() + 1);
  return 0;
}

}  // namespace

ZB_EXPORT HANDLE WINAPI PtIniOpen2(const char* path, int mode) {
  std::string call = "PtIniOpen2|" + JournalText(path) + "|" + std::to_string(mode);
  HANDLE result = nullptr;
  if (path && ReadMachineText(path, 1u << 20)) {
    auto c = std::make_unique<Configuration>();
    c->path = path;
    int code = 1;
    if (!Forced(c.get(), "PtIniOpen2", &code) || code != 0) {
      result = c.get();
      g_open[c.get()] = std::move(c);
    }
  }
  Log(call, result ? 1 : 0);
  return result;
}

ZB_EXPORT int WINAPI PtWebGetURL(int product, int topic, int language, char* buffer, int size, HANDLE handle) {
  std::string key = std::to_string(product) + "." + std::to_string(topic) + "." + std::to_string(language);
  int code = Answer(handle, "PtWebGetURL", "URL", key, buffer, size);
  Log("PtWebGetURL|" + key + "|" + std::to_string(size) + (code == 0 ? "|" + std::string(buffer) : ""), code);
  return code;
}

ZB_EXPORT int WINAPI PtWebGetCGIURL(int product, int model, int topic, int language, char* buffer, int size,
                                    HANDLE handle) {
  std::string key = std::to_string(product) + "." + std::to_string(model) + "." + std::to_string(topic) + "." +
                    std::to_string(language);
  int code = Answer(handle, "PtWebGetCGIURL", "CGI", key, buffer, size);
  Log("PtWebGetCGIURL|" + key + "|" + std::to_string(size) + (code == 0 ? "|" + std::string(buffer) : ""), code);
  return code;
}

ZB_EXPORT void WINAPI PtIniClose(HANDLE handle) {
  bool known = g_open.erase(static_cast<Configuration*>(handle)) != 0;
  Log(std::string("PtIniClose|") + (known ? "known" : "unknown"), 0);
}
