#include "platform/threads.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "named_objects.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/loader.h"
#include "platform/security.h"
#include "platform/strings.h"
#include "waitable.h"

namespace zv::waits {
namespace {

struct Hub {
  std::mutex mutex;
  std::condition_variable changed;
};

Hub& TheHub() {
  static Hub* hub = new Hub;  // never destroyed: threads may still wait at exit
  return *hub;
}

using Clock = std::chrono::steady_clock;

}  // namespace

std::mutex& HubMutex() { return TheHub().mutex; }

void NotifyAll() {
  Hub& h = TheHub();
  { std::lock_guard<std::mutex> lock(h.mutex); }
  h.changed.notify_all();
}

DWORD Wait(const std::vector<std::shared_ptr<Waitable>>& objects, bool waitAll, DWORD timeout) {
  Hub& h = TheHub();
  bool shared = false;
  for (const auto& o : objects) shared |= o->Shared();
  const bool manual = zv::clock::IsManual();
  const bool forever = timeout == INFINITE;
  const Clock::time_point deadline =
      forever ? Clock::time_point::max()
              : Clock::now() + std::chrono::milliseconds(zv::clock::RealMilliseconds(timeout));
  std::unique_lock<std::mutex> lock(h.mutex);
  bool slept = false;
  for (;;) {
    if (!waitAll) {
      for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i]->TryTake())
          return (objects[i]->TakeAbandoned() ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + static_cast<DWORD>(i);
    } else {
      bool all = true;
      for (const auto& o : objects) all = all && o->Ready();
      if (all) {
        DWORD result = WAIT_OBJECT_0;
        for (size_t i = 0; i < objects.size(); ++i) {
          objects[i]->TryTake();
          if (objects[i]->TakeAbandoned() && result == WAIT_OBJECT_0)
            result = WAIT_ABANDONED_0 + static_cast<DWORD>(i);
        }
        return result;
      }
    }
    if (timeout == 0) return WAIT_TIMEOUT;
    if (manual && !forever) {
      // The manual clock moves only when told: give other threads a moment,
      // then let the time-out pass at once.
      if (slept) {
        lock.unlock();
        zv::clock::Advance(timeout);
        return WAIT_TIMEOUT;
      }
      h.changed.wait_for(lock, std::chrono::milliseconds(1));
      slept = true;
      continue;
    }
    Clock::time_point now = Clock::now();
    if (now >= deadline) return WAIT_TIMEOUT;
    if (shared) {
      // Another process may change the state: look again every 2 ms.
      Clock::time_point next = now + std::chrono::milliseconds(2);
      h.changed.wait_until(lock, next < deadline ? next : deadline);
    } else if (forever) {
      h.changed.wait(lock);
    } else {
      h.changed.wait_until(lock, deadline);
    }
  }
}

}  // namespace zv::waits

namespace {

using zv::waits::Waitable;

// The shared state of a named event.
struct SharedEventState {
  std::atomic<uint32_t> signalled;
  uint32_t manual;
};
static_assert(std::atomic<uint32_t>::is_always_lock_free);

struct EventCore {
  bool manual = false;
  bool signalled = false;                    // local events
  std::unique_ptr<zv::named::ObjectFile> file;  // named events
  std::u16string key;

  SharedEventState* shared() const { return file ? static_cast<SharedEventState*>(file->data()) : nullptr; }
};

// Live named events of this process by key.
std::mutex g_namedMutex;
std::map<std::u16string, std::weak_ptr<EventCore>>& NamedEvents() {
  static auto* m = new std::map<std::u16string, std::weak_ptr<EventCore>>;
  return *m;
}

class EventObject final : public Waitable {
 public:
  EventObject(std::shared_ptr<EventCore> core, DWORD access) : core_(std::move(core)), access_(access) {}
  bool Ready() override {
    if (SharedEventState* s = core_->shared()) return s->signalled.load() != 0;
    return core_->signalled;
  }
  bool TryTake() override {
    if (SharedEventState* s = core_->shared()) {
      if (s->manual) return s->signalled.load() != 0;
      uint32_t one = 1;
      return s->signalled.compare_exchange_strong(one, 0);
    }
    if (!core_->signalled) return false;
    if (!core_->manual) core_->signalled = false;
    return true;
  }
  bool Shared() const override { return core_->file != nullptr; }
  bool Set(bool on) {
    if (!(access_ & EVENT_MODIFY_STATE) || (core_->file && !core_->file->writable())) {
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
    {
      std::lock_guard<std::mutex> lock(zv::waits::HubMutex());
      if (SharedEventState* s = core_->shared())
        s->signalled.store(on ? 1 : 0);
      else
        core_->signalled = on;
    }
    if (on) zv::waits::NotifyAll();
    return true;
  }

 private:
  std::shared_ptr<EventCore> core_;
  DWORD access_;
};

class SemaphoreObject final : public Waitable {
 public:
  SemaphoreObject(LONG count, LONG maximum) : count_(count), max_(maximum) {}
  bool Ready() override { return count_ > 0; }
  bool TryTake() override {
    if (count_ <= 0) return false;
    --count_;
    return true;
  }
  bool Release(LONG n, LONG* previous) {
    {
      std::lock_guard<std::mutex> lock(zv::waits::HubMutex());
      if (n <= 0 || n > max_ - count_) {
        SetLastError(n <= 0 ? ERROR_INVALID_PARAMETER : ERROR_TOO_MANY_POSTS);
        return false;
      }
      if (previous) *previous = count_;
      count_ += n;
    }
    zv::waits::NotifyAll();
    return true;
  }

 private:
  LONG count_;
  LONG max_;
};

std::atomic<size_t> g_running{0};

class ThreadObject final : public Waitable {
 public:
  bool Ready() override { return done; }
  bool TryTake() override { return done; }

  LPTHREAD_START_ROUTINE routine = nullptr;
  LPVOID parameter = nullptr;
  bool done = false;            // under the hub mutex
  DWORD exitCode = STILL_ACTIVE;
  int suspended = 0;            // under the hub mutex
  std::atomic<int> priority{THREAD_PRIORITY_NORMAL};
  std::atomic<DWORD> id{0};
  std::shared_ptr<ThreadObject> self;  // keeps the object while the thread runs
};

DWORD HostThreadId() { return static_cast<DWORD>(::syscall(SYS_gettid)); }

// The id CreateThread gave the running thread (0 for other threads).
thread_local DWORD t_threadId = 0;

void* ThreadMain(void* arg) {
  auto* raw = static_cast<ThreadObject*>(arg);
  std::shared_ptr<ThreadObject> t = std::move(raw->self);
  t_threadId = t->id.load();
  {
    std::unique_lock<std::mutex> lock(zv::waits::HubMutex());
    // Waits for ResumeThread; the hub's condition is shared by all objects.
    while (t->suspended > 0) {
      lock.unlock();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      lock.lock();
    }
  }
  zv::loader::NotifyThreadAttach();
  DWORD code = t->routine(t->parameter);
  zv::loader::NotifyThreadDetach();
  {
    std::lock_guard<std::mutex> lock(zv::waits::HubMutex());
    t->exitCode = code;
    t->done = true;
  }
  zv::waits::NotifyAll();
  t.reset();
  g_running.fetch_sub(1);
  return nullptr;
}

std::shared_ptr<ThreadObject> ThreadOf(HANDLE h) { return zv::handles::LookupAs<ThreadObject>(h); }

HANDLE Fail(DWORD e) {
  SetLastError(e);
  return nullptr;
}

// The mapping of the security attributes, or nothing (error set).
std::optional<zv::security::Mapping> MappingOf(LPSECURITY_ATTRIBUTES sa) {
  return zv::security::MapDescriptor(sa ? sa->lpSecurityDescriptor : nullptr);
}

HANDLE OpenNamedEvent(const std::u16string& key, DWORD access, bool create, bool manual, bool initial,
                      uint32_t mode) {
  std::lock_guard<std::mutex> lock(g_namedMutex);
  auto& named = NamedEvents();
  std::shared_ptr<EventCore> core;
  if (auto it = named.find(key); it != named.end()) core = it->second.lock();
  bool existed = core != nullptr;
  if (!core) {
    core = std::make_shared<EventCore>();
    core->key = key;
    if (create) {
      core->file = zv::named::ObjectFile::Create("ev", key, sizeof(SharedEventState), mode, &existed);
      if (core->file && !existed) {
        auto* s = static_cast<SharedEventState*>(core->file->data());
        s->manual = manual ? 1 : 0;
        s->signalled.store(initial ? 1 : 0);
      }
    } else {
      core->file = zv::named::ObjectFile::Open("ev", key, (access & ~SYNCHRONIZE) != 0);
    }
    if (!core->file) return nullptr;
    core->manual = core->shared()->manual != 0;
    named[key] = core;
  } else if (!create && (access & ~SYNCHRONIZE) && !core->file->writable()) {
    // This process holds it for waiting only; ask the file again for more.
    auto file = zv::named::ObjectFile::Open("ev", key, true);
    if (!file) return nullptr;
  }
  HANDLE h = zv::handles::Register(std::make_unique<EventObject>(core, access));
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

}  // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES /*lpThreadAttributes*/, SIZE_T dwStackSize,
                    LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                    LPDWORD lpThreadId) {
  if (!lpStartAddress || (dwCreationFlags & ~(CREATE_SUSPENDED | STACK_SIZE_PARAM_IS_A_RESERVATION)))
    return Fail(ERROR_INVALID_PARAMETER);
  HANDLE h = zv::handles::Register(std::make_unique<ThreadObject>());
  std::shared_ptr<ThreadObject> t = ThreadOf(h);
  t->routine = lpStartAddress;
  t->parameter = lpParameter;
  t->suspended = (dwCreationFlags & CREATE_SUSPENDED) ? 1 : 0;
  t->self = t;
  // Ids of created threads lie above the host's thread ids (below 2^22).
  DWORD id = 0x40000000u | static_cast<DWORD>(reinterpret_cast<uintptr_t>(h) >> 2);
  t->id.store(id);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  size_t stack = dwStackSize > zv::threads::kMinStackSize ? dwStackSize : zv::threads::kMinStackSize;
  pthread_attr_setstacksize(&attr, stack);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  g_running.fetch_add(1);
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, ThreadMain, t.get());
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    g_running.fetch_sub(1);
    t->self.reset();
    zv::handles::Close(h);
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
  if (lpThreadId) *lpThreadId = id;
  return h;
}

DWORD ResumeThread(HANDLE hThread) {
  std::shared_ptr<ThreadObject> t = ThreadOf(hThread);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<DWORD>(-1);
  }
  std::lock_guard<std::mutex> lock(zv::waits::HubMutex());
  int previous = t->suspended;
  if (t->suspended > 0) --t->suspended;
  return static_cast<DWORD>(previous);
}

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
  std::shared_ptr<ThreadObject> t = ThreadOf(hThread);
  if (!t || !lpExitCode) {
    SetLastError(t ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(zv::waits::HubMutex());
  *lpExitCode = t->done ? t->exitCode : STILL_ACTIVE;
  return TRUE;
}

BOOL SetThreadPriority(HANDLE hThread, int nPriority) {
  bool valid = nPriority == THREAD_PRIORITY_IDLE || nPriority == THREAD_PRIORITY_TIME_CRITICAL ||
               (nPriority >= THREAD_PRIORITY_LOWEST && nPriority <= THREAD_PRIORITY_HIGHEST);
  if (hThread == GetCurrentThread()) {
    if (!valid) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    return TRUE;
  }
  std::shared_ptr<ThreadObject> t = ThreadOf(hThread);
  if (!t || !valid) {
    SetLastError(t ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  t->priority.store(nPriority);
  return TRUE;
}

int GetThreadPriority(HANDLE hThread) {
  if (hThread == GetCurrentThread()) return THREAD_PRIORITY_NORMAL;
  std::shared_ptr<ThreadObject> t = ThreadOf(hThread);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return THREAD_PRIORITY_ERROR_RETURN;
  }
  return t->priority.load();
}

DWORD GetCurrentThreadId() { return t_threadId ? t_threadId : HostThreadId(); }
DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }
HANDLE GetCurrentThread() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2)); }
HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                    LPCWSTR lpName) {
  std::optional<zv::security::Mapping> mapping = MappingOf(lpEventAttributes);
  if (!mapping) return nullptr;
  if (lpName && *lpName) {
    std::u16string key = zv::named::KeyOf(lpName);
    if (key.empty()) return nullptr;
    return OpenNamedEvent(key, EVENT_ALL_ACCESS, true, bManualReset != FALSE, bInitialState != FALSE,
                          zv::security::FileMode(*mapping));
  }
  auto core = std::make_shared<EventCore>();
  core->manual = bManualReset != FALSE;
  core->signalled = bInitialState != FALSE;
  HANDLE h = zv::handles::Register(std::make_unique<EventObject>(std::move(core), EVENT_ALL_ACCESS));
  SetLastError(ERROR_SUCCESS);
  return h;
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                    LPCSTR lpName) {
  std::u16string name = lpName ? zv::MultiByteToU16(CP_ACP, lpName) : std::u16string();
  return CreateEventW(lpEventAttributes, bManualReset, bInitialState, lpName ? name.c_str() : nullptr);
}

HANDLE OpenEventW(DWORD dwDesiredAccess, BOOL /*bInheritHandle*/, LPCWSTR lpName) {
  if (!lpName) return Fail(ERROR_INVALID_PARAMETER);
  std::u16string key = zv::named::KeyOf(lpName);
  if (key.empty()) return nullptr;
  return OpenNamedEvent(key, dwDesiredAccess, false, false, false, 0);
}

HANDLE OpenEventA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName) {
  if (!lpName) return Fail(ERROR_INVALID_PARAMETER);
  std::u16string name = zv::MultiByteToU16(CP_ACP, lpName);
  return OpenEventW(dwDesiredAccess, bInheritHandle, name.c_str());
}

BOOL SetEvent(HANDLE hEvent) {
  auto e = zv::handles::LookupAs<EventObject>(hEvent);
  if (!e) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return e->Set(true) ? TRUE : FALSE;
}

BOOL ResetEvent(HANDLE hEvent) {
  auto e = zv::handles::LookupAs<EventObject>(hEvent);
  if (!e) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return e->Set(false) ? TRUE : FALSE;
}

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES lpSemaphoreAttributes, LONG lInitialCount, LONG lMaximumCount,
                        LPCWSTR lpName) {
  if (lMaximumCount <= 0 || lInitialCount < 0 || lInitialCount > lMaximumCount || (lpName && *lpName))
    return Fail(ERROR_INVALID_PARAMETER);
  if (!MappingOf(lpSemaphoreAttributes)) return nullptr;
  HANDLE h = zv::handles::Register(std::make_unique<SemaphoreObject>(lInitialCount, lMaximumCount));
  SetLastError(ERROR_SUCCESS);
  return h;
}

BOOL ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LPLONG lpPreviousCount) {
  auto s = zv::handles::LookupAs<SemaphoreObject>(hSemaphore);
  if (!s) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return s->Release(lReleaseCount, lpPreviousCount) ? TRUE : FALSE;
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  return WaitForMultipleObjects(1, &hHandle, FALSE, dwMilliseconds);
}

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds) {
  if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<Waitable>> objects;
  for (DWORD i = 0; i < nCount; ++i) {
    auto w = zv::handles::LookupAs<Waitable>(lpHandles[i]);
    if (!w) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    objects.push_back(std::move(w));
  }
  return zv::waits::Wait(objects, bWaitAll != FALSE, dwMilliseconds);
}

namespace zv::threads {

size_t RunningCount() { return g_running.load(); }

bool WaitForRunningCount(size_t count, uint64_t realMilliseconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMilliseconds);
  while (g_running.load() > count) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void PurgeNamedObjects() { zv::named::Purge(); }

}  // namespace zv::threads
