// The Quick Print tab: construction and destruction, the tab operations
// (Activate, DeActivate, DevModeChanged, the lock button's password check)
// and the page's message and command routing.
#include "quickprint/quick_print_tab.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "framework/model_header_words.h"
#include "framework/modeldata/xml_model_header.h"
#include "framework/debug.h"
#include "framework/password_cipher.h"
#include "framework/private_block.h"
#include "framework/ui/tree_list.h"
#include "framework/ui_manager_api.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/winuser_metrics.h"
#include "platform/winuser_dialog.h"
#include "uifeat/main_control_sets.h"
#include "uifeat/panel_dlg.h"

namespace {

// The same value as DM_DUPLEX in the Windows SDK. DevModeChanged tests it in dmFields, because
// dmDuplex means something only when the application marked it as filled in.
constexpr DWORD kDmDuplex = 0x1000;

// Shifts an unsigned one, so that Bit(31), which Activate uses on dwPrintSize, is well defined. n
// must lie in 0 to 31.
inline DWORD Bit(int n) { return 1u << n; }

// Reads a T from a byte offset through memcpy, so the offset needs no alignment. Nothing here
// checks the length or a null base: callers test the pointer first, and for private blocks also
// dwSize.
template <typename T>
T At(const void* base, size_t offset) {
  T v{};
  std::memcpy(&v, static_cast<const BYTE*>(base) + offset, sizeof(T));
  return v;
}

// The write side of At, with the same preconditions. Callers name T explicitly, since the width
// written follows from it: Put<DWORD>(p, off, 0) writes four bytes.
template <typename T>
void Put(void* base, size_t offset, T v) {
  std::memcpy(static_cast<BYTE*>(base) + offset, &v, sizeof(T));
}

// The poster block and its tiling (two 16-bit tile counts, 0x10001 no
// poster).
constexpr DWORD kNoPoster = 0x10001;

// The controls Activate enables and the labels of the tiles.
constexpr INT kActivateLabels[] = {5116, 1457, 5115, 5117, 5118, 50001};

// The ID-tracking password of the printer data ("IDTPassword") and the
// width of its stored form.
constexpr const char* kIdtPasswordValue = "IDTPassword";
// Counted in bytes without a terminator. Buffers that hold the text form are therefore one byte
// longer and start zeroed.
constexpr int kIdtPasswordWidth = 32;

}  // namespace

// Nothing here keeps the pointer, so the new object belongs to the caller.
CApiControlSet* CreateQuickPrintTab(CMainControlSets*) { return new CControlSetQuickPrint(); }

CControlSetQuickPrint::CControlSetQuickPrint()
    : CAPIMainControlSet(kTabIdQuickPrint, kQuickPrintPrivateDataId, kQuickPrintHelpContext, kQpTemplateVista) {
  SetPageOrder(1000);
  SetDefaultExtent(240, 150);
  // The saved procedures, hover flags and rectangles start cleared (the
  // item controls' and m_bInside); the item procedures find the page in
  // their windows' user data.
  m_items.SetProcedures(ProcedureTable(), kSlots);
  // The user data must be this object as long as the item windows live, because the item
  // procedures get their page from it.
  m_items.SetWindowUserData(reinterpret_cast<LONG_PTR>(this));
}

CControlSetQuickPrint::~CControlSetQuickPrint() {
  // Comes before anything is torn down, because the sheet's procedure reaches this object through
  // the sheet's property and would otherwise be led to a half-destroyed tab.
  RestoreSheet();
  // The page first: its WM_DESTROY lets the sheet's panel go.
  if (HWND hPage = GetPageWindow()) DestroyWindow(hPage);
  FreeCustomPaperSizes();
  // Whatever the free left (a head made for a form the language no longer
  // chooses) goes too.
  if (m_pCpsHead) {
    // CpsFree is given the head and the head itself is deleted afterwards, so the order of these
    // two lines matters.
    CpsFree(m_pCpsHead);
    delete m_pCpsHead;
    m_pCpsHead = nullptr;
  }
  if (m_pCpsHeadW) {
    CpsFree(m_pCpsHeadW);
    delete m_pCpsHeadW;
    m_pCpsHeadW = nullptr;
  }
  // The store's code lives in the profile module: the store goes first.
  delete m_pProfileLinks;
  m_pProfileLinks = nullptr;
  if (m_hDragImages) ImageList_Destroy(m_hDragImages);
  m_hDragImages = nullptr;
  if (m_hProfileModule) FreeLibrary(m_hProfileModule);
  m_hProfileModule = nullptr;
  // The items with their windows, then the parser, the loader and the item
  // font (the item controls' own order).
  m_items.DestroyItemWindows(&m_items.Items());
  if (m_hListFont) DeleteObject(m_hListFont);
  m_hListFont = nullptr;
  delete m_pSettingsTree;
  m_pSettingsTree = nullptr;
  m_pSettingsRoot = nullptr;
}

// ---- Helpers ---------------------------------------------------------------------

bool CControlSetQuickPrint::FetchSettings(CApiPrinterData* pPrinterData) {
  // Caches the five pointers the tab operations work on; a null argument falls back to the tab's
  // own printer data. The members are overwritten even when the result is false, and some may then
  // be null, so they may be used only after true. Each operation calls this again instead of
  // relying on pointers from an earlier call.
  m_pPrinterData = pPrinterData ? pPrinterData : GetPrinterData();
  if (!m_pPrinterData) return false;
  m_pdMain = GetMainBlock();
  m_pDevMode = m_pPrinterData->GetDevModeW();
  m_pModelHeader = m_pPrinterData->GetModelHeader();
  m_pPrinterSetup = m_pPrinterData->GetPrinterSetup();
  return m_pdMain && m_pDevMode && m_pModelHeader && m_pPrinterSetup;
}

bool CControlSetQuickPrint::HasWritePermission() {
  CApiPrinterData* pd = GetPrinterData();
  return pd && pd->HasWritePermission();
}

// A lock bit counts only together with bit 20, the master bit. For nBit 14, flags of 0x104000 give
// true and 0x4000 alone gives false. CheckControlAccess clears bit 20, which ends every lock asked
// for through this method. It reads the cached setup, so without a fetched one no lock is in
// force.
bool CControlSetQuickPrint::IsLockInForce(int nBit) const {
  if (!m_pPrinterSetup) return false;
  const DWORD f = m_pPrinterSetup->sAdminFlags.dwFlags;
  return (f & Bit(nBit)) && (f & Bit(20));
}

// The sheet's manager has the first say; the tab's own state, cut to 16 bits, serves only when
// there is no manager.
WORD CControlSetQuickPrint::SheetState() {
  if (CApiUIManager* pManager = GetSheetManager()) return pManager->GetPageMode();
  return static_cast<WORD>(GetState());
}

HWND CControlSetQuickPrint::SheetWindow() {
  CApiUIManager* pManager = GetSheetManager();
  return pManager ? pManager->GetSheetWindow() : nullptr;
}

CPanelDlg* CControlSetQuickPrint::Panel() { return GetPanel(false); }

void CControlSetQuickPrint::InvalidateTileRect(int nSlot, bool bErase) {
  HWND hPage = GetPageWindow();
  // The window test is needed: InvalidateRect with a null handle makes the system repaint every
  // window on the desktop. The slot test keeps PictureRect within its kSlots entries.
  if (!hPage || nSlot < 0 || nSlot >= kSlots) return;
  InvalidateRect(hPage, &m_items.PictureRect(nSlot), bErase ? TRUE : FALSE);
}

// ---- Tab operations -----------------------------------------------------------------

void CControlSetQuickPrint::GetSize(SIZE* pSize) {
  // The base fills the size in first; the tab then keeps a copy of the result for itself.
  CAPIMainControlSet::GetSize(pSize);
  if (!pSize) return;
  m_nWidth = pSize->cx;
  m_nHeight = pSize->cy;
}

// With a parent the page is moved to it, or created there on the first call, then initialised and
// shown. With a null parent an existing page is initialised but hidden, and a page that was never
// created makes the call fail.
bool CControlSetQuickPrint::Show(HWND hParent) {
  if (!InitResourceInstance() || !GetPrinterCommonData()) return false;
  if (hParent) {
    HWND hWnd = GetPageWindow();
    if (hWnd) {
      SetParent(hWnd, hParent);
    } else {
      // The template must be settled before CreatePage, and only then: a page that already exists
      // is reparented and keeps the template it was made from.
      ChooseTemplate();
      if (!CreatePage(hParent)) return false;
    }
    if (!InitPage()) return false;
    ShowPageAtPosition();
    return true;
  }
  if (!GetPageWindow()) return false;
  if (!InitPage()) return false;
  ShowWindow(GetPageWindow(), SW_HIDE);
  return true;
}

void CControlSetQuickPrint::SubclassSheet() {
  HWND hSheet = SheetWindow();
  if (!hSheet) return;
  // The property is set before the procedure is hooked, because the procedure finds its tab
  // through it. A message arriving between the two in the other order would find no tab and end in
  // DefWindowProcW.
  NameTabOnSheet(hSheet);
  HookSheetProcedure(hSheet, &CControlSetQuickPrint::SheetProc, &m_pfnSheetProc);
}

// Runs from DeActivate, OnDestroyPage and the destructor, so it can come several times for one
// hook. The sheet is looked up only while a saved procedure exists; otherwise both helpers get a
// null window.
void CControlSetQuickPrint::RestoreSheet() {
  HWND hSheet = m_pfnSheetProc ? SheetWindow() : nullptr;
  UnhookSheetProcedure(hSheet, &CControlSetQuickPrint::SheetProc, &m_pfnSheetProc);
  ForgetTabOnSheet(hSheet);
}

LRESULT CControlSetQuickPrint::SheetProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return MyPropSheetProc_QuickPrint(hWnd, uMsg, wParam, lParam);
}

// The sheet's help, context help and the commands the page handles go to
// the page; everything else to the sheet's own procedure.
LRESULT CControlSetQuickPrint::MyPropSheetProc_QuickPrint(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The property names the page that is active; only a Quick Print page
  // puts this procedure on the sheet.
  auto* self = dynamic_cast<CControlSetQuickPrint*>(TabNamedBySheet(hWnd));
  // Null when the sheet names no tab or one of another type. No handler runs then, and the message
  // ends in DefWindowProcW, since the saved procedure is a member of the tab.
  if (self) {
    switch (uMsg) {
      case WM_HELP:
        self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kQuickPrintHelpContext);
        return 1;
      case WM_CONTEXTMENU:
        self->OnContextHelp(reinterpret_cast<HWND>(wParam), kQuickPrintHelpContext);
        return 1;
      case WM_COMMAND:
        if (self->OnSheetCommand(wParam, lParam)) return 1;
        break;
      default: break;
    }
  }
  WNDPROC prev = self ? self->m_pfnSheetProc : nullptr;
  // If the saved procedure were this one, CallWindowProcW would call it again without end, so that
  // case takes the default procedure, as a null one does.
  if (!prev || prev == &CControlSetQuickPrint::SheetProc) prev = DefWindowProcW;
  return CallWindowProcW(prev, hWnd, uMsg, wParam, lParam);
}

// The sheet's commands the page handles itself: none yet (the apply hot key
// comes with the profile list).
bool CControlSetQuickPrint::OnSheetCommand(WPARAM, LPARAM) { return false; }

// Brings settings, controls and panel into agreement, in an order where later steps read flags
// that earlier ones set. The id 5126 asks for a narrower run: the profile list and the panel's
// settings list are left alone, and only tiles 2 and 10 are repainted. Any other id, such as the 0
// that OnCommand passes after an unlock, gives the full run.
bool CControlSetQuickPrint::Activate(UINT nCtrlId) {
  if (!m_bInitialized || !FetchSettings(GetPrinterData())) return false;
  PDMAIN* m = m_pdMain;
  PRINTER_SETUP* s = m_pPrinterSetup;
  HWND hPage = GetPageWindow();
  CApiUIManager* pManager = GetSheetManager();
  // 1. A sheet that must close at once closes.
  if (pManager && pManager->GetDialogState()) {
    // Posted rather than sent, so the sheet handles the cancel after this call has returned and
    // not in the middle of it. The remaining steps still run.
    if (HWND hSheet = SheetWindow()) PostMessageW(hSheet, WM_COMMAND, IDCANCEL, 0);
  }
  // 2. The sheet carries this page and its procedure.
  m_bPainted = 0;
  SubclassSheet();
  // 3.
  CheckColorCombination();
  // 4. A custom paper size is copied into pdMain from the custom list.
  const INT nModelSizes = m_pPrinterData->GetMDRecordCount(3);
  // Indexes past the model's own sizes count into the custom list. With 40 model sizes, index 40
  // is custom entry 0 and index 42 is entry 2. A negative count skips the step.
  if (nModelSizes >= 0 && m->Paper.wDestPaperSizeIdx >= nModelSizes)
    SelectCustomPaperSize(static_cast<DWORD>(m->Paper.wDestPaperSizeIdx - nModelSizes));
  // 5. Duplex kept on by a lock or the print policy.
  const bool bForced = (s->sAdminFlags.dwFlags & Bit(14)) || (m->Vqpm.dwPolicyFlags & Bit(6));
  // In Duplex.wFlags bit 3 says duplex is available and bit 0 that it is on. The two branches
  // below are a pair: the first stores the mode when duplex is on but not available, the second
  // brings it back when it is available again but off. Both need bForced and bKeepDuplex.
  const bool bAvailable = (m->Duplex.wFlags & Bit(3)) != 0;
  const bool bDuplexOn = (m->Duplex.wFlags & Bit(0)) != 0;
  if (!bAvailable && bDuplexOn && bForced && m->bKeepDuplex) {
    m->wRememberedDuplex = static_cast<WORD>(m->Duplex.wDuplex & 0x3FFF);
  } else if (bAvailable && !bDuplexOn && bForced && m->bKeepDuplex) {
    m->Duplex.wFlags |= Bit(0);
    // The mode is the low 14 bits and the top two are kept: 0x8001 with a remembered 3 becomes
    // 0x8003. A remembered 1 means one-sided in dmDuplex's coding, which would contradict the on
    // bit just set, so it becomes 2. A remembered 0 leaves the mode as it stands.
    WORD mode = m->wRememberedDuplex;
    if (mode == 1) mode = 2;
    if (mode) m->Duplex.wDuplex = static_cast<WORD>((m->Duplex.wDuplex & 0xC000) | (mode & 0x3FFF));
  }
  // 6. The panel-shown flag follows the sheet's panel.
  {
    CPanelDlg* pPanel = Panel();
    SetPanelShown(pPanel && pPanel->IsCreated() && pPanel->IsShown());
  }
  // 7. The custom paper list, read again.
  FreeCustomPaperSizes();
  // The list is read only if a head could be made for it. The head is not an entry itself, so
  // sizes exist only when it has a pNext.
  const bool bListRead = MakeCustomPaperHead() && LoadCustomPaperSizes();
  const bool bHasSizes = bListRead && (UsesWideCustomList() ? (m_pCpsHeadW && m_pCpsHeadW->pNext)
                                                            : (m_pCpsHead && m_pCpsHead->pNext));
  if (UsesWideCustomList()) {
    // The same has-sizes bit 4 lives in a different field for each list, dwFlags for the wide one
    // and dwUnit for the other. Only the field of the list in use is touched.
    if (bHasSizes) m->WideCustomPaper.dwFlags |= Bit(4); else m->WideCustomPaper.dwFlags &= ~Bit(4);
  } else {
    if (bHasSizes) m->CustomPaper.dwUnit |= Bit(4); else m->CustomPaper.dwUnit &= ~Bit(4);
  }
  // 8. Collation by the driver.
  ApplyConstraints();
  // Bit 15 is dropped before the calculation, so it comes back only if this step or the next one
  // finds a reason. Bit 7 is only added here, never taken away; DeActivate later turns it into
  // dmCollate.
  m->dwFlags &= ~Bit(15);
  ComputeCollationImplied();
  if (m_bCollateByDriver) m->dwFlags |= Bit(7) | Bit(15);
  // 9.
  if ((m->dwFlags & Bit(28)) || (m->bBatchCopy && (m->dwFlags & Bit(19)))) m->dwFlags |= Bit(7) | Bit(15);
  // 10. The output tray's class and the reverse-order check box.
  if (hPage) HideDlgItem(hPage, kQpReverseCheck);
  const bool bNoReverse = Header().Has(model_header::kReverseOrderWithheld);
  // Without a tray record bits 12 and 19 keep their former values, and the check box stays hidden
  // as the line above left it.
  if (ModelDataRecord* pTray = m_pPrinterData->GetMDRecord(6, m->wOutputBin)) {
    const WORD wUnit = At<WORD>(pTray, 16);
    bool bClass2 = At<WORD>(pTray, 18) == 2;
    // A tray that names a unit takes its class from the unit's record, at offset 20, instead of
    // its own word at offset 18. If the unit has no record, the tray does not count as class 2.
    if (wUnit) {
      ModelDataRecord* pUnit = m_pPrinterData->GetMDRecord(16, wUnit);
      bClass2 = pUnit && At<WORD>(pUnit, 20) == 2;
    }
    if (bClass2) m->dwFlags |= Bit(12); else m->dwFlags &= ~Bit(12);
    const bool bPlain = At<WORD>(pTray, 14) == 0 && At<WORD>(pTray, 18) == 0;
    if (bPlain) m->dwFlags |= Bit(19); else m->dwFlags &= ~Bit(19);
    if (hPage) {
      if (wUnit) {
        if (!bNoReverse) ShowDlgItem(hPage, kQpReverseCheck);
        UpdateReverseCheckBox();
        // Hiding comes after UpdateReverseCheckBox, so for a plain tray the box ends hidden
        // whatever that call did to it.
        if (bPlain) HideDlgItem(hPage, kQpReverseCheck);
      } else {
        if (!bPlain && !bNoReverse) ShowDlgItem(hPage, kQpReverseCheck);
        UpdateReverseCheckBox();
      }
    }
  }
  // Reverse order cannot stay on for a plain tray or a model that withholds it. Bit 3 goes before
  // the next line derives the check mark from it, so the two agree.
  if ((m->dwFlags & Bit(19)) || bNoReverse) m->dwFlags &= ~Bit(3);
  if (hPage) CheckDlgButton(hPage, kQpReverseCheck, (m->dwFlags & Bit(3)) ? BST_CHECKED : BST_UNCHECKED);
  // 11. Duplex of the model.
  if (Header().Has(model_header::kManualDuplexModel)) {
    // Bit 0 is duplex switched on and bit 1 its manual form. A manual duplex model loses the
    // first, any other model the second, so they are not both left set after this step.
    m->Duplex.wFlags &= ~Bit(0);
  } else {
    m->Duplex.wFlags &= ~Bit(1);
    if (Header().Has(model_header::kBookletLinkedDuplex)) {
      // On these models a booklet forces duplex on in mode 3, short edge: 0x4002 becomes 0x4003,
      // with the top two bits kept. Without a booklet the duplex choice is left alone.
      if (m->Booklet.wFlags & Bit(0)) {
        m->Duplex.wFlags |= Bit(0);
        m->Duplex.wDuplex = static_cast<WORD>((m->Duplex.wDuplex & 0xC000) | 3);
        SetDuplex();
      }
    } else {
      CheckDuplexBooklet();
    }
  }
  // 12. The rotation check box.
  const BYTE bPdl = s->bPdlId;
  if (hPage) {
    // The flag is cleared before the check mark is taken from it, so a disabled box never shows a
    // tick.
    if (bPdl == 7 || (m->wFeedingEdge & Bit(9))) {
      m->dwFlags &= ~Bit(2);
      DisableDlgItem(hPage, kQpRotateCheck);
    } else {
      EnableDlgItem(hPage, kQpRotateCheck);
    }
    CheckDlgButton(hPage, kQpRotateCheck, (m->dwFlags & Bit(2)) ? BST_CHECKED : BST_UNCHECKED);
  }
  // 13. LeanPrint.
  ResolveLeanPrintConflicts(m_pPrinterData, m);
  // The level sits in bits 20 to 23, so 0x00300000 is level 3 and 0 means off. It is read after
  // the conflicts are resolved, since only the level that survives them counts.
  const DWORD level = (m->dwFlags >> 20) & 0xF;
  m_bLeanPrintOn = level != 0;
  UpdateLeanPrintCheckBox();
  AdjustQualityForPdl();
  // An active level is also written to the low four bits of the restore level: level 3 turns
  // 0x0051 into 0x0053. When LeanPrint is off the member takes that kept level, and with none kept
  // it takes 3 or 1, depending on the model.
  if (level) {
    m_nLeanPrintLevel = static_cast<INT>(level);
    m->wLeanPrintRestoreLevel = static_cast<WORD>((m->wLeanPrintRestoreLevel & ~0xFu) | level);
  } else if (m->wLeanPrintRestoreLevel & 0xF) {
    m_nLeanPrintLevel = m->wLeanPrintRestoreLevel & 0xF;
  } else {
    const bool multi = At<WORD>(m_pModelHeader, offsetof(MDModelHeaderRecord, wLeanPrintLevels)) != 0 || Header().Has(model_header::kSeveralLeanPrintLevels);
    m_nLeanPrintLevel = (!Header().Has(model_header::kQualityRecordLift) && multi) ? 3 : 1;
  }
  // 14. One copy for PDL class 4.
  if (bPdl == 4) {
    // The copy count is held twice, in the DEVMODE and in the driver's own block, and the two must
    // be changed together.
    m_pDevMode->dmCopies = 1;
    m->wCopies = 1;
    if (hPage) DisableDlgItem(hPage, kQpReverseCheck);
  }
  // 15. A block made for another PDL.
  if (m->wPdlId != bPdl) {
    // wPdlId tells which PDL the block was last saved for. DeActivate writes the current one, so
    // the next activation under the same PDL does not overwrite the user's quality choices with
    // defaults.
    ApplyPdlQualityDefaults();
    // Of the low four bits exactly bit 0 is left set, for instance 0x0E becomes 0x01; higher bits
    // are kept.
    m->Color.dwColorCorrection = (m->Color.dwColorCorrection | Bit(0)) & ~(Bit(1) | Bit(2) | Bit(3));
    m->Color.dwMonitorSimulation &= ~Bit(0);
  }
  // 16. No manual duplex on a client.
  if (Header().Has(model_header::kManualDuplexModel) && m_pPrinterData->IsThisClient()) m->Duplex.wFlags &= ~Bit(1);
  // 17. The Quick Print default of the universal driver: a custom size the
  // selected paper source cannot take goes back to the first paper size.
  CPanelDlg* pPanel = Panel();
  if (IsPanelShown() && m_pPrinterData->IsGenericDriver()) {
    // cb goes in as the buffer size. The conditions below rely on their order: the source table
    // must be loaded before the size can be judged against it, and if loading fails the chosen
    // size stays.
    DWORD dwDefault = 0, cb = sizeof dwDefault;
    const bool bDefault = m_pPrinterData->GetPrinterRegData("ZvQPDefault", &dwDefault, &cb) && dwDefault == 1;
    if ((bDefault || (s->sAdminFlags.dwFlags & Bit(10))) && LoadPaperSourceTable() &&
        !IsPaperSizeAllowedForSource()) {
      m->Paper.wDestPaperSizeIdx = 0;
      m->dwPrintSize &= ~Bit(31);
      if (pPanel && pPanel->IsCreated()) pPanel->LoadPaperSizeRecords();
      // Whether duplex is possible is asked again because the paper size has just changed; bit 3
      // would otherwise describe the size that was dropped.
      if (IsDuplexAvailable()) m->Duplex.wFlags |= Bit(3); else m->Duplex.wFlags &= ~Bit(3);
    }
  }
  // 18. The panel.
  if (pPanel && pPanel->IsCreated() && m_bDevModeChanged) {
    const PrivateBlockHeader* pPoster = m_pPrinterData->FindPrivateBlock(kBlockIdPoster, 0);
    // A four-byte read at offset 28 needs a block of at least 32 bytes. A missing or shorter block
    // counts as having no poster, the same as a tiling of 0x10001, one tile by one.
    const DWORD tiling = (pPoster && pPoster->dwSize >= 32) ? At<DWORD>(pPoster, 28) : kNoPoster;
    if (tiling != kNoPoster) {
      pPanel->ShowLayoutPage();
    } else if (m->Nup.wPagesPerSheet > 1) {
      pPanel->ShowLayoutImage(false);
      if (nCtrlId != 5126) pPanel->UpdateDocumentView();
    }
  }
  // DevModeChanged sets this flag to request the layout update above. It is cleared even if no
  // panel exists, so the request does not carry over to a later activation.
  m_bDevModeChanged = 0;
  // 19. Staple and punch, the output tray and the feed edge.
  m_bStapleAvailable = AnyInstalledTrayStaples() ? 1 : 0;
  m_bPunchAvailable = AnyInstalledTrayPunches() ? 1 : 0;
  m_wOutputTray = m->wOutputBin;
  if (m_wOutputTray == 0) ChooseFinishingTrays(0);
  if (IsFeedEdgeAvailable()) m->wFeedingEdge |= Bit(8); else m->wFeedingEdge &= ~Bit(8);
  // 20. No lock button without the lock-button bit.
  if (!(s->sAdminFlags.dwFlags & Bit(20))) {
    // After an unlock CheckControlAccess has cleared bit 20, so the Activate(0) that follows comes
    // through here. With the handle forgotten, CheckControlAccess refuses further clicks at its
    // first test.
    if (hPage) {
      HideDlgItem(hPage, kQpLockButton);
      DisableDlgItem(hPage, kQpLockButton);
    }
    m_hLockButton = nullptr;
    m_bLockShown = 0;
  }
  // 21. A read-only page.
  if (!HasWritePermission()) DisableQuickPrintControls();
  // 22.
  ApplyRedStamp();
  // 23. The profile list.
  if (nCtrlId != 5126) RefreshProfilePage();
  // 24. The restore button.
  if (m_bSheetState && hPage) {
    // Settings equal to the defaults always disable the button. If they differ, it is enabled only
    // under one of the two tracking flags; with neither, button and member stay as they were.
    if (IsSameAsDefaults()) {
      DisableDlgItem(hPage, kQpRestoreDefaults);
      m_bChangedFromDefault = 0;
    } else if (m_bTrackDefaults || m_bTrackDefaultsAlways) {
      EnableDlgItem(hPage, kQpRestoreDefaults);
      m_bChangedFromDefault = 1;
    }
  }
  // 25. The staple kind of one device family.
  if (Header().DeviceClassNibble() == 3 && Header().ModelNumber() == 56 && (m->Staple.wStaple & Bit(9)))
    m->Staple.wStaple = static_cast<WORD>((m->Staple.wStaple & 0xFF00) | 2);
  // 26. The whole panel: its list made again and the page's settings in
  // its rows.
  if (nCtrlId != 5126) {
    if (pPanel && pPanel->IsCreated()) pPanel->RebuildSettingsList();
    ShowSettingsInPanel();
    if (pPanel && pPanel->IsCreated()) pPanel->UpdateMediaSource3D();
  }
  // 27. Labels, and the tiles painted again.
  if (hPage) {
    for (INT id : kActivateLabels) EnableDlgItem(hPage, id);
    if (nCtrlId == 5126) {
      InvalidateTileRect(2);
      InvalidateTileRect(10);
    } else {
      for (int i = 0; i < kSlots; ++i) InvalidateTileRect(i);
    }
  }
  // 28.
  UpdatePanel(m_pDevMode, m);
  // Colour mode 5 exists only on dual-colour models; elsewhere the low three bits fall back to 0
  // and the rest is kept, so 0x0015 becomes 0x0010.
  if ((m->Color.wColorMode & 7) == 5 && !Header().Has(model_header::kDualColor))
    m->Color.wColorMode = static_cast<WORD>(m->Color.wColorMode & ~7u);
  // Paints the invalidated tiles at once instead of waiting for the message loop. It comes last so
  // that the painting sees the final settings.
  if (hPage) UpdateWindow(hPage);
  return true;
}

// Settles the settings for saving and hands the sheet back. False is returned only before
// initialisation: if the settings cannot be fetched, the saving part is skipped but the sheet is
// still restored.
bool CControlSetQuickPrint::DeActivate(UINT) {
  m_bPainted = 0;
  if (!m_bInitialized) return false;
  if (FetchSettings(GetPrinterData())) {
    PDMAIN* m = m_pdMain;
    PRINTER_SETUP* s = m_pPrinterSetup;
    ApplyConstraints();
    ResolveNupPublishingConflict(s, m, 1);
    CheckPosterConflicts(s, m);
    m->wPdlId = s->bPdlId;
    // The application sees collation only through dmCollate, so it is derived from bit 7 after the
    // constraints have had their chance to change that bit.
    m_pDevMode->dmCollate = (m->dwFlags & Bit(7)) ? 1 : 0;
    // Bit 16 is set for collated jobs only when none of option bits 1, 2 and 21 is present and the
    // model needs no buffering; otherwise it stays as it was. Uncollated jobs lose it unless
    // CheckBufferingReq still asks for it.
    if (m->dwFlags & Bit(7)) {
      if (!(s->dwOptionFlags & (Bit(1) | Bit(2) | Bit(21))) && !buffering::ModelNeedsBuffering(m_pModelHeader))
        m->dwFlags |= Bit(16);
    } else if (!CheckBufferingReq(m_pModelHeader, m, s)) {
      m->dwFlags &= ~Bit(16);
    }
    if (ModelHeaderWords(m_pModelHeader).ColourUiType() == 2 && (m->Duplex.wFlags & Bit(0))) m->Color.wFlags &= ~Bit(5);
    UpdateBasicDefaultFlag();
    if (s->sAdminFlags.dwFlags & Bit(18))
      ApplyImagingDefaults();
    else
      UpdateImagingDefaultFlag();
    if (m->Nup.wPagesPerSheet > 1) {
      PrivateBlockHeader* p = m_pPrinterData->FindPrivateBlock(kBlockIdSecurityPackage, 0);
      // The size test covers the whole four-byte field, so a shorter block is left untouched
      // rather than written past its end.
      if (p && p->dwSize >= offsetof(SecurityPackageBlock, nPageMode) + 4)
        Put<DWORD>(p, offsetof(SecurityPackageBlock, nPageMode), 0);
    }
  }
  RestoreSheet();
  return true;
}

// Carries the application's DEVMODE choices over into the driver's own block. An early return
// leaves m_bDevModeChanged as it was, so such a call does not itself request Activate's layout
// update.
void CControlSetQuickPrint::DevModeChanged(CApiPrinterData* pPrinterData) {
  CAPIMainControlSet::DevModeChanged(pPrinterData);
  // 1.
  if (!FetchSettings(pPrinterData)) return;
  PDMAIN* m = m_pdMain;
  DEVMODEW* dm = m_pDevMode;
  PRINTER_SETUP* s = m_pPrinterSetup;
  CApiPrinterData* pd = m_pPrinterData;
  // 2. A source above 9999 carries a media type; the source's record.
  if (dm->dmDefaultSource > 9999) {
    // For example, source 10005 becomes media type 5 with source 7, the Windows value for
    // automatic selection.
    dm->dmMediaType = static_cast<DWORD>(dm->dmDefaultSource - 10000);
    dm->dmDefaultSource = 7;
  }
  {
    INT code = dm->dmDefaultSource;
    // The code must be translated before the search, because the loop compares it with the source
    // codes in the model's records.
    if (s->dwOptionFlags & Bit(8)) code = pd->GetReassignedSource(static_cast<WORD>(code));
    // The first matching record wins. Without a match the index becomes 0, the first source,
    // rather than keeping the previous choice.
    WORD found = 0;
    const INT n = pd->GetMDRecordCount(5);
    for (INT i = 0; i < n; ++i) {
      ModelDataRecord* r = pd->GetMDRecord(5, static_cast<WORD>(i));
      if (r && At<SHORT>(r, 14) == code) {
        found = static_cast<WORD>(i);
        break;
      }
    }
    m->Paper.wSourceIdx = found;
  }
  // 3. Without a duplex choice of the application, nothing more.
  if (!(dm->dmFields & kDmDuplex)) return;
  // 4.
  DWORD uniform = 0, cb = sizeof(uniform);
  // Counts as set only when the value exists, is a full DWORD and is not zero. It makes a
  // one-sided request in dmDuplex leave the duplex settings alone.
  m_bDuplexUniform = (pd->GetPrinterRegData("ZvDuplexUniform", &uniform, &cb) && cb == sizeof(uniform) && uniform) ? 1 : 0;
  const bool bForced = (s->sAdminFlags.dwFlags & Bit(14)) || (m->Vqpm.dwPolicyFlags & Bit(6));
  // Clears only the on bit. The mode stays in wDuplex, where it can still be read when duplex
  // comes back.
  auto duplexOff = [m]() { m->Duplex.wFlags &= ~Bit(0); };
  // 5.
  if (dm->dmDuplex == 2 || dm->dmDuplex == 3) {
    // In dmDuplex 2 and 3 are the two-sided modes, long and short edge. If duplex is not available
    // the request is dropped and the block stays unchanged.
    if (IsDuplexAvailable()) {
      m->Duplex.wFlags |= Bit(0) | Bit(3);
      m->Duplex.wDuplex = static_cast<WORD>((m->Duplex.wDuplex & 0xC000) | dm->dmDuplex);
    }
  } else if (dm->dmDuplex == 1 && !m_bDuplexUniform) {
    // 6.
    const BYTE pdl = s->bPdlId;
    if (pdl != 1 && pdl != 2 && pdl != 4 && pdl != 7) {
      // Either requirement missing is enough to turn duplex off, unless it is forced. The second
      // question is asked after the first may have cleared the on bit, so it sees the changed
      // settings.
      if (!IsBufferingReq(m_pModelHeader, m, s) && !bForced) duplexOff();
      if (!CheckBufferingReq(m_pModelHeader, m, s) && !bForced) duplexOff();
    } else {
      // The same option bits and model test decide bit 16 in DeActivate. If they do not apply and
      // bit 12 of wMailbox is clear, an output bin record with 18 at offset 14 has the same
      // effect.
      bool bHost = (s->dwOptionFlags & (Bit(1) | Bit(2) | Bit(21))) || buffering::ModelNeedsBuffering(m_pModelHeader);
      if (!bHost && !(m->wMailbox & Bit(12))) {
        ModelDataRecord* bin = pd->GetCurrentOutputBinRecord();
        bHost = bin && At<WORD>(bin, 14) == 18;
      }
      if (bHost) {
        if (!IsBufferingReq(m_pModelHeader, m, s) && !bForced) duplexOff();
        // Here the DEVMODE is written back. If duplex is still on and CheckBufferingReq asks for
        // nothing, the application's 1 is replaced by the block's mode, so 0x4003 gives dmDuplex
        // 3; in every other case it stays 1.
        if (!CheckBufferingReq(m_pModelHeader, m, s) && (m->Duplex.wFlags & Bit(0)))
          dm->dmDuplex = static_cast<SHORT>(m->Duplex.wDuplex & 0x3FFF);
        else
          dm->dmDuplex = 1;
      } else if (!CheckBufferingReq(m_pModelHeader, m, s) && !bForced) {
        duplexOff();
      }
    }
  }
  // 7. PDL class 7.
  if (s->bPdlId == 7) {
    m->dwFlags &= ~Bit(2);
    // A booklet is taken apart completely for this PDL: pages per sheet, order and flags are reset
    // with it so that no half of the layout remains. A policy with bit 3 set, when bVqpm is on,
    // keeps it.
    if ((m->Booklet.wFlags & Bit(0)) && !(s->bVqpm && (m->Vqpm.dwPolicyFlags & Bit(3)))) {
      m->Nup.wPagesPerSheet = 1;
      s->wTpdlOptions &= static_cast<WORD>(~kTpdlMultiplePagesPerSheet);
      m->Nup.wOrder = 12;
      m->Nup.dwFlags &= ~(Bit(0) | Bit(3));
      m->Booklet.wFlags &= static_cast<WORD>(~(Bit(0) | Bit(1)));
    }
  }
  // 8. A browser that asks for colour or black and white.
  if (LPCWSTR image = pd->GetModuleFileNameOfProcess()) {
    // Looks for the name anywhere in the process path and is case-sensitive, so a differently
    // written name does not match and the colour mode stays untouched.
    if (std::u16string_view(image).find(u"chrome.exe") != std::u16string_view::npos) {
      WORD mode = m->Color.wColorMode & 7;
      // The colour lock no longer counts once CheckControlAccess has set bColorLockReleased.
      const bool bColourLocked = Header().Has(model_header::kColorDevice) && (s->sAdminFlags.dwFlags & Bit(7)) && !m->bColorLockReleased;
      if (dm->dmColor == 1) {
        mode = 2;
      } else if (dm->dmColor == 2) {
        // A request for colour still ends in mode 2, the one used for black and white, when a lock
        // or the policy demands it. Otherwise modes 5 and 4 survive if their own condition holds,
        // and everything else becomes 0: 0x0012 turns into 0x0010. A dmColor other than 1 or 2
        // changes nothing.
        if ((Header().Has(model_header::kColourLockOption) && (s->dwOptionFlags & Bit(10))) || (m->Vqpm.dwPolicyFlags & Bit(1)) ||
            bColourLocked)
          mode = 2;
        else if (mode == 5 && Header().Has(model_header::kDualColor))
          mode = 5;
        else if (mode == 4 && (m->dwFlags & Bit(30)))
          mode = 4;
        else
          mode = 0;
      }
      m->Color.wColorMode = static_cast<WORD>((m->Color.wColorMode & ~7u) | mode);
    }
  }
  // 9. The panel.
  CPanelDlg* pPanel = Panel();
  if (pPanel && pPanel->IsCreated() && pPanel->IsShown()) {
    if (PrivateBlockHeader* pPoster = pd->FindPrivateBlock(kBlockIdPoster, 0); pPoster && pPoster->dwSize >= 32) {
      const DWORD tiling = At<DWORD>(pPoster, 28);
      const DWORD hi = tiling >> 16, lo = tiling & 0xFFFF;
      // The tiling packs two counts into one DWORD: 0x00010002 gives hi 1 and lo 2. The pairs 1 by
      // 2, 2 by 1, 4 by 2 and 2 by 4 need model support.
      const bool odd = (hi == 1 && lo == 2) || (hi == 4 && lo == 2) || (hi == 2 && lo == 1) || (hi == 2 && lo == 4);
      if (odd && (!Header().Has(model_header::kA3PosterForA4) || m->wPdlId == 11)) {
        // Bit 28 has to go together with the tiling, because Activate takes that bit as a reason
        // to turn on collation by the driver.
        Put<DWORD>(pPoster, 28, kNoPoster);
        m->dwFlags &= ~Bit(28);
      }
    }
    pPanel->LoadPaperSizeRecords();
    pPanel->UpdateDocumentView();
    if (!pd->GetUniversalDriverFlag()) pPanel->UpdateJobStorageIcon();
    pPanel->RebuildSettingsList();
  }
  // 10. The media type's record.
  {
    // Unlike the source search above, a media type without a record leaves the earlier index in
    // place.
    const INT n = pd->GetMDRecordCount(4);
    for (INT i = 0; i < n; ++i) {
      ModelDataRecord* r = pd->GetMDRecord(4, static_cast<WORD>(i));
      if (r && static_cast<DWORD>(At<SHORT>(r, 14)) == dm->dmMediaType) {
        m->Paper.wMediaTypeIdx = static_cast<WORD>(i);
        break;
      }
    }
  }
  // 11.
  m_bDevModeChanged = 1;
}

INT CControlSetQuickPrint::RunIdTrackingPasswordDialog(HWND hOwner, IdtPasswordEntry* pEntry) {
  // Only a result of 1 counts as confirmed; anything else is treated as a cancel.
  return CIDTrkPsdConfDlg::Run(hOwner, m_pdMain, GetUIManager(), pEntry) == 1 ? IDOK : IDCANCEL;
}

// Asks for the password and, if it matches, lifts the locks in the fetched setup. True means that
// the flags have changed but the page has not been brought up to date; OnCommand follows it with
// Activate(0) for that.
bool CControlSetQuickPrint::CheckControlAccess(HWND hControl) {
  // 1. Only the lock button, and only with a stored password.
  if (!hControl || !m_hLockButton || hControl != m_hLockButton) return false;
  if (!HasStoredPassword(kIdtPasswordValue) || !FetchSettings(GetPrinterData())) return false;
  PRINTER_SETUP* s = m_pPrinterSetup;
  // 2. The password dialog hands the typed text over in memory.
  IdtPasswordEntry entry;
  const INT result = RunIdTrackingPasswordDialog(GetPageWindow(), &entry);
  BYTE* pEntry = s->abReserved1356;
  bool bGranted = false;
  if (result == IDOK) {
    // 3. The stored password, deciphered; an all-zero value is taken as it is.
    BYTE stored[kIdtPasswordWidth] = {};
    DWORD cb = sizeof(stored);
    char szStored[kIdtPasswordWidth + 1] = {};
    if (m_pPrinterData->GetPrinterRegData(kIdtPasswordValue, stored, &cb)) {
      if (HasNonZeroByte(stored, kIdtPasswordWidth) &&
          ReadStoredPassword(stored, kIdtPasswordWidth, szStored, sizeof(szStored)) < 0)
        szStored[0] = '\0';
    }
    // The lock password the setup keeps (stored form, a clear one read as
    // it is) must name the same password.
    char szKept[kIdtPasswordWidth + 1] = {};
    if (ReadStoredPassword(s->abGuiLockPassword, kIdtPasswordWidth, szKept, sizeof(szKept)) < 0) szKept[0] = '\0';
    char szEntry[kIdtPasswordWidth + 1] = {};
    // Copies 32 bytes into a zeroed buffer of 33, so the typed text is terminated even when it
    // fills the whole width.
    std::memcpy(szEntry, entry.szTyped, kIdtPasswordWidth);
    // 4.
    bGranted = szStored[0] && std::strcmp(szEntry, szStored) == 0 &&
               (!HasNonZeroByte(s->abGuiLockPassword, kIdtPasswordWidth) || std::strcmp(szEntry, szKept) == 0);
    // The wipes stand outside the comparison, so the plain text leaves these buffers after a
    // mismatch as well as after a match.
    WipeSecret(stored, sizeof(stored));
    WipeSecret(szStored, sizeof(szStored));
    WipeSecret(szKept, sizeof(szKept));
    WipeSecret(szEntry, sizeof(szEntry));
  }
  // Nothing typed stays in the record (an older prompt left it at +1356);
  // the kept lock password stays in its stored form.
  WipeSecret(pEntry, kIdtPasswordWidth);
  if (!bGranted) {
    // A cancelled dialog ends without a message; the warning is only for a password that was
    // entered and did not match.
    if (result == IDOK) {
      UINT style = MB_ICONWARNING | MB_OK;
      if (IsRTLLanguage()) style |= MB_RTLREADING | MB_RIGHT;
      ShowMessage(GetPageWindow(), 3424, 8957, style);
    }
    return false;
  }
  // 5. The locks are lifted.
  HWND hPage = GetPageWindow();
  if (IsWindowVisible(m_hLockButton)) {
    ShowWindow(m_hLockButton, SW_HIDE);
    EnableWindow(m_hLockButton, FALSE);
    m_bLockShown = 0;
  }
  // With a nonzero state the unlock is recorded in the settings block and the colour lock goes
  // too. Otherwise only this object remembers it, and bit 7 stays.
  if (GetState()) {
    m_pdMain->bIdTrackingUnlocked = 1;
    m_pdMain->bColorLockReleased = 1;
    s->sAdminFlags.dwFlags &= ~Bit(7);
  } else {
    m_bUnlockedHere = 1;
  }
  // Bit 20 is among these, so IsLockInForce answers false for every lock from here on, and the
  // next Activate removes the lock button.
  for (int b : {14, 15, 16, 17, 18, 19, 20, 23}) s->sAdminFlags.dwFlags &= ~Bit(b);
  s->sAdminFlags3.dwFlags &= ~Bit(1);
  if (hPage)
    for (INT id : {1476, 1460, 1065, 1461, 1462, 1128}) EnableDlgItem(hPage, id);
  return true;
}

// ---- Messages and commands ------------------------------------------------------------

void CControlSetQuickPrint::OnInitPage(HWND) {}

void CControlSetQuickPrint::OnDestroyPage(HWND) {
  RestoreSheet();
  // The button is a child of the page and goes with it, so keeping its handle would leave
  // CheckControlAccess comparing against a dead window.
  m_hLockButton = nullptr;
  m_bLockShown = 0;
}

INT_PTR CControlSetQuickPrint::OnCtlColorStatic(HDC hdc, HWND hControl) {
  const INT id = GetDlgCtrlID(hControl);
  for (INT label : kQpLabelIds) {
    if (label != id) continue;
    // A transparent background and the hollow brush let the tile picture show through behind the
    // label. Since the text colour is set by hand, the disabled state must be turned into grey
    // here as well. Controls that are not labels return 0 and keep the default look.
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(IsWindowEnabled(hControl) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    return reinterpret_cast<INT_PTR>(GetStockObject(NULL_BRUSH));
  }
  return 0;
}

INT_PTR CControlSetQuickPrint::OnPageMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_INITDIALOG: return TRUE;
    case WM_DESTROY:
      // The base lets the sheet's panel save its state and go.
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      // BeginPaint marks the area as painted and must be matched by EndPaint on the same
      // structure; without the pair Windows would go on sending WM_PAINT.
      BeginPaint(hWnd, &ps);
      PaintLockButtonPicture(&ps);
      EndPaint(hWnd, &ps);
      m_bPainted = 1;
      return 1;
    }
    case WM_NOTIFY: {
      const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
      if (!pHeader || !m_hProfileList || pHeader->hwndFrom != m_hProfileList) return 0;
      // A dialog procedure cannot return a notification's result directly. It goes into
      // DWLP_MSGRESULT, and TRUE tells the dialog manager to use it.
      SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, OnProfileListNotify(pHeader));
      return TRUE;
    }
    case WM_HELP:
      OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kQuickPrintHelpContext);
      return 1;
    case WM_CONTEXTMENU:
      OnContextHelp(reinterpret_cast<HWND>(wParam), kQuickPrintHelpContext);
      return 1;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_CTLCOLORSTATIC: return OnCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_MOUSEMOVE: {
      // Mouse coordinates are signed and go negative when a drag leaves the page to the left or
      // top: 0xFFFB must be read as -5, not 65531.
      const POINT pt{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
      OnProfileDrag(uMsg, wParam, lParam);
      OnPageHover(pt);
      return 1;
    }
    case WM_LBUTTONUP: OnProfileDrag(uMsg, wParam, lParam); return 0;
    case WM_HOTKEY: OnApplyHotKey(wParam, lParam); return 0;
    default: return 0;
  }
}

// Runs ahead of each tile's own click handler. A changed tile no longer matches the selected
// profile, so the selection goes, and with it the two buttons that act on it.
void CControlSetQuickPrint::OnTileChange() {
  RefreshPanel();
  ClearProfileSelection();
  if (HWND hPage = GetPageWindow()) {
    DisableDlgItem(hPage, kQpEditProfile);
    DisableDlgItem(hPage, kQpApplyProfile);
  }
}

void CControlSetQuickPrint::OnCommand(WORD wId, WORD wCode, HWND hControl) {
  // A notification code of 0 is BN_CLICKED. Cases that test bClicked ignore other notifications of
  // the same control, and nothing happens before initialisation.
  const bool bClicked = wCode == 0 && m_bInitialized;
  HWND hPage = GetPageWindow();
  switch (wId) {
    case 1944: if (bClicked) { OnTileChange(); OnOrientationClick(); } return;
    case 1986:
      if (bClicked) {
        OnTileChange();
        // When colour cannot be selected, the click still clears the profile selection but leaves
        // the quality unchanged.
        if (m_bColorSelectable) OnQualityClick();
      }
      return;
    case 50000: if (bClicked) { OnTileChange(); OnLeanPrintClick(); } return;
    case 1008: if (bClicked) { OnTileChange(); OnCollateClick(); } return;
    case 1946:
      if (bClicked) {
        OnTileChange();
        // The same forced-duplex test as in Activate. If the settings cannot be fetched the duplex
        // counts as not forced, and the click advances by one ordinary step.
        const bool bForced = FetchSettings(GetPrinterData()) &&
                             ((m_pPrinterSetup->sAdminFlags.dwFlags & Bit(14)) || (m_pdMain->Vqpm.dwPolicyFlags & Bit(6)));
        const bool bShortOn = m_pdMain && (m_pdMain->Duplex.wFlags & Bit(0)) && (m_pdMain->Duplex.wDuplex & 0x3FFF) == 3;
        if (bForced && bShortOn) {
          // The off state is skipped: short edge goes on to long edge.
          OnDuplexClick(TRUE);
          OnDuplexClick(TRUE);
        } else {
          OnDuplexClick(FALSE);
        }
        // OnTileChange rebuilt the list before the mode changed, so it is built again to show the
        // new one.
        if (CPanelDlg* pPanel = Panel(); pPanel && pPanel->IsCreated()) pPanel->RebuildSettingsList();
      }
      return;
    case 1963: if (bClicked) { OnTileChange(); OnNupClick(); } return;
    case 1972: if (bClicked) { OnTileChange(); OnStapleClick(); } return;
    case 1973: if (bClicked) { OnTileChange(); OnPunchClick(); } return;
    case kQpLockButton:
      // A command sent without a control handle is taken as coming from the known lock button,
      // since CheckControlAccess compares handles.
      if (bClicked && CheckControlAccess(hControl ? hControl : m_hLockButton)) Activate(0);
      return;
    case kQpRestoreDefaults:
      // The user is asked first, so the panel is refreshed only after the question has been
      // confirmed.
      if (m_bInitialized && ConfirmRestoreDefaults() && m_bSheetState) RefreshPanel();
      return;
    case kQpCustomise:
      if (!m_bInitialized) return;
      OnQuickPrintEdited();
      if (hPage) SetFocus(GetDlgItem(hPage, kQpCustomise));
      return;
    case kQpEditProfile:
      if (bClicked) EditSelectedProfile(false);
      return;
    case kQpApplyProfile:
      if (!m_bInitialized) return;
      OnApplyProfile();
      // Disabling the button also stops the hot key, because OnApplyHotKey checks the button's
      // state.
      if (hPage) DisableDlgItem(hPage, kQpApplyProfile);
      ClearProfileSelection();
      return;
    default: return;
  }
}

void CControlSetQuickPrint::OnApplyHotKey(WPARAM, LPARAM lParam) {
  CApiUIManager* pManager = GetSheetManager();
  if (pManager && pManager->IsAboutRunning()) return;
  // The high word of WM_HOTKEY's lParam is the virtual key; the modifiers in the low word are not
  // compared.
  if (HIWORD(lParam) != m_nApplyKey) return;
  HWND hPage = GetPageWindow();
  HWND hApply = hPage ? GetDlgItem(hPage, kQpApplyProfile) : nullptr;
  // The hot key may do no more than the button could: if that is missing, disabled or hidden, the
  // key is ignored.
  if (!hApply || !IsWindowEnabled(hApply) || !IsWindowVisible(hApply)) return;
  // Goes through the page's command handling with code 0, as a click does, so key and button share
  // one path.
  SendMessageW(hPage, WM_COMMAND, kQpApplyProfile, 0);
}

void CControlSetQuickPrint::RefreshPanel() {
  CPanelDlg* pPanel = Panel();
  if (!pPanel || !pPanel->IsCreated()) return;
  pPanel->RebuildSettingsList();
  pPanel->UpdateDocumentView();
}
