// Accelerator tables: made, copied, loaded from a module; key messages
// translated into WM_COMMAND (high word 1) and WM_SYSCOMMAND, and swallowed
// for a disabled menu item.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/strings.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "ui_wm_test_util.h"

namespace {

struct Seen {
  std::vector<std::string> log;
};
Seen* g_seen = nullptr;

LRESULT AccelOwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (g_seen) {
    if (m == WM_COMMAND) g_seen->log.push_back("COMMAND:" + std::to_string(LOWORD(w)) + ":" + std::to_string(HIWORD(w)));
    if (m == WM_SYSCOMMAND) g_seen->log.push_back("SYSCOMMAND:" + std::to_string(w & 0xFFF0u));
    if (m == WM_INITMENU) g_seen->log.push_back("INITMENU");
    if (m == WM_INITMENUPOPUP) g_seen->log.push_back("INITMENUPOPUP:" + std::to_string(LOWORD(l)));
    if (m == WM_SYSCOMMAND) return 0;
  }
  return DefWindowProcW(h, m, w, l);
}

class UiAccel : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool registered = uiwm_test::RegisterPlainClass(u"ZvAccelOwner", AccelOwnerProc);
    ASSERT_TRUE(registered);
    g_seen = &seen_;
    wnd_ = CreateWindowExW(0, u"ZvAccelOwner", u"A", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 10, 10,
                           200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(wnd_, nullptr);
    SetFocus(wnd_);
    zv::ui::PumpUntilIdle();
  }
  void TearDown() override {
    DestroyWindow(wnd_);
    g_seen = nullptr;
    zv::ui::PumpUntilIdle();
  }
  // Presses a key with modifiers and hands each message to the table, as a
  // message loop does; untranslated ones are dispatched.
  void PressThrough(HACCEL table, BYTE vk, unsigned mods, bool ansi = false) {
    if (mods & zv::ui::kControl) zv::ui::KeyDown(VK_CONTROL);
    if (mods & zv::ui::kAlt) zv::ui::KeyDown(VK_MENU);
    if (mods & zv::ui::kShift) zv::ui::KeyDown(VK_SHIFT);
    zv::ui::KeyDown(vk);
    Loop(table, ansi);
    zv::ui::KeyUp(vk);
    if (mods & zv::ui::kShift) zv::ui::KeyUp(VK_SHIFT);
    if (mods & zv::ui::kAlt) zv::ui::KeyUp(VK_MENU);
    if (mods & zv::ui::kControl) zv::ui::KeyUp(VK_CONTROL);
    Loop(table, ansi);
  }
  void Loop(HACCEL table, bool ansi) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (ansi ? TranslateAcceleratorA(wnd_, table, &m) : TranslateAcceleratorW(wnd_, table, &m)) continue;
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  Seen seen_;
  HWND wnd_ = nullptr;
};

TEST_F(UiAccel, TablesAreMadeCopiedAndDestroyed) {
  static_assert(sizeof(ACCEL) == 6);
  ACCEL in[] = {{FVIRTKEY | FCONTROL, 'C', 1}, {FVIRTKEY, VK_F5, 2}, {0, 'q', 3}};
  HACCEL t = CreateAcceleratorTableW(in, 3);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(CopyAcceleratorTableW(t, nullptr, 0), 3);
  ACCEL out[3]{};
  EXPECT_EQ(CopyAcceleratorTableW(t, out, 2), 2);  // only as many as asked for
  EXPECT_EQ(out[1].key, VK_F5);
  EXPECT_EQ(out[1].cmd, 2);
  EXPECT_EQ(out[2].cmd, 0);
  EXPECT_TRUE(DestroyAcceleratorTable(t));
  EXPECT_FALSE(DestroyAcceleratorTable(t));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ACCEL_HANDLE));
  EXPECT_EQ(CopyAcceleratorTableW(t, nullptr, 0), 0);
  EXPECT_EQ(CreateAcceleratorTableW(in, 0), nullptr);
  EXPECT_EQ(CreateAcceleratorTableW(nullptr, 2), nullptr);
  // The ANSI form takes characters of the code page (1252: 0xE9 is é).
  ACCEL a[] = {{0, 0xE9, 7}};
  HACCEL ta = CreateAcceleratorTableA(a, 1);
  ACCEL w{};
  ASSERT_EQ(CopyAcceleratorTableW(ta, &w, 1), 1);
  EXPECT_EQ(w.key, 0x00E9);
  ASSERT_EQ(CopyAcceleratorTableA(ta, &w, 1), 1);
  EXPECT_EQ(w.key, 0xE9);
  DestroyAcceleratorTable(ta);
}

TEST_F(UiAccel, KeysBecomeCommands) {
  ACCEL in[] = {{FVIRTKEY | FCONTROL, 'O', 101},         {FVIRTKEY | FCONTROL | FSHIFT, 'O', 102},
                {FVIRTKEY, VK_F5, 103},                  {FVIRTKEY | FALT, VK_RETURN, 104},
                {0, 'q', 105},                           {FVIRTKEY | FALT, VK_F4, SC_CLOSE}};
  HACCEL t = CreateAcceleratorTableW(in, 6);
  struct Case {
    const char* what;
    BYTE vk;
    unsigned mods;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"Ctrl+O", 'O', zv::ui::kControl, {"COMMAND:101:1"}},
      {"Ctrl+Shift+O wants both", 'O', zv::ui::kControl | zv::ui::kShift, {"COMMAND:102:1"}},
      {"O alone is no accelerator", 'O', zv::ui::kNone, {}},
      {"F5", VK_F5, zv::ui::kNone, {"COMMAND:103:1"}},
      {"Shift+F5 does not match F5", VK_F5, zv::ui::kShift, {}},
      {"Alt+Enter (a system key)", VK_RETURN, zv::ui::kAlt, {"COMMAND:104:1"}},
      {"the character q", 'Q', zv::ui::kNone, {"COMMAND:105:1"}},
      {"Q (shifted) is another character", 'Q', zv::ui::kShift, {}},
      {"a system menu command becomes WM_SYSCOMMAND", VK_F4, zv::ui::kAlt, {"SYSCOMMAND:61536"}},
  };
  for (const Case& c : cases) {
    seen_.log.clear();
    PressThrough(t, c.vk, c.mods);
    EXPECT_EQ(seen_.log, c.want) << c.what;
  }
  // Not a key message, or a bad table: nothing.
  MSG m{wnd_, WM_MOUSEMOVE, 0, 0, 0, {0, 0}, 0};
  EXPECT_EQ(TranslateAcceleratorW(wnd_, t, &m), 0);
  DestroyAcceleratorTable(t);
  MSG k{wnd_, WM_KEYDOWN, VK_F5, 0, 0, {0, 0}, 0};
  EXPECT_EQ(TranslateAcceleratorW(wnd_, t, &k), 0);
}

TEST_F(UiAccel, MenuItemsAreToldAndDisabledOnesSwallowTheKey) {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, 101, u"&Open");
  AppendMenuW(file, MF_STRING | MF_GRAYED, 102, u"&Save");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File");
  ASSERT_TRUE(SetMenu(wnd_, bar));
  ACCEL in[] = {{FVIRTKEY | FCONTROL, 'O', 101}, {FVIRTKEY | FCONTROL, 'S', 102}, {FVIRTKEY, VK_F2, 900}};
  HACCEL t = CreateAcceleratorTableW(in, 3);
  seen_.log.clear();
  PressThrough(t, 'O', zv::ui::kControl);
  EXPECT_EQ(seen_.log, (std::vector<std::string>{"INITMENU", "INITMENUPOPUP:0", "COMMAND:101:1"}));
  seen_.log.clear();
  zv::ui::KeyDown(VK_CONTROL);
  zv::ui::KeyDown('S');
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));  // Ctrl
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));  // S
  EXPECT_EQ(TranslateAcceleratorW(wnd_, t, &m), 1);  // taken, but no command
  EXPECT_EQ(seen_.log, (std::vector<std::string>{"INITMENU", "INITMENUPOPUP:0"}));
  zv::ui::KeyUp('S');
  zv::ui::KeyUp(VK_CONTROL);
  Loop(t, false);
  // A command no menu has is sent as it is.
  seen_.log.clear();
  PressThrough(t, VK_F2, zv::ui::kNone);
  EXPECT_EQ(seen_.log, (std::vector<std::string>{"COMMAND:900:1"}));
  SetMenu(wnd_, nullptr);
  DestroyMenu(bar);
  DestroyAcceleratorTable(t);
}

TEST_F(UiAccel, TablesAndMenusLoadFromAModule) {
  const char folder[] = "C:\\Windows\\System32\\spool\\drivers\\x64\\3";
  std::u16string wfolder = zv::Utf8ToUtf16(folder);
  std::filesystem::path host = zv::fs::ToHostPath(wfolder);
  std::filesystem::create_directories(host);
  std::filesystem::copy_file(ZV_RESMODULE_PATH, host / "ZvResTest.DLL",
                             std::filesystem::copy_options::overwrite_existing);
  HMODULE module = LoadLibraryW((wfolder + u"\\ZvResTest.DLL").c_str());
  ASSERT_NE(module, nullptr) << zv::loader::LastLoadError();
  HINSTANCE inst = reinterpret_cast<HINSTANCE>(module);
  HACCEL t = LoadAcceleratorsW(inst, MAKEINTRESOURCEW(300));
  ASSERT_NE(t, nullptr);
  ACCEL e[3]{};
  ASSERT_EQ(CopyAcceleratorTableW(t, e, 3), 3);
  EXPECT_EQ(e[0].fVirt, FVIRTKEY | FCONTROL);  // the end flag is not part of the entry
  EXPECT_EQ(e[0].key, 'O');
  EXPECT_EQ(e[2].fVirt, 0);
  EXPECT_EQ(e[2].key, 'a');
  EXPECT_EQ(e[2].cmd, 103);
  DestroyAcceleratorTable(t);
  EXPECT_EQ(LoadAcceleratorsW(inst, MAKEINTRESOURCEW(301)), nullptr);

  HMENU m = LoadMenuA(inst, MAKEINTRESOURCEA(300));
  ASSERT_NE(m, nullptr);
  HMENU file = GetSubMenu(m, 0);
  EXPECT_EQ(GetMenuItemID(file, 0), 101u);
  EXPECT_EQ(GetMenuState(file, 102, MF_BYCOMMAND), MF_GRAYED);
  DestroyMenu(m);

  // A class's menu is the menu bar of its top-level windows given none.
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = inst;
  wc.lpszMenuName = MAKEINTRESOURCEW(300);
  wc.lpszClassName = u"ZvMenuClass";
  ASSERT_NE(RegisterClassExW(&wc), 0);
  HWND w = CreateWindowExW(0, u"ZvMenuClass", u"M", WS_OVERLAPPED | WS_CAPTION, 0, 0, 200, 100, nullptr, nullptr,
                           inst, nullptr);
  ASSERT_NE(w, nullptr);
  HMENU bar = GetMenu(w);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(bar, 0), 0), 101u);
  RECT wr, cr;
  GetWindowRect(w, &wr);
  GetClientRect(w, &cr);
  RECT adjusted = cr;
  AdjustWindowRectEx(&adjusted, WS_OVERLAPPED | WS_CAPTION, TRUE, 0);
  EXPECT_EQ(adjusted.bottom - adjusted.top, wr.bottom - wr.top);  // the bar took its room at creation
  DestroyWindow(w);
  EXPECT_FALSE(IsMenu(bar));
  UnregisterClassW(u"ZvMenuClass", inst);
  FreeLibrary(module);
}

}  // namespace
