// CColorCorrectSettingDlg: the values of the custom monitor profile (the
// chromaticities of the red, green and blue primaries, the gamma and the
// white point) and the monitor standard they equal. The dialog edits copies;
// OK writes pdMain's monitor-simulation fields at WM_DESTROY.
#pragma once

#include "framework/pdmain.h"
#include "framework/ui/base_dlg.h"
#include "platform/types.h"
#include "platform/winuser.h"

namespace zv::uifeat::correction {

inline constexpr UINT kTemplate = 438, kTemplateRtl = 636;
inline constexpr DWORD kHelpContext = 438;
inline constexpr INT kFirstEdit = 1508, kGammaEdit = 1514, kFirstSlider = 1062, kGammaSlider = 1068;
inline constexpr INT kFirstStandard = 1588, kCustomStandard = 1593, kFirstWhitePoint = 1594;
inline constexpr WORD kCustomCode = 5;

// A monitor standard: white point index, the six chromaticities and gamma.
struct MonitorPreset {
  WORD wWhitePoint;
  LONG values[7];
};
inline constexpr MonitorPreset kPresets[4] = {
    {3, {640, 330, 210, 710, 150, 60, 22}},
    {3, {640, 330, 300, 600, 150, 60, 22}},
    {5, {620, 340, 300, 580, 150, 90, 23}},
    {3, {625, 340, 280, 595, 155, 70, 18}},
};
inline constexpr INT kDefaultPreset = 1;

// 0 an accepted chromaticity text (a digit; a point and 1 to 4 digits; a
// digit, a point and 0 to 3 digits), 2 an empty text or a lone point, 1
// anything else.
INT ClassifyText(const char16_t* pszText);
// The fixed-point value of a text with n - 2 decimals (n 5: thousandths, n 3:
// tenths). A text without a point is whole units ("1" is 1000 for n 5, "2"
// is 20 for n 3); the leading digits count, at most nine of them.
LONG ParseFixed(const char16_t* pszText, INT n);
// The standard code of a white point and values: 0 to 3 for a preset, 5
// for any other combination.
WORD StandardOf(WORD wWhitePoint, const LONG values[7]);

}  // namespace zv::uifeat::correction

class CColorCorrectSettingDlg : public BaseDlg {
 public:
  CColorCorrectSettingDlg();
  ~CColorCorrectSettingDlg() override;

  // 1 after OK, 0 after Cancel, -1 when the dialog cannot be made.
  INT_PTR DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection);
  UINT GetTemplateId();

  WORD StandardCode() const { return m_wStandard; }
  WORD WhitePoint() const { return m_wWhitePoint; }
  LONG Value(INT i) const { return i >= 0 && i < 7 ? m_values[i] : 0; }

 private:
  static INT_PTR DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  BOOL OnInitDialog(HWND hDlg);
  void InitControls();
  void ShowWhitePoint();
  void ShowValues();
  void OnEditChange(INT nRow);
  void OnGammaChange();
  void UpdateStandard();
  void OnHScroll(HWND hSlider);
  void OnCommand(WPARAM wParam);
  void SetDefaults();
  bool CheckPairs();
  void SetRowText(INT nRow, LONG nValue);
  PDMAIN* Main() const { return static_cast<PDMAIN*>(m_pData); }

  bool m_bOk = false;
  WCHAR m_szCaption[kResStringChars] = {};
  WORD m_wStandard = 0;
  WORD m_wWhitePoint = 0;
  LONG m_values[7] = {};
  HWND m_hSliders[7] = {};
  LONG m_lastValid[6] = {};
};
