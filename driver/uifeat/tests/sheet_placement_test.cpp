// The sheet placement of the main feature set: sides and sheets, the N-up
// grids and cell orders, the fit zoom, one-cell, N-up, booklet and
// full-bleed geometry, the index-tab shift, the binding gutter of every row
// of the one-per-sheet decision tables, and the guards against settings and
// model data that leave no sound placement.
//
// Units: paper records in tenths of a millimetre with printable sizes in
// dots of the model's base resolution (600); the DEVMODE at 600 dpi. A4 is
// 2100 x 2970 (4961 x 7016 dots), printable 4800 x 6800; Letter 2159 x 2794,
// printable 4900 x 6400; A3 2970 x 4200, printable 6800 x 9600. Most cases
// let the printer data answer fixed sheet sizes in dots.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tiling_poster.h"
#include "placement_job.h"
#include "uifeat/sheet_placement.h"

namespace {

using placetest::CPlacementJob;
using placetest::CRecordingBitmap;
using placetest::Model;
using placetest::Paper;

// The sheet size converts at 600 dots per 254 tenths: 2100 * 600 / 254 = 4960.6, so 4961 dots, and
// 2970 gives 7016. The printable size is already in dots and comes twice, the second time with
// width and height swapped for landscape.
constexpr Paper kA4{9, 2100, 2970, 100, 100, 4800, 6800, 6800, 4800};
constexpr Paper kLetter{1, 2159, 2794, 100, 100, 4900, 6400, 6400, 4900};
constexpr Paper kA3{8, 2970, 4200, 100, 100, 6800, 9600, 9600, 6800};
// A paper whose printable size is zero. The cases that set dmPaperSize to 12 use it to reach the
// paths where no zoom and no aspect can be computed.
constexpr Paper kB4NoPrintable{12, 2570, 3640, 100, 100, 0, 0, 0, 0};
// Positions of the paper records in the model, in the order Build adds them. They are not the
// DEVMODE paper numbers: A4 is index 0 here but dmPaperSize 9.
constexpr WORD kA4Index = 0, kLetterIndex = 1, kA3Index = 2, kB4Index = 3;

// Top bit of dwPrintSize. Below it lie two 12-bit percentages, at bits 7 to 18 and 19 to 30, which
// the FitZoom test unpacks; so the flag can be tested without touching them.
constexpr DWORD kFollowsPaper = 0x80000000u;
// Bits of PageTransform::dwFlags: a scale other than 1 applies, an offset applies, the page is
// turned.
constexpr DWORD kScale = 0x1, kOffset = 0x2, kTurned = 0x4;

// Expected rectangles in the case tables. The type differs from RECT so that the comparison below
// can be declared for the pair; a RECT on the right-hand side has to be rewrapped first, as the
// guard test does.
struct Rect {
  LONG l, t, r, b;
};
bool operator==(const RECT& a, const Rect& b) { return a.left == b.l && a.top == b.t && a.right == b.r && a.bottom == b.b; }
// Formats a rectangle for the failure message, because EXPECT_TRUE on a comparison would otherwise
// print no coordinates.
std::string Show(const RECT& r) {
  return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + "}";
}

// Flags go into the upper 32 bits and the page into the lower. The widening cast must come before
// the shift, since shifting a 32-bit value by 32 is undefined. Flag bit 2 thus becomes bit 34 of
// the descriptor.
ULONGLONG Descriptor(DWORD dwFlags, DWORD dwPage = 0) { return (static_cast<ULONGLONG>(dwFlags) << 32) | dwPage; }

class SheetPlacementTest : public ::testing::Test {
 protected:
  // Gives each test a fresh job. Tests that loop over a table call Build again per case, so that
  // settings, side counts and cell positions do not leak from one case into the next.
  void SetUp() override { Build(); }

  // The model (header with base resolution and capability word, the four
  // papers, two resolutions) and a fresh job and placement.
  void Build(DWORD dwCaps210 = 0, WORD wBase = 600) {
    Model m;
    const size_t h = m.Add(MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE);
    // The base resolution for x and y sits at +48 and +50 and the capability word at +210. A wBase
    // of 0 makes a model whose sizes cannot be converted, which the source-size test relies on.
    m.Put<WORD>(h + 48, wBase);
    m.Put<WORD>(h + 50, wBase);
    m.Put<DWORD>(h + 210, dwCaps210);
    placetest::AddPaper(m, kA4Index, kA4);
    placetest::AddPaper(m, kLetterIndex, kLetter);
    placetest::AddPaper(m, kA3Index, kA3);
    placetest::AddPaper(m, kB4Index, kB4NoPrintable);
    // One record per resolution, with the same value for both axes at +14 and +16.
    const SHORT res[2] = {600, 1200};
    for (WORD i = 0; i < 2; ++i) {
      const size_t at = m.Add(MD_SECTION_RESOLUTION, i, MD_RESOLUTION_SIZE);
      m.Put<SHORT>(at + 14, res[i]);
      m.Put<SHORT>(at + 16, res[i]);
    }
    job.reset(new CPlacementJob());
    // A failed ASSERT leaves Build alone, not the calling test. When it happens inside SetUp,
    // gtest skips the test body.
    ASSERT_TRUE(job->Load(m));
    PDMAIN& main = Main();
    // The neutral starting point: one page per sheet, 100 %, and document paper and sheet paper
    // both A4. Each case changes just the fields it is about, so a deviation from the plain
    // placement can be put down to them.
    main.Nup.wPagesPerSheet = 1;
    main.Scale.wScalePercent = 100;
    main.fEffectiveScale = 1.0f;
    main.Paper.wPaperSizeIdx = kA4Index;
    main.Paper.wDestPaperSizeIdx = kA4Index;
    main.dwPrintSize = kFollowsPaper;
    // With this set the sheet sizes are the three values below and not the paper records. The
    // offset of 236 dots is the records' 100 tenths of a millimetre at 600 dpi (236.22).
    job->printerData.bFixedSizes = true;
    job->printerData.paper = {4961, 7016};
    job->printerData.printable = {4800, 6800};
    job->printerData.offset = {236, 236};
    placement.reset(new CSheetPlacement());
    placement->SetPrintJob(job.get());
  }
  // Main and Dm refer into the current job, which Build replaces. Fetch them again after each
  // Build; a reference kept across it would dangle.
  PDMAIN& Main() { return *job->Main(); }
  DEVMODEW& Dm() { return *job->DevMode(); }
  const PageTransform& T() const { return job->transform; }
  // The job's start of page, then the placement.
  void Place(ULONGLONG qwDescriptor = 0, CApiObjBitmap* pBitmap = nullptr) {
    // Sets bits 0 and 1, clears bits 2 and 3, and keeps everything above. Bits 4 to 7 must survive
    // because they carry the sheet's orientation from one cell to the next.
    job->state = (job->state & ~0xFu) | 0x3;
    placement->PlacePage(qwDescriptor, pBitmap);
  }

  // Declared before the placement, which is given a raw pointer to it; members are destroyed in
  // reverse order, so the placement goes first.
  std::unique_ptr<CPlacementJob> job;
  std::unique_ptr<CSheetPlacement> placement;
};

// ---- One page per sheet ------------------------------------------------------------------

TEST_F(SheetPlacementTest, OnePagePerSheetPlacesZoomsCentresAndTurns) {
  // A setup is a captureless lambda, which converts to a plain function pointer. "placed" is
  // compared with GetPlacedPage and "hooks" with GetPagePlacement; the two differ because one
  // covers the paper and the other the printable area.
  struct Case {
    const char* name;
    void (*setup)(PDMAIN&, DEVMODEW&);
    ULONGLONG qwDescriptor;
    DWORD dwFlags;
    FLOAT fScale;
    LONG x, y;
    Rect placed, hooks;
  } cases[] = {
      {"A4 on A4 at 100 %", [](PDMAIN&, DEVMODEW&) {}, 0, 0, 1.0f, 0, 0, {0, 0, 4961, 7016}, {0, 0, 4800, 6800}},
      {"pages per sheet 0 counts as one", [](PDMAIN& m, DEVMODEW&) { m.Nup.wPagesPerSheet = 0; }, 0, 0, 1.0f, 0, 0,
       {0, 0, 4961, 7016}, {0, 0, 4800, 6800}},
      {"scaling 50 %",
       [](PDMAIN& m, DEVMODEW&) {
         // Both the percentage and the effective factor are set, as they would stand after a
         // settings change. Half of 4961 is 2480.5, which is expected as 2481.
         m.Scale.wScalePercent = 50;
         m.fEffectiveScale = 0.5f;
       },
       0, kScale, 0.5f, 0, 0, {0, 0, 2481, 3508}, {0, 0, 2400, 3400}},
      // Fit 4800 / 6800 = 70 %, 6800 / 9600 = 70 %; the A3 aspect in the A4
      // printable area is 4800 x 6776.47, centred 11 dots down.
      {"A3 document on A4",
       [](PDMAIN& m, DEVMODEW& d) {
         // Document A3 on an A4 sheet; clearing dwPrintSize drops the follows-paper flag so that
         // the two papers may differ. The free height is 6800 - 6776.47 = 23.53, half of it 11.76,
         // cut to 11. The placed height is 7016 * 0.7 = 4911, which ends at 4922.
         d.dmPaperSize = 8;
         m.dwPrintSize = 0;
       },
       0, kScale | kOffset, 0.7f, 0, 11, {0, 11, 3473, 4922}, {0, 11, 4800, 6787}},
      // Equal papers: the page starts at the paper edge, 100 tenths of a
      // millimetre (236.22 dots) up and left of the printable area.
      {"full bleed, equal papers", [](PDMAIN& m, DEVMODEW&) { m.wFullBleed = 1; }, 0, kScale | kOffset, 1.0f, -236,
       -236, {-236, -236, 4724, 6779}, {-236, -236, 4724, 6779}},
      {"portrait-only sizing of a landscape page",
       [](PDMAIN& m, DEVMODEW& d) {
         // The page is turned, so its origin moves down by the printable height of 6800, while
         // both rectangles stay as for an unturned page. The scale is a hair below 1, and so the
         // scale flag is set although nothing visibly shrinks.
         m.bNo1200Dpi = 1;
         d.dmOrientation = 2;
       },
       0, kScale | kOffset | kTurned, 0.99999797f, 0, 6800, {0, 0, 4961, 7016}, {0, 0, 4800, 6800}},
      // Tab type 7 is 300 tenths of a millimetre; the shift onto the tab is
      // 5 mm = 118 dots.
      {"index-tab page, tab type 7, portrait",
       [](PDMAIN& m, DEVMODEW&) {
         // 5 mm is 5 * 600 / 25.4 = 118.1 dots. In portrait the shift goes into x, so both
         // rectangles move from 0 to 118 with their sizes unchanged. The scale flag stays clear
         // because the scale is exactly 1.
         m.TabPrintSettings.nPaperKind = 7;
         m.TabPrintSettings.bDocumentOnTab = 1;
         m.TabPrintSettings.fTabShift = 5.0f;
       },
       Descriptor(CSheetPlacement::kDescriptorTabPage), kOffset, 1.0f, 118, 0, {118, 0, 5079, 7016},
       {118, 0, 4918, 6800}},
      // Rotated, landscape: y moves by the shift only.
      {"index-tab page, tab type 7, landscape, rotated",
       [](PDMAIN& m, DEVMODEW& d) {
         m.TabPrintSettings.nPaperKind = 7;
         m.TabPrintSettings.bDocumentOnTab = 1;
         m.TabPrintSettings.fTabShift = 5.0f;
         // Bit 2 of dwFlags is the rotation setting that separates this case from the next one;
         // the remaining fields are the same.
         m.dwFlags |= 1u << 2;
         d.dmOrientation = 2;
       },
       Descriptor(CSheetPlacement::kDescriptorTabPage), kOffset, 1.0f, 0, 118, {0, 118, 4961, 7134},
       {0, 118, 4800, 6918}},
      // Rotated clear, landscape: y += 708 - 23 - 118.
      {"index-tab page, tab type 7, landscape",
       [](PDMAIN& m, DEVMODEW& d) {
         // Without rotation the shift counts back from the tab: 708 dots of tab less 23 less the
         // 118 of the shift gives 567. Adding it to 7016 and 6800 gives the bottoms 7583 and 7367.
         m.TabPrintSettings.nPaperKind = 7;
         m.TabPrintSettings.bDocumentOnTab = 1;
         m.TabPrintSettings.fTabShift = 5.0f;
         d.dmOrientation = 2;
       },
       Descriptor(CSheetPlacement::kDescriptorTabPage), kOffset, 1.0f, 0, 567, {0, 567, 4961, 7583},
       {0, 567, 4800, 7367}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build();
    c.setup(Main(), Dm());
    // A new bitmap per case, because an index-tab page changes the bitmap's size. It starts at the
    // printable size of A4.
    CRecordingBitmap bitmap;
    bitmap.info.biWidth = 4800;
    bitmap.info.biHeight = 6800;
    Place(c.qwDescriptor, &bitmap);
    // The whole flag word is compared, so an unexpected bit fails the case as well as a missing
    // one.
    EXPECT_EQ(T().dwFlags, c.dwFlags);
    // EXPECT_FLOAT_EQ accepts four float steps. 0.99999797 lies about 34 steps below 1, so the
    // portrait-only case still tells the two apart.
    EXPECT_FLOAT_EQ(T().fScale, c.fScale);
    EXPECT_EQ(T().lOffsetX, c.x);
    EXPECT_EQ(T().lOffsetY, c.y);
    EXPECT_TRUE(placement->GetPlacedPage() == c.placed) << Show(placement->GetPlacedPage());
    EXPECT_TRUE(*placement->GetPagePlacement() == c.hooks) << Show(*placement->GetPagePlacement());
    // The hooks get the scale of the geometry, before the portrait-only
    // turn replaces an exact 1.0.
    EXPECT_FLOAT_EQ(placement->GetPageScale(), (c.dwFlags & kTurned) ? 1.0f : c.fScale);
  }
}

// The replacement scale is defined by its bit pattern, so the test copies the bits into a float
// and compares exactly. A tolerance or a decimal literal would weaken the check.
TEST_F(SheetPlacementTest, PortraitOnlySizingNeverLeavesTheScaleAtExactlyOne) {
  Main().bNo1200Dpi = 1;
  Dm().dmOrientation = 2;
  Place();
  FLOAT f;
  std::memcpy(&f, &CSheetPlacement::kAlmostOneBits, sizeof f);
  EXPECT_EQ(T().fScale, f);
  EXPECT_NE(T().fScale, 1.0f);
  EXPECT_EQ(Dm().dmOrientation, 2);  // the forced portrait is restored
}

TEST_F(SheetPlacementTest, IndexTabPageWidensThePageBitmapByTheTab) {
  struct Case {
    const char* name;
    // In the custom type 1 cases, sBase picks the page that is widened: 1 gives Letter's 4900 x
    // 6400 and 2 gives A4's 4800 x 6800. 20 mm is 472 dots, hence 5372 and 5272.
    LONG nKind;
    SHORT sBase;
    SHORT sOrientation;
    LONG w, h;  // the bitmap afterwards
  } cases[] = {
      {"type 7, portrait: 300 tenths = 708 dots wider", 7, 0, 1, 5508, 6800},
      {"type 7, landscape: 708 dots higher", 7, 0, 2, 4800, 7508},
      {"type 2 on Letter: 127 tenths = 300 dots", 2, 0, 1, 5200, 6400},
      {"type 1, custom 20 mm on Letter", 1, 1, 1, 5372, 6400},
      {"type 1, custom 20 mm on A4", 1, 2, 1, 5272, 6800},
      {"unknown type 5: no tab", 5, 0, 1, 4800, 6800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build();
    Main().TabPrintSettings.nPaperKind = c.nKind;
    Main().TabPrintSettings.sBase = c.sBase;
    // Set for all cases, yet the expected widths show it in type 1 alone: type 7 still adds 708
    // and type 2 still adds 300.
    Main().TabPrintSettings.fExtension = 20.0f;
    Dm().dmOrientation = c.sOrientation;
    CRecordingBitmap bitmap;
    bitmap.info.biWidth = 4800;
    bitmap.info.biHeight = 6800;
    Place(Descriptor(CSheetPlacement::kDescriptorTabPage), &bitmap);
    EXPECT_EQ(bitmap.info.biWidth, c.w);
    EXPECT_EQ(bitmap.info.biHeight, c.h);
    // The bitmap is created exactly once, also for the unknown type whose size does not change.
    EXPECT_EQ(bitmap.nCreates, 1);
  }
}

// ---- Guards ------------------------------------------------------------------------------

TEST_F(SheetPlacementTest, UnsoundSizesAndSettingsLeaveTransformAndRectanglesAsTheyWere) {
  // These setups also get the job, since some cases spoil the printer's sizes and not the
  // document's settings. Each one spoils a page that would otherwise be placed, so the refusal
  // comes from that one value.
  struct Case {
    const char* name;
    void (*setup)(CPlacementJob&, PDMAIN&, DEVMODEW&);
  } cases[] = {
      {"printable width 0", [](CPlacementJob& j, PDMAIN&, DEVMODEW&) { j.printerData.printable.cx = 0; }},
      {"paper height negative", [](CPlacementJob& j, PDMAIN&, DEVMODEW&) { j.printerData.paper.cy = -7016; }},
      {"print quality 0", [](CPlacementJob&, PDMAIN&, DEVMODEW& d) { d.dmPrintQuality = 0; }},
      {"y resolution negative", [](CPlacementJob&, PDMAIN&, DEVMODEW& d) { d.dmYResolution = -600; }},
      {"zoom not a number",
       [](CPlacementJob&, PDMAIN& m, DEVMODEW&) { m.fEffectiveScale = std::numeric_limits<float>::quiet_NaN(); }},
      {"zoom infinite",
       [](CPlacementJob&, PDMAIN& m, DEVMODEW&) { m.fEffectiveScale = std::numeric_limits<float>::infinity(); }},
      {"offset percentage beyond 32 bits", [](CPlacementJob&, PDMAIN& m, DEVMODEW&) { m.fCenterOffsetX = 1e30f; }},
      {"document paper without printable size",
       [](CPlacementJob&, PDMAIN& m, DEVMODEW& d) {
         // Paper 12 is the record without a printable size. The follows-paper flag has to be
         // cleared as well, or the document paper would not need fitting.
         d.dmPaperSize = 12;
         m.dwPrintSize = 0;
       }},
      {"full bleed at print quality 0",
       [](CPlacementJob&, PDMAIN& m, DEVMODEW& d) {
         m.wFullBleed = 1;
         d.dmPrintQuality = 0;
       }},
      {"index-tab shift beyond 32 bits",
       [](CPlacementJob&, PDMAIN& m, DEVMODEW&) {
         // The shift counts for index-tab pages, which is why the loop places all cases with the
         // tab-page descriptor. 1e30 mm cannot be held in a 32-bit offset.
         m.TabPrintSettings.bDocumentOnTab = 1;
         m.TabPrintSettings.fTabShift = 1e30f;
       }},
      {"4-up on a paper of width 0",
       [](CPlacementJob& j, PDMAIN& m, DEVMODEW&) {
         // The N-up path has its own divisions by the paper size, so the zero width is tried there
         // as well as the zero printable width for a single page.
         m.Nup.wPagesPerSheet = 4;
         j.printerData.paper.cx = 0;
       }},
      {"4-up with a cell offset beyond 32 bits",
       [](CPlacementJob&, PDMAIN& m, DEVMODEW&) {
         m.Nup.wPagesPerSheet = 4;
         m.fCenterOffsetY = -1e12f;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build();
    // Leaves real rectangles behind, such as {0, 0, 4961, 7016}. Had nothing been placed before, a
    // refusal that clears them could not be told from one that leaves them alone.
    Place();  // a sound first page
    const RECT placed = placement->GetPlacedPage();
    const RECT hooks = *placement->GetPagePlacement();
    const FLOAT fScale = placement->GetPageScale();
    placement->PageEnded();
    // Values that no sound placement here would produce, different in each field, so that a
    // transform written in part shows up too.
    const PageTransform before{kOffset, 0.8f, 1, 2, 11, 22, 3, 4};
    job->transform = before;
    c.setup(*job, Main(), Dm());
    // Read after the setup, because placing may force portrait for a while; a refused page must
    // not leave the forced value in the DEVMODE.
    const SHORT sOrientation = Dm().dmOrientation;
    Place(Descriptor(CSheetPlacement::kDescriptorTabPage));
    // Compares bytes, so the scale has to be bit for bit the old one, with no float tolerance.
    EXPECT_EQ(std::memcmp(&T(), &before, sizeof before), 0)
        << T().dwFlags << " " << T().fScale << " " << T().lOffsetX << " " << T().lOffsetY;
    EXPECT_TRUE(placement->GetPlacedPage() == (Rect{placed.left, placed.top, placed.right, placed.bottom}));
    EXPECT_TRUE(*placement->GetPagePlacement() == (Rect{hooks.left, hooks.top, hooks.right, hooks.bottom}));
    EXPECT_EQ(placement->GetPageScale(), fScale);
    EXPECT_EQ(Dm().dmOrientation, sOrientation);
  }
}

// A placement that never got a job answers neutrally: one column, row 0, a gutter factor of
// exactly 1. FitZoom has no result to check; the point is that the call returns.
TEST_F(SheetPlacementTest, WithoutPrinterDataMainBlockOrDevModeNothingIsPlaced) {
  CSheetPlacement none;
  EXPECT_EQ(none.PlacePage(0, nullptr), 0);  // no job
  EXPECT_FALSE(none.IsNup());
  EXPECT_EQ(none.GetGridColumns(), 1);
  EXPECT_EQ(none.GetCellRow(), 0);
  none.FitZoom();
  EXPECT_EQ(none.GetGutterReduction(), 1.0);
  SIZEL a{}, b{};
  EXPECT_FALSE(none.GetSourceSizesDevUnits(&a, &b));
}

// ---- N-up and booklet sheets ------------------------------------------------------------

TEST_F(SheetPlacementTest, FourUpCellsShareTheLeftoverAndLie25DotsApart) {
  // Sheet sizes with an exact cell scale of 0.5: a 4800 x 6400 paper in a
  // 4800 x 6800 printable area; 400 rows left over share out 100 above and
  // below each cell, the printable offset (100, 100) adds 50.
  job->printerData.paper = {4800, 6400};
  // The cell pitch is half the printable area, 2400 x 3400. The origin of the first cell is (50,
  // 100 + 50); the next cells add 2400 in x and 3400 in y, which gives (2450, 3550) for the last.
  job->printerData.printable = {4800, 6800};
  job->printerData.offset = {100, 100};
  Main().Nup.wPagesPerSheet = 4;
  // Has to follow the settings: the N-up zoom that Place uses later is taken from the settings at
  // this call.
  placement->DevModeChanged(4800, 6800);
  struct Cell {
    LONG x, y;
    // Bit 1 marks the first page of a sheet and bit 0 the last. Place sets both before each page
    // and the placement takes back what does not hold: 0x2 for the first cell, 0 in the middle,
    // 0x1 for the last.
    DWORD dwState;  // bits 0 and 1
    Rect placed, hooks;
  } cells[] = {
      {50, 150, 0x2, {0, 0, 2386, 3386}, {50, 150, 2336, 3236}},
      {2450, 150, 0x0, {2411, 0, 4797, 3386}, {2450, 150, 4758, 3236}},
      {50, 3550, 0x0, {0, 3411, 2386, 6797}, {50, 3550, 2336, 6658}},
      {2450, 3550, 0x1, {2411, 3411, 4797, 6797}, {2450, 3550, 4758, 6658}},
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Each page starts from a plain transform. Otherwise the 0.5 and the offsets of the cell
    // before could pass for this cell's result.
    job->transform = PageTransform{0, 1.0f, 0, 0, 0, 0, 0, 0};
    Place();
    EXPECT_EQ(placement->GetCellIndex(), i);
    EXPECT_FLOAT_EQ(T().fScale, 0.5f);
    EXPECT_EQ(T().dwFlags, kScale | kOffset);
    EXPECT_EQ(T().lOffsetX, cells[i].x);
    EXPECT_EQ(T().lOffsetY, cells[i].y);
    EXPECT_EQ(job->state & 0x3, cells[i].dwState);
    EXPECT_TRUE(placement->GetPlacedPage() == cells[i].placed) << Show(placement->GetPlacedPage());
    EXPECT_TRUE(*placement->GetPagePlacement() == cells[i].hooks) << Show(*placement->GetPagePlacement());
    // Moves on to the next cell. After the fourth call the cell index has wrapped to 0 and the
    // page number, which starts at 1, stands at 5.
    placement->PageEnded();
  }
  EXPECT_EQ(placement->GetCellIndex(), 0);
  EXPECT_EQ(placement->GetPageNumber(), 5);
  EXPECT_EQ(Main().Nup.wSpacing, 0);
}

// Straight adds GL to x and GS to y: 50 + 60 = 110 and 150 + 120 = 270. Crossed swaps them: 50 +
// 120 = 170 and 150 + 60 = 210. Crossed with a minus gives 50 - 120 = -70 and 150 - 60 = 90. Both
// rectangles move by the same amounts.
TEST_F(SheetPlacementTest, NupCellsAreShiftedByTheGutterInTheirDirection) {
  // The first cell of a 4-up sheet as above (scale 0.5, origin (50, 150)),
  // with GL = 60 and GS = 120 dots and reduce-to-fit off, so that the cell
  // scale stays 0.5 and a negative shift applies.
  struct Case {
    const char* name;
    // Bit 17 of the capability word lets the feeding edge count. The first case sets the edge
    // fields like the others but lacks the capability, so the gutters stay straight and positive.
    DWORD dwCaps;
    BYTE bEdge;
    bool bCrossed;
    LONG x, y;
    Rect placed, hooks;
  } cases[] = {
      {"no binding edge: +", 0, 0, false, 110, 270, {60, 120, 2446, 3506}, {110, 270, 2396, 3356}},
      {"edge 2, O=1: straight, +", 1u << 17, 2, false, 110, 270, {60, 120, 2446, 3506}, {110, 270, 2396, 3356}},
      {"edge 0, O=1, not LEF: crossed, +", 1u << 17, 0, true, 170, 210, {120, 60, 2506, 3446},
       {170, 210, 2456, 3296}},
      {"edge 1, O=1, not LEF: crossed, -", 1u << 17, 1, true, -70, 90, {-120, -60, 2266, 3326},
       {-70, 90, 2216, 3176}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(c.dwCaps);
    job->printerData.paper = {4800, 6400};
    job->printerData.printable = {4800, 6800};
    job->printerData.offset = {100, 100};
    Main().Nup.wPagesPerSheet = 4;
    Main().dwFlags |= 1u << 17;
    Main().Binding.dGutter = 0.1;
    Main().Binding.dGutterY = 0.2;
    // The edge code sits in the low bits, bit 9 switches the binding edge on, and bit 10 puts 1
    // into the two-bit O field.
    Main().wFeedingEdge = static_cast<WORD>(c.bEdge | (1u << 9) | (1u << 10));
    placement->DevModeChanged(4800, 6800);
    Place();
    EXPECT_EQ(placement->IsNupGutterCrossed(), c.bCrossed);
    EXPECT_FLOAT_EQ(T().fScale, 0.5f);
    EXPECT_EQ(T().lOffsetX, c.x);
    EXPECT_EQ(T().lOffsetY, c.y);
    EXPECT_TRUE(placement->GetPlacedPage() == c.placed) << Show(placement->GetPlacedPage());
    EXPECT_TRUE(*placement->GetPagePlacement() == c.hooks) << Show(*placement->GetPagePlacement());
  }
}

TEST_F(SheetPlacementTest, NupZoomIsRefreshedFromTheSettingsOrThePolicy) {
  struct Case {
    const char* name;
    DWORD dwPolicy;  // +1816
    FLOAT fZoom;     // +512 afterwards
  } cases[] = {{"the zoom at the settings change", 0, 0.9f}, {"the policy's 50 % x 80 %", 1u << 3, 0.4f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build();
    Main().Nup.wPagesPerSheet = 2;
    Main().fEffectiveScale = 0.9f;
    Main().wFitScale = 50;
    Main().Scale.wScalePercent = 80;
    Main().Vqpm.dwPolicyFlags = c.dwPolicy;
    // Remembers the zoom of 0.9. The lines after it spoil the zoom and clear the follows-paper
    // flag, so that Place has to restore both by itself.
    placement->DevModeChanged(4800, 6800);
    Main().fEffectiveScale = 0.3f;
    Main().dwPrintSize = 0;
    Place();
    // With policy bit 3 the zoom is the product of the two percentages, 0.5 * 0.8 = 0.4; without
    // it the remembered 0.9 comes back and the spoiled 0.3 must be gone.
    EXPECT_FLOAT_EQ(Main().fEffectiveScale, c.fZoom);
    EXPECT_NE(Main().dwPrintSize & kFollowsPaper, 0u);
  }
}

// Bits 4 to 7 of the job state hold the orientation of the sheet, 1 for portrait and 2 for
// landscape. The first cell writes them and later cells are measured against them: a page that
// differs is turned, one that agrees is not.
TEST_F(SheetPlacementTest, PageOfTheOtherOrientationIsTurnedIntoItsCell) {
  Main().Nup.wPagesPerSheet = 2;
  Main().Nup.dwFlags = 1u << 3;  // 2-up: the sheet is turned against the cells
  placement->DevModeChanged(4800, 6800);
  Place();  // page 1, portrait: seeds the sheet orientation
  EXPECT_EQ((job->state >> 4) & 0xF, 1u);
  EXPECT_EQ(T().dwFlags & kTurned, 0u);
  // Kept to show that the second page really lands in another cell and is not merely turned in
  // place.
  const LONG firstY = T().lOffsetY;
  placement->PageEnded();

  // Changed between the two cells of one sheet, the moment at which the sheet's and the page's
  // orientation part.
  Dm().dmOrientation = 2;
  job->transform = PageTransform{0, 1.0f, 0, 0, 0, 0, 0, 0};
  Place();  // page 2, landscape, in the second cell
  EXPECT_NE(T().dwFlags & kTurned, 0u);
  EXPECT_EQ((job->state >> 4) & 0xF, 1u);                // the sheet keeps its orientation
  EXPECT_EQ(Dm().dmOrientation, 2);                      // the page's own orientation is put back
  EXPECT_NE(Main().Nup.dwFlags & (1u << 3), 0u);          // and the sheet's turn
  EXPECT_NE(T().lOffsetY, firstY);
  placement->PageEnded();

  // After a flushed sheet the next first cell seeds the sheet again.
  placement->SheetFlushed();
  job->transform = PageTransform{0, 1.0f, 0, 0, 0, 0, 0, 0};
  Place();
  // Now the landscape page comes first, so the sheet takes orientation 2 and the page that was
  // turned before needs no turn.
  EXPECT_EQ((job->state >> 4) & 0xF, 2u);
  EXPECT_EQ(T().dwFlags & kTurned, 0u);
}

TEST_F(SheetPlacementTest, BookletHalvesArePlacedSideBySideAndCentred) {
  // A landscape sheet (7016 x 4961, printable 6800 x 4800) with A4 portrait
  // pages. Half width 6800 div 2 - 108 = 3292; s = 3292 / 4800 = 0.685833
  // (below 4800 / 6800); the pages, 3402 x 4812 at that scale, are centred
  // 68 rows down.
  job->printerData.paper = {7016, 4961};
  // The free height is 4800 - 6800 * 0.685833 = 136.3, and half of it gives the 68 rows. The
  // second page starts at half the paper width, 7016 / 2 = 3508, and not at half the printable
  // width.
  job->printerData.printable = {6800, 4800};
  Main().Booklet.wFlags = 1;
  Main().Nup.wPagesPerSheet = 2;
  Main().Nup.dwFlags = 1u << 3;
  Main().Nup.wOrder = 12;
  Main().Duplex.wFlags = 1;
  // 0.5 inch would be 300 dots, far more than rounding could hide, so a gutter applied by mistake
  // would show in the offsets.
  Main().Binding.dGutter = 0.5;  // booklets get no gutter
  Main().dwFlags |= 1u << 17;
  placement->DevModeChanged(6800, 4800);
  const Rect placed[2] = {{0, 68, 3402, 4880}, {3508, 68, 6910, 4880}};
  const Rect hooks[2] = {{0, 68, 3396, 4880}, {3508, 68, 6904, 4880}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    job->transform = PageTransform{0, 1.0f, 0, 0, 0, 0, 0, 0};
    Place();
    // The scale is a float compared with a quotient in double, hence the small tolerance.
    EXPECT_NEAR(T().fScale, 3292.0 / 4800.0, 1e-6);
    EXPECT_EQ(T().dwFlags, kScale | kOffset);
    EXPECT_EQ(T().lOffsetX, placed[i].l);
    EXPECT_EQ(T().lOffsetY, 68);
    EXPECT_TRUE(placement->GetPlacedPage() == placed[i]) << Show(placement->GetPlacedPage());
    EXPECT_TRUE(*placement->GetPagePlacement() == hooks[i]) << Show(*placement->GetPagePlacement());
    placement->PageEnded();
  }
}

// ---- Sides and sheets ------------------------------------------------------------------

TEST_F(SheetPlacementTest, SidesCountMediaChangesBreaksAndReverseDuplex) {
  struct Page {
    SHORT sPaper;
    DWORD dwDescriptor;
  };
  struct Case {
    const char* name;
    WORD wDuplex;   // +64
    DWORD dwFlags;  // +16
    // PDL class 7 turns the plain media check off. The two binding-edge rows use it on purpose, so
    // that a skipped side there can come from the binding-edge rule alone.
    BYTE bPdl;      // setup +193
    DWORD dwCaps;   // model +210
    WORD wEdge;     // +902
    // Three pages, because a skip asked for by one page shows in the number of the page after it,
    // as in 1, 2, 4 for bits 0 and 11 on the second page.
    Page pages[3];
    INT sides[3];
  } cases[] = {
      {"duplex, same paper", 1, 0, 0, 0, 0, {{9, 0}, {9, 0}, {9, 0}}, {1, 2, 3}},
      {"duplex, paper change starts a front side", 1, 0, 0, 0, 0, {{9, 0}, {1, 0}, {1, 0}}, {1, 3, 4}},
      {"media check skipped for PDL class 7", 1, 0, 7, 0, 0, {{9, 0}, {1, 0}, {1, 0}}, {1, 2, 3}},
      {"reverse order with duplex: the first page is side 2", 1, 1u << 3, 0, 0, 0, {{9, 0}, {9, 0}, {9, 0}},
       {2, 3, 4}},
      {"reverse, duplex, paper change on an even side", 1, 1u << 3, 0, 0, 0, {{9, 0}, {1, 0}, {1, 0}}, {2, 4, 5}},
      {"descriptor bit 2 on the first side skips the next", 1, 0, 0, 0, 0, {{9, 1u << 2}, {9, 0}, {9, 0}},
       {1, 3, 4}},
      {"bit 2 with bit 3 skips nothing", 1, 0, 0, 0, 0, {{9, (1u << 2) | (1u << 3)}, {9, 0}, {9, 0}}, {1, 2, 3}},
      {"bits 0 and 11 skip a side", 1, 0, 0, 0, 0, {{9, 0}, {9, 1u | (1u << 11)}, {9, 0}}, {1, 2, 4}},
      {"bits 13 and 11 skip a side", 1, 0, 0, 0, 0, {{9, (1u << 13) | (1u << 11)}, {9, 0}, {9, 0}}, {1, 3, 4}},
      {"binding edge, duplex: a paper change turns the sheet", 1, 0, 7, 1u << 17, 1u << 9,
       {{9, 0}, {1, 0}, {1, 0}}, {1, 3, 4}},
      {"binding edge without the capability", 1, 0, 7, 0, 1u << 9, {{9, 0}, {1, 0}, {1, 0}}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new placement per row, so the side count starts over.
    Build(c.dwCaps);
    Main().Duplex.wFlags = c.wDuplex;
    Main().dwFlags |= c.dwFlags;
    Main().wFeedingEdge = c.wEdge;
    job->printerData.setup.bPdlId = c.bPdl;
    for (int i = 0; i < 3; ++i) {
      Dm().dmPaperSize = c.pages[i].sPaper;
      Place(Descriptor(c.pages[i].dwDescriptor));
      // Read between Place and PageEnded, while the number still belongs to this page.
      EXPECT_EQ(placement->GetSideCount(), c.sides[i]) << "page " << i + 1;
      placement->PageEnded();
    }
  }
}

TEST_F(SheetPlacementTest, CoverOptionsOfBookletsWithCovers) {
  // kDerived is the bit the placement sets once a cover side is printed. The row without duplex
  // starts with it set, to show that the placement leaves the options alone and does not clear the
  // bit.
  constexpr DWORD kFrontOutside = 1u << 2, kFrontInside = 1u << 3, kBackInside = 1u << 5, kDerived = 1u << 6;
  struct Case {
    const char* name;
    DWORD dwCaps;
    WORD wBooklet;
    WORD wDuplex;
    DWORD dwOptions;
    DWORD dwAfter;
  } cases[] = {
      {"front outside: printing is on", 1u << 7, 1, 0, kFrontOutside, kFrontOutside | kDerived},
      {"back inside: printing is on", 1u << 7, 1, 0, kBackInside, kBackInside | kDerived},
      {"front inside with duplex", 1u << 7, 1, 1, kFrontInside, kFrontInside | kDerived},
      {"front inside without duplex: kept", 1u << 7, 1, 0, kFrontInside | kDerived, kFrontInside | kDerived},
      {"no booklet: kept", 1u << 7, 0, 1, kFrontInside, kFrontInside},
      {"model without booklet covers: kept", 0, 1, 1, kFrontInside, kFrontInside},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(c.dwCaps);
    // Switches covers on for all rows, so that the booklet, the duplex setting and the model
    // capability decide.
    Main().Cover.dwFlags = 1;
    Main().Booklet.wFlags = c.wBooklet;
    Main().Duplex.wFlags = c.wDuplex;
    Main().Cover.dwPrintSides = c.dwOptions;
    Place();
    EXPECT_EQ(Main().Cover.dwPrintSides, c.dwAfter);
  }
}

// A changed geometry starts a new sheet if the current one is complete. Bit 0 of the state must be
// set, and the pages started must fill whole sheets: with 2-up, 3 pages leave a half-filled sheet
// while 4 do not.
TEST_F(SheetPlacementTest, SheetIsReseededOnlyAtTheEndOfASheet) {
  struct Case {
    const char* name;
    WORD wPages;
    WORD wBooklet;
    INT nStarted;
    DWORD dwState;
    bool bReseeded;
  } cases[] = {
      {"one per sheet, end of sheet", 1, 0, 3, 0x1 | 0x4 | 0x8, true},
      {"pages per sheet 0 counts as 1", 0, 0, 3, 0x1, true},
      {"2-up in the middle of a sheet", 2, 0, 3, 0x1, false},
      {"2-up at the end of a sheet", 2, 0, 4, 0x1, true},
      {"sheet does not end", 1, 0, 3, 0x0, false},
      {"mode-1 booklet", 2, 0x4001, 3, 0x1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build();
    Main().Nup.wPagesPerSheet = c.wPages;
    Main().Booklet.wFlags = c.wBooklet;
    job->nStartedPages = c.nStarted;
    job->state = c.dwState;
    placement->DevModeChanged(4800, 6800);
    // Re-seeding sets bit 1 and clears bits 2 and 3: 0xD becomes 0x3. If the sheet is not
    // re-seeded, the state must stay as it was.
    EXPECT_EQ(job->state, c.bReseeded ? (c.dwState | 0x2) & ~0xCu : c.dwState);
    // The placement remembers the size it was given. The state is put back to its start value, so
    // a second re-seeding by the same size would be noticed.
    if (c.bReseeded) {  // the same geometry again re-seeds nothing
      job->state = c.dwState;
      placement->DevModeChanged(4800, 6800);
      EXPECT_EQ(job->state, c.dwState);
    }
  }
}

// ---- Grids and cell orders -------------------------------------------------------------

TEST_F(SheetPlacementTest, GridsByPagesPerSheetOrientationAndPoster) {
  // A turned portrait page gets the grid of a landscape page and the other way round: 2-up
  // portrait is 2 x 1, turned 1 x 2. Page counts without a grid of their own, such as 0, 3, 5 and
  // 26, fall back to 1 x 1.
  struct Case {
    WORD wPages;
    SHORT sOrientation;
    bool bTurned;        // transform bit 2
    DWORD dwTiling;      // 0: no poster
    INT nColumns, nRows;
  } cases[] = {
      {2, 1, false, 0, 2, 1},  {2, 2, false, 0, 1, 2},  {2, 1, true, 0, 1, 2},  {2, 2, true, 0, 2, 1},
      {2, 1, false, 0x00020001, 1, 2}, {2, 2, false, 0x00020001, 2, 1}, {2, 1, false, 0x00020002, 2, 1},
      {4, 1, false, 0, 2, 2},  {4, 2, false, 0, 2, 2},  {6, 1, false, 0, 3, 2},  {6, 2, false, 0, 2, 3},
      {8, 1, false, 0, 4, 2},  {8, 2, false, 0, 2, 4},  {8, 1, false, 0x00010003, 2, 4},
      {8, 2, false, 0x00010003, 4, 2}, {9, 1, false, 0, 3, 3}, {12, 1, false, 0, 4, 3}, {12, 2, false, 0, 3, 4},
      {12, 1, false, 0x00010003, 4, 3}, {16, 2, false, 0, 4, 4}, {25, 1, false, 0, 5, 5}, {3, 1, false, 0, 1, 1},
      {5, 1, false, 0, 1, 1},  {1, 1, false, 0, 1, 1},  {0, 1, false, 0, 1, 1},  {26, 1, false, 0, 1, 1},
  };
  CTilingPoster poster;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.wPages << " pages, orientation " << c.sOrientation << ", turned "
                                    << c.bTurned << ", tiling " << c.dwTiling);
    // There is no Build in this loop, so each setting that the grid depends on is written anew for
    // each case, the null poster included.
    Main().Nup.wPagesPerSheet = c.wPages;
    Dm().dmOrientation = c.sOrientation;
    job->transform.dwFlags = c.bTurned ? kTurned : 0;
    poster.dwTiling = c.dwTiling;
    job->pPoster = c.dwTiling ? &poster : nullptr;
    EXPECT_EQ(placement->GetGridColumns(), c.nColumns);
    EXPECT_EQ(placement->GetGridRows(), c.nRows);
  }
  // A mode-1 booklet is placed one page per sheet.
  job->pPoster = nullptr;
  Main().Nup.wPagesPerSheet = 2;
  // Bit 0 makes it a booklet and bit 14 selects mode 1. The flag outranks the 2 pages per sheet
  // set just before.
  Main().Booklet.wFlags = 0x4001;
  EXPECT_FALSE(placement->IsNup());
  EXPECT_EQ(placement->GetGridColumns(), 1);
  EXPECT_EQ(placement->GetGridRows(), 1);
  Main().Booklet.wFlags = 0x0001;  // an ordinary booklet counts as N-up
  EXPECT_TRUE(placement->IsNup());
}

TEST_F(SheetPlacementTest, CellOrdersOfATwelveUpSheet) {
  // 12-up portrait: 4 columns, 3 rows. Column and row of cells 2 and 5 for
  // every order; orders 2 and 3 read as 4 and 7 on this grid, and orders
  // above 12 put every page in the first cell.
  struct Case {
    // Columns and rows count from 0, as do the cells. Order 0 runs along the rows: cell 5 is
    // column 1 of row 1, as 5 = 4 + 1. Order 4 runs down the columns of three: cell 5 is column 1,
    // row 2, as 5 = 3 + 2.
    WORD wOrder;
    INT c2, r2, c5, r5;
  } cases[] = {
      {0, 2, 0, 1, 1},  {1, 1, 0, 2, 1},  {2, 0, 2, 1, 2},  {3, 3, 0, 2, 0},  {4, 0, 2, 1, 2},
      {5, 3, 2, 2, 2},  {6, 0, 0, 1, 0},  {7, 3, 0, 2, 0},  {8, 2, 0, 1, 1},  {9, 2, 2, 1, 1},
      {10, 1, 0, 2, 1}, {11, 1, 2, 2, 1}, {12, 2, 0, 1, 1}, {13, 0, 0, 0, 0}, {0xFFFF, 0, 0, 0, 0},
  };
  Main().Nup.wPagesPerSheet = 12;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wOrder);
    Main().Nup.wOrder = c.wOrder;
    // Selects the cell directly, so the order can be checked without placing any page.
    placement->SetCellIndex(2);
    EXPECT_EQ(placement->GetCellColumn(), c.c2);
    EXPECT_EQ(placement->GetCellRow(), c.r2);
    placement->SetCellIndex(5);
    EXPECT_EQ(placement->GetCellColumn(), c.c5);
    EXPECT_EQ(placement->GetCellRow(), c.r5);
  }
}

// Calls the static function and needs no job. There are as many pages as cells, so if no cell is
// used twice none can be left empty.
TEST(SheetPlacementCellOrder, EveryOrderFillsEveryCellOnceOnEveryGrid) {
  // On each N-up grid, every order from 0 to 12 must give each page a cell of
  // its own: a page printed over another leaves a cell empty.
  const INT grids[][2] = {{2, 1}, {1, 2}, {2, 2}, {3, 2}, {2, 3}, {4, 2}, {2, 4}, {3, 3},
                          {4, 3}, {3, 4}, {4, 4}, {5, 5}};
  for (const auto& g : grids) {
    // Stops at 12, because orders above it put all pages into the first cell and would fail this
    // check by design.
    for (WORD wOrder = 0; wOrder <= 12; ++wOrder) {
      SCOPED_TRACE(testing::Message() << g[0] << " x " << g[1] << " order " << wOrder);
      std::vector<int> used(static_cast<size_t>(g[0] * g[1]), 0);
      for (INT k = 0; k < g[0] * g[1]; ++k) {
        // Starts out of range, so that an output the function did not write is caught by the
        // ASSERTs below before it is used as an index.
        INT c = -1, r = -1;
        CSheetPlacement::CellOfPage(wOrder, k, g[0], g[1], &c, &r);
        ASSERT_GE(c, 0);
        ASSERT_LT(c, g[0]);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, g[1]);
        // Numbers the cells row by row: on the 4 x 3 grid column 3 of row 2 is 3 + 4 * 2 = 11, the
        // last of the 12 counters.
        ++used[static_cast<size_t>(c + g[0] * r)];
      }
      for (int n : used) EXPECT_EQ(n, 1);
    }
  }
  // One row and one column keep their reading of orders 2 and 3: order 3
  // runs left to right on one row and bottom to top on one column.
  INT c = -1, r = -1;
  CSheetPlacement::CellOfPage(3, 0, 2, 1, &c, &r);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(r, 0);
  // On a single column of two cells the first page goes to the lower one, row 1. The check after
  // it shows order 2 going the other way, with the second page at the bottom.
  CSheetPlacement::CellOfPage(3, 0, 1, 2, &c, &r);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(r, 1);
  CSheetPlacement::CellOfPage(2, 1, 1, 2, &c, &r);
  EXPECT_EQ(r, 1);
}

// The paper of a sheet is settled by its first cell. The second page asks for Letter, but the
// sheet is already A4, so the destination goes back to A4 and the follows-paper flag is cleared,
// which lets the page be fitted.
TEST_F(SheetPlacementTest, LaterCellOnAnotherPaperPrintsOnTheFirstCellsPaper) {
  Main().Nup.wPagesPerSheet = 2;
  placement->DevModeChanged(4800, 6800);
  Place();  // the first cell on A4
  placement->PageEnded();
  Dm().dmPaperSize = 1;  // Letter
  Main().Paper.wDestPaperSizeIdx = kLetterIndex;
  Main().dwPrintSize = kFollowsPaper;
  placement->ResyncPrintSize();
  EXPECT_EQ(Main().Paper.wDestPaperSizeIdx, kA4Index);
  EXPECT_EQ(Main().dwPrintSize & kFollowsPaper, 0u);
}

// ---- Geometry ------------------------------------------------------------------------------

TEST_F(SheetPlacementTest, FitZoomFromThePrintableAreasLessTheGutter) {
  // Each percentage is the sheet's printable size, less the gutter, over the document's, with the
  // fraction cut off; the smaller one becomes the zoom. Letter on A4: 4800 / 4900 gives 97 and
  // 6800 / 6400 gives 106, so 0.97. Half an inch of gutter: (4800 - 300) / 4800 gives 93.
  struct Case {
    const char* name;
    SHORT sPaper;       // the document paper (DEVMODE)
    SHORT sOrientation;
    SHORT sQuality;
    DWORD dwPrintSize;  // +380 before
    double dGutter;     // +824, inches
    DWORD dwDocFlags;   // +16
    WORD wPages;
    // Where these are -1, the old zoom of 0.8, the old print size and the old centre offset must
    // all survive.
    LONG px, py;        // -1: the fit fields are not written
    FLOAT fZoom;
  } cases[] = {
      {"print size follows the paper, no gutter", 9, 1, 600, kFollowsPaper, 0, 0, 1, -1, -1, 0.8f},
      {"follows the paper, N-up", 9, 1, 600, kFollowsPaper, 0.5, 0, 2, -1, -1, 0.8f},
      {"A3 on A4: 70 % and 70 %", 8, 1, 600, 0, 0, 0, 1, 70, 70, 0.7f},
      {"Letter on A4, portrait: 97 % and 106 %", 1, 1, 600, 0, 0, 0, 1, 97, 106, 0.97f},
      {"Letter on A4, landscape: 106 % and 97 %", 1, 2, 600, 0, 0, 0, 1, 106, 97, 0.97f},
      {"A4, half an inch of gutter at 600 dpi", 9, 1, 600, 0, 0.5, 0, 1, 93, 100, 0.93f},
      {"the same gutter at 1200 dpi is halved", 9, 1, 1200, 0, 0.5, 0, 1, 93, 100, 0.93f},
      {"a gutter with reduce-to-fit off", 9, 1, 600, 0, 0.5, 1u << 17, 1, 100, 100, 1.0f},
      {"follows the paper with a gutter", 9, 1, 600, kFollowsPaper, 0.25, 0, 1, 96, 100, 0.96f},
      {"a gutter that is not a number counts as none", 9, 1, 600, 0, std::nan(""), 0, 1, 100, 100, 1.0f},
      {"document paper without printable size", 12, 1, 600, 0, 0, 0, 1, -1, -1, 0.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build();
    Dm().dmPaperSize = c.sPaper;
    Dm().dmOrientation = c.sOrientation;
    Dm().dmPrintQuality = c.sQuality;
    Dm().dmYResolution = c.sQuality;
    Main().dwPrintSize = c.dwPrintSize;
    Main().Binding.dGutter = c.dGutter;
    Main().dwFlags = c.dwDocFlags;
    Main().Nup.wPagesPerSheet = c.wPages;
    // Neither 0.8 nor 3.0 is a result of any fit in the table, so both show whether FitZoom wrote
    // to the fields.
    Main().fEffectiveScale = 0.8f;
    Main().fCenterOffsetX = 3.0f;
    // Called for its effect and not for its answer: it brings the document paper's index in line
    // with the dmPaperSize just set, which FitZoom then works from.
    job->printerData.GetSourceMediaSize();  // the document paper's index
    placement->FitZoom();
    if (c.dwPrintSize & kFollowsPaper) {
      EXPECT_EQ(Main().Paper.wDestPaperSizeIdx, Main().Paper.wPaperSizeIdx);
    }
    EXPECT_FLOAT_EQ(Main().fEffectiveScale, c.fZoom);
    if (c.px < 0) {
      EXPECT_EQ(Main().dwPrintSize, c.dwPrintSize);
      EXPECT_EQ(Main().fCenterOffsetX, 3.0f);
    } else {
      // The x percentage is packed at bit 7 and the y percentage at bit 19, twelve bits each. The
      // follows-paper flag in bit 31 has to come through the packing unchanged.
      EXPECT_EQ((Main().dwPrintSize >> 7) & 0xFFF, static_cast<DWORD>(c.px));
      EXPECT_EQ((Main().dwPrintSize >> 19) & 0xFFF, static_cast<DWORD>(c.py));
      EXPECT_EQ(Main().dwPrintSize & kFollowsPaper, c.dwPrintSize & kFollowsPaper);
      // A new fit centres the page, so an offset set for the old zoom is dropped.
      EXPECT_EQ(Main().fCenterOffsetX, 0.0f);
    }
  }
}

TEST_F(SheetPlacementTest, SourceSizesAspectAndGutterReduction) {
  // The document paper in dots.
  SIZEL paper{}, printable{};
  // The sizes come from the A4 record and the resolution, and agree with the fixed sheet sizes:
  // 2970 tenths of a millimetre are 7016 dots.
  ASSERT_TRUE(placement->GetSourceSizesDevUnits(&paper, &printable));
  EXPECT_EQ(paper.cx, 4961);
  EXPECT_EQ(paper.cy, 7016);
  EXPECT_EQ(printable.cx, 4800);
  EXPECT_EQ(printable.cy, 6800);
  Dm().dmOrientation = 2;
  ASSERT_TRUE(placement->GetSourceSizesDevUnits(&paper, &printable));
  EXPECT_EQ(paper.cx, 7016);
  EXPECT_EQ(printable.cx, 6800);
  EXPECT_EQ(printable.cy, 4800);
  Dm().dmOrientation = 1;
  Dm().dmPrintQuality = 0;
  // A print quality of 0 gives no dots to convert to, so the call refuses; below, a base
  // resolution of 0 has the same effect.
  EXPECT_FALSE(placement->GetSourceSizesDevUnits(&paper, &printable));
  Build(0, 0);  // a model without base resolution
  EXPECT_FALSE(placement->GetSourceSizesDevUnits(&paper, &printable));

  // The largest box of the document's aspect (A3 printable 6800 x 9600).
  struct AspectCase {
    // w and h are the box, a and b the largest size of the document's shape inside it. A3 has 6800
    // : 9600. A box 6800 wide and 4800 high is limited by its height: 4800 * 6800 / 9600 = 3400. A
    // turn or landscape swaps the ratio, which gives 6776.47 x 4800.
    const char* name;
    SHORT sOrientation;
    bool bTurned;
    DWORD dwCustomW, dwCustomL;  // +272, +276 with a custom document size
    double w, h;
    double a, b;
  } aspects[] = {
      {"narrower box: full width", 1, false, 0, 0, 4800, 6800, 4800, 4800 * 9600.0 / 6800},
      {"wider box: full height", 1, false, 0, 0, 6800, 4800, 4800 * 6800.0 / 9600, 4800},
      {"same aspect", 1, false, 0, 0, 6800, 9600, 6800, 9600},
      {"turned page, portrait", 1, true, 0, 0, 6800, 4800, 4800 * 9600.0 / 6800, 4800},
      {"landscape", 2, false, 0, 0, 6800, 4800, 4800 * 9600.0 / 6800, 4800},
      {"custom 2 : 1", 1, false, 2000, 1000, 4000, 4000, 4000, 2000},
  };
  for (const AspectCase& c : aspects) {
    SCOPED_TRACE(c.name);
    Build();
    Dm().dmPaperSize = 8;
    Dm().dmOrientation = c.sOrientation;
    job->transform.dwFlags = c.bTurned ? kTurned : 0;
    if (c.dwCustomW) {
      // The custom size counts when the paper index points past the model's four records. The
      // index has to be set after GetSourceMediaSize, which would put it back to A4's.
      Main().CustomPaper.dwWidth = c.dwCustomW;
      Main().CustomPaper.dwLength = c.dwCustomL;
      Dm().dmPaperSize = 9;
      job->printerData.GetSourceMediaSize();
      Main().Paper.wPaperSizeIdx = 7;  // past the records
    } else {
      job->printerData.GetSourceMediaSize();
    }
    double a = 0, b = 0;
    ASSERT_TRUE(placement->FitAspect(c.w, c.h, &a, &b));
    EXPECT_NEAR(a, c.a, 1e-6);
    EXPECT_NEAR(b, c.b, 1e-6);
  }
  Build();
  Dm().dmPaperSize = 12;  // no printable size: no aspect
  double a = 0, b = 0;
  EXPECT_FALSE(placement->FitAspect(4800, 6800, &a, &b));
  Dm().dmPaperSize = 9;
  // A box without height has no aspect to compare, so the answer is false and nothing is divided
  // by it.
  EXPECT_FALSE(placement->FitAspect(4800, 0, &a, &b));

  // The hooks' factor for the gutter.
  struct GutterCase {
    // 12 inches at 600 dpi are 7200 dots, more than the 6800 printable, so nothing of the page is
    // left and the factor is 0. Half an inch, 300 dots, fits and leaves the factor at 1. N-up
    // sheets and reduce-to-fit switched off ignore the gutter here.
    const char* name;
    double dLong, dShort;
    DWORD dwDocFlags;
    WORD wPages;
    double r;
  } gutters[] = {
      {"no gutter", 0, 0, 0, 1, 1.0},
      {"a gutter narrower than the printable area", 0.5, 0.5, 0, 1, 1.0},
      {"a short gutter longer than the printable length", 0, 12.0, 0, 1, 0.0},
      {"the same on an N-up sheet", 0, 12.0, 0, 2, 1.0},
      {"the same with reduce-to-fit off", 0, 12.0, 1u << 17, 1, 1.0},
  };
  for (const GutterCase& c : gutters) {
    SCOPED_TRACE(c.name);
    Build();
    Main().Binding.dGutter = c.dLong;
    Main().Binding.dGutterY = c.dShort;
    Main().dwFlags = c.dwDocFlags;
    Main().Nup.wPagesPerSheet = c.wPages;
    EXPECT_EQ(placement->GetGutterReduction(), c.r);
  }
}

TEST_F(SheetPlacementTest, ComputePlacementCentresAConvertedPageInOneCell) {
  // A3 document on A4 paper at 70 %: the page is moved 11 rows down.
  Dm().dmPaperSize = 8;
  Main().dwPrintSize = 0;
  job->printerData.GetSourceMediaSize();
  // Carries the scale flag and no offset flag, so the offset flag found afterwards was added by
  // the call.
  PageTransform t{kScale, 0.7f, 0, 0, 0, 0, 0, 0};
  placement->ComputePlacement({4961, 7016}, false, false, false, 0, 0, 1, &t, {4800, 6800}, 1, 1);
  EXPECT_EQ(t.lOffsetY, 11);
  EXPECT_EQ(t.dwFlags, kScale | kOffset);
  EXPECT_TRUE(placement->GetPlacedPage() == (Rect{0, 11, 3473, 4922}));
  // A grid of zero columns counts as one; a cell grid on a paper of no width
  // leaves everything as it was.
  PageTransform u{0, 1.0f, 0, 0, 5, 6, 0, 0};
  const PageTransform before = u;
  // With 4 pages per sheet the cell is worked out from the paper width, which is 0 here. The
  // transform with its offsets 5 and 6 and the rectangle of the call before must both stay.
  Main().Nup.wPagesPerSheet = 4;
  placement->ComputePlacement({0, 7016}, true, false, false, 0, 0, 1, &u, {4800, 6800}, 2, 2);
  EXPECT_EQ(std::memcmp(&u, &before, sizeof u), 0);
  EXPECT_TRUE(placement->GetPlacedPage() == (Rect{0, 11, 3473, 4922}));
}

// ---- The binding gutter of pages printed one per sheet ---------------------------------

// The decision tables as the gutter rules give them, transcribed cell by cell:
// per layout and side (and edge code for edge codes 0 to 3), the codes of the columns
// O=1 not LEF, O=1 LEF, O=2 not LEF, O=2 LEF.
struct TableARow {
  // A code is a letter and a sign: S applies the gutters straight, C crosses them, and the sign
  // gives the direction. OffsetOf turns it into dots.
  const char* layout;
  BYTE edge;
  const char* codes[4];
};
struct TableBRow {
  const char* layout;
  // Each string has four codes of two characters with a blank between them, so code k begins at
  // character 3 * k. The table test cuts them out that way, so the spacing must be kept.
  const char* codes[4];  // four codes each
};
// Edge codes 0 to 3: layout and side, edge, then the four columns (O=1 not LEF, O=1 LEF, O=2 not LEF, O=2 LEF).
const TableARow kTableARows[] = {
    {"No duplex, portrait", 0, {"C+", "S+", "S+", "C+"}},
    {"No duplex, portrait", 1, {"C+", "S-", "S+", "C-"}},
    {"No duplex, portrait", 2, {"S+", "S+", "C+", "C+"}},
    {"No duplex, portrait", 3, {"S-", "S-", "C+", "C+"}},
    {"No duplex, landscape", 0, {"S+", "C+", "C+", "S+"}},
    {"No duplex, landscape", 1, {"C-", "C+", "C-", "S-"}},
    {"No duplex, landscape", 2, {"C+", "C+", "S+", "S+"}},
    {"No duplex, landscape", 3, {"C-", "C-", "S-", "S-"}},
    {"Portrait, long-edge duplex, front", 0, {"C+", "S+", "S+", "C+"}},
    {"Portrait, long-edge duplex, front", 1, {"C+", "S-", "S-", "C-"}},
    {"Portrait, long-edge duplex, front", 2, {"S+", "S+", "C+", "C+"}},
    {"Portrait, long-edge duplex, front", 3, {"S-", "S-", "C+", "C+"}},
    {"Portrait, long-edge duplex, back", 0, {"C-", "S-", "S-", "C-"}},
    {"Portrait, long-edge duplex, back", 1, {"C-", "S+", "S+", "C+"}},
    {"Portrait, long-edge duplex, back", 2, {"S+", "S+", "C+", "C+"}},
    {"Portrait, long-edge duplex, back", 3, {"S-", "S-", "C+", "C+"}},
    {"Portrait, other duplex, front", 0, {"C+", "S+", "S+", "C+"}},
    {"Portrait, other duplex, front", 1, {"C+", "S-", "S-", "C-"}},
    {"Portrait, other duplex, front", 2, {"S+", "S+", "C+", "C+"}},
    {"Portrait, other duplex, front", 3, {"S-", "S-", "C+", "C+"}},
    {"Portrait, other duplex, back", 0, {"C+", "S+", "S+", "C+"}},
    {"Portrait, other duplex, back", 1, {"C+", "S-", "S-", "C-"}},
    {"Portrait, other duplex, back", 2, {"S-", "S-", "C-", "C-"}},
    {"Portrait, other duplex, back", 3, {"S+", "S+", "C-", "C-"}},
    {"Landscape, short-edge duplex, front", 0, {"S+", "C+", "C+", "S+"}},
    {"Landscape, short-edge duplex, front", 1, {"S-", "C+", "C-", "S-"}},
    {"Landscape, short-edge duplex, front", 2, {"C+", "C+", "S+", "S+"}},
    {"Landscape, short-edge duplex, front", 3, {"C-", "C-", "S-", "S-"}},
    {"Landscape, short-edge duplex, back", 0, {"S+", "C+", "C+", "S+"}},
    {"Landscape, short-edge duplex, back", 1, {"S-", "C+", "C-", "S-"}},
    {"Landscape, short-edge duplex, back", 2, {"C-", "C-", "S-", "S-"}},
    {"Landscape, short-edge duplex, back", 3, {"C+", "C+", "S+", "S+"}},
    {"Landscape, other duplex, front", 0, {"S+", "C+", "C+", "S+"}},
    {"Landscape, other duplex, front", 1, {"S-", "C+", "C-", "S-"}},
    {"Landscape, other duplex, front", 2, {"C+", "C+", "S+", "S+"}},
    {"Landscape, other duplex, front", 3, {"C-", "C-", "S-", "S-"}},
    {"Landscape, other duplex, back", 0, {"S-", "C-", "C-", "S-"}},
    {"Landscape, other duplex, back", 1, {"S+", "C-", "C+", "S+"}},
    {"Landscape, other duplex, back", 2, {"C+", "C+", "S+", "S+"}},
    {"Landscape, other duplex, back", 3, {"C-", "C-", "S-", "S-"}},
};
// Edge code 4: layout and side, then the four columns of four codes each.
const TableBRow kTableBRows[] = {
    {"No duplex, portrait", {"C+ S+ C- S-", "S+ S- S+ S-", "S+ C+ S- C-", "C+ C- C+ C-"}},
    {"No duplex, landscape", {"S+ C+ S- C-", "C+ C- C+ C-", "C+ S+ C- S-", "S+ S- S+ S-"}},
    {"Portrait, long-edge duplex, front", {"C+ S+ C- S-", "S+ S- S+ S-", "S+ C+ S- C-", "C+ C- C+ C-"}},
    {"Portrait, long-edge duplex, back", {"C- S+ C+ S-", "S- S+ S+ S-", "S- C+ S+ C-", "C- C+ C+ C-"}},
    {"Portrait, other duplex, front", {"C+ S+ C- S-", "S+ S- S+ S-", "S+ C+ S- C-", "C+ C- C+ C-"}},
    {"Portrait, other duplex, back", {"C+ S- C- S+", "S+ S- S- S+", "S+ C- S- C+", "C+ C- C- C+"}},
    {"Landscape, short-edge duplex, front", {"S+ C+ S- C-", "C+ C- C+ C-", "C+ S+ C- S-", "S+ S- S+ S-"}},
    {"Landscape, short-edge duplex, back", {"S+ C- S- C+", "C+ C- C- C+", "C+ S- C- S+", "S+ S- S- S+"}},
    {"Landscape, other duplex, front", {"S+ C+ S- C-", "C+ C- C+ C-", "C+ S+ C- S-", "S+ S- S+ S-"}},
    {"Landscape, other duplex, back", {"S- C+ S+ C-", "C- C+ C+ C-", "C- S+ C+ S-", "S- S+ S+ S-"}},
};

// The settings of a row's layout and side.
struct Layout {
  WORD wDuplex;      // +64
  WORD wMode;        // +66
  SHORT sOrientation;
  bool bBack;
};
// Reads the settings out of the row's title, so the titles in the tables are part of the data:
// rewording one can change what is tested. A name without a known word falls through to portrait,
// front side.
Layout LayoutOf(const std::string& name) {
  Layout l{0, 1, 1, false};
  if (name.rfind("No duplex", 0) == 0) {
    // Lower case here, because the word stands after "No duplex, "; the duplex rows begin with a
    // capital "Landscape", which is tested at position 0.
    l.sOrientation = name.find("landscape") != std::string::npos ? 2 : 1;
    return l;
  }
  l.wDuplex = 1;
  l.sOrientation = name.rfind("Landscape", 0) == 0 ? 2 : 1;
  if (name.find("long-edge") != std::string::npos)
    l.wMode = 2;
  else if (name.find("short-edge") != std::string::npos)
    l.wMode = 3;
  else
    l.wMode = l.sOrientation == 1 ? 3 : 2;  // another mode than the row's named one
  // "Back" means an even side. PlaceRow turns it into a side count of 1 before the page.
  l.bBack = name.find("back") != std::string::npos;
  return l;
}

// The offsets of a code with GL = 60 and GS = 120 dots (0.1 and 0.2 inch at
// 600 dpi), and whether it crosses the gutters.
struct Shifted {
  LONG x, y;
  bool bCrossed;
};
// Examples: "S+" is (60, 120) straight, "C-" is (-120, -60) crossed. An unscaled single page
// starts at (0, 0), so these are the full offsets and not amounts to be added.
Shifted OffsetOf(const std::string& code) {
  constexpr LONG kGL = 60, kGS = 120;
  const LONG sign = code[1] == '+' ? 1 : -1;
  if (code[0] == 'S') return {sign * kGL, sign * kGS, false};
  return {sign * kGS, sign * kGL, true};
}

class GutterTablesTest : public SheetPlacementTest {
 protected:
  // One page placed with the row's settings; its offsets and crossed flag.
  Shifted PlaceRow(const Layout& l, BYTE edge, WORD wO, bool bLef, WORD wSubA, WORD wSubB, WORD wF0, WORD wF1) {
    // Bit 17 of the capability word is needed for the edge settings to count; without it all rows
    // would place alike.
    Build(1u << 17);
    PDMAIN& m = Main();
    m.Duplex.wFlags = l.wDuplex;
    m.Duplex.wDuplex = l.wMode;
    m.dwFlags |= 1u << 17;  // reduce-to-fit off: negative shifts apply
    m.Binding.dGutter = 0.1;
    m.Binding.dGutterY = 0.2;
    // Edge code in the low bits, bit 9 for binding edge on, O in bits 10 and 11, then the two
    // sub-fields at bits 12 and 14. Edge 4 with O = 2, first sub-field 3 and second 0 packs to
    // 0x3A04.
    m.wFeedingEdge = static_cast<WORD>(edge | (1u << 9) | (wO << 10) | (wSubA << 12) | (wSubB << 14));
    m.wFeedingEdge2 = static_cast<WORD>(wF0 | (wF1 << 2));
    Dm().dmOrientation = l.sOrientation;
    job->bLongEdgeFeed = bLef;
    // Place counts one side further, to 2, which makes the page a back without a first page having
    // to be printed.
    if (l.bBack) placement->SetSideCount(1);  // this page is side 2
    Place();
    return {T().lOffsetX, T().lOffsetY, placement->IsGutterCrossed()};
  }
  // Uses EXPECT and not ASSERT, so one wrong cell does not hide the others; the text names the
  // row, the column and the code.
  void Expect(const Shifted& got, const std::string& code, const std::string& where) {
    const Shifted want = OffsetOf(code);
    EXPECT_EQ(got.x, want.x) << where << " " << code;
    EXPECT_EQ(got.y, want.y) << where << " " << code;
    EXPECT_EQ(got.bCrossed, want.bCrossed) << where << " " << code;
  }
};

// 40 rows of four columns, each placed as a page on a fresh job. The sub-fields are passed as 0,
// since the edge codes 0 to 3 decide without them.
TEST_F(GutterTablesTest, EveryCellOfTableAThroughThePlacement) {
  for (const TableARow& row : kTableARows) {
    const Layout l = LayoutOf(row.layout);
    for (int col = 0; col < 4; ++col) {
      // The columns alternate between not LEF and LEF, and O goes from 1 to 2 at the third: column
      // 3 is O = 2 with LEF.
      const WORD wO = col < 2 ? 1 : 2;
      const bool bLef = col % 2 == 1;
      const std::string where = std::string(row.layout) + ", edge " + std::to_string(row.edge) + ", column " +
                                std::to_string(col);
      Expect(PlaceRow(l, row.edge, wO, bLef, 0, 0, 0, 0), row.codes[col], where);
    }
  }
}

// Edge code 4 needs more fields to pick one of the four codes in a cell. Fed by the long edge, the
// orientation chooses the sub-field and its value is the code's position. Otherwise F picks the
// first or second pair and the sub-field the code within the pair.
TEST_F(GutterTablesTest, EveryCellOfTableBThroughThePlacement) {
  for (const TableBRow& row : kTableBRows) {
    const Layout l = LayoutOf(row.layout);
    const bool bPortrait = l.sOrientation == 1;
    for (int col = 0; col < 4; ++col) {
      const WORD wO = col < 2 ? 1 : 2;
      const bool bLef = col % 2 == 1;
      const std::string codes = row.codes[col];
      for (int k = 0; k < 4; ++k) {
        const std::string code = codes.substr(3 * k, 2);
        WORD subA = 0, subB = 0, f0 = 0, f1 = 0;
        if (!bLef) {
          // F = 2 or not, by orientation; the sub-field 0-1 or 2-3, by O.
          const WORD f = k < 2 ? 2 : 0;
          // One value stands for each half of the range, 1 for 0-1 and 3 for 2-3. Code 2 of a
          // portrait row thus comes from F = 0 and sub-field 1.
          const WORD sub = k % 2 == 0 ? 1 : 3;
          (bPortrait ? f0 : f1) = f;
          (wO == 1 ? subA : subB) = sub;
          // The other fields hold the opposite values, which must not count.
          (bPortrait ? f1 : f0) = static_cast<WORD>(2 - f);
          (wO == 1 ? subB : subA) = static_cast<WORD>(3 - sub + 1) & 3;
        } else {
          (bPortrait ? subA : subB) = static_cast<WORD>(k);
          (bPortrait ? subB : subA) = static_cast<WORD>(3 - k);
        }
        const std::string where = std::string(row.layout) + ", column " + std::to_string(col) + ", code " +
                                  std::to_string(k);
        Expect(PlaceRow(l, 4, wO, bLef, subA, subB, f0, f1), code, where);
      }
    }
  }
}

// The gutters may cross without the page moving: the crossed flag tells which rule was chosen, the
// offsets what became of it. The test holds the two apart for both reasons a shift can vanish.
TEST_F(GutterTablesTest, ReduceToFitDropsNegativeShiftsAndBothGuttersZeroShiftNothing) {
  // Portrait, long-edge duplex, back, edge 0, O=1 not LEF: C- (crossed).
  const Layout l = LayoutOf("Portrait, long-edge duplex, back");
  // The settings are written out here because PlaceRow switches reduce-to-fit off, while this part
  // needs it on. The code C- would give (-120, -60) and both parts are dropped.
  Build(1u << 17);
  Main().Duplex.wFlags = 1;
  Main().Duplex.wDuplex = 2;
  Main().Binding.dGutter = 0.1;
  Main().Binding.dGutterY = 0.2;
  Main().wFeedingEdge = static_cast<WORD>(0 | (1u << 9) | (1u << 10));
  placement->SetSideCount(1);
  Place();
  EXPECT_EQ(T().lOffsetX, 0);
  EXPECT_EQ(T().lOffsetY, 0);
  EXPECT_TRUE(placement->IsGutterCrossed());
  // With both gutters 0 the tables still cross, but nothing moves.
  Shifted got = PlaceRow(l, 0, 1, false, 0, 0, 0, 0);
  // This call still has the gutters of 0.1 and 0.2 inch; it confirms that the row does cross. The
  // part with zero gutters follows.
  EXPECT_TRUE(got.bCrossed);
  Build(1u << 17);
  Main().Duplex.wFlags = 1;
  Main().Duplex.wDuplex = 2;
  // With reduce-to-fit off a negative shift would be applied, so the zero offsets below come from
  // the gutters, which a fresh job leaves at 0.
  Main().dwFlags |= 1u << 17;
  Main().wFeedingEdge = static_cast<WORD>(0 | (1u << 9) | (1u << 10));
  placement->SetSideCount(1);
  Place();
  EXPECT_EQ(T().lOffsetX, 0);
  EXPECT_EQ(T().lOffsetY, 0);
  EXPECT_TRUE(placement->IsGutterCrossed());
}

}  // namespace
