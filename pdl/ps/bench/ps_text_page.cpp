// A page of text through the PostScript-compatible module's text path: 66
// lines of about 80 characters of 10-point Liberation Sans at 600 dpi, each
// line one text run handed to EmitTextOut. The first page downloads the
// glyphs; the measured pages find them in the font cache and only select
// the font and show the text.
//
// Target: at most 0.15 ms a page for every font form (Type 42, Type 1 built
// from outlines, Type 3 bitmaps).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "pdl/ps/pdl_tpdl.h"
#include "ps_font_fixture.h"
#include "test_print_job.h"

namespace {

using pstesting::CGdiFace;
using pstesting::TextRun;

class CNullRender : public CApiRender {
 public:
  CApiRender* SetPrintJob(CApiPrintJob*) override { return this; }
  void DevModeChanged() override {}
  CApiRender* SetRenderIndex(INT) override { return this; }
  INT GetRenderIndex() override { return 0; }
};

// A job that counts the bytes it is given.
class CCountingJob : public CTestPrintJob {
 public:
  CCountingJob() {
    devmode = mdtest::MakeDevMode();
    printerData.UseDevMode(devmode);
    printerData.UseSetup();
    pRender = &render;
  }
  BOOL WritePrinterData(const void*, DWORD cb) override {
    written += cb;
    return TRUE;
  }
  std::vector<BYTE> devmode;
  CNullRender render;
  size_t written = 0;
};

constexpr INT kEm = 83;  // 10 points at 600 dpi
constexpr int kLines = 66;

const char16_t* const kSentences[] = {
    u"The quick brown fox jumps over the lazy dog while 12 zebras watch quietly. ",
    u"Pack my box with five dozen liquor jugs, then send it by 3:45 on Friday! ",
    u"Sphinx of black quartz, judge my vow; how vexingly quick daft zebras jump. ",
};

struct Page {
  CCountingJob job;
  CPdlTpdl pdl{nullptr};
  CGdiFace face{u"Liberation Sans", kEm, 5};
  std::vector<std::unique_ptr<TextRun>> runs;

  explicit Page(SHORT ttOption, bool bOutlines) {
    pdl.SetPrintJob(&job);
    pdl.m_nColorMode = 1;
    pdl.m_nResX = pdl.m_nResY = 600;
    job.printerData.GetDevModeW()->dmTTOption = ttOption;
    // The machine-wide switch: 1 lets text go as outlines, 0 keeps it to
    // bitmaps.
    job.registry["SOFTWARE\\Morvade Quel\\Shared Files|DisableOutlineFont"] =
        bOutlines ? std::string("\1\0\0\0", 4) : std::string("\0\0\0\0", 4);
    for (int i = 0; i < kLines; ++i) {
      std::u16string line;
      for (int k = 0; line.size() < 80; ++k) line += kSentences[(i + k) % 3];
      line.resize(80);
      runs.push_back(std::make_unique<TextRun>(face, line, 300, 400 + i * 100));
      face.Register(&job, line);
    }
  }
  void Print() {
    for (auto& run : runs) pdl.EmitTextOut(1, &run->event);
  }
};

void TextPage(benchmark::State& state) {
  static const struct {
    SHORT ttOption;
    bool bOutlines;
    const char* label;
  } kForms[] = {{257, true, "Type 42"}, {2, true, "Type 1 from outlines"}, {1, false, "Type 3 bitmaps"}};
  const auto& form = kForms[state.range(0)];
  Page page(form.ttOption, form.bOutlines);
  if (!page.face.Ok()) {
    state.SkipWithError("Liberation Sans is not available");
    return;
  }
  page.Print();  // the first page downloads the glyphs
  const size_t first = page.job.written;
  for (auto _ : state) page.Print();
  state.SetLabel(form.label);
  state.counters["first_page_bytes"] = static_cast<double>(first);
  state.counters["bytes_per_page"] =
      benchmark::Counter(static_cast<double>(page.job.written - first), benchmark::Counter::kAvgIterations);
}
BENCHMARK(TextPage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
