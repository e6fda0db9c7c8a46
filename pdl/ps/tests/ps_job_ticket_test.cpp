// The job-ticket additions of a PostScript-compatible job: the finishing PJL
// lines, the command-language comment block of the job header and the
// print-management comments of the document trailer.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "ps_doc_fixture.h"

namespace {

using pstest::Model;
using pstest::PsDocTest;

class PsJobTicketTest : public PsDocTest {
 protected:
  void SetUp() override { Load(); }
  void PrintManagementOn(const std::u16string& server, const std::u16string& port) {
    PrinterSetup().bInstallVqpm = 1;
    PrinterSetup().bVqpm = 1;
    std::fill(std::begin(PrinterSetup().wServername), std::end(PrinterSetup().wServername), u'\0');
    std::fill(std::begin(PrinterSetup().wPort), std::end(PrinterSetup().wPort), u'\0');
    std::copy(server.begin(), server.begin() + std::min<size_t>(server.size(), 260), PrinterSetup().wServername);
    std::copy(port.begin(), port.begin() + std::min<size_t>(port.size(), 16), PrinterSetup().wPort);
  }
};

std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace

TEST_F(PsJobTicketTest, PrintManagementCommentsBySettings) {
  struct Case {
    const char* name;
    Model model;
    std::vector<std::pair<DWORD, WORD>> main;  // pdMain words
    std::string expected;
  } cases[] = {
      {"simplex monochrome model: no binding line", Model(), {},
       "%%!R! CMNT Qnpm=pm.example:9094; EXIT;\n%%!R! CMNT Colormode=BLACK_AND_WHITE; EXIT;\n"
       "%%!R! CMNT Duplex=SIMPLEX; EXIT;\n%%!R! CMNT Staple=OFF; EXIT;\n%%!R! CMNT Punch=OFF; EXIT;\n"
       "%%!R! CMNT Booklet=OFF; EXIT;\n"},
      {"duplex long edge, staple booklet position, three holes, booklet right edge",
       [] { Model m; m.h194 = 4u << 26; return m; }(),
       {{64, 1}, {66, 2}, {430, (1u << 9) | 1}, {432, (1u << 15) | 3}, {68, 1 | (1u << 2)}, {408, 0}},
       "%%!R! CMNT Qnpm=pm.example:9094; EXIT;\n%%!R! CMNT Colormode=FULL_COLOR; EXIT;\n"
       "%%!R! CMNT Duplex=DUPLEX; EXIT;\n%%!R! CMNT Binding=LEFT_RIGHT; EXIT;\n%%!R! CMNT Staple=BOOKLET; EXIT;\n"
       "%%!R! CMNT Punch=THREE; EXIT;\n%%!R! CMNT Booklet=RIGHT_EDGE; EXIT;\n"},
      {"duplex on the second bit, short edge; staple on at position 0; booklet off by bit 14",
       [] { Model m; m.h194 = 4u << 26; return m; }(),
       {{64, 2}, {66, 3}, {430, (1u << 9)}, {432, (1u << 15) | 5}, {68, 1 | (1u << 14)}, {408, 3}, {428, 1u << 6}},
       "%%!R! CMNT Qnpm=pm.example:9094; EXIT;\n%%!R! CMNT Colormode=BLACK_AND_WHITE; EXIT;\n"
       "%%!R! CMNT Duplex=DUPLEX; EXIT;\n%%!R! CMNT Binding=TOP; EXIT;\n%%!R! CMNT Staple=OFF; EXIT;\n"
       "%%!R! CMNT Punch=OFF; EXIT;\n%%!R! CMNT Booklet=OFF; EXIT;\n"},
      {"staple upper right, booklet left edge with bits 14 and 15",
       [] { Model m; m.h194 = 5u << 26; return m; }(),
       {{430, (1u << 9) | 4}, {68, 1 | (1u << 14) | (1u << 15)}, {408, 3}},
       "%%!R! CMNT Qnpm=pm.example:9094; EXIT;\n%%!R! CMNT Colormode=FULL_COLOR; EXIT;\n"
       "%%!R! CMNT Duplex=SIMPLEX; EXIT;\n%%!R! CMNT Staple=UPPER_RIGHT; EXIT;\n%%!R! CMNT Punch=OFF; EXIT;\n"
       "%%!R! CMNT Booklet=LEFT_EDGE; EXIT;\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.model);
    PrintManagementOn(u"pm.example", u"9094");
    for (const auto& [offset, value] : c.main) Main<WORD>(offset, value);
    pdl->SendPrintManagementComments();
    EXPECT_EQ(job.Take(), c.expected);
  }
}

// The trailer writes the block after the page count when both
// print-management bytes are set, and not otherwise.
TEST_F(PsJobTicketTest, TrailerWritesTheBlockOnlyWithPrintManagementOn) {
  PrintManagementOn(u"pm", u"1");
  PrinterSetup().bVqpm = 0;
  pdl->m_nPageNumber = 2;
  pdl->EmitPSTrailer();
  EXPECT_EQ(job.Take().find("CMNT Qnpm"), std::string::npos);
  PrinterSetup().bVqpm = 1;
  pdl->EmitPSTrailer();
  EXPECT_NE(job.Take().find("%%Pages: 1\n%%!R! CMNT Qnpm=pm:1; EXIT;\n%%!R! CMNT Colormode="), std::string::npos);
}

// A hostile server name (CR LF, ';', PostScript, a character whose low byte
// is a line feed) and an overlong one add no line and keep each line whole.
TEST_F(PsJobTicketTest, HostileServerNameAddsNoLine) {
  struct Case {
    const char* name;
    std::u16string server, port;
    std::string qnpm;
  } cases[] = {
      {"CR LF, semicolons and PostScript", u"evil\r\n%%EOF\nshowpage; EXIT;\u010A!R! RES;", u"90;94\r\n",
       "%%!R! CMNT Qnpm=evil%%EOFshowpage EXIT!R! RES:9094; EXIT;"},
      {"260 characters", std::u16string(260, u'a'), std::u16string(16, u'9'),
       "%%!R! CMNT Qnpm=" + std::string(259 - 25 - 16, 'a') + ":" + std::string(16, '9') + "; EXIT;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load();
    PrintManagementOn(c.server, c.port);
    pdl->SendPrintManagementComments();
    const std::vector<std::string> lines = Lines(job.Take());
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], c.qnpm);
    for (const std::string& l : lines) EXPECT_EQ(l.rfind("%%!R! CMNT ", 0), 0u) << l;
  }
}

// The comment block of the job header: nothing without the command language;
// with it, the colour block on colour models of class 2 or 3, then the paper
// and media-type comments each followed by a line feed, even when they write
// nothing.
TEST_F(PsJobTicketTest, CommandLanguageCommentBlock) {
  pdl->SendQuillcodeComments();
  EXPECT_EQ(job.Take(), "\n\n");
  Model colour;
  colour.h190 = 1;
  colour.h194 = 2u << 26;
  Load(colour);
  pdl->SendQuillcodeComments();
  const std::string out = job.Take();
  EXPECT_EQ(out.rfind("!R!", 0), 0u) << out;
  EXPECT_EQ(out.substr(out.size() - 8), "EXIT;\n\n\n") << out;
  Model off;
  off.h214 = 1u << 6;  // the model takes no command language
  Load(off);
  pdl->SendQuillcodeComments();
  EXPECT_EQ(job.Take(), "");
}

// The finishing lines come in their order, each by its condition; the sort
// and output-bin lines always.
TEST_F(PsJobTicketTest, FinishingPjlLinesInOrder) {
  pdl->SendFinishingPjl();
  std::string out = job.Take();
  const size_t sort = out.find("@PJL SET MSORT=");
  const size_t bin = out.find("@PJL SET MOUTBIN=");
  ASSERT_NE(sort, std::string::npos) << out;
  ASSERT_NE(bin, std::string::npos) << out;
  EXPECT_LT(sort, bin);
  EXPECT_EQ(out.find("MBOOKLET"), std::string::npos);
  EXPECT_EQ(out.find("MTANDEM"), std::string::npos);

  Load();
  Main<WORD>(offsetof(PDMAIN, Booklet.wFlags), 2);  // booklet available
  PrinterSetup().dwOptionFlags |= 1u << 7;  // tandem
  pdl->SendFinishingPjl();
  out = job.Take();
  const size_t booklet = out.find("@PJL SET MBOOKLET=");
  const size_t tandem = out.find("@PJL SET MTANDEM=");
  ASSERT_NE(booklet, std::string::npos) << out;
  ASSERT_NE(tandem, std::string::npos) << out;
  EXPECT_LT(booklet, tandem);
  EXPECT_LT(tandem, out.find("@PJL SET MSORT="));
}

// The job header writes the finishing lines only for models that take no
// device commands in PostScript (+198 bit 4), and the comment block after
// the language line.
TEST_F(PsJobTicketTest, JobHeaderCallsTheAdditions) {
  pdl->WriteJobHeader();
  std::string out = job.Take();
  EXPECT_EQ(out.find("@PJL SET MSORT="), std::string::npos);
  EXPECT_NE(out.find("@PJL ENTER LANGUAGE=POSTSCRIPT\n\n\n"), std::string::npos) << out;
  Model m;
  m.h198 = 1u << 4;
  Load(m);
  pdl->WriteJobHeader();
  out = job.Take();
  EXPECT_LT(out.find("@PJL SET MSORT="), out.find("@PJL ENTER LANGUAGE=POSTSCRIPT"));
}

