// Faults that leave a job's page incomplete, as the modules that make the
// page (the render module, the PDL module, the feature sets) tell them to
// the job, and the job's word on whether its output still goes anywhere.
//
// A page whose making failed (no memory for the page, a strip or an
// encoder's buffer, a part of the raster work that failed on a worker) is
// never reported as printed: the job keeps the first cause and fails that
// page and its document with it, as it does for a write the spooler lost.
// The print job implements the interface; a job that does not (a test's)
// is reached through the helpers below, which then do nothing.
#pragma once

#include "framework/print_job_api.h"
#include "platform/errors.h"
#include "platform/types.h"

class CApiJobFaults {
 public:
  CApiJobFaults(const CApiJobFaults&) = delete;
  CApiJobFaults& operator=(const CApiJobFaults&) = delete;
  // The page being made cannot be whole, for this cause (a system error
  // code, not 0). The first cause the job keeps stays. The job's thread
  // only.
  virtual void FailPage(DWORD dwError) = 0;
  // Why the job's output is no longer whole or wanted: the first cause
  // kept (a lost write, a failed page), or ERROR_PRINT_CANCELLED once the
  // spooler no longer holds the job (cancelled or deleted); 0 while
  // everything went out. Also from the job's worker threads while the
  // job's thread waits for them.
  virtual DWORD JobFault() = 0;

 protected:
  CApiJobFaults() = default;
  ~CApiJobFaults() = default;
};

// The job's fault interface, or null when the job has none.
inline CApiJobFaults* JobFaultsOf(CApiPrintJob* pJob) { return dynamic_cast<CApiJobFaults*>(pJob); }

// Fails the job's page with the cause (ERROR_GEN_FAILURE for 0); false, so
// that a caller can answer it.
inline bool FailJobPage(CApiPrintJob* pJob, DWORD dwError) {
  if (CApiJobFaults* pFaults = JobFaultsOf(pJob)) pFaults->FailPage(dwError ? dwError : ERROR_GEN_FAILURE);
  return false;
}

// The job's fault (JobFault), 0 for a job without the interface.
inline DWORD JobFaultOf(CApiPrintJob* pJob) {
  CApiJobFaults* pFaults = JobFaultsOf(pJob);
  return pFaults ? pFaults->JobFault() : 0;
}
