// The exports of VQWM84RE.DLL, loaded from the driver folder as the driver
// loads it: the class factory, InstallModule and the module commands, with
// the record's placement among the "FeatureSet" records.
#include <gtest/gtest.h>

#include "feature_module_entry_test_support.h"
#include "framework/feature_set_api.h"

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
  // The checks named Expect come from the base class and work on these two constants, so a change
  // to either reaches every test here that calls them.
  WatermarkModuleEntryTest() : FeatureModuleEntryTest(kSetup, kFacts) {}
};

TEST_F(WatermarkModuleEntryTest, GetClassNamesAliasesAndVersion) {
  // Each row gives a name, the version asked for, the object expected and the text expected, if
  // any. Names match in any case, but the part in parentheses must be this module's. Only version
  // 14 makes an object: asking for 13 gives none and a text pairing 0.13 with the module's own
  // 0.14, and 15 is refused likewise. A null name yields neither object nor text.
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

// The render-time watermark by both its names and any case; version 13 and
// other names answer none of it.
TEST_F(WatermarkModuleEntryTest, GetClassMakesTheRenderTimeWatermark) {
  for (const char* name : {"CWatermark", "cwatermark", "CApiCommonFeatureSet", "CAPICOMMONFEATURESET"}) {
    SCOPED_TRACE(name);
    // The export's result carries no type, so the cast relies on the name: a collection's name
    // such as CControlSetWatermark must not be added to this list.
    auto* pSet = static_cast<CApiCommonFeatureSet*>(getClass_(name, 14));
    ASSERT_NE(pSet, nullptr);
    EXPECT_TRUE(pSet->IsKind(2));
    EXPECT_FALSE(pSet->IsKind(6));
    EXPECT_EQ(pSet->GetEventTable(), nullptr);
    pSet->SetIndex(4);
    EXPECT_EQ(pSet->GetIndex(), 4);
    // The caller owns the object and deletes it through this interface; the checks after the null
    // test are EXPECTs, so a failed one still gets here.
    delete pSet;
  }
  zv::msgbox::Clear();
  EXPECT_EQ(getClass_("CWatermark", 13), nullptr);
  // Drops the version text that the refused 13 leaves behind, so it does not carry over into the
  // next call.
  zv::msgbox::Clear();
  // One letter too many at the right version: the whole name must match, not just its beginning.
  EXPECT_EQ(getClass_("CWatermarks", 14), nullptr);
}

TEST_F(WatermarkModuleEntryTest, InstallWritesTheRecordAtTheFirstFreeNumberFrom2) {
  ExpectInstallNumbersOfOwnRecord(FirstFreeNumberCases(1238));
}

TEST_F(WatermarkModuleEntryTest, InstallTwiceKeepsOneRecordAndItsRefusals) {
  ExpectInstallTwiceKeepsOneRecordAndItsRefusals();
}

TEST_F(WatermarkModuleEntryTest, RemoveDeletesTheFirstRecordOfTheKind) {
  // The cases pick the record by its kind, for this module the 1231 in kFacts.
  ExpectRemoveCases(FirstOfTheKindRemoveCases());
}

TEST_F(WatermarkModuleEntryTest, QueryPrivateSizeAndOtherCommands) { ExpectQueryPrivateSizeAndOtherCommands(); }

}  // namespace
