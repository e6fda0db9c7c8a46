// The Quick Print page's window procedures: the 24 procedures the GUI
// description names for its tiles, state pictures and title pictures, the
// procedures of the template's buttons, the hover tracking, the cursor
// tests of the orientation, colour and collate tiles and the tiles' tool
// tips.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/strings.h"
#include "quickprint/quick_print_tab.h"
#include "uifeat/button_keys.h"

namespace {

// Valid for n from 0 to 31. The shift is on an unsigned 1, so Bit(31) is well defined too;
// Bit(10), for example, gives 0x400.
inline DWORD Bit(int n) { return 1u << n; }

// The page an item or button window belongs to (its user data).
CControlSetQuickPrint* PageOf(HWND hWnd) {
  // Null until the page has stored its pointer in the window's user data, so each procedure below
  // tests the result before it uses it.
  return reinterpret_cast<CControlSetQuickPrint*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
}

// A window procedure gets no argument that tells which item it serves, and the user data already
// holds the page. The slot is therefore baked into the function: each kSlot yields a separate
// function with its own address, and all of them end in ItemProc.
template <int kSlot>
LRESULT ProcAt(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return CControlSetQuickPrint::ItemProc(kSlot, hWnd, uMsg, wParam, lParam);
}

// The position in the parameter list decides the index, so entry i is ProcAt<i> only while the
// list counts up from 0 without gaps. MakeRow pairs entry i with name i, and a swapped number
// would send an item's messages to another slot.
template <int... kSlots>
struct ProcTable {
  static constexpr WNDPROC kProcs[sizeof...(kSlots)] = {&ProcAt<kSlots>...};
};

using AllProcs = ProcTable<0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23>;

// Joins procedure i, its name and its index in one row. The index must lie within both the
// procedure list and kDynamicGUIProcedureNames, as neither lookup is checked.
DynamicGUIProcedure MakeRow(int i) {
  DynamicGUIProcedure row{};
  row.pfnProc = AllProcs::kProcs[i];
  const std::u16string_view name = kDynamicGUIProcedureNames[i];
  // At most 31 characters are copied and the terminator follows them, so a name of 40 characters
  // is cut to 31 and one of 10 gets its terminator at index 10.
  const size_t n = std::min<size_t>(name.size(), 31);
  std::copy(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(n), row.szName);
  row.szName[n] = u'\0';
  row.nIndex = i;
  return row;
}

// Enter or Tab on a focused button: the buttons want Enter while they have
// the focus and answer Enter and Tab themselves; with bEnterAction the
// button acts on Enter (*pbEnter), else Enter goes on to the button.
bool ButtonKey(UINT uMsg, WPARAM wParam, BYTE* pFocus, bool bEnterAction, LRESULT* pResult, bool* pbEnter) {
  uifeat::ButtonKeyRule rule;
  rule.bEnterAction = bEnterAction;
  rule.bKeysPassOn = false;
  return uifeat::ButtonKeyMessage(rule, uMsg, wParam, pFocus, pResult, pbEnter);
}

}  // namespace

const DynamicGUIProcedure* CControlSetQuickPrint::ProcedureTable() {
  // The table is built on the first call and lives until the module goes, so the returned pointer
  // stays valid and must not be freed. Row order is slot order: a new item needs its row here, its
  // number in AllProcs and its name at the same index.
  static const DynamicGUIProcedure kTable[kSlots] = {
      MakeRow(0),  MakeRow(1),  MakeRow(2),  MakeRow(3),  MakeRow(4),  MakeRow(5),  MakeRow(6),  MakeRow(7),
      MakeRow(8),  MakeRow(9),  MakeRow(10), MakeRow(11), MakeRow(12), MakeRow(13), MakeRow(14), MakeRow(15),
      MakeRow(16), MakeRow(17), MakeRow(18), MakeRow(19), MakeRow(20), MakeRow(21), MakeRow(22), MakeRow(23),
  };
  return kTable;
}

// ItemProc hands its slot number straight in as nTile, so the eight tile constants must keep the
// values 0 to 7 in the order of the slots. Another value paints nothing.
void CControlSetQuickPrint::PaintTile(int nTile, PAINTSTRUCT* ps) {
  switch (nTile) {
    case kQpOrientation: PaintOrientationTile(ps); break;
    case kQpQuality: PaintQualityTile(ps); break;
    case kQpCollate: PaintCollateTile(ps); break;
    case kQpDuplex: PaintDuplexTile(ps); break;
    case kQpNup: PaintNupTile(ps); break;
    case kQpLeanPrint: PaintLeanPrintTile(ps); break;
    case kQpStaple: PaintStapleTile(ps); break;
    case kQpPunch: PaintPunchTile(ps); break;
    default: break;
  }
}

// Counterpart of PaintTile for slots 8 to 15, called with the slot less 8. ItemProc calls it
// during WM_PAINT and drops the result; -1 is the answer for a number that is no tile.
INT CControlSetQuickPrint::TileDots(int nTile, PAINTSTRUCT* ps) {
  switch (nTile) {
    case kQpOrientation: return GetOrientationDots(ps);
    case kQpQuality: return GetQualityDots(ps);
    case kQpCollate: return GetCollateDots(ps);
    case kQpDuplex: return GetDuplexDots(ps);
    case kQpNup: return GetNupDots(ps);
    case kQpLeanPrint: return GetLeanPrintDots(ps);
    case kQpStaple: return GetStapleDots(ps);
    case kQpPunch: return GetPunchDots(ps);
    default: return -1;
  }
}

// More than a query: the orientation, collate and quality tests also set the hand cursor when they
// succeed, so call this only while a WM_SETCURSOR is being answered.
bool CControlSetQuickPrint::IsTileClickable(int nTile, HWND hTile, HWND hCursor) {
  switch (nTile) {
    case kQpOrientation: return IsOrientationTileClickable(hTile, hCursor);
    case kQpQuality: return IsQualityTileClickable(hTile, hCursor);
    case kQpCollate: return IsCollateTileClickable(hTile, hCursor);
    case kQpDuplex: return IsDuplexTileClickable(hTile, hCursor);
    case kQpNup: return IsNupTileClickable(hTile, hCursor);
    case kQpLeanPrint: return IsLeanPrintTileClickable(hTile, hCursor);
    case kQpStaple: return IsStapleTileClickable(hTile, hCursor);
    case kQpPunch: return IsPunchTileClickable(hTile, hCursor);
    default: return false;
  }
}

// Common procedure of all 24 items. Slots 0 to 7 are the tiles, 8 to 15 their state pictures and
// 16 to 23 their titles, so slot 10 is the state picture of tile 2 and slot 18 its title. Painting
// is done here for every slot; other messages matter only for the tiles, and the rest go to the
// procedure the item had before.
LRESULT CControlSetQuickPrint::ItemProc(int nSlot, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  CControlSetQuickPrint* self = PageOf(hWnd);
  if (!self || nSlot < 0 || nSlot >= kSlots) return 0;
  WNDPROC prev = self->m_items.SavedProc(nSlot);
  // With no saved procedure the message is answered with 0 and nothing else sees it.
  auto passOn = [&]() -> LRESULT { return prev ? CallWindowProcW(prev, hWnd, uMsg, wParam, lParam) : 0; };
  if (uMsg == WM_PAINT) {
    PAINTSTRUCT ps{};
    // BeginPaint and EndPaint run for a hidden item as well, because they validate the update
    // region. Without them Windows would send WM_PAINT again and again.
    BeginPaint(hWnd, &ps);
    if (IsWindowVisible(hWnd)) {
      if (nSlot < 8)
        self->PaintTile(nSlot, &ps);
      else if (nSlot < 16)
        self->TileDots(nSlot - 8, &ps);
      else
        self->PaintTileTitle(nSlot - 16, hWnd, &ps);
    }
    EndPaint(hWnd, &ps);
    // Title pictures 16 to 20 leave the painted flag as it is.
    if (nSlot < 16 || nSlot >= 21) self->m_bPainted = 1;
    // The saved procedure never sees WM_PAINT, otherwise the control would draw itself over the
    // picture.
    return 1;
  }
  // State pictures and titles have no cursor, hover or tool tip handling; from here on nSlot is
  // also the tile number.
  if (nSlot >= 8) return passOn();
  const int tile = nSlot;
  switch (uMsg) {
    case WM_SETCURSOR:
      // While colour cannot be selected, the quality tile keeps the cursor its own procedure
      // chooses. In the other cases TRUE tells Windows that the cursor has been set, and FALSE
      // lets the normal handling go on.
      if (tile == kQpQuality && !self->m_bColorSelectable) return passOn();
      return self->IsTileClickable(tile, hWnd, reinterpret_cast<HWND>(wParam)) ? TRUE : FALSE;
    case WM_NCHITTEST:
      // Windows hit-tests the window as the mouse moves over it, which makes this message the
      // start of the hover. It must still be passed on, since the saved procedure's answer decides
      // which mouse messages follow.
      if (self->m_bTileEnabled[tile]) self->OnTileHover(hWnd, nSlot, true);
      return passOn();
    case WM_MOUSEMOVE:
      self->ShowTileToolTip(tile, hWnd);
      return 0;
    case WM_MOUSELEAVE:
      // Ends what WM_NCHITTEST began. Both ends test the same enabled flag, so a disabled tile
      // takes no part in hovering.
      if (self->m_bTileEnabled[tile]) self->OnTileHover(hWnd, nSlot, false);
      return passOn();
    case WM_HELP:
      if (tile == kQpStaple || tile == kQpPunch) {
        self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kQuickPrintHelpContext);
        return 1;
      }
      return passOn();
    default: return passOn();
  }
}

// ---- Hover -------------------------------------------------------------------------------

void CControlSetQuickPrint::OnTileHover(HWND hTile, int nSlot, bool bStart) {
  if (bStart)
    BeginHover(hTile, nSlot);
  else
    EndHover(hTile, nSlot);
}

// Works from the page's mouse position instead of messages to the items. m_bInside remembers the
// last answer for each slot, and only a slot whose answer changes is redrawn, so moving within one
// picture causes no flicker.
void CControlSetQuickPrint::OnPageHover(POINT pt) {
  HWND hPage = GetPageWindow();
  if (!hPage) return;
  for (int i = 0; i < kSlots; ++i) {
    const RECT& rc = m_items.PictureRect(i);
    // All four edges count as outside: a picture from left 10 to right 50 is hit from x 11 to 49.
    const bool inside = pt.x > rc.left && pt.x < rc.right && pt.y > rc.top && pt.y < rc.bottom;
    if (inside == (m_bInside[i] != 0)) continue;
    m_bInside[i] = inside ? 1 : 0;
    // UpdateWindow paints the invalid rectangle at once, before the next slot is looked at.
    InvalidateRect(hPage, &rc, TRUE);
    UpdateWindow(hPage);
  }
}

// ---- Cursor tests ------------------------------------------------------------------------

bool CControlSetQuickPrint::IsCursorOverTile(HWND hTile, HWND hCursor) {
  // hCursor is the window WM_SETCURSOR reports as being under the cursor. The test fails for a
  // null tile, for a child or other window, and for a page the user may not change.
  return HasWritePermission() && m_bEditable && hTile && hTile == hCursor;
}

bool CControlSetQuickPrint::IsOrientationTileClickable(HWND hTile, HWND hCursor) {
  if (!IsCursorOverTile(hTile, hCursor)) return false;
  SetCursor(LoadCursorW(nullptr, IDC_HAND));
  return true;
}

// The cheap cursor test comes first; FetchSettings must then succeed before m_pdMain and
// m_pPrinterSetup are read. The hand is set only after every refusal has been ruled out.
bool CControlSetQuickPrint::IsCollateTileClickable(HWND hTile, HWND hCursor) {
  if (!IsCursorOverTile(hTile, hCursor) || !FetchSettings(GetPrinterData())) return false;
  // Bit 15 rules the tile out only when reverse order is unavailable; with reverse order there is
  // still something to switch.
  if ((m_pdMain->dwFlags & Bit(15)) && IsReverseOrderAvailable() == 0) return false;
  if (m_pPrinterSetup->bPdlId == 4) return false;
  SetCursor(LoadCursorW(nullptr, IDC_HAND));
  return true;
}

// Same order as the collate test: cursor, settings, then the refusals. Each one returns before
// SetCursor, so a locked colour choice never shows the hand.
bool CControlSetQuickPrint::IsQualityTileClickable(HWND hTile, HWND hCursor) {
  if (!IsCursorOverTile(hTile, hCursor) || !FetchSettings(GetPrinterData())) return false;
  const PRINTER_SETUP* s = m_pPrinterSetup;
  if (Header().Has(model_header::kColourLockOption) && (s->dwOptionFlags & Bit(10))) return false;
  if (m_pdMain->Vqpm.dwPolicyFlags & Bit(1)) return false;
  if (s->sAdminFlags.dwFlags & Bit(7)) return false;
  // This flag bars the tile only while m_bSheetState is zero; the refusals above hold whatever its
  // value.
  if (!m_bSheetState && (s->sAdminFlags3.dwFlags & Bit(0))) return false;
  SetCursor(LoadCursorW(nullptr, IDC_HAND));
  return true;
}

// ---- Tool tips -----------------------------------------------------------------------------

std::u16string CControlSetQuickPrint::LoadPageString(UINT nStringId) {
  // Zeroed beforehand, so a load that writes nothing yields an empty string.
  WCHAR text[261] = {};
  LoadTabString(nStringId, text, 261);
  return text;
}

// Gives the string ids for a tile's tip. True with a title of 0 means that the value is shown
// alone, as for a device that is not available. False means no tip: the settings could not be
// read, or the tile has no entry here, which includes the pages-per-sheet tile with its number in
// the text.
bool CControlSetQuickPrint::TileToolTipIds(int nTile, UINT* pTitle, UINT* pValue) {
  *pTitle = 0;
  *pValue = 0;
  if (!FetchSettings(GetPrinterData())) return false;
  const PDMAIN* m = m_pdMain;
  const PRINTER_SETUP* s = m_pPrinterSetup;
  switch (nTile) {
    case kQpOrientation: {
      // Bit 2 picks the id pair and the orientation picks within it: landscape gives 8561 with the
      // bit set and 117 without.
      const bool landscape = m_pDevMode->dmOrientation == 2;
      *pTitle = 5920;
      *pValue = (m->dwFlags & Bit(2)) ? (landscape ? 8561 : 8560) : (landscape ? 117 : 116);
      return true;
    }
    case kQpCollate: {
      *pTitle = 5922;
      // Two id pairs, each with the bit 7 text first and the other text one higher. With reverse
      // order available and bit 3 set the result is 8562 or 8563, otherwise 561 or 562.
      UINT base = (IsReverseOrderAvailable() && (m->dwFlags & Bit(3))) ? 8562 : 561;
      if (!(m->dwFlags & Bit(7))) base += 1;
      *pValue = base;
      return true;
    }
    case kQpQuality: {
      *pTitle = 8426;
      // Only the low three bits are the mode. A model without the colour device flag gets 563
      // whatever the mode says, because that test sits in the first branch, ahead of modes 4 and
      // 5.
      const WORD mode = m->Color.wColorMode & 7;
      if (mode == 2 || (mode == 3 && (m->Color.wFlags & Bit(6))) || !Header().Has(model_header::kColorDevice))
        *pValue = 563;
      else if (mode == 4)
        *pValue = 9049;
      else if (mode == 5)
        *pValue = 9137;
      else
        *pValue = 148;
      return true;
    }
    case kQpDuplex:
      *pTitle = 8482;
      if (Header().Has(model_header::kManualDuplexModel) || Header().Has(model_header::kDuplexStandard) || (s->dwOptionFlags & Bit(0))) {
        // Either of the two low flag bits means duplex is on. The top two bits of wDuplex are
        // masked off before the comparison, so 0xC003 counts as 3 and gives 6133.
        if (m->Duplex.wFlags & (Bit(0) | Bit(1)))
          *pValue = (m->Duplex.wDuplex & 0x3FFF) == 3 ? 6133 : 6132;
        else
          *pValue = 562;
      } else {
        *pTitle = 0;
        *pValue = 6335;
      }
      return true;
    case kQpLeanPrint:
      *pTitle = 5925;
      *pValue = ((m->dwFlags >> 20) & 0xF) ? 561 : 562;
      return true;
    case kQpStaple:
      *pTitle = 455;
      // A set staple bit counts as on only while no tab insert is active, so the tip can say 562
      // although bit 9 is set.
      if (m_bStapleAvailable) {
        *pValue = (!m->TabPrintSettings.bTabInsert && (m->Staple.wStaple & Bit(9))) ? 561 : 562;
      } else {
        *pTitle = 0;
        *pValue = 6335;
      }
      return true;
    case kQpPunch:
      *pTitle = 456;
      if (m_bPunchAvailable) {
        *pValue = (m->Punch.wPunch & Bit(15)) ? 561 : 562;
      } else {
        *pTitle = 0;
        *pValue = 6335;
      }
      return true;
    default: return false;
  }
}

// Builds the whole tip as text. It is empty when the settings cannot be read or the tile has no
// tip, and callers take that as nothing to show.
std::u16string CControlSetQuickPrint::TileToolTipText(int nTile) {
  if (nTile == kQpNup) {
    if (!FetchSettings(GetPrinterData())) return {};
    std::u16string label = (m_wLanguage & 0xFF) == 17 ? LoadPageString(5924) + u":" : LoadPageString(6211);
    const WORD n = m_pdMain->Nup.wPagesPerSheet;
    // Fewer than two pages per sheet, 0 included, reads as off with string 562; a value of 4 puts
    // the digit 4 after the label.
    if (n < 2) return label + u" " + LoadPageString(562);
    WCHAR buf[300] = {};
    // The copy stops at 260 characters in a zeroed buffer of 300, so the text stays terminated for
    // StripMnemonic, which edits it in place.
    std::copy(label.begin(), label.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(label.size(), 260)), buf);
    StripMnemonic(buf);
    return std::u16string(buf) + u" " + zv::Utf8ToUtf16(std::to_string(n));
  }
  UINT title = 0, value = 0;
  if (!TileToolTipIds(nTile, &title, &value)) return {};
  if (!title) return LoadPageString(value);
  return LoadPageString(title) + u": " + LoadPageString(value);
}

void CControlSetQuickPrint::ShowTileToolTip(int nTile, HWND hControl) {
  if (nTile == kQpNup) {
    // The pages-per-sheet text is made here: the base shows a string id.
    const std::u16string text = TileToolTipText(nTile);
    if (!text.empty()) ShowToolTipText(text.c_str(), hControl);
    return;
  }
  UINT title = 0, value = 0;
  if (!TileToolTipIds(nTile, &title, &value)) return;
  if (title)
    ShowTitledToolTip(title, value, hControl);
  else
    ShowToolTip(value, hControl);
}

void CControlSetQuickPrint::ShowLockToolTip(HWND hControl) { ShowToolTip(8034, hControl); }

// ---- Button procedures ---------------------------------------------------------------------

LRESULT CControlSetQuickPrint::RestoreButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The page pointer may be missing while the window is being set up or taken down; the message
  // then gets the default handling.
  CControlSetQuickPrint* self = PageOf(hWnd);
  if (!self) return DefWindowProcW(hWnd, uMsg, wParam, lParam);
  LRESULT r = 0;
  bool bEnter = false;
  // ButtonKey records the focus in the page's flag for this button. True means the message is
  // finished and r is its answer; bEnter then tells whether the button's action is due as well.
  if (ButtonKey(uMsg, wParam, &self->m_bRestoreFocus, true, &r, &bEnter)) {
    if (bEnter) self->ConfirmRestoreDefaults();
    return r;
  }
  return self->m_pfnRestoreProc ? CallWindowProcW(self->m_pfnRestoreProc, hWnd, uMsg, wParam, lParam) : 0;
}

LRESULT CControlSetQuickPrint::CustomiseButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  CControlSetQuickPrint* self = PageOf(hWnd);
  if (!self) return DefWindowProcW(hWnd, uMsg, wParam, lParam);
  LRESULT r = 0;
  bool bEnter = false;
  if (ButtonKey(uMsg, wParam, &self->m_bCustomiseFocus, true, &r, &bEnter)) {
    if (bEnter) self->OnQuickPrintEdited();
    return r;
  }
  return self->m_pfnCustomiseProc ? CallWindowProcW(self->m_pfnCustomiseProc, hWnd, uMsg, wParam, lParam) : 0;
}

LRESULT CControlSetQuickPrint::LockButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  CControlSetQuickPrint* self = PageOf(hWnd);
  if (!self) return DefWindowProcW(hWnd, uMsg, wParam, lParam);
  LRESULT r = 0;
  bool bEnter = false;
  // The action on Enter is switched off for this button, so bEnter is not looked at.
  if (ButtonKey(uMsg, wParam, &self->m_bLockFocus, false, &r, &bEnter)) return r;
  // A shown lock borrows the orientation tile's test: the hand appears whenever the page can be
  // edited, without the colour or collate refusals.
  if (uMsg == WM_SETCURSOR && self->m_bLockShown)
    return self->IsOrientationTileClickable(hWnd, reinterpret_cast<HWND>(wParam)) ? TRUE : FALSE;
  if (uMsg == WM_MOUSEMOVE && self->m_bLockShown) {
    self->ShowLockToolTip(hWnd);
    return 0;
  }
  return self->m_pfnLockProc ? CallWindowProcW(self->m_pfnLockProc, hWnd, uMsg, wParam, lParam) : 0;
}

// Return on the focused apply button applies through the page's own
// command (once: the dialog manager does not take it as the default button
// too); Return and Tab then reach the button's own procedure as well.
LRESULT CControlSetQuickPrint::ApplyButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  CControlSetQuickPrint* self = PageOf(hWnd);
  if (!self) return DefWindowProcW(hWnd, uMsg, wParam, lParam);
  LRESULT r = 0;
  bool bEnter = false;
  // Only the answer to WM_GETDLGCODE ends here. ButtonKey stands first in the condition so that it
  // runs for every message and bEnter is valid on the next line.
  if (ButtonKey(uMsg, wParam, &self->m_bApplyFocus, true, &r, &bEnter) && uMsg == WM_GETDLGCODE) return r;
  // Sent, not posted, so the profile is applied before the button's own procedure sees the key.
  // The high word of wParam is 0, the same as a plain button click.
  if (bEnter) SendMessageW(GetParent(hWnd), WM_COMMAND, kQpApplyProfile, 0);
  return self->m_pfnApplyProc ? CallWindowProcW(self->m_pfnApplyProc, hWnd, uMsg, wParam, lParam) : 0;
}

LRESULT CControlSetQuickPrint::ListKeyProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}
