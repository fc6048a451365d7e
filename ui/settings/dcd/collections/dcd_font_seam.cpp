// The installed font files as the driver-configuration data sees them. The printer keeps
// no installed font files yet: nothing is listed and nothing is installed.
#include <ui/settings/dcd/collections/dcd_font_seam.h>

std::vector<DcdFontFile> ListDcdFontFiles(const char*, HANDLE) { return {}; }

WORD AddDcdFontFile(const char*, HANDLE, WORD, const char*, const char*, WORD) { return 0; }
