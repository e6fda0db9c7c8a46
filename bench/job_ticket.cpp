// The job ticket of a PCL-family job: the full PJL header and the long
// command-language block for a fully featured settings set (colour device
// with colour adjustment, status notification, job storage with a private
// key, user login, user box, job information, finishing) take at most
// 0.5 ms together, warm (they are written once per job).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_print_job.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "pdl/pdl_init.h"

namespace {

class CBenchPrinterData : public CPrinterData {
 public:
  alignas(8) PRINTER_SETUP setup{};
  PRINTER_SETUP* GetPrinterSetup() override { return &setup; }
  WORD GetLanguageId() override { return 0x0409; }
};

class CBenchJob : public CFakePrintJob {
 public:
  CBenchPrinterData pd;
  std::string output;
  std::u16string document = u"Quarterly report.docx";
  BOOL WritePrinterData(const void* p, DWORD cb) override {
    output.append(static_cast<const char*>(p), cb);
    return TRUE;
  }
  CApiPrinterData* GetPrinterData() override { return &pd; }
  LPWSTR GetDocumentName() override { return document.data(); }
};

template <typename T>
void Put(std::vector<BYTE>& bytes, size_t at, T v) {
  std::memcpy(&bytes[at], &v, sizeof v);
}

void FullyFeatured(CBenchJob& job) {
  std::vector<BYTE> image(MD_MODEL_HEADER_SIZE + MD_OUTPUT_BIN_SIZE, 0);
  const ModelDataRecord header{MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE, MD_SIGNATURE};
  std::memcpy(image.data(), &header, sizeof header);
  Put<DWORD>(image, 190, 1u | (1u << 12) | (1u << 13) | (1u << 26));
  Put<DWORD>(image, 194, (4u << 26) | (3u << 5) | (1u << 20));
  Put<DWORD>(image, 198, (1u << 25) | (1u << 26));
  Put<DWORD>(image, 206, 3u | (1u << 4) | (1u << 17) | (1u << 18) | (1u << 28));
  Put<DWORD>(image, 210, (1u << 12) | (1u << 17) | (1u << 22) | (1u << 24) | (1u << 29) | (1u << 30));
  Put<DWORD>(image, 214, (1u << 12) | (1u << 17) | (1u << 18) | (1u << 20) | (1u << 23) | (1u << 24));
  Put<DWORD>(image, 218, 1u | 4u);
  Put<WORD>(image, 296, 1);
  Put<WORD>(image, 308, 2);
  const ModelDataRecord bin{MD_SECTION_OUTPUT_BIN, 0, MD_OUTPUT_BIN_SIZE, MD_SIGNATURE};
  std::memcpy(&image[MD_MODEL_HEADER_SIZE], &bin, sizeof bin);
  Put<WORD>(image, MD_MODEL_HEADER_SIZE + 14, 4);
  job.pd.SetModelDataForTest(image.data(), static_cast<DWORD>(image.size()));

  std::vector<BYTE> dm(kDevModeWSize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(dm.data());
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  pDevMode->dmPaperSize = 9;
  pDevMode->dmOrientation = 1;
  pDevMode->dmCopies = 3;
  pDevMode->dmPrintQuality = 600;
  const PrivateBlockHeader main{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0, kMainBlockSize};
  std::memcpy(dm.data() + kDevModeWPublicSize, &main, sizeof main);
  const size_t m = kDevModeWPublicSize;
  Put<DWORD>(dm, m + 16, (1u << 7) | (1u << 10) | (1u << 24) | (1u << 30) | (2u << 20));
  Put<WORD>(dm, m + 64, 1);
  Put<DWORD>(dm, m + 240, (1u << 20) | (1u << 21) | 3u);
  Put<WORD>(dm, m + 408, 1);
  Put<WORD>(dm, m + 436, 3);
  Put<DWORD>(dm, m + 552, 3);
  Put<DWORD>(dm, m + 612, 1);
  Put<DWORD>(dm, m + 680, 1);
  Put<BYTE>(dm, m + 938, 1);
  job.pd.SetCurrentDevModeWForTest(dm.data(), dm.size());

  auto* s = reinterpret_cast<BYTE*>(&job.pd.setup);
  job.pd.setup.dwSize = kPrinterSetupSize;
  job.pd.setup.dwVersion = kPrinterSetupVersion;
  std::memcpy(s + 8, "\x06\x10\x00\x00", 4);
  const DWORD dwDriverOptions = (1u << 2) | (1u << 3) | (1u << 6) | (1u << 21);
  std::memcpy(s + 16, &dwDriverOptions, 4);
  std::memcpy(s + 22, "ACCT42", 7);
  s[1020] = 1;
}

void BM_FullHeaderAndLongBlock(benchmark::State& state) {
  CBenchJob job;
  FullyFeatured(job);
  CPDLInit init;
  init.m_dwPdlId = CPDLInit::kPdlIdPcl5e;
  for (auto _ : state) {
    job.output.clear();
    init.SendPJLJobHeader(&job);
    init.SendQuillcodeJobHeader(&job);
    benchmark::DoNotOptimize(job.output.data());
  }
  state.counters["bytes"] = static_cast<double>(job.output.size());
}
BENCHMARK(BM_FullHeaderAndLongBlock)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
