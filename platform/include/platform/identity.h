// Who the process runs as.
#pragma once

#include <string>
#include <string_view>

#include "platform/errors.h"
#include "platform/types.h"

namespace zv::identity {

// Name of the user setting (environment ZV_USER).
inline constexpr const char* kUserSetting = "User";

// The user the process acts for: the setting "User" when it is set and not
// empty, else the login name of the effective user id, else $USER, else
// "user". Read on every call, so tests can switch users.
std::u16string UserName();

// Name of the setting that names the user the current thread impersonates
// (environment ZV_IMPERSONATEDUSER). Processes that act for another user
// (the print bridge) see that user's hive through RegOpenCurrentUser, while
// HKEY_CURRENT_USER stays their own.
inline constexpr const char* kImpersonatedUserSetting = "ImpersonatedUser";

// The user the current thread impersonates: the user of the token set on
// the thread (SetThreadToken), else the setting "ImpersonatedUser" when it
// is set and not empty, else UserName().
std::u16string ImpersonatedUserName();

// A token that stands for the user, as a service gets one for the user it
// acts for (a printer event's caller, for example); CloseHandle frees it.
HANDLE MakeUserToken(std::u16string_view user);

}  // namespace zv::identity

// ---- The user's name as the system reports it ----------------------------

// The name of the user the process runs as (zv::identity::UserName()).
// *pcbBuffer is the buffer's size in characters; on success the name and
// its terminator are copied and *pcbBuffer is the count written, the
// terminator included. A buffer that is too small gives FALSE with
// ERROR_INSUFFICIENT_BUFFER and the size needed in *pcbBuffer; a null
// size pointer gives ERROR_INVALID_PARAMETER.
BOOL GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer);
// The same name in the ANSI code page; sizes count bytes.
BOOL GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer);

// ---- The computer's name -------------------------------------------------

#ifndef ERROR_BUFFER_OVERFLOW
#define ERROR_BUFFER_OVERFLOW 111L
#endif

// The computer's name: the host name up to its first dot, in capitals, at
// most 15 characters ("LOCALHOST" when it cannot be read). *nSize is the
// buffer's size in characters; on success the name and its terminator are
// copied and *nSize is the length without the terminator. A buffer that is
// too small gives FALSE with ERROR_BUFFER_OVERFLOW and the size needed, the
// terminator included.
BOOL GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize);
// The same name in the ANSI code page; sizes count bytes.
BOOL GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize);

// ---- Impersonation ----------------------------------------------------------

#define TOKEN_IMPERSONATE 0x0004u
#define TOKEN_QUERY 0x0008u
#define TOKEN_DUPLICATE 0x0002u

// The token of the process's own user.
BOOL OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, PHANDLE TokenHandle);
// The current thread (Thread null) acts for the token's user until
// RevertToSelf or SetThreadToken with a null token; other threads are
// refused with ERROR_INVALID_PARAMETER, handles that are no tokens with
// ERROR_INVALID_HANDLE.
BOOL SetThreadToken(PHANDLE Thread, HANDLE Token);
BOOL RevertToSelf();

enum EXTENDED_NAME_FORMAT {
  NameUnknown = 0,
  NameFullyQualifiedDN = 1,
  NameSamCompatible = 2,
  NameDisplay = 3,
  NameUniqueId = 6,
  NameCanonical = 7,
  NameUserPrincipal = 8,
  NameCanonicalEx = 9,
  NameServicePrincipal = 10,
  NameDnsDomain = 12,
  NameGivenName = 13,
  NameSurname = 14,
};

// The user's name in an extended form, in the ANSI code page. The domain is
// the setting "DomainName" (platform/lsa.h); without one the user has a
// local account. NameSamCompatible gives "DOMAIN\user" (the domain's first
// label in capitals), or "COMPUTER\user" for a local account (the host
// name in capitals); NameDnsDomain gives "domain\user" with the domain as
// set, and fails with ERROR_NONE_MAPPED for a local account; every other
// form fails with ERROR_NONE_MAPPED too. On success *nSize is the length
// without the terminator; a buffer that is too small gives ERROR_MORE_DATA
// with the size needed, terminator included.
BOOLEAN GetUserNameExA(EXTENDED_NAME_FORMAT NameFormat, LPSTR lpNameBuffer, ULONG* nSize);
