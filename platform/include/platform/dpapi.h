// Per-user data protection (CryptProtectData / CryptUnprotectData).
//
// A protected blob can be opened only by the same user (the user the
// calling thread acts for, zv::identity::ImpersonatedUserName) on the same
// machine, or, with CRYPTPROTECT_LOCAL_MACHINE, by any user of this state
// folder. Each user has a random 256-bit key of its own in the state folder
// ("protect/<user>.key", mode 0600, made on first use); blobs are sealed
// with AES-256-GCM, the description and the optional entropy authenticated
// with them, so a changed byte, a wrong entropy or another user's blob is
// refused. The clear text is never written anywhere.
#pragma once

#include "platform/types.h"

struct DATA_BLOB {
  DWORD cbData;
  BYTE* pbData;
};
using PDATA_BLOB = DATA_BLOB*;
using CRYPT_INTEGER_BLOB = DATA_BLOB;

struct CRYPTPROTECT_PROMPTSTRUCT {
  DWORD cbSize;
  DWORD dwPromptFlags;
  HWND hwndApp;
  LPCWSTR szPrompt;
};

#define CRYPTPROTECT_UI_FORBIDDEN 0x1u
#define CRYPTPROTECT_LOCAL_MACHINE 0x4u
#define CRYPTPROTECT_AUDIT 0x10u

// Seals pDataIn into pDataOut->pbData (allocated with LocalAlloc; the caller
// frees it with LocalFree). The description (may be null) travels in the
// blob. A null input or output, or a prompt structure (no prompts are
// shown here), gives ERROR_INVALID_PARAMETER; a key that cannot be made or
// read gives the file error.
BOOL CryptProtectData(DATA_BLOB* pDataIn, LPCWSTR szDataDescr, DATA_BLOB* pOptionalEntropy, PVOID pvReserved,
                      CRYPTPROTECT_PROMPTSTRUCT* pPromptStruct, DWORD dwFlags, DATA_BLOB* pDataOut);

// Opens a blob of CryptProtectData: the clear bytes into pDataOut->pbData
// (LocalAlloc), the description into *ppszDataDescr (LocalAlloc) when asked.
// Bytes that are not such a blob, a changed blob, a blob of another user or
// another entropy give FALSE with ERROR_INVALID_DATA and leave the outputs
// empty.
BOOL CryptUnprotectData(DATA_BLOB* pDataIn, LPWSTR* ppszDataDescr, DATA_BLOB* pOptionalEntropy, PVOID pvReserved,
                        CRYPTPROTECT_PROMPTSTRUCT* pPromptStruct, DWORD dwFlags, DATA_BLOB* pDataOut);
