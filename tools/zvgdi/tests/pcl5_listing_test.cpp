// zvgdi's PCL 5 listings: every command of a job, its pages with their size
// and inked share, and the strict checks' verdict as the exit status.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <cstring>
#include <string>
#include <vector>

#include <png.h>

#include "gdi_host.h"
#include "print_command.h"

namespace {

std::string S(std::string text) {
  for (char& c : text)
    if (c == '~') c = '\x1B';
  return text;
}

class ZvGdiPcl5Listing : public testing::Test {
 protected:
  void SetUp() override {
    m_file = std::filesystem::temp_directory_path() / ("zvgdi_pcl5_" + std::to_string(::getpid()) + ".prn");
  }
  void TearDown() override { std::filesystem::remove(m_file); }
  int Run(const char* option, const std::string& job, std::string* out) {
    std::ofstream(m_file, std::ios::binary) << job;
    std::ostringstream o, e;
    const int rc = zvgdi::Run({option, m_file.string()}, o, e);
    *out = o.str() + e.str();
    return rc;
  }
  std::filesystem::path m_file;
};

// Two letter pages at 300 dpi: a 30 x 30 black square (900 of 8415000
// pixels, 0.01 %), then a 1-inch square (90000 pixels, 1.07 %).
const std::string kJob = S("~%-12345X@PJL ENTER LANGUAGE=PCL\r\n~E~&l2a0O~&u300D~*p0x0Y~*c30a30b0P\f"
                           "~*p300x300Y~*c300a300b0P\f~E~%-12345X");

TEST_F(ZvGdiPcl5Listing, ListsEveryCommand) {
  std::string out;
  EXPECT_EQ(Run("--list-pcl5", kJob, &out), 0) << out;
  EXPECT_EQ(out.substr(0, 4), "UEL\n");
  EXPECT_NE(out.find("PJL @PJL ENTER LANGUAGE=PCL\nESC E reset\nESC&l2A page size\nESC&l0O orientation (combined)\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("ESC*c0P fill rectangle (combined)\nFF\n"), std::string::npos) << out;
}

TEST_F(ZvGdiPcl5Listing, PagesWithSizeSetUpAndInkedShare) {
  std::string out;
  EXPECT_EQ(Run("--pcl5-pages", kJob, &out), 0) << out;
  EXPECT_EQ(out,
            "page 1: 2550 x 3300, job 1, page size 2, orientation 0, source -, duplex -, copies -, units 300, top margin -; 8 escapes, "
            "0 HP-GL/2, 0 rasters, 1 fills, 0 patterns, 0 font headers, 0 characters, 0 text bytes, 0 blocks, 0.01% inked\n"
            "page 2: 2550 x 3300, job 1, page size 2, orientation 0, source -, duplex -, copies -, units 300, top margin -; 5 escapes, "
            "0 HP-GL/2, 0 rasters, 1 fills, 0 patterns, 0 font headers, 0 characters, 0 text bytes, 0 blocks, 1.07% inked\n");
}

TEST_F(ZvGdiPcl5Listing, StandInFacesAreNamedUnderTheirPage) {
  // Text in a resident font (proportional, bold, 12 points, typeface 16602).
  const std::string job = S("~%-12345X@PJL ENTER LANGUAGE=PCL\r\n~E~&u300D~*p150x300Y~(s1p12v0s3b16602THello\f"
                            "~E~%-12345X");
  std::string out;
  EXPECT_EQ(Run("--pcl5-pages", job, &out), 0) << out;
  EXPECT_NE(out.find("\n  stand-in Liberation Sans Bold 12.0 pt for typeface 16602 at (150, 300)\n"), std::string::npos)
      << out;
}

TEST_F(ZvGdiPcl5Listing, StrictFailureNamesItsOffset) {
  for (const char* option : {"--list-pcl5", "--pcl5-pages"}) {
    SCOPED_TRACE(option);
    std::string out;
    EXPECT_EQ(Run(option, S("~E~*b3W"), &out), 1);
    EXPECT_NE(out.find("ERROR at 2: ESC*b3W counts 3 data bytes, 0 left in the stream"), std::string::npos) << out;
  }
}

TEST(ZvGdiPcl5Pngs, PageImagesOfAPclJob) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zvgdi_pcl5_png_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ostringstream err;
  int written = 0;
  ASSERT_TRUE(zvgdi::Pcl5PagePngs(kJob, dir, &written, err)) << err.str();
  EXPECT_EQ(written, 2);
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, (dir / "page002.png").string().c_str()), 0);
  image.format = PNG_FORMAT_GRAY;
  std::vector<unsigned char> grey(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr), 0);
  EXPECT_EQ(image.width, 2550u);
  EXPECT_EQ(image.height, 3300u);
  // The page as a printer places it: the cursor's origin on the logical
  // page's left edge, a quarter inch (75 dots) in, and on the default top
  // margin, half an inch (150 dots) down; the square at 300, 300 covers
  // paper dots 375 to 674 across and 450 to 749 down.
  EXPECT_EQ(grey[449 * 2550 + 374], 255);
  EXPECT_EQ(grey[450 * 2550 + 375], 0);
  EXPECT_EQ(grey[749 * 2550 + 674], 0);
  EXPECT_EQ(grey[750 * 2550 + 675], 255);
  EXPECT_EQ(grey[300 * 2550 + 300], 255) << "not where the square's units alone would put it";
  // A stream that fails the strict checks writes no page.
  EXPECT_FALSE(zvgdi::Pcl5PagePngs(S("~E~*b3W"), dir, &written, err));
  EXPECT_NE(err.str().find("does not decode"), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
