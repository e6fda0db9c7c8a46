// CControlSetBasic2: the Basic tab of the printing-preferences sheet.
//
// The page edits pdMain and the public DEVMODE in place: duplex and binding,
// output destination, collation and copies, orientation, colour mode and
// LeanPrint, paper source, media type, paper size and print size. Most
// choices are offered twice, as a radio or list and as a clickable picture;
// every change is pushed to the sheet's preview panel. While the page is
// active its own procedure sits on the sheet window (MyPropSheetProc).
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/custom_paper_store.h"
#include "framework/pdmain.h"
#include "framework/printer_common_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/types.h"
#include "platform/winuser.h"
#include "framework/ui/tree_list.h"
#include "uifeat/tab_base.h"

class CMainControlSets;
class CPanelDlg;

namespace basic {

// Control ids of the page.
enum : INT {
  // Collation, reverse order.
  kReverseCheck = 1010,
  kCollateCheck = 1338,
  kCollateRefresh = 1355,  // panel code: collate row
  kUncollatedRadio = 1520,
  kCollatedRadio = 1521,
  kCollatedReverseRadio = 1522,
  kUncollatedReverseRadio = 1523,
  kCollationLabel = 2055,
  kPicUncollated = 5161,
  kPicCollated = 5162,
  kPicCollatedReverse = 5163,
  kPicUncollatedReverse = 5177,
  // Orientation.
  kPortraitRadio = 1011,
  kPortraitRotatedRadio = 1012,
  kLandscapeRadio = 1518,
  kLandscapeRotatedRadio = 1519,
  kRotateCheck = 1929,
  kOrientationLabel = 1930,
  kPicPortrait = 5168,
  kPicPortraitRotated = 5169,
  kPicLandscape = 5170,
  kPicLandscapeRotated = 5171,
  // Colour mode.
  kColorRadio = 1828,
  kMonoRadio = 1083,
  kColorModeLabel = 1086,
  kColorPicRadio = 1524,
  kMonoPicRadio = 1525,
  kColorMode4Radio = 5434,
  kColorCombinationRadio = 61410,
  kColorCombinationList = 61411,
  kPicColor = 5164,
  kPicMono = 5165,
  kPicColorMode4 = 5433,
  kPicColorCombination = 61409,
  kPicMonoDevice = 1986,  // the picture beside the LeanPrint controls
  // LeanPrint.
  kLeanPrintCheck = 1084,
  kLeanPrintGroup = 1085,
  kLeanPrintOffRadio = 1699,
  kLeanPrintOnRadio = 1700,
  kLeanPrintLabel = 5422,
  kLeanPrintFrame = 5154,
  kPicLeanPrintOff = 5166,
  kPicLeanPrintOn = 5167,
  // Duplex.
  kDuplexCheck = 1340,
  kBindingNoneRadio = 1938,
  kBindingLongRadio = 1939,
  kBindingShortRadio = 1940,
  kInstructionSheetCheck = 2021,
  kDuplexFrame = 1093,
  kDuplexFrameLabel = 1094,
  kDuplexLabel1 = 1936,
  kDuplexLabel2 = 1946,
  kDuplexLabel = 5421,
  kDuplexOffRadio = 1701,
  kLongEdgeRadio = 1702,
  kShortEdgeRadio = 1703,
  kPicDuplexOff = 5172,
  kPicLongEdge = 5173,
  kPicShortEdge = 5174,
  // Copies, destination, carbon copy and batch copy.
  kCopiesEdit = 1508,
  kCopiesSpin = 1935,
  kCopiesLabel = 1933,
  kCopiesFrame = 1922,
  kPicCopies = 5176,
  kDestinationList = 1925,
  kDestinationLabel = 1926,
  kMailboxButton = 11693,
  kMailboxPicture = 11694,
  kCarbonCopyButton = 1016,
  kCarbonCopyCheck = 5295,
  kCarbonCopyFrame = 5294,
  kPicCarbonCopy = 5178,
  kBatchCopyButton = 1017,
  kBatchCopyCheck = 5296,
  // Paper.
  kPaperSourceList = 1923,
  kMediaTypeList = 4124,
  kPaperSizeList = 1337,
  kPrintSizeList = 1339,
  kListEnhancementCheck = 5426,
  kCustomPaperButton = 5430,  // opens the custom paper-size dialog
  // Defaults, lock and frames placed only.
  kDefaultsFrame = 5123,
  kDefaultsButton = 5124,
  kLockPicture = 5204,
  kLowerFrame = 61361,
};

inline constexpr DWORD kTabId = kTabIdBasic;
inline constexpr DWORD kPrivateDataId = TabPrivateDataId(kTabId);
inline constexpr DWORD kHelpContext = TabHelpContext(kTabId);
// The page templates of the outside resource module: left to right and its
// right-to-left twin.
inline constexpr UINT kTemplateId = 23200;
inline constexpr UINT kTemplateIdRtl = 23201;

// The template for the low byte of the UI language (1, 13 and 41 read right
// to left).
UINT BasicTemplateFor(BYTE bLanguage);

}  // namespace basic

class CControlSetBasic2 : public CAPIMainControlSet {
 public:
  CControlSetBasic2();
  ~CControlSetBasic2() override;

  // ---- The control-set operations the Basic tab answers itself -----------
  DWORD GetTabId() override { return basic::kTabId; }
  DWORD GetPrivateDataId() override { return basic::kPrivateDataId; }
  bool CanApply() override { return true; }
  INT SetPluginData(DWORD dwId, const void* pData, INT cbData) override;
  INT GetPluginData(DWORD dwId, void* pBuffer, INT cbBuffer) override;
  bool Show(HWND hParent) override;
  bool Activate(UINT nCtrlId) override;
  bool DeActivate(UINT nFlag) override;
  bool IsChanged() override { return m_bInitialized != 0; }
  void DevModeChanged(CApiPrinterData* pPrinterData) override;
  CTreeList* GetSettingNodes() override;

  // ---- Page ---------------------------------------------------------------
  bool InitPage();
  bool IsInitialized() const { return m_bInitialized != 0; }
  bool OnCommand(WPARAM wParam, LPARAM lParam);
  void OnSheetMove(HWND hSheet, WPARAM wParam, LPARAM lParam);
  bool OnSheetCommand(HWND hSheet, WPARAM wParam, LPARAM lParam);
  void OnMoveFinish();
  static LRESULT MyPropSheetProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  // The percentage at which paper size nIndex fits the current print size;
  // negative when it cannot be computed.
  INT GetFitScale(INT nIndex, DWORD* pdwX = nullptr, DWORD* pdwY = nullptr, INT nFlag = 1);
  void SelectMediaType();
  void FillMediaTypeList();
  void SelectPaperSource();
  void FillPaperSourceList();
  void FillPaperSizeList();
  void FillPrintSizeList();
  void SelectPrintSize();
  void UpdateOrientationRadios();
  void OnCustomPaperSize();
  void OnLockPicture();

  // ---- Duplex ----------------------------------------------------------------
  void HideDuplexControls();
  void ShowDuplexControls();
  void UpdateBindingRadios();
  void EnableDuplexControls();
  void DisableDuplexControls();
  void EnableBindingRadios();
  void DisableBindingRadios();
  void EnableManualDuplexControls();
  void ClearManualDuplex();
  bool IsDuplexStandard();
  void SetDuplex();
  void RefreshManualDuplex();
  void RefreshAutoDuplex();
  void ApplyBookletToDuplex();
  void RefreshDuplexControls();
  void OnDuplexRadio(WORD wBinding);
  void UpdateNupRotation();
  void ResetPoster();

  // ---- Destination, collation and copies ----------------------------------
  bool LoadOutputBins();
  bool LoadFinishers();
  void EnableDestinationList();
  void DisableDestinationList();
  void FillDestinationList();
  bool SelectDestination();
  void RefreshDestination();
  void RefreshFinisherDestination();
  // A destination chosen on the page: the job fields the settings object's
  // SetOutputBin gives the bin (its capability bits, mailbox and finishing
  // bits); the same bin again changes nothing.
  void ChooseOutputBin(WORD wBin);
  void UpdateMailboxButton();
  // Shows the mailbox button when an installed bin is a mailbox and marks
  // the DEVMODE (+402 bit 13) that the device has mailbox bins.
  void ShowMailboxButton();
  // The same mark on a DEVMODE that came while the page was away.
  void MarkMailboxDevice();
  void OnMailboxSettings();
  void UpdateCollateForced();
  void RefreshCollate();
  void RedrawPage();
  void InvalidatePagePart(const RECT* pRect, BOOL bErase);
  void ApplyCopiesLimit();
  void UpdateReverseOrder();
  void HideCollateChecks();

  // ---- Pictures and labels of collation, orientation and duplex ------------
  void UpdateCollatePictures();
  void UpdateOrientationPictures();
  void UpdateDuplexPictures();
  void OnDuplex(BYTE bOn);

  // ---- Preview panel ------------------------------------------------------
  DWORD UpdatePanelItem(DWORD dwCode, BYTE bSelect, BYTE bKeepPicture = 0);

  // ---- Placement and picture controls -------------------------------------
  void AdjustForMonochrome();
  void AdjustLeanPrintCheckPosition();
  void AlignLowerGroup(INT nCtrlId);
  void SetComboDropWidths();
  void AdjustLayoutMediumDpi();
  void AdjustLayoutHighDpi();
  void HideLeanPrintGroup();
  void HideCarbonCopyGroup();
  void HideBatchCopyGroup();
  // The batch-copy group hidden where the page's set-up hides it for the
  // current DEVMODE (PDL class 11, or batch copy withheld), shown otherwise.
  void PlaceBatchCopyGroup();
  // The duplex check box enabled and the binding and duplex picture radios
  // unchecked, as the page's set-up finds them, for a DEVMODE given while the
  // page was away.
  void ResetDuplexGroup();
  // The colour-mode picture radios unchecked, as the page's set-up finds
  // them, for a DEVMODE given while the page was away.
  void ResetColorModePictures();
  void SubclassPictureControls();
  void CheckLongPaperFamily();

  // ---- Output-bin query, device-option scan, monochrome lock --------------
  DWORD ScanDeviceOptions();
  void ForceMonochrome();
  // The administrator's black-and-white lock on the current DEVMODE unless
  // it is monochrome already or the lock was lifted for it.
  void ApplyMonochromeLock();

  // ---- Carbon copy and batch copy -----------------------------------------
  void UpdateCarbonCopyAvailability();
  void EnableCarbonCopy();
  void DisableCarbonCopy();
  void UpdateCarbonCopyButton();
  void DrawCarbonCopyPicture(const PAINTSTRUCT* pPaint);
  void ShowCarbonCopyTip();
  void OnCarbonCopySettings();
  void UpdateBatchCopyControls();
  void EnableBatchCopy();
  void DisableBatchCopy();

  // painters, colour, paper and defaults
  // ---- Painters: one per picture, each given the current paint ----------
  void DrawCopiesPicture(const PAINTSTRUCT* pPaint);
  void DrawUncollatedPicture(const PAINTSTRUCT* pPaint);
  void DrawCollatedPicture(const PAINTSTRUCT* pPaint);
  void DrawCollatedReversePicture(const PAINTSTRUCT* pPaint);
  void DrawUncollatedReversePicture(const PAINTSTRUCT* pPaint);
  void DrawPortraitPicture(const PAINTSTRUCT* pPaint);
  void DrawPortraitRotatedPicture(const PAINTSTRUCT* pPaint);
  void DrawLandscapePicture(const PAINTSTRUCT* pPaint);
  void DrawLandscapeRotatedPicture(const PAINTSTRUCT* pPaint);
  void DrawColorPicture(const PAINTSTRUCT* pPaint);
  void DrawMonochromePicture(const PAINTSTRUCT* pPaint);
  void DrawColorMode4Picture(const PAINTSTRUCT* pPaint);
  void DrawColorCombinationPicture(const PAINTSTRUCT* pPaint);
  void DrawLeanPrintOffPicture(const PAINTSTRUCT* pPaint);
  void DrawLeanPrintOnPicture(const PAINTSTRUCT* pPaint);
  void DrawDuplexOffPicture(const PAINTSTRUCT* pPaint);
  void DrawLongEdgePicture(const PAINTSTRUCT* pPaint);
  void DrawShortEdgePicture(const PAINTSTRUCT* pPaint);
  void DrawLockPicture(const PAINTSTRUCT* pPaint);
  // ---- Colour mode, LeanPrint and colour combination ----------------------
  void ResetColorOptionsForMono();
  void UpdateColorModeAvailability();
  void UpdateColorModeRadios();
  void UpdateColorModePictures();
  void ApplyLeanPrintLevel();
  void UpdateLeanPrintCheck();
  void UpdateLeanPrintPictures();
  void UpdateColorCombinationControls();
  INT GetColorCombinationIndex(DWORD dwType);
  INT GetCurrentColorCombinationIndex();
  void ResetColorAdjustment();
  void DrawMonoPicture(const PAINTSTRUCT* pPaint);
  // ---- Long paper, forced media types, paper-size list --------------------
  void ApplyLongPaperRules();
  void ApplyMediaTypeForPaperSize(DWORD dwPaperCode, WORD wIndex);
  INT AddPaperSizeItem(const CommonRecordEntry* pEntry, INT nIndex);
  void SelectCurrentPaperSize();
  bool AddPreferredPaperSizes(const std::map<WORD, INT>& sizes);
  bool HasDeviceOption45();
  // ---- Comparison with the defaults and restore ---------------------------
  bool IsDefaultSettings();
  void OnRestoreDefaults();
  bool RestoreDefaults();
  // ---- Helpers of the painters, colour, paper and defaults ---------------
  // Model-header fields (0 without a header or beyond the record).
  // Setup fields (0 without the setup record): PDL class (+193), option
  // flags (+8), admin flags (+16), lock word (+1920).
  DWORD SetupOptionFlags() const;
  DWORD SetupAdminFlags() const;
  DWORD SetupLockWord() const;
  // The current DEVMODE's poster block; null when it is missing or shorter
  // than the poster layout.
  PosterBlock* FindPosterBlock();
  bool IsColorChoiceLocked() const;
  // The six looks of a choice picture.
  struct ChoicePictures {
    UINT uDisabledSel, uDisabledUns, uNormalSel, uNormalUns, uHotSel, uHotUns;
  };
  // Whether the last message's cursor position lies in a page rectangle.
  bool IsCursorIn(const RECT& rc) const;
  // Draws one look of a choice picture: disabled (paired button disabled,
  // hover flag 0) or normal/hot (paired button enabled, hover flag 1). A
  // paired button 0 is left alone.
  void DrawChoice(const PAINTSTRUCT* pPaint, INT nPicture, const RECT& rc, BYTE* pbHover, INT nButton, bool bDisabled,
                  bool bSelected, const ChoicePictures& pics);
  void DrawEdgePicture(const PAINTSTRUCT* pPaint, bool bShortEdge);
  // The default DEVMODE's main block into m_pDefaultMain; false without.
  bool FindDefaultMain();
  // The printer data's selection state (0 without printer data).
  BYTE SelectionState();
  // The finisher record of an output bin (a bin beyond the table counts as
  // bin 0); null for a bin without finisher or an index beyond the table.
  const BYTE* FinisherOfBin(WORD wBin) const;
  // Pages per sheet, its borders and order from the defaults (the forced
  // count under a pages-per-sheet policy).
  void RestoreNupGroup(const PDMAIN& d);
  WORD CurrentDuplexOn() const;
  // end of painters, colour, paper and defaults

  // Read-only state for the hosts and tests.
  PDMAIN* MainBlock() const { return m_pdMain; }
  DEVMODEW* DevMode() const { return m_pDevMode; }
  CPanelDlg* Panel() const { return m_pPanel; }
  WNDPROC SheetProc() const { return m_pfnSheetProc; }
  bool ChangedFromDefault() const { return m_bChangedFromDefault != 0; }
  bool CollateForced() const { return m_bCollateForced != 0; }
  INT MaxCopies() const { return m_nMaxCopies; }
  bool Editable() const { return m_bEditable != 0; }
  bool ColorAvailable() const { return m_bColorAvailable != 0; }
  bool LongPaperFamily() const { return m_bLongPaperFamily != 0; }
  CPSNode* CustomListHead() const { return m_pCpsList; }
  // The output bins the page lists from (null before the page is set up).
  CommonRecordEntry* OutputBinTable(INT* pnCount) const {
    if (pnCount) *pnCount = m_nOutputBins;
    return m_pOutputBins;
  }
  // The device-option scan's flags, by option code (25, 28, 31, 46); 0 for
  // any other code. Code 25 also sets the flag of 28.
  BYTE DeviceOptionFlag(WORD wCode) const {
    return wCode == 25 ? m_bDeviceOption25 : wCode == 28 ? m_bDeviceOption28 : wCode == 31 ? m_bDeviceOption31
           : wCode == 46 ? m_bDeviceOption46 : 0;
  }
  // Takes the sheet's panel away (the page then has none).
  void OnDestroyPanelForTest() {
    DestroyPanel();
    m_pPanel = nullptr;
  }
  bool WideButtonProcs() const { return m_bWideButtonProcs != 0; }
  // The procedure a subclassed control had before (null: not subclassed).
  WNDPROC ReplacedProc(HWND hControl) const {
    const auto it = m_subclassed.find(hControl);
    return it == m_subclassed.end() ? nullptr : it->second;
  }

 protected:
  UINT GetTemplateId() override;
  INT_PTR OnPageMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnDestroyPage(HWND hWnd) override;

  // ---- Members the page initialisation sets ---------------------------------
  PDMAIN* m_pdMain = nullptr;
  DEVMODEW* m_pDevMode = nullptr;
  PDMAIN* m_pDefaultMain = nullptr;
  CApiPrinterData* m_pPrinterData = nullptr;
  CPrinterCommonData* m_pCommonData = nullptr;
  CApiCtrlSetCollection* m_pControlSets = nullptr;
  CPanelDlg* m_pPanel = nullptr;
  HWND m_hWnd = nullptr;
  WORD m_wLanguage = 0x0409;
  BYTE m_bEditable = 0;
  BYTE m_bCanRestoreDefaults = 0;
  BYTE m_bChangedFromDefault = 0;
  // A DEVMODE was given from outside since the page was entered: the next
  // entry compares it with the defaults again.
  BYTE m_bCompareDue = 0;
  BYTE m_bInitialized = 0;
  BYTE m_bColorAvailable = 0;
  BYTE m_bLeanPrint = 0;
  INT m_nLeanPrintLevel = 0;
  BYTE m_bPainted = 0;
  // While the page is being activated its redraws wait for the end of the
  // activation (RedrawPage), which paints the page once.
  BYTE m_bActivating = 0;
  BYTE m_bRedrawDue = 0;
  // A part of the page invalidated while it was being activated (noted
  // only: the activation invalidates the whole page at its end).
  BYTE m_bPartDue = 0;
  const TreeListNode* m_pSettingsNode = nullptr;  // the Basic group node of the settings tree
  SHORT m_nPreviousPrintSize = 0;
  WNDPROC m_pfnSheetProc = nullptr;
  BYTE m_bCarbonCopyEnabled = 0;
  HWND m_hLockButton = nullptr;
  INT m_nLastCommand = 0;
  BYTE m_bHasDestinationList = 0;
  BYTE m_bMailboxDevice = 0;  // an installed bin is a mailbox (ShowMailboxButton)
  CommonRecordEntry* m_pOutputBins = nullptr;
  INT m_nOutputBins = 0;
  CommonFinisherEntry* m_pFinishers = nullptr;
  INT m_nFinishers = 0;
  BYTE m_bFinisherBinsHidden = 0;
  BYTE m_bCollateForced = 0;
  INT m_nMaxCopies = 999;
  INT m_nCopies = 1;
  BYTE m_bCopiesShown = 0;
  // SetCopies is showing the count it took in the copies edit.
  BYTE m_bShowingTakenCopies = 0;
  BYTE m_bDuplexStandard = 0;
  BYTE m_bDuplexOptional = 0;
  BYTE m_bDuplexInstalled = 0;
  BYTE m_bBookletModel = 0;
  CommonRecordEntry* m_pSources = nullptr;
  INT m_nSources = 0;
  CommonRecordEntry* m_pSourceCodes = nullptr;
  CommonMediaTypeEntry* m_pMediaTypes = nullptr;
  INT m_nMediaTypes = 0;
  CommonRecordEntry* m_pPaperSizes = nullptr;
  INT m_nPaperSizes = 0;
  INT m_nMedia264Index = 0;
  INT m_nMedia265Index = 0;
  CommonOptionEntry* m_pDeviceOptions = nullptr;
  INT m_nDeviceOptions = 0;
  BYTE m_bDeviceOption25 = 0, m_bDeviceOption28 = 0, m_bDeviceOption31 = 0, m_bDeviceOption46 = 0;
  BYTE m_bLongPaperFamily = 0;
  // Long paper: whether pages per sheet and job storage were saved before
  // a long paper took them (per tab, so two sheets never share them).
  BYTE m_bNupSaved = 0;
  BYTE m_bStorageSaved = 0;

  // The paper-size list's items (text, item data) in the order they are
  // due; while FillPaperSizeList gathers them, AddPaperSizeItem puts its
  // item here in place of the list.
  using PaperSizeItems = std::vector<std::pair<std::u16string, LPARAM>>;
  PaperSizeItems* m_pPaperSizeItemsDue = nullptr;

  // ---- Picture rectangles (client rectangles of the picture controls) ------
  RECT m_rcCopiesPicture{}, m_rcUncollatedPicture{}, m_rcCollatedPicture{}, m_rcCollatedReversePicture{},
      m_rcUncollatedReversePicture{}, m_rcPortraitPicture{}, m_rcPortraitRotatedPicture{}, m_rcLandscapePicture{},
      m_rcLandscapeRotatedPicture{}, m_rcColorPicture{}, m_rcMonochromePicture{}, m_rcColorMode4Picture{},
      m_rcColorCombinationPicture{}, m_rcLeanPrintOffPicture{}, m_rcLeanPrintOnPicture{}, m_rcDuplexOffPicture{},
      m_rcLongEdgePicture{}, m_rcShortEdgePicture{}, m_rcLockPicture{}, m_rcCarbonCopyPicture{}, m_rcMonoPicture{};
  // ---- Hover flags: 1 while the picture is live ------------------------------
  BYTE m_bUncollatedHover = 0, m_bCollatedHover = 0, m_bCollatedReverseHover = 0, m_bUncollatedReverseHover = 0,
       m_bPortraitHover = 0, m_bPortraitRotatedHover = 0, m_bLandscapeHover = 0, m_bLandscapeRotatedHover = 0,
       m_bColorHover = 0, m_bMonochromeHover = 0, m_bColorMode4Hover = 0, m_bColorCombinationHover = 0,
       m_bLeanPrintOffHover = 0, m_bLeanPrintOnHover = 0, m_bDuplexOffHover = 0, m_bLongEdgeHover = 0,
       m_bShortEdgeHover = 0;

  // ---- The tab's custom paper-size list (head node, made at activation) ------
  CPSNode* m_pCpsList = nullptr;
  CPSNodeW* m_pCpsListW = nullptr;
  HWND m_hSheet = nullptr;  // the sheet the page's procedure and property were put on

  // ---- Helpers of the page --------------------------------------------------
  // Reads the printer data's DEVMODE, pdMain, setup and model header again;
  // false when one is missing.
  bool LoadPageData();
  void ReleaseSheet();
  void FreeCustomList();
  bool IsManualDuplexModel() const;
  bool IsBookletLinkedModel() const;
  // The DEVMODE's poster block, or null (a short block counts as absent).
  PosterBlock* Poster();
  // The page differs from the defaults now: button 5124 is offered.
  void MarkChanged();
  // Whether the page differs from the defaults, and the defaults button
  // as that and the sheet's offer say.
  void CompareWithDefaults();
  // The duplex group, the lists, copies and choices set up for the current
  // DEVMODE, as the page's set-up sets them up for its first.
  void SetUpForDevMode();
  void SetDuplexAvailable(bool bAvailable);
  void ShowCopies();
  void SetCopies(INT nCopies, bool bShow);
  void SetOrientation(SHORT sOrientation, bool bRotated);
  void SetCollation(bool bCollate, bool bReverse);
  void SetColorModeChoice(WORD wMode);
  void LoadString400(UINT nId, WCHAR* psz);
  WORD MediaTypeCode(INT nIndex) const;
  INT CustomSizeCount();
  CTreeList* BuildSettingNodes();
  // The chosen output bin's record (a bin beyond the table counts as bin 0).
  const ModelDataRecord* CurrentBin();
  void SetDeliveryBit();
  // The Basic group of the settings tree (rebuilt by GetSettingNodes).
  std::unique_ptr<CTreeList> m_pSettings;
  // The replaced procedures of the subclassed controls, by control window.
  std::map<HWND, WNDPROC> m_subclassed;
  std::set<HWND> m_narrowSubclassed;  // replaced with the narrow call
  BYTE m_bWideButtonProcs = 0;  // the buttons' procedures were set with the wide call
  BYTE m_bTracking = 0;         // a picture asked for the mouse's leave
  friend LRESULT BasicPictureProc(HWND, UINT, WPARAM, LPARAM);
};

