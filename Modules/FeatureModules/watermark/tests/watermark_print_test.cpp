// A job with a watermark through the whole driver: zvgdi prints its test
// document with a PrintTicket that chooses a text or an image watermark,
// and the job is read back: the PCL XL stream by our decoder, the
// PostScript part by Ghostscript, the PCL 5 stream by zvgdi's PCL 5 reader.
// The same document without the ticket is the reference.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ghostscript_test_support.h"
#include "pdl/pclxl_decode/pclxl_decoder.h"
#include "platform/fs.h"
#include "platform/ximage.h"
#include "test_state_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr char kPclXl[] = "Morvade PCL XL Printer";
constexpr char kPostScript[] = "Morvade Demo Printer";
constexpr char kPcl5c[] = "Morvade PCL5c Printer";

const char kTicketHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\"\n"
    " xmlns:k=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\"\n"
    " xmlns:p=\"http://schemas.morvadequel.example/printers/ZvDriver/v_1_0_\"\n"
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "version=\"1\">\n";

std::string Parameter(const char* name, const char* type, const std::string& value) {
  return std::string("<psf:ParameterInit name=\"") + name + "\"><psf:Value xsi:type=\"xsd:" + type + "\">" + value +
         "</psf:Value></psf:ParameterInit>\n";
}

// A red "DRAFT" of 96 points at 45 degrees on every page.
std::string TextTicket() {
  return std::string(kTicketHead) + "<psf:Feature name=\"k:PageWatermark\"><psf:Option name=\"k:Text\"/></psf:Feature>\n" +
         "<psf:Feature name=\"p:PageWatermarkPageSelection\"><psf:Option name=\"p:AllPages\"/></psf:Feature>\n" +
         Parameter("k:PageWatermarkTextColor", "string", "#FFFF0000") +
         Parameter("k:PageWatermarkTextFontSize", "integer", "96") +
         Parameter("k:PageWatermarkTextText", "string", "DRAFT") +
         Parameter("k:PageWatermarkTextAngle", "integer", "45") +
         Parameter("p:PageWatermarkTextCount", "integer", "1") + "</psf:PrintTicket>\n";
}

// The picture at 400 percent, half transparent.
std::string ImageTicket(const std::u16string& path) {
  std::string narrow(path.begin(), path.end());
  return std::string(kTicketHead) +
         "<psf:Feature name=\"k:PageWatermark\"><psf:Option name=\"k:BitmapGraphic\"/></psf:Feature>\n" +
         Parameter("k:PageWatermarkTransparency", "integer", "50") +
         Parameter("p:PageWatermarkBitmapFilePath", "string", narrow) +
         Parameter("p:PageWatermarkBitmapColor", "string", "Color") +
         Parameter("p:PageWatermarkBitmapScaleValue", "integer", "400") + "</psf:PrintTicket>\n";
}

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t CountOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// Pixels of a page picture that match a test, in its middle third.
template <typename Test>
size_t MiddlePixels(const gstest::PngRgb& png, Test test) {
  size_t n = 0;
  for (unsigned y = png.height / 3; y < 2 * png.height / 3; ++y)
    for (unsigned x = png.width / 4; x < 3 * png.width / 4; ++x) {
      const unsigned char* p = &png.pixels[(static_cast<size_t>(y) * png.width + x) * 3];
      if (test(p[0], p[1], p[2])) ++n;
    }
  return n;
}

bool IsRed(int r, int g, int b) { return r > 200 && g < 90 && b < 90; }

// Both PCL XL jobs of the test document read back, two pages each, and
// each page of the marked one draws the watermark's outline beyond what
// the plain one draws.
void ExpectMoreDrawingOnEveryPage(const pxldec::Result& plain, const pxldec::Result& marked) {
  ASSERT_TRUE(plain.ok) << plain.error.rule;
  ASSERT_TRUE(marked.ok) << marked.error.rule;
  const std::vector<pxldec::PageSummary> pa = pxldec::Pages(plain), pb = pxldec::Pages(marked);
  ASSERT_EQ(pa.size(), 2u);
  ASSERT_EQ(pb.size(), 2u);
  for (size_t i = 0; i < 2; ++i) EXPECT_GT(pb[i].operators, pa[i].operators + 20) << "page " << i + 1;
}

class WatermarkPrintTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(gstest::RunProgram({ZV_HOST_PATH, "demo"}), 0);
  }
  void SetUp() override {
    dir = fs::path(zvtest::StateDir()) / "watermark_print";
    fs::create_directories(dir);
  }
  // Prints the test document; the ticket applied when given. The job's
  // bytes, and with png the page pictures in DIR/png-NAME.
  std::string Print(const char* printer, const std::string& name, const std::string& ticket, bool png,
                    const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {ZV_GDI_PATH, "print", "-d", printer, "--output", (dir / (name + ".prn")).string()};
    if (!ticket.empty()) {
      std::ofstream(dir / (name + ".xml")) << ticket;
      args.insert(args.end(), {"--ticket", (dir / (name + ".xml")).string()});
    }
    if (png) {
      fs::remove_all(dir / ("png-" + name));
      args.insert(args.end(), {"--png", (dir / ("png-" + name)).string()});
    }
    args.insert(args.end(), extra.begin(), extra.end());
    EXPECT_EQ(gstest::RunProgram(args), 0) << name;
    return ReadBytes(dir / (name + ".prn"));
  }
  gstest::PngRgb Page(const std::string& name, int page) {
    char file[16];
    std::snprintf(file, sizeof file, "page%03d.png", page);
    return gstest::ReadPngRgb(dir / ("png-" + name) / file);
  }
  fs::path dir;
};

TEST_F(WatermarkPrintTest, PclXlStreamCarriesTheFilledOutlineOnEveryPage) {
  const std::string plain = Print(kPclXl, "xl-plain", "", false);
  const std::string marked = Print(kPclXl, "xl-text", TextTicket(), false);
  const pxldec::Result a = pxldec::Decode(plain), b = pxldec::Decode(marked);
  ExpectMoreDrawingOnEveryPage(a, b);
  // One red fill a page, with the mask-pen raster operation (DPa).
  const std::string la = pxldec::Listing(a), lb = pxldec::Listing(b);
  EXPECT_EQ(CountOf(lb, "SetROP ROP3=160\nSetBrushSource RGBColor=[255 0 0]"),
            CountOf(la, "SetROP ROP3=160\nSetBrushSource RGBColor=[255 0 0]") + 2);
}

TEST_F(WatermarkPrintTest, PostScriptJobFramesTheWatermarkAndGhostscriptDrawsIt) {
  ZV_REQUIRE_GHOSTSCRIPT();
  const std::vector<std::string> dpi = {"-o", "printer-resolution=300dpi"};
  const std::string plain = Print(kPostScript, "ps-plain", "", true, dpi);
  const std::string marked = Print(kPostScript, "ps-text", TextTicket(), true, dpi);
  EXPECT_EQ(CountOf(plain, "%%BeginFeature: Watermark\n"), 0u);
  EXPECT_EQ(CountOf(marked, "%%BeginFeature: Watermark\n"), 2u);
  const size_t begin = marked.find("%%BeginFeature: Watermark\n");
  ASSERT_NE(begin, std::string::npos);
  EXPECT_NE(marked.find("%%EndFeature\n", begin), std::string::npos);
  for (int page = 1; page <= 2; ++page) {
    SCOPED_TRACE(page);
    const gstest::PngRgb a = Page("ps-plain", page), b = Page("ps-text", page);
    ASSERT_GT(b.width, 0u);
    // The checkered red text: thousands of red pixels in the middle.
    EXPECT_GT(MiddlePixels(b, IsRed), MiddlePixels(a, IsRed) + 5000);
  }
}

TEST_F(WatermarkPrintTest, Pcl5cPagesShowTheTextAndTheLightenedImage) {
  const std::string plain = Print(kPcl5c, "p5-plain", "", true);
  Print(kPcl5c, "p5-text", TextTicket(), true);
  // Three bands of our own: red, green, blue.
  CxImage picture;
  ASSERT_NE(picture.Create(60, 30, 24, CXIMAGE_FORMAT_PNG), nullptr);
  const RGBQUAD bands[] = {{60, 40, 220, 0}, {60, 180, 50, 0}, {220, 70, 50, 0}};
  for (LONG y = 0; y < 30; ++y)
    for (LONG x = 0; x < 60; ++x) picture.SetPixelColor(x, y, bands[y / 10]);
  const fs::path file = zv::fs::Root() / "watermark_pictures" / "bands.png";
  fs::create_directories(file.parent_path());
  const std::u16string path = zv::fs::ToWindowsPath(file);
  ASSERT_TRUE(picture.Save(path.c_str(), CXIMAGE_FORMAT_PNG));
  Print(kPcl5c, "p5-image", ImageTicket(path), true);
  for (int page = 1; page <= 2; ++page) {
    SCOPED_TRACE(page);
    const gstest::PngRgb a = Page("p5-plain", page), text = Page("p5-text", page), image = Page("p5-image", page);
    ASSERT_GT(text.width, 0u);
    ASSERT_GT(image.width, 0u);
    EXPECT_GT(MiddlePixels(text, IsRed), MiddlePixels(a, IsRed) + 5000);
    // The green band at half strength over white: (152, 217, 152) or so,
    // and never the full green.
    auto lightGreen = [](int r, int g, int b) { return g > 200 && r > 120 && r < 190 && b > 120 && b < 190; };
    auto fullGreen = [](int r, int g, int b) { return g > 160 && g < 200 && r < 80 && b < 90; };
    EXPECT_GT(MiddlePixels(image, lightGreen), MiddlePixels(a, lightGreen) + 5000);
    EXPECT_EQ(MiddlePixels(image, fullGreen), MiddlePixels(a, fullGreen));
  }
}

// The choice made as a user makes it: the Watermark tab (which the sheet's
// Plug-ins page opens in its plug-in dialog), its list's predefined "Copy"
// (light grey, 52 degrees) chosen and OK given on the page and on the
// sheet. The printer's default settings then carry it, and every page of a
// job printed without a ticket shows it.
class WatermarkChosenOnTheTabTest : public WatermarkPrintTest {
 protected:
  void SetUp() override {
    WatermarkPrintTest::SetUp();
    // The sheet is drawn headless, as without a display.
    if (const char* d = std::getenv("DISPLAY")) display_ = d;
    unsetenv("DISPLAY");
  }
  void TearDown() override {
    for (const char* printer : chosen_) Choose(printer, 0);
    if (!display_.empty()) setenv("DISPLAY", display_.c_str(), 1);
  }
  // Chooses the tab's list entry (0: no watermark) and saves the sheet.
  void Choose(const char* printer, int index) {
    const fs::path actions = dir / "choose.txt";
    std::ofstream(actions) << "select 1006 " << index << "\nprint 1006\nok\nok\n";
    ASSERT_EQ(gstest::RunProgram({ZV_HOST_PATH, "properties", printer, "--document", "--tab", "Watermark", "--actions",
                                  actions.string()}),
              0)
        << printer;
    if (index) chosen_.push_back(printer);
  }
  std::vector<const char*> chosen_;
  std::string display_;
};

bool IsLightGrey(int r, int g, int b) { return r == g && g == b && r > 150 && r < 235; }

TEST_F(WatermarkChosenOnTheTabTest, ThePclXlJobDrawsItOnEveryPage) {
  const pxldec::Result a = pxldec::Decode(Print(kPclXl, "xl-tab-plain", "", false));
  Choose(kPclXl, 1);
  ExpectMoreDrawingOnEveryPage(a, pxldec::Decode(Print(kPclXl, "xl-tab-copy", "", false)));
}

TEST_F(WatermarkChosenOnTheTabTest, PostScriptAndPcl5cPagesShowIt) {
  struct Case {
    const char* printer;
    const char* name;
    bool postScript;
  };
  for (const Case& c : {Case{kPostScript, "ps-tab", true}, Case{kPcl5c, "p5-tab", false}}) {
    SCOPED_TRACE(c.printer);
    if (c.postScript && !gstest::HaveGhostscript()) continue;
    const std::vector<std::string> dpi = c.postScript ? std::vector<std::string>{"-o", "printer-resolution=300dpi"}
                                                      : std::vector<std::string>{};
    const std::string plainName = std::string(c.name) + "-plain", copyName = std::string(c.name) + "-copy";
    const std::string plain = Print(c.printer, plainName, "", true, dpi);
    Choose(c.printer, 1);
    const std::string marked = Print(c.printer, copyName, "", true, dpi);
    if (c.postScript) {
      EXPECT_EQ(CountOf(plain, "%%BeginFeature: Watermark\n"), 0u);
      EXPECT_EQ(CountOf(marked, "%%BeginFeature: Watermark\n"), 2u);
    }
    for (int page = 1; page <= 2; ++page) {
      SCOPED_TRACE(page);
      const gstest::PngRgb before = Page(plainName, page), after = Page(copyName, page);
      ASSERT_GT(after.width, 0u);
      EXPECT_GT(MiddlePixels(after, IsLightGrey), MiddlePixels(before, IsLightGrey) + 5000);
    }
  }
}

}  // namespace
