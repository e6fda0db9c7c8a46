// The management-code edit dialog's device-login modes (2: user name and
// password, 3: account ID) of the job-accounting retrieval: the tool logs in
// to the device with the typed login, the model and the result the tool left
// are checked, and only an accepted login is stored. The login texts live in
// the object's own fixed buffers and are wiped after every use; nothing of
// them reaches a debug line.
#include <algorithm>
#include <cstring>
#include <string>

#include "framework/autoconfig.h"
#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/password_cipher.h"
#include "framework/printer_data_api.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/dialog_text.h"
#include "framework/ui/manage_code_edit_dlg.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"

namespace {

using zv::ui::DlgCaptionString;
using zv::ui::DlgControlString;

constexpr DlgControlString kLoginTexts[] = {
    {61403, 260}, {61404, 984}, {61398, 9056}, {61399, 9057}, {61400, 9058}, {61397, 9059}, {1, 915}, {2, 916},
};
// Bytes of "Status" read.
constexpr DWORD kStatusBytes = 255;
// Units of the printer's name buffer (520 bytes).
constexpr size_t kNameChars = 260;

void Enable(HWND hDlg, INT nCtrlId, bool bOn) {
  if (HWND h = GetDlgItem(hDlg, nCtrlId)) EnableWindow(h, bOn ? TRUE : FALSE);
}

bool OnlySpaces(const WCHAR* p) {
  for (; *p; ++p)
    if (*p != u' ') return false;
  return true;
}

// The edit's text into a buffer of cch units (wiped first).
void ReadField(HWND hDlg, INT nCtrlId, WCHAR* pBuffer, INT cch) {
  WipeSecret(pBuffer, static_cast<size_t>(cch) * sizeof(WCHAR));
  const INT n = GetDlgItemTextW(hDlg, nCtrlId, pBuffer, cch);
  pBuffer[std::max(0, std::min(n, cch - 1))] = 0;
}

bool IsAccountIdModel(const ModelDataRecord* pHeader) {
  const ModelHeader h(pHeader);
  return h.Present() && h.DeviceClassNibble() == 1 && h.ModelNumber() == 28;
}

}  // namespace

ManageCodeEditDlg::ManageCodeEditDlg(INT nMode, LPCWSTR pszLogin, LPCWSTR pszPassword, UserNameBuffers pUserNames,
                                     DWORD dwAuth)
    : m_nMode(nMode), m_pUserNames(pUserNames), m_dwAuth(dwAuth) {
  if (pszLogin) CopyWideString(m_wszLogin, kLoginBufferChars + 1, pszLogin);
  if (pszPassword) CopyWideString(m_wszPassword, kLoginBufferChars + 1, pszPassword);
}

void ManageCodeEditDlg::WipeLogin() {
  WipeSecret(m_wszLogin, sizeof(m_wszLogin));
  WipeSecret(m_wszPassword, sizeof(m_wszPassword));
}

bool ManageCodeEditDlg::IsAccountIdLogin(const ModelDataRecord* pHeader) { return IsAccountIdModel(pHeader); }

INT_PTR ManageCodeEditDlg::OnInitLogin(HWND hDlg) {
  m_bUpdating = true;
  WCHAR wszCaption[kResStringChars] = {};
  const DlgCaptionString caption[] = {{kLoginCaption, wszCaption, kResStringChars}};
  LoadDlgStrings(hDlg, kLoginTexts, static_cast<INT>(sizeof(kLoginTexts) / sizeof(kLoginTexts[0])), caption, 1);
  SetWindowTextW(hDlg, wszCaption);
  if (!IsRightToLeft()) ReLayOutControls(hDlg, m_nMode == kUserLoginMode ? kUserLoginTemplate : kAccountIdTemplate);
  HFONT hFont = GetUIFont();
  if (m_nMode == kUserLoginMode) {
    for (INT id : {kLoginUserEdit, kLoginPasswordEdit}) {
      if (hFont) SendDlgItemMessageW(hDlg, id, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), TRUE);
      SendDlgItemMessageW(hDlg, id, EM_LIMITTEXT, kLoginNameChars, 0);
    }
    m_wszLogin[kLoginNameChars] = 0;
    m_wszPassword[kLoginNameChars] = 0;
    SetDlgItemTextW(hDlg, kLoginUserEdit, m_wszLogin);
    SetDlgItemTextW(hDlg, kLoginPasswordEdit, m_wszPassword);
    CheckRadioButton(hDlg, kLoginAuthOn, kLoginAuthOff, m_dwAuth ? kLoginAuthOn : kLoginAuthOff);
    Enable(hDlg, IDOK, m_wszLogin[0] && !OnlySpaces(m_wszLogin));
  } else {
    if (hFont) SendDlgItemMessageW(hDlg, kLoginAccountEdit, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), TRUE);
    SendDlgItemMessageW(hDlg, kLoginAccountEdit, EM_LIMITTEXT, kLoginAccountChars, 0);
    m_wszLogin[kLoginAccountChars] = 0;
    SetDlgItemTextW(hDlg, kLoginAccountEdit, m_wszLogin);
    Enable(hDlg, IDOK, m_wszLogin[0] != 0);
  }
  // The texts stay in the controls only.
  WipeLogin();
  m_bUpdating = false;
  return TRUE;
}

void ManageCodeEditDlg::OnLoginCommand(HWND hDlg, WPARAM wParam) {
  const INT nId = LOWORD(wParam);
  const INT nCode = HIWORD(wParam);
  switch (nId) {
    case kLoginUserEdit:
      if (nCode == EN_CHANGE && !m_bUpdating && m_nMode == kUserLoginMode) {
        WCHAR wszText[kLoginNameChars + 1] = {};
        ReadField(hDlg, kLoginUserEdit, wszText, kLoginNameChars + 1);
        Enable(hDlg, IDOK, wszText[0] && !OnlySpaces(wszText));
        WipeSecret(wszText, sizeof(wszText));
      }
      break;
    case kLoginAccountEdit:
      if (nCode == EN_CHANGE && !m_bUpdating && m_nMode == kAccountIdMode)
        Enable(hDlg, IDOK, GetWindowTextLengthW(GetDlgItem(hDlg, kLoginAccountEdit)) > 0);
      break;
    case IDOK:
      OnLoginOk(hDlg);
      break;
    case IDCANCEL:
      m_nResult = 0;
      EndDialog(hDlg, IDCANCEL);
      break;
    default:
      break;
  }
}

void ManageCodeEditDlg::LoginWarning(HWND hDlg, UINT uTextId) {
  ShowMessage(hDlg, uTextId, kLoginCaption, MB_OK | MB_ICONWARNING);
}

void ManageCodeEditDlg::OnLoginOk(HWND hDlg) {
  WipeLogin();
  if (m_nMode == kUserLoginMode) {
    m_dwAuth = IsDlgButtonChecked(hDlg, kLoginAuthOn) == BST_CHECKED ? 1 : 0;
    ReadField(hDlg, kLoginUserEdit, m_wszLogin, kLoginNameChars + 1);
    ReadField(hDlg, kLoginPasswordEdit, m_wszPassword, kLoginNameChars + 1);
    if (!m_wszLogin[0] || OnlySpaces(m_wszLogin)) {
      WipeLogin();
      LoginWarning(hDlg, kNoUserNameText);
      return;
    }
  } else {
    ReadField(hDlg, kLoginAccountEdit, m_wszLogin, kLoginAccountChars + 1);
    if (!m_wszLogin[0]) {
      LoginWarning(hDlg, kNoAccountText);
      return;
    }
  }
  bool bEngineFailed = false;
  const INT rc = RunDeviceLogin(&bEngineFailed);
  WipeLogin();
  if (bEngineFailed) {
    // The engine could not be set up: the dialog ends as accepted, but no
    // login ran and nothing was stored (DeviceLoggedIn() says so).
    m_nResult = 1;
    EndDialog(hDlg, IDOK);
    return;
  }
  if (rc > 0) LoginWarning(hDlg, static_cast<UINT>(rc));
  if (rc != 0) return;
  m_bLoggedIn = true;
  m_nResult = 1;
  EndDialog(hDlg, IDOK);
}

HKEY ManageCodeEditDlg::OpenDeviceResultsKey(CApiPrinterData* pPrinterData, const ModelDataRecord* pHeader) {
  if (!pPrinterData) return nullptr;
  const bool bPerPrinter = ModelHeader(pHeader).Has(model_header::kAutoConfigTool);
  std::u16string key = zv::autoconfig::kResultKeyW;
  if (bPerPrinter) {
    WCHAR wszName[kNameChars] = {};
    if (LPCWSTR pszName = pPrinterData->GetPrinterName()) CopyWideString(wszName, kNameChars, pszName);
    pPrinterData->ConvertPrinterNameToRegPrinterName(wszName);
    wszName[kNameChars - 1] = 0;
    key += std::u16string(wszName) + u"\\";
  }
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &hKey) == ERROR_SUCCESS) return hKey;
  // A printer of another computer: its full name with commas for the
  // backslashes (a cluster printer keeps them).
  std::u16string full = pPrinterData->GetFullPrinterName() ? pPrinterData->GetFullPrinterName() : u"";
  if (!bPerPrinter || full.rfind(u"\\\\", 0) != 0) return nullptr;
  if (!pPrinterData->IsClusterPrinter())
    std::replace(full.begin(), full.end(), u'\\', u',');
  key = std::u16string(zv::autoconfig::kResultKeyW) + full.substr(0, kNameChars - 1) + u"\\";
  hKey = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &hKey) == ERROR_SUCCESS) return hKey;
  return nullptr;
}

INT ManageCodeEditDlg::RunDeviceLogin(bool* pbEngineFailed) {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) {
    *pbEngineFailed = true;
    DebugPrint("ManageCodeEditDlg: no printer data, no device login\n");
    return -1;
  }
  CJSACT act(pd);
  if (!act.Init()) {
    *pbEngineFailed = true;
    DebugPrint("ManageCodeEditDlg: the auto-configuration engine could not be set up, no device login\n");
    return -1;
  }
  const bool bUser = m_nMode == kUserLoginMode;
  if (!act.RunJACT(false, false, true, m_wszLogin, bUser ? m_wszPassword : u" ", static_cast<INT>(m_dwAuth))) {
    DebugPrint("ManageCodeEditDlg: the device login did not run\n");
    return -1;
  }
  HKEY hKey = OpenDeviceResultsKey(pd, m_pModelHeader ? m_pModelHeader : pd->GetModelHeader());
  if (!hKey) return -1;
  INT rc = CheckToolResults(hKey);
  RegCloseKey(hKey);
  if (rc == 0 && !StoreLogin()) {
    DebugPrint("ManageCodeEditDlg: the device login could not be stored\n");
    rc = -1;
  }
  return rc;
}

INT ManageCodeEditDlg::CheckToolResults(HKEY hKey) {
  CApiPrinterData* pd = GetPrinterData();
  const ModelDataRecord* pHeader = m_pModelHeader ? m_pModelHeader : pd->GetModelHeader();
  const ModelHeader header(pHeader);
  // "ModelName".
  std::string model;
  if (!zv::autoconfig::ReadToolModelName(hKey, &model) || model.empty()) {
    DebugPrint("Retrieve Job Accounting - FAILED1 - %s\n", zv::autoconfig::kModelNameValue);
    return static_cast<INT>(header.Has(model_header::kAutoConfigToolGetsPrinter) ? kNoModelNameText2 : kNoModelNameText);
  }
  // The model check: the reported model within the printer's registry name
  // (the universal model name in universal-driver mode), or the printer's
  // full name within it.
  CHAR szCompare[2 * kNameChars] = {};
  if (pd->GetUniversalDriverFlag() != 0) {
    CHAR szUniversal[2 * kNameChars] = {};
    pd->GetUniversalModelName(szUniversal);
    szUniversal[sizeof(szUniversal) - 1] = 0;
    std::memcpy(szCompare, szUniversal, sizeof(szCompare));
  } else {
    zv::ui::NarrowText(szCompare, kNameChars, pd->GetPrinterName() ? pd->GetPrinterName() : u"", GetDialogCodePage(),
                       true);
    pd->ConvertPrinterNameToRegPrinterNameA(szCompare);
  }
  szCompare[sizeof(szCompare) - 1] = 0;
  CHAR szFull[2 * kNameChars] = {};
  zv::ui::NarrowText(szFull, kNameChars, pd->GetFullPrinterName() ? pd->GetFullPrinterName() : u"", GetDialogCodePage(),
                     true);
  pd->ConvertPrinterNameToRegPrinterNameA(szFull);
  szFull[sizeof(szFull) - 1] = 0;
  const std::string compare = szCompare;
  if (compare.find(model) == std::string::npos && (!szFull[0] || compare.find(szFull) == std::string::npos))
    return static_cast<INT>(kOtherModelText);
  // "Status": "0..." or 0xFF is a refusal.
  BYTE status[kStatusBytes + 1] = {};
  DWORD cb = kStatusBytes;
  if (RegQueryValueExA(hKey, zv::autoconfig::kStatusValue, nullptr, nullptr, status, &cb) != ERROR_SUCCESS) {
    DebugPrint("Retrieve Job Accounting - FAILED1 - %s\n", zv::autoconfig::kStatusValue);
    return static_cast<INT>(m_nMode == kUserLoginMode ? kUserRefusedText : kAccountRefusedText);
  }
  if (cb == 0 || status[0] == '0' || status[0] == 0xFF)
    return static_cast<INT>(m_nMode == kUserLoginMode ? kUserRefusedText : kAccountRefusedText);
  return 0;
}

bool ManageCodeEditDlg::StoreLogin() {
  CApiPrinterData* pd = GetPrinterData();
  if (m_nMode == kAccountIdMode) {
    WCHAR wszValue[kLoginBufferChars / 2 + 1] = {};
    CopyWideString(wszValue, kLoginBufferChars / 2, m_wszLogin);
    const bool bOk = pd->SetPrinterRegData(kLoginAccountValue, REG_SZ, wszValue, kLoginBufferChars);
    WipeSecret(wszValue, sizeof(wszValue));
    return bOk;
  }
  WCHAR wszUser[kLoginBufferChars / 2 + 1] = {};
  CopyWideString(wszUser, kLoginBufferChars / 2, m_wszLogin);
  bool bOk = pd->SetPrinterRegData(kLoginUserValue, REG_SZ, wszUser, kLoginBufferChars);
  WipeSecret(wszUser, sizeof(wszUser));
  // The password as UTF-8 in the stored-password form.
  std::string text = zv::Utf16ToUtf8(m_wszPassword);
  BYTE field[kLoginPassBytes] = {};
  const bool bField = WriteStoredPassword(field, kLoginPassBytes, text.c_str());
  WipeSecret(text.data(), text.size());
  bOk = bField && pd->SetPrinterRegData(kLoginPassValue, REG_BINARY, field, kLoginPassBytes) && bOk;
  WipeSecret(field, sizeof(field));
  const DWORD dwAuth = m_dwAuth ? 1 : 0;
  return pd->SetPrinterRegData(kLoginAuthValue, REG_DWORD, &dwAuth, sizeof(dwAuth)) && bOk;
}

std::u16string ManageCodeEditDlg::ReadLoginText(CApiPrinterData* pPrinterData, LPCSTR pszValue) {
  if (!pPrinterData) return {};
  DWORD cb = 0;
  // The size query answers false with the size of a value that is there.
  pPrinterData->GetPrinterRegData(pszValue, nullptr, &cb);
  if (cb == 0 || cb > 4096) return {};
  // Room for an odd byte count and a terminator of our own.
  std::u16string text((cb + 1) / 2 + 1, u'\0');
  DWORD cbRead = static_cast<DWORD>((text.size() - 1) * 2);
  if (!pPrinterData->GetPrinterRegData(pszValue, text.data(), &cbRead)) return {};
  text.resize(std::min<size_t>(std::char_traits<char16_t>::length(text.c_str()), kLoginBufferChars));
  return text;
}

std::u16string ManageCodeEditDlg::ReadLoginPassword(CApiPrinterData* pPrinterData) {
  if (!pPrinterData) return {};
  DWORD cb = 0;
  pPrinterData->GetPrinterRegData(kLoginPassValue, nullptr, &cb);
  if (cb == 0 || cb > 4096) return {};
  std::string bytes(cb, '\0');
  DWORD cbRead = cb;
  if (!pPrinterData->GetPrinterRegData(kLoginPassValue, bytes.data(), &cbRead)) return {};
  bytes.resize(std::min<size_t>(cbRead, bytes.size()));
  std::u16string out = LoginPasswordFromBytes(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
  WipeSecret(bytes.data(), bytes.size());
  return out;
}

std::u16string ManageCodeEditDlg::LoginPasswordFromBytes(const BYTE* pBytes, size_t cb) {
  if (!pBytes || cb == 0 || cb > 4096) return {};
  std::string bytes(reinterpret_cast<const char*>(pBytes), cb);
  std::u16string out;
  if (IsStoredForm(bytes.data(), static_cast<int>(bytes.size()))) {
    std::string text = ReadStoredPassword(bytes.data(), static_cast<int>(bytes.size()));
    out = zv::Utf8ToUtf16(text);
    WipeSecret(text.data(), text.size());
  } else if (bytes.size() >= 2 && bytes.size() % 2 == 0 && bytes[1] == '\0' && bytes[0] != '\0') {
    // An older clear value in UTF-16.
    out.assign(bytes.size() / 2, u'\0');
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    out.resize(std::char_traits<char16_t>::length(out.c_str()));
  } else {
    // An older clear narrow value.
    out = zv::Utf8ToUtf16(std::string(bytes.c_str()));
  }
  WipeSecret(bytes.data(), bytes.size());
  if (out.size() > kLoginBufferChars) out.resize(kLoginBufferChars);
  return out;
}
