// Temporary bodies: replaced piece by piece.
#include "platform/hooks.h"
#include "platform/mailslot.h"
#include "platform/mapping.h"
#include "platform/memory.h"
#include "platform/message_text.h"
#include "platform/printmonitor.h"
#include "platform/security.h"
#include "platform/threads.h"
#include "platform/clock.h"

#include <cstdlib>

namespace {
BOOL No() {
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}
}  // namespace

BOOL EnumJobsW(HANDLE, DWORD, DWORD, DWORD, LPBYTE, DWORD, LPDWORD, LPDWORD) { return No(); }
BOOL SetPortW(LPCWSTR, LPCWSTR, DWORD, LPBYTE) { return No(); }
namespace zv::spooler {
PortStatus GetPortStatus(std::u16string_view) { return {}; }
}
BOOL AddMonitorW(LPWSTR, DWORD, LPBYTE) { return No(); }
BOOL DeleteMonitorW(LPWSTR, LPWSTR, LPWSTR) { return No(); }
namespace zv::printmonitor {
bool SetDriverMonitor(std::u16string_view, std::u16string_view) { return false; }
std::u16string DriverMonitor(std::u16string_view) { return {}; }
bool AddTcpPort(std::u16string_view, std::u16string_view, std::u16string_view) { return false; }
LPMONITOR2 TcpPortMonitor() { return nullptr; }
bool StartPortService(const ServiceOptions&) { return false; }
void StopPortService() {}
bool PortServiceRunning() { return false; }
bool FindLanguageMonitor(std::u16string_view, LoadedMonitor*) { return false; }
}

