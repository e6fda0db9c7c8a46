// The colour table page's settings, texts and cell codes.
#include "colortuner/color_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "devmode_blocks_test_support.h"
#include "framework/pdmain.h"
#include "framework/private_block.h"

namespace {

namespace table = zv::colortuner_build;

// Copies the bytes out with memcpy, so the offset may be unaligned for T; T has to be trivially
// copyable.
template <typename T>
T Field(const BYTE* pBlock, size_t offset) {
  T v{};
  std::memcpy(&v, pBlock + offset, sizeof(v));
  return v;
}

// The printer's DEVMODE with every bit of the main block set, a security
// package and a watermark block switched on and a time-stamp block.
struct PageDevMode {
  // main, security, watermark and stamp are offsets into the private area behind this DEVMODE, not
  // pointers, so they stay valid if the vector moves.
  std::vector<BYTE> dm = zvtest::DevModeWithArea(kPrivateAreaSize);
  DWORD main = 0, security = 0, watermark = 0, stamp = 0;
  PageDevMode() {
    // PutPrivateBlock returns the offset just past the block it wrote, which is where the next one
    // goes. The 0xFF fill makes a cleared bit show up, and the different fills of the other blocks
    // tell them apart.
    DWORD at = zvtest::PutPrivateBlock(dm, 0, kBlockIdMain, kPrivateBlockVersion, kMainBlockSize, 0xFF);
    security = at;
    at = zvtest::PutPrivateBlock(dm, at, kBlockIdSecurityPackage, kPrivateBlockVersion, kSecurityPackageBlockSize, 0x11);
    watermark = at;
    at = zvtest::PutPrivateBlock(dm, at, kBlockIdWatermark, kPrivateBlockVersion, kWatermarkBlockSize, 0x22);
    stamp = at;
    zvtest::PutPrivateBlock(dm, at, kBlockIdPdlSetting, kPrivateBlockVersion, kPdlSettingBlockSize, 0x33);
    // Landscape and duplex 2 differ from what the page needs, so the portrait and simplex checks
    // prove a change.
    auto* p = reinterpret_cast<DEVMODEW*>(dm.data());
    p->dmOrientation = DMORIENT_LANDSCAPE;
    p->dmDuplex = 2;
  }
  // The pointer leads into dm and goes stale if the vector reallocates, so fetch it after the call
  // that prepares the settings.
  const BYTE* Block(DWORD at) { return zvtest::BlockAt(dm, at); }
};

TEST(ColorTablePage, SettingsOfThePage) {
  PageDevMode page;
  PageDevMode host;
  // Both objects start with the same 0x33 stamp. Refilling the host's from byte 16 on makes them
  // differ, so the closing comparison can succeed only if the host's block was copied.
  std::memset(zvtest::BlockAt(host.dm, host.stamp) + 16, 0x44, kPdlSettingBlockSize - 16);
  ASSERT_TRUE(table::PrepareColorTableDevMode(&page.dm, reinterpret_cast<DEVMODEW*>(host.dm.data()), 1, 4));
  const BYTE* m = page.Block(page.main);
  // 0xFFF9 ends in binary 001: the three low bits hold the 1 passed as colour mode, and the other
  // bits keep their fill.
  EXPECT_EQ(Field<WORD>(m, offsetof(PDMAIN, Color.wColorMode)), 0xFFF9) << "bits 0-2 the driver's colour mode";
  EXPECT_EQ(Field<WORD>(m, offsetof(PDMAIN, wColorTableId)), 10) << "position 4";
  EXPECT_EQ(Field<BYTE>(m, offsetof(PDMAIN, bRedStamp)), 0xFF) << "the colour tuner leaves the red-stamp flag";
  // Bits 8, 10, 20 to 23 and 28 are cleared, which leaves 0xEF0FFAFF; a change to any other flag
  // fails here too.
  EXPECT_EQ(Field<DWORD>(m, offsetof(PDMAIN, dwFlags)), ~((1u << 8) | (1u << 10) | (0xFu << 20) | (1u << 28)));
  // These fields are 16 bits wide and the next group 32, hence two loops; in both, bit 0 alone is
  // cleared.
  for (size_t at : {offsetof(PDMAIN, Duplex.wFlags), offsetof(PDMAIN, Booklet.wFlags), offsetof(PDMAIN, wFullBleed)})
    EXPECT_EQ(Field<WORD>(m, at), 0xFFFE) << at;
  for (size_t at : {offsetof(PDMAIN, dwDeviceCover), offsetof(PDMAIN, dwDeviceInsert), offsetof(PDMAIN, dwSeparator),
                    offsetof(PDMAIN, Cover.dwFlags), offsetof(PDMAIN, Insert.dwFlags),
                    offsetof(PDMAIN, Interleave.dwFlags), offsetof(PDMAIN, ChapterInsert.dwFlags)})
    EXPECT_EQ(Field<DWORD>(m, at), 0xFFFFFFFEu) << at;
  EXPECT_EQ(Field<WORD>(m, offsetof(PDMAIN, wMailbox)), 0xEFFF);
  EXPECT_EQ(Field<DWORD>(m, offsetof(PDMAIN, dwPlugInColor)), 0xFFFFFFFFu) << "bit 0 set";
  EXPECT_EQ(Field<DWORD>(m, offsetof(PDMAIN, Nup.dwFlags)), 0xFFFFFFF7u);
  EXPECT_EQ(Field<DWORD>(m, offsetof(PDMAIN, Fold.dwFold)), 0xFFFFFFFCu);
  EXPECT_EQ(Field<DWORD>(m, offsetof(PDMAIN, dwJobRetention)), 0xFFEFFFFFu);
  // Scale, pages per sheet and effective scale are replaced as whole values, unlike the
  // neighbouring fields, where single bits are cleared.
  EXPECT_EQ(Field<WORD>(m, offsetof(PDMAIN, Scale.wScalePercent)), 100);
  EXPECT_EQ(Field<WORD>(m, offsetof(PDMAIN, wFeedingEdge)), 0xFDFF);
  EXPECT_EQ(Field<WORD>(m, offsetof(PDMAIN, Staple.wStaple)), 0xFDFF);
  EXPECT_EQ(Field<WORD>(m, offsetof(PDMAIN, Punch.wPunch)), 0x7FFF);
  EXPECT_EQ(Field<WORD>(m, offsetof(PDMAIN, Nup.wPagesPerSheet)), 1);
  EXPECT_EQ(Field<float>(m, offsetof(PDMAIN, fEffectiveScale)), 1.0f);
  const std::vector<BYTE> zeros(16, 0);
  // Compares raw bytes, so all 16 from dGutter on must be zero, not just the first field.
  EXPECT_EQ(std::memcmp(m + offsetof(PDMAIN, Binding.dGutter), zeros.data(), 16), 0);
  EXPECT_EQ(Field<BYTE>(m, offsetof(PDMAIN, TabPrintSettings.bTabInsert)), 0);
  EXPECT_EQ(Field<BYTE>(m, offsetof(PDMAIN, bCarbonCopy)), 0);
  EXPECT_EQ(Field<BYTE>(m, offsetof(PDMAIN, bCarbonCopy) + 1), 0xFF) << "the byte after is left";
  const auto* p = reinterpret_cast<const DEVMODEW*>(page.dm.data());
  EXPECT_EQ(p->dmOrientation, DMORIENT_PORTRAIT);
  EXPECT_EQ(p->dmDuplex, DMDUP_SIMPLEX);
  EXPECT_EQ(Field<DWORD>(page.Block(page.security), 20), 0u);
  // The DWORD after the cleared one keeps its 0x11 fill, so the write at offset 20 is four bytes
  // wide.
  EXPECT_EQ(Field<DWORD>(page.Block(page.security), 24), 0x11111111u);
  EXPECT_EQ(Field<DWORD>(page.Block(page.watermark), 20), 0u);
  EXPECT_EQ(std::memcmp(page.Block(page.stamp), zvtest::BlockAt(host.dm, host.stamp), kPdlSettingBlockSize), 0)
      << "the host's time stamp";
}

TEST(ColorTablePage, ReproductionOfEachPosition) {
  // Positions 0 to 3 equal their codes, while 4 and 5 map to 10 and 11. Position 6 has a name of
  // its own but code 0, and 9 shows the fallback for both functions.
  const struct {
    int position;
    WORD code;
    const char16_t* name;
  } rows[] = {{0, 0, u"Printer Settings"}, {1, 1, u"Text and Graphics"}, {2, 2, u"Text and Photos"},
              {3, 3, u"Vivid Colors"},     {4, 10, u"Publications"},     {5, 11, u"Line Art"},
              {6, 0, u"Vivid"},            {9, 0, u"Printer Settings"}};
  for (const auto& r : rows) {
    EXPECT_EQ(table::TableReproduction(r.position), r.code) << r.position;
    // Wrapped in u16string so that the text is compared, not the pointers.
    EXPECT_EQ(std::u16string(table::TableReproductionName(r.position)), r.name) << r.position;
  }
}

TEST(ColorTablePage, CellCodes) {
  // Two code characters and the terminator.
  char16_t code[3];
  table::CellCode(5, 5, code);
  EXPECT_EQ(std::u16string(code), u"00");
  table::CellCode(0, 0, code);
  EXPECT_EQ(std::u16string(code), u"5E");
  table::CellCode(10, 10, code);
  EXPECT_EQ(std::u16string(code), u"E5");
  // The first index counts down from 5 and the second up from -5, with letters for negative steps:
  // 5 - 6 = -1 gives A, and 7 - 5 = 2 gives 2.
  table::CellCode(6, 7, code);
  EXPECT_EQ(std::u16string(code), u"A2");
}

TEST(ColorTablePage, NoMainBlockOrAShortOneStopsThePage) {
  std::vector<BYTE> none = zvtest::DevModeWithArea(kPrivateAreaSize);
  zvtest::PutPrivateBlock(none, 0, kBlockIdWatermark, kPrivateBlockVersion, kWatermarkBlockSize);
  EXPECT_FALSE(table::PrepareColorTableDevMode(&none, nullptr, 0, 0));
  std::vector<BYTE> shortMain = zvtest::DevModeWithArea(kPrivateAreaSize);
  zvtest::PutPrivateBlock(shortMain, 0, kBlockIdMain, kPrivateBlockVersion, 4618, 0xFF);  // ends before +4618
  // The copy shows that a refused DEVMODE is left untouched, so the size must be checked before
  // the first write.
  const std::vector<BYTE> before = shortMain;
  EXPECT_FALSE(table::PrepareColorTableDevMode(&shortMain, nullptr, 0, 0));
  EXPECT_EQ(shortMain, before) << "nothing changed";
  std::vector<BYTE> bare = zvtest::DevModeWithArea(0);
  EXPECT_FALSE(table::PrepareColorTableDevMode(&bare, nullptr, 0, 0));
}

// Without a time-stamp block of its own, the page's settings get the
// host's at the end of their chain.
TEST(ColorTablePage, TimeStampAddedWhereTheChainEnds) {
  std::vector<BYTE> dm = zvtest::DevModeWithArea(kPrivateAreaSize);
  // end is the offset just past the main block, where the host's stamp is expected. In the host it
  // lies behind three blocks, so the two offsets differ.
  const DWORD end = zvtest::PutPrivateBlock(dm, 0, kBlockIdMain, kPrivateBlockVersion, kMainBlockSize);
  PageDevMode host;
  ASSERT_TRUE(table::PrepareColorTableDevMode(&dm, reinterpret_cast<DEVMODEW*>(host.dm.data()), 0, 0));
  EXPECT_EQ(std::memcmp(zvtest::BlockAt(dm, end), zvtest::BlockAt(host.dm, host.stamp), kPdlSettingBlockSize), 0);
}

}  // namespace

#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"

namespace {

// The page drawn on a white memory surface of the page's size in device
// units (x to 4700, y to 6300).
class DrawnPage {
 public:
  DrawnPage(zv::colortuner::Rgb target, int kind) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kWidth;
    // A negative height makes the bitmap top-down, so row 0 comes first in memory and At can index
    // without flipping y.
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    hdc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(hdc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    // The previous bitmap is kept because the destructor must select it back before deleting this
    // one.
    old_ = SelectObject(hdc_, bitmap_);
    const RECT all{0, 0, kWidth, kHeight};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    // A new DIB section starts out zeroed, which reads as black; without the white fill the frame
    // checks would pass on an empty page.
    FillRect(hdc_, &all, white);
    DeleteObject(white);
    table::DrawColorTable(hdc_, kWidth / 2, target, kind, 0, u"Morvade Test Driver");
  }
  ~DrawnPage() {
    SelectObject(hdc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(hdc_);
  }
  // Pixels are 0x00RRGGBB, so 0x00C82828 gives (200, 40, 40). There is no bounds check: x must
  // stay below kWidth and y below kHeight.
  zv::colortuner::Rgb At(int x, int y) const {
    const uint32_t v = bits_[static_cast<size_t>(y) * kWidth + x];
    return {static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
  }
  // The middle of cell (r, c), below its code.
  zv::colortuner::Rgb Cell(int r, int c) const { return At(450 + 400 * c, 800 + 500 * r); }
  // Check this before At, which dereferences bits_.
  bool Ok() const { return bits_ != nullptr; }

 private:
  static constexpr int kWidth = 4700, kHeight = 6300;
  HDC hdc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  // This memory belongs to bitmap_ and goes with it, so it is not freed separately.
  uint32_t* bits_ = nullptr;
};

TEST(ColorTableDrawing, CellsFramesAndFlaggedCells) {
  const zv::colortuner::Rgb red{200, 40, 40};
  DrawnPage page(red, 3);
  ASSERT_TRUE(page.Ok());
  const zv::colortuner::Rgb white{255, 255, 255}, black{0, 0, 0};
  int framed = 0;
  for (int r = 0; r < 11; ++r) {
    for (int c = 0; c < 11; ++c) {
      // ComputeVariation takes the column first, while Cell takes the row first.
      const zv::colortuner::Variation v = zv::colortuner::ComputeVariation(red, 3, c, r);
      EXPECT_EQ(page.Cell(r, c), v.invalid ? white : v.color) << r << "," << c;
      // Cell (0, 0) spans x 300 to 599, so this samples its left and right edges at mid-height;
      // the step is 400 across and 500 down.
      if (page.At(300 + 400 * c, 750 + 500 * r) == black && page.At(599 + 400 * c, 750 + 500 * r) == black) ++framed;
    }
  }
  EXPECT_EQ(framed, 121) << "every cell framed";
  EXPECT_EQ(page.Cell(5, 5), red) << "the centre cell is the target";
  EXPECT_EQ(page.Cell(0, 5), white) << "row 0 of kind 3 leaves the range";
  // The centre cell spans x 2300 to 2599, and this frame lies 45 pixels outside it on both sides,
  // at 2255 and 2644.
  EXPECT_EQ(page.At(2255, 3250), black) << "the centre frame";
  EXPECT_EQ(page.At(2644, 3250), black);
}

TEST(ColorTableDrawing, PureRedPrintsAs254AndGreyGivesEmptyFrames) {
  DrawnPage red({255, 0, 0}, 2);
  ASSERT_TRUE(red.Ok());
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ(red.Cell(5, 5), (zv::colortuner::Rgb{254, 0, 0}));
  // A grey has no chroma to vary, so all its cells are flagged and stay white inside.
  DrawnPage grey({128, 128, 128}, 1);
  ASSERT_TRUE(grey.Ok());
  for (int r = 0; r < 11; ++r)
    for (int c = 0; c < 11; ++c) EXPECT_EQ(grey.Cell(r, c), (zv::colortuner::Rgb{255, 255, 255})) << r << "," << c;
  DrawnPage noKind({200, 40, 40}, 0);
  ASSERT_TRUE(noKind.Ok());
  EXPECT_EQ(noKind.At(300, 750), (zv::colortuner::Rgb{255, 255, 255})) << "kind 0: only the header";
  // The centre frame is drawn even for kind 0, where the edge of cell (0, 0) stays white.
  EXPECT_EQ(noKind.At(2255, 3250), (zv::colortuner::Rgb{0, 0, 0}));
}

}  // namespace
