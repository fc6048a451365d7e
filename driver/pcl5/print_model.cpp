// The PCL5 print model: HP-GL/2 mode, logical operations, the input window, the palette
// slot cache with its colour adjustments, and the default colour. Nothing here fails:
// the output stream drops what is written while no document is open.
#include "driver/pcl5/print_model.h"

#include <cstring>

#include "driver/alloc.h"
#include "driver/output/format.h"
#include "driver/pclxl/pclxl_encoder.h"
#include "driver/output/spool.h"

namespace {

// The HP-GL/2 set-up of each resolution it is written for: the unit is the device dot
// with y growing downwards.
struct Hpgl2SetUp {
  WORD resolution;
  const char* text;
};
constexpr Hpgl2SetUp kHpgl2SetUps[] = {
    {300, "\x1B%1BINSP1IP0,0,1016,1016SC0,300,0,-300IR0,100PU0,0TR0PP1PW0LA1,4,2,1"},
    {600, "\x1B%1BINSP1IP0,0,1016,1016SC0,600,0,-600IR0,100PU0,0TR0PP1PW0LA1,4,2,1"},
    {1200, "\x1B%1BINSP1IP0,0,1016,1016SC0,1200,0,-1200IR0,100PU0,0TR0PP1PW0LA1,4,2,1"},
};

// Binary raster operations 0 to 16 as pattern-and-destination ROP3s.
constexpr BYTE kRop2ToRop3[17] = {0x00, 0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                                  0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};
constexpr BYTE kRopCopyPen = 0xF0;
constexpr WORD kRopHpglDefault = 240;
constexpr SHORT kRopSourceCopy = 204;

// How a slot's palette was configured. kConfigNone: nothing was sent (the printer's
// palette as it was copied).
enum SlotConfig : BYTE {
  kConfigUnknown = 0,
  kConfigSimple,
  kConfigIndex1,
  kConfigIndex4,
  kConfigIndex8,
  kConfigDirect,
  kConfigDevice4,
  kConfigDevice2,
  kConfigNone,
};

constexpr size_t kCidSize = 11;
// "\e*v6W" and the six configure-image-data bytes, by configuration.
const char* CidCommand(SlotConfig config) {
  switch (config) {
    case kConfigIndex1: return "\x1B*v6W\x00\x01\x01\x08\x08\x08";
    case kConfigIndex4: return "\x1B*v6W\x00\x01\x04\x08\x08\x08";
    case kConfigIndex8: return "\x1B*v6W\x00\x01\x08\x08\x08\x08";
    case kConfigDirect: return "\x1B*v6W\x00\x03\x00\x08\x08\x08";
    case kConfigDevice4: return "\x1B*v6W\xFF\x03\x00\x04\x00\x00";
    case kConfigDevice2: return "\x1B*v6W\xFF\x03\x00\x02\x00\x00";
    default: return nullptr;
  }
}

constexpr int kMaxPaletteEntries = 256;

// The object colour group whose adjustments go with a new palette of a slot group.
constexpr BYTE kObjectGroupOfSlotGroup[kPaletteSlotGroups] = {2, 2, 2, 3, 3, 3, 3, 3, 1, 2, 2};

bool IsBlack(DWORD c) { return (c & 0xFFFFFF) == 0; }
bool IsWhite(DWORD c) { return (c & 0xFFFFFF) == 0xFFFFFF; }

SlotConfig ConfigFor(const DriverPdev* p, int group, const DWORD* entries, int n, SHORT rop3) {
  if (n >= 1 && n <= 2) {
    bool blackWhite = n == 2 && ((IsBlack(entries[0]) && IsWhite(entries[1])) ||
                                 (IsWhite(entries[0]) && IsBlack(entries[1])));
    return blackWhite && rop3 == kRopSourceCopy ? kConfigSimple : kConfigIndex1;
  }
  if (n >= 3 && n <= 16) return kConfigIndex4;
  if (n >= 17 && n <= kMaxPaletteEntries) return kConfigIndex8;
  if (group != kGroupDevice) return kConfigDirect;
  if (p->imageEnhanceType == 7) return kConfigDevice4;
  if (p->imageEnhanceType == 5) return kConfigDevice2;
  return kConfigNone;
}

BYTE* SlotConfigs(DriverPdev* p) { return p->paletteSlotStore + kPaletteSlotConfigOffset; }

// The slot just used becomes the most recent of its group.
void AgeGroup(DriverPdev* p, const PaletteSlotGroup& g, int slot) {
  p->slotAge[slot] = BYTE(g.count);
  for (int s = g.firstSlot; s < g.firstSlot + g.count; ++s)
    if (p->slotAge[s] > 1) --p->slotAge[s];
}

void SelectPalette(DriverPdev* p, int slot) { WriteSpoolFormat(p, "\x1B&p%dS", LONG(slot)); }

void SendObjectAdjustments(DriverPdev* p, BYTE mode, const BYTE adjust[3]) {
  SetHpgl2Mode(p, false);
  // Gamma in tenths: the whole part, a point and the tenths (10 gives 1.0, 255 gives 25.5).
  char gamma[16];
  int n = ULongToDecimal(adjust[2] / 10u, gamma);
  gamma[n++] = '.';
  gamma[n++] = char('0' + adjust[2] % 10);
  gamma[n] = '\0';
  WriteSpoolFormat(p, "\x1B*t%sI", gamma);
  // Driver configuration: device 6, functions 0 and 1, one byte each.
  const BYTE configure[] = {0x1B, '*', 'o', '3', 'W', 6, 0, adjust[0], 0x1B, '*', 'o', '3', 'W', 6, 1, adjust[1]};
  WriteSpool(p, configure, sizeof configure);
  switch (mode) {
    case 0: WriteSpoolText(p, "\x1B*t7J"); break;
    case 1: WriteSpoolText(p, "\x1B*t13J"); break;
    case 2: WriteSpoolText(p, "\x1B*t0J"); break;
    default: break;
  }
}

void SendAdjustmentsOfGroup(DriverPdev* p, int group) {
  switch (kObjectGroupOfSlotGroup[group]) {
    case 1: SendObjectAdjustments1(p); break;
    case 2: SendObjectAdjustments2(p); break;
    default: SendObjectAdjustments3(p); break;
  }
}

}  // namespace

int SetHpgl2Mode(DriverPdev* p, bool on) {
  if (p->hpglMode == kHpglUnused) return 0;
  if (!on) {
    if (p->hpglMode == kHpglActive) {
      WriteSpoolText(p, "\x1B%0A");
      p->hpglMode = kHpglInPcl;
    }
    return 0;
  }
  if (p->hpglMode == kHpglInPcl) {
    if (p->pclPatternState.patternOpaque) {
      WriteSpoolText(p, "\x1B*v0O");
      p->pclPatternState.patternOpaque = 0;
    }
    p->hpglMode = kHpglActive;
    WriteSpoolText(p, "\x1B%1B");
    return 0;
  }
  if (p->hpglMode != kHpglNotSetUp) return 0;
  ClearHpglState(p);
  WriteSpoolText(p, "\x1B*p0P");
  for (const Hpgl2SetUp& s : kHpgl2SetUps)
    if (s.resolution == p->resolution) WriteSpoolText(p, s.text);
  WriteSpoolText(p, "\x1B%0A");
  WriteSpoolText(p, "\x1B*p1P");
  WriteSpoolText(p, "\x1B%1B");
  WriteSpool(p, kHpglComment, sizeof kHpglComment - 1);
  p->hpglMode = kHpglActive;
  p->hpglState.ropCache = kRopHpglDefault;
  p->hpglState.hpglJoin = 2;
  p->hpglState.hpglCap = 0;
  return 1;
}

void LeaveHpgl2(DriverPdev* p, bool final) {
  if (p->hpglMode == kHpglUnused) return;
  if (final) {
    WriteSpoolText(p, "\x1B%0A");
    p->hpglMode = kHpglNotSetUp;
    return;
  }
  if (p->hpglMode == kHpglActive) {
    SetVectorRop(p, true, SHORT(kRopHpglDefault));
    WriteSpoolText(p, "\x1B%0A");
    p->hpglMode = kHpglInPcl;
  }
}

BYTE Rop2ToRop3(int rop2) { return rop2 >= 1 && rop2 <= 16 ? kRop2ToRop3[rop2] : kRopCopyPen; }

ROP4 MixToRop4(MIX mix) { return ROP4(Rop2ToRop3(int(mix & 0xFF))) | ROP4(Rop2ToRop3(int((mix >> 8) & 0xFF))) << 8; }

void SetVectorRop(DriverPdev* p, bool isRop3, SHORT rop) {
  WORD value = WORD(rop);
  if (!isRop3) value = (rop >= 0 && rop <= 16) ? kRop2ToRop3[rop] : kRopCopyPen;
  if (p->outputLanguage == kLanguagePcl5) {
    if (value == p->hpglState.ropCache) return;
    FlushSpool(p);
    WriteSpoolFormat(p, "MC1,%d", LONG(value));
    p->hpglState.ropCache = value;
  } else if (p->outputLanguage == kLanguagePclXl) {
    if (value == p->xlPageState.xlRopCache) return;
    FlushSpool(p);
    XlAttrUByte(p, xl::kRop3, BYTE(value));
    XlOperator(p, xl::kSetRop);
    p->xlPageState.xlRopCache = value;
  }
}

void SetPclRop(DriverPdev* p, WORD rop3) {
  if (rop3 == p->hpglState.ropCache) return;
  FlushSpool(p);
  WriteSpoolFormat(p, "\x1B*l%dO", LONG(rop3));
  p->hpglState.ropCache = rop3;
}

void SetHpgl2InputWindow(DriverPdev* p, const RECTL* r) {
  HpglState& h = p->hpglState;
  if (!r) {
    if (h.iwSet == 1) {
      WriteSpoolText(p, "IW");
      h.iwSet = 0;
    }
    return;
  }
  if (h.iwSet == 1 && h.iwRect[0] == r->left && h.iwRect[1] == r->top && h.iwRect[2] == r->right &&
      h.iwRect[3] == r->bottom)
    return;
  h.iwRect[0] = r->left;
  h.iwRect[1] = r->top;
  h.iwRect[2] = r->right;
  h.iwRect[3] = r->bottom;
  // The set-up's scale turns y downwards: the lower-left corner is (left, bottom).
  WriteSpoolFormat(p, "IW%d,%d,%d,%d", r->left, r->bottom, r->right, r->top);
  h.iwSet = 1;
}

int SelectPaletteSlot(DriverPdev* p, int group, const DWORD* entries, SHORT count, bool returnToHpgl,
                      bool stayInPcl, SHORT rop3) {
  if (group < 0 || group >= kPaletteSlotGroups || !p->paletteSlotStore) return -1;
  const PaletteSlotGroup& g = p->paletteSlotGroups[group];
  if (!g.count || !g.data || g.firstSlot + g.count > kPaletteSlots) return -1;
  int n = entries ? count : 0;
  // A slot keeps as many entries as its bytes hold. A longer palette is sent but never
  // stored, so it cannot be matched by a prefix or spill into the next group.
  int capacity = g.entrySize / 4;
  bool storable = n <= capacity;

  int match = -1, empty = -1;
  for (int i = 0; i < g.count; ++i) {
    int s = g.firstSlot + i;
    if (p->slotState[s] == 0) {
      if (empty < 0) empty = s;
      continue;
    }
    if (!storable) continue;
    if (n <= 0 || memcmp(g.data + size_t(i) * g.entrySize, entries, size_t(n) * 4) == 0) {
      match = s;
      break;
    }
  }

  if (match >= 0) {
    AgeGroup(p, g, match);
    if (p->slotState[match] == 2) {
      if (stayInPcl) SetHpgl2Mode(p, false);
      return match;
    }
    if (returnToHpgl) SetHpgl2Mode(p, false);
    SelectPalette(p, match);
    DemoteSelectedSlots(p);
    p->slotState[match] = 2;
    if (returnToHpgl && !stayInPcl) SetHpgl2Mode(p, true);
    return match;
  }

  int taken = empty;
  if (taken < 0) {
    taken = g.firstSlot;
    for (int s = g.firstSlot + 1; s < g.firstSlot + g.count; ++s)
      if (p->slotAge[s] < p->slotAge[taken]) taken = s;
  }
  AgeGroup(p, g, taken);
  if (returnToHpgl) SetHpgl2Mode(p, false);
  DemoteSelectedSlots(p);
  bool created = p->slotState[taken] == 0;
  if (created)
    WriteSpoolFormat(p, "\x1B&p%di6c%dS", LONG(taken), LONG(taken));
  else
    SelectPalette(p, taken);

  // A new palette is configured; a reused one only when it needs another configuration
  // than it was made with (another entry count, or the fixed black-and-white palette).
  SlotConfig config = ConfigFor(p, group, entries, n, rop3);
  BYTE& made = SlotConfigs(p)[taken];
  if (created || made != config) {
    if (config == kConfigSimple)
      WriteSpoolText(p, "\x1B*r1U");
    else if (const char* cid = CidCommand(config))
      WriteSpool(p, cid, kCidSize);
    if (p->modelW26[4] & 0x0008) SendAdjustmentsOfGroup(p, group);
    made = config;
  }

  p->slotState[taken] = 2;
  if (n >= 1 && n <= kMaxPaletteEntries) {
    if (config != kConfigSimple) {
      for (int k = 0; k < n; ++k) {
        DWORD c = entries[k];
        WriteSpoolFormat(p, "\x1B*v%da%db%dc%dI", LONG(c & 0xFF), LONG((c >> 8) & 0xFF), LONG((c >> 16) & 0xFF),
                         LONG(k));
      }
    }
    if (storable) memcpy(g.data + size_t(taken - g.firstSlot) * g.entrySize, entries, size_t(n) * 4);
  }
  // An unstored palette leaves the slot free to be made again, never matched.
  if (!storable) p->slotState[taken] = 0;

  if (returnToHpgl && !stayInPcl) SetHpgl2Mode(p, true);
  return taken;
}

void SendObjectAdjustments1(DriverPdev* p) { SendObjectAdjustments(p, p->objectMode1, p->objectAdjust1); }
void SendObjectAdjustments2(DriverPdev* p) { SendObjectAdjustments(p, p->objectMode2, p->objectAdjust2); }
void SendObjectAdjustments3(DriverPdev* p) { SendObjectAdjustments(p, p->objectMode3, p->objectAdjust3); }

void DemoteSelectedSlots(DriverPdev* p) {
  for (BYTE& s : p->slotState)
    if (s == 2) s = 1;
}

void ClearTextColorSlots(DriverPdev* p) {
  const PaletteSlotGroup& g = p->paletteSlotGroups[kGroupText];
  for (int s = g.firstSlot; s < g.firstSlot + g.count && s < kPaletteSlots; ++s) p->slotState[s] = 0;
}

void RestoreDefaultColor(DriverPdev* p) {
  if (!p->pclPatternState.restorePending) return;
  WriteSpoolText(p, "\x1B*p0P");
  WriteSpoolText(p, "\x1B*r1U");
  WriteSpoolText(p, "\x1B*v1S");
  WriteSpoolText(p, "\x1B*p1P");
  p->pclPatternState.restorePending = 0;
}

void ClearPaletteSlots(DriverPdev* p) {
  if (p->paletteSlotStore) {
    ULONG size = 0;
    for (const PaletteSlotGroup& g : p->paletteSlotGroups) size += ULONG(g.count) * g.entrySize;
    memset(p->paletteSlotStore, 0, size);
  }
  memset(p->slotState, 0, sizeof p->slotState);
  memset(p->slotAge, 0, sizeof p->slotAge);
}

void ClearHpglState(DriverPdev* p) {
  if (p->hpglState.hpglStyles) AllocationListFree(p->allocList, p->hpglState.hpglStyles);
  p->hpglState = HpglState{};
}
