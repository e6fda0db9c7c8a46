// The printer selection's host dialog.
#include "ui/selection_dlg.h"

#include <iterator>

#include "framework/context_help.h"
#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/printer_data_api.h"
#include "framework/transparent_bitmap.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/ui_language.h"
#include "platform/commctrl.h"
#include "platform/commctrl_listview.h"
#include "platform/commctrl_tooltip.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/winuser_dialog.h"
#include "selection_support.h"
#include "ui/about_dlg.h"
#include "ui/favorites_page.h"
#include "ui/options_page.h"
#include "ui/recent_page.h"
#include "ui/search_page.h"

namespace zv::selection {

namespace {

struct PageItem {
  UINT uPicture;
  UINT uTip;
  int nHelpKind;
};
constexpr PageItem kItems[4] = {{158, 8473, HelpKindRecentlyUsed},
                                {160, 8474, HelpKindSearchPrinter},
                                {156, 8475, HelpKindFavorites},
                                {157, 8476, HelpKindOptions}};

}  // namespace

CPrinterSelectionDlg::CPrinterSelectionDlg() = default;

CPrinterSelectionDlg::~CPrinterSelectionDlg() {
  m_pRecent.reset();
  m_pOptions.reset();
  m_pFavorites.reset();
  m_pSearch.reset();
  if (m_hImages) ImageList_Destroy(m_hImages);
  if (m_hFont) DeleteObject(m_hFont);
  if (m_hLogo) DeleteObject(m_hLogo);
  zv::autoconfig::WipeSnmpSettings(&m_snmp);
}

INT CPrinterSelectionDlg::ChooseTemplate(WORD wLanguage, bool bVistaOrLater, bool* pbRightToLeft) {
  const BYTE bPrimary = LOBYTE(wLanguage);
  const bool bRtl = bPrimary == 1 || bPrimary == 13;
  if (pbRightToLeft) *pbRightToLeft = bRtl;
  if (bRtl) return 1144;
  return bVistaOrLater ? 829 : 835;
}

std::u16string CPrinterSelectionDlg::String(UINT id) const {
  WCHAR sz[400] = {};
  if (m_pData) m_pData->GetString(id, sz, 400, nullptr, 0);
  return std::u16string(sz, zv::StrLenN(sz, 400));
}

INT_PTR CPrinterSelectionDlg::Run(HWND hOwner, HINSTANCE hModule, CApiPrinterData* pData, int nKind) {
  m_hOwner = hOwner;
  m_hModule = hModule;
  m_pData = pData;
  m_nKind = nKind;
  m_wLanguage = SelectionLanguage(pData);
  const INT nTemplate = ChooseTemplate(m_wLanguage, zv::ui::IsWinVistaOrLater(), &m_bRightToLeft);
  // Owned by the sheet's window, so the selection stays above it.
  return DialogBoxParamW(hModule, MAKEINTRESOURCEW(nTemplate), hOwner, &CPrinterSelectionDlg::DlgProc,
                         reinterpret_cast<LPARAM>(this));
}

void CPrinterSelectionDlg::ReadSnmp() {
  zv::autoconfig::WipeSnmpSettings(&m_snmp);
  m_snmp = SnmpSettings{};
  zv::StrCopy(m_snmp.szReadCommunityW, 260, std::u16string_view(zv::autoconfig::kDefaultPortCommunity));
  zv::StrCopy(m_snmp.szWriteCommunityW, 260, std::u16string_view(zv::autoconfig::kDefaultPortCommunity));
  if (!m_pData) return;
  zv::autoconfig::ReadSnmpCommunities(m_pData, &m_snmp);
  zv::autoconfig::ReadSnmpV3Settings(m_pData, &m_snmp);
}

INT_PTR CPrinterSelectionDlg::DlgProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_INITDIALOG) {
    auto* self = reinterpret_cast<CPrinterSelectionDlg*>(lParam);
    SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
    self->m_hWnd = hWnd;
    self->OnInitDialog();
    return TRUE;
  }
  auto* self = reinterpret_cast<CPrinterSelectionDlg*>(GetWindowLongPtrW(hWnd, DWLP_USER));
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) self->OnCommand(LOWORD(wParam));
      return TRUE;
    case WM_NOTIFY:
      self->OnNotify(reinterpret_cast<const NMHDR*>(lParam));
      return TRUE;
    case WM_PAINT:
      self->OnPaint();
      return TRUE;
    case WM_LBUTTONUP: {
      const POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      const RECT& r = self->m_rcLogo;
      if (!self->m_bOem && pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom) self->ShowAbout();
      return TRUE;
    }
    case WM_HELP: {
      const auto* pInfo = reinterpret_cast<const HELPINFO*>(lParam);
      if (!pInfo) return TRUE;
      const int nKind = self->HelpKindAt(pInfo->MousePos, pInfo->iCtrlId);
      if (nKind >= 0) {
        CContextHelp help(self->m_pData, self->m_bOem, self->m_wLanguage);
        help.ShowHelp(hWnd, pInfo->iCtrlId, nKind);
      }
      return TRUE;
    }
    case WM_DESTROY:
      self->OnDestroy();
      SetWindowLongPtrW(hWnd, DWLP_USER, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

void CPrinterSelectionDlg::OnInitDialog() {
  // Texts and the dialog font.
  zv::ui::DialogFontDesc desc{};
  zv::ui::GetDialogFont(m_wLanguage, zv::ui::IsWinVistaOrLater(), &desc);
  if (!m_bRightToLeft) m_hFont = zv::ui::CreateFontFromDesc(desc);
  const std::pair<int, UINT> texts[] = {{IDOK, 915}, {IDCANCEL, 916}, {kIdAbout, 6010}};
  for (const auto& [id, uString] : texts) {
    HWND h = GetDlgItem(m_hWnd, id);
    if (!h) continue;
    if (m_hFont) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
    SetWindowTextW(h, String(uString).c_str());
  }
  ReadSnmp();
  m_bOem = m_pData && ::ModelHeader(m_pData->GetModelHeader()).Has(model_header::kSecondHelpSeries);

  HCURSOR hOld = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  m_pFavorites = std::make_unique<CFavoritePrinterPage>();
  m_pFavorites->Create(m_hWnd, m_hModule, m_pData);
  m_pSearch = std::make_unique<CSearchPrinterPage>();
  m_pSearch->CreatePage(m_hWnd, m_hModule, m_pData, m_nKind, m_pFavorites.get());
  m_pRecent = std::make_unique<CRecentPrinterPage>();
  m_pRecent->CreatePage(m_hWnd, m_hModule, m_pData, m_nKind, m_pFavorites.get());
  m_pOptions = std::make_unique<COptionsPage>();
  m_pOptions->Create(m_hWnd, m_hModule, m_pData, m_nKind);
  SetCursor(hOld);

  if (!SetupPageList()) {
    DebugPrint("CPrinterSelectionDlg: the page list could not be set up\n");
    return;
  }
  static constexpr ButtonTip kListTip[] = {{kIdPageList, 8474}};
  m_hTip = CreateButtonTips(m_hWnd, m_pData, kListTip, 1);
  SetFocus(m_hPageList);
  m_bInitialised = true;
  const int nFirst = m_pRecent->HasRecentList() ? kPageRecent : kPageSearch;
  LVITEMW state{};
  state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(m_hPageList, LVM_SETITEMSTATE, nFirst, reinterpret_cast<LPARAM>(&state));
  SwitchPage(nFirst);
  SetWindowTextW(m_hWnd, String(8410).c_str());
  HWND hAbout = GetDlgItem(m_hWnd, kIdAbout);
  if (m_bOem) {
    EnableWindow(hAbout, TRUE);
    ShowWindow(hAbout, SW_SHOW);
    // With the focus on it, Enter opens About.
    HandleButtonKeys(m_hWnd, kIdAbout, true);
  } else {
    EnableWindow(hAbout, FALSE);
    m_hLogo = zv::ui::LoadPngAsBitmap(m_hModule, 150);
  }
  zv::ui::GetDlgItemClientRect(m_hWnd, kIdLogo, &m_rcLogo);
  if (m_pData) zv::ui::AdjustDialogLayout(m_hWnd, 829, m_pData);
}

bool CPrinterSelectionDlg::SetupPageList() {
  m_hPageList = GetDlgItem(m_hWnd, kIdPageList);
  if (!m_hPageList) return false;
  std::u16string title = String(8406);
  LVCOLUMNW col{};
  col.mask = LVCF_WIDTH | LVCF_TEXT;
  col.cx = 71;
  col.pszText = title.data();
  if (SendMessageW(m_hPageList, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col)) == -1) return false;
  m_hImages = ImageList_Create(39, 60, ILC_COLOR24 | ILC_MASK, 1, 4);
  if (!m_hImages) return false;
  for (const PageItem& item : kItems) {
    HBITMAP hBitmap = zv::ui::LoadPngAsBitmap(m_hModule, item.uPicture);
    if (!hBitmap && item.uPicture == 158) return false;
    HBITMAP hMask = hBitmap ? zv::ui::CreateMaskFromCorner(hBitmap) : nullptr;
    ImageList_Add(m_hImages, hBitmap, hMask);
    if (hBitmap) DeleteObject(hBitmap);
    if (hMask) DeleteObject(hMask);
  }
  SendMessageW(m_hPageList, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(m_hImages));
  for (int i = 0; i < 4; ++i) {
    LVITEMW item{};
    item.mask = LVIF_IMAGE | LVIF_TEXT;
    item.iItem = i;
    item.iImage = i;
    item.pszText = const_cast<LPWSTR>(u"");
    SendMessageW(m_hPageList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  SendMessageW(m_hPageList, LVM_SETICONSPACING, 0, MAKELPARAM(70, 60));
  return true;
}

void CPrinterSelectionDlg::SwitchPage(int nIndex) {
  if (!m_bInitialised) return;
  ReadSnmp();
  const bool bAll = m_pOptions && m_pOptions->GetSearchOption() == 1;
  auto hideAll = [&](int except) {
    if (except != kPageSearch) m_pSearch->HidePage();
    if (except != kPageRecent) m_pRecent->HidePage();
    if (except != kPageOptions) m_pOptions->Hide();
    if (except != kPageFavorites) m_pFavorites->HidePage();
  };
  switch (nIndex) {
    case kPageRecent:
      m_nCurrentPage = nIndex;
      hideAll(nIndex);
      m_pRecent->ShowPage(m_snmp);
      break;
    case kPageSearch:
      m_nCurrentPage = nIndex;
      hideAll(nIndex);
      m_pSearch->ShowPage(bAll, m_snmp);
      break;
    case kPageFavorites:
      m_nCurrentPage = nIndex;
      hideAll(nIndex);
      m_pFavorites->ShowPage(m_snmp);
      break;
    case kPageOptions:
      m_nCurrentPage = nIndex;
      hideAll(nIndex);
      m_pOptions->Show();
      break;
    default:
      hideAll(-1);
      break;
  }
}

void CPrinterSelectionDlg::OnNotify(const NMHDR* pHdr) {
  if (!pHdr || pHdr->idFrom != static_cast<UINT_PTR>(kIdPageList) || pHdr->code != LVN_ITEMCHANGED) return;
  // A page-list item that becomes selected brings its page.
  const auto* pList = reinterpret_cast<const NMLISTVIEW*>(pHdr);
  if ((pList->uChanged & LVIF_STATE) && (pList->uNewState & LVIS_SELECTED) && !(pList->uOldState & LVIS_SELECTED))
    SwitchPage(pList->iItem);
  InvalidateRect(m_hPageList, nullptr, FALSE);
}

int CPrinterSelectionDlg::HelpKindAt(POINT ptScreen, int nControlId) const {
  if (m_hPageList) {
    POINT pt = ptScreen;
    ScreenToClient(m_hPageList, &pt);
    RECT rcList{};
    GetClientRect(m_hPageList, &rcList);
    if (pt.x >= rcList.left && pt.x < rcList.right) {
      for (int i = 0; i < 4; ++i) {
        RECT rc{};
        rc.left = LVIR_BOUNDS;
        if (SendMessageW(m_hPageList, LVM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&rc)) && pt.y <= rc.bottom &&
            pt.y >= rcList.top)
          return kItems[i].nHelpKind;
      }
    }
  }
  if (nControlId == kIdLogo || nControlId == kIdAbout) return HelpKindAbout;
  return -1;
}

void CPrinterSelectionDlg::OnCommand(int nId) {
  if (nId == IDOK || nId == IDCANCEL) {
    if (m_pSearch) m_pSearch->StopSearch();
    HCURSOR hOld = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    if (m_pFavorites) m_pFavorites->SaveFavorites();
    SetCursor(hOld);
    if (nId == IDOK) {
      if (m_nCurrentPage == kPageSearch && m_pSearch && !m_pSearch->ValidateEntry()) return;
      if (m_nCurrentPage == kPageSearch && m_pRecent) m_pRecent->FreeRecentList();
    }
    m_bOk = nId == IDOK;
    EndDialog(m_hWnd, m_bOk ? 1 : 0);
    return;
  }
  if (nId == kIdAbout) ShowAbout();
}

void CPrinterSelectionDlg::OnDestroy() {
  if (m_bOk) {
    if (m_nCurrentPage == kPageRecent && m_pRecent)
      m_pRecent->Apply();
    else if (m_nCurrentPage == kPageSearch && m_pSearch)
      m_pSearch->Apply();
    else if (m_nCurrentPage == kPageFavorites && m_pFavorites)
      m_pFavorites->Apply();
  }
  // The pages go with this window.
  if (m_pRecent) m_pRecent->Destroy();
  if (m_pOptions) m_pOptions->Destroy();
  if (m_pFavorites) m_pFavorites->Destroy();
  if (m_pSearch) m_pSearch->Destroy();
}

void CPrinterSelectionDlg::OnPaint() {
  PAINTSTRUCT ps{};
  HDC hdc = BeginPaint(m_hWnd, &ps);
  if (hdc && m_hLogo && !m_bOem) {
    CTransparentBitmap logo;
    if (logo.CreateFromBitmap(m_hLogo)) logo.Draw(hdc, POINT{m_rcLogo.left, m_rcLogo.top});
  }
  EndPaint(m_hWnd, &ps);
}

void CPrinterSelectionDlg::ShowAbout() {
  CUPDAboutDlg about;
  about.Run(m_hWnd, m_hModule, m_pData);
}

}  // namespace zv::selection
