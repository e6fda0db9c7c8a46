// GraphicsSettingsDlg: the graphics settings dialog of the Imaging page.
// Pattern scaling, thin lines, barcode width adjustment, screen mode, moire
// prevention, negative and mirror image, image optimisation, CIE colour
// rejection and image compression, as the model and the PDL class offer
// them; on monochrome PostScript level-3 devices with screens of their own
// a button opens the halftone dialog. The dialog edits copies; OK writes
// pdMain at WM_DESTROY.
#pragma once

#include <initializer_list>

#include "framework/model_header.h"
#include "framework/pdmain.h"
#include "framework/ui/base_dlg.h"
#include "platform/types.h"
#include "platform/winuser.h"

class CPanelDlg;

namespace zv::uifeat::graphics {

inline constexpr UINT kTemplate = 61337, kTemplateRtl = 11759;
inline constexpr DWORD kHelpContext = 1080;
inline constexpr INT kPatternLabel = 1005, kPatternList = 1002, kBarcode = 5159, kScreenLabel = 5421,
                     kScreenList = 1351, kMoireLabel = 5422, kMoireList = 1352;
inline constexpr INT kImageHeading = 1006, kImageLine = 1009, kImageFrame = 1004, kImagePicture = 4103,
                     kNegative = 1488, kMirror = 1502;
inline constexpr INT kOptHeading = 1007, kOptLine = 1010, kOptFrame = 1003, kOptPicture = 4104, kOptOff = 1011,
                     kOptOn = 1518;
inline constexpr INT kCieHeading = 1013, kCieLine = 1012, kCie = 1489;
inline constexpr INT kCompHeading = 1015, kCompLine = 1014, kCompFrame = 1017, kCompOn = 1018, kCompOff = 1519;
inline constexpr INT kCmykLabel = 1019, kCmykList = 1021, kBottomLine = 1008, kThinLabel = 5146, kThinList = 1128;
inline constexpr INT kHalftone = 1016;

// pdMain's graphics word (+648): bit 1 negative, 2 mirror, 6-9 image
// optimisation, 11-13 pattern scaling, 14-15 CMYK processing mode.
inline constexpr WORD kNegativeBit = 1u << 1, kMirrorBit = 1u << 2;

// The image-options picture: greyed, or by negative and mirror.
UINT ImagePictureOf(bool bGreyed, bool bNegative, bool bMirror);
// The optimisation picture of a value (0 for none beyond 0 and 1).
UINT OptimisationPictureOf(WORD wOptimisation, bool bGreyed);

}  // namespace zv::uifeat::graphics

class GraphicsSettingsDlg : public BaseDlg {
 public:
  GraphicsSettingsDlg();
  ~GraphicsSettingsDlg() override;

  // 1 after OK, 0 after Cancel, -1 when the dialog cannot be made.
  INT_PTR DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CPanelDlg* pPanel);
  UINT GetTemplateId();

  bool Loaded() const { return m_bLoaded; }
  UINT ImagePicture() const { return m_uImagePicture; }
  UINT OptimisationPicture() const { return m_uOptPicture; }
  WORD ScreenMode() const { return m_wScreenMode; }
  WORD Moire() const { return m_wMoire; }

 private:
  static INT_PTR DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  BOOL OnInitDialog(HWND hDlg);
  void LoadSettings();
  void LoadImageOptions(bool bTabTest);
  void HideOptimizationGroup();
  void ApplyLayoutSteps();
  void Collapse(INT nFrom, INT nTo, std::initializer_list<INT> ids, INT nExtra = 0, bool bBottoms = false);
  void OnCommand(WPARAM wParam);
  void OnPaint(const PAINTSTRUCT* pPaint);
  void OnDestroy();
  void FillList(INT nId, const UINT* pStrings, INT nCount);
  WORD SelectValue(INT nId, WORD wValue);
  void HideAndDisable(std::initializer_list<INT> ids);
  void RefreshPanel();
  bool Has(ModelHeaderFlag flag) const;
  bool Restricted() const;
  PDMAIN* Main() const { return static_cast<PDMAIN*>(m_pData); }

  RECT m_rcImage{};
  RECT m_rcOpt{};
  bool m_bOptGreyed = false;
  bool m_bImageGreyed = false;
  INT m_nResult = 0;
  WCHAR m_szCaption[kResStringChars] = {};
  BYTE m_bNegative = 0;
  BYTE m_bMirror = 0;
  WORD m_wOptimisation = 0;
  WORD m_wPattern = 0;
  BYTE m_bCie = 0;
  BYTE m_bCompression = 0;
  WORD m_wCmyk = 0;
  CPanelDlg* m_pPanel = nullptr;
  WORD m_wThinLine = 0;
  BYTE m_bBarcode = 0;
  WORD m_wScreenMode = 0;
  WORD m_wMoire = 0;
  // What the set-up loaded: the class row, the screen-mode and moire rows.
  bool m_bLoaded = false;
  bool m_bScreenLoaded = false;
  bool m_bMoireLoaded = false;
  bool m_bOptHidden = false;
  BYTE m_bPdl = 0;
  UINT m_uImagePicture = 0;
  UINT m_uOptPicture = 0;
};
