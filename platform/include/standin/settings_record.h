// A settings record made by the stand-in alone, for hosts that drive the graphics driver
// without the printer interface library: the record's fixed defaults, a model record with
// the given feature words, and the page formats of a paper at one resolution.
#pragma once

#include <win/base.h>

#include <string>
#include <vector>

namespace standin {

struct SettingsRecordOptions {
  std::string driverName = "Zembrik Laser";
  std::string printerName = "Zembrik Laser";
  short resolution = 600;
  unsigned char language = 1;  // pdLanguage
  short orientation = 1;
  short paperSize = 1;          // Letter
  double paperWidthInches = 8.5;
  double paperHeightInches = 11.0;
  double marginInches = 0.25;
  unsigned short memoryMB = 8;
};

// A full 1256-byte record (markers, versions and checksum set).
ZB_API std::vector<BYTE> MakeSettingsRecord(const SettingsRecordOptions& options = {});

}  // namespace standin
