// Process tokens: text SIDs, the mandatory label of a duplicated token, and
// the level a program started with the token is recorded with.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/strings.h"
#include "platform/sync.h"
#include "platform/threads.h"
#include "platform/tokens.h"

namespace {

TEST(Tokens, TextSidsParseAndMalformedOnesAreRefused) {
  PSID sid = nullptr;
  ASSERT_TRUE(ConvertStringSidToSidW(u"S-1-16-4096", &sid));
  EXPECT_TRUE(IsValidSid(sid));
  EXPECT_EQ(GetLengthSid(sid), 12u);
  const BYTE* p = static_cast<const BYTE*>(sid);
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(p[1], 1);
  EXPECT_EQ(p[7], 16) << "authority 16, big-endian";
  DWORD rid = 0;
  std::memcpy(&rid, p + 8, 4);
  EXPECT_EQ(rid, 4096u);
  LocalFree(sid);
  ASSERT_TRUE(ConvertStringSidToSidW(u"S-1-5-32-544", &sid));
  EXPECT_EQ(GetLengthSid(sid), 16u);
  LocalFree(sid);
  for (const char16_t* bad : {u"S-1-16", u"S-2-16-4096", u"S-1-x-1", u"S-1-16-99999999999", u"", u"S-1-16-",
                              u"S-1-1-1-1-1-1-1-1-1-1-1-1-1-1-1-1-1-1"}) {
    sid = reinterpret_cast<PSID>(1);
    EXPECT_FALSE(ConvertStringSidToSidW(bad, &sid)) << zv::Utf16ToUtf8(bad);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SID));
    EXPECT_EQ(sid, nullptr);
  }
}

class TokenStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WCHAR temp[MAX_PATH] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    folder = std::u16string(temp) + u"token dir\\";
    const std::filesystem::path host = zv::fs::ToHostPath(folder.substr(0, folder.size() - 1));
    std::filesystem::create_directories(host);
    const std::filesystem::path prog = host / "quiet.exe";
    std::ofstream(prog, std::ios::binary) << "#!/bin/sh\nexit 0\n";
    std::filesystem::permissions(prog, std::filesystem::perms::owner_all);
    zv::process::ClearStartRecords();
  }
  std::u16string folder;
};

TEST_F(TokenStartTest, AProgramStartedWithALowLabelledTokenIsRecordedAtLowIntegrity) {
  HANDLE token = nullptr, copy = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &token));
  ASSERT_TRUE(DuplicateTokenEx(token, 0x8B, nullptr, SecurityImpersonation, TokenPrimary, &copy));
  PSID sid = nullptr;
  // Only a mandatory label sets the level; other classes are not served.
  ASSERT_TRUE(ConvertStringSidToSidW(u"S-1-5-32-544", &sid));
  TOKEN_MANDATORY_LABEL label{{sid, SE_GROUP_INTEGRITY | SE_GROUP_INTEGRITY_ENABLED}};
  EXPECT_FALSE(SetTokenInformation(copy, TokenIntegrityLevel, &label, sizeof label + GetLengthSid(sid)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SID));
  LocalFree(sid);
  ASSERT_TRUE(ConvertStringSidToSidW(u"S-1-16-4096", &sid));
  label.Label.Sid = sid;
  EXPECT_FALSE(SetTokenInformation(copy, TokenUser, &label, sizeof label));
  EXPECT_FALSE(SetTokenInformation(copy, TokenIntegrityLevel, &label, 8)) << "shorter than the label";
  ASSERT_TRUE(SetTokenInformation(copy, TokenIntegrityLevel, &label, sizeof label + GetLengthSid(sid)));
  LocalFree(sid);

  const std::u16string app = folder + u"quiet.exe";
  std::u16string line = u"\"" + app + u"\" /x";
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessAsUserW(copy, app.c_str(), line.data(), nullptr, nullptr, FALSE, 0x08000020, nullptr,
                                   nullptr, nullptr, &pi));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  // The process token keeps its own level.
  std::u16string line2 = u"\"" + app + u"\"";
  ASSERT_TRUE(CreateProcessAsUserW(token, app.c_str(), line2.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   nullptr, &pi));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);

  const auto records = zv::process::StartRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].application, app);
  EXPECT_EQ(records[0].commandLine, line);
  EXPECT_EQ(records[0].flags, 0x08000020u);
  EXPECT_EQ(records[0].integrityRid, SECURITY_MANDATORY_LOW_RID);
  EXPECT_EQ(records[1].integrityRid, SECURITY_MANDATORY_MEDIUM_RID);
  EXPECT_FALSE(CreateProcessAsUserW(reinterpret_cast<HANDLE>(0x1234), app.c_str(), line2.data(), nullptr, nullptr,
                                    FALSE, 0, nullptr, nullptr, nullptr, &pi));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(copy);
  CloseHandle(token);
}

}  // namespace
