// The first-install setup of a printer's data (see ui/first_install.h).
#include "ui/first_install.h"

#include <cstring>
#include <string_view>

#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/module_mgr.h"
#include "framework/page_size_preferences.h"
#include "framework/printer_data.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/sync.h"
#include "ui/process_state.h"

namespace zv::ui {
namespace {

constexpr char16_t kUserModeDriverPattern[] = u"VQNC60_%s.dll";
constexpr DWORD kModuleNameChars = 260;
constexpr DWORD kMarkerBufferSize = 520;

// Model header fields (offsets from the start of the header record).
constexpr DWORD kHeaderMonitorLevel = 282;  // u16: 4 or more runs the status monitor
constexpr DWORD kVariantNoTelemetry = 1;
constexpr DWORD kVariantRedStamp = 26;
constexpr WORD kStatusMonitorLevel = 4;

// The maker's support server; the paths are fixed by the help pages.
constexpr char16_t kWebHelpServerVQ[] = u"https://support.morvade.example/support/zvdriver_webhelp/";
constexpr char16_t kWebHelpServerRJ[] = u"https://support.morvade.example/support_rj_zemo/zvdriver_webhelp/";
constexpr size_t kWebHelpMaxChars = 149;

// An address the help launcher may be given: http or https, no quotes, no
// blanks or control characters, within the length the reader takes.
constexpr bool IsPlainWebAddress(std::u16string_view s) {
  if (s.size() > kWebHelpMaxChars) return false;
  if (s.substr(0, 8) != u"https://" && s.substr(0, 7) != u"http://") return false;
  for (char16_t c : s)
    if (c <= u' ' || c == u'"' || c == u'\'' || c == 0x7F) return false;
  return true;
}
static_assert(IsPlainWebAddress(kWebHelpServerVQ) && IsPlainWebAddress(kWebHelpServerRJ));

bool WriteText(CPrinterData* pd, const char* pszValue, const char16_t* pszText) {
  const DWORD cb = static_cast<DWORD>((zv::StrLen(pszText) + 1) * sizeof(char16_t));
  return pd->SetPrinterRegData(pszValue, REG_SZ, pszText, cb);
}

bool WriteNumber(CPrinterData* pd, const char* pszValue, DWORD dwValue) {
  return pd->SetPrinterRegData(pszValue, REG_DWORD, &dwValue, sizeof dwValue);
}

}  // namespace

InstallLockHold::InstallLockHold() { EnterCriticalSection(&State().installLock); }
InstallLockHold::~InstallLockHold() { LeaveCriticalSection(&State().installLock); }

bool VerifyDriverInstalled(CPrinterData* pPrinterData) {
  ZV_TRACE_SCOPE("VerifyDriverInstalled()");
  if (!pPrinterData) return false;
  DWORD cb = 0;
  pPrinterData->GetPrinterRegData(kInstallMarkerValue, nullptr, &cb);
  if (cb == 0) return false;
  // A value longer than the buffer still counts as present.
  if (cb > kMarkerBufferSize) return true;
  BYTE buffer[kMarkerBufferSize] = {};
  DWORD cbRead = sizeof buffer;
  return pPrinterData->GetPrinterRegData(kInstallMarkerValue, buffer, &cbRead);
}

bool IsUniversalDriverName(CPrinterData* pPrinterData) {
  if (!pPrinterData) return false;
  const char16_t* pszName = pPrinterData->GetDriverName();
  return pszName && std::u16string_view(pszName).find(u"Universal") != std::u16string_view::npos;
}

void ResetPrintAndPageSizeRegistryData(CPrinterData* pPrinterData) {
  ZV_TRACE_SCOPE("ResetPrintAndPageSizeRegistryData()");
  if (!pPrinterData) return;
  CPrintAndPagePreferenceManager manager(pPrinterData);
  pPrinterData->DeleteUserReg("PageSizePreference");
  pPrinterData->DeleteUserReg("PrintSizePreference");
  manager.InitializePreferences();
}

bool WriteUserModeDriverValue(CPrinterData* pd) {
  CModuleMgr* pMgr = pd ? pd->GetModuleMgr() : nullptr;
  if (!pMgr) return false;
  WCHAR szUserModeDriver[kModuleNameChars] = {};
  if (!pMgr->GetDLLNameFromEnvRegistry(kUserModeDriverPattern, szUserModeDriver, kModuleNameChars))
    szUserModeDriver[0] = 0;
  szUserModeDriver[kModuleNameChars - 1] = 0;
  return WriteText(pd, "SPLUserModePrinterDriver", szUserModeDriver);
}

bool InstallDriver(CPrinterData* pd) {
  ZV_TRACE_SCOPE("InstallDriver()");
  if (!pd) return false;
  CModuleMgr* pMgr = pd->GetModuleMgr();
  if (!pMgr) {
    DebugPrint("VQUU84RE.dll: InstallDriver(): no module manager, nothing installed\n");
    return false;
  }
  WriteUserModeDriverValue(pd);

  InstallLockHold hold;
  const ModelDataRecord* pHeader = pd->GetModelHeader();
  if (pHeader && ReadMDField<WORD>(pHeader, kHeaderMonitorLevel) >= kStatusMonitorLevel) {
    WriteText(pd, "XNRStatusMonitor", u"XNRSTM.exe");
    WriteNumber(pd, "StatusMonitor", 0);
  }
  if (IsUniversalDriverName(pd)) WriteNumber(pd, "UniversalMorvadeDevice", 1);
  // An OEM model's variant code is its OEM number.
  const ModelHeader header(pHeader);
  const DWORD dwVariant = header.Has(model_header::kOemModel) ? header.OemNumber() : 0;
  if (pHeader && dwVariant != kVariantNoTelemetry) {
    DWORD dwConsent = 0, cb = sizeof dwConsent;
    if (!pd->GetPrinterRegData("ZvTelemetry", &dwConsent, &cb) || cb != sizeof dwConsent || dwConsent < 1)
      WriteNumber(pd, "ZvTelemetry", 0);
  }
  if (pHeader && dwVariant == kVariantRedStamp) WriteNumber(pd, "RedStampEnabled", 1);
  ResetPrintAndPageSizeRegistryData(pd);
  WriteText(pd, "ZvWebHelpServerVQ", kWebHelpServerVQ);
  WriteText(pd, "ZvWebHelpServerRJ", kWebHelpServerRJ);
  pd->InstallStdModules();
  pd->UpgradeDefaultDevMode();
  pd->VerifyPrinterSetup();
  pd->SavePrinterSetup();
  pd->ProfileSaveDefaultDevMode(0);
  // Last: a setup cut short before this point runs again next time.
  WriteNumber(pd, kInstallMarkerValue, 1);
  return true;
}

void EnsureDriverInstalled(CPrinterData* pPrinterData) {
  if (!VerifyDriverInstalled(pPrinterData)) InstallDriver(pPrinterData);
}

}  // namespace zv::ui
