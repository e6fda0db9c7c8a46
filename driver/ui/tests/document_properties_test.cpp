// DEVMODE merges without a sheet in two processes: the merge of one waits
// for the other's to end, and a holder that is killed leaves the mutex to the
// next merge. The children stop at the library's test points (before the
// wait, and holding the mutex) until the parent lets them go.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "sheet_test_support.h"
#include "test_state_dir.h"
#include "ui/sheet.h"

namespace {

constexpr char16_t kPrinter[] = u"Merge Printer";
constexpr char kRoleEnv[] = "ZV_SHEET_MERGE_CHILD";
namespace ui = zv::ui;

class DocumentProperties : public sheettest::SheetTest {
 protected:
  static std::string Dir() {
    const std::string dir = zvtest::StateDir() + "/merge-points";
    std::filesystem::create_directories(dir);
    return dir;
  }
  // A child that merges once, with the given test points.
  static pid_t Spawn(const std::string& testpoints) {
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("ZV_TEST_STATE_INHERIT", "1", 1);
      setenv("ZV_TESTPOINT", testpoints.c_str(), 1);
      setenv(kRoleEnv, "1", 1);
      unsetenv("GTEST_TOTAL_SHARDS");
      unsetenv("GTEST_SHARD_INDEX");
      execl("/proc/self/exe", "child", "--gtest_filter=DocumentPropertiesChild.MergesOnce",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }
  // Waits for a file to appear (or, with bGone, to go); false after a
  // minute, when the other process is surely stuck.
  static bool WaitFor(const std::string& path, bool bGone = false) {
    for (int i = 0; i < 6000; ++i) {
      if (std::filesystem::exists(path) != bGone) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  static void Go(const std::string& point) { std::ofstream(point + ".go") << "go"; }
  // The process's state letter ('S' sleeping, 'R' running ...).
  static char StateOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(in)), {});
    const size_t close = s.rfind(')');
    return close == std::string::npos || close + 2 >= s.size() ? '?' : s[close + 2];
  }
  static int Exit(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  }
  // Starts the holder X (stopped holding the mutex) and the merger Y, and
  // brings Y to its wait: Y has passed the point before the wait and sleeps
  // without having reached the merge.
  void StartHolderAndWaiter(pid_t* pX, pid_t* pY, std::string* pYMerge) {
    const std::string dir = Dir();
    const std::string x = dir + "/x", y0 = dir + "/y0", y = dir + "/y";
    for (const std::string& p : {x, y0, y})
      for (const char* suffix : {".reached", ".go"}) std::filesystem::remove(p + suffix);
    *pX = Spawn(std::string(ui::kDocumentPropertiesMergePoint) + "=pause:" + x);
    ASSERT_TRUE(WaitFor(x + ".reached")) << "the holder never took the mutex";
    *pY = Spawn(std::string(ui::kDocumentPropertiesWaitPoint) + "=pause:" + y0 + ";" +
                ui::kDocumentPropertiesMergePoint + "=pause:" + y);
    ASSERT_TRUE(WaitFor(y0 + ".reached"));
    Go(y0);
    ASSERT_TRUE(WaitFor(y0 + ".go", /*bGone=*/true));
    // Y now waits for the mutex, or (were the merges not serialised) runs
    // into the merge, where it writes y.reached before it sleeps.
    bool bSleeping = false;
    for (int i = 0; i < 6000 && !bSleeping; ++i) {
      bSleeping = StateOf(*pY) == 'S';
      if (!bSleeping) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(bSleeping);
    EXPECT_FALSE(std::filesystem::exists(y + ".reached")) << "a second merge ran while the first held the mutex";
    *pYMerge = y;
  }
};

TEST_F(DocumentProperties, TwoProcessesMergeOneAfterTheOther) {
  if (std::getenv(kRoleEnv)) GTEST_SKIP();
  AddPrinter(kPrinter);
  pid_t x = 0, y = 0;
  std::string yMerge;
  StartHolderAndWaiter(&x, &y, &yMerge);
  Go(Dir() + "/x");
  EXPECT_EQ(Exit(x), 0);
  ASSERT_TRUE(WaitFor(yMerge + ".reached")) << "the second merge never got the mutex";
  Go(yMerge);
  EXPECT_EQ(Exit(y), 0);
}

TEST_F(DocumentProperties, AKilledHolderLeavesTheMutexToTheNextMerge) {
  if (std::getenv(kRoleEnv)) GTEST_SKIP();
  AddPrinter(kPrinter);
  pid_t x = 0, y = 0;
  std::string yMerge;
  StartHolderAndWaiter(&x, &y, &yMerge);
  ASSERT_EQ(kill(x, SIGKILL), 0);
  EXPECT_EQ(Exit(x), 128 + SIGKILL);
  ASSERT_TRUE(WaitFor(yMerge + ".reached")) << "the abandoned mutex was not taken";
  Go(yMerge);
  EXPECT_EQ(Exit(y), 0) << "the merge after an abandoned mutex succeeds";
}

class DocumentPropertiesChild : public sheettest::SheetTest {};

TEST_F(DocumentPropertiesChild, MergesOnce) {
  if (!std::getenv(kRoleEnv)) GTEST_SKIP() << "runs in the children of DocumentProperties";
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(kPrinter, &h, &defaults));
  sheettest::DevModeBuffer in, out;
  in.get()->dmCopies = 2;
  DOCUMENTPROPERTYHEADER hdr = DocHeader(h, kPrinter, DM_IN_BUFFER | DM_OUT_BUFFER, in.get(), out.get());
  EXPECT_EQ(s_doc(nullptr, reinterpret_cast<LPARAM>(&hdr)), 1);
  EXPECT_EQ(out.get()->dmSize, 220);
  ClosePrinter(h);
}

}  // namespace
