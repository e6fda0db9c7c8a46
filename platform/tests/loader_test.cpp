#include "platform/loader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/iphlpapi.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "platform/testpoint.h"
#include "test_state_dir.h"

namespace {

namespace stdfs = std::filesystem;

const stdfs::path kBuiltLib = ZV_TESTLIB_PATH;
const char kDriverFolder[] = "C:\\Windows\\System32\\spool\\drivers\\x64\\3";

using AddFn = int (*)(int, int);

// Places copies of the test module and records its DllMain calls in a log
// file of its own per test.
class LoaderTest : public testing::Test {
 protected:
  void SetUp() override {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    log_ = stdfs::path(zvtest::StateDir()) / (std::string("dllmain_") + info->name() + ".log");
    stdfs::remove(log_);
    setenv("ZV_TESTLIB_LOG", log_.c_str(), 1);
  }
  void TearDown() override {
    if (std::getenv("ZV_LOADER_EXIT_CHILD")) return;  // the module logs its detach at exit
    unsetenv("ZV_TESTLIB_LOG");
    unsetenv("ZV_TESTLIB_REFUSE");
  }

  // Copies the module to a Windows folder under the given file name; returns
  // its Windows path.
  static std::u16string Place(const std::string& windowsFolder, const std::string& fileName) {
    std::u16string folder = zv::Utf8ToUtf16(windowsFolder);
    stdfs::path host = zv::fs::ToHostPath(folder);
    stdfs::create_directories(host);
    stdfs::copy_file(kBuiltLib, host / fileName, stdfs::copy_options::overwrite_existing);
    return folder + u"\\" + zv::Utf8ToUtf16(fileName);
  }

  std::vector<std::string> Log() const {
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  stdfs::path log_;
};

TEST_F(LoaderTest, MixedCaseNameLoadsAttachesCallsExportAndDetaches) {
  Place(kDriverFolder, "ZvTestLib.DLL");
  const std::string path = "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZvTestLib.DLL";
  HMODULE h = LoadLibraryW(u"c:\\WINDOWS\\system32\\SPOOL\\Drivers\\X64\\3\\zvtestlib.dll");
  ASSERT_NE(h, nullptr) << zv::loader::LastLoadError();
  EXPECT_EQ(Log(), std::vector<std::string>{"1 0 " + path}) << "attach, seeing its own Windows path";

  auto add = reinterpret_cast<AddFn>(GetProcAddress(h, "ZvTestLibAdd"));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(2, 3), 5);
  for (const char* hidden : {"ZvTestLibHidden", "malloc", "fopen"}) {
    EXPECT_EQ(GetProcAddress(h, hidden), nullptr) << hidden << ": not an export of the module";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  }
  EXPECT_EQ(GetProcAddress(h, reinterpret_cast<LPCSTR>(1)), nullptr) << "ordinals";

  WCHAR name[MAX_PATH];
  EXPECT_EQ(GetModuleFileNameW(h, name, MAX_PATH), path.size());
  EXPECT_EQ(zv::Utf16ToUtf8(zv::U16(name)), path);
  EXPECT_EQ(GetModuleHandleW(u"ZVTESTLIB"), h);
  EXPECT_EQ(GetModuleHandleA("c:\\windows\\system32\\spool\\drivers\\x64\\3\\ZVTESTLIB.dll"), h);
  HMODULE from = nullptr;
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 reinterpret_cast<LPCWSTR>(add), &from));
  EXPECT_EQ(from, h);
  EXPECT_EQ(zv::loader::RefCount(h), 1);

  ASSERT_TRUE(FreeLibrary(h));
  EXPECT_EQ(Log(), (std::vector<std::string>{"1 0 " + path, "0 0 " + path}));
  EXPECT_EQ(GetModuleHandleW(u"ZvTestLib.DLL"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(LoaderTest, LoadsAreCountedPerModule) {
  std::u16string path = Place("C:\\Drivers\\Counted", "ZvTestLib.DLL");
  HMODULE first = LoadLibraryExW(u"C:\\DRIVERS\\counted\\zvtestlib", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(Log().empty()) << "a data file load does not run DllMain";
  HMODULE second = LoadLibraryW(path.c_str());
  HMODULE third = LoadLibraryA("c:/drivers/counted/ZVTESTLIB.DLL");
  EXPECT_EQ(second, first);
  EXPECT_EQ(third, first);
  EXPECT_EQ(zv::loader::RefCount(first), 3);
  auto count = reinterpret_cast<int (*)()>(GetProcAddress(first, "ZvTestLibAttachCount"));
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count(), 1) << "attached once, by the first load that runs code";

  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(Log().size(), 1u) << "no detach while a reference is left";
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(Log().size(), 2u);
  EXPECT_FALSE(FreeLibrary(first));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(GetProcAddress(first, "ZvTestLibAdd"), nullptr) << "an unloaded module is unknown";
}

TEST_F(LoaderTest, BareNamesComeOnlyFromTheSystemFolder) {
  // The module sits in the current directory, which is never searched.
  stdfs::path cwd = stdfs::path(zvtest::StateDir()) / "workdir";
  stdfs::create_directories(cwd);
  stdfs::copy_file(kBuiltLib, cwd / "ZvBare.DLL", stdfs::copy_options::overwrite_existing);
  stdfs::path saved = stdfs::current_path();
  stdfs::current_path(cwd);
  for (const char16_t* name : {u"ZvBare", u"ZvBare.DLL", u".\\ZvBare.DLL", u"workdir\\ZvBare.dll"}) {
    EXPECT_EQ(LoadLibraryW(name), nullptr) << zv::Utf16ToUtf8(name);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  }
  EXPECT_EQ(LoadLibraryExW(u"ZvBare.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32), nullptr);
  EXPECT_EQ(LoadLibraryA("ZvNoSuchLibrary.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  stdfs::current_path(saved);

  Place("C:\\Windows\\System32", "zvbare.dll");
  HMODULE h = LoadLibraryExW(u"ZVBARE", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  ASSERT_NE(h, nullptr) << zv::loader::LastLoadError();
  char name[MAX_PATH];
  EXPECT_EQ(GetModuleFileNameA(h, name, MAX_PATH), 30u);
  EXPECT_STREQ(name, "C:\\Windows\\System32\\zvbare.dll");
  EXPECT_TRUE(FreeLibrary(h));
}

TEST_F(LoaderTest, FilesThatAreNotModulesAndRefusedAttach) {
  std::u16string folder = u"C:\\Drivers\\Bad";
  stdfs::path host = zv::fs::ToHostPath(folder);
  stdfs::create_directories(host);
  std::ofstream(host / "Text.dll") << "MZ not really a module";
  EXPECT_EQ(LoadLibraryW(u"C:\\Drivers\\Bad\\text.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
  EXPECT_EQ(LoadLibraryW(u"C:\\Drivers\\Bad\\missing.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(LoadLibraryExW(u"C:\\Drivers\\Bad\\text.dll", INVALID_HANDLE_VALUE, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  std::u16string path = Place("C:\\Drivers\\Refusing", "ZvTestLib.DLL");
  setenv("ZV_TESTLIB_REFUSE", "1", 1);
  EXPECT_EQ(LoadLibraryW(path.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  const std::string p = "C:\\Drivers\\Refusing\\ZvTestLib.DLL";
  EXPECT_EQ(Log(), (std::vector<std::string>{"1 0 " + p, "0 0 " + p})) << "a refused attach is detached";
  EXPECT_EQ(GetModuleHandleW(path.c_str()), nullptr);
  unsetenv("ZV_TESTLIB_REFUSE");
  HMODULE h = LoadLibraryW(path.c_str());
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(FreeLibrary(h));
}

// Run in a child by the next test: loads the module and ends without freeing it.
TEST_F(LoaderTest, ChildEndsWithModuleLoaded) {
  if (!std::getenv("ZV_LOADER_EXIT_CHILD")) GTEST_SKIP() << "runs as the child of ModulesLoadedAtExitAreDetached";
  setenv("ZV_TESTLIB_LOG", std::getenv("ZV_LOADER_EXIT_CHILD"), 1);
  ASSERT_NE(LoadLibraryW(u"C:\\Drivers\\AtExit\\ZvTestLib.DLL"), nullptr);
}

TEST_F(LoaderTest, ModulesLoadedAtExitAreDetached) {
  Place("C:\\Drivers\\AtExit", "ZvTestLib.DLL");
  setenv("ZV_LOADER_EXIT_CHILD", log_.c_str(), 1);
  int status = zvtest::RunSelfInChild("LoaderTest.ChildEndsWithModuleLoaded");
  unsetenv("ZV_LOADER_EXIT_CHILD");
  ASSERT_EQ(status, 0);
  const std::string p = "C:\\Drivers\\AtExit\\ZvTestLib.DLL";
  EXPECT_EQ(Log(), (std::vector<std::string>{"1 0 " + p, "0 1 " + p})) << "detached at exit, lpReserved set";
}

// A system library the file system cannot store whole is not put in place,
// and the system folder is not marked as provided, so the next process
// provides it again instead of loading a short library.
TEST(LoaderSystemLibraries, ALibraryThatCannotBeStoredIsProvidedLater) {
  const stdfs::path source = stdfs::path(zvtest::StateDir()) / "syslib-source";
  stdfs::remove_all(source);
  stdfs::create_directories(source);
  const std::string content(65536 + 9, 'l');
  std::ofstream(source / "zvdftest.dll", std::ios::binary) << content;
  const stdfs::path system = zv::fs::ToHostPath(zv::fs::SystemDirectory());
  const stdfs::path marker = system / "zvsyslib.ini", library = system / "zvdftest.dll";
  zv::settings::ScopedSetting from("SystemLibraryDir", source.string());
  stdfs::remove(marker);
  {
    zv::testpoint::ScopedFailure full(zv::testpoint::kFileCopySync);
    zv::loader::ProvideSystemLibraries();
  }
  EXPECT_FALSE(stdfs::exists(library));
  EXPECT_FALSE(stdfs::exists(marker));
  zv::loader::ProvideSystemLibraries();
  std::ifstream in(library, std::ios::binary);
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) == content);
  EXPECT_TRUE(stdfs::exists(marker));
  // The platform's own libraries are provided again from their usual place.
  stdfs::remove(library);
  stdfs::remove(marker);
  stdfs::remove_all(source);
}

TEST(LoaderHostTest, HostImagePathIsASetting) {
  HMODULE host = GetModuleHandleW(nullptr);
  ASSERT_NE(host, nullptr);
  // Without the setting: the running program (this test program).
  const std::u16string fallback = u"C:\\Windows\\System32\\platform_tests.exe";
  const std::u16string excel = u"C:\\Program Files\\Office\\EXCEL.EXE";
  WCHAR name[MAX_PATH];
  EXPECT_EQ(GetModuleFileNameW(nullptr, name, MAX_PATH), fallback.size());
  EXPECT_EQ(zv::U16(name), fallback);
  EXPECT_EQ(zv::process::ForegroundImagePath(), fallback);
  {
    zv::settings::ScopedSetting image("HostImage", "C:\\Program Files\\Office\\EXCEL.EXE");
    EXPECT_EQ(GetModuleFileNameW(host, name, MAX_PATH), excel.size());
    EXPECT_EQ(zv::U16(name), excel);
    EXPECT_EQ(GetModuleHandleW(u"excel.exe"), host);
    EXPECT_EQ(zv::process::ForegroundImagePath(), excel);
    zv::settings::ScopedSetting fg("ForegroundImage", "C:\\Windows\\explorer.exe");
    EXPECT_EQ(zv::process::ForegroundImagePath(), u"C:\\Windows\\explorer.exe");

    char small[5];
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, 5), 5u) << "cut: nSize returned";
    EXPECT_STREQ(small, "C:\\P");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  }
  EXPECT_TRUE(FreeLibrary(host)) << "the host image is never unloaded";
  EXPECT_EQ(GetModuleHandleW(nullptr), host);
}

}  // namespace
