// zvgdi's PCL XL listings name the images, raster patterns and downloaded
// fonts of a job, and fail on one that does not rebuild.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "gdi_host.h"

namespace {

// Values are given as ints so that those above 0x7F need no cast, and they are appended one by one
// so that zero bytes stay in the string.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// A one-page job: a 4 x 2 grey image in one run-length block, then a bitmap
// font "7" at 300 dpi with the character 0x41 (8 x 1 pixels).
std::string Job(bool brokenImage) {
  // The leading ")" announces low byte first for the stream's operands: 0x04 0x00 below is the
  // image width 4.
  std::string s = ") HP-PCL XL;2;0;Comment x\r\n";
  s += Bytes({0xC0, 0x00, 0xF8, 0x86, 0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, 0x89, 0xC0, 0x00, 0xF8, 0x8F, 0x41});
  s += Bytes({0xC0, 0x00, 0xF8, 0x88, 0xC0, 0x01, 0xF8, 0x82, 0x48});
  s += Bytes({0xC0, 0x00, 0xF8, 0x28, 0xC0, 0x01, 0xF8, 0x26, 0xC0, 0x02, 0xF8, 0x25, 0xC0, 0x00, 0xF8, 0x34, 0x43});
  s += Bytes({0xC0, 0x01, 0xF8, 0x03, 0x6A});  // grey
  s += Bytes({0xC0, 0x02, 0xF8, 0x62, 0xC0, 0x00, 0xF8, 0x64, 0xC1, 0x04, 0x00, 0xF8, 0x6C, 0xC1, 0x02, 0x00, 0xF8,
              0x6B, 0xD1, 0x04, 0x00, 0x02, 0x00, 0xF8, 0x67, 0xB0});
  // Run-length: 8 bytes of 0x80 (two rows of 4), or 7 when broken.
  s += Bytes({0xC0, 0x01, 0xF8, 0x65, 0xC1, 0x00, 0x00, 0xF8, 0x6D, 0xC1, 0x02, 0x00, 0xF8, 0x63, 0xB1, 0xFB, 0x02,
              brokenImage ? 0xFA : 0xF9, 0x80, 0xB2});
  // Unlike the stream's operands, the font header holds its numbers high byte first: 0x02 0x6D is
  // symbol set 621 and 0x01 0x2C is 300 dpi.
  const std::string header = Bytes({0, 0, 0x02, 0x6D, 0xFE, 0, 0xFF, 0, 'B', 'R', 0, 0, 0, 4, 0x01, 0x2C, 0x01, 0x2C,
                                    0xFF, 0xFF, 0, 0, 0, 0});
  s += Bytes({0xC8, 0xC1, 0x01, 0x00, '7', 0xF8, 0xA8, 0xC0, 0x00, 0xF8, 0xA9, 0x4F});
  // The header's size is written twice, each time from one byte with any high byte fixed at zero,
  // so the header must stay below 256 bytes.
  s += Bytes({0xC1, static_cast<int>(header.size()), 0x00, 0xF8, 0xA7, 0x50, 0xFB, static_cast<int>(header.size())}) +
       header + Bytes({0x51});
  s += Bytes({0xC8, 0xC1, 0x01, 0x00, '7', 0xF8, 0xA8, 0x52});
  // 0x0B, also written twice, counts the 11 bytes of character data; the last, 0xAA, is the single
  // row of 8 pixels.
  s += Bytes({0xC1, 0x41, 0x00, 0xF8, 0xA2, 0xC1, 0x0B, 0x00, 0xF8, 0xA3, 0x53, 0xFB, 0x0B, 0, 0, 0, 0, 0xFF, 0xF9,
              0, 8, 0, 1, 0xAA, 0x54});
  s += Bytes({0x44, 0x49, 0x42});
  return s;
}

TEST(ZvGdiPclXlListing, NamesImagesAndFonts) {
  // The process id keeps test processes running at the same time off each other's file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("zvgdi_pclxl_content_" + std::to_string(::getpid()) + ".pxl");
  const std::string content =
      "image 1 page 1: 4x2 grey 8 bits to 4x2, 1 blocks rle:0+2:2\n"
      "font \"7\" page 1: bitmap symbol set 621, resolution 300x300, 1 characters 0041\n";
  for (const char* option : {"--list-pclxl", "--pclxl-pages"}) {
    SCOPED_TRACE(option);
    // The temporary stream closes at the end of the statement, so the file is complete before Run
    // reads it.
    std::ofstream(file, std::ios::binary) << Job(false);
    std::ostringstream out, err;
    EXPECT_EQ(zvgdi::Run({option, file.string()}, out, err), 0) << out.str();
    const std::string text = out.str();
    // Without this check a shorter listing would wrap the unsigned subtraction below and make
    // substr throw.
    ASSERT_GE(text.size(), content.size());
    EXPECT_EQ(text.substr(text.size() - content.size()), content) << text;

    std::ofstream(file, std::ios::binary) << Job(true);
    // Drops the good job's listing so that the searches below see the broken one alone.
    out.str("");
    EXPECT_EQ(zvgdi::Run({option, file.string()}, out, err), 1);
    EXPECT_NE(out.str().find("rle:0+2:2 ERROR at "), std::string::npos) << out.str();
    // A repeat code n gives 257 - n bytes: 0xF9 (249) fills the 4 x 2 image with 8, 0xFA (250)
    // gives 7.
    EXPECT_NE(out.str().find("run-length code gives 7 bytes for 8"), std::string::npos) << out.str();
  }
  std::filesystem::remove(file);
}

}  // namespace
