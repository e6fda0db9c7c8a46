// CWorkerPool.
#include "framework/worker_pool.h"

#include <algorithm>

#include "framework/debug.h"
#include "platform/settings.h"

unsigned CWorkerPool::Threads() {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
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

void CWorkerPool::RunParts() {
  // Called with m_mutex held; runs the parts without it.
  std::unique_lock<std::mutex> lock(m_mutex, std::adopt_lock);
  while (!m_bFailed && m_nNext < m_nParts) {
    const size_t i = m_nNext++;
    const std::function<bool(size_t)>& part = *m_pPart;
    lock.unlock();
    bool bOk = false;
    try {
      bOk = part(i);
    } catch (...) {
      bOk = false;
    }
    lock.lock();
    if (!bOk) m_bFailed = true;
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
  const unsigned nThreads = static_cast<unsigned>(std::min<size_t>(Threads(), nParts));
  if (nThreads <= 1 || !StartThreads(nThreads)) {
    for (size_t i = 0; i < nParts; ++i) {
      try {
        if (!part(i)) return false;
      } catch (...) {
        return false;
      }
    }
    return true;
  }
  std::unique_lock<std::mutex> lock(m_mutex);
  m_pPart = &part;
  m_nParts = nParts;
  m_nNext = 0;
  m_bFailed = false;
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
  m_pPart = nullptr;
  m_nParts = 0;
  return bOk;
}
