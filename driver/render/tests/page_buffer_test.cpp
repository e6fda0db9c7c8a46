// The page buffer of banded pages: drawing events kept for the page and
// replayed band by band, moved so that the band's top line is line 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/draw_events.h"
#include "render/page_buffer.h"
#include "replay_test_support.h"

namespace {

using namespace replaytest;
using Lines = std::vector<std::string>;

// Buffering on, as a band renderer turns it on: the page surface stands
// for the page.
class PageBufferTest : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(job->GetPageSurface(), nullptr);
    job->StartPageBuffer();
    job->SetOverrideSurface(job->GetPageSurface());
    ASSERT_NE(job->GetPageBuffer(), nullptr);
  }

 public:
  // Draw's phase-1 events of one band replay.
  Lines Band(LONG top, LONG bottom, LONG shift, DWORD mask = kPageRecordAllKinds) {
    log.clear();
    job->ReplayPageBuffer(top, bottom, shift, mask);
    Lines out;
    for (const std::string& c : Calls("Draw."))
      if (c.compare(c.find('('), 3, "(1,") == 0) out.push_back(c.substr(5));
    return out;
  }
};

TEST_F(PageBufferTest, BufferedCallsAreNotDispatchedUntilABandAsksForThem) {
  ASSERT_TRUE(Feed(LineTo(Rl(0, 150, 10, 160), {0, 150}, {10, 160}, 0xFF)));
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(Band(0, 511, 0), (Lines{"LineTo(1,pts=(0,150)(10,160) bounds=(0,150,10,160) brush=#0000FF clip=- mix=3341)"}));
}

TEST_F(PageBufferTest, TheSameRecordInBandsOfAnyOrderArrivesAtPageCoordinatesLessTheShift) {
  ASSERT_TRUE(Feed(Stream({RegionRects(9, Rl(0, 0, 300, 300), {Rl(0, 0, 300, 300), Rl(0, 0, 1, 1)}),
                           LineTo(Rl(0, 150, 10, 250), {0, 150}, {10, 250}, 0xFF, 9)})));
  for (LONG shift : {200, 0, 100, 200, 0}) {
    SCOPED_TRACE(shift);
    const std::string y1 = std::to_string(150 - shift), y2 = std::to_string(250 - shift);
    const std::string c = std::to_string(0 - shift), d = std::to_string(300 - shift);
    EXPECT_EQ(Band(shift, shift + 511, shift),
              (Lines{"LineTo(1,pts=(0," + y1 + ")(10," + y2 + ") bounds=(0," + y1 + ",10," + y2 +
                     ") brush=#0000FF clip=(0," + c + ",300," + d + ") mix=3341)"}));
  }
  // The record carries the shift of the band replayed last.
  const PageRecordHeader* last = job->GetPageBuffer()->LastRecord();
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->lShift, 0);
}

struct BufferCase {
  const char* name;
  std::function<void(PageBufferTest&)> act;
};

class PageBufferCases : public PageBufferTest, public ::testing::WithParamInterface<BufferCase> {};

TEST_P(PageBufferCases, Hold) { GetParam().act(*this); }

const BufferCase kBufferCases[] = {
    {"NeverFilledReplaysNothingAlsoAfterAReset",
     [](PageBufferTest& t) {
       EXPECT_TRUE(t.Band(0, 100000, 0).empty());
       t.job->ResetPageBuffer();
       EXPECT_TRUE(t.Band(0, 100000, 0).empty());
     }},
    {"ABlankPageAfterAFullOneReplaysNothing",
     [](PageBufferTest& t) {
       for (int i = 0; i < 200; ++i) ASSERT_TRUE(t.Feed(LineTo(Rl(0, i, 5, i + 1), {0, i}, {5, i + 1}, 0)));
       EXPECT_EQ(t.Band(0, 100000, 0).size(), 200u);
       t.job->JobEndPage(0);  // the end of a printed side empties the buffer
       EXPECT_TRUE(t.Band(0, 100000, 0).empty());
       EXPECT_GT(t.job->GetPageBuffer()->ChunkCount(), 1u);  // the chunks are kept
     }},
    {"BandEdgesAreInclusive",
     [](PageBufferTest& t) {
       // Bounds as the hooks write them: one past the last column and line.
       ASSERT_TRUE(t.Feed(Stream({LineTo(Rl(0, 100, 6, 121), {0, 100}, {5, 120}, 1),
                                  LineTo(Rl(0, 40, 6, 51), {0, 40}, {5, 50}, 2),
                                  LineTo(Rl(0, 101, 6, 131), {0, 101}, {5, 130}, 3),
                                  LineTo(Rl(0, 30, 6, 50), {0, 30}, {5, 49}, 4)})));
       const Lines band = t.Band(50, 100, 0);
       ASSERT_EQ(band.size(), 2u);
       EXPECT_NE(band[0].find("brush=#000001"), std::string::npos);
       EXPECT_NE(band[1].find("brush=#000002"), std::string::npos);
     }},
    {"ALargeRecordGetsAChunkOfItsOwnThatLaterServesSmallOnes",
     [](PageBufferTest& t) {
       CPageBuffer* pb = t.job->GetPageBuffer();
       ASSERT_NE(pb->AddRecord(kPageRecordLineTo, 80, 0, 0), nullptr);
       ASSERT_NE(pb->AddRecord(kPageRecordScanLines, 5000, 0, 0), nullptr);
       ASSERT_EQ(pb->ChunkCount(), 2u);
       EXPECT_EQ(pb->ChunkSize(1), 5000u + 20 + 8);
       ASSERT_NE(pb->AddRecord(kPageRecordLineTo, 80, 0, 0), nullptr);
       EXPECT_EQ(pb->ChunkCount(), 3u);  // not into the full large chunk
       EXPECT_EQ(pb->ChunkSize(2), kPageChunkSize);
       pb->Reset();
       for (int i = 0; i < 100; ++i) ASSERT_NE(pb->AddRecord(kPageRecordLineTo, 80, 0, 0), nullptr);
       EXPECT_EQ(pb->ChunkCount(), 3u);  // 100 records of 100 bytes fill the three kept chunks
     }},
    {"ARecordTooLargeToHaveIsDropped",
     [](PageBufferTest& t) {
       EXPECT_EQ(t.job->GetPageBuffer()->AddRecord(kPageRecordTextOut, uint64_t{1} << 40, 0, 0), nullptr);
       EXPECT_EQ(t.job->GetPageBuffer()->AddRecord(kPageRecordTextOut, 0xFFFFFFFFull, 0, 0), nullptr);
     }},
    {"AMaskOfOneReplaysTextOnly",
     [](PageBufferTest& t) {
       ASSERT_TRUE(t.Feed(Stream({LineTo(Rl(0, 0, 5, 5), {0, 0}, {5, 5}, 0),
                                  TextOut(Rl(0, 0, 9, 9), "t", {{1, 8}}, 0, {Rl(1, 8, 9, 9)})})));
       const Lines text = t.Band(0, 10, 0, kPageRecordTextOut);
       ASSERT_EQ(text.size(), 1u);
       EXPECT_EQ(text[0].rfind("TextOut(", 0), 0u);
       const Lines all = t.Band(0, 10, 0);
       ASSERT_EQ(all.size(), 3u);
       EXPECT_EQ(all[2].rfind("FillRect(1,rects=(1,8,9,9)", 0), 0u);  // the bars after their text
     }},
    {"TextMovesItsPositionsAndOpaqueRectangle",
     [](PageBufferTest& t) {
       const RECTL opaque{0, 300, 50, 320};
       ASSERT_TRUE(t.Feed(TextOut(Rl(0, 300, 50, 320), "ab", {{1, 310}, {9, 310}}, 0, {}, &opaque)));
       EXPECT_EQ(t.Band(256, 511, 256),
                 (Lines{"TextOut(1,text=ab pos=(1,54)(9,54) bounds=(0,44,50,64) fg=#000000 bg=- clip=- mix=13/13 "
                        "align=24 opaque=(0,44,50,64))"}));
     }},
    {"PaintsAndPathsMoveTheirBoundsWithTheirRegionsAndPaths",
     [](PageBufferTest& t) {
       ASSERT_TRUE(t.Feed(Stream({RegionRects(9, Rl(0, 300, 40, 340), {Rl(0, 300, 40, 340)}),
                                  Paint(Rl(0, 300, 40, 340), kBrushIdNone, 9),
                                  StrokePath(Rl(10, 300, 31, 341), 0xFF, PathData({{10, 300}, {30, 340}, {10, 340}}))})));
       for (LONG shift : {256, 100, 200}) {
         SCOPED_TRACE(shift);
         const Lines band = t.Band(shift, shift + 255, shift);
         ASSERT_EQ(band.size(), 2u);
         const std::string t1 = std::to_string(300 - shift), b1 = std::to_string(340 - shift);
         EXPECT_EQ(band[0].rfind("PatBlt(1,bounds=(0," + t1 + ",40," + b1 + ") brush=- clip=(0," + t1 + ",40," + b1 + ")",
                                 0),
                   0u)
             << band[0];
         EXPECT_NE(band[1].find(" bounds=(10," + t1 + ",31," + std::to_string(341 - shift) + ")"), std::string::npos)
             << band[1];
         EXPECT_NE(band[1].find("(10," + t1 + ")"), std::string::npos) << band[1];  // the path moved with it
       }
     }},
    {"ScaledCallsAreBandedByTheirPageExtent",
     [](PageBufferTest& t) {
       t.SetTransform(kPageTransformScale, 2.0f, 0, 1000);
       ASSERT_TRUE(t.Feed(LineTo(Rl(0, 10, 5, 20), {0, 10}, {5, 20}, 0)));
       EXPECT_TRUE(t.Band(0, 511, 0).empty());
       EXPECT_EQ(t.Band(1024, 1535, 1024).size(), 1u);
     }},
};

INSTANTIATE_TEST_SUITE_P(PageBuffer, PageBufferCases, ::testing::ValuesIn(kBufferCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageBufferTest, ATransparentHatchFillIsClearedAndPaintedInEveryBand) {
  pd.GetPrinterSetup()->dwRasterFlags |= 1;
  ASSERT_TRUE(Feed(Stream({HatchBrush(0x1000001, BITMAP_MAIN, 2, 0x0000FF, 0xFFFFFF),
                           BitBlt(Rl(0, 0, 64, 600), Rl(0, 0, 64, 600), 0xAAF0, 0x1000001)})));
  for (LONG top : {0, 512}) {
    const Lines band = Band(top, top + 512, top);
    ASSERT_EQ(band.size(), 2u) << top;
    EXPECT_NE(band[0].find("rop=A00000/A00000"), std::string::npos);
    EXPECT_NE(band[1].find("rop=FA0000/FA0000"), std::string::npos);
    EXPECT_NE(band[1].find("dst=0," + std::to_string(-top) + ",64,600"), std::string::npos) << band[1];
  }
}

// Every kind whose block has a bounding rectangle moves it with the band,
// as its coordinates and objects move: the feature sets clip in band rows.
TEST(PageRecordShift, EveryBoundingRectangleMovesWithTheBand) {
  struct Kind {
    const char* name;
    DWORD dwKind;
    size_t cbBlock;
    size_t offBounds;
  };
  const Kind kinds[] = {
      {"TextOut", kPageRecordTextOut, sizeof(TextOutEvent), offsetof(TextOutEvent, rcBounds)},
      {"PatBlt", kPageRecordPatBlt, sizeof(PatBltEvent), offsetof(PatBltEvent, rcBounds)},
      {"LineTo", kPageRecordLineTo, sizeof(LineToEvent), offsetof(LineToEvent, rcBounds)},
      {"FillRect", kPageRecordFillRect, sizeof(FillRectEvent), offsetof(FillRectEvent, rcBounds)},
      {"FillPath", kPageRecordFillPath, sizeof(FillPathEvent), offsetof(FillPathEvent, rcBounds)},
      {"StrokePath", kPageRecordStrokePath, sizeof(StrokePathEvent), offsetof(StrokePathEvent, rcBounds)},
      {"StrokeAndFillPath", kPageRecordStrokeAndFillPath, sizeof(StrokeAndFillPathEvent),
       offsetof(StrokeAndFillPathEvent, rcBounds)},
      {"ScanLines", kPageRecordScanLines, sizeof(ScanLinesEvent), offsetof(ScanLinesEvent, rcBounds)},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    std::vector<BYTE> block(k.cbBlock, 0);  // no objects, no points
    const RECT page{5, 300, 50, 320};
    std::memcpy(block.data() + k.offBounds, &page, sizeof page);
    auto bounds = [&] {
      RECT r;
      std::memcpy(&r, block.data() + k.offBounds, sizeof r);
      return std::vector<LONG>{r.left, r.top, r.right, r.bottom};
    };
    ShiftPageRecord(k.dwKind, block.data(), -256, -256);
    EXPECT_EQ(bounds(), (std::vector<LONG>{5, 44, 50, 64}));
    ShiftPageRecord(k.dwKind, block.data(), 256 - 512, -512);  // the next band, from the shift carried
    EXPECT_EQ(bounds(), (std::vector<LONG>{5, -212, 50, -192}));
    // However far a band moves it, the rectangle stays within 32 bits.
    ShiftPageRecord(k.dwKind, block.data(), INT32_MIN, INT32_MIN);
    EXPECT_EQ(bounds(), (std::vector<LONG>{5, INT32_MIN, 50, INT32_MIN}));
  }
}

// Text drawn as bitmaps sets every glyph up again under one temporary id,
// just before the record that draws it; buffered, each record still replays
// the glyph it was given, in every band and after later glyphs took the id.
TEST_F(PageBufferTest, GlyphBitmapsSetUpUnderOneIdReplayAsEachWasGiven) {
  ASSERT_TRUE(Feed(Stream({BitmapHeader(60, 8, 2, kBitmapFormat1Bpp), BitmapBits(60, {0xA1, 0, 0, 0, 0xA2, 0, 0, 0}),
                           BitBlt(Rl(0, 100, 8, 102), Rl(0, 100, 8, 102), 0xCCCC, kBrushIdNone, 60, {0, 0},
                                  kJtHdGlyphBits),
                           BitmapHeader(60, 16, 3, kBitmapFormat1Bpp),
                           BitmapBits(60, {0xB1, 0xB1, 0, 0, 0xB2, 0xB2, 0, 0, 0xB3, 0xB3, 0, 0}),
                           BitBlt(Rl(8, 300, 24, 303), Rl(8, 300, 24, 303), 0xCCCC, kBrushIdNone, 60, {0, 0},
                                  kJtHdGlyphBits),
                           BitmapHeader(60, 24, 1, kBitmapFormat1Bpp), BitmapBits(60, {0xC1, 0xC1, 0xC1, 0})})));
  // The id names the glyph set up last, not yet drawn.
  CObjBitmap* pLast = job->FindBitmap(60);
  ASSERT_NE(pLast, nullptr);
  EXPECT_EQ(pLast->GetBitmapInfo()->biWidth, 24);
  auto Sources = [this] {
    Lines out;
    for (const std::string& c : Calls("Draw.BitBlt(1,")) {
      const size_t at = c.find("src=");
      out.push_back(c.substr(at, c.find(' ', at) - at));
    }
    for (const std::string& c : Calls("DrawData.BitBlt(1,")) out.push_back(c.substr(c.find("bits="), 13));
    return out;
  };
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    Band(0, 255, 0);
    EXPECT_EQ(Sources(), (Lines{"src=8x2@1", "bits=A1000000"}));
    Band(256, 511, 256);
    EXPECT_EQ(Sources(), (Lines{"src=16x3@1", "bits=B1B10000"}));
    Band(0, 511, 0);
    EXPECT_EQ(Sources(), (Lines{"src=8x2@1", "src=16x3@1", "bits=A1000000", "bits=B1B10000"}));
  }
  // The job lets the kept glyphs go with the page's other objects.
  job->JobEndPage(0);
  EXPECT_EQ(job->FindBitmap(60), nullptr);
}

// An A4 page at 600 dpi (4960 x 7016 dots) drawn in 14 bands of 512 lines:
// each band gets exactly the calls that meet it.
TEST_F(PageBufferTest, AnA4PageInFourteenBandsGivesEachBandTheCallsThatMeetIt) {
  struct Span {
    LONG top, bottom;
  };
  std::vector<Span> spans;
  for (LONG y = 0; y < 7016; y += 97) spans.push_back({y, std::min<LONG>(y + (y % 700), 7015)});
  Bytes stream;
  for (const Span& s : spans) Append(stream, Stream({LineTo(Rl(10, s.top, 4950, s.bottom), {10, s.top}, {4950, s.bottom}, 0)}));
  ASSERT_TRUE(Feed(stream));
  size_t total = 0;
  for (LONG band = 0; band < 14; ++band) {
    const LONG top = band * 512, bottom = top + 512;
    const size_t expected = static_cast<size_t>(std::count_if(
        spans.begin(), spans.end(), [&](const Span& s) { return s.top <= bottom && s.bottom >= top; }));
    const Lines got = Band(top, bottom, top);
    EXPECT_EQ(got.size(), expected) << "band " << band;
    for (const std::string& line : got) {
      // Every call arrives moved into the band.
      const size_t at = line.find("pts=(10,");
      ASSERT_NE(at, std::string::npos);
      const LONG y = std::stol(line.substr(at + 8));
      EXPECT_LE(y, 512);
    }
    total += got.size();
  }
  EXPECT_GE(total, spans.size());
}

}  // namespace
