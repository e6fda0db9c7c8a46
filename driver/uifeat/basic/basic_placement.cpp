// The Basic page's placement by model, language and screen, and the picture
// controls' own window procedures (hand cursor, hover repaint, tips).
#include <initializer_list>

#include "framework/modeldata/record.h"
#include "framework/printer_data_api.h"
#include "framework/ui/dialog_helpers.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "basic/basic_tab.h"

using namespace basic;

namespace {

// Offsets are relative, so calling a placement method twice shifts its controls twice. InitPage
// makes these adjustments once, before it reads the picture rectangles. A control that the page
// does not have is skipped.
void Move(HWND h, INT id, INT dx, INT dy) {
  if (GetDlgItem(h, id)) zv::ui::MoveDlgItemBy(h, id, dx, dy);
}

void Grow(HWND h, INT id, INT dx, INT dy) {
  if (GetDlgItem(h, id)) zv::ui::ResizeDlgItemBy(h, id, dx, dy);
}

// The picture controls with their own procedure.
constexpr INT kPictures[] = {kPicColor,        kPicMono,         kPicColorMode4,    kPicColorCombination,
                             kPicUncollated,   kPicCollated,     kPicCollatedReverse, kPicUncollatedReverse,
                             kPicLeanPrintOff, kPicLeanPrintOn,  kPicPortrait,      kPicPortraitRotated,
                             kPicLandscape,    kPicLandscapeRotated, kPicDuplexOff,  kPicLongEdge,
                             kPicShortEdge,    kPicCarbonCopy};
// These get the same window procedure as the pictures but have no hover flag or rectangle in it,
// so painting and clicks go on to the procedure they had before.
constexpr INT kButtons[] = {kMailboxPicture, kCarbonCopyButton, kBatchCopyButton};

}  // namespace

// InitPage calls this after hiding the colour controls. Its moves add up with those of the screen
// adjustment that may follow: in the default language case the LeanPrint check moves by (-60, -15)
// here, and with the duplex flag clear by -27 and then (-5, 3) in AdjustLayoutMediumDpi, in all
// (-65, -39).
void CControlSetBasic2::AdjustForMonochrome() {
  for (INT id : {kCopiesLabel, kCopiesFrame, kPicCopies, kCopiesEdit, kCopiesSpin}) Move(m_hWnd, id, 0, -4);
  AdjustLeanPrintCheckPosition();
}

void CControlSetBasic2::AdjustLeanPrintCheckPosition() {
  switch (LOBYTE(m_wLanguage)) {
    case 1: Move(m_hWnd, kLeanPrintCheck, 60, -17); break;
    case 13:
      Move(m_hWnd, kLeanPrintCheck, 21, -17);
      Move(m_hWnd, kPicMonoDevice, -37, 0);
      break;
    case 17: Move(m_hWnd, kLeanPrintCheck, -60, -18); break;
    case 18: Move(m_hWnd, kLeanPrintCheck, -75, -14); break;
    case 192: Move(m_hWnd, kLeanPrintCheck, -60, -13); break;
    case 193: Move(m_hWnd, kLeanPrintCheck, -60, -10); break;
    default: Move(m_hWnd, kLeanPrintCheck, -60, -15); break;
  }
}

// Moves the whole group by the distance between two top edges, so its inner spacing is kept. With
// the anchor at 140 and the group at 180, dy is -40 for every control in the list. Unlike the
// fixed offsets elsewhere, a repeated call finds dy 0 and changes nothing.
void CControlSetBasic2::AlignLowerGroup(INT nCtrlId) {
  HWND hAnchor = GetDlgItem(m_hWnd, nCtrlId), hGroup = GetDlgItem(m_hWnd, kLeanPrintGroup);
  if (!hAnchor || !hGroup) return;
  RECT ra{}, rg{};
  GetWindowRect(hAnchor, &ra);
  GetWindowRect(hGroup, &rg);
  ScreenRectToClient(m_hWnd, &ra);
  ScreenRectToClient(m_hWnd, &rg);
  const INT dy = ra.top - rg.top;
  for (INT id : {kLeanPrintGroup, kPicLeanPrintOff, kPicLeanPrintOn, kLeanPrintOffRadio, kLeanPrintOnRadio,
                 kColorModeLabel, kLeanPrintLabel})
    Move(m_hWnd, id, 0, dy);
}

void CControlSetBasic2::SetComboDropWidths() {
  struct Widths {
    BYTE bLanguage;
    INT nSource, nMedia, nDestination;
  };
  // A 0 leaves that list's drop width alone, and so does a language without an entry. Language 2
  // widens only the destination list, to 235, while language 25 sets all three.
  static const Widths kWidths[] = {{2, 0, 0, 235},     {8, 210, 210, 210}, {10, 200, 0, 0}, {16, 200, 0, 0},
                                   {11, 0, 230, 0},    {19, 0, 210, 210},  {25, 250, 260, 210}};
  for (const Widths& w : kWidths) {
    if (w.bLanguage != LOBYTE(m_wLanguage)) continue;
    if (w.nSource) SendDlgItemMessageW(m_hWnd, kPaperSourceList, CB_SETDROPPEDWIDTH, w.nSource, 0);
    if (w.nMedia) SendDlgItemMessageW(m_hWnd, kMediaTypeList, CB_SETDROPPEDWIDTH, w.nMedia, 0);
    if (w.nDestination) SendDlgItemMessageW(m_hWnd, kDestinationList, CB_SETDROPPEDWIDTH, w.nDestination, 0);
  }
}

void CControlSetBasic2::AdjustLayoutMediumDpi() {
  HWND h = m_hWnd;
  const LONG cx = m_pPrinterData ? m_pPrinterData->GetScreenWidth() : 0;
  const LONG cy = m_pPrinterData ? m_pPrinterData->GetScreenHeight() : 0;
  // One dimension beyond the limit is enough for large, but small needs both below it. 1920 x 1080
  // is large and 1024 x 768 small; 1280 x 800 is none of the three and falls to the last else of
  // each chain.
  const bool bLarge = cx > 1280 || cy > 1024;
  const bool bExact = cx == 1280 && cy == 1024;
  const bool bSmall = cx < 1280 && cy < 1024;
  INT a = -35;
  switch (LOBYTE(m_wLanguage)) {
    case 1:
    case 8:
    case 41:
      if (!m_bCanRestoreDefaults) Move(h, kLockPicture, 0, -40);
      else if (bLarge) Move(h, kLockPicture, -145, -22);
      else Move(h, kLockPicture, 0, -3);
      a = -35;
      break;
    case 18:
      if (!m_bCanRestoreDefaults) Move(h, kLockPicture, 0, -40);
      else if (bLarge) Move(h, kLockPicture, 0, -52);
      else Move(h, kLockPicture, 10, -56);
      a = -28;
      break;
    case 192:
    case 193:
      if (!m_bCanRestoreDefaults) {
        Move(h, kLockPicture, 0, -40);
        // These two languages leave the method early, here or at the end of their case, so none of
        // the common moves below apply to them.
        return;
      }
      for (INT id : {kDuplexFrameLabel, kLeanPrintGroup, kColorModeLabel, kPicColor, kPicColorMode4, kPicMono,
                     kColorPicRadio, kColorMode4Radio, kMonoPicRadio, kLeanPrintCheck})
        Move(h, id, 0, -20);
      Move(h, kDefaultsButton, 0, 3);
      if (bExact) Move(h, kLockPicture, 0, -30);
      else if (bSmall) Move(h, kLockPicture, -160, -39);
      else Move(h, kLockPicture, -160, -40);
      return;
    default:
      if (!m_bCanRestoreDefaults) Move(h, kLockPicture, 0, -40);
      else if (bExact) Move(h, kLockPicture, 0, -10);
      else if (bSmall) Move(h, kLockPicture, -145, -23);
      else Move(h, kLockPicture, -145, -22);
      a = -35;
      break;
  }
  // With this duplex flag set, the label, pictures and radios keep their places; the moves after
  // the block are made either way.
  if (!(m_pdMain && (m_pdMain->Duplex.wFlags & 2u))) {
    Move(h, kDuplexFrameLabel, 0, a);
    // The steps of 2, 5 and 8 tighten the rows as they move. With a = -35 the rows shift by -35,
    // -33, -30 and -27; with a = -28 by -28, -26, -23 and -20.
    for (INT id : {kLeanPrintGroup, kColorModeLabel}) Move(h, id, 0, a + 2);
    for (INT id : {kPicColor, kPicColorMode4, kPicMono}) Move(h, id, 0, a + 5);
    for (INT id : {kColorPicRadio, kColorMode4Radio, kMonoPicRadio, kLeanPrintCheck}) Move(h, id, 0, a + 8);
  }
  Move(h, kLeanPrintCheck, -5, 3);
  Move(h, kCarbonCopyButton, -18, 0);
  Move(h, kCarbonCopyCheck, 0, -5);
  Move(h, kDefaultsFrame, 0, -25);
  Move(h, kDefaultsButton, 0, -25);
  Grow(h, kLowerFrame, 0, -30);
}

// InitPage comes here only when the screen is not a medium-DPI one, so the two sets of offsets are
// never added together.
void CControlSetBasic2::AdjustLayoutHighDpi() {
  Move(m_hWnd, kLeanPrintCheck, 0, 4);
  Move(m_hWnd, kCarbonCopyButton, -27, 0);
  Move(m_hWnd, kCarbonCopyCheck, -5, -5);
  Grow(m_hWnd, kLowerFrame, 0, -20);
}

void CControlSetBasic2::HideLeanPrintGroup() {
  for (INT id : {kLeanPrintFrame, kPicLeanPrintOff, kPicLeanPrintOn, kLeanPrintOffRadio, kLeanPrintOnRadio,
                 kLeanPrintCheck})
    HideDlgItem(m_hWnd, id);
}

void CControlSetBasic2::HideCarbonCopyGroup() {
  for (INT id : {kPicCarbonCopy, kCarbonCopyCheck, kCarbonCopyButton}) DisableDlgItem(m_hWnd, id);
  for (INT id : {kCarbonCopyFrame, kPicCarbonCopy, kCarbonCopyCheck, kCarbonCopyButton}) HideDlgItem(m_hWnd, id);
}

// Hiding alone is not enough, since a hidden control that is still enabled can answer its keyboard
// mnemonic in a dialog.
void CControlSetBasic2::HideBatchCopyGroup() {
  for (INT id : {kBatchCopyCheck, kBatchCopyButton}) {
    DisableDlgItem(m_hWnd, id);
    HideDlgItem(m_hWnd, id);
  }
}

// Used when a page already set up receives another DEVMODE. It has to run before SetUpForDevMode,
// whose batch-copy rules then disable what the new document does not allow.
void CControlSetBasic2::PlaceBatchCopyGroup() {
  if (PdlClass() == 11 || !IsHostBufferingAvailable()) {
    HideBatchCopyGroup();
    return;
  }
  // Back as the page's template has them: the batch-copy rules that follow
  // set what they allow.
  for (INT id : {kBatchCopyCheck, kBatchCopyButton}) {
    ShowDlgItem(m_hWnd, id);
    EnableDlgItem(m_hWnd, id);
  }
}

// Only ever sets the flag, so the repeated call from Activate cannot take it back. Family numbers
// count only for device class 3; the same number in another class is ignored.
void CControlSetBasic2::CheckLongPaperFamily() {
  if (Header().DeviceClassNibble() != 3) return;
  const DWORD family = Header().ModelFamily();
  for (DWORD f : {51u, 52u, 58u, 59u, 62u, 63u, 64u, 65u})
    if (family == f) m_bLongPaperFamily = 1;
}

// ---- Picture procedures ----------------------------------------------------------

// The tab a control of the page belongs to (through the page's user data).
static CControlSetBasic2* TabOfControl(HWND hControl) {
  // The page's user data is read as a CAPIMainControlSet pointer, so that is the type that must be
  // stored there. A page of another tab, a missing parent or empty user data all end as null.
  HWND hPage = GetParent(hControl);
  auto* base = hPage ? reinterpret_cast<CAPIMainControlSet*>(GetWindowLongPtrW(hPage, DWLP_USER)) : nullptr;
  return dynamic_cast<CControlSetBasic2*>(base);
}

constexpr char16_t kPrevProcProperty[] = u"ZvBasicPrevProc";
constexpr char16_t kNarrowProcProperty[] = u"ZvBasicNarrowProc";

// Serves all the pictures and buttons: it finds the tab and the replaced procedure, maps the
// control id to a hover flag and a page rectangle, and then handles the message or passes it on.
// The hover flags are only read here. A control with a rectangle but no flag, as the carbon-copy
// picture, is live over its whole area.
LRESULT BasicPictureProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  CControlSetBasic2* self = TabOfControl(hWnd);
  // The replaced procedure is also kept on the control itself: while the
  // page goes, the control may no longer find its tab, and its own
  // procedure must still see the destruction to free its state. (The tab's
  // own note of it wins: the control's is read only without one.)
  WNDPROC prev = nullptr;
  bool bNarrow = false;
  if (self) {
    const auto it = self->m_subclassed.find(hWnd);
    prev = it != self->m_subclassed.end() ? it->second : reinterpret_cast<WNDPROC>(GetPropW(hWnd, kPrevProcProperty));
    bNarrow = self->m_narrowSubclassed.count(hWnd) != 0;
  } else {
    prev = reinterpret_cast<WNDPROC>(GetPropW(hWnd, kPrevProcProperty));
    bNarrow = GetPropW(hWnd, kNarrowProcProperty) != nullptr;
  }
  // A procedure replaced with the narrow call is called the narrow way, so
  // that texts reach it in the form it was given them.
  auto pass = [&]() -> LRESULT {
    if (!prev) return DefWindowProcW(hWnd, uMsg, wParam, lParam);
    return bNarrow ? CallWindowProcA(prev, hWnd, uMsg, wParam, lParam)
                   : CallWindowProcW(prev, hWnd, uMsg, wParam, lParam);
  };
  // The properties go before the message is passed on, and before the test for a tab, so that a
  // control that no longer finds its tab is cleaned up too. The replaced procedure has already
  // been read into prev.
  if (uMsg == WM_NCDESTROY) {
    RemovePropW(hWnd, kPrevProcProperty);
    RemovePropW(hWnd, kNarrowProcProperty);
  }
  if (!self) return pass();
  const INT id = GetDlgCtrlID(hWnd);
  // The hover flag of a picture (null for the buttons).
  BYTE* pHover = nullptr;
  const RECT* pRect = nullptr;
  switch (id) {
    case kPicUncollated: pHover = &self->m_bUncollatedHover; pRect = &self->m_rcUncollatedPicture; break;
    case kPicCollated: pHover = &self->m_bCollatedHover; pRect = &self->m_rcCollatedPicture; break;
    case kPicCollatedReverse: pHover = &self->m_bCollatedReverseHover; pRect = &self->m_rcCollatedReversePicture; break;
    case kPicUncollatedReverse:
      pHover = &self->m_bUncollatedReverseHover;
      pRect = &self->m_rcUncollatedReversePicture;
      break;
    case kPicPortrait: pHover = &self->m_bPortraitHover; pRect = &self->m_rcPortraitPicture; break;
    case kPicPortraitRotated: pHover = &self->m_bPortraitRotatedHover; pRect = &self->m_rcPortraitRotatedPicture; break;
    case kPicLandscape: pHover = &self->m_bLandscapeHover; pRect = &self->m_rcLandscapePicture; break;
    case kPicLandscapeRotated:
      pHover = &self->m_bLandscapeRotatedHover;
      pRect = &self->m_rcLandscapeRotatedPicture;
      break;
    case kPicColor: pHover = &self->m_bColorHover; pRect = &self->m_rcColorPicture; break;
    case kPicMono: pHover = &self->m_bMonochromeHover; pRect = &self->m_rcMonochromePicture; break;
    case kPicColorMode4: pHover = &self->m_bColorMode4Hover; pRect = &self->m_rcColorMode4Picture; break;
    case kPicColorCombination:
      pHover = &self->m_bColorCombinationHover;
      pRect = &self->m_rcColorCombinationPicture;
      break;
    case kPicLeanPrintOff: pHover = &self->m_bLeanPrintOffHover; pRect = &self->m_rcLeanPrintOffPicture; break;
    case kPicLeanPrintOn: pHover = &self->m_bLeanPrintOnHover; pRect = &self->m_rcLeanPrintOnPicture; break;
    case kPicDuplexOff: pHover = &self->m_bDuplexOffHover; pRect = &self->m_rcDuplexOffPicture; break;
    case kPicLongEdge: pHover = &self->m_bLongEdgeHover; pRect = &self->m_rcLongEdgePicture; break;
    case kPicShortEdge: pHover = &self->m_bShortEdgeHover; pRect = &self->m_rcShortEdgePicture; break;
    case kPicCarbonCopy: pRect = &self->m_rcCarbonCopyPicture; break;
    default: break;
  }
  HWND hPage = GetParent(hWnd);
  switch (uMsg) {
    case WM_ERASEBKGND:
      if (pRect) return 1;  // the page paints the picture
      return pass();
    case WM_PAINT:
      if (pRect) {
        // The page's painters draw the picture into the page; the control
        // itself draws nothing over it.
        PAINTSTRUCT ps{};
        // The empty BeginPaint and EndPaint pair validates the control's update region; without it
        // Windows would keep sending WM_PAINT.
        BeginPaint(hWnd, &ps);
        EndPaint(hWnd, &ps);
        return 0;
      }
      return pass();
    case WM_SETCURSOR:
      // The first test leaves out cursor messages that come up from a child window. Returning TRUE
      // stops further processing, which could set the cursor back.
      if (reinterpret_cast<HWND>(wParam) == hWnd && (!pHover || *pHover) && IsWindowEnabled(hWnd)) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
      }
      return pass();
    case WM_LBUTTONUP:
      if (pRect && (!pHover || *pHover)) {
        // Passes the click to the page in the form OnCommand expects. A click on kPicLandscape,
        // for example, arrives there with that id and STN_CLICKED and selects unrotated landscape.
        SendMessageW(hPage, WM_COMMAND, MAKEWPARAM(id, STN_CLICKED), reinterpret_cast<LPARAM>(hWnd));
        return 0;
      }
      return pass();
    case WM_MOUSEMOVE: {
      if (id == kPicCarbonCopy) self->ShowCarbonCopyTip();
      // One tracking flag serves all the pictures of the tab. Windows drops a leave request once
      // it has delivered it, so the flag keeps each move from asking again and WM_MOUSELEAVE
      // clears it for the next picture.
      if (pHover && *pHover && !self->m_bTracking) {
        TRACKMOUSEEVENT tme{};
        tme.cbSize = sizeof(tme);
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = hWnd;
        if (TrackMouseEvent(&tme)) {
          self->m_bTracking = 1;
          InvalidateRect(hPage, pRect, FALSE);
        }
      }
      return pass();
    }
    case WM_MOUSELEAVE:
      self->m_bTracking = 0;
      if (pHover && *pHover) InvalidateRect(hPage, pRect, FALSE);
      return pass();
    case WM_NCDESTROY: {
      // The old procedure sees the destruction first, and then the entries go. Windows may give
      // the same handle to a later control, and install would skip that one if the old entry were
      // still in the map.
      LRESULT r = pass();
      self->m_subclassed.erase(hWnd);
      self->m_narrowSubclassed.erase(hWnd);
      return r;
    }
    default: return pass();
  }
}

void CControlSetBasic2::SubclassPictureControls() {
  // The replaced procedures are kept per control window, so that a second
  // page never chains to the first page's controls.
  auto install = [&](INT id, bool bWide) {
    HWND hCtrl = GetDlgItem(m_hWnd, id);
    // A control already in the map is skipped: installing twice would record BasicPictureProc as
    // its own predecessor, and passing on a message would then never end.
    if (!hCtrl || m_subclassed.count(hCtrl)) return;
    const LONG_PTR proc = reinterpret_cast<LONG_PTR>(&BasicPictureProc);
    // The wide or narrow form of this call decides in which form the window receives its texts, so
    // the choice is recorded below and BasicPictureProc uses the matching CallWindowProc.
    auto prev = reinterpret_cast<WNDPROC>(bWide ? SetWindowLongPtrW(hCtrl, GWLP_WNDPROC, proc)
                                                : SetWindowLongPtrA(hCtrl, GWLP_WNDPROC, proc));
    m_subclassed[hCtrl] = prev;
    SetPropW(hCtrl, kPrevProcProperty, reinterpret_cast<HANDLE>(prev));
    if (!bWide) {
      m_narrowSubclassed.insert(hCtrl);
      SetPropW(hCtrl, kNarrowProcProperty, reinterpret_cast<HANDLE>(1));
    }
  };
  for (INT id : kPictures) install(id, false);
  // The pictures are always replaced the narrow way; only the buttons vary, with the wide call for
  // these two languages.
  const bool bWide = LOBYTE(m_wLanguage) == 42 || LOBYTE(m_wLanguage) == 192;
  for (INT id : kButtons) install(id, bWide);
  m_bWideButtonProcs = bWide ? 1 : 0;
}
