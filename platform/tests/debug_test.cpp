/*
 * Checks where debug output goes: to an in-process capture, to a mirror file or to standard error.
 * Each test sets one destination, sends text through the narrow or wide call, and compares the
 * UTF-8 bytes that arrive. Capture and mirror setting are shared by the whole process, so the
 * tests undo them before they end.
 */
#include "platform/debug.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/errors.h"
#include "platform/settings.h"
#include "test_state_dir.h"

namespace {

// The test program's temporary state folder.
std::string StateDir() {
  // An empty variable counts as unset and falls back to the test program's own folder.
  const char* dir = std::getenv("ZV_STATE_DIR");
  return dir && *dir ? dir : zvtest::StateDir();
}

// Binary mode keeps line ends as written. A file that cannot be opened gives an empty string,
// which then fails the comparison.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(DebugOutput, CapturesEachCallExactlyAsPassed) {
  OutputDebugStringA("before capture\n");
  zv::debug::ScopedCapture capture;
  OutputDebugStringA("Jt User  : no newline");
  OutputDebugStringW(u"wide \u65E5\u672C\n");
  OutputDebugStringA("");
  // Null adds no entry although the empty string does, hence three lines from four calls.
  OutputDebugStringA(nullptr);
  std::vector<std::string> lines = capture.Take();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Jt User  : no newline");
  EXPECT_EQ(lines[1], "wide \xE6\x97\xA5\xE6\x9C\xAC\n");
  EXPECT_EQ(lines[2], "");
  EXPECT_TRUE(capture.Take().empty());  // taking empties the capture

  zv::debug::StopCapture();
  OutputDebugStringA("after stop");
  EXPECT_TRUE(zv::debug::TakeCaptured().empty());
}

TEST(DebugOutput, KeepsTheLastError) {
  SetLastError(ERROR_ACCESS_DENIED);
  OutputDebugStringW(u"x");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(DebugOutput, MirrorsToTheFileNamedInTheEnvironment) {
  ASSERT_FALSE(StateDir().empty());
  std::string path = StateDir() + "/debug_mirror.log";
  setenv("ZV_DEBUG_OUT", path.c_str(), 1);
  // The variable is looked up at the time of the call, so setting and unsetting it takes effect at
  // once.
  OutputDebugStringA("first\n");
  OutputDebugStringW(u"second \u00E9\n");
  unsetenv("ZV_DEBUG_OUT");
  OutputDebugStringA("not mirrored\n");
  EXPECT_EQ(ReadFile(path), "first\nsecond \xC3\xA9\n");

  // The setting names a new file: output goes there, appended.
  std::string other = StateDir() + "/debug_mirror2.log";
  {
    // The temporary stream closes at the end of this statement, so its text is in the file before
    // the mirror appends.
    std::ofstream(other) << "existing\n";
    zv::settings::ScopedSetting to(zv::debug::kMirrorSetting, other);
    OutputDebugStringA("third\n");
  }
  EXPECT_EQ(ReadFile(other), "existing\nthird\n");
}

TEST(DebugOutput, MirrorsToStandardError) {
  zv::settings::ScopedSetting to(zv::debug::kMirrorSetting, "stderr");
  testing::internal::CaptureStderr();
  OutputDebugStringA("to stderr\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr\n");
}

TEST(DebugOutput, ConcurrentWritersLoseNothing) {
  zv::debug::ScopedCapture capture;
  const int kThreads = 4, kLines = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) OutputDebugStringA(("thread " + std::to_string(t) + " line\n").c_str());
    });
  }
  for (std::thread& th : threads) th.join();
  std::vector<std::string> lines = capture.Take();
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
  std::vector<int> perThread(kThreads, 0);
  for (const std::string& l : lines) {
    ASSERT_EQ(l.rfind("thread ", 0), 0u) << l;
    // "thread " has 7 characters, so index 7 is the thread number. This reads one digit, so
    // kThreads must not exceed 10.
    ++perThread[l[7] - '0'];
  }
  for (int n : perThread) EXPECT_EQ(n, kLines);
}

}  // namespace
