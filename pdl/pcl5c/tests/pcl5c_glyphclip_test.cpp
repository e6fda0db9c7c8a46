// Glyph run clipping of device-font text: glyphs whose cell centre lies
// outside the clip rectangle (widened by one pixel) or at a negative x are
// left out; the clip rectangle is limited to the printable page; poster
// clips print a run partly outside as raster and drop one wholly outside.
#include <gtest/gtest.h>

#include "fixed_poster.h"
#include "framework/drawing/obj_brush.h"
#include "framework/drawing/obj_region.h"
#include "pcl5c_text_rig.h"

namespace {

using namespace pcl5text;

class GlyphClipTest : public TextFixture {
 public:
  // Courier (device font 5) with cells 20 wide and 40 pixels high at 600 dpi.
  void DeviceFont() {
    font.Names(u"Courier");
    font.desc.dwFlags = kResident;
    font.desc.dwDeviceFace = 5;
    font.desc.lWidth = 20;
    font.desc.fPointSize = 4.8f;
    TtOption(3);
  }
  // The text items and the cursor moves of a step.
  static std::string TextLines(const std::string& lines) {
    std::string out;
    size_t at = 0;
    while (at < lines.size()) {
      const size_t end = lines.find('\n', at);
      const std::string line = lines.substr(at, end - at);
      if (line.rfind("TEXT", 0) == 0) out += "TEXT\n";
      if (line.rfind("ESC*p", 0) == 0) out += line.substr(0, line.find(' ')) + "\n";
      at = end == std::string::npos ? lines.size() : end + 1;
    }
    return out;
  }
};

TEST_F(GlyphClipTest, CellCentresAgainstTheClip) {
  const struct {
    const char* name;
    std::vector<POINT> at;
    const char* text;  // cursor moves and text items written
  } cases[] = {
      // Centres (20, 60), (110, 60), (210, 60): only the second.
      {"the 20 by 40 example", {{10, 80}, {100, 80}, {200, 80}}, "ESC*p100X\nESC*p80Y\nTEXT\n"},
      // Centre x = 151 is right + 1: kept; 152 dropped.
      {"right + 1", {{141, 80}, {142, 80}}, "ESC*p141X\nESC*p80Y\nTEXT\n"},
      // Centre y 101 = bottom + 1 kept, 102 dropped.
      {"bottom + 1", {{60, 121}, {60, 122}}, "ESC*p60X\nESC*p121Y\nTEXT\n"},
      // A negative x is dropped whatever its centre.
      {"negative x", {{-5, 80}, {60, 80}}, "ESC*p60X\nESC*p80Y\nTEXT\n"},
      {"all outside", {{300, 80}, {10, 80}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CDocJobReset();
    font.Reset();
    DeviceFont();
    Open();
    CObjRegion clip;
    const RECT rc{50, 0, 150, 100};
    ASSERT_TRUE(clip.SetRects(&rc, 0, nullptr));
    TextRun run(&font, std::u16string(c.at.size(), u'A'), c.at);
    run.e.pClip = &clip;
    run.e.rcBounds = RECT{0, 0, 400, 200};
    const std::string lines = Step([&] { pdl.EmitTextOut(1, &run.e); });
    EXPECT_EQ(TextLines(lines), c.text) << lines;
  }
}

TEST_F(GlyphClipTest, ClipRectangleLimitedToThePage) {
  DeviceFont();
  Open();
  CObjRegion clip;
  const RECT rc{-10, -10, 6000, 7000};
  ASSERT_TRUE(clip.SetRects(&rc, 0, nullptr));
  TextRun run(&font, u"A");
  run.e.pClip = &clip;
  RECT out{};
  ASSERT_EQ(pdl.GetTextClipRect(&run.e, &out), 1);
  const RECT want{0, 0, 5100, 6600};
  EXPECT_EQ(std::memcmp(&out, &want, sizeof(RECT)), 0) << out.left << "," << out.top << "," << out.right << ","
                                                       << out.bottom;
  // The region keeps the limited rectangle.
  EXPECT_EQ(clip.GetRectangle()->right, 5100);
  // Without a clip the run's bounds are limited.
  run.e.pClip = nullptr;
  run.e.rcBounds = RECT{-3, 20, 9000, 9000};
  ASSERT_EQ(pdl.GetTextClipRect(&run.e, &out), 1);
  EXPECT_EQ(out.left, 0);
  EXPECT_EQ(out.right, 5100);
  EXPECT_EQ(out.bottom, 6600);
}

// Poster printing: a soft-font run partly outside its clip is printed as
// raster images, one wholly outside prints nothing but its opaque
// rectangle when it has no codes.
TEST_F(GlyphClipTest, PosterClips) {
  const struct {
    const char* name;
    LONG x;
    bool empty;
    size_t rasters;
    bool softFont;
    bool fill;
  } cases[] = {
      {"inside", 100, false, 0, true, false},
      {"partly outside", 140, false, 1, false, false},
      {"wholly outside", 400, false, 0, false, false},
      {"wholly outside, no codes", 400, true, 0, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CDocJobReset();
    font.Reset();
    font.Names(u"Arial");
    TtOption(1);
    M().wFullBleed = 1;  // full bleed: the poster clip applies
    Open();
    AddGlyph(u'A', 16, 16, 0xFF, 0, -16);
    CObjRegion clip;
    const RECT rc{50, 0, 150, 600};
    ASSERT_TRUE(clip.SetRects(&rc, 0, nullptr));
    TextRun run(&font, c.empty ? u"" : u"A", {{c.x, 500}});
    run.e.pClip = &clip;
    RECT opaque{60, 400, 120, 520};
    CObjBrush black(&job);
    *black.GetLogBrush() = LOGBRUSH{0, 0x000000, 0};
    run.e.prcOpaque = &opaque;
    run.e.pBackBrush = &black;
    const std::string lines = Step([&] { pdl.EmitTextOut(1, &run.e); });
    const pcl5dec::Result r = Decoded();
    EXPECT_EQ(r.rasters.size(), c.rasters) << lines;
    EXPECT_EQ(r.fonts.size(), c.softFont ? 1u : 0u) << lines;
    if (!c.softFont && !c.rasters) {
      EXPECT_EQ(lines.find("TEXT"), std::string::npos) << lines;
    }
    EXPECT_EQ(lines.find("fill rectangle") != std::string::npos, c.fill || c.softFont || c.rasters) << lines;
  }
}

}  // namespace
