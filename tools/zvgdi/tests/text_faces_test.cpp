// Characters the text face lacks come from a face fontconfig finds for
// them, run by run: Japanese in a text printed in Liberation Mono is drawn
// in a face that has it, not as the text face's missing-glyph boxes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "gdi_host.h"
#include "install_step.h"
#include "pdl/pclxl_decode/pclxl_decoder.h"
#include "platform/strings.h"
#include "text_faces.h"
#include "zvgdi_test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(TextFaces, RunsOfTheTextFaceAndAFallbackFace) {
  const std::u16string line = u"Hello \u65E5\u672C\u8A9E end";
  const std::vector<zvgdi::FaceRun> runs = zvgdi::FaceRuns(line, u"Liberation Mono");
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].face, u"Liberation Mono");
  EXPECT_EQ(line.substr(runs[0].begin, runs[0].end - runs[0].begin), u"Hello ");
  EXPECT_NE(runs[1].face, u"Liberation Mono");
  EXPECT_FALSE(runs[1].face.empty());
  EXPECT_EQ(line.substr(runs[1].begin, runs[1].end - runs[1].begin), u"\u65E5\u672C\u8A9E ");
  EXPECT_EQ(runs[2].face, u"Liberation Mono");
  EXPECT_EQ(runs[2].end, line.size());
  // A line the text face has whole is one run of it.
  const std::vector<zvgdi::FaceRun> plain = zvgdi::FaceRuns(u"plain text", u"Liberation Mono");
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].face, u"Liberation Mono");
}

class TextFallback : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::ostringstream out, err;
    ASSERT_EQ(zvhost::Run({"demo"}, out, err), 0) << err.str();
  }
};

// On the PCL XL printer the Japanese characters go in a font of their
// own, the Latin ones in the text face's.
TEST_F(TextFallback, JapaneseComesFromAFaceThatHasIt) {
  const fs::path text = fs::temp_directory_path() / ("zvgdi_faces_" + std::to_string(::getpid()) + ".txt");
  const fs::path job = fs::temp_directory_path() / ("zvgdi_faces_" + std::to_string(::getpid()) + ".pxl");
  std::ofstream(text, std::ios::binary) << "Hello \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E end\n";
  std::ostringstream out, err;
  ASSERT_EQ(zvgdi::Run({"print", "-d", zvhost::kDemoPrinterPclXl, "-o", "printer-resolution=300dpi", "--output",
                        job.string(), text.string()},
                       out, err),
            0)
      << err.str();
  const std::string bytes = zvgditest::ReadFile(job);
  const pxldec::Result r = pxldec::Decode(bytes);
  ASSERT_TRUE(r.ok) << pxldec::Listing(r);
  const std::vector<pxldec::SoftFont> fonts = pxldec::Fonts(r, bytes);
  const pxldec::SoftFont* latin = nullptr;
  const pxldec::SoftFont* japanese = nullptr;
  for (const pxldec::SoftFont& f : fonts) {
    if (f.FindChar(u'H')) latin = &f;
    if (f.FindChar(0x65E5)) japanese = &f;
  }
  ASSERT_TRUE(latin && japanese) << pxldec::ContentListing({}, fonts);
  EXPECT_NE(latin, japanese) << pxldec::ContentListing({}, fonts);
  EXPECT_EQ(latin->FindChar(0x65E5), nullptr);
  fs::remove(text);
  fs::remove(job);
}

}  // namespace
