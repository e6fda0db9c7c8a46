// The job-ticket writer's PDL module (ZvTicketPdl.DLL, from pdl/common's
// tests) in a real print job: the PJL job header and the command-language
// block it writes at its start of document reach the spooler's job file byte
// for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../../../framework/tests/fake_print_job.h"
#include "job_module_test_support.h"
#include "pdl/pdl_init.h"

namespace {

constexpr char kTicketFile[] = "ZvTicketPdl.DLL";
using jobtest::kUiFeatureFile;

// Collects what a writer writes, reading everything else from the real job.
class CCaptureJob : public CFakePrintJob {
 public:
  explicit CCaptureJob(CApiPrintJob* pReal) : m_pReal(pReal) {}
  std::string output;
  BOOL WritePrinterData(const void* p, DWORD cb) override {
    output.append(static_cast<const char*>(p), cb);
    return TRUE;
  }
  CApiPrinterData* GetPrinterData() override { return m_pReal->GetPrinterData(); }
  LPWSTR GetDocumentName() override { return m_pReal->GetDocumentName(); }
  JOB_INFO_1W* GetJobInfo1() override { return m_pReal->GetJobInfo1(); }
  JOB_INFO_2W* GetJobInfo2() override { return m_pReal->GetJobInfo2(); }
  DWORD GetPlatform() override { return m_pReal->GetPlatform(); }
  DWORD* GetPageState() override { return m_pReal->GetPageState(); }
  WORD GetSpareWord() override { return m_pReal->GetSpareWord(); }
  CPointerArray<CApiCommonFeatureSet*>* GetFeatureSets() override { return m_pReal->GetFeatureSets(); }
  bool GetRegistryData(HKEY h, LPCSTR k, LPCSTR v, LPVOID p, LPDWORD pcb) override {
    return m_pReal->GetRegistryData(h, k, v, p, pcb);
  }

 private:
  CApiPrintJob* m_pReal;
};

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

TEST_F(JobTicketModuleTest, HeaderAndBlockReachTheJobFileByteForByte) {
  auto job = MakeJob(true);
  job->DevModeChanged();
  job->JobStartDoc(0);
  // What the same writer gives for the same job, collected directly.
  CCaptureJob capture(job.get());
  CPDLInit writer;
  writer.m_dwPdlId = CPDLInit::kPdlIdPcl5e;
  writer.SendPJLJobHeader(&capture);
  writer.SendQuillcodeJobHeader(&capture);
  job->JobEndDoc();
  job.reset();
  const std::string file = JobFile();
  ASSERT_FALSE(capture.output.empty());
  EXPECT_EQ(file.substr(0, capture.output.size()), capture.output);
  // The ticket opens the job: the universal exit sequence after the
  // command-language semaphore, the language line before the block.
  EXPECT_EQ(file.rfind("!R!SEM6;EXIT;\x1B%-12345X@PJL JOB NAME=", 0), 0u);
  EXPECT_NE(file.find("@PJL ENTER LANGUAGE=PCL \r\n!R!"), std::string::npos);
}
