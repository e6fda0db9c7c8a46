// The printer values a profile keeps and the allow-list of writing them
// back: only the table's names reach the printer, "Setup" only from
// "_Setup" of the setup record's size.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "framework/printer_setup.h"
#include "framework/profile_api.h"

namespace {

// Duplicates show up because the set's insert returns false for a name it already holds, and the
// message then prints that name.
TEST(ProfileValues, TheTableHoldsEachNameOnceWithItsType) {
  std::set<std::string> names;
  int dwords = 0;
  for (const ProfilePrinterValue& v : ProfilePrinterValueTable) {
    EXPECT_TRUE(names.insert(v.szName).second) << v.szName;
    // 3 is REG_BINARY and 4 is REG_DWORD, so a value of another registry type fails here.
    EXPECT_TRUE(v.dwType == 3 || v.dwType == 4) << v.szName;
    // The comparison adds 1 for each REG_DWORD entry: 18 of the 43 names, which leaves 25 binary
    // ones.
    dwords += v.dwType == 4;
    // A zero in the array's last byte guarantees that the name ends inside its own field when it
    // is read as a C string.
    EXPECT_EQ(v.szName[sizeof(v.szName) - 1], 0);
  }
  EXPECT_EQ(names.size(), 43u);
  EXPECT_EQ(dwords, 18);
  // These four checks pin positions as well as names, so reordering the table fails even when its
  // set of names stays the same.
  EXPECT_STREQ(ProfilePrinterValueTable[0].szName, "Setup");
  EXPECT_STREQ(ProfilePrinterValueTable[5].szName, "JtCPSData");
  EXPECT_STREQ(ProfilePrinterValueTable[41].szName, "ZVColorData2");
  EXPECT_STREQ(ProfilePrinterValueTable[42].szName, "JtFormToTray");
  static_assert(sizeof(ProfilePrinterValue) == 68);
}

// The size decides for "_Setup": one byte less than the record, or 0, is refused. Names must match
// whole and in case, so "jtcpsdata", "JtCPSData " with its trailing space and the shorter "JtCPS"
// are all skipped.
TEST(ProfileValues, OnlyTheTablesNamesAreWrittenBack) {
  struct Case {
    const char* stored;
    DWORD cb;
    const char* target;  // null: skipped
  } cases[] = {
      {"_Setup", kPrinterSetupSize, "Setup"},
      {"_Setup", kPrinterSetupSize - 1, nullptr},
      {"_Setup", 0, nullptr},
      {"Setup", kPrinterSetupSize, nullptr},  // kept only as "_Setup"
      {"JtCPSData", 160, "JtCPSData"},
      {"JtCPSCount", 4, "JtCPSCount"},
      {"ZVColorData2", 12, "ZVColorData2"},
      {"JtFormToTray", 40, "JtFormToTray"},
      {"Default DevMode", 2000, nullptr},
      {"FeatureSet1", 160, nullptr},
      {"PDL1", 160, nullptr},
      {"UniversalMDXFile", 20, nullptr},
      {"ZvWebHelpServer", 20, nullptr},
      {"ZvWebHelpServerPath", 20, nullptr},
      {"Password", 16, nullptr},
      {"IDTPassword", 16, nullptr},
      {"JtSomethingElse", 4, nullptr},  // a further "Jt" value of a local printer
      {"jtcpsdata", 160, nullptr},
      {"JtCPSData ", 160, nullptr},
      {"JtCPS", 4, nullptr},
      {"", 4, nullptr},
      {nullptr, 4, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(null)");
    const char* target = ProfileValueRestoreTarget(c.stored, c.cb, kPrinterSetupSize);
    if (!c.target) {
      EXPECT_EQ(target, nullptr);
    } else {
      // A null here ends the whole test, so the cases after it do not run.
      ASSERT_NE(target, nullptr);
      EXPECT_STREQ(target, c.target);
    }
  }
}

// The copy is wider than the restore: "JtSomethingElse" is kept although the table lacks it, while
// "jtCPSData" and "JTCPSData" fail on case.
TEST(ProfileValues, AKeyCopyTakesTheDriversValuesOnly) {
  struct Case {
    const char* name;
    const char* kept;
  } cases[] = {
      {"JtCPSData", "JtCPSData"},       {"JtSomethingElse", "JtSomethingElse"},
      {"ZVColorData2", "ZVColorData2"}, {"Setup", "_Setup"},
      {"jtCPSData", nullptr},           {"JTCPSData", nullptr},
      {"FeatureSet1", nullptr},         {"PDL1", nullptr},
      {"Password", nullptr},            {"ZVColorData", nullptr},
      {"SetupX", nullptr},              {"J", nullptr},
      {"", nullptr},                    {nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    const char* kept = ProfileSnapshotName(c.name);
    if (!c.kept) {
      EXPECT_EQ(kept, nullptr);
      continue;
    }
    ASSERT_NE(kept, nullptr);
    EXPECT_STREQ(kept, c.kept);
  }
  // What a key copy keeps beyond the table never goes back: the allow-list
  // of the restore refuses it.
  EXPECT_EQ(ProfileValueRestoreTarget(ProfileSnapshotName("JtSomethingElse"), 4, kPrinterSetupSize), nullptr);
  // The round trip: "Setup" is kept as "_Setup", which maps back to "Setup" because the size given
  // equals the record's.
  EXPECT_STREQ(ProfileValueRestoreTarget(ProfileSnapshotName("Setup"), kPrinterSetupSize, kPrinterSetupSize), "Setup");
}

}  // namespace
