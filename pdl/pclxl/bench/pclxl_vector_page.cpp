// A vector page through the PCL XL emitter's path code: a few hundred
// filled and stroked paths (polygons, curves, ellipses, pies and long
// polylines, some reaching past the 16-bit range) under clip rectangles
// that change every few paths, written into a job that keeps the bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "collecting_print_job.h"
#include "pdl/pclxl/pdl_pclxl.h"

namespace {

class PathData {
 public:
  void Rec(DWORD flags, const std::vector<std::pair<INT, INT>>& points) {
    Put(flags);
    Put(static_cast<DWORD>(points.size()));
    for (const auto& p : points) {
      Put(static_cast<DWORD>(p.first));
      Put(static_cast<DWORD>(p.second));
    }
  }
  const BYTE* Data() const { return reinterpret_cast<const BYTE*>(m_bytes.data()); }
  size_t Size() const { return m_bytes.size(); }

 private:
  void Put(DWORD v) { m_bytes.append(reinterpret_cast<const char*>(&v), sizeof(v)); }
  std::string m_bytes;
};

// The paths of the page, made once.
std::vector<PathData> MakePaths() {
  std::vector<PathData> paths;
  uint32_t seed = 12345;
  auto next = [&](INT range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<INT>((seed >> 8) % static_cast<uint32_t>(range));
  };
  for (int i = 0; i < 320; ++i) {
    PathData p;
    const INT x = 200 + next(4400);
    const INT y = 200 + next(6400);
    switch (i % 6) {
      case 0:
      case 1: {  // a polygon of far points
        std::vector<std::pair<INT, INT>> pts;
        for (int k = 0; k < 19; ++k) pts.push_back({x + next(900) - 450, y + next(900) - 450});
        p.Rec(FLAG_PATH_BEGINSUBPATH | FLAG_PATH_CLOSEFIGURE | FLAG_PATH_END_FIGURE, pts);
        break;
      }
      case 2: {  // a curved outline: three Beziers and a closing line
        p.Rec(FLAG_PATH_BEGINSUBPATH | FLAG_PATH_BEZIERS,
              {{x, y},
               {x + 100, y - 60},
               {x + 200, y + 60},
               {x + 300, y},
               {x + 340, y + 100},
               {x + 260, y + 200},
               {x + 150, y + 220},
               {x + 80, y + 240},
               {x, y + 160},
               {x - 20, y + 80}});
        p.Rec(FLAG_PATH_CLOSEFIGURE | FLAG_PATH_END_FIGURE, {{x, y + 10}});
        break;
      }
      case 3: {  // a stroked polyline of small steps
        std::vector<std::pair<INT, INT>> pts;
        INT px = x, py = y;
        for (int k = 0; k < 40; ++k) {
          px += next(120) - 60;
          py += next(120) - 60;
          pts.push_back({px, py});
        }
        p.Rec(FLAG_PATH_BEGINSUBPATH | FLAG_PATH_END_FIGURE, pts);
        break;
      }
      case 4:  // an ellipse and a pie
        p.Rec(FLAG_PATH_ELLIPSE, {{x, y}, {x + 300, y + 180}});
        p.Rec(FLAG_PATH_PIE | FLAG_PATH_END_FIGURE, {{x, y}, {x + 400, y + 200}, {x + 900, y}, {x, y + 900}, {0, 0}});
        break;
      default: {  // a line running far outside the 16-bit range and back
        p.Rec(FLAG_PATH_BEGINSUBPATH | FLAG_PATH_CLOSEFIGURE | FLAG_PATH_END_FIGURE,
              {{x, y}, {x + 90000, y}, {x + 90000, y - 70000}, {x - 50000, y + 60000}, {x, y + 300}});
        break;
      }
    }
    paths.push_back(std::move(p));
  }
  return paths;
}

void VectorPage(benchmark::State& state) {
  const std::vector<PathData> paths = MakePaths();
  CCollectingPrintJob job;
  job.output.reserve(1 << 20);
  CPdlPclXL pdl;
  pdl.SetPrintJob(&job);
  CPclXLPrinter& w = *pdl.Writer();
  size_t bytes = 0;
  for (auto _ : state) {
    job.output.clear();
    w.ResetState();
    w.BeginPageCustomNoType(0, 1, 2100, 2970, 2, -1, false);
    for (size_t i = 0; i < paths.size(); ++i) {
      if (i % 4 == 0) {
        const SHORT left = static_cast<SHORT>((i * 37) % 2000);
        const SHORT top = static_cast<SHORT>((i * 53) % 3000);
        w.SetClipRectangle(0, left, top, static_cast<SHORT>(left + 2600), static_cast<SHORT>(top + 3800));
      }
      const bool bStroke = i % 6 == 3 || i % 5 == 0;
      if (bStroke) {
        w.SetNullBrush();
        w.SetGrayPen(static_cast<BYTE>(i * 7));
        pdl.SendLineCap(static_cast<DWORD>(i % 3) << 8);
        pdl.SendLineJoin(static_cast<DWORD>(i % 3) << 12);
        pdl.SendPenWidth(static_cast<DWORD>(1 + i % 4));
      } else {
        w.SetNullPen();
        w.SetRGBBrush(static_cast<BYTE>(i * 3), static_cast<BYTE>(i * 5), static_cast<BYTE>(i * 11));
      }
      w.NewPath();
      pdl.SendPath(paths[i].Data(), paths[i].Size());
      w.PaintPath();
    }
    w.SetClipToPage();
    w.EndPage(1);
    bytes += job.output.size();
    benchmark::DoNotOptimize(job.output.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["page_bytes"] = static_cast<double>(job.output.size());
}
BENCHMARK(VectorPage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
