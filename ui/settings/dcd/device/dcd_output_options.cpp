// Output options in driver-configuration data: which of the model's output options are
// installed (the output-option mask of the record), their kind, and the values that
// PrinterConfig words 1 and 2 keep for them in ten 3-bit slots.
#include <ui/settings/dcd/engine/dcd_maps.h>
#include <ui/settings/dcd/device/dcd_output_slots.h>
#include <ui/settings/dcd/device/dcd_resources.h>
#include <ui/settings/dcd/engine/dcd_routines.h>
#include <ui/settings/printer_config.h>

namespace {

// Every option is a child with this same tag; the code item inside it tells which option it is.
constexpr DWORD kOptionEntry = 0x10000;
constexpr DWORD kCodeItem = 1, kStateItem = 2, kValueItem = 3, kKindItem = 4;

// Mask bits of an output option and the kind each stands for; the first pair wins.
constexpr DcdValuePair kKindPairs[] = {{32, 1},  {8, 3},   {16, 4},   {1, 5},     {2, 5},     {4, 5},     {128, 6},
                                       {64, 7},  {256, 8}, {512, 5},  {1024, 8},  {2048, 10}, {4096, 10}, {8192, 10}};

// Table order decides when several bits are set: mask 33 holds bits 32 and 1 and gives kind 1 from
// the first row, not kind 5. An empty mask gives null.
const DcdValuePair* KindOf(WORD mask) {
  for (const DcdValuePair& p : kKindPairs)
    if (mask & WORD(p.device)) return &p;
  return nullptr;
}

// The mask bits an imported kind selects of an option's mask: the first bit of that kind,
// or the whole mask.
WORD MaskForKind(WORD mask, LONG kind) {
  // Several bits can share a kind, and then only the first in table order is taken: mask 6 with
  // kind 5 gives 2. A kind of -1, left when the item was absent, matches no row and so selects the
  // whole mask.
  for (const DcdValuePair& p : kKindPairs)
    if ((mask & WORD(p.device)) && p.dcd == kind) return WORD(mask & p.device);
  return mask;
}

const OutputOptionEntry* OptionById(const DcdOutputOptions& options, LONG id) {
  for (WORD i = 0; i < options.count; ++i)
    if (options.entries[i].optionId == id) return &options.entries[i];
  return nullptr;
}

int WriteOption(TagStream** stream, DcdContext* context, const OutputOptionEntry& e, WORD decoded) {
  DcdElementWriter option(stream, kOptionEntry);
  if (!option.Begun()) return -1;
  const DcdValuePair* id = DcdPairForDevice(kDcdOutputIdMap, e.optionId);
  // An option id without a DCD code still produces an element, an empty one, and this is not
  // treated as an error.
  if (!id) return option.Close();
  // Only bits that both the model's option and the record's mask hold count as installed. If none
  // is left, the state is not installed and the kind item is omitted.
  WORD installedMask = WORD(e.mask & context->devmode->priv.pdWord464);
  const DcdValuePair* kind = KindOf(installedMask);
  DWORD state = installedMask ? kDcdInstalledState : kDcdNotInstalledState;
  if (!option.Take(WriteDcdNumber(stream, context, kCodeItem, DWORD(id->dcd))) ||
      !option.Take(WriteDcdNumber(stream, context, kStateItem, state)) ||
      (kind && !option.Take(WriteDcdNumber(stream, context, kKindItem, DWORD(kind->dcd)))) ||
      !option.Take(WriteDcdNumber(stream, context, kValueItem, DWORD(LONG(SHORT(decoded))))))
    return option.Fail();
  return option.Close();
}

}  // namespace

int WriteDcdOutputOptions(TagStream** stream, DcdContext* context, DWORD tag, const void*) {
  PrinterConfigRecord config{};
  ReadPrinterConfig(context->printer, &config);
  DcdOutputOptions options;
  if (!options.LoadModel(context->devmode, kOptionList274Type, kMwOutputBins)) return 0;
  WORD decoded[kOutputOptionSlots] = {};
  WORD model = context->devmode->priv.pdModel.w[kMwFamily];
  // Only word 1 is passed on, so slots 7 to 10 have no influence on the exported values.
  DecodeOutputOptions(config.words[1], options.count, decoded, model);
  DcdElementWriter item(stream, tag);
  if (!item.Begun()) return -1;
  for (WORD i = 0; i < options.count; ++i) {
    // Index 0 of the decoded array is unused and positions above 20 lie outside it, so both are
    // exported as 0.
    WORD value = i < kOutputOptionSlots && i > 0 ? decoded[i] : 0;
    if (!item.Take(WriteOption(stream, context, options.entries[i], value))) return item.Fail();
  }
  return item.Close();
}

// The record's mask is changed while the options are read, but PrinterConfig only once afterwards,
// because the slot encoding depends on the combination of options.
int ReadDcdOutputOptions(TagStream** stream, DcdContext* context, DWORD, const void*) {
  DriverDevmode* dm = context->devmode;
  DcdOutputOptions options;
  if (!options.LoadModel(dm, kOptionList274Type, kMwOutputBins)) return 0;
  RecordedOutputOptions recorded{};
  int lastState = 0;
  ForEachDcdChild(stream, [&](DWORD tag) {
    if (tag != kOptionEntry) return;
    // -1 stands for an item that was not present or could not be read.
    LONG code = -1, state = -1, value = -1, kind = -1;
    ForEachDcdChild(stream, [&](DWORD item) {
      DWORD v = 0;
      if (!ReadDcdExactNumber(stream, &v)) return;
      if (item == kCodeItem) code = LONG(v);
      if (item == kStateItem) state = LONG(v);
      if (item == kValueItem) value = LONG(v);
      if (item == kKindItem) kind = LONG(v);
    });
    const DcdValuePair* id = DcdPairForDcd(kDcdOutputIdMap, code);
    const OutputOptionEntry* e = id ? OptionById(options, id->device) : nullptr;
    if (!e) return;
    WORD mask = MaskForKind(e->mask, kind);
    if (state == LONG(kDcdInstalledState)) {
      // Installing adds just the bits of the imported kind, while the not-installed state below
      // clears all bits of the option.
      dm->priv.pdWord464 |= mask;
      // Recorded options are indexed by their DCD code and not by their place in the model's list,
      // since the encoding rules refer to them by that number.
      WORD index = WORD(code & 0xFFFF);
      if (index < kOutputOptionSlots) {
        recorded.kind[index] = kind;
        recorded.code[index] = code;
        recorded.installed[index] = 1;
        recorded.value[index] = value;
      }
      lastState = 1;
    } else if (state == LONG(kDcdNotInstalledState)) {
      dm->priv.pdWord464 &= WORD(~e->mask);
      lastState = 0;
    }
  });
  // Without the configuration only the record's mask changes, and the recorded options are
  // dropped.
  if (!context->applyConfiguration) return lastState;
  PrinterConfigRecord config{};
  ReadPrinterConfig(context->printer, &config);
  // The stored configuration is read first so that the bits the encoding does not own survive. The
  // low half of word 0 is then set to 1 and its high half kept: 0x50003 becomes 0x50001.
  EncodeOutputOptions(&config, recorded, dm->priv.pdModel.w[kMwFamily]);
  config.words[0] = (config.words[0] & 0xFFFF0000) | 1;
  return WritePrinterConfig(context->printer, &config);
}
