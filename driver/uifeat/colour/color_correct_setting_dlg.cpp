// The colour correction values dialog: the custom monitor profile's
// chromaticities, gamma and white point, the standard they equal, and the
// monitor-simulation fields of pdMain written on OK.
#include "uifeat/color_correct_setting_dlg.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "colour/dialog_kit.h"
#include "framework/ui/dialog_helpers.h"
#include "layout/dialogs/layout_dialog_rules.h"
#include "platform/commctrl_trackbar.h"
#include "platform/msgbox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"

using namespace zv::uifeat::correction;

namespace zv::uifeat::correction {

namespace {
// Edits seven numbers held as scaled integers, six coordinates in thousandths and gamma in tenths,
// through paired edit boxes and sliders. InitControls fills m_values from pdMain; after that,
// typing, slider moves and white point clicks change only members, which UpdateStandard compares
// with the presets. Text passes through ClassifyText and ParseFixed on its way in and through
// SetRowText on its way out. CheckPairs can refuse OK, and m_bOk, set before EndDialog, tells the
// WM_DESTROY handler whether to write the members back to pdMain.
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
}  // namespace

// Returns 0 for a usable number, 1 for text to be rejected and 2 for nothing yet (null, empty or a
// lone point), which OnEditChange leaves alone so that typing can go on. "1." gives 0, while "12"
// gives 1 because the second character has to be a point.
INT ClassifyText(const char16_t* pszText) {
  if (!pszText || !pszText[0]) return 2;
  size_t len = 0;
  while (pszText[len] && len < 6) ++len;
  if (len > 5) return 1;
  if (len == 1 && pszText[0] == u'.') return 2;
  if (len == 1) return IsDigit(pszText[0]) ? 0 : 1;
  if (pszText[0] == u'.') {
    for (size_t i = 1; i < len; ++i)
      if (!IsDigit(pszText[i])) return 1;
    return 0;  // a point and 1 to 4 digits
  }
  if (!IsDigit(pszText[0]) || pszText[1] != u'.') return 1;
  for (size_t i = 2; i < len; ++i)
    if (!IsDigit(pszText[i])) return 1;
  return len <= 5 ? 0 : 1;  // a digit, a point and 0 to 3 digits
}

// Reads the text as an integer with n - 2 decimals, without floating point: n = 5 yields
// thousandths and n = 3 tenths. With 5, "0.5" collects the digits "05", is padded to "0500" and
// gives 500. Empty text gives 0.
LONG ParseFixed(const char16_t* pszText, INT n) {
  if (!pszText || n < 2) return 0;
  char16_t digits[16] = {};
  INT count = 0, point = -1;
  for (INT i = 0; pszText[i] && i < 6; ++i) {
    if (pszText[i] == u'.') {
      if (point < 0) point = i;
      continue;
    }
    // Characters other than digits are stored as well and end the number in the last loop. Nine
    // digits at most keep the value within a LONG.
    if (count < 9) digits[count++] = pszText[i];
  }
  // Whole units without a point: as if the point followed the digits.
  if (point < 0) point = count;
  // The number of digits to pad to depends on where the point stands. For n = 5, ".5" lacks its
  // unit digit and becomes "500", while "1" becomes "1000".
  const INT width = point == 0 ? n - 2 : (point == 1 ? n - 1 : n);
  while (count < width && count < 9) digits[count++] = u'0';
  LONG value = 0;
  for (INT i = 0; i < count && IsDigit(digits[i]); ++i) value = value * 10 + (digits[i] - u'0');
  return value;
}

// All seven values and the white point have to match exactly; a difference of one thousandth
// already yields the custom code.
WORD StandardOf(WORD wWhitePoint, const LONG values[7]) {
  for (WORD code = 0; code < 4; ++code) {
    const MonitorPreset& p = kPresets[code];
    if (p.wWhitePoint == wWhitePoint && std::equal(values, values + 7, p.values)) return code;
  }
  return kCustomCode;
}

}  // namespace zv::uifeat::correction

namespace {

void SetAsciiText(HWND hDlg, INT id, const char* psz) {
  char16_t buf[32] = {};
  for (size_t i = 0; psz[i] && i + 1 < std::size(buf); ++i) buf[i] = static_cast<char16_t>(psz[i]);
  SetDlgItemTextW(hDlg, id, buf);
}

void ReadText(HWND hDlg, INT id, char16_t (&buf)[8]) {
  buf[0] = 0;
  // The count of 7 includes the terminator, so up to six characters arrive, one more than
  // ClassifyText accepts; overlong text is thus still recognised as such.
  GetDlgItemTextW(hDlg, id, buf, 7);
}

}  // namespace

CColorCorrectSettingDlg::CColorCorrectSettingDlg() = default;
CColorCorrectSettingDlg::~CColorCorrectSettingDlg() = default;

INT_PTR CColorCorrectSettingDlg::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection) {
  Init(hParent, pMain, pCollection);
  return zv::uifeat::RunModalDialog(*this, hParent, GetTemplateId(), &DlgProc);
}

UINT CColorCorrectSettingDlg::GetTemplateId() { return IsRightToLeft() ? kTemplateRtl : kTemplate; }

INT_PTR CColorCorrectSettingDlg::DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* self = zv::uifeat::layoutdlg::DialogOf<CColorCorrectSettingDlg>(hDlg, uMsg, lParam);
  // Without an object for the window the message is left to the default dialog handling.
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      return self->OnInitDialog(hDlg);
    case WM_COMMAND:
      self->OnCommand(wParam);
      return TRUE;
    case WM_HSCROLL:
      self->OnHScroll(reinterpret_cast<HWND>(lParam));
      return TRUE;
    case WM_DESTROY:
      // The write-back waits for the window's destruction and happens only after OK; Cancel leaves
      // pdMain untouched.
      if (self->m_bOk && self->Main()) {
        PDMAIN* m = self->Main();
        // The high byte is kept, bits 4 to 7 take the white point and bits 0 to 3 the standard.
        // With 0x12 in the high byte, white point 3 and standard 1, the word becomes 0x1231.
        m->MonitorSim.wTemperature = static_cast<WORD>((m->MonitorSim.wTemperature & ~0xFFu) |
                                                      ((self->m_wWhitePoint & 0xFu) << 4) | (self->m_wStandard & 0xFu));
        // The order of these pointers has to match the row order of m_values, which is also that
        // of the sliders, the edit boxes and the preset values.
        LONG* xy[6] = {&m->MonitorSim.dwRedX,   &m->MonitorSim.dwRedY,  &m->MonitorSim.dwGreenX,
                       &m->MonitorSim.dwGreenY, &m->MonitorSim.dwBlueX, &m->MonitorSim.dwBlueY};
        for (INT i = 0; i < 6; ++i) *xy[i] = self->m_values[i];
        m->MonitorSim.dwGamma = self->m_values[6];
      }
      return TRUE;
    default:
      return zv::uifeat::HandleHelpMessage(*self, uMsg, wParam, lParam, kHelpContext) ? TRUE : FALSE;
  }
}

BOOL CColorCorrectSettingDlg::OnInitDialog(HWND hDlg) {
  // Set before anything else because InitControls and the methods it calls reach the controls
  // through m_hDlg.
  m_hDlg = hDlg;
  const zv::ui::DlgControlString controls[] = {
      {1, 915},     {2, 916},     {11, 547},    {1588, 1601}, {1589, 1602}, {1590, 1603}, {1591, 1604},
      {1592, 1605}, {1593, 1606}, {1594, 1608}, {1595, 1609}, {1596, 1610}, {1597, 1611}, {1598, 1612},
      {1599, 1613}, {1586, 1600}, {1587, 1607}, {1600, 1614}, {1601, 1615}, {1602, 1616}, {1603, 1617},
      {1606, 1618}, {1607, 1619}, {1608, 1620}, {1609, 1621}, {1610, 1622}, {1611, 1623}, {1614, 1624},
      {1615, 1625},
  };
  zv::ui::DlgCaptionString captions[] = {{1626, m_szCaption, kResStringChars}};
  LoadDlgStrings(hDlg, controls, static_cast<INT>(std::size(controls)), captions, 1);
  SetWindowTextW(hDlg, m_szCaption);
  InitControls();
  ReLayOutControls(hDlg, kTemplate);
  ShowWindow(hDlg, SW_SHOW);
  if ((GetLanguage() & 0xFFu) == 42) {
    zv::ui::ResizeDlgItemBy(hDlg, 1606, 0, 50);
    zv::ui::ResizeDlgItemBy(hDlg, 1609, 0, 50);
  }
  return TRUE;
}

void CColorCorrectSettingDlg::InitControls() {
  const PDMAIN* m = Main();
  for (INT i = 0; i < 7; ++i) m_hSliders[i] = GetDlgItem(m_hDlg, kFirstSlider + i);
  if (m) {
    const LONG xy[6] = {m->MonitorSim.dwRedX,   m->MonitorSim.dwRedY,  m->MonitorSim.dwGreenX,
                        m->MonitorSim.dwGreenY, m->MonitorSim.dwBlueX, m->MonitorSim.dwBlueY};
    // A stored value outside 0 to 1000 is restored as its nearest limit:
    // a box showing it could never accept its own text.
    for (INT i = 0; i < 6; ++i) m_lastValid[i] = std::clamp<LONG>(xy[i], 0, 1000);
  }
  // The ranges come before ShowValues sets the positions, since a trackbar holds a position within
  // its current range. Five characters fit "1.000" and three fit "2.2".
  for (INT i = 0; i < 7; ++i) {
    SendMessageW(m_hSliders[i], TBM_SETRANGE, TRUE, i < 6 ? MAKELPARAM(0, 1000) : MAKELPARAM(10, 30));
    SendDlgItemMessageW(m_hDlg, kFirstEdit + i, EM_LIMITTEXT, i < 6 ? 5 : 3, 0);
  }
  // The white point has to be read first: ShowValues ends in UpdateStandard, which compares it
  // with the presets.
  ShowWhitePoint();
  ShowValues();
}

void CColorCorrectSettingDlg::ShowWhitePoint() {
  const PDMAIN* m = Main();
  // Takes the code from bits 4 to 7, where WM_DESTROY puts it back. A code of 6 or more leaves all
  // six buttons unchecked.
  m_wWhitePoint = m ? static_cast<WORD>((m->MonitorSim.wTemperature >> 4) & 0xFu) : 0;
  for (INT i = 0; i < 6; ++i)
    CheckDlgButton(m_hDlg, kFirstWhitePoint + i, i == m_wWhitePoint ? BST_CHECKED : BST_UNCHECKED);
}

void CColorCorrectSettingDlg::ShowValues() {
  const PDMAIN* m = Main();
  if (!m) return;
  const LONG v[7] = {m->MonitorSim.dwRedX,   m->MonitorSim.dwRedY,  m->MonitorSim.dwGreenX, m->MonitorSim.dwGreenY,
                     m->MonitorSim.dwBlueX, m->MonitorSim.dwBlueY, m->MonitorSim.dwGamma};
  std::copy(v, v + 7, m_values);
  for (INT i = 0; i < 7; ++i) SendMessageW(m_hSliders[i], TBM_SETPOS, TRUE, m_values[i]);
  for (INT i = 0; i < 6; ++i) SetRowText(i, m_values[i]);
  // A gamma outside 1.0 to 3.0 is not put into its box.
  if (m_values[6] >= 10 && m_values[6] <= 30) SetRowText(6, m_values[6]);
  UpdateStandard();
}

// The inverse of ParseFixed for display: 640 in a coordinate row becomes "0.640", and 22 in the
// gamma row becomes "2.2".
void CColorCorrectSettingDlg::SetRowText(INT nRow, LONG nValue) {
  char buf[32] = {};
  if (nRow < 6)
    std::snprintf(buf, sizeof(buf), "%.3f", static_cast<double>(nValue) / 1000.0);
  else
    std::snprintf(buf, sizeof(buf), "%.1f", static_cast<double>(nValue) / 10.0);
  SetAsciiText(m_hDlg, kFirstEdit + nRow, buf);
}

void CColorCorrectSettingDlg::OnEditChange(INT nRow) {
  char16_t text[8];
  ReadText(m_hDlg, kFirstEdit + nRow, text);
  const INT cls = ClassifyText(text);
  if (cls == 2) return;
  LONG value = 0;
  // Rejected text is replaced by the row's last accepted number, so that box, slider and m_values
  // agree again.
  if (cls == 1) {
    value = m_lastValid[nRow] == 10000 ? 1000 : m_lastValid[nRow];
    SetRowText(nRow, value);
  } else {
    value = ParseFixed(text, 5);
    m_lastValid[nRow] = value;
  }
  // A single digit such as "5" is well formed but parses to 5000, so the upper limit has to be
  // applied after parsing.
  if (value > 1000 && value != 10000) {
    value = 1000;
    SetAsciiText(m_hDlg, kFirstEdit + nRow, "1.000");
  }
  // Setting the position by message sends no WM_HSCROLL, so this does not lead back into
  // OnHScroll.
  SendMessageW(m_hSliders[nRow], TBM_SETPOS, TRUE, value);
  m_values[nRow] = value;
  UpdateStandard();
}

// Unlike the coordinate rows, gamma is limited at each change without ClassifyText: an emptied box
// parses to 0 and at once shows "1.0", and "3.5" parses to 35 and becomes "3.0".
void CColorCorrectSettingDlg::OnGammaChange() {
  char16_t text[8];
  ReadText(m_hDlg, kGammaEdit, text);
  LONG value = ParseFixed(text, 3);
  if (value < 10) {
    value = 10;
    SetAsciiText(m_hDlg, kGammaEdit, "1.0");
  } else if (value > 30) {
    value = 30;
    SetAsciiText(m_hDlg, kGammaEdit, "3.0");
  }
  SendMessageW(m_hSliders[6], TBM_SETPOS, TRUE, value);
  m_values[6] = value;
  UpdateStandard();
}

void CColorCorrectSettingDlg::UpdateStandard() {
  m_wStandard = StandardOf(m_wWhitePoint, m_values);
  CheckRadioButton(m_hDlg, kFirstStandard, kCustomStandard, kFirstStandard + m_wStandard);
}

void CColorCorrectSettingDlg::OnHScroll(HWND hSlider) {
  const HWND* p = std::find(std::begin(m_hSliders), std::end(m_hSliders), hSlider);
  // A null handle is refused on its own, because it would match the slot of a slider that
  // GetDlgItem did not find.
  if (!hSlider || p == std::end(m_hSliders)) return;
  const INT row = static_cast<INT>(p - std::begin(m_hSliders));
  const LONG pos = static_cast<LONG>(SendMessageW(hSlider, TBM_GETPOS, 0, 0));
  if (pos < 0 || pos > 1000) return;
  // The standard is not recomputed here. A single-line edit box also sends EN_CHANGE for text set
  // by code, and that notification runs OnEditChange or OnGammaChange, which do it.
  SetRowText(row, pos);
  m_values[row] = pos;
}

// Changes the members and controls only; pdMain gets the defaults when the dialog is closed with
// OK.
void CColorCorrectSettingDlg::SetDefaults() {
  const MonitorPreset& p = kPresets[kDefaultPreset];
  m_wWhitePoint = p.wWhitePoint;
  std::copy(p.values, p.values + 7, m_values);
  std::copy(p.values, p.values + 6, m_lastValid);
  for (INT i = 0; i < 6; ++i) CheckDlgButton(m_hDlg, kFirstWhitePoint + i, i == 3 ? BST_CHECKED : BST_UNCHECKED);
  for (INT i = 0; i < 7; ++i) SetRowText(i, p.values[i]);
  UpdateStandard();
}

// The x and y of each primary may add up to 1.000 at most: 640 + 330 = 970 passes, 700 + 400 =
// 1100 does not. The first failing pair is reported, its x box is selected for retyping, and false
// keeps the dialog open.
bool CColorCorrectSettingDlg::CheckPairs() {
  for (INT pair = 0; pair < 3; ++pair) {
    const INT idX = kFirstEdit + 2 * pair;
    char16_t x[8], y[8];
    ReadText(m_hDlg, idX, x);
    ReadText(m_hDlg, idX + 1, y);
    if (ParseFixed(x, 5) + ParseFixed(y, 5) <= 1000) continue;
    ShowMessage(m_hDlg, 1627, 1626, MB_ICONWARNING);
    HWND hEdit = GetDlgItem(m_hDlg, idX);
    SetFocus(hEdit);
    SendMessageW(hEdit, EM_SETSEL, 0, -1);
    return false;
  }
  return true;
}

void CColorCorrectSettingDlg::OnCommand(WPARAM wParam) {
  const INT id = LOWORD(wParam);
  const WORD code = HIWORD(wParam);
  if (id >= kFirstWhitePoint && id < kFirstWhitePoint + 6) {
    m_wWhitePoint = static_cast<WORD>(id - kFirstWhitePoint);
    UpdateStandard();
  } else if (id == 11) {
    SetDefaults();
  } else if (id == IDOK) {
    if (!CheckPairs()) return;
    // Has to precede EndDialog, as the WM_DESTROY handler reads it.
    m_bOk = true;
    EndDialog(m_hDlg, 1);
  } else if (id == IDCANCEL) {
    m_bOk = false;
    EndDialog(m_hDlg, 0);
  } else if (id >= kFirstEdit && id < kGammaEdit && code == EN_CHANGE) {
    // Only EN_CHANGE counts here, so focus and other notifications of the boxes are ignored. The
    // row index relies on the six coordinate boxes having consecutive ids below kGammaEdit.
    OnEditChange(id - kFirstEdit);
  } else if (id == kGammaEdit && code == EN_CHANGE) {
    OnGammaChange();
  }
}
