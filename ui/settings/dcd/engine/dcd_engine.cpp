// The driver-configuration engine: the export and import walks over the item table and
// the generic routines most rows use (groups, value maps, ranges, scaled numbers,
// accessors). The engine knows no setting; every setting is a row of the table.
#include <ui/settings/dcd/engine/dcd_completion.h>
#include <ui/settings/dcd/engine/dcd_items.h>

#include <cstdint>
#include <cstring>

namespace {

// Walks a static table of rows to turn the devmode record into tagged stream elements and back.
// Export calls the rows in table order; import goes by the order of elements in the stream, finds
// the row for each tag, and repeats this once per pass after a rewind. Each row hands its
// parameter to a routine that reads or writes the record at a byte offset, and groups recurse with
// a table as their parameter. Routines here answer 1 for done, 0 for nothing and a negative value
// for failure; the completion steps run once, after the passes.
constexpr DWORD kBothContexts = kDcdDocument | kDcdInstalled;
constexpr WORD kAccountInInstalled = 0x4;  // w27: the account number is installed configuration
constexpr int kFeatures27 = 27;

// Offsets count bytes from the start of the record and are not checked here, so the table must
// give valid ones.
BYTE* FieldAt(DriverDevmode* dm, WORD offset) { return reinterpret_cast<BYTE*>(dm) + offset; }
const BYTE* FieldAt(const DriverDevmode* dm, WORD offset) { return reinterpret_cast<const BYTE*>(dm) + offset; }

// Whether a row is walked for these contexts.
bool RowFits(const DriverConfigItem& row, const DcdContext* context) {
  if (!(row.contextMask & context->contexts)) return false;
  // A row marked for both contexts belongs to one per model: with w27 bit 0x4 set it is walked for
  // installed configuration and skipped in a document-only export.
  return (DcdEffectiveContext(row.contextMask, context->devmode) & context->contexts) != 0;
}

// Rows of `table` exported in order; a negative result ends the walk and is answered.
int WalkExport(TagStream** stream, DcdContext* context, const DriverConfigItemTable& table, bool* wrote) {
  for (DWORD i = 0; i < table.count; ++i) {
    const DriverConfigItem& row = table.rows[i];
    if (!RowFits(row, context) || !row.exportRoutine) continue;
    int r = row.exportRoutine(stream, context, row.tag, row.exportParameter);
    if (r > 0) *wrote = true;
    if (r < 0) return r;
  }
  return 0;
}

const DriverConfigItem* MatchRow(const DriverConfigItemTable& table, DWORD tag, const DcdContext* context) {
  for (DWORD i = 0; i < table.count; ++i) {
    const DriverConfigItem& row = table.rows[i];
    // The first matching row wins. Masking lets one row take a family of tags, and rows of another
    // pass count as no match.
    if ((tag & row.tagMask) == row.tag && (row.contextMask & context->contexts) && (row.passMask & context->pass))
      return &row;
  }
  return nullptr;
}

// A value of `width` as its field compares it: the low byte, 16 bits or 32 bits, signed
// for negative widths.
int64_t AsWidth(DWORD raw, SHORT width) {
  // The same bits read two ways: 0xFFFE is 65534 for width 2 and -2 for width -2.
  switch (width) {
    case -1: return int8_t(raw);
    case 2: return uint16_t(raw);
    case -2: return int16_t(raw);
    case 4: return uint32_t(raw);
    case -4: return int32_t(raw);
    default: return uint8_t(raw);
  }
}

// Bytes read, sign-extended for a negative width: 2 bytes as i16, 4 as i32, else i8.
int64_t ImportedValue(DWORD raw, DWORD bytes, SHORT width) {
  // The sign comes from the bytes read, not from the field: one byte 0xFF for width -2 gives -1,
  // while width 2 keeps 255.
  if (width >= 0) return raw;
  if (bytes == 2) return int16_t(raw);
  if (bytes == 4) return int32_t(raw);
  return int8_t(raw);
}

bool FitsWidth(int64_t v, SHORT width) {
  switch (width) {
    case -1: return v >= INT8_MIN && v <= INT8_MAX;
    case 2: return v >= 0 && v <= UINT16_MAX;
    case -2: return v >= INT16_MIN && v <= INT16_MAX;
    case 4: return v >= 0 && v <= UINT32_MAX;
    case -4: return v >= INT32_MIN && v <= INT32_MAX;
    default: return v >= 0 && v <= UINT8_MAX;
  }
}

bool InRange(int64_t v, const DriverConfigField& f) { return v >= f.minimum && v <= f.maximum; }

// Capped at 4 because callers pass the address of a 32-bit value.
WORD ElementBytes(WORD elementSize) { return elementSize < 4 ? elementSize : 4; }

int WriteMappedValue(TagStream** stream, DcdContext* context, DWORD tag, const DriverConfigValueMap* map,
                     LONG device, WORD elementSize) {
  if (!TagStreamBegin(stream, tag)) return -1;
  const DcdValuePair* pair = map ? DcdPairForDevice(*map, device) : nullptr;
  // The element is begun before the lookup, so a value without a pair has to withdraw it; that
  // counts as nothing written, not as failure.
  if (!pair) return TagStreamCancel(stream) ? 0 : -1;
  LONG value = pair->dcd;
  if (!TagStreamWrite(stream, &value, ElementBytes(elementSize))) {
    TagStreamCancel(stream);
    return -1;
  }
  return TagStreamEnd(stream) ? 1 : -1;
}

}  // namespace

const DcdValuePair* DcdPairForDevice(const DriverConfigValueMap& map, LONG device) {
  for (DWORD i = 0; i < map.count; ++i)
    if (map.pairs[i].device == device) return &map.pairs[i];
  return nullptr;
}

const DcdValuePair* DcdPairForDcd(const DriverConfigValueMap& map, LONG dcd) {
  // The first pair wins when several share a DCD value: in the duplex unit map 15 stands for 3, 2
  // and 1, and this gives 3.
  for (DWORD i = 0; i < map.count; ++i)
    if (map.pairs[i].dcd == dcd) return &map.pairs[i];
  return nullptr;
}

DWORD DcdEffectiveContext(DWORD contextMask, const DriverDevmode* devmode) {
  // kDcdAll contains both bits as well, so it is excluded by name; otherwise its rows would be
  // narrowed to one context.
  if ((contextMask & kBothContexts) != kBothContexts || contextMask == kDcdAll) return contextMask;
  return (devmode->priv.pdModel.w[kFeatures27] & kAccountInInstalled) ? kDcdInstalled : kDcdDocument;
}

LONG ReadDevmodeField(const DriverDevmode* dm, WORD offset, SHORT width) {
  const BYTE* at = FieldAt(dm, offset);
  switch (width) {
    case 2: { uint16_t v; memcpy(&v, at, 2); return v; }
    case -2: { int16_t v; memcpy(&v, at, 2); return v; }
    case 4:
    // Both 4-byte widths come back signed; AsWidth restores the unsigned value, so 0xFFFFFFFF
    // returns as -1 and becomes 4294967295.
    case -4: { int32_t v; memcpy(&v, at, 4); return v; }
    case -1: return int8_t(*at);
    default: return *at;
  }
}

void WriteDevmodeField(DriverDevmode* dm, WORD offset, SHORT width, LONG value) {
  BYTE* at = FieldAt(dm, offset);
  if (width == 2 || width == -2) {
    uint16_t v = uint16_t(value);
    memcpy(at, &v, 2);
  } else if (width == 4 || width == -4) {
    memcpy(at, &value, 4);
  } else {
    *at = BYTE(value);
  }
}

int WriteDcdItems(TagStream** stream, DcdContext* context) {
  bool wrote = false;
  int r = WalkExport(stream, context, DcdRootTable(), &wrote);
  if (r < 0) return r;
  return wrote ? 1 : 0;
}

int ApplyDcdItems(TagStream** stream, DcdContext* context) {
  bool applied = false;
  bool failed = false;
  context->pass = kDcdPassCollections;
  for (;;) {
    int r = ReadDcdGroup(stream, context, 0, &DcdRootTable());
    if (r > 0) applied = true;
    if (r < 0) failed = true;
    // Moves to the next pass bit. The failure and last-pass tests come before the rewind, so the
    // stream is not rewound needlessly.
    context->pass = WORD(context->pass << 1);
    if (failed || context->pass > kDcdPassDocument) break;
    if (!TagStreamRewind(stream)) break;
  }
  if (failed) return -1;
  // With nothing applied the record is neither completed nor repaired.
  if (!applied) return 0;
  if (CompleteDcdApply(context) > 0) return RepairQualityCombination(context->devmode);
  return 0;
}

int WriteDcdGroup(TagStream** stream, DcdContext* context, DWORD tag, const void* parameter) {
  const auto& table = *static_cast<const DriverConfigItemTable*>(parameter);
  if (!TagStreamBegin(stream, tag)) return -1;
  bool wrote = false;
  // A failing row ends this group's walk only; the group keeps what it wrote before.
  WalkExport(stream, context, table, &wrote);
  // An empty group is withdrawn, so a parent does not count it as written.
  if (wrote) return TagStreamEnd(stream) ? 1 : -1;
  return TagStreamCancel(stream) ? 0 : -1;
}

int ReadDcdGroup(TagStream** stream, DcdContext* context, DWORD, const void* parameter) {
  const auto& table = *static_cast<const DriverConfigItemTable*>(parameter);
  int result = 0;
  DWORD tag = 0;
  while (TagStreamOpenNext(stream, &tag)) {
    bool failed = false;
    if (const DriverConfigItem* row = MatchRow(table, tag, context)) {
      if ((DcdEffectiveContext(row->contextMask, context->devmode) & context->contexts) && row->importRoutine) {
        int r = row->importRoutine(stream, context, tag, row->importParameter);
        if (r > 0) result = 1;
        if (r < 0) failed = true;
      }
    }
    // Every opened element is ended here, also when no row matched or its context does not fit,
    // which is how unknown tags are passed over.
    if (!TagStreamEnd(stream)) failed = true;
    // Earlier rows have already changed the record; a failure does not undo them.
    if (failed) return -1;
  }
  return result;
}

int WriteDcdMapped(TagStream** stream, DcdContext* context, DWORD tag, const void* parameter) {
  const auto& f = *static_cast<const DriverConfigField*>(parameter);
  return WriteMappedValue(stream, context, tag, f.map, ReadDevmodeField(context->devmode, f.offset, f.width),
                          f.elementSize);
}

int ReadDcdMapped(TagStream** stream, DcdContext* context, DWORD, const void* parameter) {
  const auto& f = *static_cast<const DriverConfigField*>(parameter);
  DWORD value = 0;
  if (!ReadDcdNumber(stream, &value) || !f.map) return 0;
  const DcdValuePair* pair = DcdPairForDcd(*f.map, LONG(value));
  // An unknown code leaves the field as it was.
  if (!pair) return 0;
  WriteDevmodeField(context->devmode, f.offset, f.width, pair->device);
  return 1;
}

int WriteDcdRange(TagStream** stream, DcdContext* context, DWORD tag, const void* parameter) {
  const auto& f = *static_cast<const DriverConfigField*>(parameter);
  int64_t v = AsWidth(DWORD(ReadDevmodeField(context->devmode, f.offset, f.width)), f.width);
  // A stored value outside the range goes out as the fallback: 0 copies, with a range of 1 to
  // 9999, exports as 1.
  LONG value = InRange(v, f) ? LONG(v) : f.fallback;
  if (!TagStreamBegin(stream, tag)) return -1;
  if (!TagStreamWrite(stream, &value, ElementBytes(f.elementSize))) {
    TagStreamCancel(stream);
    return -1;
  }
  return TagStreamEnd(stream) ? 1 : -1;
}

int ReadDcdRange(TagStream** stream, DcdContext* context, DWORD, const void* parameter) {
  const auto& f = *static_cast<const DriverConfigField*>(parameter);
  DWORD raw = 0;
  DWORD n = ReadDcdNumber(stream, &raw);
  if (!n) return 0;
  // The value as read, not cut to the field first: one that does not fit is out of range.
  int64_t v = ImportedValue(raw, n, f.width);
  // Out of range still counts as applied: 10000 copies stores 1.
  WriteDevmodeField(context->devmode, f.offset, f.width, InRange(v, f) ? LONG(v) : f.fallback);
  return 1;
}

int WriteDcdScaled(TagStream** stream, DcdContext* context, DWORD tag, const void* parameter) {
  const auto& f = *static_cast<const DriverConfigScaledField*>(parameter);
  int64_t field = AsWidth(DWORD(ReadDevmodeField(context->devmode, f.offset, f.width)), f.width);
  // The product is formed in 64 bits before the division. Memory of 64 with factor 1024 and
  // divisor 1 exports 65536, and a divisor of 0 gives 0.
  LONG value = f.divisor ? LONG(field * f.multiplier / f.divisor) : 0;
  if (!TagStreamBegin(stream, tag)) return -1;
  if (!TagStreamWrite(stream, &value, ElementBytes(f.elementSize))) {
    TagStreamCancel(stream);
    return -1;
  }
  return TagStreamEnd(stream) ? 1 : -1;
}

int ReadDcdScaled(TagStream** stream, DcdContext* context, DWORD, const void* parameter) {
  const auto& f = *static_cast<const DriverConfigScaledField*>(parameter);
  DWORD raw = 0;
  DWORD n = ReadDcdNumber(stream, &raw);
  // The multiplier is the divisor here, so 0 is refused.
  if (!n || f.multiplier == 0) return 0;
  // Reverse of the export, with the fraction dropped: for the memory field 65536 gives 64, and so
  // does 66000.
  int64_t v = ImportedValue(raw, n, f.width) * f.divisor / f.multiplier;
  if (!FitsWidth(v, f.width)) return 0;  // a value its field cannot hold is not stored
  WriteDevmodeField(context->devmode, f.offset, f.width, LONG(v));
  return 1;
}

int WriteDcdAccessorMapped(TagStream** stream, DcdContext* context, DWORD tag, const void* parameter) {
  const auto& a = *static_cast<const DriverConfigAccessor*>(parameter);
  return WriteMappedValue(stream, context, tag, a.map, a.accessor(context, 0, 0), a.elementSize);
}

int ReadDcdAccessorMapped(TagStream** stream, DcdContext* context, DWORD, const void* parameter) {
  const auto& a = *static_cast<const DriverConfigAccessor*>(parameter);
  DWORD value = 0;
  if (!ReadDcdNumber(stream, &value) || !a.map) return 0;
  const DcdValuePair* pair = DcdPairForDcd(*a.map, LONG(value));
  if (!pair) return 0;
  // The accessor echoes the value when it stored it; any other answer, such as -1 from
  // AccessPaperSource, means not applied.
  return a.accessor(context, 1, pair->device) == pair->device ? 1 : 0;
}
