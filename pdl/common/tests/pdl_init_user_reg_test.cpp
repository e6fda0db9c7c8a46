#include <gtest/gtest.h>

#include <string>

#include "pdl/pdl_init.h"
#include "platform/identity.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "test_print_job.h"

namespace {

constexpr char16_t kRoot[] = u"SOFTWARE\\Morvade Quel";

// A printer with a full name and a connection name of the test's choice.
class CNamedPrinterData : public mdtest::CTestPrinterData {
 public:
  std::u16string fullName = u"Office Laser";
  std::u16string connectionName = u"Office Laser";
  LPCWSTR GetFullPrinterName() override { return fullName.c_str(); }
  LPCWSTR GetConnectionName() override { return connectionName.c_str(); }
};

class CNamedJob : public CTestPrintJob {
 public:
  CNamedPrinterData named;
  CApiPrinterData* GetPrinterData() override { return &named; }
};

void PutValue(HKEY hRoot, const std::u16string& path, const char16_t* name, const std::u16string& data) {
  HKEY hKey = nullptr;
  ASSERT_EQ(RegCreateKeyExW(hRoot, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(hKey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                           static_cast<DWORD>((data.size() + 1) * 2)),
            ERROR_SUCCESS);
  RegCloseKey(hKey);
}

bool HasValue(HKEY hRoot, const std::u16string& path, const char16_t* name) {
  HKEY hKey = nullptr;
  if (RegOpenKeyExW(hRoot, path.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  const bool bFound = RegQueryValueExW(hKey, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(hKey);
  return bFound;
}

std::u16string Key(const char16_t* printerKey) { return std::u16string(kRoot) + u"\\" + printerKey; }

class PdlInitUserRegTest : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  static void Clean() {
    RegDeleteTreeW(HKEY_CURRENT_USER, kRoot);
    RegDeleteTreeW(HKEY_USERS, (std::u16string(u"bridgeuser\\") + kRoot).c_str());
  }
  // The text of a per-user value through one of the two reads; "" when it
  // fails.
  std::u16string Read(bool bJobAccount, const char* pszName) {
    char16_t buffer[64] = {};
    DWORD cb = sizeof buffer;
    const bool bOk = bJobAccount ? base.GetJobAccountID(pszName, buffer, &cb, &job)
                                 : base.GetUserReg(pszName, buffer, &cb, &job);
    return bOk ? std::u16string(buffer) : u"<none>";
  }

  CNamedJob job;
  CPDLInit base;
};

TEST_F(PdlInitUserRegTest, ReadsThePrintersValueAndItsSize) {
  PutValue(HKEY_CURRENT_USER, Key(u"Office Laser"), u"ZvJobEmailClient", u"a@b.example");
  EXPECT_EQ(Read(true, "ZvJobEmailClient"), u"a@b.example");
  EXPECT_EQ(Read(false, "ZvJobEmailClient"), u"a@b.example");
  DWORD cb = 0;
  EXPECT_TRUE(base.GetJobAccountID("ZvJobEmailClient", nullptr, &cb, &job));
  EXPECT_EQ(cb, 24u);
  char16_t small[2] = {};
  cb = sizeof small;
  EXPECT_FALSE(base.GetUserReg("ZvJobEmailClient", small, &cb, &job));
  EXPECT_EQ(Read(true, "Missing"), u"<none>");
  EXPECT_FALSE(base.GetUserReg("ZvJobEmailClient", nullptr, &cb, nullptr));
}

TEST_F(PdlInitUserRegTest, MissingRootKeyFails) {
  EXPECT_EQ(Read(true, "ZvJobEmailClient"), u"<none>");
  EXPECT_EQ(Read(false, "ZvJobEmailClient"), u"<none>");
}

TEST_F(PdlInitUserRegTest, ConnectionNameKeyIsFoundForTheKeyAndForTheValue) {
  job.named.fullName = u"Shared Laser";
  job.named.connectionName = u"\\\\srv\\Shared Laser";
  // Only the connection's key exists.
  PutValue(HKEY_CURRENT_USER, Key(u",,srv,Shared Laser"), u"ZvUseJobAccountClient", u"on");
  EXPECT_EQ(Read(false, "ZvUseJobAccountClient"), u"on");
  // The full name's key exists too, without the value.
  PutValue(HKEY_CURRENT_USER, Key(u"Shared Laser"), u"Other", u"x");
  EXPECT_EQ(Read(false, "ZvUseJobAccountClient"), u"on");
  EXPECT_EQ(Read(true, "Other"), u"x");
  // With equal names the connection is not tried.
  job.named.connectionName = job.named.fullName;
  EXPECT_EQ(Read(false, "ZvUseJobAccountClient"), u"<none>");
}

TEST_F(PdlInitUserRegTest, PrintBridgeTakesTheHandedOverPrinter) {
  zv::settings::ScopedSetting host(zv::loader::kHostImageSetting, "C:\\Windows\\SplWow64.exe");
  PutValue(HKEY_CURRENT_USER, Key(u"Office Laser"), u"ZvJobEmailClient", u"own");
  PutValue(HKEY_CURRENT_USER, Key(u"Application Printer"), u"ZvJobEmailClient", u"handed");
  // Without the hand-off value the printer's own name serves.
  EXPECT_EQ(Read(true, "ZvJobEmailClient"), u"own");
  PutValue(HKEY_CURRENT_USER, kRoot, u"PrinterName", u"Application Printer");
  EXPECT_EQ(Read(true, "ZvJobEmailClient"), u"handed");
  {
    // Other processes ignore the hand-off value.
    zv::settings::ScopedSetting other(zv::loader::kHostImageSetting, "C:\\Apps\\Writer.exe");
    EXPECT_EQ(Read(true, "ZvJobEmailClient"), u"own");
  }
}

TEST_F(PdlInitUserRegTest, BridgeProcessesFallBackToTheUsersOwnHive) {
  zv::settings::ScopedSetting user(zv::identity::kImpersonatedUserSetting, "bridgeuser");
  PutValue(HKEY_CURRENT_USER, kRoot, u"Unrelated", u"");
  PutValue(HKEY_USERS, std::u16string(u"bridgeuser\\") + Key(u"Office Laser"), u"ZvUseUserLoginClient", u"hive");
  const struct {
    const char* host;
    const char16_t* jobAccount;  // GetJobAccountID
  } cases[] = {
      {"C:\\Windows\\System32\\PrintIsolationHost.exe", u"hive"},
      {"C:\\Windows\\splwow64.exe", u"hive"},
      {"C:\\Apps\\Writer.exe", u"<none>"},
  };
  for (const auto& c : cases) {
    zv::settings::ScopedSetting host(zv::loader::kHostImageSetting, c.host);
    EXPECT_EQ(Read(true, "ZvUseUserLoginClient"), c.jobAccount) << c.host;
    EXPECT_EQ(Read(false, "ZvUseUserLoginClient"), u"<none>") << c.host;  // no fallback
  }
}

TEST_F(PdlInitUserRegTest, DeleteUserRegTakesThePrinterFromTheHandOffValueOnly) {
  PutValue(HKEY_CURRENT_USER, Key(u"Office Laser"), u"JtJobNumber", u"1");
  PutValue(HKEY_CURRENT_USER, Key(u"Application Printer"), u"JtJobNumber", u"2");
  {
    // No hand-off value: false, nothing touched, in the bridge too.
    zv::settings::ScopedSetting host(zv::loader::kHostImageSetting, "C:\\Windows\\splwow64.exe");
    EXPECT_FALSE(base.DeleteUserReg("JtJobNumber", &job));
  }
  EXPECT_TRUE(HasValue(HKEY_CURRENT_USER, Key(u"Office Laser"), u"JtJobNumber"));
  EXPECT_TRUE(HasValue(HKEY_CURRENT_USER, Key(u"Application Printer"), u"JtJobNumber"));

  PutValue(HKEY_CURRENT_USER, kRoot, u"PrinterName", u"Application Printer");
  EXPECT_TRUE(base.DeleteUserReg("JtJobNumber", &job));
  EXPECT_FALSE(HasValue(HKEY_CURRENT_USER, Key(u"Application Printer"), u"JtJobNumber"));
  EXPECT_TRUE(HasValue(HKEY_CURRENT_USER, Key(u"Office Laser"), u"JtJobNumber"));
  EXPECT_FALSE(base.DeleteUserReg("JtJobNumber", &job));  // already gone
  EXPECT_FALSE(base.DeleteUserReg(nullptr, &job));
}

TEST_F(PdlInitUserRegTest, DeleteUserRegTurnsTheHandedOverNetworkNameIntoItsKey) {
  // A network printer's backslashes become commas in the last part of the key.
  PutValue(HKEY_CURRENT_USER, kRoot, u"PrinterName", u"\\\\srv\\Shared Laser");
  PutValue(HKEY_CURRENT_USER, Key(u",,srv,Shared Laser"), u"ZvJobStorageAccessCode", u"1");
  EXPECT_TRUE(base.DeleteUserReg("ZvJobStorageAccessCode", &job));
  EXPECT_FALSE(HasValue(HKEY_CURRENT_USER, Key(u",,srv,Shared Laser"), u"ZvJobStorageAccessCode"));
}

// The handed-over name keeps the low byte of each of its characters: U+0152
// becomes 'R' (0x52), not its ANSI form.
TEST_F(PdlInitUserRegTest, TheHandedOverNameKeepsTheLowByteOfEachCharacter) {
  zv::settings::ScopedSetting host(zv::loader::kHostImageSetting, "C:\\Windows\\splwow64.exe");
  PutValue(HKEY_CURRENT_USER, kRoot, u"PrinterName", u"Drucker \u0152");
  PutValue(HKEY_CURRENT_USER, Key(u"Drucker R"), u"ZvJobEmailClient", u"low");
  PutValue(HKEY_CURRENT_USER, Key(u"Drucker \u0152"), u"ZvJobEmailClient", u"ansi");
  EXPECT_EQ(Read(true, "ZvJobEmailClient"), u"low");
  EXPECT_TRUE(base.DeleteUserReg("ZvJobEmailClient", &job));
  EXPECT_FALSE(HasValue(HKEY_CURRENT_USER, Key(u"Drucker R"), u"ZvJobEmailClient"));
  EXPECT_TRUE(HasValue(HKEY_CURRENT_USER, Key(u"Drucker \u0152"), u"ZvJobEmailClient"));
}

TEST_F(PdlInitUserRegTest, DeleteRegValueRemovesTheHandOffValue) {
  PutValue(HKEY_CURRENT_USER, kRoot, u"PrinterName", u"Application Printer");
  EXPECT_TRUE(base.DeleteRegValue("SOFTWARE\\Morvade Quel", "PrinterName"));
  EXPECT_FALSE(HasValue(HKEY_CURRENT_USER, kRoot, u"PrinterName"));
  EXPECT_FALSE(base.DeleteRegValue("SOFTWARE\\Morvade Quel", "PrinterName"));
  // A missing key is created (and the delete fails).
  EXPECT_FALSE(base.DeleteRegValue("SOFTWARE\\Morvade Quel\\New Key", "PrinterName"));
  HKEY hKey = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, Key(u"New Key").c_str(), 0, KEY_READ, &hKey), ERROR_SUCCESS);
  if (hKey) RegCloseKey(hKey);
  // The path's bytes become characters as they are, also with a device-text
  // code page (where 0xE9 would be another character).
  base.m_dwCodePage = 1251;
  EXPECT_FALSE(base.DeleteRegValue("SOFTWARE\\Morvade Quel\\Caf\xE9", "PrinterName"));
  hKey = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, Key(u"Caf\u00E9").c_str(), 0, KEY_READ, &hKey), ERROR_SUCCESS);
  if (hKey) RegCloseKey(hKey);
  base.m_dwCodePage = 0;
  EXPECT_FALSE(base.DeleteRegValue(nullptr, "PrinterName"));
  EXPECT_FALSE(base.DeleteRegValue("SOFTWARE\\Morvade Quel", nullptr));
  // A key that can be neither opened nor created.
  zv::registry::DenyAccess(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel\\Locked", false);
  EXPECT_FALSE(base.DeleteRegValue("SOFTWARE\\Morvade Quel\\Locked", "PrinterName"));
  zv::registry::ClearDenials();
}

}  // namespace
