// A page scene drawn band by band against the same scene drawn on a whole
// page, and against Ghostscript rendering it as a PostScript program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "framework/drawing/obj_pen.h"
#include "render_scene_support.h"
#include "rndrf/rndr.h"

namespace {

using namespace rtest;

// An odd width makes a 24 bpp row 183 bytes, padded to 184, so a slip in the row stride shows up.
constexpr LONG kPageWidth = 61;
// Divisible by neither 7 nor 256, so those runs end in a short band of 6 or 44 rows.
constexpr LONG kPageHeight = 300;

// Objects of the scene that do not depend on the band.
struct PageObjects {
  std::unique_ptr<CObjBitmap> photo, mask;
  std::unique_ptr<CObjBrush> red, pattern, hatch;

  // The seed is fixed and the draws keep one order, so each run over the page builds the same
  // photo, mask and pattern; otherwise two runs could not be compared.
  PageObjects() {
    std::mt19937 rng(42);
    photo = MakeBitmap(20, 15, 24);
    FillRandom(photo.get(), rng);
    mask = MakeBitmap(20, 15, 1);
    FillRandom(mask.get(), rng);
    mask->GetColorTable()[0] = RGBQUAD{0, 0, 0, 0};
    mask->GetColorTable()[1] = RGBQUAD{255, 255, 255, 0};
    red = SolidBrush(0x2020E0);
    pattern = std::make_unique<CObjBrush>(nullptr);
    BITMAPINFOHEADER* h = pattern->CreatePatternDIB(8, 8, 24, 1, DIB_RGB_COLORS);
    auto* bits = static_cast<BYTE*>(pattern->GetPatternBits());
    for (DWORD i = 0; i < h->biSizeImage; ++i) bits[i] = BYTE(rng());
    hatch = std::make_unique<CObjBrush>(nullptr);
    *hatch->GetLogBrush() = LOGBRUSH{BS_HATCHED, 0x000000, 5};
    hatch->SetBackColor(0xFFFFFF);
  }
};

// Draws the scene into a band whose first row is page row `top`.
void DrawScene(PageObjects& o, CRndrF& r, CApiObjBitmap* band, LONG top) {
  // Turns page rows into band rows. With top 256, rows 10 to 120 become -246 to -136, wholly above
  // the band, so clipping is left to the renderer.
  auto shift = [&](RECT rc) {
    rc.top -= top;
    rc.bottom -= top;
    return rc;
  };
  // Brush origins move with the band, or the tile would start afresh in each one. For top 7 the
  // pattern's origin row is 0, so band row 0 gets the tile row that page row 7 has. The brushes
  // are shared between bands, so this is set again on each call.
  o.pattern->SetOrigin(3, 7 - top);
  o.hatch->SetOrigin(-5, 11 - top);

  RECT rects[] = {shift({5, 10, 50, 120}), shift({30, 100, 60, 290})};
  FillRectEvent fill{band, o.red.get(), nullptr, RECT{}, rects, 2, 0};
  r.RenderFillRect(&fill);

  PatBltEvent pat{band, nullptr, o.pattern.get(), shift({0, 50, 61, 200}), 13, 13};
  r.RenderPatBlt(&pat);
  // Mix 7 is R2_XORPEN, so the result depends on the pixels already there, and a row drawn twice
  // would lose its hatch again.
  PatBltEvent hat{band, nullptr, o.hatch.get(), shift({10, 0, 40, 300}), 7, 7};
  r.RenderPatBlt(&hat);

  CObjRegion clip;
  RECT clipRects[] = {shift({0, 130, 61, 140}), shift({15, 145, 25, 160})};
  RECT bounds = shift({0, 130, 61, 160});
  clip.SetRects(&bounds, 2, clipRects);
  BitBltEvent copy{};
  copy.pTarget = band;
  copy.pSource = o.photo.get();
  copy.pClip = &clip;
  copy.lDstLeft = 12;
  // Negative once the band starts below row 128, while the source point stays 0: with top 133 it
  // is -5, and band row 0 must show source row 5.
  copy.lDstTop = 128 - top;
  copy.lDstWidth = 40;
  copy.lDstHeight = 35;
  copy.dwForeRop = copy.dwBackRop = 0x00CC0020;
  r.RenderBitBlt(&copy, 0);

  BitBltEvent masked = copy;
  masked.pClip = nullptr;
  masked.pMask = o.mask.get();
  masked.pBrush = o.pattern.get();
  masked.lDstTop = 165 - top;
  masked.dwForeRop = 0x00B80000;  // mask 1: the pattern where the source bit is set, else D
  masked.dwBackRop = 0x005A0049;  // mask 0: P xor D
  r.RenderBitBlt(&masked, 0);

  StretchBltEvent stretch{};
  stretch.pSource = o.photo.get();
  stretch.pTarget = band;
  stretch.lSrcWidth = 20;
  stretch.lSrcHeight = 15;
  stretch.lDstLeft = 2;
  // The scale follows from the full target, not from the rows in the band: page row 220 is row 40
  // of 70 and takes source row 40 * 15 / 70 = 8.
  stretch.lDstTop = 180 - top;
  stretch.lDstWidth = 50;
  stretch.lDstHeight = 70;
  stretch.dwForeRop = stretch.dwBackRop = 0x00CC0020;
  r.RenderStretchBlt(&stretch, 0);
  stretch.lDstLeft = 58;
  stretch.lDstTop = 260 - top;
  // Negative extents mirror the image, which runs left and up from the given corner: columns 29 to
  // 58, rows 221 to 260.
  stretch.lDstWidth = -30;
  stretch.lDstHeight = -40;
  stretch.pBrush = o.hatch.get();
  stretch.dwForeRop = stretch.dwBackRop = 0x00E20746;
  r.RenderStretchBlt(&stretch, 0);

  LineToEvent line{};
  line.pTarget = band;
  line.pBrush = o.red.get();
  line.dwPointCount = 2;
  line.dwMix = 7;
  // Both ends lie outside the 61 columns. Each band gets the whole line, not a cut piece, since
  // new end points could shift its steps.
  line.ptStart = POINT{-3, 2 - top};
  line.ptEnd = POINT{70, 290 - top};
  line.pPoints = &line.ptStart;
  r.RenderLineTo(&line);
  CObjPen pen;
  // Where a dash starts depends on the length already run along the outline, including any part
  // above the band.
  DWORD styles[] = {1, 2, 3};
  pen.SetStylesInt(styles, 3, true);
  pen.SetColor(0x10C010, nullptr);
  CObjPath outline;
  std::vector<BYTE> star = PolygonPath({{{30, 5 - top}, {55, 295 - top}, {2, 100 - top}, {60, 180 - top}}});
  outline.SetData(static_cast<DWORD>(star.size()), 0, 0, star.data(), true);
  StrokePathEvent stroke{band, nullptr, &outline, &pen, RECT{}, 1.0f, 13, 13, 0};
  r.RenderStrokePath(&stroke);

  CObjPath path;
  std::vector<BYTE> data = PolygonPath({{{5, 205 - top}, {55, 215 - top}, {20, 295 - top}},
                                        {{10, 230 - top}, {50, 230 - top}, {50, 270 - top}, {10, 270 - top}}});
  path.SetData(static_cast<DWORD>(data.size()), 0, 0, data.data(), true);
  // The bounds end one past the largest coordinates, 55 and 295, because right and bottom are
  // exclusive.
  FillPathEvent fp{band, o.red.get(), nullptr, &path, shift({5, 205, 56, 296}), 13, 13, 0x200, 0};
  r.RenderFillPath(&fp);
}

// The page as top-down rows of bytes, drawn in bands of the given height.
std::vector<BYTE> DrawInBands(WORD bpp, LONG rows) {
  PageObjects o;
  CRndrF r;
  const size_t stride = StrideOf(kPageWidth, bpp);
  std::vector<BYTE> page;
  for (LONG top = 0; top < kPageHeight; top += rows) {
    const LONG n = std::min(rows, kPageHeight - top);
    auto band = MakeBitmap(kPageWidth, n, bpp);
    DrawScene(o, r, band.get(), top);
    // Whole strides are appended, so the comparison covers the padding bytes too.
    for (LONG y = 0; y < n; ++y) page.insert(page.end(), RowOf(band.get(), y), RowOf(band.get(), y) + stride);
  }
  return page;
}

TEST(BandPage, BandsOfAnyHeightGiveTheWholePage) {
  for (WORD bpp : {24, 8}) {
    SCOPED_TRACE(bpp);
    const std::vector<BYTE> whole = DrawInBands(bpp, kPageHeight);
    // Blank pages would also equal each other, so the amount of drawing is checked before the
    // bands are compared.
    size_t white = 0;
    for (BYTE b : whole) white += b == 0xFF;
    EXPECT_LT(white, whole.size() / 2);  // the scene covers most of the page
    for (LONG rows : {1, 7, 256}) EXPECT_EQ(DrawInBands(bpp, rows), whole) << rows << " rows";
  }
}

// Reads a binary PPM ("P6") into RGB bytes.
bool ReadPpm(const std::string& file, LONG* w, LONG* h, std::vector<BYTE>* rgb) {
  std::ifstream in(file, std::ios::binary);
  auto token = [&]() {
    std::string t;
    while (in >> t && t[0] == '#') std::getline(in, t);  // comment lines
    return t;
  };
  const std::string magic = token();
  *w = std::atoi(token().c_str());
  *h = std::atoi(token().c_str());
  const int maxval = std::atoi(token().c_str());
  // Exactly one white-space byte ends the header; skipping more could swallow pixel bytes that
  // look like spaces.
  in.get();
  // A header cut short also ends here, as atoi gives 0 for the missing numbers.
  if (magic != "P6" || maxval != 255 || *w <= 0 || *h <= 0) return false;
  rgb->resize(static_cast<size_t>(*w) * *h * 3);
  in.read(reinterpret_cast<char*>(rgb->data()), static_cast<std::streamsize>(rgb->size()));
  return static_cast<size_t>(in.gcount()) == rgb->size();
}

// Solid fills and an image at 1:1, written once as drawing events and once
// as PostScript (one PostScript unit per pixel, y downwards).
TEST(BandPage, SolidFillsAndImageMatchGhostscript) {
  if (std::system("gs --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "Ghostscript is not installed";
  constexpr LONG W = 120, H = 90;
  auto page = MakeBitmap(W, H, 24);
  CRndrF r;
  std::ostringstream ps;
  // Puts the origin at the top left with y downwards, so both drawings can use the same
  // coordinates.
  ps << "%!PS\n0 " << H << " translate 1 -1 scale\n";
  auto color = [&](COLORREF c) {
    ps << (c & 0xFF) / 255.0 << " " << ((c >> 8) & 0xFF) / 255.0 << " " << ((c >> 16) & 0xFF) / 255.0
       << " setrgbcolor\n";
  };
  struct Box {
    RECT rc;
    COLORREF c;
  } boxes[] = {{{5, 5, 60, 40}, 0x0000FF}, {{40, 20, 110, 70}, 0x00A000}, {{0, 75, 120, 90}, 0x804020}};
  // The first two boxes overlap, so both sides must paint in the same order.
  for (const Box& b : boxes) {
    auto brush = SolidBrush(b.c);
    RECT rc = b.rc;
    FillRectEvent e{page.get(), brush.get(), nullptr, rc, &rc, 1, 0};
    r.RenderFillRect(&e);
    color(b.c);
    // rectfill wants a width and a height: {5, 5, 60, 40} becomes 5 5 55 35.
    ps << rc.left << " " << rc.top << " " << rc.right - rc.left << " " << rc.bottom - rc.top << " rectfill\n";
  }
  // A five-pointed star, winding fill: its centre is filled.
  std::vector<POINT> star = {{60, 10}, {75, 60}, {35, 28}, {85, 28}, {45, 60}};
  auto blue = SolidBrush(0xC00000);
  CObjPath path;
  std::vector<BYTE> data = PolygonPath({star});
  path.SetData(static_cast<DWORD>(data.size()), 0, 0, data.data(), true);
  FillPathEvent fp{page.get(), blue.get(), nullptr, &path, RECT{35, 10, 86, 61}, 13, 13, 0x201, 0};
  ASSERT_TRUE(r.RenderFillPath(&fp));
  color(0xC00000);
  ps << star[0].x << " " << star[0].y << " moveto\n";
  for (size_t i = 1; i < star.size(); ++i) ps << star[i].x << " " << star[i].y << " lineto\n";
  ps << "closepath fill\n";
  // A 16 x 8 image copied at (90, 5).
  std::mt19937 rng(5);
  auto photo = MakeBitmap(16, 8, 24);
  FillRandom(photo.get(), rng);
  BitBltEvent copy{};
  copy.pTarget = page.get();
  copy.pSource = photo.get();
  copy.lDstLeft = 90;
  copy.lDstTop = 5;
  copy.lDstWidth = 16;
  copy.lDstHeight = 8;
  copy.dwForeRop = copy.dwBackRop = 0x00CC0020;
  ASSERT_TRUE(r.RenderBitBlt(&copy, 0));
  // The matrix has a positive 8 because y already points down, so the first row of data lands on
  // top. gsave and grestore keep the scaling to the image.
  ps << "gsave 90 5 translate 16 8 scale 16 8 8 [16 0 0 8 0 0] <";
  for (LONG y = 0; y < 8; ++y)
    for (LONG x = 0; x < 16; ++x) {
      const uint32_t c = RefPixel(photo.get(), x, y);
      char hex[8];
      std::snprintf(hex, sizeof(hex), "%02X%02X%02X", (c >> 16) & 255, (c >> 8) & 255, c & 255);
      ps << hex;
    }
  ps << "> false 3 colorimage grestore\nshowpage\n";

  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zv_rndr_gs_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string psFile = (dir / "scene.ps").string(), ppmFile = (dir / "scene.ppm").string();
  // The temporary stream closes at the end of this statement, so the file is complete before gs
  // reads it.
  std::ofstream(psFile) << ps.str();
  // At 72 dpi one PostScript unit is one pixel, and one alpha bit turns antialiasing off.
  const std::string cmd = "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=ppmraw -r72 -dDEVICEWIDTHPOINTS=" +
                          std::to_string(W) + " -dDEVICEHEIGHTPOINTS=" + std::to_string(H) +
                          " -dFIXEDMEDIA -dGraphicsAlphaBits=1 -dTextAlphaBits=1 -sOutputFile=" + ppmFile + " " +
                          psFile + " > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  LONG gw = 0, gh = 0;
  std::vector<BYTE> rgb;
  ASSERT_TRUE(ReadPpm(ppmFile, &gw, &gh, &rgb));
  std::filesystem::remove_all(dir);
  // The loop below indexes rgb with W and H, so the sizes must agree first.
  ASSERT_EQ(gw, W);
  ASSERT_EQ(gh, H);
  // Ghostscript paints every pixel a shape touches while the renderer fills
  // pixels whose centres lie inside, so pixels along slanted edges may
  // differ; everywhere else the colours agree. Allowed: 1% of the pixels
  // off by more than 64 levels.
  int off = 0;
  for (LONG y = 0; y < H; ++y)
    for (LONG x = 0; x < W; ++x) {
      // The band stores blue, green, red and the PPM red, green, blue, hence the crossed indices
      // below.
      const BYTE* mine = RowOf(page.get(), y) + 3 * x;
      const BYTE* ref = rgb.data() + 3 * (static_cast<size_t>(y) * W + x);
      const int d = std::max({std::abs(mine[2] - ref[0]), std::abs(mine[1] - ref[1]), std::abs(mine[0] - ref[2])});
      off += d > 64;
    }
  // The limit is 120 * 90 / 100 = 108 pixels.
  EXPECT_LE(off, W * H / 100) << off << " pixels differ";
}

}  // namespace
