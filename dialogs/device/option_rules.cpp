// The installable-option rules. A list item is found by its text: the first option whose
// name contains the item's text (the insert button's test the other way round). An empty
// text, or an option without a name, matches nothing, so a string missing from the
// language library cannot make every item the first rule's option.
#include <dialogs/device/option_rules.h>

#include <initializer_list>

namespace options {

namespace {

// Configuration word 0 bits besides the trays and the first output slots.
constexpr DWORD kDuplexBit = 1u << 10;
// Configuration word 0 is fully packed: the tray fields take bits 0 to 9, the single flags bits 10
// to 13, and slots 1 to 6 bits 14 to 31. A new flag here would overwrite a tray or a slot.
constexpr DWORD kMpFeederBit = 1u << 11;
constexpr DWORD kEnvelopeBit = 1u << 12;
constexpr DWORD kSecondFeederBit = 1u << 13;
constexpr WORD kCapsOutputs = 0x80;
// On such a model the duplex unit takes up a drawer position: AddNamed moves the trays up by one
// when it is added, and FillOptionLists starts its input count at 2 instead of 1.
constexpr WORD kCapsDuplexInDrawer = 0x100;

// The trays' bits in the installed-sources value.
constexpr WORD kTraySource[6] = {0, 0, 0x0004, 0x0002, 0x0100, 0x0200};

// Drivers whose class-2 drawer is neither named in the installed list nor offered in
// classes 28 and 29.
constexpr const char* kPlainDrawerDrivers[] = {"Zembrik K110", "Laser Printer 62M", "HOLLIVAR QS 207",
                                              "Ardeno Opalux AX2100"};

bool In(WORD c, std::initializer_list<int> classes) {
  for (int k : classes)
    if (c == k) return true;
  return false;
}
bool Between(WORD c, int low, int high) { return c >= low && c <= high; }
bool GroupO(WORD c) { return In(c, {11, 16, 18, 20, 21, 25, 27, 30, 31, 35, 36, 46, 47, 52, 60, 61, 62}); }
bool GroupF(WORD c) { return In(c, {18, 25, 31, 52}); }
// Classes that list a drawer of value 2 under the kSecondDrawer2 name instead of kDrawer2.
bool SecondClass2Name(WORD c) {
  return In(c, {19, 28, 29, 34}) || Between(c, 37, 42) || Between(c, 53, 59);
}
bool PlainDrawerDriver(const Model& m) {
  for (const char* name : kPlainDrawerDrivers)
    if (m.driverName == name) return true;
  return false;
}

// The option's name contains the item's text.
bool Names(const Model& m, Option o, const std::string& item) {
  const std::string& name = m.names[o];
  return !item.empty() && !name.empty() && name.find(item) != std::string::npos;
}
// The item's text contains the option's name.
bool ItemNames(const Model& m, const std::string& item, Option o) {
  const std::string& name = m.names[o];
  return !name.empty() && item.find(name) != std::string::npos;
}
// The order of the list settles an item whose text occurs in several names. With no match the
// result is kOptionCount, which falls into the default case of the switches and changes nothing.
Option FirstNamed(const Model& m, const std::string& item, std::initializer_list<Option> order) {
  for (Option o : order)
    if (Names(m, o, item)) return o;
  return kOptionCount;
}

// An offered item's option, in the order the add rules test them.
Option OfferedOption(const Model& m, const std::string& item) {
  return FirstNamed(m, item,
                    {kExpander, kMailbox, kHighCapacity, kFinisher, kDuplexUnit, kEnvelopeFeeder, kMpFeeder, kDrawer1,
                     kDrawer2, kSecondDrawer2, kDoubleDrawer3, kDoubleDrawer2, kDrawer3, kSecondDrawer3, kPlugIn1,
                     kPlugIn2});
}

// The standard tray's index is the zero point for drawer positions: a selected row minus this
// index gives 1 for the first row below it. With -1 no drawer can be located and the callers leave
// the state alone.
int FindStandardTray(const Model& m, const Lists& lists) {
  for (size_t i = 0; i < lists.installed.size(); ++i)
    if (Names(m, kStandardTray, lists.installed[i])) return int(i);
  return -1;
}

void SetSlots(State& s, int first, int last, unsigned value) {
  for (int i = first; i <= last; ++i) SetSlot(s, i, value);
}
// The lost bits are cleared before the gained ones are set, so a bit named in both ends up set.
void Bins(State& s, WORD gain, WORD lose = 0) { s.bins = WORD((s.bins & ~lose) | gain); }
void Sources(State& s, WORD gain, WORD lose = 0) { s.sources = WORD((s.sources & ~lose) | gain); }

// Slots 2 to 6 move up one; slot 6 empties.
void ShiftSlotsUp(State& s) {
  // Runs upwards so that each slot is read before it is overwritten. Slots 7 and above are not
  // moved.
  for (int i = 1; i < 6; ++i) SetSlot(s, i, Slot(s, i + 1));
  SetSlot(s, 6, 0);
}

// A drawer of `value` into the first free position from the top, a class-3 drawer
// always kept lowest.
void PlaceDrawer(const Model& m, State& s, unsigned value, bool class30Case) {
  // The source bit added belongs to the position newly filled, not to the drawer's value. With
  // trays 2 and 3 at 3 and 0, adding value 1 gives 1 and 3, and only tray 3's bit 0x0002 is new.
  if (Tray(s, 2) == 0) {
    SetTray(s, 2, value);
    Sources(s, 0x0004);
  } else if (Tray(s, 3) == 0) {
    // Class 30 keeps a drawer of value 1 above one of value 2, which matches the order
    // FillOptionLists shows for that class. Only kDrawer1 asks for this case.
    if (class30Case && m.deviceClass == 30 && Tray(s, 2) == 2) {
      SetTray(s, 2, 1);
      SetTray(s, 3, 2);
      Sources(s, 0x0006);
      return;
    }
    if (Tray(s, 2) == 3) {
      SetTray(s, 2, value);
      SetTray(s, 3, 3);
    } else {
      SetTray(s, 3, value);
    }
    Sources(s, 0x0002);
  } else if (Tray(s, 4) == 0) {
    if (Tray(s, 3) == 3) {
      SetTray(s, 3, value);
      SetTray(s, 4, 3);
    } else {
      SetTray(s, 4, value);
    }
    Sources(s, 0x0100);
  } else {
    if (Tray(s, 4) == 3) {
      SetTray(s, 4, value);
      SetTray(s, 5, 3);
    } else {
      SetTray(s, 5, value);  // all four positions full: tray 5 is overwritten
    }
    Sources(s, 0x0200);
  }
}

// Applies one option to the slots, trays and flags, and keeps the bins and sources words in step
// with them. The bits stand for an arrangement, not just a unit, so a unit that moves to another
// slot also changes its bit. An unknown option returns before the class 15 rule at the end.
void AddNamed(const Model& m, State& s, Option o) {
  const WORD c = m.deviceClass;
  switch (o) {
    case kExpander:
      // Expanders take slot 1, then 2, then 3, with bits 0x0001, 0x0002 and 0x0004. Behind a
      // mailbox, which fills slots 1 to 5, the next free place is slot 6 with bit 0x0200.
      if (Slot(s, 1) == 0) {
        SetSlot(s, 1, 1);
        Bins(s, 0x0001);
      } else if (Slot(s, 2) != 0) {
        if (Slot(s, 3) == 0) {
          SetSlot(s, 3, 1);
          Bins(s, 0x0004);
        } else if (Slot(s, 6) == 0) {
          SetSlot(s, 6, 1);
          Bins(s, 0x0200);
        }
      } else if (In(c, {18, 25, 31}) && Slot(s, 1) == 4) {
        // The finisher stays last on these classes: the expander takes slot 1, the finisher moves
        // to slot 2, and its bit changes from 0x0800 to 0x1000.
        SetSlot(s, 1, 1);
        SetSlot(s, 2, 4);
        Bins(s, 0x1001, 0x0800);
      } else {
        SetSlot(s, 2, 1);
        Bins(s, 0x0002);
      }
      break;
    case kMailbox:
      // In these classes a mailbox takes five slots, and its bit tells where they start: 0x0010
      // for slots 1 to 5, 0x0400 for 2 to 6 behind another unit, 0x0100 for 6 to 10 as a second
      // mailbox.
      if (In(c, {11, 16, 18, 25, 26, 31, 52})) {
        if (Slot(s, 1) == 0) {
          SetSlots(s, 1, 5, 2);
          Bins(s, 0x0010);
        } else if (Slot(s, 2) != 0) {
          if (Slot(s, 6) == 0) {
            SetSlots(s, 6, 10, 2);
            Bins(s, 0x0100);
          }
        } else if (In(c, {18, 25, 31}) && Slot(s, 1) == 4) {
          // The mailbox goes in front of a finisher that stood alone, which moves from slot 1 to
          // slot 6, so 0x0800 gives way to 0x2000 beside the mailbox's own 0x0010.
          SetSlots(s, 1, 5, 2);
          SetSlot(s, 6, 4);
          Bins(s, 0x2010, 0x0800);
        } else {
          SetSlots(s, 2, 6, 2);
          Bins(s, 0x0400);
        }
      } else {
        SetSlots(s, 1, 10, 2);
        if (In(c, {10, 14})) {
          Bins(s, 0x0040);
        } else {
          SetSlots(s, 11, 15, 2);
          Bins(s, 0x0010);
        }
      }
      break;
    case kHighCapacity:
      if (In(c, {11, 16})) {
        if (Slot(s, 1) != 0) {
          // The unit already in slot 1 must be copied to slot 2 before slot 1 is overwritten. The
          // high-capacity unit comes first on these classes.
          SetSlot(s, 2, Slot(s, 1));
          SetSlot(s, 1, 3);
          Bins(s, 0x000A);
        } else {
          SetSlot(s, 1, 3);
          Bins(s, 0x0008);
        }
      } else if (In(c, {19, 34})) {
        // Here value 4 stands for the high-capacity unit. FillOptionLists reads a 4 in slot 1 as a
        // finisher only for the GroupO classes, and these are not among them.
        SetSlots(s, 1, 2, 4);
        Bins(s, 0x1001);
      } else if (In(c, {33, 48})) {
        SetSlots(s, 1, 2, 4);
        Bins(s, 0x1000);
      } else if (In(c, {10, 14})) {
        SetSlots(s, 1, 2, 3);
        Bins(s, 0x0080);
      } else {
        SetSlot(s, 1, 3);
        Bins(s, 0x0008);
      }
      break;
    case kFinisher:
      // On class 16 the finisher goes into slot 1 and the unit already there moves behind it: an
      // expander to slot 2, or a mailbox to slots 2 to 6, where its bit 0x0010 becomes 0x0400.
      if (c == 16) {
        if (Slot(s, 1) == 0) {
          SetSlot(s, 1, 4);
          Bins(s, 0x0800);
        } else if (Slot(s, 1) == 1) {
          SetSlot(s, 1, 4);
          SetSlot(s, 2, 1);
          Bins(s, 0x0802, 0x0001);
        } else {
          SetSlot(s, 1, 4);
          SetSlots(s, 2, 6, 2);
          Bins(s, 0x0C00, 0x0010);
        }
      } else if (GroupF(c)) {
        // These classes keep the finisher at the end instead: slot 1 when alone, slot 2 behind an
        // expander, slot 6 behind a mailbox's five slots. The bits are 0x0800, 0x1000 and 0x2000
        // in that order.
        if (Slot(s, 1) == 0) {
          SetSlot(s, 1, 4);
          Bins(s, 0x0800);
        } else if (Slot(s, 1) == 1) {
          SetSlot(s, 2, 4);
          Bins(s, 0x1000);
        } else {
          SetSlot(s, 6, 4);
          Bins(s, 0x2000);
        }
      } else {
        SetSlot(s, 1, 3);
        Bins(s, 0x0020);
      }
      break;
    case kDuplexUnit:
      s.word0 |= kDuplexBit;
      // Class 62 gets the multi-purpose feeder together with the duplex unit. The feeder's own
      // source bits are added only if it was not there yet.
      if (c == 62 && !(s.word0 & kMpFeederBit)) {
        s.word0 |= kMpFeederBit;
        Sources(s, WORD(0x0010 | m.mpSourceBits));
      }
      s.duplex = WORD(m.caps & 3);
      // The unit takes a position, so each tray's value moves to the next lower number, tray 2
      // into tray 1. Tray 1 has no source bit in the table, so sources 0x0006 for trays 2 and 3
      // become 0x0004. The bits are gathered in `moved` because s.sources must still show the old
      // arrangement while the loop reads it.
      if (m.caps & kCapsDuplexInDrawer) {
        SetTray(s, 1, 0);
        WORD moved = WORD(s.sources & ~(0x0004 | 0x0002 | 0x0100 | 0x0200));
        for (int t = 1; t < 5; ++t) SetTray(s, t, Tray(s, t + 1));
        SetTray(s, 5, 0);
        for (int t = 2; t < 5; ++t)
          if (s.sources & kTraySource[t + 1]) moved |= kTraySource[t];
        s.sources = moved;
        // Tray 1 is never left empty: with no drawer in tray 2 to move into it, it gets value 1.
        if (Tray(s, 1) == 0) SetTray(s, 1, 1);
      }
      break;
    case kEnvelopeFeeder:
      s.word0 = (s.word0 | kEnvelopeBit) & ~kSecondFeederBit;
      Sources(s, 0x0008);
      // On class 14 the envelope feeder and the multi-purpose feeder exclude each other, so adding
      // either takes out the other's flag and source bits.
      if (c == 14) {
        s.word0 &= ~kMpFeederBit;
        Sources(s, 0, 0x0070);
      }
      break;
    case kMpFeeder:
      s.word0 |= kMpFeederBit;
      Sources(s, 0x0010);
      if (c == 14) {
        s.word0 &= ~(kEnvelopeBit | kSecondFeederBit);
        Sources(s, 0, 0x0008);
      }
      Sources(s, m.mpSourceBits);
      break;
    case kDrawer1:
      // The class 12 drawer fills trays 2 and 3 together and is added only when both are free.
      // FillOptionLists therefore looks at tray 2 alone and counts it once.
      if (c == 12) {
        if (Tray(s, 2) == 0 && Tray(s, 3) == 0) {
          SetTray(s, 2, 1);
          SetTray(s, 3, 1);
          Sources(s, 0x0006);
        }
      } else {
        PlaceDrawer(m, s, 1, true);
      }
      break;
    case kDrawer2:
    case kSecondDrawer2:
      // On class 14 one option fills trays 3 to 5 with 2, 3 and 3. Its sources value 0x0302 is the
      // three trays' bits 0x0002, 0x0100 and 0x0200 together.
      if (c == 14) {
        if (Tray(s, 3) == 0 && Tray(s, 4) == 0 && Tray(s, 5) == 0) {
          SetTray(s, 3, 2);
          SetTray(s, 4, 3);
          SetTray(s, 5, 3);
          Sources(s, 0x0302);
        }
      } else {
        PlaceDrawer(m, s, 2, false);
      }
      break;
    case kDoubleDrawer3:
    case kDoubleDrawer2:
      // A double drawer holds the same value in trays 3 and 4 and needs both free. In other
      // classes these options change nothing.
      if (In(c, {33, 48}) && Tray(s, 3) == 0 && Tray(s, 4) == 0) {
        unsigned value = o == kDoubleDrawer3 ? 3 : 2;
        SetTray(s, 3, value);
        SetTray(s, 4, value);
        Sources(s, 0x0102);
      }
      break;
    case kDrawer3:
    case kSecondDrawer3:
      if (In(c, {33, 48})) {
        // On classes 33 and 48 this drawer fits only into tray 5, and only when trays 2, 3 and 4
        // are all filled.
        if (Tray(s, 5) == 0 && Tray(s, 2) && Tray(s, 3) && Tray(s, 4)) {
          SetTray(s, 5, 3);
          Sources(s, 0x0200);
        }
      } else if (Tray(s, 2) == 0) {
        SetTray(s, 2, 3);
        Sources(s, 0x0004);
      } else if (Tray(s, 3) == 0) {
        SetTray(s, 3, 3);
        Sources(s, 0x0002);
      } else if (Tray(s, 4) != 0) {
        SetTray(s, 5, 3);
        Sources(s, 0x0200);
      } else {
        SetTray(s, 4, 3);
        Sources(s, 0x0100);
      }
      break;
    case kPlugIn1:
    case kPlugIn2:
      // The index needs kPlugIn2 to follow kPlugIn1 directly in the Option enumeration.
      // RemoveOption depends on the same order.
      s.plugInInstalled[o - kPlugIn1] = 1;
      break;
    default:
      return;
  }
  // Class 15 does not keep a duplex unit without a drawer: after any known option is added, an
  // empty tray 2 gets a drawer of value 2. RemoveDrawer holds the other side of the rule and takes
  // the duplex unit out when tray 2 empties.
  if (c == 15 && s.duplex != 0 && Tray(s, 2) == 0) {
    SetTray(s, 2, 2);
    Sources(s, 0x0004);
  }
}

// The arrangement is not stored anywhere, so it is worked out from which slots are filled, and the
// units left over move back towards slot 1 with the bits of their new places. The three name tests
// are separate, and each works on the state the one before it left.
void RemoveOutputInGroup(const Model& m, State& s, const std::string& item) {
  const WORD c = m.deviceClass;
  if (Names(m, kMailbox, item)) {
    // Slot 10 is filled only by a second mailbox, so that one goes first and the mailbox in slots
    // 1 to 5 stays.
    if (Slot(s, 10) != 0) {
      SetSlots(s, 6, 10, 0);
      Bins(s, 0, 0x0100);
    } else if (Slot(s, 6) == 0) {
      SetSlots(s, 1, 5, 0);
      Bins(s, 0, 0x0010);
    } else if (Slot(s, 6) == 2) {
      // Slot 6 holding 2 while slot 10 is empty means that the mailbox occupies slots 2 to 6
      // behind another unit, which keeps slot 1.
      SetSlots(s, 2, 6, 0);
      Bins(s, 0, 0x0400);
    } else if (Slot(s, 6) == 1) {
      // An expander stood behind the mailbox in slot 6. It returns to slot 1, so bits 0x0010 and
      // 0x0200 are replaced by 0x0001. The finisher case below works the same way.
      SetSlots(s, 1, 15, 0);
      SetSlot(s, 1, 1);
      Bins(s, 0x0001, 0x0210);
    } else if (Slot(s, 6) == 4) {
      SetSlots(s, 1, 15, 0);
      SetSlot(s, 1, 4);
      Bins(s, 0x0800, 0x2010);
    }
  }
  if (Names(m, kHighCapacity, item)) {
    // A filled slot 2 means that the high-capacity unit did not stand alone in slot 1. On classes
    // 19 and 34 slot 1 goes back to 1, whose bit 0x0001 was set when the unit was added and stays.
    if (Slot(s, 2) != 0) {
      if (In(c, {19, 34})) {
        SetSlot(s, 1, 1);
        SetSlot(s, 2, 0);
        Bins(s, 0, 0x1000);
      } else if (In(c, {33, 48})) {
        SetSlots(s, 1, 2, 0);
        Bins(s, 0, 0x1000);
      } else {
        SetSlot(s, 1, 1);
        SetSlot(s, 2, 0);
        Bins(s, 0x0001, 0x000A);
      }
    } else {
      SetSlot(s, 1, 0);
      Bins(s, 0, 0x0008);
    }
  }
  if (Names(m, kFinisher, item)) {
    if (Slot(s, 6) == 4) {
      SetSlot(s, 6, 0);
      Bins(s, 0, 0x2000);
    } else if (Slot(s, 2) == 2) {
      // The finisher was in front of a mailbox in slots 2 to 6. Moving up one puts the mailbox in
      // slots 1 to 5, so 0x0C00 turns into 0x0010.
      ShiftSlotsUp(s);
      Bins(s, 0x0010, 0x0C00);
    } else if (Slot(s, 2) != 0) {
      // The other unit is an expander, in front of the finisher or behind it. The cleared mask
      // 0x1802 covers both orders: 0x1000 for a finisher in slot 2, and 0x0802 for a finisher in
      // slot 1 with the expander in slot 2.
      SetSlot(s, 1, 1);
      SetSlot(s, 2, 0);
      Bins(s, 0x0001, 0x1802);
    } else {
      SetSlot(s, 1, 0);
      Bins(s, 0, 0x0800);
    }
  }
}

void RemoveExpander(const Model& m, State& s) {
  // The last expander in the chain goes first: slot 6, then 3, 2 and 1. Only when it is the one in
  // slot 1 do the units behind it have to move up.
  if (GroupO(m.deviceClass)) {
    if (Slot(s, 6) == 1) {
      SetSlot(s, 6, 0);
      Bins(s, 0, 0x0200);
    } else if (Slot(s, 3) == 1) {
      SetSlot(s, 3, 0);
      Bins(s, 0, 0x0004);
    } else if (Slot(s, 2) == 1) {
      SetSlot(s, 2, 0);
      Bins(s, 0, 0x0002);
    } else if (Slot(s, 1) == 1) {
      if (Slot(s, 2) == 0) {
        SetSlot(s, 1, 0);
        Bins(s, 0, 0x0001);
      } else if (Slot(s, 2) == 2) {
        ShiftSlotsUp(s);
        Bins(s, 0x0010, 0x0600);
      } else if (Slot(s, 2) == 4) {
        // The finisher behind the expander moves up to slot 1. Its bit for slot 2 and the
        // expander's, 0x1001 together, become 0x0800.
        SetSlot(s, 1, 4);
        SetSlot(s, 2, 0);
        Bins(s, 0x0800, 0x1001);
      }
    }
    return;
  }
  for (int slot = 3; slot >= 1; --slot) {
    if (Slot(s, slot) == 1) {
      SetSlot(s, slot, 0);
      // Slots 1, 2 and 3 match bits 0x0001, 0x0002 and 0x0004, so the shift gives the bit: slot 3
      // gives 1 << 2, which is 0x0004.
      Bins(s, 0, WORD(1u << (slot - 1)));
      return;
    }
  }
}

// `k` is the row's distance below the standard tray, so 1 means the first drawer. The drawers
// below the removed one move up and the sources are then matched to the trays. With trays 2 to 4
// at 1, 2, 3 and k = 2, tray 3 becomes 3, tray 4 becomes 0, and bit 0x0100 is cleared.
void RemoveDrawer(const Model& m, State& s, Option o, int k) {
  const WORD c = m.deviceClass;
  bool doubleDrawer = o == kDoubleDrawer3 || o == kDoubleDrawer2;
  if (c == 12) {
    SetTray(s, 2, 0);
    SetTray(s, 3, 0);
    Sources(s, 0, 0x0006);
    return;
  }
  // These options fill several trays at once, so all of them are emptied together and nothing
  // moves up.
  if (c == 14 || (In(c, {33, 48}) && doubleDrawer)) {
    SetTray(s, 3, 0);
    SetTray(s, 4, 0);
    SetTray(s, 5, 0);
    Sources(s, 0, 0x0302);
    return;
  }
  if (In(c, {33, 48})) {
    if (o != kDrawer3 && o != kSecondDrawer3) return;
    if (k < 2) SetTray(s, 3, Tray(s, 4));
    SetTray(s, 5, 0);
  } else {
    if (c == 34) {
      if (k < 2) {
        // On class 34 a drawer of value 3 in tray 3 does not move up into tray 2 when the first
        // drawer goes: tray 2 is emptied instead.
        if (Tray(s, 3) == 3) {
          SetTray(s, 2, 0);
          SetTray(s, 3, 0);
        } else {
          SetTray(s, 2, Tray(s, 3));
        }
      }
      if (k < 3) SetTray(s, 3, Tray(s, 4));
      if (k < 4) SetTray(s, 4, 0);
    } else {
      // Copied from the top down, so each tray takes its neighbour's old value before that
      // neighbour is changed.
      if (k < 2) SetTray(s, 2, Tray(s, 3));
      if (k < 3) SetTray(s, 3, Tray(s, 4));
      if (k < 4) SetTray(s, 4, Tray(s, 5));
    }
    SetTray(s, 5, 0);
    if (Tray(s, 2) == 0) {
      Sources(s, 0, 0x0004);
      // Without a drawer in tray 2 the duplex unit cannot stay on class 15, so its flag goes as
      // well and the duplex word returns to the model's own value.
      if (c == 15) {
        s.word0 &= ~kDuplexBit;
        s.duplex = m.duplexWordAfterDefault;
      }
    }
  }
  for (int t = 3; t <= 5; ++t)
    if (Tray(s, t) == 0) Sources(s, 0, kTraySource[t]);
}

}  // namespace

// An id does not identify an option without the class: 6716 is kDrawer2 on class 14, kDrawer3 on
// classes 16 and 33, and kSecondDrawer3 on class 34. An option with no name gives 0.
WORD NameId(Option option, WORD c) {
  switch (option) {
    case kStandardTray: return 6392;
    case kDrawer1: return c == 12 ? 6585 : In(c, {25, 31, 51, 52}) ? 6751 : 6384;
    case kDrawer2: return c == 2 ? 6385 : c == 14 ? 6716 : c == 21 ? 6753 : 6386;
    case kDrawer3: return c == 10 ? 6567 : In(c, {16, 33}) ? 6716 : 6387;
    case kSecondDrawer2: return 6725;
    case kSecondDrawer3: return c == 34 ? 6716 : 6727;
    case kDoubleDrawer3: return 6765;
    case kDoubleDrawer2: return 6762;
    case kEnvelopeFeeder: return 6393;
    case kMpFeeder: return 6395;
    case kDuplexUnit: return 6394;
    case kExpander: return 6388;
    case kMailbox: return In(c, {10, 14}) ? 6551 : In(c, {11, 16, 18, 25, 31, 52}) ? 6584 : 6391;
    case kHighCapacity: return In(c, {10, 14, 19, 33, 34, 48}) ? 6552 : 6390;
    case kFinisher: return 6389;
    case kPlugIn1: return 6258;
    case kPlugIn2: return 6259;
    default: return 0;
  }
}

// Two bits per tray, with tray 5 lowest: a word0 of 0x90 has 2 in tray 2 (bits 6 and 7) and 1 in
// tray 3 (bits 4 and 5). The tray must be 1 to 5, as a larger number would give a negative shift.
unsigned Tray(const State& s, int tray) { return (s.word0 >> ((5 - tray) * 2)) & 3; }
void SetTray(State& s, int tray, unsigned value) {
  int shift = (5 - tray) * 2;
  s.word0 = (s.word0 & ~(3u << shift)) | ((value & 3) << shift);
}

namespace {
// Three bits per slot: slots 1 to 6 start at bit 14 of word0, slots 7 to 16 at bit 0 of word1.
// Slot 6 thus ends at bit 31, and slot 10 starts at bit 9 of word1. The caller checks the range
// first.
DWORD& SlotWord(State& s, int slot, int& shift) {
  if (slot <= 6) {
    shift = 14 + 3 * (slot - 1);
    return s.word0;
  }
  shift = 3 * (slot - 7);
  return s.word1;
}
}  // namespace

unsigned Slot(const State& s, int slot) {
  if (slot < 1 || slot > 16) return 0;
  int shift = 0;
  // The cast only lets both accessors share SlotWord. The word is copied here and the state is not
  // changed.
  DWORD word = SlotWord(const_cast<State&>(s), slot, shift);
  return (word >> shift) & 7;
}
void SetSlot(State& s, int slot, unsigned value) {
  if (slot < 1 || slot > 16) return;
  int shift = 0;
  DWORD& word = SlotWord(s, slot, shift);
  word = (word & ~(7u << shift)) | ((value & 7) << shift);
}

// Turns the state into the two lists. The order of the installed one matters: outputs, duplex
// unit, feeders, standard tray, drawers, plug-ins. InsertOption and RemoveOption work out a
// drawer's position from its row, so a row added between the standard tray and the drawers would
// shift every position.
Lists FillOptionLists(const Model& m, const State& s) {
  Lists lists;
  const WORD c = m.deviceClass;
  auto installed = [&](Option o) { lists.installed.push_back(m.names[o]); };
  auto offered = [&](Option o) { lists.available.push_back(m.names[o]); };
  // nOut measures how far the output side is filled and nIn counts the input positions, starting
  // with the standard tray. The offers further down depend on both.
  int nOut = 0, nIn = 1;
  bool big = false, two2 = false;
  unsigned s1 = Slot(s, 1), s2 = Slot(s, 2), s3 = Slot(s, 3), s6 = Slot(s, 6);
  // Sets nOut instead of adding to it. The count is a fill level, where 3 or more leaves no room
  // for another expander: an expander followed by a mailbox goes from 1 straight to 4.
  auto out = [&](Option o, int count) {
    installed(o);
    nOut = count;
  };

  bool outputs = m.hasCaps && (m.caps & kCapsOutputs);
  if (outputs) {
    if (GroupO(c)) {
      if (s1 == 1) {
        out(kExpander, 1);
        if (s2 == 1) {
          out(kExpander, 2);
          if (s3 == 1) out(kExpander, 3);
        } else if (s2 == 2) {
          out(kMailbox, 4);
        } else if (s2 == 4) {
          out(kFinisher, 2);
        }
      } else if (s1 == 2) {
        out(kMailbox, 1);
        if (s6 == 1) out(kExpander, 4);
        else if (s6 == 2) out(kMailbox, 4);
        else if (s6 == 4) out(kFinisher, 2);
      } else if (s1 == 3) {
        out(kHighCapacity, 1);
        if (s2 == 1) out(kExpander, 4);
        else if (s2 == 4) out(kFinisher, 4);
      } else if (s1 == 4) {
        out(kFinisher, 1);
        if (s2 == 1) out(kExpander, 4);
        else if (s2 == 2) out(kMailbox, 4);
      }
    } else if (s1 == 1) {
      // On classes 19 and 34 a 1 in slot 1 is not listed as an expander. It is the value
      // RemoveOutputInGroup leaves there when the high-capacity unit goes.
      if (!In(c, {19, 34})) {
        out(kExpander, 1);
        if (s2 == 1) {
          out(kExpander, 2);
          if (s3 == 1) out(kExpander, 3);
        }
      }
    } else if (s1 == 2) {
      out(kMailbox, 4);
    } else if (s1 == 3) {
      out(kHighCapacity, 4);
    } else if (s1 == 4) {
      out(kHighCapacity, 3);
    }

    bool s1In124 = s1 == 1 || s1 == 2 || s1 == 4;
    if (!In(c, {10, 14, 19, 33, 34, 46, 47, 48, 50}) && nOut < 3 && (!GroupF(c) || !s1In124)) offered(kExpander);
    if (!In(c, {46, 47, 50}) &&
        ((nOut == 0 && !GroupF(c)) || (nOut == 1 && In(c, {11, 16}) && !(s1 == 2 || s1 == 3 || s1 == 4))))
      offered(kHighCapacity);
    if (!In(c, {46, 47, 48, 50}) && ((nOut == 0 && !In(c, {19, 33, 34})) ||
                                    (nOut == 1 && In(c, {11, 16}) && s1 != 3) ||
                                    (nOut == 1 && GroupF(c) && s1 == 3)))
      offered(kMailbox);
    if ((c == 16 && nOut <= 1 && s1 != 3 && s1 != 4) || (GroupF(c) && !s1In124 && s2 != 4 && s6 != 4))
      offered(kFinisher);
  }

  if (m.hasCaps && (m.caps & 3)) {
    if (s.word0 & kDuplexBit) {
      installed(kDuplexUnit);
      if (m.caps & kCapsDuplexInDrawer) nIn = 2;
    } else {
      offered(kDuplexUnit);
    }
  }
  if (!In(c, {7, 10, 15, 17, 21, 28, 29, 35, 46, 47}) && !Between(c, 37, 43) && !Between(c, 53, 59))
    (s.word0 & kMpFeederBit) ? installed(kMpFeeder) : offered(kMpFeeder);
  if (In(c, {0, 11, 14, 16, 26, 46, 47, 50}))
    (s.word0 & (kEnvelopeBit | kSecondFeederBit)) ? installed(kEnvelopeFeeder) : offered(kEnvelopeFeeder);
  // Added whatever the state is, since drawer rows are measured from this one.
  installed(kStandardTray);

  if (c == 12) {
    if (Tray(s, 2) == 1) installed(kDrawer1);
    if (Tray(s, 2) != 0) ++nIn;
  } else if (c == 14) {
    if (Tray(s, 3) == 2) installed(kDrawer2);
    if (Tray(s, 3) != 0) ++nIn;
  } else if (c == 33) {
    for (int t = 3; t <= 5; ++t) {
      unsigned v = Tray(s, t);
      if (v == 0) continue;
      ++nIn;
      if (v == 1) {
        installed(kDrawer1);
      } else if (t == 3 && (v == 2 || v == 3)) {
        installed(v == 2 ? kDoubleDrawer2 : kDoubleDrawer3);
        if (v == 2) two2 = true;
        // Skips tray 4, which holds the second half of the same drawer and would otherwise be
        // counted again.
        ++t;  // the double drawer takes tray 4 too
      } else if (t == 5 && v == 3) {
        installed(kDrawer3);
        big = true;
      }
    }
  } else if (c == 48) {
    // Class 48 starts one higher than class 33. Without a duplex unit counted in, the bare printer
    // has nIn 2 and is offered the double drawers, one of these makes it 4 and brings up kDrawer3,
    // and that makes it 5, where nothing more is offered.
    ++nIn;
    for (int t = 3; t <= 5; ++t) {
      unsigned v = Tray(s, t);
      if (v == 0) continue;
      if (t == 3) {
        installed(v == 2 ? kDoubleDrawer2 : kDoubleDrawer3);
        nIn += 2;
        ++t;
      } else if (t == 5 && (v == 1 || v == 3)) {
        installed(kDrawer3);
        big = true;
        ++nIn;
      } else {
        ++nIn;
      }
    }
  } else {
    for (int t = 2; t <= 5; ++t) {
      unsigned v = Tray(s, t);
      if (v == 0) continue;
      ++nIn;
      if (v == 1) {
        // On class 30 the drawer of value 1 is inserted in front of the first kDrawer2 row. For
        // other classes `at` stays at the end and the rows follow the tray order.
        auto& list = lists.installed;
        auto at = list.end();
        if (c == 30)
          for (auto it = list.begin(); it != list.end(); ++it)
            if (*it == m.names[kDrawer2]) {
              at = it;
              break;
            }
        list.insert(at, m.names[kDrawer1]);
      } else if (v == 2) {
        if (SecondClass2Name(c)) {
          if (!PlainDrawerDriver(m)) installed(kSecondDrawer2);
        } else {
          installed(kDrawer2);
          if (c == 30) two2 = true;
        }
      } else {
        installed(In(c, {19, 34}) ? kSecondDrawer3 : kDrawer3);
        big = true;
      }
    }
  }

  // Tested only here because on classes 46 and 47 outputs and drawers share one limit, and nIn is
  // not complete until the trays have been read.
  if (In(c, {46, 47}) && nOut < 3 && nOut + nIn < 5) offered(kExpander);

  const int n = nIn;
  if (In(c, {0, 11, 16})) {
    // Trays 2 to 5 hold four drawers. A count of 4 is the standard tray and three drawers, so one
    // more fits; at 5 nothing is offered. Only one drawer of value 3 is allowed, which `big`
    // records.
    if (n <= 4) {
      offered(kDrawer1);
      offered(kDrawer2);
      if (!big && (!m.hasSources || m.sourceWordAfterDefault != 0)) offered(kDrawer3);
    }
  } else if (In(c, {1, 12, 17})) {
    if (n < 2) offered(kDrawer1);
  } else if (In(c, {2, 15, 32})) {
    if (n < 2) offered(kDrawer2);
  } else if (c == 3) {
    if (n <= 3) {
      offered(kDrawer1);
      offered(kDrawer2);
    }
  } else if (c == 4) {
    if (n < 3) offered(kDrawer1);
  } else if (In(c, {9, 14, 21, 35, 36})) {
    if (n < 2) offered(kDrawer2);
  } else if (c == 10) {
    if (n <= 3) {
      offered(kDrawer2);
      if (!big) offered(kDrawer3);
    }
  } else if (GroupF(c)) {
    if (n <= 3) {
      offered(kDrawer2);
      if (n < 3 || !big) offered(kDrawer1);
      if (n <= 2 && !big) offered(kDrawer3);
    }
  } else if (c == 19) {
    if (n <= 4) {
      if (big) {
        offered(kSecondDrawer2);
      } else {
        if (n <= 3) offered(kSecondDrawer2);
        offered(kSecondDrawer3);
      }
    }
  } else if (In(c, {20, 27})) {
    if (n < 2) {
      offered(kDrawer1);
      offered(kDrawer2);
    }
  } else if (c == 22) {
    if (n < 3) {
      offered(kDrawer1);
      offered(kDrawer2);
    }
  } else if (c == 26) {
    if (n <= 4) {
      offered(kDrawer2);
      offered(kDrawer1);
    }
  } else if (In(c, {28, 29})) {
    if (n < 2 && !PlainDrawerDriver(m)) offered(kSecondDrawer2);
  } else if (c == 30) {
    if (n < 3) {
      offered(kDrawer1);
      if (!two2) offered(kDrawer2);
    }
  } else if (c == 33) {
    if (n < 2) {
      offered(kDoubleDrawer2);
      offered(kDoubleDrawer3);
    } else if (n < 3 || (n == 3 && !big)) {
      offered(kDrawer3);
    }
  } else if (c == 34) {
    if (n == 4) {
      if (!big) offered(kSecondDrawer3);
    } else if (n <= 3 && !big) {
      offered(kSecondDrawer2);
      if (n == 2) offered(kSecondDrawer3);
    }
  } else if (Between(c, 37, 42) || Between(c, 53, 61)) {
    if (n < 2) offered(kSecondDrawer2);
  } else if (In(c, {46, 47})) {
    if (n + nOut <= 4) {
      offered(kDrawer1);
      offered(kDrawer2);
    }
  } else if (c == 48) {
    if (n < 3) {
      offered(kDoubleDrawer2);
      offered(kDoubleDrawer3);
    } else if (n == 3 || n == 4) {
      offered(kDrawer3);
    }
  } else if (c == 50) {
    if (n <= 4 && !big) {
      offered(kDrawer1);
      offered(kDrawer2);
      offered(kDrawer3);
    }
  } else if (c == 51) {
    if (n < 2) {
      offered(kDrawer2);
      offered(kDrawer1);
    }
  }

  for (int i = 0; i < 2; ++i) {
    if (!m.hasPlugIn[i]) continue;
    Option o = i == 0 ? kPlugIn1 : kPlugIn2;
    // An installed plug-in is listed even when the model no longer offers it, so it can still be
    // removed.
    if (s.plugInInstalled[i]) installed(o);
    else if (m.plugInOffered[i]) offered(o);
  }
  return lists;
}

void AddOption(const Model& m, State& s, const std::string& item) {
  AddNamed(m, s, OfferedOption(m, item));
}

// Opens a gap at the selected row and lets AddNamed fill it. `lists` must come from
// FillOptionLists for this same state, because the row number is turned into a tray position.
void InsertOption(const Model& m, State& s, const std::string& item, int selected, const Lists& lists) {
  if (selected < 0 || size_t(selected) >= lists.installed.size()) return;
  const std::string& at = lists.installed[selected];
  Option o = OfferedOption(m, item);
  bool atExpander = Names(m, kExpander, at);
  if (o == kExpander) {
    if (!atExpander) {
      // The expander goes in front of a mailbox in slots 1 to 5. Slots 2 to 5 already hold 2, so
      // writing slots 1 and 6 is enough to move the mailbox to slots 2 to 6, and its bit 0x0010
      // becomes 0x0400.
      SetSlot(s, 1, 1);
      SetSlot(s, 6, 2);
      Bins(s, 0x0401, 0x0210);
    } else if (Slot(s, 2) == 0) {
      SetSlot(s, 2, 1);
      Bins(s, 0x0002);
    } else if (Slot(s, 3) == 0) {
      SetSlot(s, 3, 1);
      Bins(s, 0x0004);
    }
    return;
  }
  if (o == kMailbox) {
    // Word 0 and slot 1 are saved first, since writing the new mailbox into slots 1 to 5 destroys
    // them.
    DWORD oldWord0 = s.word0;
    unsigned oldS1 = Slot(s, 1);
    SetSlots(s, 1, 5, 2);
    SetSlot(s, 6, oldS1);
    if (atExpander) {
      Bins(s, 0x0210, 0x0001);
    } else {
      // The old slots 2 to 5 are the twelve bits from bit 17 of word0, and they become slots 7 to
      // 10, the low twelve bits of word1. With old slot 1 now in slot 6, a mailbox moves whole
      // from slots 1 to 5 to slots 6 to 10.
      s.word1 = (s.word1 & ~0xFFFu) | ((oldWord0 >> 17) & 0xFFF);
      Bins(s, 0x0110);
    }
    return;
  }
  if (o == kDrawer1 || o == kDrawer2 || o == kSecondDrawer2 || o == kDoubleDrawer3 || o == kDoubleDrawer2) {
    int standard = FindStandardTray(m, lists);
    if (standard < 0) return;
    // A selected standard tray gives 0, which opens no gap: the drawer is then placed as if it had
    // simply been added.
    int k = selected - standard;
    if (k >= 3 || k < 0) {
      SetTray(s, 5, Tray(s, 4));
      SetTray(s, 4, 0);
      Sources(s, 0x0200, 0x0100);
    } else if (k == 2) {
      if (Tray(s, 4) != 0) {
        SetTray(s, 5, Tray(s, 4));
        Sources(s, 0x0200);
      }
      SetTray(s, 4, Tray(s, 3));
      SetTray(s, 3, 0);
      Sources(s, 0x0100, 0x0002);
    } else if (k == 1) {
      // Drawers move down from the lowest, so none is overwritten before it is copied. With k = 1
      // and trays 2 to 4 at 1, 2, 0, they become 0, 1, 2, and PlaceDrawer then finds tray 2 free
      // for the new drawer.
      if (Tray(s, 4) != 0) {
        SetTray(s, 5, Tray(s, 4));
        Sources(s, 0x0200);
      }
      if (Tray(s, 3) != 0) {
        SetTray(s, 4, Tray(s, 3));
        Sources(s, 0x0100);
      }
      SetTray(s, 3, Tray(s, 2));
      SetTray(s, 2, 0);
      Sources(s, 0x0002, 0x0004);
    }
  }
  AddNamed(m, s, o);
}

void RemoveOption(const Model& m, State& s, int selected, const Lists& lists) {
  if (selected < 0 || size_t(selected) >= lists.installed.size()) return;
  const std::string& item = lists.installed[selected];
  const WORD c = m.deviceClass;
  // This order differs from the one for adding: the standard tray is tested first, so a row that
  // matches it is never taken for a drawer and removed.
  Option o = FirstNamed(m, item,
                        {kStandardTray, kDuplexUnit, kMpFeeder, kEnvelopeFeeder, kMailbox, kHighCapacity,
                         kFinisher, kExpander, kDrawer1, kDrawer2, kDrawer3, kSecondDrawer2, kSecondDrawer3,
                         kDoubleDrawer3, kDoubleDrawer2, kPlugIn1, kPlugIn2});
  switch (o) {
    case kStandardTray:
      return;
    case kDuplexUnit:
      // On classes 54 to 59 the duplex unit cannot be removed, and on class 61 the same holds for
      // the multi-purpose feeder below.
      if (Between(c, 54, 59)) return;
      s.duplex = 0;
      s.word0 &= ~kDuplexBit;
      SetTray(s, 1, 3);
      return;
    case kMpFeeder:
      if (c == 61) return;
      s.word0 &= ~kMpFeederBit;
      Sources(s, 0, c == 62 ? 0x0010 : 0x0070);
      return;
    case kEnvelopeFeeder:
      s.word0 &= ~(kEnvelopeBit | kSecondFeederBit);
      Sources(s, 0, 0x0008);
      return;
    case kMailbox:
    case kHighCapacity:
    case kFinisher:
      if (In(c, {11, 16, 18, 19, 25, 31, 33, 34, 48, 52})) {
        RemoveOutputInGroup(m, s, item);
      } else {
        // Other classes have no arrangement to restore, so all output slots are cleared at once.
        // The word1 mask is 27 bits wide, which is slots 7 to 15, as far as a mailbox reaches.
        // Mask 0x00F8 takes out bits 0x0008 to 0x0080.
        SetSlots(s, 1, 6, 0);
        s.word1 &= ~0x07FFFFFFu;
        Bins(s, 0, 0x00F8);
      }
      return;
    case kExpander:
      RemoveExpander(m, s);
      return;
    case kDrawer1:
    case kDrawer2:
    case kDrawer3:
    case kSecondDrawer2:
    case kSecondDrawer3:
    case kDoubleDrawer3:
    case kDoubleDrawer2: {
      int standard = FindStandardTray(m, lists);
      if (standard < 0) return;
      RemoveDrawer(m, s, o, selected - standard);
      return;
    }
    case kPlugIn1:
    case kPlugIn2:
      s.plugInInstalled[o - kPlugIn1] = 0;
      return;
    default:
      return;
  }
}

// Decides whether the offered item may go in front of the selected installed one. A null text
// means no selection and gives false. Class 30 is left out because PlaceDrawer sets the order of
// its drawers itself. Output units can be inserted only on the GroupO classes.
bool InsertEnabled(const Model& m, const std::string* offered, const std::string* installed) {
  if (!offered || !installed || m.deviceClass == 30) return false;
  auto any = [&](const std::string& item, std::initializer_list<Option> os) {
    for (Option o : os)
      if (ItemNames(m, item, o)) return true;
    return false;
  };
  if (any(*installed, {kDrawer1, kDrawer2, kDrawer3}) && any(*offered, {kDrawer1, kDrawer2})) return true;
  return GroupO(m.deviceClass) && any(*installed, {kExpander, kMailbox}) && any(*offered, {kExpander, kMailbox});
}

namespace {
// `text` contains `part`; empty texts match nothing.
bool Contains(const std::string& text, const std::string& part) {
  return !text.empty() && !part.empty() && text.find(part) != std::string::npos;
}
}  // namespace

// For models described by plain bits: each source and output has one bit that puts it in one list
// or the other, with no slots, trays or limits on combinations.
Lists FillPlainLists(const PlainModel& m, const State& s) {
  Lists lists;
  auto place = [&](bool installed, const std::string& name) {
    (installed ? lists.installed : lists.available).push_back(name);
  };
  for (const auto& source : m.sources) place(s.sources & source.bit, source.name);
  for (const auto& output : m.outputs) place(s.bins & output.bit, output.name);
  if (m.hasCaps && (m.caps & 3)) place(s.duplex != 0, m.duplexName);
  for (int i = 0; i < 2; ++i) {
    if (!m.hasPlugIn[i]) continue;
    if (s.plugInInstalled[i]) lists.installed.push_back(m.plugInNames[i]);
    else if (m.plugInOffered[i]) lists.available.push_back(m.plugInNames[i]);
  }
  return lists;
}

// Every source or output that matches is set, not just the first, so one item can switch on
// several bits. An empty name matches nothing and therefore cannot set a bit by accident.
void AddPlainOption(const PlainModel& m, State& s, const std::string& item) {
  for (const auto& source : m.sources)
    if (Contains(item, source.name)) s.sources |= source.bit;
  for (const auto& output : m.outputs)
    if (Contains(output.name, item)) s.bins |= output.bit;
  if (Contains(item, m.duplexName)) s.duplex = WORD(m.caps & 3);
  for (int i = 0; i < 2; ++i)
    if (Contains(item, m.plugInNames[i])) s.plugInInstalled[i] = 1;
}

void RemovePlainOption(const PlainModel& m, State& s, const std::string& item) {
  for (const auto& source : m.sources)
    if (Contains(source.name, item)) s.sources &= WORD(~source.bit);
  for (const auto& output : m.outputs)
    if (Contains(output.name, item)) s.bins &= WORD(~output.bit);
  // Only the duplex word is cleared. The plain lists read it directly and do not use the duplex
  // flag in word0.
  if (Contains(item, m.duplexName)) s.duplex = 0;
  for (int i = 0; i < 2; ++i)
    if (Contains(m.plugInNames[i], item)) s.plugInInstalled[i] = 0;
}

}  // namespace options
