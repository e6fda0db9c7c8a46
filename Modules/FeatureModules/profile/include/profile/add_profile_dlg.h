// CAddProfileDlg: the modal dialog in which the user names a printing
// profile, describes it and picks its icon and the icon's colour; below
// these it lists the settings the profile stores. In view mode (pdMain
// +4653 set) it shows only that list.
#pragma once

#include <memory>

#include "framework/profile_api.h"
#include "framework/ui/base_dlg.h"
#include "platform/types.h"

class CApiCtrlSetCollection;
class CDisplayProfile;
class CProfilLinkFromToReg;
struct PDMAIN;

// Templates: left to right, and right to left (languages 1, 13, 41).
inline constexpr UINT kAddProfileTemplate = 11147;
inline constexpr UINT kAddProfileTemplateRtl = 11148;
// The first of the 45 icons ("PNGS").
inline constexpr UINT kFirstProfileIcon = 50813;
inline constexpr INT kProfileIconCount = 45;
inline constexpr INT kProfileColourCount = 17;
// The printer value of the colour chooser's 16 custom colours (64 bytes).
inline constexpr char kProfileCustomColorValue[] = "ProfileCustomColor";

// The colour entries: name string and colour (COLORREF); entry 16 is the
// custom one.
struct ProfileColourEntry {
  UINT uName;
  DWORD rgb;
};
extern const ProfileColourEntry kProfileColours[kProfileColourCount];

// The template of a UI language (after the setup's override).
UINT AddProfileTemplateFor(WORD wLanguage);

class CAddProfileDlg : public BaseDlg {
 public:
  CAddProfileDlg();
  ~CAddProfileDlg() override;

  // Runs the dialog over hParent on the caller's record (a node copy; all
  // zero for a new profile). 1 after OK (the record then holds the name,
  // description, icon and colour), 0 after Cancel, -1 when the dialog
  // could not be made.
  INT DoModal(HWND hParent, PDMAIN* pMain, DEVMODEW* pDevMode, CApiCtrlSetCollection* pOwner,
              ProfileListNode* pRecord, INT nCodePage, CProfilLinkFromToReg* pStore, ProfileListNode* pShown,
              INT nShownRegNum);
  UINT GetTemplateId();
  static INT_PTR DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

  // What the dialog holds (for its callers' checks).
  INT GetIconIndex() const { return m_nIcon; }
  DWORD GetCurrentColour() const { return m_rgbCurrent; }
  bool IsViewMode() const;

 private:
  template <typename Dialog>
  friend INT_PTR DispatchToDialog(Dialog*, HWND, UINT, WPARAM, LPARAM);
  INT_PTR OnMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void OnInitDialog(HWND hWnd);
  void FillColours(HWND hWnd);
  void CheckName(HWND hWnd);
  void ChooseCustomColour(HWND hWnd);
  void OnOk(HWND hWnd);
  void DrawItem(const DRAWITEMSTRUCT* pDraw);
  // Picture n of the icons (null when it cannot be loaded).
  HBITMAP LoadIcon(INT n) const;

  static CAddProfileDlg* s_pCurrent;
  PDMAIN* m_pMain = nullptr;
  DEVMODEW* m_pHeldDevMode = nullptr;
  bool m_bAccepted = false;
  ProfileListNode* m_pRecord = nullptr;
  CProfilLinkFromToReg* m_pStore = nullptr;
  char m_szName[32] = {};
  char m_szDescription[512] = {};
  INT m_nIcon = 0;
  DWORD m_colours[kProfileColourCount] = {};
  DWORD m_rgbCurrent = 0;
  DWORD m_custom[16] = {};
  ProfileListNode* m_pShown = nullptr;
  INT m_nShownRegNum = 0;
  SIZE m_iconSize{42, 44};
  std::unique_ptr<CDisplayProfile> m_pViewer;
};
