// Text output: the method of a run by the TrueType option, with and
// without glyph indices, and what it leaves in the font description;
// command-language text; the page-box test; the blank-text flag; raster
// glyphs (positions narrowed to 16 bits, short glyph bits, the run's
// counts) cut to the clip or the box; the opaque rectangle in its mix;
// the text colour; the transparency of the opaque-text ROP.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "framework/drawing/obj_brush.h"
#include "framework/drawing/obj_region.h"
#include "pcl5c_text_rig.h"
#include "pclxl_ttf_fixture.h"

namespace {

using namespace pcl5text;

class TextTest : public TextFixture {};

struct MethodCase {
  const char* name;
  SHORT option;
  DWORD flags;
  DWORD device;  // device-font number
  BYTE charSet;
  LONG escapement;
  std::u16string face;
  std::u16string text;
  bool glyphIds;
  DWORD rop;
  INT method;
  DWORD deviceAfter;  // device-font number afterwards
};

TEST_F(TextTest, MethodByTrueTypeOption) {
  // Times is listed as device font 6; Helvetica as 1 (bold 2).
  const MethodCase cases[] = {
      {"option 0 counts as 1", 0, kTrueType, 0, 0, 0, u"Arial", u"AB", true, 13, 1, 0},
      {"option 1", 1, kTrueType, 0, 0, 0, u"Times New Roman", u"AB", true, 13, 1, 0},
      {"option 2 without glyph ids", 2, kTrueType, 0, 0, 0, u"Arial", u"AB", false, 13, 1, 0},
      {"option 2 with glyph ids", 2, kTrueType, 0, 0, 0, u"Arial", u"AB", true, 13, 1, 0},
      {"option 4 with glyph ids", 4, kTrueType, 0, 0, 0, u"Arial", u"AB", true, 13, 1, 0},
      {"option 1, device font", 1, kResident, 5, 0, 0, u"Courier", u"AB", false, 13, 1, 5},
      {"neither TrueType nor device", 3, 0, 0, 0, 0, u"Arial", u"AB", true, 13, 1, 0},
      {"option 3, face not listed", 3, kTrueType, 0, 0, 0, u"Arial", u"AB", true, 13, 4, 0},
      {"option 3, listed face", 3, kTrueType, 0, 0, 0, u"Times New Roman", u"AB", true, 13, 3, 6},
      {"option 3, listed face, code 0x100", 3, kTrueType, 0, 0, 0, u"Times New Roman", u"A\u0101", true, 13, 2, 0},
      {"option 3, glyph-index codes", 3, kTrueType | kGlyphIndex, 0, 0, 0, u"Times New Roman", u"AB", true, 13, 1, 0},
      {"option 3, rotated", 3, kTrueType, 0, 0, 900, u"Arial", u"AB", true, 13, 1, 0},
      {"option 3, bold simulated", 3, kTrueType | kSimBold, 0, 0, 0, u"Arial", u"AB", true, 13, 1, 0},
      {"option 3, italic", 3, kTrueType | kItalic, 0, 0, 0, u"Arial", u"AB", true, 13, 1, 0},
      {"option 3, vertical face", 3, kTrueType, 0, 0, 0, u"@Arial", u"AB", true, 13, 1, 0},
      {"option 3, Shift-JIS is left out", 3, kTrueType, 0, 128, 0, u"Times New Roman", u"AB", true, 13, 1, 0},
      {"option 3, opaque Arabic device font", 3, kResident, 5, 178, 0, u"Courier", u"AB", false, kOpaqueRop, 1, 0},
      {"option 3, device font stays", 3, kResident, 5, 0, 0, u"Courier", u"AB", false, 13, 3, 5},
      {"option 3, Shift-JIS code outside code page 932", 3, kResident, 7, 128, 0, u"@Gothic", u"A\u00C5", false, 13, 1,
       0},
      {"option 3, Shift-JIS device run stays out", 3, kResident, 7, 128, 0, u"@Gothic", u"AB", false, 13, 1, 7},
  };
  for (const MethodCase& c : cases) {
    SCOPED_TRACE(c.name);
    CDocJobReset();
    font.Reset();
    font.Names(c.face);
    font.desc.dwFlags = c.flags;
    font.desc.dwDeviceFace = c.device;
    font.desc.bCharSet = c.charSet;
    font.desc.lEscapement = c.escapement;
    TtOption(c.option);
    Table({SubEntry(u"Times New Roman", 6), SubEntry(u"Helvetica", 1)});
    Open();
    TextRun run(&font, c.text);
    if (!c.glyphIds) run.e.pGlyphIndexes = nullptr;
    run.e.dwForeMix = c.rop;
    EXPECT_EQ(pdl.ChooseTextMethod(&run.e), c.method);
    EXPECT_EQ(font.desc.dwDeviceFace, c.deviceAfter);
    EXPECT_EQ((font.desc.dwFlags & kResident) != 0, c.deviceAfter != 0);
  }
}

TEST_F(TextTest, TextScaleRatio) {
  // Ratios of the transform, the em size 2048 and 10 points; the degree
  // factor is 0.01766.
  const struct {
    const char* name;
    FLOAT m11, m12, m21, m22;
    LONG escapement;
    BYTE charSet;
    double ratio;
  } cases[] = {
      {"even scale", 1, 0, 0, 1, 0, 0, 1.0},
      {"even scale, turned", 0, 1, -1, 0, 900, 0, 1.0},
      {"x stretched", 2, 0, 0, 1, 0, 0, 2 * 2048 / 10.0},
      {"x stretched at 45 degrees", 2, 0, 0, 1, 450, 0, 2 / std::cos(45 * 0.01766) * 2048 / 10.0},
      {"Shift-JIS within 0.00239", 1.002f, 0, 0, 1, 0, 128, 1.0},
      {"ANSI is not", 1.002f, 0, 0, 1, 0, 0, 1.002 * 2048 / 10.0},
  };
  TtOption(3);
  Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    font.desc.xform.eM11 = c.m11;
    font.desc.xform.eM12 = c.m12;
    font.desc.xform.eM21 = c.m21;
    font.desc.xform.eM22 = c.m22;
    font.desc.lEscapement = c.escapement;
    font.desc.bCharSet = c.charSet;
    TextRun run(&font, u"A");
    EXPECT_NEAR(pdl.GetTextScaleRatio(&run.e), c.ratio, c.ratio * 1e-5);
  }
  // A font kept at its design size is selected at the size of its em on the
  // page (100 pixels at 600 dpi: 12 points), and measured against it.
  font.DesignSize(200, 100);
  font.desc.lEscapement = 0;
  font.desc.bCharSet = 0;
  EXPECT_EQ(pdl.SelectedPointSize(&font.desc), 12);
  TextRun run(&font, u"A");
  EXPECT_NEAR(pdl.GetTextScaleRatio(&run.e), 200 / 12.0, 1e-4);
}

TEST_F(TextTest, TurnedAwayFromTheDeviceFontForLaterRuns) {
  TtOption(3);
  font.Names(u"Times New Roman");
  Table({SubEntry(u"Times New Roman", 6)});
  Open();
  TextRun wide(&font, u"A\u0101");
  EXPECT_EQ(pdl.ChooseTextMethod(&wide.e), 2);
  // A later run of the font starts as no device font and is substituted
  // again only by the table.
  EXPECT_EQ(font.desc.dwDeviceFace, 0u);
  Table({});
  TextRun next(&font, u"AB");
  EXPECT_EQ(pdl.ChooseTextMethod(&next.e), 4);
  EXPECT_EQ(font.desc.dwDeviceFace, 0u);
}

TEST_F(TextTest, CommandLanguageTextGoesOutAsBytes) {
  const struct {
    const char* name;
    DWORD flags;
    DWORD device;
    std::u16string face;
  } cases[] = {
      {"QUILLCODE face", kTrueType, 0, u"QUILLCODE"},
      {"last device font", kResident, 8, u"Anything"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CDocJobReset();
    font.Reset();
    font.Names(c.face);
    font.desc.dwFlags = c.flags;
    font.desc.dwDeviceFace = c.device;
    font.desc.fPointSize = 11.6f;
    Open();
    TextRun run(&font, u"!R! SEM 6; EXIT;");
    const std::string lines = Step([&] { pdl.EmitTextOut(1, &run.e); });
    EXPECT_NE(job.output.find("!R! SEM 6; EXIT;"), std::string::npos);
    EXPECT_NE(lines.find("ESC(19U"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("ESC*p"), std::string::npos) << "no cursor move:\n" << lines;
    EXPECT_EQ(lines.find("ESC*v"), std::string::npos) << "no transparency:\n" << lines;
  }
}

TEST_F(TextTest, PageBoxKeepsBottomMinusOne) {
  const struct {
    RECT bounds;
    bool printed;
  } cases[] = {
      {{100, -50, 200, -1}, true},  {{100, -50, 200, -2}, false}, {{5100, 10, 5200, 60}, true},
      {{5101, 10, 5200, 60}, false}, {{-100, 10, -1, 60}, false}, {{-100, 10, 0, 60}, true},
      {{100, 6601, 200, 6700}, false},
  };
  for (const auto& c : cases) {
    const RECT b = c.bounds;
    SCOPED_TRACE(testing::Message() << static_cast<long>(b.left) << "," << static_cast<long>(b.top) << ","
                                    << static_cast<long>(b.right) << "," << static_cast<long>(b.bottom));
    CDocJobReset();
    font.Reset();
    font.Names(u"Courier");
    font.desc.dwFlags = kResident;
    font.desc.dwDeviceFace = 5;
    TtOption(3);
    Open();
    TextRun run(&font, u"AB");
    run.e.rcBounds = c.bounds;
    const std::string lines = Step([&] { pdl.EmitTextOut(1, &run.e); });
    // A dropped run writes nothing at all.
    EXPECT_EQ(!lines.empty(), c.printed) << lines;
  }
}

TEST_F(TextTest, BlankTextFlag) {
  const struct {
    std::u16string text;
    DWORD flags;
    bool kept;
  } cases[] = {
      {u" ", kTrueType, true},
      {u"  ", kTrueType, false},
      {u"A", kTrueType, false},
      {u" ", kTrueType | kGlyphIndex, false},
  };
  for (const auto& c : cases) {
    CDocJobReset();
    font.Reset();
    font.Names(u"Arial");
    font.desc.dwFlags = c.flags;
    Open();
    ASSERT_TRUE(pdl.m_bOnlyBlankText) << "the page start sets it";
    TextRun run(&font, c.text);
    pdl.EmitTextOut(1, &run.e);
    EXPECT_EQ(pdl.m_bOnlyBlankText, c.kept) << c.text.size();
  }
}

TEST_F(TextTest, DeviceFontRunWithOpaqueRop) {
  TtOption(3);
  font.Names(u"Courier");
  font.desc.dwFlags = kResident;
  font.desc.dwDeviceFace = 5;
  Open();
  TextRun run(&font, u"AB");
  run.e.dwForeMix = kOpaqueRop;
  const std::string lines = Step([&] { pdl.EmitTextOut(1, &run.e); });
  const size_t text = lines.find("TEXT");
  ASSERT_NE(text, std::string::npos) << lines;
  const size_t zero = lines.find("ESC*v0N");
  const size_t rop168 = lines.find("ESC*l168O");
  const size_t rop184 = lines.find("ESC*l184O", text);
  EXPECT_LT(zero, text) << lines;
  EXPECT_LT(rop168, text) << lines;
  EXPECT_NE(rop184, std::string::npos) << "restored after the run:\n" << lines;
  EXPECT_NE(lines.find("ESC(s4099T"), std::string::npos) << "Courier's typeface:\n" << lines;
}

// Raster glyphs: a run whose glyph is larger than 65000 bytes goes as
// raster images; positions are narrowed to 16 bits with saturation, a
// glyph whose bits are short is skipped.
TEST_F(TextTest, RasterGlyphs) {
  TtOption(1);
  Open();
  // 65001 bytes: 8 pixels (one byte) by 65001 rows.
  AddGlyph(u'A', 8, 65001, 0xFF, 0, 0);
  AddGlyph(u'B', 16, 8, 0xF0, 0, 0);
  // C claims 16 x 16 but holds 8 bytes.
  AddGlyph(u'C', MakeGlyph(0, 0, 16, 16, std::vector<BYTE>(8, 0xFF)));
  TextRun run(&font, u"ABC", {{100, 50}, {70000, 200}, {300, 300}});
  // The box holds every glyph: raster glyphs are cut to it.
  run.e.rcBounds = RECT{0, 0, 32800, 65100};
  const std::string lines = Step([&] { pdl.EmitTextOut(1, &run.e); });
  const pcl5dec::Result r = Decoded();
  ASSERT_EQ(r.rasters.size(), 2u) << lines;
  EXPECT_EQ(r.rasters[0].height, 65001);
  EXPECT_EQ(r.rasters[1].width, 16);
  EXPECT_EQ(r.rasters[1].rows[0], 0xF0);
  // 70000 as a 16-bit value saturates at 32767 (it would wrap to 4464).
  EXPECT_NE(lines.find("ESC*p32767X"), std::string::npos) << lines;
  EXPECT_TRUE(r.fonts.empty()) << "no soft font for a large run";
}

// A raster glyph is cut to a one-rectangle clip, or without one to the
// run's box (an edge left of or above the page goes to 0); a glyph only
// touching the clip is kept, one beyond it dropped. Rows of a block cut on
// the left start at the first kept column.
TEST_F(TextTest, RasterGlyphsCutToTheClipOrTheBox) {
  struct Case {
    const char* name;
    bool clip;
    RECT box;
    LONG x, y;            // glyph's top-left
    size_t rasters;
    long width, height;   // of the block sent
    const char* cursorX;  // its cursor move
    const char* cursorY;
  } cases[] = {
      // Glyph 16 x 65001 (one more byte than a soft font holds).
      {"clip cuts left 3 columns and the top", true, {0, 0, 5000, 70000}, 97, 150, 1, 13, 65001 - 50, "ESC*p100X", "ESC*p200Y"},
      {"one column inside the clip", true, {0, 0, 5000, 70000}, 85, 200, 1, 1, 65001, "ESC*p100X", "ESC*p200Y"},
      {"left of the clip", true, {0, 0, 5000, 70000}, 83, 200, 0, 0, 0, nullptr, nullptr},
      {"box only, cut to the box", false, {100, 300, 108, 400}, 97, 150, 1, 8, 100, "ESC*p100X", "ESC*p300Y"},
      {"box left of the page", false, {-50, -20, 400, 70000}, -10, -5, 1, 6, 65001 - 5, "ESC*p0X", "ESC*p0Y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenArialCase();
    // Each row: 0xE7 0x81.
    std::vector<BYTE> bits;
    for (int r = 0; r < 65001; ++r) bits.insert(bits.end(), {0xE7, 0x81});
    AddGlyph(u'A', MakeGlyph(0, 0, 16, 65001, bits));
    TextRun run(&font, u"A", {{c.x, c.y}});
    run.e.rcBounds = c.box;
    CObjRegion clip;
    const RECT rc{100, 200, 5000, 70000};
    ASSERT_TRUE(clip.SetRects(&rc, 0, nullptr));
    if (c.clip) run.e.pClip = &clip;
    const std::string lines = Step([&] { pdl.EmitTextOut(1, &run.e); });
    const pcl5dec::Result r = Decoded();
    ASSERT_EQ(r.rasters.size(), c.rasters) << lines;
    if (!c.rasters) continue;
    const pcl5dec::Raster& ras = r.rasters[0];
    EXPECT_EQ(ras.width, c.width) << lines.substr(0, 2000);
    EXPECT_EQ(ras.height, c.height);
    EXPECT_NE(lines.find(c.cursorX), std::string::npos) << lines.substr(0, 2000);
    EXPECT_NE(lines.find(c.cursorY), std::string::npos) << lines.substr(0, 2000);
    // The first column kept: left - x of the glyph's row.
    const long skip = std::max<long>({c.clip ? 100 : c.box.left, c.x, 0}) - c.x;
    const uint32_t row = 0xE781u << 16;
    for (long px = 0; px < ras.width && px < 8; ++px) {
      const bool want = (row >> (31 - (skip + px))) & 1;
      const bool got = (ras.rows[px / 8] >> (7 - px % 8)) & 1;
      EXPECT_EQ(got, want) << "pixel " << px;
    }
  }
}

// The opaque rectangle is filled in the run's background brush with the
// background mix as the logical operation, cut to the run's clip.
TEST_F(TextTest, OpaqueRectangleInTheBackgroundMix) {
  struct Case {
    const char* name;
    DWORD mix;
    const char* rop;
  } cases[] = {
      {"copy pen", 13, "ESC*l240O"},
      {"merge pen", 15, "ESC*l250O"},
      {"not-copy pen", 4, "ESC*l15O"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenArialCase();
    AddGlyph(u'A', 16, 16, 0xFF, 0, -16);
    TextRun run(&font, u"A", {{150, 450}});
    RECT opaque{100, 400, 300, 520};
    CObjBrush black(&job);
    *black.GetLogBrush() = LOGBRUSH{0, 0x000000, 0};
    run.e.prcOpaque = &opaque;
    run.e.pBackBrush = &black;
    run.e.dwBackMix = c.mix;
    CObjRegion clip;
    const RECT rc{0, 0, 200, 1000};
    ASSERT_TRUE(clip.SetRects(&rc, 0, nullptr));
    run.e.pClip = &clip;
    const std::string lines = Step([&] { pdl.EmitTextOut(1, &run.e); });
    (void)Decoded();
    const size_t fill = lines.find("fill rectangle");
    ASSERT_NE(fill, std::string::npos) << lines;
    const size_t rop = lines.rfind(c.rop, fill);
    EXPECT_NE(rop, std::string::npos) << lines;
    // Cut to the clip: 100 wide (100 to 199), 120 high.
    EXPECT_NE(lines.rfind("ESC*c100A", fill), std::string::npos) << lines;
    EXPECT_NE(lines.rfind("ESC*c120B", fill), std::string::npos) << lines;
  }
}

// The text colour of a colour job is its colour, not a grey level: a red
// brush makes red the foreground colour of a device-font run.
TEST_F(TextTest, TextInTheBrushColour) {
  TtOption(3);
  font.Names(u"Courier");
  font.desc.dwFlags = kResident;
  font.desc.dwDeviceFace = 5;
  Open();
  TextRun run(&font, u"AB");
  CObjBrush red(&job);
  *red.GetLogBrush() = LOGBRUSH{0, 0x0000FF, 0};
  run.e.pForeBrush = &red;
  const std::string lines = Step([&] { pdl.EmitTextOut(1, &run.e); });
  (void)Decoded();
  const size_t text = lines.find("TEXT");
  ASSERT_NE(text, std::string::npos) << lines;
  const std::string before = lines.substr(0, text);
  for (const char* part : {"ESC*v255A colour component 1", "ESC*v0B colour component 2", "ESC*v0C colour component 3",
                           "ESC*v1S foreground colour"})
    EXPECT_NE(before.find(part), std::string::npos) << part << "\n" << before;
}

TEST_F(TextTest, CountsLimitWhatIsRead) {
  TtOption(3);
  font.Names(u"Courier");
  font.desc.dwFlags = kResident;
  font.desc.dwDeviceFace = 5;
  Open();
  TextRun run(&font, u"ABCD");
  // Two positions only: the run's codes are read up to its counts.
  run.e.dwGlyphCount = 2;
  run.positions.resize(2);
  run.positions.shrink_to_fit();
  run.e.pPositions = run.positions.data();
  const std::string lines = Step([&] { pdl.EmitTextOut(1, &run.e); });
  size_t bytes = 0;
  const pcl5dec::Result r = Decoded();
  for (const pcl5dec::Item& it : r.items)
    if (it.kind == pcl5dec::Item::Kind::kText && it.offset >= mark) bytes += it.dataLength;
  EXPECT_EQ(bytes, 2u) << lines;
}

}  // namespace

namespace {

// The share of inked pixels in a box of the page.
double InkIn(const pcl5dec::PageBitmap& page, long x0, long y0, long x1, long y1) {
  long inked = 0, all = 0;
  for (long y = y0; y < y1; ++y)
    for (long x = x0; x < x1; ++x, ++all) inked += pcl5draw::Inked(page, x, y) ? 1 : 0;
  return all ? static_cast<double>(inked) / all : 0;
}

// Text in each method lands on the page bitmap where the run is: a bitmap
// soft font glyph exactly, TrueType outlines and a resident font in its
// stand-in face within their cells (at least 5% ink in the cell, none in
// the band above it).
TEST_F(TextTest, TextOnThePageBitmap) {
  TtOption(3);
  Table({SubEntry(u"Times New Roman", 6)});
  Open();
  // A bitmap soft font run (rotated: graphics): a 16 x 16 black square.
  CTestFont square;
  square.Names(u"Square");
  square.desc.dwFontId = 21;
  square.desc.lEscapement = 900;
  {
    auto g = MakeGlyph(0, -16, 16, 16, std::vector<BYTE>(32, 0xFF));
    job.glyphs[{21, u'Q'}] = g.get();
    glyphObjects.push_back(std::move(g));
  }
  TextRun bitmap(&square, u"Q", {{300, 300}});
  pdl.EmitTextOut(1, &bitmap.e);
  // A TrueType soft font run of a real face at (1000, 1000) and on.
  xltest::TtfFace face(&job.printerData, u"DejaVu Sans");
  ASSERT_TRUE(face.Ok());
  xltest::TextRun outline(face, u"HH");
  for (POINT& p : outline.positions) p.x += 900, p.y += 500;
  outline.ev.pTarget = &target;
  pdl.EmitTextOut(1, &outline.ev);
  // A device-font run (Times through the table, fixed pitch in the fixture)
  // at (2000, 2000).
  font.Names(u"Times New Roman");
  font.desc.fPointSize = 12;
  TextRun device(&font, u"HH", {{2000, 2000}, {2100, 2000}});
  device.e.rcBounds = RECT{1900, 1800, 2400, 2100};
  pdl.EmitTextOut(1, &device.e);

  const std::vector<pcl5dec::PageBitmap> pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  const pcl5dec::PageBitmap& page = pages[0];
  EXPECT_EQ(InkIn(page, 300, 284, 316, 300), 1.0) << "the square's bitmap exactly";
  EXPECT_EQ(InkIn(page, 290, 270, 330, 284), 0.0);
  EXPECT_EQ(InkIn(page, 316, 284, 330, 300), 0.0);
  // 10 points at 600 dpi: an em of 83 dots, capitals about 60 high.
  EXPECT_GT(InkIn(page, 1000, 940, 1050, 1000), 0.05);
  EXPECT_EQ(InkIn(page, 990, 880, 1120, 925), 0.0);
  // 12 points: an em of 100 dots.
  EXPECT_GT(InkIn(page, 2000, 1930, 2080, 2000), 0.05);
  EXPECT_EQ(InkIn(page, 1990, 1850, 2200, 1900), 0.0);
  bool standIn = false;
  for (const std::string& n : page.notes) standIn = standIn || n.find("stand-in Liberation Mono") != std::string::npos;
  EXPECT_TRUE(standIn) << "the resident font is drawn in a stand-in face";
}

}  // namespace
