// Monitor start-up and shutdown, settings, the port table and the
// operations that open and close a port.
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "error_log.h"
#include "mail_server.h"
#include "monitor.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/errors.h"
#include "platform/strings.h"
#include "platform/testpoint.h"
#include "session_bridge.h"

MonitorSettings g_settings;
CRITICAL_SECTION g_csPortList;
IniPort* g_pPortList = nullptr;
CRITICAL_SECTION g_csPortIo;
std::atomic<DWORD> g_iJobIdBackup{0};
std::atomic<DWORD> g_bJunction{0};
std::atomic<DWORD> g_bAttention{0};
std::atomic<DWORD> g_dwWatchdogDeadline{0};
HINSTANCE g_hInstance = nullptr;

namespace {

std::mutex g_keyMutex;
std::u16string g_keyPath;
bool g_hasKeyPath = false;
bool g_initialized = false;

HKEY OpenMonitorKey(REGSAM access) {
  std::u16string path;
  {
    std::lock_guard<std::mutex> lock(g_keyMutex);
    if (!g_hasKeyPath) return nullptr;
    path = g_keyPath;
  }
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, access, &key) != ERROR_SUCCESS) return nullptr;
  return key;
}

bool SameTextNoCase(const WCHAR* a, const WCHAR* b) { return a && b && lstrcmpiW(a, b) == 0; }

}  // namespace

void LogException(DWORD place, DWORD code) { PJLMonLog("PM (exception) at %u [0x%x]\r\n", place, code); }

// ---------------------------------------------------------------------------
// Settings

bool HasMonitorKeyPath() {
  std::lock_guard<std::mutex> lock(g_keyMutex);
  return g_hasKeyPath;
}

bool GetMonitorKeyPath(std::u16string* path) {
  std::lock_guard<std::mutex> lock(g_keyMutex);
  if (path) *path = g_keyPath;
  return g_hasKeyPath;
}

void SetMonitorKeyPath(const WCHAR* path) {
  std::lock_guard<std::mutex> lock(g_keyMutex);
  g_hasKeyPath = path != nullptr;
  g_keyPath = path ? path : u"";
}

BOOL ReadMonitorSetting(const WCHAR* name, BYTE* data, DWORD* cbData) {
  HKEY key = OpenMonitorKey(KEY_READ);
  if (!key) return FALSE;
  LONG r = RegQueryValueExW(key, name, nullptr, nullptr, data, cbData);
  RegCloseKey(key);
  return r == ERROR_SUCCESS;
}

LONG WriteMonitorSetting(const WCHAR* name, DWORD type, const BYTE* data, DWORD cbData) {
  HKEY key = OpenMonitorKey(KEY_WRITE);
  if (!key) return ERROR_FILE_NOT_FOUND;
  RegSetValueExW(key, name, 0, type, data, cbData);
  RegCloseKey(key);
  return ERROR_SUCCESS;
}

bool ReadMonitorDword(const WCHAR* name, DWORD* value) {
  DWORD v = 0, cb = 4;
  if (!ReadMonitorSetting(name, reinterpret_cast<BYTE*>(&v), &cb) || cb != 4) return false;
  *value = v;
  return true;
}

DWORD ReadMonitorDword(const WCHAR* name, DWORD fallback) {
  DWORD v;
  return ReadMonitorDword(name, &v) ? v : fallback;
}

DWORD ReadPrinterDword(HANDLE hPrinter, const WCHAR* name, DWORD fallback, bool* read) {
  if (read) *read = false;
  if (!hPrinter) return fallback;
  DWORD type = 0, v = 0, needed = 0;
  if (GetPrinterDataW(hPrinter, const_cast<LPWSTR>(name), &type, reinterpret_cast<LPBYTE>(&v), 4, &needed) !=
          ERROR_SUCCESS ||
      needed != 4)
    return fallback;
  if (read) *read = true;
  return v;
}

// ---------------------------------------------------------------------------
// Port list

IniPort* FindIniPort(const WCHAR* portName) {
  if (!portName || !*portName) return nullptr;
  OutputDebugStringA("Searching...\n");
  for (IniPort* p = g_pPortList; p; p = p->pNext) {
    if (SameTextNoCase(p->pszPortName, portName)) return p;
    OutputDebugStringW(p->pszPortName);
    OutputDebugStringA("\n");
  }
  return nullptr;
}

IniPort* CreateIniPort(const WCHAR* portName) {
  HANDLE lock = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  if (!lock) return nullptr;
  auto* port = new (std::nothrow) IniPort{};
  if (!port) {
    CloseHandle(lock);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  port->portName = portName;
  port->pszPortName = port->portName.data();
  port->dwSignature = kIniPortSignature;
  port->hPortLockEvent = lock;
  port->pNext = g_pPortList;
  g_pPortList = port;
  return port;
}

void DeleteIniPort(IniPort* port) {
  IniPort** link = &g_pPortList;
  while (*link && *link != port) link = &(*link)->pNext;
  if (*link) *link = port->pNext;
  if (port->hPortLockEvent) CloseHandle(port->hPortLockEvent);
  IniJob* job = port->pJobList.exchange(nullptr);
  while (job) {
    IniJob* next = job->pNext;
    ReleaseJob(job);  // the list's reference
    job = next;
  }
  for (HANDLE t : port->statusThreadHandles) CloseHandle(t);
  port->dwSignature = 0;
  delete port;
}

IniPort* ValidPort(HANDLE handle) {
  if (!handle) return nullptr;
  EnterCriticalSection(&g_csPortList);
  IniPort* found = nullptr;
  for (IniPort* p = g_pPortList; p; p = p->pNext)
    if (p == handle) found = p;
  LeaveCriticalSection(&g_csPortList);
  if (!found || found->dwSignature != kIniPortSignature) return nullptr;
  return found;
}

// ---------------------------------------------------------------------------
// Start-up

BOOL PJLMonInitialize(const WCHAR* keyPath) {
  (void)keyPath;
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kMonitorKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY, nullptr, &key, &disposition) != ERROR_SUCCESS)
    return FALSE;
  DWORD v = 0, cb = 4, type = 0;
  if (RegQueryValueExW(key, u"AfterJobTimeout", nullptr, &type, reinterpret_cast<LPBYTE>(&v), &cb) !=
          ERROR_SUCCESS ||
      cb != 4) {
    DWORD def = 60000;
    RegSetValueExW(key, u"AfterJobTimeout", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&def), 4);
  }
  RegCloseKey(key);
  try {
    if (!g_initialized) {
      InitializeCriticalSection(&g_csPortIo);
      SetMonitorKeyPath(kMonitorKeyPath);
      g_initialized = true;
      PJLMonLog("PM initialized [%S]\r\n", kMonitorKeyPath);
    } else {
      PJLMonLog("PM re-initialized [%S]\r\n", kMonitorKeyPath);
    }
  } catch (...) {
    SetMonitorKeyPath(nullptr);
    LogException(1, 0xE06D7363);
  }
  if (HasMonitorKeyPath()) {
    HKEY k = nullptr;
    DWORD enable = 1;
    bool present = false;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kMonitorKeyPath, 0, KEY_READ, &k) == ERROR_SUCCESS) {
      DWORD value = 0;
      cb = 4;
      if (RegQueryValueExW(k, u"EnableBidi", nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &cb) ==
              ERROR_SUCCESS &&
          cb == 4) {
        present = true;
        enable = value;
      }
      RegCloseKey(k);
    }
    if (!present || enable == 1) StartMailServer();
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// Opening and closing a port

BOOL PJLMon2OpenPortEx(HANDLE hMonitor, HANDLE hMonitorPort, LPWSTR pszPortName, LPWSTR pszPrinterName,
                       PHANDLE pHandle, MONITOR2* pMonitor2) {
  (void)hMonitor;
  (void)pszPrinterName;
  if (!pMonitor2 || !pMonitor2->pfnOpenPort || !pMonitor2->pfnStartDocPort || !pMonitor2->pfnWritePort ||
      !pMonitor2->pfnReadPort || !pMonitor2->pfnClosePort) {
    PJLMonLog("PM got invalid portmonitor.\r\n");
    SetLastError(ERROR_INVALID_PRINT_MONITOR);
    return FALSE;
  }
  if (!pszPortName || !pHandle) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  EnterCriticalSection(&g_csPortList);
  if (FindIniPort(pszPortName)) {
    LeaveCriticalSection(&g_csPortList);
    SetLastError(ERROR_BUSY);
    return FALSE;
  }
  IniPort* port = CreateIniPort(pszPortName);
  LeaveCriticalSection(&g_csPortList);
  if (!port) {
    PJLMonLog("PM (failed) OpenPort [%S] (%u)\r\n", pszPortName, GetLastError());
    return FALSE;
  }
  HANDLE below = nullptr;
  BOOL opened = FALSE;
  try {
    opened = pMonitor2->pfnOpenPort(hMonitorPort, pszPortName, &below);
  } catch (...) {
    LogException(2, 0xE06D7363);
    opened = FALSE;
  }
  if (!opened) {
    DWORD err = GetLastError();
    PJLMonLog("PM (failed) OpenPort [%S] (%u)\r\n", pszPortName, err);
    EnterCriticalSection(&g_csPortList);
    DeleteIniPort(port);
    LeaveCriticalSection(&g_csPortList);
    SetLastError(err);
    return FALSE;
  }
  port->hPort = below;
  port->hMonitorPort = hMonitorPort;
  port->fn = *pMonitor2;
  port->fn.cbSize = pMonitor2->cbSize;
  *pHandle = port;
  if (!CreatePortEvent(pszPortName)) PJLMonLog("PM (failed) create semaphore.\r\n");
  port->dwLastEndDocTick = 0;
  InterlockedExchange(&port->dwPortRefCount, 0);
  g_settings.logRead = ReadMonitorDword(u"log.read", 0u);
  g_settings.logWrite = ReadMonitorDword(u"log.write", 0u);
  if (port->fn.pfnGetPrinterDataFromPort) {
    try {
      char id[1024];
      DWORD returned = 0;
      BOOL ok = port->fn.pfnGetPrinterDataFromPort(port->hPort, kDeviceIdControl, nullptr, nullptr, 0,
                                                   reinterpret_cast<LPWSTR>(id), sizeof id, &returned);
      if (!ok) {
        PJLMonLog("PM detect %S is not ready.(%u)\r\n", pszPortName, GetLastError());
      } else if (returned > 0) {
        PJLMonLog("PM detect %S is ready.\r\n", pszPortName);
        StartStatusThread(port);
      } else {
        PJLMonLog("PM detect %S is not ready.\r\n", pszPortName);
      }
    } catch (...) {
      LogException(3, 0xE06D7363);
    }
  }
  return TRUE;
}

namespace {

// Waits in steps of 500 ms until the port's status thread has ended.
void WaitForStatusThreadEnd(IniPort* port) {
  while (port->hWakeEvent.load() != nullptr) Sleep(500);
}

}  // namespace

BOOL PJLMonClosePort(HANDLE hPort) {
  IniPort* port = ValidPort(hPort);
  if (!port) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ClearPortFlags(port, PP_ACTIVE);
  // No status thread starts from now on (a utility session still holding the
  // port may start a document until it lets the port go below): the wait
  // below then covers every thread that can use the port.
  EnterCriticalSection(&g_csPortList);
  port->closing = true;
  LeaveCriticalSection(&g_csPortList);
  // A thread that is leaving already (its run flag cleared) still uses the
  // port until it has cleared its wake event: it is waited for as well.
  if (HasPortFlags(port, PP_RUN_THREAD) || port->statusThreads.load() > 0) {
    DWORD junction = g_bJunction.exchange(0);
    ClearPortFlags(port, PP_RUN_THREAD | PP_ACTIVE);
    PJLMonLog("PM force to close thread.\r\n");
    if (HANDLE wake = port->hWakeEvent.load()) SetEvent(wake);
    // A utility session still holding the port can start another document
    // meanwhile, which marks the port active and keeps the thread going:
    // the flags are cleared again on every round until the thread has ended.
    while (port->statusThreads.load() > 0) {
      ClearPortFlags(port, PP_RUN_THREAD | PP_ACTIVE);
      if (HANDLE wake = port->hWakeEvent.load()) SetEvent(wake);
      Sleep(500);
    }
    g_bJunction = junction;
  }
  // Counted out, a thread still takes its last steps: it is waited for until
  // it has returned (nothing it waits for is held here).
  std::vector<HANDLE> statusThreads;
  EnterCriticalSection(&g_csPortList);
  statusThreads.swap(port->statusThreadHandles);
  LeaveCriticalSection(&g_csPortList);
  zv::testpoint::Reach(kPortWaitingForStatusThreads);
  for (HANDLE t : statusThreads) {
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
  }
  zv::testpoint::Reach(kPortStatusThreadsEnded);
  SessionClosePrinterOf(port);
  RemovePowerHook();
  try {
    if (port->fn.pfnClosePort) port->fn.pfnClosePort(port->hPort);
  } catch (...) {
    LogException(4, 0xE06D7363);
  }
  DeletePortEvent(port->pszPortName);
  EnterCriticalSection(&g_csPortList);
  if (LastProbedPort.load() == port) LastProbedPort = nullptr;
  DeleteIniPort(port);
  LeaveCriticalSection(&g_csPortList);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Data from the port

BOOL PJLMonGetPrinterDataFromPort(HANDLE hPort, DWORD ControlID, LPWSTR pValueName, LPWSTR lpInBuffer,
                                  DWORD cbInBuffer, LPWSTR lpOutBuffer, DWORD cbOutBuffer, LPDWORD lpcbReturned) {
  IniPort* port = ValidPort(hPort);
  if (!port) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto below = port->fn.pfnGetPrinterDataFromPort;
  if (ControlID != 0) {
    if (!below) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    return below(port->hPort, ControlID, pValueName, lpInBuffer, cbInBuffer, lpOutBuffer, cbOutBuffer,
                 lpcbReturned);
  }
  if (SameTextNoCase(pValueName, u"VendorLevel")) {
    if (!below) return FALSE;
    if (g_settings.allowEnhance.load() == 0) {
      PJLMonLog("PM skipped to check vendor level.\r\n");
      return FALSE;
    }
    PJLMonLog("PM checking vendor level.\r\n");
    return below(port->hPort, kVendorLevelControl, pValueName, lpInBuffer, cbInBuffer, lpOutBuffer, cbOutBuffer,
                 lpcbReturned);
  }
  if (SameTextNoCase(pValueName, u"GetLangMonitor")) {
    static const char16_t kName[] = u"VQPJL.DLL";
    if (lpOutBuffer && cbOutBuffer >= sizeof kName) std::memcpy(lpOutBuffer, kName, sizeof kName);
    if (lpcbReturned) *lpcbReturned = 9;
    return TRUE;
  }
  bool installed = SameTextNoCase(pValueName, u"Installed Memory");
  if (installed || SameTextNoCase(pValueName, u"Available Memory")) {
    WaitForSingleObject(port->hPortLockEvent, INFINITE);
    PJLMonLog("PM accessing %S on %S.\r\n", pValueName, port->pszPortName);
    BOOL result = FALSE;
    if (!HasPortFlags(port, PP_BIDI) || !WriteCommand(port, "\x1b" "E\x1b%-12345X@PJL INFO CONFIG\r\n")) {
      SetLastError(ERROR_INVALID_PARAMETER);
    } else {
      bool started = false;
      if (!HasPortFlags(port, PP_RUN_THREAD)) started = StartStatusThread(port, true) != FALSE;
      // The read passes read while the probe waits for its answers, also
      // between jobs on a port that is not parallel.
      port->dwProbeWaiting = 1;
      std::atomic<DWORD>& field = installed ? port->dwInstalledMemory : port->dwAvailableMemory;
      field = 0;
      auto readPass = [&] {
        HANDLE done = port->hReadDoneEvent.load();
        HANDLE wake = port->hWakeEvent.load();
        if (done) ResetEvent(done);
        if (wake) SetEvent(wake);
        // The status thread may still be creating its events.
        for (int i = 0; !done && i < 50 && port->hWakeEvent.load(); ++i) {
          Sleep(100);
          done = port->hReadDoneEvent.load();
          if (done) {
            ResetEvent(done);
            if (HANDLE w = port->hWakeEvent.load()) SetEvent(w);
          }
        }
        if (done) WaitForSingleObject(done, 5000);
      };
      readPass();
      WriteCommand(port, "@PJL INFO MEMORY\r\n@PJL INFO STATUS\r\n");
      // A pass that was already under way when the probe woke the thread
      // may end before the answer came: passes are asked for until the
      // value is there, within the two waits' 10 seconds.
      DWORD until = GetTickCount() + 10000;
      do {
        readPass();
      } while (field.load() == 0 && TickBefore(GetTickCount(), until) && port->hWakeEvent.load());
      port->dwProbeWaiting = 0;
      if (started) {
        ClearPortFlags(port, PP_RUN_THREAD);
        if (HANDLE wake = port->hWakeEvent.load()) SetEvent(wake);
      }
      if (lpcbReturned) *lpcbReturned = 4;
      DWORD value = field.load();
      if (lpOutBuffer && cbOutBuffer >= 4 && value != 0) {
        std::memcpy(lpOutBuffer, &value, 4);
        result = TRUE;
      } else {
        SetLastError(ERROR_INVALID_PARAMETER);
      }
      if (started) WaitForStatusThreadEnd(port);
    }
    SetEvent(port->hPortLockEvent);
    return result;
  }
  std::string line = "GetPrinterDataFromPort Name=\"";
  OutputDebugStringA(line.c_str());
  if (pValueName) OutputDebugStringW(pValueName);
  OutputDebugStringA("\" was skipped.\n");
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

DWORD PJLMonSendRecvBidiDataFromPort(HANDLE hPort, DWORD dwAccessBit, LPCWSTR pAction,
                                     PBIDI_REQUEST_CONTAINER pReqData, PBIDI_RESPONSE_CONTAINER* ppResData) {
  PJLMonLog("PM Enter PJLMonSendRecvBidiDataFromPort.\r\n");
  IniPort* port = ValidPort(hPort);
  if (!port) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERROR_INVALID_PARAMETER;
  }
  DWORD result;
  if (port->fn.pfnSendRecvBidiDataFromPort) {
    result = port->fn.pfnSendRecvBidiDataFromPort(port->hPort, dwAccessBit, pAction, pReqData, ppResData);
  } else {
    PJLMonLog("PM *pIniPort->fn.pfnSendRecvBidiDataFromPort == null.\r\n");
    SetLastError(ERROR_INVALID_PARAMETER);
    result = ERROR_INVALID_PARAMETER;
  }
  PJLMonLog("PM pfnSendRecvBidiDataFromPort returned %d.\r\n", static_cast<int>(result));
  return result;
}

void PJLMonShutdown(HANDLE hMonitor) {
  (void)hMonitor;
  StopMailServer();
}

const MONITOR2* MonitorTable() {
  static const MONITOR2 table = [] {
    MONITOR2 m{};
    m.cbSize = sizeof(MONITOR2);
    m.pfnOpenPortEx = &PJLMon2OpenPortEx;
    m.pfnStartDocPort = &PJLMonStartDocPort;
    m.pfnWritePort = &PJLMonWritePort;
    m.pfnReadPort = &PJLMonReadPort;
    m.pfnEndDocPort = &PJLMonEndDocPort;
    m.pfnClosePort = &PJLMonClosePort;
    m.pfnGetPrinterDataFromPort = &PJLMonGetPrinterDataFromPort;
    m.pfnShutdown = &PJLMonShutdown;
    m.pfnSendRecvBidiDataFromPort = &PJLMonSendRecvBidiDataFromPort;
    return m;
  }();
  return &table;
}

void MonitorProcessAttach(HINSTANCE instance) {
  InitializeCriticalSection(&g_csPortList);
  g_hInstance = instance;
}

void MonitorProcessDetach() { SetMonitorKeyPath(nullptr); }
