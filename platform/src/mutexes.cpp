// Mutexes (local and named across processes) and thread-local storage slots.
//
// A mutex's state is one 64-bit owner word (host process id above, host
// thread id below; 0 free) and a recursion count. A named mutex keeps both in
// its object file, so every process of the state folder sees the same word
// and takes it with a compare-and-swap. An owner whose thread no longer runs
// (its process killed, or the thread ended) leaves the mutex abandoned: the
// next wait takes the word over and reports WAIT_ABANDONED.
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "named_objects.h"
#include "platform/errors.h"
#include "platform/security.h"
#include "platform/strings.h"
#include "platform/threads.h"
#include "waitable.h"

namespace {

using zv::waits::Waitable;

struct MutexState {
  std::atomic<uint64_t> owner;
  std::atomic<uint32_t> count;
  uint32_t reserved;
};
static_assert(std::atomic<uint64_t>::is_always_lock_free);

// Threads of this process that used a mutex and have ended, by thread id
// (the newest last, at most kEndedKept). A thread's own thread-local guard
// records its end before the thread can be joined, so a thread that was
// joined counts as ended at once; the kernel's entry of the task may still
// show it running a moment longer. Never freed: threads end until the last.
constexpr size_t kEndedKept = 1024;

std::mutex& EndedLock() {
  static std::mutex* m = new std::mutex;
  return *m;
}

std::vector<uint32_t>& EndedThreads() {
  static std::vector<uint32_t>* v = new std::vector<uint32_t>;
  return *v;
}

struct ThreadEndGuard {
  uint32_t tid = static_cast<uint32_t>(::syscall(SYS_gettid));
  ThreadEndGuard() {
    // A thread id used again belongs to a thread that runs.
    std::lock_guard<std::mutex> lock(EndedLock());
    std::vector<uint32_t>& ended = EndedThreads();
    for (size_t i = 0; i < ended.size(); ++i)
      if (ended[i] == tid) {
        ended.erase(ended.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
  }
  ~ThreadEndGuard() {
    std::lock_guard<std::mutex> lock(EndedLock());
    std::vector<uint32_t>& ended = EndedThreads();
    if (ended.size() >= kEndedKept) ended.erase(ended.begin());
    ended.push_back(tid);
  }
};

bool EndedInThisProcess(uint32_t tid) {
  std::lock_guard<std::mutex> lock(EndedLock());
  for (uint32_t t : EndedThreads())
    if (t == tid) return true;
  return false;
}

uint64_t OwnerWordOfCaller() {
  thread_local ThreadEndGuard guard;
  return (static_cast<uint64_t>(static_cast<uint32_t>(::getpid())) << 32) | guard.tid;
}

// True while the thread named by an owner word still runs (a zombie counts
// as ended).
bool OwnerRuns(uint64_t word) {
  if ((word >> 32) == static_cast<uint32_t>(::getpid()) && EndedInThisProcess(static_cast<uint32_t>(word)))
    return false;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%u/task/%u/stat", static_cast<unsigned>(word >> 32),
                static_cast<unsigned>(word & 0xFFFFFFFFu));
  FILE* f = std::fopen(path, "r");
  if (!f) return false;
  char buffer[512];
  size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
  std::fclose(f);
  buffer[n] = 0;
  // "pid (comm) S ...": the state follows the last ')'.
  const char* close = nullptr;
  for (const char* p = buffer; *p; ++p)
    if (*p == ')') close = p;
  if (!close || !close[1] || !close[2]) return true;
  const char state = close[2];
  return state != 'Z' && state != 'X' && state != 'x';
}

struct MutexCore {
  MutexState local{};
  std::unique_ptr<zv::named::ObjectFile> file;
  MutexState* state() { return file ? static_cast<MutexState*>(file->data()) : &local; }
};

class MutexObject final : public Waitable {
 public:
  MutexObject(std::shared_ptr<MutexCore> core, DWORD access) : core_(std::move(core)), access_(access) {}

  bool Ready() override {
    const uint64_t owner = core_->state()->owner.load();
    return owner == 0 || owner == OwnerWordOfCaller() || !OwnerRuns(owner);
  }
  bool TryTake() override {
    MutexState* s = core_->state();
    const uint64_t me = OwnerWordOfCaller();
    for (;;) {
      uint64_t owner = s->owner.load();
      if (owner == me) {
        s->count.fetch_add(1);
        return true;
      }
      const bool abandoned = owner != 0 && !OwnerRuns(owner);
      if (owner != 0 && !abandoned) return false;
      if (s->owner.compare_exchange_strong(owner, me)) {
        s->count.store(1);
        abandoned_ = abandoned;
        return true;
      }
    }
  }
  bool TakeAbandoned() override {
    const bool was = abandoned_;
    abandoned_ = false;
    return was;
  }
  // The owner may end in another process or thread without telling anyone:
  // waiters look again now and then.
  bool Shared() const override { return true; }

  bool Release() {
    if (!(access_ & MUTEX_MODIFY_STATE) || (core_->file && !core_->file->writable())) {
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
    {
      std::lock_guard<std::mutex> lock(zv::waits::HubMutex());
      MutexState* s = core_->state();
      if (s->owner.load() != OwnerWordOfCaller()) {
        SetLastError(ERROR_NOT_OWNER);
        return false;
      }
      if (s->count.fetch_sub(1) == 1) s->owner.store(0);
    }
    zv::waits::NotifyAll();
    return true;
  }

 private:
  std::shared_ptr<MutexCore> core_;
  DWORD access_;
  bool abandoned_ = false;  // under the hub mutex
};

HANDLE OpenNamedMutex(std::u16string_view name, DWORD access, bool create, bool initialOwner, uint32_t mode) {
  std::u16string key = zv::named::KeyOf(name);
  if (key.empty()) return nullptr;
  auto core = std::make_shared<MutexCore>();
  bool existed = true;
  if (create) {
    core->file = zv::named::ObjectFile::Create("mx", key, sizeof(MutexState), mode, &existed);
  } else {
    core->file = zv::named::ObjectFile::Open("mx", key, (access & ~SYNCHRONIZE) != 0);
  }
  if (!core->file) return nullptr;
  if (create && !existed && initialOwner) {
    MutexState* s = core->state();
    s->owner.store(OwnerWordOfCaller());
    s->count.store(1);
  }
  HANDLE h = zv::handles::Register(std::make_unique<MutexObject>(core, access));
  SetLastError(create && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

}  // namespace

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCWSTR lpName) {
  std::optional<zv::security::Mapping> mapping =
      zv::security::MapDescriptor(lpMutexAttributes ? lpMutexAttributes->lpSecurityDescriptor : nullptr);
  if (!mapping) return nullptr;
  if (lpName && *lpName)
    return OpenNamedMutex(lpName, MUTEX_ALL_ACCESS, true, bInitialOwner != FALSE, zv::security::FileMode(*mapping));
  auto core = std::make_shared<MutexCore>();
  if (bInitialOwner) {
    core->local.owner.store(OwnerWordOfCaller());
    core->local.count.store(1);
  }
  HANDLE h = zv::handles::Register(std::make_unique<MutexObject>(std::move(core), MUTEX_ALL_ACCESS));
  SetLastError(ERROR_SUCCESS);
  return h;
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName) {
  std::u16string name = lpName ? zv::MultiByteToU16(CP_ACP, lpName) : std::u16string();
  return CreateMutexW(lpMutexAttributes, bInitialOwner, lpName ? name.c_str() : nullptr);
}

HANDLE OpenMutexW(DWORD dwDesiredAccess, BOOL /*bInheritHandle*/, LPCWSTR lpName) {
  if (!lpName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return OpenNamedMutex(lpName, dwDesiredAccess, false, false, 0);
}

BOOL ReleaseMutex(HANDLE hMutex) {
  auto m = zv::handles::LookupAs<MutexObject>(hMutex);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return m->Release() ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------
// Thread-local storage

namespace {

struct TlsSlots {
  std::mutex mutex;
  // Per index: in use, and a generation that changes with every TlsAlloc so
  // that values stored under an earlier allocation read as null.
  std::vector<bool> used = std::vector<bool>(zv::threads::kTlsSlotCount, false);
  std::vector<uint64_t> generation = std::vector<uint64_t>(zv::threads::kTlsSlotCount, 0);
};

TlsSlots& Slots() {
  static TlsSlots* slots = new TlsSlots;  // threads may still read at exit
  return *slots;
}

struct TlsCell {
  uint64_t generation = 0;
  LPVOID value = nullptr;
};
thread_local std::vector<TlsCell> t_tls;

// The generation of an allocated index, or nothing.
std::optional<uint64_t> LiveGeneration(DWORD index) {
  if (index >= zv::threads::kTlsSlotCount) return std::nullopt;
  TlsSlots& s = Slots();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.used[index]) return std::nullopt;
  return s.generation[index];
}

}  // namespace

DWORD TlsAlloc() {
  TlsSlots& s = Slots();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (DWORD i = 0; i < zv::threads::kTlsSlotCount; ++i) {
    if (!s.used[i]) {
      s.used[i] = true;
      ++s.generation[i];
      SetLastError(ERROR_SUCCESS);
      return i;
    }
  }
  SetLastError(ERROR_NO_MORE_ITEMS);
  return TLS_OUT_OF_INDEXES;
}

LPVOID TlsGetValue(DWORD dwTlsIndex) {
  std::optional<uint64_t> generation = LiveGeneration(dwTlsIndex);
  if (!generation) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  if (dwTlsIndex >= t_tls.size()) return nullptr;
  const TlsCell& cell = t_tls[dwTlsIndex];
  return cell.generation == *generation ? cell.value : nullptr;
}

BOOL TlsSetValue(DWORD dwTlsIndex, LPVOID lpTlsValue) {
  std::optional<uint64_t> generation = LiveGeneration(dwTlsIndex);
  if (!generation) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (dwTlsIndex >= t_tls.size()) t_tls.resize(dwTlsIndex + 1);
  t_tls[dwTlsIndex] = TlsCell{*generation, lpTlsValue};
  return TRUE;
}

BOOL TlsFree(DWORD dwTlsIndex) {
  TlsSlots& s = Slots();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (dwTlsIndex >= zv::threads::kTlsSlotCount || !s.used[dwTlsIndex]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  s.used[dwTlsIndex] = false;
  return TRUE;
}
