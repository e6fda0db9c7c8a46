// The client-side login and job-accounting values (client_login_values.h).
#include "framework/client_login_values.h"

#include <algorithm>
#include <vector>

#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/protected_password.h"

namespace {

constexpr char kLoginIdClientValue[] = "ZvUserLoginIDClient";
constexpr char kJobAccountClientValue[] = "ZvJobAccountClient";

inline DWORD Bit(int n) { return 1u << n; }

}  // namespace

void WriteFixedClientValues(CApiPrinterData* pd, const char* pszCaller) {
  const PRINTER_SETUP* s = pd ? pd->GetPrinterSetup() : nullptr;
  if (!s) return;
  const char* pszWho = pszCaller ? pszCaller : "WriteFixedClientValues";
  const ModelHeader header(pd->GetModelHeader());
  const bool bPerUser = pd->IsThisClient() || pd->HasServerName();
  auto store = [&](const char* pszName, const void* pData, DWORD cb) {
    const bool bOk = bPerUser ? pd->SetUserReg(pszName, pData, REG_BINARY, cb)
                              : pd->SetPrinterRegData(pszName, REG_BINARY, pData, cb);
    if (!bOk) DebugPrint("%s: %s was not written\n", pszWho, pszName);
  };
  const ADMIN_FLAGS2& login = s->sAdminFlags2;
  if (header.OffersUserLogin() && login.bUserLogin && !login.bUserIDList && !login.bPrompt) {
    const WORD wIdLength = header.LoginIdExtended();
    if (wIdLength > 0) {
      // The password in its sealed form only, never in clear or traced.
      const bool bExt = header.LoginIdForm() != 0;
      const void* pField = bExt ? static_cast<const void*>(s->sAdminFlags3.szPasswordExt3)
                                : static_cast<const void*>(login.szPassword);
      const int nWidth = bExt ? kSetupLoginPasswordExtWidth : kSetupLoginPasswordWidth;
      const DWORD cbId = std::min<DWORD>(static_cast<DWORD>(wIdLength) + 1, sizeof(s->sAdminFlags3.szUserIDExt4));
      store(kLoginIdClientValue, s->sAdminFlags3.szUserIDExt4, cbId);
      bool bSealed = false;
      if (bPerUser) {
        bSealed = WriteProtectedPasswordBlock(pd, kLoginPassClientValue, pField, nWidth);
      } else {
        const std::vector<BYTE> sealed = SealPasswordBlock(pField, static_cast<DWORD>(nWidth));
        bSealed = !sealed.empty() && pd->SetPrinterRegData(kLoginPassClientValue, REG_BINARY, sealed.data(),
                                                           static_cast<DWORD>(sealed.size()));
      }
      if (!bSealed) DebugPrint("%s: the login password was not written\n", pszWho);
    }
  } else if ((header.Has(model_header::kJobAccountingPage) || header.OffersJobAccounting()) &&
             (s->sAdminFlags.dwFlags & Bit(2)) && s->sAdminFlags.bCodeList == 0 &&
             !(s->sAdminFlags.dwFlags & Bit(4))) {
    store(kJobAccountClientValue, s->sAdminFlags.szManageCode, sizeof(s->sAdminFlags.szManageCode));
  }
}
