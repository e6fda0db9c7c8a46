// How `zvhost properties` ends: OK says what it saved and ends with 0,
// Cancel (the sheet's button, Esc, an actions file's cancel or its end)
// saves nothing, says so and ends with 3; a picture run without actions is
// closed by the command itself (0). The sheets' titles name the printer and
// the sheet's kind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "host_run.h"
#include "headless_state_folder.h"
#include "platform/hooks.h"
#include "platform/prsht.h"
#include "platform/strings.h"
#include "platform/threads.h"
#include "platform/winuser.h"
#include "spooler_defaults.h"

using hosttest::Host;
using hosttest::Result;

namespace {

const char kPrinter[] = "Morvade Demo Printer";

// The titles of the property sheets this thread closes, as they are when
// each sheet goes.
class SheetTitles {
 public:
  SheetTitles() {
    s_titles = &titles_;
    hook_ = SetWindowsHookExW(WH_CBT, &Hook, nullptr, GetCurrentThreadId());
  }
  ~SheetTitles() {
    if (hook_) UnhookWindowsHookEx(hook_);
    s_titles = nullptr;
  }
  bool Hooked() const { return hook_ != nullptr; }
  std::vector<std::string> Take() { return std::move(titles_); }

 private:
  static LRESULT Hook(int code, WPARAM w, LPARAM l) {
    const HWND h = reinterpret_cast<HWND>(w);
    if (code == HCBT_DESTROYWND && s_titles && !(GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD) &&
        PropSheet_GetTabControl(h) != nullptr) {
      WCHAR text[300] = {};
      GetWindowTextW(h, text, 300);
      s_titles->push_back(zv::Utf16ToUtf8(text));
    }
    return CallNextHookEx(nullptr, code, w, l);
  }
  static inline std::vector<std::string>* s_titles = nullptr;
  std::vector<std::string> titles_;
  HHOOK hook_ = nullptr;
};

class ZvHostPropertiesOutcome : public zvtest::HeadlessStateFolder {
 protected:
  std::string Actions(const std::string& name, const std::string& text) {
    const std::filesystem::path file = folder_ / ("actions-" + name + ".txt");
    std::ofstream(file) << text;
    return file.string();
  }
};

TEST_F(ZvHostPropertiesOutcome, OkAndCancelAreToldApartInTheOutputAndTheExitStatus) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::string documentTitle = std::string(kPrinter) + " Printing Preferences";
  const std::string deviceTitle = std::string(kPrinter) + " Properties";
  const std::string docSaved = "The printing preferences of \"Morvade Demo Printer\" are saved as its default.\n";
  const std::string docCancelled =
      "The printing preferences of \"Morvade Demo Printer\" were cancelled: nothing was saved.\n";
  const std::string devSaved = "The device settings of \"Morvade Demo Printer\" are saved in its setup record.\n";
  const std::string devCancelled =
      "The device settings of \"Morvade Demo Printer\" were cancelled: nothing was saved.\n";
  const std::string closed = "The sheet was closed after its pictures: nothing was saved.\n";
  struct Case {
    const char* what;
    bool document;
    const char* actions;  // null: a picture run without actions
    int code;
    const std::string& said;
    bool savesDefault;
  };
  // Copies 3 typed on the Basic page before each ending; the device sheet's
  // actions end it at once.
  const Case cases[] = {
      {"document OK", true, "type 1508 3\nok\n", zvhost::kExitOk, docSaved, true},
      {"document Cancel", true, "type 1508 3\ncancel\n", zvhost::kExitCancelled, docCancelled, false},
      {"document Esc", true, "type 1508 3\nkey ESCAPE\n", zvhost::kExitCancelled, docCancelled, false},
      {"document file ends", true, "type 1508 3\n", zvhost::kExitCancelled, docCancelled, false},
      {"document pictures", true, nullptr, zvhost::kExitOk, closed, false},
      {"device OK", false, "ok\n", zvhost::kExitOk, devSaved, false},
      {"device Cancel", false, "cancel\n", zvhost::kExitCancelled, devCancelled, false},
      {"device pictures", false, nullptr, zvhost::kExitOk, closed, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<BYTE> before = hosttest::SpoolerDefaultDevMode(kPrinter);
    ASSERT_FALSE(before.empty());
    std::vector<std::string> args = {"properties", kPrinter};
    if (c.document) args.insert(args.end(), {"--document", "--tab", "Basic"});
    else args.insert(args.end(), {"--tab", "Device"});
    args.insert(args.end(), {"--png", (folder_ / ("pictures-" + std::to_string(n))).string()});
    if (c.actions) args.insert(args.end(), {"--actions", Actions(std::to_string(n), c.actions)});
    ++n;
    SheetTitles titles;
    ASSERT_TRUE(titles.Hooked());
    const Result r = Host(args);
    EXPECT_EQ(r.code, c.code) << r.out << r.err;
    EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out << r.err;
    // One ending only.
    for (const std::string* other : {&docSaved, &docCancelled, &devSaved, &devCancelled, &closed}) {
      if (*other != c.said) {
        EXPECT_EQ(r.out.find(*other), std::string::npos) << r.out;
      }
    }
    EXPECT_EQ(titles.Take(), std::vector<std::string>{c.document ? documentTitle : deviceTitle});
    const std::vector<BYTE> after = hosttest::SpoolerDefaultDevMode(kPrinter);
    if (c.savesDefault) {
      EXPECT_NE(Host({"settings", kPrinter, "get", "copies"}).out.find("copies = 3"), std::string::npos);
      // Back to one copy for the next case.
      ASSERT_EQ(Host({"settings", kPrinter, "set", "copies", "1", "save"}).code, 0);
    } else {
      EXPECT_TRUE(after == before) << "the default DEVMODE changed";
    }
  }
}

// A universal-driver printer added --unbound is bound to no device: both of
// its sheets open the printer selection first, which headless (no action
// answers it) is pictured on its opening page and cancelled, so no sheet
// follows (exit 1). Once bound ("UniversalDriverOFF" 2, configured once) its
// sheets open at once, as the demo printers' do.
// A file that ends while a dialog is still open over the sheet cancels the
// dialog and then the sheet (the run used to wait for the dialog forever):
// a dialog the command opened, and one the actions opened.
TEST_F(ZvHostPropertiesOutcome, ActionsThatEndWithADialogOpenCancelItAndTheSheet) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const struct {
    const char* dialog;  // --dialog, or null
    const char* actions;
  } cases[] = {
      {"gutter", "print 1876\n"},
      {nullptr, "click 1693\n"},  // the Layout page's gutter button
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.actions);
    std::vector<std::string> args = {"properties", kPrinter, "--document", "--tab", "Layout", "--actions",
                                     Actions("open-dialog", c.actions)};
    if (c.dialog) {
      args.push_back("--dialog");
      args.push_back(c.dialog);
    }
    const Result r = Host(args);
    EXPECT_EQ(r.code, 3) << r.out << r.err;
    EXPECT_NE(r.out.find("were cancelled: nothing was saved."), std::string::npos) << r.out;
  }
}

TEST_F(ZvHostPropertiesOutcome, AnUnboundPrinterOpensTheSelectionAndNoSheetUntilItIsBound) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const char kUnbound[] = "Morvade Select Test";
  Result r = Host({"add-printer", kUnbound, "--unbound"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  int n = 0;
  for (const bool document : {false, true}) {
    SCOPED_TRACE(document ? "printing preferences" : "device settings");
    const std::filesystem::path dir = folder_ / ("selection-" + std::to_string(n++));
    std::vector<std::string> args = {"properties", kUnbound, "--png", dir.string()};
    if (document) args.push_back("--document");
    SheetTitles titles;
    r = Host(args);
    EXPECT_EQ(r.code, zvhost::kExitFailed) << r.out << r.err;
    EXPECT_NE(r.out.find("printer selection of \"Morvade Select Test\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("no sheet was shown"), std::string::npos) << r.out;
    EXPECT_TRUE(titles.Take().empty());
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"select-01-Search.png"});
  }
  ASSERT_EQ(Host({"set-data", kUnbound, "UniversalDeviceConfigOnce", "--dword", "1"}).code, 0);
  ASSERT_EQ(Host({"set-data", kUnbound, "UniversalDriverOFF", "--dword", "2"}).code, 0);
  SheetTitles titles;
  r = Host({"properties", kUnbound, "--png", (folder_ / "bound").string()});
  EXPECT_EQ(r.code, zvhost::kExitOk) << r.out << r.err;
  EXPECT_NE(r.out.find("The sheet was closed after its pictures"), std::string::npos) << r.out;
  EXPECT_EQ(titles.Take(), std::vector<std::string>{std::string(kUnbound) + " Properties"});
}

// With an administrator password set, the Device page's Administrator button
// first asks for it: the confirmation opens on the click, a wrong password
// gives the warning box (the actions need one more ok for it) and keeps the
// administrator settings closed, the right one and Cancel give no box.
TEST_F(ZvHostPropertiesOutcome, TheAdministratorButtonAsksForTheAdministratorPassword) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  ASSERT_EQ(Host({"settings", kPrinter, "set", "admin-lock", "-", "save"}, "adm1n42\n").code, 0);
  struct Case {
    const char* what;
    const char* actions;
  };
  const Case cases[] = {
      // Typed into the confirmation; OK; OK on the warning box; the page's
      // button is there again.
      {"wrong password", "click 1417\ntype 1061 wrong42\nok\nok\nprint 1417\nok\n"},
      // The right password opens the administrator settings; Cancel closes them.
      {"right password", "click 1417\ntype 1061 adm1n42\nok\ncancel\nprint 1417\nok\n"},
      {"cancelled", "click 1417\ntype 1061 adm1n42\ncancel\nprint 1417\nok\n"},
  };
  int n = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = Host({"properties", kPrinter, "--tab", "Device", "--actions", Actions(std::to_string(n++), c.actions)});
    EXPECT_EQ(r.code, zvhost::kExitOk) << r.out << r.err;
    EXPECT_NE(r.out.find("1417 text=&Administrator..."), std::string::npos) << r.out << r.err;
  }
}

}  // namespace
