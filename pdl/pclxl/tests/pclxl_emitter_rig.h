// A PCL XL emitter on a test job whose printer data the test shapes
// (DEVMODE, pdMain, destination paper record, quality record, poster), with
// a page open around what the emitter writes.
#pragma once

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "framework/job_faults.h"
#include "framework/modeldata/record.h"
#include "framework/poster_api.h"
#include "pclxl_path_listing.h"
#include "pclxl_test_support.h"
#include "pdl/pclxl/pdl_pclxl.h"

namespace xltest {

class CShapedPrinterData : public mdtest::CTestPrinterData {
 public:
  std::vector<BYTE> dest;     // the destination paper record; empty: none
  std::vector<BYTE> quality;  // the current quality record; empty: none
  ModelDataRecord* GetDestMediaSize() override {
    return dest.empty() ? nullptr : reinterpret_cast<ModelDataRecord*>(dest.data());
  }
  ModelDataRecord* GetCurrentQualityRecord() override {
    return quality.empty() ? nullptr : reinterpret_cast<ModelDataRecord*>(quality.data());
  }
};

class CShapedJob : public CTestPrintJob, public CApiJobFaults {
 public:
  CShapedPrinterData data;
  CApiPoster* pPoster = nullptr;
  CApiPrinterData* GetPrinterData() override { return &data; }
  CApiPoster* GetPosterFeatureSet() override { return pPoster; }
  // The first cause of a failed page, and what the job answers as its
  // fault before one (ERROR_PRINT_CANCELLED: the spooler dropped it; a
  // worker may set it).
  std::atomic<DWORD> dwPageFault{0};  // set by the job's thread or a worker, read by both
  std::atomic<DWORD> dwDropped{0};
  void FailPage(DWORD dwError) override {
    DWORD dwNone = 0;
    dwPageFault.compare_exchange_strong(dwNone, dwError);
  }
  DWORD JobFault() override {
    const DWORD dwFault = dwPageFault.load();
    return dwFault ? dwFault : dwDropped.load();
  }
};

// A model-data record of the given section and length, zero-filled.
inline std::vector<BYTE> Record(WORD section, DWORD length) {
  std::vector<BYTE> r(length, 0);
  const ModelDataRecord header{section, 0, length, MD_SIGNATURE};
  std::memcpy(r.data(), &header, sizeof(header));
  return r;
}

template <typename T>
void Put(std::vector<BYTE>& bytes, size_t at, T value) {
  std::memcpy(bytes.data() + at, &value, sizeof(T));
}

struct EmitterRig {
  mdtest::ModelImage image;
  CShapedJob job;
  CPdlPclXL pdl;

  EmitterRig() {
    image.AddHeader();
    job.data.UseImage(image);
    job.data.UseDevMode(mdtest::MakeDevMode());
    job.data.UseSetup();
    pdl.SetPrintJob(&job);
  }
  DEVMODEW* DevMode() { return job.data.GetDevModeW(); }
  template <typename T>
  void Main(DWORD offset, T value) {
    mdtest::PutMain(job.data, offset, value);
  }
  CPclXLPrinter& W() { return *pdl.Writer(); }
  void OpenPage() {
    job.output += kStreamHeader;
    W().BeginSession(0, 600, 600, 0);
    W().OpenDataSource(0, 1);
    W().BeginPage(0, 1, 2, nullptr, -1, false, false);
  }
  // Closes the page; the stream must decode strictly.
  pxldec::Result Close() {
    W().EndPage(1);
    W().CloseDataSource();
    W().EndSession();
    pxldec::Result r;
    EXPECT_TRUE(DecodesStrictly(job.output, &r));
    return r;
  }
  DecodedPath ClosePath() { return PathOf(job.output, Close()); }
};

}  // namespace xltest
