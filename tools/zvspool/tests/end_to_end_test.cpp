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
#include <thread>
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
    // In that order: printing, every byte sent, printed on the printer's report.
    size_t printing = out_.find("job " + id + " on IP_127.0.0.1: printing");
    size_t sent = out_.find("job " + id + " on IP_127.0.0.1: sent to printer");
    size_t printed = out_.find("job " + id + " on IP_127.0.0.1: printed");
    ASSERT_NE(printing, std::string::npos) << out_;
    ASSERT_NE(sent, std::string::npos) << out_;
    ASSERT_NE(printed, std::string::npos) << out_;
    EXPECT_LT(printing, sent) << out_;
    EXPECT_LT(sent, printed) << out_;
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

// Small jobs go whole into the socket's buffers before the printer drops
// the line; only the printer's end-of-job reply tells that one arrived. The
// copy the printer cut is sent again, and every job reaches it whole once.
TEST_F(EndToEnd, AJobCutByADroppedLineIsSentAgainAndEachPrintsWholeOnce) {
  for (const std::string fault : {"close-mid-job", "reset-mid-job"}) {
    SCOPED_TRACE(fault);
    const size_t before = dev_->Jobs().size();
    std::vector<std::string> files, bodies;
    for (int i = 0; i < 3; ++i) {
      std::string body;
      for (int page = 0; page < 2; ++page) body += std::string(2000, static_cast<char>('a' + i)) + "\f";
      bodies.push_back(body);
      files.push_back(File(fault + std::to_string(i) + ".prn", body));
    }
    ASSERT_EQ(dev_->Command(fault), "ok");
    std::vector<std::string> args = {"send", "-d", kPrinter, "--timeout", "60"};
    args.insert(args.end(), files.begin(), files.end());
    ASSERT_EQ(Cmd(args), 0) << out_ << err_;
    EXPECT_NE(out_.find("all 3 job(s) printed"), std::string::npos) << out_;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out_, m, std::regex("job (\\d+) on IP_127.0.0.1: printing"))) << out_;
    const std::string first = "MSJOB " + m[1].str();
    EXPECT_NE(out_.find("job " + m[1].str() + " on IP_127.0.0.1: sent again"), std::string::npos) << out_;

    std::vector<pjl_device::JobRecord> jobs = dev_->Jobs();
    jobs.erase(jobs.begin(), jobs.begin() + static_cast<std::ptrdiff_t>(before));
    int cut = 0;
    for (const auto& j : jobs) {
      if (j.whole) continue;
      ++cut;
      EXPECT_EQ(j.name, first) << dev_->Dump();
    }
    EXPECT_EQ(cut, 1) << dev_->Dump();
    for (const std::string& body : bodies) {
      int whole = 0;
      for (const auto& j : jobs) whole += j.whole && j.data == body;
      EXPECT_EQ(whole, 1) << body.substr(0, 1) << "\n" << dev_->Dump();
    }
  }
}

// The port lines "port ...: <status> (...)" of a send's output, in order.
std::vector<std::string> PortLines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const std::string prefix = std::string("port ") + kPort + ": ";
    if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
  }
  return lines;
}

// A jam the printer holds stays shown on the port until the printer reports
// it cleared: the end-of-job report of the jammed job and every other reply
// without a status code leave it as it is. The jam lasts until the test
// clears it; before that the printer goes offline as well, and as its
// replies are read in order, the port showing "offline" means that the
// job's end was read before.
TEST_F(EndToEnd, AJamStaysShownUntilThePrinterClearsIt) {
  std::string jammed = File("jammed.prn", "first\fsecond\f");
  std::string after = File("after.prn", "third\f");
  ASSERT_TRUE(dev_->LoadScript("job * page 2 jam\n"));
  std::ostringstream out, err;
  int rc = -1;
  std::thread send([&] { rc = zvspool::Run({"send", "-d", kPrinter, "--timeout", "120", jammed, after}, out, err); });
  struct Joiner {
    std::thread& t;
    ~Joiner() {
      if (t.joinable()) t.join();
    }
  } joiner{send};
  auto wait_port = [&](DWORD status) {
    for (int i = 0; i < 6000; ++i) {
      if (zv::spooler::GetPortStatus(u"IP_127.0.0.1").status == status) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  };
  // The first job is recorded once its last page is out, after its end
  // report was sent; the second waits for the jam.
  const bool recorded = dev_->WaitForJobs(1, 120s);
  EXPECT_EQ(dev_->Command("offline"), "ok");
  const bool offlineShown = wait_port(PORT_STATUS_OFFLINE);
  EXPECT_EQ(dev_->Command("clear all"), "ok");
  send.join();
  ASSERT_TRUE(recorded) << dev_->Dump();
  ASSERT_TRUE(offlineShown) << out.str();
  ASSERT_EQ(rc, 0) << out.str() << err.str();
  EXPECT_NE(out.str().find("all 2 job(s) printed"), std::string::npos) << out.str();

  const std::vector<std::string> lines = PortLines(out.str());
  auto jam = std::find(lines.begin(), lines.end(), "paper jam (error)");
  ASSERT_NE(jam, lines.end()) << out.str();
  ASSERT_NE(jam + 1, lines.end()) << out.str();
  EXPECT_EQ(*(jam + 1), "offline (error)") << out.str();
  EXPECT_NE(std::find(jam + 1, lines.end(), "ready (warning)"), lines.end()) << out.str();
  std::vector<pjl_device::JobRecord> jobs = dev_->Jobs();
  ASSERT_EQ(jobs.size(), 2u) << dev_->Dump();
  EXPECT_EQ(jobs[0].pages, 2u);
  EXPECT_EQ(jobs[1].pages, 1u);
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
