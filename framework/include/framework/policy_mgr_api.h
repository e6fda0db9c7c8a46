// The print-policy object of the print-management product.
//
// The object comes from the product's own module; the driver creates it for
// one login exchange and reaches it only through the operations below, whose
// places in the table of virtual operations the module fixes (the reserved
// places are never called by the driver).
//
// Texts are UTF-16; every size is in bytes (in: the buffer's capacity; out:
// what was written). Values are 32-bit numbers unless a caller asks for one
// of the 64-bit floating-point amounts.
#pragma once

#include <cstddef>

#include "platform/types.h"

// Text items (GetString).
inline constexpr DWORD kPolicyTextUserName = 11;
inline constexpr DWORD kPolicyTextCredential = 12;       // login mode 0
inline constexpr DWORD kPolicyTextLoginMode = 13;        // asked with no buffer
inline constexpr DWORD kPolicyTextCredentialExt = 16;    // login mode 1
inline constexpr DWORD kPolicyTextPassword = 19;

// Number items (GetValue).
inline constexpr DWORD kPolicyRestrictPrint = 1;
inline constexpr DWORD kPolicyForceMono = 2;
inline constexpr DWORD kPolicyForceLeanPrint = 3;
inline constexpr DWORD kPolicyForceDuplex = 4;
inline constexpr DWORD kPolicyPrintSize = 5;
inline constexpr DWORD kPolicyOutlookLimit = 6;
inline constexpr DWORD kPolicyForceQuickPrint = 7;
inline constexpr DWORD kPolicyPagesPerSheet = 8;
inline constexpr DWORD kPolicyRestrictCarbonCopy = 20;
inline constexpr DWORD kPolicyOfflineLogin = 31;
inline constexpr DWORD kPolicyOfflineHours = 32;

// The login limits the administrator dialogs hand to the module's checks
// (16 bytes, zero-filled first): byte 0 is 1 for a fixed login-name length;
// the login-name limit, the limit of the extended form and the password limit.
#pragma pack(push, 1)
struct PolicyLoginLimits {
  BYTE bFixedLength;     // +0
  BYTE bReserved1;       // +1
  WORD wNameLimit;       // +2
  WORD wExtendedLimit;   // +4
  WORD wPasswordLimit;   // +6
  BYTE abReserved8[8];   // +8
};
#pragma pack(pop)
static_assert(sizeof(PolicyLoginLimits) == 16);
static_assert(offsetof(PolicyLoginLimits, wNameLimit) == 2);
static_assert(offsetof(PolicyLoginLimits, wExtendedLimit) == 4);
static_assert(offsetof(PolicyLoginLimits, wPasswordLimit) == 6);

class CApiPolicyMgr {
 public:
  /* 0 */ virtual ~CApiPolicyMgr() = default;
  // The module runs its page in the administrator dialog's page window
  // (origin {0, 0}), or embeds its panel in a dialog at the origin given.
  /* 1 */ virtual void Attach(HWND /*hPage*/, const POINT* /*pOrigin*/) {}
  /* 2 */ virtual void AttachAt(HWND /*hDlg*/, const POINT* /*pOrigin*/) {}
  /* 3 */ virtual void Reserved3() {}
  /* 4 */ virtual void SetReadOnly(BYTE /*bReadOnly*/) {}
  // The text of an item into pBuffer (null asks only for the answer byte).
  /* 5 */ virtual BYTE GetString(DWORD dwId, LPWSTR pBuffer, LPDWORD pcbSize) = 0;
  /* 6 */ virtual void SetValue(DWORD dwId, LPCVOID pValue) = 0;
  // Non-zero when the module's page may be left (or OK close) under the
  // limits; its account is stored by Commit.
  /* 7 */ virtual BYTE Validate(const PolicyLoginLimits* /*pLimits*/) { return 1; }
  /* 8 */ virtual void Commit() {}
  // Non-zero when the user is authenticated.
  /* 9 */ virtual BYTE Login(HWND hOwner, LPCWSTR pszServer, LPCWSTR pszPort, LPCWSTR pszUserId, LPCWSTR pszPassword,
                             LPCWSTR pszRegistryPath, BYTE bAutoDetect, LPCWSTR pszHelpFile, BYTE bOffline) = 0;
  // The value of an item into *pValue (32 bits, or a 64-bit double for the
  // amounts).
  /* 10 */ virtual void GetValue(DWORD dwId, void* pValue, DWORD dwReserved) = 0;
  /* 11 */ virtual void Close() = 0;
  /* 12 */ virtual BYTE LoginServer(HWND hOwner, LPCWSTR pszServer, LPCWSTR pszPort, LPCWSTR pszRegistryPath,
                                    BYTE bAutoDetect, LPCWSTR pszHelpFile, BYTE bOffline) = 0;
};

// The policy module's export that makes the object: it takes the module's
// own file name and returns an object the caller deletes, or null.
inline constexpr char kPolicyGetClassExport[] = "GetClass";
using PFN_POLICY_GET_CLASS = CApiPolicyMgr* (*)(LPCWSTR pszModuleName);

// Items the driver hands to the object before the login (SetValue).
inline constexpr DWORD kPolicySetRegistryPath = 8;  // wide text
inline constexpr DWORD kPolicySetSwitch = 18;       // one byte
