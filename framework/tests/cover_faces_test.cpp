// When covers need their second face.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/pdmain.h"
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

// A model record of n bytes with one 16- or 32-bit value at an offset.
template <class T>
std::vector<BYTE> ModelRecord(size_t n, size_t offset, T value) {
  std::vector<BYTE> r(n, 0);
  const DWORD len = static_cast<DWORD>(n);
  std::memcpy(r.data() + 4, &len, 4);
  std::memcpy(r.data() + offset, &value, sizeof(T));
  return r;
}

TEST(CoverFacesTest, BookletMakerBin) {
  const std::vector<BYTE> maker = ModelRecord<DWORD>(320, 210, 0x80);
  const std::vector<BYTE> noMaker = ModelRecord<DWORD>(320, 210, 0x40);
  const std::vector<BYTE> bin69 = ModelRecord<WORD>(32, 14, 69);
  const std::vector<BYTE> bin18 = ModelRecord<WORD>(32, 14, 18);
  struct Case {
    const char* what;
    WORD wBooklet;  // +68
    WORD wStaple;   // +430
    const std::vector<BYTE>* header;
    const std::vector<BYTE>* bin;
    bool bAnswer;
  };
  const Case cases[] = {
      {"fold mode 2", 0x1 | 0x2000, 0, &maker, &bin69, true},
      {"staple bit 9 with low byte 1", 0x1, 0x200 | 1, &maker, &bin69, true},
      {"staple bit 9 with low byte 2", 0x1, 0x200 | 2, &maker, &bin69, false},
      {"low byte 1 without bit 9", 0x1, 1, &maker, &bin69, false},
      {"fold mode 1", 0x1 | 0x1000, 0, &maker, &bin69, false},
      {"booklet off", 0x2000, 0x201, &maker, &bin69, false},
      {"no booklet maker", 0x1 | 0x2000, 0x201, &noMaker, &bin69, false},
      {"another bin", 0x1 | 0x2000, 0x201, &maker, &bin18, false},
      {"no bin record", 0x1 | 0x2000, 0x201, &maker, nullptr, false},
      {"no model header", 0x1 | 0x2000, 0x201, nullptr, &bin69, false},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> main(kPdMainSize, 0);
    auto* pd = reinterpret_cast<PDMAIN*>(main.data());
    pd->header.dwSize = kPdMainSize;
    pd->Booklet.wFlags = c.wBooklet;
    pd->Staple.wStaple = c.wStaple;
    auto rec = [](const std::vector<BYTE>* v) {
      return v ? reinterpret_cast<const ModelDataRecord*>(v->data()) : nullptr;
    };
    EXPECT_EQ(CPrinterData::IsBookletMakerBin(&pd->header, rec(c.header), rec(c.bin)), c.bAnswer) << c.what;
  }
  EXPECT_FALSE(CPrinterData::IsBookletMakerBin(nullptr, reinterpret_cast<const ModelDataRecord*>(maker.data()),
                                               reinterpret_cast<const ModelDataRecord*>(bin69.data())));
}

}  // namespace
