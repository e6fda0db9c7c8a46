// The security dialogs (security_dialogs.h): placeholders that answer
// Cancel until the dialogs are built; the previews are in
// security_previews.cpp.
#include "security/security_dialogs.h"

#include "framework/password_cipher.h"

CSecurityWmarkPropertiesDlg::CSecurityWmarkPropertiesDlg(CApiPrinterData* pPrinterData, CApiCtrlSetCollection* pHost,
                                                         HWND hParent, HINSTANCE hModule, INT nMode,
                                                         CApiUIManager* pUIManager, DEVMODEW* pDevMode,
                                                         PDMAIN* pMain, CSPKGSettings** ppSettings)
    : m_pPrinterData(pPrinterData),
      m_pHost(pHost),
      m_hParent(hParent),
      m_hModule(hModule),
      m_nMode(nMode),
      m_pUIManager(pUIManager),
      m_pDevMode(pDevMode),
      m_pMain(pMain),
      m_ppSettings(ppSettings) {}

CSecurityWmarkPropertiesDlg::~CSecurityWmarkPropertiesDlg() = default;

bool CSecurityWmarkPropertiesDlg::DoModal() {
  secpreview::g_bRedrawWatermarkPreview = true;
  return false;
}

namespace secdlg {
namespace {
CIDTrkPsdConfDlg::Script g_pfnScript = nullptr;
}

CIDTrkPsdConfDlg::CIDTrkPsdConfDlg() = default;

CIDTrkPsdConfDlg::~CIDTrkPsdConfDlg() { WipeSecret(m_szTyped, sizeof(m_szTyped)); }

void CIDTrkPsdConfDlg::SetScript(Script pfn) { g_pfnScript = pfn; }

INT CIDTrkPsdConfDlg::Run(HWND /*hParent*/, PDMAIN* /*pMain*/, CApiCtrlSetCollection* /*pHost*/) {
  WipeSecret(m_szTyped, sizeof(m_szTyped));
  if (!g_pfnScript) return 0;
  const INT nResult = g_pfnScript(m_szTyped, kChars);
  m_szTyped[kChars - 1] = 0;
  if (nResult != 1) {
    WipeSecret(m_szTyped, sizeof(m_szTyped));
    return 0;
  }
  return 1;
}
}  // namespace secdlg

