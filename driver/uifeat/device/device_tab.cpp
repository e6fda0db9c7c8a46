// The Device tab's life cycle, its installed-options tree, memory and
// RAM-disk controls, its commands and its own flat picture of the printer.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "framework/byte_fields.h"
#include "framework/debug.h"
#include "framework/model_header_words.h"
#include "framework/password_cipher.h"
#include "framework/printer_common_data.h"
#include "framework/printer_data.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui_manager_api.h"
#include "platform/clock.h"
#include "platform/commctrl_imagelist.h"
#include "platform/commctrl_updown.h"
#include "platform/msgbox.h"
#include "platform/screen.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser.h"
#include "device/auto_config_dlg.h"
#include "device/control_set_device.h"
#include "uifeat/admin_client_dlg.h"
#include "uifeat/admin_dlg.h"
#include "uifeat/admin_dlg2.h"
#include "uifeat/manage_user_id_dlg.h"
#include "uifeat/manage_user_id_list_dlg.h"
#include "uifeat/user_dlg.h"
#include "uifeat/admin_password_dlg.h"
#include "uifeat/pdl_setting_dlg.h"
#include "uifeat/tab_rules.h"
#include "uifeat/main_control_sets.h"
#include "uifeat/form_assign_dlg.h"
#include "uifeat/punch_dlg.h"
#include "uifeat/jact_dlg.h"

using zv::ReadAt;
using zv::devopts::InstallOptionRules;
using namespace zv::uifeat;

namespace {

// The kFlag values are bits of dwOptionFlags in the setup record. The kKind values are compared
// with an option's dwDescriptionId and are neither bits nor positions in the option list.
constexpr DWORD kFlagRamDisk = 1u << 2;
constexpr DWORD kFlagHardDisk = 1u << 1;
constexpr DWORD kKindDuplexUnit = 5;
constexpr DWORD kKindRamDisk = 4;
constexpr WORD kKindInnerFinisher = 13;
constexpr WORD kKindInnerFinisher2 = 21;
constexpr int kStateImageSize = 13;

// Copies the value out because the list starts at a byte offset within a record and may not be
// aligned. The index is not checked here: callers stay below the count that ValueList returns.
WORD ListValue(const BYTE* pList, INT i) {
  WORD w;
  std::memcpy(&w, pList + 2 * i, sizeof(w));
  return w;
}

// A model's value list (memory, RAM disk): the values after the record's
// count, the count limited to what the record holds.
const BYTE* ValueList(const ModelDataRecord* pRecord, INT* pnCount) {
  *pnCount = 0;
  // A missing or too short record gives a null list and a count of 0, so callers test the pointer
  // or the count before reading a value.
  if (!pRecord || pRecord->dwLength < MD_VALUE_LIST_SIZE) return nullptr;
  const WORD wCount = ReadMDField<WORD>(pRecord, 12);
  // Only whole two-byte values count: 7 bytes after the fixed part hold 3 values, and a stored
  // count of 10 is then cut to 3.
  const INT nFit = static_cast<INT>((pRecord->dwLength - MD_VALUE_LIST_SIZE) / 2);
  *pnCount = std::min<INT>(wCount, nFit);
  return reinterpret_cast<const BYTE*>(pRecord) + MD_VALUE_LIST_SIZE;
}

// State images 1 to 5: not installed, installed, excluded, need unmet,
// installed and fixed (image 0 is left empty).
HIMAGELIST MakeStateImages() {
  // The list has room for six images and no mask, so each bitmap covers its full square, including
  // the white background.
  HIMAGELIST hList = ImageList_Create(kStateImageSize, kStateImageSize, ILC_COLOR24, 6, 0);
  if (!hList) return nullptr;
  HDC hScreen = GetDC(nullptr);
  HDC hdc = CreateCompatibleDC(hScreen);
  // Images are added in the order of their state, since the tree picks an image by the state's
  // number. Leaving out the empty image 0 would shift all the others by one.
  for (int state = 0; state <= 5; ++state) {
    HBITMAP hBitmap = CreateCompatibleBitmap(hScreen, kStateImageSize, kStateImageSize);
    HGDIOBJ hOld = SelectObject(hdc, hBitmap);
    RECT rc{0, 0, kStateImageSize, kStateImageSize};
    HBRUSH hWhite = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(hdc, &rc, hWhite);
    DeleteObject(hWhite);
    if (state > 0) {
      const bool bGrey = state == 3 || state == 4 || state == 5;
      const COLORREF crFrame = bGrey ? RGB(160, 160, 160) : RGB(40, 40, 40);
      HBRUSH hFrame = CreateSolidBrush(crFrame);
      RECT box{1, 1, kStateImageSize - 1, kStateImageSize - 1};
      FrameRect(hdc, &box, hFrame);
      if (bGrey) {
        RECT inner{2, 2, kStateImageSize - 2, kStateImageSize - 2};
        HBRUSH hFill = CreateSolidBrush(RGB(224, 224, 224));
        FillRect(hdc, &inner, hFill);
        DeleteObject(hFill);
      }
      if (state == 2 || state == 5) {
        // The check mark, two pixels thick.
        static const POINT kMark[] = {{3, 6}, {4, 7}, {5, 8}, {6, 7}, {7, 6}, {8, 5}, {9, 4}};
        HBRUSH hMark = CreateSolidBrush(crFrame);
        for (const POINT& p : kMark) {
          RECT dot{p.x, p.y, p.x + 2, p.y + 2};
          FillRect(hdc, &dot, hMark);
        }
        DeleteObject(hMark);
      }
      DeleteObject(hFrame);
    }
    // The bitmap must be out of the device context before ImageList_Add can use it. The list takes
    // a copy, so the bitmap itself is deleted straight afterwards.
    SelectObject(hdc, hOld);
    ImageList_Add(hList, hBitmap, nullptr);
    DeleteObject(hBitmap);
  }
  DeleteDC(hdc);
  ReleaseDC(nullptr, hScreen);
  return hList;
}

// The state images are the same for every page: they are drawn once while
// this module is loaded, and each page gets a copy of its own (a page
// destroys its list with itself). The drawn list goes with the module: a
// handle left behind when the module is unloaded would be lost for good.
struct DrawnStateImages {
  HIMAGELIST hList = MakeStateImages();
  DrawnStateImages() = default;
  DrawnStateImages(const DrawnStateImages&) = delete;
  DrawnStateImages& operator=(const DrawnStateImages&) = delete;
  ~DrawnStateImages() {
    if (hList) ImageList_Destroy(hList);
  }
};

// The shared images are drawn at the first call. The caller owns the list returned and must
// destroy it; if the shared drawing failed, a fresh attempt is made for this caller alone.
HIMAGELIST CopyOfStateImages() {
  static const DrawnStateImages drawn;
  return drawn.hList ? ImageList_Duplicate(drawn.hList) : MakeStateImages();
}

// Fills first and frames second, because the one-pixel frame lies inside the same rectangle and
// would otherwise be painted over.
void FillBox(HDC hdc, const RECT& rc, COLORREF crFill, COLORREF crFrame) {
  HBRUSH hFill = CreateSolidBrush(crFill);
  FillRect(hdc, &rc, hFill);
  DeleteObject(hFill);
  HBRUSH hFrame = CreateSolidBrush(crFrame);
  FrameRect(hdc, &rc, hFrame);
  DeleteObject(hFrame);
}

}  // namespace

// Pairs each exported name with the address of the member that is to receive it. These addresses
// point into this object, so it must stay where it is for as long as the binding uses the table.
CControlSetDevice::CControlSetDevice() : CAPIMainControlSet(kTabId, 0, kHelpId, 11100) {
  // The tab's entry points; the display check is asked for by the binding
  // on its own and is not required.
  const zv::view3d::EntryPoint list[10] = {
      {"RX3Da_Create", &m_pfnCreate},           {"RX3Da_SetDataPath", &m_pfnSetDataPath},
      {"RX3Da_SetPicture", &m_pfnSetPicture},   {"RX3Da_SetHighlight", &m_pfnSetHighlight},
      {"RX3Da_SetColor", &m_pfnSetColor},       {"RX3Da_SetOption", &m_pfnSetOption},
      {"RX3Da_ShowLeftSide", &m_pfnShowLeftSide}, {"RX3Da_SetDistance", &m_pfnSetDistance},
      {"RX3Da_GetBitmapStream", &m_pfnGetBitmapStream}, {"RX3Da_CreateBmp", &m_pfnCreateBmp},
  };
  // The binding in OnInitPage is given the count 10 as a plain number, so a row added or removed
  // here needs the same change there.
  std::copy(std::begin(list), std::end(list), m_entryPoints);
}

// Takes back the sheet hook and hot key first, then releases what the page held. The picture is
// released while the 3-D library is still loaded, and the profile module is unloaded last.
CControlSetDevice::~CControlSetDevice() {
  RemoveSheetProc();
  UnregisterAutoConfigHotKey();
  if (m_hStateImages) ImageList_Destroy(m_hStateImages);
  m_hStateImages = nullptr;
  m_pPicture.reset();
  // Unloads the 3-D library and forgets its entry points.
  m_pBinding.reset();
  FreeLinkList();
  if (m_hProfileModule) FreeLibrary(m_hProfileModule);
  m_hProfileModule = nullptr;
}

CApiControlSet* CreateDeviceTab(CMainControlSets*) { return new CControlSetDevice(); }

// ---- Page set-up ----------------------------------------------------------------

void CControlSetDevice::OnInitPage(HWND hWnd) {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return;
  // Both pointers lead to records held by the printer data, not copies. The page and its dialogs
  // edit the setup record in place, and m_setupCopy keeps the bytes it started with so that
  // SetupDiffersFromCopy can find changes.
  m_pModelHeader = pd->GetModelHeader();
  m_pPrinterSetup = pd->GetPrinterSetup();
  if (m_pPrinterSetup) {
    const BYTE* p = reinterpret_cast<const BYTE*>(m_pPrinterSetup);
    m_setupCopy.assign(p, p + sizeof(PRINTER_SETUP));
  }
  m_bClientStrings = pd->IsThisClient();
  m_bPrintMgmtClient = m_bClientStrings && m_pPrinterSetup && m_pPrinterSetup->bVqpm != 0;
  const ModelHeaderWords words(m_pModelHeader);
  // The password and security module are looked up only when the model header has none of these
  // four features. RunPdlDialog later uses the result to decide whether the administrator button
  // may be enabled.
  if (!words.Has(model_header::kJobAccountingPage) && !words.Has(model_header::kJobAccounting) &&
      !words.Has(model_header::kFrontPanelMessage) && !words.Has(model_header::kUserLogin))
    m_bSecurityFeatures = IsIDTrackingPasswordSet() || IsSecurityModuleInstalled();
  if (m_bClientStrings)
    LoadClientPageStrings();
  else
    LoadPageStrings();
  RECT rcFrame{};
  if (GetControlRect(hWnd, kDevPictureFrame, &rcFrame))
    m_rcPicture = RECT{rcFrame.left + 3, rcFrame.top + 2, rcFrame.right - 2, rcFrame.bottom - 2};
  SubclassButtons(hWnd);
  // The order matters: the option list supplies the entries and states that the tree shows. Both
  // are also needed before the picture options are worked out further down.
  BuildOptionList();
  FillOptionTree();
  LoadMemoryControls();
  if (CPrinterCommonData* pCommon = GetPrinterCommonData()) pCommon->GetModelClass(&m_nDeviceClass, &m_nModelFamily);

  // The picture: none for the universal driver, else the 3-D library when
  // it binds.
  m_nShow3D = 0;
  CPrinterData* pData = Data();
  if (pData && !pd->GetUniversalDriverFlag()) {
    // The callback captures this object, and the binding fills its members. The destructor
    // therefore drops the binding explicitly while those members still exist.
    m_pBinding = std::make_unique<CView3DBinding>(pData, m_entryPoints, 10, [this] { LoadPictureCache(); });
    m_pBinding->Load3DLibrary();
    m_nShow3D = static_cast<INT>(m_pBinding->Mode());
    // A mode of 0 means no library was bound. The binding is then dropped at once, so m_pBinding
    // may be used only while m_b3DActive is true.
    m_b3DActive = m_nShow3D != 0;
    if (!m_b3DActive) m_pBinding.reset();
  }
  if (m_b3DActive) {
    // This entry point is looked up apart from the table and may be null, so it must be tested
    // before any call.
    m_pfnCheckDisplayDriver = GetProcAddress(m_pBinding->Library(), "RX3Da_CheckDisplayDriver");
    const DWORD dwOptions = ComputeDeviceViewOptions();
    m_bPictureReady = SetupDevicePicture(dwOptions);
    // Rendering is slow: a cached picture of the same options is read back
    // at activation instead.
    if (m_bPictureStale || dwOptions != m_dwPictureOptions) {
      m_dwPictureOptions = dwOptions;
      RenderDevicePicture();
      SavePictureCache();
    }
  }
}

void CControlSetDevice::OnDestroyPage(HWND) {
  RemoveSheetProc();
  UnregisterAutoConfigHotKey();
  // The item handles belong to the tree that goes with the page, so none of them may be used after
  // this point.
  m_items.clear();
  m_hCurrentItem = nullptr;
}

// ---- Options -----------------------------------------------------------------------

void CControlSetDevice::BuildOptionList() {
  // Starts from an empty list and zeroed states, so a printer without an option table ends up with
  // no options instead of those of an earlier build.
  m_options.clear();
  std::fill(std::begin(m_anStates), std::end(m_anStates), 0);
  CPrinterCommonData* pCommon = GetPrinterCommonData();
  CommonOptionEntry* pEntries = nullptr;
  INT n = 0;
  if (!pCommon || !pCommon->GetDeviceOptionTable(&pEntries, &n) || !pEntries) return;
  // Entries beyond kMaxOptions are dropped, so this list can be shorter than the common data's
  // table. Code that walks both must respect both lengths, as ComputeDeviceViewOptions does.
  n = std::min(n, zv::devopts::kMaxOptions);
  for (INT i = 0; i < n; ++i) {
    DeviceOptionEntry e{};
    zv::devopts::FillDeviceOptionEntry(pEntries[i].pRecord, &e);
    m_options.push_back(e);
  }
  // The rules run only after the last entry is in, because they receive the vector's address and a
  // growing vector may move its contents.
  InstallOptionRules(m_pModelHeader, m_options.data(), OptionCount(), m_anStates, m_pPrinterSetup).Define();
}

void CControlSetDevice::FillOptionTree() {
  HWND hPage = GetPageWindow();
  HWND hTree = hPage ? GetDlgItem(hPage, kDevOptionTree) : nullptr;
  // m_items runs parallel to m_options. An entry stays null when there is no tree or its insertion
  // failed, and RefreshTreeStates passes over such entries.
  m_items.assign(m_options.size(), nullptr);
  if (!hTree) return;
  if (!m_hStateImages) m_hStateImages = CopyOfStateImages();
  if (m_hStateImages) SendMessageW(hTree, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(m_hStateImages));
  // The old rows are removed first, because RunAutoConfigDialog fills the same tree a second time.
  SendMessageW(hTree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  for (INT i = 0; i < OptionCount(); ++i) {
    WCHAR szText[260] = {};
    LoadTabString(m_options[i].dwStringId, szText, 260);
    TVINSERTSTRUCTW ins{};
    ins.hParent = TVI_ROOT;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
    ins.item.pszText = szText;
    ins.item.lParam = i;
    ins.item.stateMask = TVIS_STATEIMAGEMASK;
    // The macro moves the state's number into bits 12 to 15, where the tree keeps its state image:
    // state 2 becomes 0x2000.
    ins.item.state = INDEXTOSTATEIMAGEMASK(m_anStates[i]);
    m_items[i] = reinterpret_cast<HTREEITEM>(SendMessageW(hTree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
  }
}

// Sends the states of all rows, not just the one last clicked. It changes only the state image, so
// selection and text stay as they are.
void CControlSetDevice::RefreshTreeStates(bool bRedraw) {
  HWND hPage = GetPageWindow();
  HWND hTree = hPage ? GetDlgItem(hPage, kDevOptionTree) : nullptr;
  if (!hTree) return;
  for (INT i = 0; i < OptionCount(); ++i) {
    if (!m_items[i]) continue;
    TVITEMW item{};
    item.mask = TVIF_HANDLE | TVIF_STATE;
    item.hItem = m_items[i];
    item.stateMask = TVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(m_anStates[i]);
    SendMessageW(hTree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  if (bRedraw) InvalidateRect(hTree, nullptr, TRUE);
}

// Reads the state back from the tree itself, undoing the shift made on insertion: 0x3000 gives 3.
// Without a tree or an item it returns 0, the number of the empty image.
INT CControlSetDevice::TreeStateOf(HTREEITEM hItem) {
  HWND hPage = GetPageWindow();
  HWND hTree = hPage ? GetDlgItem(hPage, kDevOptionTree) : nullptr;
  if (!hTree || !hItem) return 0;
  const LRESULT state =
      SendMessageW(hTree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(hItem), static_cast<LPARAM>(TVIS_STATEIMAGEMASK));
  return static_cast<INT>((state & TVIS_STATEIMAGEMASK) >> 12);
}

// Applies an action to the option behind a tree row and carries the result through the setup
// record, the tree, the RAM-disk controls and the picture. Returns false, leaving the setup
// record's mask alone, when the row is unknown or the rules refuse the action.
bool CControlSetDevice::SetOptionState(HTREEITEM hItem, INT nAction, INT nRedraw) {
  if (!hItem || !m_pPrinterSetup) return false;
  INT i = -1;
  for (INT k = 0; k < OptionCount(); ++k)
    if (m_items[k] == hItem) i = k;
  if (i < 0) return false;
  m_hCurrentItem = hItem;
  // Taken before SetCheck, because the rules work directly on m_anStates. The punch unit question
  // and the duplex entry below both depend on the difference between old and new state.
  const bool bWasInstalled = zv::devopts::IsInstalledState(m_anStates[i]);
  InstallOptionRules rules(m_pModelHeader, m_options.data(), OptionCount(), m_anStates, m_pPrinterSetup);
  if (!rules.SetCheck(i, nAction)) return false;
  // A finisher option with a punch unit asks which unit is fitted before
  // the new state is kept; the kind lands in the setup record the page
  // saves.
  if (!bWasInstalled && zv::devopts::IsInstalledState(m_anStates[i]) && !m_bApplyingFindings)
    RunPunchUnitDialogOf(i);
  // The whole mask is taken anew from the rules object, and only after the punch unit dialog has
  // closed.
  m_pPrinterSetup->dwInstalledOptions = rules.InstalledMask();
  RefreshTreeStates(nRedraw == 1);
  const bool bInstalled = zv::devopts::IsInstalledState(m_anStates[i]);
  // The registry is written only when the duplex unit really changed between installed and not
  // installed. A failed write is logged and does not undo the option.
  if (m_options[i].dwDescriptionId == kKindDuplexUnit && bInstalled != bWasInstalled) {
    // The printer's published duplex capability follows the unit.
    CApiPrinterData* pd = GetPrinterData();
    // The printer name is converted to its registry form before it goes into the key path. The
    // buffer is zeroed and its last byte set, so the string ends even when the name fills it.
    char szName[MAX_PATH] = {};
    if (pd && pd->GetPrinterName()) zv::ui::CopyString(szName, sizeof(szName), pd->GetPrinterName(), GetCodePage(), false);
    szName[sizeof(szName) - 1] = '\0';
    if (pd) pd->ConvertPrinterNameToRegPrinterNameA(szName);
    const std::string key =
        std::string("SYSTEM\\currentcontrolset\\control\\print\\printers\\") + szName + "\\DsDriver\\";
    const BYTE bValue = bInstalled ? 1 : 0;
    if (!SetMachineRegValue(key.c_str(), "printDuplexSupported", REG_BINARY, &bValue, 1))
      DebugPrint("CControlSetDevice::SetOptionState() - printDuplexSupported not written\n");
  }
  if (m_options[i].dwDescriptionId == kKindRamDisk) {
    // The RAM-disk bit in the setup record, not the row's state, decides which way the controls
    // go. The range is then set again in either case.
    if (m_pPrinterSetup->dwOptionFlags & kFlagRamDisk)
      EnableRamDisk();
    else
      DisableRamDisk();
    UpdateRamDiskRange();
  }
  // Rendering is left out while findings are being applied, so a series of option changes does not
  // draw a picture for each of them.
  if (m_b3DActive && m_nShow3D != 0 && !m_bApplyingFindings) {
    m_dwPictureOptions = ComputeDeviceViewOptions();
    m_bPictureReady = SetupDevicePicture(m_dwPictureOptions);
    RenderDevicePicture();
    m_bPictureStale = false;
  }
  if (HWND hPage = GetPageWindow()) InvalidateRect(hPage, &m_rcPicture, FALSE);
  return true;
}

// Works in two stages: the option states give a first set of bits, and the paper sources are then
// evaluated with those bits. Without a source table the result is the option bits alone, and
// without common data it is 0.
DWORD CControlSetDevice::ComputeDeviceViewOptions() {
  CPrinterCommonData* pCommon = GetPrinterCommonData();
  if (!pCommon) return 0;
  CommonOptionEntry* pOptions = nullptr;
  INT nOptions = 0;
  DWORD dwBits = 0;
  if (pCommon->GetDeviceOptionTable(&pOptions, &nOptions) && pOptions) {
    // The current states are written into the common data's own table, because GetOptionFlags
    // works on that table. The loop stops at the shorter of the two lists.
    for (INT i = 0; i < nOptions && i < OptionCount(); ++i) pOptions[i].wState = static_cast<WORD>(m_anStates[i]);
    dwBits = pCommon->GetOptionFlags(pOptions, nOptions, true);
  }
  CommonRecordEntry* pSources = nullptr;
  INT nSources = 0;
  if (!pCommon->GetPaperSourceTable(&pSources, &nSources) || !pSources) return dwBits;
  // The sources' install flags are set from the setup record's mask, so that mask must be up to
  // date before this method runs. SetOptionState stores it first for this reason.
  pCommon->SetMediaSourceInstallFlag(pSources, nSources, m_pPrinterSetup ? m_pPrinterSetup->dwInstalledOptions : 0);
  return pCommon->GetOptionFlagsById(pSources, nSources, dwBits);
}

// ---- Memory and RAM disk -------------------------------------------------------

void CControlSetDevice::EnableRamDisk() {
  // Controls and setup bit are switched together here and in DisableRamDisk, so that what the user
  // can edit agrees with what SetRamSize accepts.
  HWND hPage = GetPageWindow();
  for (INT id : {kDevRamLabel, kDevRamEdit, kDevRamSpin, kDevRamUnit}) EnableDlgItem(hPage, id);
  if (m_pPrinterSetup) m_pPrinterSetup->dwOptionFlags |= kFlagRamDisk;
}

void CControlSetDevice::DisableRamDisk() {
  HWND hPage = GetPageWindow();
  for (INT id : {kDevRamLabel, kDevRamEdit, kDevRamSpin, kDevRamUnit}) DisableDlgItem(hPage, id);
  // Only the RAM-disk bit is cleared: flags of 6 become 2, which keeps the hard-disk bit. The size
  // is left in the record and is there again when the RAM disk is switched back on.
  if (m_pPrinterSetup) m_pPrinterSetup->dwOptionFlags &= ~kFlagRamDisk;
}

// Marks the RAM-disk option as lacking something it needs, even if it was installed. The old state
// is read before it is overwritten, since only an installed RAM disk has controls to switch off.
void CControlSetDevice::DisableRamDiskOption() {
  for (INT i = 0; i < OptionCount(); ++i) {
    if (m_options[i].dwDescriptionId != kKindRamDisk) continue;
    const bool bInstalled = zv::devopts::IsInstalledState(m_anStates[i]);
    m_anStates[i] = zv::devopts::kStateNeeds;
    if (bInstalled) DisableRamDisk();
  }
  StoreInstalledMask();
  RefreshTreeStates(true);
}

// Recomputes the mask from the current states through a temporary rules object. Call it after
// changing m_anStates directly, as DisableRamDiskOption does; otherwise the record keeps the old
// selection.
void CControlSetDevice::StoreInstalledMask() {
  if (m_pPrinterSetup)
    m_pPrinterSetup->dwInstalledOptions =
        InstallOptionRules(m_pModelHeader, m_options.data(), OptionCount(), m_anStates, m_pPrinterSetup)
            .InstalledMask();
}

// Changes only what is offered. Installed rows are skipped, so the mask in the setup record does
// not need to be stored again.
void CControlSetDevice::UpdateRamDiskOption() {
  const bool bHardDisk = m_pPrinterSetup && (m_pPrinterSetup->dwOptionFlags & kFlagHardDisk);
  for (INT i = 0; i < OptionCount(); ++i) {
    if (m_options[i].dwDescriptionId != kKindRamDisk) continue;
    // An installed RAM disk stays as it is: only the choice is offered or not.
    if (zv::devopts::IsInstalledState(m_anStates[i])) continue;
    if (bHardDisk)
      m_anStates[i] = zv::devopts::kStateExcluded;
    else if (m_anStates[i] == zv::devopts::kStateNeeds)
      m_anStates[i] = zv::devopts::kStateAvailable;
  }
  RefreshTreeStates(true);
}

// The largest RAM disk depends on the installed memory, so this has to run again after each memory
// change. If no maximum can be worked out, the controls keep their previous range and number.
void CControlSetDevice::UpdateRamDiskRange() {
  CApiPrinterData* pd = GetPrinterData();
  HWND hPage = GetPageWindow();
  if (!pd || !m_pPrinterSetup) return;
  INT nMemory = 0, nRam = 0;
  const BYTE* pMemory = ValueList(pd->GetMemoryRecord(), &nMemory);
  const BYTE* pRam = ValueList(pd->GetRamDiskRecord(), &nRam);
  LONGLONG maximum = 0;
  if (zv::devopts::RamDiskMaximum(m_pModelHeader, m_pPrinterSetup->dwInstalledMemory, pMemory, nMemory, pRam, nRam,
                                  &maximum) != zv::devopts::RamLimit::kOk)
    return;
  // The record's size is held to the maximum where the settings object's
  // SetRam holds it: when memory or the RAM-disk size is typed.
  if (!hPage) return;
  // The range goes in before the position, because the spin control limits a new position to the
  // range it has at that moment.
  SendDlgItemMessageW(hPage, kDevRamSpin, UDM_SETRANGE32, 1, static_cast<LPARAM>(maximum));
  SendDlgItemMessageW(hPage, kDevRamSpin, UDM_SETPOS32, 0, static_cast<LPARAM>(m_pPrinterSetup->dwRamDiskSize));
  SetDlgItemInt(hPage, kDevRamEdit, m_pPrinterSetup->dwRamDiskSize, FALSE);
}

// Stores a RAM-disk size within the limits the installed memory allows, and does nothing while the
// RAM-disk bit is off. It changes the record only; callers show the result themselves.
void CControlSetDevice::SetRamSize(INT nMB) {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || !m_pPrinterSetup || !(m_pPrinterSetup->dwOptionFlags & kFlagRamDisk)) return;
  INT nMemory = 0, nRam = 0;
  const BYTE* pMemory = ValueList(pd->GetMemoryRecord(), &nMemory);
  const BYTE* pRam = ValueList(pd->GetRamDiskRecord(), &nRam);
  LONGLONG maximum = 0;
  if (zv::devopts::RamDiskMaximum(m_pModelHeader, m_pPrinterSetup->dwInstalledMemory, pMemory, nMemory, pRam, nRam,
                                  &maximum) != zv::devopts::RamLimit::kOk)
    return;
  // With a maximum of 64, a request for 100 is stored as 64, 0 as 1 and 20 as 20.
  m_pPrinterSetup->dwRamDiskSize = nMB > maximum ? static_cast<DWORD>(maximum) : nMB < 1 ? 1u : static_cast<DWORD>(nMB);
}

void CControlSetDevice::LoadMemoryControls() {
  CApiPrinterData* pd = GetPrinterData();
  HWND hPage = GetPageWindow();
  if (!pd || !hPage || !m_pPrinterSetup) return;
  // Setting a field's text sends notifications. While this flag is set, the field and spin
  // handlers return early, so filling the page does not count as user input.
  m_bLoading = true;
  INT nMemory = 0;
  const BYTE* pMemory = ValueList(pd->GetMemoryRecord(), &nMemory);
  if (pMemory && nMemory > 0) {
    // The first and last values become the spin's limits, so the model's list is taken to run from
    // smallest to largest.
    SendDlgItemMessageW(hPage, kDevMemorySpin, UDM_SETRANGE32, ListValue(pMemory, 0),
                        ListValue(pMemory, nMemory - 1));
    SendDlgItemMessageW(hPage, kDevMemorySpin, UDM_SETPOS32, 0, m_pPrinterSetup->dwInstalledMemory);
  }
  SetDlgItemInt(hPage, kDevMemoryEdit, m_pPrinterSetup->dwInstalledMemory, FALSE);
  // Switches only the controls. EnableRamDisk and DisableRamDisk would also write the bit that is
  // being read here.
  if (m_pPrinterSetup->dwOptionFlags & kFlagRamDisk) {
    for (INT id : {kDevRamLabel, kDevRamEdit, kDevRamSpin, kDevRamUnit}) EnableDlgItem(hPage, id);
  } else {
    for (INT id : {kDevRamLabel, kDevRamEdit, kDevRamSpin, kDevRamUnit}) DisableDlgItem(hPage, id);
  }
  SetDlgItemInt(hPage, kDevRamEdit, m_pPrinterSetup->dwRamDiskSize, FALSE);
  UpdateRamDiskRange();
  m_bLoading = false;
}

// Acts when the field loses the focus, not at each keystroke, so a half-typed number is never
// rounded to a memory step.
void CControlSetDevice::OnMemoryEdit(UINT nCode) {
  CApiPrinterData* pd = GetPrinterData();
  HWND hPage = GetPageWindow();
  if (nCode != EN_KILLFOCUS || !pd || !hPage || !m_pPrinterSetup || m_bLoading) return;
  BOOL bOk = FALSE;
  const UINT nTyped = GetDlgItemInt(hPage, kDevMemoryEdit, &bOk, FALSE);
  INT nMemory = 0;
  const BYTE* pMemory = ValueList(pd->GetMemoryRecord(), &nMemory);
  // The settings object's memory rule: a model with fewer than two steps
  // keeps its memory.
  if (bOk && pMemory && nMemory >= 2) {
    // ChooseMemoryStep turns the typed number into a size from the model's list. The cap at
    // 0x7FFFFFFF keeps a huge entry from becoming negative when it is converted to a signed
    // number.
    m_pPrinterSetup->dwInstalledMemory =
        zv::devopts::ChooseMemoryStep(pMemory, nMemory, static_cast<INT>(std::min<UINT>(nTyped, 0x7FFFFFFF)));
    // The same RAM-disk size is set once more because less memory may allow only a smaller RAM
    // disk.
    SetRamSize(static_cast<INT>(m_pPrinterSetup->dwRamDiskSize));
  }
  // The stored size is shown whether or not the entry was usable, so an empty or invalid field
  // returns to the value in the record.
  ShowSize(kDevMemoryEdit, kDevMemorySpin, m_pPrinterSetup->dwInstalledMemory);
  UpdateRamDiskRange();
}

// A size in its field and its spin, without taking the field's change for
// typing.
void CControlSetDevice::ShowSize(INT nEdit, INT nSpin, DWORD dwSize) {
  HWND hPage = GetPageWindow();
  if (!hPage) return;
  // The flag is cleared at the end rather than restored. This must not be called in the middle of
  // a stretch that still relies on m_bLoading.
  m_bLoading = true;
  SetDlgItemInt(hPage, nEdit, dwSize, FALSE);
  SendDlgItemMessageW(hPage, nSpin, UDM_SETPOS32, 0, static_cast<LPARAM>(dwSize));
  m_bLoading = false;
}

void CControlSetDevice::OnRamDiskEdit(UINT nCode) {
  HWND hPage = GetPageWindow();
  // Like the memory field, this waits for the focus to leave and ignores changes made by the page
  // itself.
  if (nCode != EN_KILLFOCUS || !hPage || !m_pPrinterSetup || m_bLoading) return;
  BOOL bOk = FALSE;
  const UINT nTyped = GetDlgItemInt(hPage, kDevRamEdit, &bOk, FALSE);
  if (bOk) SetRamSize(static_cast<INT>(std::min<UINT>(nTyped, 0x7FFFFFFF)));
  ShowSize(kDevRamEdit, kDevRamSpin, m_pPrinterSetup->dwRamDiskSize);
}

// The memory spin steps to the model's next memory size above or below the
// number the field shows, the RAM-disk spin by the control's step within
// 1 .. the largest RAM disk; both store and show the size as the fields do
// when they are left.
bool CControlSetDevice::OnSizeSpin(const NMHDR* pHdr) {
  // Returning true tells HandlePageMessage to stop the control's own step. That is also the answer
  // when a size spin cannot be served, so the arrow never moves to a value that was not stored.
  if (!pHdr || pHdr->code != static_cast<UINT>(UDN_DELTAPOS)) return false;
  const bool bMemory = pHdr->idFrom == static_cast<UINT_PTR>(kDevMemorySpin);
  if (!bMemory && pHdr->idFrom != static_cast<UINT_PTR>(kDevRamSpin)) return false;
  CApiPrinterData* pd = GetPrinterData();
  HWND hPage = GetPageWindow();
  if (!pd || !hPage || !m_pPrinterSetup || m_bLoading) return true;
  const INT nDelta = reinterpret_cast<const NMUPDOWN*>(pHdr)->iDelta;
  BOOL bOk = FALSE;
  const UINT nShown = GetDlgItemInt(hPage, bMemory ? kDevMemoryEdit : kDevRamEdit, &bOk, FALSE);
  if (bMemory) {
    INT nMemory = 0;
    const BYTE* pMemory = ValueList(pd->GetMemoryRecord(), &nMemory);
    if (!pMemory || nMemory < 2) return true;  // a single size keeps its memory
    // Steps start from the number in the field, which may be typed but not yet stored. Only an
    // unreadable field falls back to the record.
    const INT nFrom = bOk ? static_cast<INT>(std::min<UINT>(nShown, 0x7FFFFFFF))
                          : static_cast<INT>(m_pPrinterSetup->dwInstalledMemory);
    INT nTo = -1;
    // Looks for the nearest size in the direction of the step and ignores how large the step is.
    // With sizes 64, 128 and 256 and a field showing 100, up gives 128 and down gives 64.
    for (INT i = 0; i < nMemory; ++i) {
      const INT v = ListValue(pMemory, i);
      if (nDelta > 0 && v > nFrom && (nTo < 0 || v < nTo)) nTo = v;
      if (nDelta < 0 && v < nFrom && v > nTo) nTo = v;
    }
    // Beyond either end the field keeps the size it shows, held to the list.
    if (nTo < 0) nTo = nFrom;
    m_pPrinterSetup->dwInstalledMemory = zv::devopts::ChooseMemoryStep(pMemory, nMemory, nTo);
    SetRamSize(static_cast<INT>(m_pPrinterSetup->dwRamDiskSize));
    ShowSize(kDevMemoryEdit, kDevMemorySpin, m_pPrinterSetup->dwInstalledMemory);
    UpdateRamDiskRange();
    return true;
  }
  // The sum is made in 64 bits, because a large number in the field plus the step could overflow
  // an INT. It is held to at least 1 here, and SetRamSize applies the upper limit.
  const LONGLONG nFrom = bOk ? static_cast<LONGLONG>(nShown) : static_cast<LONGLONG>(m_pPrinterSetup->dwRamDiskSize);
  SetRamSize(static_cast<INT>(std::clamp<LONGLONG>(nFrom + nDelta, 1, 0x7FFFFFFF)));
  ShowSize(kDevRamEdit, kDevRamSpin, m_pPrinterSetup->dwRamDiskSize);
  return true;
}

// ---- Dialogs -----------------------------------------------------------------

bool CControlSetDevice::RunUserDialog() {
  HWND hPage = GetPageWindow();
  // The user settings edit the setup record in place; the page's IsChanged
  // sees what they changed.
  CUserDlg dlg;
  const INT_PTR rc = dlg.DoModal(hPage, GetMainBlock(), GetUIManager());
  // The picture area is repainted whatever the result, since the modal dialog may have changed the
  // setup record.
  if (hPage) InvalidateRect(hPage, &m_rcPicture, FALSE);
  return rc == 1;
}

bool CControlSetDevice::RunUserIDListDialog() {
  char szSelection[ManageUserIDEditDlg::kUserIDBytes] = {};
  ManageUserIDListDlg dlg(szSelection, sizeof(szSelection));
  return dlg.DoModal(GetPageWindow(), GetMainBlock(), GetUIManager()) == 1;
}

bool CControlSetDevice::RunSingleAdminDialog() {
  CAdminDlg dlg;
  return dlg.DoModal(GetPageWindow(), GetMainBlock(), GetUIManager()) > 0;
}

bool CControlSetDevice::RunAdminDialog() {
  // Follows one of two paths: a client with any of the four permitted functions gets its own
  // dialog and no password question, while the others must pass the stored password before the
  // administrator settings open. The focus returns to the administrator button on each path.
  HWND hPage = GetPageWindow();
  // A client computer keeps its own code, login, print-management account
  // and e-mail address where the setup allows them.
  if (IsClientJobAccounting() || IsClientUserLogin() || IsClientPrintManagement() || IsClientJobEmail()) {
    INT_PTR rc = 0;
    {
      CAdminClientDlg dlg;
      rc = dlg.DoModal(hPage, GetMainBlock(), GetUIManager());
    }
    if (hPage) SetFocus(GetDlgItem(hPage, kDevAdmin));
    return rc == 1;
  }
  // A stored administrator password is asked for first; the typed text
  // stays in memory and is compared with the deciphered value (an older
  // clear-text value read as it is).
  std::string stored = tabrules::ReadStoredPasswordValue(GetPrinterData(), kAdminPasswordValue, kAdminPasswordWidth);
  // With no stored password the question is skipped and the settings open directly.
  if (!stored.empty()) {
    IdtPasswordEntry entry;
    CPsdConfDlg dlg;
    const INT_PTR rc = dlg.DoModal(hPage, nullptr, GetUIManager(), &entry);
    // The typed text counts only if the dialog was confirmed. A stored value that would not fit
    // the entry field with its terminator is treated as no match.
    const bool bRight = rc == 1 && stored.size() < IdtPasswordEntry::kChars && stored == entry.szTyped;
    // The deciphered password is wiped on both paths, as soon as the comparison is done and before
    // a message box can keep this function waiting.
    WipeSecret(stored.data(), stored.size());
    if (!bRight) {
      // A cancelled prompt ends quietly; only a confirmed wrong entry brings up the message.
      if (rc == 1) ShowMessage(hPage, kWrongAdminPasswordText, kWrongAdminPasswordCaption, MB_OK | MB_ICONWARNING);
      if (hPage) SetFocus(GetDlgItem(hPage, kDevAdmin));
      return false;
    }
  }
  // The administrator settings edit the setup record in place; the page's
  // IsChanged sees what they changed.
  CAdminDlg2 dlg;
  const INT_PTR rc = dlg.DoModal(hPage, GetMainBlock(), GetUIManager());
  if (hPage) SetFocus(GetDlgItem(hPage, kDevAdmin));
  return rc > 0;
}

bool CControlSetDevice::RunPdlDialog() {
  // The dialog object lives in its own block, so it is destroyed before the page is updated.
  HWND hPage = GetPageWindow();
  bool bConfirmed = false;
  {
    PDLSettingDlg dlg;
    bConfirmed = dlg.DoModal(hPage, GetMainBlock(), GetUIManager()) > 0;
  }
  if (bConfirmed && m_pPrinterSetup) {
    // The PDL choice's time stamp: date and time words as the store writes them.
    SYSTEMTIME now{};
    GetSystemTime(&now);
    // Both stamps are in UTC. The date packs the year above month and day; the time packs hour,
    // minute and second into the upper three bytes, so 13:05:09 becomes 0x0D050900.
    // SetupDiffersFromCopy leaves both out of its comparison.
    m_pPrinterSetup->dwSaveDate = (DWORD{now.wYear} << 16) | (DWORD{now.wMonth} << 8) | now.wDay;
    m_pPrinterSetup->dwSaveTime = (DWORD{now.wHour} << 24) | (DWORD{now.wMinute} << 16) | (DWORD{now.wSecond} << 8);
  }
  // This can only enable the administrator button. A choice that does not meet the condition
  // leaves the button in its present state.
  if (hPage && m_bSecurityFeatures && (IsIDTrackingPasswordSet() || (m_pPrinterSetup && m_pPrinterSetup->bPdlId == 0)))
    EnableDlgItem(hPage, kDevAdmin);
  const ModelHeaderWords words(m_pModelHeader);
  if (hPage && !words.Has(model_header::kSinglePdlLayout)) InvalidateRect(hPage, &m_rcPicture, FALSE);
  return bConfirmed;
}

bool CControlSetDevice::RunFormAssignDialog() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return false;
  HWND hPage = GetPageWindow();
  INT_PTR rc = 0;
  {
    CFormAssignDlg dlg;
    rc = dlg.DoModal(hPage, reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData()), GetUIManager());
  }
  if (hPage) SetFocus(GetDlgItem(hPage, kDevFormAssign));
  return rc != 0;
}

// Tells whether option i opens the punch unit dialog and with which kind and variant. The two
// outputs may be used only when it returns true.
bool CControlSetDevice::PunchUnitOpenerOf(INT i, WORD* pwOptionKind, bool* pbKind3) {
  if (i < 0 || i >= OptionCount()) return false;
  const WORD wKind = static_cast<WORD>(m_options[i].dwDescriptionId);
  if (wKind != kKindInnerFinisher2) return punchunit::OpenerFor(wKind, pwOptionKind, pbKind3);
  // The second inner finisher takes a punch unit where it is the stapling
  // finisher of the model's class (the finisher class 3 it gives there); it
  // opens the dialog as the inner finisher does.
  CPrinterCommonData* pCommon = GetPrinterCommonData();
  CommonOptionEntry* pEntries = nullptr;
  INT n = 0;
  if (!pCommon || !pCommon->GetDeviceOptionTable(&pEntries, &n) || !pEntries || i >= n) return false;
  // The class is asked for on a copy marked as installed, so the common data's table keeps its own
  // flag. An option of kind 21 in class 3 then yields kind 13 with the variant set.
  CommonOptionEntry entry = pEntries[i];
  entry.bInstalled = 1;
  if (pCommon->GetFinisherClass(&entry, 1) != 3) return false;
  *pwOptionKind = kKindInnerFinisher;
  *pbKind3 = true;
  return true;
}

// Returns false both when the option takes no punch unit and when the dialog returns 0. A caller
// that must tell these apart asks PunchUnitOpenerOf first, as RunPunchUnitDialogOfInstalled does.
bool CControlSetDevice::RunPunchUnitDialogOf(INT i) {
  WORD wOptionKind = 0;
  bool bKind3 = false;
  if (!PunchUnitOpenerOf(i, &wOptionKind, &bKind3)) return false;
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return false;
  CPunchDlg dlg(wOptionKind);
  return dlg.DoModal(GetPageWindow(), reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData()), GetUIManager(), bKind3) != 0;
}

// Serves only the first installed option that takes a punch unit. The result is 1 if its dialog
// gave a nonzero answer, 0 if not, and -1 if no such option is installed.
INT CControlSetDevice::RunPunchUnitDialogOfInstalled() {
  for (INT i = 0; i < OptionCount(); ++i) {
    WORD wOptionKind = 0;
    bool bKind3 = false;
    if (zv::devopts::IsInstalledState(m_anStates[i]) && PunchUnitOpenerOf(i, &wOptionKind, &bKind3))
      return RunPunchUnitDialogOf(i) ? 1 : 0;
  }
  return -1;
}

bool CControlSetDevice::RunAutoConfigDialog() {
  AutoConfigDlg dlg(GetPrinterData());
  if (dlg.DoModal(GetPageWindow()) != IDOK) return false;
  // The run changed the setup record: the tree, the memory and RAM-disk
  // controls and the picture are made again from it.
  if (CApiPrinterData* pd = GetPrinterData()) m_pPrinterSetup = pd->GetPrinterSetup();
  BuildOptionList();
  FillOptionTree();
  LoadMemoryControls();
  m_bPictureDone = false;
  Bring3DPictureUpToDate();
  if (HWND hPage = GetPageWindow()) {
    InvalidateRect(hPage, &m_rcPicture, FALSE);
    if (HWND hTree = GetDlgItem(hPage, kDevOptionTree)) InvalidateRect(hTree, nullptr, TRUE);
  }
  return true;
}

void CControlSetDevice::OnAutoConfigCommand(bool bFromCommand) {
  // The modal dialog handles messages while it is open, so a hot key or another command could
  // arrive here again. The flag turns such a second start away until the first has finished.
  if (m_bAutoConfigRunning) return;
  m_bAutoConfigRunning = true;
  const ModelHeaderWords words(m_pModelHeader);
  bool bDone = false;
  // The model must have the tool and the system must be recent enough for the dialog; in all other
  // cases the older setup path runs.
  if (words.Has(model_header::kAutoConfigTool) && IsWinVistaOrLater()) {
    bDone = RunAutoConfigDialog();
  } else {
    bDone = OnAutoSetup(false);
  }
  // The media names and the print ticket cache are refreshed only after a successful run that was
  // started by the button command.
  if (bDone && bFromCommand) {
    if (CApiPrinterData* pd = GetPrinterData()) {
      pd->LoadCustomMediaNames(true, false);
      pd->ResetPrintTicketCache();
    }
  }
  m_bAutoConfigRunning = false;
  if (HWND hPage = GetPageWindow()) SetFocus(GetDlgItem(hPage, kDevAutoConfig));
}

// ---- Activation -----------------------------------------------------------------

bool CControlSetDevice::Activate(UINT nCtrlId) {
  CApiPrinterData* pd = GetPrinterData();
  HWND hPage = GetPageWindow();
  // Strings are loaded at each activation as well as at page set-up, and the client set is chosen
  // by the same flag both times.
  if (m_bClientStrings)
    LoadClientPageStrings();
  else
    LoadPageStrings();
  InstallSheetProc();
  if (pd && pd->GetUniversalDriverFlag()) RemoveAutoConfigButton();
  // The hot key is held only while this tab is in front. DeActivate gives it back, and
  // OnDestroyPage and the destructor do so too in case the page goes without being deactivated.
  RegisterAutoConfigHotKey();
  Bring3DPictureUpToDate();
  if (hPage) InvalidateRect(hPage, &m_rcPicture, FALSE);
  return CAPIMainControlSet::Activate(nCtrlId);
}

// Stores the picture cache and lets go of the sheet hook and the hot key. It never objects to
// leaving the tab.
bool CControlSetDevice::DeActivate(UINT) {
  if (m_b3DActive) SavePictureCache();
  RemoveSheetProc();
  UnregisterAutoConfigHotKey();
  m_bPictureDone = false;
  return true;
}

// Besides answering the question, this may draw: a stale picture is rendered and cached first, so
// the call can take noticeable time.
bool CControlSetDevice::IsChanged() {
  if (m_b3DActive && m_bPictureStale) {
    m_bPictureReady = SetupDevicePicture(m_dwPictureOptions);
    RenderDevicePicture();
    SavePictureCache();
  }
  return SetupDiffersFromCopy();
}

// Compares the live setup record byte by byte with the copy taken at the last load or apply.
// Without a record or a full-sized copy it reports no difference.
bool CControlSetDevice::SetupDiffersFromCopy() const {
  if (!m_pPrinterSetup || m_setupCopy.size() != sizeof(PRINTER_SETUP)) return false;
  const BYTE* p = reinterpret_cast<const BYTE*>(m_pPrinterSetup);
  // The bytes from dwSaveDate to the end of dwSaveTime are left out, so a new time stamp alone
  // does not count as a change. This relies on the date lying before the time; a field placed
  // between them would go unnoticed.
  constexpr size_t kStampFrom = offsetof(PRINTER_SETUP, dwSaveDate);
  constexpr size_t kStampTo = offsetof(PRINTER_SETUP, dwSaveTime) + sizeof(DWORD);
  return std::memcmp(m_setupCopy.data(), p, kStampFrom) != 0 ||
         std::memcmp(m_setupCopy.data() + kStampTo, p + kStampTo, sizeof(PRINTER_SETUP) - kStampTo) != 0;
}

bool CControlSetDevice::OnApply() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || !m_pPrinterSetup) return false;
  // The comparison copy is renewed only after a successful save. If the save fails, the page still
  // counts as changed.
  if (!pd->SavePrinterSetup()) {
    DebugPrint("CControlSetDevice::OnApply() - Error: the setup record was not saved\n");
    return false;
  }
  const BYTE* p = reinterpret_cast<const BYTE*>(m_pPrinterSetup);
  m_setupCopy.assign(p, p + sizeof(PRINTER_SETUP));
  return true;
}

// ---- Messages ------------------------------------------------------------------

INT_PTR CControlSetDevice::OnPageMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The message is handled first, so that the comparison afterwards sees any change it made to the
  // setup record. The refresh does not alter the returned result.
  const INT_PTR result = HandlePageMessage(hWnd, uMsg, wParam, lParam);
  if (uMsg == WM_COMMAND || uMsg == WM_NOTIFY) NoteSetupChange();
  return result;
}

// Asks for a refresh only while the record differs from the copy, so ordinary notifications on an
// unchanged page post nothing.
void CControlSetDevice::NoteSetupChange() {
  if (!SetupDiffersFromCopy()) return;
  if (CApiUIManager* pManager = GetSheetManager()) pManager->PostRefresh();
}

// Never refuses. It takes the current record as the new point of comparison, so the page counts as
// unchanged from here until the next edit, and a failure while pruning links does not hold up the
// apply.
bool CControlSetDevice::CanApply() {
  if (m_pPrinterSetup) {
    const BYTE* p = reinterpret_cast<const BYTE*>(m_pPrinterSetup);
    m_setupCopy.assign(p, p + sizeof(PRINTER_SETUP));
  }
  // The application links follow the profiles as they are now.
  PruneAppLinks();
  return true;
}

INT_PTR CControlSetDevice::HandlePageMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_COMMAND: {
      const INT id = LOWORD(wParam);
      const UINT code = HIWORD(wParam);
      // Handled before the notification code is looked at, so any command carrying this id starts
      // the configuration.
      if (id == kDevAutoConfig) {
        OnAutoConfigCommand(true);
        return TRUE;
      }
      if (code == BN_CLICKED) {
        switch (id) {
          case kDevUser:
            RunUserDialog();
            return TRUE;
          case kDevAdmin:
            RunAdminDialog();
            return TRUE;
          case kDevPdl:
            RunPdlDialog();
            return TRUE;
          case kDevBinReassign:
            RunBinReassignDialog();
            return TRUE;
          case kDevFormAssign:
            RunFormAssignDialog();
            return TRUE;
          default:
            break;
        }
      }
      // Each notification from the two fields is passed on, and the handlers pick out the loss of
      // focus themselves.
      if (id == kDevMemoryEdit) OnMemoryEdit(code);
      if (id == kDevRamEdit) OnRamDiskEdit(code);
      // Commands end here, including unknown ones; the base class does not see WM_COMMAND from
      // this page.
      return TRUE;
    }
    case WM_HOTKEY:
      OnHotKey(wParam);
      return TRUE;
    case WM_NOTIFY: {
      const auto* pHdr = reinterpret_cast<const NMHDR*>(lParam);
      if (OnSizeSpin(pHdr)) {
        // The page moved the spin itself: the control adds no step of its own.
        SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, 1);
        return TRUE;
      }
      if (!pHdr || pHdr->idFrom != static_cast<UINT_PTR>(kDevOptionTree)) break;
      if (pHdr->code == NM_CLICK) {
        // NM_CLICK carries no position, so the cursor's place is turned into tree coordinates and
        // tested there.
        TVHITTESTINFO hit{};
        GetCursorPos(&hit.pt);
        ScreenToClient(pHdr->hwndFrom, &hit.pt);
        SendMessageW(pHdr->hwndFrom, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        // Only a click on the state image toggles the option. A click on the text leaves the
        // option alone.
        if (hit.hItem && (hit.flags & TVHT_ONITEMSTATEICON)) SetOptionState(hit.hItem, zv::devopts::kActionToggle, 1);
        return TRUE;
      }
      // The code is tested first because only this notification has the key structure behind the
      // pointer. The space bar toggles the row that has the caret, just as a click on its image
      // does.
      if (pHdr->code == TVN_KEYDOWN && reinterpret_cast<const NMTVKEYDOWN*>(lParam)->wVKey == VK_SPACE) {
        auto hItem = reinterpret_cast<HTREEITEM>(
            SendMessageW(pHdr->hwndFrom, TVM_GETNEXTITEM, TVGN_CARET, 0));
        if (hItem) SetOptionState(hItem, zv::devopts::kActionToggle, 1);
        return TRUE;
      }
      break;
    }
    case WM_PAINT: {
      // BeginPaint and EndPaint stay paired even without a device context; otherwise the area
      // would remain invalid and WM_PAINT would keep coming.
      PAINTSTRUCT ps{};
      HDC hdc = BeginPaint(hWnd, &ps);
      if (hdc) PaintDevicePicture(hdc);
      EndPaint(hWnd, &ps);
      return TRUE;
    }
    case WM_MOUSEMOVE: {
      // The coordinates are signed and can be negative, so each half goes through SHORT instead of
      // being read as a large positive number.
      const POINT pt{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
      const bool bOver = m_bBadgeActive && IsPointInControl(hWnd, pt, kDevPdlBadge);
      // The badge is repainted only when the pointer enters or leaves it, which avoids flicker on
      // each mouse move.
      if (bOver != m_bBadgeHover) {
        m_bBadgeHover = bOver;
        RECT rc{};
        if (GetControlRect(hWnd, kDevPdlBadge, &rc)) InvalidateRect(hWnd, &rc, FALSE);
      }
      if (bOver) SetCursor(LoadCursorW(nullptr, IDC_HAND));
      break;
    }
    case WM_LBUTTONDOWN: {
      const POINT pt{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
      HWND hPdl = GetDlgItem(hWnd, kDevPdl);
      // The badge is a second way to the PDL dialog and follows the button's condition: with the
      // button hidden or disabled, the click goes on to the base class.
      if (m_bBadgeActive && IsPointInControl(hWnd, pt, kDevPdlBadge) && hPdl && IsWindowEnabled(hPdl) &&
          IsWindowVisible(hPdl)) {
        RunPdlDialog();
        return TRUE;
      }
      break;
    }
    default:
      break;
  }
  return CAPIMainControlSet::OnPageMessage(hWnd, uMsg, wParam, lParam);
}

// ---- The tab's own picture -----------------------------------------------------

void CControlSetDevice::DrawOwnPicture(HDC hdc) {
  const LONG w = m_rcPicture.right - m_rcPicture.left, h = m_rcPicture.bottom - m_rcPicture.top;
  // An area under 20 pixels either way is left blank, as the fractions used below would shrink to
  // nothing.
  if (!hdc || w < 20 || h < 20) return;
  bool bFeeder = false, bDuplex = false, bDisk = false, bRamDisk = false, bOutput = false;
  for (INT i = 0; i < OptionCount(); ++i) {
    if (!zv::devopts::IsInstalledState(m_anStates[i])) continue;
    const DWORD kind = m_options[i].dwDescriptionId;
    // The kind is tested before the path, so a duplex unit, disk or RAM disk is never also drawn
    // as a feeder or output unit. Several options of one sort still give a single shape.
    if (kind == kKindDuplexUnit) bDuplex = true;
    else if (kind == 3 || kind == 6) bDisk = true;
    else if (kind == kKindRamDisk) bRamDisk = true;
    else if (m_options[i].dwPath == 1) bFeeder = true;
    else if (m_options[i].dwPath == 2) bOutput = true;
  }
  const ModelHeaderWords words(m_pModelHeader);
  const bool bColour = words.Has(model_header::kColorDevice);
  const COLORREF crBody = RGB(214, 214, 206), crFrame = RGB(96, 96, 96), crOption = RGB(186, 198, 214);
  // The body in the middle third, the output tray on its top, the paper
  // cassette in its lower part; installed units around it.
  const LONG bodyW = w * 2 / 5, bodyH = h * 2 / 5;
  // In an area 200 by 150 the body is 80 by 60 and starts 60 from the left and 25 from the top,
  // leaving room for units on both sides and below.
  const LONG x0 = m_rcPicture.left + (w - bodyW) / 2, y0 = m_rcPicture.top + h / 6;
  const RECT body{x0, y0, x0 + bodyW, y0 + bodyH};
  FillBox(hdc, body, crBody, crFrame);
  // Each fraction multiplies before dividing, because 7 / 8 on its own would be 0 in whole
  // numbers. With a body 80 wide the tray runs from 10 to 70.
  const RECT tray{x0 + bodyW / 8, y0 + bodyH / 10, x0 + bodyW * 7 / 8, y0 + bodyH / 4};
  FillBox(hdc, tray, RGB(245, 245, 245), crFrame);
  const RECT cassette{x0 + bodyW / 10, y0 + bodyH * 3 / 5, x0 + bodyW * 9 / 10, y0 + bodyH * 17 / 20};
  FillBox(hdc, cassette, RGB(200, 200, 192), crFrame);
  // The panel: coloured dots on a colour model.
  const RECT panel{x0 + bodyW * 3 / 4, y0 + bodyH * 3 / 10, x0 + bodyW * 19 / 20, y0 + bodyH * 9 / 20};
  FillBox(hdc, panel, bColour ? RGB(64, 140, 200) : RGB(90, 90, 90), crFrame);
  // Holds the lowest edge drawn so far. A feeder moves it down, which keeps the marks from landing
  // on top of the feeder.
  LONG yBottom = body.bottom;
  if (bFeeder) {
    const RECT feeder{x0, yBottom, x0 + bodyW, yBottom + bodyH / 3};
    FillBox(hdc, feeder, crOption, crFrame);
    yBottom = feeder.bottom;
  }
  if (bDuplex) {
    const RECT duplex{x0 - bodyW / 8, y0 + bodyH / 5, x0, y0 + bodyH * 4 / 5};
    FillBox(hdc, duplex, crOption, crFrame);
  }
  if (bOutput) {
    const RECT finisher{body.right, y0, body.right + bodyW / 3, y0 + bodyH};
    FillBox(hdc, finisher, crOption, crFrame);
  }
  // Units inside the device: small marks below it.
  LONG xMark = x0;
  const LONG markW = std::max<LONG>(6, bodyW / 6), markH = std::max<LONG>(4, bodyH / 8);
  // The marks sit half their height below the lowest unit, but are pulled up if they would leave
  // the picture. In an area 150 high with a feeder this gives the smaller of 108 and 142, measured
  // from the top.
  const LONG yMark = std::min<LONG>(yBottom + markH / 2, m_rcPicture.bottom - markH - 1);
  if (bDisk) {
    const RECT disk{xMark, yMark, xMark + markW, yMark + markH};
    FillBox(hdc, disk, RGB(120, 180, 120), crFrame);
    // Moves on by one and a half mark widths, so 13-pixel marks start 19 pixels apart. Without a
    // disk the RAM-disk mark takes the first place.
    xMark += markW + markW / 2;
  }
  if (bRamDisk) {
    const RECT ram{xMark, yMark, xMark + markW, yMark + markH};
    FillBox(hdc, ram, RGB(200, 170, 90), crFrame);
  }
}
