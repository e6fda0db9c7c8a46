// The PCL5c emitter's job and page level through a test job: the preamble
// at the first page, the page format only when it changed, the HP-GL/2
// set-up, the sheet eject with its counts, the trailer, pass-through.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "framework/draw_events.h"
#include "framework/pdmain.h"
#include "pcl5_doc_fixture.h"
#include "pdl/pcl5c/pdl_pcl5c.h"

namespace {

using pcl5doc::Contains;
using pcl5doc::Count;
using pcl5doc::Page;
using pcl5test::Show;

class Pcl5cDocument : public pcl5doc::DocFixture<CPdlPcl5C> {};

// The page set-up of the first sheet at 600 dpi, A4 portrait from the
// default tray: resolution and units, copies and orientation, the top
// margin 0 (the printer's half inch would move the page down and cut its
// bottom), the paper block, print direction, the STM block, cursor and pattern reference,
// picture frame anchor and size, the HP-GL/2 scaling (1016 / 600 plotter
// units a pixel, y downwards), source transparency; the form feed.
constexpr char kFirstSheet[] =
    "\x1B*t600R\x1B&u600D\x1B*r0F\x1B&l1x0o0E!R!PSRC100;SPSZ19;EXIT;\x1B&a0P!R!STM0;EXIT;"
    "\x1B*p0x0y0R\x1B*c0t0x0Y\x1B%1BIN;SP1SC0,1.693333,0,-1.693333,2IR0,100,0,100;\x1B%1A\x1B*v1N\x0C";

TEST_F(Pcl5cDocument, ADocumentWithoutPagesWritesNothing) {
  S().sAdminFlags.dwFlags |= 1u << 6;  // colour detection
  Bind();
  pdl.EmitStartDoc(1);
  pdl.EmitEndDoc(1);
  EXPECT_EQ(job.output, "");
  EXPECT_EQ(job.dwMonoTotal, 0xFFFFFFFFu);
}

TEST_F(Pcl5cDocument, TheFirstPageSendsThePreambleAndItsSetUp) {
  Bind();
  pdl.EmitStartDoc(1);
  EXPECT_EQ(job.output, "");
  PrintPage(Page(1));
  const std::string out = job.output;
  const size_t reset = out.find("@PJL ENTER LANGUAGE=PCL \r\n\x1B" "E");
  ASSERT_NE(reset, std::string::npos) << Show(out);
  const size_t setup = out.find("\x1B*t600R");
  ASSERT_NE(setup, std::string::npos);
  EXPECT_LT(reset, setup);
  EXPECT_EQ(Show(out.substr(setup)), Show(kFirstSheet));
  EXPECT_EQ(pdl.m_nPageNumber, 2);
}

// The page's paper and source go in the language itself, before the
// orientation, and the top margin after it (the page size and the
// orientation put the printer's margin back to half an inch): a printer
// without the command language places and sizes the page as the driver
// drew it. A paper or source the language has no code for sends none.
TEST_F(Pcl5cDocument, TheSetUpSendsPageSizeSourceAndTopMargin) {
  struct SizeCase {
    const char* name;
    SHORT paper, source, orientation;
    const char* commands;
  } cases[] = {
      {"Letter, automatic source", DMPAPER_LETTER, DMBIN_AUTO, DMORIENT_PORTRAIT, "\x1B&l1x7h2a0o0E"},
      {"A4 from the manual feed", DMPAPER_A4, DMBIN_MANUAL, DMORIENT_PORTRAIT, "\x1B&l1x2h26a0o0E"},
      {"Legal from the lower tray", DMPAPER_LEGAL, DMBIN_LOWER, DMORIENT_PORTRAIT, "\x1B&l1x4h3a0o0E"},
      {"A5 envelope feeder", DMPAPER_A5, DMBIN_ENVELOPE, DMORIENT_PORTRAIT, "\x1B&l1x6h25a0o0E"},
      {"a paper and source without codes", DMPAPER_USER, 300, DMORIENT_PORTRAIT, "\x1B&l1x0o0E"},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    CDocJobReset();
    M().dwPrintSize = 0x80000000u;  // no zoom: the DEVMODE paper is the page's
    Dm()->dmPaperSize = c.paper;
    Dm()->dmDefaultSource = c.source;
    Dm()->dmOrientation = c.orientation;
    Bind();
    pdl.EmitStartDoc(1);
    PrintPage(Page(1));
    EXPECT_TRUE(Contains(job.output, c.commands)) << Show(job.output);
    const pcl5dec::Result r = pcl5dec::Decode(job.output);
    ASSERT_TRUE(r.ok) << r.error.offset << ": " << r.error.rule;
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_EQ(r.pages[0].topMargin, 0);
  }
}

// Nothing changed: the second sheet is only its form feed (the source
// transparency is still cached).
TEST_F(Pcl5cDocument, AnUnchangedSecondSheetWritesNoSetUp) {
  Bind();
  pdl.EmitStartDoc(1);
  PrintPage(Page(1));
  job.Take();
  PrintPage(Page(2));
  EXPECT_EQ(Show(job.output), Show("\x0C"));
}

TEST_F(Pcl5cDocument, TwoLogicalPagesOnOneSheet) {
  S().sAdminFlags.dwFlags |= 1u << 6;
  Bind();
  pdl.EmitStartDoc(1);
  job.pageState[0] &= ~1u;
  PrintPage(Page(1));
  EXPECT_TRUE(pdl.m_bSheetPending);
  const size_t cbSent = job.output.size();
  const size_t cbHeld = pdl.Printer().Buffered();
  job.pageState[0] |= 1u;
  pdl.EmitStartPage(1, Page(2));
  EXPECT_EQ(job.output.size(), cbSent) << "the second page start writes nothing";
  EXPECT_EQ(pdl.Printer().Buffered(), cbHeld);
  pdl.EmitEndPage(1, 0);
  EXPECT_EQ(Count(job.output, "\x0C"), 1u);
  EXPECT_EQ(Count(job.output, "!R! CMNT Page="), 1u) << "one count for the sheet";
  EXPECT_EQ(pdl.m_nPageNumber, 2);
}

TEST_F(Pcl5cDocument, ResolutionsThePrinterDoesNotTakeGoAs600) {
  Dm()->dmPrintQuality = 400;
  Bind();
  pdl.EmitStartDoc(1);
  PrintPage(Page(1));
  EXPECT_TRUE(Contains(job.output, "\x1B*t600R\x1B&u600D\x1B*r0F")) << Show(job.output);
  EXPECT_TRUE(Contains(job.output, "SC0,2.540000,0,-2.540000,2")) << "1016 / 400";
}

// A media type change alone is kept as the page key only for spreadsheets;
// other documents run the page format block on every following sheet.
TEST_F(Pcl5cDocument, AMediaChangeAloneOnSpreadsheetsOnly) {
  struct MediaCase {
    const char16_t* document;
    size_t blocks;
  } cases[] = {{u"Book1.xlsx", 2}, {u"Sheet.xls", 2}, {u"Report.doc", 3}};
  for (const MediaCase& c : cases) {
    SCOPED_TRACE(std::string(c.document, c.document + std::char_traits<char16_t>::length(c.document)));
    CDocJobReset();
    documentName = c.document;
    job.pszDocumentName = documentName.data();
    Bind();
    pdl.EmitStartDoc(1);
    PrintPage(Page(1));
    job.printerData.GetDevModeW()->dmMediaType = 258;
    PrintPage(Page(2));
    PrintPage(Page(3));
    EXPECT_EQ(Count(job.output, "!R!STM0;EXIT;"), c.blocks);
  }
}

TEST_F(Pcl5cDocument, AZoomedPrintBeyondTheMediaRecordsUsesPaper541) {
  struct ZoomCase {
    const char* name;
    bool record;
    WORD expected;
  } cases[] = {{"index past the records", false, 541}, {"the record's paper code", true, 70}};
  for (const ZoomCase& c : cases) {
    SCOPED_TRACE(c.name);
    CDocJobReset();
    if (c.record) AddMediaSize(0, 70);
    M().dwPrintSize = (50u << 7) | (50u << 19);
    M().Paper.wDestPaperSizeIdx = 0;
    Bind();
    pdl.EmitStartDoc(1);
    PrintPage(Page(1));
    EXPECT_EQ(pdl.Printer().m_nKeyPaper, c.expected);
  }
}

TEST_F(Pcl5cDocument, ColourCountWithCopies) {
  S().sAdminFlags.dwFlags |= 1u << 6;
  M().wCopies = 2;
  Bind();
  pdl.EmitStartDoc(1);
  for (int i = 1; i <= 5; ++i) PrintPage(Page(static_cast<DWORD>(i)), i <= 3);
  pdl.EmitEndDoc(1);
  EXPECT_TRUE(Contains(job.output, "!R! CMNT Color=6, Mono=4; EXIT;")) << Show(job.output);
  EXPECT_EQ(Count(job.output, "!R! CMNT Page=1,"), 3u);
  EXPECT_EQ(Count(job.output, "!R! CMNT Page=0,"), 2u);
  EXPECT_EQ(pdl.m_nColorPageCount, 3);
  EXPECT_EQ(pdl.m_nMonoPageCount, 2);
}

TEST_F(Pcl5cDocument, TheRpgBlockOnlyBelowLevel4) {
  struct LevelCase {
    DWORD level;
    bool rpg;
  } cases[] = {{0, true}, {3, true}, {4, false}, {5, false}};
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.level);
    CDocJobReset();
    Model<DWORD>(194, c.level << 26);
    Bind();
    PrintDocument(1);
    EXPECT_EQ(Contains(job.output, "!R!RPG;EXIT;"), c.rpg);
    EXPECT_TRUE(Contains(job.output, "@PJL EOJ"));
  }
}

// Page totals: copies from the carbon-copy count plus its entries.
TEST_F(Pcl5cDocument, PageTotalsWithCarbonCopies) {
  S().sAdminFlags.dwFlags |= 1u << 6;
  S().bDisplayAccountInfoAfterPrint = 1;
  M().bCarbonCopy = 1;
  M().wCarbonCopySetCount = 2;
  M().CarbonCopies[0].dwCopies = 3;
  M().CarbonCopies[1].dwCopies = 1;
  Bind();
  pdl.EmitStartDoc(1);
  PrintPage(Page(1), true);
  PrintPage(Page(2));
  PrintPage(Page(3));
  pdl.EmitEndDoc(1);
  EXPECT_EQ(job.dwMonoTotal, 12u);
  EXPECT_EQ(job.dwColorTotal, 6u);
}

TEST_F(Pcl5cDocument, AMonochromeJobTotalsNoColourPages) {
  S().sAdminFlags.dwFlags |= 1u << 6;
  S().bDisplayAccountInfoAfterPrint = 1;
  M().Color.wColorMode = 2;  // black and white
  Bind();
  pdl.EmitStartDoc(1);
  PrintPage(Page(1), true);
  pdl.EmitEndDoc(1);
  EXPECT_EQ(pdl.m_nColorClass, 1);
  EXPECT_EQ(job.dwMonoTotal, 0u);
  EXPECT_EQ(job.dwColorTotal, 0u) << "the colour sheet is not totalled in a monochrome job";
  EXPECT_TRUE(Contains(job.output, "IR0,100,0,100AC0,0;")) << "the anchor corner of a monochrome job";
}

TEST_F(Pcl5cDocument, TheBlackColourEntryOnEveryPage) {
  M().bBlackColorEntry = 1;
  Bind();
  pdl.EmitStartDoc(1);
  PrintPage(Page(1));
  PrintPage(Page(2));
  EXPECT_EQ(Count(job.output, "\x1B*v0a0b0c1i1S"), 2u) << Show(job.output);
}

// Only command-language data passes, the block's bytes unchanged; at most
// the bytes the block counts.
TEST_F(Pcl5cDocument, PassThrough) {
  struct PassCase {
    const char* name;
    DWORD flags;
    std::string data;
    std::string expected;
    bool strict = true;  // the stream is one the strict reader takes
  } cases[] = {
      {"PCL escapes without a command-language block", 0, "\x1B*p0X\x1B&l1X", ""},
      {"a block", 0, "!R!UNIT C;EXIT;", "!R!UNIT C;EXIT;"},
      {"10 bytes with a length in front", 0x20, std::string("\x08\x00!R!EXIT;", 10), "!R!EXIT;"},
      {"a zero byte before the block", 0, std::string("a\0!R!", 5), std::string("a\0!R!", 5), false},
      {"a length without data", 0x20, "!", ""},
      {"nothing", 0x20, "", ""},
  };
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.name);
    CDocJobReset();
    bStrictStream = c.strict;
    Bind();
    std::vector<BYTE> block(kPassThroughBlockHead + c.data.size() + 8, 0xEE);
    PassThroughBlock head{};
    head.dwFlags = c.flags;
    head.cbData = static_cast<DWORD>(c.data.size());
    std::memcpy(block.data(), &head, sizeof head);
    std::memcpy(block.data() + kPassThroughBlockHead, c.data.data(), c.data.size());
    pdl.Printer().SetCopies(3);
    job.Take();
    pdl.EmitPassThrough(1, block.data());
    EXPECT_EQ(Show(job.output), Show("\x1B&l3X" + c.expected)) << "the pending escape first";
  }
}

}  // namespace

namespace {

// The printer puts the cursor's origin on the logical page's left edge (75
// dots at 300 dpi in from the paper's on inch-sized paper, 71 on metric
// paper) at the top of the paper (top margin 0); the application draws from
// the corner of the printable area, here 5 mm in from the left and top
// edges (118 dots at 600 dpi). An upright page moves the logical page there
// by offset registration in decipoints (1/720 inch): Letter (118 - 150) and
// 118 dots, A4 (118 - 142) and 118 dots. The registration moves the logical
// page along the paper as it lies upright in every orientation, and a
// turned page's logical page is a fifth of an inch (120 dots) in on
// inch-sized paper, 59 at 300 dpi (118) on metric paper: on Letter turned
// (a quarter turn anticlockwise) the page moves 118 dots down, which is
// right across the paper (142 decipoints), and (118 - 120) dots right, up
// the paper by 2 decipoints (a top offset of 2); on A4 turned only down
// the page. Upside down (180 degrees) both moves of the upright page turn
// round.
TEST_F(Pcl5cDocument, OffsetRegistrationMovesTheOriginToThePrintableCorner) {
  struct OffsetCase {
    const char* name;
    SHORT paper, orientation;
    DWORD mainFlags;
    const char* commands;
  } cases[] = {
      {"Letter upright", DMPAPER_LETTER, DMORIENT_PORTRAIT, 0, "\x1B&l1x-38u142z2a0o0E"},
      {"A4 upright", DMPAPER_A4, DMORIENT_PORTRAIT, 0, "\x1B&l1x-29u142z26a0o0E"},
      {"Letter turned", DMPAPER_LETTER, DMORIENT_LANDSCAPE, 0, "\x1B&l1x142u2z2a1o0E"},
      {"A4 turned", DMPAPER_A4, DMORIENT_LANDSCAPE, 0, "\x1B&l1x142u0z26a1o0E"},
      {"Letter upside down", DMPAPER_LETTER, DMORIENT_PORTRAIT, 1u << 2, "\x1B&l1x38u-142z2a2o0E"},
  };
  for (const OffsetCase& c : cases) {
    SCOPED_TRACE(c.name);
    CDocJobReset();
    M().dwFlags = c.mainFlags;
    const size_t at = image.Add(MD_SECTION_MEDIA_SIZE, 0, MD_MEDIA_SIZE_SIZE);
    image.Put<WORD>(at + 16, 1);
    for (size_t margins : {size_t{28}, size_t{36}}) {  // upright, turned: left and top
      image.Put<WORD>(at + margins, 50);
      image.Put<WORD>(at + margins + 2, 50);
    }
    M().Paper.wDestPaperSizeIdx = 0;
    M().dwPrintSize = 0x80000000u;  // no zoom
    Dm()->dmPaperSize = c.paper;
    Dm()->dmOrientation = c.orientation;
    Bind();
    pdl.EmitStartDoc(1);
    PrintPage(Page(1));
    EXPECT_TRUE(Contains(job.output, c.commands)) << Show(job.output);
    const pcl5dec::Result r = pcl5dec::Decode(job.output);
    ASSERT_TRUE(r.ok) << r.error.offset << ": " << r.error.rule;
  }
}

// An envelope (paper code 73) on an older device generation: the STM block
// holds the register shift of 60 mm (2.36 inches) at rotation 0, none at
// rotation 2.
TEST_F(Pcl5cDocument, EnvelopeRegisterShift) {
  struct ShiftCase {
    const char* name;
    DWORD mainFlags;
    BYTE rotation;
    const char* block;
  } cases[] = {
      {"rotation 0", 0, 0, "!R!STM0;RGST 0.00,2.36;EXIT;"},
      {"rotation 2", 1u << 2, 2, "!R!STM0;EXIT;"},
  };
  for (const ShiftCase& c : cases) {
    SCOPED_TRACE(c.name);
    CDocJobReset();
    AddMediaSize(0, 73);
    M().Paper.wDestPaperSizeIdx = 0;
    M().dwFlags = c.mainFlags;
    Bind();
    pdl.EmitStartDoc(1);
    PrintPage(Page(1));
    // The offset registration of an upright page comes between the copies
    // and the orientation.
    EXPECT_TRUE(Contains(job.output, "\x1B&l1x")) << "the copies sent";
    EXPECT_TRUE(Contains(job.output, "z" + std::to_string(c.rotation) + "o0E") ||
                Contains(job.output, "x" + std::to_string(c.rotation) + "o0E"))
        << "the orientation sent: " << Show(job.output);
    EXPECT_TRUE(Contains(job.output, c.block)) << Show(job.output);
  }
}

TEST_F(Pcl5cDocument, EnvelopeFlapModels) {
  struct FlapCase {
    DWORD deviceClass;
    WORD model;
    bool flap;
  } cases[] = {{2, 74, true}, {2, 98, true}, {2, 73, false}, {3, 30, true}, {3, 60, true}, {3, 74, false}, {1, 74, false}};
  for (const FlapCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.deviceClass) + "/" + std::to_string(c.model));
    CDocJobReset();
    Model<DWORD>(194, c.deviceClass << 5);
    ModelBit(198, 30);
    Model<WORD>(250, c.model);
    Bind();
    EXPECT_EQ(CPdlPcl5::IsEnvelopeFlapModel(&job), c.flap);
  }
}

}  // namespace

namespace {

// A print-policy job without pages: only the policy lines, in their order,
// the first with its line feed; server and port cleaned.
TEST_F(Pcl5cDocument, PrintPolicyLinesWithoutPages) {
  struct PolicyCase {
    const char* name;
    WORD duplex, staple, punch, booklet;
    std::string expected;
  } cases[] = {
      {"simplex: no Binding line", 0, (1u << 9) | 3, 0, 0,
       "!R! CMNT Qnpm=pm.example:9100; EXIT;\n!R! CMNT Colormode=BLACK_AND_WHITE; EXIT;!R! CMNT Duplex=SIMPLEX; EXIT;"
       "!R! CMNT Staple=BOOKLET; EXIT;!R! CMNT Punch=OFF; EXIT;!R! CMNT Booklet=OFF; EXIT;"},
      {"duplex, staple 10, three holes, right-edge booklet", 1, (1u << 9) | 10, 0x8003, 1 | (1u << 2),
       "!R! CMNT Qnpm=pm.example:9100; EXIT;\n!R! CMNT Colormode=BLACK_AND_WHITE; EXIT;!R! CMNT Duplex=DUPLEX; EXIT;"
       "!R! CMNT Binding=TOP; EXIT;!R! CMNT Staple=OFF; EXIT;!R! CMNT Punch=THREE; EXIT;"
       "!R! CMNT Booklet=RIGHT_EDGE; EXIT;"},
  };
  for (const PolicyCase& c : cases) {
    SCOPED_TRACE(c.name);
    CDocJobReset();
    S().bInstallVqpm = 1;
    S().bVqpm = 1;
    const std::u16string server = u"pm.exa;mple\x01", port = u"9100";
    std::memcpy(reinterpret_cast<BYTE*>(&job.printerData.setup) + 3608, server.data(), server.size() * 2);
    std::memcpy(reinterpret_cast<BYTE*>(&job.printerData.setup) + 4130, port.data(), port.size() * 2);
    M().Duplex.wFlags = c.duplex;
    M().Staple.wStaple = c.staple;
    M().Punch.wPunch = c.punch;
    M().Booklet.wFlags = c.booklet;
    Bind();
    pdl.EmitStartDoc(1);
    pdl.EmitEndDoc(1);
    EXPECT_EQ(Show(job.output), Show(c.expected));
  }
}

}  // namespace

namespace {

// Manual duplex with its instruction page: the page (paper block, raster
// set-up) goes before the first page's set-up, not when the first page's
// entry has flag bit 8; its bitmap is freed.
TEST_F(Pcl5cDocument, TheManualDuplexPageBeforeTheFirstPage) {
  struct DuplexCase {
    const char* name;
    DWORD pageFlags;
    size_t paperBlocks;
  } cases[] = {{"instruction page", 0, 2}, {"the first page's entry says no", 1u << 8, 1}};
  for (const DuplexCase& c : cases) {
    SCOPED_TRACE(c.name);
    CDocJobReset();
    M().Duplex.wFlags = 0x7;
    M().Duplex.wDuplex = 2;
    Bind();
    pdl.EmitStartDoc(1);
    PrintPage(Page(1, c.pageFlags));
    EXPECT_EQ(Count(job.output, "!R!PSRC"), c.paperBlocks) << Show(job.output);
    if (c.paperBlocks == 2) {
      const size_t page = job.output.find("!R!PSRC");
      const size_t raster = job.output.find("\x1B*t600R\x1B&u600D\x1B*r0F\x1B&l1");
      const size_t setup = job.output.find("!R!STM0;");
      EXPECT_LT(page, raster);
      EXPECT_LT(raster, setup);
    }
    EXPECT_EQ(job.nBitmapsMade, c.paperBlocks == 2 ? 1 : 0);
    EXPECT_EQ(job.nBitmapsFreed, job.nBitmapsMade);
  }
}

}  // namespace

namespace {

// Long paper: the picture frame is measured with the page forced upright,
// and the orientation is given back.
TEST_F(Pcl5cDocument, LongPaperMeasuresTheFrameUpright) {
  struct LongCase {
    BYTE longPaper;
    int forced;
  } cases[] = {{0, 0}, {1, 1}};
  for (const LongCase& c : cases) {
    SCOPED_TRACE(c.longPaper);
    CDocJobReset();
    M().bNo1200Dpi = c.longPaper;
    Bind();
    pdl.EmitStartDoc(1);
    PrintPage(Page(1));
    EXPECT_EQ(job.nForcedPortrait, c.forced);
    EXPECT_EQ(job.nRestored, c.forced);
  }
}

}  // namespace

namespace {

TEST(Pcl5cHooks, TheWatermarkHookWithPdlId1) { pcl5doc::ExpectWatermarkHook<CPdlPcl5C>(kWatermarkPdlPcl5c); }

}  // namespace

namespace {

TEST(Pcl5Preamble, WithoutPdMainTheColourModuleStillResets) {
  CTestPrintJob job;
  job.printerData.UseSetup();
  CPdlPcl5C c;
  c.SetPrintJob(&job);
  c.EmitStartDoc(1);
  c.EmitStartPage(1, pcl5doc::Page(1));
  EXPECT_TRUE(Contains(job.output, "\x1B" "E")) << Show(job.output);
}

}  // namespace

namespace {

// The colour module stores the page-flag key with its HP-GL/2 set-up: after
// a source change the next unchanged sheet sends no page format.
TEST_F(Pcl5cDocument, ThePageFlagKeyIsStoredWithTheHpglSetUp) {
  Bind();
  pdl.EmitStartDoc(1);
  PrintPage(Page(1));
  job.printerData.GetDevModeW()->dmDefaultSource = 258;  // another source: the format changed
  PrintPage(Page(2));
  EXPECT_EQ(pdl.Printer().m_nKeyPageFlag, 0);
  job.Take();
  PrintPage(Page(3));
  EXPECT_EQ(Count(job.output, "!R!STM0;EXIT;"), 0u);
}

}  // namespace
