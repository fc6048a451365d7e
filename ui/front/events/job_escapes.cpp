/*
 * Wraps ExtEscape so that the document events can exchange typed records with the graphics driver.
 * The readers and writers go through SendPrivateEscape and turn an answer above zero into true.
 * Nothing is cached, so each call asks the driver again.
 */
#include <ui/front/events/job_escapes.h>

#include <cstring>

bool EscapeSupported(HDC dc, ULONG code) {
  DWORD asked = code, answer = 0;
  return ExtEscape(dc, int(kEscQueryEscSupport), sizeof asked, reinterpret_cast<LPCSTR>(&asked), sizeof answer,
                   reinterpret_cast<LPSTR>(&answer)) != 0;
}

int SendPrivateEscape(HDC dc, ULONG code, int inSize, const void* in, int outSize, void* out) {
  return ExtEscape(dc, int(code), inSize, static_cast<LPCSTR>(in), outSize, static_cast<LPSTR>(out));
}

bool ReadDeviceState(HDC dc, BYTE (&state)[kDeviceStateSize]) {
  memset(state, 0, sizeof state);
  return SendPrivateEscape(dc, kEscDeviceState, 0, nullptr, int(sizeof state), state) > 0;
}

WORD StatePageCounter(const BYTE (&state)[kDeviceStateSize]) {
  WORD value;
  // Copied bytewise, since a BYTE array promises no alignment for a WORD.
  memcpy(&value, state + kStatePageCounter, sizeof value);
  return value;
}

DWORD StateFlags(const BYTE (&state)[kDeviceStateSize]) {
  DWORD value;
  memcpy(&value, state + kStateFlags, sizeof value);
  return value;
}

bool ReadJobDevmode(HDC dc, DriverDevmode* out) {
  memset(out, 0, sizeof *out);
  return SendPrivateEscape(dc, kEscKeptDevmode, 0, nullptr, int(sizeof *out), out) > 0;
}

bool WriteJobDevmode(HDC dc, const DriverDevmode& devmode) {
  return SendPrivateEscape(dc, kEscKeptDevmode, int(sizeof devmode), &devmode, 0, nullptr) > 0;
}

bool DriverWantsFontList(HDC dc) {
  // Asked first: an unsupported escape ends here as false, without being sent.
  if (!EscapeSupported(dc, kEscWantsFontFamilies)) return false;
  DWORD wants = 0;
  return SendPrivateEscape(dc, kEscWantsFontFamilies, 0, nullptr, sizeof wants, &wants) > 0 && wants != 0;
}
