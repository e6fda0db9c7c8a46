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
HANDLE NoHandle() {
  SetLastError(ERROR_NOT_SUPPORTED);
  return nullptr;
}
}  // namespace

HANDLE CreateMailslotW(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES) { SetLastError(ERROR_NOT_SUPPORTED); return INVALID_HANDLE_VALUE; }
HANDLE CreateMailslotA(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES) { SetLastError(ERROR_NOT_SUPPORTED); return INVALID_HANDLE_VALUE; }
BOOL GetMailslotInfo(HANDLE, LPDWORD, LPDWORD, LPDWORD, LPDWORD) { return No(); }
BOOL SetMailslotInfo(HANDLE, DWORD) { return No(); }
namespace zv::mailslot {
BOOL ReadMessage(HANDLE, void*, DWORD, DWORD*, Sender*) { return No(); }
bool LastSender(HANDLE, Sender*) { return false; }
std::string SocketPath(LPCWSTR) { return {}; }
size_t OpenReaders() { return 0; }
}

HANDLE CreateFileMappingW(HANDLE, LPSECURITY_ATTRIBUTES, DWORD, DWORD, DWORD, LPCWSTR) { return NoHandle(); }
HANDLE OpenFileMappingW(DWORD, BOOL, LPCWSTR) { return NoHandle(); }
LPVOID MapViewOfFile(HANDLE, DWORD, DWORD, DWORD, SIZE_T) { return NoHandle(); }
BOOL UnmapViewOfFile(LPCVOID) { return No(); }
namespace zv::mapping {
void* SharedSection(std::u16string_view, size_t) { return nullptr; }
}

HHOOK SetWindowsHookExW(int, HOOKPROC, HINSTANCE, DWORD) { No(); return nullptr; }
LRESULT CallNextHookEx(HHOOK, int, WPARAM, LPARAM) { return 0; }
BOOL UnhookWindowsHookEx(HHOOK) { return No(); }
namespace zv::hooks {
int BroadcastPower(WPARAM, LPARAM) { return 0; }
size_t GlobalHookCount() { return 0; }
}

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

