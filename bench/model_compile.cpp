// Compiling the realistic XML model file (framework/tests/data/models/
// ZV-C4535.xml) into a model-data image. Target: a whole compilation (load,
// build, join) in at most 20 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "framework/modeldata/xml_parser.h"
#include "platform/strings.h"

namespace {

std::filesystem::path FixturePath() {
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "framework" / "tests" / "data" / "models" /
         "ZV-C4535.xml";
}

void CompileModelFile(benchmark::State& state) {
  const std::u16string path = zv::Utf8ToUtf16(FixturePath().string());
  for (auto _ : state) {
    CXMLParser parser;
    BYTE* pImage = nullptr;
    DWORD cbImage = 0;
    if (parser.LoadXML(path.c_str()) != S_OK || !parser.BuildSections() ||
        !parser.GetModelData(&pImage, &cbImage, nullptr)) {
      state.SkipWithError("the model file does not compile");
      break;
    }
    benchmark::DoNotOptimize(pImage);
    std::free(pImage);
  }
}
BENCHMARK(CompileModelFile)->Unit(benchmark::kMillisecond);

// The section builders alone, on a document loaded once.
void BuildSections(benchmark::State& state) {
  std::ifstream in(FixturePath(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string xml = text.str();
  CXMLParser parser;
  if (parser.LoadXMLFromMemory(xml.data(), xml.size()) != S_OK) {
    state.SkipWithError("the model file does not load");
    return;
  }
  for (auto _ : state) {
    if (!parser.BuildSections()) {
      state.SkipWithError("the model does not build");
      break;
    }
  }
}
BENCHMARK(BuildSections)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
