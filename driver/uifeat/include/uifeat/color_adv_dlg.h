// CCOLORADVDLG2: the advanced colour dialog. The user edits one of the
// three custom colour adjustments (entries 1 to 3 of the stored list) on two
// pages: a colour-balance page (cyan-red, magenta-green, yellow-blue) and a
// hue page (a rotation, a shift of each of six hues, brightness, contrast
// and saturation). The hue strip and the balance strips are painted by the
// dialog; a live preview picture (CColorPreview) shows the values.
//
// Opened from the Imaging page (the stored list is read here) or from the
// colour adjustment dialog (with that dialog's list). OK writes the edited
// entry into pdMain and saves the stored list; Cancel puts pdMain's
// colour-adjustment fields back to what they held when the dialog opened.
#pragma once

#include <memory>

#include "colour/color_adj_list.h"
#include "colour/color_adj_snapshot.h"
#include "framework/color_list_record.h"
#include "framework/pdmain.h"
#include "framework/ui/base_dlg.h"
#include "platform/types.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"

class CColorPreview;
class CPanelDlg;

namespace zv::uifeat::coloradv {

inline constexpr UINT kTemplate = 2535, kTemplateRtl = 105;
inline constexpr DWORD kHelpContext = 168;
inline constexpr UINT kTitleString = 6430;
inline constexpr UINT kSamplePng = 50770;

// Controls.
inline constexpr INT kReset = 8, kBalancePage = 1561, kHuePage = 1651, kListChoice = 1690, kHueList = 1128;
inline constexpr INT kHueSlider = 1566, kHueEdit = 1658;
inline constexpr INT kBrightnessSlider = 1563, kContrastSlider = 1565, kSaturationSlider = 1649;
inline constexpr INT kBrightnessEdit = 1061, kContrastEdit = 1595, kSaturationEdit = 1650;
inline constexpr INT kRedSlider = 1574, kGreenSlider = 1573, kBlueSlider = 1572;
inline constexpr INT kRedEdit = 1508, kGreenEdit = 1515, kBlueEdit = 1516;
inline constexpr INT kHueArea = 1003, kBalanceArea = 1569, kPreviewArea = 1669;
inline constexpr INT kHueAnchor = 1815, kBalanceAnchor = 1814, kSampleButton = 5145;

// Pages.
inline constexpr WORD kPageBalance = 1, kPageHue = 3;

// The hot key of the dialog language (primary language id): its id and
// virtual key (always with Alt).
struct HotKey {
  INT nId;
  UINT uKey;
};
HotKey HotKeyFor(WORD wLanguage);

// The strip geometry worked out from the two anchor controls (client
// rectangles), the tops of edits 1508 and 1515, the right-to-left flag and
// the system default language (for the right-to-left scale).
struct StripGeometry {
  FLOAT hs1 = 1, vs1 = 1, hs2 = 1, vs2 = 1;
  INT L1 = 0, T1 = 0, Wn = 0, S = 0, G = 0;
  INT L2 = 0, T2 = 0, Wc2 = 0, Sp = 0, M = 0, Gb = 0;
  FLOAT X0 = 0, W = 0, X1 = 0, XC = 0, H = 0;
  FLOAT XB = 0, WB = 0, XB1 = 0, HB = 0;
  // Top of the frame of balance strip i.
  INT Yi(INT i) const { return T2 + Gb + i * (S + Sp); }
  // Top of the marker row of balance strip i.
  INT Ym(INT i) const { return static_cast<INT>(static_cast<FLOAT>(S + Sp) * i + T2 + (S - M - vs2)); }
  static StripGeometry Compute(const RECT& hueAnchor, const RECT& balanceAnchor, LONG nRedEditTop,
                               LONG nGreenEditTop, bool bRtl, LANGID wSystemLanguage);
};

// What a typed text in an edit box is: 0 a number, 1 invalid (the last
// accepted value goes back), 2 not yet a number (nothing changes).
INT CheckNumberText(bool bInteger, const char* pszText, size_t nLength);
// A value as a slider position (hundredths, halves away from zero); finite
// values beyond the slider's range are held to it.
INT ValueToPosition(FLOAT v);
// The wrap of a hue-strip position into lo..hi, applied once.
FLOAT WrapHuePosition(FLOAT p, FLOAT hi, FLOAT lo);

}  // namespace zv::uifeat::coloradv

class CCOLORADVDLG2 : public BaseDlg {
 public:
  // From the colour adjustment dialog: a copy of its list; pfHuePoints (six
  // floats) receives the hue boundaries of the edited entry.
  CCOLORADVDLG2(INT nSelection, INT nSample, const CColorAdjList& list, FLOAT* pfHuePoints);
  // From the Imaging page: an empty list and a boundary buffer of its own.
  CCOLORADVDLG2(INT nSelection, INT nSample);
  ~CCOLORADVDLG2() override;

  // 1 after OK, 0 after Cancel, -1 when the dialog cannot be made.
  INT_PTR DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CPanelDlg* pPanel);
  UINT GetTemplateId();

  // ---- What the dialog holds (for its opener and tests).
  const ColorAdjValues& Values() const { return m_values; }
  WORD Page() const { return m_wPage; }
  INT SelectedHue() const { return m_nSelectedHue; }
  INT Sample() const { return m_nSample; }
  INT ListIndex() const { return m_nListIndex; }
  const CColorAdjList& List() const { return m_list; }
  const zv::uifeat::coloradv::StripGeometry& Geometry() const { return m_geo; }
  FLOAT UpperLimit(INT nHue) const { return m_afUpper[nHue]; }
  FLOAT LowerLimit(INT nHue) const { return m_afLower[nHue]; }
  POINT HueMarker(INT i) const { return m_aptHue[i]; }
  POINT BalanceMarker(INT i) const { return m_aptBalance[i]; }
  const FLOAT* NominalBoundaries() const { return m_afNominal; }
  const FLOAT* ShiftedBoundaries() const { return m_pfHuePoints; }
  INT HotKeyId() const { return m_nHotKeyId; }
  bool SaveFailed() const { return m_bSaveFailed; }
  // The ramp colour j, entry i.
  COLORREF Ramp(INT j, INT i) const { return m_aRamps[j][i]; }
  // The bracket polylines the last paint drew (for tests): each a list of
  // points; cleared at each bracket drawing.
  struct Polyline {
    POINT pt[4];
    INT n;
  };
  const Polyline* Brackets(INT* pCount) const {
    *pCount = m_nBrackets;
    return m_aBrackets;
  }

  // ---- Strip painting (public for the painting tests).
  void FillStrip(HDC hMem, const RECT& rcStrip);
  // The nominal and shifted hue boundaries of the current markers.
  void ComputeBoundaries();

 private:
  static INT_PTR DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static LRESULT SampleButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  BOOL OnInitDialog(HWND hDlg);
  void OnCommand(WPARAM wParam, LPARAM lParam);
  void OnDestroy();
  void OnHotKey();
  void Layout();
  void LoadColorList();
  void ShowPage(WORD wPrevious);
  void SwitchList();
  void LoadEntry(INT nIndex);
  void StoreEditedEntry();
  void RefreshControls();
  void CycleSample();
  void ApplyLanguageFixes();

  // Value editing.
  void OnHScroll(WORD wCode, HWND hSlider);
  void OnHueListChange();
  void OnHueEdit();
  void OnToneEdit(INT nEditId);
  void OnBalanceEdit(INT nEditId);
  void ResetHuePage();
  void ResetToneSliders();
  void ResetBalancePage();
  void OnLButtonDown(POINT pt);
  void OnLButtonUp();
  void OnMouseMove(WPARAM wKeys, POINT pt);
  void NeighbourRule(INT nHue, INT nPosition);
  bool NewEngine() const;
  FLOAT ShownShift(INT nHue) const;
  void SetStoredShift(INT nHue, FLOAT fShown);
  void PlaceHueMarker(INT nHue);
  void PlaceRotationMarker();
  void CentreHueMarkers();
  void PlaceBalanceMarker(INT i);
  void SetSlider(INT nId, INT nPosition);
  void SetSliderRange(INT nId, INT nLow, INT nHigh);
  void SetEditValue(INT nEditId, FLOAT v, bool bInteger);
  FLOAT* ToneValue(INT nEditId);
  FLOAT* BalanceValue(INT i);
  void InvalidateHueStrip();
  void InvalidateHueArea();
  void InvalidateBalanceRow(INT i, INT nYm);
  void RepaintPreview();
  void ReportToPanel();

  // Painting.
  void OnPaint(const PAINTSTRUCT* pPaint);
  void PaintHueArea(const PAINTSTRUCT* pPaint);
  void PaintBalanceArea(const PAINTSTRUCT* pPaint);
  void DrawStrip(HDC hdc, POINT ptFrame);
  void DrawHueBrackets(HDC hdc);
  void AddBracket(std::initializer_list<POINT> points);
  void DrawPreview(const PAINTSTRUCT* pPaint);

  PDMAIN* Main() const { return static_cast<PDMAIN*>(m_pData); }

  DWORD m_dwResult = 0;
  WORD m_wLanguage = 9;
  HWND m_hFocus = nullptr;
  ColorAdjValues m_defaultValues{};
  bool m_bPageChanged = false;
  bool m_bInitialised = false;
  bool m_bHueShown = false, m_bBalanceShown = false;
  RECT m_rcHue{}, m_rcBalance{}, m_rcPreview{};
  WORD m_wPage = zv::uifeat::coloradv::kPageHue;
  std::unique_ptr<CColorPreview> m_pPreview;
  HBITMAP m_hStripBitmap = nullptr;
  zv::uifeat::coloradv::StripGeometry m_geo;
  FLOAT m_fRotationOffset = 0;
  FLOAT m_afSegment[6] = {};
  POINT m_ptPress{}, m_ptLast{};
  FLOAT m_afUpper[7] = {}, m_afLower[7] = {};
  FLOAT m_afOwnHuePoints[6] = {};
  FLOAT* m_pfHuePoints = nullptr;
  FLOAT m_afNominal[6] = {};
  POINT m_aptHue[7] = {};
  POINT m_aptBalance[3] = {};
  POINT m_aptTriangles[3][3] = {};
  COLORREF m_aRamps[6][256] = {};
  INT m_nSelectedHue = -1;
  INT m_nBalanceIndex = -1, m_nLastBalance = -1;
  INT m_nSample = 2;
  ColorAdjValues m_values{}, m_backup{};
  CColorAdjList m_list;
  INT m_nSelection = 0;
  bool m_bHueMoving = false, m_bBalanceMoving = false, m_bToneMoving = false, m_bWriting = false;
  bool m_bDragging = false;
  HWND m_hSampleButton = nullptr;
  INT m_nListIndex = 0, m_nNewListIndex = 0;
  CPanelDlg* m_pPanel = nullptr;
  INT m_nHotKeyId = 0;
  bool m_bHotKey = false;
  // pdMain's colour-adjustment fields when the dialog opened.
  ColorAdjSnapshot m_opened;
  bool m_bSaveFailed = false;
  Polyline m_aBrackets[4] = {};
  INT m_nBrackets = 0;
};
