// Drawing a 200-object drawing (every kind, half of them turned) at scale
// 0.16 into a memory DC, as the security module's previews do. The budget is
// 50 ms a drawing: the counter budget_ms states it beside the measured time.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "imageedit/sheet.h"
#include "imageedit/zoom.h"
#include "platform/screen.h"
#include "platform/wingdi.h"
#include "platform/wingdi_raster.h"

namespace {

// Builds the sheet and the target once, outside the timed loop, so the figure covers DrawAll
// alone.
void BM_DrawSheet(benchmark::State& state) {
  CCPEZoomInf zoom;
  CCPEZoomInf::SetBase(&zoom, 600);
  CCPEGridInf grid;
  MieEditContext document;
  document.PageWidth = 4800;
  document.PageHeight = 6600;
  document.Zoom = &zoom;
  document.Grid = &grid;
  document.Scale = 0.16;
  document.FieldTexts[3] = "Recipient";
  CCPESheetWnd sheet(&document);
  HBITMAP picture = CreateBitmap(40, 30, 1, 32, nullptr);
  for (int i = 0; i < 200; ++i) {
    const int kind = 1 + i % 6;
    auto object = CCPEObject::Create(&document, kind);
    // The remainders keep each unturned frame on the 4800 x 6600 page: right is at most 4199 +
    // 560, bottom at most 5999 + 300. For i = 50 the corner is (650, 550).
    const int x = (i * 97) % 4200, y = (i * 131) % 6000;
    object->Props.Frame.SetRect(RECT{x, y, x + 400 + i % 5 * 40, y + 300});
    object->Props.BorderOn = 1;
    object->Props.LineStyle = i % 5;
    object->Props.LineWidth = 1 + i % 6;
    object->Props.FillPattern = i % 9;
    object->Props.FillOn = object->Props.FillPattern != kFillNone;
    if (kind == kObjText) object->Init(kind, "Confidential draft", 0.16);
    if (kind == kObjField) {
      const int type = 3;
      // A field takes a pointer to its type number, not a text; type 3 matches the FieldTexts
      // entry set above.
      object->Init(kind, &type, 0.16);
    }
    if (kind == kObjImage) static_cast<CCPEImageObj*>(object.get())->SetFromBitmap(picture, 0.16);
    // Odd i gives kinds 2, 4 and 6, so only those are turned, by 16 to 104 degrees.
    if (i % 2) object->Props.Frame.SetAngle(15 + i % 90);
    sheet.Objects.push_back(std::move(object));
  }
  DeleteObject(picture);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // The page at scale 0.16: 4800 x 0.16 = 768, 6600 x 0.16 = 1056. Made from the screen DC, since
  // a new memory DC holds a monochrome bitmap.
  HBITMAP target = CreateCompatibleBitmap(screen, 768, 1056);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, target);
  for (auto _ : state) {
    sheet.DrawAll(dc);
    benchmark::ClobberMemory();
  }
  // A constant for comparison; exceeding it fails nothing.
  state.counters["budget_ms"] = 50;
  // A bitmap cannot be deleted while selected into a DC.
  SelectObject(dc, old);
  DeleteObject(target);
  DeleteDC(dc);
}
BENCHMARK(BM_DrawSheet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
