// Glyph service of the fixed font set: a native outline (target: at most
// 20 us a glyph) and a rendered glyph bitmap (target: at most 50 us a glyph)
// of Liberation Sans at 600 dpi sizes, through the GDI calls the font
// manager uses.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/wingdi.h"

namespace {

constexpr MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// A memory DC with a 12-point font at 600 dpi selected.
struct GlyphDc {
  GlyphDc() {
    dc = CreateCompatibleDC(nullptr);
    font = CreateFontW(-100, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS, 0, PROOF_QUALITY, 0, u"Arial");
    old = SelectObject(dc, font);
  }
  ~GlyphDc() {
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
  }
  HDC dc;
  HFONT font;
  HGDIOBJ old;
};

// GetGlyphOutlineW of A to Z in turn in one format.
void BM_GlyphOutline(benchmark::State& state, UINT format) {
  GlyphDc g;
  std::vector<BYTE> buffer(65536);
  GLYPHMETRICS gm{};
  UINT code = 'A';
  for (auto _ : state) {
    const DWORD n =
        GetGlyphOutlineW(g.dc, code, format, &gm, static_cast<DWORD>(buffer.size()), buffer.data(), &kIdentity);
    benchmark::DoNotOptimize(n);
    code = code == 'Z' ? 'A' : code + 1;
  }
}
BENCHMARK_CAPTURE(BM_GlyphOutline, native, GGO_NATIVE);
BENCHMARK_CAPTURE(BM_GlyphOutline, bitmap, GGO_BITMAP);

// A glyph drawn with text output into a 1-bpp DIB section, the font
// manager's rendered form.
void BM_RenderedGlyph(benchmark::State& state) {
  GlyphDc g;
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD c[2];
  } bi{{40, 160, -140, 1, 1, BI_RGB, 0, 0, 0, 0, 0}, {{0, 0, 0, 0}, {255, 255, 255, 0}}};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(g.dc, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ oldBitmap = SelectObject(g.dc, bitmap);
  char16_t code = u'A';
  for (auto _ : state) {
    benchmark::DoNotOptimize(ExtTextOutW(g.dc, 20, 0, 0, nullptr, &code, 1, nullptr));
    code = code == u'Z' ? u'A' : static_cast<char16_t>(code + 1);
  }
  SelectObject(g.dc, oldBitmap);
  DeleteObject(bitmap);
}
BENCHMARK(BM_RenderedGlyph);

}  // namespace

BENCHMARK_MAIN();
