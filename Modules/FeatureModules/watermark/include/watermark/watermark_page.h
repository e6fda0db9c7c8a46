// The Watermark tab of the document sheet: one watermark of the printer's
// list (or none) for the document, the editing of the list's definitions and
// the pages that get the watermark. The page edits a working copy of block
// 20000 and the selected definition of the list store; CanApply writes the
// copy into the DEVMODE (and switches a poster off), OnApply records that the
// user changed the page.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/control_set_api.h"
#include "framework/transparent_bitmap.h"
#include "framework/private_block.h"
#include "framework/watermark_store.h"
#include "platform/types.h"
#include "platform/winuser.h"

struct NMHDR;
struct PDMAIN;
struct DEVMODEW;
struct PRINTER_SETUP;

namespace wmpage {
// Controls of the page template.
inline constexpr INT kList = 1006;
inline constexpr INT kPageList = 1022;
inline constexpr INT kAngle = 1028;
inline constexpr INT kPageListLabel = 1040;
inline constexpr INT kNew = 1057;
inline constexpr INT kDelete = 1058;
inline constexpr INT kSave = 1061;
inline constexpr INT kBrowse = 1062;
inline constexpr INT kPageModeLabel = 1075;
inline constexpr INT kCover = 1087;
inline constexpr INT kName = 1093;
inline constexpr INT kImagePath = 1094;
inline constexpr INT kFontSize = 1096;
inline constexpr INT kText = 1097;
inline constexpr INT kFontList = 1100;
inline constexpr INT kPageMode = 1102;
inline constexpr INT kImageColor = 1103;
inline constexpr INT kOffsetX = 1112;
inline constexpr INT kOffsetY = 1113;
inline constexpr INT kManualPlacement = 1122;
inline constexpr INT kFit = 1123;
inline constexpr INT kRepeatCount = 1125;
inline constexpr INT kRepeatSpacing = 1128;
inline constexpr INT kPreview = 1341;
inline constexpr INT kImageScale = 1392;
inline constexpr INT kOpacity = 1394;
inline constexpr INT kHelp = 1895;
inline constexpr INT kDefault = 5123;
inline constexpr INT kColorList = 61352;
inline constexpr UINT kTemplateId = 61354;  // the page of the older systems' English
inline constexpr UINT kLayoutTemplateId = 61353;  // the template the resource module lays out by
// Spins beside the numeric edits.
inline constexpr INT kSpinOffsetX = 1114;
inline constexpr INT kSpinOffsetY = 1115;
inline constexpr INT kSpinRepeatCount = 1126;
inline constexpr INT kSpinImageScale = 1393;
inline constexpr INT kSpinOpacity = 1395;
inline constexpr INT kSpinAngle = 1875;
inline constexpr INT kSpinFontSize = 5017;
// The value a spin step gives: the current value less the step; a step of
// more than one snaps the value to tens (to fives for a step of five).
INT SpinStepValue(INT nCurrent, INT nDelta, bool bSnap);
// A value snapped for a step: to tens, to fives for a step of five, kept
// for a step of one.
INT SnapForStep(INT n, INT nDelta);
// The page-list edit holds one character less than the block's PageList, so
// that a typed list keeps its terminator.
inline constexpr INT kPageListChars = 39;

// Further controls: the spacing spin, the units label, the style tool bar and
// its two buttons, the pictures beside the placement and image fields, the
// preview's two drag-mode buttons and the lock picture.
inline constexpr INT kSpinRepeatSpacing = 1129;
inline constexpr INT kUnitsLabel = 1138;
inline constexpr INT kStyleToolbar = 5051;
inline constexpr INT kBold = 5428;
inline constexpr INT kItalic = 5429;
inline constexpr INT kDragMove = 5082;    // mode 1
inline constexpr INT kDragRotate = 5081;  // mode 2
inline constexpr UINT kDragModeStrip = 4501;
inline constexpr INT kLockPicture = 9999;

// A typed number: digits with at most one "." and a "-" only in front; an
// empty text passes, a null one fails.
bool IsNumericText(LPCWSTR psz);
// The text's leading integer (0 when it has none).
INT LeadingNumber(LPCWSTR psz);
// The image type a path names (0 unknown, 1 BMP, 2 GIF, 3 JPEG, 4 PNG): the
// extensions are looked for anywhere in the upper-cased path, a later kind
// of the list winning.
INT GetImageType(LPCWSTR pszPath);
// A path of at most 260 characters in upper case, in place.
inline constexpr size_t kUpperPathChars = 260;
void UppercasePath(LPWSTR pszPath);
// x to the power of a whole exponent.
double RaiseToPower(double x, INT nExponent);
// The page language: the printer data's language, or the setup's override
// language when its flag is set; for the languages that keep their own the
// flag is cleared.
WORD PageLanguage(WORD wLanguage, BYTE* pbOverride, WORD wOverrideLanguage);
// German, English, Spanish, Italian, Dutch, French (not Canada) and
// Portuguese (not Portugal) get "Segoe UI" from Windows Vista on.
bool IsSegoeLanguage(WORD wUiLanguage);
// The page's template for a page language, the printer data's own UI
// language (the Segoe test) and the system's major version.
UINT TemplateIdFor(WORD wLanguage, WORD wUiLanguage, DWORD dwMajorVersion);
struct PageFont {
  DWORD dwCharset;
  WORD wPoints;
  const char16_t* pszFace;
};
PageFont DialogFontFor(WORD wLanguage, WORD wUiLanguage, bool bVista);
UINT CodePageFor(WORD wLanguage, UINT uSystemCodePage);
// The access letters (upper case) of the new and delete buttons and the
// page-mode command, and the help button's ('\0' when it has none).
struct KeyLetters {
  char cNew, cDelete, cPageMode, cHelp;
};
KeyLetters KeyLettersFor(WORD wLanguage);
bool IsRightToLeftLanguage(WORD wLanguage);
// Takes the access-key mark out of a text in place: "(&X)" for the Arabic,
// Hebrew, Persian and East Asian languages, else the first "&" not followed
// by a blank ("&&" becomes "&").
void RemoveMnemonic(WORD wLanguage, LPWSTR psz);
// A tip's text: right to left without its first "...", else cut at its
// first "..." or, without one, at its first ellipsis character.
void ShapeTipText(WORD wLanguage, LPWSTR psz);
// The style button under the mouse at x of the tool bar: bold up to 22,
// italic from 23 to 45, beyond that the one chosen before.
INT TipButtonAt(INT x, INT nPrevious);
// The angle (whole degrees, -90 to 270) of a point about the anchor as the
// screen shows it (y down): 0 to the right, -90 above; nNone when the point
// is the anchor.
INT DragAngleOf(POINT pt, POINT anchor, INT nNone);
// An angle brought into 0 to 360.
INT WrapAngle(INT nAngle);
}  // namespace wmpage

class ApiControlSetWatermark : public CApiModuleControlSet {
 public:
  ApiControlSetWatermark();
  ~ApiControlSetWatermark() override;

  INT GetVersion() override { return 2; }
  INT GetPageOrder() override { return 2500; }
  DWORD GetTabId() override { return 9; }
  DWORD GetPrivateDataId() override { return 0; }
  LPCWSTR GetTabName() override { return u"Watermark"; }
  void GetSize(SIZE* pSize) override;
  void GetDefaultExtent(SIZE* pExtent) override;
  void SetPosition(INT x, INT y) override;
  void SetPageIndex(INT nPageIndex, INT nSubIndex) override;
  INT GetPageIndex() override { return m_nPageIndex; }
  INT GetSubIndex() override { return m_nSubIndex; }
  ULONG_PTR GetPageData(BYTE* /*pbIsHandle*/) override { return 0; }
  void SetExpanded(bool /*bExpanded*/) override {}
  bool IsEnabled() override { return true; }
  bool Show(HWND hParent) override;
  bool Activate(UINT nCtrlId) override;
  bool DeActivate(UINT nCtrlId) override;
  bool IsChanged() override { return true; }
  bool CanApply() override;
  void SetUIManager(CApiCtrlSetCollection* pHost) override { m_pHost = pHost; }
  CApiCtrlSetCollection* GetUIManager() override { return m_pHost; }
  void DevModeChanged(CApiPrinterData* pPrinterData) override;
  void OnCollectionNotify(DWORD /*dwValue*/) override {}
  bool IsStackable() override { return true; }
  void SetState(INT nState) override { m_bState = static_cast<BYTE>(nState); }
  INT GetState() override { return m_bState; }
  INT GetPluginData(DWORD /*dwId*/, void* /*pBuffer*/, INT /*cbBuffer*/) override { return -1; }
  INT SetPluginData(DWORD dwId, const void* pData, INT cbData) override;
  bool OnApply() override;
  bool CheckControlAccess(HWND hControl) override;
  void Lock() override {}
  void Unlock() override {}
  CTreeList* GetSettingNodes() override { return nullptr; }
  bool LoadResString(UINT nStringId, LPWSTR pszWide, LPSTR pszNarrow) override;

  // List and editing.
  void FillWatermarkList();
  void SelectWatermark(INT nItem);
  INT FindWatermarkIndex(LPCWSTR pszName);
  INT NewWatermark();
  INT SaveWatermark();
  INT CommitWatermark(bool bReplace);
  void DeleteWatermark(bool bDrop);
  void BrowseImage();
  void UpdatePageModeControls();
  // Colour list: the string id that names a colour and the colour of a name
  // (0 for the user's own colour, which the colour dialog gives).
  static UINT ColorToStringId(COLORREF cr);
  static COLORREF ColorFromStringId(UINT uStringId);
  void FillColorList();
  void OnColorSelChange();
  bool IsColourDevice() const;
  COLORREF ChooseTextColor();
  // Font list: the screen's families, each once (at most 1024) and in order.
  void AddFaceName(const WCHAR* pszFace);
  bool SortFaceNames();
  void FillFontList();
  void OnFontSelChange();
  void SetFontName(const WCHAR* pszFace);
  void SetDropWidth(INT nCtrlId);
  void SetListDropWidth();
  void OnTextEdited();
  void OfferRestore();
  void OnHotKey(UINT uKey);
  void OnStyleButton();
  void ApplyLanguageFixes();
  // The language's own name of its default face (Japanese, Korean, both
  // Chinese); true when the name was replaced.
  bool LocalizeDefaultFace(char* pszFace);
  const std::vector<std::u16string>& GetFaceNames() const { return m_faceNames; }

  // Field set-up and refresh.
  void InitControls();
  HWND CreateStyleToolbar();
  void SetToolbarButtonState(HWND hBar, INT nCommand, bool bPressed, bool bEnabled);
  void RefreshAllFields();
  void RefreshImageFields();
  void RefreshTextFields();
  void RefreshPositionFields();
  // A typed number of one of the numeric edits: 1 when the edit holds a
  // changed value (clamped to its range and written into the definition).
  INT CheckNumericEdit(WORD wCode, INT nCtrlId);
  void RestoreEditFromRecord(INT nCtrlId);
  void EnableSpacingControls();
  INT EnableControl(INT nCtrlId, bool bEnable);
  void SetAngleControls();
  void SetOffsetSpins();
  INT MeasureTextExtent(HWND hWnd, LPCWSTR pszText);
  void ShowNumberFromRecord(INT nCtrlId);
  void SelectListFromRecord(INT nCtrlId);
  void FillPageModeList();
  void FillImageColorList();
  void OnImageColorSelChange();
  // The image path of edit 1094: 1 when it may stay (empty, or a readable
  // file of a known type, which makes the definition an image watermark).
  INT CheckImageFile();

  // Control states.
  void UpdateControlStates();
  void UpdateCoverCheck(bool bEnable);
  bool IsCoverChoiceFree() const;
  bool IsCoverWatermarkForced() const;
  bool IsFirstPageListed() const;
  void ForceCoverCheck();
  void ClearCoverCheck();
  void OnPlacementEdited(INT nCtrlId);
  void UpdateStyleButtons();
  void UpdateCheckBox(INT nCtrlId);
  void RefreshPreview();
  bool IsPageLocked() const;

  // Defaults, restore and the security watermark.
  bool LoadDefaultDevMode();
  bool IsBlockAtDefault();
  bool RestoreDefaultBlock();
  void SwitchOffSecurityPackage();
  bool IsRestoreOffered() const { return m_bRestoreOffered; }

  // Language, font, template, access letters.
  UINT GetTemplateId();
  void ChooseDialogFont();
  UINT GetCodePage();
  void SetKeyLetters();
  WORD GetPageLanguage() const { return m_wLanguage; }
  const wmpage::PageFont& GetPageFont() const { return m_font; }
  const wmpage::KeyLetters& GetKeyLetters() const { return m_keys; }
  // The system's major version the page takes (0: the system's own).
  void SetMajorVersionForTest(DWORD dwMajor) { m_dwMajorVersion = dwMajor; }

  // Tool tips, pictures, the stored password.
  void SubclassToolBar();
  void ShowToolTip(UINT uStringId, HWND hTool);
  void DrawPagePictures(HDC hdc);
  void DrawPngInControl(HWND hWnd, HDC hdc, UINT uPicture, INT nCtrlId);
  void PaintLockPicture(HWND hWnd);
  bool IsStoredPasswordSet(LPCSTR pszValueName);
  HWND GetToolTipWindow() const { return m_hTip; }
  HWND GetToolbar() const { return m_hToolbar; }
  const std::u16string& GetLastTipText() const { return m_tipText; }

  // Dragging in the preview: mode 1 moves the watermark, mode 2 turns it.
  struct DragModeButton {
    HWND hWnd = nullptr;
    WNDPROC pfnOld = nullptr;
    INT nMode = 1;
    ApiControlSetWatermark* pPage = nullptr;
    bool bPressed = false;
  };
  void CreateDragModeButtons();
  bool CreateDragModeButton(DragModeButton* pButton, INT x, INT y, INT nMode, INT nId);
  void DrawDragModeButton(const DragModeButton& button, HDC hdc);
  void SetDragMode(INT nMode);
  INT GetDragMode() const { return m_nDragMode; }
  void BeginDrag(INT nMode, INT x, INT y);
  void DragTo(INT x, INT y);
  void EndDrag();
  bool IsDragging() const { return m_bDragging; }

  // What the tests look at.
  HWND GetWindow() const { return m_hWnd; }
  const WatermarkBlock* GetWorkingCopy() const { return m_pWorking.get(); }
  WatermarkRecord* GetCurrentDefinition() const { return m_pCurrent; }
  CWMarkLinkFromToReg* GetStore() const { return m_pStore.get(); }
  bool IsNewPending() const { return m_bNewPending; }
  bool IsPluginChanged() const { return m_bPluginChanged; }
  // The preview's page cell and the watermark's anchor of the last paint.
  SIZE GetPreviewCell() const { return SIZE{m_nPreviewCellWidth, m_nPreviewCellHeight}; }
  POINT GetPreviewAnchor() const { return m_ptPreviewAnchor; }
  // The preview control's place in the page, 3 pixels in from each side.
  bool GetPreviewRect(RECT* pRect) const;
  void PaintPreview(HDC hdc);
  void RepaintValueFields();
  void InvalidatePreview();

 private:
  static INT_PTR PageProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  INT_PTR OnCommand(WORD wId, WORD wCode, HWND hControl);
 public:
  INT_PTR OnNotify(const NMHDR* pHeader);
 private:
  CApiPrinterData* PrinterData() const;
  HINSTANCE ResourceInstance();
  UINT PageTemplate();
  void CreateLockPicture();
  bool TakeViews();
  bool LoadWorkingBlock();
  void InitPage();
  void RefreshPage(bool bFull);
  void SetLabelTexts();
  void OnListSelChange();
  bool ComputeColourDevice() const;
  bool IsMetric() const;
  bool OpacityFixed() const;
  bool IsReadOnlyEntry() const;
  INT ShownValue(INT nCtrlId) const;
  UINT ColourListId(LRESULT nItem) const;
  void SetOwnText(INT nCtrlId, LPCWSTR pszText);
  void ShowDragButtons(bool bShow);
  void SubclassKeyButtons();
  static void SetModuleKeyLetters(const wmpage::KeyLetters& keys);
  static LRESULT KeyButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static LRESULT ToolBarTipProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static LRESULT LockPictureProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static LRESULT DragModeButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  bool OnMouse(UINT uMsg, LPARAM lParam);
  static bool UsesOwnFont(WORD wLanguage);
  WORD RecordLanguage();
  const WatermarkBlock* DefaultBlock();
  void UpdateRestoreOffer();
  void TakeBackQuality(PDMAIN& c, const PDMAIN& d, DEVMODEW* p);
  void TakeBackColour(PDMAIN& c, const PDMAIN& d);
  void MarkChanged();
  bool CheckPageListEdit();
  bool ReadTrimmed(INT nCtrlId, LPWSTR pszText, INT cch);
  bool CheckEditsBeforeSave();
  INT Message(UINT uTextId, UINT uCaptionId, UINT uStyle);
  INT AskSavePending(UINT uStyle);
  void SetItemText(INT nCtrlId, LPCWSTR pszText);
  void SetItemNumber(INT nCtrlId, INT nValue);
  void PredefinedName(INT nIndex, LPWSTR pszName);

  CApiCtrlSetCollection* m_pHost = nullptr;
  HWND m_hWnd = nullptr;
  HINSTANCE m_hResource = nullptr;
  HWND m_hHolder = nullptr;
  std::vector<std::u16string> m_faceNames;
  INT m_x = 0;
  INT m_y = 0;
  INT m_nPageIndex = 0;
  INT m_nSubIndex = 0;
  BYTE m_bState = 0;
  DEVMODEW* m_pDevMode = nullptr;
  PDMAIN* m_pMain = nullptr;
  PRINTER_SETUP* m_pSetup = nullptr;
  std::unique_ptr<WatermarkBlock> m_pWorking;
  std::unique_ptr<CWMarkLinkFromToReg> m_pStore;
  WatermarkRecord m_pending{};  // the definition of a new watermark until it is saved
  WatermarkRecord* m_pCurrent = nullptr;
  INT m_nStoreIndex = 0;
  INT m_nPrevItem = 0;
  bool m_bOn = false;
  INT m_nPreviewCellWidth = 0;
  INT m_nPreviewCellHeight = 0;
  POINT m_ptPreviewAnchor{};
  bool m_bRepaintFields = true;  // the next paint writes the value fields
  DragModeButton m_dragButtons[2];
  HBITMAP m_hDragStrip = nullptr;
  INT m_nDragMode = 1;
  INT m_nDragStartMode = 1;
  bool m_bDragging = false;
  bool m_bInside = false;
  POINT m_ptDragStart{};
  POINT m_ptDragNow{};
  INT m_nStartOffsetX = 0;
  INT m_nStartOffsetY = 0;
  INT m_nStartAngle = 0;
  bool m_bNewPending = false;
  bool m_bClient = false;
  bool m_bMayChange = false;
  bool m_bInitialised = false;
  bool m_bFirstLoad = true;
  bool m_bPluginChanged = false;
  bool m_bUpdate = true;
  LONG m_cxText = 0;
  LONG m_cyText = 0;
  bool m_bColourDevice = false;
  bool m_bOwnText = false;  // the page writes an edit itself
  HWND m_hToolbar = nullptr;
  std::vector<HBITMAP> m_aStyleBitmaps;
  HFONT m_hDialogFont = nullptr;
  HFONT m_hLabelFont = nullptr;  // the labels' font, made once
  bool m_bPendingToggle = false;  // a key on the style tool bar
  INT m_nPendingButton = 0;
  WORD m_wLanguage = 9;
  WORD m_wUiLanguage = 9;
  UINT m_uCodePage = 0;
  DWORD m_dwMajorVersion = 0;
  wmpage::PageFont m_font{1, 8, u"Microsoft Sans Serif"};
  wmpage::KeyLetters m_keys{'A', 'D', 'E', 'N'};
  DEVMODEW* m_pDefaultDevMode = nullptr;  // the printer data's
  bool m_bRestoreOffered = false;
  HWND m_hTip = nullptr;
  bool m_bTipFailed = false;
  std::u16string m_tipText;
  INT m_nTipButton = 0;
  WNDPROC m_pfnToolBarProc = nullptr;
  WNDPROC m_pfnLockProc = nullptr;
  std::unique_ptr<CTransparentBitmap> m_pLockPicture;
};
