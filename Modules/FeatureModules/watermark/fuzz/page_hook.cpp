// Arbitrary bytes as one page through the watermark's page hook: a PDL id,
// the page's orientation and mode flags, its page information and number,
// block 20000 (the first 836 bytes after the head, the header kept as
// given) and the outline of tagged data 2 (the rest). Nothing may be read
// past the block or the outline; every figure drawn has its points.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "render_watermark_support.h"
#include "watermark/render_watermark.h"

namespace {

constexpr size_t kHead = 14;
constexpr INT kPdlIds[] = {0, 1, 2, 3, 7, 9, 13, 5};

class HookPrinterData : public CPrinterData {
 public:
  alignas(8) PRINTER_SETUP setup{};
  PRINTER_SETUP* GetPrinterSetup() override { return &setup; }
  bool GetPaperSizeDevUnits(SIZEL* pSize, INT) override {
    *pSize = SIZEL{4960, 7016};
    return true;
  }
  // No file is opened: an image path of the input names nothing.
  bool FileExistsInFolder(LPCWSTR, LPCWSTR) override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHead) return 0;
  const INT nPdl = kPdlIds[data[0] % 8];
  const BYTE flags = data[1];
  WatermarkPageInfo info{};
  std::memcpy(&info, data + 2, sizeof(info));
  INT nPage = 0;
  std::memcpy(&nPage, data + 10, sizeof(nPage));
  data += kHead;
  size -= kHead;
  const size_t cbBlock = size < kWatermarkBlockSize ? size : kWatermarkBlockSize;

  // pdMain, then the block bytes as given and a short zero tail: a header
  // that claims more than its bytes ends the walk.
  const size_t cbArea = kPdMainSize + cbBlock + 16;
  std::vector<BYTE> dm(kDevModeWPublicSize + cbArea, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(dm.data());
  pDevMode->dmSpecVersion = 0x401;
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = static_cast<WORD>(cbArea);
  pDevMode->dmOrientation = (flags & 4) ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  pDevMode->dmPrintQuality = 600;
  pDevMode->dmYResolution = 600;
  BYTE* pArea = dm.data() + kDevModeWPublicSize;
  const PrivateBlockHeader main{kPrivateBlockSignature, kBlockIdMain, 0, kPdMainVersion, 0, kPdMainSize};
  std::memcpy(pArea, &main, sizeof(main));
  std::memcpy(pArea + kPdMainSize, data, cbBlock);

  HookPrinterData pd;
  pd.setup.dwSize = kPrinterSetupSize;
  pd.setup.dwRasterFlags = (flags & 1) ? 1 : 0;
  pd.setup.sAdminFlags.dwFlags = (flags & 8) ? 0x80 : 0;
  if (!pd.SetCurrentDevModeWForTest(dm.data(), dm.size())) return 0;

  wmtest::TestJob job;
  wmtest::TestPdl pdl;
  wmtest::TestRender render;
  job.pData = &pd;
  job.pRender = &render;
  job.transform.dwFlags = (flags & 2) ? 0x4 : 0;
  job.outline.assign(data + cbBlock, data + size);
  CWatermark wm;
  wm.SetPrintJob(&job);
  RECT rc{0, 0, 4800, 6800};
  wm.OnPdlEvent(nPdl, &pdl, &job, kWatermarkPhaseStartPage, &rc, 1.0f, nPage, &info);
  wm.OnPdlEvent(nPdl, &pdl, &job, kWatermarkPhaseEndPage, &rc, (flags & 16) ? 0.5f : 1.0f, nPage, nullptr);
  for (const wmtest::Fill& f : pdl.fills)
    for (const auto& fig : f.figures)
      if (fig.empty()) std::abort();
  return 0;
}
