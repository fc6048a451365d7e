// Custom forms in driver-configuration data: each form's name, media type, the paper it
// prints on (by code, or a user paper by name) and the watermarks and overlays of its two
// sides, which travel by name. An import adds a form only when no paper of the printer
// has its name, names only watermarks and macros the printer has, and runs after the
// collections so that they are there.
#include <ui/settings/dcd/collections/dcd_collection_lists.h>
#include <ui/settings/dcd/engine/dcd_maps.h>
#include <ui/settings/dcd/device/dcd_media.h>
#include <ui/settings/dcd/engine/dcd_routines.h>

#include <ui/settings/model_tables.h>
#include <ui/settings/papers/paper_format.h>
#include <ui/settings/papers/paper_tables.h>
#include <ui/settings/tables/typed_tables.h>

#include <algorithm>

namespace {

// A form entry is a direct child of the collection item, while watermark and overlay entries are
// children of a form, mixed in with its numbered items 1 (name), 2 (paper code), 4 (media type)
// and 5 (paper name).
constexpr DWORD kFormEntry = 0x10000;
constexpr DWORD kWatermarkEntry = 0x20000;
constexpr DWORD kOverlayEntry = 0x40000;
// The reader accepts a side by the range 50 to 52, so these three codes must stay consecutive,
// with kBothSides lowest and kBackSide highest.
constexpr DWORD kBothSides = 50, kFrontSide = 51, kBackSide = 52;
constexpr DWORD kFlagSet = 26, kFlagClear = 27;
// Paper ids up to 262 travel as a mapped code; ids from kFirstUserPaper to 519 travel by name,
// because another printer may give the same id to a different paper.
constexpr WORD kLastStandardPaper = 262;
constexpr WORD kLastUserPaper = 519;

DWORD FlagCode(WORD flag) { return flag ? kFlagSet : kFlagClear; }

// One side's attachment element: {name, flag code, side code}, with the item numbers of
// its flag and side.
int WriteAttachment(TagStream** stream, DcdContext* context, DWORD entry, const CustomFormAttachment& a, DWORD side,
                    DWORD flagItem, DWORD sideItem) {
  DcdElementWriter e(stream, entry);
  if (!e.Begun()) return -1;
  if (!e.Take(WriteDcdText(stream, context, 1, a.name, sizeof a.name)) ||
      !e.Take(WriteDcdNumber(stream, context, flagItem, FlagCode(a.flag))) ||
      !e.Take(WriteDcdNumber(stream, context, sideItem, side)))
    return e.Fail();
  return e.Close();
}

// Front and back attachments: one element for both sides when they are the same.
int WriteSides(TagStream** stream, DcdContext* context, DWORD entry, const CustomFormAttachment& front,
               const CustomFormAttachment& back, bool same, DWORD flagItem, DWORD sideItem) {
  // The result stays 0 when neither side has a name, so no element is written. A named front that
  // equals the back gives one element with side 50; a back without a front gives one element with
  // side 52.
  int result = 0;
  if (front.name[0]) {
    result = WriteAttachment(stream, context, entry, front, same ? kBothSides : kFrontSide, flagItem, sideItem);
    // Stopping on a negative result keeps a failed front from being hidden by the result of the
    // back.
    if (result < 0 || same) return result;
  }
  if (back.name[0]) result = WriteAttachment(stream, context, entry, back, kBackSide, flagItem, sideItem);
  return result;
}

int WriteForm(TagStream** stream, DcdContext* context, const CustomFormBody& form) {
  DcdElementWriter e(stream, kFormEntry);
  if (!e.Begun()) return -1;
  if (!e.Take(WriteDcdText(stream, context, 1, form.name, sizeof form.name))) return e.Fail();
  // A zero code leaves item 4 out, and the importing side then keeps the paper type at 0.
  if (DWORD media = GetMediaTypeCode(context->devmode, form.paperType))
    if (!e.Take(WriteDcdNumber(stream, context, 4, media))) return e.Fail();
  // One way of naming the paper is chosen by the id's range. If the map has no pair, the
  // description cannot be read or the id lies in neither range, the form goes out without a paper,
  // and ReadDcdCustomForms skips such a form.
  if (form.paperId <= kLastStandardPaper) {
    if (const DcdValuePair* pair = DcdPairForDevice(kDcdPaperCodeMap, form.paperId))
      if (!e.Take(WriteDcdNumber(stream, context, 2, DWORD(pair->dcd)))) return e.Fail();
  } else if (form.paperId >= kFirstUserPaper && form.paperId <= kLastUserPaper) {
    PaperDescription paper{};
    const WORD* w = context->devmode->priv.pdModel.w;
    if (GetPaperDescription(context->printerName, w[kMwPaperSet], form.paperId, &paper, BYTE(w[kMwColorDevice])))
      if (!e.Take(WriteDcdText(stream, context, 5, paper.name, sizeof paper.name))) return e.Fail();
  }
  bool sameWatermark = form.frontWatermark.name[0] &&
                       DcdTextEquals(FieldText(form.frontWatermark.name), FieldText(form.backWatermark.name));
  // One element carries a single flag, so front and back overlays merge only when their flags
  // match as well as their names. With flags 1 and 0 two elements are written, sides 51 and 52.
  bool sameOverlay = form.frontOverlay.name[0] && form.frontOverlay.flag == form.backOverlay.flag &&
                     DcdTextEquals(FieldText(form.frontOverlay.name), FieldText(form.backOverlay.name));
  // The item numbers differ by kind: watermarks keep the flag in 3 and the side in 2, overlays the
  // flag in 4 and the side in 3. ReadDcdCustomForms passes the same pairs to ReadAttachment, so
  // change both together.
  if (!e.Take(WriteSides(stream, context, kWatermarkEntry, form.frontWatermark, form.backWatermark, sameWatermark,
                         3, 2)) ||
      !e.Take(WriteSides(stream, context, kOverlayEntry, form.frontOverlay, form.backOverlay, sameOverlay, 4, 3)))
    return e.Fail();
  return e.Close();
}

bool Listed(const std::vector<std::string>& names, const char* name) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return DcdTextEquals(n, name); });
}

// Reads one attachment element into the form's front and back attachments when its name
// is one of `known`.
void ReadAttachment(TagStream** stream, DWORD flagItem, DWORD sideItem, const std::vector<std::string>& known,
                    CustomFormAttachment* front, CustomFormAttachment* back) {
  // The items are gathered first and applied after the walk, so their order within the element
  // does not matter.
  char name[64] = {};
  DWORD side = 0, flag = 0;
  ForEachDcdChild(stream, [&](DWORD tag) {
    DWORD v = 0;
    if (tag == 1) ReadDcdString(stream, name, sizeof name);
    // A number outside 50 to 52 is ignored and leaves the side at 0, which below counts as both
    // sides.
    if (tag == sideItem && ReadDcdNumber(stream, &v) && v >= kBothSides && v <= kBackSide) side = v;
    if (tag == flagItem && ReadDcdNumber(stream, &v) && (v == kFlagSet || v == kFlagClear)) flag = v;
  });
  // Only this attachment is dropped when its name is empty or unknown; the form itself can still
  // be added without it.
  if (!*name || !Listed(known, name)) return;
  // A missing or unknown flag code gives 0, the same as code 27.
  WORD setFlag = flag == kFlagSet ? 1 : 0;
  // Side 51 fills only the front, 52 only the back, 50 or no side both. A later element for the
  // same side replaces the earlier one.
  if (side == 0 || side == kFrontSide || side == kBothSides) {
    SetFieldText(front->name, name);
    front->flag = setFlag;
  }
  if (side == 0 || side == kBackSide || side == kBothSides) {
    SetFieldText(back->name, name);
    back->flag = setFlag;
  }
}

}  // namespace

int WriteDcdCustomForms(TagStream** stream, DcdContext* context, DWORD tag, const void*) {
  WORD* list = nullptr;
  WORD count = ListUserAssocForms(context->printerName, context->printer, &list, nullptr, nullptr, context->devmode);
  std::vector<WORD> ids = TakeDcdIds(list, count);
  // With no forms the item is left out altogether, not written empty.
  if (ids.empty()) return 0;
  DcdElementWriter item(stream, tag);
  if (!item.Begun()) return -1;
  for (WORD id : ids) {
    CustomFormBody form{};
    // A form whose definition cannot be read is passed over, and the rest are still written.
    if (!ReadCustomFormDefinition(context->printerName, id, &form)) continue;
    if (!item.Take(WriteForm(stream, context, form))) return item.Fail();
  }
  return item.Close();
}

int ReadDcdCustomForms(TagStream** stream, DcdContext* context, DWORD, const void*) {
  char* macroList = nullptr;
  // The macro and watermark names are listed once, before the walk, so every form in the stream is
  // checked against the same two lists.
  ListMacros(context->printerName, nullptr, &macroList, nullptr);
  std::vector<std::string> macros = TakeDcdNames(macroList);
  char* watermarkList = nullptr;
  ListWatermarks(context->printerName, nullptr, &watermarkList);
  std::vector<std::string> watermarks = TakeDcdNames(watermarkList);
  DcdPaperList papers = DcdPaperList::AllPapers(context);
  int added = 0;
  bool ok = ForEachDcdChild(stream, [&](DWORD entry) {
    if (!IsDcdEntry(entry, kFormEntry)) return;
    CustomFormBody form{};
    // Items 2 and 5 both set the paper id, so the later one wins if an entry holds both. An
    // unknown code or name leaves the id as it was, and an entry that never gets one fails the
    // check after this walk.
    ForEachDcdChild(stream, [&](DWORD tag) {
      DWORD v = 0;
      WORD mediaId = 0;
      char paperName[64] = {};
      if (tag == 1) ReadDcdString(stream, form.name, sizeof form.name);
      if (tag == 2 && ReadDcdNumber(stream, &v))
        if (WORD id = DcdPaperIdForCode(v)) form.paperId = id;
      if (tag == 4 && ReadDcdNumber(stream, &v) && FindMediaTypeByCode(context->devmode, v, &mediaId))
        form.paperType = mediaId;
      if (tag == 5 && ReadDcdString(stream, paperName, sizeof paperName)) {
        // A form prints on a paper, never on another custom form.
        const DcdPaper* paper = papers.Named(paperName);
        if (paper && (paper->id < kFirstCustomForm || paper->id > kLastCustomForm)) form.paperId = paper->id;
      }
      if (IsDcdEntry(tag, kWatermarkEntry))
        ReadAttachment(stream, 3, 2, watermarks, &form.frontWatermark, &form.backWatermark);
      if (IsDcdEntry(tag, kOverlayEntry)) ReadAttachment(stream, 4, 3, macros, &form.frontOverlay, &form.backOverlay);
    });
    // The list also holds the forms added earlier in this import, so the second of two entries
    // with the same name is skipped.
    if (!form.name[0] || !form.paperId || papers.Named(form.name)) return;
    WORD id = papers.FreeId(kFirstCustomForm, kLastCustomForm);
    // With no free id left only this entry is given up, and the walk goes on.
    if (!id) return;
    if (StoreCustomFormDefinition(context->printerName, id, &form) == kTableStored) {
      // Adding the form to the list only after a successful store keeps its id and name from being
      // given out again, while a failed store uses up neither.
      papers.Add(id, form.name);
      ++added;
    }
  });
  if (!ok) return -1;
  // The result is 1 only when at least one form was stored; an import whose forms were all skipped
  // gives 0, and a failed walk gives -1.
  return added ? 1 : 0;
}
