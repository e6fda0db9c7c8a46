// The PJL readiness probe, the port reset, the named per-port "line" events
// and the port-kind tests.
#include <cstdio>
#include <cstring>
#include <string>

#include "error_log.h"
#include "monitor.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/message_text.h"
#include "platform/strings.h"
#include "system_objects.h"

char DeviceIdCache[kDeviceIdCacheBytes] = {};
std::atomic<IniPort*> LastProbedPort{nullptr};

namespace {

struct PortEventNode {
  std::u16string name;
  HANDLE event;
  PortEventNode* next;
};
PortEventNode* g_pPortEvents = nullptr;

constexpr char16_t kPortEventPrefix[] = u"Sem.Morvade.Quel.Langmonitor.Port.";

PortEventNode* FindNode(const WCHAR* name) {
  if (!name) return nullptr;
  for (PortEventNode* n = g_pPortEvents; n; n = n->next)
    if (n->name == name) return n;
  return nullptr;
}

bool PrefixNoCase(const WCHAR* name, const char* prefix3) {
  if (!name) return false;
  for (int i = 0; i < 3; ++i) {
    char16_t c = name[i];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    if (c != static_cast<char16_t>(prefix3[i])) return false;
  }
  return true;
}

void SignalOrCreatePortEvent(const WCHAR* name) {
  if (!FindPortEvent(name)) CreatePortEvent(name);
  SignalPortEvent(name);
}

}  // namespace

BOOL IsLptPort(const IniPort* port) { return port && PrefixNoCase(port->pszPortName, "LPT"); }
BOOL IsUsbPort(const IniPort* port) { return port && PrefixNoCase(port->pszPortName, "USB"); }

void TraceLastError() {
  DWORD code = GetLastError();
  LPWSTR text = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  if (n > 0 && text) {
    OutputDebugStringW(text);
    char num[24];
    std::snprintf(num, sizeof num, "(%u)", code);
    OutputDebugStringA(num);
  }
  if (text) LocalFree(text);
  SetLastError(code);
}

// ---------------------------------------------------------------------------
// Port events

BOOL CreatePortEvent(const WCHAR* portName) {
  if (!portName) return FALSE;
  EnterCriticalSection(&g_csPortList);
  BOOL result = FALSE;
  if (FindNode(portName)) {
    result = TRUE;
  } else if (static_cast<size_t>(lstrlenW(portName)) < 40) {
    std::u16string name = std::u16string(kPortEventPrefix) + portName;
    HANDLE h = CreatePortEventObject(name.c_str());
    if (h && GetLastError() != ERROR_INVALID_HANDLE) {
      g_pPortEvents = new PortEventNode{portName, h, g_pPortEvents};
      result = TRUE;
    } else if (h) {
      CloseHandle(h);
    }
  }
  LeaveCriticalSection(&g_csPortList);
  return result;
}

HANDLE FindPortEvent(const WCHAR* portName) {
  EnterCriticalSection(&g_csPortList);
  PortEventNode* n = FindNode(portName);
  HANDLE h = n ? n->event : nullptr;
  LeaveCriticalSection(&g_csPortList);
  return h;
}

namespace {

// Sets or resets the port's event; FALSE without one.
BOOL ChangePortEvent(const WCHAR* portName, BOOL (*change)(HANDLE)) {
  EnterCriticalSection(&g_csPortList);
  PortEventNode* n = FindNode(portName);
  BOOL r = n ? change(n->event) : FALSE;
  LeaveCriticalSection(&g_csPortList);
  return r;
}

}  // namespace

BOOL SignalPortEvent(const WCHAR* portName) { return ChangePortEvent(portName, &SetEvent); }
BOOL ResetPortEventOf(const WCHAR* portName) { return ChangePortEvent(portName, &ResetEvent); }

BOOL DeletePortEvent(const WCHAR* portName) {
  EnterCriticalSection(&g_csPortList);
  BOOL r = FALSE;
  for (PortEventNode** link = &g_pPortEvents; *link; link = &(*link)->next) {
    if ((*link)->name == (portName ? portName : u"")) {
      PortEventNode* n = *link;
      *link = n->next;
      CloseHandle(n->event);
      delete n;
      r = TRUE;
      break;
    }
  }
  LeaveCriticalSection(&g_csPortList);
  return r;
}

// ---------------------------------------------------------------------------
// Readiness probe

BOOL ProbePjlReadiness(IniPort* port) {
  DWORD force = 0;
  if (ReadMonitorDword(u"ForceBidi", &force)) {
    if (force != 0) {
      ClearPortFlags(port, PP_NO_BIDI);
      return TRUE;
    }
    SetPortFlags(port, PP_NO_BIDI);
    return FALSE;
  }
  {
    HANDLE ev = FindPortEvent(port->pszPortName);
    EnterCriticalSection(&g_csPortList);
    bool cached = ev && WaitForSingleObject(ev, 0) == WAIT_OBJECT_0 && LastProbedPort.load() == port &&
                  DeviceIdCache[0] != 0;
    LeaveCriticalSection(&g_csPortList);
    if (cached) return HasPortFlags(port, PP_NO_BIDI) ? FALSE : TRUE;
  }
  LastProbedPort = port;
  if (PrefixNoCase(port->pszPortName, "COM")) {
    SetPortFlags(port, PP_NO_BIDI);
    return FALSE;
  }
  if (!PrefixNoCase(port->pszPortName, "LPT")) {
    ClearPortFlags(port, PP_NO_BIDI);
    DWORD level = g_settings.monitorLevel.load();
    if (level < 2) {
      DWORD vendor = 0, returned = 0;
      BOOL answered = PJLMonGetPrinterDataFromPort(port, 0, const_cast<LPWSTR>(u"VendorLevel"), nullptr, 0,
                                                   reinterpret_cast<LPWSTR>(&vendor), 4, &returned);
      if (answered) {
        if (vendor != 0) {
          PJLMonLog("PM detect enhanced level.[0x%x]\r\n", vendor);
          SignalOrCreatePortEvent(port->pszPortName);
        } else {
          PJLMonLog("PM detect level zero.\r\n");
        }
      } else if (level == 1) {
        PJLMonLog("PM (failed) level check.\r\n");
        SetPortFlags(port, PP_NO_BIDI);
        return FALSE;
      }
    }
  }
  DWORD code = ReadMonitorDword(u"DeviceCode", kDeviceIdControl);
  if (port->fn.pfnGetPrinterDataFromPort) {
    char buffer[1032];
    std::memset(buffer, 0, sizeof buffer);
    if (port->dwFlags.load() == 0) {
      if (port->pszPortName && *port->pszPortName)
        PJLMonLog("PM got uninitialized port entry.[%S]\r\n", port->pszPortName);
      else
        PJLMonLog("PM got uninitialized port entry.[empty]\r\n");
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
      DWORD returned = 0;
      BOOL ok = FALSE;
      EnterCriticalSection(&g_csPortList);
      try {
        ok = port->fn.pfnGetPrinterDataFromPort(port->hPort, code, nullptr, nullptr, 0,
                                                reinterpret_cast<LPWSTR>(buffer), 1024, &returned);
      } catch (...) {
        LogException(20, 0xE06D7363);
        ok = FALSE;
      }
      if (ok && returned > 0) {
        if (returned > 1024) returned = 1024;
        buffer[returned] = 0;
        std::memcpy(DeviceIdCache, buffer, returned + 1);
        LeaveCriticalSection(&g_csPortList);
        PJLMonLog("PM pnp complete.[%S]\r\n", port->pszPortName);
        SignalOrCreatePortEvent(port->pszPortName);
        char* set = FindCommandSet(buffer);
        if (!set) break;
        if (std::strstr(set, "PJL")) {
          ClearPortFlags(port, PP_NO_BIDI);
          port->dwLastReadTick = GetTickCount();
          return TRUE;
        }
        SetPortFlags(port, PP_NO_BIDI);
        OutputDebugStringA("NOT PJL READY.\n");
        return FALSE;
      }
      LeaveCriticalSection(&g_csPortList);
      DWORD err = GetLastError();
      PJLMonLog("PM (failed) PnP with [%S] (%u)\r\n", port->pszPortName, err);
      TraceLastError();
      OutputDebugStringA("\n");
      if (err != ERROR_GEN_FAILURE && err != ERROR_INVALID_PARAMETER) break;
      PJLMonLog("PM retry PnP.[%S]\r\n", port->pszPortName);
    }
  }
  if (port->fn.pfnSetPortTimeOuts && !HasPortFlags(port, PP_NO_BIDI)) {
    COMMTIMEOUTS cto{};
    cto.ReadIntervalTimeout = ReadMonitorDword(u"CTO.read.interval", 200u);
    cto.ReadTotalTimeoutConstant = ReadMonitorDword(u"CTO.read.timeout", 5000u);
    try {
      port->fn.pfnSetPortTimeOuts(port->hPort, &cto, 0);
    } catch (...) {
      LogException(21, 0xE06D7363);
    }
  }
  return FALSE;
}

BOOL ResetPort(IniPort* port) {
  DWORD pause = ReadMonitorDword(u"CTO.reset", 200u);
  if (!port->fn.pfnClosePort || pause == 0) return FALSE;
  EnterCriticalSection(&g_csPortList);
  try {
    if (port->fn.pfnClosePort(port->hPort)) {
      Sleep(pause);
      HANDLE h = nullptr;
      if (port->fn.pfnOpenPort(port->hMonitorPort, port->pszPortName, &h))
        port->hPort = h;
      else
        PJLMonLog(" (failed) OpenPort [%d]\r\n", static_cast<int>(GetLastError()));
    } else {
      PJLMonLog("PM (failed) reset port [%S] (%u)\r\n", port->pszPortName, GetLastError());
      TraceLastError();
      OutputDebugStringA("\n");
    }
  } catch (...) {
    LogException(22, 0xE06D7363);
  }
  LeaveCriticalSection(&g_csPortList);
  return TRUE;
}
