// Every operator the writer's state, framing, image and font-removal
// operations produce: the exact bytes, and a stream around them that the
// stream reader accepts under its strict checks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pclxl_test_support.h"

namespace {

using xltest::Bytes;
using xltest::Hex;

// One row of the table. prep may be empty; act makes the calls whose bytes are compared. expected
// is turned into bytes and back to hex before the compare, so both sides have the same form.
// listing is matched up to the end of a line.
struct OperatorCase {
  const char* name;
  std::function<void(CPclXLPrinter&)> prep;  // state set up first, its bytes not compared
  std::function<void(CPclXLPrinter&)> act;
  std::string expected;                     // hex
  // A row that produces several operators names one of them: Image gives its ReadImage line.
  const char* listing;                      // the operator line the reader gives
};

std::string Repeat(size_t n, char c) { return std::string(n, c); }

// The table is a function-local static, built on the first call and shared by later ones. Its data
// arrays are static too, so the lambdas can use them without a capture and the pointers stay valid
// whenever a row is run. kImageData has to come before the table, which uses its hex while being
// built.
const std::vector<OperatorCase>& Cases() {
  // 300 does not fit in a byte, so this array makes SetLineDash send words: 0A 00 2C 01 after the
  // tag C9. The values of kDashSmall do fit and go as bytes, 03 04 after the tag C8.
  static const WORD kDashMixed[] = {10, 300};
  static const WORD kDashSmall[] = {3, 4};
  static const BYTE kGrayPalette[] = {0, 255};
  // 300 bytes are more than a one-byte length can express, so the expected data length takes the
  // four-byte form FA 2C 01 00 00, where 0x012C is 300. The short data of the line path rows has
  // FB and a single length byte.
  static const std::string kImageData = Repeat(300, '\x55');
  // To read a row, take C1 04 00 F8 4B 7A: C1 announces a 16-bit value, 04 00 is 4 with the low
  // byte first, F8 4B names the attribute PenWidth, and 7A is the operator, which follows its
  // attributes. Negative values are two's complement, so -50 is CE FF. SetCursor32 sends -2 as FE
  // FF FF FF, which the reader lists as 4294967294.
  static const std::vector<OperatorCase> cases = {
      {"SetColorSpace", nullptr, [](CPclXLPrinter& w) { w.SetColorSpace(2); }, "C0 02 F8 03 6A",
       "SetColorSpace ColorSpace=eRGB"},
      {"SetColorSpacePalette", nullptr, [](CPclXLPrinter& w) { w.SetColorSpacePalette(1, 2, kGrayPalette); },
       "C0 01 F8 03 C0 02 F8 02 C8 C1 02 00 00 FF F8 06 6A",
       "SetColorSpace ColorSpace=eGray PaletteDepth=2 PaletteData=[0 255]"},
      {"SetGrayBrush", nullptr, [](CPclXLPrinter& w) { w.SetGrayBrush(128); }, "C0 80 F8 09 63",
       "SetBrushSource GrayLevel=128"},
      {"SetGrayPen", nullptr, [](CPclXLPrinter& w) { w.SetGrayPen(0); }, "C0 00 F8 09 79",
       "SetPenSource GrayLevel=0"},
      {"SetRGBBrush", nullptr, [](CPclXLPrinter& w) { w.SetRGBBrush(255, 0, 0); }, "C8 C1 03 00 FF 00 00 F8 0B 63",
       "SetBrushSource RGBColor=[255 0 0]"},
      {"SetRGBPen", nullptr, [](CPclXLPrinter& w) { w.SetRGBPen(1, 2, 3); }, "C8 C1 03 00 01 02 03 F8 0B 79",
       "SetPenSource RGBColor=[1 2 3]"},
      {"SetNullBrush", nullptr, [](CPclXLPrinter& w) { w.SetNullBrush(); }, "C0 00 F8 04 63",
       "SetBrushSource NullBrush=0"},
      {"SetNullPen", nullptr, [](CPclXLPrinter& w) { w.SetNullPen(); }, "C0 00 F8 05 79", "SetPenSource NullPen=0"},
      {"SetPatternBrush", nullptr, [](CPclXLPrinter& w) { w.SetPatternBrush(7, 10, 20, 64, 64); },
       "C3 FF FF F8 08 D3 0A 00 14 00 F8 0C D1 40 00 40 00 F8 0D 63",
       "SetBrushSource PatternSelectID=-1 PatternOrigin=(10,20) NewDestinationSize=(64,64)"},
      {"SetPatternPen", nullptr, [](CPclXLPrinter& w) { w.SetPatternPen(7, 0xFFFE, 1, 8, 16); },
       "C3 FF FF F8 08 D3 FE FF 01 00 F8 0C D1 08 00 10 00 F8 0D 79",
       "SetPenSource PatternSelectID=-1 PatternOrigin=(-2,1) NewDestinationSize=(8,16)"},
      {"SetROP", nullptr, [](CPclXLPrinter& w) { w.SetROP(204); }, "C0 CC F8 2C 7B", "SetROP ROP3=204"},
      {"SetFillMode", nullptr, [](CPclXLPrinter& w) { w.SetFillMode(1); }, "C0 01 F8 46 6E",
       "SetFillMode FillMode=eEvenOdd"},
      {"SetClipMode", nullptr, [](CPclXLPrinter& w) { w.SetClipMode(1); }, "C0 01 F8 54 7F",
       "SetClipMode ClipMode=eEvenOdd"},
      {"SetLineCap", nullptr, [](CPclXLPrinter& w) { w.SetLineCap(1); }, "C0 01 F8 47 71",
       "SetLineCap LineCapStyle=eRoundCap"},
      {"SetLineJoin", nullptr, [](CPclXLPrinter& w) { w.SetLineJoin(2); }, "C0 02 F8 48 72",
       "SetLineJoin LineJoinStyle=eBevelJoin"},
      {"SetPaintTxMode", nullptr, [](CPclXLPrinter& w) { w.SetPaintTxMode(1); }, "C0 01 F8 2D 78",
       "SetPaintTxMode TxMode=eTransparent"},
      {"SetSourceTxMode", nullptr, [](CPclXLPrinter& w) { w.SetSourceTxMode(1); }, "C0 01 F8 2D 7C",
       "SetSourceTxMode TxMode=eTransparent"},
      {"SetMiterLimit", nullptr, [](CPclXLPrinter& w) { w.SetMiterLimit(4); }, "C1 04 00 F8 49 73",
       "SetMiterLimit MiterLength=4"},
      {"SetPenWidth", nullptr, [](CPclXLPrinter& w) { w.SetPenWidth(4); }, "C1 04 00 F8 4B 7A",
       "SetPenWidth PenWidth=4"},
      {"SetLineDash words", nullptr, [](CPclXLPrinter& w) { w.SetLineDash(2, kDashMixed, 5); },
       "C9 C1 02 00 0A 00 2C 01 F8 4A C1 05 00 F8 43 70", "SetLineDash LineDashStyle=[10 300] DashOffset=5"},
      {"SetLineDash bytes", nullptr, [](CPclXLPrinter& w) { w.SetLineDash(2, kDashSmall, 0); },
       "C8 C1 02 00 03 04 F8 4A C1 00 00 F8 43 70", "SetLineDash LineDashStyle=[3 4] DashOffset=0"},
      {"SetLineDash solid", [](CPclXLPrinter& w) { w.SetLineDash(2, kDashSmall, 0); },
       [](CPclXLPrinter& w) { w.SetLineDash(0, nullptr, 0); }, "C0 00 F8 4E 70", "SetLineDash SolidLine=0"},
      {"SetCharAngle", nullptr, [](CPclXLPrinter& w) { w.SetCharAngle(90.0f); }, "C5 00 00 B4 42 F8 A1 64",
       "SetCharAngle CharAngle=90"},
      {"SetCharScale", nullptr, [](CPclXLPrinter& w) { w.SetCharScale(2.0f, 1.0f); },
       "D5 00 00 00 40 00 00 80 3F F8 A4 65", "SetCharScale CharScale=(2,1)"},
      {"SetCharShear", nullptr, [](CPclXLPrinter& w) { w.SetCharShear(0.5f, 0.0f); },
       "D5 00 00 00 3F 00 00 00 00 F8 A5 66", "SetCharShear CharShear=(0.5,0)"},
      {"SetCharBoldValue", nullptr, [](CPclXLPrinter& w) { w.SetCharBoldValue(0.25f); }, "C5 00 00 80 3E F8 B1 7D",
       "SetCharBoldValue CharBoldValue=0.25"},
      {"SetPageDefaultCTM", nullptr, [](CPclXLPrinter& w) { w.SetPageDefaultCTM(); }, "74", "SetPageDefaultCTM"},
      {"SetPageOrigin", nullptr, [](CPclXLPrinter& w) { w.SetPageOrigin(100, -50); }, "D3 64 00 CE FF F8 2A 75",
       "SetPageOrigin PageOrigin=(100,-50)"},
      {"Comment", nullptr, [](CPclXLPrinter& w) { w.Comment(3, reinterpret_cast<const BYTE*>("abc")); },
       "C8 C1 03 00 61 62 63 F8 81 47", "Comment CommentData=\"abc\""},
      {"PassThrough", nullptr, [](CPclXLPrinter& w) { w.PassThrough(2, "\x1B\x45"); }, "BF FB 02 1B 45",
       "PassThrough [data 2]"},
      {"Image",
       nullptr,
       [](CPclXLPrinter& w) {
         // The destination width of 0 goes out as 1: the size is D1 01 00 0A 00, that is (1, 10).
         // The source keeps its 100 x 10.
         w.BeginImage(0, 0, 100, 10, 0, 10);
         w.ReadImage(1, 0, 10, 300, kImageData.data());
         w.EndImage();
       },
       "C0 00 F8 62 C0 00 F8 64 C1 64 00 F8 6C C1 0A 00 F8 6B D1 01 00 0A 00 F8 67 B0 "
       "C0 01 F8 65 C1 00 00 F8 6D C1 0A 00 F8 63 B1 FA 2C 01 00 00 " +
           Hex(kImageData) + " B2",
       "ReadImage CompressMode=eRLECompression StartLine=0 BlockHeight=10 [data 300]"},
      {"SetCursor", nullptr, [](CPclXLPrinter& w) { w.SetCursor(-1, 300); }, "D3 FF FF 2C 01 F8 4C 6B",
       "SetCursor Point=(-1,300)"},
      {"SetCursor32", nullptr, [](CPclXLPrinter& w) { w.SetCursor32(70000, -2); }, "D2 70 11 01 00 FE FF FF FF F8 4C 6B",
       "SetCursor Point=(70000,4294967294)"},
      {"NewPath", nullptr, [](CPclXLPrinter& w) { w.NewPath(); }, "85", "NewPath"},
      {"PaintPath", nullptr, [](CPclXLPrinter& w) { w.PaintPath(); }, "86", "PaintPath"},
      {"CloseSubPath", nullptr, [](CPclXLPrinter& w) { w.CloseSubPath(); }, "84", "CloseSubPath"},
      {"RectanglePath", nullptr, [](CPclXLPrinter& w) { w.RectanglePath(10, 20, 300, -40); },
       "E3 0A 00 14 00 2C 01 D8 FF F8 42 A1", "RectanglePath BoundingBox=(10,20,300,-40)"},
      {"EllipsePath", nullptr, [](CPclXLPrinter& w) { w.EllipsePath(0, 0, 100, 50); },
       "E3 00 00 00 00 64 00 32 00 F8 42 99", "EllipsePath BoundingBox=(0,0,100,50)"},
      {"Rectangle", nullptr, [](CPclXLPrinter& w) { w.Rectangle(1, 2, 3, 4); }, "E3 01 00 02 00 03 00 04 00 F8 42 A0",
       "Rectangle BoundingBox=(1,2,3,4)"},
      {"ArcPath", nullptr, [](CPclXLPrinter& w) { w.ArcPath(0, 0, 100, 100, 100, 50, 50, 0); },
       "E3 00 00 00 00 64 00 64 00 F8 42 D3 64 00 32 00 F8 4F D3 32 00 00 00 F8 45 91",
       "ArcPath BoundingBox=(0,0,100,100) StartPoint=(100,50) EndPoint=(50,0)"},
      {"ChordPath", nullptr, [](CPclXLPrinter& w) { w.ChordPath(0, 0, 2, 2, 1, 0, 0, 1); },
       "E3 00 00 00 00 02 00 02 00 F8 42 D3 01 00 00 00 F8 4F D3 00 00 01 00 F8 45 97",
       "ChordPath BoundingBox=(0,0,2,2) StartPoint=(1,0) EndPoint=(0,1)"},
      {"PiePath", nullptr, [](CPclXLPrinter& w) { w.PiePath(0, 0, 2, 2, 1, 0, 0, 1); },
       "E3 00 00 00 00 02 00 02 00 F8 42 D3 01 00 00 00 F8 4F D3 00 00 01 00 F8 45 9F",
       "PiePath BoundingBox=(0,0,2,2) StartPoint=(1,0) EndPoint=(0,1)"},
      {"BezierPath", nullptr, [](CPclXLPrinter& w) { w.BezierPath(1, 2, 3, 4, 5, 6); },
       "D3 01 00 02 00 F8 51 D3 03 00 04 00 F8 52 D3 05 00 06 00 F8 45 93",
       "BezierPath ControlPoint1=(1,2) ControlPoint2=(3,4) EndPoint=(5,6)"},
      {"LinePath", [](CPclXLPrinter& w) { w.NewPath(); },
       [](CPclXLPrinter& w) {
         // The prep starts a path but sets no cursor, so there is no point to step from and the
         // coordinates go out as absolute values. Two points of two 16-bit values make the 8 data
         // bytes, with -30 as E2 FF.
         const SHORT points[4] = {10, 20, -30, 40};
         w.LinePath(2, points);
       },
       "C1 02 00 F8 4D C0 03 F8 50 9B FB 08 0A 00 14 00 E2 FF 28 00",
       "LinePath NumberOfPoints=2 PointType=eSInt16 [data 8]"},
      {"LineRelPath", [](CPclXLPrinter& w) { w.SetCursor(100, 100); },
       [](CPclXLPrinter& w) {
         // The steps count from the cursor at (100, 100): 110 - 100 = 10 and 90 - 100 = -10 give
         // 0A F6. The repeated point goes as the step 01 00. The last step, -18 - 110 = -128 and
         // 217 - 90 = 127, touches both ends of the signed byte range, so the relative form still
         // fits; one unit further would not.
         const SHORT points[6] = {110, 90, 110, 90, -18, 217};
         w.LinePath(3, points);
       },
       "C1 03 00 F8 4D C0 01 F8 50 9D FB 06 0A F6 01 00 80 7F",
       "LineRelPath NumberOfPoints=3 PointType=eSByte [data 6]"},
      {"SetClipRectangle", nullptr, [](CPclXLPrinter& w) { w.SetClipRectangle(0, 0, 0, 4960, 7014); },
       "C0 00 F8 53 E3 00 00 00 00 60 13 66 1B F8 42 68",
       "SetClipRectangle ClipRegion=eInterior BoundingBox=(0,0,4960,7014)"},
      {"SetClipReplace", nullptr, [](CPclXLPrinter& w) { w.SetClipReplace(5, 1); }, "C0 01 F8 53 62",
       "SetClipReplace ClipRegion=eExterior"},
      {"SetClipIntersect", nullptr, [](CPclXLPrinter& w) { w.SetClipIntersect(5, 0); }, "C0 00 F8 53 67",
       "SetClipIntersect ClipRegion=eInterior"},
      {"SetClipToPage", [](CPclXLPrinter& w) { w.SetClipReplace(1, 0); }, [](CPclXLPrinter& w) { w.SetClipToPage(); },
       "69", "SetClipToPage"},
      {"SendRemoveFont",
       nullptr,
       [](CPclXLPrinter& w) {
         CDownloadFont entry;
         // The font name is the id in hex: 26 = 1 * 16 + 10 gives "1A", sent as the two characters
         // 31 41.
         entry.dwId = 26;
         w.SendRemoveFont(&entry);
       },
       "C8 C1 02 00 31 41 F8 A8 55", "RemoveFont FontName=\"1A\""},
  };
  return cases;
}

// The two checks complement each other: the byte compare pins the encoding of the calls, and the
// strict decode shows that the operators are accepted where they stand in a page.
TEST(PclXlOperators, BytesAndStrictStream) {
  for (const OperatorCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // A new writer for each row, so that a cursor, dash or clip set by one row cannot change what
    // the next one sends.
    xltest::WriterRig rig;
    rig.OpenPage();
    // Calling an empty std::function throws, and rows without a prep hold one.
    if (c.prep) c.prep(rig.writer);
    // Taken after the prep, so the compare below leaves out the bytes of the page opening and of
    // the prep.
    const size_t before = rig.job.output.size();
    c.act(rig.writer);
    EXPECT_EQ(Hex(rig.job.output.substr(before)), Hex(Bytes(c.expected.c_str())));
    // The decoder needs a finished stream. Closing the page before the compare above would add the
    // closing bytes to those of the row.
    rig.ClosePage();
    pxldec::Result r;
    ASSERT_TRUE(xltest::DecodesStrictly(rig.job.output, &r));
    // The added newline pins the end of the line: without it "PenWidth=4" would also be found in
    // "PenWidth=40".
    EXPECT_NE(pxldec::Listing(r).find(std::string(c.listing) + "\n"), std::string::npos) << pxldec::Listing(r);
  }
}

// Makes the framing calls directly instead of through OpenPage and ClosePage, so that their own
// bytes can be compared. They nest: the session holds the data source, which holds the page, and
// they are closed in reverse order.
TEST(PclXlOperators, SessionFrameAndPage) {
  xltest::WriterRig rig;
  // The expected bytes start after this header, which the test adds itself to make a stream that
  // can be decoded.
  rig.job.output += xltest::kStreamHeader;
  rig.writer.BeginSession(0, 600, 600, 0);
  rig.writer.OpenDataSource(0, 1);
  // Splits the output in two, with the session and data source opening before it and the page and
  // the closing operators after it.
  const size_t at = rig.job.output.size();
  rig.writer.BeginPage(1, 4, 2, "Plain", 1, true, false);
  rig.writer.EndPage(3);
  rig.writer.CloseDataSource();
  rig.writer.EndSession();
  const std::string out = rig.job.output;
  // The compare starts past the stream header and ends where the page begins. The resolution 600
  // is 0x0258, hence 58 02 twice, for x and y.
  EXPECT_EQ(Hex(out.substr(std::string(xltest::kStreamHeader).size(), at - std::string(xltest::kStreamHeader).size())),
            "C0 00 F8 86 D1 58 02 58 02 F8 89 C0 00 F8 8F 41 C0 00 F8 88 C0 01 F8 82 48");
  // The media name goes as a byte array with a 16-bit count: C8 C1 05 00 and then the five letters
  // of "Plain". The 3 given to EndPage comes out as C1 03 00 before the operator 44; the final 49
  // and 42 close the data source and the session.
  EXPECT_EQ(Hex(out.substr(at)),
            "C0 01 F8 28 C0 04 F8 26 C0 02 F8 25 C8 C1 05 00 50 6C 61 69 6E F8 27 C0 01 F8 35 C0 00 F8 36 43 "
            "C1 03 00 F8 31 44 49 42");
  pxldec::Result r;
  ASSERT_TRUE(xltest::DecodesStrictly(out, &r));
  // The list is compared whole, so an extra, missing or misplaced operator fails here, unlike the
  // substring search in the test above.
  EXPECT_EQ(xltest::OperatorLines(r),
            "BeginSession Measure=eInch UnitsPerMeasure=(600,600) ErrorReport=eNoReporting\n"
            "OpenDataSource SourceType=eDefaultDataSource DataOrg=eBinaryLowByteFirst\n"
            "BeginPage Orientation=eLandscapeOrientation MediaSource=4 MediaSize=2 MediaType=\"Plain\" "
            "DuplexPageMode=eDuplexVerticalBinding DuplexPageSide=eFrontMediaSide\n"
            "EndPage PageCopies=3\n"
            "CloseDataSource\n"
            "EndSession\n");
}

}  // namespace
