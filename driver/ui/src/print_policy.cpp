// The print-policy step: the driver's side of the login exchange with the
// print-management product's client module ("VQPC60_%s.dll", bound by name
// from the driver folder), and the policies it answers, written into the
// Vqpm block of pdMain and enforced on the DEVMODE through the printer
// data's policy operations.
//
// Two twins: at the start of each document (CPrintOption::RunPrintPolicy,
// which decides whether the job may go on) and when the printing
// preferences open (RunPrintPolicyAtSheet, on the DEVMODE being edited).
// Nothing of the module stays loaded between calls.
//
// Secrets: the setup's password is handed to the module deciphered, the
// policy password in pdMain (+1684) is kept in stored form, and no password
// or credential reaches the debug output.
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "framework/debug.h"
#include "framework/job_entry_lists.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/module_mgr.h"
#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "framework/policy_mgr_api.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/setup_password_field.h"
#include "framework/vqpm_policy.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/winuser.h"
#include "ui/print_option.h"
#include "policy_bits.h"

namespace zv::ui {
namespace {

constexpr DWORD kNameChars = 260;
constexpr DWORD kUserNameBytes = 644;      // string 11
constexpr DWORD kPolicyPasswordBytes = 130;  // string 16, pdMain +1684
constexpr DWORD kListUserBytes = 1040;     // string 11 for the user-login list
constexpr DWORD kListPasswordBytes = 260;  // strings 12 and 19 for the user-login list

using namespace policy;  // the policy bits, setup changes and mail-program test

// Vqpm policy bits (pdMain +1816) of this step alone.
constexpr DWORD kRestrictCarbonCopy = 0x100;
constexpr DWORD kRestrictionOutlook = 0x10;  // dwPolicyRestrictions

// Values handed to the policy object (SetValue).
constexpr DWORD kSetLanguage = 21;
constexpr DWORD kSetFieldSizes = 22;
constexpr DWORD kSetVariant = 32;
constexpr DWORD kSetPasswordItem = 30;
constexpr DWORD kSetLoginMode = 13;

// Limits (pdMain +2672 and on).
constexpr DWORD kLimitAmount = 0x1;
constexpr DWORD kLimitColour = 0x2;

// Messages and texts.
constexpr UINT kCaptionPolicy = 8700;
constexpr UINT kTextRestrictionsHead = 8543;
constexpr UINT kTextRestrictionsAsk = 8544;
constexpr UINT kTextRefused = 8542;
constexpr UINT kRestrictionTexts[] = {8545, 8546, 8547, 8548};
constexpr UINT kTextOutlookPages = 8549;
constexpr UINT kTextNup = 8550;
constexpr UINT kTextDuplex = 8980;
constexpr UINT kTextCarbonCopy = 9100;
constexpr UINT kTextColour = 478;
constexpr UINT kTextForced = 6491;

enum class Twin { kPrintTime, kSheet };

template <typename T>
T At(const PDMAIN* p, size_t offset) {
  T v{};
  std::memcpy(&v, reinterpret_cast<const BYTE*>(p) + offset, sizeof v);
  return v;
}
bool TwoSided(const PDMAIN* p) { return (At<WORD>(p, offsetof(PDMAIN, Duplex.wFlags)) & 0x6) == 0x6; }
bool Interleaved(const PDMAIN* p) { return (At<DWORD>(p, offsetof(PDMAIN, Interleave.dwFlags)) & 0x1) != 0; }

PDMAIN* MainOf(CPrinterData* pData, DEVMODEW* pDevMode) {
  PrivateBlockHeader* p = pData && pDevMode ? pData->FindMainPrivateData(pDevMode) : nullptr;
  return p && p->dwSize >= kPdMainSize ? reinterpret_cast<PDMAIN*>(p) : nullptr;
}

void SetBit(PDMAIN* p, DWORD dwBit, bool bOn) {
  if (p) p->Vqpm.dwPolicyFlags = bOn ? (p->Vqpm.dwPolicyFlags | dwBit) : (p->Vqpm.dwPolicyFlags & ~dwBit);
}
bool HasBit(const PDMAIN* p, DWORD dwBit) { return p && (p->Vqpm.dwPolicyFlags & dwBit) != 0; }

LONG Value(CApiPolicyMgr* pPolicy, DWORD dwId) {
  LONG l = 0;
  pPolicy->GetValue(dwId, &l, 0);
  return l;
}

double Amount(CApiPolicyMgr* pPolicy, DWORD dwId) {
  double d = 0;
  pPolicy->GetValue(dwId, &d, 0);
  return d;
}

std::u16string FieldText(const WCHAR* p, size_t cch) {
  size_t n = 0;
  while (n < cch && p[n]) ++n;
  return std::u16string(p, n);
}

void Wipe(std::u16string& s) { WipeSecret(s.data(), s.size() * sizeof(char16_t)); }

bool MonochromeModel(const ModelDataRecord* pHeader) { return !ModelHeader(pHeader).IsColorDevice(); }

// The LeanPrint and duplex rules of the model, and the generic driver's
// check of the DEVMODE.
void CheckLeanPrint(CPrinterData* pData, DEVMODEW* pDevMode, const PRINTER_SETUP* pSetup) {
  const ModelDataRecord* pHeader = pData->GetModelHeader();
  if (ModelRefusesLeanPrint(pHeader, pSetup)) SetBit(MainOf(pData, pDevMode), kForceLeanPrint, false);
  if (pData->IsGenericDriver() && !MonochromeModel(pHeader) && !pData->ValidateAgainstSetup(pDevMode))
    SetBit(MainOf(pData, pDevMode), kForceLeanPrint, false);
}
void CheckDuplex(CPrinterData* pData, DEVMODEW* pDevMode, const PRINTER_SETUP* pSetup) {
  if (ModelRefusesDuplex(pData->GetModelHeader(), pSetup)) SetBit(MainOf(pData, pDevMode), kForceDuplex, false);
}

// The Outlook page count of a mail program's job: doubled for interleaved
// sheets, one more for a two-sided job.
void AdjustOutlookCount(PDMAIN* p) {
  WORD w = p->Vqpm.wOutlookPageLimit;
  if (Interleaved(p)) w = static_cast<WORD>(w * 2);
  if (TwoSided(p)) w = static_cast<WORD>(w + 1);
  p->Vqpm.wOutlookPageLimit = w;
}

// Policy values 1 to 8 and 20, strings 11 and 16, into pdMain of the
// DEVMODE; the sheet twin also into the setup record.
void ReadValues(CPrinterData* pData, DEVMODEW* pDevMode, PRINTER_SETUP* pSetup, CApiPolicyMgr* pPolicy, Twin twin) {
  if (!pData || !pDevMode || !pPolicy || !MainOf(pData, pDevMode)) return;
  const bool bMail = twin == Twin::kPrintTime && InMailProgram();
  const bool bMono = MonochromeModel(pData->GetModelHeader());

  const LONG lRestrict = Value(pPolicy, kPolicyRestrictPrint);
  SetBit(MainOf(pData, pDevMode), kRestrictPrint, lRestrict == 1);
  if (twin == Twin::kSheet && pSetup) pSetup->bPolicyRestrictPrint = lRestrict == 1 ? 1 : 0;

  LONG lOutlook = 0;
  if (bMail) {
    lOutlook = Value(pPolicy, kPolicyOutlookLimit);
    SetBit(MainOf(pData, pDevMode), kOutlook, lOutlook != 0);
  }
  const LONG lMono = Value(pPolicy, kPolicyForceMono);
  SetBit(MainOf(pData, pDevMode), kForceMono,
         bMono || (twin == Twin::kPrintTime && HasBit(MainOf(pData, pDevMode), kOutlook)) || lMono == 1);
  pData->ApplyForceMonoPolicy(pDevMode);

  const LONG lSize = Value(pPolicy, kPolicyPrintSize);
  SetBit(MainOf(pData, pDevMode), kForcePrintSize, lSize != 0);
  if (lSize != 0)
    if (PDMAIN* p = MainOf(pData, pDevMode)) p->Vqpm.wPrintSize = static_cast<WORD>(lSize);
  pData->SetPrintSizePolicy(pDevMode);

  if (twin == Twin::kSheet) {
    const bool bQuick = Value(pPolicy, kPolicyForceQuickPrint) == 1;
    SetBit(MainOf(pData, pDevMode), kForceQuickPrint, bQuick);
    if (bQuick && pSetup)
      DefaultTabQuickPrint(pSetup);
  }

  const LONG lNup = Value(pPolicy, kPolicyPagesPerSheet);
  SetBit(MainOf(pData, pDevMode), kForceNup, lNup != 0 && lNup != 1);
  if (PDMAIN* p = MainOf(pData, pDevMode)) {
    if (lNup == 0) p->Vqpm.bNup = 1;
    if (lNup != 0 && lNup != 1) p->Vqpm.bNup = static_cast<BYTE>(lNup);
  }
  pData->ApplyForceNupPolicy(pDevMode);

  SetBit(MainOf(pData, pDevMode), kForceLeanPrint, Value(pPolicy, kPolicyForceLeanPrint) == 1);
  if (pSetup) CheckLeanPrint(pData, pDevMode, pSetup);
  if (twin == Twin::kSheet && pSetup && HasBit(MainOf(pData, pDevMode), kForceLeanPrint)) {
    UnlockLeanPrint(pSetup);
  }
  pData->ApplyForceLeanPrintPolicy(pDevMode);

  SetBit(MainOf(pData, pDevMode), kForceDuplex, Value(pPolicy, kPolicyForceDuplex) == 1);
  if (pSetup) CheckDuplex(pData, pDevMode, pSetup);
  pData->ApplyDuplexPolicy(pDevMode);

  if (bMail) {
    if (PDMAIN* p = MainOf(pData, pDevMode)) {
      if (HasBit(p, kOutlook)) {
        p->Vqpm.dwPolicyRestrictions |= kRestrictionOutlook;
        p->Vqpm.wOutlookPageLimit = static_cast<WORD>(lOutlook);
      }
      AdjustOutlookCount(p);
    }
  }

  SetBit(MainOf(pData, pDevMode), kRestrictCarbonCopy, Value(pPolicy, kPolicyRestrictCarbonCopy) == 1);
  pData->ApplyRestrictCarbonCopyPolicy(pDevMode);
  pData->ApplyPrintMgmtPolicy(pDevMode);

  PDMAIN* p = MainOf(pData, pDevMode);
  if (!p) return;
  const std::u16string user = PolicyItemText(pPolicy, kPolicyTextUserName, kUserNameBytes);
  std::memset(p->Vqpm.wszUsernameVqpm, 0, sizeof p->Vqpm.wszUsernameVqpm);
  zv::StrCopy(p->Vqpm.wszUsernameVqpm, sizeof p->Vqpm.wszUsernameVqpm / sizeof(WCHAR), user);
  // The policy password travels in pdMain in stored form only.
  std::memset(p->Vqpm.bPasswordVqpm, 0, sizeof p->Vqpm.bPasswordVqpm);
  std::u16string secret = PolicyItemText(pPolicy, kPolicyTextCredentialExt, kPolicyPasswordBytes);
  std::string utf8 = zv::Utf16ToUtf8(secret);
  if (!WriteStoredPassword(p->Vqpm.bPasswordVqpm, kPolicyPasswordBytes, utf8.c_str()))
    DebugPrint("VQUU84RE.dll: ReadPolicyValues(): string 16 does not fit its field\n");
  Wipe(secret);
  WipeSecret(utf8.data(), utf8.size());
}

// The cached policies of an offline login enforced on the DEVMODE.
void ApplyCached(CPrinterData* pData, DEVMODEW* pDevMode) {
  const ModelDataRecord* pHeader = pData ? pData->GetModelHeader() : nullptr;
  PRINTER_SETUP* pSetup = pData ? pData->GetPrinterSetup() : nullptr;
  PDMAIN* p = MainOf(pData, pDevMode);
  if (!pHeader || !pSetup || !p) return;
  const bool bMail = InMailProgram();
  if (!bMail) {
    SetBit(p, kOutlook, false);
    p->Vqpm.wOutlookPageLimit = 0;
  }
  if (MonochromeModel(pHeader) || HasBit(p, kOutlook)) SetBit(p, kForceMono, true);
  pData->ApplyForceMonoPolicy(pDevMode);
  pData->SetPrintSizePolicy(pDevMode);
  pData->ApplyForceNupPolicy(pDevMode);
  CheckLeanPrint(pData, pDevMode, pSetup);
  pData->ApplyForceLeanPrintPolicy(pDevMode);
  CheckDuplex(pData, pDevMode, pSetup);
  pData->ApplyDuplexPolicy(pDevMode);
  if (bMail) {
    if (PDMAIN* q = MainOf(pData, pDevMode); q && HasBit(q, kOutlook)) {
      q->Vqpm.dwPolicyRestrictions |= 0x11;
      AdjustOutlookCount(q);
    }
  }
  pData->ApplyRestrictCarbonCopyPolicy(pDevMode);
  pData->ApplyPrintMgmtPolicy(pDevMode);
}

// The registry path of value 8.
void RegPath(CPrinterData* pData, LPWSTR pszPath, size_t cchPath) {
  if (!pszPath || cchPath == 0) return;
  pszPath[0] = 0;
  if (!pData) return;
  const std::u16string path = PolicyRegistryPath(pData);
  if (path.empty()) return;
  zv::StrCopy(pszPath, cchPath, path);
}

// The module and its object for one exchange.
struct Binding {
  HMODULE hModule = nullptr;
  CApiPolicyMgr* pPolicy = nullptr;
  void Release() {
    delete pPolicy;
    pPolicy = nullptr;
    if (hModule) FreeLibrary(hModule);
    hModule = nullptr;
  }
};

bool Bind(CPrinterData* pData, const PRINTER_SETUP* pSetup, HMODULE* phModule, CApiPolicyMgr** ppPolicy) {
  CModuleMgr* pMgr = pData->GetModuleMgr();
  WCHAR szFile[kNameChars] = {};
  if (!pMgr || !pSetup || !pSetup->bInstallVqpm) return false;
  if (!pMgr->GetDLLNameFromEnvRegistry(u"VQPC60_%s.dll", szFile, kNameChars) || !szFile[0]) {
    DebugPrint("VQUU84RE.dll: the print-policy module is not among the driver's files\n");
    return false;
  }
  std::u16string path = pData->GetDriverDirectory() ? pData->GetDriverDirectory() : u"";
  if (path.empty()) return false;
  if (path.back() != u'\\' && path.back() != u'/') path += u'\\';
  path += szFile;
  *phModule = LoadLibraryW(path.c_str());
  if (!*phModule) {
    DebugPrint("VQUU84RE.dll: the print-policy module cannot be loaded\n");
    return false;
  }
  auto pfn = reinterpret_cast<PFN_POLICY_GET_CLASS>(GetProcAddress(*phModule, kPolicyGetClassExport));
  *ppPolicy = pfn ? pfn(szFile) : nullptr;
  if (!*ppPolicy) DebugPrint("VQUU84RE.dll: the print-policy module made no policy object\n");
  return *ppPolicy != nullptr;
}

// Values 21, 8, 22, 32, 30 and 13; *pbPasswordItem is value 30.
void HandOver(CPrinterData* pData, const PRINTER_SETUP* pSetup, CApiPolicyMgr* pPolicy, LPCWSTR pszRegPath,
              DWORD dwLoginMode, BYTE* pbPasswordItem) {
  const WORD wLanguage =
      pSetup->bUserSetChange ? static_cast<WORD>(pSetup->dwUserLangID & 0xFFFF) : pData->GetLanguageId();
  pPolicy->SetValue(kSetLanguage, &wLanguage);
  pPolicy->SetValue(kPolicySetRegistryPath, pszRegPath);
  const ModelDataRecord* pHeader = pData->GetModelHeader();
  const ModelHeader header(pHeader);
  const WORD wMaxUserName = header.LoginIdExtended();
  const WORD wExtUserLogin = header.LoginIdForm();
  BYTE sizes[16] = {};
  sizes[0] = wMaxUserName > 0 ? 1 : 0;
  const WORD wId = wMaxUserName > 0 ? wMaxUserName : (wExtUserLogin == 1 ? 64 : 16);
  const WORD wId2 = wMaxUserName > 0 ? 64 : wId;
  const WORD wPassword = wExtUserLogin == 1 ? 64 : 16;
  std::memcpy(sizes + 2, &wId, 2);
  std::memcpy(sizes + 4, &wId2, 2);
  std::memcpy(sizes + 6, &wPassword, 2);
  pPolicy->SetValue(kSetFieldSizes, sizes);
  const BYTE bVariant = header.Has(model_header::kOemModel) && header.OemNumber() != 1 ? 1 : 0;
  pPolicy->SetValue(kSetVariant, &bVariant);
  const DWORD dwClass = header.DeviceClassNibble();
  const DWORD dwModel = header.ModelFamily();
  *pbPasswordItem = dwClass == 2 && (dwModel == 18 || dwModel == 21) ? 1 : 0;
  pPolicy->SetValue(kSetPasswordItem, pbPasswordItem);
  DWORD cb = 0;
  if (pPolicy->GetString(kPolicyTextLoginMode, nullptr, &cb) == 0) pPolicy->SetValue(kSetLoginMode, &dwLoginMode);
}

// "IsOfflineAuthentication": false when missing or unreadable.
bool ReadOffline(CPrinterData* pData, DWORD* pdwOffline) {
  DWORD dw = 0;
  DWORD cb = sizeof dw;
  if (!pData->GetUserReg("IsOfflineAuthentication", &dw, &cb) || cb != sizeof dw) return false;
  *pdwOffline = dw;
  return true;
}

// "IsMasterServerFail" read and deleted: true when it was 1.
bool MasterServerFailed(CPrinterData* pData) {
  DWORD dw = 0;
  DWORD cb = sizeof dw;
  return pData->GetDeleteRegistryData(u"IsMasterServerFail", &dw, &cb, true) && cb == sizeof dw && dw == 1;
}

void RecordLogin(CPrinterData* pData, CPrintOption& option, const std::u16string& user, std::u16string& password) {
  // The queue-empty reset, the load and the save in one store transaction,
  // so that a login recorded by another process meanwhile is kept.
  if (!option.AppendLogin(pData, user.c_str(), password.c_str()))
    DebugPrint("VQUU84RE.dll: the policy login could not be added to the user-login list\n");
  Wipe(password);
}

// The verdict of step 6.2 (limits read only online).
INT Verdict(CPrintOption& option, CPrinterData* pData, const PRINTER_SETUP* pSetup, bool bReadLimits) {
  PDMAIN* p = MainOf(pData, pData->GetDevModeW());
  if (pSetup->bPdlId == 7 && (pSetup->wPdfSaveToFile & 0x1) && (pSetup->dwPdfSaveOptions & 0xFF) == 0) return 4;
  if (HasBit(p, kRestrictPrint)) return 6;
  if (bReadLimits) option.ReadPolicyLimits(pData);
  return option.GetPolicyVerdict(pData);
}

// The help file the module's login dialog offers: the printer data's ANSI
// path of 260 bytes, handed over wide.
std::u16string HelpFilePath(CPrinterData* pData) {
  char szHelp[260] = {};
  if (!pData->GetHelpFilePath(szHelp, sizeof szHelp)) return {};
  return zv::MultiByteToU16(CP_ACP, szHelp);
}

}  // namespace

// ---------------------------------------------------------------------------
// Print time

void CPrintOption::GetPolicyRegPath(CPrinterData* pData, LPWSTR pszPath, size_t cchPath) {
  RegPath(pData, pszPath, cchPath);
}

INT CPrintOption::RunPrintPolicy(CPrinterData* pData, LPCWSTR pszLoginUserId, LPCWSTR pszLoginPassword) {
  ZV_TRACE_SCOPE("CPrintOption::RunPrintPolicy()");
  PRINTER_SETUP* pSetup = pData ? pData->GetPrinterSetup() : nullptr;
  if (!pData || !pData->GetModuleMgr()) return 0;
  if (!pSetup) return 5;
  Binding b;
  if (!Bind(pData, pSetup, &b.hModule, &b.pPolicy)) {
    b.Release();
    return 5;
  }
  m_hPolicyModule = b.hModule;
  m_pPolicyObject = b.pPolicy;

  WCHAR szRegPath[kNameChars] = {};
  GetPolicyRegPath(pData, szRegPath, kNameChars);
  const auto& a2 = pSetup->sAdminFlags2;
  const DWORD dwLoginMode = a2.bUserLogin && !a2.bPrompt && !a2.bUserIDList ? 1 : 0;
  BYTE bPasswordItem = 0;
  HandOver(pData, pSetup, b.pPolicy, szRegPath, dwLoginMode, &bPasswordItem);

  const std::u16string help = HelpFilePath(pData);
  LPCWSTR szHelp = help.c_str();
  DWORD dwOffline = 0;
  const bool bOfflineKnown = ReadOffline(pData, &dwOffline);

  const std::u16string server = FieldText(pSetup->wServername, sizeof pSetup->wServername / sizeof(WCHAR));
  const std::u16string port = FieldText(pSetup->wPort, sizeof pSetup->wPort / sizeof(WCHAR));
  const bool bUseCaller = (ReadMDField<DWORD>(pData->GetModelHeader(), 206) & 0x800000) && a2.bUserLogin &&
                          a2.bUserIDList;
  std::u16string user, password;
  if (bUseCaller) {
    user = pszLoginUserId ? pszLoginUserId : u"";
    password = pszLoginPassword ? pszLoginPassword : u"";
  } else {
    user = FieldText(pSetup->wszVqpmUserName, sizeof pSetup->wszVqpmUserName / sizeof(WCHAR));
    password = ReadVqpmPasswordField(pSetup->abVqpmPassword);
  }
  const BYTE bServerLogin = pSetup->dwPolicyManagerAuthentication == 0 || bPasswordItem == 1 ? 0 : 1;
  BYTE bResult = 0;
  if (bServerLogin == 0)
    bResult = b.pPolicy->Login(GetDesktopWindow(), server.c_str(), port.c_str(), user.c_str(), password.c_str(),
                               szRegPath, pSetup->bAutoDetectSiteServer, szHelp, static_cast<BYTE>(dwOffline != 0));
  else
    bResult = b.pPolicy->LoginServer(GetDesktopWindow(), server.c_str(), port.c_str(), szRegPath,
                                     pSetup->bAutoDetectSiteServer, szHelp, static_cast<BYTE>(dwOffline != 0));
  Wipe(password);
  DebugPrint("VQUU84RE.dll: CPrintOption::RunPrintPolicy(): login %s\n", bResult ? "accepted" : "refused");

  bool bAuthenticated = false;
  INT nVerdict = 5;
  if (bResult) {
    bAuthenticated = true;
    ReadPolicyValues(pData);
    nVerdict = Verdict(*this, pData, pSetup, true);
    if (nVerdict != 7 && nVerdict != 6 && nVerdict != 5 && nVerdict != 2 && nVerdict != 0 &&
        pSetup->dwPolicyManagerAuthentication == 0) {
      const std::u16string name = PolicyItemText(b.pPolicy, kPolicyTextUserName, kListUserBytes);
      std::u16string secret = PolicyItemText(
          b.pPolicy, bPasswordItem == 1 ? kPolicyTextPassword : kPolicyTextCredential, kListPasswordBytes);
      RecordLogin(pData, *this, name, secret);
    }
    pData->UpdateQPVCachedInfo(b.pPolicy, bServerLogin);
    const BYTE bFlag = bResult;
    pData->SetUserReg("DoNotUseCachedInfo", &bFlag, REG_BINARY, 1);
    b.pPolicy->Close();
  } else {
    if (!bOfflineKnown) {
      b.Release();
      m_hPolicyModule = nullptr;
      m_pPolicyObject = nullptr;
      return 5;
    }
    if (MasterServerFailed(pData)) {
      DebugPrint("VQUU84RE.dll: CPrintOption::RunPrintPolicy(): the master server failed, no cached login\n");
      b.Release();
      m_hPolicyModule = nullptr;
      m_pPolicyObject = nullptr;
      return 5;
    }
    PrivateBlockHeader* pMain = pData->FindMainPrivateData(pData->GetDevModeW());
    if (dwOffline && pMain && pData->LoadQPVCachedInfoFromRegistry(pMain, bServerLogin)) {
      bAuthenticated = true;
      pData->CheckConstraints_QPV();
      nVerdict = Verdict(*this, pData, pSetup, false);
      if (nVerdict != 7 && nVerdict != 6 && nVerdict != 5 && nVerdict != 2 && nVerdict != 0 &&
          pSetup->dwPolicyManagerAuthentication == 0) {
        PDMAIN* p = MainOf(pData, pData->GetDevModeW());
        const std::u16string name = p ? FieldText(p->Vqpm.wszUsernameVqpm, 322) : std::u16string();
        std::u16string secret;
        if (bPasswordItem == 1) {
          secret = PolicyItemText(b.pPolicy, kPolicyTextPassword, kListPasswordBytes);
        } else if (p) {
          std::string clear = ReadStoredPassword(p->Vqpm.bPasswordVqpm, kPolicyPasswordBytes);
          secret = zv::Utf8ToUtf16(clear);
          WipeSecret(clear.data(), clear.size());
        }
        RecordLogin(pData, *this, name, secret);
      }
      const BYTE bZero = 0;
      pData->SetUserReg("DoNotUseCachedInfo", &bZero, REG_BINARY, 1);
      DebugPrint("VQUU84RE.dll: CPrintOption::RunPrintPolicy(): the cached login is used\n");
    }
    b.pPolicy->Close();
  }
  b.Release();
  m_hPolicyModule = nullptr;
  m_pPolicyObject = nullptr;
  return bAuthenticated ? nVerdict : 5;
}

void CPrintOption::ReadPolicyValues(CPrinterData* pData) {
  if (!pData || !m_pPolicyObject) return;
  ReadValues(pData, pData->GetDevModeW(), pData->GetPrinterSetup(), m_pPolicyObject, Twin::kPrintTime);
}

void CPrintOption::ReadPolicyLimits(CPrinterData* pData) {
  PDMAIN* p = pData ? MainOf(pData, pData->GetDevModeW()) : nullptr;
  if (!p || !m_pPolicyObject) return;
  std::memset(&p->VQPM_Job_Accounting, 0, sizeof p->VQPM_Job_Accounting);
  DWORD dwFlags = 0;
  if (Value(m_pPolicyObject, 21) & 1) dwFlags |= kLimitAmount;
  if (Value(m_pPolicyObject, 22) & 1) dwFlags |= kLimitColour;
  p->dwVqpmLimitFlags = dwFlags;
  p->dVqpmAmount1 = Amount(m_pPolicyObject, 23);
  p->dVqpmAmount2 = Amount(m_pPolicyObject, 24);
  for (DWORD i = 0; i < 6; ++i) p->bVqpmColorPermissions[i] = static_cast<BYTE>(Value(m_pPolicyObject, 25 + i));
}

INT CPrintOption::GetPolicyVerdict(CPrinterData* pData) {
  const PDMAIN* p = pData ? MainOf(pData, pData->GetDevModeW()) : nullptr;
  if (!p) return ShowPolicyRestrictions(pData);
  if (p->dwVqpmLimitFlags & kLimitAmount) {
    if (!(p->dVqpmAmount1 > p->dVqpmAmount2)) return 8;
    return ShowPolicyRestrictions(pData);
  }
  if (p->dwVqpmLimitFlags & kLimitColour) {
    const BYTE* c = p->bVqpmColorPermissions;
    const BYTE* t = c[3] ? c + 3 : c[0] ? c : nullptr;
    if (!t || t[1] != 1) return ShowPolicyRestrictions(pData);
    if (t[2] == 1 || t[2] == 3) return 7;
    if (t[2] == 2 && (At<WORD>(p, offsetof(PDMAIN, Color.wColorMode)) & 0x7) != 2) return 7;
  }
  return ShowPolicyRestrictions(pData);
}

INT CPrintOption::ShowPolicyRestrictions(CPrinterData* pData) {
  const PDMAIN* p = pData ? MainOf(pData, pData->GetDevModeW()) : nullptr;
  const PRINTER_SETUP* pSetup = pData ? pData->GetPrinterSetup() : nullptr;
  if (!p || !pSetup) return 4;
  const DWORD dwBits = p->Vqpm.dwPolicyRestrictions;
  if (dwBits == 0) return 4;
  auto text = [pData](UINT uId) {
    WCHAR sz[kNameChars] = {};
    pData->GetString(uId, sz, kNameChars, nullptr, 0);
    sz[kNameChars - 1] = 0;
    return std::u16string(sz);
  };
  auto plain = [&](UINT uId) {
    std::u16string s = text(uId);
    s.resize(kNameChars, u'\0');
    RemoveMnemonic(pData, s.data());
    return std::u16string(s.c_str());
  };
  WCHAR szCaption[kNameChars] = {};
  pData->GetString(kCaptionPolicy, szCaption, kNameChars, nullptr, 0);
  std::u16string msg = text(kTextRestrictionsHead) + u"\n";
  for (int i = 0; i < 4; ++i)
    if (dwBits & (1u << i)) msg += text(kRestrictionTexts[i]) + u"\n";
  if (dwBits & 0x10) {
    int n = p->Vqpm.wOutlookPageLimit & 0xFF;
    if (TwoSided(p)) n -= 1;
    if (Interleaved(p)) n /= 2;
    msg += text(kTextOutlookPages) + zv::Utf8ToUtf16(std::to_string(n)) + u"\n";
  }
  if (dwBits & 0x20) msg += u"- " + zv::Utf8ToUtf16(std::to_string(p->Vqpm.bNup)) + text(kTextNup) + u"\n";
  if (dwBits & 0x40) msg += u"- " + plain(kTextDuplex) + u": " + text(kTextForced) + u"\n";
  if (dwBits & 0x80) msg += u"- " + text(kTextColour) + u": " + text(kTextForced) + u"\n";
  if (dwBits & 0x100) msg += u"- " + plain(kTextCarbonCopy) + u": " + text(kTextForced) + u"\n";
  msg += u"\n";
  const BYTE bLang = static_cast<BYTE>(pData->GetLanguageId() & 0xFF);
  const bool bRtl = bLang == 1 || bLang == 13;
  if (pSetup->bPolicyNotifyFixed && !pSetup->dwPolicyNotifyRefuse) return 3;
  if (pSetup->bPolicyNotifyFixed) {
    msg += text(kTextRefused);
    MessageBoxW(nullptr, msg.c_str(), szCaption, bRtl ? 0x192030 : 0x12030);
    return 2;
  }
  msg += text(kTextRestrictionsAsk);
  const int r = MessageBoxW(nullptr, msg.c_str(), szCaption, bRtl ? 0x192024 : 0x12024);
  return r == IDNO ? 0 : 1;
}

// ---------------------------------------------------------------------------
// Sheet time

namespace {
HMODULE g_hSheetPolicyModule = nullptr;
CApiPolicyMgr* g_pSheetPolicyObject = nullptr;
}  // namespace

void GetPolicyRegPathAtSheet(CPrinterData* pData, LPWSTR pszPath, size_t cchPath) { RegPath(pData, pszPath, cchPath); }

bool RunPrintPolicyAtSheet(CPrinterData* pData, DEVMODEW* pDevMode) {
  ZV_TRACE_SCOPE("RunPrintPolicyAtSheet()");
  if (!pData || !pDevMode || pDevMode->dmDriverExtra != kPrivateAreaSize || !pData->GetModuleMgr()) return false;
  PrivateBlockHeader* pMain = pData->FindMainPrivateData(pDevMode);
  PRINTER_SETUP* pSetup = pData->GetPrinterSetup();
  if (!pSetup) return false;
  auto release = [] {
    delete g_pSheetPolicyObject;
    g_pSheetPolicyObject = nullptr;
    if (g_hSheetPolicyModule) FreeLibrary(g_hSheetPolicyModule);
    g_hSheetPolicyModule = nullptr;
  };
  if (!Bind(pData, pSetup, &g_hSheetPolicyModule, &g_pSheetPolicyObject)) {
    release();
    return false;
  }
  CApiPolicyMgr* pPolicy = g_pSheetPolicyObject;
  WCHAR szRegPath[kNameChars] = {};
  GetPolicyRegPathAtSheet(pData, szRegPath, kNameChars);
  BYTE bPasswordItem = 0;
  HandOver(pData, pSetup, pPolicy, szRegPath, 0, &bPasswordItem);
  const std::u16string help = HelpFilePath(pData);
  LPCWSTR szHelp = help.c_str();
  DWORD dwOffline = 0;
  const bool bOfflineKnown = ReadOffline(pData, &dwOffline);
  const std::u16string server = FieldText(pSetup->wServername, sizeof pSetup->wServername / sizeof(WCHAR));
  const std::u16string port = FieldText(pSetup->wPort, sizeof pSetup->wPort / sizeof(WCHAR));
  const std::u16string user = FieldText(pSetup->wszVqpmUserName, sizeof pSetup->wszVqpmUserName / sizeof(WCHAR));
  std::u16string password = ReadVqpmPasswordField(pSetup->abVqpmPassword);
  const BYTE bServerLogin = pSetup->dwPolicyManagerAuthentication == 0 || bPasswordItem == 1 ? 0 : 1;
  const HWND hOwner = GetForegroundWindow();
  BYTE bResult = 0;
  if (bServerLogin == 0)
    bResult = pPolicy->Login(hOwner, server.c_str(), port.c_str(), user.c_str(), password.c_str(), szRegPath,
                             pSetup->bAutoDetectSiteServer, szHelp, static_cast<BYTE>(dwOffline != 0));
  else
    bResult = pPolicy->LoginServer(hOwner, server.c_str(), port.c_str(), szRegPath, pSetup->bAutoDetectSiteServer,
                                   szHelp, static_cast<BYTE>(dwOffline != 0));
  Wipe(password);
  bool bAuthenticated = false;
  if (bResult) {
    bAuthenticated = true;
    ReadPolicyValuesAtSheet(pData, pSetup, pDevMode);
    pData->UpdateQPVCachedInfo(pPolicy, bServerLogin);
    pPolicy->Close();
  } else if (bOfflineKnown && !MasterServerFailed(pData)) {
    if (dwOffline && pMain && pData->LoadQPVCachedInfoFromRegistry(pMain, bServerLogin)) {
      bAuthenticated = true;
      pData->CheckConstraints_QPV();
      ApplyCachedPolicies(pData, pDevMode, pData->FindMainPrivateData(pDevMode));
    }
    pPolicy->Close();
  }
  release();
  return bAuthenticated;
}

void ReadPolicyValuesAtSheet(CPrinterData* pData, PRINTER_SETUP* pSetup, DEVMODEW* pDevMode) {
  ReadValues(pData, pDevMode, pSetup, g_pSheetPolicyObject, Twin::kSheet);
}

void ApplyCachedPolicies(CPrinterData* pData, DEVMODEW* pDevMode, PrivateBlockHeader* pMain) {
  if (!pMain) return;
  ApplyCached(pData, pDevMode);
}

}  // namespace zv::ui
