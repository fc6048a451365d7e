// Stand-in for the family's shared communication library ZBQRCOMM: the dialog library
// only checks that it loads from the system folder before it asks a network printer
// anything, so it exports nothing of use.
#include <win/base.h>

ZB_EXPORT DWORD WINAPI ZbqrCommVersion() { return 1; }
