// Sealing for the current user (see user_seal.h).
#include "framework/user_seal.h"

#include "framework/password_cipher.h"
#include "platform/dpapi.h"
#include "platform/memory.h"

bool SealForUser(const void* pData, DWORD cbData, LPCWSTR pszDescription, std::vector<BYTE>* pSealed) {
  if (!pSealed) return false;
  pSealed->clear();
  if (!pData || cbData == 0) return false;
  // The input is only read.
  DATA_BLOB in{cbData, static_cast<BYTE*>(const_cast<void*>(pData))};
  DATA_BLOB out{0, nullptr};
  if (!CryptProtectData(&in, pszDescription, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return false;
  if (out.pbData) pSealed->assign(out.pbData, out.pbData + out.cbData);
  if (out.pbData) LocalFree(out.pbData);
  return !pSealed->empty();
}

bool OpenUserSeal(const void* pData, DWORD cbData, std::vector<BYTE>* pClear) {
  if (!pClear) return false;
  WipeSecret(pClear->data(), pClear->size());
  pClear->clear();
  if (!pData || cbData == 0) return false;
  DATA_BLOB in{cbData, static_cast<BYTE*>(const_cast<void*>(pData))};
  DATA_BLOB out{0, nullptr};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out) || !out.pbData)
    return false;
  pClear->assign(out.pbData, out.pbData + out.cbData);
  WipeSecret(out.pbData, out.cbData);
  LocalFree(out.pbData);
  return true;
}
