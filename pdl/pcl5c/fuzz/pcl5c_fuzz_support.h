// What the PCL5c fuzz targets share: the command writer's input read as
// bytes, little-endian words, 32-bit numbers and reals (0 past its end), a
// job that keeps every byte written, and one that also hands out printer
// data with a setup record and the page state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fake_print_job.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "platform/types.h"

namespace pcl5fuzz {

class Input {
 public:
  Input(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  bool Empty() const { return n_ == 0; }
  uint8_t Byte() {
    if (!n_) return 0;
    --n_;
    return *p_++;
  }
  WORD Word() { return static_cast<WORD>(Byte() | (Byte() << 8)); }
  INT Int() { return static_cast<INT>(static_cast<DWORD>(Word()) | (static_cast<DWORD>(Word()) << 16)); }
  FLOAT Real() {
    const DWORD bits = static_cast<DWORD>(Int());
    FLOAT f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  // cb bytes into p (zeros past the end).
  void Fill(void* p, size_t cb) {
    auto* out = static_cast<uint8_t*>(p);
    for (size_t i = 0; i < cb; ++i) out[i] = Byte();
  }
  // What is left, untaken: its start, and its size in *pn.
  const uint8_t* Rest(size_t* pn) {
    *pn = n_;
    return p_;
  }

 private:
  const uint8_t* p_;
  size_t n_;
};

class CCollectingJob : public CFakePrintJob {
 public:
  std::string output;
  BOOL WritePrinterData(const void* p, DWORD cb) override {
    output.append(static_cast<const char*>(p), cb);
    return TRUE;
  }
};

class CFuzzPrinterData : public CPrinterData {
 public:
  alignas(8) PRINTER_SETUP setup{};
  PRINTER_SETUP* GetPrinterSetup() override { return &setup; }
};

class CSettingsJob : public CFakePrintJob {
 public:
  CFuzzPrinterData data;
  std::string output;
  DWORD pageState[2] = {1, 0};
  BOOL WritePrinterData(const void* p, DWORD cb) override {
    output.append(static_cast<const char*>(p), cb);
    return TRUE;
  }
  CApiPrinterData* GetPrinterData() override { return &data; }
  DWORD* GetPageState() override { return pageState; }
};

}  // namespace pcl5fuzz
