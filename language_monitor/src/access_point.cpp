// Access points: a client's private slot, its reply slot and the listener
// that passes requests up the chain to the session and records down to the
// clients.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "error_log.h"
#include "outside_tools.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/mailslot.h"
#include "platform/threads.h"
#include "system_objects.h"

namespace {

std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += (c < 0x80) ? static_cast<char>(c) : '?';
  return out;
}

}  // namespace

CAccessPoint::CAccessPoint(CUtilitySession* session)
    : m_dwLastTick(GetTickCount()), m_pSession(session), m_pOwner(session) {
  m_hJunction = CreateSemaphoreW(nullptr, 1, 1, nullptr);
  if (m_pOwner) ++m_pOwner->m_accessPoints;
}

CAccessPoint::CAccessPoint(CAccessPoint* last) : m_dwLastTick(GetTickCount()), m_pOwner(last->m_pOwner) {
  m_hJunction = CreateSemaphoreW(nullptr, 1, 1, nullptr);
  m_pPrev = last;
  last->m_pNext = this;
  if (m_pOwner) ++m_pOwner->m_accessPoints;
}

CAccessPoint::~CAccessPoint() {
  // Advertisers left by an access point that was never stopped end first.
  if (!m_advertisers.empty() && m_hStopEvent != INVALID_HANDLE_VALUE) SetEvent(m_hStopEvent);
  for (HANDLE t : m_advertisers) {
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
  }
  if (m_hJunction) CloseHandle(m_hJunction);
  m_hJunction = nullptr;
  if (HANDLE s = m_hSlot.exchange(INVALID_HANDLE_VALUE); s != INVALID_HANDLE_VALUE) CloseHandle(s);
  if (m_hClient != INVALID_HANDLE_VALUE) CloseHandle(m_hClient);
  m_hClient = INVALID_HANDLE_VALUE;
  if (m_hStopEvent != INVALID_HANDLE_VALUE) CloseHandle(m_hStopEvent);
  m_hStopEvent = INVALID_HANDLE_VALUE;
  if (m_hThread) CloseHandle(m_hThread);
  if (m_pOwner) --m_pOwner->m_accessPoints;
}

DWORD CAccessPoint::CreateSlot() {
  if (!m_pszSlotName.empty() || m_hSlot.load() != INVALID_HANDLE_VALUE) return 0;
  m_dwId = GetTickCount();
  char id[16];
  std::snprintf(id, sizeof id, "%08x", m_dwId);
  m_pszSlotName = kAccessPointSlotPrefix;
  for (const char* p = id; *p; ++p) m_pszSlotName += static_cast<char16_t>(*p);
  HANDLE h = CreateMonitorMailslot(m_pszSlotName.c_str(), kAccessPointRecordMax);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD err = GetLastError();
    ErrorLogPrintf("AP slot handle is invalid.[%S]\r\n", m_pszSlotName.c_str());
    m_pszSlotName.clear();
    SetLastError(err);
    return err ? err : ERROR_INVALID_HANDLE;
  }
  m_hSlot = h;
  ErrorLogPrintf("AP slot ready.[%S]\r\n", m_pszSlotName.c_str());
  return 0;
}

DWORD CAccessPoint::Connect(const WCHAR* clientSlot, uid_t clientUid) {
  if (!m_pszClientSlotName.empty() || m_hClient != INVALID_HANDLE_VALUE) return 0;
  if (!clientSlot || !*clientSlot) return 0xFFFFFFFFu;
  m_pszClientSlotName = clientSlot;
  m_clientUid = clientUid;
  // The reply slot must belong to the user who sent the request.
  struct stat st {};
  std::string socketPath = zv::mailslot::SocketPath(clientSlot);
  if (::stat(socketPath.c_str(), &st) != 0 || st.st_uid != clientUid) {
    ErrorLogPrintf("AP (failed) connection to [%S, %d]\r\n", clientSlot, static_cast<int>(ERROR_ACCESS_DENIED));
    m_pszClientSlotName.clear();
    SetLastError(ERROR_ACCESS_DENIED);
    return ERROR_ACCESS_DENIED;
  }
  HANDLE h = CreateFileW(clientSlot, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD err = GetLastError();
    ErrorLogPrintf("AP (failed) connection to [%S, %d]\r\n", clientSlot, static_cast<int>(err));
    ErrorLogWriteLastError();
    m_pszClientSlotName.clear();
    SetLastError(err);
    return err;
  }
  m_hClient = h;
  ErrorLogPrintf("AP connected to [%S]\r\n", clientSlot);
  return 0;
}

DWORD CAccessPoint::StartListener(DWORD hold) {
  m_hStopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!m_hStopEvent) {
    m_hStopEvent = INVALID_HANDLE_VALUE;
    return GetLastError();
  }
  m_bHoldAdvertise = hold;
  m_hThread = CreateThread(nullptr, 0, &CAccessPoint::ThreadProc, this, 0, nullptr);
  if (!m_hThread) return GetLastError();
  if (WaitForSingleObject(m_hThread, 100) == WAIT_TIMEOUT) return 0;
  DWORD code = 0;
  BOOL ok = GetExitCodeThread(m_hThread, &code);
  DWORD err = GetLastError();
  CloseHandle(m_hThread);
  m_hThread = nullptr;
  return ok ? code : err;
}

DWORD CAccessPoint::ThreadProc(LPVOID self) {
  auto* ap = static_cast<CAccessPoint*>(self);
  DWORD r = ap->Advertise();
  if (r != 0) ErrorLogPrintf("AP (failed) advertising [%d]\r\n", static_cast<int>(r));
  int reason = ap->Listen();
  ErrorLogPrintf("AP (thread) complete. [%d]\r\n", reason);
  return static_cast<DWORD>(reason);
}

DWORD CAccessPoint::AdvertiseThreadProc(LPVOID self) {
  static_cast<CAccessPoint*>(self)->Advertise();
  return 0;
}

bool CAccessPoint::StartAdvertiser() {
  std::lock_guard<std::mutex> lock(m_advertiseLock);
  // Those that have ended are let go.
  LetEndedThreadsGo(m_advertisers);
  HANDLE t = CreateThread(nullptr, 0, &CAccessPoint::AdvertiseThreadProc, this, 0, nullptr);
  if (!t) return false;
  try {
    m_advertisers.push_back(t);
  } catch (...) {
    // Kept nowhere: waited for at once.
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
  }
  return true;
}

DWORD CAccessPoint::WaitForSession(DWORD ms) {
  CUtilitySession* s = m_pOwner;
  if (!s || s->m_hReadyEvent == INVALID_HANDLE_VALUE) return 0xFFFFFFFFu;
  ErrorLogPrintf("AP is waiting VS until %x.[%08x]\r\n", GetTickCount() + ms,
                 static_cast<DWORD>(reinterpret_cast<uintptr_t>(s)));
  // A stop ends the wait: the access point is going.
  if (m_hStopEvent == INVALID_HANDLE_VALUE) return WaitForSingleObject(s->m_hReadyEvent, ms);
  const HANDLE both[2] = {s->m_hReadyEvent, m_hStopEvent};
  return WaitForMultipleObjects(2, both, FALSE, ms);
}

DWORD CAccessPoint::Advertise() {
  if (m_bHoldAdvertise.load()) return 0;
  if (WaitForSession(5000) != WAIT_OBJECT_0) {
    ErrorLogPrintf("AP (failed) VS did not come up.\r\n");
    m_dwLastTick = 1;
    m_dwAliveTick = 1;
    return 0xFFFFFFFFu;
  }
  char id[16];
  std::snprintf(id, sizeof id, "%08x", m_dwId);
  std::u16string text = u"langmonitor\\";
  for (const char* p = id; *p; ++p) text += static_cast<char16_t>(*p);
  CMailMessage reply;
  reply.Build(typeOpenReply, nullptr, text.c_str());
  ErrorLogPrintf("AP advertising [%s].\r\n", Narrow(text).c_str());
  if (m_hClient == INVALID_HANDLE_VALUE) {
    m_dwLastTick = 1;
    m_dwAliveTick = 1;
    return 6;
  }
  DWORD written = 0;
  if (WriteFile(m_hClient, reply.Buffer(), reply.GetLength(), &written, nullptr)) return 0;
  DWORD err = GetLastError();
  m_dwAliveTick = 1;
  m_dwLastTick = 1;
  return err;
}

int CAccessPoint::Listen() {
  CMailMessage msg(kAccessPointRecordMax);
  ErrorLogPrintf("AP start listening.[%08x]\r\n", m_dwId);
  int result = 0;
  for (;;) {
    if (WaitForSingleObject(m_hStopEvent, 100) != WAIT_TIMEOUT) return -4;
    HANDLE slot = m_hSlot.load();
    if (slot == INVALID_HANDLE_VALUE) {
      ErrorLogPrintf("AP (failed) read host with invalid handle [%08x]\r\n", m_dwId);
      return -1;
    }
    DWORD next = 0;
    if (!GetMailslotInfo(slot, nullptr, &next, nullptr, nullptr)) {
      DWORD err = GetLastError();
      ErrorLogPrintf("AP (failed) read host [%08x]", m_dwId);
      ErrorLogWriteLastError();
      return static_cast<int>(err);
    }
    if (next == 0 || next == MAILSLOT_NO_MESSAGE) {
      msg.Parse(0);
    } else {
      DWORD read = 0;
      zv::mailslot::Sender sender;
      if (!zv::mailslot::ReadMessage(slot, msg.Buffer(), msg.Capacity(), &read, &sender)) {
        DWORD err = GetLastError();
        if (err == ERROR_ACCESS_DENIED || err == ERROR_SEM_TIMEOUT) {
          msg.Parse(0);
        } else {
          ErrorLogPrintf("AP (failed) read host [%08x]", m_dwId);
          ErrorLogWriteLastError();
          return -1;
        }
      } else if (sender.uid != m_clientUid) {
        // Records count only from the client's own user.
        msg.Parse(0);
      } else {
        msg.Parse(read);
      }
    }
    if (msg.Received() != 0 || msg.Type() == typeIdle) {
      result = Dispatch(&msg);
    }
    bool stop = result == -4;
    DWORD alive = m_dwAliveTick.load();
    if (alive != 0) {
      DWORD now = GetTickCount();
      DWORD last = m_dwLastTick.load();
      // The sentinels are tested before any comparison: a last tick of
      // 0xFFFFFFFF marks a deadline already past (it closes at the next
      // turn), 1 is due at once; deadlines compare by wrap-safe difference.
      bool passed;
      if (last == 0xFFFFFFFFu)
        passed = false;
      else if (alive == 1 || last == 1)
        passed = true;
      else
        passed = TickAfter(now, alive) && (last == 0 || TickAfter(now, last));
      if (passed) {
        ErrorLogPrintf("AP no keep alive update untill 0x%x.[%08x]\r\n", alive, m_dwId);
        CMailMessage close;
        close.Build(typeClose, nullptr, nullptr);
        m_dwJunctionState = JUNCTION_CLOSED;
        return Dispatch(&close);
      }
      if (alive != 1 && TickBefore(now, alive) && last != 0xFFFFFFFFu)
        m_dwLastTick = now;
      else
        m_dwLastTick = (last == 0xFFFFFFFFu) ? 0 : alive;
    }
    if (stop) return -4;
  }
}

int CAccessPoint::PassOn(CMailMessage* request) {
  if (m_pSession) return m_pSession->HandleRequest(request);
  if (m_pPrev) return m_pPrev->PassToSession(request);
  return -1;
}

int CAccessPoint::Dispatch(CMailMessage* request) {
  switch (request->Type()) {
    case typePostPrinter: {
      if (m_dwJunctionState.load() != JUNCTION_OWNER) {
        if (WaitForSingleObject(m_hJunction, m_dwDispatchWait) != WAIT_OBJECT_0) {
          ErrorLogPrintf("AP (failed) dispatch is busy.\r\n");
          return ERROR_BUSY;
        }
        int kind = request->GetDeviceStatusRequest();
        if (kind == 1) m_bDeviceStatusOn = 1;
        if (kind == -1) m_bDeviceStatusOn = 0;
        if (m_pSession || m_pPrev) {
          m_dwJunctionState = JUNCTION_OWNER;
          return PassOn(request);
        }
        ReleaseSemaphore(m_hJunction, 1, nullptr);
        return -1;
      }
      int kind = request->GetDeviceStatusRequest();
      if (kind == 1) m_bDeviceStatusOn = 1;
      if (kind == -1) m_bDeviceStatusOn = 0;
      return PassOn(request);
    }
    case typeClose:
      if (m_dwJunctionState.load() == JUNCTION_OWNER) ReleaseSemaphore(m_hJunction, 1, nullptr);
      m_dwJunctionState = JUNCTION_CLOSED;
      return PassOn(request);
    case typeLifeTick: {
      DWORD tick = 0;
      // A tick counts only with a payload of exactly 4 bytes.
      if (IsLineOk() == 1 && !CheckPowerState() && request->GetLifeTick(&tick)) {
        DWORD alive = m_dwAliveTick.load();
        if (alive == 0 || TickAfter(tick, alive)) alive = tick;
        m_dwAliveTick = alive;
        DWORD now = GetTickCount();
        m_dwLastTick = TickBefore(alive, now) ? 0xFFFFFFFFu : now;
      }
      return PassOn(request);
    }
    default:
      return PassOn(request);
  }
}

int CAccessPoint::PassToSession(CMailMessage* request) {
  CAccessPoint* p = this;
  for (;;) {
    if (request->Type() == typePostPrinter) {
      DWORD state = p->m_dwJunctionState.load();
      if (state == JUNCTION_CLOSED) return -1;
      if (state == JUNCTION_IDLE || state == JUNCTION_OWNER) {
        if (WaitForSingleObject(p->m_hJunction, p->m_dwDispatchWait) != WAIT_OBJECT_0) return ERROR_BUSY;
        p->m_dwJunctionState = JUNCTION_PASSING;
        if (p->m_pSession) return p->m_pSession->HandleRequest(request);
        if (p->m_pPrev) {
          p = p->m_pPrev;
          continue;
        }
        ReleaseSemaphore(p->m_hJunction, 1, nullptr);
        p->m_dwJunctionState = JUNCTION_IDLE;
        return -1;
      }
    } else if (request->Type() == typeClose && p->m_dwJunctionState.load() == JUNCTION_PASSING) {
      p->m_dwJunctionState = JUNCTION_IDLE;
      ReleaseSemaphore(p->m_hJunction, 1, nullptr);
    }
    if (p->m_pSession) return p->m_pSession->HandleRequest(request);
    if (!p->m_pPrev) return -1;
    p = p->m_pPrev;
  }
}

int CAccessPoint::Deliver(CMailMessage* record) {
  switch (m_dwJunctionState.load()) {
    case JUNCTION_IDLE:
      if (!m_pNext) {
        WriteToClient(record);
        return -2;
      }
      if (m_pNext->Deliver(record) == -2) {
        WriteToClient(record);
        return -2;
      }
      return -100;
    case JUNCTION_PASSING: {
      if (!m_pNext) {
        m_dwJunctionState = JUNCTION_IDLE;
        return -3;
      }
      int r = m_pNext->Deliver(record);
      if (r >= -5 && r <= -3) {
        m_dwJunctionState = JUNCTION_IDLE;
        ReleaseSemaphore(m_hJunction, 1, nullptr);
        return r;
      }
      if (r == -2) {
        WriteToClient(record);
        return -2;
      }
      return r;
    }
    case JUNCTION_OWNER: {
      if (record->Type() == typePostPrinter && record->GetDeviceStatusRequest() != 0) {
        if (m_pNext) m_pNext->Deliver(record);
        WriteToClient(record);
        return -2;
      }
      WriteToClient(record);
      return 0;
    }
    default:
      return -100;
  }
}

int CAccessPoint::WriteToClient(CMailMessage* record) {
  if (m_hClient == INVALID_HANDLE_VALUE || !record) return -1;
  DWORD n = record->GetLength();
  if (n == 0) return -1;
  for (int i = 0; i < 3; ++i) {
    DWORD written = 0;
    if (WriteFile(m_hClient, record->Buffer(), n, &written, nullptr)) {
      ErrorLogPrintf("AP success to WriteFile.\r\n");
      return 0;
    }
    ErrorLogPrintf("AP write retry [%08x] ", m_dwId);
    ErrorLogWriteLastError();
    Sleep(1000);
  }
  ErrorLogPrintf("AP (failed) write retry %d times.\r\n", 3);
  if (GetLastError() == ERROR_HANDLE_EOF) m_dwAliveTick = 1;
  return -1;
}

int CAccessPoint::Stop() {
  ErrorLogPrintf("AP is about to stop.[%S]\r\n", m_pszSlotName.c_str());
  if (m_hStopEvent != INVALID_HANDLE_VALUE) SetEvent(m_hStopEvent);
  if (HANDLE s = m_hSlot.exchange(INVALID_HANDLE_VALUE); s != INVALID_HANDLE_VALUE) CloseHandle(s);
  DWORD w = WAIT_OBJECT_0;
  if (m_hThread) {
    w = WaitForSingleObject(m_hThread, 5000);
    ErrorLogPrintf("AP stop sync [0x%x]\r\n", w);
    // Nothing is freed while the listener runs: the wait goes on after its
    // log line.
    if (w == WAIT_TIMEOUT) WaitForSingleObject(m_hThread, INFINITE);
    CloseHandle(m_hThread);
    m_hThread = nullptr;
  }
  // The advertisers read the access point too (their wait for the session
  // ends with the stop).
  std::vector<HANDLE> advertisers;
  {
    std::lock_guard<std::mutex> lock(m_advertiseLock);
    advertisers.swap(m_advertisers);
  }
  for (HANDLE t : advertisers) {
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
  }
  if (m_hStopEvent != INVALID_HANDLE_VALUE) CloseHandle(m_hStopEvent);
  m_hStopEvent = INVALID_HANDLE_VALUE;
  if (m_hClient != INVALID_HANDLE_VALUE) CloseHandle(m_hClient);
  m_hClient = INVALID_HANDLE_VALUE;
  if (w == WAIT_TIMEOUT) {
    ErrorLogPrintf("AP (failed) stop [%S]\r\n", m_pszSlotName.c_str());
    return -1;
  }
  ErrorLogPrintf("AP stopped 1 [%S]\r\n", m_pszSlotName.c_str());
  return 0;
}

DWORD CAccessPoint::SelfKillerProc(LPVOID self) {
  auto* ap = static_cast<CAccessPoint*>(self);
  ap->Stop();
  delete ap;
  return 0;
}

int CAccessPoint::StartSelfKiller() {
  DWORD tid = 0;
  const DWORD id = m_dwId;  // the new thread may have deleted this object by the log line
  HANDLE h = CreateThread(nullptr, 0, &CAccessPoint::SelfKillerProc, this, 0, &tid);
  if (!h) return -1;
  ErrorLogPrintf("AP start self killer.[0x%08x, %x]\r\n", id, tid);
  CloseHandle(h);
  return 0;
}

void CAccessPoint::StopChain() {
  if (m_pNext) m_pNext->StopChain();
  Unlink();
  StartSelfKiller();
}

CAccessPoint* CAccessPoint::Unlink() {
  CAccessPoint* p = m_pPrev;
  CAccessPoint* n = m_pNext;
  if (p) {
    if (p == n) {
      p->m_pNext = nullptr;
      ErrorLogPrintf("AP detect cyclic reference(1). [%08x]\r\n", m_dwId);
    } else if (p == this) {
      m_pPrev = n;
      if (n) n->m_pPrev = nullptr;
      ErrorLogPrintf("AP detect cyclic reference(2). [%08x]\r\n", m_dwId);
    } else if (n == this) {
      p->m_pNext = nullptr;
      m_pNext = nullptr;
      ErrorLogPrintf("AP detect cyclic reference(3). [%08x]\r\n", m_dwId);
    } else {
      p->m_pNext = n;
      if (n) n->m_pPrev = p;
    }
    return m_pPrev;
  }
  if (!m_pSession) return nullptr;
  if (n) {
    n->m_pSession = m_pSession;
    n->m_pPrev = nullptr;
  }
  m_pSession->m_pAccessPoint = n;
  return n;
}

CAccessPoint* CAccessPoint::FindLast() {
  CAccessPoint* a = this;
  while (a->m_pNext) a = a->m_pNext;
  return a;
}

CAccessPoint* CAccessPoint::FindByJunctionState(DWORD state) {
  for (CAccessPoint* a = this; a; a = a->m_pNext) {
    if (a->m_dwJunctionState.load() == state) return a;
    if (a->m_pNext) ErrorLogPrintf("AP findbyjunctionstate\r\n");
  }
  return nullptr;
}

DWORD CAccessPoint::AnyDeviceStatusOn() {
  if (m_pNext && m_pNext->AnyDeviceStatusOn()) return 1;
  return m_bDeviceStatusOn.load();
}

void CAccessPoint::SetAliveTick(DWORD tick) {
  if (m_pNext) m_pNext->SetAliveTick(tick);
  ErrorLogPrintf("AP m_dwAliveTick is set to 0x%x\r\n", tick);
  m_dwAliveTick = tick;
}

DWORD CAccessPoint::IsLineOk() {
  CAccessPoint* a = this;
  while (a->m_pPrev) a = a->m_pPrev;
  return a->m_pSession ? a->m_pSession->m_bLineOk.load() : 0;
}
