// A port added by zvspool reaches the PJL printer simulator through the
// platform's raw TCP port monitor: job bytes, replies and the device id.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>

#include "commands.h"
#include "pjl_device/device.h"
#include "platform/errors.h"
#include "platform/printmonitor.h"

namespace zvspool {
namespace {

using namespace std::chrono_literals;

// One simulator and one port handle serve the whole test, so the job records build up. Job "t" is
// record 0, "cut" is record 1 and "again" is record 2. A job added between these steps would shift
// the indexes checked further down.
TEST(AddedPort, ReachesThePrinterForJobsRepliesAndTheDeviceId) {
  pjl_device::DeviceOptions o;
  o.page_time = 1ms;
  pjl_device::Device dev(o);
  ASSERT_TRUE(dev.Start());
  std::ostringstream out, err;
  ASSERT_EQ(zvspool::Run({"add-port", "USB001", "127.0.0.1:" + std::to_string(dev.data_port()), "--control",
                 "127.0.0.1:" + std::to_string(dev.control_port())},
                out, err),
            0)
      << err.str();
  EXPECT_EQ(out.str(), "port USB001 -> 127.0.0.1:" + std::to_string(dev.data_port()) + " control 127.0.0.1:" +
                           std::to_string(dev.control_port()) + "\n");

  LPMONITOR2 m = zv::printmonitor::TcpPortMonitor();
  HANDLE h = nullptr;
  char16_t name[] = u"USB001";
  ASSERT_TRUE(m->pfnOpenPort(m, name, &h));
  COMMTIMEOUTS t{};
  // Each read gets a constant limit of 2000 ms. With at most 20 reads in the loop below, a silent
  // printer ends the wait after roughly 40 seconds instead of hanging the test.
  t.ReadTotalTimeoutConstant = 2000;
  ASSERT_TRUE(m->pfnSetPortTimeOuts(h, &t, 0));

  const std::string uel = "\x1b%-12345X";
  // The two form feeds in "a\fb\f" are what makes the expected end report say PAGES=2.
  const std::string job = uel + "@PJL USTATUS JOB=ON\r\n@PJL JOB NAME=\"t\"\r\n" + uel + "a\fb\f" + uel +
                          "@PJL EOJ NAME=\"t\"\r\n" + uel;
  DWORD written = 0;
  ASSERT_TRUE(m->pfnStartDocPort(h, name, 1, 1, nullptr));
  ASSERT_TRUE(m->pfnWritePort(h, reinterpret_cast<LPBYTE>(const_cast<char*>(job.data())),
                              static_cast<DWORD>(job.size()), &written));
  EXPECT_EQ(written, job.size());
  std::string replies;
  // A read may return part of a reply or several together, so the loop counts form feeds, which
  // end each reply, and not reads. Two of them mean that both START and END are in.
  for (int i = 0; i < 20 && std::count(replies.begin(), replies.end(), '\f') < 2; ++i) {
    char buf[512];
    DWORD got = 0;
    ASSERT_TRUE(m->pfnReadPort(h, reinterpret_cast<LPBYTE>(buf), sizeof buf, &got));
    replies.append(buf, got);
  }
  EXPECT_EQ(replies,
            "@PJL USTATUS JOB\r\nSTART\r\nNAME=\"t\"\r\n\f@PJL USTATUS JOB\r\nEND\r\nNAME=\"t\"\r\nPAGES=2\r\n\f");
  ASSERT_TRUE(m->pfnEndDocPort(h));
  EXPECT_EQ(dev.ReceivedLast(), job);

  char16_t id[512] = {};
  DWORD returned = 0;
  // The parameter is a wide text pointer, but the device id arrives as single bytes. Sizes are
  // therefore in bytes, and the result is compared as a narrow string of the returned length.
  ASSERT_TRUE(m->pfnGetPrinterDataFromPort(h, IOCTL_PAR_QUERY_DEVICE_ID, nullptr, nullptr, 0, id, sizeof id,
                                           &returned));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(id), returned),
            "MFG:Morvade;CMD:PJL,PCLXL,PCL,POSTSCRIPT;MDL:ZV-C4535;CLS:PRINTER;DES:Morvade ZV-C4535;");
  DWORD level = 0;
  ASSERT_TRUE(m->pfnGetPrinterDataFromPort(h, ZV_IOCTL_VENDOR_LEVEL, nullptr, nullptr, 0,
                                           reinterpret_cast<LPWSTR>(&level), sizeof level, &returned));
  EXPECT_EQ(returned, 4u);
  EXPECT_EQ(level, 1u);
  // The printer's error code has to reach the caller through GetLastError. This mode is not reset,
  // so the steps that follow use the data connection only.
  dev.SetControlMode(pjl_device::ControlMode::kError, 87);
  EXPECT_FALSE(m->pfnGetPrinterDataFromPort(h, IOCTL_PAR_QUERY_DEVICE_ID, nullptr, nullptr, 0, id, sizeof id,
                                            &returned));
  EXPECT_EQ(GetLastError(), 87u);

  // The printer drops the line in the middle of a job: the port monitor
  // reports the broken line, and the next job goes over a new one.
  dev.CloseMidJob(true);
  ASSERT_TRUE(m->pfnStartDocPort(h, name, 2, 1, nullptr));
  bool failed = false;
  // A write to a dropped TCP connection can still succeed while buffers take the bytes. Writing is
  // repeated until one fails, up to 200 times 64 KiB, about 13 MB.
  for (int i = 0; i < 200 && !failed; ++i) {
    std::string data = uel + "@PJL JOB NAME=\"cut\"\r\n" + uel + std::string(65536, 'x');
    failed = !m->pfnWritePort(h, reinterpret_cast<LPBYTE>(data.data()), static_cast<DWORD>(data.size()), &written);
  }
  EXPECT_TRUE(failed);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
  m->pfnEndDocPort(h);
  // The cut job is recorded too. Waiting for two records, with ASSERT, keeps Jobs()[1] from being
  // read before it exists.
  ASSERT_TRUE(dev.WaitForJobs(2, 5s));
  EXPECT_FALSE(dev.Jobs()[1].whole);
  EXPECT_EQ(dev.Jobs()[1].end, "reset");
  // The port is not reopened: the same handle must recover from the broken line.
  ASSERT_TRUE(m->pfnStartDocPort(h, name, 3, 1, nullptr));
  const std::string again = uel + "@PJL JOB NAME=\"again\"\r\n" + uel + "x\f" + uel + "@PJL EOJ\r\n" + uel;
  ASSERT_TRUE(m->pfnWritePort(h, reinterpret_cast<LPBYTE>(const_cast<char*>(again.data())),
                              static_cast<DWORD>(again.size()), &written));
  EXPECT_EQ(written, again.size());
  ASSERT_TRUE(m->pfnEndDocPort(h));
  ASSERT_TRUE(dev.WaitForJobs(3, 5s)) << dev.Dump();
  EXPECT_EQ(dev.Jobs()[2].name, "again");
  EXPECT_TRUE(dev.Jobs()[2].whole);
  EXPECT_EQ(dev.Received(2), again);
  ASSERT_TRUE(m->pfnClosePort(h));
}

}  // namespace
}  // namespace zvspool
