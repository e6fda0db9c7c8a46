// Job accounting through the settings object: the modes in the setup record,
// the code a job would use with the scripted code dialog, the stored code
// list in both forms and the user names per code.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "framework/printer_data.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/spooler.h"
#include "printer_data_model_test_support.h"
#include "settings_printer_wide_fixture.h"

namespace {

using widetest::Get32;
using widetest::Put32;

constexpr size_t kApi = 96, kWide = 25696, kNarrow = 56;

// A caller's list record of 3115.
std::vector<BYTE> ApiList(const std::vector<std::pair<std::u16string, std::u16string>>& entries) {
  std::vector<BYTE> r(4 + kApi * entries.size(), 0);
  Put32(r.data(), 0, static_cast<DWORD>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    std::memcpy(&r[4 + kApi * i], entries[i].first.data(), 2 * entries[i].first.size());
    std::memcpy(&r[4 + kApi * i + 18], entries[i].second.data(), 2 * entries[i].second.size());
  }
  return r;
}

// A caller's item record of 3117 and 3119.
std::vector<BYTE> Item(INT index, const std::u16string& code, const std::u16string& description = u"") {
  std::vector<BYTE> r(8 + kApi, 0);
  Put32(r.data(), 0, static_cast<DWORD>(index));
  std::memcpy(&r[8], code.data(), 2 * code.size());
  std::memcpy(&r[8 + 18], description.data(), 2 * description.size());
  return r;
}

// A caller's user-name record of 3137 and 3138.
std::vector<BYTE> Names(const std::u16string& code, DWORD count, size_t nameLength = 5) {
  std::vector<BYTE> r(24 + 256 * 100, 0);
  std::memcpy(r.data(), code.data(), 2 * code.size());
  Put32(r.data(), 20, count);
  for (DWORD i = 0; i < count; ++i) {
    std::u16string name(nameLength, u'a');
    name[0] = static_cast<char16_t>(u'A' + i % 26);
    std::memcpy(&r[24 + 256 * i], name.data(), 2 * std::min<size_t>(name.size(), 128));
  }
  return r;
}

class Accounting : public widetest::PrinterWideFixture {
 protected:
  std::vector<std::u16string> Codes() {
    std::vector<BYTE> r(4 + kApi * 10, 0);
    Put32(r.data(), 0, 10);
    EXPECT_EQ(dc_->GetData(3115, r.data()), 1) << Recorded();
    std::vector<std::u16string> codes;
    for (DWORD i = 0; i < Get32(r.data(), 0); ++i) codes.emplace_back(reinterpret_cast<const char16_t*>(&r[4 + kApi * i]));
    return codes;
  }
  std::u16string Description(const std::u16string& code) {
    std::vector<BYTE> r = Item(0, code);
    EXPECT_EQ(dc_->GetData(3117, r.data()), 1) << Recorded();
    return reinterpret_cast<const char16_t*>(&r[8 + 18]);
  }
};

TEST_F(Accounting, ModesAreStoredAndReadBack) {
  struct Case {
    INT mode;
    BYTE b20, b21;
    DWORD bits;  // of flags word 2
  } cases[] = {
      {0, 0, 0, 0},           {1, 1, 0, 0x4},      {2, 0, 0, 0x14},
      {3, 0, 1, 0x4},         {4, 0, 1, 0x14},     {5, 0, 0, 0x1000014},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    setup_.sAdminFlags.dwFlags = 0xFFFFFFFF;
    INT r[4] = {c.mode, 0, 0, 0};
    ASSERT_EQ(dc_->SetData(3109, r), 1) << Recorded();
    EXPECT_EQ(setup_.sAdminFlags.bFixedCode, c.b20);
    EXPECT_EQ(setup_.sAdminFlags.bCodeList, c.b21);
    EXPECT_EQ(setup_.sAdminFlags.dwFlags & 0x1000014u, c.bits);
    EXPECT_EQ(setup_.sAdminFlags.dwFlags & ~0x1000014u, ~0x1000014u) << "other bits stay";
    r[0] = -1;
    ASSERT_EQ(dc_->GetData(3109, r), 1);
    EXPECT_EQ(r[0], c.mode);
  }
  INT r[4] = {6, 0, 0, 0};
  EXPECT_EQ(dc_->SetData(3109, r), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 4u);

  // Mode 1 takes a valid code from the second slot; a letter keeps the old one.
  INT withCode[4] = {1};
  std::memcpy(&withCode[1], "12345678", 8);
  ASSERT_EQ(dc_->SetData(3109, withCode), 1);
  EXPECT_STREQ(setup_.sAdminFlags.szManageCode, "12345678");
  std::memcpy(&withCode[1], "1234a678", 8);
  ASSERT_EQ(dc_->SetData(3109, withCode), 1);
  EXPECT_STREQ(setup_.sAdminFlags.szManageCode, "12345678");
}

TEST_F(Accounting, ListWithDuplicatesAddsAndDeletes) {
  std::vector<BYTE> dup = ApiList({{u"1", u"One"}, {u"1", u"Again"}});
  EXPECT_EQ(dc_->SetData(3115, dup.data()), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 12u);
  EXPECT_FALSE(Queued(u"JtManageListCount"));

  std::vector<BYTE> list = ApiList({{u"1", u"One"}, {u"2", u"Two"}, {u"3", u"Three"}});
  ASSERT_EQ(dc_->SetData(3115, list.data()), 1);
  std::vector<BYTE> stored;
  ASSERT_TRUE(Queued(u"JtManageList2W", &stored));
  EXPECT_EQ(stored.size(), 3 * kWide);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(&stored[kWide + 18])), u"Two");
  EXPECT_EQ(Codes(), (std::vector<std::u16string>{u"1", u"2", u"3"}));

  std::vector<BYTE> small(4 + 2 * kApi, 0);
  Put32(small.data(), 0, 2);
  EXPECT_EQ(dc_->GetData(3115, small.data()), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 4u);
  EXPECT_EQ(Get32(small.data(), 0), 3u);

  // An existing code changes only its description; index 0 appends, 1 inserts.
  std::vector<BYTE> item = Item(0, u"2", u"Deux");
  ASSERT_EQ(dc_->SetData(3117, item.data()), 1);
  EXPECT_EQ(Description(u"2"), u"Deux");
  item = Item(0, u"4", u"Four");
  ASSERT_EQ(dc_->SetData(3117, item.data()), 1);
  item = Item(1, u"5", u"Five");
  ASSERT_EQ(dc_->SetData(3117, item.data()), 1);
  EXPECT_EQ(Codes(), (std::vector<std::u16string>{u"1", u"5", u"2", u"3", u"4"}));
  for (const std::u16string bad : {u"12a", u"123456789"}) {
    item = Item(0, bad, u"x");
    EXPECT_EQ(dc_->SetData(3117, item.data()), 0);
    EXPECT_EQ(dc_->GetLastErrorCode(), 107u);
  }
  item = Item(0, u"9", std::u16string(33, u'd'));
  EXPECT_EQ(dc_->SetData(3117, item.data()), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 107u);

  // Deleting by index equal to the count finds nothing.
  item = Item(5, u"");
  EXPECT_EQ(dc_->SetData(3119, item.data()), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 110u);
  item = Item(1, u"");
  ASSERT_EQ(dc_->SetData(3119, item.data()), 1);
  EXPECT_EQ(Codes(), (std::vector<std::u16string>{u"1", u"2", u"3", u"4"}));

  // Count 0 deletes the three values.
  INT none[1] = {0};
  ASSERT_EQ(dc_->SetData(3115, none), 1);
  for (const char16_t* name : {u"JtManageListCount", u"JtManageList2A", u"JtManageList2W"})
    EXPECT_TRUE(QueuedDeletion(name)) << std::u16string(name).size();
  EXPECT_TRUE(Codes().empty());
}

TEST_F(Accounting, DeletingTheOnlyEntryLeavesAnEmptyList) {
  std::vector<BYTE> item = Item(0, u"7", u"Seven");
  ASSERT_EQ(dc_->SetData(3117, item.data()), 1);
  ASSERT_EQ(dc_->SetData(3119, item.data()), 1);
  std::vector<BYTE> count, data = {1};
  ASSERT_TRUE(Queued(u"JtManageListCount", &count));
  EXPECT_EQ(Get32(count.data(), 0), 0u);
  ASSERT_TRUE(Queued(u"JtManageList2W", &data));
  EXPECT_TRUE(data.empty());
}

TEST_F(Accounting, OldDriversUseTheNarrowForm) {
  std::vector<BYTE> list = ApiList({{u"1", u"One"}, {u"2", u"Two"}});
  ASSERT_EQ(dc_->SetData(3115, list.data()), 1);  // wide, driver 6.3
  DriverControlTestAccess::DriverFileVersion(*dc_) = widetest::kVersion62;
  list = ApiList({{u"8", u"Eight"}});
  ASSERT_EQ(dc_->SetData(3115, list.data()), 1);
  std::vector<BYTE> narrow;
  ASSERT_TRUE(Queued(u"JtManageList2A", &narrow));
  ASSERT_EQ(narrow.size(), kNarrow);
  EXPECT_STREQ(reinterpret_cast<const char*>(&narrow[0]), "8");
  EXPECT_STREQ(reinterpret_cast<const char*>(&narrow[9]), "Eight");
  EXPECT_TRUE(QueuedDeletion(u"JtManageList2W")) << "readers would keep preferring it";
  EXPECT_EQ(Codes(), (std::vector<std::u16string>{u"8"}));

  std::vector<BYTE> names = Names(u"8", 1);
  EXPECT_EQ(dc_->SetData(3137, names.data()), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 21u);
  EXPECT_EQ(dc_->GetData(3137, names.data()), 0);
  EXPECT_EQ(Get32(names.data(), 20), 0u);
}

TEST_F(Accounting, UserNamesPerCode) {
  std::vector<BYTE> list = ApiList({{u"1", u"One"}, {u"2", u"Two"}});
  ASSERT_EQ(dc_->SetData(3115, list.data()), 1);
  std::vector<BYTE> names = Names(u"2", 98);
  ASSERT_EQ(dc_->SetData(3137, names.data()), 1) << Recorded();
  names = Names(u"2", 3);
  EXPECT_EQ(dc_->SetData(3138, names.data()), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 132u);
  names = Names(u"2", 2);
  ASSERT_EQ(dc_->SetData(3138, names.data()), 1);
  std::vector<BYTE> stored;
  ASSERT_TRUE(Queued(u"JtManageList2W", &stored));
  const char16_t* last = reinterpret_cast<const char16_t*>(&stored[kWide + 84 + 256 * 99]);
  EXPECT_EQ(std::u16string(last), u"Baaaa");

  // The getter reports the number when the room is too small.
  std::vector<BYTE> out = Names(u"2", 0);
  Put32(out.data(), 20, 10);
  EXPECT_EQ(dc_->GetData(3137, out.data()), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 132u);
  EXPECT_EQ(Get32(out.data(), 20), 100u);
  Put32(out.data(), 20, 100);
  ASSERT_EQ(dc_->GetData(3137, out.data()), 1);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(&out[24])), u"Aaaaa");

  // Names over 127 characters and codes over 8 are refused, nothing changed.
  names = Names(u"1", 1, 128);
  EXPECT_EQ(dc_->SetData(3137, names.data()), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 15u);
  names = Names(u"123456789", 1);
  EXPECT_EQ(dc_->SetData(3137, names.data()), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 15u);
  names = Names(u"3", 1);
  EXPECT_EQ(dc_->SetData(3137, names.data()), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 110u);
  std::vector<BYTE> after;
  ASSERT_TRUE(Queued(u"JtManageList2W", &after));
  EXPECT_EQ(after, stored);
}

// A stored list is used only as far as whole entries and the count reach.
TEST_F(Accounting, StoredListsAreOutsideInput) {
  const DWORD count = 5;
  ASSERT_TRUE(dc_->QueueRegData(h_, "JtManageListCount", REG_DWORD, &count, 4));
  std::vector<BYTE> wide(kWide + 100, 0xFF);  // one whole entry without terminators
  ASSERT_TRUE(dc_->QueueRegData(h_, "JtManageList2W", REG_BINARY, wide.data(), static_cast<DWORD>(wide.size())));
  std::vector<BYTE> r(4 + kApi * 10, 0);
  Put32(r.data(), 0, 10);
  ASSERT_EQ(dc_->GetData(3115, r.data()), 1);
  EXPECT_EQ(Get32(r.data(), 0), 1u);
  EXPECT_EQ(reinterpret_cast<const char16_t*>(&r[4])[0], 0) << "a code without terminator is no code";
}

TEST_F(Accounting, SpecificAccountId) {
  mdtest::CTestPrinterData pd;
  ASSERT_TRUE(pd.Setup(nullptr, pdtest::kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  DriverControlTestAccess::SetPrinterData(*dc_, &pd);
  char code[16] = "4711";
  ASSERT_EQ(dc_->SetData(3130, code), 1) << Recorded();
  EXPECT_EQ(setup_.sAdminFlags.bFixedCode, 1);
  EXPECT_STREQ(setup_.sAdminFlags.szManageCode, "4711");
  EXPECT_EQ(Stored(u"ZvJobAccountClient"), std::vector<BYTE>({'4', '7', '1', '1', 0, 0, 0, 0, 0, 0}));
  std::strcpy(code, "47x1");
  EXPECT_EQ(dc_->SetData(3130, code), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 107u);
  char out[16] = {};
  ASSERT_EQ(dc_->GetData(3130, out), 1);
  EXPECT_STREQ(out, "4711");

  // A user who may not change the printer's data: only in mode 1, kept in his key.
  CDriverControl user;
  const HANDLE hUse = OpenAsUser(user);
  setup_.sAdminFlags.dwFlags |= 0x10;  // mode 2
  std::strcpy(code, "99");
  EXPECT_EQ(user.SetData(3130, code), 0);
  EXPECT_EQ(user.GetLastErrorCode(), 17u);
  setup_.sAdminFlags.dwFlags &= ~0x10u;
  ASSERT_EQ(user.SetData(3130, code), 1) << user.GetLastErrorCode();
  EXPECT_STREQ(setup_.sAdminFlags.szManageCode, "4711");
  char mine[16] = {};
  ASSERT_EQ(user.GetData(3130, mine), 1);
  EXPECT_STREQ(mine, "99");
  Detach(user, hUse);
  DriverControlTestAccess::SetPrinterData(*dc_, nullptr);
}

// The code of a job, with the printer-interface library's dialog scripted.
class AccountingDialog : public Accounting {
 protected:
  using Script = void (*)(int, const char*, const char*, const char*);
  using Calls = int (*)();
  void SetUp() override {
    Accounting::SetUp();
    folder_ = std::filesystem::temp_directory_path() / ("zv-codedialog-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    std::filesystem::copy_file(ZV_FW_CODEDIALOG_PATH, folder_ / "VQUU84RE.DLL",
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(zv::spooler::InstallDriverFiles(pdtest::kDriverName, {folder_ / "VQUU84RE.DLL"}));
    module_ = LoadLibraryW((zv::spooler::DriverDirectory() + u"\\VQUU84RE.DLL").c_str());
    ASSERT_NE(module_, nullptr);
    script_ = reinterpret_cast<Script>(GetProcAddress(module_, "ZvCodeDialogScript"));
    calls_ = reinterpret_cast<Calls>(GetProcAddress(module_, "ZvCodeDialogCalls"));
    ASSERT_TRUE(script_ && calls_);
    ASSERT_TRUE(pd_.Setup(nullptr, pdtest::kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    pd_.UseSetup();
    DriverControlTestAccess::SetPrinterData(*dc_, &pd_);
    UseModel({.h190 = 1u << 12, .h198 = 1u << 26, .h206 = 1u << 23});
  }
  void TearDown() override {
    DriverControlTestAccess::SetPrinterData(*dc_, nullptr);
    if (module_) FreeLibrary(module_);
    // The library names the test driver's configuration file: other tests
    // read that file's (missing) version.
    DeleteFileW((zv::spooler::DriverDirectory() + u"\\VQUU84RE.DLL").c_str());
    std::filesystem::remove_all(folder_);
    Accounting::TearDown();
  }
  std::string Code(INT* pnResult) {
    char buffer[400];
    std::memset(buffer, '#', sizeof(buffer));
    *pnResult = dc_->GetData(3101, buffer);
    return std::string(buffer, strnlen(buffer, sizeof(buffer)));
  }
  void Mode(INT mode) {
    INT r[4] = {mode};
    ASSERT_EQ(dc_->SetData(3109, r), 1);
  }
  std::filesystem::path folder_;
  HMODULE module_ = nullptr;
  Script script_ = nullptr;
  Calls calls_ = nullptr;
  mdtest::CTestPrinterData pd_;
};

TEST_F(AccountingDialog, CodeOfAJob) {
  std::strcpy(setup_.sAdminFlags.szManageCode, "1111");
  INT result = 0;
  // Off: false, nothing recorded.
  Mark();
  EXPECT_EQ(Code(&result), "");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Recorded(), "Mark/77");
  // Mode 1: the stored code, no dialog.
  script_(1, "2222", "", "");
  Mode(1);
  EXPECT_EQ(Code(&result), "1111");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(calls_(), 0);
  // Modes 2 to 5: the dialog; cancelling gives success and no code.
  for (INT mode : {2, 3, 4, 5}) {
    SCOPED_TRACE(mode);
    Mode(mode);
    script_(2, "", "", "");
    EXPECT_EQ(Code(&result), "");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Recorded(), "GetJobAccountingCode/0");
    EXPECT_EQ(calls_(), 1);
    script_(1, "2222", "", "");
    EXPECT_EQ(Code(&result), "2222");
    EXPECT_EQ(calls_(), 1);
  }
  // The model must offer the dialog.
  UseModel({.h190 = 1u << 12});
  Code(&result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 11u);
}

// The login of a job in the prompting modes comes from the dialog, which
// fills the printer-data object's setup record.
TEST_F(AccountingDialog, LoginOfAJobFromTheDialog) {
  setup_.sAdminFlags2.bUserLogin = 1;
  setup_.sAdminFlags2.bPrompt = 1;
  char out[400] = {};
  script_(2, "", "", "");
  ASSERT_EQ(dc_->GetData(3110, out), 1) << Recorded();
  EXPECT_STREQ(out, "");
  EXPECT_EQ(Recorded(), "GetUserLoginCode/0");
  script_(1, "", "dlguser", "dlgpw");
  ASSERT_EQ(dc_->GetData(3110, out), 1) << Recorded();
  EXPECT_STREQ(out, "dlguser,dlgpw");
  EXPECT_EQ(calls_(), 1);
  EXPECT_STREQ(setup_.sAdminFlags2.szUserID, "dlguser") << "the setup record in use is refreshed";
}

}  // namespace
