// Sealed login passwords of the per-user values (see protected_password.h).
#include "framework/protected_password.h"

#include <algorithm>
#include <cstring>

#include "framework/password_cipher.h"
#include "framework/printer_data_api.h"
#include "framework/user_seal.h"
#include "platform/registry.h"

namespace {
constexpr char16_t kDescription[] = u"ZvLoginPassword";
}  // namespace

std::vector<BYTE> SealPasswordBlock(const void* pBlock, DWORD cbBlock) {
  std::vector<BYTE> sealed;
  SealForUser(pBlock, cbBlock, kDescription, &sealed);
  return sealed;
}

std::string ReadProtectedPassword(const void* pValue, DWORD cbValue, int nWidth) {
  if (!pValue || cbValue == 0) return std::string();
  std::vector<BYTE> clear;
  std::string text;
  if (OpenUserSeal(pValue, cbValue, &clear)) {
    text = ReadStoredPassword(clear.data(), static_cast<int>(std::min<size_t>(clear.size(), 0x10000)));
    WipeSecret(clear.data(), clear.size());
  } else {
    // An older value: the plain stored block, or clear text.
    const int width = static_cast<int>(std::min<DWORD>(cbValue, nWidth > 0 ? static_cast<DWORD>(nWidth) : cbValue));
    text = ReadStoredPassword(pValue, width);
  }
  return text;
}

bool WriteProtectedPasswordBlock(CApiPrinterData* pPrinterData, const char* pszValueName, const void* pField,
                                 int nWidth) {
  if (!pPrinterData || !pszValueName || !pField || nWidth <= 0) return false;
  const std::vector<BYTE> sealed = SealPasswordBlock(pField, static_cast<DWORD>(nWidth));
  if (sealed.empty()) return false;
  return pPrinterData->SetUserReg(pszValueName, sealed.data(), REG_BINARY, static_cast<DWORD>(sealed.size()));
}

bool WriteProtectedPasswordValue(CApiPrinterData* pPrinterData, const char* pszValueName, const char* pszText,
                                 int nWidth) {
  if (!pPrinterData || !pszValueName || !pszText || nWidth <= 0) return false;
  std::vector<BYTE> block(static_cast<size_t>(nWidth), 0);
  bool bOk = WriteStoredPassword(block.data(), nWidth, pszText) &&
             WriteProtectedPasswordBlock(pPrinterData, pszValueName, block.data(), nWidth);
  WipeSecret(block.data(), block.size());
  return bOk;
}
