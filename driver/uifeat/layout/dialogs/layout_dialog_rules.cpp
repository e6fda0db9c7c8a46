// The Layout dialogs' shared rules: decimal-comma languages, step rounding,
// the dialogs' unit, the staple probe of a bin and the dialogs' tooltip.
#include "layout/dialogs/layout_dialog_rules.h"

#include <algorithm>
#include <cstdlib>

#include "framework/printer_data_api.h"
#include "platform/commctrl.h"
#include "platform/commctrl_tooltip.h"
#include "platform/memory.h"
#include "platform/uxtheme.h"
#include "uifeat/tab_base.h"

namespace zv::uifeat::layoutdlg {

namespace {

// Settles for the Layout dialogs where a decimal comma counts, how an up-down step is rounded,
// which unit is shown and whether a bin can staple, and drives their tooltip. The free functions
// keep no state between calls, though ReadDialogUnit may write the default unit into the setup and
// ProbeStapleAtBin changes pdMain for the length of one call. CDialogToolTip keeps its window
// handle, so Show can run on every mouse move: it makes the window through Create when there is
// none yet, then adds the tip or updates it if the text differs.
struct CommaLanguages {
  CommaList list;
  BYTE languages[20];  // primary languages, ended by 0
};

// One row a list. The poster dialog reads every language it writes (24
// among them), so its reading list holds its writing list.
constexpr CommaLanguages kCommaLists[] = {
    {CommaList::kPosterSizeAndCustomPaper, {5, 6, 7, 10, 11, 12, 14, 16, 19, 20, 22, 24, 25, 29, 39, 0}},
    {CommaList::kGutterRead, {5, 6, 7, 10, 11, 12, 14, 16, 19, 20, 21, 22, 25, 29, 31, 39, 0}},
    {CommaList::kPosterOverlapWrite, {5, 6, 7, 10, 11, 12, 14, 16, 20, 22, 24, 29, 39, 0}},
    {CommaList::kPosterOverlapRead, {5, 6, 7, 10, 11, 12, 14, 16, 19, 20, 21, 22, 24, 25, 29, 31, 39, 0}},
};

constexpr char kUnitChosenValue[] = "IsUserSetChange";

}  // namespace

bool UsesDecimalComma(CommaList list, WORD wLanguageId) {
  // Regional variants share the low byte: 1031 is 0x0407 and gives 7, which is in each list, while
  // 1033 gives 9, which is in none.
  const BYTE primary = static_cast<BYTE>(wLanguageId & 0xFFu);
  if (primary == 0) return false;
  for (const CommaLanguages& row : kCommaLists) {
    if (row.list != list) continue;
    for (BYTE b : row.languages) {
      if (b == 0) break;
      if (b == primary) return true;
    }
  }
  return false;
}

INT RoundSpinStep(INT value, INT delta) {
  // Work in 64 bits so that no sum of two 32-bit values overflows.
  long long v = static_cast<long long>(value) + delta;
  // Single steps skip the rounding, so that every value stays reachable. With a delta of 5, 10
  // becomes 15 and stays, while 12 becomes 17 and goes to 20. With a delta of 20, 15 becomes 35,
  // whose last digit is off that grid, and goes to 40.
  if (delta != 1 && delta != -1) {
    const long long r = std::llabs(v % 10);
    const bool bFive = delta == 5 || delta == -5;
    const bool bOffGrid = bFive ? (r != 0 && r != 5) : (r != 0);
    if (bOffGrid) {
      // Nearest multiple of 10, halves away from zero.
      const long long q = (v >= 0) ? (v + 5) / 10 : -((-v + 5) / 10);
      v = q * 10;
    }
  }
  return static_cast<INT>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

WORD ReadDialogUnit(CApiPrinterData* pPrinterData, PRINTER_SETUP* pSetup, WORD wLanguageId, const UnitRule& rule) {
  DWORD dwChosen = 0;
  if (pPrinterData) {
    DWORD cb = sizeof(dwChosen);
    DWORD dwValue = 0;
    const bool bRead = (rule.bPerUserOnClient && pPrinterData->IsThisClient())
                           ? pPrinterData->GetUserReg(kUnitChosenValue, &dwValue, &cb)
                           : pPrinterData->GetPrinterRegData(kUnitChosenValue, &dwValue, &cb);
    // A failed read, or a value that is not four bytes long, leaves dwChosen at 0, which counts as
    // no choice. A failed per-user read is not retried with the printer's value.
    if (bRead && cb == sizeof(dwValue)) dwChosen = dwValue;
  }
  WORD wUnit = kUnitMillimetre;
  if (dwChosen == 1 && pSetup) {
    wUnit = static_cast<WORD>(pSetup->sUnits);
  } else {
    wUnit = (wLanguageId == 1033) ? kUnitInch : kUnitMillimetre;
    if (rule.bStoreDefault && pSetup) pSetup->sUnits = static_cast<SHORT>(wUnit);
  }
  return (wUnit == kUnitInch) ? kUnitInch : kUnitMillimetre;
}

bool ProbeStapleAtBin(CAPIMainControlSet* pTab, PDMAIN* pMain, WORD wBin) {
  if (!pTab || !pMain) return false;
  // The old bin is put back whatever the answer is, so the trial bin does not stay behind as a
  // setting.
  const WORD wKept = pMain->wOutputBin;
  pMain->wOutputBin = wBin;
  const bool bOk = pTab->IsStapleAvailable();
  pMain->wOutputBin = wKept;
  return bOk;
}

bool CDialogToolTip::Create(HWND hDlg, bool bRightToLeft) {
  if (m_hToolTip) return true;
  if (!hDlg) return false;
  const DWORD dwExStyle = bRightToLeft ? (WS_EX_LAYOUTRTL | WS_EX_RIGHT) : 0;
  // hDlg owns this popup, so Windows destroys the tooltip together with the dialog; the class does
  // not do it itself.
  m_hToolTip = CreateWindowExW(dwExStyle, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hDlg, nullptr, nullptr, nullptr);
  if (!m_hToolTip) return false;
  SendMessageW(m_hToolTip, TTM_SETDELAYTIME, TTDT_AUTOPOP, kAutoPopMs);
  // A themed tooltip ignores the two colour messages below, so the theme has to come off this
  // window.
  if (IsAppThemed()) SetWindowTheme(m_hToolTip, u" ", u" ");
  SendMessageW(m_hToolTip, TTM_SETTIPBKCOLOR, kBackground, 0);
  SendMessageW(m_hToolTip, TTM_SETTIPTEXTCOLOR, kText, 0);
  RECT margins{kMargin, kMargin, kMargin, kMargin};
  SendMessageW(m_hToolTip, TTM_SETMARGIN, 0, reinterpret_cast<LPARAM>(&margins));
  return true;
}

void CDialogToolTip::Show(HWND hDlg, CApiPrinterData* pPrinterData, UINT uStringId, HWND hControl,
                          bool bRightToLeft, WORD wLanguageId) {
  if (!Create(hDlg, bRightToLeft)) return;
  SendMessageW(m_hToolTip, TTM_SETMAXTIPWIDTH, 0, (wLanguageId & 0xFFu) == 30 ? kWidthThai : kWidth);
  WCHAR szText[260] = {};
  if (pPrinterData) pPrinterData->GetString(uStringId, szText, 260, nullptr, 0);
  szText[259] = u'\0';

  TOOLINFOW ti{};
  ti.cbSize = sizeof(ti);
  ti.hwnd = hDlg;
  ti.uId = reinterpret_cast<UINT_PTR>(hControl);
  WCHAR szShown[260] = {};
  ti.lpszText = szShown;
  if (!SendMessageW(m_hToolTip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&ti))) {
    TOOLINFOW add{};
    add.cbSize = sizeof(add);
    // TTF_SUBCLASS lets the tooltip watch the control's mouse messages itself, so no
    // TTM_RELAYEVENT is needed; TTF_IDISHWND says that uId is a window handle.
    add.uFlags = TTF_IDISHWND | TTF_CENTERTIP | TTF_SUBCLASS;
    add.hwnd = hDlg;
    add.uId = reinterpret_cast<UINT_PTR>(hControl);
    add.lpszText = szText;
    SendMessageW(m_hToolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&add));
    return;
  }
  if (std::u16string_view(szShown) == std::u16string_view(szText)) return;
  ti.lpszText = szText;
  SendMessageW(m_hToolTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

}  // namespace zv::uifeat::layoutdlg
