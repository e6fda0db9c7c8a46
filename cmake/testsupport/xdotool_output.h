// What xdotool writes (a window's name, a window id ...), for the tests that
// run on a virtual X server.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

extern char** environ;

namespace zvtest {

// Runs xdotool with the arguments; what it wrote, without its last line
// end. False when it did not run or failed.
inline bool XdoOutput(const std::vector<std::string>& args, std::string* out) {
  std::vector<std::string> all = {"xdotool"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return false;
  posix_spawn_file_actions_t to;
  posix_spawn_file_actions_init(&to);
  posix_spawn_file_actions_adddup2(&to, fds[1], 1);
  posix_spawn_file_actions_addclose(&to, fds[0]);
  pid_t pid;
  const int spawned = posix_spawnp(&pid, "xdotool", &to, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&to);
  close(fds[1]);
  out->clear();
  char buf[512];
  for (ssize_t n; spawned == 0 && (n = read(fds[0], buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    out->append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (spawned != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  if (!out->empty() && out->back() == '\n') out->pop_back();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace zvtest
