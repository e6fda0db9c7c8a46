// The port service: sends the ended jobs of monitored printers through their
// language monitor and the raw TCP port monitor, one thread per port.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/loader.h"
#include "platform/printmonitor.h"
#include "platform/strings.h"
#include "platform/threads.h"
#include "spooler/spooler_internal.h"

namespace {

using namespace zv::spooler::detail;
using zv::printmonitor::JobState;
using zv::printmonitor::PortEvent;

constexpr DWORD kChunk = 64 * 1024;
constexpr DWORD kIdlePoll = 50;  // platform ms between looks at the queue
constexpr DWORD kVerdictPoll = 20;  // platform ms between looks at the line

struct Monitor {
  std::u16string name;
  HMODULE module = nullptr;
  LPMONITOR2 table = nullptr;
  HANDLE handle = nullptr;  // from InitializePrintMonitor2
};

struct ServicePort {
  std::u16string name;
  std::vector<std::pair<std::u16string, std::u16string>> printers;  // name, key path
  Monitor* monitor = nullptr;
  HANDLE hPort = nullptr;
  HANDLE thread = nullptr;
  HANDLE reported = nullptr;  // auto-reset: a report for `judged` came
  DWORD held = 0;             // a job left unjudged when the service stopped

  // The printer's verdict on the last copy sent, filled by the monitor's
  // reports (guarded by mu).
  std::mutex mu;
  DWORD judged = 0;            // the job whose copy waits for it
  bool counting = false;       // reports count from the copy's EndDocPort on
  bool sent = false;           // the copy was reported sent to the printer
  bool ejected = false;        // JOB_CONTROL_LAST_PAGE_EJECTED came
  bool silent = false;         // a job got no report within confirmWait
  // Jobs whose copies went whole and got no report within confirmWait: they
  // stay taken, sent to the printer, until the monitor ejects them (its end
  // of job, its time-outs, or the next job's StartDocPort).
  std::vector<DWORD> left;
};

// Left: the copy went whole but no report came; the next job may go.
enum class Verdict { Printed, Resend, Stopped, Left };

thread_local ServicePort* t_portThread = nullptr;  // the port this thread sends to

struct Service {
  zv::printmonitor::ServiceOptions options;
  HANDLE stop = nullptr;
  std::vector<std::unique_ptr<Monitor>> monitors;
  std::vector<std::unique_ptr<ServicePort>> ports;
};

std::mutex g_startStop;  // one start or stop at a time
std::mutex g_mutex;
std::shared_ptr<Service> g_service;  // the observers hold a copy while they report

std::shared_ptr<Service> Current() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_service;
}

void Report(const Service& s, const std::u16string& port, DWORD job, JobState state) {
  if (!s.options.listener) return;
  PortEvent e;
  e.port = port;
  e.jobId = job;
  e.state = state;
  s.options.listener(e);
}

// Waits on the stop event; true when the service is stopping.
bool Pause(const Service& s, DWORD ms) { return WaitForSingleObject(s.stop, ms) == WAIT_OBJECT_0; }

std::u16string ModuleName(std::u16string_view monitor) {
  HKEY key;
  std::u16string path = std::u16string(zv::printmonitor::kMonitorsKey) + u"\\" + std::u16string(monitor);
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  WCHAR buffer[MAX_PATH + 1] = {};
  DWORD size = MAX_PATH * sizeof(WCHAR);
  DWORD type = 0;
  LONG rc = RegQueryValueExW(key, u"Driver", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return {};
  std::u16string name = zv::U16(buffer);
  // A bare file name lives in the system folder, as the spooler expects.
  if (!name.empty() && name.find(u'\\') == std::u16string::npos) name = u"C:\\Windows\\System32\\" + name;
  return name;
}

Monitor* LoadMonitor(Service& s, const std::u16string& name) {
  for (auto& m : s.monitors)
    if (zv::EqualsI(m->name, name)) return m->table ? m.get() : nullptr;
  auto m = std::make_unique<Monitor>();
  m->name = name;
  std::u16string file = ModuleName(name);
  m->module = file.empty() ? nullptr : LoadLibraryW(file.c_str());
  auto init = m->module ? reinterpret_cast<PFN_INITIALIZEPRINTMONITOR2>(
                              GetProcAddress(m->module, "InitializePrintMonitor2"))
                        : nullptr;
  if (init) {
    MONITORINIT mi{};
    mi.cbSize = sizeof mi;
    mi.bLocal = TRUE;
    m->table = init(&mi, &m->handle);
    if (m->table && m->table->cbSize < sizeof(MONITOR2)) m->table = nullptr;
  }
  Monitor* result = m->table ? m.get() : nullptr;
  s.monitors.push_back(std::move(m));
  return result;
}

// Sets whose copy the reports refer to, and whether they count yet.
void Judge(ServicePort& p, DWORD id, bool counting) {
  std::lock_guard<std::mutex> lock(p.mu);
  p.judged = id;
  p.counting = counting;
  if (!counting) p.ejected = p.sent = false;
}

// Waits for the printer's verdict on a copy that went whole into the line.
// A loss of the line since the copy's first byte (losses counted before it)
// makes it be sent again. The monitor's ejection (from its status thread,
// or inside EndDocPort when it expects no report) makes it printed once the
// printer has acknowledged every byte and the line then stayed up for
// drainTime: the monitor also ejects jobs the printer never reported (its
// watchdog, its time-outs), and a printer that holds back what it has not
// read and then resets the line has lost the copy. No ejection within
// confirmWait (or a port whose printer does not report): once the copy has
// drained so it is left to the monitor, and the job is printed only when the
// monitor ejects it; the next job waits for the drain, as the monitor ejects
// the last job unreported at the next one's StartDocPort.
Verdict AwaitVerdict(Service& s, ServicePort& p, uint64_t losses) {
  const DWORD start = GetTickCount();
  bool settled = false;  // nothing was left unacknowledged since `settledAt`
  DWORD settledAt = 0;
  for (;;) {
    size_t unsent = 0;
    LookAtLine(p.name, &unsent);  // counts a line the printer closed or reset
    if (LineLosses(p.name) > losses) return Verdict::Resend;
    const DWORD now = GetTickCount();
    if (unsent != 0) {
      settled = false;
    } else if (!settled) {
      settled = true;
      settledAt = now;
    }
    const bool drained = settled && now - settledAt >= s.options.drainTime;
    bool ejected, silent;
    {
      std::lock_guard<std::mutex> lock(p.mu);
      ejected = p.ejected;
      silent = p.silent;
    }
    if (drained && ejected) return Verdict::Printed;
    if (drained && silent) return Verdict::Left;
    if (!ejected && !silent && now - start >= s.options.confirmWait) {
      // The printer does not report the ends of jobs: from now on its jobs
      // wait for the monitor without holding up the next.
      std::lock_guard<std::mutex> lock(p.mu);
      p.silent = true;
      continue;
    }
    HANDLE waits[2] = {s.stop, p.reported};
    if (WaitForMultipleObjects(2, waits, FALSE, kVerdictPoll) == WAIT_OBJECT_0) return Verdict::Stopped;
  }
}

// Sends one job until the printer had a whole copy of it, or the service stops.
void SendJob(Service& s, ServicePort& p, DWORD id, const std::u16string& printer) {
  LPMONITOR2 lm = p.monitor->table;
  zv::spooler::JobRecord record;
  if (!zv::spooler::FindJob(id, &record)) return;
  SetJobTaken(id, true);
  MarkJob(id, JOB_STATUS_PRINTING, 0);
  Report(s, p.name, id, JobState::Printing);
  // A job file that lost bytes is never sent as if it were the job.
  std::string problem;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(nullptr, &std::fclose);
  if (zv::spooler::CheckJobFile(id, &problem)) {
    file.reset(std::fopen(zv::spooler::JobFilePath(id).c_str(), "rb"));
    if (!file) problem = "the spool file \"" + zv::spooler::JobFilePath(id).string() + "\" cannot be read";
  }
  if (!file) {
    FailTakenJob(id, ERROR_INVALID_DATA, "job " + std::to_string(id) + " failed: " + problem);
    Report(s, p.name, id, JobState::Error);
    return;
  }
  std::vector<BYTE> chunk(kChunk);
  std::u16string document = record.document;
  DOC_INFO_1W doc{document.data(), nullptr, const_cast<LPWSTR>(u"RAW")};
  auto requeue = [&] {  // the job stays queued for the next start
    Judge(p, 0, false);
    SetJobTaken(id, false);
    MarkJob(id, 0, JOB_STATUS_PRINTING | JOB_STATUS_ERROR);
  };
  for (;;) {  // one copy of the job per turn
    // Reports until this copy's EndDocPort refer to an earlier one (the
    // monitor retires a cut copy when the next starts).
    Judge(p, id, false);
    const uint64_t losses = LineLosses(p.name);  // a loss from here on cuts this copy
    while (!lm->pfnStartDocPort(p.hPort, const_cast<LPWSTR>(printer.c_str()), id, 1, reinterpret_cast<LPBYTE>(&doc))) {
      if (Pause(s, s.options.retryPause)) return requeue();
    }
    bool broke = false, stopped = false;
    std::fseek(file.get(), 0, SEEK_SET);
    size_t have = 0, at = 0;  // bytes in `chunk`, and of them sent
    for (;;) {
      if (WaitForSingleObject(s.stop, 0) == WAIT_OBJECT_0) {
        stopped = true;
        break;
      }
      if (at == have) {
        have = std::fread(chunk.data(), 1, chunk.size(), file.get());
        at = 0;
        if (have == 0 && std::ferror(file.get())) {
          lm->pfnEndDocPort(p.hPort);
          Judge(p, 0, false);
          FailTakenJob(id, ERROR_INVALID_DATA,
                       "job " + std::to_string(id) + " failed: its spool file cannot be read whole");
          Report(s, p.name, id, JobState::Error);
          return;
        }
        if (have == 0) break;  // all of it went
      }
      DWORD n = 0;
      SetLastError(ERROR_SUCCESS);
      BOOL ok = lm->pfnWritePort(p.hPort, chunk.data() + at, static_cast<DWORD>(have - at), &n);
      if (ok && n > 0) {
        at += n;
        MarkJob(id, 0, JOB_STATUS_ERROR);
        continue;
      }
      DWORD error = ok ? static_cast<DWORD>(ERROR_TIMEOUT) : GetLastError();
      if (error == ERROR_TIMEOUT) {
        // The printer takes nothing for now: the job shows an error and waits.
        MarkJob(id, JOB_STATUS_ERROR, 0);
        Report(s, p.name, id, JobState::Error);
        if (Pause(s, s.options.retryPause)) {
          stopped = true;
          break;
        }
        continue;
      }
      broke = true;
      break;
    }
    if (stopped) {
      lm->pfnEndDocPort(p.hPort);
      return requeue();
    }
    if (!broke) {
      Judge(p, id, true);
      lm->pfnEndDocPort(p.hPort);
      bool sent;
      {
        std::lock_guard<std::mutex> lock(p.mu);
        sent = p.sent;
      }
      // Every byte of the copy left: sent to the printer, unless the monitor
      // said so already.
      if (!sent) Report(s, p.name, id, JobState::SentToPrinter);
      Verdict v = AwaitVerdict(s, p, losses);
      if (v == Verdict::Printed) {
        Judge(p, 0, false);
        if (RetirePrinted(id)) Report(s, p.name, id, JobState::Printed);
        return;
      }
      if (v == Verdict::Left) {
        {
          std::lock_guard<std::mutex> lock(p.mu);
          p.left.push_back(id);
        }
        Judge(p, 0, false);
        return;
      }
      if (v == Verdict::Stopped) {
        // Unjudged: it stays taken until the monitors have shut down (their
        // last reports would not tell), then queued for the next start.
        Judge(p, 0, false);
        p.held = id;
        return;
      }
    } else {
      lm->pfnEndDocPort(p.hPort);
    }
    // The printer did not get this copy whole: end it (done) and send the
    // job again from its start.
    Report(s, p.name, id, JobState::Restarted);
    if (Pause(s, s.options.retryPause)) return requeue();
  }
}

DWORD PortThread(LPVOID param) {
  auto* p = static_cast<ServicePort*>(param);
  t_portThread = p;
  std::shared_ptr<Service> keep = Current();
  Service& s = *keep;
  for (;;) {
    if (WaitForSingleObject(s.stop, 0) == WAIT_OBJECT_0) return 0;
    DWORD next = 0;
    std::u16string printer;
    for (const auto& [name, path] : p->printers) {
      std::vector<DWORD> jobs = DispatchableJobs(path);
      if (!jobs.empty() && (next == 0 || jobs.front() < next)) {
        next = jobs.front();
        printer = name;
      }
    }
    if (next == 0) {
      if (Pause(s, kIdlePoll)) return 0;
      continue;
    }
    if (!DriverLetsJobPrint(next, printer)) continue;
    SendJob(s, *p, next, printer);
  }
}

void OnJobCommand(DWORD id, DWORD command) {
  std::shared_ptr<Service> s = Current();
  if (!s) return;
  zv::spooler::JobRecord r;
  if (!zv::spooler::FindJob(id, &r)) return;
  ServicePort* port = nullptr;
  for (const auto& p : s->ports)
    for (const auto& [name, path] : p->printers)
      if (zv::EqualsI(name, r.printer)) port = p.get();
  if (!port) return;
  if (command == JOB_CONTROL_SENT_TO_PRINTER) {
    {
      std::lock_guard<std::mutex> lock(port->mu);
      if (port->judged == id) port->sent = true;
    }
    Report(*s, port->name, id, JobState::SentToPrinter);
  }
  if (command != JOB_CONTROL_LAST_PAGE_EJECTED) return;
  if (!r.queued && (r.status & JOB_STATUS_PRINTED)) {
    Report(*s, port->name, id, JobState::Printed);  // a job the service did not hold
    return;
  }
  {
    std::lock_guard<std::mutex> lock(port->mu);
    // A report from the monitor's status thread: the printer does report.
    if (t_portThread != port) port->silent = false;
    auto left = std::find(port->left.begin(), port->left.end(), id);
    if (left == port->left.end()) {
      if (port->judged != id || !port->counting || port->ejected) return;
      port->ejected = true;
      SetEvent(port->reported);
      return;
    }
    port->left.erase(left);
  }
  // A job left to the monitor, which has now ejected it.
  if (RetirePrinted(id)) Report(*s, port->name, id, JobState::Printed);
}

void OnPortStatus(const std::u16string& port, DWORD status, DWORD severity) {
  std::shared_ptr<Service> s = Current();
  if (!s || !s->options.listener) return;
  PortEvent e;
  e.port = port;
  e.portStatus = status;
  e.severity = severity;
  s->options.listener(e);
}

}  // namespace

namespace zv::printmonitor {

bool StartPortService(const ServiceOptions& options) {
  // The monitors are called without g_mutex held: they may ask the spooler
  // for printer data, which looks for loaded monitors.
  std::lock_guard<std::mutex> serial(g_startStop);
  if (Current()) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return false;
  }
  auto s = std::make_shared<Service>();
  s->options = options;
  s->stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  for (const std::u16string& printer : zv::spooler::ListPrinters()) {
    std::u16string path = PrinterPath(printer);
    std::u16string monitorName = PrinterMonitorName(path);
    std::u16string port = PrinterPort(path);
    if (monitorName.empty() || port.empty()) continue;
    Monitor* m = LoadMonitor(*s, monitorName);
    if (!m || !m->table->pfnOpenPortEx) continue;
    ServicePort* sp = nullptr;
    for (auto& p : s->ports)
      if (zv::EqualsI(p->name, port)) sp = p.get();
    if (!sp) {
      auto fresh = std::make_unique<ServicePort>();
      fresh->name = port;
      fresh->monitor = m;
      LPMONITOR2 below = TcpPortMonitor();
      if (!m->table->pfnOpenPortEx(m->handle, reinterpret_cast<HANDLE>(below), fresh->name.data(),
                                   const_cast<LPWSTR>(printer.c_str()), &fresh->hPort, below))
        continue;
      sp = fresh.get();
      s->ports.push_back(std::move(fresh));
    }
    sp->printers.emplace_back(printer, path);
  }
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_service = s;
  }
  // Threads start with the service published: they take their reference from it.
  SetJobObserver(OnJobCommand);
  SetPortObserver(OnPortStatus);
  for (auto& p : s->ports) {
    p->reported = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    p->thread = CreateThread(nullptr, 0, PortThread, p.get(), 0, nullptr);
  }
  return true;
}

void StopPortService() {
  std::lock_guard<std::mutex> serial(g_startStop);
  std::shared_ptr<Service> s = Current();
  if (!s) return;
  // The threads end first; the port list stays readable (FindLanguageMonitor)
  // until the monitors have closed their ports.
  SetEvent(s->stop);
  for (auto& p : s->ports) {
    if (p->thread) {
      WaitForSingleObject(p->thread, INFINITE);
      CloseHandle(p->thread);
      p->thread = nullptr;
    }
  }
  for (auto& p : s->ports)
    if (p->hPort) p->monitor->table->pfnClosePort(p->hPort);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_service.reset();
  }
  SetJobObserver(nullptr);
  SetPortObserver(nullptr);
  for (auto& m : s->monitors)
    if (m->table && m->table->pfnShutdown) m->table->pfnShutdown(m->handle);
  for (auto& m : s->monitors) {
    if (m->module) FreeLibrary(m->module);
    m->table = nullptr;
  }
  for (auto& p : s->ports) {
    // Jobs without a verdict stay queued for the next start.
    std::vector<DWORD> unjudged;
    {
      std::lock_guard<std::mutex> lock(p->mu);
      unjudged.swap(p->left);
    }
    if (p->held) unjudged.push_back(p->held);
    for (DWORD id : unjudged) {
      SetJobTaken(id, false);
      MarkJob(id, 0, JOB_STATUS_PRINTING | JOB_STATUS_ERROR);
    }
    if (p->reported) CloseHandle(p->reported);
    p->reported = nullptr;
  }
  CloseHandle(s->stop);
  s->stop = nullptr;
}

bool PortServiceRunning() { return Current() != nullptr; }

bool FindLanguageMonitor(std::u16string_view portName, LoadedMonitor* out) {
  std::shared_ptr<Service> s = Current();
  if (!s) return false;
  for (const auto& p : s->ports) {
    if (zv::EqualsI(p->name, portName)) {
      if (out) {
        out->table = p->monitor->table;
        out->hPort = p->hPort;
      }
      return true;
    }
  }
  return false;
}

}  // namespace zv::printmonitor
