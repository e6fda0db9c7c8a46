// Job storage with its job-ID values, job name and the prologue switch of the
// settings object (features 80 to 84 and 100).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/password_cipher.h"
#include "settings_accessor_fixture.h"
#include "settings_test_support.h"

namespace {

constexpr DWORD kRetentionOn = 1u << 20;
constexpr DWORD kAltOn = 1u << 30;

#pragma pack(push, 1)
struct JobStorageRecord {
  INT mode;
  BYTE ask;
  BYTE reserved;
  char16_t id[33];
};
#pragma pack(pop)
static_assert(sizeof(JobStorageRecord) == 72);
static_assert(offsetof(JobStorageRecord, id) == 6);

JobStorageRecord Storage(INT mode, BYTE ask, const std::u16string& id) {
  JobStorageRecord r{};
  r.mode = mode;
  r.ask = ask;
  std::memcpy(r.id, id.data(), 2 * std::min<size_t>(id.size(), 32));
  return r;
}

// A settings object on a working DEVMODE and a model, attached to one of the
// test printers.
class JobSettings : public settingstest::AttachedControlFixture {
 protected:
  void SetUp() override {
    AttachedControlFixture::SetUp();
    devMode_ = mdtest::MakeDevMode(DMPAPER_A4);
    DriverControlTestAccess::SetDevMode(*dc_, reinterpret_cast<DEVMODEW*>(devMode_.data()));
    ASSERT_NE(dc_->GetMainBlock(), nullptr);
    UseModel(0);
  }
  void TearDown() override {
    unsetenv("ZV_USER");
    AttachedControlFixture::TearDown();
  }
  void UseModel(DWORD h190) {
    accessortest::ModelSpec spec;
    spec.h190 = h190;
    DriverControlTestAccess::SetModelData(*dc_, accessortest::BuildModel(spec));
  }
  PDMAIN& Main() { return *dc_->GetMainBlock(); }

  // The printer-data value as stored, or empty when there is none.
  std::vector<BYTE> PrinterValue(HANDLE h, const char16_t* name) {
    DWORD type = 0, needed = 0;
    GetPrinterDataW(h, name, &type, nullptr, 0, &needed);
    std::vector<BYTE> v(needed);
    if (needed && GetPrinterDataW(h, name, &type, v.data(), needed, &needed) != ERROR_SUCCESS) v.clear();
    return v;
  }
  std::vector<BYTE> UserValue(CDriverControl& dc, const char* name) {
    std::vector<BYTE> v(300);
    DWORD cb = static_cast<DWORD>(v.size());
    if (dc.GetUserRegValue(name, v.data(), &cb, nullptr) != ERROR_SUCCESS) return {};
    v.resize(cb);
    return v;
  }
  static std::string Deciphered(const std::vector<BYTE>& v) {
    return ReadStoredPassword(v.data(), static_cast<int>(v.size()));
  }
  JobStorageRecord Read(CDriverControl& dc) {
    JobStorageRecord r{};
    EXPECT_EQ(dc.GetData(80, &r), 1);
    return r;
  }

  std::vector<BYTE> devMode_;
};

TEST_F(JobSettings, ModesAndTheirOnBits) {
  struct Row {
    INT mode;
    bool on;
  };
  const Row rows[] = {{0, true}, {1, true}, {5, true}, {10, true}, {4, false}};
  for (const Row& r : rows) {
    Main().dwJobRetention = 0xFFFFFFFFu;
    Main().JobStorage.dwAltMode = r.on ? 0 : 0xFFFFFFFFu;
    JobStorageRecord rec = Storage(r.mode, 0, u"");
    ASSERT_EQ(dc_->SetData(80, &rec), 1) << r.mode;
    EXPECT_EQ(Main().dwJobRetention, (0xFFF00000u & ~(r.on ? 0 : kRetentionOn)) | static_cast<DWORD>(r.mode));
    EXPECT_EQ(Main().JobStorage.dwAltMode, r.on ? kAltOn : ~kAltOn) << r.mode;
    EXPECT_EQ(Read(*dc_).mode, r.mode);
  }
  // Mode 11 is refused and changes nothing.
  const DWORD before = Main().dwJobRetention;
  JobStorageRecord rec = Storage(11, 0, u"");
  EXPECT_EQ(dc_->SetData(80, &rec), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 8u);
  EXPECT_EQ(Main().dwJobRetention, before);
}

TEST_F(JobSettings, OnBitFormFollowsTheModel) {
  const ModelHeaderFlag kRetention = model_header::kJobRetentionStorage;
  struct Row {
    mdtest::FlagList flags;
    DWORD retention, alt;
    INT read;
  };
  const Row rows[] = {
      {{kRetention}, 2 | kAltOn, kAltOn, 4},  // first form: bit 30 alone is off
      {{kRetention}, 3 | kRetentionOn, 0, 3},
      {{}, 3 | kRetentionOn, 0, 4},  // second form: bit 20 alone is off
      {{}, 3, kAltOn, 3},
      {{}, 12, kAltOn, 4},  // a stored mode past 10 reads as off
  };
  for (const Row& r : rows) {
    const DWORD h190 = mdtest::WordOf(r.flags, 190);
    UseModel(h190);
    Main().dwJobRetention = r.retention;
    Main().JobStorage.dwAltMode = r.alt;
    EXPECT_EQ(Read(*dc_).mode, r.read) << h190 << " " << r.retention;
  }
}

TEST_F(JobSettings, IdStoredEncipheredInThePrinterDataOfALocalPrinter) {
  JobStorageRecord rec = Storage(2, 0, u"ab12");
  Main().wAskJobId = 1;
  ASSERT_EQ(dc_->SetData(80, &rec), 1);
  EXPECT_EQ(Main().wAskJobId, 0);
  for (const char16_t* name : {u"JobId", u"JobJSId"}) {
    const std::vector<BYTE> v = PrinterValue(h_, name);
    ASSERT_EQ(v.size(), 5u);
    EXPECT_NE(std::memcmp(v.data(), "ab12", 4), 0) << "kept in clear";
    EXPECT_EQ(Deciphered(v), "ab12");
  }
  EXPECT_TRUE(UserValue(*dc_, "JobId").empty());
  JobStorageRecord back = Read(*dc_);
  EXPECT_EQ(back.mode, 2);
  EXPECT_EQ(back.ask, 0);
  EXPECT_EQ(std::u16string(back.id), u"ab12");

  // Asking at print time drops the stored ID.
  rec = Storage(3, 1, u"zzzz");
  ASSERT_EQ(dc_->SetData(80, &rec), 1);
  EXPECT_EQ(Main().wAskJobId, 1);
  EXPECT_TRUE(PrinterValue(h_, u"JobId").empty());
  EXPECT_TRUE(PrinterValue(h_, u"JobJSId").empty());
  back = Read(*dc_);
  EXPECT_EQ(back.mode, 3);
  EXPECT_EQ(back.ask, 1);
  EXPECT_EQ(back.id[0], 0);
  // Deleting again, with nothing stored, is harmless.
  ASSERT_EQ(dc_->SetData(80, &rec), 1);
}

TEST_F(JobSettings, IdOverItsFieldIsRefusedNotCut) {
  // 17 two-byte characters: 34 UTF-8 bytes.
  JobStorageRecord rec = Storage(2, 0, std::u16string(17, u'\u00e9'));
  Main().dwJobRetention = 7 | kRetentionOn;
  EXPECT_EQ(dc_->SetData(80, &rec), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 15u);
  EXPECT_EQ(Main().dwJobRetention, 7 | kRetentionOn);
  EXPECT_TRUE(PrinterValue(h_, u"JobId").empty());
  // 16 of them fit exactly.
  rec = Storage(2, 0, std::u16string(16, u'\u00e9'));
  ASSERT_EQ(dc_->SetData(80, &rec), 1);
  EXPECT_EQ(PrinterValue(h_, u"JobId").size(), 33u);
  EXPECT_EQ(std::u16string(Read(*dc_).id), std::u16string(16, u'\u00e9'));
}

TEST_F(JobSettings, StoredValueLongerThanTheFieldIsNoId) {
  Main().dwJobRetention = 2 | kRetentionOn;
  Main().JobStorage.dwAltMode = kAltOn;
  std::vector<BYTE> longValue(200, 'x');
  ASSERT_EQ(SetPrinterDataW(h_, u"JobId", REG_SZ, longValue.data(), 200), static_cast<DWORD>(ERROR_SUCCESS));
  JobStorageRecord back = Storage(0, 0, u"old");
  ASSERT_EQ(dc_->GetData(80, &back), 1);
  EXPECT_EQ(back.mode, 2);
  EXPECT_EQ(back.id[0], 0);
  // An older value kept in clear still reads.
  ASSERT_EQ(SetPrinterDataW(h_, u"JobId", REG_SZ, reinterpret_cast<const BYTE*>("9876"), 5),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(std::u16string(Read(*dc_).id), u"9876");
}

TEST_F(JobSettings, ConnectionKeepsTheIdPerUser) {
  HANDLE hConn = settingstest::OpenWithAccess(pdtest::kConnection, 0);
  ASSERT_NE(hConn, nullptr);
  CDriverControl conn;
  DriverControlTestAccess::Attach(conn, hConn, "\\\\srv\\Shared Laser");
  DriverControlTestAccess::SetDevMode(conn, reinterpret_cast<DEVMODEW*>(devMode_.data()));
  DriverControlTestAccess::SetModelData(conn, accessortest::BuildModel({}));
  EXPECT_FALSE(conn.IsLocalPrinter());
  EXPECT_TRUE(dc_->IsLocalPrinter());

  JobStorageRecord rec = Storage(2, 0, u"4711");
  ASSERT_EQ(conn.SetData(80, &rec), 1);
  EXPECT_TRUE(PrinterValue(hConn, u"JobId").empty());
  EXPECT_EQ(Deciphered(UserValue(conn, "JobId")), "4711");
  EXPECT_EQ(Deciphered(UserValue(conn, "JobJSId")), "4711");
  EXPECT_EQ(std::u16string(Read(conn).id), u"4711");

  rec = Storage(2, 1, u"");
  ASSERT_EQ(conn.SetData(80, &rec), 1);
  EXPECT_TRUE(UserValue(conn, "JobId").empty());
  EXPECT_TRUE(UserValue(conn, "JobJSId").empty());
  DriverControlTestAccess::Attach(conn, nullptr, nullptr);
  ClosePrinter(hConn);
}

TEST_F(JobSettings, UserWithoutWriteAccessKeepsTheIdToHimself) {
  zv::spooler::SetAdministrator(false);
  setenv("ZV_USER", "first", 1);
  HANDLE hUse = settingstest::OpenWithAccess(pdtest::kLocalPrinter, PRINTER_ACCESS_USE);
  ASSERT_NE(hUse, nullptr);
  CDriverControl user;
  DriverControlTestAccess::Attach(user, hUse, "Office Laser");
  DriverControlTestAccess::SetDevMode(user, reinterpret_cast<DEVMODEW*>(devMode_.data()));
  DriverControlTestAccess::SetModelData(user, accessortest::BuildModel({}));

  JobStorageRecord rec = Storage(3, 0, u"secret");
  ASSERT_EQ(user.SetData(80, &rec), 1);
  EXPECT_TRUE(PrinterValue(h_, u"JobId").empty());
  EXPECT_EQ(std::u16string(Read(user).id), u"secret");

  setenv("ZV_USER", "second", 1);
  JobStorageRecord other = Storage(0, 0, u"");
  ASSERT_EQ(user.GetData(80, &other), 1);
  EXPECT_EQ(other.mode, 3);
  EXPECT_EQ(other.id[0], 0) << "another user sees the first one's ID";
  DriverControlTestAccess::Attach(user, nullptr, nullptr);
  ClosePrinter(hUse);
}

TEST_F(JobSettings, JobName) {
  INT v = 2;
  ASSERT_EQ(dc_->SetData(81, &v), 1);
  EXPECT_EQ(Main().JobName.bCustomJobName & 1u, 1u);
  v = 0;
  ASSERT_EQ(dc_->GetData(81, &v), 1);
  EXPECT_EQ(v, 2);
  v = 3;
  EXPECT_EQ(dc_->SetData(81, &v), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 8u);

  // The application-name switch is refused while the custom name is on.
  v = 1;
  EXPECT_EQ(dc_->SetData(82, &v), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 13u);

  const std::string longName(100, 'n');
  ASSERT_EQ(dc_->SetData(83, const_cast<char*>(longName.c_str())), 1);
  EXPECT_EQ(std::string(Main().JobName.szCustomJobName), std::string(79, 'n'));
  char buffer[80] = {};
  ASSERT_EQ(dc_->GetData(83, buffer), 1);
  EXPECT_EQ(std::string(buffer), std::string(79, 'n'));

  // An empty name clears both the short and the extended name.
  std::strcpy(Main().JobNameEx.szCustomJobNameEx, "extended");
  char empty[1] = {0};
  ASSERT_EQ(dc_->SetData(83, empty), 1);
  EXPECT_EQ(Main().JobName.szCustomJobName[0], 0);
  EXPECT_EQ(Main().JobNameEx.szCustomJobNameEx[0], 0);

  v = 1;
  ASSERT_EQ(dc_->SetData(81, &v), 1);
  EXPECT_EQ(dc_->SetData(83, const_cast<char*>("x")), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 13u);
  EXPECT_EQ(dc_->GetData(83, buffer), 0);
  ASSERT_EQ(dc_->SetData(82, &v), 1);
  EXPECT_EQ(Main().bNoApplicationName & 1, 1);
  v = 0;
  ASSERT_EQ(dc_->GetData(82, &v), 1);
  EXPECT_EQ(v, 1);

  struct Row {
    INT set;
    BYTE stored;
  } rows[] = {{0, 1}, {1, 0}};
  for (const Row& r : rows) {
    v = r.set;
    ASSERT_EQ(dc_->SetData(84, &v), 1);
    EXPECT_EQ(Main().bJobNameOverwrite, r.stored);
    v = -1;
    ASSERT_EQ(dc_->GetData(84, &v), 1);
    EXPECT_EQ(v, r.set);
  }
  v = 2;
  EXPECT_EQ(dc_->SetData(84, &v), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 8u);
}

TEST_F(JobSettings, PrologueSwitch) {
  INT v = 1;
  EXPECT_EQ(dc_->SetData(100, &v), 0);
  EXPECT_EQ(dc_->GetLastErrorCode(), 5u);
  struct {
    PrivateBlockHeader header;
    DWORD enable;
  } block{{kPrivateBlockSignature, kBlockIdPrologEpilog, 0, kPrivateBlockVersion, 0, 20}, 0};
  DriverControlTestAccess::SetProEpiBlock(*dc_, &block.header);
  v = 7;
  ASSERT_EQ(dc_->SetData(100, &v), 1);
  EXPECT_EQ(block.enable, 1u);
  v = 0;
  ASSERT_EQ(dc_->GetData(100, &v), 1);
  EXPECT_EQ(v, 1);
  v = 0;
  ASSERT_EQ(dc_->SetData(100, &v), 1);
  EXPECT_EQ(block.enable, 0u);
  DriverControlTestAccess::SetProEpiBlock(*dc_, nullptr);
}

}  // namespace
