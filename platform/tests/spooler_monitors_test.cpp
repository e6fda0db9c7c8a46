/*
 * Exercises print monitor registration, the monitor name attached to a driver, and the listing and
 * completion of queued jobs, mostly through the Win32 spooler calls. The tests work on spooler and
 * registry state that outlives a single call, so each uses its own monitor, driver and printer
 * names. Setup runs in a fixed order: a driver, then a printer that names it, then a handle on
 * that printer. The queue test also sets the driver's monitor before its first job, since that
 * keeps ended jobs listed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/printmonitor.h"
#include "platform/spooler.h"

namespace {

TEST(SpoolerMonitors, RegisteredOnceUnderTheMonitorsKeyAndRemovedByName) {
  MONITOR_INFO_2W info{const_cast<LPWSTR>(u"Zv Test LM"), nullptr, const_cast<LPWSTR>(u"zvtestlm.dll")};
  ASSERT_TRUE(AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
  HKEY key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Zv Test LM", 0,
                          KEY_READ, &key),
            ERROR_SUCCESS);
  WCHAR driver[64] = {};
  // The size is in bytes, not characters: 64 two-byte characters give 128. The zeroed array also
  // ends the string if the stored value is shorter and lacks a terminator.
  DWORD size = sizeof driver;
  EXPECT_EQ(RegQueryValueExW(key, u"Driver", nullptr, nullptr, reinterpret_cast<LPBYTE>(driver), &size), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(driver), u"zvtestlm.dll");
  RegCloseKey(key);
  struct Case {
    DWORD level;
    LPWSTR server;
    DWORD error;
  } cases[] = {{2, nullptr, ERROR_PRINT_MONITOR_ALREADY_INSTALLED},
               {1, nullptr, ERROR_INVALID_LEVEL},
               {2, const_cast<LPWSTR>(u"\\\\other"), ERROR_INVALID_NAME}};
  // The monitor is still registered, so each case is also a duplicate. The level and server errors
  // therefore show that those arguments are checked before the name is looked up.
  for (const Case& c : cases) {
    EXPECT_FALSE(AddMonitorW(c.server, c.level, reinterpret_cast<LPBYTE>(&info)));
    EXPECT_EQ(GetLastError(), c.error);
  }
  // The lower-case spelling removes the monitor, so names match without regard to case; the second
  // delete fails because nothing is left.
  EXPECT_TRUE(DeleteMonitorW(nullptr, nullptr, const_cast<LPWSTR>(u"zv test lm")));
  EXPECT_FALSE(DeleteMonitorW(nullptr, nullptr, const_cast<LPWSTR>(u"Zv Test LM")));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINT_MONITOR));
}

TEST(SpoolerMonitors, TheDriversLanguageMonitorShowsInItsLevel3Record) {
  ASSERT_TRUE(zv::spooler::AddPrinterDriver(u"Zv LM Driver", u"ZVL.DLL", u"ZVL.XML", u"ZVLUI.DLL", {}));
  ASSERT_TRUE(zv::spooler::AddPrinter(u"Zv LM Printer", u"Zv LM Driver", u"LPT1:"));
  EXPECT_FALSE(zv::printmonitor::SetDriverMonitor(u"No Such Driver", u"X"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINTER_DRIVER));
  HANDLE h;
  ASSERT_TRUE(OpenPrinterW(u"Zv LM Printer", &h, nullptr));
  // The empty name comes second, so that pass proves an earlier monitor can be cleared. The handle
  // predates both changes, yet must report each one.
  for (const char16_t* monitor : {u"VQ Language Monitor", u""}) {
    ASSERT_TRUE(zv::printmonitor::SetDriverMonitor(u"Zv LM Driver", monitor));
    EXPECT_EQ(zv::printmonitor::DriverMonitor(u"Zv LM Driver"), monitor);
    std::vector<BYTE> buffer(4096);
    DWORD needed = 0;
    ASSERT_TRUE(GetPrinterDriverW(h, nullptr, 3, buffer.data(), static_cast<DWORD>(buffer.size()), &needed));
    const auto* d = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
    // A driver with no monitor may give a null pointer, which cannot be used to build a string, so
    // it is read as empty.
    EXPECT_EQ(std::u16string(d->pMonitorName ? d->pMonitorName : u""), monitor);
  }
  ClosePrinter(h);
  zv::spooler::DeletePrinter(u"Zv LM Printer");
}

TEST(SpoolerMonitors, EnumJobsListsTheQueueFromTheFirstJobAskedFor) {
  ASSERT_TRUE(zv::spooler::AddPrinterDriver(u"Zv Enum Driver", u"ZVE.DLL", u"ZVE.XML", u"ZVEUI.DLL", {}));
  ASSERT_TRUE(zv::spooler::AddPrinter(u"Zv Enum Printer", u"Zv Enum Driver", u"LPT1:"));
  // Through a monitor, ended jobs stay queued.
  ASSERT_TRUE(zv::printmonitor::SetDriverMonitor(u"Zv Enum Driver", u"Some LM"));
  HANDLE h;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(u"Zv Enum Printer", &h, &all));
  std::vector<DWORD> ids;
  for (const char16_t* name : {u"one", u"two", u"three"}) {
    DOC_INFO_1W doc{const_cast<LPWSTR>(name), nullptr, nullptr};
    DWORD id = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(EndDocPrinter(h));
    ids.push_back(id);
  }
  // The first number is a zero-based queue position, not a job id: {1, 10} skips "one" and returns
  // the remaining two, while {3, 1} starts past the end and succeeds with none.
  struct Case {
    DWORD first, count;
    std::vector<std::u16string> documents;
  } cases[] = {{0, 2, {u"one", u"two"}}, {1, 10, {u"two", u"three"}}, {3, 1, {}}, {0, 0, {}}};
  for (const Case& c : cases) {
    // Starting at 9 shows that the call itself writes the count, even when it is 0.
    DWORD needed = 0, returned = 9;
    EnumJobsW(h, c.first, c.count, 1, nullptr, 0, &needed, &returned);
    // The extra byte keeps the vector non-empty when needed is 0.
    std::vector<BYTE> buffer(needed + 1);
    ASSERT_TRUE(EnumJobsW(h, c.first, c.count, 1, buffer.data(), needed, &needed, &returned));
    ASSERT_EQ(returned, c.documents.size());
    const auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
    for (DWORD i = 0; i < returned; ++i) EXPECT_EQ(std::u16string(jobs[i].pDocument), c.documents[i]);
  }
  EXPECT_TRUE(SetJobW(h, ids[0], 0, nullptr, JOB_CONTROL_SENT_TO_PRINTER));
  zv::spooler::JobRecord r;
  ASSERT_TRUE(zv::spooler::FindJob(ids[0], &r));
  EXPECT_TRUE(r.sentToPrinter);
  EXPECT_TRUE(r.queued);
  // Being sent leaves the job queued; only the ejected last page takes it out. Its record can
  // still be found by id, now marked as printed.
  EXPECT_TRUE(SetJobW(h, ids[0], 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED));
  ASSERT_TRUE(zv::spooler::FindJob(ids[0], &r));
  EXPECT_FALSE(r.queued);
  EXPECT_EQ(r.status, JOB_STATUS_PRINTED);
  DWORD needed = 0, returned = 0;
  BYTE buffer[2048];
  ASSERT_TRUE(EnumJobsW(h, 0, 10, 1, buffer, sizeof buffer, &needed, &returned));
  EXPECT_EQ(returned, 2u);
  ASSERT_TRUE(EnumJobsW(h, 0, 10, 2, buffer, sizeof buffer, &needed, &returned));
  EXPECT_EQ(returned, 2u);
  EXPECT_EQ(std::u16string(reinterpret_cast<const JOB_INFO_2W*>(buffer)[1].pDocument), u"three");
  for (DWORD level : {0u, 3u}) {
    EXPECT_FALSE(EnumJobsW(h, 0, 10, level, buffer, sizeof buffer, &needed, &returned)) << level;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL)) << level;
  }
  ClosePrinter(h);
  zv::spooler::DeletePrinter(u"Zv Enum Printer");
}

}  // namespace
