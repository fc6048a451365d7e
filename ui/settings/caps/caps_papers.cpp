// The paper list of the capability codes DC_PAPERS, DC_PAPERSIZE and DC_PAPERNAMES. One
// walk serves all three, so that they list the same papers in the same order; each
// group's lists are freed before the walk goes on.
#include <ui/settings/caps/capabilities.h>

#include <ui/front/dialog_bridge.h>
#include <ui/settings/model_tables.h>
#include <ui/settings/papers/paper_format.h>
#include <ui/settings/papers/paper_list.h>
#include <ui/settings/papers/paper_tables.h>
#include <ui/settings/papers/server_forms.h>
#include <ui/settings/tables/typed_tables.h>
#include <win/kernel.h>

#include <cstring>
#include <utility>

namespace {

constexpr int kNameChars = CCHPAPERNAME;

// Writes ids, sizes or names one after another into the caller's buffer (or only counts).
class PaperOutput {
 public:
  PaperOutput(WORD capability, void* output) : capability_(capability), out_(static_cast<BYTE*>(output)) {}

  WORD Capability() const { return capability_; }
  bool Writes() const { return out_ != nullptr; }
  LONG Count() const { return count_; }

  void Id(WORD id) { Put(&id, sizeof id); }
  void Size(LONG width, LONG height) {
    LONG pair[2] = {width, height};
    Put(pair, sizeof pair);
  }
  // An ANSI name as 64 wide characters; an empty slot for a missing name.
  void Name(const char* name) {
    // The slot starts zeroed and at most 63 characters are copied, so it ends in a NUL. The name
    // is converted in a larger buffer first because a conversion straight into 64 characters would
    // fail for a longer name instead of cutting it. A name of 70 characters keeps its first 63.
    WCHAR slot[kNameChars] = {};
    if (name && *name) {
      WCHAR wide[256];
      int n = MultiByteToWideChar(CP_ACP, 0, name, int(strnlen(name, 255)), wide, 255);
      if (n > kNameChars - 1) n = kNameChars - 1;
      if (n > 0) memcpy(slot, wide, size_t(n) * sizeof(WCHAR));
    }
    Put(slot, sizeof slot);
  }

 private:
  // The offset is the count times the size of this item, so one PaperOutput must receive items of
  // a single size, which holds because the capability is fixed for its lifetime. The count grows
  // without a buffer too, which is how a null output yields the count alone.
  void Put(const void* item, size_t size) {
    if (out_) memcpy(out_ + size_t(count_) * size, item, size);
    ++count_;
  }

  WORD capability_;
  BYTE* out_;
  LONG count_ = 0;
};

// Walks the standard id ranges and takes the papers whose mask bit is in the model's set.
void ListStandard(PaperOutput& out, const DriverDevmode& dm, const char* printerName, HANDLE printer) {
  DWORD mask = GetModelPaperMask(dm.priv.pdModel.w[kMwPaperSet]);
  bool names = out.Capability() == DC_PAPERNAMES && out.Writes();
  // The dialog library is needed only for writing names, so counting never loads it. If it cannot
  // be loaded, the papers are still counted and get empty slots.
  HMODULE dialogs = names ? LoadDialogLibrary(LOBYTE(dm.priv.pdModel.w[kMwColorDevice])) : nullptr;
  for (const auto& range : kStandardPaperRanges) {
    for (WORD id = range[0]; id <= range[1]; ++id) {
      DWORD bit = PaperIdToMaskBit(id);
      if (!(bit & mask)) continue;
      switch (out.Capability()) {
        case DC_PAPERS: out.Id(id); break;
        case DC_PAPERSIZE: {
          // A failed format leaves only the switch, so nothing is written or counted and the walk
          // goes on with the next id.
          PaperFormat format;
          if (!GetPaperFormat(printerName, printer, &format, &dm, SHORT(id), dm.pub.dmOrientation,
                              dm.priv.pdAlternateFormat, 1200, 0))
            break;
          // The format is requested at 1200 dpi, and 254/1200 turns its units into tenths of a
          // millimetre with rounding. A width of 10200 gives 2159, which is 215.9 mm.
          LONG width = MulDiv(format.paperWidth, 254, 1200), height = MulDiv(format.paperHeight, 254, 1200);
          // The format was computed for the record's orientation, so a landscape one is turned
          // back to report the portrait size.
          if (dm.pub.dmOrientation == DMORIENT_LANDSCAPE) std::swap(width, height);
          out.Size(width, height);
          break;
        }
        default: {
          char name[kNameChars] = {};
          if (dialogs) CallLoadXlatedString(dialogs, 0, PaperMaskBitToStringId(bit), name, sizeof name);
          out.Name(name);
          break;
        }
      }
    }
  }
  if (dialogs) FreeLibrary(dialogs);
}

// One group of the printer's own papers, from its lists.
void PutGroup(PaperOutput& out, WORD count, const WORD* ids, const PaperSizeEntry* sizes, const char* names) {
  // A list that was not handed out yields zeros or empty names, but its entries still count.
  for (WORD i = 0; i < count; ++i) {
    switch (out.Capability()) {
      case DC_PAPERS: out.Id(ids ? ids[i] : 0); break;
      case DC_PAPERSIZE: out.Size(sizes ? sizes[i].width : 0, sizes ? sizes[i].height : 0); break;
      default:
        out.Name(names);
        // The names are packed one behind another, each ended by a NUL, so the next one starts
        // just past it. The list must hold as many names as the count says.
        if (names) names += strlen(names) + 1;
        break;
    }
  }
}

// The ids are requested for every code, while sizes and names are requested only when they will be
// written. When only counting, the placeholders that PutGroup passes on never reach a buffer. The
// lists belong to this function once the lister returns.
template <class Lister>
void ListGroup(PaperOutput& out, Lister&& list) {
  WORD* ids = nullptr;
  PaperSizeEntry* sizes = nullptr;
  char* names = nullptr;
  bool wantSizes = out.Capability() == DC_PAPERSIZE && out.Writes();
  bool wantNames = out.Capability() == DC_PAPERNAMES && out.Writes();
  WORD count = list(&ids, wantSizes ? &sizes : nullptr, wantNames ? &names : nullptr);
  PutGroup(out, count, ids, sizes, names);
  FreePaperList(ids);
  FreePaperList(sizes);
  FreePaperList(names);
}

}  // namespace

LONG ListCapabilityPapers(WORD capability, void* output, const DriverDevmode& dm, const char* printerName,
                          HANDLE printer) {
  PaperOutput out(capability, output);
  ListStandard(out, dm, printerName, printer);
  WORD w28 = dm.priv.pdModel.w[kMwFeatures28];
  // Decided once for the first and third group. The group between them is listed regardless, and
  // all three codes pass through the groups in this order.
  bool ownPapers = (GetModelPaperMask(dm.priv.pdModel.w[kMwPaperSet]) & kCustomMaskBit) &&
                   (dm.priv.pdLanguage != kLanguagePclXl || (w28 & 0x8000));
  if (ownPapers)
    ListGroup(out, [&](WORD** ids, PaperSizeEntry** sizes, char** names) {
      return ListUserDefForms(printerName, ids, sizes, names);
    });
  ListGroup(out, [&](WORD** ids, PaperSizeEntry** sizes, char** names) {
    return ListUserAssocForms(printerName, printer, ids, sizes, names, &dm);
  });
  if (ownPapers)
    ListGroup(out, [&](WORD** ids, PaperSizeEntry** sizes, char** names) {
      return ListServerForms(printer, &dm, ids, sizes, names);
    });
  return out.Count();
}
