// The watermark page fragment, the footer runs and the calibration chart.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "builder/package.h"
#include "builder_test_support.h"
#include "pdl/pclxl_decode/pclxl_decoder.h"
#include "platform/msgbox.h"
#include "platform/strings.h"

namespace {

using namespace builder;

// Wraps the fragment in a page, because a fragment alone is not a complete job to decode. The
// caller owns the job and must keep it unchanged beside the result: Rasters and DrawPage take both
// together. A decode error is recorded and the test goes on.
pxldec::Result Decoded(const CPclXLStream& s, std::string& job) {
  job = buildertest::WrapPage(s.Data(), static_cast<size_t>(s.GetLength()));
  pxldec::Result r = pxldec::Decode(job, pxldec::Mode::kLenient);
  EXPECT_TRUE(r.ok) << r.error.rule;
  return r;
}

// Collects the operators of one name in stream order. The pointers refer into r.items, so the
// result must outlive the list. OperatorName may give null for an operator, hence the test before
// strcmp.
std::vector<const pxldec::Item*> Ops(const pxldec::Result& r, const char* name) {
  std::vector<const pxldec::Item*> out;
  for (const pxldec::Item& i : r.items) {
    const char* n = pxldec::OperatorName(i.op);
    if (i.kind == pxldec::Item::Kind::kOperator && n != nullptr && std::strcmp(n, name) == 0) out.push_back(&i);
  }
  return out;
}

// A footer glyph record with metrics set by hand, so the expected positions follow from plain
// numbers and not from an installed font. The box height is half the advance: 50 gives 25.
GlyphRecord Footer(uint16_t code, short inc) {
  GlyphRecord r;
  r.code = code;
  r.size = 12;
  r.style = 0;
  r.type = kGlyphFooter;
  SetFace(r.face, "Arial", 31);
  r.metrics.gmCellIncX = inc;
  r.metrics.gmBlackBoxY = static_cast<UINT>(inc / 2);
  return r;
}

TEST(TextRun, SpacingAndAdvance) {
  GlyphList list;
  list.records.push_back(Footer('A', 50));
  list.records.push_back(Footer('B', 40));
  TextRun run;
  ASSERT_TRUE(BuildTextRun(list, u"AB", 64, "Arial", 12, 0, 0, kGlyphFooter, run));
  // The codes end with a 0 that has no entry in xs or ys. Each advance is the cell increment plus
  // 2 units of spacing: 50 and 40 become 52 and 42, together 94. The tallest box is that of 'A',
  // 50 / 2 = 25.
  EXPECT_EQ(run.codes, (std::vector<uint16_t>{'A', 'B', 0}));
  EXPECT_EQ(run.xs, (std::vector<int16_t>{52, 42}));
  EXPECT_EQ(run.ys, (std::vector<int16_t>{0, 0}));
  EXPECT_DOUBLE_EQ(run.advance, 94);
  EXPECT_DOUBLE_EQ(run.tallest, 25);
  // With the run turned by 90 degrees and no horizontal increment left, only the spacing of 2
  // remains, and it goes wholly into y with a negative sign.
  list.records[0].angle = 90;
  list.records[0].metrics.gmCellIncX = 0;
  TextRun turned;
  ASSERT_TRUE(BuildTextRun(list, u"A", 64, "Arial", 12, 0, 90, kGlyphFooter, turned));
  EXPECT_EQ(turned.xs[0], 0);
  EXPECT_EQ(turned.ys[0], -2);
  // Empty text reports false and leaves the run without even the closing 0.
  TextRun none;
  EXPECT_FALSE(BuildTextRun(list, u"", 64, "Arial", 12, 0, 0, kGlyphFooter, none));
  EXPECT_TRUE(none.codes.empty());
}

TEST(Footer, PositionsForTheThreeAlignments) {
  // Pw = 576 * k = 4799.99..., Ph = 792 * k.
  BuilderState state;
  // The increments 198 and 196 become 200 and 198 with the spacing of 2, which gives the run width
  // of 398 used below.
  state.glyphs.records.push_back(Footer('A', 198));
  state.glyphs.records.push_back(Footer('B', 196));
  SecurityPackageParams p = buildertest::TextBlock(u"X");
  p.nPageRight = 576;
  p.nPageBottom = 792;
  buildertest::SetLine(p, 3, u"AB");  // advance 200 + 198 = 398... trunc steps: 200, 398
  // kFragmentK lies just under 25/3, and truncation makes that visible: the centred x is
  // (4799.99... - 398) / 2 = 2200.99..., so 2200 and not 2201. With m = 166.67 the left x is m / 4
  // = 41 and the right x is 4360.
  const double pw = 576 * kFragmentK, ph = 792 * kFragmentK;
  const double m = 600 * 0.2777777777777778;
  struct Case {
    DWORD align;
    int x;
  } cases[] = {{0, 41}, {1, static_cast<int>((pw - 398) / 2)}, {2, static_cast<int>(pw - 398 - m / 4)}};
  for (const Case& c : cases) {
    p.wm.nFooterAlign = c.align;
    CPclXLStream s;
    DrawFooter(s, state, p, true);
    std::string job;
    const pxldec::Result r = Decoded(s, job);
    const auto cursor = Ops(r, "SetCursor");
    ASSERT_EQ(cursor.size(), 1u);
    EXPECT_EQ(cursor[0]->attributes[0].values[0], c.x) << c.align;
    EXPECT_EQ(cursor[0]->attributes[0].values[1], static_cast<int>(ph - m / 6));
    // Both glyphs share face, size and style, so the font is selected once for the whole run.
    EXPECT_EQ(Ops(r, "SetFont").size(), 1u);
  }
  state.glyphs.records.clear();
}

TEST(WatermarkFragment, LevelsPatternsAndCells) {
  // Pattern level 5, normal shading, contrast 5: 240 on the 112 screen, 237 on the 180 screen.
  BuilderState state;
  SecurityPackageParams p = buildertest::TextBlock(u"AB", 20);
  // The layout must come first: it leaves the cells, glyph positions and tile sizes in the state,
  // and the fragment is built from these without laying out again.
  ASSERT_TRUE(LayoutCellChecked(state, p, true));
  BuildWatermarkFragment(state, p);
  EXPECT_EQ(static_cast<DWORD>(p.nStatus), 0u);
  std::string job;
  const pxldec::Result r = Decoded(state.main, job);
  const auto rasters = pxldec::Rasters(r, job);
  ASSERT_EQ(rasters.size(), 2u);
  EXPECT_EQ(rasters[0].width, 112);
  EXPECT_EQ(rasters[1].width, 180);
  // Pattern densities: the share of clear (coloured) bits is the level's.
  auto ink = [](const pxldec::Raster& raster) {
    size_t clear = 0;
    for (long y = 0; y < raster.height; ++y)
      for (long x = 0; x < raster.width; ++x) clear += !buildertest::Bit(raster.Row(static_cast<size_t>(y)), static_cast<int>(x));
    return static_cast<double>(clear) / (raster.width * raster.height);
  };
  // The shares follow from the levels: 255 - 240 = 15 and 255 - 237 = 18, each out of 256.
  EXPECT_NEAR(ink(rasters[0]), 15 / 256.0, 0.01);
  EXPECT_NEAR(ink(rasters[1]), 18 / 256.0, 0.01);
  // One Text per position of every text glyph in every cell, plus the follower rows.
  size_t positions = 0;
  for (const GlyphRecord& g : state.glyphs.records) {
    // Footer glyphs may be in the same list; only the text glyphs are counted here.
    if (g.type == kGlyphText) positions += g.positions.size();
  }
  // Follower rows of one cell: the tiles that fit into its height plus three, cut to a whole
  // number. Every cell repeats them, so they are added before multiplying by the cell count.
  const size_t rows = static_cast<size_t>(state.cellHeight / state.tileHeight + 3);
  EXPECT_EQ(Ops(r, "Text").size(), state.cells.size() * (positions + rows));
  // An empty cell list: reset, clip, downloads, patterns, background; no text.
  state.cells.clear();
  // Without the reset the stream would still hold the first fragment with its Text operators.
  // Decoded then overwrites job, so the earlier result r must no longer be read together with it.
  state.main.Reset();
  BuildWatermarkFragment(state, p);
  const pxldec::Result empty = Decoded(state.main, job);
  EXPECT_EQ(Ops(empty, "Text").size(), 0u);
  EXPECT_EQ(Ops(empty, "Rectangle").size(), 1u);
}

TEST(WatermarkFragment, ImageCellsGetTransparentRectangles) {
  // One bit per pixel: 100 pixels need 13 bytes, padded to a multiple of four, so 16 bytes a row
  // for 50 rows. The parameters hold a bare pointer to this buffer, which must live until the
  // fragment is built.
  std::vector<uint8_t> image(16 * 50, 0xF0);
  BuilderState state;
  SecurityPackageParams p = buildertest::TextBlock(u"", 20);
  p.wm.bImage = 1;
  p.wm.pImageBits = image.data();
  p.wm.cbImageBits = static_cast<DWORD>(image.size());
  p.wm.nImageWidth = 100;
  p.wm.nImageHeight = 50;
  ASSERT_TRUE(LayoutCellChecked(state, p, true));
  BuildWatermarkFragment(state, p);
  std::string job;
  const pxldec::Result r = Decoded(state.main, job);
  const auto rects = Ops(r, "Rectangle");
  // The first rectangle is the background, then comes one for each cell, so rects[1] is an image
  // rectangle.
  ASSERT_EQ(rects.size(), 1 + state.cells.size());
  const auto brushes = Ops(r, "SetBrushSource");
  // The image rectangle's pattern origin is its corner with the smaller y.
  const pxldec::Item* rect = rects[1];
  const std::vector<double>& box = rect->attributes[0].values;
  bool found = false;
  for (const pxldec::Item* b : brushes) {
    const pxldec::Attribute* origin = b->Find(0x0C);
    // The rectangle's corners may come in either y order, hence the minimum here and the absolute
    // differences below. Brushes without this attribute are passed over.
    if (origin != nullptr && origin->values[0] == box[0] && origin->values[1] == std::min(box[1], box[3])) found = true;
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(std::abs(box[2] - box[0]), 100);
  EXPECT_EQ(std::abs(box[3] - box[1]), 50);
}

// Keeps the text pointer without copying, so callers pass literals, which outlive the layout.
// Fields not set here are zero.
CalibrationTextItem Item(const char16_t* text, int x, int y, int align = 0) {
  CalibrationTextItem i{};
  i.pText = text;
  i.x = x;
  i.y = y;
  i.nFontSize = 11;
  i.nStyle = 3;
  i.nAlign = align;
  return i;
}

// A chart of nine cells on a Letter page, as the security module lays it out.
CalibrationLayout SampleChart() {
  static const char16_t* labels[9] = {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"};
  CalibrationLayout layout{};
  layout.title = Item(u"Calibration", 300, 740, 1);
  layout.printerName = Item(u"Morvade PCL XL Printer", 300, 720, 1);
  layout.heading = Item(u"Settings", 72, 690);
  layout.headingFrame = CalibrationFrame{60, 540, 700, 680, 1, 0};
  layout.selectionCaption = Item(u"Current", 72, 120);
  for (int i = 0; i < 9; ++i) {
    CalibrationCell& c = layout.cells[i];
    c.pLabel = labels[i];
    c.nCell = i + 1;
    // Three columns 160 apart and three rows 150 apart, with y growing upwards, so y1 is the top
    // edge. Cell 5 (i = 4) spans x 232 to 358 and y 450 down to 324.
    c.x1 = 72 + (i % 3) * 160;
    c.x2 = c.x1 + 126;
    c.y1 = 600 - (i / 3) * 150;
    c.y2 = c.y1 - 126;
    c.xLabel = c.x1;
    c.yLabel = c.y1 + 4;
    c.nFontSize = 11;
    c.nStyle = 3;
  }
  // The selection frame surrounds cell 1 at a distance of 2 on each side: 72 to 198 becomes 70 to
  // 200, and 600 to 474 becomes 602 to 472.
  layout.selX1 = 70;
  layout.selX2 = 200;
  layout.selY1 = 602;
  layout.selY2 = 472;
  layout.ruleAbove = CalibrationRule{60, 660, 540, 660, {}};
  layout.ruleBelow = CalibrationRule{60, 640, 540, 640, {}};
  layout.closingRule = CalibrationRule{60, 100, 540, 100, {}};
  layout.pszFontName = "Arial";
  layout.bFilled = 1;
  return layout;
}

TEST(CalibrationChart, NineCellsWithTheirLevels) {
  CalibrationLayout layout = SampleChart();
  SecurityPackageParams p = buildertest::TextBlock(u"ignored", 72, 30);
  p.wm.bCalibration = 1;
  p.bOverprint = 1;  // the chart, not the mask
  p.wm.pCalibrationSample = &layout;
  p.wm.nDesign = 15;
  BuilderState state;
  // The first call builds the stream and reports its size in cbOutput. The stream stays in the
  // state, so it can be decoded before the copy call empties it.
  CreatePackage(state, p);
  ASSERT_GT(static_cast<DWORD>(p.cbOutput), 0u);
  // The calibration defaults replace line 1 and the font fields.
  char16_t line[64];
  // Copies the 64 characters as bytes, which works whatever the alignment of the member.
  std::memcpy(line, reinterpret_cast<const char*>(&p) + offsetof(SecurityPackageParams, wm.wszLine1), 128);
  EXPECT_EQ(std::u16string(line), u"COPY");
  EXPECT_EQ(static_cast<DWORD>(p.wm.nFontSize), 40u);
  EXPECT_EQ(static_cast<int>(p.wm.nAngle), 0);
  std::string job;
  const pxldec::Result r = Decoded(state.main, job);
  const std::string listing = pxldec::Listing(r);
  EXPECT_NE(listing.find("Arial40PCLBOLD0"), std::string::npos);
  EXPECT_NE(listing.find("Arial11PCL0"), std::string::npos);
  // A pattern pair for the cell backgrounds, then one for every cell: 20 raster patterns.
  const auto rasters = pxldec::Rasters(r, job);
  ASSERT_EQ(rasters.size(), 20u);
  // Cell n has the level 255 - floor((6 + n - 4) * 2.55 + 0.5): cell 1 is lightest, cell 9 darkest.
  auto ink = [](const pxldec::Raster& raster) {
    size_t clear = 0;
    for (long y = 0; y < raster.height; ++y)
      for (long x = 0; x < raster.width; ++x) clear += !buildertest::Bit(raster.Row(static_cast<size_t>(y)), static_cast<int>(x));
    return static_cast<double>(clear) / (raster.width * raster.height);
  };
  // The background pair takes rasters 0 and 1, so cell n has 2n and 2n + 1, the text pattern being
  // the second. Cell 1: 3 * 2.55 + 0.5 = 8.15, so 8; cell 9: 11 * 2.55 + 0.5 = 28.55, so 28.
  EXPECT_NEAR(ink(rasters[3]), 8 / 256.0, 0.01);    // cell 1's text pattern
  EXPECT_NEAR(ink(rasters[19]), 28 / 256.0, 0.01);  // cell 9's
  EXPECT_EQ(Ops(r, "SetClipRectangle").size(), 1u + 9u + 9u);
  // The chart as the printer draws it.
  const int w = static_cast<int>(600 * kFragmentK), h = static_cast<int>(780 * kFragmentK);
  const pxldec::PageImage page = pxldec::DrawPage(r, job, 1, w, h);
  std::vector<uint8_t> bits(buildertest::Stride(w) * static_cast<size_t>(h), 0);
  // Packs the page to one bit per pixel, leftmost pixel in the highest bit, light pixels set: x =
  // 10 goes to byte 1 with mask 0x20.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (page.At(x, y) > 127) bits[buildertest::Stride(w) * y + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  EXPECT_FALSE(buildertest::WriteBits("calibration-chart", bits.data(), w, h, buildertest::Stride(w), true).empty());
  // Cell 1's middle is lighter than cell 9's.
  auto mean = [&](const CalibrationCell& c) {
    double sum = 0;
    int n = 0;
    const int x0 = static_cast<int>(c.x1 * kFragmentK), x1 = static_cast<int>(c.x2 * kFragmentK);
    // Chart y grows upwards and page rows grow downwards, so the top edge y1 gives the smaller
    // row.
    const int y0 = h - static_cast<int>(c.y1 * kFragmentK), y1 = h - static_cast<int>(c.y2 * kFragmentK);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++n) sum += page.At(x, y);
    return sum / n;
  };
  EXPECT_GT(mean(layout.cells[0]), mean(layout.cells[8]));
  EXPECT_EQ(Ops(r, "PushGS").size(), Ops(r, "PopGS").size());
  // The copy call empties the stream.
  std::vector<uint8_t> out(p.cbOutput);
  p.pOutput = out.data();
  CreatePackage(state, p);
  EXPECT_EQ(static_cast<DWORD>(p.cbOutput), out.size());
  EXPECT_EQ(state.main.GetLength(), 0);
  EXPECT_TRUE(state.glyphs.records.empty());
}

// When the sample word cannot be converted from the code page, a box
// "Error" tells the user and the line stays empty; the ANSI code page of
// the chart converts it without a box.
TEST(CalibrationChart, AnUnconvertibleSampleWordShowsTheErrorBox) {
  zv::msgbox::Clear();
  char16_t line[64];
  // A non-zero start value, so that the check for 0 below shows that the failing call itself
  // emptied the line.
  line[0] = u'x';
  EXPECT_FALSE(CalibrationSampleWord(54321, line));  // no such code page
  const auto shown = zv::msgbox::Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, u"Error");
  EXPECT_EQ(shown[0].caption, u"Error");
  // The low four bits hold the button set; icon and other flags are left out of the comparison.
  EXPECT_EQ(shown[0].type & 0xFu, static_cast<UINT>(MB_OK));
  EXPECT_EQ(line[0], 0);
  // The list of shown boxes outlasts a call, so it is cleared again to make the last check cover
  // only the second conversion.
  zv::msgbox::Clear();
  EXPECT_TRUE(CalibrationSampleWord(CP_ACP, line));
  EXPECT_EQ(std::u16string(line), u"COPY");
  EXPECT_TRUE(zv::msgbox::Shown().empty());
}

}  // namespace
