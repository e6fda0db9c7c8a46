// The exports of VQSP84RE.DLL, loaded from the driver folder as the driver
// loads it: the class factory, InstallModule and the module commands, with
// the record's placement among the "FeatureSet" records.
#include <gtest/gtest.h>

#include <vector>

#include "feature_module_entry_test_support.h"

namespace {

using zvtest::MadeObject;

constexpr zvtest::ModuleLibrarySetup kSetup{u"Morvade PCL XL Printer", u"Security Laser", u"VQSP84RE.DLL",
                                            ZV_MODULE_DIR, "FeatureSet"};
constexpr DWORD kOwnKind = 1238;
// Active, not a standard module: not installed with the standard modules.
constexpr zvtest::FeatureModuleFacts kFacts{kOwnKind, 1231, "VQSP84RE.DLL", "VQSP60_%s.dll", "CSecurityPkg",
                                            "CCtrlSetColnSecurityPkg", 0x100, 60003, 0, 204};

// The base fixture supplies the manager, the command entry and the Expect... checks. This class
// adds only the filling and reading back of the four definition values, which the removal test
// runs around its cases.
class SecurityModuleEntryTest : public zvtest::FeatureModuleEntryTest {
 protected:
  SecurityModuleEntryTest() : FeatureModuleEntryTest(kSetup, kFacts) {}

  // The four definition values, each holding a few bytes.
  void FillDefinitionValues() {
    // Four bytes each, so a value left alone reads back as size 4 and an emptied one as size 0.
    const BYTE bytes[4] = {1, 2, 3, 4};
    // A failed ASSERT_TRUE leaves this function only: the names after it stay unwritten and the
    // calling test goes on, already marked as failed.
    for (const char* name : kValues) ASSERT_TRUE(mgr_->SetPrinterRegData(name, REG_BINARY, bytes, sizeof(bytes)));
  }
  // The size each of the four values has now (-1: missing).
  std::vector<long> DefinitionValueSizes() {
    std::vector<long> sizes;
    for (const char* name : kValues) {
      BYTE buffer[16] = {};
      // The call takes the buffer's size and hands back the value's size through the same
      // variable, so it is set anew for each name.
      DWORD cb = sizeof(buffer);
      sizes.push_back(mgr_->GetPrinterRegData(name, buffer, &cb) ? static_cast<long>(cb) : -1);
    }
    return sizes;
  }

  static constexpr const char* kValues[] = {"JtSecurityPkgSWMData", "JtSecurityPkgSWMCount",
                                            "JtSecurityPkgIDTData", "JtSecurityPkgIDTCount"};
};

TEST_F(SecurityModuleEntryTest, GetClassNamesAliasesAndVersion) {
  // The class name is matched without regard to case, but "CPlugInModuleV3" needs its
  // "(SecurityPkg)" part. The number beside the name decides too: "CApiPlugInModule" with 14 makes
  // a descriptor, with 13 it makes nothing and gives the version text. The closing 12 is the 11
  // characters of "SecurityPkg" plus the terminator.
  ExpectGetClassCases(
      {
          {"CApiPlugInModule", 14, MadeObject::kDescriptor, nullptr},
          {"capiplugInmodule", 14, MadeObject::kDescriptor, nullptr},
          {"CPlugInModuleV3(SecurityPkg)", 14, MadeObject::kDescriptor, nullptr},
          {"CPLUGINMODULEV3(SECURITYPKG)", 14, MadeObject::kDescriptor, nullptr},
          {"CPlugInModuleV3", 14, MadeObject::kNone, nullptr},
          {"CApiPlugInModule", 13, MadeObject::kNone, u"Driver Version:\t0.13\nModule Version:\t0.14"},
          {"CSecurityPkg", 13, MadeObject::kNone, u"Driver Version:\t0.13\nModule Version:\t0.14"},
          {"CWatermark", 14, MadeObject::kNone, nullptr},
          {nullptr, 14, MadeObject::kNone, nullptr},
      },
      "SecurityPkg", 12);
}

TEST_F(SecurityModuleEntryTest, InstallWritesTheRecordFromFeatureSet2On) {
  // Each row lists the record kinds from "FeatureSet1" on, then the number the install must use.
  // For {kOwnKind, 1231} the search starts at 2, finds 1231 there and takes the free 3; the own
  // record at 1 is passed over.
  ExpectInstallNumbersOfOwnRecord({
      {"after the interface library's record", {1}, 2},
      {"after two records", {1, 1231}, 3},
      {"over the module's own record at 3", {1, 1231, kOwnKind}, 3},
      {"a record of the kind at 1 is not reused", {kOwnKind, 1231}, 3},
      {"between others", {1, kOwnKind, 1231, 1237}, 2},
  });
}

TEST_F(SecurityModuleEntryTest, InstallThroughCommand601AndItsRefusals) {
  // Without any record the search from 2 finds 2 free: "FeatureSet1" stays
  // the interface library's.
  ClearRecords();
  EXPECT_EQ(command_(kModuleCmdInstall, &*mgr_, 1, nullptr), kModuleStatusOk);
  ModuleRecord record{};
  EXPECT_FALSE(Record(1, &record));
  ASSERT_TRUE(Record(2, &record));
  EXPECT_EQ(record.dwKind, kOwnKind);
  ExpectOlderManagerAndPlugInsOff();
}

TEST_F(SecurityModuleEntryTest, RemoveDeletesTheRecordAndEmptiesTheDefinitionLists) {
  ExpectRemoveCases(
      {
          {"no record of the kind", {1, 1231}, kModuleStatusNoRecord, {1, 1231}},
          {"the later records move down", {1, kOwnKind, 1231, 1237}, kModuleStatusOk, {1, 1231, 1237}},
          {"a record of the kind at 1 is the one removed", {kOwnKind, 1231, kOwnKind}, kModuleStatusOk,
           {1231, kOwnKind}},
      },
      [this] { FillDefinitionValues(); },
      [this](const zvtest::RemoveCase& c) {
        // A successful removal keeps the values but leaves them with no bytes; deleted ones would
        // read as -1. A refused removal must leave all four bytes.
        const long cbAfter = c.status == kModuleStatusOk ? 0 : 4;
        EXPECT_EQ(DefinitionValueSizes(), std::vector<long>(4, cbAfter));
      });
}

TEST_F(SecurityModuleEntryTest, QueryPrivateSizeAndOtherCommands) { ExpectQueryPrivateSizeAndOtherCommands(); }

}  // namespace
