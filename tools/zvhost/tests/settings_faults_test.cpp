// Faults a user meets through the host: saves that must not report success
// without storing, saves of two processes that must both stay, installs cut
// short, refused values and printer names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "host_run.h"
#include "host_process.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/errors.h"
#include "platform/state.h"
#include "platform/strings.h"

namespace {

using hosttest::Outcome;
using hosttest::Process;
using hosttest::RunProgram;

using hosttest::Host;
using hosttest::Result;

// The value of one setting as `zvhost settings <printer> get <setting>` shows it.
long SettingOf(const std::string& printer, const std::string& setting) {
  Result r = Host({"settings", printer, "get", setting});
  const size_t eq = r.out.find(" = ");
  if (r.code != 0 || eq == std::string::npos) return -1;
  return std::stol(r.out.substr(eq + 3));
}

std::string Joined(const std::vector<std::string>& args) {
  std::string s;
  for (const std::string& a : args) s += a + " ";
  return s;
}

class HostFaults : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Result r = Host({"demo"});
    ASSERT_EQ(r.code, 0) << r.err;
  }
  // A new printer with the demo printer's driver, fully installed.
  static std::string NewPrinter(const std::string& tag) {
    const std::string name = "Faults " + tag;
    Result r = Host({"add-printer", name, "--port", "FILE:"});
    EXPECT_EQ(r.code, 0) << r.err;
    return name;
  }
};

// ---- Saves that cannot write --------------------------------------------------------

TEST_F(HostFaults, ASaveThatCannotWriteFailsAndSaysWhy) {
  struct Case {
    DWORD fault;
    std::vector<std::string> actions;
    int code;
    const char* text;  // in the message of a failure
    long copies;       // stored afterwards
    long nup;
  };
  const Case cases[] = {
      {ERROR_DISK_FULL, {"set", "copies", "9", "save"}, 1, "The disk is full.", 1, 1},
      {ERROR_ACCESS_DENIED, {"set", "copies", "9", "save"}, 1, "Access denied.", 1, 1},
      {ERROR_DISK_FULL, {"set", "nup", "4", "set", "copies", "2", "save"}, 1, "The disk is full.", 1, 1},
      // Nothing to write: the stored values are already what was set.
      {ERROR_DISK_FULL, {"set", "copies", "1", "save"}, 0, nullptr, 1, 1},
      {ERROR_ACCESS_DENIED, {"save"}, 0, nullptr, 1, 1},
  };
  const std::string printer = NewPrinter("cannot write");
  for (const Case& c : cases) {
    std::vector<std::string> args{"settings", printer};
    args.insert(args.end(), c.actions.begin(), c.actions.end());
    SCOPED_TRACE(Joined(args) + " with fault " + std::to_string(c.fault));
    zv::state::SetStoreWriteFaultForTests(c.fault);
    Result r = Host(args);
    zv::state::SetStoreWriteFaultForTests(0);
    EXPECT_EQ(r.code, c.code) << r.out << r.err;
    if (c.text) {
      EXPECT_EQ(r.out.find("Saved the settings"), std::string::npos) << r.out;
      EXPECT_NE(r.err.find("cannot save the settings of \"" + printer + "\" as its defaults; nothing was saved (error 7,"),
                std::string::npos)
          << r.err;
      EXPECT_NE(r.err.find(c.text), std::string::npos) << r.err;
    }
    EXPECT_EQ(SettingOf(printer, "copies"), c.copies);
    EXPECT_EQ(SettingOf(printer, "nup"), c.nup);
  }
  // The same save goes through once the store can be written.
  Result r = Host({"settings", printer, "set", "copies", "9", "save"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(SettingOf(printer, "copies"), 9);

  // An install that cannot write says so with the disk-full text.
  zv::state::SetStoreWriteFaultForTests(ERROR_DISK_FULL);
  r = Host({"add-printer", "Faults full disk"});
  zv::state::SetStoreWriteFaultForTests(0);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("The disk is full."), std::string::npos) << r.err;
}

// ---- Saves of two processes ------------------------------------------------------

struct Interleaving {
  const char* pausePoint;               // where the first save waits
  std::vector<std::string> first;       // settings actions of the paused process
  std::vector<std::string> second;      // of the process that runs meanwhile
  int firstCode;                        // exit code of the paused process
  std::vector<std::pair<const char*, long>> expected;  // settings at the end
};

TEST_F(HostFaults, SavesOfTwoProcessesBothStay) {
  const Interleaving cases[] = {
      // The second process saves while the first has its settings open: the
      // first save keeps what the second stored.
      {"settings-save-start", {"set", "copies", "7", "save"}, {"set", "nup", "4", "save"}, 0, {{"copies", 7}, {"nup", 4}}},
      {"settings-save-start", {"set", "nup", "6", "save"}, {"set", "copies", "3", "save"}, 0, {{"copies", 3}, {"nup", 6}}},
      // Inside the first save, between reading the stored settings again and
      // writing them: the second save waits for it and then keeps its value.
      {"settings-save-reread", {"set", "copies", "8", "save"}, {"set", "nup", "9", "save"}, 0, {{"copies", 8}, {"nup", 9}}},
      // One setting saved by both: the last save wins.
      {"settings-save-start", {"set", "copies", "5", "save"}, {"set", "copies", "11", "save"}, 0, {{"copies", 5}}},
      // The pages-per-sheet group is locked meanwhile: the replayed change is
      // refused, the first save fails and stores nothing.
      {"settings-save-start", {"set", "copies", "12", "set", "nup", "4", "save"}, {"set", "gui-lock", "16", "save"}, 1,
       {{"copies", 1}, {"nup", 1}, {"gui-lock", 16}}},
  };
  int n = 0;
  for (const Interleaving& c : cases) {
    const std::string printer = NewPrinter("interleaved " + std::to_string(++n));
    const std::filesystem::path pause = zv::state::Folder() / ("pause." + std::to_string(n));
    std::vector<std::string> firstArgs{"settings", printer};
    firstArgs.insert(firstArgs.end(), c.first.begin(), c.first.end());
    std::vector<std::string> secondArgs{"settings", printer};
    secondArgs.insert(secondArgs.end(), c.second.begin(), c.second.end());
    SCOPED_TRACE(std::string(c.pausePoint) + ": " + Joined(firstArgs) + "/ " + Joined(secondArgs));

    Process first(ZV_HOST_PATH, firstArgs, {{"ZV_TESTPOINT", std::string(c.pausePoint) + "=pause:" + pause.string()}});
    ASSERT_TRUE(hosttest::WaitForFile(pause.string() + ".reached"));
    Process second(ZV_HOST_PATH, secondArgs);
    if (std::string(c.pausePoint) == "settings-save-start") {
      Outcome o = second.Wait();  // runs to its end while the first waits
      EXPECT_EQ(o.code, 0) << o.err;
      std::ofstream(pause.string() + ".go").put('1');
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      std::ofstream(pause.string() + ".go").put('1');
      Outcome o = second.Wait();
      EXPECT_EQ(o.code, 0) << o.err;
    }
    Outcome o = first.Wait();
    EXPECT_EQ(o.code, c.firstCode) << o.out << o.err;
    if (c.firstCode != 0) {
      EXPECT_NE(o.err.find("nothing was saved"), std::string::npos) << o.err;
      EXPECT_NE(o.err.find("locked in the user interface"), std::string::npos) << o.err;
    }
    for (const auto& [setting, value] : c.expected) {
      if (std::string(setting) == "gui-lock") continue;  // set only
      EXPECT_EQ(SettingOf(printer, setting), value) << setting;
    }
  }
}

// ---- Installs cut short --------------------------------------------------------

TEST_F(HostFaults, AnInstallCutShortIsCompletedByTheNextOne) {
  const char* const points[] = {"install-printer-added", "install-setup-saved", "install-modules-registered",
                                "install-devmode-stored", "install-profile-saved"};
  for (const char* point : points) {
    SCOPED_TRACE(point);
    const std::string printer = std::string("Cut ") + point;
    Outcome cut = RunProgram(ZV_HOST_PATH, {"add-printer", printer, "--port", "FILE:"}, {{"ZV_TESTPOINT", std::string(point) + "=kill"}});
    ASSERT_TRUE(cut.killed) << cut.out << cut.err;

    Result list = Host({"printers"});
    ASSERT_EQ(list.code, 0) << list.err;
    const size_t row = list.out.find(printer + "  ");
    ASSERT_NE(row, std::string::npos) << list.out;
    EXPECT_NE(list.out.substr(row, list.out.find('\n', row) - row).find("(install incomplete)"), std::string::npos)
        << list.out;

    Result again = Host({"add-printer", printer, "--port", "FILE:"});
    ASSERT_EQ(again.code, 0) << again.out << again.err;
    EXPECT_NE(again.out.find("its install is incomplete; completing it"), std::string::npos) << again.out;
    EXPECT_NE(again.out.find("Completed the install of \"" + printer + "\""), std::string::npos) << again.out;

    list = Host({"printers"});
    const size_t done = list.out.find(printer + "  ");
    ASSERT_NE(done, std::string::npos);
    EXPECT_EQ(list.out.substr(done, list.out.find('\n', done) - done).find("incomplete"), std::string::npos)
        << list.out;
    Result data = Host({"data", printer});
    for (const char* value : {"Setup", "FeatureSet1", "ZVP_0000", "ZVP_0000_Default DevMode", "InstallCompleted"})
      EXPECT_NE(data.out.find(std::string("  ") + value + " "), std::string::npos) << value << "\n" << data.out;
    EXPECT_EQ(SettingOf(printer, "copies"), 1);
    // Complete now: a third add is refused as before.
    EXPECT_EQ(Host({"add-printer", printer}).code, 1);
  }
}

// ---- Refused values ----------------------------------------------------------------

// The code shown is the settings API's own: copies out of range record 8;
// the page-layout and orientation setters refuse without recording a code,
// and then none is shown.
TEST_F(HostFaults, ARefusedValueNamesWhatIsAllowed) {
  const std::string printer = NewPrinter("refusals");
  struct Case {
    const char* setting;
    const char* value;
    const char* allowed;
    const char* code;  // as shown after the allowed values
  };
  const Case cases[] = {
      {"copies", "1000", "it must be 1 to 999", " (error 8, a value is outside its allowed range or set)"},
      {"copies", "0", "it must be 1 to 999", " (error 8, a value is outside its allowed range or set)"},
      {"nup", "3", "it must be 1, 2, 4, 6, 9, 12, 16 or 25", ""},
      {"orientation", "7", "it must be 1 (portrait) or 2 (landscape)", ""},
  };
  for (const Case& c : cases) {
    Result r = Host({"settings", printer, "set", c.setting, c.value, "save"});
    EXPECT_EQ(r.code, 1) << c.setting << " " << c.value;
    EXPECT_NE(r.err.find(std::string(c.setting) + " refused: \"" + c.value + "\" is not allowed; " + c.allowed +
                         c.code + ".\n"),
              std::string::npos)
        << r.err;
  }
  EXPECT_EQ(SettingOf(printer, "copies"), 1);
}

// ---- Printer names -------------------------------------------------------------------

TEST_F(HostFaults, UnfitPrinterNamesAreRefusedAndStoredOnesShownEscaped) {
  struct Case {
    std::string name;
    const char* reason;
    const char* shown;
  };
  const Case cases[] = {
      {"Two\nLines", "it holds a line break", "\"Two\\nLines\""},
      {"Back\rto start", "it holds a line break", "\"Back\\rto start\""},
      {"Red \x1b[31mAlert", "it holds a control character", "\"Red \\x1b[31mAlert\""},
      {"Tab\tbed", "it holds a control character", "\"Tab\\tbed\""},
      {"C1 \xc2\x9b control", "it holds a control character", "\"C1 \\xc2\\x9b control\""},
      {"   ", "it has no character but blanks", "\"   \""},
      {"Bad \xff\xfe bytes", "it is not valid UTF-8", "\"Bad \\xff\\xfe bytes\""},
      {"Overlong \xc0\xaf", "it is not valid UTF-8", "\"Overlong \\xc0\\xaf\""},
      {"Cut \xe2\x82", "it is not valid UTF-8", "\"Cut \\xe2\\x82\""},
  };
  for (const Case& c : cases) {
    Result r = Host({"add-printer", c.name});
    EXPECT_EQ(r.code, 1) << c.shown;
    EXPECT_EQ(r.err, std::string("zvhost: ") + c.shown + " cannot be a printer name: " + c.reason + ".\n");
    EXPECT_FALSE(zv::spooler::AddPrinter(c.name, "Morvade Universal Driver", "FILE:")) << c.shown;
  }
  EXPECT_EQ(Host({"printers"}).out.find("Two"), std::string::npos);

  // A name stored before the check (written straight into the registry) is
  // shown escaped.
  HKEY hKey = nullptr;
  const std::u16string key = std::u16string(zv::spooler::kPrintersKey) + u"\\Old\x1b]0;title\x07Name";
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(hKey);
  Result list = Host({"printers"});
  EXPECT_EQ(list.code, 0) << list.err;
  EXPECT_NE(list.out.find("Old\\x1b]0;title\\x07Name"), std::string::npos) << list.out;
  EXPECT_EQ(list.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(list.out.find('\x07'), std::string::npos);
  Result open = Host({"data", "Old\x1b]0;title\x07Name"});
  EXPECT_EQ(open.err.find('\x1b'), std::string::npos) << open.err;
  EXPECT_EQ(open.out.find('\x1b'), std::string::npos) << open.out;
  ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str()), ERROR_SUCCESS);
}

}  // namespace

namespace {

// ---- Processes saving at once ------------------------------------------------------

// The last "ack <name> <value>" of a worker's output for each name.
std::map<std::string, long> LastAcks(const std::string& out, size_t* pCount) {
  std::map<std::string, long> acks;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string tag, name;
    long value = 0;
    if (words >> tag >> name >> value && tag == "ack") {
      acks[name] = value;
      ++*pCount;
    }
  }
  return acks;
}

TEST_F(HostFaults, ProcessesSavingAtOnceKeepEveryLastAcknowledgedValue) {
  const char* const settings[] = {"copies", "nup", "orientation", "paper"};
  for (int workers : {2, 4}) {
    SCOPED_TRACE(std::to_string(workers) + " processes");
    const std::string printer = NewPrinter("at once " + std::to_string(workers));
    std::vector<std::string> values;
    std::vector<std::unique_ptr<Process>> procs;
    for (int i = 0; i < workers; ++i) {
      values.push_back("ZvStress" + std::to_string(i));
      procs.push_back(std::make_unique<Process>(
          ZV_STRESS_PATH, std::vector<std::string>{"worker", printer, settings[i], values.back(), "3"}));
    }
    std::vector<std::string> readerArgs{"reader", printer, "3.5"};
    readerArgs.insert(readerArgs.end(), values.begin(), values.end());
    Process reader(ZV_STRESS_PATH, readerArgs);

    std::map<std::string, long> expected;
    size_t acknowledged = 0;
    for (auto& p : procs) {
      Outcome o = p->Wait();
      EXPECT_EQ(o.code, 0) << o.err;
      for (const auto& [name, value] : LastAcks(o.out, &acknowledged)) expected[name] = value;
    }
    Outcome r = reader.Wait();
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(" back 0\n"), std::string::npos) << r.out;
    EXPECT_GE(acknowledged, static_cast<size_t>(4 * workers)) << "too few saves to tell anything";
    ASSERT_EQ(expected.size(), static_cast<size_t>(2 * workers));

    std::vector<std::string> showArgs{"show", printer};
    showArgs.insert(showArgs.end(), values.begin(), values.end());
    Outcome shown = RunProgram(ZV_STRESS_PATH, showArgs);
    ASSERT_EQ(shown.code, 0) << shown.err;
    for (const auto& [name, value] : expected) {
      EXPECT_NE(shown.out.find("value " + name + " " + std::to_string(value) + "\n"), std::string::npos)
          << name << " last acknowledged " << value << "\n" << shown.out;
    }
  }
}

}  // namespace
