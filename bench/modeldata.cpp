// Model-data speed: record lookup by section and index (target: at most
// 100 ns a lookup) and loading an image from its cache file (target: at
// most 1 ms a load).
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <utility>
#include <vector>

#include "framework/modeldata/image.h"
#include "framework/modeldata/lookup.h"
#include "framework/modeldata/model_cache.h"
#include "platform/strings.h"
#include "test_state_dir.h"

namespace {

// A table of sections, record counts and byte lengths is expanded into one joined image of 859
// records, which the benchmarks share as their workload. The two lookup benchmarks wrap that image
// in a CModelDataLookup and differ only in access pattern, sequential or random. The cache
// benchmark serves the same image from a compile callback, writes the cache once untimed, then
// times loads that must come from it.
struct SectionSpec {
  WORD section;
  WORD count;
  DWORD length;
};

// Sections of a large model, in the order the XML loader builds them.
const SectionSpec kModel[] = {
    {MD_SECTION_HEADER, 1, MD_MODEL_HEADER_SIZE + 2 * 4},
    {MD_SECTION_DEVICE_OPTION, 24, MD_DEVICE_OPTION_SIZE},
    {MD_SECTION_ENTRY_CODE, 256, MD_ENTRY_CODE_SIZE},
    {MD_SECTION_MEDIA_SIZE, 80, MD_MEDIA_SIZE_SIZE},
    {MD_SECTION_MEDIA_SIZE_PDL, 320, MD_MEDIA_SIZE_PDL_SIZE},
    {MD_SECTION_MEDIA_TYPE, 40, MD_MEDIA_TYPE_SIZE},
    {MD_SECTION_PAPER_SOURCE, 12, MD_PAPER_SOURCE_SIZE},
    {MD_SECTION_OUTPUT_BIN, 16, MD_OUTPUT_BIN_SIZE},
    {MD_SECTION_FINISHER, 6, MD_FINISHER_SIZE},
    {MD_SECTION_MAILBOX, 10, MD_MAILBOX_SIZE},
    {MD_SECTION_RESOLUTION, 8, MD_RESOLUTION_SIZE},
    {MD_SECTION_PDL_QUALITY, 4, MD_PDL_QUALITY_SIZE},
    {MD_SECTION_MEMORY, 1, MD_VALUE_LIST_SIZE},
    {MD_SECTION_DRIVER_FONT, 1, 2048},
    {MD_SECTION_BINARY_TABLE, 20, 540},
    {MD_SECTION_PDL_COMMAND, 60, 200},
};

CModelDataImage BuildModel() {
  CPointerArray<BYTE> records;
  for (const SectionSpec& s : kModel)
    for (WORD i = 0; i < s.count; ++i) AppendMDRecord(records, s.section, i, s.length);
  CModelDataImage image;
  JoinMDRecords(records, &image);
  return image;
}

// Tabs enumerate a section with index 0, 1, 2, ...
void BM_GetMDRecord_Enumerate(benchmark::State& state) {
  CModelDataImage image = BuildModel();
  // The lookup is given the image's address, so the image is declared first and outlives it.
  CModelDataLookup lookup(&image);
  const WORD section = static_cast<WORD>(state.range(0));
  const WORD count = static_cast<WORD>(lookup.GetMDRecordCount(section));
  for (auto _ : state) {
    for (WORD i = 0; i < count; ++i) benchmark::DoNotOptimize(lookup.GetMDRecord(section, i));
  }
  // Counts lookups, not passes: a pass over the entry codes is 256 items, which makes the item
  // rate comparable with the per-lookup target.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}
BENCHMARK(BM_GetMDRecord_Enumerate)->Arg(MD_SECTION_MEDIA_SIZE)->Arg(MD_SECTION_ENTRY_CODE);

// Lookups that jump between sections and indexes, as dialogs do.
void BM_GetMDRecord_Scattered(benchmark::State& state) {
  CModelDataImage image = BuildModel();
  CModelDataLookup lookup(&image);
  std::vector<std::pair<WORD, WORD>> queries;
  // The fixed seed repeats the same query sequence in every run.
  std::mt19937 rng(7);
  const WORD sections[] = {MD_SECTION_HEADER, MD_SECTION_MEDIA_SIZE, MD_SECTION_MEDIA_TYPE,
                           MD_SECTION_PAPER_SOURCE, MD_SECTION_OUTPUT_BIN, MD_SECTION_RESOLUTION};
  for (int i = 0; i < 1024; ++i) {
    WORD s = sections[rng() % std::size(sections)];
    WORD n = static_cast<WORD>(lookup.GetMDRecordCount(s));
    // The modulo needs a non-empty section; the six chosen ones hold from 1 to 80 records. Queries
    // are drawn before the loop so that random numbers are not timed.
    queries.emplace_back(s, static_cast<WORD>(rng() % n));
  }
  size_t k = 0;
  for (auto _ : state) {
    // The mask wraps the 1024 queries, so k = 1024 reads entry 0 again. It works only while the
    // list length is a power of two.
    const auto& q = queries[k++ & 1023];
    benchmark::DoNotOptimize(lookup.GetMDRecord(q.first, q.second));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_GetMDRecord_Scattered);

// A model file with a current cache: stamp, read, check and index.
void BM_LoadImageFromCache(benchmark::State& state) {
  namespace stdfs = std::filesystem;
  stdfs::path root = stdfs::path(zvtest::StateDir()) / "bench_modeldata";
  stdfs::create_directories(root);
  stdfs::path model = root / "BENCHMODEL.XML";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // cache code looks at it.
  std::ofstream(model) << "<model/>";
  std::u16string folder = zv::Utf8ToUtf16((root / "Morvade").string());
  std::u16string path = zv::Utf8ToUtf16(model.string());

  CModelDataImage built = BuildModel();
  // Ignores the path and copies the prebuilt image, so the model file's text does not matter. It
  // holds built by reference, which must outlive the calls.
  auto compile = [&built](LPCWSTR, CModelDataImage* image) { return image->Assign(built.GetData(), built.GetSize()); };
  CModelDataImage image;
  if (!LoadModelDataCached(folder, path.c_str(), compile, &image, MODEL_CACHE_OWNER_PRINTERDATA)) {
    state.SkipWithError("the cache could not be written");
    return;
  }
  for (auto _ : state) {
    bool fromCache = false;
    // The flag, not the return value, decides: a load that fell back to the callback would time a
    // copy instead of the cache file.
    LoadModelDataCached(folder, path.c_str(), compile, &image, MODEL_CACHE_OWNER_PRINTERDATA, &fromCache);
    if (!fromCache) {
      state.SkipWithError("the cache was not used");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * built.GetSize());
}
BENCHMARK(BM_LoadImageFromCache)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
