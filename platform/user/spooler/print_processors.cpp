// The spooler's hand-over of an ended job to the printer's print processor: a processor
// other than the built-in one is loaded from its file in the print-processor folder and
// runs the job through its three entries, as the spooler's own worker does.
#include <standin/spooler_setup.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <win/kernel.h>
#include <win/spooler.h>

#include <strings.h>

#include <string>

namespace standin::spooler {

namespace {

std::u16string Wide(const std::string& text) {
  std::u16string out;
  DecodeCodePage(65001, text, out);
  return out;
}

}  // namespace

bool ProcessEndedJob(DWORD jobId) {
  auto job = FindJob(jobId);
  if (!job) return false;
  auto printer = FindPrinter(job->printer);
  if (!printer || strcasecmp(printer->printProcessor.c_str(), "WinPrint") == 0) return true;
  auto processor = FindPrintProcessor(printer->printProcessor, "");
  if (!processor || processor->file.empty()) return false;
  std::u16string file = Wide(processor->file);
  HMODULE module = LoadLibraryW(reinterpret_cast<LPCWSTR>(file.c_str()));
  if (!module) {
    FailJob(jobId, GetLastError());
    return false;
  }
  using Open = HANDLE(WINAPI*)(LPWSTR, PRINTPROCESSOROPENDATA*);
  using Print = BOOL(WINAPI*)(HANDLE, LPWSTR);
  using Close = BOOL(WINAPI*)(HANDLE);
  auto open = reinterpret_cast<Open>(GetProcAddress(module, "OpenPrintProcessor"));
  auto print = reinterpret_cast<Print>(GetProcAddress(module, "PrintDocumentOnPrintProcessor"));
  auto close = reinterpret_cast<Close>(GetProcAddress(module, "ClosePrintProcessor"));
  bool ok = false;
  DWORD error = ERROR_PROC_NOT_FOUND;
  if (open && print && close) {
    std::u16string name = Wide(printer->name), document = Wide(job->document), datatype = Wide(job->datatype);
    PRINTPROCESSOROPENDATA data{};
    data.pDevMode = printer->devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(printer->devmode.data());
    data.pDatatype = reinterpret_cast<LPWSTR>(datatype.data());
    data.pDocumentName = reinterpret_cast<LPWSTR>(document.data());
    data.JobId = jobId;
    data.pPrinterName = reinterpret_cast<LPWSTR>(name.data());
    HANDLE h = open(reinterpret_cast<LPWSTR>(name.data()), &data);
    if (h) {
      ok = print(h, reinterpret_cast<LPWSTR>(document.data())) != FALSE;
      error = ok ? 0 : GetLastError();
      close(h);
    } else {
      error = GetLastError();
    }
  }
  if (!ok) FailJob(jobId, error ? error : ERROR_INVALID_DATA);
  FreeLibrary(module);
  return ok;
}

}  // namespace standin::spooler
