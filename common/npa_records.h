// The answer of the network-printer query library ZBQRN4BJ (GetDrvNPAData): what a
// printer on the network reports of its installed options. Only the fields below are
// read; every address is 32 bits and every name an ANSI text that the library owns until
// FreeDrvNPAData.
#pragma once

#include <win/base.h>

#include <cstddef>

#pragma pack(push, 1)

struct NpaTray {
  DWORD reserved0;
  DWORD capacity;  // sheets
  const char* name;
  BYTE reserved12[52];
};

struct NpaBin {
  WORD reserved0;
  WORD type;  // kNpaFinisherBinType marks the finisher bin
  DWORD reserved4;
  const char* name;
  const char* userName;  // given on the printer, in the printer's code page
  BYTE reserved16[84];
};

struct NpaPaperType {
  DWORD reserved0;
  const char* name;  // in the printer's code page
  WORD number;       // the printer's paper-type number
  BYTE reserved10[22];
};

struct NpaAnswer {
  DWORD reserved0;
  BYTE duplex;  // 4: a duplex unit is installed
  BYTE reserved5[23];
  WORD memoryMB;  // 28
  BYTE reserved30[34];
  DWORD option1;  // 64
  DWORD reserved68;
  DWORD option2;  // 72
  BYTE reserved76[52];
  DWORD trayCount;  // 128
  NpaTray* trays;
  DWORD binCount;  // 136
  NpaBin* bins;
  DWORD paperTypeCount;  // 144
  NpaPaperType* paperTypes;
};

#pragma pack(pop)

static_assert(sizeof(NpaTray) == 64 && offsetof(NpaTray, name) == 8);
static_assert(sizeof(NpaBin) == 100 && offsetof(NpaBin, type) == 2 && offsetof(NpaBin, userName) == 12);
static_assert(sizeof(NpaPaperType) == 32 && offsetof(NpaPaperType, number) == 8);
static_assert(offsetof(NpaAnswer, memoryMB) == 28 && offsetof(NpaAnswer, option1) == 64 &&
              offsetof(NpaAnswer, option2) == 72 && offsetof(NpaAnswer, trayCount) == 128 &&
              offsetof(NpaAnswer, bins) == 140 && offsetof(NpaAnswer, paperTypes) == 148 &&
              sizeof(NpaAnswer) == 152);

inline constexpr WORD kNpaFinisherBinType = 7204;
inline constexpr DWORD kNpaProbe = 1;
inline constexpr DWORD kNpaQuery = 510;
inline constexpr DWORD kNpaLastArgument = 2;

typedef DWORD(WINAPI* PFN_GetDrvNPAData)(const char* printerName, const char* port, DWORD request,
                                         NpaAnswer** answer, DWORD two);
typedef void(WINAPI* PFN_FreeDrvNPAData)(NpaAnswer* answer);
