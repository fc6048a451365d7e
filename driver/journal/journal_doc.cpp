// Document and page control of the journal path: the datatype tag at the start, the job
// records and the page header of each page (started by the engine, or implicitly by a
// drawing call a watermark announced), the page end, the page table at the end of the
// document, and what a replaced device record takes over from the old one.
#include "driver/alloc.h"
#include "driver/bodies.h"
#include "driver/journal/journal.h"
#include "driver/output/spool.h"

#include <cstring>

using namespace journal;

namespace {

// Clearing the entry along with the block matters: the image code reuses a buffer whose address is
// set and large enough, so a stale address would hand out freed memory.
void FreeImageBuffer(DriverPdev* p, int i) {
  DriverFree(p->imageBuffers[i].address);
  p->imageBuffers[i] = ImageBuffer{};
}

}  // namespace

// Starts only from state 0. In docState the value 1 means an open document and bit 0x02 an open
// page, so a document with a page in progress reads 3.
BOOL JournalStartDoc(DriverPdev* p, SURFOBJ*, LPWSTR docName, DWORD) {
  if (p->docState != 0) {
    EngSetLastError(62);
    return FALSE;
  }
  if (p->docName) AllocationListFree(p->allocList, p->docName);
  p->docName = nullptr;
  if (docName) {
    p->docName = AllocationListCopyText(p->allocList, docName);
    if (!p->docName) return FALSE;
  }
  p->docState = 1;
  p->pageCount = 0;
  p->journalOffset = 0;
  p->journalWriteFailed = 0;
  // A zero row offset means "not set yet" to the code that fills the rows, so rows left from the
  // last document have to be cleared here.
  if (p->journalPageTable) memset(p->journalPageTable, 0, kPageTableBytes);
  WriteJournal(p, kDatatypeTag, 4);
  return TRUE;
}

// Returns TRUE at once when a page is already open, so the engine's own start call after an
// implicit start does not begin a second page.
BOOL JournalStartPage(DriverPdev* p, SURFOBJ*) {
  if (p->docState < 1) return FALSE;
  if (JournalPageOpen(p)) return TRUE;
  // The row is reserved before the count goes up, so a failure leaves the page state as it was.
  // With pageCount 0 this asks for row 1.
  if (!JournalReserveRow(p, WORD(p->pageCount + 1))) return FALSE;
  if (p->pageCount == 0) {
    if (PageTableHead* t = JournalTable(p)) {
      t->type = 0x3FC;  // columns 2 to 9: the eight page properties
      t->rowBytes = 36;
    }
    JournalWriteJobRecords(p);
    // Taken after the job records and before the settings record, so the first page's offset skips
    // the former and includes the latter.
    if (PageRow* row = JournalRow(p, 1); row && row->offset == 0) row->offset = p->journalOffset;
    if (!JournalLanguage4(p)) JournalWriteSettingsRecord(p);
  }
  JournalPageFlags(p) = 0;
  ++p->pageCount;
  // Only bit 0x02 is added: 1 becomes 3, and the tests for an open document still hold.
  p->docState = SHORT(p->docState | 0x02);
  p->pageImageArea = p->pageRecordCount = p->pageRecordBytes = 0;
  return JournalWritePageHeader(p);
}

// Drawing calls run this first. Without a pending watermark it does nothing, and a failed start is
// not reported to the caller.
void JournalImplicitPage(DriverPdev* p) {
  if (!JournalPageOpen(p) && p->watermarkPending) JournalStartPage(p, nullptr);
}

// Ends the open page, or first makes an empty one when none was started. The document itself stays
// open.
BOOL JournalSendPage(DriverPdev* p, SURFOBJ*) {
  if (p->docState <= 0) return FALSE;
  if (!JournalPageOpen(p)) {
    if (!JournalReserveRow(p, WORD(p->pageCount + 1))) return FALSE;
    JournalPageFlags(p) = 0;
    ++p->pageCount;
    p->pageImageArea = p->pageRecordCount = p->pageRecordBytes = 0;
    JournalWritePageHeader(p);
    // The empty page still gets its page-end record.
    p->docState = SHORT(p->docState | 0x02);
  }
  // The same order is used when an escape ends a page: objects are deleted while the page is still
  // open, then the page end is written.
  if (JournalLanguage4(p)) {
    DeleteGlyphSets(p);
    DeleteBrushObjects(p);
    DeletePenObjects(p, true);
  } else {
    DeletePenObjects(p, false);
  }
  JournalWritePageEnd(p);
  p->docState = SHORT(p->docState & ~0x02);
  return TRUE;
}

// Also accepts a call with no document open, which just resets the state and succeeds. Otherwise
// an open page is ended first, then the page table is written and the journal flushed.
BOOL JournalEndDoc(DriverPdev* p, SURFOBJ*, FLONG) {
  if (p->docState <= 0) {
    p->nextObjectHandle = 0;
    p->docState = 0;
    return TRUE;
  }
  if (JournalPageOpen(p)) JournalWritePageEnd(p);
  JournalWritePageTable(p);
  FlushJournal(p);
  // Read after the flush, so that a failure in the last write is counted too.
  bool failed = p->journalWriteFailed != 0;
  p->nextObjectHandle = 0;
  p->docState = 0;
  // A grown page table goes back to its first size for the next document.
  if (p->pageCount > kPageTableRows) {
    DriverFree(p->journalPageTable);
    p->journalPageTable = DriverAlloc(kPageTableBytes);
  }
  // The row and compression buffers are kept from image to image and released here.
  FreeImageBuffer(p, 1);
  FreeImageBuffer(p, 0);
  // Reported only after the cleanup, so a failed document still leaves the record ready for the
  // next start.
  if (failed) {
    EngSetLastError(29);  // ERROR_WRITE_FAULT: the spooler took less than the journal
    return FALSE;
  }
  return TRUE;
}

// Carries a running job from the old record o to the new record n. Plain values are copied,
// pointers into the old record are replaced or cleared, and the page table changes owner.
BOOL JournalResetPdev(DriverPdev* o, DriverPdev* n) {
  // The journal caches, the kept extended pen among them; its style array is a block of
  // the old record's list, so the new record keeps a copy in its own.
  memcpy(&n->curBkMode, &o->curBkMode, offsetof(DriverPdev, journalWriteFailed) - offsetof(DriverPdev, curBkMode));
  // The span copy above also brought the old pointer. It stays null unless the copy below
  // succeeds.
  n->lastLineAttrs.pstyle = nullptr;
  if (o->lastLineAttrs.pstyle && o->lastLineAttrs.cstyle) {
    ULONG bytes = o->lastLineAttrs.cstyle * sizeof(FLOAT_LONG);
    auto* copy = static_cast<FLOAT_LONG*>(AllocationListAlloc(n->allocList, bytes));
    if (copy) {
      memcpy(copy, o->lastLineAttrs.pstyle, bytes);
      n->lastLineAttrs.pstyle = copy;
    } else {
      // Without its style array the kept pen would be described wrongly, so the whole cached pen
      // is dropped.
      n->lastLineAttrs = LINEATTRS{};
      n->lastPenColor = 0xFFFFFFFF;
    }
  }
  n->realizationCounter = o->realizationCounter;
  n->journalWriteFailed = o->journalWriteFailed;
  if (o->hpglMode && n->hpglMode) {
    n->hpglMode = o->hpglMode;
    n->hpglState = o->hpglState;
    // The style block belongs to the old record, so the new one starts without styles instead of
    // sharing it.
    n->hpglState.hpglStyles = nullptr;
    n->hpglState.hpglStyleCount = 0;
  }
  if (o->pageCount) n->enableLanguage = o->enableLanguage;
  n->outputLanguage = o->outputLanguage;
  n->pclPatternState = o->pclPatternState;
  // The block copy must not replace the new record's own cache pointer. The cached entries are not
  // copied, hence the count of 0.
  void* ownCache = n->xlPaletteCache;
  memcpy(&n->xlPageOpen, &o->xlPageOpen, kXlResetSpan);
  n->xlPaletteCache = ownCache;
  n->xlPaletteCount = 0;
  n->xlPageState.xlStyles = nullptr;
  n->xlPageState.xlStyleCount = 0;
  n->pageMarks = o->pageMarks;
  n->docState = o->docState;
  n->deviceFontsUsed = o->deviceFontsUsed;
  n->modelW2 = o->modelW2;
  n->pageCount = o->pageCount;
  n->frameIndex = o->frameIndex;
  n->sideCount = o->sideCount;
  n->nextFontId = o->nextFontId;
  n->lruHead = o->lruHead;
  n->lruTail = o->lruTail;
  n->fontDownloadState = o->fontDownloadState;
  // Bits 0 to 7 and bit 9 carry over. This assignment must come before the change bits are ORed in
  // below.
  n->pageFlags = WORD(o->pageFlags & 0x02FF);
  n->skipPages = o->skipPages;
  n->clientDword = o->clientDword;
  n->jobFlags = o->jobFlags;
  n->bandingSurface = o->bandingSurface;
  n->bandMemory = o->bandMemory;
  n->wasReset = 1;
  if (o->copies != n->copies) n->pageFlags |= kCopiesChanged;
  if (o->pageSetupDirty == 1) n->pageSetupDirty = 1;
  bool source = o->defaultSource != n->defaultSource;
  bool paper = o->paperSize != n->paperSize;
  bool mark = o->pdevMark != n->pdevMark;
  // A different duplex setting counts only when the new record has duplex capabilities.
  bool duplex = n->duplexCaps && o->duplex != n->duplex;
  if (mark || source || paper || duplex) {
    n->pageSetupDirty = 1;
    n->pageFlags |= kSetUpChanged;
    if (source) n->pageFlags |= kSourceChanged;
    if (paper) n->pageFlags |= kPaperChanged;
    if (mark) n->pageFlags |= kOrientationChanged;
    if (duplex) n->pageFlags |= kDuplexChanged;
  }
  if (o->docName) n->docName = AllocationListCopyText(n->allocList, o->docName);
  if (!o->skipPages) FlushJournal(o);
  if (o->docState > 0) {
    // The table moves instead of being copied: the new record's own is freed and the old pointer
    // cleared, so exactly one record owns it.
    DriverFree(n->journalPageTable);
    n->journalPageTable = o->journalPageTable;
    o->journalPageTable = nullptr;
    n->journalOffset = o->journalOffset;
    if (o->keptDevmode && n->keptDevmode) {
      PrivateDevmode& from = o->keptDevmode->priv;
      PrivateDevmode& to = n->keptDevmode->priv;
      memcpy(to.pdAccountNumber, from.pdAccountNumber, sizeof to.pdAccountNumber);
      memcpy(to.pdHostId, from.pdHostId, sizeof to.pdHostId);
      memcpy(to.pdUserId, from.pdUserId, sizeof to.pdUserId);
    }
  }
  n->nextObjectHandle = o->nextObjectHandle;
  if (o->objectTable && n->objectTable) {
    // The smaller size bounds the copy, so neither table is overrun: sizes 512 and 256 copy 256
    // bytes.
    ULONG bytes = o->objectTableSize < n->objectTableSize ? o->objectTableSize : n->objectTableSize;
    memcpy(n->objectTable, o->objectTable, bytes);
    n->fontObjectCount = o->fontObjectCount;
    n->brushObjectCount = o->brushObjectCount;
    n->penObjectCount = o->penObjectCount;
  }
  if (o->glyphFontCache && n->glyphFontCache) {
    ULONG bytes = o->glyphFontCacheSize < n->glyphFontCacheSize ? o->glyphFontCacheSize : n->glyphFontCacheSize;
    memcpy(n->glyphFontCache, o->glyphFontCache, bytes);
    n->glyphSetCount = o->glyphSetCount;
  }
  return TRUE;
}
