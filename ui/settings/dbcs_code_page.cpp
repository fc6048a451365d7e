/*
 * Tests the system's ANSI code page against the four double-byte ones, giving callers a flag and a
 * code page in one value.
 */
#include <ui/settings/dbcs_code_page.h>

#include <win/kernel.h>

UINT GetDbcsCodePage() {
  UINT cp = LOWORD(GetACP());
  return (cp == 932 || cp == 936 || cp == 949 || cp == 950) ? cp : 0;
}
