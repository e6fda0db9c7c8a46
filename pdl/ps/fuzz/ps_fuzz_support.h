// An emitter for the fuzz targets: the drawing objects' fake job collecting
// nothing, a render object without a DCT encoder (so DCT images take the
// run-length path), and the PDL fuzz targets' input reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fake_print_job.h"
#include "job_fuzz_support.h"
#include "framework/pdl_module_api.h"
#include "pdl/ps/pdl_tpdl.h"

namespace psfuzz {

using jobfuzz::Input;

inline uint16_t Word(Input& in) { return static_cast<uint16_t>(in.Byte() | (in.Byte() << 8)); }
inline int16_t Short(Input& in) { return static_cast<int16_t>(Word(in)); }

class CFuzzRender : public CApiRender {
 public:
  CApiRender* SetPrintJob(CApiPrintJob*) override { return this; }
  void DevModeChanged() override {}
  CApiRender* SetRenderIndex(INT) override { return this; }
  INT GetRenderIndex() override { return 0; }
};

class CFuzzJob : public CFakePrintJob {
 public:
  CFuzzJob() { pRender = &render; }
  BOOL WritePrinterData(const void*, DWORD cb) override {
    written += cb;
    return TRUE;
  }
  CFuzzRender render;
  size_t written = 0;
};

}  // namespace psfuzz
