// The preview panel window: creation, the picture tab and its page, the PDL
// picture with its hover and click, the preview toggle, commands, showing,
// hiding and destruction.
#include "uifeat/panel_dlg.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <new>
#include <cstring>
#include <string>
#include <vector>

#include "framework/model_header_words.h"
#include "framework/ctrlset_collection_api.h"
#include "framework/custom_paper_list.h"
#include "framework/model_header.h"
#include "framework/module_mgr.h"
#include "framework/debug.h"
#include "framework/printer_data.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/transparent_bitmap.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/picture_draw_log.h"
#include "framework/profile_api.h"
#include "framework/ui_manager_api.h"
#include "platform/commctrl_common.h"
#include "platform/commctrl_listview.h"
#include "platform/commctrl_tab.h"
#include "platform/loader.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/prsht.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/version.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_metrics.h"
#include "platform/wingdi_print.h"
#include "platform/ximage.h"
#include "uifeat/color_preview.h"
#include "uifeat/layout_picture.h"
#include "uifeat/output_3d.h"
#include "uifeat/panel_3d.h"
#include "uifeat/pdl_setting_dlg.h"
#include "uifeat/panel_host.h"
#include "uifeat/panel_layout_rules.h"
#include "uifeat/panel_settings_list.h"
#include "uifeat/profile_module.h"

namespace {

// The previous procedures of the subclassed picture controls, shared by
// every panel of the process (the PDL picture of the small templates and
// the picture area of the full ones share one).
WNDPROC s_pfnPictureProc = nullptr;

// PDL picture ("PNGS" ids) by PDL class: highlighted, normal.
struct PdlPicture {
  // SettlePdlPicture compares this with the bPdlId of the printer setup. A value that has no row,
  // such as 5, yields no picture.
  BYTE bClass;
  UINT uHighlighted, uNormal;
};
// The search takes the first exact match, so the rows may have gaps but a class must not appear
// twice. Note the column order: class 4 gives 5247 while the pointer is over the picture and 5246
// otherwise.
constexpr PdlPicture kPdlPictures[] = {
    {0, 5256, 5243}, {1, 5252, 5253}, {2, 5251, 5250}, {3, 5255, 5254},
    {4, 5247, 5246}, {7, 5248, 5249}, {11, 5244, 5245}, {13, 5272, 5273},
};

// While this bit (0x40000) is set, SettlePdlPicture writes 0 into bPdlId of the setup before it
// looks up the picture, so settling the picture can change the setup itself.
constexpr DWORD kPdlClassZeroBit = 1u << 18;    // setup flags (+16)
// Tested in Duplex.wFlags. The bit disables the preview toggle at initialisation, and
// UpdatePreviewToggle also clears the stored preview choice when it finds the bit set.
constexpr WORD kDuplexLockBit = 1u << 1;        // pdMain +64
// With this bPdlId the preview toggle is hidden and disabled at initialisation, and
// UpdatePreviewToggle must not enable it again unless the duplex lock applies first.
constexpr BYTE kNoTogglePdl = 11;
// The page notifications as the signed numbers they are (-201, -200).
constexpr INT kKillActive = static_cast<INT>(PSN_KILLACTIVE);
// The sign matters where the code is also passed as an LPARAM: on a 64-bit system -200 stays -200,
// while the unsigned macro value would widen to 4294967096.
constexpr INT kSetActive = static_cast<INT>(PSN_SETACTIVE);

// Reads the flags by byte offset. The memcpy avoids any demand on alignment or type, and a null
// setup reads as 0, that is, with no flag set.
DWORD SetupFlags(const PRINTER_SETUP* pSetup) {
  DWORD dw = 0;
  if (pSetup) std::memcpy(&dw, reinterpret_cast<const BYTE*>(pSetup) + 16, sizeof(dw));
  return dw;
}

// True when at least one part occurs anywhere in the text. The search is case-sensitive, so the
// text must be lower-cased first when the parts are in lower case.
bool HasAny(const std::string& text, std::initializer_list<const char*> parts) {
  for (const char* p : parts)
    if (text.find(p) != std::string::npos) return true;
  return false;
}

// The image page's colour sample: control 2032 inside 11-pixel margins,
// above the PDL picture (control 1009).
constexpr INT kColourSampleCtrl = 2032;
// The poster picture's samples: colour and monochrome devices.
constexpr UINT kPosterColourPicture = 2580;
constexpr UINT kPosterMonoPicture = 2582;
constexpr INT kColourSampleInset = 11;

// Works for the panel and for its picture page, which both keep the object in DWLP_USER. The slot
// is still zero while CreateDialogParamW runs and is zeroed again by the destructor, so the window
// procedures must expect null here.
CPanelDlg* PanelOf(HWND hWnd) {
  return hWnd ? reinterpret_cast<CPanelDlg*>(GetWindowLongPtrW(hWnd, DWLP_USER)) : nullptr;
}

}  // namespace

// Binds the object to its host but makes no window; Create does that later and repeats this pair
// of calls only when it is given different arguments.
CPanelDlg::CPanelDlg(HWND hHost, PDMAIN* pMain, CApiCtrlSetCollection* pCollection) {
  BaseDlg::Init(hHost, pMain, pCollection);
  Attach(GetPrinterData());
}

CPanelDlg::~CPanelDlg() {
  // A window still there no longer reaches the object.
  if (m_hPanel && IsWindow(m_hPanel)) {
    // The page is a child of the panel and is destroyed with it. Its slot has to be cleared before
    // that, because DestroyWindow sends messages to the children too and they would reach an
    // object already being torn down.
    if (m_hPicturePage && IsWindow(m_hPicturePage)) SetWindowLongPtrW(m_hPicturePage, DWLP_USER, 0);
    SetWindowLongPtrW(m_hPanel, DWLP_USER, 0);
    DestroyWindow(m_hPanel);
  }
  m_hPanel = nullptr;
  // The store goes before the module that made it.
  delete m_pProfileLinks;
  m_pProfileLinks = nullptr;
  if (m_hProfileModule) FreeLibrary(m_hProfileModule);
  m_hProfileModule = nullptr;
  m_pColourPreview.reset();
  m_pPanel3D.reset();
  if (m_hLayoutBitmap) DeleteObject(m_hLayoutBitmap);
  // A KeptTabItem holds a plain GDI handle, so clearing the vector alone would leak the bitmaps.
  for (KeptTabItem& k : m_keptTabItems) DeleteObject(k.hBitmap);
  m_keptTabItems.clear();
  m_pSettingsList.reset();
  // WM_SETFONT does not hand over ownership of a font. It is deleted here, after the window and
  // the controls that used it have gone.
  if (m_hPanelFont) DeleteObject(m_hPanelFont);
  CPrinterCommonData::Init();
}

// ---- Tests ---------------------------------------------------------------------

bool CPanelDlg::IsGenericDriver() {
  // Looks for "generic" anywhere in the driver name, whatever its case. Without printer data or a
  // name the buffer stays empty and the answer is false.
  CApiPrinterData* pd = GetPrinterData();
  LPCWSTR pszName = pd ? pd->GetDriverName() : nullptr;
  char szName[260] = {};
  if (pszName) CopyString(szName, sizeof(szName), pszName);
  DebugPrint("szPrinterName %s\n", szName);
  std::string lower(szName);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char gives for non-ASCII characters.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("generic") != std::string::npos;
}

bool CPanelDlg::IsLowerPanelHidden() { return zv::uifeat::IsLowerPanelHidden(GetPrinterData()); }

// Accepts versions 5.0 to 5.2, so Windows 2000 and Server 2003 count here as well as XP. A failed
// version query counts as not belonging to the family.
bool CPanelDlg::IsWindowsXPFamily() {
  OSVERSIONINFOW vi{};
  vi.dwOSVersionInfoSize = sizeof(vi);
  if (!GetVersionExW(&vi)) return false;
  return vi.dwPlatformId == VER_PLATFORM_WIN32_NT && vi.dwMajorVersion == 5 && vi.dwMinorVersion <= 2;
}

bool CPanelDlg::IsLocalPrinter() {
  CApiPrinterData* pd = GetPrinterData();
  return pd && pd->IsLocalConnection();
}

// Three separate grounds give true: disk storage with a supporting condition, memory storage with
// bit 2 of the option flags, or bit 21 of those flags alone. Without a model header or a setup the
// answer is false.
bool CPanelDlg::HasJobStorageDevice() {
  if (!m_pModelHeader || !m_pSetup) return false;
  const ModelHeader h(m_pModelHeader);
  const DWORD s8 = m_pSetup->dwOptionFlags;
  // Disk storage in the model header is not enough by itself. It counts for model class 3, for a
  // model that also has device storage, or when bit 1 of the setup's option flags is set.
  if (h.Has(model_header::kDiskStorage) && (h.ModelClass() == 3 || h.Has(model_header::kDeviceStorage) || (s8 & (1u << 1))))
    return true;
  if (h.Has(model_header::kMemoryStorage) && (s8 & (1u << 2))) return true;
  return (s8 & (1u << 21)) != 0;
}

// The right and bottom edges lie outside, as is usual for Windows rectangles: a control from x =
// 10 to x = 110 contains 109 but not 110. A control whose rectangle cannot be had contains no
// point.
bool CPanelDlg::IsPointInItem(HWND hWnd, POINT ptClient, INT nCtrlId) {
  RECT rc{};
  return GetItemClientRect(hWnd, nCtrlId, &rc) && ptClient.x >= rc.left && ptClient.x < rc.right &&
         ptClient.y >= rc.top && ptClient.y < rc.bottom;
}

bool CPanelDlg::GetItemClientRect(HWND hWnd, INT nCtrlId, RECT* pRect) {
  return BaseDlg::GetDlgItemClientRect(hWnd, nCtrlId, pRect);
}

// Without a model header the image page is offered; only a colour UI type of 1 takes it away.
// InitPictureTab and ShowImagePage both ask here, so the tab and the page agree.
bool CPanelDlg::HasImagePreview() const {
  if (!m_pModelHeader) return true;
  return ModelHeaderWords(m_pModelHeader).ColourUiType() != 1;
}

bool CPanelDlg::IsUniversal() {
  CApiPrinterData* pd = GetPrinterData();
  return pd && pd->GetUniversalDriverFlag() != 0;
}

// ---- Creation ------------------------------------------------------------------

UINT CPanelDlg::SelectTemplate() {
  // Besides choosing the template this sets m_pSetup and m_wUILanguage, which OnInitDialog then
  // uses. It must therefore run before the window is made. A language chosen by the user takes
  // precedence over the one in the printer data.
  CApiPrinterData* pd = GetPrinterData();
  if (pd) m_pSetup = pd->GetPrinterSetup();
  if (m_pSetup && m_pSetup->bUserSetChange)
    m_wUILanguage = LOWORD(m_pSetup->dwUserLangID);
  else if (pd)
    m_wUILanguage = pd->GetLanguageId();
  // One of the three conditions is enough for a small template, whose missing tab control later
  // makes InitPictureTab take its short path.
  const bool bSmall = IsGenericDriver() || zv::uifeat::IsLowScreen() || IsLowerPanelHidden();
  // These values are compared with the low byte of the language id, which leaves the sublanguage
  // out. For example 0x0407 gives 7, which is in the list and selects the first form, while 0x0409
  // gives 9 and selects the other.
  static constexpr BYTE kFirstForm[] = {3, 6, 7, 8, 11, 19, 20, 21, 25, 29};
  const BYTE bPrimary = LOBYTE(m_wUILanguage);
  const bool bFirst = std::find(std::begin(kFirstForm), std::end(kFirstForm), bPrimary) != std::end(kFirstForm);
  if (bFirst)
    m_uTemplateId = bSmall ? kSmallTemplate : kFullTemplate;
  else
    m_uTemplateId = bSmall ? kSmallTemplateOther : kFullTemplateOther;
  return m_uTemplateId;
}

// m_bCreated is set only after OnInitDialog has succeeded. A failed attempt thus leaves the object
// ready for another call, while a call after success changes nothing.
INT CPanelDlg::Create(HWND hHost, PDMAIN* pMain, CApiCtrlSetCollection* pCollection) {
  if (m_bCreated) return 1;
  if (hHost != m_hParent || pMain != m_pData || pCollection != m_pCtrlCollection) {
    BaseDlg::Init(hHost, pMain, pCollection);
    Attach(GetPrinterData());
  }
  const UINT uTemplate = SelectTemplate();
  m_hPanel = CreateDialogParamW(m_hInstance, MAKEINTRESOURCEW(uTemplate), hHost, PanelDlgProc, 0);
  if (!m_hPanel) return 0;
  // CreateDialogParamW has already sent WM_INITDIALOG at this point, and the dialog procedure
  // ignored it for want of the object. The initialisation is therefore called directly, once the
  // pointer is in place.
  SetWindowLongPtrW(m_hPanel, DWLP_USER, reinterpret_cast<LONG_PTR>(this));
  if (!OnInitDialog(m_hPanel)) {
    // A panel that could not be initialised is not left on the sheet.
    HWND hPanel = m_hPanel;
    // The window still points at this object while it is being destroyed. With the handles cleared
    // first, methods that are reached by its last messages find null and do nothing.
    m_hPanel = nullptr;
    m_hPicturePage = nullptr;
    m_hTab = nullptr;
    m_hList = nullptr;
    DestroyWindow(hPanel);
    return 1;
  }
  ShowWindow(m_hPanel, SW_SHOW);
  m_bShown = 1;
  m_bCreated = 1;
  return 0;
}

bool CPanelDlg::LoadPaperSourceTable() { return GetPaperSourceTable(&m_pPaperSources, &m_nPaperSources); }

// Returning false makes Create destroy the window. That happens without printer data, a DEVMODE or
// the paper source table, and when the settings list cannot be set up. A missing picture page or
// tab is tolerated.
bool CPanelDlg::OnInitDialog(HWND hDlg) {
  DebugPrint("CPanelDlg::OnInitDialog\n");
  m_hDlg = hDlg;
  m_pPrinterData = GetPrinterData();
  if (!m_pPrinterData) return false;
  m_pPrinterData->SavePrinterSetupPDLToPrivateData();
  m_bWritePermission = m_pPrinterData->HasWritePermission() ? 1 : 0;
  m_pCurrentDevMode = m_pPrinterData->GetDevModeW();
  if (!m_pCurrentDevMode) return false;
  m_bIsClient = m_pPrinterData->IsThisClient() ? 1 : 0;
  m_bLowerPanelHidden = IsLowerPanelHidden() ? 1 : 0;
  InitCommonControls();
  if (!LoadPaperSourceTable()) return false;
  // SelectTemplate has normally set this already; the fallback covers a setup that was not
  // available then.
  if (!m_pSetup) m_pSetup = m_pPrinterData->GetPrinterSetup();
  if (!m_pModelHeader) m_pModelHeader = m_pPrinterData->GetModelHeader();
  // Must be known before InitPictureTab, which selects the tab from it and passes it to the 3-D
  // panel. A universal driver gets no device tab and so starts on the layout page.
  m_nPicturePage = IsUniversal() ? kLayoutPage : kDevicePage;

  InitPictureTab();

  if (HWND hList = GetDlgItem(hDlg, kSettingsList)) {
    m_hList = hList;
    GetItemClientRect(hDlg, kSettingsList, &m_rcList);
    m_pSettingsList = std::make_unique<zv::uifeat::CPanelSettingsList>(
        this, m_pCtrlCollection ? m_pCtrlCollection->GetUIManager() : nullptr, m_pPrinterData);
    // Language, pdMain, tiling and orientation are handed over ahead of Init, because Init already
    // builds the rows.
    m_pSettingsList->SetLanguage(m_wUILanguage);
    m_pSettingsList->SetMainBlock(Main());
    m_pSettingsList->SetPosterTiling(m_dwPosterTiling);
    if (m_pCurrentDevMode) m_pSettingsList->SetDevModeOrientation(m_pCurrentDevMode->dmOrientation);
    // Glyphs, columns, rows, full-row selection and the menu colour.
    if (!m_pSettingsList->Init(hList)) return false;
  }

  InitDialogFont();
  // The panel makes a font of its own only if neither font handle is set after InitDialogFont. The
  // handle is kept, so the destructor can delete it.
  if (!m_hSmallFont && !m_hPanelFont) {
    HDC hdc = GetDC(hDlg);
    const int dpi = hdc ? GetDeviceCaps(hdc, LOGPIXELSY) : 96;
    if (hdc) ReleaseDC(hDlg, hdc);
    // A negative height asks for the character height without internal leading. 9 points at 96 dpi
    // give -MulDiv(9, 96, 72) = -12 pixels.
    m_hPanelFont = CreateFontW(-MulDiv(m_font.nPoints, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                               m_font.bCharset, OUT_TT_PRECIS, CLIP_EMBEDDED, PROOF_QUALITY, 0, m_font.pszFace);
    if (m_hPanelFont) {
      SendMessageW(hDlg, WM_SETFONT, reinterpret_cast<WPARAM>(m_hPanelFont), TRUE);
      if (m_hList) SendMessageW(m_hList, WM_SETFONT, reinterpret_cast<WPARAM>(m_hPanelFont), TRUE);
    }
  }

  // MakeLayoutInput later works from the bytes stored by this call and does not read the media
  // size table again.
  LoadPaperSizeRecords();

  // The panel stays out of sight while captions, positions and button states are still changing;
  // Create shows it once everything has succeeded.
  ShowWindow(hDlg, SW_HIDE);
  UpdateWindow(hDlg);

  char szModule[MAX_PATH] = {};
  // A null module handle names the executable of the process, not the driver's module. The result
  // tells whether the panel runs inside one of the listed system hosts or inside an application.
  GetModuleFileNameA(nullptr, szModule, sizeof(szModule));
  std::string module(szModule);
  for (char& c : module) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The names are sought in the whole lower-cased path. OpenPdlSettings uses the flag: it drops
  // one option bit of the setup only in an application.
  m_bApplicationHost = HasAny(module, {"explorer.exe", "printui.exe", "rundll32.exe", "mmc.exe"}) ? 0 : 1;

  if (IsUniversal()) ShowLayoutImage(false);

  PDMAIN* pMain = Main();
  // The panel is usable without pdMain or a setup, so this counts as success, but captions,
  // positions, the toggle and the profile buttons stay as the template has them.
  if (!pMain || !m_pSetup) return true;

  static const zv::ui::DlgControlString kCaptions[] = {
      {kPreviewToggle, 8351}, {kProfileButton, 8523}, {kSaveAsProfileButton, 8522}};
  LoadDlgStrings(hDlg, kCaptions, 3, nullptr, 0);

  WORD wLanguage = m_pPrinterData->GetLanguageId();
  if (m_pSetup->bUserSetChange) wLanguage = LOWORD(m_pSetup->dwUserLangID);
  // The low bytes 1 and 13 are the primary language ids of Arabic and Hebrew. The style is added
  // to those already set, so the buttons keep their other extended styles.
  if (LOBYTE(wLanguage) == 1 || LOBYTE(wLanguage) == 13) {
    for (INT id : {kProfileButton, kSaveAsProfileButton}) {
      if (HWND h = GetDlgItem(hDlg, id))
        SetWindowLongPtrW(h, GWL_EXSTYLE, GetWindowLongPtrW(h, GWL_EXSTYLE) | WS_EX_LAYOUTRTL);
    }
  }
  // The layout steps are offsets from the current positions, not absolute places. They belong to a
  // freshly made window; a second run on the same window would shift the controls again.
  AdjustLayout(wLanguage);

  const bool bNoTogglePdl = m_pSetup->bPdlId == kNoTogglePdl;
  if (bNoTogglePdl) {
    HideDlgItem(hDlg, kPreviewToggle);
    DisableDlgItem(hDlg, kPreviewToggle);
  } else {
    // The member is a copy of pdMain's choice reduced to 0 or 1. OnCommand flips this copy and
    // writes it back, so the two must start out equal.
    m_bPreviewToggle = pMain->bPreview ? 1 : 0;
    CheckDlgButton(hDlg, kPreviewToggle, m_bPreviewToggle ? BST_CHECKED : BST_UNCHECKED);
  }
  if ((pMain->Duplex.wFlags & kDuplexLockBit) || bNoTogglePdl)
    DisableDlgItem(hDlg, kPreviewToggle);
  else
    EnableDlgItem(hDlg, kPreviewToggle);
  // Comes after the toggle may have been enabled, so that a missing write permission has the last
  // word. UpdateProfileButtons returns early without that permission and therefore cannot enable
  // the save button again.
  if (!m_bWritePermission) {
    DisableDlgItem(hDlg, kPreviewToggle);
    DisableDlgItem(hDlg, kSaveAsProfileButton);
    DisableDlgItem(hDlg, kProfileButton);
  }
  if (IsProfileModuleInstalled()) {
    // The keyboard handling is installed before the buttons get their state. When the module is
    // not installed both are hidden instead and never subclassed here.
    SubclassProfileButtons();
    InitProfileButtons();
  } else {
    for (INT id : {kProfileButton, kSaveAsProfileButton}) {
      DisableDlgItem(hDlg, id);
      HideDlgItem(hDlg, id);
    }
  }
  return true;
}

// Asks the module manager for the name that belongs to the pattern and passes it on to the printer
// data's test. Without a manager, or when it gives no name, the pattern itself is passed.
bool CPanelDlg::IsProfileModuleInstalled() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return false;
  static constexpr const char* kPattern = "VQPF60_%s.dll";
  char szName[MAX_PATH] = {};
  CModuleMgr* pMgr = pd->GetModuleMgr();
  if (!pMgr || !pMgr->GetDLLNameFromEnvRegistry(kPattern, szName, sizeof(szName)) || !szName[0])
    std::strncpy(szName, kPattern, sizeof(szName) - 1);
  szName[sizeof(szName) - 1] = '\0';
  return pd->IsModuleInstalled(szName);
}

// ---- Profile buttons ---------------------------------------------------------------

namespace {

// The profile flags of pdMain that the save-as dialog sets while it runs.
constexpr WORD kAskJobIdBit = 1u << 0;       // +2012 bit 0
constexpr WORD kNotifyStorageBit = 1u << 2;  // +2020 bit 2
constexpr INT kProfileInterfaceVersion = 14;
constexpr INT kSaveLimit = 25;  // the save button is enabled up to 25 stored profiles

// One set per button kind: the button's procedure before the subclass and
// whether it has the focus.
struct ProfileButtonHook {
  WNDPROC pfnPrevious = nullptr;
  BYTE bFocus = 0;
};
// These are shared by the buttons of every panel in the process, so the fields describe the button
// that was last subclassed or last had its focus state changed.
ProfileButtonHook g_profileHook, g_saveAsHook;

// Both button procedures share this body and differ in their hook and in the method that Return
// calls. Apart from the claimed WM_GETDLGCODE, every message is still passed to the previous
// procedure after it has been looked at.
LRESULT ProfileButtonMessage(ProfileButtonHook& hook, void (CPanelDlg::*pAction)(), HWND hWnd, UINT uMsg, WPARAM wParam,
                             LPARAM lParam) {
  switch (uMsg) {
    case WM_SETFOCUS: hook.bFocus = 1; break;
    case WM_GETDLGCODE:
      // With this answer the dialog manager delivers Return to the button as WM_KEYDOWN. Otherwise
      // it would press the dialog's default button and the action below would not run. For this
      // message wParam holds the key being asked about.
      if (hook.bFocus && wParam == VK_RETURN) return DLGC_WANTALLKEYS;
      break;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN) {
        HWND hParent = GetParent(hWnd);
        // The parent is the panel, whose slot holds the object. The slot is zero once the object
        // is gone, and the key then has no action.
        if (auto* pPanel = hParent ? reinterpret_cast<CPanelDlg*>(GetWindowLongPtrW(hParent, DWLP_USER)) : nullptr)
          (pPanel->*pAction)();
      } else if (wParam == VK_TAB) {
        keybd_event(VK_TAB, 0x45, KEYEVENTF_EXTENDEDKEY, 0);
        keybd_event(VK_TAB, 0x45, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
        // From here on Return is no longer claimed from the dialog manager, until the next
        // WM_SETFOCUS sets the flag again.
        hook.bFocus = 0;
      }
      break;
    default: break;
  }
  return hook.pfnPrevious ? CallWindowProcW(hook.pfnPrevious, hWnd, uMsg, wParam, lParam)
                          : DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

// A temporary collection of the profile module for one dialog run, bound to
// the panel's UI manager and printer data; destroyed (and the module
// released) when the run ends.
class ProfileRun {
 public:
  explicit ProfileRun(CApiPrinterData* pd) : m_hModule(zv::uifeat::LoadProfileModule(pd)) {}
  ~ProfileRun() {
    // The collection's code, including its destructor, lies in the module, so it must be deleted
    // while the module is still loaded.
    delete m_pCollection;
    if (m_hModule) FreeLibrary(m_hModule);
  }
  // A copy would delete the same collection and release the module a second time.
  ProfileRun(const ProfileRun&) = delete;
  ProfileRun& operator=(const ProfileRun&) = delete;
  // Makes the collection; false (after the debug line for a missing
  // GetClass) when it cannot be had.
  bool Open(CApiCtrlSetCollection* pPanelCollection) {
    if (!m_hModule) return false;
    auto pfnGetClass = reinterpret_cast<PFN_PROFILE_GET_CLASS>(GetProcAddress(m_hModule, "GetClass"));
    if (!pfnGetClass) {
      DebugPrint("CPanelDlg::OnProfile(): Could not get profile GetClass() address!\n");
      return false;
    }
    // On a null result the run simply ends as false. The destructor copes with that state and
    // still releases the module.
    m_pCollection = static_cast<CApiCtrlSetCollection*>(pfnGetClass("CControlSetProfil", kProfileInterfaceVersion));
    if (!m_pCollection) return false;
    m_pCollection->SetUIManager(pPanelCollection ? pPanelCollection->GetUIManager() : nullptr);
    m_pCollection->SetPrinterData(pPanelCollection ? pPanelCollection->GetPrinterData() : nullptr);
    return true;
  }
  HMODULE Module() const { return m_hModule; }
  CApiCtrlSetCollection* Collection() const { return m_pCollection; }

 private:
  HMODULE m_hModule = nullptr;
  CApiCtrlSetCollection* m_pCollection = nullptr;
};

}  // namespace

LRESULT CPanelDlg::ProfileButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return ProfileButtonMessage(g_profileHook, &CPanelDlg::OnProfileButton, hWnd, uMsg, wParam, lParam);
}

LRESULT CPanelDlg::SaveAsProfileButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return ProfileButtonMessage(g_saveAsHook, &CPanelDlg::OnSaveAsProfileButton, hWnd, uMsg, wParam, lParam);
}

// Replaces the window procedure of each button that exists and remembers the previous one in the
// hook of its kind. A template without one of the buttons is no error.
void CPanelDlg::SubclassProfileButtons() {
  if (!m_hPanel) return;
  const std::pair<INT, std::pair<ProfileButtonHook*, WNDPROC>> buttons[] = {
      {kProfileButton, {&g_profileHook, &CPanelDlg::ProfileButtonProc}},
      {kSaveAsProfileButton, {&g_saveAsHook, &CPanelDlg::SaveAsProfileButtonProc}}};
  for (const auto& [id, hook] : buttons) {
    HWND h = GetDlgItem(m_hPanel, id);
    if (!h) continue;
    const auto pfnNow = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(h, GWLP_WNDPROC));
    // A button that already has this procedure is skipped. Storing it as its own predecessor would
    // make CallWindowProcW call it without end.
    if (pfnNow == hook.second) continue;
    hook.first->pfnPrevious = pfnNow;
    hook.first->bFocus = 0;
    SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hook.second));
  }
}

// The first successful call loads the module and creates the link store; later calls, such as
// those after a profile dialog, just refresh the button state. The store remains usable because
// m_hProfileModule keeps its code loaded until the destructor runs.
bool CPanelDlg::InitProfileButtons() {
  if (!m_pProfileLinks) {
    CApiPrinterData* pd = GetPrinterData();
    if (!m_hProfileModule) m_hProfileModule = zv::uifeat::LoadProfileModule(pd);
    if (!m_hProfileModule) {
      if (m_hPanel) {
        DisableDlgItem(m_hPanel, kSaveAsProfileButton);
        DisableDlgItem(m_hPanel, kProfileButton);
      }
      return false;
    }
    auto pfnGetClass = reinterpret_cast<PFN_PROFILE_GET_CLASS>(GetProcAddress(m_hProfileModule, "GetClass"));
    auto* pLinks = pfnGetClass
                       ? static_cast<CApiProfilLinkFromToReg*>(pfnGetClass("CProfilLinkFromToReg", kProfileInterfaceVersion))
                       : nullptr;
    // The module handle is kept even though no store was made, so a later call tries again without
    // loading the module a second time.
    if (!pLinks) return false;
    m_pProfileLinks = pLinks;
    CApiCtrlSetCollection* pCollection = m_pCtrlCollection;
    const WORD wLanguage = pd ? pd->GetLanguageId() : 0;
    m_pProfileLinks->Init(Main(), m_pCurrentDevMode, pCollection ? pCollection->GetPrinterData() : pd, pCollection,
                          static_cast<INT>(wLanguage));
  }
  UpdateProfileButtons();
  return true;
}

void CPanelDlg::UpdateProfileButtons() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || !pd->HasWritePermission() || !m_hPanel || !m_pProfileLinks) return;
  const PDMAIN* pMain = Main();
  // On a client, saving is allowed only if pdMain keeps profiles per user. A missing pdMain counts
  // as not allowed, and the profiles are then not even counted.
  if (pd->IsThisClient() && !(pMain && pMain->bProfilesPerUser)) {
    DisableDlgItem(m_hPanel, kSaveAsProfileButton);
    return;
  }
  // Counted anew on each call, because a profile dialog may just have changed the number. With the
  // limit of 25, a count of 25 leaves the button enabled and 26 disables it.
  m_nProfileCount = m_pProfileLinks->GetProfileCount();
  if (m_nProfileCount <= kSaveLimit)
    EnableDlgItem(m_hPanel, kSaveAsProfileButton);
  else
    DisableDlgItem(m_hPanel, kSaveAsProfileButton);
}

// Sends the active page PSN_KILLACTIVE (window and id 0); true when it
// let itself be left (it answers a refusal in its message result).
bool CPanelDlg::LeaveActivePage() {
  CApiUIManager* pManager = GetUIManager();
  HWND hActive = pManager ? pManager->GetActivePageWindow() : nullptr;
  // With no active page there is nothing to store and nobody to refuse, so the caller may go on.
  if (!hActive) return true;
  PSHNOTIFY notify{};
  notify.hdr.code = static_cast<UINT>(kKillActive);
  // The slot keeps the answer to an earlier message. Unless it is zeroed first, an old non-zero
  // value would be taken for a refusal when the page does not write a new one.
  SetWindowLongPtrW(hActive, DWLP_MSGRESULT, 0);
  SendMessageW(hActive, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
  return GetWindowLongPtrW(hActive, DWLP_MSGRESULT) == 0;
}

namespace {
// The counterpart of LeaveActivePage: the page is told it is active again, so it can take up
// settings the dialog changed. The active page is asked for anew, since a dialog has run in
// between.
void ShowActivePageAgain(CApiUIManager* pManager, INT nButton) {
  HWND hActive = pManager ? pManager->GetActivePageWindow() : nullptr;
  if (!hActive) return;
  PSHNOTIFY notify{};
  notify.hdr.idFrom = static_cast<UINT_PTR>(nButton);
  notify.hdr.code = static_cast<UINT>(kSetActive);
  SendMessageW(hActive, WM_NOTIFY, static_cast<WPARAM>(nButton), reinterpret_cast<LPARAM>(&notify));
}
}  // namespace

void CPanelDlg::OnProfileButton() {
  // A page that refuses to be left stops the whole action. Otherwise the order is fixed: the page
  // gives up its values, the dialog runs, the buttons are refreshed, and the page is activated
  // last.
  if (!LeaveActivePage()) return;
  OnProfile();
  InitProfileButtons();
  ShowActivePageAgain(GetUIManager(), kProfileButton);
}

void CPanelDlg::OnSaveAsProfileButton() {
  PDMAIN* pMain = Main();
  // The words are read before OnSaveAsProfile sets a bit in each of them. They are whole copies,
  // of which just that one bit is put back later.
  const WORD wAsk = pMain ? pMain->wAskJobId : 0, wNotify = pMain ? pMain->wPrintNotify : 0;
  const bool bLeft = LeaveActivePage();
  if (bLeft) {
    OnSaveAsProfile();
    InitProfileButtons();
  }
  // The dialog's flags go back to what they were, whether it ran or not.
  if (pMain) {
    pMain->wAskJobId = static_cast<WORD>((pMain->wAskJobId & ~kAskJobIdBit) | (wAsk & kAskJobIdBit));
    // Only the borrowed bit is restored. If the word was 1 before and is 7 now, the result is (7 &
    // ~4) | (1 & 4) = 3: what the dialog did to the other bits stays.
    pMain->wPrintNotify = static_cast<WORD>((pMain->wPrintNotify & ~kNotifyStorageBit) | (wNotify & kNotifyStorageBit));
  }
  if (bLeft) ShowActivePageAgain(GetUIManager(), kSaveAsProfileButton);
}

// The result tells whether the dialog could be run, not what the user chose in it. The temporary
// collection lives for the whole call and is released on each of the returns.
bool CPanelDlg::OnProfile() {
  ProfileRun run(GetPrinterData());
  if (!run.Open(m_pCtrlCollection)) return false;
  auto pfnRun = reinterpret_cast<PFN_RUN_PROFILE>(GetProcAddress(run.Module(), "RunProfile"));
  if (!pfnRun) return false;
  pfnRun(m_hPanel, run.Collection(), run.Module(), this);
  // The dialog may have changed the PDL part of the setup, so that part is saved once more, as it
  // was at initialisation.
  if (CApiPrinterData* pd = m_pCtrlCollection ? m_pCtrlCollection->GetPrinterData() : nullptr)
    pd->SavePrinterSetupPDLToPrivateData();
  return true;
}

bool CPanelDlg::OnSaveAsProfile() {
  ProfileRun run(GetPrinterData());
  if (!run.Open(m_pCtrlCollection)) return false;
  CApiPrinterData* pd = m_pCtrlCollection ? m_pCtrlCollection->GetPrinterData() : nullptr;
  if (auto* pMain = pd ? reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData()) : nullptr) {
    // Both bits have to be set before the dialog starts. They are not cleared here on any path;
    // OnSaveAsProfileButton restores them in every case, including a missing entry point.
    pMain->wAskJobId |= kAskJobIdBit;
    pMain->wPrintNotify |= kNotifyStorageBit;
  }
  auto pfnSaveAs = reinterpret_cast<PFN_RUN_SAVE_AS_PROFILE>(GetProcAddress(run.Module(), "RunSaveAsProfile"));
  if (!pfnSaveAs) return false;
  return pfnSaveAs(m_hPanel, run.Collection(), run.Module()) != 0;
}

// Gathers the facts about language, screen and system, lets PanelLayoutSteps decide, and carries
// out the resulting steps in their order. The rules themselves are not in this method.
void CPanelDlg::AdjustLayout(WORD wLanguage) {
  DebugPrint("CPanelDlg::AdjustLayout language %04X\n", static_cast<unsigned>(wLanguage));
  CApiPrinterData* pd = GetPrinterData();
  if (!m_hPanel || !pd) return;
  panel::PanelLayoutFacts f;
  f.bLanguage = LOBYTE(wLanguage);
  f.bHidden = m_bLowerPanelHidden != 0;
  f.bHighDpi = pd->IsHighDpiScreen();
  // A screen is reported as high or medium dpi but never as both, so high takes precedence.
  f.bMediumDpi = !f.bHighDpi && pd->IsMediumDpiScreen();
  f.lScreenWidth = pd->GetScreenWidth();
  f.lScreenHeight = pd->GetScreenHeight();
  // The desktop's height at 96 dpi.
  RECT rcDesktop{};
  GetWindowRect(GetDesktopWindow(), &rcDesktop);
  INT nDpi = 96;
  if (HDC hScreen = GetDC(nullptr)) {
    nDpi = GetDeviceCaps(hScreen, LOGPIXELSY);
    ReleaseDC(nullptr, hScreen);
  }
  // Converts device pixels to 96-dpi pixels: a desktop 1440 pixels high at 144 dpi counts as 960.
  // If no usable resolution was obtained, the height is taken as it is.
  f.lLogicalHeight = nDpi > 0 ? MulDiv(rcDesktop.bottom - rcDesktop.top, 96, nDpi) : rcDesktop.bottom - rcDesktop.top;
  f.bXP = IsWindowsXPFamily();
  f.bVista = IsWinVistaOrLater();
  f.bWin7 = pd->IsWin7OrLater();
  f.bFullTemplate = m_uTemplateId == kFullTemplate || m_uTemplateId == kFullTemplateOther;
  for (const panel::PanelLayoutStep& st : panel::PanelLayoutSteps(f)) {
    // A step changes either the width or the horizontal position, both by st.d; vertical positions
    // and heights are left alone.
    if (st.bWiden)
      ResizeDlgItemBy(m_hPanel, st.nCtrlId, st.d, 0);
    else
      MoveDlgItemBy(m_hPanel, st.nCtrlId, st.d, 0);
    if (HWND h = GetDlgItem(m_hPanel, st.nCtrlId)) InvalidateRect(h, nullptr, TRUE);
  }
}

void CPanelDlg::LoadPaperSizeRecords() {
  // The printer data of the sheet (the UI manager's), as the panel took it.
  CApiPrinterData* pd = GetUIManager() ? GetPrinterData() : nullptr;
  PDMAIN* pMain = Main();
  if (!pd || !m_pCurrentDevMode || !pMain) return;
  // The old bytes are dropped first, so a table that cannot be read leaves no records rather than
  // those of an earlier call.
  m_paperRecordBytes.clear();
  CommonRecordEntry* pSizes = nullptr;
  INT nSizes = 0;
  if (GetMediaSizeTable(&pSizes, &nSizes) && pSizes && nSizes > 0) {
    // The table holds pointers to records of varying length; here they become one block with a
    // fixed stride. An entry without a record stays as zero bytes and keeps its place, so index i
    // is always found at i * kPaperRecordSize.
    m_paperRecordBytes.assign(static_cast<size_t>(nSizes) * panel::kPaperRecordSize, 0);
    // The copy is limited by both sizes: a longer record is cut to the stride, and a shorter one
    // leaves the rest of its slot zero.
    for (INT i = 0; i < nSizes; ++i)
      if (pSizes[i].pRecord)
        std::memcpy(m_paperRecordBytes.data() + static_cast<size_t>(i) * panel::kPaperRecordSize, pSizes[i].pRecord,
                    std::min<size_t>(panel::kPaperRecordSize, pSizes[i].pRecord->dwLength));
  }
  if (!m_pCustomList) m_pCustomList = std::make_unique<CustomPaperList>();
  *m_pCustomList = CustomPaperList{};
  // A failed read may have filled part of the list, so it is emptied again and the paper choice
  // below sees either a complete list or an empty one.
  if (!ReadCustomPaperList(pd, pMain, m_wUILanguage, m_pCustomList.get())) *m_pCustomList = CustomPaperList{};
  // The number is derived from the bytes actually stored, so it is 0 when there is no table,
  // matching the null pointer passed with it.
  const INT nRecords = static_cast<INT>(m_paperRecordBytes.size() / panel::kPaperRecordSize);
  panel::LoadPaperRecords(m_paperRecordBytes.empty() ? nullptr : m_paperRecordBytes.data(), nRecords,
                          m_pCurrentDevMode->dmPaperSize, *pMain, m_pCustomList.get(), &m_paper);
}

void CPanelDlg::InitPictureTab() {
  // The template decides between two arrangements. Without a tab control the PDL picture sits
  // directly on the panel; with one, a child page carries the picture area and the PDL picture,
  // and the tab selects what is painted there.
  m_hTab = GetDlgItem(m_hPanel, kPictureTab);
  if (!m_hTab) {
    HWND hPdl = GetDlgItem(m_hPanel, kPdlPicture);
    GetItemClientRect(m_hPanel, kPdlPicture, &m_rcPdlPicture);
    // A single-PDL model's picture is hidden from the start: every paint
    // would hide it again, and the panel's model does not change.
    if (hPdl) (void)HideSinglePdlPicture(m_hPanel);
    if (hPdl && IsLocalPrinter()) {
      WNDPROC pfnOld = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrW(hPdl, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PdlPictureWndProc)));
      // The own procedure must not be stored as the previous one, since PdlPictureWndProc would
      // then call itself without end.
      if (pfnOld != PdlPictureWndProc) s_pfnPictureProc = pfnOld;
    }
    InvalidateRect(m_hPanel, &m_rcPdlPicture, TRUE);
    UpdateWindow(m_hPanel);
    return;
  }
  INT nItem = 0;
  // Each item carries its page number in lParam because the index depends on the driver: the
  // layout page has index 1 behind a device page but index 0 on a universal driver. FindTabIndex
  // and OnPictureTabNotify translate between the two.
  auto insert = [&](INT nPage) {
    TCITEMW item{};
    item.mask = TCIF_PARAM;
    item.lParam = nPage;
    SendMessageW(m_hTab, TCM_INSERTITEMW, static_cast<WPARAM>(nItem++), reinterpret_cast<LPARAM>(&item));
  };
  if (!IsUniversal()) insert(kDevicePage);
  insert(kLayoutPage);
  if (HasImagePreview()) insert(kImagePage);

  if (HRSRC hRes = FindResourceW(m_hInstance, MAKEINTRESOURCEW(kTabItemPicture), u"PNGS")) {
    CxImage image;
    if (image.LoadResource(hRes, CXIMAGE_FORMAT_PNG, m_hInstance) && image.IsValid()) {
      const INT w = static_cast<INT>(image.GetWidth());
      const INT h = static_cast<INT>(image.GetHeight());
      // The low word takes the picture's height and the high word its width, each with a margin. A
      // picture 32 wide and 40 high gives the pair 62 and 44. The page is placed to the right of
      // the items.
      SendMessageW(m_hTab, TCM_SETITEMSIZE, 0, MAKELPARAM(h + 22, w + 12));
    }
  }

  m_hPicturePage =
      CreateDialogParamW(m_hInstance, MAKEINTRESOURCEW(kPicturePageTemplate), m_hPanel, PanelPageDlgProc, 0);
  // The tab then stays without a page. Methods that need the page test m_hPicturePage and return
  // early.
  if (!m_hPicturePage) return;
  SetWindowLongPtrW(m_hPicturePage, DWLP_USER, reinterpret_cast<LONG_PTR>(this));
  RECT rcItem{};
  SendMessageW(m_hTab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rcItem));
  // Above the tab control, whose area it covers, so that the pointer
  // reaches the picture.
  SetWindowPos(m_hPicturePage, HWND_TOP, rcItem.right + 1, rcItem.top, 0, 0,
               SWP_NOSIZE | SWP_NOREDRAW | SWP_NOACTIVATE);
  ShowWindow(m_hPicturePage, SW_SHOW);

  // The page's initialisation: its picture area and the device pictures.
  GetItemClientRect(m_hPicturePage, kPictureArea, &m_rcPictureArea);
  GetItemClientRect(m_hPicturePage, kPdlPicture, &m_rcPdlPicture);
  (void)HideSinglePdlPicture(m_hPicturePage);
  m_pPanel3D = std::make_unique<zv::uifeat::CPanel3D>(dynamic_cast<CPrinterData*>(m_pPrinterData),
                                                      kBackgroundColour);
  // The page number is set before InitPicturePage so that the 3-D panel starts with the page the
  // tab will show. If that initialisation fails, neither the tab selection nor the hover handling
  // below is set up.
  m_pPanel3D->SetPicturePage(m_nPicturePage);
  if (!m_pPanel3D->InitPicturePage(m_hPicturePage, m_rcPictureArea)) return;
  const INT nIndex = FindTabIndex(m_nPicturePage);
  SendMessageW(m_hTab, TCM_SETCURSEL, static_cast<WPARAM>(nIndex < 0 ? 0 : nIndex), 0);

  m_hPictureControl = GetDlgItem(m_hPicturePage, kPictureArea);
  // Only a local printer gets the hover and click handling on the picture. OnCommand likewise
  // requires one before it opens the PDL settings.
  if (m_hPictureControl && IsLocalPrinter()) {
    WNDPROC pfnOld = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(m_hPictureControl, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PictureAreaWndProc)));
    if (pfnOld != PictureAreaWndProc) s_pfnPictureProc = pfnOld;
  }
}

// ---- Showing, hiding, destruction -------------------------------------------------

CPanelDlg* CPanelDlg::FromWindow(HWND hWnd) {
  // The panel is found through a property of the sheet window, which is a different route from the
  // DWLP_USER slot of the panel's own windows. A window without the property gives null.
  return hWnd ? static_cast<CPanelDlg*>(GetPropA(hWnd, kPanelProperty)) : nullptr;
}

// Acts as a toggle: the first use creates the panel, later uses hide or show it. If creation
// fails, the following Show finds no window and returns at once.
INT CPanelDlg::Switch(HWND hSheet, PDMAIN* pMain, CApiCtrlSetCollection* pCollection) {
  CPanelDlg* pPanel = FromWindow(hSheet);
  if (!pPanel) return 0;
  if (!pPanel->IsCreated()) {
    pPanel->Create(hSheet, pMain, pCollection);
    pPanel->Show();
  } else if (pPanel->IsShown()) {
    pPanel->Hide();
  } else {
    pPanel->Show();
  }
  return 0;
}

void CPanelDlg::Show() {
  // The handle can outlive its window, because OnCommand destroys the window on OK or Cancel
  // without clearing the member. IsWindow covers that case.
  if (!m_hPanel || !IsWindow(m_hPanel)) return;
  // FollowSheet comes before the window is shown, so that its effect is in place when the panel
  // appears.
  FollowSheet(m_hParent, 0);
  ShowWindow(m_hPanel, SW_SHOW);
  m_bShown = 1;
}

void CPanelDlg::Hide() {
  if (!m_hPanel || !IsWindow(m_hPanel)) return;
  ShowWindow(m_hPanel, SW_HIDE);
  m_bShown = 0;
}

INT CPanelDlg::OnDestroy(HWND, WPARAM, LPARAM) {
  DebugPrint("BOOL CPanelDlg::OnDestroy(HWND hwndDlg, WPARAM wParam, LPARAM lParam)\n");
  if (!m_pCtrlCollection) {
    DebugPrint("CPanelDlg::OnDestroy - m_pCtrlCollection is NULL\n");
    return 0;
  }
  // The tree state is saved while the settings list still has its window; DestroyWindow takes the
  // list along with the panel.
  SaveTreeState();
  if (m_hPanel && IsWindow(m_hPanel)) DestroyWindow(m_hPanel);
  DebugPrint("DestroyWindow (m_hPanel)\n");
  // With the handle cleared the destructor skips its own window part.
  m_hPanel = nullptr;
  return 1;
}

void CPanelDlg::RebuildSettingsList() {
  if (m_pSettingsList) m_pSettingsList->RebuildSettingsList();
}

void CPanelDlg::SaveTreeState() {
  if (m_pSettingsList) m_pSettingsList->SaveTreeState();
}

// ---- Picture tab ----------------------------------------------------------------

INT CPanelDlg::FindTabIndex(INT nPage) {
  // Without a tab control, as on the small templates, no page has an index. Callers treat -1 as
  // item 0.
  if (!m_hTab) return -1;
  const INT nCount = static_cast<INT>(SendMessageW(m_hTab, TCM_GETITEMCOUNT, 0, 0));
  // Three is the largest number of items InitPictureTab inserts. A page that was not inserted,
  // such as the device page of a universal driver, is not found.
  for (INT i = 0; i < nCount && i < 3; ++i) {
    TCITEMW item{};
    item.mask = TCIF_PARAM;
    if (SendMessageW(m_hTab, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)) &&
        item.lParam == nPage)
      return i;
  }
  return -1;
}

void CPanelDlg::InvalidatePictureArea(BOOL bErase) {
  if (m_hPicturePage) InvalidateRect(m_hPicturePage, &m_rcPictureArea, bErase);
}

// Keeps three places in step: the member that painting looks at, the 3-D panel's own copy, and the
// selected tab. A tab control sends no TCN_SELCHANGE for TCM_SETCURSEL, so setting the tab alone
// would not switch the page.
void CPanelDlg::SelectPage(INT nPage, bool bRepaint) {
  m_nPicturePage = nPage;
  if (m_pPanel3D) m_pPanel3D->SetPicturePage(nPage);
  if (m_hTab) {
    const INT nIndex = FindTabIndex(nPage);
    SendMessageW(m_hTab, TCM_SETCURSEL, static_cast<WPARAM>(nIndex < 0 ? 0 : nIndex), 0);
  }
  if (bRepaint && m_hPicturePage) {
    InvalidatePictureArea(TRUE);
    // While the view is held the picture waits for the paint that follows
    // the release (or the window's next paint): a tab changing several
    // settings at once draws it once, not once per setting.
    if (!m_bHoldView) UpdateWindow(m_hPicturePage);
  }
}

// The settings list keeps the tiling its poster row shows (read from the
// poster block, or given by the pages); the picture draws that one.
DWORD CPanelDlg::GetPosterTiling() const {
  return m_pSettingsList ? m_pSettingsList->GetPosterTiling() : m_dwPosterTiling;
}

void CPanelDlg::SetPosterTiling(DWORD dw) {
  // The value is kept here as well because it may arrive before the settings list exists;
  // OnInitDialog passes it on when it makes the list.
  m_dwPosterTiling = dw;
  if (m_pSettingsList) m_pSettingsList->SetPosterTiling(dw);
}

void CPanelDlg::ShowDevicePage() {
  if (!m_hPanel || !m_hPicturePage) return;
  // Returns early when the page is already showing, so repeated calls cause no repaint.
  // ShowLayoutPage, in contrast, always repaints.
  if (IsUniversal() || m_nPicturePage == kDevicePage) return;
  m_bPosterMode = 0;
  SelectPage(kDevicePage, true);
}

void CPanelDlg::ShowLayoutPage() {
  if (!m_hPanel || !m_hPicturePage) return;
  // Set before SelectPage, which may paint at once through UpdateWindow; that paint reads the
  // mode.
  m_bPosterMode = 1;
  SelectPage(kLayoutPage, true);
  // Remembers the tiling last asked for, which lets ShowLayoutImage leave out a redraw while the
  // tiling stays the same.
  m_dwShownPosterTiling = GetPosterTiling();
}

void CPanelDlg::ShowImagePage() {
  if (!HasImagePreview()) return;
  // Switches the page without painting. UpdateImagePreview does the drawing and works only while
  // the image page is the current one.
  m_nPicturePage = kImagePage;
  if (m_pPanel3D) m_pPanel3D->SetPicturePage(kImagePage);
  if (m_hTab) {
    const INT nIndex = FindTabIndex(kImagePage);
    SendMessageW(m_hTab, TCM_SETCURSEL, static_cast<WPARAM>(nIndex < 0 ? 0 : nIndex), 0);
  }
}

void CPanelDlg::ShowLayoutImage(bool bPosterMode) {
  if (!m_hPanel || !m_hPicturePage) return;
  DebugPrint("CPanelDlg::ShowLayoutImage\n");
  DebugPrint("bshowpostermode =%d, oldpostersize=%d, newposterisce=%d\n", bPosterMode ? 1 : 0,
             static_cast<int>(m_dwShownPosterTiling), static_cast<int>(GetPosterTiling()));
  if (bPosterMode) {
    // An unchanged tiling leaves page and picture alone. If it went from 1 to 4, say, the mode is
    // set, the page is painted, and 4 becomes the shown value.
    if (GetPosterTiling() != m_dwShownPosterTiling) {
      m_bPosterMode = 1;
      SelectPage(kLayoutPage, true);
      m_dwShownPosterTiling = GetPosterTiling();
      DebugPrint("paneldlg:showlayoutimage: updatewindow\n");
    }
    // Runs whether or not the tiling changed, since the device page's output picture follows other
    // settings as well. On a universal driver it returns without doing anything.
    UpdateDestination3D(0);
  } else {
    SelectPage(kLayoutPage, true);
  }
  m_bPosterMode = bPosterMode ? 1 : 0;
}

INT CPanelDlg::UpdateDocumentView() {
  // While the view is held nothing is drawn or settled, so several changes can be made before one
  // update.
  if (!m_hPicturePage || m_bHoldView) return 1;
  DebugPrint("CPanelDlg::UpdateDocumentView\n");
  // A page not on the screen gets no paint until it is shown, and is
  // painted then from the settings as they are: its drawing waits, what the
  // drawing would settle is settled now.
  const bool bShown = IsWindowVisible(m_hPicturePage) != FALSE;
  // Drawn under a paint still due above it, the page is painted again
  // after that paint.
  const bool bCovered = bShown && PaintDueAbovePicturePage();
  if (m_nPicturePage != kLayoutPage) {
    if (bShown)
      SendMessageW(m_hPicturePage, WM_PAINT, 0, 0);
    else if (m_nPicturePage == kDevicePage || m_nPicturePage == kImagePage)
      SettleHiddenPdlPicture();
    if (bCovered) InvalidateRect(m_hPicturePage, nullptr, TRUE);
    return 0;
  }
  // The page's paint takes in the whole picture area; the area is painted a
  // second time only when that paint changed the settings the picture is
  // made from (a second paint from the same settings draws the same).
  InvalidatePictureArea(FALSE);
  // ShowLayoutBmp and ApplyLayoutPicture raise this flag when their writes changed pdMain. It is
  // lowered first so that it speaks for this pass alone.
  m_bLayoutRewritten = 0;
  if (bShown) {
    SendMessageW(m_hPicturePage, WM_PAINT, 0, 0);
  } else {
    // Keeps the order of a real paint: the layout's writes into pdMain come first, then the choice
    // of the PDL picture.
    ApplyLayoutPicture();
    SettleHiddenPdlPicture();
  }
  if (m_bLayoutRewritten) InvalidatePictureArea(FALSE);
  UpdateWindow(m_hPicturePage);
  RepaintPictureTab();
  if (bCovered) InvalidateRect(m_hPicturePage, nullptr, TRUE);
  return 1;
}

// Whether a window above the picture page that does not clip its children
// still has a paint due: that paint covers the page when it comes (the
// message loop paints a parent before its children), so a picture drawn
// now would not stay on the screen.
bool CPanelDlg::PaintDueAbovePicturePage() const {
  // (Up to the top-level window: past it, GetParent gives the owner.)
  for (HWND h = m_hPicturePage; h && (GetWindowLongW(h, GWL_STYLE) & WS_CHILD);) {
    h = GetParent(h);
    // With a null rectangle and FALSE, GetUpdateRect merely reports whether an update is pending.
    // It neither erases the background nor marks the region as painted, so asking changes nothing.
    if (h && !(GetWindowLongW(h, GWL_STYLE) & WS_CLIPCHILDREN) && GetUpdateRect(h, nullptr, FALSE)) return true;
  }
  return false;
}

void CPanelDlg::UpdateImagePreview() {
  if (m_nPicturePage != kImagePage || !m_hPicturePage) return;
  InvalidatePictureArea(FALSE);
  UpdateWindow(m_hPicturePage);
  RepaintPictureTab();
}

void CPanelDlg::RepaintPictureTab() {
  // The small templates have no tab control, so there is nothing to repaint on them.
  if (!m_hPanel || !m_hTab) return;
  RECT rc{};
  if (!GetItemClientRect(m_hPanel, kPictureTab, &rc)) return;
  InvalidateRect(m_hPanel, &rc, FALSE);
  UpdateWindow(m_hPanel);
}

INT CPanelDlg::OnPictureTabNotify(HWND, const NMHDR* pHeader) {
  if (!pHeader) return 1;
  // The change is handled at both notifications. During TCN_SELCHANGING the control still reports
  // the old item, so it is the later TCN_SELCHANGE that brings the new page. Other codes return
  // before anything is touched.
  const bool bChanging = pHeader->code == static_cast<UINT>(TCN_SELCHANGING);
  const bool bChanged = pHeader->code == static_cast<UINT>(TCN_SELCHANGE) && pHeader->hwndFrom == m_hTab;
  if (!bChanging && !bChanged) return 1;
  if (!m_hPicturePage || !m_hTab) return 0;
  const INT nIndex = static_cast<INT>(SendMessageW(m_hTab, TCM_GETCURSEL, 0, 0));
  TCITEMW item{};
  item.mask = TCIF_PARAM;
  // When no item is selected or its data cannot be read, the layout page is used, since that tab
  // is inserted for every driver.
  if (nIndex < 0 || !SendMessageW(m_hTab, TCM_GETITEMW, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&item)))
    item.lParam = kLayoutPage;
  m_nPicturePage = zv::uifeat::PicturePageForTabData(item.lParam);
  if (m_pPanel3D) m_pPanel3D->SetPicturePage(m_nPicturePage);
  InvalidatePictureArea(TRUE);
  UpdateWindow(m_hPicturePage);
  return 1;
}

namespace {

// The tab items' transparent pictures this thread has made, each with the
// bytes it was decoded from: a picture depends on its bytes alone, and a
// thread's pictures are drawn on that thread only (drawing selects them
// into a DC of its own). A few kinds of item exist; past that many, the
// oldest is given up (its panels keep theirs).
struct MadeTabPicture {
  std::vector<BYTE> bytes;
  LONG nWidth = 0, nHeight = 0;
  std::shared_ptr<const CTransparentBitmap> picture;
};
constexpr size_t kMadeTabPictures = 32;
thread_local std::vector<MadeTabPicture> t_madeTabPictures;

}  // namespace

// The transparent picture of a tab item from the resource module, found on
// first use; null when the resource cannot be read (nothing is kept then).
const CPanelDlg::TabPicture* CPanelDlg::FindTabPicture(HDC hdc, UINT uPicture) {
  // The search has three stages: the pictures this panel has already used, those this thread has
  // decoded from identical bytes, and last the decoding itself. The result points into
  // m_tabPictures, so use it before looking up another picture.
  for (const TabPicture& t : m_tabPictures)
    if (t.hInstance == m_hInstance && t.uId == uPicture) return &t;
  HRSRC hRes = FindResourceW(m_hInstance, MAKEINTRESOURCEW(uPicture), u"PNGS");
  if (!hRes) return nullptr;
  HGLOBAL hBlock = LoadResource(m_hInstance, hRes);
  const auto* pBytes = static_cast<const BYTE*>(hBlock ? LockResource(hBlock) : nullptr);
  const DWORD cbBytes = SizeofResource(m_hInstance, hRes);
  if (!pBytes || cbBytes == 0) return nullptr;
  TabPicture t;
  t.hInstance = m_hInstance;
  t.uId = uPicture;
  for (const MadeTabPicture& m : t_madeTabPictures) {
    // The size is compared first, which is cheap and also keeps memcmp within both blocks. Equal
    // bytes mean an equal picture, even if the module handle or the id differs.
    if (m.bytes.size() != cbBytes || std::memcmp(m.bytes.data(), pBytes, cbBytes) != 0) continue;
    t.nWidth = m.nWidth;
    t.nHeight = m.nHeight;
    t.picture = m.picture;
    m_tabPictures.push_back(std::move(t));
    return &m_tabPictures.back();
  }
  // When memory runs out the function returns null, and the caller then draws the tab with its
  // background alone.
  std::unique_ptr<CxImage> pImage(new (std::nothrow) CxImage);
  if (!pImage || !pImage->LoadResource(hRes, CXIMAGE_FORMAT_PNG, m_hInstance) || !pImage->IsValid()) return nullptr;
  t.nWidth = std::abs(static_cast<LONG>(pImage->GetWidth()));
  t.nHeight = std::abs(static_cast<LONG>(pImage->GetHeight()));
  std::shared_ptr<CTransparentBitmap> picture(new (std::nothrow) CTransparentBitmap);
  HBITMAP hBitmap = picture ? pImage->MakeBitmap(hdc) : nullptr;
  if (!hBitmap) return nullptr;
  picture->CreateFromBitmap(hBitmap);
  DeleteObject(hBitmap);
  t.picture = picture;
  if (t_madeTabPictures.size() >= kMadeTabPictures) t_madeTabPictures.erase(t_madeTabPictures.begin());
  t_madeTabPictures.push_back(MadeTabPicture{std::vector<BYTE>(pBytes, pBytes + cbBytes), t.nWidth, t.nHeight, picture});
  m_tabPictures.push_back(std::move(t));
  return &m_tabPictures.back();
}

// A tab item of a window's paint is drawn from the bitmap of an earlier
// paint that drew the same: its background filled with the same brush
// colour and the same picture at the same place over it, with the same
// background and text colours (a mask's two colours). Only in the
// window's plain coordinates and with the picture wholly inside the item:
// the item's pixels then come from these alone. False (nothing drawn) when
// the item is to be drawn as it is.
bool CPanelDlg::DrawKeptTabItem(HDC hdc, const RECT& rc, POINT pt, const TabPicture& picture, HBRUSH hFill,
                                COLORREF crBack) {
  // A memory DC belongs to no window, a non-zero layout mirrors the output, and advanced graphics
  // mode may transform it. In these cases the caller draws the item directly.
  if (!hdc || !hFill || !picture.picture || !WindowFromDC(hdc) || GetLayout(hdc) != 0 ||
      GetGraphicsMode(hdc) != GM_COMPATIBLE)
    return false;
  const LONG cx = rc.right - rc.left, cy = rc.bottom - rc.top;
  // The place is stored relative to the item, so the bitmap also serves an item that has the same
  // size but sits elsewhere in the window.
  const POINT offset{pt.x - rc.left, pt.y - rc.top};
  if (cx <= 0 || cy <= 0 || offset.x < 0 || offset.y < 0 || offset.x + picture.nWidth > cx ||
      offset.y + picture.nHeight > cy)
    return false;
  LOGBRUSH lb{};
  // A hatched or patterned brush has no single colour that could serve as part of the key.
  if (GetObjectW(hFill, sizeof(lb), &lb) != sizeof(lb) || lb.lbStyle != BS_SOLID) return false;
  const COLORREF crText = GetTextColor(hdc);
  auto same = [&](const KeptTabItem& k) {
    return k.picture == picture.picture && k.cx == cx && k.cy == cy && k.offset.x == offset.x &&
           k.offset.y == offset.y && k.crFill == lb.lbColor && k.crBack == crBack && k.crText == crText;
  };
  auto it = std::find_if(m_keptTabItems.begin(), m_keptTabItems.end(), same);
  if (it == m_keptTabItems.end()) {
    HBITMAP hBitmap = CreateCompatibleBitmap(hdc, cx, cy);
    if (!hBitmap) return false;
    BITMAP bm{};
    HDC hMem = nullptr;
    // Only 32-bit, single-plane bitmaps are kept. The DC is created last in the condition, so it
    // exists only when the earlier tests passed and needs no release on this path.
    if (GetObjectW(hBitmap, sizeof(bm), &bm) != sizeof(bm) || bm.bmBitsPixel != 32 || bm.bmPlanes != 1 ||
        !(hMem = CreateCompatibleDC(hdc))) {
      DeleteObject(hBitmap);
      return false;
    }
    HGDIOBJ hOld = SelectObject(hMem, hBitmap);
    // A new memory DC has black text on white. Both colours must be taken over before drawing,
    // because they decide how a mask comes out.
    SetBkColor(hMem, crBack);
    SetTextColor(hMem, crText);
    const RECT rcAll{0, 0, cx, cy};
    FillRect(hMem, &rcAll, hFill);
    picture.picture->Draw(hMem, offset);
    SelectObject(hMem, hOld);
    DeleteDC(hMem);
    // New entries go to the front and a hit does not move an entry, so the last one is the oldest
    // made, not the least used. Its bitmap is deleted before the entry goes.
    if (m_keptTabItems.size() >= kKeptTabItems) {
      DeleteObject(m_keptTabItems.back().hBitmap);
      m_keptTabItems.pop_back();
    }
    if (m_keptTabItems.empty()) m_keptTabItems.reserve(kKeptTabItems);
    KeptTabItem k;
    k.picture = picture.picture;
    k.cx = cx;
    k.cy = cy;
    k.offset = offset;
    k.crFill = lb.lbColor;
    k.crBack = crBack;
    k.crText = crText;
    k.hBitmap = hBitmap;
    it = m_keptTabItems.insert(m_keptTabItems.begin(), std::move(k));
  }
  // Reached both for a found item and for a fresh one. If the copy fails, the entry stays and the
  // caller draws the item by hand.
  HDC hMem = CreateCompatibleDC(hdc);
  if (!hMem) return false;
  HGDIOBJ hOld = SelectObject(hMem, it->hBitmap);
  const bool bDrawn = BitBlt(hdc, rc.left, rc.top, cx, cy, hMem, 0, 0, SRCCOPY) != FALSE;
  SelectObject(hMem, hOld);
  DeleteDC(hMem);
  return bDrawn;
}

bool CPanelDlg::DrawPictureTabItem(HWND hWnd, const DRAWITEMSTRUCT* pItem) {
  if (!pItem || pItem->itemID == static_cast<UINT>(-1)) return false;
  if (pItem->CtlType != ODT_TAB || pItem->CtlID != static_cast<UINT>(kPictureTab)) return true;
  HDC hdc = pItem->hDC;
  const RECT& rc = pItem->rcItem;
  if (hdc && (pItem->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
    const bool bSelected = (pItem->itemState & ODS_SELECTED) != 0;
    // The selected tab takes the colour of the picture page, so the two appear joined; the others
    // take the button face colour.
    const COLORREF crBack = bSelected ? kBackgroundColour : static_cast<COLORREF>(GetSysColor(COLOR_BTNFACE));
    const COLORREF crOld = SetBkColor(hdc, crBack);
    // Only the brush created here may be deleted. The one from GetSysColorBrush belongs to the
    // system, hence the separate handle.
    HBRUSH hMadeBrush = bSelected ? CreateSolidBrush(crBack) : nullptr;
    HBRUSH hFill = bSelected ? hMadeBrush : GetSysColorBrush(COLOR_BTNFACE);
    TCITEMW item{};
    item.mask = TCIF_PARAM;
    HWND hTab = pItem->hwndItem ? pItem->hwndItem : m_hTab;
    if (hTab) SendMessageW(hTab, TCM_GETITEMW, pItem->itemID, reinterpret_cast<LPARAM>(&item));
    const UINT uPicture = zv::uifeat::TabPictureForData(item.lParam);
    // (Finding the picture draws nothing: the background still goes first.)
    const TabPicture* pPicture = m_hInstance ? FindTabPicture(hdc, uPicture) : nullptr;
    POINT pt{0, 0};
    if (pPicture) {
      LONG dx = (rc.right - rc.left - pPicture->nWidth) / 2;
      // The selected picture moves 4 pixels left of the centre. With an item 62 wide and a picture
      // 32 wide, dx is 15 and becomes 11; a margin of 4 or less is left alone, so this shift
      // cannot make dx negative.
      if (bSelected && dx > 4) dx -= 4;
      pt = POINT{rc.left + dx, rc.top + (rc.bottom - rc.top - pPicture->nHeight) / 2};
    }
    if (!pPicture || !DrawKeptTabItem(hdc, rc, pt, *pPicture, hFill, crBack)) {
      if (hFill) FillRect(hdc, &rc, hFill);
      if (pPicture) pPicture->picture->Draw(hdc, pt);
    }
    if (hMadeBrush) DeleteObject(hMadeBrush);
    if (m_hInstance) zv::ui::NotePictureDraw(hWnd, kPictureTab, uPicture, pPicture != nullptr);
    SetBkColor(hdc, crOld);
    // Drawn after the kept bitmap has been copied, so the focus frame never becomes part of that
    // bitmap.
    if (pItem->itemState & ODS_FOCUS) DrawFocusRect(hdc, &rc);
  } else if (pItem->itemAction & ODA_FOCUS) {
    // A lost focus is handled by repainting the whole window, which removes the old frame without
    // drawing it a second time.
    if (!(pItem->itemState & ODS_FOCUS) && hWnd) {
      InvalidateRect(hWnd, nullptr, TRUE);
      UpdateWindow(hWnd);
    }
  }
  return true;
}

// ---- The device page's 3-D pictures ------------------------------------------------

void CPanelDlg::UpdateMediaSource3D() {
  if (!m_hPanel || !m_hPicturePage || !m_pPanel3D) return;
  m_pPanel3D->UpdateMediaSource3D();
  // The 3-D picture is brought up to date whichever page is showing, so it is right when the user
  // returns to the device page. Only the repaint depends on the current page.
  if (m_nPicturePage == kDevicePage) RepaintPictureTab();
}

void CPanelDlg::UpdatePaperSource3D(INT) {
  if (!m_hPanel || IsUniversal()) return;
  ZV_TRACE_SCOPE("CPanelDlg::UpdatePaperSource3D");
  if (!m_hPicturePage || !m_pPanel3D) return;
  m_pPanel3D->UpdatePaperSource3D();
  if (m_nPicturePage == kDevicePage) RepaintPictureTab();
}

void CPanelDlg::UpdateDestination3D(INT) {
  if (!m_hPanel || IsUniversal()) return;
  ZV_TRACE_SCOPE("CPanelDlg::UpdateDestination3D");
  // The picture of the last update goes (and is no longer shown).
  if (m_pOutput3D) {
    // The 3-D panel still refers to the bitmap owned by m_pOutput3D. It has to let go of it before
    // the owner is destroyed.
    if (m_pPanel3D && m_pPanel3D->ShownPicture() == m_pOutput3D->GetBitmap()) m_pPanel3D->ShowPicture(nullptr, 0);
    m_pOutput3D.reset();
  }
  if (!m_hPicturePage || !m_pPanel3D) return;
  const RECT rcOutput = zv::uifeat::FitOutputPicture(m_rcPictureArea);
  m_pOutput3D = std::make_unique<zv::uifeat::COutput3D>(GetDlgItem(m_hPicturePage, kPictureArea), Main(),
                                                        m_pCtrlCollection, rcOutput);
  m_pOutput3D->Build();
  // The object stays in m_pOutput3D after this call, because the bitmap being shown must live as
  // long as the 3-D panel uses it.
  m_pPanel3D->ShowPicture(m_pOutput3D->GetBitmap(), m_pOutput3D->GetBitmapSize());
  if (m_nPicturePage == kDevicePage) RepaintPictureTab();
}

bool CPanelDlg::PrepareEnvironmentPicture() {
  return m_hPanel && m_pPanel3D && m_pPanel3D->PrepareEnvironmentPicture();
}

// ---- Painting -------------------------------------------------------------------

void CPanelDlg::PaintPdlPicture(const PAINTSTRUCT* pPaint) {
  if (!m_pSetup || !pPaint) return;
  HWND hWnd = PdlWindow();
  if (!hWnd) return;
  // An id of 0 means there is nothing to draw, either because the control is hidden or because the
  // PDL class has no picture.
  if (const UINT uPicture = SettlePdlPicture(hWnd)) {
    const bool bDrawn = DrawPngInDlgItem(hWnd, pPaint, uPicture, kPdlPicture);
    zv::ui::NotePictureDraw(hWnd, kPdlPicture, uPicture, bDrawn);
  }
}

void CPanelDlg::SettleHiddenPdlPicture() {
  // Does what a paint would do apart from the drawing: it may correct bPdlId, hide the control and
  // set whether the picture can be clicked.
  if (!m_pSetup) return;
  if (HWND hWnd = PdlWindow()) (void)SettlePdlPicture(hWnd);
}

// A true result also makes the picture unclickable, so callers need not do that themselves.
// Without a model header the picture is treated as one that can change.
bool CPanelDlg::HideSinglePdlPicture(HWND hWnd) {
  if (!m_pModelHeader || !ModelHeader(m_pModelHeader).Has(model_header::kSinglePdlLayout)) return false;
  HideDlgItem(hWnd, kPdlPicture);
  m_bPdlClickable = 0;
  return true;
}

// Needs a valid m_pSetup, which both callers check. It returns the picture id for the current
// class and hover state: class 2 gives 5251 under the pointer and 5250 otherwise. A class without
// a row leaves m_bPdlClickable as it was.
UINT CPanelDlg::SettlePdlPicture(HWND hWnd) {
  if (HideSinglePdlPicture(hWnd)) return 0;
  if (SetupFlags(m_pSetup) & kPdlClassZeroBit) m_pSetup->bPdlId = 0;
  for (const PdlPicture& p : kPdlPictures) {
    if (p.bClass != m_pSetup->bPdlId) continue;
    m_bPdlClickable = 1;
    return m_bHover ? p.uHighlighted : p.uNormal;
  }
  return 0;
}

// Fails without pdMain or with an empty picture area. On success the input points into m_paper and
// m_paperRecordBytes, so it must be used before LoadPaperSizeRecords replaces them.
bool CPanelDlg::MakeLayoutInput(panel::LayoutInput* pIn) {
  PDMAIN* pMain = Main();
  const INT w = m_rcPictureArea.right - m_rcPictureArea.left;
  const INT h = m_rcPictureArea.bottom - m_rcPictureArea.top;
  if (!pMain || w <= 0 || h <= 0) return false;
  // The records taken by LoadPaperSizeRecords; the choice of the two sizes
  // follows pdMain as it is now.
  const std::vector<BYTE>& records = m_paperRecordBytes;
  const INT nRecords = static_cast<INT>(records.size() / panel::kPaperRecordSize);
  panel::PaperRecords& paper = m_paper;
  // Without a DEVMODE the picture assumes DMPAPER_A4 (9) and, further down, DMORIENT_PORTRAIT (1).
  const SHORT dmPaper = m_pCurrentDevMode ? m_pCurrentDevMode->dmPaperSize : 9;
  panel::LoadPaperRecords(records.empty() ? nullptr : records.data(), nRecords, dmPaper, *pMain, m_pCustomList.get(),
                          &paper);
  panel::LayoutInput& in = *pIn;
  in.pMain = pMain;
  in.dmOrientation = m_pCurrentDevMode ? m_pCurrentDevMode->dmOrientation : 1;
  in.pPaper = &paper;
  in.pRecords = records.empty() ? nullptr : records.data();
  in.nRecordCount = nRecords;
  in.device.pModelHeader = m_pModelHeader;
  in.device.bHaveSetup = m_pSetup != nullptr;
  in.device.wPunchUnitKind = m_pSetup ? m_pSetup->wFinisherType : 0;
  in.nWidth = w;
  in.nHeight = h;
  in.nPdlPictureHeight = m_rcPdlPicture.bottom - m_rcPdlPicture.top;
  in.bPosterMode = m_bPosterMode != 0;
  in.dwPosterTiling = GetPosterTiling();
  return true;
}

// The poster's sample picture sizes only the tiles drawn over it; what the
// picture writes into pdMain does not depend on it.
void CPanelDlg::ApplyLayoutPicture() {
  if (m_nPicturePage != kLayoutPage) return;
  panel::LayoutInput in;
  if (!MakeLayoutInput(&in)) return;
  panel::LayoutPicture pic;
  // Applies the same computation and the same writes as ShowLayoutBmp, so a hidden page leaves
  // pdMain in the state a visible one would.
  if (panel::ComputeLayoutPicture(in, &pic) && panel::ApplyLayoutWrites(pic, Main())) m_bLayoutRewritten = 1;
}

// True means the picture reached the target. On false PaintPicturePage fills the area with the
// background colour, so nothing drawn here is relied upon then.
bool CPanelDlg::ShowLayoutBmp(HDC hdc) {
  if (m_nPicturePage != kLayoutPage || !hdc) return false;
  panel::LayoutInput in;
  if (!MakeLayoutInput(&in)) return false;
  PDMAIN* pMain = Main();
  const INT w = in.nWidth, h = in.nHeight;
  // The poster's sample picture: the colour one on a colour device.
  HBITMAP hPoster = nullptr;
  // Booklet and duplex settings rule out the poster sample even in poster mode, and then no
  // resource is decoded.
  const bool bPosterShown = in.bPosterMode && !(pMain->Booklet.wFlags & 1) && !(pMain->Duplex.wFlags & 3);
  if (bPosterShown) {
    const bool bColour = m_pModelHeader && ModelHeader(m_pModelHeader).IsColorDevice();
    const UINT uPicture = bColour ? kPosterColourPicture : kPosterMonoPicture;
    // The resource module's picture is decoded once from its bytes (again
    // only when they differ).
    CxImage image;
    // Points either at the picture held by m_pictures or at the local image declared above, which
    // therefore has to outlive the use of this pointer.
    const CxImage* pImage = nullptr;
    if (m_hInstance) {
      pImage = m_pictures.Png(m_hInstance, uPicture);
    } else if (HRSRC hRes = FindResourceW(m_hInstance, MAKEINTRESOURCEW(uPicture), u"PNGS")) {
      if (image.LoadResource(hRes, CXIMAGE_FORMAT_PNG, m_hInstance) && image.IsValid()) pImage = &image;
    }
    if (pImage) {
      // This bitmap belongs to the method and is deleted on each of its later ways out. Its
      // measurements go into the input, since the tile sizes are computed from them.
      hPoster = pImage->MakeBitmap(hdc);
      BITMAP bm{};
      if (hPoster && GetObjectW(hPoster, sizeof(bm), &bm) == sizeof(bm)) {
        in.nPosterBitmapWidth = bm.bmWidth;
        in.nPosterBitmapHeight = bm.bmHeight;
      }
    }
  }
  panel::LayoutPicture pic;
  if (!panel::ComputeLayoutPicture(in, &pic)) {
    if (hPoster) DeleteObject(hPoster);
    return false;
  }
  // The computation may settle values in pdMain. The flag tells UpdateDocumentView that a second
  // paint is needed to show them.
  if (panel::ApplyLayoutWrites(pic, pMain)) m_bLayoutRewritten = 1;
  if (pic.mode == panel::LayoutMode::kPoster) {
    // The poster picture goes straight onto the target.
    const POINT origin{m_rcPictureArea.left, m_rcPictureArea.top};
    panel::PaintPosterPicture(hdc, pic, hPoster, origin, w, h, GetDeviceCaps(hdc, LOGPIXELSY));
    if (hPoster) DeleteObject(hPoster);
    return true;
  }
  if (hPoster) DeleteObject(hPoster);
  // The picture paints its own area (the full width, down to the PDL
  // picture) on the background colour: only the rows below it are filled
  // here.
  RECT rcRest{0, 0, w, h};
  // If w is 200 and the picture's own width 160, then 160 + 40 reaches the full width; with a
  // picture height of 150 the fill starts at row 170. A narrower picture leaves top at 0 and the
  // whole bitmap is filled. The clamp keeps the start inside the bitmap.
  if (pic.nAreaWidth + 40 >= w) rcRest.top = std::clamp(pic.nAreaHeight + 20, 0, h);
  HBRUSH hBrush = rcRest.top < rcRest.bottom ? CreateSolidBrush(kBackgroundColour) : nullptr;
  // So every pixel is painted here and the bitmap of the last paint serves
  // again when a new one would be the same; without the brush the rows
  // below stay as a new bitmap has them.
  const bool bAllPainted = hBrush || rcRest.top >= rcRest.bottom;
  if (!bAllPainted || !zv::ui::SameWindowBitmap(m_hLayoutBitmap, m_bLayoutBitmapOfWindow, hdc, w, h)) {
    if (m_hLayoutBitmap) DeleteObject(m_hLayoutBitmap);
    // A new bitmap contains none of the earlier picture, so the record of the last paint must be
    // dropped with the old one.
    m_keptLayoutPaint.bKept = false;
    m_hLayoutBitmap = CreateCompatibleBitmap(hdc, w, h);
    m_bLayoutBitmapOfWindow = WindowFromDC(hdc) != nullptr;
  }
  HDC hMem = m_hLayoutBitmap ? CreateCompatibleDC(hdc) : nullptr;
  if (!hMem) {
    if (hBrush) DeleteObject(hBrush);
    return false;
  }
  HGDIOBJ hOld = SelectObject(hMem, m_hLayoutBitmap);
  // The picture's texts take the menu font (or a size by the resolution).
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof(ncm);
  const bool bMetrics = SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0) != FALSE;
  const INT nDpi = GetDeviceCaps(hMem, LOGPIXELSY);
  KeptLayoutPaint& kept = m_keptLayoutPaint;
  // These are the things the bitmap's contents depend on: filled rows, menu font, resolution and
  // computed picture. If all are equal the bitmap still holds the right pixels and only the copy
  // to the screen remains.
  const bool bSame = kept.bKept && bAllPainted && kept.rcRest == rcRest && kept.bMetrics == bMetrics &&
                     (!bMetrics || std::memcmp(&kept.menuFont, &ncm.lfMenuFont, sizeof(LOGFONTW)) == 0) &&
                     kept.nDpi == nDpi && kept.picture == pic;
  if (hBrush) {
    if (!bSame) FillRect(hMem, &rcRest, hBrush);
    DeleteObject(hBrush);
  }
  if (!bSame) {
    panel::PaintLayoutPicture(hMem, pic);
    // If the brush was missing, some rows were never painted, so this bitmap must not be reused.
    kept.bKept = bAllPainted;
    kept.rcRest = rcRest;
    kept.bMetrics = bMetrics;
    kept.menuFont = bMetrics ? ncm.lfMenuFont : LOGFONTW{};
    kept.nDpi = nDpi;
    // (Copied, not moved: the kept lists keep their room, and a paint
    // gives back what it took.)
    kept.picture = pic;
  }
  const bool bShown = BitBlt(hdc, m_rcPictureArea.left, m_rcPictureArea.top, w, h, hMem, 0, 0, SRCCOPY) != 0;
  // The bitmap outlives this call and can be selected into one DC at a time, so it is taken out
  // before the DC is deleted.
  SelectObject(hMem, hOld);
  DeleteDC(hMem);
  return bShown;
}

void CPanelDlg::PaintDevicePage(HDC hdc) {
  if (m_nPicturePage != kDevicePage || !m_pPanel3D) return;
  if (!m_pPanel3D->PaintDevicePage(hdc)) return;
  // The job-storage mark over the picture.
  if (!m_pSetup && m_pPrinterData) m_pSetup = m_pPrinterData->GetPrinterSetup();
  // Cleared on each paint, so the flag tells whether this paint drew the mark.
  m_bJobStorageMark = 0;
  const bool bStorageFlag = m_pModelHeader && ModelHeader(m_pModelHeader).Has(model_header::kDiskStorage);
  // The drawing stands last in the condition. It therefore happens only when the model, the
  // setup's bit 1 and pdMain all call for the mark, and the flag is set only if the drawing
  // succeeded.
  if (HasJobStorageDevice() && bStorageFlag && m_pSetup && (m_pSetup->dwOptionFlags & (1u << 1)) && IsJobStorageOn(Main()) &&
      DrawBitmapInDlgItem(m_hPicturePage, hdc, kJobStorageBitmap, kJobStorageMark))
    m_bJobStorageMark = 1;
  m_bDevicePagePainted = 1;
}

// Reads three words of pdMain by byte offset; one set bit among the three is enough. The offsets
// depend on the layout of PDMAIN and must follow it.
bool CPanelDlg::IsJobStorageOn(const PDMAIN* pMain) {
  if (!pMain) return false;
  DWORD dwMode = 0, dwSwitch = 0, dwSwitch2 = 0;
  const BYTE* p = reinterpret_cast<const BYTE*>(pMain);
  std::memcpy(&dwMode, p + 240, 4);
  std::memcpy(&dwSwitch, p + 252, 4);
  std::memcpy(&dwSwitch2, p + 256, 4);
  return (dwMode & (1u << 20)) || (dwSwitch & (1u << 30)) || (dwSwitch2 & (1u << 30));
}

// The mark is drawn by the device page's own paint, into the paint's own
// device context: a context kept from an earlier paint is no longer valid
// once that paint ended, and the repaint below covers the picture area
// (and the mark's control) anyway.
void CPanelDlg::UpdateJobStorageIcon() {
  if (!m_hPicturePage || !IsWindow(m_hPicturePage) || !m_bDevicePagePainted) return;
  InvalidatePictureArea(FALSE);
  UpdateWindow(m_hPicturePage);
}

void CPanelDlg::PaintImagePage(const PAINTSTRUCT* pPaint) {
  if (m_nPicturePage != kImagePage || !m_hPicturePage) return;
  // The colour sample, made on the first paint (again when the page window
  // was made anew).
  if (!m_pColourPreview || m_pColourPreview->Window() != m_hPicturePage) {
    // The sample is tied to the window it was made for, which is why the condition above compares
    // windows. If the allocation fails, the PDL picture is left out of this paint too.
    m_pColourPreview.reset(new (std::nothrow) CColorPreview(m_pCtrlCollection, m_hPicturePage));
    if (!m_pColourPreview) {
      DebugPrint("CPanelDlg::PaintImagePage: no colour preview\n");
      return;
    }
  }
  // The bottom margin grows by the height of the PDL picture, so the sample ends above it: a
  // picture 40 pixels high gives 51. Without that control the margin is 11, as on the other sides.
  INT nBottom = kColourSampleInset;
  RECT rcPdl{};
  if (GetDlgItemClientRect(m_hPicturePage, kPdlPicture, &rcPdl)) nBottom += rcPdl.bottom - rcPdl.top;
  const INT insets[4] = {kColourSampleInset, kColourSampleInset, kColourSampleInset, nBottom};
  const COLORREF crBack = kBackgroundColour;
  m_pColourPreview->Draw(pPaint, kColourSampleCtrl, insets, &crBack, true);
  PaintPdlPicture(pPaint);
}

// The single paint path of the picture page. The background is laid first and the pictures over
// it, with the PDL picture last, because it lies inside the area the others fill.
void CPanelDlg::PaintPicturePage() {
  PAINTSTRUCT ps{};
  HDC hdc = BeginPaint(m_hPicturePage, &ps);
  if (hdc) {
    // Every picture page lies on the background colour; the layout picture
    // covers the whole area when it is drawn.
    const bool bCovered = m_nPicturePage == kLayoutPage && ShowLayoutBmp(hdc);
    if (!bCovered) {
      if (HBRUSH hBrush = CreateSolidBrush(kBackgroundColour)) {
        FillRect(hdc, &m_rcPictureArea, hBrush);
        DeleteObject(hBrush);
      }
    }
    if (m_nPicturePage == kLayoutPage) {
      PaintPdlPicture(&ps);
    } else if (m_nPicturePage == kDevicePage) {
      PaintDevicePage(hdc);
      PaintPdlPicture(&ps);
    } else if (m_nPicturePage == kImagePage) {
      PaintImagePage(&ps);
    }
  }
  EndPaint(m_hPicturePage, &ps);
}

void CPanelDlg::InvalidatePdlPicture(HWND hWnd) {
  if (!hWnd) return;
  // m_rcPdlPicture is in the client coordinates of the window that holds the picture, so pass the
  // page on the full templates and the panel itself on the small ones.
  InvalidateRect(hWnd, &m_rcPdlPicture, TRUE);
  UpdateWindow(hWnd);
}

// ---- Commands and notifications ---------------------------------------------------

void CPanelDlg::NotifyActivePage(INT nCtrlId, INT nCode, LPARAM lParam) {
  // Names the panel as the sender and the control as the source, so the page can tell what caused
  // the message. Unlike LeaveActivePage it ignores the answer, so a page cannot stop the change
  // here.
  CApiUIManager* pManager = GetUIManager();
  HWND hActive = pManager ? pManager->GetActivePageWindow() : nullptr;
  if (!hActive) return;
  PSHNOTIFY notify{};
  notify.hdr.hwndFrom = m_hPanel;
  notify.hdr.idFrom = static_cast<UINT_PTR>(nCtrlId);
  notify.hdr.code = static_cast<UINT>(nCode);
  notify.lParam = lParam;
  SendMessageW(hActive, WM_NOTIFY, static_cast<WPARAM>(nCtrlId), reinterpret_cast<LPARAM>(&notify));
}

INT CPanelDlg::OnCommand(HWND, WPARAM wCommand) {
  switch (LOWORD(wCommand)) {
    case IDOK:
    case IDCANCEL:
      if (m_hPanel) DestroyWindow(m_hPanel);
      return 1;
    case kPdlPicture:
      if (m_bPdlClickable && m_bWritePermission && IsLocalPrinter()) {
        // The highlight is taken off before the modal dialog opens, so a paint during the dialog
        // uses the normal picture.
        m_bHover = 0;
        OpenPdlSettings();
      }
      return 0;
    case kProfileButton:
      OnProfileButton();
      return 1;
    case kSaveAsProfileButton:
      OnSaveAsProfileButton();
      return 1;
    case kPreviewToggle: {
      m_bPreviewToggle = m_bPreviewToggle ? 0 : 1;
      // pdMain must have the new choice before the page is notified, because the page works with
      // it when it is left and activated again.
      if (PDMAIN* pMain = Main()) pMain->bPreview = m_bPreviewToggle;
      NotifyActivePage(kPreviewToggle, kKillActive, 0);
      NotifyActivePage(kPreviewToggle, kSetActive, kSetActive);
      // Activating the page may move the focus there; it goes back to the toggle so keyboard use
      // can continue.
      if (HWND h = GetDlgItem(m_hPanel, kPreviewToggle)) SetFocus(h);
      return 1;
    }
    default:
      return 0;
  }
}

bool CPanelDlg::OnNotify(HWND, const NMHDR* pHeader) {
  if (!m_pCtrlCollection) DebugPrint("OnNotify:: m_pCtrlCollection =NULL \n");
  if (!pHeader) return true;
  if (pHeader->idFrom == static_cast<UINT_PTR>(kSettingsList)) {
    const UINT code = pHeader->code;
    // Other codes from the list are dropped here and do not reach the settings list object.
    if (m_pSettingsList && (code == static_cast<UINT>(LVN_GETDISPINFOW) || code == static_cast<UINT>(NM_CLICK) ||
                            code == static_cast<UINT>(NM_DBLCLK) || code == static_cast<UINT>(NM_RETURN)))
      m_pSettingsList->OnNotify(pHeader);
  } else if (pHeader->idFrom == static_cast<UINT_PTR>(kPictureTab)) {
    OnPictureTabNotify(m_hPanel, pHeader);
  }
  return true;
}

void CPanelDlg::UpdatePreviewToggle(PDMAIN* pMain) {
  if (!pMain) return;
  HWND hDlg = m_hPanel;
  // The lock overrides the user's choice: the preview is switched off in pdMain and in the panel's
  // copy, even when no window exists.
  if (pMain->Duplex.wFlags & kDuplexLockBit) {
    pMain->bPreview = 0;
    m_bPreviewToggle = 0;
    if (hDlg) {
      CheckDlgButton(hDlg, kPreviewToggle, BST_UNCHECKED);
      DisableDlgItem(hDlg, kPreviewToggle);
    }
    return;
  }
  if (m_pSetup && m_pSetup->bPdlId == kNoTogglePdl) return;
  // The button may have been disabled by an earlier lock, so it is enabled again, provided the
  // user may write at all.
  if (hDlg && m_bWritePermission) EnableDlgItem(hDlg, kPreviewToggle);
  m_bPreviewToggle = pMain->bPreview ? 1 : 0;
  if (hDlg) CheckDlgButton(hDlg, kPreviewToggle, m_bPreviewToggle ? BST_CHECKED : BST_UNCHECKED);
}

void CPanelDlg::OpenPdlSettings() {
  HWND hOwner = PdlWindow();
  if (!hOwner) return;
  // The active page stores its values before the dialog opens, so that the dialog starts from
  // current settings. The matching activation follows after it closes.
  NotifyActivePage(kPdlPicture, kKillActive, kKillActive);
  CApiPrinterData* pd = GetPrinterData();
  if (m_bApplicationHost && pd && m_pSetup) {
    const PRINTER_SETUP* pLoaded = pd->GetLoadedPrinterSetup();
    // In an application, bit 2 of the options is cleared unless the loaded setup has PDL class 3.
    // This precedes DoModal, so the dialog already sees the result.
    if (pLoaded && pLoaded->bPdlId != 3) m_pSetup->wTpdlOptions &= static_cast<WORD>(~(1u << 2));
  }
  {
    PDLSettingDlg dialog;
    // Whatever the dialog returns, the steps after it run; the result is only logged.
    const INT_PTR nResult = dialog.DoModal(hOwner, Main(), m_pCtrlCollection);
    DebugPrint("CPanelDlg::OpenPdlSettings: PDL settings %d\n", static_cast<int>(nResult));
  }
  // A single-PDL model cannot have changed its picture, so the immediate repaint of the area is
  // left out.
  if (!m_pModelHeader || !ModelHeader(m_pModelHeader).Has(model_header::kSinglePdlLayout)) {
    InvalidateRect(hOwner, &m_rcPictureArea, TRUE);
    UpdateWindow(hOwner);
  }
  NotifyActivePage(kPdlPicture, kSetActive, kSetActive);
  if (pd) pd->SavePrinterSetupPDLToPrivateData();
  // Applies to the small templates, where the picture sits on the panel itself and its rectangle
  // is not the picture area.
  if (hOwner == m_hPanel) InvalidatePdlPicture(m_hPanel);
  UpdateJobStorageIcon();
}

void CPanelDlg::OnPdlPictureClick(POINT ptScreen) {
  HWND hWnd = PdlWindow();
  if (!hWnd) return;
  POINT pt = ptScreen;
  ScreenToClient(hWnd, &pt);
  if (IsPointInItem(hWnd, pt, kPdlPicture) && m_bWritePermission && m_bPdlClickable) {
    m_bHover = 0;
    OpenPdlSettings();
  }
}

// ---- Window procedures ------------------------------------------------------------

INT_PTR CPanelDlg::PanelDlgProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  CPanelDlg* self = PanelOf(hWnd);
  // The object is not attached yet during creation, and Create runs the initialisation itself, so
  // WM_INITDIALOG is left unhandled here.
  if (!self || uMsg == WM_INITDIALOG) return FALSE;
  switch (uMsg) {
    case WM_COMMAND:
      self->OnCommand(hWnd, wParam);
      return TRUE;
    case WM_NOTIFY:
      DebugPrint("WM_NOTIFY 1 \n");
      self->OnNotify(hWnd, reinterpret_cast<const NMHDR*>(lParam));
      DebugPrint("WM_NOTIFY 2 \n");
      return TRUE;
    case WM_DRAWITEM:
      self->DrawPictureTabItem(hWnd, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_PAINT: {
      // On the full templates the pictures lie on the child page, which paints itself, so the
      // default handling is enough for the panel.
      if (!IsSmallTemplate(self->m_uTemplateId)) return FALSE;
      PAINTSTRUCT ps{};
      if (BeginPaint(hWnd, &ps)) self->PaintPdlPicture(&ps);
      EndPaint(hWnd, &ps);
      return TRUE;
    }
    case WM_MOUSEMOVE:
      // PdlPictureWndProc turns the highlight on; the panel turns it off here, as soon as the
      // pointer moves over the panel outside the picture.
      if (IsSmallTemplate(self->m_uTemplateId) && self->m_bHover) {
        // Mouse coordinates are signed. Without the cast to SHORT, -1 would be read as 65535.
        POINT pt{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
        if (!IsPointInItem(hWnd, pt, kPdlPicture)) {
          self->m_bHover = 0;
          self->InvalidatePdlPicture(hWnd);
        }
      }
      return FALSE;
    case WM_HELP:
      self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kPanelHelp);
      return TRUE;
    case WM_CONTEXTMENU:
      self->OnContextHelp(wParam, kPanelHelp);
      return TRUE;
    case WM_DESTROY:
      DebugPrint("WM_DESTROY 1 \n");
      DebugPrint("WM_DESTROY 2 \n");
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR CPanelDlg::PanelPageDlgProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  CPanelDlg* self = PanelOf(hWnd);
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_PAINT:
      self->PaintPicturePage();
      return TRUE;
    case WM_SHOWWINDOW:
      // When the page appears, the focus goes to the panel's OK button if there is one. TRUE in
      // lParam says that wParam is a control handle and not a direction.
      if (wParam && self->m_hPanel)
        if (HWND hOk = GetDlgItem(self->m_hPanel, IDOK))
          SendMessageW(self->m_hPanel, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hOk), TRUE);
      return FALSE;
    default:
      return FALSE;
  }
}

// The messages belong to the larger picture area, so each one is tested against the PDL picture by
// the current cursor position. True means *pResult is the final answer; false lets the original
// procedure continue.
bool CPanelDlg::OnPictureAreaMessage(HWND hCtrl, UINT uMsg, LRESULT* pResult) {
  HWND hPage = GetParent(hCtrl);
  POINT pt{};
  GetCursorPos(&pt);
  const POINT ptScreen = pt;
  ScreenToClient(hPage, &pt);
  const bool bOver = IsPointInItem(hPage, pt, kPdlPicture);
  switch (uMsg) {
    case WM_SETCURSOR:
      if (bOver && m_bWritePermission && m_bPdlClickable) {
        // Repaints only when the hover state changes. WM_SETCURSOR arrives with every movement of
        // the pointer, and a repaint each time would flicker.
        if (!m_bHover) {
          m_bHover = 1;
          InvalidatePdlPicture(hPage);
        }
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        *pResult = TRUE;
        return true;
      }
      if (m_bHover) {
        m_bHover = 0;
        InvalidatePdlPicture(hPage);
      }
      return false;
    case WM_HELP: {
      HELPINFO info{};
      info.cbSize = sizeof(info);
      info.iContextType = HELPINFO_WINDOW;
      info.iCtrlId = kPdlPicture;
      info.hItemHandle = hCtrl;
      info.MousePos = ptScreen;
      // Over a clickable PDL picture the help is for that picture, and elsewhere it is for the
      // page as a whole.
      OnHelp(&info, (bOver && m_bPdlClickable) ? static_cast<DWORD>(kPdlPicture) : kPicturePageTemplate);
      *pResult = TRUE;
      return true;
    }
    case WM_LBUTTONDOWN:
      if (bOver && m_bWritePermission && m_bPdlClickable) {
        OnPdlPictureClick(ptScreen);
        *pResult = TRUE;
        return true;
      }
      return false;
    default:
      return false;
  }
}

LRESULT CPanelDlg::PictureAreaWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // After the destructor has cleared the page's slot no object is found, and the control behaves
  // as it did before it was subclassed.
  if (CPanelDlg* self = PanelOf(GetParent(hWnd))) {
    LRESULT result = 0;
    if (self->OnPictureAreaMessage(hWnd, uMsg, &result)) return result;
  }
  return s_pfnPictureProc ? CallWindowProcW(s_pfnPictureProc, hWnd, uMsg, wParam, lParam)
                          : DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

// The small templates' counterpart to PictureAreaWndProc. Here the PDL picture itself is
// subclassed, so the pointer is known to be over it and no hit test is needed; clicks arrive at
// the panel as WM_COMMAND.
LRESULT CPanelDlg::PdlPictureWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  CPanelDlg* self = PanelOf(GetParent(hWnd));
  if (self && uMsg == WM_SETCURSOR && self->m_bWritePermission) {
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
    if (!self->m_bHover) {
      self->m_bHover = 1;
      self->InvalidatePdlPicture(self->m_hPanel);
    }
    // TRUE ends the cursor handling; otherwise the previous procedure could set its own cursor
    // over the hand.
    return TRUE;
  }
  return s_pfnPictureProc ? CallWindowProcW(s_pfnPictureProc, hWnd, uMsg, wParam, lParam)
                          : DefWindowProcW(hWnd, uMsg, wParam, lParam);
}
