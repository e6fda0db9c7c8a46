// LeanPrintDlg: the toner-saving print-mode dialog of the Imaging page. The
// user picks the LeanPrint level (off/on, or levels 2 and 3 on models with
// several levels); OK writes the level into pdMain at WM_DESTROY. The
// dialog object is bound to its window through the creation parameter, so
// one object serves one window.
#pragma once

#include "framework/pdmain.h"
#include "framework/ui/base_dlg.h"
#include "platform/types.h"
#include "platform/winuser.h"
#include "uifeat/custom_quality_entry.h"

class CPanelDlg;

namespace zv::uifeat::leanprint {

inline constexpr UINT kTemplate = 11113, kTemplateRtl = 11114;
// The right-click help shares the custom quality dialog's context.
inline constexpr DWORD kContextHelp = 1157;
inline constexpr INT kTitle = 1703, kSeparator = 4125, kPicture = 1712;
// The buttons of levels 0 to 3.
inline constexpr INT kLevelButtons[4] = {1699, 1700, 1706, 1705};
inline constexpr UINT kLevelStrings[4] = {562, 561, 1502, 1503};

// The picture of a choice: a colour device not in black and white, whether
// the level group is disabled and the level.
UINT PictureOf(bool bColourShown, bool bGroupDisabled, BYTE bLevel);

}  // namespace zv::uifeat::leanprint

class LeanPrintDlg : public BaseDlg {
 public:
  explicit LeanPrintDlg(const CustomQualityEntry& entry);
  ~LeanPrintDlg() override;

  // 1 after OK, 0 after Cancel, -1 when the dialog cannot be made.
  INT_PTR DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CPanelDlg* pPanel);
  UINT GetTemplateId();

  BYTE Level() const { return m_bLevel; }
  bool GroupDisabled() const { return m_bGroupDisabled; }
  bool SeveralLevelLayout() const { return m_bSeveralLevels; }
  UINT PictureId() const { return m_uPicture; }

 private:
  static INT_PTR DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  BOOL OnInitDialog(HWND hDlg);
  void EnableGroup(bool bEnable);
  void CheckButtons();
  void OnCommand(WPARAM wParam);
  void OnPaint(const PAINTSTRUCT* pPaint);
  void OnDestroy();
  bool ColourShown() const;
  PDMAIN* Main() const { return static_cast<PDMAIN*>(m_pData); }

  BYTE m_bLevel = 0;
  bool m_bGroupDisabled = false;
  bool m_bSeveralLevels = false;
  UINT m_uPicture = 0;
  RECT m_rcPicture{};
  bool m_bOk = false;
  bool m_bInitialised = false;
  CPanelDlg* m_pPanel = nullptr;
};
