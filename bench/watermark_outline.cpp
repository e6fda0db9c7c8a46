// The watermark text's outline block: the outline of a 40-character text at
// height 500 in DejaVu Sans, as the document events send it after every
// creation of a printer device context (target: at most three times as long
// as FreeType's own loading and decomposing of the same glyphs at the same
// size, measured in the same run: BM_FreeTypeGlyphs). BM_WatermarkOutlineBlock
// makes the block SendWatermarkOutline sends from the document settings.
// With ZV_WATERMARK_BENCH_BLOCK=FILE in the environment the block is written
// to FILE, for comparing the output of two builds.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "flat_test_printer.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "platform/wingdi.h"
#include "ui/document_events.h"

namespace {

constexpr char16_t kText[] = u"CONFIDENTIAL - DRAFT COPY - NOT FOR SALE";
static_assert(std::size(kText) - 1 == 40);
constexpr char kFace[] = "DejaVu Sans";
constexpr char kFontFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A DEVMODE with the main block and, after it, an enabled text watermark.
std::vector<BYTE> WatermarkDevMode() {
  std::vector<BYTE> dm = zvtest::MainDevMode();
  WatermarkBlock wm{};
  wm.header = PrivateBlockHeader{kPrivateBlockSignature, kBlockIdWatermark, 0, kPrivateBlockVersion, 0,
                                 kWatermarkBlockSize};
  wm.Enabled = 1;
  std::memcpy(wm.Text, kText, 40 * sizeof(char16_t));
  std::snprintf(wm.FontName, sizeof wm.FontName, "%s", kFace);
  std::memcpy(dm.data() + kDevModeWPublicSize + kMainBlockSize, &wm, sizeof wm);
  return dm;
}

class BenchPrinterData : public CPrinterData {
 public:
  bool Use(const std::vector<BYTE>& dm) { return SetCurrentDevModeWForTest(dm.data(), dm.size()); }
};

void BM_WatermarkOutlineBlock(benchmark::State& state) {
  BenchPrinterData pd;
  if (!pd.Use(WatermarkDevMode())) {
    state.SkipWithError("the DEVMODE was refused");
    return;
  }
  const std::vector<BYTE> first = zv::ui::WatermarkOutlineBlock(&pd);
  const size_t cb = first.size();
  if (cb <= 20) {
    state.SkipWithError("no outline");
    return;
  }
  if (const char* path = std::getenv("ZV_WATERMARK_BENCH_BLOCK"); path && *path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(first.data()), static_cast<std::streamsize>(cb));
    if (!out.flush()) {
      state.SkipWithError("the block could not be written");
      return;
    }
  }
  for (auto _ : state) {
    std::vector<BYTE> block = zv::ui::WatermarkOutlineBlock(&pd);
    benchmark::DoNotOptimize(block.data());
  }
  state.counters["bytes"] = static_cast<double>(cb);
}
BENCHMARK(BM_WatermarkOutlineBlock)->Unit(benchmark::kMicrosecond);

// FreeType alone: the 40 glyphs of the same face at the same size loaded
// unhinted and decomposed into their segments.
struct Counts {
  long moves = 0, lines = 0, curves = 0;
};
int MoveTo(const FT_Vector*, void* p) { return ++static_cast<Counts*>(p)->moves, 0; }
int LineTo(const FT_Vector*, void* p) { return ++static_cast<Counts*>(p)->lines, 0; }
int ConicTo(const FT_Vector*, const FT_Vector*, void* p) { return ++static_cast<Counts*>(p)->curves, 0; }
int CubicTo(const FT_Vector*, const FT_Vector*, const FT_Vector*, void* p) {
  return ++static_cast<Counts*>(p)->curves, 0;
}

void BM_FreeTypeGlyphs(benchmark::State& state) {
  std::ifstream in(kFontFile, std::ios::binary);
  const std::vector<FT_Byte> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  if (file.empty() || FT_Init_FreeType(&lib) != 0 ||
      FT_New_Memory_Face(lib, file.data(), static_cast<FT_Long>(file.size()), 0, &face) != 0) {
    state.SkipWithError("no font");
    if (lib) FT_Done_FreeType(lib);
    return;
  }
  // A cell height of 500: the em is 500 of the ascent and descent together.
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const double cell = os2 ? os2->usWinAscent + os2->usWinDescent : face->ascender - face->descender;
  FT_Set_Char_Size(face, 0, std::lround(500.0 * face->units_per_EM / cell * 64), 72, 72);
  const FT_Outline_Funcs funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
  Counts counts;
  for (auto _ : state) {
    for (size_t i = 0; i < 40; ++i) {
      const FT_UInt glyph = FT_Get_Char_Index(face, kText[i]);
      if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) continue;
      FT_Outline_Decompose(&face->glyph->outline, &funcs, &counts);
    }
    benchmark::DoNotOptimize(counts);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}
BENCHMARK(BM_FreeTypeGlyphs)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
