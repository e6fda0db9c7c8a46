// The job path: StartDocPort, WritePort, ReadPort and EndDocPort, the PJL
// job bracket and the list of jobs sent to the printer.
#include <cstdio>
#include <cstring>
#include <string>

#include "error_log.h"
#include "monitor.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/errors.h"
#include "platform/strings.h"
#include "session_bridge.h"

namespace {

// Carries print jobs through the port monitor functions in port->fn and keeps the list of jobs not
// yet retired. A start puts its job at the head of pJobList, the first write turns its pending
// header into a sent one, and the end of the document writes the trailer and either retires the
// job or leaves it listed. dwPortRefCount counts nested starts, so that the port monitor sees the
// outermost start and end. g_csPortList guards the list and is held briefly, while g_csPortIo
// serialises port I/O. A successful start waits for hPortLockEvent, which the end sets again, so
// each one needs its EndDocPort.
constexpr char kUel[] = "\x1b%-12345X";

// The result points into the caller's structure and is no copy. It is null both without a
// structure and for a document without a name, so callers test it before printing it.
const WCHAR* DocName(LPBYTE pDocInfo) {
  auto* info = reinterpret_cast<DOC_INFO_1W*>(pDocInfo);
  return info ? info->pDocName : nullptr;
}

// Runs at the end of a successful start, so changed settings take effect with the next job.
// g_settings belongs to the whole monitor: a start on one port changes these values for the others
// too.
void ReloadJobSettings() {
  g_settings.logRead = ReadMonitorDword(u"log.read", 0u);
  g_settings.logWrite = ReadMonitorDword(u"log.write", 0u);
  g_settings.allowEnhance = ReadMonitorDword(u"AllowEnhance", 1u);
  g_settings.duplex = ReadMonitorDword(u"Duplex", 1u);
  g_settings.statusMode = ReadMonitorDword(u"StatusMode", 0u);
}

// Takes the monitor-wide port I/O lock for a scope when "Duplex" is 0.
class DuplexLock {
 public:
  // The setting is read once and the decision kept in m_held. ReloadJobSettings may change
  // "Duplex" while the lock is held, and testing it again on release would unbalance Enter and
  // Leave.
  DuplexLock() : m_held(g_settings.duplex.load() == 0) {
    if (m_held) EnterCriticalSection(&g_csPortIo);
  }
  ~DuplexLock() { Release(); }
  // Lets WritePort give the lock back before its scope ends. Clearing m_held makes the
  // destructor's second call do nothing.
  void Release() {
    if (m_held) LeaveCriticalSection(&g_csPortIo);
    m_held = false;
  }

 private:
  bool m_held;
};

}  // namespace

// Each setting takes two bits of mode: job in bits 0-1, page in 2-3, device in 4-5, timed in 6-7,
// with the timed interval in the upper 16 bits. The value 1 writes no line and so leaves the
// printer's setting alone. For example 0x001E00C6 gives JOB=OFF (2), nothing for page (1),
// DEVICE=ON (0) and TIMED=30 (3, with 0x1E as the interval).
std::string StatusModeLines(DWORD mode) {
  std::string out;
  static const char* const kJob[4] = {"@PJL USTATUS JOB=ON\r\n", nullptr, "@PJL USTATUS JOB=OFF\r\n",
                                      "@PJL USTATUS JOB=ON\r\n"};
  static const char* const kPage[4] = {"@PJL USTATUS PAGE=OFF\r\n", nullptr, "@PJL USTATUS PAGE=OFF\r\n",
                                       "@PJL USTATUS PAGE=ON\r\n"};
  static const char* const kDevice[4] = {"@PJL USTATUS DEVICE=ON\r\n", nullptr, "@PJL USTATUS DEVICE=OFF\r\n",
                                         "@PJL USTATUS DEVICE=ON\r\n"};
  if (const char* l = kJob[mode & 3]) out += l;
  if (const char* l = kPage[(mode >> 2) & 3]) out += l;
  if (const char* l = kDevice[(mode >> 4) & 3]) out += l;
  switch ((mode >> 6) & 3) {
    case 0:
    case 2: out += "@PJL USTATUS TIMED=0\r\n"; break;
    case 3: out += "@PJL USTATUS TIMED=" + std::to_string(mode >> 16) + "\r\n"; break;
    default: break;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Nesting count

BOOL TryStartDocPort(IniPort* port, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo) {
  // Tells the handler whether this call has counted itself yet, so that an exception takes back
  // exactly that one count.
  bool raised = false;
  try {
    // A nested start only raises the count. The port monitor already has a document open and is
    // not called again until the count has gone back to 0.
    if (PortRefCount(port) != 0) {
      PJLMonLog("PM skipped StartDocPort.\r\n");
      InterlockedIncrement(&port->dwPortRefCount);
      return TRUE;
    }
    InterlockedIncrement(&port->dwPortRefCount);
    raised = true;
    PJLMonLog("PM call StartDocPort. [%S]\r\n", port->pszPortName);
    if (port->fn.pfnStartDocPort(port->hPort, pPrinterName, JobId, Level, pDocInfo)) return TRUE;
    // Saved at once, because the logging and debug output below may change the last error. It is
    // set again before the trace and once more before returning.
    DWORD err = GetLastError();
    InterlockedDecrement(&port->dwPortRefCount);
    PJLMonLog("PM (failed) StartDocPort [%S] (%u)\r\n", pPrinterName, err);
    SetLastError(err);
    TraceLastError();
    OutputDebugStringA("\n");
    SetLastError(err);
    return FALSE;
  } catch (...) {
    LogException(10, 0xE06D7363);
    if (raised) InterlockedDecrement(&port->dwPortRefCount);
    return FALSE;
  }
}

// Undoes one TryStartDocPort. Without `always` it refuses while a document is active on the port.
// A count of 0 is a success, since nothing is open.
BOOL TryEndDocPort(IniPort* port, BOOL always) {
  if (!always && HasPortFlags(port, PP_ACTIVE)) return FALSE;
  try {
    if (PortRefCount(port) == 0) return TRUE;
    // Only the last end reaches the port monitor: a count of 2 drops to 1 and is skipped, a count
    // of 1 drops to 0 and makes the call.
    if (InterlockedDecrement(&port->dwPortRefCount) > 0) {
      PJLMonLog("PM skipped EndDocPort.\r\n");
      return TRUE;
    }
    PJLMonLog("PM call EndDocPort.[%S]\r\n", port->pszPortName);
    if (port->fn.pfnEndDocPort(port->hPort)) {
      DWORD tick = GetTickCount();
      port->dwLastEndDocTick = tick;
      PJLMonLog("PM EndDocPort successful at [%08x]\r\n", tick);
      return TRUE;
    }
    PJLMonLog("PM EndDocPort failed.(%u)\r\n", GetLastError());
    return FALSE;
  } catch (...) {
    LogException(11, 0xE06D7363);
    return FALSE;
  }
}

// Ends the document whatever the nesting: a count of 3 goes straight to 0 and the port monitor's
// end is called once. TryEndDocPort would need three calls for that.
BOOL ForceEndDocPort(IniPort* port) {
  try {
    if (PortRefCount(port) == 0) return TRUE;
    InterlockedExchange(&port->dwPortRefCount, 0);
    PJLMonLog("PM force EndDocPort.[%S]\r\n", port->pszPortName);
    if (port->fn.pfnEndDocPort(port->hPort)) {
      DWORD tick = GetTickCount();
      port->dwLastEndDocTick = tick;
      PJLMonLog("PM force EndDocPort successful at [%08x]\r\n", tick);
      return TRUE;
    }
    PJLMonLog("PM force EndDocPort failed.(%u)\r\n", GetLastError());
    return FALSE;
  } catch (...) {
    LogException(12, 0xE06D7363);
    return FALSE;
  }
}

// ---------------------------------------------------------------------------
// Job list

void MarkJobEjected(IniPort* port, IniJob* job) {
  (void)port;
  if (!SetJobW(job->hPrinter, job->JobId, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED)) {
    char line[128];
    std::snprintf(line, sizeof line, "SetJob failed with last error [%d], %p, %d\n", static_cast<int>(GetLastError()),
                  job->hPrinter, static_cast<int>(job->JobId));
    OutputDebugStringA(line);
  }
}

// fetch_sub returns the value before the subtraction, so 1 means this was the last reference. The
// printer handle is closed only then, which lets a holder of a JobRef go on using job->hPrinter
// after the job has left the list. Null is accepted.
void ReleaseJob(IniJob* job) {
  if (!job || job->refs.fetch_sub(1) != 1) return;
  if (job->hPrinter) ClosePrinter(job->hPrinter);
  delete job;
}

// The head is the newest job because StartDocPort inserts at the front. The reference is taken
// inside the lock; otherwise RemoveJobs on another thread could free the job between reading the
// head and counting it. The result is empty when no job is listed.
JobRef NewestJob(IniPort* port) {
  EnterCriticalSection(&g_csPortList);
  JobRef job(port->pJobList.load());
  LeaveCriticalSection(&g_csPortList);
  return job;
}

// Compares pointers and does not read through `job`. The answer can be out of date as soon as the
// lock is left, so RemoveJobs searches again under the lock.
bool IsJobListed(IniPort* port, const IniJob* job) {
  if (!job) return false;
  EnterCriticalSection(&g_csPortList);
  bool listed = false;
  for (IniJob* j = port->pJobList.load(); j; j = j->pNext)
    if (j == job) listed = true;
  LeaveCriticalSection(&g_csPortList);
  return listed;
}

// Retires the job with this id together with all older ones, or every job for 0xFFFFFFFF. With 7,
// 6, 5 in the list, newest first, removing 6 leaves 7 and reports 6 and 5 to the spooler as
// ejected. An id that is not listed removes nothing.
void RemoveJobs(IniPort* port, DWORD JobId) {
  // Only the unlinking is done under the port-list lock: telling the spooler
  // waits for it, and other ports must not wait for this one.
  EnterCriticalSection(&g_csPortList);
  IniJob* detached = nullptr;
  if (JobId == 0xFFFFFFFFu) {
    detached = port->pJobList.exchange(nullptr);
  } else {
    // The last listed job with that id (the oldest of it) and all behind it.
    IniJob* prev = nullptr;
    IniJob* found = nullptr;
    IniJob* foundPrev = nullptr;
    // Runs to the end instead of stopping at the first match, so that the last match wins. For the
    // ids 8, 6, 6, 5 the cut falls before the second 6, and 8 and the first 6 stay.
    for (IniJob* j = port->pJobList.load(); j; prev = j, j = j->pNext) {
      if (j->JobId == JobId) {
        found = j;
        foundPrev = prev;
      }
    }
    if (found) {
      detached = found;
      if (foundPrev)
        foundPrev->pNext = nullptr;
      else
        port->pJobList = nullptr;
    }
  }
  LeaveCriticalSection(&g_csPortList);
  while (detached) {
    // Read before ReleaseJob, which may delete the entry.
    IniJob* next = detached->pNext;
    MarkJobEjected(port, detached);
    ReleaseJob(detached);  // the list's reference
    detached = next;
  }
}

// Cancels the first job in the printer's spooler queue, which need not be the port's newest job;
// that one only lends its printer handle. The port's error status is cleared first, even when
// nothing is cancelled afterwards. FALSE means no listed job, an empty or unreadable queue, a job
// still spooling or a failed SetJob.
BOOL CancelQueuedJob(IniPort* port) {
  PJLMonClearSpoolerStatus(port);
  JobRef job = NewestJob(port);  // keeps its printer handle open
  if (!job) return FALSE;
  HANDLE printer = job->hPrinter;
  // EnumJobs puts the structure and its strings into this one buffer, hence the alignment. A job
  // that needs more than 512 bytes makes the call fail and is not cancelled.
  alignas(8) BYTE buffer[512];
  DWORD needed = 0, returned = 0;
  if (!EnumJobsW(printer, 0, 1, 1, buffer, sizeof buffer, &needed, &returned) || returned == 0) {
    PJLMonLog("PM EnumJobs Returns False\r\n");
    return FALSE;
  }
  auto* first = reinterpret_cast<JOB_INFO_1W*>(buffer);
  if (first->Status & JOB_STATUS_SPOOLING) {
    PJLMonLog("PM now spooling\r\n");
    return FALSE;
  }
  if (SetJobW(printer, first->JobId, 0, nullptr, JOB_CONTROL_CANCEL)) {
    PJLMonLog("PM SetJob successfull at [%x]\r\n", GetTickCount());
    return TRUE;
  }
  PJLMonLog("PM (failed) SetJob.[%d]\r\n", static_cast<int>(GetLastError()));
  return FALSE;
}

// An all-zero PORT_INFO_3 carries status 0 and no text, which takes the port's status away in the
// spooler. The port's own copy is reset first, so it is clear even if SetPort fails.
void PJLMonClearSpoolerStatus(IniPort* port) {
  port->dwDeviceStatus = 0;
  ClearPortFlags(port, PP_DEVICE_ERROR);
  PORT_INFO_3W info{};
  if (!SetPortW(nullptr, port->pszPortName, 3, reinterpret_cast<LPBYTE>(&info)))
    PJLMonLog("PM (failed) SetPort in PJLMonClearSpoolerStatus[%S]\r\n", port->pszPortName);
}

// The spooler is called only if there is a status to clear, but the job list is emptied in either
// case.
void ClearStatusAndJobs(IniPort* port) {
  if (port->dwDeviceStatus.load() != 0 || HasPortFlags(port, PP_DEVICE_ERROR)) {
    port->dwDeviceStatus = 0;
    ClearPortFlags(port, PP_DEVICE_ERROR);
    PORT_INFO_3W info{};
    SetPortW(nullptr, port->pszPortName, 3, reinterpret_cast<LPBYTE>(&info));
  }
  RemoveJobs(port, 0xFFFFFFFFu);
}

// ---------------------------------------------------------------------------
// Commands

BOOL WriteCommand(IniPort* port, const char* text) {
  size_t n = std::strlen(text);
  // Texts of 1024 bytes or more leave just a note in the log. Shorter ones are passed as a "%s"
  // argument, because the commands hold percent signs themselves, as in the escape sequence of
  // kUel.
  if (g_settings.logWrite.load() != 0) {
    if (n >= 1024)
      PJLMonLog("PM writing.\r\n");
    else
      PJLMonLog("%s", text);
  }
  // In this power state nothing is sent: the queued job is cancelled and TRUE returned. TRUE
  // therefore does not prove that the printer got the command.
  if (CheckPowerState()) {
    CancelQueuedJob(port);
    return TRUE;
  }
  DWORD written = 0;
  BOOL ok = FALSE;
  try {
    ok = port->fn.pfnWritePort(port->hPort, reinterpret_cast<LPBYTE>(const_cast<char*>(text)),
                               static_cast<DWORD>(n), &written);
  } catch (...) {
    LogException(13, 0xE06D7363);
    ok = FALSE;
  }
  if (ok) {
    // PP_WRITE_FAILED follows the latest write: a success clears it, a failure sets it and wakes
    // the status thread if its loop is running.
    ClearPortFlags(port, PP_WRITE_FAILED);
    return TRUE;
  }
  PJLMonLog("PM (failed) WritePort [%S] (%u), %p\r\n", port->pszPortName, GetLastError(), port->hPort);
  SetPortFlags(port, PP_WRITE_FAILED);
  if (HasPortFlags(port, PP_THREAD_LOOP))
    if (HANDLE wake = port->hWakeEvent.load()) SetEvent(wake);
  return FALSE;
}

// ---------------------------------------------------------------------------
// StartDocPort

BOOL PJLMonStartDocPort(HANDLE hPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo) {
  IniPort* port = ValidPort(hPort);
  // A bad argument is noted here and reported further down. Until then the code has to test `port`
  // or `invalid` before it uses the port; the tests of `invalid` and `port` below do this.
  DWORD invalid = 0;
  if (!port || !pDocInfo || !pPrinterName || !*pPrinterName)
    invalid = ERROR_INVALID_PARAMETER;
  else if (Level != 1)
    invalid = ERROR_INVALID_LEVEL;

  // A session that holds the port is paused before the port I/O lock is
  // taken: the session takes its own locks first and the I/O lock inside
  // them when it starts a document, so the locks are always taken in that
  // order.
  CUtilitySession* session = nullptr;
  bool jobLock = false;
  // May run more than once on a path, directly and through dropSession; jobLock makes sure the
  // lock is left only once.
  auto leaveJobLock = [&] {
    if (jobLock) SessionLeaveJob(session);
    jobLock = false;
  };
  // The job lock is left before the reference is given up, because leaving it still needs the
  // session.
  auto dropSession = [&] {
    leaveJobLock();
    if (session) ReleaseSession(session);
    session = nullptr;
  };
  // Read once, so that pausing the session here and judging the outcome below follow the same
  // answer even if the flag changes in between.
  const bool sessionPort = !invalid && HasPortFlags(port, PP_SESSION);
  bool sessionBusy = false;
  if (sessionPort) {
    session = AcquireSession(port);
    if (session) {
      SessionEnterJob(session);
      jobLock = true;
      sessionBusy = !SessionPauseForSpoolerJob(session);
    }
  }

  bool ioLock = false;
  if (port && ProbePjlReadiness(port)) {
    PJLMonLog("PM enter EnterCriticalSection [%d]\r\n", static_cast<int>(JobId));
    EnterCriticalSection(&g_csPortIo);
    ioLock = true;
  }
  // Exit for every path from here on: it gives back the I/O lock if it was taken. It does not free
  // the session or the job, so a path that owns them must drop them first.
  auto leave = [&](BOOL result) {
    if (ioLock) {
      PJLMonLog("PM enter LeaveCriticalSection [%d]\r\n", static_cast<int>(JobId));
      LeaveCriticalSection(&g_csPortIo);
      ioLock = false;
    }
    return result;
  };
  if (invalid) {
    SetLastError(invalid);
    return leave(FALSE);
  }
  const WCHAR* docName = DocName(pDocInfo);
  if (docName)
    PJLMonLog("PM enter StartDocPort [%u,%S]\r\n", JobId, docName);
  else
    PJLMonLog("PM enter StartDocPort [%u,no name]\r\n", JobId);

  if (sessionPort) {
    // The port is marked for a session but none could be acquired, so the start goes on as on a
    // fresh port. A session that would not pause keeps the port, and the spooler gets ERROR_BUSY.
    if (!session) {
      PJLMonLog("PM brand-new port.\r\n");
    } else if (sessionBusy) {
      dropSession();
      SetLastError(ERROR_BUSY);
      return leave(FALSE);
    }
  } else {
    if (HasPortFlags(port, PP_ACTIVE)) {
      PJLMonLog("PM (error) overrapped printing.\r\n");
      SetLastError(ERROR_BUSY);
      return leave(FALSE);
    }
    // A job left over from the previous document is retired before the new one starts. The newest
    // is the head of the list, so with ids 7, 6, 5 all three go.
    if (JobRef newest = NewestJob(port)) {
      DWORD id = newest->JobId;
      PJLMonLog("PM force to mark last job[%u] ejected.\r\n", id);
      RemoveJobs(port, id);
    }
  }

  // Owned by this function until it is linked into the list. Each exit before that has to delete
  // it and close its printer handle.
  auto* job = new (std::nothrow) IniJob{};
  if (!job) {
    dropSession();
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return leave(FALSE);
  }
  // The job keeps its own copy of the name and points into that, since it outlives the caller's
  // string.
  job->printerName = pPrinterName;
  job->pszPrinterName = job->printerName.data();
  if (!OpenPrinterW(job->pszPrinterName, &job->hPrinter, nullptr)) {
    DWORD err = GetLastError();
    PJLMonLog("PM (failed) OpenPrinter [%S] (%u)\r\n", pPrinterName, err);
    delete job;
    dropSession();
    SetLastError(err);
    return leave(FALSE);
  }

  // This entry is optional in a port monitor. The read timeout is 50 milliseconds unless the
  // printer has its own value, and a failure to set it is logged without stopping the start.
  if (port->fn.pfnSetPortTimeOuts) {
    bool read = false;
    DWORD timeout = ReadPrinterDword(job->hPrinter, u"CTO.read.timeout", 50, &read);
    if (read) PJLMonLog("PM got timeout value.\r\n");
    COMMTIMEOUTS cto{};
    cto.ReadTotalTimeoutConstant = timeout;
    BOOL ok = FALSE;
    try {
      ok = port->fn.pfnSetPortTimeOuts(port->hPort, &cto, 0);
    } catch (...) {
      LogException(14, 0xE06D7363);
    }
    if (!ok)
      PJLMonLog("PM (failed) SetPortTimeOuts [%d]\r\n", static_cast<int>(timeout));
    else if (read)
      PJLMonLog("PM set timeout [%d]\r\n", static_cast<int>(timeout));
    else
      PJLMonLog("PM set default timeout [%d]\r\n", static_cast<int>(timeout));
  } else {
    PJLMonLog("PM no SetPortTimeOuts entry\r\n");
  }
  g_settings.monitorLevel = ReadPrinterDword(job->hPrinter, u"MonitorLevel", 0);
  ClearPortFlags(port, PP_WATCHDOG);
  // Set before the port monitor is called, so that a TryEndDocPort without `always` already
  // refuses to end this document. A start that finally fails clears it again.
  SetPortFlags(port, PP_ACTIVE);

  BOOL result = TryStartDocPort(port, pPrinterName, JobId, 1, pDocInfo);
  // Given up before any retry, so the session's job lock is not held through the sleeps below. The
  // reference to the session is kept until the end.
  leaveJobLock();
  if (!result) {
    PJLMonLog("PM retry StartDocPort.\r\n");
    // A failed start has taken its count back, so this normally finds 0, ends nothing and returns
    // TRUE. The second attempt follows after "StartRetry" milliseconds, or at once if that is 0.
    if (TryEndDocPort(port, TRUE)) {
      DWORD retry = ReadMonitorDword(u"StartRetry", 5000u);
      if (retry) Sleep(retry);
      result = TryStartDocPort(port, pPrinterName, JobId, 1, pDocInfo);
    } else {
      OutputDebugStringA("PM call RAW.\n");
      try {
        // Calls the port monitor's end directly, past the nesting count, and waits five seconds
        // before the last attempt.
        if (port->fn.pfnEndDocPort(port->hPort)) {
          port->dwLastEndDocTick = GetTickCount();
          Sleep(5000);
          result = TryStartDocPort(port, pPrinterName, JobId, 1, pDocInfo);
        }
      } catch (...) {
        LogException(15, 0xE06D7363);
        port->dwLastEndDocTick = 0;
        result = FALSE;
      }
    }
  }
  if (!result) {
    ClearPortFlags(port, PP_ACTIVE);
  } else {
    // PP_BIDI is set only after two good probes in a row; a port that already has it needs one to
    // keep it. Without it delayEnd becomes 0, so that EndDocPort ends the port's document without
    // delay.
    if (!ProbePjlReadiness(port)) {
      ClearPortFlags(port, PP_BIDI);
      g_settings.delayEnd = 0;
    } else if (!HasPortFlags(port, PP_BIDI)) {
      if (ProbePjlReadiness(port)) {
        SetPortFlags(port, PP_BIDI);
      } else {
        ClearPortFlags(port, PP_BIDI);
        g_settings.delayEnd = 0;
      }
    }
    if (HasPortFlags(port, PP_BIDI)) {
      g_settings.delayEnd = ReadPrinterDword(job->hPrinter, u"DelayEnd", 1);
      g_settings.ownJob = ReadPrinterDword(job->hPrinter, u"OwnJob", 0);
      if (!HasPortFlags(port, PP_RUN_THREAD | PP_NO_BIDI)) StartStatusThread(port);
    }
    if (HasPortFlags(port, PP_SESSION_WAIT)) {
      ClearPortFlags(port, PP_SESSION_WAIT);
      SetPortFlags(port, PP_SESSION);
    }
    const WCHAR* name = docName ? docName : u"";
    // The utility's own document, known by both its id and its name in any letter case, is not
    // listed. WritePort therefore adds no PJL header on its account.
    if (JobId == kUtilityJobId && docName && lstrcmpiW(docName, u"Utility Access") == 0) {
      PJLMonLog("[%d] %S\r\n", static_cast<int>(JobId), name);
      if (job->hPrinter) ClosePrinter(job->hPrinter);
      delete job;
      job = nullptr;
    } else {
      // The id and flags are filled in before the job is linked, because other threads can see it
      // from then on. The header is pending only on a bidirectional port; elsewhere the data
      // passes through without the PJL bracket. Once linked, the list owns the job, and `job` is
      // set to null to keep the cleanup below away from it.
      job->JobId = JobId;
      job->dwJobFlags = JOB_FLAG_ACTIVE | (HasPortFlags(port, PP_BIDI) ? JOB_FLAG_HEADER_PENDING : 0);
      PJLMonLog("[%d] %S\r\n", static_cast<int>(JobId), name);
      EnterCriticalSection(&g_csPortList);
      job->pNext = port->pJobList.load();
      port->pJobList = job;
      LeaveCriticalSection(&g_csPortList);
      PJLMonLog("[%d] %S, ---%d\r\n", static_cast<int>(JobId), name, static_cast<int>(JobId));
      job = nullptr;
    }
    // Jobs on one port follow one another; EndDocPort gives the lock back.
    WaitForSingleObject(port->hPortLockEvent, INFINITE);
    // Comes after the wait, so the previous document on this port has finished under the old
    // values.
    ReloadJobSettings();
  }
  if (job) {
    if (job->hPrinter) ClosePrinter(job->hPrinter);
    delete job;
  }
  if (session) ReleaseSession(session);
  // The job is cancelled in the spooler, yet the result of the start stands, and the caller still
  // has to end the document.
  if (CheckPowerState()) {
    CancelQueuedJob(port);
    PJLMonLog("PM OS is suspended, so next job should not be sent to the printer.\r\n");
  }
  leave(result);
  // EndDocPort falls back on this id when the job's entry has already gone from the list.
  g_iJobIdBackup = JobId;
  PJLMonLog("PM leave StartDocPort.[0x%x] jobID: %d\r\n", result, static_cast<int>(JobId));
  return result;
}

// ---------------------------------------------------------------------------
// WritePort

BOOL PJLMonWritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten) {
  IniPort* port = ValidPort(hPort);
  if (!port) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DuplexLock lock;
  // The job is looked up under the port-list lock and used by reference: a
  // header write that waits for a stalled printer holds up no other port.
  JobRef job = NewestJob(port);
  // Only the first write of a job finds the header pending. If the opening command fails, the flag
  // stays set and the next write tries again.
  if (job && (job->dwJobFlags.load() & JOB_FLAG_HEADER_PENDING)) {
    if (!WriteCommand(port, "\x1b%-12345X@PJL\r\n")) return FALSE;
    // Looked up again because the command may have taken long and the job may have been retired
    // meanwhile. Then the PJL just opened is closed with kUel and the write refused.
    job = NewestJob(port);
    if (!job) {
      WriteCommand(port, kUel);
      return FALSE;
    }
    job->dwJobFlags.fetch_and(~JOB_FLAG_HEADER_PENDING);
    job->dwJobFlags.fetch_or(JOB_FLAG_HEADER_SENT);
    if (g_settings.ownJob.load() != 0) {
      char line[64];
      std::snprintf(line, sizeof line, "@PJL JOB NAME = \"MSJOB %d\"\r\n", static_cast<int>(job->JobId));
      WriteCommand(port, line);
    }
    std::string rest = StatusModeLines(g_settings.statusMode.load()) + kUel;
    // The longest text is 22 + 23 + 25 + 26 bytes of status lines and 9 of kUel, 105 in all, so
    // the cut never reaches the closing sequence.
    if (rest.size() > 255) rest.resize(255);
    WriteCommand(port, rest.c_str());
  }
  // Dropped before the data is written, so that a slow write does not keep a retired job and its
  // printer handle alive.
  job.reset();
  BOOL result;
  if (CheckPowerState()) {
    BOOL cancelled = CancelQueuedJob(port);
    // Nothing is sent in this power state. After a successful cancel 0 bytes are reported,
    // otherwise the whole buffer counts as written although it was dropped.
    if (pcbWritten) *pcbWritten = cancelled ? 0 : cbBuf;
    result = TRUE;
  } else {
    try {
      result = port->fn.pfnWritePort(port->hPort, pBuffer, cbBuf, pcbWritten);
    } catch (...) {
      LogException(16, 0xE06D7363);
      result = FALSE;
    }
  }
  if (result) {
    ClearPortFlags(port, PP_WRITE_FAILED);
  } else {
    DWORD err = GetLastError();
    PJLMonLog("PM (failed) WritePort [%S] (%u)\r\n", port->pszPortName, err);
    SetPortFlags(port, PP_WRITE_FAILED);
    SetLastError(err);
  }
  // Released before the wait below, which has no time limit and would otherwise hold up every
  // thread that needs g_csPortIo.
  lock.Release();
  if ((!result || port->dwDeviceStatus.load() != 0) && HasPortFlags(port, PP_THREAD_LOOP)) {
    DWORD err = GetLastError();
    HANDLE done = port->hReadDoneEvent.load();
    HANDLE wake = port->hWakeEvent.load();
    if (done && wake) {
      // The status thread is asked for a round of reading and this write waits for it. The reset
      // has to come before the wake: later it could wipe out the answer, and without it an old
      // signal would end the wait at once.
      ResetEvent(done);
      SetEvent(wake);
      WaitForSingleObject(done, INFINITE);
    }
    SetLastError(err);
  }
  return result;
}

// ---------------------------------------------------------------------------
// ReadPort

BOOL PJLMonReadPort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead) {
  IniPort* port = ValidPort(hPort);
  if (!port) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (HasPortFlags(port, PP_NO_BIDI)) {
    PJLMonLog("PM skip ReadPort.\r\n");
    return FALSE;
  }
  DuplexLock lock;
  BOOL ok;
  try {
    ok = port->fn.pfnReadPort(port->hPort, pBuffer, cbBuffer, pcbRead);
  } catch (...) {
    LogException(17, 0xE06D7363);
    ok = FALSE;
  }
  // A failed read that still delivered bytes is passed on as it is. With no bytes, an aborted read
  // counts as a success of length 0, and other errors are logged and returned.
  if (!ok && (!pcbRead || *pcbRead == 0)) {
    DWORD err = GetLastError();
    if (err == ERROR_OPERATION_ABORTED) {
      if (pcbRead) *pcbRead = 0;
      return TRUE;
    }
    PJLMonLog("PM (failed) ReadPort.[%S] (%u)\r\n", port->pszPortName, err);
    SetLastError(err);
    return FALSE;
  }
  return ok;
}

// ---------------------------------------------------------------------------
// EndDocPort

BOOL PJLMonEndDocPort(HANDLE hPort) {
  IniPort* port = ValidPort(hPort);
  if (!port) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The newest job is looked up under the port-list lock and used by
  // reference: the status thread may retire it at any time when the printer
  // reports its end, and the writes and the port monitor's end of document
  // below, which may wait for the printer, hold up no other port.
  JobRef job = NewestJob(port);
  if (job)
    PJLMonLog("PM enter EndDocument.[%u]\r\n", job->JobId);
  else
    PJLMonLog("PM enter EndDocument.[no job id]\r\n");
  DWORD jobId = job ? job->JobId : 0;
  // These two are snapshots from before the trailer is written; the last check of this function
  // reads the flags afresh.
  bool headerSent = job && (job->dwJobFlags.load() & JOB_FLAG_HEADER_SENT);
  bool headerPending = job && (job->dwJobFlags.load() & JOB_FLAG_HEADER_PENDING);
  if (!job) {
    PJLMonLog("PM detect no job entry.\r\n");
  } else if (headerSent) {
    // Closes the JOB command that WritePort sends under the same setting, with the same name built
    // from the job id.
    if (g_settings.ownJob.load() != 0) {
      char line[96];
      std::snprintf(line, sizeof line, "\x1b%%-12345X@PJL EOJ NAME = \"MSJOB %d\"\r\n\x1b%%-12345X",
                    static_cast<int>(jobId));
      WriteCommand(port, line);
    }
    job->dwJobFlags.fetch_and(~JOB_FLAG_ACTIVE);
    job->dwEndDocTick = GetTickCount();
  }
  bool queued = false;
  if (job && job->hPrinter) {
    alignas(8) BYTE buffer[512];
    DWORD needed = 0, returned = 0;
    // Asks for up to two entries, and one is enough to count as queued. If the entries do not fit
    // into the buffer the call fails and the queue is taken as empty.
    if (EnumJobsW(job->hPrinter, 0, 2, 1, buffer, sizeof buffer, &needed, &returned) && returned >= 1) {
      PJLMonLog("PM %d jobs on queue\r\n", static_cast<int>(returned));
      queued = true;
    } else {
      PJLMonLog("PM no jobs on EndDoc\r\n");
    }
  }
  // Every exit past the port check goes through here. Without the SetEvent the next StartDocPort
  // on this port could wait for ever.
  auto finish = [&] {
    PJLMonLog("PM iJobIdBackup is %d.\r\n", static_cast<int>(g_iJobIdBackup.load()));
    ClearPortFlags(port, PP_ACTIVE);
    if (HasPortFlags(port, PP_THREAD_LOOP))
      if (HANDLE wake = port->hWakeEvent.load()) SetEvent(wake);
    SetEvent(port->hPortLockEvent);
    return TRUE;
  };
  bool delayEnd = g_settings.delayEnd.load() != 0;
  bool goStep8 = false;
  if (delayEnd) {
    // The entry is already gone, so the id remembered by the last start is used to clear what may
    // still be listed.
    if (!job) {
      PJLMonLog("PM (warning) EndDoc lost jobinfo.\r\n");
      RemoveJobs(port, g_iJobIdBackup.load());
      return finish();
    }
    // With a delayed end the port's document stays open here, unless jobs are queued; then it is
    // ended now to make way for them. A job whose header is still pending was never written to and
    // takes the immediate way below.
    if (!headerPending) {
      PJLMonLog("PM EndDoc suspended. [%u]\r\n", jobId);
      if (queued) {
        PJLMonLog("PM Call ForceEndDoc2. [%u]\r\n", jobId);
        ForceEndDocPort(port);
      }
      goStep8 = true;
    }
  }
  if (!goStep8) {
    // Switches device messages off after a job that had a header. They stay as they are while a
    // session uses the port, or when the device field of StatusMode is 1, the value for which
    // StatusModeLines writes no line.
    if (headerSent && !PortHasSession(port) && ((g_settings.statusMode.load() >> 4) & 3) != 1)
      WriteCommand(port, "\x1b%-12345X@PJL USTATUS DEVICE=OFF\r\n\x1b%-12345X");
    if (queued)
      ForceEndDocPort(port);
    else
      TryEndDocPort(port, TRUE);
    if (!job) return finish();
    PJLMonLog("PM marks job[%u] ejected.\r\n", jobId);
  }
  if (goStep8 || !delayEnd) {
    // On these ports the job is reported as sent and retired at once. On others it stays listed
    // after its header was sent, until something else retires it.
    if (IsLptPort(port) || IsUsbPort(port)) {
      SetJobW(job->hPrinter, jobId, 0, nullptr, JOB_CONTROL_SENT_TO_PRINTER);
      RemoveJobs(port, jobId);
    }
  }
  // A job still listed whose header was never sent.
  bool unsent = IsJobListed(port, job.get()) && !(job->dwJobFlags.load() & JOB_FLAG_HEADER_SENT);
  // IsJobListed is false for a null job, so the flags are read only from a real one. A job without
  // a header asked the printer for no status messages, so it is retired here instead of being left
  // to wait for one.
  if (unsent) {
    PJLMonLog("PM marks job[%u] ejected2.\r\n", jobId);
    RemoveJobs(port, jobId);
  }
  return finish();
}
