// Each dialog opens on the stored value it edits: a value saved through
// `zvhost settings`, then the dialog opened headless and its controls read.
// The gutter dialog shows its widths in inches (the stored width and the
// smallest gutter of 0.20 inch) and its switch; the PCL XL settings dialog
// shows the setup record's blank-page bit, which the settings interface's
// skip-blank-pages mode 2 sets and its modes 0 and 1 clear, and which the
// pdl-options setting reads and sets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host_run.h"
#include "headless_state_folder.h"
#include "platform/hooks.h"
#include "platform/threads.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"

using hosttest::Host;
using hosttest::Result;

namespace {

class ZvHostDialogValues : public zvtest::HeadlessStateFolder {
 protected:
  void SetUp() override {
    HeadlessStateFolder::SetUp();
    ASSERT_EQ(Host({"demo"}).code, 0);
  }
  void Save(const std::string& printer, const std::string& setting, const std::string& value) {
    const Result r = Host({"settings", printer, "set", setting, value, "save"});
    ASSERT_EQ(r.code, 0) << setting << " " << value << ": " << r.err;
  }
};

TEST_F(ZvHostDialogValues, TheGutterDialogShowsTheStoredGutter) {
  const std::string printer = "Morvade Demo Printer";
  const std::filesystem::path actions = folder_ / "gutter.txt";
  std::ofstream(actions) << "print 1876\nprint 1509\nprint 1825\ncancel\ncancel\n";
  const struct {
    const char* stored;
    const char* first;
    const char* second;
    int on;
  } cases[] = {
      {"0.25,0,1", "0.45", "0.20", 1},
      {"0,0.1,0", "0.20", "0.30", 0},
      {"0,0,1", "0.20", "0.20", 1},
      {"0.8031,0.8031,1", "1.00", "1.00", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    Save(printer, "gutter", c.stored);
    const Result r = Host({"properties", printer, "--document", "--tab", "Layout", "--dialog", "gutter", "--actions",
                           actions.string()});
    ASSERT_EQ(r.code, 3) << r.err;  // the actions' cancel
    EXPECT_NE(r.out.find("1876 text=" + std::string(c.first) + " "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1509 text=" + std::string(c.second) + " "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1825 text=&Use gutters check=" + std::to_string(c.on)), std::string::npos) << r.out;
  }
}

// The check box of the PCL XL settings dialog as the dialog goes (the
// command cancels it once its picture is written).
int g_skipBlankChecked = -1;
HHOOK g_hook = nullptr;
LRESULT ReadOnDestroy(int code, WPARAM w, LPARAM l) {
  constexpr int kSkipBlankPages = 1001, kSmartDuplex = 1529;
  HWND h = reinterpret_cast<HWND>(w);
  if (code == HCBT_DESTROYWND && GetDlgItem(h, kSkipBlankPages) && GetDlgItem(h, kSmartDuplex))
    g_skipBlankChecked = IsDlgButtonChecked(h, kSkipBlankPages) == BST_CHECKED ? 1 : 0;
  return CallNextHookEx(g_hook, code, w, l);
}

TEST_F(ZvHostDialogValues, ThePclXlSettingsDialogShowsTheStoredBlankPageChoice) {
  const std::string printer = "Morvade PCL XL Printer";
  const std::filesystem::path picture = folder_ / "pdl.png";
  const struct {
    const char* mode;  // skip-blank-pages saved first; empty: the demo's own setup
    int checked;
  } cases[] = {{"", 1}, {"1", 0}, {"2", 1}, {"0", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    if (*c.mode) Save(printer, "skip-blank-pages", c.mode);
    g_skipBlankChecked = -1;
    g_hook = SetWindowsHookExW(WH_CBT, &ReadOnDestroy, nullptr, GetCurrentThreadId());
    ASSERT_NE(g_hook, nullptr);
    const Result r = Host({"pdl-settings", printer, "--headless", "--png", picture.string()});
    UnhookWindowsHookEx(g_hook);
    g_hook = nullptr;
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(g_skipBlankChecked, c.checked);
  }
}

// What the dialog shows, `zvhost settings` shows too: the dialog's switch is
// the first of pdl-options on the PCL XL printer and the third on the
// PostScript one, whichever way it was set; skip-blank-pages names the
// method the settings switched on, which its mode 2 ticks in the dialog.
TEST_F(ZvHostDialogValues, ThePdlOptionsSettingReadsTheDialogsSwitch) {
  const struct {
    const char* printer;
    std::vector<std::string> set;  // name, value pairs saved first
    int checked;
    const char* options;
  } cases[] = {
      {"Morvade PCL XL Printer", {}, 1, "pdl-options = 1,0,0\n"},
      {"Morvade PCL XL Printer", {"pdl-options", "0,0,0"}, 0, "pdl-options = 0,0,0\n"},
      {"Morvade PCL XL Printer", {"pdl-options", "1,0,1"}, 1, "pdl-options = 1,0,1\n"},
      {"Morvade PCL XL Printer", {"skip-blank-pages", "1"}, 0, "pdl-options = 0,0,1\n"},
      {"Morvade PCL XL Printer", {"skip-blank-pages", "2"}, 1, "pdl-options = 1,0,1\n"},
      {"Morvade PCL XL Printer", {"skip-blank-pages", "0"}, 0, "pdl-options = 0,0,1\n"},
      {"Morvade Demo Printer", {"pdl-options", "0,0,1"}, 1, "pdl-options = 0,0,1\n"},
      {"Morvade Demo Printer", {"pdl-options", "0,0,0"}, 0, "pdl-options = 0,0,0\n"},
  };
  const std::filesystem::path picture = folder_ / "pdl.png";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.printer) + (c.set.empty() ? "" : " " + c.set[0] + " " + c.set[1]));
    if (!c.set.empty()) Save(c.printer, c.set[0], c.set[1]);
    EXPECT_EQ(Host({"settings", c.printer, "get", "pdl-options"}).out, c.options);
    g_skipBlankChecked = -1;
    g_hook = SetWindowsHookExW(WH_CBT, &ReadOnDestroy, nullptr, GetCurrentThreadId());
    ASSERT_NE(g_hook, nullptr);
    const Result r = Host({"pdl-settings", c.printer, "--headless", "--png", picture.string()});
    UnhookWindowsHookEx(g_hook);
    g_hook = nullptr;
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(g_skipBlankChecked, c.checked);
  }
  // Only the PDL settings dialog's languages have the switches; a wrong
  // value is refused before anything is saved.
  EXPECT_NE(Host({"settings", "Morvade PCL5e Printer", "get", "pdl-options"}).err.find("error 127"), std::string::npos);
  const Result refused = Host({"settings", "Morvade PCL XL Printer", "set", "pdl-options", "1,2,0", "save"});
  EXPECT_EQ(refused.code, 1) << refused.err;
  EXPECT_NE(refused.err.find("is not A,B,C"), std::string::npos) << refused.err;
  EXPECT_EQ(Host({"settings", "Morvade PCL XL Printer", "get", "pdl-options"}).out, "pdl-options = 0,0,1\n");
}

}  // namespace
