// Scan-line images, large glyphs and the render fall-backs of the colour
// PCL5 emitter, through the test print job. The fall-backs run with a test
// renderer derived from the real one that asks for them and draws a known
// mask; every mask comes back as one-row rectangle fills of its runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/draw_events.h"
#include "framework/drawing/obj_brush.h"
#include "framework/drawing/obj_path.h"
#include "framework/drawing/obj_pen.h"
#include "pcl5_draw_rig.h"
#include "pcl5_mask_render.h"
#include "pcl5_test_bitmap.h"

namespace {

using pcl5draw::Inked;
using pcl5test::MemoryBitmap;

bool Has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }
using pcl5mask::Band;
using pcl5mask::CMaskRender;
using pcl5mask::Inside;
using pcl5mask::Runs;

struct BoxPath {
  CObjPath path;
  explicit BoxPath(INT n = 4) {
    std::vector<BYTE> bytes(8 + static_cast<size_t>(n) * 8);
    const DWORD flags = 0x10 | 0x80 | 0x100, count = static_cast<DWORD>(n);
    std::memcpy(&bytes[0], &flags, 4);
    std::memcpy(&bytes[4], &count, 4);
    for (INT i = 0; i < n; ++i) {
      const INT pt[2] = {100 + (i % 7) * 3, 200 + (i % 5) * 4 + i / 50};
      std::memcpy(&bytes[8 + static_cast<size_t>(i) * 8], pt, 8);
    }
    EXPECT_TRUE(path.SetData(static_cast<DWORD>(bytes.size()), 0, 0, bytes.data(), true));
  }
};

class Pcl5cFallbacks : public pcl5draw::DrawFixture {
 public:
  CMaskRender mask;
  MemoryBitmap target{64, 64, 1};
  // Binds the test renderer instead of the real one.
  void OpenWithMaskRender() {
    Open();
    mask.SetPrintJob(&job);
    job.pRender = &mask;
    pdl.SetPrintJob(&job);
  }
  // The rectangle fills of the decoded stream from `from` as runs.
  std::vector<std::string> Fills(size_t from) {
    const pcl5dec::Result r = pcl5dec::Decode(job.output);
    EXPECT_TRUE(r.ok) << r.error.rule;
    std::vector<std::string> out;
    long x = 0, y = 0, w = 0, h = 0;
    for (const pcl5dec::Item& it : r.items) {
      if (it.kind != pcl5dec::Item::Kind::kEscape) continue;
      const long v = static_cast<long>(it.value);
      if (it.group == "*p" && it.terminator == 'X') x = v;
      if (it.group == "*p" && it.terminator == 'Y') y = v;
      if (it.group == "*c" && it.terminator == 'A') w = v;
      if (it.group == "*c" && it.terminator == 'B') h = v;
      if (it.group == "*c" && it.terminator == 'P' && it.offset >= from) {
        EXPECT_EQ(h, 1);
        out.push_back(std::to_string(x) + "-" + std::to_string(x + w - 1) + "@" + std::to_string(y));
      }
    }
    return out;
  }
};

TEST_F(Pcl5cFallbacks, TheThreeFallbacksSendTheirMasksAsRuns) {
  OpenWithMaskRender();
  CApiPDL* api = &pdl;
  CObjBrush red(nullptr);
  *red.GetLogBrush() = LOGBRUSH{0, 0x0000FF, 0};
  CObjRegion clip;
  const RECT page{0, 0, 2000, 2000};
  clip.SetRects(&page, 0, nullptr);
  BoxPath box;
  const RECT bounds{100, 200, 110, 220};

  // The fill: a mask of 11 x 21 (its bounds inclusive).
  mask.maskW = 11, mask.maskH = 21;
  FillPathEvent fill{&target, &red, &clip, &box.path, bounds, 13, 13, 0, 0};
  job.output.size();
  Flush();
  size_t from = job.output.size();
  EXPECT_EQ(api->EmitFillPath(1, &fill), 0);
  Flush();
  EXPECT_EQ(Fills(from), Runs(11, 21, 100, 200, Inside));
  // The renderer saw the path at the mask origin, unclipped, in solid black
  // with copy pen; the record is as it was.
  ASSERT_EQ(mask.clips.size(), 1u);
  EXPECT_EQ(mask.clips[0], nullptr);
  EXPECT_EQ(mask.styles[0], 0u);
  EXPECT_EQ(mask.colors[0], 0u);
  EXPECT_EQ(mask.mixes[0], 13u);
  EXPECT_EQ(red.GetLogBrush()->lbColor, 0x0000FFu);
  EXPECT_EQ(fill.pClip, &clip);
  EXPECT_EQ(fill.pTarget, &target);
  ASSERT_EQ(mask.offsets.size(), 2u);
  EXPECT_EQ(mask.offsets[0], (std::pair<INT, INT>{-100, -200}));
  EXPECT_EQ(mask.offsets[1], (std::pair<INT, INT>{100, 200}));

  // The stroke: a mask of 10 x 20.
  mask.maskW = 10, mask.maskH = 20;
  CObjPen pen;
  pen.SetStyle(0, 0);
  pen.SetWidth(3);
  StrokePathEvent stroke{&target, &clip, &box.path, &pen, RECT{300, 200, 310, 220}, 10.0f, 13, 13, 0};
  Flush();
  from = job.output.size();
  EXPECT_EQ(api->EmitStrokePath(1, &stroke), 0);
  Flush();
  EXPECT_EQ(Fills(from), Runs(10, 20, 300, 200, Inside));

  // Stroke and fill: two passes with a mask pen of half the width, the
  // second under the clip.
  job.bGivesPens = true;
  mask.clips.clear();
  StrokeAndFillPathEvent both{&target, &red, &clip, &box.path, &pen, RECT{500, 200, 510, 220}, 10.0f, 13, 13, 0};
  Flush();
  from = job.output.size();
  EXPECT_EQ(api->EmitStrokeAndFillPath(1, &both), 0);
  Flush();
  std::vector<std::string> expected = Runs(10, 20, 500, 200, [](INT x, INT y) { return !Band(x, y) && Inside(x, y); });
  const std::vector<std::string> band = Runs(10, 20, 500, 200, Band);
  expected.insert(expected.end(), band.begin(), band.end());
  EXPECT_EQ(Fills(from), expected);
  ASSERT_EQ(mask.clips.size(), 2u);
  EXPECT_EQ(mask.clips[0], nullptr);
  EXPECT_EQ(mask.clips[1], &clip);
  EXPECT_EQ(mask.penWidths[0], 2u) << "(3 + 1) / 2";
  EXPECT_NE(mask.pens[0], &pen);
  EXPECT_EQ(both.pPen, &pen);
  // Without a pen object from the job the call draws nothing.
  job.bGivesPens = false;
  EXPECT_EQ(Step([&] { api->EmitStrokeAndFillPath(1, &both); }), "");

  // A renderer that fails sends no runs.
  mask.answer = false;
  Flush();
  from = job.output.size();
  api->EmitFillPath(1, &fill);
  Flush();
  EXPECT_TRUE(Fills(from).empty());
}

TEST_F(Pcl5cFallbacks, MasksAsRuns) {
  Open();
  MemoryBitmap m(16, 4, 1, 0xFF);
  // All white with polarity 0: nothing.
  EXPECT_FALSE(Has(Step([&] { pdl.SendImageScanLine(&m, 10, 10, 16, 4, nullptr, 0x00F00000, 0); }), "fill rectangle"));
  // One all-black row: one rectangle of the row's width.
  std::fill(m.Row(1), m.Row(1) + 2, 0x00);
  // A run reaching the last pixel ends there.
  m.Row(2)[1] = 0xF0;
  size_t from = job.output.size();
  pdl.SendImageScanLine(&m, 10, 10, 16, 4, nullptr, 0x00F00000, 0);
  Flush();
  EXPECT_EQ(Fills(from), (std::vector<std::string>{"10-25@11", "22-25@12"}));
  // Cut by a clip rectangle from its fifth column: realigned.
  CObjRegion clip;
  const RECT r{14, 0, 100, 100};
  clip.SetRects(&r, 0, nullptr);
  from = job.output.size();
  pdl.SendImageScanLine(&m, 10, 10, 16, 4, &clip, 0x00F00000, 0);
  Flush();
  EXPECT_EQ(Fills(from), (std::vector<std::string>{"14-25@11", "22-25@12"}));
  // Scan-line rectangles: records of four points; one of five is skipped.
  std::vector<BYTE> bytes;
  auto rec = [&](DWORD flags, std::vector<INT> pts) {
    const DWORD n = static_cast<DWORD>(pts.size() / 2);
    const size_t at = bytes.size();
    bytes.resize(at + 8 + pts.size() * 4);
    std::memcpy(&bytes[at], &flags, 4);
    std::memcpy(&bytes[at + 4], &n, 4);
    std::memcpy(&bytes[at + 8], pts.data(), pts.size() * 4);
  };
  rec(0x10, {50, 60, 59, 60, 59, 60, 50, 60});
  rec(0x10, {0, 0, 1, 0, 1, 1, 0, 1, 0, 0});
  rec(0x10 | 0x100, {70, 61, 75, 61, 75, 61, 70, 61});
  CObjPath path;
  ASSERT_TRUE(path.SetData(static_cast<DWORD>(bytes.size()), 0, 0, bytes.data(), true));
  ScanLinesEvent e{&target, nullptr, nullptr, &path, RECT{}, 13, 13, 0, 0};
  from = job.output.size();
  CApiPDL* api = &pdl;
  api->EmitScanLines(1, &e);
  Flush();
  EXPECT_EQ(Fills(from), (std::vector<std::string>{"50-59@60", "70-75@61"}));
}

TEST_F(Pcl5cFallbacks, LargeGlyphs) {
  Open();
  // A 10 x 4 glyph, rows padded to 4 bytes: ink in columns 0-5.
  std::vector<BYTE> glyph(4 * 4, 0);
  for (int r = 0; r < 4; ++r) glyph[static_cast<size_t>(r) * 4] = 0xFC;
  CObjRegion clip;
  const RECT R{100, 0, 500, 500};
  clip.SetRects(&R, 0, nullptr);
  const RECT box{0, 0, 1000, 1000};
  // x = 89: its right edge 99 lies left of 100: dropped.
  EXPECT_EQ(Step([&] { pdl.SendLargeBitmapFont(glyph.data(), glyph.size(), 89, 10, 10, 4, &clip, box); }), "");
  // x = 90 touches the clip: kept, but nothing of it lies inside.
  EXPECT_EQ(Step([&] { pdl.SendLargeBitmapFont(glyph.data(), glyph.size(), 90, 10, 10, 4, &clip, box); }), "");
  // x = 97: the left three columns cut, every row realigned by 3 bits.
  const std::string cut = Step([&] { pdl.SendLargeBitmapFont(glyph.data(), glyph.size(), 97, 10, 10, 4, &clip, box); });
  EXPECT_TRUE(Has(cut, "ESC*r7S")) << cut;
  EXPECT_TRUE(Has(cut, "ESC*r1A")) << cut;
  EXPECT_TRUE(Has(cut, "ESC&p6C")) << "white and black palette in a colour job\n" << cut;
  // Only the box: a block left of the page starts at 0.
  pdl.SendLargeBitmapFont(glyph.data(), glyph.size(), -2, 10, 10, 4, nullptr, RECT{-50, 0, 1000, 1000});
  // A glyph whose bits are fewer than its rows need: nothing.
  EXPECT_EQ(Step([&] { pdl.SendLargeBitmapFont(glyph.data(), 15, 200, 10, 10, 4, nullptr, box); }), "");
  const pcl5dec::Result r = pcl5dec::Decode(job.output);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.rasters.size(), 2u);
  EXPECT_EQ(r.rasters[0].width, 7);
  // Ink columns 3-5 of the glyph are the block's first three.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r.rasters[0].rows[static_cast<size_t>(i) * r.rasters[0].rowBytes], 0xE0);
  EXPECT_EQ(r.rasters[1].width, 8);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r.rasters[1].rows[static_cast<size_t>(i) * r.rasters[1].rowBytes], 0xF0);
}

TEST_F(Pcl5cFallbacks, LargeGlyphsOfAMonochromeJobSetNoColour) {
  M().Color.wColorMode = 2;
  Open();
  std::vector<BYTE> glyph(4 * 4, 0xFF);
  const std::string out =
      Step([&] { pdl.SendLargeBitmapFont(glyph.data(), glyph.size(), 10, 10, 10, 4, nullptr, RECT{0, 0, 99, 99}); });
  EXPECT_TRUE(Has(out, "ESC*r1A")) << out;
  EXPECT_FALSE(Has(out, "ESC*v")) << out;
  EXPECT_FALSE(Has(out, "ESC&p")) << out;
}

TEST_F(Pcl5cFallbacks, SubpathCacheEndToEnd) {
  for (INT n : {256, 257}) {
    SCOPED_TRACE(n);
    CDocJobReset();
    Open();
    CApiPDL* api = &pdl;
    CObjBrush black(nullptr);
    *black.GetLogBrush() = LOGBRUSH{0, 0, 0};
    BoxPath path(n);
    FillPathEvent fill{&target, &black, nullptr, &path.path, RECT{}, 13, 13, 0, 0};
    const std::string first = Step([&] { api->EmitFillPath(1, &fill); });
    const std::string again = Step([&] { api->EmitFillPath(1, &fill); });
    EXPECT_TRUE(Has(first, "PM")) << first;
    // 256 points: the polygon defined before is filled again as it is;
    // 257: it is defined again.
    EXPECT_EQ(Has(again, "PM"), n == 257) << again;
    EXPECT_TRUE(Has(again, "FP")) << again;
  }
}

}  // namespace
