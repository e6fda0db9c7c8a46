// Process tokens as far as starting a program at another integrity level
// needs them: duplicating the process token, giving the copy a mandatory
// label and starting a program with it.
//
// The host has no integrity levels: the level a token is given is kept on
// the token and recorded with every program started through it
// (zv::process::StartRecords), and the program runs as this user.
#pragma once

#include "platform/identity.h"
#include "platform/lsa.h"
#include "platform/process.h"
#include "platform/types.h"

#define TOKEN_ASSIGN_PRIMARY 0x0001u
#define TOKEN_ADJUST_DEFAULT 0x0080u

#define SE_GROUP_INTEGRITY 0x00000020u
#define SE_GROUP_INTEGRITY_ENABLED 0x00000040u

// The integrity levels of the mandatory label authority (S-1-16-rid).
#define SECURITY_MANDATORY_LOW_RID 0x00001000u
#define SECURITY_MANDATORY_MEDIUM_RID 0x00002000u

#define ERROR_INVALID_SID 1337L

enum SECURITY_IMPERSONATION_LEVEL {
  SecurityAnonymous = 0,
  SecurityIdentification = 1,
  SecurityImpersonation = 2,
  SecurityDelegation = 3,
};

enum TOKEN_TYPE {
  TokenPrimary = 1,
  TokenImpersonation = 2,
};

enum TOKEN_INFORMATION_CLASS {
  TokenUser = 1,
  TokenIntegrityLevel = 25,
};

struct SID_AND_ATTRIBUTES {
  PSID Sid;
  DWORD Attributes;
};
struct TOKEN_MANDATORY_LABEL {
  SID_AND_ATTRIBUTES Label;
};
static_assert(sizeof(TOKEN_MANDATORY_LABEL) == 16);

// A text SID "S-1-<authority>-<sub>..." (1 to 15 sub-authorities) as a
// binary SID in a LocalAlloc block (free it with LocalFree). Malformed
// text: FALSE with ERROR_INVALID_SID.
BOOL ConvertStringSidToSidW(LPCWSTR StringSid, PSID* Sid);
// 8 bytes plus 4 a sub-authority; 0 for a null SID.
DWORD GetLengthSid(PSID pSid);
BOOL IsValidSid(PSID pSid);

// A copy of a token (its user and level). ERROR_INVALID_HANDLE for a handle
// that is no token.
BOOL DuplicateTokenEx(HANDLE hExistingToken, DWORD dwDesiredAccess, LPSECURITY_ATTRIBUTES lpTokenAttributes,
                      SECURITY_IMPERSONATION_LEVEL ImpersonationLevel, TOKEN_TYPE TokenType, PHANDLE phNewToken);
// Only TokenIntegrityLevel is served: a TOKEN_MANDATORY_LABEL (at least its
// 16 bytes) whose SID is of the mandatory label authority, S-1-16-rid.
// Another class: ERROR_INVALID_PARAMETER; another SID: ERROR_INVALID_SID.
BOOL SetTokenInformation(HANDLE TokenHandle, TOKEN_INFORMATION_CLASS TokenInformationClass, LPVOID TokenInformation,
                         DWORD TokenInformationLength);

// CreateProcessW for the token's user at the token's integrity level.
BOOL CreateProcessAsUserW(HANDLE hToken, LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                          LPSECURITY_ATTRIBUTES lpProcessAttributes, LPSECURITY_ATTRIBUTES lpThreadAttributes,
                          BOOL bInheritHandles, DWORD dwCreationFlags, LPVOID lpEnvironment,
                          LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                          LPPROCESS_INFORMATION lpProcessInformation);
