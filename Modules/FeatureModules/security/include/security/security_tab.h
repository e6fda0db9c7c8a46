// ApiCtrlSetSecurityPkg: the security module's one property-sheet page. The
// user switches the security watermark on or off, chooses, creates, edits,
// saves and deletes definitions, chooses the pages that carry it and prints
// a calibration sample. The page edits a working copy of block 60003; the
// copy reaches the DEVMODE only in CanApply. The definitions live in two
// stores (watermarks, ID tracking) that the page owns.
//
// Outside input handled here: block 60003 and pdMain of any DEVMODE, the
// stored lists (through the stores), PRINTER_SETUP, the stored password, the
// model data and the texts typed into the page. A block is read within its
// size, a page list within its 80 bytes; a typed page list is checked before
// it is accepted; passwords are compared in memory and never logged.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/control_set_api.h"
#include "framework/private_block.h"
#include "framework/security_package_settings.h"
#include "framework/transparent_bitmap.h"
#include "platform/types.h"
#include "platform/commctrl_imagelist.h"
#include "platform/devmode.h"
#include "platform/window.h"

class CApiPrinterData;
class CApiUIManager;
class CResourceHandler;
class CSecurityPkgLinkFromToReg;
struct PDMAIN;
struct PRINTER_SETUP;
struct SecurityDefinitionNode;
struct HELPINFO;
struct NMLVDISPINFOW;

namespace sectab {
// Page templates: by language and system version.
inline constexpr WORD kTemplateOld = 2783;
inline constexpr WORD kTemplateRtl = 2784;
inline constexpr WORD kTemplateChs = 2785;
inline constexpr WORD kTemplateCht = 2786;
inline constexpr WORD kTemplateJpn = 2787;
inline constexpr WORD kTemplateKor = 2788;
inline constexpr WORD kTemplateSegoe = 2789;
inline constexpr WORD kTemplateDefault = 2790;
// Pictures.
inline constexpr WORD kLockPicture = 2768;  // "PNGS", 24 x 24
inline constexpr WORD kStateMask = 2746;
inline constexpr WORD kStateBitmaps[4] = {2747, 2750, 2748, 2749};
inline constexpr WORD kIconAngle = 2751;
inline constexpr WORD kIconPattern = 2752;
inline constexpr WORD kIconDensity = 2753;
inline constexpr WORD kIconContrast = 2754;
inline constexpr WORD kToolbarStyle = 2755;
inline constexpr WORD kToolbarAlign = 2756;
// The unlock picture beside the sheet's buttons.
inline constexpr INT kUnlockButton = 9999;
// Controls of the page.
inline constexpr INT kOverprint = 1001;
inline constexpr INT kNew = 1019;
inline constexpr INT kPreview = 1020;
inline constexpr INT kDelete = 1022;
inline constexpr INT kPageList = 1029;
inline constexpr INT kCover = 1030;
inline constexpr INT kPrintOntoLabel = 1031;
inline constexpr INT kHint = 1049;
inline constexpr INT kSave = 1060;
inline constexpr INT kLinesLabel = 1063;
inline constexpr INT kLineSource1 = 1064;
inline constexpr INT kLineSource2 = 1065;
inline constexpr INT kLineSource3 = 1066;
inline constexpr INT kFontLabel = 1067;
inline constexpr INT kAngleLabel = 1068;
inline constexpr INT kGuard = 1069;
inline constexpr INT kPatternLabel = 1071;
inline constexpr INT kColor = 1073;
inline constexpr INT kColorLabel = 1075;
inline constexpr INT kDensityLabel = 1076;
inline constexpr INT kContrastLabel = 1077;
inline constexpr INT kDensity = 1078;
inline constexpr INT kPrintSample = 1079;
inline constexpr INT kDefinitionLabel = 1083;
inline constexpr INT kContrast = 1087;
inline constexpr INT kFooter = 1088;
inline constexpr INT kDefinitions = 1091;
inline constexpr INT kName = 1093;
inline constexpr INT kFont = 1100;
inline constexpr INT kPrintOnto = 1101;
inline constexpr INT kSize = 1103;
inline constexpr INT kAngle = 1392;
inline constexpr INT kAngleUpDown = 1393;
inline constexpr INT kNameLabel = 1779;
inline constexpr INT kPattern = 2539;
inline constexpr INT kLine2 = 2548;
inline constexpr INT kLine1 = 2566;
inline constexpr INT kLine3 = 2567;
inline constexpr INT kAnglePicture = 5425;
inline constexpr INT kStyleToolbar = 5426;
inline constexpr INT kAlignToolbar = 5427;
inline constexpr INT kPatternPicture = 5428;
inline constexpr INT kDensityPicture = 5429;
inline constexpr INT kContrastPicture = 5430;
inline constexpr INT kAlignLeft = 5431;
inline constexpr INT kAlignCenter = 5432;
inline constexpr INT kAlignRight = 5433;
inline constexpr INT kBold = 5434;
inline constexpr INT kItalic = 5435;
// Controls of the older layouts that these templates lack.
inline constexpr INT kEdit = 1021;
inline constexpr INT kListLabel = 1024;
inline constexpr INT kIdtGroupLabel = 1032;
inline constexpr INT kIdtGroupLine = 1039;
inline constexpr INT kIdtList = 1048;
inline constexpr INT kIdtItems = 1055;
inline constexpr INT kWatermarkListView = 1082;
inline constexpr INT kOptionLabel = 1085;
inline constexpr INT kSecurityOption = 2526;
inline constexpr INT kAngleList = 2568;
// Limits.
inline constexpr INT kWatermarksMax = 26;
inline constexpr INT kWatermarkBuiltIns = 6;
inline constexpr INT kIDTrackingBuiltIns = 2;
inline constexpr INT kNameChars = 39;
inline constexpr INT kPageListChars = 40;
}  // namespace sectab

// One entry of the page's value lists.
struct SecurityListItem {
  WCHAR wszText[40];
  DWORD dwValue;
};
struct SecurityColorItem {
  DWORD crColor;
  WCHAR wszName[38];
  DWORD dwNameId;
};
// One row of the ID-tracking item list view (1055) of the older layouts:
// the list asks for both texts by callback.
struct SecurityItemRecord {
  WCHAR wszName[260];
  WCHAR wszValue[260];
  BYTE bFlag1;
  BYTE bFlag2;
};
static_assert(sizeof(SecurityItemRecord) == 1042);

// The mnemonic and ellipsis removal of tooltip texts, in place (260
// characters at most), by the UI language's primary language.
void StripSecurityMnemonic(LPWSTR pszText, BYTE bLanguage);
void StripSecurityEllipsis(LPWSTR pszText, bool bRtl);
// The template and conversion code page of a UI language id on a system of
// the given major version (used by SelectPageTemplate).
struct SecurityTemplateChoice {
  WORD wTemplate;
  UINT uCodePage;
};
SecurityTemplateChoice ChooseSecurityTemplate(WORD wLanguage, DWORD dwMajorVersion, bool bSegoe);
bool IsSegoeLanguage(WORD wLanguage);
// The help file's name for a language byte, "VQGKxx84.CHM" or (alt)
// "VQGOxx84.CHM".
std::string SecurityHelpFileName(BYTE bLanguage, bool bAlt);

class ApiCtrlSetSecurityPkg : public CApiModuleControlSet {
 public:
  explicit ApiCtrlSetSecurityPkg(HINSTANCE hModule);
  ~ApiCtrlSetSecurityPkg() override;

  /*  1 */ INT GetVersion() override { return 2; }
  /*  2 */ INT GetPageOrder() override { return m_nPageOrder; }
  /*  3 */ DWORD GetTabId() override { return 9; }
  /*  4 */ DWORD GetPrivateDataId() override { return 0; }
  /*  5 */ LPCWSTR GetTabName() override { return u"Watermark"; }
  /*  6 */ void GetSize(SIZE* pSize) override;
  /*  7 */ void GetDefaultExtent(SIZE* pExtent) override;
  /*  8 */ void SetPosition(INT x, INT y) override;
  /*  9 */ void SetPageIndex(INT nPageIndex, INT nSubIndex) override;
  /* 10 */ INT GetPageIndex() override { return m_nPageIndex; }
  /* 11 */ INT GetSubIndex() override { return m_nSubIndex; }
  /* 12 */ ULONG_PTR GetPageData(BYTE* /*pbIsHandle*/) override { return 0; }
  /* 13 */ void SetExpanded(bool /*bExpanded*/) override {}
  /* 14 */ bool IsEnabled() override { return true; }
  /* 15 */ bool Show(HWND hParent) override;
  /* 16 */ bool Activate(UINT nCtrlId) override;
  /* 17 */ bool DeActivate(UINT nCtrlId) override;
  /* 18 */ bool IsChanged() override { return true; }
  /* 19 */ bool CanApply() override;
  /* 20 */ void SetUIManager(CApiCtrlSetCollection* pHost) override { m_pHost = pHost; }
  /* 21 */ CApiCtrlSetCollection* GetUIManager() override { return m_pHost; }
  /* 22 */ void DevModeChanged(CApiPrinterData* pPrinterData) override;
  /* 23 */ void OnCollectionNotify(DWORD /*dwValue*/) override {}
  /* 24 */ bool IsStackable() override { return true; }
  /* 25 */ void SetState(INT nState) override { m_bState = static_cast<BYTE>(nState); }
  /* 26 */ INT GetState() override { return m_bState; }
  /* 27 */ INT GetPluginData(DWORD dwId, void* pBuffer, INT cbBuffer) override;
  /* 28 */ INT SetPluginData(DWORD /*dwId*/, const void* /*pData*/, INT /*cbData*/) override { return -1; }
  /* 29 */ bool OnApply() override;
  /* 30 */ bool CheckControlAccess(HWND hControl) override;
  /* 31 */ void Lock() override {}
  /* 32 */ void Unlock() override {}
  /* 33 */ CTreeList* GetSettingNodes() override { return nullptr; }
  /* 34 */ bool LoadResString(UINT nStringId, LPWSTR pszWide, LPSTR pszNarrow) override;

  // Helpers of the control set.
  void CopyStringToWide(LPCSTR pszText, LPWSTR pszResult);
  // The text a line or item source stands for; false for a source without one.
  bool SourceText(CSPKGSettings& s, DWORD dwSource, LPWSTR pszText);
  void CopyStringToMultiByte(LPCWSTR pszText, LPSTR pszResult);
  bool IsRtlLanguage() const;
  bool UsesSegoeTemplate();
  void ShowToolTip(UINT uStringId, HWND hControl);
  void SetDefaultExtent(INT cx, INT cy) {
    m_extent.cx = cx;
    m_extent.cy = cy;
  }

  // The working block and the print settings the package needs.
  bool LoadPrivateData();
  void ApplyPrintConstraints();
  INT OnDestroy();

  // Help, layout, messages and the page list.
  void OnHelp(HWND hPage, const HELPINFO* pInfo);
  bool OpenHelpTopic(HWND hWnd, LPCSTR pszTopic);
  void SelectHelpFile();
  void SelectHelpFileAlt();
  bool CallBigHelp(const HELPINFO* pInfo, DWORD dwContext);
  bool ReLayOutDlgControls(HWND hDlg, UINT uTemplate);
  void SelectDialogFont();
  void SetButtonLetters();
  INT ShowMessage(UINT uTextId, UINT uCaptionId, UINT uStyle);
  void RepaintPreview(HWND hWnd);
  // Bitmap uBitmapId of the dialog's instance drawn at its own size centred
  // in the control (offsets at least 1), its top-left colour transparent.
  // False when the bitmap or the control is missing.
  static bool DrawDlgItemBitmap(HWND hDlg, HDC hdc, UINT uBitmapId, INT nCtrlId);
  static bool CheckPageListChars(LPCSTR pszList);
  static bool CheckPageList(LPSTR pszList);
  static bool CheckPageRangeItem(LPSTR pszItem);

  // The page.
  WORD SelectPageTemplate();
  static INT_PTR SecurityPageDlgProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  // The tab of a security page: the window itself or a window it lies in
  // (a plug-in dialog); null when there is none.
  static ApiCtrlSetSecurityPkg* FromPageWindow(HWND hWnd);
  bool InitPage();
  void resetMenuParam(bool bReload);
  void AdjustLayoutForLanguage();
  void UpdateCoverCheckbox(bool bEnable);
  bool IsCoverChoiceFree();
  bool GetForcedCoverState();
  void ForceCoverOn();
  void ForceCoverOff();
  bool IsFirstPageListed();
  void SetLineSourceText(INT nLine, DWORD dwSource);
  void SetItemSourceText(INT nSlot, DWORD dwSource);
  bool HasStoredPassword(LPCSTR pszValueName);
  bool LoadPageDevMode();
  bool ConvertDevModeAToW(const DEVMODEA* pSource);
  bool AllocPageDevMode(DWORD cbSize);
  void OnPaint(const PAINTSTRUCT* pPaint);

  // Lists and previews.
  void InitListControls();
  void RefreshFromDefinition();
  void FillLineSourceLists(HWND hPage);
  void FillFontList(HWND hPage);
  void FillSizeList(HWND hPage);
  void FillAngleList(HWND hPage);
  void FillShadingList(HWND hPage);
  void FillPrintOntoList(HWND hPage);
  void FillColorList(HWND hPage);
  void FillPatternList(HWND hPage);
  void FillContrastList(HWND hPage);
  void SelectFromDefinition(INT nCtrlId);
  void ShowDefinitionText(INT nCtrlId);
  void ShowLineSources();
  void ShowLineSourceText(INT nEditId, DWORD dwKind);
  void ShowFontStyle();
  void ShowFooterAlignment();
  void SetToolbarButtonState(HWND hToolbar, INT nButton, bool bChecked, bool bEnabled);
  HWND CreateStyleToolbar();
  HWND CreateAlignmentToolbar();
  void AdjustLockPicturePosition();
  INT CheckTextProperty(HWND hPage, WORD wCode, INT nProperty, INT nEditId, INT nMin, INT nMax);
  INT CheckNumberProperty(HWND hPage, WORD wCode, INT nProperty, INT nEditId, INT nMin, INT nMax);
  static bool IsBlankText(LPCWSTR pszText);
  void PaintTabIcons(const PAINTSTRUCT* pPaint);
  void SetDroppedWidth(HWND hDlg, INT nCtrlId);
  // The localised name of a default East-Asian font for the UI language
  // ("MS PGothic", "Gulim", "SimSun", "MingLiU"): true when the name (an
  // ANSI buffer of cbName bytes) was replaced.
  bool TranslateFontName(LPSTR pszName, size_t cbName);
  // The GDI character set of an ANSI code page.
  static INT CodePageToCharset(UINT uCodePage);
  // The text's extent in pixels in the page font, from the outline the text
  // draws (largest plus smallest x of its points); 0 without a page font.
  INT MeasureTextOutline(HWND hWnd, LPCWSTR pszText);
  // The definition list's drop-down: as wide as the list with its button,
  // or as the widest item text plus 20 when that is wider.
  void SetDefinitionDropWidth();
  bool ColorsAllowed();

  // Handlers.
  void SelectDefinition(INT nPosition);
  void FillWatermarkCombo();
  void FillIDTrackingCombo();
  // Empties a definition list, adds its "[None]" entry and rebuilds the
  // name lists; false when the entry cannot be added.
  bool ResetDefinitionCombo(HWND h);
  void FillSecurityOptionCombo();
  void SelectComboItem(HWND hPage, INT nCtrlId, INT nPosition);
  void UpdatePageSelection();
  INT FindDefinitionIndex(LPCWSTR pszName);
  void NewWatermark();
  INT SaveWatermark();
  void ReplaceWatermark(INT nIndex);
  INT StoreWatermark();
  void DeleteWatermark(bool bSilent);
  INT ValidateWatermark();
  void PrintSample();
  INT EditWatermark(const CSPKGSettings* pSettings, LPCWSTR pszOldName);
  INT RetryWatermark(const CSPKGSettings* pSettings, LPCWSTR pszOldName);
  void AddIDTracking();
  INT EditIDTracking(const CSPKGSettings* pSettings, LPCWSTR pszOldName);
  INT RetryIDTracking(const CSPKGSettings* pSettings, LPCWSTR pszOldName);
  void RemoveIDTracking();
  void UpdateControls(HWND hPage, bool bEnable);
  void LockControls(HWND hPage);
  void SubclassToolbars();
  void ShowIDTrackingGroup();
  void HideIDTrackingGroup();
  void RefreshIDTrackingItems();
  // The item list view's parts: its state pictures (2747, 2750, 2748, 2749
  // over mask 2746), its two columns, its three rows and their records.
  bool CreateItemImageList();
  void InsertItemColumns();
  void FillIDTrackingItems();
  void FreeIDTrackingItems();
  // A display-information request of the item list: the row's text of the
  // asked column, at most 40 characters.
  static void GetIDTrackingItemText(NMLVDISPINFOW* pInfo);
  // The state-image number of a row: embedded or not.
  INT ItemStateImage(bool bEmbedded) const { return m_anItemStates[bEmbedded ? 3 : 2]; }
  const std::vector<std::unique_ptr<SecurityItemRecord>>& ItemRecords() const { return m_itemRecords; }
  void DrawLockPicture(HDC hdc, const RECT& rcClient);

  // Commands and notifications.
  bool OnCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnNotify(WPARAM wParam, LPARAM lParam);

  // What the tests and the sheet look at.
  HWND GetWindow() const { return m_hWnd; }
  HWND GetUnlockButton() const { return m_hUnlock; }
  const SecurityPackageBlock* GetWorkingBlock() const { return m_pWorking.get(); }
  SecurityPackageBlock* WorkingBlock() { return m_pWorking.get(); }
  CSecurityPkgLinkFromToReg* GetWatermarkStore() const { return m_pSWMStore.get(); }
  CSecurityPkgLinkFromToReg* GetIDTrackingStore() const { return m_pIDTStore.get(); }
  SecurityDefinitionNode* GetCurrentDefinition() const { return m_pCurrent; }
  INT GetSecurityType() const { return m_nSecurityType; }
  bool IsSecurityOn() const { return m_bSecurityOn; }
  bool IsNewPending() const { return m_bNewPending; }
  bool IsEdited() const { return m_bEdited; }
  bool IsPluginChanged() const { return m_bPluginChanged; }
  bool IsOnInit() const { return m_bOnInit; }
  bool IsUnlocked() const { return m_bUnlocked; }
  bool IsPageInitialised() const { return m_bInitialised; }
  bool IsColorAllowed() const { return m_bColorAllowed; }
  UINT GetCodePage() const { return m_uCodePage; }
  WORD GetUILanguage() const { return m_wLanguage; }
  const std::string& GetHelpFile() const { return m_helpFile; }
  const std::string& GetContextHelpPath() const { return m_contextHelp; }
  HWND GetToolTipWindow() const { return m_hToolTip; }
  HWND GetStyleToolbar() const { return m_hStyleToolbar; }
  HWND GetAlignToolbar() const { return m_hAlignToolbar; }
  const std::vector<SecurityListItem>& LineSources() const { return m_lineSources; }
  const std::vector<SecurityListItem>& Sizes() const { return m_sizes; }
  const std::vector<SecurityListItem>& Angles() const { return m_angles; }
  const std::vector<SecurityListItem>& Shadings() const { return m_shadings; }
  const std::vector<SecurityListItem>& Patterns() const { return m_patterns; }
  const std::vector<SecurityListItem>& Contrasts() const { return m_contrasts; }
  const std::vector<SecurityColorItem>& Colors() const { return m_colors; }
  const std::vector<std::string>& Fonts() const { return m_fonts; }
  void GetButtonLetters(INT* pNew, INT* pDelete, INT* pEdit) const {
    *pNew = m_nKeyNew;
    *pDelete = m_nKeyDelete;
    *pEdit = m_nKeyEdit;
  }
  void GetPageFont(INT* pCharset, INT* pPoints, std::u16string* pFace) const {
    *pCharset = m_nFontCharset;
    *pPoints = m_nFontPoints;
    *pFace = m_fontFace;
  }
  INT GetSheetButton() const { return m_nSheetButton; }
  bool HasPageDevMode() const { return m_pPageDevMode != nullptr; }

 private:
  static LRESULT AngleIconWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static LRESULT FontStyleToolbarWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static LRESULT AlignToolbarWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static LRESULT UnlockButtonWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  // The push buttons' keyboard: Return and their access letters act on them
  // inside the property sheet.
  static LRESULT EditButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static LRESULT DeleteButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static LRESULT NewButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static LRESULT PrintSampleButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static LRESULT SaveButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static LRESULT PushButtonProc(INT nButton, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void RunButtonAction(INT nCtrlId, bool bReturn);
  void SubclassButtons();
  CApiPrinterData* PrinterData() const;
  CApiUIManager* UIManager() const;
  bool IsNarrow() const;
  void FileNewIDTracking(CSPKGSettings* pEdit, LPCWSTR pszOldName);
  void DropWatermark(INT nIndex);
  void DropIDTracking(INT nIndex);
  bool EditIDTrackingCopy(CSPKGSettings* pEdit);
  BYTE LanguageByte() const { return static_cast<BYTE>(m_wLanguage & 0xFF); }
  HWND CreatePage(HWND hParent);
  void OnDefinitionListChange();
  void OnDocumentGuard();
  void OnPatternChange();
  void OnFontStyle(INT nId);
  void OnAlignment(INT nId);
  void MarkModified();
  void MarkChanged();
  void RefreshPreview();
  void ResetWorkingBlock();
  INT AskSavePending(UINT uButtons);
  bool CheckPageListBeforeLeaving(UINT uCaptionId);
  void NewDefinitionName(LPWSTR pszName);
  void BuiltInName(INT nIndex, LPWSTR pszName);
  bool GetComboText(INT nCtrlId, INT nPosition, LPWSTR pszText, INT cch);
  // The definition list's selection: its text (the pending new entry while
  // one is pending) and the typed name, both of 260 characters; the position.
  INT ReadDefinitionNames(LPWSTR pszListed, LPWSTR pszTyped);
  void RebuildNameLists();
  DWORD PropertyValue(INT nProperty, DWORD dwDefault);
  void SetPropertyValue(INT nProperty, DWORD dwValue);
  void SetOverprintControl();
  void SetPageListText(LPCSTR pszText);
  void CreateUnlockButton();
  bool OverprintMandatory();
  bool SetupOverprintBit() const;

  // Host and page.
  CApiCtrlSetCollection* m_pHost = nullptr;
  HINSTANCE m_hModule = nullptr;
  HWND m_hWnd = nullptr;
  HWND m_hParent = nullptr;
  HWND m_hHolder = nullptr;  // the hidden parent of a page made before Show
  INT m_x = 0;
  INT m_y = 0;
  INT m_nPageIndex = 0;
  INT m_nSubIndex = 0;
  RECT m_rcPreview{};
  RECT m_rcPattern{};
  RECT m_rcContrast{};
  RECT m_rcDensity{};
  SIZE m_size{};
  INT m_nPageOrder = 0;
  SIZE m_extent{};
  BYTE m_bState = 0;

  // Definitions.
  std::unique_ptr<CSecurityPkgLinkFromToReg> m_pSWMStore;
  std::unique_ptr<CSecurityPkgLinkFromToReg> m_pIDTStore;
  INT m_nSWMCount = 0;
  INT m_nIDTCount = 0;
  bool m_bSecurityOn = false;
  bool m_bCover = false;
  std::vector<const void*> m_swmNames;
  std::vector<const void*> m_idtNames;
  SecurityDefinitionNode* m_pCurrent = nullptr;
  INT m_nCurrentIndex = 0;
  INT m_nSecurityType = 0;
  bool m_bClient = false;

  // Flags.
  bool m_bOnInit = true;
  bool m_bReturnToOk = false;
  bool m_bCorrectName = false;
  bool m_bReselect = false;
  bool m_bInitialised = false;
  bool m_bSecurityOff = true;
  bool m_bUnlocked = false;
  bool m_bPluginChanged = false;
  bool m_bNewPending = false;
  bool m_bEdited = false;
  bool m_bReplaced = false;
  INT m_nLastSelected = 0;
  bool m_bMayEdit = false;
  bool m_bPasswordStored = false;
  bool m_bColorAllowed = true;
  bool m_bCustomPattern = false;
  bool m_bSolid = false;
  bool m_bTabOnFocus = false;
  bool m_bTextGuard = false;
  bool m_bNumberGuard = false;
  bool m_bStyleGuard = false;
  bool m_bPageListGuard = false;  // the page writes the page-list field itself
  bool m_bStyleKey = false;
  INT m_nStyleKeyButton = 0;
  bool m_bAlignKey = false;
  BYTE m_bOverprint = 0;
  bool m_bFooterOn = false;
  bool m_bGuardOn = false;
  DWORD m_dwShading = 1;
  DWORD m_dwContrast = 4;
  INT m_nSheetButton = 0;

  // Working data.
  std::unique_ptr<SecurityPackageBlock> m_pWorking;
  std::unique_ptr<BYTE[]> m_pPluginData;
  bool m_bFromPluginData = false;
  DEVMODEW* m_pDevMode = nullptr;
  PDMAIN* m_pMain = nullptr;
  PRINTER_SETUP* m_pSetup = nullptr;
  DEVMODEW* m_pPageDevMode = nullptr;  // the printer's default DEVMODE (or the widened copy)
  HGLOBAL m_hPageDevMode = nullptr;    // the widened copy's block
  UINT m_uCodePage = 0;
  WORD m_wLanguage = 9;
  CResourceHandler* m_pStrings = nullptr;
  HFONT m_hFont = nullptr;
  INT m_nFontCharset = 1;
  INT m_nFontPoints = 8;
  std::u16string m_fontFace;
  INT m_nKeyNew = 'A';
  INT m_nKeyDelete = 'D';
  INT m_nKeyEdit = 'E';
  std::string m_helpFile;
  std::string m_helpPath;
  std::string m_contextHelp;
  bool m_bHtmlHelp = false;

  // Windows and pictures.
  WNDPROC m_pfnAngleProc = nullptr;
  WNDPROC m_pfnStyleProc = nullptr;
  WNDPROC m_pfnAlignProc = nullptr;
  WNDPROC m_pfnUnlockProc = nullptr;
  INT m_nHotButton = 0;
  CTransparentBitmap m_lockPicture;
  HWND m_hUnlock = nullptr;
  HWND m_hToolTip = nullptr;
  std::u16string m_toolText;
  HWND m_hStyleToolbar = nullptr;
  HWND m_hAlignToolbar = nullptr;
  HIMAGELIST m_hStyleImages = nullptr;
  HIMAGELIST m_hAlignImages = nullptr;
  // The ID-tracking item list of the older layouts (these templates have
  // none): its state image list, the four state-image numbers and the
  // rows' records.
  HIMAGELIST m_hItemImages = nullptr;
  INT m_anItemStates[4] = {};
  HWND m_hItemList = nullptr;  // the list view the pictures and columns were made for
  std::vector<std::unique_ptr<SecurityItemRecord>> m_itemRecords;

  // Lists.
  std::vector<SecurityListItem> m_lineSources;
  std::vector<SecurityListItem> m_sizes;
  std::vector<SecurityListItem> m_angles;
  std::vector<SecurityListItem> m_shadings;
  std::vector<SecurityListItem> m_patterns;
  std::vector<SecurityListItem> m_contrasts;
  std::vector<SecurityColorItem> m_colors;
  std::vector<std::string> m_fonts;
  std::u16string m_computerName;
  std::u16string m_userName;
  std::u16string m_macAddress;
  std::u16string m_ipAddress;
  WCHAR m_wszCheckCaption[260] = {};
  WCHAR m_wszNoName[260] = {};
  WCHAR m_wszNoText[260] = {};
};
