// The checks both PCL5 modules' exports pass, loaded from the driver folder
// as the driver loads them: the class factory, InstallModule and the module
// commands, run through the printer's real module manager. Each module's
// test gives its library and the names and numbers that are its own.
#pragma once

#include <gtest/gtest.h>

#include "framework/ctrlset_collection_api.h"
#include "framework/pdl_module_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/pdl_dlg.h"
#include "platform/msgbox.h"
#include "printer_data_model_test_support.h"
#include "module_library_test_support.h"

namespace pcl5test {

// What tells one PCL5 module from the other.
struct Pcl5ModuleIds {
  const char* featureSetClass;  // as registered, e.g. "CPdlPcl5C"
  const char* lowerClass;       // the same name in small letters
  const char* upperClass;       // and in capitals
  const char* controlSetClass;
  const char* lowerControlSetClass;  // the same name in small letters
  const char* otherClass;  // the other PCL5 module's feature set class
  const char* moduleFile;
  const char* olderPattern;  // the file pattern an older manager stores
  DWORD kind;                // the module kind's constant
  DWORD kindNumber;          // the same kind as its number in the record
  DWORD otherKind;           // the other PCL5 module's kind
  DWORD flags;               // the record's flags after an install
  DWORD offFlag;             // the bit that switches the module off
};

class Pcl5ModuleEntryTest : public zvtest::ModuleLibraryTest {
 protected:
  Pcl5ModuleEntryTest(const zvtest::ModuleLibrarySetup& setup, const Pcl5ModuleIds& ids)
      : ModuleLibraryTest(setup), ids_(ids) {}

  void ExpectGetClassByNameAndInterfaceVersion() {
    ExpectGetClass<CApiPDL>(
        {
            {ids_.featureSetClass, 14, true, nullptr},
            {ids_.lowerClass, 14, true, nullptr},
            {ids_.upperClass, 14, true, nullptr},
            {ids_.otherClass, 14, false, nullptr},
            {"CPdlPcl5", 14, false, nullptr},
            {"", 14, false, nullptr},
            {nullptr, 14, false, nullptr},
            {ids_.featureSetClass, 13, false, u"Driver Version:\t0.13\nModule Version:\t0.14"},
        },
        [](CApiPDL* pPdl) {
          pPdl->SetPdlIndex(3);
          EXPECT_EQ(pPdl->GetPdlIndex(), 3);
          EXPECT_FALSE(pPdl->CapabilityA());
          EXPECT_FALSE(pPdl->CapabilityB());
          EXPECT_TRUE(pPdl->EnterDeviceSpaceD());
          EXPECT_FALSE(pPdl->IsColorPage());
          pPdl->SetPrintJob(nullptr);
          EXPECT_EQ(pPdl->EmitDownloadTpdlFont(1, nullptr), 0);
          EXPECT_EQ(pPdl->EmitTextOut(1, nullptr), 0);
        });
  }

  void ExpectInstallQueryAndRemove() {
    ClearRecords();
    const ULONGLONG version = mgr_->GetFileVersion(ModulePath().c_str());
    ModuleAttributes attr{};
    ASSERT_EQ(command_(kModuleCmdQuery, &*mgr_, 0, &attr), kModuleStatusOk);
    EXPECT_EQ(attr.dwState, kModuleStateNotInstalled);
    EXPECT_EQ(attr.ullRecordVersion, 0u);
    EXPECT_EQ(std::u16string(attr.szModulePath), ModulePath());

    ASSERT_EQ(command_(kModuleCmdInstall, &*mgr_, 1, nullptr), kModuleStatusOk);
    ModuleRecord record{};
    ASSERT_TRUE(Stored(1, &record));
    EXPECT_EQ(record.dwSize, 160u);
    EXPECT_STREQ(record.szModuleFile, ids_.moduleFile);
    EXPECT_STREQ(record.szFilePattern, ids_.moduleFile);
    EXPECT_STREQ(record.szFeatureSetClass, ids_.featureSetClass);
    EXPECT_STREQ(record.szControlSetClass, ids_.controlSetClass);
    EXPECT_EQ(record.dwKind, ids_.kindNumber);
    EXPECT_EQ(record.dwFlags, ids_.flags);
    EXPECT_EQ(record.ullFileVersion, version);

    ASSERT_EQ(command_(kModuleCmdQuery, &*mgr_, 0, &attr), kModuleStatusOk);
    EXPECT_EQ(attr.dwState, kModuleStateActive);
    record.dwFlags = kModuleFlagStandard | ids_.offFlag;  // switched off
    record.ullFileVersion = 0x0001000200030004ull;
    Write(1, record);
    ASSERT_EQ(command_(kModuleCmdQuery, &*mgr_, 0, &attr), kModuleStatusOk);
    EXPECT_EQ(attr.dwState, kModuleStateInactive);
    EXPECT_EQ(attr.ullRecordVersion, 0x0001000200030004ull);
    EXPECT_EQ(command_(kModuleCmdQuery, &*mgr_, 0, nullptr), 0xFFFFu);

    EXPECT_EQ(command_(kModuleCmdRemove, &*mgr_, 1, nullptr), kModuleStatusOk);
    EXPECT_FALSE(Record(1, &record));
    EXPECT_EQ(command_(kModuleCmdRemove, &*mgr_, 1, nullptr), kModuleStatusNoRecord);
    for (DWORD cmd : {603u, 605u, 0u})
      EXPECT_EQ(command_(cmd, &*mgr_, 0, nullptr), kModuleStatusUnknownCommand) << cmd;
  }

  void ExpectInstallReusesItsNumberOrTakesTheFirstFree() {
    const DWORD flags = ids_.flags;
    ExpectInstallNumbers(
        {
            {"no records", {}, 1},
            {"after two records of other kinds", {kModuleKindPclXl, kModuleKindTpdl}, 3},
            {"over its own record between others", {kModuleKindPclXl, ids_.kind, ids_.otherKind}, 2},
        },
        ids_.kind, [flags](const ModuleRecord& r) { EXPECT_EQ(r.dwFlags, flags); });
  }

  // Its record PDL2 of PDL1 to PDL4: removing it closes the gap, the two
  // records behind it move down.
  void ExpectRemovalRenumbersTheRecordsBehind() {
    ClearRecords();
    Write(1, zvtest::OtherRecord(kModuleKindPclXl, 1));
    Write(2, zvtest::OtherRecord(ids_.kind, 2));
    Write(3, zvtest::OtherRecord(ids_.otherKind, 3));
    Write(4, zvtest::OtherRecord(kModuleKindTpdl, 4));
    ASSERT_EQ(command_(kModuleCmdRemove, &*mgr_, 0, nullptr), kModuleStatusOk);
    ModuleRecord record{};
    ASSERT_TRUE(Record(1, &record));
    EXPECT_EQ(record.dwKind, kModuleKindPclXl);
    ASSERT_TRUE(Record(2, &record));
    EXPECT_EQ(record.dwKind, ids_.otherKind);
    ASSERT_TRUE(Record(3, &record));
    EXPECT_EQ(record.dwKind, kModuleKindTpdl);
    EXPECT_FALSE(Record(4, &record));
  }

  void ExpectOlderManagerStoresThePattern() {
    ClearRecords();
    ASSERT_NO_FATAL_FAILURE(ModuleLibraryTest::ExpectOlderManagerStoresThePattern(ids_.olderPattern));
    SetPlugInsOn(false);
    EXPECT_EQ(install_(&*mgr_, 0), 1u);
  }

  // The settings dialog: "PDLDLG" at interface version 14, in any case,
  // makes one (deleted through its base); another version makes none.
  void ExpectGetClassMakesTheSettingsDialog() {
    for (const char* name : {"PDLDLG", "pdldlg"}) {
      void* p = getClass_(name, 14);
      ASSERT_NE(p, nullptr) << name;
      delete static_cast<CApiPDLDlg*>(p);
    }
    EXPECT_EQ(getClass_("PDLDLG", 13), nullptr);
    zv::msgbox::Clear();
  }

  // The control-set collection: no pages, no block; when the module is the
  // printer's selected PDL (the first active "PDL%d" record of the setup's
  // PDL id is the record the collection was loaded for), the option word
  // at +92 becomes 2 with every other bit cleared; otherwise it stays.
  void ExpectControlSetSetsTheOptionWordOfItsRecord() {
    ClearRecords();
    ModuleRecord other = zvtest::OtherRecord(kModuleKindTpdl, 1);
    other.dwFlags |= 3;  // PDL id 3
    Write(1, other);
    ASSERT_EQ(install_(&*mgr_, 0), kModuleStatusOk);  // record 2
    EXPECT_EQ(getClass_(ids_.controlSetClass, 13), nullptr);
    zv::msgbox::Clear();
    const BYTE ownId = static_cast<BYTE>(ids_.flags & 0xFF);
    struct Case {
      const char* name;
      INT stored;
      BYTE pdlId;
      DWORD expected;
    } cases[] = {
        {"this module selected", 2, ownId, 2},
        {"the PostScript-compatible module selected", 2, 3, 0xFFFFFFFDu},
        {"PCL XL selected, no record of it", 2, 0, 0xFFFFFFFDu},
        {"loaded under another number", 1, ownId, 0xFFFFFFFDu},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      auto* pSet = static_cast<CApiCtrlSetCollection*>(getClass_(ids_.controlSetClass, 14));
      ASSERT_NE(pSet, nullptr);
      mdtest::CTestPrinterData pd;
      ASSERT_TRUE(pd.Setup(nullptr, setup_.printer, CPrinterData::kPlatformX64, true, true, nullptr, false));
      pd.UseSetup();
      pd.setup.bPdlId = c.pdlId;
      pd.setup.dwPdlOptionFlags = 0xFFFFFFFDu;
      pSet->SetModuleIndex(c.stored);
      EXPECT_EQ(pSet->GetModuleIndex(), c.stored);
      pSet->OnUIManagerReady(&pd);
      EXPECT_EQ(pd.setup.dwPdlOptionFlags, c.expected);
      zvtest::ExpectCollectionAnswersNothing(pSet, &pd);
      delete pSet;
    }
    auto* pSet = static_cast<CApiCtrlSetCollection*>(getClass_(ids_.lowerControlSetClass, 14));
    ASSERT_NE(pSet, nullptr);
    EXPECT_EQ(pSet->GetModuleIndex(), 0) << "0 after construction";
    EXPECT_FALSE(pSet->OnUIManagerReady(nullptr));
    delete pSet;
  }

 private:
  Pcl5ModuleIds ids_;
};

}  // namespace pcl5test
