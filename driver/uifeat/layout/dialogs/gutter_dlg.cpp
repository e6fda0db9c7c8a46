// The advanced layout dialog: the two gutter widths and the gutter switch.
#include "layout/dialogs/gutter_dlg.h"

#include <algorithm>
#include <cmath>

#include "framework/model_header_words.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "platform/commctrl.h"
#include "platform/commctrl_updown.h"
#include "platform/wingdi.h"
#include "platform/winuser_dialog.h"
#include "layout/dialogs/layout_dialog_rules.h"

namespace zv::uifeat::gutter {

namespace {

// Edits two gutter widths and an on/off switch in a modal dialog. Inside, widths are integers in
// tenths of a millimetre or hundredths of an inch, while PDMAIN stores doubles in inches counted
// from the minimum gutter. ParseGutterText and FormatGutterValue convert between text and these
// integers, and the edits, the spin buttons and the opening code all meet in m_nGutter1 and
// m_nGutter2. GetTemplateId has to run before the dialog opens, because it fetches the printer
// setup that OnInitDialog requires. SaveSettings stores the widths and the switch on WM_DESTROY,
// and only after OK.
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The decimal value of the characters, read up to the first non-digit.
INT Number(std::initializer_list<char16_t> chars) {
  INT v = 0;
  for (char16_t c : chars) {
    if (!IsDigit(c)) break;
    v = v * 10 + (c - u'0');
  }
  return v;
}

}  // namespace

// Works by text length, at most 4 characters, and yields tenths of a millimetre or hundredths of
// an inch. *pValue receives a valid width or, for one out of range, the nearer limit; malformed or
// unfinished text leaves it as it was. OnEditNotify relies on this to restore the last good width.
ParseResult ParseGutterText(const char16_t* pszText, size_t cchText, ParseMode mode, bool bMillimetre, bool bComma,
                            INT nMin, INT nMax, INT* pValue) {
  if (!pValue) return ParseResult::kInvalid;
  const bool bTyping = mode == ParseMode::kTyping;
  if (!pszText) cchText = 0;
  const auto isPoint = [bComma](char16_t c) { return c == u'.' || (bComma && c == u','); };
  const auto allowed = [&](char16_t c) { return IsDigit(c) || isPoint(c); };
  const INT U = bMillimetre ? 10 : 100;
  const char16_t* t = pszText;
  INT v = 0;
  switch (cchText) {
    case 0:
      return bTyping ? ParseResult::kIncomplete : ParseResult::kInvalid;
    case 1:
      if (!allowed(t[0])) return ParseResult::kInvalid;
      if (isPoint(t[0])) {
        // A lone point may still grow into ".5" while typing; as final text it counts as 0 and
        // goes on to the limit checks.
        if (bTyping) return ParseResult::kIncomplete;
        v = 0;
      } else {
        v = (t[0] - u'0') * U;
      }
      break;
    case 2:
      if (!allowed(t[0]) || !allowed(t[1])) return ParseResult::kInvalid;
      if (isPoint(t[0])) {
        if (isPoint(t[1])) return ParseResult::kInvalid;
        // ".5" reads as 5 tenths of a millimetre, or as 50 hundredths of an inch after the
        // multiplication by 10.
        v = Number({t[1]});
        if (!bMillimetre) v *= 10;
      } else {
        if (isPoint(t[1]) && bTyping) return ParseResult::kIncomplete;
        v = Number({t[0], t[1]}) * U;
      }
      break;
    case 3:
      if (!allowed(t[0]) || !allowed(t[1]) || !allowed(t[2])) return ParseResult::kInvalid;
      if (isPoint(t[0])) {
        if (isPoint(t[1]) || isPoint(t[2])) return ParseResult::kInvalid;
        v = Number({t[1], t[2]});
        // Tenths are the finest millimetre step, so the second decimal is rounded: ".25" gives 25
        // / 10 = 2, plus 1.
        if (bMillimetre) v = v / 10 + ((t[2] - u'0') >= 5 ? 1 : 0);
      } else if (isPoint(t[1])) {
        if (isPoint(t[2])) return ParseResult::kInvalid;
        v = Number({t[0], t[2]});
        if (!bMillimetre) v *= 10;
      } else {
        if (isPoint(t[2]) && bTyping) return ParseResult::kIncomplete;
        v = Number({t[0], t[1], t[2]}) * U;
      }
      break;
    case 4:
      if (!allowed(t[0]) || !allowed(t[1]) || !allowed(t[2]) || !IsDigit(t[3])) return ParseResult::kInvalid;
      // Two decimals after a whole digit, as in "1.25", are finer than the tenths kept for
      // millimetres, so this form is accepted only for inches, where it gives 125.
      if (bMillimetre && isPoint(t[1])) return ParseResult::kInvalid;
      if (isPoint(t[0])) {
        if (isPoint(t[1]) || isPoint(t[2])) return ParseResult::kInvalid;
        v = Number({t[1], t[2]});
        if (bMillimetre)
          v = v / 10 + ((t[2] - u'0') >= 5 ? 1 : 0);
        else
          v += ((t[3] - u'0') >= 5 ? 1 : 0);
      } else if (isPoint(t[1])) {
        if (isPoint(t[2])) return ParseResult::kInvalid;
        v = Number({t[0], t[2], t[3]});
      } else if (isPoint(t[2])) {
        // The appended zero puts "12.5" at 1250 hundredths of an inch; for millimetres the
        // division makes it 125 tenths.
        v = Number({t[0], t[1], t[3], u'0'});
        if (bMillimetre) v /= 10;
      } else {
        v = Number({t[0], t[1], t[2], t[3]}) * 100;
      }
      break;
    default:
      // The edit holds at most 4 characters; anything longer is refused.
      return ParseResult::kInvalid;
  }
  if (v > nMax) {
    *pValue = nMax;
    return ParseResult::kInvalid;
  }
  if (v < nMin) {
    // One digit below the minimum may be the start of a larger width: with a minimum of 20
    // hundredths of an inch, "0" has to be let through so that "0.25" can be typed.
    if (cchText == 1 && bTyping) return ParseResult::kIncomplete;
    *pValue = nMin;
    return ParseResult::kInvalid;
  }
  *pValue = v;
  return ParseResult::kValid;
}

// Clamping to 0 through 9999 limits the output to four characters and the terminator, which fits
// the buffer of 8. The separator applies to millimetres; inches always use a point.
void FormatGutterValue(INT nValue, bool bMillimetre, char16_t separator, char16_t (&szText)[8]) {
  const INT v = std::clamp(nValue, 0, 9999);
  const auto d = [](INT n) { return static_cast<char16_t>(u'0' + n % 10); };
  size_t n = 0;
  if (!bMillimetre) {
    if (v < 10) {
      szText[n++] = u'0', szText[n++] = u'.', szText[n++] = u'0', szText[n++] = d(v);
    } else if (v < 100) {
      szText[n++] = u'0', szText[n++] = u'.', szText[n++] = d(v / 10), szText[n++] = d(v);
    } else {
      // The first digit, the point and the next two digits.
      const INT digits = v >= 1000 ? 4 : 3;
      const INT top = digits == 4 ? 1000 : 100;
      szText[n++] = d(v / top), szText[n++] = u'.', szText[n++] = d(v / (top / 10)), szText[n++] = d(v / (top / 100));
    }
  } else {
    if (v < 10) {
      szText[n++] = u'0', szText[n++] = separator, szText[n++] = d(v);
    } else if (v < 100) {
      szText[n++] = d(v / 10), szText[n++] = separator, szText[n++] = d(v);
    } else {
      const INT top = v >= 1000 ? 1000 : 100;
      szText[n++] = d(v / top), szText[n++] = d(v / (top / 10)), szText[n++] = separator,
      szText[n++] = d(v / (top / 100));
    }
  }
  szText[n] = u'\0';
}

}  // namespace zv::uifeat::gutter

using namespace zv::uifeat::gutter;
namespace layoutdlg = zv::uifeat::layoutdlg;

// Both limits arrive in the display unit, maximum first, and are held in hundredths of it.
// InitGutterValues later divides them by 10 for millimetres, so 5 mm goes from 500 to 50 tenths.
AdvLayoutDlg2::AdvLayoutDlg2(double dMaxGutter, double dMinGutter)
    : m_nMaxGutter(static_cast<INT>(dMaxGutter * 100)), m_nMinGutter(static_cast<INT>(dMinGutter * 100)) {}

AdvLayoutDlg2::~AdvLayoutDlg2() = default;

INT_PTR AdvLayoutDlg2::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CPanelDlg* pPanel) {
  Init(hParent, pMain, pCollection);
  m_pPanel = pPanel;
  // Must precede DialogBoxParamW: besides choosing the template it sets m_pPrinterSetup and
  // m_wLangID, and OnInitDialog gives up without the setup.
  const UINT uTemplate = GetTemplateId();
  const INT_PTR r = DialogBoxParamW(GetResourceInstance(), MAKEINTRESOURCEW(uTemplate), hParent, &DialogProc,
                                    reinterpret_cast<LPARAM>(this));
  return r == 1 ? 1 : 0;
}

UINT AdvLayoutDlg2::GetTemplateId() {
  CApiPrinterData* pd = GetPrinterData();
  m_pPrinterSetup = pd ? pd->GetPrinterSetup() : nullptr;
  if (m_pPrinterSetup && m_pPrinterSetup->bUserSetChange)
    m_wLangID = static_cast<WORD>(m_pPrinterSetup->dwUserLangID & 0xFFFFu);
  else if (pd)
    m_wLangID = pd->GetLanguageId();
  return IsRightToLeft() ? kTemplateRtl : kTemplate;
}

INT_PTR AdvLayoutDlg2::DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* self = zv::uifeat::layoutdlg::DialogOf<AdvLayoutDlg2>(hDlg, uMsg, lParam);
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      return self->OnInitDialog(hDlg);
    case WM_COMMAND:
      self->OnCommand(wParam);
      return FALSE;
    case WM_NOTIFY:
      self->OnNotify(reinterpret_cast<const NMHDR*>(lParam));
      return FALSE;
    case WM_PAINT:
      self->OnPaint();
      return FALSE;
    case WM_DESTROY:
      // SaveSettings works from members, so it needs nothing from the controls at this point;
      // m_nResult tells it whether OK closed the dialog.
      self->SaveSettings();
      return FALSE;
    case WM_HELP:
      self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kHelpContext);
      return TRUE;
    case WM_CONTEXTMENU:
      self->OnContextHelp(wParam, kHelpContext);
      return TRUE;
    default:
      return FALSE;
  }
}

WORD AdvLayoutDlg2::ReadUnit() {
  CApiPrinterData* pd = GetPrinterData();
  layoutdlg::UnitRule rule;
  rule.bPerUserOnClient = true;
  rule.bStoreDefault = true;
  return layoutdlg::ReadDialogUnit(pd, m_pPrinterSetup, pd ? pd->GetLanguageId() : 9, rule);
}

void AdvLayoutDlg2::LoadDlgTexts() {
  const bool bMm = m_wUnit == layoutdlg::kUnitMillimetre;
  const WORD wUnitText = bMm ? 1378 : 1379;
  const zv::ui::DlgControlString controls[] = {
      {1, 915}, {2, 916}, {kFirstUnit, wUnitText}, {kSecondUnit, wUnitText}, {kCheckBox, 6246}, {kNote, 6241},
  };
  const zv::ui::DlgCaptionString captions[] = {{6240, m_szTitle, 400}};
  LoadDlgStrings(m_hDlg, controls, static_cast<INT>(std::size(controls)), captions, 1);
}

// The order matters: the unit decides the texts, InitGutterValues turns the limits into that unit
// before the spin ranges use them, and the labels and the enabling need the sheet orientation. The
// early return skips m_bInitialised, which keeps SaveSettings from writing widths that were never
// loaded.
BOOL AdvLayoutDlg2::OnInitDialog(HWND hDlg) {
  m_hDlg = hDlg;
  if (!m_pPrinterSetup) return FALSE;
  m_wUnit = ReadUnit();
  LoadDlgTexts();
  SetWindowTextW(hDlg, m_szTitle);
  GetDlgItemClientRect(hDlg, kPicture, &m_rcPicture);
  const INT spins[2][2] = {{kFirstSpin, kFirstEdit}, {kSecondSpin, kSecondEdit}};
  for (const auto& s : spins) {
    SendDlgItemMessageW(hDlg, s[0], UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(hDlg, s[1])), 0);
    SendDlgItemMessageW(hDlg, s[1], EM_LIMITTEXT, 4, 0);
  }
  UpdateSheetOrientation();
  InitGutterValues();
  // Up-down positions are 16-bit; the limits fit.
  const INT lo = std::clamp(m_nMinGutter, -32768, 32767), hi = std::clamp(m_nMaxGutter, -32768, 32767);
  // UDM_SETRANGE takes the maximum in the low word and the minimum in the high word.
  SendDlgItemMessageW(hDlg, kFirstSpin, UDM_SETRANGE, 0, MAKELPARAM(hi, lo));
  SendDlgItemMessageW(hDlg, kSecondSpin, UDM_SETRANGE, 0, MAKELPARAM(hi, lo));
  SendDlgItemMessageW(hDlg, kFirstSpin, UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(m_nGutter1), 0));
  SendDlgItemMessageW(hDlg, kSecondSpin, UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(m_nGutter2), 0));
  UpdateGutterLabels();
  UpdateGutterEnabling();
  PDMAIN* pMain = Main();
  // kGutterOffBit runs against the check box: a set bit shows as unchecked, and without PDMAIN the
  // box opens checked.
  m_bGutterCheck = (pMain && (pMain->dwFlags & kGutterOffBit)) ? 0 : 1;
  CheckDlgButton(hDlg, kCheckBox, m_bGutterCheck ? BST_CHECKED : BST_UNCHECKED);
  m_bInitialised = true;
  // OnCommand passes edit notifications on only when this is set, so it comes after the edits have
  // been filled.
  m_bReady = 1;
  ReLayOutControls(hDlg, kTemplate);
  ShowWindow(hDlg, SW_SHOW);
  return TRUE;
}

// Gives the orientation of the sheet rather than of the page: 2, 6 and 12 pages per sheet turn it,
// so portrait (1) with 2 pages becomes landscape (2), while with 4 it stays portrait.
void AdvLayoutDlg2::UpdateSheetOrientation() {
  SHORT o = (m_pDevMode && m_pDevMode->dmOrientation == 2) ? 2 : 1;
  PDMAIN* pMain = Main();
  if (pMain) {
    const WORD n = pMain->Nup.wPagesPerSheet;
    if (n == 2 || n == 6 || n == 12) o = (o == 1) ? 2 : 1;
  }
  m_nSheetOrientation = o;
}

// PDMAIN holds the part of each width above the minimum, in inches, so the minimum is added before
// it is shown. For millimetres the limits are cut to tenths before toDisplay is called, because it
// reads them from the members.
void AdvLayoutDlg2::InitGutterValues() {
  PDMAIN* pMain = Main();
  const double d1 = pMain ? pMain->Binding.dGutter : 0.0;
  const double d2 = pMain ? pMain->Binding.dGutterY : 0.0;
  // A stored value that is not a number, or far out of range, cannot be
  // shown; it is taken at the nearest limit.
  const auto toDisplay = [this](double stored, bool* pInRange) {
    double v;
    if (m_wUnit == layoutdlg::kUnitMillimetre) {
      // The minimum is rounded to hundredths of an inch: 50 tenths of a millimetre give 0.20. A
      // stored 0.5 then shows as trunc(0.70 * 254) = 177, or 17.7 mm.
      const double base = std::trunc(static_cast<double>(m_nMinGutter) / 254.0 * 100.0 + 0.5) / 100.0;
      v = std::trunc((stored + base) * 254.0);
    } else {
      // The 0.0001 offsets binary rounding before the cut: 0.29 * 100 comes out just below 29 and
      // would otherwise show as 28.
      v = std::trunc((static_cast<double>(m_nMinGutter) / 100.0 + stored + 0.0001) * 100.0);
    }
    *pInRange = (v == v) && v >= m_nMinGutter && v <= m_nMaxGutter;
    // Only a NaN differs from itself. It is replaced first because clamp would pass it through and
    // its conversion to INT is undefined.
    if (!(v == v)) v = m_nMinGutter;
    v = std::clamp(v, static_cast<double>(m_nMinGutter), static_cast<double>(m_nMaxGutter));
    return static_cast<INT>(v);
  };
  if (m_wUnit == layoutdlg::kUnitMillimetre) {
    m_nMaxGutter /= 10;
    m_nMinGutter /= 10;
  }
  bool bIn1 = false, bIn2 = false;
  m_nGutter1 = toDisplay(d1, &bIn1);
  m_nGutter2 = toDisplay(d2, &bIn2);
  // A stored width outside the limits is never kept: it is saved as shown.
  m_nOpened1 = bIn1 ? m_nGutter1 : -1;
  m_nOpened2 = bIn2 ? m_nGutter2 : -1;
  ShowValue(kFirstEdit);
  ShowValue(kSecondEdit);
}

bool AdvLayoutDlg2::IsEdgeMode() const {
  const PDMAIN* pMain = Main();
  const ModelHeaderWords words(m_pModelHeader);
  return pMain && words.Has(model_header::kFeedingEdge) && (pMain->wFeedingEdge & (1u << 9));
}

bool AdvLayoutDlg2::IsGutterFixedByEdge() const {
  const PDMAIN* pMain = Main();
  return pMain && m_pPrinterSetup && m_pPrinterSetup->bPdlId == 11 && (pMain->wFeedingEdge & (1u << 9)) &&
         (pMain->wFeedingEdge & 0xFFu) == 4;
}

void AdvLayoutDlg2::UpdateGutterLabels() {
  const PDMAIN* pMain = Main();
  const bool bPortrait = m_nSheetOrientation != 2;
  const WORD w = pMain ? pMain->wFeedingEdge : 0;
  // E is the edge for both orientations, except that 4 defers to separate edges for portrait (P)
  // and landscape (L). 0x1204 gives E = 4, P = 1 and L = 0.
  const INT E = w & 0xFF, P = (w >> 12) & 3, L = (w >> 14) & 3;
  UINT first, second;
  if (!IsEdgeMode()) {
    first = bPortrait ? 6242 : 6243;
    second = bPortrait ? 6244 : 6245;
  } else if (bPortrait) {
    const INT k = (E == 4) ? P : E;
    if (E >= 5) {
      first = 6242, second = 6244;
    } else if (k == 0 || k == 2) {
      first = 6345, second = 6343;
    } else {
      first = 6346, second = 6344;
    }
  } else {
    const INT k = (E == 4) ? L : E;
    if (E >= 5 || k == 0 || k == 2) {
      first = 6347, second = 6349;
    } else {
      first = 6348, second = 6350;
    }
  }
  CApiPrinterData* pd = GetPrinterData();
  m_wszLabel1[0] = m_wszLabel2[0] = u'\0';
  if (pd) {
    pd->GetString(first, m_wszLabel1, 260, nullptr, 0);
    pd->GetString(second, m_wszLabel2, 260, nullptr, 0);
  }
  m_wszLabel1[259] = m_wszLabel2[259] = u'\0';
  HFONT hFont = GetSmallFont() ? GetSmallFont() : GetUIFont();
  for (INT id : {kFirstLabel, kSecondLabel}) SendDlgItemMessageW(m_hDlg, id, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), 0);
  SetDlgItemTextW(m_hDlg, kFirstLabel, m_wszLabel1);
  SetDlgItemTextW(m_hDlg, kSecondLabel, m_wszLabel2);
}

// Decides which width can be edited: one in edge mode or duplex, otherwise both, and none when the
// edge fixes the gutter. A disabled width drops to the minimum, which SaveSettings turns into a
// stored 0.
void AdvLayoutDlg2::UpdateGutterEnabling() {
  const PDMAIN* pMain = Main();
  const bool bPortrait = m_nSheetOrientation != 2;
  const WORD w = pMain ? pMain->wFeedingEdge : 0;
  const INT E = w & 0xFF, P = (w >> 12) & 3, L = (w >> 14) & 3;
  bool b1 = true, b2 = true;
  if (IsEdgeMode()) {
    const INT k = (E == 4) ? (bPortrait ? P : L) : E;
    // The edges pair up as 0/1 against 2/3 here, while UpdateGutterLabels pairs 0/2 against 1/3.
    // With 0x1204 in portrait, k is 1 and the first gutter stays enabled.
    const bool bLow = E >= 5 || k == 0 || k == 1;
    // Portrait: the edges 0/1 keep the first gutter; landscape the second.
    b1 = bPortrait ? bLow : !bLow;
    b2 = !b1;
  } else if (pMain && (pMain->Duplex.wFlags & 3u)) {
    // Long-edge duplex keeps the first gutter in portrait and the second in landscape; short-edge
    // duplex, value 3, swaps them.
    const bool bShort = (pMain->Duplex.wDuplex & 0x3FFFu) == 3;
    b1 = bPortrait ? !bShort : bShort;
    b2 = !b1;
  }
  if (IsGutterFixedByEdge()) b1 = b2 = false;
  m_bEnabled1 = b1;
  m_bEnabled2 = b2;
  for (INT id : {kFirstEdit, kFirstSpin}) b1 ? EnableDlgItem(m_hDlg, id) : DisableDlgItem(m_hDlg, id);
  for (INT id : {kSecondEdit, kSecondSpin}) b2 ? EnableDlgItem(m_hDlg, id) : DisableDlgItem(m_hDlg, id);
  if (!b1) {
    m_nGutter1 = m_nMinGutter;
    ShowValue(kFirstEdit);
  }
  if (!b2) {
    m_nGutter2 = m_nMinGutter;
    ShowValue(kSecondEdit);
  }
}

bool AdvLayoutDlg2::UsesDecimalComma() const {
  return layoutdlg::UsesDecimalComma(layoutdlg::CommaList::kGutterRead, m_wLangID);
}

void AdvLayoutDlg2::ShowValue(INT nEditId) {
  HWND hEdit = GetDlgItem(m_hDlg, nEditId);
  if (!hEdit) return;
  const bool bMm = m_wUnit == layoutdlg::kUnitMillimetre;
  const char16_t separator = (bMm && (m_wLangID & 0xFFu) == 7) ? u',' : u'.';
  char16_t szText[8];
  FormatGutterValue(nEditId == kFirstEdit ? m_nGutter1 : m_nGutter2, bMm, separator, szText);
  (nEditId == kFirstEdit ? m_bSelfUpdate1 : m_bSelfUpdate2) = 1;
  // Replacing the text loses the caret, so its position is read first. Putting it back one place
  // earlier undoes the step of a refused character: after "1.2x" the caret was at 4 and returns to
  // 3, the end of "1.2".
  DWORD dwStart = 0;
  SendMessageW(hEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&dwStart), 0);
  SetWindowTextW(hEdit, szText);
  const LPARAM caret = static_cast<LPARAM>(static_cast<INT>(dwStart) - 1);
  SendMessageW(hEdit, EM_SETSEL, static_cast<WPARAM>(caret), caret);
}

void AdvLayoutDlg2::InvalidatePicture() {
  InvalidateRect(m_hDlg, &m_rcPicture, TRUE);
  UpdateWindow(m_hDlg);
}

// While typing, refused text is overwritten at once with the held width or the limit, and
// unfinished text is left alone. When the focus leaves, the text is read as final and rewritten in
// full, so "5." becomes "5.00" in inches if the limits allow it. An emptied edit gets its held
// width back.
void AdvLayoutDlg2::OnEditNotify(INT nEditId, UINT uCode) {
  const bool bFirst = nEditId == kFirstEdit;
  BYTE& guard = bFirst ? m_bSelfUpdate1 : m_bSelfUpdate2;
  INT& value = bFirst ? m_nGutter1 : m_nGutter2;
  const INT nSpin = bFirst ? kFirstSpin : kSecondSpin;
  if (!guard && (uCode == EN_CHANGE || uCode == EN_KILLFOCUS)) {
    // The edit holds 4 characters; one more is read so that a longer text
    // is seen and refused.
    WCHAR szText[6] = {};
    const INT n = GetDlgItemTextW(m_hDlg, nEditId, szText, 6);
    const size_t cch = static_cast<size_t>(std::max(n, 0));
    const bool bMm = m_wUnit == layoutdlg::kUnitMillimetre;
    if (uCode == EN_CHANGE) {
      switch (ParseGutterText(szText, cch, ParseMode::kTyping, bMm, UsesDecimalComma(), m_nMinGutter, m_nMaxGutter,
                              &value)) {
        case ParseResult::kValid:
          value = std::clamp(value, m_nMinGutter, m_nMaxGutter);
          SendDlgItemMessageW(m_hDlg, nSpin, UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(value), 0));
          break;
        case ParseResult::kInvalid:
          ShowValue(nEditId);
          break;
        case ParseResult::kIncomplete:
          break;
      }
    } else {
      if (cch != 0)
        ParseGutterText(szText, cch, ParseMode::kFinal, bMm, UsesDecimalComma(), m_nMinGutter, m_nMaxGutter, &value);
      ShowValue(nEditId);
    }
  }
  // Every notification code lowers the flag, not only the two handled above, so one left raised by
  // the opening ends with the first notification.
  guard = 0;
  InvalidatePicture();
}

void AdvLayoutDlg2::OnCommand(WPARAM wParam) {
  const INT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  switch (id) {
    case 1:
      m_nResult = 1;
      EndDialog(m_hDlg, 1);
      return;
    case 2:
      m_nResult = 0;
      EndDialog(m_hDlg, 0);
      return;
    case kFirstEdit:
    case kSecondEdit:
      if (m_bReady) OnEditNotify(id, code);
      return;
    case kCheckBox:
      m_bGutterCheck = m_bGutterCheck ? 0 : 1;
      InvalidatePicture();
      return;
    default:
      return;
  }
}

void AdvLayoutDlg2::OnNotify(const NMHDR* pHeader) {
  if (!pHeader || pHeader->code != static_cast<UINT>(UDN_DELTAPOS)) return;
  const INT id = static_cast<INT>(pHeader->idFrom);
  if (id != kFirstSpin && id != kSecondSpin) return;
  const auto* pUpDown = reinterpret_cast<const NMUPDOWN*>(pHeader);
  INT& value = id == kFirstSpin ? m_nGutter1 : m_nGutter2;
  // The step starts from the held width, not from the spin button's own position, so the last
  // accepted text counts.
  value = std::clamp(layoutdlg::RoundSpinStep(value, pUpDown->iDelta), m_nMinGutter, m_nMaxGutter);
  ShowValue(id == kFirstSpin ? kFirstEdit : kSecondEdit);
}

void AdvLayoutDlg2::OnPaint() {
  PAINTSTRUCT ps{};
  BeginPaint(m_hDlg, &ps);
  DrawPngInDlgItem(m_hDlg, &ps, kPicturePng, kPicture);
  EndPaint(m_hDlg, &ps);
}

void AdvLayoutDlg2::SaveSettings() {
  PDMAIN* pMain = Main();
  if (m_nResult != 1 || !pMain || !m_bInitialised) return;
  // The way back from InitGutterValues: with a minimum of 50, 177 tenths of a millimetre save as
  // 127 / 254 = 0.5 inch; with a minimum of 20, 45 hundredths of an inch save as 0.25.
  const double divisor = m_wUnit == layoutdlg::kUnitMillimetre ? 254.0 : 100.0;
  // A width whose shown value did not change keeps the bytes it was read
  // with: the shown base (0.20 inch) and the saved one (50/254 inch) differ,
  // so a conversion would move an untouched width.
  if (!(m_bEnabled1 && m_nGutter1 == m_nOpened1))
    pMain->Binding.dGutter = static_cast<double>(m_nGutter1 - m_nMinGutter) / divisor;
  // A disabled width is written even when unchanged; it sits at the minimum, so 0 is stored.
  if (!(m_bEnabled2 && m_nGutter2 == m_nOpened2))
    pMain->Binding.dGutterY = static_cast<double>(m_nGutter2 - m_nMinGutter) / divisor;
  if (m_bGutterCheck)
    pMain->dwFlags &= ~kGutterOffBit;
  else
    pMain->dwFlags |= kGutterOffBit;
}
