// The two paths give one picture: the fragment drawn by the PCL XL decoder
// and the mask path's cell repeated over the same page grid.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "builder/package.h"
#include "builder_test_support.h"
#include "pdl/pclxl_decode/pclxl_decoder.h"
#include "platform/ui_snapshot.h"

namespace {

using namespace builder;

// One byte a pixel, rows from the top with no padding. At does no range check, so callers clip
// first.
struct Grey {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  uint8_t& At(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
  uint8_t At(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

// Both paths start from this one definition, so a difference between the pictures comes from the
// path and not from the settings.
SecurityPackageParams Definition() {
  SecurityPackageParams p = buildertest::TextBlock(u"COPY", 40, 30);
  p.nPageRight = 300;
  p.nPageBottom = 400;
  p.wm.nDesign = 5;
  p.wm.nContrast = 40;  // a dark text, so that the cells stand out
  return p;
}

// CreatePackage runs twice on the same state: the first call gives the size in cbOutput, the
// second fills a buffer of that size. The parameters are taken by value, so the caller's copy
// keeps its own output fields.
Grey Fragment(SecurityPackageParams p) {
  BuilderState state;
  p.bOverprint = 0;
  CreatePackage(state, p);
  std::vector<uint8_t> out(p.cbOutput);
  p.pOutput = out.data();
  CreatePackage(state, p);
  const std::string job = buildertest::WrapPage(out.data(), out.size());
  const pxldec::Result r = pxldec::Decode(job, pxldec::Mode::kLenient);
  EXPECT_TRUE(r.ok);
  const int w = static_cast<int>((p.nPageRight - p.nPageLeft) * kFragmentK);
  const int h = static_cast<int>((p.nPageBottom - p.nPageTop) * kFragmentK);
  const pxldec::PageImage page = pxldec::DrawPage(r, job, 1, w, h);
  Grey g{page.width, page.height, page.pixels};
  return g;
}

// Builds the page from the single cell: the same two calls, then the cell is stamped at each
// anchor in state.cells over a white page. shiftX moves the stamps sideways, to make a picture
// that is wrong on purpose.
Grey Mask(SecurityPackageParams p, int shiftX = 0) {
  BuilderState state;
  p.bOverprint = 1;
  CreatePackage(state, p);
  std::vector<uint8_t> cell(p.cbOutput);
  p.pOutput = cell.data();
  const int W = static_cast<int>(p.nOutWidth), H = static_cast<int>(p.nOutHeight);
  // nOutStride is in bits: 512 bits make 64 bytes a row.
  const size_t stride = static_cast<size_t>(p.nOutStride) / 8;
  CreatePackage(state, p);
  Grey g;
  g.w = static_cast<int>((p.nPageRight - p.nPageLeft) * kFragmentK);
  g.h = static_cast<int>((p.nPageBottom - p.nPageTop) * kFragmentK);
  g.px.assign(static_cast<size_t>(g.w) * g.h, 255);
  for (const IntPoint& c : state.cells) {
    for (int m = 0; m < H; ++m) {
      // The anchor is the cell's lower-left corner. With H = 252 and c.y = 126 the rows run from
      // -126 to 125, and the upper half is clipped.
      const int y = c.y - H + m;
      if (y < 0 || y >= g.h) continue;
      for (int x = 0; x < W; ++x) {
        const int px = c.x + x + shiftX;
        if (px < 0 || px >= g.w) continue;
        g.At(px, y) = buildertest::Bit(cell.data() + stride * static_cast<size_t>(m), x) ? 255 : 0;
      }
    }
  }
  return g;
}

// Mean grey and the share of horizontal neighbours that differ, per block.
struct Blocks {
  std::vector<double> mean, edges;
};

// Two figures per block, since the mean alone cannot tell two dot screens of equal darkness apart.
// Partial blocks at the right and bottom are left out. Pairs across a block border are not
// counted, so a row has side - 1 pairs and side must be at least 2.
Blocks Measure(const Grey& g, int side) {
  Blocks b;
  for (int by = 0; by + side <= g.h; by += side) {
    for (int bx = 0; bx + side <= g.w; bx += side) {
      double sum = 0, edges = 0;
      for (int y = by; y < by + side; ++y) {
        for (int x = bx; x < bx + side; ++x) {
          sum += g.At(x, y);
          if (x + 1 < bx + side) edges += (g.At(x, y) < 128) != (g.At(x + 1, y) < 128);
        }
      }
      b.mean.push_back(sum / (side * side));
      b.edges.push_back(edges / (side * (side - 1)));
    }
  }
  return b;
}

// Expects lists of equal length: the sum stops at the shorter one, but the divisor is the size of
// a.
double MeanDifference(const std::vector<double>& a, const std::vector<double>& b) {
  double d = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) d += std::fabs(a[i] - b[i]);
  return a.empty() ? 0 : d / static_cast<double>(a.size());
}

void Snapshot(const std::string& name, const Grey& g, int scale) {
  const int w = g.w / scale, h = g.h / scale;
  std::vector<uint8_t> bgra(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int sum = 0;
      for (int j = 0; j < scale; ++j)
        for (int i = 0; i < scale; ++i) sum += g.At(x * scale + i, y * scale + j);
      uint8_t* p = &bgra[(static_cast<size_t>(y) * w + x) * 4];
      // The average of scale * scale pixels turns dots into grey: with scale 3 and 4 white pixels
      // of 9, 1020 / 9 gives 113.
      p[0] = p[1] = p[2] = static_cast<uint8_t>(sum / (scale * scale));
      p[3] = 255;
    }
  }
  zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, bgra.data()};
  EXPECT_TRUE(zv::ui::WriteSnapshotPng(std::filesystem::path(ZV_SNAPSHOT_DIR) / (name + ".png"), view));
}

TEST(TwoPaths, FragmentAndMaskGiveOnePicture) {
  const SecurityPackageParams p = Definition();
  const Grey fragment = Fragment(p);
  const Grey mask = Mask(p);
  // Blocks are compared by index, so pages of different width would pair unrelated blocks.
  ASSERT_EQ(fragment.w, mask.w);
  Snapshot("watermark-page-decoded", fragment, 3);
  Snapshot("watermark-page-mask", mask, 3);
  const Blocks f = Measure(fragment, 60);
  const Blocks m = Measure(mask, 60);
  const double same = MeanDifference(f.mean, m.mean);
  const double sameEdges = MeanDifference(f.edges, m.edges);
  // The means are on a scale of 0 to 255, the edges are a share from 0 to 1, hence the different
  // limits.
  EXPECT_LT(same, 6.0);
  EXPECT_LT(sameEdges, 0.02);
  // The text is there: some blocks are much darker than the background.
  EXPECT_LT(*std::min_element(f.mean.begin(), f.mean.end()), 200);
  // A cell moved by a third of its width is seen.
  const Blocks moved = Measure(Mask(p, 168), 60);
  // Shows that the measure can see a fault: 168 is a third of the 504-wide cell. The limit is
  // relative to the difference of the matching pictures, so it follows their normal noise.
  EXPECT_GT(MeanDifference(f.mean, moved.mean), 2 * same);
  // Screens and levels swapped on one path are seen.
  SecurityPackageParams swapped = p;
  swapped.wm.bNoOutline = 1;
  const Blocks s = Measure(Fragment(swapped), 60);
  EXPECT_GT(MeanDifference(s.edges, m.edges), 2 * sameEdges);
}

}  // namespace
