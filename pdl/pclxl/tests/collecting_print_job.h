// A print job that keeps every byte written to it, for the writer's fuzz
// target and benchmark.
#pragma once

#include <string>

#include "fake_print_job.h"

class CCollectingPrintJob : public CFakePrintJob {
 public:
  std::string output;
  BOOL WritePrinterData(const void* p, DWORD cb) override {
    output.append(static_cast<const char*>(p), cb);
    return TRUE;
  }
};
