// The export DrvDocumentEvent: what the graphics interface tells the interface library
// around each step of a print job on a device context of this driver.
#include <ui/front/events/document_events.h>
#include <ui/front/events/job_companions.h>
#include <win/document_event.h>

namespace {

// The address the post-events get: of the slot the pre-event filled.
DriverDevmode* TakeAnswered(ULONG inSize, PVOID in) {
  // Null both for a block too small to hold a pointer and for an empty slot; AfterCreate tells the
  // two apart by its own check.
  if (!in || inSize < sizeof(DriverDevmode*)) return nullptr;
  DriverDevmode** slot = static_cast<DriverDevmode**>(in);
  DriverDevmode* devmode = *slot;
  return devmode;
}

// Ends what PrepareJobDevmode began in the matching pre-event. A malformed block is a failure,
// while an empty slot is a success with nothing to do.
int AfterCreate(HANDLE printer, HDC dc, ULONG inSize, PVOID in, bool reset) {
  if (!in || inSize < sizeof(DriverDevmode*)) return DOCUMENTEVENT_FAILURE;
  DriverDevmode* devmode = TakeAnswered(inSize, in);
  if (devmode) {
    if (CheckDriverVersion(printer, dc, devmode)) {
      SendFontFamilies(dc);
      // The settings block goes out after a reset but not after a create, and needs the devmode
      // before it is freed below.
      if (reset) SendSettingsBlock(printer, dc, *devmode, true);
    }
    // Freed whether or not the version check passed. The slot is then cleared so that the freed
    // address is not left in it.
    FreeJobDevmode(devmode);
    *static_cast<DriverDevmode**>(in) = nullptr;
  }
  return DOCUMENTEVENT_SUCCESS;
}

}  // namespace

extern "C" ZB_API int WINAPI DrvDocumentEvent(HANDLE printer, HDC dc, int event, ULONG inSize, PVOID in,
                                              ULONG outSize, PVOID out) {
  switch (event) {
    case DOCUMENTEVENT_CREATEDCPRE: {
      if (!in || inSize < sizeof(DOCEVENT_CREATEDCPRE) || !out || outSize < sizeof(DriverDevmode*))
        return DOCUMENTEVENT_FAILURE;
      const auto* pre = static_cast<const DOCEVENT_CREATEDCPRE*>(in);
      // The devmode's address is handed over through out and comes back as in at the post-event,
      // where AfterCreate frees it.
      return PrepareJobDevmode(printer, static_cast<DriverDevmode**>(out), pre->pszDevice, pre->pdm);
    }
    case DOCUMENTEVENT_RESETDCPRE: {
      if (!in || inSize < sizeof(DEVMODEW*) || !out || outSize < sizeof(DriverDevmode*))
        return DOCUMENTEVENT_FAILURE;
      // A reset brings the address of a devmode pointer and no device name, hence the null.
      return PrepareJobDevmode(printer, static_cast<DriverDevmode**>(out), nullptr, *static_cast<DEVMODEW**>(in));
    }
    case DOCUMENTEVENT_CREATEDCPOST:
      return AfterCreate(printer, dc, inSize, in, false);
    case DOCUMENTEVENT_RESETDCPOST:
      return AfterCreate(printer, dc, inSize, in, true);
    case DOCUMENTEVENT_STARTDOC:
      // The address of the DOCINFOW pointer is passed on, not the structure, so the callee is able
      // to exchange it.
      if (in && inSize >= sizeof(DOCINFOW*)) SetUpNetworkConversion(printer, dc, static_cast<DOCINFOW**>(in));
      return DOCUMENTEVENT_SUCCESS;
    case DOCUMENTEVENT_STARTDOCPOST:
      // Runs even when no job number came with the event; the monitor and the companion program
      // need the number and are skipped without it.
      RestoreOutputName(printer, dc);
      if (in && inSize >= sizeof(DWORD)) {
        DWORD job = *static_cast<DWORD*>(in);
        StartStatusMonitor(printer, job);
        StartCompanionProgram(printer, job);
      }
      return DOCUMENTEVENT_SUCCESS;
    case DOCUMENTEVENT_STARTPAGE:
      return StartPageEvent(printer, dc);
    case DOCUMENTEVENT_ENDPAGE:
      return EndPageEvent(printer, dc);
    case DOCUMENTEVENT_ENDDOC:
      return EndDocEvent(printer, dc);
    case DOCUMENTEVENT_DELETEDC:
      return DOCUMENTEVENT_SUCCESS;
    case DOCUMENTEVENT_ESCAPE: {
      if (!in || inSize < sizeof(DOCEVENT_ESCAPE)) return DOCUMENTEVENT_SUCCESS;
      const auto* escape = static_cast<const DOCEVENT_ESCAPE*>(in);
      // Other escapes, like a block too short to read, are answered with success and left alone.
      if (ULONG(escape->iEscape) == kEscStoreDevmode)
        StoreCurrentDevmode(printer, escape->cjInput, escape->pvInData);
      return DOCUMENTEVENT_SUCCESS;
    }
    case DOCUMENTEVENT_ENDDOCPOST:
      // The conversion runs before the instructions are shown, and the event's result is that of
      // the instructions.
      RunNetworkConversion(printer, dc);
      return ShowManualDuplexInstructions(printer, dc);
    default:
      return DOCUMENTEVENT_UNSUPPORTED;
  }
}
