// A job the driver prints on the PostScript demo printer, sent to the PJL
// printer simulator: the simulator reads its PostScript section as a
// printer does (the job starts with the switch to the tagged binary
// protocol), so that it counts the job's pages, reports them at the end of
// the job and fires the faults scripted on its pages.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "gdi_host.h"
#include "ghostscript_test_support.h"
#include "install_step.h"
#include "pjl_device/device.h"
#include "pjl_device/stream.h"
#include "print_command.h"
#include "zvgdi_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Sends the bytes on a loopback connection to port and reads until count
// form feeds (replies) arrived or the limit ran out.
std::string SendAndReadReplies(uint16_t port, const std::string& bytes, size_t count,
                               std::chrono::milliseconds limit) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return "(no socket)";
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string got;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return "(no connection)";
  }
  for (size_t at = 0; at < bytes.size();) {
    const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n <= 0) break;
    at += static_cast<size_t>(n);
  }
  const auto end = std::chrono::steady_clock::now() + limit;
  while (static_cast<size_t>(std::count(got.begin(), got.end(), '\f')) < count) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buf[4096];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return got;
}

TEST(SimulatorJob, CountsThePagesOfTheDriversPostScriptJob) {
  ZV_REQUIRE_GHOSTSCRIPT();
  std::ostringstream out, err;
  ASSERT_EQ(zvhost::Run({"demo"}, out, err), 0) << err.str();
  const fs::path file = fs::temp_directory_path() / ("zvgdi_sim_" + std::to_string(::getpid()) + ".prn");
  ASSERT_EQ(zvgdi::Run({"print", "-d", zvhost::kDemoPrinterPostScript, "-t", "sim", "--output", file.string()}, out,
                       err),
            0)
      << err.str();
  const std::string job = zvgditest::ReadFile(file);
  fs::remove(file);
  // The driver's binary-mode job: the switch follows the language line and
  // the line feeds of the own device's (empty) command-language comments.
  const size_t enter = job.find("@PJL ENTER LANGUAGE=POSTSCRIPT");
  ASSERT_NE(enter, std::string::npos) << job.substr(0, 600);
  ASSERT_EQ(job.find("\n\n\x01M%!PS-Adobe-3.0", enter), job.find('\n', enter) + 1)
      << job.substr(0, 600);

  pjl_device::DeviceOptions options;
  options.page_time = 1ms;
  pjl_device::Device device(options);
  std::string error;
  ASSERT_TRUE(device.Start(&error)) << error;
  ASSERT_TRUE(device.LoadScript("job 1 page 2 toner-low\n", &error)) << error;
  // Job status on, then the job as the driver wrote it.
  const std::string replies =
      SendAndReadReplies(device.data_port(), std::string(pjl_device::kUel) + "@PJL USTATUS JOB=ON\r\n" + job, 2, 60s);
  ASSERT_TRUE(device.WaitForJobs(1, 60s)) << device.Dump();
  const std::vector<pjl_device::JobRecord> jobs = device.Jobs();
  ASSERT_EQ(jobs.size(), 1u) << device.Dump();
  EXPECT_EQ(jobs[0].languages, "POSTSCRIPT");
  EXPECT_TRUE(jobs[0].whole);
  EXPECT_EQ(jobs[0].pages, 2u) << device.Dump();
  EXPECT_NE(replies.find("@PJL USTATUS JOB\r\nEND\r\nNAME=\"" + jobs[0].name + "\"\r\nPAGES=2\r\n\f"),
            std::string::npos)
      << replies;
  // The fault scripted on the job's second page fired.
  EXPECT_EQ(device.Status().conditions, std::vector<std::string>{"toner-low"});
}

}  // namespace
