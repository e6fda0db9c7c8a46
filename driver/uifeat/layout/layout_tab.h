// CControlSetLayout2: the Layout tab of the printing-preferences sheet.
//
// The page edits pdMain in place: pages per sheet with page order and
// borders, scaling, booklet, poster, full bleed and the gutter button. Its
// pictures are clickable partners of buttons; every change is pushed to the
// sheet's preview panel. While the page is active its own procedure sits on
// the sheet window (MyPropSheetProc_Layout) for the panel and About buttons.
#pragma once

#include "framework/custom_paper_store.h"
#include "framework/pdmain.h"
#include "framework/printer_common_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "framework/ui/password_dlg.h"
#include "framework/ui/tree_list.h"
#include "platform/types.h"
#include "platform/winuser.h"
#include "uifeat/tab_base.h"

#include <memory>
#include <string>
#include <vector>
#include <utility>

class CMainControlSets;
class CPanelDlg;
struct TreeListNode;

namespace layout {

// Control ids of the page.
enum : INT {
  kBookletCheck = 1010,
  kBookletSettings = 1016,
  kNupCount = 1128,
  kNupBorders = 1255,
  kNupCheck = 1338,
  kPosterSettings = 1339,
  kNupGroupLabel = 1342,
  kPosterGroup = 1343,
  kBindLeftRadio = 1386,
  kBindRightRadio = 1387,
  kScaleEdit = 1508,
  kScaleLabel = 1526,
  kScaleSpin = 1527,
  kBookletGroup = 1528,
  kBookletText = 1529,
  kFullBleedGroup = 1530,
  kFullBleedText = 1531,
  kGutterButton = 1693,
  kPageOrderLabel = 1951,
  kPosterSizeLabel = 1953,
  kPosterSizeList = 1954,
  kPosterModeList = 1955,
  kPosterModeLabel = 1956,
  kFullBleedModeLabel = 1957,
  kFullBleedModeList = 1958,
  kScaleRange = 1959,
  kNupCountLabel = 1969,
  kScaleGroup = 4101,
  kDefaultButton = 5123,
  kDefaultsRestored = 5124,  // sent to the panel row after the defaults were restored
  kPicNup = 5180,
  kPicPoster = 5182,
  kPicScale = 5183,
  kPicBookletOff = 5185,
  kPicBindRight = 5186,
  kPicBindLeft = 5187,
  kPicFullBleedOff = 5189,
  kPicFullBleed1 = 5191,
  kPicFullBleed2 = 5197,
  kPicFullBleed3 = 5201,
  kLockButton = 5204,
  kNupPartner = 5270,
  kPosterPartner = 5279,
  kFullBleedOffPartner = 5280,
  kFullBleed1Partner = 5281,
  kFullBleed2Partner = 5282,
  kFullBleed3Partner = 5283,
  kBookletOffPartner = 5284,
  kBindLeftPartner = 5285,
  kBindRightPartner = 5286,
  kPageOrderList = 11337,
  kPosterCheck = 21507,
  kFullBleedCheck = 21508,
};

inline constexpr DWORD kTabId = kTabIdLayout;
inline constexpr DWORD kPrivateDataId = TabPrivateDataId(kTabId);
inline constexpr DWORD kHelpContext = TabHelpContext(kTabId);
inline constexpr UINT kReLayoutId = 11223;
inline constexpr INT kNupValueCount = 8;
inline constexpr INT kPageOrderEntries = 13;

// The three accelerator letters (upper case, 0 none) of the gutter, poster
// and Default buttons for a UI language id.
struct HotKeyLetters {
  UINT chGutter, chPoster, chDefaults;
};
HotKeyLetters HotKeysForLanguage(WORD wLangId);

// The page template for the low byte of the UI language.
UINT LayoutTemplateFor(BYTE bLanguage, bool bVistaOrLater, bool bWin10OrLater);

// The up-down step of the scaling: value + delta, rounded to tens unless
// the delta is 1 or the result is a multiple of 5, then clamped.
INT StepScale(INT nValue, INT nDelta, INT nMin, INT nMax);

// The DEVMODE's poster block, or null: a block shorter than 304 bytes
// counts as absent.
PosterBlock* FindPosterBlock(CApiPrinterData* pPrinterData);

}  // namespace layout

// One page-order entry: its text, its code and whether the count offers it.
struct PageOrderEntry {
  WORD wStringId;
  WORD wOrder;
  BYTE bOffered;
};

class CControlSetLayout2 : public CAPIMainControlSet {
 public:
  CControlSetLayout2();
  ~CControlSetLayout2() override;

  // ---- The control-set operations the Layout tab answers itself --------
  void GetSize(SIZE* pSize) override;
  bool Show(HWND hParent) override;
  bool Activate(UINT nCtrlId) override;
  bool DeActivate(UINT nFlag) override;
  // True once the page was built.
  bool IsChanged() override { return m_bInitialized != 0; }
  bool CanApply() override { return true; }
  void DevModeChanged(CApiPrinterData* pPrinterData) override;
  void OnCollectionNotify(DWORD) override {}
  bool CheckControlAccess(HWND hCtrl) override;
  CTreeList* GetSettingNodes() override;

  // ---- Page ---------------------------------------------------------------
  bool InitPage();
  bool IsInitialized() const { return m_bInitialized != 0; }
  void LoadLabels();
  bool LockAllControls();
  void InitHotKeys();
  void OnHotKey(LPARAM lParam);
  // Registers (or takes back) Alt with the three letters for the page.
  void RegisterHotKeys(bool bOn);

  // ---- Sheet subclass and panel -------------------------------------------
  bool OnSheetCommand(HWND hSheet, WPARAM wParam, LPARAM lParam);
  // Hides the shown panel, or shows it (made when needed) with the layout
  // picture while the Layout page is current.
  void TogglePanel();
  void OnSheetMove(HWND hSheet, WPARAM wParam, LPARAM lParam);
  void DestroyPanel();
  // Gives the sheet its own procedure back and takes the tab's property off.
  void ReleaseSheet();
  static LRESULT MyPropSheetProc_Layout(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  CPanelDlg* Panel() const { return m_pPanel; }

  // ---- Paper sizes -------------------------------------------------------
  INT SelectA3PaperSize(CApiPrinterData* pPrinterData);
  bool IsA4WithA3Poster();
  INT FindA3PaperIndex();
  // The model's size count and +68 bit 1 for large output paper.
  void LoadPaperSizeRecords();
  // ---- Custom sizes: the stored list in the chain of the UI language's form
  // (wide for a Vietnamese UI), behind a head node made at Activate.
  bool UsesWideCustomList();
  // Makes the empty head of the current form's chain (after a free).
  bool MakeCustomSizeHead();
  // Fills the chain from the store; false when there is no list.
  bool LoadCustomPaperSizes();
  // Appends an entry; the new node, or null (no head or no memory).
  CPSNode* AppendCustomSize(const char* pszName, INT nWidth, INT nLength, INT nUnit, INT bSelected);
  CPSNodeW* AppendCustomSizeW(const char16_t* pszName, INT nWidth, INT nLength, INT nUnit, INT bSelected);
  // The n-th entry (0 first) of the narrow or wide chain, or null.
  CPSNode* FindCustomSize(DWORD n);
  CPSNodeW* FindCustomSizeW(DWORD n);
  // Frees the chain of the current UI language's form, head included.
  void FreeCustomSizeLists();
  CPSNode* CustomListHead() const { return m_pCpsList; }
  CPSNodeW* CustomListHeadW() const { return m_pCpsListW; }
  // The fit ratio from the print size to paper index wDest (0: unusable);
  // bFullSize compares whole sheets instead of printable areas.
  DWORD GetFitRatio(WORD wDest, DWORD* pdwX, DWORD* pdwY, bool bFullSize = false);
  // +384 takes the fit scale clamped to 20..500; 0 leaves it as it is.
  void SetFitScale(DWORD dwScale);
  void StoreFitRatios();

  // ---- Pages per sheet ------------------------------------------------------
  void FillNupCountList();
  void InitPageOrderTable();
  bool SelectNupCount();
  bool FillPageOrderList();
  bool SelectPageOrder();
  void EnableNupGroup();
  void DisableNupGroup();
  void EnableNupControls();
  void DisableNupControls();
  void ToggleNup();
  void OnNupCountChange(WORD wCode);
  void OnPageOrderChange(WORD wCode);
  void UpdateNupRotation();
  bool IsNupLocked() const;

  // ---- Scaling ------------------------------------------------------------
  void ShowScale(INT nValue);
  void DisableScaling();
  void EnableScaling();
  void OnScaleEdit(WORD wCode);
  void FilterScaleText(WORD wCode);
  void CommitScaleText();
  LRESULT OnScaleSpin(const NMHDR* pHeader);

  // ---- Commands -------------------------------------------------------------
  bool OnCommand(WPARAM wParam, LPARAM lParam);

  // ---- Defaults ---------------------------------------------------------------
  // Whether the layout settings equal those of the default DEVMODE (true
  // when no defaults can be had); the Default button follows it.
  bool IsAtDefaults();
  // Asks, then puts the layout settings of the default DEVMODE back.
  void RestoreDefaults();
  // Pushes the settings a control changes to the preview panel (rows and
  // picture); with nFlag the rows that take a group get the tab's branch.
  // 0 without a created panel, else 1.
  DWORD UpdatePanelItem(INT nCtrlId, INT nFlag);

  // ---- Full bleed: the check box, the mode list and the four pictures ------
  // The painters draw one picture each (nothing on a model without full
  // bleed); the mouse position of the paint picks the hot picture.
  void PaintFullBleedOff(HDC hdc);
  void PaintFullBleedMode0(HDC hdc);
  void PaintFullBleedMode1(HDC hdc);
  void PaintFullBleedMode2(HDC hdc);
  bool FillFullBleedModeList();
  bool ReadFullBleedMode();
  void EnableFullBleedMode();
  void DisableFullBleedMode();
  void EnableFullBleed();
  void DisableFullBleed();
  // Full bleed is offered while scaling is 100 %, booklet and pages per
  // sheet are off and no poster is chosen (PDL classes 7 and 11 keep the
  // controls as they are).
  void UpdateFullBleedAvailability();
  // The layout, then the finishing, after m_bFullBleed changed: on, full
  // bleed switches the other layout features off; off, they come back as
  // their own rules allow.
  void ApplyFullBleedToLayout();
  void ApplyFullBleedToFinishing();
  // The commands of the full-bleed controls; false for another control.
  bool OnFullBleedCommand(INT nCtrlId, WORD wCode);
  bool IsFullBleedOn() const { return m_bFullBleed != 0; }
  SHORT FullBleedMode() const { return m_nFullBleedMode; }
  bool IsFullBleedLocked() const { return m_bFullBleedLocked != 0; }

  // ---- Poster: the check box, the size and mode lists, the settings button --
  void OnPosterCheck();
  // Opens the poster settings dialog on the DEVMODE's poster block.
  void OnPosterSettings();
  // Reloads the tiling and mode from the poster block and applies the rules.
  void UpdatePosterState();
  void ShowPosterChoice();
  // Poster off (1 x 1 in the block) and its controls locked.
  void DisablePosterAll();
  void EnablePoster();
  void DisablePosterDetails();
  void EnablePosterDetails();
  // The rest of the page and pdMain after the tiling changed.
  void ApplyPosterToLayout();
  void ApplyPosterToPrivateData();
  // Leaving the page with a poster: simplex, no inserts, covers or
  // watermark.
  void ApplyPosterRulesOnLeave();
  // After pages per sheet went off: the poster comes back where allowed.
  void ReconsiderPosterAfterNup();
  bool FillPosterSizeList();
  bool ReadPosterSize();
  bool FillPosterModeList();
  bool ReadPosterMode();
  // The commands of the poster controls; false for another control.
  bool OnPosterCommand(INT nCtrlId, WORD wCode);
  bool IsPosterLocked() const { return m_bPosterLocked != 0; }
  WORD PosterMode() const { return m_wPosterMode; }

  // ---- Pictures -------------------------------------------------------------
  void UpdateFullBleedButtons();
  void UpdateBookletButtons();
  void AdjustForMediumDpi();
  void AdjustForHighDpi();
  bool IsBookletOffered() const;
  bool IsFullBleedOffered() const;

  // Read-only state for the hosts and tests.
  bool IsNupLockedFlag() const { return m_bNupLocked != 0; }
  bool IsScaleLocked() const { return m_bScaleLocked != 0; }
  bool HasPosterModule() const { return m_bPosterModule != 0; }
  bool DefaultsEnabled() const { return m_bDefaultsEnabled != 0; }
  bool CanRestore() const { return m_bCanRestore != 0; }
  bool PanelToggle() const { return IsPanelShown(); }
  UINT HotKeyGutter() const { return m_chKeyGutter; }
  UINT HotKeyPoster() const { return m_chKeyPoster; }
  UINT HotKeyDefaults() const { return m_chKeyDefaults; }
  DWORD PosterTiles() const { return m_dwPosterTiles; }
  INT PageOrderCount() const { return m_nPageOrderCount; }
  const PageOrderEntry* PageOrderTable() const { return m_aPageOrder; }
  WNDPROC SheetProc() const { return m_pfnSheetProc; }
  // The picture a painter last chose for a picture control (0: none).
  UINT ShownPicture(INT nCtrlId) const;

  // ---- Lock button, button keys and the settings summary -----------------
  // Gives buttons 1693, 1339, 1016 and (with the Default button shown)
  // 5123 their key procedures.
  void SubclassKeyButtons();
  // Binds, places and shows the lock button when the pages-per-sheet lock
  // is protected by a stored ID-tracking password.
  void BindLockButton();
  HWND LockButton() const { return m_hwndLockButton; }
  bool IsUnlocked() const { return m_bUnlocked != 0; }
  // Resolves the poster module's file name and sets m_bPosterModule.
  bool FindPosterModule();
  TreeListNode* SettingsRoot() const { return m_pSettingsRoot; }

 private:
  // The settings summary's tree (made on first use), its poster row and
  // texts.
  std::unique_ptr<CTreeList> m_pSettingsTree;
  void AddPosterRow(TreeListNode* pRoot);
  void LoadWideString(UINT nId, WCHAR* psz, UINT cch);
  // ---- end of lock button, button keys and settings summary --------------

 public:
  // ---- Booklet and gutter ---------------------------------------------------------
  // Booklet switched on (1) or off (0) by a command; only for BN_CLICKED.
  void OnBookletChoice(WORD wCode, DWORD dwState);
  // Binding 0 (radio 1386) or 1 (radio 1387) into +68 bits 2-3.
  void SetBookletBinding(WORD wBinding);
  // The booklet group on models with the booklet picture row, and on others.
  void UpdateBookletState();
  void UpdateBookletGroup();
  void ShowBookletBinding();
  void EnableBooklet();
  void DisableBooklet();
  void EnableBookletBinding();
  void DisableBookletBinding();
  void ShowBookletGroup();
  void HideBookletGroup();
  // Header word 190 bit 13 (booklet offered), bit 16 (standard duplex).
  bool IsBookletModel();
  bool HasStandardDuplex();
  // Some output bin leads to a finisher with a stapler.
  bool HasBookletTray();
  // The booklet is locked by the setup: the pages-per-sheet lock at one page
  // a sheet, or the duplex lock without duplex, each with the ID-tracking
  // password protection.
  bool BookletLockedBySetup() const;
  // The output bin for a booklet (0: none). Stapling is probed at each
  // candidate, and the bin that was there is put back after each probe;
  // with bi-fold on, a folding bin found on a model outside classes 3-5
  // is left in +404.
  WORD FindBookletTray();
  // The booklet settings dialog over the page; after OK the Default button
  // follows the defaults. The dialog's result (1 OK, 0 Cancel).
  INT_PTR OpenBookletSettings();
  // The commands of the booklet controls and pictures.
  void OnBookletCommand(INT nCtrlId, WORD wCode);
  // Button 1693 follows booklet and long paper; both widths go to 0 while
  // either is on.
  void UpdateGutterButton();
  // Clears the gutter that duplex binding makes meaningless for the count.
  void ClearGutterForDuplex();
  // Opens the gutter dialog with the limits of the dialogs' unit; its result.
  INT_PTR OnGutterButton();
  double GutterMax() const { return m_dGutterMax; }
  double GutterMin() const { return m_dGutterMin; }
  bool GutterButtonUsable() const { return m_bAdvancedButton != 0; }
  bool BookletLocked() const { return m_bBookletLocked != 0; }

 private:
  void BookletRefresh();
  void PanelBiFoldRow();
  void PanelDestination(WORD wBin);
  bool IsBookletFoldChosen() const;
  bool IsPrintSizeListed() const;
  bool WatermarkExcludesPoster() const;
  bool GuttersOffered() const;
  void AfterLayoutDialog(INT_PTR nResult);
  double m_dGutterMax = 0.0, m_dGutterMin = 0.0;

 protected:
  UINT GetTemplateId() override;
  INT_PTR OnPageMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnDestroyPage(HWND hWnd) override;

 private:
  friend LRESULT LayoutPictureProc(HWND, UINT, WPARAM, LPARAM);
  void Paint(HWND hWnd);
  void DrawBookletPicture(HDC hdc, INT nCtrl, INT nPartner, bool bSelected, const UINT ids[6], BYTE* pbHot,
                          const RECT& rc);
  void DrawNupPicture(HDC hdc);
  void DrawPosterPicture(HDC hdc);
  void DrawScalePicture(HDC hdc);
  void DrawLockPicture(HDC hdc);
  bool IsHot(const RECT& rc) const;
  void MarkChanged();
  void ProfileRow();
  void Focus(INT nCtrlId);
  void InvalidatePic(const RECT& rc);
  void SetNupSetupBit();
  WORD SetupLanguage();

  HWND m_hwndLockButton = nullptr;
  BYTE m_bUnlocked = 0;
  PDMAIN* m_pdMain = nullptr;
  DEVMODEW* m_pDevMode = nullptr;
  CApiPrinterData* m_pPrinterData = nullptr;
  CommonRecordEntry* m_ppPaperSizes = nullptr;
  WORD m_wLangID = 0x0409;
  BYTE m_bCanRestore = 0;
  BYTE m_bShowDefaults = 0;
  BYTE m_bInitialized = 0;
  SIZE m_sizePage{0, 0};
  RECT m_rcPicBookletOff{}, m_rcPicNup{}, m_rcPicPoster{}, m_rcPicScale{};
  BYTE m_bBookletLocked = 0, m_bNupLocked = 0, m_bPosterLocked = 0, m_bScaleLocked = 0;
  RECT m_rcPicFullBleedOff{};
  BYTE m_bFullBleedLocked = 0;
  BYTE m_bFullBleed = 0;
  SHORT m_nFullBleedMode = 0;
  // The mode list's window and the texts last put in it: a list that still
  // holds them is not emptied and filled again with the same entries.
  HWND m_hFilledModeList = nullptr;
  std::u16string m_aFilledModes[3];
  INT m_nPaperSizeCount = 0;
  INT m_nScaleMax = 500, m_nScaleMin = 20;
  INT m_nScale = 100;
  BYTE m_bAdvancedButton = 0;
  WORD m_awNupValues[layout::kNupValueCount] = {};
  PageOrderEntry m_aPageOrder[layout::kPageOrderEntries] = {};
  INT m_nPageOrderCount = 0;
  // The page-order list's window and the entries (text, item data) last
  // put in it, kept as the mode list's are.
  HWND m_hFilledOrderList = nullptr;
  std::vector<std::pair<std::u16string, LPARAM>> m_filledOrders;
  BYTE m_bDuplexStandard = 0, m_bDuplexOptional = 0, m_bDuplexInstalled = 0, m_bBookletModel = 0,
       m_bBookletOnApply = 0;
  PosterBlock* m_pPoster = nullptr;
  DWORD m_dwPosterTiles = kPosterNoTiling;
  WORD m_wPosterMode = 0;
  BYTE m_bHotBookletOff = 0, m_bHotBindLeft = 0, m_bHotBindRight = 0, m_bHotNup = 0, m_bHotPoster = 0;
  PrivateBlockHeader* m_pWatermark = nullptr;
  BYTE m_bDefaultsEnabled = 0;
  BYTE m_bActivated = 0;
  UINT m_chKeyGutter = 0, m_chKeyPoster = 0, m_chKeyDefaults = 0;
  BYTE m_bPanelDirty = 0;
  // While the page is being entered its booklet pictures are only marked
  // for painting; the page is painted once when it has been set up.
  BYTE m_bEntering = 0, m_bPagePaintDue = 0;
  BYTE m_bNupOnLoad = 0;
  SHORT m_nScaleBefore = 100;
  WNDPROC m_pfnSheetProc = nullptr;
  BYTE m_bPosterModule = 0;
  RECT m_rcPicBindLeft{}, m_rcPicBindRight{};
  RECT m_rcPicFullBleed1{}, m_rcPicFullBleed2{}, m_rcPicFullBleed3{};
  RECT m_rcLockButton{};
  BYTE m_bTrackingMouse = 0;
  CPanelDlg* m_pPanel = nullptr;
  // The root of the tab's branch of the settings tree (null until built).
  TreeListNode* m_pSettingsRoot = nullptr;
  // pdMain and poster block of the default DEVMODE (found when compared).
  PDMAIN* m_pDefaultMain = nullptr;
  PosterBlock* m_pDefaultPoster = nullptr;
  BYTE m_bBookletClicked = 0;
  bool FindDefaultBlocks();
  CPSNode* m_pCpsList = nullptr;
  CPSNode* m_pCpsListTail = nullptr;
  CPSNode* m_pCpsListCur = nullptr;
  CPSNodeW* m_pCpsListW = nullptr;
  CPSNodeW* m_pCpsListWTail = nullptr;
  CPSNodeW* m_pCpsListWCur = nullptr;
  HWND m_hSheet = nullptr;  // the sheet the page's procedure and property were put on
  POINT m_ptPaint{-1, -1};
  // The pictures the painters chose, by picture control (the ten in order).
  UINT m_auShown[10] = {};
  void DrawPicture(HDC hdc, UINT nPictureId, INT nCtrlId);  // the mouse in page coordinates while painting
  // ---- Full bleed and poster ----------------------------------------------
  BYTE m_bHotFullBleedOff = 0, m_bHotFullBleed1 = 0, m_bHotFullBleed2 = 0, m_bHotFullBleed3 = 0;
  void DrawFullBleedPicture(HDC hdc, INT nCtrl, INT nPartner, bool bSelected, const UINT ids[6], BYTE* pbHot,
                            const RECT& rc);
  void FullBleedRefresh();
  void FitRefresh();
  void InvalidateFullBleedPictures();
  // The print size's poster byte of the media-size table (0 without one).
  BYTE PrintSizePosterByte();
  // The on-flag (+20) of a private block of the DEVMODE, or null when the
  // block is missing or too short for it.
  DWORD* BlockOnFlag(WORD wBlockId);
  // One page a sheet at 100 %, no gutters, no booklet: what full bleed and a
  // poster both need.
  void SetOnePageLayout();
  // No overlap and no marks, the first poster mode.
  void ClearPosterOptions();
};


// ---- Lock button and button keys ---------------------------------------------
namespace layout {

// What the ID-tracking password dialog hands back (framework/ui/password_dlg.h).
using ::IdtPasswordEntry;
// The ID-tracking password dialog: runs modal over hParent, fills the entry
// and answers the dialog result (0 cancelled).
using IdtPasswordDialog = INT_PTR (*)(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection,
                                      IdtPasswordEntry* pEntry);
// Installs the dialog the lock button runs (null: the built-in one, which
// answers cancelled). The library installs CIDTrkPsdConfDlg::Run when it
// starts.
void SetIdtPasswordDialog(IdtPasswordDialog pfnDialog);
// The key procedures of the page's push buttons.
LRESULT GutterButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
LRESULT PosterSettingsButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
LRESULT DefaultsButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
LRESULT LockButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
LRESULT BookletSettingsButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
// Whether the key procedure of button nCtrlId holds its focus byte.
bool KeyButtonHasFocusByte(INT nCtrlId);
// The lock buttons' check (the Layout and Basic pages): asks for the
// ID-tracking password over hOwner and compares the entry with the stored
// "IDTPassword" in memory; a wrong one gives message 3424 through pPage (a
// cancelled dialog gives none and never unlocks).
// The setup record's old entry field is wiped either way. True when the
// right password was typed.
bool ConfirmIdtPassword(HWND hOwner, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CApiPrinterData* pd,
                        CAPIMainControlSet* pPage);
// The settings locks the right password lifts in the setup record (and, in
// the printing-preferences state, pdMain's unlocked mark).
void LiftIdtLocks(PRINTER_SETUP* pSetup, PDMAIN* pMain, bool bState);

}  // namespace layout
