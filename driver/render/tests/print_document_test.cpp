// Whole documents through the rendering core: the host program prints on a
// printer whose module records name the tests' feature-set and PDL modules,
// and the document and page hooks drive a PDEV reset and a failing end of
// document.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "gdi_host.h"
#include "job_module_test_support.h"
#include "user_driver_test_support.h"
#include "platform/errors.h"
#include "platform/spooler.h"
#include "platform/winddi.h"
#include "render/jthd_record.h"
#include "render/printer.h"
#include "render/user_driver.h"

namespace {

using Lines = std::vector<std::string>;

// Where each text starts in the job file, in the order given; npos for one
// that is missing or out of order.
std::vector<size_t> Positions(const std::string& file, const Lines& texts) {
  std::vector<size_t> at;
  size_t from = 0;
  for (const auto& t : texts) {
    const size_t p = file.find(t, from);
    at.push_back(p);
    if (p == std::string::npos) break;
    from = p + t.size();
  }
  return at;
}

class PrintDocumentTest : public jobtest::JobModuleTest {
 protected:
  void SetUp() override {
    jobtest::JobModuleTest::SetUp();
    PutStandardRecords();
    utest::SetDefaultDevMode(hPrinter);
  }
  std::string JobBytes(DWORD id) {
    const std::vector<BYTE> bytes = zv::spooler::ReadJobBytes(id);
    return std::string(bytes.begin(), bytes.end());
  }
};

TEST_F(PrintDocumentTest, HostPrintsATwoPageDocumentThroughTheTestModules) {
  zvgdi::SessionOptions options;
  options.printer = jobtest::Narrow(rtest::kPrinter);
  options.pages = 2;
  options.devmode = devmode;
  zvgdi::SessionReport report;
  std::ostringstream out, err;
  ASSERT_TRUE(zvgdi::RunSession(options, &report, out, err)) << out.str() << err.str();
  ASSERT_EQ(report.jobIds.size(), 1u);
  const std::string file = JobBytes(static_cast<DWORD>(report.jobIds[0]));
  const Lines order{"<START>", "<PAGE 1>", "<ENDPAGE>", "<PAGE 2>", "<ENDPAGE>", "<END>"};
  const std::vector<size_t> at = Positions(file, order);
  ASSERT_EQ(at.size(), order.size()) << file;
  EXPECT_NE(at.back(), std::string::npos) << file;
  EXPECT_EQ(file.find("<END>") + 5, file.size()) << "nothing follows the end of the document";

  // Phases in list order: the main feature set's start of document, both
  // pages and the end, once each.
  EXPECT_EQ(Calls("Main.StartDoc").size(), 1u);
  EXPECT_EQ(Calls("Main.StartPage(1").size(), 2u);
  EXPECT_EQ(Calls("Main.EndPage(1").size(), 2u);
  EXPECT_EQ(Calls("Main.EndDoc(1").size(), 1u);
  zv::spooler::JobRecord job;
  ASSERT_TRUE(zv::spooler::FindJob(static_cast<DWORD>(report.jobIds[0]), &job));
  EXPECT_EQ(job.status & JOB_STATUS_DELETED, 0u);
}

// The hooks as the engine calls them, on PDEVs of the test printer.
class DocumentHooksTest : public PrintDocumentTest {
 protected:
  SURFOBJ* Open(CPrinter** ppPrinter) { return OpenDevice(devmode, ppPrinter); }
  DWORD StartSpoolerJob() {
    DOC_INFO_1W info{const_cast<LPWSTR>(u"Hooks"), nullptr, nullptr};
    return StartDocPrinterW(hPrinter, 1, reinterpret_cast<LPBYTE>(&info));
  }
  // A pass-through record of the data, as the escape layer writes it.
  static std::vector<BYTE> PassThroughRecord(const std::string& data) {
    std::vector<BYTE> rec(sizeof(JtHdPassThrough) + data.size(), 0);
    JtHdPassThrough pt{};
    pt.hdr = JtHdRecord{kJtHdTag, static_cast<DWORD>(rec.size()), kJtHdPassThrough, 0};
    pt.cbTotal = pt.cbChunk = static_cast<DWORD>(data.size());
    std::memcpy(rec.data(), &pt, sizeof(pt));
    std::memcpy(rec.data() + sizeof(pt), data.data(), data.size());
    rec.resize((rec.size() + 3) & ~size_t{3}, 0);
    return rec;
  }
};

TEST_F(DocumentHooksTest, RecordsWrittenJustBeforeAResetReachTheJob) {
  CPrinter* pOld = nullptr;
  SURFOBJ* psoOld = Open(&pOld);
  ASSERT_NE(psoOld, nullptr);
  const DWORD id = StartSpoolerJob();
  ASSERT_TRUE(CNtKernel::DrvStartDoc(psoOld, const_cast<LPWSTR>(u"Hooks"), id));
  ASSERT_TRUE(CNtKernel::DrvStartPage(psoOld));
  ASSERT_TRUE(CNtKernel::DrvSendPage(psoOld));
  // Left in the old PDEV's block when the engine resets it.
  const std::vector<BYTE> rec = PassThroughRecord("late data");
  ASSERT_EQ(pOld->WriteRecord(rec.data(), static_cast<ULONG>(rec.size()), TRUE, FALSE, 0), rec.size());
  const size_t before = Calls("Main.PassThrough(1").size();

  CPrinter* pNew = nullptr;
  SURFOBJ* psoNew = Open(&pNew);
  ASSERT_NE(psoNew, nullptr);
  ASSERT_TRUE(CNtKernel::DrvResetPDEV(reinterpret_cast<DHPDEV>(pOld), reinterpret_cast<DHPDEV>(pNew)));
  EXPECT_EQ(Calls("Main.PassThrough(1").size(), before + 1) << "the old PDEV's last record reached the job";
  ASSERT_TRUE(CNtKernel::DrvStartDoc(psoNew, const_cast<LPWSTR>(u"Hooks"), id));
  ASSERT_TRUE(CNtKernel::DrvStartPage(psoNew));
  ASSERT_TRUE(CNtKernel::DrvSendPage(psoNew));
  ASSERT_TRUE(CNtKernel::DrvEndDoc(psoNew, 0));
  EndDocPrinter(hPrinter);
  const std::string file = JobBytes(id);
  const Lines order{"<START>", "<PAGE 1>", "<ENDPAGE>", "<PAGE 2>", "<ENDPAGE>", "<END>"};
  const std::vector<size_t> at = Positions(file, order);
  std::string calls;
  for (const auto& l : log) calls += l + "\n";
  ASSERT_EQ(at.size(), order.size()) << file << "\n" << calls;
  EXPECT_NE(at.back(), std::string::npos) << file;
}

TEST_F(DocumentHooksTest, FailingEndOfDocumentPausesAndCancelsTheSpoolerJob) {
  CPrinter* pPrinter = nullptr;
  SURFOBJ* pso = Open(&pPrinter);
  ASSERT_NE(pso, nullptr);
  const DWORD id = StartSpoolerJob();
  ASSERT_TRUE(CNtKernel::DrvStartDoc(pso, const_cast<LPWSTR>(u"Hooks"), id));
  ASSERT_TRUE(CNtKernel::DrvStartPage(pso));
  ASSERT_TRUE(CNtKernel::DrvSendPage(pso));
  // A buffering error was met on the way.
  CUserDriver* pUserDriver = pPrinter->m_pUserDriver;
  ASSERT_NE(pUserDriver, nullptr);
  UserJobData* pData = pUserDriver->FindJobData(pUserDriver->GetCurrentJob());
  ASSERT_NE(pData, nullptr);
  pData->bBuffering = 1;
  pData->bFailed = 1;
  EXPECT_FALSE(CNtKernel::DrvEndDoc(pso, 0));
  EXPECT_TRUE(pUserDriver->GetJobs().empty());
  zv::spooler::JobRecord job;
  ASSERT_TRUE(zv::spooler::FindJob(id, &job));
  EXPECT_NE(job.status & JOB_STATUS_DELETED, 0u);
  EXPECT_NE(job.status & JOB_STATUS_PAUSED, 0u) << "paused first, then cancelled";
  EndDocPrinter(hPrinter);
}

}  // namespace
