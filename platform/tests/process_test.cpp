// Starting programs: the Windows command-line rules, the program lookup and
// the process handles.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/strings.h"
#include "platform/sync.h"
#include "platform/threads.h"

namespace {

using zv::process::SplitCommandLine;

// Whole argument vectors are compared, so a lost, extra or merged argument fails the row. The
// fourth row, read without the C++ escapes, is p a\\"b c": two backslashes before a quote leave
// one backslash, the quote opens a quoted stretch, and the blank inside it stays, giving a\b c.
TEST(ProcessTest, CommandLineRules) {
  struct Case {
    const char16_t* line;
    std::vector<std::u16string> args;
  };
  const Case cases[] = {
      {u"prog a b", {u"prog", u"a", u"b"}},
      {u"\"C:\\Program Files\\x.exe\" \"a b\"  c\t d", {u"C:\\Program Files\\x.exe", u"a b", u"c", u"d"}},
      {u"C:\\a\\b\\x.exe one", {u"C:\\a\\b\\x.exe", u"one"}},  // no backslash rule in the first token
      {u"p a\\\\\"b c\"", {u"p", u"a\\b c"}},                 // 2n backslashes: n and a quote
      {u"p a\\\"b", {u"p", u"a\"b"}},                         // 2n+1: n and a literal quote
      {u"p a\\\\b", {u"p", u"a\\\\b"}},                       // not before a quote: as they are
      {u"p \"a\"\"b\"", {u"p", u"a\"b"}},                     // "" inside quotes
      {u"p \"\"", {u"p", u""}},                               // an empty argument
      {u"p ;rm -rf x|y", {u"p", u";rm", u"-rf", u"x|y"}},
      {u"\"unterminated", {u"unterminated"}},
      {u"", {u""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zv::Utf16ToUtf8(c.line));
    EXPECT_EQ(SplitCommandLine(c.line), c.args);
  }
}

class ProcessRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WCHAR temp[MAX_PATH] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    // The blank in "proc dir" makes quoting matter in each test. The trailing backslash stays, so
    // tests can append a file name directly.
    folder = std::u16string(temp) + u"proc dir\\";
    std::filesystem::create_directories(zv::fs::ToHostPath(folder.substr(0, folder.size() - 1)));
    hostFolder = zv::fs::ToHostPath(folder.substr(0, folder.size() - 1));
    // The folder is shared by the tests and outlives them. Without this, Args() could read what an
    // earlier test's child wrote.
    std::filesystem::remove(hostFolder / "args.txt");
    // Writes its arguments, one per line in brackets, beside itself.
    Install("echoargs.exe",
            "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$(dirname \"$0\")/args.txt.tmp\"\n"
            "pwd >> \"$(dirname \"$0\")/args.txt.tmp\"\n"
            "mv \"$(dirname \"$0\")/args.txt.tmp\" \"$(dirname \"$0\")/args.txt\"\nexit 7\n");
  }
  // The temporary stream is closed at the end of its statement, before the mode is set. A script
  // still open for writing could not be executed.
  void Install(const char* name, const std::string& text) {
    const std::filesystem::path p = hostFolder / name;
    std::ofstream(p, std::ios::binary) << text;
    std::filesystem::permissions(p, std::filesystem::perms::owner_all);
  }
  // A missing file gives an empty string, so a child that never wrote shows up as a failed
  // comparison.
  std::string Args() {
    std::ifstream in(hostFolder / "args.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::u16string folder;
  std::filesystem::path hostFolder;
};

// The arguments hold characters a shell would act on: a semicolon, $( ) and a star. They have to
// arrive literally.
TEST_F(ProcessRunTest, RunsTheProgramWithItsArgumentsAndNoShell) {
  std::u16string line = u"\"" + folder + u"echoargs.exe\" \"a b\" ;touch\\ x $(id) *";
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  // CreateProcessW takes a writable command line, hence a string's own buffer and not a literal.
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW | NORMAL_PRIORITY_CLASS,
                             nullptr, folder.c_str(), &si, &pi));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
  // With no waiting time, the thread handle has to be signalled already once the process handle
  // is.
  EXPECT_EQ(WaitForSingleObject(pi.hThread, 0), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 7u);
  EXPECT_GT(pi.dwProcessId, 0u);
  EXPECT_EQ(GetProcessId(pi.hProcess), pi.dwProcessId);
  EXPECT_TRUE(CloseHandle(pi.hProcess));
  EXPECT_TRUE(CloseHandle(pi.hThread));
  // The program's own name is not among the script's "$@". The last line is the script's pwd,
  // which shows that the folder passed as current directory was used.
  EXPECT_EQ(Args(), "[a b]\n[;touch\\]\n[x]\n[$(id)]\n[*]\n" + hostFolder.string() + "\n");
}

// A child started with a line gets that line back, blanks and all; the
// line in the environment is handed to the child of CreateProcessW only.
TEST_F(ProcessRunTest, TheChildReadsItsOwnCommandLine) {
  // printf adds no newline, so trailing blanks can be compared exactly.
  Install("echoline.exe", "#!/bin/sh\nprintf '%s' \"$ZV_PROCESS_COMMAND_LINE\" > \"$(dirname \"$0\")/args.txt\"\n");
  // The doubled blanks inside and at the end would be lost if the line were split and joined
  // again.
  std::u16string line = u"\"" + folder + u"echoline.exe\" /P:Two  Blanks  ";
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  EXPECT_EQ(Args(), zv::Utf16ToUtf8(line));
  // This test program was not started so: its own arguments, joined.
  const std::vector<std::u16string> own = zv::process::SplitCommandLine(GetCommandLineW());
  ASSERT_FALSE(own.empty());
  EXPECT_NE(own[0].find(u"platform_tests"), std::u16string::npos);
}

TEST_F(ProcessRunTest, ApplicationNameAndExeSuffix) {
  // The application name wins over the line's first token, which stays the
  // program's first argument; a name without extension gets ".exe".
  std::u16string line = u"whatever one";
  PROCESS_INFORMATION pi = {};
  // The path holds a blank and no quotes: an application name is taken whole, unlike the first
  // token of a line.
  const std::u16string app = folder + u"echoargs";
  ASSERT_TRUE(CreateProcessW(app.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  DWORD code = STILL_ACTIVE;
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 7u);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  // Only the first six characters are compared, because the working directory follows and none was
  // passed here.
  EXPECT_EQ(Args().substr(0, 6), "[one]\n");
}

TEST_F(ProcessRunTest, MissingProgramsAndBadCalls) {
  PROCESS_INFORMATION pi = {};
  std::u16string line = u"\"" + folder + u"none.exe\" x";
  // Cleared first, so that the error read below comes from this call.
  SetLastError(0);
  EXPECT_FALSE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // An unquoted path with a space is its first word only.
  std::u16string spaced = folder + u"echoargs.exe";
  // The token ends at the blank in "proc dir", so the existing echoargs.exe is not what is looked
  // up.
  EXPECT_FALSE(CreateProcessW(nullptr, spaced.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(CreateProcessW(nullptr, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  std::u16string ok = u"\"" + folder + u"echoargs.exe\"";
  // The program exists; the call fails because there is nowhere to return the handles.
  EXPECT_FALSE(CreateProcessW(nullptr, ok.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, nullptr));
  // The program exists here too, but the current directory does not.
  EXPECT_FALSE(CreateProcessW(nullptr, ok.data(), nullptr, nullptr, FALSE, 0, nullptr, (folder + u"none").c_str(),
                              nullptr, &pi));
  // A file that is not a program.
  std::ofstream(hostFolder / "plain.exe") << "text";
  // Without an execute bit the file is found but cannot be started, so the error is access denied
  // and not file not found.
  std::filesystem::permissions(hostFolder / "plain.exe", std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::owner_write);
  std::u16string plain = u"\"" + folder + u"plain.exe\"";
  EXPECT_FALSE(CreateProcessW(nullptr, plain.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// The script sleeps 0.3 seconds so that the checks before closing the handles meet a running
// child.
TEST_F(ProcessRunTest, ClosingBeforeTheEndLeavesNoChildBehind) {
  Install("sleeper.exe", "#!/bin/sh\nsleep 0.3\n");
  std::u16string line = u"\"" + folder + u"sleeper.exe\"";
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  const pid_t pid = static_cast<pid_t>(pi.dwProcessId);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // The child is collected once it ends.
  bool gone = false;
  // Waits up to 100 times 50 ms, 5 seconds. An ended child that nobody waits for remains a zombie
  // with its /proc entry, so the entry's absence shows it was collected.
  for (int i = 0; i < 100 && !gone; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gone = !std::filesystem::exists("/proc/" + std::to_string(pid));
  }
  EXPECT_TRUE(gone);
}

}  // namespace
