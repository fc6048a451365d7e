/*
 * Loads the driver's interface library, opens its property sheet in a host of its own and lends
 * the sheet's state to a function, which must not keep the state or the callback: the sheet is
 * destroyed and the library released before the return.
 */
#include "platform/host/document_sheet.h"

#include <standin/system.h>
#include <win/compstui.h>
#include <win/document_properties.h>
#include <win/kernel.h>
#include <win/printer_interface.h>

#include "ui/front/sheet_host.h"

bool WithDocumentSheet(HANDLE printer, const std::string& printerName,
                       const std::function<bool(SheetState*, PFN_CallBackAccess)>& use) {
  HMODULE library = LoadLibraryA((std::string(standin::kDriverFolder) + "\\ZBQRN4DA.DLL").c_str());
  auto sheets = library ? reinterpret_cast<PFNPROPSHEETUI>(
                              reinterpret_cast<void*>(GetProcAddress(library, "DrvDocumentPropertySheets")))
                        : nullptr;
  auto access = library ? reinterpret_cast<PFN_CallBackAccess>(
                              reinterpret_cast<void*>(GetProcAddress(library, "CallBackAccess")))
                        : nullptr;
  bool ok = sheets && access;
  if (ok) {
    std::u16string device = standin::Utf8ToWide(printerName);
    DOCUMENTPROPERTYHEADER header{};
    header.cbSize = sizeof header;
    header.hPrinter = printer;
    header.pszPrinterName = device.data();
    header.fMode = DM_PROMPT;
    zbtest::SheetHost host(sheets, LPARAM(&header), access);
    // `use` runs only after Open answered 1, but Destroy runs either way, while the library
    // holding the sheet's code is still loaded.
    ok = host.Open() == 1 && use(host.State(), access);
    host.Destroy();
  }
  if (library) FreeLibrary(library);
  return ok;
}
