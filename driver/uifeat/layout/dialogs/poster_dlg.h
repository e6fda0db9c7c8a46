// CAdvPosterDlg: the modal poster settings dialog of the Layout tab. It edits
// the poster block (50000): overlap on, the overlap width (shown in tenths of
// a millimetre or hundredths of an inch, typed or stepped), crop marks and
// assembly marks, and writes the block when it is destroyed after OK. The
// picture shows a tooltip.
#pragma once

#include "framework/pdmain.h"
#include "framework/private_block.h"
#include "framework/ui/base_dlg.h"
#include "platform/types.h"
#include "platform/winuser.h"
#include "layout/dialogs/layout_dialog_rules.h"

class CPanelDlg;

namespace zv::uifeat::poster {

inline constexpr UINT kTemplate = 1079, kTemplateRtl = 4203;
inline constexpr DWORD kHelpContext = 1079;
inline constexpr INT kOverlapBox = 1825, kCropMarksBox = 1826, kAssemblyMarksBox = 1827;
inline constexpr INT kOverlapEdit = 1508, kOverlapSpin = 1791, kRangeLabel = 1789, kPicture = 1964;
inline constexpr UINT kPicturePng = 50772, kPictureTip = 6220;
inline constexpr INT kMaxOverlapMm = 304, kMaxOverlapInch = 120;

// The notification a text is read for: while typing, or when the edit loses
// the focus.
inline constexpr UINT kParseChange = 0x300, kParseKillFocus = 0x200;
// Reads a typed overlap in display units (tenths of a millimetre with
// bMillimetre, else hundredths of an inch); bComma also takes "," as the
// point. 1 accepted (*pValue set), 0 refused (*pValue unchanged, or the limit
// it was clamped to), 2 incomplete (wait for more input).
INT ParseOverlapText(const char16_t* pszText, size_t cchText, UINT uKind, bool bMillimetre, bool bComma, INT nMin,
                     INT nMax, INT* pValue);
// "30.4", "0.0" (millimetres with `separator`), "1.20", "0.05" (inches),
// a leading minus for a negative value; at most 6 characters.
void FormatOverlapValue(INT nValue, bool bMillimetre, char16_t separator, char16_t (&szText)[8]);

}  // namespace zv::uifeat::poster

class CAdvPosterDlg : public BaseDlg {
 public:
  explicit CAdvPosterDlg(PosterBlock* pPosterData);
  ~CAdvPosterDlg() override;

  // 1 after OK, 0 after Cancel.
  INT_PTR DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CPanelDlg* pPanel);
  UINT GetTemplateId();

  WORD GetUnit() const { return m_wUnit; }
  HWND GetToolTipWindow() const { return m_toolTip.Window(); }

 private:
  static INT_PTR DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static LRESULT PictureProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  BOOL OnInitDialog(HWND hDlg);
  void OnCommand(WPARAM wParam);
  void OnNotify(const NMHDR* pHeader);
  void SaveSettings();
  void LoadDlgTexts();
  void InitUnit();
  void ShowOverlap();
  bool WritesDecimalComma() const;
  bool UsesDecimalComma() const;
  void EnableOverlapControls(bool bEnable);
  void UpdateProfile();
  void InvalidatePicture();
  void SubclassPicture();

  PosterBlock* m_pPosterData = nullptr;
  WCHAR m_szTitle[400] = {};
  RECT m_rcPicture{};
  DWORD m_bOverlap = 0;
  INT m_nOverlap = 0;
  DWORD m_bCropMarks = 0;
  DWORD m_bAssemblyMarks = 0;
  INT m_nResult = 0;
  BYTE m_bSelfUpdate = 0;
  DWORD m_bReady = 0;
  INT m_nMinOverlap = 0, m_nMaxOverlap = 0;
  WORD m_wUnit = 2;
  zv::uifeat::layoutdlg::CDialogToolTip m_toolTip;
  WNDPROC m_pfnPictureProc = nullptr;
  HWND m_hPicture = nullptr;
  CPanelDlg* m_pPanel = nullptr;
  PRINTER_SETUP* m_pPrinterSetup = nullptr;
  // The overlap as shown at opening (-1 when the stored width was outside
  // the limits): an unchanged overlap keeps the stored bytes.
  INT m_nOpenedOverlap = -1;
};
