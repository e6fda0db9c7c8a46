// Vector drawing, drawing support and images of the emitter against the
// bytes they must write; image data is read back with the job-file reader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/drawing/obj_brush.h"
#include "framework/drawing/obj_path.h"
#include "framework/drawing/obj_pen.h"
#include "framework/drawing/obj_region.h"
#include "printer_data_model_test_support.h"
#include "ps_job_reader.h"
#include "ps_test_support.h"

namespace {

using pstesting::Bytes;
using pstesting::CTestBitmap;
using pstesting::Emitter;

// Finds a fragment anywhere in the output, so it proves that the bytes inside the fragment are
// adjacent but not where they stand. Tests that care about position compare the whole output or
// use rfind with position 0.
bool Has(const std::string& s, const std::string& what) { return s.find(what) != std::string::npos; }

// Path data: records of flags, count and points.
struct PathBuilder {
  std::vector<BYTE> data;
  // Appends one record: four bytes of flags, four of count, then eight bytes a point, so four
  // points take 40 bytes. Four bytes of each coordinate are copied, which keeps that stride
  // whatever the size of LONG. Returning the builder lets records be chained into one path.
  PathBuilder& Add(DWORD flags, std::initializer_list<POINT> pts) {
    const DWORD n = static_cast<DWORD>(pts.size());
    const size_t at = data.size();
    data.resize(at + 8 + 8 * n);
    std::memcpy(&data[at], &flags, 4);
    std::memcpy(&data[at + 4], &n, 4);
    size_t k = at + 8;
    for (const POINT& p : pts) {
      std::memcpy(&data[k], &p.x, 4);
      std::memcpy(&data[k + 4], &p.y, 4);
      k += 8;
    }
    return *this;
  }
  // Several tests call this on a temporary builder, whose buffer is gone at the end of the
  // statement while the path is read later. The path therefore cannot rely on this buffer after
  // the call.
  void Into(CObjPath& path) { path.SetData(static_cast<DWORD>(data.size()), 0, 0, data.data(), true); }
};

// Angles are whole degrees with positive y at 90. The null vector gives 0 while the positive x
// axis gives 360, so the two can be told apart. The diagonals (-1, 1) and (1, -1) are pinned at
// 134 and 314, not 135 and 315, and (100, -1), about 359.4 degrees, gives 359.
TEST(DrawingSupport, AnglesOfVectors) {
  struct Case {
    INT x, y, angle;
  } cases[] = {{0, 0, 0},     {1, 0, 360},   {0, 1, 90},    {-1, 0, 180}, {0, -1, 270},
               {1, 1, 45},    {-1, 1, 134},  {-1, -1, 225}, {1, -1, 314}, {100, -1, 359}};
  for (const Case& c : cases) EXPECT_EQ(CPdlTpdl::GetAngle(c.x, c.y), c.angle) << c.x << "," << c.y;
}

// The accepted and the "not closed" cases differ in bit 0x80 of the flags. Both point orders
// around the rectangle are accepted, and a fifth point is allowed when it repeats the first; (0,
// 1) instead of (0, 0) already spoils it.
TEST(DrawingSupport, RectanglePaths) {
  struct Case {
    const char* name;
    PathBuilder path;
    bool rect;
  } cases[] = {
      {"closed four points", PathBuilder().Add(0x190, {{0, 0}, {0, 10}, {20, 10}, {20, 0}}), true},
      {"closed five points back at the start", PathBuilder().Add(0x190, {{0, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 0}}),
       true},
      {"five points ending elsewhere", PathBuilder().Add(0x190, {{0, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 1}}), false},
      {"not closed", PathBuilder().Add(0x110, {{0, 0}, {0, 10}, {20, 10}, {20, 0}}), false},
      {"a slanted side", PathBuilder().Add(0x190, {{0, 0}, {1, 10}, {20, 10}, {20, 0}}), false},
  };
  Emitter e;
  for (Case& c : cases) {
    CObjPath path;
    c.path.Into(path);
    EXPECT_EQ(e.pdl.IsRectangle(&path), c.rect) << c.name;
  }
}

TEST(VectorDrawing, ColoursPensAndShapes) {
  struct Case {
    const char* name;
    void (*run)(Emitter&);
    std::vector<std::string> expected;  // each must appear
  } cases[] = {
      {"white in colour output rounds to 1.00",
       [](Emitter& e) { e.pdl.WriteColor(0xFFFFFF, true); }, {"1.00 1.00 1.00 setrgbcolor\n"}},
      {"128 on all three bytes in gray output",
       [](Emitter& e) {
         // Mode 1 is gray output, so a single setgray value is expected: 128 / 255 is 0.502,
         // written as 0.50.
         e.pdl.m_nColorMode = 1;
         e.pdl.WriteColor(0x808080, true);
       },
       {"0.50 setgray\n"}},
      {"a circle and an ellipse",
       [](Emitter& e) {
         CObjPath path;
         // The two points of a record are corners of a bounding box. The box 10..110 by 20..120 is
         // square, so it becomes a circle at (60, 70) of radius 50. The box 10..110 by 20..70 is
         // not, so it is written as width 100, height 50 and centre (60, 45).
         PathBuilder().Add(0x8, {{10, 20}, {110, 120}}).Add(0x108, {{10, 20}, {110, 70}}).Into(path);
         e.pdl.WritePath(&path, false, 0xFFFFFF, false);
       },
       {"N\n60 70 50.00 360 0 arcn\n100 50 60 45 elps\n"}},
      {"a pie with equal start and end is whole",
       [](Emitter& e) {
         CObjPath path;
         // Start and end are both (100, 50), which is (50, 0) from the centre, and GetAngle gives
         // 360 for that direction. The output holds 720 and 360, a full turn apart, where two
         // equal angles would sweep nothing.
         PathBuilder().Add(0x8100, {{0, 0}, {100, 100}, {100, 50}, {100, 50}}).Into(path);
         e.pdl.WritePath(&path, false, 0xFFFFFF, false);
       },
       {"720 360 100 100 50 50 PIE\n"}},
      {"lines and Beziers of a figure",
       [](Emitter& e) {
         CObjPath path;
         // The two records make one figure: the second goes on from (3, 4), where the first
         // stopped. The first point is written as it is and the line as an offset. The three
         // Bezier points are all offsets from the start of the curve, (3, 4), giving 2 2, 4 4 and
         // 6 6.
         PathBuilder().Add(0x10, {{1, 2}, {3, 4}}).Add(0x184, {{5, 6}, {7, 8}, {9, 10}}).Into(path);
         // The low byte of a colour is red, so 0xFF comes out as 1.00 0.00 0.00.
         e.pdl.WritePath(&path, false, 0xFF, true);
       },
       {"1.00 0.00 0.00 setrgbcolor\nN\n1 2 M\n2 2 r-\n2 2 4 4 6 6 r~\nC\nfill\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emitter e;
    c.run(e);
    const std::string out = e.Take();
    for (const std::string& x : c.expected) EXPECT_TRUE(Has(out, x)) << out;
  }
}

// The expected strings list join, dash array, width, cap and miter limit in that order. Pens
// without the geometric bit 0x10000 get cap 0 although their cap bits are zero, while the
// geometric pen with zero cap bits gets the round cap 1. A miter limit of 0 is replaced by 10.
TEST(VectorDrawing, PenAttributesAt600Dpi) {
  struct Case {
    const char* name;
    DWORD style;
    std::vector<DWORD> user;
    FLOAT miter;
    const char* expected;
  } cases[] = {
      {"dash", 1, {}, 4, "0 sJ [75 50]0 sD 3 sW 0 sC 4 sM\n"},
      {"dot", 2, {}, 4, "0 sJ [10 50]0 sD 3 sW 0 sC 4 sM\n"},
      {"cosmetic user style", 7, {3, 1}, 4, "0 sJ [72 24 ]0 sD 3 sW 0 sC 4 sM\n"},
      {"geometric, round cap, bevel join, miter 0", 0x10000 | 0x1000, {}, 0, "2 sJ []0 sD 3 sW 1 sC 10 sM\n"},
      {"geometric, flat cap, miter join", 0x10000 | 0x2000 | 0x200, {}, 2, "0 sJ []0 sD 3 sW 0 sC 2 sM\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emitter e;
    // The dash lengths expected here belong to this resolution: the user style 3, 1 is written as
    // 72 24, which is 24 device units for each unit of the style.
    e.pdl.m_nResX = 600;
    CObjPen pen;
    pen.SetStyle(c.style, 0);
    pen.SetWidth(3);
    // The case is const and SetStylesInt is handed a writable pointer, so the pen gets its styles
    // from a local copy.
    std::vector<DWORD> user = c.user;
    if (!user.empty()) pen.SetStylesInt(user.data(), static_cast<DWORD>(user.size()), true);
    StrokeAndFillPathEvent p{};
    p.pPen = &pen;
    p.fMiterLimit = c.miter;
    e.pdl.StrokeWithPen(&p);
    const std::string out = e.Take();
    EXPECT_TRUE(Has(out, c.expected)) << out;
    // The stroke operator is looked for separately because the attributes are matched as a
    // fragment that stops before it.
    EXPECT_TRUE(Has(out, " K\n")) << out;
  }
}

TEST(VectorDrawing, LinesAndRectangleFills) {
  Emitter e;
  LineToEvent line{};
  // With no point array the line runs from ptStart to ptEnd. No pen is given either, and the
  // expected output falls back to a solid line of width 1.
  line.pPoints = nullptr;
  line.ptStart = {10, 20};
  line.ptEnd = {30, 40};
  line.rcBounds = {10, 20, 31, 41};
  e.pdl.EmitLineTo(1, &line);
  EXPECT_EQ(e.Take(), "N 10 20 M 30 40 - \n0 sJ []0 sD 1 sW 0 sC 10 sM K\n");
  CObjBrush brush(&e.job);
  brush.GetLogBrush()->lbStyle = 0;
  brush.GetLogBrush()->lbColor = 0x0000FF;
  // Both rectangles go into one path and are filled by a single F. Each is written with its right
  // and bottom edge before its left and top, so {10, 20, 30, 40} becomes 30 40 10 20 RP.
  RECT rects[2] = {{10, 20, 30, 40}, {50, 60, 70, 80}};
  FillRectEvent fr{};
  fr.pBrush = &brush;
  fr.pRects = rects;
  fr.dwRectCount = 2;
  fr.rcBounds = {10, 20, 70, 80};
  e.pdl.EmitFillRect(1, &fr);
  EXPECT_EQ(e.Take(),
            "%% FILL_RECT \nN 30 40 10 20 RP 70 80 50 60 RP \n1.00 0.00 0.00 setrgbcolor F\n");
  // The drawn area takes in the bounds of both events: the left edge 10 is common to them, but the
  // bottom 80 can come only from the fill, as the line's bounds end at 41.
  EXPECT_EQ(e.pdl.m_rcDrawn.left, 10);
  EXPECT_EQ(e.pdl.m_rcDrawn.bottom, 80);
}

TEST(VectorDrawing, HatchPatternsAreDefinedOncePerOrigin) {
  Emitter e;
  CObjBrush brush(&e.job);
  // Style 2 is a hatched brush and hatch 4 the cross hatch, which the pattern procedure draws with
  // CH.
  brush.GetLogBrush()->lbStyle = 2;
  brush.GetLogBrush()->lbHatch = 4;
  brush.SetBackColor(0xFFFFFF);
  RECT rc{0, 0, 16, 16};
  FillRectEvent fr{};
  fr.pBrush = &brush;
  fr.pRects = &rc;
  fr.dwRectCount = 1;
  e.pdl.EmitFillRect(1, &fr);
  const std::string first = e.Take();
  EXPECT_TRUE(Has(first, "/PatProc{0 0 CH}d\n8 8 2 1.0 1.0 f CP\n")) << first;
  EXPECT_TRUE(Has(first, "ImagePattern setpattern fill\n"));
  EXPECT_FALSE(Has(first, "G\n"));  // white background: only the pattern
  e.pdl.EmitFillRect(1, &fr);
  // The same brush at the same origin still paints, but its definition is already in the output
  // and is not repeated.
  EXPECT_FALSE(Has(e.Take(), "PatProc"));
  // The pattern cell is 8 by 8, so an origin of (8, 16) falls on the same phase as (0, 0) and the
  // earlier definition still fits.
  brush.SetOrigin(8, 16);
  e.pdl.EmitFillRect(1, &fr);
  EXPECT_FALSE(Has(e.Take(), "PatProc"));
  // An origin of 4 is half a cell away, so a new procedure carrying 4 0 is needed. The background
  // changes in the same step, so this case does not show which of the two changes would be enough
  // on its own.
  brush.SetOrigin(4, 0);
  brush.SetBackColor(0x00FF00);
  e.pdl.EmitFillRect(1, &fr);
  const std::string moved = e.Take();
  EXPECT_TRUE(Has(moved, "/PatProc{4 0 CH}d\n")) << moved;
  // A background other than white is filled first, inside its own save bracket, so that the green
  // does not remain the current colour for the hatch lines.
  EXPECT_TRUE(Has(moved, "G\n0.00 1.00 0.00 setrgbcolor F\nH\n")) << moved;
  // After a reset the emitter has to define the pattern again even though brush and origin are
  // those of the call just before.
  e.pdl.ResetPatternCache();
  e.pdl.EmitFillRect(1, &fr);
  EXPECT_TRUE(Has(e.Take(), "PatProc"));
}

// IsSameBrushPattern both compares and remembers: the first call with a small pattern returns
// false and stores it, the second returns true. A 64 by 64 pattern at 8 bits is not stored, so
// asking twice gives false twice.
TEST(VectorDrawing, LargePatternBitmapsAreNeverCached) {
  Emitter e;
  CObjBrush brush(&e.job);
  ASSERT_NE(brush.CreatePatternDIB(64, 64, 8, 1, 0), nullptr);
  EXPECT_FALSE(e.pdl.IsSameBrushPattern(&brush, 0, 0));
  EXPECT_FALSE(e.pdl.IsSameBrushPattern(&brush, 0, 0));
  CObjBrush small(&e.job);
  ASSERT_NE(small.CreatePatternDIB(8, 8, 1, 1, 0), nullptr);
  EXPECT_FALSE(e.pdl.IsSameBrushPattern(&small, 0, 0));
  EXPECT_TRUE(e.pdl.IsSameBrushPattern(&small, 0, 0));
  // The bitmap is the same as the stored one; a difference of 1 in one coordinate is enough to
  // make it another pattern.
  EXPECT_FALSE(e.pdl.IsSameBrushPattern(&small, 1, 0));
}

TEST(VectorDrawing, TextInPrinterResidentFontsAndFontsWithoutGlyphs) {
  struct Case {
    const char* name;
    DWORD flags, face;
    const char16_t* text;
    bool drawn;
    // The value expected in m_bPageBlank afterwards. Note the second case: no font is selected,
    // yet the page no longer counts as blank. A lone space does the reverse, selecting the font
    // and leaving the page blank.
    BYTE blankAfter;
  } cases[] = {
      {"a device font with a device index", 0x1, 3, u"Ab", true, 0},
      {"a font without recorded glyphs selects no font", 0, 0, u"Ab", false, 0},
      {"a single space leaves the page blank", 0x1, 3, u" ", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emitter e;
    // Starts from a blank page so that a case expecting 0 proves that the text call cleared the
    // flag.
    e.pdl.m_bPageBlank = 1;
    pstesting::CTestFont font(u"Times", u"");
    font.desc.dwFlags = c.flags;
    font.desc.dwDeviceFace = c.face;
    font.desc.fPointSize = 12;
    // With unit scale the size reaches the font matrix unchanged, as 12 and, for y, -12.
    font.desc.xform.eM11 = 1;
    font.desc.xform.eM22 = 1;
    // Two positions serve all cases; the lone space has a glyph count of 1 and so uses the first
    // one alone.
    std::vector<POINT> pos{{100, 200}, {130, 200}};
    TextOutEvent t{};
    t.pFont = &font;
    t.pText = c.text;
    t.dwTextLength = t.dwGlyphCount = static_cast<DWORD>(std::char_traits<char16_t>::length(c.text));
    t.pPositions = pos.data();
    // 24 is baseline alignment, so the y of 200 goes into the move operator as it is.
    t.dwTextAlign = 24;
    t.rcBounds = {100, 180, 160, 205};
    e.pdl.EmitTextOut(1, &t);
    const std::string out = e.Take();
    EXPECT_EQ(Has(out, " SF3\n"), c.drawn) << out;
    if (c.drawn) {
      // The font is prepared (re-encoded) before the run is placed.
      EXPECT_TRUE(Has(out, "LATENC/Times-Roman_/Times-Roman reencode\n100 200 M\n")) << out;
      EXPECT_TRUE(Has(out, "mark\n[12 0 0 -12 0 0]/Times-Roman_ SF3\n")) << out;
    }
    EXPECT_EQ(e.pdl.m_bPageBlank, c.blankAfter);
  }
}

TEST(PageHook, WithoutFeatureSetsNothingIsWritten) {
  Emitter e;
  RECTL page{0, 0, 100, 100};
  // The hook has to report success even when there is nothing to do, and must leave the output
  // untouched.
  EXPECT_TRUE(e.pdl.NotifyPlugInDraw(2, page, 1.0f, 1, nullptr));
  EXPECT_EQ(e.Take(), "");
}

// ---------------------------------------------------------------------------
// Images

// The run-length data after the image line, unquoted and decoded.
Bytes ImageData(const std::string& out) {
  const size_t at = out.find("DP\n");
  if (at == std::string::npos) return {};
  const auto raw = pstest::UnquoteBinary(out.substr(at + 3));
  if (!raw) return {};
  const auto d = pstest::DecodeRunLength(reinterpret_cast<const uint8_t*>(raw->data()), raw->size());
  return d ? Bytes(d->begin(), d->end()) : Bytes{};
}

TEST(Images, HeaderLinesAndData) {
  CTestBitmap rgb(200, 100, 24);
  // Samples are stored blue, green, red, so every third byte is the red 200 and the others are 10.
  // A row takes 600 bytes, a multiple of 4, so there is no padding to shift this pattern from row
  // to row.
  for (size_t i = 0; i < rgb.data.size(); ++i) rgb.data[i] = static_cast<BYTE>(i % 3 == 2 ? 200 : 10);
  {
    SCOPED_TRACE("24 bits on colour output");
    Emitter e;
    ImageDescriptor d;
    d.width = 200, d.height = 100, d.dstX = 10, d.dstY = 20, d.dstW = 400, d.dstH = 200;
    d.bitCount = 24, d.bitsPerComponent = 8;
    e.pdl.WriteImage(&d, &rgb.header, rgb.data.data(), nullptr, false);
    const std::string out = e.Take();
    // Searching backwards from position 0 can match only at the start, so this requires the output
    // to begin with the header.
    ASSERT_EQ(out.rfind("SCR\n10 20 T 400 200 S\nf [0 1 0 1 0 1] 8 200 100 iDP\n", 0), 0u) << out.substr(0, 80);
    const Bytes data = ImageData(out);
    ASSERT_EQ(data.size(), 200u * 100 * 3);
    EXPECT_EQ(data[0], 200);  // red first
    EXPECT_EQ(data[1], 10);
  }
  {
    SCOPED_TRACE("the same on gray output");
    Emitter e;
    e.pdl.m_nColorMode = 1;
    ImageDescriptor d;
    d.width = 200, d.height = 100, d.dstX = 10, d.dstY = 20, d.dstW = 400, d.dstH = 200;
    d.bitCount = 24, d.bitsPerComponent = 8;
    e.pdl.WriteImage(&d, &rgb.header, rgb.data.data(), nullptr, false);
    const std::string out = e.Take();
    ASSERT_EQ(out.rfind("SCG\n10 20 T 400 200 S\nf [0 1] 8 200 100 iDP\n", 0), 0u);
    const Bytes data = ImageData(out);
    ASSERT_EQ(data.size(), 200u * 100);
    // The gray value weighs blue, green and red by 0.11, 0.59 and 0.3, about 1.1 + 5.9 + 60 = 67.
    // The cast cuts off the fraction, so a change in the order of the sum could move the result by
    // one.
    EXPECT_EQ(data[0], static_cast<BYTE>(0.11 * 10 + 0.59 * 10 + 0.3 * 200));
  }
  {
    SCOPED_TRACE("ASCII85 lines");
    Emitter e;
    e.pdl.m_bAscii85 = 1;
    ImageDescriptor d;
    d.width = 200, d.height = 100, d.dstW = 200, d.dstH = 100, d.bitCount = 24, d.bitsPerComponent = 8;
    e.pdl.WriteImage(&d, &rgb.header, rgb.data.data(), nullptr, false);
    const std::string out = e.Take();
    const size_t at = out.find("t [0 1 0 1 0 1] 8 200 100 iDP\n");
    ASSERT_NE(at, std::string::npos);
    // The header line just found is 30 characters long, including its line feed. It starts with t
    // where the binary form has f.
    const std::string text = out.substr(at + 30);
    EXPECT_EQ(text.substr(text.size() - 3), "~>\n");
    // Lines break after 80 characters. Data short enough for one line has its first line feed at
    // the very end, after the ~> mark.
    EXPECT_EQ(text.find('\n'), text.size() > 82 ? 80u : text.size() - 1);
    // The layers come off in the reverse order of writing: ASCII85 on the outside, run-length data
    // within.
    const auto rle = pstest::DecodeAscii85(text);
    ASSERT_TRUE(rle);
    const auto data = pstest::DecodeRunLength(rle->data(), rle->size());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->size(), 200u * 100 * 3);
  }
}

// Table entries are stored blue first, so {1, 2, 3} is written as 030201, and sixteen entries give
// a highest index of 15. On gray output the darker colour is set first: 64 / 255 is written as
// 0.25 and the bits go through the mask operator IDP, while plain black and white uses the image
// operator iDP.
TEST(Images, ColourTablesAndDecodeArrays) {
  struct Case {
    const char* name;
    INT mode;
    WORD bits;
    std::vector<RGBQUAD> table;
    bool invert;
    const char* expected;
  } cases[] = {
      {"1 bit black and white on gray: the black, then an image", 1, 1, {{0, 0, 0, 0}, {255, 255, 255, 0}}, false,
       "0.00 setgray\n0 0 T 8 2 S\nf [0 1] 1 8 2 iDP\n"},
      {"1 bit dark gray and white on gray: a mask", 1, 1, {{64, 64, 64, 0}, {255, 255, 255, 0}}, false,
       "0.25 setgray\n0 0 T 8 2 S\nf [0 1] 1 8 2 IDP\n"},
      {"1 bit on colour output: an indexed space", 2, 1, {{0, 0, 0, 0}, {0, 0, 255, 0}}, false,
       "1 <000000 FF0000> SCI\n0 0 T 8 2 S\nf [0 1] 1 8 2 iDP\n"},
      {"8 bits, 16 colours", 2, 8, std::vector<RGBQUAD>(16, RGBQUAD{1, 2, 3, 0}), false,
       "15 <030201 030201 030201 030201 030201 030201 030201 030201 030201 030201 030201 030201 030201 030201 "
       "030201 030201 > SCI\n0 0 T 8 2 S\nf [0 255] 8 8 2 iDP\n"},
      {"8 bits, 16 colours, inverted", 2, 8, std::vector<RGBQUAD>(16, RGBQUAD{1, 2, 3, 0}), true,
       "f [15 0] 8 8 2 iDP\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emitter e;
    e.pdl.m_nColorMode = c.mode;
    CTestBitmap bm(8, 2, c.bits);
    std::copy(c.table.begin(), c.table.end(), bm.colors);
    bm.header.biClrUsed = static_cast<DWORD>(c.table.size());
    ImageDescriptor d;
    d.width = 8, d.height = 2, d.dstW = 8, d.dstH = 2, d.bitCount = c.bits, d.bitsPerComponent = c.bits;
    d.colorCount = static_cast<INT>(c.table.size());
    d.colorTable = bm.colors;
    // Inversion of an indexed image is expressed by the decode array, which runs from the last
    // index down to 0, [15 0], instead of [0 255].
    d.invert = c.invert;
    e.pdl.WriteImage(&d, &bm.header, bm.data.data(), bm.colors, false);
    const std::string out = e.Take();
    EXPECT_TRUE(Has(out, c.expected)) << out.substr(0, 300);
  }
}

// The third pixel tells the two layouts apart. 0x7C00 is full red with five bits for each colour,
// but read as 565 it would be red 15 of 31 with some green. Full fields have to expand to 255, not
// to 248 or 252.
TEST(Images, SixteenBitSources) {
  struct Case {
    WORD pixel;
    BYTE source565;
    Bytes rgb;
  } cases[] = {{0xFFFF, 1, {255, 255, 255}}, {0x07E0, 1, {0, 255, 0}}, {0x7C00, 0, {255, 0, 0}}};
  for (const Case& c : cases) {
    Emitter e;
    e.pdl.m_bSource565 = c.source565;
    CTestBitmap bm(1, 1, 16);
    std::memcpy(bm.data.data(), &c.pixel, 2);
    ImageDescriptor d;
    d.width = 1, d.height = 1, d.dstW = 1, d.dstH = 1, d.bitCount = 16, d.bitsPerComponent = 8;
    e.pdl.WriteImage(&d, &bm.header, bm.data.data(), nullptr, false);
    EXPECT_EQ(ImageData(e.Take()), c.rgb) << std::hex << c.pixel;
  }
}

TEST(Images, TransfersAndRasterOperations) {
  {
    SCOPED_TRACE("whiteness over 10 x 5 at (100, 200)");
    Emitter e;
    BitBltEvent b{};
    b.lDstLeft = 100, b.lDstTop = 200, b.lDstWidth = 10, b.lDstHeight = 5;
    b.dwForeRop = 0xFF0062;
    e.pdl.EmitBitBlt(1, &b);
    // RSF takes width and height less one, so 10 by 5 becomes 9 4.
    EXPECT_EQ(e.Take(), "1.00 1.00 1.00 setrgbcolor\n100 200 9 4 RSF\n");
  }
  {
    SCOPED_TRACE("a width of 0 writes nothing, not even the clip");
    Emitter e;
    CObjRegion clip;
    RECT rc{1, 1, 5, 5};
    clip.SetRects(&rc, 1, &rc);
    BitBltEvent b{};
    b.pClip = &clip;
    // The empty size has to be noticed before the clip is written; otherwise the output would hold
    // a clip with no image after it.
    b.lDstWidth = 0, b.lDstHeight = 5, b.dwForeRop = 0xFF0062;
    e.pdl.EmitBitBlt(1, &b);
    EXPECT_EQ(e.Take(), "");
  }
  {
    SCOPED_TRACE("a held pattern colour replaces colour 1 of a masked one-bit image");
    Emitter e;
    CObjBrush red(&e.job);
    red.GetLogBrush()->lbStyle = 0;
    red.GetLogBrush()->lbColor = 0x0000FF;
    BitBltEvent inv{};
    inv.pBrush = &red;
    inv.lDstWidth = inv.lDstHeight = 8;
    // This operation exclusive-ors the brush into the page, and applications use it before and
    // after an AND with a mask to colour a shape. The first call writes nothing and holds the
    // brush colour, the AND image takes it as its colour 1, and the closing call lets it go,
    // leaving 0xFFFFFFFF for no colour held.
    inv.dwForeRop = 0x5A0049;
    e.pdl.EmitBitBlt(1, &inv);
    EXPECT_EQ(e.Take(), "");
    EXPECT_EQ(e.pdl.m_dwPatternColor, 0x0000FFu);
    CTestBitmap src(8, 8, 1);
    // White in the source; the red expected in the written table can therefore only come from the
    // held colour.
    src.colors[1] = RGBQUAD{255, 255, 255, 0};
    src.header.biClrUsed = 2;
    BitBltEvent and_{};
    and_.pSource = &src;
    and_.lDstWidth = and_.lDstHeight = 8;
    and_.dwForeRop = 0x8800C6;
    e.pdl.EmitBitBlt(1, &and_);
    EXPECT_TRUE(Has(e.Take(), "1 <000000 FF0000> SCI\n"));
    e.pdl.EmitBitBlt(1, &inv);
    EXPECT_EQ(e.pdl.m_dwPatternColor, 0xFFFFFFFFu);
  }
  {
    SCOPED_TRACE("headers that disagree with their bits are left out");
    for (WORD bits : {WORD(0), WORD(3), WORD(64)}) {
      Emitter e;
      CTestBitmap src(8, 8, 24);
      // Only the header is changed; the bits stay those of a 24-bit bitmap. None of the three
      // depths is valid for an uncompressed bitmap, so no row size can be worked out from them.
      src.header.biBitCount = bits;
      BitBltEvent b{};
      b.pSource = &src;
      b.lDstWidth = b.lDstHeight = 8;
      b.dwForeRop = 0xCC0020;
      e.pdl.EmitBitBlt(1, &b);
      EXPECT_FALSE(Has(e.Take(), "DP\n")) << bits;
    }
    Emitter e;
    CTestBitmap src(8, 8, 24);
    // Eight rows of 24 bytes need 192, so reading the image by its dimensions would run past the
    // stated size.
    src.header.biSizeImage = 10;  // fewer bytes than the rows need
    BitBltEvent b{};
    b.pSource = &src;
    b.lDstWidth = b.lDstHeight = 8;
    b.dwForeRop = 0xCC0020;
    e.pdl.EmitBitBlt(1, &b);
    EXPECT_FALSE(Has(e.Take(), "DP\n"));
  }
}

// An application clip path (the clip escape's inclusive mode) stays in
// force: the image's own clip goes inside a save bracket around the image.
// With an application save bracket open the image sets no clip at all.
TEST(Images, ApplicationClipPathBracketsTheImageClip) {
  struct Case {
    const char* name;
    DWORD state;
    const char* head;  // the output starts with it
    const char* tail;  // and ends with it
    bool clip;         // the image's clip is set
  } cases[] = {
      {"no application clip", 0, "9 60 52 -52 rcl\nG\nSCR\n", "H\n", true},
      {"application clip path", CPdlTpdl::kStateAppClip, "G\n9 60 52 -52 rcl\nG\nSCR\n", "H\nH\n", true},
      {"application save open", CPdlTpdl::kStateAppClip | CPdlTpdl::kStateClipSave, "G\nSCR\n", "H\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emitter e;
    e.pdl.m_dwState |= c.state;
    CTestBitmap src(8, 8, 24);
    CObjRegion clip;
    RECT rc{10, 10, 60, 60};
    // The clip of 50 by 50 is written as 9 60 52 -52: from x 9 and y 60, 52 to the right and 52
    // upwards, which reaches a little beyond the rectangle.
    clip.SetRects(&rc, 0, nullptr);
    BitBltEvent b{};
    b.pSource = &src;
    b.pClip = &clip;
    b.lDstLeft = b.lDstTop = 20;
    b.lDstWidth = b.lDstHeight = 8;
    b.dwForeRop = 0xCC0020;
    e.pdl.EmitBitBlt(1, &b);
    const std::string out = e.Take();
    // Head and tail are checked separately because the image data lies between them. Together they
    // show that the brackets pair up: with an application clip path two G at the front are
    // answered by two H at the end.
    EXPECT_EQ(out.rfind(c.head, 0), 0u) << out.substr(0, 80);
    ASSERT_GE(out.size(), std::strlen(c.tail));
    EXPECT_EQ(out.substr(out.size() - std::strlen(c.tail)), c.tail) << out.substr(out.size() > 80 ? out.size() - 80 : 0);
    EXPECT_EQ(Has(out, "rcl"), c.clip) << out.substr(0, 120);
  }
}

TEST(Images, RasterOperationsMapToWhatIsDrawn) {
  struct Case {
    // Opaque PostScript painting does not combine with what is already on the page, so operations
    // that read the destination are replaced by ones that do not. For example, inverting the
    // destination (0x550009) becomes black (0x42), and AND and OR with the source (0x8800C6,
    // 0xEE0086) become a copy (0xCC0020) with a mask asked for.
    DWORD rop, drawn;
    bool mask;
  } cases[] = {
      {0x1100A6, 0x42, false},      {0x440328, 0x42, false},      {0x550009, 0x42, false},
      {0x30032A, 0xFC008A, false},  {0xB8074A, 0xFC008A, false},  {0xFC008A, 0xFC008A, false},
      {0x5A0049, 0xF00021, false},  {0xA000C9, 0xF00021, false},  {0x660046, 0xCC0020, false},
      {0x8800C6, 0xCC0020, true},   {0xEE0086, 0xCC0020, true},   {0xE20746, 0x330008, true},
      {0xBB0226, 0x330008, false},  {0xC000CA, 0xC000CA, false},  {0xFB0A09, 0xF3022A, false},
      {0xCC0020, 0xCC0020, false},  {0xFF0062, 0xFF0062, false},
  };
  // The emitter is shared, which works because no pattern colour is held during this loop; the
  // held colour set after it changes the answer for the mask.
  Emitter e;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rop);
    // Preset to false, so a true result has to come from the call.
    bool bMask = false;
    EXPECT_EQ(e.pdl.MapRop(c.rop, &bMask), c.drawn);
    EXPECT_EQ(bMask, c.mask);
  }
  // With a pattern colour held, SRCAND and SRCPAINT ask for no mask.
  e.pdl.m_dwPatternColor = 0x0000FF;
  for (DWORD rop : {DWORD(0x8800C6), DWORD(0xEE0086)}) {
    bool bMask = false;
    EXPECT_EQ(e.pdl.MapRop(rop, &bMask), 0xCC0020u);
    EXPECT_FALSE(bMask) << rop;
  }
}

// A solid brush rectangle one pixel high on a reduced page (several pages
// a sheet, or a scale below 60 percent) is only filled on rows 2 and 3 of
// every four.
TEST(Images, SolidBrushRowsOnReducedPages) {
  // Rows 6 and 7 leave 2 and 3 when divided by 4 and use RNSF, while 5 and 8 leave 1 and 0 and use
  // RSF. The row -2 must also give RSF, although a mask with 3 would turn it into 2. A height of
  // 2, or a full-size single page, takes the plain operator.
  struct Case {
    WORD pagesPerSheet;
    FLOAT scale;
    LONG y, height;
    const char* line;
  } cases[] = {
      {2, 1.0f, 6, 1, "100 6 9 1 RNSF\n"},  {2, 1.0f, 7, 1, "100 7 9 1 RNSF\n"},
      {2, 1.0f, 5, 1, "100 5 9 1 RSF\n"},   {2, 1.0f, 8, 1, "100 8 9 1 RSF\n"},
      {2, 1.0f, -2, 1, "100 -2 9 1 RSF\n"}, {2, 1.0f, 6, 2, "100 6 9 1 RSF\n"},
      {1, 1.0f, 6, 1, "100 6 9 1 RSF\n"},   {1, 0.5f, 6, 1, "100 6 9 1 RNSF\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pagesPerSheet) + " a sheet, y " + std::to_string(c.y) + " h " +
                 std::to_string(c.height));
    Emitter e;
    // Pages a sheet and scale are read from the job's main record, so both are set before drawing.
    mdtest::PutMain(e.job.fonts, 500, c.pagesPerSheet);
    mdtest::PutMain(e.job.fonts, 512, c.scale);
    CObjBrush black(&e.job);
    black.GetLogBrush()->lbStyle = 0;
    black.GetLogBrush()->lbColor = 0;
    BitBltEvent b{};
    b.pBrush = &black;
    b.lDstLeft = 100, b.lDstTop = c.y, b.lDstWidth = 10, b.lDstHeight = c.height;
    b.dwForeRop = 0xF00021;
    e.pdl.EmitBitBlt(1, &b);
    // The width is reduced by one to 9, but a height of 1 stays 1 rather than becoming 0, so
    // heights 1 and 2 give the same number.
    EXPECT_EQ(e.Take(), std::string("0.00 0.00 0.00 setrgbcolor\n") + c.line);
  }
}

// One-bit sources on grey output are painted as two masks, one per colour;
// a stretched NOTSRCCOPY of a one-bit bitmap is the bitmap with every byte
// inverted, one image on colour output and two masks on grey output.
TEST(Images, OneBitSourcesByOutputAndStretch) {
  // The search is case-sensitive, which is what separates masks (IDP) from images (iDP).
  auto count = [](const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
  };
  struct Case {
    const char* name;
    INT colorMode;
    DWORD rop;
    LONG dstSize;  // the source is 16 x 16
    size_t masks, images;
  } cases[] = {
      {"dark grey and white, direct, grey output", 1, 0xCC0020, 16, 2, 0},
      {"dark grey and white, direct, colour output", 2, 0xCC0020, 16, 0, 1},
      {"NOTSRCCOPY stretched, colour output", 2, 0x330008, 32, 0, 1},
      {"NOTSRCCOPY stretched, grey output", 1, 0x330008, 32, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emitter e;
    e.pdl.m_nColorMode = c.colorMode;
    CTestBitmap src(16, 16, 1);
    src.colors[0] = RGBQUAD{64, 64, 64, 0};
    src.colors[1] = RGBQUAD{255, 255, 255, 0};
    src.header.biClrUsed = 2;
    // An uneven pattern, so that inversion shows: 0x0F becomes 0xF0, where a symmetrical byte
    // could hide a change of bit order.
    for (BYTE& byte : src.data) byte = 0x0F;
    StretchBltEvent s{};
    s.pSource = &src;
    s.lSrcWidth = s.lSrcHeight = 16;
    s.lDstLeft = s.lDstTop = 100;
    s.lDstWidth = s.lDstHeight = c.dstSize;
    s.dwForeRop = c.rop;
    e.pdl.EmitStretchBlt(1, &s, 0);
    const std::string out = e.Take();
    EXPECT_EQ(count(out, "IDP\n"), c.masks) << out.substr(0, 300);
    EXPECT_EQ(count(out, "iDP\n"), c.images) << out.substr(0, 300);
    // Each mask or image has its own save bracket. SCG also ends in G, so the equal count shows as
    // well that these one-bit sources do not select that gray space.
    EXPECT_EQ(count(out, "G\n"), c.masks + c.images);
    EXPECT_EQ(count(out, "H\n"), c.masks + c.images);
    if (c.rop == 0x330008 && c.images == 1) {
      // The bits inverted, the placement that of the destination.
      const Bytes data = ImageData(out);
      ASSERT_FALSE(data.empty()) << out.substr(0, 300);
      EXPECT_EQ(data[0], 0xF0);
      EXPECT_TRUE(Has(out, "100 100 T 32 32 S\n")) << out.substr(0, 300);
    }
  }
}

// What PostScript cannot draw directly (a mask, a source sub-rectangle) is
// drawn one to one into a white 24-bit bitmap of the source region's size,
// written as one image over the destination.
TEST(Images, MaskedAndPartialStretchesAreRenderedFirst) {
  struct Case {
    const char* name;
    bool mask;
    LONG srcX, srcY, srcW, srcH;
    const char* header;
  } cases[] = {
      {"with a mask", true, 0, 0, 8, 8, "SCR\n100 100 T 16 16 S\nf [0 1 0 1 0 1] 8 8 8 iDP\n"},
      {"a source sub-rectangle", false, 2, 2, 4, 4, "SCR\n100 100 T 16 16 S\nf [0 1 0 1 0 1] 8 4 4 iDP\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emitter e;
    CTestBitmap src(8, 8, 24);
    // Distinct samples, though only the amount of data is compared below, not its content.
    for (size_t i = 0; i < src.data.size(); ++i) src.data[i] = static_cast<BYTE>(i);
    CTestBitmap mask(8, 8, 1);
    for (BYTE& byte : mask.data) byte = 0xFF;
    StretchBltEvent s{};
    s.pSource = &src;
    s.pMask = c.mask ? &mask : nullptr;
    s.lSrcLeft = c.srcX, s.lSrcTop = c.srcY, s.lSrcWidth = c.srcW, s.lSrcHeight = c.srcH;
    s.lDstLeft = s.lDstTop = 100;
    s.lDstWidth = s.lDstHeight = 16;
    s.dwForeRop = 0xCC0020;
    // The operation where the mask is 0. It equals the one where the mask is 1, so the mask does
    // not alter the picture and merely sends the call down the rendering path.
    s.dwBackRop = 0xCC0020;
    e.pdl.EmitStretchBlt(1, &s, 0);
    const std::string out = e.Take();
    EXPECT_TRUE(Has(out, c.header)) << out.substr(0, 200);
    // Rows are written without padding: the 4 by 4 region gives 48 bytes. The enlargement to 16 by
    // 16 is left to the scale in the header.
    EXPECT_EQ(ImageData(out).size(), static_cast<size_t>(c.srcW * c.srcH * 3));
  }
}

TEST(Images, TheHeaderStatesTheSizeOfItsData) {
  // The image operator takes exactly as many bytes as the header announces, so the two must agree
  // for any window. From column 15 and row 9 of a 20 by 10 bitmap, 5 columns and 1 row remain,
  // which is 15 bytes. A negative size is raised to one pixel. At 8 bits the window is not applied
  // and the whole bitmap goes out.
  struct Case {
    const char* name;
    WORD bits;
    bool window;
    INT winX, winY, width, height;
    const char* line;
    size_t bytes;
  } cases[] = {
      {"a window past the bitmap is held inside it", 24, true, 15, 9, 50, 50, " 8 5 1 iDP\n", 5 * 1 * 3},
      {"a window of negative size", 24, true, -4, -4, -1, -1, " 8 1 1 iDP\n", 3},
      {"without a window the whole bitmap", 24, false, 3, 3, 99, 99, " 8 20 10 iDP\n", 20 * 10 * 3},
      {"packed depths keep whole rows", 8, true, 2, 2, 3, 3, " 8 20 10 iDP\n", 20 * 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emitter e;
    CTestBitmap bm(20, 10, c.bits);
    ImageDescriptor d;
    d.winX = c.winX, d.winY = c.winY, d.width = c.width, d.height = c.height, d.dstW = d.dstH = 10;
    d.bitCount = c.bits, d.bitsPerComponent = 8;
    e.pdl.WriteImage(&d, &bm.header, bm.data.data(), nullptr, c.window);
    const std::string out = e.Take();
    EXPECT_TRUE(Has(out, c.line)) << out.substr(0, 120);
    EXPECT_EQ(ImageData(out).size(), c.bytes);
  }
}

TEST(Images, StretchedUnderAClipIsCutToTheWindow) {
  Emitter e;
  CTestBitmap src(100, 100, 24);
  CObjRegion clip;
  // The source is enlarged four times, to 100..500. The clip covers 200 by 300 of that, so 50 by
  // 75 source pixels are enough. The destination size is written one larger, as 201 301.
  RECT rc{300, 150, 500, 450};
  clip.SetRects(&rc, 0, nullptr);
  StretchBltEvent s{};
  s.pSource = &src;
  s.pClip = &clip;
  s.lSrcWidth = s.lSrcHeight = 100;
  s.lDstLeft = s.lDstTop = 100;
  s.lDstWidth = s.lDstHeight = 400;
  s.dwForeRop = 0xCC0020;
  e.pdl.EmitStretchBlt(1, &s, 0);
  const std::string out = e.Take();
  EXPECT_TRUE(Has(out, "SCR\n300 150 T 201 301 S\nf [0 1 0 1 0 1] 8 50 75 iDP\n")) << out.substr(0, 200);
  EXPECT_EQ(ImageData(out).size(), 50u * 75 * 3);
}

// A 16 x 16 colour image (samples 0, 1, 2, ...) drawn at 32 x 32 for a
// model that always asks for DCT.
struct DctImage {
  // Held as a member so that the model stays alive for as long as this helper is used to write.
  // Bit 26 is what makes it ask for DCT.
  mdtest::ModelImage model = pstesting::DeviceFontModel(1u << 26);
  CTestBitmap src{16, 16, 24};
  ImageDescriptor d;
  explicit DctImage(Emitter& e) {
    e.job.fonts.UseImage(model);
    // The 768 bytes run through 0 to 255 three times; 48 bytes a row need no padding.
    for (size_t i = 0; i < src.data.size(); ++i) src.data[i] = static_cast<BYTE>(i);
    d.width = d.height = 16, d.dstW = d.dstH = 32, d.bitCount = 24, d.bitsPerComponent = 8;
  }
  void Write(Emitter& e) { e.pdl.WriteImage(&d, &src.header, src.data.data(), nullptr, false); }
};

TEST(Images, DctWhenTheModelAsksAndItFits) {
  Emitter e;
  DctImage image(e);
  image.Write(e);
  std::string out = e.Take();
  const size_t at = out.find("f [0 1 0 1 0 1] 8 16 16 jDP\n");
  ASSERT_NE(at, std::string::npos) << out.substr(0, 200);
  // Skips the header line, which is 28 characters long.
  const auto raw = pstest::UnquoteBinary(out.substr(at + 28));
  ASSERT_TRUE(raw);
  // FF D8 is the start marker of a JPEG stream.
  EXPECT_EQ(raw->substr(0, 2), "\xFF\xD8");
  // Never one pixel wide, never on gray output.
  ImageDescriptor thin = image.d;
  thin.width = 1;
  CTestBitmap one(1, 16, 24);
  e.pdl.WriteImage(&thin, &one.header, one.data.data(), nullptr, false);
  EXPECT_TRUE(Has(e.Take(), "iDP\n"));
  // This comes last because the mode stays set on the shared emitter.
  e.pdl.m_nColorMode = 1;
  image.Write(e);
  EXPECT_TRUE(Has(e.Take(), "iDP\n"));
}

// The encoder gets twice the samples and 1280 bytes to write into; when it
// makes no complete stream the image goes run-length, rows bottom-up as
// stored, its header saying so.
TEST(Images, DctWithoutACompleteStreamGoesRunLength) {
  class CFailingEncoder : public CRndrF {
   public:
    // Records what it was offered and returns 0, the answer that no complete stream was made. The
    // byte it leaves in the buffer must not reach the output.
    INT DctEncode(const BYTE*, INT nLength, BYTE* pOut, INT nCapacity) override {
      length = nLength;
      capacity = nCapacity;
      if (pOut && nCapacity > 0) pOut[0] = 0xFF;  // a stream begun, never finished
      return 0;
    }
    // -1 is not a length the emitter would pass, so an encoder that was never called makes the
    // comparisons fail.
    INT length = -1, capacity = -1;
  };
  Emitter e;
  CFailingEncoder encoder;
  encoder.SetPrintJob(&e.job);
  e.job.pRender = &encoder;
  // The job is handed over again after its renderer has been replaced, so that the emitter works
  // with the failing encoder.
  e.pdl.SetPrintJob(&e.job);
  DctImage image(e);
  const CTestBitmap& src = image.src;
  image.Write(e);
  const std::string out = e.Take();
  EXPECT_EQ(encoder.length, 16 * 16 * 3);
  EXPECT_EQ(encoder.capacity, 2 * 16 * 16 * 3 + 1280);
  EXPECT_TRUE(Has(out, "f [0 1 0 1 0 1] 8 16 16 iDP\n")) << out.substr(0, 200);
  EXPECT_FALSE(Has(out, "jDP"));
  // Red, green, blue from the stored blue, green, red, bottom row first.
  Bytes rgb;
  for (size_t i = 0; i < src.data.size(); i += 3)
    rgb.insert(rgb.end(), {src.data[i + 2], src.data[i + 1], src.data[i]});
  EXPECT_EQ(ImageData(out), rgb);
  // The DCT state has to be cleared too, since the data written is run-length.
  EXPECT_EQ(e.pdl.m_bDctImage, 0);
}

TEST(Images, InlinePatternImages) {
  struct Case {
    const char* name;
    POINT origin;
    DWORD held;
    const char* expected;
  } cases[] = {
      {"origin (0, 0): two masks", {0, 0}, 0xFFFFFFFF,
       "0 0 T 8 8 S\n0.00 setgray\n8 8 false [8 0 0 -8 0 8]\n<00  \n 01  \n 02  \n 03  \n 04  \n 05  \n 06  \n 07  \n"
       "> imagemask\n1.00 setgray\n8 8 true [8 0 0 -8 0 8]\n"},
      {"origin (3, 2): rows from 2, bits from column 3", {3, 2}, 0xFFFFFFFF,
       "8 8 false [8 0 0 -8 0 8]\n<10  \n 18  \n 20  \n 28  \n 30  \n 38  \n 00  \n 08  \n> imagemask\n"},
      {"a held colour: one mask", {0, 0}, 0x000000, "0 0 T 8 8 S\n0.00 setgray\n8 8 false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emitter e;
    e.pdl.m_nColorMode = 1;
    e.pdl.m_dwPatternColor = c.held;
    // One-bit rows of 8 pixels are padded to four bytes, so eight rows take 32 bytes and row r
    // starts at 4 * r.
    BITMAPINFOHEADER h{40, 8, 8, 1, 1, 0, 32, 0, 0, 2, 0};
    Bytes bits(32, 0);
    // Each row carries its own number, which makes the shift by the origin readable. For (3, 2)
    // the output starts with row 2 and turns the bits left by 3: 2 becomes 10 in hexadecimal, 7
    // becomes 38, and then rows 0 and 1 follow as 00 and 08.
    for (int r = 0; r < 8; ++r) bits[4 * r] = static_cast<BYTE>(r);
    DWORD pal[2] = {0x000000, 0xFFFFFF};
    ImageDescriptor d;
    d.width = d.height = d.dstW = d.dstH = 8, d.bitCount = 1, d.bitsPerComponent = 1, d.colorCount = 2;
    d.colorTable = reinterpret_cast<RGBQUAD*>(pal);
    e.pdl.EmitImagePatternProc(&d, &h, bits.data(), c.origin, false);
    const std::string out = e.Take();
    EXPECT_TRUE(Has(out, c.expected)) << out;
    // Polarity false paints the 0 bits and true the 1 bits. The second mask, for colour 1, is left
    // out when a pattern colour is held.
    EXPECT_EQ(Has(out, "true ["), c.held == 0xFFFFFFFF) << out;
  }
  Emitter e;
  BITMAPINFOHEADER h{40, 8, 8, 1, 4, 0, 32, 0, 0, 16, 0};
  // Each byte holds two pixels, index 1 and then index 2, so a row is four such pairs.
  Bytes bits(32, 0x12);
  // Despite the cast to RGBQUAD below, these entries are read with red in the low byte: index 2,
  // 0xFF0000, is expected as 0000FF, which is blue. The tables given to WriteImage are read blue
  // first.
  DWORD pal[16] = {0x0000FF, 0x00FF00, 0xFF0000};
  ImageDescriptor d;
  d.width = d.height = d.dstW = d.dstH = 8, d.bitCount = 4, d.bitsPerComponent = 4, d.colorCount = 16;
  d.colorTable = reinterpret_cast<RGBQUAD*>(pal);
  e.pdl.EmitImagePatternProc(&d, &h, bits.data(), POINT{0, 0}, false);
  const std::string out = e.Take();
  // The indices are resolved to full colours: eight pixels of three bytes make 48 hexadecimal
  // digits a row.
  EXPECT_TRUE(Has(out, "8 8 8 [8 0 0 -8 0 8]\n<00FF000000FF00FF000000FF00FF000000FF00FF000000FF\n")) << out;
  EXPECT_TRUE(Has(out, "> false 3 colorimage\n"));
}

}  // namespace
