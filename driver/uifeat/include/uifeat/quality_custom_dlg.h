// QUALITYCUSTOMDLG: the custom print quality dialog of the Imaging page.
// The user picks the resolution mode among those the PDL's quality record
// offers (Fine 1200, Fast 1200, 600 dpi, 300 dpi) and turns smoothing on or
// off. The dialog works on a copy of the page's custom quality entry and
// writes pdMain's quality fields at WM_DESTROY after OK.
#pragma once

#include "framework/pdmain.h"
#include "framework/ui/base_dlg.h"
#include "platform/types.h"
#include "platform/winuser.h"
#include "uifeat/custom_quality_entry.h"

class CPanelDlg;

namespace zv::uifeat::quality {

inline constexpr UINT kTemplate = 1157, kTemplateRtl = 2158;
inline constexpr DWORD kHelpContext = 1157;
// The buttons of modes 0 to 3; mode n takes row n from the top.
inline constexpr INT kModeButtons[4] = {1694, 1696, 1695, 1704};
inline constexpr INT kResolutionTitle = 1701, kQualityPicture = 1714, kResolutionLine = 4123, kResolutionFrame = 4108;
inline constexpr INT kSmoothingTitle = 1702, kSmoothingOn = 1697, kSmoothingOff = 1698, kSmoothingPicture = 1713;
inline constexpr INT kSmoothingLine = 4124, kSmoothingFrame = 4109, kLeanPrintLine = 4125, kLeanPrintFrame = 4110;
inline constexpr INT kBottomLine = 4126;
inline constexpr UINT kSmoothingOnPicture = 4297, kSmoothingOffPicture = 4298;

// A mode's resolution (dpi) and Fast-1200 flag.
struct ModeSettings {
  LONG nResolution;
  BYTE bFast1200;
};
inline constexpr ModeSettings kModes[4] = {{1200, 0}, {600, 1}, {600, 0}, {300, 0}};
// The mode of a resolution and flag pair; -1 for none.
INT ModeOf(LONG nResolution, BYTE bFast1200);
// The quality picture of an enabled set and mode; 0 leaves the picture as
// it is.
UINT QualityPicture(WORD wEnabledSet, INT nMode);
// Whether the model is one of those whose smoothing stays offered in auto
// colour.
bool IsSmoothingModel(DWORD dwDeviceClass, DWORD dwFamily);
// The number of modes in a set (0 for a value above 15).
INT ModeCount(WORD wSet);

}  // namespace zv::uifeat::quality

class QUALITYCUSTOMDLG : public BaseDlg {
 public:
  // The page's custom entry, the listed modes of the PDL's quality record
  // (nCount of them), and the record's mask of enabled modes.
  QUALITYCUSTOMDLG(const CustomQualityEntry& entry, const WORD* pModes, WORD wEnabledMask, INT nCount);
  ~QUALITYCUSTOMDLG() override;

  // 1 after OK, 0 after Cancel, -1 when the dialog cannot be made.
  INT_PTR DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CPanelDlg* pPanel);
  UINT GetTemplateId();

  WORD ShownSet() const { return m_wShown; }
  WORD EnabledSet() const { return m_wEnabled; }
  INT CurrentMode() const { return m_nMode; }
  UINT QualityPictureId() const { return m_uQualityPicture; }
  UINT SmoothingPictureId() const { return m_uSmoothingPicture; }
  BYTE Smoothing() const { return m_bSmoothing; }

 private:
  static INT_PTR DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  BOOL OnInitDialog(HWND hDlg);
  void OnCommand(WPARAM wParam);
  void OnPaint(const PAINTSTRUCT* pPaint);
  void OnDestroy();
  void LayOutResolutionButtons();
  void EnableResolutionButtons();
  void CheckCurrentMode();
  void ChoosePictures();
  void SetUpSmoothingGroup();
  void MoveBottomBy(INT dy);
  void AlignSmoothingTitle();
  void ReportToPanel();
  PDMAIN* Main() const { return static_cast<PDMAIN*>(m_pData); }

  LONG m_nQualityMode = 3;
  LONG m_nResolution = 0;
  BYTE m_bFast1200 = 0;
  BYTE m_bSmoothing = 0;
  WORD m_wShown = 0;
  WORD m_wEnabled = 0;
  INT m_nMode = -1;
  UINT m_uQualityPicture = 0;
  UINT m_uSmoothingPicture = 0;
  RECT m_rcQuality{}, m_rcSmoothing{};
  bool m_bOk = false;
  bool m_bInitialised = false;
  CPanelDlg* m_pPanel = nullptr;
};
