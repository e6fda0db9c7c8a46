// The polling thread of a utility session: takes the port, reads the
// device's answers for the clients, follows pause, suspend and keep-alive.
#include <cstring>

#include "error_log.h"
#include "outside_tools.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/testpoint.h"
#include "platform/threads.h"

namespace {

uint64_t Addr(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

bool PortInUse(IniPort* port) { return port && (HasPortFlags(port, PP_ACTIVE) || PortRefCount(port) != 0); }

// The deadline has passed (0 is no deadline, 1 is due at once).
bool DeadlinePassed(DWORD deadline) { return deadline == 1 || (deadline != 0 && TickAfter(GetTickCount(), deadline)); }

thread_local DWORD t_frameSize = 1024;

// The polling thread's use of the session's port for a scope.
class PortUse {
 public:
  explicit PortUse(CUtilitySession* session) : m_session(session) { m_session->TakePortUse(); }
  ~PortUse() { m_session->GivePortUseBack(); }
  PortUse(const PortUse&) = delete;
  PortUse& operator=(const PortUse&) = delete;

 private:
  CUtilitySession* m_session;
};

}  // namespace

void CUtilitySession::Notice(DWORD status) {
  CMailMessage notice;
  notice.Build(typePostHost, nullptr, nullptr);
  notice.SetStatus(status);
  SendToClients(&notice);
}

void CUtilitySession::StopSession() {
  if (m_hCloserThread.load()) ResumeCloser();
  std::lock_guard<std::recursive_mutex> chain(m_chainLock);
  if (m_pAccessPoint) {
    ErrorLogPrintf("VS stops all AP.[%016I64x]\r\n", Addr(this));
    m_pAccessPoint->StopChain();
    m_pAccessPoint = nullptr;
  }
}

void CUtilitySession::StartRetry(CMailMessage* record) {
  ++m_refs;
  DWORD tid = 0;
  HANDLE t = CreateThread(
      nullptr, 0,
      [](LPVOID self) -> DWORD {
        auto* s = static_cast<CUtilitySession*>(self);
        RetryThreadProc(s);
        --s->m_refs;
        return 0;
      },
      this, 0, &tid);
  if (t) {
    ErrorLogPrintf("VS invoke retry.[0x%x]\r\n", tid);
    CloseHandle(t);
  } else {
    --m_refs;
    ErrorLogPrintf("VS (failed) retry.\r\n");
    SendToClients(record);
  }
}

void CUtilitySession::EchoFraming(CMailMessage* record, bool* statusSeen) {
  DWORD f = record->ScanEcho();
  if (f & kEchoUstatus) {
    *statusSeen = true;
    f &= ~kEchoUstatus;
  }
  DWORD state = m_dwReadState.load();
  if (state == 3) {
    if (f & kEchoEnd) {
      m_dwReadState = 0;
      ErrorLogPrintf("VS leave from skipping.\r\n");
      StartRetry(record);
    } else {
      ErrorLogPrintf("VS skipping %d bytes.\r\n", static_cast<int>(record->PayloadLength()));
    }
    return;
  }
  if (f & kEchoInvalid) {
    m_dwReadState = 3;
    ErrorLogPrintf("VS detect invalid structure. Skipping!\r\n");
    if (!g_settings.logRead.load()) record->Dump();
    return;
  }
  if (state == 0) {
    if (f & (kEchoBegin | kEchoEnd)) {
      state = 1;
      m_dwReadState = 1;
    } else {
      SendToClients(record);
      return;
    }
  }
  if (state == 1) {
    if (*statusSeen) {
      if (f == 0) {
        SendToClients(record);
        return;
      }
      *statusSeen = false;
    }
    if (f & kEchoBegin) {
      state = 2;
      m_dwReadState = 2;
    } else {
      ErrorLogPrintf("VS skips this short block.\r\n");
      m_dwReadState = 0;
      StartRetry(record);
      return;
    }
  }
  if (state == 2) {
    if (f & kEchoEnd) m_dwReadState = 0;
    SendToClients(record);
  }
}

BOOL CUtilitySession::ReadPrinter(CMailMessage* record) {
  IniPort* port = m_pIniPort.load();
  if (!port) {
    ErrorLogPrintf("VS (failed) ReadPrinter due to invalid handle.\r\n");
    return FALSE;
  }
  BYTE* payload = record->Buffer() ? record->Buffer() + 12 : nullptr;
  DWORD area = record->Capacity() > 12 ? record->Capacity() - 12 : 0;
  auto setLength = [&](DWORD n) {
    if (!record->Buffer()) return;
    std::memcpy(record->Buffer() + 8, &n, 4);
    record->Parse(12 + n);
  };
  if (!HasPortFlags(port, PP_ACTIVE)) {
    ErrorLogPrintf("VS (failed) ReadPrinter port has bee closed.\r\n");
    setLength(0);
    return TRUE;
  }
  if (!payload) return FALSE;
  std::memset(payload, 0, area);
  DWORD chunk = t_frameSize < 4096 ? t_frameSize : 4096;
  if (chunk > area) chunk = area;
  bool statusSeen = false;
  for (;;) {
    // A device that keeps sending may not hold the port's close.
    if (m_bLettingPortGo.load()) break;
    SetLastError(0);
    DWORD read = 0;
    BOOL ok;
    if (CheckPowerState()) {
      ErrorLogPrintf("VS the OS is in suspend mode, so pfnReadPort is skipped.\r\n");
      SetLastError(ERROR_OPERATION_ABORTED);
      SetNextTick(0);
      ok = TRUE;
    } else {
      zv::testpoint::Reach(kSessionReadingPort);
      try {
        ok = port->fn.pfnReadPort(port->hPort, payload, chunk, &read);
      } catch (...) {
        LogException(31, 0xE06D7363);
        ok = FALSE;
      }
    }
    DWORD err = GetLastError();
    if (!ok) m_dwLineState = err;
    if (ok && read == 0 && err != 0) ok = FALSE;
    if (ok && read > 0) {
      if (read > chunk) read = chunk;
      PJLMonClearSpoolerStatus(port);
      setLength(read);
      if (g_settings.logRead.load()) record->Dump();
      if (m_dwRetry == 0)
        SendToClients(record);
      else
        EchoFraming(record, &statusSeen);
      std::memset(payload, 0, area);
      continue;
    }
    if (ok) break;
    if (err == ERROR_OPERATION_ABORTED || err == 997) break;
    ErrorLogPrintf("VS (failed) ReadPrinter ");
    SetLastError(err);
    ErrorLogWriteLastError();
    setLength(0);
    return FALSE;
  }
  setLength(0);
  return TRUE;
}

bool CUtilitySession::PollingPass(CMailMessage* readRecord) {
  IniPort* port = m_pIniPort.load();
  DWORD deadline = m_dwNextTick.load();
  if (deadline != 0 && !CheckPowerState()) {
    if (DeadlinePassed(deadline)) {
      if (m_bNextTickPassed.load()) {
        ErrorLogPrintf("VS not yet reached\r\n");
        return true;
      }
      ErrorLogPrintf("VS (timeout=0x%x) on keep alive (%u).[%016I64x]\r\n", deadline, 1323u, Addr(this));
      StopSession();
      return true;
    }
    m_bNextTickPassed = 0;
  }
  if (!port) return false;
  bool readStep = false;
  if (PortInUse(port)) {
    if (m_bDocument.load()) {
      if (m_bLpt) {
        EnterCriticalSection(&m_csPort);
        try {
          ResetPort(port);
        } catch (...) {
          LeaveCriticalSection(&m_csPort);
          ErrorLogPrintf("VS (exception) while checking LPT.\r\n");
          return true;
        }
        LeaveCriticalSection(&m_csPort);
      }
      readStep = true;
    } else if (m_bPaused.load()) {
      return false;
    } else {
      Notice(12);
      return true;
    }
  } else {
    if (!m_bDocument.load()) {
      m_bPaused = 0;
      ErrorLogPrintf("VS try to take a port.[%S]\r\n", m_pszPortName.c_str());
      SetPortFlags(port, PP_SESSION_WAIT);
      if (m_bLineOk.load()) {
        if (WaitPortSettled() == WAIT_OBJECT_0) return false;
        if (!HasPortFlags(port, PP_SESSION_WAIT)) {
          // A spooler job took the port: the session waits for it to go, as
          // after a pause, instead of taking the busy port for a foreign
          // user and ending on the next pass.
          ErrorLogPrintf("VS port was snatched.\r\n");
          m_bPaused = 1;
          return false;
        }
      }
    }
    if (!StartDocument()) {
      if (GetLastError() == ERROR_BUSY && m_bLineOk.load()) {
        // A spooler job took the port between the look above and the start
        // (its StartDocPort runs while the session starts): snatched too,
        // not a lost line.
        ErrorLogPrintf("VS port was snatched.\r\n");
        m_bPaused = 1;
        return false;
      }
      if (m_bLineOk.load()) {
        Notice(12);
        m_bLineOk = 0;
        DeletePortEvent(port->pszPortName);
        if (m_hCloserThread.load()) {
          ResumeCloser();
        } else {
          m_dwNextTick = 1;
          m_bNextTickPassed = 0;
        }
      } else if (WaitForSingleObject(m_hPollingEvents[eventKiller], 1000) == WAIT_OBJECT_0) {
        ErrorLogPrintf("VS got killer signal\r\n");
        return true;
      }
      return false;
    }
    if (!m_bLineOk.load()) {
      SetNextTick(0);
      Notice(0);
    }
    m_bDocument = 1;
    m_bLineOk = 1;
    readStep = true;
  }
  if (!readStep) return false;
  if (ReadPrinter(readRecord)) {
    if (!m_bLineOk.load()) {
      SignalPortEvent(port->pszPortName);
      m_bLineOk = 1;
      Notice(0);
    }
    return false;
  }
  if (!m_pIniPort.load()) {
    ErrorLogPrintf("VS detects invalid read handle.\r\n");
    SetEvent(m_hPollingEvents[eventKiller]);
    return false;
  }
  DWORD state = m_dwLineState.load();
  if (m_bLineOk.load() && HasMonitorKeyPath())
    WriteMonitorSetting(u"lastlinestate", REG_DWORD, reinterpret_cast<const BYTE*>(&state), 4);
  if (state == 0) return false;
  if (state == 1 || state == 5 || state == 23 || state == 31 || state == 87 || state == 995) {
    m_dwUnplugTimeout = 0;
    ErrorLogPrintf("VS line state convert [%u to 1167].\r\n", state);
    state = ERROR_DEVICE_NOT_CONNECTED;
    m_dwLineState = state;
  }
  ResetPortEventOf(port->pszPortName);
  ErrorLogPrintf("VS line state goes [%u].\r\n", state);
  if (m_bLineOk.load()) {
    Notice(state);
    SetNextTick(m_dwUnplugTimeout ? GetTickCount() + m_dwUnplugTimeout : 0);
    if (!m_bLpt) {
      EndDocument();
      m_bDocument = 0;
    }
    EnterCriticalSection(&g_csPortList);
    LastProbedPort = nullptr;
    LeaveCriticalSection(&g_csPortList);
  }
  m_bLineOk = 0;
  return false;
}

DWORD CUtilitySession::PollingThreadProc(LPVOID self) {
  auto* s = static_cast<CUtilitySession*>(self);
  DWORD frame = 0;
  if (ReadMonitorDword(u"ReadFrameSize", &frame)) {
    ErrorLogPrintf("VS was specified read frame size to %u.\r\n", frame);
  } else if (s->m_pszPortName.empty()) {
    frame = 1000;
    ErrorLogPrintf("VS (failed) detecting port type.\r\n");
  } else if (s->m_pszPortName.rfind(u"USB", 0) == 0) {
    DWORD level = 0;
    PortUse use(s);
    frame = (s->m_pIniPort.load() && s->QueryLevel(&level) && (level & 0x80)) ? 64 : 1024;
    ErrorLogPrintf("VS set read frame size to %u.\r\n", frame);
  } else {
    frame = 64;
    ErrorLogPrintf("VS set read frame size to %u.\r\n", frame);
  }
  t_frameSize = frame;
  s->m_dwInitialPnP = ReadMonitorDword(u"InitialPnP", 0u);
  DWORD cap = (frame < 4096 ? frame : 4096) + 12;
  CMailMessage readRecord(cap < 16 ? 16 : cap);
  {
    DWORD zero = 0;
    const DWORD header[3] = {typePostHost, 0, zero};
    std::memcpy(readRecord.Buffer(), header, 12);
    readRecord.Parse(12);
  }
  ErrorLogPrintf("VS (thread) polling start.\r\n");
  SetEvent(s->m_hPollingEvents[eventPoll]);
  for (;;) {
    if (s->m_bDestroying.load() == 1) break;
    DWORD w = WaitForMultipleObjects(4, s->m_hPollingEvents, FALSE, s->m_dwFrequency);
    // Whatever the thread does with the port until its next wait is done
    // before ClosePrinter forgets the port.
    PortUse use(s);
    if (s->m_bSuspended.load()) {
      if (w == WAIT_OBJECT_0 + eventPause) {
        s->m_bDocument = 0;
      } else if (w == WAIT_OBJECT_0 + eventSuspend) {
        ErrorLogPrintf("VS enter suspend.\r\n");
      } else if (w == WAIT_OBJECT_0 + eventKiller) {
        ErrorLogPrintf("VS WAIT_OBJECT_0 + eventKiller\r\n");
        break;
      } else if (w == WAIT_TIMEOUT) {
        IniPort* port = s->m_pIniPort.load();
        if (PortInUse(port)) {
          s->EndDocument();
          s->PostActivate(0);
        } else if (DWORD deadline = s->m_dwNextTick.load()) {
          if (DeadlinePassed(deadline) && !s->m_bNextTickPassed.load()) {
            ErrorLogPrintf("VS (timeout=0x%x) at polling thread (%u).[%016I64x]\r\n", deadline, 1183u, Addr(s));
            s->StopSession();
            break;
          }
          if (!DeadlinePassed(deadline)) s->m_bNextTickPassed = 0;
        }
      }
      continue;
    }
    if (w == WAIT_OBJECT_0 + eventPause) {
      s->m_bPaused = 1;
      s->m_bDocument = 0;
      s->EndDocument();
      DWORD w2 = WaitForMultipleObjects(4, s->m_hPollingEvents, FALSE, s->m_dwFrequency);
      if (w2 == WAIT_OBJECT_0 + eventKiller) {
        ErrorLogPrintf("VS (thread) got killer.\r\n");
        break;
      }
    } else if (w == WAIT_OBJECT_0 + eventSuspend) {
      ErrorLogPrintf("VS exit suspend.\r\n");
      {
        std::lock_guard<std::recursive_mutex> chain(s->m_chainLock);
        if (CAccessPoint* primary = s->m_pAccessPoint) {
          primary->m_bHoldAdvertise = 0;
          primary->StartAdvertiser();
        }
      }
      SetEvent(s->m_hPollingEvents[eventPoll]);
      s->m_dwNextTick = 0;
    } else if (w == WAIT_OBJECT_0 + eventPoll || w == WAIT_TIMEOUT) {
      if (s->PollingPass(&readRecord)) break;
    } else {
      ErrorLogPrintf("VS (thread) got killer event (0x%x)\r\n", w);
      break;
    }
  }
  ErrorLogPrintf("VS (thread) complete from polling.\r\n");
  s->PostEndSession();
  return 0;
}
