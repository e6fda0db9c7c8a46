// The auto-configuration tool's wait window: the template by the UI
// language and the setup's override, a window the user cannot close, and
// one object opening and closing fresh windows.
#include <gtest/gtest.h>

#include <string>

#include "finishing/dialogs/tests/dialogs_fixture.h"
#include "framework/printer_setup.h"
#include "uifeat/jact_dlg.h"

namespace {

using namespace jactdlg;

HWND MakeOwner() {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = u"ZvJactOwner";
    return RegisterClassExW(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  return CreateWindowExW(0, u"ZvJactOwner", u"Device", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                         nullptr, nullptr);
}

TEST(JactWaitWindow, TemplateByLanguageAndOverride) {
  struct Row {
    WORD language;
    BYTE overrideOn;
    WORD overrideLanguage;
    UINT tpl;
  };
  const Row rows[] = {{9, 0, 0, kTemplate},    {1, 0, 0, kTemplateRtl},  {13, 0, 0, kTemplateRtl},
                      {41, 0, 0, kTemplateRtl}, {9, 1, 13, kTemplateRtl}, {7, 1, 9, kTemplate},
                      // Under language 1 the dialog base drops the override.
                      {1, 1, 9, kTemplateRtl},
                      {0x0401, 0, 0, kTemplateRtl}};
  for (const Row& r : rows) {
    dlgtest::Printer p;
    p.pd.wLanguage = r.language;
    p.Load();
    p.Setup().bUserSetChange = r.overrideOn;
    p.Setup().dwUserLangID = r.overrideLanguage;
    HWND owner = MakeOwner();
    CJactDlg dlg;
    HWND h = dlg.Create(owner, p.Main(), &p.sets);
    ASSERT_NE(h, nullptr) << r.language;
    EXPECT_EQ(dlg.GetTemplateId(), r.tpl) << r.language << "/" << r.overrideLanguage;
    EXPECT_EQ((GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0, r.tpl == kTemplateRtl) << r.language;
    dlg.Close(h);
    EXPECT_FALSE(IsWindow(h));
    DestroyWindow(owner);
  }
}

TEST(JactWaitWindow, TheUserCannotCloseIt) {
  dlgtest::Printer p;
  p.Load();
  HWND owner = MakeOwner();
  CJactDlg dlg;
  HWND h = dlg.Create(owner, p.Main(), &p.sets);
  ASSERT_NE(h, nullptr);
  zv::ui::PumpUntilIdle();
  EXPECT_TRUE(IsWindowVisible(h));
  EXPECT_EQ(zv::ui::Text(h), dlgtest::StandinText(1950));
  EXPECT_EQ(zv::ui::Text(GetDlgItem(h, kText)), dlgtest::StandinText(1951));
  fintest::DialogSnapshot(h, "dialog-jact-wait", "periphery");
  SetFocus(h);
  zv::ui::Press(VK_RETURN);
  zv::ui::Press(VK_ESCAPE);
  SendMessageW(h, WM_COMMAND, IDOK, 0);
  SendMessageW(h, WM_COMMAND, IDCANCEL, 0);
  SendMessageW(h, WM_CLOSE, 0, 0);
  zv::ui::PumpUntilIdle();
  EXPECT_TRUE(IsWindow(h)) << "only its opener closes it";
  dlg.Close(h);
  EXPECT_FALSE(IsWindow(h));
  DestroyWindow(owner);
}

TEST(JactWaitWindow, OneObjectOpensFreshWindowsAndAGoneHandleIsHarmless) {
  dlgtest::Printer p;
  p.Load();
  HWND owner = MakeOwner();
  CJactDlg dlg;
  HWND first = dlg.Create(owner, p.Main(), &p.sets);
  ASSERT_NE(first, nullptr);
  dlg.Close(first);
  EXPECT_EQ(dlg.Window(), nullptr);
  // Closing the same handle again, and a null handle, do nothing more.
  dlg.Close(first);
  dlg.Close(nullptr);
  HWND second = dlg.Create(owner, p.Main(), &p.sets);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(IsWindow(second));
  EXPECT_EQ(dlg.Window(), second);
  EXPECT_EQ(zv::ui::Text(second), dlgtest::StandinText(1950)) << "the second window is bound and set up too";
  dlg.Close(second);
  DestroyWindow(owner);
}

TEST(JactWaitWindow, TheDestructorClosesAWindowLeftOpen) {
  dlgtest::Printer p;
  p.Load();
  HWND owner = MakeOwner();
  HWND h = nullptr;
  {
    CJactDlg dlg;
    h = dlg.Create(owner, p.Main(), &p.sets);
    ASSERT_NE(h, nullptr);
  }
  EXPECT_FALSE(IsWindow(h));
  // A window made after the object went binds to nothing gone.
  CJactDlg next;
  HWND h2 = next.Create(owner, p.Main(), &p.sets);
  ASSERT_NE(h2, nullptr);
  EXPECT_EQ(zv::ui::Text(h2), dlgtest::StandinText(1950));
  next.Close(h2);
  DestroyWindow(owner);
}

}  // namespace
