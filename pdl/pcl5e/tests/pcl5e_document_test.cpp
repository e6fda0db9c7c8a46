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
  SetupBit(16, 6);
  Bind();
  pdl.EmitStartDoc(1);
  pdl.EmitEndDoc(1);
  EXPECT_EQ(job.output, "!R! CMNT Color=0, Mono=0; EXIT;");
}

TEST_F(Pcl5eDocument, NoRpgBlockAndMonochromeTotals) {
  SetupBit(16, 6);
  Setup<BYTE>(4452, 1);
  Main<WORD>(436, 3);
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
