// OSInfo: which Windows the post-install program runs on, read from the registry: the
// 9x family's version number or the NT family's current version, the service pack, and
// whether the process runs under 32-bit emulation on a 64-bit system.
#pragma once

#include <cstdint>

class OSInfo {
 public:
  // Version codes.
  static constexpr int32_t kUnknown = -1;
  static constexpr int32_t kWin95 = 0;
  static constexpr int32_t kWin98 = 1;
  static constexpr int32_t kWin98SE = 2;
  static constexpr int32_t kWinMe = 3;
  static constexpr int32_t kWinNT4 = 4;
  static constexpr int32_t kWin2000 = 5;
  static constexpr int32_t kWinServer2003 = 6;
  static constexpr int32_t kWinXP = 7;
  static constexpr int32_t kNT6 = 9;  // code 8 is not produced

  OSInfo();
  ~OSInfo();

  void initialize();

  int32_t GetVersionCode() const { return versionCode_; }
  int32_t GetServicePack() const { return servicePack_; }
  int32_t GetMajor() const { return major_; }
  int32_t GetMinor() const { return minor_; }
  bool Is9x() const { return versionCode_ >= kWin95 && versionCode_ <= kWinMe; }
  bool IsNT() const { return (versionCode_ >= kWinNT4 && versionCode_ <= kWinXP) || versionCode_ == kNT6; }
  bool IsWin2000OrLater() const {
    return (versionCode_ >= kWin2000 && versionCode_ <= kWinXP) || versionCode_ == kNT6;
  }
  bool Is64Bit() const { return is64Bit_; }

 private:
  int32_t versionCode_ = kUnknown;
  int32_t servicePack_ = 0;
  int32_t major_ = 0;
  int32_t minor_ = 0;
  bool is64Bit_ = false;
};

// Whether the current process runs under 32-bit emulation on a 64-bit system; the query
// is looked up by name in the kernel library, so a system without it answers false.
bool IsWow64();
