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

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID, DWORD, LPDWORD) { return NoHandle(); }
DWORD ResumeThread(HANDLE) { return static_cast<DWORD>(-1); }
BOOL GetExitCodeThread(HANDLE, LPDWORD) { return No(); }
BOOL SetThreadPriority(HANDLE, int) { return No(); }
int GetThreadPriority(HANDLE) { return THREAD_PRIORITY_ERROR_RETURN; }
DWORD GetCurrentThreadId() { return 0; }
DWORD GetCurrentProcessId() { return 0; }
HANDLE GetCurrentThread() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2)); }
HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL, BOOL, LPCWSTR) { return NoHandle(); }
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL, BOOL, LPCSTR) { return NoHandle(); }
HANDLE OpenEventW(DWORD, BOOL, LPCWSTR) { return NoHandle(); }
HANDLE OpenEventA(DWORD, BOOL, LPCSTR) { return NoHandle(); }
BOOL SetEvent(HANDLE) { return No(); }
BOOL ResetEvent(HANDLE) { return No(); }
HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG, LONG, LPCWSTR) { return NoHandle(); }
BOOL ReleaseSemaphore(HANDLE, LONG, LPLONG) { return No(); }
DWORD WaitForSingleObject(HANDLE, DWORD) { return WAIT_FAILED; }
DWORD WaitForMultipleObjects(DWORD, const HANDLE*, BOOL, DWORD) { return WAIT_FAILED; }
namespace zv::threads {
size_t RunningCount() { return 0; }
bool WaitForRunningCount(size_t, uint64_t) { return true; }
void PurgeNamedObjects() {}
}  // namespace zv::threads

HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes) { return (uFlags & LMEM_ZEROINIT) ? calloc(1, uBytes ? uBytes : 1) : malloc(uBytes ? uBytes : 1); }
HLOCAL LocalFree(HLOCAL hMem) { free(hMem); return nullptr; }

DWORD FormatMessageW(DWORD, LPCVOID, DWORD, DWORD, LPWSTR, DWORD, va_list*) { No(); return 0; }
DWORD FormatMessageA(DWORD, LPCVOID, DWORD, DWORD, LPSTR, DWORD, va_list*) { No(); return 0; }
namespace zv::errors {
std::u16string SystemMessage(DWORD) { return {}; }
}

BOOL ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR, DWORD, PSECURITY_DESCRIPTOR*, ULONG*) { return No(); }
namespace zv::security {
std::optional<Mapping> MapDescriptor(PSECURITY_DESCRIPTOR) { return Mapping{}; }
uint32_t FileMode(const Mapping&) { return 0600; }
}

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

namespace zv::clock {
void SetSpeed(double) {}
double Speed() { return 1.0; }
void SetTicks(uint64_t) {}
uint64_t RealMilliseconds(uint64_t ms) { return ms; }
}
