// The receiving side of the capture benchmarks: a job of the user driver
// that replays every block a PDEV hands over (its block sink).
#pragma once

#include "render/print_job.h"
#include "render/user_driver.h"

struct Replayer {
  CUserDriver driver;
  CPrintJob* job = new CPrintJob(nullptr, 2, nullptr);
  Replayer() { driver.RegisterJob(job); }
  ~Replayer() { driver.DiscardJob(job); }
  static BOOL Sink(void* pContext, const BYTE* pBlock, DWORD cbBlock, DWORD* pcbWritten) {
    auto* self = static_cast<Replayer*>(pContext);
    return self->driver.DrvSplWritePrinter(self->job, pBlock, cbBlock, pcbWritten) ? TRUE : FALSE;
  }
};
