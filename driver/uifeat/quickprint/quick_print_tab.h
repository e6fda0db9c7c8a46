// CControlSetQuickPrint: the Quick Print tab of the document sheet.
//
// One page that gathers the most used document settings as large picture
// tiles (orientation, colour, collation, duplex, pages per sheet, LeanPrint,
// staple, punch), described by the GUI description of the resource module or
// of a file beside the driver (uifeat/xml_gui.h), with a list of the
// printer's printing profiles, a customise button, a restore-defaults button
// and a lock button that asks for the ID-tracking password before locked
// settings may be changed. The tiles' windows, arrangement, hover flags and
// rectangles are the item controls' (uifeat/quick_print_items.h), which the
// page owns.
//
// The page has no private block of its own: it edits pdMain of the sheet's
// DEVMODE in place. It shares the sheet's preview panel (uifeat/panel_dlg.h)
// through the sheet window's "pPanel" property and creates it when no other
// tab has.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "framework/ui/password_dlg.h"
#include "framework/custom_paper_store.h"
#include "framework/pdmain.h"
#include "framework/printer_common_data.h"
#include "framework/printer_setup.h"
#include "framework/profile_api.h"
#include "platform/commctrl_imagelist.h"
#include "platform/commctrl_common.h"
#include "platform/types.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "uifeat/quick_print_items.h"
#include "uifeat/tab_base.h"

struct ColorAdjEntry;
class CApiUIManager;
class CTreeList;
struct TreeListNode;
struct ModelDataRecord;
class CXMLGUIHandler;

// Its tab id, private data and help: kTabIdQuickPrint,
// kQuickPrintPrivateDataId and kQuickPrintHelpContext (uifeat/main_tabs.h).

// Page templates by language; panel templates.
inline constexpr UINT kQpTemplateClassic = 11232;
inline constexpr UINT kQpTemplateVista = 11746;
inline constexpr UINT kQpTemplateWide = 11747;
inline constexpr UINT kQpTemplateTradChinese = 11748;
inline constexpr UINT kQpTemplateSimpChinese = 11749;
inline constexpr UINT kQpTemplateJapanese = 11750;
inline constexpr UINT kQpTemplateKorean = 11751;
inline constexpr UINT kQpTemplateRtl = 11752;
inline constexpr UINT kQpPanelTemplateShort = 11708;
inline constexpr UINT kQpPanelTemplateTall = 11221;
inline constexpr UINT kQpPanelTemplateShortOther = 11794;
inline constexpr UINT kQpPanelTemplateTallOther = 11793;

// GUI descriptions of the resource module ("XML" resources).
inline constexpr UINT kQpDescription = 2528;
inline constexpr UINT kQpDescriptionKorean = 2529;
inline constexpr UINT kQpDescriptionRtl = 2530;

// Controls of the page template.
inline constexpr INT kQpProfileGroup = 1100;
inline constexpr INT kQpProfileLabel = 1099;
inline constexpr INT kQpProfileList = 1149;
inline constexpr INT kQpApplyProfile = 110;
inline constexpr INT kQpEditProfile = 1017;
inline constexpr INT kQpCustomise = 1018;
inline constexpr INT kQpCustomiseLabel = 1103;
inline constexpr INT kQpRestoreDefaults = 5124;
inline constexpr INT kQpLockButton = 5204;
inline constexpr INT kQpRotateCheck = 1929;
inline constexpr INT kQpLeanPrintCheck = 1084;
inline constexpr INT kQpReverseCheck = 1010;

// Tile controls (the control-name table of the description), their labels,
// dots and title pictures, in tile order.
inline constexpr INT kQpTileIds[8] = {1944, 1986, 1008, 1946, 1963, 50000, 1972, 1973};
inline constexpr INT kQpLabelIds[8] = {1457, 5115, 5116, 5117, 5118, 50001, 50002, 50003};
inline constexpr INT kQpDotsIds[8] = {50004, 50005, 50006, 50007, 50008, 50009, 50010, 50011};
inline constexpr INT kQpTitleIds[8] = {5235, 5236, 5237, 5238, 5239, 5240, 5241, 5242};
enum QpTile : INT {
  kQpOrientation = 0,
  kQpQuality = 1,
  kQpCollate = 2,
  kQpDuplex = 3,
  kQpNup = 4,
  kQpLeanPrint = 5,
  kQpStaple = 6,
  kQpPunch = 7,
};

class CControlSetQuickPrint : public CAPIMainControlSet {
 public:
  static constexpr int kSlots = CQuickPrintItemControls::kSlots;
  static constexpr int kTiles = 8;

  CControlSetQuickPrint();
  ~CControlSetQuickPrint() override;
  CControlSetQuickPrint(const CControlSetQuickPrint&) = delete;
  CControlSetQuickPrint& operator=(const CControlSetQuickPrint&) = delete;

  // ---- The control-set operations of the page --------------------------------
  // The page size in pixels; the page is made hidden when it has none.
  void GetSize(SIZE* pSize) override;
  // Creates, reparents, shows or hides the page (the first-time construction
  // runs first); false when the page cannot be made or, without a parent,
  // when there is none.
  bool Show(HWND hParent) override;
  // Refills the page from pdMain; nCtrlId is the command that switched pages.
  bool Activate(UINT nCtrlId) override;
  // Validates and writes back; gives the sheet window its procedure back.
  bool DeActivate(UINT nCtrlId) override;
  bool IsChanged() override { return m_bInitialized != 0; }
  // Re-reads the DEVMODE and applies the application's choices to pdMain.
  void DevModeChanged(CApiPrinterData* pPrinterData) override;
  // The lock button's ID-tracking password check.
  bool CheckControlAccess(HWND hControl) override;
  // The settings summary for the panel: the page's title and one row for
  // each of the first five settings shown as tiles (the tile list is built
  // on the first call); null when nothing is shown or a record is missing.
  CTreeList* GetSettingNodes() override;
  // The value string of a summary row (0: a number, the LeanPrint level).
  UINT SummaryValue(int nSetting);
  // The finishing-edge group (1-4, 0 none) of a feed-edge word.
  static int StapleEdgeGroup(WORD wFeedEdge);

  // ---- Construction (first Show) ----------------------------------------------
  UINT ChooseTemplate();
  bool InitPage();
  bool CreateSheetPanel();
  bool DeactivateIfCurrent(INT_PTR nPageValue);
  void LoadButtonTexts(HWND hWnd);
  void ApplyRedStamp();
  // Loads the description (file or resource, by language) into the item
  // controls; the loader's result.
  HRESULT LoadDescription();
  // The order step's input and the tiles of the description, without windows.
  void BuildTiles(bool bWithWindows);
  void GetShownTiles(BYTE* pShown, BOOL* pbNone) const;
  void GetShownItems(BYTE* pShown, size_t cb) const { m_items.GetShownItems(pShown, cb); }
  bool HasSavedOrder() const;
  void PlaceCustomiseButton(bool bProfileModule);
  void PlaceNupInDuplexPlace();
  void PlaceRestoreButton();
  void OffsetProfileArea();
  void PlaceLockButton();
  // The lock button's procedure put on it (once per page).
  void SubclassLockButton(HWND hLock);
  bool IsLockButtonNeeded() const;
  void ShrinkProfileArea();
  // Grows or shrinks the item pictures (orientation, colour mode, collate,
  // duplex, N-up) by the UI language, some only on a colour model.
  void AdjustPicturesForLanguage();
  void FitLabels() { m_items.FitLabels(&m_items.Items()); }
  void LayoutItems() { m_items.LayoutItems(&m_items.Items()); }
  void RefreshItems() { m_items.RefreshItems(&m_items.Items()); }
  // The device as the tile rules see it (colour, model words, trays).
  QuickPrintDevice DeviceForItems();
  // The tray tables, staple and punch availability, the output tray and
  // the model family (as the page and the settings summary set them up).
  void PrepareTrays();
  bool IsRightToLeftUi() const;

  // ---- Sheet, commands and panel ------------------------------------------------
  // The sheet window (the UI manager's), or null.
  HWND SheetWindow();
  CPanelDlg* Panel();
  void SubclassSheet();
  void RestoreSheet();
  // The sheet's procedure while the page is active: the sheet-command
  // handler first, then MyPropSheetProc_QuickPrint, then the saved procedure.
  static LRESULT SheetProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static LRESULT MyPropSheetProc_QuickPrint(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  bool OnSheetCommand(WPARAM wParam, LPARAM lParam);
  void OnCommand(WORD wId, WORD wCode, HWND hControl);
  void OnTileChange();
  void RefreshPanel();
  // The current settings into the panel's rows (the page's activation and
  // the end of an apply); super resolution goes off in the setup's raster
  // mode.
  void ShowSettingsInPanel();
  // The profile list filled again (unless an apply asked to skip it once),
  // the commands, the current profile marked.
  void RefreshProfilePage();
  INT_PTR OnCtlColorStatic(HDC hdc, HWND hControl);

  // ---- Hover, cursor tests and tool tips ----------------------------------------
  void OnPageHover(POINT pt);
  void OnTileHover(HWND hTile, int nSlot, bool bStart);
  void TrackHotRects(POINT pt) { OnPageHover(pt); }
  void BeginHover(HWND hTile, int nSlot) { m_items.BeginHover(hTile, nSlot); }
  void EndHover(HWND hTile, int nSlot) { m_items.EndHover(hTile, nSlot); }
  bool IsOrientationTileClickable(HWND hTile, HWND hCursor);
  bool IsQualityTileClickable(HWND hTile, HWND hCursor);
  bool IsCollateTileClickable(HWND hTile, HWND hCursor);
  // The tool tip of a tile (slot 0-7) or of the lock button.
  void ShowTileToolTip(int nTile, HWND hControl);
  void ShowLockToolTip(HWND hControl);
  // The text the tile's tool tip shows (title: value).
  std::u16string TileToolTipText(int nTile);

  bool IsCursorOverTile(HWND hTile, HWND hCursor);
  bool TileToolTipIds(int nTile, UINT* pTitle, UINT* pValue);
  std::u16string LoadPageString(UINT nStringId);
  // The painter, dots and cursor test of tile nTile (0-7).
  void PaintTile(int nTile, PAINTSTRUCT* ps);
  INT TileDots(int nTile, PAINTSTRUCT* ps);
  bool IsTileClickable(int nTile, HWND hTile, HWND hCursor);

  // The 24 item procedures in the description's table, and the three
  // button procedures of the template.
  static const DynamicGUIProcedure* ProcedureTable();
  static LRESULT ItemProc(int nSlot, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static LRESULT RestoreButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static LRESULT CustomiseButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static LRESULT LockButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static LRESULT ApplyButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static LRESULT ListKeyProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

  // ---- Profiles, summary, defaults, customising --------------------------------
  // The exports of the profile module the page calls, bound by name when
  // the module is loaded (a missing one skips its step).
  struct ProfileExports {
    PFN_PROFILE_GET_CLASS pfnGetClass = nullptr;
    PFN_EDIT_PROFILE_DIALOG pfnEditProfileDialog = nullptr;
    PFN_RESTORE_PROFILE_PRINTER_REG pfnRestorePrinterReg = nullptr;
    PFN_RESTORE_DEVMODE_FROM_PROFILE pfnRestoreDevMode = nullptr;
  };
  // Hosts that bring the profile module's classes and exports themselves
  // (the tests) set them before the page is shown.
  void SetProfileExports(const ProfileExports& exports) { m_exports = exports; }
  const ProfileExports& GetProfileExports() const { return m_exports; }
  // The profile module's file name (the module manager's for the pattern).
  static LPCSTR ProfileModuleName(CApiPrinterData* pPrinterData);
  bool CreateProfileList();
  bool CreateTempProfileStore();
  // A new profile-values object of the module bound to the printer (the
  // caller deletes it), or null.
  CApiJTPROFZVP* OpenProfileValues();
  // A stored default DEVMODE of another size than the current one: the
  // factory profile's value list goes, the default DEVMODE is made again and
  // the print-management and policy fields of the main block are kept.
  // True when it was made again.
  bool CheckStoredDefaultDevMode();
  // The print-management and policy fields of a main block that a rebuilt
  // default DEVMODE and a profile apply keep.
  struct KeptPolicyFields {
    bool bManagement = false;
    WCHAR wszUser[322] = {};
    BYTE bPassword[130] = {};
    DWORD dwPolicyFlags = 0;  // bits 0-8
    WORD wPrintSize = 0;
    BYTE bNup = 0;
    WORD wOutlookPageLimit = 0;
    DWORD dwRestrictions = 0;
    BYTE bMarkers[7] = {};
    WORD wPolicyPrintSize = 0;
    BYTE bPolicyNup = 0;
    WORD wPolicyOutlookCount = 0;
    BYTE bKeepDuplex = 0;
    void Take(const PDMAIN* m, bool bPrintManagement);
    void PutManagement(PDMAIN* m) const;
    void PutPolicy(PDMAIN* m) const;
  };
  // A user's first run (no per-user key of the printer yet): the user's
  // empty profile values, the default DEVMODE saved with its per-user copy
  // (the sheet's settings kept) and the policy flags built.
  void SetUpFirstUserRun(CApiPrinterData* pPrinterData);
  // The first profile (strings 1940 and 1941) listed, stored and counted;
  // a client marks "ZvClientData".
  void AddDefaultProfileEntry();
  void PrepareProfileListView();
  // The 45 profile pictures as the list's images; 1 when all were added.
  INT LoadProfileImages(HWND hList);
  void RefillProfileList();
  void UpdateSelectionState();
  // Removes selection and focus from every entry; the number of entries.
  INT ClearProfileSelection();
  // The settings of the selected and focused profile of the list into the
  // panel's rows, read from its stored DEVMODE (nothing is written).
  void PreviewProfile();
  // The output-tray row of a stored tray word (an output-bin id + 1000, 0
  // the first tray), -1 for an id no output bin has.
  INT PreviewTrayIndex(WORD wTray);
  void OnProfileDrag(UINT uMsg, WPARAM wParam, LPARAM lParam);
  // Applies the selected profile of the list (button 110) with the locked
  // settings kept; true also when nothing is selected.
  bool OnApplyProfile();
  // The stored DEVMODE value of a profile (empty: none), a short one
  // enlarged in its private area (and stored so when its public part has
  // the current size).
  std::vector<BYTE> GetProfileDevModeFromRegW(LPCSTR pszProfile, INT nIndex, LPCSTR pszValue);
  // The block of that id in a DEVMODE read so (bounded walk), or null.
  static BYTE* GetPlugInAddr(std::vector<BYTE>& devmode, WORD wBlockId, DWORD* pcbBlock);
  // The login or job-accounting values the administrator fixed, written
  // for this client again (the login password sealed).
  void RewriteFixedClientValues(CApiPrinterData* pPrinterData);
  void InitProfileList() { PrepareProfileListView(); }
  // Loads the profile module once, makes its profile store and binds it
  // (AttachProfileStore); true when the store is ready.
  bool OpenProfileLink() { return CreateProfileList(); }
  // Takes the store (owned from here on), binds it and creates the first
  // profile when none is stored.
  bool AttachProfileStore(CApiProfilLinkFromToReg* pStore);
  CApiProfilLinkFromToReg* ProfileStore() const { return m_pProfileLinks; }
  DWORD ProfileCount() const { return m_nProfileCount; }
  void FillProfileList() { RefillProfileList(); }
  INT InsertProfileItem(const ProfileListNode* pRecord, INT nImage);
  // Shows the profile group and fills the list (the page's step when the
  // profile store is ready).
  void ShowProfileList();
  HWND ProfileListWindow() const { return m_hProfileList; }
  // Reordering by dragging (none on a client whose profiles are the
  // printer's).
  void OnBeginDrag(LPARAM lParam);
  bool MayDragProfiles();
  bool IsDragging() const { return m_bDragging != 0; }
  HIMAGELIST DragImages() const { return m_hDragImages; }
  // The list's notifications (WM_NOTIFY of control 1149); the result.
  INT_PTR OnProfileListNotify(const NMHDR* pHeader);
  // Edits the selected (from the list: selected and focused) profile in
  // the profile module's dialog.
  void EditSelectedProfile(bool bFromList);
  // Marks the profile pdMain names in the list (nSelect 0: selected and
  // focused; any other value only clears the first entry when the match is
  // elsewhere). A name no entry has clears the first entry and, on a client
  // whose profiles are the printer's, disables the apply button.
  void SelectCurrentProfile(INT nSelect);
  // 1 when the selected and focused entry names no stored profile or one
  // whose record's last field (+552) is 0.
  bool SelectedProfileFlagIsZero();
  void SkipNextListRefill() { m_bSkipNextListRefill = 1; }
  INT CellWidth() const { return m_nCellWidth; }
  INT CellHeight() const { return m_nCellHeight; }
  void UpdateProfileCommands() { UpdateSelectionState(); }
  // Profile found by an item's text in the store.
  ProfileListNode* FindListProfile(INT nItem);
  void ShowProfileInPanel() { PreviewProfile(); }
  void OnDragMove(HWND hWnd, LPARAM lParam);
  void OnDrop(HWND hWnd, LPARAM lParam);
  // WM_HOTKEY of the page: the apply key presses the apply button (when it
  // is enabled and visible and no About box runs).
  void OnApplyHotKey(WPARAM wParam, LPARAM lParam);
  UINT ApplyKey() const { return m_nApplyKey; }
  // The customise dialog; after its OK the tiles and the lock button are
  // brought up to date and the panel's settings list is filled again.
  void OnQuickPrintEdited();
  // The settings of the tiles shown against the default settings (true
  // without defaults), the restore asked for (true when restored or
  // nothing was asked) and the restore (false without defaults).
  bool IsSameAsDefaults();
  bool ConfirmRestoreDefaults();
  bool RestoreDefaults();
  // The default DEVMODE's main block (loaded once), or null.
  PDMAIN* DefaultMainBlock();
  // The current output tray's unit makes booklets (its byte +19).
  bool BookletUnitFits();
  void RestoreBookletFromDefaults(const PDMAIN* pDefault);
  void RestoreTrayFromDefaults(const PDMAIN* pDefault);
  // PRINTER_SETUP +232 bit 15: more than one page per sheet.
  void SetSetupNup(bool bOn);
  void CheckColorCombination();
  // The colour list applies: colour is selectable, the setup's colour lock
  // does not hold the document and the mode is not black and white.
  bool IsColorListUsable() const;
  // Forgets the chosen entry of the current kind and applies the result.
  void ResetColorListSelection();
  // The chosen colour entry into pdMain (+612 and its values), or the
  // monochrome values cleared; the panel's image preview follows.
  void ApplyColorListSelection();
  // The colour-list entry with the id (false when no usable list is stored).
  bool ReadColorListEntry(INT nId, ColorAdjEntry* pEntry);
  // The entry pdMain +612 names into pdMain (defaults when it is not found).
  void LoadColorAdjustment();
  // The thirteen adjustment values of pdMain (+560 to +608) zeroed.
  void ClearColorAdjustment();
  void SetChosenColourEntries(WORD wColour, WORD wMono) { m_wChosenColourEntry = wColour, m_wChosenMonoEntry = wMono; }
  void UpdateColorModeForPdl() { CheckColorCombination(); }
  INT GetColorCombinationIndex() const;
  // The colour-combination row of a stored combination word (1-6), -1
  // for any other value.
  static INT ColorCombinationIndexOf(DWORD dwCombination);
  bool SelectCustomPaperSize(DWORD dwNumber);
  bool GetSourceRecords(CommonRecordEntry** ppEntries, INT* pnCount);
  // Makes the empty head of the current form's custom-size chain.
  bool MakeCustomPaperHead();
  bool UsesWideCustomList() const { return (m_wLanguage & 0xFF) == 42; }

  // ---- Read by tests and by the tile rules ------------------------------------------
  CQuickPrintItemControls& ItemControls() { return m_items; }
  const RECT& TileRect(int nSlot) const { return m_items.PictureRect(nSlot); }
  bool IsTileHot(int nSlot) const { return m_items.IsHot(nSlot); }
  bool IsInside(int nSlot) const { return nSlot >= 0 && nSlot < kSlots && m_bInside[nSlot]; }
  // Invalidates rectangle nSlot of the page (with erasing when bErase).
  void InvalidateTileRect(int nSlot, bool bErase = true);
  WORD Language() const { return m_wLanguage; }
  bool IsLockShown() const { return m_bLockShown != 0; }
  bool IsRtlLayout() const { return m_bRtlLayout != 0; }
  bool IsColorSelectable() const { return m_bColorSelectable != 0; }
  bool IsPainted() const { return m_bPainted != 0; }
  void SetPainted() { m_bPainted = 1; }

  // ==== trays, tiles and actions =====================================================
  // Output trays, finishing trays and plug-in data (quick_print_trays.cpp).
  DWORD GetTabId() override;
  DWORD GetPrivateDataId() override;
  bool CanApply() override;
  void OnCollectionNotify(DWORD dwValue) override;
  // The output-tray query of the plug-ins: dwId is the query's kind (5),
  // pBuffer an INT holding a tray kind that becomes the index of the first
  // installed tray of that kind, and cbBuffer the data id (1001). The index,
  // -2 when there is none or the id is not 1001, -1 for another kind.
  INT GetPluginData(DWORD dwId, void* pBuffer, INT cbBuffer) override;
  bool LoadFinisherTable();
  bool LoadOutputTrayTable();
  bool AnyTrayStaples();
  bool IsPunchModel();
  bool AnyInstalledTrayStaples();
  bool AnyInstalledTrayPunches();
  bool IsStapleAllowedOnCurrentTray();
  void ChooseFinishingTrays(BYTE bSkip);
  void ApplyOutputTray();
  // The record of output tray nTray (null outside the table), whether it is
  // installed, and the first bytes of its finisher (null for none).
  ModelDataRecord* TrayRecord(INT nTray) const;
  bool IsTrayInstalled(INT nTray) const;
  const BYTE* TrayFinisher(INT nTray) const;
  // The trays chosen for saddle stitching, stapling and punching (0: none).
  INT SaddleTray() const { return m_nSaddleTray; }
  INT StapleTray() const { return m_nStapleTray; }
  INT PunchTray() const { return m_nPunchTray; }
  void SetChosenTray(INT nTray) { m_nChosenTray = nTray; }
  // The sheet's panel while its window exists (null otherwise).
  CPanelDlg* LivePanel();

  // Tile painters, dots, cursor tests, titles and the lock picture
  // (quick_print_painters.cpp).
  void PaintOrientationTile(PAINTSTRUCT* ps);
  void PaintQualityTile(PAINTSTRUCT* ps);
  void PaintCollateTile(PAINTSTRUCT* ps);
  void PaintDuplexTile(PAINTSTRUCT* ps);
  void PaintNupTile(PAINTSTRUCT* ps);
  void PaintLeanPrintTile(PAINTSTRUCT* ps);
  void PaintStapleTile(PAINTSTRUCT* ps);
  void PaintPunchTile(PAINTSTRUCT* ps);
  INT GetOrientationDots(PAINTSTRUCT* ps);
  INT GetQualityDots(PAINTSTRUCT* ps);
  INT GetCollateDots(PAINTSTRUCT* ps);
  INT GetDuplexDots(PAINTSTRUCT* ps);
  INT GetNupDots(PAINTSTRUCT* ps);
  INT GetLeanPrintDots(PAINTSTRUCT* ps);
  INT GetStapleDots(PAINTSTRUCT* ps);
  INT GetPunchDots(PAINTSTRUCT* ps);
  bool IsLeanPrintTileClickable(HWND hTile, HWND hCursor);
  bool IsNupTileClickable(HWND hTile, HWND hCursor);
  bool IsDuplexTileClickable(HWND hTile, HWND hCursor);
  bool IsStapleTileClickable(HWND hTile, HWND hCursor);
  bool IsPunchTileClickable(HWND hTile, HWND hCursor);
  // The title picture of tile nTile (0-7) into its title control.
  void PaintTileTitle(INT nTile, HWND hTitle, PAINTSTRUCT* ps);
  void PaintLockButtonPicture(PAINTSTRUCT* ps);
  // What tile nTile (0-7) shows: its main picture (-1: nothing is painted),
  // whether it takes clicks, its dots picture (-1: none) and whether the
  // option-not-installed overlay goes over it.
  struct TileLook {
    INT nPicture = -1;
    bool bEnabled = false;
    INT nDots = -1;
    bool bOverlay = false;
    bool bMonoShown = false;  // the colour tile shows monochrome
  };
  TileLook TileLookOf(int nTile);
  // Sets the tile's enabled flag and its label, draws caption, picture,
  // dots and overlay.
  void PaintTileLook(int nTile, PAINTSTRUCT* ps);
  // The model knows a duplex unit (optional or standard) or manual duplex;
  // true without a model header.
  bool ModelKnowsDuplex();
  // Staple on at position 1 in booklet mode 0: the booklet's own stapling.
  bool StapleBookletFixed();
  // The punch tile's unit, staple and feed-class conflicts.
  bool PunchConflict();
  // Sets the hand cursor and answers true when bClickable holds, the page
  // may be edited and the cursor is over the tile itself.
  bool HandIf(bool bClickable, HWND hTile, HWND hCursor);
  // Where a picture goes in an area of a tile: enlarged 1.5 times on a
  // high-DPI screen and 1.25 times on a medium one, never beyond the area,
  // centred (at least 1 from the left) or right-aligned. Top 0.
  static RECT PlaceTilePicture(INT nAreaWidth, INT nAreaHeight, INT nPictureWidth, INT nPictureHeight, bool bHighDpi,
                               bool bMediumDpi, bool bRightAligned);
  // The size of "PNGS" picture nPictureId of the resource module; false
  // when it cannot be loaded.
  bool PictureSize(UINT nPictureId, SIZE* pSize);
  // pKinds: 0 text, 1 picture, per item.
  bool DrawTileItems(PAINTSTRUCT* ps, INT nCtrlId, const INT* pItemIds, const INT* pGaps, INT nCount,
                     const BYTE* pKinds);
  INT DrawTileText(HWND hPage, INT nCtrlId, PAINTSTRUCT* ps, UINT nStringId, INT nTopOffset);
  // A tile caption's text: string nStringId without the colon that ends it
  // (through the panel, when there is one) and without its mnemonic.
  std::u16string TileCaptionText(UINT nStringId);
  // The DrawTextW format of the tile captions: one centred line, read right
  // to left in the right-to-left UI languages.
  UINT TileCaptionFormat() const;
  INT DrawTilePicture(HWND hPage, INT nCtrlId, PAINTSTRUCT* ps, UINT nPictureId, INT nTopOffset, BOOL bUnused,
                      BOOL bRightAligned);

  // Tile clicks and their shared rules (quick_print_actions.cpp).
  void OnOrientationClick();
  void OnQualityClick();
  void OnLeanPrintClick();
  void OnCollateClick();
  void OnNupClick();
  void OnStapleClick();
  void OnPunchClick();
  void OnDuplexClick(BOOL bPassLock);
  INT UpdatePanelForControl(UINT nCtrlId);
  void UpdateCollateMode();
  INT ComputeCollationImplied();
  void SetDuplex();
  void ForceShortEdgeForBooklet();
  void CheckDuplexBooklet();
  void UpdateLeanPrintCheckBox();
  void ApplyLeanPrintCheck();
  void UpdateNupLayoutBit();
  void UpdateReverseCheckBox();
  void ResetColorAdjustForMono();
  void ForceMonoForRestriction();
  void DisableQuickPrintControls();
  void AlignControlLeft(INT nCtrlId, INT nRefCtrlId);
  // What a click works on; ClickInputs fills it and answers false (the
  // click is refused) without write permission, on a page that may not be
  // edited, or without pdMain, setup record or DEVMODE.
  struct ClickContext {
    CApiPrinterData* pd = nullptr;
    PDMAIN* m = nullptr;
    PRINTER_SETUP* s = nullptr;
    DEVMODEW* dm = nullptr;
    ModelDataRecord* h = nullptr;
  };
  bool ClickInputs(ClickContext* pContext);
  // A change while defaults are tracked: the page differs from the defaults
  // and the restore button is offered.
  void NoteTileChange();
  // After a click: the tile's panel rows, the profile row (bResetProfile),
  // the focus to the tile, the pictures and dots of the tiles repainted.
  void FinishClick(UINT nCtrlId, std::initializer_list<int> tiles, bool bResetProfile);
  // The DEVMODE's poster block (null without one of full size); switching
  // the poster off also clears pdMain's poster bit and the panel's tiling.
  static PosterBlock* PosterOf(CApiPrinterData* pPrinterData);
  void SwitchPosterOff(ClickContext& c);
  // The colour mode a click on the colour tile goes to.
  WORD NextColourMode(WORD wMode);

  // Custom paper sizes and the fit-to-page scale (quick_print_custom.cpp).
  bool LoadCustomPaperSizes();
  void FreeCustomPaperSizes();
  CPSNode* FindCustomPaperSize(DWORD k);
  CPSNodeW* FindCustomPaperSizeW(DWORD k);
  CPSNode* AppendCustomPaperSize(const char* pszName, INT nWidth, INT nHeight, INT nUnit, INT nFurther);
  CPSNodeW* AppendCustomPaperSizeW(const char16_t* pszName, INT nWidth, INT nHeight, INT nUnit, INT nFurther);
  DWORD ComputeFitScale(WORD wPaperIndex, DWORD* pdwHorizontal, DWORD* pdwVertical, bool bFullSize);
  void UpdateFitScale();
  void StoreScale(DWORD dwValue);
  // Custom sizes against the paper source of pdMain (quick_print_custom.cpp):
  // the model's paper sources as a table (true when the model has one);
  // whether a size lies within the source's longest and shortest lengths and
  // widest and narrowest widths; whether the document's paper size may come
  // from that source (a model size always may); the list read again with its
  // n-th size as the current one.
  bool LoadPaperSourceTable();
  bool CustomSizeFits(const CPSNode* pNode);
  bool CustomSizeFits(const CPSNodeW* pNode);
  bool IsPaperSizeAllowedForSource();
  void SelectCustomSize(INT n);
  const CPSNode* CurrentCustomSize() const { return m_pCpsCurrent; }
  const CPSNodeW* CurrentCustomSizeW() const { return m_pCpsCurrentW; }

 protected:
  // Tray tables (installed trays and finishers) and the chosen trays.
  INT m_nFinisherCount = 0;
  CommonFinisherEntry* m_pFinisherTable = nullptr;
  INT m_nOutputTrayCount = 0;
  CommonRecordEntry* m_pOutputTrayTable = nullptr;
  INT m_nSaddleTray = 0;
  INT m_nStapleTray = 0;
  INT m_nPunchTray = 0;
  INT m_nChosenTray = 0;
  BYTE m_bAnyTrayStaples = 0;
  BYTE m_bPunchModelKept = 0;
  // Caption background of the tiles, CLR_INVALID until the first caption.
  COLORREF m_crTextBack = CLR_INVALID;
  // Custom sizes: the head of the narrow and of the wide chain; the fit
  // percentages of the last computation.
  CPSNode* m_pCpsHead = nullptr;
  CPSNodeW* m_pCpsHeadW = nullptr;
  // The current size of each chain (none: null) and the model's paper
  // sources.
  CPSNode* m_pCpsCurrent = nullptr;
  CPSNodeW* m_pCpsCurrentW = nullptr;
  CommonRecordEntry* m_pPaperSourceTable = nullptr;
  INT m_nPaperSourceCount = 0;
  DWORD m_dwLargestFit = 0;
  DWORD m_dwSmallestScale = 20;
  DWORD m_dwStoredScale = 0;
  // ==== end of trays, tiles and actions ==============================================

 protected:
  void OnInitPage(HWND hWnd) override;
  void OnDestroyPage(HWND hWnd) override;
  INT_PTR OnPageMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  UINT GetTemplateId() override { return m_nTemplate ? m_nTemplate : kQpTemplateVista; }

  // Fetches pdMain, the DEVMODE, the setup and the model header; false when
  // one of those the caller needs is missing.
  bool FetchSettings(CApiPrinterData* pPrinterData);
  // The ID-tracking password dialog over the page (IDOK when the user
  // confirmed an entry, handed over in pEntry) and the tile customising
  // dialog (CEditQuickPrintDlg: IDOK after OK).
  virtual INT RunIdTrackingPasswordDialog(HWND hOwner, IdtPasswordEntry* pEntry);
  virtual INT RunEditQuickPrintDialog(HWND hOwner);
  bool HasWritePermission();
  bool IsLockInForce(int nBit) const;
  WORD SheetState();

  // ---- Members (the page's) ------------------------------------------------------
  HWND m_hLockButton = nullptr;
  BYTE m_bLockShown = 0;
  BYTE m_bUnlockedHere = 0;
  PDMAIN* m_pdMain = nullptr;
  DEVMODEW* m_pDevMode = nullptr;
  CApiPrinterData* m_pPrinterData = nullptr;
  WORD m_wLanguage = 9;
  PDMAIN* m_pDefaultMain = nullptr;
  BYTE m_bTrackDefaults = 0;
  BYTE m_bTrackDefaultsAlways = 0;
  BYTE m_bEditable = 1;
  BYTE m_bSheetState = 0;
  BYTE m_bInitialized = 0;
  BYTE m_bChangedFromDefault = 0;
  INT m_nWidth = 0;
  INT m_nHeight = 0;
  BYTE m_bDevModeChanged = 0;
  BYTE m_bColorSelectable = 0;
  // The colour-list entries picked on the page (0 none).
  WORD m_wChosenColourEntry = 0, m_wChosenMonoEntry = 0;
  BYTE m_bPainted = 0;
  BYTE m_bLeanPrintOn = 0;
  BYTE m_bCollateByDriver = 0;
  BYTE m_bDuplexInstalled = 0;
  BYTE m_bDuplexStandard = 0;
  BYTE m_bDuplexOptional = 0;
  BYTE m_bIdtPasswordSet = 0;
  // The virtual-key code of the apply hot key ('P').
  UINT m_nApplyKey = 0x50;
  HWND m_hProfileList = nullptr;
  HMODULE m_hProfileModule = nullptr;
  CApiProfilLinkFromToReg* m_pProfileLinks = nullptr;
  BYTE m_bProfileLinkOn = 0;
  BYTE m_bListLock = 0;
  DWORD m_nProfileCount = 0;
  BYTE m_bProfilesOff = 0;
  BYTE m_bRtlLayout = 0;
  BYTE m_bProfileListReady = 0;
  BYTE m_bSkipNextListRefill = 0;
  ProfileExports m_exports;
  INT m_nCellWidth = 0;
  INT m_nCellHeight = 0;
  HIMAGELIST m_hProfileImages = nullptr;  // the list's (it frees them)
  HIMAGELIST m_hDragImages = nullptr;
  BYTE m_bDragging = 0;
  // The description's loader and Window element are the item controls'
  // (one holder each); m_items also keeps the tile entries, the saved tile
  // procedures, the hover flags and the 24 rectangles.
  CQuickPrintItemControls m_items;
  HFONT m_hListFont = nullptr;
  BYTE m_bInside[kSlots] = {};
  BYTE m_bModelFamily3to5 = 0;
  INT m_wOutputTray = 0;
  BYTE m_bStapleAvailable = 0;
  BYTE m_bPunchAvailable = 0;
  BYTE m_bTileEnabled[kTiles] = {};
  WNDPROC m_pfnSheetProc = nullptr;
  TreeListNode* m_pSettingsRoot = nullptr;
  CTreeList* m_pSettingsTree = nullptr;
  INT m_nLeanPrintLevel = 0;
  BYTE m_bDuplexUniform = 0;
  BYTE m_bHideLowerPanel = 0;
  // The template chosen and the previous procedures of the template's
  // buttons with their focus flags (kept per window).
  UINT m_nTemplate = 0;
  WNDPROC m_pfnRestoreProc = nullptr;
  WNDPROC m_pfnCustomiseProc = nullptr;
  WNDPROC m_pfnLockProc = nullptr;
  WNDPROC m_pfnApplyProc = nullptr;
  BYTE m_bRestoreFocus = 0;
  BYTE m_bCustomiseFocus = 0;
  BYTE m_bLockFocus = 0;
  BYTE m_bApplyFocus = 0;
};

