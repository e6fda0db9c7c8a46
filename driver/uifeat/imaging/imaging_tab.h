// CControlSetImagingv2: the Imaging tab of the printing-preferences sheet.
//
// The page edits pdMain in place: the colour mode (full colour, black and
// white, auto colour, dual colour with its colours) at once, the working
// copies of print text as black, image option 2, print grays and the colour
// reproduction when it is left. Every change is shown on the sheet's
// preview panel. While the page is active its own procedure sits on the
// sheet window (MyPropSheetProc_Imaging) for the panel and About buttons.
// While a stored ID-tracking password protects the colour locks, the lock
// icon beside Default asks for it and lifts the locks.
//
// The print quality comes from the model's quality record of the PDL class
// (model data section 19): a table of four entries (the three fixed kinds
// and the custom kind) that the page writes into pdMain and the public
// DEVMODE; LeanPrint (off/on, the level list, the settings dialog) and gloss
// go with it.
//
// The colour settings (the stored colour-list entries or the grey
// adjustment), colour reproduction, trapping, the TPDL's CMYK processing
// mode and the option check boxes are kept as working copies and written
// when the page is left; the chosen colour-list entry is copied into pdMain.
//
// The Default button (shown while the sheet has a page state) is enabled
// while the page's settings differ from the printer's default settings and
// restores them after a confirmation; under the imaging settings lock only
// what the locks leave open.
//
// The page reports its settings to the panel's settings summary. The
// red-colour plug-in, when installed and switched on, is kept while the page
// lives and opens its settings from button 10161.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/plugin_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/tree_list.h"
#include "platform/types.h"
#include "platform/winuser.h"
#include "uifeat/tab_base.h"

namespace imaging {

enum : INT {
  kColorModeTitle = 1975,
  kTextAsBlackCheck = 1523,
  kImageOption2Check = 1524,
  kMonoButton = 1525,
  kColorButton = 1526,
  kPrintGraysCheck = 5142,
  kDefaultButton = 5123,
  kPicColor = 5164,
  kPicMono = 5165,
  kPicAutoColor = 5433,
  kAutoColorButton = 5434,
  kLockIcon = 5204,
  kPicDualColor = 61409,
  kDualColorButton = 61410,
  kPlaneList = 61411,
  kPlaneLabel = 61412,
  kQualityLabel = 1977,
  kQualityList = 1692,
  kQualityCustomButton = 1693,
  kLeanPrintLabel = 5154,
  kLeanPrintOff = 1699,
  kLeanPrintOn = 1700,
  kPicLeanPrintOff = 5166,
  kPicLeanPrintOn = 5167,
  kLeanPrintLevelList = 1517,
  kLeanPrintSettings = 1079,
  kGlossCheck = 1712,
  kColorSettingsLabel = 1078,
  kColorSettingsList = 1077,
  kColorReproLabel = 1076,
  kColorReproList = 1080,
  kTrappingLabel = 1075,
  kTrappingList = 1337,
  kCmykLabel = 1019,
  kCmykList = 1021,
  kOverprintCheck = 1515,
  kSuperResolutionCheck = 1516,
  kOption1710Check = 1710,
  kOption1711Check = 1711,
  kOption1725Check = 1725,
  kHalfSpeedCheck = 1713,
  kFontButton = 3017,
  kGraphicsButton = 3018,
  kRedStampButton = 10161,
  // Layout controls of the template family that only move (a template
  // without them skips them).
  kLeanPrintGroup = 1980,
  kLeanPrintCaption = 5155,
  kDefaultPicture = 5124,
  kDefaultFrame = 1941,
  kPageFrame = 61364,
  kMonoFrame = 1084,
  kColorCaption = 1979,
  kColorModeArea = 1986,
  kOptionBoxFrame = 1982,
  kOptionFrame = 1981,
  kColorModeCaption = 1983,
  kOptionsLabel = 1984,
};

// The reproduction index (item data of list 1080) that pdMain's +412 bit 0
// and +678 stand for: 6 (colour correction) without +412 bit 0; code 12 is
// index 7 unless the model's colour table is fixed (then 0); any code
// outside the table is 0.
INT ColorReproductionIndexOf(DWORD dwColorCorrection, WORD wCode, bool bFixedColorTable);

// Quality kinds of pdMain +540: the model's three fixed kinds and custom.
enum : LONG { kQualityHigh = 0, kQualityStandard = 1, kQualityDraft = 2, kQualityCustom = 3 };

// One entry of the page's quality table.
struct QualityEntry {
  LONG nKind = 0;
  LONG nPdl = 0;
  LONG nResolution = 0;  // dpi
  BYTE bFine = 0;
  BYTE bRefinement = 0;
  BYTE bLeanPrintLevel = 0;
  WORD wCode = 0;  // resolution record of the model
};

// Whether a quality record's allowed-kind mask lets the kind be chosen: for
// masks 9 to 15 bit k allows kind k, any other mask every kind; the custom
// kind never while it is forbidden.
bool IsQualityTypeAllowed(WORD wMask, LONG nKind, bool bCustomForbidden);

inline constexpr DWORD kTabId = kTabIdImaging;
inline constexpr DWORD kPrivateDataId = TabPrivateDataId(kTabId);
inline constexpr DWORD kHelpContext = TabHelpContext(kTabId);
// The help id of the red-colour plug-in's settings dialog.
inline constexpr DWORD kRedStampHelpId = 10162;

// Colour modes of pdMain +408 bits 0-2.
enum : WORD { kFullColor = 0, kBlackAndWhite = 2, kAutoColor = 4, kDualColor = 5 };

// The colours of dual colour (pdMain +4620) by their place in list 61411:
// the code of a place (0 for a place outside the list) and the place of a
// code (-1 for a code outside the list).
DWORD DualColorPlaneCode(INT nPosition);
INT DualColorPlanePosition(DWORD dwCode);

// The colour reproduction: the code of pdMain +678 for an index of the
// reproduction list (index 6, colour correction, has none: -1).
INT ColorReproductionCode(INT nIndex);
inline constexpr INT kColorCorrectionIndex = 6;

// The label of the overprint check box for right-to-left languages: a text
// holding "&Composite " gets that prefix in front (the space behind it stays
// where it was); any other text is kept. At most 260 characters.
std::u16string MoveCompositePrefix(const std::u16string& text);

// The job-storage mode that goes with the chosen resolution, or -1.
struct StorageModeInputs {
  DWORD dwStoredMode = 0;      // pdMain +240 (the low 20 bits are the mode)
  DWORD dwResolutionKind = 0;  // pdMain +524
  WORD wModelClass = 0;        // model header +184
  bool bDeviceStorage = false;  // model header +190 bit 17
  bool bMemoryStorage = false;  // model header +198 bit 25
  DWORD dwDeviceClass = 0;      // model header +194 bits 5-8
  WORD wModelNumber = 0;        // model header +250
  DWORD dwSetupOptions = 0;     // setup +8 (bits 1 and 2)
};
LONG StorageModeForResolution(const StorageModeInputs& in);

// The page template for the UI language's low byte.
UINT ImagingTemplateFor(BYTE bLanguage, bool bVistaOrLater, bool bWin2000OrLater, bool bWin10OrLater);

}  // namespace imaging

class CControlSetImagingv2 : public CAPIMainControlSet {
 public:
  CControlSetImagingv2();
  ~CControlSetImagingv2() override;

  void GetSize(SIZE* pSize) override;
  bool Show(HWND hParent) override;
  bool Activate(UINT nCtrlId) override;
  bool DeActivate(UINT nFlag) override;
  bool IsChanged() override { return m_bInitialized; }
  bool CanApply() override { return true; }
  void DevModeChanged(CApiPrinterData* pPrinterData) override;
  void OnCollectionNotify(DWORD) override {}
  void Lock() override {}
  void Unlock() override {}
  // The tab's branch of the settings summary, rebuilt at every call.
  CTreeList* GetSettingNodes() override;
  // The lock icon: true when hCtrl is the icon and the ID-tracking password
  // was typed right (the locks of the setup record are then lifted).
  bool CheckControlAccess(HWND hCtrl) override;

  bool InitPage();
  bool IsInitialized() const { return m_bInitialized; }
  bool OnCommand(WPARAM wParam, LPARAM lParam);
  bool IsColorCapable() const { return m_bColorCapable; }
  bool Editable() const { return m_bEditable; }
  bool TextAsBlack() const { return m_bTextAsBlack; }
  bool PrintGrays() const { return m_bPrintGrays; }
  bool ImageOption2() const { return m_bImageOption2; }
  INT ColorReproduction() const { return m_nColorRepro; }
  WORD ColorMode() const { return m_pdMain ? static_cast<WORD>(m_pdMain->Color.wColorMode & 7u) : 0; }
  HWND LockIcon() const { return m_hwndLockIcon; }
  // Whether a picture (0 full colour, 1 black and white, 2 auto colour, 3
  // and 4 LeanPrint off and on, 5 dual colour) was last painted usable.
  bool PictureEnabled(INT n) const { return n >= 0 && n < 6 && m_bPictureEnabled[n]; }
  // The rectangles recorded for painting (page client coordinates): the
  // colour-mode area, the colour-mode, dual-colour and LeanPrint pictures and
  // the lock icon; null for one not recorded (or forgotten).
  const RECT* PictureRectOf(INT nId) const;
  // The font settings are not offered: XPS, no font module, or the universal
  // driver on a device not of the maker's own.
  bool FontSettingsUnavailable() const;
  // The layout rules of the lower half and the colour-mode pictures.
  void HideColorOnlyControls();
  void ArrangeMonochromePage();
  void HideImageOption2();
  void ShowImageOption2();
  void HidePrintGrays();
  void PlaceOverprintBox();
  void AdjustOptionRowsForMode(WORD wMode);
  void PlaceOptionBoxes();
  // The places of the option rows the colour-mode rules move, as the
  // initialisation left them: KeepOptionRowPlaces at its end, and each
  // entry of the page puts the rows back there (PutOptionRowsInPlace)
  // before the rules place them for the settings it enters with.
  void KeepOptionRowPlaces();
  void PutOptionRowsInPlace();
  static LRESULT MyPropSheetProc_Imaging(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  // The Enter-key buttons (1693, 1079, 3017, 3018 and, with a page state,
  // Default), the picture buttons and the lock icon.
  static LRESULT KeyButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static LRESULT PictureButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static LRESULT LockIconProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  // The hot-key letters of the fonts, graphics, Default and LeanPrint
  // settings buttons for a UI language byte (0: none).
  struct HotKeyLetters {
    UINT chFonts, chGraphics, chDefault, chLeanPrint;
  };
  static HotKeyLetters HotKeysForLanguage(BYTE bLanguage);
  static constexpr INT kHotKeyBase = 0xC3E0;  // ids kHotKeyBase .. +3
  bool HotKeysRegistered() const { return m_bHotKeysRegistered; }
  WNDPROC SheetProc() const { return m_pfnSheetProc; }
  // The quality table and its state.
  const imaging::QualityEntry& Quality(INT nIndex) const { return m_quality[nIndex & 3]; }
  LONG QualityIndex() const { return m_nQuality; }
  bool CustomQualityAllowed() const { return m_bCustomAllowed; }
  bool CustomDialogOffered() const { return m_bCustomDialog; }
  bool Gloss() const { return m_bGloss; }
  bool RedStampPlugInBound() const { return m_redStamp.pObject != nullptr; }
  // The PDL class the page was last entered with (set up with, before its
  // first entering): entering with another takes the new class's quality
  // defaults.
  BYTE PreviousPdlClass() const { return m_bPrevPdl; }
  // Whether the LeanPrint level list was filled before: only its first
  // filling selects the first item for a level outside the list.
  bool LevelListFilled() const { return m_bLevelListFilled; }
  // Whether the page's settings equal the printer's default settings (true
  // without default settings). After a change of PDL class it applies the
  // default quality of the new class first.
  bool IsSameAsDefault();
  // The markers the page passes as the control window when it sends itself
  // a command of the quality list for the LeanPrint off and on buttons.
  static HWND QualityMarker(INT n) { return reinterpret_cast<HWND>(static_cast<INT_PTR>(n == 0 ? -16 : -32)); }

 protected:
  UINT GetTemplateId() override;
  INT_PTR OnPageMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnDestroyPage(HWND hWnd) override;

 private:
  bool OnSheetCommand(HWND hCtrl);
  void DispatchCommand(WPARAM wParam, LPARAM lParam);
  bool ColorModeCommandsAllowed() const;
  void SetColorMode(WORD wMode);
  void OnTextAsBlackOrGrays(bool bGrays);
  // The colour-mode states: the rule of each colour mode, print grays, the
  // colour-mode buttons and the refresh after a new colour mode (its
  // variants: the three mode buttons and the text-as-black/grays options).
  enum class RefreshVariant { kFullColor, kBlackAndWhite, kAutoColor, kOption };
  void RefreshForColorMode(RefreshVariant variant);
  void UpdateColorModeControls();
  bool PrintGraysOffered() const;
  void UpdatePrintGraysState();
  void ArrangeOptionRows();
  void UpdateColorModeButtons();
  // List 1077's availability (locks, model class, PDF, Pantone, overprint,
  // dual colour, the red colour) and the overprint check box of the TPDL
  // with the colour lists it holds.
  void UpdateColorSettingsListState();
  void UpdateOverprintState();
  // What runs after every command: list 1077's availability and the
  // red-colour plug-in's button.
  void CloseCommand();
  // The disable sets: PDL class 4, PDF, and a page that may not be edited
  // (everything but the full-colour and auto-colour buttons).
  void DisableForPdlClass4();
  void DisableForPdf();
  void DisableAllControls();
  // The set of the PDL class the page is entered with (4 or PDF), after the
  // colour correction's reset.
  void DisableForPdlClass();
  void ApplyOrMarkImagingDefaults();
  void EnableIfEditable(INT nId);
  bool RedColourInForce() const;
  void EnableColorOptionBoxes();
  void DisableColorOptionBoxes();
  void EnableColorSettingsControls();
  void EnableColorReproductionControls();
  void ResetColorCorrection();
  void ShowCmykModeOfMain();
  void RefreshChecks();
  void RefreshPanel();
  void MarkChanged();
  void BindLockIcon();
  void UpdateDualColorControls();
  void FillDualColorPlaneList();
  void SetDualColorPlane(INT nPosition);
  // The pictures of the page (colour modes, LeanPrint, dual colour) and the
  // lock icon at a paint; a picture's paired button follows its state.
  struct PictureSet {
    UINT uDisabled, uNormal, uHot;
  };
  void PaintPictures(HWND hWnd);
  void PaintPicture(HDC hdc, INT nPicture, INT nButton, bool bUnavailable, const PictureSet& pics, BYTE* pbEnabled);
  bool IsCursorOver(const RECT& rc) const;
  // The subclasses of the page's buttons, pictures and lock icon, and the
  // hot keys (Alt with the language's letters while the page is active).
  // The page's one-time moves after its controls were set up.
  void LayOutControls();
  void SubclassKeyButtons();
  void SubclassPictures();
  void SubclassLockIcon();
  void SetHotKeyLetters();
  void OnHotKey(LPARAM lParam);
  void RegisterHotKeys(bool bOn);
  bool PictureUsable(INT nPicture) const;

  // Print quality and LeanPrint.
  void ReadMainBlock(CApiPrinterData* pPrinterData);
  // The resets a DEVMODE change applies to pdMain for the PDL class and
  // the colour-mode option.
  void ResetForPdlClass(CApiPrinterData* pd);
  void LoadQualityRecords();
  void SelectQualityRecord();
  const MDPdlQualityRecord* QualityRecord() const;
  void UpdateCustomQualityAllowed();
  bool SecurityBlockOn(WORD wBlockId);
  void BuildQualityTable();
  void SetQualityResolution(INT nEntry, WORD wType);
  void SetCustomResolution(WORD wType);
  void UpdateCustomResolutionCode();
  void StoreCustomQualityState();
  void FillQualityList(WORD wMask, bool bCustomForbidden, WORD wResolutionMask);
  void ApplyQuality();
  void ApplyDefaultQuality();
  void AdjustDefaultQuality(INT nRecord);
  const PDMAIN* DefaultMainBlock();
  void OnQualityList(WORD wNotify, HWND hCtrl);
  void OnLeanPrintOff(WORD wNotify);
  void OnLeanPrintOn(WORD wNotify);
  bool LeanPrintButtonsUsable();
  void OnLeanPrintLevelList();
  void OnGloss();
  void OnQualityCustom();
  void OnLeanPrintSettings(bool bDialog);
  void UpdateGlossForLeanPrint();
  void EnableLeanPrintLevels();
  void DisableLeanPrintLevels();
  void FillLeanPrintLevelList();
  void ClearLeanPrintLevelList();
  void SelectLeanPrintLevel();
  // Draws an item of the owner-drawn level list: grey outside colour.
  // False for an item without an index.
  bool DrawLeanPrintLevelItem(UINT nCtrlId, const DRAWITEMSTRUCT* pItem);
  bool SelectListItemByData(INT nListId, LONG* pnMember);
  void UpdateLeanPrintButtons();
  void InitQualityControls();
  void RefreshQualityControls();
  void RunDialog(const char* pszName);
  // The defaults: the Default button and the restores.
  void UpdateDefaultButton();
  void RefreshDefaultButton();
  bool IsImagingUnchanged();
  bool RestoreDefaults();
  bool RestoreLockedDefaults();
  void OnRestoreDefaults();
  void RefreshAllControls();

  // The settings summary.
  std::u16string SummaryText(UINT nStringId);
  TreeListNode* AddSummaryRow(TreeListNode* pParent, UINT nTitle, const std::u16string& value, INT nState, INT nLevel);
  std::u16string ReproductionSummary();
  void AddAdjustmentRows(TreeListNode* pColour);

  // Colour settings, reproduction, trapping, CMYK mode and options.
  bool IsMonochromeState(bool bWithPolicy) const;
  // Black and white where the colour lock option, the policy or the
  // black-and-white lock asks for it; otherwise the colour mode is kept.
  void ApplyForcedMonochrome();
  // The option check boxes from pdMain; gloss goes off on model class 2
  // with duplex.
  void LoadOptionCheckBoxes();
  bool TpdlOverprintInForce() const;
  bool AddListItems(INT nListId, const UINT* pStrings, const LONG* pData, INT n, bool bStrip);
  void ClearList(INT nListId);
  // What a filling of the colour-settings or reproduction list put in it
  // while the page is being entered, and the choice and scroll it left.
  struct ListFill {
    bool bValid = false;
    std::vector<UINT> strings;
    std::vector<LONG> data;
    bool bStrip = false;
    LRESULT sel = -1, top = -1;
  };
  ListFill* FillOf(INT nListId);
  // Empties the list and adds the items; while the page is being entered, a
  // list the same filling left as it was (the same items, choice and
  // scroll) is kept as it is, being what emptying and adding would make.
  void RefillList(INT nListId, const UINT* pStrings, const LONG* pData, INT n, bool bStrip);
  // After the filling's choice: what a later filling compares with.
  void NoteListFilled(INT nListId);
  void FillColorSettingsList();
  void FillColorReproductionList();
  void FillTrappingList();
  void FillCmykModeList();
  void UseColorReproduction();
  void ApplyColorReproductionIndex();
  void MarkColorDataSeen();
  void OnColorSettingsList(WORD wNotify);
  void OnColorReproductionList(WORD wNotify);
  void OnTrappingList(WORD wNotify);
  void OnCmykList(WORD wNotify);
  void OnOptionCheck(INT nId);
  void UpdateSuperResolutionState();
  void OnColorSettings();
  void OnColorCorrection();
  void OpenColorCorrectionDialog();
  void OnFontSettings();
  void OnGraphicsSettings();
  void RefreshFontAndGraphicsButtons();
  LONG GetStorageModeForResolution();

  // The red-colour plug-in.
  // The printer values "PantoneSupport" and "RedStampEnabled" into the
  // Pantone flag and pdMain's red-colour switch.
  void ReadPrinterSwitches();
  bool LoadRedStampPlugIn();
  void ReleaseRedStampPlugIn();
  void BindRedStampPlugIn();
  void RefreshRedStampButton();
  void ShowRedStampSettings();
  void ClearColorListValues();
  void LoadColorListEntry();
  void ApplyColorListSelection();
  void ResetColorListSelection();
  void ClearPdlChangeMarkers();
  void InitColourControls();
  void ReadColourWorkingCopies();
  void RefreshColourControls();
  void WriteColourWorkingCopies();

  CApiPrinterData* m_pPrinterData = nullptr;
  DEVMODEW* m_pDevMode = nullptr;
  PDMAIN* m_pdMain = nullptr;
  WORD m_wLanguage = 0x0409;
  bool m_bInitialized = false;
  bool m_bEditable = false;
  bool m_bColorCapable = false;
  bool m_bPantone = false;
  bool m_bTextAsBlack = false, m_bImageOption2 = false, m_bPrintGrays = false;
  bool m_bRestoreEnabled = false;
  BYTE m_bPageState = 0;
  BYTE m_bPrevPdl = 0;
  WNDPROC m_pfnSheetProc = nullptr;
  HWND m_hwndLockIcon = nullptr;
  INT m_nColorRepro = -1;  // index of the reproduction list, -1 a code kept as stored

  std::vector<MDPdlQualityRecord> m_qualityRecords;
  INT m_nQualityRecord = 0;
  LONG m_nQuality = 0;
  imaging::QualityEntry m_quality[4];
  bool m_bCustomAllowed = true;
  bool m_bCustomDialog = true;
  bool m_bLevelListFilled = false;
  bool m_bDevModeNoted = false;
  bool m_bGloss = false;
  bool m_bPainted = false;
  // Activate is running (the fillings of the lists may be kept, see
  // RefillList).
  bool m_bEntering = false;
  ListFill m_settingsFill, m_reproFill;
  bool m_bChangePending = false;
  std::unique_ptr<CTreeList> m_pSettingsTree;
  // The red-colour plug-in's descriptor and library, kept while the page
  // lives, and the values its Set items point to.
  struct RedStampPlugIn {
    CApiPlugInModule_110* pObject = nullptr;
    HMODULE hLibrary = nullptr;
    PFN_GETCLASS pfnGetClass = nullptr;
  } m_redStamp;
  struct {
    CApiPrinterData* pData = nullptr;
    HMODULE hResource = nullptr;
    WORD wLanguage = 0;
    HWND hSheet = nullptr;
  } m_plugInEnv;
  bool m_bPlugInBusy = false;
  TreeListNode* m_pSettingsRoot = nullptr;  // a command changed a setting: compare with the defaults

  LONG m_nColorListSel = 0;  // 0 none, 1-3 a colour-list entry (list 1077 in colour)
  LONG m_nGreyMarker = 0;    // 0 none, 5 grey adjustment (list 1077 in black and white)
  LONG m_nTrapping = 0;
  LONG m_nCmykMode = 0;
  bool m_bOverprint = false, m_bSuperResolution = false;
  bool m_bOption1710 = false, m_bOption1711 = false, m_bHalfSpeed = false;
  // The options of 1710 and 1711 as last chosen in colour: black and white
  // clears the working copies, colour takes these back.
  bool m_bSaved1710 = false, m_bSaved1711 = false;

  // The subclassed controls: each with its previous procedure and focus flag.
  struct KeyButton {
    INT nCtrlId;
    WNDPROC pfnPrev;
    BYTE bFocus;
    bool bWide;
  };
  KeyButton m_keyButtons[5] = {{imaging::kQualityCustomButton, nullptr, 1, false},
                               {imaging::kLeanPrintSettings, nullptr, 1, false},
                               {imaging::kFontButton, nullptr, 1, false},
                               {imaging::kGraphicsButton, nullptr, 1, false},
                               {imaging::kDefaultButton, nullptr, 1, false}};
  struct Picture {
    INT nCtrlId;
    INT nButtonId;
    UINT nTip;
    WNDPROC pfnPrev;
  };
  Picture m_pictures[6] = {{imaging::kPicColor, imaging::kColorButton, 148, nullptr},
                           {imaging::kPicMono, imaging::kMonoButton, 563, nullptr},
                           {imaging::kPicAutoColor, imaging::kAutoColorButton, 9049, nullptr},
                           {imaging::kPicDualColor, imaging::kDualColorButton, 9137, nullptr},
                           {imaging::kPicLeanPrintOff, imaging::kLeanPrintOff, 562, nullptr},
                           {imaging::kPicLeanPrintOn, imaging::kLeanPrintOn, 561, nullptr}};
  // Whether each picture (full colour, black and white, auto colour,
  // LeanPrint off and on, dual colour) was last painted usable.
  BYTE m_bPictureEnabled[6] = {};
  bool m_bTracking = false;  // one leave-tracking request of the six pictures at a time
  WNDPROC m_pfnLockIconPrev = nullptr;
  BYTE m_bLockIconFocus = 1;
  HotKeyLetters m_hotKeys{};
  bool m_bHotKeysRegistered = false;
  struct PictureRect {
    INT nCtrlId;
    RECT rc;
  };
  PictureRect m_pictureRects[9] = {};
  void RecordPictureRect(HWND h, INT nId);
  struct ItemBox {
    bool bExists;
    INT left, top, height, bottom;
  };
  ItemBox BoxOf(INT nId);
  void MoveItems(std::initializer_list<INT> ids, INT dx, INT dy);
  void AttachBelow(INT nCtrlId, INT nAnchorId);
  void AttachOverprintAndSuperResolution(INT nOverprintAnchor, bool bOverprint, INT nElse);
  void ForgetPictureRect(INT nId);
  struct RowPlace {
    INT nCtrlId;
    bool bKept;
    INT left, top;
  };
  RowPlace m_rowPlaces[6] = {{imaging::kPrintGraysCheck, false, 0, 0},      {imaging::kImageOption2Check, false, 0, 0},
                             {imaging::kOption1711Check, false, 0, 0},      {imaging::kOption1710Check, false, 0, 0},
                             {imaging::kOverprintCheck, false, 0, 0},       {imaging::kSuperResolutionCheck, false, 0, 0}};
};
