/*
 * Fills a dialog's controls and window caption with loaded texts, following the switches in a
 * DlgStringsPlan. ApplyDlgStrings goes through the control table first and the caption table
 * second; for an entry it loads the text, sees to the shared font and hands the text to the window
 * in wide or narrow form. The font slot belongs to the caller and is filled only while it is null,
 * so later entries and later calls with the same slot reuse the handle.
 */
#include "dialog_strings.h"

#include <cstdint>

#include "framework/debug.h"
#include "framework/ui/dialog_helpers.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"

namespace zv::ui::detail {
namespace {

// Keeps only the low 32 bits, enough for the %d of the debug lines; the number cannot be turned
// back into a handle.
int HandleNumber(HFONT h) { return static_cast<int>(reinterpret_cast<intptr_t>(h)); }

// Called for every loaded entry. If pfnMakeFont returns null the slot stays null, so the next
// entry tries again.
void EnsureFont(HWND hWnd, const DlgStringsPlan& plan) {
  if (plan.bMakeFont && plan.phFont && !*plan.phFont && plan.pfnMakeFont) *plan.phFont = plan.pfnMakeFont(hWnd, plan.pFontContext);
}

HFONT CurrentFont(const DlgStringsPlan& plan) { return plan.phFont ? *plan.phFont : nullptr; }

bool LoadPlanString(const DlgStringsPlan& plan, UINT uStringId, LPWSTR pszBuffer, UINT cch) {
  if (plan.pfnLoadString) return plan.pfnLoadString(plan.pStringContext, uStringId, pszBuffer, cch);
  return LoadUiString(plan.pPrinterData, uStringId, pszBuffer, cch);
}

}  // namespace

void ApplyDlgStrings(HWND hWnd, const DlgControlString* pControls, INT nControls, const DlgCaptionString* pCaptions,
                     INT nCaptions, const DlgStringsPlan& plan) {
  if (!hWnd) return;
  WCHAR wszText[kDlgTextChars];
  char szText[kMaxConvertBytes];
  for (INT i = 0; pControls && i < nControls; ++i) {
    const DlgControlString& entry = pControls[i];
    LoadPlanString(plan, entry.wStringId, wszText, kDlgTextChars);
    if (plan.bGrow) ResizeDlgItemBy(hWnd, entry.wCtrlId, 0, 2);
    EnsureFont(hWnd, plan);
    if (plan.bLog) {
      DebugPrint("m_hSmallFont = %d    Error = %d\n", HandleNumber(CurrentFont(plan)),
                 static_cast<int>(GetLastError()));
    }
    if (plan.bFontForControls && CurrentFont(plan)) {
      SendDlgItemMessageW(hWnd, entry.wCtrlId, WM_SETFONT, reinterpret_cast<WPARAM>(CurrentFont(plan)), TRUE);
    }
    if (plan.bNarrow) {
      NarrowText(szText, sizeof(szText), wszText, plan.uCodePage, plan.bConvert);
      SetDlgItemTextA(hWnd, entry.wCtrlId, szText);
    } else {
      SetDlgItemTextW(hWnd, entry.wCtrlId, wszText);
    }
  }
  for (INT i = 0; pCaptions && i < nCaptions; ++i) {
    const DlgCaptionString& entry = pCaptions[i];
    UINT cch = entry.cchBuffer;
    // With a buffer of 64 characters, a limit of 40 loads at most 40, terminator included; a limit
    // of 0 or 100 leaves 64.
    if (plan.cchCaptionLimit != 0 && plan.cchCaptionLimit < cch) cch = plan.cchCaptionLimit;
    // A failed load skips the entry, so the window keeps the caption it had.
    if (!LoadPlanString(plan, entry.wStringId, entry.pszBuffer, cch)) continue;
    // A caption is a title, never a label: its access-key mark goes.
    StripMnemonicText(entry.pszBuffer);
    EnsureFont(hWnd, plan);
    if (plan.bLog) {
      if (plan.bNarrow) {
        DebugPrint("m_hSmallFont = %d    Error = %d\n", HandleNumber(CurrentFont(plan)),
                   static_cast<int>(GetLastError()));
      } else {
        DebugPrint("????m_hSmallFont = %d    Error = %d\n", HandleNumber(CurrentFont(plan)),
                   static_cast<int>(GetLastError()));
      }
    }
    // The stripped text stays in the entry's buffer for the caller even when the window caption is
    // left alone.
    if (!plan.bSetCaption) continue;
    if (plan.bNarrow) {
      NarrowText(szText, sizeof(szText), entry.pszBuffer, plan.uCodePage, plan.bConvert);
      SetWindowTextA(hWnd, szText);
    } else {
      SetWindowTextW(hWnd, entry.pszBuffer);
    }
  }
}

}  // namespace zv::ui::detail
