// The measurement box of the index-tab dialogs (measure_box.h).
#include "uifeat/index_tab_measure_box.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/commctrl_updown.h"
#include "platform/strings.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"

namespace zv::indextab {

namespace {

constexpr float kMmPerInch = 25.0f;  // the dialogs' inch

}  // namespace

// fTenths holds tenths of the shown unit, so 125 becomes "12.5" and 70 becomes "7.0". If snprintf
// fails or the text does not fit the buffer, the result is "0.0".
std::string MeasureBox::TenthsText(float fTenths) {
  char sz[64] = {};
  const int n = std::snprintf(sz, sizeof(sz), "%#.1f", static_cast<double>(fTenths) / 10.0);
  return n > 0 && static_cast<size_t>(n) < sizeof(sz) ? std::string(sz) : std::string("0.0");
}

// Half-typed text has to pass, because ChangeCheck tests the box while the user is still typing:
// "", ".", "12." and, with bMinus, a lone "-" are accepted. A second point or a later minus is
// not.
bool MeasureBox::IsValidNumberText(const std::string& text, bool bMinus) {
  bool bPoint = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') continue;
    if (c == '.' && !bPoint) {
      bPoint = true;
      continue;
    }
    if (c == '-' && bMinus && i == 0) continue;
    return false;
  }
  return true;
}

// Points and signs do not count: "123.45" has five digits and is below the limit, "1234.56" has
// six and is not.
bool MeasureBox::IsBelowDigitLimit(const std::u16string& text) {
  int nDigits = 0;
  for (char16_t c : text) nDigits += c >= u'0' && c <= u'9';
  return nDigits < 6;
}

// m_fValue is in points for a points box and is returned as it is; otherwise it is in tenths of
// the shown unit. In inches, 15 means 1.5 and gives 37.5.
float MeasureBox::Millimetres() const {
  if (m_spec.bPoints) return m_fValue;
  return m_bInches ? m_fValue * kMmPerInch / 10.0f : m_fValue / 10.0f;
}

std::string MeasureBox::ReadText() const {
  std::u16string wide(static_cast<size_t>(m_spec.nReadChars) + 1, u'\0');
  const int n = GetWindowTextW(m_hEdit, wide.data(), m_spec.nReadChars + 1);
  wide.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return zv::Utf16ToUtf8(wide);
}

void MeasureBox::WriteText(const std::string& text, bool bFlag, bool bCaretAtEnd) {
  // Set before the text is written, because an edit control sends EN_CHANGE from inside
  // SetWindowTextW. OnEditNotify then uses the flag up instead of checking the text.
  if (bFlag) m_bSetByProgram = true;
  const std::u16string wide = zv::Utf8ToUtf16(text);
  SetWindowTextW(m_hEdit, wide.c_str());
  if (bCaretAtEnd) SendMessageW(m_hEdit, EM_SETSEL, wide.size(), wide.size());
}

void MeasureBox::SetSpinPos(float fValue) {
  // The value's integer part, cut to 16 bits.
  const double d = std::isfinite(fValue) ? std::trunc(static_cast<double>(fValue)) : 0.0;
  // The bound of a billion keeps the cast to an integer defined for huge floats.
  const long long whole = d > 1e9 ? 1000000000LL : d < -1e9 ? -1000000000LL : static_cast<long long>(d);
  SendDlgItemMessageW(m_hDlg, m_spec.nSpin, UDM_SETPOS, 0, static_cast<SHORT>(static_cast<WORD>(whole & 0xFFFF)));
}

void MeasureBox::Open(HWND hDlg, const MeasureBoxSpec& spec, bool bInches, float fStored) {
  m_spec = spec;
  m_hDlg = hDlg;
  m_hEdit = GetDlgItem(hDlg, spec.nEdit);
  m_bInches = bInches && !spec.bPoints;
  m_bSetByProgram = false;
  m_bGuard = false;
  if (!std::isfinite(fStored)) fStored = 0;
  // The stored value in the display unit.
  const double display = spec.bPoints ? std::trunc(static_cast<double>(fStored))
                                      : (m_bInches ? fStored / kMmPerInch : fStored);
  // A stored 50 shown in inches gives display 2, m_fValue 20 and the text "2.0".
  m_fValue = spec.bPoints ? static_cast<float>(display) : static_cast<float>(display * 10.0);
  SendMessageW(m_hEdit, EM_LIMITTEXT, static_cast<WPARAM>(spec.nTextLimit), 0);
  HWND hSpin = GetDlgItem(hDlg, spec.nSpin);
  SendMessageW(hSpin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(m_hEdit), 0);
  // UDM_SETRANGE wants the upper limit in the low word and the lower in the high word. The range
  // is set before the position, which the control holds to it.
  SendMessageW(hSpin, UDM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(Max()), static_cast<WORD>(Min())));
  SetSpinPos(m_fValue);
  if (spec.bPoints) {
    m_last = std::to_string(static_cast<long long>(display));
  } else {
    m_last = TenthsText(static_cast<float>(display * 10.0));
  }
  // Filled on opening: the text is checked as typed text is.
  WriteText(m_last, false, false);
}

// Drops the last character once the text has six digits, so "123456" becomes "12345", and returns
// true if it cut. m_last and m_fValue are left for ChangeCheck or Leave to update.
bool MeasureBox::DigitLimit() {
  std::u16string text(261, u'\0');
  const int n = GetWindowTextW(m_hEdit, text.data(), 261);
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  if (IsBelowDigitLimit(text) || text.empty()) return false;
  text.pop_back();
  // While the guard is up, OnEditNotify ignores the EN_CHANGE that this rewrite causes, so the cut
  // does not re-enter itself.
  m_bGuard = true;
  SetWindowTextW(m_hEdit, text.c_str());
  SendMessageW(m_hEdit, EM_SETSEL, text.size(), text.size());
  SetSpinPos(static_cast<float>(std::strtod(zv::Utf16ToUtf8(text).c_str(), nullptr) * 10.0));
  m_bGuard = false;
  return true;
}

void MeasureBox::ChangeCheck(bool* pbChanged) {
  std::string text = ReadText();
  // An empty box is left alone so that the user can clear it and type anew; Leave fills it in
  // later.
  if (text.empty()) return;
  for (char& c : text)
    if (c == ',') c = '.';
  if (!IsValidNumberText(text, m_spec.bMinus)) {
    // Rejected text is rolled back to the last accepted text and the spin control to the value
    // that is still held.
    WriteText(m_last, true, !m_spec.bPoints);
    SetSpinPos(m_fValue);
    return;
  }
  if (text != m_last && pbChanged) *pbChanged = true;
  // Text of valid form is remembered even when its number is out of range, but m_fValue waits.
  // With a lower limit of 10 points, the "1" typed on the way to "12" changes m_last only.
  m_last = text;
  if (m_spec.bPoints) {
    const int n = std::atoi(text.c_str());
    if (n >= Min() && n <= Max()) {
      m_fValue = static_cast<float>(n);
      SetSpinPos(m_fValue);
    }
    return;
  }
  const double d = std::strtod(text.c_str(), nullptr);
  if (d >= Min() / 10.0 && d <= Max() / 10.0) {
    m_fValue = static_cast<float>(d * 10.0);
    SetSpinPos(m_fValue);
  }
}

bool MeasureBox::OnEditNotify(UINT uCode, bool* pbChanged) {
  if (!m_hEdit || (uCode != EN_CHANGE && uCode != EN_KILLFOCUS)) return false;
  if (uCode == EN_CHANGE && m_bGuard) return false;
  // With bCutSkipsCheck a cut ends the handling here; otherwise the shortened text goes on to the
  // steps below.
  if (uCode == EN_CHANGE && !m_spec.bPoints && DigitLimit() && m_spec.bCutSkipsCheck) return true;
  if (m_bSetByProgram) {
    m_bSetByProgram = false;
    return true;
  }
  if (uCode == EN_CHANGE)
    ChangeCheck(pbChanged);
  else
    Leave();
  return true;
}

void MeasureBox::Leave() {
  if (!m_hEdit) return;
  if (m_spec.bPoints) {
    std::string text = ReadText();
    int n = std::atoi(text.c_str());
    // Leading zeros go: "012" becomes "12", while "0" becomes empty and so falls back to m_last
    // below.
    if (!text.empty() && text[0] == '0') {
      const size_t first = text.find_first_not_of('0');
      text = first == std::string::npos ? std::string() : text.substr(first);
      WriteText(text, false, false);
      SetSpinPos(static_cast<float>(n));
    }
    // An empty box takes the last accepted size, which is then held to the
    // range too (the last accepted text may be a typed "0").
    bool bRewrite = text.empty();
    if (text.empty()) n = std::atoi(m_last.c_str());
    if (n > Max()) {
      n = Max();
      bRewrite = true;
    } else if (n < Min()) {
      n = Min();
      bRewrite = true;
    }
    m_fValue = static_cast<float>(n);
    if (bRewrite) {
      m_last = std::to_string(n);
      WriteText(m_last, true, false);
      SetSpinPos(m_fValue);
    }
    return;
  }
  const std::string text = ReadText();
  double tenths = std::strtod(text.c_str(), nullptr) * 10.0;
  // An emptied box, or a lone minus where bMinusIsLast is set, returns to the last accepted text
  // instead of reading as zero.
  if (text.empty() || (m_spec.bMinusIsLast && text == "-")) tenths = std::strtod(m_last.c_str(), nullptr) * 10.0;
  if (!std::isfinite(tenths)) tenths = Min();
  bool bInRange = true;
  if (tenths > Max()) {
    tenths = Max();
    bInRange = false;
  } else if (tenths < Min()) {
    tenths = Min();
    bInRange = false;
  }
  m_fValue = static_cast<float>(tenths);
  // The text is rewritten even when the value was in range, so a typed "7" ends as "7.0".
  m_last = TenthsText(m_fValue);
  WriteText(m_last, true, false);
  if (!bInRange) SetSpinPos(m_fValue);
}

void MeasureBox::OnDeltaPos(const NMUPDOWN& nm, bool* pbChanged) {
  if (!m_hEdit) return;
  double next = static_cast<double>(m_fValue) + nm.iDelta;
  if (!m_spec.bPoints) next = std::trunc(next);
  if (next > Max()) next = Max();
  if (next < Min()) next = Min();
  if (static_cast<float>(next) != m_fValue) {
    // A typed "12.55" is held as 125.5 while the spin control stands at 125. The step then starts
    // from the control's position, so one step up gives 126, shown as "12.6".
    if (!m_spec.bPoints && m_fValue != static_cast<float>(nm.iPos)) {
      next = static_cast<double>(nm.iPos) + nm.iDelta;
      if (m_bInches && m_spec.bLimitInchSpin) next = next > Max() ? Max() : next < Min() ? Min() : next;
    }
    if (pbChanged) *pbChanged = true;
    m_fValue = static_cast<float>(next);
  }
  m_last = m_spec.bPoints ? std::to_string(static_cast<long long>(m_fValue)) : TenthsText(m_fValue);
  WriteText(m_last, true, false);
}

}  // namespace zv::indextab
