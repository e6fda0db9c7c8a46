// The Layout tab's object: template and labels, the one-time page
// initialisation, the sheet subclass, the panel binding, the hot keys and
// the paper-size lookups.
#include "layout/layout_tab.h"
#include "framework/ui_manager_api.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "framework/module_entry.h"
#include "framework/printer_data.h"
#include "framework/module_mgr.h"
#include "framework/modeldata/record.h"
#include "framework/ui/dialog_helpers.h"
#include "platform/commctrl_updown.h"
#include "platform/debug.h"
#include "platform/strings.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "uifeat/main_control_sets.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

using namespace layout;

namespace layout {

// The low byte of the language id selects the letters, so 0x0407 and 0x0807 both use case 7.
// French is the exception: the full id 0x0C0C has its own set. A letter of 0 means that the action
// has no hot key in that language, and OnHotKey drops a key of 0 before it compares.
HotKeyLetters HotKeysForLanguage(WORD wLangId) {
  switch (LOBYTE(wLangId)) {
    case 2: return {'L', 'K', 'J'};
    case 5: return {'O', 'N', 'B'};
    case 6: return {'B', 'P', 0};
    case 7: return {'B', 'S', 'W'};
    case 8: return {'B', 'R', 'P'};
    case 10: return {'E', 'C', 'U'};
    case 11: return {'S', 'L', 'U'};
    case 12: return wLangId == 0x0C0C ? HotKeyLetters{'B', 'P', 'U'} : HotKeyLetters{'M', 'R', 'U'};
    case 14: return {'S', 'P', 'V'};
    case 16: return {'M', 'I', 'U'};
    case 19: return {'R', 'S', 'H'};
    case 20: return {'R', 'P', 'T'};
    case 21: return {'D', 'U', 'P'};
    case 22: return {'M', 'F', 'U'};
    case 24: return {'N', 'S', 'V'};
    case 25: return {'T', 'H', 'D'};
    case 29: return {'M', 'F', 'N'};
    case 31: return {'C', 'P', 'V'};
    case 39: return {'M', 'N', 0};
    default: return {'U', 'O', 'R'};
  }
}

// The Windows version matters for a few cases only: 18 and 193 look at Windows 10, the default
// looks at Vista, and the remaining languages have one fixed template. Language 9 gets 11720 on
// Vista or later and 11719 before it.
UINT LayoutTemplateFor(BYTE bLanguage, bool bVistaOrLater, bool bWin10OrLater) {
  switch (bLanguage) {
    case 1:
    case 13:
    case 41: return 11754;
    case 17: return 11723;
    case 18: return bWin10OrLater ? 11719 : 11724;
    case 192: return 11722;
    case 193: return bWin10OrLater ? 11719 : 11721;
    default: return bVistaOrLater ? 11720 : 11719;
  }
}

// Null covers missing printer data, a missing block and a block shorter than kPosterBlockSize, so
// a caller that must tell these apart has to look the block up itself. The pointer leads into the
// printer data and must be fetched again after a private block is added.
PosterBlock* FindPosterBlock(CApiPrinterData* pd) {
  PrivateBlockHeader* p = pd ? pd->FindPrivateBlock(kBlockIdPoster, 0) : nullptr;
  if (!p || p->dwSize < kPosterBlockSize) return nullptr;
  return reinterpret_cast<PosterBlock*>(p);
}

}  // namespace layout

namespace {

// A tiling with a zero count is no poster.
DWORD SaneTiles(DWORD dw) { return (LOWORD(dw) == 0 || HIWORD(dw) == 0) ? kPosterNoTiling : dw; }


// The previous procedures of the subclassed pictures (one Layout page at a
// time per process).
struct PictureSlot {
  INT nCtrlId;
  WNDPROC pfnPrev;
};
// InitPage fills in pfnPrev when it subclasses the controls, and LayoutPictureProc reads it on
// each message. The table is shared by the whole process, so a second page would overwrite the
// first one's procedures.
PictureSlot g_pictures[] = {{kPicNup, nullptr},          {kPicPoster, nullptr},     {kPicScale, nullptr},
                            {kPicBookletOff, nullptr},   {kPicBindLeft, nullptr},   {kPicBindRight, nullptr},
                            {kPicFullBleedOff, nullptr}, {kPicFullBleed1, nullptr}, {kPicFullBleed2, nullptr},
                            {kPicFullBleed3, nullptr}};

PictureSlot* SlotFor(INT nCtrlId) {
  for (PictureSlot& s : g_pictures)
    if (s.nCtrlId == nCtrlId) return &s;
  return nullptr;
}

}  // namespace

// ---- Picture procedures ---------------------------------------------------------

LRESULT LayoutPictureProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  const INT id = GetDlgCtrlID(hWnd);
  PictureSlot* slot = SlotFor(id);
  WNDPROC prev = slot ? slot->pfnPrev : nullptr;
  HWND hPage = GetParent(hWnd);
  // The page window carries the pointer to its tab in DWLP_USER, so the picture needs no data of
  // its own.
  auto* base = hPage ? reinterpret_cast<CAPIMainControlSet*>(GetWindowLongPtrW(hPage, DWLP_USER)) : nullptr;
  auto* self = static_cast<CControlSetLayout2*>(base);
  // Hands the message to the control's former procedure. A control without a slot or a saved
  // procedure gets 0.
  auto pass = [&]() -> LRESULT { return prev ? CallWindowProcW(prev, hWnd, uMsg, wParam, lParam) : 0; };
  // Messages can arrive while the page has no tab or no main block. They are passed on here, and
  // the reference to the main block below depends on this test.
  if (!self || !self->m_pdMain) return pass();

  struct Info {
    // While this byte is nonzero the picture shows no hand cursor, and WM_SETCURSOR goes to the
    // former procedure.
    BYTE* pbLock;
    UINT nTip;
    // The control that mirrors the hover: it is set to the pushed state while the mouse is over
    // the picture and released when the mouse leaves.
    INT nPartner;
    // When this byte is nonzero, entering and leaving the picture repaint pRect on the page. Null
    // means no repaint.
    BYTE* pbHot;
    const RECT* pRect;
    // Marks the booklet pictures, whose cursor and tooltip work only while IsBookletOffered holds.
    bool bBooklet;
  };
  Info info{nullptr, 0, 0, nullptr, nullptr, false};
  const PDMAIN& m = *self->m_pdMain;
  switch (id) {
    case kPicNup:
      info = {&self->m_bNupLocked, m.Nup.wPagesPerSheet == 1 ? 562u : 561u, kNupPartner, &self->m_bHotNup,
              &self->m_rcPicNup, false};
      break;
    case kPicPoster:
      info = {&self->m_bPosterLocked, self->m_dwPosterTiles == kPosterNoTiling ? 562u : 561u, kPosterPartner,
              &self->m_bHotPoster, &self->m_rcPicPoster, false};
      break;
    // The scale picture has no tooltip, partner or rectangle. The mouse messages below therefore
    // pass it on before they use any of these.
    case kPicScale: info = {&self->m_bScaleLocked, 0, 0, nullptr, nullptr, false}; break;
    case kPicBookletOff:
      info = {&self->m_bBookletLocked, 562, kBookletOffPartner, &self->m_bHotBookletOff, &self->m_rcPicBookletOff,
              true};
      break;
    case kPicBindLeft:
      info = {&self->m_bBookletLocked, 6201, kBindLeftPartner, &self->m_bHotBindLeft, &self->m_rcPicBindLeft, true};
      break;
    case kPicBindRight:
      info = {&self->m_bBookletLocked, 6202, kBindRightPartner, &self->m_bHotBindRight, &self->m_rcPicBindRight,
              true};
      break;
    case kPicFullBleedOff:
      info = {&self->m_bFullBleedLocked, 562, kFullBleedOffPartner, &self->m_bHotFullBleedOff, &self->m_rcPicFullBleedOff,
              false};
      break;
    case kPicFullBleed1:
      info = {&self->m_bFullBleedLocked, 8508, kFullBleed1Partner, &self->m_bHotFullBleed1, &self->m_rcPicFullBleed1,
              false};
      break;
    case kPicFullBleed2:
      info = {&self->m_bFullBleedLocked, 8509, kFullBleed2Partner, &self->m_bHotFullBleed2, &self->m_rcPicFullBleed2,
              false};
      break;
    case kPicFullBleed3:
      info = {&self->m_bFullBleedLocked, 8510, kFullBleed3Partner, &self->m_bHotFullBleed3, &self->m_rcPicFullBleed3,
              false};
      break;
    default: return pass();
  }
  const bool bOffered = !info.bBooklet || self->IsBookletOffered();
  switch (uMsg) {
    case WM_ERASEBKGND: return 1;  // the page paints the picture
    case WM_PAINT: {
      // The picture the page's painter chose for this control.
      PAINTSTRUCT ps{};
      // BeginPaint and EndPaint run even when there is no picture to draw. Without them the update
      // region would stay invalid and WM_PAINT would keep coming.
      HDC hdc = BeginPaint(hWnd, &ps);
      const UINT shown = self->ShownPicture(id);
      if (hdc && shown) {
        RECT r{};
        GetClientRect(hWnd, &r);
        self->DrawPngResource(hWnd, hdc, CAPIMainControlSet::PngPlacement{shown, false, r, 0, SIZE{0, 0}});
      }
      EndPaint(hWnd, &ps);
      return 0;
    }
    case WM_SETCURSOR:
      if (!bOffered) return FALSE;
      if (info.pbLock && *info.pbLock) return pass();
      // wParam names the window under the pointer, so the hand is set only when that is the
      // picture itself. TRUE stops further processing, which could set another cursor.
      if (reinterpret_cast<HWND>(wParam) == hWnd) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
      }
      return FALSE;
    case WM_MOUSEMOVE:
      if (id == kPicScale) return pass();
      if (bOffered) self->ShowToolTip(info.nTip, hWnd);
      return 0;
    case WM_NCHITTEST:
      if (id == kPicScale) return pass();
      // The hit test serves as the start of the hover. TrackMouseEvent delivers one WM_MOUSELEAVE
      // per request, so the flag keeps the request from being repeated until that message clears
      // it. The flag belongs to the tab and not to the picture, so one hover is tracked at a time.
      if (!self->m_bTrackingMouse) {
        TRACKMOUSEEVENT tme{};
        tme.cbSize = sizeof(tme);
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = hWnd;
        if (TrackMouseEvent(&tme)) {
          HWND hPartner = GetDlgItem(hPage, info.nPartner);
          // A disabled partner keeps its look. BM_SETSTATE changes only the highlight and does not
          // click the button.
          if (hPartner && IsWindowEnabled(hPartner)) SendMessageW(hPartner, BM_SETSTATE, TRUE, 0);
          if ((id == kPicNup || id == kPicPoster) && hPartner) SendMessageW(hPartner, WM_KEYDOWN, VK_TAB, 0);
          if (info.pbHot && *info.pbHot) InvalidateRect(hPage, info.pRect, TRUE);
          self->m_bTrackingMouse = 1;
        }
      }
      return pass();
    case WM_MOUSELEAVE: {
      if (id == kPicScale) return pass();
      // Cleared first, so that the next hit test can start a new hover.
      self->m_bTrackingMouse = 0;
      HWND hPartner = GetDlgItem(hPage, info.nPartner);
      if (hPartner && IsWindowEnabled(hPartner)) SendMessageW(hPartner, BM_SETSTATE, FALSE, 0);
      if (id == kPicNup || id == kPicPoster) {
        // For these two pictures the tooltip is taken down only in modes 2 and 3. In other modes
        // it is left as it is.
        const INT mode = self->GetToolTipMode();
        if (mode == 2 || mode == 3) self->DeactivateToolTip();
      }
      if (info.pbHot && *info.pbHot) InvalidateRect(hPage, info.pRect, TRUE);
      return pass();
    }
    default: return pass();
  }
}

// ---- Object ------------------------------------------------------------------------

CControlSetLayout2::CControlSetLayout2() : CAPIMainControlSet(kTabId, kPrivateDataId, kHelpContext, 11720) {
  SetPageOrder(1000);
  SetDefaultExtent(240, 150);
}

// The sheet is released before the page window goes, so that messages sent during the destruction
// no longer reach this tab through the sheet's procedure.
CControlSetLayout2::~CControlSetLayout2() {
  ReleaseSheet();
  HWND hWnd = GetPageWindow();
  if (hWnd && IsWindow(hWnd)) DestroyWindow(hWnd);
  // Both chains go with the tab, whatever the UI language is by now.
  if (m_pCpsList) CpsFree(m_pCpsList);
  delete m_pCpsList;
  if (m_pCpsListW) CpsFree(m_pCpsListW);
  delete m_pCpsListW;
  m_pCpsList = m_pCpsListCur = m_pCpsListTail = nullptr;
  m_pCpsListW = m_pCpsListWCur = m_pCpsListWTail = nullptr;
}

// A tab that goes while its page is active leaves the sheet its own
// procedure and no pointer to the tab.
void CControlSetLayout2::ReleaseSheet() {
  // If the sheet window is already gone there is nothing to unhook, and only the handle is
  // dropped. This also makes a second call harmless.
  if (!m_hSheet || !IsWindow(m_hSheet)) {
    m_hSheet = nullptr;
    return;
  }
  // The link from the sheet to this tab is cut before the procedure is restored, so a message in
  // between finds no tab and takes the fallback path of MyPropSheetProc_Layout.
  ForgetTabOnSheet(m_hSheet);
  UnhookSheetProcedure(m_hSheet, &CControlSetLayout2::MyPropSheetProc_Layout, &m_pfnSheetProc);
  m_hSheet = nullptr;
}

CApiControlSet* CreateLayoutTab(CMainControlSets*) { return new CControlSetLayout2(); }

// The language the user chose in the setup record wins over that of the printer data, and US
// English stands in when there is no printer data. GetTemplateId clears bUserSetChange for some
// languages, after which this method returns the printer data's language for them.
WORD CControlSetLayout2::SetupLanguage() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return 0x0409;
  const PRINTER_SETUP* s = pd->GetPrinterSetup();
  if (s && s->bUserSetChange) return LOWORD(s->dwUserLangID);
  return pd->GetLanguageId();
}

// A manual duplex model rules the booklet out whatever its other flags say. Otherwise either of
// the two booklet flags is enough.
bool CControlSetLayout2::IsBookletOffered() const {
  return !Header().Has(model_header::kManualDuplexModel) &&
         (Header().Has(model_header::kBookletOffered) || Header().Has(model_header::kBookletLinkedDuplex));
}

bool CControlSetLayout2::IsFullBleedOffered() const { return Header().Has(model_header::kFullBleedRestriction); }

// Besides choosing the template, this loads the printer data, header, setup record and page
// language that later methods use. It returns 0 when the printer data or the model header is
// missing.
UINT CControlSetLayout2::GetTemplateId() {
  m_pPrinterData = GetPrinterData();
  m_pModelHeader = m_pPrinterData ? m_pPrinterData->GetModelHeader() : nullptr;
  if (!m_pPrinterData || !m_pModelHeader) return 0;
  m_pPrinterSetup = m_pPrinterData->GetPrinterSetup();
  m_wLangID = m_pPrinterData->GetLanguageId();
  switch (LOBYTE(m_wLangID)) {
    case 17: case 18: case 192: case 193: case 30: case 42: case 25: case 8: case 1: case 13:
      // For these languages the user's own choice is switched off in the setup record itself, not
      // just ignored here, so SetupLanguage follows the printer data as well.
      if (m_pPrinterSetup) m_pPrinterSetup->bUserSetChange = 0;
      break;
    default:
      // The page language is replaced before the template is chosen, so that the template and the
      // later language tests on m_wLangID agree.
      if (m_pPrinterSetup && m_pPrinterSetup->bUserSetChange) m_wLangID = LOWORD(m_pPrinterSetup->dwUserLangID);
      break;
  }
  const bool bVista = IsWinVistaOrLater();
  if (bVista) (void)IsVistaLayoutLanguage();
  return LayoutTemplateFor(LOBYTE(m_wLangID), bVista, IsWin10OrLater());
}

void CControlSetLayout2::GetSize(SIZE* pSize) {
  CAPIMainControlSet::GetSize(pSize);
  // The size reported by the base class is kept as well, and InitPage calls this method at its end
  // for that copy.
  if (pSize) m_sizePage = *pSize;
}

// Resources and common data must be ready before the page is created, since InitPage runs as the
// callback of ShowSetUpPage and fails without the common data.
bool CControlSetLayout2::Show(HWND hParent) {
  if (!InitResourceInstance() || !GetPrinterCommonData()) return false;
  return ShowSetUpPage(hParent, [this] { return InitPage(); });
}

void CControlSetLayout2::InitHotKeys() {
  const HotKeyLetters k = HotKeysForLanguage(SetupLanguage());
  m_chKeyGutter = k.chGutter;
  m_chKeyPoster = k.chPoster;
  m_chKeyDefaults = k.chDefaults;
}

// The high word of a WM_HOTKEY lParam is the virtual key code, which for a letter equals its
// capital in ASCII. The letters of HotKeysForLanguage can therefore be compared directly.
void CControlSetLayout2::OnHotKey(LPARAM lParam) {
  CApiUIManager* pManager = GetSheetManager();
  if (pManager && pManager->IsAboutRunning()) return;
  const UINT key = HIWORD(lParam);
  // A language without one of the keys stores 0 for it, so a key of 0 would otherwise match that
  // entry.
  if (key == 0) return;
  INT id = 0;
  if (key == m_chKeyGutter) id = kGutterButton;
  else if (key == m_chKeyPoster) id = kPosterSettings;
  else if (key == m_chKeyDefaults) id = kDefaultButton;
  if (!id) return;
  HWND hPage = GetPageWindow();
  HWND hButton = hPage ? GetDlgItem(hPage, id) : nullptr;
  // The key acts like a click, but only on a button that could be clicked at this moment. A hidden
  // or disabled button ignores it.
  if (hButton && IsWindowEnabled(hButton) && IsWindowVisible(hButton)) SendMessageW(hPage, WM_COMMAND, id, 0);
}

// ---- Sheet subclass -------------------------------------------------------------

void CControlSetLayout2::TogglePanel() {
  if (!m_pPanel) return;
  CApiUIManager* pManager = GetSheetManager();
  if (IsPanelShown()) {
    m_pPanel->Hide();
  } else {
    if (!m_pPanel->IsCreated()) m_pPanel->Create(GetPageWindow(), m_pdMain, GetUIManager());
    m_pPanel->Show();
    // The panel is shared by the tabs of the sheet, so its layout picture is set from here only
    // while this tab's page is the current help page.
    if (pManager && pManager->GetHelpPageId() == static_cast<INT>(kTabId)) {
      if (m_dwPosterTiles != kPosterNoTiling) {
        m_pPanel->SetPosterTiling(m_dwPosterTiles);
        m_pPanel->ShowLayoutImage(true);
      } else {
        m_pPanel->ShowLayoutImage(false);
      }
    }
  }
  // The shown state is flipped last because the choice above depends on its old value.
  SetPanelShown(!IsPanelShown());
}

// True means that the command is used up and the sheet's own procedure does not see it.
bool CControlSetLayout2::OnSheetCommand(HWND, WPARAM, LPARAM lParam) {
  if (!m_pPanel) return false;
  CApiUIManager* pManager = GetSheetManager();
  if (!pManager) return false;
  HWND hCtrl = reinterpret_cast<HWND>(lParam);
  // Only a command of the panel button itself toggles the panel: commands
  // without a window (OK and Cancel from the keyboard, accelerators) are
  // the sheet's.
  if (hCtrl && hCtrl == pManager->GetExtraButtonWindow()) {
    TogglePanel();
    SetFocus(hCtrl);
    return true;
  }
  // Before the About window opens, the tab is asked to deactivate. If DeActivate returns false the
  // command is consumed here, otherwise it goes on to the sheet.
  if (hCtrl && hCtrl == pManager->GetAboutWindow()) return !DeActivate(0);
  return false;
}

void CControlSetLayout2::OnSheetMove(HWND hSheet, WPARAM, LPARAM lParam) {
  if (m_pPanel && m_pPanel->IsShown()) m_pPanel->FollowSheet(hSheet, lParam);
}

void CControlSetLayout2::DestroyPanel() {
  CAPIMainControlSet::DestroyPanel();
  // The base class takes the shared panel down. The pointer is cleared so that the null tests in
  // the other methods see that it is gone.
  m_pPanel = nullptr;
}

void CControlSetLayout2::OnDestroyPage(HWND) {
  // Hot keys are registered for a window, so they are given up while the page still exists.
  RegisterHotKeys(false);
  DestroyPanel();
}

LRESULT CControlSetLayout2::MyPropSheetProc_Layout(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The tab is found through the name that InitPage put on the sheet. After ReleaseSheet there is
  // none, and messages go straight to the fallback below.
  auto* self = static_cast<CControlSetLayout2*>(TabNamedBySheet(hWnd));
  if (self) {
    switch (uMsg) {
      // A move ends here and is not passed to the former procedure, unlike commands that
      // OnSheetCommand does not use.
      case WM_MOVE: self->OnSheetMove(hWnd, wParam, lParam); return 0;
      case WM_HELP: self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kHelpContext); return 1;
      case WM_COMMAND:
        if (self->OnSheetCommand(hWnd, wParam, lParam)) return 1;
        break;
      default: break;
    }
  }
  WNDPROC prev = self ? self->m_pfnSheetProc : nullptr;
  // Without a saved procedure one is looked up for the sheet window, so that the sheet still
  // handles its messages when the tab is gone.
  if (!prev) {
    CApiUIManager* pManager = self ? self->GetSheetManager() : nullptr;
    prev = SheetFallbackProcedure(pManager ? pManager->GetSheetWindow() : hWnd,
                                  &CControlSetLayout2::MyPropSheetProc_Layout);
  }
  return CallWindowProcA(prev, hWnd, uMsg, wParam, lParam);
}

// ---- Paper sizes --------------------------------------------------------------------

INT CControlSetLayout2::SelectA3PaperSize(CApiPrinterData* pd) {
  if (!pd) return 0;
  const INT n = pd->GetMDRecordCount(3);
  for (INT i = 0; i < n; ++i) {
    ModelDataRecord* r = pd->GetMDRecord(3, static_cast<WORD>(i));
    if (!r) break;
    if (ReadMDField<SHORT>(r, 16) == 8) {
      if (m_pdMain) m_pdMain->Paper.wDestPaperSizeIdx = static_cast<WORD>(i);
      return i;
    }
  }
  return 0;
}

bool CControlSetLayout2::IsA4WithA3Poster() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || !m_pdMain) return false;
  ModelDataRecord* r = pd->GetMDRecord(3, m_pdMain->Paper.wPaperSizeIdx);
  // The source paper must be A4, number 9 in Windows, before the model flag is consulted.
  if (!r || ReadMDField<SHORT>(r, 16) != 9) return false;
  ModelDataRecord* h = pd->GetModelHeader();
  return h && ModelHeader(h).Has(model_header::kA3PosterForA4);
}

// Unlike SelectA3PaperSize this searches the common data's table, changes nothing and skips an
// entry without a record instead of stopping. The loop is bounded by both counts, as they come
// from different sources. Here too 0 can mean no match.
INT CControlSetLayout2::FindA3PaperIndex() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || !m_ppPaperSizes) return 0;
  const INT n = pd->GetMDRecordCount(3);
  for (INT i = 0; i < n && i < m_nPaperSizeCount; ++i) {
    const ModelDataRecord* r = m_ppPaperSizes[i].pRecord;
    if (r && ReadMDField<SHORT>(r, 16) == 8) return i;
  }
  return 0;
}

void CControlSetLayout2::LoadPaperSizeRecords() {
  if (!m_pPrinterData || !m_pdMain) return;
  m_nPaperSizeCount = m_pPrinterData->GetMDRecordCount(3);
  // Large output paper (A3 and the sheets beside it) is marked in +68 bit 1;
  // a custom output size or one without its record is not large paper.
  const WORD wDest = m_pdMain->Paper.wDestPaperSizeIdx;
  // The stored index is checked against the count first, because it can point past the records,
  // for instance for a custom size.
  const ModelDataRecord* r =
      static_cast<INT>(wDest) < m_nPaperSizeCount ? m_pPrinterData->GetMDRecord(3, wDest) : nullptr;
  bool bLarge = false;
  if (r) {
    // These field values mark the large sheets. With any other value, or without a record, the
    // flag is cleared below, so a mark left from an earlier paper does not survive.
    switch (ReadMDField<WORD>(r, 12)) {
      case 380:
      case 385:
      case 386:
      case 389:
      case 391:
      case 489:
        bLarge = true;
        break;
      default:
        break;
    }
  }
  if (bLarge)
    m_pdMain->Booklet.wFlags |= 2u;
  else
    m_pdMain->Booklet.wFlags &= static_cast<WORD>(~2u);
}

// ---- Custom paper sizes -----------------------------------------------------------------

bool CControlSetLayout2::UsesWideCustomList() {
  CApiPrinterData* pd = m_pPrinterData ? m_pPrinterData : GetPrinterData();
  return pd && (pd->GetLanguageId() & 0xFF) == 42;
}

// Creates the empty head from which the chain hangs, and keeps a head that already exists. It must
// run before LoadCustomPaperSizes and the append methods, which give up without a head.
bool CControlSetLayout2::MakeCustomSizeHead() {
  if (UsesWideCustomList()) {
    if (!m_pCpsListW) m_pCpsListW = new (std::nothrow) CPSNodeW();
    return m_pCpsListW != nullptr;
  }
  if (!m_pCpsList) m_pCpsList = new (std::nothrow) CPSNode();
  return m_pCpsList != nullptr;
}

bool CControlSetLayout2::LoadCustomPaperSizes() {
  CApiPrinterData* pd = m_pPrinterData ? m_pPrinterData : GetPrinterData();
  if (!pd || pd->GetMDRecordCount(3) <= 0) return false;
  // The one reader picks the place (per user on a client that asks for it)
  // and the record form; the chain of the UI language's form takes the list.
  if (UsesWideCustomList()) {
    if (!m_pCpsListW) return false;
    // The head itself holds no size, so success needs at least one node behind it. A list that was
    // read but is empty returns false.
    return LoadCPSListW(pd, m_pdMain, m_pCpsListW) && m_pCpsListW->pNext != nullptr;
  }
  if (!m_pCpsList) return false;
  return LoadCPSList(pd, m_pdMain, m_pCpsList) && m_pCpsList->pNext != nullptr;
}

CPSNode* CControlSetLayout2::AppendCustomSize(const char* pszName, INT nWidth, INT nLength, INT nUnit,
                                              INT bSelected) {
  if (!m_pCpsList) return nullptr;
  CPSRecord rec{};
  // The record starts zeroed and at most one byte less than the field is copied, so a long name is
  // cut and still ends in a zero.
  if (pszName) std::memcpy(rec.szName, pszName, strnlen(pszName, sizeof(rec.szName) - 1));
  rec.nWidth = nWidth;
  rec.nLength = nLength;
  rec.nUnit = nUnit;
  rec.bSelected = bSelected;
  return CpsAppend(m_pCpsList, rec);
}

CPSNodeW* CControlSetLayout2::AppendCustomSizeW(const char16_t* pszName, INT nWidth, INT nLength, INT nUnit,
                                                INT bSelected) {
  if (!m_pCpsListW) return nullptr;
  CPSRecordW rec{};
  // Stops after 31 characters, which leaves the last of the 32 places as the terminator.
  for (size_t i = 0; pszName && i + 1 < 32 && pszName[i]; ++i) rec.wszName[i] = pszName[i];
  rec.nWidth = nWidth;
  rec.nLength = nLength;
  rec.nUnit = nUnit;
  rec.bSelected = bSelected;
  return CpsAppend(m_pCpsListW, rec);
}

CPSNode* CControlSetLayout2::FindCustomSize(DWORD n) { return m_pCpsList ? CpsNth(m_pCpsList, n) : nullptr; }

CPSNodeW* CControlSetLayout2::FindCustomSizeW(DWORD n) { return m_pCpsListW ? CpsNth(m_pCpsListW, n) : nullptr; }

// Frees only the chain of the current language. If the language changed since the chain was made,
// the other one stays until the destructor frees both.
void CControlSetLayout2::FreeCustomSizeLists() {
  if (UsesWideCustomList()) {
    if (m_pCpsListW) CpsFree(m_pCpsListW);
    delete m_pCpsListW;
    m_pCpsListW = m_pCpsListWCur = m_pCpsListWTail = nullptr;
    return;
  }
  if (m_pCpsList) CpsFree(m_pCpsList);
  delete m_pCpsList;
  m_pCpsList = m_pCpsListCur = m_pCpsListTail = nullptr;
}

DWORD CControlSetLayout2::GetFitRatio(WORD wDest, DWORD* pdwX, DWORD* pdwY, bool bFullSize) {
  // The computation belongs to CPrinterData and not to the general interface, so printer data of
  // another kind gives 0. Both outputs are cleared before any exit, and a caller thus finds zeros
  // after a failure.
  auto* pd = dynamic_cast<CPrinterData*>(GetPrinterData());
  if (pdwX) *pdwX = 0;
  if (pdwY) *pdwY = 0;
  if (!pd || !m_pdMain) return 0;
  // The printer data's fit computation: custom sizes through the store's
  // reader, a user-defined DEVMODE paper as the print size; a size of 0
  // gives 0, which the callers take as unusable.
  return pd->ComputeFitScale(wDest, pdwX, pdwY, bFullSize);
}

// Keeps the stored scale within 20 to 500 percent: 12 becomes 20, 900 becomes 500 and 141 stays.
void CControlSetLayout2::SetFitScale(DWORD dwScale) {
  if (!m_pdMain || dwScale == 0) return;  // an unusable size keeps the stored scale
  if (dwScale < 20) dwScale = 20;
  if (dwScale > 500) dwScale = 500;
  m_pdMain->wFitScale = static_cast<WORD>(dwScale);
}

void CControlSetLayout2::StoreFitRatios() {
  if (!m_pdMain) return;
  DWORD x = 0, y = 0;
  if (GetFitRatio(m_pdMain->Paper.wDestPaperSizeIdx, &x, &y) == 0) return;
  // The two ratios are packed into dwPrintSize with 12 bits each, the width in bits 7 to 18 and
  // the length in bits 19 to 30. The mask keeps bits 0 to 6 and bit 31. With x = 100 and y = 71
  // the added parts are 100 << 7 = 12800 and 71 << 19 = 37224448.
  DWORD v = m_pdMain->dwPrintSize & ~((0xFFFu << 7) | (0xFFFu << 19));
  v |= (x & 0xFFFu) << 7;
  v |= (y & 0xFFFu) << 19;
  m_pdMain->dwPrintSize = v;
}

// ---- Labels, locks ---------------------------------------------------------------------

void CControlSetLayout2::LoadLabels() {
  HWND hWnd = GetPageWindow();
  CApiPrinterData* pd = GetPrinterData();
  if (!hWnd || !pd || !pd->GetModelHeader()) return;
  static const TabTextEntry kTexts[] = {
      {1010, 6200}, {1386, 8513}, {1387, 8514}, {1338, 6210}, {1969, 6211}, {1255, 6212}, {1951, 6213},
      {21507, 6220}, {1953, 8515}, {1339, 6223}, {1956, 6222}, {1526, 410}, {1959, 8512}, {1693, 6232},
      {4101, 6230}, {5123, 5903}, {1960, 8518}, {21508, 8516}, {1957, 8517}, {1961, 8519}, {1343, 6220},
      {1528, 6200}, {1530, 8516}, {1016, 8576}, {1529, 562}, {1531, 562}};
  LoadDlgStrings(hWnd, kTexts, static_cast<INT>(sizeof(kTexts) / sizeof(kTexts[0])));
  // Four of these controls were already given their plain text above and now get it again with a
  // colon, so this pass must come second. Control 1342 gets its text only here.
  static const TabTextEntry kColon[] = {{1526, 410}, {1530, 8516}, {1343, 6220}, {1528, 6200}, {1342, 5924}};
  for (const TabTextEntry& e : kColon) {
    // Two places more than the limit passed to LoadTabString, for the colon and the new
    // terminator.
    WCHAR sz[402];
    LoadTabString(e.nStringId, sz, 400);
    const size_t n = std::char_traits<char16_t>::length(sz);
    sz[n] = u':';
    sz[n + 1] = u'\0';
    if (GetDlgItem(hWnd, e.nCtrlId)) SetDlgItemTextW(hWnd, e.nCtrlId, sz);
  }
  // The captions are fitted after their text is set, since their width depends on it.
  FitLabelAndAttach(kBookletGroup, kBookletText);
  FitLabelAndAttach(kFullBleedGroup, kFullBleedText);
}

// Closes the whole page for a user without write permission. The lock bytes are set along with the
// disabled controls because LayoutPictureProc reads them, and disabling a button does not by
// itself change the cursor over its picture.
bool CControlSetLayout2::LockAllControls() {
  HWND h = GetPageWindow();
  m_bAdvancedButton = 0;
  m_bDefaultsEnabled = 0;
  for (INT id : {1010, 1947, 1386, 1387, 1961, 1016}) DisableDlgItem(h, id);
  m_bBookletLocked = 1;
  DisableNupGroup();
  for (INT id : {21507, 1952, 1964, 1953, 1954, 1339, 1956, 1955}) DisableDlgItem(h, id);
  m_bPosterLocked = 1;
  for (INT id : {1220, 4101, 1508, 1527, 1959, 1693, 1965, 1960}) DisableDlgItem(h, id);
  m_bScaleLocked = 1;
  DisableFullBleed();
  DisableDlgItem(h, kDefaultButton);
  UpdateBookletButtons();
  // The pictures are drawn according to the lock state, so their areas are marked for repainting
  // and UpdateWindow paints them at once.
  for (const RECT* r : {&m_rcPicBookletOff, &m_rcPicBindLeft, &m_rcPicBindRight, &m_rcPicPoster, &m_rcPicScale})
    InvalidateRect(h, r, TRUE);
  UpdateWindow(h);
  return true;
}

// Brings the panel's rows and picture in line after the control nCtrlId has changed. The settings
// are only read here: rows that another feature rules out are shown as off, while the stored
// values stay and come back when that feature is switched off. The result is 0 when there is no
// panel window or main block, and otherwise 1, even for a control without a case.
DWORD CControlSetLayout2::UpdatePanelItem(INT nCtrlId, INT nFlag) {
  if (!m_pPanel || !m_pPanel->IsCreated() || !m_pdMain) return 0;
  // The tiling is read again from the block, so the panel shows what is stored and not an older
  // copy.
  if (m_pPoster) m_dwPosterTiles = m_pPoster->dwTiling;
  CPanelDlg& panel = *m_pPanel;
  zv::uifeat::CPanelSettingsList* list = panel.GetSettingsList();
  const bool p = m_dwPosterTiles != kPosterNoTiling;
  // With nFlag set, the changed row is updated with the tab's own settings branch. Without it the
  // list gets null.
  const TreeListNode* tree = nFlag ? m_pSettingsRoot : nullptr;
  const PDMAIN& m = *m_pdMain;
  const LONG lStaple = m.Staple.wStaple & 0xFF;
  const LONG lPunch = m.Punch.wPunch & 0x3FFF;
  const LONG lPages = m.Nup.wPagesPerSheet;
  const bool bBooklet = (m.Booklet.wFlags & 1) != 0;
  const bool bCollate = (m.dwFlags & (1u << 7)) != 0, bReverse = (m.dwFlags & (1u << 3)) != 0;
  const DWORD dwCover = m.Cover.dwFlags;
  const bool bInsert = (m.Insert.dwFlags & 1) != 0;
  const bool bInterleave = (m.Interleave.dwFlags & 1) != 0;
  const bool bRow61000 = m.TabPrintSettings.bTabInsert != 0;
  const bool bChapter = (m.ChapterInsert.dwFlags & 1) != 0;
  const LONG lEdge = m.wFeedingEdge & 0xFF;
  // Room for five characters and a terminator. Characters outside ASCII become question marks, and
  // without a page window the text stays empty.
  char szScale[6] = {};
  if (HWND hPage = GetPageWindow()) {
    WCHAR wsz[6] = {};
    GetDlgItemTextW(hPage, kScaleEdit, wsz, 6);
    for (size_t k = 0; k < 5 && wsz[k]; ++k) szScale[k] = wsz[k] < 0x80 ? static_cast<char>(wsz[k]) : '?';
  }
  auto cover = [&](bool a, bool b, bool c) {
    if (list) list->UpdateCover(a, b, c, nullptr);
  };
  // Splits the stored cover flags into their three lowest bits: a value of 5 gives on, off, on.
  auto storedCover = [&]() { cover(dwCover & 1, (dwCover & 2) != 0, (dwCover & 4) != 0); };
  auto folds = [&]() {
    if (!list) return;
    const bool bBiFold = (m.Fold.dwFold & 1) != 0, bFace = (m.dwFold2 & 1) != 0;
    // Newer models take the face setting together with the fold, the others get the fold alone.
    if (IsNewerModelFamily())
      list->UpdateBiFoldEx(bBiFold, bFace, nullptr);
    else
      list->UpdateBiFold(bBiFold, nullptr);
    list->UpdateZFold((m.dwFold2 & 2) != 0, nullptr);
    list->UpdateRow9162((m.dwFold2 & 4) != 0, nullptr);
    list->UpdateTriFold((m.Fold.dwFold & 2) != 0, (m.Fold.dwFold & (1u << 15)) != 0, nullptr);
  };
  // Shared by both binding sides. Only the left one passes true and so also turns the page insert
  // row off.
  auto bindingRows = [&](bool bPageInsert) {
    if (list) {
      list->UpdateStaple(lStaple, nullptr);
      list->UpdateRow61000(false, nullptr);
    }
    panel.UpdateDocumentView();
    panel.ShowLayoutImage(p);
    if (list) {
      if (bPageInsert) list->UpdatePageInsert(false, nullptr);
      list->UpdateChapterInsert(false, nullptr);
      if (bBooklet)
        list->UpdateCollate(true, false, nullptr);
      else
        list->UpdateCollate(bCollate, bReverse, nullptr);
    }
  };

  switch (nCtrlId) {
    case kBookletCheck: {
      if (list) {
        list->UpdateStaple(lStaple, nullptr);
        list->UpdatePunch(lPunch, nullptr);
      }
      panel.UpdateDocumentView();
      if (list) {
        list->UpdateN_Up(lPages, nullptr);
        // With the booklet on, the collate and duplex rows get fixed values, the middle cover
        // argument is off and the third repeats the first. The insert rows are turned off.
        if (bBooklet) {
          list->UpdateCollate(true, false, nullptr);
          list->UpdateDuplex(3, false, nullptr);
          cover(dwCover & 1, false, dwCover & 1);
          list->UpdatePageInsert(false, nullptr);
          list->UpdateChapterInsert(false, nullptr);
        } else {
          list->UpdateCollate(bCollate, bReverse, nullptr);
          const DWORD dwLocks = m_pPrinterSetup ? m_pPrinterSetup->sAdminFlags.dwFlags : 0;
          // Leaving the booklet shows the stored duplex value only if the policy bit, both
          // administrator flags and the duplex flag are all set. If one is missing the row goes to
          // 0.
          const bool bForced = (m.Vqpm.dwPolicyFlags & (1u << 6)) && (dwLocks & kAdminFlagDuplexLock) &&
                               (dwLocks & kAdminFlagIdtPassword) && (m.Duplex.wFlags & 1);
          list->UpdateDuplex(bForced ? (m.Duplex.wDuplex & 0x3FFF) : 0, false, nullptr);
        }
      }
      folds();
      panel.ShowLayoutImage(p);
      break;
    }
    case kNupCount:
      panel.UpdateDocumentView();
      if (list) list->UpdateN_Up(lPages, tree);
      panel.ShowLayoutImage(p);
      break;
    case kNupCheck:
      if (list) {
        // Several pages per sheet turn off the cover, insert, interleave and chapter rows. Back at
        // one page the same rows are filled again from the stored settings.
        if (lPages > 1) {
          cover(false, false, false);
          list->UpdatePageInsert(false, nullptr);
          list->UpdateTransparencyInterleave(false, nullptr);
          list->UpdateCollate(true, false, nullptr);
          list->UpdateRow61000(false, nullptr);
          list->UpdateChapterInsert(false, nullptr);
        } else {
          storedCover();
          list->UpdatePageInsert(bInsert, nullptr);
          list->UpdateTransparencyInterleave(bInterleave, nullptr);
          list->UpdateCollate(bCollate, bReverse, nullptr);
          list->UpdateRow61000(bRow61000, nullptr);
          list->UpdateChapterInsert(bChapter, nullptr);
        }
        list->UpdateN_Up(lPages, tree);
      }
      panel.UpdateDocumentView();
      panel.ShowLayoutImage(p);
      break;
    case kNupBorders:
    case kGutterButton:
    case kPageOrderList:
      panel.UpdateDocumentView();
      panel.ShowLayoutImage(p);
      break;
    case kBindLeftRadio:
      bindingRows(true);
      break;
    case kBindRightRadio:
      bindingRows(false);
      break;
    case kScaleEdit:
    case kScaleSpin:
      // An edit field that has just been cleared gives no text, and the row then keeps its last
      // value.
      if (list && szScale[0]) list->UpdateScaling(szScale, tree);
      if (p) {
        panel.ShowLayoutImage(true);
      } else {
        if (list) list->SetPosterMode(0);
        panel.UpdateDocumentView();
      }
      break;
    case kPosterSettings:
    case kPosterModeList:
      panel.ShowLayoutImage(true);
      break;
    case kPosterSizeList:
      if (list) list->UpdatePoster(m_dwPosterTiles, tree);
      panel.UpdateDocumentView();
      panel.ShowLayoutImage(true);
      break;
    case kPosterCheck:
      if (list) {
        list->UpdateN_Up(lPages, nullptr);
        // Switching the poster off restores the stored collate setting only if the booklet does
        // not rule it as well.
        if (!p && !bBooklet)
          list->UpdateCollate(bCollate, bReverse, nullptr);
        else
          list->UpdateCollate(true, false, nullptr);
        list->UpdatePoster(m_dwPosterTiles, tree);
      }
      panel.LoadPaperSizeRecords();
      if (!p) {
        if (list) {
          list->SetPosterMode(0);
          // Without a poster the rows it had turned off return to their stored values, the reverse
          // of the branch below.
          storedCover();
          list->UpdatePageInsert(bInsert, nullptr);
          list->UpdateTransparencyInterleave(bInterleave, nullptr);
          list->UpdateRow61000(bRow61000, nullptr);
          list->UpdateChapterInsert(bChapter, nullptr);
        }
        panel.UpdateDocumentView();
        panel.ShowLayoutImage(false);
      } else {
        if (list) {
          list->UpdateFeedEdge(lEdge, nullptr);
          list->UpdatePoster(m_dwPosterTiles, tree);
        }
        panel.UpdateDocumentView();
        panel.ShowLayoutImage(true);
        if (list) {
          list->UpdateDuplex(0, false, nullptr);
          cover(false, false, false);
          list->UpdatePageInsert(false, nullptr);
          list->UpdateTransparencyInterleave(false, nullptr);
          list->UpdateRow61000(false, nullptr);
          list->UpdateChapterInsert(false, nullptr);
        }
      }
      break;
    case kFullBleedCheck:
      if (list) list->UpdateScaling(szScale, nullptr);
      folds();
      if (list) {
        if (m_bFullBleed) list->UpdateRow61000(false, nullptr);
        list->UpdateRow8516(m_bFullBleed != 0, tree);
        list->UpdatePoster(m_dwPosterTiles, nullptr);
      }
      panel.LoadPaperSizeRecords();
      if (list) {
        list->UpdateFeedEdge(lEdge, nullptr);
        list->UpdateStaple(lStaple, nullptr);
        list->UpdatePunch(lPunch, nullptr);
      }
      panel.UpdateDocumentView();
      panel.ShowLayoutImage(p);
      break;
    case kDefaultButton:
      // The state of the tree is saved before the list is rebuilt, because the rebuild replaces
      // the rows it describes.
      panel.SaveTreeState();
      panel.RebuildSettingsList();
      panel.ShowLayoutImage(p);
      break;
    case kDefaultsRestored:
      panel.UpdateDocumentView();
      panel.SaveTreeState();
      panel.RebuildSettingsList();
      break;
    default:
      break;
  }
  return 1;
}

// ---- Refresh operations of the pictures ----------------------------------------------

void CControlSetLayout2::UpdateFullBleedButtons() {
  // Showing or hiding comes before the test of the main block, so the buttons follow the model
  // even when no settings are available.
  HWND h = GetPageWindow();
  const bool bOffered = IsFullBleedOffered();
  for (INT id : {5280, 5281, 5282, 5283}) (bOffered ? ShowDlgItem : HideDlgItem)(h, id);
  if (!m_pdMain) return;
  const WORD w = m_pdMain->wFullBleed;
  UINT nString = 0;
  INT nChecked = -1;
  // Bit 0 is the on switch and bits 1 to 4 hold the kind. The value 5 is on with kind (5 >> 1) &
  // 15 = 2, which checks 5283 and shows string 8510. For a kind above 2 the check marks stay as
  // they are and string 0 is passed.
  if (!(w & 1)) {
    nChecked = 5280;
    nString = 562;
  } else {
    switch ((w >> 1) & 0xF) {
      case 0: nChecked = 5281; nString = 8508; break;
      case 1: nChecked = 5282; nString = 8509; break;
      case 2: nChecked = 5283; nString = 8510; break;
      default: break;
    }
  }
  if (nChecked > 0)
    for (INT id : {5280, 5281, 5282, 5283}) CheckDlgButton(h, id, id == nChecked ? BST_CHECKED : BST_UNCHECKED);
  SetItemTextWrapped(kFullBleedText, nString);
}

void CControlSetLayout2::UpdateBookletButtons() {
  HWND h = GetPageWindow();
  const bool bOffered = IsBookletOffered();
  for (INT id : {5284, 5285, 5286}) (bOffered ? ShowDlgItem : HideDlgItem)(h, id);
  if (!m_pdMain) return;
  const WORD w = m_pdMain->Booklet.wFlags;
  UINT nString = 0;
  INT nChecked = -1;
  // Bit 0 switches the booklet on and bits 2 and 3 give the binding side. The value 1 is on with
  // side 0 and checks 5285, while 5 has side 1 and checks 5286. Sides 2 and 3 leave the check
  // marks unchanged.
  if (!(w & 1)) {
    nChecked = 5284;
    nString = 562;
  } else if (((w >> 2) & 3) == 0) {
    nChecked = 5285;
    nString = 6201;
  } else if (((w >> 2) & 3) == 1) {
    nChecked = 5286;
    nString = 6202;
  }
  if (nChecked > 0)
    for (INT id : {5284, 5285, 5286}) CheckDlgButton(h, id, id == nChecked ? BST_CHECKED : BST_UNCHECKED);
  SetItemTextWrapped(kBookletText, nString);
}

// Needs m_bShowDefaults, so InitPage sets that first. The shifts are relative to the current
// positions, and a second call would move the controls again.
void CControlSetLayout2::AdjustForMediumDpi() {
  HWND h = GetPageWindow();
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return;
  const LONG W = pd->GetScreenWidth(), H = pd->GetScreenHeight();
  const bool b1280 = W == 1280 && H == 1024;
  const BYTE lang = LOBYTE(m_wLangID);
  POINT d{0, 0};
  if (lang == 1 || lang == 8 || lang == 41) {
    // Each language group has its own shift for the lock button. Here a 1920 by 1080 screen gives
    // -155, -55 and a 1024 by 768 screen gives 0, -10, while without the Default button the shift
    // is 0, -60 on every screen.
    d = !m_bShowDefaults ? POINT{0, -60} : b1280 ? POINT{0, -10} : (W > 1280 || H > 1024) ? POINT{-155, -55} : POINT{0, -10};
  } else if (lang == 18) {
    // This group counts a screen as large when one side reaches the limit, so 1280 by 960 takes
    // -155, -65.
    d = !m_bShowDefaults ? POINT{0, -60} : b1280 ? POINT{5, -55} : (W >= 1280 || H >= 1024) ? POINT{-155, -65} : POINT{-156, -77};
  } else if (lang == 192 || lang == 193) {
    // The smaller-screen shift needs both sides below the limit: 1024 by 768 gives -165, -20, but
    // 1280 by 800 already takes -160, -40.
    d = !m_bShowDefaults ? POINT{0, -40} : b1280 ? POINT{0, -27} : (W < 1280 && H < 1024) ? POINT{-165, -20} : POINT{-160, -40};
  } else {
    d = !m_bShowDefaults ? POINT{0, -60} : b1280 ? POINT{0, -18} : (W < 1280 && H < 1024) ? POINT{-142, 100} : POINT{-145, -25};
  }
  zv::ui::MoveDlgItemBy(h, kLockButton, d.x, d.y);
  // For these two languages only the lock button moves.
  if (lang == 192 || lang == 193) return;
  zv::ui::MoveDlgItemBy(h, kNupPartner, 0, -5);
  zv::ui::MoveDlgItemBy(h, kPosterPartner, 0, -5);
  zv::ui::MoveDlgItemBy(h, kDefaultButton, 0, -25);
  zv::ui::MoveDlgItemBy(h, 5124, 0, -25);
  zv::ui::ResizeDlgItemBy(h, 1962, 0, -30);
}

void CControlSetLayout2::AdjustForHighDpi() {
  HWND h = GetPageWindow();
  zv::ui::MoveDlgItemBy(h, kNupPartner, 0, -9);
  zv::ui::MoveDlgItemBy(h, kPosterPartner, 0, -9);
  zv::ui::ResizeDlgItemBy(h, 1962, 0, -20);
}

// ---- Page initialisation -------------------------------------------------------------

bool CControlSetLayout2::InitPage() {
  // The steps below move controls by distances from where they stand and subclass windows, so
  // running them twice on one page would shift the layout again.
  if (m_bInitialized) return true;
  HWND h = GetPageWindow();
  // 1. The data.
  m_pPrinterData = GetPrinterData();
  if (!m_pPrinterData || !h) return false;
  m_pDevMode = m_pPrinterData->GetDevModeW();
  PrivateBlockHeader* pMainBlock = m_pPrinterData->GetMainPrivateData();
  m_pdMain = (pMainBlock && pMainBlock->dwSize >= sizeof(PDMAIN)) ? reinterpret_cast<PDMAIN*>(pMainBlock) : nullptr;
  m_pPrinterSetup = m_pPrinterData->GetPrinterSetup();
  m_pModelHeader = m_pPrinterData->GetModelHeader();
  // From here on these pointers are used without further tests, so the page is refused if one of
  // them is missing.
  if (!m_pDevMode || !m_pdMain || !m_pPrinterSetup || !m_pModelHeader || !GetPrinterCommonData()) return false;
  CApiUIManager* pManager = GetSheetManager();
  HWND hSheet = pManager ? pManager->GetSheetWindow() : nullptr;

  // 2. The poster module.
  FindPosterModule();

  // 3. Without the poster module the booklet and full-bleed groups move up.
  if (!m_bPosterModule) {
    // The three rectangles are read before anything moves. The booklet group takes the poster's
    // place and the full-bleed group the booklet's old one: with tops at 100 for the poster, 200
    // for the booklet and 300 for full bleed, both shifts are -100.
    RECT rBooklet{}, rPoster{}, rBleed{};
    GetDlgItemClientRect(kBookletGroup, &rBooklet);
    GetDlgItemClientRect(kPosterGroup, &rPoster);
    GetDlgItemClientRect(kFullBleedGroup, &rBleed);
    const INT dx1 = rPoster.left - rBooklet.left, dy1 = rPoster.top - rBooklet.top;
    const INT dx2 = rBooklet.left - rBleed.left, dy2 = rBooklet.top - rBleed.top;
    // Each group goes whole: the poster group's check box and its picture's
    // keyboard partner go with the rest of it, and every control of the
    // booklet and full-bleed groups moves with its group (left behind they
    // would lie over the group moved into their place).
    for (INT id : {1343, 1964, 5182, 1953, 1954, 1956, 1955, 1339, 21507, 5279, 1952}) HideDlgItem(h, id);
    for (INT id : {1528, 1960, 5185, 5187, 5186, 1016, 1529, 1010, 1947, 1961, 1386, 1387, 5284, 5285, 5286})
      zv::ui::MoveDlgItemBy(h, id, dx1, dy1);
    for (INT id : {1530, 5188, 5189, 5191, 5197, 5201, 1531, 21508, 5280, 5281, 5282, 5283, 1957, 1958})
      zv::ui::MoveDlgItemBy(h, id, dx2, dy2);
  }

  // 4. The panel shared by the sheet's tabs.
  m_pPanel = GetPanel(true);
  if (hSheet) {
    // Lets MyPropSheetProc_Layout find this tab. The handle is kept so that ReleaseSheet can undo
    // it later.
    NameTabOnSheet(hSheet);
    m_hSheet = hSheet;
  }

  // 5. Labels, hot keys, the hold flag.
  LoadLabels();
  InitHotKeys();
  if (m_pPanel) m_pPanel->m_bHoldView = 1;

  // 6. Default-button rights.
  m_bShowDefaults = (pManager && pManager->GetPageMode() != 0) ? 1 : 0;
  m_bCanRestore = (m_bShowDefaults || m_pPrinterData->HasWritePermission()) ? 1 : 0;

  // 7. Screen.
  if (m_pPrinterData->IsMediumDpiScreen()) AdjustForMediumDpi();
  else if (m_pPrinterData->IsHighDpiScreen()) AdjustForHighDpi();

  // 8. Pictures get their procedures.
  for (PictureSlot& s : g_pictures) {
    HWND hPic = GetDlgItem(h, s.nCtrlId);
    if (!hPic) continue;
    auto prev = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hPic, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LayoutPictureProc)));
    // If the picture already has this procedure, its own address must not be stored as the former
    // one, or it would call itself without end.
    if (prev != &LayoutPictureProc) s.pfnPrev = prev;
  }
  SubclassKeyButtons();

  // 9. Check boxes fit their texts.
  if (!IsRTLLanguage()) {
    for (INT id : {1010, 1338, 21507}) FitDlgItemToText(h, id, 28);
  }
  if (LOBYTE(m_wLangID) == 42) SendDlgItemMessageW(h, kPosterModeList, CB_SETDROPPEDWIDTH, 175, 0);

  // 10. Full bleed only where the model offers it.
  if (!IsFullBleedOffered())
    for (INT id : {1530, 5188, 5189, 5191, 5197, 5201, 1531}) HideDlgItem(h, id);

  // 11. Measurement unit.
  DWORD dwUserSet = 0;
  {
    DWORD v = 0, cb = sizeof(v);
    // On a client the user's own registry value decides, elsewhere the printer's.
    const bool bClient = m_pPrinterData->IsThisClient();
    const bool bRead = bClient ? m_pPrinterData->GetUserReg("IsUserSetChange", &v, &cb)
                               : m_pPrinterData->GetPrinterRegData("IsUserSetChange", &v, &cb);
    // A value of another size is no choice.
    if (bRead && cb == sizeof(v)) dwUserSet = v;
    // Without a choice by the user the unit follows the page language: 0 for US English, 2 for the
    // rest. With one, a client takes it from the printer data's language, and elsewhere the stored
    // unit stays.
    if (dwUserSet == 0) {
      m_pPrinterSetup->sUnits = (m_wLangID == 0x0409) ? 0 : 2;
    } else if (bClient) {
      m_pPrinterSetup->sUnits = (m_pPrinterData->GetLanguageId() == 0x0409) ? 0 : 2;
    }
  }

  // 12. Picture rectangles.
  GetDlgItemClientRect(kPicBookletOff, &m_rcPicBookletOff);
  GetDlgItemClientRect(kPicBindLeft, &m_rcPicBindLeft);
  GetDlgItemClientRect(kPicBindRight, &m_rcPicBindRight);
  GetDlgItemClientRect(kPicFullBleedOff, &m_rcPicFullBleedOff);
  GetDlgItemClientRect(kPicFullBleed1, &m_rcPicFullBleed1);
  GetDlgItemClientRect(kPicFullBleed2, &m_rcPicFullBleed2);
  GetDlgItemClientRect(kPicFullBleed3, &m_rcPicFullBleed3);
  GetDlgItemClientRect(kPicNup, &m_rcPicNup);
  GetDlgItemClientRect(kPicPoster, &m_rcPicPoster);
  GetDlgItemClientRect(kPicScale, &m_rcPicScale);
  GetDlgItemClientRect(kLockButton, &m_rcLockButton);
  if (LOBYTE(m_wLangID) == 18) m_rcPicBindLeft.right += 10;

  // 13. Paper sizes and options.
  if (PdlClass() != 11 && PdlClass() != 7) LoadPaperSizeRecords();
  ModelDataRecord** ppOptions = nullptr;
  INT nOptions = 0;
  // Replaces the count set by LoadPaperSizeRecords with that of the common data's table, so that
  // the count and the table used by FindA3PaperIndex belong together.
  if (!GetPrinterCommonData()->GetMediaSizeTable(&m_ppPaperSizes, &m_nPaperSizeCount)) return false;
  if (!GetOptionRecords(&ppOptions, &nOptions)) return false;

  // 14. Blocks.
  m_pWatermark = m_pPrinterData->FindPrivateBlock(kBlockIdWatermark, 0);
  m_nScaleMax = 500;
  m_nScaleMin = 20;
  m_pPoster = FindPosterBlock(m_pPrinterData);
  // A missing block and a tiling with a zero count both become the value for no poster, so later
  // code has a single case to test.
  m_dwPosterTiles = m_pPoster ? SaneTiles(m_pPoster->dwTiling) : kPosterNoTiling;
  m_wPosterMode = m_pPoster ? m_pPoster->wPrintFormat : 0;

  // 15. Scaling controls.
  HWND hEdit = GetDlgItem(h, kScaleEdit);
  SendDlgItemMessageW(h, kScaleSpin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(hEdit), 0);
  SendDlgItemMessageW(h, kScaleEdit, EM_LIMITTEXT, 4, 0);
  // UDM_SETRANGE takes the upper limit in the low word and the lower one in the high word, hence
  // 500 before 20. The position is set after the range, because it is limited to it.
  SendDlgItemMessageW(h, kScaleSpin, UDM_SETRANGE, 0, MAKELPARAM(500, 20));
  SendDlgItemMessageW(h, kScaleSpin, UDM_SETPOS, 0, m_pdMain->Scale.wScalePercent);
  ShowScale(m_pdMain->Scale.wScalePercent);
  ShowDlgItem(h, kGutterButton);

  // 16. Gutter button.
  if ((Header().Has(model_header::kNoGutter) || Header().Has(model_header::kFeedingEdge)) && PdlClass() != 7) {
    m_bAdvancedButton = 0;
    HideDlgItem(h, kGutterButton);
    DisableDlgItem(h, kGutterButton);
  } else {
    m_bAdvancedButton = 1;
    EnableDlgItem(h, kGutterButton);
    ShowDlgItem(h, kGutterButton);
    UpdateGutterButton();
  }

  // 17. Duplex and booklet facts.
  m_bDuplexInstalled = (m_pPrinterSetup->dwOptionFlags & 1) ? 1 : 0;
  m_bDuplexStandard = HasStandardDuplex() ? 1 : 0;
  m_bDuplexOptional = Header().Has(model_header::kDuplexUnit) ? 1 : 0;
  m_bBookletModel = IsBookletModel() ? 1 : 0;
  ApplyConstraints();

  // 18. Booklet group by model.
  if (Header().Has(model_header::kManualDuplexModel)) {
    // The booklet bit is cleared in the stored settings too, since the user has no visible control
    // left to switch it off.
    m_pdMain->Booklet.wFlags &= static_cast<WORD>(~1u);
    HideBookletGroup();
  } else if (Header().Has(model_header::kBookletLinkedDuplex)) {
    UpdateBookletState();
  } else {
    UpdateBookletGroup();
  }

  // 19. Pages per sheet.
  static const WORD kNup[kNupValueCount] = {2, 4, 6, 8, 9, 12, 16, 25};
  // The value 1 is not in the list: one page per sheet is expressed by the unchecked box.
  std::memcpy(m_awNupValues, kNup, sizeof(kNup));
  FillNupCountList();
  InitPageOrderTable();
  SelectNupCount();
  FillPageOrderList();
  SelectPageOrder();
  if (m_pdMain->Nup.wPagesPerSheet == 1) {
    CheckDlgButton(h, kNupCheck, BST_UNCHECKED);
    // With one page there is nothing to frame, so the border bit is cleared in the data along with
    // its check box.
    m_pdMain->Nup.dwFlags &= ~1u;
    CheckDlgButton(h, kNupBorders, BST_UNCHECKED);
    DisableNupControls();
    EnableScaling();
  } else {
    EnableNupGroup();
    CheckDlgButton(h, kNupCheck, BST_CHECKED);
    CheckDlgButton(h, kNupBorders, (m_pdMain->Nup.dwFlags & 1) ? BST_CHECKED : BST_UNCHECKED);
    EnableNupControls();
    // Several pages per sheet and manual scaling exclude each other, so exactly one of the two
    // sets of controls is enabled here.
    DisableScaling();
  }

  // 20. The pages-per-sheet lock.
  if (IsNupLocked()) {
    // Comes after the controls were enabled above, so that the lock has the last word.
    DisableDlgItem(h, kNupCheck);
    DisableNupControls();
    m_bNupLocked = 1;
  }

  // 21. Booklet locks.
  if (BookletLockedBySetup()) DisableBooklet();

  // 22. Poster.
  UpdatePosterState();

  // 23. Without a folding unit the booklet mode is 1.
  if (!HasFoldingOutputTray())
    m_pdMain->Booklet.wFlags = static_cast<WORD>((m_pdMain->Booklet.wFlags & ~0x3000u) | 0x1000u);

  // 24. The Default row.
  for (INT id : {5123, 5124, 1941}) zv::ui::MoveDlgItemBy(h, id, 0, 2);
  HideDlgItem(h, 1941);

  // 25. Default button.
  if (m_bShowDefaults) {
    ShowDlgItem(h, kDefaultButton);
    // Settings already at their defaults leave nothing to restore, so the button is shown but
    // disabled.
    if (IsAtDefaults()) {
      m_bDefaultsEnabled = 0;
      DisableDlgItem(h, kDefaultButton);
    } else if (m_bCanRestore) {
      m_bDefaultsEnabled = 1;
      EnableDlgItem(h, kDefaultButton);
    }
  } else {
    m_bDefaultsEnabled = 0;
    HideDlgItem(h, kDefaultButton);
    DisableDlgItem(h, kDefaultButton);
  }

  // 26. Without write permission nothing can be changed.
  if (!m_pPrinterData->HasWritePermission()) LockAllControls();

  // 27.
  m_bInitialized = 1;
  ReLayOutControls(h, kReLayoutId);

  // 28. The panel is shown the first time: the sheet has no panel button
  // of its own.
  if (!pManager || !pManager->GetExtraButtonWindow()) TogglePanel();

  // 29, 30.
  UpdateNupRotation();
  if (!IsFullBleedOffered()) HideDlgItem(h, 5184);
  UpdateFullBleedButtons();
  if ((!Header().Has(model_header::kBookletOffered) && !Header().Has(model_header::kBookletLinkedDuplex)) || Header().Has(model_header::kManualDuplexModel))
    for (INT id : {1964, 1528, 1016}) HideDlgItem(h, id);
  UpdateBookletButtons();

  // 31.
  for (const RECT* r : {&m_rcPicBookletOff, &m_rcPicBindLeft, &m_rcPicBindRight, &m_rcPicNup, &m_rcPicPoster,
                        &m_rcPicScale, &m_rcPicFullBleedOff, &m_rcPicFullBleed1, &m_rcPicFullBleed2,
                        &m_rcPicFullBleed3})
    InvalidateRect(h, r, TRUE);
  UpdateWindow(h);
  SIZE sz{};
  // Called for its side effect: it stores the page size in m_sizePage, and the local copy is not
  // used.
  GetSize(&sz);
  // 32. The lock button comes with the password-protected locks.
  BindLockButton();
  return true;
}
