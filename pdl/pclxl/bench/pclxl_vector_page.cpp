// A vector page through the PCL XL emitter's path and clip code: a few
// hundred filled and stroked paths (polygons, curves, ellipses, pies and
// long polylines, some reaching past the 16-bit range), each drawn as a
// drawing call does it: its clip region first, then the path. The clip
// changes every few paths among single rectangles, rectangle lists and path
// regions, some path regions holding the same records as the one before
// (the clip-path cache's case); the bytes go into a job that keeps them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "collecting_print_job.h"
#include "framework/drawing/obj_region.h"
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

// The clip regions of the page, made once: one for every change of clip,
// in the order the page uses them. Every fourth change is a single
// rectangle, a rectangle list, a path region, and a second path region
// with the same records under another id.
std::vector<std::unique_ptr<CObjRegion>> MakeClips(size_t nChanges) {
  std::vector<std::unique_ptr<CObjRegion>> clips;
  for (size_t k = 0; k < nChanges; ++k) {
    auto p = std::make_unique<CObjRegion>();
    const LONG left = static_cast<LONG>((k * 151) % 2000);
    const LONG top = static_cast<LONG>((k * 211) % 3000);
    switch (k % 4) {
      case 0: {
        const RECT r{left, top, left + 2600, top + 3800};
        p->SetRects(&r, 0, nullptr);
        break;
      }
      case 1: {  // a band of six rectangles
        std::vector<RECT> rects;
        for (LONG i = 0; i < 6; ++i)
          rects.push_back(RECT{left + 40 * i, top + 600 * i, left + 2400 - 40 * i, top + 600 * i + 560});
        const RECT bounds{left, top, left + 2400, top + 3560};
        p->SetRects(&bounds, static_cast<DWORD>(rects.size()), rects.data());
        p->SetId(static_cast<DWORD>(k));
        break;
      }
      default: {  // an octagon; the next change repeats its records
        const LONG base = static_cast<LONG>(((k & ~size_t{1}) * 173) % 2000);
        PathData d;
        d.Rec(FLAG_PATH_BEGINSUBPATH | FLAG_PATH_CLOSEFIGURE | FLAG_PATH_END_FIGURE,
              {{base + 800, 400},
               {base + 2000, 400},
               {base + 2800, 1600},
               {base + 2800, 4800},
               {base + 2000, 6000},
               {base + 800, 6000},
               {base, 4800},
               {base, 1600}});
        p->SetPath(static_cast<DWORD>(d.Size()), 0, 0, d.Data());
        p->SetId(static_cast<DWORD>(k));
        break;
      }
    }
    clips.push_back(std::move(p));
  }
  return clips;
}

void VectorPage(benchmark::State& state) {
  const std::vector<PathData> paths = MakePaths();
  const std::vector<std::unique_ptr<CObjRegion>> clips = MakeClips((paths.size() + 3) / 4);
  CCollectingPrintJob job;
  job.output.reserve(1 << 20);
  CPdlPclXL pdl;
  pdl.SetPrintJob(&job);
  CPclXLPrinter& w = *pdl.Writer();
  size_t bytes = 0;
  for (auto _ : state) {
    job.output.clear();
    w.ResetState();
    pdl.m_nClipCacheCount = 0;  // as every page start empties the clip-path cache
    w.BeginPageCustomNoType(0, 1, 2100, 2970, 2, -1, false);
    for (size_t i = 0; i < paths.size(); ++i) {
      w.NewPath();
      pdl.SendClipRegion(clips[i / 4].get(), 0);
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
