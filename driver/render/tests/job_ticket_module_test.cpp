// The job-ticket writer's PDL module (ZvTicketPdl.DLL, from pdl/common's
// tests) in a real print job: the PJL job header and the command-language
// block it writes at its start of document reach the spooler's job file byte
// for byte.
#include <gtest/gtest.h>

#include <string>

#include "job_module_test_support.h"

namespace {

constexpr char kTicketFile[] = "ZvTicketPdl.DLL";
using jobtest::kUiFeatureFile;

class JobTicketModuleTest : public jobtest::JobModuleTest {
 protected:
  void SetUp() override {
    jobtest::JobModuleTest::SetUp();
    if (HasFatalFailure()) return;
    CopyModuleOnce(kUiFeatureFile);
    CopyModuleOnce(kTicketFile, ZV_PDL_TEST_TICKET_PATH);
    Put("FeatureSet1", Record(kUiFeatureFile, "CMainFeatureSet", kModuleFlagStandard));
    Put("PDL1", Record(kTicketFile, "CTicketPdl", jobtest::kPdlId));
    Put("Render1", Record(jobtest::kPdlFile, "CTestRender"));
  }
};

}  // namespace

// The job file opens with the full header of a PCL5e job of the plain test
// settings (command language allowed, simplex, 600 dpi, monochrome, no
// economy mode; the job name kept as it is, without its date stamp) and the
// long block with its one smoothing command, and nothing else.
TEST_F(JobTicketModuleTest, HeaderAndBlockReachTheJobFileByteForByte) {
  auto job = MakeJob(true);
  SetMain<BYTE>(938, 1);  // the job name without its stamp
  job->DevModeChanged();
  job->JobStartDoc(0);
  job->JobEndDoc();
  job.reset();
  const std::string file = JobFile();
  const std::string header =
      "!R!SEM6;EXIT;"
      "\x1B%-12345X"
      "@PJL JOB NAME=\"\"\r\n"
      "@PJL SET DUPLEX=OFF \r\n"
      "@PJL SET TIMEOUT=300 \r\n"
      "@PJL SET RESOLUTION=600\r\n"
      "@PJL SET BITSPERPIXEL=1 \r\n"
      "@PJL SET ECONOMODE=OFF \r\n"
      "@PJL ENTER LANGUAGE=PCL \r\n";
  const std::string block = "!R!SIR0;EXIT;";
  EXPECT_EQ(file, header + block);
}
