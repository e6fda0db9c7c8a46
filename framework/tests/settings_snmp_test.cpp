// The SNMP settings of the settings object (feature 3106): the stored value
// "SNMPSetting" element by element, reading it back, earlier plain values,
// refusals, and the test whether the settings apply to the printer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "framework/modeldata/mdx_data.h"
#include "framework/password_cipher.h"
#include "framework/settings/driver_control.h"
#include "framework/snmp_setting.h"
#include "platform/com.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "printer_data_model_test_support.h"
#include "settings_test_support.h"
#include "snmp_settings_component.h"

namespace {

constexpr DWORD kSnmpBit = 1u << 23;  // model header +210

CMDXData* Model(DWORD h210) {
  mdtest::ModelImage m;
  m.Put<DWORD>(m.AddHeader() + 210, h210);
  auto* pModel = new CMDXData();
  const std::string file = mdtest::CompiledModelFile(m.Bytes());
  EXPECT_TRUE(pModel->ReadMDXBytes(file.data(), file.size()));
  return pModel;
}

SnmpSettingsRecord V1(const char16_t* read, const char16_t* write) {
  SnmpSettingsRecord r{};
  r.dwVersion = 1;
  zv::StrCopy(r.szReadCommunity, 33, read);
  zv::StrCopy(r.szWriteCommunity, 33, write);
  return r;
}

SnmpSettingsRecord V3(const char16_t* user, const char16_t* password, DWORD auth, DWORD enc) {
  SnmpSettingsRecord r{};
  r.dwVersion = 2;
  zv::StrCopy(r.szUserName, 33, user);
  zv::StrCopy(r.szPassword, 33, password);
  r.dwAuthMode = auth;
  r.dwEncMode = enc;
  return r;
}

class SettingsSnmp : public settingstest::AttachedControlFixture {
 protected:
  void SetUp() override {
    settingstest::AttachedControlFixture::SetUp();
    std::memset(&setup_, 0, sizeof(setup_));
    DriverControlTestAccess::SetSetup(*dc_, &setup_);
    DriverControlTestAccess::SetModelData(*dc_, Model(kSnmpBit));
  }
  void TearDown() override {
    zvtest::UnregisterSnmpSettingsComponent();
    settingstest::AttachedControlFixture::TearDown();
  }
  // The object's view of "SNMPSetting" (pending changes first); "(none)".
  std::u16string Stored() {
    DWORD type = 0, cb = 0;
    BYTE* p = dc_->LoadRegDataMemCached(h_, "SNMPSetting", &type, &cb);
    if (!p) return u"(none)";
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    std::u16string text(reinterpret_cast<const char16_t*>(p), cb / 2);
    std::free(p);
    EXPECT_TRUE(!text.empty() && text.back() == u'\0') << "stored with its terminator";
    if (!text.empty()) text.pop_back();
    return text;
  }
  void StorePlain(const std::u16string& text) {
    ASSERT_EQ(SetPrinterDataW(h_, u"SNMPSetting", REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>((text.size() + 1) * 2)),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  SnmpSettingsRecord Get() {
    SnmpSettingsRecord r;
    std::memset(&r, 0xAB, sizeof(r));
    EXPECT_TRUE(dc_->GetSNMPSettings(&r));
    ExpectRecorded("GetSNMPSettings", 0);
    return r;
  }
  void ExpectRecorded(const char* name, DWORD code) {
    EXPECT_STREQ(dc_->GetLastCallName(), name);
    EXPECT_EQ(dc_->GetLastErrorCode(), code) << name;
  }

  PRINTER_SETUP setup_;
};

// The element texts of a stored value, with every enciphered text deciphered
// and written as "{text}".
std::u16string Readable(const std::u16string& stored) {
  std::string utf8 = zv::Utf16ToUtf8(stored);
  static const std::regex hex(">([0-9A-F]{128})<");
  std::string out;
  std::smatch m;
  std::string rest = utf8;
  while (std::regex_search(rest, m, hex)) {
    out += m.prefix().str() + ">{" + zv::Utf16ToUtf8(zv::snmp::DecipherText(zv::Utf8ToUtf16(m[1].str()))) + "}<";
    rest = m.suffix().str();
  }
  return zv::Utf8ToUtf16(out + rest);
}

std::u16string Elements(const char16_t* version, const char16_t* read, const char16_t* write, const char16_t* user,
                        const char16_t* pass, const char16_t* auth, const char16_t* enc, const char16_t* authMode,
                        const char16_t* encMode) {
  std::u16string s;
  const std::pair<const char16_t*, const char16_t*> e[] = {
      {u"SNMPVersion", version}, {u"ReadCommunity", read}, {u"WriteCommunity", write},
      {u"UserName", user},       {u"Pass", pass},          {u"Auth", auth},
      {u"Enc", enc},             {u"AuthMode", authMode},  {u"EncMode", encMode}};
  for (auto [name, text] : e) s += u"<" + std::u16string(name) + u">" + text + u"</" + name + u">";
  return s;
}

TEST_F(SettingsSnmp, WriterTableStoresEveryElementAndReadsBack) {
  const struct {
    const char* name;
    SnmpSettingsRecord record;
    std::u16string stored;  // enciphered texts as {clear}
    DWORD authBack, encBack;
  } rows[] = {
      {"v1", V1(u"site-ro", u"site-rw"),
       Elements(u"v1v2c", u"{site-ro}", u"{site-rw}", u"", u"", u"Off", u"Off", u"MD5", u"DES"), 0, 0},
      {"v3 auth off, encryption 2", V3(u"operator", u"12345678", 0, 2),
       Elements(u"v3", u"", u"", u"operator", u"{12345678}", u"Off", u"Off", u"MD5", u"DES"), 0, 0},
      {"v3 SHA1, no encryption", V3(u"operator", u"pass-phrase", 2, 0),
       Elements(u"v3", u"", u"", u"operator", u"{pass-phrase}", u"On", u"Off", u"SHA1", u"AES"), 2, 0},
      {"v3 MD5 DES", V3(u"op", u"pass-phrase", 1, 1),
       Elements(u"v3", u"", u"", u"op", u"{pass-phrase}", u"On", u"On", u"MD5", u"DES"), 1, 1},
      {"v3 MD5 AES", V3(u"op", u"pass-phrase", 1, 2),
       Elements(u"v3", u"", u"", u"op", u"{pass-phrase}", u"On", u"On", u"MD5", u"AES"), 1, 2},
      {"v3 SHA1 AES", V3(u"op", u"pass-phrase", 2, 2),
       Elements(u"v3", u"", u"", u"op", u"{pass-phrase}", u"On", u"On", u"SHA1", u"AES"), 2, 2},
      {"v3 with 32 characters", V3(std::u16string(32, u'u').c_str(), std::u16string(32, u'p').c_str(), 2, 1),
       Elements(u"v3", u"", u"", std::u16string(32, u'u').c_str(), (u"{" + std::u16string(32, u'p') + u"}").c_str(),
                u"On", u"On", u"SHA1", u"DES"),
       2, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    SnmpSettingsRecord record = row.record;
    // The other version's fields are never written.
    if (record.dwVersion == 1) {
      zv::StrCopy(record.szUserName, 33, u"ignored");
      zv::StrCopy(record.szPassword, 33, u"ignored-password");
      record.dwAuthMode = 2;
    } else {
      zv::StrCopy(record.szReadCommunity, 33, u"ignored");
    }
    ASSERT_TRUE(dc_->SetSNMPSettings(&record));
    ExpectRecorded("SetSNMPSettings", 0);
    const std::u16string stored = Stored();
    EXPECT_EQ(Readable(stored), row.stored);
    for (const char* secret : {"site-ro", "site-rw", "12345678", "pass-phrase"})
      EXPECT_EQ(zv::Utf16ToUtf8(stored).find(secret), std::string::npos) << "never in clear: " << secret;

    const SnmpSettingsRecord back = Get();
    const SnmpSettingsRecord& want = row.record;
    EXPECT_EQ(back.dwVersion, want.dwVersion);
    EXPECT_EQ(std::u16string(back.szReadCommunity), std::u16string(want.szReadCommunity));
    EXPECT_EQ(std::u16string(back.szWriteCommunity), std::u16string(want.szWriteCommunity));
    EXPECT_EQ(std::u16string(back.szUserName), std::u16string(want.szUserName));
    EXPECT_EQ(std::u16string(back.szPassword), std::u16string(want.szPassword));
    EXPECT_EQ(back.dwAuthMode, row.authBack);
    EXPECT_EQ(back.dwEncMode, row.encBack);
  }
  // A save writes it; a new object reads the same.
  SnmpSettingsRecord v1 = V1(u"site-ro", u"site-rw");
  ASSERT_TRUE(dc_->SetSNMPSettings(&v1));
  ASSERT_TRUE(dc_->CommitPendingRegData(h_));
  CDriverControl fresh;
  DriverControlTestAccess::Attach(fresh, h_, "Office Laser");
  DriverControlTestAccess::SetModelData(fresh, Model(kSnmpBit));
  SnmpSettingsRecord back{};
  ASSERT_TRUE(fresh.GetSNMPSettings(&back));
  EXPECT_EQ(std::u16string(back.szReadCommunity), u"site-ro");
}

TEST_F(SettingsSnmp, RefusedRecordsChangeNothing) {
  SnmpSettingsRecord good = V1(u"a", u"b");
  ASSERT_TRUE(dc_->SetSNMPSettings(&good));
  const std::u16string before = Stored();
  SnmpSettingsRecord unterminated = V1(u"a", u"b");
  for (WCHAR& c : unterminated.szWriteCommunity) c = u'w';
  const std::u16string wide31(31, u'\u00E9');  // 62 bytes of UTF-8
  const std::u16string wide32(32, u'\u00E9');  // 64 bytes
  const struct {
    const char* name;
    SnmpSettingsRecord record;
  } rows[] = {
      {"v1 empty write community", V1(u"public", u"")},
      {"v1 empty read community", V1(u"", u"private")},
      {"v1 unterminated community", unterminated},
      {"v1 community over 63 UTF-8 bytes", V1(wide32.c_str(), u"b")},
      {"v3 password of 7 characters", V3(u"operator", u"1234567", 1, 1)},
      {"v3 password over 63 UTF-8 bytes", V3(u"operator", wide32.c_str(), 1, 1)},
      {"v3 empty user", V3(u"", u"12345678", 1, 1)},
      {"v3 authentication mode 3", V3(u"operator", u"12345678", 3, 1)},
      {"v3 encryption mode 3", V3(u"operator", u"12345678", 1, 3)},
      {"v3 user name with markup", V3(u"op<Pass>x", u"12345678", 1, 1)},
      {"v3 user name with >", V3(u"op>", u"12345678", 1, 1)},
      {"version 0", [] { auto r = V1(u"a", u"b"); r.dwVersion = 0; return r; }()},
      {"version 3", [] { auto r = V1(u"a", u"b"); r.dwVersion = 3; return r; }()},
  };
  for (const auto& row : rows) {
    SnmpSettingsRecord record = row.record;
    EXPECT_FALSE(dc_->SetSNMPSettings(&record)) << row.name;
    ExpectRecorded("SetSNMPSettings", 4);
    EXPECT_EQ(Stored(), before) << row.name;
  }
  SnmpSettingsRecord fits = V1(wide31.c_str(), u"b");
  EXPECT_TRUE(dc_->SetSNMPSettings(&fits)) << "62 bytes fit";
  EXPECT_EQ(std::u16string(Get().szReadCommunity), wide31);

  EXPECT_FALSE(dc_->SetSNMPSettings(nullptr));
  ExpectRecorded("SetSNMPSettings", 4);
  EXPECT_FALSE(dc_->GetSNMPSettings(nullptr));
  ExpectRecorded("GetSNMPSettings", 4);
}

TEST_F(SettingsSnmp, LockedOrUserOnlyObjectsMayNotSet) {
  SnmpSettingsRecord record = V1(u"a", u"b");
  zv::spooler::DenyPrinterData(std::u16string_view(pdtest::kLocalPrinter), true);
  EXPECT_FALSE(dc_->SetSNMPSettings(&record));
  ExpectRecorded("SetSNMPSettings", 17);
  zv::spooler::ClearDenials();
  ASSERT_TRUE(dc_->SetAdminPassword(const_cast<char*>("admin")));
  EXPECT_FALSE(dc_->SetSNMPSettings(&record));
  ExpectRecorded("SetSNMPSettings", 101);
  EXPECT_EQ(Stored(), u"(none)");
}

TEST_F(SettingsSnmp, StoredValuesOfOtherFormsAndNone) {
  // No value: version 1, both communities "public".
  SnmpSettingsRecord r = Get();
  EXPECT_EQ(r.dwVersion, 1u);
  EXPECT_EQ(std::u16string(r.szReadCommunity), u"public");
  EXPECT_EQ(std::u16string(r.szWriteCommunity), u"public");
  EXPECT_EQ(r.szUserName[0], 0);
  EXPECT_EQ(r.dwAuthMode, 0u);

  const std::u16string kCut(32, u'c');
  const struct {
    const char* name;
    std::u16string value;
    DWORD version;
    const char16_t* read;
    const char16_t* user;
    const char16_t* pass;
    DWORD auth, enc;
  } rows[] = {
      {"earlier plain communities",
       Elements(u"v1v2c", u"public", u"secret", u"", u"", u"Off", u"Off", u"MD5", u"DES"), 1, u"public", u"", u"", 0,
       0},
      {"plain v3 password, SHA-256 reads as 2",
       Elements(u"v3", u"", u"", u"admin", u"plain-pass", u"On", u"On", u"SHA-256", u"AES"), 2, u"", u"admin",
       u"plain-pass", 2, 2},
      {"other version text", Elements(u"V3", u"x", u"y", u"", u"", u"Off", u"Off", u"MD5", u"DES"), 1, u"x", u"", u"",
       0, 0},
      {"no version", u"<ReadCommunity>abc</ReadCommunity>", 1, u"abc", u"", u"", 2, 2},
      {"Auth not mistaken for AuthMode", u"<AuthMode>MD5</AuthMode><Enc>Off</Enc>", 1, u"", u"", u"", 1, 0},
      {"undecipherable block", u"<ReadCommunity>" + std::u16string(128, u'A') + u"</ReadCommunity>", 1, u"", u"",
       u"", 2, 2},
      {"long plain text cut to 32", u"<ReadCommunity>" + std::u16string(40, u'c') + u"</ReadCommunity>", 1,
       kCut.c_str(), u"", u"", 2, 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    StorePlain(row.value);
    r = Get();
    EXPECT_EQ(r.dwVersion, row.version);
    EXPECT_EQ(std::u16string(r.szReadCommunity), std::u16string(row.read));
    EXPECT_EQ(std::u16string(r.szUserName), std::u16string(row.user));
    EXPECT_EQ(std::u16string(r.szPassword), std::u16string(row.pass));
    EXPECT_EQ(r.dwAuthMode, row.auth);
    EXPECT_EQ(r.dwEncMode, row.enc);
  }
}

TEST_F(SettingsSnmp, SettingsApplyOnlyWhereTheModelAndComponentAllow) {
  auto expect125 = [&](const char* why) {
    SnmpSettingsRecord r;
    std::memset(&r, 0x5A, sizeof(r));
    const SnmpSettingsRecord untouched = r;
    EXPECT_FALSE(dc_->GetSNMPSettings(&r)) << why;
    ExpectRecorded("GetSNMPSettings", 125);
    EXPECT_EQ(std::memcmp(&r, &untouched, sizeof(r)), 0) << why;
  };
  // The model without SNMP: get refused, set still stores.
  DriverControlTestAccess::SetModelData(*dc_, Model(0));
  expect125("no SNMP bit");
  SnmpSettingsRecord v1 = V1(u"a", u"b");
  EXPECT_TRUE(dc_->SetSNMPSettings(&v1));
  EXPECT_NE(Stored(), u"(none)");

  DriverControlTestAccess::SetModelData(*dc_, nullptr);
  EXPECT_FALSE(dc_->CheckSNMPSupport());
  ExpectRecorded("CheckSNMPSupport", 5);

  // COM initialised by the object: the component decides.
  DriverControlTestAccess::SetModelData(*dc_, Model(kSnmpBit));
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  DriverControlTestAccess::CoInit(*dc_) = 0;  // undone by the object
  expect125("the component is not there");
  zvtest::RegisterSnmpSettingsComponent();
  EXPECT_TRUE(Get().dwVersion == 1);
  const DWORD one = 1, zero = 0;
  ASSERT_TRUE(dc_->QueueRegData(h_, "UniversalDriverOFF", REG_DWORD, &one, 4));
  EXPECT_TRUE(dc_->CheckSNMPSupport()) << "off alone is not enough";
  ASSERT_TRUE(dc_->QueueRegData(h_, "UniversalSupportedDevice", REG_DWORD, &zero, 4));
  expect125("universal driver off on an unsupported device");
  ASSERT_TRUE(dc_->QueueRegData(h_, "UniversalDriverOFF", REG_DWORD, &zero, 4));
  EXPECT_TRUE(dc_->CheckSNMPSupport());

  // The object's CoInitialize failed: the component is not asked.
  zvtest::UnregisterSnmpSettingsComponent();
  DriverControlTestAccess::CoInit(*dc_) = static_cast<INT>(RPC_E_CHANGED_MODE);
  CoUninitialize();
  EXPECT_TRUE(dc_->CheckSNMPSupport());
}

}  // namespace
