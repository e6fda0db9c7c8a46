// Drawing replay speed: one drawing record turned into its event (a line,
// and a solid rectangle fill clipped by a rectangle), and 10,000 buffered
// line events replayed into the 14 bands of 512 lines of an A4 page at
// 600 dpi (target: at most 2 ms for the whole page).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "render/jthd_record.h"
#include "render/print_job.h"
#include "render/user_driver.h"

namespace {

// Fixed-size drawing records are stamped with a header, copied to bytes and handed to a
// CUserDriver together with a registered job. Two benchmarks time that hand-over for a single line
// and a clipped fill. The third buffers its lines untimed, then times only the replay of the page
// buffer, band by band.
template <class T>
std::vector<BYTE> Record(T fixed, BYTE type) {
  // Overwrites the front of the record, so T must begin with its JtHdRecord header.
  reinterpret_cast<JtHdRecord&>(fixed) = MakeJtHdRecord(type, sizeof(T));
  std::vector<BYTE> b(sizeof(T));
  std::memcpy(b.data(), &fixed, sizeof(T));
  return b;
}

// The line falls 40 rows from left to right, so it can cross a band edge: y = 500 spans rows 500
// to 540, across 512.
std::vector<BYTE> Line(LONG y) {
  JtHdLineTo r{};
  r.rclBounds = RECTL{10, y, 4900, y + 40};
  r.dwTarget = BITMAP_MAIN;
  r.dwBrushId = 0;
  r.ptlStart = POINTL{10, y};
  r.ptlEnd = POINTL{4900, y + 40};
  r.dwMix = 0x0D0D;
  return Record(r, kJtHdLineTo);
}

struct Job {
  CUserDriver driver;
  CPrintJob* job = new CPrintJob(nullptr, 2, nullptr);
  Job() { driver.RegisterJob(job); }
  // The driver member is still alive here, as members are destroyed after this body.
  ~Job() { driver.DiscardJob(job); }
};

void BM_LineRecordToEvent(benchmark::State& state) {
  Job j;
  const std::vector<BYTE> line = Line(100);
  for (auto _ : state) benchmark::DoNotOptimize(j.driver.DataLineTo(j.job, line.data(), static_cast<DWORD>(line.size())));
}
BENCHMARK(BM_LineRecordToEvent);

void BM_ClippedFillRecordToEvent(benchmark::State& state) {
  Job j;
  JtHdRegion region{};
  region.dwRegionId = 7;
  region.rclBounds = RECTL{0, 0, 2000, 2000};
  region.dwOptions = kPathOptionsBase;
  region.dwForm = kRegionFormRects;
  const std::vector<BYTE> setup = Record(region, kJtHdRegion);
  DWORD written = 0;
  // The fill below refers to region 7, so the region record has to be processed first.
  j.driver.ProcessRecords(j.job, setup.data(), static_cast<DWORD>(setup.size()), &written, false);
  JtHdBitBlt fill{};
  fill.rclBounds = RECTL{0, 0, 2000, 2000};
  fill.dwTarget = BITMAP_MAIN;
  fill.dwBrushId = 0x336699;
  fill.dwRegionId = 7;
  fill.rclDest = RECTL{100, 100, 900, 700};
  fill.dwRop = 0xF0F0;
  const std::vector<BYTE> rec = Record(fill, kJtHdBitBlt);
  for (auto _ : state) benchmark::DoNotOptimize(j.driver.DataBitBlt(j.job, rec.data(), static_cast<DWORD>(rec.size())));
}
BENCHMARK(BM_ClippedFillRecordToEvent);

void BM_ReplayBufferedLinesIntoBands(benchmark::State& state) {
  Job j;
  // Buffering must be on before the lines are sent, or there would be nothing to replay.
  j.job->StartPageBuffer();
  j.job->SetOverrideSurface(j.job->CreateBitmapObject(1));
  for (int i = 0; i < 10000; ++i) {
    // Start rows spread over 0 to 6969, so the lowest end is 7009, inside the 14 bands' 7168 rows.
    const std::vector<BYTE> line = Line((i * 7) % 6970);
    j.driver.DataLineTo(j.job, line.data(), static_cast<DWORD>(line.size()));
  }
  for (auto _ : state) {
    for (LONG band = 0; band < 14; ++band) j.job->ReplayPageBuffer(band * 512, band * 512 + 512, band * 512, 0x1FF1);
  }
  state.counters["events"] = 10000;
}
BENCHMARK(BM_ReplayBufferedLinesIntoBands)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
