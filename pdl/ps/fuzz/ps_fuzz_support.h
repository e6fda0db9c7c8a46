// An emitter for the fuzz targets: the drawing objects' fake job collecting
// nothing, a render object without a DCT encoder (so DCT images take the
// run-length path), and an input reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fake_print_job.h"
#include "framework/pdl_module_api.h"
#include "pdl/ps/pdl_tpdl.h"

namespace psfuzz {

class Input {
 public:
  Input(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  std::string Take(size_t want) {
    const size_t n = want < n_ ? want : n_;
    std::string s(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    n_ -= n;
    return s;
  }
  uint8_t Byte() {
    const std::string s = Take(1);
    return s.empty() ? 0 : static_cast<uint8_t>(s[0]);
  }
  uint16_t Word() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
  int16_t Short() { return static_cast<int16_t>(Word()); }
  DWORD Dword() { return Word() | (static_cast<DWORD>(Word()) << 16); }
  size_t Left() const { return n_; }

 private:
  const uint8_t* p_;
  size_t n_;
};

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
