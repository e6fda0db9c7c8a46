// The utility session of a port and printer: its own document on the port,
// the clients' postings to the printer, pause and suspend, keep-alive.
#include <cstdio>
#include <cstring>

#include "error_log.h"
#include "outside_tools.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/testpoint.h"
#include "platform/threads.h"

namespace {

constexpr char kEchoBeginPrefix[] = "\x1b%-12345X@PJL ECHO BEGIN";  // 24 bytes

uint64_t Addr(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

CUtilitySession::CUtilitySession() {
  InitializeCriticalSection(&m_csPort);
  InitializeCriticalSection(&m_csJob);
  m_DocInfo.pDocName = const_cast<LPWSTR>(u"Utility Access");
  m_DocInfo.pOutputFile = nullptr;
  m_DocInfo.pDatatype = nullptr;
}

CUtilitySession::~CUtilitySession() {
  // Nothing is freed while a thread or an access point can reach the session.
  // From here on no access point resumes the closer: the destructor resumes
  // it itself and waits for its end.
  {
    std::lock_guard<std::mutex> closer(m_closerLock);
    m_bDestroying = 1;
  }
  if (m_hPollingEvents[eventKiller]) SetEvent(m_hPollingEvents[eventKiller]);
  m_dwNextTick = 1;
  // A closer already resumed still reads the session and waits on the
  // polling thread's handle: it ends first.
  auto waitResumedCloser = [this] {
    if (HANDLE running = m_hResumedCloser.exchange(nullptr)) {
      WaitForSingleObject(running, INFINITE);
      CloseHandle(running);
    }
  };
  waitResumedCloser();
  if (m_hPollingThread) {
    WaitForSingleObject(m_hPollingThread, INFINITE);
    CloseHandle(m_hPollingThread);
    m_hPollingThread = nullptr;
  }
  waitResumedCloser();  // one the polling thread resumed meanwhile
  // The registry thread reads the session until it has seen eventKiller.
  if (m_hRegistryThread) {
    WaitForSingleObject(m_hRegistryThread, INFINITE);
    CloseHandle(m_hRegistryThread);
    m_hRegistryThread = nullptr;
  }
  if (HANDLE closer = m_hCloserThread.exchange(nullptr)) {
    ResumeThread(closer);
    WaitForSingleObject(closer, INFINITE);
    CloseHandle(closer);
  }
  {
    std::lock_guard<std::recursive_mutex> chain(m_chainLock);
    if (m_pAccessPoint) {
      CAccessPoint* primary = m_pAccessPoint;
      primary->StopChain();
      m_pAccessPoint = nullptr;
    }
  }
  while (m_accessPoints.load() > 0 || m_refs.load() > 0) ::Sleep(5);
  for (HANDLE& h : m_hPollingEvents) {
    if (h) CloseHandle(h);
    h = nullptr;
  }
  if (m_hReadyEvent != INVALID_HANDLE_VALUE && m_hReadyEvent) CloseHandle(m_hReadyEvent);
  if (m_hActivatedEvent) CloseHandle(m_hActivatedEvent);
  DeleteCriticalSection(&m_csPort);
  DeleteCriticalSection(&m_csJob);
}

BOOL CUtilitySession::SetNames(const WCHAR* port, const WCHAR* printer, const WCHAR* reply) {
  bool kept = false;
  if (!port && !printer) {
    m_pszReplySlot.clear();
  } else if (!m_pszPortName.empty() && !m_pszPrinterName.empty()) {
    kept = true;
  } else {
    m_pszReplySlot.clear();
    m_pszPortName = port ? port : u"";
    m_pszPrinterName = printer ? printer : u"";
  }
  if (reply) m_pszReplySlot = std::u16string(kSlotFolder) + reply;
  if (!kept) m_bDocument = 0;
  if (m_pszPortName.size() < 4 || m_pszPortName.rfind(u"LPT", 0) == 0) {
    m_dwReadTimeout = 500;
  } else {
    WCHAR name[96] = {};
    DWORD cb = sizeof name - 2;
    if (ReadMonitorSetting(u"PortMonitor", reinterpret_cast<BYTE*>(name), &cb) && name[0])
      m_dwReadTimeout = GetPortReadTimeout(name);
    else
      m_dwReadTimeout = GetPortReadTimeout(u"VQ USB Port");
  }
  ReadMonitorDword(u"Confirm", 1u);
  return TRUE;
}

DWORD CUtilitySession::GetPortReadTimeout(const WCHAR* monitorName) {
  std::u16string name = monitorName;
  if (name.size() >= 20) name = u"VQ USB Port";
  std::u16string path = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\" + name;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  DWORD v = 0, cb = 4;
  LONG r = RegQueryValueExW(key, u"ReadTimeout", nullptr, nullptr, reinterpret_cast<LPBYTE>(&v), &cb);
  RegCloseKey(key);
  return (r == ERROR_SUCCESS && cb == 4) ? v : 0;
}

void CUtilitySession::ResumeCloser() {
  // An access point's request may come while the session is being
  // destroyed: a closer resumed then would be waited for by nobody.
  std::lock_guard<std::mutex> lock(m_closerLock);
  if (m_bDestroying.load()) return;
  if (HANDLE closer = m_hCloserThread.exchange(nullptr)) {
    m_dwNextTick = 0;
    ResumeThread(closer);
    // Kept, not closed: the session may only go once the closer has ended.
    if (HANDLE earlier = m_hResumedCloser.exchange(closer)) CloseHandle(earlier);
  }
}

BOOL CUtilitySession::Start(uid_t clientUid) {
  try {
    std::unique_lock<std::recursive_mutex> chain(m_chainLock);
    bool primary = m_pAccessPoint == nullptr;
    auto* ap = primary ? new CAccessPoint(this) : new CAccessPoint(m_pAccessPoint->FindLast());
    if (ap->CreateSlot() != 0) {
      ErrorLogPrintf("AP (failed) Create : ");
      ErrorLogWriteLastError();
      if (!primary) ap->Unlink();
      delete ap;
      return FALSE;
    }
    if (ap->Connect(m_pszReplySlot.c_str(), clientUid) != 0) {
      ErrorLogPrintf("AP (failed) Connect : ");
      ErrorLogWriteLastError();
      if (!primary) ap->Unlink();
      delete ap;
      return FALSE;
    }
    ErrorLogPrintf("VS break time\r\n");
    m_dwNextTick = 0;
    m_bLineOk = 1;
    if (!primary) {
      m_bSuspended = 0;
      if (ap->StartListener(0) != 0) {
        ErrorLogPrintf("AP (faield) Start : ");
        ErrorLogWriteLastError();
        ap->Unlink();
        chain.unlock();
        ap->Stop();
        delete ap;
        return FALSE;
      }
      ErrorLogPrintf("AP secondary is ready.\r\n");
      return TRUE;
    }
    m_pAccessPoint = ap;
    m_bSuspended = 0;
    m_hPollingEvents[eventPoll] = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_hPollingEvents[eventPause] = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_hPollingEvents[eventSuspend] = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_hPollingEvents[eventKiller] = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_hReadyEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_hActivatedEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ErrorLogPrintf("VS Start.[%016I64x]\r\n", Addr(this));
    ErrorLogPrintf("VS OpenPrinter [%x]\r\n", 1u);
    if (OpenPrinter() != 0) {
      ap->Unlink();
      m_pAccessPoint = nullptr;
      m_bRunning = 0;
      chain.unlock();
      ap->StartSelfKiller();
      return FALSE;
    }
    EnterCriticalSection(&g_csPortList);
    DeviceIdCache[0] = 0;
    LeaveCriticalSection(&g_csPortList);
    m_bRunning = 1;
    m_hPollingThread = CreateThread(nullptr, 0, &CUtilitySession::PollingThreadProc, this, 0, nullptr);
    m_hRegistryThread = CreateThread(nullptr, 0, &CUtilitySession::RegistryThreadProc, this, 0, nullptr);
    m_hCloserThread = CreateThread(nullptr, 0, &CUtilitySession::CloserThreadProc, this, CREATE_SUSPENDED, nullptr);
    if (ap->StartListener(m_bSuspended.load()) != 0) {
      m_pAccessPoint = nullptr;
      chain.unlock();
      // The session is freed by the server after this failure: its threads
      // end first (the closer stops the polling thread).
      if (HANDLE closer = m_hCloserThread.exchange(nullptr)) {
        ResumeThread(closer);
        WaitForSingleObject(closer, INFINITE);
        CloseHandle(closer);
      }
      ap->Stop();
      delete ap;
      return FALSE;
    }
    ErrorLogPrintf("AP primary is ready.\r\n");
    return TRUE;
  } catch (...) {
    ErrorLogPrintf("VS (exception) while creating AP\r\n");
    return FALSE;
  }
}

DWORD CUtilitySession::OpenPrinter() {
  IniPort* bound = m_pIniPort.load();
  if (!bound) {
    ErrorLogPrintf("VS checking port [%S]\r\n", m_pszPortName.c_str());
    EnterCriticalSection(&g_csPortList);
    IniPort* port = FindIniPort(m_pszPortName.c_str());
    LeaveCriticalSection(&g_csPortList);
    if (!port) {
      ErrorLogPrintf("VS missing port [%S]\r\n", m_pszPortName.c_str());
      return 55;
    }
    m_pIniPort = port;
    ErrorLogPrintf("VS found a port.\r\n");
    m_bLpt = IsLptPort(port);
    DWORD f = 0;
    if (ReadMonitorDword(u"Frequency", &f)) {
      if (f != 0) m_dwFrequency = f;
    } else {
      m_dwFrequency = 500;
    }
    m_dwNextTick = 0;
    return 0;
  }
  ErrorLogPrintf("VS got opened handle.\r\n");
  EnterCriticalSection(&g_csPortList);
  IniPort* port = FindIniPort(m_pszPortName.c_str());
  LeaveCriticalSection(&g_csPortList);
  if (port == bound) return 0;
  if (port) {
    ErrorLogPrintf("VS found a port with another handle.\r\n");
    m_pIniPort = nullptr;
    return 6;
  }
  ErrorLogPrintf("VS missing port.\r\n");
  m_pIniPort = nullptr;
  return 55;
}

bool CUtilitySession::CopyDeviceIdCache() {
  EnterCriticalSection(&g_csPortList);
  bool cached = DeviceIdCache[0] != 0;
  if (cached) {
    size_t n = strnlen(DeviceIdCache, sizeof m_szPnpId - 1);
    std::memcpy(m_szPnpId, DeviceIdCache, n);
    m_szPnpId[n] = 0;
    m_cbPnpId = static_cast<DWORD>(n + 1);
  }
  LeaveCriticalSection(&g_csPortList);
  return cached;
}

BOOL CUtilitySession::StartDocument() {
  IniPort* port = m_pIniPort.load();
  if (!port) return FALSE;
  ErrorLogPrintf("VS enter StartDocument\r\n");
  // The job lock comes before the port lock, as on the spooler's path (which
  // holds the job lock while it waits for the port lock in
  // PauseForSpoolerJob); the start below takes the job lock again.
  EnterCriticalSection(&m_csJob);
  EnterCriticalSection(&m_csPort);
  zv::testpoint::Reach(kSessionStartingDocument);
  if (!PJLMonStartDocPort(port, m_pszPrinterName.data(), kUtilityJobId, 1, reinterpret_cast<LPBYTE>(&m_DocInfo))) {
    DWORD err = GetLastError();
    ClearPortFlags(port, PP_SESSION);
    LeaveCriticalSection(&m_csPort);
    LeaveCriticalSection(&m_csJob);
    if (err == ERROR_BUSY) {
      ErrorLogPrintf("VS (failed) port is still occupied.\r\n");
    } else {
      ErrorLogPrintf("VS (failed) StartDocument ");
      SetLastError(err);
      ErrorLogWriteLastError();
    }
    SetLastError(err);
    return FALSE;
  }
  SetPortFlags(port, PP_SESSION);
  if (g_hJobSession) ResetEvent(g_hJobSession);
  if (HANDLE wake = port->hWakeEvent.load()) ResetEvent(wake);
  g_bJunction = 1;
  if (CopyDeviceIdCache()) {
    ErrorLogPrintf("VS copied PnP ID [%s]\r\n", EscapeDeviceText(m_szPnpId).c_str());
    if (m_dwInitialPnP) {
      ErrorLogPrintf("VS posting PnP [%s]\r\n", EscapeDeviceText(m_szPnpId).c_str());
      --m_dwInitialPnP;
      CMailMessage rec;
      DWORD cb = m_cbPnpId;
      rec.Build(typePnpId, &cb, m_szPnpId);
      SendToClients(&rec);
    }
  }
  m_dwRetry = ReadMonitorDword(u"Retry", 1u);
  m_dwUnplugTimeout = ReadMonitorDword(u"UnplugTimeout", 30000u);
  ErrorLogPrintf("VS complete StartDocument.[%016I64x]\r\n", Addr(this));
  if (m_hReadyEvent != INVALID_HANDLE_VALUE) SetEvent(m_hReadyEvent);
  if (m_hActivatedEvent) SetEvent(m_hActivatedEvent);
  LeaveCriticalSection(&m_csPort);
  LeaveCriticalSection(&m_csJob);
  return TRUE;
}

BOOL CUtilitySession::EndDocument() {
  g_bJunction = 0;
  IniPort* port = m_pIniPort.load();
  if (!port) return FALSE;
  ErrorLogPrintf("VS enter EndDocument.\r\n");
  g_settings.delayEnd = 0;
  BOOL ok = PJLMonEndDocPort(port);
  if (ok) {
    ErrorLogPrintf("VS complete EndDocument.\r\n");
  } else {
    ErrorLogPrintf("VS (failed) EndDocument ");
    ErrorLogWriteLastError();
  }
  if (g_hJobSession) SetEvent(g_hJobSession);
  ClearPortFlags(port, PP_SESSION);
  return ok;
}

BOOL CUtilitySession::WritePrinter(const BYTE* data, DWORD length, DWORD* written) {
  IniPort* port = m_pIniPort.load();
  if (!port) return FALSE;
  if (!HasPortFlags(port, PP_ACTIVE)) {
    ErrorLogPrintf("VS (failed) WritePrinter port has been closed.\r\n");
    return FALSE;
  }
  if (m_dwRetry) {
    m_RetryBuffer.assign(reinterpret_cast<const char*>(data), length);
    if (length >= 24 && std::memcmp(data, kEchoBeginPrefix, 24) == 0) {
      ErrorLogPrintf("VS state cnahges %d to %d.\r\n", static_cast<int>(m_dwReadState.load()), 1);
      m_dwReadState = 1;
    }
  }
  BOOL ok = FALSE;
  if (m_bLpt) EnterCriticalSection(&m_csPort);
  try {
    ok = port->fn.pfnWritePort(port->hPort, const_cast<LPBYTE>(data), length, written);
  } catch (...) {
    LogException(30, 0xE06D7363);
  }
  if (m_bLpt) LeaveCriticalSection(&m_csPort);
  if (!ok) {
    ErrorLogPrintf("VS (failed) WritePrinter ");
    ErrorLogWriteLastError();
  }
  return ok;
}

DWORD CUtilitySession::WriteJob(const BYTE* data, DWORD length, DWORD* written) {
  ErrorLogPrintf("VS EnterJobCriticalSection\r\n");
  EnterCriticalSection(&m_csJob);
  DWORD result = 0;
  if (!m_bDocument.load()) {
    if (m_bPaused.load()) {
      ErrorLogPrintf("VS I am paused state\r\n");
      result = ERROR_BUSY;
    } else if (!StartDocument()) {
      result = GetLastError();
      ErrorLogPrintf("VS (failed) WriteJob ");
      ErrorLogWriteLastError();
      if (!result) result = ERROR_GEN_FAILURE;
    } else {
      if (m_pIniPort.load() && QueryLevel(&m_dwLevel) && m_dwLevel) {
        char line[48];
        std::snprintf(line, sizeof line, "%s%s\n", (m_dwLevel & 0x80) ? " [ENABLE]" : "",
                      (m_dwLevel & 1) ? " [CHK_PRN_DATA]" : "");
        OutputDebugStringA(line);
        ErrorLogPrintf("VS WriteJob detects level [%x]\r\n", m_dwLevel);
      }
      m_bDocument = 1;
    }
  }
  if (result == 0) {
    if (WritePrinter(data, length, written)) {
      SetEvent(m_hPollingEvents[eventPoll]);
    } else {
      result = GetLastError();
      if (!result) result = ERROR_GEN_FAILURE;
      EndDocument();
      m_bDocument = 0;
      SetLastError(result);
    }
  }
  LeaveCriticalSection(&m_csJob);
  ErrorLogPrintf("VS LeaveJobCriticalSection\r\n");
  return result;
}

BOOL CUtilitySession::QueryLevel(DWORD* level) {
  IniPort* port = m_pIniPort.load();
  if (!port || ReadMonitorDword(u"Confirm", 1u) == 0 || !port->fn.pfnGetPrinterDataFromPort) return FALSE;
  DWORD in = 0, returned = 0;
  return port->fn.pfnGetPrinterDataFromPort(port->hPort, kVendorLevelControl, nullptr,
                                            reinterpret_cast<LPWSTR>(&in), 4, reinterpret_cast<LPWSTR>(level), 4,
                                            &returned);
}

BOOL CUtilitySession::PauseForSpoolerJob() {
  IniPort* port = m_pIniPort.load();
  if (!m_bDocument.load() && !(port && HasPortFlags(port, PP_SESSION))) return TRUE;
  if (!m_hPollingEvents[eventPause]) return FALSE;
  SetEvent(m_hPollingEvents[eventPause]);
  EnterCriticalSection(&m_csPort);
  DWORD wait = ReadMonitorDword(u"SpoolWait", 15000u);
  ErrorLogPrintf("VS sync wait [%u]\r\n", wait);
  if (g_hJobSession && WaitForSingleObject(g_hJobSession, wait) == WAIT_OBJECT_0)
    ErrorLogPrintf("VS paused.\r\n");
  else
    ErrorLogPrintf("VS didn't pause.\r\n");
  LeaveCriticalSection(&m_csPort);
  if (m_bDocument.load()) {
    ErrorLogPrintf("VS has not stopped.\r\n");
    return FALSE;
  }
  ErrorLogPrintf("VS confirmed pause state.\r\n");
  return TRUE;
}

void CUtilitySession::EnterJobCriticalSection() {
  ErrorLogPrintf("VS EnterJobCriticalSection\r\n");
  EnterCriticalSection(&m_csJob);
}

void CUtilitySession::LeaveJobCriticalSection() {
  LeaveCriticalSection(&m_csJob);
  ErrorLogPrintf("VS LeaveJobCriticalSection\r\n");
}

DWORD CUtilitySession::Suspend() {
  if (!m_hPollingEvents[eventSuspend]) return 6;
  if (m_hActivatedEvent) ResetEvent(m_hActivatedEvent);
  m_bSuspended = 1;
  SetEvent(m_hPollingEvents[eventSuspend]);
  return 0;
}

DWORD CUtilitySession::Resume(CUtilitySession* other) {
  if (other == this) {
    if (m_bSuspended.load()) {
      m_bSuspended = 0;
      if (m_hPollingEvents[eventSuspend]) SetEvent(m_hPollingEvents[eventSuspend]);
    } else {
      OutputDebugStringA("VS : Already resumed\n");
    }
    return m_hPollingEvents[eventSuspend] ? 0 : 6;
  }
  m_bSuspended = 0;
  if (!m_hPollingEvents[eventSuspend]) {
    OutputDebugStringA("VS - Resume - Failed\n");
    return 6;
  }
  SetEvent(m_hPollingEvents[eventSuspend]);
  return 0;
}

BOOL CUtilitySession::PostActivate(DWORD value) {
  MailActivate rec{typeActivate, value, Addr(this)};
  if (!PostToSlot(kServerSlot, &rec, sizeof rec)) {
    OutputDebugStringA("VS - PostActivate - ");
    TraceLastError();
    OutputDebugStringA("\n");
    return FALSE;
  }
  return TRUE;
}

void CUtilitySession::PostEndSession() {
  MailEndSession rec{typeEndSession, 0, Addr(this), 0, 0};
  PostToSlot(kServerSlot, &rec, sizeof rec);
}

void CUtilitySession::SetNextTick(DWORD tick) {
  DWORD now = GetTickCount();
  DWORD current = m_dwNextTick.load();
  // 0 (no deadline) and 1 (due at once) keep their meaning; other deadlines
  // compare by wrap-safe difference.
  bool earlier = tick == 0 || tick == 1 || TickBefore(tick, now);
  bool later = current == 0 || current == 1 ? tick != current : TickAfter(tick, current);
  if (earlier || later) {
    ErrorLogPrintf("VS m_dwNextTick is set to 0x%x\r\n", tick);
    m_dwNextTick = tick;
    m_bNextTickPassed = (tick == 0 || tick == 1 || TickBefore(tick, GetTickCount())) ? 1 : 0;
  }
  std::lock_guard<std::recursive_mutex> chain(m_chainLock);
  if (m_pAccessPoint) m_pAccessPoint->SetAliveTick(m_dwNextTick.load());
}

BOOL CUtilitySession::SendToClients(CMailMessage* record) {
  std::lock_guard<std::recursive_mutex> chain(m_chainLock);
  if (!m_pAccessPoint) return FALSE;
  return m_pAccessPoint->Deliver(record) == 0 ? TRUE : FALSE;
}

DWORD CUtilitySession::WaitPortSettled() {
  IniPort* port = m_pIniPort.load();
  if (!port) return 128;
  EnterCriticalSection(&m_csPort);
  DWORD deadline = port->dwLastEndDocTick.load() + m_dwReadTimeout;
  DWORD now = GetTickCount();
  DWORD r = WAIT_TIMEOUT;
  if (TickBefore(now, deadline)) r = WaitForSingleObject(m_hPollingEvents[eventKiller], deadline - now);
  LeaveCriticalSection(&m_csPort);
  return r;
}

BOOL CUtilitySession::IsClosing() {
  if (!m_hPollingEvents[eventKiller] || !m_hPollingThread) return FALSE;
  return WaitForSingleObject(m_hPollingEvents[eventKiller], 0) == WAIT_OBJECT_0 &&
         WaitForSingleObject(m_hPollingThread, 0) == WAIT_TIMEOUT;
}

BOOL CUtilitySession::Unlink(CUtilitySession** first, CUtilitySession* session) {
  if (!session || !*first) return FALSE;
  if (*first == session) {
    *first = (session->m_pNext == session) ? nullptr : session->m_pNext;
    session->m_pNext = nullptr;
    return TRUE;
  }
  for (CUtilitySession* s = *first; s && s->m_pNext != s; s = s->m_pNext) {
    if (s->m_pNext == session) {
      s->m_pNext = (session->m_pNext == session) ? nullptr : session->m_pNext;
      session->m_pNext = nullptr;
      return TRUE;
    }
  }
  return FALSE;
}

int CUtilitySession::HandleRequest(CMailMessage* request) {
  CMailMessage reply;
  switch (request->Type()) {
    case typeOpen:
      reply.Build(typeOpenReply, nullptr, nullptr);
      reply.SetStatus(0xFFFFFFFFu);
      SendToClients(&reply);
      return 0;
    case typePostPrinter: {
      if (m_bSuspended.load()) {
        PostActivate(1);
        if (!m_hActivatedEvent || WaitForSingleObject(m_hActivatedEvent, 15000) != WAIT_OBJECT_0) {
          OutputDebugStringA("VS : [typePostPrinter] Canceled(2).\n");
          return -3;
        }
        if (m_bSuspended.load()) {
          OutputDebugStringA("VS : [typePostPrinter] Canceled(1).\n");
          return -3;
        }
      }
      if (!m_bLineOk.load()) {
        ErrorLogPrintf("VS (failed) line is in trouble. [%u]\r\n", m_dwLineState.load());
        reply.Build(typePostHost, nullptr, nullptr);
        reply.SetStatus(m_dwLineState.load());
        SendToClients(&reply);
        return 0;
      }
      if (request->GetDeviceStatusRequest() < 0) {
        std::lock_guard<std::recursive_mutex> chain(m_chainLock);
        if (m_pAccessPoint && m_pAccessPoint->AnyDeviceStatusOn()) return 0;
      }
      DWORD n = request->PayloadLength();
      if (n) {
        DWORD written = 0;
        DWORD r = m_pIniPort.load() ? WriteJob(request->Payload(), n, &written) : 6;
        if (r != 0) {
          reply.Build(typePostHost, nullptr, nullptr);
          reply.SetStatus(r);
          m_dwLineState = r;
          m_bLineOk = 0;
          SendToClients(&reply);
          ErrorLogPrintf("VS (failed) WritePrinter [%u]\r\n", r);
        }
      }
      if (g_settings.logWrite.load()) request->Dump();
      return 0;
    }
    case typePostHost:
      return 0;
    case typeClose: {
      std::unique_lock<std::recursive_mutex> chain(m_chainLock);
      CAccessPoint* closed = m_pAccessPoint ? m_pAccessPoint->FindByJunctionState(JUNCTION_CLOSED) : nullptr;
      if (!closed) return 0;
      bool only = closed == m_pAccessPoint && !closed->m_pNext;
      closed->Unlink();
      closed->StartSelfKiller();
      if (only) {
        m_bRunning = 0;
        m_pAccessPoint = nullptr;
        chain.unlock();
        ResumeCloser();
        return -4;
      }
      return 0;
    }
    case typeLifeTick: {
      DWORD tick = 0;
      if (m_bLineOk.load() && !CheckPowerState() && request->GetLifeTick(&tick)) {
        m_dwNextTick = tick;
        m_bNextTickPassed = (tick == 0 || TickBefore(tick, GetTickCount())) ? 1 : 0;
        if (HasMonitorKeyPath()) WriteMonitorSetting(u"life.tick", REG_DWORD, reinterpret_cast<const BYTE*>(&tick), 4);
      }
      return 0;
    }
    case typeGetPnpId: {
      if (m_szPnpId[0] && m_cbPnpId) {
        DWORD cb = m_cbPnpId;
        reply.Build(typePnpId, &cb, m_szPnpId);
      } else {
        if (CopyDeviceIdCache()) {
          DWORD cb = m_cbPnpId;
          reply.Build(typePnpId, &cb, m_szPnpId);
        } else {
          ErrorLogPrintf("VS getting PnP.\r\n");
          EnterCriticalSection(&m_csPort);
          bool got = false;
          for (int i = 1; i <= 3 && !got; ++i) {
            char id[1025] = {};
            DWORD returned = 0;
            IniPort* port = m_pIniPort.load();
            if (port && PJLMonGetPrinterDataFromPort(port, kDeviceIdControl, nullptr, nullptr, 0,
                                                     reinterpret_cast<LPWSTR>(id), 1024, &returned)) {
              if (returned > 1023) returned = 1023;
              id[returned] = 0;
              std::memcpy(m_szPnpId, id, returned + 1);
              m_cbPnpId = returned;
              DWORD cb = returned;
              reply.Build(typePnpId, &cb, m_szPnpId);
              ErrorLogPrintf("VS PnP=[%s]\r\n", EscapeDeviceText(m_szPnpId).c_str());
              got = true;
            } else {
              Sleep(500);
              ErrorLogPrintf("VS retry PnP [%d]\r\n", i);
            }
          }
          LeaveCriticalSection(&m_csPort);
          if (!got) {
            m_cbPnpId = 0;
            reply.Build(typePnpId, nullptr, nullptr);
            reply.SetStatus(ERROR_DEVICE_NOT_CONNECTED);
            ErrorLogPrintf("VS (failed) PnP ");
            ErrorLogWriteLastError();
          }
        }
      }
      SendToClients(&reply);
      return 0;
    }
    case typeIdle: {
      DWORD deadline = m_dwNextTick.load();
      if (deadline == 0) return 0;
      DWORD now = GetTickCount();
      bool passed = deadline == 1 || TickAfter(now, deadline);
      if (!passed) {
        m_bNextTickPassed = 0;
        return 0;
      }
      if (m_bNextTickPassed.load()) return 0;
      ErrorLogPrintf("VS (timeout=0x%x) on keep alive(%u).[%016I64x]\r\n", deadline, 3694u, Addr(this));
      m_dwNextTick = 0;
      if (m_hCloserThread.load()) {
        ResumeCloser();
        return -1;
      }
      std::unique_lock<std::recursive_mutex> chain(m_chainLock);
      if (CAccessPoint* primary = m_pAccessPoint) {
        HANDLE t = CreateThread(nullptr, 0, &CUtilitySession::EmergencyShutdown, primary, 0, nullptr);
        if (t) {
          CloseHandle(t);
          m_pAccessPoint = nullptr;
          return -1;
        }
      }
      return -4;
    }
    default:
      ErrorLogPrintf("VS detect invalid command.[%x]\r\n", request->Type());
      return 0;
  }
}

void CUtilitySession::ClosePrinter() {
  std::lock_guard<std::recursive_mutex> closing(m_closeLock);
  if (!m_hPollingThread) {
    ErrorLogPrintf("VS detects almost dead object.[%016I64x]\r\n", Addr(this));
    if (m_bDocument.load()) EndDocument();
    return;
  }
  if (WaitForSingleObject(m_hPollingThread, 0) == WAIT_OBJECT_0) {
    ErrorLogPrintf("VS ClosePrinter detects polling thread has been closed.[%016I64x]\r\n", Addr(this));
    if (m_bDocument.load()) EndDocument();
  } else {
    ErrorLogPrintf("VS ClosePrinter [%016I64x]\r\n", Addr(this));
    ResetEvent(m_hPollingEvents[eventPoll]);
    ResetEvent(m_hPollingEvents[eventPause]);
    SetEvent(m_hPollingEvents[eventKiller]);
    if (WaitForSingleObject(m_hPollingThread, 2 * m_dwFrequency) == WAIT_OBJECT_0) {
      ErrorLogPrintf("VS (closing) polling thread is down.[%016I64x]\r\n", Addr(this));
    } else {
      ErrorLogPrintf("VS (closing) polling thread is still alive.[%016I64x]\r\n", Addr(this));
      m_bNextTickPassed = 0;
      m_dwNextTick = 1;
    }
    // The thread's handle stays until the session is destroyed, which
    // waits for its end: a thread still running may not outlive the session.
    if (m_hRegistryThread) {
      if (WaitForSingleObject(m_hRegistryThread, 1000) == WAIT_OBJECT_0)
        ErrorLogPrintf("VS (closing) registry thread is down.[%016I64x]\r\n", Addr(this));
      else
        ErrorLogPrintf("VS (thread) registry polling is still alive.[%016I64x]\r\n", Addr(this));
    }
    if (m_bDocument.load()) {
      SetEvent(m_hPollingEvents[eventKiller]);
      if (WaitForSingleObject(m_hPollingThread, 2000) != WAIT_OBJECT_0)
        ErrorLogPrintf("VS (closing) polling thread is still alive after 2nd try.[%016I64x]\r\n", Addr(this));
      EndDocument();
    }
  }
  // The polling thread may still be inside a pass (the waits above are
  // bounded): the port is forgotten only once that pass has let it go.
  LetPortGo();
}

void CUtilitySession::TakePortUse() {
  std::unique_lock<std::mutex> lock(m_portUseLock);
  m_portUseChanged.wait(lock, [this] { return !m_bLettingPortGo.load(); });
  ++m_portUses;
}

void CUtilitySession::GivePortUseBack() {
  std::lock_guard<std::mutex> lock(m_portUseLock);
  if (--m_portUses == 0) m_portUseChanged.notify_all();
}

void CUtilitySession::LetPortGo() {
  bool inUse = false;
  {
    std::lock_guard<std::mutex> lock(m_portUseLock);
    m_bLettingPortGo = true;
    inUse = m_portUses > 0;
  }
  if (inUse) zv::testpoint::Reach(kSessionWaitingForPortUse);
  std::unique_lock<std::mutex> lock(m_portUseLock);
  m_portUseChanged.wait(lock, [this] { return m_portUses == 0; });
  m_pIniPort = nullptr;
  m_bLettingPortGo = false;
  m_portUseChanged.notify_all();
}

DWORD CUtilitySession::CloserThreadProc(LPVOID self) {
  auto* s = static_cast<CUtilitySession*>(self);
  if (s->m_bDestroying.load()) return 0;
  s->ClosePrinter();
  ErrorLogPrintf("VS (thread) Closer complete.\r\n");
  return 0;
}

DWORD CUtilitySession::EmergencyShutdown(LPVOID primary) {
  ErrorLogPrintf("VS Emergency Shutdown invoked.\r\n");
  auto* ap = static_cast<CAccessPoint*>(primary);
  CUtilitySession* s = ap->Session();
  if (s) {
    // The access points stopped here may all be gone before the chain lock
    // is let go: the reference keeps the session (and its lock) until then.
    ++s->m_refs;
    {
      std::lock_guard<std::recursive_mutex> chain(s->m_chainLock);
      ap->StopChain();
    }
    --s->m_refs;
  } else {
    ap->StopChain();
  }
  return 0;
}

DWORD CUtilitySession::RetryThreadProc(LPVOID self) {
  auto* s = static_cast<CUtilitySession*>(self);
  if (!s->m_RetryBuffer.empty() && s->m_pIniPort.load()) {
    ErrorLogPrintf("VS (thread) retry.\r\n");
    std::string block = s->m_RetryBuffer;
    DWORD written = 0;
    s->WritePrinter(reinterpret_cast<const BYTE*>(block.data()), static_cast<DWORD>(block.size()), &written);
  }
  return 0;
}
