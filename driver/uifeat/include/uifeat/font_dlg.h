// FontDlg: the font dialog of the Imaging page. The user picks how the
// document's TrueType fonts print (outline or bitmap download, device-font
// substitution, the PostScript class's own download) and whether device
// fonts are used; a button opens the font substitution table. The model's
// TrueType default is applied once per DEVMODE; OK writes dmTTOption and the
// device-fonts-off flag.
#pragma once

#include "framework/pdmain.h"
#include "framework/ui/base_dlg.h"
#include "platform/types.h"
#include "platform/winuser.h"

class CPanelDlg;

namespace zv::uifeat::fontdlg {

inline constexpr UINT kTemplate = 1159, kTemplateRtl = 1160;
inline constexpr DWORD kHelpContext = 1159;
inline constexpr INT kTitle = 1835, kOutline = 1041, kPdlDownload = 1044, kBitmap = 1042, kSubstitute = 1043,
                     kTable = 3015, kDeviceFontsOff = 1836, kBottomLine = 4125;
inline constexpr SHORT kOptionPdlDownload = 257;
// pdMain dwFlags: bit 18 device fonts off, bit 31 the model's TrueType
// default applied to this DEVMODE.
inline constexpr DWORD kDeviceFontsOffFlag = 1u << 18, kFontDefaultApplied = 1u << 31;

// How the option group's title is fitted for a language: kFit with a
// margin, or kWiden by the estimated text width plus an adjustment.
struct TitleRule {
  enum Kind { kFit, kWiden } kind;
  INT value;
};
TitleRule TitleRuleOf(WORD wPrimaryLanguage);
// The widening of the title: the estimated width scaled by the OK button's
// width over 75, plus the adjustment, cut toward zero.
INT TitleWidening(INT nEstimatedWidth, INT nOkWidth, INT nAdjustment);

}  // namespace zv::uifeat::fontdlg

class FontDlg : public BaseDlg {
 public:
  FontDlg();
  ~FontDlg() override;

  // 1 after OK, 0 after Cancel, -1 when the dialog cannot be made.
  INT_PTR DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CPanelDlg* pPanel);
  UINT GetTemplateId();

  SHORT CurrentOption() const { return m_nOption; }
  bool DeviceFontsOff() const { return m_bState; }
  bool Forced() const { return m_bForced; }

 private:
  static INT_PTR DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  BOOL OnInitDialog(HWND hDlg);
  void OnCommand(WPARAM wParam);
  void OnDestroy();
  void FitTitle(WORD wLanguage);
  void ApplyModelDefault();
  void SyncFontOptions();
  void SyncSetupLanguage();
  void EnsureFontSubTable();
  void OpenFontTableDlg();
  void WriteState();
  void RefreshPanel();
  bool HasPermission() const;
  bool IsClient() const;
  bool GdiMode() const;
  WORD EffectiveLanguage() const;
  PDMAIN* Main() const { return static_cast<PDMAIN*>(m_pData); }

  INT m_nResult = 0;
  WCHAR m_szCaption[kResStringChars] = {};
  bool m_bFarEastFlag = false;
  SHORT m_nOption = 0;
  bool m_bState = false;
  bool m_bForced = false;
  CPanelDlg* m_pPanel = nullptr;
};
