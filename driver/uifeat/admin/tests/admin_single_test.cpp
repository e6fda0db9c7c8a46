// The one-page administrator dialog: the groups the model lacks hidden with
// the window shrunk by them, the checks of OK with their message pairs, what
// OK stores (as the tabbed dialog does for the same controls, and nothing of
// what only the tabbed dialog has), the front-panel button that sets the
// setup's mode word at once, and the list and lock dialogs it opens.
#define ZV_FW_UIRESMODULE_PATH ZV_UIFEAT_RESMODULE_PATH
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "admin/tests/admin_test_support.h"
#include "framework/printer_setup.h"
#include "modal_script.h"
#include "platform/msgbox.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "snmp_settings_component.h"
#include "uifeat/admin_dlg.h"

namespace {

using admintest::Snapshot;
using zvtest::ModalScript;

constexpr DWORD kColorPageCount = 1u << 6, kAssociate = 1u << 11, kSendAppName = 1u << 21, kHideLowerPane = 1u << 25;
constexpr DWORD kAccountingOn = 1u << 2;

class AdminSingleTest : public admintest::AdminHostTest {
 protected:
  void SetUp() override {
    AdminHostTest::SetUp();
    Model(true, true, true, true);
    s_ = pd_->GetPrinterSetup();
  }
  // The groups: the tool (W210.23), the front-panel message (W190.25), job
  // accounting (W190.12), user login (W206.23).
  void Model(bool tool, bool panel, bool accounting, bool login) {
    SetBit(210, 23, tool);
    SetBit(190, 25, panel);
    SetBit(190, 12, accounting);
    SetBit(206, 23, login);
    SetBit(198, 15, false);  // codes of 7 or 4 digits
    SetWord(258, 0);         // login IDs of up to 16 digits
    SetWord(298, 0);
  }
  INT_PTR Run(CAdminDlg& dlg, const std::function<void(HWND)>& step, bool ok = true,
              std::vector<ModalScript::Step> nested = {}) {
    ModalScript script;
    script.Then([&](HWND h) {
      if (step) step(h);
      zv::ui::PumpUntilIdle();
      if (IsWindowVisible(h)) zv::ui::Click(GetDlgItem(h, ok ? IDOK : IDCANCEL));
      zv::ui::PumpUntilIdle();
      if (IsWindowVisible(h)) zv::ui::Click(GetDlgItem(h, IDCANCEL));
    });
    for (auto& s : nested) script.Then(s);
    const INT_PTR rc = dlg.DoModal(nullptr, nullptr, &collection_);
    EXPECT_EQ(script.Pending(), 0u);
    return rc;
  }
  static void Put(HWND h, int id, const char16_t* text) {
    SetDlgItemTextW(h, id, text);
    zv::ui::PumpUntilIdle();
  }
  PRINTER_SETUP* s_ = nullptr;
};

TEST_F(AdminSingleTest, GroupsTheModelLacksAreHiddenAndTheWindowShrinksByThem) {
  struct Case {
    const char* name;
    bool tool, panel, accounting, login;
    std::vector<int> hidden;
  };
  const Case cases[] = {
      {"every group", true, true, true, true, {1060}},
      {"no tool", false, true, true, true, {1017, 5149, 1060}},
      {"no job accounting", true, true, false, true, {1338, 1743, 1419, 1768, 1060}},
      // Without user login, job accounting drops the front-panel message.
      {"no user login", true, true, true, false, {1900, 1011, 1508, 1016, 1060, 1234, 1238}},
      {"nothing but the options", false, false, false, false, {1017, 1234, 1238, 1338, 1900, 1060}},
  };
  int fullHeight = 0, fullShrink = 0;
  // The tool's component is installed; the model decides.
  zvtest::RegisterSnmpSettingsComponent();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model(c.tool, c.panel, c.accounting, c.login);
    CAdminDlg dlg;
    int height = 0, shrink = 0;
    bool buttonsInside = false;
    Run(dlg, [&](HWND h) {
      RECT rc{}, ok{};
      GetClientRect(h, &rc);
      height = rc.bottom;
      shrink = dlg.GetShrink();
      GetWindowRect(GetDlgItem(h, IDOK), &ok);
      POINT bottom{ok.right, ok.bottom};
      ScreenToClient(h, &bottom);
      buttonsInside = bottom.y <= rc.bottom && IsWindowVisible(GetDlgItem(h, IDOK));
      for (int id : c.hidden) EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, id))) << id;
      // The address group is hidden on every model, its switch disabled.
      for (int id : {1860, 1239, 1034, 1861, 1423, 1862, 1867, 1868, 1869, 1870, 1864, 1865, 1866, 1863, 1425}) {
        ASSERT_NE(GetDlgItem(h, id), nullptr) << id;
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, id))) << id;
      }
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, 1239)));
      EXPECT_EQ(IsDlgButtonChecked(h, 1239), BST_UNCHECKED);
      EXPECT_TRUE(IsWindowVisible(GetDlgItem(h, 5137))) << "the lock settings button stays";
      const std::string name = std::string("single-") + (c.tool && c.panel && c.accounting && c.login ? "full"
                                                          : !c.accounting && !c.login ? "options-only"
                                                                                      : "partial-" + std::to_string(&c - cases));
      Snapshot(h, name);
    });
    EXPECT_TRUE(buttonsInside);
    // With every group the window shrinks by the address group alone.
    if (fullHeight == 0) {
      fullHeight = height;
      fullShrink = shrink;
      EXPECT_GT(shrink, 0);
    } else {
      EXPECT_GT(shrink, fullShrink);
      EXPECT_EQ(height, fullHeight - (shrink - fullShrink));
    }
  }
  zvtest::UnregisterSnmpSettingsComponent();
}

// The checks of OK: the failing edit keeps the focus with its text selected
// and the dialog stays open.
TEST_F(AdminSingleTest, OkChecksTheAccountIdAndTheDefaultLogin) {
  struct Case {
    const char* name;
    bool eightDigits;
    WORD loginForm;
    const char16_t *id, *login, *password;
    UINT text, caption;
    int focus;
  };
  const Case cases[] = {
      {"a 5-digit ID where 7 or 4 are taken", false, 0, u"12345", u"", u"", 974, 975, 1419},
      {"no ID where 1 to 8 are taken", true, 0, u"", u"", u"", 988, 975, 1419},
      {"no login ID", false, 0, u"1234", u"", u"", 3419, 3402, 1508},
      {"no login name of the long form", false, 1, u"1234", u"", u"", 3447, 3432, 1508},
      {"a password longer than its field", false, 0, u"1234", u"42", u"12345678901234567890", 3421, 3420, 1061},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetBit(198, 15, c.eightDigits);
    SetWord(258, c.loginForm);
    zv::msgbox::Clear();
    CAdminDlg dlg;
    HWND focus = nullptr, wanted = nullptr;
    bool open = false;
    Run(dlg, [&](HWND h) {
      // Job accounting with a fixed ID, checked first; then user login.
      zv::ui::Click(GetDlgItem(h, 1338));
      zv::ui::Click(GetDlgItem(h, 1743));
      Put(h, 1419, c.id);
      if (c.text != 974 && c.text != 988) {
        zv::ui::Click(GetDlgItem(h, 1900));  // user login switches accounting off
        zv::ui::Click(GetDlgItem(h, 1011));
        Put(h, 1508, c.login);
        Put(h, 1061, c.password);
      }
      zv::ui::Click(GetDlgItem(h, IDOK));
      zv::ui::PumpUntilIdle();
      open = IsWindowVisible(h) != FALSE;
      focus = zv::ui::Focus();
      wanted = GetDlgItem(h, c.focus);
    }, false);
    EXPECT_TRUE(open);
    EXPECT_EQ(focus, wanted);
    ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
    EXPECT_EQ(zv::msgbox::Shown()[0].text, Text(c.text));
    EXPECT_EQ(zv::msgbox::Shown()[0].caption, Text(c.caption));
  }
}

TEST_F(AdminSingleTest, OkStoresTheSharedControlsAndNothingOnlyTheTabbedDialogHas) {
  s_->sAdminFlags.dwFlags = kHideLowerPane;  // only the tabbed dialog stores it
  s_->bJobEmail = 1;
  const WORD before4448 = 0;
  s_->dwProfileFlags = before4448;
  CAdminDlg dlg;
  EXPECT_EQ(Run(dlg, [&](HWND h) {
              zv::ui::Click(GetDlgItem(h, 1920));
              zv::ui::Click(GetDlgItem(h, 1515));
              zv::ui::Click(GetDlgItem(h, 1013));
              zv::ui::Click(GetDlgItem(h, 1338));
              zv::ui::Click(GetDlgItem(h, 1743));
              Put(h, 1419, u"7654321");
            }),
            1);
  const DWORD f = s_->sAdminFlags.dwFlags;
  EXPECT_TRUE(f & kColorPageCount);
  EXPECT_TRUE(f & kSendAppName);
  EXPECT_TRUE(f & kAssociate);
  EXPECT_TRUE(f & kAccountingOn);
  EXPECT_EQ(std::string(s_->sAdminFlags.szManageCode, 7), "7654321");
  EXPECT_TRUE(f & kHideLowerPane) << "left as it was";
  EXPECT_EQ(s_->bJobEmail, 1) << "the e-mail settings are not this dialog's";
  EXPECT_EQ(s_->dwProfileFlags, before4448);

  // Cancel stores nothing.
  CAdminDlg cancelled;
  Run(cancelled, [&](HWND h) { zv::ui::Click(GetDlgItem(h, 1920)); }, false);
  EXPECT_TRUE(s_->sAdminFlags.dwFlags & kColorPageCount);
}

TEST_F(AdminSingleTest, TheFourthFrontPanelButtonSetsTheModeWordAtOnce) {
  s_->wPanelMessageSource = 0;
  CAdminDlg dlg;
  WORD during = 0;
  Run(dlg, [&](HWND h) {
    zv::ui::Click(GetDlgItem(h, 1234));
    zv::ui::Click(GetDlgItem(h, 1238));
    during = s_->wPanelMessageSource;
  }, false);
  EXPECT_EQ(during, 3);
  EXPECT_EQ(s_->wPanelMessageSource, 3) << "set at once, kept after Cancel";
}

// The front-panel message by the model, as the tabbed dialog's options page
// takes it: without user login a job-accounting model drops it (unchecked,
// hidden, stored off at OK), with user login it is kept.
TEST_F(AdminSingleTest, AJobAccountingModelWithoutUserLoginDropsTheFrontPanelMessage) {
  constexpr DWORD kPanelMessageBit = 1u << 3;
  struct Case {
    const char* name;
    bool login;
    bool kept;
  };
  for (const Case& c : {Case{"user login", true, true}, Case{"no user login", false, false}}) {
    SCOPED_TRACE(c.name);
    Model(true, true, true, c.login);
    s_->sAdminFlags.dwFlags |= kPanelMessageBit;
    CAdminDlg dlg;
    bool shown = false, checked = false;
    Run(dlg, [&](HWND h) {
      shown = IsWindowVisible(GetDlgItem(h, 1234)) != FALSE;
      checked = IsDlgButtonChecked(h, 1234) == BST_CHECKED;
    });
    EXPECT_EQ(shown, c.kept);
    EXPECT_EQ(checked, c.kept);
    EXPECT_EQ((s_->sAdminFlags.dwFlags & kPanelMessageBit) != 0, c.kept);
  }
}

// The buttons open the code list (first or second generation by the
// model), the user-ID list and the lock settings over the dialog.
TEST_F(AdminSingleTest, TheListAndLockButtonsOpenTheirDialogs) {
  struct Case {
    const char* name;
    int button;
    bool eightDigits;
    int control;  // a control of the opened dialog
  };
  const Case cases[] = {
      {"code list, first generation", 1768, false, 1192},
      {"code list, second generation", 1768, true, 1192},
      {"user-ID list", 1016, false, 1910},
      {"lock settings", 5137, false, 5136},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetBit(198, 15, c.eightDigits);
    CAdminDlg dlg;
    bool opened = false;
    std::u16string caption;
    Run(
        dlg,
        [&](HWND h) {
          if (c.button == 1768) zv::ui::Click(GetDlgItem(h, 1338));
          if (c.button == 1016) zv::ui::Click(GetDlgItem(h, 1900));
          zv::ui::Click(GetDlgItem(h, c.button));
        },
        false,
        {[&](HWND nested) {
          opened = GetDlgItem(nested, c.control) != nullptr;
          caption = zv::ui::Text(nested);
          if (c.button == 1768 && c.eightDigits) Snapshot(nested, "single-code-list-2");
          zv::ui::Click(GetDlgItem(nested, IDCANCEL));
        }});
    EXPECT_TRUE(opened);
    EXPECT_FALSE(caption.empty());
  }
}

}  // namespace
