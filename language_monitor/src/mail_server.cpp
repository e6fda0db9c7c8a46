// The mailslot server: the outside tools' first contact, the sessions' list
// and the internal records of the monitor.
#include "mail_server.h"

#include <unistd.h>

#include <cstring>

#include "error_log.h"
#include "monitor.h"
#include "outside_tools.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/mailslot.h"
#include "platform/threads.h"
#include "session_bridge.h"
#include "system_objects.h"

// Runs one thread that reads records from the server mailslot and turns them into work on a linked
// list of utility sessions. StartMailServer creates the thread, which publishes its CMailServer in
// g_pMailServer; Run then alternates Listen and Dispatch until a stop is seen. Opens find, restart
// or create a session, and internal records reorder or remove sessions. The port side reaches the
// same list through AcquireSession and ReleaseSession. SessionListLock guards both the list and
// the lifetime of the published server, so g_pMailServer must be loaded and used under it.
std::atomic<CMailServer*> g_pMailServer{nullptr};
HANDLE g_hJobSession = nullptr;

namespace {

// INVALID_HANDLE_VALUE means that no thread is recorded. StartMailServer and StopMailServer change
// it only under g_serverStartLock.
HANDLE g_hServerThread = INVALID_HANDLE_VALUE;
// Set by the server thread once its server is registered or has failed, so
// that a stop right after the start always finds what to stop.
HANDLE g_hServerUp = nullptr;
std::mutex g_serverStartLock;

void OpenLogFromSettings() {
  CErrorLog* log = CreateErrorLog();
  if (!log) return;
  log->Init();
  if (ReadMonitorDword(u"log.enable", 1u) != 1) return;
  // A mode of 1 or 2 holds for one start: it is used for Open and then stored back as 0. With 2
  // saved, this start opens the log with 2 and the next one reads 0.
  DWORD mode = ReadMonitorDword(u"log.mode", 0u);
  const DWORD zero = 0;
  if (mode == 1 || mode == 2) {
    log->Open(static_cast<int>(mode));
    if (HasMonitorKeyPath()) WriteMonitorSetting(u"log.mode", REG_DWORD, reinterpret_cast<const BYTE*>(&zero), 4);
  } else {
    log->Open(0);
  }
  ErrorLogWriteDate();
}

DWORD MailServerThread(LPVOID) {
  auto* server = new (std::nothrow) CMailServer();
  if (!server) {
    OutputDebugStringA("ServerThread memory error.\n");
    return 0;
  }
  server->m_hServerSlot = CreateMonitorMailslot(kServerSlot, kServerRecordMax);
  if (server->m_hServerSlot == INVALID_HANDLE_VALUE) {
    ErrorLogPrintf("MS (failed) creating 1st channel.\r\n");
    ErrorLogWriteLastError();
    ErrorLogPrintf("MS (failed) Server initialize.\r\n");
    delete server;
    SetEvent(g_hServerUp);
    return 0;
  }
  server->m_hKillerEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Published before g_hServerUp is set, so a starter woken by the event is followed by a stop
  // that can find the server.
  g_pMailServer = server;
  SetEvent(g_hServerUp);
  ErrorLogPrintf("MS 1st channel is ready.\r\n");
  ErrorLogPrintf("MS Server start.\r\n");
  server->Run();
  server->ReapOrphans();
  ErrorLogPrintf("MS Server end.\r\n");
  DeleteErrorLog();
  {
    // StopMailServer and AcquireSession use the pointer while they hold this lock. Clearing it
    // here waits for them to finish, and later callers get null, so Release below cannot free the
    // server under them.
    std::lock_guard<std::recursive_mutex> lock(SessionListLock());
    g_pMailServer = nullptr;
  }
  server->Release();
  return 0;
}

}  // namespace

// The mutex is recursive, so a thread that holds it may enter code that takes it again. As a local
// static it is constructed at first use, whatever the initialization order of the files.
std::recursive_mutex& SessionListLock() {
  static std::recursive_mutex m;
  return m;
}

// True means that the slot could be opened; the result of the write is not part of the answer.
bool PostToSlot(const std::u16string& slot, const void* bytes, DWORD size) {
  HANDLE h = CreateFileW(slot.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  WriteFile(h, bytes, size, &written, nullptr);
  CloseHandle(h);
  return true;
}

// Returns 0 when a thread was created or is already recorded, otherwise the error of CreateThread.
// A 0 does not tell that the slot exists, since the thread creates it and only logs a failure.
DWORD StartMailServer() {
  std::lock_guard<std::mutex> lock(g_serverStartLock);
  if (g_hServerThread != INVALID_HANDLE_VALUE) return 0;
  OpenLogFromSettings();
  // Manual-reset and signalled from the start: waits on it pass until something resets it.
  g_hJobSession = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  // The event outlives a stop and is reused, so it must be reset or the next start would see the
  // previous thread's signal.
  if (!g_hServerUp) g_hServerUp = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (g_hServerUp) ResetEvent(g_hServerUp);
  // Created suspended, so that its start line precedes the thread's own.
  HANDLE thread = CreateThread(nullptr, 0, &MailServerThread, nullptr, CREATE_SUSPENDED, nullptr);
  if (!thread) {
    // Read before the log calls, which may change the thread's last error.
    DWORD err = GetLastError();
    ErrorLogPrintf("MS (thread) error.\r\n");
    ErrorLogWriteLastError();
    return err;
  }
  g_hServerThread = thread;
  ErrorLogPrintf("MS (thread) start.\r\n");
  ResumeThread(thread);
  if (g_hServerUp) WaitForSingleObject(g_hServerUp, 5000);
  return 0;
}

DWORD StopMailServer() {
  std::lock_guard<std::mutex> lock(g_serverStartLock);
  if (g_hServerThread != INVALID_HANDLE_VALUE) {
    {
      // The lock covers only the look-up and the request. Holding it during the wait below would
      // deadlock, because the server thread takes it to clear g_pMailServer before it ends.
      std::lock_guard<std::recursive_mutex> l(SessionListLock());
      if (CMailServer* s = g_pMailServer.load()) s->Shutdown();
    }
    if (WaitForSingleObject(g_hServerThread, 5000) == WAIT_TIMEOUT) {
      ErrorLogPrintf("MS has not closed within 5 seconds.\r\n");
      std::lock_guard<std::recursive_mutex> l(SessionListLock());
      if (CMailServer* s = g_pMailServer.load())
        if (s->m_hKillerEvent) SetEvent(s->m_hKillerEvent);
    }
    // Nothing is freed while the server thread runs: the wait goes on.
    WaitForSingleObject(g_hServerThread, INFINITE);
    CloseHandle(g_hServerThread);
    g_hServerThread = INVALID_HANDLE_VALUE;
  }
  if (g_hJobSession) CloseHandle(g_hJobSession);
  g_hJobSession = nullptr;
  ErrorLogPrintf("MS (thread) stopped.\r\n");
  DeleteErrorLog();
  return 0;
}

// ---------------------------------------------------------------------------

void CMailServer::Shutdown() {
  // The slot stays open until the server thread ends (Release): the thread
  // may be reading it right now.
  if (m_hServerSlot != INVALID_HANDLE_VALUE && !m_bStopping.exchange(true)) {
    // The exchange on m_bStopping lets only the first caller post. The flag by itself also makes
    // Listen return false at its next pass.
    CMailMessage end;
    end.Build(typeEndAll, nullptr, nullptr);
    PostToMyself(&end);
  }
}

void CMailServer::ReapOrphans() {
  std::vector<CUtilitySession*> orphans;
  {
    std::lock_guard<std::recursive_mutex> lock(SessionListLock());
    // The swap empties the member under the lock, so the deletions below can run without it and a
    // slow destructor does not block other users of the list.
    orphans.swap(m_orphans);
    // Sessions still listed end the same way.
    while (CUtilitySession* s = m_pSessionList) {
      m_pSessionList = (s->m_pNext == s) ? nullptr : s->m_pNext;
      s->m_pNext = nullptr;
      orphans.push_back(s);
    }
  }
  for (CUtilitySession* s : orphans) delete s;
}

void CMailServer::Release() {
  // The exchange hands the handle to one caller only, so it cannot be closed twice.
  HANDLE slot = m_hServerSlot.exchange(INVALID_HANDLE_VALUE);
  if (slot != INVALID_HANDLE_VALUE) CloseHandle(slot);
  if (m_hKillerEvent) {
    SetEvent(m_hKillerEvent);
    CloseHandle(m_hKillerEvent);
  }
  m_hKillerEvent = nullptr;
  delete m_pKeptOpen;
  // The object must come from new, and the caller must not touch it afterwards.
  delete this;
}

void CMailServer::PostToMyself(CMailMessage* msg) {
  // A length of 0 means that the record's own words do not fit its bytes; such a record is not
  // posted.
  DWORD n = msg->GetLength();
  if (!n) return;
  if (!PostToSlot(kServerSlot, msg->Buffer(), n)) {
    OutputDebugStringA("           MS Post to myself ");
    TraceLastError();
    OutputDebugStringA("\n");
  }
}

void CMailServer::Run() {
  if (!m_hKillerEvent) m_hKillerEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!m_hKillerEvent) {
    ErrorLogPrintf("MS (failed) main procedure.\r\n");
    ErrorLogWriteLastError();
    return;
  }
  // One buffer serves every record, and the message's views point into it. A handler must copy
  // what it needs past its return, because the next Listen overwrites it.
  CMailMessage msg(kServerRecordMax);
  for (;;) {
    ErrorLogPrintf("MS enter listening.\r\n");
    bool fromSelf = false;
    uid_t uid = 0;
    if (!Listen(&msg, &fromSelf, &uid)) {
      ErrorLogPrintf("MS exit from listening procedure.\r\n");
      break;
    }
    Dispatch(&msg, fromSelf, uid);
  }
}

// Polls the slot and returns true with one parsed record, or false when the server is to stop or
// the slot can no longer be queried.
bool CMailServer::Listen(CMailMessage* msg, bool* fromSelf, uid_t* uid) {
  for (;;) {
    HANDLE slot = m_hServerSlot;
    DWORD next = 0;
    if (m_bStopping.load() || slot == INVALID_HANDLE_VALUE || !GetMailslotInfo(slot, nullptr, &next, nullptr, nullptr)) return false;
    if (next == MAILSLOT_NO_MESSAGE || next == 0) {
      // The wait is both the polling interval and the way to stop early. A record that arrives 300
      // ms into it is read about 700 ms later, while the killer event ends it at once.
      DWORD w = WaitForSingleObject(m_hKillerEvent, 1000);
      if (w == WAIT_TIMEOUT) continue;
      if (w == WAIT_OBJECT_0) {
        ErrorLogPrintf("MS detect killer event.\r\n");
      } else if (w == WAIT_ABANDONED) {
        ErrorLogPrintf("MS detect WAIT_ABANDONED\r\n");
      } else {
        ErrorLogPrintf("MS detect error while listening.\r\n");
        ErrorLogWriteLastError();
      }
      return false;
    }
    DWORD read = 0;
    zv::mailslot::Sender sender;
    if (!zv::mailslot::ReadMessage(slot, msg->Buffer(), msg->Capacity(), &read, &sender)) {
      ErrorLogPrintf("MS read failed while listening.\r\n");
      ErrorLogWriteLastError();
      continue;
    }
    if (read == 0) {
      OutputDebugStringA("CMailServer::Listen 0 bytes.\n");
      continue;
    }
    *fromSelf = sender.pid == getpid();
    *uid = sender.uid;
    msg->Parse(read, *fromSelf);
    return true;
  }
}

// Activate, end-all and end-session records act on sessions directly, so they count only when this
// process sent them; from another process they are dropped without a log line. Unknown types are
// ignored.
void CMailServer::Dispatch(CMailMessage* msg, bool fromSelf, uid_t uid) {
  if (msg->IsShutdownRequest()) {
    Shutdown();
    return;
  }
  switch (msg->Type()) {
    case typeOpen:
      HandleOpen(msg, uid);
      break;
    case typeClose:
      ErrorLogPrintf("MS (invalid) close request.\r\n");
      break;
    case typeActivate:
      if (fromSelf) HandleActivate(msg);
      break;
    case typeEndAll:
      if (fromSelf) {
        std::lock_guard<std::recursive_mutex> lock(SessionListLock());
        while (CUtilitySession* s = m_pSessionList) {
          m_pSessionList = (s->m_pNext == s) ? nullptr : s->m_pNext;
          s->m_pNext = nullptr;
          s->m_bNextTickPassed = 0;
          s->m_dwNextTick = 1;
          // Detached: the session ends itself at its next keep-alive check
          // and is freed when the server ends, once its threads ended.
          m_orphans.push_back(s);
        }
      }
      break;
    case typeEndSession:
      if (fromSelf) HandleEndSession(msg);
      break;
    default:
      break;
  }
}

// The handle is a session's address, but it is only compared with listed sessions and never
// dereferenced, so a stale one gives null. Call it with the list lock held.
CUtilitySession* CMailServer::FindSessionByHandle(uint64_t handle) {
  // The list ends at a null link or at a session linked to itself. For A -> B -> B the walk visits
  // A and B, then stops; following m_pNext without this test would loop forever.
  for (CUtilitySession* s = m_pSessionList; s; s = (s->m_pNext == s) ? nullptr : s->m_pNext)
    if (reinterpret_cast<uint64_t>(s) == handle) return s;
  return nullptr;
}

void CMailServer::HandleOpen(CMailMessage* msg, uid_t uid) {
  if (!msg->OpenValid() || !IsAcceptableReplySlotName(msg->ReplySlot(), msg->ReplySlotBytes())) {
    ErrorLogPrintf("MS (invalid) open request.\r\n");
    return;
  }
  // Copied out of the message, whose views point into the shared receive buffer.
  std::u16string port = msg->PortName();
  std::u16string reply = msg->ReplySlot();
  std::u16string printer = msg->PrinterName();
  bool secondary = false;
  bool served = false;
  CUtilitySession* s = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(SessionListLock());
    s = m_pSessionList;
  }
  while (s && !served) {
    CUtilitySession* next = (s->m_pNext == s) ? nullptr : s->m_pNext;
    bool matches = false;
    bool closingMatch = false;
    if (s->m_bRunning.load()) {
      // Each running session gets up to 5 seconds to leave the closed-junction state, checked
      // every 500 ms with its chain lock released in between. The tick sum may wrap: at 0xFFFFFF00
      // the deadline becomes 0x00001288, and TickBefore still sees a difference of -5000.
      DWORD deadline = GetTickCount() + 5000;
      for (;;) {
        std::unique_lock<std::recursive_mutex> chain(s->m_chainLock);
        if (!s->m_pAccessPoint) {
          ErrorLogPrintf("VS verify reports closing object due to no AP.[%016I64x]\r\n",
                         static_cast<uint64_t>(reinterpret_cast<uintptr_t>(s)));
          chain.unlock();
          s->SetNextTick(1);
          break;
        }
        if (s->m_pAccessPoint->FindByJunctionState(JUNCTION_CLOSED)) {
          chain.unlock();
          Sleep(500);
          if (!TickBefore(GetTickCount(), deadline)) {
            ErrorLogPrintf("VS (timeout) Verify detects freezed AP.[%016I64x]\r\n",
                           static_cast<uint64_t>(reinterpret_cast<uintptr_t>(s)));
            s->SetNextTick(1);
            break;
          }
          if (!s->m_bRunning.load()) break;
          continue;
        }
        chain.unlock();
        ErrorLogPrintf("VS Verify in-sync.\r\n");
        // A session without both names cannot match; it is asked to end and the walk goes on.
        if (s->m_pszPortName.empty() || s->m_pszPrinterName.empty()) {
          ErrorLogPrintf("VS this is inactive.\r\n");
          s->PostEndSession();
          break;
        }
        // Both names must be equal character for character, so "LPT1:" and "lpt1:" do not match.
        matches = s->m_pszPortName == port && s->m_pszPrinterName == printer;
        break;
      }
    }
    if (matches && s->IsClosing()) {
      delete m_pKeptOpen;
      m_pKeptOpen = new (std::nothrow) CMailMessage(*msg);
      closingMatch = true;
    }
    if (closingMatch) break;
    if (matches) {
      ErrorLogPrintf("MS secondary request.\r\n");
      // Set even when Start then fails. The walk continues, but no new session is created for this
      // pair, so the tool gets the busy reply unless another match starts.
      secondary = true;
      s->SetNames(port.c_str(), printer.c_str(), reply.c_str());
      if (s->Start(uid)) served = true;
      s = next;
      continue;
    }
    if (s->IsClosing()) {
      Sleep(1000);
      if (s->IsClosing())
        ErrorLogPrintf("MS detects freezed VS [%016I64x]\r\n", static_cast<uint64_t>(reinterpret_cast<uintptr_t>(s)));
    }
    s = next;
  }
  if (served) return;
  if (!secondary) {
    auto* session = new (std::nothrow) CUtilitySession();
    if (!session) {
      ErrorLogPrintf("MS (failed) create endpoint.\r\n");
    } else {
      {
        // Linked at the front before Start, so look-ups by handle or port can find the session
        // while it is starting.
        std::lock_guard<std::recursive_mutex> lock(SessionListLock());
        session->m_pNext = m_pSessionList;
        m_pSessionList = session;
      }
      session->SetNames(port.c_str(), printer.c_str(), reply.c_str());
      if (session->Start(uid)) return;
      ErrorLogPrintf("MS (failed) invalid VS.[0x%016I64x]\r\n",
                     static_cast<uint64_t>(reinterpret_cast<uintptr_t>(session)));
      {
        std::lock_guard<std::recursive_mutex> lock(SessionListLock());
        // Relies on the session still being the head. That holds because the handlers that reorder
        // the list run on this same thread.
        m_pSessionList = session->m_pNext;
        session->m_pNext = nullptr;
      }
      delete session;
    }
  }
  ErrorLogPrintf("MS refused connection.\r\n");
  // A form-A record with an empty payload: type, status and length 0, 12 bytes in all.
  const DWORD refusal[3] = {typeOpenReply, ERROR_BUSY, 0};
  PostToSlot(std::u16string(kSlotFolder) + reply, refusal, sizeof refusal);
  std::lock_guard<std::recursive_mutex> lock(SessionListLock());
  if (m_pSessionList) m_pSessionList->SetNextTick(0);
}

void CMailServer::HandleActivate(CMailMessage* msg) {
  // Held for the whole handler, so the front session and the target stay listed between the
  // look-up and the relinking.
  std::lock_guard<std::recursive_mutex> lock(SessionListLock());
  DWORD value = msg->ActivateValue();
  CUtilitySession* t = FindSessionByHandle(msg->SessionHandle());
  CUtilitySession* f = m_pSessionList;
  if (value != 0) {
    // Suspend runs before the test t != f, so a request that names the front session still
    // suspends it but moves nothing. With A -> B -> C and target C, a Suspend result of 0 gives C
    // -> A -> B.
    if (f && t && f->Suspend() == 0 && t != f) {
      if (CUtilitySession::Unlink(&m_pSessionList, t)) {
        t->m_pNext = m_pSessionList;
        m_pSessionList = t;
      }
    }
    return;
  }
  if (!f) {
    ErrorLogPrintf("MS has no VS at %u \r\n", 1230u);
    return;
  }
  // The front session is tried first, with a target that may be null. Only a non-zero result leads
  // on to moving the target forward.
  if (f->Resume(t) == 0) return;
  if (!msg->SessionHandle()) {
    ErrorLogPrintf("MS (invalid) at %u [00000000]\r\n", 1223u);
    return;
  }
  if (t == f) return;
  if (t && CUtilitySession::Unlink(&m_pSessionList, t)) {
    // Saved before the relinking, which makes t the head; Resume needs the session that was in
    // front until now.
    CUtilitySession* before = m_pSessionList;
    t->m_pNext = m_pSessionList;
    m_pSessionList = t;
    t->Resume(before);
  } else {
    ErrorLogPrintf("MS (invalid) at %u [%016I64x]\r\n", 1215u, msg->SessionHandle());
  }
}

void CMailServer::HandleEndSession(CMailMessage* msg) {
  ErrorLogPrintf("MS internal end message.\r\n");
  CUtilitySession* t = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(SessionListLock());
    t = FindSessionByHandle(msg->SessionHandle());
    if (t) {
      // Unlinked under the lock but deleted after it is released: no new look-up can find the
      // session, and the list stays usable during the destructor.
      CUtilitySession::Unlink(&m_pSessionList, t);
    } else if (msg->SessionHandle()) {
      ErrorLogPrintf("MS (warning) invalid chain.[%016I64x]\r\n", msg->SessionHandle());
    }
  }
  if (t) {
    try {
      delete t;
    } catch (...) {
      ErrorLogPrintf("MS (exception) while deleting end point.\r\n");
    }
  }
  if (m_pKeptOpen) {
    PostToMyself(m_pKeptOpen);
    delete m_pKeptOpen;
    m_pKeptOpen = nullptr;
  }
}

// ---------------------------------------------------------------------------
// Bridges of the port side.

CUtilitySession* AcquireSession(IniPort* port) {
  // The reference is counted under the same lock as the look-up, so the session cannot be unlinked
  // between the two. Each non-null result needs one ReleaseSession.
  std::lock_guard<std::recursive_mutex> lock(SessionListLock());
  CMailServer* server = g_pMailServer.load();
  if (!server) return nullptr;
  for (CUtilitySession* s = server->m_pSessionList; s; s = (s->m_pNext == s) ? nullptr : s->m_pNext) {
    if (s->m_pIniPort.load() == port) {
      ++s->m_refs;
      return s;
    }
  }
  return nullptr;
}

void ReleaseSession(CUtilitySession* session) {
  if (session) --session->m_refs;
}

// The answer is a snapshot that may be outdated on return. After the release the pointer is only
// compared with null, not used.
bool PortHasSession(IniPort* port) {
  CUtilitySession* s = AcquireSession(port);
  ReleaseSession(s);
  return s != nullptr;
}

// These forwards do not check for null; pass a session that AcquireSession returned and that has
// not been released yet.
void SessionEnterJob(CUtilitySession* session) { session->EnterJobCriticalSection(); }
void SessionLeaveJob(CUtilitySession* session) { session->LeaveJobCriticalSection(); }
BOOL SessionPauseForSpoolerJob(CUtilitySession* session) { return session->PauseForSpoolerJob(); }

void SessionClosePrinterOf(IniPort* port) {
  // The reference, not the list lock, covers the ClosePrinter call, so a slow close does not hold
  // up the server's handlers.
  if (CUtilitySession* s = AcquireSession(port)) {
    s->ClosePrinter();
    ReleaseSession(s);
  }
}
