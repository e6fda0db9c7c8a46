// HalfToneDlg: the halftone dialog the graphics settings dialog opens. The
// user replaces the device's default screens with screens of their own: per
// channel a frequency, an angle and a spot shape, the frequency unit and the
// accurate-screens switch. OK writes pdMain's halftone fields at
// WM_DESTROY; Cancel changes nothing.
#pragma once

#include "framework/pdmain.h"
#include "framework/ui/base_dlg.h"
#include "platform/types.h"
#include "platform/winuser.h"

class CPanelDlg;

namespace zv::uifeat::halftone {

inline constexpr UINT kTemplate = 209, kTemplateRtl = 227;
inline constexpr DWORD kHelpContext = 919;
inline constexpr INT kUseDefault = 1012, kHeading = 1708, kChannelLabel = 1014, kChannelList = 1015;
inline constexpr INT kFrequencyLabel = 1016, kFrequencyEdit = 1020, kFrequencySpin = 1874, kUnitList = 1017;
inline constexpr INT kRangeLabel = 1523, kAngleLabel = 1018, kAngleEdit = 1028, kAngleSpin = 1875;
inline constexpr INT kDegreesLabel = 1021, kShapeLabel = 1022, kShapeList = 1023, kAccurate = 1011;
inline constexpr INT kSameShape = 1024, kHiddenControl = 1843, kFrame = 919;

// dwHalftoneFlags: bits 0-3, the shapes of channels 0-3 in bits 4-19.
inline constexpr DWORD kUseDefaultHalftone = 1u << 0, kAccurateScreens = 1u << 1, kSameSpotShape = 1u << 2,
                       kFrequencyPerInch = 1u << 3;
inline constexpr float kMaxFrequency = 999.9f, kMaxAngle = 180.0f;

// 1 a number (digits with at most one point; for the angle a leading minus
// sign), 2 incomplete (empty, a lone point, for the angle a lone minus
// sign), 0 anything else.
INT CheckNumberText(const char16_t* pszText, bool bAngle);
// A value after a spin step of d tenths: single steps move by 0.1, steps of
// 5 land on whole or half values, other steps on whole values; not limited.
float SpinStep(float value, INT d);
// The lowest frequency of a unit: 3.0 lines per inch, 2.0 per centimetre.
inline float MinimumFrequency(WORD wUnit) { return wUnit == 1 ? 3.0f : 2.0f; }

}  // namespace zv::uifeat::halftone

class HalfToneDlg : public BaseDlg {
 public:
  HalfToneDlg();
  ~HalfToneDlg() override;

  // 1 after OK, 0 after Cancel, -1 when the dialog cannot be made.
  INT_PTR DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CPanelDlg* pPanel);
  UINT GetTemplateId();

  bool ColourPrinting() const { return m_bColourPrinting; }
  WORD SelectedChannel() const { return m_wChannel; }
  float Frequency(INT i) const { return i >= 0 && i < 4 ? m_frequencies[i] : 0.0f; }
  float Angle(INT i) const { return i >= 0 && i < 4 ? m_angles[i] : 0.0f; }
  WORD Shape(INT i) const { return i >= 0 && i < 4 ? m_shapes[i] : 0; }
  float MinimumFrequency() const { return m_fMinFrequency; }

 private:
  static INT_PTR DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  BOOL OnInitDialog(HWND hDlg);
  void OnCommand(WPARAM wParam);
  bool OnNotify(const NMHDR* pHeader);
  void OnDestroy();
  void FillList(INT nId, const UINT* pStrings, const WORD* pData, INT nCount);
  WORD SelectValue(INT nId, WORD wValue);
  INT SelectedData(INT nId) const;
  void EnableScreenControls(bool bEnable);
  void ApplyMinimumFrequency();
  void OnChannelChange();
  void TakeEditValue(INT nId, WORD wCode);
  void ShowValue(INT nEdit, INT nSpin, float value, char16_t* pszLastValid, size_t cchLastValid);
  void RefreshPanel();
  PDMAIN* Main() const { return static_cast<PDMAIN*>(m_pData); }

  INT m_nResult = 0;
  bool m_bReady = false;
  WCHAR m_szCaption[kResStringChars] = {};
  bool m_bColourPrinting = false;
  bool m_bUseDefault = true;
  bool m_bAccurate = false;
  bool m_bSameShape = true;
  char16_t m_szLastAngle[8] = {};
  char16_t m_szLastFrequency[7] = {};
  WORD m_wChannel = 0;
  float m_fMinFrequency = 3.0f;
  WORD m_wUnit = 0;
  float m_frequencies[4] = {};
  float m_angles[4] = {};
  WORD m_shapes[4] = {};
  CPanelDlg* m_pPanel = nullptr;
};
