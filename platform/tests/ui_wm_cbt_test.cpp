// The WH_CBT thread hook: creation, activation, focus and destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/hooks.h"
#include "platform/strings.h"
#include "platform/threads.h"
#include "ui_wm_test_util.h"

namespace {

using uiwm_test::Make;

std::vector<std::string> g_calls;
HHOOK g_first = nullptr;

// Logs the call, then either returns 1, which refuses the action, or breaks to CallNextHookEx. The
// entry is pushed first, so refused actions show up in g_calls too; a refusal is not handed on to
// other hooks.
LRESULT CbtProc(int code, WPARAM w, LPARAM l) {
  HWND h = reinterpret_cast<HWND>(w);
  switch (code) {
    case HCBT_CREATEWND: {
      auto* cw = reinterpret_cast<CBT_CREATEWNDW*>(l);
      // The name may be null, and a u16string must not be built from a null pointer.
      std::u16string name = cw->lpcs->lpszName ? cw->lpcs->lpszName : u"";
      g_calls.push_back("create " + zv::Utf16ToUtf8(name));
      if (name == u"Forbidden") return 1;
      // The window is then created from this same structure, so writing here moves it before it
      // exists.
      if (name == u"Moved") cw->lpcs->x = 300;
      break;
    }
    case HCBT_ACTIVATE: {
      WCHAR t[32];
      GetWindowTextW(h, t, 32);
      g_calls.push_back("activate " + zv::Utf16ToUtf8(t));
      // As a box's creator does: rename button 1 when the box becomes active.
      if (HWND button = GetDlgItem(h, 1)) SetWindowTextW(button, u"Print");
      break;
    }
    case HCBT_SETFOCUS:
      g_calls.push_back("focus");
      break;
    case HCBT_MINMAX:
      // l is the show command: 7 is SW_SHOWMINNOACTIVE, 9 SW_RESTORE and 3 SW_MAXIMIZE.
      g_calls.push_back("minmax " + std::to_string(l));
      if (l == SW_MAXIMIZE) return 1;
      break;
    case HCBT_DESTROYWND: {
      WCHAR t[32];
      GetWindowTextW(h, t, 32);
      g_calls.push_back("destroy " + zv::Utf16ToUtf8(t));
      if (std::u16string(t) == u"Sticky") return 1;
      break;
    }
    default:
      break;
  }
  return CallNextHookEx(g_first, code, w, l);
}

std::vector<std::string> g_ansiNames;
// In the A form lpcs holds char text in the ANSI code page, hence the cast to CBT_CREATEWNDA.
// Handing the call on lets CbtProc log the same creation.
LRESULT AnsiCbt(int code, WPARAM w, LPARAM l) {
  if (code == HCBT_CREATEWND) g_ansiNames.push_back(reinterpret_cast<CBT_CREATEWNDA*>(l)->lpcs->lpszName);
  return CallNextHookEx(nullptr, code, w, l);
}

TEST(WmCbt, TheHookSeesAndStopsWindowActions) {
  uiwm_test::RegisterLogClass();
  g_calls.clear();
  // A null module with the current thread's id hooks this thread alone.
  g_first = SetWindowsHookExW(WH_CBT, CbtProc, nullptr, GetCurrentThreadId());
  ASSERT_NE(g_first, nullptr);

  struct Case {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> expected;
  };
  // Shared by the cases through reference captures: the minimizing case needs the box made by the
  // first one, and both windows live until the end, so the cases must run in this order.
  HWND box = nullptr, sticky = nullptr;
  const std::vector<Case> cases = {
      {"creation, then activation renames button 1",
       [&] {
         box = Make(u"Box", WS_POPUP);
         Make(u"OK", WS_CHILD | WS_VISIBLE, box, 0, 0, 10, 10, 0, 1);
         ShowWindow(box, SW_SHOW);
       },
       {"create Box", "create OK", "activate Box", "focus"}},
      {"a refused creation makes no window",
       [] { EXPECT_EQ(Make(u"Forbidden", WS_POPUP), nullptr); },
       {"create Forbidden"}},
      {"a refused destruction keeps the window",
       [&] {
         sticky = Make(u"Sticky", WS_POPUP);
         EXPECT_FALSE(DestroyWindow(sticky));
         EXPECT_TRUE(IsWindow(sticky));
       },
       {"create Sticky", "destroy Sticky"}},
      {"minimizing asks the hook, which may refuse maximizing",
       [&] {
         ShowWindow(box, SW_SHOWMINNOACTIVE);
         EXPECT_TRUE(IsIconic(box));
         ShowWindow(box, SW_RESTORE);
         ShowWindow(box, SW_MAXIMIZE);
         EXPECT_FALSE(IsZoomed(box));
       },
       {"minmax 7", "minmax 9", "minmax 3"}},
      {"the hook may move the window to be",
       [] {
         HWND moved = Make(u"Moved", WS_POPUP);
         RECT r;
         GetWindowRect(moved, &r);
         EXPECT_EQ(r.left, 300);
         DestroyWindow(moved);
       },
       {"create Moved", "destroy Moved"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_calls.clear();
    c.act();
    EXPECT_EQ(g_calls, c.expected);
  }
  WCHAR text[16];
  GetWindowTextW(GetDlgItem(box, 1), text, 16);
  EXPECT_EQ(std::u16string(text), u"Print");

  // A second hook of the A form runs first and hands on to the first.
  g_ansiNames.clear();
  g_calls.clear();
  HHOOK ansi = SetWindowsHookExA(WH_CBT, AnsiCbt, nullptr, GetCurrentThreadId());
  ASSERT_NE(ansi, nullptr);
  HWND chained = Make(u"Caf\u00e9", WS_POPUP);
  // One name in two encodings: the accented letter is E9 in the ANSI code page and C3 A9 in the
  // UTF-8 that CbtProc logs.
  EXPECT_EQ(g_ansiNames, std::vector<std::string>{"Caf\xe9"});
  EXPECT_EQ(g_calls, std::vector<std::string>{"create Caf\xc3\xa9"});
  EXPECT_TRUE(UnhookWindowsHookEx(ansi));

  // Must come before the DestroyWindow calls below, or CbtProc would again refuse to let Sticky go
  // and would log the others.
  EXPECT_TRUE(UnhookWindowsHookEx(g_first));
  g_calls.clear();
  DestroyWindow(sticky);
  DestroyWindow(box);
  DestroyWindow(chained);
  EXPECT_TRUE(g_calls.empty()) << "unhooked";
  EXPECT_FALSE(IsWindow(sticky));
  uiwm_test::Pump();
}

}  // namespace
