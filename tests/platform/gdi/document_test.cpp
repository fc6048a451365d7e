// Printer contexts and documents: creation through the printer's driver and its
// configuration module's events, in order and with their inputs, information contexts,
// deletion inside an event, ResetDC, and the document calls the driver receives.
#include "gdi_fixture.h"

#include <standin/engine.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <win/kernel.h>
#include <win/memory.h>

#include <algorithm>
#include <cstring>

namespace zbtest {
namespace {

using recording::Call;
using recording::Event;

// Takes printer contexts through whole documents and compares the result with exact lists: the
// driver calls in recorder_ and the configuration module's events in events_. Device() settings
// make the driver fail or band, while events_ fields and its action callback make the module
// refuse, answer or act in the middle of a call, even deleting the context. Both logs keep growing
// within a test, so a test clears them before the part it measures or counts from the start on
// purpose. The spooler store is asked separately whether a job exists. Indexes reduces calls to
// their numbers so that order compares in one step.
std::vector<ULONG> Indexes(const std::deque<Call>& calls) {
  std::vector<ULONG> out;
  for (const Call& c : calls) out.push_back(c.index);
  return out;
}

TEST_F(GdiTest, APrintedDocumentReachesTheDriverInTheEnginesOrderBetweenItsEvents) {
  HDC dc = CreateDc();
  ASSERT_TRUE(dc);
  DOCINFOW info{sizeof(DOCINFOW), u"Letter", nullptr, nullptr, 0};
  int job = StartDocW(dc, &info);
  ASSERT_GT(job, 0);
  for (int page = 0; page < 2; ++page) {
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
  }
  ASSERT_GT(EndDoc(dc), 0);
  ASSERT_TRUE(DeleteDC(dc));

  // Nothing was cleared since the context was made, so this is the device's full life, from
  // enabling its PDEV to disabling it. Two pages give two pairs of DrvStartPage and DrvSendPage,
  // and the surface goes before the PDEV it belongs to.
  EXPECT_EQ(Indexes(recorder_->calls),
            (std::vector<ULONG>{INDEX_DrvEnablePDEV, INDEX_DrvCompletePDEV, INDEX_DrvEnableSurface, INDEX_DrvStartDoc,
                                INDEX_DrvStartPage, INDEX_DrvSendPage, INDEX_DrvStartPage, INDEX_DrvSendPage,
                                INDEX_DrvEndDoc, INDEX_DrvDisableSurface, INDEX_DrvDisablePDEV}));
  EXPECT_EQ(EventsSeen(), (std::vector<int>{DOCUMENTEVENT_CREATEDCPRE, DOCUMENTEVENT_CREATEDCPOST,
                                            DOCUMENTEVENT_STARTDOC, DOCUMENTEVENT_STARTDOCPOST, DOCUMENTEVENT_STARTPAGE,
                                            DOCUMENTEVENT_ENDPAGE, DOCUMENTEVENT_STARTPAGE, DOCUMENTEVENT_ENDPAGE,
                                            DOCUMENTEVENT_ENDDOC, DOCUMENTEVENT_ENDDOCPOST, DOCUMENTEVENT_DELETEDC}));
  const Call& start = *CallsOf(INDEX_DrvStartDoc)[0];
  EXPECT_EQ(start.docName, u"Letter");
  EXPECT_EQ(start.jobId, DWORD(job));
  // By the list above, event 3 is STARTDOCPOST, which carries the same job number that StartDocW
  // returned.
  EXPECT_EQ(events_->events[3].jobId, DWORD(job));
  // Looked up after DeleteDC: the finished job outlives the context that printed it.
  auto stored = standin::spooler::FindJob(DWORD(job));
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->complete);
  EXPECT_EQ(stored->document, "Letter");
}

// A settings record the configuration module answers: it reaches DrvEnablePDEV in the
// caller's place, and the module frees its copy at the post-event.
TEST_F(GdiTest, TheRecordThePreEventAnswersReplacesTheCallers) {
  // The records differ in orientation, which tells later whose record arrived: portrait is the
  // caller's, landscape the module's.
  DEVMODEW mine = Devmode(DMORIENT_PORTRAIT), theirs = Devmode(DMORIENT_LANDSCAPE);
  events_->answer.assign(reinterpret_cast<BYTE*>(&theirs), reinterpret_cast<BYTE*>(&theirs) + sizeof theirs);
  HDC dc = CreateDc(&mine);
  ASSERT_TRUE(dc);
  ASSERT_EQ(events_->events[0].devmode.size(), sizeof(DEVMODEW));
  // The event was shown the caller's record before its answer took that record's place.
  EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(events_->events[0].devmode.data())->dmOrientation, DMORIENT_PORTRAIT);
  const Call& enable = *CallsOf(INDEX_DrvEnablePDEV)[0];
  ASSERT_EQ(enable.devmode.size(), sizeof(DEVMODEW));
  EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(enable.devmode.data())->dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(events_->liveBlocks, 0);
}

// Without a record of the caller's the driver gets the printer's own; the ANSI forms
// convert names and the record, and a document may go to a file of the caller's.
TEST_F(GdiTest, ThePrintersOwnRecordAndTheAnsiForms) {
  auto printer = standin::spooler::FindPrinter(printer_);
  DEVMODEW own = Devmode(DMORIENT_LANDSCAPE);
  // A copy count of 7 marks this record as the printer's when it turns up at DrvEnablePDEV.
  own.dmCopies = 7;
  printer->devmode.assign(reinterpret_cast<BYTE*>(&own), reinterpret_cast<BYTE*>(&own) + sizeof own);
  ASSERT_TRUE(standin::spooler::UpdatePrinter(*printer));
  HDC dc = CreateDc();
  ASSERT_TRUE(dc);
  EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(CallsOf(INDEX_DrvEnablePDEV)[0]->devmode.data())->dmCopies, 7);
  DeleteDC(dc);

  // DEVMODEA: 32 name bytes, the fixed fields, 32 form-name bytes, the rest.
  BYTE ansi[156] = {};
  // The buffer starts zeroed, so the 17 bytes copied leave the name terminated.
  memcpy(ansi, "Recording Printer", 17);
  WORD version = 0x401, size = sizeof ansi;
  // From offset 32, the two versions, the size and the driver extra take two bytes each and the
  // field flags four, which puts the orientation at 44. The copies are the fifth SHORT after it,
  // at 54, and the form name starts at 70. The field flags stay zero, yet the values are expected
  // to come through.
  memcpy(ansi + 32, &version, 2);
  memcpy(ansi + 36, &size, 2);
  SHORT orientation = DMORIENT_LANDSCAPE, copies = 2;
  memcpy(ansi + 44, &orientation, 2);
  memcpy(ansi + 54, &copies, 2);
  memcpy(ansi + 70, "Letter", 6);
  // Drops the calls of the first context, so that entry 0 below is the enabling of the ANSI one.
  ClearCalls();
  dc = CreateDCA("WINSPOOL", "Recording Printer", nullptr, ansi);
  ASSERT_TRUE(dc);
  const auto* wide = reinterpret_cast<const DEVMODEW*>(CallsOf(INDEX_DrvEnablePDEV)[0]->devmode.data());
  // The record grows from 156 to 220 bytes in conversion, because the two names of 32 characters
  // take 64 bytes instead of 32.
  EXPECT_EQ(wide->dmSize, sizeof(DEVMODEW));
  EXPECT_EQ(std::u16string(wide->dmDeviceName), u"Recording Printer");
  EXPECT_EQ(wide->dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(wide->dmCopies, 2);
  EXPECT_EQ(std::u16string(wide->dmFormName), u"Letter");
  DOCINFOA info{sizeof(DOCINFOA), "Ansi", "C:\\WINDOWS\\TEMP\\ansi.prn", nullptr, 0};
  int job = StartDocA(dc, &info);
  ASSERT_GT(job, 0);
  EXPECT_EQ(CallsOf(INDEX_DrvStartDoc)[0]->docName, u"Ansi");
  EXPECT_EQ(standin::spooler::FindJob(DWORD(job))->spoolFile, "C:\\WINDOWS\\TEMP\\ansi.prn");
  EXPECT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(GdiTest, APreEventThatFailsOrAnswersAShortRecordFailsTheContext) {
  // A failure answered at the pre-event stops the creation before the driver is enabled.
  events_->preResult = DOCUMENTEVENT_FAILURE;
  EXPECT_FALSE(CreateDc());
  EXPECT_TRUE(CallsOf(INDEX_DrvEnablePDEV).empty());

  // A record whose sizes reach past the block it lies in: refused, and still handed back
  // for the module to free.
  events_->preResult = DOCUMENTEVENT_SUCCESS;
  void* freed = nullptr;
  events_->action = [&freed](const Event& e, ULONG, PVOID in, ULONG, PVOID out) -> int {
    if (e.event == DOCUMENTEVENT_CREATEDCPRE) {
      DEVMODEW dm = Devmode();
      // Claims 100 more bytes after the fixed record, while the block allocated below holds just
      // the record.
      dm.dmDriverExtra = 100;
      auto* block = static_cast<DEVMODEW*>(LocalAlloc(LMEM_FIXED, sizeof dm));
      memcpy(block, &dm, sizeof dm);
      *static_cast<DEVMODEW**>(out) = block;
      return DOCUMENTEVENT_SUCCESS;
    }
    if (e.event == DOCUMENTEVENT_CREATEDCPOST) {
      // The post-event's input holds the pointer that the pre-event answered, so the module gets
      // its own block back even though the context failed.
      freed = *static_cast<void**>(in);
      LocalFree(freed);
    }
    return recording::kKeepResult;
  };
  SetLastError(0);
  EXPECT_FALSE(CreateDc());
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(freed);
  EXPECT_TRUE(CallsOf(INDEX_DrvEnablePDEV).empty());
}

TEST_F(GdiTest, AContextDeletedInItsCreatePostEventIsNoContext) {
  events_->action = [](const Event& e, ULONG, PVOID, ULONG, PVOID) {
    // The handle dies while CreateDc is still running, so the creation has to notice this on its
    // way out and answer null instead of a dead handle.
    if (e.event == DOCUMENTEVENT_CREATEDCPOST) {
      EXPECT_TRUE(DeleteDC(e.dc));
    }
    return recording::kKeepResult;
  };
  EXPECT_FALSE(CreateDc());
  EXPECT_EQ(EventsSeen(),
            (std::vector<int>{DOCUMENTEVENT_CREATEDCPRE, DOCUMENTEVENT_CREATEDCPOST, DOCUMENTEVENT_DELETEDC}));
  // One DrvDisablePDEV and no live surface: the deletion inside the event did the teardown, and
  // the outer call did not repeat it.
  EXPECT_EQ(CallsOf(INDEX_DrvDisablePDEV).size(), 1u);
  EXPECT_EQ(standin::engine::LiveSurfaces(), 0);
}

TEST_F(GdiTest, AContextDeletedAtTheEndOfAPageFailsThePageAndAbortsTheJob) {
  HDC dc = StartPrinting();
  ASSERT_TRUE(dc);
  // Taken now, because the context will be gone when the job is looked for.
  DWORD job = standin::gdi::JobOf(dc);
  events_->action = [](const Event& e, ULONG, PVOID, ULONG, PVOID) {
    if (e.event == DOCUMENTEVENT_ENDPAGE) DeleteDC(e.dc);
    return recording::kKeepResult;
  };
  // The ENDPAGE event comes before DrvSendPage. When it returns with the context deleted, the page
  // is not sent, the document ends with the abort flag and the job is removed.
  EXPECT_EQ(EndPage(dc), SP_ERROR);
  EXPECT_TRUE(CallsOf(INDEX_DrvSendPage).empty());
  ASSERT_EQ(CallsOf(INDEX_DrvEndDoc).size(), 1u);
  EXPECT_EQ(CallsOf(INDEX_DrvEndDoc)[0]->flags, FLONG(ED_ABORTDOC));
  EXPECT_FALSE(standin::spooler::FindJob(job));
  // The old handle no longer names an object, and a later call on it gets the invalid handle
  // error.
  EXPECT_EQ(GetObjectType(dc), 0u);
  EXPECT_EQ(StartPage(dc), SP_ERROR);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(GdiTest, AbortDocEndsTheDocumentWithTheAbortFlagAndDeletesTheJob) {
  HDC dc = StartPrinting();
  ASSERT_TRUE(dc);
  DWORD job = standin::gdi::JobOf(dc);
  EXPECT_GT(AbortDoc(dc), 0);
  ASSERT_EQ(CallsOf(INDEX_DrvEndDoc).size(), 1u);
  EXPECT_EQ(CallsOf(INDEX_DrvEndDoc)[0]->flags, FLONG(ED_ABORTDOC));
  EXPECT_TRUE(CallsOf(INDEX_DrvSendPage).empty());
  EXPECT_FALSE(standin::spooler::FindJob(job));
  // The document is over once aborted, so there is none left for EndDoc to end.
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
}

// The start-of-document event may name another output: the job's data goes to that file
// of the machine; a name outside the machine's root is refused.
TEST_F(GdiTest, TheOutputNameOfTheStartEventSendsTheJobToThatFile) {
  HDC dc = CreateDc();
  ASSERT_TRUE(dc);
  // Differs from the name in the caller's DOCINFOW, so the checks can tell the module's choice
  // from the caller's wish.
  events_->output = u"C:\\WINDOWS\\TEMP\\printed.prn";
  DOCINFOW info{sizeof(DOCINFOW), u"To a file", u"C:\\WINDOWS\\TEMP\\asked.prn", nullptr, 0};
  events_->action = [dc](const Event& e, ULONG, PVOID, ULONG, PVOID) {
    // Something written during the document.
    if (e.event == DOCUMENTEVENT_STARTPAGE) {
      // PASSTHROUGH data starts with its length as a 16-bit count, low byte first: here 4, then
      // the four bytes. The call answers that count.
      char data[] = {4, 0, 'D', 'A', 'T', 'A'};
      EXPECT_EQ(ExtEscape(dc, PASSTHROUGH, sizeof data, data, 0, nullptr), 4);
    }
    return recording::kKeepResult;
  };
  int job = StartDocW(dc, &info);
  ASSERT_GT(job, 0);
  EXPECT_EQ(events_->events.back().event, DOCUMENTEVENT_STARTDOCPOST);
  // The start event is no longer the last one, so it is searched for. It was shown the caller's
  // name before the module's took over.
  auto started = std::find_if(events_->events.begin(), events_->events.end(),
                              [](const Event& e) { return e.event == DOCUMENTEVENT_STARTDOC; });
  EXPECT_EQ(started->output, u"C:\\WINDOWS\\TEMP\\asked.prn");
  auto stored = standin::spooler::FindJob(DWORD(job));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->spoolFile, "C:\\WINDOWS\\TEMP\\printed.prn");
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(MachineFileExists("C:\\WINDOWS\\TEMP\\printed.prn"));
  EXPECT_FALSE(MachineFileExists("C:\\WINDOWS\\TEMP\\asked.prn"));

  // The caller's name in `info` is still the one accepted above, so the refusal comes from the
  // module's answer, whose path climbs out of the root.
  events_->output = u"C:\\..\\..\\outside.prn";
  SetLastError(0);
  EXPECT_EQ(StartDocW(dc, &info), SP_ERROR);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  // Still the one call of the first document: the bad name was caught before the driver was told.
  EXPECT_EQ(CallsOf(INDEX_DrvStartDoc).size(), 1u);
}

// Part of a page: a watermark drawn by the module at the start of the page, between
// private escapes that may open the page before DrvStartPage does.
TEST_F(GdiTest, EscapesAndTextOfTheStartPageEventReachTheDriverBeforeItsStartPage) {
  HDC dc = CreateDc();
  ASSERT_TRUE(dc);
  DOCINFOW info{sizeof(DOCINFOW), u"Watermarked", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &info), 0);
  events_->action = [](const Event& e, ULONG, PVOID, ULONG, PVOID) {
    // Other events pass through, including the ESCAPE events that the ExtEscape calls below raise
    // while this callback is still running.
    if (e.event != DOCUMENTEVENT_STARTPAGE) return recording::kKeepResult;
    char out[36] = {};
    EXPECT_EQ(ExtEscape(e.dc, 5000, 0, nullptr, sizeof out, out), 1);
    SetBkMode(e.dc, TRANSPARENT);
    EXPECT_TRUE(TextOutA(e.dc, 100, 100, "DRAFT", 5));
    EXPECT_EQ(ExtEscape(e.dc, 5001, 0, nullptr, 0, nullptr), 1);
    return recording::kKeepResult;
  };
  ClearCalls();
  ASSERT_GT(StartPage(dc), 0);
  std::vector<ULONG> order;
  for (const Call& c : recorder_->calls) {
    // Drawing the text may have brushes realized on the way. Those calls are left out, as the
    // order of the others is what counts here.
    if (c.index != INDEX_DrvRealizeBrush) order.push_back(c.index);
  }
  EXPECT_EQ(order, (std::vector<ULONG>{INDEX_DrvEscape, INDEX_DrvTextOut, INDEX_DrvEscape, INDEX_DrvStartPage}));
  EXPECT_EQ(recorder_->calls.front().escape, 5000u);
  // Each escape was announced to the module first.
  int escapes = 0;
  for (const Event& e : events_->events) escapes += e.event == DOCUMENTEVENT_ESCAPE;
  EXPECT_EQ(escapes, 2);
  events_->action = nullptr;
  FinishPrinting(dc);
}

TEST_F(GdiTest, ResetDcBetweenPagesHandsTheDocumentToANewDeviceRecord) {
  HDC dc = StartPrinting();
  ASSERT_TRUE(dc);
  DEVMODEW landscape = Devmode(DMORIENT_LANDSCAPE);
  // StartPrinting leaves a page open, and that alone makes this reset fail: the same record is
  // accepted below, once EndPage has closed the page.
  EXPECT_FALSE(ResetDCW(dc, &landscape));  // not inside a page
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  ASSERT_GT(EndPage(dc), 0);
  ClearCalls();
  events_->events.clear();
  DEVMODEW theirs = Devmode(DMORIENT_LANDSCAPE);
  // Both records are landscape, so the 3 copies are what shows that the module's answer reached
  // the driver.
  theirs.dmCopies = 3;
  events_->answer.assign(reinterpret_cast<BYTE*>(&theirs), reinterpret_cast<BYTE*>(&theirs) + sizeof theirs);
  EXPECT_EQ(ResetDCW(dc, &landscape), dc);
  // The new PDEV is enabled and completed first, so that DrvResetPDEV can carry the document over
  // from the old one. Then the old surface and PDEV go, and the new surface comes last.
  EXPECT_EQ(Indexes(recorder_->calls),
            (std::vector<ULONG>{INDEX_DrvEnablePDEV, INDEX_DrvCompletePDEV, INDEX_DrvResetPDEV, INDEX_DrvDisableSurface,
                                INDEX_DrvDisablePDEV, INDEX_DrvEnableSurface}));
  EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(recorder_->calls[0].devmode.data())->dmCopies, 3);
  EXPECT_EQ(EventsSeen(), (std::vector<int>{DOCUMENTEVENT_RESETDCPRE, DOCUMENTEVENT_RESETDCPOST}));
  EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(events_->events[0].devmode.data())->dmOrientation, DMORIENT_LANDSCAPE);
  // The document goes on on the new record.
  ASSERT_GT(StartPage(dc), 0);
  FinishPrinting(dc);
  // Counts the second page; the first page's call was cleared with the rest before the reset.
  EXPECT_EQ(CallsOf(INDEX_DrvSendPage).size(), 1u);
}

TEST_F(GdiTest, AnInformationContextHasNoSurfaceButAnswersQueriesAndEscapes) {
  HDC ic = CreateIc();
  ASSERT_TRUE(ic);
  EXPECT_TRUE(CallsOf(INDEX_DrvEnableSurface).empty());
  EXPECT_TRUE(events_->events[0].informationContext);
  EXPECT_EQ(GetDeviceCaps(ic, HORZRES), 800);
  EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSY), 100);
  int code = 5008;
  // The number of the escape asked about is the input, passed by address with its size. The driver
  // itself answers, as the one DrvEscape shows.
  EXPECT_EQ(ExtEscape(ic, QUERYESCSUPPORT, sizeof code, reinterpret_cast<LPCSTR>(&code), 0, nullptr), 1);
  EXPECT_EQ(CallsOf(INDEX_DrvEscape).size(), 1u);
  // There is no surface to draw on, so the call fails with the invalid handle error, although the
  // same handle has just answered queries.
  EXPECT_FALSE(Rectangle(ic, 0, 0, 10, 10));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  DOCINFOW info{sizeof(DOCINFOW), u"No", nullptr, nullptr, 0};
  EXPECT_EQ(StartDocW(ic, &info), SP_ERROR);
  EXPECT_TRUE(DrawingCalls().empty());
}

TEST_F(GdiTest, AFailedEnableLeavesNothingAndKeepsTheDriversError) {
  Device().failEnablePdev = true;
  Device().failError = 1234;
  EXPECT_FALSE(CreateDc());
  // The error the driver set must still be there after the failed creation has been cleaned up.
  EXPECT_EQ(GetLastError(), 1234u);
  Device().failEnablePdev = false;
  Device().failEnableSurface = true;
  Device().failError = 4321;
  ClearCalls();
  EXPECT_FALSE(CreateDc());
  EXPECT_EQ(GetLastError(), 4321u);
  // The PDEV had been enabled, so it is disabled again. No DrvDisableSurface appears, because no
  // surface came into being.
  EXPECT_EQ(Indexes(recorder_->calls), (std::vector<ULONG>{INDEX_DrvEnablePDEV, INDEX_DrvCompletePDEV,
                                                           INDEX_DrvEnableSurface, INDEX_DrvDisablePDEV}));
  EXPECT_EQ(standin::engine::LiveSurfaces(), 0);
}

// A document that cannot start leaves no job: not when its output file cannot be made,
// nor when the driver refuses DrvStartDoc (its error is kept).
TEST_F(GdiTest, ADocumentThatCannotStartLeavesNoJob) {
  HDC dc = CreateDc();
  ASSERT_TRUE(dc);
  DOCINFOW info{sizeof(DOCINFOW), u"Nowhere", u"C:\\NO SUCH FOLDER\\out.prn", nullptr, 0};
  EXPECT_EQ(StartDocW(dc, &info), SP_ERROR);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
  // The output file is tried before the driver is told, so a bad path leads to no DrvStartDoc.
  EXPECT_TRUE(CallsOf(INDEX_DrvStartDoc).empty());
  EXPECT_TRUE(standin::spooler::ListJobs(printer_).empty());

  Device().failStartDoc = true;
  Device().failError = 1234;
  // With no file named, the driver's refusal is the one cause of failure left.
  info.lpszOutput = nullptr;
  EXPECT_EQ(StartDocW(dc, &info), SP_ERROR);
  EXPECT_EQ(GetLastError(), 1234u);
  EXPECT_EQ(CallsOf(INDEX_DrvStartDoc).size(), 1u);
  EXPECT_TRUE(standin::spooler::ListJobs(printer_).empty());

  // The context is still good for a document.
  Device().failStartDoc = false;
  EXPECT_GT(StartDocW(dc, &info), 0);
  EXPECT_EQ(standin::spooler::ListJobs(printer_).size(), 1u);
  EXPECT_GT(EndDoc(dc), 0);
}

// The old document escapes are the graphics interface's own: pages start with the first
// drawing after NEWFRAME.
TEST_F(GdiTest, TheOldDocumentEscapesPrintPages) {
  HDC dc = CreateDc();
  ASSERT_TRUE(dc);
  int asked = NEWFRAME;
  EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, sizeof asked, reinterpret_cast<LPCSTR>(&asked), nullptr), 1);
  EXPECT_TRUE(CallsOf(INDEX_DrvEscape).empty());
  // The input length of 3 is the length of the name, which reaches the driver as the document's
  // name.
  EXPECT_GT(Escape(dc, STARTDOC, 3, "Old", nullptr), 0);
  // No page is open yet, so this drawing starts one. NEWFRAME ends it, the second rectangle starts
  // the next, and ENDDOC after the second NEWFRAME adds no page: two starts and two sends.
  EXPECT_TRUE(Rectangle(dc, 10, 10, 50, 50));
  EXPECT_EQ(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 1);
  EXPECT_TRUE(Rectangle(dc, 10, 10, 50, 50));
  EXPECT_EQ(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 1);
  EXPECT_EQ(Escape(dc, ENDDOC, 0, nullptr, nullptr), 1);
  EXPECT_EQ(CallsOf(INDEX_DrvStartPage).size(), 2u);
  EXPECT_EQ(CallsOf(INDEX_DrvSendPage).size(), 2u);
  EXPECT_EQ(CallsOf(INDEX_DrvStartDoc)[0]->docName, u"Old");
  POINT size{}, offset{};
  EXPECT_EQ(Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &size), 1);
  EXPECT_EQ(Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &offset), 1);
  EXPECT_EQ(size.x, GetDeviceCaps(dc, PHYSICALWIDTH));
  EXPECT_EQ(size.y, GetDeviceCaps(dc, PHYSICALHEIGHT));
  EXPECT_EQ(offset.x, GetDeviceCaps(dc, PHYSICALOFFSETX));
  // The page size and offset, like the document escapes before them, were answered without asking
  // the driver.
  EXPECT_TRUE(CallsOf(INDEX_DrvEscape).empty());
  EXPECT_EQ(DrawEscape(dc, 1, 0, nullptr), 0);
}

TEST_F(GdiTest, ExtEscapeHandsItsArgumentsToTheDriverAfterTheEscapeEvent) {
  HDC dc = CreateDc();
  ASSERT_TRUE(dc);
  char in[] = {1, 2, 3};
  char out[8] = {};
  EXPECT_EQ(ExtEscape(dc, 5012, sizeof in, in, sizeof out, out), 1);
  ASSERT_EQ(CallsOf(INDEX_DrvEscape).size(), 1u);
  EXPECT_EQ(CallsOf(INDEX_DrvEscape)[0]->escape, 5012u);
  EXPECT_EQ(CallsOf(INDEX_DrvEscape)[0]->input, (std::vector<BYTE>{1, 2, 3}));
  const Event& e = events_->events.back();
  EXPECT_EQ(e.event, DOCUMENTEVENT_ESCAPE);
  EXPECT_EQ(e.escape, 5012);
  EXPECT_EQ(e.escapeInput, (std::vector<BYTE>{1, 2, 3}));
  // Sizes that cannot be: no event, no driver call.
  size_t before = events_->events.size();
  // A negative length, a length without a buffer and an output block of 2 bytes said to hold 16
  // are turned down before the event is raised, so the counts of events and driver calls stay as
  // they were.
  EXPECT_EQ(ExtEscape(dc, 5012, -1, in, 0, nullptr), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(ExtEscape(dc, 5012, 4, nullptr, 0, nullptr), 0);
  void* small = GlobalAlloc(GMEM_FIXED, 2);
  EXPECT_EQ(ExtEscape(dc, 5012, 0, nullptr, 16, static_cast<LPSTR>(small)), 0);
  GlobalFree(small);
  EXPECT_EQ(events_->events.size(), before);
  EXPECT_EQ(CallsOf(INDEX_DrvEscape).size(), 1u);
}

TEST_F(GdiTest, GetDeviceCapsAnswersFromTheDevicesRecordsAndSaysWhenItBands) {
  HDC dc = CreateDc();
  ASSERT_TRUE(dc);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 800);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 1000);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 850);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), 25);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 24);
  EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_BANDING, 0);
  DeleteDC(dc);
  // Set between the two contexts, so the second is made on a banding device and reports
  // RC_BANDING. Its height is still the full page of 1000 rows, not that of one band.
  Device().bands = 3;
  dc = CreateDc();
  ASSERT_TRUE(dc);
  EXPECT_NE(GetDeviceCaps(dc, RASTERCAPS) & RC_BANDING, 0);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 1000);
}

}  // namespace
}  // namespace zbtest
