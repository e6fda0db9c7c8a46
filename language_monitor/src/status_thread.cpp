// The status thread of a port: read passes, the watchdog that finishes jobs
// the printer reported done, and the power-state tracking.
#include <cstdio>
#include <cstring>
#include <new>

#include "error_log.h"
#include "monitor.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/errors.h"
#include "platform/testpoint.h"

namespace {

struct StatusThreadStart {
  IniPort* port;
  bool giveBackLock;  // the thread gives the port lock back after its probe
};

DWORD NewestJobId(IniPort* port) {
  EnterCriticalSection(&g_csPortList);
  IniJob* j = port->pJobList.load();
  DWORD id = j ? j->JobId : 0;
  LeaveCriticalSection(&g_csPortList);
  return id;
}

bool HasJob(IniPort* port) { return port->pJobList.load() != nullptr; }

// The newest job once its document has ended (0 when none): a job whose data
// are still being sent has not been reported done by the printer.
DWORD EndedNewestJobId(IniPort* port) {
  EnterCriticalSection(&g_csPortList);
  IniJob* j = port->pJobList.load();
  DWORD id = j && !(j->dwJobFlags.load() & JOB_FLAG_ACTIVE) ? j->JobId : 0;
  LeaveCriticalSection(&g_csPortList);
  return id;
}

void LeaveThread(IniPort* port, HANDLE ownWake, HANDLE ownReadDone) {
  // A thread started after this one decided to leave owns the port's
  // events and flags now: only this thread's own are given up.
  EnterCriticalSection(&g_csPortList);
  bool newer = port->statusThreads.load() > 1;
  LeaveCriticalSection(&g_csPortList);
  if (!newer) ClearPortFlags(port, PP_RUN_THREAD | PP_THREAD_LOOP);
  if (ownReadDone) {
    HANDLE expected = ownReadDone;
    port->hReadDoneEvent.compare_exchange_strong(expected, nullptr);
    CloseHandle(ownReadDone);
  }
  PJLMonLog("PM (thread) closed. [%S]\r\n", port->pszPortName);
  HANDLE expected = ownWake;
  port->hWakeEvent.compare_exchange_strong(expected, nullptr);
  if (ownWake) CloseHandle(ownWake);
  // The last use of the port: with no thread left ClosePort may free it
  // (once this thread has returned).
  port->statusThreads.fetch_sub(1);
  zv::testpoint::Reach(kStatusThreadLeft);
}

void InstallPowerHook() {
  SharedPowerState* s = PowerState();
  if (!s) return;
  if (s->hook) {
    PJLMonLog("PM Hook has already installed.\r\n");
    return;
  }
  HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, &PowerHookProc, g_hInstance, 0);
  if (hook) {
    PJLMonLog("PM success to SetWindowsHookEx\r\n");
    s->hook = reinterpret_cast<uint64_t>(hook);
  } else {
    PJLMonLog("PM Fail to SetWindowsHookEx[%d]\r\n", static_cast<int>(GetLastError()));
  }
}

}  // namespace

void RemovePowerHook() {
  SharedPowerState* s = PowerState();
  if (s && s->hook) {
    PJLMonLog("PM Uninstalling hook\r\n");
    if (!UnhookWindowsHookEx(reinterpret_cast<HHOOK>(s->hook)))
      PJLMonLog("PM Fail to UnhookWindowsHookEx[%d].\r\n", static_cast<int>(GetLastError()));
    s->hook = 0;
  } else {
    OutputDebugStringA("Hook has already Uninstalled.\n");
    PJLMonLog("PM Hook has already Uninstalled.\r\n");
  }
}

void LetEndedThreadsGo(std::vector<HANDLE>& threads) {
  for (auto it = threads.begin(); it != threads.end();) {
    if (WaitForSingleObject(*it, 0) == WAIT_OBJECT_0) {
      CloseHandle(*it);
      it = threads.erase(it);
    } else {
      ++it;
    }
  }
}

BOOL StartStatusThread(IniPort* port, bool portLockHeld) {
  // One looping thread per port: a thread that has not decided to leave is
  // kept running instead of a second one being started beside it.
  EnterCriticalSection(&g_csPortList);
  if (port->closing) {
    LeaveCriticalSection(&g_csPortList);
    return FALSE;
  }
  if (port->statusThreads.load() > 0 && !port->statusThreadLeaving) {
    SetPortFlags(port, PP_RUN_THREAD);
    LeaveCriticalSection(&g_csPortList);
    return TRUE;
  }
  port->statusThreads.fetch_add(1);
  port->statusThreadLeaving = false;
  LeaveCriticalSection(&g_csPortList);
  PJLMonLog("PM creating thread [%S]\r\n", port->pszPortName);
  SetPortFlags(port, PP_RUN_THREAD);
  if (!portLockHeld) WaitForSingleObject(port->hPortLockEvent, INFINITE);
  HANDLE wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  auto* start = new StatusThreadStart{port, !portLockHeld};
  HANDLE thread = nullptr;
  if (wake) {
    port->hWakeEvent = wake;
    thread = CreateThread(nullptr, 16384, &StatusThreadProc, start, 0, nullptr);
  }
  if (!thread) {
    port->hWakeEvent = nullptr;
    if (wake) CloseHandle(wake);
    delete start;
    ClearPortFlags(port, PP_RUN_THREAD);
    port->statusThreads.fetch_sub(1);
    if (!portLockHeld) SetEvent(port->hPortLockEvent);
    return FALSE;
  }
  SetThreadPriority(thread, THREAD_PRIORITY_LOWEST);
  // Kept for ClosePort, which waits for the thread to have returned; the
  // handles of threads that have are let go here.
  EnterCriticalSection(&g_csPortList);
  auto& kept = port->statusThreadHandles;
  LetEndedThreadsGo(kept);
  bool bKept = true;
  try {
    kept.push_back(thread);
  } catch (const std::bad_alloc&) {
    bKept = false;
  }
  LeaveCriticalSection(&g_csPortList);
  if (!bKept) CloseHandle(thread);
  return TRUE;
}

DWORD StatusThreadProc(LPVOID param) {
  auto* start = static_cast<StatusThreadStart*>(param);
  IniPort* port = start->port;
  bool giveBack = start->giveBackLock;
  delete start;
  zv::testpoint::Reach(kStatusThreadStarted);

  HANDLE wake = port->hWakeEvent.load();
  auto decideToLeave = [port] {
    EnterCriticalSection(&g_csPortList);
    port->statusThreadLeaving = true;
    LeaveCriticalSection(&g_csPortList);
  };
  if (ProbePjlReadiness(port)) SetPortFlags(port, PP_BIDI);
  if (giveBack) SetEvent(port->hPortLockEvent);
  if (!HasPortFlags(port, PP_BIDI)) {
    decideToLeave();
    LeaveThread(port, wake, nullptr);
    return 0;
  }
  HANDLE readDone = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  if (!readDone) {
    decideToLeave();
    LeaveThread(port, wake, nullptr);
    return 0;
  }
  port->hReadDoneEvent = readDone;
  ClearPortFlags(port, PP_DEVICE_ERROR);
  SetPortFlags(port, PP_THREAD_LOOP);
  port->dwDeviceStatus = 0;
  port->dwLastReadTick = 0;
  DWORD period = ReadMonitorDword(u"Frequency", 100u);
  InstallPowerHook();
  // The silence that times out a job counts from the later of the last reply
  // and the last look that found a job active (or the thread's start): a
  // printer that said nothing while a job was sent has not been silent for
  // that time once the job ends, and must get the chance to report its end.
  DWORD lastActive = GetTickCount();

  for (;;) {
    while (g_bJunction.load()) {
      if (WaitForSingleObject(wake, INFINITE) == WAIT_FAILED) {
        PJLMonLog("PM (thread) Junction killed.\r\n");
        g_bJunction = 0;
        break;
      }
      if (!g_bJunction.load()) PJLMonLog("PM (thread) exit junction.\r\n");
      if (!HasPortFlags(port, PP_RUN_THREAD)) break;
    }
    {
      // The decision to leave is taken under the port-list lock, where
      // StartStatusThread looks for a thread to keep running.
      EnterCriticalSection(&g_csPortList);
      bool leave = false;
      if (!HasPortFlags(port, PP_RUN_THREAD)) {
        if (HasPortFlags(port, PP_ACTIVE))
          SetPortFlags(port, PP_RUN_THREAD);
        else
          leave = port->statusThreadLeaving = true;
      }
      LeaveCriticalSection(&g_csPortList);
      if (leave) break;
    }
    if (!HasPortFlags(port, PP_BIDI)) {
      Sleep(2000);
      ClearPortFlags(port, PP_RUN_THREAD);
      PJLMonLog("PM (thread) closing due to uni-direction.[%x]\r\n", port->dwFlags.load());
      continue;
    }
    ReadStatusPass(port);
    if (HasPortFlags(port, PP_WATCHDOG)) {
      if (DWORD id = EndedNewestJobId(port)) {
        PJLMonLog("PM (Watchdog) marks job [%u] ejected.\r\n", id);
        RemoveJobs(port, id);
      }
      DWORD deadline = g_dwWatchdogDeadline.load();
      if (deadline != 0 && TickBefore(GetTickCount(), deadline)) {
        Sleep(1000);
        PJLMonLog("PM Watchdog checking (%x).\r\n", port->dwDeviceStatus.load());
        if (port->dwDeviceStatus.load() != 0) g_dwWatchdogDeadline = g_dwWatchdogDeadline.load() + 1000;
        continue;
      }
      ClearStatusAndJobs(port);
      TryEndDocPort(port, FALSE);
      if (PortRefCount(port) > 0) {
        g_dwWatchdogDeadline = GetTickCount() + 1000;
        PJLMonLog("PM continue Watchdog.\r\n");
      } else {
        g_dwWatchdogDeadline = 0;
        ClearPortFlags(port, PP_WATCHDOG);
        PJLMonLog("PM leave Watchdog.\r\n");
      }
    }
    WaitForSingleObject(wake, period);
    if (HasJob(port) && !HasPortFlags(port, PP_DEVICE_ERROR | PP_WRITE_FAILED)) {
      if (HasPortFlags(port, PP_ACTIVE))
        PJLMonLog("PM remaining Active job object [%d]\r\n", static_cast<int>(NewestJobId(port)));
      else
        PJLMonLog("PM remaining complete job object [%d]\r\n", static_cast<int>(NewestJobId(port)));
    }
    if (HasPortFlags(port, PP_ACTIVE)) {
      lastActive = GetTickCount();
      continue;
    }
    const DWORD now = GetTickCount();
    if (now - port->dwLastReadTick.load() <= 60000 || now - lastActive <= 60000) continue;
    if (HasJob(port)) {
      PJLMonLog("PM job timeout [%u]\r\n", NewestJobId(port));
      if (g_settings.delayEnd.load() != 0) ForceEndDocPort(port);
    }
    if (WaitForSingleObject(port->hPortLockEvent, 100) == WAIT_OBJECT_0) {
      ClearStatusAndJobs(port);
      if (!ProbePjlReadiness(port)) ClearPortFlags(port, PP_BIDI);
      SetEvent(port->hPortLockEvent);
    }
    if (!HasPortFlags(port, PP_BIDI)) {
      PJLMonLog("PM port not responding.[%S]\r\n", port->pszPortName);
      ClearPortFlags(port, PP_ACTIVE | PP_RUN_THREAD);
    }
  }
  zv::testpoint::Reach(kStatusThreadLeaving);
  PJLMonLog("PM (thread) closing [%S]\r\n", port->pszPortName);
  ClearPortFlags(port, PP_THREAD_LOOP);
  ClearStatusAndJobs(port);
  LeaveThread(port, wake, readDone);
  return 0;
}

BOOL ReadStatusPass(IniPort* port) {
  HANDLE done = port->hReadDoneEvent.load();
  if (done) ResetEvent(done);
  bool got = false;
  char buffer[1024];
  DWORD kept = 0;
  DWORD lastResult = STATUS_REACHED_END_OF_COMMAND_OK;
  auto suspended = [&] {
    if (!CheckPowerState()) return false;
    PJLMonLog("PM OS is suspended.\r\n");
    CancelQueuedJob(port);
    got = true;
    return true;
  };
  if (!suspended()) {
    for (;;) {
      bool jobActive = HasJob(port) && HasPortFlags(port, PP_ACTIVE);
      // A job that was sent and ended waits for the printer's end-of-job
      // report: the replies are read for it too, else it would be retired
      // only by the next job.
      bool awaitingEnd = false;
      if (!jobActive) {
        EnterCriticalSection(&g_csPortList);
        IniJob* newest = port->pJobList.load();
        awaitingEnd = newest && (newest->dwJobFlags.load() & JOB_FLAG_HEADER_SENT);
        LeaveCriticalSection(&g_csPortList);
      }
      // While the watchdog runs, a condition the printer reports must reach
      // it: replies are read then as well.
      if (!jobActive && !awaitingEnd && !g_bAttention.load() && !IsLptPort(port) &&
          !port->dwProbeWaiting.load() && !HasPortFlags(port, PP_WATCHDOG)) {
        got = true;
        break;
      }
      DWORD room = 1023 - kept;
      DWORD read = 0;
      if (!PJLMonReadPort(port, reinterpret_cast<LPBYTE>(buffer + kept), room, &read)) break;
      if (read > room) read = room;
      if (read > 0) {
        if (g_settings.logRead.load() != 0) ErrorLogWriteDeviceText(buffer + kept, read);
        // Device NUL bytes would end the text early: they are dropped.
        DWORD w = kept;
        for (DWORD i = kept; i < kept + read; ++i)
          if (buffer[i] != 0) buffer[w++] = buffer[i];
        DWORD added = read;
        kept = w;
        buffer[kept] = 0;
        DWORD consumed = 0;
        lastResult = ParsePjlReply(port, buffer, &consumed);
        if (consumed > 0) got = true;
        if (consumed > kept) consumed = kept;
        if (lastResult == STATUS_END_OF_STRING) {
          std::memmove(buffer, buffer + consumed, kept - consumed);
          kept -= consumed;
        } else {
          kept = 0;
          if (added < room) break;
        }
      } else if (lastResult != STATUS_END_OF_STRING) {
        break;
      }
      if (1023 - kept == 0) {
        PJLMonLog("PM (failed) too small size to read.\r\n");
        // A reply that never completes within the buffer is dropped, so
        // the pass does not spin on a full buffer.
        kept = 0;
        lastResult = STATUS_REACHED_END_OF_COMMAND_OK;
      }
      Sleep(100);
      if (suspended()) break;
    }
  }
  if (done) SetEvent(done);
  if (got) port->dwLastReadTick = GetTickCount();
  return got;
}

// ---------------------------------------------------------------------------
// Power events

LRESULT PowerHookProc(int code, WPARAM wParam, LPARAM lParam) {
  SharedPowerState* s = PowerState();
  if (code == HC_ACTION && lParam) {
    auto* msg = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (msg->message == WM_POWERBROADCAST && s) {
      switch (msg->wParam) {
        case PBT_APMQUERYSUSPENDFAILED:
          s->suspended = 0;
          OutputDebugStringA("PBT_APMQUERYSUSPENDFAILED\n");
          break;
        case PBT_APMSUSPEND:
          s->suspended = 1;
          OutputDebugStringA("PBT_APMSUSPEND\n");
          break;
        case PBT_APMRESUMESUSPEND:
          s->suspended = 0;
          OutputDebugStringA("PBT_APMRESUMESUSPEND\n");
          break;
        case PBT_APMRESUMEAUTOMATIC:
          s->suspended = 0;
          OutputDebugStringA("PBT_APMRESUMEAUTOMATIC\n");
          break;
        default:
          break;
      }
    }
  }
  return CallNextHookEx(s ? reinterpret_cast<HHOOK>(s->hook) : nullptr, code, wParam, lParam);
}

DWORD CheckPowerState() {
  SharedPowerState* s = PowerState();
  if (!s) return 0;
  DWORD flag = __atomic_load_n(&s->suspended, __ATOMIC_RELAXED);
  DWORD last = __atomic_load_n(&s->lastState, __ATOMIC_RELAXED);
  if (flag != last) {
    PJLMonLog(last == 1 ? "PM detects resuming OS\r\n" : "PM detects suspending OS\r\n");
    __atomic_store_n(&s->lastState, flag, __ATOMIC_RELAXED);
  }
  return flag;
}
