// CControlSetRender: the Render tab's page, its lists and switches, and the
// render-module choice it stores into the printer's setup record.
#include "render/render_tab.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/module_record.h"
#include "framework/printer_data_api.h"
#include "framework/ui_manager_api.h"
#include "platform/strings.h"
#include "platform/winuser.h"
#include "uifeat/color_correct_setting_dlg.h"
#include "uifeat/main_control_sets.h"
#include "uifeat/main_tabs.h"

using namespace render;

namespace {

// The page's texts (strings 70 to 77); the colour correction button keeps
// its template text.
constexpr TabTextEntry kTexts[] = {
    {1047, 70}, {1048, 71}, {1049, 72}, {kMemoryLabel, 73}, {kTextLabel, 74},
    {kFirstSwitch, 75}, {kSecondSwitch, 76}, {kModuleLabel, 77},
};

// Counted in WCHARs, with the terminator included: at most 399 characters of a module's name reach
// the list.
constexpr INT kNameChars = 400;

}  // namespace

CControlSetRender::CControlSetRender() : CAPIMainControlSet(kTabIdRender, 0, 0, kTemplate) {
  SetPageOrder(kRenderPageOrder);
  SetDefaultExtent(240, 150);
  // The sizes are in bytes and double from entry to entry. 0x40000 is 262144, which FillMemoryList
  // shows as "256 K", and the next entry becomes "512 K".
  DWORD size = 0x40000;
  for (DWORD& s : m_aMemorySizes) {
    s = size;
    size <<= 1;
  }
}

CControlSetRender::~CControlSetRender() {
  // The window may already be gone, since Windows destroys child windows along with their parent,
  // so the handle is checked first.
  if (HWND h = GetPageWindow(); h && IsWindow(h)) DestroyWindow(h);
}

void CControlSetRender::GetSize(SIZE* pSize) {
  CAPIMainControlSet::GetSize(pSize);
  if (pSize) m_size = *pSize;
}

bool CControlSetRender::Show(HWND hParent) {
  return ShowSetUpPage(hParent, [this] { return InitPage(); });
}

bool CControlSetRender::DeActivate(UINT) {
  // Until InitPage has succeeded, the setup record and the lists are not ready, so nothing is
  // stored.
  if (!m_bInitialized) return false;
  if (CApiPrinterData* pd = GetPrinterData()) pd->SavePrinterSetup();
  if (m_pdMainData) StoreRenderModule();
  return true;
}

void CControlSetRender::DevModeChanged(CApiPrinterData* pPrinterData) {
  CAPIMainControlSet::DevModeChanged(pPrinterData);
  // A null argument falls back to the tab's own printer data. With neither, m_pdMainData becomes
  // null and DeActivate skips storing the module.
  CApiPrinterData* pd = pPrinterData ? pPrinterData : GetPrinterData();
  m_pdMainData = pd ? reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData()) : nullptr;
}

bool CControlSetRender::InitPage() {
  // A second run would add the memory sizes again, because FillMemoryList does not empty its list
  // first.
  if (m_bInitialized) return true;
  HWND hPage = GetPageWindow();
  CApiPrinterData* pd = GetPrinterData();
  if (!hPage || !pd) return false;
  // 1.
  LoadDlgStrings(hPage, kTexts, static_cast<INT>(std::size(kTexts)));
  // 2.
  m_pdMainData = reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData());
  m_pPrinterSetupRecord = pd->GetPrinterSetup();
  // Leaving here keeps m_bInitialized unset, so a later call can try again and DeActivate stores
  // nothing meanwhile.
  if (!m_pdMainData || !m_pPrinterSetupRecord) return false;
  // 3.
  const DWORD flags = m_pPrinterSetupRecord->dwRasterFlags;
  CheckDlgButton(hPage, kFirstSwitch, (flags & kFirstSwitchBit) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(hPage, kSecondSwitch, (flags & kSecondSwitchBit) ? BST_CHECKED : BST_UNCHECKED);
  if (!(flags & kSecondSwitchBit)) EnableWindow(GetDlgItem(hPage, kTextEdit), FALSE);
  // 4.
  FillMemoryList();
  SendDlgItemMessageW(hPage, kMemoryList, CB_SETCURSEL, 0, 0);
  // 5.
  FillRenderModuleList();
  // The choice is found through the entries' item data, so the list has to be filled before this.
  SelectRenderModule();
  // 6.
  ShowRenderControls((flags & kShowControls) != 0);
  // 7.
  m_bInitialized = 1;
  return true;
}

INT_PTR CControlSetRender::OnPageMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  (void)hWnd;
  (void)lParam;
  if (uMsg == WM_COMMAND) OnCommand(wParam);
  return 0;
}

void CControlSetRender::OnCommand(WPARAM wParam) {
  HWND hPage = GetPageWindow();
  if (!m_pPrinterSetupRecord || !hPage) return;
  // A reference into the setup record: the switches below change the record at once, not when the
  // page is left.
  DWORD& flags = m_pPrinterSetupRecord->dwRasterFlags;
  switch (LOWORD(wParam)) {
    case kFirstSwitch:
      // The bit is flipped without reading the check box. The two agree because InitPage set the
      // box from this same bit.
      flags ^= kFirstSwitchBit;
      return;
    case kSecondSwitch:
      flags ^= kSecondSwitchBit;
      EnableWindow(GetDlgItem(hPage, kTextEdit), (flags & kSecondSwitchBit) ? TRUE : FALSE);
      return;
    case kCorrectionButton:
      OpenColorCorrection();
      return;
    case kTextEdit:
      // The text is taken over when the field loses focus, not at each keystroke.
      if (HIWORD(wParam) == EN_KILLFOCUS) {
        // The field holds 39 characters and the terminator; the narrow text
        // is the setup's own.
        char text[kTextBytes] = {};
        GetDlgItemTextA(hPage, kTextEdit, text, static_cast<INT>(kTextBytes));
        text[kTextBytes - 1] = '\0';
        // Clearing the whole field first removes the tail of a longer earlier text and supplies
        // the terminator, which strlen leaves out of the copy. "AB" stored over "ABCD" leaves "AB"
        // followed by zeros.
        std::memset(m_pPrinterSetupRecord->abPdlSettings52, 0, kTextBytes);
        std::memcpy(m_pPrinterSetupRecord->abPdlSettings52, text, std::strlen(text));
      }
      return;
    default:
      return;
  }
}

void CControlSetRender::OpenColorCorrection() {
  CColorCorrectSettingDlg dlg;
  dlg.DoModal(GetPageWindow(), m_pdMainData, GetUIManager());
}

void CControlSetRender::FillMemoryList() {
  HWND hList = GetDlgItem(GetPageWindow(), kMemoryList);
  if (!hList) return;
  for (INT i = 0; i < m_nMemorySizes; ++i) {
    const std::u16string text = zv::Utf8ToUtf16(std::to_string(m_aMemorySizes[i] / 1024) + " K");
    SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
}

void CControlSetRender::FillRenderModuleList() {
  HWND hList = GetDlgItem(GetPageWindow(), kModuleList);
  CApiPrinterData* pd = GetPrinterData();
  if (!hList || !pd) return;
  SendMessageW(hList, CB_RESETCONTENT, 0, 0);
  INT nFound = 0;
  // Records are probed as Render1, Render2 and so on until one is missing, so a gap ends the list:
  // with Render1, Render2 and Render4 present, only two entries appear.
  for (INT n = 1;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "Render%d", n);
    ModuleRecord record{};
    if (!pd->GetModuleRegistryEntry(name, &record)) break;
    WCHAR text[kNameChars] = {};
    // A module whose name cannot be loaded still gets an entry, with empty text, so its number
    // stays selectable.
    if (pd->GetString(record.dwKind, text, kNameChars, nullptr, false) < 0) text[0] = u'\0';
    text[kNameChars - 1] = u'\0';
    const LRESULT at = SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // The entry carries its record number n, the value that SelectRenderModule compares and
    // StoreRenderModule saves. The index returned by the list is used because a sorting combo box
    // may insert the text elsewhere.
    if (at >= 0) SendMessageW(hList, CB_SETITEMDATA, static_cast<WPARAM>(at), n);
    ++nFound;
  }
  ShowRenderList(nFound > 0);
}

void CControlSetRender::SelectRenderModule() {
  HWND hList = GetDlgItem(GetPageWindow(), kModuleList);
  if (!hList || !m_pPrinterSetupRecord) return;
  const LRESULT count = SendMessageW(hList, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    // With no match the loop ends without a selection. A stored 3 with only Render1 and Render2
    // listed leaves CB_GETCURSEL at CB_ERR, and StoreRenderModule then keeps the 3.
    if (SendMessageW(hList, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == m_pPrinterSetupRecord->bRenderModuleNo) {
      SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
  }
}

void CControlSetRender::StoreRenderModule() {
  HWND hList = GetDlgItem(GetPageWindow(), kModuleList);
  if (!m_pPrinterSetupRecord) return;
  // An empty list stores the list's CB_ERR as a byte (255). A stored number
  // that matches no listed record stays as it is until an entry is chosen:
  // leaving the page without a choice does not overwrite it.
  const LRESULT count = hList ? SendMessageW(hList, CB_GETCOUNT, 0, 0) : 0;
  const LRESULT at = hList ? SendMessageW(hList, CB_GETCURSEL, 0, 0) : CB_ERR;
  // A missing list control counts as an empty one, since count is then 0.
  if (count <= 0) {
    m_pPrinterSetupRecord->bRenderModuleNo = kNoModule;
  } else if (at != CB_ERR) {
    m_pPrinterSetupRecord->bRenderModuleNo =
        static_cast<BYTE>(SendMessageW(hList, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
  }
  // The wait follows every outcome above, even when the stored number did not change.
  if (auto* pSets = dynamic_cast<CMainControlSets*>(GetUIManager()))
    if (CApiUIManager* pManager = pSets->GetUIManager()) pManager->WaitBusy();
}

void CControlSetRender::Show(INT nCtrlId, bool bShow) {
  if (HWND h = GetDlgItem(GetPageWindow(), nCtrlId)) ShowWindow(h, bShow ? SW_SHOW : SW_HIDE);
}

void CControlSetRender::ShowRenderList(bool bShow) {
  for (INT id : {kModuleLabel, kModuleList}) Show(id, bShow);
}

void CControlSetRender::ShowRenderControls(bool bShow) {
  // The correction button is not in this group, and the module list has its own switch in
  // ShowRenderList, so neither depends on kShowControls.
  for (INT id : {kMemoryLabel, kTextLabel, kMemoryList, kFirstSwitch, kSecondSwitch, kTextEdit}) Show(id, bShow);
}

CApiControlSet* CreateRenderTab(CMainControlSets*) { return new CControlSetRender(); }
