// Worker threads for the raster work of one job: a pool owned by the object
// that uses it (the render module, the PDL module), started when first
// needed and joined when its owner goes, so no thread outlives the job.
// The threads run the parts of one piece of work at a time; the calling
// thread runs parts too and returns once every part has run.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/types.h"

class CWorkerPool {
 public:
  CWorkerPool() = default;
  CWorkerPool(const CWorkerPool&) = delete;
  CWorkerPool& operator=(const CWorkerPool&) = delete;
  ~CWorkerPool();

  // Runs part(i) for every i below nParts, on up to Threads() threads, and
  // returns when all have run: true when every part answered true. A part
  // that answers false or throws fails the work; the parts not yet begun
  // are then not run. With one thread, or one part, everything runs on the
  // caller's thread in order. A failed work leaves its cause as the
  // caller's last error: the last error a part that answered false left
  // on its thread (ERROR_GEN_FAILURE when none), ERROR_NOT_ENOUGH_MEMORY for
  // a part that threw std::bad_alloc (or that the test point
  // zv::testpoint::kRasterPart failed), or the stop check's answer.
  bool Run(size_t nParts, const std::function<bool(size_t)>& part);

  // A check asked before each part, on the thread that is to run it: a
  // non-zero answer (the cause, such as ERROR_PRINT_CANCELLED for a job
  // the spooler dropped) ends the work there. Set it while no work runs;
  // an empty function removes it.
  void StopWhen(std::function<DWORD()> check);

  // The threads the raster work uses: the setting "RasterThreads" (1 or
  // more; 0 or missing: the machine's cores), at most the machine's cores.
  static unsigned Threads();

 private:
  void Work();
  // Runs parts of the current work until none is left or one failed.
  void RunParts();
  // Runs one part: 0, or the cause of its failure.
  DWORD RunPart(const std::function<bool(size_t)>& part, size_t i);
  bool StartThreads(unsigned nThreads);

  std::mutex m_mutex;
  std::condition_variable m_wake;  // new work, or the end
  std::condition_variable m_idle;  // a thread finished its share
  std::vector<std::thread> m_threads;
  const std::function<bool(size_t)>* m_pPart = nullptr;
  size_t m_nParts = 0;
  size_t m_nNext = 0;      // the next part to hand out
  size_t m_nBusy = 0;      // threads inside the current work
  unsigned m_nWanted = 0;  // threads that may join the current work
  unsigned long long m_generation = 0;
  bool m_bFailed = false;
  DWORD m_dwFault = 0;  // the cause of the current work's first failed part
  bool m_bStop = false;
  std::function<DWORD()> m_stopCheck;
};
