// Runs a built tool as a child process and reads its peak resident memory,
// for the memory benchmarks of the print path.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace zvbench {

// Runs `tool` with `args`, ZV_STATE_DIR set to `stateDir` and no
// ZV_GLOBALBLOCKLIMIT (the platform's default limit), its standard output
// into `output` and its errors discarded; the child's peak resident size in
// kilobytes (wait4's ru_maxrss), or -1 when it did not run or failed.
inline long RunToolPeakKb(const std::string& tool, const std::vector<std::string>& args,
                          const std::filesystem::path& stateDir, const std::filesystem::path& output = "/dev/null") {
  std::vector<std::string> argv{tool};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  const std::string stateEnv = "ZV_STATE_DIR=" + stateDir.string();
  const std::string outPath = output.string();
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int devNull = open("/dev/null", O_WRONLY);
    if (out >= 0) dup2(out, 1);
    if (devNull >= 0) dup2(devNull, 2);
    putenv(const_cast<char*>(stateEnv.c_str()));
    unsetenv("ZV_GLOBALBLOCKLIMIT");
    execv(cargv[0], cargv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

}  // namespace zvbench
