// The print service's registration and clean-up through the platform's
// service control manager, with the service stand-in XNService.exe as the
// program. The platform clock runs fast: the one-second waits cost little,
// while the service program really starts and stops.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "installer_support.h"
#include "paths.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/state.h"
#include "platform/strings.h"
#include "platform/winsvc.h"
#include "service.h"
#include "zvapi.h"

namespace {

// The tests unregister the service by deleting this key, and they read the ZvPid, Start and Type
// values back from it.
constexpr char16_t kServiceKey[] = u"SYSTEM\\CurrentControlSet\\Services\\XNService";

std::filesystem::path Host(const std::u16string& p) { return zv::fs::ToHostPath(p); }

std::u16string RegisteredPath() {
  std::u16string path;
  return QueryServiceProgramPath(&path) ? path : u"<none>";
}

// Gives 0 when the key or its ZvPid value can't be read. Callers must test for that before they
// signal: kill with id 0 would reach the whole process group of the test itself.
DWORD ServicePid() {
  HKEY h = nullptr;
  DWORD pid = 0, cb = sizeof pid;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kServiceKey, 0, KEY_READ, &h) != ERROR_SUCCESS) return 0;
  if (RegQueryValueExW(h, u"ZvPid", nullptr, nullptr, reinterpret_cast<BYTE*>(&pid), &cb) != ERROR_SUCCESS) pid = 0;
  RegCloseKey(h);
  return pid;
}

class ServiceTest : public testing::Test {
 protected:
  void SetUp() override {
    // Must come before the key is deleted, since the program's id is read from that key. In the
    // other order a program left running could no longer be found.
    StopService();
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kServiceKey);
    std::filesystem::remove_all(Host(u"C:\\Program Files"));
    std::filesystem::remove_all(Host(u"C:\\Program Files (x86)"));
    // Records() reads the whole log, so lines from an earlier test would spoil the exact
    // comparisons.
    std::filesystem::remove(zv::state::Folder() / "XNService.log");
    // These globals outlive a single test. Setting all six here gives each test the same wanted
    // place (Program Files) and the same previous place (Program Files (x86)).
    zv::StrCopy(g_XNServicePath, kInstallerPathChars, u"C:\\Program Files\\XNService\\bin\\XNService.exe");
    zv::StrCopy(g_XNServiceBinDir, kInstallerPathChars, u"C:\\Program Files\\XNService\\bin");
    zv::StrCopy(g_XNServiceDir, kInstallerPathChars, u"C:\\Program Files\\XNService");
    zv::StrCopy(g_XNServiceFalsePath, kInstallerPathChars, u"C:\\Program Files (x86)\\XNService\\bin\\XNService.exe");
    zv::StrCopy(g_XNServiceFalseBinDir, kInstallerPathChars, u"C:\\Program Files (x86)\\XNService\\bin");
    zv::StrCopy(g_XNServiceFalseDir, kInstallerPathChars, u"C:\\Program Files (x86)\\XNService");
  }
  void TearDown() override {
    StopService();
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kServiceKey);
  }
  // Ends the service program these tests started, by its id.
  static void StopService() {
    if (const DWORD pid = ServicePid()) {
      kill(static_cast<pid_t>(pid), SIGKILL);
      // SIGKILL returns before the process is gone. Signal 0 sends nothing and only asks whether
      // the id still exists, so this waits up to 500 x 2 ms, about one second, and then goes on
      // either way.
      for (int i = 0; i < 500 && kill(static_cast<pid_t>(pid), 0) == 0; ++i) usleep(2000);
    }
  }
  // The ASSERT macros need a function returning void, and a failure in here only leaves this
  // helper: the calling test continues.
  static void PutProgram(const std::u16string& folder) {
    ASSERT_TRUE(g_pZVAPI->CreateDirectory(folder.c_str()));
    std::filesystem::copy_file(ZV_XNSERVICE_PATH, Host(folder + u"\\XNService.exe"),
                               std::filesystem::copy_options::overwrite_existing);
  }
  // Hands imagePath over exactly as given, so the caller decides about quotation marks.
  // Registering doesn't start the program by itself, even with SERVICE_AUTO_START.
  static void Register(const std::u16string& imagePath) {
    SC_HANDLE scm = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    ASSERT_NE(scm, nullptr);
    SC_HANDLE s = CreateServiceW(scm, kXNServiceName, kXNServiceName, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                                 SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, imagePath.c_str(), nullptr, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(s, nullptr);
    CloseServiceHandle(s);
    CloseServiceHandle(scm);
  }
  // The service program's "start"/"stop" records, in order.
  static std::string Records() {
    std::string out;
    std::ifstream in(zv::state::Folder() / "XNService.log");
    // A record is two words, the event and a process id, and the id is dropped. A start and a stop
    // give "start stop ", with the trailing space that the expected texts also carry. A missing
    // log gives an empty string.
    for (std::string what, pid; in >> what >> pid;) out += what + " ";
    return out;
  }
  // The program writes its log from another process, so the test has to poll: up to 1000 x 5 ms,
  // about five seconds. The match is exact, so one record too many fails just like one too few.
  static bool WaitForRecords(const std::string& want) {
    for (int i = 0; i < 1000; ++i) {
      if (Records() == want) return true;
      usleep(5000);
    }
    return false;
  }
  // As a fixture member it is made before SetUp and destroyed after TearDown, so the speed holds
  // for the whole test.
  zv::clock::ScopedSpeed fast_{50};
};

// The path contains a space ("Program Files"), which makes an unquoted command line ambiguous. The
// clean-up has to rewrite the registration and restart the running program.
TEST_F(ServiceTest, AnUnquotedPathIsQuotedAndTheServiceRestarted) {
  PutProgram(g_XNServiceBinDir);
  Register(g_XNServicePath);  // without quotation marks
  StartXNServiceIfExists();
  ASSERT_TRUE(WaitForRecords("start ")) << "the stand-in finds the unquoted program";
  // Starts after the first start, so the captured lines come from the clean-up alone.
  zv::debug::ScopedCapture capture;
  EXPECT_TRUE(XNServCleanup());
  EXPECT_EQ(RegisteredPath(), std::u16string(u"\"") + g_XNServicePath + u"\"");
  EXPECT_TRUE(WaitForRecords("start stop start ")) << Records();
  std::string log;
  for (const std::string& line : capture.Take()) log += line + "\n";
  for (const char* text : {"Need to update path enclosed with double-quotes", "ChangeServiceConfig SUCCESS",
                           "StopService SUCCESS", "StartService SUCCESS"})
    EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
  // A second clean-up finds the quoted path and changes nothing; a second
  // registration only fails.
  capture.Take();
  EXPECT_TRUE(XNServCleanup());
  // The registration still exists, so CreateService answers 1073, ERROR_SERVICE_EXISTS.
  InstallXNService();
  log.clear();
  for (const std::string& line : capture.Take()) log += line + "\n";
  EXPECT_NE(log.find("[ERROR]  InstallXNService CreateService failed (1073)"), std::string::npos) << log;
  // The same three records as before: the second clean-up did not restart a service whose path was
  // already right.
  EXPECT_EQ(Records(), "start stop start ");
}

// SetUp removed both program folders, so this registration points at a file that doesn't exist.
TEST_F(ServiceTest, ARegistrationWithoutItsProgramIsDeleted) {
  Register(u"\"C:\\Program Files\\XNService\\bin\\XNService.exe\"");
  {
    // Holds only inside this block. The same clean-up is then repeated without the failure and
    // must succeed.
    zv::settings::ScopedSetting fails("ServiceDeleteFails", "1");
    EXPECT_FALSE(XNServCleanup()) << "a failing delete ends the run";
    EXPECT_NE(RegisteredPath(), u"<none>");
  }
  EXPECT_TRUE(XNServCleanup());
  EXPECT_EQ(RegisteredPath(), u"<none>");
  EXPECT_TRUE(XNServCleanup()) << "nothing registered, nothing installed";
}

TEST_F(ServiceTest, AnInstallationInThePreviousFolderIsMoved) {
  PutProgram(g_XNServiceFalseBinDir);
  for (const char16_t* lib : {u"Log4net.dll", u"Quorvin.dll", u"Tessaly.dll"})
    ASSERT_TRUE(installer_test::WriteHost(Host(std::u16string(g_XNServiceFalseBinDir) + u"\\" + lib), "lib"));
  Register(std::u16string(u"\"") + g_XNServiceFalsePath + u"\"");
  EXPECT_TRUE(XNServCleanup());
  EXPECT_EQ(RegisteredPath(), std::u16string(u"\"") + g_XNServicePath + u"\"");
  for (const std::u16string& name : kServiceFiles)
    EXPECT_TRUE(std::filesystem::exists(Host(std::u16string(g_XNServiceBinDir) + u"\\" + name)));
  // Checks the XNService folder itself, not just its bin folder.
  EXPECT_FALSE(std::filesystem::exists(Host(g_XNServiceFalseDir))) << "the old folders are removed";
  EXPECT_TRUE(WaitForRecords("start ")) << "started from the new place";
}

TEST_F(ServiceTest, AFailingCopyEndsTheMove) {
  PutProgram(g_XNServiceFalseBinDir);
  PutProgram(g_XNServiceBinDir);
  // PutProgram served to make the new bin folder. With the program taken out again, only the
  // Log4net.dll written next stands in the way of the copy.
  std::filesystem::remove(Host(g_XNServicePath));
  ASSERT_TRUE(installer_test::WriteHost(Host(std::u16string(g_XNServiceBinDir) + u"\\Log4net.dll"), "there"));
  ASSERT_TRUE(installer_test::WriteHost(Host(std::u16string(g_XNServiceFalseBinDir) + u"\\Log4net.dll"), "lib"));
  Register(std::u16string(u"\"") + g_XNServiceFalsePath + u"\"");
  EXPECT_FALSE(XNServCleanup()) << "Log4net.dll is there already; the other two are missing";
  // The old program is the only copy left, so a move that breaks off must not have removed it.
  EXPECT_TRUE(std::filesystem::exists(Host(g_XNServiceFalsePath))) << "nothing is deleted";
}

TEST_F(ServiceTest, AServiceThatNeverStopsGivesSixtyErrors) {
  PutProgram(g_XNServiceBinDir);
  Register(std::u16string(u"\"") + g_XNServicePath + u"\"");
  StartXNServiceIfExists();
  ASSERT_TRUE(WaitForRecords("start "));
  // Set only once the program runs. TearDown can still end it, because SIGKILL doesn't go through
  // the service manager.
  zv::settings::ScopedSetting ignored("ServiceStopIgnored", "1");
  zv::clock::ScopedManualClock clock;
  zv::debug::ScopedCapture capture;
  StopXNServiceIfExists();
  size_t errors = 0;
  // rfind with position 0 is a "starts with" test. State 3 is SERVICE_STOP_PENDING. Sixty such
  // lines with one-second sleeps between the queries make the 60000 ms checked below, which the
  // manual clock counts without really waiting.
  for (const std::string& line : capture.Take())
    if (line.rfind("[ERROR] Service State (3) ", 0) == 0) ++errors;
  EXPECT_EQ(errors, 60u);
  EXPECT_EQ(zv::clock::SleptMilliseconds(), 60000u);
}

TEST_F(ServiceTest, StopAndStartOfARegisteredService) {
  StopXNServiceIfExists();  // not registered: nothing happens
  PutProgram(g_XNServiceBinDir);
  InstallXNService();
  // InstallXNService adds the quotation marks itself; g_XNServicePath holds none.
  EXPECT_EQ(RegisteredPath(), std::u16string(u"\"") + g_XNServicePath + u"\"");
  StartXNServiceIfExists();
  ASSERT_TRUE(WaitForRecords("start "));
  StopXNServiceIfExists();
  // Read without polling: the stop must be complete, record included, when StopXNServiceIfExists
  // returns.
  EXPECT_EQ(Records(), "start stop ");
  EXPECT_EQ(ServicePid(), 0u);
  // The registration as the manager keeps it.
  HKEY h = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kServiceKey, 0, KEY_READ, &h), ERROR_SUCCESS);
  DWORD v = 0, cb = sizeof v;
  ASSERT_EQ(RegQueryValueExW(h, u"Start", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &cb), ERROR_SUCCESS);
  EXPECT_EQ(v, static_cast<DWORD>(SERVICE_AUTO_START));
  // RegQueryValueExW overwrites cb with the size it found, so the buffer size is set again before
  // the next query.
  cb = sizeof v;
  ASSERT_EQ(RegQueryValueExW(h, u"Type", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &cb), ERROR_SUCCESS);
  EXPECT_EQ(v, static_cast<DWORD>(SERVICE_WIN32_OWN_PROCESS));
  RegCloseKey(h);
  {
    zv::settings::ScopedSetting unavailable("ServiceManagerUnavailable", "1");
    zv::debug::ScopedCapture capture;
    StartXNServiceIfExists();
    // Compares the whole list, so a further message would fail too. Error 5 is
    // ERROR_ACCESS_DENIED.
    EXPECT_EQ(capture.Take(), std::vector<std::string>{"[ERROR] StartXNServiceIfExists OpenSCManager failed (5)"});
  }
}

}  // namespace
