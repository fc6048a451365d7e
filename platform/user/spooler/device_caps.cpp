// DeviceCapabilitiesW: the question goes to the interface library of the printer's
// driver, loaded for it and freed again, with a handle of the printer.
#include <standin/driver_interface.h>
#include <standin/system.h>
#include <win/device_caps.h>
#include <win/spooler.h>

extern "C" int WINAPI DeviceCapabilitiesW(LPCWSTR device, LPCWSTR, WORD capability, LPWSTR output,
                                          const DEVMODEW* devmode) {
  HANDLE printer = nullptr;
  if (!device || !OpenPrinterW(const_cast<LPWSTR>(device), &printer, nullptr)) return -1;
  int result = -1;
  {
    standin::spooler::DriverInterface library(standin::WideToUtf8(standin::WideFrom(device)));
    auto ask =
        reinterpret_cast<PFN_DrvDeviceCapabilities>(reinterpret_cast<void*>(library.Find("DrvDeviceCapabilities")));
    if (ask) result = int(ask(printer, const_cast<LPWSTR>(device), capability, output, const_cast<DEVMODEW*>(devmode)));
  }
  ClosePrinter(printer);
  return result;
}
