// The envelope-mode prompt with the 3-D device picture.
#include "ui/device_image_dlg.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "framework/debug.h"
#include "framework/model_header_words.h"
#include "framework/module_mgr.h"
#include "framework/printer_common_data.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/dialog_text.h"
#include "framework/ui/ui_language.h"
#include "framework/view3d_api.h"
#include "platform/loader.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/wingdi_print.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/wingdi_raster.h"
#include "platform/wingdi_text.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_metrics.h"

namespace zv::ui {

// Asks the user to confirm an envelope print and shows beside the text a picture of the printer,
// rendered by a 3-D library loaded at run time. Run picks a dialog template and opens a modal
// dialog, whose procedure finds its object through one file-wide pointer. On initialisation the
// texts are set, the library is loaded and its entry points go into this table of function
// pointers, then the scene is set up and rendered once into a memory bitmap. Painting only copies
// that bitmap, or draws two lines of text when the 3-D view is off.
struct CDeviceImageDlg::Drawer {
  using PfnCheckDisplayDriver = view3d::PfnCheckDisplayDriver;
  using PfnCreate = view3d::PfnCreate;
  using PfnSetPicture = view3d::PfnSetPicture;
  using PfnSetHighlight = view3d::PfnSetHighlight;
  using PfnSetColor = view3d::PfnSetColor;
  using PfnSetOption = view3d::PfnSetOption;
  using PfnShowLeftSide = view3d::PfnShowLeftSide;
  using PfnSetDistance = view3d::PfnSetDistance;
  using PfnGetBitmapStream = view3d::PfnGetBitmapStream;
  using PfnCreateBmp = view3d::PfnCreateBmp;
  using PfnSetDataPath = view3d::PfnSetDataPath;
  using PfnSetAlert = view3d::PfnSetAlert;
  using PfnSetId = view3d::PfnSetId;
  using PfnGetId = view3d::PfnGetId;
  using PfnSetMotionIDS = view3d::PfnSetMotionIDS;

  PfnCheckDisplayDriver CheckDisplayDriver = nullptr;
  PfnCreate Create = nullptr;
  PfnSetPicture SetPicture = nullptr;
  PfnSetHighlight SetHighlight = nullptr;
  PfnSetColor SetColor = nullptr;
  PfnSetOption SetOption = nullptr;
  PfnShowLeftSide ShowLeftSide = nullptr;
  PfnSetDistance SetDistance = nullptr;
  PfnGetBitmapStream GetBitmapStream = nullptr;
  PfnCreateBmp CreateBmp = nullptr;
  PfnSetDataPath SetDataPath = nullptr;
  PfnSetAlert SetAlert = nullptr;
  PfnSetId SetMotionID = nullptr;
  PfnSetMotionIDS SetMotionIDS = nullptr;
  PfnSetId SetCameraID = nullptr;
  PfnGetId GetMotionID = nullptr;
  PfnGetId GetCameraID = nullptr;
};

namespace {

// Non-owning. DialogProc is static and gets no object from DialogBoxParamW, so this pointer is its
// sole way to the members. It names the object last constructed or last run.
CDeviceImageDlg* g_pCurrentImageDlg = nullptr;

constexpr char kSharedFilesKey[] = "SOFTWARE\\Morvade Quel\\Shared Files";

// A 32-bit value of the shared-files key; a value of another size counts
// as absent.
bool ReadSharedDword(const char* pszName, DWORD* pdwValue) {
  // Eight bytes leave room for a value longer than a DWORD, so that its size comes back in cb and
  // it can be turned down. An 8-byte value, for example, gives cb = 8 and returns false with
  // *pdwValue untouched.
  BYTE buffer[8] = {};
  DWORD cb = sizeof(buffer);
  if (!ReadHKLMValueA(kSharedFilesKey, pszName, buffer, &cb) || cb != 4) return false;
  std::memcpy(pdwValue, buffer, 4);
  return true;
}

// Language codes that get template 163 on Vista and later; TemplateFor is the sole user.
bool IsSegoeLanguage(DWORD dwCode) {
  switch (dwCode) {
    case 7: case 9: case 10: case 12: case 16: case 19: case 22: return true;
    default: return false;
  }
}

// One inclusive range of model families with its viewing distance and whether the left side is
// shown. A single family has wFrom equal to wTo.
struct DistanceRow {
  WORD wFrom, wTo;
  float fDistance;
  bool bLeftSide;
};
// Rows are grouped by distance, not by family. The ranges do not overlap, so their order does not
// matter; keep it that way when adding a row, since the first match wins. Family 8 has no row
// here.
constexpr DistanceRow kClass1[] = {
    {23, 23, 1.2f, false},  {25, 25, 1.2f, false},  {27, 27, 1.2f, false},  {31, 32, 1.2f, false},
    {36, 37, 1.2f, false},  {40, 40, 1.2f, false},  {6, 7, 1.25f, false},   {2, 2, 1.4f, false},
    {9, 9, 1.4f, false},    {10, 12, 1.5f, false},  {14, 14, 1.5f, false},  {16, 16, 1.5f, true},
    {17, 17, 1.5f, false},  {19, 19, 1.5f, false},  {24, 24, 1.5f, false},  {26, 26, 1.5f, false},
    {30, 30, 1.5f, false},  {38, 39, 1.5f, false},  {42, 45, 1.5f, false},  {1, 1, 1.6f, false},
    {3, 4, 1.6f, false},    {33, 35, 1.6f, false},  {21, 22, 2.0f, false},  {47, 100, 2.0f, false},
    {29, 29, 2.5f, false},  {41, 41, 2.5f, false},  {5, 5, 2.6f, false},    {13, 13, 2.6f, false},
    {15, 15, 2.6f, false},  {20, 20, 2.6f, false},  {28, 28, 2.6f, false},  {46, 46, 2.6f, false},
    {18, 18, 2.8f, false},
};
constexpr DistanceRow kClass2[] = {
    {68, 70, 1.2f, false},  {83, 83, 1.2f, false},  {86, 87, 1.2f, false},  {75, 76, 1.35f, false},
    {18, 18, 1.5f, false},  {21, 21, 1.5f, false},  {29, 29, 1.5f, false},  {40, 41, 1.5f, false},
    {45, 50, 1.5f, false},  {61, 63, 1.5f, false},  {71, 74, 1.5f, false},  {81, 82, 1.5f, false},
    {84, 85, 1.5f, false},  {66, 67, 1.6f, false},  {77, 78, 1.6f, false},  {8, 8, 1.75f, true},
    {6, 7, 2.0f, true},     {19, 19, 2.0f, false},  {23, 24, 2.0f, false},  {30, 31, 2.0f, false},
    {33, 33, 2.0f, false},  {52, 52, 2.0f, false},  {57, 58, 2.0f, false},  {88, 90, 2.0f, false},
    {98, 100, 2.0f, false}, {9, 9, 2.3f, false},    {15, 15, 2.3f, false},  {3, 3, 2.4f, false},
    {4, 4, 2.5f, false},    {10, 10, 2.5f, false},  {17, 17, 2.5f, false},  {22, 22, 2.5f, false},
    {25, 28, 2.5f, false},  {34, 38, 2.5f, false},  {51, 51, 2.5f, false},  {59, 60, 2.5f, false},
    {64, 65, 2.5f, false},  {91, 91, 2.5f, false},  {96, 97, 2.5f, false},  {16, 16, 2.8f, false},
    {13, 14, 2.9f, false},  {39, 39, 3.0f, false},  {42, 44, 3.0f, false},  {53, 56, 3.0f, false},
    {79, 80, 3.0f, false},  {92, 95, 3.0f, false},  {20, 20, 3.2f, false},  {32, 32, 3.2f, false},
};
constexpr DistanceRow kClass3[] = {
    {30, 31, 1.5f, false}, {42, 43, 1.5f, false}, {55, 55, 1.5f, false}, {81, 83, 1.5f, false},
    {32, 33, 2.5f, false}, {47, 47, 2.5f, false}, {79, 79, 2.5f, false}, {34, 36, 3.0f, false},
    {51, 52, 3.0f, false}, {54, 54, 3.0f, false}, {58, 59, 3.0f, false}, {61, 65, 3.0f, false},
};

// Linear search over both ends of each range. In the class 2 table, family 7 falls in {6, 7} and
// gives 2.0 with the left side set.
template <size_t N>
float FindDistance(const DistanceRow (&rows)[N], DWORD dwFamily, bool* pbLeft) {
  for (const DistanceRow& r : rows)
    if (dwFamily >= r.wFrom && dwFamily <= r.wTo) {
      *pbLeft = r.bLeftSide;
      return r.fDistance;
    }
  // Zero means "no row"; no table entry uses it as a distance. *pbLeft keeps the caller's value
  // here.
  return 0.0f;
}

}  // namespace

CDeviceImageDlg::CDeviceImageDlg() {
  // The code page in which wide paths and names are turned into 8-bit text for LoadLibraryA and
  // the drawer.
  m_uCodePage = NarrowingCodePage(GetACP());
  g_pCurrentImageDlg = this;
}

CDeviceImageDlg::~CDeviceImageDlg() {
  // Drawer holds plain function addresses, so its later destruction with the other members calls
  // nothing in the freed library.
  if (m_hDrawer) FreeLibrary(m_hDrawer);
  m_hDrawer = nullptr;
  m_pPicture.reset();
  m_pCommon.reset();
  // Cleared only when it still points here, so destroying one object does not cut off another that
  // has taken the pointer over.
  if (g_pCurrentImageDlg == this) g_pCurrentImageDlg = nullptr;
}

CDeviceImageDlg* CDeviceImageDlg::Current() { return g_pCurrentImageDlg; }

// Blocks until the dialog closes and returns the EndDialog value: 1 for OK, 2 for Cancel;
// DialogBoxParamW gives 0 or -1 when it cannot open the dialog. The pointers taken from pData are
// borrowed and have to outlive the call. A null pData is accepted: the texts are then empty and no
// 3-D view is loaded.
INT_PTR CDeviceImageDlg::Run(HWND hOwner, HINSTANCE hResources, CPrinterData* pData) {
  m_hOwner = hOwner;
  m_hResources = hResources;
  m_pData = pData;
  m_pSetup = pData ? pData->GetPrinterSetup() : nullptr;
  m_pDevMode = pData ? pData->GetDevModeW() : nullptr;
  // Set again although the constructor did so, because another object may have been constructed
  // since.
  g_pCurrentImageDlg = this;
  const INT nTemplate = SelectTemplate();
  return DialogBoxParamW(m_hResources, MAKEINTRESOURCEW(nTemplate), m_hOwner, &CDeviceImageDlg::DialogProc, 0);
}

// A language the user has chosen goes before the one in the printer data; with neither, the code
// is 9.
WORD CDeviceImageDlg::EffectiveLanguage() {
  if (m_pSetup && m_pSetup->bUserSetChange) return static_cast<WORD>(m_pSetup->dwUserLangID & 0xFFFFu);
  return m_pData ? m_pData->GetLanguageId() : 9;
}

// Codes 1, 13, 17, 18, 192 and 193 have a fixed template. The Windows version matters just for the
// IsSegoeLanguage codes: code 9 gives 163 on Vista or later and 161 before it.
INT CDeviceImageDlg::TemplateFor(DWORD dwCode, bool bVista) {
  switch (dwCode) {
    case 1: case 13: return 164;
    case 17: return 162;
    case 18: case 192: case 193: return 161;
    default: return bVista && IsSegoeLanguage(dwCode) ? 163 : 161;
  }
}

INT CDeviceImageDlg::SelectTemplate() {
  // The low byte drops the sublanguage, so 0x0409 and 0x0809 both become 9.
  m_dwLanguageCode = EffectiveLanguage() & 0xFFu;
  return TemplateFor(m_dwLanguageCode, IsWinVistaOrLater());
}

INT_PTR CDeviceImageDlg::DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM) {
  CDeviceImageDlg* p = g_pCurrentImageDlg;
  if (!p) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      p->OnInitDialog(hDlg);
      // FALSE tells the dialog manager not to set the keyboard focus itself.
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) EndDialog(hDlg, 1);
      // Esc and the title bar's close button also arrive as IDCANCEL, so they end the dialog with
      // 2 as well.
      if (LOWORD(wParam) == IDCANCEL) EndDialog(hDlg, 2);
      return FALSE;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC hdc = BeginPaint(hDlg, &ps);
      if (hdc) p->OnPaint(hdc, ps.rcPaint);
      // BeginPaint and EndPaint run even when there is no device context to draw on: they validate
      // the update region, and without that Windows would keep sending WM_PAINT.
      EndPaint(hDlg, &ps);
      return TRUE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU:
      // TRUE marks the message as handled, so the default processing of help and context menu
      // requests does not run.
      return TRUE;
    default:
      return FALSE;
  }
}

void CDeviceImageDlg::SetDialogTexts() {
  auto load = [&](UINT uId, LPWSTR psz, UINT cch) {
    // The buffer is shared by the loop below and starts uninitialised. Emptying it first means
    // that a control gets empty text, not stack contents, when there is no printer data.
    psz[0] = u'\0';
    if (m_pData) m_pData->GetString(uId, psz, cch, nullptr, 0);
  };
  WCHAR sz[512];
  const struct {
    INT nId;
    UINT uText;
  } items[] = {{kLabelId, 8910}, {kMessageId, 8911}, {IDOK, 915}, {IDCANCEL, 916}};
  for (const auto& i : items) {
    load(i.uText, sz, 512);
    SetDlgItemTextW(m_hDlg, i.nId, sz);
  }
  // Only stored here; OnInitDialog puts it in the title bar.
  load(8912, m_szCaption, 260);
}

// Makes room for longer message texts. The dialog and the message grow by the same n and both
// buttons move down by n, so the gap between message and buttons stays as designed. Other
// languages keep the template's layout.
void CDeviceImageDlg::AdjustPromptForLanguage() {
  INT n = 0;
  switch (EffectiveLanguage() & 0xFF) {
    case 10: case 12: n = 30; break;
    case 8: case 25: n = 40; break;
    default: return;
  }
  ResizeWindowBy(m_hDlg, 0, n);
  MoveDlgItemBy(m_hDlg, IDOK, 0, n);
  MoveDlgItemBy(m_hDlg, IDCANCEL, 0, n);
  ResizeDlgItemBy(m_hDlg, kMessageId, 0, n);
}

void CDeviceImageDlg::OnInitDialog(HWND hDlg) {
  // Has to come first: the methods called below reach the window through m_hDlg.
  m_hDlg = hDlg;
  SetDialogTexts();
  const ModelHeaderWords words(m_pData ? m_pData->GetModelHeader() : nullptr);
  const DWORD dwModel = words.ModelNumber(), dwClass = words.DeviceClass();
  UINT uMessage = 8911;
  // Model-specific prompt texts, replacing the 8911 that SetDialogTexts put in. Model 41 of class
  // 2 gets 8916, while model 41 of class 1 keeps 8911. SetMotionOrAlert tests many of the same
  // models to choose the matching animation or alert, so a new model usually concerns both places.
  if (dwModel == 37 || dwModel == 38 || ((dwModel == 41 || dwModel == 49) && dwClass == 2)) uMessage = 8916;
  if ((dwModel == 44 && dwClass == 1) || ((dwModel == 62 || dwModel == 63) && dwClass == 2)) uMessage = 8917;
  WCHAR sz[512] = {};
  if (m_pData) m_pData->GetString(uMessage, sz, 512, nullptr, 0);
  SetDlgItemTextW(hDlg, kMessageId, sz);
  GetDlgItemClientRect(hDlg, kPictureId, &m_rcPicture);
  SetWindowTextW(hDlg, m_szCaption);
  ShowWindow(hDlg, SW_SHOW);
  SetForegroundWindow(hDlg);
  AdjustPromptForLanguage();
  // Comes last because it needs the window handle and the picture control; the dialog has already
  // been shown by then.
  LoadDeviceView();
}

// Loads the drawer library and, if the settings allow, builds the view. Without a module manager
// it stops early, which also covers a null m_pData; the later steps therefore use m_pData without
// testing it.
void CDeviceImageDlg::LoadDeviceView() {
  m_dwViewMode = 1;
  const LPCWSTR pszFolder = m_pData ? m_pData->GetDriverDirectory() : nullptr;
  m_szDriverFolder[0] = '\0';
  if (pszFolder) CopyString(m_szDriverFolder, sizeof(m_szDriverFolder), pszFolder, m_uCodePage, false);
  CModuleMgr* pMgr = m_pData ? m_pData->GetModuleMgr() : nullptr;
  if (!pMgr) return;
  char szName[261] = {};
  // An empty name keeps the folder path alone from being passed to LoadLibraryA.
  if (!pMgr->GetDLLNameFromEnvRegistry(GetRX3DDllPattern(), szName, 261)) szName[0] = '\0';
  // No separator is added, so the driver directory has to end with one.
  std::string path = std::string(m_szDriverFolder) + szName;
  // Loaded at most once per object and kept until the destructor, since the bound entry points lie
  // inside it.
  if (szName[0] && !m_hDrawer) m_hDrawer = LoadLibraryA(path.c_str());
  // The driver's name in 8-bit text for the "Universal" test.
  char szDriver[260] = {};
  if (const LPCWSTR pszDriver = m_pData->GetDriverName()) CopyString(szDriver, sizeof(szDriver), pszDriver, m_uCodePage, false);
  // A driver with "Universal" in its name gets the text instead of the picture, even if the
  // library did load.
  if (!m_hDrawer || std::strstr(szDriver, "Universal")) {
    m_b3D = false;
    return;
  }
  ReadViewSettings();
  if (m_b3D) CreateDeviceView();
}

// Show3D, when present, decides alone: 0 turns the view off, any other value becomes the view
// mode, and Disable3D is not read. Without Show3D the mode is 1, and only a Disable3D of exactly 1
// turns the view off.
void CDeviceImageDlg::ReadViewSettings() {
  DWORD dwShow = 0;
  if (ReadSharedDword("Show3D", &dwShow)) {
    // Stored before BindDrawer runs, because that method reads the mode.
    m_dwViewMode = dwShow;
    m_b3D = dwShow != 0 && BindDrawer();
    return;
  }
  m_dwViewMode = 1;
  DWORD dwDisable = 0;
  if (ReadSharedDword("Disable3D", &dwDisable) && dwDisable == 1) {
    m_b3D = false;
    return;
  }
  m_b3D = BindDrawer();
}

// Fills a fresh table and hands it to m_pDrawer only when complete. It also caches the class,
// family and header bit that the distance and highlight lookups use later.
bool CDeviceImageDlg::BindDrawer() {
  const ModelHeaderWords words(m_pData ? m_pData->GetModelHeader() : nullptr);
  m_dwDeviceClass = words.DeviceClass();
  m_dwModelFamily = words.Family();
  m_bHeaderBit17 = words.Has(model_header::kModelVariant);
  auto d = std::make_unique<Drawer>();
  auto bind = [&](auto& pfn, const char* pszName) {
    // decltype(pfn) is a reference type, and the cast needs the plain pointer type beneath it.
    pfn = reinterpret_cast<std::remove_reference_t<decltype(pfn)>>(GetProcAddress(m_hDrawer, pszName));
    return pfn != nullptr;
  };
  // The one optional entry point: its result is ignored. The others are joined with &&, so the
  // first missing name ends the binding and the half-filled table is dropped.
  bind(d->CheckDisplayDriver, "RX3Da_CheckDisplayDriver");
  const bool bAll = bind(d->Create, "RX3Da_Create") && bind(d->SetPicture, "RX3Da_SetPicture") &&
                    bind(d->SetHighlight, "RX3Da_SetHighlight") && bind(d->SetColor, "RX3Da_SetColor") &&
                    bind(d->SetOption, "RX3Da_SetOption") && bind(d->ShowLeftSide, "RX3Da_ShowLeftSide") &&
                    bind(d->SetDistance, "RX3Da_SetDistance") && bind(d->GetBitmapStream, "RX3Da_GetBitmapStream") &&
                    bind(d->CreateBmp, "RX3Da_CreateBmp") && bind(d->SetDataPath, "RX3Da_SetDataPath") &&
                    bind(d->SetAlert, "RX3Da_SetAlert") && bind(d->SetMotionID, "RX3Da_SetMotionID") &&
                    bind(d->SetMotionIDS, "RX3Da_SetMotionIDS") && bind(d->SetCameraID, "RX3Da_SetCameraID") &&
                    bind(d->GetMotionID, "RX3Da_GetMotionID") && bind(d->GetCameraID, "RX3Da_GetCameraID");
  if (!bAll) {
    DebugPrint("CDeviceImageDlg: the 3-D drawer lacks an entry point\n");
    return false;
  }
  // Show3D = 2 passes 1; each other mode, including the default of 1, passes 2.
  d->CreateBmp(m_dwViewMode == 2 ? 1 : 2);
  m_pDrawer = std::move(d);
  return true;
}

void CDeviceImageDlg::CreateDeviceView() {
  if (!BuildPicture()) {
    // OnPaint looks at this flag, so a failed build falls back to the text.
    m_b3D = false;
    return;
  }
  // RenderPicture does nothing until this is set. The motion or alert has to be chosen before
  // rendering, as the picture is taken once.
  m_bBuilt = true;
  SetMotionOrAlert();
  RenderPicture();
}

// Combines two tables: the flags from the device options are passed into the lookup over the paper
// sources. Without a paper source table the result is 0, even if option flags were found.
DWORD CDeviceImageDlg::GetPictureOptions() {
  if (!m_pCommon) m_pCommon = std::make_unique<CPrinterCommonData>(m_pData);
  DWORD dwOptions = 0;
  CommonOptionEntry* pOptions = nullptr;
  INT nOptions = 0;
  if (m_pCommon->GetDeviceOptionTable(&pOptions, &nOptions) && pOptions)
    dwOptions = m_pCommon->GetOptionFlags(pOptions, nOptions, false);
  CommonRecordEntry* pSources = nullptr;
  INT nSources = 0;
  if (!m_pCommon->GetPaperSourceTable(&pSources, &nSources) || !pSources) return 0;
  // Runs before the lookup below, on the same table, so that the lookup sees the entries with
  // their install state set.
  m_pCommon->SetMediaSourceInstallFlag(pSources, nSources, m_pSetup ? m_pSetup->dwInstalledOptions : 0);
  return m_pCommon->GetOptionFlagsById(pSources, nSources, dwOptions);
}

bool CDeviceImageDlg::BuildPicture() {
  if (m_dwViewMode == 0 || !m_pDrawer) return false;
  Drawer& d = *m_pDrawer;
  if (d.SetDataPath) d.SetDataPath(m_pView, m_szDriverFolder);
  const DWORD dwOptions = GetPictureOptions();
  // Class 0 or family 0 means the printer is not known well enough to pick a model to draw.
  if (m_dwDeviceClass == 0 || m_dwModelFamily == 0) return false;
  const ModelHeaderWords words(m_pData->GetModelHeader());
  // An OEM model starts with variant 1, but codes 3, 7 and 8 or a 3-D colour type put it back to
  // 0. A nonzero ThreeDColour then overrides both: an OEM model with code 7 gives 0, yet with
  // ThreeDColour 4 it gives 4.
  WORD wVariant = words.Has(model_header::kOemModel) ? 1 : 0;
  if (wVariant == 1) {
    const DWORD dwLow = words.ModelCode();
    if (dwLow == 3 || dwLow == 7 || dwLow == 8 || words.Has(model_header::kThreeDColourType)) wVariant = 0;
  }
  if (words.ThreeDColour() != 0) wVariant = words.ThreeDColour();
  d.SetPicture(m_pView, static_cast<WORD>(m_dwDeviceClass), static_cast<WORD>(m_dwModelFamily), dwOptions, wVariant);
  d.SetColor(m_pView, 1, 0xC19762);
  d.SetColor(m_pView, 2, 0xB4E119);
  SetViewDistance();
  d.SetOption(m_pView, 16);
  return true;
}

float CDeviceImageDlg::ViewDistance(DWORD dwClass, DWORD dwFamily, bool* pbLeftSide) {
  bool bLeft = false;
  float f = 0.0f;
  if (dwClass == 1) f = FindDistance(kClass1, dwFamily, &bLeft);
  if (dwClass == 2) f = FindDistance(kClass2, dwFamily, &bLeft);
  if (dwClass == 3) f = FindDistance(kClass3, dwFamily, &bLeft);
  if (pbLeftSide) *pbLeftSide = bLeft;
  return f;
}

void CDeviceImageDlg::SetViewDistance() {
  Drawer& d = *m_pDrawer;
  if (!d.ShowLeftSide || !d.SetDistance) return;
  bool bLeft = false;
  const float f = ViewDistance(m_dwDeviceClass, m_dwModelFamily, &bLeft);
  // An exact comparison works because 0.0f is returned as a literal, not computed. The drawer then
  // keeps its own distance and side.
  if (f == 0.0f) return;
  if (bLeft) d.ShowLeftSide(m_pView);
  d.SetDistance(m_pView, f);
}

void CDeviceImageDlg::SetMotionOrAlert() {
  Drawer& d = *m_pDrawer;
  const ModelHeaderWords words(m_pData->GetModelHeader());
  const DWORD dwModel = words.ModelNumber(), dwClass = words.DeviceClass();
  auto motion = [&](WORD wMotion, WORD wCamera) {
    d.SetMotionID(m_pView, wMotion);
    d.SetCameraID(m_pView, wCamera);
  };
  // A model with a motion returns here and sends no alert.
  if ((dwModel == 41 || dwModel == 49) && dwClass == 2) return motion(27, 5);
  if (dwModel == 44 && dwClass == 1) return motion(18, 5);
  if ((dwModel == 62 || dwModel == 63) && dwClass == 2) return motion(18, 5);
  if (dwModel == 66 && dwClass == 2) return motion(29, 12);
  // The alert goes to the dialog window, which is none of the drawer's
  // windows and so reaches its off-screen view too.
  WORD wAlert = 0;
  if (dwModel == 33 || dwModel == 34) wAlert = 60001;
  if (dwModel == 37 || dwModel == 38) wAlert = 40034;
  // Sent for the remaining models too, with 0 when none of the tests above matched.
  d.SetAlert(m_hDlg, wAlert);
}

// Maps a paper source to the drawer's bits for the part to highlight, with exceptions by class,
// family and installed options. True with *pdwBits = 0 differs from false: the former asks for an
// empty highlight, the latter leaves the present one alone.
bool CDeviceImageDlg::SourcePartBits(WORD wSource, DWORD dwClass, DWORD dwFamily, bool bHeaderBit17,
                                     DWORD dwEntryCode, DWORD* pdwBits) {
  const bool bSpecial = (dwClass == 1 && dwFamily == 18) || (dwClass == 2 && dwFamily == 16);
  const bool bSmall = dwClass == 2 && (dwFamily == 4 || dwFamily == 14) && !bHeaderBit17;
  const bool b1 = dwEntryCode & 0x2u, b3 = dwEntryCode & 0x8u, b4 = dwEntryCode & 0x10u;
  // The first of A, B, C, D that holds (0 none).
  const char cCase = (b3 && !b1) ? 'A' : (b3 && b1) ? 'B' : (b4 && !b1) ? 'C' : (b4 && b1) ? 'D' : 0;
  // By the case: the bits of A, B, C, D and of none (0 with bNone false:
  // no highlight).
  auto byCase = [&](DWORD a, DWORD b, DWORD c, DWORD dd, DWORD none, bool bNone) {
    switch (cCase) {
      // A zero argument means the case has no bits of its own and falls through to the "none"
      // handling. Source 3 of a special family in case B thus gets 2, while source 258 in case A
      // returns false.
      case 'A': if (a) return *pdwBits = a, true; break;
      case 'B': if (b) return *pdwBits = b, true; break;
      case 'C': if (c) return *pdwBits = c, true; break;
      case 'D': if (dd) return *pdwBits = dd, true; break;
      default: break;
    }
    if (!bNone) return false;
    *pdwBits = none;
    return true;
  };
  auto fixed = [&](DWORD v) { return *pdwBits = v, true; };
  switch (wSource) {
    case 2:
      if (bSmall) return fixed(8);
      if (bSpecial) return byCase(16, 8, 256, 64, 4, true);
      return fixed(4);
    case 3:
      if (bSmall) return fixed(4);
      if (bSpecial) return byCase(8, 0, 64, 0, 2, true);
      return fixed(2);
    case 4:
      if (dwClass == 1)
        return fixed((dwFamily == 15 || dwFamily == 18 || dwFamily == 20 || dwFamily == 28 || dwFamily == 29 ||
                      dwFamily > 39) ? 4096 : 2048);
      if (dwClass == 2) return fixed((dwFamily == 18 || dwFamily == 29) ? 2048 : 4096);
      return false;
    case 5: case 260: return fixed(4096);
    // Source 7 names no particular part, so the earlier highlight is replaced by nothing.
    case 7: return fixed(0);
    case 11: case 262: case 263: return fixed(dwClass == 2 && dwFamily == 13 ? 512 : 256);
    case 14: return fixed(1);
    case 257:
      if (bSpecial) return byCase(32, 16, 512, 256, 0, false);
      return fixed(8);
    case 258:
      if (bSpecial) return byCase(0, 32, 0, 512, 0, false);
      return fixed(16);
    case 259: return fixed(32);
    case 261: return fixed(512);
    // Sources 264 to 266 use the same values as 2, 257 and 258 do for the special families, but
    // for every class and family.
    case 264: return byCase(16, 8, 256, 64, 4, true);
    case 265: return byCase(32, 16, 512, 256, 0, false);
    case 266: return byCase(0, 32, 0, 512, 0, false);
    case 267: return fixed(1024);
    case 268: return fixed(2);
    case 269: return fixed(4);
    case 270: return fixed(8);
    case 271: return fixed(16);
    default: return false;
  }
}

void CDeviceImageDlg::SetSourceHighlight(WORD wSource) {
  if (!m_pDrawer || !m_pDrawer->SetHighlight) return;
  DWORD dwBits = 0;
  if (!SourcePartBits(wSource, m_dwDeviceClass, m_dwModelFamily, m_bHeaderBit17,
                      m_pSetup ? m_pSetup->dwInstalledOptions : 0, &dwBits))
    return;
  // The drawer gets the old bits along with the new ones, so m_dwPrevHighlight has to follow each
  // successful call.
  m_pDrawer->SetHighlight(m_pView, m_dwPrevHighlight, dwBits);
  m_dwPrevHighlight = dwBits;
}

void CDeviceImageDlg::RenderPicture() {
  if (!m_bBuilt || !m_pDrawer) return;
  WORD wSource = m_pDevMode ? static_cast<WORD>(m_pDevMode->dmDefaultSource) : 0;
  // Bin reassignment on (bit 8 of the option flags): the reassigned source,
  // when the printer has one for it.
  if (m_pSetup && (m_pSetup->dwOptionFlags & 0x100u)) {
    const INT nReassigned = m_pData->GetReassignedSource(wSource);
    // A negative result means no reassignment, and the source from the DEVMODE stays.
    if (nReassigned >= 0) wSource = static_cast<WORD>(nReassigned);
  }
  SetSourceHighlight(wSource);
  // Dropped before the new rendering, so an early return below leaves no picture and OnPaint shows
  // a plain black box.
  m_pPicture.reset();
  m_cbPicture = 0;
  RECT rc{};
  GetWindowRect(GetDlgItem(m_hDlg, kPictureId), &rc);
  const DWORD cx = static_cast<DWORD>(rc.right - rc.left), cy = static_cast<DWORD>(rc.bottom - rc.top);
  DWORD cb = 0;
  // The first call, with a null buffer, asks only for the size; the second fills a buffer of that
  // size.
  m_pDrawer->GetBitmapStream(cx, cy, nullptr, &cb);
  if (cb == 0) return;
  // Zero-filled, so if the drawer fails without writing, OnPaint finds no "BM" mark and draws
  // nothing from it.
  std::unique_ptr<BYTE[]> p(new (std::nothrow) BYTE[cb]());
  if (!p) return;
  DWORD cbFilled = cb;
  if (m_pDrawer->GetBitmapStream(cx, cy, p.get(), &cbFilled) != 0)
    DebugPrint("CDeviceImageDlg: the 3-D drawer could not render the picture\n");
  m_pPicture = std::move(p);
  m_cbPicture = cb;
}

void CDeviceImageDlg::OnPaint(HDC hdc, const RECT& rcPaint) {
  const RECT& r = m_rcPicture;
  const INT cx = r.right - r.left, cy = r.bottom - r.top;
  // Painted first, so each early return below leaves a black box.
  PatBlt(hdc, r.left, r.top, cx, cy, BLACKNESS);
  if (!m_b3D) {
    DrawNoPicture(hdc, rcPaint);
    return;
  }
  // 54 bytes are the 14-byte file header plus the 40-byte info header, which the reads below rely
  // on.
  if (!m_pPicture || m_cbPicture < 54) return;
  // The drawer's image is used only as far as its bytes reach.
  const BYTE* p = m_pPicture.get();
  DWORD dwOffBits = 0;
  int32_t nWidth = 0, nHeight = 0;
  WORD wBits = 0;
  std::memcpy(&dwOffBits, p + 10, 4);
  std::memcpy(&nWidth, p + 18, 4);
  std::memcpy(&nHeight, p + 22, 4);
  std::memcpy(&wBits, p + 28, 2);
  if (p[0] != 'B' || p[1] != 'M' || wBits != 24 || nWidth <= 0 || nHeight == 0 || dwOffBits < 54) return;
  // Rows of a bitmap are padded to four bytes: a width of 101 takes 303 bytes and is rounded up to
  // 304. The 64-bit arithmetic keeps large header values from wrapping round before the size
  // check.
  const uint64_t stride = (3ull * static_cast<uint64_t>(nWidth) + 3) & ~3ull;
  // A negative height marks a top-down bitmap. It is widened before negation because the smallest
  // 32-bit value has no positive counterpart.
  const uint64_t rows = static_cast<uint64_t>(nHeight < 0 ? -static_cast<int64_t>(nHeight) : nHeight);
  if (dwOffBits + stride * rows > m_cbPicture) return;
  // No more lines than both the box and the image have: a box 200 high and an image of 150 rows
  // give 150.
  const UINT uLines = static_cast<UINT>(cy > 0 ? (static_cast<uint64_t>(cy) < rows ? cy : rows) : 0);
  // The info header follows the 14-byte file header, so it is not aligned
  // in the image: it is copied out (24 bits per pixel have no colour table).
  BITMAPINFO info{};
  std::memcpy(&info.bmiHeader, p + 14, sizeof(info.bmiHeader));
  // Copies pixels one to one without scaling, which is why RenderPicture asks the drawer for the
  // control's size.
  SetDIBitsToDevice(hdc, r.left, r.top, static_cast<DWORD>(cx), static_cast<DWORD>(cy), 0, 0, 0, uLines,
                    p + dwOffBits, &info, DIB_RGB_COLORS);
}

// Fills the picture box with black through a memory bitmap, then writes two centred lines of text
// directly on the window.
void CDeviceImageDlg::DrawNoPicture(HDC hdc, const RECT& rcPaint) {
  HWND hBox = GetDlgItem(m_hDlg, kPictureId);
  RECT rcBox{};
  GetWindowRect(hBox, &rcBox);
  POINT pt{rcBox.left, rcBox.top};
  // GetWindowRect gives screen coordinates, while the paint context works in the dialog's client
  // coordinates.
  ScreenToClient(m_hDlg, &pt);
  const INT cx = rcBox.right - rcBox.left, cy = rcBox.bottom - rcBox.top;
  HDC hMem = CreateCompatibleDC(nullptr);
  if (!hMem) return;
  HBITMAP hBitmap = CreateCompatibleBitmap(hdc, cx, cy);
  if (!hBitmap) {
    DeleteDC(hMem);
    return;
  }
  HGDIOBJ hOldBitmap = SelectObject(hMem, hBitmap);
  PatBlt(hMem, 0, 0, cx, cy, BLACKNESS);
  RECT rcFill{0, 0, cx - 1, cy - 1};
  FillRect(hMem, &rcFill, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // Has to come before the text, which goes straight to hdc and would otherwise be covered.
  BitBlt(hdc, pt.x, pt.y, cx, cy, hMem, 0, 0, SRCCOPY);

  WCHAR szLine1[260] = {}, szLine2[260] = {};
  if (m_pData) {
    m_pData->GetString(25, szLine1, 260, nullptr, 0);
    m_pData->GetString(26, szLine2, 260, nullptr, 0);
  }
  LOGFONTW lf{};
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof(ncm);
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0)) {
    lf = ncm.lfMenuFont;
    // A positive height is that of the whole character cell; it equals the 20 units between the
    // two lines below.
    lf.lfHeight = 20;
  } else {
    lf.lfCharSet = DEFAULT_CHARSET;
    // A negative height is the character height without internal leading: 12 points at 96 dpi give
    // -16.
    lf.lfHeight = -MulDiv(12, GetDeviceCaps(hMem, LOGPIXELSY), 72);
  }
  lf.lfWeight = 600;
  WCHAR szFace[32] = {};
  CopyString(szFace, 32, "Arial", m_uCodePage, false);
  // Replaces the face name on both paths; from the menu font the other attributes remain, such as
  // the character set.
  StrCopyW(lf.lfFaceName, 32, szFace);
  HFONT hFont = CreateFontIndirectW(&lf);
  HGDIOBJ hOldFont = hFont ? SelectObject(hdc, hFont) : nullptr;
  SetTextColor(hdc, 0x646464);
  SetBkColor(hdc, 0x000000);
  SetBkMode(hdc, TRANSPARENT);
  SetTextAlign(hdc, TA_CENTER | TA_TOP);
  const INT x = rcPaint.right / 2;
  const INT y = (rcPaint.bottom - cy) / 2;
  TextOutW(hdc, x, y - 10, szLine1, static_cast<INT>(zv::StrLenN(szLine1, 259)));
  TextOutW(hdc, x, y + 10, szLine2, static_cast<INT>(zv::StrLenN(szLine2, 259)));
  if (hOldFont) SelectObject(hdc, hOldFont);
  // GDI does not delete a bitmap or font properly while it is selected into a device context, so
  // the old objects go back first.
  SelectObject(hMem, hOldBitmap);
  if (hFont) DeleteObject(hFont);
  DeleteObject(hBitmap);
  DeleteDC(hMem);
}

}  // namespace zv::ui
