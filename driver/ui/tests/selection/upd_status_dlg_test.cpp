// The universal-driver run's status window: its texts, the blinking line on
// the manual clock, Esc, the run's close, and the right-to-left template.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/printer_setup.h"
#include "modal_script.h"
#include "platform/clock.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "selection_fixture.h"
#include "ui/upd_status_dlg.h"

namespace {

using namespace zv::selection;

class StatusDlgTest : public seltest::SelectionFixture {
 protected:
  INT_PTR RunWith(CUPDStatusDlg* dlg, std::function<void(HWND)> script) {
    zvtest::ModalScript modal;
    modal.Then([&](HWND h) {
      zv::ui::PumpUntilIdle();
      script(h);
      if (IsWindow(h)) PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
    });
    return dlg->Run(nullptr, GetModuleHandleW(nullptr), pd_.get());
  }
};

TEST(StatusDlgTemplate, TheLanguageAndTheSystemChooseTheTemplate) {
  struct Case {
    WORD language;
    bool vista;
    INT tmpl;
    bool rtl;
  } cases[] = {{9, true, 825, false}, {9, false, 826, false}, {0x0401, true, 828, true}, {13, false, 828, true}};
  for (const Case& c : cases) {
    bool rtl = !c.rtl;
    EXPECT_EQ(CUPDStatusDlg::ChooseTemplate(c.language, c.vista, &rtl), c.tmpl) << c.language;
    EXPECT_EQ(rtl, c.rtl);
  }
}

// The window: the driver's name as caption, the port, no system menu; the
// progress line shows for 1 s and hides for 0.3 s; Esc ends it with 0.
TEST_F(StatusDlgTest, TextsBlinkingAndEsc) {
  zv::clock::ScopedManualClock clock;
  CUPDStatusDlg dlg;
  HWND window = nullptr;
  std::vector<std::u16string> lines;
  const INT_PTR rc = RunWith(&dlg, [&](HWND h) {
    EXPECT_EQ(zv::ui::Text(h), seltest::kDriver);
    EXPECT_EQ(zv::ui::Text(GetDlgItem(h, kIdStatusPort)), u"LPT1:");
    EXPECT_EQ(zv::ui::Text(GetDlgItem(h, kIdStatusPortLabel)), String(8414));
    EXPECT_EQ(GetWindowLongPtrW(h, GWL_STYLE) & WS_SYSMENU, 0);
    lines.push_back(zv::ui::Text(GetDlgItem(h, kIdStatusProgress)));
    seltest::SnapshotForReview(h, "status");
    zv::ui::AdvanceClock(1000);
    lines.push_back(zv::ui::Text(GetDlgItem(h, kIdStatusProgress)));
    zv::ui::AdvanceClock(300);
    lines.push_back(zv::ui::Text(GetDlgItem(h, kIdStatusProgress)));
    window = h;
    zv::ui::Press(VK_ESCAPE);
  });
  EXPECT_EQ(rc, 0);
  EXPECT_FALSE(IsWindow(window)) << "Esc ended the window";
  EXPECT_EQ(lines, (std::vector<std::u16string>{String(8412), u"", String(8412)}));
}

// The run's close (posted from another thread) ends Run.
TEST_F(StatusDlgTest, ThePostedCloseEndsTheWindow) {
  CUPDStatusDlg dlg;
  HWND window = nullptr;
  EXPECT_EQ(RunWith(&dlg, [&](HWND h) {
              window = h;
              dlg.PostClose();
            }),
            0);
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(dlg.Window(), nullptr);
}

// The ready flag drops at every message the window does not handle itself
// (a paint after a blink), so a run that polled it could wait for ever;
// that the window has started stays set.
TEST_F(StatusDlgTest, HavingStartedStaysSetWhenAPaintClearsTheReadyFlag) {
  zv::clock::ScopedManualClock clock;
  CUPDStatusDlg dlg;
  EXPECT_FALSE(dlg.HasStarted());
  RunWith(&dlg, [&](HWND h) {
    EXPECT_TRUE(dlg.HasStarted());
    zv::ui::AdvanceClock(1000);  // a blink, then its paint
    InvalidateRect(h, nullptr, TRUE);
    UpdateWindow(h);
    EXPECT_FALSE(dlg.IsReady());
    EXPECT_TRUE(dlg.HasStarted());
  });
}

// Hebrew: template 828, the controls keep the template font.
TEST_F(StatusDlgTest, RightToLeftTemplate) {
  PRINTER_SETUP* pSetup = pd_->GetPrinterSetup();
  ASSERT_NE(pSetup, nullptr);
  pSetup->bUserSetChange = 1;
  pSetup->dwUserLangID = 0x040D;
  CUPDStatusDlg dlg;
  RunWith(&dlg, [&](HWND h) {
    EXPECT_TRUE(dlg.IsRightToLeft());
    EXPECT_EQ(SendMessageW(GetDlgItem(h, kIdStatusPort), WM_GETFONT, 0, 0), SendMessageW(h, WM_GETFONT, 0, 0));
    seltest::SnapshotForReview(h, "status-rtl");
  });
}

}  // namespace
