// The device-font set-up: builds the DeviceFontTable of one settings record from its five
// sources, in this order: the resident fonts of the model's font list, the metrics files
// named by the printer data value "AdditionalFonts", the installed soft fonts, the
// cartridge fonts, and the fonts of the double-byte metrics file. Each font's metrics are
// scaled to the device and the font is inserted in face-name order. Both driver libraries
// build this code over their own services (font_setup_services.h).
#pragma once

#include <common/fonts/device_font_table.h>
#include <common/fonts/font_setup_services.h>

// Statuses of the build; once one is set, every later step does nothing.
inline constexpr SHORT kFontSetupOk = 0;
inline constexpr SHORT kFontSetupNoItem = -2;     // a font-list entry names no font resource
inline constexpr SHORT kFontSetupNoString = -3;   // a face name is missing, or a string did not fit
inline constexpr SHORT kFontSetupNoMemory = -4;   // memory, or a font file table could not be had
inline constexpr SHORT kFontSetupNoLock = -5;     // a block could not be locked

inline constexpr DWORD kFontSetupWorkBlockSize = 128;
// The attempts of the whole build (every source's attempts count, its last unsuccessful
// one too): at most this many plus one.
inline constexpr WORD kFontSetupAttemptLimit = 450;

// Builds into `*table` (a zero-filled block of the 1280-byte header; grown in place and
// replaced when it moves). `work` is a zero-filled block of kFontSetupWorkBlockSize bytes
// that the build frees. Result 0, or a negative status; `*tableSize` is the block's size.
SHORT BuildDeviceFontTable(FontBlock* table, DWORD* tableSize, FontBlock work, const DriverDevmode* devmode,
                           const FontSetupContext& context);

// The table of a settings record in a new block, or null when the build failed (no partial
// table is ever handed out). `work` as above; `*size` receives the block's size.
FontBlock CreateDeviceFontTable(const DriverDevmode* devmode, FontBlock work, const FontSetupContext& context,
                                DWORD* size);

// Whether the bytes of an installed file read as the metrics of a soft font, or as a
// cartridge file with at least one font, as the set-up parses them.
bool IsSoftFontMetricsFile(const BYTE* bytes, DWORD size);
bool IsCartridgeMetricsFile(const BYTE* bytes, DWORD size);

// The faces that are symbol faces whatever their metrics say (character set 2).
bool IsSymbolFaceName(const char* face);
