// The length allowance of the Japanese envelopes on the older models: the
// media-size record the pages are set up from is 600 tenths of a
// millimetre longer, once, however many pages and documents follow.
#include <gtest/gtest.h>

#include "model_flag_words_support.h"
#include "ps_doc_fixture.h"

namespace {

using pstest::Model;
using pstest::PsDocTest;

class PsEnvelopeAllowanceTest : public PsDocTest {};

TEST_F(PsEnvelopeAllowanceTest, OnceOnTheOlderModels) {
  const ModelHeaderFlag kNumbered = model_header::kSeriesFromModelNumber;  // the series is the model number
  struct Case {
    const char* name;
    WORD paper;
    DWORD deviceClass;
    mdtest::FlagList flags;
    WORD wModelNumber;
    WORD expected;  // length after the pages
  } cases[] = {
      {"Chou 3 on an older generation", 73, 2, {}, 0, 2350 + 600},
      {"Chou 4 on a model numbered below 51", 74, 3, {kNumbered}, 50, 2350 + 600},
      {"Kaku 2 on model 60", 71, 3, {kNumbered}, 60, 2350 + 600},
      {"Chou 3 on a newer model", 73, 3, {kNumbered}, 51, 2350},
      {"A4 on an older generation", 9, 2, {}, 0, 2350},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model m;
    m.wPaper = c.paper;
    m.wLength = 2350;
    mdtest::SetDeviceClass(m, c.deviceClass);
    mdtest::SetFlags(m, c.flags);
    m.wModelNumber = c.wModelNumber;
    Load(m);
    PrintDocument(3);
    // A second document on the same emitter.
    PrintDocument(2);
    const ModelDataRecord* pDest = job.data.GetDestMediaSize();
    ASSERT_NE(pDest, nullptr);
    EXPECT_EQ(ReadMDField<WORD>(pDest, 26), c.expected);
    EXPECT_EQ(ReadMDField<WORD>(pDest, 24), 2100);
  }
}

}  // namespace
