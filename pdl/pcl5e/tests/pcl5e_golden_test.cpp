// Golden listings of PCL5e jobs, as the strict PCL 5 reader lists them: a
// blank two-page job and a two-pass manual-duplex job (two PJL jobs in one
// stream, the instruction page before the first page).
#include <gtest/gtest.h>

#include "pcl5_doc_fixture.h"
#include "pcl5_golden.h"
#include "pdl/pcl5e/pdl_pcl5e.h"

namespace {

using pcl5doc::Page;

class Pcl5eGolden : public pcl5doc::DocFixture<CPdlPcl5e> {};

TEST_F(Pcl5eGolden, ABlankTwoPageJob) {
  Bind();
  PrintDocument(2);
  pcl5golden::ExpectListing(ZV_PCL5_GOLDEN_DIR, "blank-two-pages", job.output);
}

// Manual duplex in two passes on a model that sends them as two jobs: the
// front sides, the instruction page, then the back sides as a job of their
// own.
TEST_F(Pcl5eGolden, AManualDuplexJob) {
  ModelBit(206, 17);
  Main<WORD>(64, 0x7);
  Main<WORD>(66, 2);
  job.pageList = {1, 0, 2, 0, 3, 1u << 5};
  Bind();
  pdl.EmitStartDoc(1);
  PrintPage(Page(1));
  PrintPage(Page(2));
  PrintPage(Page(3, 1u << 5));
  pdl.EmitEndDoc(1);
  pcl5golden::ExpectListing(ZV_PCL5_GOLDEN_DIR, "manual-duplex", job.output);
}

}  // namespace
