// Print jobs: StartDocPrinter, StartPagePrinter, WritePrinter, EndPagePrinter, EndDocPrinter,
// GetJob and SetJob. Each job's bytes go to its own file in the spool folder
// ("C:\Windows\System32\spool\PRINTERS\<id>.SPL"), with a shadow file
// "<id>.SHD" beside it that tells whether the job is whole; job ids come from
// the counter file NEXTJOB in the same folder, taken under a lock of the
// folder so that processes sharing the state folder never hand out the same
// id.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <system_error>

#include "fs_internal.h"
#include "proc_stat.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/fs.h"
#include "platform/identity.h"
#include "platform/strings.h"
#include "platform/testpoint.h"
#include "spooler_internal.h"

#ifndef ERROR_DISK_FULL
#define ERROR_DISK_FULL 112L
#endif
#ifndef ERROR_FILE_TOO_LARGE
#define ERROR_FILE_TOO_LARGE 223L
#endif

namespace {

using namespace zv::spooler::detail;

struct Job {
  DWORD id = 0;
  std::weak_ptr<PrinterHandle> owner;  // the handle whose document it is
  std::u16string printer;
  std::u16string printerPath;  // of the printer key
  std::u16string document;
  std::u16string datatype;
  std::u16string user;
  std::vector<BYTE> devMode;  // the job's own; empty when it has none
  DWORD status = JOB_STATUS_SPOOLING;
  DWORD priority = DEF_PRIORITY;
  DWORD pages = 0;      // counted by EndPagePrinter
  DWORD drawnPages = 0;  // the pages the graphics engine sent the driver (CountDocumentPages)
  uint64_t size = 0;
  bool ended = false;
  bool removed = false;  // cancelled or deleted: out of the queue
  bool monitored = false;  // its printer prints through a language monitor
  bool taken = false;      // the port service is sending it and judges its end
  bool sent = false;       // JOB_CONTROL_SENT_TO_PRINTER came
  bool released = false;   // its port took it: its files are gone or kept as printed
  SYSTEMTIME submitted{};
  int fd = -1;             // the job file while the document is open
  DWORD error = 0;         // the system code that failed the job
  std::string problem;     // why, in words
  std::string notice;      // what was mended to make it
};

// The job's pages: those its printing side counted with EndPagePrinter (a
// driver that replays its pages counts them itself), else those the
// graphics engine sent the driver.
DWORD TotalPagesOf(const Job& job) { return job.pages ? job.pages : job.drawnPages; }

std::mutex g_jobsMu;
std::map<DWORD, std::unique_ptr<Job>> g_jobs;  // every job of this process, by id
std::map<const PrinterHandle*, DWORD> g_openDocs;  // handle -> its open job
std::string g_startProblem;  // why the last StartDocPrinterW found no job

std::filesystem::path SpoolFolder() { return zv::fs::Root() / "Windows" / "System32" / "spool" / "PRINTERS"; }

std::filesystem::path JobFile(DWORD id, const char* suffix) {
  char name[32];
  std::snprintf(name, sizeof name, "%05u.%s", static_cast<unsigned>(id), suffix);
  return SpoolFolder() / name;
}
std::filesystem::path ShadowFile(DWORD id) { return JobFile(id, "SHD"); }

std::string Quoted(const std::filesystem::path& p) { return "\"" + p.string() + "\""; }
std::string SystemText(int e) { return std::error_code(e, std::generic_category()).message(); }
DWORD CodeOf(int e) { return e == EFBIG ? static_cast<DWORD>(ERROR_FILE_TOO_LARGE) : zv::fs::ErrnoToWin32(e); }

using zv::fs::SyncFolder;
using zv::fs::WriteAll;

// Replaces a file whole: the text goes to "<file>.tmp", is synced and renamed
// over the file. 0, or the errno of the step that failed. A test point, when
// named, is reached between the write and the rename.
int ReplaceFile(const std::filesystem::path& file, const std::string& text, const char* point = nullptr) {
  const std::filesystem::path tmp = file.string() + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  int e = WriteAll(fd, text.data(), text.size(), nullptr);
  if (e == 0) e = zv::fs::SyncFileData(fd);
  if (::close(fd) != 0 && e == 0) e = errno;
  if (e == 0 && point) zv::testpoint::Reach(point);
  if (e == 0 && ::rename(tmp.c_str(), file.c_str()) != 0) e = errno;
  if (e != 0) {
    ::unlink(tmp.c_str());
    return e;
  }
  return SyncFolder(file.parent_path());
}

void RemoveJobFiles(DWORD id, bool spoolFileToo) {
  if (spoolFileToo) ::unlink(zv::spooler::JobFilePath(id).c_str());
  ::unlink((ShadowFile(id).string() + ".tmp").c_str());
  ::unlink(ShadowFile(id).c_str());
}

// Makes the spool folder, owner-only (one made earlier with wider rights is
// narrowed); 0 or the errno.
int MakeSpoolFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder.parent_path(), ec);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  if ((st.st_mode & 077) != 0 && st.st_uid == ::geteuid()) ::chmod(folder.c_str(), 0700);
  return 0;
}

// When a process began (clock ticks since boot, from /proc); 0 when there is
// no such process. With the process id it names a process for good.
unsigned long long StartTimeOf(pid_t pid) {
  return zv::procstat::Field(zv::procstat::Fields("/proc/" + std::to_string(pid) + "/stat"), 22);
}

// (g_jobsMu held.) Read again in a child made by fork.
unsigned long long OwnStartTime() {
  static pid_t pid = 0;
  static unsigned long long start = 0;
  if (pid != ::getpid()) {
    pid = ::getpid();
    start = StartTimeOf(pid);
  }
  return start;
}

std::string ShadowText(const char* state, uint64_t size) {
  std::string text = std::string("state=") + state + "\npid=" + std::to_string(::getpid()) +
                     "\nstart=" + std::to_string(OwnStartTime()) + "\n";
  if (std::strcmp(state, "spooled") == 0) text += "size=" + std::to_string(size) + "\n";
  return text;
}

struct Shadow {
  std::string state;  // "spooling", "spooled"; empty when unreadable
  long pid = 0;
  unsigned long long start = 0;
};

Shadow ReadShadow(const std::filesystem::path& file) {
  Shadow s;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("state=", 0) == 0) s.state = line.substr(6);
    else if (line.rfind("pid=", 0) == 0) s.pid = std::strtol(line.c_str() + 4, nullptr, 10);
    else if (line.rfind("start=", 0) == 0) s.start = std::strtoull(line.c_str() + 6, nullptr, 10);
  }
  return s;
}

bool OwnerRuns(const Shadow& s) {
  return s.pid > 0 && s.start != 0 && s.pid <= 0x7FFFFFFF && StartTimeOf(static_cast<pid_t>(s.pid)) == s.start;
}

// The id of a job's file name ("00012.SPL", "00012.SHD", "00012.SHD.tmp"); 0
// for any other name.
DWORD IdOfName(const std::string& name) {
  size_t digits = 0;
  while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
  if (digits == 0 || digits > 10) return 0;
  const std::string rest = name.substr(digits);
  if (rest != ".SPL" && rest != ".SHD" && rest != ".SHD.tmp") return 0;
  unsigned long long id = std::strtoull(name.substr(0, digits).c_str(), nullptr, 10);
  return id > 0 && id < 0xFFFFFFFFull ? static_cast<DWORD>(id) : 0;
}

DWORD HighestJobId(const std::filesystem::path& folder) {
  DWORD highest = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    highest = std::max(highest, IdOfName(entry.path().filename().string()));
  return highest;
}

std::filesystem::path g_recoveredFolder;  // the spool folder the jobs left behind were looked for in
zv::spooler::SpoolRecovery g_recovery;

// Removes the jobs of processes that ended (lock of the folder held): a job
// whose shadow file says it was still spooling is unfinished, one that was
// spooled whole never reached its port (the queue lives in the process).
void RecoverJobsLeftBehind(const std::filesystem::path& folder) {
  g_recovery = {};
  std::error_code ec;
  std::vector<DWORD> ids, loneRecords;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name == "NEXTJOB.tmp") ::unlink(entry.path().c_str());  // a counter cut short; NEXTJOB stands
    const DWORD id = IdOfName(name);
    if (id && name.size() > 4 && name.compare(name.size() - 4, 4, ".SHD") == 0) ids.push_back(id);
    if (id && name.size() > 8 && name.compare(name.size() - 8, 8, ".SHD.tmp") == 0) loneRecords.push_back(id);
  }
  for (DWORD id : ids) {
    const Shadow s = ReadShadow(ShadowFile(id));
    if (OwnerRuns(s)) continue;
    RemoveJobFiles(id, true);
    (s.state == "spooled" ? g_recovery.untaken : g_recovery.unfinished)++;
  }
  // A job record written but not yet in place: its process ended while the
  // job was being made (the lock of the folder keeps out every other
  // process that makes one), so no job file goes with it.
  for (DWORD id : loneRecords) {
    struct stat st;
    const std::filesystem::path tmp = ShadowFile(id).string() + ".tmp";
    if (::lstat(ShadowFile(id).c_str(), &st) == 0 || OwnerRuns(ReadShadow(tmp))) continue;
    if (::unlink(tmp.c_str()) == 0) g_recovery.unfinished++;
  }
  if (g_recovery.unfinished || g_recovery.untaken) {
    const std::string note = "spooler: removed " + std::to_string(g_recovery.unfinished) + " unfinished and " +
                             std::to_string(g_recovery.untaken) + " untaken jobs left by processes that ended\n";
    OutputDebugStringA(note.c_str());
  }
}

// The counter file's last id. False when it is damaged (*shown gets what it
// holds, printable); a missing file gives true and 0.
bool ReadCounter(const std::filesystem::path& file, unsigned long long* last, std::string* shown) {
  *last = 0;
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  char text[32] = {};
  ssize_t n = ::read(fd, text, sizeof text);
  ::close(fd);
  size_t len = n > 0 ? static_cast<size_t>(n) : 0;
  for (size_t i = 0; i < len && i < 16; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    *shown += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : c == '\n' ? std::string("\\n") : std::string(hex);
  }
  if (len > 16) *shown += "...";
  size_t digits = 0;
  while (digits < len && text[digits] >= '0' && text[digits] <= '9') ++digits;
  const bool tail = len == digits || (len == digits + 1 && text[digits] == '\n');
  if (digits == 0 || digits > 10 || !tail || n < 0) return false;
  *last = std::strtoull(std::string(text, digits).c_str(), nullptr, 10);
  return *last < 0xFFFFFFFFull;
}

struct NewJob {
  DWORD id = 0;
  int fd = -1;
  std::string notice;
};

// Takes the next job id and creates the job's shadow and job file; the
// system code (and *problem) when it cannot.
DWORD MakeJob(NewJob* out, std::string* problem) {
  const std::filesystem::path folder = SpoolFolder();
  if (int e = MakeSpoolFolder(folder)) {
    *problem = "the spool folder " + Quoted(folder) + " cannot be made (" + SystemText(e) + ")";
    return CodeOf(e);
  }
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) {
    int e = errno;
    *problem = "the spool folder " + Quoted(folder) + " cannot be opened (" + SystemText(e) + ")";
    return CodeOf(e);
  }
  while (::flock(dfd, LOCK_EX) != 0 && errno == EINTR) {
  }
  struct Unlock {
    int fd;
    ~Unlock() {
      ::flock(fd, LOCK_UN);
      ::close(fd);
    }
  } unlock{dfd};
  DWORD highestBefore = 0;  // of the jobs there before those left behind went
  if (g_recoveredFolder != folder) {
    highestBefore = HighestJobId(folder);
    RecoverJobsLeftBehind(folder);
    g_recoveredFolder = folder;
  }
  const std::filesystem::path counter = folder / "NEXTJOB";
  unsigned long long last = 0;
  std::string shown;
  if (!ReadCounter(counter, &last, &shown)) {
    last = std::max(HighestJobId(folder), highestBefore);
    out->notice = "the job counter " + Quoted(counter) + " was damaged (it held \"" + shown +
                  "\"); job numbers go on after the highest job in the spool folder (" + std::to_string(last) + ")";
    OutputDebugStringA(("spooler: " + out->notice + "\n").c_str());
  } else if (last == 0) {
    last = std::max(HighestJobId(folder), highestBefore);  // no counter yet, or one a user removed
  }
  unsigned long long id = last;
  for (int tries = 0;; ++tries) {
    if (tries > 100000) {
      *problem = "no free job number in the spool folder " + Quoted(folder);
      return ERROR_DISK_FULL;
    }
    id = id >= 0xFFFFFFFEull ? 1 : id + 1;
    const DWORD candidate = static_cast<DWORD>(id);
    struct stat st;
    if (::lstat(zv::spooler::JobFilePath(candidate).c_str(), &st) == 0 || ::lstat(ShadowFile(candidate).c_str(), &st) == 0)
      continue;  // never an id whose job is still there
    // The number is taken before anything of the job is made: a job cut
    // short and removed never gives its number to another.
    if (int e = ReplaceFile(counter, std::to_string(candidate) + "\n")) {
      *problem = "the job counter " + Quoted(counter) + " cannot be written (" + SystemText(e) + ")";
      return CodeOf(e);
    }
    // The shadow first: a job file is never there without the mark that it
    // is unfinished.
    if (int e = ReplaceFile(ShadowFile(candidate), ShadowText("spooling", 0), zv::testpoint::kSpoolRecordWritten)) {
      *problem = "the job record " + Quoted(ShadowFile(candidate)) + " cannot be written (" + SystemText(e) + ")";
      return CodeOf(e);
    }
    int fd = ::open(zv::spooler::JobFilePath(candidate).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      int e = errno;
      RemoveJobFiles(candidate, false);
      if (e == EEXIST) continue;
      *problem = "the spool file " + Quoted(zv::spooler::JobFilePath(candidate)) + " cannot be created (" +
                 SystemText(e) + ")";
      return CodeOf(e);
    }
    out->id = candidate;
    out->fd = fd;
    return ERROR_SUCCESS;
  }
}

bool KeepsPrintedJobs(const Job& job) {
  KeyId key;
  if (zv::store::FindKey(Root::Machine, job.printerPath, &key) != ERROR_SUCCESS) return false;
  return (ReadDword(key, u"Attributes").value_or(0) & PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS) != 0;
}

void CloseJobFile(Job* job) {
  if (job->fd >= 0) ::close(job->fd);
  job->fd = -1;
}

// A write of the job failed (errno e): the job fails and its files go.
void FailJob(Job* job, int e, const std::string& what) {
  CloseJobFile(job);
  RemoveJobFiles(job->id, true);
  job->error = CodeOf(e);
  job->problem = "job " + std::to_string(job->id) + " failed: " + what + " (" + SystemText(e) + ")";
  job->removed = true;
  job->status = JOB_STATUS_ERROR;
}

// The port took the job.
void Release(Job* job) {
  if (KeepsPrintedJobs(*job)) {
    ::unlink(ShadowFile(job->id).c_str());  // the job file stays, whole
    SyncFolder(SpoolFolder());
  } else {
    RemoveJobFiles(job->id, true);
  }
  job->released = true;
  job->removed = true;
  job->taken = false;
  job->status = JOB_STATUS_PRINTED;
}

// The open job of a printer handle (g_jobsMu held); null without one.
Job* OpenJobOf(const PrinterPtr& p) {
  auto it = g_openDocs.find(p.get());
  if (it == g_openDocs.end()) return nullptr;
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
  return zv::EqualsI(job->printerPath, p->path) ? job : nullptr;
}

void CloseDoc(Job* job) {
  CloseJobFile(job);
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
  CloseJobFile(job);
  job->removed = true;
  job->status = (job->status & JOB_STATUS_PAUSED) | JOB_STATUS_DELETED;
  RemoveJobFiles(job->id, !job->released);
}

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
  r.TotalPages = TotalPagesOf(job);
  r.PagesPrinted = (job.status & JOB_STATUS_PRINTED) ? TotalPagesOf(job) : 0;
  r.Submitted = job.submitted;
  b.Put(at, r);
  b.String(at + offsetof(JOB_INFO_1W, pPrinterName), job.printer);
  b.String(at + offsetof(JOB_INFO_1W, pMachineName), u"\\\\localhost");
  b.String(at + offsetof(JOB_INFO_1W, pUserName), job.user);
  b.String(at + offsetof(JOB_INFO_1W, pDocument), job.document);
  b.String(at + offsetof(JOB_INFO_1W, pDatatype), job.datatype);
}

// A JOB_INFO_2W record at `at` of the buffer.
void PutJob2(InfoBuilder& b, size_t at, const Job& job) {
  const DWORD pagesPrinted = (job.status & JOB_STATUS_PRINTED) ? TotalPagesOf(job) : 0;
  JOB_INFO_2W r{};
  r.JobId = job.id;
  r.Status = job.status;
  r.Priority = job.priority;
  r.Position = Position(job);
  r.TotalPages = TotalPagesOf(job);
  r.Size = job.size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(job.size);
  r.Submitted = job.submitted;
  r.PagesPrinted = pagesPrinted;
  b.Put(at, r);
  b.String(at + offsetof(JOB_INFO_2W, pPrinterName), job.printer);
  b.String(at + offsetof(JOB_INFO_2W, pMachineName), u"\\\\localhost");
  b.String(at + offsetof(JOB_INFO_2W, pUserName), job.user);
  b.String(at + offsetof(JOB_INFO_2W, pDocument), job.document);
  b.String(at + offsetof(JOB_INFO_2W, pNotifyName), job.user);
  b.String(at + offsetof(JOB_INFO_2W, pDatatype), job.datatype);
  b.String(at + offsetof(JOB_INFO_2W, pPrintProcessor), PrinterValue(job, u"Print Processor", u"winprint"));
  b.String(at + offsetof(JOB_INFO_2W, pParameters), u"");
  b.String(at + offsetof(JOB_INFO_2W, pDriverName), PrinterValue(job, u"Printer Driver", u""));
  if (!job.devMode.empty()) b.Blob(at + offsetof(JOB_INFO_2W, pDevMode), job.devMode.data(), job.devMode.size());
}

size_t JobRecordSize(DWORD level) { return level == 1 ? sizeof(JOB_INFO_1W) : sizeof(JOB_INFO_2W); }

// The records of the jobs at the start of the buffer, their strings and
// DEVMODEs after them.
BOOL FillJobs(const std::vector<const Job*>& jobs, DWORD level, LPBYTE buf, DWORD cbBuf, LPDWORD pcbNeeded) {
  const size_t size = JobRecordSize(level);
  InfoBuilder b(size * jobs.size());
  for (size_t i = 0; i < jobs.size(); ++i) {
    if (level == 1) PutJob1(b, i * size, *jobs[i]);
    else PutJob2(b, i * size, *jobs[i]);
  }
  return b.CopyOut(buf, cbBuf, pcbNeeded);
}

BOOL RunCommand(Job* job, DWORD command) {
  switch (command) {
    case 0:
      return TRUE;
    case JOB_CONTROL_PAUSE:
      job->status |= JOB_STATUS_PAUSED;
      return TRUE;
    case JOB_CONTROL_RESUME:
      job->status &= ~JOB_STATUS_PAUSED;
      return TRUE;
    case JOB_CONTROL_RESTART:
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
          job->sent = true;
        } else if (job->ended && !job->taken) {
          job->status = JOB_STATUS_PRINTED;
          job->removed = true;
        }
        return TRUE;
      }
      if (job->ended) job->status = (job->status & JOB_STATUS_PAUSED) | JOB_STATUS_PRINTED;
      return TRUE;
    default:
      return Fail(ERROR_INVALID_PRINTER_COMMAND);
  }
}

DWORD FailNoJob(DWORD error) {
  SetLastError(error);
  return 0;
}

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
  r.error = job.error;
  r.problem = job.problem;
  r.notice = job.notice;
  return r;
}

}  // namespace

DWORD StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) {
  PrinterPtr p = LookupPrinter(hPrinter);
  if (!p) return FailNoJob(ERROR_INVALID_HANDLE);
  if (Level != 1) return FailNoJob(ERROR_INVALID_LEVEL);
  if (!pDocInfo) return FailNoJob(ERROR_INVALID_PARAMETER);
  const auto* info = reinterpret_cast<const DOC_INFO_1W*>(pDocInfo);
  // Taken before the lock: the printer's default may come from its driver,
  // which calls the spooler back.
  std::vector<BYTE> devMode = DevModeForNewJob(*p);
  std::u16string datatype = zv::StrLen(info->pDatatype) ? std::u16string(info->pDatatype) : DatatypeForNewJob(*p);
  std::lock_guard lock(g_jobsMu);
  if (OpenJobOf(p)) return FailNoJob(ERROR_INVALID_PRINTER_STATE);
  NewJob made;
  std::string problem;
  if (DWORD e = MakeJob(&made, &problem)) {
    OutputDebugStringA(("spooler: no job: " + problem + "\n").c_str());
    g_startProblem = "no job could be started: " + problem;
    return FailNoJob(e);
  }
  g_startProblem.clear();
  const DWORD id = made.id;
  auto job = std::make_unique<Job>();
  job->id = id;
  job->fd = made.fd;
  job->notice = made.notice;
  job->owner = p;
  job->printer = p->name;
  job->printerPath = p->path;
  job->document = info->pDocName ? std::u16string(info->pDocName) : std::u16string();
  job->datatype = std::move(datatype);
  job->user = zv::identity::UserName();
  job->devMode = std::move(devMode);
  job->monitored = !PrinterMonitorName(p->path).empty();
  GetSystemTime(&job->submitted);
  g_openDocs[p.get()] = id;
  g_jobs[id] = std::move(job);
  return id;
}

BOOL WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  if (pcWritten) *pcWritten = 0;
  PrinterPtr p = LookupPrinter(hPrinter);
  if (!p) return Fail(ERROR_INVALID_HANDLE);
  if (!pcWritten || (!pBuf && cbBuf)) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard lock(g_jobsMu);
  Job* job = OpenJobOf(p);
  if (!job) return Fail(ERROR_SPL_NO_STARTDOC);
  const bool bFault = zv::testpoint::Fails(zv::testpoint::kSpoolWrite);
  if (job->error) return Fail(job->error);
  if (job->removed) return Fail(ERROR_PRINT_CANCELLED);
  if (cbBuf == 0) return TRUE;
  size_t n = 0;
  if (int e = bFault ? ENOSPC : WriteAll(job->fd, pBuf, cbBuf, &n)) {
    FailJob(job, e, "its spool file " + Quoted(zv::spooler::JobFilePath(job->id)) + " cannot be written");
    return Fail(job->error);
  }
  job->size += n;
  *pcWritten = cbBuf;
  return TRUE;
}

BOOL StartPagePrinter(HANDLE hPrinter) {
  PrinterPtr p = LookupPrinter(hPrinter);
  if (!p) return Fail(ERROR_INVALID_HANDLE);
  std::lock_guard lock(g_jobsMu);
  Job* job = OpenJobOf(p);
  if (!job) return Fail(ERROR_SPL_NO_STARTDOC);
  if (job->error) return Fail(job->error);
  if (job->removed) return Fail(ERROR_PRINT_CANCELLED);
  return TRUE;
}

BOOL EndPagePrinter(HANDLE hPrinter) {
  PrinterPtr p = LookupPrinter(hPrinter);
  if (!p) return Fail(ERROR_INVALID_HANDLE);
  std::lock_guard lock(g_jobsMu);
  Job* job = OpenJobOf(p);
  if (!job) return Fail(ERROR_SPL_NO_STARTDOC);
  if (job->error) return Fail(job->error);
  if (job->removed) return Fail(ERROR_PRINT_CANCELLED);
  ++job->pages;
  return TRUE;
}

bool zv::spooler::CountDocumentPages(HANDLE hPrinter, DWORD pages) {
  PrinterPtr p = LookupPrinter(hPrinter);
  if (!p) return Fail(ERROR_INVALID_HANDLE);
  std::lock_guard lock(g_jobsMu);
  Job* job = OpenJobOf(p);
  if (!job) return Fail(ERROR_SPL_NO_STARTDOC);
  job->drawnPages = pages;
  return true;
}

BOOL EndDocPrinter(HANDLE hPrinter) {
  PrinterPtr p = LookupPrinter(hPrinter);
  if (!p) return Fail(ERROR_INVALID_HANDLE);
  std::lock_guard lock(g_jobsMu);
  Job* job = OpenJobOf(p);
  if (!job) return Fail(ERROR_SPL_NO_STARTDOC);
  if (job->error) {
    CloseDoc(job);
    return Fail(job->error);
  }
  if (job->removed) {
    CloseDoc(job);
    return TRUE;  // a cancelled job just goes away
  }
  // The job is whole once its bytes are on the disk and its record says so.
  const std::filesystem::path file = zv::spooler::JobFilePath(job->id);
  int e = zv::fs::SyncFileData(job->fd);
  if (::close(job->fd) != 0 && e == 0 && errno != EINTR) e = errno;
  job->fd = -1;
  if (e != 0) {
    FailJob(job, e, "its spool file " + Quoted(file) + " cannot be written");
    CloseDoc(job);
    return Fail(job->error);
  }
  if ((e = ReplaceFile(ShadowFile(job->id), ShadowText("spooled", job->size), zv::testpoint::kSpoolRecordWritten)) != 0) {
    FailJob(job, e, "its job record " + Quoted(ShadowFile(job->id)) + " cannot be written");
    CloseDoc(job);
    return Fail(job->error);
  }
  CloseDoc(job);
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
  return FillJobs({job}, Level, pJob, cbBuf, pcbNeeded);
}

BOOL SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command) {
  PrinterPtr p = LookupPrinter(hPrinter);
  if (!p) return Fail(ERROR_INVALID_HANDLE);
  if (Level > 2) return Fail(ERROR_INVALID_LEVEL);
  if (Level != 0 && !pJob) return Fail(ERROR_INVALID_PARAMETER);
  // Level 2's DEVMODE, checked and in the driver's form before anything
  // changes (the driver is asked without the job lock).
  std::vector<BYTE> devMode;
  if (Level == 2) {
    if (const DEVMODEW* dm = reinterpret_cast<const JOB_INFO_2W*>(pJob)->pDevMode) {
      const size_t dmBytes = CallerDevModeBytes(dm);
      if (!dmBytes) return Fail(ERROR_INVALID_PARAMETER);
      if (DWORD rc = ConvertForHandle(p->name, p->path, dm, dmBytes, &devMode)) return Fail(rc);
    }
  }
  std::unique_lock lock(g_jobsMu);
  Job* job = QueuedJob(p, JobId);
  if (!job) return Fail(ERROR_INVALID_PARAMETER);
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
    if (priority < MIN_PRIORITY || priority > MAX_PRIORITY) return Fail(ERROR_INVALID_PARAMETER);
    job->priority = priority;
    if (document) job->document = document;
    if (!devMode.empty()) job->devMode = std::move(devMode);
  }
  if (!RunCommand(job, Command)) return FALSE;
  lock.unlock();
  if (Command != 0) NotifyJobCommand(JobId, Command);
  return TRUE;
}

BOOL EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf,
               LPDWORD pcbNeeded, LPDWORD pcReturned) {
  PrinterPtr p = LookupPrinter(hPrinter);
  if (!p) return Fail(ERROR_INVALID_HANDLE);
  if (Level != 1 && Level != 2) return Fail(ERROR_INVALID_LEVEL);
  if (!pcbNeeded || !pcReturned) return Fail(ERROR_INVALID_PARAMETER);
  *pcbNeeded = 0;
  *pcReturned = 0;
  std::lock_guard lock(g_jobsMu);
  std::vector<const Job*> queued;
  for (const auto& [id, job] : g_jobs)
    if (!job->removed && zv::EqualsI(job->printerPath, p->path)) queued.push_back(job.get());
  std::vector<const Job*> chosen;
  for (size_t i = FirstJob; i < queued.size() && chosen.size() < NoJobs; ++i) chosen.push_back(queued[i]);
  if (!FillJobs(chosen, Level, pJob, cbBuf, pcbNeeded)) return FALSE;
  *pcReturned = static_cast<DWORD>(chosen.size());
  return TRUE;
}

namespace zv::spooler::detail {

std::vector<BYTE> DevModeForNewJob(PrinterHandle& p) {
  {
    std::lock_guard lock(p.devModeMu);
    if (!p.devMode.empty()) return p.devMode;
  }
  KeyId key;
  if (zv::store::FindKey(Root::Machine, p.path, &key) != ERROR_SUCCESS) return {};
  if (auto data = ReadBinary(key, kDefaultDevModeValue)) {
    if (size_t n = DevModeBytes(data->data(), data->size())) {
      data->resize(n);
      return std::move(*data);
    }
  }
  return DriverDefaultDevMode(p.name, ReadString(key, u"Printer Driver").value_or(std::u16string()));
}

std::u16string DatatypeForNewJob(PrinterHandle& p) {
  {
    std::lock_guard lock(p.devModeMu);
    if (!p.datatype.empty()) return p.datatype;
  }
  KeyId key;
  if (zv::store::FindKey(Root::Machine, p.path, &key) == ERROR_SUCCESS)
    if (auto stored = ReadString(key, u"Datatype"); stored && !stored->empty()) return *stored;
  return u"RAW";
}

std::vector<DWORD> DispatchableJobs(std::u16string_view printerPath) {
  std::lock_guard lock(g_jobsMu);
  std::vector<DWORD> out;
  for (const auto& [id, job] : g_jobs)
    if (job->ended && !job->removed && !job->taken && !(job->status & JOB_STATUS_PAUSED) &&
        zv::EqualsI(job->printerPath, printerPath))
      out.push_back(id);
  return out;
}

bool MarkJob(DWORD id, DWORD setStatus, DWORD clearStatus) {
  std::lock_guard lock(g_jobsMu);
  auto it = g_jobs.find(id);
  if (it == g_jobs.end() || it->second->removed) return false;
  it->second->status = (it->second->status & ~clearStatus) | setStatus;
  return true;
}

void SetJobTaken(DWORD id, bool taken) {
  std::lock_guard lock(g_jobsMu);
  if (auto it = g_jobs.find(id); it != g_jobs.end()) it->second->taken = taken;
}

bool RetirePrinted(DWORD id) {
  std::lock_guard lock(g_jobsMu);
  auto it = g_jobs.find(id);
  if (it == g_jobs.end() || it->second->removed) return false;
  Release(it->second.get());
  return true;
}

void FailTakenJob(DWORD id, DWORD error, const std::string& problem) {
  std::lock_guard lock(g_jobsMu);
  auto it = g_jobs.find(id);
  if (it == g_jobs.end()) return;
  Job* job = it->second.get();
  RemoveJobFiles(id, true);
  job->error = error;
  job->problem = problem;
  job->removed = true;
  job->taken = false;
  job->status = JOB_STATUS_ERROR;
}

}  // namespace zv::spooler::detail

namespace zv::spooler {

std::filesystem::path JobFilePath(DWORD jobId) { return JobFile(jobId, "SPL"); }

std::vector<BYTE> ReadJobBytes(DWORD jobId) {
  std::ifstream in(JobFilePath(jobId), std::ios::binary);
  if (!in) return {};
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<JobRecord> ListJobs(std::u16string_view printerName) {
  std::lock_guard lock(g_jobsMu);
  std::vector<JobRecord> out;
  for (const auto& [id, job] : g_jobs)
    if (zv::EqualsI(job->printer, printerName)) out.push_back(RecordOf(*job));
  return out;
}

bool FindJob(DWORD jobId, JobRecord* out) {
  std::lock_guard lock(g_jobsMu);
  auto it = g_jobs.find(jobId);
  if (it == g_jobs.end()) return false;
  if (out) *out = RecordOf(*it->second);
  return true;
}

}  // namespace zv::spooler

namespace zv::spooler {
namespace {

// Whether the job's file holds its bytes (g_jobsMu held); the file's size.
bool CheckLocked(DWORD jobId, std::string* problem, uint64_t* size) {
  auto it = g_jobs.find(jobId);
  if (it == g_jobs.end()) {
    *problem = "there is no job " + std::to_string(jobId) + " of this process";
    return false;
  }
  const Job& job = *it->second;
  if (job.error) {
    *problem = job.problem;
    return false;
  }
  if (!job.ended) {
    *problem = "job " + std::to_string(jobId) + " is not spooled whole";
    return false;
  }
  const std::filesystem::path file = JobFilePath(jobId);
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) {
    *problem = "the spool file " + Quoted(file) + " of job " + std::to_string(jobId) + " is missing (" +
               SystemText(errno) + ")";
    return false;
  }
  if (static_cast<uint64_t>(st.st_size) != job.size) {
    *problem = "the spool file " + Quoted(file) + " of job " + std::to_string(jobId) + " is damaged: it holds " +
               std::to_string(st.st_size) + " bytes of the " + std::to_string(job.size) + " spooled" +
               (static_cast<uint64_t>(st.st_size) < job.size ? " (it is truncated)" : "");
    return false;
  }
  *size = job.size;
  return true;
}

std::atomic<unsigned> g_copies{0};

}  // namespace

bool CheckJobFile(DWORD jobId, std::string* problem) {
  std::lock_guard lock(g_jobsMu);
  uint64_t size = 0;
  return CheckLocked(jobId, problem, &size);
}

bool CopyJobTo(DWORD jobId, const std::filesystem::path& target, std::string* problem) {
  uint64_t size = 0;
  int in = -1;
  {
    std::lock_guard lock(g_jobsMu);
    if (!CheckLocked(jobId, problem, &size)) return false;
    in = ::open(JobFilePath(jobId).c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
      *problem = "the spool file " + Quoted(JobFilePath(jobId)) + " cannot be read (" + SystemText(errno) + ")";
      return false;
    }
  }
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  const std::filesystem::path tmp =
      folder / ("." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                std::to_string(g_copies++) + ".tmp");
  int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out < 0) {
    int e = errno;
    ::close(in);
    *problem = "cannot write " + Quoted(target) + " (" + SystemText(e) + ")";
    return false;
  }
  uint64_t copied = 0;
  bool shortRead = false;
  int e = zv::fs::CopyFileData(in, out, &copied, &shortRead);
  ::close(in);
  if (e == 0 && copied != size) shortRead = true;
  if (shortRead) ::close(out);  // removed below
  else e = zv::fs::FinishCopy(out, e);
  if (e == 0 && !shortRead && ::rename(tmp.c_str(), target.c_str()) != 0) e = errno;
  if (e != 0 || shortRead) {
    ::unlink(tmp.c_str());
    *problem = shortRead ? "the spool file " + Quoted(JobFilePath(jobId)) + " of job " + std::to_string(jobId) +
                               " could not be read whole (" + std::to_string(copied) + " of " +
                               std::to_string(size) + " bytes" + (e ? ", " + SystemText(e) : std::string()) + ")"
                         : "cannot write " + Quoted(target) + " (" + SystemText(e) + ")";
    return false;
  }
  SyncFolder(folder);
  return true;
}

bool ReleaseJob(DWORD jobId) {
  std::lock_guard lock(g_jobsMu);
  auto it = g_jobs.find(jobId);
  if (it == g_jobs.end()) return false;
  Job* job = it->second.get();
  if (!job->ended || job->error || job->released || job->taken) return false;
  if (job->removed) return false;  // cancelled
  Release(job);
  return true;
}

bool DiscardJob(DWORD jobId) {
  std::lock_guard lock(g_jobsMu);
  auto it = g_jobs.find(jobId);
  if (it == g_jobs.end()) return false;
  Job* job = it->second.get();
  if (!job->released || !KeepsPrintedJobs(*job)) RemoveJobFiles(jobId, true);
  CloseJobFile(job);
  job->removed = true;
  return true;
}

std::string StartProblem() {
  std::lock_guard lock(g_jobsMu);
  return g_startProblem;
}

SpoolRecovery LastRecovery() {
  std::lock_guard lock(g_jobsMu);
  return g_recovery;
}

}  // namespace zv::spooler

namespace zv::spooler {

bool SetKeepPrintedJobs(std::string_view printerUtf8, bool keep) {
  PrinterName name;
  KeyId key;
  if (!ParsePrinterName(zv::Utf8ToUtf16(printerUtf8), &name) ||
      zv::store::FindKey(Root::Machine, PrinterPath(name.keyName), &key) != ERROR_SUCCESS) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return false;
  }
  DWORD attributes = ReadDword(key, u"Attributes").value_or(0);
  attributes = keep ? attributes | PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS : attributes & ~PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS;
  LONG rc = zv::store::SetValue(key, u"Attributes", REG_DWORD, &attributes, sizeof attributes);
  if (rc != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(rc));
    return false;
  }
  return true;
}

}  // namespace zv::spooler
