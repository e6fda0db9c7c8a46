#include "flow.h"

#include <cstdio>

#include "discovery.h"
#include "file_transfer.h"
#include "firewall.h"
#include "log.h"
#include "paths.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/strings.h"
#include "platform/threads.h"
#include "platform/tlhelp32.h"
#include "service.h"
#include "zvapi.h"

namespace {

constexpr DWORD kDotNet48Release = 528040;

void LogAndAppend(const std::u16string& line) {
  LogInfo(u"%s", line.c_str());
  AppendInstallLog(line);
}

// The file names of the running processes, with their ids.
template <class F>
bool ForEachProcess(F f) {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W e{};
  e.dwSize = sizeof e;
  for (BOOL ok = Process32FirstW(snap, &e); ok; ok = Process32NextW(snap, &e)) f(e);
  CloseHandle(snap);
  return true;
}

}  // namespace

void AppendInstallLog(const std::u16string& line) {
  HANDLE h = CreateFileW(kInstallLogName, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  const std::u16string text = line + u"\r\n";
  std::string narrow;
  const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                    nullptr);
  if (n > 0) {
    narrow.resize(static_cast<size_t>(n));
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), narrow.data(), n, nullptr, nullptr);
  }
  LARGE_INTEGER zero{};
  DWORD written = 0;
  if (SetFilePointerEx(h, zero, nullptr, FILE_END))
    WriteFile(h, narrow.data(), static_cast<DWORD>(narrow.size()), &written, nullptr);
  CloseHandle(h);
}

bool ExitIfAlreadyRunning() {
  LogInfo(u"Checking XNRInst.exe instance");
  int count = 0;
  ForEachProcess([&](const PROCESSENTRY32W& e) {
    if (zv::EqualsI(e.szExeFile, u"XNRInst.exe")) ++count;
  });
  const bool bRunning = count >= 2;
  if (bRunning) LogInfo(u"XNRInst.exe instance already running");
  LogInfo(u"Done checking XNRInst.exe instance");
  return bRunning;
}

bool IsCurrentProcessRunning() {
  WCHAR self[kInstallerPathChars] = {};
  GetModuleFileNameW(nullptr, self, kInstallerPathChars);
  const std::u16string name = GetFileNamePart(self);
  const DWORD me = GetCurrentProcessId();
  bool bFound = false;
  ForEachProcess([&](const PROCESSENTRY32W& e) {
    if (e.th32ProcessID != me && name == e.szExeFile) bFound = true;
  });
  return bFound;
}

bool CheckParameters(const std::u16string& parameters) {
  if (parameters.empty()) {
    LogAndAppend(u"There are no paramaters passed, exiting...");
    return false;
  }
  if (parameters.find(u"ADDXNSERVICE") == std::u16string::npos) {
    LogAndAppend(u"Paremeters are not for install, exiting...");
    return false;
  }
  return true;
}

double fCheckDotNetInstalled() {
  struct Row {
    const char16_t* key;
    const char16_t* value;
    double version;
  } rows[] = {
      {u"Software\\Microsoft\\NET Framework Setup\\NDP\\v2.0.50727", u"Install", 2.0},
      {u"Software\\Microsoft\\NET Framework Setup\\NDP\\v3.0\\Setup", u"InstallSuccess", 3.0},
      {u"Software\\Microsoft\\NET Framework Setup\\NDP\\v3.5", u"Install", 3.5},
      {u"Software\\Microsoft\\NET Framework Setup\\NDP\\v4\\Client", u"Install", 4.0},
      {u"Software\\Microsoft\\NET Framework Setup\\NDP\\v4\\Full", u"Install", 4.0},
  };
  double version = 0.0;
  for (const Row& r : rows)
    if (GetRegValueLong(r.key, r.value) == 1) version = r.version;
  if (GetRegValueLong(u"Software\\Microsoft\\NET Framework Setup\\NDP\\v4\\Full", u"Release") >= kDotNet48Release)
    version = 4.8;
  return version;
}

bool IsArm64Machine() {
  WCHAR id[kInstallerPathChars] = {};
  GetRegValueString(id, u"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", u"Identifier");
  const std::u16string text = id;
  return text.find(u"ARM") != std::u16string::npos && text.find(u"64-bit") != std::u16string::npos;
}

std::u16string ParametersOf(const std::u16string& line) {
  size_t i = 0;
  if (i < line.size() && line[i] == u'"') {
    const size_t close = line.find(u'"', 1);
    i = close == std::u16string::npos ? line.size() : close + 1;
  } else {
    while (i < line.size() && line[i] != u' ' && line[i] != u'\t') ++i;
  }
  while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
  return line.substr(i);
}

int XnrInstMain(const std::u16string& parameters, LPCWSTR commandLine) {
  LogAndAppend(u"Checking Instances.");
  if (ExitIfAlreadyRunning()) {
    LogAndAppend(u"XNRInst instance already exist in client, exiting...");
    return 0;
  }
  if (IsCurrentProcessRunning()) {
    LogAndAppend(u"IsCurrentProcessRunning returns true, exiting...");
    return 0;
  }
  LogAndAppend(u"Xnrinst.exe passed parameter: " + parameters);
  if (!CheckParameters(parameters)) return 0;
  InitInstallPaths();
  if (!XNServCleanup()) {
    LogAndAppend(u"Something fails in XNServCleanup, exiting....");
    return 0;
  }
  const double dotNet = fCheckDotNetInstalled();
  char versionText[32] = {};
  std::snprintf(versionText, sizeof versionText, "%0.1f", dotNet);
  LogInfo(u"fCheckDotNetInstalled() %s", zv::Utf8ToUtf16(versionText).c_str());
  if (dotNet < 4.8) {
    LogInfo(u"DotNet needed to be upgraded or need to install a later version...");
    return 0;
  }
  LogInfo(u"DotNet4.8 Approved for installation...");
  AddFirewallRules();
  WCHAR host[kInstallerPathChars] = {};
  GetRemoteHostName(commandLine, host);
  LogInfo(u"###GetRemoteHostName finished, hostname %s", host);
  // CreateRequiredFolders: one level each; an existing folder counts as made.
  for (const WCHAR* folder : {g_XNServiceDir, g_XNServiceBinDir}) {
    if (!CreateDirectoryW(folder, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
      LogError(u"CreateRequiredFolders CreateDirectory failed for %s (%d)", folder, static_cast<int>(GetLastError()));
      break;
    }
  }
  if (std::u16string(host) != u".") {
    StopXNServiceIfExists();
    LogInfo(u"###StopXNServiceIfExists finished.");
    Sleep(1000);
  }
  const WCHAR* monitorFolder = IsArm64Machine() ? g_StatusMonitorBinDirARM64
                               : IsWow64()      ? g_StatusMonitorBinDir64
                                                : g_StatusMonitorBinDir32;
  LogInfo(u"###Download Binaries STATUS MONITOR %s", monitorFolder);
  DownloadBinaries(host, kListStatusMonitorFiles, kDownloadStatusMonitorFile, monitorFolder);
  LogInfo(u"###DownloadBinaries SM finished, hostname %s, target %s", host, monitorFolder);
  DownloadBinaries(host, kListXnrFiles, kDownloadXnrFile, g_XNServiceBinDir);
  LogInfo(u"###DownloadBinaries XNR finished, hostname %s, target %s", host, g_XNServiceBinDir);
  if (!FileExists(g_XNServicePath)) {
    LogInfo(u"XNService.exe still does not exist, exiting...");
  } else if (!IsFileTrusted(g_XNServicePath)) {
    LogError(u"XNService.exe failed the trust check, not installed");
  } else {
    InstallXNService();
    LogInfo(u"###InstallXNService finished");
    StartXNServiceIfExists();
    LogInfo(u"###StartXNServiceIfExists finished");
  }
  ReleaseZVAPI();
  return 0;
}
