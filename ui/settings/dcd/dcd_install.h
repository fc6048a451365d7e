// The install-time configuration of a printer: a configuration file registered for it
// (in the registry under SOFTWARE\Zembrik\DrvCfg\<printer>, or through the printer data
// values PWConfigFlag, PWConfigName and PWConfigFile), read through the outside profile
// library ZBQRN4PU and applied when the printer's model defaults are built.
#pragma once

#include <common/devmode.h>
#include <win/base.h>

inline constexpr DWORD kDcdFileBufferSize = 260;
inline constexpr DWORD kDcdDescriptionBufferSize = 256;

// Applies the install-time configuration registered for the printer to `devmode` (the
// model defaults being built); 1 when one was applied. A registry registration is
// consumed: copied into printer data and its key deleted. Where no user can answer, no
// box is shown, and a registration that fails stays in place for a later build.
WORD ApplyPendingDcd(DriverDevmode* devmode, HANDLE printer);

// Reads a configuration file through the profile library and applies `contexts` of it;
// the result of ApplyDcdToDevmode, or -1 when the profile library or its GetDCD is
// missing and a warning was shown (0 when none could be shown).
int ApplyDcdFile(const char* caption, const char* path, const char* description, DWORD remoteInstall,
                 DWORD contexts, DriverDevmode* devmode, HANDLE printer);

// The registration of the printer named in `devmode`: 0 when its key holds both strings,
// each fitting its buffer (kDcdFileBufferSize, kDcdDescriptionBufferSize) and terminated
// there, with the outs set; 1 otherwise.
WORD ReadDrvCfgRegistration(HANDLE printer, const DriverDevmode* devmode, char* file, char* description,
                            DWORD* remoteInstall, DWORD* fileLength, DWORD* descriptionLength);
// Copies a registration into printer data; the result of the description's write (0 on
// success).
DWORD StoreDrvCfgRegistration(HANDLE printer, const char* file, const char* description);
void DeleteDrvCfgRegistration(HANDLE printer, const DriverDevmode* devmode);

// Whether a PWConfigFile text may be joined to a folder: relative, no drive, no ".."
// part and at most 260 characters.
bool IsContainedConfigPath(const char* text);
