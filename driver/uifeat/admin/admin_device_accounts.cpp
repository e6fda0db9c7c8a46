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
#include "framework/printer_data_api.h"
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

std::u16string CAdminDlg2::DeviceResultsKey(bool bFullNameForm) {
  std::u16string key = zv::autoconfig::kResultKeyW;
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || !ModelHeader(m_pModelHeader).Has(model_header::kAutoConfigTool)) return key;
  if (!bFullNameForm) {
    WCHAR wszName[256] = {};
    if (LPCWSTR pszName = pd->GetPrinterName()) lstrcpynW(wszName, pszName, 255);
    pd->ConvertPrinterNameToRegPrinterName(wszName);
    wszName[255] = 0;
    return key + wszName + u"\\";
  }
  // A printer of another computer: its full name with commas for the
  // backslashes (a cluster printer keeps them).
  std::u16string full = pd->GetFullPrinterName() ? pd->GetFullPrinterName() : u"";
  if (full.rfind(u"\\\\", 0) != 0) return std::u16string();
  if (!pd->IsClusterPrinter())
    for (char16_t& c : full)
      if (c == u'\\') c = u',';
  return key + full.substr(0, 255) + u"\\";
}

INT CAdminDlg2::TakeDeviceAccounts(HWND hPage) {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, DeviceResultsKey(false).c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) {
    hKey = nullptr;
    const std::u16string second = ModelHeader(m_pModelHeader).Has(model_header::kAutoConfigTool)
                                      ? DeviceResultsKey(true) : std::u16string();
    if (second.empty() || RegOpenKeyExW(HKEY_CURRENT_USER, second.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
      return -1;
  }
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
  // The device login that has the tool query the device comes with the
  // management-code edit dialog's login modes; until then the accounts of
  // an earlier query are not taken (they may be another device's).
  if (!GetPrinterData() || !m_pModelHeader) return;
  RefreshAfterRetrieval(hPage);
}

void CAdminDlg2::RefreshAfterRetrieval(HWND hPage) {
  ResetAcctIDMode();
  EnableWindow(GetDlgItem(hPage, kAddButton), m_nManageCodes < m_nMaxManageCodes ? TRUE : FALSE);
  EnableWindow(GetDlgItem(hPage, kEditButton), FALSE);
  EnableWindow(GetDlgItem(hPage, kDeleteButton), FALSE);
  if (m_nManageCodes > 0) EnableWindow(GetDlgItem(hPage, kExportButton), TRUE);
}
