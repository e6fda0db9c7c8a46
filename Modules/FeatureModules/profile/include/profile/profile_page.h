// ApiControlSetProfil: the Profile tab, the plug-in page of the profile
// module. It lists the printer's stored profiles and applies, saves,
// views, deletes and exports them. It answers the sheet's operations,
// binds itself to the printer's data and its profile store (making the
// factory-default profile for a printer that has none), gives the queries
// its labels and setting texts use, and runs as a modal dialog of its own
// for the module's exports RunProfile and RunSaveAsProfile.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/control_set_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/tree_list.h"
#include "platform/devmode.h"
#include "platform/spooler.h"
#include "platform/types.h"
#include "profile/profile_store.h"

struct DRAWITEMSTRUCT;
struct MEASUREITEMSTRUCT;

class CDisplayProfile;
struct PDMAIN;
struct ModelDataRecord;
class JTPROFZVP;
class ManageProfile;
struct NMLISTVIEW;
struct ZvImageList;

// Strings of the page's default profile.
inline constexpr UINT kProfileStringDefaultName = 1940;
inline constexpr UINT kProfileStringDefaultDescription = 1941;

inline constexpr DWORD kProfileTabId = 11;
inline constexpr INT kProfilePageOrder = 2500;
inline constexpr LONG kProfilePageWidth = 155;   // dialog units
inline constexpr LONG kProfilePageHeight = 150;

// The program that hosts the user interface, by the path of its file, in
// lower case: 1 when it holds "explorer.exe", else 2 "excel.exe", else 3
// "chrome.exe", else 0.
INT HostProcessKindOf(LPCWSTR pszModulePath);

// The page's dialog template and text code page for a UI language: the
// primary language byte, whether the default template is the narrow one
// (an ANSI host or Windows NT 4), the system's major version, and whether
// the language counts as western.
struct ProfileTemplateChoice {
  WORD wTemplate;
  UINT nCodePage;
  bool bRightToLeft;
};
ProfileTemplateChoice ChooseProfileTemplate(BYTE bPrimary, bool bNarrowDefault, DWORD dwMajorVersion, bool bWestern);

// Distances of a bitmap from its control's left or top edge: half the
// room left over when that is more than 1 pixel, else 1.
LONG BitmapOffset(LONG cxControl, LONG cxBitmap);

// The page's font by UI language: face, point size and character set.
struct ProfilePageFont {
  std::u16string face;
  INT nPoints = 8;
  BYTE bCharSet = 1;
};

class ApiControlSetProfil : public CApiModuleControlSet {
 public:
  ApiControlSetProfil();
  ~ApiControlSetProfil() override;

  INT GetVersion() override { return 2; }
  INT GetPageOrder() override { return m_nPageOrder; }
  DWORD GetTabId() override { return kProfileTabId; }
  DWORD GetPrivateDataId() override { return 0; }
  LPCWSTR GetTabName() override { return u"Profile"; }
  // Makes the page window (a modeless dialog of the language's template)
  // when there is none and answers its size.
  void GetSize(SIZE* pSize) override;
  void GetDefaultExtent(SIZE* pExtent) override;
  void SetPosition(INT x, INT y) override {
    m_nX = x;
    m_nY = y;
  }
  void SetPageIndex(INT nPageIndex, INT nSubIndex) override {
    m_nPageIndex = nPageIndex;
    m_nSubIndex = nSubIndex;
  }
  INT GetPageIndex() override { return m_nPageIndex; }
  INT GetSubIndex() override { return m_nSubIndex; }
  ULONG_PTR GetPageData(BYTE* pbIsHandle) override;
  void SetExpanded(bool /*bExpanded*/) override {}
  bool IsEnabled() override { return true; }
  bool Show(HWND /*hParent*/) override { return false; }
  // Takes the printer's settings again and sets the buttons.
  bool Activate(UINT nCtrlId) override;
  // The page can always be left; Apply is enabled again.
  bool DeActivate(UINT nCtrlId) override;
  bool IsChanged() override { return true; }
  bool CanApply() override { return true; }
  void SetUIManager(CApiCtrlSetCollection* pHost) override { m_pCollection = pHost; }
  CApiCtrlSetCollection* GetUIManager() override { return m_pCollection; }
  void DevModeChanged(CApiPrinterData* /*pPrinterData*/) override {}
  void OnCollectionNotify(DWORD /*dwValue*/) override {}
  bool IsStackable() override { return true; }
  void SetState(INT nState) override { m_nState = nState; }
  INT GetState() override { return m_nState; }
  INT GetPluginData(DWORD /*dwId*/, void* /*pBuffer*/, INT /*cbBuffer*/) override { return -1; }
  INT SetPluginData(DWORD /*dwId*/, const void* /*pData*/, INT /*cbData*/) override { return -1; }
  bool OnApply() override { return true; }
  bool CheckControlAccess(HWND /*hControl*/) override { return true; }
  void Lock() override {}
  void Unlock() override {}
  // One node for the settings summary: string 11 and the current profile's
  // name (string 562 when pdMain names no known profile; it then becomes
  // pdMain's name). Null without the printer's settings.
  CTreeList* GetSettingNodes() override;
  bool LoadResString(UINT nStringId, LPWSTR pszWide, LPSTR pszNarrow) override;

  void SetModuleInstance(HINSTANCE hModule) { m_hModule = hModule; }

  // Binds the page to the printer's data and its profile store (pStore, a
  // caller's, or one of its own) and, with bLoad, loads the list. A printer
  // without profiles gets the default one. 1 when set up; 0 without a
  // DEVMODE, pdMain or printer setup.
  INT InitProfileData(CProfilLinkFromToReg* pStore, bool bLoad);
  WORD GetSettingsLanguage();
  bool IsProfileAvailable(LPCSTR pszName);
  // Removes the label's mnemonic in place: "(&X)" in the languages that
  // write it so, else the first "&".
  void StripMnemonic(LPSTR pszLabel);
  bool IsWesternLanguage();
  // Binds the store to the server's or the user's list as the server-store
  // mark now says and loads it; an empty store gets the default profile.
  // Answers the mark.
  bool SwitchProfileStore();
  void SetServerStoreMark(bool bServer) { m_bServerStore = bServer; }
  // Whether a profile file's model name and DEVMODE driver version are
  // another model's than this printer's.
  bool IsOtherModelProfile(LPCSTR pszModelName, WORD wDriverVersion);
  static bool IsWinNT4();
  // The template of the page's language (see ChooseProfileTemplate), with
  // the setup record's language override; keeps the code page.
  WORD SelectTemplateAndCodePage();
  bool IsRightToLeft() const { return m_bRightToLeft; }
  WORD GetTemplate() const { return m_wTemplate; }
  UINT GetCodePage() const { return m_nCodePage; }
  WORD GetLanguage() const { return m_wLangID; }
  // Whether the printer's model is of the newer generation (class 3 or
  // above, generation 62 or above but not 70).
  bool IsNewGenerationModel();
  // Draws bitmap uBitmapId of the resource module (without one, of the
  // window's own instance) centred in control nCtrlId of hWnd (at least 1
  // pixel in), its key colour transparent; false when the control or the
  // bitmap is missing.
  bool DrawResourceBitmap(HWND hWnd, HDC hdc, UINT uBitmapId, INT nCtrlId);
  // WM_PAINT of the page: the page's picture (bitmap 1066) in the place of
  // control 1346, unless the model shows no pictures on its pages.
  void OnPaint(HWND hWnd, HDC hdc);
  // WM_MEASUREITEM of the list: the row height is the height of the first
  // profile picture ("PNGS" 50813); left as it is without the picture.
  void OnMeasureItem(HWND hWnd, MEASUREITEMSTRUCT* pMeasure);
  // WM_DRAWITEM of the list (1149): the row's profile picture (50813 + its
  // icon index, 50813 for a name the store does not hold) and its name;
  // right to left through DrawProfileRowRtl. 1 when a row was drawn.
  LRESULT OnDrawItem(HWND hWnd, UINT nCtrlId, const DRAWITEMSTRUCT* pItem);
  LRESULT DrawProfileRowRtl(HWND hWnd, const DRAWITEMSTRUCT* pItem);
  INT GetHostProcessKind();

  // The page's one object of the stored profiles' values, made on first
  // use for the page's printer.
  JTPROFZVP* GetProfileStore();
  // A profile's stored DEVMODE (the value pszValueName, "Default DevMode"),
  // made ready for this printer: empty when missing or when its sizes do
  // not fit the bytes stored; a shorter one grows to the store's size and
  // is stored again so.
  std::vector<BYTE> GetProfileDevModeFromRegW(LPCSTR pszProfile, INT nRegNum, LPCSTR pszValueName);
  // Adapts a profile DEVMODE (cbDevMode bytes) in place to this model and
  // to the blocks of the current DEVMODE; with nRegNum 0 a DEVMODE that
  // needed blocks from the tabs is stored again as the default profile's.
  void RestoreDevMode(DEVMODEW* pDevMode, DWORD cbDevMode, INT nRegNum, bool bCoverAndBin);
  // The size of the profile's watermark text, measured for this printer
  // from the printer's list (0 x 0 without a watermark on).
  void RestoreWatermark(DEVMODEW* pDevMode, DWORD cbDevMode);
  // Stores one value in a known profile (always as REG_BINARY); false
  // when the profile is unknown.
  bool WriteProfileValue(HKEY hRoot, LPCSTR pszProfile, LPCSTR pszValueName, DWORD dwType, LPCVOID pData, DWORD cb);
  // Copies the printer values a profile keeps into it: by the value table
  // from a connection's server, else by walking the printer's own values
  // (or, for the per-user store, the user's key of the printer). False
  // without printer data or when the values cannot be walked.
  bool SaveProfilePrinterRegData(HKEY hRoot, LPCSTR pszProfile);
  // Removes every value a profile holds; false when it is unknown.
  bool DeleteProfilePrinterRegData(LPCSTR pszProfile);
  // Writes the printer values kept with a profile back (the allow-list
  // only, to the printer's data or the per-user store); false when the
  // profile is unknown.
  bool RestoreProfilePrinterRegData(HKEY hRoot, LPCSTR pszProfile, WORD wUnused, bool bSetUp);
  // Makes a profile's DEVMODE the printer data's current one, adapted to
  // this model; bIdTracking goes to its pdMain +901. False when the
  // profile is unknown.
  bool ApplyProfileDevMode(HKEY hRoot, LPCSTR pszProfile, WORD wUnused, BYTE bIdTracking, bool bSetUp);

  // Brings the application bindings in line with the profile table (the
  // store the printer data uses); false when nothing was written.
  bool RefreshApplicationProfiles();
  // The same on the user's own store (a client of a shared printer with
  // personal profiles), and on the store the printer data uses.
  bool PruneUserAppProfileList();
  bool UpdateAppProfileLinks() { return RefreshApplicationProfiles(); }
  // After applying a profile's values: no colour adjustment stays selected
  // unless the profile keeps its own colour data.
  void ResetColorDataSelection(LPCSTR pszProfile);

  // ---- The page window ----
  // The dialog procedure of the page window and of the modal dialog: binds
  // the window to the current page on its first message.
  static INT_PTR ProfilePageProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  // The page set-up on WM_INITDIALOG (once a page object); FALSE when it
  // stopped.
  BOOL OnInit(HWND hWnd);
  bool OnCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnNotify(LPARAM lParam);
  // RunProfile: the page as a modal dialog over hParent; the dialog's
  // result, 0 when it could not be shown.
  INT ShowProfileDialog(HWND hParent, CApiCtrlSetCollection* pOwner, HINSTANCE hModule, LPVOID pCaller);
  // RunSaveAsProfile: the current settings saved as a new profile through
  // the add dialog, without the page; true when one was stored.
  INT SaveAsProfile(HWND hParent, CApiCtrlSetCollection* pOwner, HINSTANCE hModule);
  // Applies the profile of the selected row (commands 1 and 110).
  bool ApplySelectedProfile(UINT nCommand);
  // Applies a stored profile: its values, its DEVMODE, and what the
  // administrator locked and the always-kept fields of the current
  // settings kept. False when the profile is unknown.
  bool ApplyProfile(LPCSTR pszProfile);
  // Asks for a name and stores the current settings as a new profile;
  // true when one was stored.
  bool SaveCurrentAsProfile(HWND hWnd);
  // Edits a stored profile's name, description, icon and colour in the add
  // dialog; a new name of another profile replaces that one when the user
  // agrees, and its name goes to pszReplaced. With bSetUp a page not set up
  // yet binds itself to pStore first (the EditProfileDialog export). The
  // changed mark: 1 once a profile was changed on the page.
  INT EditProfile(HWND hWnd, LPCSTR pszProfile, LPSTR pszReplaced, INT cbReplaced, bool bSetUp = false,
                  CProfilLinkFromToReg* pStore = nullptr);
  // Imports the profiles of a profile file into the list and the store:
  // another model's file only when the user agrees, a profile named like
  // the factory default never, one named like a stored profile in its place
  // when the user agrees. True when the file was read (the caller saves the
  // store).
  bool ImportProfileFile(LPCSTR pszPath);
  // Appends a row for the profile; its index, or -1 without a list.
  INT InsertProfileRow(const ProfileListNode* pNode, INT nIcon);
  // The 45 profile pictures ("PNGS" 50813 to 50857 of the resource module)
  // as the list's small icons; 0 when a picture could not be made (the list
  // then gets none).
  INT LoadProfileIcons(HWND hList);
  // Reordering by dragging: LVN_BEGINDRAG of the list, then the page's
  // WM_MOUSEMOVE and WM_LBUTTONUP (positions in page coordinates). A drop
  // on a row's label moves the selected rows there and stores the order at
  // once; a client showing the server's profiles drags nothing.
  void OnBeginDrag(const NMLISTVIEW* pDrag);
  void OnDragMove(HWND hWnd, LPARAM lParam);
  void OnDrop(HWND hWnd, LPARAM lParam);
  bool MayDragProfiles();
  bool IsDragging() const { return m_bDragging == 1; }
  void FitNameColumn();
  void RefillProfileList();
  void ShowSelectedProfile();
  // Every command enabled but on a read-only page.
  void UpdateButtons();
  void SelectCurrentProfile();
  // The page set-up's factory default check: when the stored factory
  // default DEVMODE's size is not the current DEVMODE's, profile 0's value
  // list is removed and the default DEVMODE made again, keeping the print
  // management fields (with print management on) and the policy markers.
  // True when it was made again.
  bool RebuildFactoryDevModeWhenResized();
  // The page's Alt hot keys by its language (command 1895 makes them);
  // a hot key posts its command while that button is enabled.
  void RegisterHotKeys();
  void UnregisterHotKeys();
  void OnHotKey(INT nId);
  const INT* GetHotKeyIds() const { return m_hotKeyIds; }
  // WM_HELP and WM_CONTEXTMENU through the resource module's help exports.
  void OnPageHelp(UINT uMsg, WPARAM wParam, LPARAM lParam);
  // The page font of the UI language; the set-up gives it to the list, the
  // buttons and the settings list.
  ProfilePageFont GetPageFont();
  HWND GetPageWindow() const { return m_hWnd; }
  HWND GetListWindow() const;
  bool IsPageChanged() const { return m_bPageChanged; }
  bool IsReadOnly() const { return m_bReadOnly; }
  // The page's message rule: the texts by id, right to left for the
  // right-to-left languages; the answer of the box.
  INT ShowMessage(UINT uText, UINT uCaption, UINT uType, LPCSTR pszArgument = nullptr);

  CProfilLinkFromToReg* GetStore() const { return m_pProfileStore; }
  DWORD GetProfileCount() const { return m_dwProfilCount; }
  bool IsClient() const { return m_bClient; }
  bool IsSharePort() const { return m_bSharePort; }
  bool IsServerStore() const { return m_bServerStore; }
  bool IsInitialized() const { return m_bInitialized; }
  bool IsAnsiHost() const { return m_bAnsiHost; }
  bool MayWrite() const { return m_bMayWrite; }
  bool IsOutsideExplorer() const { return m_bOutsideExplorer; }
  HANDLE GetPrinter() const { return m_hPrinter; }
  LPCWSTR GetKeyName() const { return m_wszKeyName; }
  void SetLanguageForTest(WORD wLangID) { m_wLangID = wLangID; }

 private:
  CApiPrinterData* PrinterData() const;
  // The printer's PRINTER_INFO_2 read into *pBuffer, or null.
  const PRINTER_INFO_2W* PrinterInfo2(std::vector<BYTE>* pBuffer) const;
  // The default profile (strings 1940 and 1941), added to the store and
  // saved; false when it could not be stored.
  bool AddDefaultProfile(INT nStoreKind);
  // The resource module's instance, taken once.
  HINSTANCE LoadResourceInstance();
  bool TakeSettings();
  void SetLabels();
  void DisableCommandButtons();
  void SetDefaultButtons();
  // The page-refresh notification to the sheet's active page.
  void NotifyActivePage(UINT_PTR idFrom);
  // The tab id of the UI manager's current page (5999 for the Quick Print
  // page, 6000 + page index for a page without a tab of its own); 0
  // without a UI manager.
  INT CurrentTabId() const;
  bool RunAddProfileDialog(HWND hWnd, LPSTR pszNameOut);
  bool AddProfileRecord(HWND hWnd, ProfileListNode* pRecord);
  // The profile's row, values and record go (a profile to be replaced).
  void RemoveListedProfile(LPCSTR pszName);
  // The record joins the store under the next free number and the list as
  // its chosen row.
  bool AppendProfileRecord(ProfileListNode* pRecord);
  void DeleteSelectedProfiles();
  // Command 108 and a double click: the focused profile edited, the list
  // made again with that row chosen.
  void EditAndRefill();
  void ExportSelectedProfiles();
  // The profile-file dialog of the export (bSave) or the import into
  // pszFile (520 characters); false when it was cancelled.
  bool AskProfileFile(bool bSave, LPWSTR pszFile);
  // One profile of an imported file into the list and the store (the
  // replace question has no Cancel for the file's last profile); false
  // when it is skipped, with m_bCancelAll after a Cancel.
  bool AddImportedProfile(HWND hWnd, ProfileListNode* pRecord, bool bLast);
  // The profile's stored values of the file (the values a profile keeps),
  // its custom paper merged into the printer's list.
  void ImportProfileValues(ManageProfile& reader, const ProfileFileEntry& entry, LPCSTR pszName);
  // The reader and writer of profile files for the page.
  std::unique_ptr<ManageProfile> MakeProfileReader();
  void ApplyPageFont(HWND hWnd);
  // Command 109: the open-file dialog, then the import.
  void ImportFromChosenFile();
  void ViewFocusedProfile();
  void SwitchProfileSet(bool bServer);
  // The name of row nRow (empty without one).
  std::string RowName(INT nRow) const;
  std::string FactoryProfileName() const;
  void EndDragImages();
  // The settings viewer of list 1074 with its columns, made on first use.
  bool MakeViewer();
  // The pictures' module: the resource module, else the window's own.
  HINSTANCE PictureInstance(HWND hWnd) const;
  // A row's colours by its selection and the page's read-only state.
  void RowColours(const DRAWITEMSTRUCT* pItem, COLORREF* pText, COLORREF* pBack) const;
  // A row's text in the page's code page (and, with pWide, as it is).
  std::string RowText(const DRAWITEMSTRUCT* pItem, std::u16string* pWide) const;
  void DrawRowPicture(HWND hWnd, const DRAWITEMSTRUCT* pItem, const std::string& name, LONG x) const;

  static ApiControlSetProfil* s_pCurrentPage;
  HWND m_hWnd = nullptr;
  HWND m_hHolder = nullptr;
  HINSTANCE m_hResource = nullptr;
  HFONT m_hPageFont = nullptr;
  std::unique_ptr<CDisplayProfile> m_pViewer;
  bool m_bPageInitialized = false;
  bool m_bPageChanged = false;
  bool m_bReadOnly = false;
  bool m_bFileDialogOpen = false;
  bool m_bCancelAll = false;
  bool m_bReplaced = false;
  bool m_bModal = false;
  INT m_bDragging = 0;
  ZvImageList* m_hDragImages = nullptr;
  INT m_nNameColumnWidth = 0;
  INT m_hotKeyIds[8] = {};

  CApiCtrlSetCollection* m_pCollection = nullptr;
  HINSTANCE m_hModule = nullptr;
  INT m_nX = 0;
  INT m_nY = 0;
  INT m_nPageIndex = 0;
  INT m_nSubIndex = 0;
  DWORD m_dwProfilCount = 0;
  CProfilLinkFromToReg* m_pProfileStore = nullptr;
  std::unique_ptr<CProfilLinkFromToReg> m_pOwnStore;
  std::unique_ptr<JTPROFZVP> m_pValueStore;
  std::unique_ptr<CTreeList> m_pSettingNodes;
  ModelDataRecord* m_pModelHeader = nullptr;
  HANDLE m_hPrinter = INVALID_HANDLE_VALUE;
  CApiPrinterData* m_pPrinterData = nullptr;
  INT m_nState = 0;
  UINT m_nCodePage = 1252;
  bool m_bRightToLeft = false;
  WORD m_wTemplate = 0;
  bool m_bClient = false;
  bool m_bSharePort = false;
  bool m_bAnsiHost = false;
  DEVMODEW* m_pDevMode = nullptr;
  PRINTER_SETUP* m_pPrinterSetup = nullptr;
  PDMAIN* m_pdMain = nullptr;
  bool m_bInitialized = false;
  bool m_bMayWrite = false;
  INT m_nPageOrder = kProfilePageOrder;
  WCHAR m_wszPrinterName[260] = {};
  WCHAR m_wszKeyName[260] = {};
  INT m_nPlatformKind = 0;
  WORD m_wLangID = 0x0409;
  bool m_bServerStore = true;
  bool m_bOutsideExplorer = true;
  SIZE m_extent{kProfilePageWidth, kProfilePageHeight};
};
