// Drawing records become the job's drawing events: what the feature sets
// receive for each record, under the page transform and the quarter turn,
// with the black-output rules and the masked raster operations.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/feature_set_api.h"
#include "platform/devmode.h"
#include "platform/window.h"
#include "replay_test_support.h"

namespace {

using namespace replaytest;
using Lines = std::vector<std::string>;

// Passes zero and two reach Draw alone. In pass one Draw is called before Main, so the four calls
// pin both the order of the list and the passes that each feature set takes.
TEST_F(ReplayTest, EventsReachTheFeatureSetsInListOrderForPassesZeroOneAndTwo) {
  ASSERT_TRUE(Feed(LineTo(Rl(10, 20, 30, 40), {10, 20}, {30, 40}, 0x0000FF)));
  // mix=3341 is 0x0D0D: R2_COPYPEN (13) in both the foreground and the background byte.
  const std::string line = "pts=(10,20)(30,40) bounds=(10,20,30,40) brush=#0000FF clip=- mix=3341)";
  EXPECT_EQ(Calls(), (Lines{"Draw.LineTo(0," + line, "Draw.LineTo(1," + line, "Main.LineTo(1," + line,
                            "Draw.LineTo(2," + line}));
}

// A bitmap header with a height of the lowest 32-bit value makes no bitmap:
// a BitBlt from it, turned with the page and scaled into a stretch, draws as
// one whose source was never set up.
TEST_F(ReplayTest, TurnedBitBltFromARefusedBitmapDrawsAsWithoutSource) {
  // A scale of 2 makes the BitBlt take the stretch path, where the size of the source matters, so
  // a half-built bitmap would show up in the event.
  SetTransform(kPageTransformScale | kPageTransformCapture, 2.0f, 0, 0);
  // The refused header still counts as a consumed record, so Feed has to succeed here.
  ASSERT_TRUE(Feed(Stream({BitmapHeader(40, 64, INT32_MIN, kBitmapFormat24Bpp)})));
  log.clear();
  ASSERT_TRUE(Feed(BitBlt(Rl(10, 20, 30, 50), Rl(10, 20, 30, 50), 0xCCCC, kBrushIdNone, 40, {5, 6})));
  const std::vector<std::string> refused = Calls("Draw.");
  log.clear();
  // Id 41 was never sent, so this draw is the yardstick for a missing source. Everything but the
  // id matches the draw from bitmap 40.
  ASSERT_TRUE(Feed(BitBlt(Rl(10, 20, 30, 50), Rl(10, 20, 30, 50), 0xCCCC, kBrushIdNone, 41, {5, 6})));
  const std::vector<std::string> none = Calls("Draw.");
  ASSERT_FALSE(none.empty());
  // Without this check the comparison below could pass with both draws wrongly showing a source.
  EXPECT_NE(none[0].find("src=- "), std::string::npos) << none[0];
  EXPECT_EQ(refused, none);
}

// One record (or a run of them) and what the Draw feature set receives in
// phase 1.
struct DrawCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // characters that gtest accepts there.
  const char* name;
  // Sets up transform, settings or earlier records; null when the defaults do. Events it causes
  // are not compared, because the log is cleared after it has run.
  std::function<void(ReplayTest&)> arrange;
  // Builds the records only when the test runs, so the static table holds no prepared bytes.
  std::function<Bytes()> records;
  // An empty list means that the records must be consumed without drawing anything.
  Lines expected;  // Draw's phase-1 events, without the "Draw." and phase
};

// Turns "Draw.LineTo(1,pts=... mix=3341)" into "LineTo:pts=... mix=3341" and skips calls of other
// passes. The fixed 5 is the length of "Draw.", so callers filter the log by that prefix first.
std::vector<std::string> PhaseOne(const std::vector<std::string>& calls) {
  std::vector<std::string> out;
  for (const std::string& c : calls) {
    const size_t open = c.find('(');
    if (open == std::string::npos || c.compare(open, 3, "(1,") != 0) continue;
    // The second piece starts behind "(1," and its length, size - open - 4, leaves off the closing
    // parenthesis.
    out.push_back(c.substr(5, open - 5) + ":" + c.substr(open + 3, c.size() - open - 4));
  }
  return out;
}

// The arrange functions get the fixture itself, so they can reach its job, device and settings as
// a plain ReplayTest.
class DrawCases : public ReplayTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(DrawCases, ReachTheFeatureSets) {
  const DrawCase& c = GetParam();
  // A failed ASSERT inside arrange only leaves that function; the test body still goes on to feed
  // the records.
  if (c.arrange) c.arrange(*this);
  log.clear();
  ASSERT_TRUE(Feed(c.records()));
  EXPECT_EQ(PhaseOne(Calls("Draw.")), c.expected);
}

// Positions are scaled, then offset, then rounded: under 0.5 with offsets 100 and 200, x = 61
// gives 130.5 and is expected as 131, and y = 60 gives 230. Rounding can also swallow a narrow
// shape: at 0.25 the edges 10 and 11 both land on 3, and the pattern copy is kept one pixel wide
// while the pattern invert is left out.
const DrawCase kDrawCases[] = {
    {"TextUnderHalfScaleWithOffsets",
     [](ReplayTest& t) { t.SetTransform(kPageTransformScale, 0.5f, 100, 200); },
     [] { return TextOut(Rl(40, 50, 100, 70), "abc", {{40, 60}, {50, 60}, {61, 60}}, 0xFF0000); },
     {"TextOut:text=abc pos=(120,230)(125,230)(131,230) bounds=(120,225,150,235) fg=#FF0000 bg=- clip=- "
      "mix=13/13 align=24"}},
    {"TextOfAReplayedFontCarriesIt", nullptr,
     [] {
       // The font record has to come before the text in the stream. The text event then ends with
       // the font's id, weight and face name, which the other text cases don't show.
       return Stream({FontRecord(5, 700, 0, u"Zv Serif", u"Zv Serif", u"Bold"),
                      TextOut(Rl(0, 0, 30, 20), "a", {{1, 15}}, 0)});
     },
     {"TextOut:text=a pos=(1,15) bounds=(0,0,30,20) fg=#000000 bg=- clip=- mix=13/13 align=24 "
      "font=5:w700:Zv Serif"}},
    {"TextWithBarsAndOpaqueRectangle", nullptr,
     [] {
       // The opaque rectangle travels inside the text event, while the bar becomes a FillRect of
       // its own after the text, in the text colour.
       const RECTL opaque{0, 0, 60, 20};
       return TextOut(Rl(0, 0, 60, 20), "ab", {{5, 15}, {20, 15}}, 0x00FF00, {Rl(5, 16, 40, 17)}, &opaque);
     },
     {"TextOut:text=ab pos=(5,15)(20,15) bounds=(0,0,60,20) fg=#00FF00 bg=- clip=- mix=13/13 align=24 "
      "opaque=(0,0,60,20)",
      "FillRect:rects=(5,16,40,17) bounds=(0,0,60,20) brush=#00FF00 clip=-"}},
    {"NarrowBitBltKeepsOnePixelUnderQuarterScale",
     [](ReplayTest& t) { t.SetTransform(kPageTransformScale, 0.25f, 0, 0); },
     [] { return BitBlt(Rl(10, 10, 11, 20), Rl(10, 10, 11, 20), 0xF0F0, 0x123456); },
     {"BitBlt:dst=3,3,1,2 srcpt=0,0 rop=F00021/F00021 flags=0 src=- brush=#123456 clip=-"}},
    {"NarrowPatternInvertIsNotDrawn",
     [](ReplayTest& t) { t.SetTransform(kPageTransformScale, 0.25f, 0, 0); },
     [] { return BitBlt(Rl(10, 10, 11, 20), Rl(10, 10, 11, 20), 0x5A5A, 0x123456); },
     {}},
    {"BitBltUnderScaleBecomesAStretch",
     [](ReplayTest& t) {
       // The destination 10,20 with size 20x30 becomes 20,40 with size 40x60. The source rectangle
       // keeps its 20x30 pixels, so the copy has to turn into a stretch.
       t.SetTransform(kPageTransformScale, 2.0f, 0, 0);
       ASSERT_TRUE(t.Feed(Stream({BitmapHeader(40, 64, 64, kBitmapFormat24Bpp)})));
     },
     [] { return BitBlt(Rl(10, 20, 30, 50), Rl(10, 20, 30, 50), 0xCCCC, kBrushIdNone, 40, {5, 6}); },
     {"StretchBlt:src=64x64@24 srcrect=5,6,20,30 dst=20,40,40,60 ht=0,0 rop=CC0020/CC0020 mode=1 flags=0 "
      "mask=- brush=- clip=-"}},
    {"LandscapeTurnOfADestination",
     [](ReplayTest& t) {
       // With the landscape orientation set below, a point (x, y) goes to (y, -x): the corner
       // (100, 50) lands on (50, -100). The rectangle therefore starts at y = -100 and is 50 wide
       // and 100 high, as no offset moves it back onto the page.
       t.SetTransform(kPageTransformCapture, 1.0f, 0, 0);
       t.pd.GetDevModeW()->dmOrientation = DMORIENT_LANDSCAPE;
     },
     [] { return BitBlt(Rl(0, 0, 100, 50), Rl(0, 0, 100, 50), 0xF0F0, 0); },
     {"BitBlt:dst=0,-100,50,100 srcpt=0,0 rop=F00021/F00021 flags=0 src=- brush=#000000 clip=-"}},
    {"StretchWithoutMaskCopiesInBothHalves",
     [](ReplayTest& t) { ASSERT_TRUE(t.Feed(Stream({BitmapHeader(41, 50, 40, kBitmapFormat24Bpp)}))); },
     [] { return StretchBlt(Rl(0, 0, 100, 80), 41, Rl(0, 0, 50, 40), Rl(0, 0, 100, 80), 0, true); },
     {"StretchBlt:src=50x40@24 srcrect=0,0,50,40 dst=0,0,100,80 ht=0,0 rop=CC0020/CC0020 mode=4 flags=0 mask=- "
      "brush=- clip=- adj"}},
    {"StretchWithMaskKeepsTheDestinationBehindIt",
     [](ReplayTest& t) {
       // Bitmap 42 has one bit per pixel and serves as the mask. With it the second raster
       // operation becomes AA0000, which leaves the destination as it is, where the case without a
       // mask copies in both halves.
       ASSERT_TRUE(t.Feed(Stream({BitmapHeader(41, 50, 40, kBitmapFormat24Bpp), BitmapHeader(42, 50, 40, 1)})));
     },
     [] { return StretchBlt(Rl(0, 0, 100, 80), 41, Rl(0, 0, 50, 40), Rl(0, 0, 100, 80), 42); },
     {"StretchBlt:src=50x40@24 srcrect=0,0,50,40 dst=0,0,100,80 ht=0,0 rop=CC0020/AA0000 mode=4 flags=0 "
      "mask=50x40@1 brush=- clip=-"}},
    {"StretchOfAPartIsCutOutFirst",
     [](ReplayTest& t) { ASSERT_TRUE(t.Feed(Stream({BitmapHeader(41, 50, 40, kBitmapFormat24Bpp)}))); },
     [] { return StretchBlt(Rl(0, 0, 100, 80), 41, Rl(5, 10, 25, 30), Rl(0, 0, 100, 80)); },
     {"StretchBlt:src=20x20@24 srcrect=0,0,20,20 dst=0,0,100,80 ht=0,0 rop=CC0020/CC0020 mode=4 flags=0 mask=- "
      "brush=- clip=-"}},
    {"StrokeWithARealisedBrush",
     [](ReplayTest& t) {
       // Eight zero bytes are the two colour table entries, and 32 bytes are eight rows of one-bit
       // pixels, each padded to four bytes. The pen shows the brush id in place of a colour,
       // followed by the two black entries.
       ASSERT_TRUE(t.Feed(Stream({PatternBrush(0x1000005, BITMAP_MAIN, 1, 8, 8, Bytes(8, 0), Bytes(32, 0xAA))})));
     },
     [] { return StrokePath(Rl(0, 0, 10, 10), 0x1000005, PathData({{0, 0}, {10, 0}, {10, 10}})); },
     {"StrokePath:path=(0,0)(10,0)(10,10) bounds=(0,0,10,10) pen=w1:#1000005:pat8x8:000000/000000 clip=-"}},
    {"DashedGeometricStroke", nullptr,
     [] {
       // The four style entries arrive as dashes4 and the width 3.0 as w3.
       return StrokePath(Rl(0, 0, 10, 10), 0x0000FF, PathData({{0, 0}, {10, 10}}), kLineGeometric, 3.0f, {4, 2, 1, 2});
     },
     {"StrokePath:path=(0,0)(10,10) bounds=(0,0,10,10) pen=w3:#0000FF:#0000FF:dashes4 clip=-"}},
    {"FillInsideARegion",
     [](ReplayTest& t) { ASSERT_TRUE(t.Feed(Stream({RegionRects(77, Rl(0, 0, 50, 50), {Rl(0, 0, 10, 50), Rl(20, 0, 50, 50)})}))); },
     [] {
       Bytes r = FillPath(Rl(0, 0, 50, 50), 0x00FF00, PathData({{0, 0}, {40, 0}, {40, 40}}));
       // 0x4D is 77 in little-endian order, the id of the region fed in arrange. That region has a
       // gap between x = 10 and x = 20, but the event prints only its bounds.
       std::memcpy(r.data() + offsetof(JtHdFillPath, dwRegionId), "\x4D\0\0\0", 4);
       return r;
     },
     {"FillPath:path=(0,0)(40,0)(40,40) bounds=(0,0,50,50) brush=#00FF00 clip=(0,0,50,50) opt=514"}},
    {"PaintOffsetOnly",
     [](ReplayTest& t) { t.SetTransform(kPageTransformOffset, 1.0f, 7, 9); },
     [] { return Paint(Rl(0, 0, 20, 20), 0x808080, kRegionIdBounds); },
     {"PatBlt:bounds=(7,9,27,29) brush=#808080 clip=(7,9,27,29) mix=13/13"}},
    {"PrintTextAsBlackOnAClass20Device",
     [](ReplayTest& t) {
       // The class value is stored from bit 7 upwards, so it is shifted before it is written.
       t.SetModel<DWORD>(202, 20u << 7);
       t.SetMain<WORD>(648, 1);
     },
     [] {
       // Colours are COLORREFs with red in the low byte, so 0x0000FF is red. It turns black, while
       // the white text must stay white to remain visible on dark ground.
       return Stream({TextOut(Rl(0, 0, 9, 9), "w", {{1, 1}}, 0xFFFFFF), TextOut(Rl(0, 0, 9, 9), "r", {{1, 1}}, 0x0000FF)});
     },
     {"TextOut:text=w pos=(1,1) bounds=(0,0,9,9) fg=#FFFFFF bg=- clip=- mix=13/13 align=24",
      "TextOut:text=r pos=(1,1) bounds=(0,0,9,9) fg=#000000 bg=- clip=- mix=13/13 align=24"}},
    {"MonochromeSecondImageOptionBlackensLinesButNotWhitePaths",
     [](ReplayTest& t) {
       t.SetModel<DWORD>(190, 0);
       t.SetMain<WORD>(648, 1u << 10);
     },
     [] {
       // The green line shows that the option is in force; the white path in the same stream shows
       // that white is exempt from it.
       return Stream({LineTo(Rl(0, 0, 5, 5), {0, 0}, {5, 5}, 0x00FF00),
                      FillPath(Rl(0, 0, 5, 5), 0xFFFFFF, PathData({{0, 0}, {5, 0}, {5, 5}}))});
     },
     {"LineTo:pts=(0,0)(5,5) bounds=(0,0,5,5) brush=#000000 clip=- mix=3341",
      "FillPath:path=(0,0)(5,0)(5,5) bounds=(0,0,5,5) brush=#FFFFFF clip=- opt=514"}},
    {"DryReplayDrawsNothing", [](ReplayTest& t) { t.job->SetDryReplay(1); },
     [] { return LineTo(Rl(0, 0, 5, 5), {0, 0}, {5, 5}, 0); }, {}},
    {"TextWhosePositionsRunPastTheRecordIsDropped", nullptr,
     [] {
       Bytes r = TextOut(Rl(0, 0, 9, 9), "ab", {{1, 1}, {2, 2}}, 0);
       // The record carries positions for two glyphs only, so a count of 50 makes the position
       // array reach past its end.
       const DWORD n = 50;
       std::memcpy(r.data() + offsetof(JtHdTextOut, cGlyphs), &n, 4);
       return r;
     },
     {}},
    {"StrokeWhoseStyleArrayStartsPastTheRecordIsDropped", nullptr,
     [] {
       Bytes r = StrokePath(Rl(0, 0, 9, 9), 0, PathData({{0, 0}, {9, 9}}), 0, 1.0f, {1, 2});
       // The offset 4000 lies far behind the end of this short record, so the style array can't be
       // read and the stroke is not drawn even as a solid line.
       const DWORD dp = 4000;
       std::memcpy(r.data() + offsetof(JtHdStrokePath, dpStyle), &dp, 4);
       return r;
     },
     {}},
};

// A case runs as Records/DrawCases.ReachTheFeatureSets/PaintOffsetOnly, for example, so it can be
// picked by name with a gtest filter.
INSTANTIATE_TEST_SUITE_P(Records, DrawCases, ::testing::ValuesIn(kDrawCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReplayTest, TemporarySourceGoesAfterItsCall) {
  ASSERT_TRUE(Feed(Stream({BitmapHeader(50, 8, 8, kBitmapFormat24Bpp), BitmapHeader(51, 8, 8, kBitmapFormat24Bpp)})));
  // Only the first BitBlt carries the temporary flag. Its bitmap must be gone after the call,
  // while bitmap 51 stays available to later records.
  ASSERT_TRUE(Feed(Stream({BitBlt(Rl(0, 0, 8, 8), Rl(0, 0, 8, 8), 0xCCCC, kBrushIdNone, 50, {0, 0}, kJtHdTempSource),
                           BitBlt(Rl(0, 0, 8, 8), Rl(0, 0, 8, 8), 0xCCCC, kBrushIdNone, 51)})));
  EXPECT_EQ(job->FindBitmap(50), nullptr);
  EXPECT_NE(job->FindBitmap(51), nullptr);
  EXPECT_EQ(PhaseOne(Calls("Draw.")).size(), 2u);
}

TEST_F(ReplayTest, DroppedRecordsAreConsumedAndTheWalkGoesOn) {
  Bytes bad = LineTo(Rl(0, 0, 5, 5), {0, 0}, {5, 5}, 0);
  const DWORD shortLength = 40;  // below the fixed part
  // The record length stands at offset 4 of the header, behind the tag.
  std::memcpy(bad.data() + 4, &shortLength, 4);
  // The bytes are cut to the same 40, so the walk, which steps by the length, finds the next
  // header right behind the bad record.
  bad.resize(40);
  ASSERT_TRUE(Feed(Stream({bad, LineTo(Rl(1, 1, 2, 2), {1, 1}, {2, 2}, 0)})));
  // A dropped record is reported by its type, once, and doesn't make Feed fail.
  EXPECT_EQ(dropped, (std::vector<BYTE>{kJtHdLineTo}));
  EXPECT_EQ(PhaseOne(Calls("Draw.")),
            (Lines{"LineTo:pts=(1,1)(2,2) bounds=(1,1,2,2) brush=#000000 clip=- mix=3341"}));
}

// A path record whose path data is shorter than one subpath header (0 to 7
// bytes) draws nothing, is reported dropped, and the record after it draws
// its own path; the path object reused from record to record never lends
// the earlier path to it.
TEST_F(ReplayTest, PathRecordWhosePathDoesNotLoadDrawsNothing) {
  struct Case {
    const char* name;
    BYTE type;
    // Wraps the given path data in a record of the case's type, so good and short paths go through
    // the same builder.
    std::function<Bytes(const Bytes&)> make;
  };
  const Case cases[] = {
      {"fill", kJtHdFillPath, [](const Bytes& d) { return FillPath(Rl(0, 0, 9, 9), 0x00FF00, d); }},
      {"stroke", kJtHdStrokePath, [](const Bytes& d) { return StrokePath(Rl(0, 0, 9, 9), 0x00FF00, d); }},
  };
  for (const Case& c : cases) {
    // Nothing at all, half a header, and one byte less than a whole header.
    for (size_t cb : {size_t{0}, size_t{4}, size_t{7}}) {
      SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(cb) + " bytes of path data");
      log.clear();
      dropped.clear();
      Bytes shortPath = PathData({{0, 0}, {9, 0}, {9, 9}});
      shortPath.resize(cb);
      // The short path stands between two good ones. If the reused path object kept its old
      // points, the middle record would draw the first path again and give a third event.
      ASSERT_TRUE(Feed(Stream({c.make(PathData({{1, 1}, {8, 1}, {8, 8}})), c.make(shortPath),
                               c.make(PathData({{2, 2}, {7, 7}}))})));
      const Lines events = PhaseOne(Calls("Draw."));
      ASSERT_EQ(events.size(), 2u);
      // The trailing blank closes the point list, so a path with extra points left at its end
      // would not match.
      EXPECT_NE(events[0].find("path=(1,1)(8,1)(8,8) "), std::string::npos) << events[0];
      EXPECT_NE(events[1].find("path=(2,2)(7,7) "), std::string::npos) << events[1];
      EXPECT_EQ(dropped, std::vector<BYTE>{c.type});
    }
  }
}

TEST_F(ReplayTest, CadApplicationsAreKnownByTheirWindowTitleOnce) {
  // The matching title is the second one, so the search must not stop at the first window.
  zv::window::SetActiveWindowTitles(u"Print", u"AutoCAD 2024 - plan.dwg");
  EXPECT_TRUE(job->IsCadApplication());
  zv::window::SetActiveWindowTitles(u"notepad");
  EXPECT_TRUE(job->IsCadApplication());  // the answer is kept for the job
  // A new job asks again, which shows that the answer is kept per job and not for the whole
  // process.
  CPrintJob other(nullptr, 2, &pd);
  EXPECT_FALSE(other.IsCadApplication());
  zv::window::SetActiveWindowTitles(u"autocad");  // case counts
  CPrintJob lower(nullptr, 2, &pd);
  EXPECT_FALSE(lower.IsCadApplication());
  // The titles are set outside the job and the fixture, so they are cleared here lest later tests
  // see a CAD window.
  zv::window::ClearActiveWindow();
}

TEST_F(ReplayTest, HairlinesOfACadApplicationOnAMonochromeClass10DeviceAreBlack) {
  SetModel<DWORD>(202, 10u << 7);
  SetModel<DWORD>(190, 0);
  // Set before the first record is fed, since the job keeps its first answer about the
  // application.
  zv::window::SetActiveWindowTitles(u"Drafting - sheet 1");
  ASSERT_TRUE(Feed(Stream({StrokePath(Rl(0, 0, 9, 9), 0x00FF00, PathData({{0, 0}, {9, 9}})),
                           FillPath(Rl(0, 0, 9, 9), 0x00FF00, PathData({{0, 0}, {9, 0}, {9, 9}}))})));
  zv::window::ClearActiveWindow();
  const Lines events = PhaseOne(Calls("Draw."));
  ASSERT_EQ(events.size(), 2u);
  // Both shapes are sent in green; only the stroke of width 1 turns black, and the fill keeps its
  // colour.
  EXPECT_NE(events[0].find("pen=w1:#000000"), std::string::npos) << events[0];
  EXPECT_NE(events[1].find("brush=#00FF00"), std::string::npos) << events[1];
}

// ---- the BitBlt front -----------------------------------------------------------

TEST_F(ReplayTest, TransparentHatchFillGoesOutAsClearThenPaint) {
  // This bit turns on the split into two draws; the next test sends the same records without it
  // and gets a single one.
  pd.GetPrinterSetup()->dwRasterFlags |= 1;
  ASSERT_TRUE(Feed(Stream({HatchBrush(0x1000001, BITMAP_MAIN, 2, 0x0000FF, 0xFFFFFF),
                           BitBlt(Rl(0, 0, 64, 64), Rl(0, 0, 64, 64), 0xAAF0, 0x1000001)})));
  // 0xAAF0 paints the hatch lines and leaves the gaps alone. A0 (pattern AND destination) with
  // black lines on white clears the lines and keeps the gaps; FA (pattern OR destination) with
  // coloured lines on black then fills them in. On a line pixel D & 0 = 0, then 0 | 0x0000FF gives
  // the colour; on a gap pixel D & 0xFFFFFF = D, then D | 0 = D.
  EXPECT_EQ(PhaseOne(Calls("Draw.")),
            (Lines{"BitBlt:dst=0,0,64,64 srcpt=0,0 rop=A00000/A00000 flags=0 src=- brush=pat8x8:000000/FFFFFF clip=-",
                   "BitBlt:dst=0,0,64,64 srcpt=0,0 rop=FA0000/FA0000 flags=0 src=- brush=pat8x8:0000FF/000000 clip=-"}));
  // The pattern's colours are back afterwards.
  CObjBrush* brush = job->FindBrush(0x1000001, job->GetTargetSurface());
  // The two draws use changed colour tables of the same brush object. Later records can name this
  // brush again, so its table must hold the original pair once the call is done.
  ASSERT_NE(brush, nullptr);
  const auto* table = static_cast<const DWORD*>(brush->GetPatternColorTable());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table[0], 0x0000FFu);
  EXPECT_EQ(table[1], 0xFFFFFFu);
}

TEST_F(ReplayTest, TransparentHatchFillOnAnotherLanguageGoesOutUnchanged) {
  ASSERT_TRUE(Feed(Stream({HatchBrush(0x1000001, BITMAP_MAIN, 2, 0x0000FF, 0xFFFFFF),
                           BitBlt(Rl(0, 0, 64, 64), Rl(0, 0, 64, 64), 0xAAF0, 0x1000001)})));
  // The pair stays as it came, F0 for the lines and AA for the gaps, and the brush is still a
  // hatch and not an 8x8 pattern.
  EXPECT_EQ(PhaseOne(Calls("Draw.")),
            (Lines{"BitBlt:dst=0,0,64,64 srcpt=0,0 rop=F00021/AA0000 flags=0 src=- brush=hatch2:0000FF/FFFFFF clip=-"}));
}

TEST_F(ReplayTest, BrushOnlyOperationPairBecomesOne) {
  // A solid brush has no gaps to keep apart, so the pair F0 and AA is merged into their OR, FA,
  // and stands in both halves. This happens without the raster flag set.
  ASSERT_TRUE(Feed(BitBlt(Rl(0, 0, 4, 4), Rl(0, 0, 4, 4), 0xAAF0, 0x00FF00)));
  EXPECT_EQ(PhaseOne(Calls("Draw.")),
            (Lines{"BitBlt:dst=0,0,4,4 srcpt=0,0 rop=FA0000/FA0000 flags=0 src=- brush=#00FF00 clip=-"}));
}

}  // namespace

namespace {

using namespace replaytest;

// Bit-block records clipped by a rectangle of their own (region id -1) all
// through one rectangle keep one clip region for the page, however many.
TEST_F(ReplayTest, OneClipRectangleKeepsOneClipRegionForThePage) {
  Bytes stream;
  for (int i = 0; i < 200; ++i) {
    // The clip rectangle stays the same while the destination moves one pixel per record, so a
    // region made per record would be counted 200 times.
    Bytes rec = BitBlt(Rl(10, 20, 300, 400), Rl(i, 30, i + 50, 80), 0xF0F0, 0x123456);
    reinterpret_cast<JtHdBitBlt*>(rec.data())->dwRegionId = static_cast<DWORD>(-1);
    Append(stream, Stream({rec}));
  }
  // The bottom edge differs by a single pixel, which is enough to need a second region.
  Bytes other = BitBlt(Rl(10, 20, 300, 401), Rl(0, 30, 50, 80), 0xF0F0, 0x123456);
  reinterpret_cast<JtHdBitBlt*>(other.data())->dwRegionId = static_cast<DWORD>(-1);
  Append(stream, Stream({other}));
  ASSERT_TRUE(Feed(stream));
  EXPECT_EQ(job->DrawingObjects().ClipRegionCount(), 2u);
  const auto events = Events("Draw.BitBlt(1,");
  ASSERT_EQ(events.size(), 201u);
  // Index 199 is the last record with the shared rectangle and 200 the one with the other, so a
  // wrongly shared region would show here.
  EXPECT_NE(events[199].find("clip=(10,20,300,400)"), std::string::npos) << events[199];
  EXPECT_NE(events[200].find("clip=(10,20,300,401)"), std::string::npos) << events[200];
}

}  // namespace
