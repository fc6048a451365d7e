// The journal stream: counted record output, the job, job-options and settings records of
// the first page, each page's start with its tags and default state, the page end with
// the page's properties, the page table that closes the stream, and the four object
// tables whose least-recently-used entries are replaced (with a DELETEOBJECT) when full.
#include "driver/journal/journal.h"

#include "driver/alloc.h"
#include "driver/job/pjl_header.h"
#include "driver/output/spool.h"

#include <cstring>
#include <initializer_list>

using namespace journal;

namespace {

// A tag list built on the stack; every job, page and option list fits in it.
class TagList {
 public:
  // The size in each tag header counts the 8-byte header as well as the data, so a single value
  // makes a 12-byte tag and three values make a 20-byte one.
  void Value(DWORD tag, DWORD value) { Dwords(tag, {value}); }
  void Dwords(DWORD tag, std::initializer_list<DWORD> values) {
    Head(tag, ULONG(8 + 4 * values.size()));
    for (DWORD v : values) Put(&v, 4);
  }
  void Bytes(DWORD tag, const void* data, ULONG n) {
    Head(tag, 8 + n);
    Put(data, n);
  }
  // Writes only the header; the caller must follow with exactly size - 8 bytes of data, as JobTags
  // does for kTagColumns.
  void Head(DWORD tag, ULONG size) {
    TagHeader h{tag, size};
    Put(&h, 8);
  }
  void Put(const void* data, ULONG n) {
    // Data that would pass the end of the buffer is dropped whole, which keeps length_ at 1024 or
    // less.
    if (length_ + n > sizeof bytes_) return;
    memcpy(bytes_ + length_, data, n);
    length_ += n;
  }
  void End() { Value(kTagEnd, 0); }
  const BYTE* data() const { return bytes_; }
  ULONG size() const { return length_; }

 private:
  BYTE bytes_[1024];
  ULONG length_ = 0;
};

// Without a kept device mode every model word reads as 0, so the capability tests on its bits come
// out false.
WORD ModelWordOf(const DriverPdev* p, int n) { return p->keptDevmode ? p->keptDevmode->priv.pdModel.w[n] : 0; }

// Capacity in rows of a page table that holds `pages` rows: the first buffer, doubled as
// often as needed.
ULONG RowCapacity(ULONG pages) {
  // The capacity is stored nowhere: it is worked out again from the page count whenever needed, so
  // the first table must be allocated with kPageTableRows rows. With a first buffer of N rows, N
  // pages still fit and N + 1 pages give 2N.
  ULONG cap = kPageTableRows;
  while (cap < pages) cap *= 2;
  return cap;
}
// 12 bytes of table head, then 36 per row: a 4-byte stream offset and eight 4-byte properties. The
// closing size word that JournalWritePageTable adds is not part of the buffer.
ULONG TableBytes(ULONG rows) { return 12 + 36 * rows; }

// The text of a device-mode field, bounded by the field, through the PJL filter.
ULONG FilteredField(const char* field, size_t fieldSize, char* out) {
  // The field may fill its array with no terminator, so a bounded copy is ended here before
  // filtering. The buffer holds fields of at most 63 bytes plus the zero.
  char text[64] = {};
  size_t n = strnlen(field, fieldSize);
  memcpy(text, field, n);
  text[n] = '\0';
  FilterPjlText(text, fieldSize + 1);
  // The filter works in place and may change the length, so it is measured again. The returned
  // count includes the terminating zero, hence an empty field still yields one byte.
  size_t length = strnlen(text, fieldSize);
  memcpy(out, text, length);
  out[length] = '\0';
  return ULONG(length + 1);
}

// The part of the document name after its last backslash in the ANSI code page, cut to
// 27 bytes at a whole character, through the PJL filter.
ULONG DocumentNameTag(const WCHAR* name, char* out) {
  // A name that ends in a backslash leaves an empty part, which gives a one-byte result holding
  // just the zero.
  const WCHAR* start = name;
  for (const WCHAR* c = name; *c; ++c)
    if (*c == u'\\') start = c + 1;
  char text[28] = {};
  ULONG length = 0;
  for (const WCHAR* c = start; *c; ++c) {
    char piece[8];
    ULONG bytes = 0;
    // One UTF-16 unit (2 bytes) is converted at a time so that the cut never splits a double-byte
    // character. With 26 bytes stored, a two-byte character would make 28, so the loop stops and
    // keeps 26.
    EngUnicodeToMultiByteN(piece, sizeof piece, &bytes, const_cast<WCHAR*>(c), 2);
    if (!bytes || length + bytes > 27) break;
    memcpy(text + length, piece, bytes);
    length += bytes;
  }
  text[length] = '\0';
  FilterPjlText(text, sizeof text);
  length = ULONG(strnlen(text, 27));
  memcpy(out, text, length);
  out[length] = '\0';
  return length + 1;
}

DWORD ResolutionCode(WORD dpi) { return dpi == 600 ? 4 : dpi == 1200 ? 6 : 2; }

// A count found in the table gets its grid, such as 6 pages as 3 columns by 2 rows. Any other
// count becomes one column with a row for each page, so 5 gives 1 by 5.
void NupLayout(DWORD pages, DWORD* columns, DWORD* rows) {
  static constexpr struct {
    DWORD pages, columns, rows;
  } kLayouts[] = {{2, 1, 2}, {3, 1, 3}, {4, 2, 2}, {6, 3, 2}, {8, 4, 2}, {9, 3, 3}, {12, 4, 3}, {16, 4, 4}};
  *columns = 1;
  *rows = pages;
  for (const auto& l : kLayouts)
    if (l.pages == pages) *columns = l.columns, *rows = l.rows;
}

DWORD DuplexWord(const DriverPdev* p, const DriverDevmode* dm) {
  if (dm->priv.pdDuplexCaps) return p->duplex;
  if (JournalLanguage4(p)) return p->duplex & 3;
  if (p->duplex != 2 && p->duplex != 3) return p->duplex & 3;
  // For duplex 2 the results are 0x110000 when the output bin is 2, 0x180000 on a listed model
  // whose word 28 has a 0x1800 bit, and 0x150000 otherwise. Duplex 3 gives 0x10000, 0x80000 and
  // 0x50000 in the same cases.
  DWORD value = p->duplex == 2 ? 0x110000 : 0x10000;
  if (p->outputBin != 2) {
    static constexpr WORD kStackerModels[] = {28, 29, 37, 38, 39, 40, 41, 42, 43, 53};
    bool stacker = false;
    for (WORD m : kStackerModels) stacker = stacker || ModelWordOf(p, 34) == m;
    if (stacker && (ModelWordOf(p, 28) & 0x1800))
      value = (value | 0x80000) & ~DWORD(0x10000);
    else
      value |= 0x40000;
  }
  return value;
}

// Writes one tag for each matching tray, so the list can hold several kTagPaperType tags or none.
void TrayPaperTypes(const DriverPdev* p, TagList& tags) {
  for (int i = 0; i < 11; ++i)
    if (p->trayBins[i] == 7 && p->trayPjlVar[i] < 11) tags.Value(kTagPaperType, p->trayPaperType[i]);
}

// Besides filling the list this may set p->collate, which PageTags reads for its copy count. The
// job records must therefore be built before the first page header.
void JobTags(DriverPdev* p, TagList& t) {
  const DriverDevmode* dm = p->keptDevmode;
  const PrivateDevmode& d = dm->priv;
  bool four = JournalLanguage4(p);
  if (four) {
    // A duplex job of language 4 always counts as collated from here on.
    if (dm->pub.dmDuplex != 1) p->collate = 1;
    t.Value(kTagPaperType, p->trayPaperType[0]);
  } else if (p->colorDevice) {
    TrayPaperTypes(p, t);
  }
  if (ModelWordOf(p, 30) & 0x48) t.Value(kTagColorJob, p->colorJob ? 2 : 1);
  if (p->pagesPerSheet > 1) {
    DWORD columns, rows;
    NupLayout(p->pagesPerSheet, &columns, &rows);
    t.Dwords(27, {ResolutionCode(p->resolution), 0, 0});
    t.Value(kTagNupOption, d.pdNupOption603);
    t.Dwords(kTagNupLayout, {p->pagesPerSheet, columns, rows, 0, DWORD(d.pdNupOrder == 0 ? 1 : p->nupOrder)});
  }
  if (d.pdByte1082) {
    // The values 2 and 3 become 3 and 4, and any other nonzero value becomes 2. Tag 18 carries g
    // twice and tag 26 its square, so a setting of 2 writes 3, 3 and then 9.
    DWORD g = d.pdByte1082 == 2 ? 3 : d.pdByte1082 == 3 ? 4 : 2;
    t.Dwords(18, {g, g, 0x3E800000, d.pdByte1083});
    t.Dwords(26, {g * g, d.pdDword1084});
  }
  if (d.pdByte1081 == 1) {
    t.Dwords(27, {2, 0, 1});
    // The first byte goes in the low word and 7 or 6 in the high word: bytes 5 and 1 pack to
    // 0x00070005.
    DWORD packed = DWORD(d.pdBytes1234[0]) | DWORD(d.pdBytes1234[1] == 1 ? 7 : 6) << 16;
    t.Dwords(19, {d.pdByte1091, packed});
  }
  t.Value(15, d.pdByte1077);
  t.Value(kTagCollated, p->collate ? 1 : 0);
  t.Value(37, four && dm->pub.dmDuplex != 1 ? 1 : d.pdByte1080);
  t.Value(31, d.pdByte1088);
  t.Value(39, d.pdByte1079);
  t.Value(45, d.pdByte1226);
  if (d.pdByte1229) t.Value(48, d.pdByte1229);
  if (p->docName && p->docName[0]) {
    char name[28];
    ULONG n = DocumentNameTag(p->docName, name);
    t.Bytes(kTagDocumentName, name, n);
  }
  // Three strings lie back to back, each with its own zero. An empty field still leaves its zero,
  // so the later ones keep their position in the sequence.
  char account[17 + 41 + 41 + 3];
  ULONG n = FilteredField(d.pdAccountNumber, sizeof d.pdAccountNumber, account);
  n += FilteredField(d.pdUserId, sizeof d.pdUserId, account + n);
  n += FilteredField(d.pdHostId, sizeof d.pdHostId, account + n);
  t.Bytes(kTagAccount, account, n);
  // In language 4 the copies are asked for in one place only, here or in PageTags. Three collated
  // copies give 3 for the job and 1 for each page; uncollated, 1 for the job and 3 for each page.
  // Changing one side alone would multiply or lose copies.
  t.Value(kTagCopies, four ? (p->collate ? p->copies : 1) : p->copies);
  if (d.pdDuplexCaps || (ModelWordOf(p, 28) & 0x1800)) {
    t.Value(kTagDuplex, DuplexWord(p, dm));
    if (!d.pdDuplexCaps) t.Value(49, 1);
  }
  t.Value(16, d.pdByte1089);
  t.Value(36, 1);
  if (d.pdOutputPaperSize) t.Value(53, d.pdOutputPaperSize);
  // 44 bytes are the 8-byte header, the count and eight 4-byte pairs. Each pair is a width of 4
  // and an offset, running 28, 40 and so on up to 112; a change in the number of pairs must change
  // both the count and this size.
  t.Head(kTagColumns, 44);
  DWORD columns = 8;
  t.Put(&columns, 4);
  for (WORD offset = 28; offset <= 112; offset = WORD(offset + 12)) {
    WORD pair[2] = {4, offset};
    t.Put(pair, 4);
  }
  t.End();
}

void JobOptionTags(const DriverPdev* p, TagList& t) {
  WORD w28 = ModelWordOf(p, 28);
  if (JournalLanguage4(p)) {
    t.Value(kTagCopies, 9999);
    if (w28 & 0x1800) {
      t.Value(24, p->sourceAttribute ? 10 : 11);
      t.Value(25, p->outputBinAttribute ? 10 : 11);
    }
    t.Value(47, 1);
  } else {
    if (w28 & 3) t.Value(kTagDuplex, 0);
    if (!(w28 & 0x1800) || p->duplex == 1) {
      t.Value(kTagCopies, 9999);
      if (w28 & 4) t.Value(kTagCollated, 9999);
    }
    t.Value(47, 0xFFFFFFFF);
  }
  t.End();
}

void PageTags(const DriverPdev* p, TagList& t) {
  const PaperFormat& f = p->pageFormat;
  bool four = JournalLanguage4(p);
  // These tags must come first. After the 20-byte page start record and an 8-byte tag header the
  // first value lies at offset 28 and the others follow 12 bytes apart, which are the offsets
  // JobTags lists under kTagColumns.
  if (four)
    for (DWORD tag : kPropertyTags) t.Value(tag, 0);
  t.Value(kTagOrientation, DWORD(LONG(f.resolvedOrientation)));
  t.Value(kTagPaper, f.resolvedPaperId);
  t.Dwords(kTagPrintableArea,
           {f.leftMargin, f.topMargin, DWORD(f.leftMargin + f.printableWidth), DWORD(f.topMargin + f.printableHeight)});
  t.Dwords(kTagPaperArea, {0, 0, f.paperWidth, f.paperHeight});
  if (four) {
    t.Value(kTagPaperType, p->trayPaperType[0]);
    t.Value(kTagCopies, p->collate ? 1 : p->copies);
    t.Value(kTagSource, p->defaultSource);
    t.Value(kTagResolution, p->resolution);
    t.Value(21, p->keptDevmode->priv.pdByte1078);
    t.Value(29, p->devByte1094);
    t.Value(30, p->keptDevmode->priv.pdByte1090);
    t.Value(38, p->colorCorrection);
  } else {
    if (p->colorDevice) TrayPaperTypes(p, t);
    t.Value(kTagCopies, p->copies);
    if (!p->colorDevice) t.Value(kTagSource, p->defaultSource);
    t.Value(kTagResolution, p->resolution);
    t.Value(21, 1);
  }
  t.End();
}

// The order of the values must match kPropertyTags, since JournalWritePageEnd pairs the two by
// index. The same eight values also go into the page's table row.
void PageProperties(DriverPdev* p, DWORD out[8]) {
  DWORD flags = JournalPageFlags(p);
  out[0] = (flags & kPageRop) ? 1 : 0;
  // A stretch counts only on a page with neither text nor drawing.
  out[1] = (flags & kPageStretch) && !(flags & (kPageText | kPageDrawing)) ? 1 : 0;
  // Colour wins over gray, because NoteJournalColour sets both flags for a colour: 0 is colour, 2
  // is gray only, 1 is neither.
  out[2] = (flags & kPageColor) ? 0 : (flags & kPageGray) ? 2 : 1;
  out[3] = DWORD(p->pageFormat.printableWidth) * p->pageFormat.printableHeight;
  out[4] = p->pageImageArea;
  out[5] = p->pageRecordBytes;
  out[6] = p->pageRecordCount;
  out[7] = (flags & (kPageTable256 | kPageDirect)) ? 1 : 0;
}

// The three tables share one allocation, kObjectSlots entries each, in the order of the enum.
// Without the allocation nothing is remembered: FindObject answers -1 and AddObject just hands out
// a fresh handle.
ObjectEntry* Table(DriverPdev* p, ObjectTable t) {
  return p->objectTable ? static_cast<ObjectEntry*>(p->objectTable) + int(t) * kObjectSlots : nullptr;
}
// Returned by reference so that Slot and ClearObjects change the device's own count.
WORD& CountOf(DriverPdev* p, ObjectTable t) {
  return t == ObjectTable::kFonts ? p->fontObjectCount : t == ObjectTable::kBrushes ? p->brushObjectCount
                                                                                     : p->penObjectCount;
}

// Ages of a table after `used` was used: younger entries grow one older.
template <typename Entry>
void Touch(Entry* entries, WORD count, Entry* used) {
  // Ages run from 1 for the latest use up to the number of entries, without repeats, and 0 marks
  // an unused entry. Using the first of entries aged 3, 1, 2 leaves 1, 2, 3; entries older than
  // the used one keep their age.
  WORD age = used->age;
  for (WORD i = 0; i < count; ++i)
    if (entries[i].age && entries[i].age < age) ++entries[i].age;
  used->age = 1;
}
// The entry a new object takes: the first free one, else the oldest (whose handle is
// answered in `evicted`).
template <typename Entry>
Entry* Slot(Entry* entries, WORD& count, DWORD* evicted) {
  *evicted = 0;
  Entry* slot = nullptr;
  if (count < kObjectSlots) {
    slot = &entries[count++];
  } else {
    // In a full table the ages are 1 to kObjectSlots, so the entry at kObjectSlots is the least
    // recently used. The first entry is taken if none has that age.
    for (WORD i = 0; i < count; ++i)
      if (entries[i].age == kObjectSlots) slot = &entries[i];
    if (!slot) slot = &entries[0];
    *evicted = slot->handle;
  }
  // All other entries grow one older and the new one starts at 1, which keeps the ages free of
  // repeats. The caller still has to fill in the handle and keys, which hold the old object's
  // values.
  for (WORD i = 0; i < count; ++i)
    if (&entries[i] != slot && entries[i].age) ++entries[i].age;
  slot->age = 1;
  return slot;
}

}  // namespace

void JournalWrite(DriverPdev* p, const void* bytes, ULONG count) { WriteJournal(p, bytes, count); }

// Adds to the totals that PageProperties reports for the page. The count must be the size of the
// whole record; one written in several JournalWrite calls can be counted once here.
void JournalCount(DriverPdev* p, ULONG count) {
  ++p->pageRecordCount;
  p->pageRecordBytes += count;
}

void JournalWriteCounted(DriverPdev* p, const void* bytes, ULONG count) {
  JournalCount(p, count);
  WriteJournal(p, bytes, count);
}

void JournalRecord0(DriverPdev* p, DWORD type) {
  RecordHeader r{type, 8};
  JournalWriteCounted(p, &r, sizeof r);
}
void JournalRecord1(DriverPdev* p, DWORD type, DWORD value) {
  DwordRecord r{type, 12, value};
  JournalWriteCounted(p, &r, sizeof r);
}
void JournalPoint(DriverPdev* p, DWORD type, LONG x, LONG y) {
  PointRecord r{type, 16, x, y};
  JournalWriteCounted(p, &r, sizeof r);
}
void JournalBounds(DriverPdev* p, DWORD type) {
  BoundsRecord r{type, 24, {}};
  JournalWriteCounted(p, &r, sizeof r);
}
// Mode 5 is RGN_COPY, and with no region data it removes the clip region at playback.
void JournalResetClipRecord(DriverPdev* p) {
  ClipRegionRecord r{kExtSelectClipRgn, 20, 0, 5, 0};
  JournalWriteCounted(p, &r, sizeof r);
}

PageTableHead* JournalTable(DriverPdev* p) { return static_cast<PageTableHead*>(p->journalPageTable); }

// Pages count from 1. The limit is the capacity for the current page count, not the count itself.
// The pointer is into the table buffer and is dead once JournalReserveRow grows it.
PageRow* JournalRow(DriverPdev* p, WORD page) {
  PageTableHead* t = JournalTable(p);
  if (!t || page == 0 || page > RowCapacity(p->pageCount)) return nullptr;
  return reinterpret_cast<PageRow*>(reinterpret_cast<BYTE*>(t) + 12) + (page - 1);
}

// The size field of the table head holds the flags until JournalWritePageTable puts the real size
// there, so the last page must be ended before that. The reference must not be kept across
// JournalReserveRow.
DWORD& JournalPageFlags(DriverPdev* p) {
  static DWORD nowhere;
  PageTableHead* t = JournalTable(p);
  if (!t) return nowhere = 0;
  return t->size;
}

// Call this before pageCount is raised to the new page: the present buffer size is derived from
// pageCount, and raising it first would make had equal need and skip the growth.
bool JournalReserveRow(DriverPdev* p, WORD page) {
  if (page == 0 || ULONG(p->pageCount) >= kMaxJournalPages) {
    EngSetLastError(534);  // ERROR_ARITHMETIC_OVERFLOW: the page table counts in 16 bits
    return false;
  }
  PageTableHead* t = JournalTable(p);
  if (!t) return true;
  ULONG had = RowCapacity(p->pageCount);
  ULONG need = RowCapacity(page);
  if (need <= had) return true;
  // The old table is released only after the copy, so a failed allocation leaves it in place and
  // usable.
  auto* grown = static_cast<BYTE*>(DriverAlloc(TableBytes(need)));
  if (!grown) {
    EngSetLastError(8);
    return false;
  }
  memcpy(grown, t, TableBytes(had));
  // New rows must be zero because JournalWritePageHeader takes an offset of 0 to mean not yet set.
  memset(grown + TableBytes(had), 0, TableBytes(need) - TableBytes(had));
  DriverFree(t);
  p->journalPageTable = grown;
  return true;
}

// The red byte is lowest. Red, 0x0000FF, sets both flags and 0x808080 sets gray alone, while pure
// black and white set neither.
void NoteJournalColour(DriverPdev* p, DWORD rgb) {
  BYTE r = BYTE(rgb), g = BYTE(rgb >> 8), b = BYTE(rgb >> 16);
  DWORD& flags = JournalPageFlags(p);
  if (r != g || g != b)
    flags |= kPageGray | kPageColor;
  else if (r != 0 && r != 255)
    flags |= kPageGray;
}

void JournalWriteJobRecords(DriverPdev* p) {
  // The tags are built first because the record in front of them states their size. These job
  // records go through JournalWrite and so stay out of the page totals.
  TagList tags;
  JobTags(p, tags);
  JobRecord job{};
  job.type = kJob;
  job.size = 64 + tags.size();
  job.version = 2;
  job.playback = JournalLanguage4(p) ? 0 : 1;
  if (p->keptDevmode) memcpy(job.model, p->keptDevmode->priv.pdModel.name, sizeof job.model);
  job.tagBytes = tags.size();
  job.tagOffset = 64;
  JournalWrite(p, &job, sizeof job);
  JournalWrite(p, tags.data(), tags.size());

  TagList options;
  JobOptionTags(p, options);
  JobOptionsRecord o{kJobOptions, 16 + options.size(), options.size(), 16};
  JournalWrite(p, &o, sizeof o);
  JournalWrite(p, options.data(), options.size());
}

void JournalWriteSettingsRecord(DriverPdev* p) {
  // Without a settings block the record is still written, as a bare 8-byte header.
  ULONG n = p->settingsBlock ? p->settingsBlockSize : 0;
  RecordHeader r{kSettings, 8 + n};
  JournalWrite(p, &r, sizeof r);
  if (n) JournalWrite(p, p->settingsBlock, n);
}

BOOL JournalWritePageHeader(DriverPdev* p) {
  // The offset is taken before the page start record goes out. A second call for the same page
  // keeps the first offset.
  if (PageRow* row = JournalRow(p, p->pageCount); row && row->offset == 0) row->offset = p->journalOffset;
  TagList tags;
  PageTags(p, tags);
  PageStartRecord start{kPageStart, 20 + tags.size(), p->pageCount, tags.size(), 20};
  JournalWrite(p, &start, sizeof start);
  JournalWrite(p, tags.data(), tags.size());

  // Every page begins from the same playback state. These are the Win32 values for a transparent
  // background, R2_COPYPEN, alternate filling, BLACKONWHITE stretching and baseline text. The nine
  // state records add 116 bytes to the page totals; the page start record is not counted.
  JournalRecord1(p, kSetBkMode, 1);
  JournalRecord1(p, kSetRop2, 13);
  JournalRecord1(p, kSetPolyFillMode, 1);
  JournalRecord1(p, kSetStretchBltMode, 1);
  JournalRecord1(p, kSetTextAlign, 24);
  JournalRecord1(p, kSetBkColor, 0xFFFFFF);
  JournalRecord1(p, kSetTextColor, 0);
  JournalResetClipRecord(p);
  FLOAT miter = 10.0f;
  DWORD miterBits;
  // The record carries the bits of the float, 0x41200000 for 10.0; a plain conversion would store
  // the integer 10.
  memcpy(&miterBits, &miter, 4);
  JournalRecord1(p, kSetMiterLimit, miterBits);
  // The cur and clip fields are the driver's copy of the state just recorded, so a change to a
  // value above needs the same change here.
  p->curBkMode = 1;
  p->curRop2 = 13;
  p->curPolyFillMode = 1;
  p->curStretchMode = 1;
  p->curBkColor = 0xFFFFFF;
  p->curTextColor = 0;
  p->clipId = 0;
  p->clipSet = 0;
  p->clipKind = 0;
  p->clipRect = RECTL{};
  p->curMiterLimit = miter;

  if (p->nextObjectHandle == 0) p->nextObjectHandle = 1;
  // Outside language 4 objects are not reused from one page to the next: the tables are emptied
  // without delete records, and handles keep counting up.
  if (!JournalLanguage4(p) && p->objectTable) {
    memset(p->objectTable, 0, 3 * kObjectSlots * kObjectEntrySize);
    p->fontObjectCount = p->brushObjectCount = p->penObjectCount = 0;
  }
  return TRUE;
}

BOOL JournalWritePageEnd(DriverPdev* p) {
  DWORD values[8];
  PageProperties(p, values);
  // The row gets its properties even when no page is open in the stream; only the page end record
  // depends on that.
  if (PageRow* row = JournalRow(p, p->pageCount)) memcpy(row->properties, values, sizeof values);
  if (JournalPageOpen(p)) {
    PageEndRecord end{};
    end.type = kPageEnd;
    // 16 bytes of head, nine 12-byte tags (eight properties and the end tag, 108 bytes) and the
    // repeated size make 128.
    end.size = 128;
    end.tagBytes = 108;
    end.tagOffset = 16;
    for (int i = 0; i < kPropertyCount; ++i) end.properties[i] = TagValue{kPropertyTags[i], 12, values[i]};
    end.end = TagValue{kTagEnd, 12, 0};
    end.sizeAgain = 128;
    JournalWrite(p, &end, sizeof end);
  }
  return TRUE;
}

void JournalWritePageTable(DriverPdev* p) {
  PageTableHead* t = JournalTable(p);
  WORD pages = p->pageCount;
  DWORD size = 16 + 36 * DWORD(pages);
  if (!t) {
    // No table to assemble: an empty one keeps the stream readable.
    PageTableHead head{kPageTable, 16, 0, 0};
    JournalWrite(p, &head, sizeof head);
    JournalWrite(p, &size, 4);
    return;
  }
  t->type = kPageTable;
  t->size = size;
  t->pages = pages;
  t->rowBytes = pages ? 36 : 0;
  // The size includes the closing word, which is written separately: 3 pages give 124, of which
  // 120 come from the buffer. Spare rows beyond the page count are left out.
  JournalWrite(p, t, size - 4);
  JournalWrite(p, &size, 4);
}

DWORD NextJournalHandle(DriverPdev* p) {
  // Handle 0 is kept free because AddObject and DeletePenObjects read it as no object.
  if (p->nextObjectHandle == 0) p->nextObjectHandle = 1;
  return p->nextObjectHandle++;
}

// A hit also makes the entry the most recently used, so lookups decide which object is replaced
// next.
LONG FindObject(DriverPdev* p, ObjectTable table, DWORD key1, DWORD key2) {
  ObjectEntry* e = Table(p, table);
  if (!e) return -1;
  WORD count = CountOf(p, table);
  for (WORD i = 0; i < count; ++i)
    if (e[i].age && e[i].key1 == key1 && e[i].key2 == key2) {
      Touch(e, count, &e[i]);
      return LONG(e[i].handle);
    }
  return -1;
}

// Does not look for an existing entry, so call FindObject first to avoid duplicates. The delete
// record for a replaced object is written here, ahead of whatever record the caller writes to
// create the new one.
DWORD AddObject(DriverPdev* p, ObjectTable table, DWORD key1, DWORD key2) {
  DWORD handle = NextJournalHandle(p);
  ObjectEntry* e = Table(p, table);
  if (!e) return handle;
  DWORD evicted = 0;
  ObjectEntry* slot = Slot(e, CountOf(p, table), &evicted);
  if (evicted) JournalRecord1(p, kDeleteObject, evicted);
  slot->handle = handle;
  slot->key1 = key1;
  slot->key2 = key2;
  return handle;
}

// With records false the entries are dropped without telling the stream.
void ClearObjects(DriverPdev* p, ObjectTable table, bool records) {
  ObjectEntry* e = Table(p, table);
  WORD& count = CountOf(p, table);
  if (e) {
    if (records)
      for (WORD i = 0; i < count; ++i) JournalRecord1(p, kDeleteObject, e[i].handle);
    memset(e, 0, kObjectSlots * kObjectEntrySize);
  }
  count = 0;
}

// The pointer is into the cache, and a later AddGlyphSet may give the same entry to another font.
GlyphSetEntry* FindGlyphSet(DriverPdev* p, DWORD fontId) {
  auto* e = static_cast<GlyphSetEntry*>(p->glyphFontCache);
  if (!e) return nullptr;
  for (WORD i = 0; i < p->glyphSetCount; ++i)
    if (e[i].age && e[i].fontId == fontId) {
      Touch(e, p->glyphSetCount, &e[i]);
      return &e[i];
    }
  return nullptr;
}

GlyphSetEntry* AddGlyphSet(DriverPdev* p, DWORD fontId) {
  auto* e = static_cast<GlyphSetEntry*>(p->glyphFontCache);
  if (!e) return nullptr;
  DWORD evicted = 0;
  GlyphSetEntry* slot = Slot(e, p->glyphSetCount, &evicted);
  if (evicted) JournalRecord1(p, kDeleteObject, evicted);
  // The handle stays 0 until the caller sets it; an entry replaced before that causes no delete
  // record.
  slot->handle = 0;
  slot->fontId = fontId;
  memset(slot->sent, 0, sizeof slot->sent);
  return slot;
}

// One bit per 16-bit glyph index, highest bit first: glyph 35 is in word 2 under mask 0x1000.
// MarkGlyphSent must use the same layout.
bool IsGlyphSent(const GlyphSetEntry* set, ULONG glyph) {
  glyph &= 0xFFFF;
  return (set->sent[glyph / 16] >> (15 - glyph % 16)) & 1;
}
void MarkGlyphSent(GlyphSetEntry* set, ULONG glyph) {
  glyph &= 0xFFFF;
  set->sent[glyph / 16] = WORD(set->sent[glyph / 16] | (1u << (15 - glyph % 16)));
}

void DeleteGlyphSets(DriverPdev* p) {
  auto* e = static_cast<GlyphSetEntry*>(p->glyphFontCache);
  if (e)
    for (WORD i = 0; i < p->glyphSetCount; ++i) {
      JournalRecord1(p, kDeleteObject, e[i].handle);
      e[i].age = 0;
    }
  // The sent bits are left as they are, since AddGlyphSet clears them when it takes an entry.
  p->glyphSetCount = 0;
}

void ForgetExtendedPen(DriverPdev* p) {
  // The style array belongs to the driver's allocation list and must be released before the
  // attributes that point to it are cleared.
  if (p->lastLineAttrs.pstyle) AllocationListFree(p->allocList, p->lastLineAttrs.pstyle);
  p->lastLineAttrs = LINEATTRS{};
  // No 0x00BBGGRR colour has this value, so the next pen cannot match the forgotten one.
  p->lastPenColor = 0xFFFFFFFF;
}

void DeletePenObjects(DriverPdev* p, bool records) {
  ClearObjects(p, ObjectTable::kPens, records);
  // The extended pen lives outside the pen table, so ClearObjects does not reach it and it needs
  // its own delete record.
  if (records && p->extPenHandle) JournalRecord1(p, kDeleteObject, p->extPenHandle);
  p->extPenHandle = 0;
  ForgetExtendedPen(p);
}
