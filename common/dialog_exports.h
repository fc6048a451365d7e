// The exports of the dialog library ZBQRN4DU that the interface library looks up by
// name, as function types, so that both sides are compiled against one signature.
#pragma once

#include <common/xlated_request.h>
#include <win/base.h>

// The string id, in the language library, of the name of a paper source's tray (the
// source code of a paper-source entry); 0 for a code without a name.
typedef WORD(WINAPI* PFN_GetTrayID)(WORD sourceCode);

struct SheetState;
struct SettingsBlockHeader;

// The model's DialogPageList (resource type 281, id = model word w35 + 1): the template
// ids, in the language library, of the pages of the two sheets; 0 leaves a page out.
// Words 0 to 9 the document sheet's pages (Setup, Paper, Graphics, Font, Overlay, Colour,
// Advanced colour, Configurations, Web access, About), words 10 to 12 the printer sheet's
// (Device options, User customisation, About), words 13 to 15 are 0.
inline constexpr int kDocumentPageSlots = 10;
inline constexpr int kPrinterPageSlots = 3;
inline constexpr int kPrinterPageFirst = 10;
struct DialogPageList {
  WORD templates[16];
};
static_assert(sizeof(DialogPageList) == 32);

// Adds the pages of a sheet through the SheetState's common-UI callback: the sheet, its
// working settings block (not read), the page list by value, the sheet kind (10 document,
// 3 printer: the number of page slots to walk) and the printer. 0 when every page
// offered was accepted.
typedef DWORD(WINAPI* PFN_DialogControl)(SheetState* sheet, SettingsBlockHeader* settings, DialogPageList pages,
                                        DWORD sheetKind, HANDLE printer);
