// CreateProcessW on the host: posix_spawn of the mapped program with the
// argument vector of the Windows command line.
#include "platform/process.h"
#include "platform/shellapi.h"

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/strings.h"
#include "platform/threads.h"
#include "waitable.h"

extern char** environ;

namespace {

// The command line a child was started with (see GetCommandLineW).
constexpr const char* kCommandLineVariable = "ZV_PROCESS_COMMAND_LINE";

// One process, shared by its process and thread handles. The last handle
// closed collects a child's exit status, in the background when it still
// runs, so that no finished child stays behind. A process this one did not
// start (OpenProcess) is watched through a pidfd.
struct ProcessState {
  pid_t pid = 0;
  bool child = true;
  int pidfd = -1;        // not a child: readable once the process has ended
  bool exited = false;   // under the hub mutex
  bool terminated = false;
  DWORD terminateCode = 0;
  DWORD exitCode = STILL_ACTIVE;

  // Collects the status when the process has ended; hub mutex held.
  bool Poll() {
    if (exited) return true;
    if (!child) {
      pollfd p{pidfd, POLLIN, 0};
      if (pidfd < 0 || ::poll(&p, 1, 0) > 0) {
        exited = true;
        exitCode = terminated ? terminateCode : 0;
      }
      return exited;
    }
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      exited = true;
      if (WIFSIGNALED(status) && terminated)
        exitCode = terminateCode;
      else
        exitCode = WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status))
                                     : static_cast<DWORD>(128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0));
    } else if (r < 0) {
      exited = true;  // collected elsewhere; the status is lost
      exitCode = terminated ? terminateCode : 0;
    }
    return exited;
  }

  ~ProcessState() {
    if (!child) {
      if (pidfd >= 0) ::close(pidfd);
      return;
    }
    bool done;
    {
      std::lock_guard<std::mutex> lock(zv::waits::HubMutex());
      done = Poll();
    }
    if (!done) {
      const pid_t c = pid;
      std::thread([c] {
        int status = 0;
        ::waitpid(c, &status, 0);
      }).detach();
    }
  }
};

// The children this process started, by id, so that OpenProcess of one of
// them shares its state. Hub mutex held.
std::map<pid_t, std::weak_ptr<ProcessState>>& Children() {
  static auto* children = new std::map<pid_t, std::weak_ptr<ProcessState>>;
  return *children;
}

class ProcessObject final : public zv::waits::Waitable {
 public:
  explicit ProcessObject(std::shared_ptr<ProcessState> state) : state_(std::move(state)) {}
  bool Ready() override { return state_->Poll(); }
  bool TryTake() override { return state_->Poll(); }
  bool Shared() const override { return true; }
  const std::shared_ptr<ProcessState>& State() const { return state_; }

 private:
  std::shared_ptr<ProcessState> state_;
};

bool IsFile(const std::filesystem::path& p) {
  std::error_code ec;
  return !p.empty() && std::filesystem::is_regular_file(p, ec);
}

// The host file of a program name; empty when there is none.
std::filesystem::path FindProgram(const std::u16string& name) {
  std::filesystem::path host = zv::fs::ToHostPath(name);
  if (IsFile(host)) return host;
  const size_t slash = name.find_last_of(u"\\/");
  const size_t dot = name.rfind(u'.');
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) {
    host = zv::fs::ToHostPath(name + u".exe");
    if (IsFile(host)) return host;
  }
  return {};
}

std::vector<std::string> EnvironmentOf(LPVOID block, bool unicode) {
  std::vector<std::string> env;
  if (!block) {
    for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
    return env;
  }
  if (unicode) {
    for (const char16_t* p = static_cast<const char16_t*>(block); *p;) {
      const std::u16string_view entry(p);
      env.push_back(zv::Utf16ToUtf8(entry));
      p += entry.size() + 1;
    }
  } else {
    for (const char* p = static_cast<const char*>(block); *p;) {
      const std::string_view entry(p);
      env.emplace_back(entry);
      p += entry.size() + 1;
    }
  }
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> v;
  v.reserve(texts.size() + 1);
  for (std::string& s : texts) v.push_back(s.data());
  v.push_back(nullptr);
  return v;
}

}  // namespace

namespace zv::process {

std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
  std::vector<std::u16string> args;
  size_t i = 0;
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
  // The program name: quoted up to the next quote, else up to white space.
  std::u16string first;
  if (i < line.size() && line[i] == u'"') {
    ++i;
    while (i < line.size() && line[i] != u'"') first += line[i++];
    if (i < line.size()) ++i;
  } else {
    while (i < line.size() && !blank(line[i])) first += line[i++];
  }
  args.push_back(first);
  for (;;) {
    while (i < line.size() && blank(line[i])) ++i;
    if (i >= line.size()) break;
    std::u16string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || !blank(line[i]))) {
      if (line[i] == u'\\') {
        size_t n = 0;
        while (i < line.size() && line[i] == u'\\') {
          ++n;
          ++i;
        }
        if (i < line.size() && line[i] == u'"') {
          arg.append(n / 2, u'\\');
          if (n % 2) {
            arg += u'"';
            ++i;
          }
        } else {
          arg.append(n, u'\\');
        }
      } else if (line[i] == u'"') {
        if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
          arg += u'"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += line[i++];
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

}  // namespace zv::process

namespace zv::process {
namespace {
std::mutex& RecordMutex() {
  static auto* m = new std::mutex;
  return *m;
}
std::vector<StartRecord>& Records() {
  static auto* records = new std::vector<StartRecord>;
  return *records;
}
}  // namespace

std::vector<StartRecord> StartRecords() {
  std::lock_guard<std::mutex> lock(RecordMutex());
  return Records();
}

void ClearStartRecords() {
  std::lock_guard<std::mutex> lock(RecordMutex());
  Records().clear();
}

}  // namespace zv::process

namespace {

// posix_spawn returns once the child has let go of this process's memory,
// which is before the kernel has laid out the new program's arguments and
// environment: for that moment the child's /proc entry shows no environment,
// so a process snapshot could not tell which state folder it runs on. A
// Windows process exists whole once CreateProcess returns; so does ours:
// wait until the environment is in place (or the child has already ended).
// Every child's environment holds at least its command line variable.
void WaitUntilStarted(pid_t pid) {
  const std::string environ_path = "/proc/" + std::to_string(pid) + "/environ";
  const std::string stat_path = "/proc/" + std::to_string(pid) + "/stat";
  for (int round = 0; round < 1000000; ++round) {
    std::FILE* f = std::fopen(environ_path.c_str(), "rb");
    if (!f) return;  // gone, or not ours to read
    const int c = std::fgetc(f);
    std::fclose(f);
    if (c != EOF) return;
    std::FILE* st = std::fopen(stat_path.c_str(), "rb");
    if (!st) return;
    char line[256] = {};
    const size_t n = std::fread(line, 1, sizeof line - 1, st);
    std::fclose(st);
    const char* paren = n ? std::strrchr(line, ')') : nullptr;
    if (!paren || paren[1] != ' ' || paren[2] == 'Z' || paren[2] == 'X') return;  // ended meanwhile
    sched_yield();
  }
}

}  // namespace

BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL, DWORD dwCreationFlags, LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory,
                    LPSTARTUPINFOW, LPPROCESS_INFORMATION lpProcessInformation) {
  return zv::process::CreateProcessAtLevel(0x2000, lpApplicationName, lpCommandLine, dwCreationFlags, lpEnvironment,
                                           lpCurrentDirectory, lpProcessInformation);
}

BOOL zv::process::CreateProcessAtLevel(DWORD dwIntegrityRid, LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                                       DWORD dwCreationFlags, LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory,
                                       LPPROCESS_INFORMATION lpProcessInformation) {
  if (!lpProcessInformation || ((!lpApplicationName || !*lpApplicationName) && (!lpCommandLine || !*lpCommandLine))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<std::u16string> args =
      zv::process::SplitCommandLine(lpCommandLine ? std::u16string_view(lpCommandLine) : std::u16string_view());
  const std::u16string program = lpApplicationName && *lpApplicationName ? std::u16string(lpApplicationName) : args[0];
  if (args.empty() || args[0].empty()) args.assign(1, program);
  const std::filesystem::path host = FindProgram(program);
  if (host.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }

  std::vector<std::string> argv8;
  argv8.reserve(args.size());
  for (const std::u16string& a : args) argv8.push_back(zv::Utf16ToUtf8(a));
  std::vector<std::string> env8 = EnvironmentOf(lpEnvironment, (dwCreationFlags & CREATE_UNICODE_ENVIRONMENT) != 0);
  // The line itself, for the child's GetCommandLineW.
  std::erase_if(env8, [](const std::string& e) { return e.rfind(kCommandLineVariable + std::string("="), 0) == 0; });
  env8.push_back(std::string(kCommandLineVariable) + "=" +
                 zv::Utf16ToUtf8(lpCommandLine && *lpCommandLine ? std::u16string_view(lpCommandLine)
                                                                  : std::u16string_view(program)));
  std::vector<char*> argv = Pointers(argv8);
  std::vector<char*> envp = Pointers(env8);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (lpCurrentDirectory && *lpCurrentDirectory) {
    const std::filesystem::path dir = zv::fs::ToHostPath(lpCurrentDirectory);
    std::error_code ec;
    if (dir.empty() || !std::filesystem::is_directory(dir, ec)) {
      posix_spawn_file_actions_destroy(&actions);
      SetLastError(ERROR_PATH_NOT_FOUND);
      return FALSE;
    }
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  }
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, host.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    SetLastError(rc == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  WaitUntilStarted(pid);

  auto state = std::make_shared<ProcessState>();
  state->pid = pid;
  {
    std::lock_guard<std::mutex> lock(zv::waits::HubMutex());
    auto& children = Children();
    for (auto it = children.begin(); it != children.end();) it = it->second.expired() ? children.erase(it) : ++it;
    children[pid] = state;
  }
  lpProcessInformation->hProcess = zv::handles::Register(std::make_unique<ProcessObject>(state));
  lpProcessInformation->hThread = zv::handles::Register(std::make_unique<ProcessObject>(state));
  lpProcessInformation->dwProcessId = static_cast<DWORD>(pid);
  lpProcessInformation->dwThreadId = static_cast<DWORD>(pid);
  {
    std::lock_guard<std::mutex> lock(zv::process::RecordMutex());
    auto& records = zv::process::Records();
    if (records.size() >= 256) records.erase(records.begin());  // a long-running process keeps the recent ones
    records.push_back({lpApplicationName ? std::u16string(lpApplicationName) : std::u16string(),
                                      lpCommandLine ? std::u16string(lpCommandLine) : std::u16string(),
                                      dwCreationFlags, dwIntegrityRid, static_cast<DWORD>(pid)});
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
  auto p = zv::handles::LookupAs<ProcessObject>(hProcess);
  if (!p || !lpExitCode) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(zv::waits::HubMutex());
  p->State()->Poll();
  *lpExitCode = p->State()->exitCode;
  return TRUE;
}

DWORD GetProcessId(HANDLE hProcess) {
  auto p = zv::handles::LookupAs<ProcessObject>(hProcess);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return static_cast<DWORD>(p->State()->pid);
}

HANDLE OpenProcess(DWORD /*dwDesiredAccess*/, BOOL /*bInheritHandle*/, DWORD dwProcessId) {
  const pid_t pid = static_cast<pid_t>(dwProcessId);
  if (pid <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::shared_ptr<ProcessState> state;
  {
    std::lock_guard<std::mutex> lock(zv::waits::HubMutex());
    auto it = Children().find(pid);
    if (it != Children().end()) state = it->second.lock();
    if (state && state->Poll()) state.reset();  // ended: the id may be another process's now
  }
  if (!state) {
    if (::kill(pid, 0) != 0) {
      SetLastError(errno == EPERM ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) {
      SetLastError(errno == EPERM ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    state = std::make_shared<ProcessState>();
    state->pid = pid;
    state->child = false;
    state->pidfd = fd;
  }
  SetLastError(ERROR_SUCCESS);
  return zv::handles::Register(std::make_unique<ProcessObject>(state));
}

BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode) {
  auto p = zv::handles::LookupAs<ProcessObject>(hProcess);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const std::shared_ptr<ProcessState>& state = p->State();
  {
    std::lock_guard<std::mutex> lock(zv::waits::HubMutex());
    if (state->Poll()) {
      SetLastError(ERROR_ACCESS_DENIED);  // as Windows answers for an ended process
      return FALSE;
    }
    state->terminated = true;
    state->terminateCode = uExitCode;
  }
  if (::kill(state->pid, SIGKILL) != 0) {
    SetLastError(errno == EPERM ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  zv::waits::NotifyAll();
  return TRUE;
}


namespace {

// The arguments of this process as the kernel keeps them.
std::vector<std::u16string> OwnArguments() {
  std::vector<std::u16string> args;
  FILE* f = std::fopen("/proc/self/cmdline", "rb");
  if (!f) return args;
  std::string all;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) all.append(buf, n);
  std::fclose(f);
  for (size_t at = 0; at < all.size();) {
    const size_t end = all.find('\0', at);
    const size_t stop = end == std::string::npos ? all.size() : end;
    args.push_back(zv::Utf8ToUtf16(all.substr(at, stop - at)));
    at = stop + 1;
  }
  return args;
}

std::u16string Quoted(const std::u16string& arg) {
  if (!arg.empty() && arg.find_first_of(u" \t\"") == std::u16string::npos) return arg;
  std::u16string q = u"\"";
  size_t backslashes = 0;
  for (char16_t c : arg) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    q.append(c == u'"' ? 2 * backslashes + 1 : backslashes, u'\\');
    backslashes = 0;
    q += c;
  }
  q.append(2 * backslashes, u'\\');
  return q + u"\"";
}

std::u16string OwnCommandLine() {
  const std::vector<std::u16string> args = OwnArguments();
  if (const char* given = std::getenv(kCommandLineVariable)) {
    const std::u16string line = zv::Utf8ToUtf16(given);
    const std::vector<std::u16string> split = zv::process::SplitCommandLine(line);
    // Only the line this process was started with: its arguments after the
    // program name are this process's.
    if (split.size() == args.size() && std::equal(split.begin() + (split.empty() ? 0 : 1), split.end(),
                                                  args.begin() + (args.empty() ? 0 : 1)))
      return line;
  }
  std::u16string line;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) line += u' ';
    line += Quoted(args[i]);
  }
  return line;
}

}  // namespace

namespace {
std::mutex g_commandLineMutex;
std::u16string g_testCommandLine;
bool g_bTestCommandLine = false;
}  // namespace

LPWSTR GetCommandLineW() {
  static std::u16string line = OwnCommandLine();
  std::lock_guard<std::mutex> lock(g_commandLineMutex);
  return g_bTestCommandLine ? g_testCommandLine.data() : line.data();
}

void zv::shell::SetCommandLineForTests(const char16_t* pszLine) {
  std::lock_guard<std::mutex> lock(g_commandLineMutex);
  g_bTestCommandLine = pszLine != nullptr;
  g_testCommandLine = pszLine ? pszLine : u"";
}
