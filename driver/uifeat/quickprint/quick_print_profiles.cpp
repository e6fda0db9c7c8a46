// The Quick Print page's profile list: the profile module and its store,
// the stored default DEVMODE check, the first profile, the list view with
// its pictures, the apply and edit commands by selection, the list's
// notifications, editing a profile and reordering profiles by dragging.
#include <cstring>
#include <string>
#include <vector>

#include "framework/debug.h"
#include "framework/private_block.h"
#include "framework/profile_api.h"
#include "framework/profile_first_run.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui_manager_api.h"
#include "framework/ui/list_drag_image.h"
#include "platform/commctrl_imagelist.h"
#include "platform/commctrl_listview.h"
#include "platform/loader.h"
#include "platform/screen.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_metrics.h"
#include "platform/ximage.h"
#include "profiles/jtprofzvp.h"
#include "quickprint/quick_print_tab.h"
#include "uifeat/profile_module.h"

namespace {

// The profile pictures of the resource module ("PNGS").
constexpr UINT kFirstProfilePicture = 50858;
// The ids run on without a gap, so the last picture is 50858 + 44 = 50902.
constexpr INT kProfilePictureCount = 45;
// The stored default DEVMODE of profile 0 and its value list.
constexpr char kDefaultDevModeValue[] = "ZVP_0000_Default DevMode";
constexpr char kFactoryValueList[] = "ZVP_0000";
constexpr char kClientDataValue[] = "ZvClientData";
// The pause after each scroll of the list while dragging.
constexpr DWORD kDragScrollPause = 500;

// The text of list item nItem (narrow, at most cb - 1 bytes).
void ItemTextA(HWND hList, INT nItem, char* psz, int cb) {
  // cb must be at least 1. The result is cleared first so that a failed conversion reads as empty,
  // and the last byte is forced to zero because WideCharToMultiByte leaves a text that does not
  // fit without a terminator.
  WCHAR text[261] = {};
  LVITEMW item{};
  item.pszText = text;
  item.cchTextMax = 260;
  SendMessageW(hList, LVM_GETITEMTEXTW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item));
  psz[0] = '\0';
  WideCharToMultiByte(CP_ACP, 0, text, -1, psz, cb - 1, nullptr, nullptr);
  psz[cb - 1] = '\0';
}

// The main block of a DEVMODE, when it is whole.
PDMAIN* WholeMain(PrivateBlockHeader* pBlock) {
  // The size is checked before the cast, so a block from a shorter layout comes back as null and
  // is never read past its end.
  return (pBlock && pBlock->dwSize >= sizeof(PDMAIN)) ? reinterpret_cast<PDMAIN*>(pBlock) : nullptr;
}

// The item whose text is exactly the (narrow) name, or -1.
INT FindItemNamed(HWND hList, const char* pszName) {
  // The list holds wide text while the profile store uses narrow names, so the name is converted
  // by the same code page ItemTextA uses. The zeroed extra element keeps it terminated.
  WCHAR wszName[261] = {};
  MultiByteToWideChar(CP_ACP, 0, pszName, -1, wszName, 260);
  LVFINDINFOW find{};
  find.flags = LVFI_STRING;
  find.psz = wszName;
  return static_cast<INT>(
      SendMessageW(hList, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
}

// Without a list the count is 0, so loops over the items do nothing.
INT ItemCount(HWND hList) { return hList ? static_cast<INT>(SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0)) : 0; }

// The search starts after nAfter, so -1 includes the first item. Flags given together must all
// hold for the item. The result is -1 when nothing matches or there is no list.
INT NextItem(HWND hList, INT nAfter, UINT flags) {
  return hList ? static_cast<INT>(SendMessageW(hList, LVM_GETNEXTITEM, static_cast<WPARAM>(nAfter),
                                               MAKELPARAM(flags, 0)))
               : -1;
}

}  // namespace

// ---- The profile module and its store --------------------------------------------------

LPCSTR CControlSetQuickPrint::ProfileModuleName(CApiPrinterData* pd) { return zv::uifeat::ProfileModuleName(pd); }

// Loads the profile module once, reads its exports and attaches a new store. The checks before the
// delete leave an existing store untouched; a failure after it leaves the page without one. The
// module handle is kept, so a later call only replaces the store.
bool CControlSetQuickPrint::CreateProfileList() {
  CApiPrinterData* pd = m_pPrinterData ? m_pPrinterData : GetPrinterData();
  if (!pd || !pd->GetModuleMgr()) return false;
  LPCSTR pszModule = ProfileModuleName(pd);
  if (!pd->IsModuleInstalled(pszModule)) return false;
  delete m_pProfileLinks;
  m_pProfileLinks = nullptr;
  if (!m_hProfileModule) {
    m_hProfileModule = zv::uifeat::LoadProfileModule(pd);
    if (!m_hProfileModule) return false;
    ProfileExports e;
    e.pfnGetClass = reinterpret_cast<PFN_PROFILE_GET_CLASS>(GetProcAddress(m_hProfileModule, "GetClass"));
    e.pfnEditProfileDialog =
        reinterpret_cast<PFN_EDIT_PROFILE_DIALOG>(GetProcAddress(m_hProfileModule, "EditProfileDialog"));
    e.pfnRestorePrinterReg =
        reinterpret_cast<PFN_RESTORE_PROFILE_PRINTER_REG>(GetProcAddress(m_hProfileModule, "RestoreProfilePrinterReg"));
    e.pfnRestoreDevMode = reinterpret_cast<PFN_RESTORE_DEVMODE_FROM_PROFILE>(
        GetProcAddress(m_hProfileModule, "RestoreDevModeFromProfile"));
    // The other three exports may be null and are tested where they are used; without GetClass no
    // store can be made, so that one is required.
    m_exports = e;
  }
  if (!m_exports.pfnGetClass) return false;
  // Must come after the exports are set, because it opens a store through GetClass, and before the
  // attach, because it may replace the DEVMODE that the new store is bound to.
  CheckStoredDefaultDevMode();
  auto* pStore = static_cast<CApiProfilLinkFromToReg*>(m_exports.pfnGetClass("CProfilLinkFromToReg", 14));
  if (!pStore) return false;
  return AttachProfileStore(pStore);
}

// Makes a separate store object for reading and deleting stored values. The caller owns the result
// and must delete it; null means no printer data, no GetClass export or a failed creation.
CApiJTPROFZVP* CControlSetQuickPrint::OpenProfileValues() {
  CApiPrinterData* pd = m_pPrinterData ? m_pPrinterData : GetPrinterData();
  if (!pd || !m_exports.pfnGetClass) return nullptr;
  auto* pValues = static_cast<CApiJTPROFZVP*>(m_exports.pfnGetClass(kProfileFileStoreClass, 14));
  if (!pValues) return nullptr;
  pValues->Init(nullptr, pd->GetFullPrinterName(), INVALID_HANDLE_VALUE, GetSheetManager());
  return pValues;
}

bool CControlSetQuickPrint::CreateTempProfileStore() {
  CApiJTPROFZVP* pValues = OpenProfileValues();
  delete pValues;
  return pValues != nullptr;
}

// The print-management and policy fields of the main block that survive a
// rebuilt default DEVMODE and a profile apply.
void CControlSetQuickPrint::KeptPolicyFields::Take(const PDMAIN* m, bool bPrintManagement) {
  // The management group is copied only when asked for, and the flag is remembered so that
  // PutManagement later writes nothing instead of blank values. The policy markers, sizes and
  // bKeepDuplex are taken in either case.
  bManagement = bPrintManagement;
  if (bManagement) {
    std::memcpy(wszUser, m->Vqpm.wszUsernameVqpm, sizeof(wszUser));
    std::memcpy(bPassword, m->Vqpm.bPasswordVqpm, sizeof(bPassword));
    // Only the low nine policy bits belong to this group.
    dwPolicyFlags = m->Vqpm.dwPolicyFlags & 0x1FFu;
    wPrintSize = m->Vqpm.wPrintSize;
    bNup = m->Vqpm.bNup;
    wOutlookPageLimit = m->Vqpm.wOutlookPageLimit;
    dwRestrictions = m->Vqpm.dwPolicyRestrictions;
  }
  std::memcpy(bMarkers, m->Vqpm.bPolicyMarkers, sizeof(bMarkers));
  wPolicyPrintSize = m->Vqpm.wPolicyPrintSize;
  bPolicyNup = m->Vqpm.bPolicyNup;
  wPolicyOutlookCount = m->Vqpm.wPolicyOutlookCount;
  bKeepDuplex = m->bKeepDuplex;
}

void CControlSetQuickPrint::KeptPolicyFields::PutManagement(PDMAIN* m) const {
  if (!bManagement) return;
  std::memcpy(m->Vqpm.wszUsernameVqpm, wszUser, sizeof(wszUser));
  std::memcpy(m->Vqpm.bPasswordVqpm, bPassword, sizeof(bPassword));
  // Merges instead of overwriting: a target of 0xE05 with kept bits 0x003 becomes 0xE03, the bits
  // above the ninth coming from the rebuilt DEVMODE.
  m->Vqpm.dwPolicyFlags = (m->Vqpm.dwPolicyFlags & ~0x1FFu) | dwPolicyFlags;
  m->Vqpm.wPrintSize = wPrintSize;
  m->Vqpm.bNup = bNup;
  m->Vqpm.wOutlookPageLimit = wOutlookPageLimit;
  m->Vqpm.dwPolicyRestrictions = dwRestrictions;
}

// Writes back all of the ungrouped fields except bKeepDuplex, which the caller must restore itself
// if it wants it kept.
void CControlSetQuickPrint::KeptPolicyFields::PutPolicy(PDMAIN* m) const {
  std::memcpy(m->Vqpm.bPolicyMarkers, bMarkers, sizeof(bMarkers));
  m->Vqpm.wPolicyPrintSize = wPolicyPrintSize;
  m->Vqpm.bPolicyNup = bPolicyNup;
  m->Vqpm.wPolicyOutlookCount = wPolicyOutlookCount;
}

// Compares the size of the stored default DEVMODE with the current one and rebuilds the default
// when they differ. True means the rebuild was gone through, even if a step of it was only logged
// as failed; false means that nothing needed doing or the check could not be made.
bool CControlSetQuickPrint::CheckStoredDefaultDevMode() {
  CApiPrinterData* pd = m_pPrinterData ? m_pPrinterData : GetPrinterData();
  if (!pd || !m_pDevMode) return false;
  CApiJTPROFZVP* pValues = OpenProfileValues();
  if (!pValues) return false;
  const DWORD cbStored = pValues->GetPrinterRegDataSize(nullptr, kDefaultDevModeValue);
  // The full size is the public part plus the driver's own data: 220 and 5000 bytes make 5220, and
  // any other stored size counts as a different layout.
  const DWORD cbCurrent = static_cast<DWORD>(m_pDevMode->dmSize) + m_pDevMode->dmDriverExtra;
  bool bRebuilt = false;
  // A printer without a stored default has nothing to be out of step with.
  if (cbStored != 0 && cbStored != cbCurrent) {
    DebugPrint("CControlSetQuickPrint: the stored default DEVMODE has %lu bytes, the current one %lu\n",
               static_cast<unsigned long>(cbStored), static_cast<unsigned long>(cbCurrent));
    if (!pValues->DeletePrinterRegValue(nullptr, kFactoryValueList))
      DebugPrint("CControlSetQuickPrint: %s was not deleted\n", kFactoryValueList);
    // Values are copied out here rather than pointed to, because saving the default can replace
    // the DEVMODE they live in.
    KeptPolicyFields kept;
    bool bKept = false;
    if (const PDMAIN* m = WholeMain(pd->FindMainPrivateData(m_pDevMode))) {
      kept.Take(m, m_pPrinterSetup && m_pPrinterSetup->bVqpm);
      bKept = true;
    }
    if (!pd->ProfileSaveDefaultDevMode(1)) DebugPrint("CControlSetQuickPrint: the default DEVMODE was not saved\n");
    // The printer data made a new DEVMODE: every pointer into the old one
    // is taken again.
    CAPIMainControlSet::DevModeChanged(pd);
    FetchSettings(pd);
    // m_pDevMode is tested again and the main block looked up again, since both may differ from
    // those read before the save.
    if (m_pDevMode && bKept) {
      if (PDMAIN* m = WholeMain(pd->FindMainPrivateData(m_pDevMode))) {
        kept.PutManagement(m);
        kept.PutPolicy(m);
        m->bKeepDuplex = kept.bKeepDuplex;
      }
      // Follows the write-back, so that the policy flags are built with the kept fields in place.
      pd->BuildPolicyFlags(m_pDevMode);
    }
    // The sheet's other pages and the panel take the new DEVMODE too.
    if (CApiUIManager* pManager = GetSheetManager()) pManager->DevModeChanged();
    bRebuilt = true;
  }
  delete pValues;
  return bRebuilt;
}

// Takes ownership of pStore and deletes the store held before, unless it is the same object. A
// null argument just detaches. The store is already held when a later step returns false, so the
// page still owns it then.
bool CControlSetQuickPrint::AttachProfileStore(CApiProfilLinkFromToReg* pStore) {
  if (pStore != m_pProfileLinks) delete m_pProfileLinks;
  m_pProfileLinks = pStore;
  m_nProfileCount = 0;
  if (!pStore) return false;
  CApiPrinterData* pd = m_pPrinterData ? m_pPrinterData : GetPrinterData();
  if (!pd || !GetMainBlock()) return false;
  // A user's first run sets up the user's values before the store is bound
  // to the DEVMODE, which that set-up may move.
  if (!pd->UserKeyExists(true)) SetUpFirstUserRun(pd);
  // Read after the first-run set-up and not before it, since a pointer taken earlier could refer
  // to the old DEVMODE.
  PDMAIN* m = GetMainBlock();
  if (!m) return false;
  pStore->Init(m, m_pDevMode, pd, GetUIManager(), static_cast<INT>(m_wLanguage));
  // The two flags are opposites: the link is on when profiles are not kept per user.
  m_bProfileLinkOn = m->bProfilesPerUser == 0 ? 1 : 0;
  INT n = pStore->GetProfileCount();
  // A negative count is stored as 0, which then leads to the default entry below, as an empty
  // store does.
  m_nProfileCount = n > 0 ? static_cast<DWORD>(n) : 0;
  pStore->LoadProfiles();
  if (m_nProfileCount == 0) AddDefaultProfileEntry();
  return true;
}

// The old pointer is kept only to be compared, never read through. If the DEVMODE stayed at its
// address the other pages are not told; this page refreshes itself in either case.
void CControlSetQuickPrint::SetUpFirstUserRun(CApiPrinterData* pd) {
  // The user's profile values and the default DEVMODE, the settings this
  // sheet was opened with kept.
  DEVMODEW* before = m_pDevMode;
  profile_first_run::SaveDefaultKeepingCurrent(pd, "CControlSetQuickPrint");
  // Every pointer into the DEVMODE is taken again.
  CAPIMainControlSet::DevModeChanged(pd);
  FetchSettings(pd);
  if (m_pDevMode) pd->BuildPolicyFlags(m_pDevMode);
  // The sheet's other pages and the panel take the DEVMODE again too.
  if (m_pDevMode != before)
    if (CApiUIManager* pManager = GetSheetManager()) pManager->DevModeChanged();
}

// Fills an empty store with one profile whose name and description come from the page's strings.
// The list and the buttons are updated first, then the record is added and saved, and the count is
// read back from the store instead of being assumed to be 1.
void CControlSetQuickPrint::AddDefaultProfileEntry() {
  CApiPrinterData* pd = m_pPrinterData ? m_pPrinterData : GetPrinterData();
  if (!pd || !m_pProfileLinks) return;
  // Zeroed, and each conversion is given one byte less than its field, so both texts end in a
  // terminator.
  ProfileTableRecord first{};
  const std::u16string name = LoadPageString(1940);
  const std::u16string about = LoadPageString(1941);
  WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, first.szName, sizeof(first.szName) - 1, nullptr, nullptr);
  WideCharToMultiByte(CP_ACP, 0, about.c_str(), -1, first.szDescription, sizeof(first.szDescription) - 1, nullptr,
                      nullptr);
  // Listed at once unless the factory-default profile is hidden; the
  // commands follow.
  if (m_hProfileList && !(m_pPrinterSetup && (m_pPrinterSetup->dwProfileFlags & 1u))) {
    ProfileListNode node{};
    std::memcpy(node.strProfileName, first.szName, sizeof(node.strProfileName));
    InsertProfileItem(&node, 0);
  }
  UpdateSelectionState();
  // SaveProfiles is skipped when AddProfile fails, so a store without the new record is not
  // written.
  if (!m_pProfileLinks->AddProfile(&first, pd->IsThisClient() ? 1 : 0) || !m_pProfileLinks->SaveProfiles())
    DebugPrint("CControlSetQuickPrint: the first profile was not stored\n");
  const INT n = m_pProfileLinks->GetProfileCount();
  m_nProfileCount = n > 0 ? static_cast<DWORD>(n) : 0;
  // A client marks that its user's profiles were set up.
  if (pd->IsThisClient()) {
    DWORD dw = 0, cb = sizeof(dw);
    // Only a four-byte value equal to 1 counts as the mark. A missing value, another size or
    // another number is overwritten with 1.
    if (!pd->GetUserReg(kClientDataValue, &dw, &cb) || cb != sizeof(dw) || dw != 1) {
      dw = 1;
      if (!pd->SetUserReg(kClientDataValue, &dw, REG_BINARY, sizeof(dw)))
        DebugPrint("CControlSetQuickPrint: %s was not written\n", kClientDataValue);
    }
  }
}

// ---- The list view and its pictures --------------------------------------------------------

void CControlSetQuickPrint::PrepareProfileListView() {
  if (!m_hProfileList) return;
  HMODULE hModule = GetResourceInstance();
  // The cell: the first picture 12 wider, the page font's height and 23
  // more under it (12 more under a Thai user interface).
  SIZE picture{48, 48};
  // A failed size query may have changed the structure, so the 48 by 48 default is put back.
  if (!PictureSize(kFirstProfilePicture, &picture)) picture = SIZE{48, 48};
  INT nFont = 13;
  if (HFONT hFont = reinterpret_cast<HFONT>(SendMessageW(GetPageWindow(), WM_GETFONT, 0, 0))) {
    LOGFONTW lf{};
    // lfHeight may be negative, which means character height instead of cell height; just the
    // magnitude is used here, and 13 stands when no font can be read.
    if (GetObjectW(hFont, sizeof(lf), &lf) && lf.lfHeight) nFont = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
  }
  // With a 48 by 48 picture and a font height of 13 a cell is 60 wide and 48 + 13 + 23 = 84 high,
  // or 96 with the Thai addition. The height is also the step by which dragging scrolls the list.
  m_nCellWidth = picture.cx + 12;
  m_nCellHeight = picture.cy + nFont + 23 + (((m_wLanguage & 0xFF) == 0x1E) ? 12 : 0);
  // Lets the list reserve room for ten items; it is no limit.
  SendMessageW(m_hProfileList, LVM_SETITEMCOUNT, 10, 0);
  LVCOLUMNW col{};
  col.mask = LVCF_WIDTH;
  col.cx = m_nCellWidth;
  SendMessageW(m_hProfileList, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
  // The list font, made once.
  if (!m_hListFont) {
    QuickPrintItemFont font{};
    m_items.ChooseItemFont(&font);
    HDC hdc = GetDC(nullptr);
    const INT dpi = hdc ? GetDeviceCaps(hdc, LOGPIXELSY) : 96;
    if (hdc) ReleaseDC(nullptr, hdc);
    const INT nPoints = font.nPointSize > 0 ? font.nPointSize : 9;
    // Converts points to pixels: 9 points at 96 dpi give 9 * 96 / 72 = 12. The minus sign asks for
    // that character height, without the internal leading.
    m_hListFont = CreateFontW(-(nPoints * dpi / 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                              static_cast<DWORD>(font.nCharSet), OUT_TT_PRECIS, CLIP_EMBEDDED, PROOF_QUALITY, 0,
                              font.szFaceW[0] ? font.szFaceW : u"Tahoma");
  }
  if (m_hListFont) SendMessageW(m_hProfileList, WM_SETFONT, reinterpret_cast<WPARAM>(m_hListFont), TRUE);
  if (hModule) LoadProfileImages(m_hProfileList);
  SendMessageW(m_hProfileList, LVM_SETICONSPACING, 0, MAKELPARAM(m_nCellWidth, m_nCellHeight));
  CApiPrinterData* pd = m_pPrinterData ? m_pPrinterData : GetPrinterData();
  // Grey behind the items shows a user without write permission that the profiles cannot be
  // changed.
  if (pd && !pd->HasWritePermission())
    SendMessageW(m_hProfileList, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(GetSysColor(COLOR_GRAYTEXT)));
}

// Fills an image list in id order, so a profile's icon number is the offset from the first
// picture. Loading stops at the first picture that fails, which keeps the earlier indexes right; 1
// is returned only if all of them were added.
INT CControlSetQuickPrint::LoadProfileImages(HWND hList) {
  HMODULE hModule = GetResourceInstance();
  if (!hList || !hModule) return 0;
  auto load = [hModule](UINT id, CxImage* pImage) {
    HRSRC hRes = FindResourceW(hModule, MAKEINTRESOURCEW(id), u"PNGS");
    return hRes && pImage->LoadResource(hRes, CXIMAGE_FORMAT_PNG, hModule) && pImage->IsValid();
  };
  CxImage first;
  if (!load(kFirstProfilePicture, &first)) return 0;
  // An image list has one size for all its pictures, and the first picture sets it.
  const INT cx = static_cast<INT>(first.GetWidth()), cy = static_cast<INT>(first.GetHeight());
  HIMAGELIST hImages = ImageList_Create(cx, cy, ILC_COLOR24 | ILC_MASK, 1, 1);
  if (!hImages) return 0;
  HDC hdc = GetDC(nullptr);
  INT nAdded = 0;
  for (INT i = 0; i < kProfilePictureCount; ++i) {
    CxImage image;
    if (!load(kFirstProfilePicture + static_cast<UINT>(i), &image)) break;
    HBITMAP hBitmap = image.MakeBitmap(hdc);
    if (!hBitmap) break;
    // The transparent colour: the picture's top-right pixel (its rows read
    // bottom-up at 24 bits, the top row's last pixel; the row padding is
    // not a pixel).
    const LONG w = static_cast<LONG>(image.GetWidth()), h = static_cast<LONG>(image.GetHeight());
    // DIB rows are padded to four bytes: a width of 50 needs 150 bytes and takes (153 / 4) * 4 =
    // 152.
    const size_t stride = ((static_cast<size_t>(w) * 3 + 3) / 4) * 4;
    std::vector<BYTE> bits(stride * static_cast<size_t>(h));
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    // A positive height asks GetDIBits for bottom-up rows, which is why the top row is looked for
    // at the end of the buffer.
    bmi.bmiHeader.biHeight = h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    bmi.bmiHeader.biCompression = BI_RGB;
    if (w <= 0 || h <= 0 || GetDIBits(hdc, hBitmap, 0, static_cast<UINT>(h), bits.data(), &bmi, DIB_RGB_COLORS) <= 0) {
      DeleteObject(hBitmap);
      break;
    }
    // For 50 by 48 the offset is 152 * 47 + 49 * 3 = 7291, the last pixel of the last stored row.
    const BYTE* px = bits.data() + stride * static_cast<size_t>(h - 1) + static_cast<size_t>(w - 1) * 3;
    // DIB pixels are stored as blue, green, red, so the order is turned round for RGB.
    const COLORREF crKey = RGB(px[2], px[1], px[0]);
    HBITMAP hMask = zv::ui::CreateBitmapMask(hdc, hBitmap, crKey, false);
    // ImageList_Add copies both bitmaps, so they are deleted straight after it whether or not it
    // worked.
    const bool bAdded = hMask && ImageList_Add(hImages, hBitmap, hMask) >= 0;
    if (hMask) DeleteObject(hMask);
    DeleteObject(hBitmap);
    if (!bAdded) break;
    ++nAdded;
  }
  if (hdc) ReleaseDC(nullptr, hdc);
  // The list keeps the pictures added so far; its former list goes.
  if (HIMAGELIST hOld = reinterpret_cast<HIMAGELIST>(
          SendMessageW(hList, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(hImages))))
    if (hOld != hImages) ImageList_Destroy(hOld);
  m_hProfileImages = hImages;
  return nAdded == kProfilePictureCount ? 1 : 0;
}

// Returns the new item's index, or -1 without a list or record. nImage is an index into the
// pictures set by LoadProfileImages.
INT CControlSetQuickPrint::InsertProfileItem(const ProfileListNode* pRecord, INT nImage) {
  if (!m_hProfileList || !pRecord) return -1;
  // One byte longer than the field, so a name that fills the field completely is still terminated.
  char szName[sizeof(pRecord->strProfileName) + 1] = {};
  std::memcpy(szName, pRecord->strProfileName, sizeof(pRecord->strProfileName));
  WCHAR text[64] = {};
  MultiByteToWideChar(CP_ACP, 0, szName, -1, text, 63);
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  // An index beyond the end appends the item, so the list order is the order of the calls.
  item.iItem = 9999;
  item.pszText = text;
  item.iImage = nImage;
  item.lParam = reinterpret_cast<LPARAM>(pRecord);
  return static_cast<INT>(SendMessageW(m_hProfileList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

void CControlSetQuickPrint::RefillProfileList() {
  if (!m_hProfileList) return;
  SendMessageW(m_hProfileList, LVM_DELETEALLITEMS, 0, 0);
  if (!m_pProfileLinks) return;
  ProfileListNode* pHead = m_pProfileLinks->GetListHead();
  if (!pHead) return;
  const bool bHideFactory = m_pPrinterSetup && (m_pPrinterSetup->dwProfileFlags & 1u);
  // The walk stops after the most records a store holds, whatever the links say.
  INT nLeft = 64;
  // The head is only an anchor, so the walk begins at the record after it. Hidden records use up
  // the limit too, and a ring in the links ends after 64 steps.
  for (ProfileListNode* p = pHead->pNext; p && nLeft-- > 0; p = p->pNext) {
    // Record number 0 is the factory default; leaving it out shifts all later items up by one, so
    // an item index cannot be used as a profile number.
    if (bHideFactory && p->nProfRegNum == 0) continue;
    InsertProfileItem(p, p->nProfileIcon);
  }
}

// The record is found by the text shown in the list and not by position, which stays right after
// hidden or moved items.
ProfileListNode* CControlSetQuickPrint::FindListProfile(INT nItem) {
  if (!m_hProfileList || !m_pProfileLinks || nItem < 0) return nullptr;
  char szName[64] = {};
  ItemTextA(m_hProfileList, nItem, szName, sizeof(szName));
  return m_pProfileLinks->FindProfile(szName);
}

// Works out whether the edit and apply buttons are enabled. The tests run from general to specific
// and later ones override earlier ones, so their order matters. With three items, one selected and
// focused that is not the factory default, both end up on; with the factory default selected only
// apply does.
void CControlSetQuickPrint::UpdateSelectionState() {
  HWND hPage = GetPageWindow();
  if (!hPage) return;
  auto enable = [&](INT id, bool on) { on ? EnableDlgItem(hPage, id) : DisableDlgItem(hPage, id); };
  // A locked list switches off all three controls and skips every other rule.
  if (m_bListLock) {
    for (INT id : {kQpEditProfile, kQpProfileList, kQpApplyProfile}) enable(id, false);
    return;
  }
  CApiPrinterData* pd = m_pPrinterData ? m_pPrinterData : GetPrinterData();
  const bool bClient = pd && pd->IsThisClient();
  // A client whose profile link is on can apply profiles but not edit them.
  bool bEdit = !(bClient && m_bProfileLinkOn);
  bool bApply = true;
  const INT nItems = ItemCount(m_hProfileList);
  const INT nSelected = m_hProfileList ? static_cast<INT>(SendMessageW(m_hProfileList, LVM_GETSELECTEDCOUNT, 0, 0)) : 0;
  if (nSelected == 0 || nItems == 1) {
    bEdit = false;
    if (nSelected != 1) bApply = false;
  }
  // The item must be both selected and focused; a selected item without the focus takes the
  // nFocused < 0 path.
  const INT nFocused = NextItem(m_hProfileList, -1, LVNI_SELECTED | LVNI_FOCUSED);
  const std::u16string first = LoadPageString(1940);
  // The factory default is known by its translated name, not by its place, since item 0 can be
  // another profile when the default is hidden.
  auto isFirstName = [&](INT nItem) {
    WCHAR text[64] = {};
    LVITEMW item{};
    item.pszText = text;
    item.cchTextMax = 63;
    SendMessageW(m_hProfileList, LVM_GETITEMTEXTW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item));
    return first == text;
  };
  if (nFocused < 0) {
    if (nSelected > 1) bEdit = bApply = false;
    const UINT state0 = nItems > 0 ? static_cast<UINT>(SendMessageW(m_hProfileList, LVM_GETITEMSTATE, 0, LVIS_SELECTED)) : 0;
    if (state0 & LVIS_SELECTED) bEdit = false;
  } else {
    if (nSelected == 1 && FindListProfile(nFocused) && isFirstName(nFocused)) bEdit = false;
    if (nSelected > 1) bEdit = bApply = false;
    if (nItems == 0) bEdit = bApply = false;
    if (bClient && m_bProfileLinkOn) {
      bEdit = false;
    } else if (nSelected >= 1 && nItems > 0) {
      // Sets both again, overruling the tests above: a lone item with another name becomes
      // editable here even though the one-item rule had turned editing off.
      if (!isFirstName(nFocused)) bEdit = bApply = true;
      else bEdit = false;
    }
    if (nSelected == 1) bApply = true;
    // Last word on a multiple selection, needed because the branch above turns the buttons on for
    // any number of selected items.
    if (nSelected >= 2) bEdit = bApply = false;
  }
  // The refill rule: editing needs a PDL of class 0-3 and a write access.
  if (m_nProfileCount == 0 || (m_pPrinterSetup && m_pPrinterSetup->bPdlId > 3) || !HasWritePermission()) bEdit = false;
  enable(kQpEditProfile, bEdit);
  enable(kQpApplyProfile, bApply);
}

void CControlSetQuickPrint::ShowProfileList() {
  HWND hPage = GetPageWindow();
  if (!hPage || !m_pProfileLinks) return;
  for (INT id : {kQpProfileGroup, kQpProfileLabel, kQpProfileList, kQpApplyProfile}) {
    ShowDlgItem(hPage, id);
    EnableDlgItem(hPage, id);
  }
  // The list is initialised before it is filled, and the buttons are judged last, because that
  // needs the items and may disable the apply button enabled in the loop above.
  InitProfileList();
  RefillProfileList();
  UpdateSelectionState();
}

void CControlSetQuickPrint::RefreshProfilePage() {
  // While this is zero, the change notifications that the refill sets off do not call
  // ShowProfileInPanel. It is set again as the last step.
  m_bProfileListReady = 0;
  if (m_nProfileCount) {
    // The skip request is good for one refresh only and is cleared as it is used.
    if (m_bSkipNextListRefill)
      m_bSkipNextListRefill = 0;
    else
      FillProfileList();
  }
  UpdateProfileCommands();
  if (HWND hPage = GetPageWindow()) {
    // Follows UpdateProfileCommands so that this refusal has the last word on the edit button.
    if (m_nProfileCount == 0 || (m_pPrinterSetup && m_pPrinterSetup->bPdlId > 3) || !HasWritePermission())
      DisableDlgItem(hPage, kQpEditProfile);
  }
  // A non-zero argument marks nothing: it only takes the marking off item 0 when the current
  // profile is not there, and may switch apply off.
  SelectCurrentProfile(1);
  m_bProfileListReady = 1;
}

namespace {
void SetItemState(HWND hList, INT nItem, UINT uState) {
  LVITEMW item{};
  item.state = uState;
  // Only these two state bits are replaced, so 0 clears both and the item's other states stay as
  // they are.
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(hList, LVM_SETITEMSTATE, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item));
}
}  // namespace

// Returns the number of items gone through, not the number that had been selected.
INT CControlSetQuickPrint::ClearProfileSelection() {
  const INT n = ItemCount(m_hProfileList);
  for (INT i = 0; i < n; ++i) SetItemState(m_hProfileList, i, 0);
  return n;
}

void CControlSetQuickPrint::SelectCurrentProfile(INT nSelect) {
  // 1. A UI manager of kind 3 marks nothing; every sheet's UI manager is of
  // kind 2 (the interface has no kind query), so the marking always runs.
  const PDMAIN* m = GetMainBlock();
  if (!m_hProfileList || !m) return;
  // 2. The profile pdMain names (the factory default by the page's own name
  // for it), bounded by its field, in the code page the list's entries are
  // read in.
  char szName[261] = {};
  // The stored name may fill its field without a terminator; strnlen stops at the field's end and
  // the zeroed buffer supplies the missing zero.
  const size_t n = strnlen(m->szProfileName, sizeof(m->szProfileName));
  std::memcpy(szName, m->szProfileName, n);
  if (std::strcmp(szName, kFactoryDefaultProfileName) == 0) {
    const std::u16string factory = LoadPageString(1940);
    szName[0] = '\0';
    WideCharToMultiByte(CP_ACP, 0, factory.c_str(), -1, szName, sizeof(szName) - 1, nullptr, nullptr);
  }
  INT nFound = -1;
  const INT nItems = ItemCount(m_hProfileList);
  // Stops at the first item with exactly this name, case included; nFound stays -1 if the profile
  // is not listed.
  for (INT i = 0; i < nItems && nFound < 0; ++i) {
    char szItem[261] = {};
    ItemTextA(m_hProfileList, i, szItem, sizeof(szItem));
    if (std::strcmp(szItem, szName) == 0) nFound = i;
  }
  if (nFound >= 0 && nSelect == 0) SetItemState(m_hProfileList, nFound, LVIS_SELECTED | LVIS_FOCUSED);
  // Holds for a profile found elsewhere and for one not found, so that item 0 does not stay marked
  // in place of the current profile.
  if (nFound != 0 && nItems > 0) SetItemState(m_hProfileList, 0, 0);
  CApiPrinterData* pd = m_pPrinterData ? m_pPrinterData : GetPrinterData();
  // A client with the link on loses the apply button when the current profile is missing from its
  // list.
  if (nFound < 0 && pd && pd->IsThisClient() && m_bProfileLinkOn)
    if (HWND hPage = GetPageWindow()) DisableDlgItem(hPage, kQpApplyProfile);
}

// True is also the answer when there is no list, no item both selected and focused, or no record
// for it. False therefore proves that a stored profile with a non-zero number is selected.
bool CControlSetQuickPrint::SelectedProfileFlagIsZero() {
  if (!m_hProfileList) return true;
  const INT nItem = static_cast<INT>(SendMessageW(m_hProfileList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                  MAKELPARAM(LVNI_SELECTED | LVNI_FOCUSED, 0)));
  if (nItem < 0) return true;
  // Both states are asked for: the item found must have both.
  const UINT uState = static_cast<UINT>(
      SendMessageW(m_hProfileList, LVM_GETITEMSTATE, static_cast<WPARAM>(nItem), LVIS_SELECTED | LVIS_FOCUSED));
  if ((uState & (LVIS_SELECTED | LVIS_FOCUSED)) != (LVIS_SELECTED | LVIS_FOCUSED)) return true;
  const ProfileListNode* p = FindListProfile(nItem);
  return !p || p->nProfRegNum == 0;
}

// ---- Notifications and editing -------------------------------------------------------------

INT_PTR CControlSetQuickPrint::OnProfileListNotify(const NMHDR* pHeader) {
  // The page gets notifications from several controls, and those of others are left unhandled.
  if (!pHeader || !m_hProfileList || pHeader->hwndFrom != m_hProfileList) return 0;
  HWND hPage = GetPageWindow();
  switch (pHeader->code) {
    case LVN_BEGINDRAG:
      OnBeginDrag(reinterpret_cast<LPARAM>(pHeader));
      return 1;
    case LVN_ENDLABELEDITA:
    case LVN_ENDLABELEDITW:
      // Profiles are renamed in the profile dialogs only.
      return 0;
    case LVN_ITEMCHANGED: {
      const auto* pChange = reinterpret_cast<const NMLISTVIEW*>(pHeader);
      // One click on another item sends several changes, and this filter drops some of them. Going
      // from no state to selected and focused updates the commands, and so does a selected item
      // gaining the focus; an item other than 0 that just loses its states does not.
      if (pChange->uOldState == 0 || pChange->iItem == 0 ||
          (pChange->uNewState == (LVIS_SELECTED | LVIS_FOCUSED) && pChange->uOldState == LVIS_SELECTED))
        UpdateProfileCommands();
      if (m_bProfileListReady) ShowProfileInPanel();
      return 1;
    }
    case NM_DBLCLK:
      // The button's enabled state is the test, so a double click follows the same rules as the
      // button, as worked out in UpdateSelectionState.
      if (hPage && IsWindowEnabled(GetDlgItem(hPage, kQpEditProfile)) &&
          NextItem(m_hProfileList, -1, LVNI_SELECTED | LVNI_FOCUSED) >= 0)
        EditSelectedProfile(true);
      return 1;
    case NM_CLICK:
      // A click on empty space leaves nothing selected, so the buttons have to be judged again.
      if (NextItem(m_hProfileList, -1, LVNI_SELECTED) < 0) UpdateProfileCommands();
      if (m_bProfileListReady) ShowProfileInPanel();
      return 1;
    default:
      return 0;
  }
}

// Edits one profile in the module's dialog and brings the list up to date. bFromList is true for
// the double click, which needs an item both selected and focused; otherwise the focused item is
// enough.
void CControlSetQuickPrint::EditSelectedProfile(bool bFromList) {
  if (!m_hProfileList) return;
  const INT nItem = NextItem(m_hProfileList, -1, bFromList ? (LVNI_SELECTED | LVNI_FOCUSED) : LVNI_FOCUSED);
  if (nItem < 0) return;
  char szName[261] = {};
  ItemTextA(m_hProfileList, nItem, szName, sizeof(szName));
  if (bFromList && m_pProfileLinks) m_pProfileLinks->SetAdded(false);
  char szDropped[260] = {};
  if (m_exports.pfnEditProfileDialog && m_pProfileLinks) {
    const INT nChanged = m_exports.pfnEditProfileDialog(GetPageWindow(), GetUIManager(), m_pProfileLinks, szName,
                                                        szDropped, static_cast<INT>(sizeof(szDropped)));
    // The buffer was filled by another module, so its end is forced before it is read as a string.
    szDropped[sizeof(szDropped) - 1] = '\0';
    if (nChanged) {
      if (!m_pProfileLinks->SaveProfiles()) DebugPrint("CControlSetQuickPrint: the edited profiles were not saved\n");
      FillProfileList();
    }
    // A name here means that a profile was dropped; its item is removed if the list still shows it
    // after the refill.
    if (szDropped[0]) {
      const INT nDropped = FindItemNamed(m_hProfileList, szDropped);
      if (nDropped >= 0) SendMessageW(m_hProfileList, LVM_DELETEITEM, static_cast<WPARAM>(nDropped), 0);
    }
  }
  // The edited profile is selected again, found by its name.
  const INT nAgain = FindItemNamed(m_hProfileList, szName);
  if (nAgain >= 0) {
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(m_hProfileList, LVM_SETITEMSTATE, static_cast<WPARAM>(nAgain), reinterpret_cast<LPARAM>(&state));
  }
  if (bFromList) {
    UpdateProfileCommands();
  } else if (HWND hPage = GetPageWindow()) {
    // After the button was used the focus returns to the list, and the button gets the plain style
    // again so that it does not keep the default button's frame.
    SetFocus(m_hProfileList);
    if (HWND hEdit = GetDlgItem(hPage, kQpEditProfile))
      SendMessageW(hEdit, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  }
}

// ---- Reordering by dragging -------------------------------------------------------------------

bool CControlSetQuickPrint::MayDragProfiles() {
  CApiPrinterData* pd = m_pPrinterData ? m_pPrinterData : GetPrinterData();
  // Only a client with the link on may not reorder. All three drag steps ask again, so a drag
  // stops having effect if this changes midway.
  return !(pd && pd->IsThisClient() && m_bProfileLinkOn);
}

void CControlSetQuickPrint::OnBeginDrag(LPARAM lParam) {
  const auto* pDrag = reinterpret_cast<const NMLISTVIEW*>(lParam);
  if (!pDrag || !m_hProfileList || !MayDragProfiles()) return;
  DebugPrint("LVN_BEGINDRAG - item index = %d\n", pDrag->iItem);
  // A list left from an earlier drag is destroyed before its handle is overwritten.
  if (m_hDragImages) ImageList_Destroy(m_hDragImages);
  m_hDragImages = nullptr;
  m_hDragImages = zv::ui::MakeSelectedRowsDragImage(m_hProfileList);
  // Without an image no drag starts: the flag stays clear, so later moves and releases are
  // ignored.
  if (!m_hDragImages) return;
  ImageList_BeginDrag(m_hDragImages, 0, 0, 0);
  POINT pt = pDrag->ptAction;
  // ptAction is relative to the list, but the drag image is locked to the desktop window and needs
  // screen coordinates.
  ClientToScreen(m_hProfileList, &pt);
  ImageList_DragEnter(GetDesktopWindow(), pt.x, pt.y);
  m_bDragging = 1;
  // With the capture the page gets the moves and the button release even when the mouse is outside
  // it; OnProfileDrag depends on that.
  if (HWND hPage = GetPageWindow()) SetCapture(hPage);
}

void CControlSetQuickPrint::OnDragMove(HWND hWnd, LPARAM lParam) {
  if (!m_bDragging || !m_hProfileList || !MayDragProfiles()) return;
  // With the capture held, coordinates can be negative. The cast to SHORT keeps the sign: 0xFFF6
  // is -10 and not 65526.
  POINT pt{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
  POINT onList = pt;
  MapWindowPoints(hWnd, m_hProfileList, &onList, 1);
  LVHITTESTINFO hit{};
  hit.pt = onList;
  const INT nItem = static_cast<INT>(SendMessageW(m_hProfileList, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  // Off any item the insert mark and the image are taken away first, so that the scrolling below
  // does not leave traces of the image on the list.
  if (nItem < 0) {
    LVINSERTMARK none{};
    none.cbSize = sizeof(none);
    none.iItem = -1;
    SendMessageW(m_hProfileList, LVM_SETINSERTMARK, 0, reinterpret_cast<LPARAM>(&none));
    ImageList_DragShowNolock(FALSE);
    RECT rc{};
    GetClientRect(m_hProfileList, &rc);
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_POS;
    const bool bScrolled = GetScrollInfo(m_hProfileList, SB_VERT, &si) && si.nPos > 0;
    // Scrolls up by one cell only if the list is not already at its top. The pause blocks the
    // thread, which holds the scrolling to about two steps a second.
    if (onList.y < rc.top && bScrolled) {
      SendMessageW(m_hProfileList, LVM_SCROLL, 0, -m_nCellHeight);
      zv::profiles::SleepFor(kDragScrollPause);
    } else if (onList.y > rc.bottom) {
      SendMessageW(m_hProfileList, LVM_SCROLL, 0, m_nCellHeight);
      zv::profiles::SleepFor(kDragScrollPause);
    }
    return;
  }
  ImageList_DragShowNolock(TRUE);
  POINT screen = pt;
  ClientToScreen(hWnd, &screen);
  ImageList_DragMove(screen.x, screen.y);
  if (IsWinVistaOrLater()) {
    const INT nFirst = NextItem(m_hProfileList, -1, LVNI_SELECTED);
    LVINSERTMARK mark{};
    mark.cbSize = sizeof(mark);
    mark.iItem = nItem;
    // Shows where OnDrop will put the item: with item 0 selected and the mouse on item 2 the mark
    // is after 2, with item 3 selected and the mouse on item 1 it is before 1.
    mark.dwFlags = (nFirst >= 0 && nFirst < nItem) ? LVIM_AFTER : 0;
    SendMessageW(m_hProfileList, LVM_SETINSERTMARK, 0, reinterpret_cast<LPARAM>(&mark));
  }
}

void CControlSetQuickPrint::OnDrop(HWND hWnd, LPARAM lParam) {
  // The drag state is taken down before any test that can return, so the image and the capture are
  // released even when the drop changes nothing.
  if (!m_bDragging) return;
  m_bDragging = 0;
  ImageList_DragLeave(GetDesktopWindow());
  ImageList_EndDrag();
  if (m_hDragImages) ImageList_Destroy(m_hDragImages);
  m_hDragImages = nullptr;
  ReleaseCapture();
  if (!m_hProfileList || !m_pProfileLinks || !MayDragProfiles()) return;
  LVINSERTMARK none{};
  none.cbSize = sizeof(none);
  none.iItem = -1;
  SendMessageW(m_hProfileList, LVM_SETINSERTMARK, 0, reinterpret_cast<LPARAM>(&none));
  POINT onList{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
  MapWindowPoints(hWnd, m_hProfileList, &onList, 1);
  LVHITTESTINFO hit{};
  hit.pt = onList;
  INT nTarget = static_cast<INT>(SendMessageW(m_hProfileList, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  if (nTarget < 0) return;
  // Dropping on an item that is itself being moved has no meaning and leaves the order alone.
  if (SendMessageW(m_hProfileList, LVM_GETITEMSTATE, static_cast<WPARAM>(nTarget), LVIS_SELECTED) & LVIS_SELECTED)
    return;
  bool bMoved = false;
  // Each selected item in turn; the list never holds more than a store's
  // profiles, so the walk ends.
  for (INT nGuard = ItemCount(m_hProfileList); nGuard-- > 0;) {
    const INT nSource = NextItem(m_hProfileList, -1, LVNI_SELECTED);
    if (nSource < 0) break;
    char szName[64] = {}, szAfter[64] = {};
    ItemTextA(m_hProfileList, nSource, szName, sizeof(szName));
    INT nInsert = 0;
    // Moving down places the item after the target, moving up places it before. In A B C D, A
    // dropped on C goes in at index 3 after C; D dropped on B goes in at index 1, and its
    // predecessor is A.
    if (nSource < nTarget) {
      nInsert = nTarget + 1;
      ItemTextA(m_hProfileList, nTarget, szAfter, sizeof(szAfter));
    } else {
      nInsert = nTarget;
      // For a drop on the first item szAfter stays empty, as there is no predecessor.
      if (nTarget > 0) ItemTextA(m_hProfileList, nTarget - 1, szAfter, sizeof(szAfter));
    }
    WCHAR text[64] = {};
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
    item.iItem = nSource;
    item.pszText = text;
    item.cchTextMax = 63;
    item.stateMask = ~0u;
    SendMessageW(m_hProfileList, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    item.iItem = nInsert;
    // The copy goes in unselected, so the next search for a selected item finds one that is still
    // to be moved and the loop advances.
    item.state &= ~static_cast<UINT>(LVIS_SELECTED);
    item.stateMask = ~0u;
    const INT nNew = static_cast<INT>(SendMessageW(m_hProfileList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    if (nNew < 0) break;
    // The old item is deleted after the insert, and an insert at or before it has pushed it down
    // by one. D at index 3 inserted at 1 is now at 4, while A at 0 inserted at 3 is still at 0.
    SendMessageW(m_hProfileList, LVM_DELETEITEM, static_cast<WPARAM>(nNew <= nSource ? nSource + 1 : nSource), 0);
    // The target keeps its place in the list as the items move round it.
    if (nSource < nTarget) --nTarget;
    else ++nTarget;
    // The store is moved by names, as its numbering need not match the item indexes.
    if (m_pProfileLinks->MoveProfile(szName, szAfter)) bMoved = true;
  }
  // If the store accepted no move, nothing is saved and the list is not refilled.
  if (!bMoved) return;
  m_pProfileLinks->SetAdded(false);
  m_pProfileLinks->SetRemoved(false);
  if (!m_pProfileLinks->SaveProfiles()) DebugPrint("CControlSetQuickPrint: the new profile order was not saved\n");
  FillProfileList();
  // Done after the refill, so that the button ends up disabled whatever the refill did to it.
  if (HWND hPage = GetPageWindow()) DisableDlgItem(hPage, kQpApplyProfile);
}

// lParam is relative to the page because the page holds the capture, so the page window goes along
// as the origin for the conversions.
void CControlSetQuickPrint::OnProfileDrag(UINT uMsg, WPARAM, LPARAM lParam) {
  HWND hPage = GetPageWindow();
  if (!hPage) return;
  if (uMsg == WM_MOUSEMOVE) OnDragMove(hPage, lParam);
  else if (uMsg == WM_LBUTTONUP) OnDrop(hPage, lParam);
}
