// The preview panel's layout picture of a 25-up sheet with page borders,
// badges, order arrows, a binding band, staples and punch holes, computed
// and painted into a 32-bpp bitmap of the picture area in at most 3 ms.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "framework/pdmain.h"
#include "platform/wingdi.h"
#include "platform/wingdi_raster.h"
#include "uifeat/layout_picture.h"

namespace {

// Builds one sheet description by hand and times the two steps from it to pixels: computing the
// picture, then painting it through a memory DC. The input structure holds plain pointers to the
// paper list, raw records, model header and settings, so those locals must live until the loop
// ends. Setup and bitmap creation stay outside the timing, while the picture object is new in
// every iteration.
void BM_LayoutPaint25Up(benchmark::State& state) {
  std::vector<BYTE> records(panel::kPaperRecordSize, 0);
  const WORD w = 2100, h = 2970, id = 1;
  const SHORT code = 9;
  std::memcpy(records.data() + 12, &id, 2);
  std::memcpy(records.data() + 16, &code, 2);
  std::memcpy(records.data() + 24, &w, 2);
  std::memcpy(records.data() + 26, &h, 2);
  std::vector<BYTE> header(MD_MODEL_HEADER_SIZE, 0);
  const DWORD len = MD_MODEL_HEADER_SIZE, caps = 1u << 17;
  std::memcpy(header.data() + 4, &len, 4);
  std::memcpy(header.data() + 210, &caps, 4);
  auto main = std::make_unique<PDMAIN>();
  // Zeroing has to come before the assignments below; it leaves 0 in the fields they do not set.
  std::memset(main.get(), 0, sizeof(PDMAIN));
  main->Nup.wPagesPerSheet = 25;
  main->Nup.dwFlags = 1;
  main->Scale.wScalePercent = 100;
  main->wFitScale = 100;
  main->wFeedingEdge = 1u << 9;
  main->Staple.wStaple = 3 | (1u << 9);
  main->Punch.wPunch = 3 | (1u << 15);
  main->Binding.dGutter = 0.4;
  main->Binding.dGutterY = 0.3;
  panel::PaperRecords paper;
  // The 9 equals the code stored at offset 16 of the single record.
  panel::LoadPaperRecords(records.data(), 1, 9, *main, nullptr, &paper);
  panel::LayoutInput in;
  in.pMain = main.get();
  in.dmOrientation = 1;
  in.pPaper = &paper;
  in.pRecords = records.data();
  in.nRecordCount = 1;
  in.device.pModelHeader = reinterpret_cast<const ModelDataRecord*>(header.data());
  in.nWidth = 300;
  in.nHeight = 400;

  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = in.nWidth;
  // A negative height makes the DIB top-down; 300 x 400 at 4 bytes a pixel takes 480000 bytes.
  bi.bmiHeader.biHeight = -in.nHeight;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  HDC hdc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(hdc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!hdc || !bmp) {
    state.SkipWithError("no bitmap");
    return;
  }
  HGDIOBJ old = SelectObject(hdc, bmp);
  for (auto _ : state) {
    panel::LayoutPicture pic;
    panel::ComputeLayoutPicture(in, &pic);
    panel::PaintLayoutPicture(hdc, pic);
    benchmark::DoNotOptimize(bits);
  }
  // A bitmap cannot be deleted while selected into a DC, so the old one goes back first.
  SelectObject(hdc, old);
  DeleteObject(bmp);
  DeleteDC(hdc);
}
BENCHMARK(BM_LayoutPaint25Up)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
