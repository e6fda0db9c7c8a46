// The exports of VQPO84RE.DLL, loaded from the driver folder as the driver
// loads it: the class factory, InstallModule and the module commands, with
// the record's placement among the "FeatureSet" records.
#include <gtest/gtest.h>

#include "feature_module_entry_test_support.h"
#include "framework/poster_api.h"

namespace {

using zvtest::MadeObject;

constexpr zvtest::ModuleLibrarySetup kSetup{u"Morvade PCL XL Printer", u"Poster Laser", u"VQPO84RE.DLL",
                                            ZV_MODULE_DIR, "FeatureSet"};
constexpr DWORD kOwnKind = 1237;
// Active, a standard module.
constexpr zvtest::FeatureModuleFacts kFacts{kOwnKind, 1231, "VQPO84RE.DLL", "VQPO60_%s.dll", "CPoster",
                                            "CControlSetPoster", 0x300, 50000, 1, 304};

// Hands the setup and the expected facts to the shared fixture, whose Expect helpers do most of
// the checking. A changed module name or record value therefore belongs in kSetup or kFacts, not
// in the tests.
class PosterModuleEntryTest : public zvtest::FeatureModuleEntryTest {
 protected:
  PosterModuleEntryTest() : FeatureModuleEntryTest(kSetup, kFacts) {}
};

// Only the exact version 14 makes an object. Asking with 13 or 15 yields none, but a text naming
// both versions, such as 0.13 against 0.14. Upper and lower case do not matter, and base classes,
// another module's class and a null name are refused.
TEST_F(PosterModuleEntryTest, GetClassNamesAliasesAndVersion) {
  ExpectGetClassCases({
      {"CControlSetPoster", 14, MadeObject::kCollection, nullptr},
      {"ccontrolsetposter", 14, MadeObject::kCollection, nullptr},
      {"CApiCtrlSetCollection", 14, MadeObject::kNone, nullptr},
      {"CApiPlugInModule", 14, MadeObject::kNone, nullptr},
      {"CControlSetWatermark", 14, MadeObject::kNone, nullptr},
      {"CPoster", 13, MadeObject::kNone, u"Driver Version:\t0.13\nModule Version:\t0.14"},
      {"CControlSetPoster", 15, MadeObject::kNone, u"Driver Version:\t0.15\nModule Version:\t0.14"},
      {nullptr, 14, MadeObject::kNone, nullptr},
  });
}

TEST_F(PosterModuleEntryTest, GetClassMakesThePosterFeatureSet) {
  for (const char* pszName : {"CPoster", "cposter", "CPOSTER"}) {
    SCOPED_TRACE(pszName);
    auto* pSet = static_cast<CApiCommonFeatureSet*>(getClass_(pszName, 14));
    // Stops the test here on null, because the lines below use the object.
    ASSERT_NE(pSet, nullptr);
    EXPECT_TRUE(pSet->IsKind(kPosterFeatureSetKind));
    EXPECT_FALSE(pSet->IsKind(2));
    EXPECT_EQ(pSet->GetEventTable(), nullptr);
    auto* pPoster = static_cast<CApiPoster*>(pSet);
    EXPECT_EQ(pPoster->GetTiling(), 0x00010001u);  // no job, no printer data: one sheet
    // The factory passes ownership to the caller, so each round deletes its object.
    delete pSet;
  }
}

// The free-number cases are built with 1238, which is one above this module's own kind.
TEST_F(PosterModuleEntryTest, InstallWritesTheRecordAtTheFirstFreeNumberFrom2) {
  ExpectInstallNumbersOfOwnRecord(FirstFreeNumberCases(1238));
}

TEST_F(PosterModuleEntryTest, InstallTwiceKeepsOneRecordAndItsRefusals) {
  ExpectInstallTwiceKeepsOneRecordAndItsRefusals();
}

// Removal goes by the kind of a record, and the first match is the one that has to go.
TEST_F(PosterModuleEntryTest, RemoveDeletesTheFirstRecordOfTheKind) { ExpectRemoveCases(FirstOfTheKindRemoveCases()); }

TEST_F(PosterModuleEntryTest, QueryPrivateSizeAndOtherCommands) { ExpectQueryPrivateSizeAndOtherCommands(); }

}  // namespace
