// Records of the driver-configuration exchange: what outside configuration tools hand
// the interface library's configuration exports (a printer to convert, a DCD to force
// into a printer, a support query, a stored configuration to match), and the request
// with which the interface library asks the profile library's GetDCD for the DCD of a
// configuration file. Built by their callers; read and filled at these offsets.
#pragma once

#include <common/devmode.h>
#include <win/base.h>

#pragma pack(push, 1)

// ConvertPrtIntoDCD: a printer's settings record in, its DCD out.
struct DcdPrinterRecord {
  DWORD size;                 // 0: at least 1724
  DWORD level;                // 4: at least 1; set to 1
  DriverDevmode* devmode;     // 8
  DWORD devmodeSize;          // 12: at least 1256
  DWORD contexts;             // 16: what to export
  char printerName[1024];     // 20
  char modelName[512];        // 1044: out, the record's model name, zero-filled
  DWORD descriptor[7];        // 1556: out, 128, 1, 2, 7, 5, 0, 0
  char version[128];          // 1584: out, "1.0"
  BYTE* dcd;                  // 1712: out, a locked movable global block the caller frees
  DWORD dcdLength;            // 1716: out
  DWORD marker;               // 1720: out, 0x10001
};

// Cfi2DrvForceDCDIntoPrtObj: a DCD to apply to a printer and store as its settings.
struct DcdForceRecord {
  DWORD reserved0[2];         // 0
  const char* printerName;    // 8
  const char* driverName;     // 12: the driver the DCD was made for
  const DEVMODEW* devmode;    // 16: optional, merged into the printer's settings first
  DWORD reserved20;           // 20
  DWORD contexts;             // 24
  DWORD reserved28[2];        // 28
  const char* modelName;      // 36: the model it was made for; empty (or null) for any
  DWORD descriptor[3];        // 40: bit 0x80 of the first, 0x01 of the second, 0x02 of the third
  DWORD reserved52[5];        // 52
  const BYTE* dcd;            // 72
  DWORD dcdLength;            // 76
};

// EnumDrvCfgSupport: what the driver supports, for a model and optionally a printer.
// The driver name (or a model name) follows the fixed part at offset 692, ended by a NUL.
struct DcdSupportRecord {
  WORD checkPrinter;          // 0: non-zero, test the printer named at 180
  WORD reserved2;             // 2
  DWORD level;                // 4: 1, 2, 3 and above
  DWORD descriptor1[3];       // 8: out, 128, 1, 2
  char version[128];          // 20: out, "1.0"
  DWORD descriptor2[4];       // 148: out, 7, 5, 0, 0
  DWORD featureMaskA;         // 164: out
  DWORD featureMaskB;         // 168: out
  DWORD printerState;         // 172: out at level 2 and above
  DWORD makerTest;            // 176: out at level 3 and above
  char printerName[512];      // 180
};
inline constexpr DWORD kDcdSupportDriverNameOffset = 692;

// EnumSpecificDrvCfgCallBack: the caller's record and one stored configuration.
struct DcdCallerRecord {
  const DriverDevmode* devmode;  // 0
  DWORD result;                  // 4: the matching configuration's identifier
};
struct DcdConfigurationRecord {
  DWORD reserved0[2];         // 0
  DWORD descriptor[3];        // 8: tested with 0x80, 0x01, 0x02
  DWORD reserved20[6];        // 20
  DWORD identifier;           // 44
  DWORD reserved48;           // 48
  const char* driverName;     // 52
  const char* modelName;      // 56
};

// The profile library's GetDCD: called with no buffer for the length, then with one.
struct DcdFileRequest {
  DWORD size;                 // 0: 28
  DWORD version;              // 4: 1
  const char* path;           // 8: the configuration file
  const char* description;    // 12
  BYTE* buffer;               // 16: null on the first call
  DWORD length;               // 20: out on the first call, in on the second
  DWORD remoteInstall;        // 24
};

#pragma pack(pop)

static_assert(sizeof(void*) == 4);
static_assert(sizeof(DcdPrinterRecord) == 1724);
static_assert(offsetof(DcdPrinterRecord, devmode) == 8 && offsetof(DcdPrinterRecord, contexts) == 16);
static_assert(offsetof(DcdPrinterRecord, printerName) == 20 && offsetof(DcdPrinterRecord, modelName) == 1044);
static_assert(offsetof(DcdPrinterRecord, descriptor) == 1556 && offsetof(DcdPrinterRecord, version) == 1584);
static_assert(offsetof(DcdPrinterRecord, dcd) == 1712 && offsetof(DcdPrinterRecord, dcdLength) == 1716);
static_assert(offsetof(DcdPrinterRecord, marker) == 1720);
static_assert(sizeof(DcdForceRecord) == 80);
static_assert(offsetof(DcdForceRecord, printerName) == 8 && offsetof(DcdForceRecord, driverName) == 12);
static_assert(offsetof(DcdForceRecord, devmode) == 16 && offsetof(DcdForceRecord, contexts) == 24);
static_assert(offsetof(DcdForceRecord, modelName) == 36 && offsetof(DcdForceRecord, descriptor) == 40);
static_assert(offsetof(DcdForceRecord, dcd) == 72 && offsetof(DcdForceRecord, dcdLength) == 76);
static_assert(sizeof(DcdSupportRecord) == kDcdSupportDriverNameOffset);
static_assert(offsetof(DcdSupportRecord, level) == 4 && offsetof(DcdSupportRecord, version) == 20);
static_assert(offsetof(DcdSupportRecord, descriptor2) == 148 && offsetof(DcdSupportRecord, featureMaskA) == 164);
static_assert(offsetof(DcdSupportRecord, printerState) == 172 && offsetof(DcdSupportRecord, makerTest) == 176);
static_assert(offsetof(DcdSupportRecord, printerName) == 180);
static_assert(sizeof(DcdCallerRecord) == 8 && offsetof(DcdCallerRecord, result) == 4);
static_assert(sizeof(DcdConfigurationRecord) == 60);
static_assert(offsetof(DcdConfigurationRecord, descriptor) == 8 && offsetof(DcdConfigurationRecord, identifier) == 44);
static_assert(offsetof(DcdConfigurationRecord, driverName) == 52 && offsetof(DcdConfigurationRecord, modelName) == 56);
static_assert(sizeof(DcdFileRequest) == 28 && offsetof(DcdFileRequest, buffer) == 16);
static_assert(offsetof(DcdFileRequest, length) == 20 && offsetof(DcdFileRequest, remoteInstall) == 24);

// Descriptor words and version text the exports hand out, and the bits a DCD's
// descriptor words must carry to be applied.
inline constexpr DWORD kDcdDescriptorWords[7] = {128, 1, 2, 7, 5, 0, 0};
inline constexpr char kDcdVersionText[] = "1.0";
inline constexpr DWORD kDcdRecordMarker = 0x10001;
inline constexpr DWORD kDcdDescriptorBits[3] = {0x80, 0x01, 0x02};

// Results of Cfi2DrvForceDCDIntoPrtObj.
inline constexpr DWORD kDcdForceStored = 0;
inline constexpr DWORD kDcdForceBadArgument = 1;  // no printer name, or the DCD is for another model
inline constexpr DWORD kDcdForceNoPrinter = 2;    // no memory, the printer cannot be opened or written
inline constexpr DWORD kDcdForceNothingApplied = 3;
inline constexpr DWORD kDcdForceNoSettings = 14;  // the printer's settings could not be read

typedef DWORD(WINAPI* PFN_ConvertPrtIntoDCD)(DcdPrinterRecord* record);
typedef DWORD(WINAPI* PFN_Cfi2DrvForceDCDIntoPrtObj)(const DcdForceRecord* record);
typedef DWORD(WINAPI* PFN_EnumDrvCfgSupport)(DcdSupportRecord* record);
typedef DWORD(WINAPI* PFN_EnumSpecificDrvCfgCallBack)(DcdCallerRecord* caller, const DcdConfigurationRecord* config);
typedef DWORD(WINAPI* PFN_GetDCD)(DcdFileRequest* request);
