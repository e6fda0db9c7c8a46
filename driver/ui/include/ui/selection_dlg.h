// The printer selection: the modal dialog in which the user of a
// universal-driver printer picks the device the printer uses. A page list
// of four pictures on one side (Recently Used, Search Printer, Favorites,
// Options) and the page shown over the frame 1044; on OK the page shown
// applies its choice as the dialog closes. The window reaches its object
// through its own window data.
#pragma once

#include <memory>

#include "framework/autoconfig.h"
#include "platform/commctrl_imagelist.h"
#include "platform/types.h"
#include "platform/winuser.h"

class CApiPrinterData;

namespace zv::selection {

class CSearchPrinterPage;
class CRecentPrinterPage;
class COptionsPage;
class CFavoritePrinterPage;

inline constexpr int kIdPageList = 1083;
inline constexpr int kIdLogo = 1942;
inline constexpr int kIdAbout = 3;

enum SelectionPage : int { kPageRecent = 0, kPageSearch = 1, kPageFavorites = 2, kPageOptions = 3 };

class CPrinterSelectionDlg {
 public:
  CPrinterSelectionDlg();
  ~CPrinterSelectionDlg();
  CPrinterSelectionDlg(const CPrinterSelectionDlg&) = delete;
  CPrinterSelectionDlg& operator=(const CPrinterSelectionDlg&) = delete;

  // 1144 (right-to-left) for Arabic (1) and Hebrew (13), else 829 from
  // Windows Vista on and 835 before.
  static INT ChooseTemplate(WORD wLanguage, bool bVistaOrLater, bool* pbRightToLeft = nullptr);

  // Runs the dialog, owned by hOwner; nKind 1 printer properties, 2
  // printing preferences. 1 after OK, 0 after Cancel (-1 when the dialog
  // could not be made).
  INT_PTR Run(HWND hOwner, HINSTANCE hModule, CApiPrinterData* pData, int nKind);

  HWND Window() const { return m_hWnd; }
  int CurrentPage() const { return m_nCurrentPage; }
  bool IsRightToLeft() const { return m_bRightToLeft; }
  CSearchPrinterPage* SearchPage() const { return m_pSearch.get(); }
  CRecentPrinterPage* RecentPage() const { return m_pRecent.get(); }
  COptionsPage* OptionsPage() const { return m_pOptions.get(); }
  CFavoritePrinterPage* FavoritesPage() const { return m_pFavorites.get(); }
  // Shows page nIndex (0 to 3) and hides the others.
  void SwitchPage(int nIndex);
  // The help kind of a point of the dialog (screen coordinates) and the
  // control it comes from: a page-list item's page, 5 for the logo and the
  // About button, -1 for none.
  int HelpKindAt(POINT ptScreen, int nControlId) const;

 private:
  static INT_PTR DlgProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void OnInitDialog();
  bool SetupPageList();
  void OnCommand(int nId);
  void OnNotify(const NMHDR* pHdr);
  void OnDestroy();
  void OnPaint();
  void ShowAbout();
  void ReadSnmp();
  std::u16string String(UINT id) const;

  HWND m_hWnd = nullptr;
  HWND m_hOwner = nullptr;
  HWND m_hPageList = nullptr;
  HWND m_hTip = nullptr;
  HINSTANCE m_hModule = nullptr;
  CApiPrinterData* m_pData = nullptr;
  std::unique_ptr<CSearchPrinterPage> m_pSearch;
  std::unique_ptr<CRecentPrinterPage> m_pRecent;
  std::unique_ptr<COptionsPage> m_pOptions;
  std::unique_ptr<CFavoritePrinterPage> m_pFavorites;
  SnmpSettings m_snmp{};
  int m_nKind = 1;
  bool m_bOk = false;
  WORD m_wLanguage = 9;
  bool m_bRightToLeft = false;
  bool m_bOem = false;
  bool m_bInitialised = false;
  int m_nCurrentPage = kPageRecent;
  HIMAGELIST m_hImages = nullptr;
  HFONT m_hFont = nullptr;
  HBITMAP m_hLogo = nullptr;
  RECT m_rcLogo{};
};

}  // namespace zv::selection
