// Object-setup records: bitmaps (header, bits, palette), regions and
// brushes become the job's drawing objects; records whose counts, offsets
// or sizes do not fit their length are consumed and make nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "replay_test_support.h"

namespace {

using namespace replaytest;

Bytes Colors(std::initializer_list<BYTE> rgbx) { return Bytes(rgbx); }

Bytes Repeat(size_t n, BYTE v) { return Bytes(n, v); }

struct ObjectCase {
  const char* name;
  std::function<Bytes()> records;
  std::function<void(ReplayTest&)> check;
  std::vector<BYTE> dropped;  // record types refused, in order
};

class ObjectCases : public ReplayTest, public ::testing::WithParamInterface<ObjectCase> {};

TEST_P(ObjectCases, SetUpTheJobsObjects) {
  const ObjectCase& c = GetParam();
  EXPECT_TRUE(Feed(c.records()));
  c.check(*this);
  EXPECT_EQ(dropped, c.dropped);
  EXPECT_EQ(job->PendingType(), 0u);
}

const BITMAPINFOHEADER* Header(ReplayTest& t, LONG id) {
  CObjBitmap* b = t.job->FindBitmap(id);
  return b ? b->GetBitmapInfo() : nullptr;
}

const ObjectCase kObjectCases[] = {
    {"RunLengthAndJpegFormats",
     [] { return Stream({BitmapHeader(3, 16, 8, kBitmapFormat4Rle), BitmapHeader(4, 16, 8, kBitmapFormatJpeg)}); },
     [](ReplayTest& t) {
       ASSERT_NE(Header(t, 3), nullptr);
       EXPECT_EQ(Header(t, 3)->biBitCount, 4);
       EXPECT_EQ(Header(t, 3)->biCompression, static_cast<DWORD>(BI_RLE4));
       ASSERT_NE(Header(t, 4), nullptr);
       EXPECT_EQ(Header(t, 4)->biBitCount, 0);
       EXPECT_EQ(Header(t, 4)->biCompression, static_cast<DWORD>(BI_JPEG));
     },
     {}},
    {"ColourTableIsStoredBlueFirst",  // red 10, green 20, blue 30 in the record
     [] {
       Bytes table = Repeat(64, 0);
       table[0] = 10;
       table[1] = 20;
       table[2] = 30;
       table[3] = 99;
       return BitmapHeader(5, 8, 8, kBitmapFormat4Bpp, 0, table);
     },
     [](ReplayTest& t) {
       ASSERT_NE(Header(t, 5), nullptr);
       EXPECT_EQ(Header(t, 5)->biClrUsed, 16u);
       const RGBQUAD q = t.job->FindBitmap(5)->GetColorTable()[0];
       EXPECT_EQ((std::vector<int>{q.rgbBlue, q.rgbGreen, q.rgbRed, q.rgbReserved}), (std::vector<int>{30, 20, 10, 0}));
     },
     {}},
    {"SharedColourTableOfAnotherBitmap",
     [] {
       Bytes table(1024);
       for (size_t i = 0; i < 256; ++i) table[i * 4] = static_cast<BYTE>(i);
       return Stream({BitmapHeader(6, 8, 8, kBitmapFormat8Bpp, 0, table), BitmapHeader(7, 8, 8, kBitmapFormat24Bpp, 6)});
     },
     [](ReplayTest& t) {
       ASSERT_NE(Header(t, 7), nullptr);
       EXPECT_EQ(Header(t, 7)->biClrUsed, 256u);
       EXPECT_EQ(t.job->FindBitmap(7)->GetColorTable()[255].rgbRed, 255);
     },
     {}},
    {"TableAbove256EntriesIsRefused",
     [] { return BitmapHeader(8, 8, 8, kBitmapFormat8Bpp, 0, Repeat(1028, 1)); },
     [](ReplayTest& t) { EXPECT_EQ(t.job->FindBitmap(8), nullptr); }, {kJtHdBitmapHeader}},
    {"TableOffsetPastTheRecordIsRefused",
     [] {
       Bytes r = BitmapHeader(9, 8, 8, kBitmapFormat8Bpp, 0, Repeat(8, 1));
       const DWORD at = 30000;
       std::memcpy(r.data() + offsetof(JtHdBitmapHeader, dwTable), &at, 4);
       return r;
     },
     [](ReplayTest& t) { EXPECT_EQ(t.job->FindBitmap(9), nullptr); }, {kJtHdBitmapHeader}},
    {"BitsLandInTheBitmap",
     [] {
       Bytes bits(4 * 4 * 3 + 4 * 0);  // 4 x 4 at 24 bpp: rows of 12 bytes
       for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<BYTE>(i);
       return Stream({BitmapHeader(10, 4, 4, kBitmapFormat24Bpp), BitmapBits(10, bits)});
     },
     [](ReplayTest& t) {
       CObjBitmap* b = t.job->FindBitmap(10);
       ASSERT_NE(b, nullptr);
       ASSERT_NE(b->GetBits(), nullptr);
       EXPECT_EQ(static_cast<const BYTE*>(b->GetBits())[47], 47);
     },
     {}},
    {"BitsWhoseCountDisagreesWithTheLengthAreSkipped",
     [] {
       Bytes r = BitmapBits(11, Repeat(40, 1));
       const DWORD cb = 1000;
       std::memcpy(r.data() + offsetof(JtHdBitmapBits, cbBits), &cb, 4);
       return Stream({BitmapHeader(11, 4, 4, kBitmapFormat24Bpp), r, RegionRects(12, Rl(0, 0, 4, 4), {})});
     },
     [](ReplayTest& t) { EXPECT_NE(t.job->DrawingObjects().FindRegionObject(12, nullptr), nullptr); },
     {kJtHdBitmapBits}},
    {"RegionOfRectanglesAndPath",
     [] {
       JtHdRegion h{};
       h.dwRegionId = 21;
       h.rclBounds = Rl(0, 0, 10, 10);
       const Bytes path = PathData({{0, 0}, {10, 0}, {10, 10}});
       h.cbData = static_cast<DWORD>(path.size());
       h.cCurves = 1;
       h.dwOptions = kPathOptionsBase;
       h.dwForm = kRegionFormPath;
       return Stream({RegionRects(20, Rl(0, 0, 30, 30), {Rl(0, 0, 10, 30), Rl(20, 0, 30, 30), Rl(10, 10, 20, 20)}),
                      Make(h, kJtHdRegion, path)});
     },
     [](ReplayTest& t) {
       CObjRegion* r = t.job->DrawingObjects().FindRegionObject(20, nullptr);
       ASSERT_NE(r, nullptr);
       EXPECT_EQ(r->GetRectCount(), 3u);
       CObjRegion* p = t.job->DrawingObjects().FindRegionObject(21, nullptr);
       ASSERT_NE(p, nullptr);
       EXPECT_TRUE(p->IsPath());
     },
     {}},
    {"RegionDataPastTheRecordIsRefused",
     [] {
       Bytes r = RegionRects(22, Rl(0, 0, 4, 4), {Rl(0, 0, 1, 1)});
       const DWORD cb = 1600;
       std::memcpy(r.data() + offsetof(JtHdRegion, cbData), &cb, 4);
       return r;
     },
     [](ReplayTest& t) { EXPECT_EQ(t.job->DrawingObjects().FindRegionObject(22, nullptr), nullptr); },
     {kJtHdRegion}},
    {"HatchAndPatternBrushes",
     [] {
       Bytes bits(32);  // 8 rows of 4 bytes at 1 bpp
       bits[0] = 0x81;
       return Stream({HatchBrush(0x1000001, BITMAP_MAIN, 3, 0x0000FF, 0xFFFFFF),
                      PatternBrush(0x1000002, BITMAP_MAIN, 1, 8, 8, Colors({1, 2, 3, 0, 4, 5, 6, 0}), bits)});
     },
     [](ReplayTest& t) {
       CObjBrush* hatch = t.job->FindBrush(0x1000001, t.job->GetTargetSurface());
       ASSERT_NE(hatch, nullptr);
       EXPECT_EQ(hatch->GetLogBrush()->lbStyle, static_cast<UINT>(BS_HATCHED));
       EXPECT_EQ(hatch->GetLogBrush()->lbHatch, 3u);
       EXPECT_EQ(hatch->GetBackColor(), 0xFFFFFFu);
       CObjBrush* pat = t.job->FindBrush(0x1000002, t.job->GetTargetSurface());
       ASSERT_NE(pat, nullptr);
       ASSERT_NE(pat->GetPatternDIB(), nullptr);
       EXPECT_EQ(pat->GetPatternDIB()->biWidth, 8);
       EXPECT_EQ(static_cast<const BYTE*>(pat->GetPatternColorTable())[4], 4);
       EXPECT_EQ(static_cast<const BYTE*>(pat->GetPatternBits())[0], 0x81);
     },
     {}},
    {"PatternSizesThatDoNotFitAreRefused",
     [] {
       Bytes tooManyBits = PatternBrush(0x1000003, BITMAP_MAIN, 1, 8, 8, {}, Repeat(32, 0));
       const DWORD cb = 0xFFFFFFF0;
       std::memcpy(tooManyBits.data() + offsetof(JtHdPatternBrush, cbBits), &cb, 4);
       return Stream({tooManyBits, PatternBrush(0x1000004, BITMAP_MAIN, 64, 8, 8, {}, Repeat(32, 0)),
                      PatternBrush(0x1000005, BITMAP_MAIN, 8, 8, 8, Repeat(1028, 0), Repeat(64, 0)),
                      HatchBrush(0x1000007, BITMAP_MAIN, 9, 0, 0)});
     },
     [](ReplayTest& t) {
       for (DWORD id : {0x1000003u, 0x1000004u, 0x1000005u, 0x1000007u})
         EXPECT_EQ(t.job->FindBrush(id, t.job->GetTargetSurface()), nullptr);
     },
     {kJtHdBrush, kJtHdBrush, kJtHdBrush, kJtHdBrush}},
    {"PatternLargerThanItsBitsTakesWhatTheRecordHolds",
     [] { return PatternBrush(0x1000006, BITMAP_MAIN, 8, 16, 16, {}, Repeat(10, 0x33)); },
     [](ReplayTest& t) {
       CObjBrush* pat = t.job->FindBrush(0x1000006, t.job->GetTargetSurface());
       ASSERT_NE(pat, nullptr);
       const BYTE* bits = static_cast<const BYTE*>(pat->GetPatternBits());
       EXPECT_EQ(bits[9], 0x33);
       EXPECT_EQ(bits[10], 0);
     },
     {}},
    {"PaletteRecord",
     [] {
       JtHdPalette h{};
       h.dwBitmapId = 30;
       h.cEntries = 2;
       JtHdPalette big = h;
       big.cEntries = 300;
       return Stream({BitmapHeader(30, 4, 4, kBitmapFormat8Bpp), Make(h, kJtHdPalette, Colors({1, 2, 3, 0, 7, 8, 9, 0})),
                      Make(big, kJtHdPalette, Repeat(1200, 0))});
     },
     [](ReplayTest& t) {
       ASSERT_NE(Header(t, 30), nullptr);
       EXPECT_EQ(Header(t, 30)->biClrUsed, 2u);
       EXPECT_EQ(t.job->FindBitmap(30)->GetColorTable()[1].rgbBlue, 9);
       EXPECT_EQ(t.job->FindBitmap(30)->GetColorTable()[1].rgbRed, 7);
     },
     {kJtHdPalette}},
    {"FontGlyphAndTrueTypeRecordsThatRunPastThemselves",
     [] {
       JtHdFont font{};
       font.dpFaceName = 200;
       JtHdGlyph glyph{};
       glyph.cbBits = 100;
       JtHdTrueTypeFont ttf{};
       ttf.dpFaceName = sizeof ttf;
       ttf.dpFirstTable = sizeof ttf + 4;
       Bytes ttfTail = {'a', 0, 0, 0};
       Append(ttfTail, JtHdTrueTypeTable{0x676C7966, 500});
       return Stream({Make(font, kJtHdFont, Repeat(8, 0)), Make(glyph, kJtHdGlyph, Repeat(4, 0)),
                      Make(ttf, kJtHdTrueTypeFont, ttfTail), Make(JtHdRecord{}, kJtHdTrueTypeChar)});
     },
     [](ReplayTest&) {}, {kJtHdFont, kJtHdGlyph, kJtHdTrueTypeFont, kJtHdTrueTypeChar}},
};

INSTANTIATE_TEST_SUITE_P(Records, ObjectCases, ::testing::ValuesIn(kObjectCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReplayTest, BitmapHeaderForThePageSurfaceStopsTheWalk) {
  EXPECT_FALSE(Feed(BitmapHeader(BITMAP_MAIN, 8, 8, kBitmapFormat24Bpp)));
}

// 300,000 bytes of bits for a 1000 x 100 24-bpp bitmap arrive over blocks;
// 310,000 declared: 300,000 stored, all consumed, the next record read.
TEST_F(ReplayTest, LargeBitsStreamOverBlocksAndExtraBytesAreDropped) {
  for (DWORD declared : {300000u, 310000u}) {
    SCOPED_TRACE(declared);
    Bytes bits(declared);
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<BYTE>(i % 251);
    const Bytes stream = Stream({BitmapHeader(60, 1000, 100, kBitmapFormat24Bpp), BitmapBits(60, bits),
                                 RegionRects(61, Rl(0, 0, 1, 1), {})});
    for (size_t at = 0; at < stream.size(); at += kJtHdBlockSize) {
      const size_t n = std::min<size_t>(kJtHdBlockSize, stream.size() - at);
      ASSERT_TRUE(Feed(Bytes(stream.begin() + static_cast<std::ptrdiff_t>(at),
                             stream.begin() + static_cast<std::ptrdiff_t>(at + n))));
    }
    CObjBitmap* b = job->FindBitmap(60);
    ASSERT_NE(b, nullptr);
    const BYTE* stored = static_cast<const BYTE*>(b->GetBits());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored[299999], static_cast<BYTE>(299999 % 251));
    EXPECT_EQ(stored[150000], static_cast<BYTE>(150000 % 251));
    EXPECT_NE(job->DrawingObjects().FindRegionObject(61, nullptr), nullptr);
    EXPECT_EQ(job->PendingType(), 0u);
    job->DrawingObjects().RemoveDrawObject(b);
  }
}

TEST_F(ReplayTest, The129thRegionReusesTheLeastRecentlyUsedOne) {
  Bytes stream;
  for (DWORD id = 1; id <= 129; ++id) Append(stream, Stream({RegionRects(1000 + id, Rl(0, 0, 1, 1), {})}));
  ASSERT_TRUE(Feed(stream));
  EXPECT_EQ(job->DrawingObjects().FindRegionObject(1001, nullptr), nullptr);
  EXPECT_NE(job->DrawingObjects().FindRegionObject(1002, nullptr), nullptr);
  EXPECT_NE(job->DrawingObjects().FindRegionObject(1129, nullptr), nullptr);
}

}  // namespace
