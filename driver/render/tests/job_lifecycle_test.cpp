// The job's document and page life cycle and the dispatch of events to its
// feature sets: phases, the order table, the queues of data that arrive
// before the document starts, and the bytes the modules write through the
// job.
#include <gtest/gtest.h>

#include <cstring>

#include "framework/poster_api.h"
#include "job_module_test_support.h"
#include "platform/testpoint.h"

namespace {

using jobtest::JobModuleTest;
using Lines = std::vector<std::string>;

// A pass-through block: the 24-byte header and its data.
std::vector<BYTE> Block(DWORD dwFlags, const std::string& data) {
  std::vector<BYTE> bytes(sizeof(PassThroughBlock) + data.size());
  PassThroughBlock header{dwFlags, 0, 0, static_cast<DWORD>(data.size()), static_cast<DWORD>(data.size()), 0};
  std::memcpy(bytes.data(), &header, sizeof header);
  std::memcpy(bytes.data() + sizeof header, data.data(), data.size());
  return bytes;
}
PassThroughBlock* AsBlock(std::vector<BYTE>& bytes) { return reinterpret_cast<PassThroughBlock*>(bytes.data()); }

TEST_F(JobModuleTest, MainAloneGetsItsOwnPhasesOnly) {
  Put("FeatureSet1", Record(jobtest::kFsFile, "CTestMainFS", kModuleFlagStandard));
  auto job = MakeJob();
  log.clear();
  job->JobStartDoc(0);
  job->JobStartPage(7);
  job->JobEndPage(0x102);
  job->NotifyFeatureSets(kFsEventLineTo, nullptr);
  job->JobEndDoc();
  EXPECT_EQ(Calls("Main."), (Lines{"Main.StartDoc(1)", "Main.StartPage(0,7)", "Main.StartPage(1,7)",
                                   "Main.EndPage(0,2)", "Main.EndPage(1,2)", "Main.LineTo(1,(nil))", "Main.EndDoc(0)",
                                   "Main.EndDoc(1)"}));
}

TEST_F(JobModuleTest, PhasesWalkTheListInOrderAndStopAtTheFirstNegativeEntry) {
  Put("FeatureSet1", Record(jobtest::kFsFile, "CTestMainFS", kModuleFlagStandard));
  Put("FeatureSet2", Record(jobtest::kFsFile, "CTestPlugFS"));
  auto job = MakeJob();
  log.clear();
  job->JobStartDoc(0);
  // StartDoc: the phase 0 and 2 columns sort to (1, -1): the main feature set
  // is called in them although it gives them priority 0.
  EXPECT_EQ(Calls(), (Lines{"Main.StartDoc(0)", "Main.StartDoc(1)", "Plug.StartDoc(1)", "Main.StartDoc(2)"}));
  log.clear();
  job->JobEndDoc();
  EXPECT_EQ(Calls(), (Lines{"Main.EndDoc(0)", "Plug.EndDoc(0)", "Main.EndDoc(1)", "Plug.EndDoc(1)", "Main.EndDoc(2)"}));
  // A drawing event that only the main feature set takes.
  log.clear();
  job->NotifyFeatureSets(kFsEventFillRect, nullptr);
  EXPECT_EQ(Calls(), (Lines{"Main.FillRect(1,(nil))"}));
}

TEST_F(JobModuleTest, OrderTableSortsEachColumnAndKeepsEqualPrioritiesInListOrder) {
  Put("FeatureSet1", Record(jobtest::kFsFile, "CTestMainFS", kModuleFlagStandard));
  Put("FeatureSet2", Record(jobtest::kFsFile, "CTestLowFS"));
  Put("FeatureSet3", Record(jobtest::kFsFile, "CTestMainFS"));
  auto job = MakeJob();
  const INT* t = job->GetOrderTable();
  ASSERT_NE(t, nullptr);
  auto column = [&](int event, int phase) {
    std::vector<INT> v;
    for (int k = 0; k < 3; ++k) v.push_back(t[k * 48 + event * 3 + phase]);
    return v;
  };
  EXPECT_EQ(column(0, 0), (std::vector<INT>{1, -1, -1}));  // only the low one asks, with 100
  EXPECT_EQ(column(0, 1), (std::vector<INT>{0, 2, -1}));   // equal 1000s keep list order
  EXPECT_EQ(column(1, 0), (std::vector<INT>{0, 2, -1}));
  EXPECT_EQ(column(5, 2), (std::vector<INT>{-1, -1, -1}));

  log.clear();
  job->JobStartDoc(0);
  // Phase 0 stops at position 1 (-1): the low feature set, second in the
  // list, is not reached although it is the only one that asked.
  EXPECT_EQ(Calls(), (Lines{"Main.StartDoc(0)", "Main.StartDoc(1)", "Low.StartDoc(1)"}));
}

TEST_F(JobModuleTest, NegativePrioritySortsBelowZeroAndEndsThePhaseBeforeIt) {
  Put("FeatureSet1", Record(jobtest::kFsFile, "CTestMainFS", kModuleFlagStandard));
  Put("FeatureSet2", Record(jobtest::kFsFile, "CTestNegFS"));
  auto job = MakeJob();
  const INT* t = job->GetOrderTable();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t[0], -1);  // StartDoc phase 0: (0, -5) stays in place
  EXPECT_EQ(t[48], 1);
  log.clear();
  job->JobStartDoc(0);
  // Phase 0 ends at position 0, before the feature set that asked.
  EXPECT_EQ(Calls(), (Lines{"Main.StartDoc(1)"}));
}

TEST_F(JobModuleTest, FeatureSetsWithoutTableAreSkippedAndFoundByKind) {
  Put("FeatureSet1", Record(jobtest::kFsFile, "CTestPosterFS"));
  auto alone = MakeJob();
  EXPECT_EQ(alone->GetPosterFeatureSet(), nullptr);  // a single feature set is never answered
  alone.reset();

  Put("FeatureSet2", Record(jobtest::kFsFile, "CTestMainFS"));
  auto job = MakeJob();
  ASSERT_NE(job->GetPosterFeatureSet(), nullptr);
  EXPECT_TRUE(job->GetPosterFeatureSet()->IsKind(kFeatureSetKindPoster));
  EXPECT_EQ(job->GetSecurityFeatureSet(), nullptr);
  log.clear();
  job->JobStartDoc(0);
  EXPECT_EQ(Calls(), (Lines{"Main.StartDoc(1)"}));
}

TEST_F(JobModuleTest, SecondStartOfDocumentDoesNothing) {
  Put("FeatureSet1", Record(jobtest::kFsFile, "CTestMainFS", kModuleFlagStandard));
  auto job = MakeJob();
  job->JobStartDoc(0);
  job->JobStartPage(1);
  log.clear();
  job->JobStartDoc(0);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(job->GetPageNumber(), 1);
  job->JobEndDoc();
  job->JobStartDoc(0);  // started again after its end
  EXPECT_EQ(Calls("Main.StartDoc").size(), 1u);
  EXPECT_EQ(job->GetPageNumber(), 0);
}

TEST_F(JobModuleTest, PassThroughBlocks) {
  Put("FeatureSet1", Record(jobtest::kFsFile, "CTestMainFS", kModuleFlagStandard));
  auto job = MakeJob();
  // Flag 0x8 sets the pass-through mode from flag 0x10.
  auto mode = Block(0x8 | 0x10, "x");
  job->NotifyPassThrough(AsBlock(mode));
  EXPECT_EQ(job->GetPassThroughMode(), 1u);
  log.clear();
  // Queued until the start: the first block without its 2-byte count; a
  // block with nothing left is not queued.
  auto first = Block(0x1000 | 0x20, std::string("\x05\x00" "ABC", 5));
  auto second = Block(0x1000, "DE");
  auto empty = Block(0x1000 | 0x20, std::string(2, '\0'));
  job->NotifyPassThrough(AsBlock(first));
  job->NotifyPassThrough(AsBlock(second));
  job->NotifyPassThrough(AsBlock(empty));
  ASSERT_EQ(job->QueuedPassThrough().size(), 2u);
  EXPECT_EQ(std::string(job->QueuedPassThrough()[0].begin(), job->QueuedPassThrough()[0].end()), "ABC");
  EXPECT_TRUE(log.empty());
  job->JobStartDoc(0);
  // After the start such a block is dropped; an ordinary one is an event.
  log.clear();
  auto late = Block(0x1000, "late");
  job->NotifyPassThrough(AsBlock(late));
  EXPECT_TRUE(log.empty());
  auto plain = Block(0, "data");
  job->NotifyPassThrough(AsBlock(plain));
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_EQ(Calls()[0].rfind("Main.PassThrough(1,", 0), 0u);
}

// A record from the capture stream whose block length claims more than the
// record holds reaches the modules with the block held to the record.
TEST_F(JobModuleTest, PassThroughRecordLengthIsHeldToTheRecord) {
  Put("FeatureSet1", Record(jobtest::kFsFile, "CTestMainFS", kModuleFlagStandard));
  auto job = MakeJob();
  job->JobStartDoc(0);
  const struct {
    DWORD claimed;
    const char* call;
  } rows[] = {
      {5, "Main.PassThrough(1,len=5 data=ABCDE)"},
      {3, "Main.PassThrough(1,len=3 data=ABC)"},
      {6, "Main.PassThrough(1,len=5 data=ABCDE)"},
      {5000, "Main.PassThrough(1,len=5 data=ABCDE)"},
      {0xFFFFFFFFu, "Main.PassThrough(1,len=5 data=ABCDE)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.claimed);
    std::vector<BYTE> payload = Block(0x1, "ABCDE");
    std::memcpy(payload.data() + 16, &row.claimed, sizeof row.claimed);
    log.clear();
    job->DispatchPassThrough(payload.data(), static_cast<DWORD>(payload.size()));
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0], row.call);
  }
}

TEST_F(JobModuleTest, ModulesBytesReachTheSpoolerJobFile) {
  PutStandardRecords();
  auto job = MakeJob(true);
  job->DevModeChanged();
  auto queued = Block(0x1000 | 0x20, std::string("\x03\x00" "Q1;", 5));
  job->NotifyPassThrough(AsBlock(queued));
  FontDownloadEvent font{nullptr, 0, nullptr};
  job->DispatchDownloadTpdlFont(&font);
  job->JobStartDoc(0);
  job->JobStartPage(1);
  job->JobEndPage(1);
  job->DevModeChanged();  // between pages
  job->JobStartPage(2);
  job->JobEndPage(1);
  job->JobEndDoc();
  EXPECT_EQ(job->QueuedFontDownloads().size(), 0u);
  // The queue state alternates only with bit 1 of the word at 64; without
  // it the blocks stay queued (and would be sent on every call).
  EXPECT_EQ(job->QueuedPassThrough().size(), 1u);
  job.reset();
  EXPECT_EQ(JobFile(),
            "<Pdl settings at page 0><START>TPDLBASE begin\nend\nQ1;<PAGE 1><ENDPAGE>"
            "<Pdl settings at page 1><PAGE 2><ENDPAGE><END>");
  EXPECT_EQ(Calls("Main.DownloadTpdlFont").size(), 1u);
}

TEST_F(JobModuleTest, QueuedBlocksGoOutOnTwoCallsWhenTheQueueAlternates) {
  PutStandardRecords();
  SetMain<WORD>(64, 0x2);
  auto job = MakeJob(true);
  job->DevModeChanged();
  auto queued = Block(0x1000, "Q;");
  job->NotifyPassThrough(AsBlock(queued));
  job->JobStartDoc(0);  // the main feature set sends the queue: state 0 -> 1
  EXPECT_EQ(job->GetQueueState(), 1u);
  EXPECT_EQ(job->QueuedPassThrough().size(), 1u);
  job->SendQueuedPassThrough();  // sent again, then emptied; state 1 -> 0
  EXPECT_EQ(job->GetQueueState(), 0u);
  EXPECT_TRUE(job->QueuedPassThrough().empty());
  job->JobEndDoc();
  job.reset();
  EXPECT_EQ(JobFile(), "<Pdl settings at page 0><START>Q;Q;<END>");
}

// The spooler refuses the queued blocks (a full disk): the sending stops
// at the refused write, so no later block is offered, and answers with the
// write's cause, which the job keeps. The blocks stay queued as ever.
TEST_F(JobModuleTest, QueuedBlocksTheSpoolerRefusesEndTheSendingWithTheCause) {
  namespace tp = zv::testpoint;
  PutStandardRecords();
  auto job = MakeJob(true);
  job->DevModeChanged();
  std::vector<std::vector<BYTE>> blocks;
  for (char c : {'a', 'b', 'c', 'd'}) blocks.push_back(Block(0x1000, std::string(5000, c)));
  for (auto& b : blocks) job->NotifyPassThrough(AsBlock(b));
  job->JobStartDoc(0);  // the main feature set sends the queue once
  ASSERT_EQ(job->OutputError(), 0u);
  ASSERT_EQ(job->QueuedPassThrough().size(), 4u);
  const int failedBefore = tp::FailedCountForTests(tp::kSpoolWrite);
  tp::ScopedFailure full(tp::kSpoolWrite);
  EXPECT_EQ(job->SendQueuedPassThrough(), 112u);  // ERROR_DISK_FULL
  EXPECT_EQ(job->OutputError(), 112u);
  EXPECT_EQ(tp::FailedCountForTests(tp::kSpoolWrite) - failedBefore, 1);
  EXPECT_EQ(job->QueuedPassThrough().size(), 4u);
  // Once the output is lost nothing more of the queue is written.
  EXPECT_EQ(job->SendQueuedPassThrough(), 112u);
  EXPECT_EQ(tp::FailedCountForTests(tp::kSpoolWrite) - failedBefore, 1);
  EXPECT_TRUE(job->FlushPrinterData());
}

TEST_F(JobModuleTest, PrintedSidesCountOnlyCompletedSides) {
  Put("FeatureSet1", Record(jobtest::kFsFile, "CTestMainFS", kModuleFlagStandard));
  auto job = MakeJob();
  job->JobStartDoc(0);
  job->JobStartPage(1);
  job->JobEndPage(0);
  job->JobStartPage(2);
  *job->GetPageState() &= ~1u;  // a page that does not complete a side
  job->JobEndPage(0);
  EXPECT_EQ(job->GetPrintedSides(), 1u);
  EXPECT_EQ(job->GetPageNumber(), 2);
}

}  // namespace
