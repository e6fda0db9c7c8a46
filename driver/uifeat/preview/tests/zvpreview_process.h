// The preview application's stand-in (zvpreview) as a child process of a
// test: its log lines are read from its standard output as it writes them;
// it is stopped by its pid.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

extern char** environ;

namespace preview_test {

class ZvPreview {
 public:
  explicit ZvPreview(std::vector<std::string> args) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    args.insert(args.begin(), ZV_ZVPREVIEW_PATH);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, ZV_ZVPREVIEW_PATH, &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out_ = ::fdopen(fds[0], "r");
  }
  ~ZvPreview() {
    if (pid_) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_) std::fclose(out_);
  }
  ZvPreview(const ZvPreview&) = delete;
  ZvPreview& operator=(const ZvPreview&) = delete;

  bool ok() const { return pid_ && out_; }
  // The next line (without its line feed); empty at the end.
  std::string Next() {
    char line[1024];
    if (!out_ || !std::fgets(line, sizeof line, out_)) return {};
    std::string s(line);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  // Reads lines until one starts with any of the beginnings; that line (or
  // empty at the end). The lines passed are kept in `skipped`.
  std::string Until(std::initializer_list<const char*> beginnings, std::vector<std::string>* skipped = nullptr) {
    for (;;) {
      std::string line = Next();
      if (line.empty()) return line;
      for (const char* b : beginnings)
        if (line.rfind(b, 0) == 0) return line;
      if (skipped) skipped->push_back(line);
    }
  }
  // The value of "key=" in a message line.
  static std::string Field(const std::string& line, const std::string& key) {
    const size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) return {};
    const size_t from = at + key.size() + 2;
    return line.substr(from, line.find(' ', from) - from);
  }
  // "message command=N ..." lines: their command numbers.
  static std::string Command(const std::string& line) { return Field(line, "command"); }

 private:
  pid_t pid_ = 0;
  FILE* out_ = nullptr;
};

}  // namespace preview_test
