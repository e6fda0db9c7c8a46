// The host programs run as processes of their own, for the tests that stop,
// kill or interleave them.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/state.h"

namespace hosttest {

struct Outcome {
  bool killed = false;  // ended by a signal
  int code = -1;        // exit code otherwise
  std::string out;
  std::string err;
};

// One program run with extra environment variables; its output goes to files
// in the state folder.
class Process {
 public:
  Process(const std::string& program, const std::vector<std::string>& args,
          const std::vector<std::pair<std::string, std::string>>& env = {}) {
    static int serial = 0;
    const std::string base = (zv::state::Folder() / ("proc." + std::to_string(getpid()) + "." + std::to_string(++serial))).string();
    outFile_ = base + ".out";
    errFile_ = base + ".err";
    pid_ = fork();
    if (pid_ == 0) {
      for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
      const int out = open(outFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = open(errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, 1);
      dup2(err, 2);
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
  }
  ~Process() {
    if (pid_ > 0 && !waited_ && !reaped_) {
      kill(pid_, SIGKILL);
      Wait();
    }
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Whether the process has ended, without waiting for it.
  bool Ended() {
    if (pid_ <= 0 || waited_ || reaped_) return true;
    reaped_ = waitpid(pid_, &status_, WNOHANG) == pid_;
    return reaped_;
  }

  Outcome Wait() {
    Outcome o;
    int status = status_;
    if (pid_ > 0 && (reaped_ || waitpid(pid_, &status, 0) == pid_)) {
      o.killed = WIFSIGNALED(status);
      o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    waited_ = true;
    o.out = Read(outFile_);
    o.err = Read(errFile_);
    return o;
  }

 private:
  static std::string Read(const std::string& path) {
    std::ifstream f(path);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }
  pid_t pid_ = -1;
  bool waited_ = false;
  bool reaped_ = false;  // ended, seen by Ended()
  int status_ = 0;
  std::string outFile_, errFile_;
};

inline Outcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::vector<std::pair<std::string, std::string>>& env = {}) {
  Process p(program, args, env);
  return p.Wait();
}

// Waits until a file exists (a paused process made it); false after 30 s.
inline bool WaitForFile(const std::filesystem::path& file) {
  for (int i = 0; i < 3000; ++i) {
    if (std::filesystem::exists(file)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace hosttest
