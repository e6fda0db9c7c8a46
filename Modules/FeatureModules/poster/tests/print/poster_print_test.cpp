// A poster job through the real driver path: the demo printers installed
// by zvhost (the poster module's record among them), the PostScript
// printer's default settings set to a 2 x 2 poster with overlap, crop
// marks and assembly marks, and one page printed by zvgdi (a picture of
// ours: sky above, fields below), whose sheets Ghostscript renders. Each
// page must come out as one sheet per tile (and one more for the proof
// sheet) showing its part of the enlarged page inside the crop outline and
// the red seam numbers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "devmode_blocks_test_support.h"
#include "framework/pdmain.h"
#include "framework/private_block.h"
#include "ghostscript_test_support.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "test_state_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr char kPrinter[] = "Morvade Demo Printer";

struct PosterChoice {
  DWORD dwTiling;
  WORD wFormat;
  WORD wRange;
  const char* pszRange;
};

// Puts the poster on in the printer's default settings: the poster bit of
// pdMain and block 50000 with the tiling, overlap 0.25 inch and both marks.
void SetDefaultPoster(const PosterChoice& c) {
  const std::u16string name = zv::Utf8ToUtf16(kPrinter);
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &h, &access));
  DWORD cb = 0;
  GetPrinterW(h, 2, nullptr, 0, &cb);
  std::vector<BYTE> info(cb ? cb : 1);
  ASSERT_TRUE(cb && GetPrinterW(h, 2, info.data(), cb, &cb));
  auto* p2 = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
  ASSERT_NE(p2->pDevMode, nullptr);
  DEVMODEW* pDm = p2->pDevMode;
  auto* pMain = reinterpret_cast<PDMAIN*>(zvtest::FindPrivateBlockByIdRaw(pDm, kBlockIdMain));
  ASSERT_NE(pMain, nullptr);
  auto* pBlock = reinterpret_cast<PosterBlock*>(zvtest::FindPrivateBlockByIdRaw(pDm, kBlockIdPoster));
  ASSERT_NE(pBlock, nullptr) << "the default settings hold no poster block";
  ASSERT_EQ(static_cast<DWORD>(pBlock->header.dwSize), kPosterBlockSize);
  if (c.dwTiling == kPosterNoTiling)
    pMain->dwFlags &= ~(1u << 28);
  else
    pMain->dwFlags |= 1u << 28;
  pBlock->dwTiling = c.dwTiling;
  pBlock->dwTileCount = (c.dwTiling & 0xFFFF) * (c.dwTiling >> 16);
  pBlock->wPrintFormat = c.wFormat;
  pBlock->wPrintRange = c.wRange;
  std::memset(pBlock->szPageRange, 0, sizeof(pBlock->szPageRange));
  std::strncpy(pBlock->szPageRange, c.pszRange, sizeof(pBlock->szPageRange) - 1);
  const DWORD on = c.dwTiling == kPosterNoTiling ? 0 : 1;
  pBlock->bOverlap = on;
  pBlock->dwOverlap = on ? 250 : 0;
  pBlock->bCropMarks = on;
  pBlock->bAssemblyMarks = on;
  EXPECT_TRUE(SetPrinterW(h, 2, info.data(), 0));
  ClosePrinter(h);
}

// The poster block of the printer's default settings, and its pdMain's
// poster bit.
PosterBlock DefaultPoster(bool* pOn) {
  PosterBlock block{};
  *pOn = false;
  const std::u16string name = zv::Utf8ToUtf16(kPrinter);
  HANDLE h = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &h, nullptr)) return block;
  DWORD cb = 0;
  GetPrinterW(h, 2, nullptr, 0, &cb);
  std::vector<BYTE> info(cb ? cb : 1);
  if (cb && GetPrinterW(h, 2, info.data(), cb, &cb)) {
    DEVMODEW* pDm = reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode;
    const auto* pMain = pDm ? reinterpret_cast<const PDMAIN*>(zvtest::FindPrivateBlockByIdRaw(pDm, kBlockIdMain)) : nullptr;
    const auto* pBlock =
        pDm ? reinterpret_cast<const PosterBlock*>(zvtest::FindPrivateBlockByIdRaw(pDm, kBlockIdPoster)) : nullptr;
    if (pMain) *pOn = (pMain->dwFlags & (1u << 28)) != 0;
    if (pBlock) std::memcpy(&block, pBlock, sizeof(block));
  }
  ClosePrinter(h);
  return block;
}

struct SheetLook {
  int red = 0;  // pixels of the seam numbers
  unsigned char centre[3] = {0, 0, 0};
  bool bOutlineTop = false, bOutlineLeft = false;
};

// The sheet's red pixels and whether a long dark line runs across (or
// down) it near its edges: the crop outline.
SheetLook Look(const gstest::PngRgb& png) {
  SheetLook look;
  const unsigned w = png.width, h = png.height;
  auto at = [&](unsigned x, unsigned y) { return &png.pixels[(static_cast<size_t>(y) * w + x) * 3]; };
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x) {
      const unsigned char* p = at(x, y);
      if (p[0] > 180 && p[1] < 90 && p[2] < 90) ++look.red;
    }
  if (w && h) std::memcpy(look.centre, at(w / 2, h / 2), 3);
  for (unsigned y = 0; y < h / 10 && !look.bOutlineTop; ++y) {
    unsigned dark = 0;
    for (unsigned x = 0; x < w; ++x)
      if (at(x, y)[0] < 100 && at(x, y)[1] < 100 && at(x, y)[2] < 100) ++dark;
    look.bOutlineTop = dark > w * 8 / 10;
  }
  for (unsigned x = 0; x < w / 10 && !look.bOutlineLeft; ++x) {
    unsigned dark = 0;
    for (unsigned y = 0; y < h; ++y)
      if (at(x, y)[0] < 100 && at(x, y)[1] < 100 && at(x, y)[2] < 100) ++dark;
    look.bOutlineLeft = dark > h * 8 / 10;
  }
  return look;
}

// A sheet of a 2 x 2 poster: every tile has two neighbours, so two red
// numbers of one digit each, inside the crop outline.
void ExpectOutlineAndSeamNumbers(const gstest::PngRgb& sheet, size_t nSheet) {
  SCOPED_TRACE(nSheet);
  const SheetLook look = Look(sheet);
  EXPECT_GT(look.red, 200);
  EXPECT_TRUE(look.bOutlineTop);
  EXPECT_TRUE(look.bOutlineLeft);
}

class PosterPrintTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(gstest::RunProgram({ZV_HOST_PATH, "demo"}), 0);
  }

  // Prints one text page with the poster; the sheets as PNG pictures.
  std::vector<gstest::PngRgb> Print(const PosterChoice& c, const std::string& name) {
    SetDefaultPoster(c);
    return PrintSheets(name);
  }
  // The same with the printer's default settings as they are.
  std::vector<gstest::PngRgb> PrintSheets(const std::string& name) {
    const fs::path dir = fs::path(zvtest::StateDir()) / ("poster-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path picture = ZV_POSTER_SAMPLE;
    const int code = gstest::RunProgram({ZV_GDI_PATH, "print", "-d", kPrinter, "-o", "printer-resolution=300dpi",
                                         "--png", dir.string(), "--output", (dir / "job.ps").string(), picture.string()});
    EXPECT_EQ(code, 0);
    std::vector<gstest::PngRgb> sheets;
    for (int i = 1;; ++i) {
      char file[32];
      std::snprintf(file, sizeof(file), "page%03d.png", i);
      if (!fs::exists(dir / file)) break;
      sheets.push_back(gstest::ReadPngRgb(dir / file));
    }
    return sheets;
  }
};

TEST_F(PosterPrintTest, TwoByTwoPosterPrintsFourSheetsWithOutlinesAndSeamNumbers) {
  if (!gstest::HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  const std::vector<gstest::PngRgb> sheets = Print({0x00020002, 0, 0, ""}, "2x2");
  ASSERT_EQ(sheets.size(), 4u);
  for (size_t i = 0; i < sheets.size(); ++i) {
    SCOPED_TRACE(i);
    const SheetLook look = Look(sheets[i]);
    ExpectOutlineAndSeamNumbers(sheets[i], i);
    // The upper tiles show the sky (the right one its sun), the lower ones
    // the fields.
    const unsigned char* c = look.centre;
    const bool bGreen = c[1] > c[0] + 40 && c[1] > c[2] + 40;
    EXPECT_EQ(bGreen, i >= 2) << int{c[0]} << "," << int{c[1]} << "," << int{c[2]};
    if (i == 0) {
      EXPECT_GT(c[2], c[0] + 40) << int{c[0]} << "," << int{c[1]} << "," << int{c[2]};
    }
  }
}

TEST_F(PosterPrintTest, ProofSheetComesWithThePosterPagesAndARangePrintsItsTiles) {
  if (!gstest::HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  // Poster pages and proof sheet: the proof sheet first, then the four tiles.
  const std::vector<gstest::PngRgb> both = Print({0x00020002, 2, 0, ""}, "proof");
  ASSERT_EQ(both.size(), 5u);
  // The proof sheet shows the four cells with their outlines, no numbers.
  EXPECT_LT(Look(both[0]).red, 50);
  // Tiles 1 and 4 of the range only.
  const std::vector<gstest::PngRgb> range = Print({0x00020002, 0, 1, "1,4"}, "range");
  EXPECT_EQ(range.size(), 2u);
}

// The poster chosen as a user chooses it: `--tab Poster` (the sheet shows
// the Layout page's poster controls, the module's own page being left out)
// with the poster switched on, the first size of its list (2 x 2 on the
// Letter-sized demo printer), and in the poster settings dialog an overlap
// of 0.25 inch with crop and assembly marks; OK there and on the sheet.
TEST_F(PosterPrintTest, APosterChosenThroughThePosterTabPrintsItsFourSheetsAndAWatermarkEndsIt) {
  if (!gstest::HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  SetDefaultPoster({kPosterNoTiling, 0, 0, ""});
  // The sheets are drawn headless, as without a display.
  struct HeadlessSheets {
    std::string display;
    HeadlessSheets() {
      if (const char* d = std::getenv("DISPLAY")) display = d;
      unsetenv("DISPLAY");
    }
    ~HeadlessSheets() {
      if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    }
  } headless;
  const fs::path dir = fs::path(zvtest::StateDir()) / "poster-tab";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "actions.txt") << "check 21507 1\nclick 1339\ncheck 1825 1\ntype 1508 0.25\ncheck 1826 1\n"
                                        "check 1827 1\nok\nok\n";
  const int code = gstest::RunProgram({ZV_HOST_PATH, "properties", kPrinter, "--document", "--tab", "Poster", "--png",
                                       (dir / "pictures").string(), "--actions", (dir / "actions.txt").string()});
  ASSERT_EQ(code, 0);
  EXPECT_TRUE(fs::is_regular_file(dir / "pictures" / "page-03-Layout.png"));
  bool bOn = false;
  const PosterBlock b = DefaultPoster(&bOn);
  EXPECT_TRUE(bOn);
  EXPECT_EQ(b.dwTiling, 0x00020002u);
  EXPECT_EQ(b.bOverlap, 1u);
  EXPECT_EQ(b.dwOverlap, 250u);
  EXPECT_EQ(b.bCropMarks, 1u);
  EXPECT_EQ(b.bAssemblyMarks, 1u);
  const std::vector<gstest::PngRgb> sheets = PrintSheets("tab");
  ASSERT_EQ(sheets.size(), 4u);
  for (size_t i = 0; i < sheets.size(); ++i) ExpectOutlineAndSeamNumbers(sheets[i], i);

  // A watermark chosen on the Watermark tab switches the poster off, in
  // pdMain and in the block; the page prints on one sheet again.
  auto chooseWatermark = [&](int index) {
    std::ofstream(dir / "watermark.txt") << "select 1006 " << index << "\nok\nok\n";
    return gstest::RunProgram({ZV_HOST_PATH, "properties", kPrinter, "--document", "--tab", "Watermark", "--actions",
                               (dir / "watermark.txt").string()});
  };
  EXPECT_EQ(chooseWatermark(1), 0);
  const PosterBlock after = DefaultPoster(&bOn);
  EXPECT_FALSE(bOn);
  EXPECT_EQ(after.dwTiling, kPosterNoTiling);
  EXPECT_EQ(after.dwTileCount, 1u);
  EXPECT_EQ(PrintSheets("tab-watermark").size(), 1u);
  EXPECT_EQ(chooseWatermark(0), 0);
  SetDefaultPoster({kPosterNoTiling, 0, 0, ""});
}

}  // namespace
