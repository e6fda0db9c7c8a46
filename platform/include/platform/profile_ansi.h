// The ANSI forms of the INI-file functions of platform/fs.h: names, values
// and the file name are text of the ANSI code page (CP_ACP), converted to and
// from UTF-16 around the wide forms, with the same rules. The file name
// "NUL" (without case) is the null device: reads give the defaults, writes
// succeed and keep nothing.
#pragma once

#include "platform/types.h"

DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                               DWORD nSize, LPCSTR lpFileName);
UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName);
BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName);
