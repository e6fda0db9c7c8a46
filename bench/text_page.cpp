// A text page from the text hook to the TextOut events: 66 lines of 80
// characters in one TrueType face (Liberation Sans) at 600 dpi. Each page
// starts with an empty object cache, as after the end of the previous page,
// so the font, its glyph bitmaps and its TrueType glyphs go out again; the
// blocks are handed to the user driver's record walk of a job, which sets
// the objects up and dispatches one TextOut event per line (target: at most
// 0.15 ms a page after the first).
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/private_block.h"
#include "platform/winddi.h"
#include "render/cache.h"
#include "render/print_job.h"
#include "render/printer.h"
#include "render/user_driver.h"
#include "replayer.h"

namespace {

constexpr char kFontFile[] = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
constexpr int kLines = 66;
constexpr int kColumns = 80;
constexpr LONG kAdvance = 55;     // 10 points at 600 dpi, roughly
constexpr LONG kLineHeight = 100;


// One line of text with engine glyph bits (a 40 x 60 bitmap a glyph).
struct Line {
  std::u16string text;
  std::vector<std::vector<BYTE>> bits;
  std::vector<GLYPHDEF> defs;
  std::vector<GLYPHPOS> pos;
  STROBJ str{};

  Line(int row) {
    static const char16_t kChars[] = u"The quick brown fox jumps over the lazy dog, 0123456789 times; ABCDEFGHIJKLMNOPQ";
    for (int i = 0; i < kColumns; ++i) text.push_back(kChars[(i + row) % (std::size(kChars) - 1)]);
    bits.resize(kColumns);
    defs.resize(kColumns);
    for (int i = 0; i < kColumns; ++i) {
      bits[i].assign(sizeof(GLYPHBITS) + 5 * 60, 0x5A);
      auto* pgb = reinterpret_cast<GLYPHBITS*>(bits[i].data());
      pgb->ptlOrigin = POINTL{2, -58};
      pgb->sizlBitmap = SIZEL{40, 60};
      defs[i].pgb = pgb;
      const LONG y = 300 + row * kLineHeight;
      pos.push_back(GLYPHPOS{static_cast<HGLYPH>(text[i]), &defs[i], POINTL{300 + i * kAdvance, y}});
    }
    text.push_back(0);
    str.cGlyphs = kColumns;
    str.pgp = pos.data();
    str.pwszOrg = text.data();
    str.rclBkGround = RECTL{300, 300 + row * kLineHeight - 80, 300 + kColumns * kAdvance, 300 + row * kLineHeight + 20};
  }
};

void BM_TextPage(benchmark::State& state) {
  std::ifstream in(kFontFile, std::ios::binary);
  zv::engine::FontSpec spec;
  spec.iUniq = 0x100;
  spec.metrics.fwdUnitsPerEm = 2048;
  spec.faceName = u"Liberation Sans";
  spec.familyName = u"Liberation Sans";
  spec.fontFile.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (spec.fontFile.empty()) {
    state.SkipWithError("Liberation Sans is not installed");
    return;
  }
  std::shared_ptr<FONTOBJ> font = zv::engine::MakeFont(spec);
  std::shared_ptr<BRUSHOBJ> black = zv::engine::MakeBrush({0});

  Replayer replay;
  CPrinter printer{nullptr, nullptr, u"Bench"};
  printer.SetBlockSink(&Replayer::Sink, &replay);
  printer.m_dwFlags |= kPrinterFlagDocumentMode;
  std::vector<BYTE> main(1024, 0);
  PrivateBlockHeader head{};
  head.dwSignature = kPrivateBlockSignature;
  head.dwSize = static_cast<DWORD>(main.size());
  std::memcpy(main.data(), &head, sizeof(head));
  printer.m_pMain = reinterpret_cast<PrivateBlockHeader*>(main.data());
  SURFOBJ device{};
  device.iType = STYPE_DEVICE;
  device.iBitmapFormat = BMF_24BPP;
  device.sizlBitmap = SIZEL{4800, 6800};
  device.dhpdev = reinterpret_cast<DHPDEV>(&printer);

  std::vector<std::unique_ptr<Line>> lines;
  for (int row = 0; row < kLines; ++row) lines.push_back(std::make_unique<Line>(row));
  POINTL org{0, 0};
  auto page = [&] {
    printer.m_pCache->Reset();
    for (auto& line : lines)
      CNtKernel::DrvTextOut(&device, &line->str, font.get(), nullptr, nullptr, nullptr, black.get(), nullptr, &org,
                            0x0D0D);
    printer.FlushBuffer();
  };
  page();  // the first page: the face table and the job's TrueType object
  for (auto _ : state) page();
  state.counters["glyphs"] = kLines * kColumns;
  printer.m_pMain = nullptr;
}
BENCHMARK(BM_TextPage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
