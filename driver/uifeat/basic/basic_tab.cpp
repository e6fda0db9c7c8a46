// CControlSetBasic2: the object, its page and the sheet procedure.
#include "uifeat/basic_tab.h"

#include "framework/modeldata/record.h"
#include "framework/printer_data_api.h"
#include "framework/ui_manager_api.h"
#include "uifeat/main_control_sets.h"
#include "uifeat/panel_dlg.h"

using namespace basic;

namespace {

constexpr const char* kTabProperty = "Tab_Hwnd";

}  // namespace

namespace basic {

UINT BasicTemplateFor(BYTE bLanguage) {
  return (bLanguage == 1 || bLanguage == 13 || bLanguage == 41) ? kTemplateIdRtl : kTemplateId;
}

}  // namespace basic

CControlSetBasic2::CControlSetBasic2() : CAPIMainControlSet(kTabId, kPrivateDataId, kHelpContext, kTemplateId) {
  SetPageOrder(1000);
  SetDefaultExtent(240, 150);
}

CControlSetBasic2::~CControlSetBasic2() {
  if (m_hSheet && IsWindow(m_hSheet)) {
    if (GetPropA(m_hSheet, kTabProperty) == static_cast<CAPIMainControlSet*>(this)) RemovePropA(m_hSheet, kTabProperty);
    if (m_pfnSheetProc &&
        reinterpret_cast<WNDPROC>(GetWindowLongPtrW(m_hSheet, GWLP_WNDPROC)) == &CControlSetBasic2::MyPropSheetProc)
      SetWindowLongPtrW(m_hSheet, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSheetProc));
  }
  HWND hWnd = GetPageWindow();
  if (hWnd && IsWindow(hWnd)) DestroyWindow(hWnd);
  if (m_pCpsList) CpsFree(m_pCpsList);
  delete m_pCpsList;
  if (m_pCpsListW) CpsFree(m_pCpsListW);
  delete m_pCpsListW;
}

CApiControlSet* CreateBasicTab(CMainControlSets*) { return new CControlSetBasic2(); }

UINT CControlSetBasic2::GetTemplateId() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return 0;
  m_wLanguage = pd->GetLanguageId();
  return BasicTemplateFor(LOBYTE(m_wLanguage));
}

bool CControlSetBasic2::Show(HWND hParent) {
  if (!InitResourceInstance() || !GetPrinterCommonData()) return false;
  if (hParent) {
    HWND hWnd = GetPageWindow();
    if (hWnd) {
      SetParent(hWnd, hParent);
    } else if (!CreatePage(hParent)) {
      return false;
    }
    if (!InitPage()) return false;
    const POINT pos = GetPosition();
    RECT r{};
    GetWindowRect(GetPageWindow(), &r);
    MoveWindow(GetPageWindow(), pos.x, pos.y, r.right - r.left, r.bottom - r.top, FALSE);
    ShowWindow(GetPageWindow(), SW_SHOW);
    return true;
  }
  if (!InitPage() || !GetPageWindow()) return false;
  ShowWindow(GetPageWindow(), SW_HIDE);
  return true;
}

bool CControlSetBasic2::InitPage() {
  if (m_bInitialized) return true;
  m_hWnd = GetPageWindow();
  m_pPrinterData = GetPrinterData();
  if (!m_pPrinterData || !m_hWnd) return false;
  m_pControlSets = GetUIManager();
  m_pCommonData = GetPrinterCommonData();
  m_pDevMode = m_pPrinterData->GetDevModeW();
  PrivateBlockHeader* pMainBlock = m_pPrinterData->GetMainPrivateData();
  m_pdMain = (pMainBlock && pMainBlock->dwSize >= sizeof(PDMAIN)) ? reinterpret_cast<PDMAIN*>(pMainBlock) : nullptr;
  m_pPrinterSetup = m_pPrinterData->GetPrinterSetup();
  m_pModelHeader = m_pPrinterData->GetModelHeader();
  if (!m_pDevMode || !m_pdMain || !m_pPrinterSetup || !m_pModelHeader || !m_pCommonData) return false;
  m_wLanguage = m_pPrinterData->GetLanguageId();
  m_bEditable = m_pPrinterData->HasWritePermission() ? 1 : 0;
  m_bInitialized = 1;
  return true;
}

bool CControlSetBasic2::Activate(UINT nCtrlId) {
  CApiUIManager* pManager = GetSheetManager();
  HWND hSheet = pManager ? pManager->GetSheetWindow() : nullptr;
  if (hSheet) {
    SetPropA(hSheet, kTabProperty, static_cast<CAPIMainControlSet*>(this));
    m_hSheet = hSheet;
  }
  return CAPIMainControlSet::Activate(nCtrlId);
}

bool CControlSetBasic2::DeActivate(UINT) { return true; }

void CControlSetBasic2::DevModeChanged(CApiPrinterData* pPrinterData) {
  CAPIMainControlSet::DevModeChanged(pPrinterData);
}

CTreeList* CControlSetBasic2::GetSettingNodes() { return nullptr; }

INT CControlSetBasic2::SetPluginData(DWORD dwId, const void* pData, INT cbData) {
  return CAPIMainControlSet::SetPluginData(dwId, pData, cbData);
}

// The output-bin query belongs to the periphery of the page; until it is
// built the tab answers as the base does.
INT CControlSetBasic2::GetPluginData(DWORD dwId, void* pBuffer, INT cbBuffer) {
  return CAPIMainControlSet::GetPluginData(dwId, pBuffer, cbBuffer);
}

INT_PTR CControlSetBasic2::OnPageMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC hdc = BeginPaint(hWnd, &ps);
      if (hdc && m_bInitialized) {
        DrawCopiesPicture(&ps);
        DrawUncollatedPicture(&ps);
        DrawCollatedPicture(&ps);
        DrawCollatedReversePicture(&ps);
        DrawUncollatedReversePicture(&ps);
        DrawPortraitPicture(&ps);
        DrawPortraitRotatedPicture(&ps);
        DrawLandscapePicture(&ps);
        DrawLandscapeRotatedPicture(&ps);
        DrawColorPicture(&ps);
        DrawMonochromePicture(&ps);
        DrawColorMode4Picture(&ps);
        DrawColorCombinationPicture(&ps);
        DrawLeanPrintOffPicture(&ps);
        DrawLeanPrintOnPicture(&ps);
        DrawDuplexOffPicture(&ps);
        DrawLongEdgePicture(&ps);
        DrawShortEdgePicture(&ps);
        DrawCarbonCopyPicture(&ps);
        DrawMonoPicture(&ps);
        DrawLockPicture(&ps);
        m_bPainted = 1;
      }
      EndPaint(hWnd, &ps);
      return TRUE;
    }
    case WM_COMMAND:
      if (OnCommand(wParam, lParam)) return TRUE;
      break;
    default: break;
  }
  return CAPIMainControlSet::OnPageMessage(hWnd, uMsg, wParam, lParam);
}

bool CControlSetBasic2::OnCommand(WPARAM, LPARAM) { return false; }

void CControlSetBasic2::OnDestroyPage(HWND) {}

LRESULT CControlSetBasic2::MyPropSheetProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}
