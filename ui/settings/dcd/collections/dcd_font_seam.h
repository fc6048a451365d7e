// What the font-file converters of the driver-configuration data ask of the printer's
// installed soft-font and cartridge metrics files.
#pragma once

#include <win/base.h>

#include <string>
#include <vector>

inline constexpr WORD kDcdSoftFontSource = 1;
inline constexpr WORD kDcdCartridgeSource = 2;

struct DcdFontFile {
  WORD source;  // kDcdSoftFontSource or kDcdCartridgeSource
  std::string path;
  std::string secondName;  // empty for cartridges
  WORD fontKind;           // 0 when none
};

// The installed files, soft fonts first.
std::vector<DcdFontFile> ListDcdFontFiles(const char* printerName, HANDLE printer);

// Installs the metrics file at `path` (read now and copied into the printer's file) when
// it reads as a metrics file of its source's kind; a file that cannot be read, or is no
// such file, changes nothing, so that an installed record of that path keeps its copy.
// `secondName` and `fontKind` only when given (null, 0). 1 when installed.
WORD AddDcdFontFile(const char* printerName, HANDLE printer, WORD source, const char* path, const char* secondName,
                    WORD fontKind);
