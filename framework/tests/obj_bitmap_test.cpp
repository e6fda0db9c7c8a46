/*
 * Checks how a CObjBitmap gets, bounds, fills, erases and gives up its pixel storage, which is
 * either plain memory or a GDI DIB section. Most tests attach the shared fake job, set a format,
 * make storage and then compare the bits and the header with worked-out values. The shared render
 * object picks the kind of storage: a request raised on it just before storage is made yields a
 * DIB section, and otherwise the bitmap takes plain memory. The fixture clears that request before
 * a test, so a leftover one cannot change the next test's storage.
 */
#include "framework/drawing/obj_bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "framework/page_rows.h"
#include "framework/pdl_module_api.h"
#include "platform/settings.h"
#include "fake_print_job.h"

namespace {

// A render object that answers the one-shot DIB-section request.
class RequestRender : public CApiRender {
 public:
  // The setters hand back this object so that calls can be chained, and the job and index passed
  // in are ignored.
  CApiRender* SetPrintJob(CApiPrintJob*) override { return this; }
  void DevModeChanged() override {}
  CApiRender* SetRenderIndex(INT) override { return this; }
  INT GetRenderIndex() override { return 1; }
  CApiRender* SetDirty() override {
    m_bRequested = true;
    return this;
  }
  // Reads the request and clears it in one step, so one SetDirty serves one storage creation. A
  // test that wants a second section must raise the request again.
  bool TestAndClearDirty() override {
    const bool b = m_bRequested;
    m_bRequested = false;
    return b;
  }

 private:
  bool m_bRequested = false;
};

// One render object and one job serve the whole program, so a request or render pointer set in one
// test would be seen by the next without SetUp and TearDown.
RequestRender g_render;
CFakePrintJob g_job;
CApiPrintJob* const kJob = &g_job;

class ObjBitmap : public ::testing::Test {
 protected:
  void SetUp() override {
    g_job.pRender = &g_render;
    // Called for its side effect: it drops a request that an earlier test raised but that no
    // bitmap used up.
    g_render.TestAndClearDirty();
  }
  void TearDown() override { g_job.pRender = nullptr; }

  // Attaches the job before setting the format, as storage cannot be made without a job. The
  // ASSERT returns from this helper alone, so after a failure the calling test still runs on.
  static void Format(CObjBitmap& bmp, LONG w, LONG h, WORD bits, LONG id = 0) {
    bmp.AttachJob(kJob, id);
    ASSERT_TRUE(bmp.ResetFormat(w, h, bits, 1));
  }

};

TEST_F(ObjBitmap, StorageFormsAndSizes) {
  // The stride is the row's bits rounded up to whole 4-byte units: 33 pixels at 1 bit need 5 bytes
  // and take 8, 5 pixels at 24 bits need 15 and take 16. A negative height means top-down rows and
  // counts by its absolute value.
  struct Case {
    const char* name;
    LONG width, height;
    WORD bits;
    bool section;
    DWORD stride;
  };
  const std::vector<Case> cases = {
      {"plain 1 bpp", 33, 10, 1, false, 8},   {"plain 24 bpp", 5, -4, 24, false, 16},
      {"section 8 bpp", 3, 3, 8, true, 4},    {"section 4 bpp top-down", 9, -2, 4, true, 8},
      {"section 32 bpp", 2, 2, 32, true, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CObjBitmap bmp;
    Format(bmp, c.width, c.height, c.bits);
    EXPECT_EQ(bmp.GetStride(), c.stride);
    // Setting a format makes no storage. GetBits stays null until the GetBitmapHandle call below
    // creates it.
    EXPECT_EQ(bmp.GetBits(), nullptr);
    const DWORD image = c.stride * static_cast<DWORD>(c.height < 0 ? -c.height : c.height);
    if (c.section) {
      // The request has to be raised right before the handle is asked for, since making the
      // storage uses it up.
      g_render.SetDirty();
      HBITMAP h = bmp.GetBitmapHandle();
      ASSERT_NE(h, nullptr);
      EXPECT_FALSE(bmp.IsPlainMemory());
      DIBSECTION ds{};
      // GetObject fills a whole DIBSECTION just for a DIB section; for another bitmap it returns
      // the smaller BITMAP size, so the returned size proves the kind of handle.
      ASSERT_EQ(GetObjectW(h, sizeof(ds), &ds), static_cast<int>(sizeof(ds)));
      EXPECT_EQ(ds.dsBm.bmBits, bmp.GetBits());
      EXPECT_EQ(static_cast<DWORD>(ds.dsBm.bmWidthBytes), c.stride);
    } else {
      EXPECT_EQ(bmp.GetBitmapHandle(), nullptr);  // plain memory has no handle
      ASSERT_NE(bmp.GetBits(), nullptr);
      EXPECT_EQ(bmp.GetPlainMemorySize(), image);
      // The last byte may be row padding, as in the 33-pixel case, where 5 of 8 bytes hold pixels.
      // The white fill covers padding too.
      EXPECT_EQ(static_cast<const BYTE*>(bmp.GetBits())[image - 1], 0xFF);  // white
    }
    EXPECT_EQ(bmp.GetBitmapInfo()->biSizeImage, image);
    std::vector<BYTE> row(c.stride, 0x5A);
    // The last row ends exactly at the end of the image and is accepted. For the first case that
    // is 8 bytes at offset 72 of 80; offset 73 would end at 81 and is refused.
    EXPECT_TRUE(bmp.SetBits(row.data(), c.stride, image - c.stride));
    EXPECT_FALSE(bmp.SetBits(row.data(), c.stride, image - c.stride + 1)) << "one byte past the bits";
    // Offset plus length wraps to 0 in 32 bits here, so a bounds check that merely adds the two
    // would let this copy through.
    EXPECT_FALSE(bmp.SetBits(row.data(), 1, 0xFFFFFFFFu));
    EXPECT_FALSE(bmp.SetBits(nullptr, 1, 0));
  }
}

TEST_F(ObjBitmap, CreateDibWithoutSizeOrJob) {
  CObjBitmap bmp;
  EXPECT_EQ(bmp.CreateDIB(nullptr), nullptr);  // no job
  bmp.AttachJob(kJob, 0);
  // The failed section attempt still uses up the request, which is why the second CreateDIB takes
  // the plain path. That one returns the marker although a zero-sized image has no bits.
  g_render.SetDirty();
  EXPECT_EQ(bmp.CreateDIB(nullptr), nullptr);  // section asked for, zero size
  EXPECT_EQ(bmp.CreateDIB(nullptr), PlainMemoryMarker());
  EXPECT_EQ(bmp.GetBits(), nullptr);
  EXPECT_EQ(bmp.GetPlainMemorySize(), 0u);
  // A separate job is needed because SetUp gives the shared one a render object.
  CFakePrintJob noRender;
  CObjBitmap foreign;
  foreign.AttachJob(&noRender, 0);  // a job without a render object
  foreign.ResetFormat(1, 1, 1, 1);
  EXPECT_EQ(foreign.CreateDIB(nullptr), nullptr);
}

TEST_F(ObjBitmap, PageSurfaceFallsBackToBand) {
  // At 24 bits a row is 14883 bytes, padded to 14884, so 7016 rows take 104,426,144 bytes, which
  // the raised limit of 200,000,000 admits. With 256 rows the band takes 3,810,304 bytes. The
  // height column is what biHeight must read once storage has been made.
  struct Case {
    const char* name;
    const char* limit;
    LONG id;
    LONG height;
  };
  // 600 dpi A4 in colour: 4961 x 7016 at 24 bits is about 104 MB; grey is 35 MB.
  const std::vector<Case> cases = {
      {"colour page above the default limit", nullptr, kBitmapIdPageSurface, 256},
      {"grey page fits", nullptr, kBitmapIdPageSurface, 7016},
      {"colour page under a raised limit", "200000000", kBitmapIdPageSurface, 7016},
      {"other bitmaps get no band", nullptr, 5, 7016},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Holds the raised limit for one case and restores it when the iteration ends; with no limit
    // given it stays empty and the default applies.
    std::optional<zv::settings::ScopedSetting> limit;
    if (c.limit) limit.emplace(zv::gdi::kGlobalBlockLimitSetting, c.limit);
    CObjBitmap bmp;
    // The depth comes from the case name: a name containing "grey" means 8 bits, any other 24.
    // Renaming a case can therefore change what it tests.
    const WORD bits = std::strstr(c.name, "grey") ? 8 : 24;
    Format(bmp, 4961, 7016, bits, c.id);
    // True for the last case alone: it keeps its full height, yet is too large for the limit at 24
    // bits.
    const bool bNoMemory = c.id != kBitmapIdPageSurface && c.height == 7016 && bits == 24;
    // A bitmap that got no memory says so: no marker, no bits, no sizes.
    EXPECT_EQ(bmp.CreateDIB(nullptr), bNoMemory ? nullptr : PlainMemoryMarker());
    EXPECT_EQ(bmp.GetBitmapInfo()->biHeight, c.height);
    if (bNoMemory) {
      EXPECT_EQ(bmp.GetBits(), nullptr);
      EXPECT_EQ(bmp.GetPlainMemorySize(), 0u);
      EXPECT_EQ(bmp.GetBitmapInfo()->biSizeImage, 0u);
      const BYTE row[4] = {1, 2, 3, 4};
      EXPECT_FALSE(bmp.SetBits(row, sizeof row, 0));
    } else {
      ASSERT_NE(bmp.GetBits(), nullptr);
      EXPECT_EQ(bmp.GetPlainMemorySize(), bmp.GetStride() * static_cast<DWORD>(c.height));
    }
  }
}

// A page surface's plain memory is taken at once but filled with white when
// its bits are first asked for, or with the byte an erase gave it before;
// other bitmaps are filled at once.
TEST_F(ObjBitmap, PageSurfaceIsFilledOnFirstUse) {
  struct Case {
    const char* name;
    bool bSurface;
    int nDeferred;  // the byte given before first use, -1 none
    bool bSetBits;  // first use: a copy of 4 bytes at 4
    BYTE bExpect;
  };
  const std::vector<Case> cases = {
      {"surface read", true, -1, false, 0xFF},
      {"surface erased to index 7 before use", true, 0x77, false, 0x77},
      {"surface written first", true, -1, true, 0xFF},
      {"other bitmap", false, -1, false, 0xFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CObjBitmap bmp;
    // Every case gets the page surface id, the "other bitmap" too. The flag set on the next line
    // is what turns the late fill on, not the id.
    Format(bmp, 64, 16, 8, kBitmapIdPageSurface);
    if (c.bSurface) bmp.InfoBlock()->dwFlags |= kBitmapFlagPageSurface;
    ASSERT_EQ(bmp.CreateDIB(nullptr), PlainMemoryMarker());
    EXPECT_EQ(bmp.IsFillPending(), c.bSurface);
    // Leaves 0x77 as the pending byte on a surface. Cases that give no byte of their own put white
    // back on the next line, so nDeferred is read just for its sign.
    EXPECT_EQ(bmp.DeferFill(0x77), c.bSurface);
    if (c.nDeferred < 0) bmp.DeferFill(0xFF);
    const BYTE data[4] = {1, 2, 3, 4};
    if (c.bSetBits) {
      // The pending fill has to run before these bytes are copied; run afterwards it would wipe
      // them out, and left out it would leave the other 1020 bytes unset.
      ASSERT_TRUE(bmp.SetBits(data, sizeof data, 4));
    }
    const BYTE* p = static_cast<const BYTE*>(bmp.GetBits());
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(bmp.IsFillPending());
    const DWORD cb = bmp.GetPlainMemorySize();
    ASSERT_EQ(cb, 64u * 16u);
    // The four copied bytes differ from the fill byte, so the expected count drops from 1024 to
    // 1020.
    const std::ptrdiff_t nOther = c.bSetBits ? 4 : 0;
    EXPECT_EQ(std::count(p, p + cb, c.bExpect), static_cast<std::ptrdiff_t>(cb) - nOther);
    if (c.bSetBits) {
      EXPECT_EQ(std::memcmp(p + 4, data, 4), 0);
    }
    // Bits in use keep what they hold.
    EXPECT_FALSE(bmp.DeferFill(0x00));
    EXPECT_EQ(static_cast<const BYTE*>(bmp.GetBits())[0], c.bExpect);
    // New storage is pending again; a format reset drops it.
    ASSERT_EQ(bmp.CreateDIB(nullptr), PlainMemoryMarker());
    EXPECT_EQ(bmp.IsFillPending(), c.bSurface);
    bmp.ResetFormat(32, 0, 0, 0);
    EXPECT_FALSE(bmp.IsFillPending());
    EXPECT_EQ(bmp.GetBits(), nullptr);
  }
}

TEST_F(ObjBitmap, ResetFormatAndTrueColor) {
  CObjBitmap bmp;
  // Zeros stand for the smallest valid format: one pixel by one at 1 bit, whose single row is
  // padded to 4 bytes.
  ASSERT_TRUE(bmp.ResetFormat(0, 0, 0, 0));
  const BITMAPINFOHEADER* h = bmp.GetBitmapInfo();
  EXPECT_EQ(h->biWidth, 1);
  EXPECT_EQ(h->biHeight, 1);
  EXPECT_EQ(h->biBitCount, 1);
  EXPECT_EQ(h->biPlanes, 1);
  EXPECT_EQ(h->biSizeImage, 4u);
  // The colour table follows the 40-byte BITMAPINFOHEADER directly, the layout GDI expects of a
  // BITMAPINFO.
  EXPECT_EQ(reinterpret_cast<const BYTE*>(bmp.GetColorTable()), reinterpret_cast<const BYTE*>(h) + 40);
  bmp.SetColorUsage(DIB_PAL_COLORS);
  // Going to true colour also returns the colour usage to RGB, since 24-bit pixels index no
  // palette. The header pointer taken earlier shows the change, so the header is altered in place.
  ASSERT_TRUE(bmp.SetTrueColorFormat());
  EXPECT_EQ(h->biBitCount, 24);
  EXPECT_EQ(bmp.GetColorUsage(), static_cast<DWORD>(DIB_RGB_COLORS));
  EXPECT_EQ(bmp.GetReserved(), 0u);
}

TEST_F(ObjBitmap, JpegBitsStayWithinTheImage) {
  CObjBitmap bmp;
  bmp.AttachJob(kJob, 3);
  EXPECT_FALSE(bmp.SetJPEGBits("x", 1, 0));  // no image size yet
  // For compressed data biSizeImage is the bound, set by the caller. With 8 bytes, 4 at offset 4
  // just fit, while 4 at offset 5 would reach 9.
  bmp.GetBitmapInfo()->biSizeImage = 8;
  EXPECT_TRUE(bmp.SetJPEGBits("abcd", 4, 4));
  EXPECT_EQ(std::memcmp(static_cast<BYTE*>(bmp.GetBits()) + 4, "abcd", 4), 0);
  EXPECT_FALSE(bmp.SetJPEGBits("abcd", 4, 5));
  // Storage made later replaces the compressed bytes.
  bmp.ResetFormat(4, 1, 8, 1);
  bmp.GetBitmapInfo()->biSizeImage = 8;
  EXPECT_TRUE(bmp.SetJPEGBits("abcd", 4, 0));
  EXPECT_EQ(bmp.CreateDIB(nullptr), PlainMemoryMarker());
  // White instead of 'a' shows that the new storage took nothing over from the compressed bytes.
  EXPECT_EQ(static_cast<BYTE*>(bmp.GetBits())[0], 0xFF);
}

TEST_F(ObjBitmap, PalettesAndSelection) {
  CObjBitmap mono;
  Format(mono, 8, 8, 1);
  // RGBQUAD stores blue first and PALETTEENTRY red first, so 0x10, 0x20, 0x30 must come out as
  // blue 0x10 and red 0x30. A copy in byte order would swap them.
  mono.GetColorTable()[1] = RGBQUAD{0x10, 0x20, 0x30, 0};
  HPALETTE pal = mono.GetPalette();
  ASSERT_NE(pal, nullptr);
  PALETTEENTRY entries[4] = {};
  // Four entries are asked for, but a 1-bit format has two colours and its palette holds two.
  EXPECT_EQ(GetPaletteEntries(pal, 0, 4, entries), 2u);
  EXPECT_EQ(entries[1].peRed, 0x30);
  EXPECT_EQ(entries[1].peBlue, 0x10);

  CObjBitmap rgb;
  Format(rgb, 8, 8, 24);
  EXPECT_EQ(rgb.GetPalette(), nullptr);
  HDC hdc = CreateCompatibleDC(nullptr);
  ASSERT_NE(hdc, nullptr);
  HGDIOBJ original = GetCurrentObject(hdc, OBJ_BITMAP);
  EXPECT_FALSE(rgb.SelectPaletteInto(hdc));
  // Selecting into a device context needs a real bitmap handle, which plain memory lacks, so a
  // section is requested first.
  g_render.SetDirty();
  HBITMAP h = rgb.SelectInto(hdc);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetCurrentObject(hdc, OBJ_BITMAP), h);
  // A null context undoes the selection: the context gets its former bitmap back and the call
  // still returns this bitmap's handle. GDI cannot delete a bitmap that is still selected, so this
  // has to precede its destruction.
  EXPECT_EQ(rgb.SelectInto(nullptr), h);
  EXPECT_EQ(GetCurrentObject(hdc, OBJ_BITMAP), original);

  g_render.SetDirty();
  HBITMAP hm = mono.SelectInto(hdc);
  ASSERT_NE(hm, nullptr);
  // Selecting the bitmap brings its palette along, the same handle GetPalette gave earlier;
  // deselecting takes both out.
  EXPECT_EQ(GetCurrentObject(hdc, OBJ_PAL), pal);
  mono.SelectInto(nullptr);
  EXPECT_NE(GetCurrentObject(hdc, OBJ_PAL), pal);
  DeleteDC(hdc);
}

TEST_F(ObjBitmap, CopyFormatTakesHeaderAndColours) {
  CObjBitmap src;
  Format(src, 12, 4, 8);
  src.SetColorUsage(DIB_PAL_COLORS);
  src.GetColorTable()[7] = RGBQUAD{1, 2, 3, 0};
  CObjBitmap dst;
  Format(dst, 2, 2, 24, 9);
  // Gives the target storage in its old format, so that the null bits below show that CopyFormat
  // dropped it. A 2 by 2 block at 24 bits could not hold the 12 by 4 image.
  dst.CreateDIB(nullptr);
  ASSERT_NE(dst.GetBits(), nullptr);
  EXPECT_EQ(dst.CopyFormat(&src), &dst);
  EXPECT_EQ(dst.GetBits(), nullptr);
  EXPECT_EQ(dst.GetBitmapInfo()->biWidth, 12);
  EXPECT_EQ(dst.GetColorTable()[7].rgbGreen, 2);
  EXPECT_EQ(dst.GetColorUsage(), static_cast<DWORD>(DIB_PAL_COLORS));
  EXPECT_EQ(dst.GetJob(), kJob);
  EXPECT_FALSE(dst.IsPageSurface());
}

}  // namespace

namespace {

// A page surface erases only the blocks of 16 rows that a writer marked
// (drawing rows: 0 the top row) and keeps the rest as they are; anything
// that may have written elsewhere marks the whole surface. Rows planted
// with 0x12 show which ones an erase filled.
TEST_F(ObjBitmap, PageSurfaceErasesOnlyMarkedRows) {
  constexpr LONG kWidth = 40, kRows = 70;  // blocks of rows 0-15, ..., 64-69
  struct Case {
    const char* name;
    LONG lHeight;  // negative: top-down
    std::function<void(CObjBitmap&)> write;
    std::vector<int> erasedBlocks;  // -1: every row
    bool bSkip = true;
  };
  const std::vector<Case> cases = {
      {"nothing written", kRows, [](CObjBitmap&) {}, {}},
      {"rows 17 to 20", kRows, [](CObjBitmap& b) { b.MarkRows(17, 21); }, {1}},
      {"rows 15 and 16 of two blocks, top-down", -kRows, [](CObjBitmap& b) { b.MarkRows(15, 17); }, {0, 1}},
      {"the last rows, beyond the bottom", kRows, [](CObjBitmap& b) { b.MarkRows(66, 500); }, {4}},
      {"rows above the top", kRows, [](CObjBitmap& b) { b.MarkRows(-40, 2); }, {0}},
      {"bits asked for", kRows, [](CObjBitmap& b) { b.GetBits(); }, {-1}},
      {"bytes copied in", kRows, [](CObjBitmap& b) {
         const BYTE x = 0;
         b.SetBits(&x, 1, 0);
       }, {-1}},
      {"all marked", kRows, [](CObjBitmap& b) { b.MarkAllRows(); }, {-1}},
      {"skip switched off", kRows, [](CObjBitmap&) {}, {-1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zv::settings::ScopedSetting setting("PageRowSkip", c.bSkip ? "1" : "0");
    CObjBitmap bmp;
    Format(bmp, kWidth, c.lHeight, 8, kBitmapIdPageSurface);
    bmp.InfoBlock()->dwFlags |= kBitmapFlagPageSurface;
    ASSERT_EQ(bmp.CreateDIB(nullptr), PlainMemoryMarker());
    // The first erase turns the fresh surface into one with no marks; with the skip switched off
    // it is refused and all rows go on counting as marked.
    EXPECT_EQ(bmp.EraseMarkedRows(0xFF), c.bSkip);
    EXPECT_EQ(bmp.AnyRowMarked(0, kRows), !c.bSkip);
    // GetUnmarkedBits gives the pointer without marking rows. GetBits would mark the whole
    // surface, as the "bits asked for" case shows, and spoil the count of blocks.
    auto* p = static_cast<BYTE*>(bmp.GetUnmarkedBits());
    ASSERT_NE(p, nullptr);
    const size_t stride = bmp.GetStride();
    std::memset(p, 0x12, stride * kRows);
    c.write(bmp);
    if (!c.bSkip) {
      EXPECT_FALSE(bmp.EraseMarkedRows(0xFF));
      continue;
    }
    // Spreads the block numbers over rows: block 1 covers rows 16 to 31, though its case marks 17
    // to 20. The last block is short, rows 64 to 69.
    std::vector<bool> marked(kRows, false);
    for (int k : c.erasedBlocks)
      for (LONG y = 0; y < kRows; ++y) marked[y] = marked[y] || k < 0 || y / 16 == k;
    for (LONG y = 0; y < kRows; ++y) EXPECT_EQ(bmp.AnyRowMarked(y, y + 1), marked[y]) << "row " << y;
    ASSERT_TRUE(bmp.EraseMarkedRows(0xFF));
    for (LONG y = 0; y < kRows; ++y) {
      // A positive height stores the bottom row first, so drawing row 17 lies at stored row 52 of
      // 0 to 69. Top-down storage keeps the drawing order.
      const LONG stored = c.lHeight < 0 ? y : kRows - 1 - y;
      EXPECT_EQ(p[static_cast<size_t>(stored) * stride + 3], marked[y] ? 0xFF : 0x12) << "row " << y;
    }
    EXPECT_FALSE(bmp.AnyRowMarked(0, kRows));
  }
}

// The marked rows erased in parts through a runner (the erase workers'
// Run) are the rows the one-pass erase fills, whatever order the parts run
// in, and a runner that fails leaves the surface erased all the same.
TEST_F(ObjBitmap, PageSurfaceErasesItsMarkedRowsInParts) {
  constexpr LONG kWidth = 4096, kRows = 900;  // 3.6 MB: several parts of a megabyte
  struct Case {
    const char* name;
    LONG lHeight;  // negative: top-down
    std::vector<std::pair<LONG, LONG>> rows;  // marked [first, end)
    bool bRunnerFails = false;
  };
  const Case cases[] = {
      {"one run over most of the page", kRows, {{40, 860}}},
      {"runs apart, top-down", -kRows, {{0, 3}, {300, 301}, {500, 890}}},
      {"every row", kRows, {{0, kRows}}},
      {"the runner fails", -kRows, {{16, 700}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CObjBitmap bmp;
    Format(bmp, kWidth, c.lHeight, 8, kBitmapIdPageSurface);
    bmp.InfoBlock()->dwFlags |= kBitmapFlagPageSurface;
    ASSERT_EQ(bmp.CreateDIB(nullptr), PlainMemoryMarker());
    ASSERT_TRUE(bmp.EraseMarkedRows(0xFF));
    auto* p = static_cast<BYTE*>(bmp.GetUnmarkedBits());
    ASSERT_NE(p, nullptr);
    const size_t stride = bmp.GetStride();
    std::memset(p, 0x12, stride * kRows);
    std::vector<bool> marked(kRows, false);
    for (const auto& [first, end] : c.rows) {
      bmp.MarkRows(first, end);
      // Widens each run to whole blocks and cuts it at the last row: 40 to 860 becomes 32 to 864,
      // and an end of 900 rounds to 912 and is cut back to 900.
      for (LONG y = first / 16 * 16; y < std::min<LONG>(kRows, (end + 15) / 16 * 16); ++y) marked[y] = true;
    }
    size_t nParts = 0;
    const CObjBitmap::PartRunner run = [&](size_t n, const std::function<bool(size_t)>& part) {
      nParts = n;
      // Runs one part and then reports failure, leaving the rest undone. The erase must fill those
      // rows itself and still return true.
      if (c.bRunnerFails) return part(0) && false;
      // Runs the parts from last to first, so a part that relied on an earlier one would show up.
      for (size_t i = n; i > 0; --i)
        if (!part(i - 1)) return false;
      return true;
    };
    ASSERT_TRUE(bmp.EraseMarkedRows(0xFF, run));
    // Proves that the runner was called at all and that the work was split. The smallest case
    // still erases 432 rows of 4096 bytes, about 1.7 MB.
    EXPECT_GT(nParts, 1u);
    for (LONG y = 0; y < kRows; ++y) {
      const LONG stored = c.lHeight < 0 ? y : kRows - 1 - y;
      const BYTE* pRow = p + static_cast<size_t>(stored) * stride;
      const BYTE want = marked[y] ? 0xFF : 0x12;
      EXPECT_TRUE(std::all_of(pRow, pRow + stride, [want](BYTE b) { return b == want; })) << "row " << y;
    }
    EXPECT_FALSE(bmp.AnyRowMarked(0, kRows));
  }
}

// Marks stand for plain memory only: a DIB section, a changed format or
// another bitmap than the page surface counts as written everywhere, and an
// erase of a surface not in use only changes the pending fill.
TEST_F(ObjBitmap, RowMarksHoldOnlyForThePageSurfacesOwnMemory) {
  {
    SCOPED_TRACE("other bitmap");
    CObjBitmap bmp;
    Format(bmp, 16, 32, 8);
    ASSERT_EQ(bmp.CreateDIB(nullptr), PlainMemoryMarker());
    EXPECT_TRUE(bmp.AnyRowMarked(0, 1));
    EXPECT_FALSE(bmp.EraseMarkedRows(0xFF));
  }
  {
    SCOPED_TRACE("format changed under the marks");
    CObjBitmap bmp;
    Format(bmp, 16, 32, 8, kBitmapIdPageSurface);
    bmp.InfoBlock()->dwFlags |= kBitmapFlagPageSurface;
    ASSERT_EQ(bmp.CreateDIB(nullptr), PlainMemoryMarker());
    EXPECT_FALSE(bmp.AnyRowMarked(0, 32));
    // Writes the header directly, past ResetFormat, so the marks still describe 32 rows. On such a
    // mismatch the surface must count as wholly written and refuse the partial erase.
    bmp.GetBitmapInfo()->biHeight = 16;
    EXPECT_TRUE(bmp.AnyRowMarked(0, 1));
    EXPECT_FALSE(bmp.EraseMarkedRows(0xFF));
    bmp.GetBitmapInfo()->biHeight = 32;
  }
  {
    SCOPED_TRACE("pending fill");
    CObjBitmap bmp;
    Format(bmp, 16, 32, 8, kBitmapIdPageSurface);
    bmp.InfoBlock()->dwFlags |= kBitmapFlagPageSurface;
    ASSERT_EQ(bmp.CreateDIB(nullptr), PlainMemoryMarker());
    ASSERT_TRUE(bmp.IsFillPending());
    ASSERT_TRUE(bmp.EraseMarkedRows(0x77));
    EXPECT_TRUE(bmp.IsFillPending());
    // Asking for the bits carries out the pending fill, with the byte from the erase in place of
    // white: all 512 bytes read 0x77.
    const BYTE* p = static_cast<const BYTE*>(bmp.GetUnmarkedBits());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::count(p, p + 16 * 32, 0x77), 16 * 32);
  }
  {
    SCOPED_TRACE("DIB section");
    CObjBitmap bmp;
    Format(bmp, 16, 32, 8, kBitmapIdPageSurface);
    bmp.InfoBlock()->dwFlags |= kBitmapFlagPageSurface;
    g_render.SetDirty();
    ASSERT_NE(bmp.CreateDIB(nullptr), nullptr);
    ASSERT_FALSE(bmp.IsPlainMemory());
    EXPECT_TRUE(bmp.AnyRowMarked(0, 1));
    EXPECT_FALSE(bmp.EraseMarkedRows(0xFF));
  }
}

}  // namespace

// A bitmap reused for another image reads as one just made: no id, job,
// header fields, colours or storage of the image before; storage it makes
// again is white however the kept memory was drawn.
TEST_F(ObjBitmap, ReusedBitmapReadsAsNew) {
  struct Case {
    const char* name;
    LONG width, height;  // of the second image (8 bits)
    bool bKeepsMemory;   // the first image's block serves it
  };
  const std::vector<Case> cases = {
      {"smaller image", 5, 3, true},
      {"same size", 16, 8, true},
      {"larger image", 40, 40, false},
  };
  // Gets no format or job and serves as the model of a new bitmap for the comparisons below.
  CObjBitmap made;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CObjBitmap bmp;
    Format(bmp, 16, 8, 8, 12);
    bmp.GetBitmapInfo()->biClrUsed = 2;
    bmp.GetColorTable()[1] = RGBQUAD{1, 2, 3, 0};
    bmp.SetColorUsage(DIB_PAL_COLORS);
    // Zeros make old contents visible: any byte of a kept block that is not whitened again would
    // break the count further down.
    const std::vector<BYTE> black(16 * 8, 0x00);
    ASSERT_TRUE(bmp.SetBits(black.data(), static_cast<DWORD>(black.size()), 0));
    void* pFirst = bmp.GetBits();

    ASSERT_TRUE(bmp.Reuse());
    EXPECT_EQ(bmp.GetId(), 0);
    EXPECT_EQ(bmp.GetJob(), nullptr);
    EXPECT_EQ(bmp.GetBits(), nullptr);
    EXPECT_FALSE(bmp.IsPlainMemory());
    EXPECT_EQ(bmp.GetPlainMemorySize(), 0u);
    EXPECT_EQ(bmp.GetColorUsage(), made.GetColorUsage());
    // Compares the whole block, so flags and colours left from the first image would show as well
    // as header fields.
    EXPECT_EQ(std::memcmp(bmp.InfoBlock(), made.InfoBlock(), sizeof(BitmapInfoBlock)), 0);
    EXPECT_EQ(bmp.CreateDIB(nullptr), nullptr) << "no job attached any more";

    Format(bmp, c.width, c.height, 8, 13);
    const BYTE row[2] = {7, 9};
    ASSERT_TRUE(bmp.SetBits(row, sizeof row, 0));
    const BYTE* p = static_cast<const BYTE*>(bmp.GetBits());
    ASSERT_NE(p, nullptr);
    // The first image's block has 128 bytes. The smaller image needs 3 rows of 8, or 24, and the
    // equal one 128, so both fit; the larger needs 1600 and gets a new block.
    EXPECT_EQ(p == pFirst, c.bKeepsMemory);
    const DWORD cb = bmp.GetPlainMemorySize();
    ASSERT_EQ(cb, bmp.GetStride() * static_cast<DWORD>(c.height));
    EXPECT_EQ(p[0], 7);
    EXPECT_EQ(p[1], 9);
    EXPECT_EQ(std::count(p + 2, p + cb, BYTE{0xFF}), static_cast<std::ptrdiff_t>(cb) - 2);
    EXPECT_EQ(bmp.GetBitmapInfo()->biSizeImage, cb);
    // Bytes past the image are not its own.
    EXPECT_FALSE(bmp.SetBits(row, sizeof row, cb - 1));
  }
}

// Only a bitmap of plain memory is reused; any other keeps what it holds.
// Large plain memory is freed, not kept.
TEST_F(ObjBitmap, ReuseRefusesWhatItCannotDropAndKeepsOnlySmallMemory) {
  struct Case {
    const char* name;
    // Brings a bitmap into the state under test. An ASSERT inside leaves just this function, and
    // the loop then goes on with the bitmap as it is.
    std::function<void(CObjBitmap&)> make;
    bool bReused;
  };
  const std::vector<Case> cases = {
      {"page surface",
       [](CObjBitmap& b) {
         Format(b, 8, 8, 8, kBitmapIdPageSurface);
         b.InfoBlock()->dwFlags |= kBitmapFlagPageSurface;
       },
       false},
      {"device bitmap",
       [](CObjBitmap& b) {
         Format(b, 8, 8, 8, 4);
         g_render.SetDirty();
         const HANDLE h = b.CreateDIB(nullptr);
         ASSERT_NE(h, nullptr);
         ASSERT_NE(h, PlainMemoryMarker());
       },
       false},
      {"palette", [](CObjBitmap& b) {
         Format(b, 8, 8, 8, 4);
         ASSERT_NE(b.GetPalette(), nullptr);
       },
       false},
      {"compressed bytes",
       [](CObjBitmap& b) {
         b.AttachJob(kJob, 4);
         b.GetBitmapInfo()->biSizeImage = 8;
         ASSERT_TRUE(b.SetJPEGBits("abcd", 4, 0));
       },
       false},
      {"header only", [](CObjBitmap& b) { Format(b, 8, 8, 8, 4); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CObjBitmap bmp;
    c.make(bmp);
    const LONG lId = bmp.GetId();
    const LONG lWidth = bmp.GetBitmapInfo()->biWidth;
    EXPECT_EQ(bmp.Reuse(), c.bReused);
    EXPECT_EQ(bmp.GetId(), c.bReused ? 0 : lId);
    // A reused header reads width 0, as in a bitmap just made, unlike ResetFormat, which turns 0
    // into 1. A refused bitmap keeps its old width.
    EXPECT_EQ(bmp.GetBitmapInfo()->biWidth, c.bReused ? 0 : lWidth);
  }
  struct Size {
    LONG width, height;
    bool bKept;
  };
  // These sizes sit on either side of the limit: 65,536 bytes are kept, while one more row makes
  // 65,792, which are freed.
  for (const Size s : {Size{256, 256, true}, Size{256, 257, false}}) {
    SCOPED_TRACE(s.height);
    CObjBitmap bmp;
    Format(bmp, s.width, s.height, 8, 4);
    ASSERT_EQ(bmp.CreateDIB(nullptr), PlainMemoryMarker());
    void* p = bmp.GetBits();
    const SIZE_T cb = static_cast<SIZE_T>(s.width) * static_cast<SIZE_T>(s.height);
    // Width times height equals the block size because 256 pixels at 8 bits need no padding. The
    // bits pointer itself serves as the handle, as it does for fixed global memory.
    ASSERT_EQ(GlobalSize(p), cb);
    ASSERT_TRUE(bmp.Reuse());
    // A kept block is still a block of its size; a freed one is none.
    EXPECT_EQ(GlobalSize(p), s.bKept ? cb : 0u);
  }
}
