// CControlSetFinishing: the Finishing tab of the printing-preferences sheet.
//
// The page edits pdMain in place: stapling (position and staple-set size),
// punching, job separation (offset, rotate), the finishing edge and the
// margin shift; which groups are offered, locked or hidden follows from the
// installed output trays, their finisher units and the device options
// (finishing_rules.cpp). Every change is shown at once on the sheet's
// preview panel. While the page is active its own procedure sits on the
// sheet window (MyPropSheetProc_Finishing) for the panel and About buttons.
//
#pragma once

#include "framework/pdmain.h"
#include "framework/printer_common_data.h"
#include "framework/printer_setup.h"
#include "platform/types.h"
#include "platform/winuser.h"
#include "uifeat/tab_base.h"

class CMainControlSets;
class CPanelDlg;
struct TreeListNode;

namespace finishing {

// Control ids of the page.
enum : INT {
  kStapleCheck = 1010,
  kStapleList = 1128,
  kEdgeList = 1129,
  kPunchSettings = 1808,
  kEdgeSettings = 1809,
  kSetNoneRadio = 1813,
  kSetCountRadio = 1814,
  kSetCountLabel = 1871,
  kSetCountEdit = 1872,
  kSetCountSpin = 1873,
  kBiFoldCheck = 1505,
  kZFoldCheck = 1506,
  kFold9162Check = 1507,
  kOffsetRadio = 1520,
  kHiddenMark = 1941,
  kSeparationLine = 1961,
  kGroupLine = 1962,
  kStapleListLabel = 1965,
  kSetSizeLabel = 1966,
  kEdgeListLabel = 2055,
  kNoSeparationRadio = 2056,
  kDefaultButton = 5123,
  kDefaultsRestored = 5124,
  kSetSizeList = 5152,
  kSeparationState = 5160,
  kSeparationTitle = 5203,
  kPicOffset = 5205,
  kPicRotate = 5206,
  kPicBiFold = 5207,
  kBiFoldTitle = 5208,
  kTriFoldTitle = 5209,
  kPicTriFold = 5210,
  kPicNoSeparation = 5211,
  kEdgeGroupTitle = 5212,
  kPicEdge = 5213,
  kStapleGroupTitle = 5214,
  kPicStaple = 5215,
  kPunchTitle = 5216,
  kPunchState = 5227,
  kPunchFrame = 1969,
  kPicPunch1 = 5217,
  kSeparationFrame = 5218,
  kPicPunch4 = 5222,
  kPicPunch2 = 5224,
  kPicPunch3 = 5225,
  kPicFold9162 = 5228,
  kRotateRadio = 5273,
  kEdgeCheck = 5274,
  kTriFoldCheck = 5275,
  kPunchRadio1 = 5276,
  kPunchRadio2 = 5277,
  kPunchRadio4 = 5278,
  kPicPunch5 = 5292,
  kPunchRadio5 = 5293,
  kPicZFold = 5436,
  kPunchRadio3 = 1704,
  kShiftButton = 11016,
  kBiCountList = 1517,
  kTriCountList = 1519,
  kTriOpeningList = 5148,
  kTriSideList = 5226,
  kBiSideList = 5229,
  kBiFoldFrame = 5221,
  kSettingsLine = 61362,
  kTriFoldFrame = 5220,
  kZFoldTitle = 5435,
  kFold9162Title = 5223,
};

inline constexpr DWORD kTabId = kTabIdBasic + 2;
inline constexpr DWORD kPrivateDataId = TabPrivateDataId(kTabId);
inline constexpr DWORD kHelpContext = TabHelpContext(kTabId);
inline constexpr UINT kHelpIdBothFolds = 11200, kHelpIdOtherwise = 11152;
inline constexpr UINT kReLayoutId = 11200;

// pdMain +430, the staple word.
inline constexpr WORD kStapleCodeMask = 0x00FF;
inline constexpr WORD kStapleAvailable = 1u << 8;
inline constexpr WORD kStapleOn = 1u << 9;
inline constexpr WORD kStapleSetShift = 10;
inline constexpr WORD kStapleSetMask = 0xFC00;
// pdMain +432, the punch word.
inline constexpr WORD kPunchOn = 1u << 15;
inline constexpr WORD kPunchShown = 1u << 14;
inline constexpr WORD kPunchCodeMask = 0x3FFF;
// pdMain +1032 and +4648, the fold words.
inline constexpr DWORD kBiFoldOn = 1u << 0;
inline constexpr DWORD kTriFoldOn = 1u << 1;
inline constexpr DWORD kBiFoldSide = 1u << 0;
inline constexpr DWORD kZFold = 1u << 1;
inline constexpr DWORD kFold9162 = 1u << 2;
// The panel refreshes keyed by what changed (besides control ids).
enum : INT {
  kPanelStapleToggle = 1258,
  kPanelEdgeToggle = 1259,
  kPanelPunchToggle = 1262,
  kPanelHoleCount = 1337,
};
// pdMain +16.
inline constexpr DWORD kRotateSeparation = 1u << 6;
inline constexpr DWORD kCollate = 1u << 7;
inline constexpr DWORD kOffsetSeparation = 1u << 10;
inline constexpr DWORD kSeparationShown = 1u << 11;
inline constexpr DWORD kFaceUp = 1u << 12;
inline constexpr DWORD kCollateForced = 1u << 15;
inline constexpr DWORD kHostCollate = 1u << 16;
inline constexpr DWORD kMainTray = 1u << 19;
// pdMain +902, the finishing-edge word.
inline constexpr WORD kEdgeAvailable = 1u << 8;
inline constexpr WORD kEdgeOn = 1u << 9;
inline constexpr DWORD kPosterOn = 1u << 28;  // pdMain +16

// Staple position codes (item data of list 1128) and their texts.
enum : WORD {
  kStapleSaddle = 1,
  kStapleCorner = 2,
  kStapleTwo = 3,
  kStapleOtherCorner = 4,
  kStapleTwoLeft = 5,
  kStapleTwoRight = 6,
  kStapleTwoTop = 7,
};

// The page template for the UI language's low byte.
UINT FinishingTemplateFor(BYTE bLanguage, bool bBothFoldUnits, bool bVistaOrLater, bool bWin10OrLater);

// The text of the staple paper message for a paper code of the selected
// size (0 without a record), the staple code (2 or 4) and the orientation.
UINT StaplePaperMessageText(INT nPaperCode, WORD wStapleCode, bool bPortrait);

// The string of a staple position item on list 1128 when the feed edge is
// on: 6306 and 6307 may name the edge's corner instead (edge code, the
// orientation state, the edge-code-4 corner, the finisher class).
UINT StapleItemText(UINT nStringId, INT nEdgeCode, INT nOrientation, INT nCorner, INT nFinisherClass);

// Whether a tray record's type and attribute let rotated collation sort
// there (option 6817 installed rules out the two main-tray pairs).
bool PassesRotateTrayRule(WORD wType, WORD wAttribute, bool bOption6817);

// Punch codes: the hole count of a code (1 for the single punch choice),
// the code a choice's picture writes (the families of the punch positions
// with extended finishing), the code that fits a punch-unit kind, and the
// state text of the punch group.
INT PunchHoleCount(WORD wCode);
WORD PunchCodeForChoice(INT nPicture, WORD wCurrent, bool bFamilies);
WORD DefaultPunchCode(WORD wKind, WORD wCode, bool bFamilies);
UINT PunchStateText(bool bOn, WORD wCode);

// Whether the fold codes of the two fold units (paper or media) exclude a
// fold kind: both 0, or one of them the excluding code (3 bi-fold, 2
// tri-fold) while the other is not 1.
bool FoldCodesBlock(WORD wUnitA, WORD wUnitB, WORD wExcluding);

// The value texts of the settings summary: the finishing edge (+902), the
// punch by the installed punch-unit kind and code, and the staple position
// (turned to the finishing edge's corner with the edge on).
UINT FeedEdgeSummaryText(WORD wEdge);
UINT PunchSummaryText(WORD wKind, WORD wCode);
UINT StapleSummaryText(WORD wStaple, WORD wEdge, bool bEdgeUnit, INT nFinisherClass);

}  // namespace finishing

class CControlSetFinishing : public CAPIMainControlSet {
 public:
  // The picture controls whose picture the page chooses.
  static constexpr INT kPictureSlots = 14;
  CControlSetFinishing();
  ~CControlSetFinishing() override;

  // ---- The control-set operations the Finishing tab answers itself -----
  void GetSize(SIZE* pSize) override;
  bool Show(HWND hParent) override;
  bool Activate(UINT nCtrlId) override;
  bool DeActivate(UINT nFlag) override;
  bool IsChanged() override { return m_bInitialized != 0; }
  bool CanApply() override { return true; }
  void DevModeChanged(CApiPrinterData* pPrinterData) override;
  void OnCollectionNotify(DWORD) override {}
  // The tab's branch of the settings summary (title and one row per
  // finishing feature of the model); null when the data cannot be had.
  CTreeList* GetSettingNodes() override;

  // ---- Page ---------------------------------------------------------------
  INT InitPage();
  bool IsInitialized() const { return m_bInitialized != 0; }
  void InitLabels();
  bool IsSameAsDefault();
  void UpdateRestoreButton();
  void OnHotKey(LPARAM lParam);
  bool OnCommand(WPARAM wParam, LPARAM lParam);

  // ---- Sheet subclass and panel ---------------------------------------
  bool OnSheetCommand(HWND hCtrl);
  void OnSheetMove(HWND hSheet, LPARAM lParam);
  static LRESULT MyPropSheetProc_Finishing(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  WNDPROC SheetProc() const { return m_pfnSheetProc; }

  // ---- Availability rules ----------------------------------------------
  DWORD ScanFinisherOptions();
  bool AnyTrayHasStapler();
  bool ModelHasPunch();
  bool IsSeparationOffered();
  bool TrayHasStapler();
  bool TrayHasPunch();
  bool IsSeparationAtTray();
  bool FindInstalledStapleTray(INT* pnTray);
  void RefreshFinishingGroups();
  void RefreshTrayGroups(UINT nCtrlId);
  void ScanFinishingTrays(INT nTray);
  void ScanFinishingTraysForCommand(INT nTray, UINT nCtrlId);
  bool RecheckSeparationAtTray();
  void ApplyOutputTray();
  void ApplyTrayUnit();
  void HideFinishingGroups();
  // Shows, locks or clears the staple, punch and separation groups by the
  // offered and at-tray flags; then the punch group's place.
  void ShowGroupsForTray(bool bUpdateSeparation);
  void PlaceGroups();
  bool DisableAllFinishing();
  void DisableFinishingNoTables();
  bool DisableStapleAndPunch();
  bool LoadOutputTrays();
  bool LoadFinisherUnits();

  // ---- Staple group ------------------------------------------------------
  void ShowStapleGroup();
  void HideStapleGroup();
  void ClearStaple();
  void EnableStapleGroup();
  void DisableStapleGroup();
  void DisableStapleList();
  void FillStapleList();
  void UpdateStapleState();
  void RefreshSeparationAfterStaple();
  INT AddStapleItem(INT nCtrlId, UINT nStringId, WORD wCode);
  void SelectItemByCode(INT nCtrlId, WORD* pwCode);
  void AddSideStapleItems();
  void AddSideStapleItemsForSetSize();
  void ShowStapleSetSize();
  void EnableStapleSetSize();
  void DisableStapleSetSize();
  void RefreshStapleSetSize();
  INT GetMaxStapleSetSize();
  void FillStapleSetSizeList();
  void UpdateStapleSetSizeLabel();
  bool IsStapleBlockedPaper();
  INT ShowStaplePaperMessage(UINT nTag);

  // ---- Punch group and its choices -----------------------------------------
  void ShowPunchGroup();
  void HidePunchGroup();
  void EnablePunchGroup();
  void DisablePunchGroup();
  void ClearPunch();
  void EnablePunchPositionButton();
  void DisablePunchPositionButton();
  void SetDefaultPunchCode();
  // The punch rule's two ends: punching switched off with the group locked,
  // or the group unlocked with the position button by the punch state.
  void BlockPunch();
  void AllowPunch();
  void UpdatePunchRadios();
  void UpdatePunchAllowed();
  void PlacePunchGroup(INT nFrameId);
  void OnPunchChanged();
  void ArrangePunchChoices();
  void GetPunchChoiceStates(bool* pbNone, bool* pbTwo, bool* pbThree, bool* pbFour, bool* pbSingle);
  bool SetPunchCodeForChoice(INT nCtrlId);
  void UpdatePanelPunch(const TreeListNode* pNodes);
  void AlignLeftTo(INT nCtrlId, INT nReference);
  void SetModelGroups();
  void OnPunchOff();
  void OnPunchChoice(INT nPicture);

  // ---- Job separation ---------------------------------------------------
  void ShowSeparationGroup();
  void HideSeparationGroup();
  void EnableSeparationGroup();
  void DisableSeparationGroup();
  void RefreshSeparationChosen();
  void RefreshSeparationNone();
  void UpdateRotateUsable();
  void UpdateRotateOffered();
  void LockForRotate();
  void UpdateSeparationGroup();
  void UpdateSeparationRadios();
  void OnSeparationChanged();
  bool IsCollationForced();
  void ApplyForcedCollation();

  // ---- Feed edge -----------------------------------------------------------
  void ShowFeedEdgeGroup();
  // The edges list 1129 offers, and the entry of pdMain's edge code.
  void FillFeedEdgeList();
  void SelectFeedEdgeCode();
  // Clears the feed edge's usable and on bits and hides the group.
  void HideFeedEdgeGroup();
  // Hides the group's controls; its check box and margin-shift button are
  // disabled too.
  void HideFeedEdgeControls();
  // The feed edge's availability: impossible with the saddle stitch, a
  // booklet, a fold (rule A) or for the job (separation, long paper, full
  // bleed, PDF: rule B); otherwise the list shows pdMain's edge. A feed
  // edge that is on turns the poster off.
  void UpdateFeedEdge();
  bool FeedEdgeBlockedByFinishing() const;
  bool FeedEdgeBlockedForJob();
  void SelectFirstFeedEdge();
  bool PosterOff();
  void DisableFeedEdge();
  void EnableFeedEdgeControls();
  // After a feed-edge change on a tray-less job, the punch rule of the
  // models whose punching depends on the edge.
  void RecheckPunchAfterFeedEdge(INT nCtrlId);

  // ---- Fold groups -----------------------------------------------------------
  void FillFoldCountLists();
  void FillTriFoldOpeningList();
  void FillTriFoldSideList();
  void FillBiFoldSideList();
  void OnBiFoldCount(WORD wNotify);
  void OnTriFoldCount(WORD wNotify);
  void OnTriFoldOpening(WORD wNotify);
  void OnBiFoldToggled();
  void OnTriFoldToggled();
  void OnZFoldToggled();
  void OnFold9162Toggled();
  void ResetBiFold();
  void ResetTriFold();
  void ResetZFold();
  void ResetFold9162();
  void EnableBiFoldGroup();
  void EnableTriFoldGroup();
  void EnableZFoldGroup();
  void EnableFold9162Group();
  void RefreshBiFold();
  void RefreshTriFold();
  void RefreshZFold();
  void RefreshFold9162();
  void RefreshGroupFlags();
  void ResetFinishingForIndexTab();
  bool IsBiFoldBlocked();
  bool IsTriFoldBlocked();
  INT FindFoldTray();
  void PaintFoldPictures();
  void OnFoldToggle(INT nCheck);
  void OnFoldList(INT nCtrlId, WORD wNotify);
  bool BiFoldDisabled() const { return m_bBiFoldDisabled != 0; }
  bool TriFoldDisabled() const { return m_bTriFoldDisabled != 0; }
  bool ZFoldDisabled() const { return m_bZFoldDisabled != 0; }
  bool Fold9162Disabled() const { return m_bFold9162Disabled != 0; }

  // ---- Pictures ---------------------------------------------------------------
  // Chooses the picture of each picture control from the settings (and sets
  // the staple check box in the same pass); a control whose picture changed
  // is repainted by its own procedure.
  void PaintStaplePicture();
  // The feed-edge picture and its check box by what the job allows.
  void PaintFeedEdgePicture();
  bool FeedEdgeChoosable();
  void PaintPunchPictures();
  void PaintSeparationPictures();
  // The picture a painter last chose for a picture control (0: none), and
  // whether the "not installed" mark is drawn over it.
  UINT ShownPicture(INT nCtrlId) const;
  bool ShownOverlay(INT nCtrlId) const;
  // Gives every picture of the template its hover procedure (hand cursor,
  // pressed partner, hover text).
  void SubclassPictures();
  // True when no installed output tray leads to a finisher unit offering the
  // picture's finishing (staple, punch, or any unit for the others).
  bool IsPictureUnitMissing(INT nPictureId) const;
  // The check-box adjustments of high-density (A) and medium-density (B)
  // screens.
  void NudgeControlsA();
  void NudgeControlsB();
  // The hover procedure's handling of one picture's message.
  LRESULT OnPictureMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, WNDPROC pfnPrev);
  // State the hover procedures keep.
  bool Tracking() const { return m_bTracking != 0; }
  bool PictureActive(INT nCtrlId) const;

  // ---- Buttons ---------------------------------------------------------------
  INT_PTR OpenMarginShiftDialog();
  // The punch-position dialog over the current punch code.
  INT_PTR OpenPunchPositionDialog();
  // The preview panel's rows after a change, keyed by the control (or the
  // refresh ids above); 0 without a panel window.
  INT RefreshPanel(INT nCtrlId, bool bWithNodes);
  // What an entering repaints (its last refresh before the page paints).
  void RepaintEnteringPictures();
  // The Default button: confirmation, the restore and the focus.
  LRESULT OnRestoreDefaults();
  bool RestoreDefaults();

  // Read-only state for the hosts and tests.
  bool StapleOffered() const { return m_bStapleOffered != 0; }
  bool StapleAtTray() const { return m_bStapleAtTray != 0; }
  bool StapleDisabled() const { return m_bStapleDisabled != 0; }
  bool StapleShown() const { return m_bStapleShown != 0; }
  bool EdgeGroupShown() const { return m_bEdgeGroupShown != 0; }
  bool PunchOffered() const { return m_bPunchOffered != 0; }
  bool PunchDisabled() const { return m_bPunchDisabled != 0; }
  bool SeparationOffered() const { return m_bSeparationOffered != 0; }
  bool SortDisabled() const { return m_bSortDisabled != 0; }
  bool OffsetOffered() const { return m_bOffsetOffered != 0; }
  bool RotateOffered() const { return m_bRotateOffered != 0; }
  bool HasOutputBins() const { return m_bHasOutputBins != 0; }
  bool RestoreEnabled() const { return m_bRestoreEnabled != 0; }
  bool Editable() const { return m_bEditable != 0; }
  INT StapleTray() const { return m_nStapleTray; }
  INT SaddleTray() const { return m_nSaddleTray; }
  INT PunchTray() const { return m_nPunchTray; }
  INT OffsetTray() const { return m_nOffsetTray; }
  INT RotateTray() const { return m_nRotateTray; }
  INT TrayIndex() const { return m_nTrayIndex; }
  INT StapleSetSize() const { return m_nStapleSetSize; }
  INT StapleSetMax() const { return m_nStapleSetMax; }
  INT FinisherClass() const { return m_nFinisherClass; }
  WORD ModelClass() const { return m_wModelClass; }
  bool ModelGroupA() const { return m_bModelGroupA != 0; }
  bool ModelGroupB() const { return m_bModelGroupB != 0; }
  bool ModelGroupC() const { return m_bModelGroupC != 0; }
  bool PunchAtTray() const { return m_bPunchAtTray != 0; }
  bool FoldUnitA() const { return m_bFoldUnitA != 0; }
  bool FoldUnitB() const { return m_bFoldUnitB != 0; }
  WORD Language() const { return m_wLanguage; }
  double ShiftMax() const { return m_dShiftMax; }
  double ShiftMin() const { return m_dShiftMin; }

 protected:
  UINT GetTemplateId() override;
  INT_PTR OnPageMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnDestroyPage(HWND hWnd) override;

 private:
  // The record of an output tray and the finisher unit behind it (null when
  // the index is outside its table; a unit index past the finisher table
  // counts as no unit).
  const ModelDataRecord* TrayRecord(INT nTray) const;
  const BYTE* UnitOf(INT nTray) const;
  const BYTE* UnitOfAnyIndex(INT nTray) const;
  bool TrayHasUnit(INT nTray) const;
  bool TrayInstalled(INT nTray) const;
  WORD TrayType(INT nTray) const;
  WORD TrayAttribute(INT nTray) const;
  bool UnitStaples(const BYTE* pUnit) const;
  bool UnitOffsets(const BYTE* pUnit) const;
  bool UnitPunches(const BYTE* pUnit) const;
  bool UnitSaddle(const BYTE* pUnit) const;
  bool UnitSets(const BYTE* pUnit) const;
  bool SaddleAtTray() const;
  bool StapleAvailableAt(INT nTray, bool bLeave);
  bool PunchAvailableAt(INT nTray);
  bool RotatePassesAt(INT nTray);
  bool OptionInstalled(WORD wKind, WORD wCode) const;
  bool InstalledOptionCode(WORD wCode) const;
  WORD ClassForTrayType(WORD wType) const;
  bool PunchRefusedByModel();
  bool RotateRestricted() const;
  INT DestPaperCode();
  INT SelectedPaperCode();
  bool SaddleItemTest(bool bForShow);
  bool IsPaper286Excluded();
  void ClearStapleSetSizeInMain();
  WORD StapleCode() const;
  WORD PunchCode() const;
  void SetPunchCode(WORD wCode);
  bool PunchOn() const;
  bool PunchFamilies() const;
  WORD PunchKindAt(INT nTray) const;
  INT PunchRuleTray() const;
  bool IsSinglePunchCase(INT nTray, WORD wKind) const;
  bool Fold9162Chosen() const;
  bool PictureVisible(INT nCtrlId) const;
  struct PunchPaper {
    bool bRecord = false;
    INT nClass = 0, nClass9162 = 0, nPaperCode = 0, nEdge = 0;
    bool bEdgeOn = false, bRotatable = false, bCapable = false;
  };
  PunchPaper ReadPunchPaper();
  void ShowPunchChoices(bool bTwo, bool bThree, bool bFour, bool bSingle);
  bool BiFoldOn() const;
  bool TriFoldOn() const;
  bool ZFoldOn() const;
  bool EdgeOn() const;
  bool FullBleedOn() const;
  bool TabInsertOn() const;
  WORD PaperFold(size_t offset);
  WORD MediaFold(size_t offset, bool bByte);
  void FoldLockReset();
  void DisableTriFoldOptions();
  void ClearMarginShifts();
  void RepaintFoldPictures();
  void RestoreRule();
  void SelectTriCount();
  bool IsFoldBlocked(bool bTri);
  bool FoldExcludedByFinishing();
  bool FoldEnablePrecondition();
  bool FoldRefreshAllowed();
  void FoldSwitchedOn();
  void FoldOnTail();
  void FoldOffTail(bool bStapleTest);
  void FoldOffTray();
  bool Fold9162AtEdgeFour() const;
  bool FoldGateOpen(bool bForTray);
  bool StoreFoldCount(INT nList, const WORD* pCounts, DWORD dwShift);
  void FillSideList(INT nList, bool bOutside);
  bool HasBiTriFoldUnit() const;
  void ApplyFoldGate(bool bForTray);
  void ActivateFoldGroups();
  void UpdatePanelFolds(bool bDestination);
  void RepaintPunchPictures();
  bool AutoEdgeBlocked() const;
  void SetStapleCode(WORD wCode);
  bool StapleOn() const;
  bool BookletOn() const;
  WORD BookletMode() const;
  void BookletClose();
  void BookletSetUp(bool bFromList);
  void ChooseTrayAfterStaple(bool bFromList);
  bool IsSaddleChoice(WORD wCode) const;
  void MarkChanged();
  void Repaint(INT nCtrlId);
  void RepaintAll();
  void RepaintSeparationPictures();
  void FocusControl(INT nCtrlId);
  bool HasEdgeUnit() const { return HeaderHas(model_header::kFeedingEdge); }
  bool BothFoldUnits() const { return HeaderHas(model_header::kBiFoldUnit) && HeaderHas(model_header::kTriFoldUnit); }
  bool AnyFoldUnit() const { return HeaderHas(model_header::kBiFoldUnit) || HeaderHas(model_header::kTriFoldUnit); }
  INT StoredStapleSetSize() const;
  void OnStapleToggle();
  void OnStapleList(WORD wNotify);
  void OnStapleSetList(WORD wNotify);
  void OnSetCountEdit(WORD wNotify);
  void OnSeparationCommand(INT nCtrlId);
  void OnEdgeToggle(INT nCtrlId);
  void OnEdgeList(WORD wNotify);
  void SubclassKeyButtons();
  CPanelDlg* Panel();

  CApiPrinterData* m_pPrinterData = nullptr;
  DEVMODEW* m_pDevMode = nullptr;
  PDMAIN* m_pdMain = nullptr;
  PDMAIN* m_pDefaultMain = nullptr;
  WORD m_wLanguage = 0x0409;
  BYTE m_bEditable = 0;
  BYTE m_bRestoreOffered = 0;
  DWORD m_bRestoreEnabled = 0;
  BYTE m_bInitialized = 0;
  INT m_nDeviceClass = 0, m_nModelFamily = 0;
  WORD m_wModelClass = 0;
  BYTE m_bExtendedFinishing = 0;
  INT m_nStapleSetSize = 0, m_nStapleSetMax = 0;
  WORD m_awStapleSetValues[128] = {};
  CommonRecordEntry* m_pOutputTrays = nullptr;
  INT m_nTrays = 0;
  CommonFinisherEntry* m_pFinishers = nullptr;
  INT m_nFinishers = 0;
  CommonOptionEntry* m_pDeviceOptions = nullptr;
  INT m_nDeviceOptions = 0;
  BYTE m_bHasOutputBins = 0;
  INT m_nTrayIndex = 0;
  BYTE m_bStapleShown = 0;
  BYTE m_bEdgeGroupShown = 0;
  BYTE m_bStapleDisabled = 0, m_bPunchDisabled = 0, m_bSortDisabled = 0;
  BYTE m_bPainted = 0;
  BYTE m_bDevModeChanged = 0;
  WNDPROC m_pfnSheetProc = nullptr;
  // Availability.
  WORD m_nFinisherClass = 0;
  WORD m_wFinisherOption = 0;
  BYTE m_bMultiFinisher = 0, m_bFoldUnitA = 0, m_bSimpleFinisher = 0, m_bFoldUnitB = 0;
  BYTE m_bStapleOffered = 0, m_bPunchOffered = 0, m_bSeparationOffered = 0;
  BYTE m_bStapleAtTray = 0, m_bPunchAtTray = 0, m_bSeparationAtTray = 0;
  INT m_nStapleTray = 0, m_nPunchTray = 0, m_nOffsetTray = 0, m_nRotateTray = 0, m_nSaddleTray = 0;
  BYTE m_bOffsetOffered = 0, m_bRotateOffered = 0, m_bRotateUsable = 0;
  BYTE m_bHasOffsetControl = 0, m_bHasRotateControl = 0;
  BYTE m_bModelGroupA = 0, m_bModelGroupB = 0, m_bModelGroupC = 0;
  // Folds.
  BYTE m_bBiFoldDisabled = 1, m_bTriFoldDisabled = 1, m_bZFoldDisabled = 1, m_bFold9162Disabled = 1;
  WORD m_awBiFoldCounts[5] = {1, 2, 3, 4, 5};
  WORD m_awTriFoldCounts[5] = {1, 2, 3, 4, 5};
  // The page's node of the settings tree (none until the summary is asked).
  TreeListNode* m_pSettingRoot = nullptr;
  CTreeList* m_pSettingTree = nullptr;
  BYTE m_bSeparationChosen = 0, m_bSeparationHidden = 0, m_bCollateForced = 0;
  INT m_nEdgeSelection = 0;
  struct PictureSlot {
    INT nCtrlId;
    UINT nShown;
    bool bOverlay = false;
  };
  PictureSlot m_pictures[kPictureSlots] = {{finishing::kPicStaple, 0}, {finishing::kPicNoSeparation, 0},
                                           {finishing::kPicOffset, 0}, {finishing::kPicRotate, 0},
                                           {finishing::kPicPunch1, 0}, {finishing::kPicPunch2, 0},
                                           {finishing::kPicPunch3, 0}, {finishing::kPicPunch4, 0},
                                           {finishing::kPicPunch5, 0},   {finishing::kPicBiFold, 0},
                                           {finishing::kPicTriFold, 0},  {finishing::kPicZFold, 0},
                                           {finishing::kPicFold9162, 0}, {finishing::kPicEdge, 0}};
  void ShowPicture(INT nCtrlId, UINT nPicture, bool bOverlay = false);
  // The hover procedures' part per picture.
  BYTE* PictureActiveFlag(INT nCtrlId);
  bool PictureClickable(INT nCtrlId);
  UINT PictureHoverText(INT nCtrlId);
  bool EdgePictureClickable();
  bool UnderCursor(INT nCtrlId) const;
  BYTE m_bTracking = 0;
  BYTE m_bNonePictureActive = 0, m_bOffsetPictureActive = 0, m_bRotatePictureActive = 0;
  BYTE m_bTriFoldPictureActive = 0, m_bBiFoldPictureActive = 0, m_bZFoldPictureActive = 0;
  BYTE m_bFold9162PictureActive = 0, m_bEdgePictureActive = 0, m_bStaplePictureActive = 0;
  BYTE m_bPunchOffPictureActive = 0, m_bPunch2PictureActive = 0, m_bPunch3PictureActive = 0;
  BYTE m_bPunch4PictureActive = 0, m_bPunchSinglePictureActive = 0;
  double m_dShiftMax = 0.0, m_dShiftMin = 0.0;
};
