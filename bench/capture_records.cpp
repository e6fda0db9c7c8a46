// Capture stream speed: the PDEV writing records into 128 KB blocks, and the
// same blocks walked by the user driver's record intake (target: at least
// 500 MB/s).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "render/jthd_record.h"
#include "render/print_job.h"
#include "render/printer.h"
#include "render/user_driver.h"

namespace {

// A drawing-sized mix: small fixed-size records with now and then a record
// carrying bulk data (bitmap rows, pass-through data) that spans blocks.
// The types are ones the intake skips by length, so the walk itself is
// measured rather than a replay.
struct RecordMix {
  std::vector<BYTE> small;  // 60-byte record
  std::vector<BYTE> bulkHead;
  std::vector<BYTE> bulkData;

  RecordMix() : small(60, 0x11), bulkHead(20, 0), bulkData(48 * 1024, 0x22) {
    const JtHdRecord s = MakeJtHdRecord(23, static_cast<DWORD>(small.size()));
    std::memcpy(small.data(), &s, sizeof(s));
    const JtHdRecord b = MakeJtHdRecord(19, static_cast<DWORD>(bulkHead.size() + bulkData.size()));
    std::memcpy(bulkHead.data(), &b, sizeof(b));
  }

  // Writes about cbTarget bytes of records (with bBulk, every 64th record
  // carries bulk data); returns the bytes written.
  size_t Write(CPrinter& printer, size_t cbTarget, bool bBulk) const {
    size_t cb = 0;
    for (size_t i = 0; cb < cbTarget; ++i) {
      if (bBulk && i % 64 == 63) {
        cb += printer.WriteRecord(bulkHead.data(), static_cast<ULONG>(bulkHead.size()), TRUE, FALSE, 20);
        cb += printer.WriteRecord(bulkData.data(), static_cast<ULONG>(bulkData.size()), FALSE, FALSE, 0);
      } else {
        cb += printer.WriteRecord(small.data(), static_cast<ULONG>(small.size()), TRUE, FALSE, 12);
      }
    }
    printer.FlushBuffer();
    return cb;
  }
};

constexpr size_t kBytesPerIteration = 8u << 20;

BOOL DiscardSink(void* pContext, const BYTE* pBlock, DWORD cbBlock, DWORD* pcbWritten) {
  benchmark::DoNotOptimize(pBlock);
  *static_cast<size_t*>(pContext) += cbBlock;
  *pcbWritten = cbBlock;
  return TRUE;
}

void BM_WriteRecords(benchmark::State& state) {
  const RecordMix mix;
  CPrinter printer(nullptr, nullptr, u"Bench");
  size_t cbHandedOver = 0;
  printer.SetBlockSink(&DiscardSink, &cbHandedOver);
  printer.m_dwFlags |= kPrinterFlagDocumentMode;
  size_t cbTotal = 0;
  for (auto _ : state) cbTotal += mix.Write(printer, kBytesPerIteration, state.range(0) != 0);
  state.SetBytesProcessed(static_cast<int64_t>(cbTotal));
  state.counters["blocks"] = benchmark::Counter(static_cast<double>(cbHandedOver) / kJtHdBlockSize,
                                                benchmark::Counter::kAvgIterations);
}
// Argument: 0 small records only, 1 with bulk records.
BENCHMARK(BM_WriteRecords)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

struct IntakeSink {
  CUserDriver* pUserDriver;
  CPrintJob* pJob;
  bool bFailed = false;

  static BOOL Sink(void* pContext, const BYTE* pBlock, DWORD cbBlock, DWORD* pcbWritten) {
    auto* self = static_cast<IntakeSink*>(pContext);
    if (!self->pUserDriver->ProcessRecords(self->pJob, pBlock, cbBlock, pcbWritten, false)) self->bFailed = true;
    return TRUE;
  }
};

void BM_WriteAndWalkRecords(benchmark::State& state) {
  const RecordMix mix;
  CUserDriver userDriver;
  CPrintJob job(nullptr, 0, nullptr);
  IntakeSink sink{&userDriver, &job};
  CPrinter printer(nullptr, nullptr, u"Bench");
  printer.SetBlockSink(&IntakeSink::Sink, &sink);
  printer.m_dwFlags |= kPrinterFlagDocumentMode;
  size_t cbTotal = 0;
  for (auto _ : state) cbTotal += mix.Write(printer, kBytesPerIteration, state.range(0) != 0);
  if (sink.bFailed) state.SkipWithError("the intake refused a block");
  state.SetBytesProcessed(static_cast<int64_t>(cbTotal));
}
BENCHMARK(BM_WriteAndWalkRecords)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
