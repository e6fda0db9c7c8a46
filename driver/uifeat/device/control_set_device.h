// CControlSetDevice: the Device tab of the device-settings sheet (tab 15,
// no private DEVMODE block, help context 199).
//
// The page shows the printer's installed options as a tree with check-box
// state images, the installed memory and RAM-disk size, the buttons of the
// device dialogs and a picture of the printer with its installed options:
// the 3-D device view library draws it into a bitmap-file image that the
// tab caches per user in a BMP file; without the library the tab draws its
// own flat picture.
//
// The options, memory and RAM disk are edited in the printer's setup record
// through the rule engine and the memory rules the settings object uses
// (framework/settings/install_option_rules.h); OnApply saves the record as
// the printer-data value "Setup".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/autoconfig.h"
#include "framework/modeldata/mdx_data.h"
#include "framework/printer_setup.h"
#include "framework/profile_api.h"
#include "framework/settings/install_option_rules.h"
#include "framework/view3d_api.h"
#include "platform/commctrl_treeview.h"
#include "platform/types.h"
#include "platform/winuser.h"
#include "uifeat/tab_base.h"
#include "uifeat/view3d_binding.h"

class CJactDlg;
class CMainControlSets;
class CPrinterData;

namespace zv::uifeat {

// Controls of the Device page.
enum DeviceCtrl : INT {
  kDevAutoConfig = 1324,
  kDevUser = 1339,
  kDevAdmin = 1417,
  kDevPdl = 1341,
  kDevBinReassign = 1340,
  kDevFormAssign = 1418,
  kDevOptionTree = 1214,
  kDevMemoryLabel = 1306,
  kDevMemoryEdit = 1335,
  kDevMemorySpin = 1336,
  kDevMemoryUnit = 1012,
  kDevRamLabel = 1281,
  kDevRamEdit = 1282,
  kDevRamSpin = 1283,
  kDevRamUnit = 1013,
  kDevPictureFrame = 1316,
  kDevStorageMarker = 1833,
  kDevPdlBadge = 1838,
};

// The administrator password value (stored form of 32 bytes) and the box a
// wrong password gives before the administrator settings.
inline constexpr char kAdminPasswordValue[] = "Password";
inline constexpr int kAdminPasswordWidth = 32;
inline constexpr UINT kWrongAdminPasswordText = 1101, kWrongAdminPasswordCaption = 1102;

// Whether a bitmap stream of the device picture may be used: exactly
// dwExpected bytes (the stored size), a 14-byte file header and a 24-bit
// uncompressed info header inside them, the bits inside and a width and
// height within the picture area. *pView gets the headers and bits.
struct BitmapStreamView;
bool IsDevicePictureStreamUsable(const BYTE* pStream, size_t cbStream, DWORD dwExpected, LONG lAreaWidth,
                                 LONG lAreaHeight, BitmapStreamView* pView);

// The device picture's camera distance by device class and model family
// (false: none); *pbLeft when the view first turns to the left side.
bool DevicePictureDistance(DWORD dwClass, DWORD dwFamily, float* pfDistance, bool* pbLeft);

// The cache file name of number n: folder (a separator added when it has
// none), the driver name's model word, "Device", n, ".bmp". Empty when the
// word is empty or not a plain part of a file name, or when the name would
// be longer than kDevicePictureNameMax characters.
inline constexpr size_t kDevicePictureNameMax = 128;
std::string DevicePictureFileName(const char* pszFolder, const char* pszDriverName, INT n);

}  // namespace zv::uifeat

class CControlSetDevice : public CAPIMainControlSet {
 public:
  static constexpr DWORD kTabId = kTabIdDevice;
  static constexpr DWORD kHelpId = kDeviceHelpContext;
  // Per-user cache values of the picture.
  static constexpr char kBmpNameValue[] = "Device3DBmpName";
  static constexpr char kOptionsValue[] = "Device3DOptions";
  static constexpr char kBmpSizeValue[] = "Device3DBmpSize";
  static constexpr COLORREF kPictureColour1 = 0xC19762;
  static constexpr COLORREF kPictureColour2 = 0xB4E119;

  CControlSetDevice();
  ~CControlSetDevice() override;
  CControlSetDevice(const CControlSetDevice&) = delete;
  CControlSetDevice& operator=(const CControlSetDevice&) = delete;

  // ---- CApiControlSet ---------------------------------------------------------
  DWORD GetTabId() override { return kTabId; }
  DWORD GetPrivateDataId() override { return 0; }
  CTreeList* GetSettingNodes() override { return nullptr; }
  bool Activate(UINT nCtrlId) override;
  bool DeActivate(UINT nCtrlId) override;
  // Whether the setup record differs from the one the page started from;
  // the picture is brought up to date and cached on the way.
  bool IsChanged() override;
  // Saves the setup record ("Setup"); false when it cannot be written.
  bool OnApply() override;
  // The sheet applies (Apply or OK; the sheet's callback saves the record):
  // the record as it is now is the one later changes are measured from.
  bool CanApply() override;

  // ---- Page -----------------------------------------------------------------------
  UINT SelectPageTemplate();
  void LoadPageStrings();
  void LoadClientPageStrings();
  void RemoveAutoConfigButton();
  bool GetControlRect(HWND hPage, INT nCtrlId, RECT* pRect);
  bool IsPointInControl(HWND hPage, POINT pt, INT nCtrlId);
  bool IsClientJobAccounting();
  bool IsClientUserLogin();
  bool IsClientPrintManagement();
  bool IsClientJobEmail();
  bool IsSecurityModuleInstalled();
  bool IsIDTrackingPasswordSet();

  // ---- Installed options, memory and RAM disk ----------------------------------------
  INT OptionCount() const { return static_cast<INT>(m_options.size()); }
  INT OptionState(INT i) const { return i >= 0 && i < OptionCount() ? m_anStates[i] : 0; }
  const DeviceOptionEntry* Option(INT i) const { return i >= 0 && i < OptionCount() ? &m_options[i] : nullptr; }
  HTREEITEM OptionItem(INT i) const { return i >= 0 && i < OptionCount() ? m_items[i] : nullptr; }
  // The state image the tree shows for an item (0: none or no item).
  INT TreeStateOf(HTREEITEM hItem);
  // Applies an action of the rule engine to the item's option; the setup
  // record's installed mask follows the states; nRedraw 1 redraws the
  // tree. The duplex unit also publishes "printDuplexSupported".
  bool SetOptionState(HTREEITEM hItem, INT nAction, INT nRedraw);
  // The setup record's installed mask from the entries' states.
  void StoreInstalledMask();
  // The installed-options code of the picture (installed options, enabled
  // paper sources and the model's bits).
  DWORD ComputeDeviceViewOptions();
  void EnableRamDisk();
  void DisableRamDisk();
  void DisableRamDiskOption();
  void UpdateRamDiskOption();
  // The RAM-disk spin's range: 1 to the largest RAM disk the installed
  // memory allows.
  void UpdateRamDiskRange();
  // EN_KILLFOCUS (512) of the memory edit: the typed number becomes the
  // model's memory step the settings object's SetMemory chooses, and the
  // RAM disk is held to the new maximum.
  void OnMemoryEdit(UINT nCode);
  // The same for the RAM-disk edit: SetRam's limits.
  void OnRamDiskEdit(UINT nCode);
  // An arrow of the memory or RAM-disk spin: the step from the number the
  // field shows now (typed or not); false for other notifications.
  bool OnSizeSpin(const NMHDR* pHdr);
  void ShowSize(INT nEdit, INT nSpin, DWORD dwSize);

  // ---- Dialogs and commands --------------------------------------------------------
  bool RunUserDialog();
  // The user-ID list dialog over the page (no button of the page opens it).
  bool RunUserIDListDialog();
  bool RunAdminDialog();
  // The one-page administrator dialog over the page (no button opens it).
  bool RunSingleAdminDialog();
  bool RunPdlDialog();
  bool RunBinReassignDialog();
  bool RunFormAssignDialog();
  bool RunAutoConfigDialog();
  // The punch-unit dialog for the first installed option whose kind opens
  // one; -1 when no such option is installed, else whether OK closed it.
  INT RunPunchUnitDialogOfInstalled();
  // The punch-unit dialog for entry i switched to installed (the entry's
  // kind, or for the second inner finisher the model's finisher class,
  // decides); false when it opens none or the dialog was cancelled.
  bool RunPunchUnitDialogOf(INT i);
  // The option kind and kind-3 flag entry i opens the dialog with.
  bool PunchUnitOpenerOf(INT i, WORD* pwOptionKind, bool* pbKind3);
  // Button 1324 and the hot key: the auto configuration; the focus goes
  // back to 1324.
  void OnAutoConfigCommand(bool bFromCommand);
  // ---- Auto setup through the older tool (models without the newer tool's
  // dialog) --------------------------------------------------------------------
  // Runs the tool, reads its findings and applies them to the page; false
  // when the tool failed or its findings do not fit this model.
  bool OnAutoSetup(bool bInteractive);
  // The findings under the result key (open for reading; the caller closes
  // it): checked against the model and applied to the memory, the entries,
  // the punch-unit kind and the picture; false when they do not fit.
  bool TakeToolFindings(HKEY hKey, bool bInteractive);
  // Starts the tool for the printer's device and waits for its "Status";
  // AutoSetupResult() then tells whether it finished successfully.
  bool W9xAutoSetup(bool bInteractive);
  // Reached once the tool has started (before the first read of "Status").
  static constexpr char kAutoSetupStartedPoint[] = "device-auto-setup-started";
  bool AutoSetupResult() const { return m_bAutoSetupResult; }
  HWND ShowJactProgress(HWND hParent);
  bool CloseJactProgress(HWND hDlg);
  // The waiting window's object (null before the first interactive wait).
  CJactDlg* JactProgress() { return m_pJactDlg.get(); }
  // One try of the unit recognition on entry nIndex (list 1 input, 2
  // output): installed when found from nStart, not installed when not.
  bool MatchOptionUnit(INT nIndex, int nList, const zv::autoconfig::ToolResults& r, const char* pszName, int nStart);
  // Marks every entry by the findings (two passes) and sets the punch-unit
  // kind of the setup record from the reported hole patterns.
  void ApplyDetectedUnits(const zv::autoconfig::ToolResults& r);
  // The hot key of the Auto Configuration button: Alt with the letter its
  // text marks with '&' (0: the text marks none). Registered on the page
  // while the tab is active and the button is there.
  static constexpr INT kAutoConfigHotKeyId = zv::uifeat::kDevAutoConfig;
  static UINT HotKeyOfText(const char16_t* pszText);
  UINT AutoConfigHotKey() const { return m_uHotKey; }

  // ---- Picture ------------------------------------------------------------------
  void DrawOwnPicture(HDC hdc);
  bool SetMachineRegValue(LPCSTR pszSubKey, LPCSTR pszValueName, DWORD dwType, const BYTE* pData, DWORD cbData);
  void DeleteMachineRegValue(LPCSTR pszSubKey, LPCSTR pszValueName) { DeleteRegValue(pszSubKey, pszValueName); }
  void LoadPictureCache();
  void MakePictureFileName();
  bool SetupDevicePicture(DWORD dwOptions);
  bool SetPictureDistance();
  void RenderDevicePicture();
  void SavePictureCache();
  void PaintDevicePicture(HDC hdc);

  // ---- Application links to profiles ------------------------------------------
  // One link of the list rebuilt on apply, behind an empty head node.
  struct AppLinkNode {
    ProfileAppLink link;
    AppLinkNode* pNext;
  };
  // A store of the printer's profiles from the profile module (the caller
  // destroys it), or null.
  CApiJTPROFZVP* CreateProfileStore();
  // Reads the profile table once into m_pProfiles.
  bool LoadProfileTable();
  // Drops the links to profiles that are gone and gives the others their
  // profile's current name and description, then stores the list.
  void PruneAppLinks();
  AppLinkNode* InsertAppLinkNode(LPCSTR pszAppName, LPCSTR pszAppFile, LPCSTR pszDescription, LPCSTR pszProfile,
                                 INT nIndex, BYTE bFlag);
  // Writes the list: the records first, then their count; false when
  // either write failed.
  bool SaveAppLinks();
  INT LinkCount() const { return m_nLinks; }

  // ---- State, for the sheet and tests ------------------------------------------
  INT Show3D() const { return m_nShow3D; }
  bool Is3DActive() const { return m_b3DActive; }
  bool PictureReady() const { return m_bPictureReady; }
  bool PictureStale() const { return m_bPictureStale; }
  bool NameNotStored() const { return m_bNameNotStored; }
  const char* PictureFile() const { return m_szPictureFile; }
  DWORD PictureOptions() const { return m_dwPictureOptions; }
  const BYTE* Picture() const { return m_pPicture.get(); }
  DWORD PictureSize() const { return m_cbPicture; }
  RECT PictureArea() const { return m_rcPicture; }
  bool BadgeActive() const { return m_bBadgeActive; }
  bool StorageMarker() const { return m_bStorageMarker; }
  WORD PageLanguage() const { return static_cast<WORD>(m_wLanguage); }
  const PRINTER_SETUP* SetupRecord() const { return m_pPrinterSetup; }
  // The button's focus flag (one per button window).
  static bool ButtonFocusFlag(HWND hButton);

 protected:
  UINT GetTemplateId() override { return SelectPageTemplate(); }
  void OnInitPage(HWND hWnd) override;
  void OnDestroyPage(HWND hWnd) override;
  INT_PTR OnPageMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  // The page's own handling of a message; OnPageMessage then tells the sheet
  // when the setup record has changed, so that it enables Apply.
  INT_PTR HandlePageMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void NoteSetupChange();
  // The setup record differs from the page's copy in a setting: the save
  // stamp, which every save of the record renews, is no change of the user.
  bool SetupDiffersFromCopy() const;

 private:
  static LRESULT ButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static LRESULT SheetWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void SubclassButtons(HWND hPage);
  void RunButtonAction(INT nCtrlId);
  void InstallSheetProc();
  void RemoveSheetProc();
  void RegisterAutoConfigHotKey();
  void UnregisterAutoConfigHotKey();
  void OnHotKey(WPARAM wParam);
  void BuildOptionList();
  void FillOptionTree();
  void RefreshTreeStates(bool bRedraw);
  void LoadMemoryControls();
  void SetRamSize(INT nMB);
  void Bring3DPictureUpToDate();
  bool ReadPictureFile();
  bool IsOwnPictureName(const char* pszName);
  template <typename Pfn>
  Pfn Fn(FARPROC p) const {
    return zv::view3d::As<Pfn>(p);
  }
  CPrinterData* Data();

  // 3-D entry points, null until bound.
  FARPROC m_pfnCheckDisplayDriver = nullptr, m_pfnCreate = nullptr, m_pfnSetDataPath = nullptr,
          m_pfnSetPicture = nullptr, m_pfnSetHighlight = nullptr, m_pfnSetColor = nullptr, m_pfnSetOption = nullptr,
          m_pfnShowLeftSide = nullptr, m_pfnSetDistance = nullptr, m_pfnGetBitmapStream = nullptr,
          m_pfnCreateBmp = nullptr;
  zv::view3d::EntryPoint m_entryPoints[10];
  std::unique_ptr<zv::uifeat::CView3DBinding> m_pBinding;

  std::vector<BYTE> m_setupCopy;  // the record as the page started or was last saved
  RECT m_rcPicture{};
  INT m_nShow3D = 0;
  bool m_bNameNotStored = false;
  bool m_bPictureReady = false;
  bool m_bPictureStale = false;
  char m_szPictureFile[zv::uifeat::kDevicePictureNameMax + 1] = {};
  DWORD m_cbPicture = 0;
  std::unique_ptr<BYTE[]> m_pPicture;
  DWORD m_dwPictureOptions = 0;
  bool m_b3DActive = false;
  bool m_bPictureDone = false;
  DWORD m_nDeviceClass = 0, m_nModelFamily = 0;
  bool m_bStorageMarker = false;
  bool m_bBadgeActive = false;
  DWORD m_dwStoredOptions = 0, m_dwStoredSize = 0;
  bool m_bBadgeHover = false;

  bool m_bSecurityFeatures = false;
  bool m_bClientStrings = false;
  DWORD m_wLanguage = 9;
  bool m_bPrintMgmtClient = false;

  // Options: the model's entries, their states and tree items.
  std::vector<DeviceOptionEntry> m_options;
  INT m_anStates[zv::devopts::kMaxOptions] = {};
  std::vector<HTREEITEM> m_items;
  HTREEITEM m_hCurrentItem = nullptr;
  HIMAGELIST m_hStateImages = nullptr;
  bool m_bLoading = false;

  HWND m_hSheet = nullptr;
  WNDPROC m_pfnSheetPrev = nullptr;

  // The registered hot key (virtual key, 0: none) and the window it is
  // registered on; set while an auto configuration runs, so that the key
  // pressed again meanwhile starts no second one.
  UINT m_uHotKey = 0;
  HWND m_hHotKeyWindow = nullptr;
  bool m_bAutoConfigRunning = false;

  // The auto setup: the tool's outcome, the waiting window (made on first
  // use) and whether entries are being marked by findings (no punch-unit
  // question then: the findings give the kind).
  class UnitTarget;
  friend class UnitTarget;
  bool m_bAutoSetupResult = false;
  std::unique_ptr<CJactDlg> m_pJactDlg;
  bool m_bApplyingFindings = false;

  // The application links while they are rebuilt, the profile table read
  // for it, and the profile module (loaded on first use, freed with the tab).
  AppLinkNode* m_pLinkList = nullptr;
  std::unique_ptr<ProfileTableRecord[]> m_pProfiles;
  INT m_nLinks = 0;
  INT m_nProfiles = 0;
  HMODULE m_hProfileModule = nullptr;
  void FreeLinkList();
};
