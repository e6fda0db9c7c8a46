// The colours of a 24-bit picture end to end: a DIB of a red and a blue
// area (bytes blue, green, red in memory, as every 24-bit DIB holds them)
// printed on a printer DC comes out red and blue in the PCL XL image (read
// back with the stream decoder), in the PostScript image (rendered by
// Ghostscript), and in raster mode in the page bitmap that the render
// module draws (blue, green, red like a DIB, the order in which the PCL XL
// module reads the 24-bit rows of the strips it sends), read back from the
// PCL XL images of those strips. A picture stretched smaller reaches the
// PCL XL module already shrunk, and the copies of a batch-copy job each
// decode as the page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ghostscript_test_support.h"
#include "job_module_test_support.h"
#include "pdl/pclxl_decode/pclxl_decoder.h"
#include "pdl/ps_decode/ps_job_reader.h"
#include "platform/spooler.h"
#include "platform/wingdi_print.h"
#include "user_driver_test_support.h"

namespace {

namespace fs = std::filesystem;

using jobtest::kMainPagesPerSheet;
using jobtest::kRenderFile;
using jobtest::kUiFeatureFile;

constexpr char kPclXlFile[] = "VQXL84RE.DLL";
constexpr char kPsFile[] = "VQPS84RE.DLL";
constexpr BYTE kPdlIdPclXl = 0;
constexpr BYTE kPdlIdPostScript = 3;

using Rgb = std::vector<int>;
const Rgb kRed{255, 0, 0}, kBlue{0, 0, 255};

// A bottom-up 24-bit DIB of 16 x 8 pixels: the left half red, the right
// half blue.
struct Picture {
  BITMAPINFO info{};
  std::vector<BYTE> bits;
  Picture() {
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 16, 8, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) {
        const BYTE px[3] = {BYTE(x < 8 ? 0 : 255), 0, BYTE(x < 8 ? 255 : 0)};  // blue, green, red
        bits.insert(bits.end(), px, px + 3);
      }
  }
};

class ImageColourTest : public jobtest::JobModuleTest {
 protected:
  void SetUp() override {
    jobtest::JobModuleTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char* file : {jobtest::kCoreFile, kPclXlFile, kPsFile, kRenderFile, kUiFeatureFile})
      CopyModuleOnce(file);
    // A colour printer whose every quality draws in colour.
    UseColour();
    Put("FeatureSet1", Record(kUiFeatureFile, "CMainFeatureSet", kModuleFlagStandard));
    utest::SetDefaultDevMode(hPrinter);
    rtest::PutMain<WORD>(devmode, kMainPagesPerSheet, 1);
    root = fs::temp_directory_path() / ("zv_image_colour_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root, ec);
    jobtest::JobModuleTest::TearDown();
  }
  // The printer's language and mode.
  void UsePdl(BYTE bPdlId, const char* file, const char* cls, bool bRaster) {
    setup.bPdlId = bPdlId;
    setup.bPdlModuleNo = 1;
    if (bRaster)
      setup.dwRasterFlags |= 1;
    else
      setup.dwRasterFlags &= ~DWORD{1};
    StoreSetup();
    Put("PDL1", Record(file, cls, bPdlId));
    // The render module also compresses the PCL XL image rows.
    Put("Render1", Record(kRenderFile, "CRndrF", kModuleFlagStandard));
  }
  // Prints one page drawing the picture twice: at its own size (the bit-block
  // transfer hook) at (600, 600) and stretched four times at (1200, 600);
  // the spooler job's bytes.
  std::string PrintPicture() {
    const Picture pic;
    const int id = PrintOnDc(u"Picture colours", 1, [&](HDC hdc, int) {
      EXPECT_EQ(StretchDIBits(hdc, 600, 600, 16, 8, 0, 0, 16, 8, pic.bits.data(), &pic.info, DIB_RGB_COLORS, SRCCOPY),
                8);
      EXPECT_EQ(StretchDIBits(hdc, 1200, 600, 64, 32, 0, 0, 16, 8, pic.bits.data(), &pic.info, DIB_RGB_COLORS,
                              SRCCOPY),
                8);
    });
    if (id == 0) return {};
    return JobBytes(static_cast<DWORD>(id));
  }

  fs::path root;
};

TEST_F(ImageColourTest, PclXlImagesAreRedAndBlue) {
  UsePdl(kPdlIdPclXl, kPclXlFile, "CPdlPclXL", false);
  const std::string job = PrintPicture();
  const pxldec::Result r = pxldec::Decode(job);
  ASSERT_TRUE(r.ok) << pxldec::Listing(r);
  const std::vector<pxldec::Raster> images = pxldec::Rasters(r, job);
  int seen = 0;
  for (const pxldec::Raster& im : images) {
    if (im.pattern) continue;
    SCOPED_TRACE(seen);
    ASSERT_TRUE(im.ok) << pxldec::Listing(r);
    ASSERT_EQ(im.colorSpace, 2);   // eRGB
    ASSERT_EQ(im.colorMapping, 0);  // direct
    ASSERT_EQ(im.colorDepth, 2);    // 8 bits
    ASSERT_GE(im.width, 2);
    ASSERT_GE(im.height, 1);
    for (long line = 0; line < im.height; ++line) {
      const uint8_t* row = im.Row(static_cast<size_t>(line));
      const uint8_t* left = row;
      const uint8_t* right = row + 3 * (im.width - 1);
      EXPECT_EQ(Rgb(left, left + 3), kRed) << "line " << line;
      EXPECT_EQ(Rgb(right, right + 3), kBlue) << "line " << line;
    }
    ++seen;
  }
  EXPECT_EQ(seen, 2) << pxldec::Listing(r);
}

// A picture stretched into a smaller area reaches the PCL XL module shrunk
// to that area's size: an image of 8 x 4 pixels drawn one to one, still red
// on the left and blue on the right.
TEST_F(ImageColourTest, AShrinkingStretchReachesThePclXlModuleShrunk) {
  UsePdl(kPdlIdPclXl, kPclXlFile, "CPdlPclXL", false);
  const Picture pic;
  const int id = PrintOnDc(u"Shrunk picture", 1, [&](HDC hdc, int) {
    EXPECT_EQ(StretchDIBits(hdc, 600, 600, 8, 4, 0, 0, 16, 8, pic.bits.data(), &pic.info, DIB_RGB_COLORS, SRCCOPY),
              8);
  });
  ASSERT_GT(id, 0);
  const std::string job = JobBytes(static_cast<DWORD>(id));
  const pxldec::Result r = pxldec::Decode(job);
  ASSERT_TRUE(r.ok) << pxldec::Listing(r);
  int seen = 0;
  for (const pxldec::Raster& im : pxldec::Rasters(r, job)) {
    if (im.pattern) continue;
    ASSERT_TRUE(im.ok) << pxldec::Listing(r);
    EXPECT_EQ(im.width, 8);
    EXPECT_EQ(im.height, 4);
    for (long line = 0; line < im.height; ++line) {
      const uint8_t* row = im.Row(static_cast<size_t>(line));
      EXPECT_EQ(Rgb(row, row + 3), kRed) << "line " << line;
      EXPECT_EQ(Rgb(row + 3 * 7, row + 3 * 8), kBlue) << "line " << line;
    }
    ++seen;
  }
  EXPECT_EQ(seen, 1) << pxldec::Listing(r);
}

// Batch copies on PCL XL, on a printer that holds jobs on the host (a hard
// disk): two sets of 3 and 2 copies, each after its cover page. A job
// header without a copy count (the full header) makes the document go out
// copies times; the selective header that asks for "@PJL SET QTY" (model
// flag d190.14, word 20 of the PJL request record) makes it go out once a
// set, with the set's count. Each copy decodes as the page with the picture.
TEST_F(ImageColourTest, BatchCopySetsOfAPclXlJob) {
  for (bool bCount : {false, true}) {
    SCOPED_TRACE(bCount ? "copy count in the header" : "no copy count");
    mdtest::ModelImage image = jobtest::ColourJobModel();
    if (bCount) {
      image.Put<DWORD>(190, 1u | (1u << 14));
      const size_t request = image.Add(MD_SECTION_COMMAND_ORDER, 0, 14 + 2 * 40);
      image.Put<WORD>(request + 14 + 2 * 20, 0x8000);
    }
    WriteModel(image);
    setup.dwOptionFlags |= 0x2;
    UsePdl(kPdlIdPclXl, kPclXlFile, "CPdlPclXL", false);
    rtest::PutMain<BYTE>(devmode, 2908, 1);
    rtest::PutMain<BYTE>(devmode, 2909, 1);
    rtest::PutMain<DWORD>(devmode, 2912, 2);
    const char16_t name[] = u"Batch";
    std::memcpy(devmode.data() + reinterpret_cast<DEVMODEW*>(devmode.data())->dmSize + 2916, name, sizeof name);
    const WORD sets[2][5] = {{3, 9, 1, 1, 1}, {2, 9, 2, 1, 2}};
    for (size_t i = 0; i < 2; ++i)
      for (size_t j = 0; j < 5; ++j) rtest::PutMain<WORD>(devmode, 3436 + i * 92 + 82 + j * 2, sets[i][j]);
    const std::string job = PrintPicture();
    const std::string coverStart = "\n!R! PAGE; EXIT;", coverEnd = "!R! PAGE; EXIT;\n";
    const size_t cover1 = job.find("PSRC 1; MTYP 1; SPSZ 9; SPO P;\n");
    const size_t cover2 = job.find("PSRC 2; MTYP 1; SPSZ 9; SPO L;\n");
    ASSERT_NE(cover1, std::string::npos) << job.substr(0, 600);
    ASSERT_NE(cover2, std::string::npos) << job.substr(0, 600);
    EXPECT_EQ(job.rfind(coverStart, cover1), 0u) << "the first cover page opens the job";
    EXPECT_NE(job.find("TEXT \"# of copies: 3\"", cover1), std::string::npos);
    const size_t first = job.find(coverEnd, cover1) + coverEnd.size();
    const std::string set1 = job.substr(first, job.rfind(coverStart, cover2) - first);
    const std::string set2 = job.substr(job.find(coverEnd, cover2) + coverEnd.size());
    std::string once;
    if (bCount) {
      const size_t at = set1.find("@PJL SET QTY=3\r\n");
      ASSERT_NE(at, std::string::npos) << set1.substr(0, 600);
      once = set1;
      EXPECT_EQ(set2, std::string(set1).replace(at, 16, "@PJL SET QTY=2\r\n"));
    } else {
      EXPECT_EQ(set1.find("@PJL SET QTY"), std::string::npos);
      ASSERT_EQ(set1.size() % 3, 0u);
      once = set1.substr(0, set1.size() / 3);
      EXPECT_EQ(set1, once + once + once);
      EXPECT_EQ(set2, once + once);
    }
    const pxldec::Result r = pxldec::Decode(once);
    ASSERT_TRUE(r.ok) << pxldec::Listing(r);
    int images = 0;
    for (const pxldec::Raster& im : pxldec::Rasters(r, once))
      if (!im.pattern && im.ok) ++images;
    EXPECT_EQ(images, 2) << pxldec::Listing(r);
  }
}

TEST_F(ImageColourTest, PostScriptImagesRenderRedAndBlue) {
  ZV_REQUIRE_GHOSTSCRIPT();
  UsePdl(kPdlIdPostScript, kPsFile, "CPdlTpdl", false);
  const std::string job = PrintPicture();
  const std::string ps = pstest::UnquoteBinary(pstest::ExtractPostScript(job)).value_or("");
  ASSERT_NE(ps.find("%!PS"), std::string::npos) << job.substr(0, 2000);
  const fs::path file = root / "job.ps", page = root / "page.png";
  std::ofstream(file, std::ios::binary) << ps;
  // 600 dpi, so that device pixels are page pixels.
  ASSERT_EQ(gstest::RunProgram({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r600",
                   "-sOutputFile=" + page.string(), file.string()}),
            0);
  unsigned w = 0, h = 0;
  const std::vector<BYTE> rgb = gstest::ReadPngRgb(page, &w, &h);
  ASSERT_FALSE(rgb.empty());
  // The printable area starts at the paper's edge plus the model's offset:
  // find the pictures by their colours along the first row that is not
  // white (the top row of both).
  auto at = [&](unsigned x, unsigned y) {
    const size_t i = (static_cast<size_t>(y) * w + x) * 3;
    return Rgb{rgb[i], rgb[i + 1], rgb[i + 2]};
  };
  std::vector<std::pair<unsigned, Rgb>> runs;  // colour changes along the row
  bool found = false;
  for (unsigned y = 0; y < h && !found; ++y) {
    runs.clear();
    Rgb last{255, 255, 255};
    for (unsigned x = 0; x < w; ++x) {
      const Rgb c = at(x, y);
      if (c != last) runs.push_back({x, c});
      last = c;
    }
    found = !runs.empty();
  }
  ASSERT_TRUE(found) << "a blank page";
  // Picture, white, stretched picture, white: red then blue in each.
  std::vector<Rgb> colours;
  for (const auto& run : runs)
    if (run.second != Rgb{255, 255, 255}) colours.push_back(run.second);
  EXPECT_EQ(colours, (std::vector<Rgb>{kRed, kBlue, kRed, kBlue}));
}

TEST_F(ImageColourTest, RasterPageBitmapIsRedAndBlue) {
  UsePdl(kPdlIdPclXl, kPclXlFile, "CPdlPclXL", true);
  const std::string job = PrintPicture();
  const pxldec::Result r = pxldec::Decode(job);
  ASSERT_TRUE(r.ok) << pxldec::Listing(r);
  const std::vector<pxldec::Raster> strips = pxldec::Rasters(r, job);
  // The page pixel (x, y) of the printable area, from the strip that holds
  // its row; empty when no strip does.
  auto at = [&](long x, long y) -> Rgb {
    for (const pxldec::Raster& s : strips) {
      const long top = static_cast<long>(s.y - s.originY);
      const long left = static_cast<long>(s.x - s.originX);
      if (s.pattern || !s.ok || s.colorSpace != 2 || s.colorMapping != 0 || y < top || y >= top + s.height ||
          x < left || x >= left + s.width)
        continue;
      const uint8_t* px = s.Row(static_cast<size_t>(y - top)) + 3 * (x - left);
      return Rgb(px, px + 3);
    }
    return {};
  };
  // The picture at (600, 600), 16 x 8, and stretched at (1200, 600).
  EXPECT_EQ(at(601, 603), kRed);
  EXPECT_EQ(at(614, 603), kBlue);
  EXPECT_EQ(at(1210, 610), kRed);
  EXPECT_EQ(at(1255, 610), kBlue);
}

}  // namespace
