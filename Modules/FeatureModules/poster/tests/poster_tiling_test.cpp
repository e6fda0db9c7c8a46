// The print-time poster: its place in the poster interface, the tile
// orders and the print range, the sheet geometry it writes into the job's
// page transform, and the crop and assembly marks it draws.
#include "poster/poster.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devmode_blocks_test_support.h"
#include "fake_print_job.h"
#include "framework/drawing/obj_bitmap.h"
#include "framework/drawing/obj_brush.h"
#include "framework/pdl_module_api.h"
#include "framework/pdmain.h"
#include "poster/poster_digits.h"
#include "printer_data_model_test_support.h"
#include "platform/winddi.h"
#include "vtable_slots.h"

namespace {

using zvtest::BlockAt;
using zvtest::DevModeWithArea;
using zvtest::PutPrivateBlock;

// A line or a digit the poster drew.
struct Line {
  POINT from, to;
  DWORD mix;
  // Taken from the brush of a PDL line, or 0xFFFFFFFF when the event carries none. The render
  // recorder stores 0 here, so a colour check means something only for PDL lines.
  COLORREF color;
};
struct Digit {
  int value;  // -1: not one of the built-in digits
  LONG x, y;
};

// Recognises a digit by its bitmap alone: size, depth, palette and then the exact bits. A null
// bitmap or a null part of one gives -1, as does any other mismatch, so a wrong format fails a
// test just like a wrong digit.
int DigitOf(CApiObjBitmap* pBitmap) {
  const BITMAPINFOHEADER* h = pBitmap ? pBitmap->GetBitmapInfo() : nullptr;
  const RGBQUAD* c = pBitmap ? pBitmap->GetColorTable() : nullptr;
  const BYTE* pBits = pBitmap ? static_cast<const BYTE*>(pBitmap->GetBits()) : nullptr;
  if (!h || !c || !pBits || h->biWidth != 30 || h->biHeight != 44 || h->biBitCount != 1 || h->biClrUsed != 2 ||
      h->biClrImportant != 2 || h->biCompression != 0)
    return -1;
  // Palette entry 0 must be pure red, and entry 1 must have full red and blue. Clear bits
  // therefore print as the red strokes, which agrees with the digit tables, where strokes are
  // clear bits.
  if (c[0].rgbRed != 255 || c[0].rgbGreen != 0 || c[0].rgbBlue != 0 || c[1].rgbRed != 255 || c[1].rgbBlue != 255)
    return -1;
  for (int d = 0; d < 10; ++d)
    if (std::memcmp(pBits, kPosterDigitBits[d], kPosterDigitBytes) == 0) return d;
  return -1;
}

// Stands in for the PDL module when raster mode is off. Only the line, bitmap and brightness calls
// are recorded; the rest return neutral values to satisfy the abstract interface.
class RecordingPdl : public CApiPDL {
 public:
  std::vector<Line> lines;
  std::vector<Digit> digits;
  // Keeps the calls in order along with their phase, so a test can check that the brightness reset
  // comes before the first digit.
  std::vector<std::string> calls;

  void SetPrintJob(CApiPrintJob*) override {}
  void DevModeChanged() override {}
  void SetPdlIndex(INT) override {}
  INT GetPdlIndex() override { return 0; }
  INT EmitStartDoc(INT) override { return 0; }
  INT EmitStartPage(INT, ULONGLONG) override { return 0; }
  INT EmitEndPage(INT, BYTE) override { return 0; }
  INT EmitEndDoc(INT) override { return 0; }
  INT EmitTextOut(INT, TextOutEvent*) override { return 0; }
  INT EmitStretchBlt(INT, StretchBltEvent*, INT) override { return 0; }
  INT EmitBitBlt(INT nPhase, BitBltEvent* e) override {
    calls.push_back("EmitBitBlt(" + std::to_string(nPhase) + ")");
    EXPECT_EQ(e->dwForeRop, static_cast<DWORD>(SRCCOPY));
    EXPECT_EQ(e->lDstWidth, 30);
    EXPECT_EQ(e->lDstHeight, 44);
    digits.push_back(Digit{DigitOf(e->pSource), e->lDstLeft, e->lDstTop});
    return 1;
  }
  INT EmitPatBlt(INT, PatBltEvent*) override { return 0; }
  INT EmitLineTo(INT nPhase, LineToEvent* e) override {
    calls.push_back("EmitLineTo(" + std::to_string(nPhase) + ")");
    EXPECT_EQ(e->dwPointCount, 2u);
    // Both the brush and its LOGBRUSH may be missing. The fallback differs from black, which is 0,
    // so a line without a brush cannot pass the colour check.
    const COLORREF color = e->pBrush && e->pBrush->GetLogBrush() ? e->pBrush->GetLogBrush()->lbColor : 0xFFFFFFFF;
    lines.push_back(Line{e->ptStart, e->ptEnd, e->dwMix, color});
    return 1;
  }
  INT EmitFillRect(INT, FillRectEvent*) override { return 0; }
  INT EmitFillPath(INT, FillPathEvent*) override { return 0; }
  INT EmitStrokePath(INT, StrokePathEvent*) override { return 0; }
  INT EmitStrokeAndFillPath(INT, StrokeAndFillPathEvent*) override { return 0; }
  INT EmitPassThrough(INT, LPVOID) override { return 0; }
  INT EmitDownloadTpdlFont(INT, LPVOID) override { return 0; }
  INT EmitScanLines(INT, ScanLinesEvent*) override { return 0; }
  bool NotifyPlugInDraw(INT, RECTL, FLOAT, INT, LPVOID) override { return false; }
  bool NotifyPlugInDraw2(INT, RECTL, FLOAT, INT, LPVOID) override { return false; }
  bool EnterDeviceSpaceA() override { return false; }
  INT LeaveDeviceSpaceA() override { return 0; }
  bool CapabilityA() override { return false; }
  bool CapabilityB() override { return false; }
  bool EnterDeviceSpaceB() override { return false; }
  INT LeaveDeviceSpaceB() override { return 0; }
  bool EnterDeviceSpaceC() override { return false; }
  INT LeaveDeviceSpaceC() override { return 0; }
  void PrepareStartDoc() override {}
  bool NotifyPlugInDraw3(INT, RECTL, FLOAT, INT, LPVOID) override { return false; }
  bool EnterDeviceSpaceD() override { return false; }
  void LeaveDeviceSpaceD() override {}
  bool IsColorPage() override { return false; }
  void SetBrightnessContrast(INT b, INT c) override {
    calls.push_back("SetBrightnessContrast(" + std::to_string(b) + "," + std::to_string(c) + ")");
  }
};

// Takes the drawing when dwRasterFlags is 1. Having its own lists lets a test show that marks went
// to one module and not to the other.
class RecordingRender : public CApiRender {
 public:
  std::vector<Line> lines;
  std::vector<Digit> digits;
  CApiRender* SetPrintJob(CApiPrintJob*) override { return this; }
  void DevModeChanged() override {}
  CApiRender* SetRenderIndex(INT) override { return this; }
  INT GetRenderIndex() override { return 0; }
  bool RenderLineTo(LineToEvent* e) override {
    lines.push_back(Line{e->ptStart, e->ptEnd, e->dwMix, 0});
    return true;
  }
  bool RenderBitBlt(BitBltEvent* e, INT) override {
    digits.push_back(Digit{DigitOf(e->pSource), e->lDstLeft, e->lDstTop});
    return true;
  }
};

class PosterPrinterData : public mdtest::CTestPrinterData {
 public:
  // An A4 sheet at 600 dpi: 210 mm is about 4960 pixels and 297 mm about 7016. The expected values
  // of the geometry tests are worked out from these two numbers.
  SIZEL printable{4960, 7016};
  INT nPlatform = 2;
  bool GetPrintableSizeDevUnits(SIZEL* pSize, INT, CApiPrintJob*) override {
    *pSize = printable;
    return true;
  }
  INT GetPlatform() override { return nPlatform; }
};

class PosterJob : public CFakePrintJob {
 public:
  CApiPrinterData* pData = nullptr;
  RecordingPdl pdl;
  RecordingRender render;
  // The poster writes its scale and offsets here, and the tests read them back. It is shared by
  // all posters of a test, so it is reset where an old value could hide a missing write.
  PageTransform transform{};
  CApiPrinterData* GetPrinterData() override { return pData; }
  CApiPDL* GetPdlObject() override { return &pdl; }
  CApiRender* GetRenderObject() override { return &render; }
  PageTransform* GetPageTransform() override { return &transform; }
  CApiObjBrush* CreateBrushObject(DWORD) override { return new CObjBrush(nullptr); }
  CApiObjBitmap* CreateBitmapObject(DWORD) override {
    // Simulates a failed creation. The flag is read at each call, so a test can set it after the
    // sheet has been computed.
    if (bNoBitmaps) return nullptr;
    auto* p = new CObjBitmap();
    p->AttachJob(this, 0);
    return p;
  }
  bool bNoBitmaps = false;
};

// A poster whose digit "0" measures 60 pixels, and whose tile orders can
// be made to fail.
class MeasuredPoster : public CPoster {
 public:
  // Fixes the margin regardless of the fonts installed: a poster page leaves twice this size on
  // each side, 120 pixels. A value of 0 or less turns the real measurement back on.
  LONG lDigit = 60;
  bool bFailOrders = false;
  DWORD dwFailFrom = 0;  // the allocation (from 0) that fails first
  DWORD dwAllocations = 0;

 protected:
  LONG MeasureDigitZero(HDC hdc) override { return lDigit > 0 ? lDigit : CPoster::MeasureDigitZero(hdc); }
  PosterTile* AllocateOrder(DWORD dwEntries) override {
    // The counter moves only while bFailOrders is set, because && stops early. With dwFailFrom 1
    // the first table is made, and the second and later ones fail.
    if (bFailOrders && dwAllocations++ >= dwFailFrom) return nullptr;
    return CPoster::AllocateOrder(dwEntries);
  }
};

struct Settings {
  // Tests fill this struct by position, as in {0x00020002, 0, 1, "2"}, so a field inserted in the
  // middle would silently shift their values.
  DWORD dwTiling = 0x00020002;
  WORD wFormat = 0;
  WORD wRange = 0;
  const char* pszRange = "";
  DWORD bOverlap = 0;
  DWORD dwOverlap = 0;
  DWORD bCrop = 0;
  DWORD bAssembly = 0;
  int nTileCount = -1;  // -1: across x down
  // Lets a test announce a block shorter than its layout, while Use still writes all the fields.
  DWORD dwBlockSize = kPosterBlockSize;
};

class PosterTest : public testing::Test {
 protected:
  void SetUp() override {
    pd.UseSetup();
    job.pData = &pd;
  }
  void Use(const Settings& s) {
    dm = DevModeWithArea(kPrivateAreaSize);
    auto* pDm = reinterpret_cast<DEVMODEW*>(dm.data());
    // At 600 dpi an overlap of 500 thousandths of an inch is 300 pixels, the figure the overlap
    // tests count on.
    pDm->dmPrintQuality = 600;
    pDm->dmYResolution = 600;
    pDm->dmOrientation = 1;
    const DWORD end = PutPrivateBlock(dm, 0, kBlockIdMain, kPrivateBlockVersion, kMainBlockSize);
    reinterpret_cast<PDMAIN*>(BlockAt(dm, 0))->wFitScale = 100;
    PutPrivateBlock(dm, end, kBlockIdPoster, kPrivateBlockVersion, s.dwBlockSize);
    PosterBlock b{};
    b.bOverlap = s.bOverlap;
    b.bCropMarks = s.bCrop;
    b.bAssemblyMarks = s.bAssembly;
    b.dwTiling = s.dwTiling;
    b.wPrintFormat = s.wFormat;
    b.wPrintRange = s.wRange;
    std::strncpy(b.szPageRange, s.pszRange, sizeof(b.szPageRange) - 1);
    b.dwOverlap = s.dwOverlap;
    // The default count follows the tiling, so 0x00020003 gives 3 x 2 = 6. An explicit count may
    // disagree with the grid, which one printed-order case uses to ask for 25 tiles of a 2 x 2
    // poster.
    b.dwTileCount = s.nTileCount >= 0 ? static_cast<DWORD>(s.nTileCount) : (s.dwTiling & 0xFFFF) * (s.dwTiling >> 16);
    std::memcpy(BlockAt(dm, end) + kPrivateBlockHeaderSize, reinterpret_cast<const BYTE*>(&b) + kPrivateBlockHeaderSize,
                sizeof(b) - kPrivateBlockHeaderSize);
    pd.UseDevMode(dm);
  }
  // The sheet of a poster page: rectangle, scale and shift of tile index i.
  void PosterSheet(MeasuredPoster& poster, DWORD i, RECT* pSheet) {
    // The index has to be set before the computations, since the outline and the shift belong to
    // one particular tile.
    poster.SetTileIndex(i);
    poster.SetProofSheet(0);
    *pSheet = RECT{0, 0, 0, 0};
    // The three steps run in this order because each builds on the last: the crop outline comes
    // first, the scale and centring are fitted to it, and the shift uses both. The ASSERT macros
    // need a void function, hence the result through pSheet.
    ASSERT_TRUE(poster.ComputePageRect(0, pSheet));
    // Scale and shift each get their own copy, so pSheet returns exactly what ComputePageRect left
    // in it.
    RECT copy = *pSheet;
    ASSERT_TRUE(poster.ComputeScale(0, &copy));
    copy = *pSheet;
    ASSERT_TRUE(poster.ComputeTileShift(0, &copy));
  }
  // Recovers each tile's column and row from the offsets the poster wrote, which tests the order
  // without reaching into its tables.
  std::vector<std::pair<DWORD, DWORD>> PrintedOrder(MeasuredPoster& poster) {
    std::vector<std::pair<DWORD, DWORD>> out;
    for (DWORD i = 0; i < poster.GetSelectedTileCount(); ++i) {
      RECT sheet;
      PosterSheet(poster, i, &sheet);
      RECT crop{};
      poster.GetCropOutline(&crop);
      const LONG cw = crop.right - crop.left, ch = crop.bottom - crop.top;
      // Without overlap the shift is crop + centring - size x index.
      const LONG x = crop.left + poster.GetCentring().x - job.transform.lOffsetX;
      const LONG y = crop.top + poster.GetCentring().y - job.transform.lOffsetY;
      // With a crop outline 4720 wide at 120 and no centring across, column 1 has offset -4600;
      // 120 + 4600 = 4720, and dividing by 4720 gives 1.
      out.emplace_back(static_cast<DWORD>(x / cw), static_cast<DWORD>(y / ch));
    }
    return out;
  }

  PosterPrinterData pd;
  PosterJob job;
  std::vector<BYTE> dm;
};

TEST(PosterInterfaceTest, OperationsSitInTheSlotsOfThePosterInterface) {
  // The module's poster answers every operation of the interface at the
  // interface's place.
  zv::test::ExpectConsecutiveSlots(
      {ZV_SLOT_OF(CPoster, SetPrintJob), ZV_SLOT_OF(CPoster, DevModeChanged), ZV_SLOT_OF(CPoster, SetIndex),
       ZV_SLOT_OF(CPoster, GetIndex), ZV_SLOT_OF(CPoster, GetEventTable), ZV_SLOT_OF(CPoster, IsKind),
       ZV_SLOT_OF(CPoster, Init), ZV_SLOT_OF(CPoster, Init2), ZV_SLOT_OF(CPoster, IsPoster),
       ZV_SLOT_OF(CPoster, IsModeOneOrTwo), ZV_SLOT_OF(CPoster, IsModeZeroOrTwo), ZV_SLOT_OF(CPoster, GetTiling),
       ZV_SLOT_OF(CPoster, GetTileCount), ZV_SLOT_OF(CPoster, GetSelectedTileCount),
       ZV_SLOT_OF(CPoster, GetCropOutline), ZV_SLOT_OF(CPoster, IsFlag20Set), ZV_SLOT_OF(CPoster, IsFlag24Set),
       ZV_SLOT_OF(CPoster, SetTileIndex), ZV_SLOT_OF(CPoster, SetProofSheet), ZV_SLOT_OF(CPoster, ComputeScale),
       ZV_SLOT_OF(CPoster, ComputeTileShift), ZV_SLOT_OF(CPoster, ComputePageRect),
       ZV_SLOT_OF(CPoster, IntersectRect), ZV_SLOT_OF(CPoster, DrawMarks), ZV_SLOT_OF(CPoster, DrawAssemblyMarks)},
      2);
  // The override has to reuse the interface's slot. If its signature drifted, the class would gain
  // a new slot and callers through CApiPoster would miss it.
  EXPECT_EQ(zv::test::SlotOf(&CPoster::DrawAssemblyMarks), zv::test::SlotOf(&CApiPoster::DrawAssemblyMarks));
  CPoster poster;
  EXPECT_TRUE(poster.IsKind(6));
  EXPECT_FALSE(poster.IsKind(2));
  EXPECT_EQ(poster.GetEventTable(), nullptr);
  // No printer data: one sheet, no poster.
  EXPECT_EQ(poster.GetTiling(), 0x00010001u);
  EXPECT_FALSE(poster.IsPoster());
}

TEST(PosterRangeTest, TilesThePrintRangeSelects) {
  struct Case {
    WORD wRange;
    const char* pszText;
    std::vector<DWORD> selected;  // of tiles 1 to 12
  };
  // Range kind 0 takes all tiles and ignores the text, kind 2 takes none, and kind 1 reads the
  // text. An empty text selects all, while one with no number selects none. A closed range needs
  // an end above its start, so "3-3" is empty.
  const Case cases[] = {
      {0, "1", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {2, "", {}},
      {1, "", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {1, "1,3,5-12", {1, 3, 5, 6, 7, 8, 9, 10, 11, 12}},
      {1, "3-", {3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {1, "3-3", {}},
      {1, "5-3", {}},
      {1, "abc", {}},
      {1, ",,", {}},
      {1, "2-4-6", {2, 3, 4, 5, 6}},
      {1, "1, 7 ,x9", {1, 7, 9}},
      {1, "0", {}},
      {1, "11,", {11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszText);
    std::vector<DWORD> got;
    for (DWORD n = 1; n <= 12; ++n)
      if (IsPosterTileSelected(n, c.wRange, c.pszText, 260)) got.push_back(n);
    EXPECT_EQ(got, c.selected);
    // Tiles count from 1, and number 0 is refused whatever the text says.
    EXPECT_FALSE(IsPosterTileSelected(0, 1, c.pszText, 260));
  }
  // The text is read no further than its field.
  const char unterminated[4] = {'1', '2', '3', '4'};
  // The length 2 cuts the text to "12", so tile 12 is selected and 1234 is not. Without the limit,
  // the read would run off the unterminated array.
  EXPECT_TRUE(IsPosterTileSelected(12, 1, unterminated, 2));
  EXPECT_FALSE(IsPosterTileSelected(1234, 1, unterminated, 2));
}

TEST_F(PosterTest, PrintedOrderOfARangeAndOfAllTiles) {
  struct Case {
    Settings s;
    std::vector<std::pair<DWORD, DWORD>> order;
  };
  // Tile n lies in column (n - 1) % across and row (n - 1) / across, so tile 6 of a 3 x 3 poster
  // is (2, 1). In "1,3,5-12" the tiles 10 to 12 do not exist, which leaves seven.
  const Case cases[] = {
      {{0x00030003, 0, 1, "1,3,5-12"}, {{0, 0}, {2, 0}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}},
      {{0x00020002, 0, 0, "1"}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {{0x00020002, 0, 1, "2"}, {{1, 0}}},
      // 3 across, 2 down: row by row, left to right.
      {{0x00020003, 0, 1, "4-"}, {{0, 1}, {1, 1}, {2, 1}}},
      // A tile count above the grid prints no tile past it.
      {{0x00020002, 0, 0, "", 0, 0, 0, 0, 25}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {{0x00020002, 0, 1, "1-", 0, 0, 0, 0, 25}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {{0x00020002, 0, 1, "9"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s.pszRange);
    Use(c.s);
    MeasuredPoster poster;
    poster.SetPrintJob(&job);
    ASSERT_TRUE(poster.Init(&job));
    ASSERT_TRUE(poster.Init2(&job));
    // Checked before the order because PrintedOrder loops up to this same count. For "9" on four
    // tiles it is 0 and no sheet is computed.
    EXPECT_EQ(poster.GetSelectedTileCount(), c.order.size());
    EXPECT_EQ(PrintedOrder(poster), c.order);
  }
}

TEST_F(PosterTest, IsPosterFormatsAndMarkFlags) {
  struct Case {
    DWORD dwTiling;
    bool bPoster;
  };
  // Any tiling other than 0 counts as a poster, even 1 x 1 and even 0x00000003 with no rows.
  // IsPoster is therefore no proof of more than one sheet.
  for (const Case& c : {Case{0x00010001, true}, Case{0, false}, Case{0x00020002, true}, Case{0x00020001, true},
                        Case{0x00000003, true}}) {
    Settings s;
    s.dwTiling = c.dwTiling;
    Use(s);
    CPoster poster;
    poster.SetPrintJob(&job);
    EXPECT_EQ(poster.IsPoster(), c.bPoster) << std::hex << c.dwTiling;
  }
  // A block too short for its layout is none.
  Settings shortBlock;
  // Four bytes short is enough for the block to be ignored as a whole: the tiling falls back to 1
  // x 1 and not to the 2 x 2 stored in it.
  shortBlock.dwBlockSize = kPosterBlockSize - 4;
  Use(shortBlock);
  CPoster none;
  none.SetPrintJob(&job);
  EXPECT_FALSE(none.IsPoster());
  EXPECT_EQ(none.GetTiling(), 0x00010001u);

  struct FormatCase {
    WORD wFormat;
    DWORD bCrop, bAssembly;
    bool bOne, bZero, bCropDrawn, bAssemblyDrawn;
  };
  // Formats 0 and 2 pass the two mark settings through. Format 1 overrides them: crop marks are on
  // although bCrop is 0, and assembly marks are off although bAssembly is 1.
  for (const FormatCase& c : {FormatCase{0, 0, 0, false, true, false, false}, FormatCase{0, 1, 1, false, true, true, true},
                              FormatCase{1, 0, 1, true, false, true, false}, FormatCase{2, 1, 1, true, true, true, true},
                              FormatCase{2, 0, 1, true, true, false, true}}) {
    Settings s;
    s.wFormat = c.wFormat;
    s.bCrop = c.bCrop;
    s.bAssembly = c.bAssembly;
    Use(s);
    CPoster poster;
    poster.SetPrintJob(&job);
    SCOPED_TRACE(c.wFormat);
    EXPECT_EQ(poster.IsModeOneOrTwo(), c.bOne);
    EXPECT_EQ(poster.IsModeZeroOrTwo(), c.bZero);
    EXPECT_EQ(poster.IsFlag20Set(), c.bCropDrawn);
    EXPECT_EQ(poster.IsFlag24Set(), c.bAssemblyDrawn);
    EXPECT_EQ(poster.GetTileCount(), 4u);
  }
}

TEST_F(PosterTest, TwoByTwoGeometryOnAnA4SheetAt600Dpi) {
  struct Case {
    DWORD bOverlap;
    DWORD dwTile;
    float fScale;
    POINT centring;
    POINT shift;
  };
  // Without overlap, two tiles of 4720 cover 9440 pixels, and 9440 / 4960 = 1.9032 is the smaller
  // ratio. The spare height, 13552 - 13353, is halved to 99. Tile 3 is then moved by 120 - 4720 =
  // -4600 and 120 + 99 - 6776 = -6557.
  for (const Case& c : {Case{0, 3, 1.9032f, {0, 99}, {-4600, -6557}}, Case{1, 1, 1.8427f, {0, 161}, {-4300, 281}}}) {
    SCOPED_TRACE(c.bOverlap);
    // With overlap, 300 pixels go once from each direction: 9140 / 4960 = 1.8427, and tile 1
    // starts at 120 - (4720 - 300) = -4300.
    Settings s;
    s.bOverlap = c.bOverlap;
    s.dwOverlap = 500;
    Use(s);
    MeasuredPoster poster;
    poster.SetPrintJob(&job);
    poster.Init(&job);
    poster.Init2(&job);
    job.transform = PageTransform{};
    RECT sheet;
    PosterSheet(poster, c.dwTile, &sheet);
    EXPECT_EQ(sheet.right, 4960);
    EXPECT_EQ(sheet.bottom, 7016);
    RECT crop{};
    poster.GetCropOutline(&crop);
    // The margin is twice the measured digit, 2 x 60, on all four sides. It leaves room for the
    // assembly numbers outside the outline.
    EXPECT_EQ(crop.left, 120);
    EXPECT_EQ(crop.top, 120);
    EXPECT_EQ(crop.right, 4840);
    EXPECT_EQ(crop.bottom, 6896);
    EXPECT_EQ(poster.GetCentring().x, c.centring.x);
    EXPECT_EQ(poster.GetCentring().y, c.centring.y);
    EXPECT_NEAR(job.transform.fScale, c.fScale, 0.0001f);
    EXPECT_EQ(job.transform.dwFlags & 3u, 3u);
    EXPECT_EQ(job.transform.lOffsetX, c.shift.x);
    EXPECT_EQ(job.transform.lOffsetY, c.shift.y);
  }
}

TEST_F(PosterTest, OverlapOnPosterPagesAndProofSheetCells) {
  // 500 thousandths at 600 dpi: 300 pixels on a poster page, so the second
  // column starts 300 pixels before the first one ends.
  struct Case {
    DWORD dwTiling;
    BYTE bCell;
    LONG lOverlap;
  };
  // The same 500 thousandths shrink on a proof sheet cell, to 150 pixels for 2 x 2 and 225 for the
  // two-tile posters.
  for (const Case& c : {Case{0x00020002, 0, 300}, Case{0x00020002, 1, 150}, Case{0x00020001, 1, 225},
                        Case{0x00010002, 1, 225}}) {
    SCOPED_TRACE(std::to_string(c.dwTiling) + " " + std::to_string(c.bCell));
    Settings s;
    s.dwTiling = c.dwTiling;
    s.bOverlap = 1;
    s.dwOverlap = 500;
    Use(s);
    MeasuredPoster poster;
    poster.SetPrintJob(&job);
    poster.Init2(&job);
    RECT cell{0, 0, 1000, 1400};
    const bool bAcross = (c.dwTiling & 0xFFFF) > 1;
    // Tile 0 and the next one along the tiling's longer side.
    LONG shifts[2];
    for (DWORD i = 0; i < 2; ++i) {
      // In a tiling one tile wide, the next tile is the one below, at index 1 times the row;
      // otherwise it is the neighbour to the right.
      poster.SetTileIndex(i == 0 ? 0 : (bAcross ? 1 : (c.dwTiling & 0xFFFF)));
      RECT r = cell;
      poster.ComputePageRect(c.bCell, &r);
      RECT copy = r;
      poster.ComputeScale(c.bCell, &copy);
      copy = r;
      poster.ComputeTileShift(c.bCell, &copy);
      shifts[i] = bAcross ? job.transform.lOffsetX : job.transform.lOffsetY;
    }
    RECT crop{};
    poster.GetCropOutline(&crop);
    const LONG size = bAcross ? crop.right - crop.left : crop.bottom - crop.top;
    // Margin and centring are the same for both tiles and cancel out, so the difference is the
    // bare step: tile size less overlap.
    EXPECT_EQ(shifts[0] - shifts[1], size - c.lOverlap);
  }
}

TEST_F(PosterTest, ProofSheetCellGeometry) {
  Use(Settings{});
  MeasuredPoster poster;
  poster.SetPrintJob(&job);
  poster.Init2(&job);
  poster.SetTileIndex(3);
  poster.SetProofSheet(1);
  // The cell is 1000 x 1400 and does not start at the origin, so an offset that forgot the cell's
  // position would show.
  RECT cell{100, 200, 1100, 1600};
  ASSERT_TRUE(poster.ComputePageRect(1, &cell));
  EXPECT_EQ(cell.left, 100);  // the caller's rectangle stays
  RECT crop{};
  poster.GetCropOutline(&crop);
  // The margin 2 x 60 shared by the two tiles across.
  EXPECT_EQ(crop.left, 160);
  EXPECT_EQ(crop.top, 260);
  EXPECT_EQ(crop.right, 1040);
  EXPECT_EQ(crop.bottom, 1540);
  RECT copy = cell;
  poster.ComputeScale(1, &copy);
  // Poster area 1760 x 2560 on a page extent of 2025 x 2825 (one gap of 25
  // each way).
  const float s = 1760.0f / 2025.0f;
  EXPECT_NEAR(job.transform.fScale, s, 1e-6f);
  EXPECT_EQ(poster.GetCentring().x, 0);
  // The width limits the scale to about 0.869. The page is then 2455 high in an area of 2560, and
  // half of the rest, cut to a whole number, gives 52.
  EXPECT_EQ(poster.GetCentring().y, static_cast<LONG>((2560.0f - s * 2825.0f) / 2.0f));
  copy = cell;
  poster.ComputeTileShift(1, &copy);
  // Tile 3 is the second column and second row, so one tile of 880 x 1280 is taken off the
  // outline's corner; there is no overlap here.
  EXPECT_EQ(job.transform.lOffsetX, 160 - 880);
  EXPECT_EQ(job.transform.lOffsetY, 260 + poster.GetCentring().y - 1280);

  // Unequal tilings on a cell: 1.4 for the halves, 1.425 for the others.
  for (const auto& [dwTiling, fFactor] : {std::pair{0x00020001u, 1.4f}, std::pair{0x00040002u, 1.425f}}) {
    Settings s2;
    s2.dwTiling = dwTiling;
    Use(s2);
    MeasuredPoster p2;
    p2.SetPrintJob(&job);
    p2.Init2(&job);
    RECT r{0, 0, 1000, 1400};
    p2.ComputePageRect(1, &r);
    RECT c2 = r;
    job.transform = PageTransform{};
    p2.ComputeScale(1, &c2);
    RECT crop2{};
    p2.GetCropOutline(&crop2);
    const LONG a = static_cast<LONG>(dwTiling & 0xFFFF), d = static_cast<LONG>(dwTiling >> 16);
    // Width and height come from the outline that the poster reports, so this part tests only the
    // scale and its factor, whatever margin a tiling gets.
    const float W = static_cast<float>((crop2.right - crop2.left) * a);
    const float H = static_cast<float>((crop2.bottom - crop2.top) * d);
    const float Ws = static_cast<float>(1000 * a + (a - 1) * 25), Hs = static_cast<float>(1400 * d + (a - 1) * 25);
    EXPECT_NEAR(job.transform.fScale, std::min(W / Ws, H / Hs) * fFactor, 1e-5f) << std::hex << dwTiling;
  }
}

TEST_F(PosterTest, TheDigitZeroIsMeasuredInTheSystemFont) {
  Use(Settings{});
  MeasuredPoster poster;
  poster.lDigit = 0;  // measured for real
  poster.SetPrintJob(&job);
  poster.Init2(&job);
  RECT sheet{};
  poster.ComputePageRect(0, &sheet);
  // 11 points at 600 dpi: about 66 pixels of figure height.
  EXPECT_GT(poster.GetMeasuredDigitSize(), 40);
  EXPECT_LT(poster.GetMeasuredDigitSize(), 100);
  RECT crop{};
  poster.GetCropOutline(&crop);
  EXPECT_EQ(crop.left, 2 * poster.GetMeasuredDigitSize());
}

TEST(PosterSeamTest, SeamNumbersOfEachSide) {
  struct Case {
    DWORD dwTiling, c, r;
    // Order is top, right, bottom, left. A 0 means an outer edge with no neighbour, and the two
    // sheets at a seam carry the same number: in 0x00010002 the left sheet has 1 on its right and
    // the right sheet 1 on its left.
    PosterSeamNumbers n;
  };
  // The highest number equals the count of inner seams: 3 x 3 has 6 + 6 = 12, found at the left of
  // its last tile, and 5 x 5 has 40.
  const Case cases[] = {
      {0x00030003, 1, 1, {4, 7, 9, 6, false}},
      {0x00030003, 2, 2, {10, 0, 0, 12, false}},
      {0x00030003, 0, 0, {0, 1, 3, 0, false}},
      {0x00010002, 0, 0, {0, 1, 0, 0, false}},
      {0x00010002, 1, 0, {0, 0, 0, 1, false}},
      {0x00020001, 0, 0, {0, 0, 1, 0, false}},
      {0x00020001, 0, 1, {1, 0, 0, 0, false}},
      {0x00050005, 4, 4, {36, 0, 0, 40, false}},
      {0x00050005, 0, 3, {23, 28, 32, 0, false}},
      // 2 across x 4 down: form A under row 0, form B under rows 1 and 2.
      {0x00040002, 0, 0, {0, 1, 2, 0, false}},
      {0x00040002, 1, 1, {3, 0, 6, 4, true}},
      {0x00040002, 0, 3, {8, 10, 0, 0, false}},
      // 4 across x 2 down: form B under row 0 only.
      {0x00020004, 2, 0, {0, 3, 6, 2, true}},
      {0x00020004, 2, 1, {6, 10, 0, 9, false}},
      {0x00010001, 0, 0, {0, 0, 0, 0, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dwTiling) + " (" + std::to_string(c.c) + "," + std::to_string(c.r) + ")");
    const PosterSeamNumbers n = PosterSeamNumbersOf(c.dwTiling, c.c, c.r);
    EXPECT_EQ(n.dwTop, c.n.dwTop);
    EXPECT_EQ(n.dwRight, c.n.dwRight);
    EXPECT_EQ(n.dwBottom, c.n.dwBottom);
    EXPECT_EQ(n.dwLeft, c.n.dwLeft);
    // The form of the bottom mark has no meaning on the lowest row, where no bottom seam exists.
    if (n.dwBottom) {
      EXPECT_EQ(n.bBottomPlain, c.n.bBottomPlain);
    }
  }
}

TEST_F(PosterTest, AssemblyMarksAreRedDigitsBesideTheCropOutline) {
  struct Case {
    DWORD dwTiling;
    DWORD dwTile;
    bool bRaster;
    std::vector<Digit> digits;
  };
  // Crop outline (120, 120, 4840, 6896): middle x 2480, middle y 3508.
  const Case cases[] = {
      // 3 x 3, tile (1, 1): 4 above, 7 right, 9 below, 6 left.
      {0x00030003,
       4,
       false,
       {{4, 2480, 36}, {7, 4873, 3508}, {9, 2480, 6929}, {6, 56, 3508}}},
      // The same in raster mode, through the render module.
      {0x00030003,
       4,
       true,
       {{4, 2480, 36}, {7, 4873, 3508}, {9, 2480, 6929}, {6, 56, 3508}}},
      // 5 x 5, tile (4, 4): 36 above (moved left 33), 40 left (moved up 33),
      // digits of a number 33 across and 70 down apart.
      {0x00050005,
       24,
       false,
       {{3, 2480 - 33, 36}, {6, 2480 - 33 + 33, 36}, {4, 56, 3508 - 33}, {0, 56, 3508 - 33 + 70}}},
      // 2 across x 1 down: only the 1 right of the left sheet.
      {0x00010002, 0, false, {{1, 4840 + 33, 3508}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dwTiling) + " tile " + std::to_string(c.dwTile) + (c.bRaster ? " raster" : ""));
    // Chooses the output path: with 1 the marks go to the render module, with 0 to the PDL module.
    pd.setup.dwRasterFlags = c.bRaster ? 1 : 0;
    Settings s;
    s.dwTiling = c.dwTiling;
    s.bAssembly = 1;
    Use(s);
    // The job outlives the individual cases, so digits left from the previous one would spoil the
    // counts and the check for an unused module.
    job.pdl.digits.clear();
    job.render.digits.clear();
    job.pdl.calls.clear();
    MeasuredPoster poster;
    poster.SetPrintJob(&job);
    poster.Init2(&job);
    RECT sheet;
    // Has to come before the drawing, which places the numbers around the crop outline computed
    // here for this tile.
    PosterSheet(poster, c.dwTile, &sheet);
    ASSERT_TRUE(poster.DrawAssemblyMarks());
    const std::vector<Digit>& got = c.bRaster ? job.render.digits : job.pdl.digits;
    EXPECT_TRUE((c.bRaster ? job.pdl.digits : job.render.digits).empty());
    ASSERT_EQ(got.size(), c.digits.size());
    // The order is checked too: top, right, bottom, left, and within a number from its first digit
    // on.
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].value, c.digits[i].value) << i;
      EXPECT_EQ(got[i].x, c.digits[i].x) << i;
      EXPECT_EQ(got[i].y, c.digits[i].y) << i;
    }
    if (!c.bRaster) {
      ASSERT_GE(job.pdl.calls.size(), 2u);
      EXPECT_EQ(job.pdl.calls[0], "SetBrightnessContrast(0,0)");
      EXPECT_EQ(job.pdl.calls[1], "EmitBitBlt(1)");
    }
  }
  pd.setup.dwRasterFlags = 0;
}

TEST_F(PosterTest, AssemblyMarksStopWithoutABitmapObject) {
  Settings s;
  s.dwTiling = 0x00030003;
  s.bAssembly = 1;
  Use(s);
  MeasuredPoster poster;
  poster.SetPrintJob(&job);
  poster.Init2(&job);
  RECT sheet;
  PosterSheet(poster, 4, &sheet);
  // Set only after the sheet is computed, so that the failure hits the drawing alone. Tile 4 of 3
  // x 3 has four numbers to draw, and the first missing bitmap ends the call with false.
  job.bNoBitmaps = true;
  EXPECT_FALSE(poster.DrawAssemblyMarks());
  EXPECT_TRUE(job.pdl.digits.empty());
}

TEST_F(PosterTest, CropMarksAreTheFourEdgesInBlack) {
  for (bool bRaster : {false, true}) {
    SCOPED_TRACE(bRaster);
    pd.setup.dwRasterFlags = bRaster ? 1 : 0;
    Use(Settings{});
    job.pdl.lines.clear();
    job.render.lines.clear();
    job.pdl.calls.clear();
    CPoster poster;
    // No Init or page computation is needed: DrawMarks works from the rectangle it is given and
    // the job it draws to.
    poster.SetPrintJob(&job);
    const RECT rc{10, 20, 300, 400};
    ASSERT_TRUE(poster.DrawMarks(&rc));
    const std::vector<Line>& lines = bRaster ? job.render.lines : job.pdl.lines;
    ASSERT_EQ(lines.size(), 4u);
    // Start and end points are compared as they are, so the direction counts: the right edge runs
    // upwards, from (300, 400) to (300, 20).
    const POINT expected[4][2] = {
        {{10, 20}, {300, 20}}, {{300, 400}, {300, 20}}, {{300, 400}, {10, 400}}, {{10, 20}, {10, 400}}};
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(lines[i].from.x, expected[i][0].x) << i;
      EXPECT_EQ(lines[i].from.y, expected[i][0].y) << i;
      EXPECT_EQ(lines[i].to.x, expected[i][1].x) << i;
      EXPECT_EQ(lines[i].to.y, expected[i][1].y) << i;
      EXPECT_EQ(lines[i].mix, static_cast<DWORD>(R2_COPYPEN));
    }
    if (!bRaster) {
      EXPECT_EQ(lines[0].color, 0u);
      // Exactly four line calls and nothing else. Unlike the digits, the lines are not preceded by
      // a brightness reset.
      EXPECT_EQ(job.pdl.calls, std::vector<std::string>(4, "EmitLineTo(1)"));
    }
  }
  pd.setup.dwRasterFlags = 0;
}

TEST_F(PosterTest, ATileOrderThatCannotBeMadeAnswersAsOneSheet) {
  // With 0 the first table already fails; with 1 it is made and the table of the printed order
  // fails. Both must end in the same one-sheet state, with nothing half built in use.
  for (DWORD dwFailFrom : {0u, 1u}) {
    SCOPED_TRACE(dwFailFrom);
    Settings s;
    s.dwTiling = 0x00030003;
    s.wRange = 1;  // the printed order is a table of its own
    s.pszRange = "2-5";
    s.bCrop = 1;
    s.bAssembly = 1;
    s.bOverlap = 1;
    s.dwOverlap = 500;
    Use(s);
    MeasuredPoster poster;
    poster.bFailOrders = true;
    poster.dwFailFrom = dwFailFrom;
    poster.SetPrintJob(&job);
    poster.Init2(&job);
    EXPECT_TRUE(poster.OrdersLost());
    // IsPoster stays true while tiling and counts say one sheet. The job goes on as a poster of a
    // single page and not as an ordinary one.
    EXPECT_TRUE(poster.IsPoster());
    EXPECT_EQ(poster.GetTiling(), 0x00010001u);
    EXPECT_EQ(poster.GetTileCount(), 1u);
    EXPECT_EQ(poster.GetSelectedTileCount(), 1u);
    // Both mark settings are on in the block, so these answers show that the fallback overrides
    // them.
    EXPECT_FALSE(poster.IsFlag20Set());
    EXPECT_FALSE(poster.IsFlag24Set());
    job.transform = PageTransform{};
    RECT sheet;
    PosterSheet(poster, 0, &sheet);
    // The whole page on the sheet: scale fits it into the crop outline.
    RECT crop{};
    poster.GetCropOutline(&crop);
    // Neither a tile step nor the 300-pixel overlap appears in the offsets, since tile 0 of a
    // single sheet starts at the corner.
    EXPECT_EQ(job.transform.lOffsetX, crop.left + poster.GetCentring().x);
    EXPECT_EQ(job.transform.lOffsetY, crop.top + poster.GetCentring().y);
    EXPECT_LT(job.transform.fScale, 1.0f);
    job.pdl.digits.clear();
    EXPECT_TRUE(poster.DrawAssemblyMarks());
    EXPECT_TRUE(job.pdl.digits.empty());
  }
}

TEST_F(PosterTest, ATileIndexPastThePrintedCountDrawsNothing) {
  Settings s;
  s.dwTiling = 0x00020002;
  s.bAssembly = 1;
  s.bCrop = 1;
  Use(s);
  MeasuredPoster poster;
  poster.SetPrintJob(&job);
  poster.Init2(&job);
  RECT sheet;
  // The printed tiles of a 2 x 2 poster have indexes 0 to 3, so 4 is the first one past the end.
  // The computations still succeed; the empty outline is what keeps the sheet blank.
  PosterSheet(poster, 4, &sheet);
  RECT crop{1, 1, 1, 1};
  poster.GetCropOutline(&crop);
  EXPECT_EQ(crop.right - crop.left, 0);
  EXPECT_EQ(crop.bottom - crop.top, 0);
  // Every call of the sheet is clipped to that outline, so none shows.
  RECT clipped{};
  poster.IntersectRect(&clipped, &sheet, &crop);
  EXPECT_EQ(clipped.right - clipped.left, 0);
  job.pdl.lines.clear();
  job.pdl.digits.clear();
  // Drawing nothing counts as success, so a caller does not take a sheet past the end for a failed
  // job.
  EXPECT_TRUE(poster.DrawMarks(&crop));
  EXPECT_TRUE(poster.DrawAssemblyMarks());
  EXPECT_TRUE(job.pdl.lines.empty());
  EXPECT_TRUE(job.pdl.digits.empty());
}

TEST(PosterDigitsTest, DigitsFillTheirCellWithClearBits) {
  for (DWORD d = 0; d < 10; ++d) {
    SCOPED_TRACE(d);
    int clear = 0, clearInTopRows = 0, clearInBottomRows = 0, clearInPadding = 0;
    for (DWORD row = 0; row < 44; ++row)
      for (DWORD x = 0; x < 32; ++x) {
        // A row is 30 pixels padded to 32 bits, or 4 bytes, with the leftmost pixel in the highest
        // bit: x = 9 is byte 1, shifted right by 6. The result is inverted because strokes are the
        // clear bits.
        const bool bClear = !((kPosterDigitBits[d][row * 4 + x / 8] >> (7 - x % 8)) & 1);
        if (!bClear) continue;
        // Columns 30 and 31 are padding and must stay set, so that no stroke reaches outside the
        // 30-pixel cell.
        if (x >= 30) {
          ++clearInPadding;
          continue;
        }
        ++clear;
        if (row >= 38) ++clearInTopRows;  // rows are stored bottom row first
        if (row < 6) ++clearInBottomRows;
      }
    EXPECT_EQ(clearInPadding, 0);
    EXPECT_GT(clear, 150);  // strokes of about 5 pixels
    // Fewer than 660 of the 1320 pixels may be clear. A table stored with its bits inverted would
    // have most of them clear and fail here.
    EXPECT_LT(clear, 30 * 44 / 2);
    // Together with the bottom rows, this shows that a digit spans the full height of its cell,
    // which a shifted or cropped table would not.
    EXPECT_GT(clearInTopRows, 0);
    EXPECT_GT(clearInBottomRows, 0);
  }
}

}  // namespace
