// Code-signature trust check in the shape of the system's WinVerifyTrust.
// A file is signed when it ends with a detached signature of ours: the
// file's own bytes, then a PKCS#7 signature of them (DER), its length as a
// 32-bit little-endian number, and the eight bytes "ZVSIG001". It is trusted
// when the signature verifies and its signer's certificate is one of those
// in the PEM files that the platform setting "TrustedPublishers" lists
// (separated by ';').
#pragma once

#include <string>

#include "platform/types.h"

struct WINTRUST_FILE_INFO {
  DWORD cbStruct;
  LPCWSTR pcwszFilePath;
  HANDLE hFile;
  GUID* pgKnownSubject;
};

struct WINTRUST_DATA {
  DWORD cbStruct;
  LPVOID pPolicyCallbackData;
  LPVOID pSIPClientData;
  DWORD dwUIChoice;
  DWORD fdwRevocationChecks;
  DWORD dwUnionChoice;
  WINTRUST_FILE_INFO* pFile;
  DWORD dwStateAction;
  HANDLE hWVTStateData;
  LPWSTR pwszURLReference;
  DWORD dwProvFlags;
  DWORD dwUIContext;
  LPVOID pSignatureSettings;
};

#define WTD_UI_NONE 2
#define WTD_REVOKE_NONE 0
#define WTD_CHOICE_FILE 1
#define WTD_STATEACTION_IGNORE 0
#define WTD_STATEACTION_VERIFY 1
#define WTD_STATEACTION_CLOSE 2

// {00AAC56B-CD44-11d0-8CC2-00C04FC295EE}
inline constexpr GUID WINTRUST_ACTION_GENERIC_VERIFY_V2 = {
    0x00AAC56B, 0xCD44, 0x11D0, {0x8C, 0xC2, 0x00, 0xC0, 0x4F, 0xC2, 0x95, 0xEE}};

#define TRUST_E_NOSIGNATURE static_cast<LONG>(0x800B0100)
#define TRUST_E_SUBJECT_FORM_UNKNOWN static_cast<LONG>(0x800B0003)
#define TRUST_E_PROVIDER_UNKNOWN static_cast<LONG>(0x800B0001)
#define TRUST_E_BAD_DIGEST static_cast<LONG>(0x80096010)
#define CERT_E_UNTRUSTEDROOT static_cast<LONG>(0x800B0109)

// 0 when the file is signed and trusted; TRUST_E_NOSIGNATURE (no signature
// or an unreadable file), TRUST_E_BAD_DIGEST (the signature does not match
// the bytes), CERT_E_UNTRUSTEDROOT (a signer that is not trusted).
LONG WinVerifyTrust(HWND hwnd, GUID* pgActionID, LPVOID pWVTData);

namespace zv::trust {

// Appends our detached signature to a file (for tests and the build):
// the certificate and key are PEM files. False when signing or writing fails.
bool SignFile(const std::u16string& path, const std::string& certPemFile, const std::string& keyPemFile);

}  // namespace zv::trust
