// Process snapshots from /proc.
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "proc_stat.h"
#include "platform/errors.h"
#include "platform/handles.h"
#include "platform/strings.h"
#include "platform/tlhelp32.h"

namespace {

class Snapshot final : public zv::handles::HandleObject {
 public:
  std::vector<PROCESSENTRY32W> entries;
  size_t next = 0;
};

// The program file's name: the last part of the executable's path. A
// script runs in its interpreter, whose file is the executable: then the
// name the system keeps for the process (the script's, cut at 15
// characters) is not the start of the executable's name and is taken.
std::string ProgramName(const std::string& dir) {
  std::ifstream commFile(dir + "/comm");
  std::string comm;
  std::getline(commFile, comm);
  char target[4096];
  const ssize_t n = ::readlink((dir + "/exe").c_str(), target, sizeof target - 1);
  if (n <= 0) return comm;
  std::string path(target, static_cast<size_t>(n));
  const std::string deleted = " (deleted)";
  if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
    path.resize(path.size() - deleted.size());
  const size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (!comm.empty() && name.compare(0, comm.size(), comm) != 0) return comm;
  return name;
}

// Parent id and thread count from /proc/<pid>/stat (fields 4 and 20).
void ReadStat(const std::string& dir, PROCESSENTRY32W* e) {
  const std::vector<std::string> fields = zv::procstat::Fields(dir + "/stat");
  if (fields.size() > 17) {
    e->th32ParentProcessID = static_cast<DWORD>(zv::procstat::Field(fields, 4));
    e->cntThreads = static_cast<DWORD>(zv::procstat::Field(fields, 20));
  }
}

// The state folder a process runs on, as its environment gave it at its
// start (empty: the default folder); nullopt when the environment cannot be
// read.
std::optional<std::string> StateFolderOf(const std::string& dir) {
  std::ifstream in(dir + "/environ", std::ios::binary);
  if (!in) return std::nullopt;
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  static constexpr char kName[] = "ZV_STATE_DIR=";
  size_t at = 0;
  while (at < all.size()) {
    size_t end = all.find('\0', at);
    if (end == std::string::npos) end = all.size();
    if (all.compare(at, sizeof kName - 1, kName) == 0) return all.substr(at + sizeof kName - 1, end - at - (sizeof kName - 1));
    at = end + 1;
  }
  return std::string();
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

BOOL Take(HANDLE hSnapshot, LPPROCESSENTRY32W lppe, bool first) {
  auto snap = zv::handles::LookupAs<Snapshot>(hSnapshot);
  if (!snap) return Fail(ERROR_INVALID_HANDLE);
  if (!lppe || lppe->dwSize < sizeof(PROCESSENTRY32W)) return Fail(ERROR_BAD_LENGTH);
  if (first) snap->next = 0;
  if (snap->next >= snap->entries.size()) return Fail(ERROR_NO_MORE_FILES);
  *lppe = snap->entries[snap->next++];
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

}  // namespace

HANDLE CreateToolhelp32Snapshot(DWORD dwFlags, DWORD /*th32ProcessID*/) {
  if (dwFlags != TH32CS_SNAPPROCESS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  auto snap = std::make_unique<Snapshot>();
  // The machine is the state folder: a snapshot lists the processes that
  // run on this one (started with its folder in their environment), and
  // this process itself, never those of another folder (such as another
  // test program's, which may run programs of the same names).
  const char* own = std::getenv("ZV_STATE_DIR");
  const std::string ownFolder = own ? own : "";
  const unsigned long self = static_cast<unsigned long>(::getpid());
  DIR* proc = ::opendir("/proc");
  if (!proc) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  while (dirent* d = ::readdir(proc)) {
    char* end = nullptr;
    const unsigned long pid = std::strtoul(d->d_name, &end, 10);
    if (!end || *end || pid == 0) continue;
    const std::string dir = std::string("/proc/") + d->d_name;
    if (pid != self) {
      const std::optional<std::string> folder = StateFolderOf(dir);
      if (!folder || *folder != ownFolder) continue;
    }
    const std::string name = ProgramName(dir);
    if (name.empty()) continue;  // ended meanwhile
    PROCESSENTRY32W e{};
    e.dwSize = sizeof e;
    e.th32ProcessID = static_cast<DWORD>(pid);
    e.pcPriClassBase = 8;
    ReadStat(dir, &e);
    const std::u16string wide = zv::Utf8ToUtf16(name);
    const size_t n = std::min<size_t>(wide.size(), 259);
    std::memcpy(e.szExeFile, wide.data(), n * sizeof(WCHAR));
    e.szExeFile[n] = 0;
    snap->entries.push_back(e);
  }
  ::closedir(proc);
  SetLastError(ERROR_SUCCESS);
  return zv::handles::Register(std::move(snap));
}

BOOL Process32FirstW(HANDLE hSnapshot, LPPROCESSENTRY32W lppe) { return Take(hSnapshot, lppe, true); }
BOOL Process32NextW(HANDLE hSnapshot, LPPROCESSENTRY32W lppe) { return Take(hSnapshot, lppe, false); }
