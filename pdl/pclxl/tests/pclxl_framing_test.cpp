// Page starts and ends: the media size forms (code, name in the universal
// driver's mode, custom size, left out), the sides and the copies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "pclxl_test_support.h"

namespace {

// Lets a case choose whether the universal driver takes the printer for its own device, which
// decides between a size code and a size name.
class COwnDevicePrinterData : public mdtest::CTestPrinterData {
 public:
  bool bOwnDevice = false;
  bool GetUniversalOwnDevice() override { return bOwnDevice; }
};

class CFramingJob : public CTestPrintJob {
 public:
  COwnDevicePrinterData data;
  // Makes the job answer null for its printer data, the way to a writer without a pdMain block.
  bool bNoPrinterData = false;
  CApiPrinterData* GetPrinterData() override { return bNoPrinterData ? nullptr : &data; }
};

struct PageCase {
  const char* name;
  bool universal;
  bool ownDevice;
  // Bit 2 of dwFold2 in pdMain. It leaves out the media size only together with omitTest.
  bool omitBit;
  // Chooses BeginPageCustom; sizeCode is then not used.
  bool custom;
  BYTE sizeCode;
  bool omitTest;
  // -1 is simplex, other values choose the duplex binding.
  SHORT duplex;
  bool front;
  const char* beginPage;  // the reader's line
};

// The size goes out by name only in universal mode on a foreign device, where 108 becomes "A4" and
// the unknown 106 falls back to "LETTER"; otherwise the code is written. When a custom size is
// left out, its units stay in the stream. Simplex names the front side whatever front says, and
// the back of a duplex sheet lists its binding alone.
TEST(PclXlFraming, BeginPageForms) {
  const PageCase cases[] = {
      {"universal foreign device", true, false, false, false, 108, false, -1, false,
       "BeginPage Orientation=ePortraitOrientation MediaSource=1 MediaSize=\"A4\" SimplexPageMode=eSimplexFrontSide"},
      {"universal unknown code", true, false, false, false, 106, false, -1, false,
       "BeginPage Orientation=ePortraitOrientation MediaSource=1 MediaSize=\"LETTER\" "
       "SimplexPageMode=eSimplexFrontSide"},
      {"universal own device", true, true, false, false, 108, false, -1, false,
       "BeginPage Orientation=ePortraitOrientation MediaSource=1 MediaSize=108 SimplexPageMode=eSimplexFrontSide"},
      {"plain driver", false, false, false, false, 108, false, -1, false,
       "BeginPage Orientation=ePortraitOrientation MediaSource=1 MediaSize=108 SimplexPageMode=eSimplexFrontSide"},
      {"omit bit and test", false, false, true, false, 108, true, -1, false,
       "BeginPage Orientation=ePortraitOrientation MediaSource=1 SimplexPageMode=eSimplexFrontSide"},
      {"omit bit without test", false, false, true, false, 108, false, -1, false,
       "BeginPage Orientation=ePortraitOrientation MediaSource=1 MediaSize=108 SimplexPageMode=eSimplexFrontSide"},
      {"omit test without bit", false, false, false, false, 108, true, -1, false,
       "BeginPage Orientation=ePortraitOrientation MediaSource=1 MediaSize=108 SimplexPageMode=eSimplexFrontSide"},
      {"custom", true, false, false, true, 0, false, -1, false,
       "BeginPage Orientation=ePortraitOrientation MediaSource=1 CustomMediaSize=(2100,2970) "
       "CustomMediaSizeUnits=eTenthsOfAMillimeter SimplexPageMode=eSimplexFrontSide"},
      {"custom omitted", false, false, true, true, 0, true, -1, false,
       "BeginPage Orientation=ePortraitOrientation MediaSource=1 CustomMediaSizeUnits=eTenthsOfAMillimeter "
       "SimplexPageMode=eSimplexFrontSide"},
      {"simplex ignores front", false, false, false, false, 108, false, -1, true,
       "BeginPage Orientation=ePortraitOrientation MediaSource=1 MediaSize=108 SimplexPageMode=eSimplexFrontSide"},
      {"duplex back", false, false, false, false, 108, false, 0, false,
       "BeginPage Orientation=ePortraitOrientation MediaSource=1 MediaSize=108 "
       "DuplexPageMode=eDuplexHorizontalBinding"},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    mdtest::ModelImage image;
    image.AddHeader();
    CFramingJob job;
    job.data.UseImage(image);
    job.data.UseDevMode(mdtest::MakeDevMode());
    job.data.SetUniversalDriverFlag(c.universal ? 1 : 0);
    job.data.bOwnDevice = c.ownDevice;
    if (c.omitBit) mdtest::PutMain<DWORD>(job.data, offsetof(PDMAIN, dwFold2), 1u << 2);
    CPclXLPrinter w(&job);
    job.output += xltest::kStreamHeader;
    w.BeginSession(0, 600, 600, 0);
    w.OpenDataSource(0, 1);
    // The custom size in tenths of a millimetre (A4), unit 2.
    const INT result = c.custom ? w.BeginPageCustom(0, 1, 2100, 2970, 2, nullptr, c.duplex, c.front, c.omitTest)
                                : w.BeginPage(0, 1, c.sizeCode, nullptr, c.duplex, c.front, c.omitTest);
    EXPECT_EQ(result, 1);
    // -1 writes no copies attribute, so the listing has a bare EndPage line for the search below
    // to match.
    w.EndPage(-1);
    w.CloseDataSource();
    w.EndSession();
    pxldec::Result r;
    ASSERT_TRUE(xltest::DecodesStrictly(job.output, &r));
    // The expected text runs on into EndPage, so an extra attribute at the end of BeginPage, or an
    // operator between the two, fails the case.
    EXPECT_NE(pxldec::Listing(r).find(std::string(c.beginPage) + "\nEndPage\n"), std::string::npos)
        << pxldec::Listing(r);
  }
}

TEST(PclXlFraming, NoMainBlockWritesNothing) {
  CFramingJob job;
  job.bNoPrinterData = true;
  CPclXLPrinter w(&job);
  // Both calls answer 0 before staging a byte. A half-written BeginPage would otherwise reach the
  // job with the next operator.
  EXPECT_EQ(w.BeginPage(0, 1, 108, "Plain", -1, false, false), 0);
  EXPECT_EQ(w.BeginPageCustom(0, 1, 10, 10, 2, nullptr, -1, false, false), 0);
  EXPECT_TRUE(job.output.empty());
  // The no-type custom page needs no printer data.
  EXPECT_EQ(w.BeginPageCustomNoType(0, 1, 10, 20, 2, 1, true), 1);
  // In order: orientation 0, media source 1, the size 10 by 20 as a pair of 16-bit values, unit 2,
  // duplex binding 1, and side 0 for the front, then the BeginPage operator 43.
  EXPECT_EQ(xltest::Hex(job.output),
            "C0 00 F8 28 C0 01 F8 26 D1 0A 00 14 00 F8 2F C0 02 F8 30 C0 01 F8 35 C0 00 F8 36 43");
}

TEST(PclXlFraming, EndPageCopies) {
  struct Case {
    INT copies;
    const char* hex;
  };
  // Only -1 leaves the copies out; 0 is written as a real count. The count is a 16-bit value, low
  // byte first. The bytes are compared undecoded because no page was opened here.
  const Case cases[] = {{-1, "44"}, {0, "C1 00 00 F8 31 44"}, {2, "C1 02 00 F8 31 44"}};
  for (const Case& c : cases) {
    xltest::WriterRig rig;
    rig.writer.EndPage(c.copies);
    EXPECT_EQ(xltest::Hex(rig.job.output), c.hex) << c.copies;
  }
}

TEST(PclXlFraming, MediaSizeNames) {
  EXPECT_STREQ(CPclXLPrinter::GetMediaSizeName(101), "MONARCH");
  EXPECT_STREQ(CPclXLPrinter::GetMediaSizeName(118), "ISO B5");
  EXPECT_STREQ(CPclXLPrinter::GetMediaSizeName(150), "STATEMENT");
  // 0x100 + 108 is 364, whose low byte is 108 again.
  EXPECT_STREQ(CPclXLPrinter::GetMediaSizeName(0x100 + 108), "A4");  // the low byte counts
  // A code without a name of its own gets LETTER and not a null pointer, so the result can be
  // written as it is.
  EXPECT_STREQ(CPclXLPrinter::GetMediaSizeName(106), "LETTER");
}

}  // namespace
