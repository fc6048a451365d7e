// Driver-configuration data: no printer carries any yet, so nothing is applied and
// nothing is stored.
#include <ui/settings/dcd/dcd_value.h>

WORD ApplyPendingDcd(DriverDevmode*, HANDLE) { return 0; }

WORD ReadDcdValue(const char*, const char*, DriverDevmode*, HANDLE, DWORD) { return 0; }

WORD WriteDcdValue(const char*, const char*, const DriverDevmode*, HANDLE) { return 0; }
