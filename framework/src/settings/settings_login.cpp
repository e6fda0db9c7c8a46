// User login of the settings object: the login mode in the setup record
// (feature ids 3100 and 3111), the specific login's user name and password,
// and the validators of login user names and passwords against the model's
// limits.
//
// Setup record fields: +1020 login on, +1021 login from the user-login list,
// +1022 ask at print time; the specific login's user name at +1023 (short),
// +1924 (extended), +2182 (long, at most the model's long-id length) and
// +2834 (UTF-16); its password at +1040 (width 17), +2053 (width 65) and
// +3478 (setup_password_field.h), each in stored-password form.
//
// Model header: +206 bit 23 the model has user login; +258 = 1 extended
// login (user names of up to 64 characters before an at sign and passwords
// of up to 64, else 16 and 16); +298 the long-id length (0: none; above 321
// counts as 321, the long field holding 322 bytes).
//
// A refused call changes nothing. No login text reaches debug output.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "framework/password_cipher.h"
#include "framework/printer_setup.h"
#include "framework/settings/driver_control.h"
#include "framework/setup_password_field.h"
#include "framework/user_id_list.h"
#include "platform/strings.h"
#include "settings_model_header.h"

using zv::settings::BoundedLength;
using zv::settings::HeaderHas;
using zv::settings::HeaderWord;
using zv::settings::ModelHeader;

namespace {

constexpr DWORD kHeaderExtendedLogin = 258;
constexpr DWORD kHeaderLongIdLength = 298;
constexpr int kMaxLongIdLength = 321;
constexpr size_t kShortNameChars = 16;
constexpr size_t kExtendedNameChars = 128;
constexpr size_t kShortPasswordChars = 16;
constexpr size_t kExtendedPasswordChars = 64;
constexpr size_t kWideNameChars = 321;

struct LoginLimits {
  bool bExtended;
  int nLongId;  // 0: none
  size_t PasswordChars() const { return bExtended ? kExtendedPasswordChars : kShortPasswordChars; }
};

LoginLimits LimitsOf(const ModelDataRecord* pHeader) {
  LoginLimits l{};
  l.bExtended = HeaderWord(pHeader, kHeaderExtendedLogin) == 1;
  l.nLongId = std::min<int>(HeaderWord(pHeader, kHeaderLongIdLength), kMaxLongIdLength);
  return l;
}

void PutText(CHAR* pField, size_t width, const char* pszText, size_t len) {
  std::memset(pField, 0, width);
  std::memcpy(pField, pszText, std::min(len, width - 1));
}

bool IsListStored(CDriverControl& dc) {
  DWORD dwType = 0, cb = 0;
  BYTE* p = dc.LoadRegDataMemCached(dc.GetPrinterHandle(), kUserIDListCountValue, &dwType, &cb);
  DWORD dwCount = 0;
  if (p && cb >= sizeof(dwCount)) std::memcpy(&dwCount, p, sizeof(dwCount));
  std::free(p);
  return dwCount != 0;
}

}  // namespace

BOOL CDriverControl::SetUserLogin(INT nMode, void* pRest) {
  static constexpr char kCall[] = "SetUserLogin";
  if (!m_pModelData || !m_hPrinter || !m_pSetup) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  if (UseUserRegistry()) return SetLastError(kCall, DCERR_USER_ONLY), FALSE;
  if (IsAdminSettingsLocked()) return SetLastError(kCall, DCERR_ADMIN_LOCKED), FALSE;
  if (nMode < 0 || nMode > 4) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  const ModelDataRecord* pHeader = ModelHeader(*this);
  if (!pHeader) return SetLastError(kCall, DCERR_NO_HEADER), FALSE;
  if (!HeaderHas(pHeader, zv::settings::mh::kUserLogin)) return SetLastError(kCall, DCERR_UNSUPPORTED), FALSE;

  ADMIN_FLAGS2& login = m_pSetup->sAdminFlags2;
  if (nMode == 0) {
    login.bUserLogin = 0;
    return SetLastError(kCall, DCERR_OK), TRUE;
  }

  // The specific login is checked whole before anything changes.
  const char* pszName = nullptr;
  const char* pszPassword = nullptr;
  size_t cchName = 0;
  const LoginLimits limits = LimitsOf(pHeader);
  if (nMode == 1) {
    if (!pRest) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
    pszName = static_cast<const char*>(pRest);
    size_t maxName = limits.bExtended ? kExtendedNameChars : kShortNameChars;
    if (limits.nLongId > 0) maxName = std::min(maxName, static_cast<size_t>(limits.nLongId));
    const int nName = BoundedLength(pszName, maxName);
    if (nName < 0 || !isValid_UserLoginList_UserID2(pszName)) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
    cchName = static_cast<size_t>(nName);
    pszPassword = pszName + cchName + 2;
    const int nPassword = BoundedLength(pszPassword, limits.PasswordChars());
    if (nPassword < 0 || !isValid_UserLoginList_Password2(pszPassword))
      return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  }

  if (nMode == 1) {
    BYTE field17[kSetupLoginPasswordWidth] = {};
    BYTE field65[kSetupLoginPasswordExtWidth] = {};
    BYTE field130[kVqpmPasswordFieldSize] = {};
    WCHAR wideName[kWideNameChars + 1] = {};
    const bool bOk = (limits.bExtended ? WriteStoredPassword(field65, sizeof(field65), pszPassword)
                                       : WriteStoredPassword(field17, sizeof(field17), pszPassword)) &&
                     WriteVqpmPasswordFieldA(field130, pszPassword) &&
                     (cchName == 0 ||
                      MultiByteToWideChar(CP_ACP, 0, pszName, static_cast<int>(cchName), wideName, kWideNameChars) > 0);
    if (!bOk) {
      WipeSecret(field17, sizeof(field17));
      WipeSecret(field65, sizeof(field65));
      WipeSecret(field130, sizeof(field130));
      return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
    }
    ADMIN_FLAGS3& ext = m_pSetup->sAdminFlags3;
    if (limits.nLongId > 0) PutText(ext.szUserIDExt4, sizeof(ext.szUserIDExt4), pszName, cchName);
    if (limits.bExtended) {
      PutText(ext.szUserIDExt3, sizeof(ext.szUserIDExt3), pszName, cchName);
      std::memset(ext.szPasswordExt3, 0, sizeof(ext.szPasswordExt3));
      std::memcpy(ext.szPasswordExt3, field65, sizeof(field65));
    } else {
      PutText(login.szUserID, sizeof(login.szUserID), pszName, cchName);
      std::memcpy(login.szPassword, field17, sizeof(field17));
    }
    std::memset(m_pSetup->wszVqpmUserName, 0, sizeof(m_pSetup->wszVqpmUserName));
    std::memcpy(m_pSetup->wszVqpmUserName, wideName, sizeof(wideName));
    std::memcpy(m_pSetup->abVqpmPassword, field130, sizeof(field130));
    WipeSecret(field17, sizeof(field17));
    WipeSecret(field65, sizeof(field65));
    WipeSecret(field130, sizeof(field130));
  }

  login.bUserLogin = 1;
  login.bUserIDList = (nMode == 3 || nMode == 4) && IsListStored(*this) ? 1 : 0;
  login.bPrompt = (nMode == 2 || nMode == 3) ? 1 : 0;
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::GetUserLogin(INT* pnMode, void* /*pRest*/) {
  static constexpr char kCall[] = "GetUserLogin";
  if (!m_pModelData || !m_pSetup) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  if (!pnMode) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  const ADMIN_FLAGS2& login = m_pSetup->sAdminFlags2;
  if (!login.bUserLogin)
    *pnMode = 0;
  else if (login.bUserIDList)
    *pnMode = login.bPrompt ? 3 : 4;
  else
    *pnMode = login.bPrompt ? 2 : 1;
  return SetLastError(kCall, DCERR_OK), TRUE;
}

// ---- Validators ----------------------------------------------------------------

namespace {

// The refusals the validators share; the header when the check can run.
const ModelDataRecord* ValidatorHeader(CDriverControl& dc, const void* pText, LPCSTR pszCall) {
  if (!pText) return dc.SetLastError(pszCall, DCERR_ARGUMENT), nullptr;
  if (!dc.GetModelData()) return dc.SetLastError(pszCall, DCERR_NOT_READY), nullptr;
  const ModelDataRecord* pHeader = ModelHeader(dc);
  if (!pHeader) dc.SetLastError(pszCall, DCERR_NO_HEADER);
  return pHeader;
}

template <typename Ch>
size_t Length(const Ch* p) {
  size_t n = 0;
  while (p[n]) ++n;
  return n;
}

}  // namespace

BOOL CDriverControl::isValid_UserLoginList_UserID(LPCWSTR pszUserID) {
  const ModelDataRecord* pHeader = ValidatorHeader(*this, pszUserID, "isValid_UserLoginList_UserID");
  if (!pHeader) return FALSE;
  const LoginLimits l = LimitsOf(pHeader);
  return CUserIDList::CheckUserNameW(pszUserID, l.nLongId, l.bExtended ? 1 : 0, 0) == kUserNameValid;
}

BOOL CDriverControl::isValid_UserLoginList_Password(LPCWSTR pszPassword) {
  const ModelDataRecord* pHeader = ValidatorHeader(*this, pszPassword, "isValid_UserLoginList_Password");
  if (!pHeader) return FALSE;
  return Length(pszPassword) <= LimitsOf(pHeader).PasswordChars();
}

BOOL CDriverControl::isValid_UserLoginList_UserID2(LPCSTR pszUserID) {
  const ModelDataRecord* pHeader = ValidatorHeader(*this, pszUserID, "isValid_UserLoginList_UserID");
  if (!pHeader) return FALSE;
  const LoginLimits l = LimitsOf(pHeader);
  return CUserIDList::CheckUserName(pszUserID, l.nLongId, l.bExtended ? 1 : 0) == kUserNameValid;
}

BOOL CDriverControl::isValid_UserLoginList_Password2(LPCSTR pszPassword) {
  const ModelDataRecord* pHeader = ValidatorHeader(*this, pszPassword, "isValid_UserLoginList_Password");
  if (!pHeader) return FALSE;
  return Length(pszPassword) <= LimitsOf(pHeader).PasswordChars();
}

BOOL CDriverControl::isValid_UserLoginList_UserID_exceptLength(LPWSTR pszUserID) {
  const ModelDataRecord* pHeader = ValidatorHeader(*this, pszUserID, "isValid_UserLoginList_UserID_exceptLength");
  if (!pHeader) return FALSE;
  const LoginLimits l = LimitsOf(pHeader);
  const int nMode = l.bExtended ? 1 : 0;
  int nResult = CUserIDList::CheckUserNameW(pszUserID, l.nLongId, nMode, 0);
  if (nResult == kUserNameMissing && l.nLongId > 0 && Length(pszUserID) > static_cast<size_t>(l.nLongId)) {
    pszUserID[l.nLongId] = u'\0';
    nResult = CUserIDList::CheckUserNameW(pszUserID, l.nLongId, nMode, 0);
  }
  return nResult == kUserNameValid || nResult == kUserNameTooLong;
}
