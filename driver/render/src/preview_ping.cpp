// The print-preview ping of a job (see render/preview_ping.h).
#define ZV_DEBUG_PREFIX "Jt User  : "
#include "render/preview_ping.h"

#include "framework/debug.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/namedpipe.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/testpoint.h"
#include "platform/threads.h"

namespace {

constexpr int kConnectTries = 5;
constexpr DWORD kConnectPause = 50;    // milliseconds before the first and after each failed try
constexpr DWORD kBusyWait = 20000;     // milliseconds WaitNamedPipe waits for a busy pipe
constexpr DWORD kWriteFault = 29;      // a write that took only part of the message

// True when the switch says no ping (1 or 2).
bool PingSwitchedOff() {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPreviewSwitchKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  DWORD value = 0;
  DWORD cb = sizeof(value);
  DWORD type = 0;
  const LONG rc = RegQueryValueExW(hKey, kPreviewSwitchValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &cb);
  RegCloseKey(hKey);
  return rc == ERROR_SUCCESS && cb == sizeof(value) && (value == 1 || value == 2);
}

bool IsPipe(HANDLE h) { return h && h != INVALID_HANDLE_VALUE; }

}  // namespace

std::u16string PreviewInstancingPipeName() {
  WCHAR szName[MAX_PATH] = {};
  if (FAILED(StringCchPrintfW(szName, MAX_PATH, u"%s(0x%x)", u"\\\\.\\pipe\\PrintPreviewInstancingPipe",
                              kPreviewPipeMagic)))
    return {};
  return szName;
}

PrintPreviewPing::~PrintPreviewPing() { Stop(); }

DWORD PrintPreviewPing::Start() {
  Stop();
  if (PingSwitchedOff()) return 0;
  const std::u16string name = PreviewInstancingPipeName();
  zv::testpoint::Reach(kPreviewPingConnecting);
  Sleep(kConnectPause);
  HANDLE hPipe = nullptr;
  DWORD dwError = ERROR_FILE_NOT_FOUND;
  for (int i = 0; i < kConnectTries && !hPipe; ++i) {
    hPipe = Connect(name);
    if (!hPipe) {
      dwError = GetLastError();
      Sleep(kConnectPause);
    }
  }
  if (!hPipe) return dwError ? dwError : ERROR_FILE_NOT_FOUND;
  // A thread Stop could not tell to end would outlive this object: without
  // the event there is no ping, as without the application.
  if (!m_hStopEvent && !zv::testpoint::Fails(kPreviewPingStopEvent))
    m_hStopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!m_hStopEvent) {
    const DWORD dwEventError = GetLastError();
    CloseHandle(hPipe);
    return dwEventError ? dwEventError : ERROR_NOT_ENOUGH_MEMORY;
  }
  m_hPipe = hPipe;
  ResetEvent(m_hStopEvent);
  DWORD dwThreadId = 0;
  m_hThread = CreateThread(nullptr, 0, &PrintPreviewPing::PingForPrintPreviewApp, this, 0, &dwThreadId);
  return 0;
}

void PrintPreviewPing::Stop() {
  if (m_hThread) {
    if (m_hStopEvent) {
      SetEvent(m_hStopEvent);
      WaitForSingleObject(m_hThread, INFINITE);
      CloseHandle(m_hStopEvent);
      m_hStopEvent = nullptr;
    }
    CloseHandle(m_hThread);
    m_hThread = nullptr;
  }
  if (m_hPipe) {
    CloseHandle(m_hPipe);
    m_hPipe = nullptr;
  }
}

HANDLE PrintPreviewPing::Connect(const std::u16string& name) {
  if (name.empty()) return nullptr;
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int i = 0; i < kConnectTries; ++i) {
    h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) break;
    if (GetLastError() != ERROR_PIPE_BUSY || !WaitNamedPipeW(name.c_str(), kBusyWait)) return nullptr;
  }
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  DWORD dwMode = PIPE_READMODE_MESSAGE;
  if (!SetNamedPipeHandleState(h, &dwMode, nullptr, nullptr)) {
    const DWORD e = GetLastError();
    CloseHandle(h);
    SetLastError(e);
    return nullptr;
  }
  return h;
}

DWORD PrintPreviewPing::SendMessage(HANDLE hPipe, DWORD dwCommand) {
  if (!IsPipe(hPipe)) return ERROR_INVALID_PARAMETER;
  const PreviewPingMessage message{kPreviewPipeMagic, dwCommand, 0, 0};
  DWORD dwWritten = 0;
  if (!WriteFile(hPipe, &message, sizeof(message), &dwWritten, nullptr)) return GetLastError();
  return dwWritten == sizeof(message) ? 0 : kWriteFault;
}

DWORD PrintPreviewPing::PingForPrintPreviewApp(void* pThis) {
  auto* self = static_cast<PrintPreviewPing*>(pThis);
  if (!self) return ERROR_INVALID_PARAMETER;
  for (;;) {
    if (self->m_hStopEvent && WaitForSingleObject(self->m_hStopEvent, 0) == WAIT_OBJECT_0) {
      DebugPrint(
          "PrintPreviewPing::PingForPrintPreviewApp() thread got KILLED with event!!!!!!!!!!!!!!!!!!!!!!!!!\n");
      return 0;
    }
    if (!IsPipe(self->m_hPipe)) {
      DebugPrint(
          "PrintPreviewPing::PingForPrintPreviewApp() thread got KILLED with invalid "
          "handle!!!!!!!!!!!!!!!!!!!!!!!!!\n");
      return 0;
    }
    const DWORD dwResult = SendMessage(self->m_hPipe, kPreviewPingCommand);
    // The pause ends early when the job stops the ping.
    if (self->m_hStopEvent)
      WaitForSingleObject(self->m_hStopEvent, kPreviewPingPeriod);
    else
      Sleep(kPreviewPingPeriod);
    if (dwResult != 0) return 0;
  }
}
