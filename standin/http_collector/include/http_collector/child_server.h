// For tests and benchmarks: a stand-in server started as a child whose first
// line on standard output tells where it listens.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace http_collector {

// Starts `args` (args[0] the program) with standard output on a pipe and,
// when `errorPath` is given, standard error into that file. On success *pid
// is the child, *outFd the pipe's reading end and *firstLine the child's
// first line (without its end); false (and *pid -1) when it cannot start.
inline bool SpawnServer(std::vector<std::string> args, const std::string& errorPath, pid_t* pid, int* outFd,
                        std::string* firstLine) {
  *pid = -1;
  int out[2];
  if (pipe(out) != 0) return false;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  if (!errorPath.empty())
    posix_spawn_file_actions_addopen(&fa, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int rc = posix_spawn(pid, args[0].c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);
  if (rc != 0) {
    *pid = -1;
    close(out[0]);
    return false;
  }
  firstLine->clear();
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') *firstLine += c;
  *outFd = out[0];
  return true;
}

}  // namespace http_collector
