// The header of a downloaded user pattern as a printer reads it: format 20
// (resolution-specified bitmap), its height before its width, then the x and
// y resolutions, each a big-endian word. The patterns are not square, so a
// header with the two sizes exchanged cannot pass.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pcl5_writer_rig.h"
#include "pdl/pcl5e/pcl5e_printer.h"

namespace {

using pcl5test::Show;
using Rig = pcl5test::WriterRig<CPcl5ePrinter>;

int BigEndianWord(const std::string& s, size_t at) {
  return (static_cast<unsigned char>(s[at]) << 8) | static_cast<unsigned char>(s[at + 1]);
}

TEST(Pcl5ePatternHeader, HeightThenWidthThenResolutions) {
  struct Case {
    WORD width, height, xRes, yRes;
  } cases[] = {
      {16, 4, 300, 600},  // wider than high
      {8, 24, 600, 300},  // higher than wide
      {1, 2, 600, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    Rig rig;
    const size_t cb = (c.width + 7u) / 8u * c.height;
    std::vector<BYTE> bits(cb);
    for (size_t i = 0; i < cb; ++i) bits[i] = static_cast<BYTE>(0xA5 ^ i);
    rig.w.SetPatternNumber(101);
    ASSERT_EQ(rig.w.DownloadUserPattern(c.width, c.height, c.xRes, c.yRes, static_cast<WORD>(cb), bits.data()), 1);
    const std::string out = rig.Take();
    // ESC * c ... <count> W (other parameters of the group may come first,
    // each a number and a small letter), then the count of bytes: the
    // 12-byte header and the rows.
    const size_t at = out.find("\x1B*c");
    ASSERT_NE(at, std::string::npos) << Show(out);
    size_t pos = at + 3;
    long count = -1;
    while (pos < out.size()) {
      char* end = nullptr;
      const long value = std::strtol(out.c_str() + pos, &end, 10);
      pos = static_cast<size_t>(end - out.c_str());
      ASSERT_LT(pos, out.size()) << Show(out);
      const char letter = out[pos++];
      if (letter == 'W' || letter == 'w') count = value;
      if (letter >= 'A' && letter <= 'Z') break;
    }
    ASSERT_EQ(count, static_cast<long>(12 + cb)) << Show(out);
    const size_t w = pos - 1;
    const std::string data = out.substr(w + 1, static_cast<size_t>(count));
    ASSERT_EQ(data.size(), static_cast<size_t>(count)) << Show(out);
    EXPECT_EQ(static_cast<unsigned char>(data[0]), 20u) << "format";
    EXPECT_EQ(static_cast<unsigned char>(data[1]), 0u) << "continuation";
    EXPECT_EQ(static_cast<unsigned char>(data[2]), 1u) << "pixel encoding: one bit";
    EXPECT_EQ(BigEndianWord(data, 4), c.height) << "height in pixels";
    EXPECT_EQ(BigEndianWord(data, 6), c.width) << "width in pixels";
    EXPECT_EQ(BigEndianWord(data, 8), c.xRes) << "x resolution";
    EXPECT_EQ(BigEndianWord(data, 10), c.yRes) << "y resolution";
    EXPECT_EQ(data.substr(12), std::string(bits.begin(), bits.end())) << "the rows follow the header";
  }
}

}  // namespace
