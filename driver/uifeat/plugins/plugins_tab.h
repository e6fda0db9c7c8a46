// CControlSetPlugins: the Plug-ins tab of the document sheet.
//
// The page has two halves: a grid of picture buttons, one per installed
// feature module or plug-in that offers a settings user interface (the
// modules are loaded from their "FeatureSet%d" records and bound through
// the plug-in contract of framework/plugin_api.h; plugin_modules.cpp), and
// a column of options the page keeps itself in pdMain: EMF spooling, quiet
// mode, per-user profile storage, per-user lists on a client, the
// status-monitor button (status_monitor.cpp) and restore defaults.
#pragma once

#include <string>

#include "framework/pdmain.h"
#include "framework/plugin_api.h"
#include "framework/transparent_bitmap.h"
#include "platform/types.h"
#include "uifeat/tab_base.h"

class CApiCtrlSetCollection;
struct ColorListEntry104;

inline constexpr DWORD kPlugInsPrivateDataId = TabPrivateDataId(kTabIdPlugIns);  // 60006
inline constexpr DWORD kPlugInsHelpContext = TabHelpContext(kTabIdPlugIns);      // 1077
inline constexpr UINT kPlugInsCaption = 6006;

namespace plugins {

// Controls of the page.
enum : INT {
  kEmfSpooling = 1921, kQuietMode = 5421, kUserProfiles = 1064, kUserLists = 61419, kStatusMonitor = 1017,
  kStatusCompanion = 1943, kDefaultButton = 5124, kButtonsLabel = 5139, kPage5123 = 5123, kPage1941 = 1941,
  kPage61363 = 61363,
};

// The fixed ids of the known modules' buttons.
enum : INT {
  kQuillcodeButton = 5051, kOverlayButton = 5054, kWatermarkButton = 5057, kWatermarkTwin = 5066,
  kSecurityWmarkButton = 5060, kSecurityPkgButton = 5063, kColorTunerButton = 5111,
};

inline constexpr INT kMaxModules = 50;
inline constexpr INT kMaxButtons = 20;
inline constexpr size_t kTitleChars = 100;  // 99 characters and the terminator
inline constexpr size_t kNameBytes = 272;   // what GetString kind 1 is given
inline constexpr DWORD kPlugInSdkBitmapMax = 121;  // levels 1 to 121 hand a bitmap
inline constexpr INT kPictureWidth = 26, kPictureHeight = 31;

// Each plug-in button carries its module's name (string 1, narrow text the
// page keeps while the button exists) in this window property, so that a
// host driving the sheet can tell the buttons apart.
inline constexpr char16_t kButtonNameProperty[] = u"Zv_PlugInName";

// The per-user value plug-in pages set to 1 when they apply changes.
inline constexpr char kPluginChangedValue[] = "Zv_IsPluginChanged";

// Names of the modules the page knows.
inline constexpr char kQuillcode[] = "Quillcode";
inline constexpr char kOverlay[] = "Overlay/Underlay";
inline constexpr char kWatermark[] = "Watermark";
inline constexpr char kSecurityWmark[] = "SecurityWmark";
inline constexpr char kSecurityPkg[] = "SecurityPkg";
inline constexpr char kColorTuner[] = "ColorTuner";

// One loaded module: its object and library are the entry's.
struct PlugInModuleEntry {
  CApiPlugInModule_110* pObject = nullptr;
  HMODULE hLibrary = nullptr;
  PFN_GETCLASS pfnGetClass = nullptr;
  bool bPlaced = false;
  std::string name;  // string 1, read once when the module is loaded
};

// One button of the grid.
struct PlugInButton {
  PlugInModuleEntry* pModule = nullptr;
  HWND hWnd = nullptr;
  bool bEnabledLook = true;
  WCHAR szTitle[kTitleChars] = {};
  WNDPROC pfnPrevious = nullptr;
  CTransparentBitmap picture;
  bool bHasPicture = false;
};

// A module's name (GetString kind 1, given kNameBytes bytes) and title
// (kind 2, given kPlugInTextChars wide characters, cut to 99 characters),
// each terminated whatever the module wrote.
std::string ModuleName(CApiPlugInModule_110* pModule);
void ModuleTitle(CApiPlugInModule_110* pModule, WCHAR (&szTitle)[kTitleChars]);
// Whether a picture a module handed out may be used: a bitmap of 1 to 256
// pixels each way and a depth of 1, 4, 8, 16, 24 or 32 bits.
bool PictureUsable(HBITMAP hBitmap);

// The words a port description must carry for a status-monitor type
// (model header +282, +206 bit 31 for the narrower list of type 1).
bool PortDescriptionFits(WORD wType, bool bNarrowType1, const char* pszDescription);
// The per-printer mutex name of the newer status monitor; empty when the
// name would be longer than 259 characters.
std::string StatusMonitorMutexName(const char16_t* pszFullPrinterName);

}  // namespace plugins

class CControlSetPlugins : public CAPIMainControlSet {
 public:
  CControlSetPlugins();
  ~CControlSetPlugins() override;

  // ---- The control-set operations -------------------------------------------
  void GetSize(SIZE* pSize) override;
  bool Show(HWND hParent) override;
  bool Activate(UINT nReason) override;
  bool DeActivate(UINT nReason) override;
  bool IsChanged() override { return m_bInitialized; }
  bool CanApply() override { return true; }
  void DevModeChanged(CApiPrinterData* pPrinterData) override;
  void OnCollectionNotify(DWORD) override {}
  INT GetPluginData(DWORD dwId, void* pBuffer, INT cbBuffer) override;
  INT SetPluginData(DWORD, const void*, INT) override { return -1; }
  CTreeList* GetSettingNodes() override { return nullptr; }

  // ---- Page set-up -------------------------------------------------------------
  UINT GetTemplateId() override;
  bool InitPage();
  void LoadPageStrings();
  bool IsSameAsDefaults();
  bool OnCommand(WPARAM wParam, LPARAM lParam);
  void RestoreDefaults();
  void TogglePerUserProfiles();
  bool OnSheetCommand(HWND hSheet, HWND hControl);
  static LRESULT PluginsSheetProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

  // ---- Modules and buttons (plugin_modules.cpp) ----------------------------------
  INT LoadPlugInModules(plugins::PlugInModuleEntry* pTable);
  static void FreePlugInModules(plugins::PlugInModuleEntry* pTable);
  plugins::PlugInModuleEntry* FindModule(const char* pszName);
  bool PlaceNamedModule(const char* pszName, INT nButtonId);
  bool PlacePlugInButton(plugins::PlugInModuleEntry* pModule, INT nButtonId);
  void PlaceRemainingModules(bool bActivation);
  void UpdatePlugInButtons();
  void SetPlugInButtonState(const char* pszName, bool bEnabled);
  void ApplyWatermarkTwinChoice();
  bool RunPlugIn(HWND hButton);
  void PaintButton(plugins::PlugInButton& button);

  // ---- Option rows and status monitor (status_monitor.cpp) -----------------------
  void ArrangeOptionRows();
  bool IsStatusMonitorPort();
  bool IsStatusMonitorInstalled();
  bool IsStatusMonitorRunning();
  bool FileExistsInDriverFolder(const char* pszFile);
  bool ShowStatusMonitorDialog();
  void ReloadColorListEntry();

  // ---- Keys and tooltip (plugin_keys.cpp) -------------------------------------------
  void InstallKeyProcs();
  void CreateToolTip();
  void UpdateToolTip();
  HWND ToolTipWindow() const { return m_hToolTip; }
  INT ToolTipItem() const { return m_nToolTipItem; }

  // ---- What tests read ------------------------------------------------------------
  INT ButtonCount() const { return m_nButtons; }
  INT ModuleCount() const { return m_nModules; }
  const plugins::PlugInButton& Button(INT i) const { return m_buttons[i]; }
  HWND ButtonWindow(INT i) const { return m_buttons[i].hWnd; }
  // The button of a module by its name (string 1), the first one; null
  // when it has none.
  HWND FindButtonByName(const char* pszName) const;
  bool IsEditable() const { return m_bEditable; }
  bool WatermarkTwinPlaced() const { return m_bWatermarkTwinPlaced; }
  BYTE QuietModeState() const { return m_bQuietMode; }
  BYTE UserListsState() const { return m_bUserLists; }
  BYTE UserProfilesState() const { return m_bUserProfiles; }
  WORD Language() const { return m_wLanguage; }

  // The running dialog's result for tests: the last RunPlugIn went through
  // the plug-in dialog (true) or the module's own dialog (false).
  bool LastRunHostedPage() const { return m_bLastRunHostedPage; }

 protected:
  INT_PTR OnPageMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnDestroyPage(HWND hWnd) override;

 private:
  static LRESULT ButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static LRESULT KeyProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  static bool IsKeyedModuleButton(INT nId);
  void OnModuleButtonKey(HWND hWnd, UINT uMsg, WPARAM wParam);
  void OpenStatusMonitor();
  std::u16string ToolTipText(INT nId);
  bool FetchRecords(CApiPrinterData* pPrinterData);
  plugins::PlugInButton* ButtonOf(HWND hWnd);
  void Check(INT id, bool bOn);
  void Enable(INT id, bool bOn);
  void MarkChanged();
  void RefreshProfileRow();
  bool EmfOptionEditable() const;
  bool ColorTunerRule(bool bActivation) const;
  bool SecurityPackageOn();
  bool IsRtl() const;
  bool RtlGeometry() const;
  void PanelRefresh(bool bPluginChanged);
  bool TitleBlack(const plugins::PlugInButton& button) const;

  CApiPrinterData* m_pPrinterData = nullptr;
  DEVMODEW* m_pDevMode = nullptr;
  PDMAIN* m_pdMain = nullptr;
  WORD m_wLanguage = 9;

  bool m_bRtlLayout = false;
  bool m_bColorTunerOpen = false;
  bool m_bMediumDpi = false;
  bool m_bHighDpi = false;
  bool m_bEditable = false;
  bool m_bDefaultButton = false;
  bool m_bInitialized = false;
  SIZE m_size{0, 0};
  plugins::PlugInButton m_buttons[plugins::kMaxButtons];
  INT m_nButtons = 0;
  plugins::PlugInModuleEntry m_modules[plugins::kMaxModules];
  INT m_nModules = 0;
  BYTE m_bUserProfiles = 0;
  bool m_bWatermarkTwinPlaced = false;
  bool m_bDevModeChanged = false;
  HWND m_hRestoreButton = nullptr;
  WNDPROC m_pfnSheetProc = nullptr;
  bool m_bLeftColumnNext = true;
  BYTE m_bQuietMode = 0;
  BYTE m_bUserLists = 0;
  bool m_bLastRunHostedPage = false;
  HWND m_hToolTip = nullptr;
  INT m_nToolTipItem = 0;
  std::u16string m_toolTipText;  // the tool's text, alive while the tool is
};
