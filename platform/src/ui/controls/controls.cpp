// The platform's control classes are there from the library's start, as
// Windows' are.
#include "ui/controls/controls.h"

#include "ui/controls/look.h"

#include <mutex>

#include "platform/commctrl_common.h"
#include "platform/wingdi_text.h"
#include "ui/wm/wm_internal.h"

namespace zv::controls {

// Fills in and registers window classes for the controls, and draws single lines of text for them.
// Each class reserves one pointer of window data, which ControlData reads back. RegisterControls
// runs the whole list once; a static initialiser here and both InitCommonControls entry points go
// through it, so repeated calls do nothing more.
void RegisterControlClass(LPCWSTR pszName, WNDPROC pfnProc, UINT style, LPCWSTR pszCursor) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = style;
  wc.lpfnWndProc = pfnProc;
  wc.cbWndExtra = sizeof(void*);
  wc.hCursor = LoadCursorW(nullptr, pszCursor);
  wc.lpszClassName = pszName;
  zv::wm::RegisterSystemClass(wc);
}

void DrawLineText(HDC dc, const char16_t* s, int n, const RECT& rc, UINT format) {
  constexpr UINT kPlaced = DT_SINGLELINE | DT_NOPREFIX | DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM;
  // DT_LEFT and DT_TOP are zero, so they need no place in kPlaced. A negative n, meaning
  // null-terminated text, goes to DrawTextW because the fast path needs a real count.
  bool plain = (format & DT_SINGLELINE) && !(format & ~kPlaced) && n >= 0 && (s || n == 0);
  if (plain && !(format & DT_NOPREFIX))
    for (int i = 0; i < n && plain; ++i) plain = s[i] != u'&';
  RECT r = rc;
  if (!plain) {
    DrawTextW(dc, s, n, &r, format);
    return;
  }
  LONG y = rc.top;
  if (format & (DT_VCENTER | DT_BOTTOM)) {
    TEXTMETRICW tm{};
    if (!GetTextMetricsW(dc, &tm)) return;
    // For a rect from 10 to 30 and a 13-pixel font, centring gives 10 + (20 - 13) / 2 = 13.
    y = (format & DT_BOTTOM) ? rc.bottom - tm.tmHeight : rc.top + (rc.bottom - rc.top - tm.tmHeight) / 2;
  }
  LONG x = rc.left;
  if (format & (DT_CENTER | DT_RIGHT)) {
    SIZE size{};
    if (!GetTextExtentPoint32W(dc, s, n, &size)) return;
    x = (format & DT_CENTER) ? rc.left + (rc.right - rc.left - size.cx) / 2 : rc.right - size.cx;
  }
  const UINT saved = SetTextAlign(dc, TA_LEFT | TA_TOP);
  ExtTextOutW(dc, x, y, ETO_CLIPPED, &r, s, static_cast<UINT>(n), nullptr);
  if (saved != GDI_ERROR) SetTextAlign(dc, saved);
}

void RegisterControls() {
  static std::once_flag once;
  std::call_once(once, [] {
    zv::wm::SetNonClientPainter(zv::look::NonClient);
    RegisterButton();
    RegisterStatic();
    RegisterEdit();
    RegisterImageLists();
    RegisterHeader();
    RegisterListView();
    RegisterScrollBar();
    RegisterListBox();
    RegisterComboBox();
    RegisterComboBoxEx();
    RegisterTreeView();
  });
}

namespace {
// The comma expression runs the registration while statics are initialised and leaves true as the
// value.
const bool kRegistered = (RegisterControls(), true);
}  // namespace

}  // namespace zv::controls

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
  // Only dwSize is checked; dwICC is not read, so a valid call registers every class in the list
  // whichever it names.
  if (!picce || picce->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  zv::controls::RegisterControls();
  return TRUE;
}

void InitCommonControls() { zv::controls::RegisterControls(); }
