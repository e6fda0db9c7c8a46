// The service control manager stand-in and the LZ expansion handles.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/lzexpand.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/winsvc.h"

namespace {

constexpr char16_t kKey[] = u"SYSTEM\\CurrentControlSet\\Services\\ZvTestService";

// Each test starts without the service's registry key, even if an earlier run stopped halfway, and
// removes it afterwards. TearDown also runs when SetUp fails, hence its check for a null manager
// handle.
class ServicesTest : public testing::Test {
 protected:
  void SetUp() override {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKey);
    scm_ = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    ASSERT_NE(scm_, nullptr);
  }
  void TearDown() override {
    if (scm_) CloseServiceHandle(scm_);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKey);
  }
  SC_HANDLE scm_ = nullptr;
};

TEST_F(ServicesTest, ARegistrationIsCreatedQueriedChangedAndDeleted) {
  SC_HANDLE s = CreateServiceW(scm_, u"ZvTestService", u"Zv Test", SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                               SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, u"\"C:\\zvsvc\\missing.exe\" -x", nullptr,
                               nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(CreateServiceW(scm_, u"ZvTestService", u"Zv Test", SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                           SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, u"x.exe", nullptr, nullptr, nullptr, nullptr,
                           nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_EXISTS));
  DWORD needed = 0;
  // A call without a buffer fails but sets needed to the size for the second call. That size
  // covers the structure and the strings its pointers refer to, so the buffer must outlive config.
  EXPECT_FALSE(QueryServiceConfigW(s, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buffer(needed);
  auto* config = reinterpret_cast<LPQUERY_SERVICE_CONFIGW>(buffer.data());
  ASSERT_TRUE(QueryServiceConfigW(s, config, needed, &needed));
  EXPECT_EQ(std::u16string(config->lpBinaryPathName), u"\"C:\\zvsvc\\missing.exe\" -x");
  EXPECT_EQ(std::u16string(config->lpDisplayName), u"Zv Test");
  EXPECT_EQ(std::u16string(config->lpServiceStartName), u"LocalSystem");
  EXPECT_EQ(config->dwStartType, static_cast<DWORD>(SERVICE_AUTO_START));
  // SERVICE_NO_CHANGE and the null arguments leave their values as they were; only the program
  // path is replaced. The service type is checked below as a sample of what must survive.
  ASSERT_TRUE(ChangeServiceConfigW(s, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, u"C:\\zvsvc\\b.exe",
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  ASSERT_TRUE(QueryServiceConfigW(s, nullptr, 0, &needed) || GetLastError() == ERROR_INSUFFICIENT_BUFFER);
  buffer.resize(needed);
  // The resize may move the storage, so config has to be taken from the buffer again.
  config = reinterpret_cast<LPQUERY_SERVICE_CONFIGW>(buffer.data());
  ASSERT_TRUE(QueryServiceConfigW(s, config, needed, &needed));
  EXPECT_EQ(std::u16string(config->lpBinaryPathName), u"C:\\zvsvc\\b.exe");
  EXPECT_EQ(config->dwServiceType, static_cast<DWORD>(SERVICE_WIN32_OWN_PROCESS));
  // Not running: a stop is refused, a start of a missing program fails.
  SERVICE_STATUS status{};
  // The refused control still fills in status, so the caller learns the state from the same call.
  EXPECT_FALSE(ControlService(s, SERVICE_CONTROL_STOP, &status));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_NOT_ACTIVE));
  EXPECT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));
  EXPECT_FALSE(StartServiceW(s, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ASSERT_TRUE(QueryServiceStatus(s, &status));
  EXPECT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));
  {
    // While this setting is in force DeleteService fails. The end of the block restores the old
    // value, and the same handle then deletes the service.
    zv::settings::ScopedSetting fails("ServiceDeleteFails", "1");
    EXPECT_FALSE(DeleteService(s));
  }
  EXPECT_TRUE(DeleteService(s));
  EXPECT_TRUE(CloseServiceHandle(s));
  // A handle that has been closed must be refused, not closed twice.
  EXPECT_FALSE(CloseServiceHandle(s));
  EXPECT_EQ(OpenServiceW(scm_, u"ZvTestService", SERVICE_ALL_ACCESS), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
}

TEST_F(ServicesTest, RightsAndTheUnavailableManager) {
  SC_HANDLE s = CreateServiceW(scm_, u"ZvTestService", nullptr, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                               SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, u"C:\\x.exe", nullptr, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(s, nullptr);
  CloseServiceHandle(s);
  // The rights asked for at opening stay with the handle: query access alone permits neither
  // deletion nor a start, although the service was created with full access.
  SC_HANDLE readOnly = OpenServiceW(scm_, u"ZvTestService", SERVICE_QUERY_CONFIG);
  ASSERT_NE(readOnly, nullptr);
  EXPECT_FALSE(DeleteService(readOnly));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(StartServiceW(readOnly, 0, nullptr));
  CloseServiceHandle(readOnly);
  // Lasts until the end of the test body, so it is gone again when TearDown runs.
  zv::settings::ScopedSetting off("ServiceManagerUnavailable", "1");
  EXPECT_EQ(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(LzHandlesTest, OpenCopyClose) {
  const std::filesystem::path dir = zv::fs::ToHostPath(u"C:\\zvlz");
  std::filesystem::create_directories(dir);
  const std::string data = "expand me, expand me, expand me";
  // The last argument is the character that the underscore in a.tx_ replaces.
  const std::vector<BYTE> packed = zv::lz::CompressSzdd(reinterpret_cast<const BYTE*>(data.data()), data.size(), 't');
  {
    // The block closes the stream, so the packed bytes are written out before LZOpenFileW reads
    // the file.
    std::ofstream out(dir / "a.tx_", std::ios::binary);
    out.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
  }
  char16_t src[] = u"C:\\zvlz\\a.tx_", dst[] = u"C:\\zvlz\\a.txt", none[] = u"C:\\zvlz\\none";
  OFSTRUCT of{};
  EXPECT_EQ(LZOpenFileW(none, &of, OF_READ), LZERROR_BADINHANDLE);
  EXPECT_EQ(of.nErrCode, static_cast<WORD>(ERROR_FILE_NOT_FOUND));
  const INT in = LZOpenFileW(src, &of, OF_READ);
  const INT out = LZOpenFileW(dst, &of, OF_CREATE);
  ASSERT_GE(in, 0);
  ASSERT_GE(out, 0);
  // LZCopy takes the source first. The swapped call must be refused without spoiling either
  // handle, because the next line uses both. A good copy returns the expanded size, here 31 bytes,
  // not the packed one.
  EXPECT_EQ(LZCopy(out, in), LZERROR_BADINHANDLE) << "the source opened for writing";
  EXPECT_EQ(LZCopy(in, out), static_cast<LONG>(data.size()));
  // Both handles are closed before the result is read back, so that everything written has reached
  // the file.
  LZClose(in);
  LZClose(out);
  std::ifstream back(dir / "a.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(back), std::istreambuf_iterator<char>()), data);
  std::filesystem::remove_all(dir);
}

}  // namespace
