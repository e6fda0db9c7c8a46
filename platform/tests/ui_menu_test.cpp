// Menus: the item calls and their answers, menus from templates, popup
// menus tracked by keys and clicks (with the messages the owner is told, in
// order), the menu bar opened by Alt and by a mnemonic, and pictures of an
// open popup and of a window with a menu bar.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "description.h"
#include "platform/errors.h"
#include "platform/ui_calllog.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/screen.h"
#include "platform/winuser.h"
#include "platform/winuser_metrics.h"
#include "ui/present/present_port.h"

namespace {

// --- The owner window ---------------------------------------------------------

struct Owner {
  std::vector<std::string> log;               // menu messages, in order
  std::function<void(HWND)> onIdle;           // acts inside the menu loop (first WM_ENTERIDLE)
  std::function<void(HWND, LPARAM)> onContext;
  std::vector<std::pair<UINT, WPARAM>> commands;  // WM_COMMAND and WM_SYSCOMMAND that arrived
  bool idleDone = false;
};
Owner* g_owner = nullptr;

std::string Hex(uintptr_t v) {
  char b[32];
  std::snprintf(b, sizeof b, "%lx", static_cast<unsigned long>(v));
  return b;
}

LRESULT OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  Owner* o = g_owner;
  if (o) {
    switch (m) {
      case WM_ENTERMENULOOP:
        o->log.push_back("ENTERMENULOOP:" + std::to_string(w));
        break;
      case WM_EXITMENULOOP:
        o->log.push_back("EXITMENULOOP:" + std::to_string(w));
        break;
      case WM_INITMENU:
        o->log.push_back("INITMENU");
        break;
      case WM_INITMENUPOPUP:
        o->log.push_back("INITMENUPOPUP:" + std::to_string(LOWORD(l)));
        break;
      case WM_UNINITMENUPOPUP:
        o->log.push_back("UNINITMENUPOPUP");
        break;
      case WM_MENUSELECT:
        o->log.push_back("MENUSELECT:" + std::to_string(LOWORD(w)) + ":" + Hex(HIWORD(w)));
        break;
      case WM_ENTERIDLE:
        if (w == MSGF_MENU && o->onIdle && !o->idleDone) {
          o->idleDone = true;
          o->onIdle(reinterpret_cast<HWND>(l));
        }
        return 0;
      case WM_COMMAND:
        o->commands.push_back({WM_COMMAND, w});
        return 0;
      case WM_SYSCOMMAND:
        if ((w & 0xFFF0u) != SC_KEYMENU && (w & 0xFFF0u) != 0xF090u) {
          o->commands.push_back({WM_SYSCOMMAND, w});
          return 0;
        }
        break;
      case WM_CONTEXTMENU:
        if (o->onContext) {
          o->onContext(h, l);
          return 0;
        }
        break;
      default:
        break;
    }
  }
  return DefWindowProcW(h, m, w, l);
}

void RegisterOwner() {
  static bool done = false;
  if (done) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = OwnerProc;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(5 + 1));  // COLOR_WINDOW
  wc.lpszClassName = u"ZvMenuOwner";
  ASSERT_NE(RegisterClassExW(&wc), 0);
  done = true;
}

std::vector<uint8_t> CompileMenu(const std::string& text, uint16_t id) {
  zv::rescomp::Description d;
  std::string error;
  EXPECT_TRUE(zv::rescomp::ParseDescription(text, "m.zrc", "/", nullptr, &d, &error)) << error;
  for (const auto& r : d.resources)
    if (!r.type.isString && r.type.id == 4 && !r.name.isString && r.name.id == id) return r.data;
  ADD_FAILURE() << "no menu " << id;
  return {};
}

const char kFileMenu[] =
    "MENU 300\n"
    "BEGIN\n"
    "  POPUP \"&File\"\n"
    "  BEGIN\n"
    "    MENUITEM \"&Open\\tCtrl+O\", 101\n"
    "    MENUITEM \"&Save\", 102, GRAYED\n"
    "    MENUITEM SEPARATOR\n"
    "    POPUP \"&Recent\"\n"
    "    BEGIN\n"
    "      MENUITEM \"&One\", 111\n"
    "      MENUITEM \"&Two\", 112, CHECKED\n"
    "    END\n"
    "    MENUITEM \"E&xit\", 103\n"
    "  END\n"
    "  POPUP \"&Edit\"\n"
    "  BEGIN\n"
    "    MENUITEM \"&Copy\", 201\n"
    "    MENUITEM \"&Paste\", 202\n"
    "  END\n"
    "END\n";

class UiMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterOwner();
    g_owner = &owner_;
    zv::ui::ClearCallLog();
  }
  void TearDown() override {
    g_owner = nullptr;
    if (wnd_) DestroyWindow(wnd_);
    zv::ui::PumpUntilIdle();
  }
  HWND MakeOwner(DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, HMENU menu = nullptr,
                 DWORD ex = 0) {
    wnd_ = CreateWindowExW(ex, u"ZvMenuOwner", u"Owner", style, 50, 40, 300, 200, nullptr, menu, nullptr, nullptr);
    EXPECT_NE(wnd_, nullptr);
    SetActiveWindow(wnd_);
    SetFocus(wnd_);
    zv::ui::PumpUntilIdle();
    return wnd_;
  }
  HMENU Loaded() {
    std::vector<uint8_t> bytes = CompileMenu(kFileMenu, 300);
    HMENU m = LoadMenuIndirectW(bytes.data());
    EXPECT_NE(m, nullptr);
    return m;
  }
  // The screen point at the centre of an item of an open popup.
  static POINT ItemCentre(HMENU menu, UINT pos) {
    RECT r{};
    EXPECT_TRUE(GetMenuItemRect(nullptr, menu, pos, &r));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  static void ClickAt(POINT screen) {
    zv::wm::InputPointerMove(screen);
    zv::wm::InputButton(zv::wm::Button::kLeft, true, screen);
    zv::wm::InputButton(zv::wm::Button::kLeft, false, screen);
    zv::ui::PumpUntilIdle();
  }
  Owner owner_;
  HWND wnd_ = nullptr;
};

// --- Item calls ----------------------------------------------------------------

TEST_F(UiMenus, ItemCallsAnswerAsWindowsDoes) {
  HMENU m = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuW(m, MF_STRING, 10, u"&Ten"));
  ASSERT_TRUE(AppendMenuW(m, MF_SEPARATOR, 0, nullptr));
  ASSERT_TRUE(AppendMenuA(m, MF_STRING | MF_GRAYED, 12, "Tw\xE9lve"));  // 1252: é
  ASSERT_TRUE(AppendMenuW(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"&Sub"));
  ASSERT_TRUE(AppendMenuW(sub, MF_STRING, 20, u"Twenty"));
  ASSERT_TRUE(InsertMenuW(m, 0, MF_BYPOSITION | MF_STRING, 9, u"Nine"));
  ASSERT_TRUE(InsertMenuW(m, 12, MF_BYCOMMAND | MF_STRING | MF_CHECKED, 11, u"Eleven"));  // before 12

  struct Case {
    const char* what;
    long long got;
    long long want;
  };
  const Case cases[] = {
      {"count", GetMenuItemCount(m), 6},
      {"id at 0", GetMenuItemID(m, 0), 9},
      {"id of the separator", GetMenuItemID(m, 2), 0},
      {"id at 3 (inserted before 12)", GetMenuItemID(m, 3), 11},
      {"id of a submenu's item", static_cast<int>(GetMenuItemID(m, 5)), -1},
      {"id past the end", static_cast<int>(GetMenuItemID(m, 6)), -1},
      {"state of 11", GetMenuState(m, 11, MF_BYCOMMAND), MF_CHECKED},
      {"state of 12", GetMenuState(m, 12, MF_BYCOMMAND), MF_GRAYED},
      {"state of the separator", GetMenuState(m, 2, MF_BYPOSITION), MF_SEPARATOR},
      {"state of the submenu item", GetMenuState(m, 5, MF_BYPOSITION), MF_POPUP | (1 << 8)},
      {"state of 20 (found in the submenu)", GetMenuState(m, 20, MF_BYCOMMAND), 0},
      {"state of a missing item", static_cast<int>(GetMenuState(m, 99, MF_BYCOMMAND)), -1},
      {"check 10: was unchecked", static_cast<int>(CheckMenuItem(m, 10, MF_CHECKED)), MF_UNCHECKED},
      {"check 10 again: was checked", static_cast<int>(CheckMenuItem(m, 10, MF_UNCHECKED)), MF_CHECKED},
      {"check a missing item", static_cast<int>(CheckMenuItem(m, 99, MF_CHECKED)), -1},
      {"enable 12: was grayed", EnableMenuItem(m, 12, MF_ENABLED), MF_GRAYED},
      {"disable 10 by position", EnableMenuItem(m, 1, MF_BYPOSITION | MF_DISABLED), MF_ENABLED},
      {"state of 10 now", GetMenuState(m, 10, MF_BYCOMMAND), MF_DISABLED},
      {"enable a missing item", EnableMenuItem(m, 99, MF_ENABLED), -1},
      {"submenu at 5 is sub", GetSubMenu(m, 5) == sub, 1},
      {"no submenu at 0", GetSubMenu(m, 0) == nullptr, 1},
      {"count of a bad menu", GetMenuItemCount(reinterpret_cast<HMENU>(0x1234)), -1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;

  char16_t w[16];
  EXPECT_EQ(GetMenuStringW(m, 10, w, 16, MF_BYCOMMAND), 4);
  EXPECT_EQ(std::u16string(w), u"&Ten");
  EXPECT_EQ(GetMenuStringW(m, 10, w, 3, MF_BYCOMMAND), 2);  // cut to the buffer, terminated
  EXPECT_EQ(std::u16string(w), u"&T");
  EXPECT_EQ(GetMenuStringW(m, 10, nullptr, 0, MF_BYCOMMAND), 4);  // no buffer: the length
  EXPECT_EQ(GetMenuStringW(m, 12, w, 16, MF_BYCOMMAND), 6);
  EXPECT_EQ(std::u16string(w), u"Tw\u00E9lve");  // the ANSI text came in through 1252
  char a[16];
  EXPECT_EQ(GetMenuStringA(m, 12, a, 16, MF_BYCOMMAND), 6);
  EXPECT_EQ(std::string(a), "Tw\xE9lve");

  ASSERT_TRUE(ModifyMenuW(m, 9, MF_BYCOMMAND | MF_STRING, 8, u"Eight"));
  EXPECT_EQ(GetMenuItemID(m, 0), 8u);
  EXPECT_FALSE(ModifyMenuW(m, 99, MF_BYCOMMAND | MF_STRING, 8, u"x"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MENU_ITEM_NOT_FOUND));

  // Replacing a submenu's item destroys the submenu.
  HMENU doomed = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuW(m, MF_POPUP, reinterpret_cast<UINT_PTR>(doomed), u"Doomed"));
  ASSERT_TRUE(ModifyMenuW(m, static_cast<UINT>(GetMenuItemCount(m) - 1), MF_BYPOSITION | MF_STRING, 30, u"Thirty"));
  EXPECT_FALSE(IsMenu(doomed));
  ASSERT_TRUE(DeleteMenu(m, 30, MF_BYCOMMAND));

  // Radio items: one checked in the range, the others cleared.
  ASSERT_TRUE(CheckMenuRadioItem(m, 0, 1, 1, MF_BYPOSITION));
  EXPECT_EQ(GetMenuState(m, 0, MF_BYPOSITION) & MF_CHECKED, 0u);
  EXPECT_EQ(GetMenuState(m, 1, MF_BYPOSITION) & MF_CHECKED, MF_CHECKED);

  // RemoveMenu keeps the submenu, DeleteMenu destroys it.
  ASSERT_TRUE(RemoveMenu(m, 5, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(sub));
  ASSERT_TRUE(AppendMenuW(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"&Sub"));
  ASSERT_TRUE(DeleteMenu(m, 5, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(sub));
  EXPECT_EQ(GetMenuItemCount(m), 5);
  EXPECT_FALSE(DeleteMenu(m, 20, MF_BYCOMMAND));
  EXPECT_FALSE(AppendMenuW(m, MF_POPUP, 0x4444, u"bad"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));

  ASSERT_TRUE(DestroyMenu(m));
  EXPECT_FALSE(IsMenu(m));
  EXPECT_FALSE(DestroyMenu(m));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
}

TEST_F(UiMenus, ItemInfoRoundTripsInBothForms) {
  static_assert(sizeof(MENUITEMINFOW) == 80);
  HMENU m = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  MENUITEMINFOW in{};
  in.cbSize = sizeof in;
  in.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING | MIIM_DATA | MIIM_SUBMENU;
  in.fType = MFT_STRING | MFT_RADIOCHECK;
  in.fState = MFS_CHECKED | MFS_DEFAULT;
  in.wID = 77;
  in.dwItemData = 0xABCD;
  in.hSubMenu = sub;
  char16_t text[] = u"&Seventy";
  in.dwTypeData = reinterpret_cast<LPWSTR>(text);
  ASSERT_TRUE(InsertMenuItemW(m, 0, TRUE, &in));

  MENUITEMINFOW out{};
  out.cbSize = sizeof out;
  out.fMask = in.fMask;
  char16_t buf[32];
  out.dwTypeData = buf;
  out.cch = 32;
  ASSERT_TRUE(GetMenuItemInfoW(m, 0, TRUE, &out));
  EXPECT_EQ(out.fType, in.fType);
  EXPECT_EQ(out.fState, in.fState);
  EXPECT_EQ(out.wID, 77u);
  EXPECT_EQ(out.dwItemData, 0xABCDu);
  EXPECT_EQ(out.hSubMenu, sub);
  EXPECT_EQ(out.cch, 8u);
  EXPECT_EQ(std::u16string(buf), u"&Seventy");

  // No buffer: cch answers the length.
  MENUITEMINFOA len{};
  len.cbSize = sizeof len;
  len.fMask = MIIM_STRING;
  ASSERT_TRUE(GetMenuItemInfoA(m, 0, TRUE, &len));
  EXPECT_EQ(len.cch, 8u);

  // Set in the ANSI form, read in the Unicode form.
  MENUITEMINFOA set{};
  set.cbSize = sizeof set;
  set.fMask = MIIM_STRING | MIIM_STATE;
  char at[] = "Caf\xE9";
  set.dwTypeData = at;
  set.fState = MFS_GRAYED;
  ASSERT_TRUE(SetMenuItemInfoA(m, 0, TRUE, &set));
  out.cch = 32;
  ASSERT_TRUE(GetMenuItemInfoW(m, 0, TRUE, &out));
  EXPECT_EQ(std::u16string(buf), u"Caf\u00E9");
  EXPECT_EQ(out.fState, MFS_GRAYED);

  // A wrong size is refused.
  MENUITEMINFOW bad = in;
  bad.cbSize = 44;
  EXPECT_FALSE(InsertMenuItemW(m, 0, TRUE, &bad));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(GetMenuItemInfoW(m, 5, TRUE, &out));
  DestroyMenu(m);
}

TEST_F(UiMenus, TemplatesBuildMenus) {
  HMENU m = Loaded();
  ASSERT_EQ(GetMenuItemCount(m), 2);
  HMENU file = GetSubMenu(m, 0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(GetMenuItemCount(file), 5);
  EXPECT_EQ(GetMenuItemID(file, 0), 101u);
  EXPECT_EQ(GetMenuState(file, 102, MF_BYCOMMAND), MF_GRAYED);
  EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION), MF_SEPARATOR);
  HMENU recent = GetSubMenu(file, 3);
  ASSERT_NE(recent, nullptr);
  EXPECT_EQ(GetMenuState(m, 112, MF_BYCOMMAND), MF_CHECKED);
  char16_t t[32];
  GetMenuStringW(file, 0, t, 32, MF_BYPOSITION);
  EXPECT_EQ(std::u16string(t), u"&Open\tCtrl+O");
  DestroyMenu(m);
  EXPECT_FALSE(IsMenu(recent));

  // Damaged bytes fail the call.
  std::vector<uint8_t> bytes = CompileMenu(kFileMenu, 300);
  bytes[0] = 7;  // no such template version
  EXPECT_EQ(LoadMenuIndirectW(bytes.data()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
}

// --- Tracking ------------------------------------------------------------------

TEST_F(UiMenus, PopupByKeysTellsTheOwnerInOrder) {
  HWND h = MakeOwner();
  HMENU m = Loaded();
  HMENU file = GetSubMenu(m, 0);
  owner_.onIdle = [](HWND popup) {
    EXPECT_NE(popup, nullptr);
    zv::ui::Press(VK_DOWN);   // Open
    zv::ui::Press(VK_DOWN);   // Save (grayed items are passed over by nothing but separators)
    zv::ui::Press(VK_DOWN);   // Recent (the separator is skipped)
    zv::ui::Press(VK_RIGHT);  // opens Recent with One selected
    zv::ui::Press(VK_RETURN);
  };
  ASSERT_TRUE(TrackPopupMenu(file, TPM_LEFTALIGN, 100, 100, 0, h, nullptr));
  const std::vector<std::string> want = {
      "ENTERMENULOOP:1", "INITMENU",         "INITMENUPOPUP:0",     "MENUSELECT:101:80",
      "MENUSELECT:102:81", "MENUSELECT:3:90", "INITMENUPOPUP:3",    "MENUSELECT:111:80",
      "UNINITMENUPOPUP", "UNINITMENUPOPUP",  "MENUSELECT:0:ffff",   "EXITMENULOOP:1",
  };
  EXPECT_EQ(owner_.log, want);
  EXPECT_TRUE(owner_.commands.empty());  // posted: it comes after the call
  zv::ui::PumpUntilIdle();
  ASSERT_EQ(owner_.commands.size(), 1u);
  EXPECT_EQ(owner_.commands[0], (std::pair<UINT, WPARAM>{WM_COMMAND, MAKEWPARAM(111, 0)}));
  EXPECT_EQ(FindWindowW(u"#32768", nullptr), nullptr);  // the popup went away
  DestroyMenu(m);
}

TEST_F(UiMenus, ReturnCmdNoNotifyEscapeAndMnemonics) {
  HWND h = MakeOwner();
  HMENU m = Loaded();
  HMENU file = GetSubMenu(m, 0);
  struct Case {
    const char* what;
    UINT flags;
    std::function<void()> act;
    int want;
  };
  const Case cases[] = {
      {"mnemonic x chooses Exit", TPM_RETURNCMD, [] { zv::ui::Press('X'); }, 103},
      {"mnemonic of a grayed item chooses nothing", TPM_RETURNCMD,
       [] {
         zv::ui::Press('S');
         zv::ui::Press(VK_ESCAPE);
       },
       0},
      {"Escape dismisses", TPM_RETURNCMD, [] { zv::ui::Press(VK_ESCAPE); }, 0},
      {"Escape closes a submenu first", TPM_RETURNCMD,
       [] {
         zv::ui::Press('R');
         zv::ui::Press(VK_ESCAPE);
         zv::ui::Press(VK_UP);  // back in File: Recent -> Save
         zv::ui::Press(VK_UP);  // Open
         zv::ui::Press(VK_RETURN);
       },
       101},
      {"Enter on a grayed item ends without a command", TPM_RETURNCMD,
       [] {
         zv::ui::Press(VK_DOWN);
         zv::ui::Press(VK_DOWN);
         zv::ui::Press(VK_RETURN);
       },
       0},
  };
  for (const Case& c : cases) {
    owner_.log.clear();
    owner_.idleDone = false;
    owner_.commands.clear();
    owner_.onIdle = [&c](HWND) { c.act(); };
    EXPECT_EQ(TrackPopupMenu(file, c.flags, 80, 80, 0, h, nullptr), c.want) << c.what;
    zv::ui::PumpUntilIdle();
    EXPECT_TRUE(owner_.commands.empty()) << c.what;  // TPM_RETURNCMD posts nothing
  }

  // A second menu loop on the thread is refused; EndMenu ends the first.
  owner_.idleDone = false;
  BOOL nested = TRUE;
  DWORD nestedError = 0;
  owner_.onIdle = [&](HWND) {
    nested = TrackPopupMenu(file, 0, 10, 10, 0, h, nullptr);
    nestedError = GetLastError();
    EXPECT_TRUE(EndMenu());
  };
  EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 80, 80, 0, h, nullptr), 0);
  EXPECT_FALSE(nested);
  EXPECT_EQ(nestedError, static_cast<DWORD>(ERROR_POPUP_ALREADY_ACTIVE));
  EXPECT_FALSE(EndMenu());  // no loop now

  // TPM_NONOTIFY: no messages to the owner at all; the loop runs on the
  // input it is given.
  owner_.log.clear();
  owner_.onIdle = nullptr;
  zv::ui::KeyDown(VK_DOWN);
  zv::ui::KeyUp(VK_DOWN);
  zv::ui::KeyDown(VK_RETURN);
  zv::ui::KeyUp(VK_RETURN);
  EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD | TPM_NONOTIFY, 80, 80, 0, h, nullptr), 101);
  EXPECT_TRUE(owner_.log.empty());
  // The Enter that ended the menu types nothing into the window afterwards.
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_CHAR, WM_CHAR, PM_NOREMOVE));
  DestroyMenu(m);
}

TEST_F(UiMenus, PopupByClicksAndAlignment) {
  HWND h = MakeOwner();
  HMENU m = Loaded();
  HMENU file = GetSubMenu(m, 0);
  // A click on a grayed item leaves the menu open; one on Exit chooses it.
  owner_.onIdle = [file](HWND popup) {
    RECT r;
    GetWindowRect(popup, &r);
    // TPM_RIGHTALIGN | TPM_BOTTOMALIGN: the point is the bottom-right corner.
    EXPECT_EQ(r.right, 250);
    EXPECT_EQ(r.bottom, 220);
    EXPECT_EQ(zv::ui::OpenMenus(), std::vector<HWND>{popup});
    ASSERT_TRUE(zv::ui::ClickMenuItem(file, 1));
    EXPECT_NE(FindWindowW(u"#32768", nullptr), nullptr);
    ASSERT_TRUE(zv::ui::ClickMenuItem(file, 4));
  };
  ASSERT_TRUE(TrackPopupMenu(file, TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 250, 220, 0, h, nullptr));
  zv::ui::PumpUntilIdle();
  ASSERT_EQ(owner_.commands.size(), 1u);
  EXPECT_EQ(owner_.commands[0].second, MAKEWPARAM(103, 0));

  // TrackPopupMenuEx keeps the popup off the rectangle it is given.
  struct Exclude {
    UINT flags;
    LONG left, top;
  };
  const Exclude excludes[] = {{TPM_RETURNCMD, 400, 300}, {TPM_RETURNCMD | TPM_VERTICAL, 300, 350}};
  for (const Exclude& e : excludes) {
    owner_.idleDone = false;
    RECT seen{};
    owner_.onIdle = [&seen](HWND popup) {
      GetWindowRect(popup, &seen);
      zv::ui::Press(VK_ESCAPE);
    };
    TPMPARAMS tpm{sizeof(TPMPARAMS), RECT{250, 250, 400, 350}};
    EXPECT_EQ(TrackPopupMenuEx(file, e.flags, 300, 300, h, &tpm), 0);
    EXPECT_EQ(seen.left, e.left);
    EXPECT_EQ(seen.top, e.top);
  }

  // A click outside every popup dismisses the menu.
  owner_.commands.clear();
  owner_.idleDone = false;
  owner_.onIdle = [](HWND) { ClickAt(POINT{5, 5}); };
  EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 300, 300, 0, h, nullptr), 0);

  // Hovering a submenu's item opens it; a click in it chooses.
  owner_.idleDone = false;
  owner_.onIdle = [file](HWND) {
    zv::wm::InputPointerMove(ItemCentre(file, 3));
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(zv::ui::OpenMenus().size(), 2u);
    ASSERT_TRUE(zv::ui::ClickMenuItem(GetSubMenu(file, 3), 1));
  };
  EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 300, 300, 0, h, nullptr), 112);
  DestroyMenu(m);
}

TEST_F(UiMenus, ContextMenuFromARightClick) {
  HWND h = MakeOwner(WS_POPUP | WS_VISIBLE);
  HMENU m = Loaded();
  HMENU edit = GetSubMenu(m, 1);
  POINT where{-1, -1};
  owner_.onContext = [&](HWND w, LPARAM l) {
    where = POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
    owner_.onIdle = [](HWND) { zv::ui::Press('P'); };
    TrackPopupMenu(edit, TPM_RIGHTBUTTON, where.x, where.y, 0, w, nullptr);
  };
  zv::ui::RightClick(h, POINT{30, 20});
  EXPECT_EQ(where.x, 50 + 30);
  EXPECT_EQ(where.y, 40 + 20);
  zv::ui::PumpUntilIdle();
  ASSERT_EQ(owner_.commands.size(), 1u);
  EXPECT_EQ(owner_.commands[0].second, MAKEWPARAM(202, 0));
  DestroyMenu(m);
}

TEST_F(UiMenus, ContextMenuFromTheKeyboard) {
  HWND h = MakeOwner(WS_POPUP | WS_VISIBLE);
  std::vector<LPARAM> asked;
  owner_.onContext = [&](HWND, LPARAM l) { asked.push_back(l); };
  zv::ui::Press(VK_F10, zv::ui::kShift);
  zv::ui::Press(VK_APPS);
  zv::ui::Press(VK_F10);  // without Shift: the menu bar (there is none), no context menu
  EXPECT_EQ(asked, (std::vector<LPARAM>{-1, -1}));
  EXPECT_NE(h, nullptr);
}

// --- The menu bar --------------------------------------------------------------

TEST_F(UiMenus, MenuBarTakesRoomAndHitTests) {
  HMENU m = Loaded();
  HWND h = MakeOwner(WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, m);
  EXPECT_EQ(GetMenu(h), m);
  RECT wr, cr;
  GetWindowRect(h, &wr);
  GetClientRect(h, &cr);
  const int withBar = cr.bottom;
  ASSERT_TRUE(SetMenu(h, nullptr));
  GetClientRect(h, &cr);
  EXPECT_EQ(cr.bottom - withBar, GetSystemMetrics(SM_CYMENU));
  ASSERT_TRUE(SetMenu(h, m));
  RECT adjusted{0, 0, 100, 100}, plain{0, 0, 100, 100};
  AdjustWindowRectEx(&adjusted, WS_OVERLAPPED | WS_CAPTION, TRUE, 0);
  AdjustWindowRectEx(&plain, WS_OVERLAPPED | WS_CAPTION, FALSE, 0);
  EXPECT_EQ(plain.top - adjusted.top, GetSystemMetrics(SM_CYMENU));
  RECT item;
  ASSERT_TRUE(GetMenuItemRect(h, m, 0, &item));
  const POINT in{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  EXPECT_EQ(SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(in.x, in.y)), HTMENU);
  POINT client{0, 0};
  ClientToScreen(h, &client);
  EXPECT_EQ(item.bottom, client.y);  // the bar ends where the client area starts
  // A child cannot have a menu.
  HWND child = CreateWindowExW(0, u"ZvMenuOwner", u"c", WS_CHILD, 0, 0, 10, 10, h, nullptr, nullptr, nullptr);
  EXPECT_FALSE(SetMenu(child, m));
  DestroyWindow(child);
  // The window's menu and system menu go with the window.
  HMENU sys = GetSystemMenu(h, FALSE);
  ASSERT_TRUE(IsMenu(sys));
  DestroyWindow(h);
  wnd_ = nullptr;
  EXPECT_FALSE(IsMenu(m));
  EXPECT_FALSE(IsMenu(sys));
}

TEST_F(UiMenus, AltAndMnemonicsOpenTheBar) {
  HMENU m = Loaded();
  HWND h = MakeOwner(WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, m);
  // Alt+E opens Edit's popup with its first item selected; Enter chooses it.
  owner_.onIdle = [](HWND) { zv::ui::Press(VK_RETURN); };
  zv::ui::Press('E', zv::ui::kAlt);
  zv::ui::PumpUntilIdle();
  ASSERT_EQ(owner_.commands.size(), 1u);
  EXPECT_EQ(owner_.commands[0].second, MAKEWPARAM(201, 0));
  const std::vector<std::string> start = {"ENTERMENULOOP:0", "INITMENU", "MENUSELECT:1:90", "INITMENUPOPUP:1",
                                          "MENUSELECT:201:80"};
  ASSERT_GE(owner_.log.size(), start.size());
  EXPECT_EQ(std::vector<std::string>(owner_.log.begin(), owner_.log.begin() + 5), start);

  // Alt alone selects the first bar item; Down opens it, Right moves to
  // Edit, Down and Enter choose Paste.
  owner_.log.clear();
  owner_.commands.clear();
  owner_.idleDone = false;
  owner_.onIdle = [](HWND) {
    zv::ui::Press(VK_DOWN);
    zv::ui::Press(VK_RIGHT);
    zv::ui::Press(VK_DOWN);
    zv::ui::Press(VK_RETURN);
  };
  zv::ui::Press(VK_MENU);
  zv::ui::PumpUntilIdle();
  ASSERT_EQ(owner_.commands.size(), 1u);
  EXPECT_EQ(owner_.commands[0].second, MAKEWPARAM(202, 0));

  // A click on the bar opens the item's popup.
  owner_.commands.clear();
  owner_.idleDone = false;
  owner_.onIdle = [m](HWND) { ClickAt(ItemCentre(GetSubMenu(m, 0), 4)); };
  ASSERT_TRUE(zv::ui::ClickMenuItem(m, 0, h));
  ASSERT_EQ(owner_.commands.size(), 1u);
  EXPECT_EQ(owner_.commands[0].second, MAKEWPARAM(103, 0));

  // Alt with a letter no item has beeps.
  zv::ui::ClearCallLog();
  zv::ui::Press('Q', zv::ui::kAlt);
  const auto calls = zv::ui::ReadCallLog();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].name, "MessageBeep");

  // Alt+Space opens the system menu; its commands arrive as WM_SYSCOMMAND.
  owner_.commands.clear();
  owner_.idleDone = false;
  owner_.onIdle = [](HWND) { zv::ui::Press('N'); };
  zv::ui::Press(VK_SPACE, zv::ui::kAlt);
  zv::ui::PumpUntilIdle();
  ASSERT_EQ(owner_.commands.size(), 1u);
  EXPECT_EQ(owner_.commands[0], (std::pair<UINT, WPARAM>{WM_SYSCOMMAND, SC_MINIMIZE}));
}

// --- Pictures --------------------------------------------------------------------

void ExpectSnapshot(HWND top, const char* name) {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::wm::SurfacePixels(top, &px, &w, &h));
  zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(px.data())};
  zv::ui::SnapshotResult r = zv::ui::CompareSnapshot("menu", name, view);
  EXPECT_TRUE(r.ok()) << r.message;
}

// The open submenu beside a popup (null when none is open).
HWND SubmenuOf(HWND popup) {
  HWND sub = nullptr;
  for (HWND w : zv::ui::ShownTopLevelWindows())
    if (w != popup && IsWindowVisible(w) && zv::ui::Text(w).empty() && w != GetAncestor(popup, GA_ROOTOWNER))
      sub = w;
  return sub;
}

// A right-to-left window's bar runs from the right: its items, their hit
// tests and GetMenuItemRect are the mirror of the left-to-right twin's, a
// popup opens under its item ending at the item's right edge, and the left
// arrow goes on to the next item. The picture: the bar and both scroll bars
// mirrored, the texts reading left to right.
TEST_F(UiMenus, AMirroredWindowsBarRunsFromTheRight) {
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_HSCROLL | WS_VSCROLL | WS_VISIBLE;
  HMENU twinMenu = Loaded();
  HWND ltr = CreateWindowExW(0, u"ZvMenuOwner", u"Owner", style, 50, 300, 300, 200, nullptr, twinMenu, nullptr, nullptr);
  ASSERT_NE(ltr, nullptr);
  HMENU m = Loaded();
  HWND h = MakeOwner(style, m, WS_EX_LAYOUTRTL);
  RECT lw{}, rw{};
  GetWindowRect(ltr, &lw);
  GetWindowRect(h, &rw);
  for (UINT i = 0; i < 2; ++i) {
    RECT a{}, b{};
    ASSERT_TRUE(GetMenuItemRect(ltr, twinMenu, i, &a));
    ASSERT_TRUE(GetMenuItemRect(h, m, i, &b));
    EXPECT_EQ(b.left - rw.left, lw.right - a.right) << i;
    EXPECT_EQ(b.right - rw.left, lw.right - a.left) << i;
    EXPECT_EQ(b.top - rw.top, a.top - lw.top) << i;
    EXPECT_EQ(b.bottom - rw.top, a.bottom - lw.top) << i;
  }
  RECT file{};
  ASSERT_TRUE(GetMenuItemRect(h, m, 0, &file));
  std::vector<LRESULT> hits, mirroredHits;
  const int y = (file.top + file.bottom) / 2 - rw.top;
  for (int x = 0; x < 300; ++x) {
    hits.push_back(SendMessageW(ltr, WM_NCHITTEST, 0, MAKELPARAM(lw.left + x, lw.top + y)));
    mirroredHits.push_back(SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(rw.right - 1 - x, rw.top + y)));
  }
  EXPECT_EQ(mirroredHits, hits);
  EXPECT_EQ(SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(file.right - 2, rw.top + y)), HTMENU);
  EXPECT_GT(file.left, rw.left + 200);
  DestroyWindow(ltr);

  SCROLLINFO si{sizeof si, SIF_ALL, 0, 99, 30, 10, 0};
  SetScrollInfo(h, SB_HORZ, &si, TRUE);
  SetScrollInfo(h, SB_VERT, &si, TRUE);
  UpdateWindow(h);
  zv::ui::PumpUntilIdle();
  ExpectSnapshot(h, "menu_bar_rtl");

  RECT popup{};
  owner_.onIdle = [&popup](HWND shown) {
    GetWindowRect(shown, &popup);
    zv::ui::Press(VK_LEFT);
    zv::ui::Press(VK_DOWN);
    zv::ui::Press(VK_RETURN);
  };
  ASSERT_TRUE(zv::ui::ClickMenuItem(m, 0, h));
  EXPECT_EQ(popup.right, file.right);
  EXPECT_EQ(popup.top, file.bottom);
  EXPECT_LT(popup.left, file.left);
  // Left went on to Edit; Down and Enter chose Paste.
  ASSERT_EQ(owner_.commands.size(), 1u);
  EXPECT_EQ(owner_.commands[0].second, MAKEWPARAM(202, 0));
}

TEST_F(UiMenus, PicturesOfAnOpenPopupAndAMenuBar) {
  HMENU m = Loaded();
  HWND h = MakeOwner(WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, m);
  UpdateWindow(h);
  ExpectSnapshot(h, "menu_bar");
  HMENU file = GetSubMenu(m, 0);
  owner_.onIdle = [](HWND popup) {
    zv::ui::Press(VK_DOWN);
    zv::ui::Press(VK_DOWN);
    zv::ui::Press(VK_DOWN);
    zv::ui::Press(VK_RIGHT);
    zv::ui::Press(VK_DOWN);  // Two (checked) selected in Recent
    ExpectSnapshot(popup, "popup_file");
    HWND sub = SubmenuOf(popup);
    ASSERT_NE(sub, nullptr);
    ExpectSnapshot(sub, "popup_recent");
    zv::ui::Press(VK_ESCAPE);
    zv::ui::Press(VK_ESCAPE);
  };
  EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 60, 60, 0, h, nullptr), 0);
  DestroyMenu(m);
}

// A popup of a mirrored window, or one TrackPopupMenu is told is right to
// left, ends at the point, its texts at the right and the submenu arrows
// pointing left; the left arrow opens a submenu on the left of its item
// and the right arrow closes it. Either way the same picture.
TEST_F(UiMenus, RightToLeftPopupsOpenMirrored) {
  struct Case {
    const char* what;
    DWORD ownerEx;
    UINT flags;
  };
  const Case cases[] = {
      {"TPM_LAYOUTRTL", 0, TPM_LAYOUTRTL},
      {"a mirrored owner", WS_EX_LAYOUTRTL, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (wnd_) DestroyWindow(wnd_);
    HMENU m = Loaded();
    HWND h = MakeOwner(WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, nullptr, c.ownerEx);
    RECT popupRect{}, subRect{}, recentItem{};
    bool closedByRight = false;
    owner_.idleDone = false;
    owner_.onIdle = [&](HWND popup) {
      GetWindowRect(popup, &popupRect);
      zv::ui::Press(VK_DOWN);
      zv::ui::Press(VK_DOWN);
      zv::ui::Press(VK_DOWN);
      EXPECT_TRUE(GetMenuItemRect(nullptr, GetSubMenu(m, 0), 3, &recentItem));
      zv::ui::Press(VK_LEFT);
      zv::ui::Press(VK_DOWN);  // Two (checked) selected in Recent
      ExpectSnapshot(popup, "popup_file_rtl");
      HWND sub = SubmenuOf(popup);
      EXPECT_NE(sub, nullptr);
      if (sub) GetWindowRect(sub, &subRect);
      zv::ui::Press(VK_RIGHT);
      closedByRight = sub && SubmenuOf(popup) == nullptr;
      // Whatever is open, the menu ends.
      zv::ui::Press(VK_ESCAPE);
      zv::ui::Press(VK_ESCAPE);
    };
    EXPECT_EQ(TrackPopupMenu(GetSubMenu(m, 0), TPM_RETURNCMD | c.flags, 260, 60, 0, h, nullptr), 0);
    EXPECT_EQ(popupRect.right, 260);
    EXPECT_EQ(popupRect.top, 60);
    EXPECT_EQ(subRect.right, recentItem.left) << "the submenu ends at its item's left";
    EXPECT_TRUE(closedByRight);
    DestroyMenu(m);
  }
}

}  // namespace
