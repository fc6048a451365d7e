// The printer's installed options: trays, feeders, the duplex unit, two further options
// and the output options in their numbered slots, kept in the printer configuration and
// in the flag words of settings 24 (paper sources) and 82 (output options).
#include <ui/front/engine/handlers.h>
#include <ui/front/engine/node_access.h>

#include <cstring>

namespace ui_engine {
namespace {

// Translates the engine's installed-option codes into packed fields of the printer configuration
// and matching flag words in the setting records. A load reads a number from them and selects the
// option with that pclid; a store takes the selected option's pclid and changes both places.
// Trays, feeders and duplex use fixed bit fields in word 0. Output options share numbered slots,
// so installing or removing one may move another, and the flag word records which option sits
// where. The changed state is refreshed after a store.
constexpr WORD kDuplex = 23, kSources = 24, kOptionA = 51, kOptionB = 52, kPaperHandling = 81, kOutputs = 82;
constexpr char kModelFamily[] = "QRN";

// These numbers are kept in the three-bit slot fields and are also loaded as option pclids, so
// renumbering them would break both.
enum Kind : DWORD { kEmpty = 0, kExpander = 1, kMailbox = 2, kStacker = 3, kFinisher = 4 };

// Output slot n (1 to 20) of the configuration: six in word 0 from bit 14, ten in word 1,
// four in word 2.
struct Slots {
  // Copies of Slots share this pointer, so helpers that take Slots by value still edit the sheet's
  // configuration.
  PrinterConfigWords* config;
  DWORD Get(int n) const {
    auto [word, shift] = Place(n);
    return (config->words[word] >> shift) & 7;
  }
  void Set(int n, DWORD kind) {
    auto [word, shift] = Place(n);
    // Clears the three bits before setting them, so the neighbouring slots in the word are
    // untouched.
    config->words[word] = (config->words[word] & ~(DWORD(7) << shift)) | ((kind & 7) << shift);
  }
  // Slot 1 is word 0 bits 14 to 16 and slot 6 is bits 29 to 31, which fills the word. Slot 7
  // starts word 1 at bit 0, slot 16 sits at bit 27, and slot 17 starts word 2. The number must be
  // 1 to 20.
  static std::pair<int, int> Place(int n) {
    if (n <= 6) return {0, 14 + 3 * (n - 1)};
    if (n <= 16) return {1, 3 * (n - 7)};
    return {2, 3 * (n - 17)};
  }
  void Fill(int from, int to, DWORD kind) {
    for (int n = from; n <= to; ++n) Set(n, kind);
  }
  // Slots 2 to 6 move into 1 to 5; slot 6 empties.
  void ShiftDown() {
    // Going upwards matters: each slot is read before the next pass overwrites it.
    for (int n = 1; n <= 5; ++n) Set(n, Get(n + 1));
    Set(6, kEmpty);
  }
  bool Holds(DWORD kind) const {
    for (int n = 1; n <= 20; ++n)
      if (Get(n) == kind) return true;
    return false;
  }
};

// Compares with the compile-time kModelFamily, so the QPB and QPC branches run only in a build
// where that constant is changed.
bool Family(const char* name) { return strcmp(kModelFamily, name) == 0; }

struct Flags {
  // A reference to the record's own word, so Add and Drop take effect in the setting at once.
  WORD& w;
  void Add(WORD bits) { w = WORD(w | bits); }
  void Drop(WORD bits) { w = WORD(w & ~bits); }
};

// Position p counts only where the slots leave a choice. While slot 2 is empty, positions 3 and 6
// are not reached, so an expander there needs slot 2 filled first.
void InstallExpander(Slots s, Flags f, int p, WORD deviceClass) {
  if (s.Get(1) == kEmpty && p == 1) {
    s.Set(1, kExpander);
    f.Add(0x0001);
  } else if (s.Get(2) == kEmpty) {
    if (s.Get(1) == kFinisher) {
      // Class 16 keeps the finisher in slot 1 and puts the expander behind it. Other classes put
      // the expander first and push the finisher to slot 2, so flag 0x0800 gives way to 0x1001,
      // which is 0x1000 for the finisher and 0x0001 for the expander.
      if (deviceClass == 16) {
        s.Set(2, kExpander);
        f.Add(0x0002);
      } else {
        s.Set(1, kExpander);
        s.Set(2, kFinisher);
        f.Drop(0x0800);
        f.Add(0x1001);
      }
    } else if (s.Get(1) == kStacker || p == 2) {
      s.Set(2, kExpander);
      f.Add(0x0002);
    }
  } else if (s.Get(3) == kEmpty && p == 3) {
    s.Set(3, kExpander);
    f.Add(0x0004);
  } else if (s.Get(6) == kEmpty && p == 6) {
    s.Set(6, kExpander);
    f.Add(0x0200);
  }
}

// Removes an expander only if the slot named by p really holds one; otherwise nothing changes.
void RemoveExpander(Slots s, Flags f, int p) {
  if (s.Get(6) == kExpander && p == 6) {
    s.Set(6, kEmpty);
    f.Drop(0x0200);
  } else if (s.Get(3) == kExpander && p == 3) {
    s.Set(3, kEmpty);
    f.Drop(0x0004);
  } else if (s.Get(2) == kExpander && p == 2) {
    s.Set(2, kEmpty);
    f.Drop(0x0002);
  } else if (s.Get(1) == kExpander && p == 1) {
    // Whatever stood behind the expander closes the gap: a mailbox moves from slots 2 to 6 into 1
    // to 5, and a finisher moves from slot 2 to slot 1.
    if (s.Get(2) == kMailbox) {
      s.ShiftDown();
      f.Drop(0x0200 | 0x0400);
      f.Add(0x0010);
    } else if (s.Get(2) == kFinisher) {
      s.Set(1, kFinisher);
      s.Set(2, kEmpty);
      f.Drop(0x1000 | 0x0001);
      f.Add(0x0800);
    } else {
      s.Set(1, kEmpty);
      f.Drop(0x0001);
    }
  }
}

// Flag 0x0400 means the first mailbox fills slots 2 to 6. Slot 6 is then its last part, so the
// second position loads 0.
DWORD MailboxLoad(Slots s, WORD flags, int position) {
  if (position == 1) return flags & 0x0400 ? s.Get(2) : s.Get(1) == kMailbox ? s.Get(1) : 0;
  return flags & 0x0400 ? 0 : s.Get(6);
}

// A mailbox takes five slots in a row: 1 to 5, or 2 to 6 behind another option, or 6 to 10 as a
// second one. The codes for both positions end up here, and the free slots decide the place.
void InstallMailbox(Slots s, Flags f, WORD deviceClass) {
  if (s.Get(1) == kEmpty) {
    s.Fill(1, 5, kMailbox);
    f.Add(0x0010);
  } else if (s.Get(2) == kEmpty) {
    bool finisherModel = deviceClass == 18 || deviceClass == 25 || deviceClass == 31 || deviceClass == 52;
    // On these classes the mailbox goes below the finisher, which moves from slot 1 to slot 6, so
    // flags 0x0800 become 0x2010.
    if (finisherModel && s.Get(1) == kFinisher) {
      s.Fill(1, 5, kMailbox);
      s.Set(6, kFinisher);
      f.Drop(0x0800);
      f.Add(0x2010);
    } else {
      s.Fill(2, 6, kMailbox);
      f.Add(0x0400);
    }
  } else if (s.Get(6) == kEmpty) {
    s.Set(6, kMailbox);
    s.Fill(7, 10, kMailbox);
    f.Add(0x0100);
  }
}

void RemoveMailbox(Slots s, Flags f, int position) {
  // A filled slot 10 means a second mailbox in slots 6 to 10. It goes first, whichever position
  // was asked for.
  if (s.Get(10) != kEmpty) {
    s.Set(6, kEmpty);
    s.Fill(7, 10, kEmpty);
    f.Drop(0x0100);
    return;
  }
  if (position != 1) return;
  if (s.Get(6) == kEmpty) {
    if (s.Get(1) == kMailbox) {
      s.Fill(1, 5, kEmpty);
      f.Drop(0x0010);
    }
    return;
  }
  // With slot 10 empty, a mailbox in slot 6 is the end of one in slots 2 to 6. Each of these three
  // branches empties slot 6, so no later one can also run.
  if (s.Get(6) == kMailbox) {
    s.Fill(2, 6, kEmpty);
    f.Drop(0x0400);
  }
  if (s.Get(6) == kExpander) {
    s.Set(1, kExpander);
    s.Fill(2, 6, kEmpty);
    f.Drop(0x0200 | 0x0010);
    f.Add(0x0001);
  }
  if (s.Get(6) == kFinisher) {
    s.Set(1, kFinisher);
    s.Fill(2, 6, kEmpty);
    f.Drop(0x2000 | 0x0010);
    f.Add(0x0800);
  }
}

void InstallFinisher(Slots s, Flags f, WORD deviceClass) {
  DWORD first = s.Get(1);
  // Class 16 wants the finisher in slot 1, so an expander moves to slot 2 and a mailbox from 1 to
  // 5 into 2 to 6. In the mailbox case flag 0x0010 becomes 0x0C00, which is 0x0800 with 0x0400.
  if (deviceClass == 16) {
    if (first == kEmpty) {
      s.Set(1, kFinisher);
      f.Add(0x0800);
    } else if (first == kExpander) {
      s.Set(1, kFinisher);
      s.Set(2, kExpander);
      f.Drop(0x0001);
      f.Add(0x0802);
    } else if (first == kMailbox) {
      s.Set(1, kFinisher);
      s.Fill(2, 6, kMailbox);
      f.Drop(0x0010);
      f.Add(0x0C00);
    }
    return;
  }
  if (first == kEmpty) {
    s.Set(1, kFinisher);
    if (Family("QPB") || Family("QPC")) {
      s.Set(2, kFinisher);
      f.Add(0x1000);
    } else {
      f.Add(0x0800);
    }
  } else if (first == kExpander) {
    s.Set(2, kFinisher);
    f.Add(0x1000);
    if (Family("QPC")) s.Set(1, kFinisher);
  } else {
    s.Set(6, kFinisher);
    f.Add(0x2000);
  }
}

void RemoveFinisher(Slots s, Flags f) {
  if (s.Get(6) == kFinisher) {
    s.Set(6, kEmpty);
    f.Drop(0x2000);
  } else if (s.Get(1) == kFinisher) {
    // The mailbox behind the finisher moves down to slots 1 to 5, so flags 0x0C00 become 0x0010.
    if (s.Get(2) == kMailbox) {
      s.ShiftDown();
      f.Drop(0x0400 | 0x0800);
      f.Add(0x0010);
    } else if (s.Get(2) != kEmpty) {
      s.Set(1, kExpander);
      s.Set(2, kEmpty);
      f.Drop(0x1000 | 0x0800 | 0x0002);
      if (Family("QPB") || Family("QPC"))
        s.Set(1, kEmpty);
      else
        f.Add(0x0001);
    } else {
      s.Set(1, kEmpty);
      f.Drop(0x0800);
    }
  }
}

void InstallStacker(Slots s, Flags f, WORD deviceClass) {
  DWORD first = s.Get(1);
  if (first == kEmpty) {
    s.Set(1, kStacker);
    f.Add(0x0008);
  } else if (deviceClass == 16 && first == kExpander) {
    s.Set(1, kStacker);
    s.Set(2, kExpander);
    f.Add(0x000A);
  } else if (deviceClass != 16) {
    // The old kind of slot 1 moves to slot 2 before the stacker takes slot 1.
    s.Set(2, first);
    s.Set(1, kStacker);
    f.Add(0x000A);
  }
}

void RemoveStacker(Slots s, Flags f) {
  if (s.Get(1) != kStacker) return;
  // An expander behind the stacker moves back to slot 1.
  if (s.Get(2) == kExpander) {
    s.Set(1, kExpander);
    s.Set(2, kEmpty);
    f.Drop(0x0008 | 0x0002);
    f.Add(0x0001);
  } else {
    s.Set(1, kEmpty);
    f.Drop(0x0008 | 0x0001);
  }
}

// Ties a tray code to its two-bit field in word 0 and its flag in setting 24. Storing 2 for code
// 3000 puts 0x80 in the word and sets flag 0x0004; storing 0 clears both.
struct TrayField {
  WORD code;
  int shift;
  WORD flag;
};
constexpr TrayField kTrays[] = {{3000, 6, 0x0004}, {3010, 4, 0x0002}, {3020, 2, 0x0100}, {3030, 0, 0x0200}};

// The number the code loads; false when the setting it keeps in step is absent.
DWORD LoadValue(const Call& call, bool* known) {
  // A missing setting record loads as 0 with known still true; known turns false only for a code
  // that has no case here.
  SheetState* s = call.sheet;
  DWORD w0 = s->printerConfig.words[0];
  Slots slots{&s->printerConfig};
  WORD* sources = Current(s, kSources);
  WORD* outputs = Current(s, kOutputs);
  *known = true;
  for (const TrayField& t : kTrays)
    if (call.code == t.code) return sources ? (w0 >> t.shift) & 3 : 0;
  switch (call.code) {
    case 3040: return 0;
    case 3045: return sources ? (w0 >> 11) & 1 : 0;
    case 3046: return sources ? (w0 >> 12) & 3 : 0;
    case 3050: {
      WORD* duplex = Current(s, kDuplex);
      return duplex && Current(s, kPaperHandling) ? *duplex : 0;
    }
    case 3060:
    case 3070: {
      // The installed state is at offset 10 of these records, not at the current value's offset 6.
      WORD* installed = RecordAt<WORD>(s, call.code == 3060 ? kOptionA : kOptionB, 10);
      return installed && *installed ? 1 : 0;
    }
    case 3500: return outputs ? slots.Get(1) : 0;
    case 3520: return outputs ? slots.Get(2) : 0;
    case 3530: return outputs ? slots.Get(3) : 0;
    case 3560: return outputs ? slots.Get(6) : 0;
    case 3600:
    case 3610: return outputs ? MailboxLoad(slots, *outputs, call.code == 3600 ? 1 : 2) : 0;
    case 3700: return outputs && slots.Holds(kFinisher) ? 4 : 0;
    case 3800: return outputs && slots.Holds(kStacker) ? 3 : 0;
    default: *known = false; return 0;
  }
}

DWORD StoreValue(const Call& call, WORD value) {
  SheetState* s = call.sheet;
  DWORD& w0 = s->printerConfig.words[0];
  WORD* sources = Current(s, kSources);
  WORD* outputs = Current(s, kOutputs);
  for (const TrayField& t : kTrays)
    if (call.code == t.code) {
      if (!sources) return kUiNotDone;
      w0 = (w0 & ~(DWORD(3) << t.shift)) | (DWORD(value & 3) << t.shift);
      *sources = WORD(value ? (*sources | t.flag) : (*sources & ~t.flag));
      return kUiNotDone;
    }
  switch (call.code) {
    case 3040: return kUiDone;
    case 3045:
    case 3046: {
      if (!sources) return kUiNotDone;
      bool feeder = call.code == 3045;
      if (feeder)
        w0 = (w0 & ~(DWORD(1) << 11)) | (DWORD(value & 1) << 11);
      else
        w0 = (w0 & ~(DWORD(3) << 12)) | (DWORD(value & 3) << 12);
      // A removed feeder is no paper source either.
      WORD flag = feeder ? 0x0010 : 0x0008;
      *sources = WORD(value ? (*sources | flag) : (*sources & ~flag));
      return kUiNotDone;
    }
    case 3050: {
      // Duplex depends on two settings: any nonzero choice takes the low two bits of setting 81 as
      // the new current value, so a handling word of 6 gives 2.
      WORD* duplex = Current(s, kDuplex);
      WORD* handling = Current(s, kPaperHandling);
      if (!duplex || !handling) return kUiNotDone;
      *duplex = value ? WORD(*handling & 3) : 0;
      w0 = (w0 & ~(DWORD(1) << 10)) | (DWORD(value & 1) << 10);
      return kUiDone;
    }
    case 3060:
    case 3070: {
      WORD* installed = RecordAt<WORD>(s, call.code == 3060 ? kOptionA : kOptionB, 10);
      if (!installed) return kUiNotDone;
      *installed = value ? 1 : 0;
      return kUiDone;
    }
    default:
      break;
  }
  // The remaining codes change the slots and the output flags together, so without setting 82
  // neither is touched.
  if (!outputs) return kUiNotDone;
  Slots slots{&s->printerConfig};
  Flags flags{*outputs};
  WORD deviceClass = s->deviceClass;
  switch (call.code) {
    case 3500:
    case 3520:
    case 3530:
    case 3560: {
      int p = call.code == 3500 ? 1 : call.code == 3520 ? 2 : call.code == 3530 ? 3 : 6;
      if (value)
        InstallExpander(slots, flags, p, deviceClass);
      else
        RemoveExpander(slots, flags, p);
      break;
    }
    case 3600:
    case 3610:
      if (value)
        InstallMailbox(slots, flags, deviceClass);
      else
        RemoveMailbox(slots, flags, call.code == 3600 ? 1 : 2);
      break;
    case 3700:
      if (value)
        InstallFinisher(slots, flags, deviceClass);
      else
        RemoveFinisher(slots, flags);
      break;
    case 3800:
      if (value)
        InstallStacker(slots, flags, deviceClass);
      else
        RemoveStacker(slots, flags);
      break;
    default:
      break;
  }
  return kUiNotDone;
}

// This list decides which codes get here at all; a new code needs an entry as well as its load and
// store cases.
bool OwnsCode(DWORD code) {
  for (DWORD c : {3000, 3010, 3020, 3030, 3040, 3045, 3046, 3050, 3060, 3070, 3500, 3520, 3530, 3560, 3600, 3610,
                  3700, 3800})
    if (c == code) return true;
  return false;
}

}  // namespace

Answer InstalledOptionCode(const Call& call) {
  if (!OwnsCode(call.code)) return std::nullopt;
  if (call.operation == kUiLoad) {
    bool known = false;
    DWORD value = LoadValue(call, &known);
    // Stops an unhandled code from selecting the option numbered 0.
    if (!known) return kUiNotDone;
    return SelectOptionByPclid(call.node, u"pclid", WORD(value));
  }
  if (call.operation != kUiStore) return kUiNotDone;
  WORD value = 0;
  DWORD result = kUiNotDone;
  // When no option is selected or its pclid cannot be read, the configuration stays as it is.
  if (SelectedPclid(call.node, &value) == kUiDone) result = StoreValue(call, value);
  UpdateSettingsChanged(call);
  return result;
}

}  // namespace ui_engine
