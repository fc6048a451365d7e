// Printer contexts and documents: creation through the printer's driver and its
// configuration module's events, in order and with their inputs, information contexts,
// deletion inside an event, ResetDC, and the document calls the driver receives.
#include "gdi_fixture.h"

#include <standin/engine.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <win/memory.h>

#include <cstring>

namespace zbtest {
namespace {

using recording::Call;
using recording::Event;

std::vector<ULONG> Indexes(const std::vector<Call>& calls) {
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

  EXPECT_EQ(Indexes(recorder_->calls),
            (std::vector<ULONG>{INDEX_DrvEnablePDEV, INDEX_DrvCompletePDEV, INDEX_DrvEnableSurface, INDEX_DrvStartDoc,
                                INDEX_DrvStartPage, INDEX_DrvSendPage, INDEX_DrvStartPage, INDEX_DrvSendPage,
                                INDEX_DrvEndDoc, INDEX_DrvDisableSurface, INDEX_DrvDisablePDEV}));
  EXPECT_EQ(EventsSeen(),
            (std::vector<int>{DOCUMENTEVENT_CREATEDCPRE, DOCUMENTEVENT_CREATEDCPOST, DOCUMENTEVENT_STARTDOC,
                              DOCUMENTEVENT_STARTDOCPOST, DOCUMENTEVENT_STARTPAGE, DOCUMENTEVENT_ENDPAGE,
                              DOCUMENTEVENT_STARTPAGE, DOCUMENTEVENT_ENDPAGE, DOCUMENTEVENT_ENDDOC,
                              DOCUMENTEVENT_ENDDOCPOST, DOCUMENTEVENT_DELETEDC}));
  const Call& start = *CallsOf(INDEX_DrvStartDoc)[0];
  EXPECT_EQ(start.docName, u"Letter");
  EXPECT_EQ(start.jobId, DWORD(job));
  EXPECT_EQ(events_->events[3].jobId, DWORD(job));
  auto stored = standin::spooler::FindJob(DWORD(job));
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->complete);
  EXPECT_EQ(stored->document, "Letter");
}

}  // namespace
}  // namespace zbtest
