// The paper sources of DC_BINS and DC_BINNAMES, from the model's paper-source table.
// The table is read into room for 11 entries, and only the entries read are walked.
#include <ui/settings/caps/capabilities.h>

#include <ui/front/dialog_bridge.h>
#include <ui/settings/model_resources.h>
#include <win/kernel.h>

#include <cstring>

namespace {

constexpr LONG kMostSources = 12;

// A tray's name as 24 wide characters; an empty slot when it cannot be had.
void PutBinName(BYTE* slot, HMODULE dialogs, WORD sourceCode) {
  WCHAR name[CCHBINNAME] = {};
  char ansi[CCHBINNAME] = {};
  // GetTrayID answers a string id of the language library itself.
  if (dialogs && CallLoadXlatedString(dialogs, 1, CallGetTrayID(dialogs, sourceCode), ansi, sizeof ansi) > 0) {
    WCHAR wide[CCHBINNAME];
    int n = MultiByteToWideChar(CP_ACP, 0, ansi, int(strnlen(ansi, sizeof ansi - 1)), wide, CCHBINNAME - 1);
    if (n > 0) memcpy(name, wide, size_t(n) * sizeof(WCHAR));
  }
  memcpy(slot, name, sizeof name);
}

}  // namespace

LONG GetPaperSourceList(HMODULE module, const DriverDevmode& dm, WORD capability, void* output) {
  ModelTable<PaperSourceHeader, PaperSourceEntry, 11> table;
  static_assert(sizeof table.header + sizeof table.entries == 272);
  if (!ReadModelTable(module, kPaperSourceTableType, dm.priv.pdModel.w[kMwPaperSources], table))
    return kCapabilityUnsupported;
  auto* out = static_cast<BYTE*>(output);
  bool names = capability == DC_BINNAMES && out;
  HMODULE dialogs = names ? LoadDialogLibrary(LOBYTE(dm.priv.pdModel.w[kMwColorDevice])) : nullptr;
  LONG count = 0;
  for (WORD i = 0; i < table.count && count < kMostSources; ++i) {
    const PaperSourceEntry& e = table.entries[i];
    if (!(e.maskBit & dm.priv.pdSourceMask)) continue;
    if (out && capability == DC_BINS) memcpy(out + count * sizeof(WORD), &e.binCode, sizeof(WORD));
    if (names) PutBinName(out + count * CCHBINNAME * sizeof(WCHAR), dialogs, e.sourceCode);
    ++count;
  }
  if (dialogs) FreeLibrary(dialogs);
  return count;
}
