// The print-management product's policy module in the administrator
// settings dialog: bound when the product is installed, it fills a page of
// its own, gets the stored login settings when the dialog opens, may refuse
// OK, and hands its settings back when the dialog closes with OK.
#include <cstring>
#include <string>

#include "framework/model_header.h"
#include "framework/model_header_words.h"
#include "framework/module_mgr_impl.h"
#include "framework/modeldata/reg_read.h"
#include "framework/policy_mgr_api.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/setup_password_field.h"
#include "framework/vqpm_policy.h"
#include "framework/debug.h"
#include "platform/identity.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/winuser.h"
#include "uifeat/admin_dlg2.h"

namespace {

constexpr char16_t kPolicyPattern[] = u"VQPC60_%s.dll";
constexpr DWORD kNameChars = 260;

// Value ids of the policy object.
enum : DWORD {
  kValueInForce = 1, kValueUser = 2, kValuePassword = 4, kValueServer = 6, kValuePort = 7, kValueRegPath = 8,
  kValueStoredAccount = 11, kValueStoredPassword = 12, kValueSwitch = 14, kValueNotify = 15, kValueAuth = 17,
  kValueTabText = 20, kValueLanguage = 21, kValueLimits = 22, kValueNoDomain = 30, kValueShowAccount = 31,
  kValueModelFlag = 32, kValueAutoDetect = 33, kValueOverride = 34,
};

bool SameTextNoCase(const std::u16string& a, const std::u16string& b) {
  return lstrcmpiW(a.c_str(), b.c_str()) == 0;
}

std::u16string FieldText(const WCHAR* p, size_t cch) {
  size_t n = 0;
  while (n < cch && p[n]) ++n;
  return std::u16string(p, n);
}

void StoreText(WCHAR* pField, size_t cch, const std::u16string& text) {
  std::memset(pField, 0, cch * sizeof(WCHAR));
  std::memcpy(pField, text.data(), (text.size() < cch ? text.size() : cch - 1) * sizeof(WCHAR));
}

void Wipe(std::u16string& text) {
  volatile char16_t* p = text.data();
  for (size_t i = 0; i < text.size(); ++i) p[i] = 0;
  text.clear();
}

}  // namespace

INT_PTR CAdminDlg2::PolicyPageProc(HWND /*hDlg*/, UINT uMsg, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  return uMsg == WM_INITDIALOG ? TRUE : FALSE;
}

CApiPolicyMgr* CAdminDlg2::LoadPolicyObject(CApiPrinterData* pd, HMODULE* phModule) {
  *phModule = nullptr;
  CModuleMgr* pMgr = pd ? pd->GetModuleMgr() : nullptr;
  const PRINTER_SETUP* s = pd ? pd->GetPrinterSetup() : nullptr;
  if (!pMgr || !s) return nullptr;
  WCHAR szFile[kNameChars] = {};
  if (!pMgr->GetDLLNameFromEnvRegistry(kPolicyPattern, szFile, kNameChars)) szFile[0] = 0;
  if (s->bInstallVqpm != 0 && szFile[0]) {
    std::u16string path = pd->GetDriverDirectory() ? pd->GetDriverDirectory() : u"";
    path += szFile;
    *phModule = LoadLibraryW(path.c_str());
  }
  if (!*phModule) return nullptr;
  auto pfn = reinterpret_cast<PFN_POLICY_GET_CLASS>(GetProcAddress(*phModule, kPolicyGetClassExport));
  return pfn ? pfn(szFile) : nullptr;
}

void CAdminDlg2::BindPolicyModule() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || !pd->GetModuleMgr() || !m_pPrinterSetup) return;
  m_pPolicy = LoadPolicyObject(pd, &m_hPolicyModule);
  const ModelHeader header(m_pModelHeader);
  BYTE bModelFlag = header.Has(model_header::kSecondHelpSeries) ? 1 : 0;
  if (header.OemNumber() == 1) bModelFlag = 0;  // bits 0 to 4 of the word at 194
  if (m_pPolicy) m_pPolicy->SetValue(kValueModelFlag, &bModelFlag);
}

void CAdminDlg2::LoadPolicyTabText() {
  if (!m_pPolicy) return;
  DWORD cb = sizeof(m_wszTabText[4]);
  if (!m_pPolicy->GetString(kValueTabText, m_wszTabText[4], &cb)) m_wszTabText[4][0] = 0;
  m_wszTabText[4][kTabTextChars - 1] = 0;
}

BYTE CAdminDlg2::ReadPolicyByte(DWORD dwId) {
  return static_cast<BYTE>(ReadPolicyDword(dwId) & 0xFFu);
}

DWORD CAdminDlg2::ReadPolicyDword(DWORD dwId) {
  // Asked without a size: the object writes the value's own width (a byte
  // or 32 bits) at the start of the buffer.
  WCHAR buffer[4] = {};
  if (!m_pPolicy || !m_pPolicy->GetString(dwId, buffer, nullptr)) return 0;
  DWORD dwValue = 0;
  std::memcpy(&dwValue, buffer, sizeof(dwValue));
  return dwValue;
}

void CAdminDlg2::FillPolicyLimits(PolicyLoginLimits* pLimits) const { FillPolicyLimitsFor(m_pModelHeader, pLimits); }

void CAdminDlg2::FillPolicyLimitsFor(const ModelDataRecord* pHeader, PolicyLoginLimits* pLimits) {
  const ModelHeader header(pHeader);
  *pLimits = PolicyLoginLimits{};
  const WORD wMax = header.LoginIdExtended(), wType = header.LoginIdForm();
  pLimits->bFixedLength = wMax > 0 ? 1 : 0;
  pLimits->wNameLimit = wMax > 0 ? wMax : static_cast<WORD>(wType == 1 ? 64 : 16);
  pLimits->wExtendedLimit = wMax > 0 ? 64 : pLimits->wNameLimit;
  pLimits->wPasswordLimit = wType == 1 ? 64 : 16;
}

void CAdminDlg2::AttachPolicyPage(HWND hPage) {
  if (!m_pPolicy) return;
  PolicyLoginLimits limits{};
  FillPolicyLimits(&limits);
  m_pPolicy->SetValue(kValueLimits, &limits);
  const POINT origin{0, 0};
  m_pPolicy->Attach(hPage, &origin);
}

void CAdminDlg2::GetPolicyRegPath(LPWSTR pszPath, size_t cchPath) {
  if (!pszPath || cchPath == 0) return;
  pszPath[0] = 0;
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return;
  zv::StrCopy(pszPath, cchPath, PolicyRegistryPath(pd));
}

std::u16string CAdminDlg2::DomainPartOfUser() {
  // "DOMAIN\user": the domain with its backslash.
  char szName[kNameChars] = {};
  ULONG cch = kNameChars;
  std::string name;
  if (GetUserNameExA(NameDnsDomain, szName, &cch)) {
    name = szName;
  } else {
    const DWORD dwError = GetLastError();
    if (dwError == ERROR_MORE_DATA && cch > 0) {
      std::string larger(cch + 1, '\0');
      ULONG cchLarger = cch + 1;
      if (GetUserNameExA(NameDnsDomain, larger.data(), &cchLarger))
        name = larger.c_str();
      else
        DebugPrint("    *** Cannot retrieve domain name. Error = %d.\n", static_cast<int>(GetLastError()));
    } else if (dwError == ERROR_NONE_MAPPED) {
      cch = kNameChars;
      if (!GetUserNameExA(NameSamCompatible, szName, &cch))
        DebugPrint("    *** Cannot retrieve domain name. Error1 = %d, Error2 = %d\n", static_cast<int>(dwError),
                   static_cast<int>(GetLastError()));
      return {};
    } else {
      DebugPrint("    *** Cannot retrieve domain name. Error = %d\n", static_cast<int>(dwError));
    }
  }
  const size_t slash = name.find('\\');
  if (slash == std::string::npos) return {};
  return zv::Utf8ToUtf16(name.substr(0, slash + 1));
}

void CAdminDlg2::HandPolicyStartValues() {
  if (!m_pPolicy || !m_pPrinterSetup) return;
  PRINTER_SETUP* s = m_pPrinterSetup;
  CApiPrinterData* pd = GetPrinterData();
  const ModelHeader header(m_pModelHeader);
  DWORD dwLang = m_nLangID;
  m_pPolicy->SetValue(kValueLanguage, &dwLang);
  WCHAR szPath[600] = {};
  GetPolicyRegPath(szPath, 600);
  m_pPolicy->SetValue(kValueRegPath, szPath);
  m_bPolicyEnabled = s->bVqpm;
  m_pPolicy->SetValue(kValueInForce, &m_bPolicyEnabled);
  std::u16string user = FieldText(s->wszVqpmUserName, 322);
  if (user.empty() && (header.LoginIdExtended() > 0 || header.LoginIdForm() == 1)) user = DomainPartOfUser();
  m_pPolicy->SetValue(kValueUser, user.c_str());
  std::u16string password = ReadVqpmPasswordField(s->abVqpmPassword);
  m_pPolicy->SetValue(kValuePassword, password.c_str());
  Wipe(password);
  const std::u16string server = FieldText(s->wServername, 261), port = FieldText(s->wPort, 17);
  m_pPolicy->SetValue(kValueServer, server.c_str());
  m_pPolicy->SetValue(kValuePort, port.c_str());
  m_pPolicy->SetValue(kValueSwitch, &s->bPolicyNotifyFixed);
  m_pPolicy->SetValue(kValueNotify, &s->dwPolicyNotifyRefuse);
  m_pPolicy->SetValue(kValueAuth, &s->dwPolicyManagerAuthentication);
  m_pPolicy->SetValue(kValueShowAccount, &s->bDisplayAccountInfoAfterPrint);
  m_pPolicy->SetValue(kValueAutoDetect, &s->bAutoDetectSiteServer);
  const ModelHeaderWords words(m_pModelHeader);
  BYTE bNoDomain = words.DeviceClass() == 2 && (words.Family() == 18 || words.Family() == 21) ? 1 : 0;
  if (m_bPolicyEnabled && pd && !pd->DoesComputerBelongToDomain()) bNoDomain = 1;
  m_pPolicy->SetValue(kValueNoDomain, &bNoDomain);
  m_bPolicyOverride = s->bPolicyOverride;
  m_pPolicy->SetValue(kValueOverride, &m_bPolicyOverride);
}

void CAdminDlg2::TakeBackPolicyValues(bool bAccountChanged) {
  if (!m_pPolicy || !m_pPrinterSetup) return;
  PRINTER_SETUP* s = m_pPrinterSetup;
  m_bPolicyEnabled = ReadPolicyByte(kValueInForce);
  std::u16string user = PolicyItemText(m_pPolicy, kValueUser, 322 * sizeof(WCHAR));
  std::u16string password = PolicyItemText(m_pPolicy, kValuePassword, 65 * sizeof(WCHAR));
  const std::u16string server = PolicyItemText(m_pPolicy, kValueServer, 261 * sizeof(WCHAR));
  const std::u16string port = PolicyItemText(m_pPolicy, kValuePort, 17 * sizeof(WCHAR));
  const BYTE bSwitch = ReadPolicyByte(kValueSwitch);
  const DWORD dwNotify = ReadPolicyDword(kValueNotify), dwAuth = ReadPolicyDword(kValueAuth);
  const BYTE bShowAccount = ReadPolicyByte(kValueShowAccount), bAutoDetect = ReadPolicyByte(kValueAutoDetect);
  m_bPolicyOverride = ReadPolicyByte(kValueOverride);

  std::u16string stored = ReadVqpmPasswordField(s->abVqpmPassword);
  if (!SameTextNoCase(user, FieldText(s->wszVqpmUserName, 322)) || !SameTextNoCase(password, stored) ||
      m_bPolicyEnabled != s->bVqpm || dwAuth != s->dwPolicyManagerAuthentication)
    bAccountChanged = true;
  Wipe(stored);

  s->bVqpm = m_bPolicyEnabled;
  StoreText(s->wszVqpmUserName, 322, user);
  if (!WriteVqpmPasswordField(s->abVqpmPassword, password.c_str()))
    std::memset(s->abVqpmPassword, 0, sizeof(s->abVqpmPassword));
  StoreText(s->wServername, 261, server);
  StoreText(s->wPort, 17, port);
  s->bPolicyNotifyFixed = bSwitch;
  s->dwPolicyNotifyRefuse = dwNotify;
  s->dwPolicyManagerAuthentication = dwAuth;
  s->bDisplayAccountInfoAfterPrint = bShowAccount;
  s->bAutoDetectSiteServer = bAutoDetect;
  if (CApiPrinterData* pd = GetPrinterData()) {
    DWORD dwAutoDetect = bAutoDetect == 1 && s->bVqpm == 1 ? 1 : 0;
    if (!pd->SetPrinterRegData("IsAutoDetectSiteServer", REG_DWORD, &dwAutoDetect, sizeof(dwAutoDetect)))
      DebugPrint("CAdminDlg2: IsAutoDetectSiteServer was not written\n");
  }
  s->bPolicyOverride = m_bPolicyOverride;

  // The account to compare with the one the module keeps.
  const std::u16string account = user.empty() ? WindowsAccountName() : user;
  WCHAR wszKept[322] = {};
  DWORD cbKept = sizeof(wszKept);
  if (m_pPolicy->GetString(kValueStoredAccount, wszKept, &cbKept)) {
    wszKept[321] = 0;
    std::u16string keptPassword = PolicyItemText(m_pPolicy, kValueStoredPassword, 65 * sizeof(WCHAR));
    if (bAccountChanged && (FieldText(wszKept, 322) != account || !SameTextNoCase(keptPassword, password)))
      m_pPolicy->Commit();
    Wipe(keptPassword);
  }
  Wipe(password);
}

std::u16string CAdminDlg2::WindowsAccountName() {
  char szName[322] = {};
  DWORD cb = sizeof(szName);
  if (!GetUserNameA(szName, &cb)) {
    cb = sizeof(szName);
    if (!RegReadValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon",
                       "DefaultUserName", reinterpret_cast<BYTE*>(szName), &cb))
      szName[0] = 0;
    szName[sizeof(szName) - 1] = 0;
  }
  return zv::Utf8ToUtf16(szName);
}

void CAdminDlg2::ReleasePolicy() {
  delete m_pPolicy;
  m_pPolicy = nullptr;
  if (m_hPolicyModule) FreeLibrary(m_hPolicyModule);
  m_hPolicyModule = nullptr;
  m_hPolicyPage = nullptr;
}
