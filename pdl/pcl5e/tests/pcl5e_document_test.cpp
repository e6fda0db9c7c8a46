// The PCL5e emitter's job level where it differs from the colour module:
// the selective header, the colour count comment, no RPG block, the page
// totals and the anchor corner on every changed format.
#include <gtest/gtest.h>

#include "pcl5_doc_fixture.h"
#include "pdl/pcl5e/pdl_pcl5e.h"

namespace {

using pcl5doc::Contains;
using pcl5doc::Count;
using pcl5doc::Page;
using pcl5test::Show;

class Pcl5eDocument : public pcl5doc::DocFixture<CPdlPcl5e> {};

// Bit 14 of the header word at 190: the selective PJL header and the
// command-language trailer in place of the job block.
TEST_F(Pcl5eDocument, SelectiveHeader) {
  struct HeaderCase {
    bool selective;
    const char* afterReset;
  } cases[] = {{false, "\x1B" "E!R!SIR0;EXIT;\x1B*t600R"}, {true, "\x1B" "E!R!EXIT;\x1B*t600R"}};
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.selective);
    CDocJobReset();
    if (c.selective) ModelBit(190, 14);
    Bind();
    PrintDocument(1);
    EXPECT_TRUE(Contains(job.output, c.afterReset)) << Show(job.output);
  }
}

TEST_F(Pcl5eDocument, TheColourCountCommentWithDetectionEvenWithoutPages) {
  S().sAdminFlags.dwFlags |= 1u << 6;
  Bind();
  pdl.EmitStartDoc(1);
  pdl.EmitEndDoc(1);
  EXPECT_EQ(job.output, "!R! CMNT Color=0, Mono=0; EXIT;");
}

TEST_F(Pcl5eDocument, NoRpgBlockAndMonochromeTotals) {
  S().sAdminFlags.dwFlags |= 1u << 6;
  S().bDisplayAccountInfoAfterPrint = 1;
  M().wCopies = 3;
  Bind();
  pdl.EmitStartDoc(1);
  PrintPage(Page(1));
  PrintPage(Page(2));
  pdl.EmitEndDoc(1);
  EXPECT_FALSE(Contains(job.output, "RPG;"));
  EXPECT_TRUE(Contains(job.output, "!R! CMNT Color=0, Mono=6; EXIT;"));
  EXPECT_EQ(job.dwMonoTotal, 6u) << "two sheets, three copies";
  EXPECT_EQ(job.dwColorTotal, 0u);
  EXPECT_FALSE(pdl.IsColorPage());
}

TEST_F(Pcl5eDocument, TheAnchorCornerOnEveryChangedFormat) {
  Bind();
  pdl.EmitStartDoc(1);
  PrintPage(Page(1));
  EXPECT_TRUE(Contains(job.output, "IR0,100,0,100AC0,0;")) << Show(job.output);
}

}  // namespace

namespace {

// An instruction page that cannot be drawn (the job has no page surface)
// goes in the command language; its bitmap object is freed all the same.
// Only one per emitter.
TEST_F(Pcl5eDocument, AnUndrawnInstructionPageFreesItsBitmap) {
  M().Duplex.wFlags = 0x7;
  M().Duplex.wDuplex = 2;
  Bind();
  pdl.EmitStartDoc(1);
  PrintPage(Page(1));
  pdl.EmitEndDoc(1);
  EXPECT_EQ(job.nBitmapsMade, 1);
  EXPECT_EQ(job.nBitmapsFreed, 1);
  EXPECT_FALSE(pdl.m_bDuplexPagePending);
  pdl.EmitStartDoc(1);
  PrintPage(Page(1));
  EXPECT_EQ(job.nBitmapsMade, 1) << "no second instruction page";
}

// The paper source from the model's command table: a number is sent as
// ESC&l#H; a text entry sends nothing (ESC&l0H would eject a page).
TEST_F(Pcl5eDocument, PaperSourceFromTheCommandTable) {
  struct SourceCase {
    const char* name;
    bool text;
    bool written;
  } cases[] = {{"a number", false, true}, {"a text", true, false}};
  for (const SourceCase& c : cases) {
    SCOPED_TRACE(c.name);
    CDocJobReset();
    Dm()->dmDefaultSource = 7;
    if (c.text) AddPdlCommands(2, 1, {{8, 5}}, 7);
    else AddPdlCommands(2, 1, {{7, 5}});
    Bind();
    pdl.EmitStartDoc(1);
    PrintPage(Page(1));
    EXPECT_EQ(Contains(job.output, "\x1B&l1x5h"), c.written) << Show(job.output);
    EXPECT_FALSE(Contains(job.output, "0h")) << "no paper source 0";
  }
}

}  // namespace

namespace {

// Two-pass manual duplex on a model that takes the passes as two jobs:
// pages 1 and 2 then page 3, which opens the second pass (entry flag bit
// 5). The stream holds two complete jobs; the instruction page only before
// the first. Without the model bit, or when the ended page's entry has flag
// bit 4, no end of the pass there.
TEST_F(Pcl5eDocument, TwoPassManualDuplexAsTwoJobs) {
  struct PassCase {
    const char* name;
    bool modelBit;
    DWORD page2Flags;
    size_t endsAfterPage2;
    size_t jobs;
  } cases[] = {
      {"two jobs", true, 0, 1, 2},
      {"a model without the two-job bit", false, 0, 0, 1},
  };
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.name);
    CDocJobReset();
    if (c.modelBit) ModelBit(206, 17);
    M().Duplex.wFlags = 0x7;
    M().Duplex.wDuplex = 2;
    job.pageList = {1, 0, 2, c.page2Flags, 3, 1u << 5};
    Bind();
    pdl.EmitStartDoc(1);
    PrintPage(Page(1));
    PrintPage(Page(2, c.page2Flags));
    EXPECT_EQ(Count(job.output, "@PJL EOJ"), c.endsAfterPage2);
    PrintPage(Page(3, 1u << 5));
    pdl.EmitEndDoc(1);
    EXPECT_EQ(Count(job.output, "@PJL EOJ"), c.jobs) << Show(job.output);
    EXPECT_EQ(Count(job.output, "LANGUAGE=PCL \r\n\x1B" "E"), c.jobs);
    EXPECT_EQ(Count(job.output, "\x0C"), 3u);
    EXPECT_EQ(job.nBitmapsMade, 1) << "one instruction page";
    if (c.jobs == 2) {
      // The second job begins after the first one's end, with its own set-up.
      const size_t firstEnd = job.output.find("@PJL EOJ");
      const size_t secondReset = job.output.find("\x1B" "E", firstEnd);
      ASSERT_NE(secondReset, std::string::npos);
      EXPECT_NE(job.output.find("IN;SP1", secondReset), std::string::npos);
    }
  }
}

TEST_F(Pcl5eDocument, NoLookAheadAtAPageWhoseEntryHasBit4) {
  ModelBit(206, 17);
  M().Duplex.wFlags = 0x3;
  job.pageList = {1, 0, 2, 1u << 4, 3, 1u << 5};
  Bind();
  pdl.EmitStartDoc(1);
  PrintPage(Page(1));
  PrintPage(Page(2, 1u << 4));
  EXPECT_EQ(Count(job.output, "@PJL EOJ"), 0u);
  EXPECT_EQ(pdl.m_nPageListIndex, 2) << "the index stays at the next page";
}

}  // namespace

namespace {

TEST(Pcl5eHooks, TheWatermarkHookWithPdlId2) { pcl5doc::ExpectWatermarkHook<CPdlPcl5e>(kWatermarkPdlPcl5e); }

}  // namespace

namespace {

// Without pdMain the PCL5e preamble writes nothing; the PCL5c one still
// sends its job header and reset.
TEST(Pcl5Preamble, WithoutPdMain) {
  CTestPrintJob jobE;
  jobE.printerData.UseSetup();
  CPdlPcl5e e;
  e.SetPrintJob(&jobE);
  e.EmitStartDoc(1);
  e.EmitStartPage(1, pcl5doc::Page(1));
  EXPECT_EQ(jobE.output, "");
  EXPECT_EQ(e.m_nPageNumber, 1);
}

}  // namespace

namespace {

// The page-flag key after the HP-GL/2 IN: stored only when the flag
// changed. A sheet whose source changed (IN, flag unchanged) leaves the key
// unset, so the next, unchanged sheet runs the page format once more.
TEST_F(Pcl5eDocument, ThePageFlagKeyAfterIn) {
  Bind();
  pdl.EmitStartDoc(1);
  PrintPage(Page(1));
  job.printerData.GetDevModeW()->dmDefaultSource = 258;  // another source: the format changed
  PrintPage(Page(2));
  EXPECT_EQ(pdl.Printer().m_nKeyPageFlag, pcl5::kUnset);
  job.Take();
  PrintPage(Page(3));
  EXPECT_EQ(Count(job.output, "!R!STM0;EXIT;"), 1u);
  job.Take();
  PrintPage(Page(4));
  EXPECT_EQ(Count(job.output, "!R!STM0;EXIT;"), 0u);
}

}  // namespace
