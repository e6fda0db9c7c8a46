// Command-language comments in the PCL XL stream: the page-counting
// comments and the print-management block at the end of the job.
#include <string>

#include "framework/pdmain.h"
#include "xl_doc_fixture.h"

namespace {

using xldoc::Contains;
using xldoc::Page;

// Tests fill in the setup first, then call Bind, then emit the job and read the comments back from
// the decoded stream.
class XlComments : public xldoc::XlDoc {
 protected:
  // Print management on, with a server and port.
  void ManagementOn(const std::u16string& server = u"pm.example", const std::u16string& port = u"9094") {
    PrintManagementOn();
    // Copies the terminator when there is room. A text as long as the field or longer fills it and
    // leaves no terminator, which the bounded-server test makes use of with its 260 characters.
    std::memcpy(job.printerData.setup.wServername, server.c_str(),
                std::min(server.size() + 1, std::size(job.printerData.setup.wServername)) * sizeof(WCHAR));
    std::memcpy(job.printerData.setup.wPort, port.c_str(),
                std::min(port.size() + 1, std::size(job.printerData.setup.wPort)) * sizeof(WCHAR));
  }
  std::vector<std::string> ManagementBlock() {
    PrintDocument(1);
    std::vector<std::string> out;
    // Drops the comments written for the page, matched by how they start, so that the Qnpm comment
    // comes first and the settings follow in order.
    for (const std::string& c : Comments(Decoded()))
      if (c.rfind("!R! CMNT Page", 0) != 0 && c.rfind("!R! CMNT PaperSize", 0) != 0) out.push_back(c);
    return out;
  }
};

TEST_F(XlComments, PrintManagementBlock) {
  struct Case {
    const char* name;
    // Called after ManagementOn and before Bind, on a setup that was just zeroed, so it sets only
    // what differs from the simplex case.
    void (*arrange)(XlComments*);
    std::vector<std::string> expected;  // after the Qnpm comment
  } cases[] = {
      {"simplex, nothing on",
       [](XlComments*) {},
       {"!R! CMNT Colormode=BLACK_AND_WHITE; EXIT;", "!R! CMNT Duplex=SIMPLEX; EXIT;", "!R! CMNT Staple=OFF; EXIT;",
        "!R! CMNT Punch=OFF; EXIT;", "!R! CMNT Booklet=OFF; EXIT;"}},
      {"duplex long edge, staple 5, punch 3, booklet right",
       [](XlComments* t) {
         t->ModelBit(194, 28);  // colour class 4
         // Flags 1 with duplex 2 give LEFT_RIGHT and flags 2 with duplex 3 give TOP; the Binding
         // comment is left out for simplex.
         t->Main<WORD>(offsetof(PDMAIN, Duplex.wFlags), 1);
         t->Main<WORD>(offsetof(PDMAIN, Duplex.wDuplex), 2);
         // Bit 9 goes with a position in the low bits: 5 reads BOOKLET, 9 LOWER_RIGHT and 2
         // UPPER_LEFT.
         t->Main<WORD>(offsetof(PDMAIN, Staple.wStaple), static_cast<WORD>((1u << 9) | 5u));
         t->Main<WORD>(offsetof(PDMAIN, Punch.wPunch), static_cast<WORD>(0x8000u | 3u));
         // Bit 0 alone is a left-edge booklet, bit 2 added makes it right-edge, and bit 14 added
         // turns the comment to OFF.
         t->Main<WORD>(offsetof(PDMAIN, Booklet.wFlags), static_cast<WORD>(1u | (1u << 2)));
       },
       {"!R! CMNT Colormode=FULL_COLOR; EXIT;", "!R! CMNT Duplex=DUPLEX; EXIT;", "!R! CMNT Binding=LEFT_RIGHT; EXIT;",
        "!R! CMNT Staple=BOOKLET; EXIT;", "!R! CMNT Punch=THREE; EXIT;", "!R! CMNT Booklet=RIGHT_EDGE; EXIT;"}},
      {"manual duplex short edge, staple 9, punch 7, booklet marked as none",
       [](XlComments* t) {
         t->ModelBit(194, 28);
         t->Main<WORD>(offsetof(PDMAIN, Color.wColorMode), 3);
         // Colour mode 3 reads as BLACK_AND_WHITE only with this bit; the last case leaves it out
         // and gets FULL_COLOR.
         t->Main<WORD>(offsetof(PDMAIN, Color.wFlags), 1u << 6);
         t->Main<WORD>(offsetof(PDMAIN, Duplex.wFlags), 2);
         t->Main<WORD>(offsetof(PDMAIN, Duplex.wDuplex), 3);
         t->Main<WORD>(offsetof(PDMAIN, Staple.wStaple), static_cast<WORD>((1u << 9) | 9u));
         t->Main<WORD>(offsetof(PDMAIN, Punch.wPunch), static_cast<WORD>(0x8000u | 7u));
         t->Main<WORD>(offsetof(PDMAIN, Booklet.wFlags), static_cast<WORD>(1u | (1u << 14)));
       },
       {"!R! CMNT Colormode=BLACK_AND_WHITE; EXIT;", "!R! CMNT Duplex=DUPLEX; EXIT;", "!R! CMNT Binding=TOP; EXIT;",
        "!R! CMNT Staple=LOWER_RIGHT; EXIT;", "!R! CMNT Punch=OFF; EXIT;", "!R! CMNT Booklet=OFF; EXIT;"}},
      {"colour mode 3 without the grey bit, staple 2, booklet left",
       [](XlComments* t) {
         t->ModelBit(194, 28);
         t->Main<WORD>(offsetof(PDMAIN, Color.wColorMode), 3);
         t->Main<WORD>(offsetof(PDMAIN, Staple.wStaple), static_cast<WORD>((1u << 9) | 2u));
         t->Main<WORD>(offsetof(PDMAIN, Booklet.wFlags), 1);
       },
       {"!R! CMNT Colormode=FULL_COLOR; EXIT;", "!R! CMNT Duplex=SIMPLEX; EXIT;", "!R! CMNT Staple=UPPER_LEFT; EXIT;",
        "!R! CMNT Punch=OFF; EXIT;", "!R! CMNT Booklet=LEFT_EDGE; EXIT;"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework runs SetUp once for the whole test, so each case rebuilds the model, devmode,
    // setup and output itself. ManagementOn has to follow, as zeroing the setup also wipes the
    // server and port.
    NewModel();
    devmode = mdtest::MakeDevMode();
    job.printerData.setup = PRINTER_SETUP{};
    job.output.clear();
    SetUp();
    ManagementOn();
    c.arrange(this);
    Bind();
    std::vector<std::string> expected = {"!R! CMNT Qnpm=pm.example:9094; EXIT;\n"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(ManagementBlock(), expected);
  }
}

// The server and port lose ';' and control characters; a long server
// gives way so that the comment keeps its end and fits its 260 bytes.
TEST_F(XlComments, ServerTextIsCleanedAndBounded) {
  ManagementOn(u"srv;\r\nRES; EXIT;\x01", u"90;94");
  Bind();
  // Semicolons, the line break and the \x01 go while the space stays: the server becomes "srvRES
  // EXIT" and the port 9094.
  EXPECT_EQ(ManagementBlock().at(0), "!R! CMNT Qnpm=srvRES EXIT:9094; EXIT;\n");

  job.output.clear();
  ManagementOn(std::u16string(260, u'x'), u"1234567890123456");
  Bind();
  const std::string q = ManagementBlock().at(0);
  // One less than 260, which leaves a byte for the terminator. The fixed text takes 14 + 8
  // characters and the colon with the port 17, so 220 of the server's characters remain.
  EXPECT_EQ(q.size(), 259u);
  EXPECT_TRUE(Contains(q, "x:1234567890123456; EXIT;\n")) << q;
}

// Print management without pages: a well-formed job around the comments.
TEST_F(XlComments, ManagementCommentsWithoutPagesMakeAWholeJob) {
  ManagementOn();
  Bind();
  xl.EmitStartDoc(1);
  xl.EmitEndDoc(1);
  const pxldec::Result r = Decoded();
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.jobs, 1);
  EXPECT_EQ(Find(r, pclxl::kBeginSession).size(), 1u);
  EXPECT_EQ(Find(r, pclxl::kBeginPage).size(), 0u);
  EXPECT_EQ(Find(r, pclxl::kEndSession).size(), 1u);
  // The Qnpm comment and the five settings of a simplex job; without pages there are no page
  // comments.
  EXPECT_EQ(Comments(r).size(), 6u);
}

// Page comments with colour counting: paper size first, then the page with
// its colour flag and the device copies; grey pages count as monochrome.
TEST_F(XlComments, PageComments) {
  CountColourPages();
  // Both copy counts are set to 2, the second number in each Page comment.
  Main<WORD>(offsetof(PDMAIN, wCopies), 2);
  Dm()->dmCopies = 2;
  Bind();
  xl.EmitStartDoc(1);
  xl.EmitStartPage(1, Page(1));
  xl.EmitEndPage(1, 0);
  xl.EmitStartPage(1, Page(2));
  // Set between the start and end of the page because EmitEndPage reads it and clears it again.
  xl.m_bColorPageSeen = 1;
  xl.EmitEndPage(1, 0);
  xl.EmitEndDoc(1);
  // The closing totals count sheets with copies, 1 page * 2 copies for each kind, while the
  // counters checked below hold pages alone.
  EXPECT_EQ(Comments(Decoded()),
            (std::vector<std::string>{"!R! CMNT PaperSize=; EXIT;", "!R! CMNT Page=0,2; EXIT;",
                                      "!R! CMNT PaperSize=; EXIT;", "!R! CMNT Page=1,2; EXIT;",
                                      "!R! CMNT Color=2, Mono=2; EXIT;"}));
  EXPECT_EQ(xl.m_nColorPageCount, 1);
  EXPECT_EQ(xl.m_nMonoPageCount, 1);
  EXPECT_EQ(xl.m_bColorPageSeen, 0);
}

}  // namespace
