// AdjustmentDlg: the colour adjustment dialog of the Imaging page. For a
// colour job it chooses one of the four entries of the stored
// colour-adjustment list (pdMain follows the choice at once; button 1016
// opens the advanced colour dialog on a custom entry); for a monochrome job
// it edits the grey brightness and contrast (-100..100), written on OK.
// The sample picture is drawn over control 1213. Cancel puts pdMain's
// colour-adjustment fields back to what they held when the dialog opened.
#pragma once

#include <memory>

#include "colour/color_adj_list.h"
#include "colour/color_adj_snapshot.h"
#include "framework/pdmain.h"
#include "framework/ui/base_dlg.h"
#include "platform/types.h"
#include "platform/winuser.h"

class CColorPreview;
class CPanelDlg;

namespace zv::uifeat::adjustment {

inline constexpr UINT kTemplate = 2533, kTemplateRtl = 2536;
inline constexpr DWORD kHelpContext = 1081;
inline constexpr INT kPreview = 1213, kReset = 11, kEntryList = 1690, kAdvanced = 1016;
inline constexpr INT kBrightnessSlider = 1022, kBrightnessEdit = 1102, kBrightnessSpin = 1817;
inline constexpr INT kContrastSlider = 1024, kContrastEdit = 1061, kContrastSpin = 1818;

// The leading decimal number of a typed text: an optional minus and the
// digits up to the first other character (0 without digits).
INT LeadingNumber(const char* pszText);
// A spin step from `value`: the value plus the step, then for steps other
// than 1 and -1 brought onto the grid of tens (fives for steps of 5).
INT SpinStep(INT value, INT step);
// Whether a typed text is blank, bad (a space inside it, a character other
// than a digit or minus) or good; a trailing space is cut first.
enum class TextCheck { kGood, kBad, kTrailingSpace };
TextCheck CheckGreyText(const char* pszText);

}  // namespace zv::uifeat::adjustment

class AdjustmentDlg : public BaseDlg {
 public:
  AdjustmentDlg();
  ~AdjustmentDlg() override;

  // 1 after OK, 0 after Cancel, -1 when the dialog cannot be made.
  INT_PTR DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CPanelDlg* pPanel);
  UINT GetTemplateId();

  bool IsListMode() const { return m_bListMode; }
  SHORT Brightness() const { return m_sBrightness; }
  SHORT Contrast() const { return m_sContrast; }
  INT CurrentEntry() const { return m_nCurrentEntry; }
  INT RestoreEntry() const { return m_nRestoreEntry; }
  const CColorAdjList& List() const { return m_list; }

 private:
  static INT_PTR DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  BOOL OnInitDialog(HWND hDlg);
  void OnCommand(WPARAM wParam);
  void OnHScroll(WORD wCode, HWND hSlider);
  void OnNotify(const NMHDR* pHeader);
  void OnDestroy();
  void SetUpControls();
  void LayOutColorListMode();
  void LayOutGreyscaleMode();
  void InitGreyscaleControls();
  void UpdateAdvancedButton();
  void HideColorListControls();
  void FillEntryList();
  void LoadColorList();
  void ApplyCurrentEntry();
  void OnEditCommand(INT nEditId, UINT uCode);
  void ApplyEditValue(INT nEditId);
  void ResetGreyscaleValues();
  void OnEntryChosen();
  void OpenAdvancedDialog();
  void DrawPreview(const PAINTSTRUCT* pPaint);
  void RedrawPreview();
  void ReportToPanel();
  void SetEditNumber(INT nEditId, INT nValue);
  SHORT* RowValue(INT nEditId) { return nEditId == zv::uifeat::adjustment::kBrightnessEdit ? &m_sBrightness : &m_sContrast; }
  bool OffersList() const;
  bool PrintsColour() const;
  PDMAIN* Main() const { return static_cast<PDMAIN*>(m_pData); }

  RECT m_rcPreview{};
  CApiPrinterData* m_pPrinterData = nullptr;
  DWORD m_dwConfirmed = 0;
  WCHAR m_szCaption[kResStringChars] = {};
  bool m_bListMode = false;
  HWND m_hBrightness = nullptr, m_hContrast = nullptr;
  SHORT m_sLower = -100, m_sUpper = 100;
  std::unique_ptr<CColorPreview> m_pPreview;
  CColorAdjList m_list;
  SHORT m_sBrightness = 0, m_sContrast = 0;
  INT m_nRestoreEntry = 0;
  INT m_nCurrentEntry = 0;
  CPanelDlg* m_pPanel = nullptr;
  bool m_bBrightnessSeen = false, m_bContrastSeen = false;
  // pdMain's colour-adjustment fields when the dialog opened.
  ColorAdjSnapshot m_opened;
};
