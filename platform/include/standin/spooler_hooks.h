// Fault injection for tests, in this process: hooks run before each printer-data read
// (GetPrinterDataA/W) or write (SetPrinterDataA/W) with the value's name. A hook may
// change the machine meanwhile (as another process would between two calls); a non-zero
// answer becomes the call's result, and the call then does nothing else.
#pragma once

#include <win/base.h>

#include <functional>
#include <string>

namespace standin::spooler {

using DataCallHook = std::function<DWORD(const std::string& valueName)>;

// The next `count` calls of GetPrinterDriverW fail (last error ERROR_ACCESS_DENIED, no
// size given), as a spooler that is busy would; 0 ends it.
ZB_API void FailDriverReads(int count);

// An empty hook removes the one in place.
ZB_API void SetDataReadHook(DataCallHook hook);
ZB_API void SetDataWriteHook(DataCallHook hook);

}  // namespace standin::spooler
