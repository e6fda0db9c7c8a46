// The Quick Print tab: construction and destruction, the tab operations and
// the page's message and command routing.
#include "uifeat/quick_print_tab.h"

#include "uifeat/main_control_sets.h"

CApiControlSet* CreateQuickPrintTab(CMainControlSets*) { return new CControlSetQuickPrint(); }

CControlSetQuickPrint::CControlSetQuickPrint()
    : CAPIMainControlSet(kTabIdQuickPrint, kQuickPrintPrivateDataId, kQuickPrintHelpContext, kQpTemplateVista) {
  SetPageOrder(1000);
  SetDefaultExtent(240, 150);
}

CControlSetQuickPrint::~CControlSetQuickPrint() {
  FreeCustomPaperSizes();
  if (m_pCpsHead) {
    CpsFree(m_pCpsHead);
    delete m_pCpsHead;
    m_pCpsHead = nullptr;
  }
  if (m_pCpsHeadW) {
    CpsFree(m_pCpsHeadW);
    delete m_pCpsHeadW;
    m_pCpsHeadW = nullptr;
  }
  m_items.DestroyItemWindows(&m_items.Items());
  if (m_hListFont) DeleteObject(m_hListFont);
}

void CControlSetQuickPrint::GetSize(SIZE* pSize) { CAPIMainControlSet::GetSize(pSize); }
bool CControlSetQuickPrint::Show(HWND hParent) { return CAPIMainControlSet::Show(hParent); }
bool CControlSetQuickPrint::Activate(UINT nCtrlId) { return CAPIMainControlSet::Activate(nCtrlId); }
bool CControlSetQuickPrint::DeActivate(UINT) { return true; }
void CControlSetQuickPrint::DevModeChanged(CApiPrinterData* pPrinterData) {
  CAPIMainControlSet::DevModeChanged(pPrinterData);
}
bool CControlSetQuickPrint::CheckControlAccess(HWND) { return false; }
CTreeList* CControlSetQuickPrint::GetSettingNodes() { return nullptr; }

UINT CControlSetQuickPrint::ChooseTemplate() { return kQpTemplateVista; }
bool CControlSetQuickPrint::InitPage() { return false; }
bool CControlSetQuickPrint::CreateSheetPanel() { return false; }
bool CControlSetQuickPrint::DeactivateIfCurrent(INT_PTR) { return false; }
void CControlSetQuickPrint::LoadButtonTexts(HWND) {}
void CControlSetQuickPrint::ApplyRedStamp() {}
HRESULT CControlSetQuickPrint::LoadDescription() { return 1; }
void CControlSetQuickPrint::BuildTiles(bool) {}
void CControlSetQuickPrint::GetShownTiles(BYTE* pShown, BOOL* pbNone) const {
  m_items.GetShownItems(pShown, 24);
  if (pbNone) *pbNone = m_items.NoItemShown();
}
bool CControlSetQuickPrint::HasSavedOrder() const { return false; }
void CControlSetQuickPrint::PlaceCustomiseButton(bool) {}
void CControlSetQuickPrint::PlaceNupInDuplexPlace() {}
void CControlSetQuickPrint::PlaceRestoreButton() {}
void CControlSetQuickPrint::OffsetProfileArea() {}
void CControlSetQuickPrint::PlaceLockButton() {}
bool CControlSetQuickPrint::IsLockButtonNeeded() const { return false; }
void CControlSetQuickPrint::ShrinkProfileArea() {}
QuickPrintDevice CControlSetQuickPrint::DeviceForItems() { return QuickPrintDevice{}; }

HWND CControlSetQuickPrint::SheetWindow() { return nullptr; }
CPanelDlg* CControlSetQuickPrint::Panel() { return GetPanel(false); }
void CControlSetQuickPrint::SubclassSheet() {}
void CControlSetQuickPrint::RestoreSheet() {}
LRESULT CControlSetQuickPrint::SheetProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}
LRESULT CControlSetQuickPrint::MyPropSheetProc_QuickPrint(HWND, UINT, WPARAM, LPARAM) { return 0; }
bool CControlSetQuickPrint::OnSheetCommand(WPARAM, LPARAM) { return false; }
void CControlSetQuickPrint::OnCommand(WORD, WORD, HWND) {}
void CControlSetQuickPrint::OnTileChange() {}
void CControlSetQuickPrint::RefreshPanel() {}
INT_PTR CControlSetQuickPrint::OnCtlColorStatic(HDC, HWND) { return 0; }

void CControlSetQuickPrint::OnPageHover(POINT) {}
void CControlSetQuickPrint::OnTileHover(HWND, int, bool) {}
bool CControlSetQuickPrint::IsOrientationTileClickable(HWND, HWND) { return false; }
bool CControlSetQuickPrint::IsQualityTileClickable(HWND, HWND) { return false; }
bool CControlSetQuickPrint::IsCollateTileClickable(HWND, HWND) { return false; }
void CControlSetQuickPrint::ShowTileToolTip(int, HWND) {}
void CControlSetQuickPrint::ShowLockToolTip(HWND) {}
std::u16string CControlSetQuickPrint::TileToolTipText(int) { return {}; }

const DynamicGUIProcedure* CControlSetQuickPrint::ProcedureTable() { return nullptr; }
LRESULT CControlSetQuickPrint::ItemProc(int, HWND, UINT, WPARAM, LPARAM) { return 0; }
LRESULT CControlSetQuickPrint::RestoreButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}
LRESULT CControlSetQuickPrint::CustomiseButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}
LRESULT CControlSetQuickPrint::LockButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}
LRESULT CControlSetQuickPrint::ApplyButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}
LRESULT CControlSetQuickPrint::ListKeyProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

bool CControlSetQuickPrint::CreateProfileList() { return false; }
bool CControlSetQuickPrint::CreateTempProfileStore() { return false; }
void CControlSetQuickPrint::PrepareProfileListView() {}
void CControlSetQuickPrint::RefillProfileList() {}
void CControlSetQuickPrint::UpdateSelectionState() {}
void CControlSetQuickPrint::ClearListSelection() {}
void CControlSetQuickPrint::PreviewProfile() {}
void CControlSetQuickPrint::OnProfileDrag(UINT, WPARAM, LPARAM) {}
void CControlSetQuickPrint::OnApplyProfile() {}
void CControlSetQuickPrint::RunCustomiseDialog() {}
bool CControlSetQuickPrint::IsSameAsDefaults() { return true; }
bool CControlSetQuickPrint::ConfirmRestoreDefaults() { return true; }
bool CControlSetQuickPrint::RestoreDefaults() { return false; }
void CControlSetQuickPrint::CheckColorCombination() {}
INT CControlSetQuickPrint::GetColorCombinationIndex() const { return -1; }
bool CControlSetQuickPrint::SelectCustomPaperSize(DWORD) { return false; }
bool CControlSetQuickPrint::GetSourceRecords(CommonRecordEntry**, INT*) { return false; }
bool CControlSetQuickPrint::MakeCustomPaperHead() { return false; }

void CControlSetQuickPrint::InvalidateTileRect(int nSlot, bool bErase) {
  HWND hPage = GetPageWindow();
  if (!hPage || nSlot < 0 || nSlot >= kSlots) return;
  InvalidateRect(hPage, &m_items.PictureRect(nSlot), bErase ? TRUE : FALSE);
}

void CControlSetQuickPrint::OnInitPage(HWND) {}
void CControlSetQuickPrint::OnDestroyPage(HWND) {}
INT_PTR CControlSetQuickPrint::OnPageMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return CAPIMainControlSet::OnPageMessage(hWnd, uMsg, wParam, lParam);
}

bool CControlSetQuickPrint::FetchSettings(CApiPrinterData*) { return false; }
bool CControlSetQuickPrint::HasWritePermission() {
  CApiPrinterData* pd = GetPrinterData();
  return pd && pd->HasWritePermission();
}
bool CControlSetQuickPrint::IsLockInForce(int) const { return false; }
DWORD CControlSetQuickPrint::ModelWord(size_t) const { return 0; }
WORD CControlSetQuickPrint::SheetState() { return static_cast<WORD>(GetState()); }
