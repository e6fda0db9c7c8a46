// The stand-in module's test page and test dialog made by the dialog
// manager from the module's RT_DIALOG resources. Until every control class
// the templates name exists, making them fails as a whole with
// ERROR_CANNOT_FIND_WND_CLASS and leaves no window behind; with the module's
// own stand-in classes for them they are made and laid out by the rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/loader.h"
#include "platform/memory.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "platform/threads.h"
#include "platform/ui_test.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"
#include "platform/winuser.h"

namespace {

HMODULE Module() {
  static HMODULE h = LoadLibraryW(zv::Utf8ToUtf16(ZV_RESOURCE_MODULE_PATH).c_str());
  return h;
}

HINSTANCE Instance() { return reinterpret_cast<HINSTANCE>(Module()); }

INT_PTR QuietProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

int ThreadWindows() {
  int n = 0;
  EnumThreadWindows(
      GetCurrentThreadId(), [](HWND, LPARAM p) -> BOOL {
        ++*reinterpret_cast<int*>(p);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&n));
  return n;
}

// Stand-ins for the classes the templates name, registered as the module's
// own classes (found before the platform's for the module's dialogs).
const char16_t* const kClasses[] = {u"Button", u"Static", u"Edit", u"ComboBox", u"msctls_updown32",
                                    u"SysListView32"};

struct ModuleClasses {
  ModuleClasses() {
    for (const char16_t* name : kClasses) {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof(wc);
      wc.lpfnWndProc = DefWindowProcW;
      wc.hInstance = Instance();
      wc.lpszClassName = name;
      EXPECT_NE(RegisterClassExW(&wc), 0) << zv::Utf16ToUtf8(name);
    }
  }
  ~ModuleClasses() {
    for (const char16_t* name : kClasses) EXPECT_TRUE(UnregisterClassW(name, Instance()));
  }
};

HWND Host(const char16_t* name, int cx, int cy) {
  static bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"ZvDialogHost";
    return RegisterClassExW(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  return CreateWindowExW(0, u"ZvDialogHost", name, WS_POPUP | WS_VISIBLE, 10, 10, cx, cy, nullptr, nullptr, nullptr,
                         nullptr);
}

bool AllClassesExist() {
  for (const char16_t* name : kClasses) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    if (!GetClassInfoExW(Instance(), name, &wc)) return false;
  }
  return true;
}

// Whether a template's classes all exist: the test pages name a combo box
// and an up-down control, the test dialogs a list view.
bool TemplateClassesExist(WORD id) {
  const std::vector<const char16_t*> page = {u"Button", u"Static", u"Edit", u"ComboBox", u"msctls_updown32"};
  const std::vector<const char16_t*> dialog = {u"Button", u"Static", u"SysListView32"};
  for (const char16_t* name : id < 32102 ? page : dialog) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    if (!GetClassInfoExW(Instance(), name, &wc)) return false;
  }
  return true;
}

TEST(ResourceModuleDialogs, WithoutTheirControlClassesTheTemplatesFailWhole) {
  ASSERT_NE(Module(), nullptr);
  if (AllClassesExist()) GTEST_SKIP() << "every control class exists";
  HWND owner = Host(u"owner", 300, 200);
  ASSERT_NE(owner, nullptr);
  for (WORD id : {32100, 32101, 32102, 32103}) {
    if (TemplateClassesExist(id)) continue;
    SetLastError(0);
    EXPECT_EQ(DialogBoxParamW(Instance(), MAKEINTRESOURCEW(id), owner, QuietProc, 0), -1) << id;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS)) << id;
    SetLastError(0);
    EXPECT_EQ(CreateDialogParamW(Instance(), MAKEINTRESOURCEW(id), owner, QuietProc, 0), nullptr) << id;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS)) << id;
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(ThreadWindows(), 1);
  }
  DestroyWindow(owner);
}

TEST(ResourceModuleDialogs, TestPageAndDialogAreMadeWithTheModulesClasses) {
  ASSERT_NE(Module(), nullptr);
  ModuleClasses classes;
  SIZE bu{};
  ASSERT_TRUE(zv::gdi::DialogBaseUnits(u"MS Sans Serif", 8, &bu));
  HWND host = Host(u"host", 600, 400);
  ASSERT_NE(host, nullptr);
  for (WORD id : {32100, 32101}) {
    SCOPED_TRACE(id);
    HWND page = CreateDialogParamW(Instance(), MAKEINTRESOURCEW(id), host, QuietProc, 0);
    ASSERT_NE(page, nullptr) << GetLastError();
    EXPECT_EQ(GetParent(page), host);
    EXPECT_TRUE(GetWindowLongPtrW(page, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    RECT client{};
    GetClientRect(page, &client);
    EXPECT_EQ(client.right, MulDiv(240, bu.cx, 4));
    EXPECT_EQ(client.bottom, MulDiv(150, bu.cy, 8));
    for (int item : {32110, 32111, 32112, 32113, 32114, 32115, 32116, 32117, 32118})
      EXPECT_NE(GetDlgItem(page, item), nullptr) << item;
    // The check box at 14, 20, 100 x 10 units; mirrored in the twin.
    RECT r{};
    GetWindowRect(GetDlgItem(page, 32110), &r);
    POINT o{0, 0};
    ClientToScreen(page, &o);
    const LONG x = MulDiv(14, bu.cx, 4), w = MulDiv(100, bu.cx, 4);
    EXPECT_EQ(r.left, id == 32100 ? o.x + x : o.x - x - w);
    EXPECT_EQ(r.right - r.left, w);
    EXPECT_EQ(r.top, o.y + MulDiv(20, bu.cy, 8));
    DestroyWindow(page);
  }
  HWND dlg = CreateDialogParamW(Instance(), MAKEINTRESOURCEW(32102), host, QuietProc, 0);
  ASSERT_NE(dlg, nullptr) << GetLastError();
  char16_t caption[16] = {};
  GetWindowTextW(dlg, caption, 16);
  EXPECT_EQ(std::u16string(caption), u"S32102");
  for (int item : {1, 2, 32120, 32121}) EXPECT_NE(GetDlgItem(dlg, item), nullptr) << item;
  EXPECT_TRUE(GetWindowLongPtrW(dlg, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
  DestroyWindow(dlg);
  DestroyWindow(host);
}

// The page's drop-down list 32115 is the platform's ComboBox: module
// stand-ins only for the classes the platform does not have.
TEST(ResourceModuleDialogs, TestPageMakesItsDropDownListWithThePlatformsComboBox) {
  ASSERT_NE(Module(), nullptr);
  std::vector<const char16_t*> standIns;
  for (const char16_t* name : kClasses) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    if (GetClassInfoExW(Instance(), name, &wc)) continue;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = Instance();
    wc.lpszClassName = name;
    ASSERT_NE(RegisterClassExW(&wc), 0) << zv::Utf16ToUtf8(name);
    standIns.push_back(name);
  }
  EXPECT_EQ(std::find(standIns.begin(), standIns.end(), std::u16string_view(u"ComboBox")), standIns.end());
  HWND host = Host(u"host", 600, 400);
  ASSERT_NE(host, nullptr);
  HWND page = CreateDialogParamW(Instance(), MAKEINTRESOURCEW(32100), host, QuietProc, 0);
  ASSERT_NE(page, nullptr) << GetLastError();
  HWND combo = GetDlgItem(page, 32115);
  ASSERT_NE(combo, nullptr);
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(combo, &info));
  EXPECT_EQ(info.hwndItem, combo);  // a drop-down list: no edit
  EXPECT_NE(info.hwndList, nullptr);
  // The window keeps its field's height; the template's height is the list's.
  RECT wr{};
  GetWindowRect(combo, &wr);
  EXPECT_EQ(wr.bottom - wr.top, SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0) + 6);
  for (const char16_t* t : {u"Letter", u"A4"}) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  ShowWindow(page, SW_SHOW);
  EXPECT_TRUE(zv::ui::SelectListItem(combo, u"A4"));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
  DestroyWindow(page);
  DestroyWindow(host);
  for (const char16_t* name : standIns) EXPECT_TRUE(UnregisterClassW(name, Instance()));
}

}  // namespace
