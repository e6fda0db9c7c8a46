// The outside print-management tool of the administrator dialogs: an
// in-process COM component of the print-management product. The options
// page offers its button only when the component can be created, and the
// button hands it the printer's name and the dialog's language, then
// starts it.
#include <algorithm>
#include <cstring>

#include "framework/model_header.h"
#include "framework/printer_data_api.h"
#include "framework/snmp_setting.h"
#include "framework/snmp_settings_component.h"
#include "platform/com.h"
#include "platform/msgbox.h"
#include "platform/oleauto.h"
#include "platform/spooler.h"
#include "platform/winuser.h"
#include "uifeat/admin_dlg2.h"

namespace {

constexpr UINT kToolFailedText = 8902, kToolFailedCaption = 972;

// The outside print-management tool is the product's settings component
// that the printer selection's Options page opens too: the same class and
// interface, told a printer's name (operation 8) and the language (11),
// then started (9).
ISnmpSettingsComponent* CreateTool(bool* pbInit, HRESULT* phr) {
  *pbInit = SUCCEEDED(CoInitialize(nullptr));
  *phr = E_FAIL;
  if (!*pbInit) return nullptr;
  void* pv = nullptr;
  *phr = CoCreateInstance(zv::snmp::kSettingsComponentClass, nullptr, CLSCTX_INPROC_SERVER,
                          zv::snmp::kSettingsComponentInterface, &pv);
  if (FAILED(*phr)) return nullptr;
  return static_cast<ISnmpSettingsComponent*>(pv);
}

}  // namespace

bool CAdminDlg2::IsPrinterOnServer() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return false;
  const auto* pInfo = reinterpret_cast<const PRINTER_INFO_2W*>(pd->GetPrinterInfoW(2));
  return pInfo && pInfo->pServerName && pInfo->pServerName[0];
}

bool CAdminDlg2::GetSpoolerPrinterName(WCHAR* pszName, size_t cch) {
  if (!pszName || cch == 0) return false;
  pszName[0] = 0;
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return false;
  LPCWSTR pszFrom = nullptr;
  const auto* pInfo = reinterpret_cast<const PRINTER_INFO_2W*>(pd->GetPrinterInfoW(2));
  if (pInfo && pInfo->pServerName && pInfo->pServerName[0]) pszFrom = pInfo->pPrinterName;
  if (!pszFrom) pszFrom = pd->GetFullPrinterName();
  if (!pszFrom) return false;
  size_t n = 0;
  while (pszFrom[n] && n + 1 < cch) ++n;
  std::memcpy(pszName, pszFrom, n * sizeof(WCHAR));
  pszName[n] = 0;
  return n > 0;
}

bool CAdminDlg2::IsOutsideToolOffered(bool bServerAndUniversalRules) {
  if (!m_pModelHeader || !ModelHeader(m_pModelHeader).Has(model_header::kAutoConfigToolGetsPrinter)) return false;
  CApiPrinterData* pd = GetPrinterData();
  if (bServerAndUniversalRules) {
    if (IsPrinterOnServer()) return false;
    if (pd && pd->IsUniversalDriverOff() && !pd->IsUniversalSupportedDevice()) return false;
  }
  bool bInit = false;
  HRESULT hr = E_FAIL;
  ISnmpSettingsComponent* pTool = CreateTool(&bInit, &hr);
  const bool bOffered = hr == S_OK && pTool;
  if (pTool) pTool->Release();
  if (bInit) CoUninitialize();
  return bOffered;
}

INT CAdminDlg2::StartOutsideTool(HWND hPage) {
  WCHAR wszName[260] = {};
  GetSpoolerPrinterName(wszName, 260);
  bool bInit = false;
  HRESULT hr = E_FAIL;
  ISnmpSettingsComponent* pTool = CreateTool(&bInit, &hr);
  if (!bInit) return -1;
  if (!pTool) {
    ShowMessage(hPage, kToolFailedText, kToolFailedCaption, MB_OK | MB_ICONWARNING);
    CoUninitialize();
    return 0;
  }
  BSTR bstrName = SysAllocString(wszName);
  pTool->SetDriverName(bstrName);
  pTool->SetLanguage(static_cast<DWORD>(m_nLangID));
  pTool->ShowSettingsDialog();
  SysFreeString(bstrName);
  pTool->Release();
  CoUninitialize();
  return 1;
}
