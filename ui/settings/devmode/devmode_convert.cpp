// The size-tolerant copy of settings records and the conversion export. Sizes are
// summed in 32 bits (two u16 fields can exceed 65,535), and the copies use memmove so
// that one buffer may be both record in and record out.
#include <ui/settings/devmode/devmode_convert.h>

#include <common/devmode.h>
#include <ui/settings/devmode/devmode_merge.h>
#include <ui/settings/user_presence.h>
#include <win/kernel.h>
#include <win/printer_interface.h>
#include <win/spooler.h>

#include <cstring>

namespace {

constexpr WORD kPublicSize400 = 212;
constexpr WORD kSpecVersion400 = 0x400;

BYTE* Bytes(DEVMODEW* dm) { return reinterpret_cast<BYTE*>(dm); }
const BYTE* Bytes(const DEVMODEW* dm) { return reinterpret_cast<const BYTE*>(dm); }

DWORD DeclaredSize(const DEVMODEW* dm) { return DWORD(dm->dmSize) + dm->dmDriverExtra; }

DWORD Smaller(DWORD a, DWORD b) { return a < b ? a : b; }

}  // namespace

WORD DevmodeSpecVersion(const DEVMODEW* devmode) {
  if (!devmode) return 0;
  if (devmode->dmSize == kPublicSize400) return kSpecVersion400;
  if (devmode->dmSize == kDevmodePublicSize) return kDevmodeSpecVersion;
  return devmode->dmSpecVersion;
}

LONG ConvertDevmodeVersion(const DEVMODEW* in, DEVMODEW* out) {
  if (DevmodeSpecVersion(in) == 0 || DevmodeSpecVersion(out) == 0) return -1;
  if (in->dmSize < kMinimumConvertibleSize || out->dmSize < kMinimumConvertibleSize) return -1;

  // Everything of `in` that is used is read before `out` changes: they may be one record.
  const WORD inSize = in->dmSize, inExtra = in->dmDriverExtra;
  const WORD outSize = out->dmSize, outExtra = out->dmDriverExtra, outDriverVersion = out->dmDriverVersion;

  DWORD publicBytes = Smaller(inSize, outSize);
  memmove(out, in, publicBytes);
  out->dmDriverVersion = outDriverVersion;
  out->dmDriverExtra = outExtra;
  out->dmSize = outSize;
  out->dmSpecVersion = DevmodeSpecVersion(out);

  DWORD privateBytes = Smaller(inExtra, outExtra);
  memmove(Bytes(out) + outSize, Bytes(in) + inSize, privateBytes);
  return LONG(publicBytes + privateBytes);
}

BOOL CopyDevmodeToOutput(const DEVMODEW* source, const DEVMODEW* reference, DEVMODEW* out) {
  if (!source || !out) return FALSE;
  if (!reference) {
    memmove(out, source, DeclaredSize(source));
    return TRUE;
  }
  const DEVMODEW* publicShape = reference->dmSize < source->dmSize ? reference : source;
  const DEVMODEW* privateShape = reference->dmDriverExtra < source->dmDriverExtra ? reference : source;
  // Read before writing: `out` may be one of the two.
  WORD specVersion = publicShape->dmSpecVersion, size = publicShape->dmSize;
  WORD driverVersion = privateShape->dmDriverVersion, extra = privateShape->dmDriverExtra;
  out->dmSpecVersion = specVersion;
  out->dmSize = size;
  out->dmDriverVersion = driverVersion;
  out->dmDriverExtra = extra;
  return ConvertDevmodeVersion(source, out) > 0 ? TRUE : FALSE;
}

extern "C" BOOL WINAPI DrvConvertDevMode(LPCWSTR printerName, const DEVMODEW* in, DEVMODEW* out, LPDWORD size,
                                         DWORD mode) {
  NoUserScope noUser;  // the spooler's call: nobody sees a box
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  switch (mode) {
    case CDM_CONVERT: {
      // A room smaller than the size fields fails below whatever they hold; refusing it
      // first keeps those fields from being read outside the caller's buffer.
      if (!out || *size < kMinimumConvertibleSize || *size < DeclaredSize(out) || ConvertDevmodeVersion(in, out) <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      *size = DeclaredSize(out);
      return TRUE;
    }
    case CDM_DRIVER_DEFAULT: {
      bool fits = out && *size >= kDevmodeTotalSize;
      *size = kDevmodeTotalSize;
      if (!fits) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
      }
      HANDLE printer = nullptr;
      if (!OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, nullptr)) return FALSE;
      DWORD result = GetPrinterDevmode(printer, reinterpret_cast<DriverDevmode*>(out), nullptr, DM_OUT_BUFFER);
      ClosePrinter(printer);
      if (result & 0x8000) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}
