// Print jobs: StartDocPrinter, WritePrinter, EndPagePrinter, EndDocPrinter,
// GetJob and SetJob. Each job's bytes go to its own file in the spool folder
// ("C:\Windows\System32\spool\PRINTERS\<id>.SPL"); job ids come from a counter
// file in the same folder, taken under a file lock so that processes sharing
// the state folder never hand out the same id.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>

#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/identity.h"
#include "platform/strings.h"
#include "spooler_internal.h"

#ifndef ERROR_DISK_FULL
#define ERROR_DISK_FULL 112L
#endif

namespace {

using namespace zv::spooler::detail;

// One document and its place in the queue. Leaving the queue sets removed but does not erase the
// record from g_jobs, so ListJobs and FindJob still report it, and Job pointers stay valid while
// g_jobsMu is held.
struct Job {
  DWORD id = 0;
  // Weak, so that a job does not keep a closed handle alive. A failed lock() is also how OpenJobOf
  // notices that the handle is gone.
  std::weak_ptr<PrinterHandle> owner;  // the handle whose document it is
  std::u16string printer;
  // Queue membership is decided by this path, compared without case, so all handles to one printer
  // see the same jobs.
  std::u16string printerPath;  // of the printer key
  std::u16string document;
  std::u16string datatype;
  std::u16string user;
  DWORD status = JOB_STATUS_SPOOLING;
  DWORD priority = DEF_PRIORITY;
  DWORD pages = 0;
  // Counted in 64 bits; JOB_INFO_2W has 32, and FillJob caps the value.
  uint64_t size = 0;
  bool ended = false;
  bool removed = false;  // cancelled or deleted: out of the queue
  bool monitored = false;  // its printer prints through a language monitor
  bool taken = false;      // the port service is sending it and judges its end
  bool sent = false;       // JOB_CONTROL_SENT_TO_PRINTER came
  SYSTEMTIME submitted{};
  // Open while the document is being written. Reset closes it, and afterwards the pointer is null,
  // so writers must check removed first.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file{nullptr, &std::fclose};
};

// Guards both maps and the fields of every Job. The helpers below that use them expect the caller
// to hold it, and it is not recursive, so they must not lock it again.
std::mutex g_jobsMu;
std::map<DWORD, std::unique_ptr<Job>> g_jobs;  // every job of this process, by id
// The address serves as a key and is not dereferenced. It can outlive its handle, which is why
// OpenJobOf compares the owner too.
std::map<const PrinterHandle*, DWORD> g_openDocs;  // handle -> its open job

std::filesystem::path SpoolFolder() { return zv::fs::Root() / "Windows" / "System32" / "spool" / "PRINTERS"; }

// The next job id from the shared counter file; 0 when it cannot be had.
DWORD NextJobId() {
  std::error_code ec;
  // The error code is not looked at, because a folder that could not be made shows up as a failing
  // open below.
  std::filesystem::create_directories(SpoolFolder(), ec);
  std::filesystem::path counter = SpoolFolder() / "NEXTJOB";
  int fd = ::open(counter.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return 0;
  DWORD id = 0;
  // The lock is held from reading the old number until the new one is written. Otherwise two
  // processes could read the same number and give out the same id.
  if (::flock(fd, LOCK_EX) == 0) {
    char text[16] = {};
    ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    // A missing or empty counter reads as 0, so the first id is 1.
    unsigned long last = n > 0 ? std::strtoul(text, nullptr, 10) : 0;
    id = static_cast<DWORD>(last + 1);
    // After 4294967295 the cast gives 0, which callers take as failure, so counting starts again
    // at 1.
    if (id == 0) id = 1;
    int len = std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(id));
    // The old text has to go before a shorter number is written: "1" over "4294967295" would
    // otherwise read back as 1294967295. If the number cannot be stored, no id is given out, since
    // the next caller would get it again.
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text, static_cast<size_t>(len), 0) != len) id = 0;
    ::flock(fd, LOCK_UN);
  }
  ::close(fd);
  return id;
}

// The open job of a printer handle (g_jobsMu held); null without one.
Job* OpenJobOf(const PrinterPtr& p) {
  auto it = g_openDocs.find(p.get());
  if (it == g_openDocs.end()) return nullptr;
  // The lookup cannot miss: StartDocPrinterW adds both entries under one lock, and jobs are not
  // erased from g_jobs.
  Job* job = g_jobs.at(it->second).get();
  if (job->owner.lock() != p) {  // left by a closed handle at the same address
    g_openDocs.erase(it);
    return nullptr;
  }
  return job;
}

// The job of that id when it is in the queue of the handle's printer.
Job* QueuedJob(const PrinterPtr& p, DWORD id) {
  auto it = g_jobs.find(id);
  if (it == g_jobs.end() || it->second->removed) return nullptr;
  Job* job = it->second.get();
  // An id that belongs to another printer gives null, just like an unknown one.
  return zv::EqualsI(job->printerPath, p->path) ? job : nullptr;
}

// Closes the spool file and frees the handle for another StartDocPrinter. The job itself stays in
// g_jobs.
void CloseDoc(Job* job) {
  job->file.reset();
  if (auto owner = job->owner.lock()) g_openDocs.erase(owner.get());
  // Handles closed without EndDocPrinter leave entries keyed by a dead
  // pointer; drop those of this job too.
  for (auto it = g_openDocs.begin(); it != g_openDocs.end();) {
    if (it->second == job->id) it = g_openDocs.erase(it);
    else ++it;
  }
}

// The document stays open on its handle (writes now fail) until
// EndDocPrinter.
void Remove(Job* job) {
  // The file is closed before it is deleted. The g_openDocs entry is left alone, so that
  // WritePrinter can answer ERROR_PRINT_CANCELLED instead of ERROR_SPL_NO_STARTDOC.
  job->file.reset();
  job->removed = true;
  // Every status bit except the pause is dropped before the deleted bit is set.
  job->status = (job->status & JOB_STATUS_PAUSED) | JOB_STATUS_DELETED;
  std::error_code ec;
  std::filesystem::remove(zv::spooler::JobFilePath(job->id), ec);
}

// Counts the jobs with a lower id still queued on the same printer, starting at 1. With ids 3, 5
// and 8 and job 5 removed, job 8 has position 2.
DWORD Position(const Job& job) {
  DWORD pos = 1;
  for (const auto& [id, other] : g_jobs)
    if (id < job.id && !other->removed &&
        (other->printerPath == job.printerPath || zv::EqualsI(other->printerPath, job.printerPath)))
      ++pos;
  return pos;
}

std::u16string PrinterValue(const Job& job, std::u16string_view name, std::u16string_view fallback) {
  KeyId key;
  // The printer can be deleted while its jobs remain, so a missing key gives the fallback just as
  // a missing value does.
  if (zv::store::FindKey(Root::Machine, job.printerPath, &key) != ERROR_SUCCESS) return std::u16string(fallback);
  return ReadString(key, name).value_or(std::u16string(fallback));
}

// A JOB_INFO_1W record at `at` of the buffer.
void PutJob1(InfoBuilder& b, size_t at, const Job& job) {
  JOB_INFO_1W r{};
  r.JobId = job.id;
  r.Status = job.status;
  r.Priority = job.priority;
  r.Position = Position(job);
  r.TotalPages = job.pages;
  // Progress within a document is not tracked: the count is either zero or all pages.
  r.PagesPrinted = (job.status & JOB_STATUS_PRINTED) ? job.pages : 0;
  r.Submitted = job.submitted;
  // The record goes in before its strings, because r carries null pointers that would overwrite
  // the ones String sets.
  b.Put(at, r);
  b.String(at + offsetof(JOB_INFO_1W, pPrinterName), job.printer);
  b.String(at + offsetof(JOB_INFO_1W, pMachineName), u"\\\\localhost");
  b.String(at + offsetof(JOB_INFO_1W, pUserName), job.user);
  b.String(at + offsetof(JOB_INFO_1W, pDocument), job.document);
  b.String(at + offsetof(JOB_INFO_1W, pDatatype), job.datatype);
}

// Any level but 1 is built as level 2, so GetJobW has to refuse the others first.
BOOL FillJob(const Job& job, DWORD level, LPBYTE buf, DWORD cbBuf, LPDWORD pcbNeeded) {
  DWORD pagesPrinted = (job.status & JOB_STATUS_PRINTED) ? job.pages : 0;
  if (level == 1) {
    InfoBuilder b(sizeof(JOB_INFO_1W));
    PutJob1(b, 0, job);
    return b.CopyOut(buf, cbBuf, pcbNeeded);
  }
  InfoBuilder b(sizeof(JOB_INFO_2W));
  JOB_INFO_2W r{};
  r.JobId = job.id;
  r.Status = job.status;
  r.Priority = job.priority;
  r.Position = Position(job);
  r.TotalPages = job.pages;
  // A job of 5 GiB, too big for the 32-bit field, is reported as 0xFFFFFFFF instead of a wrapped
  // size.
  r.Size = job.size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(job.size);
  r.Submitted = job.submitted;
  r.PagesPrinted = pagesPrinted;
  b.Put(0, r);
  b.String(offsetof(JOB_INFO_2W, pPrinterName), job.printer);
  b.String(offsetof(JOB_INFO_2W, pMachineName), u"\\\\localhost");
  b.String(offsetof(JOB_INFO_2W, pUserName), job.user);
  b.String(offsetof(JOB_INFO_2W, pDocument), job.document);
  b.String(offsetof(JOB_INFO_2W, pNotifyName), job.user);
  b.String(offsetof(JOB_INFO_2W, pDatatype), job.datatype);
  b.String(offsetof(JOB_INFO_2W, pPrintProcessor), PrinterValue(job, u"Print Processor", u"winprint"));
  b.String(offsetof(JOB_INFO_2W, pParameters), u"");
  b.String(offsetof(JOB_INFO_2W, pDriverName), PrinterValue(job, u"Printer Driver", u""));
  KeyId key;
  // A job keeps no DEVMODE of its own, so the printer's default is given. The pointer stays null
  // when the printer has none or DevModeBytes finds no usable length.
  if (zv::store::FindKey(Root::Machine, job.printerPath, &key) == ERROR_SUCCESS) {
    if (auto data = ReadBinary(key, kDefaultDevModeValue)) {
      size_t n = DevModeBytes(data->data(), data->size());
      if (n) b.Blob(offsetof(JOB_INFO_2W, pDevMode), data->data(), n);
    }
  }
  return b.CopyOut(buf, cbBuf, pcbNeeded);
}

// Applies a JOB_CONTROL command to a queued job with g_jobsMu held. Command 0 changes nothing,
// which lets SetJobW update fields alone.
BOOL RunCommand(Job* job, DWORD command) {
  switch (command) {
    case 0:
      return TRUE;
    case JOB_CONTROL_PAUSE:
      // The pause is one bit beside the others. Most status changes carry it over, and
      // DispatchableJobs skips a job that has it.
      job->status |= JOB_STATUS_PAUSED;
      return TRUE;
    case JOB_CONTROL_RESUME:
      job->status &= ~JOB_STATUS_PAUSED;
      return TRUE;
    case JOB_CONTROL_RESTART:
      // A document still being written is left as it is, yet the call succeeds. For an ended job
      // the printed bit gives way to the restart bit.
      if (job->ended) job->status = (job->status & JOB_STATUS_PAUSED) | JOB_STATUS_RESTART;
      return TRUE;
    case JOB_CONTROL_CANCEL:
    case JOB_CONTROL_DELETE:
      Remove(job);
      return TRUE;
    case JOB_CONTROL_SENT_TO_PRINTER:
    case JOB_CONTROL_LAST_PAGE_EJECTED:
      if (job->monitored) {
        // The job leaves the queue when the printer has ejected its last
        // page; while the port service sends it, the service decides
        // whether the report refers to a copy the printer had whole.
        if (command == JOB_CONTROL_SENT_TO_PRINTER) {
          // Only noted here and shown as sentToPrinter in the job's record; the job stays in the
          // queue.
          job->sent = true;
        } else if (job->ended && !job->taken) {
          // The status is replaced as a whole, so a pause does not survive printing.
          job->status = JOB_STATUS_PRINTED;
          job->removed = true;
        }
        return TRUE;
      }
      // Without a language monitor the job is marked printed but stays in the queue.
      if (job->ended) job->status = (job->status & JOB_STATUS_PAUSED) | JOB_STATUS_PRINTED;
      return TRUE;
    default:
      return Fail(ERROR_INVALID_PRINTER_COMMAND);
  }
}

// The counterpart of Fail for StartDocPrinterW, whose failure value is job id 0.
DWORD FailNoJob(DWORD error) {
  SetLastError(error);
  return 0;
}

// Makes a full copy, so that ListJobs and FindJob can hand it out after releasing g_jobsMu.
zv::spooler::JobRecord RecordOf(const Job& job) {
  zv::spooler::JobRecord r;
  r.id = job.id;
  r.printer = job.printer;
  r.document = job.document;
  r.status = job.status;
  r.pages = job.pages;
  r.size = job.size;
  r.ended = job.ended;
  r.sentToPrinter = job.sent;
  r.queued = !job.removed;
  return r;
}

}  // namespace

DWORD StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) {
  PrinterPtr p = LookupPrinter(hPrinter);
  if (!p) return FailNoJob(ERROR_INVALID_HANDLE);
  if (Level != 1) return FailNoJob(ERROR_INVALID_LEVEL);
  if (!pDocInfo) return FailNoJob(ERROR_INVALID_PARAMETER);
  const auto* info = reinterpret_cast<const DOC_INFO_1W*>(pDocInfo);
  // Held from the check for an open document to the registration, so two threads sharing a handle
  // cannot both start one.
  std::lock_guard lock(g_jobsMu);
  if (OpenJobOf(p)) return FailNoJob(ERROR_INVALID_PRINTER_STATE);
  // The number is used up even if creating the file fails below, so ids can have gaps.
  DWORD id = NextJobId();
  if (id == 0) return FailNoJob(ERROR_NOT_ENOUGH_MEMORY);
  auto job = std::make_unique<Job>();
  job->id = id;
  job->owner = p;
  job->printer = p->name;
  job->printerPath = p->path;
  job->document = info->pDocName ? std::u16string(info->pDocName) : std::u16string();
  job->datatype = info->pDatatype ? std::u16string(info->pDatatype) : std::u16string(u"RAW");
  job->user = zv::identity::UserName();
  // Settled once at the start; a later change of the printer's monitor does not affect this job.
  job->monitored = !PrinterMonitorName(p->path).empty();
  GetSystemTime(&job->submitted);
  job->file.reset(std::fopen(zv::spooler::JobFilePath(id).c_str(), "wb"));
  // Neither map has been changed yet, so returning here just destroys the new Job.
  if (!job->file) return FailNoJob(ERROR_ACCESS_DENIED);
  g_openDocs[p.get()] = id;
  g_jobs[id] = std::move(job);
  return id;
}

BOOL WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  // Cleared before any check, so a failed call reports zero bytes unless part of the data was
  // written.
  if (pcWritten) *pcWritten = 0;
  PrinterPtr p = LookupPrinter(hPrinter);
  if (!p) return Fail(ERROR_INVALID_HANDLE);
  if (!pcWritten || (!pBuf && cbBuf)) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard lock(g_jobsMu);
  Job* job = OpenJobOf(p);
  if (!job) return Fail(ERROR_SPL_NO_STARTDOC);
  // Has to come before the write, since Remove has closed the file and left the pointer null.
  if (job->removed) return Fail(ERROR_PRINT_CANCELLED);
  if (cbBuf == 0) return TRUE;
  size_t n = std::fwrite(pBuf, 1, cbBuf, job->file.get());
  // Flushing on each call puts the bytes where ReadJobBytes, which opens the file separately, can
  // see them, and lets a full disk show in the call that hit it.
  if (std::fflush(job->file.get()) != 0 || n != cbBuf) {
    job->size += n;
    *pcWritten = static_cast<DWORD>(n);
    return Fail(ERROR_DISK_FULL);
  }
  job->size += n;
  *pcWritten = cbBuf;
  return TRUE;
}

BOOL EndPagePrinter(HANDLE hPrinter) {
  PrinterPtr p = LookupPrinter(hPrinter);
  if (!p) return Fail(ERROR_INVALID_HANDLE);
  std::lock_guard lock(g_jobsMu);
  Job* job = OpenJobOf(p);
  if (!job) return Fail(ERROR_SPL_NO_STARTDOC);
  if (job->removed) return Fail(ERROR_PRINT_CANCELLED);
  // Pages are counted where they end, so a document sent without page calls has 0.
  ++job->pages;
  return TRUE;
}

BOOL EndDocPrinter(HANDLE hPrinter) {
  PrinterPtr p = LookupPrinter(hPrinter);
  if (!p) return Fail(ERROR_INVALID_HANDLE);
  std::lock_guard lock(g_jobsMu);
  Job* job = OpenJobOf(p);
  if (!job) return Fail(ERROR_SPL_NO_STARTDOC);
  // Done before the cancelled case is looked at, because a cancelled document must free its handle
  // too.
  CloseDoc(job);
  if (job->removed) return TRUE;  // a cancelled job just goes away
  // From here on DispatchableJobs can offer the job.
  job->ended = true;
  // Through a monitor the job waits in the queue for the port service.
  job->status = (job->status & JOB_STATUS_PAUSED) | (job->monitored ? 0 : JOB_STATUS_PRINTED);
  return TRUE;
}

BOOL GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded) {
  PrinterPtr p = LookupPrinter(hPrinter);
  if (!p) return Fail(ERROR_INVALID_HANDLE);
  if (Level != 1 && Level != 2) return Fail(ERROR_INVALID_LEVEL);
  if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
  *pcbNeeded = 0;
  std::lock_guard lock(g_jobsMu);
  Job* job = QueuedJob(p, JobId);
  if (!job) return Fail(ERROR_INVALID_PARAMETER);
  return FillJob(*job, Level, pJob, cbBuf, pcbNeeded);
}

BOOL SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command) {
  PrinterPtr p = LookupPrinter(hPrinter);
  if (!p) return Fail(ERROR_INVALID_HANDLE);
  // Level 0 carries no record, so pJob is ignored and just the command counts.
  if (Level > 2) return Fail(ERROR_INVALID_LEVEL);
  if (Level != 0 && !pJob) return Fail(ERROR_INVALID_PARAMETER);
  // A unique_lock, because it is released before the notification at the end.
  std::unique_lock lock(g_jobsMu);
  Job* job = QueuedJob(p, JobId);
  if (!job) return Fail(ERROR_INVALID_PARAMETER);
  // Tested before the record is applied, so that an out-of-range command leaves priority and
  // document name unchanged.
  if (Command > JOB_CONTROL_LAST_PAGE_EJECTED) return Fail(ERROR_INVALID_PRINTER_COMMAND);
  if (Level != 0) {
    LPWSTR document;
    DWORD priority;
    if (Level == 1) {
      const auto* r = reinterpret_cast<const JOB_INFO_1W*>(pJob);
      document = r->pDocument;
      priority = r->Priority;
    } else {
      const auto* r = reinterpret_cast<const JOB_INFO_2W*>(pJob);
      document = r->pDocument;
      priority = r->Priority;
    }
    // The priority is checked even when the caller wants to change just the name, so the record
    // needs a valid one, for instance as read by GetJobW.
    if (priority < MIN_PRIORITY || priority > MAX_PRIORITY) return Fail(ERROR_INVALID_PARAMETER);
    job->priority = priority;
    // A null name keeps the old one. The other fields of the record are ignored.
    if (document) job->document = document;
  }
  if (!RunCommand(job, Command)) return FALSE;
  // Released first because g_jobsMu is not recursive: a receiver that called MarkJob or another
  // job function on this thread would deadlock.
  lock.unlock();
  if (Command != 0) NotifyJobCommand(JobId, Command);
  return TRUE;
}

BOOL EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf,
               LPDWORD pcbNeeded, LPDWORD pcReturned) {
  PrinterPtr p = LookupPrinter(hPrinter);
  if (!p) return Fail(ERROR_INVALID_HANDLE);
  if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
  if (!pcbNeeded || !pcReturned) return Fail(ERROR_INVALID_PARAMETER);
  *pcbNeeded = 0;
  *pcReturned = 0;
  std::lock_guard lock(g_jobsMu);
  std::vector<const Job*> queued;
  // The map is ordered by id, so a job's index in this list is its Position minus 1.
  for (const auto& [id, job] : g_jobs)
    if (!job->removed && zv::EqualsI(job->printerPath, p->path)) queued.push_back(job.get());
  std::vector<const Job*> chosen;
  // FirstJob counts from 0. With five jobs queued, FirstJob 3 and NoJobs 10 give the last two; a
  // start past the end gives none.
  for (size_t i = FirstJob; i < queued.size() && chosen.size() < NoJobs; ++i) chosen.push_back(queued[i]);
  // All records first, their strings after them.
  InfoBuilder b(sizeof(JOB_INFO_1W) * chosen.size());
  for (size_t i = 0; i < chosen.size(); ++i) PutJob1(b, i * sizeof(JOB_INFO_1W), *chosen[i]);
  // On failure *pcReturned keeps the 0 set above.
  if (!b.CopyOut(pJob, cbBuf, pcbNeeded)) return FALSE;
  *pcReturned = static_cast<DWORD>(chosen.size());
  return TRUE;
}

namespace zv::spooler::detail {

// Lists, in id order, the finished jobs that nobody is sending and that are not paused. It returns
// ids, not pointers, because a job can be cancelled once the lock is released.
std::vector<DWORD> DispatchableJobs(std::u16string_view printerPath) {
  std::lock_guard lock(g_jobsMu);
  std::vector<DWORD> out;
  for (const auto& [id, job] : g_jobs)
    if (job->ended && !job->removed && !job->taken && !(job->status & JOB_STATUS_PAUSED) &&
        zv::EqualsI(job->printerPath, printerPath))
      out.push_back(id);
  return out;
}

// False means that the job has left the queue since its id was obtained.
bool MarkJob(DWORD id, DWORD setStatus, DWORD clearStatus) {
  std::lock_guard lock(g_jobsMu);
  auto it = g_jobs.find(id);
  if (it == g_jobs.end() || it->second->removed) return false;
  // Bits are cleared before others are set, so a bit in both masks ends up set.
  it->second->status = (it->second->status & ~clearStatus) | setStatus;
  return true;
}

// Also works on a removed job. While taken is set, DispatchableJobs leaves the job out and a
// last-page report does not retire it.
void SetJobTaken(DWORD id, bool taken) {
  std::lock_guard lock(g_jobsMu);
  if (auto it = g_jobs.find(id); it != g_jobs.end()) it->second->taken = taken;
}

// Takes a job out of the queue as printed; false when it had already left, for example by being
// cancelled. Unlike Remove, it leaves the spool file in place.
bool RetirePrinted(DWORD id) {
  std::lock_guard lock(g_jobsMu);
  auto it = g_jobs.find(id);
  if (it == g_jobs.end() || it->second->removed) return false;
  it->second->status = JOB_STATUS_PRINTED;
  it->second->removed = true;
  it->second->taken = false;
  return true;
}

}  // namespace zv::spooler::detail

namespace zv::spooler {

std::filesystem::path JobFilePath(DWORD jobId) {
  char name[32];
  // Five digits are a minimum, not a limit: job 7 is "00007.SPL" and job 123456 is "123456.SPL".
  std::snprintf(name, sizeof name, "%05u.SPL", static_cast<unsigned>(jobId));
  return SpoolFolder() / name;
}

// Reads the file without g_jobsMu. A file that cannot be opened and an empty one both give an
// empty vector.
std::vector<BYTE> ReadJobBytes(DWORD jobId) {
  std::ifstream in(JobFilePath(jobId), std::ios::binary);
  if (!in) return {};
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Selects by printer name and includes jobs that have left the queue, marked by queued being
// false; EnumJobsW leaves those out.
std::vector<JobRecord> ListJobs(std::u16string_view printerName) {
  std::lock_guard lock(g_jobsMu);
  std::vector<JobRecord> out;
  for (const auto& [id, job] : g_jobs)
    if (zv::EqualsI(job->printer, printerName)) out.push_back(RecordOf(*job));
  return out;
}

// out may be null when just the job's existence matters.
bool FindJob(DWORD jobId, JobRecord* out) {
  std::lock_guard lock(g_jobsMu);
  auto it = g_jobs.find(jobId);
  if (it == g_jobs.end()) return false;
  if (out) *out = RecordOf(*it->second);
  return true;
}

}  // namespace zv::spooler
