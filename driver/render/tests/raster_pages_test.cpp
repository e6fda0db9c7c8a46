// Raster pages end to end: a document printed on a printer DC whose main
// feature set is the driver's own (VQFS84RE, "CMainFeatureSet"), with the
// driver's render module VQRF84RE and the tests' recording PDL module, which
// hands over every bitmap it receives. In raster mode the drawing reaches the
// PDL module only as the page's bitmaps: strips of at most 256 rows of a page
// bitmap held whole, or, when the allocation limit refuses the whole page,
// 256-row bands into which the buffered page is replayed one after another
// (bands without drawing are not sent). 8-bit grey pages are halftoned into
// 1-bit strips.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "job_module_test_support.h"
#include "user_driver_test_support.h"
#include "platform/fs.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/testpoint.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"

namespace {

using jobtest::kMainPagesPerSheet;
using jobtest::kRenderFile;
using jobtest::kUiFeatureFile;

// The page at 600 dpi, and the rows of a strip or band.
constexpr long kPageWidth = 4800;
constexpr long kPageRows = 6800;
constexpr long kStripRows = 256;
constexpr unsigned kSrcCopy = 0x00CC0020;

using Bitmaps = std::vector<ZvTestBitBlt>;

// What the page draws: shapes, lines and text across band edges (rows 256,
// 512, ...), in colours whose grey values differ.
void DrawScene(HDC h) {
  HBRUSH red = CreateSolidBrush(0x0000FF), blue = CreateSolidBrush(0xFF0000);
  const RECT bar{200, 240, 2400, 530};
  FillRect(h, &bar, red);
  HGDIOBJ oldBrush = SelectObject(h, blue);
  BeginPath(h);
  MoveToEx(h, 300, 700, nullptr);
  LineTo(h, 2300, 900);
  LineTo(h, 900, 1800);
  CloseFigure(h);
  EndPath(h);
  FillPath(h);
  HPEN green = CreatePen(PS_SOLID, 0, 0x00A000);
  HGDIOBJ oldPen = SelectObject(h, green);
  for (int k = 0; k < 12; ++k) {
    MoveToEx(h, 100 + 50 * k, 100, nullptr);
    LineTo(h, 3000 - 80 * k, 4000);
  }
  const LOGBRUSH hatchDesc{BS_HATCHED, 0x008080, HS_DIAGCROSS};
  HBRUSH hatch = CreateBrushIndirect(&hatchDesc);
  const RECT hatchRect{2600, 500, 3600, 1100};
  FillRect(h, &hatchRect, hatch);
  HFONT font = CreateFontW(-180, 0, 0, 0, 700, 0, 0, 0, 0, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, 0,
                           u"Liberation Sans");
  HGDIOBJ oldFont = SelectObject(h, font);
  SetBkMode(h, TRANSPARENT);
  SetTextColor(h, 0x202080);
  TextOutW(h, 400, 2000, u"Band by band", 12);
  TextOutW(h, 400, 2250, u"Zv 0123456789", 13);
  SelectObject(h, oldFont);
  SelectObject(h, oldPen);
  SelectObject(h, oldBrush);
  DeleteObject(font);
  DeleteObject(hatch);
  DeleteObject(green);
  DeleteObject(red);
  DeleteObject(blue);
}

class RasterPagesTest : public jobtest::JobModuleTest {
 protected:
  void SetUp() override {
    jobtest::JobModuleTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char* file : {jobtest::kCoreFile, kRenderFile, kUiFeatureFile}) CopyModuleOnce(file);
    // The setup record asks for raster mode.
    setup.dwRasterFlags |= 1;
    StoreSetup();
    Put("FeatureSet1", Record(kUiFeatureFile, "CMainFeatureSet", kModuleFlagStandard));
    Put("PDL1", Record(jobtest::kPdlFile, "CTestPdl", jobtest::kPdlId));
    Put("Render1", Record(kRenderFile, "CRndrF", kModuleFlagStandard));
    utest::SetDefaultDevMode(hPrinter);
    // One page per sheet: the job sizes its page bitmap to the page.
    rtest::PutMain<WORD>(devmode, kMainPagesPerSheet, 1);
    HMODULE pdl = GetModuleHandleA(ModulePath(jobtest::kPdlFile).c_str());
    ASSERT_NE(pdl, nullptr);
    setSink = reinterpret_cast<PFN_ZV_TEST_SET_BITBLT_SINK>(GetProcAddress(pdl, kZvTestSetBitBltSinkExport));
    ASSERT_NE(setSink, nullptr);
  }
  void TearDown() override {
    if (setSink) setSink(nullptr);
    jobtest::JobModuleTest::TearDown();
  }

  // Prints the pages; the bitmaps the PDL module received, page by page
  // (split at its phase-1 ends of page).
  std::vector<Bitmaps> PrintPages(int pages, const std::function<void(HDC, int)>& draw) {
    Bitmaps received;
    setSink(&received);
    log.clear();
    PrintOnDc(u"Raster pages", pages, draw);
    setSink(nullptr);
    std::vector<long> pageEnds;
    for (size_t i = 0; i < log.size(); ++i)
      if (log[i].rfind("Pdl.EmitEndPage(1,", 0) == 0) pageEnds.push_back(static_cast<long>(i));
    EXPECT_EQ(pageEnds.size(), static_cast<size_t>(pages));
    EXPECT_EQ(Calls("Pdl.EmitEndDoc").size(), 1u);
    std::vector<Bitmaps> out(pageEnds.size());
    for (ZvTestBitBlt& b : received) {
      const size_t page = std::upper_bound(pageEnds.begin(), pageEnds.end(), b.logLine) - pageEnds.begin();
      EXPECT_LT(page, out.size()) << "a bitmap after the last page";
      if (page < out.size()) out[page].push_back(std::move(b));
    }
    return out;
  }
  // The drawing calls that reached the PDL module.
  size_t DrawingCalls() const {
    size_t n = 0;
    for (const std::string& line : Calls("Pdl.Emit"))
      n += line.find("Doc(") == std::string::npos && line.find("Page(") == std::string::npos;
    return n;
  }

  PFN_ZV_TEST_SET_BITBLT_SINK setSink = nullptr;
};

// A page put together from its bitmaps: 3 bytes a pixel (blue, green, red)
// for 24-bit bitmaps, else 1 grey byte a pixel (the colour table's red
// value); rows not sent are white.
struct Page {
  int channels = 0;
  std::vector<BYTE> pixels;
  const BYTE* At(long x, long y) const { return pixels.data() + (static_cast<size_t>(y) * kPageWidth + x) * channels; }
  bool Dark(long x, long y) const { return At(x, y)[0] < 128; }
  // The share of dark pixels in a box.
  double DarkShare(long x0, long y0, long x1, long y1) const {
    size_t dark = 0;
    for (long y = y0; y < y1; ++y)
      for (long x = x0; x < x1; ++x) dark += Dark(x, y);
    return static_cast<double>(dark) / static_cast<double>((x1 - x0) * (y1 - y0));
  }
};

// Puts the bitmaps together on a page; each must lie on the page, span its
// width and cover rows no other bitmap covers.
Page Compose(const Bitmaps& bitmaps, int channels) {
  Page page;
  page.channels = channels;
  page.pixels.assign(static_cast<size_t>(kPageWidth) * kPageRows * channels, 0xFF);
  std::vector<bool> covered(kPageRows, false);
  for (const ZvTestBitBlt& b : bitmaps) {
    SCOPED_TRACE("bitmap at row " + std::to_string(b.top));
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.srcX, 0);
    EXPECT_EQ(b.width, kPageWidth);
    EXPECT_EQ(b.bitmapWidth, kPageWidth);
    EXPECT_EQ(b.bitCount == 24 ? 3 : 1, channels);
    if (b.top < 0 || b.height <= 0 || b.top + b.height > kPageRows) {
      ADD_FAILURE() << "rows " << b.top << " + " << b.height << " off the page";
      continue;
    }
    const size_t rowBytes = static_cast<size_t>(kPageWidth) * (b.bitCount == 24 ? 3 : b.bitCount == 8 ? 1 : 0) +
                            (b.bitCount == 1 ? static_cast<size_t>(kPageWidth + 7) / 8 : 0);
    if (b.width != kPageWidth || b.bitmapWidth != kPageWidth || b.stride < rowBytes || b.firstRow != b.srcY ||
        b.rows.size() != static_cast<size_t>(b.height) * b.stride) {
      ADD_FAILURE() << "rows outside the source bitmap";
      continue;
    }
    for (long j = 0; j < b.height; ++j) {
      const long y = b.top + j;
      EXPECT_FALSE(covered[y]) << "row " << y << " sent twice";
      covered[y] = true;
      const BYTE* src = b.rows.data() + static_cast<size_t>(j) * b.stride;
      BYTE* dst = page.pixels.data() + static_cast<size_t>(y) * kPageWidth * channels;
      if (b.bitCount == 24) {
        std::memcpy(dst, src, static_cast<size_t>(kPageWidth) * 3);
      } else if (b.bitCount == 8 || b.bitCount == 1) {
        for (long x = 0; x < kPageWidth; ++x) {
          const unsigned index = b.bitCount == 8 ? src[x] : (src[x / 8] >> (7 - x % 8)) & 1u;
          EXPECT_LT(index, b.colors.size());
          if (index < b.colors.size()) dst[x] = static_cast<BYTE>(b.colors[index] >> 16);
        }
      } else {
        ADD_FAILURE() << "bit count " << b.bitCount;
        return page;
      }
    }
  }
  return page;
}

// The rows of the bands or strips sent: their top rows.
std::vector<long> Tops(const Bitmaps& bitmaps) {
  std::vector<long> tops;
  for (const ZvTestBitBlt& b : bitmaps) tops.push_back(b.top);
  return tops;
}

// The 256-row units of the page that meet the rows [from, to).
std::vector<long> UnitsMeeting(std::initializer_list<std::pair<long, long>> spans) {
  std::set<long> tops;
  for (const auto& [from, to] : spans)
    for (long top = from / kStripRows * kStripRows; top < to; top += kStripRows) tops.insert(top);
  return {tops.begin(), tops.end()};
}

// Every transfer copies its source (SRCCOPY) as a phase-1 call and is as
// high as its unit: 256 rows, the last one the page's remaining 144.
void ExpectUnits(const Bitmaps& bitmaps) {
  for (const ZvTestBitBlt& b : bitmaps) {
    SCOPED_TRACE("bitmap at row " + std::to_string(b.top));
    EXPECT_EQ(b.phase, 1);
    EXPECT_EQ(b.rop, kSrcCopy);
    EXPECT_TRUE(b.hasSource);
    EXPECT_EQ(b.top % kStripRows, 0);
    EXPECT_EQ(b.height, std::min(kStripRows, kPageRows - b.top));
  }
}

// In vector mode the drawing goes to the PDL module's drawing operations
// and no bitmap of the page is sent.
TEST_F(RasterPagesTest, VectorModeSendsTheDrawingAndNoPageBitmaps) {
  setup.dwRasterFlags &= ~1u;
  StoreSetup();
  const std::vector<Bitmaps> pages = PrintPages(1, [](HDC h, int) { DrawScene(h); });
  ASSERT_EQ(pages.size(), 1u);
  for (const ZvTestBitBlt& b : pages[0]) EXPECT_LT(b.width, kPageWidth) << "a page bitmap at row " << b.top;
  // The scene's twelve lines, its path and its two lines of text.
  EXPECT_EQ(Calls("Pdl.EmitLineTo(1)").size(), 12u);
  EXPECT_EQ(Calls("Pdl.EmitFillPath(1)").size(), 1u);
  EXPECT_EQ(Calls("Pdl.EmitTextOut(1)").size(), 2u);
}

// A colour page (24 bits, 98 MB at 600 dpi) held whole when the limit
// allows it, and in 256-row bands under the default limit: the page's
// bitmaps put together are the same either way.
TEST_F(RasterPagesTest, ColourPagesInBandsEqualWholePages) {
  UseColour();
  auto draw = [](HDC h, int page) {
    DrawScene(h);
    if (page == 1) {
      // The second page differs from the first, below rows without drawing.
      HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
      const RECT r{100, 5000, 4000, 5300};
      FillRect(h, &r, black);
    }
  };
  std::vector<Bitmaps> whole, banded;
  {
    zv::settings::ScopedSetting limit(zv::gdi::kGlobalBlockLimitSetting, "200000000");
    whole = PrintPages(2, draw);
    EXPECT_EQ(DrawingCalls(), Calls("Pdl.EmitBitBlt").size()) << "drawing sent in raster mode";
  }
  {
    zv::settings::ScopedSetting limit(zv::gdi::kGlobalBlockLimitSetting,
                                      std::to_string(zv::gdi::kDefaultGlobalBlockLimit));
    banded = PrintPages(2, draw);
    EXPECT_EQ(DrawingCalls(), Calls("Pdl.EmitBitBlt").size()) << "drawing sent in raster mode";
  }
  ASSERT_EQ(whole.size(), 2u);
  ASSERT_EQ(banded.size(), 2u);
  for (int p = 0; p < 2; ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    // Whole: every strip of the page bitmap itself, its rows at their page
    // rows.
    ExpectUnits(whole[p]);
    EXPECT_EQ(Tops(whole[p]), UnitsMeeting({{0, kPageRows}}));
    for (const ZvTestBitBlt& b : whole[p]) {
      EXPECT_TRUE(b.sourceIsTarget);
      EXPECT_EQ(b.bitCount, 24);
      EXPECT_EQ(b.bitmapHeight, kPageRows);
      EXPECT_EQ(b.srcY, b.top);
    }
    // Banded: the 256-row page bitmap, replayed for each band; only the
    // bands with drawing (the scene's rows 100 to 4000, on the second page
    // the bar at rows 5000 to 5300 as well).
    ExpectUnits(banded[p]);
    EXPECT_EQ(Tops(banded[p]), p == 0 ? UnitsMeeting({{100, 4001}}) : UnitsMeeting({{100, 4001}, {5000, 5300}}));
    for (const ZvTestBitBlt& b : banded[p]) {
      EXPECT_TRUE(b.sourceIsTarget);
      EXPECT_EQ(b.bitCount, 24);
      EXPECT_EQ(b.bitmapHeight, kStripRows);
      EXPECT_EQ(b.srcY, 0);
    }
    const Page a = Compose(whole[p], 3);
    whole[p].clear();
    const Page b = Compose(banded[p], 3);
    banded[p].clear();
    size_t ink = 0;
    for (size_t i = 0; i < a.pixels.size(); i += 3) ink += a.pixels[i] != 255 || a.pixels[i + 1] != 255 || a.pixels[i + 2] != 255;
    EXPECT_GT(ink, 800000u);
    // Pixel for pixel the same, the text included.
    size_t differ = 0;
    for (long y = 0; y < kPageRows; ++y)
      for (long x = 0; x < kPageWidth; ++x) differ += std::memcmp(a.At(x, y), b.At(x, y), 3) != 0;
    EXPECT_EQ(differ, 0u);
    auto Bgr = [&](long x, long y) { return std::vector<BYTE>(a.At(x, y), a.At(x, y) + 3); };
    // The red bar across the band edge at row 256.
    for (long y : {255L, 256L, 300L}) EXPECT_EQ(Bgr(1000, y), (std::vector<BYTE>{0, 0, 255})) << y;
    EXPECT_EQ(Bgr(1000, 5100), (p == 1 ? std::vector<BYTE>{0, 0, 0} : std::vector<BYTE>{255, 255, 255}));
    // The text's glyphs (drawn through the font manager) in the text colour.
    size_t text = 0;
    for (long y = 1800; y < 2300; ++y)
      for (long x = 400; x < 2400; ++x) text += Bgr(x, y) == (std::vector<BYTE>{0x20, 0x20, 0x80});
    EXPECT_GT(text, 20000u);
  }
}

// A page with more distinct brushes (300 colour steps) than the job keeps
// brushes, and more clip regions (200 of two rectangles each) than it keeps
// regions, held whole and drawn in bands: in bands the page's calls are
// drawn only after the whole page was read, with the brushes and clips they
// had, so both ways give the same pixels.
TEST_F(RasterPagesTest, PagesWithManyBrushesAndClipsInBandsEqualWholePages) {
  UseColour();
  auto draw = [](HDC h, int) {
    // 300 colour steps, 20 a row, 240 x 200 dots each (rows 0 to 3000).
    for (int i = 0; i < 300; ++i) {
      HBRUSH b = CreateSolidBrush(RGB(i % 256, (i * 7) % 256, 255 - i / 2));
      const RECT r{(i % 20) * 240, (i / 20) * 200, (i % 20) * 240 + 240, (i / 20) * 200 + 200};
      FillRect(h, &r, b);
      DeleteObject(b);
    }
    // 200 cells of 240 x 300 dots (rows 3200 to 6200), each filled through
    // its own clip: the cell's top left and bottom right quarters.
    for (int i = 0; i < 200; ++i) {
      const LONG x = (i % 20) * 240, y = 3200 + (i / 20) * 300;
      const RECTL rects[2] = {{x, y, x + 120, y + 150}, {x + 120, y + 150, x + 240, y + 300}};
      std::vector<BYTE> data(sizeof(RGNDATAHEADER) + sizeof(rects));
      const RGNDATAHEADER head{sizeof(RGNDATAHEADER), RDH_RECTANGLES, 2, sizeof(rects), RECT{x, y, x + 240, y + 300}};
      std::memcpy(data.data(), &head, sizeof(head));
      std::memcpy(data.data() + sizeof(head), rects, sizeof(rects));
      HRGN clip = ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<RGNDATA*>(data.data()));
      ASSERT_EQ(SelectClipRgn(h, clip), COMPLEXREGION);
      DeleteObject(clip);
      HBRUSH b = CreateSolidBrush(RGB(255 - i, 40 + i / 2, (i * 11) % 256));
      const RECT cell{x - 30, y - 30, x + 270, y + 330};  // beyond the clip on every side
      FillRect(h, &cell, b);
      DeleteObject(b);
      SelectClipRgn(h, nullptr);
    }
  };
  std::vector<Bitmaps> whole, banded;
  {
    zv::settings::ScopedSetting limit(zv::gdi::kGlobalBlockLimitSetting, "200000000");
    whole = PrintPages(1, draw);
  }
  {
    zv::settings::ScopedSetting limit(zv::gdi::kGlobalBlockLimitSetting,
                                      std::to_string(zv::gdi::kDefaultGlobalBlockLimit));
    banded = PrintPages(1, draw);
  }
  ASSERT_EQ(whole.size(), 1u);
  ASSERT_EQ(banded.size(), 1u);
  for (const ZvTestBitBlt& b : whole[0]) EXPECT_EQ(b.bitmapHeight, kPageRows) << "not held whole";
  for (const ZvTestBitBlt& b : banded[0]) EXPECT_EQ(b.bitmapHeight, kStripRows) << "not drawn in bands";
  const Page a = Compose(whole[0], 3);
  whole[0].clear();
  const Page b = Compose(banded[0], 3);
  banded[0].clear();
  // The whole page has what was drawn: the first and the last colour step,
  // the first cell inside its clip and not outside it.
  auto Bgr = [&](const Page& p, long x, long y) { return std::vector<BYTE>(p.At(x, y), p.At(x, y) + 3); };
  EXPECT_EQ(Bgr(a, 100, 100), (std::vector<BYTE>{255, 0, 0}));
  EXPECT_EQ(Bgr(a, 19 * 240 + 100, 14 * 200 + 100), (std::vector<BYTE>{255 - 149, (299 * 7) % 256, 299 % 256}));
  EXPECT_EQ(Bgr(a, 60, 3260), (std::vector<BYTE>{0, 40, 255}));
  EXPECT_EQ(Bgr(a, 180, 3260), (std::vector<BYTE>{255, 255, 255}));
  // Pixel for pixel the same.
  size_t differ = 0;
  for (long y = 0; y < kPageRows; ++y)
    for (long x = 0; x < kPageWidth; ++x) differ += std::memcmp(a.At(x, y), b.At(x, y), 3) != 0;
  EXPECT_EQ(differ, 0u);
}

// A clip selected as a list of rectangles goes to the job in the form the
// page takes (its outline as a path in raster mode): whole or in bands, a
// fill larger than the clip colours exactly the clip's rectangles, across
// band edges too.
TEST_F(RasterPagesTest, ARectangleListClipHoldsWholeAndInBands) {
  UseColour();
  // Three rectangles, two meeting at a corner, across the band edges at rows
  // 256, 512 and 1280.
  const std::vector<RECT> clipRects = {{300, 200, 1500, 700}, {1500, 700, 2700, 1300}, {500, 1250, 900, 1400}};
  auto draw = [&](HDC h, int) {
    std::vector<BYTE> data(sizeof(RGNDATAHEADER) + clipRects.size() * sizeof(RECT));
    const RGNDATAHEADER head{sizeof(RGNDATAHEADER), RDH_RECTANGLES, static_cast<DWORD>(clipRects.size()),
                             static_cast<DWORD>(clipRects.size() * sizeof(RECT)), RECT{300, 200, 2700, 1400}};
    std::memcpy(data.data(), &head, sizeof(head));
    std::memcpy(data.data() + sizeof(head), clipRects.data(), clipRects.size() * sizeof(RECT));
    HRGN clip = ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<RGNDATA*>(data.data()));
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(SelectClipRgn(h, clip), COMPLEXREGION);
    DeleteObject(clip);
    HBRUSH b = CreateSolidBrush(RGB(200, 30, 60));
    const RECT all{100, 100, 3000, 1600};
    FillRect(h, &all, b);
    DeleteObject(b);
    SelectClipRgn(h, nullptr);
  };
  for (bool banded : {false, true}) {
    SCOPED_TRACE(banded ? "banded" : "whole");
    std::vector<Bitmaps> pages;
    {
      zv::settings::ScopedSetting limit(
          zv::gdi::kGlobalBlockLimitSetting,
          banded ? std::to_string(zv::gdi::kDefaultGlobalBlockLimit) : std::string("200000000"));
      pages = PrintPages(1, draw);
    }
    ASSERT_EQ(pages.size(), 1u);
    for (const ZvTestBitBlt& b : pages[0]) EXPECT_EQ(b.bitmapHeight, banded ? kStripRows : kPageRows);
    const Page page = Compose(pages[0], 3);
    pages.clear();
    const std::vector<BYTE> colour{60, 30, 200}, white{255, 255, 255};
    size_t inside = 0, wrong = 0;
    for (long y = 0; y < kPageRows; ++y)
      for (long x = 0; x < kPageWidth; ++x) {
        const bool in = std::any_of(clipRects.begin(), clipRects.end(), [&](const RECT& r) {
          return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        });
        inside += in;
        if (std::memcmp(page.At(x, y), (in ? colour : white).data(), 3) != 0 && ++wrong <= 5)
          ADD_FAILURE() << "pixel " << x << "," << y << (in ? " inside" : " outside") << " the clip";
      }
    EXPECT_EQ(inside, 1200u * 500 + 1200u * 600 + 400u * 150);
    EXPECT_EQ(wrong, 0u);
  }
}

// An 8-bit grey page (33 MB at 600 dpi) fits under the default limit: it is
// held whole and goes out as 1-bit halftoned strips of 256 rows, blank ones
// too.
TEST_F(RasterPagesTest, AGreyPageStaysWholeAndGoesOutAsHalftonedStrips) {
  zv::settings::ScopedSetting limit(zv::gdi::kGlobalBlockLimitSetting,
                                    std::to_string(zv::gdi::kDefaultGlobalBlockLimit));
  const std::vector<Bitmaps> pages = PrintPages(1, [](HDC h, int) {
    DrawScene(h);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const RECT r{100, 5000, 4000, 5300};
    FillRect(h, &r, black);
  });
  EXPECT_EQ(DrawingCalls(), Calls("Pdl.EmitBitBlt").size()) << "drawing sent in raster mode";
  ASSERT_EQ(pages.size(), 1u);
  ExpectUnits(pages[0]);
  EXPECT_EQ(Tops(pages[0]), UnitsMeeting({{0, kPageRows}}));
  for (const ZvTestBitBlt& b : pages[0]) {
    SCOPED_TRACE("strip at row " + std::to_string(b.top));
    EXPECT_FALSE(b.sourceIsTarget);
    EXPECT_EQ(b.bitCount, 1);
    EXPECT_EQ(b.colors, (std::vector<unsigned>{0x000000, 0xFFFFFF}));
    EXPECT_EQ(b.bitmapHeight < 0 ? -b.bitmapHeight : b.bitmapHeight, b.height);
    EXPECT_EQ(b.srcY, 0);
  }
  const Page page = Compose(pages[0], 1);
  // Black all dark, white without a dot, the red bar (grey 79 of 255) and
  // the text (grey 62) in between.
  EXPECT_EQ(page.DarkShare(200, 5050, 3900, 5250), 1.0);
  EXPECT_EQ(page.DarkShare(100, 6000, 4700, 6700), 0.0);
  EXPECT_EQ(page.DarkShare(3100, 2600, 4700, 4900), 0.0);
  const double red = page.DarkShare(1000, 260, 2000, 520);
  EXPECT_GT(red, 0.55);
  EXPECT_LT(red, 0.85);
  size_t text = 0;
  for (long y = 1800; y < 2300; ++y)
    for (long x = 400; x < 2400; ++x) text += page.Dark(x, y);
  EXPECT_GT(text, 12000u);
}

// How a one-page document that could not be made ended.
struct FailedEnd {
  int nEndPage = 0, nEndDoc = 0;
  DWORD dwPageError = 0, dwDocError = 0;
  bool bJobPrints = true;  // the spooler still holds the job
  size_t nBitmaps = 0;     // sent to the PDL module
};

class RasterPageFaultsTest : public RasterPagesTest {
 protected:
  // One grey page (halftoned in strips, each in parts) drawn and ended;
  // before its end `prepare` runs with the DC and the spooler's job id.
  FailedEnd PrintGreyPage(const std::function<void(HDC, int)>& prepare) {
    FailedEnd end;
    zv::settings::ScopedSetting limit(zv::gdi::kGlobalBlockLimitSetting,
                                      std::to_string(zv::gdi::kDefaultGlobalBlockLimit));
    zv::settings::ScopedSetting threads("RasterThreads", "0");
    Bitmaps received;
    setSink(&received);
    HDC hdc = OpenDc();
    EXPECT_NE(hdc, nullptr);
    if (!hdc) return end;
    DOCINFOW doc{sizeof(DOCINFOW), u"Failed page", nullptr, nullptr, 0};
    const int id = StartDocW(hdc, &doc);
    EXPECT_GT(id, 0);
    EXPECT_GT(StartPage(hdc), 0);
    DrawScene(hdc);
    prepare(hdc, id);
    end.nEndPage = EndPage(hdc);
    end.dwPageError = GetLastError();
    end.nEndDoc = EndDoc(hdc);
    end.dwDocError = GetLastError();
    DeleteDC(hdc);
    setSink(nullptr);
    end.nBitmaps = received.size();
    zv::spooler::JobRecord job;
    end.bJobPrints = zv::spooler::FindJob(static_cast<DWORD>(id), &job) && job.queued &&
                     !(job.status & JOB_STATUS_DELETED);
    return end;
  }
};

// A part of a grey page's halftone that fails on a worker (no memory for
// it) fails the page and the document with that cause: no strip goes out
// white in its place, and the cut job does not print.
TEST_F(RasterPageFaultsTest, AHalftonePartThatFailsOnAWorkerFailsThePageAndTheJobWithItsCause) {
  std::optional<zv::testpoint::ScopedFailure> fail;
  const FailedEnd end = PrintGreyPage([&](HDC, int) { fail.emplace(zv::testpoint::kRasterPart); });
  fail.reset();
  EXPECT_LE(end.nEndPage, 0);
  EXPECT_EQ(end.dwPageError, static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_LE(end.nEndDoc, 0);
  EXPECT_EQ(end.dwDocError, static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(end.nBitmaps, 0u);
  EXPECT_FALSE(end.bJobPrints);
}

// A job cancelled while its page is drawn runs none of the page's raster
// work (no halftone part begins), and the page and the document fail as
// cancelled.
TEST_F(RasterPageFaultsTest, ACancelledJobRunsNoneOfItsPagesRasterWork) {
  std::atomic<int> parts{0};
  zv::testpoint::SetForTests(zv::testpoint::kRasterPart, [&] { ++parts; });
  const FailedEnd end = PrintGreyPage([&](HDC, int id) {
    EXPECT_TRUE(SetJobW(hPrinter, static_cast<DWORD>(id), 0, nullptr, JOB_CONTROL_CANCEL));
  });
  zv::testpoint::SetForTests(zv::testpoint::kRasterPart, {});
  EXPECT_EQ(parts.load(), 0);
  EXPECT_LE(end.nEndPage, 0);
  EXPECT_EQ(end.dwPageError, static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  EXPECT_LE(end.nEndDoc, 0);
  EXPECT_EQ(end.nBitmaps, 0u);
  EXPECT_FALSE(end.bJobPrints);
}

// With the setup's bit 2 of +48 and its folder at +52, every raster page is
// also written as a bitmap file, page001.bmp on; without the bit none is.
TEST_F(RasterPagesTest, PageBitmapFilesAreWrittenOnlyWhenTheSetupAsksForThem) {
  constexpr char kFolder[] = "C:\\zvpages";
  ASSERT_TRUE(CreateDirectoryA(kFolder, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  static_assert(sizeof kFolder <= sizeof setup.abPdlSettings52);
  std::memcpy(setup.abPdlSettings52, kFolder, sizeof kFolder);
  const std::string page1 = std::string(kFolder) + "\\page001.bmp";
  const std::string page2 = std::string(kFolder) + "\\page002.bmp";
  for (bool save : {false, true}) {
    SCOPED_TRACE(save ? "saved" : "not saved");
    DeleteFileA(page1.c_str());
    DeleteFileA(page2.c_str());
    setup.dwRasterFlags = save ? (1u | 4u) : 1u;
    StoreSetup();
    const std::vector<Bitmaps> pages = PrintPages(2, [](HDC h, int) { DrawScene(h); });
    EXPECT_EQ(pages.size(), 2u);
    EXPECT_EQ(GetFileAttributesA(page1.c_str()) != INVALID_FILE_ATTRIBUTES, save);
    EXPECT_EQ(GetFileAttributesA(page2.c_str()) != INVALID_FILE_ATTRIBUTES, save);
    if (!save) continue;
    // The 8-bit page as it was before halftoning: headers, 256 colours and
    // the rows.
    const std::string bytes = mdtest::ReadHostFile(zv::fs::ToHostPath(zv::Utf8ToUtf16(page1)));
    ASSERT_GE(bytes.size(), 54u);
    auto Read32 = [&](size_t at) {
      uint32_t v;
      std::memcpy(&v, bytes.data() + at, 4);
      return v;
    };
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    const uint32_t rowBytes = kPageWidth;  // 8 bits a pixel, 4800 is a multiple of 4
    EXPECT_EQ(Read32(10), 54u + 4u * 256u);
    EXPECT_EQ(Read32(2), Read32(10) + rowBytes * kPageRows);
    EXPECT_EQ(bytes.size(), Read32(2));
    EXPECT_EQ(static_cast<int32_t>(Read32(18)), kPageWidth);
    EXPECT_EQ(static_cast<int32_t>(Read32(22)), kPageRows);
    EXPECT_EQ(bytes[28], 8);
    EXPECT_EQ(Read32(46), 256u);
  }
  DeleteFileA(page1.c_str());
  DeleteFileA(page2.c_str());
  RemoveDirectoryA(kFolder);
}

}  // namespace
