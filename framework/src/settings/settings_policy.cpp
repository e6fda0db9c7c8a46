// Print-policy manager settings of the settings object (feature ids 10002 to
// 10010): whether the policy module is installed and on, the manager's user
// name and password, its server and port, authentication, notification and
// the display of account information.
//
// Setup record fields: +2832 installed, +2833 on, +2834 user name (322 UTF-16
// characters), +3478 password (setup_password_field.h), +3608 server (261
// UTF-16 characters), +4130 port (17), +4165 notification on, +4168 its kind,
// +4172 authentication, +4452 display of account information.
//
// A caller who may not change the printer's shared data keeps the user name
// and password in its own key, sub-key "PolicyManager": "ZvVqpmIDClient"
// (REG_SZ, without terminator) and "ZvVqpmPassClient" (REG_BINARY, the narrow
// password and its terminator as one stored-password block). A failed write
// there is reported (7). No name or password reaches debug output.
#include <cstring>

#include "framework/password_cipher.h"
#include "framework/printer_setup.h"
#include "framework/settings/driver_control.h"
#include "framework/setup_password_field.h"
#include "platform/strings.h"
#include "settings_record.h"
#include "settings_record.h"


using zv::settings::PutRecordDword;

namespace {

constexpr char16_t kPolicyModulePattern[] = u"VQPC60_%s.dll";
constexpr char kPolicySubKey[] = "PolicyManager";
constexpr char16_t kUserNameValue[] = u"ZvVqpmIDClient";
constexpr char16_t kPasswordValue[] = u"ZvVqpmPassClient";
constexpr size_t kUserNameChars = 321;
constexpr size_t kServerChars = 260;
constexpr size_t kPortChars = 16;
constexpr size_t kPasswordNarrowBytes = 259;

// The refusals every operation opens with: 5, then 4 for a missing record.
bool Ready(CDriverControl& dc, LPCSTR pszCall, const void* pRecord, bool bNeedRecord) {
  // The comma operator records the error and then yields false, keeping the refusal and its code
  // in one statement. The setup test comes first because code after Ready reads the setup record
  // without testing it again.
  if (!dc.GetSetup()) return dc.SetLastError(pszCall, DCERR_NOT_READY), false;
  if (bNeedRecord && !pRecord) return dc.SetLastError(pszCall, DCERR_ARGUMENT), false;
  return true;
}

// The accessors that need the policy module installed: 14 when it is not.
bool Installed(CDriverControl& dc, LPCSTR pszCall) {
  // Reads the setup record without a null check, so Ready or an equal test must run first; the ||
  // chains below depend on that order.
  if (dc.GetSetup()->bInstallVqpm) return true;
  return dc.SetLastError(pszCall, DCERR_NO_OPTION), false;
}

// A caller's UTF-16 text of at most `maximum` characters, copied before it is
// read (the record need not be 2-byte aligned); -1 when it is longer.
int CopyWideText(const void* pRecord, WCHAR* pOut, size_t maximum) {
  const BYTE* p = static_cast<const BYTE*>(pRecord);
  // Runs to maximum inclusive, so the terminator may stand right after a text of full length. With
  // a maximum of 16, a port of 16 digits returns 16, while a seventeenth character ends the loop
  // and gives -1. pOut needs room for maximum + 1 characters.
  for (size_t i = 0; i <= maximum; ++i) {
    WCHAR c;
    std::memcpy(&c, p + 2 * i, sizeof(c));
    if (!c) {
      pOut[i] = 0;
      return static_cast<int>(i);
    }
    if (i < maximum) pOut[i] = c;
  }
  pOut[maximum] = 0;
  return -1;
}

}  // namespace

// Accepts ASCII digits, with a sign at the first position if allowed. Null fails, but an empty
// text passes because the loop finds nothing to refuse, and this lets the port setter clear its
// field.
BOOL CDriverControl::IsNumericText(LPCWSTR pszText, bool bSignAllowed) {
  if (!pszText) return FALSE;
  for (size_t i = 0; pszText[i]; ++i) {
    const WCHAR c = pszText[i];
    if (c >= u'0' && c <= u'9') continue;
    if (i == 0 && bSignAllowed && (c == u'+' || c == u'-')) continue;
    return FALSE;
  }
  return TRUE;
}

// A caller limited to its own registry key is refused. Switching off resets this flag alone: bVqpm
// and the account display flag keep their values, but their accessors answer 14 until the option
// is installed again.
BOOL CDriverControl::SetVqPolicyManagerInstall(BOOL bFlag) {
  static constexpr char kCall[] = "SetVqPolicyManagerInstall";
  if (!Ready(*this, kCall, nullptr, false)) return FALSE;
  if (UseUserRegistry()) return SetLastError(kCall, DCERR_USER_ONLY), FALSE;
  const bool bOn = bFlag != 0;
  // The module is looked for only on the change from off to on; repeating on, or switching off,
  // succeeds without it.
  if (bOn && !m_pSetup->bInstallVqpm && !IsModuleInstalled(kPolicyModulePattern))
    return SetLastError(kCall, DCERR_NO_OPTION), FALSE;
  m_pSetup->bInstallVqpm = bOn ? 1 : 0;
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::GetVqPolicyManagerInstall(BOOL* pbFlag) {
  static constexpr char kCall[] = "GetVqPolicyManagerInstall";
  if (!Ready(*this, kCall, pbFlag, true)) return FALSE;
  *pbFlag = m_pSetup->bInstallVqpm ? TRUE : FALSE;
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::SetVqPolicyManager(BOOL bFlag) {
  static constexpr char kCall[] = "SetVqPolicyManager";
  if (!Ready(*this, kCall, nullptr, false) || !Installed(*this, kCall)) return FALSE;
  m_pSetup->bVqpm = bFlag ? 1 : 0;
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::GetVqPolicyManager(BOOL* pbFlag) {
  static constexpr char kCall[] = "GetVqPolicyManager";
  if (!Ready(*this, kCall, pbFlag, true) || !Installed(*this, kCall)) return FALSE;
  *pbFlag = m_pSetup->bVqpm ? TRUE : FALSE;
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::SetVqPolicyManagerDisplayUserAcctInfo(BOOL bFlag) {
  static constexpr char kCall[] = "SetVqPolicyManagerDisplayUserAcctInfo";
  if (!Ready(*this, kCall, nullptr, false) || !Installed(*this, kCall)) return FALSE;
  m_pSetup->bDisplayAccountInfoAfterPrint = bFlag ? 1 : 0;
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::GetVqPolicyManagerDisplayUserAcctInfo(BOOL* pbFlag) {
  static constexpr char kCall[] = "GetVqPolicyManagerDisplayUserAcctInfo";
  if (!Ready(*this, kCall, pbFlag, true) || !Installed(*this, kCall)) return FALSE;
  *pbFlag = m_pSetup->bDisplayAccountInfoAfterPrint ? TRUE : FALSE;
  return SetLastError(kCall, DCERR_OK), TRUE;
}

// UseUserRegistry decides whether the name goes to the caller's key or to the setup record.
// Validation finishes before either is touched, so a refused name leaves the old one in place.
BOOL CDriverControl::SetVqPolicyManagerUsername(void* pRecord) {
  static constexpr char kCall[] = "SetVqPolicyManagerUsername";
  if (!m_pSetup || !m_pModelData) return SetLastError(kCall, DCERR_NOT_READY), FALSE;
  if (!pRecord) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  if (!Installed(*this, kCall)) return FALSE;
  WCHAR name[kUserNameChars + 1] = {};
  const int nName = CopyWideText(pRecord, name, kUserNameChars);
  // An empty name skips the validity check and so clears the stored one; a name that is too long
  // fails on the -1 before the check is reached.
  if (nName < 0 || (nName > 0 && !isValid_UserLoginList_UserID(name)))
    return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  if (UseUserRegistry()) {
    // The size is in bytes and leaves out the terminator: "ab" is stored as 4 bytes. The getter
    // makes up for it with a zero-filled buffer.
    if (SetUserRegValueW(kUserNameValue, REG_SZ, name, static_cast<DWORD>(2 * nName), kPolicySubKey) !=
        ERROR_SUCCESS)
      return SetLastError(kCall, DCERR_WRITE), FALSE;
  } else {
    // Clearing the whole field first supplies the terminator and removes the tail of a longer
    // earlier name.
    std::memset(m_pSetup->wszVqpmUserName, 0, sizeof(m_pSetup->wszVqpmUserName));
    std::memcpy(m_pSetup->wszVqpmUserName, name, 2 * static_cast<size_t>(nName));
  }
  return SetLastError(kCall, DCERR_OK), TRUE;
}

// The caller's own registry value comes first, and the setup record's name serves when that value
// cannot be read. The whole buffer is copied out whatever the name's length, so the record must
// hold 322 characters (644 bytes).
BOOL CDriverControl::GetVqPolicyManagerUsername(void* pRecord) {
  static constexpr char kCall[] = "GetVqPolicyManagerUsername";
  if (!Ready(*this, kCall, pRecord, true) || !Installed(*this, kCall)) return FALSE;
  // The stored value is read up to 321 characters, terminated or not.
  WCHAR name[kUserNameChars + 1] = {};
  // Offers 642 of the buffer's 644 bytes, so the last character stays zero and ends a value stored
  // without a terminator.
  DWORD cb = 2 * kUserNameChars;
  const bool bOwn = UseUserRegistry() &&
                    GetUserRegValueW(kUserNameValue, name, &cb, kPolicySubKey) == ERROR_SUCCESS;
  if (!bOwn) {
    std::memcpy(name, m_pSetup->wszVqpmUserName, 2 * kUserNameChars);
    name[kUserNameChars] = 0;
  }
  std::memcpy(pRecord, name, sizeof(name));
  return SetLastError(kCall, DCERR_OK), TRUE;
}

// The text is narrowed, then either encrypted into the caller's key or handed to the setup field
// writer. Each plain buffer is wiped once it is no longer needed, on refusals too, so a new return
// path must wipe what is still live.
BOOL CDriverControl::SetVqPolicyManagerPassword(void* pRecord) {
  static constexpr char kCall[] = "SetVqPolicyManagerPassword";
  if (!Ready(*this, kCall, pRecord, true) || !Installed(*this, kCall)) return FALSE;
  // 65 characters are read at most: a longer password is refused on every model.
  WCHAR password[66] = {};
  const int nPassword = CopyWideText(pRecord, password, 65);
  const bool bValid = nPassword >= 0 && isValid_UserLoginList_Password(password);
  if (!bValid) {
    WipeSecret(password, sizeof(password));
    return SetLastError(kCall, DCERR_BAD_TEXT), FALSE;
  }
  char narrow[kPasswordNarrowBytes + 1] = {};
  // WideCharToMultiByte treats a zero input length as an error, so an empty password is handled
  // apart. With an explicit length it writes no terminator; the zero-filled buffer, one byte
  // longer than the limit passed, supplies it.
  const int cbNarrow = nPassword == 0 ? 0
                                      : WideCharToMultiByte(CP_ACP, 0, password, nPassword, narrow,
                                                            static_cast<int>(kPasswordNarrowBytes), nullptr, nullptr);
  WipeSecret(password, sizeof(password));
  if (nPassword > 0 && cbNarrow <= 0) {
    WipeSecret(narrow, sizeof(narrow));
    return SetLastError(kCall, DCERR_BAD_TEXT), FALSE;
  }
  // From here on failure is carried in bResult instead of returned, so that both storage branches
  // reach the wipe of narrow.
  BOOL bResult = TRUE;
  if (UseUserRegistry()) {
    BYTE block[kPasswordNarrowBytes + 1] = {};
    Rc4State state;
    // The + 1 takes the terminator into the block: a password of 8 single-byte characters is
    // encrypted as 9 bytes.
    const int cbBlock = EncryptStoredPassword(&state, block, narrow, cbNarrow + 1);
    WipeSecret(&state, sizeof(state));
    if (cbBlock <= 0 ||
        SetUserRegValueW(kPasswordValue, REG_BINARY, block, static_cast<DWORD>(cbBlock), kPolicySubKey) !=
            ERROR_SUCCESS) {
      SetLastError(kCall, DCERR_WRITE);
      bResult = FALSE;
    }
    WipeSecret(block, sizeof(block));
  } else if (!WriteVqpmPasswordFieldA(m_pSetup->abVqpmPassword, narrow)) {
    // The narrow form would pass the field: refused, never stored cut.
    SetLastError(kCall, DCERR_BAD_TEXT);
    bResult = FALSE;
  }
  WipeSecret(narrow, sizeof(narrow));
  if (bResult) SetLastError(kCall, DCERR_OK);
  return bResult;
}

// The password can be set but not read back: the call refuses before looking at any state and
// leaves the caller's record untouched.
BOOL CDriverControl::GetVqPolicyManagerPassword(void* /*pRecord*/) {
  SetLastError("GetVqPolicyManagerPassword", DCERR_NO_FEATURE);
  return FALSE;
}

// Unlike the name and password, the server needs no installed module. The whole zero-filled buffer
// of 522 bytes is stored, which overwrites the rest of a longer earlier text.
BOOL CDriverControl::SetVqPolicyManagerServer(void* pRecord) {
  static constexpr char kCall[] = "SetVqPolicyManagerServer";
  if (!Ready(*this, kCall, pRecord, true)) return FALSE;
  WCHAR server[kServerChars + 1] = {};
  if (CopyWideText(pRecord, server, kServerChars) < 0) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  std::memcpy(m_pSetup->wServername, server, sizeof(server));
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::GetVqPolicyManagerServer(void* pRecord) {
  static constexpr char kCall[] = "GetVqPolicyManagerServer";
  if (!Ready(*this, kCall, pRecord, true)) return FALSE;
  WCHAR server[kServerChars + 1];
  std::memcpy(server, m_pSetup->wServername, sizeof(server));
  server[kServerChars] = 0;
  std::memcpy(pRecord, server, sizeof(server));
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::SetVqPolicyManagerPort(void* pRecord) {
  static constexpr char kCall[] = "SetVqPolicyManagerPort";
  if (!Ready(*this, kCall, pRecord, true)) return FALSE;
  WCHAR port[kPortChars + 1] = {};
  // The port stays text. An empty one is accepted and clears the field, while "80a" or "+80" is
  // refused with nothing stored.
  if (CopyWideText(pRecord, port, kPortChars) < 0 || !IsNumericText(port, false))
    return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  std::memcpy(m_pSetup->wPort, port, sizeof(port));
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::GetVqPolicyManagerPort(void* pRecord) {
  static constexpr char kCall[] = "GetVqPolicyManagerPort";
  if (!Ready(*this, kCall, pRecord, true)) return FALSE;
  WCHAR port[kPortChars + 1];
  std::memcpy(port, m_pSetup->wPort, sizeof(port));
  port[kPortChars] = 0;
  std::memcpy(pRecord, port, sizeof(port));
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::SetVqPolicyManagerAuthentication(INT nValue) {
  static constexpr char kCall[] = "SetVqPolicyManagerAuthentication";
  if (!Ready(*this, kCall, nullptr, false)) return FALSE;
  if (nValue != 0 && nValue != 1) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  m_pSetup->dwPolicyManagerAuthentication = static_cast<DWORD>(nValue);
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::GetVqPolicyManagerAuthentication(void* pRecord) {
  static constexpr char kCall[] = "GetVqPolicyManagerAuthentication";
  if (!Ready(*this, kCall, pRecord, true)) return FALSE;
  PutRecordDword(pRecord, 0, m_pSetup->dwPolicyManagerAuthentication);
  return SetLastError(kCall, DCERR_OK), TRUE;
}

// Splits one value over two fields: 1 turns notification off, 2 and 3 turn it on with kind 0 and
// 1. For 3, bPolicyNotifyFixed becomes 1 and dwPolicyNotifyRefuse becomes 3 - 2 = 1.
BOOL CDriverControl::SetVqPolicyManagerNotification(INT nValue) {
  static constexpr char kCall[] = "SetVqPolicyManagerNotification";
  if (!Ready(*this, kCall, nullptr, false)) return FALSE;
  if (nValue < 1 || nValue > 3) return SetLastError(kCall, DCERR_ARGUMENT), FALSE;
  m_pSetup->bPolicyNotifyFixed = nValue == 1 ? 0 : 1;
  // Value 1 leaves the stored kind as it was; the getter ignores it while the flag is off.
  if (nValue != 1) m_pSetup->dwPolicyNotifyRefuse = static_cast<DWORD>(nValue - 2);
  return SetLastError(kCall, DCERR_OK), TRUE;
}

BOOL CDriverControl::GetVqPolicyManagerNotification(void* pRecord) {
  static constexpr char kCall[] = "GetVqPolicyManagerNotification";
  if (!Ready(*this, kCall, pRecord, true)) return FALSE;
  DWORD dwValue = 1;
  if (m_pSetup->bPolicyNotifyFixed) {
    // The setter stores 0 or 1 here. Another kind found in the record has no matching value, so it
    // is refused rather than reported as 4 or more.
    if (m_pSetup->dwPolicyNotifyRefuse > 1) return SetLastError(kCall, DCERR_NO_MATCH), FALSE;
    dwValue = 2 + m_pSetup->dwPolicyNotifyRefuse;
  }
  PutRecordDword(pRecord, 0, dwValue);
  return SetLastError(kCall, DCERR_OK), TRUE;
}
