// The print query export.
#include <ui/settings/devmode/print_query.h>

extern "C" BOOL WINAPI DevQueryPrintEx(PDEVQUERYPRINT_INFO) { return TRUE; }
