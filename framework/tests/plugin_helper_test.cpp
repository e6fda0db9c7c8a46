// The helper services of the plug-in feature-set wrapper: page coordinates
// through the job's page transform, pages the plug-in inserts, raw output
// and job values, and the stamps (outline text, turned bitmaps) it draws
// through the job's PDL or render module.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/drawing/obj_bitmap.h"
#include "framework/plugin_wrap_fs.h"
#include "platform/spooler.h"
#include "platform/winddi.h"
#include "platform/wingdi.h"
#include "tab_print_support.h"

namespace {

// A PDL module that also records pages, transfers and stretches.
class PageRecPdl final : public tabtest::RecPdl {
 public:
  // The number in each pair is the first argument EmitBitBlt got. The event is copied by value, so
  // its pSource still points at the sender's bitmap object and no pixels are kept here.
  std::vector<std::pair<int, BitBltEvent>> bitBlts;
  struct Stretch {
    // The pixels, unlike the event's pointers, are copied while EmitStretchBlt runs, so a test can
    // read them without relying on the source bitmap living any longer than the call.
    StretchBltEvent e;
    std::vector<BYTE> bits;
    LONG w = 0, h = 0;
    // Stays all zero when the event carries no clip object.
    RECT clip{};
  };
  std::vector<Stretch> stretches;
  bool bColorPage = false;
  // Page calls go into the same list as the fills, transfers and raw writes, so a test can compare
  // one list and check the order between different kinds of call.
  INT EmitStartPage(INT p, ULONGLONG) override {
    calls.push_back("EmitStartPage " + std::to_string(p));
    return 0;
  }
  INT EmitEndPage(INT p, BYTE) override {
    calls.push_back("EmitEndPage " + std::to_string(p));
    return 0;
  }
  INT EmitBitBlt(INT p, BitBltEvent* e) override {
    calls.push_back("EmitBitBlt");
    bitBlts.push_back({p, *e});
    return 0;
  }
  INT EmitStretchBlt(INT p, StretchBltEvent* e, INT) override {
    calls.push_back("EmitStretchBlt " + std::to_string(p));
    Stretch s{*e, {}, 0, 0, {}};
    if (e->pSource && e->pSource->GetBitmapInfo()) {
      const BITMAPINFOHEADER* h = e->pSource->GetBitmapInfo();
      s.w = h->biWidth;
      s.h = h->biHeight;
      const auto* b = static_cast<const BYTE*>(e->pSource->GetBits());
      // The height of a DIB is negative when its rows run top-down, hence the absolute value in
      // the byte count. A 24-bit bitmap of 2 x 1 has a stride of 8, so 8 bytes are copied, padding
      // included.
      s.bits.assign(b, b + e->pSource->GetStride() * static_cast<size_t>(std::abs(h->biHeight)));
    }
    if (e->pClip) e->pClip->GetBounds(&s.clip);
    stretches.push_back(std::move(s));
    return 0;
  }
  bool IsColorPage() override { return bColorPage; }
};

class PlugInJob final : public tabtest::RecJob {
 public:
  // The job owns none of the modules it hands out; the fixture sets these pointers and must keep
  // the objects alive.
  PageRecPdl* pPdl = nullptr;
  CApiRender* pRenderModule = nullptr;
  PageTransform transform{};
  // While this is false the job answers a null page transform, which is how the stamp tests run:
  // their coordinates are expected to reach the module unchanged.
  bool bTransform = false;
  std::string written;
  // When set, raw writes are also entered in this list. The fixture points it at the PDL module's
  // own list, so a write shows up in its place between the Emit calls.
  std::vector<std::string>* pCalls = nullptr;
  JOB_INFO_1W info{};
  CObjBitmap surface;
  std::u16string name = u"Quarterly report";
  CApiPDL* GetPdlObject() override { return pPdl; }
  CApiRender* GetRenderObject() override { return pRenderModule; }
  PageTransform* GetPageTransform() override { return bTransform ? &transform : nullptr; }
  BOOL WritePrinterData(const void* p, DWORD cb) override {
    // Appended by count and not as a C string, so data containing zero bytes would be recorded
    // whole.
    written.append(static_cast<const char*>(p), cb);
    if (pCalls) pCalls->push_back("Write " + std::string(static_cast<const char*>(p), cb));
    return TRUE;
  }
  JOB_INFO_1W* GetJobInfo1() override { return &info; }
  LPWSTR GetDocumentName() override { return name.data(); }
  CApiObjBitmap* GetTargetSurface() override { return &surface; }
  CApiObjBitmap* CreateBitmapObject(DWORD) override {
    // The job keeps no pointer to the new bitmap, so releasing it is up to the caller.
    auto* p = new CObjBitmap();
    p->AttachJob(this, 5);
    return p;
  }
};

class PlugInHelper : public ::testing::Test {
 protected:
  void SetUp() override {
    // The job's pointers are filled before the wrapper is given the job, so whatever the wrapper
    // asks for from then on is already in place.
    job.pPdl = &pdl;
    job.pCalls = &pdl.calls;
    job.pRenderModule = &bench.render;
    job.pData = &bench.pd;
    job.surface.AttachJob(&job, 1);
    wrap.SetPrintJob(&job);
  }
  CPlugInFSHelper& Helper() { return *wrap.GetHelper(); }
  // The helper as it is between StartPage phase 2 and EndPage phase 0.
  void OnPage() { wrap.StartPage(2, 0); }
  // As at the end of a page, where pages may be inserted.
  void AfterPage() { wrap.EndPage(2, 0); }
  PDMAIN& Main() { return bench.Main(); }

  // The order of these members matters: they are destroyed in reverse, so the wrapper goes first,
  // while the job, the PDL module and the bench it can reach through the job still exist.
  tabtest::Bench bench;
  PageRecPdl pdl;
  PlugInJob job;
  CPlugInWrapFS wrap;
};

// The rows show three independent bits: 0x4 turns, 0x1 scales and 0x2 adds the offset, in that
// order. A portrait turn maps (x, y) to (-y, x), a landscape turn to (y, -x). In the last row (10,
// 20) first becomes (-20, 10) and then, doubled, (-40, 20).
TEST_F(PlugInHelper, PointsGoThroughTheTurnScaleAndOffsetOfThePageTransform) {
  struct Case {
    DWORD flags;
    FLOAT scale;
    LONG ox, oy;
    SHORT orientation;
    PlugInPoint in, out;
  } cases[] = {
      {0x3, 0.5f, 100, 200, 1, {10, 11}, {105, 206}},  // 100 + round(5.0), 200 + round(5.5)
      {0x3, 0.5f, 0, 0, 1, {-11, -13}, {-6, -7}},      // halves away from zero
      {0x2, 0.5f, 100, 200, 1, {10, 11}, {110, 211}},  // offset only
      {0x0, 0.5f, 100, 200, 1, {10, 11}, {10, 11}},    // neither bit: unchanged
      {0x4, 1.0f, 0, 0, 1, {10, 20}, {-20, 10}},       // turned portrait
      {0x4, 1.0f, 0, 0, 2, {10, 20}, {20, -10}},       // turned landscape
      {0x5, 2.0f, 0, 0, 1, {10, 20}, {-40, 20}},       // turned, then scaled
  };
  job.bTransform = true;
  for (const Case& c : cases) {
    // Scale and offset are set even in rows whose flags leave them out, so a value applied without
    // its bit would show as a wrong point.
    job.transform = PageTransform{c.flags, c.scale, 0, 0, c.ox, c.oy, 0, 0};
    bench.Dm().dmOrientation = c.orientation;
    // Zeroed for each row, so the row with no bits set passes only if MapPoints really copies the
    // point to the output.
    PlugInPoint out{};
    Helper().MapPoints(&c.in, &out, 1);
    EXPECT_EQ(out.x, c.out.x) << c.flags << " " << c.in.x;
    EXPECT_EQ(out.y, c.out.y) << c.flags << " " << c.in.y;
  }
}

// The items are handled as raw bytes. In the sized item the position is at 8 and 12, width and
// height at 16 and 20 and the angle at 24; in the font item the position is at 16 and 20 and the
// angle at 44. The remaining bytes hold a running pattern, so a byte that isn't carried over is
// noticed.
TEST_F(PlugInHelper, SizedAndFontItemsAreMappedAndTurned) {
  job.bTransform = true;
  bench.Dm().dmOrientation = 1;
  BYTE sized[32], font[48], out32[32], out48[48];
  for (int i = 0; i < 32; ++i) sized[i] = static_cast<BYTE>(0xA0 + i);
  for (int i = 0; i < 48; ++i) font[i] = static_cast<BYTE>(0x50 + i);
  // The values go in and out through memcpy because a plain byte array has no guaranteed alignment
  // for a LONG.
  const auto put = [](BYTE* p, size_t at, LONG v) { std::memcpy(p + at, &v, 4); };
  const auto get = [](const BYTE* p, size_t at) {
    LONG v;
    std::memcpy(&v, p + at, 4);
    return v;
  };
  // The odd sizes tell cutting from rounding: at scale 0.5, 301 gives 150.5 and must become 150,
  // and 99 gives 49.5 and must become 49. Rounding as MapPoints does would give 151 and 50.
  put(sized, 8, 10), put(sized, 12, 20), put(sized, 16, 301), put(sized, 20, 99), put(sized, 24, 0);
  put(font, 16, 10), put(font, 20, 20), put(font, 32, 55), put(font, 44, 0);

  // Not turned: scaled, cut toward zero, the other bytes kept.
  job.transform = PageTransform{0x1, 0.5f, 0, 0, 0, 0, 0, 0};
  // The result says whether the item was turned, not whether the call worked: it is false here
  // although the output has been filled.
  EXPECT_FALSE(Helper().MapSizedItem(sized, out32));
  EXPECT_EQ(get(out32, 8), 5);
  EXPECT_EQ(get(out32, 16), 150);
  EXPECT_EQ(get(out32, 20), 49);
  EXPECT_EQ(get(out32, 24), 0);
  EXPECT_EQ(std::memcmp(out32, sized, 8), 0);
  EXPECT_EQ(std::memcmp(out32 + 28, sized + 28, 4), 0);
  EXPECT_FALSE(Helper().MapFontItem(font, out48));
  EXPECT_EQ(get(out48, 32), 27);
  EXPECT_EQ(std::memcmp(out48, font, 16), 0);

  // Turned on a portrait page: width and height exchanged, angle -90 for an
  // upright item, 90 otherwise.
  job.transform = PageTransform{0x4, 1.0f, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(Helper().MapSizedItem(sized, out32));
  EXPECT_EQ(get(out32, 8), -20);
  EXPECT_EQ(get(out32, 12), 10);
  EXPECT_EQ(get(out32, 16), 99);
  EXPECT_EQ(get(out32, 20), 301);
  EXPECT_EQ(get(out32, 24), -90);
  // An angle of 30 makes the font item one that is not upright, so the portrait page now gives 90
  // where an angle of 0 gives -90.
  put(font, 44, 30);
  EXPECT_TRUE(Helper().MapFontItem(font, out48));
  EXPECT_EQ(get(out48, 44), 90);
  bench.Dm().dmOrientation = 2;
  put(sized, 24, 0);
  EXPECT_TRUE(Helper().MapSizedItem(sized, out32));
  EXPECT_EQ(get(out32, 24), 90);
}

// Inserting a page changes the live settings for as long as the page is open: one page per sheet,
// bit 0x8 of the n-up flags cleared, and the lowest duplex and booklet bits cleared. Ending the
// page has to restore the DEVMODE byte for byte, since the job's own pages go on with it.
TEST_F(PlugInHelper, AnInsertedPageHasPlainSettingsAndPutsTheDevModeBack) {
  Main().Nup.wPagesPerSheet = 4;
  Main().Nup.dwFlags = 0x9;
  Main().Duplex.wFlags = 0x3;
  Main().Booklet.wFlags = 0x3;
  Main().dwPrintSize = 0x40;
  bench.Dm().dmPaperSize = 1;
  bench.pd.DevModeChanged();  // the settings as the printer data keeps them
  // Taken after DevModeChanged and before any page is opened, as this copy is what the DEVMODE is
  // compared with once the inserted page has ended.
  const std::vector<BYTE> before(reinterpret_cast<BYTE*>(bench.pd.GetDevModeW()),
                                 reinterpret_cast<BYTE*>(bench.pd.GetDevModeW()) + bench.pd.GetDevModeSizeW());

  // Not while a page is being drawn.
  OnPage();
  EXPECT_FALSE(Helper().BeginInsertedPage(1, 9));
  AfterPage();
  ASSERT_TRUE(Helper().BeginInsertedPage(1, 9));
  EXPECT_FALSE(Helper().BeginInsertedPage(0, -1)) << "a second page while one is open";
  EXPECT_EQ(Main().Nup.wPagesPerSheet, 1);
  EXPECT_EQ(Main().Nup.dwFlags, 0x1u);
  EXPECT_EQ(Main().Duplex.wFlags, 0x2);
  EXPECT_EQ(Main().Booklet.wFlags, 0x2);
  // With the lowest bit of the first argument set, the top bit is added to the print size and the
  // old value 0x40 stays below it.
  EXPECT_EQ(Main().dwPrintSize, 0x80000040u);
  EXPECT_EQ(bench.Dm().dmPaperSize, 9);
  EXPECT_TRUE(wrap.MayDraw());
  ASSERT_TRUE(Helper().EndInsertedPage());
  // Ending takes effect once per opened page; with none open the call answers false.
  EXPECT_FALSE(Helper().EndInsertedPage());
  EXPECT_EQ(std::memcmp(bench.pd.GetDevModeW(), before.data(), before.size()), 0);
  // After the end the wrapper is back between pages: drawing is refused again, but a further page
  // may be inserted.
  EXPECT_FALSE(wrap.MayDraw());
  EXPECT_TRUE(wrap.MayBeginPage());
  // One start and one end in the list also prove that the two refused BeginInsertedPage calls and
  // the second EndInsertedPage sent nothing to the module.
  EXPECT_EQ(pdl.calls, (std::vector<std::string>{"EmitStartPage 1", "EmitEndPage 1"}));

  // Flag 0 and paper -1 keep the print-size bit and the paper.
  ASSERT_TRUE(Helper().BeginInsertedPage(0x100, -1));
  EXPECT_EQ(Main().dwPrintSize, 0x40u);
  EXPECT_EQ(bench.Dm().dmPaperSize, 1);
  // The wrapper ends a page the plug-in left open at the end of the event.
  wrap.EndDoc(0);
  EXPECT_FALSE(wrap.IsInsertedPageOpen());
  EXPECT_EQ(bench.Dm().dmPaperSize, 1);
}

TEST_F(PlugInHelper, InRasterModeTheInsertedPageStartsWhiteAndGoesOutAsOneTransfer) {
  bench.pd.setup.dwRasterFlags = 1;
  // The surface needs its format and its pixel memory before the page is opened, because in raster
  // mode BeginInsertedPage writes into it.
  ASSERT_TRUE(job.surface.ResetFormat(40, 3, 4, 1));
  ASSERT_NE(job.surface.CreateDIB(nullptr), nullptr);
  ASSERT_NE(job.surface.GetBits(), nullptr);
  // Cleared to zero first, so the bytes found below can only come from BeginInsertedPage. White on
  // this surface is the byte 0x77 and not 0xFF.
  std::memset(job.surface.GetBits(), 0, job.surface.GetStride() * 3);
  AfterPage();
  ASSERT_TRUE(Helper().BeginInsertedPage(0, -1));
  const auto* bits = static_cast<const BYTE*>(job.surface.GetBits());
  for (size_t i = 0; i < job.surface.GetStride() * 3; ++i) ASSERT_EQ(bits[i], 0x77) << i;
  ASSERT_TRUE(Helper().EndInsertedPage());
  ASSERT_EQ(pdl.bitBlts.size(), 1u);
  const BitBltEvent& e = pdl.bitBlts[0].second;
  EXPECT_EQ(pdl.bitBlts[0].first, 1);
  // EXPECT_EQ takes its arguments by reference, and a pointer inside a packed event may not be
  // aligned as a reference requires. The local copy is.
  CApiObjBitmap* const pSource = e.pSource;  // the event is 4-byte packed
  EXPECT_EQ(pSource, &job.surface);
  EXPECT_EQ(e.lDstLeft, 0);
  EXPECT_EQ(e.lDstWidth, 40);
  EXPECT_EQ(e.lDstHeight, 3);
  EXPECT_EQ(e.dwForeRop, 0xCC0020u);
  EXPECT_EQ(pdl.calls, (std::vector<std::string>{"EmitStartPage 1", "EmitBitBlt", "EmitEndPage 1"}));
}

TEST_F(PlugInHelper, RawOutputJobValuesAndTheDocumentName) {
  EXPECT_TRUE(Helper().WritePrinterData("@PJL\r\n", 6));
  EXPECT_EQ(job.written, "@PJL\r\n");
  // A marker value: an id that QueryValue doesn't know must answer 0 bytes and leave the caller's
  // variable as it was. Known ids answer the 4 bytes they wrote.
  DWORD v = 0xDEADBEEF;
  EXPECT_EQ(Helper().QueryValue(3, &v), 0u);
  EXPECT_EQ(v, 0xDEADBEEFu);
  pdl.bColorPage = true;
  EXPECT_EQ(Helper().QueryValue(1, &v), 4u);
  EXPECT_EQ(v, 1u);
  job.info.JobId = 77;
  EXPECT_EQ(Helper().QueryValue(2, &v), 4u);
  EXPECT_EQ(v, 77u);
  EXPECT_STREQ(Helper().GetDocumentName(), "Quarterly report");
  // Replacing the job's name after the first call shows that the helper keeps its own narrow copy
  // and doesn't convert the name again.
  job.name = u"changed";
  EXPECT_STREQ(Helper().GetDocumentName(), "Quarterly report") << "made once";
}

// The points of a stamp's fill, all figures.
std::vector<POINT> AllPoints(const tabtest::Fill& f) {
  // The borders between figures are lost here, so the result serves for measuring extents and not
  // for checking outlines.
  std::vector<POINT> all;
  for (const auto& fig : f.figures) all.insert(all.end(), fig.begin(), fig.end());
  return all;
}

TEST_F(PlugInHelper, OutlineTextIsScaledToItsPointSizeAndFilledThroughThePdlModule) {
  PlugInOutlineText text{"HI", "Arial", 1000, 2000, 0x0000FF, 0, 36, 0, 6, 0};
  EXPECT_FALSE(Helper().DrawOutlineText(&text)) << "outside a page";
  OnPage();
  ASSERT_TRUE(Helper().DrawOutlineText(&text));
  ASSERT_EQ(pdl.fills.size(), 1u);
  const tabtest::Fill& f = pdl.fills[0];
  EXPECT_EQ(pdl.nPhase, 1);
  ASSERT_FALSE(f.figures.empty());
  // 36 points at 600 dpi: a 300-unit cell from the record's corner.
  LONG minY = INT32_MAX, maxY = INT32_MIN, minX = INT32_MAX;
  // Character outlines depend on the font, so only their extent is checked. The size is 36 * 600 /
  // 72 = 300 units, which puts the lowest allowed y at 2000 + 300 = 2300; the least height of 150
  // rules out an outline left unscaled.
  for (const POINT& p : AllPoints(f)) {
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y), minX = std::min(minX, p.x);
  }
  EXPECT_GE(minY, 2000);
  EXPECT_LE(maxY, 2300);
  EXPECT_GT(maxY - minY, 150);
  EXPECT_GE(minX, 1000);
  EXPECT_EQ(f.flags.back() & 0x100u, 0x100u);
  for (size_t i = 0; i + 1 < f.flags.size(); ++i) EXPECT_EQ(f.flags[i], 0xB0u);
  EXPECT_EQ(f.color, 0x0000FFu);
  EXPECT_EQ(f.foreMix, static_cast<DWORD>(R2_MASKPEN));
  // 210 / 25.4 * 600 is 4960.6, so cutting instead of rounding would give 4960.
  EXPECT_EQ(f.clip.right, 4961);  // A4 210 mm at 600 dpi, rounded
  EXPECT_TRUE(job.written.empty());
}

TEST_F(PlugInHelper, StampColoursOnMonochromeForcedPrintersAndPostScriptBrackets) {
  OnPage();
  // Monochrome forced (bit 7 of the setup word at 16), colour not released:
  // a coloured stamp turns light grey, a grey one keeps its colour.
  DWORD word16 = 1u << 7;
  // The word is written by its byte offset in the setup structure, so this test depends on that
  // layout staying as it is.
  std::memcpy(reinterpret_cast<BYTE*>(&bench.pd.setup) + 16, &word16, 4);
  PlugInOutlineText red{"A", "Arial", 0, 0, 0x0000FF, 0, 12, 0, 0, 0};
  PlugInOutlineText grey{"A", "Arial", 0, 0, 0x808080, 0, 12, 0, 0, 0};
  ASSERT_TRUE(Helper().DrawOutlineText(&red));
  ASSERT_TRUE(Helper().DrawOutlineText(&grey));
  ASSERT_EQ(pdl.fills.size(), 2u);
  EXPECT_EQ(pdl.fills[0].color, 0xE6E6E6u);
  EXPECT_EQ(pdl.fills[1].color, 0x808080u);
  // PostScript-compatible output: the fill between the feature comments,
  // with the striped pattern brush.
  bench.pd.setup.bPdlModuleNo = 3;
  // Earlier fills are dropped from the list so that the comparison covers this one stamp, with
  // both comments around its fill.
  pdl.calls.clear();
  ASSERT_TRUE(Helper().DrawOutlineText(&red));
  EXPECT_EQ(pdl.calls, (std::vector<std::string>{"Write %%BeginFeature: Watermark\n", "EmitFillPath",
                                                 "Write %%EndFeature\n"}));
  EXPECT_EQ(pdl.fills.back().options & 0x10000u, 0x10000u);
  EXPECT_EQ(pdl.fills.back().foreMix, static_cast<DWORD>(R2_COPYPEN));
  // Raster mode: the render module fills, no comments.
  bench.pd.setup.dwRasterFlags = 1;
  // The module number is still 3 here, so the test also shows that raster mode takes precedence
  // over the PostScript handling. The comments already written have to be cleared for the check
  // below.
  job.written.clear();
  ASSERT_TRUE(Helper().DrawOutlineText(&red));
  EXPECT_EQ(bench.render.fills.size(), 1u);
  EXPECT_TRUE(job.written.empty());
}

// A 24-bit 2 x 1 bitmap: red, then blue.
HBITMAP RedBlue() {
  BITMAPINFO bi{};
  // The height is positive, so rows are stored bottom-up. A row is 6 bytes of pixels padded to 8;
  // only the 6 are written.
  bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, 1, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  // On failure the handle is null and the bits pointer stays null, which is why the copy below is
  // guarded. The caller owns the bitmap and must delete it.
  HBITMAP h = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* p = static_cast<BYTE*>(bits);
  const BYTE px[6] = {0, 0, 0xFF, 0xFF, 0, 0};  // BGR red, BGR blue
  if (p) std::memcpy(p, px, 6);
  return h;
}

TEST_F(PlugInHelper, BitmapsTurnByRoundedQuarterTurns) {
  // The pixels of the sent bitmap from its top row down: R red, B blue.
  struct Case {
    LONG angle;
    LONG w, h;
    const char* rows;
  } cases[] = {
      {0, 2, 1, "RB"},  {44, 2, 1, "RB"},   {45, 1, 2, "BR"},  // a quarter turn counter-clockwise
      {90, 1, 2, "BR"}, {-90, 1, 2, "RB"},  {270, 1, 2, "RB"},  // clockwise
      {180, 2, 1, "BR"}, {-360, 2, 1, "RB"},
  };
  HBITMAP h = RedBlue();
  ASSERT_NE(h, nullptr);
  OnPage();
  for (const Case& c : cases) {
    pdl.stretches.clear();
    // The destination rectangle is the same for every angle and is expected to arrive as given: 60
    // stays the height even after a quarter turn. Only the source bitmap is turned, with its width
    // and height exchanged.
    PlugInBitmap b{h, 100, 200, 50, 60, c.angle, 0xCC0020};
    ASSERT_TRUE(Helper().DrawBitmap(&b));
    ASSERT_EQ(pdl.stretches.size(), 1u) << c.angle;
    const auto& s = pdl.stretches[0];
    EXPECT_EQ(s.w, c.w) << c.angle;
    EXPECT_EQ(s.h, c.h) << c.angle;
    std::string seen;
    // Rows are padded to 4 bytes: a width of 2 gives (48 + 31) / 32 * 4 = 8, a width of 1 gives
    // (24 + 31) / 32 * 4 = 4.
    const size_t stride = (static_cast<size_t>(s.w) * 24 + 31) / 32 * 4;
    for (LONG y = 0; y < s.h; ++y)
      for (LONG x = 0; x < s.w; ++x) {
        // Rows are stored bottom-up, so the top row is the last in memory: in a bitmap of 1 x 2, y
        // = 0 reads from byte 4. Pixels are in BGR order, which makes byte 2 red and byte 0 blue.
        const BYTE* px = s.bits.data() + static_cast<size_t>(s.h - 1 - y) * stride + static_cast<size_t>(x) * 3;
        seen += px[2] == 0xFF ? 'R' : px[0] == 0xFF ? 'B' : '?';
      }
    EXPECT_EQ(seen, c.rows) << c.angle;
    EXPECT_EQ(s.e.lDstLeft, 100);
    EXPECT_EQ(s.e.lDstHeight, 60);
    EXPECT_EQ(s.e.dwForeRop, 0xCC0020u);
    EXPECT_EQ(s.e.lSrcWidth, c.w);
  }
  DeleteObject(h);
  AfterPage();
  PlugInBitmap b{h, 0, 0, 1, 1, 0, 0xCC0020};
  EXPECT_FALSE(Helper().DrawBitmap(&b)) << "outside a page";
}

}  // namespace
