// The encode-before-print key. The device deciphers the job body with the key
// configured on it, so the driver has to hold the same key; it keeps it in
// the printer-data value "ZVEncodeKey" in stored form, written only where an
// administrator acts. Older setup records carry the key in clear in their
// key field; the install and upgrade steps move it into the value once and
// zero the field. Nothing here logs the key or its stored form.
#include <cstring>

#include "framework/debug.h"
#include "framework/password_cipher.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "platform/registry.h"

namespace {

// Wipes a buffer that held key material.
void Wipe(void* p, size_t cb) { WipeSecret(p, cb); }

// The key field of the setup record as a text (not terminated at 32
// characters); 0 when the record holds none.
int ClearSetupKey(const PRINTER_SETUP* pSetup, char* pszKey, size_t cbKey) {
  if (!pSetup || cbKey == 0) return 0;
  pszKey[0] = 0;
  const size_t cbField = sizeof(pSetup->abOptions376);
  size_t n = 0;
  while (n < cbField && pSetup->abOptions376[n]) ++n;
  if (n == 0 || n + 1 > cbKey) return 0;
  std::memcpy(pszKey, pSetup->abOptions376, n);
  pszKey[n] = 0;
  return static_cast<int>(n);
}

// The key of the value; 0 when the value is missing or holds no key.
int ValueKey(CApiPrinterData* pPrinterData, char* pszKey, size_t cbKey) {
  BYTE stored[kEncodeKeyStoredSize] = {};
  DWORD cb = sizeof(stored);
  int n = 0;
  if (pPrinterData->GetPrinterRegData(kEncodeKeyValueName, stored, &cb) && cb == sizeof(stored) &&
      HasNonZeroByte(stored, static_cast<int>(sizeof(stored))))
    n = ReadStoredPassword(stored, static_cast<int>(sizeof(stored)), pszKey, cbKey);
  Wipe(stored, sizeof(stored));
  if (n <= 0) {
    if (cbKey) pszKey[0] = 0;
    return 0;
  }
  return n;
}

}  // namespace

int ReadEncodeKey(CApiPrinterData* pPrinterData, char* pszKey, size_t cbKey) {
  if (!pszKey || cbKey == 0) return 0;
  pszKey[0] = 0;
  if (!pPrinterData) return 0;
  if (int n = ValueKey(pPrinterData, pszKey, cbKey); n > 0) return n;
  return ClearSetupKey(pPrinterData->GetPrinterSetup(), pszKey, cbKey);
}

bool CPrinterData::WriteEncodeKey(const char* pszKey) {
  if (!pszKey) return false;
  const size_t n = strnlen(pszKey, kEncodeKeyMaxChars + 1);
  if (n > static_cast<size_t>(kEncodeKeyMaxChars)) return false;
  BYTE stored[kEncodeKeyStoredSize] = {};
  if (n > 0 && !WriteStoredPassword(stored, static_cast<int>(sizeof(stored)), pszKey)) return false;
  const bool bOk = SetPrinterRegData(kEncodeKeyValueName, REG_BINARY, stored, sizeof(stored));
  Wipe(stored, sizeof(stored));
  return bOk;
}

bool CPrinterData::MigrateEncodeKey() {
  PRINTER_SETUP* pSetup = GetPrinterSetup();
  if (!pSetup || !HasNonZeroByte(pSetup->abOptions376, static_cast<int>(sizeof(pSetup->abOptions376)))) return true;

  char szKey[kEncodeKeyMaxChars + 1] = {};
  bool bOk = true;
  if (ValueKey(this, szKey, sizeof(szKey)) == 0) {
    // An administrator's key in the value wins over the old field.
    if (ClearSetupKey(pSetup, szKey, sizeof(szKey)) > 0) bOk = WriteEncodeKey(szKey);
  }
  Wipe(szKey, sizeof(szKey));
  if (!bOk) {
    DebugPrint(" *** CPrinterData::MigrateEncodeKey() - the key value cannot be written, the field is kept\n");
    return false;
  }
  std::memset(pSetup->abOptions376, 0, sizeof(pSetup->abOptions376));
  if (!SavePrinterSetup()) {
    DebugPrint(" *** CPrinterData::MigrateEncodeKey() - the setup record cannot be saved\n");
    return false;
  }
  return true;
}
