// Test driver actions on property sheets: pages chosen by their tabs, the
// sheet's buttons clicked and its keys pressed, as a person would.
#include <string>

#include "platform/commctrl_tab.h"
#include "platform/prsht.h"
#include "platform/ui_test.h"
#include "ui/dialog/propsheet_internal.h"

namespace zv::ui {

void WhenSheetShown(std::function<void(HWND sheet)> script) { zv::psh::SetIdleScript(std::move(script)); }

// The page is changed by a click on its tab, as a user does it, and ClickTab's answer is handed
// back. False as well when the sheet has no tab control.
bool SelectSheetPage(HWND sheet, int index) {
  HWND tab = PropSheet_GetTabControl(sheet);
  if (!tab) return false;
  return ClickTab(tab, index);
}

// The caption must match the whole tab text, case included. Of several tabs with one caption the
// first is clicked; a text too long for the buffer arrives cut and so cannot match.
bool SelectSheetPage(HWND sheet, const std::u16string& caption) {
  HWND tab = PropSheet_GetTabControl(sheet);
  if (!tab) return false;
  const int n = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char16_t text[260] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 260;
    if (SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)) &&
        caption == text)
      return ClickTab(tab, i);
  }
  return false;
}

// A hidden or disabled button gives false without a click. True tells only that the click was
// made, not what the sheet did with it.
bool PressSheetButton(HWND sheet, int id) {
  HWND b = GetDlgItem(sheet, id);
  if (!b || !IsWindowVisible(b) || !IsWindowEnabled(b)) return false;
  Click(b);
  return true;
}

HWND SheetCurrentPage(HWND sheet) { return PropSheet_GetCurrentPageHwnd(sheet); }

// -1 stands both for no tab control and for no selected tab.
int SheetPageIndex(HWND sheet) {
  HWND tab = PropSheet_GetTabControl(sheet);
  return tab ? static_cast<int>(SendMessageW(tab, TCM_GETCURSEL, 0, 0)) : -1;
}

// The modifiers go down before the key and up after it in reverse order, so the key is pressed
// while they are held.
void PressSheetKey(HWND sheet, BYTE vk, unsigned modifiers) {
  if (modifiers & kControl) KeyDown(VK_CONTROL);
  if (modifiers & kAlt) KeyDown(VK_MENU);
  if (modifiers & kShift) KeyDown(VK_SHIFT);
  KeyDown(vk);
  KeyUp(vk);
  if (modifiers & kShift) KeyUp(VK_SHIFT);
  if (modifiers & kAlt) KeyUp(VK_MENU);
  if (modifiers & kControl) KeyUp(VK_CONTROL);
  MSG m;
  // The queue is emptied here because each message must pass IsDialogMessageW first, which makes
  // navigation of keys such as Tab. The count bounds the loop if handlers keep posting.
  for (int i = 0; i < 100000 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
    // The quit message was removed from the queue, so it is posted again for the outer loop;
    // without the break this loop would take it once more.
    if (m.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    // Asked for each message, as the one before may have destroyed the sheet.
    if (!IsWindow(sheet) || !IsDialogMessageW(sheet, &m)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  PumpUntilIdle();
}

}  // namespace zv::ui
