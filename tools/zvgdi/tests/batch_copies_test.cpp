// A batch of copies put into the DEVMODE by `zvgdi --batch`, as the Device
// tab's batch dialog does: the buffered document goes out once per set, each
// time after the set's cover page and with the set's copy count in its job
// header.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "gdi_host.h"
#include "ghostscript_test_support.h"
#include "pdl/ps_decode/ps_job_reader.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "zvgdi_test_support.h"

namespace {

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

TEST(ZvGdiBatch, ThreeSetsEachFollowTheirCoverPage) {
  std::ostringstream hostOut, hostErr;
  ASSERT_EQ(zvhost::Run({"demo"}, hostOut, hostErr), 0) << hostErr.str();
  // A PCL XL printer with a hard disk: a model that lets the job buffer.
  constexpr char kPrinter[] = "Batch Copies XL";
  const zvgditest::OwnPrinter own(kPrinter);
  ASSERT_EQ(zvhost::Run({"add-printer", kPrinter, "--port", "FILE:"}, hostOut, hostErr), 0) << hostErr.str();
  ASSERT_EQ(zvhost::Run({"settings", kPrinter, "set", "pdl", "0", "save"}, hostOut, hostErr), 0) << hostErr.str();
  {
    // The hard disk bit of the setup record's device options (+8).
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    const std::u16string name = zv::Utf8ToUtf16(kPrinter);
    ASSERT_TRUE(OpenPrinterW(name.c_str(), &h, &all));
    for (const char16_t* value : {u"Setup", u"Setup_Copy"}) {
      std::vector<BYTE> setup(8192);
      DWORD type = 0, cb = 0;
      ASSERT_EQ(GetPrinterDataW(h, value, &type, setup.data(), static_cast<DWORD>(setup.size()), &cb),
                static_cast<DWORD>(ERROR_SUCCESS));
      ASSERT_GT(cb, 12u);
      setup[8] |= 0x2;
      ASSERT_EQ(SetPrinterDataW(h, value, type, setup.data(), cb), static_cast<DWORD>(ERROR_SUCCESS));
    }
    ClosePrinter(h);
  }
  zvgdi::SessionOptions options;
  options.printer = kPrinter;
  options.pages = 2;
  options.drawDemoPage = false;
  zvgdi::SessionReport report;
  std::ostringstream out, err;
  // Letter portrait from source 1, A4 landscape from source 2 on media
  // type 3, a set of one copy.
  std::ostringstream usageOut, usageErr;
  ASSERT_EQ(zvgdi::Run({"--batch", "Quarterly:Sales,2,1,1,0,1;Board,3,9,2,3,2;Archive,1,1,1,0,1", "--pages", "x"},
                       usageOut, usageErr),
            2);
  for (const char* bad : {"no colon", "N:T,1,1,1,0", "N:T,1,1,1,0,3", "N:T,1,1,1,0,1,9", "N:T,-1,1,1,0,1",
                          "N:T,70000,1,1,0,1"}) {
    std::ostringstream o, e;
    EXPECT_EQ(zvgdi::Run({"--batch", bad}, o, e), 2) << bad;
    EXPECT_NE(e.str().find("--batch needs"), std::string::npos) << bad << ": " << e.str();
  }
  options.batchName = "Quarterly";
  options.batchSets = {{"Sales", 2, 1, 1, 0, 1}, {"Board", 3, 9, 2, 3, 2}, {"Archive", 1, 1, 1, 0, 1}};
  ASSERT_TRUE(zvgdi::RunSession(options, &report, out, err)) << out.str() << err.str();
  ASSERT_EQ(report.jobIds.size(), 1u);
  const std::vector<BYTE> bytes = zv::spooler::ReadJobBytes(static_cast<DWORD>(report.jobIds[0]));
  const std::string job(bytes.begin(), bytes.end());
  // Three cover pages, each with its set's paper, title and count, each
  // followed by the document with that count.
  const std::vector<std::string> covers = {
      "PSRC 1; MTYP 0; SPSZ 1; SPO P;\n", "PSRC 2; MTYP 3; SPSZ 9; SPO L;\n", "PSRC 1; MTYP 0; SPSZ 1; SPO P;\n"};
  const std::vector<std::string> titles = {"\"Sales\", N;", "\"Board\", N;", "\"Archive\", N;"};
  const std::vector<std::string> counts = {"# of copies: 2", "# of copies: 3", "# of copies: 1"};
  // The job header holds no "@PJL SET QTY" count to replace: the document
  // goes out as many times as the set has copies.
  const std::vector<size_t> copies = {2, 3, 1};
  EXPECT_EQ(Count(job, "\"Quarterly\", N;"), 3u) << job.substr(0, 2000);
  size_t at = 0;
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(titles[i]);
    const size_t cover = job.find(covers[i], at);
    ASSERT_NE(cover, std::string::npos) << job.substr(at, 2000);
    const size_t title = job.find(titles[i], cover);
    ASSERT_NE(title, std::string::npos);
    const size_t count = job.find(counts[i], title);
    ASSERT_NE(count, std::string::npos);
    const size_t next = i + 1 < 3 ? job.find("PSRC ", count) : job.size();
    ASSERT_NE(next, std::string::npos);
    EXPECT_EQ(Count(job.substr(count, next - count), ") HP-PCL XL"), copies[i]);
    at = next;
  }
  EXPECT_EQ(Count(job, ") HP-PCL XL"), 6u);
}

}  // namespace
