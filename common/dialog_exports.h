// The exports of the dialog library ZBQRN4DU that the interface library looks up by
// name, as function types, so that both sides are compiled against one signature.
#pragma once

#include <common/xlated_request.h>
#include <win/base.h>

// The string id, in the language library, of the name of a paper source's tray (the
// source code of a paper-source entry); 0 for a code without a name.
typedef WORD(WINAPI* PFN_GetTrayID)(WORD sourceCode);
