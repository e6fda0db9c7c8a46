// The security-watermark properties dialog in the user's language: the
// template by reading direction, the per-language adjustments of the
// controls and dropped lists, and the texts of an ANSI host.
#define ZV_DEBUG_LINE 256
#include "framework/debug.h"

#include <algorithm>

#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_text.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/winuser.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_rect.h"
#include "security/security_dialogs.h"

namespace {

using Step = CSecurityWmarkPropertiesDlg::LayoutStep;

constexpr INT kSectionLabel = 1051;
constexpr INT kPatternLabel = 1057;
// A step with this id means the dialog window itself: ApplyLanguageLayout then resizes m_hDlg
// instead of addressing a control.
constexpr INT kDialogWindow = 0;

// Helpers of the table: w resizes, m moves (by dx alone unless dy is given).
void W(std::vector<Step>* p, INT nCtrl, INT dx, INT dy = 0) { p->push_back({nCtrl, false, dx, dy}); }
void M(std::vector<Step>* p, INT nCtrl, INT dx, INT dy = 0) { p->push_back({nCtrl, true, dx, dy}); }
// Records a resize and a move as two steps. With opposite amounts the right edge stays put: -40
// and 40 make a control 40 narrower and start it 40 further right, which frees space on its left.
void WM(std::vector<Step>* p, INT nCtrl, INT dw, INT dx) {
  W(p, nCtrl, dw);
  M(p, nCtrl, dx);
}

// Block B(a, b) of the table (languages 2 and 25).
void BlockB(std::vector<Step>* p, INT a, INT b) {
  WM(p, 2535, -40, 40);
  W(p, 2534, 50);
  W(p, kSectionLabel, a);
  W(p, kPatternLabel, -45);
  WM(p, 2555, -18, 18);
  WM(p, 2556, -18, 18);
  W(p, 2561, 20);
  // Control 2544 occurs three times in this block and its amounts add up: 15 wider and 15 further
  // left, so its right edge does not move.
  W(p, 2544, 5);
  WM(p, 2542, -5, 5);
  M(p, 2544, -15);
  W(p, 2544, 10);
  W(p, 2537, 18);
  W(p, 2569, b);
}

// Block S(a, b): the line sources, font and style narrower and moved, the
// line labels grown by (a, b) (languages 10 and 22).
void BlockS(std::vector<Step>* p, INT a, INT b) {
  for (INT id : {2570, 2571, 2572, 2556, 2555}) WM(p, id, -10, 10);
  // Here b is a height, unlike in BlockB: (20, 15) makes each label 20 wider and 15 taller, while
  // (10, 0) changes the width alone.
  for (INT id : {2531, 2532, 2533}) W(p, id, a, b);
}

}  // namespace

// Stores the chosen language in m_wUiLanguage, which ApplyLanguageLayout reads, so this has to run
// first. The printer data supply the language, or 9 stands in without them; a setup with
// bUserSetChange overrides both.
UINT CSecurityWmarkPropertiesDlg::SelectTemplate() {
  WORD w = m_pPrinterData ? m_pPrinterData->GetLanguageId() : 9;
  if (m_pSetup && m_pSetup->bUserSetChange) w = LOWORD(m_pSetup->dwUserLangID);
  m_wUiLanguage = w;
  // The low byte is the language without its region, so regional variants share a template: 1025
  // is 0x0401 and gives 1.
  const BYTE b = LOBYTE(w);
  return (b == 1 || b == 13 || b == 41) ? kTemplateRightToLeft : kTemplate;
}

// Builds the list without touching a window. Amounts are differences from the template and add up
// when a control recurs: language 7 leaves the section label at -120 + 40 = -80. The cases match
// the low byte; where the region matters, the case compares the full id.
std::vector<CSecurityWmarkPropertiesDlg::LayoutStep> CSecurityWmarkPropertiesDlg::LanguageLayout(WORD wLanguageId,
                                                                                                bool bVista,
                                                                                                bool bAnsiHost) {
  std::vector<Step> s;
  const BYTE b = LOBYTE(wLanguageId);
  if (b != 1 && b != 13) W(&s, kSectionLabel, -120);
  switch (b) {
    case 1:
      WM(&s, 2534, -10, 10);
      break;
    case 2:
      BlockB(&s, 60, 20);
      break;
    case 3:
      W(&s, kSectionLabel, 20);
      break;
    case 5:
    case 14:
      W(&s, kSectionLabel, -10);
      W(&s, kPatternLabel, -85);
      break;
    case 6:
      W(&s, kSectionLabel, 20);
      W(&s, kPatternLabel, -45);
      break;
    case 7:
      if (bVista) {
        W(&s, 2537, 10);
        WM(&s, 2542, -5, 5);
        W(&s, 1045, -20);
        // The pair runs the other way here: 10 wider and 10 further left, again with an unchanged
        // right edge.
        for (INT id : {1046, 2562, 2568}) WM(&s, id, 10, -10);
      }
      W(&s, kSectionLabel, 40);
      W(&s, kPatternLabel, -35);
      break;
    case 8:
      W(&s, 2558, 30);
      for (INT id : {2556, 2555}) WM(&s, id, -30, 30);
      W(&s, 2559, 20);
      for (INT id : {2557, 2539}) WM(&s, id, -20, 20);
      W(&s, 2538, 10);
      WM(&s, 2544, -10, 10);
      W(&s, kSectionLabel, 80);
      W(&s, kPatternLabel, -55);
      for (INT id : {2531, 2532, 2533}) W(&s, id, 10, 15);
      // With dx 0 the move is purely vertical, and a negative dy goes up.
      M(&s, 2531, 0, -5);
      M(&s, 2532, 0, -2);
      break;
    case 10:
      if (bVista) {
        for (INT id : {2557, 2539}) WM(&s, id, -30, 30);
        WM(&s, 2542, -18, 18);
        W(&s, 2537, 30);
        W(&s, 2538, 5);
        W(&s, 2559, 10);
        WM(&s, 2544, -10, 10);
        W(&s, 1055, 50);
      } else {
        W(&s, 2537, 15);
        WM(&s, 2542, -5, 5);
      }
      W(&s, kSectionLabel, 80);
      W(&s, kPatternLabel, -45);
      BlockS(&s, 10, 0);
      break;
    case 11:
      W(&s, kPatternLabel, -85);
      break;
    // Other ids of this language leave the switch with just the shared -120 step on the section
    // label.
    case 12:
      // Only French of France: French (Canada) 3084 keeps the template.
      if (wLanguageId != 1036) break;
      W(&s, 2538, 10);
      if (bVista) {
        WM(&s, 2535, -40, 40);
        WM(&s, 2544, -12, 13);
        WM(&s, 2542, -5, 5);
        W(&s, 2537, 5);
        W(&s, 2534, 30);
      } else {
        W(&s, 2534, 10);
        WM(&s, 2535, -20, 20);
        WM(&s, 2544, -10, 10);
      }
      W(&s, kSectionLabel, 40);
      W(&s, kPatternLabel, -35);
      break;
    case 16:
      W(&s, 2537, 30);
      // The amounts differ on purpose of the neighbour: the right edge shifts by 25 - 17 = 8, and
      // 2544 then moves by the same 8.
      WM(&s, 2542, -17, 25);
      M(&s, 2544, 8);
      W(&s, 2527, 8);
      W(&s, kSectionLabel, 40);
      W(&s, kPatternLabel, -35);
      break;
    case 17:
      W(&s, kSectionLabel, 70);
      W(&s, kPatternLabel, -65);
      break;
    case 18:
      W(&s, kSectionLabel, 20);
      W(&s, kSectionLabel, -20);
      W(&s, kPatternLabel, -95);
      break;
    case 19:
      W(&s, 2537, 25);
      WM(&s, 2542, -15, 15);
      W(&s, 2538, 8);
      WM(&s, 2544, -8, 8);
      W(&s, kSectionLabel, -20);
      W(&s, kPatternLabel, -25);
      break;
    case 20:
      W(&s, 2537, 12);
      WM(&s, 2542, -10, 10);
      W(&s, kSectionLabel, 30);
      W(&s, kPatternLabel, -45);
      break;
    case 21:
      W(&s, kSectionLabel, 90);
      W(&s, kPatternLabel, -85);
      break;
    case 22:
      WM(&s, 2535, -30, 30);
      W(&s, 2534, 20);
      W(&s, 2569, 50);
      BlockS(&s, 20, 15);
      M(&s, 2531, 0, -5);
      M(&s, 2532, 0, -2);
      // Ids other than 1046 widen 2534 further, to 20 + 10 = 30 in total, and also shorten the
      // pattern label.
      if (wLanguageId == 1046) {
        W(&s, kSectionLabel, 70);
      } else {
        W(&s, 2534, 10);
        W(&s, kSectionLabel, 70);
        W(&s, kPatternLabel, -55);
      }
      WM(&s, 2544, -10, 10);
      break;
    case 24:
      W(&s, kSectionLabel, 40);
      W(&s, kPatternLabel, -65);
      break;
    case 25:
      BlockB(&s, 40, 10);
      // These steps come on top of BlockB: 2535 ends 50 narrower and 50 further right, and 2534
      // ends 55 wider.
      if (bAnsiHost) {
        WM(&s, 2535, -10, 10);
        W(&s, 2534, 5);
        W(&s, 2542, 2);
      }
      break;
    case 29:
      W(&s, kSectionLabel, 20);
      W(&s, kPatternLabel, -45);
      break;
    case 30:
      W(&s, 2537, 25);
      WM(&s, 2542, -25, 25);
      for (INT id : {2569, 2554, 2565, 2538, 2527}) W(&s, id, 25);
      // Added to the pair above, this puts 2542 50 further right and 25 narrower, so its right
      // edge shifts by 25, as far as 2544 moves.
      M(&s, 2542, 25);
      M(&s, 2544, 25);
      W(&s, kSectionLabel, 65);
      M(&s, kSectionLabel, 18);
      M(&s, 1052, 18);
      for (INT id : {2531, 2532, 2533, 2558, 2561, 2534}) M(&s, id, 15);
      W(&s, 2534, -10);
      M(&s, 1050, 18);
      M(&s, 1053, 15);
      W(&s, 1053, -15);
      for (INT id : {1055, 2559, 2563}) M(&s, id, 15);
      WM(&s, 1059, -25, 25);
      WM(&s, 1058, -45, 45);
      W(&s, kPatternLabel, -53);
      M(&s, kPatternLabel, 18);
      break;
    case 31:
      W(&s, 2537, 25);
      WM(&s, 2542, -25, 25);
      W(&s, kSectionLabel, -10);
      W(&s, kPatternLabel, -80);
      break;
    case 42:
      W(&s, kPatternLabel, -105);
      // The 15 of extra height has to match the steps below, which move the lower controls down by
      // 15 and make the dialog 15 taller. Change these amounts together.
      W(&s, 2538, -20, 15);
      M(&s, 2544, -15);
      W(&s, 2544, 15);
      for (INT id : {2527, 2641, IDOK, IDCANCEL}) M(&s, id, 0, 15);
      W(&s, kDialogWindow, 0, 15);
      break;
    case 192:
    case 193:
      W(&s, kSectionLabel, 30);
      W(&s, kSectionLabel, -70);
      W(&s, kPatternLabel, -95);
      break;
    default:
      break;
  }
  return s;
}

// A result of 0 means that the list keeps its width. Each listed language has a width for one
// value of bFilled only: language 2 gives 180 before filling and 0 after, language 12 gives 0 and
// then 170.
INT CSecurityWmarkPropertiesDlg::LineSourceDropWidth(WORD wPrimary, bool bFilled) {
  switch (wPrimary) {
    case 2: return bFilled ? 0 : 180;
    case 10: return bFilled ? 0 : 150;
    case 19: return bFilled ? 0 : 160;
    case 42: return bFilled ? 0 : 150;
    case 12: return bFilled ? 170 : 0;
    case 21: return bFilled ? 180 : 0;
    default: return 0;
  }
}

INT CSecurityWmarkPropertiesDlg::FontDropWidth(WORD wPrimary) {
  switch (wPrimary) {
    case 10: return 190;
    case 19:
    case 22: return 170;
    default: return 0;
  }
}

// Replays the steps in list order. They are relative, so a second run on the same dialog would add
// them all again.
void CSecurityWmarkPropertiesDlg::ApplyLanguageLayout() {
  for (const LayoutStep& step : LanguageLayout(m_wUiLanguage, IsWinVistaOrLater(), m_bAnsiHost)) {
    if (step.nCtrl == kDialogWindow) {
      RECT rc{};
      // Only the height changes: the width is taken from the current rectangle, and SWP_NOMOVE
      // makes the two zero coordinates count for nothing. If the rectangle cannot be read, the
      // step is skipped.
      if (GetWindowRect(m_hDlg, &rc))
        SetWindowPos(m_hDlg, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top + step.dy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (step.bMove) {
      MoveDlgItemBy(m_hDlg, step.nCtrl, step.dx, step.dy);
    } else {
      ResizeDlgItemBy(m_hDlg, step.nCtrl, step.dx, step.dy);
    }
  }
  // This asks for the unfilled width, so languages 12 and 21 get 0 here and no message is sent.
  if (const INT cx = LineSourceDropWidth(LOBYTE(m_wUiLanguage), false))
    for (INT id : kLineSources) SendDlgItemMessageW(m_hDlg, id, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(cx), 0);
}

// ---- Texts ----------------------------------------------------------------------------------

UINT CSecurityWmarkPropertiesDlg::ConversionCodePage() {
  // Pages outside the list, 1252 among them, become 0, and the CopyString overloads then pass
  // false as their last conversion argument.
  const UINT cp = GetACP();
  switch (cp) {
    case 874:
    case 932:
    case 936:
    case 949:
    case 950:
    case 1250:
    case 1251:
    case 1253:
    case 1255:
    case 1256:
    case 1257:
      return cp;
    default:
      return 0;
  }
}

// Returns the destination pointer even when the conversion fails; a failure shows up only in the
// debug output. A null or zero-sized destination is handed back untouched.
LPWSTR CSecurityWmarkPropertiesDlg::CopyString(LPWSTR pszDst, size_t cchDst, LPCSTR pszSrc) {
  if (!pszDst || cchDst == 0) return pszDst;
  const UINT cp = ConversionCodePage();
  if (!zv::ui::WidenText(pszDst, std::min(cchDst, kConvertChars), pszSrc, cp, cp != 0))
    DebugPrint("ApiControlSetWatermark::CopyString(): Error - Could not convert the string!\n");
  return pszDst;
}

// The size counts bytes here. In a double-byte page such as 932 a character can take two, so the
// buffer may hold fewer characters than its size suggests.
LPSTR CSecurityWmarkPropertiesDlg::CopyString(LPSTR pszDst, size_t cbDst, LPCWSTR pszSrc) {
  if (!pszDst || cbDst == 0) return pszDst;
  const UINT cp = ConversionCodePage();
  if (!zv::ui::NarrowText(pszDst, std::min(cbDst, kConvertChars), pszSrc, cp, cp != 0))
    DebugPrint("ApiControlSetWatermark::CopyString(): Error - Could not convert the string!\n");
  return pszDst;
}

void CSecurityWmarkPropertiesDlg::SetControlText(HWND hWnd, LPCWSTR pszText) {
  if (!m_bAnsiHost) {
    SetWindowTextW(hWnd, pszText);
    return;
  }
  // On an ANSI host this buffer limits the text to kConvertChars bytes, whatever the length of the
  // source.
  CHAR narrow[kConvertChars];
  CopyString(narrow, sizeof narrow, pszText);
  SetWindowTextA(hWnd, narrow);
}

void CSecurityWmarkPropertiesDlg::SetItemText(INT nCtrl, LPCWSTR pszText) {
  if (HWND h = GetDlgItem(m_hDlg, nCtrl)) SetControlText(h, pszText);
}

UINT CSecurityWmarkPropertiesDlg::GetItemText(INT nCtrl, LPWSTR pszText, INT cch) {
  if (!pszText || cch <= 0) return 0;
  if (!m_bAnsiHost) return GetDlgItemTextW(m_hDlg, nCtrl, pszText, cch);
  // Zeroed first, so a control that cannot be read gives an empty string.
  CHAR narrow[kConvertChars] = {};
  GetDlgItemTextA(m_hDlg, nCtrl, narrow, static_cast<int>(sizeof narrow));
  CopyString(pszText, static_cast<size_t>(cch), narrow);
  // Counted after the conversion, because GetDlgItemTextA counts bytes: a two-byte character of
  // page 932 has to count as 1.
  return static_cast<UINT>(std::char_traits<char16_t>::length(pszText));
}

void CSecurityWmarkPropertiesDlg::Warn(LPCWSTR pszText, bool bRightToLeft) {
  const UINT uType = MB_OK | MB_ICONWARNING | (bRightToLeft ? MB_RTLREADING : 0);
  if (!m_bAnsiHost) {
    MessageBoxW(m_hDlg, pszText, m_wszCaption, uType);
    return;
  }
  // Text and caption need a buffer each, since MessageBoxA reads both in the same call.
  CHAR text[kConvertChars], caption[kConvertChars];
  CopyString(text, sizeof text, pszText);
  CopyString(caption, sizeof caption, m_wszCaption);
  MessageBoxA(m_hDlg, text, caption, uType);
}
