// The code dialog of the tests. A test keeps the library loaded, scripts the
// next answers with ZvCodeDialogScript and reads how often the dialog was
// shown with ZvCodeDialogCalls; the settings object loads and frees the
// library around each call. Without a cancel the script's code goes into the
// caller's buffer and the setup record's code, and its login into the
// printer-data object's setup record (short fields and the long user id).
#include <cstring>

#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/password_cipher.h"
#include "platform/loader.h"

namespace {

struct Script {
  int nResult = 1;
  char szCode[10] = {};
  char szUserID[17] = {};
  char szPassword[17] = {};
  int nCalls = 0;
};

Script& State() {
  static Script script;
  return script;
}

void Copy(char* pDest, size_t cb, const char* pSource) {
  std::memset(pDest, 0, cb);
  if (pSource) std::memcpy(pDest, pSource, strnlen(pSource, cb - 1));
}

}  // namespace

ZV_EXPORT void ZvCodeDialogScript(int nResult, const char* pszCode, const char* pszUserID,
                                             const char* pszPassword) {
  Script& s = State();
  s.nResult = nResult;
  Copy(s.szCode, sizeof(s.szCode), pszCode);
  Copy(s.szUserID, sizeof(s.szUserID), pszUserID);
  Copy(s.szPassword, sizeof(s.szPassword), pszPassword);
  s.nCalls = 0;
}

ZV_EXPORT int ZvCodeDialogCalls() { return State().nCalls; }

ZV_EXPORT INT OnManageCodeDlgForCal(HANDLE hPrinter, CApiPrinterData* pPrinterData, LPSTR pszManageCode) {
  if (!hPrinter || !pPrinterData || !pszManageCode) return 0;
  Script& s = State();
  ++s.nCalls;
  if (s.nResult == 2) return 2;
  PRINTER_SETUP* pSetup = pPrinterData->GetPrinterSetup();
  Copy(pszManageCode, 10, s.szCode);
  if (pSetup) {
    Copy(pSetup->sAdminFlags.szManageCode, sizeof(pSetup->sAdminFlags.szManageCode), s.szCode);
    Copy(pSetup->sAdminFlags2.szUserID, sizeof(pSetup->sAdminFlags2.szUserID), s.szUserID);
    Copy(pSetup->sAdminFlags3.szUserIDExt4, sizeof(pSetup->sAdminFlags3.szUserIDExt4), s.szUserID);
    WriteStoredPassword(pSetup->sAdminFlags2.szPassword, kSetupLoginPasswordWidth, s.szPassword);
  }
  return s.nResult;
}
