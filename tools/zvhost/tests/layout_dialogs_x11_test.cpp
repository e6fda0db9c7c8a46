// `zvhost properties "Morvade Demo Printer" --document --tab Layout --dialog
// NAME` on a virtual X server without actions, as a person uses it: the
// dialog comes up in an X window of its own over the sheet, xdotool types
// into it and clicks its OK or presses Escape, then clicks the sheet's OK.
// The dialog's OK makes its values the printer's default settings; Escape
// leaves them as they were although the sheet is then closed with OK.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "framework/settings/driver_control.h"
#include "host_run.h"
#include "host_x11.h"
#include "platform/prsht.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/ui_present.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "spooler_defaults.h"

namespace {

using hosttest::Host;
using hosttest::Result;
using hostx::CentreOf;
using hostx::ClickAt;
using hostx::FindXWindowHolding;
using hostx::FocusOfThreadOf;
using hostx::HostOnThread;
using hostx::WaitFor;
using hostx::Xdo;

const char kPrinter[] = "Morvade Demo Printer";
constexpr int kLayoutNupBox = 1338;  // the Layout page's pages-per-sheet box

// The booklet word's imposition (bits 14-15).
int ImpositionOf(WORD w) { return (w >> 14) & 3; }

std::string Get(const std::string& setting) { return Host({"settings", kPrinter, "get", setting}).out; }

// A top-level X window holding the control that is not the sheet: the dialog.
HWND FindDialogHolding(INT nCtrlId) {
  HWND h = FindXWindowHolding(nCtrlId);
  return h && !PropSheet_GetTabControl(h) && GetWindow(h, GW_OWNER) ? h : nullptr;
}

// Replaces an edit's text as a person does: a click into it, the old text
// deleted from its end, the new typed.
void TypeInto(HWND edit, const std::string& text) {
  ASSERT_NE(edit, nullptr);
  ASSERT_TRUE(ClickAt(CentreOf(edit)));
  ASSERT_TRUE(WaitFor([&] { return FocusOfThreadOf(edit) == edit; })) << "the edit takes the focus";
  ASSERT_TRUE(Xdo({"key", "End"}));
  const size_t old = zv::ui::Text(edit).size();
  for (size_t i = 0; i < old; ++i) ASSERT_TRUE(Xdo({"key", "BackSpace"}));
  ASSERT_TRUE(Xdo({"type", "--delay", "1", text}));
  EXPECT_TRUE(WaitFor([&] { return zv::Utf16ToUtf8(zv::ui::Text(edit)) == text; }))
      << "typed: " << zv::Utf16ToUtf8(zv::ui::Text(edit));
}

void ClickControl(HWND dialog, INT nCtrlId) {
  HWND h = GetDlgItem(dialog, nCtrlId);
  if (!h) h = zv::ui::FindById(dialog, nCtrlId);
  ASSERT_NE(h, nullptr) << nCtrlId;
  ASSERT_TRUE(ClickAt(CentreOf(h)));
}

class ZvHostLayoutDialogsOnX : public hostx::PropertiesOnX {};

TEST_F(ZvHostLayoutDialogsOnX, EachDialogShowsInItsOwnWindowOkStoresEscapeKeeps) {
  struct Case {
    const char* dialog;
    std::vector<std::vector<std::string>> settings;  // set before the sheet opens
    INT control;                                     // a control of the dialog
    std::function<void(HWND)> act;                   // what the person does before OK or Escape
    std::function<void(bool)> expect;                // the stored outcome, after OK (true) or Escape
  };
  const Case cases[] = {
      {"custom-paper",
       {{"units", "2"}},
       1061,
       [](HWND d) {
         ClickControl(d, 1016);  // New
         TypeInto(zv::ui::FindById(d, 1061), "250");
         TypeInto(zv::ui::FindById(d, 1509), "180");
         ClickControl(d, 1341);  // Save
       },
       [](bool ok) {
         EXPECT_EQ(Get("custom-sizes"), ok ? "custom-sizes = 1\n\"Custom_01\" 1800 x 2500 0.1mm *\n"
                                           : "custom-sizes = 0\n");
         if (ok) {
           EXPECT_EQ(Get("paper"), "paper = 541\n");
         } else {
           EXPECT_NE(Get("paper"), "paper = 541\n");
         }
       }},
      {"gutter",
       {{"units", "2"}, {"duplex", "1"}, {"gutter", "0,0,1"}},
       1876,
       [](HWND d) { TypeInto(zv::ui::FindById(d, 1876), "10"); },
       [](bool ok) {
         EXPECT_EQ(Get("gutter"), ok ? "gutter = 0.1969,0.0000,1\n" : "gutter = 0.0000,0.0000,1\n");
       }},
      {"booklet",
       {{"booklet", "1"}},
       5247,
       [](HWND d) {
         ClickControl(d, 5247);  // imposition 1
         EXPECT_TRUE(WaitFor([&] { return IsDlgButtonChecked(d, 5247) == BST_CHECKED; })) << zv::ui::Dump(d);
       },
       [](bool ok) {
         EXPECT_EQ(Get("booklet"), "booklet = 1\n");
         const std::optional<PDMAIN> main = hosttest::SpoolerDefaultMain(kPrinter);
         ASSERT_TRUE(main);
         EXPECT_EQ(ImpositionOf(main->Booklet.wFlags) == 1, ok) << main->Booklet.wFlags;
       }},
  };
  for (const Case& c : cases) {
    for (const bool ok : {true, false}) {
      SCOPED_TRACE(std::string(c.dialog) + (ok ? " OK" : " Escape"));
      const std::filesystem::path state = folder_ / (std::string(c.dialog) + (ok ? "-ok" : "-escape"));
      std::filesystem::create_directories(state);
      Use(state);
      ASSERT_EQ(Host({"demo"}).code, 0);
      for (const std::vector<std::string>& s : c.settings) {
        const Result r = Host({"settings", kPrinter, "set", s[0], s[1], "save"});
        ASSERT_EQ(r.code, 0) << r.err;
      }
      if (std::string(c.dialog) == "booklet") {
        // The imposition stored to begin with is not the one the person picks.
        const std::optional<PDMAIN> main = hosttest::SpoolerDefaultMain(kPrinter);
        ASSERT_TRUE(main);
        ASSERT_NE(ImpositionOf(main->Booklet.wFlags), 1);
      }

      HostOnThread command({"properties", kPrinter, "--document", "--tab", "Layout", "--dialog", c.dialog});
      std::atomic<bool>& ended = command.ended;
      const Result& result = command.result;
      HWND dialog = nullptr;
      ASSERT_TRUE(WaitFor([&] {
        if (ended) return true;
        dialog = FindDialogHolding(c.control);
        return dialog && IsWindowVisible(dialog);
      })) << "the dialog never showed";
      ASSERT_FALSE(ended) << result.out << result.err;

      // Its own X window, over the sheet's.
      HWND sheet = GetWindow(dialog, GW_OWNER);
      while (sheet && !PropSheet_GetTabControl(sheet)) sheet = GetWindow(sheet, GW_OWNER);
      ASSERT_NE(sheet, nullptr) << "the dialog is owned by the sheet";
      ASSERT_NE(zv::ui::X11WindowOf(dialog), 0u);
      EXPECT_NE(zv::ui::X11WindowOf(dialog), zv::ui::X11WindowOf(sheet));
      const RECT d = zv::ui::WindowRect(dialog), s = zv::ui::WindowRect(sheet);
      EXPECT_TRUE(d.left < s.right && s.left < d.right && d.top < s.bottom && s.top < d.bottom) << "over the sheet";
      EXPECT_FALSE(IsWindowEnabled(sheet)) << "the dialog is modal";

      c.act(dialog);
      if (HasFatalFailure()) return;
      if (ok) {
        ClickControl(dialog, IDOK);
      } else {
        ASSERT_TRUE(Xdo({"key", "Escape"}));
      }
      ASSERT_TRUE(WaitFor([&] { return ended || !IsWindow(dialog); })) << "the dialog did not end";
      ASSERT_FALSE(ended) << "the sheet stays after its dialog: " << result.out << result.err;

      // The Layout page again, then the sheet's OK.
      HWND layout = nullptr;
      ASSERT_TRUE(WaitFor([&] {
        layout = FindXWindowHolding(kLayoutNupBox);
        HWND page = layout ? PropSheet_GetCurrentPageHwnd(layout) : nullptr;
        HWND box = page ? zv::ui::FindById(page, kLayoutNupBox) : nullptr;
        return box && IsWindowVisible(box) && IsWindowEnabled(layout);
      })) << "the sheet did not show the Layout page again";
      ClickControl(layout, IDOK);
      ASSERT_TRUE(WaitFor([&] { return ended.load(); })) << "OK did not end the sheet";
      EXPECT_EQ(result.code, 0) << result.out << result.err;
      EXPECT_NE(result.out.find("are shown on"), std::string::npos) << result.out;
      EXPECT_NE(result.out.find("are saved as its default"), std::string::npos) << result.out;
      c.expect(ok);
    }
  }
}

// A dialog the page does not offer is refused in the X window as headless:
// the sheet closes by itself, the exit and the message name the reason.
TEST_F(ZvHostLayoutDialogsOnX, ADialogThePageDoesNotOfferClosesTheSheetWithTheReason) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  struct Case {
    const char* dialog;
    const char* reason;
  };
  const Case cases[] = {
      {"poster", "the poster settings button (1339) of the Layout page is disabled with the page's settings."},
      {"booklet", "the booklet settings button (1016) of the Layout page is disabled with the page's settings."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    HostOnThread command({"properties", kPrinter, "--document", "--tab", "Layout", "--dialog", c.dialog});
    ASSERT_TRUE(WaitFor([&] { return command.ended.load(); })) << "the sheet stayed";
    EXPECT_EQ(command.result.code, 1) << command.result.out;
    EXPECT_NE(command.result.err.find(c.reason), std::string::npos) << command.result.err;
    EXPECT_EQ(command.result.out.find("saved as its default"), std::string::npos) << command.result.out;
  }
}

}  // namespace
