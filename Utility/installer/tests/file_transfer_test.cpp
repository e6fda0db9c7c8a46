// The file service's client against zvxnfiled on 127.0.0.1:9444.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "file_transfer.h"
#include "installer_support.h"
#include "platform/debug.h"
#include "platform/fs.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "platform/wintrust.h"
#include "zvapi.h"

namespace {

using installer_test::FileServer;
using installer_test::FileTimeOf;
using installer_test::ReadHost;
using installer_test::SetHostTimes;
using installer_test::SigningKey;
using installer_test::WriteHost;

std::string Hex(const std::string& bytes, size_t n) {
  std::string out;
  char b[4];
  for (size_t i = 0; i < n && i < bytes.size(); ++i) {
    std::snprintf(b, sizeof b, "%02x ", static_cast<unsigned char>(bytes[i]));
    out += b;
  }
  return out;
}

TEST(FileRequestTest, FramesAreCJsonsFormattedText) {
  const std::string list = BuildRequest(kListXnrFiles, "");
  ASSERT_EQ(list.size(), 47u);
  EXPECT_EQ(Hex(list, 8), "01 00 00 00 27 00 00 00 ");
  EXPECT_EQ(list.substr(8), "{\n\t\"Command\":\t\"GET_LIST_OF_XNR_FILES\"\n}");
  const std::string sm = BuildRequest(kListStatusMonitorFiles, "");
  EXPECT_EQ(Hex(sm, 1), "03 ");
  EXPECT_EQ(sm.substr(1), list.substr(1));
  const std::string dl = BuildRequest(kDownloadXnrFile, "Log4net.dll");
  ASSERT_EQ(dl.size(), 8u + 63u);
  EXPECT_EQ(Hex(dl, 8), "02 00 00 00 3f 00 00 00 ");
  EXPECT_EQ(dl.substr(8), "{\n\t\"Command\":\t\"DOWNLOAD_FILE_REQUEST\",\n\t\"Path\":\t\"Log4net.dll\"\n}");
  EXPECT_EQ(BuildRequest(kDownloadStatusMonitorFile, "a\"b\\c").substr(8),
            "{\n\t\"Command\":\t\"DOWNLOAD_FILE_REQUEST\",\n\t\"Path\":\t\"a\\\"b\\\\c\"\n}");
}

TEST(FileListTest, EntriesNeedANameAndNumericTimes) {
  struct Case {
    const char* text;
    bool ok;
    std::vector<std::string> names;
  } cases[] = {
      {"[]", true, {}},
      {"[{\"FileName\":\"a.dll\",\"CreationTime\":1,\"ModificationTime\":2.9,\"AccessTime\":3}]", true, {"a.dll"}},
      {"[{\"filename\":\"b.dll\",\"creationtime\":1,\"MODIFICATIONTIME\":2,\"accessTime\":3,\"Other\":true}]", true,
       {"b.dll"}},
      {"[{\"FileName\":7,\"CreationTime\":1,\"ModificationTime\":2,\"AccessTime\":3},"
       "{\"FileName\":\"c\",\"CreationTime\":\"1\",\"ModificationTime\":2,\"AccessTime\":3},"
       "{\"FileName\":\"d\",\"ModificationTime\":2,\"AccessTime\":3}, 5, null,"
       "{\"FileName\":\"e\",\"CreationTime\":1,\"ModificationTime\":2,\"AccessTime\":3}]",
       true, {"e"}},
      {"{\"FileName\":\"a\"}", false, {}},
      {"[{\"FileName\":", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    std::vector<FileItem> items;
    EXPECT_EQ(ParseFileList(c.text, std::strlen(c.text), &items), c.ok) << c.text;
    std::vector<std::string> names;
    for (const FileItem& i : items) names.push_back(i.fileName);
    EXPECT_EQ(names, c.names) << c.text;
  }
  std::vector<FileItem> items;
  const char* one = "[{\"FileName\":\"a\",\"CreationTime\":-1.5,\"ModificationTime\":1e30,\"AccessTime\":3}]";
  ASSERT_TRUE(ParseFileList(one, std::strlen(one), &items));
  EXPECT_EQ(items[0].creationTime, -1) << "truncated toward zero";
  EXPECT_EQ(items[0].modificationTime, INT64_MAX);
}

class FileTransferTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = testing::TempDir() + "xnfiles-" + std::to_string(getpid());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ + "/xnr");
    std::filesystem::create_directories(root_ + "/sm");
    std::filesystem::remove_all(zv::fs::ToHostPath(u"C:\\target"));
    ASSERT_TRUE(g_pZVAPI->CreateDirectory(u"C:\\target"));
    timeout_ = std::make_unique<zv::settings::ScopedSetting>("XnrInstTimeout", "2000");
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  void Put(const std::string& set, const std::string& name, const std::string& bytes, time_t seconds) {
    const std::string p = root_ + "/" + set + "/" + name;
    ASSERT_TRUE(WriteHost(p, bytes));
    ASSERT_TRUE(SetHostTimes(p, seconds));
  }
  static std::filesystem::path Target(const char16_t* name) {
    return zv::fs::ToHostPath(std::u16string(u"C:\\target\\") + name);
  }
  static int64_t WriteTime(const char16_t* name) {
    HANDLE h = CreateFileW((std::u16string(u"C:\\target\\") + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return -1;
    FILETIME c{}, a{}, w{};
    GetFileTime(h, &c, &a, &w);
    CloseHandle(h);
    return static_cast<int64_t>((static_cast<uint64_t>(w.dwHighDateTime) << 32) | w.dwLowDateTime);
  }
  static std::vector<std::string> TargetNames() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(zv::fs::ToHostPath(u"C:\\target")))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string root_;
  std::unique_ptr<zv::settings::ScopedSetting> timeout_;
};

TEST_F(FileTransferTest, NewerFilesOfASetAreFetchedWithTheirTimes) {
  SigningKey key(testing::TempDir(), "zv-test-publisher");
  SigningKey stranger(testing::TempDir(), "zv-other-publisher");
  ASSERT_TRUE(key.ok && stranger.ok);
  zv::settings::ScopedSetting trusted("TrustedPublishers", key.cert);
  Put("xnr", "readme.txt", "the service's notes", 1700000000);
  Put("xnr", "XNService.exe", "service program", 1700000100);
  ASSERT_TRUE(zv::trust::SignFile(zv::Utf8ToUtf16(root_ + "/xnr/XNService.exe"), key.cert, key.key));
  Put("xnr", "Untrusted.dll", "library", 1700000200);
  ASSERT_TRUE(zv::trust::SignFile(zv::Utf8ToUtf16(root_ + "/xnr/Untrusted.dll"), stranger.cert, stranger.key));
  Put("xnr", "Unsigned.dll", "library", 1700000200);
  Put("xnr", "..\\x.dll", "outside", 1700000300);
  Put("xnr", "sub\\x.dll", "outside", 1700000300);
  Put("xnr", "c:x.dll", "outside", 1700000300);
  SetHostTimes(root_ + "/xnr/XNService.exe", 1700000100);
  SetHostTimes(root_ + "/xnr/Untrusted.dll", 1700000200);
  FileServer server(root_);
  ASSERT_TRUE(server.Running());
  DownloadBinaries(u"127.0.0.1", kListXnrFiles, kDownloadXnrFile, u"C:\\target");
  EXPECT_EQ(TargetNames(), (std::vector<std::string>{"XNService.exe", "readme.txt"})) << server.Log();
  EXPECT_EQ(ReadHost(Target(u"readme.txt")), "the service's notes");
  EXPECT_EQ(WriteTime(u"readme.txt"), FileTimeOf(1700000000));
  EXPECT_EQ(WriteTime(u"XNService.exe"), FileTimeOf(1700000100));
  EXPECT_TRUE(IsFileTrusted(u"C:\\target\\XNService.exe"));
  EXPECT_EQ(server.Count("sent"), 4u) << "the two untrusted libraries were fetched and removed";
  EXPECT_EQ(server.Log().find("path=..\\x.dll"), std::string::npos) << "names with folders are not asked for";
  EXPECT_EQ(server.Log().find("path=sub\\x.dll"), std::string::npos);
  // The next run fetches only what is missing: the untrusted ones again.
  DownloadBinaries(u"127.0.0.1", kListXnrFiles, kDownloadXnrFile, u"C:\\target");
  EXPECT_EQ(server.Count("sent"), 6u);
  EXPECT_EQ(server.Count("list"), 2u);
  // The status-monitor set is empty: nothing changes.
  DownloadBinaries(u"127.0.0.1", kListStatusMonitorFiles, kDownloadStatusMonitorFile, u"C:\\target");
  EXPECT_EQ(TargetNames(), (std::vector<std::string>{"XNService.exe", "readme.txt"}));
  EXPECT_EQ(server.Count("sent"), 6u);
}

TEST_F(FileTransferTest, OnlyFilesOlderByMoreThanAHundredUnitsAreFetched) {
  ASSERT_TRUE(WriteHost(Target(u"a.txt"), "local"));
  HANDLE h = CreateFileW(u"C:\\target\\a.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  const int64_t t = FileTimeOf(1700000000);
  FILETIME ft{static_cast<DWORD>(t & 0xFFFFFFFF), static_cast<DWORD>(t >> 32)};
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
  CloseHandle(h);
  struct Case {
    int64_t listed;
    bool changed;
  } cases[] = {{t, false}, {t + 100, false}, {t + 101, true}, {t - 5000, false}};
  for (const Case& c : cases) {
    FileItem item;
    item.modificationTime = c.listed;
    EXPECT_EQ(IsFileChanged(u"C:\\target\\a.txt", item), c.changed) << c.listed - t;
  }
  FileItem item;
  EXPECT_TRUE(IsFileChanged(u"C:\\target\\missing.txt", item));
}

TEST_F(FileTransferTest, ADownloadClosedAtOnceLeavesAnEmptyFileWithTheListedTimes) {
  Put("sm", "monitor.txt", "status monitor", 1700000000);
  FileServer server(root_, "close");
  ASSERT_TRUE(server.Running());
  DownloadBinaries(u"127.0.0.1", kListStatusMonitorFiles, kDownloadStatusMonitorFile, u"C:\\target");
  EXPECT_EQ(TargetNames(), std::vector<std::string>{"monitor.txt"});
  EXPECT_EQ(ReadHost(Target(u"monitor.txt")), "");
  EXPECT_EQ(WriteTime(u"monitor.txt"), FileTimeOf(1700000000));
}

TEST_F(FileTransferTest, AReceiveErrorLeavesThePreviousFile) {
  Put("xnr", "big.txt", std::string(100000, 'n'), 1700000000);
  ASSERT_TRUE(WriteHost(Target(u"big.txt"), "old copy"));
  zv::settings::ScopedSetting quick("XnrInstTimeout", "300");
  FileServer server(root_, "slow");
  ASSERT_TRUE(server.Running());
  DownloadBinaries(u"127.0.0.1", kListXnrFiles, kDownloadXnrFile, u"C:\\target");
  EXPECT_EQ(TargetNames(), std::vector<std::string>{"big.txt"}) << "no partial file";
  EXPECT_EQ(ReadHost(Target(u"big.txt")), "old copy");
}

TEST_F(FileTransferTest, BadListsDownloadNothing) {
  Put("xnr", "a.txt", "a", 1700000000);
  for (const char* fail : {"bad-json", "huge"}) {
    SCOPED_TRACE(fail);
    FileServer server(root_, fail);
    ASSERT_TRUE(server.Running());
    DownloadBinaries(u"127.0.0.1", kListXnrFiles, kDownloadXnrFile, u"C:\\target");
    EXPECT_TRUE(TargetNames().empty());
    EXPECT_EQ(server.Count("sent"), 0u);
  }
  // No server: the set is skipped.
  DownloadBinaries(u"127.0.0.1", kListXnrFiles, kDownloadXnrFile, u"C:\\target");
  EXPECT_TRUE(TargetNames().empty());
  EXPECT_EQ(CreateConnection(u"127.0.0.1"), kInvalidSocket);
}

TEST(TrustCheckTest, SignaturesOfTrustedPublishersOnly) {
  SigningKey key(testing::TempDir(), "zv-trust-a");
  SigningKey other(testing::TempDir(), "zv-trust-b");
  ASSERT_TRUE(key.ok && other.ok);
  const std::string dir = testing::TempDir();
  auto make = [&](const char* name, const std::string& bytes) {
    const std::string p = dir + name;
    EXPECT_TRUE(WriteHost(p, bytes));
    return zv::Utf8ToUtf16(p);
  };
  const std::u16string signedFile = make("zv-signed.exe", "program bytes");
  ASSERT_TRUE(zv::trust::SignFile(signedFile, key.cert, key.key));
  const std::u16string unsignedFile = make("zv-unsigned.exe", "program bytes");
  const std::u16string otherFile = make("zv-other.exe", "program bytes");
  ASSERT_TRUE(zv::trust::SignFile(otherFile, other.cert, other.key));
  std::string tampered = ReadHost(dir + "zv-signed.exe");
  tampered[0] = 'P';
  const std::u16string tamperedFile = make("zv-tampered.exe", tampered);
  zv::settings::ScopedSetting trusted("TrustedPublishers", "/nonexistent.pem;" + key.cert);
  auto verify = [](const std::u16string& path) {
    WINTRUST_FILE_INFO file{sizeof(WINTRUST_FILE_INFO), path.c_str(), nullptr, nullptr};
    WINTRUST_DATA data{};
    data.cbStruct = sizeof data;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    return WinVerifyTrust(nullptr, &action, &data);
  };
  EXPECT_EQ(verify(signedFile), 0);
  EXPECT_EQ(verify(unsignedFile), TRUST_E_NOSIGNATURE);
  EXPECT_EQ(verify(otherFile), CERT_E_UNTRUSTEDROOT);
  EXPECT_EQ(verify(tamperedFile), TRUST_E_BAD_DIGEST);
  EXPECT_EQ(verify(u"/nonexistent/file.exe"), TRUST_E_NOSIGNATURE);
}

}  // namespace
