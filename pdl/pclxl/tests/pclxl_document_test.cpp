// The PCL XL job of a document: nothing for a document without pages, the
// preamble in front of the first page, the session's attributes, the end of
// the job with its statistics, and the application's pass-through data.
#include <string>

#include "framework/pdmain.h"
#include "xl_doc_fixture.h"

namespace {

using xldoc::Page;

class XlDocument : public xldoc::XlDoc {};

TEST_F(XlDocument, DocumentWithoutPagesWritesNothing) {
  Bind();
  xl.EmitStartDoc(1);
  xl.EmitEndDoc(1);
  EXPECT_EQ(job.output, "");
  // Nor does a second document on the same emitter.
  xl.EmitStartDoc(1);
  xl.EmitEndDoc(1);
  EXPECT_EQ(job.output, "");
}

// The stream in order: PJL header, stream header, session, one framed page
// per page, the end of the session and the PJL trailer.
TEST_F(XlDocument, JobFramesItsPagesInOneSession) {
  Bind();
  PrintDocument(3);
  const pxldec::Result r = Decoded();
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.jobs, 1);
  std::vector<std::string> order;
  for (const pxldec::Item& it : r.items) {
    if (it.kind == pxldec::Item::Kind::kExit) order.push_back("UEL");
    if (it.kind == pxldec::Item::Kind::kStreamHeader) order.push_back("HEADER");
    if (it.kind == pxldec::Item::Kind::kText && it.text.rfind("@PJL JOB", 0) == 0) order.push_back("JOB");
    if (it.kind == pxldec::Item::Kind::kText && it.text.rfind("@PJL EOJ", 0) == 0) order.push_back("EOJ");
    if (it.kind == pxldec::Item::Kind::kText && it.text.rfind("@PJL ENTER LANGUAGE", 0) == 0) order.push_back("ENTER");
    if (it.kind != pxldec::Item::Kind::kOperator) continue;
    switch (it.op) {
      case pclxl::kBeginSession: order.push_back("BeginSession"); break;
      case pclxl::kOpenDataSource: order.push_back("OpenDataSource"); break;
      case pclxl::kBeginPage: order.push_back("BeginPage"); break;
      case pclxl::kEndPage: order.push_back("EndPage"); break;
      case pclxl::kCloseDataSource: order.push_back("CloseDataSource"); break;
      case pclxl::kEndSession: order.push_back("EndSession"); break;
      default: break;
    }
  }
  const std::vector<std::string> expected = {
      "UEL",      "JOB",     "ENTER",   "HEADER",          "BeginSession", "OpenDataSource",
      "BeginPage", "EndPage", "BeginPage", "EndPage",      "BeginPage",    "EndPage",
      "CloseDataSource", "EndSession", "UEL", "EOJ", "UEL"};
  EXPECT_EQ(order, expected) << pxldec::Listing(r);
  EXPECT_EQ(pxldec::Pages(r).size(), 3u);
}

TEST_F(XlDocument, SessionAsksForErrorReportingByDeviceClass) {
  struct Case {
    DWORD dwDeviceCode;
    INT nResolution;
    double errorReport;
  } cases[] = {{21, 600, 0}, {0, 600, 3}, {14, 1200, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dwDeviceCode);
    job.output.clear();
    NewModel();
    Model<DWORD>(202, c.dwDeviceCode << 7);
    Dm()->dmPrintQuality = static_cast<SHORT>(c.nResolution);
    Bind();
    PrintDocument(1);
    const pxldec::Result r = Decoded();
    const auto sessions = Find(r, pclxl::kBeginSession);
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].Value(pclxl::kAttrErrorReport), c.errorReport);
    EXPECT_EQ(sessions[0].Value(pclxl::kAttrMeasure), 0);
    const pxldec::Attribute* pUnits = sessions[0].Find(pclxl::kAttrUnitsPerMeasure);
    ASSERT_NE(pUnits, nullptr);
    EXPECT_EQ(pUnits->values, (std::vector<double>{double(c.nResolution), double(c.nResolution)}));
    const auto sources = Find(r, pclxl::kOpenDataSource);
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].Value(pclxl::kAttrSourceType), 0);
    EXPECT_EQ(sources[0].Value(pclxl::kAttrDataOrg), 1);
  }
}

// The pass-through block: 24 bytes of head (flags first, the byte count at
// 16), then the bytes; bit 5 says they begin with a 16-bit length.
std::string Block(DWORD dwFlags, const std::string& data, DWORD cbClaimed = 0xFFFFFFFF) {
  std::string b(24, '\0');
  std::memcpy(&b[0], &dwFlags, 4);
  const DWORD cb = cbClaimed == 0xFFFFFFFF ? static_cast<DWORD>(data.size()) : cbClaimed;
  std::memcpy(&b[16], &cb, 4);
  return b + data;
}

TEST_F(XlDocument, PassThroughSendsTheBlocksDataOnly) {
  struct Case {
    const char* name;
    DWORD dwFlags;
    std::string data;
    bool bSent;
    std::string expected;  // the data of the PassThrough operator
  } cases[] = {
      {"length prefix, 1 byte", 0x20, "A", false, ""},
      {"length prefix, 2 bytes", 0x20, "AB", true, ""},
      {"length prefix, 5 bytes", 0x20, std::string("\x03\x00xyz", 5), true, "xyz"},
      {"no prefix, empty", 0, "", true, ""},
      {"no prefix", 0, "@PJL\r\n", true, "@PJL\r\n"},
  };
  Bind();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    job.output.clear();
    std::string b = Block(c.dwFlags, c.data);
    EXPECT_EQ(xl.EmitPassThrough(1, b.data()), 0);
    if (!c.bSent) {
      EXPECT_EQ(job.output, "");
      continue;
    }
    EXPECT_EQ(job.output, std::string("\xBF\xFB", 2) + static_cast<char>(c.expected.size()) + c.expected);
  }
}

// A block that counts more bytes than it holds sends only what it holds.
TEST_F(XlDocument, PassThroughNeverReadsPastTheBlock) {
  Bind();
  const std::string b = Block(0, "abc", 1000);
  xl.SendPassThroughBlock(reinterpret_cast<const BYTE*>(b.data()), b.size());
  EXPECT_EQ(job.output, std::string("\xBF\xFB\x03", 3) + "abc");
  job.output.clear();
  xl.SendPassThroughBlock(reinterpret_cast<const BYTE*>(b.data()), 23);
  EXPECT_EQ(job.output, "");
}

TEST_F(XlDocument, CountCommentMultipliesByTheCopies) {
  CountColourPages();
  Main<WORD>(offsetof(PDMAIN, wCopies), 2);
  Bind();
  xl.EmitStartDoc(1);
  for (int i = 0; i < 5; ++i) {
    xl.EmitStartPage(1, Page(static_cast<DWORD>(i + 1)));
    xl.m_bColorPageSeen = i < 3 ? 1 : 0;
    xl.EmitEndPage(1, 0);
  }
  xl.EmitEndDoc(1);
  const std::vector<std::string> comments = Comments(Decoded());
  ASSERT_FALSE(comments.empty());
  EXPECT_EQ(comments.back(), "!R! CMNT Color=6, Mono=4; EXIT;");
}

// The job's page totals: monochrome and colour pages times the copies, the
// colour total 0 on monochrome output.
TEST_F(XlDocument, PageTotalsForTheJob) {
  CountColourPages();
  S().bDisplayAccountInfoAfterPrint = 1;
  Main<WORD>(offsetof(PDMAIN, wCopies), 3);
  Bind();
  xl.EmitStartDoc(1);
  for (int i = 0; i < 3; ++i) {
    xl.EmitStartPage(1, Page(static_cast<DWORD>(i + 1)));
    xl.m_bColorPageSeen = i == 0 ? 1 : 0;
    xl.EmitEndPage(1, 0);
  }
  xl.EmitEndDoc(1);
  EXPECT_EQ(job.dwMonoTotal, 6u);
  EXPECT_EQ(job.dwColorTotal, 0u);  // the fixture prints grey
}

TEST_F(XlDocument, ColourCountingFollowsSetupAndModel) {
  struct Case {
    bool bSetup, bForced, bForbidden, bCounted;
  } cases[] = {{false, false, false, false}, {true, false, false, true}, {false, true, false, true},
               {true, true, true, false}};
  for (const Case& c : cases) {
    NewModel();
    job.printerData.setup = PRINTER_SETUP{};
    job.printerData.UseSetup();
    if (c.bSetup) CountColourPages();
    if (c.bForced) ModelBit(206, 22);
    if (c.bForbidden) ModelBit(214, 6);
    CPdlPclXL fresh;
    job.printerData.UseImage(image);
    job.printerData.UseDevMode(devmode);
    fresh.SetPrintJob(&job);
    fresh.EmitStartDoc(1);
    EXPECT_EQ(fresh.m_bCountColorPages != 0, c.bCounted);
  }
}

// A page left open for further logical pages is ended by the end of the
// document.
TEST_F(XlDocument, EndOfDocumentClosesAnOpenPage) {
  job.pageState[0] &= ~1u;
  Bind();
  PrintDocument(2);
  const pxldec::Result r = Decoded();
  EXPECT_EQ(Find(r, pclxl::kBeginPage).size(), 1u);
  ASSERT_EQ(Find(r, pclxl::kEndPage).size(), 1u);
  EXPECT_EQ(Find(r, pclxl::kEndPage)[0].Value(pclxl::kAttrPageCopies), 1);
}

}  // namespace
