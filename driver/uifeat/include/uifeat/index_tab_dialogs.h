// The index-tab dialogs the Publishing tab opens: the tab settings dialog
// (button 61006) and the custom tab-media dialog (the custom kind of list
// 61003). Both run modal over the page on the page's pdMain, collection
// and CTabPrint, and answer non-zero for OK.
#pragma once

#include <string>

#include "framework/tab_print.h"
#include "framework/ui/base_dlg.h"
#include "uifeat/index_tab_measure_box.h"
#include "platform/types.h"
#include "platform/winuser.h"

class CApiCtrlSetCollection;
class CPanelDlg;
class CTabPrint;
struct PDMAIN;
struct TabEntry;
struct NMLVCUSTOMDRAW;
struct NMHDR;
struct DRAWITEMSTRUCT;

// The index-tab settings dialog: the tabs of a document in a list (text
// tabs with their page, position and three text lines; plain tab sheets
// inserted at up to 50 pages), the insert kind, document-on-tab mode with
// its width, and the preview of the selected tab. It edits a working copy
// of the caller's CTabPrint and copies it back at OK only.
class CTabPrintSettingsDlg : public BaseDlg {
 public:
  static constexpr WORD kTemplate = 61100, kTemplateRtl = 61131;
  static constexpr DWORD kHelpContext = 61100;
  // Controls of the template.
  static constexpr INT kList = 61102, kPagesLabel = 61103, kPages = 61104, kPreview = 61105;
  static constexpr INT kFaceLabel = 61109, kSizeLabel = 61110, kSpacingLabel = 61111;
  static constexpr INT kAdd = 61113, kDelete = 61114, kCustomize = 61115, kKindLabel = 61116, kKind = 61117;
  static constexpr INT kTextTab = 61118, kDocumentOnTab = 61119, kWidthSpin = 61120, kWidthUnit = 61121;
  static constexpr INT kWidth = 61122, kPositionLabel = 61123, kPosition = 61124, kTextLabel = 61125, kText = 61126;
  static constexpr INT kMaxTextTabs = 50, kMaxPlainPages = 50, kSavedKinds = 52;

  CTabPrintSettingsDlg();
  ~CTabPrintSettingsDlg() override;

  // 1 after OK (pTabPrint then holds the edited list and settings), 0 after
  // Cancel and without tab data, -1 when the dialog cannot be made. A test
  // may put its own answer in place (s_pfnRunForTest), called instead.
  INT DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CPanelDlg* pPanel,
              CTabPrint* pTabPrint);
  using RunFn = INT (*)(HWND hOwner, PDMAIN* pMain, CTabPrint* pTabPrint);
  static inline RunFn s_pfnRunForTest = nullptr;

  WORD GetTemplateId() const;
  static INT_PTR DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  // The tab list's own procedure in front of the list's: it notes that a key
  // was pressed (the focus rectangle before Vista) and passes every message on.
  static LRESULT ListKeyProc(HWND hList, UINT uMsg, WPARAM wParam, LPARAM lParam);

  // What a test reads of the running dialog.
  CTabPrint* GetWorkingCopy() const { return m_pWork; }
  bool WasKeyPressed() const { return m_bKeyPressed != 0; }
  bool HasConflictHighlight() const { return m_bConflict != 0; }
  INT GetCurrentRow() const { return m_nCurrentRow; }
  const SHORT* GetSavedKinds() const { return m_sSavedKinds; }
  float GetWidthValue() const { return m_width.Value(); }

  // The column texts of an entry (0 pages, 1 kind, 2 position, 3 text).
  std::u16string FormatTabRow(const TabEntry& entry, INT nColumn);
  // Tabs per set of the media type; 0 for a type outside 1 to 11.
  INT TabsPerSet() const;

 private:
  // ---- Start, list and controls (the dialog) ----
  void OnInitDialog(HWND hDlg);
  void LoadStrings(HWND hDlg);
  void InitControl(HWND hDlg, INT nCtrlId);
  void NormaliseTextColour();
  bool IsColourDevice() const;
  void RefreshList();
  void FillTabList();
  void InsertTabRow(INT nIndex);
  void RewriteRow(INT nIndex);
  void RewriteColumn(INT nIndex, INT nColumn);
  void RewriteAllRows(INT nColumn);
  void ShowSelectedTab();
  void LocalizeFaceName();
  void UpdateControlStates();
  void RepaintPreview();
  void OnPaint();
  void DrawPreview(HDC hdc);
  void DrawPicture(HDC hdc, const RECT& rc, UINT uPicture, INT nDown, INT nLess);
  LRESULT OnCtlColorEdit(HDC hdc, HWND hEdit);
  void OnNotify(const NMHDR* pHeader);
  void OnListClick();
  LRESULT DrawMarkColumn(NMLVCUSTOMDRAW* pDraw);
  void OnOk();
  void EndWith(INT nResult);

  // ---- Commands ----
  void OnCommand(WPARAM wParam);
  void OnAdd();
  void OnDelete();
  void OpenCustomizeDialog();
  void OnKindChange();
  void OnTextTabToggle();
  void OnDocumentOnTab();
  void OnPositionChange();
  void OnTextChange();
  void OnPagesChange();
  void OnWidthNotify(UINT uCode);
  void InitNewTab(TabEntry* pEntry) const;
  void AssignAutoPositions();
  INT CountTextTabs() const;
  INT CountPlainSlots(INT nExcept) const;
  void SaveKinds();
  void ResetWidth();
  void EnableOk();

  // ---- Page lists, checks and conflicts ----
  bool CoverRule() const;
  INT ParsePageList(TabEntry* pEntry);
  INT ReadPageList(TabEntry* pEntry, bool* pbOverflow, INT* pnCount);
  bool IsTabValid(INT nRow);
  bool ValidateTextTab(INT nRow);
  bool ValidatePlainInsert(INT nRow);
  INT FindTabConflict(INT nRow);
  void MergePlainInserts();
  void ShowPageMessage(INT nResult);
  void ShowTwoPartMessage(UINT uFirst, const std::u16string& first, UINT uSecond);

  // ---- Helpers ----
  HWND Item(INT nId) const { return GetDlgItem(m_hWnd, nId); }
  INT RowCount() const;
  INT SelectedCount() const;
  INT FirstSelected() const;
  INT FocusedRow() const;
  void SelectOnly(INT nRow, bool bFocus);
  void DeselectAll();
  std::string PageBoxText() const;
  void SetBoxText(INT nId, const std::u16string& text);
  bool IsInches() const;
  std::u16string Str(UINT uId) const;
  std::u16string KindLabel(INT nKind) const;

  BOOL m_bConflict = FALSE;
  HBRUSH m_hRedBrush = nullptr;
  HWND m_hWnd = nullptr;
  CPanelDlg* m_pPanel = nullptr;
  zv::indextab::MeasureBox m_width;
  INT m_nCurrentRow = 0;
  INT m_nPrevSelCount = 0;
  BYTE m_bFocusDrawn = 0;
  BYTE m_bKeyPressed = 0;
  WNDPROC m_pfnListProc = nullptr;
  BYTE m_bTextLimitWarned = 0;
  BYTE m_bPlainLimitWarned = 0;
  TabSettings* m_pSettings = nullptr;
  PDMAIN* m_pMain = nullptr;
  CApiPrinterData* m_pPrinterData = nullptr;
  WCHAR m_wszCaption[kResStringChars] = {};
  CTabPrint* m_pCaller = nullptr;
  CTabPrint* m_pWork = nullptr;
  BYTE m_bProgramUpdate = 0;
  BYTE m_bFocusListAtFirstDraw = 0;
  SHORT m_sSavedKinds[kSavedKinds] = {};
};

// The tab text dialog (the index-tab settings dialog's Tab Text button):
// face, style, size, direction, alignment and colour of the tab texts, the
// text offset and line spacing, with the tab drawn as they are edited. It
// shows the width and depth of one tab. Opening writes the text colour by
// its index (and the black index of the device's list) and the tab width
// in centimetres into the block; everything else is written at OK only.
class CCustomizeTabSettingsDlg : public BaseDlg {
 public:
  static constexpr WORD kTemplate = 61300, kTemplateRtl = 61336;
  static constexpr DWORD kHelpContext = 61300;
  static constexpr INT kFace = 61302, kColour = 61304, kPreview = 61305, kWidthText = 61307, kStyle = 61309;
  static constexpr INT kSizeSpin = 61311, kSize = 61313, kDirection = 61315, kAlign = 61317;
  static constexpr INT kOffsetSpin = 61320, kOffset = 61321, kSpacingSpin = 61323, kSpacing = 61324;
  static constexpr INT kDepthText = 61338;
  static constexpr INT kMaxFaces = 1024;

  CCustomizeTabSettingsDlg();
  ~CCustomizeTabSettingsDlg() override;

  // 1 after OK (the settings block of pTabPrint updated), 0 after Cancel, -1
  // when the dialog cannot be made or no CTabPrint is given. nTab: the entry
  // the preview shows (none outside the list).
  INT DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CTabPrint* pTabPrint, INT nTab);
  WORD GetTemplateId() const;
  static INT_PTR DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

  bool IsColourList() const { return m_bColourText != 0; }
  COLORREF GetTextColour() const { return m_crText; }
  SHORT GetColourIndex() const { return m_sColorIndex; }
  INT GetFaceCount() const { return m_nFaces; }

 private:
  void OnInitDialog(HWND hDlg);
  void LoadStrings(HWND hDlg);
  void InitControl(HWND hDlg, INT nCtrlId);
  void InitColour(HWND hDlg);
  void FillColourList(HWND hCombo);
  void FillGreyList(HWND hCombo);
  COLORREF ColourOf(INT nIndex, bool* pbHas) const;
  void SelectStoredItem(HWND hDlg, INT nCtrlId);
  void LocalizeFaceName(CHAR* pszFace, size_t cb);
  void AddFontFace(const WCHAR* pszFace);
  void FillTabSizes(HWND hDlg);
  void OnCommand(HWND hDlg, WPARAM wParam);
  void OnColourChange(HWND hDlg);
  bool ChooseCustomColour(HWND hDlg);
  void OnNotify(HWND hDlg, const NMHDR* pHeader);
  void OnDrawItem(const DRAWITEMSTRUCT* pItem);
  void OnPaint(HDC hdc);
  void RedrawControl(INT nCtrlId);
  void StoreInto(TabSettings* pSettings) const;
  bool IsInches() const;
  zv::indextab::MeasureBox* BoxOf(INT nEditId);
  std::u16string Str(UINT uId) const;

  COLORREF m_crText = 0;
  COLORREF m_crPrevText = 0;
  HWND m_hWnd = nullptr;
  zv::indextab::MeasureBox m_size, m_offset, m_spacing;
  WCHAR m_wszFace[kResStringChars] = {};
  LONG m_lStyle = 0;
  SHORT m_sDirection = 0;
  SHORT m_sAlign = 0;
  SHORT m_sColorIndex = 0;
  SHORT m_sPrevColorIndex = 0;
  COLORREF m_crCustom = 0;
  COLORREF m_crCustomColours[16] = {};
  BOOL m_bColourText = FALSE;
  WCHAR m_wszCaption[kResStringChars] = {};
  WCHAR (*m_pFaces)[32] = nullptr;
  INT m_nFaces = 0;
  PDMAIN* m_pMain = nullptr;
  TabSettings* m_pSettings = nullptr;
  const TabEntry* m_pEntry = nullptr;
};

// The custom tab media dialog (the custom kind of list 61003): tabs per
// set, the paper length the set runs along, the margins, the gap between
// tabs and the tab depth, each length in a measurement box; the width of
// one tab is shown as it follows. It edits the CTabPrint's settings block
// (TabSettings, +124 to +147) at OK only.
class CCustomMediaTabSettingsDlg : public BaseDlg {
 public:
  static constexpr WORD kTemplate = 61200, kTemplateRtl = 61222;
  static constexpr DWORD kHelpContext = 61200;
  // Controls of the template.
  static constexpr INT kTabsPerSet = 61202, kPaper = 61220, kTopSpin = 61206, kTopEdit = 61207;
  static constexpr INT kGapSpin = 61210, kGapEdit = 61211, kBottomSpin = 61214, kBottomEdit = 61215;
  static constexpr INT kDepthSpin = 61223, kDepthEdit = 61229, kStackPicture = 61216, kSheetPicture = 61228;
  static constexpr INT kWidthText = 61225;

  CCustomMediaTabSettingsDlg();
  ~CCustomMediaTabSettingsDlg() override;

  // 1 after OK (the settings block updated), 0 after Cancel or Esc, -1
  // when the dialog cannot be made or no CTabPrint is given.
  INT DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CTabPrint* pTabPrint);
  WORD GetTemplateId() const;
  static INT_PTR DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

  // The width of one tab in millimetres: (L - top - bottom - (n - 1) x gap)
  // / n, L 279.4 for paper 1 and 297 otherwise, at least 2.5; 2.5 for a
  // count below 1 or lengths that are not finite.
  static float TabWidth(SHORT sPaper, SHORT sTabs, float fTop, float fGap, float fBottom);
  float GetTabWidth() const { return m_fTabWidth; }
  const TabEntry* GetShownEntry() const { return m_pEntry; }

 private:
  void OnInitDialog(HWND hDlg);
  void LoadStrings(HWND hDlg);
  void InitControl(HWND hDlg, INT nCtrlId);
  void UpdateTabWidth();
  void SelectStoredItem(HWND hDlg, INT nCtrlId);
  void OnCommand(HWND hDlg, WPARAM wParam);
  void OnNotify(HWND hDlg, const NMHDR* pHeader);
  void OnPaintStack(HDC hdc);
  void OnPaintText(HDC hdc);
  void RedrawControl(INT nCtrlId);
  void RedrawPictures();
  bool IsInches() const;
  zv::indextab::MeasureBox* BoxOf(INT nEditId);
  TabSettings PictureSettings() const;

  HWND m_hWnd = nullptr;
  zv::indextab::MeasureBox m_top, m_gap, m_bottom, m_depth;
  WCHAR m_wszCaption[kResStringChars] = {};
  SHORT m_sTabs = 0;
  SHORT m_sPaper = 0;
  TabSettings* m_pSettings = nullptr;
  float m_fTabWidth = 0;
  TabEntry* m_pEntry = nullptr;
  PDMAIN* m_pMain = nullptr;
};
