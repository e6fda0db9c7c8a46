// Converting a bundle model of realistic size into an MDX file: 500 PDL
// command items, 200 strings and 12 device options (4096 entry codes).
// Target: at most 20 ms per conversion.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "framework/modeldata/file_replace.h"
#include "framework/modeldata/udmj_converter.h"
#include "platform/fs.h"
#include "udmj_writer.h"

namespace {

// Times a whole conversion from two input files to one output file, with the input prepared
// outside the timed loop. Adding an item to the section file returns a number, and the model's
// lists hold those numbers, so an item has to be added before a list can name it. The tables are
// built and written after the last addition, and the loop then converts the same pair again and
// again.
void Write(const std::u16string& path, const udmjtest::Bytes& b) { WriteFileReplacing(path.c_str(), {{b.data(), b.size()}}); }

void BM_ConvertLargeModel(benchmark::State& state) {
  udmjtest::SectionFile t;
  udmjtest::Model m{"ZV BENCH", {}};
  m.List(1, {t.Add(1, udmjtest::HeaderItem(1, 1000, {5, 6, 7}))});
  std::vector<uint32_t> options, sizes, commands, in, out;
  for (int k = 0; k < 12; ++k) {
    udmjtest::Bytes o = udmjtest::Sized(16);
    // Byte 6 cycles through 1, 2 and 3, so each value falls to four of the twelve options.
    o[6] = static_cast<uint8_t>(k % 3 + 1);
    options.push_back(t.Add(2, o));
  }
  for (uint16_t k = 0; k < 40; ++k) {
    const uint32_t sub = t.AddSubItem(udmjtest::Sized(20));
    sizes.push_back(t.Add(3, udmjtest::MediaSizeItem(k, {sub, sub, sub})));
  }
  for (uint32_t k = 0; k < 512; ++k) in.push_back(t.Add(254, udmjtest::Sized(4)));
  for (uint32_t k = 0; k < 128; ++k) out.push_back(t.Add(255, udmjtest::Sized(4)));
  for (uint16_t k = 0; k < 500; ++k)
    commands.push_back(t.Add(13, udmjtest::PdlCommandItem(5, k, {{1, 2, ""}, {2, 0, "\x1b*t300R"}, {3, 0, "@PJL"}})));
  std::vector<std::pair<uint16_t, std::u16string>> texts;
  // The ids are distinct, but the texts repeat after 26: ids 0 and 26 both end in A, and id 199
  // ends in R (199 % 26 = 17).
  for (uint16_t k = 0; k < 200; ++k) texts.push_back({k, u"Paper size name " + std::u16string(1, u'A' + k % 26)});
  const uint32_t strings = t.Add(10, udmjtest::StringTableItem(1, texts));
  m.List(2, options).List(3, sizes).List(4, {t.Add(4, udmjtest::Sized(10))}).List(5, {t.Add(5, udmjtest::Sized(40))});
  m.List(254, in).List(255, out).List(10, {strings}).List(13, commands);

  const std::u16string tables = udmjtest::TempFile(u"BENCH.MDU");
  const std::u16string bundle = udmjtest::TempFile(u"BENCH.BIN");
  const std::u16string target = udmjtest::TempFile(u"BENCH.MDX");
  Write(tables, t.Build());
  Write(bundle, udmjtest::Bundle({m}));
  for (auto _ : state) {
    // Made anew in each pass, so construction and destruction count towards the time.
    CUdmjConverter converter(tables.c_str(), bundle.c_str());
    if (converter.Convert("ZV BENCH", target.c_str()) != UDMJ_OK) state.SkipWithError("conversion failed");
  }
}
BENCHMARK(BM_ConvertLargeModel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
