// Stored passwords of printer-data values (stored_password_value.h).
#include "framework/stored_password_value.h"

#include <cstring>
#include <string>
#include <vector>

#include "framework/password_cipher.h"
#include "framework/printer_data_api.h"

namespace {

// A stored-form field is a few hundred bytes at most; a larger value is not
// one.
constexpr DWORD kMaxField = 4096;

// The value's password (empty when none); nWidth > 0 reads only that many
// bytes of it.
std::string ReadValuePassword(CApiPrinterData* pPrinterData, LPCSTR pszValueName, int nWidth) {
  if (!pPrinterData || !pszValueName) return {};
  DWORD cb = 0;
  pPrinterData->GetPrinterRegData(pszValueName, nullptr, &cb);
  if (cb == 0 || cb > kMaxField) return {};
  std::vector<BYTE> value(cb, 0);
  DWORD cbRead = cb;
  std::string text;
  if (pPrinterData->GetPrinterRegData(pszValueName, value.data(), &cbRead) && cbRead > 0 && cbRead <= cb) {
    int width = static_cast<int>(cbRead);
    if (nWidth > 0 && width > nWidth) width = nWidth;
    if (HasNonZeroByte(value.data(), width)) text = ReadStoredPassword(value.data(), width);
  }
  WipeSecret(value.data(), value.size());
  return text;
}

}  // namespace

bool HasStoredPassword(CApiPrinterData* pPrinterData, LPCSTR pszValueName) {
  std::string text = ReadValuePassword(pPrinterData, pszValueName, 0);
  const bool bStored = !text.empty();
  WipeSecret(text.data(), text.size());
  return bStored;
}

bool MatchesStoredPassword(CApiPrinterData* pPrinterData, LPCSTR pszValueName, LPCSTR pszTyped, int nWidth) {
  if (!pszTyped || !*pszTyped) return false;
  std::string text = ReadValuePassword(pPrinterData, pszValueName, nWidth);
  const bool bSame = !text.empty() && text == pszTyped;
  WipeSecret(text.data(), text.size());
  return bSame;
}
