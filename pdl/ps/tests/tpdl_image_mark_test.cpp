// The object-type mark around images that carry text: switched on before
// the image header and off again after the transfer, only for colour output
// on the model generations and numbers that know it.
#include <gtest/gtest.h>

#include <string>

#include "ps_test_support.h"

namespace {

using pstesting::CTestBitmap;
using pstesting::Emitter;

constexpr char kMarkOn[] = "%%!R! CMNT OT r=t; EXIT;\n";
constexpr char kMarkOff[] = "%%!R! CMNT OT; EXIT;\n";

TEST(ImageMark, TextImagesOnTheModelsThatKnowTheMark) {
  struct Case {
    DWORD generation, model;
    INT colorMode;
    DWORD rop, backRop;
    bool marked;
  } cases[] = {
      {2, 28, 2, 0xE20746, 0xE20746, true},  {2, 27, 2, 0xE20746, 0xE20746, false},
      {1, 33, 2, 0xE20746, 0xE20746, true},  {1, 32, 2, 0xE20746, 0xE20746, false},
      {3, 30, 2, 0xE20746, 0xE20746, true},  {3, 29, 2, 0xE20746, 0xE20746, false},
      {2, 28, 1, 0xE20746, 0xE20746, false}, {2, 28, 2, 0xE20746, 0xCC0020, false},
      {2, 28, 2, 0xCC0020, 0xE20746, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.generation << "/" << c.model << " colour " << c.colorMode << " rops "
                                    << std::hex << c.rop << " " << c.backRop);
    Emitter e;
    mdtest::ModelImage model;
    const size_t h = model.AddHeader();
    model.Put<DWORD>(h + 194, c.generation << 5);
    model.Put<DWORD>(h + 198, 1u << 30);  // the model number is the word at 250
    model.Put<WORD>(h + 250, static_cast<WORD>(c.model));
    e.job.fonts.UseImage(model);
    e.pdl.m_nColorMode = c.colorMode;
    CTestBitmap src(4, 4, 24);
    StretchBltEvent b{};
    b.pSource = &src;
    b.lSrcWidth = b.lSrcHeight = b.lDstWidth = b.lDstHeight = 4;
    b.lDstLeft = 100;
    b.dwForeRop = c.rop;
    b.dwBackRop = c.backRop;
    e.pdl.EmitStretchBlt(1, &b, 0);
    const std::string out = e.Take();
    ASSERT_NE(out.find("DP\n"), std::string::npos) << out;
    if (c.marked) {
      EXPECT_EQ(out.find(std::string("G\n") + kMarkOn), 0u) << out;
      const std::string end = std::string("H\n") + kMarkOff;
      EXPECT_EQ(out.substr(out.size() - end.size()), end) << out;
    } else {
      EXPECT_EQ(out.find("CMNT OT"), std::string::npos) << out;
    }
  }
}

}  // namespace
