#include "test_state_dir.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string g_stateDir;
bool g_owned = false;

struct StateDirSetup {
  StateDirSetup() {
    // A child started by RunSelfInChild keeps its parent's folder.
    const char* inherit = std::getenv("ZV_TEST_STATE_INHERIT");
    const char* existing = std::getenv("ZV_STATE_DIR");
    if (inherit && *inherit == '1' && existing && *existing) {
      g_stateDir = existing;
      return;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/zvtest.XXXXXX";
    char* made = mkdtemp(tmpl.data());
    if (!made) std::abort();
    g_stateDir = made;
    g_owned = true;
    setenv("ZV_STATE_DIR", g_stateDir.c_str(), 1);
  }
  ~StateDirSetup() {
    if (g_owned && !std::getenv("ZV_TEST_KEEP_STATE")) {
      std::error_code ec;
      std::filesystem::remove_all(g_stateDir, ec);
    }
  }
};

// Initialised before main(); the platform opens its store lazily, on first use.
StateDirSetup g_setup __attribute__((init_priority(101)));

}  // namespace

namespace zvtest {

const std::string& StateDir() { return g_stateDir; }

int RunSelfInChild(const std::string& gtestFilter) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    setenv("ZV_TEST_STATE_INHERIT", "1", 1);
    std::string filter = "--gtest_filter=" + gtestFilter;
    execl("/proc/self/exe", "child", filter.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

}  // namespace zvtest
