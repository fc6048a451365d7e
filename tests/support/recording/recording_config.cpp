// ZBRECDA.DLL: a printer configuration module for tests. Its DrvDocumentEvent records
// every event with what it carried, answers a settings record of the test's at the create
// and reset pre-events (in a local block it frees at the post-event, as an interface
// library does), sets the test's output name at the start of a document, and then runs
// the test's action, which may call the graphics interface on the context.
#include "recorder.h"

#include <win/memory.h>

#include <cstring>
#include <set>

using namespace zbtest::recording;

namespace {

Events g_events;
std::set<void*> g_blocks;

std::vector<BYTE> RecordBytes(const DEVMODEW* devmode) {
  if (!devmode) return {};
  const BYTE* bytes = reinterpret_cast<const BYTE*>(devmode);
  return std::vector<BYTE>(bytes, bytes + devmode->dmSize + devmode->dmDriverExtra);
}

int AnswerRecord(PVOID out) {
  if (g_events.answer.empty() || !out) return g_events.preResult;
  void* block = LocalAlloc(LMEM_FIXED, g_events.answer.size());
  if (!block) return DOCUMENTEVENT_FAILURE;
  memcpy(block, g_events.answer.data(), g_events.answer.size());
  g_blocks.insert(block);
  ++g_events.liveBlocks;
  *static_cast<DEVMODEW**>(out) = static_cast<DEVMODEW*>(block);
  return g_events.preResult;
}

void FreeAnswered(PVOID in) {
  if (!in) return;
  void* block = *static_cast<DEVMODEW**>(in);
  if (block && g_blocks.erase(block)) {
    LocalFree(block);
    --g_events.liveBlocks;
  }
}

}  // namespace

ZB_EXPORT int WINAPI DrvDocumentEvent(HANDLE, HDC dc, int event, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
  Event e;
  e.event = event;
  e.dc = dc;
  e.inSize = inSize;
  int result = DOCUMENTEVENT_SUCCESS;
  switch (event) {
    case DOCUMENTEVENT_CREATEDCPRE: {
      auto* pre = static_cast<DOCEVENT_CREATEDCPRE*>(in);
      e.devmode = RecordBytes(pre->pdm);
      e.informationContext = pre->bIC;
      result = AnswerRecord(out);
      break;
    }
    case DOCUMENTEVENT_RESETDCPRE:
      e.devmode = RecordBytes(*static_cast<DEVMODEW**>(in));
      result = AnswerRecord(out);
      break;
    case DOCUMENTEVENT_CREATEDCPOST:
    case DOCUMENTEVENT_RESETDCPOST:
      FreeAnswered(in);
      break;
    case DOCUMENTEVENT_STARTDOC: {
      DOCINFOW* info = *static_cast<DOCINFOW**>(in);
      if (info && info->lpszOutput) e.output = info->lpszOutput;
      if (info && !g_events.output.empty()) info->lpszOutput = g_events.output.c_str();
      break;
    }
    case DOCUMENTEVENT_STARTDOCPOST:
      e.jobId = *static_cast<DWORD*>(in);
      break;
    case DOCUMENTEVENT_ESCAPE: {
      auto* escape = static_cast<DOCEVENT_ESCAPE*>(in);
      e.escape = escape->iEscape;
      if (escape->pvInData && escape->cjInput > 0)
        e.escapeInput.assign(static_cast<BYTE*>(escape->pvInData),
                             static_cast<BYTE*>(escape->pvInData) + escape->cjInput);
      break;
    }
    default:
      break;
  }
  g_events.events.push_back(e);
  if (g_events.action) {
    Event copy = g_events.events.back();
    int answer = g_events.action(copy, inSize, in, outSize, out);
    if (answer != kKeepResult) result = answer;
  }
  return result;
}

ZB_EXPORT Events* ZbEvents() { return &g_events; }
