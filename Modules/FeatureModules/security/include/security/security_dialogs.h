// The security dialogs and previews that the security tab opens and paints:
// the watermark and ID-tracking properties dialogs, the password prompt of
// the unlock picture, and the two previews of the page's preview frame.
//
// The classes are declared here with the constructors the tab uses: the
// watermark dialog is in wmark_properties_dlg.cpp, the ID-tracking dialog in
// idtrack_properties_dlg.cpp, the prompt in security_dialogs.cpp and the
// previews in security_previews.cpp.
#pragma once

#include "platform/types.h"
#include "platform/devmode.h"
#include "platform/window.h"

#include <string>
#include <utility>
#include <vector>

#include "framework/security_package_settings.h"
#include "framework/ui/base_dlg.h"

class CApiCtrlSetCollection;
class CApiPrinterData;
class CApiUIManager;
class CSPKGSettings;
struct PDMAIN;
struct PRINTER_SETUP;
struct NMHDR;
struct DRAWITEMSTRUCT;

// The two process-wide flags the previews read; the tab only sets them, on
// the property sheet's thread.
namespace secpreview {
// The security-watermark preview has to rebuild its drawing.
extern bool g_bRedrawWatermarkPreview;
// An ID-tracking dialog ran (or the list holds more than 25 watermarks).
extern bool g_bIDTrackingPreviewChanged;
}  // namespace secpreview

// The security-watermark properties dialog (template 2762, 2765 right to
// left): the name, three text lines with their sources, font, style, size,
// angle, footer, colour, background pattern or document guard, overprint
// and the calibration values, with the live preview in control 2565.
// Mode 0 adds (on OK *ppSettings points to a new definition, the caller's
// to free), 1 edits (on OK the caller's object holds the edited
// definition). The caller's objects are touched only on OK; Cancel leaves
// them as they were.
class CSecurityWmarkPropertiesDlg : public BaseDlg {
 public:
  static constexpr INT kNameLabel = 2569;
  static constexpr INT kName = 2554;
  static constexpr INT kPreview = 2565;
  static constexpr INT kTextRadio = 1052;
  static constexpr INT kImageRadio = 1050;
  static constexpr INT kImagePath = 1045;
  static constexpr INT kBrowse = 1046;
  static constexpr INT kLineLabels[3] = {2531, 2532, 2533};
  static constexpr INT kLineSources[3] = {2570, 2571, 2572};
  static constexpr INT kLines[3] = {2566, 2548, 2567};
  static constexpr INT kFont = 2556;
  static constexpr INT kStyle = 2555;
  static constexpr INT kSize = 2562;
  static constexpr INT kAngle = 2568;
  static constexpr INT kFooter = 2534;
  static constexpr INT kFooterPosition = 2535;
  static constexpr INT kStandardPattern = 1053;
  static constexpr INT kPattern = 2539;
  static constexpr INT kGuardPattern = 1055;
  static constexpr INT kColorLabel = 2559;
  static constexpr INT kColor = 2557;
  static constexpr INT kOutline = 2563;
  static constexpr INT kOverprint = 1001;
  static constexpr INT kShading = 2542;
  static constexpr INT kContrast = 2544;
  static constexpr INT kCalibration = 2527;
  static constexpr UINT kTemplate = 2762;
  static constexpr UINT kTemplateRightToLeft = 2765;
  static constexpr DWORD kHelpGroup = 2504;
  static constexpr DWORD kImagePreset = 8388;

  CSecurityWmarkPropertiesDlg(CApiPrinterData* pPrinterData, CApiCtrlSetCollection* pHost, HWND hParent,
                              HINSTANCE hModule, INT nMode, CApiUIManager* pUIManager, DEVMODEW* pDevMode,
                              PDMAIN* pMain, CSPKGSettings** ppSettings);
  ~CSecurityWmarkPropertiesDlg() override;
  CSecurityWmarkPropertiesDlg(const CSecurityWmarkPropertiesDlg&) = delete;
  CSecurityWmarkPropertiesDlg& operator=(const CSecurityWmarkPropertiesDlg&) = delete;
  bool DoModal();
  INT GetMode() const { return m_nMode; }
  HWND GetWindow() const { return m_hDlg; }
  CSPKGSettings* Current() const { return m_pCurrent; }
  bool IsChanged() const { return m_bChanged; }
  bool ColorAllowed() const { return m_bColorAllowed; }
  // The swatch of a pattern item's value (bitmap resource; 0: the custom
  // tile file).
  static UINT PatternPicture(LONG nValue, bool bGuard);
  // Checks an editor image (".mie") for OK: false with the message id in
  // *puMessage when it is not usable.
  bool CheckImageFile(HWND hWnd, LPCWSTR pszPath, UINT* puMessage);
  // A calibration run in place of the dialog (tests), null for the dialog.
  using CalibrationScript = void (*)(DWORD* pShading, DWORD* pContrast);
  static void SetCalibrationScript(CalibrationScript pfn);

  // The template for the UI language (the setup's override, else the
  // printer data's), noted as the dialog's: the mirrored one for 1, 13 and
  // 41.
  UINT SelectTemplate();
  WORD GetUiLanguage() const { return m_wUiLanguage; }
  bool IsAnsiHostDialog() const { return m_bAnsiHost; }

  // The per-language adjustments of the controls, applied once the texts
  // are set: a control resized by (dx, dy) or moved by them; control 0 is
  // the dialog window, whose height grows by dy.
  struct LayoutStep {
    INT nCtrl;
    bool bMove;
    INT dx;
    INT dy;
  };
  static std::vector<LayoutStep> LanguageLayout(WORD wLanguageId, bool bVista, bool bAnsiHost);
  // The dropped-list widths by primary language (0: the list's own): the
  // line sources at set-up and again when they are filled, the font list
  // after it was fitted to its faces.
  static INT LineSourceDropWidth(WORD wPrimary, bool bFilled);
  static INT FontDropWidth(WORD wPrimary);

  // The code page of the dialog's conversions: the system's ANSI code page
  // when it is 874, 932, 936, 949, 950, 1250, 1251, 1253, 1255, 1256 or
  // 1257, else 0 (a byte is a character, a character keeps its low byte).
  static UINT ConversionCodePage();
  // Wide from ANSI and ANSI from wide into buffers of at most
  // kConvertChars characters (terminator included), a longer text cut on a
  // whole character. A failed conversion leaves an empty text and, with
  // debug output on, one debug line.
  static constexpr size_t kConvertChars = 400;
  static LPWSTR CopyString(LPWSTR pszDst, size_t cchDst, LPCSTR pszSrc);
  static LPSTR CopyString(LPSTR pszDst, size_t cbDst, LPCWSTR pszSrc);

 private:
  struct TextItem {
    WCHAR wszText[kSPKGTextChars];
    DWORD dwValue;
  };
  struct ColorItem {
    COLORREF cr;
    WCHAR wszName[kSPKGColourNameChars];
    UINT uStringId;
  };
  static INT_PTR DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void OnInitDialog();
  void InitControls();
  void ApplyColorRules();
  void FillTextList(INT nCtrl, std::vector<TextItem>* pItems, const std::pair<UINT, DWORD>* pEntries, size_t n,
                    bool bIndexData);
  void FillLineSourceLists();
  void FillFontList();
  void FillColorList();
  void FillPatternList();
  void ShowCalibration();
  static void SelectByItemData(HWND hList, LONG nValue);
  void ShowLineSource(INT nLine, DWORD dwSource);
  bool ValidateEditText(INT nProperty, INT nCtrl, size_t nMin, size_t nMax);
  void RestoreEditText(INT nProperty, INT nCtrl);
  void SetTextControls(bool bEnable);
  void SetImageControls(bool bEnable);
  void SetInitialStates();
  void OnCommand(WPARAM wParam);
  void OnPatternChange();
  void OnStandardPattern();
  void OnGuardPattern();
  void OnCalibration();
  void OnDrawItem(const DRAWITEMSTRUCT* pItem);
  void OnPaint();
  void Refresh();
  void CloseDialog(bool bAccept);
  void Warn(LPCWSTR pszText, bool bRightToLeft);
  WORD PrimaryLanguage() const;
  void ApplyLanguageLayout();
  // Control texts, through the ANSI functions on an ANSI host.
  void SetItemText(INT nCtrl, LPCWSTR pszText);
  void SetControlText(HWND hWnd, LPCWSTR pszText);
  UINT GetItemText(INT nCtrl, LPWSTR pszText, INT cch);
  bool IsPreset();
  bool ModelForcesOverprint();
  bool ModelForcesOutline();
  bool SetupForcesOverprint() const;
  SecurityWmarkDefinition* Def() { return m_pCurrent->GetWatermark(); }
  void SetChanged() {
    if (!m_bInitialising) m_bChanged = true;
  }
  LRESULT SelectedData(INT nCtrl);

  HWND m_hParent;
  CApiPrinterData* m_pPrinterData;
  CApiCtrlSetCollection* m_pHost;
  CApiUIManager* m_pUIManager;
  DEVMODEW* m_pDevMode;
  PDMAIN* m_pMain;
  PRINTER_SETUP* m_pSetup = nullptr;
  CSPKGSettings* m_pCallerSettings = nullptr;
  CSPKGSettings** m_ppSettings;
  CSPKGSettings m_backup;
  CSPKGSettings* m_pSavedReference = nullptr;
  CSPKGSettings m_edit;
  CSPKGSettings* m_pCurrent = nullptr;
  CSPKGSettings* m_pNew = nullptr;
  HINSTANCE m_hModule;
  INT m_nMode;
  RECT m_rcPreview{};
  RECT m_rcPatternList{};
  std::vector<TextItem> m_sources, m_styles, m_sizes, m_angles, m_footers, m_patterns;
  std::vector<ColorItem> m_colors;
  std::vector<std::string> m_fonts;
  bool m_bFooter = false;
  bool m_bOutline = true;
  bool m_bOverprint = false;
  DWORD m_dwType = 1;
  bool m_bClosing = false;
  bool m_bColorAllowed = false;
  bool m_bFocusHop = false;
  bool m_bCustomPattern = false;
  HWND m_hDlg = nullptr;
  WCHAR m_wszCaption[kResStringChars] = {};
  WCHAR m_wszNameMessage[kResStringChars] = {};
  WCHAR m_wszWorkMessage[kResStringChars] = {};
  WCHAR m_wszComputer[260] = {};
  WCHAR m_wszUser[260] = {};
  WCHAR m_wszMac[kSPKGResStringChars] = {};
  WCHAR m_wszAddress[kSPKGIPAddressChars] = {};
  bool m_bInitDone = false;
  bool m_bChanged = false;
  bool m_bInitialising = true;
  bool m_bEnded = false;
  bool m_bAnsiHost = false;
  WORD m_wUiLanguage = 9;
};

// The ID-tracking properties dialog (template 2703, 2704 right to left):
// the name, the optional embedded items with the in-place edit of the
// user-defined text, dot size, colour and mode, and the live preview in
// control 1018. Mode 0 adds (on OK *ppSettings points to a new definition,
// the caller's to free, like the one it held before), 1 edits (on OK the
// caller's object holds the edited definition). The caller's objects are
// touched only on OK; Cancel leaves them as they were.
class CSecurityIDTrackPropertiesDlg : public BaseDlg {
 public:
  static constexpr INT kNameLabel = 1017;
  static constexpr INT kName = 2555;
  static constexpr INT kPreview = 1018;
  static constexpr INT kItemsLabel = 1054;
  static constexpr INT kItems = 1053;
  static constexpr INT kNote = 1015;
  static constexpr INT kDotSizeLabel = 1002;
  static constexpr INT kDotSize = 1004;
  static constexpr INT kColorLabel = 1006;
  static constexpr INT kColor = 1005;
  static constexpr INT kModeLabel = 1007;
  static constexpr INT kMode = 1003;
  static constexpr INT kOk = 1056;
  static constexpr UINT kTemplate = 2703;
  static constexpr UINT kTemplateRightToLeft = 2704;
  static constexpr DWORD kHelpGroup = 2703;

  CSecurityIDTrackPropertiesDlg(CApiPrinterData* pPrinterData, CApiCtrlSetCollection* pHost, HWND hParent,
                                HINSTANCE hModule, INT nMode, CApiUIManager* pUIManager, DEVMODEW* pDevMode,
                                PDMAIN* pMain, CSPKGSettings** ppSettings);
  ~CSecurityIDTrackPropertiesDlg() override;
  CSecurityIDTrackPropertiesDlg(const CSecurityIDTrackPropertiesDlg&) = delete;
  CSecurityIDTrackPropertiesDlg& operator=(const CSecurityIDTrackPropertiesDlg&) = delete;
  bool DoModal();
  INT GetMode() const { return m_nMode; }
  HWND GetWindow() const { return m_hDlg; }
  // The definition every control writes into.
  CSPKGSettings* Current() const { return m_pCurrent; }
  bool IsChanged() const { return m_bChanged; }
  // The pictures of the owner-drawn lists.
  static UINT ColorPicture(LRESULT nItemData);
  static UINT DotSizePicture(DWORD dwValue);
  static UINT ModePicture(DWORD dwValue);

 private:
  struct ItemRow {
    WCHAR wszLabel[260];
    WCHAR wszValue[260];
  };
  struct ColorChoice {
    COLORREF cr;
    WCHAR wszName[kSPKGColourNameChars];
    UINT uStringId;
  };
  struct ValueChoice {
    WCHAR wszName[kSPKGColourNameChars];
    DWORD dwValue;
  };
  static INT_PTR DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void OnInitDialog();
  void InitControls();
  void ForceMonochrome();
  bool ColorsAllowed();
  bool VerifyOffered() const;
  bool CreateStateImages();
  void BuildItemList();
  void SetRowState(INT nRow, bool bChecked);
  void OnCommand(WPARAM wParam);
  LRESULT OnNotify(const NMHDR* pHdr);
  void OnRowClick(INT nRow);
  void OnDrawItem(const DRAWITEMSTRUCT* pItem);
  void OnPaint();
  void UpdateName();
  void RepaintPreview();
  void CloseDialog(bool bAccept);
  WORD PrimaryLanguage() const;
  bool IsPreset();
  void SetChanged() {
    if (!m_bInitialising) m_bChanged = true;
  }

  std::vector<ItemRow> m_rows;
  INT m_nUnchecked = 1, m_nChecked = 2, m_nUncheckedDisabled = 3, m_nCheckedDisabled = 4;
  HWND m_hList = nullptr;
  HWND m_hEdit = nullptr;
  HWND m_hParent;
  CApiPrinterData* m_pPrinterData;
  CApiCtrlSetCollection* m_pHost;
  CApiUIManager* m_pUIManager;
  DEVMODEW* m_pDevMode;
  PDMAIN* m_pMain;
  PRINTER_SETUP* m_pSetup = nullptr;
  CSPKGSettings* m_pCallerSettings = nullptr;
  CSPKGSettings** m_ppSettings;
  CSPKGSettings m_backup;
  CSPKGSettings* m_pSavedReference = nullptr;
  CSPKGSettings m_edit;
  CSPKGSettings* m_pCurrent = nullptr;
  CSPKGSettings* m_pNew = nullptr;
  HINSTANCE m_hModule;
  INT m_nMode;
  RECT m_rcPreview{};
  std::vector<ColorChoice> m_colors;
  std::vector<ValueChoice> m_modes;
  std::vector<ValueChoice> m_dotSizes;
  bool m_bClosing = false;
  HWND m_hDlg = nullptr;
  WCHAR m_wszCaption[260] = {};
  WCHAR m_wszNameMessage[260] = {};
  WCHAR m_wszUserText[260] = {};
  WCHAR m_wszTitle[260] = {};
  bool m_bInitialising = true;
  bool m_bChanged = false;
  bool m_bEnded = false;
};

// The security module's unlock prompt: the framework's ID-tracking password
// confirmation (framework/ui/password_dlg.h), run in the module's namespace
// under the same name. The typed text stays in the object, never in
// PRINTER_SETUP: the caller reads it after Run and the destructor wipes it.
namespace secdlg {
class CIDTrkPsdConfDlg {
 public:
  // The framework prompt's whole text: a longer text is never cut to a
  // prefix that could match the stored password.
  static constexpr size_t kChars = 33;  // 32 characters and the terminator
  CIDTrkPsdConfDlg();
  ~CIDTrkPsdConfDlg();
  CIDTrkPsdConfDlg(const CIDTrkPsdConfDlg&) = delete;
  CIDTrkPsdConfDlg& operator=(const CIDTrkPsdConfDlg&) = delete;
  // 1 after OK (the text is in Typed()), 0 after Cancel (Typed() empty).
  INT Run(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pHost);
  const char* Typed() const { return m_szTyped; }
  // A scripted prompt in place of the dialog (tests), null for the dialog.
  using Script = INT (*)(char* pszTyped, size_t cch);
  static void SetScript(Script pfn);

 private:
  char m_szTyped[kChars] = {};
};
}  // namespace secdlg

// The previews of the page's frame 1020 and of the dialogs' preview
// controls: each lives for one paint. The host's WM_PAINT handler makes one
// on the stack between BeginPaint and EndPaint, calls Draw with the control
// id and lets it go; the picture is built in memory and reaches the paint DC
// in one copy. Only the surface bitmap outlives a Draw (until the next one
// or the destructor); every other GDI object is deleted before Draw returns.

// The security-watermark preview: the definition's background design tile
// laid over the control, and its text block or image in brick bond in a
// lighter shade of the definition's colour.
class CDrawPreview {
 public:
  CDrawPreview(HWND hPage, PDMAIN* pMain, CApiUIManager* pUIManager, CApiPrinterData* pPrinterData,
               DEVMODEW* pDevMode, CSPKGSettings* pSettings, BOOL bSecurityOn);
  virtual ~CDrawPreview();
  CDrawPreview(const CDrawPreview&) = delete;
  CDrawPreview& operator=(const CDrawPreview&) = delete;
  // Draws into the control's place of the paint context and clears the
  // redraw flag; false when it drew nothing (no definition, no control, no
  // surface).
  bool Draw(const PAINTSTRUCT* pPaint, INT nCtrlId);

  // The steps of a draw (public for the tests).
  void DrawPage(HDC hdc, HDC hdcRef, INT nWidth, INT nHeight);
  void DrawBackground(HDC hdc, UINT uTileId, INT nWidth, INT nHeight);
  void DrawTintedBackground(HDC hdc, UINT uTileId, INT nWidth, INT nHeight);
  void DrawTextLayer(HDC hdc, UINT uTileId);
  void DrawImageLayer(HDC hdc, UINT uTileId);
  LONG GetFontHeight(HDC hdc);
  // Wide to ANSI into cbDest bytes by the preview's code page (0: the low
  // byte of each character); an empty text when the conversion fails.
  void CopyString(LPSTR pszDest, size_t cbDest, LPCWSTR pszSource) const;
  // The system folder and "\spool\drivers\x64\3" (260 characters).
  static void GetSystemDriverFolder(LPWSTR pszFolder);
  // The design's tile resource after the solid and custom checks.
  UINT ChooseTile();
  HBITMAP Surface() const { return m_hSurface; }
  UINT CodePage() const { return m_uCodePage; }

  // The tile resource of a design number (any other number: Wave's).
  static UINT TileOfDesign(LONG nDesign);
  // The lighter (text or image) and the dark (ground) shade of a colour id.
  static COLORREF LightShade(DWORD dwColorNameId);
  static COLORREF DarkShade(DWORD dwColorNameId);

 private:
  DWORD ColorId();
  HINSTANCE Instance() const;
  bool Narrow() const;
  // The tiled layer of a brick bond: blocks of nPitchX x nPitchY centred
  // at (x, y) covering nWidth x nHeight; calls place(x, y) for each block.
  template <class Place>
  static void LayBricks(INT nWidth, INT nHeight, INT nPitchX, INT nPitchY, Place place);
  void LayTiles(HDC hdc, HDC hdcTile, INT nTileW, INT nTileH, INT nWidth, INT nHeight, DWORD dwRop);

  HWND m_hPage;
  HBITMAP m_hSurface = nullptr;
  PDMAIN* m_pMain;
  CApiUIManager* m_pUIManager;
  CApiPrinterData* m_pPrinterData;
  HGDIOBJ m_hPrevBitmap = nullptr;
  CSPKGSettings* m_pSettings;
  BOOL m_bSecurityOn;
  UINT m_uCodePage = 0;
  INT m_nWidth = 0;
  INT m_nHeight = 0;
};

// The ID-tracking preview: the sheet in the paper's proportions and
// orientation with the dot-pattern and position pictures in the
// definition's colour, and the margin shifts.
class CIDTPreview {
 public:
  CIDTPreview(HWND hPage, PDMAIN* pMain, CApiUIManager* pUIManager, CApiPrinterData* pPrinterData,
              DEVMODEW* pDevMode, CSPKGSettings* pSettings, BOOL bIDTracking);
  virtual ~CIDTPreview();
  CIDTPreview(const CIDTPreview&) = delete;
  CIDTPreview& operator=(const CIDTPreview&) = delete;
  bool Draw(const PAINTSTRUCT* pPaint, INT nCtrlId);

  // One page of the sheet's layout, held only while the sheet is drawn.
  struct PreviewCell {
    INT nLinePitch;  // pixels between the grey text lines, at least 2
    INT nPageWidth;
    INT nPageHeight;
    INT nPageLeft;
    INT nPageTop;
    INT nNumberX;  // where the page's number is drawn
    INT nNumberY;
    WORD wReadingOrder;  // the page's place in reading order, from 0
    INT nCellLeft;
    INT nCellTop;
    INT nCellWidth;
    INT nCellHeight;
  };
  // The page layout over the sheet: the scaled page's dotted box at a scale
  // other than 100 %, else the pages with their lines, numbers and arrows.
  void DrawPageLayout(HDC hdc, INT nColumns, INT nRows);
  // The place in reading order of column i and row j of the page-order
  // code (codes outside the table read as 0).
  static INT ReadingOrder(WORD wCode, INT i, INT j, INT nColumns, INT nRows);
  std::vector<PreviewCell> LayoutCells(const RECT& rcContent, INT nColumns, INT nRows) const;
  static void SetNumberAnchor(const PreviewCell& c, std::vector<POINT>* pAnchors, WORD wPages);
  void DrawTextLines(HDC hdc, const PreviewCell& c, const RECT& rcSheet, WORD wPages);
  void DrawPageNumber(HDC hdc, const PreviewCell& c, WORD wPages);
  static void DrawOrderArrow(HDC hdc, POINT a, POINT b, WORD wPages);
  void DrawScaledBox(HDC hdc, const RECT& rcSheet);
  // The cells and arrow anchors (by reading order) of the last draw.
  const std::vector<PreviewCell>& Cells() const { return m_cells; }
  const std::vector<POINT>& Anchors() const { return m_anchors; }

  // The steps of a draw (public for the tests).
  void LoadPaperSizes();
  // The largest size of the chosen size's proportion (bPage: the page size,
  // else the sheet size) in an area of nAreaW x nAreaH, in the orientation
  // (1 portrait). A size not known (0) counts as A4's proportion.
  void FitToAspect(INT nAreaW, INT nAreaH, SHORT nOrientation, bool bPage, double* pcx, double* pcy) const;
  void DrawPage(HDC hdc, HDC hdcRef, INT nWidth, INT nHeight);
  RECT FitPage(INT nWidth, INT nHeight, SHORT nOrientation) const;
  void DrawBlankPage(HDC hdc, const RECT& rcSheet);
  void GetShiftFractions();
  RECT GetContentRect(HDC hdc, const RECT& rcSheet);
  void DrawShiftArrows(HDC hdc, const RECT& rcSheet, const RECT& rcContent);
  // Columns, rows and the sheet's orientation for the pages per sheet.
  static void PagesLayout(WORD wPagesPerSheet, SHORT nDocOrientation, INT* pnColumns, INT* pnRows,
                          SHORT* pnSheetOrientation);
  // The dot-pattern and position pictures.
  static UINT DotPicture(DWORD dwColorId, bool bPortrait);
  static UINT PositionPicture(WORD wMode, bool bPortrait);
  // The colour shown, after the monochrome rules.
  DWORD ColorId();

  WORD SheetWidth() const { return m_wSheetW; }
  WORD SheetHeight() const { return m_wSheetH; }
  WORD PageWidth() const { return m_wPageW; }
  WORD PageHeight() const { return m_wPageH; }
  double ShiftX() const { return m_dShiftX; }
  double ShiftY() const { return m_dShiftY; }
  HBITMAP Surface() const { return m_hSurface; }
  const RECT& Sheet() const { return m_rcSheet; }
  const RECT& Content() const { return m_rcContent; }

 private:
  SHORT DocOrientation() const;
  HINSTANCE Instance() const;
  void StretchPicture(HDC hdc, UINT uId, const RECT& rc, bool bWhiteTransparent);

  HWND m_hPage;
  HBITMAP m_hSurface = nullptr;
  PDMAIN* m_pMain;
  CApiPrinterData* m_pPrinterData;
  HGDIOBJ m_hPrevBitmap = nullptr;
  DEVMODEW* m_pDevMode;
  CSPKGSettings* m_pSettings;
  WORD m_wSheetW = 0;
  WORD m_wSheetH = 0;
  WORD m_wPageW = 0;
  WORD m_wPageH = 0;
  double m_dShiftX = 0;
  double m_dShiftY = 0;
  RECT m_rcSheet{};
  RECT m_rcContent{};
  CApiUIManager* m_pUIManager = nullptr;
  bool m_bDrawLayout = true;
  std::vector<PreviewCell> m_cells;
  std::vector<POINT> m_anchors;
};
