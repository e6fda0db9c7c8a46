// Test driver actions on menus.
#include <string>

#include "platform/ui_test.h"
#include "ui/present/present_port.h"

namespace zv::ui {
namespace {

BOOL CollectMenus(HWND h, LPARAM l) {
  char16_t cls[16];
  if (GetClassNameW(h, cls, 16) && std::u16string(cls) == u"#32768" && IsWindowVisible(h))
    reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
  return TRUE;
}

}  // namespace

std::vector<HWND> OpenMenus() {
  std::vector<HWND> out;
  EnumWindows(CollectMenus, reinterpret_cast<LPARAM>(&out));
  // EnumWindows goes from the top of the z-order: the newest popup first.
  return std::vector<HWND>(out.rbegin(), out.rend());
}

bool ClickMenuItem(HMENU menu, UINT position, HWND owner) {
  RECT r{};
  if (!GetMenuItemRect(owner, menu, position, &r)) return false;
  const POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  zv::wm::InputPointerMove(p);
  zv::wm::InputButton(zv::wm::Button::kLeft, true, p);
  zv::wm::InputButton(zv::wm::Button::kLeft, false, p);
  PumpUntilIdle();
  return true;
}

}  // namespace zv::ui
