// CAppProfileDlg: the modal list of the application bindings (an
// application's executable printing with a stored profile), read from the
// printer's data or the user's store, kept in application-name order, at
// most 25, and written back only when the list is closed with OK.
//
// While the setup locks the list and an ID-tracking password is stored, a
// lock icon (control 5204, with a tip) offers the password; the right one
// lifts the setup's locks held by the printer data (the record is not
// written back) and the list is read again, editable.
#pragma once

#include <vector>

#include "framework/profile_api.h"
#include "framework/ui/base_dlg.h"
#include "platform/commctrl_tooltip.h"
#include "platform/types.h"

class CApiCtrlSetCollection;
struct PDMAIN;

// Templates: left to right, and right to left (languages 1, 13, 41).
inline constexpr UINT kAppProfileListTemplate = 393;
inline constexpr UINT kAppProfileListTemplateRtl = 11194;

class CAppProfileDlg : public BaseDlg {
 public:
  CAppProfileDlg();
  ~CAppProfileDlg() override;

  // Runs the list over hParent; IDOK after OK (the bindings written), 0
  // after Cancel, -1 when the dialog could not be made.
  INT DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pOwner, HANDLE hPrinter);
  static INT_PTR DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

  const std::vector<ProfileAppLink>& GetBindings() const { return m_links; }
  bool IsReadOnly() const { return m_bReadOnly; }

  // The lock icon while it is offered (null otherwise).
  HWND GetLockIcon() const { return m_hLock; }
  // The printer value holds a password (its deciphered text is not empty);
  // noted as the dialog's password-stored state.
  bool HasStoredPassword(LPCSTR pszValueName);
  // The tip's label operations. The mnemonic mark by the language: for 1,
  // 13, 17, 18, 41, 192 and 193 the first "(&X)" group goes; otherwise the
  // first "&&" becomes "&", or else the first "&" not followed by a space
  // goes. The text holds at most 260 characters.
  static void StripMnemonic(LPWSTR pszText, WORD wLanguage);
  void StripMnemonic(LPWSTR pszText) const { StripMnemonic(pszText, m_wLanguage); }
  // Where the icon moves for a language (pixels, added once at set-up).
  static POINT LockIconOffset(WORD wLanguage);

 private:
  template <typename Dialog>
  friend INT_PTR DispatchToDialog(Dialog*, HWND, UINT, WPARAM, LPARAM);
  INT_PTR OnMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void OnInitDialog(HWND hWnd);
  // Whether the store holds profiles (the bindings name them).
  bool HasProfiles(bool bPrinterData);
  void FillList();
  void EnableAdd();
  void DeleteSelected();
  // Add and Edit: the binding editor on the list, then the rows again.
  void RunEditor(bool bEdit);
  bool ProfileLocked() const;
  bool ListLocked() const;
  // Step 4 of the set-up: the store of the bindings, whether they may be
  // changed here, the bindings read. False when the store holds no
  // profile. bReload: after an unlock (a client keeping its own profiles
  // gets OK and the plain note back).
  bool ChooseStoreAndLoad(bool bReload);
  void SetEditDeleteFromSelection();

  // The lock icon.
  void SetUpLockIcon();
  void PlaceLockIcon();
  static LRESULT LockIconProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  // WM_PAINT of the dialog: the lock picture (2620) in the place of the
  // active icon.
  void OnPaint(HDC hdc);
  // The "PNGS" picture uPicture of the dialog's module at control nCtrlId's
  // top left (bCentre: centred, at least 1 pixel in, at most 7 down); false
  // when the picture cannot be loaded.
  bool DrawPngInDlgItem(HWND hDlg, HDC hdc, UINT uPicture, INT nCtrlId, bool bCentre);
  void ShowToolTip(UINT uStringId, INT nCtrlId);
  // After every command: the icon's click asks for the password.
  BOOL OnLockClicked(LPARAM lParam);
  void ReloadBindings();

  static CAppProfileDlg* s_pCurrent;
  static WNDPROC s_pfnLockProc;
  RECT m_rcLock{};
  HWND m_hTip = nullptr;
  TTTOOLINFOW m_tool{};
  WCHAR m_szTip[kResStringChars + 1] = {};
  bool m_bPasswordStored = false;
  bool m_bNotExplorer = false;
  HWND m_hLock = nullptr;
  PDMAIN* m_pMain = nullptr;
  HANDLE m_hPrinter = nullptr;
  HWND m_hList = nullptr;
  HFONT m_hListFont = nullptr;
  std::vector<ProfileAppLink> m_links;
  bool m_bUserStore = false;
  bool m_bReadOnly = false;
  bool m_bColumns = false;
  INT m_nResult = 0;
};
