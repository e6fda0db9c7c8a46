// CWorkerPool.
#include "framework/worker_pool.h"

#include <algorithm>
#include <new>

#include "framework/debug.h"
#include "platform/errors.h"
#include "platform/settings.h"
#include "platform/sysinfo.h"
#include "platform/testpoint.h"
#include "platform/threads.h"

unsigned CWorkerPool::Threads() {
  // The processors the process may run on (a process confined to some of
  // the machine's gets no more threads than those).
  static const unsigned kCores = [] {
    unsigned n = std::max(1u, std::thread::hardware_concurrency());
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process)
      n = std::min(n, static_cast<unsigned>(__builtin_popcountll(static_cast<unsigned long long>(process))));
    return std::max(1u, n);
  }();
  const unsigned cores = kCores;
  const long long wanted = zv::settings::GetInt("RasterThreads", 0);
  if (wanted <= 0) return cores;
  return static_cast<unsigned>(std::min<long long>(wanted, cores));
}

CWorkerPool::~CWorkerPool() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStop = true;
  }
  m_wake.notify_all();
  for (std::thread& t : m_threads) t.join();
}

bool CWorkerPool::StartThreads(unsigned nThreads) {
  // The caller is one of the threads.
  while (m_threads.size() + 1 < nThreads) {
    try {
      m_threads.emplace_back([this] { Work(); });
    } catch (const std::exception&) {
      DebugPrint("CWorkerPool: no thread could be started beside %u\n", static_cast<unsigned>(m_threads.size()));
      return !m_threads.empty();
    }
  }
  return true;
}

void CWorkerPool::StopWhen(std::function<DWORD()> check) { m_stopCheck = std::move(check); }

DWORD CWorkerPool::RunPart(const std::function<bool(size_t)>& part, size_t i) {
  if (m_stopCheck)
    if (const DWORD dwStop = m_stopCheck()) return dwStop;
  if (zv::testpoint::Fails(zv::testpoint::kRasterPart)) return ERROR_NOT_ENOUGH_MEMORY;
  SetLastError(ERROR_SUCCESS);
  try {
    if (part(i)) return 0;
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  } catch (...) {
    return ERROR_GEN_FAILURE;
  }
  const DWORD dwError = GetLastError();
  return dwError ? dwError : ERROR_GEN_FAILURE;
}

void CWorkerPool::RunParts() {
  // Called with m_mutex held; runs the parts without it.
  std::unique_lock<std::mutex> lock(m_mutex, std::adopt_lock);
  while (!m_bFailed && m_nNext < m_nParts) {
    const size_t i = m_nNext++;
    const std::function<bool(size_t)>& part = *m_pPart;
    lock.unlock();
    const DWORD dwFault = RunPart(part, i);
    lock.lock();
    if (dwFault && !m_bFailed) {
      m_bFailed = true;
      m_dwFault = dwFault;
    }
  }
  lock.release();
}

void CWorkerPool::Work() {
  std::unique_lock<std::mutex> lock(m_mutex);
  unsigned long long seen = m_generation;
  for (;;) {
    m_wake.wait(lock, [&] { return m_bStop || (m_generation != seen && m_nWanted > 0); });
    if (m_bStop) return;
    seen = m_generation;
    --m_nWanted;
    ++m_nBusy;
    lock.release();
    RunParts();
    lock = std::unique_lock<std::mutex>(m_mutex, std::adopt_lock);
    --m_nBusy;
    m_idle.notify_all();
  }
}

bool CWorkerPool::Run(size_t nParts, const std::function<bool(size_t)>& part) {
  if (nParts == 0) return true;
  // The caller's last error stays as it was when the work succeeds.
  const DWORD dwCallerError = GetLastError();
  const unsigned nThreads = static_cast<unsigned>(std::min<size_t>(Threads(), nParts));
  if (nThreads <= 1 || !StartThreads(nThreads)) {
    for (size_t i = 0; i < nParts; ++i) {
      if (const DWORD dwFault = RunPart(part, i)) {
        SetLastError(dwFault);
        return false;
      }
    }
    SetLastError(dwCallerError);
    return true;
  }
  std::unique_lock<std::mutex> lock(m_mutex);
  m_pPart = &part;
  m_nParts = nParts;
  m_nNext = 0;
  m_bFailed = false;
  m_dwFault = 0;
  m_nWanted = static_cast<unsigned>(std::min<size_t>(m_threads.size(), nThreads - 1));
  ++m_generation;
  m_wake.notify_all();
  lock.release();
  RunParts();
  lock = std::unique_lock<std::mutex>(m_mutex, std::adopt_lock);
  // No thread joins this work once it is handed out whole; wait for those
  // still running a part.
  m_nWanted = 0;
  m_idle.wait(lock, [&] { return m_nBusy == 0; });
  const bool bOk = !m_bFailed;
  const DWORD dwFault = m_dwFault;
  m_pPart = nullptr;
  m_nParts = 0;
  SetLastError(bOk ? dwCallerError : dwFault);
  return bOk;
}
