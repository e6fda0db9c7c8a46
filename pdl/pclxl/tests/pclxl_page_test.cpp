// The PCL XL pages by kind (plain, several logical pages on a side, blank
// candidates, transparencies with backing sheets, index tabs, cover sheets,
// the second manual-duplex pass) and the values of their BeginPage
// (MediaType names, custom sizes, page origins).
#include <string>

#include "framework/pdmain.h"
#include "xl_doc_fixture.h"

namespace {

using xldoc::Contains;
using xldoc::Page;

constexpr DWORD kPageInsert = 1u << 0;
constexpr DWORD kPageCover = 1u << 2;
constexpr DWORD kPageDuplexSecondPass = 1u << 5;
constexpr DWORD kPageIndexTab = 1u << 13;

class XlPage : public xldoc::XlDoc {
 protected:
  // The listing of the operators from the first BeginPage on, up to and
  // without the end of the data source.
  std::string PageOps() {
    const std::string ops = Ops();
    const size_t from = ops.find("BeginPage");
    const size_t to = ops.find("CloseDataSource");
    return from == std::string::npos ? "" : ops.substr(from, to == std::string::npos ? std::string::npos : to - from);
  }
};

// A plain page: BeginPage, page set-up, default grey brush and pen, EndPage
// with the device copies. (The page clip after BeginPage is the page: the
// writer leaves SetClipToPage out.)
TEST_F(XlPage, PlainPageSetsUpItsGraphicsState) {
  Dm()->dmMediaType = 1;
  Bind();
  PrintDocument(1);
  EXPECT_EQ(PageOps(),
            "BeginPage Orientation=ePortraitOrientation MediaSource=0 MediaSize=10 MediaType=\"Plain\" "
            "SimplexPageMode=eSimplexFrontSide\n"
            "SetPageDefaultCTM\n"
            "SetPageOrigin PageOrigin=(100,100)\n"
            "SetColorSpace ColorSpace=eGray\n"
            "SetBrushSource GrayLevel=0\n"
            "SetPenSource GrayLevel=0\n"
            "SetClipMode ClipMode=eEvenOdd\n"
            "EndPage PageCopies=1\n");
}

TEST_F(XlPage, PageKinds) {
  struct Case {
    const char* name;
    void (*arrange)(XlPage*);
    DWORD dwFlags;
    const char* expectedBegin;  // part of the first BeginPage line
    size_t nPages;              // BeginPage operators written
    int firstCopies;
  } cases[] = {
      {"index tab",
       [](XlPage* t) {
         t->Main<WORD>(offsetof(PDMAIN, TabPrintSettings.sBase), 1);      // Letter-based tab paper
         t->Main<FLOAT>(offsetof(PDMAIN, TabPrintSettings.fExtension), 14.1f);  // tab extension, millimetres
       },
       kPageIndexTab,
       "MediaSource=100 CustomMediaSize=(2300,2794) CustomMediaSizeUnits=eTenthsOfAMillimeter "
       "MediaType=\"IndexTabs\" SimplexPageMode",
       1, 1},
      {"transparency, backing after",
       [](XlPage* t) { t->Main<DWORD>(offsetof(PDMAIN, Interleave.dwFlags), 1); }, 0, "MediaType=\"Transparency\"", 2, 1},
      {"transparency, backing first",
       [](XlPage* t) {
         t->Main<DWORD>(offsetof(PDMAIN, Interleave.dwFlags), 1);
         t->Main<DWORD>(offsetof(PDMAIN, dwFlags), 1u << 12);
       },
       0, "MediaType=\"Auto\"", 2, 1},
      {"cover sheet, source of the special sheet",
       [](XlPage* t) { t->Main<DWORD>(offsetof(PDMAIN, Cover.dwFlags), 1); }, kPageCover, "MediaType=\"Auto\" SimplexPageMode", 1, 1},
      {"insert with its media type",
       [](XlPage* t) { t->Main<WORD>(offsetof(PDMAIN, Insert.wMediaType), static_cast<WORD>((262u << 2) | 2u)); }, kPageInsert,
       "MediaType=\"Color\" SimplexPageMode", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    devmode = mdtest::MakeDevMode();
    SetUp();
    job.output.clear();
    c.arrange(this);
    Bind();
    xl.EmitStartDoc(1);
    PrintPage(Page(1, c.dwFlags));
    xl.EmitEndDoc(1);
    const pxldec::Result r = Decoded();
    const auto begins = Find(r, pclxl::kBeginPage);
    ASSERT_EQ(begins.size(), c.nPages) << pxldec::Listing(r);
    const std::string listing = pxldec::Listing(r);
    const size_t at = listing.find("BeginPage");
    const std::string first = listing.substr(at, listing.find('\n', at) - at);
    EXPECT_TRUE(Contains(first, c.expectedBegin)) << first;
    EXPECT_EQ(Find(r, pclxl::kEndPage)[0].Value(pclxl::kAttrPageCopies), c.firstCopies);
  }
}

// A transparency job writes, per transparency, the transparency and then a
// backing page of one copy; with the face-up flag the backing page first.
TEST_F(XlPage, TransparenciesAlternateWithBackingSheets) {
  for (const bool bFaceUp : {false, true}) {
    SCOPED_TRACE(bFaceUp);
    devmode = mdtest::MakeDevMode();
    SetUp();
    job.output.clear();
    Main<DWORD>(offsetof(PDMAIN, Interleave.dwFlags), 1);
    Main<WORD>(offsetof(PDMAIN, Interleave.wMediaType), static_cast<WORD>((1u << 1) | 1u));  // backing sheets of plain paper
    if (bFaceUp) Main<DWORD>(offsetof(PDMAIN, dwFlags), 1u << 12);
    Bind();
    PrintDocument(2);
    const pxldec::Result r = Decoded();
    std::vector<std::string> types;
    for (const pxldec::Item& it : Find(r, pclxl::kBeginPage))
      types.push_back(it.Find(pclxl::kAttrMediaType) ? it.Find(pclxl::kAttrMediaType)->bytes : "-");
    const std::vector<std::string> expected =
        bFaceUp ? std::vector<std::string>{"Plain", "Transparency", "Plain", "Transparency"}
                : std::vector<std::string>{"Transparency", "Plain", "Transparency", "Plain"};
    EXPECT_EQ(types, expected);
  }
}

// Two logical pages on one side: one BeginPage and one EndPage.
TEST_F(XlPage, LogicalPagesShareTheOpenPage) {
  Bind();
  xl.EmitStartDoc(1);
  job.pageState[0] &= ~1u;
  PrintPage(Page(1));
  job.pageState[0] |= 1u;
  PrintPage(Page(2));
  xl.EmitEndDoc(1);
  const pxldec::Result r = Decoded();
  EXPECT_EQ(Find(r, pclxl::kBeginPage).size(), 1u);
  EXPECT_EQ(Find(r, pclxl::kEndPage).size(), 1u);
}

// A blank candidate that stays blank ends with no copies and is not counted
// (its paper-size comment is written); drawing on it clears the candidate.
TEST_F(XlPage, BlankCandidatePages) {
  SkipBlankPages();
  CountColourPages();
  Bind();
  xl.EmitStartDoc(1);
  xl.EmitStartPage(1, Page(1));
  EXPECT_EQ(xl.m_bBlankPageCandidate, 1);
  xl.EmitEndPage(1, 0);
  xl.EmitStartPage(1, Page(2));
  xl.m_bBlankPageCandidate = 0;  // as every drawing entry does
  xl.EmitEndPage(1, 0);
  xl.EmitEndDoc(1);
  const pxldec::Result r = Decoded();
  const auto ends = Find(r, pclxl::kEndPage);
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_EQ(ends[0].Value(pclxl::kAttrPageCopies), 0);
  EXPECT_EQ(ends[1].Value(pclxl::kAttrPageCopies), 1);
  EXPECT_EQ(Comments(r), (std::vector<std::string>{"!R! CMNT PaperSize=; EXIT;", "!R! CMNT PaperSize=; EXIT;",
                                                   "!R! CMNT Page=0,1; EXIT;", "!R! CMNT Color=0, Mono=1; EXIT;"}));
}

// Pages that are covers or inserts, or that ask for it, or duplex jobs are
// never blank candidates; the language's own skip bit counts as well.
TEST_F(XlPage, BlankCandidateRule) {
  struct Case {
    const char* name;
    unsigned setupBit;
    BYTE bLanguage;
    DWORD dwFlags;
    WORD wDuplex;
    bool bCandidate;
  } cases[] = {
      {"skip blank pages", 18, 0, 0, 0, true},
      {"PCL XL option", 23, 0, 0, 0, true},
      {"PCL XL option for PostScript", 23, 3, 0, 0, false},
      {"PostScript option", 24, 3, 0, 0, true},
      {"cover", 18, 0, kPageCover, 0, false},
      {"no suppression", 18, 0, 1u << 14, 0, false},
      {"duplex", 18, 0, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    devmode = mdtest::MakeDevMode();
    job.printerData.setup = PRINTER_SETUP{};
    SetUp();
    S().dwOptionFlags |= 1u << c.setupBit;
    S().bPdlId = c.bLanguage;
    Main<WORD>(offsetof(PDMAIN, Duplex.wFlags), c.wDuplex);
    Bind();
    xl.EmitStartDoc(1);
    xl.EmitStartPage(1, Page(1, c.dwFlags));
    EXPECT_EQ(xl.m_bBlankPageCandidate != 0, c.bCandidate);
    xl.EmitEndPage(1, 0);
    xl.EmitEndDoc(1);
  }
}

// Manual duplex: the first pass ends its session before the first back
// page; the second pass is a second PJL job in the same stream that carries
// the manual-duplex line before its own session.
TEST_F(XlPage, ManualDuplexSecondPassIsASecondJob) {
  Main<WORD>(offsetof(PDMAIN, Duplex.wFlags), 2);
  ModelBit(206, 17);
  job.pageList = {1, 0, 2, 0x20, 3, 0x100};
  Bind();
  xl.EmitStartDoc(1);
  PrintPage(Page(1));
  PrintPage(Page(2, kPageDuplexSecondPass));
  PrintPage(Page(3));
  xl.EmitEndDoc(1);
  const pxldec::Result r = Decoded();
  EXPECT_EQ(r.jobs, 2);
  EXPECT_EQ(Find(r, pclxl::kBeginSession).size(), 2u);
  EXPECT_EQ(Find(r, pclxl::kEndSession).size(), 2u);
  const std::string listing = pxldec::Listing(r);
  const size_t firstEnd = listing.find("EndSession");
  const size_t second = listing.find("HEADER", listing.find("HEADER") + 1);
  const size_t manual = listing.find("@PJL SET KMANUALDUPLEX=ON");
  ASSERT_NE(manual, std::string::npos) << listing;
  EXPECT_LT(firstEnd, manual);
  EXPECT_LT(manual, second);
  // One page in the first job, two in the second.
  const auto pages = pxldec::Pages(r);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].job, 1);
  EXPECT_EQ(pages[1].job, 2);
  EXPECT_EQ(pages[2].job, 2);
}

// Without the model's restart bit there is one job throughout.
TEST_F(XlPage, ManualDuplexWithoutRestartStaysOneJob) {
  Main<WORD>(offsetof(PDMAIN, Duplex.wFlags), 2);
  job.pageList = {1, 0, 2, 0x20, 3, 0x100};
  Bind();
  xl.EmitStartDoc(1);
  PrintPage(Page(1));
  PrintPage(Page(2, kPageDuplexSecondPass));
  xl.EmitEndDoc(1);
  EXPECT_EQ(Decoded().jobs, 1);
}

// The job's page list is read up to its end entry, whatever flags its
// positions carry: the last page's flag may sit anywhere (manual duplex puts
// the first pass first), and a table may end without its last sheet marked
// (a booklet the host imposes). Entries past the end count as absent, so the
// page count stops at the last position.
TEST_F(XlPage, PageListEndsAtItsEndEntry) {
  struct Case {
    const char* name;
    std::vector<DWORD> list;
    int nPages;
    INT nLastNumber;  // PageNumber after the last page
  } cases[] = {
      {"last sheet marked", {1, 0, 2, 0, 3, 0x10}, 3, 3},
      {"last page flag only", {1, 0, 2, 0x100}, 2, 2},
      {"host booklet: no flags", {1, 0, 2, 0, 3, 0, 4, 0}, 4, 4},
      {"last page first, no last sheet", {3, 0x100, 1, 0, 2, 0}, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    devmode = mdtest::MakeDevMode();
    SetUp();
    job.output.clear();
    job.pageList = c.list;
    Bind();
    CPdlPclXL pdl;  // each document has an emitter of its own
    pdl.SetPrintJob(&job);
    const INT n = static_cast<INT>(c.list.size() / 2);
    DWORD dwFlags = 0;
    ASSERT_TRUE(pdl.PageListEntry(n - 1, &dwFlags));
    EXPECT_EQ(dwFlags, c.list.back());
    EXPECT_FALSE(pdl.PageListEntry(n, &dwFlags));
    EXPECT_FALSE(pdl.PageListEntry(n + 1, &dwFlags));
    EXPECT_FALSE(pdl.PageListEntry(-1, &dwFlags));
    pdl.EmitStartDoc(1);
    for (int i = 1; i <= c.nPages; ++i) {
      pdl.EmitStartPage(1, Page(static_cast<DWORD>(i)));
      pdl.EmitEndPage(1, 0);
    }
    EXPECT_EQ(pdl.m_nPageNumber, c.nLastNumber);
    pdl.EmitEndDoc(1);
    Decoded();
  }
}

// Manual duplex of three pages on two per sheet: the first pass is the sheet
// side with page 3, which carries the last-page flag; the session of the
// first pass still ends before the second pass begins its own job.
TEST_F(XlPage, ManualDuplexWithTheLastPageFirst) {
  Main<WORD>(offsetof(PDMAIN, Duplex.wFlags), 2);
  ModelBit(206, 17);
  job.pageList = {3, 0x100, 0, 0, 1, 0x20, 2, 0};
  Bind();
  xl.EmitStartDoc(1);
  PrintPage(Page(3));
  PrintPage(Page(0));
  PrintPage(Page(1, kPageDuplexSecondPass));
  PrintPage(Page(2));
  xl.EmitEndDoc(1);
  const pxldec::Result r = Decoded();
  EXPECT_EQ(r.jobs, 2);
  EXPECT_EQ(Find(r, pclxl::kBeginSession).size(), 2u);
  EXPECT_EQ(Find(r, pclxl::kEndSession).size(), 2u);
}

// A security package that cancels the job's output: every page it has
// cancelled ends with no copies; pages before the cancel, and every page
// without a package or with the latch clear, end with the device copies.
TEST_F(XlPage, CancelledSecurityPackageEndsPagesWithoutCopies) {
  struct Case {
    const char* name;
    bool bPackage;
    int nCancelAfter;  // pages ended before the latch is set; -1 never
    std::vector<int> copies;
  } cases[] = {
      {"no package", false, -1, {3, 3}},
      {"latch clear", true, -1, {3, 3}},
      {"cancelled from the start", true, 0, {0, 0}},
      {"cancelled after the first page", true, 1, {3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    devmode = mdtest::MakeDevMode();
    SetUp();
    job.output.clear();
    xldoc::CLatchSecurityPkg package;
    job.pSecurity = c.bPackage ? &package : nullptr;
    Dm()->dmCopies = 3;
    Bind();
    xl.EmitStartDoc(1);
    for (int i = 0; i < 2; ++i) {
      if (i == c.nCancelAfter) package.bCancelled = true;
      PrintPage(Page(static_cast<DWORD>(i + 1)));
    }
    xl.EmitEndDoc(1);
    const pxldec::Result r = Decoded();
    std::vector<int> copies;
    for (const pxldec::Item& it : Find(r, pclxl::kEndPage)) copies.push_back(static_cast<int>(it.Value(pclxl::kAttrPageCopies)));
    EXPECT_EQ(copies, c.copies) << pxldec::Listing(r);
    job.pSecurity = nullptr;
  }
}

// --- Page attributes -------------------------------------------------------

TEST_F(XlPage, MediaTypeNames) {
  struct Case {
    UINT uValue;
    bool bNoAuto, bEnvelope;
    const char* name;
  } cases[] = {
      {1, false, false, "Plain"},      {3, false, false, "Auto"},       {300, false, false, "Auto"},
      {3, true, false, "None"},        {300, true, false, "None"},      {284, true, false, "Auto"},
      {264, false, false, "Emvelope"}, {264, false, true, "Envelope"},  {273, false, false, "Custom8"},
      {287, false, false, "2nd Side"}, {290, false, false, "None"},     {265, false, false, "Card Stock"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uValue);
    NewModel();
    if (c.bNoAuto) ModelBit(210, 27);
    if (c.bEnvelope) ModelBit(214, 22);
    Bind();
    EXPECT_STREQ(xl.MediaTypeName(c.uValue), c.name);
  }
}

TEST_F(XlPage, CustomSizes) {
  struct Case {
    const char* name;
    bool bRecord;
    WORD wCode;
    SHORT sLength;
    DWORD dwWidth, dwLength, dwUnit;
    DWORD dwExpectedWidth, dwExpectedLength;
  } cases[] = {
      {"thousandths of an inch", false, 0, 0, 8500, 11000, 0, 2159, 2794},
      {"tenths of a millimetre", false, 0, 0, 2100, 2970, 2, 2100, 2970},
      {"record of code 73", true, 73, 2350, 0, 0, 0, 1100, 2950},
      {"record of code 288", true, 288, 2350, 0, 0, 0, 1100, 2350},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewModel();
    devmode = mdtest::MakeDevMode();
    SetUp();
    if (c.bRecord) AddMediaSize(0, c.wCode, 1100, c.sLength);
    Main<WORD>(offsetof(PDMAIN, Paper.wDestPaperSizeIdx), 0);
    Main<DWORD>(offsetof(PDMAIN, dwPrintSize), 0xFFFFFFFFu);  // no print-size scaling
    Main<DWORD>(offsetof(PDMAIN, CustomPaper.dwWidth), c.dwWidth);
    Main<DWORD>(offsetof(PDMAIN, CustomPaper.dwLength), c.dwLength);
    Main<DWORD>(offsetof(PDMAIN, CustomPaper.dwUnit), c.dwUnit);
    Bind();
    xl.ComputeCustomSize();
    EXPECT_EQ(xl.m_dwCustomWidth, c.dwExpectedWidth);
    EXPECT_EQ(xl.m_dwCustomLength, c.dwExpectedLength);
  }
}

TEST_F(XlPage, PageOriginAdjustment) {
  struct Case {
    INT nResolution;
    LONG x, y, ex, ey;
  } cases[] = {{600, 99, 40, 100, 40},  {600, 98, 97, 100, 97},  {300, 48, 49, 50, 50},
               {1200, 197, 199, 197, 200}, {600, 100, 101, 100, 101}};
  AddMediaSize(0, 2, 2100, 2970);
  for (const Case& c : cases) {
    Dm()->dmPrintQuality = static_cast<SHORT>(c.nResolution);
    Bind();
    POINTL pt{c.x, c.y};
    EXPECT_TRUE(xl.AdjustPageOrigin(&pt));
    EXPECT_EQ(pt.x, c.ex);
    EXPECT_EQ(pt.y, c.ey);
  }
}

// An older device with an envelope paper and no media-size record for the
// paper-size index: the default margin with the flap shift.
TEST_F(XlPage, FlapShiftOnOlderDevices) {
  devmode = mdtest::MakeDevMode(73);
  SetUp();
  Dm()->dmPrintQuality = 300;
  Bind();
  PrintDocument(1);
  EXPECT_TRUE(Contains(Ops(), "SetPageOrigin PageOrigin=(50,758)\n")) << Ops();
  EXPECT_EQ(xl.m_wFlapShift, 758);
}

// Devices of PCL XL class 1.1 select no media type, on any kind of page.
TEST_F(XlPage, ClassElevenSendsNoMediaType) {
  Model<WORD>(178, 11);
  Main<DWORD>(offsetof(PDMAIN, Cover.dwFlags), 1);
  Dm()->dmMediaType = 1;
  Bind();
  xl.EmitStartDoc(1);
  PrintPage(Page(1, kPageCover));
  PrintPage(Page(2));
  PrintPage(Page(3, kPageIndexTab));
  xl.EmitEndDoc(1);
  const pxldec::Result r = Decoded();
  const auto begins = Find(r, pclxl::kBeginPage);
  ASSERT_EQ(begins.size(), 3u);
  for (const pxldec::Item& it : begins) EXPECT_EQ(it.Find(pclxl::kAttrMediaType), nullptr);
}

// A two-sided cover (+124 bit 6, the cover's printed sides): the front
// begins in duplex with the cover's media, the back side with the media
// chosen at the end of the front. Bit 6 of the cover flags (+116) does not
// ask for both sides: each cover page is a one-sided sheet of its own.
TEST_F(XlPage, TwoSidedCoverSheet) {
  for (const bool bTwoSided : {true, false}) {
    SCOPED_TRACE(bTwoSided ? "both sides" : "flag word bit 6 only");
    devmode = mdtest::MakeDevMode();
    SetUp();
    job.output.clear();
    if (bTwoSided) {
      Main<DWORD>(offsetof(PDMAIN, Cover.dwFlags), 1u);
      Main<DWORD>(offsetof(PDMAIN, Cover.dwPrintSides), 1u << 6);
    } else {
      Main<DWORD>(offsetof(PDMAIN, Cover.dwFlags), 1u | (1u << 6));
    }
    Main<WORD>(offsetof(PDMAIN, Cover.wMediaType), static_cast<WORD>((265u << 1) | 1u));  // front cover on card stock
    Main<WORD>(offsetof(PDMAIN, Duplex.wFlags), 9);                                    // duplex, available
    Main<WORD>(offsetof(PDMAIN, Duplex.wDuplex), 2);                                    // long edge
    Bind();
    xl.EmitStartDoc(1);
    PrintPage(Page(1, kPageCover));
    PrintPage(Page(2, kPageCover));
    PrintPage(Page(3));
    xl.EmitEndDoc(1);
    const pxldec::Result r = Decoded();
    const auto begins = Find(r, pclxl::kBeginPage);
    ASSERT_EQ(begins.size(), 3u);
    EXPECT_EQ(begins[0].Find(pclxl::kAttrMediaType)->bytes, "Card Stock");
    EXPECT_EQ(begins[1].Find(pclxl::kAttrMediaType)->bytes, "Card Stock");
    EXPECT_EQ(begins[0].Find(pclxl::kAttrDuplexPageMode) != nullptr, bTwoSided);
    EXPECT_EQ(begins[0].Find(pclxl::kAttrSimplexPageMode) != nullptr, !bTwoSided);
    EXPECT_EQ(begins[1].Find(pclxl::kAttrDuplexPageSide), nullptr);
    EXPECT_EQ(xl.m_dwStateFlags & (CPdlPclXL::kSpecialSheetOpen | CPdlPclXL::kSpecialSheetBackSide), 0u);
  }
}

TEST_F(XlPage, LandscapeDuplexSwap) {
  struct Case {
    bool bSwapBit;
    BYTE bOrientation;
    SHORT nBinding;  // as the job gives it
    SHORT nExpected;
  } cases[] = {{false, 1, 1, 1}, {true, 1, 1, 0}, {true, 3, 0, 1}, {true, 0, 1, 1}, {true, 1, -1, -1}};
  for (const Case& c : cases) {
    NewModel();
    if (c.bSwapBit) ModelBit(198, 28);
    // Long-edge duplex (binding 1) or short edge (0) or simplex.
    Main<WORD>(offsetof(PDMAIN, Duplex.wFlags), c.nBinding < 0 ? 0 : 9);  // on and available
    Main<WORD>(offsetof(PDMAIN, Duplex.wDuplex), c.nBinding == 1 ? 2 : 3);
    Bind();
    const SHORT nJob = xl.GetXLDuplexBinding(&job);
    ASSERT_EQ(nJob, c.nBinding);
    EXPECT_EQ(xl.PageDuplex(c.bOrientation), c.nExpected);
  }
}

}  // namespace
