// Raster pages end to end: a document printed on a printer DC whose main
// feature set is the stand-in (ZvStandInFS.DLL), with the tests' PDL module
// and the driver's render module VQRF84RE. Each page is buffered, drawn band
// by band and written as a PNG file; pages drawn in 256-row bands (the
// allocation limit refuses the whole page) equal the same pages drawn whole.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "job_module_test_support.h"
#include "user_driver_test_support.h"
#include "platform/fs.h"
#include "platform/settings.h"
#include "platform/wingdi_print.h"

namespace {

constexpr char kStandInFile[] = "ZvStandInFS.DLL";
constexpr char kRenderFile[] = "VQRF84RE.DLL";

// A decoded PNG page: 1 or 3 bytes a pixel, rows top-down.
struct Png {
  png_uint_32 width = 0, height = 0;
  int channels = 0;
  std::vector<BYTE> pixels;
};

bool ReadPng(const std::string& path, Png* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  out->channels = (image.format & PNG_FORMAT_FLAG_COLOR) ? 3 : 1;
  image.format = out->channels == 3 ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
  out->width = image.width;
  out->height = image.height;
  out->pixels.resize(PNG_IMAGE_SIZE(image));
  const bool ok = png_image_finish_read(&image, nullptr, out->pixels.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

// What the page draws: shapes, lines and text across band edges (rows 256,
// 512, ...), in colours whose grey values differ.
void DrawScene(HDC h) {
  HBRUSH red = CreateSolidBrush(0x0000FF), blue = CreateSolidBrush(0xFF0000);
  const RECT bar{200, 240, 2400, 530};
  FillRect(h, &bar, red);
  HGDIOBJ oldBrush = SelectObject(h, blue);
  BeginPath(h);
  MoveToEx(h, 300, 700, nullptr);
  LineTo(h, 2300, 900);
  LineTo(h, 900, 1800);
  CloseFigure(h);
  EndPath(h);
  FillPath(h);
  HPEN green = CreatePen(PS_SOLID, 0, 0x00A000);
  HGDIOBJ oldPen = SelectObject(h, green);
  for (int k = 0; k < 12; ++k) {
    MoveToEx(h, 100 + 50 * k, 100, nullptr);
    LineTo(h, 3000 - 80 * k, 4000);
  }
  const LOGBRUSH hatchDesc{BS_HATCHED, 0x008080, HS_DIAGCROSS};
  HBRUSH hatch = CreateBrushIndirect(&hatchDesc);
  const RECT hatchRect{2600, 500, 3600, 1100};
  FillRect(h, &hatchRect, hatch);
  HFONT font = CreateFontW(-180, 0, 0, 0, 700, 0, 0, 0, 0, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, 0,
                           u"Liberation Sans");
  HGDIOBJ oldFont = SelectObject(h, font);
  SetBkMode(h, TRANSPARENT);
  SetTextColor(h, 0x202080);
  TextOutW(h, 400, 2000, u"Band by band", 12);
  TextOutW(h, 400, 2250, u"Zv 0123456789", 13);
  SelectObject(h, oldFont);
  SelectObject(h, oldPen);
  SelectObject(h, oldBrush);
  DeleteObject(font);
  DeleteObject(hatch);
  DeleteObject(green);
  DeleteObject(red);
  DeleteObject(blue);
}

class RasterPagesTest : public jobtest::JobModuleTest {
 protected:
  void SetUp() override {
    jobtest::JobModuleTest::SetUp();
    if (HasFatalFailure()) return;
    CopyOnce("VQUC84RE.DLL", std::string(ZV_MODULE_DIR) + "/VQUC84RE.DLL");
    CopyOnce(kRenderFile, std::string(ZV_MODULE_DIR) + "/" + kRenderFile);
    CopyOnce(kStandInFile, ZV_STANDIN_FS_PATH);
    // The setup record asks for raster mode.
    setup.dwRasterFlags |= 1;
    StoreSetup();
    Put("FeatureSet1", Record(kStandInFile, "CStandInMainFS", kModuleFlagStandard));
    Put("PDL1", Record(jobtest::kPdlFile, "CTestPdl", jobtest::kPdlId));
    Put("Render1", Record(kRenderFile, "CRndrF", kModuleFlagStandard));
    utest::SetDefaultDevMode(hPrinter);
    standIn = LoadLibraryA(ModulePath(kStandInFile).c_str());
    ASSERT_NE(standIn, nullptr);
    setFolder = reinterpret_cast<void (*)(const char*)>(GetProcAddress(standIn, "StandInSetPngFolder"));
    ASSERT_NE(setFolder, nullptr);
    root = std::filesystem::temp_directory_path() / ("zv_raster_pages_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
  }
  void TearDown() override {
    if (setFolder) setFolder(nullptr);
    if (standIn) FreeLibrary(standIn);
    std::filesystem::remove_all(root);
    jobtest::JobModuleTest::TearDown();
  }
  // Written once per process, like the test modules.
  static void CopyOnce(const char* file, const std::string& from) {
    const std::u16string target = mdtest::DriverFolder() + std::u16string(file, file + std::strlen(file));
    if (!std::filesystem::exists(mdtest::HostOf(target))) mdtest::WriteFile(target, mdtest::ReadHostFile(from));
  }
  // Prints the pages into a folder of their own, named to the stand-in
  // through its export or else through the process setting; the folder.
  std::string PrintPages(const std::string& name, int pages, const std::function<void(HDC, int)>& draw,
                         bool bSetting = false) {
    const std::filesystem::path folder = root / name;
    std::filesystem::create_directories(folder);
    std::optional<zv::settings::ScopedSetting> setting;
    if (bSetting)
      setting.emplace("StandInPngFolder", folder.string());
    else
      setFolder((folder.string() + "/").c_str());
    HDC hdc = CreateDCW(u"WINSPOOL", rtest::kPrinter, nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
    EXPECT_NE(hdc, nullptr);
    if (!hdc) return folder.string();
    DOCINFOW doc{sizeof(DOCINFOW), u"Raster pages", nullptr, nullptr, 0};
    EXPECT_GT(StartDocW(hdc, &doc), 0);
    for (int p = 0; p < pages; ++p) {
      EXPECT_GT(StartPage(hdc), 0);
      draw(hdc, p);
      EXPECT_GT(EndPage(hdc), 0);
    }
    EXPECT_GT(EndDoc(hdc), 0);
    DeleteDC(hdc);
    setFolder(nullptr);
    return folder.string() + "/";
  }

  HMODULE standIn = nullptr;
  void (*setFolder)(const char*) = nullptr;
  std::filesystem::path root;
};

// The colour printer: a colour device in raster mode whose selected
// quality asks for a 24-bit page surface.
constexpr size_t kMainColorMode = 408;

struct Kind {
  const char* name;
  bool colour;
};

class RasterPagesKindTest : public RasterPagesTest, public testing::WithParamInterface<Kind> {};

TEST_P(RasterPagesKindTest, BandedPagesEqualWholePages) {
  const bool colour = GetParam().colour;
  if (colour) {
    rtest::ModelOptions o;
    o.dwFlags190 = 1;
    mdtest::ModelImage image = jobtest::JobModel(o);
    // Every quality draws in colour.
    for (size_t at = 0; at + sizeof(ModelDataRecord) <= image.Bytes().size();) {
      ModelDataRecord rec;
      std::memcpy(&rec, image.Bytes().data() + at, sizeof rec);
      if (rec.dwLength == 0) break;
      if (rec.wSection == MD_SECTION_RESOLUTION) image.Put<BYTE>(at + 28, 2);
      at += rec.dwLength;
    }
    WriteModel(image);
    rtest::PutMain<WORD>(devmode, kMainColorMode, 1);
  }
  auto draw = [](HDC h, int page) {
    DrawScene(h);
    if (page == 1) {
      // The second page differs from the first.
      HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
      const RECT r{100, 5000, 4000, 5300};
      FillRect(h, &r, black);
    }
  };
  std::string whole, banded, sevenRows;
  {
    // A limit and a band size that hold a whole page of either kind.
    zv::settings::ScopedSetting limit(zv::gdi::kGlobalBlockLimitSetting, "200000000");
    zv::settings::ScopedSetting band("StandInBandBytes", "200000000");
    whole = PrintPages("whole", 2, draw);
  }
  {
    // The surface falls back to 256-row bands.
    zv::settings::ScopedSetting limit(zv::gdi::kGlobalBlockLimitSetting, "4000000");
    zv::settings::ScopedSetting band("StandInBandBytes", "200000000");
    banded = PrintPages("banded", 2, draw);
  }
  {
    // Bands of 7 rows of 4800 pixels.
    zv::settings::ScopedSetting band("StandInBandBytes", std::to_string(7 * 4800 * (colour ? 3 : 1)));
    sevenRows = PrintPages("seven-rows", 2, draw);
  }
  const int channels = colour ? 3 : 1;
  // Pixel values of the scene's colours (red, text, black).
  auto Value = [&](BYTE r, BYTE g, BYTE b) {
    return colour ? std::vector<BYTE>{r, g, b}
                  : std::vector<BYTE>{static_cast<BYTE>((5 * r + 9 * g + 2 * b) / 16)};
  };
  for (int page = 1; page <= 2; ++page) {
    SCOPED_TRACE(page);
    char name[32];
    std::snprintf(name, sizeof name, "page%03d.png", page);
    Png a, b;
    ASSERT_TRUE(ReadPng(whole + name, &a));
    ASSERT_TRUE(ReadPng(banded + name, &b));
    EXPECT_EQ(a.width, 4800u);
    EXPECT_EQ(a.height, 6800u);
    EXPECT_EQ(a.channels, channels);
    EXPECT_EQ(b.width, a.width);
    EXPECT_EQ(b.height, a.height);
    EXPECT_EQ(b.channels, a.channels);
    auto At = [&](png_uint_32 x, png_uint_32 y) {
      const BYTE* p = a.pixels.data() + (static_cast<size_t>(y) * a.width + x) * channels;
      return std::vector<BYTE>(p, p + channels);
    };
    // The scene is there.
    size_t ink = 0;
    for (size_t i = 0; i < a.pixels.size(); i += channels) ink += a.pixels[i] != 255;
    EXPECT_GT(ink, 800000u);
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    size_t differ = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) differ += a.pixels[i] != b.pixels[i];
    EXPECT_EQ(differ, 0u);
    Png c;
    ASSERT_TRUE(ReadPng(sevenRows + name, &c));
    ASSERT_EQ(c.pixels.size(), a.pixels.size());
    EXPECT_TRUE(c.pixels == a.pixels) << "bands of 7 rows";
    // The red bar across the band edge at row 256.
    for (png_uint_32 y : {255u, 256u, 300u}) EXPECT_EQ(At(1000, y), Value(255, 0, 0)) << y;
    EXPECT_EQ(At(1000, 5100), page == 2 ? Value(0, 0, 0) : Value(255, 255, 255));
    // The text's glyphs (drawn through the font manager) in the text colour.
    const std::vector<BYTE> textValue = Value(0x80, 0x20, 0x20);
    size_t text = 0;
    for (png_uint_32 y = 1800; y < 2300; ++y)
      for (png_uint_32 x = 400; x < 2400; ++x) text += At(x, y) == textValue;
    EXPECT_GT(text, 20000u);
  }
}

INSTANTIATE_TEST_SUITE_P(GreyAndColour, RasterPagesKindTest,
                         testing::Values(Kind{"grey", false}, Kind{"colour", true}),
                         [](const testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

// The stand-in, named by the printer's main record or reached through the
// user-interface feature library's main feature set; each case once with
// the setup's raster bit and once without it (vector mode: no page images).
TEST_F(RasterPagesTest, PagesAreWrittenInRasterModeOnly) {
  struct Case {
    const char* name;
    bool uiFeatureLibrary;
    bool raster;
  };
  const Case cases[] = {{"standin-raster", false, true},
                        {"standin-vector", false, false},
                        {"uifeat-raster", true, true},
                        {"uifeat-vector", true, false}};
  CopyOnce("VQFS84RE.DLL", std::string(ZV_MODULE_DIR) + "/VQFS84RE.DLL");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.uiFeatureLibrary) Put("FeatureSet1", Record("VQFS84RE.DLL", "CMainFeatureSet", kModuleFlagStandard));
    setup.dwRasterFlags = c.raster ? 1 : 0;
    StoreSetup();
    log.clear();
    const std::string folder = PrintPages(c.name, 1, [](HDC h, int) { DrawScene(h); }, true);
    Png page;
    EXPECT_EQ(ReadPng(folder + "page001.png", &page), c.raster);
    if (c.raster) {
      EXPECT_EQ(page.width, 4800u);
      EXPECT_EQ(page.height, 6800u);
      size_t ink = 0;
      for (BYTE v : page.pixels) ink += v != 255;
      EXPECT_GT(ink, 800000u);
    }
    // The drawing reached the PDL module in vector mode only.
    size_t drawn = 0;
    for (const std::string& line : Calls("Pdl.Emit"))
      drawn += line.find("Doc(") == std::string::npos && line.find("Page(") == std::string::npos;
    EXPECT_EQ(drawn == 0, c.raster);
    EXPECT_EQ(Calls("Pdl.EmitEndDoc").size(), 1u);
  }
}

// A folder that cannot be written to: the pages are still drawn and the
// document ends well, with no file anywhere.
TEST_F(RasterPagesTest, AnUnwritableFolderWritesNothingAndPrintingGoesOn) {
  const std::filesystem::path missing = root / "missing" / "deeper";
  HDC hdc = CreateDCW(u"WINSPOOL", rtest::kPrinter, nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
  ASSERT_NE(hdc, nullptr);
  setFolder((missing.string() + "/").c_str());
  DOCINFOW doc{sizeof(DOCINFOW), u"Raster pages", nullptr, nullptr, 0};
  EXPECT_GT(StartDocW(hdc, &doc), 0);
  EXPECT_GT(StartPage(hdc), 0);
  DrawScene(hdc);
  EXPECT_GT(EndPage(hdc), 0);
  EXPECT_GT(EndDoc(hdc), 0);
  DeleteDC(hdc);
  setFolder(nullptr);
  EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
