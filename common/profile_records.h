// Profiles: the request that the dialog library's configurations page hands to the
// interface library's CallBackAccess (operations 26 to 33), and the records that cross
// into the outside profile library ZBQRN4PU. Every text field is the address of an ANSI
// string; every address is 32 bits. The profile library's entries each take the one
// record and answer 0 on success.
#pragma once

#include <win/base.h>

#include <cstddef>

struct SettingsBlockHeader;

// Profile kinds: the two built-ins, and the personal ones of an administrator (9) and
// of a user (10). An enumeration's kind is a mask of kProfileMask*.
inline constexpr DWORD kProfileBuiltIn = 4;
inline constexpr DWORD kProfilePersonal = 8;
inline constexpr DWORD kProfileAdministrator = 9;
inline constexpr DWORD kProfileUser = 10;
inline constexpr DWORD kProfileMaskAdministrator = 1;
inline constexpr DWORD kProfileMaskUser = 2;
inline constexpr DWORD kProfileMaskBuiltIn = 4;
// Subtypes of the built-ins (the first DWORD of the identity).
inline constexpr DWORD kProfileFactory = 1;
inline constexpr DWORD kProfileInstalled = 2;

// Results of the profile operations besides the library's own.
inline constexpr DWORD kProfileOk = 0;
inline constexpr DWORD kProfileUnavailable = 3;  // no printer information, memory, library or entry
inline constexpr DWORD kProfileNoReader = 11;    // GetPerProf missing (after a warning box)
inline constexpr DWORD kProfileNoData = 34;      // the settings gave no configuration data

inline constexpr WORD kProfileRequestSize = 36;
inline constexpr DWORD kProfileNameChars = 128;  // the built-ins' display names, with the NUL

#pragma pack(push, 1)

struct ProfileIdentity {
  DWORD subtype;
  DWORD id[3];
};

// The in record of operations 26 to 33.
struct ProfileRequest {
  WORD size;  // kProfileRequestSize
  WORD zero;
  SettingsBlockHeader* settings;  // the sheet's working block
  DWORD kind;                     // a kind, or for operation 32 the mask
  ProfileIdentity identity;       // operation 29 receives the new identity here
  DWORD argument1;                // the name text for operations 29 and 33
  DWORD argument2;
};

// One profile as an enumeration callback sees it.
struct ProfileDescription {
  DWORD size;  // 96
  DWORD version;
  DWORD kind;
  ProfileIdentity identity;
  DWORD constants[5];  // 128, 1, 2, 7, 5
  DWORD zero48[2];
  const char* versionText;  // "1.0"
  DWORD format;             // 0x10001
  DWORD zero64;
  const char* printerName;
  DWORD zero72[2];
  const char* displayName;
  DWORD zero84[3];
};

typedef DWORD(WINAPI* PFN_ProfileEnumCallback)(DWORD context, const ProfileDescription* profile);

// The out record of operation 32.
struct ProfileEnumOut {
  WORD result;
  WORD notRead;
  PFN_ProfileEnumCallback callback;
  DWORD context;
};

struct WritePerProfileRequest {
  DWORD size;  // 92
  DWORD version;
  DWORD kind;
  ProfileIdentity identity;  // returned by the library
  DWORD constants[5];
  DWORD zero48[2];
  const char* versionText;
  const BYTE* data;
  DWORD format;
  DWORD dataSize;
  const char* printerName;
  const char* driverName;
  const char* modelName;
  DWORD argument1;
  DWORD argument2;
};

struct ChangePerProfRequest {
  DWORD size;  // 140
  DWORD version;
  const char* printerName;
  DWORD two;
  DWORD kind;
  ProfileIdentity identity;
  DWORD argument1;  // operation 30
  DWORD mask;       // kChangeSettings or kChangeAttributes
  DWORD zero44[6];
  DWORD constants[5];
  DWORD zero88[2];
  const char* versionText;
  DWORD format;  // 0x10001 with data, else 0
  const BYTE* data;
  DWORD dataSize;
  const char* printerName2;
  const char* driverName;
  const char* modelName;
  DWORD attributes;  // operation 33: the new name text
  DWORD zero128[3];
};

struct GetPerProfRequest {
  DWORD size;  // 44
  DWORD version;
  const char* printerName;
  DWORD kind;
  ProfileIdentity identity;
  DWORD argument1;
  BYTE* buffer;    // null to ask the size
  DWORD dataSize;  // returned
};

struct DeletePerProfRequest {
  DWORD size;  // 40
  DWORD version;
  DWORD two;
  const char* printerName;
  DWORD kind;  // with bit 3 set
  ProfileIdentity identity;
  DWORD argument1;
};

struct EnumPerProfsRequest {
  DWORD size;  // 24
  DWORD version;
  const char* printerName;
  DWORD kind;  // 9 or 10
  PFN_ProfileEnumCallback callback;
  DWORD context;
};

struct EnumSpecificPerProfRequest {
  DWORD size;  // 44
  DWORD version;
  const char* printerName;
  DWORD kind;
  ProfileIdentity identity;
  DWORD argument1;
  PFN_ProfileEnumCallback callback;
  DWORD context;
};

// The configurations page's two direct calls.
struct MaxPerProfsRequest {
  DWORD size;  // 20
  DWORD version;
  const char* printerName;
  DWORD kind;
  DWORD reached;  // returned: non-zero when no more profiles of the kind may be made
};

struct ProfileWizardRequest {
  DWORD size;  // 32
  DWORD version;  // 2
  const char* printerName;
  const char* helpFile;  // 256 bytes
  HWND window;
  DWORD two;
  const void* devmode;  // the sheet's settings record with the working settings applied
  DWORD devmodeSize;
};

#pragma pack(pop)

static_assert(sizeof(ProfileIdentity) == 16);
static_assert(sizeof(ProfileRequest) == kProfileRequestSize && offsetof(ProfileRequest, kind) == 8 &&
              offsetof(ProfileRequest, identity) == 12 && offsetof(ProfileRequest, argument1) == 28);
static_assert(sizeof(ProfileEnumOut) == 12 && offsetof(ProfileEnumOut, callback) == 4);
static_assert(sizeof(ProfileDescription) == 96 && offsetof(ProfileDescription, constants) == 28 &&
              offsetof(ProfileDescription, versionText) == 56 && offsetof(ProfileDescription, printerName) == 68 &&
              offsetof(ProfileDescription, displayName) == 80);
static_assert(sizeof(WritePerProfileRequest) == 92 && offsetof(WritePerProfileRequest, data) == 60 &&
              offsetof(WritePerProfileRequest, dataSize) == 68 && offsetof(WritePerProfileRequest, printerName) == 72 &&
              offsetof(WritePerProfileRequest, argument2) == 88);
static_assert(sizeof(ChangePerProfRequest) == 140 && offsetof(ChangePerProfRequest, identity) == 20 &&
              offsetof(ChangePerProfRequest, mask) == 40 && offsetof(ChangePerProfRequest, constants) == 68 &&
              offsetof(ChangePerProfRequest, versionText) == 96 && offsetof(ChangePerProfRequest, data) == 104 &&
              offsetof(ChangePerProfRequest, printerName2) == 112 &&
              offsetof(ChangePerProfRequest, attributes) == 124);
static_assert(sizeof(GetPerProfRequest) == 44 && offsetof(GetPerProfRequest, identity) == 16 &&
              offsetof(GetPerProfRequest, buffer) == 36);
static_assert(sizeof(DeletePerProfRequest) == 40 && offsetof(DeletePerProfRequest, identity) == 20);
static_assert(sizeof(EnumPerProfsRequest) == 24);
static_assert(sizeof(EnumSpecificPerProfRequest) == 44 && offsetof(EnumSpecificPerProfRequest, callback) == 36);
static_assert(sizeof(MaxPerProfsRequest) == 20);
static_assert(sizeof(ProfileWizardRequest) == 32);

// The constant words of the library's records.
inline constexpr DWORD kProfileRecordConstants[5] = {128, 1, 2, 7, 5};
inline constexpr DWORD kProfileFormat = 0x10001;
inline constexpr char kProfileVersionText[] = "1.0";
inline constexpr DWORD kChangeSettings = 0x1FFC;
inline constexpr DWORD kChangeAttributes = 0x3C7C;

typedef DWORD(WINAPI* PFN_WritePerProfile)(WritePerProfileRequest* request);
typedef DWORD(WINAPI* PFN_ChangePerProf)(ChangePerProfRequest* request);
typedef DWORD(WINAPI* PFN_GetPerProf)(GetPerProfRequest* request);
typedef DWORD(WINAPI* PFN_DeletePerProf)(DeletePerProfRequest* request);
typedef DWORD(WINAPI* PFN_EnumPerProfs)(EnumPerProfsRequest* request);
typedef DWORD(WINAPI* PFN_EnumSpecificPerProf)(EnumSpecificPerProfRequest* request);
typedef DWORD(WINAPI* PFN_DoesMaxPerProfsExist)(MaxPerProfsRequest* request);
typedef DWORD(WINAPI* PFN_DrvProfileWizard)(ProfileWizardRequest* request);
