// When covers need their second face.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/printer_data.h"

namespace {

TEST(CoverFacesTest, SecondFaceByBookletAndPrintedFaces) {
  constexpr DWORD kFrontOutside = 1u << 2, kFrontInside = 1u << 3, kBackOutside = 1u << 4, kBackInside = 1u << 5;
  struct Case {
    DWORD dwCovers;  // +116
    DWORD dwPrinting;  // +124
    WORD wBooklet;   // +68
    bool bSecondFace;
  };
  const Case cases[] = {
      {0, kFrontInside, 0, false},           // covers off
      {1, kFrontOutside, 0, false},
      {1, kFrontInside, 0, true},
      {1, kBackOutside, 0, true},
      {1, kBackInside, 0, false},
      {1, kFrontOutside, 1, true},           // with a booklet
      {1, kBackInside, 1, true},
      {1, kBackOutside, 1, false},
      {1, kFrontInside | kBackOutside, 1, true},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> main(4656, 0);
    const DWORD cb = 4656;
    std::memcpy(main.data() + 12, &cb, 4);
    std::memcpy(main.data() + 116, &c.dwCovers, 4);
    std::memcpy(main.data() + 124, &c.dwPrinting, 4);
    std::memcpy(main.data() + 68, &c.wBooklet, 2);
    EXPECT_EQ(CPrinterData::CoversNeedSecondFace(reinterpret_cast<const PrivateBlockHeader*>(main.data())),
              c.bSecondFace)
        << c.dwCovers << " " << c.dwPrinting << " " << c.wBooklet;
    EXPECT_EQ(CPrinterData::IsCoverPrintingOn(reinterpret_cast<const PrivateBlockHeader*>(main.data())),
              c.bSecondFace);
  }
  EXPECT_FALSE(CPrinterData::CoversNeedSecondFace(nullptr));
}

}  // namespace
