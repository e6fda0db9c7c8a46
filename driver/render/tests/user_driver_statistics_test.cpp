// End of document sends usage statistics, with the user's consent only.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "http_collector/collector_process.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "platform/testpoint.h"
#include "render/print_job.h"
#include "render/user_driver.h"
#include "user_driver_test_support.h"

namespace {

// Prints one-page jobs with different consent bytes and compares what reaches a collector process.
// The bytes are patched into the job's own pdMain after the start and before the end of document,
// where the statistics are sent. Two test points count the sessions opened and the uuids created,
// so a job without full consent is shown to open no session and make no uuid, not just to send
// nothing.
class UserDriverStatisticsTest : public utest::UserDriverTest {
 protected:
  // Prints a page of a job whose pdMain carries the two consent bytes given.
  void PrintWithConsent(BYTE first, BYTE second) {
    Model(0, 0);
    CPrintJob* pJob = Start();
    ASSERT_NE(pJob, nullptr);
    PrivateBlockHeader* pMain = pJob->GetPrinterData()->GetMainPrivateData();
    ASSERT_NE(pMain, nullptr);
    // Offsets 4616 and 4617 are written below, so the block must hold at least 4618 bytes.
    ASSERT_GE(pMain->dwSize, 4618u);
    reinterpret_cast<BYTE*>(pMain)[4616] = first;
    reinterpret_cast<BYTE*>(pMain)[4617] = second;
    ASSERT_TRUE(driver.DrvSplStartPage(pJob));
    ASSERT_TRUE(driver.DrvSplEndPage(pJob));
    EXPECT_TRUE(driver.DrvSplEndDoc(pJob));  // printing is the same either way
  }
};

TEST_F(UserDriverStatisticsTest, HitsGoWithBothConsentBytesOnly) {
  http_collector::CollectorProcess collector(ZV_ZVCOLLECT_PATH, ::testing::TempDir(), "answer");
  ASSERT_TRUE(collector.Running());
  zv::settings::ScopedSetting url("TelemetryUrl", collector.Url());
  zv::settings::ScopedSetting ca("TlsCaFile", collector.CertFile());
  int sessions = 0, uuids = 0;
  zv::testpoint::SetForTests("winhttp-session-opened", [&] { ++sessions; });
  zv::testpoint::SetForTests("uuid-created", [&] { ++uuids; });
  // One byte alone is not enough. The counters are not reset between jobs, so they must stay 0
  // through these three and reach exactly 1 after the job with both bytes.
  for (auto [first, second] : {std::pair<BYTE, BYTE>{0, 0}, {1, 0}, {0, 1}}) {
    PrintWithConsent(first, second);
    EXPECT_EQ(sessions, 0);
    EXPECT_EQ(uuids, 0);
    EXPECT_TRUE(collector.Lines().empty());
    for (CPrintJob* p : std::vector<CPrintJob*>(driver.GetJobs())) driver.DiscardJob(p);
  }
  PrintWithConsent(1, 1);
  // The hooks hold references to this function's locals, so they are emptied before an assert
  // below can leave it.
  zv::testpoint::SetForTests("winhttp-session-opened", {});
  zv::testpoint::SetForTests("uuid-created", {});
  EXPECT_EQ(sessions, 1);
  EXPECT_EQ(uuids, 1);
  const std::vector<std::string> lines = collector.Lines();
  // The labels are indexed up to 11 below, so the test stops here on another count.
  ASSERT_EQ(lines.size(), 12u);
  std::vector<std::string> labels;
  for (const std::string& line : lines) {
    http_collector::LoggedRequest req;
    ASSERT_TRUE(http_collector::ParseLogLine(line, &req));
    std::string ea, el;
    for (const auto& [n, v] : http_collector::DecodeForm(req.body)) {
      if (n == "ea") ea = v;
      if (n == "el") el = v;
    }
    labels.push_back(ea + "|" + el);
  }
  EXPECT_EQ(labels[0].substr(0, 15), "Print Settings|");
  EXPECT_EQ(labels[8], "Print Output|Total Pages: " + std::to_string(0));
  EXPECT_EQ(labels[10], "Print Output|" + zv::Utf16ToUtf8(rtest::kPrinter));
  EXPECT_EQ(labels[11], "Print Output|File Format: Others");  // the spooler's title "doc"
}

}  // namespace
