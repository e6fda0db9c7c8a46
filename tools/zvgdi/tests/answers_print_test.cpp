// `zvgdi print --answers` from end to end on the PCL XL demo printer: the
// accounting code typed from standard input reaches the job ticket while no
// output shows it, Cancel ends the job at its start without a spooler job,
// the user login reaches the ticket and no store holds its password in
// clear.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "../../../framework/tests/debug_switch_support.h"
#include "commands.h"
#include "gdi_host.h"
#include "install_step.h"
#include "own_state_folder.h"
#include "platform/debug.h"
#include "platform/spooler.h"
#include "platform/state.h"
#include "platform/strings.h"
#include "print_command.h"
#include "zvgdi_test_support.h"

namespace {

namespace fs = std::filesystem;
constexpr char kChildEnv[] = "ZV_ANSWERS_DEBUG_CHILD";
constexpr char kCode[] = "5094817";
constexpr char kPassword[] = "Qx7pw0rd";

TEST(AnswersHelp, PrintHelpDescribesTheAnswersFile) {
  std::ostringstream out, err;
  ASSERT_EQ(zvgdi::Run({"print", "--help"}, out, err), 0);
  for (const char* text : {"--answers FILE", "dialog ID", "type ID TEXT", "check ID 0|1", "select ID N", "add ID N",
                           "escape", "click ID", "png FILE",
                           "message ok|cancel|yes|no", "save FILE|cancel", "standard input",
                           "ERROR: the\n                 job was cancelled"})
    EXPECT_NE(out.str().find(text), std::string::npos) << text;
}

// Each test prints on a demo printer of its own state folder: what a test
// stores (job storage, its ask flag, options, logins) never reaches the next
// test in the same process. A child run for the debug switch keeps the
// folder of the test that started it, where the switch is on.
class AnswersPrint : public zvtest::OwnStateFolder {
 protected:
  void SetUp() override {
    if (!std::getenv(kChildEnv)) OwnStateFolder::SetUp();
    // Prompts nothing answers are cancelled, never shown to a person.
    if (const char* d = std::getenv("DISPLAY")) display_ = d, unsetenv("DISPLAY");
    std::ostringstream out, err;
    ASSERT_EQ(zvhost::Run({"demo"}, out, err), 0) << err.str();
    const std::string stem = "zvgdi_answers_" + std::to_string(::getpid()) + "_" +
                             testing::UnitTest::GetInstance()->current_test_info()->name();
    answers_ = fs::temp_directory_path() / (stem + ".txt");
    output_ = fs::temp_directory_path() / (stem + ".prn");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove(answers_, ec);
    fs::remove(output_, ec);
    if (!display_.empty()) setenv("DISPLAY", display_.c_str(), 1);
    if (!std::getenv(kChildEnv)) OwnStateFolder::TearDown();
  }
  static void Settings(std::vector<std::string> words) {
    std::vector<std::string> args{"settings", zvhost::kDemoPrinterPclXl};
    args.insert(args.end(), words.begin(), words.end());
    std::ostringstream out, err;
    ASSERT_EQ(zvhost::Run(args, out, err), 0) << err.str();
  }
  int Print(const std::string& answers, const std::string& input) {
    std::ofstream(answers_) << answers;
    std::istringstream in(input);
    std::ostringstream out, err;
    const int rc = zvgdi::RunPrint(
        {"-d", zvhost::kDemoPrinterPclXl, "--answers", answers_.string(), "--output", output_.string()}, in, out, err);
    text_ = out.str() + err.str();
    return rc;
  }
  static size_t QueuedJobs() {
    HANDLE h = nullptr;
    const std::u16string name = zv::Utf8ToUtf16(zvhost::kDemoPrinterPclXl);
    if (!OpenPrinterW(name.c_str(), &h, nullptr)) return 0;
    DWORD cb = 0;
    GetPrinterW(h, 2, nullptr, 0, &cb);
    std::vector<BYTE> info(cb);
    size_t n = 0;
    if (cb && GetPrinterW(h, 2, info.data(), cb, &cb)) n = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->cJobs;
    ClosePrinter(h);
    return n;
  }
  // Whether a byte sequence lies in any file of the state folder (the
  // registry store among them).
  // The files of the state folder that hold any of the byte strings, each
  // file read once.
  static std::string FilesHolding(const std::vector<std::string>& texts) {
    std::string found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(zv::state::Folder(), ec); !ec && it != fs::end(it);
         it.increment(ec)) {
      if (!it->is_regular_file(ec) || it->file_size(ec) > (size_t{64} << 20)) continue;
      const std::string bytes = zvgditest::ReadFile(it->path());
      for (size_t i = 0; i < texts.size(); ++i)
        if (bytes.find(texts[i]) != std::string::npos)
          found += it->path().string() + " holds text " + std::to_string(i + 1) + "\n";
    }
    return found;
  }
  static std::string Wide(const std::string& s) {
    std::string w;
    for (char c : s) w += c, w += '\0';
    return w;
  }

  fs::path answers_, output_;
  std::string text_, display_;
};

TEST_F(AnswersPrint, TheAccountingCodeFromStandardInputReachesTheTicketButNoOutput) {
  Settings({"set", "accounting", "2", "save"});
  ASSERT_EQ(Print("# the accounting code\ntype 1003 -\nclick 1\n", std::string(kCode) + "\n"), 0) << text_;
  EXPECT_NE(zvgditest::ReadFile(output_).find("@PJL SET KJOBMANAGERCODE=\"5094817\""), std::string::npos);
  EXPECT_EQ(text_.find(kCode), std::string::npos) << text_;
  EXPECT_NE(text_.find("INFO: prompt "), std::string::npos) << text_;
  EXPECT_NE(text_.find("typed 7 characters into 1003"), std::string::npos) << text_;
}

TEST_F(AnswersPrint, CancelEndsTheJobAtItsStartAndSpoolsNothing) {
  Settings({"set", "accounting", "2", "save"});
  const size_t before = QueuedJobs();
  EXPECT_EQ(Print("click 2\n", ""), 1) << text_;
  EXPECT_NE(text_.find("ERROR: the job was cancelled at its start (prompt "), std::string::npos) << text_;
  EXPECT_EQ(QueuedJobs(), before);
  EXPECT_FALSE(fs::exists(output_) && fs::file_size(output_) > 0);
  // Without any step the prompt is cancelled the same way (no display).
  EXPECT_EQ(Print("# nothing\n", ""), 1) << text_;
  EXPECT_NE(text_.find("ERROR: the job was cancelled at its start (prompt "), std::string::npos) << text_;
}

TEST_F(AnswersPrint, AStepThatDoesNotMatchItsPromptIsAnErrorNamingTheLine) {
  Settings({"set", "accounting", "2", "save"});
  EXPECT_EQ(Print("# wrong control\ntype 4242 x\nclick 1\n", ""), 1) << text_;
  EXPECT_NE(text_.find("ERROR: line 2 of the answers does not match"), std::string::npos) << text_;
  EXPECT_EQ(Print("dialog 1\nclick 1\n", ""), 1) << text_;
  EXPECT_NE(text_.find("ERROR: line 1 of the answers does not match"), std::string::npos) << text_;
  // A file the reader refuses is a usage error naming its line.
  EXPECT_EQ(Print("click 1\npress 2\n", ""), 2) << text_;
  EXPECT_NE(text_.find(", line 2: unknown step"), std::string::npos) << text_;
}

TEST_F(AnswersPrint, TheUserLoginReachesTheTicketAndNoStoreHoldsThePasswordInClear) {
  Settings({"set", "user-login", "2", "save"});
  ASSERT_EQ(Print("type 1008 bob\ntype 1009 -\nclick 1\n", std::string(kPassword) + "\n"), 0) << text_;
  const std::string job = zvgditest::ReadFile(output_);
  EXPECT_NE(job.find("@PJL SET KLOGINID=\"bob\""), std::string::npos);
  // The device takes the password as it was typed.
  EXPECT_NE(job.find(std::string("@PJL SET KLOGINPWD=\"") + kPassword + "\"\r\n"), std::string::npos) << job;
  EXPECT_EQ(text_.find(kPassword), std::string::npos) << text_;
  // Neither as typed nor as UTF-16.
  EXPECT_EQ(FilesHolding({kPassword, Wide(kPassword)}), "");
}

// With the hard disk installed a private-print job asks for its access code
// at its start; the code typed reaches the ticket and no output shows it.
TEST_F(AnswersPrint, APrivatePrintCodeFromStandardInputReachesTheTicketButNoOutput) {
  Settings({"set", "installed-options", "9", "set", "job-storage", "3,1", "save"});
  ASSERT_EQ(Print("# the access code\ntype 1030 -\nclick 1\n", "4711\n"), 0) << text_;
  const std::string job = zvgditest::ReadFile(output_);
  EXPECT_NE(job.find("@PJL SET HOLDTYPE=PRIVATE"), std::string::npos);
  EXPECT_NE(job.find("@PJL SET HOLDKEY=\"4711\""), std::string::npos);
  EXPECT_EQ(text_.find("4711"), std::string::npos) << text_;
  // Cancel ends the job at its start.
  const size_t before = QueuedJobs();
  EXPECT_EQ(Print("click 2\n", ""), 1) << text_;
  EXPECT_NE(text_.find("ERROR: the job was cancelled at its start (prompt "), std::string::npos) << text_;
  EXPECT_EQ(QueuedJobs(), before);
}

// A private-print job whose access code the settings keep (not asked for
// at print time) carries that code.
TEST_F(AnswersPrint, AStoredPrivatePrintCodeReachesTheTicket) {
  std::istringstream id("4711\n");
  std::streambuf* old = std::cin.rdbuf(id.rdbuf());
  std::ostringstream out, err;
  const int rc = zvhost::Run({"settings", zvhost::kDemoPrinterPclXl, "set", "installed-options", "9", "set",
                              "job-storage", "3,0,-", "save"},
                             out, err);
  std::cin.rdbuf(old);
  std::cin.clear();
  ASSERT_EQ(rc, 0) << err.str();
  ASSERT_EQ(Print("# no prompt\n", ""), 0) << text_;
  const std::string job = zvgditest::ReadFile(output_);
  EXPECT_NE(job.find("@PJL SET HOLDTYPE=PRIVATE"), std::string::npos);
  EXPECT_NE(job.find("@PJL SET HOLDKEY=\"4711\""), std::string::npos) << job.substr(0, 600);
}

TEST_F(AnswersPrint, AStoredJobAsksForItsCodeAndIsStored) {
  Settings({"set", "installed-options", "9", "set", "job-storage", "2,1", "save"});
  ASSERT_EQ(Print("type 1030 -\nclick 1\n", "Qz58\n"), 0) << text_;
  const std::string job = zvgditest::ReadFile(output_);
  EXPECT_NE(job.find("@PJL SET HOLD=STORE"), std::string::npos);
  // The code is asked for at the start of the document (a stored job
  // without a private key sends no key line).
  EXPECT_NE(text_.find("INFO: prompt "), std::string::npos) << text_;
  EXPECT_NE(text_.find("typed 4 characters into 1030"), std::string::npos) << text_;
  EXPECT_EQ(text_.find("Qz58"), std::string::npos) << text_;
  // Kept by the settings instead, it is not asked for.
  Settings({"set", "job-storage", "4", "save"});
  ASSERT_EQ(Print("# no prompt\n", ""), 0) << text_;
  EXPECT_EQ(text_.find("INFO: prompt "), std::string::npos) << text_;
}

// The virtual mailboxes of a job: the printer's mailbox list stored through
// zvhost set-data, a PrintTicket that asks for a mailbox job and for the
// mailboxes at print time, and the prompt at the start of the document
// answered from the answers file. The ticket lists the bins of the chosen
// mailboxes, lowest first.
TEST_F(AnswersPrint, AMailboxJobAsksForItsMailboxesAndTheTicketListsTheirBins) {
  Settings({"set", "installed-options", "9", "save"});
  // Three mailboxes (98-byte records: the name, UTF-16, at 0; the bins at 64).
  struct Box {
    const char* name;
    const char* bins;
  };
  std::string data;
  for (const Box& b : {Box{"Zeta", "7"}, Box{"Alpha", "2"}, Box{"Mid", "3-5"}}) {
    std::string record(98, '\0');
    for (size_t i = 0; b.name[i]; ++i) record[2 * i] = b.name[i];
    record.replace(64, std::strlen(b.bins), b.bins);
    data += record;
  }
  std::string hex;
  for (unsigned char c : data) {
    char sz[3];
    std::snprintf(sz, sizeof sz, "%02x", c);
    hex += sz;
  }
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"set-data", zvhost::kDemoPrinterPclXl, "JtVMBCount", "--dword", "3"},
        std::vector<std::string>{"set-data", zvhost::kDemoPrinterPclXl, "JtVMBData", "--hex", hex}}) {
    std::ostringstream out, err;
    ASSERT_EQ(zvhost::Run(args, out, err), 0) << err.str();
  }
  const fs::path ticket = fs::path(answers_).replace_extension(".ticket.xml");
  std::ofstream(ticket)
      << "<psf:PrintTicket xmlns:psf='http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework' "
         "xmlns:psk='http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords' "
         "xmlns:ns0000='http://schemas.morvadequel.example/printers/ZvDriver/v_1_0_' version='1'>"
         "<psf:Feature name='ns0000:JobStorage'><psf:Option name='ns0000:VirtualMailBox'/>"
         "<psf:Feature name='ns0000:JobStorageVMBPrompt'><psf:Option name='psk:On'/></psf:Feature>"
         "</psf:Feature></psf:PrintTicket>";
  struct Case {
    const char* name;
    const char* answers;
    std::vector<int> bins;
  };
  // The list shows the mailboxes sorted by name: Alpha, Mid, Zeta; a
  // selection, as a click, replaces the one before it, an added item (a
  // Ctrl+click) joins it. The first item starts selected. The bins of all
  // chosen mailboxes come in one list, lowest first.
  const Case cases[] = {
      {"Mid, a range of bins", "select 1008 1\nclick 1\n", {3, 4, 5}},
      {"Zeta, the first record", "select 1008 0\nselect 1008 2\nclick 1\n", {7}},
      {"Alpha", "select 1008 0\nclick 1\n", {2}},
      {"Zeta and Mid", "select 1008 2\nadd 1008 1\nclick 1\n", {3, 4, 5, 7}},
      {"all three, Alpha kept from the start", "add 1008 2\nadd 1008 1\nadd 1008 2\nclick 1\n", {2, 3, 4, 5, 7}},
  };
  // Prints the mailbox job answered with these steps; its exit status.
  auto printJob = [&](const char* answers, std::ostringstream& out, std::ostringstream& err) {
    std::ofstream(answers_) << answers;
    std::istringstream in;
    return zvgdi::RunPrint({"-d", zvhost::kDemoPrinterPclXl, "--ticket", ticket.string(), "--answers",
                            answers_.string(), "--output", output_.string()},
                           in, out, err);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out, err;
    ASSERT_EQ(printJob(c.answers, out, err), 0) << out.str() << err.str();
    const std::string text = out.str() + err.str();
    EXPECT_NE(text.find("INFO: prompt "), std::string::npos) << text;
    const std::string job = zvgditest::ReadFile(output_);
    EXPECT_NE(job.find("@PJL SET HOLD=KVIRTUALMAILBOX\r\n"), std::string::npos);
    std::string expected = "@PJL SET KVMBOUTBINSTART=" + std::to_string(c.bins.front()) + "\r\n";
    for (int bin : c.bins) expected += "@PJL SET KVMBBIN=" + std::to_string(bin) + "\r\n";
    const size_t at = job.find("@PJL SET KVMBOUTBINSTART=");
    ASSERT_NE(at, std::string::npos) << job.substr(0, 2000);
    EXPECT_EQ(job.substr(at, expected.size()), expected);
    EXPECT_EQ(job.find("@PJL SET KVMBBIN=", at + expected.size()), std::string::npos) << "no other bin";
  }
  // The prompt's Cancel button is hidden: a step clicking it is an error
  // naming its line, and the job is cancelled at its start. Esc still
  // cancels the prompt and with it the job; a list that is not there takes
  // no added item.
  struct Refused {
    const char* answers;
    const char* error;  // empty: the job is cancelled without a mismatch
  };
  for (const Refused& r : {Refused{"select 1008 1\nclick 2\n", "shows no button 2 that can be clicked"},
                           Refused{"add 1008 1\nescape\n", ""},
                           Refused{"add 1009 0\nclick 1\n", "has no multi-select list 1009 with an item 0"},
                           Refused{"add 1008 3\nclick 1\n", "has no multi-select list 1008 with an item 3"}}) {
    SCOPED_TRACE(r.answers);
    std::ostringstream out, err;
    EXPECT_EQ(printJob(r.answers, out, err), 1);
    if (*r.error) {
      EXPECT_NE(err.str().find("ERROR: line "), std::string::npos) << err.str();
      EXPECT_NE(err.str().find(r.error), std::string::npos) << err.str();
    } else {
      EXPECT_EQ(err.str().find("does not match"), std::string::npos) << err.str();
      EXPECT_NE(err.str().find("pressed Esc"), std::string::npos) << err.str();
    }
    EXPECT_NE(err.str().find("ERROR: the job was cancelled at its start (prompt "), std::string::npos) << err.str();
  }
  std::error_code ec;
  fs::remove(ticket, ec);
}

// With debug output on the code never reaches a debug line either. A
// source file reads the debug switch once, so this runs in a child.
TEST_F(AnswersPrint, DebugOutputCarriesNoAccountingCode) {
  if (std::getenv(kChildEnv)) GTEST_SKIP() << "parent process only";
  EXPECT_EQ(zvtest::RunDebugChild(kChildEnv, "AnswersPrint.AccountingJobInTheChild"), 0);
}

TEST_F(AnswersPrint, AccountingJobInTheChild) {
  if (!std::getenv(kChildEnv)) GTEST_SKIP() << "runs in a child process";
  Settings({"set", "accounting", "2", "save"});
  zv::debug::ScopedCapture capture;
  ASSERT_EQ(Print("type 1003 -\nclick 1\n", std::string(kCode) + "\n"), 0) << text_;
  const std::vector<std::string> lines = capture.Take();
  EXPECT_GT(lines.size(), 10u);
  for (const std::string& line : lines) EXPECT_EQ(line.find(kCode), std::string::npos) << line;
}

}  // namespace
