// Media types of the automatic tray (its paper-type list), by which custom forms carry
// their media type in driver-configuration data.
#pragma once

#include <common/devmode.h>

// The DCD media code of media id `mediaId`; 0 when the model has no such list or entry,
// or the entry's media code has no DCD code.
DWORD GetMediaTypeCode(const DriverDevmode* devmode, WORD mediaId);
// The media id of a DCD media code: 1 and `*mediaId` set when found, else 0.
WORD FindMediaTypeByCode(const DriverDevmode* devmode, DWORD code, WORD* mediaId);
