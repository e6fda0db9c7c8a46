// DrvQueryDeviceSupport: the JPEG pass-through check on files made with
// libjpeg, the job's JPEG capability and the printer's switch, read afresh
// on every call.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "jpeg_test_support.h"
#include "pdev_test_support.h"
#include "render/jpeg_check.h"

namespace {

using Bytes = std::vector<BYTE>;
using jpegtest::MakeJpeg;

TEST(JpegCheck, FilesOfLibjpeg) {
  const Bytes jfif102 = MakeJpeg(120, 120, 3, 2);
  ASSERT_GE(jfif102.size(), kJpegCheckMinBytes);
  BYTE marker = 0;
  EXPECT_EQ(CheckJpegData(jfif102.data(), jfif102.size()), JpegVerdict::kSupported);
  EXPECT_EQ(CheckJpegData(MakeJpeg(120, 120, 3, 1).data(), MakeJpeg(120, 120, 3, 1).size(), &marker),
            JpegVerdict::kUnsupported);
  EXPECT_EQ(marker, 0xE0);
  const Bytes grey = MakeJpeg(200, 200, 1, 2);
  EXPECT_EQ(CheckJpegData(grey.data(), grey.size(), &marker), JpegVerdict::kUnsupported);
  EXPECT_EQ(marker, 0xC0);
  const Bytes progressive = MakeJpeg(120, 120, 3, 2, true);
  EXPECT_EQ(CheckJpegData(progressive.data(), progressive.size(), &marker), JpegVerdict::kUnsupported);
  EXPECT_EQ(marker, 0xC2);
}

TEST(JpegCheck, ReadsOnlyInsideTheData) {
  const Bytes good = MakeJpeg(120, 120, 3, 2);
  struct Case {
    const char* name;
    Bytes data;
    JpegVerdict verdict;
  };
  Bytes noEnd = good;
  noEnd[noEnd.size() - 1] = 0;
  Bytes notMarker = good;
  notMarker[20] = 0x00;  // the byte after the 18-byte JFIF segment
  // A frame header cut right after its length: too short for the component count.
  const Bytes shortFrame = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 2, 0, 0, 1, 0, 1, 0, 0,
                            0xFF, 0xC0, 0x00, 0x04, 8, 0, 0xFF, 0xD9};
  const Bytes shortJfif = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 'J', 'F', 0xFF, 0xC0, 0, 17, 8, 0};
  const Bytes longSegment = {0xFF, 0xD8, 0xFF, 0xE0, 0x40, 0x00, 'J', 'F', 'I', 'F', 0, 1, 2};
  const Case cases[] = {
      {"supported", good, JpegVerdict::kSupported},
      {"no end marker", noEnd, JpegVerdict::kNoEnd},
      {"no start", Bytes(good.begin() + 1, good.end()), JpegVerdict::kInvalidStart},
      {"first segment not JFIF", {0xFF, 0xD8, 0xFF, 0xDB, 0, 2}, JpegVerdict::kBadFirstSegment},
      {"marker expected", notMarker, JpegVerdict::kMarkerExpected},
      {"length with FF", {0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0x10}, JpegVerdict::kBadLength},
      {"frame too short for its field", shortFrame, JpegVerdict::kEnded},
      {"JFIF too short for its version", shortJfif, JpegVerdict::kEnded},
      {"segment past the data", longSegment, JpegVerdict::kEnded},
      {"cut after the start", {0xFF, 0xD8, 0xFF}, JpegVerdict::kEnded},
      {"cut in a table segment", Bytes(good.begin(), good.begin() + 100), JpegVerdict::kEnded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An exact-size heap copy, so that a read past the end is caught.
    std::vector<BYTE> copy(c.data);
    EXPECT_EQ(CheckJpegData(copy.data(), copy.size()), c.verdict);
  }
}

class JpegSupportTest : public rtest::RenderPrinterTest {
 protected:
  void SetUp() override {
    RenderPrinterTest::SetUp();
    reinterpret_cast<BYTE*>(&setup)[193] = 3;  // TPDL takes JPEG data as it is
    StoreSetup();
    devmode_ = rtest::BuildDevMode(600, 600, DMORIENT_PORTRAIT, 0);
    pso_ = OpenDevice(devmode_, &printer_);
    ASSERT_NE(pso_, nullptr);
  }
  BOOL Query(const Bytes& data, ULONG iType = QDS_CHECKJPEGFORMAT) {
    return CNtKernel::DrvQueryDeviceSupport(pso_, nullptr, nullptr, iType, static_cast<ULONG>(data.size()),
                                            const_cast<BYTE*>(data.data()), 0, nullptr);
  }
  void SwitchJpegOff(bool bOff) {
    DWORD flags = 0;
    std::memcpy(&flags, reinterpret_cast<BYTE*>(&setup) + 16, 4);
    flags = bOff ? (flags | 0x20) : (flags & ~0x20u);
    std::memcpy(reinterpret_cast<BYTE*>(&setup) + 16, &flags, 4);
    StoreSetup();
  }

  Bytes devmode_;
  CPrinter* printer_ = nullptr;
  SURFOBJ* pso_ = nullptr;
};

TEST_F(JpegSupportTest, AnswersTheQueriesOfTheApplication) {
  const Bytes good = MakeJpeg(120, 120, 3, 2);
  ASSERT_GE(good.size(), 16384u);
  EXPECT_TRUE(Query(good));
  EXPECT_FALSE(Query(good, QDS_CHECKPNGFORMAT));
  const Bytes small = MakeJpeg(60, 60, 3, 2);
  ASSERT_LT(small.size(), 16384u);
  EXPECT_FALSE(Query(small)) << "refused unparsed";
  EXPECT_FALSE(Query(MakeJpeg(120, 120, 3, 1)));
  EXPECT_FALSE(Query(MakeJpeg(200, 200, 1, 2)));
}

TEST_F(JpegSupportTest, ThePrintersSwitchIsReadOnEveryCall) {
  const Bytes good = MakeJpeg(120, 120, 3, 2);
  SwitchJpegOff(true);
  EXPECT_FALSE(Query(good));
  SwitchJpegOff(false);
  EXPECT_TRUE(Query(good));
}

TEST_F(JpegSupportTest, OnlyJobsThatTakeJpeg) {
  const Bytes good = MakeJpeg(120, 120, 3, 2);
  struct Case {
    BYTE pdl;
    DWORD gdiFlags;
    bool bModelJpeg;
    WORD colorMode;
    BOOL expected;
  } cases[] = {
      {3, 0, false, 2, TRUE},  {3, 1, false, 0, FALSE}, {0, 0, true, 1, TRUE},  {13, 0, true, 0, TRUE},
      {0, 0, true, 2, FALSE},  {0, 0, false, 0, FALSE}, {1, 0, true, 0, FALSE}, {7, 0, true, 0, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pdl " << int{c.pdl} << " gdi " << c.gdiFlags << " model "
                                    << c.bModelJpeg << " colour " << c.colorMode);
    reinterpret_cast<BYTE*>(&printer_->m_setup)[193] = c.pdl;
    std::memcpy(reinterpret_cast<BYTE*>(&printer_->m_setup) + 48, &c.gdiFlags, 4);
    ASSERT_NE(printer_->m_pModelHeader, nullptr);
    DWORD model = 0;
    auto* pHeader = const_cast<BYTE*>(reinterpret_cast<const BYTE*>(printer_->m_pModelHeader));
    std::memcpy(&model, pHeader + 190, 4);
    model = c.bModelJpeg ? (model | 1u) : (model & ~1u);
    std::memcpy(pHeader + 190, &model, 4);
    BYTE* pMain = reinterpret_cast<BYTE*>(printer_->m_pMain);
    std::memcpy(pMain + 408, &c.colorMode, 2);
    EXPECT_EQ(Query(good), c.expected);
  }
}

}  // namespace
