// The render-time watermark: page selection, the outline turned into path
// records, the copies, the brushes and the PostScript frame, the image
// watermark, and the outline and block bounds. The job hands out the real
// drawing objects; the PDL and render modules record what they are given.
#include "watermark/render_watermark.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devmode_blocks_test_support.h"
#include "render_watermark_support.h"
#include "framework/pdmain.h"
#include "printer_data_model_test_support.h"
#include "platform/fs.h"
#include "platform/ximage.h"
#include "vtable_slots.h"

namespace {

using wmtest::Fill;
using wmtest::Stretch;
using wmtest::TestJob;
using wmtest::TestPdl;
using wmtest::TestRender;

constexpr LONG kPaperWidth = 4960, kPaperHeight = 7016;  // A4 at 600 dpi
// Smaller than the paper: copies are placed and clipped by this rectangle, whose centre is (2400,
// 3400), while the paper size sets the bounds of a fill.
constexpr RECT kPage{0, 0, 4800, 6800};
// The watermark block starts right where the main block ends, so the two form a chain without a
// gap.
constexpr DWORD kMainAt = 0, kBlockAt = kPdMainSize;

// Gives a fixed paper size and ignores the INT argument, so the bounds a test expects depend on
// these constants alone.
class WatermarkPrinterData : public mdtest::CTestPrinterData {
 public:
  bool GetPaperSizeDevUnits(SIZEL* pSize, INT) override {
    *pSize = SIZEL{kPaperWidth, kPaperHeight};
    return true;
  }
};

// The outline of a square of 500 units around (0, 0), and a second,
// smaller figure right of it.
std::vector<BYTE> OutlineOf(const std::vector<WatermarkPoint>& pts, const std::vector<BYTE>& types, int32_t n) {
  // The layout is a 4-byte count, 8 bytes for each point, then one type byte for each point: 4 + 9
  // * 4 = 40 bytes for the square. The count comes from n and not from pts, so a test can write
  // one that disagrees with the data.
  std::vector<BYTE> out(4 + 9 * pts.size());
  std::memcpy(out.data(), &n, 4);
  for (size_t i = 0; i < pts.size(); ++i) {
    const int32_t xy[2] = {pts[i].x, pts[i].y};
    std::memcpy(out.data() + 4 + 8 * i, xy, 8);
  }
  // The types begin after the last point, at byte 4 + 8 * 4 = 36 for the square.
  std::memcpy(out.data() + 4 + 8 * pts.size(), types.data(), types.size());
  return out;
}
const std::vector<WatermarkPoint> kSquare = {{-250, -250}, {250, -250}, {250, 250}, {-250, 250}};
// GDI point types: 6 starts a figure, 2 draws a line, and 3 is a line that also closes the figure.
const std::vector<BYTE> kSquareTypes = {6, 2, 2, 3};

// Averages the corners, which for the square is its middle at whatever angle it is turned. The
// figure must have a point, or the division is by zero.
POINT Centre(const std::vector<POINT>& fig) {
  long long x = 0, y = 0;
  for (const POINT& p : fig) x += p.x, y += p.y;
  return POINT{static_cast<LONG>(x / static_cast<long long>(fig.size())),
               static_cast<LONG>(y / static_cast<long long>(fig.size()))};
}

// Holds a DEVMODE with a main and a watermark block, and the modules around one CWatermark. A test
// edits the blocks in place, calls PrintPage and reads the recorders.
class RenderWatermarkTest : public testing::Test {
 protected:
  // Some tests call this again inside their loops to undo the damage of the case before. It
  // rebuilds the DEVMODE and the outline and clears the log, but not the recorded fills and
  // stretches, nor bEnter; for those a test calls Reset on the recorder.
  void SetUp() override {
    pd.UseSetup();
    // Room after the blocks, as in every DEVMODE of the driver: the walk
    // takes only a block that ends before the area does.
    dm = zvtest::DevModeWithArea(static_cast<WORD>(kPdMainSize + kWatermarkBlockSize + 64));
    auto* p = reinterpret_cast<DEVMODEW*>(dm.data());
    p->dmOrientation = DMORIENT_PORTRAIT;
    // Both resolutions are 600, so lengths come out the same in x and y.
    p->dmPrintQuality = 600;
    p->dmYResolution = 600;
    zvtest::PutPrivateBlock(dm, kMainAt, kBlockIdMain, kPdMainVersion, kPdMainSize);
    zvtest::PutPrivateBlock(dm, kBlockAt, kBlockIdWatermark, 346, kWatermarkBlockSize);
    WatermarkBlock& b = Block();
    b.Enabled = 1;
    b.FontSize = 72;  // 600 dots of em: 1.2 dots a unit
    b.Color = 0x808080;
    b.RepeatCount = 1;
    b.RepeatSpacing = 10;
    b.ImageScale = 100;
    b.ImageOpacity = 100;
    b.ImageColor = 1;
    job.pData = &pd;
    // Job, PDL module and render module write to one log, so a test can see whether printer data
    // went out before or after a drawing.
    job.pLog = &log;
    job.bHasOutline = true;
    job.pRender = &render;  // the job's render module, which bitmaps take their memory from
    job.transform = PageTransform{};
    pd.setup.dwRasterFlags = 0;
    log.clear();
    job.outline = OutlineOf(kSquare, kSquareTypes, 4);
    pdl.pLog = &log;
    render.pLog = &log;
    wm.SetPrintJob(&job);
  }
  // Looked up anew on each call: SetUp replaces dm, and a reference kept from before would dangle.
  WatermarkBlock& Block() { return *reinterpret_cast<WatermarkBlock*>(zvtest::BlockAt(dm, kBlockAt)); }
  PDMAIN& Main() { return *reinterpret_cast<PDMAIN*>(zvtest::BlockAt(dm, kMainAt)); }
  DEVMODEW& DevMode() { return *reinterpret_cast<DEVMODEW*>(dm.data()); }

  // Starts and ends one page, the DEVMODE as it is now.
  void PrintPage(INT nPage, WatermarkPageInfo info = {}, INT nPdl = kWatermarkPdlPclXl, FLOAT fScale = 1.0f) {
    // The DEVMODE is handed over again for each page, so edits made through Block(), Main() or
    // DevMode() count from the next PrintPage on.
    pd.UseDevMode(dm);
    RECT rc = kPage;
    // The page info comes with the start event alone; the end event, where the drawing happens,
    // gets null. The watermark therefore has to carry what it learned from one event to the other.
    // Both events must return true even when nothing is drawn.
    EXPECT_TRUE(wm.OnPdlEvent(nPdl, &pdl, &job, kWatermarkPhaseStartPage, &rc, fScale, nPage, &info));
    EXPECT_TRUE(wm.OnPdlEvent(nPdl, &pdl, &job, kWatermarkPhaseEndPage, &rc, fScale, nPage, nullptr));
  }
  // Counts the PDL module's records alone; what went to the render module has to be read from
  // render.
  size_t Drawn() const { return pdl.fills.size() + pdl.stretches.size(); }

  WatermarkPrinterData pd;
  std::vector<BYTE> dm;
  std::vector<std::string> log;
  TestJob job;
  TestPdl pdl;
  TestRender render;
  // Declared last and so destroyed first, while the job and modules it was given still exist.
  CWatermark wm;
};

TEST(WatermarkPageList, TestsPagesAsTheListSays) {
  struct Case {
    const char* list;
    std::vector<DWORD> in, out;
  };
  // A range may be open at either end, and reversed ends are put in order: 7-3 takes 3 to 7. A
  // second dash widens the range, so 1-3-5 takes 1 to 5. Blanks around a comma are skipped, and
  // page 0 matches no page asked about here.
  const Case cases[] = {
      {"", {1, 2, 99}, {0}},
      {"1,3-5", {1, 3, 4, 5}, {0, 2, 6}},
      {"5-", {5, 6, 1000}, {1, 4}},
      {"-3", {1, 2, 3}, {0, 4}},
      {"7-3", {3, 5, 7}, {2, 8}},
      {"1-3-5", {1, 2, 3, 4, 5}, {6}},
      {"2 , 4", {2, 4}, {1, 3, 5}},
      {"0", {}, {1, 2}},
      {",", {}, {1, 2}},
      {"3,", {3}, {1, 2, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    // The limit of 40 is the width of the field, not the length of these shorter literals, so
    // reading has to stop at the terminator as well.
    for (DWORD p : c.in) EXPECT_TRUE(IsWatermarkPageListed(p, c.list, 40)) << p;
    for (DWORD p : c.out) EXPECT_FALSE(IsWatermarkPageListed(p, c.list, 40)) << p;
  }
  // A list filling its field without a terminator is read within it.
  char full[40];
  // Forty ones make a single number far beyond 32 bits, and it must not come out as page 1.
  std::memset(full, '1', sizeof(full));
  char guarded[41];
  std::memcpy(guarded, full, 40);
  guarded[40] = ',';
  EXPECT_FALSE(IsWatermarkPageListed(1, guarded, 40));
}

TEST(WatermarkImage, TypeFromTheUpperCasedPath) {
  struct Case {
    const char16_t* path;
    DWORD type;
  };
  // The extension is found in the middle of the path too, so the order of the tests shows: a
  // folder named X.GIF makes a JPG file type 2, while PNG wins over BMP whichever of the two is
  // the folder. TIF shares type 1 with BMP.
  const Case cases[] = {
      {u"C:\\PICS\\A.BMP", 1}, {u"C:\\PICS\\A.DIB", 1},  {u"C:\\PICS\\A.JPG", 3},  {u"C:\\PICS\\A.JPEG", 3},
      {u"C:\\PICS\\A.JFIF", 3}, {u"C:\\PICS\\A.GIF", 2}, {u"C:\\PICS\\A.PNG", 4},  {u"C:\\PICS\\A.TIF", 1},
      {u"C:\\X.BMP\\A.PNG", 4}, {u"C:\\X.PNG\\A.BMP", 4}, {u"C:\\X.GIF\\A.JPG", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(WatermarkImageType(c.path), c.type);
}

TEST(WatermarkOutline, CountUsedOnlyWhenItFitsTheData) {
  std::vector<WatermarkPoint> pts;
  std::vector<BYTE> types;
  std::vector<BYTE> data = OutlineOf(kSquare, kSquareTypes, 4);
  EXPECT_TRUE(ReadWatermarkOutline(data.data(), data.size(), &pts, &types));
  EXPECT_EQ(pts.size(), 4u);
  EXPECT_EQ(pts[2].x, 250);
  EXPECT_EQ(types[3], 3);
  // Five points would need 4 + 45 = 49 bytes, and there are 40. The last count is chosen for
  // overflow: 0x1C71C71D * 9 is 0x100000005, which cut to 32 bits leaves 5 and would seem to fit.
  // The size check has to be done in a wider type or by division.
  for (int32_t n : {5, -1, 0x7FFFFFFF, 0x1C71C71D}) {
    SCOPED_TRACE(n);
    std::vector<BYTE> bad = OutlineOf(kSquare, kSquareTypes, n);
    EXPECT_FALSE(ReadWatermarkOutline(bad.data(), bad.size(), &pts, &types));
    // The good read above left four points here, so this also shows that a refused outline clears
    // the output and no old shape can be drawn.
    EXPECT_TRUE(pts.empty());
  }
  // Three bytes cannot hold even the count.
  EXPECT_FALSE(ReadWatermarkOutline(data.data(), 3, &pts, &types));
  // Fewer points than the data hold: the rest is not read.
  std::vector<BYTE> fewer = OutlineOf(kSquare, kSquareTypes, 2);
  // Two points need 4 + 18 = 22 of the 40 bytes, so a count below what the data hold is accepted.
  EXPECT_TRUE(ReadWatermarkOutline(fewer.data(), fewer.size(), &pts, &types));
  EXPECT_EQ(pts.size(), 2u);
}

TEST(WatermarkOutline, RecordsPerFigureWithTheEndMarkOnTheLastPoint) {
  const std::vector<WatermarkPoint> pts = {{0, 0}, {1, 0}, {1, 1}, {5, 5}, {6, 5}, {6, 6}, {9, 9}};
  // Two closed figures and a trailing point that closes none: dropped.
  std::vector<BYTE> rec = BuildWatermarkPathRecords(pts, {6, 2, 3, 6, 2, 3, 6});
  // Each record is an 8-byte header and three points of 8 bytes, 32 bytes in all, so the second
  // header starts at byte 32.
  ASSERT_EQ(rec.size(), 2 * (8 + 3 * 8u));
  DWORD flags = 0, n = 0;
  std::memcpy(&flags, rec.data(), 4);
  std::memcpy(&n, rec.data() + 4, 4);
  EXPECT_EQ(flags, 0xB0u);
  EXPECT_EQ(n, 3u);
  // This figure closes at point 6 of 7. The trailing point is dropped, yet it is still the
  // outline's last, so no record gets the end mark.
  std::memcpy(&flags, rec.data() + 32, 4);
  EXPECT_EQ(flags, 0xB0u);  // not the last point of the outline
  // The figure closing at the last point carries the end mark.
  rec = BuildWatermarkPathRecords({pts.begin(), pts.begin() + 6}, {6, 2, 3, 6, 2, 3});
  std::memcpy(&flags, rec.data() + 32, 4);
  EXPECT_EQ(flags, 0x1B0u);
  int32_t x = 0;
  // Past the first record (32), the header (8) and two points (16) lies the x of the sixth point,
  // which is 6.
  std::memcpy(&x, rec.data() + 32 + 8 + 16, 4);
  EXPECT_EQ(x, 6);
  // A figure is written only once a closing type is met, so an outline that never closes gives no
  // bytes.
  EXPECT_TRUE(BuildWatermarkPathRecords(pts, {6, 2, 2, 2, 2, 2, 2}).empty());
}

TEST(WatermarkSlots, CWatermarkAnswersTheInterfaceAtItsEntries) {
  using zv::test::SlotOf;
  // Callers that hold a CApiWatermark reach these methods by table position, so each override must
  // sit in the entry its interface method has.
  EXPECT_EQ(SlotOf(&CWatermark::SetPrintJob), SlotOf(&CApiWatermark::SetPrintJob));
  EXPECT_EQ(SlotOf(&CWatermark::SetIndex), SlotOf(&CApiWatermark::SetIndex));
  EXPECT_EQ(SlotOf(&CWatermark::GetIndex), SlotOf(&CApiWatermark::GetIndex));
  EXPECT_EQ(SlotOf(&CWatermark::GetEventTable), SlotOf(&CApiWatermark::GetEventTable));
  EXPECT_EQ(SlotOf(&CWatermark::IsKind), SlotOf(&CApiWatermark::IsKind));
  EXPECT_EQ(SlotOf(&CWatermark::OnPdlEvent), SlotOf(&CApiWatermark::OnPdlEvent));
  // The pairs above would still agree if a virtual method were added ahead of this one in the
  // interface. The fixed number catches that, since modules built against the former table would
  // then call the wrong entry.
  EXPECT_EQ(SlotOf(&CWatermark::OnPdlEvent), 8u);
  CWatermark wm;
  EXPECT_EQ(wm.GetEventTable(), nullptr);
  EXPECT_TRUE(wm.IsKind(2));
  EXPECT_FALSE(wm.IsKind(6));
  wm.SetIndex(3);
  EXPECT_EQ(wm.GetIndex(), 3);
}

TEST_F(RenderWatermarkTest, PageModesAndAddedPages) {
  struct Case {
    const char* name;
    INT mode;
    const char* list;
    INT onCover;
    // The number given with the events. It decides unless the page info overrides it: page 5 with
    // info {1, 0x80} counts as page 1 and is drawn in mode 1, and page 1 with {2, 0x80} is not.
    INT page;
    // A page number and flags. With event page 0, a plain number such as {4, 0} is enough to draw,
    // but 0x40 alone prevents it, even with a number. Bit 0x400 leaves the decision to OnCover,
    // also together with 0x40.
    WatermarkPageInfo info;
    bool drawn;
  };
  const Case cases[] = {
      {"all pages, page 1", 0, "", 0, 1, {}, true},
      {"all pages, page 7", 0, "", 0, 7, {}, true},
      {"page 1 only, 1", 1, "", 0, 1, {}, true},
      {"page 1 only, 2", 1, "", 0, 2, {}, false},
      {"all but 1, 1", 2, "", 0, 1, {}, false},
      {"all but 1, 2", 2, "", 0, 2, {}, true},
      {"list, 4 in 1,3-5", 3, "1,3-5", 0, 4, {}, true},
      {"list, 2 not in 1,3-5", 3, "1,3-5", 0, 2, {}, false},
      {"list empty", 3, "", 0, 9, {}, true},
      {"page from the page list", 1, "", 0, 5, {1, 0x80}, true},
      {"page list names page 2", 1, "", 0, 1, {2, 0x80}, false},
      {"added empty page", 0, "", 1, 0, {0, 0x40}, false},
      {"added page with content number", 0, "", 1, 0, {3, 0x40}, false},
      {"no number at all", 0, "", 1, 0, {}, false},
      {"cover without OnCover", 0, "", 0, 0, {0, 0x400}, false},
      {"cover with OnCover", 0, "", 1, 0, {0, 0x400}, true},
      {"added cover with OnCover", 0, "", 1, 0, {0, 0x440}, true},
      {"numbered added page", 0, "", 0, 0, {4, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Block().PageMode = c.mode;
    std::memset(Block().PageList, 0, sizeof(Block().PageList));
    std::strcpy(Block().PageList, c.list);
    Block().OnCover = c.onCover;
    // One watermark object runs through the whole table, so a later case would fail if page info
    // stayed behind from an earlier one.
    pdl.fills.clear();
    PrintPage(c.page, c.info);
    EXPECT_EQ(pdl.fills.size(), c.drawn ? 1u : 0u);
  }
}

TEST_F(RenderWatermarkTest, NothingDrawnWithoutABlockOrWhereTheHookIsNotForIt) {
  struct Case {
    const char* name;
    // Run after SetUp, which would otherwise overwrite the change it makes.
    std::function<void()> set;
    INT pdl;
  };
  const Case cases[] = {
      {"watermark off", [this] { Block().Enabled = 0; }, 0},
      {"PDL id 5", [] {}, 5},
      {"device space refused", [this] { pdl.bEnter = false; }, 0},
      {"no outline", [this] { job.bHasOutline = false; }, 0},
      {"outline count past the data", [this] { job.outline = OutlineOf(kSquare, kSquareTypes, 1000); }, 0},
      {"negative count", [this] { job.outline = OutlineOf(kSquare, kSquareTypes, -4); }, 0},
      {"block shorter than its layout", [this] {
         // The block is cut to 700 bytes and a block with another id fills the rest, so the chain
         // of blocks stays whole. What is tested is then the short length, not a broken walk.
         reinterpret_cast<PrivateBlockHeader*>(zvtest::BlockAt(dm, kBlockAt))->dwSize = 700;
         zvtest::PutPrivateBlock(dm, kBlockAt + 700, 7, 1, kWatermarkBlockSize - 700);
       }, 0},
      {"no block", [this] { zvtest::PutPrivateBlock(dm, kBlockAt, 20001, 346, kWatermarkBlockSize); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes what the previous case did to the DEVMODE and the outline. The Reset that follows is
    // needed as well, as it sets bEnter back to true.
    SetUp();
    pdl.Reset();
    c.set();
    PrintPage(1, {}, c.pdl);
    EXPECT_EQ(Drawn(), 0u);
    if (std::string(c.name) == "device space refused") {
      // Leaving is owed only after a successful entry; a leave without one would unbalance the PDL
      // module's state.
      EXPECT_EQ(pdl.nLeave, 0);
    }
  }
  // The accepted ids draw.
  for (INT id : {0, 1, 2, 3, 7, 9, 13}) {
    SetUp();
    pdl.Reset();
    PrintPage(1, {}, id);
    EXPECT_EQ(pdl.fills.size(), 1u) << id;
    // PrintPage sends two events, so a count of one shows that only one of them enters device
    // space, and that the entry is paired with one leave.
    EXPECT_EQ(pdl.nEnter, 1) << id;
    EXPECT_EQ(pdl.nLeave, 1) << id;
  }
}

TEST_F(RenderWatermarkTest, StartOfPageNeverDraws) {
  pd.UseDevMode(dm);
  RECT rc = kPage;
  WatermarkPageInfo info{};
  // Only the start event is sent. The page's decision is made here, but device space is entered
  // and the mark drawn at the end event.
  wm.OnPdlEvent(0, &pdl, &job, kWatermarkPhaseStartPage, &rc, 1.0f, 1, &info);
  EXPECT_EQ(Drawn(), 0u);
  EXPECT_EQ(pdl.nEnter, 0);
}

TEST_F(RenderWatermarkTest, OutlineScaledTurnedAndPlacedAtTheReferencePoint) {
  // 72 points at 600 dpi: 600 dots for 500 units; offsets 10 and -20
  // percent from the centre; angle 90 turns (250, -250) to (-300, -300).
  Block().OffsetX = 10;
  Block().OffsetY = -20;
  Block().Angle = 90;
  PrintPage(1);
  ASSERT_EQ(pdl.fills.size(), 1u);
  const Fill& f = pdl.fills[0];
  ASSERT_EQ(f.figures.size(), 1u);
  EXPECT_EQ(f.flags[0], 0x1B0u);
  // Offsets are percent of the page added to its middle: 50 + 10 = 60 percent of 4800 is 2880, and
  // 50 - 20 = 30 percent of 6800 is 2040.
  const LONG cx = 4800 * 60 / 100, cy = 6800 * 30 / 100;
  ASSERT_EQ(f.figures[0].size(), 4u);
  // Within a dot of the exact values (the turn is computed in floating point).
  const POINT expected[] = {{cx - 300, cy + 300}, {cx - 300, cy - 300}, {cx + 300, cy - 300}, {cx + 300, cy + 300}};
  // With y growing downward, a turn by 90 takes (x, y) to (y, -x). The first corner, (-250, -250)
  // * 1.2 = (-300, -300), so lands at (-300, 300) from the reference point. The order of the
  // corners is kept.
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(f.figures[0][i].x, expected[i].x, 1) << i;
    EXPECT_NEAR(f.figures[0][i].y, expected[i].y, 1) << i;
  }
  // The bounds are the whole paper, while the clip is the page rectangle handed to the event.
  EXPECT_EQ(f.bounds.right, kPaperWidth);
  EXPECT_EQ(f.bounds.bottom, kPaperHeight);
  EXPECT_EQ(f.clip.right, kPage.right);
  EXPECT_EQ(f.clip.bottom, kPage.bottom);
  EXPECT_EQ(f.options, 1u);
  // Path, region and brush are the watermark's own, made for one copy.
  EXPECT_EQ(job.keeps, (std::vector<DWORD>{0, 0, 0}));
  EXPECT_EQ(pdl.phases, std::vector<INT>{1});
}

TEST_F(RenderWatermarkTest, CopiesAlongTheStackingAxis) {
  // 10 mm at 600 dpi: 236 dots.
  struct Case {
    INT count;
    SHORT angle;
    // Listed in drawing order. An odd count starts at the middle and then goes one step of 236 to
    // each side. An even count starts half a step off, at -118, and finishes the negative side
    // before the positive one: -118, -354, 118, 354.
    std::vector<LONG> shifts;
    // The copies stack down the page at 0, 180 and 315, and across it at 45 and 90. So 45 belongs
    // to the sideways range and 315 does not.
    bool alongY;
  };
  const Case cases[] = {
      {0, 0, {}, true},           {1, 0, {0}, true},         {2, 0, {-118, 118}, true},
      {3, 0, {0, -236, 236}, true}, {4, 0, {-118, -354, 118, 354}, true}, {3, 90, {0, -236, 236}, false},
      {2, 180, {-118, 118}, true}, {2, 45, {-118, 118}, false}, {2, 315, {-118, 118}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " at " + std::to_string(c.angle));
    pdl.fills.clear();
    Block().RepeatCount = c.count;
    Block().Angle = c.angle;
    PrintPage(1);
    ASSERT_EQ(pdl.fills.size(), c.shifts.size());
    for (size_t i = 0; i < c.shifts.size(); ++i) {
      // The square is symmetric about its origin, so its centre is the reference point of the copy
      // whatever the angle.
      const POINT centre = Centre(pdl.fills[i].figures[0]);
      const LONG along = c.alongY ? centre.y - 3400 : centre.x - 2400;
      const LONG across = c.alongY ? centre.x - 2400 : centre.y - 3400;
      EXPECT_NEAR(along, c.shifts[i], 1) << i;
      EXPECT_NEAR(across, 0, 1) << i;
    }
  }
}

TEST_F(RenderWatermarkTest, CenteredTextIgnoresTheOffsets) {
  // Were they read, 30 percent would move the text to (3840, 5440).
  Block().OffsetX = 30;
  Block().OffsetY = 30;
  Block().Centered = 1;
  PrintPage(1);
  ASSERT_EQ(pdl.fills.size(), 1u);
  const POINT c = Centre(pdl.fills[0].figures[0]);
  EXPECT_NEAR(c.x, 2400, 1);
  EXPECT_NEAR(c.y, 3400, 1);
}

TEST_F(RenderWatermarkTest, TurnedPagesPrintTheAngleTurnedBack) {
  // A point (250, 0) turned by the effective angle a lands at
  // (300 cos a, -300 sin a) from the reference point.
  job.outline = OutlineOf({{0, 0}, {250, 0}, {0, 1}}, {6, 2, 3}, 3);
  struct Case {
    short orientation;
    // The angle of 30 less 90 is 300 in portrait, and 30 plus 90 is 120 in landscape.
    double effective;
    // The offset runs along the turned width, so 60 percent of 6800 = 4080 is measured down the
    // device y. Landscape turns the other way and measures from the far edge: 6800 - 4080 = 2720.
    POINT ref;
  };
  // Offsets 10 and 0: along the turned page's width (the device height).
  const Case cases[] = {
      {DMORIENT_PORTRAIT, 300, {4800 - 2400, 0 + 4080}},
      {DMORIENT_LANDSCAPE, 120, {0 + 2400, 6800 - 4080}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    pdl.fills.clear();
    DevMode().dmOrientation = c.orientation;
    Block().Angle = 30;
    Block().OffsetX = 10;
    job.transform.dwFlags = 0x4;
    // Two pages are printed so that a turn written back to the block, or added up from page to
    // page, would show on the second.
    for (int page = 1; page <= 2; ++page) PrintPage(page);
    ASSERT_EQ(pdl.fills.size(), 2u);
    for (const Fill& f : pdl.fills) {
      const POINT o = f.figures[0][0];
      const POINT p = f.figures[0][1];
      EXPECT_NEAR(o.x, c.ref.x, 1);
      EXPECT_NEAR(o.y, c.ref.y, 1);
      const double a = c.effective * 3.14159265358979 / 180;
      // 250 units at 1.2 dots make 300. The sine is negated because device y grows downward. The
      // tolerance is wider here as both ends are whole dots.
      EXPECT_NEAR(p.x - o.x, 300 * std::cos(a), 1.5);
      EXPECT_NEAR(p.y - o.y, -300 * std::sin(a), 1.5);
      // The paper is turned with the page.
      EXPECT_EQ(f.bounds.right, kPaperHeight);
    }
    // The turn must stay out of the caller's DEVMODE.
    EXPECT_EQ(Block().Angle, 30);
  }
}

TEST_F(RenderWatermarkTest, BrushesAndThePostScriptFrame) {
  struct Case {
    const char* name;
    INT pdl;
    COLORREF color;
    bool raster;
    // Chooses the pattern's shape, not whether there is one; here it is set by bit 1 of the main
    // block's dwResolutionFlags.
    bool striped;
    bool pattern;
    // The frame needs PDL id 3 and drawing through the PDL module: id 7 goes without it, and so
    // does id 3 in raster mode.
    bool framed;
  };
  const Case cases[] = {
      {"PostScript, colour: pattern", 3, 0x0000FF, false, false, true, true},
      {"PostScript, striped", 3, 0x808080, false, true, true, true},
      {"PostScript, black: solid", 3, 0, false, false, false, true},
      {"PostScript in raster mode", 3, 0x0000FF, true, false, false, false},
      {"id 7, black: pattern, no frame", 7, 0, false, false, true, false},
      {"PCL XL: solid", 0, 0x0000FF, false, false, false, false},
      {"PCL5c in raster mode", 1, 0x0000FF, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    pdl.Reset();
    render.Reset();
    log.clear();
    job.pRender = &render;
    pd.setup.dwRasterFlags = c.raster ? 1 : 0;
    Main().dwResolutionFlags = c.striped ? 1 : 0;
    Block().Color = c.color;
    PrintPage(1, {}, c.pdl);
    // Raster mode sends the fill to the render module in place of the PDL module. The check below
    // makes sure the other one got nothing, so the text is not drawn twice.
    const std::vector<Fill>& fills = c.raster ? render.fills : pdl.fills;
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ((c.raster ? pdl.fills : render.fills).size(), 0u);
    const Fill& f = fills[0];
    EXPECT_EQ(f.bPatternBrush, c.pattern);
    if (c.pattern) {
      EXPECT_EQ(f.foreMix, 13u);
      EXPECT_EQ(f.backMix, 13u);
      EXPECT_EQ(f.options, 0x10001u);
      // For a pattern brush the text colour travels in the first entry of its colour table, not in
      // the log brush.
      EXPECT_EQ(f.patternColor0, c.color);
      // 0xAA is 10101010 and 0x55 is 01010101. The same row eight times gives vertical lines; the
      // two in turn give a checkerboard.
      const std::vector<DWORD> rows = c.striped ? std::vector<DWORD>(8, 0xAA)
                                                : std::vector<DWORD>{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
      EXPECT_EQ(f.patternRows, rows);
    } else {
      EXPECT_EQ(f.foreMix, 9u);
      EXPECT_EQ(f.backMix, 9u);
      EXPECT_EQ(f.options, 1u);
      EXPECT_EQ(f.color, c.color);
    }
    const std::string drawn = c.raster ? "render fill" : "fill";
    // The order matters: the opening comment has to reach the printer before the fill and the
    // closing one after it.
    const std::vector<std::string> expected =
        c.framed ? std::vector<std::string>{"%%BeginFeature: Watermark\n", drawn, "%%EndFeature\n"}
                 : std::vector<std::string>{drawn};
    EXPECT_EQ(log, expected);
  }
}

TEST_F(RenderWatermarkTest, ColouredTextPrintsLightGreyUnderTheColourLock) {
  struct Case {
    // A COLORREF keeps red in its low byte, so 0x0000FF is pure red. 0x808080 has equal parts,
    // counts as grey and passes the lock unchanged.
    COLORREF color;
    bool lock;
    // Lifts the lock for this job: with 1 the red text prints red although the lock flag is set.
    BYTE released;
    COLORREF printed;
  };
  const Case cases[] = {
      {0x0000FF, true, 0, 0xE6E6E6},
      {0x808080, true, 0, 0x808080},
      {0x0000FF, true, 1, 0x0000FF},
      {0x0000FF, false, 0, 0x0000FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.color);
    pdl.fills.clear();
    pd.setup.sAdminFlags.dwFlags = c.lock ? 0x80 : 0;
    Main().bColorLockReleased = c.released;
    Block().Color = c.color;
    PrintPage(1);
    ASSERT_EQ(pdl.fills.size(), 1u);
    EXPECT_EQ(pdl.fills[0].color, c.printed);
  }
}

TEST_F(RenderWatermarkTest, ScaleShrinksTheTextAndTheSpacing) {
  Block().RepeatCount = 2;
  // The page rectangle is not scaled with the text, so the copies still lie around y 3400.
  PrintPage(1, {}, 0, 0.5f);
  ASSERT_EQ(pdl.fills.size(), 2u);
  // 236 dots of spacing halved to 118: copies at -59 and +59.
  EXPECT_NEAR(Centre(pdl.fills[0].figures[0]).y - 3400, -59, 1);
  const std::vector<POINT>& fig = pdl.fills[1].figures[0];
  // One side is 500 units * 1.2 dots * 0.5 = 300 dots.
  EXPECT_NEAR(fig[1].x - fig[0].x, 300, 1);
}

// ---- Image watermark ------------------------------------------------------------

class ImageWatermarkTest : public RenderWatermarkTest {
 protected:
  void SetUp() override {
    // Has to come first, as it builds the DEVMODE in which IsImage is set below.
    RenderWatermarkTest::SetUp();
    // Under the folder that stands for C:\, so that the stored path is a
    // Windows path, matched without case.
    dir = zv::fs::Root() / "watermark_pictures";
    std::filesystem::create_directories(dir);
    Block().IsImage = 1;
  }
  // Removes the whole folder, so a picture left by one test cannot be found by the next.
  void TearDown() override { std::filesystem::remove_all(dir); }

  // A w x h picture of one colour at 300 dpi, saved as PNG.
  std::u16string SavePicture(const char* name, LONG w, LONG h, RGBQUAD colour, LONG dpi = 300) {
    CxImage image;
    image.Create(static_cast<DWORD>(w), static_cast<DWORD>(h), 24, CXIMAGE_FORMAT_PNG);
    for (LONG y = 0; y < h; ++y)
      for (LONG x = 0; x < w; ++x) image.SetPixelColor(x, y, colour);
    // The resolution is saved with the file because the printed size depends on it: 30 pixels at
    // 300 dpi become 60 dots at 600.
    image.SetXDPI(dpi);
    image.SetYDPI(dpi);
    const std::filesystem::path file = dir / name;
    const std::u16string wide = zv::fs::ToWindowsPath(file);
    EXPECT_EQ(wide.rfind(u"C:\\", 0), 0u);
    EXPECT_TRUE(image.Save(wide.c_str(), CXIMAGE_FORMAT_PNG));
    return wide;
  }
  void UsePath(const std::u16string& path) {
    // The copy below brings no terminator along; the zeros left behind it end the path. They also
    // wipe the tail of a longer path set before. The path has to be shorter than the field.
    std::memset(Block().ImagePath, 0, sizeof(Block().ImagePath));
    std::memcpy(Block().ImagePath, path.c_str(), path.size() * sizeof(WCHAR));
  }
  // The first pixel of the stretched bitmap (blue, green, red).
  static std::vector<int> FirstPixel(const Stretch& s) {
    // The pictures have a single colour, so it does not matter which corner the bits start with.
    // Using at() turns a bitmap without bits into a test failure and not a stray read.
    return {s.bits.at(0), s.bits.at(1), s.bits.at(2)};
  }
  std::filesystem::path dir;
};

TEST_F(ImageWatermarkTest, OpacityGreyAndStrengthByPdl) {
  // RGBQUAD lists blue, green, red, so this is a red of 200.
  UsePath(SavePicture("red.png", 30, 20, RGBQUAD{0, 0, 200, 0}));
  struct Case {
    const char* name;
    INT pdl;
    // Applied for id 0 but passed over for ids 3 and 7, where 25 percent prints at full strength.
    INT opacity;
    INT colour;
    std::vector<int> bgr;
  };
  // 25 percent: a = 63; 200 * 63 / 255 + 255 * (1 - 63 / 255) = 241.
  const Case cases[] = {
      {"full strength", 0, 100, 1, {0, 0, 200}},
      {"25 percent in PCL XL", 0, 25, 1, {192, 192, 241}},
      {"25 percent in PostScript: full strength", 3, 25, 1, {0, 0, 200}},
      {"25 percent with id 7: full strength", 7, 25, 1, {0, 0, 200}},
      {"grey", 0, 100, 0, {60, 60, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pdl.stretches.clear();
    Block().ImageOpacity = c.opacity;
    Block().ImageColor = c.colour;
    PrintPage(1, {}, c.pdl);
    ASSERT_EQ(pdl.stretches.size(), 1u);
    const std::vector<int> px = FirstPixel(pdl.stretches[0]);
    // In grey, red counts for about 0.3, so 200 becomes 60 in all three channels. The tolerance
    // allows for rounding and for slightly different weights.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(px[i], c.bgr[i], 3) << i;
    EXPECT_EQ(pdl.stretches[0].nFlag, 1);
  }
}

TEST_F(ImageWatermarkTest, SizeFitAndPlacement) {
  UsePath(SavePicture("box.png", 30, 20, RGBQUAD{0, 0, 0, 0}));
  struct Case {
    const char* name;
    INT scale;
    BYTE fit;
    BYTE centered;
    SHORT offsetX;
    LONG width, height;
    POINT centre;
  };
  // 300 dpi on 600 dots: 60 x 40 dots at 100 percent; fitting 4800 x 6800
  // would be 80 times: at most 10.
  const Case cases[] = {
      {"100 percent", 100, 0, 0, 0, 60, 40, {2400, 3400}},
      {"250 percent", 250, 0, 0, 0, 150, 100, {2400, 3400}},
      {"fit at most 10", 100, 1, 0, 0, 600, 400, {2400, 3400}},
      {"offset, centred is not read", 100, 0, 1, 20, 60, 40, {2400 + 960, 3400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pdl.stretches.clear();
    Block().ImageScale = c.scale;
    Block().ImageFit = c.fit;
    Block().Centered = c.centered;
    Block().OffsetX = c.offsetX;
    PrintPage(1);
    ASSERT_EQ(pdl.stretches.size(), 1u);
    const StretchBltEvent& e = pdl.stretches[0].ev;
    // The source stays at its 30 x 20 pixels whatever the scale; enlarging is left to the stretch.
    EXPECT_EQ(e.lSrcWidth, 30);
    EXPECT_EQ(e.lSrcHeight, 20);
    EXPECT_EQ(e.lDstWidth, c.width);
    EXPECT_EQ(e.lDstHeight, c.height);
    // The destination is centred on the reference point. The sizes in the table are even, so
    // halving them loses nothing.
    EXPECT_EQ(e.lDstLeft + c.width / 2, c.centre.x);
    EXPECT_EQ(e.lDstTop + c.height / 2, c.centre.y);
    EXPECT_EQ(e.dwForeRop, 0x00880000u);
    EXPECT_EQ(e.dwBackRop, 0x00FF0062u);
  }
}

TEST_F(ImageWatermarkTest, TurnedImageGrowsItsCanvas) {
  UsePath(SavePicture("wide.png", 40, 10, RGBQUAD{0, 0, 0, 0}));
  Block().Angle = 90;
  PrintPage(1);
  ASSERT_EQ(pdl.stretches.size(), 1u);
  // The picture itself is turned before it is handed over, so the source measures swap from 40 x
  // 10 to 10 x 40. One pixel either way is allowed for rounding in the turn.
  EXPECT_NEAR(pdl.stretches[0].ev.lSrcWidth, 10, 1);
  EXPECT_NEAR(pdl.stretches[0].ev.lSrcHeight, 40, 1);
}

TEST_F(ImageWatermarkTest, MissingOrUndecodableFilesPrintNothing) {
  // The path is well formed but no file was written there, so opening it fails.
  UsePath(zv::fs::ToWindowsPath(dir / "missing.png"));
  PrintPage(1);
  EXPECT_EQ(Drawn(), 0u);
  const std::filesystem::path junk = dir / "junk.png";
  FILE* f = std::fopen(junk.string().c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // Begins with the first bytes of the PNG signature, so the file is found and opened and fails
  // only in decoding.
  std::fputs("\x89PNG not really", f);
  std::fclose(f);
  UsePath(zv::fs::ToWindowsPath(junk));
  PrintPage(1);
  EXPECT_EQ(Drawn(), 0u);
  UsePath(u"");
  PrintPage(1);
  EXPECT_EQ(Drawn(), 0u);
}

TEST_F(ImageWatermarkTest, RasterModeDrawsThroughTheRenderModule) {
  UsePath(SavePicture("r.png", 8, 8, RGBQUAD{0, 0, 0, 0}));
  job.pRender = &render;
  pd.setup.dwRasterFlags = 1;
  PrintPage(1, {}, kWatermarkPdlPostScript);
  // PostScript gets no frame in raster mode, for images as for text: the log below holds the
  // stretch and nothing else.
  EXPECT_EQ(pdl.stretches.size(), 0u);
  ASSERT_EQ(render.stretches.size(), 1u);
  EXPECT_EQ(render.stretches[0].nFlag, 0);
  EXPECT_EQ(log, std::vector<std::string>{"render stretch"});
  // The bitmap is one of the job's own; the region the watermark's.
  EXPECT_EQ(job.keeps, (std::vector<DWORD>{1, 0}));
}

}  // namespace
