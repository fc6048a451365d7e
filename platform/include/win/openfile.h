// The old file interface of the kernel: OpenFile with its open styles and the
// _lopen/_lread/_lwrite/_llseek/_lclose family. Its file handles are small positive
// integers, as callers that keep them in 16 bits expect; they are closed with _lclose.
#pragma once

#include <win/base.h>

typedef int HFILE;
#define HFILE_ERROR ((HFILE)-1)

#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040
#define OF_PARSE 0x0100
#define OF_DELETE 0x0200
#define OF_CREATE 0x1000
#define OF_EXIST 0x4000

#define OFS_MAXPATHNAME 128

#pragma pack(push, 1)
struct OFSTRUCT {
  BYTE cBytes;
  BYTE fFixedDisk;
  WORD nErrCode;
  WORD Reserved1;
  WORD Reserved2;
  CHAR szPathName[OFS_MAXPATHNAME];
};
#pragma pack(pop)
static_assert(sizeof(OFSTRUCT) == 136);

#ifndef FILE_BEGIN  // also declared by win/files.h
#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u
#endif

extern "C" {
// A bare name is looked for in the current folder, the Windows folder and the system
// folder (OF_CREATE makes it in the current folder). OF_EXIST opens and closes the file
// and returns a positive value; OF_DELETE deletes it.
ZB_API HFILE WINAPI OpenFile(LPCSTR fileName, OFSTRUCT* info, UINT style);
ZB_API HFILE WINAPI _lopen(LPCSTR path, int mode);
ZB_API HFILE WINAPI _lcreat(LPCSTR path, int attributes);
ZB_API UINT WINAPI _lread(HFILE file, LPVOID buffer, UINT count);
// A count of 0 cuts the file at the current position.
ZB_API UINT WINAPI _lwrite(HFILE file, LPCSTR buffer, UINT count);
ZB_API LONG WINAPI _llseek(HFILE file, LONG offset, int origin);
ZB_API HFILE WINAPI _lclose(HFILE file);
}
