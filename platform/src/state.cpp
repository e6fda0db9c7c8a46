/*
 * Picks the state folder from the environment, else from the user's home, and creates it when the
 * path differs from the last one made.
 */
#include "platform/state.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "store.h"

namespace zv::state {
namespace {

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  long max = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it knows no limit.
  std::vector<char> buf(max > 0 ? static_cast<size_t>(max) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return "/tmp";
}

std::mutex g_mu;
std::filesystem::path g_made;  // the folder last made sure of

}  // namespace

std::filesystem::path Folder() {
  std::filesystem::path folder;
  if (const char* dir = std::getenv("ZV_STATE_DIR"); dir && *dir) {
    folder = dir;
  } else if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg && xdg[0] == '/') {
    folder = std::filesystem::path(xdg) / "zvdriver";
  } else {
    folder = std::filesystem::path(HomeFolder()) / ".local" / "state" / "zvdriver";
  }
  std::lock_guard lock(g_mu);
  if (folder != g_made) {
    std::error_code ec;
    // False for a folder that already existed, which therefore keeps its mode.
    bool created = std::filesystem::create_directories(folder, ec);
    // What the folder holds is the user's own: the store, the spool files.
    if (created) chmod(folder.c_str(), 0700);
    // After a failure g_made stays as it was, so the next call tries again.
    if (!ec) g_made = folder;
  }
  return folder;
}

// Closing is enough: the next open calls Folder, which reads the environment afresh.
void ResetForTests() { zv::store::Close(); }

}  // namespace zv::state
