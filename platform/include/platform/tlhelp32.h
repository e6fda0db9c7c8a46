// Snapshots of the system's processes (CreateToolhelp32Snapshot).
//
// Each entry names the process's program file by its file name (the
// program as started: a program of a Windows path keeps the name it has in
// its folder, "XnrInst.exe" for example; a script by its own name, cut at
// 15 characters). Processes of other users are listed with the name the
// system shows for them.
#pragma once

#include "platform/types.h"

#define TH32CS_SNAPPROCESS 0x00000002u

#pragma pack(push, 8)
struct PROCESSENTRY32W {
  DWORD dwSize;
  DWORD cntUsage;
  DWORD th32ProcessID;
  ULONG_PTR th32DefaultHeapID;
  DWORD th32ModuleID;
  DWORD cntThreads;
  DWORD th32ParentProcessID;
  LONG pcPriClassBase;
  DWORD dwFlags;
  WCHAR szExeFile[260];
};
#pragma pack(pop)
static_assert(sizeof(PROCESSENTRY32W) == 568);
using LPPROCESSENTRY32W = PROCESSENTRY32W*;

// Only TH32CS_SNAPPROCESS is served (other flags: ERROR_INVALID_PARAMETER).
// The snapshot lists the processes of this machine, that is of this
// process's state folder (ZV_STATE_DIR in a process's environment at its
// start), and this process. The snapshot is a handle; CloseHandle frees it.
HANDLE CreateToolhelp32Snapshot(DWORD dwFlags, DWORD th32ProcessID);
// The first and the next entries. lppe->dwSize must hold the entry's size
// (else ERROR_BAD_LENGTH); past the last entry FALSE with
// ERROR_NO_MORE_FILES.
BOOL Process32FirstW(HANDLE hSnapshot, LPPROCESSENTRY32W lppe);
BOOL Process32NextW(HANDLE hSnapshot, LPPROCESSENTRY32W lppe);
