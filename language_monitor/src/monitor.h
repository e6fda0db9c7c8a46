// The PJL language monitor's port side: the port and job records, the
// monitor-wide state and the operations its parts call in one another.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "pjl_parser.h"
#include "platform/hooks.h"
#include "platform/printmonitor.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/sync.h"
#include "platform/threads.h"
#include "platform/types.h"

inline constexpr DWORD kIniPortSignature = 0x4F4A;

// IniPort::dwFlags bits.
inline constexpr DWORD PP_ACTIVE = 0x1;            // a job is active
inline constexpr DWORD PP_RUN_THREAD = 0x2;        // the status thread is to run
inline constexpr DWORD PP_THREAD_LOOP = 0x4;       // the status thread loops
inline constexpr DWORD PP_DEVICE_ERROR = 0x8;      // a device error was reported
inline constexpr DWORD PP_BIDI = 0x40;             // the device speaks PJL back
inline constexpr DWORD PP_NO_BIDI = 0x80;          // the device is not PJL-ready
inline constexpr DWORD PP_WRITE_FAILED = 0x100;    // the last write failed
inline constexpr DWORD PP_WATCHDOG = 0x10000;      // the watchdog runs
inline constexpr DWORD PP_SESSION = 0x20000;       // a utility session holds the port
inline constexpr DWORD PP_SESSION_WAIT = 0x40000;  // a utility session wants the port

// IniJob::dwJobFlags bits.
inline constexpr DWORD JOB_FLAG_ACTIVE = 0x1;
inline constexpr DWORD JOB_FLAG_HEADER_SENT = 0x10;
inline constexpr DWORD JOB_FLAG_HEADER_PENDING = 0x20;

inline constexpr DWORD kUtilityJobId = 99999;
inline constexpr DWORD kDeviceIdControl = 0x16000C;
inline constexpr DWORD kVendorLevelControl = 0x222003;

struct IniJob {
  IniJob* pNext;
  LPWSTR pszPrinterName;
  HANDLE hPrinter;
  DWORD JobId;
  std::atomic<DWORD> dwJobFlags;
  DWORD dwEndDocTick;
  std::u16string printerName;  // the storage pszPrinterName points at
  // Counted references: the port's list holds one while the job is listed,
  // and each user of the record outside the port-list lock holds one more.
  // The last one closes the printer handle and frees the record.
  std::atomic<LONG> refs{1};
};

// Drops one reference of a job record (see IniJob::refs).
void ReleaseJob(IniJob* job);

// A counted reference to a job record, so that the record outlives its
// removal from the list (by the status thread or the next job) while a
// spooler call still uses it.
class JobRef {
 public:
  JobRef() = default;
  // Takes a new reference; `job` must be listed (port-list lock held) or
  // already referenced by the caller.
  explicit JobRef(IniJob* job) : m_job(job) {
    if (m_job) m_job->refs.fetch_add(1);
  }
  JobRef(JobRef&& other) noexcept : m_job(other.m_job) { other.m_job = nullptr; }
  JobRef& operator=(JobRef&& other) noexcept {
    if (this != &other) {
      reset();
      m_job = other.m_job;
      other.m_job = nullptr;
    }
    return *this;
  }
  JobRef(const JobRef&) = delete;
  JobRef& operator=(const JobRef&) = delete;
  ~JobRef() { reset(); }
  void reset() {
    if (m_job) ReleaseJob(m_job);
    m_job = nullptr;
  }
  IniJob* get() const { return m_job; }
  IniJob* operator->() const { return m_job; }
  explicit operator bool() const { return m_job != nullptr; }

 private:
  IniJob* m_job = nullptr;
};

struct IniPort {
  DWORD dwSignature;
  IniPort* pNext;
  LPWSTR pszPortName;
  std::atomic<DWORD> dwFlags;
  std::atomic<IniJob*> pJobList;
  HANDLE hPort;
  std::atomic<HANDLE> hWakeEvent;
  std::atomic<HANDLE> hReadDoneEvent;
  HANDLE hPortLockEvent;
  std::atomic<DWORD> dwDeviceStatus;
  std::atomic<DWORD> dwLastReadTick;
  std::atomic<DWORD> dwAvailableMemory;
  std::atomic<DWORD> dwInstalledMemory;
  LONG dwPortRefCount;  // interlocked operations only
  std::atomic<DWORD> dwLastEndDocTick;
  MONITOR2 fn;
  // Set while the memory probe waits for its replies.
  std::atomic<DWORD> dwProbeWaiting;
  // The port monitor's own handle, kept to reopen the port after a reset.
  HANDLE hMonitorPort;
  std::u16string portName;  // the storage pszPortName points at
  // Status threads of the port that have not ended (ClosePort waits for 0),
  // and whether the one there has decided to leave (under the port-list
  // lock): a port has one looping status thread at a time.
  std::atomic<LONG> statusThreads{0};
  bool statusThreadLeaving = false;
  // Set by ClosePort (under the port-list lock) before it waits for the
  // status threads: none is started after that, so the wait covers every
  // thread that can still use the port.
  bool closing = false;
  // The handles of the port's status threads (under the port-list lock):
  // ClosePort waits for each to have returned (the count above drops just
  // before a thread's last steps) before the port, or the module, may go.
  std::vector<HANDLE> statusThreadHandles;
};

// Flag word helpers: bits change with atomic or / and, so threads setting
// different bits never lose each other's.
inline void SetPortFlags(IniPort* p, DWORD bits) { p->dwFlags.fetch_or(bits); }
inline void ClearPortFlags(IniPort* p, DWORD bits) { p->dwFlags.fetch_and(~bits); }
inline bool HasPortFlags(const IniPort* p, DWORD bits) { return (p->dwFlags.load() & bits) != 0; }
// The port's nesting count, read as its writers change it (interlocked): the
// polling and status threads read it while a job's thread raises it.
inline LONG PortRefCount(IniPort* p) { return InterlockedCompareExchange(&p->dwPortRefCount, 0, 0); }

// Wrap-safe tick comparison: true when `tick` lies after `deadline`.
inline bool TickAfter(DWORD tick, DWORD deadline) { return static_cast<int32_t>(tick - deadline) > 0; }
inline bool TickBefore(DWORD tick, DWORD deadline) { return static_cast<int32_t>(tick - deadline) < 0; }

// ---------------------------------------------------------------------------
// Monitor-wide state.

struct MonitorSettings {
  std::atomic<DWORD> delayEnd{1};
  std::atomic<DWORD> ownJob{0};
  std::atomic<DWORD> statusMode{0};
  std::atomic<DWORD> duplex{1};
  std::atomic<DWORD> allowEnhance{1};
  std::atomic<DWORD> monitorLevel{0};
  std::atomic<DWORD> logRead{0};
  std::atomic<DWORD> logWrite{0};
};
extern MonitorSettings g_settings;

extern CRITICAL_SECTION g_csPortList;
extern IniPort* g_pPortList;
extern CRITICAL_SECTION g_csPortIo;
extern std::atomic<DWORD> g_iJobIdBackup;
extern std::atomic<DWORD> g_bJunction;
extern std::atomic<DWORD> g_bAttention;
extern std::atomic<DWORD> g_dwWatchdogDeadline;
extern HINSTANCE g_hInstance;

// The monitor key, "SYSTEM\CurrentControlSet\Control\Print\Monitors\VQ
// Language Monitor" under HKEY_LOCAL_MACHINE, once saved.
inline constexpr const char16_t* kMonitorKeyPath =
    u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\VQ Language Monitor";
bool HasMonitorKeyPath();
void SetMonitorKeyPath(const WCHAR* path);  // null drops it
bool GetMonitorKeyPath(std::u16string* path);  // false when none was saved
BOOL ReadMonitorSetting(const WCHAR* name, BYTE* data, DWORD* cbData);
LONG WriteMonitorSetting(const WCHAR* name, DWORD type, const BYTE* data, DWORD cbData);
// A DWORD monitor setting, or `fallback` when it cannot be read as 4 bytes.
DWORD ReadMonitorDword(const WCHAR* name, DWORD fallback);
bool ReadMonitorDword(const WCHAR* name, DWORD* value);
// A DWORD of the printer data of the given printer, or `fallback`.
DWORD ReadPrinterDword(HANDLE hPrinter, const WCHAR* name, DWORD fallback, bool* read = nullptr);

// The power state shared by every process that loads the module.
struct SharedPowerState {
  DWORD suspended;
  DWORD lastState;
  uint64_t hook;
};
static_assert(sizeof(SharedPowerState) == 16);
SharedPowerState* PowerState();

// ---------------------------------------------------------------------------
// Port table (entry points).

IniPort* FindIniPort(const WCHAR* portName);
IniPort* CreateIniPort(const WCHAR* portName);
void DeleteIniPort(IniPort* port);
// The port record the spooler's handle names, or null: the handle is looked
// up in the port list before anything of it is read.
IniPort* ValidPort(HANDLE handle);

BOOL PJLMonInitialize(const WCHAR* keyPath);
BOOL PJLMon2OpenPortEx(HANDLE hMonitor, HANDLE hMonitorPort, LPWSTR pszPortName, LPWSTR pszPrinterName,
                       PHANDLE pHandle, MONITOR2* pMonitor2);
BOOL PJLMonClosePort(HANDLE hPort);
BOOL PJLMonGetPrinterDataFromPort(HANDLE hPort, DWORD ControlID, LPWSTR pValueName, LPWSTR lpInBuffer,
                                  DWORD cbInBuffer, LPWSTR lpOutBuffer, DWORD cbOutBuffer, LPDWORD lpcbReturned);
DWORD PJLMonSendRecvBidiDataFromPort(HANDLE hPort, DWORD dwAccessBit, LPCWSTR pAction, PBIDI_REQUEST_CONTAINER pReqData,
                                     PBIDI_RESPONSE_CONTAINER* ppResData);
void PJLMonShutdown(HANDLE hMonitor);
const MONITOR2* MonitorTable();

void MonitorProcessAttach(HINSTANCE instance);
void MonitorProcessDetach();

// Logs a fault caught from the port monitor below.
void LogException(DWORD place, DWORD code);

// ---------------------------------------------------------------------------
// Job path.

BOOL PJLMonStartDocPort(HANDLE hPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo);
BOOL PJLMonWritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten);
BOOL PJLMonReadPort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead);
BOOL PJLMonEndDocPort(HANDLE hPort);

BOOL TryStartDocPort(IniPort* port, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo);
BOOL TryEndDocPort(IniPort* port, BOOL always);
BOOL ForceEndDocPort(IniPort* port);
BOOL WriteCommand(IniPort* port, const char* text);
void RemoveJobs(IniPort* port, DWORD JobId);
// The newest job of the port, referenced (the port-list lock is taken only
// for the look-up); empty when none is listed.
JobRef NewestJob(IniPort* port);
// Whether `job` is still listed on the port.
bool IsJobListed(IniPort* port, const IniJob* job);
void MarkJobEjected(IniPort* port, IniJob* job);
BOOL CancelQueuedJob(IniPort* port);
void PJLMonClearSpoolerStatus(IniPort* port);
void ClearStatusAndJobs(IniPort* port);
// The StatusMode job header's USTATUS lines.
std::string StatusModeLines(DWORD statusMode);

// ---------------------------------------------------------------------------
// Status parser.

DWORD ParsePjlReply(IniPort* port, char* text, DWORD* consumed);
void ApplyStatusTokens(IniPort* port, TokenPair* tokenPairs, DWORD nTokenParsed);

// ---------------------------------------------------------------------------
// Readiness probe, port reset, port events.

BOOL ProbePjlReadiness(IniPort* port);
char* FindCommandSet(char* id);
BOOL ResetPort(IniPort* port);
BOOL IsLptPort(const IniPort* port);
BOOL IsUsbPort(const IniPort* port);
BOOL CreatePortEvent(const WCHAR* portName);
HANDLE FindPortEvent(const WCHAR* portName);
BOOL SignalPortEvent(const WCHAR* portName);
BOOL ResetPortEventOf(const WCHAR* portName);
BOOL DeletePortEvent(const WCHAR* portName);
void TraceLastError();
inline constexpr DWORD kDeviceIdCacheBytes = 1025;
// The device id read last (under the port-list lock) and its port.
extern char DeviceIdCache[kDeviceIdCacheBytes];
extern std::atomic<IniPort*> LastProbedPort;

// ---------------------------------------------------------------------------
// Status thread, watchdog, power events.

// False (no thread) also for a port being closed.
BOOL StartStatusThread(IniPort* port, bool portLockHeld = false);
// Closes and drops the handles of the listed threads that have returned.
void LetEndedThreadsGo(std::vector<HANDLE>& threads);
// Reached by a status thread once it leaves its loop (tests hold it there).
inline constexpr char kStatusThreadLeaving[] = "vqpjl-status-thread-leaving";
// Reached by a status thread after its last use of the port.
inline constexpr char kStatusThreadLeft[] = "vqpjl-status-thread-left";
// Reached by ClosePort before it waits for the status threads to return.
inline constexpr char kPortWaitingForStatusThreads[] = "vqpjl-port-waiting-for-status-threads";
// Reached by a new status thread before it first uses its port.
inline constexpr char kStatusThreadStarted[] = "vqpjl-status-thread-started";
// Reached by ClosePort once the port's status threads have ended, before
// the port's session lets it go.
inline constexpr char kPortStatusThreadsEnded[] = "vqpjl-port-status-threads-ended";
DWORD StatusThreadProc(LPVOID param);
BOOL ReadStatusPass(IniPort* port);
LRESULT PowerHookProc(int code, WPARAM wParam, LPARAM lParam);
DWORD CheckPowerState();
void RemovePowerHook();
