// The settings object's last-error record, printer-setup record, driver files
// and printer information.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/settings/driver_control.h"
#include "printer_data_test_printers.h"
#include "settings_test_support.h"

namespace {

using settingstest::OpenWithAccess;

TEST(SettingsObject, LastErrorRecord) {
  CDriverControl dc;
  char call[256] = {};
  EXPECT_EQ(dc.GetLastErrorCode(call), 0u);
  EXPECT_STREQ(call, "CDriverControl");

  EXPECT_EQ(dc.SetLastError("SetCopies", 8), 0u);
  EXPECT_EQ(dc.GetLastErrorCode(), 8u);
  EXPECT_STREQ(dc.GetLastCallName(), "SetCopies");

  EXPECT_EQ(dc.SetLastError(nullptr, 0), 4u);
  EXPECT_EQ(dc.GetLastErrorCode(call), 4u);
  EXPECT_STREQ(call, "SetLastError");

  const std::string longName(300, 'n');
  dc.SetLastError(longName.c_str(), 2);
  EXPECT_EQ(std::string(dc.GetLastCallName()), std::string(255, 'n'));
}

TEST(SettingsObject, SetupSizeByDriverVersion) {
  auto v = [](ULONGLONG a, ULONGLONG b, ULONGLONG c, ULONGLONG d) { return a << 48 | b << 32 | c << 16 | d; };
  const std::pair<ULONGLONG, DWORD> cases[] = {
      {0, 6936},
      {v(4, 0, 0, 0), 1920},
      {v(5, 1, 99, 99), 1920},
      {v(5, 2, 19, 11), 4948},
      {v(5, 2, 14, 23), 2832},
      {v(5, 2, 19, 12), 2832},
      {v(5, 9, 0, 0), 4176},
      {v(6, 0, 0, 0), 6936},
  };
  for (auto [version, size] : cases) EXPECT_EQ(CDriverControl::SetupSizeForFileVersion(version), size) << std::hex << version;
}

class SettingsPrinter : public settingstest::AttachedControlFixture {
 protected:
  void StoreSetup(const std::vector<BYTE>& bytes) {
    ASSERT_EQ(SetPrinterDataW(h_, u"Setup", REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())), ERROR_SUCCESS);
  }
  std::vector<BYTE> StoredSetup() {
    DWORD type = 0, needed = 0;
    GetPrinterDataW(h_, u"Setup", &type, nullptr, 0, &needed);
    std::vector<BYTE> bytes(needed);
    if (needed) GetPrinterDataW(h_, u"Setup", &type, bytes.data(), needed, &needed);
    return bytes;
  }
  static std::vector<BYTE> Pattern(size_t n) {
    std::vector<BYTE> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<BYTE>(i * 7 + 1);
    return bytes;
  }
  BYTE* Record() { return reinterpret_cast<BYTE*>(dc_->GetSetup()); }
  void SetStamp(DWORD high, DWORD low) {
    std::memcpy(Record() + 4176, &high, 4);
    std::memcpy(Record() + 4180, &low, 4);
  }
  std::pair<DWORD, DWORD> Stamp(const BYTE* p) {
    DWORD high, low;
    std::memcpy(&high, p + 4176, 4);
    std::memcpy(&low, p + 4180, 4);
    return {high, low};
  }

};

TEST_F(SettingsPrinter, ShortStoredSetupIsPaddedWithZeros) {
  EXPECT_FALSE(dc_->LoadPrinterSetup()) << "no \"Setup\" value";
  EXPECT_EQ(dc_->GetSetup(), nullptr);

  const std::vector<BYTE> stored = Pattern(1920);
  StoreSetup(stored);
  ASSERT_TRUE(dc_->LoadPrinterSetup());
  ASSERT_EQ(DriverControlTestAccess::OwnSetupSize(*dc_), 6936u);
  EXPECT_EQ(std::memcmp(Record(), stored.data(), stored.size()), 0);
  EXPECT_EQ(std::vector<BYTE>(Record() + 1920, Record() + 6936), std::vector<BYTE>(6936 - 1920, 0));
}

TEST_F(SettingsPrinter, SaveWritesOnlyAChangedRecordInTheStoredSize) {
  StoreSetup(Pattern(2832));
  ASSERT_TRUE(dc_->LoadPrinterSetup());
  const auto stampBefore = Stamp(Record());

  ASSERT_TRUE(dc_->SavePrinterSetupToRegistry());
  EXPECT_EQ(StoredSetup(), Pattern(2832)) << "an unchanged record is not written";
  EXPECT_EQ(Stamp(Record()), stampBefore);

  Record()[100] ^= 0xFF;
  ASSERT_TRUE(dc_->SavePrinterSetupToRegistry());
  std::vector<BYTE> saved = StoredSetup();
  ASSERT_EQ(saved.size(), 2832u) << "the stored size is kept";
  EXPECT_EQ(saved[100], static_cast<BYTE>(Pattern(2832)[100] ^ 0xFF));
}

TEST_F(SettingsPrinter, SaveAdvancesTheStamp) {
  struct Case {
    DWORD high, low, newHigh, newLow;
  };
  for (const Case& c : {Case{7, 0xFFFFFFFFu, 8, 1}, Case{7, 0xFFFFFFFEu, 7, 0}, Case{0, 5, 0, 7}}) {
    StoreSetup(std::vector<BYTE>(6936, 0));
    ASSERT_TRUE(dc_->LoadPrinterSetup());
    SetStamp(c.high, c.low);
    ASSERT_TRUE(dc_->SavePrinterSetupToRegistry());
    std::vector<BYTE> saved = StoredSetup();
    ASSERT_EQ(saved.size(), 6936u);
    EXPECT_EQ(Stamp(saved.data()), std::make_pair(c.newHigh, c.newLow)) << c.high << " " << c.low;
  }
}

TEST_F(SettingsPrinter, FirstSaveWithoutVersionResourceWritesTheFullRecord) {
  StoreSetup(Pattern(6936));
  ASSERT_TRUE(dc_->LoadPrinterSetup());
  ASSERT_EQ(DeletePrinterDataW(h_, u"Setup"), ERROR_SUCCESS);
  EXPECT_EQ(dc_->AdjustPrinterSetupSizeBasedOnDriverVersion(), 6936u);
  ASSERT_TRUE(dc_->SavePrinterSetupToRegistry());
  EXPECT_EQ(StoredSetup().size(), 6936u);
  EXPECT_FALSE(dc_->IsDriverVersion62AndAbove());
  EXPECT_EQ(DriverControlTestAccess::DriverFileVersion(*dc_), 0u) << "an unknown version is not cached";
}

TEST_F(SettingsPrinter, DriverVersionTestsAreStrict) {
  auto v = [](ULONGLONG a, ULONGLONG b, ULONGLONG c, ULONGLONG d) { return a << 48 | b << 32 | c << 16 | d; };
  struct Case {
    ULONGLONG version;
    bool is62, is63;
  };
  for (const Case& c : {Case{v(6, 2, 0, 0), false, false}, Case{v(6, 2, 0, 1), true, false},
                        Case{v(6, 3, 0, 0), true, false}, Case{v(6, 3, 1, 0), true, true}}) {
    DriverControlTestAccess::DriverFileVersion(*dc_) = c.version;
    EXPECT_EQ(dc_->IsDriverVersion62AndAbove() != FALSE, c.is62) << std::hex << c.version;
    EXPECT_EQ(dc_->IsDriverVersion63AndAbove() != FALSE, c.is63) << std::hex << c.version;
  }
}

TEST_F(SettingsPrinter, OperationsWithoutPrinterOrRecordRecordTheirName) {
  CDriverControl dc;
  char call[256];
  EXPECT_FALSE(dc.SavePrinterSetupToRegistry());
  EXPECT_EQ(dc.GetLastErrorCode(call), 5u);
  EXPECT_STREQ(call, "SavePrinterSetupToRegistry");
  EXPECT_EQ(dc.AdjustPrinterSetupSizeBasedOnDriverVersion(), 0u);
  EXPECT_STREQ(dc.GetLastCallName(), "AdjustPrinterSetupSizeBasedOnDriverVersion");
  EXPECT_FALSE(dc.IsDriverVersion63AndAbove());
  EXPECT_STREQ(dc.GetLastCallName(), "IsDriverVersion63AndAbove");
  EXPECT_EQ(dc.GetPrinterDefaultDevMode(), nullptr);
  EXPECT_STREQ(dc.GetLastCallName(), "GetPrinterDefaultDevMode");
  EXPECT_EQ(dc.GetPrinterInfo2(nullptr), nullptr);
  EXPECT_EQ(dc.GetLastErrorCode(call), 4u);
  EXPECT_STREQ(call, "GetPrinterInfo");
}

TEST_F(SettingsPrinter, DriverFilesOfTheInstalledDriver) {
  ASSERT_TRUE(dc_->ReadDriverPath());
  WCHAR path[MAX_PATH];
  WCHAR shortBuf[4] = {u'x', u'x', u'x', u'x'};
  const INT cch = CDriverControl::GetConfigFileName(h_, path, MAX_PATH);
  ASSERT_GT(cch, 12);
  EXPECT_EQ(std::u16string(path).substr(static_cast<size_t>(cch) - 12), u"VQUU84RE.DLL");
  EXPECT_EQ(CDriverControl::GetConfigFileName(h_, shortBuf, 4), cch);
  EXPECT_EQ(std::u16string_view(shortBuf, 4), std::u16string_view(u"\0\0\0\0", 4)) << "a short buffer is cleared";
  EXPECT_EQ(CDriverControl::GetConfigFileName(nullptr, path, MAX_PATH), 0);
}

TEST_F(SettingsPrinter, DefaultDevModeCopy) {
  EXPECT_EQ(dc_->GetPrinterDefaultDevMode(), nullptr) << "the printer has no DEVMODE yet";

  for (WORD extra : {WORD{0}, WORD{40}}) {
    std::vector<BYTE> bytes(sizeof(DEVMODEW) + extra);
    auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = extra;
    dm->dmPaperSize = 9;
    for (WORD i = 0; i < extra; ++i) bytes[sizeof(DEVMODEW) + i] = static_cast<BYTE>(i + 1);
    PRINTER_INFO_2W* info = dc_->GetPrinterInfo2(h_);
    ASSERT_NE(info, nullptr);
    info->pDevMode = dm;
    ASSERT_TRUE(SetPrinterW(h_, 2, reinterpret_cast<BYTE*>(info), 0));
    std::free(info);

    DEVMODEW* copy = dc_->GetPrinterDefaultDevMode();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->dmDriverExtra, extra);
    EXPECT_EQ(std::memcmp(copy, bytes.data(), bytes.size()), 0);
    std::free(copy);
  }
  PRINTER_INFO_4W* info4 = dc_->GetPrinterInfo(h_);
  ASSERT_NE(info4, nullptr);
  EXPECT_EQ(std::u16string(info4->pPrinterName), pdtest::kLocalPrinter);
  std::free(info4);
}

}  // namespace
