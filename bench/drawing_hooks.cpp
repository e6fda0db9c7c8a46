// Drawing hooks: from the engine's call to the record in the PDEV's record
// buffer, for a line and for a solid rectangle fill with a rectangle clip
// (warm: the region was sent before). Blocks are discarded as they fill.
// The replayed forms go on from the hook to the dispatched event: each full
// block is handed to the user driver's record walk of a job, which turns
// its records into drawing events for the job's feature sets (target: at
// most 2 us a call).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "framework/private_block.h"
#include "platform/winddi.h"
#include "render/print_job.h"
#include "render/printer.h"
#include "render/user_driver.h"
#include "replayer.h"

namespace {

BOOL DiscardSink(void*, const BYTE* pBlock, DWORD cbBlock, DWORD* pcbWritten) {
  benchmark::DoNotOptimize(pBlock);
  *pcbWritten = cbBlock;
  return TRUE;
}

// A PDEV in document mode with a main private block, and its device surface.
struct Page {
  CPrinter printer{nullptr, nullptr, u"Bench"};
  std::vector<BYTE> main = std::vector<BYTE>(1024, 0);
  SURFOBJ device{};
  std::shared_ptr<CLIPOBJ> clip = zv::engine::MakeClip({RECTL{0, 0, 4800, 6800}}, 0x55);
  std::shared_ptr<BRUSHOBJ> brush = zv::engine::MakeBrush({0x336699});

  Page() {
    printer.SetBlockSink(&DiscardSink, nullptr);
    printer.m_dwFlags |= kPrinterFlagDocumentMode;
    PrivateBlockHeader head{};
    head.dwSignature = kPrivateBlockSignature;
    head.dwSize = static_cast<DWORD>(main.size());
    std::memcpy(main.data(), &head, sizeof(head));
    printer.m_pMain = reinterpret_cast<PrivateBlockHeader*>(main.data());
    device.iType = STYPE_DEVICE;
    device.iBitmapFormat = BMF_24BPP;
    device.sizlBitmap = SIZEL{4800, 6800};
    device.dhpdev = reinterpret_cast<DHPDEV>(&printer);
  }
  ~Page() { printer.m_pMain = nullptr; }
};


struct ReplayedPage : Page {
  Replayer replayer;
  ReplayedPage() { printer.SetBlockSink(&Replayer::Sink, &replayer); }
};

template <class P>
void BM_LineTo(benchmark::State& state) {
  P page;
  LONG y = 0;
  for (auto _ : state) {
    y = (y + 1) & 4095;
    benchmark::DoNotOptimize(
        CNtKernel::DrvLineTo(&page.device, page.clip.get(), page.brush.get(), 10, y, 4000, y + 50, nullptr, 0x0D0D));
  }
}
BENCHMARK_TEMPLATE(BM_LineTo, Page);
BENCHMARK_TEMPLATE(BM_LineTo, ReplayedPage);

template <class P>
void BM_SolidRectFill(benchmark::State& state) {
  P page;
  RECTL rect{100, 100, 900, 700};
  for (auto _ : state) {
    benchmark::DoNotOptimize(CNtKernel::DrvBitBlt(&page.device, nullptr, nullptr, page.clip.get(), nullptr, &rect,
                                                  nullptr, nullptr, page.brush.get(), nullptr, 0xF0F0));
  }
}
BENCHMARK_TEMPLATE(BM_SolidRectFill, Page);
BENCHMARK_TEMPLATE(BM_SolidRectFill, ReplayedPage);

}  // namespace

BENCHMARK_MAIN();
