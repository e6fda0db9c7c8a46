// Whole jobs written by the emitter, compared as the stream reader lists
// them (tests/data/*.golden, checked by hand when first written). A mismatch
// prints the new listing.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fdf/fdf_writer.h"
#include "framework/device_fonts.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "pclxl_draw_rig.h"
#include "pclxl_ttf_fixture.h"
#include "platform/iphlpapi.h"
#include "rndrf/rndr.h"
#include "xl_doc_fixture.h"

namespace {

using xldoc::Page;

std::string ReadGolden(const char* name) {
  std::ifstream in(std::string(ZV_PCLXL_TEST_DATA) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

zv::netif::Adapter TestNetAdapter() {
  zv::netif::Adapter a;
  a.name = a.description = "eth0";
  a.ipv4.push_back({{192, 0, 2, 2}, {255, 255, 255, 0}});
  return a;
}

class XlJobGolden : public xldoc::XlDoc {
 protected:
  // The job information names the client's address: one fixed adapter, so
  // the listings do not depend on the machine.
  zv::netif::ScopedAdapters adapters{{TestNetAdapter()}};

  // bContent adds the images, patterns and fonts rebuilt from the stream.
  void Check(const char* name, bool bContent = false) {
    const pxldec::Result r = Decoded();
    std::string listing = pxldec::Listing(r) + pxldec::PageListing(r);
    if (bContent)
      listing += pxldec::ContentListing(pxldec::Rasters(r, job.output), pxldec::Fonts(r, job.output));
    // ZV_WRITE_GOLDENS=1 rewrites the files (to be checked by hand).
    if (std::getenv("ZV_WRITE_GOLDENS"))
      std::ofstream(std::string(ZV_PCLXL_TEST_DATA) + "/" + name, std::ios::binary) << listing;
    EXPECT_EQ(listing, ReadGolden(name)) << listing;
  }
};

// Two grey pages with colour counting: page comments, count comment.
TEST_F(XlJobGolden, TwoPagesWithPageCounting) {
  CountColourPages();
  Dm()->dmMediaType = 1;
  Bind();
  PrintDocument(2);
  Check("job_two_pages_counted.golden");
}

// Manual duplex in two jobs: the fronts, the end of the first session, the
// second PJL job with its own session, the backs.
TEST_F(XlJobGolden, ManualDuplexInTwoJobs) {
  Main<WORD>(offsetof(PDMAIN, Duplex.wFlags), 2);
  ModelBit(206, 17);
  job.pageList = {1, 0, 2, 0x20, 3, 0x100};
  Bind();
  xl.EmitStartDoc(1);
  PrintPage(Page(1));
  PrintPage(Page(2, 1u << 5));
  PrintPage(Page(3));
  xl.EmitEndDoc(1);
  Check("job_manual_duplex.golden");
}

// Print management on and no pages: a job around the comments only.
TEST_F(XlJobGolden, PrintManagementWithoutPages) {
  PrintManagementOn();
  std::memcpy(job.printerData.setup.wServername, u"pm.example", sizeof u"pm.example");
  std::memcpy(job.printerData.setup.wPort, u"9094", sizeof u"9094");
  Bind();
  xl.EmitStartDoc(1);
  xl.EmitEndDoc(1);
  Check("job_management_no_pages.golden");
}

// A glyph object of w x h pixels whose rows are the given bytes.
std::unique_ptr<CObjGlyph> BitmapGlyph(DWORD w, DWORD h, LONG ox, LONG oy, const std::vector<BYTE>& bits) {
  auto g = std::make_unique<CObjGlyph>();
  g->SetGlyphBits(bits.data(), static_cast<DWORD>(bits.size()));
  GlyphHeader* p = g->GetGlyphHeader(0);
  p->dwWidth = w;
  p->dwHeight = h;
  p->lOriginX = ox;
  p->lOriginY = oy;
  p->dwBitsSize = static_cast<DWORD>(bits.size());
  return g;
}

// A bitmap whose pixels are a fixed pattern of its depth, and an indexed
// one's colour table a ramp.
std::unique_ptr<xltest::CRowsBitmap> PictureBitmap(LONG w, LONG h, WORD bits) {
  auto bm = std::make_unique<xltest::CRowsBitmap>(w, h, bits);
  for (size_t i = 0; i < bm->data.size(); ++i)
    bm->data[i] = static_cast<BYTE>((i * 7 + (i / bm->GetStride()) * 29) & 0xFF);
  for (int i = 0; i < 256; ++i) bm->colors[i] = RGBQUAD{BYTE(255 - i), BYTE(i * 3), BYTE(i), 0};
  return bm;
}

// A text record over the codes at 60-pixel steps from (x, y).
struct DocText {
  std::u16string codes;
  std::vector<POINT> positions;
  std::vector<WORD> glyphIds;
  TextOutEvent e{};
  DocText(CApiObjFont* pFont, CApiObjBrush* pBrush, const std::u16string& text, LONG x, LONG y,
          std::vector<WORD> ids = {})
      : codes(text), glyphIds(std::move(ids)) {
    for (size_t i = 0; i < codes.size(); ++i) positions.push_back(POINT{static_cast<LONG>(x + 60 * i), y});
    e.pFont = pFont;
    e.pForeBrush = pBrush;
    e.rcBounds = RECT{x, y - 80, static_cast<LONG>(x + 60 * codes.size()), y + 20};
    e.pText = codes.data();
    e.dwTextLength = static_cast<DWORD>(codes.size());
    e.dwGlyphCount = static_cast<DWORD>(codes.size());
    e.pPositions = positions.data();
    e.dwTextAlign = 24;
    e.dwForeMix = 13;
    e.pGlyphIndexes = glyphIds.empty() ? nullptr : glyphIds.data();
  }
};

// A colour job at 600 dpi with the render module, the JPEG flag and a
// printer holding the demo device fonts, downloading TrueType text: two
// pages with text in all three methods (downloaded TrueType, resident,
// bitmap font), lines, rectangles, paths under a rectangle and a path clip,
// a pattern brush, and images in every compression mode (the uncompressed
// ones after the render module went away with a settings change). The
// stream decodes strictly and every image, pattern and font rebuilds.
TEST_F(XlJobGolden, DocumentOfEveryKind) {
  using namespace xltest;
  constexpr DWORD kResidentFont = 1u << 0;
  ModelBit(190, 0);   // a colour device
  ModelBit(206, 26);  // JPEG images
  const size_t quality = image.Add(MD_SECTION_RESOLUTION, 0, 32);
  image.Put<WORD>(quality + 14, 600);  // 600 x 600 dpi
  image.Put<WORD>(quality + 16, 600);
  image.Put<BYTE>(quality + 28, 2);  // in colour
  // A4 with 4.2 mm margins, its printable area in dots at the model's
  // reference resolution of 600 dpi: text runs are kept to the paper.
  Model<WORD>(48, 600);
  Model<WORD>(50, 600);
  Main<WORD>(offsetof(PDMAIN, Paper.wDestPaperSizeIdx), 0);
  {
    const size_t a4 = image.Add(MD_SECTION_MEDIA_SIZE, 0, MD_MEDIA_SIZE_SIZE);
    image.Put<WORD>(a4 + 16, 9);
    image.Put<SHORT>(a4 + 24, 2100);
    image.Put<SHORT>(a4 + 26, 2970);
    for (size_t at : {a4 + 28, a4 + 36}) {
      image.Put<WORD>(at, 42);
      image.Put<WORD>(at + 2, 42);
    }
    image.Put<WORD>(a4 + 32, 4760);
    image.Put<WORD>(a4 + 34, 6815);
    image.Put<WORD>(a4 + 40, 6815);
    image.Put<WORD>(a4 + 42, 4760);
  }
  Dm()->dmTTOption = 2;
  job.printerData.setup.dwInstalledMemory = 64;  // room for the job's fonts
  CRndrF render;
  render.SetPrintJob(&job);
  job.pRender = &render;
  Bind();
  job.printerData.GetDeviceFonts();
  {
    // Courier with the Roman-8 symbol set (8U), which no character set
    // gives: the resident run must take the font's own.
    fdf::File file = fdf::DemoFile();
    file.fonts[0].symbolSet = 8 * 32 + 'U' - 64;
    const std::vector<uint8_t> bytes = fdf::Build(file);
    auto* p = static_cast<BYTE*>(std::malloc(bytes.size()));
    ASSERT_NE(p, nullptr);
    std::memcpy(p, bytes.data(), bytes.size());
    job.printerData.GetDeviceFonts()->AdoptImage(p, static_cast<DWORD>(bytes.size()));
  }

  auto black = SolidBrush(&job, 0x000000);
  auto red = SolidBrush(&job, 0x0000FF);
  auto blue = SolidBrush(&job, 0xFF0000);
  // A 4 x 4 pattern of four colours.
  auto pattern = PatternBrush(&job, 4, 4, 8, {0x000000, 0x0000FF, 0x00FF00, 0xFFFFFF},
                              {{0, 1, 2, 3}, {1, 2, 3, 0}, {2, 3, 0, 1}, {3, 0, 1, 2}});

  // Fonts: DejaVu Sans downloaded, the printer's Courier, and a face
  // without outlines printed from its glyph bitmaps.
  TtfFace dejavu(&job.printerData, u"DejaVu Sans");
  ASSERT_TRUE(dejavu.Ok());
  std::vector<WORD> ids;
  for (char16_t c : std::u16string(u"Golden")) {
    ids.push_back(dejavu.Glyph(c));
    dejavu.AddGlyph(ids.back());
  }
  CObjFont resident(&job.printerData);
  resident.GetFontInfo()->dwFontId = 2;
  resident.GetFontInfo()->dwFlags = kResidentFont;
  resident.GetFontInfo()->dwDeviceFace = 1;
  resident.GetFontInfo()->fPointSize = 12;
  resident.GetFontInfo()->xform.eM11 = resident.GetFontInfo()->xform.eM22 = 1.0f;
  resident.GetFontInfo()->lUnitsPerEm = 2048;
  resident.GetFontInfo()->lWeight = 400;
  CObjFont bitmap(&job.printerData);
  bitmap.SetName(CObjFont::Name::kFace, u"Raster Sans");
  bitmap.SetName(CObjFont::Name::kStyle, u"Regular");
  bitmap.GetFontInfo()->dwFontId = 3;
  bitmap.GetFontInfo()->fPointSize = 10;
  bitmap.GetFontInfo()->xform.eM11 = bitmap.GetFontInfo()->xform.eM22 = 1.0f;
  bitmap.GetFontInfo()->lUnitsPerEm = 2048;
  bitmap.GetFontInfo()->lWeight = 400;
  auto glyphB = BitmapGlyph(10, 4, 0, -4, {0xFF, 0xC0, 0x80, 0x40, 0x80, 0x40, 0xFF, 0xC0});
  auto glyphM = BitmapGlyph(8, 3, 1, -3, {0xDB, 0x99, 0x81});
  job.glyphs[{3, u'B'}] = glyphB.get();
  job.glyphs[{3, u'm'}] = glyphM.get();

  // Drawing objects.
  auto box = BoxPath(300, 1000, 900, 1400);
  auto triangle = MakePath({{0x10 | 0x80 | 0x100, {1000, 1000, 1600, 1000, 1300, 1500}}});
  auto diagonal = MakePath({{0x10 | 0x100, {300, 1600, 900, 1900}}});
  auto rectClip = RectClip({350, 1050, 850, 1350});
  CObjRegion pathClip;
  {
    // Two squares in the region's integer path form.
    const DWORD recs[] = {0x10 | 0x80, 4, 1000, 1000, 1300, 1000, 1300, 1300, 1000, 1300,
                          0x10 | 0x80 | 0x100, 4, 1300, 1300, 1600, 1300, 1600, 1600, 1300, 1600};
    pathClip.SetPath(sizeof(recs), 0, 0, recs);
  }
  CObjPen pen;
  pen.SetColorAndTarget(0xFF0000, nullptr);
  pen.SetWidthExact(8);
  auto indexed = PictureBitmap(40, 30, 8);       // run length
  // Runs of eight equal pixels, so that run length codes shorter than the
  // rows (a block that would not shrink goes uncompressed).
  for (size_t i = 0; i < indexed->data.size(); ++i)
    indexed->data[i] = static_cast<BYTE>(((i % indexed->GetStride()) / 8 * 37 + i / indexed->GetStride() * 11) & 0xFF);
  auto rgbSmall = PictureBitmap(6, 5, 24);       // 120 bytes: delta row
  auto rgbLarge = PictureBitmap(48, 24, 24);     // JPEG
  auto rgbClipped = PictureBitmap(20, 20, 24);   // cut to the clip, delta row
  auto raw = PictureBitmap(16, 12, 8);           // page 2: uncompressed
  auto cut = RectClip({2000, 2000, 2150, 2150});

  xl.EmitStartDoc(1);
  xl.EmitStartPage(1, Page(1));
  {
    DocText tt(&dejavu.Font(), black.get(), u"Golden", 300, 400, ids);
    DocText dev(&resident, black.get(), u"Resident", 300, 600);
    DocText bmp(&bitmap, black.get(), u"Bm", 300, 800);
    EXPECT_EQ(xl.EmitTextOut(1, &tt.e), 0);
    EXPECT_EQ(xl.EmitTextOut(1, &dev.e), 0);
    EXPECT_EQ(xl.EmitTextOut(1, &bmp.e), 0);

    LineToEvent line{};
    line.pBrush = black.get();
    line.dwMix = 13;
    line.ptStart = {300, 900};
    line.ptEnd = {1600, 950};
    EXPECT_EQ(xl.EmitLineTo(1, &line), 0);
    StrokePathEvent stroke{nullptr, nullptr, diagonal.get(), &pen, {}, 10, 13, 13, 0};
    EXPECT_EQ(xl.EmitStrokePath(1, &stroke), 0);

    RECT rects[2] = {{1800, 300, 2200, 400}, {1800, 500, 2200, 600}};
    FillRectEvent fill{nullptr, blue.get(), nullptr, {1800, 300, 2200, 600}, rects, 2, 0};
    EXPECT_EQ(xl.EmitFillRect(1, &fill), 0);
    PatBltEvent pat{nullptr, nullptr, pattern.get(), {1800, 700, 2200, 900}, 13, 13};
    EXPECT_EQ(xl.EmitPatBlt(1, &pat), 0);

    FillPathEvent underRect{nullptr, red.get(), rectClip.get(), box.get(), {300, 1000, 900, 1400}, 13, 13, 0x202, 0};
    EXPECT_EQ(xl.EmitFillPath(1, &underRect), 0);
    FillPathEvent underPath{nullptr, pattern.get(), &pathClip, triangle.get(), {1000, 1000, 1600, 1500}, 13, 13,
                            0x201, 0};
    EXPECT_EQ(xl.EmitFillPath(1, &underPath), 0);

    BitBltEvent blt{};
    blt.pSource = indexed.get();
    blt.lDstLeft = 300;
    blt.lDstTop = 2000;
    blt.lDstWidth = 40;
    blt.lDstHeight = 30;
    blt.dwForeRop = blt.dwBackRop = 0x00CC0020;
    EXPECT_EQ(xl.EmitBitBlt(1, &blt), 0);
    StretchBltEvent small{};
    small.pSource = rgbSmall.get();
    small.lSrcWidth = 6;
    small.lSrcHeight = 5;
    small.lDstLeft = 600;
    small.lDstTop = 2000;
    small.lDstWidth = 60;
    small.lDstHeight = 50;
    small.dwForeRop = small.dwBackRop = 0x00CC0020;
    EXPECT_EQ(xl.EmitStretchBlt(1, &small, 0), 0);
    StretchBltEvent large = small;
    large.pSource = rgbLarge.get();
    large.lSrcWidth = 48;
    large.lSrcHeight = 24;
    large.lDstLeft = 900;
    large.lDstWidth = 96;
    large.lDstHeight = 48;
    EXPECT_EQ(xl.EmitStretchBlt(1, &large, 0), 0);
    // 20 x 20 onto 250 x 350 under a clip that cuts it: the part under the
    // clip alone.
    StretchBltEvent clipped = small;
    clipped.pSource = rgbClipped.get();
    clipped.pClip = cut.get();
    clipped.lSrcWidth = clipped.lSrcHeight = 20;
    clipped.lDstLeft = 2000;
    clipped.lDstWidth = 250;
    clipped.lDstHeight = 350;
    EXPECT_EQ(xl.EmitStretchBlt(1, &clipped, 0), 0);
  }
  xl.EmitEndPage(1, 0);

  // The settings change and the render module is gone: images and
  // patterns go out uncompressed.
  job.pRender = nullptr;
  xl.DevModeChanged();
  xl.EmitStartPage(1, Page(2));
  {
    BitBltEvent blt{};
    blt.pSource = raw.get();
    blt.lDstLeft = 300;
    blt.lDstTop = 300;
    blt.lDstWidth = 16;
    blt.lDstHeight = 12;
    blt.dwForeRop = blt.dwBackRop = 0x00CC0020;
    EXPECT_EQ(xl.EmitBitBlt(1, &blt), 0);
    auto stripes =
        PatternBrush(&job, 8, 2, 8, {0x00FFFF, 0x808080}, {{0, 1, 0, 1, 0, 1, 0, 1}, {1, 0, 1, 0, 1, 0, 1, 0}});
    RECT rc{300, 600, 700, 800};
    FillRectEvent fill{nullptr, stripes.get(), nullptr, rc, &rc, 1, 0};
    EXPECT_EQ(xl.EmitFillRect(1, &fill), 0);
    DocText tt(&dejavu.Font(), black.get(), u"Golden", 300, 1000, ids);
    EXPECT_EQ(xl.EmitTextOut(1, &tt.e), 0);
  }
  xl.EmitEndPage(1, 0);
  xl.EmitEndDoc(1);

  // Every image, pattern and font rebuilds; the lossless ones to their
  // source rows (indices for indexed pixels, red, green, blue for 24 bits).
  const pxldec::Result r = Decoded();
  ASSERT_TRUE(r.ok);
  const std::vector<pxldec::Raster> rasters = pxldec::Rasters(r, job.output);
  for (const pxldec::Raster& raster : rasters)
    EXPECT_TRUE(raster.ok) << raster.offset << ": " << raster.error.rule;
  const auto rowsOf = [](xltest::CRowsBitmap& bm, bool bRgb) {
    std::vector<uint8_t> out;
    const LONG w = bm.header.biWidth, h = bm.header.biHeight;
    for (LONG y = h - 1; y >= 0; --y) {
      const BYTE* row = bm.Row(y);
      for (LONG x = 0; x < w; ++x) {
        if (!bRgb) {
          out.push_back(row[x]);
          continue;
        }
        for (int k = 2; k >= 0; --k) out.push_back(row[3 * x + k]);
      }
    }
    return out;
  };
  ASSERT_EQ(rasters.size(), 7u);
  EXPECT_EQ(rasters[1].pixels, rowsOf(*indexed, false));  // run length
  EXPECT_EQ(rasters[2].pixels, rowsOf(*rgbSmall, true));  // delta row
  EXPECT_EQ(rasters[5].pixels, rowsOf(*raw, false));      // uncompressed
  EXPECT_EQ(rasters[0].pixels, std::vector<uint8_t>({0, 1, 2, 3, 1, 2, 3, 0, 2, 3, 0, 1, 3, 0, 1, 2}));
  const std::vector<pxldec::SoftFont> fonts = pxldec::Fonts(r, job.output);
  for (const pxldec::SoftFont& f : fonts) EXPECT_TRUE(f.ok) << f.name << ": " << f.error.rule;
  Check("document_every_kind.golden", true);
}

}  // namespace
