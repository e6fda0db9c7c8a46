// The golden listing of a PCL5e drawing document through the emitter with
// the real renderer: lines, rectangles, pattern brushes, paths under a
// rectangle clip and under a clip of several rectangles, images of each
// depth and both compressors, a clipped stretch and scan lines on one page.
// A change of any byte shows as a changed line; the page shows the drawing
// where it was drawn.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/draw_events.h"
#include "framework/drawing/obj_brush.h"
#include "framework/drawing/obj_path.h"
#include "framework/drawing/obj_pen.h"
#include "pcl5_draw_fixture.h"
#include "pcl5_golden.h"
#include "pcl5_test_bitmap.h"
#include "pcl5e_colour_check.h"
#include "pdl/pcl5e/pdl_pcl5e.h"

namespace {

using pcl5draw::Inked;
using pcl5test::MemoryBitmap;

constexpr DWORD kSrcCopy = 0x00CC0020;

// A closed figure of the points.
struct Figure {
  CObjPath path;
  explicit Figure(const std::vector<INT>& xy) {
    const DWORD flags = 0x10 | 0x80 | 0x100, n = static_cast<DWORD>(xy.size() / 2);
    std::vector<BYTE> bytes(8 + xy.size() * 4);
    std::memcpy(&bytes[0], &flags, 4);
    std::memcpy(&bytes[4], &n, 4);
    std::memcpy(&bytes[8], xy.data(), xy.size() * 4);
    EXPECT_TRUE(path.SetData(static_cast<DWORD>(bytes.size()), 0, 0, bytes.data(), true));
  }
};

// An image of the depth whose pixel (x, y) is dark on a checker of 4.
struct Checkered {
  MemoryBitmap b;
  Checkered(LONG w, LONG h, WORD bits) : b(w, h, bits) {
  b.colors[0] = RGBQUAD{0, 0, 0, 0};
  b.colors[1] = RGBQUAD{255, 255, 255, 0};
  for (int i = 2; i < 256; ++i) b.colors[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
  b.header.biClrUsed = bits <= 8 ? (1u << bits) : 0;
  for (LONG y = 0; y < h; ++y)
    for (LONG x = 0; x < w; ++x) {
      const bool dark = ((x / 4) + (y / 4)) % 2 == 0;
      BYTE* row = b.Row(y);
      switch (bits) {
        case 1:
          if (!dark) row[x / 8] = static_cast<BYTE>(row[x / 8] | (0x80 >> (x % 8)));
          break;
        case 8: row[x] = dark ? 0 : 1; break;
        case 24: std::memset(row + x * 3, dark ? 0x00 : 0xFF, 3); break;
        default: break;
      }
    }
  }
};

class Pcl5eGoldenDocument : public pcl5draw::DrawFixtureOf<CPdlPcl5e> {};

TEST_F(Pcl5eGoldenDocument, ADrawingPage) {
  Model<DWORD>(206, 1);  // adaptive compression for the second image set
  Open();
  CApiPDL* api = &pdl;
  MemoryBitmap page{8, 8, 1};
  CObjBrush black(nullptr), hatch(nullptr), grey(nullptr);
  *black.GetLogBrush() = LOGBRUSH{0, 0, 0};
  *hatch.GetLogBrush() = LOGBRUSH{2, 0, 3};
  *grey.GetLogBrush() = LOGBRUSH{0, 0x808080, 0};
  CObjPen pen;
  pen.SetStyle(0, 0);
  pen.SetWidth(4);
  pen.SetColorAndTarget(0x000000, &page);

  // Lines: one unclipped, one under a rectangle.
  CObjRegion rectClip;
  const RECT rcClip{100, 100, 1100, 700};
  rectClip.SetRects(&rcClip, 0, nullptr);
  LineToEvent line{};
  line.pTarget = &page;
  line.pBrush = &black;
  line.dwMix = 13;
  line.ptStart = {100, 60};
  line.ptEnd = {1500, 60};
  api->EmitLineTo(1, &line);
  line.pClip = &rectClip;
  line.ptStart = {50, 150};
  line.ptEnd = {1500, 150};
  api->EmitLineTo(1, &line);

  // Rectangles in black and in a hatch.
  RECT rects[2] = {{100, 800, 299, 899}, {400, 800, 599, 899}};
  FillRectEvent fill{};
  fill.pTarget = &page;
  fill.pBrush = &black;
  fill.pRects = &rects[0];
  fill.dwRectCount = 1;
  api->EmitFillRect(1, &fill);
  fill.pBrush = &hatch;
  fill.pRects = &rects[1];
  api->EmitFillRect(1, &fill);

  // Paths under the rectangle clip: a filled, a stroked, a filled and
  // stroked figure.
  Figure tri({200, 200, 500, 200, 350, 450});
  FillPathEvent fp{&page, &black, &rectClip, &tri.path, RECT{200, 200, 500, 450}, 13, 13, 1, 0};
  api->EmitFillPath(1, &fp);
  Figure box({600, 200, 900, 200, 900, 450, 600, 450});
  StrokePathEvent sp{&page, &rectClip, &box.path, &pen, RECT{600, 200, 900, 450}, 10.0f, 13, 13, 0};
  api->EmitStrokePath(1, &sp);
  Figure both({1200, 200, 1500, 200, 1350, 450});
  StrokeAndFillPathEvent sfp{&page, &grey, nullptr, &both.path, &pen, RECT{1200, 200, 1500, 450}, 10.0f, 13, 13, 0};
  api->EmitStrokeAndFillPath(1, &sfp);
  // A path under a clip of two rectangles (the real renderer lets it go as
  // HP-GL/2 under the clip's bounds).
  CObjRegion twoClip;
  const RECT parts[2] = {{100, 1000, 200, 1100}, {250, 1000, 350, 1100}};
  const RECT bounds{100, 1000, 350, 1100};
  twoClip.SetRects(&bounds, 2, parts);
  Figure wide({100, 1000, 350, 1000, 350, 1099, 100, 1099});
  FillPathEvent fp2{&page, &black, &twoClip, &wide.path, RECT{100, 1000, 350, 1099}, 13, 13, 0, 0};
  api->EmitFillPath(1, &fp2);

  // Images: 1, 8 and 24 bits, the last stretched twice its size under the
  // rectangle clip that cuts it.
  Checkered one(32, 16, 1), eight(32, 16, 8), rgb(32, 16, 24);
  LONG x = 100;
  for (MemoryBitmap* b : {&one.b, &eight.b}) {
    BitBltEvent e{};
    e.pTarget = &page;
    e.pSource = b;
    e.lDstLeft = x;
    e.lDstTop = 1200;
    e.lDstWidth = 32;
    e.lDstHeight = 16;
    e.dwForeRop = kSrcCopy;
    e.dwBackRop = kSrcCopy;
    api->EmitBitBlt(1, &e);
    x += 100;
  }
  StretchBltEvent st{};
  st.pTarget = &page;
  st.pSource = &rgb.b;
  st.pClip = &rectClip;
  st.lSrcWidth = 32;
  st.lSrcHeight = 16;
  st.lDstLeft = 1080;
  st.lDstTop = 680;
  st.lDstWidth = 64;
  st.lDstHeight = 32;
  st.dwForeRop = kSrcCopy;
  st.dwBackRop = kSrcCopy;
  api->EmitStretchBlt(1, &st, 0);

  // Scan lines: two rectangles of a band.
  Figure scan({500, 1200, 560, 1200, 560, 1203, 500, 1203});
  ScanLinesEvent sl{};
  sl.pTarget = &page;
  sl.pBrush = &black;
  sl.pPath = &scan.path;
  sl.dwForeMix = 13;
  api->EmitScanLines(1, &sl);

  const auto pages = Pages();
  EXPECT_EQ(pcl5etest::ColourCommands(pcl5dec::Decode(job.output)), "");
  pcl5golden::ExpectListing(ZV_PCL5_GOLDEN_DIR, "drawing-page", job.output);
  ASSERT_EQ(pages.size(), 1u);
  struct Probe {
    const char* what;
    long x, y;
    bool inked;
  } probes[] = {
      {"the unclipped line", 800, 60, true},
      {"the clipped line inside", 600, 150, true},
      {"the clipped line outside its clip", 1300, 150, false},
      {"the black rectangle", 200, 850, true},
      {"the filled triangle", 350, 300, true},
      {"the stroked box's edge", 600, 300, true},
      {"inside the stroked box", 750, 300, false},
      {"the masked fill's first rectangle", 150, 1050, true},
      {"the second rectangle of that clip", 300, 1050, true},
      {"the 1-bit image's dark corner", 101, 1201, true},
      {"the 8-bit image's dark corner", 201, 1201, true},
      {"the stretch inside the clip", 1085, 685, true},
      {"the stretch outside the clip", 1120, 705, false},
      {"the scan line", 530, 1201, true},
  };
  for (const Probe& p : probes) EXPECT_EQ(Inked(pages[0], p.x, p.y), p.inked) << p.what;
}

}  // namespace
