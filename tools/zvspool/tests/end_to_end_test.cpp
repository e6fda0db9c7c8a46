// zvspool end to end: the port service, the language monitor and the raw
// TCP port monitor against the PJL printer simulator on loopback.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "pjl_device/device.h"
#include "platform/spooler.h"

namespace zvspool {
namespace {

using namespace std::chrono_literals;

constexpr char kPrinter[] = "Loopback Printer";
constexpr char kPort[] = "IP_127.0.0.1";

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    pjl_device::DeviceOptions o;
    o.page_time = 20ms;
    dev_ = std::make_unique<pjl_device::Device>(o);
    ASSERT_TRUE(dev_->Start());
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(u"ZV Loopback Driver", u"loopback.dll", u"loopback.xml", u"loopback.dll", {}));
    std::string data = "127.0.0.1:" + std::to_string(dev_->data_port());
    std::string control = "127.0.0.1:" + std::to_string(dev_->control_port());
    ASSERT_EQ(Cmd({"add-port", kPort, data, "--control", control}), 0) << err_;
    auto printers = zv::spooler::ListPrinters();
    if (std::find(printers.begin(), printers.end(), u"Loopback Printer") == printers.end()) {
      ASSERT_TRUE(zv::spooler::AddPrinter(std::string_view(kPrinter), "ZV Loopback Driver", kPort));
    }
    ASSERT_EQ(Cmd({"add-port", kPort, data, "--control", control, "-d", kPrinter, "--data", "OwnJob=1"}), 0) << err_;
  }
  int Cmd(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int rc = zvspool::Run(args, out, err);
    out_ = out.str();
    err_ = err.str();
    return rc;
  }
  std::string File(const std::string& name, const std::string& bytes) {
    std::filesystem::path p = std::filesystem::temp_directory_path() / ("zvspool-" + std::to_string(::getpid()) + name);
    std::ofstream(p, std::ios::binary) << bytes;
    files_.push_back(p);
    return p.string();
  }
  void TearDown() override {
    for (const auto& f : files_) std::filesystem::remove(f);
  }
  std::unique_ptr<pjl_device::Device> dev_;
  std::string out_, err_;
  std::vector<std::filesystem::path> files_;
};

TEST_F(EndToEnd, JobsReachThePrinterBracketedAndPrintOnItsEndOfJob) {
  std::string a = File("a.prn", "first\fsecond\f");
  std::string b = File("b.prn", "one\ftwo\fthree\f");
  ASSERT_TRUE(dev_->LoadScript("job * page 2 jam for 300\n"));
  ASSERT_EQ(Cmd({"send", "-d", kPrinter, "--timeout", "60", a, b}), 0) << out_ << err_;
  // Each job: printing, printed; the jam and its end show on the port.
  std::smatch m;
  std::vector<std::string> ids;
  std::string rest = out_;
  while (std::regex_search(rest, m, std::regex("job (\\d+): "))) {
    ids.push_back(m[1]);
    rest = m.suffix();
  }
  ASSERT_EQ(ids.size(), 2u) << out_;
  for (const std::string& id : ids) {
    EXPECT_NE(out_.find("job " + id + " on IP_127.0.0.1: printing"), std::string::npos) << out_;
    EXPECT_NE(out_.find("job " + id + " on IP_127.0.0.1: printed"), std::string::npos) << out_;
  }
  size_t jam = out_.find("port IP_127.0.0.1: paper jam (error)");
  EXPECT_NE(jam, std::string::npos) << out_;
  EXPECT_NE(out_.find("port IP_127.0.0.1: ready", jam), std::string::npos) << out_;
  EXPECT_NE(out_.find("all 2 job(s) printed"), std::string::npos) << out_;

  std::vector<pjl_device::JobRecord> jobs = dev_->Jobs();
  ASSERT_EQ(jobs.size(), 2u) << dev_->Dump();
  EXPECT_EQ(jobs[0].name, "MSJOB " + ids[0]);
  EXPECT_TRUE(jobs[0].whole);
  EXPECT_EQ(jobs[0].pages, 2u);
  EXPECT_EQ(jobs[0].data, "first\fsecond\f");
  EXPECT_EQ(jobs[1].name, "MSJOB " + ids[1]);
  EXPECT_EQ(jobs[1].pages, 3u);
  EXPECT_EQ(jobs[1].data, "one\ftwo\fthree\f");
  // The first job as the printer received it: header, data, end of job.
  const std::string U = "\x1b%-12345X";
  std::string stream = dev_->Received(1);
  std::string job1 = U + "@PJL\r\n@PJL JOB NAME = \"MSJOB " + ids[0] +
                     "\"\r\n@PJL USTATUS JOB=ON\r\n@PJL USTATUS PAGE=OFF\r\n@PJL USTATUS DEVICE=ON\r\n"
                     "@PJL USTATUS TIMED=0\r\n" + U + "first\fsecond\f" + U + "@PJL EOJ NAME = \"MSJOB " + ids[0] +
                     "\"\r\n" + U;
  EXPECT_NE(stream.find(job1), std::string::npos) << stream;
}

TEST_F(EndToEnd, AnOutsideToolGetsStatusAndDeviceIdAndMemoryIsRead) {
  ASSERT_EQ(Cmd({"query", kPort, kPrinter, "@PJL INFO STATUS"}), 0) << out_ << err_;
  EXPECT_NE(out_.find("device id: MFG:Morvade;CMD:PJL,PCLXL,PCL,POSTSCRIPT;"), std::string::npos) << out_;
  EXPECT_NE(out_.find("@PJL INFO STATUS\nCODE=10001\nDISPLAY=\"READY\"\nONLINE=TRUE\n<FF>"), std::string::npos)
      << out_;
  ASSERT_EQ(Cmd({"memory", kPrinter}), 0) << out_ << err_;
  EXPECT_NE(out_.find("Installed Memory: 134217728 bytes"), std::string::npos) << out_;
  EXPECT_NE(out_.find("Available Memory: 100663296 bytes"), std::string::npos) << out_;
}

}  // namespace
}  // namespace zvspool
