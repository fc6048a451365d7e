// The comparison of CStdStringList (see sorted_list.h).
#include "install/lib/text/sorted_list.h"

int CStdStringList::Compare(const CStdStr& a, const CStdStr& b) const { return a.CompareNoCase(b.c_str()); }
