// The installed code pages of the machine (a per-process setting, like the active code
// page).
#include <standin/code_pages.h>
#include <standin/system.h>

#include <algorithm>
#include <mutex>

namespace standin {
namespace {
std::mutex g_mutex;
bool g_restricted = false;
std::vector<UINT> g_valid;
}  // namespace

void SetValidCodePages(const std::vector<UINT>& codePages) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_valid = codePages;
  g_restricted = true;
}

void ResetValidCodePages() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_valid.clear();
  g_restricted = false;
}

bool IsValidCodePageOnMachine(UINT codePage) {
  if (!IsKnownCodePage(codePage)) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  return !g_restricted || std::find(g_valid.begin(), g_valid.end(), codePage) != g_valid.end();
}

}  // namespace standin
