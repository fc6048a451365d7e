// The record's overlay and watermark selections in driver-configuration data: per side
// a name, whether it is on, and a side code; watermarks travel by name and are found
// again by name in the importing printer's collection.
#include <ui/settings/dcd/collections/dcd_collection_lists.h>
#include <ui/settings/dcd/engine/dcd_routines.h>

#include <ui/settings/tables/typed_tables.h>

// The writers get a pointer to one of these two as their parameter and compare the value behind it
// to choose the side.
const WORD kDcdFirstSide = 1;
const WORD kDcdSecondSide = 2;

namespace {

constexpr DWORD kSelectionEntry = 0x10000;
// The side code also carries the on/off state: 18 and 19 are off, 20 and 21 on. Code 17 names both
// sides without a state; the reader accepts it, though SideCode does not produce it.
constexpr DWORD kBoth = 17, kFirstOff = 18, kSecondOff = 19, kFirstOn = 20, kSecondOn = 21;
constexpr DWORD kFlagSet = 26, kFlagClear = 27;

DWORD SideCode(bool first, BYTE on) {
  if (first) return on ? kFirstOn : kFirstOff;
  return on ? kSecondOn : kSecondOff;
}
bool NamesFirst(DWORD side) { return side == kFirstOn || side == kFirstOff || side == kBoth; }
bool NamesSecond(DWORD side) { return side == kSecondOn || side == kSecondOff || side == kBoth; }

// {1 name, `flagItem` flag code, `sideItem` {1 side code}}.
int WriteSelection(TagStream** stream, DcdContext* context, const char* name, DWORD flagCode, DWORD side,
                   DWORD flagItem, DWORD sideItem) {
  DcdElementWriter e(stream, kSelectionEntry);
  if (!e.Begun()) return -1;
  if (!e.Take(WriteDcdText(stream, context, 1, name, 64)) ||
      !e.Take(WriteDcdNumber(stream, context, flagItem, flagCode)))
    return e.Fail();
  // The side code sits in an element of its own inside the selection, so it must be closed, and
  // its result handed to the outer writer, before the selection is closed.
  DcdElementWriter sideElement(stream, sideItem);
  if (!sideElement.Begun() || !sideElement.Take(WriteDcdNumber(stream, context, 1, side)) ||
      !e.Take(sideElement.Close()))
    return e.Fail();
  return e.Close();
}

struct ReadSelectionResult {
  char name[64] = {};
  // Zero stands for an item that was missing: side 0 names no side, so the selection is ignored,
  // and flag 0 leaves the flag byte as it is.
  DWORD side = 0, flag = 0;
};

ReadSelectionResult ReadSelection(TagStream** stream, DWORD flagItem, DWORD sideItem) {
  ReadSelectionResult r;
  ForEachDcdChild(stream, [&](DWORD tag) {
    if (tag == 1) ReadDcdString(stream, r.name, sizeof r.name);
    if (tag == flagItem) ReadDcdNumber(stream, &r.flag);
    if (tag == sideItem)
      ForEachDcdChild(stream, [&](DWORD inner) {
        if (inner == 1) ReadDcdNumber(stream, &r.side);
      });
  });
  return r;
}

// The on/off byte of the selection: 18 and 19 switch it off, 20 and 21 on.
void SetOnByte(BYTE* on, DWORD side) {
  // Code 17 matches neither test and keeps the current byte.
  if (side == kFirstOff || side == kSecondOff) *on = 0;
  if (side == kFirstOn || side == kSecondOn) *on = 1;
}
void SetFlagByte(BYTE* flag, DWORD code) {
  if (code == kFlagSet) *flag = 1;
  if (code == kFlagClear) *flag = 0;
}

}  // namespace

int WriteDcdOverlaySelection(TagStream** stream, DcdContext* context, DWORD, const void* parameter) {
  const PrivateDevmode& pd = context->devmode->priv;
  bool first = *static_cast<const WORD*>(parameter) == kDcdFirstSide;
  const char* name = first ? pd.pdString468 : pd.pdString532;
  // The on byte and the flag byte are shared by both sides and only the name differs. With the
  // overlay on, the first side is written with code 20 and the second with 21.
  return WriteSelection(stream, context, name, pd.pdByte467 ? kFlagSet : kFlagClear, SideCode(first, pd.pdByte466),
                        4, 3);
}

int ReadDcdOverlaySelection(TagStream** stream, DcdContext* context, DWORD, const void*) {
  PrivateDevmode& pd = context->devmode->priv;
  ReadSelectionResult r = ReadSelection(stream, 4, 3);
  // Without a usable side code nothing in the devmode is touched, not even the flag.
  if (!NamesFirst(r.side) && !NamesSecond(r.side)) return 0;
  if (NamesFirst(r.side)) SetFieldText(pd.pdString468, r.name);
  if (NamesSecond(r.side)) SetFieldText(pd.pdString532, r.name);
  SetFlagByte(&pd.pdByte467, r.flag);
  // Both sides set the same byte, so the side read last decides: 20 followed by 19 leaves it off.
  SetOnByte(&pd.pdByte466, r.side);
  return 1;
}

int WriteDcdWatermarkSelection(TagStream** stream, DcdContext* context, DWORD, const void* parameter) {
  const PrivateDevmode& pd = context->devmode->priv;
  bool first = *static_cast<const WORD*>(parameter) == kDcdFirstSide;
  char name[64] = {};
  // The devmode holds the watermark of each side as an id, which means nothing to another printer,
  // so the name is looked up and written instead.
  GetWatermarkName(context->printerName, first ? pd.pdBytes671[2] : pd.pdBytes671[3], name, sizeof name);
  return WriteSelection(stream, context, name, pd.pdBytes671[1] ? kFlagSet : kFlagClear,
                        SideCode(first, pd.pdBytes671[0]), 3, 2);
}

int ReadDcdWatermarkSelection(TagStream** stream, DcdContext* context, DWORD, const void*) {
  PrivateDevmode& pd = context->devmode->priv;
  ReadSelectionResult r = ReadSelection(stream, 3, 2);
  if (!NamesFirst(r.side) && !NamesSecond(r.side)) return 0;
  // An empty name skips the search and selects id 0 for the sides it names, clearing what was
  // chosen there.
  WORD id = r.name[0] ? FindWatermarkId(context->printerName, r.name) : 0;
  if (NamesFirst(r.side)) pd.pdBytes671[2] = BYTE(id);
  if (NamesSecond(r.side)) pd.pdBytes671[3] = BYTE(id);
  // Byte 1 is the flag and byte 0 the on state, both shared by the two sides; bytes 2 and 3 hold
  // the ids for the first and second side.
  SetFlagByte(&pd.pdBytes671[1], r.flag);
  SetOnByte(&pd.pdBytes671[0], r.side);
  return 1;
}
