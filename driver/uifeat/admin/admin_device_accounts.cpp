// The accounting page's retrieval of the device's accounts: the account
// IDs and names the auto-configuration tool left in its results key become
// the management-code list. The values are outside input: each token is
// checked against its field, the codes against the model's digits, and the
// list is replaced only by a whole, sound set of accounts.
#include <algorithm>
#include <string>
#include <vector>

#include "framework/autoconfig.h"
#include "framework/model_header.h"
#include "framework/password_cipher.h"
#include "framework/printer_data_api.h"
#include "framework/ui/manage_code_edit_dlg.h"
#include "framework/debug.h"
#include "framework/ui/dialog_text.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "uifeat/admin_dlg2.h"

namespace {

constexpr UINT kNoAccounts = 9055, kTooManyAccounts = 1791, kRetrievalCaption = 9060;
constexpr INT kAddButton = 1778, kEditButton = 1775, kDeleteButton = 1776, kExportButton = 1780;
// The largest value read (the tool writes at most a few kilobytes).
constexpr DWORD kMostValueBytes = 1u << 20;
constexpr size_t kCodeChars = 8, kDescriptionChars = 32;

std::vector<std::string> Tokens(const std::string& text) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  size_t start = 0;
  for (;;) {
    const size_t tab = text.find('\t', start);
    out.push_back(text.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return out;
}

// The value's bytes as the tool wrote them (UTF-8 text).
bool ReadText(HKEY hKey, LPCSTR pszName, std::string* pText) {
  DWORD dwType = 0, cb = 0;
  if (RegQueryValueExA(hKey, pszName, nullptr, &dwType, nullptr, &cb) != ERROR_SUCCESS || cb > kMostValueBytes)
    return false;
  std::string bytes(cb, '\0');
  if (cb && RegQueryValueExA(hKey, pszName, nullptr, &dwType, reinterpret_cast<BYTE*>(bytes.data()), &cb) != ERROR_SUCCESS)
    return false;
  bytes.resize(std::min<size_t>(cb, bytes.size()));
  // The text ends at its first NUL (a string value's terminator).
  const size_t nul = bytes.find('\0');
  if (nul != std::string::npos) bytes.resize(nul);
  *pText = bytes;
  return true;
}

}  // namespace

INT CAdminDlg2::ParseDeviceAccounts(const std::string& ids, const std::string& names, INT nCapacity, bool b8Digits,
                                    ManageCodeList* pList) {
  pList->clear();
  const std::vector<std::string> idTokens = Tokens(ids), nameTokens = Tokens(names);
  if (idTokens.empty() || idTokens.size() != nameTokens.size()) return kNoAccounts;
  if (nCapacity > 0 && idTokens.size() > static_cast<size_t>(nCapacity)) return kTooManyAccounts;
  ManageCodeList list;
  for (size_t i = 0; i < idTokens.size(); ++i) {
    const std::u16string code = zv::Utf8ToUtf16(idTokens[i]), name = zv::Utf8ToUtf16(nameTokens[i]);
    // A code of the model's digits (1 to 8, or 7 or 4), a description that
    // fits, no code twice.
    bool bDigits = !code.empty() && code.size() <= kCodeChars;
    for (char16_t c : code) bDigits = bDigits && c >= u'0' && c <= u'9';
    if (!b8Digits && code.size() != 7 && code.size() != 4) bDigits = false;
    if (!bDigits || name.size() > kDescriptionChars || name.find(u'\0') != std::u16string::npos) return kNoAccounts;
    if (FindCodeInList(list, code.c_str()) >= 0) return kNoAccounts;
    std::unique_ptr<ManageCodeRecordW> entry = NewManageCodeRecord();
    if (!entry) return kNoAccounts;
    std::copy(code.begin(), code.end(), entry->szCode);
    std::copy(name.begin(), name.end(), entry->szDescription);
    list.push_back(std::move(entry));
  }
  pList->swap(list);
  return 0;
}

INT CAdminDlg2::TakeDeviceAccounts(HWND hPage) {
  HKEY hKey = ManageCodeEditDlg::OpenDeviceResultsKey(GetPrinterData(), m_pModelHeader);
  if (!hKey) return -1;
  std::string ids, names;
  const bool bRead = ReadText(hKey, "AccountID", &ids) && ReadText(hKey, "AccountName", &names);
  RegCloseKey(hKey);
  if (!bRead) return -1;
  ManageCodeList list;
  const INT rc = ParseDeviceAccounts(ids, names, m_nMaxManageCodes, m_bAcct8Digits != 0, &list);
  if (rc != 0) {
    ShowMessage(hPage, static_cast<UINT>(rc), kRetrievalCaption, MB_OK | MB_ICONWARNING);
    return rc;
  }
  TakeManageList(&list);
  ClearManageRows(hPage);
  FillManageListView(hPage);
  return 0;
}

void CAdminDlg2::RetrieveManageCodes(HWND hPage) {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || !m_pModelHeader) return;
  // The device login, filled with the login saved by the last accepted one.
  const bool bAccountId = ManageCodeEditDlg::IsAccountIdLogin(m_pModelHeader);
  std::u16string login, password;
  DWORD dwAuth = 0;
  if (bAccountId) {
    login = ManageCodeEditDlg::ReadLoginText(pd, ManageCodeEditDlg::kLoginAccountValue);
  } else {
    login = ManageCodeEditDlg::ReadLoginText(pd, ManageCodeEditDlg::kLoginUserValue);
    password = ManageCodeEditDlg::ReadLoginPassword(pd);
    DWORD cb = sizeof(dwAuth);
    if (!pd->GetPrinterRegData(ManageCodeEditDlg::kLoginAuthValue, &dwAuth, &cb) || cb != sizeof(dwAuth)) dwAuth = 0;
  }
  bool bLoggedIn = false;
  {
    ManageCodeEditDlg dlg(bAccountId ? ManageCodeEditDlg::kAccountIdMode : ManageCodeEditDlg::kUserLoginMode,
                          login.c_str(), password.c_str(), nullptr, dwAuth);
    WipeSecret(password.data(), password.size() * sizeof(char16_t));
    WipeSecret(login.data(), login.size() * sizeof(char16_t));
    const bool bOk = dlg.DoModal(hPage, m_pData, m_pCtrlCollection);
    bLoggedIn = bOk && dlg.DeviceLoggedIn();
    // Ended with OK although no login ran (the engine could not be set up):
    // whatever an earlier run left in the results key is not this device's.
    if (bOk && !bLoggedIn) DebugPrint("CAdminDlg2::RetrieveManageCodes - no device login ran, nothing taken\n");
  }
  // A missing key or value, or accounts refused with a message, end the
  // command there.
  if (bLoggedIn && TakeDeviceAccounts(hPage) != 0) return;
  RefreshAfterRetrieval(hPage);
}

void CAdminDlg2::RefreshAfterRetrieval(HWND hPage) {
  ResetAcctIDMode();
  EnableWindow(GetDlgItem(hPage, kAddButton), m_nManageCodes < m_nMaxManageCodes ? TRUE : FALSE);
  EnableWindow(GetDlgItem(hPage, kEditButton), FALSE);
  EnableWindow(GetDlgItem(hPage, kDeleteButton), FALSE);
  if (m_nManageCodes > 0) EnableWindow(GetDlgItem(hPage, kExportButton), TRUE);
}
