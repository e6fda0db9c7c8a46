// Monitors as the spooler keeps them: registered monitors, the driver's
// language monitor, port status (SetPortW level 3) and the ports of the raw
// TCP port monitor.
#include <map>
#include <mutex>

#include "platform/fs.h"
#include "platform/printmonitor.h"
#include "platform/strings.h"
#include "fs_internal.h"
#include "spooler_internal.h"

namespace {

using namespace zv::spooler::detail;
using zv::printmonitor::kMonitorsKey;

std::mutex g_mutex;
std::map<std::u16string, zv::spooler::PortStatus>& Statuses() {  // by upper-cased port name
  static auto* m = new std::map<std::u16string, zv::spooler::PortStatus>;
  return *m;
}
std::function<void(DWORD, DWORD)>& JobObserver() {
  static auto* f = new std::function<void(DWORD, DWORD)>;
  return *f;
}
std::function<void(const std::u16string&, DWORD, DWORD)>& PortObserver() {
  static auto* f = new std::function<void(const std::u16string&, DWORD, DWORD)>;
  return *f;
}

std::u16string MonitorPath(std::u16string_view name) { return zv::store::JoinPath(kMonitorsKey, name); }

bool UsableName(std::u16string_view s) { return !s.empty() && s.size() <= 255 && s.find(u'\\') == s.npos; }

LONG WriteString(std::u16string_view path, std::u16string_view name, std::u16string_view value) {
  std::vector<BYTE> data = SzBytes(value);
  return zv::store::Write([&](zv::store::Writer& w) {
    KeyId key;
    LONG r = w.CreateKey(Root::Machine, path, &key, nullptr);
    return r == ERROR_SUCCESS ? w.SetValue(key, name, REG_SZ, data.data(), data.size()) : r;
  });
}

std::optional<std::u16string> ReadPathString(std::u16string_view path, std::u16string_view name) {
  KeyId key;
  if (zv::store::FindKey(Root::Machine, path, &key) != ERROR_SUCCESS) return std::nullopt;
  return ReadString(key, name);
}

BOOL FailWith(DWORD e) {
  SetLastError(e);
  return FALSE;
}

}  // namespace

BOOL SetPortW(LPCWSTR pName, LPCWSTR pPortName, DWORD dwLevel, LPBYTE pPortInfo) {
  if (pName && *pName) return FailWith(ERROR_INVALID_NAME);
  if (dwLevel != 3) return FailWith(ERROR_INVALID_LEVEL);
  if (!pPortName || !pPortInfo) return FailWith(ERROR_INVALID_PARAMETER);
  if (!PortExists(pPortName)) return FailWith(ERROR_UNKNOWN_PORT);
  const auto* info = reinterpret_cast<const PORT_INFO_3W*>(pPortInfo);
  if (info->dwSeverity > PORT_STATUS_TYPE_INFO) return FailWith(ERROR_INVALID_PARAMETER);
  std::u16string port(pPortName);
  std::function<void(const std::u16string&, DWORD, DWORD)> observer;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    zv::spooler::PortStatus& s = Statuses()[zv::ToUpper(port)];
    s.status = info->dwStatus;
    s.text = info->pszStatus ? std::u16string(info->pszStatus) : std::u16string();
    s.severity = info->dwSeverity;
    ++s.changes;
    observer = PortObserver();
  }
  if (observer) observer(port, info->dwStatus, info->dwSeverity);
  return TRUE;
}

BOOL AddMonitorW(LPWSTR pName, DWORD Level, LPBYTE pMonitors) {
  if (pName && *pName) return FailWith(ERROR_INVALID_NAME);
  if (Level != 2) return FailWith(ERROR_INVALID_LEVEL);
  const auto* info = reinterpret_cast<const MONITOR_INFO_2W*>(pMonitors);
  if (!info || !info->pName || !UsableName(info->pName) || !info->pDLLName || !*info->pDLLName)
    return FailWith(ERROR_INVALID_PARAMETER);
  KeyId key;
  if (zv::store::FindKey(Root::Machine, MonitorPath(info->pName), &key) == ERROR_SUCCESS &&
      ReadString(key, u"Driver"))
    return FailWith(ERROR_PRINT_MONITOR_ALREADY_INSTALLED);
  if (LONG rc = WriteString(MonitorPath(info->pName), u"Driver", info->pDLLName)) return FailWith(static_cast<DWORD>(rc));
  return TRUE;
}

BOOL DeleteMonitorW(LPWSTR pName, LPWSTR /*pEnvironment*/, LPWSTR pMonitorName) {
  if (pName && *pName) return FailWith(ERROR_INVALID_NAME);
  if (!pMonitorName || !UsableName(pMonitorName)) return FailWith(ERROR_INVALID_PARAMETER);
  if (!ReadPathString(MonitorPath(pMonitorName), u"Driver")) return FailWith(ERROR_UNKNOWN_PRINT_MONITOR);
  LONG rc = zv::store::DeleteKey(Root::Machine, MonitorPath(pMonitorName), true);
  if (rc != ERROR_SUCCESS) return FailWith(static_cast<DWORD>(rc));
  return TRUE;
}

namespace zv::spooler {

PortStatus GetPortStatus(std::u16string_view portName) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = Statuses().find(zv::ToUpper(portName));
  return it == Statuses().end() ? PortStatus{} : it->second;
}

}  // namespace zv::spooler

namespace zv::printmonitor {

bool SetDriverMonitor(std::u16string_view driverName, std::u16string_view monitorName) {
  if (!DriverExists(driverName)) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return false;
  }
  std::u16string path = zv::store::JoinPath(zv::spooler::kDriversKey, driverName);
  LONG rc;
  if (monitorName.empty()) {
    KeyId key;
    rc = zv::store::FindKey(Root::Machine, path, &key);
    if (rc == ERROR_SUCCESS) rc = zv::store::DeleteValue(key, u"Monitor");
    if (rc == ERROR_FILE_NOT_FOUND) rc = ERROR_SUCCESS;
  } else {
    rc = WriteString(path, u"Monitor", monitorName);
  }
  if (rc != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(rc));
    return false;
  }
  return true;
}

bool InstallMonitor(const std::filesystem::path& moduleFile, std::u16string_view monitorName,
                    std::u16string_view driverName) {
  std::filesystem::path system = zv::fs::ToHostPath(zv::fs::WindowsDirectory() + u"\\System32");
  std::u16string module = moduleFile.filename().u16string();
  std::error_code ec;
  std::filesystem::create_directories(system, ec);
  // Copied under a name of this install's own (others may install the
  // same monitor at once), synced and renamed into place.
  if (int e = zv::fs::ReplaceWithCopy(moduleFile, system / moduleFile.filename())) {
    SetLastError(zv::fs::ErrnoToWin32(e));
    return false;
  }
  std::u16string name(monitorName);
  MONITOR_INFO_2W mi{name.data(), nullptr, module.data()};
  if (!AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&mi)) &&
      GetLastError() != static_cast<DWORD>(ERROR_PRINT_MONITOR_ALREADY_INSTALLED))
    return false;
  return driverName.empty() || SetDriverMonitor(driverName, monitorName);
}

std::u16string DriverMonitor(std::u16string_view driverName) {
  return ReadPathString(zv::store::JoinPath(zv::spooler::kDriversKey, driverName), u"Monitor").value_or(u"");
}

bool AddTcpPort(std::u16string_view portName, std::u16string_view address, std::u16string_view controlAddress) {
  if (!UsableName(portName) || address.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::u16string path = zv::store::JoinPath(
      zv::store::JoinPath(zv::store::JoinPath(kMonitorsKey, kTcpMonitorName), u"Ports"), portName);
  LONG rc = WriteString(path, u"Description", u"Raw TCP port");
  if (rc == ERROR_SUCCESS) rc = WriteString(path, u"Address", address);
  if (rc == ERROR_SUCCESS) rc = WriteString(path, u"ControlAddress", controlAddress);
  if (rc != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(rc));
    return false;
  }
  return true;
}

}  // namespace zv::printmonitor

namespace zv::spooler::detail {

std::u16string PrinterMonitorName(std::u16string_view printerPath) {
  std::optional<std::u16string> driver = ReadPathString(printerPath, u"Printer Driver");
  return driver ? zv::printmonitor::DriverMonitor(*driver) : std::u16string();
}

std::u16string PrinterPort(std::u16string_view printerPath) {
  return ReadPathString(printerPath, u"Port").value_or(u"");
}

void SetJobObserver(std::function<void(DWORD, DWORD)> observer) {
  std::lock_guard<std::mutex> lock(g_mutex);
  JobObserver() = std::move(observer);
}

void NotifyJobCommand(DWORD id, DWORD command) {
  std::function<void(DWORD, DWORD)> observer;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    observer = JobObserver();
  }
  if (observer) observer(id, command);
}

void SetPortObserver(std::function<void(const std::u16string&, DWORD, DWORD)> observer) {
  std::lock_guard<std::mutex> lock(g_mutex);
  PortObserver() = std::move(observer);
}

DWORD AskLanguageMonitor(const PrinterHandle& p, LPCWSTR name, LPDWORD pType, LPBYTE pData, DWORD nSize,
                         LPDWORD pcbNeeded) {
  zv::printmonitor::LoadedMonitor m;
  if (p.server || !zv::printmonitor::FindLanguageMonitor(PrinterPort(p.path), &m) || !m.table ||
      !m.table->pfnGetPrinterDataFromPort)
    return ERROR_FILE_NOT_FOUND;
  // The monitor writes straight into the caller's buffer.
  std::vector<BYTE> scratch(nSize ? nSize : 1);
  DWORD returned = 0;
  SetLastError(ERROR_SUCCESS);
  if (!m.table->pfnGetPrinterDataFromPort(m.hPort, 0, const_cast<LPWSTR>(name), nullptr, 0,
                                          reinterpret_cast<LPWSTR>(scratch.data()), nSize, &returned)) {
    DWORD e = GetLastError();
    if (e == ERROR_INSUFFICIENT_BUFFER || e == ERROR_MORE_DATA) {
      *pcbNeeded = returned;
      return ERROR_MORE_DATA;
    }
    return ERROR_FILE_NOT_FOUND;
  }
  if (returned > nSize) returned = nSize;
  if (pType) *pType = REG_BINARY;
  *pcbNeeded = returned;
  if (returned && pData) std::memcpy(pData, scratch.data(), returned);
  return ERROR_SUCCESS;
}

}  // namespace zv::spooler::detail
