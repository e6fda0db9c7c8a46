// CPrinterData: print-policy flags and the rules by calling application.
//
// The administrator's per-policy settings in pdMain (+1836..+1848) become
// the policy flag word (+1816) with its values, reconciled with what the
// model can do; before a job the flags are checked again against the model
// and the application that prints (e-mail programs have a rule of their
// own), and browsers get a fixed colour rule. The policies themselves are
// applied by ApplyPrintPolicies and its steps.
#include <cstring>
#include <string_view>

#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/vqpm_policy.h"
#include "framework/printer_setup.h"
#include "platform/registry.h"
#include "platform/strings.h"

namespace {

// Policy flag word (pdMain +1816).
constexpr DWORD kPolicyForceMono = 1u << 1;
constexpr DWORD kPolicyForcePrintSize = 1u << 2;
constexpr DWORD kPolicyForceNup = 1u << 3;
constexpr DWORD kPolicyForceQuickPrint = 1u << 4;
constexpr DWORD kPolicyForceLeanPrint = 1u << 5;
constexpr DWORD kPolicyForceDuplex = 1u << 6;
constexpr DWORD kPolicyOutlook = 1u << 7;

// The per-policy settings (pdMain +1836 onwards).
enum PolicyMarker { kMarkDuplex, kMarkLeanPrint, kMarkMono, kMarkNup, kMarkPrintSize, kMarkQuickPrint, kMarkOutlook };

// Job flags (pdMain +1828) set for an e-mail program under its rule.
constexpr DWORD kJobFlagsOutlook = (1u << 0) | (1u << 4);

namespace mh = model_header;

// Colour modes (pdMain +408 bits 0-2) and the DEVMODE colour field.
constexpr WORD kColorModeColor = 0;
constexpr WORD kColorModeMono = 2;
constexpr WORD kColorModeMonoOverride = 3;
constexpr WORD kColorModeAuto = 4;
constexpr WORD kColorModeCombination = 5;
constexpr SHORT kDmColorMono = 1;
constexpr SHORT kDmColorColor = 2;

constexpr char16_t kPolicyKeyPath[] = u"SOFTWARE\\Policies\\Morvade Quel\\Print Settings";

bool Has(const ModelDataRecord* pHeader, ModelHeaderFlag flag) { return ModelHeader(pHeader).Has(flag); }

// pdMain of a block whose size covers the whole layout.
PDMAIN* AsPdMain(PrivateBlockHeader* pBlock) {
  return pBlock && pBlock->dwSize >= kPdMainSize ? reinterpret_cast<PDMAIN*>(pBlock) : nullptr;
}

bool IsLeanPrintPdlClass(BYTE bPdl) { return bPdl == 3 || bPdl == 7 || bPdl == 11; }

bool IsMailProcess(std::u16string_view process) {
  return zv::Find(process, u"outlook.exe") != std::u16string_view::npos ||
         zv::Find(process, u"msimn.exe") != std::u16string_view::npos;
}

bool IsBrowserProcess(std::u16string_view process) {
  return zv::Find(process, u"chrome.exe") != std::u16string_view::npos ||
         zv::Find(process, u"edge.exe") != std::u16string_view::npos;
}

}  // namespace

bool ModelRefusesLeanPrint(const ModelDataRecord* pHeader, const PRINTER_SETUP* pSetup) {
  if (Has(pHeader, mh::kSeveralLeanPrintLevels) && !IsLeanPrintPdlClass(pSetup->bPdlId)) return true;
  return Has(pHeader, mh::kColorDevice) && ModelHeader(pHeader).SecurityColorClass() == 4;
}

bool ModelRefusesDuplex(const ModelDataRecord* pHeader, const PRINTER_SETUP* pSetup) {
  if (!Has(pHeader, mh::kDuplexStandard) && (!Has(pHeader, mh::kDuplexUnit) || !(pSetup->dwOptionFlags & 1u)))
    return true;
  return Has(pHeader, mh::kManualDuplexModel);
}

void CPrinterData::BuildPolicyFlags(DEVMODEW* pDevMode) {
  ZV_TRACE_SCOPE("CPrinterData::BuildPolicyFlags()");
  const PRINTER_SETUP* pSetup = pDevMode ? GetPrinterSetup() : nullptr;
  if (!pSetup) return;
  PDMAIN* pMain = AsPdMain(FindMainPrivateData(pDevMode));
  const ModelDataRecord* pHeader = pMain ? GetModelHeader() : nullptr;
  if (!pHeader) return;

  auto& v = pMain->Vqpm;
  const BYTE* pMarks = v.bPolicyMarkers;
  if (pMarks[kMarkMono] || !Has(pHeader, mh::kColorDevice)) v.dwPolicyFlags |= kPolicyForceMono;
  if (pMarks[kMarkLeanPrint]) v.dwPolicyFlags |= kPolicyForceLeanPrint;
  if (ModelRefusesLeanPrint(pHeader, pSetup)) v.dwPolicyFlags &= ~kPolicyForceLeanPrint;
  if (pMarks[kMarkDuplex]) v.dwPolicyFlags |= kPolicyForceDuplex;
  if (ModelRefusesDuplex(pHeader, pSetup)) v.dwPolicyFlags &= ~kPolicyForceDuplex;
  if (pMarks[kMarkQuickPrint]) v.dwPolicyFlags |= kPolicyForceQuickPrint;
  if (pMarks[kMarkPrintSize]) {
    v.dwPolicyFlags |= kPolicyForcePrintSize;
    v.wPrintSize = v.wPolicyPrintSize;
  }
  if (pMarks[kMarkNup]) {
    v.dwPolicyFlags |= kPolicyForceNup;
    v.bNup = v.bPolicyNup;
  }
  if (pMarks[kMarkOutlook]) {
    v.dwPolicyFlags |= kPolicyOutlook | kPolicyForceMono;
    v.wOutlookPageLimit = v.wPolicyOutlookCount;
  }
  ApplyPrintPolicies(pDevMode);
}

void CPrinterData::CheckConstraints_QPV() {
  ZV_TRACE_SCOPE("CPrinterData::CheckConstraints_QPV");
  const ModelDataRecord* pHeader = GetModelHeader();
  const PRINTER_SETUP* pSetup = pHeader ? GetPrinterSetup() : nullptr;
  DEVMODEW* pDevMode = pSetup ? GetDevModeW() : nullptr;
  PDMAIN* pMain = pDevMode ? AsPdMain(GetMainPrivateData()) : nullptr;
  if (!pMain) return;

  const std::u16string_view process(m_szProcessPath);
  const bool bMail = IsMailProcess(process);
  auto& v = pMain->Vqpm;
  if ((v.dwPolicyFlags & kPolicyOutlook) && !bMail) {
    v.dwPolicyFlags &= ~kPolicyOutlook;
    v.wOutlookPageLimit = 0;
  }
  if (!(v.dwPolicyFlags & kPolicyForceMono) && (!Has(pHeader, mh::kColorDevice) || (v.dwPolicyFlags & kPolicyOutlook)))
    v.dwPolicyFlags |= kPolicyForceMono;

  ApplyForceMonoPolicy(pDevMode);
  SetPrintSizePolicy(pDevMode);
  ApplyForceNupPolicy(pDevMode);

  if (v.dwPolicyFlags & kPolicyForceLeanPrint) {
    if (ModelRefusesLeanPrint(pHeader, pSetup) ||
        (IsGenericDriver() && Has(pHeader, mh::kColorDevice) && !ValidateAgainstSetup(pDevMode)))
      v.dwPolicyFlags &= ~kPolicyForceLeanPrint;
  }
  ApplyForceLeanPrintPolicy(pDevMode);

  if ((v.dwPolicyFlags & kPolicyForceDuplex) && ModelRefusesDuplex(pHeader, pSetup))
    v.dwPolicyFlags &= ~kPolicyForceDuplex;
  // The paper size's duplex capability and the forced duplex.
  ApplyDuplexPolicy(pDevMode);

  if (bMail && (v.dwPolicyFlags & kPolicyOutlook)) {
    v.dwPolicyRestrictions |= kJobFlagsOutlook;
    // Interleaved sheets double the pages of the job; the manual-duplex
    // instruction page adds one.
    if (pMain->Interleave.dwFlags & 1u) v.wOutlookPageLimit = static_cast<WORD>(v.wOutlookPageLimit * 2);
    if ((pMain->Duplex.wFlags & 0x6u) == 0x6u) v.wOutlookPageLimit = static_cast<WORD>(v.wOutlookPageLimit + 1);
  }
  ApplyRestrictCarbonCopyPolicy(pDevMode);
  ApplyPrintMgmtPolicy(pDevMode);
}

bool CPrinterData::IsGenericDriver() {
  char szName[128] = {};
  LPCWSTR pszDriver = GetDriverName();
  if (!pszDriver) return false;
  CopyStringAW(szName, sizeof(szName), pszDriver, true);
  szName[sizeof(szName) - 1] = '\0';
  return std::strstr(szName, "Generic") != nullptr;
}

bool CPrinterData::ValidateAgainstSetup(DEVMODEW* pDevMode) {
  const PRINTER_SETUP* pSetup = GetPrinterSetup();
  PDMAIN* pMain = pSetup && pDevMode ? AsPdMain(FindMainPrivateData(pDevMode)) : nullptr;
  const ModelDataRecord* pHeader = pMain ? GetModelHeader() : nullptr;
  if (!pHeader || (pSetup->sAdminFlags3.dwFlags & (1u << 6))) return false;
  if (Has(pHeader, mh::kSeveralLeanPrintLevels) && !IsLeanPrintPdlClass(pSetup->bPdlId)) return false;
  if (!Has(pHeader, mh::kColorDevice) || Has(pHeader, mh::kSeveralLeanPrintLevels) ||
      Has(pHeader, mh::kLeanPrintEveryColourMode))
    return true;
  if (ModelHeader(pHeader).SecurityColorClass() == 4) return false;
  const WORD wMode = GetColorMode(*pMain);
  return wMode == kColorModeMono || (wMode == kColorModeMonoOverride && (pMain->Color.wFlags & (1u << 6)));
}

// The step of the DEVMODE processing: the rule with this printer's model
// header and setup record.
void CPrinterData::ApplyBrowserColorMode(DEVMODEW* pDevMode, PrivateBlockHeader* pMain) {
  ApplyBrowserColorRule(pDevMode, pMain, GetModelHeader(), GetPrinterSetup());
}

WORD CPrinterData::ApplyBrowserColorRule(DEVMODEW* pDevMode, PrivateBlockHeader* pMainBlock,
                                         const ModelDataRecord* pHeader, const PRINTER_SETUP* pSetup) {
  PDMAIN* pMain = AsPdMain(pMainBlock);
  if (!pDevMode || !pMain) return 0;
  const WORD wMode = GetColorMode(*pMain);
  if (!IsBrowserProcess(m_szProcessPath)) return wMode;

  WORD wNew = wMode;
  if (pDevMode->dmColor == kDmColorMono) {
    wNew = kColorModeMono;
  } else if (pDevMode->dmColor == kDmColorColor) {
    const DWORD dwOptions = pSetup ? pSetup->dwOptionFlags : 0;
    const DWORD dwAdmin = pSetup ? pSetup->sAdminFlags.dwFlags : 0;
    if ((Has(pHeader, mh::kColourLockOption) && (dwOptions & (1u << 10))) ||
        (pMain->Vqpm.dwPolicyFlags & kPolicyForceMono) ||
        (Has(pHeader, mh::kColorDevice) && (dwAdmin & (1u << 7)) && pMain->bColorLockReleased == 0))
      wNew = kColorModeMono;
    else if (Has(pHeader, mh::kDualColor) && wMode == kColorModeCombination)
      wNew = kColorModeCombination;
    else if ((pMain->dwFlags & (1u << 30)) && wMode == kColorModeAuto)
      wNew = kColorModeAuto;
    else
      wNew = kColorModeColor;
  }
  SetColorMode(*pMain, wNew);
  return wNew;
}

bool CPrinterData::GetPolicyKeyPath(LPWSTR pszPath, DWORD cchPath) {
  if (!pszPath || cchPath == 0) return false;
  pszPath[0] = u'\0';
  HKEY hKey = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kPolicyKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ, nullptr,
                      &hKey, nullptr) != ERROR_SUCCESS)
    return false;
  RegCloseKey(hKey);
  if (std::u16string_view(kPolicyKeyPath).size() >= cchPath) return false;
  zv::StrCopy(pszPath, cchPath, kPolicyKeyPath);
  return true;
}

bool CPrinterData::ReadRegistryValue(HKEY hRoot, LPCWSTR pszSubKey, LPCWSTR pszValueName, LPVOID pData,
                                     LPDWORD pcbData) {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(hRoot, pszSubKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  DWORD dwType = 0;
  const LONG rc = RegQueryValueExW(hKey, pszValueName, nullptr, &dwType, static_cast<LPBYTE>(pData), pcbData);
  RegCloseKey(hKey);
  return rc == ERROR_SUCCESS;
}
