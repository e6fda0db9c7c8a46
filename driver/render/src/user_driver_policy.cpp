// CUserDriver: the print-management restrictions of a job.
//
// A printer tied to the print-management product gets its user's
// restrictions at the first page of every job: from the product's policy
// module (a library among the driver's files whose name begins "VQPC"), which
// logs the user on, or from the per-user snapshot of an earlier login
// ("JobRelayCachedInfo"). The restrictions go into pdMain's print-management
// part and, through the printer-data object's apply steps, into the job's
// DEVMODE.
//
// Any other printer takes the directory's group policy for its user: DWORD
// values under HKCU "SOFTWARE\Policies\Morvade Quel\Print Settings" set the
// same restriction bits, and the policy bytes from which the printer-data
// object rebuilds them.
//
// The module's value 16 (a credential the output modules send to the device)
// is kept in pdMain only in stored-password form. No password, credential or
// user name is written to debug output; temporary copies are wiped.
#define ZV_DEBUG_PREFIX "Jt User  : "
#include <cstddef>
#include <cstring>
#include <string>

#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/module_mgr_impl.h"
#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "framework/print_bridge.h"
#include "framework/printer_data.h"
#include "framework/policy_mgr_api.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/vqpm_policy.h"
#include "pdev_internal.h"
#include "platform/errors.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "render/print_job.h"
#include "render/user_driver.h"

namespace {

constexpr DWORD kNameChars = 260;
constexpr DWORD kUserNameBytes = 644;  // item 11
constexpr int kSecretBytes = 130;      // items 19 and 16, pdMain +1684
constexpr DWORD kDsPrinterNameBytes = 260;

// pdMain.
constexpr DWORD kBitRestrictPrint = 1u << 0;
constexpr DWORD kBitForceMono = 1u << 1;
constexpr DWORD kBitForcePrintSize = 1u << 2;
constexpr DWORD kBitForceNup = 1u << 3;
constexpr DWORD kBitMailLimitApplied = 1u << 4;  // applied bits
constexpr DWORD kBitForceLeanPrint = 1u << 5;
constexpr DWORD kBitForceDuplex = 1u << 6;
constexpr DWORD kBitOutlook = 1u << 7;
constexpr DWORD kBitRestrictCarbonCopy = 1u << 8;

PDMAIN* MainOf(CApiPrinterData* pPd) {
  PrivateBlockHeader* pBlock = pPd ? pPd->GetMainPrivateData() : nullptr;
  return pBlock && pBlock->dwSize >= kPdMainSize ? reinterpret_cast<PDMAIN*>(pBlock) : nullptr;
}

// A UTF-16 text of a fixed field, up to its terminator or the field's end.
std::u16string FieldText(const WCHAR* pField, size_t cchField) {
  size_t n = 0;
  while (n < cchField && pField[n]) ++n;
  return std::u16string(pField, n);
}

void Wipe(std::u16string& s) { WipeSecret(s.data(), s.size() * sizeof(char16_t)); }
void Wipe(std::string& s) { WipeSecret(s.data(), s.size()); }

LONG Restriction(CApiPolicyMgr* pPolicy, DWORD dwId) {
  LONG lValue = 0;
  pPolicy->GetValue(dwId, &lValue, 0);
  return lValue;
}

bool IsMailProcess() {
  return render_detail::IsHostProcess(u"outlook.exe") || render_detail::IsHostProcess(u"msimn.exe");
}

// The client-friendly name of a client-side or server-side rendering
// connection ("\\server\name" from the connection's DsSpooler key); empty
// when it cannot be had.
std::u16string ConnectionFriendlyName(const PRINTER_INFO_2W& info, bool bClientSide) {
  const std::u16string server = info.pServerName ? info.pServerName : u"";
  const std::u16string printer = info.pPrinterName ? info.pPrinterName : u"";
  const size_t brace = printer.find(u'{');
  if (server.size() < 7 || brace == std::u16string::npos) return {};
  const std::u16string key = std::u16string(u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Print\\Providers\\") +
                             (bClientSide ? u"Client Side Rendering Print Provider"
                                          : u"Server Side Rendering Print Provider") +
                             u"\\Servers\\" + server.substr(6) + u"\\Printers\\" + printer.substr(brace) +
                             u"\\DsSpooler";
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return {};
  WCHAR szName[kDsPrinterNameBytes / sizeof(WCHAR) + 1] = {};
  DWORD cb = kDsPrinterNameBytes;
  const LONG rc = RegQueryValueExW(hKey, u"printerName", nullptr, nullptr, reinterpret_cast<LPBYTE>(szName), &cb);
  RegCloseKey(hKey);
  if (rc != ERROR_SUCCESS) return {};
  return u"\\\\" + server.substr(6) + u"\\" + FieldText(szName, kDsPrinterNameBytes / sizeof(WCHAR));
}

}  // namespace

// ---- the policy-manager path --------------------------------------------------

bool CUserDriver::GetPolicyManagerRegPath(CApiPrinterData* pPd, LPWSTR pszPath, DWORD cchPath) {
  if (!pPd || !pszPath || cchPath == 0) return false;
  pszPath[0] = 0;
  // The printer-data object's own name buffer (kNameChars characters) takes
  // the client-friendly name of a rendering connection.
  auto* pszName = const_cast<LPWSTR>(pPd->GetPrinterName());
  DWORD cbInfo = 0;
  pPd->GetPrinterInfo(2, nullptr, 0, &cbInfo);
  std::vector<BYTE> info(cbInfo);
  if (pszName && cbInfo >= sizeof(PRINTER_INFO_2W) && pPd->GetPrinterInfo(2, info.data(), cbInfo, &cbInfo)) {
    const auto* pInfo = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    const std::u16string printer = pInfo->pPrinterName ? pInfo->pPrinterName : u"";
    const bool bClientSide = printer.find(u"\\CSR|") != std::u16string::npos;
    if (bClientSide || printer.find(u"\\SSR|") != std::u16string::npos) {
      DebugPrint("CSR or SSR 1\n");
      const std::u16string friendly = ConnectionFriendlyName(*pInfo, bClientSide);
      if (!friendly.empty()) zv::StrCopy(pszName, kNameChars, friendly);
    } else {
      DebugPrint("not CSR or SSR\n");
      zv::StrCopy(pszName, kNameChars, printer);
    }
  }

  std::u16string key = PolicyUserKey(pPd, pPd->GetPrinterName());
  HKEY hKey = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                      &hKey, nullptr) == ERROR_SUCCESS) {
    DebugPrint("SUCCESS 1\n");
    RegCloseKey(hKey);
  } else {
    DebugPrint("FAIL 1\n");
    const std::u16string full = pPd->GetFullPrinterName() ? pPd->GetFullPrinterName() : u"";
    const std::u16string connection = pPd->GetConnectionName() ? pPd->GetConnectionName() : u"";
    if (full != connection) key = PolicyUserKey(pPd, connection.c_str());
  }
  const std::u16string path = u"HKEY_CURRENT_USER\\" + key + u"\\PolicyManager";
  zv::StrCopy(pszPath, cchPath, path);
  return path.size() < cchPath;
}

// ---- the restrictions ------------------------------------------------------------

void CUserDriver::GetRestrictions(CApiPrinterData* pPd) {
  ZV_TRACE_SCOPE("CUserDriver::GetRestrictions()");
  CModuleMgr* pMgr = pPd ? pPd->GetModuleMgr() : nullptr;
  if (!MainOf(pPd) || !pMgr) return;
  WCHAR szFile[kNameChars] = {};
  if (!pMgr->GetDLLNameFromEnvRegistry(u"VQPC60_%s.dll", szFile, kNameChars) || !szFile[0]) return;
  const PRINTER_SETUP* pSetup = pPd->GetPrinterSetup();
  if (!pSetup || !pSetup->bInstallVqpm || !pSetup->bVqpm) return;

  // The module only from the driver folder, by its full path.
  std::u16string path = pPd->GetDriverDirectory() ? pPd->GetDriverDirectory() : u"";
  if (path.empty()) return;
  if (path.back() != u'\\') path += u'\\';
  path += szFile;
  HMODULE hModule = LoadLibraryW(path.c_str());
  if (!hModule) return;
  DebugPrint("hZvPolicyMgr\n");
  auto pfnGetClass = reinterpret_cast<PFN_POLICY_GET_CLASS>(GetProcAddress(hModule, kPolicyGetClassExport));
  CApiPolicyMgr* pPolicy = pfnGetClass ? pfnGetClass(szFile) : nullptr;
  if (!pPolicy) {
    FreeLibrary(hModule);
    return;
  }
  DebugPrint("pZvPolicyMgrDlg\n");

  WCHAR szRegPath[kNameChars] = {};
  GetPolicyManagerRegPath(pPd, szRegPath, kNameChars);
  pPolicy->SetValue(kPolicySetRegistryPath, szRegPath);
  const BYTE bOne = 1;
  pPolicy->SetValue(kPolicySetSwitch, &bOne);

  PDMAIN* pMain = MainOf(pPd);
  if (!pMain) {
    delete pPolicy;
    FreeLibrary(hModule);
    return;
  }
  auto& v = pMain->Vqpm;
  const std::u16string user = PolicyItemText(pPolicy, kPolicyTextUserName, kUserNameBytes);
  std::memset(v.wszUsernameVqpm, 0, sizeof(v.wszUsernameVqpm));
  zv::StrCopy(v.wszUsernameVqpm, sizeof(v.wszUsernameVqpm) / sizeof(WCHAR), user);
  std::u16string password = PolicyItemText(pPolicy, kPolicyTextPassword, kSecretBytes);

  // Value 16 in stored form; a text that does not fit leaves the field
  // cleared.
  std::memset(v.bPasswordVqpm, 0, sizeof(v.bPasswordVqpm));
  std::u16string credential = PolicyItemText(pPolicy, kPolicyTextCredentialExt, kSecretBytes);
  std::string credentialUtf8 = zv::Utf16ToUtf8(credential);
  if (!WriteStoredPassword(v.bPasswordVqpm, kSecretBytes, credentialUtf8.c_str()))
    DebugPrint("CUserDriver::GetRestrictions(): value 16 does not fit its field\n");
  Wipe(credential);
  Wipe(credentialUtf8);

  const std::u16string server = FieldText(pSetup->wServername, sizeof(pSetup->wServername) / sizeof(WCHAR));
  const std::u16string port = FieldText(pSetup->wPort, sizeof(pSetup->wPort) / sizeof(WCHAR));
  BYTE bResult = 0;
  if (pSetup->dwPolicyManagerAuthentication == 0)
    bResult = pPolicy->Login(nullptr, server.c_str(), port.c_str(), v.wszUsernameVqpm, password.c_str(), szRegPath,
                             pSetup->bAutoDetectSiteServer, nullptr, 0);
  else
    bResult = pPolicy->LoginServer(nullptr, server.c_str(), port.c_str(), szRegPath, pSetup->bAutoDetectSiteServer,
                                   nullptr, 0);
  Wipe(password);
  DebugPrint("dwResult: %d\n", static_cast<int>(bResult));
  if (bResult) {
    ReadRestrictions(pPd, pPolicy);
    pPolicy->Close();
  }
  delete pPolicy;
  FreeLibrary(hModule);
}

void CUserDriver::ReadRestrictions(CApiPrinterData* pPd, CApiPolicyMgr* pPolicy) {
  const bool bMail = IsMailProcess();
  const ModelDataRecord* pModel = pPd->GetModelHeader();
  const PRINTER_SETUP* pSetup = pPd->GetPrinterSetup();
  const bool bColourModel = ModelHeader(pModel).IsColorDevice();
  // The apply steps may move the DEVMODE: pdMain is looked up afresh for
  // every step.
  auto bits = [pPd](DWORD dwBit, bool bOn) {
    if (PDMAIN* p = MainOf(pPd)) p->Vqpm.dwPolicyFlags = bOn ? (p->Vqpm.dwPolicyFlags | dwBit) : (p->Vqpm.dwPolicyFlags & ~dwBit);
  };
  auto isSet = [pPd](DWORD dwBit) {
    const PDMAIN* p = MainOf(pPd);
    return p && (p->Vqpm.dwPolicyFlags & dwBit) != 0;
  };

  bits(kBitRestrictPrint, Restriction(pPolicy, kPolicyRestrictPrint) == 1);
  LONG lMailLimit = 0;
  if (bMail) {
    lMailLimit = Restriction(pPolicy, kPolicyOutlookLimit);
    bits(kBitOutlook, lMailLimit != 0);
  }
  const LONG lMono = Restriction(pPolicy, kPolicyForceMono);
  bits(kBitForceMono, !bColourModel || isSet(kBitOutlook) || lMono == 1);
  pPd->ApplyForceMonoPolicy(pPd->GetDevModeW());

  const LONG lPrintSize = Restriction(pPolicy, kPolicyPrintSize);
  bits(kBitForcePrintSize, lPrintSize != 0);
  if (lPrintSize != 0)
    if (PDMAIN* p = MainOf(pPd)) p->Vqpm.wPrintSize = static_cast<WORD>(lPrintSize);
  pPd->SetPrintSizePolicy(pPd->GetDevModeW());

  const LONG lNup = Restriction(pPolicy, kPolicyPagesPerSheet);
  bits(kBitForceNup, lNup != 0 && lNup != 1);
  if (PDMAIN* p = MainOf(pPd)) {
    if (lNup == 0) p->Vqpm.bNup = 1;
    if (lNup != 0 && lNup != 1) p->Vqpm.bNup = static_cast<BYTE>(lNup);
  }
  pPd->ApplyForceNupPolicy(pPd->GetDevModeW());

  bits(kBitForceLeanPrint, Restriction(pPolicy, kPolicyForceLeanPrint) == 1);
  if (!pSetup || ModelRefusesLeanPrint(pModel, pSetup)) bits(kBitForceLeanPrint, false);
  if (pPd->IsGenericDriver() && bColourModel && !pPd->ValidateAgainstSetup(pPd->GetDevModeW()))
    bits(kBitForceLeanPrint, false);
  pPd->ApplyForceLeanPrintPolicy(pPd->GetDevModeW());

  bits(kBitForceDuplex, Restriction(pPolicy, kPolicyForceDuplex) == 1);
  if (!pSetup || ModelRefusesDuplex(pModel, pSetup)) bits(kBitForceDuplex, false);
  pPd->ApplyDuplexPolicy(pPd->GetDevModeW());

  if (bMail) {
    if (PDMAIN* p = MainOf(pPd)) {
      if (p->Vqpm.dwPolicyFlags & kBitOutlook) {
        p->Vqpm.dwPolicyRestrictions |= kBitMailLimitApplied;
        p->Vqpm.wOutlookPageLimit = static_cast<WORD>(lMailLimit);
      }
      const auto* pBytes = reinterpret_cast<const BYTE*>(p);
      if (render_detail::BlockValue<WORD>(pBytes, kPdMainSize, 148) & 1u)
        p->Vqpm.wOutlookPageLimit = static_cast<WORD>(p->Vqpm.wOutlookPageLimit * 2);
      if ((render_detail::BlockValue<WORD>(pBytes, kPdMainSize, 64) & 6u) == 6u)
        p->Vqpm.wOutlookPageLimit = static_cast<WORD>(p->Vqpm.wOutlookPageLimit + 1);
    }
  }

  bits(kBitRestrictCarbonCopy, Restriction(pPolicy, kPolicyRestrictCarbonCopy) == 1);
  pPd->ApplyRestrictCarbonCopyPolicy(pPd->GetDevModeW());
  pPd->ApplyPrintMgmtPolicy(pPd->GetDevModeW());
}

// ---- the cached information and the choice at the first page ----------------------

bool CUserDriver::GetCachedInfo(CApiPrinterData* pPd) {
  PDMAIN* pMain = MainOf(pPd);
  if (!pMain) return false;
  DWORD cbStored = 0;
  if (!pPd->GetUserReg("JobRelayCachedInfo", nullptr, &cbStored)) return false;
  BYTE record[kVqpmCachedInfoSize] = {};
  DWORD cbRecord = sizeof(record);
  const bool bApplied = pPd->GetUserReg("JobRelayCachedInfo", record, &cbRecord) && cbRecord <= sizeof(record) &&
                        ApplyVqpmCachedInfo(pMain, record);
  WipeSecret(record, sizeof(record));
  if (!bApplied) return false;
  pPd->CheckConstraints_QPV();
  return true;
}

// ---- the directory's group policy --------------------------------------------------

namespace {

// Whether this process is one of the e-mail programs whose page limit the
// directory policy sets: its program file's name, lower-cased.
bool IsMailProgram() {
  const std::u16string path = ProcessProgramPath();
  const size_t slash = path.find_last_of(u"\\/");
  const std::u16string name = zv::ToLower(slash == std::u16string::npos ? path : path.substr(slash + 1));
  return name.find(u"outlook.exe") != std::u16string::npos || name.find(u"msimn.exe") != std::u16string::npos;
}

}  // namespace

void CUserDriver::ApplyActiveDirectoryPolicy(CApiPrinterData* pApi) {
  ZV_TRACE_SCOPE("CUserDriver::ApplyActiveDirectoryPolicy()");
  auto* pPd = dynamic_cast<CPrinterData*>(pApi);
  if (!pPd) return;
  WCHAR szPath[kNameChars] = {};
  if (!pPd->GetPolicyKeyPath(szPath, kNameChars) || !szPath[0]) return;
  PRINTER_SETUP* pSetup = pPd->GetPrinterSetup();
  DEVMODEW* pDevMode = pPd->GetDevModeW();
  DebugPrint("Active Directory:  szRegPathAD = %s\n", zv::Utf16ToUtf8(szPath).c_str());
  if (!pSetup || !pDevMode) return;
  const ModelDataRecord* pModel = pPd->GetModelHeader();
  // The apply steps may move the DEVMODE: pdMain is looked up afresh for
  // every step.
  auto main = [pPd]() -> PDMAIN* {
    PrivateBlockHeader* pBlock = pPd->FindMainPrivateData(pPd->GetDevModeW());
    return pBlock && pBlock->dwSize >= kPdMainSize ? reinterpret_cast<PDMAIN*>(pBlock) : nullptr;
  };
  if (!main()) return;
  {
    auto& v = main()->Vqpm;
    // Everything from the user name to the policy bytes' end (1040 to 1849).
    std::memset(&v, 0, offsetof(PDMAIN, Vqpm.bReserved1850) - offsetof(PDMAIN, Vqpm));
  }
  static_assert(offsetof(PDMAIN, Vqpm) == 1040 && offsetof(PDMAIN, Vqpm.bReserved1850) == 1850);
  // A value missing, unreadable or longer than 4 bytes: the default.
  auto value = [&](LPCWSTR pszName, DWORD dwDefault) {
    DWORD dw = 0;
    DWORD cb = sizeof(dw);
    return pPd->ReadRegistryValue(HKEY_CURRENT_USER, szPath, pszName, &dw, &cb) ? dw : dwDefault;
  };
  auto setBit = [&](DWORD dwBit, bool bOn) {
    if (PDMAIN* p = main()) p->Vqpm.dwPolicyFlags = bOn ? (p->Vqpm.dwPolicyFlags | dwBit) : (p->Vqpm.dwPolicyFlags & ~dwBit);
  };
  auto isSet = [&](DWORD dwBit) {
    const PDMAIN* p = main();
    return p && (p->Vqpm.dwPolicyFlags & dwBit) != 0;
  };
  auto marker = [&](size_t i, BYTE b) {
    if (PDMAIN* p = main()) p->Vqpm.bPolicyMarkers[i] = b;
  };
  enum : size_t { kMarkDuplex = 0, kMarkLeanPrint = 1, kMarkMono = 2, kMarkNup = 3, kMarkPrintSize = 4, kMarkMail = 6 };
  auto log = [&](const char* pszName, DWORD dwValue, const char* pszBit, DWORD dwBit) {
    DebugPrint("Active Directory:  %s, dwVal = %d, pdMain->Vqpm.%s = %d \n", pszName, static_cast<int>(dwValue), pszBit,
               isSet(dwBit) ? 1 : 0);
  };

  const DWORD dwPrint = value(u"Policy Print", 2);
  pSetup->bPolicyRestrictPrint = dwPrint == 1 ? 1 : 0;
  setBit(kBitRestrictPrint, dwPrint == 1);
  log("Policy Print", dwPrint, "bRestrictPrint", kBitRestrictPrint);

  const DWORD dwColor = value(u"Policy Color", 2);
  const bool bColourModel = ModelHeader(pModel).IsColorDevice();
  if (bColourModel) {
    setBit(kBitForceMono, dwColor == 1);
    if (isSet(kBitForceMono)) marker(kMarkMono, 1);
  } else {
    marker(kMarkMono, 1);
    setBit(kBitForceMono, true);
  }
  log("Policy Color", dwColor, "bForceMono", kBitForceMono);
  pPd->ApplyForceMonoPolicy(pPd->GetDevModeW());

  const DWORD dwLean = value(u"Policy Leanprint", 2);
  setBit(kBitForceLeanPrint, dwLean == 1);
  if (isSet(kBitForceLeanPrint)) marker(kMarkLeanPrint, 1);
  if (ModelRefusesLeanPrint(pModel, pSetup)) {
    marker(kMarkLeanPrint, 0);
    setBit(kBitForceLeanPrint, false);
  }
  if (pPd->IsGenericDriver() && bColourModel && !pPd->ValidateAgainstSetup(pPd->GetDevModeW()))
    setBit(kBitForceLeanPrint, false);
  if (isSet(kBitForceLeanPrint)) {
    pSetup->sAdminFlags.dwFlags &= ~kAdminFlagSecurityLock;
    pSetup->sAdminFlags3.dwFlags &= ~kLockWordSecurityLock;
  }
  log("Policy Leanprint", dwLean, "bForceLeanPrint", kBitForceLeanPrint);
  pPd->ApplyForceLeanPrintPolicy(pPd->GetDevModeW());

  const DWORD dwDuplex = value(u"Policy Duplex", 2);
  setBit(kBitForceDuplex, dwDuplex == 1);
  if (isSet(kBitForceDuplex)) marker(kMarkDuplex, 1);
  if (ModelRefusesDuplex(pModel, pSetup)) {
    marker(kMarkDuplex, 0);
    setBit(kBitForceDuplex, false);
  }
  log("Policy Duplex", dwDuplex, "bForceDuplex", kBitForceDuplex);
  pPd->ApplyDuplexPolicy(pPd->GetDevModeW());

  const DWORD dwSize = value(u"Policy ForceA4", 0);
  setBit(kBitForcePrintSize, dwSize != 0);
  if (dwSize != 0) {
    marker(kMarkPrintSize, 1);
    if (PDMAIN* p = main()) p->Vqpm.wPolicyPrintSize = p->Vqpm.wPrintSize = static_cast<WORD>(dwSize);
  }
  log("Policy ForceA4", dwSize, "bForcePrintSize", kBitForcePrintSize);
  pPd->SetPrintSizePolicy(pPd->GetDevModeW());

  const DWORD dwNup = value(u"Policy Nup", 0);
  setBit(kBitForceNup, dwNup != 0 && dwNup != 1);
  if (PDMAIN* p = main()) {
    if (dwNup == 0) p->Vqpm.bPolicyNup = p->Vqpm.bNup = 1;
    if (isSet(kBitForceNup)) {
      p->Vqpm.bPolicyMarkers[kMarkNup] = 1;
      p->Vqpm.bPolicyNup = p->Vqpm.bNup = static_cast<BYTE>(dwNup);
    }
  }
  log("Policy Nup", dwNup, "bForceNup", kBitForceNup);
  pPd->ApplyForceNupPolicy(pPd->GetDevModeW());

  if (!IsMailProgram()) return;
  const DWORD dwMail = value(u"Policy Outlook", 0);
  setBit(kBitOutlook, dwMail != 0);
  PDMAIN* p = main();
  if (!p) return;
  auto& v = p->Vqpm;
  if (dwMail != 0) {
    v.bPolicyMarkers[kMarkMail] = 1;
    v.wPolicyOutlookCount = v.wOutlookPageLimit = static_cast<WORD>(dwMail);
  }
  const auto* pBytes = reinterpret_cast<const BYTE*>(p);
  if (render_detail::BlockValue<WORD>(pBytes, kPdMainSize, 148) & 1u)
    v.wOutlookPageLimit = static_cast<WORD>(v.wOutlookPageLimit * 2);
  if ((render_detail::BlockValue<WORD>(pBytes, kPdMainSize, 64) & 6u) == 6u)
    v.wOutlookPageLimit = static_cast<WORD>(v.wOutlookPageLimit + 1);
  if (v.dwPolicyFlags & kBitOutlook) {
    v.wPolicyOutlookCount = v.wOutlookPageLimit;
    v.dwPolicyFlags |= kBitForceMono;
  }
  log("Policy Outlook", dwMail, "bOutlook", kBitOutlook);
}

void CUserDriver::ApplyFirstPagePolicies(CPrintJob* pJob) {
  CApiPrinterData* pPd = pJob ? pJob->GetPrinterData() : nullptr;
  const PRINTER_SETUP* pSetup = pPd ? pPd->GetPrinterSetup() : nullptr;
  if (!pSetup) return;
  if (!pSetup->bInstallVqpm || !pSetup->bVqpm) {
    ApplyActiveDirectoryPolicy(pPd);
    return;
  }
  DWORD dwNoCache = 0;
  DWORD cb = sizeof(dwNoCache);
  const bool bHasValue = pPd->GetUserReg("DoNotUseCachedInfo", &dwNoCache, &cb);
  if (!bHasValue || dwNoCache == 1 || !GetCachedInfo(pPd)) GetRestrictions(pPd);
}
