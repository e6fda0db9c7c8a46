// CUIManager: the property-sheet manager of the printer-interface library.
//
// One per document or device sheet. It walks the printer's module records,
// loads each module's control-set collection through the module's
// "GetClass", takes the control sets that belong on the sheet, sorts them
// into pages and lays them out in rows (spilling onto sub-pages), and is
// called back by the control sets and collections through CApiUIManager.
//
// The pages themselves are built by the page builder (BuildPropertyPage);
// until the sheet is built, a page that asks for it is refused.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/control_set_api.h"
#include "framework/ctrlset_collection_api.h"
#include "framework/module_exports.h"
#include "framework/plugin_api.h"
#include "framework/transparent_bitmap.h"
#include "framework/ui_manager_api.h"
#include "platform/commctrl_tooltip.h"
#include "platform/compstui.h"
#include "platform/loader.h"
#include "platform/types.h"
#include "platform/winuser.h"
#include "platform/winuser_controls.h"

class CPrinterData;

namespace zv::ui {

inline constexpr int kSheetMaxPages = 16;
inline constexpr int kSheetTitleChars = 64;  // the terminator included

// The per-sheet record the sheet keeps as compstui's UserData. CreateUI
// fills the page count, layout kind, titles and tab ids.
struct SheetRecord {
  class CUIManager* pUIManager;
  COMPROPSHEETUI* pComPropSheetUI;
  DLGPAGE* pDlgPages;
  OPTITEM* pOptItems;
  DWORD dwPageCount;
  WORD wLayoutKind;
  WCHAR szPrinterName[kSheetTitleChars];
  WCHAR szTitles[kSheetMaxPages][kSheetTitleChars];
  BYTE bApplicationSheet;
  DWORD dwTabIds[kSheetMaxPages];
  // The dialog template every page of the sheet is made from.
  WORD wPageTemplate;
};

// The UI manager's record of one property page.
struct PageRecord {
  HWND hOverlay;
  HWND hSubPageNav;  // only for a page with more than one sub-page
  INT nSubPageCount;
  INT nCurrentSubPage;
  DWORD dwTabId;
  bool bStackable;
  HWND hAboutWindow;
  HWND hSecondButton;  // always none
  WORD wReserved;
  DWORD dwPrivateDataId;  // of the page's first control set
};

// The overlay window class every page uses.
inline constexpr char16_t kOverlayClassW[] = u"JtPropOverlay32";
inline constexpr char kOverlayClassA[] = "JtPropOverlay32";

// Sub-page navigator controls (dialog 102) and the "Advanced Settings"
// dialog (113).
inline constexpr int kSubPageNavDialogId = 102;
inline constexpr int kSubPagePrevId = 1001;
inline constexpr int kSubPageNextId = 1002;
inline constexpr int kSubPageNumberId = 1004;
inline constexpr int kDynamicPageDialogId = 113;

// The About control beside OK and Cancel, and the sheet's Apply button.
inline constexpr int kAboutControlId = 30000;
inline constexpr int kApplyButtonId = 0x3021;
// The About picture and the sheet's two background pictures ("PNGS").
inline constexpr int kAboutBitmapId = 133;
inline constexpr int kSheetBackgroundPictureId = 1110;
inline constexpr int kStripPanelPictureId = 1111;
// The main tabs: the ones that get the vertical strip.
inline constexpr DWORD kFirstMainTabId = 5999;
inline constexpr DWORD kLastMainTabId = 6006;
inline constexpr int kMainTabCount = 8;

// The colour-adjustment values of the tabs and the copy a sheet keeps.
inline constexpr char kColorDataValue[] = "ZVColorData2";
inline constexpr char kColorDataBackupValue[] = "ZVColorData2_Backup";
inline constexpr DWORD kColorDataSize = 1728;
// The per-user sub-device value OK of a shell sheet keeps (DWORD 1).
inline constexpr char kSubDeviceValue[] = "TPDLSubDevSet";

// DPI classes of the desktop (layout tables are keyed by them).
enum class DpiClass { kNormal, kMedium, kHigh };

// The two window procedures the sheet skin puts on the property sheet and
// its tab control (each passes on what it does not answer).
LRESULT SheetSubclassProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
LRESULT TabStripSubclassProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
// The procedure of the About picture and of the sub-page navigator.
LRESULT BrandPictureProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
INT_PTR SubPageNavProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
// The procedures the two subclasses replaced (process-wide, one each).
WNDPROC SavedSheetProc();
WNDPROC SavedTabStripProc();

// Whether a control set lies on page nPageIndex: its page index, and not
// one of a dynamic group (those are shown only in their own dialog).
bool IsOnPage(CApiControlSet* pSet, INT nPageIndex);

// The TCM_SETITEMSIZE value of the vertical strip (low word the length of
// a tab, high word the strip's width) and the strip panel's width, for a
// language code (low byte compared) and DPI class.
LPARAM TabStripItemSize(WORD wLanguage, DpiClass dpi);
INT StripPanelWidth(WORD wLanguage, DpiClass dpi);

// Module-record walk limits: repairs and remote waits per run.
inline constexpr int kMaxRepairRounds = 5;
inline constexpr int kForceContinueRound = 4;
inline constexpr DWORD kRemoteRepairWaitMs = 200;

// How the UI manager loads, binds and frees module libraries (tests stand
// in for the libraries): the framework's loader of module records.
using ModuleLoader = ::ModuleLibraryLoader;

// Fits the "Advanced Settings" template (cb bytes at pTemplate, two
// controls) to a group of cx by cy dialog units: the dialog grows to that
// size when it is smaller, and both controls move by the difference between
// that size and the template's own, so they keep their place at the bottom
// right. False, nothing changed, when the template is not a two-control
// standard template within cb bytes.
bool FitDynamicPageTemplate(BYTE* pTemplate, size_t cb, INT cx, INT cy);

class CUIManager : public CApiUIManager {
 public:
  // Platform codes: 1 x86, 2 x64 (wide texts), 3 other (ANSI).
  CUIManager(HINSTANCE hInstance, INT nPlatform);
  ~CUIManager() override;

  // ---- CApiUIManager, in slot order ----------------------------------------
  bool InitPropertyPage(HWND hPage, INT nPageIndex, BYTE bPageMode) override;
  void PostRefresh() override;
  INT DevModeChanged() override;
  INT PrivateDataChanged(DWORD dwBlockId, CApiCtrlSetCollection* pSender) override;
  INT InvalidateDevMode() override;
  bool WaitBusy() override;
  bool LayoutDynamicPage(HWND hParent, INT nGroupId) override;
  CApiPrinterData* GetPrinterData() override;
  ULONG_PTR GetPageIcon(INT nPageIndex, INT nUnused, BYTE* pbIsHandle) override;
  HWND GetSheetWindow() override;
  HWND GetReservedWindow() override;
  HWND GetActivePageWindow() override;
  HWND GetReservedWindow2() override;
  bool GetTabFlag() override;
  void SetTabFlag(bool bFlag) override;
  INT GetHelpPageId() override;
  INT GetHelpTopicId() override;
  HWND GetExtraButtonWindow() override;
  HWND GetAboutWindow() override;
  HWND GetPageExtraWindow() override;
  HWND GetPageAboutWindow() override;
  bool IsAboutRunning() override;
  HANDLE GetPrinterHandle() override;
  INT GetPlatform() override;
  void SetSheetOption(bool bOption) override;
  BYTE GetPageMode() override;
  INT GetSheetFlags() override;
  INT GetGroupValue(DWORD dwTabId) override;
  INT GetPluginData(DWORD dwId, void* pBuffer, INT cbBuffer) override;
  INT SetPluginData(DWORD dwId, const void* pData, INT cbData) override;
  INT EnableGroup(INT nPageOrTabId, bool bEnable) override;
  INT GetCollectionCount() override;
  const CtrlSetCollectionArray* GetCollections() override;
  bool OwnsPrinterData() override;
  bool GetDialogState() override;
  void SetDialogState(bool bState) override;

  // ---- Sheet set-up ---------------------------------------------------------
  // Deletes an owned printer-data object, keeps pPrinterData (not owned).
  void AttachPrinterData(CPrinterData* pPrinterData);
  // Loads the modules for the sheets in nFlags (1 device, 2 document), sorts
  // and lays out their control sets and fills the record's page count,
  // layout kind, tab ids and titles (at most kSheetMaxPages pages, titles
  // cut to 63 characters). False when the modules cannot be loaded.
  bool CreateUI(SheetRecord* pRecord, INT nFlags);
  // Walks the module records and loads the collections and their control
  // sets. A second run first drops what the first one loaded.
  bool LoadControlSets(INT nFlags);
  bool VerifyPrivateData();
  // Sorts the control sets; the number of pages.
  INT SortControlSets();
  // Makes nPageCount page records and places every control set.
  void LayoutPages(INT nPageCount);
  SIZE GetPageExtent() const;

  // ---- Page machinery -------------------------------------------------------
  bool CanApplyPage(INT nPageIndex);
  void ShowAboutWindow(INT nPageIndex);
  void HideAboutWindow(INT nPageIndex);
  void DestroyAboutWindow();
  void OnNextSubPage();
  void OnPrevSubPage();
  // Every control set of dynamic group nGroupId is shown in hDialog, which
  // becomes the active page window.
  void OnDynamicPageInit(HWND hDialog);
  // Every control set of the dynamic group learns how the dialog closed.
  void OnDynamicPageClose();
  bool IsWesternUILanguage();

  // ---- Page builder, page notifications and the sheet skin -----------------
  // The language code of every layout decision: the setup record's
  // override when it is set, else the UI language.
  WORD EffectiveUILanguage();
  DpiClass GetDpiClass();
  // Fills the font charset, point size and face from the language.
  void ChooseUIFont();
  INT OnSetActive(HWND hSheet, HWND hPage, INT nPageIndex, UINT uCtrlId);
  bool OnKillActive(INT nPageIndex, UINT uCtrlId);
  INT OnSheetOK(INT nPageIndex);
  // The sub-device mode OK looks at (2: the shell's sheet keeps the
  // "TPDLSubDevSet" per-user value in step with the PDL chosen; any other
  // value: OK leaves it alone). Nothing in the library sets it.
  void SetSubDeviceMode(DWORD dwMode) { m_dwSubDeviceMode = dwMode; }
  INT OnReset(INT nPageIndex);
  // Opens the help topic of the page's tab in the model's help file (the
  // lite interface's fallback files with the lite flag); always 0.
  INT OnHelp(INT nPageIndex);
  // The model family the help choice goes by, and whether that family takes
  // the large models' help file.
  UINT GetModelFamilyNumber();
  bool IsLargeHelpModel();
  LRESULT ProcessCommand(HWND hPage, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void BackupColorData();
  void RestoreColorData();
  void PaintSheetBackground(HWND hSheet);
  bool DrawTabItem(HWND hSheet, const DRAWITEMSTRUCT* pItem);
  void UpdateTabToolTip(LPARAM lParam);
  // Copies the remembered strip background onto the strip.
  void EraseStrip(HWND hTab, HDC hdc);
  bool IsRightToLeftLanguage();
  void DrawBrandPicture(HDC hdc);
  // The previous procedure of the About picture.
  WNDPROC BrandPicturePrevProc() const { return m_pfnBrandPrevProc; }
  bool IsSheetFrameRefreshPending() const { return m_bFrameRefreshPending; }
  void ClearSheetFrameRefresh() { m_bFrameRefreshPending = false; }
  bool IsBackgroundPending() const { return m_bBackgroundPending; }
  HWND TooltipWindow() const { return m_hTooltip; }
  HFONT PageFont() const { return m_hPageFont; }
  INT FontCharset() const { return m_nFontCharset; }
  INT FontPoints() const { return m_nFontPoints; }
  const char* AnsiFace() const { return m_szAnsiFace; }
  const char16_t* WideFace() const { return m_szWideFace; }
  HWND SheetWindow() const { return m_hSheet; }
  HWND PageWindow() const { return m_hPageWindow; }
  RECT MainTabRect(DWORD dwTabId) const;
  const ::CTransparentBitmap* BrandPicture() const { return m_pBrandPicture.get(); }
  // The most recently constructed UI manager (for windows bound to none).
  static CUIManager* LastConstructed();

  // ---- What the page code and tests read -----------------------------------
  const std::vector<CApiControlSet*>& ControlSets() const { return m_controlSets; }
  const std::vector<PageRecord>& Pages() const { return m_pages; }
  std::vector<PageRecord>& Pages() { return m_pages; }
  CApiCtrlSetCollection* MainCollection() const { return m_pMainCollection; }
  bool IsLite() const { return m_bLite; }
  bool IsDefaultSavePending() const { return m_bPdMainMissing; }
  void SetCurrentPage(INT nPage) { m_nCurrentPage = nPage; }
  INT CurrentPage() const { return m_nCurrentPage; }
  void SetSheetWindow(HWND hSheet) { m_hSheet = hSheet; m_hSheetCopy = hSheet; }
  void SetActivePageWindow(HWND hPage) { m_hActivePage = hPage; }
  void SetAboutRunning(bool bRunning) { m_bAboutRunning = bRunning; }
  void SetDynamicResult(bool bOk) { m_bDynamicResult = bOk; }
  INT DynamicGroupId() const { return m_nDynamicGroupId; }
  static INT WndClassUseCount();
  // Replaces the loader; only before LoadControlSets.
  void SetModuleLoader(std::unique_ptr<ModuleLoader> pLoader) { m_pLoader = std::move(pLoader); }

 protected:
  // ---- Seams ----------------------------------------------------------------
  // The pause before record 1 is read again on a remote connection.
  virtual void WaitBeforeRetry();
  // Builds page nPageIndex in hPage (the page builder). Until the sheet is
  // built: false, nothing is shown.
  virtual bool BuildPropertyPage(HWND hPage, INT nPageIndex);
  // Runs the "Advanced Settings" dialog of size (cx, cy) dialog units over
  // hParent; false when its template is missing or not the expected one.
  virtual bool RunDynamicPageDialog(HWND hParent, INT cx, INT cy);

 private:
  // Adopts a collection loaded from record number n (step 9 of the walk);
  // bContributes decides whether its control sets are taken.
  // Sets or deletes "TPDLSubDevSet" as the sub-device mode, the process
  // and the model ask (OK of the sheet).
  void ApplySubDeviceSetting();
  void AdoptCollection(CApiCtrlSetCollection* pCollection, INT n, INT nFlags, bool bContributes);
  // Loads a record's library from the folder (through the framework's
  // loader of module records) and appends it to the module libraries; its
  // GetClass, or null (nothing then stays loaded).
  PFN_GETCLASS LoadRecordedModule(const std::string& folder, const std::string& file);
  void ReleaseCollections();
  // The first record of page index nPage, or null.
  PageRecord* PageAt(INT nPage);
  void ShowSubPage(PageRecord& page, INT nPage);

  HINSTANCE m_hInstance;
  INT m_nPlatform;
  std::unique_ptr<ModuleLoader> m_pLoader = std::make_unique<ModuleLoader>();
  CPrinterData* m_pPrinterData = nullptr;
  bool m_bOwnsPrinterData = true;
  HANDLE m_hPrinter = nullptr;
  HWND m_hSheet = nullptr;
  INT m_nCurrentPage = 0;
  INT m_nSheetFlags = 0;
  // The collections own their control sets; the UI manager owns the
  // collections and the libraries they came from.
  std::vector<CApiCtrlSetCollection*> m_collections;
  CtrlSetCollectionArray m_collectionView{nullptr, 0};
  std::vector<CApiControlSet*> m_controlSets;
  std::vector<PageRecord> m_pages;
  std::vector<HMODULE> m_libraries;
  HWND m_hAbout = nullptr;
  bool m_bDialogState = false;
  BYTE m_bPageMode = 0;
  bool m_bDynamicResult = false;
  INT m_nDynamicGroupId = 0;
  INT m_nColumnGap = 0;
  INT m_nRowGap = 0;
  INT m_nBottomReserve = 0;
  INT m_nRightMargin = 0;
  INT m_nTop = 0;
  INT m_nLeft = 0;
  bool m_bSheetOption = false;
  bool m_bLite = false;
  HWND m_hSheetCopy = nullptr;
  HWND m_hActivePage = nullptr;
  HWND m_hReserved2 = nullptr;
  HWND m_hDynamicDialog = nullptr;
  CApiCtrlSetCollection* m_pMainCollection = nullptr;
  bool m_bTabFlag = false;
  bool m_bVista = true;
  bool m_bAboutRunning = false;
  bool m_bPdMainMissing = false;
  DWORD m_dwSubDeviceMode = 0;

  // Page builder and sheet skin.
  HWND m_hPageWindow = nullptr;
  HFONT m_hPageFont = nullptr;
  INT m_nFontCharset = 1;
  INT m_nFontPoints = 8;
  char m_szAnsiFace[32] = {};
  char16_t m_szWideFace[32] = {};
  std::unique_ptr<::CTransparentBitmap> m_pBrandPicture;
  WNDPROC m_pfnBrandPrevProc = nullptr;
  bool m_bFrameRefreshPending = true;
  bool m_bBackgroundPending = false;
  HWND m_hTooltip = nullptr;
  TOOLINFOW m_toolInfo{};
  RECT m_tabRects[kMainTabCount] = {};
  HDC m_hBackgroundDC = nullptr;
  HBITMAP m_hBackgroundBitmap = nullptr;
  char16_t m_szTipText[260] = {};
  HGDIOBJ m_hBackgroundOld = nullptr;
};

}  // namespace zv::ui
