// The output-option slots of PrinterConfig. Every assignment replaces a whole slot and
// leaves every other bit.
#include <ui/settings/dcd/device/dcd_output_slots.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace {

constexpr DWORD kSlotMask = 7;
// The two groups differ: models 20, 27, 30, 46 and 47 are decoded by the group rules but encoded
// by the rules for models outside the group.
constexpr WORD kDecodingGroup[] = {11, 16, 18, 20, 21, 25, 27, 30, 31, 35, 36, 46, 47, 52, 60, 61, 62};
constexpr WORD kEncodingGroup[] = {11, 16, 18, 21, 25, 31, 35, 36, 52, 60, 61, 62};
constexpr WORD kOptionValue = 500;

template <size_t N>
bool InGroup(const WORD (&group)[N], WORD model) {
  return std::find(std::begin(group), std::end(group), model) != std::end(group);
}

// Word and bit position of a slot.
DWORD& SlotWord(PrinterConfigRecord* c, int slot) { return c->words[slot <= 6 ? 1 : 2]; }
// Slot 1 starts at bit 14 and slot 6 at bit 29 of word 1; slot 7 starts at bit 0 and slot 10 at
// bit 9 of word 2.
int SlotShift(int slot) { return slot <= 6 ? 14 + 3 * (slot - 1) : 3 * (slot - 7); }

void SetSlots(PrinterConfigRecord* c, int first, int last, DWORD value) {
  for (int s = first; s <= last; ++s) SetOutputOptionSlot(c, s, value);
}

bool IsOneOf(WORD v, std::initializer_list<WORD> values) {
  return std::find(values.begin(), values.end(), v) != values.end();
}

}  // namespace

DWORD GetOutputOptionSlot(const PrinterConfigRecord& config, int slot) {
  DWORD word = config.words[slot <= 6 ? 1 : 2];
  return (word >> SlotShift(slot)) & kSlotMask;
}

void SetOutputOptionSlot(PrinterConfigRecord* config, int slot, DWORD value) {
  DWORD& word = SlotWord(config, slot);
  int shift = SlotShift(slot);
  // Clears the slot's three bits before setting them, and cuts the value to three bits so it
  // cannot spill into the next slot. Value 3 in slot 2 is shifted by 17 and gives 0x60000.
  word = (word & ~(kSlotMask << shift)) | ((value & kSlotMask) << shift);
}

void DecodeOutputOptions(DWORD word1, WORD, WORD out[kOutputOptionSlots], WORD model) {
  for (WORD i = 0; i < kOutputOptionSlots; ++i) out[i] = 0;
  PrinterConfigRecord c{};
  // The word is placed in an otherwise empty record just so that the slot reader can be used on
  // it.
  c.words[1] = word1;
  DWORD s1 = GetOutputOptionSlot(c, 1), s2 = GetOutputOptionSlot(c, 2), s3 = GetOutputOptionSlot(c, 3);
  DWORD s6 = GetOutputOptionSlot(c, 6);
  // An option counts only if the slots before it are 1 as well. Word 0x24000 has slots 1 and 2 at
  // 1 and slot 3 empty, so options 1 and 2 get 500 and option 3 stays 0.
  if (s1 == 1) {
    out[1] = kOptionValue;
    if (s2 == 1) {
      out[2] = kOptionValue;
      if (s3 == 1) out[3] = kOptionValue;
    }
  }
  // In the group, a first slot of 2 belongs to an option that fills slots 1 to 5, so the next
  // option is looked for in slot 6. After a first slot of 3 or 4 it is in slot 2.
  if (InGroup(kDecodingGroup, model)) {
    if (s1 == 2 && s6 == 1) out[6] = kOptionValue;
    if ((s1 == 3 || s1 == 4) && s2 == 1) out[2] = kOptionValue;
  }
}

// The slots already set decide where the next option may go, so options have to be added from
// position 1 upwards. A position that does not fit the current slots changes nothing.
void SetOutputOptionSlots(PrinterConfigRecord* c, int type, int position) {
  DWORD s1 = GetOutputOptionSlot(*c, 1), s2 = GetOutputOptionSlot(*c, 2), s3 = GetOutputOptionSlot(*c, 3);
  switch (type) {
    case 1:
      // Type 1 takes one slot, the first empty one of slots 1 to 3. Once these are filled and slot
      // 1 is 2 to 4, position 6 can follow, which is the case after type 4 at position 1.
      if (s1 == 0) {
        if (position == 1) SetOutputOptionSlot(c, 1, 1);
      } else if (s2 == 0) {
        if (position == 2) SetOutputOptionSlot(c, 2, 1);
      } else if (s3 == 0) {
        if (position == 3) SetOutputOptionSlot(c, 3, 1);
      } else if (s1 >= 2 && s1 <= 4) {
        if (position == 6) SetOutputOptionSlot(c, 6, 1);
        if (position == 2) SetOutputOptionSlot(c, 2, 1);
      }
      break;
    case 2:
    case 3:
      if (position == 1) SetSlots(c, 1, 10, 2);
      break;
    case 4:
      // Type 4 takes five slots from its position: 1 to 5, 2 to 6, or 6 to 10, the last of which
      // runs over from word 1 into word 2.
      if (s1 == 0) {
        if (position == 1) SetSlots(c, 1, 5, 2);
      } else if (s1 == 1 && position == 2) {
        SetSlots(c, 2, 6, 2);
      } else if (s1 == 2 && position == 6) {
        SetSlots(c, 6, 10, 2);
      } else if (s1 == 4 && position == 2) {
        SetSlots(c, 2, 6, 2);
      }
      break;
    case 5:
    case 6:
      if (position == 1) SetOutputOptionSlot(c, 1, 3);
      break;
    case 7:
      if (position == 1) SetSlots(c, 1, 2, 3);
      break;
    case 8:
      if (s1 == 0 && position == 1) {
        SetOutputOptionSlot(c, 1, 4);
      } else if (s1 == 1 && position == 2) {
        SetOutputOptionSlot(c, 2, 4);
      } else if (s1 == 2 && position == 6) {
        SetOutputOptionSlot(c, 6, 4);
      }
      break;
    case 9:
      if (position == 1) SetSlots(c, 1, 2, 4);
      break;
    default: break;
  }
}

void EncodeOutputOptions(PrinterConfigRecord* c, const RecordedOutputOptions& r, WORD model) {
  // Emptying the slots first is essential, since the rules below test them and old values would
  // block the new ones. Word 1 keeps its low 14 bits and word 2 only its top two.
  c->words[1] &= 0x3FFF;
  c->words[2] &= 0xC0000000;
  c->words[3] &= ~DWORD(0xFFF);
  // A kind counts only together with the installed mark, so entries the import did not record
  // match no rule.
  auto is = [&](int i, LONG kind) { return r.kind[i] == kind && r.installed[i]; };
  auto on = [&](int i) { return r.installed[i] != 0; };
  if (InGroup(kEncodingGroup, model)) {
    if (is(1, 5)) {
      SetOutputOptionSlots(c, 1, 1);
      if (is(2, 5)) {
        SetOutputOptionSlots(c, 1, 2);
        if (is(3, 5)) SetOutputOptionSlots(c, 1, 3);
      } else if (is(2, 8)) {
        SetOutputOptionSlots(c, 4, 2);
      } else if (is(2, 10)) {
        SetOutputOptionSlots(c, 8, 2);
      }
    } else if (is(1, 4)) {
      // Kind 4 fills slots 1 to 5 with 2, so its follower is option 6 rather than option 2. With
      // option 6 of kind 5, slot 6 becomes 1, which the decoder turns back into 500 for option 6.
      SetOutputOptionSlots(c, 4, 1);
      if (on(6)) {
        if (r.kind[6] == 5) SetOutputOptionSlots(c, 1, 6);
        else if (r.kind[6] == 8) SetOutputOptionSlots(c, 4, 6);
        else if (r.kind[6] == 10) SetOutputOptionSlots(c, 8, 6);
      }
    } else if (is(1, 3)) {
      SetOutputOptionSlots(c, 5, 1);
      if (on(2)) {
        if (r.kind[2] == 5) SetOutputOptionSlots(c, 1, 2);
        else if (r.kind[2] == 10) SetOutputOptionSlots(c, 8, 2);
      }
    } else if (is(1, 10)) {
      SetOutputOptionSlots(c, 8, 1);
      if (on(2)) {
        if (r.kind[2] == 5) SetOutputOptionSlots(c, 1, 2);
        else if (r.kind[2] == 8) SetOutputOptionSlots(c, 4, 2);
      }
    }
    return;
  }
  // Outside the group, kinds 6 and 7 are encoded only for models 10 and 14, and kinds 3 and 4 only
  // for the others.
  bool model10or14 = IsOneOf(model, {10, 14});
  if (is(1, 5)) {
    // On models 19 and 34 this pair is encoded as one unit, with 4 in slots 1 and 2. It has to be
    // tested before the plain kind 5 rule, which would otherwise take it.
    if (is(2, 10) && IsOneOf(model, {19, 34})) {
      SetOutputOptionSlots(c, 9, 1);
    } else {
      SetOutputOptionSlots(c, 1, 1);
      if (is(2, 5)) {
        SetOutputOptionSlots(c, 1, 2);
        if (is(3, 5)) SetOutputOptionSlots(c, 1, 3);
      }
    }
  } else if (is(1, 7) && model10or14) {
    SetOutputOptionSlots(c, 3, 1);
  } else if (is(1, 4) && !model10or14) {
    SetOutputOptionSlots(c, 2, 1);
  } else if (is(1, 6) && model10or14) {
    SetOutputOptionSlots(c, 7, 1);
  } else if (is(1, 3) && !model10or14) {
    SetOutputOptionSlots(c, 5, 1);
  } else if (is(1, 10) && IsOneOf(model, {33, 48})) {
    SetOutputOptionSlots(c, 9, 1);
  } else if (IsOneOf(model, {19, 34})) {
    // Models 19 and 34 get 1 in slot 1 whenever no earlier rule matched, even if no option was
    // recorded.
    SetOutputOptionSlot(c, 1, 1);
  }
}
