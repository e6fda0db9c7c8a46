// The exports of VQWM84RE.DLL, loaded from the driver folder as the driver
// loads it: the class factory, InstallModule and the module commands, with
// the record's placement among the "FeatureSet" records.
#include <gtest/gtest.h>

#include "feature_module_entry_test_support.h"

namespace {

using zvtest::MadeObject;

constexpr zvtest::ModuleLibrarySetup kSetup{u"Morvade PCL XL Printer", u"Watermark Laser", u"VQWM84RE.DLL",
                                            ZV_MODULE_DIR, "FeatureSet"};
constexpr DWORD kOwnKind = 1231;
// Active, a standard module.
constexpr zvtest::FeatureModuleFacts kFacts{kOwnKind, 1237, "VQWM84RE.DLL", "VQWM60_%s.dll", "CWatermark",
                                            "CControlSetWatermark", 0x300, 20000, 1, 836};

class WatermarkModuleEntryTest : public zvtest::FeatureModuleEntryTest {
 protected:
  WatermarkModuleEntryTest() : FeatureModuleEntryTest(kSetup, kFacts) {}
};

TEST_F(WatermarkModuleEntryTest, GetClassNamesAliasesAndVersion) {
  ExpectGetClassCases(
      {
          {"CControlSetWatermark", 14, MadeObject::kCollection, nullptr},
          {"ccontrolsetwatermark", 14, MadeObject::kCollection, nullptr},
          {"CApiCtrlSetCollection", 14, MadeObject::kCollection, nullptr},
          {"CApiPlugInModule", 14, MadeObject::kDescriptor, nullptr},
          {"CPlugInModuleV3(Watermark)", 14, MadeObject::kDescriptor, nullptr},
          {"cpluginmodulev3(WATERMARK)", 14, MadeObject::kDescriptor, nullptr},
          {"CPlugInModuleV3(SecurityPkg)", 14, MadeObject::kNone, nullptr},
          {"CControlSetPoster", 14, MadeObject::kNone, nullptr},
          {"CWatermark", 13, MadeObject::kNone, u"Driver Version:\t0.13\nModule Version:\t0.14"},
          {"CControlSetWatermark", 15, MadeObject::kNone, u"Driver Version:\t0.15\nModule Version:\t0.14"},
          {nullptr, 14, MadeObject::kNone, nullptr},
      },
      "Watermark", 10);
}

TEST_F(WatermarkModuleEntryTest, InstallWritesTheRecordAtTheFirstFreeNumberFrom2) {
  ExpectInstallNumbersOfOwnRecord({
      {"after the interface library's record", {1}, 2},
      {"records 1 to 3 of other kinds", {1, 1237, 1238}, 4},
      {"over the module's own record at 3", {1, 1237, kOwnKind}, 3},
      {"a record of the kind at 1 is not reused", {kOwnKind, 1237}, 3},
  });
}

TEST_F(WatermarkModuleEntryTest, InstallTwiceKeepsOneRecordAndItsRefusals) {
  ClearRecords();
  Write(1, zvtest::OtherRecord(1));
  EXPECT_EQ(command_(kModuleCmdInstall, &*mgr_, 1, nullptr), kModuleStatusOk);
  EXPECT_EQ(command_(kModuleCmdInstall, &*mgr_, 1, nullptr), kModuleStatusOk);
  ModuleRecord record{};
  ASSERT_TRUE(Record(2, &record));
  EXPECT_EQ(record.dwKind, kOwnKind);
  EXPECT_FALSE(Record(3, &record));
  ExpectOlderManagerAndPlugInsOff();
}

TEST_F(WatermarkModuleEntryTest, RemoveDeletesTheFirstRecordOfTheKind) {
  ExpectRemoveCases({
      {"no record of the kind", {1, 1237}, kModuleStatusNoRecord, {1, 1237}},
      {"record 2 removed, record 3 moves to 2", {1, kOwnKind, 1237}, kModuleStatusOk, {1, 1237}},
      {"a record of the kind at 1 is the one removed", {kOwnKind, 1237, kOwnKind}, kModuleStatusOk,
       {1237, kOwnKind}},
  });
}

TEST_F(WatermarkModuleEntryTest, QueryPrivateSizeAndOtherCommands) { ExpectQueryPrivateSizeAndOtherCommands(); }

}  // namespace
