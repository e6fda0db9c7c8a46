// Page counting of PostScript sections.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "pjl_device/device.h"

extern char** environ;

namespace pjl_device {

std::optional<uint32_t> CountPostScriptPages(const std::string& path, const std::string& gs,
                                             std::chrono::seconds limit) {
  // The job runs inside "stopped" so that an error ends it the way a
  // printer's error handler would, keeping the pages already shown; the
  // page device counts every page.
  std::string escaped;
  for (char c : path) {
    if (c == '(' || c == ')' || c == '\\') escaped.push_back('\\');
    escaped.push_back(c);
  }
  std::string program = "{ (" + escaped + ") run } stopped pop (\nPJLSIM-PAGES ) print "
                        "currentpagedevice /PageCount get == flush";
  std::string permit = "--permit-file-read=" + path;
  const char* argv[] = {gs.c_str(), "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage",
                        permit.c_str(), "-c", program.c_str(), nullptr};
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, gs.c_str(), &fa, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(out[1]);
  if (rc != 0) {
    ::close(out[0]);
    return std::nullopt;
  }
  std::string text;
  auto deadline = std::chrono::steady_clock::now() + limit;
  bool timed_out = false;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    pollfd p{out[0], POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(left.count()));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      timed_out = r == 0;
      break;
    }
    char buf[4096];
    ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    if (text.size() < 65536) text.append(buf, static_cast<size_t>(n));
  }
  ::close(out[0]);
  if (timed_out) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timed_out) return std::nullopt;
  size_t at = text.rfind("PJLSIM-PAGES ");
  if (at == std::string::npos) return std::nullopt;
  uint32_t pages = 0;
  bool digits = false;
  for (size_t i = at + 13; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    pages = pages * 10 + static_cast<uint32_t>(text[i] - '0');
    digits = true;
  }
  if (!digits) return std::nullopt;
  return pages;
}

uint32_t CountShowpage(const std::string& data) {
  uint32_t n = 0;
  constexpr std::string_view kWord = "showpage";
  for (size_t at = data.find(kWord); at != std::string::npos; at = data.find(kWord, at + kWord.size())) {
    auto delim = [](char c) {
      return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '}' || c == '{' || c == '/' ||
             c == '(' || c == ')';
    };
    bool before = at == 0 || delim(data[at - 1]);
    bool after = at + kWord.size() == data.size() || delim(data[at + kWord.size()]);
    if (before && after && (at == 0 || data[at - 1] != '/')) ++n;
  }
  return n;
}

}  // namespace pjl_device
