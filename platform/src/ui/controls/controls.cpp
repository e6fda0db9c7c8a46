// The platform's control classes are there from the library's start, as
// Windows' are.
#include "ui/controls/controls.h"

#include "ui/controls/look.h"

#include <mutex>

#include "platform/commctrl_common.h"
#include "ui/wm/wm_internal.h"

namespace zv::controls {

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
const bool kRegistered = (RegisterControls(), true);
}  // namespace

}  // namespace zv::controls

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
  if (!picce || picce->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  zv::controls::RegisterControls();
  return TRUE;
}

void InitCommonControls() { zv::controls::RegisterControls(); }
