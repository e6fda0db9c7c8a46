#include "test_state_dir.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Function-local so that it exists before the early initialiser below runs.
std::string& StateDirRef() {
  static std::string dir;
  return dir;
}
bool g_owned = false;

// Where the state folder is made: TMPDIR, else /tmp. A fuzz process makes
// it in memory (/dev/shm) unless TMPDIR names a place: the targets that
// store settings or write files for every input then wait for no disk, and
// every write and its result stay as they are on a disk.
std::string TempRoot() {
  const char* tmp = std::getenv("TMPDIR");
  if (tmp && *tmp) return tmp;
#ifdef ZV_STATE_IN_MEMORY
  // Only where memory has room to spare (a small /dev/shm, as containers
  // often have, would fill): else the disk, as for the tests.
  struct stat st {};
  struct statvfs fs {};
  if (::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && ::access("/dev/shm", W_OK | X_OK) == 0 &&
      ::statvfs("/dev/shm", &fs) == 0 && static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize >= (2ull << 30))
    return "/dev/shm";
#endif
  return "/tmp";
}

struct StateDirSetup {
  StateDirSetup() {
    // A child started by RunSelfInChild keeps its parent's folder.
    const char* inherit = std::getenv("ZV_TEST_STATE_INHERIT");
    const char* existing = std::getenv("ZV_STATE_DIR");
    if (inherit && *inherit == '1' && existing && *existing) {
      StateDirRef() = existing;
      return;
    }
    std::string tmpl = TempRoot() + "/zvtest.XXXXXX";
    char* made = mkdtemp(tmpl.data());
    if (!made) std::abort();
    StateDirRef() = made;
    g_owned = true;
    setenv("ZV_STATE_DIR", made, 1);
    // The test framework's temporary folder (testing::TempDir()) is this
    // process's own too: two programs, or two shards of one, that write a
    // file of the same name there (a module a test loads, a key pair) must
    // not overwrite each other's. The programs a test starts inherit it.
    const std::string scratch = std::string(made) + "/scratch";
    std::error_code ec;
    if (!std::filesystem::create_directory(scratch, ec)) std::abort();
    setenv("TEST_TMPDIR", scratch.c_str(), 1);
    // Nor the machine's fonts: every character set counts as installed
    // unless a test says otherwise.
    setenv("ZV_FONTCHARSETS", "0,1,2,128,129,130,134,136,161,162,163,177,178,186,204,222,238", 0);
    // Nor syncs to the disk: the folder is thrown away at the end (every
    // write and close is still checked; the programs a test starts inherit
    // the setting).
    setenv("ZV_SYNCTODISK", "0", 0);
  }
  ~StateDirSetup() {
    if (g_owned && !std::getenv("ZV_TEST_KEEP_STATE")) {
      std::error_code ec;
      std::filesystem::remove_all(StateDirRef(), ec);
    }
  }
};

// Initialised before main(); the platform opens its store lazily, on first use.
StateDirSetup g_setup __attribute__((init_priority(101)));

}  // namespace

namespace zvtest {

const std::string& StateDir() { return StateDirRef(); }

int RunSelfInChild(const std::string& gtestFilter) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    setenv("ZV_TEST_STATE_INHERIT", "1", 1);
    // A sharded run must not shard the child: its one test would be skipped.
    unsetenv("GTEST_TOTAL_SHARDS");
    unsetenv("GTEST_SHARD_INDEX");
    std::string filter = "--gtest_filter=" + gtestFilter;
    execl("/proc/self/exe", "child", filter.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

}  // namespace zvtest
