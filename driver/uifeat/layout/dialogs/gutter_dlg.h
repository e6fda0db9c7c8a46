// AdvLayoutDlg2: the modal dialog that edits the two gutter widths of pdMain
// (+824 and +832, inches above the base minimum) and the gutter check box
// (pdMain +16 bit 17 set when it is off). The widths are shown in inches
// (hundredths) or millimetres (tenths), typed or stepped, clamped to the
// limits the opener passes, and only the gutter that the sheet's
// orientation, duplex mode and finishing edge leave meaningful is enabled.
// pdMain is written when the dialog is destroyed after OK.
#pragma once

#include "framework/pdmain.h"
#include "framework/ui/base_dlg.h"
#include "platform/types.h"
#include "platform/winuser.h"

class CPanelDlg;

namespace zv::uifeat::gutter {

inline constexpr UINT kTemplate = 989, kTemplateRtl = 990;
inline constexpr DWORD kHelpContext = 989;
inline constexpr INT kFirstEdit = 1876, kFirstSpin = 1877;
inline constexpr INT kSecondEdit = 1509, kSecondSpin = 1793;
inline constexpr INT kFirstLabel = 1791, kSecondLabel = 1790;
inline constexpr INT kFirstUnit = 1789, kSecondUnit = 1792;
inline constexpr INT kCheckBox = 1825, kNote = 1846, kPicture = 1786;
inline constexpr UINT kPicturePng = 50773;
inline constexpr DWORD kGutterOffBit = 1u << 17;

enum class ParseResult { kValid, kInvalid, kIncomplete };
enum class ParseMode { kTyping, kFinal };

// Reads a typed gutter width (at most 4 characters are looked at; a longer
// text is invalid) in display units: tenths of a millimetre (bMillimetre) or
// hundredths of an inch. bComma also takes "," as the decimal point. On
// kValid *pValue is the number; a number above nMax sets *pValue to nMax,
// one below nMin sets it to nMin (both kInvalid), except a single character
// below nMin while typing, which is kIncomplete and leaves *pValue. Other
// refusals leave *pValue unchanged.
ParseResult ParseGutterText(const char16_t* pszText, size_t cchText, ParseMode mode, bool bMillimetre, bool bComma,
                            INT nMin, INT nMax, INT* pValue);
// The text of a value: inches "0.05", "0.20", "1.00" (always a point);
// millimetres "0.5", "5.0", "25.4" with `separator`. At most 7 units with
// the terminator.
void FormatGutterValue(INT nValue, bool bMillimetre, char16_t separator, char16_t (&szText)[8]);

}  // namespace zv::uifeat::gutter

class AdvLayoutDlg2 : public BaseDlg {
 public:
  // Limits in whole display units (25.4 and 5 in millimetre mode, 1 and
  // 0.20185039370078742 in inch mode), kept times 100.
  AdvLayoutDlg2(double dMaxGutter, double dMinGutter);
  ~AdvLayoutDlg2() override;

  // 1 after OK, 0 after Cancel (or when the template cannot be shown).
  INT_PTR DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CPanelDlg* pPanel);
  UINT GetTemplateId();

  // What the dialog shows (for the opener's tests).
  INT GetGutter1() const { return m_nGutter1; }
  INT GetGutter2() const { return m_nGutter2; }
  WORD GetUnit() const { return m_wUnit; }
  SHORT GetSheetOrientation() const { return m_nSheetOrientation; }

 private:
  static INT_PTR DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  BOOL OnInitDialog(HWND hDlg);
  void OnCommand(WPARAM wParam);
  void OnNotify(const NMHDR* pHeader);
  void OnPaint();
  void SaveSettings();
  void LoadDlgTexts();
  WORD ReadUnit();
  void UpdateSheetOrientation();
  void InitGutterValues();
  void UpdateGutterLabels();
  void UpdateGutterEnabling();
  bool IsGutterFixedByEdge() const;
  bool IsEdgeMode() const;
  bool UsesDecimalComma() const;
  void ShowValue(INT nEditId);
  void OnEditNotify(INT nEditId, UINT uCode);
  void InvalidatePicture();
  PDMAIN* Main() const { return static_cast<PDMAIN*>(m_pData); }

  INT m_nResult = 0;
  PRINTER_SETUP* m_pPrinterSetup = nullptr;
  WCHAR m_szTitle[400] = {};
  WORD m_wLangID = 9;
  WCHAR m_wszLabel1[260] = {};
  WCHAR m_wszLabel2[260] = {};
  RECT m_rcPicture{};
  BYTE m_bReady = 0;
  SHORT m_nSheetOrientation = 1;
  WORD m_wUnit = 2;
  INT m_nGutter1 = 0, m_nGutter2 = 0;
  INT m_nMaxGutter = 0, m_nMinGutter = 0;
  BYTE m_bSelfUpdate1 = 0, m_bSelfUpdate2 = 0;
  BYTE m_bGutterCheck = 0;
  CPanelDlg* m_pPanel = nullptr;
  // The values shown at opening, before the enabling rule: a width whose
  // shown value did not change is saved with the bytes it was read with.
  INT m_nOpened1 = 0, m_nOpened2 = 0;
  bool m_bEnabled1 = true, m_bEnabled2 = true;
  bool m_bInitialised = false;
};
