// The service control manager stand-in (see winsvc.h).
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "platform/winsvc.h"

extern char** environ;

namespace {

constexpr char16_t kServicesKey[] = u"SYSTEM\\CurrentControlSet\\Services";

struct ScObject {
  bool bManager = false;
  std::u16string name;  // a service's name
  DWORD access = 0;
};

std::mutex g_mutex;
std::set<ScObject*> g_handles;

ScObject* Find(SC_HANDLE h) {
  auto* p = reinterpret_cast<ScObject*>(h);
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_handles.count(p) ? p : nullptr;
}

SC_HANDLE Add(ScObject* o) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_handles.insert(o);
  return reinterpret_cast<SC_HANDLE>(o);
}

bool Setting(const char* name) { return zv::settings::Get(name).value_or("") == "1"; }

std::u16string KeyOf(const std::u16string& name) { return std::u16string(kServicesKey) + u"\\" + name; }

HKEY OpenService(const std::u16string& name, REGSAM sam) {
  HKEY h = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, KeyOf(name).c_str(), 0, sam, &h) != ERROR_SUCCESS) return nullptr;
  return h;
}

bool SetDword(HKEY h, const char16_t* name, DWORD v) {
  return RegSetValueExW(h, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v) == ERROR_SUCCESS;
}
DWORD GetDword(HKEY h, const char16_t* name, DWORD fallback = 0) {
  DWORD v = 0, cb = sizeof v, type = 0;
  if (RegQueryValueExW(h, name, nullptr, &type, reinterpret_cast<BYTE*>(&v), &cb) != ERROR_SUCCESS ||
      type != REG_DWORD)
    return fallback;
  return v;
}
bool SetText(HKEY h, const char16_t* name, const std::u16string& text, DWORD type = REG_SZ) {
  return RegSetValueExW(h, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(char16_t))) == ERROR_SUCCESS;
}
std::u16string GetText(HKEY h, const char16_t* name) {
  DWORD cb = 0, type = 0;
  if (RegQueryValueExW(h, name, nullptr, &type, nullptr, &cb) != ERROR_SUCCESS || cb == 0) return {};
  std::u16string text(cb / sizeof(char16_t) + 1, u'\0');
  if (RegQueryValueExW(h, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &cb) != ERROR_SUCCESS) return {};
  text.resize(zv::StrLenN(text.c_str(), text.size()));
  return text;
}

// Whether the program with that id still runs (a child of this process is
// reaped when it has ended).
bool Alive(pid_t pid) {
  if (pid <= 0) return false;
  int status = 0;
  const pid_t r = waitpid(pid, &status, WNOHANG);
  if (r == pid) return false;
  if (r == 0) return true;
  if (kill(pid, 0) != 0) return false;
  // Not a child of ours: a zombie waits for its own parent.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

DWORD StateOf(HKEY h) {
  const pid_t pid = static_cast<pid_t>(GetDword(h, u"ZvPid"));
  if (Alive(pid)) return GetDword(h, u"ZvStopRequested") ? SERVICE_STOP_PENDING : SERVICE_RUNNING;
  if (pid) {
    RegDeleteValueW(h, u"ZvPid");
    RegDeleteValueW(h, u"ZvStopRequested");
  }
  return SERVICE_STOPPED;
}

void FillStatus(DWORD state, LPSERVICE_STATUS s) {
  if (!s) return;
  std::memset(s, 0, sizeof *s);
  s->dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  s->dwCurrentState = state;
  s->dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
}

// The program and arguments of an image path: a quoted or single-token
// program as it is; an unquoted one with spaces by its shortest prefix that
// names an existing file.
bool ProgramOf(const std::u16string& imagePath, std::filesystem::path* program, std::vector<std::string>* args) {
  std::vector<std::u16string> tokens = zv::process::SplitCommandLine(imagePath);
  if (tokens.empty()) return false;
  size_t used = 1;
  std::u16string name = tokens[0];
  if (!imagePath.empty() && imagePath[0] != u'"') {
    for (size_t n = 1; n <= tokens.size(); ++n) {
      std::u16string candidate = tokens[0];
      for (size_t k = 1; k < n; ++k) candidate += u" " + tokens[k];
      const std::filesystem::path host = zv::fs::ToHostPath(candidate);
      if (std::filesystem::is_regular_file(host)) {
        name = candidate;
        used = n;
        break;
      }
    }
  }
  *program = zv::fs::ToHostPath(name);
  if (!std::filesystem::is_regular_file(*program)) return false;
  args->clear();
  for (size_t k = used; k < tokens.size(); ++k) args->push_back(zv::Utf16ToUtf8(tokens[k]));
  return true;
}

}  // namespace

SC_HANDLE OpenSCManagerW(LPCWSTR lpMachineName, LPCWSTR, DWORD dwDesiredAccess) {
  if ((lpMachineName && *lpMachineName) || Setting("ServiceManagerUnavailable")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  auto* o = new ScObject();
  o->bManager = true;
  o->access = dwDesiredAccess;
  SetLastError(ERROR_SUCCESS);
  return Add(o);
}

SC_HANDLE CreateServiceW(SC_HANDLE hSCManager, LPCWSTR lpServiceName, LPCWSTR lpDisplayName, DWORD dwDesiredAccess,
                         DWORD dwServiceType, DWORD dwStartType, DWORD dwErrorControl, LPCWSTR lpBinaryPathName,
                         LPCWSTR, LPDWORD lpdwTagId, LPCWSTR, LPCWSTR lpServiceStartName, LPCWSTR) {
  ScObject* m = Find(hSCManager);
  if (!m || !m->bManager) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!lpServiceName || !*lpServiceName || !lpBinaryPathName || !*lpBinaryPathName ||
      std::u16string(lpServiceName).find_first_of(u"\\/") != std::u16string::npos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (HKEY existing = OpenService(lpServiceName, KEY_READ)) {
    RegCloseKey(existing);
    SetLastError(ERROR_SERVICE_EXISTS);
    return nullptr;
  }
  HKEY h = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, KeyOf(lpServiceName).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                      nullptr) != ERROR_SUCCESS) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  const bool ok = SetDword(h, u"Type", dwServiceType) && SetDword(h, u"Start", dwStartType) &&
                  SetDword(h, u"ErrorControl", dwErrorControl) &&
                  SetText(h, u"ImagePath", lpBinaryPathName, REG_EXPAND_SZ) &&
                  SetText(h, u"DisplayName", lpDisplayName ? lpDisplayName : lpServiceName) &&
                  SetText(h, u"ObjectName", lpServiceStartName ? lpServiceStartName : u"LocalSystem");
  RegCloseKey(h);
  if (!ok) {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, KeyOf(lpServiceName).c_str());
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  if (lpdwTagId) *lpdwTagId = 0;
  auto* o = new ScObject();
  o->name = lpServiceName;
  o->access = dwDesiredAccess;
  SetLastError(ERROR_SUCCESS);
  return Add(o);
}

SC_HANDLE OpenServiceW(SC_HANDLE hSCManager, LPCWSTR lpServiceName, DWORD dwDesiredAccess) {
  ScObject* m = Find(hSCManager);
  if (!m || !m->bManager) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!lpServiceName || !*lpServiceName) {
    SetLastError(ERROR_INVALID_NAME);
    return nullptr;
  }
  HKEY h = OpenService(lpServiceName, KEY_READ);
  if (!h) {
    SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
    return nullptr;
  }
  RegCloseKey(h);
  auto* o = new ScObject();
  o->name = lpServiceName;
  o->access = dwDesiredAccess;
  SetLastError(ERROR_SUCCESS);
  return Add(o);
}

namespace {

// The service behind a handle, with the asked right; sets the error.
HKEY ServiceKey(SC_HANDLE h, DWORD right, REGSAM sam = KEY_ALL_ACCESS) {
  ScObject* o = Find(h);
  if (!o || o->bManager) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if ((o->access & right) != right) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  HKEY key = OpenService(o->name, sam);
  if (!key) SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
  return key;
}

}  // namespace

BOOL StartServiceW(SC_HANDLE hService, DWORD dwNumServiceArgs, LPCWSTR* lpServiceArgVectors) {
  HKEY h = ServiceKey(hService, SERVICE_START);
  if (!h) return FALSE;
  if (StateOf(h) != SERVICE_STOPPED) {
    RegCloseKey(h);
    SetLastError(ERROR_SERVICE_ALREADY_RUNNING);
    return FALSE;
  }
  std::filesystem::path program;
  std::vector<std::string> args;
  if (!ProgramOf(GetText(h, u"ImagePath"), &program, &args)) {
    RegCloseKey(h);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  for (DWORD i = 0; i < dwNumServiceArgs && lpServiceArgVectors; ++i)
    if (lpServiceArgVectors[i]) args.push_back(zv::Utf16ToUtf8(lpServiceArgVectors[i]));
  // A file that came from a download has no execute bit of its own.
  std::error_code ec;
  std::filesystem::permissions(program, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add, ec);
  std::vector<std::string> argvText = {program.string()};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    RegCloseKey(h);
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  const bool ok = SetDword(h, u"ZvPid", static_cast<DWORD>(pid)) && SetDword(h, u"ZvStopRequested", 0);
  RegCloseKey(h);
  if (!ok) {
    kill(pid, SIGTERM);
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL ControlService(SC_HANDLE hService, DWORD dwControl, LPSERVICE_STATUS lpServiceStatus) {
  if (dwControl != SERVICE_CONTROL_STOP) {
    SetLastError(ERROR_INVALID_SERVICE_CONTROL);
    return FALSE;
  }
  HKEY h = ServiceKey(hService, SERVICE_STOP);
  if (!h) return FALSE;
  const DWORD state = StateOf(h);
  if (state == SERVICE_STOPPED) {
    RegCloseKey(h);
    FillStatus(SERVICE_STOPPED, lpServiceStatus);
    SetLastError(ERROR_SERVICE_NOT_ACTIVE);
    return FALSE;
  }
  SetDword(h, u"ZvStopRequested", 1);
  if (!Setting("ServiceStopIgnored")) kill(static_cast<pid_t>(GetDword(h, u"ZvPid")), SIGTERM);
  RegCloseKey(h);
  FillStatus(SERVICE_STOP_PENDING, lpServiceStatus);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL QueryServiceStatus(SC_HANDLE hService, LPSERVICE_STATUS lpServiceStatus) {
  if (!lpServiceStatus) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  HKEY h = ServiceKey(hService, SERVICE_QUERY_STATUS);
  if (!h) return FALSE;
  FillStatus(StateOf(h), lpServiceStatus);
  RegCloseKey(h);
  return TRUE;
}

BOOL QueryServiceConfigW(SC_HANDLE hService, LPQUERY_SERVICE_CONFIGW lpServiceConfig, DWORD cbBufSize,
                         LPDWORD pcbBytesNeeded) {
  if (!pcbBytesNeeded) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  HKEY h = ServiceKey(hService, SERVICE_QUERY_CONFIG, KEY_READ);
  if (!h) return FALSE;
  const std::u16string path = GetText(h, u"ImagePath"), display = GetText(h, u"DisplayName"),
                       account = GetText(h, u"ObjectName");
  const DWORD type = GetDword(h, u"Type"), start = GetDword(h, u"Start"), error = GetDword(h, u"ErrorControl");
  RegCloseKey(h);
  const std::u16string texts[] = {path, u"", u"", account, display};  // path, group, dependencies, account, name
  size_t cb = sizeof(QUERY_SERVICE_CONFIGW);
  for (const auto& t : texts) cb += (t.size() + 1) * sizeof(char16_t);
  cb += sizeof(char16_t);  // the dependencies' list ends with a second terminator
  if (!lpServiceConfig || cbBufSize < cb) {
    *pcbBytesNeeded = static_cast<DWORD>(cb);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memset(lpServiceConfig, 0, cb);
  lpServiceConfig->dwServiceType = type;
  lpServiceConfig->dwStartType = start;
  lpServiceConfig->dwErrorControl = error;
  auto* out = reinterpret_cast<char16_t*>(lpServiceConfig + 1);
  LPWSTR* fields[] = {&lpServiceConfig->lpBinaryPathName, &lpServiceConfig->lpLoadOrderGroup,
                      &lpServiceConfig->lpDependencies, &lpServiceConfig->lpServiceStartName,
                      &lpServiceConfig->lpDisplayName};
  for (size_t i = 0; i < 5; ++i) {
    *fields[i] = out;
    std::memcpy(out, texts[i].c_str(), (texts[i].size() + 1) * sizeof(char16_t));
    out += texts[i].size() + 1 + (i == 2 ? 1 : 0);
  }
  *pcbBytesNeeded = static_cast<DWORD>(cb);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL ChangeServiceConfigW(SC_HANDLE hService, DWORD dwServiceType, DWORD dwStartType, DWORD dwErrorControl,
                          LPCWSTR lpBinaryPathName, LPCWSTR, LPDWORD, LPCWSTR, LPCWSTR, LPCWSTR,
                          LPCWSTR lpDisplayName) {
  HKEY h = ServiceKey(hService, SERVICE_CHANGE_CONFIG);
  if (!h) return FALSE;
  bool ok = true;
  if (dwServiceType != SERVICE_NO_CHANGE) ok = ok && SetDword(h, u"Type", dwServiceType);
  if (dwStartType != SERVICE_NO_CHANGE) ok = ok && SetDword(h, u"Start", dwStartType);
  if (dwErrorControl != SERVICE_NO_CHANGE) ok = ok && SetDword(h, u"ErrorControl", dwErrorControl);
  if (lpBinaryPathName) ok = ok && SetText(h, u"ImagePath", lpBinaryPathName, REG_EXPAND_SZ);
  if (lpDisplayName) ok = ok && SetText(h, u"DisplayName", lpDisplayName);
  RegCloseKey(h);
  if (!ok) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL DeleteService(SC_HANDLE hService) {
  HKEY h = ServiceKey(hService, DELETE, KEY_READ);
  if (!h) return FALSE;
  RegCloseKey(h);
  if (Setting("ServiceDeleteFails")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  const std::u16string name = Find(hService)->name;
  if (RegDeleteTreeW(HKEY_LOCAL_MACHINE, KeyOf(name).c_str()) != ERROR_SUCCESS) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL CloseServiceHandle(SC_HANDLE hSCObject) {
  auto* p = reinterpret_cast<ScObject*>(hSCObject);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_handles.erase(p)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  delete p;
  return TRUE;
}
