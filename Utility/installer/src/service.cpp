#include "service.h"

#include <vector>

#include "log.h"
#include "paths.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/winsvc.h"
#include "zvapi.h"

const std::vector<std::u16string> kServiceFiles = {u"XNService.exe", u"Log4net.dll", u"Quorvin.dll", u"Tessaly.dll"};

namespace {

struct ScHandle {
  SC_HANDLE h = nullptr;
  ScHandle() = default;
  explicit ScHandle(SC_HANDLE handle) : h(handle) {}
  ~ScHandle() {
    if (h) CloseServiceHandle(h);
  }
  ScHandle(const ScHandle&) = delete;
  ScHandle& operator=(const ScHandle&) = delete;
  explicit operator bool() const { return h != nullptr; }
};

int Error() { return static_cast<int>(GetLastError()); }

}  // namespace

void InstallXNService() {
  ScHandle scm(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  if (!scm) {
    LogError(u"InstallXNService OpenSCManager failed (%d) ", Error());
    return;
  }
  const std::u16string path = std::u16string(u"\"") + g_XNServicePath + u"\"";
  ScHandle service(CreateServiceW(scm.h, kXNServiceName, kXNServiceName, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                                  SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, path.c_str(), nullptr, nullptr, nullptr,
                                  nullptr, nullptr));
  if (!service) LogError(u" InstallXNService CreateService failed (%d)", Error());
}

void StartXNServiceIfExists() {
  ScHandle scm(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  if (!scm) {
    LogError(u"StartXNServiceIfExists OpenSCManager failed (%d)", Error());
    return;
  }
  ScHandle service(OpenServiceW(scm.h, kXNServiceName, SERVICE_ALL_ACCESS));
  if (!service) {
    LogError(u"StartXNServiceIfExists OpenService failed (%d)", Error());
    return;
  }
  if (!StartServiceW(service.h, 0, nullptr)) LogError(u"StartXNServiceIfExists StartService failed (%d)", Error());
}

void StopXNServiceIfExists() {
  ScHandle scm(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  if (!scm) {
    LogError(u"StopXNServiceIfExists OpenSCManager failed (%d)", Error());
    return;
  }
  ScHandle service(OpenServiceW(scm.h, kXNServiceName, SERVICE_ALL_ACCESS));
  if (!service) return;
  SERVICE_STATUS status{};
  ControlService(service.h, SERVICE_CONTROL_STOP, &status);
  for (int poll = 0; poll < kStopPolls; ++poll) {
    const BOOL ok = QueryServiceStatus(service.h, &status);
    if (ok && status.dwCurrentState == SERVICE_STOPPED) return;
    LogError(u"Service State (%d) %ld", static_cast<int>(status.dwCurrentState), static_cast<long>(GetLastError()));
    Sleep(1000);
  }
}

bool QueryServiceProgramPath(std::u16string* path) {
  ScHandle scm(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  if (!scm) {
    LogInfo(u"OpenSCManager failed (%d)", Error());
    return false;
  }
  ScHandle service(OpenServiceW(scm.h, kXNServiceName, SERVICE_QUERY_CONFIG));
  if (!service) {
    LogInfo(u"OpenService failed (%d)", Error());
    return false;
  }
  DWORD needed = 0;
  if (!QueryServiceConfigW(service.h, nullptr, 0, &needed) && GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    LogInfo(u"QueryServiceConfig1 failed (%d)", Error());
    return false;
  }
  std::vector<BYTE> buffer(needed + sizeof(QUERY_SERVICE_CONFIGW));
  auto* config = reinterpret_cast<LPQUERY_SERVICE_CONFIGW>(buffer.data());
  if (!QueryServiceConfigW(service.h, config, static_cast<DWORD>(buffer.size()), &needed)) {
    LogInfo(u"QueryServiceConfig2 failed (%d)", Error());
    return false;
  }
  std::u16string registered = config->lpBinaryPathName ? config->lpBinaryPathName : u"";
  if (registered.size() >= kInstallerPathChars) registered.resize(kInstallerPathChars - 1);
  *path = registered;
  return true;
}

bool UpdateServicePath(const std::u16string& path) {
  const std::u16string quoted = u"\"" + path + u"\"";
  bool ok = true;
  {
    ScHandle scm(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!scm) {
      LogInfo(u"OpenSCManager failed (%d)", Error());
      return false;
    }
    ScHandle service(OpenServiceW(scm.h, kXNServiceName, SERVICE_STOP | SERVICE_START | SERVICE_CHANGE_CONFIG |
                                                             SERVICE_QUERY_STATUS));
    if (!service) {
      LogInfo(u"OpenService failed (%d)", Error());
      return false;
    }
    if (ChangeServiceConfigW(service.h, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, quoted.c_str(),
                             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) {
      LogInfo(u"ChangeServiceConfig SUCCESS, updated path - (%s)", quoted.c_str());
    } else {
      LogInfo(u"ChangeServiceConfig failed (%d)", Error());
      ok = false;
    }
    SERVICE_STATUS status{};
    if (!ControlService(service.h, SERVICE_CONTROL_STOP, &status)) LogInfo(u"StopService failed (%d)", Error());
    if (status.dwCurrentState == SERVICE_STOP_PENDING) {
      LogInfo(u"StopService SUCCESS");
      Sleep(1000);
    }
    // The wait for the stop is bounded like StopXNServiceIfExists's.
    for (int poll = 0; poll < kStopPolls && status.dwCurrentState != SERVICE_STOPPED; ++poll) {
      if (QueryServiceStatus(service.h, &status) && status.dwCurrentState == SERVICE_STOPPED) break;
      Sleep(1000);
    }
    if (StartServiceW(service.h, 0, nullptr)) {
      LogInfo(u"StartService SUCCESS");
    } else {
      LogInfo(u"StartService failed (%d)", Error());
      ok = false;
    }
  }
  Sleep(2000);
  return ok;
}

bool DeleteXNService() {
  ScHandle scm(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  if (!scm) {
    LogInfo(u"OpenSCManager failed (%d)", Error());
    return false;
  }
  ScHandle service(OpenServiceW(scm.h, kXNServiceName, DELETE));
  if (!service) {
    LogInfo(u"OpenService failed (%d)", Error());
    return false;
  }
  if (!DeleteService(service.h)) {
    LogInfo(u"DeleteService failed (%d)", Error());
    return false;
  }
  LogInfo(u"DeleteService XNService SUCCESS");
  return true;
}

bool CopyServiceFiles(const std::vector<std::u16string>& names) {
  bool ok = true;
  for (const std::u16string& name : names) {
    const std::u16string source = std::u16string(g_XNServiceFalseBinDir) + u"\\" + name;
    const std::u16string target = std::u16string(g_XNServiceBinDir) + u"\\" + name;
    LogInfo(u"CopyFile - DES:[%s], SRC:[%s]", target.c_str(), source.c_str());
    if (g_pZVAPI->CopyOrExpandFile(source.c_str(), target.c_str())) {
      LogInfo(u"CopyFile SUCCESS");
    } else {
      LogInfo(u"CopyFile ERROR - %ld", static_cast<long>(GetLastError()));
      ok = false;
    }
  }
  return ok;
}

void DeleteServiceFiles(const std::vector<std::u16string>& names) {
  for (const std::u16string& name : names) {
    const std::u16string path = std::u16string(g_XNServiceFalseBinDir) + u"\\" + name;
    LogInfo(u"DeleteFile - SRC:[%s]", path.c_str());
    g_pZVAPI->DeleteFile(path.c_str());
    LogInfo(u"DeleteFile SUCCESS");
  }
}

void RemoveFolder(const std::u16string& path) {
  LogInfo(u"RemoveDirectoryW - SRC:[%s]", path.c_str());
  if (RemoveDirectoryW(path.c_str()))
    LogInfo(u"RemoveDirectoryW SUCCESS");
  else
    LogInfo(u"RemoveDirectoryW ERROR - %ld", static_cast<long>(GetLastError()));
}

bool XNServCleanup() {
  std::u16string registered;
  if (FileExists(g_XNServicePath)) {
    if (!QueryServiceProgramPath(&registered)) {
      LogInfo(u"XNService does not exist in Services, proceed below");
      return true;
    }
    LogInfo(u"XNService path - %s", registered.c_str());
    if (!registered.empty() && registered[0] == u'"') return true;
    LogInfo(u"Need to update path enclosed with double-quotes");
    return UpdateServicePath(registered);
  }
  LogInfo(u"XNService does not exist in correct path, check other path.");
  if (FileExists(g_XNServiceFalsePath)) {
    g_pZVAPI->CreateDirectory(g_XNServiceBinDir);
    g_pZVAPI->CreateDirectory(g_XNServiceDir);
    if (!CopyServiceFiles(kServiceFiles)) return false;
    if (!UpdateServicePath(g_XNServicePath)) return false;
    DeleteServiceFiles(kServiceFiles);
    RemoveFolder(g_XNServiceFalseBinDir);
    RemoveFolder(g_XNServiceFalseDir);
    return true;
  }
  LogInfo(u"XNService does not exist, check services.");
  if (!QueryServiceProgramPath(&registered)) {
    LogInfo(u"XNService does not exist in Services, proceed below");
    return true;
  }
  return DeleteXNService();
}
