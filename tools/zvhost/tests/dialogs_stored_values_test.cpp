// Each dialog opens on the stored value it edits: a value saved through
// `zvhost settings`, then the dialog opened headless and its controls read.
// The gutter dialog shows its widths in inches (the stored width and the
// smallest gutter of 0.20 inch) and its switch; the PCL XL settings dialog
// shows the setup record's blank-page bit, which the settings interface's
// skip-blank-pages mode 2 sets and its modes 0 and 1 clear, and which the
// pdl-options setting reads and sets. The booklet, poster and custom paper
// dialogs edit values the settings command does not name (the booklet
// word's finishing bits, the poster block, the stored custom sizes): each
// is chosen in the dialog and saved with OK on the dialog and the sheet,
// and the dialog opened again in another run shows it.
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
  // The document sheet on a page with these actions (and the dialog the
  // option opens first, when one is given).
  Result Sheet(const std::string& tab, const std::string& dialog, const std::string& actions) {
    const std::filesystem::path file = folder_ / "actions.txt";
    std::ofstream(file) << actions;
    std::vector<std::string> args{"properties", kDemo, "--document", "--tab", tab};
    if (!dialog.empty()) args.insert(args.end(), {"--dialog", dialog});
    args.insert(args.end(), {"--actions", file.string()});
    return Host(args);
  }
  static constexpr char kDemo[] = "Morvade Demo Printer";
};

// Each row's line of the printed controls is in the output.
void ExpectShown(const Result& r, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) EXPECT_NE(r.out.find(line + "\n"), std::string::npos) << line << "\n" << r.out;
}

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

// The booklet dialog's sheets per set (1517) and imposition choice (5247
// "Right to left" for choice 1, 5248 "Left to right" for 0), with no
// finishing (1011), as OK stored them.
TEST_F(ZvHostDialogValues, TheBookletDialogShowsTheStoredFinishingChoices) {
  Save(kDemo, "booklet", "1");
  const struct {
    int entry;  // of the sheets-per-set list
    const char* sheets;
    const char* impositionClicked;
    int rightToLeft, leftToRight;  // the radios' checks shown
  } cases[] = {{2, "2", "5248", 0, 1}, {0, "All sheets", "5247", 1, 0}, {4, "4", "5248", 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sheets);
    const Result chosen = Sheet("Layout", "booklet",
                                "click 1011\nselect 1517 " + std::to_string(c.entry) + "\nclick " +
                                    c.impositionClicked + "\nok\nok\n");
    ASSERT_EQ(chosen.code, 0) << chosen.err;
    const Result r = Sheet("Layout", "booklet", "print 1011\nprint 1517\nprint 5247\nprint 5248\ncancel\ncancel\n");
    ASSERT_EQ(r.code, 3) << r.err;
    ExpectShown(r, {"1011 text=&No finishing check=1 enabled=1", "1517 text=" + std::string(c.sheets) + " check=0 enabled=1",
                    "5247 text=&Right to left check=" + std::to_string(c.rightToLeft) + " enabled=1",
                    "5248 text=&Left to right check=" + std::to_string(c.leftToRight) + " enabled=1"});
  }
}

// The poster dialog's overlap (1825, 1508) and crop marks (1826) as OK
// stored them in the poster block; the overlap in millimetres (the
// settings' unit 2), its field disabled while the overlap is off.
TEST_F(ZvHostDialogValues, ThePosterDialogShowsTheStoredPosterBlock) {
  Save(kDemo, "units", "2");
  // The poster is chosen on the Layout page, which enables the button.
  const Result on = Sheet("Layout", "", "check 21507 1\nok\n");
  ASSERT_EQ(on.code, 0) << on.err;
  const struct {
    const char* actions;  // in the dialog before its OK
    int overlap;
    const char* amount;
    int crop;
  } cases[] = {
      {"check 1825 1\ntype 1508 12.5\ncheck 1826 1\n", 1, "12.5", 1},
      {"check 1825 0\ncheck 1826 0\n", 0, "12.5", 0},
      {"check 1825 1\ntype 1508 3\n", 1, "3.0", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.actions);
    const Result chosen = Sheet("Layout", "poster", std::string(c.actions) + "ok\nok\n");
    ASSERT_EQ(chosen.code, 0) << chosen.err;
    const Result r = Sheet("Layout", "poster", "print 1825\nprint 1508\nprint 1826\ncancel\ncancel\n");
    ASSERT_EQ(r.code, 3) << r.err;
    ExpectShown(r, {"1825 text=&Overlap check=" + std::to_string(c.overlap) + " enabled=1",
                    "1508 text=" + std::string(c.amount) + " check=0 enabled=" + std::to_string(c.overlap),
                    "1826 text=&Crop marks check=" + std::to_string(c.crop) + " enabled=1"});
  }
}

// The custom paper dialog opens on the stored custom size the document
// uses: its name (1508), length (1061) and width (1509) in millimetres and
// its label (1528); after Delete and OK, on the entry before it.
TEST_F(ZvHostDialogValues, TheCustomPaperDialogShowsTheStoredCustomSize) {
  Save(kDemo, "units", "2");
  const Result made = Sheet("Layout", "custom-paper",
                            "click 1016\ntype 1061 250\ntype 1509 180\nclick 1341\n"
                            "click 1016\ntype 1061 200\ntype 1509 150\nclick 1341\nok\nok\n");
  ASSERT_EQ(made.code, 0) << made.err;
  ASSERT_EQ(Host({"settings", kDemo, "get", "custom-sizes"}).out,
            "custom-sizes = 2\n\"Custom_01\" 1800 x 2500 0.1mm\n\"Custom_02\" 1500 x 2000 0.1mm *\n");
  const std::string read = "print 1508\nprint 1061\nprint 1509\nprint 1528\ncancel\ncancel\n";
  Result r = Sheet("Layout", "custom-paper", read);
  ASSERT_EQ(r.code, 3) << r.err;
  ExpectShown(r, {"1508 text=Custom_02 check=0 enabled=1", "1061 text=200.0 check=0 enabled=1",
                  "1509 text=150.0 check=0 enabled=1"});
  EXPECT_NE(r.out.find("1528 text=150.0 x 200.0 "), std::string::npos) << r.out;
  const Result deleted = Sheet("Layout", "custom-paper", "click 1339\nok\nok\n");
  ASSERT_EQ(deleted.code, 0) << deleted.err;
  r = Sheet("Layout", "custom-paper", read);
  ASSERT_EQ(r.code, 3) << r.err;
  ExpectShown(r, {"1508 text=Custom_01 check=0 enabled=1", "1061 text=250.0 check=0 enabled=1",
                  "1509 text=180.0 check=0 enabled=1"});
  EXPECT_NE(r.out.find("1528 text=180.0 x 250.0 "), std::string::npos) << r.out;
}

}  // namespace
