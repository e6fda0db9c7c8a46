// The administrator dialog's options page over a real printer: the Quick
// Print group from "ZvTabOptions", the PDL rule of the application name,
// the profile options without the profile module, and the administrator
// password switch; the lower pane's switch on small screens, and the
// e-mail group's place by the model, the screen and the language.
#define ZV_FW_UIRESMODULE_PATH ZV_UIFEAT_RESMODULE_PATH
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "admin/tests/admin_test_support.h"
#include "framework/password_cipher.h"
#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "modal_script.h"
#include "platform/commctrl_tab.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "snmp_settings_component.h"
#include "uifeat/admin_dlg.h"
#include "uifeat/admin_dlg2.h"

namespace {

using admintest::Snapshot;
using zvtest::ModalScript;

class AdminOptionsTest : public admintest::AdminHostTest {
 protected:
  void SetUp() override {
    AdminHostTest::SetUp();
    SetBit(206, 23, false);
    SetBit(202, 0, false);
    SetBit(190, 12, false);
    setup_ = pd_->GetPrinterSetup();
  }
  void Run(const std::function<void(HWND frame, HWND page)>& step, bool ok = false) {
    CAdminDlg2 dlg;
    ModalScript script;
    script.Then([&](HWND h) {
      step(h, dlg.GetPage(0));
      zv::ui::Click(GetDlgItem(h, ok ? IDOK : IDCANCEL));
    });
    dlg.DoModal(nullptr, &main_, &collection_);
    EXPECT_EQ(script.Pending(), 0u);
  }
  static bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
  static bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }
  PRINTER_SETUP* setup_ = nullptr;
  PDMAIN main_{};
};

TEST_F(AdminOptionsTest, TheQuickPrintGroupFollowsZvTabOptions) {
  const DWORD two = 2;
  ASSERT_TRUE(pd_->SetPrinterRegData("ZvTabOptions", REG_DWORD, &two, 4));
  bool tab = false, only = false, first = false, firstEnabled = true, associateShown = true;
  Run([&](HWND h, HWND page) {
    tab = Checked(page, 5107), only = Checked(page, 5109), first = Checked(page, 5108);
    firstEnabled = Enabled(page, 5108);
    associateShown = IsWindowVisible(GetDlgItem(page, 1013)) != FALSE;
    Snapshot(h, "admin-options-page");
  });
  EXPECT_TRUE(tab);
  EXPECT_TRUE(only);
  EXPECT_TRUE(first);
  EXPECT_FALSE(firstEnabled);
  EXPECT_FALSE(associateShown);  // no profile module
  pd_->DeletePrinterRegData("ZvTabOptions");
}

TEST_F(AdminOptionsTest, PdlClass7SendsNoApplicationName) {
  setup_->sAdminFlags.dwFlags |= 1u << 21;
  setup_->bPdlId = 7;
  bool checked = true, enabled = true;
  Run([&](HWND, HWND page) { checked = Checked(page, 1515), enabled = Enabled(page, 1515); });
  EXPECT_FALSE(checked);
  EXPECT_FALSE(enabled);
  EXPECT_EQ(setup_->sAdminFlags.dwFlags & (1u << 21), 0u);
  setup_->bPdlId = 0;
}

TEST_F(AdminOptionsTest, RemovingTheAdministratorPassword) {
  for (int answer : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(answer == IDOK ? "OK" : "Cancel");
    BYTE stored[32] = {};
    ASSERT_TRUE(WriteStoredPassword(stored, 32, "admin1"));
    ASSERT_TRUE(pd_->SetPrinterRegData("Password", REG_SZ, stored, 32));
    zv::msgbox::Clear();
    zv::msgbox::ScriptAnswers({answer});
    bool before = false, after = true;
    Run([&](HWND, HWND page) {
      before = Checked(page, 1010);
      zv::ui::Click(GetDlgItem(page, 1010));
      after = Checked(page, 1010);
    });
    EXPECT_TRUE(before);
    EXPECT_EQ(after, answer == IDCANCEL);
    ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
    EXPECT_EQ(zv::msgbox::Shown()[0].text, Text(992));
    CAdminDlg2 probe;
    probe.Init(nullptr, nullptr, &collection_);
    EXPECT_EQ(probe.HasAdminPassword(), answer == IDCANCEL);
  }
}

// Leaving the options page checks the stored e-mail address.
TEST_F(AdminOptionsTest, LeavingThePageChecksTheEmailAddress) {
  SetBit(214, 18, true);
  setup_->bJobEmail = 1;
  setup_->bJobEmailOption = 1;  // the stored-address mode
  setup_->bJobEmailPrompt = 0;
  struct Case {
    const char16_t* address;
    UINT message;
  };
  for (const Case& c : {Case{u"", 8595}, Case{u"bob smith@example.org", 8600}, Case{u"bob@example.org", 0}}) {
    zv::msgbox::Clear();
    CAdminDlg2 dlg;
    int tabAfter = -1;
    ModalScript script;
    script.Then([&](HWND h) {
      SetDlgItemTextW(dlg.GetPage(0), 5262, c.address);
      RECT rc{};
      SendMessageW(dlg.GetTab(), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&rc));
      zv::ui::Click(dlg.GetTab(), POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
      tabAfter = static_cast<int>(SendMessageW(dlg.GetTab(), TCM_GETCURSEL, 0, 0));
      if (c.message == 8600) Snapshot(h, "admin-options-email");
      zv::ui::Click(GetDlgItem(h, IDCANCEL));
    });
    dlg.DoModal(nullptr, &main_, &collection_);
    EXPECT_EQ(tabAfter, c.message ? 0 : 1);
    ASSERT_EQ(zv::msgbox::Shown().size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(zv::msgbox::Shown()[0].text, Text(c.message));
    }
  }
  setup_->bJobEmail = 0;
}

// The outside print-management tool's button (1017, label 5149): offered
// where the model names the tool (W210.23) and its component can be made,
// in the tabbed dialog and in the one-page dialog alike. A click hands the
// component the printer's name and the language, then starts it; a
// component gone by then gives message 8902.
TEST_F(AdminOptionsTest, TheOutsideToolButtonFollowsTheModelAndItsComponent) {
  struct Case {
    const char* name;
    bool flag, registered, goneBeforeClick;
    bool shown;
  };
  const Case cases[] = {
      {"model without the tool", false, true, false, false},
      {"component not installed", true, false, false, false},
      {"offered and started", true, true, false, true},
      {"component gone at the click", true, true, true, true},
  };
  for (bool single : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (single ? ", one-page dialog" : ", tabbed dialog"));
      SetBit(210, 23, c.flag);
      if (c.registered) zvtest::RegisterSnmpSettingsComponent();
      zvtest::SnmpComponentCalls().Clear();
      zv::msgbox::Clear();
      bool shown = false, labelShown = false, enabled = false;
      const auto step = [&](HWND h, HWND page) {
        shown = IsWindowVisible(GetDlgItem(page, 1017)) != FALSE;
        labelShown = IsWindowVisible(GetDlgItem(page, 5149)) != FALSE;
        enabled = Enabled(page, 1017);
        if (c.shown && !c.goneBeforeClick) Snapshot(h, single ? "single-outside-tool" : "admin-options-outside-tool");
        if (c.goneBeforeClick) zvtest::UnregisterSnmpSettingsComponent();
        if (shown) zv::ui::Click(GetDlgItem(page, 1017));
      };
      if (single) {
        CAdminDlg dlg;
        ModalScript script;
        script.Then([&](HWND h) {
          step(h, h);
          zv::ui::Click(GetDlgItem(h, IDCANCEL));
        });
        dlg.DoModal(nullptr, &main_, &collection_);
        EXPECT_EQ(script.Pending(), 0u);
      } else {
        Run(step);
      }
      zvtest::UnregisterSnmpSettingsComponent();
      EXPECT_EQ(shown, c.shown);
      EXPECT_EQ(labelShown, c.shown);
      EXPECT_EQ(enabled, c.shown);
      const auto& calls = zvtest::SnmpComponentCalls();
      if (c.shown && !c.goneBeforeClick) {
        EXPECT_EQ(calls.shown, 1);
        EXPECT_EQ(calls.driverName, std::u16string(pd_->GetFullPrinterName()));
        EXPECT_EQ(calls.language, 0x0409u);
        EXPECT_TRUE(zv::msgbox::Shown().empty());
      } else {
        EXPECT_EQ(calls.shown, 0);
      }
      if (c.goneBeforeClick) {
        ASSERT_EQ(zv::msgbox::Shown().size(), 1u);
        EXPECT_EQ(zv::msgbox::Shown()[0].text, Text(8902));
        EXPECT_EQ(zv::msgbox::Shown()[0].caption, Text(972));
      }
    }
  }
  SetBit(210, 23, false);
}

// A screen too small for the sheet's lower pane (high resolution, at most
// 1280 by 768, a medium resolution below 1920 by 1080, or less than 864
// high on Windows 10) shows the lower-pane switch checked and disabled
// unless it is at least 1080 wide and 1920 high; the switch keeps its own
// value, which OK stores.
TEST_F(AdminOptionsTest, TheLowerPaneSwitchOnSmallScreens) {
  struct Case {
    const char* dpi;
    const char* width;
    const char* height;
    const char* os;
    bool forced;
  } cases[] = {
      {"96", "1920", "1080", "10.0.19045", false},  {"144", "1920", "1080", "10.0.19045", true},
      {"144", "1080", "1920", "10.0.19045", false}, {"96", "1280", "768", "6.1.7601", true},
      {"96", "1280", "800", "6.1.7601", false},     {"120", "1600", "900", "6.1.7601", true},
      {"120", "1920", "1080", "6.1.7601", false},   {"96", "1366", "800", "10.0.19045", true},
      {"96", "1366", "800", "6.1.7601", false},
  };
  const DWORD zero = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dpi) + " dpi " + c.width + "x" + c.height + " on " + c.os);
    ASSERT_TRUE(pd_->SetPrinterRegData("ZvHideLowerPanel", REG_DWORD, &zero, 4));
    zv::settings::ScopedSetting dpi("ScreenDpi", c.dpi), width("DesktopWidth", c.width),
        height("DesktopHeight", c.height), os("OsVersion", c.os);
    bool checked = false, enabled = false;
    Run(
        [&](HWND, HWND page) {
          checked = Checked(page, 1922);
          enabled = Enabled(page, 1922);
        },
        true);
    EXPECT_EQ(checked, c.forced);
    EXPECT_EQ(enabled, !c.forced);
    DWORD stored = 7, cb = 4;
    ASSERT_TRUE(pd_->GetPrinterRegData("ZvHideLowerPanel", &stored, &cb));
    EXPECT_EQ(stored, 0u) << "the switch's own value is stored";
  }
  pd_->DeletePrinterRegData("ZvHideLowerPanel");
}

// On a model with e-mail notification but no front-panel message the
// e-mail group moves up into the place of the hidden address group: by 110
// pixels on a standard screen, 137 on a medium and 172 on a high
// resolution; German texts on a standard screen move the fourth switch
// only 100 pixels and give it 10 more, and narrow the colour page count by
// 110. A model with the front-panel message keeps the group where it is.
TEST_F(AdminOptionsTest, TheEmailGroupTakesTheAddressGroupsPlace) {
  SetBit(214, 18, true);
  SetBit(214, 24, true);
  struct Case {
    const char* name;
    bool frontPanel;
    const char* dpi;
    DWORD lang;
    int groupUp, optionUp, optionTaller, countNarrower;
  } cases[] = {
      {"front-panel", true, "96", 9, 0, 0, 0, 0},
      {"standard", false, "96", 9, 110, 110, 0, 0},
      {"medium", false, "120", 9, 137, 137, 0, 0},
      {"high", false, "144", 9, 172, 172, 0, 0},
      {"german", false, "96", 7, 110, 100, 10, 110},
      {"german-medium", false, "120", 7, 137, 137, 0, 0},
  };
  struct Place {
    RECT address, group, option, count, lowerPane;
  };
  auto measure = [](HWND page) {
    auto rect = [&](int id) {
      RECT r{};
      GetWindowRect(GetDlgItem(page, id), &r);
      MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
      return r;
    };
    return Place{rect(1860), rect(5156), rect(5265), rect(1920), rect(1922)};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zv::settings::ScopedSetting dpi("ScreenDpi", c.dpi);
    // The place in the template, measured with the front-panel message.
    SetBit(190, 25, true);
    Place before{};
    Run([&](HWND, HWND page) { before = measure(page); });
    SetBit(190, 25, c.frontPanel);
    setup_->bUserSetChange = c.lang != 9 ? 1 : 0;
    setup_->dwUserLangID = c.lang;
    Place after{};
    bool addressShown = true, groupShown = false;
    std::vector<std::string> faults;
    Run([&](HWND h, HWND page) {
      after = measure(page);
      addressShown = IsWindowVisible(GetDlgItem(page, 1860)) != FALSE;
      groupShown = IsWindowVisible(GetDlgItem(page, 5156)) != FALSE;
      // The stand-in has no German texts: those pages are judged by their
      // layout alone.
      if (c.lang == 9) Snapshot(h, std::string("admin-options-email-") + c.name);
      faults = zv::ui::LayoutFaults(h);
    });
    setup_->bUserSetChange = 0;
    EXPECT_FALSE(addressShown);
    EXPECT_TRUE(groupShown);
    EXPECT_TRUE(faults.empty()) << faults.front();
    EXPECT_EQ(before.group.top - after.group.top, c.groupUp);
    EXPECT_EQ(before.option.top - after.option.top, c.optionUp);
    EXPECT_EQ((after.option.bottom - after.option.top) - (before.option.bottom - before.option.top), c.optionTaller);
    EXPECT_EQ((before.count.right - before.count.left) - (after.count.right - after.count.left), c.countNarrower);
    // Moved, the group lies in the address group's place (the front-panel
    // message above it is hidden on such a model), below the last switch
    // shown above it.
    if (c.groupUp) {
      EXPECT_GT(after.group.top, after.lowerPane.bottom);
      EXPECT_LT(after.group.top, (before.address.top + before.address.bottom) / 2);
    }
  }
  SetBit(190, 25, false);
  SetBit(214, 18, false);
  SetBit(214, 24, false);
}

}  // namespace
