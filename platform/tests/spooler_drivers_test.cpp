// Printer drivers (records, driver folder, GetPrinterDriverW) and ports.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs.h"
#include "platform/printmonitor.h"
#include "platform/spooler.h"
#include "platform/testpoint.h"
#include "test_state_dir.h"

namespace {

using Bytes = std::vector<BYTE>;
namespace stdfs = std::filesystem;

// A null pointer becomes the text "<null>", so a missing string never passes for an empty one: the
// check of pHelpFile against u"" further down fails if the pointer is null.
std::u16string Str(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(u"<null>"); }

// Splits a REG_MULTI_SZ style list, where strings lie end to end and an empty string closes the
// list. For "A\0BC\0\0" p moves 2 characters on to "BC", then 3 to the last terminator, where the
// loop stops. A null pointer and an empty list both give an empty vector, so a caller that must
// tell them apart checks the pointer itself.
std::vector<std::u16string> MultiSz(LPCWSTR p) {
  std::vector<std::u16string> out;
  while (p && *p) {
    out.emplace_back(p);
    p += out.back().size() + 1;
  }
  return out;
}

// Asks for the size with no buffer, which has to fail with ERROR_INSUFFICIENT_BUFFER, then calls
// again with exactly that many bytes. The record at the front holds pointers to its strings, so
// the caller keeps the returned vector alive while it reads them.
Bytes Fetch(HANDLE h, LPCWSTR env, DWORD level) {
  DWORD needed = 0;
  // Cleared first, so the code checked below comes from this call and not from an earlier one.
  SetLastError(0);
  EXPECT_FALSE(GetPrinterDriverW(h, env, level, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  Bytes buf(needed);
  EXPECT_TRUE(GetPrinterDriverW(h, env, level, buf.data(), needed, &needed)) << GetLastError();
  return buf;
}

// A file that cannot be opened reads as an empty string, which fails a comparison with real
// content instead of throwing.
std::string ReadHost(const stdfs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Directory iteration has no fixed order, hence the sort. A folder that does not exist throws.
std::vector<std::string> HostNames(const stdfs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : stdfs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class Drivers : public ::testing::Test {
 protected:
  void SetUp() override {
    // Removes what an aborted run may have left. The results are ignored because normally there is
    // nothing to delete.
    zv::spooler::DeletePrinter(kPrinter);
    zv::spooler::DeletePrinterDriver(kDriver);
    source_ = stdfs::path(zvtest::StateDir()) / "driver-build";
    stdfs::create_directories(source_);
  }
  void TearDown() override {
    if (handle_) ClosePrinter(handle_);
    zv::spooler::DeletePrinter(kPrinter);
    zv::spooler::DeletePrinterDriver(kDriver);
  }
  // Writes a file as a build would leave it, replacing any earlier content. The temporary stream
  // closes at the end of its statement, so the bytes are in the file before the path is returned.
  stdfs::path BuiltFile(const std::string& name, const std::string& content) {
    stdfs::path p = source_ / name;
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }

  static constexpr char16_t kPrinter[] = u"ZvDrivers Printer";
  static constexpr char16_t kDriver[] = u"ZV Drivers Test Driver";
  stdfs::path source_;
  // Set by a test that opens the printer and closed in TearDown, which also runs when an ASSERT
  // leaves the test early.
  HANDLE handle_ = nullptr;
};

TEST_F(Drivers, GetPrinterDriverReportsTheRecordedFilesInTheDriverFolder) {
  // The data file is passed with a folder in front and one dependent file in lower case, so the
  // checks below can see that the folder is dropped and the letter case stays.
  ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQUU84RE.DLL", u"C:\\build\\VQUU84RE.XML", u"VQUU84UI.DLL",
                                            {u"VQRF84RE.DLL", u"VQUU84.BIN", u"vqem84re.dll"}, u"VQGKEN84.CHM"));
  ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"FILE:"));
  ASSERT_TRUE(OpenPrinterW(kPrinter, &handle_, nullptr));

  const std::u16string dir = zv::spooler::DriverDirectory();
  EXPECT_EQ(dir, u"C:\\Windows\\System32\\spool\\drivers\\x64\\3");
  EXPECT_TRUE(stdfs::is_directory(zv::fs::ToHostPath(dir)));  // made on first use
  const std::u16string folder = dir + u"\\";

  // The three fetches name the environment in different ways: null for the default, the constant,
  // and a spelling with other letter case. They must reach the same driver record.
  Bytes one = Fetch(handle_, nullptr, 1);
  EXPECT_EQ(Str(reinterpret_cast<DRIVER_INFO_1W*>(one.data())->pName), kDriver);

  Bytes two = Fetch(handle_, ZV_PRINT_ENVIRONMENT, 2);
  const auto* d2 = reinterpret_cast<DRIVER_INFO_2W*>(two.data());
  // The same number as the last folder of the driver directory.
  EXPECT_EQ(d2->cVersion, 3u);
  EXPECT_EQ(Str(d2->pName), kDriver);
  EXPECT_EQ(Str(d2->pEnvironment), u"Windows x64");
  EXPECT_EQ(Str(d2->pDriverPath), folder + u"VQUU84RE.DLL");
  EXPECT_EQ(Str(d2->pDataFile), folder + u"VQUU84RE.XML");  // only the file name was kept
  EXPECT_EQ(Str(d2->pConfigFile), folder + u"VQUU84UI.DLL");

  Bytes three = Fetch(handle_, u"windows X64", 3);
  const auto* d3 = reinterpret_cast<DRIVER_INFO_3W*>(three.data());
  EXPECT_EQ(Str(d3->pConfigFile), folder + u"VQUU84UI.DLL");
  EXPECT_EQ(Str(d3->pHelpFile), folder + u"VQGKEN84.CHM");
  // The folder is put in front of each dependent file, and the order given to AddPrinterDriver is
  // kept.
  EXPECT_EQ(MultiSz(d3->pDependentFiles), (std::vector<std::u16string>{folder + u"VQRF84RE.DLL",
                                                                        folder + u"VQUU84.BIN",
                                                                        folder + u"vqem84re.dll"}));

  // The record in the registry, as installers leave it.
  HKEY key = nullptr;
  // The registry holds bare file names; the folder seen in the records above is added when
  // GetPrinterDriverW reads them.
  std::u16string path = std::u16string(zv::spooler::kDriversKey) + u"\\" + kDriver;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  WCHAR text[128];
  // The size counts bytes, not characters, and the call overwrites it with the length of the
  // value.
  DWORD size = sizeof text, type = 0;
  ASSERT_EQ(RegQueryValueExW(key, u"Dependent Files", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_MULTI_SZ);
  EXPECT_EQ(MultiSz(text), (std::vector<std::u16string>{u"VQRF84RE.DLL", u"VQUU84.BIN", u"vqem84re.dll"}));
  // Set back to the full buffer, because the previous query left the length of the dependent file
  // list here.
  size = sizeof text;
  ASSERT_EQ(RegQueryValueExW(key, u"Configuration File", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(Str(text), u"VQUU84UI.DLL");
  RegCloseKey(key);

  // A driver without dependent files has an empty list, not a missing one.
  ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"A.DLL", u"A.XML", u"AUI.DLL", {}));
  // Adding a driver under an existing name succeeds and replaces its record, so the dependent
  // files and the help file of the first one are gone. d3 has to be taken again, since it pointed
  // into the buffer that this assignment replaces.
  three = Fetch(handle_, nullptr, 3);
  d3 = reinterpret_cast<DRIVER_INFO_3W*>(three.data());
  // Checked apart from the list, because MultiSz returns an empty vector for a null pointer too.
  ASSERT_NE(d3->pDependentFiles, nullptr);
  EXPECT_TRUE(MultiSz(d3->pDependentFiles).empty());
  EXPECT_EQ(Str(d3->pHelpFile), u"");

  struct Case {
    LPCWSTR env;
    DWORD error;
  };
  // An environment the spooler knows but has no driver for gives another error than a name it does
  // not know at all.
  for (const Case& c : {Case{u"Windows NT x86", ERROR_UNKNOWN_PRINTER_DRIVER}, Case{u"Martian", ERROR_INVALID_ENVIRONMENT}}) {
    DWORD needed = 0;
    BYTE buf[1024];
    SetLastError(0);
    EXPECT_FALSE(GetPrinterDriverW(handle_, c.env, 2, buf, sizeof buf, &needed));
    // The length printed tells the cases apart: 14 for "Windows NT x86" and 7 for "Martian".
    EXPECT_EQ(GetLastError(), c.error) << Str(c.env).size();
  }

  // A printer whose driver is not installed.
  ASSERT_TRUE(zv::spooler::DeletePrinterDriver(kDriver));
  // The printer still names the deleted driver and its handle is still open. Even the size query
  // reports the missing driver, not a short buffer.
  DWORD needed = 0;
  SetLastError(0);
  EXPECT_FALSE(GetPrinterDriverW(handle_, nullptr, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINTER_DRIVER));
  EXPECT_FALSE(zv::spooler::DeletePrinterDriver(kDriver));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINTER_DRIVER));

  // Each row spoils one of the three required names: an empty driver file, an empty data file, and
  // a configuration path that ends in a backslash and so has no file name left.
  for (auto files : {std::vector<std::u16string>{u"", u"D.XML", u"C.DLL"}, {u"A.DLL", u"", u"C.DLL"},
                     {u"A.DLL", u"D.XML", u"C:\\folder\\"}}) {
    SetLastError(0);
    EXPECT_FALSE(zv::spooler::AddPrinterDriver(kDriver, files[0], files[1], files[2], {}));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

// Installing needs a driver record first. The installed file takes the letter case of the source
// file, while the record keeps its own spelling, so finding a file by its recorded path has to
// ignore case.
TEST_F(Drivers, InstallDriverFilesCopiesIntoTheDriverFolderKeepingCase) {
  SetLastError(0);
  // The source file exists, so the missing driver record is what makes this fail.
  EXPECT_FALSE(zv::spooler::InstallDriverFiles(kDriver, {BuiltFile("VqTe84Re.Dll", "x")}));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINTER_DRIVER));

  ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQTE84RE.DLL", u"VQTE84RE.XML", u"VQTE84UI.DLL", {}));
  ASSERT_TRUE(zv::spooler::InstallDriverFiles(kDriver, {BuiltFile("VqTe84Re.Dll", "first"),
                                                        BuiltFile("VQTE84RE.XML", "<model/>")}));
  stdfs::path host = zv::fs::ToHostPath(zv::spooler::DriverDirectory());
  // Lists the folder itself, because a lookup through ToHostPath finds the file in another letter
  // case and would not show which spelling is on disk.
  std::vector<std::string> names = HostNames(host);
  EXPECT_NE(std::find(names.begin(), names.end(), "VqTe84Re.Dll"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "VQTE84RE.XML"), names.end());

  // The driver path the spooler reports opens the copied file.
  ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"FILE:"));
  ASSERT_TRUE(OpenPrinterW(kPrinter, &handle_, nullptr));
  Bytes two = Fetch(handle_, nullptr, 2);
  // The reported path ends in VQTE84RE.DLL although the file on disk is VqTe84Re.Dll; ToHostPath
  // bridges the difference.
  std::ifstream in(zv::fs::ToHostPath(reinterpret_cast<DRIVER_INFO_2W*>(two.data())->pDriverPath));
  std::string content;
  in >> content;
  EXPECT_EQ(content, "first");

  // A new build with other letter case replaces the file.
  stdfs::remove(source_ / "VqTe84Re.Dll");
  ASSERT_TRUE(zv::spooler::InstallDriverFiles(kDriver, {BuiltFile("vqte84re.dll", "second")}));
  names = HostNames(host);
  // The old spelling must be gone. On a host that tells case apart, two files would otherwise
  // answer to one Windows name.
  EXPECT_EQ(std::find(names.begin(), names.end(), "VqTe84Re.Dll"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "vqte84re.dll"), names.end());

  SetLastError(0);
  EXPECT_FALSE(zv::spooler::InstallDriverFiles(kDriver, {source_ / "missing.dll"}));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// Several installs of the same driver file and monitor module at once
// (first prints and installs side by side): each copies under a name of its
// own and renames into place, so every install succeeds, the installed
// files are whole and no copy is left behind.
TEST_F(Drivers, ConcurrentInstallsOfTheSameFilesAllSucceed) {
  ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQCC84RE.DLL", u"VQCC84RE.XML", u"VQCC84UI.DLL", {}));
  std::string content;
  // Makes 262144 bytes. Since 26 does not divide a power of two, a block written 65536 bytes off
  // shows other letters (65536 % 26 is 16), so misplaced data is noticed as well as a short file.
  for (int i = 0; i < (1 << 18); ++i) content += static_cast<char>('a' + i % 26);
  const stdfs::path library = BuiltFile("VQCC84RE.DLL", content), monitor = BuiltFile("zvccmon.dll", content);
  // Comes to 8 * 15 = 120 driver installs and as many monitor installs.
  constexpr int kThreads = 8, kInstalls = 15;
  // The workers count failures here, and the test looks at the number after they have ended.
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&] {
      for (int k = 0; k < kInstalls; ++k) {
        if (!zv::spooler::InstallDriverFiles(kDriver, {library})) ++failures;
        if (!zv::printmonitor::InstallMonitor(monitor, u"ZV Concurrent Test Monitor", u"")) ++failures;
      }
    });
  // The threads use locals of this test by reference, so they must end before it returns. Nothing
  // between their start and this loop may leave the test early, as destroying a thread that was
  // not joined ends the process.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  const stdfs::path drivers = zv::fs::ToHostPath(zv::spooler::DriverDirectory());
  const stdfs::path system = zv::fs::ToHostPath(zv::fs::WindowsDirectory() + u"\\System32");
  for (const stdfs::path& installed : {drivers / "VQCC84RE.DLL", system / "zvccmon.dll"}) {
    std::ifstream in(installed, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), content) << installed;
  }
  // Searches both folders whole, whatever the file is called, so a leftover of an earlier install
  // also shows up here.
  for (const stdfs::path& folder : {drivers, system})
    for (const std::string& name : HostNames(folder))
      EXPECT_TRUE(name.find(".installing") == std::string::npos && name.find(".part") == std::string::npos) << name;
  std::error_code ec;
  // The overload with an error code does not throw if the module is not there.
  stdfs::remove(system / "zvccmon.dll", ec);
  DeleteMonitorW(nullptr, nullptr, const_cast<LPWSTR>(u"ZV Concurrent Test Monitor"));
}

// A driver library or monitor module the file system cannot store whole (a
// full disk that fails a write or the sync) fails the install with the disk's
// error and leaves the installed file as it was: a process that loads it
// later never maps a short library.
TEST_F(Drivers, InstallsThatCannotBeStoredFailAndKeepTheOldFile) {
  ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQDF84RE.DLL", u"VQDF84RE.XML", u"VQDF84UI.DLL", {}));
  const stdfs::path drivers = zv::fs::ToHostPath(zv::spooler::DriverDirectory());
  const stdfs::path system = zv::fs::ToHostPath(zv::fs::WindowsDirectory() + u"\\System32");
  // 196625 and 327683 bytes. Neither is a multiple of 65536, and the two differ in length and
  // letter, so a cut or mixed file equals neither.
  std::string old(3 * 65536 + 17, 'o'), fresh(5 * 65536 + 3, 'n');
  for (const char* point : {zv::testpoint::kFileCopyWrite, zv::testpoint::kFileCopySync}) {
    SCOPED_TRACE(point);
    // Each round first puts the old files in place with no failure active, so the second round
    // does not depend on how the first one ended.
    ASSERT_TRUE(zv::spooler::InstallDriverFiles(kDriver, {BuiltFile("VQDF84RE.DLL", old)}));
    ASSERT_TRUE(zv::printmonitor::InstallMonitor(BuiltFile("zvdfmon.dll", old), u"ZV Disk Full Test Monitor", u""));
    // Changes only the build folder; the installed files are still the old ones.
    BuiltFile("VQDF84RE.DLL", fresh);
    BuiltFile("zvdfmon.dll", fresh);
    {
      // The failure lasts until the closing brace, so the checks after it and the next round's
      // installs run normally.
      zv::testpoint::ScopedFailure full(point);
      SetLastError(0);
      EXPECT_FALSE(zv::spooler::InstallDriverFiles(kDriver, {source_ / "VQDF84RE.DLL"}));
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
      SetLastError(0);
      EXPECT_FALSE(zv::printmonitor::InstallMonitor(source_ / "zvdfmon.dll", u"ZV Disk Full Test Monitor", u""));
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    }
    // Compared inside EXPECT_TRUE, which keeps the two long texts out of a failure message.
    EXPECT_TRUE(ReadHost(drivers / "VQDF84RE.DLL") == old);
    EXPECT_TRUE(ReadHost(system / "zvdfmon.dll") == old);
    for (const stdfs::path& folder : {drivers, system})
      for (const std::string& name : HostNames(folder)) EXPECT_EQ(name.find(".installing"), std::string::npos) << name;
  }
  // With room again the new build goes in whole.
  ASSERT_TRUE(zv::spooler::InstallDriverFiles(kDriver, {source_ / "VQDF84RE.DLL"}));
  // The build folder still holds the fresh files of the last round, so this install needed no new
  // build.
  EXPECT_TRUE(ReadHost(drivers / "VQDF84RE.DLL") == fresh);
  std::error_code ec;
  stdfs::remove(system / "zvdfmon.dll", ec);
  DeleteMonitorW(nullptr, nullptr, const_cast<LPWSTR>(u"ZV Disk Full Test Monitor"));
}

// An installed file is renamed into place and its folder synced, so that the
// new name survives a crash; a folder that cannot be synced fails the install
// with its error (the file in place is then the whole new one).
TEST_F(Drivers, InstallsWhoseFolderCannotBeSyncedFail) {
  ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQDF84RE.DLL", u"VQDF84RE.XML", u"VQDF84UI.DLL", {}));
  const stdfs::path drivers = zv::fs::ToHostPath(zv::spooler::DriverDirectory());
  const stdfs::path system = zv::fs::ToHostPath(zv::fs::WindowsDirectory() + u"\\System32");
  // 65545 bytes, a length the test above never installs under this name, so a file it left behind
  // cannot pass for this one.
  const std::string fresh(65536 + 9, 'n');
  BuiltFile("VQDF84RE.DLL", fresh);
  BuiltFile("zvfsmon.dll", fresh);
  {
    zv::testpoint::ScopedFailure unsynced(zv::testpoint::kFileCopyFolderSync);
    SetLastError(0);
    EXPECT_FALSE(zv::spooler::InstallDriverFiles(kDriver, {source_ / "VQDF84RE.DLL"}));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    SetLastError(0);
    EXPECT_FALSE(zv::printmonitor::InstallMonitor(source_ / "zvfsmon.dll", u"ZV Folder Sync Test Monitor", u""));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  }
  // The failed sync comes after the rename, so unlike a failed write it leaves the new file in
  // place although the install reported an error.
  EXPECT_TRUE(ReadHost(drivers / "VQDF84RE.DLL") == fresh);
  for (const stdfs::path& folder : {drivers, system})
    for (const std::string& name : HostNames(folder)) EXPECT_EQ(name.find(".installing"), std::string::npos) << name;
  // Once the folder syncs the same installs succeed.
  EXPECT_TRUE(zv::spooler::InstallDriverFiles(kDriver, {source_ / "VQDF84RE.DLL"}));
  // Repeats an install that failed after its rename, with the same source file.
  EXPECT_TRUE(zv::printmonitor::InstallMonitor(source_ / "zvfsmon.dll", u"ZV Folder Sync Test Monitor", u""));
  std::error_code ec;
  stdfs::remove(system / "zvfsmon.dll", ec);
  DeleteMonitorW(nullptr, nullptr, const_cast<LPWSTR>(u"ZV Folder Sync Test Monitor"));
}

TEST(DriverDirectory, IsTheEnvironmentFolder) {
  WCHAR buf[MAX_PATH];
  DWORD needed = 0;
  // Level 1 is a plain string at the start of the buffer, not a record with pointers, so buf is
  // read directly.
  ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(buf), sizeof buf, &needed));
  // One folder above the path from zv::spooler::DriverDirectory(), which goes on to the version
  // folder 3.
  EXPECT_EQ(Str(buf), u"C:\\Windows\\System32\\spool\\drivers\\x64");
  // Counted in bytes with the terminator: 37 characters give (37 + 1) * 2 = 76.
  EXPECT_EQ(needed, (Str(buf).size() + 1) * sizeof(WCHAR));
  EXPECT_TRUE(stdfs::is_directory(zv::fs::ToHostPath(Str(buf) + u"\\3")));
  SetLastError(0);
  EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, u"Martian", 1, reinterpret_cast<LPBYTE>(buf), sizeof buf, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ENVIRONMENT));
  EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 2, reinterpret_cast<LPBYTE>(buf), sizeof buf, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
}

TEST(Ports, EnumPortsListsBuiltInAndAddedPorts) {
  // Clears a port left by an aborted run, which would make the AddPort below fail as a duplicate.
  zv::spooler::DeletePort(u"IP_10.0.0.5");
  ASSERT_TRUE(zv::spooler::AddPort(u"IP_10.0.0.5", u"Standard TCP/IP Port", u"Standard TCP/IP Port"));
  SetLastError(0);
  // Port names are compared without regard to case, and a different monitor does not make the name
  // a new one.
  EXPECT_FALSE(zv::spooler::AddPort(u"ip_10.0.0.5", u"Other Monitor", u"x"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // The built-in port LPT1: occupies its name in the same way.
  EXPECT_FALSE(zv::spooler::AddPort(u"lpt1:", u"Local Port", u"Local Port"));

  DWORD needed = 0, count = 0;
  EXPECT_FALSE(EnumPortsW(nullptr, 2, nullptr, 0, &needed, &count));
  Bytes buf(needed);
  ASSERT_TRUE(EnumPortsW(nullptr, 2, buf.data(), needed, &needed, &count));
  // Two built-in ports and the one added above; there may be more.
  ASSERT_GE(count, 3u);
  const auto* ports = reinterpret_cast<PORT_INFO_2W*>(buf.data());
  EXPECT_EQ(Str(ports[0].pPortName), u"LPT1:");
  EXPECT_EQ(Str(ports[0].pDescription), u"Local Port");
  EXPECT_EQ(Str(ports[1].pPortName), u"FILE:");
  // The built-in ports have fixed places at the front, but the added one is searched for by name.
  const PORT_INFO_2W* tcp = std::find_if(ports, ports + count, [](const PORT_INFO_2W& p) {
    return Str(p.pPortName) == u"IP_10.0.0.5";
  });
  ASSERT_NE(tcp, ports + count);
  EXPECT_EQ(Str(tcp->pMonitorName), u"Standard TCP/IP Port");
  EXPECT_EQ(Str(tcp->pDescription), u"Standard TCP/IP Port");

  // The narrow form lists the same ports.
  DWORD countA = 0;
  EXPECT_FALSE(EnumPortsA(nullptr, 2, nullptr, 0, &needed, &countA));
  buf.assign(needed, 0);
  ASSERT_TRUE(EnumPortsA(nullptr, 2, buf.data(), needed, &needed, &countA));
  ASSERT_EQ(countA, count);
  const auto* portsA = reinterpret_cast<PORT_INFO_2A*>(buf.data());
  EXPECT_STREQ(portsA[1].pPortName, "FILE:");
  EXPECT_STREQ(portsA[tcp - ports].pDescription, "Standard TCP/IP Port");
  // No connection to this server exists yet, so its name is refused. The connection added below
  // makes the same call succeed.
  EXPECT_FALSE(EnumPortsA("\\\\elsewhere", 2, buf.data(), needed, &needed, &countA));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
  // The server of a connection is this machine: it lists the same ports.
  ASSERT_TRUE(zv::spooler::AddPrinterDriver(u"Port Test Driver", u"D.DLL", u"D.XML", u"U.DLL", {}));
  ASSERT_TRUE(zv::spooler::AddConnection(u"elsewhere", u"Shared", u"Port Test Driver"));
  // Reset so that the count compared below comes from the next call.
  countA = 0;
  EXPECT_TRUE(EnumPortsA("\\\\elsewhere", 2, buf.data(), needed, &needed, &countA));
  EXPECT_EQ(countA, count);
  // One letter short of the known server: the name has to match in full.
  EXPECT_FALSE(EnumPortsW(u"\\\\elsewher", 2, buf.data(), needed, &needed, &countA));
  EXPECT_TRUE(zv::spooler::DeletePrinter(std::u16string_view(u"\\\\elsewhere\\Shared")));
  zv::spooler::DeletePrinterDriver(u"Port Test Driver");

  EXPECT_TRUE(zv::spooler::DeletePort(u"IP_10.0.0.5"));
  EXPECT_FALSE(zv::spooler::DeletePort(u"IP_10.0.0.5"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PORT));
  // A built-in port cannot be deleted.
  EXPECT_FALSE(zv::spooler::DeletePort(u"FILE:"));
}

}  // namespace
