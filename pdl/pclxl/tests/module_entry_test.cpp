// The exports of VQXL84RE.DLL, loaded from the driver folder as the driver
// loads it: the class factory, InstallModule and the module commands, run
// through the printer's real module manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "debug_switch_support.h"
#include "framework/ctrlset_collection_api.h"
#include "framework/pdl_module_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/pdl_dlg.h"
#include "module_library_test_support.h"
#include "platform/debug.h"
#include "printer_data_model_test_support.h"

namespace {

// Runs the module's exported functions against a printer set up for the test and checks what they
// return and which records they leave behind. The fixtures hand their setup to ModuleLibraryTest,
// which supplies the function pointers getClass_, install_ and command_, the manager mgr_ and the
// helpers that read and write records. Objects a test gets from getClass_ are its own to delete,
// through their interface type. install_ and command_ work on the printer's numbered records, so
// the steps inside one test build on each other and their order matters.
constexpr zvtest::ModuleLibrarySetup kSetup{u"Morvade XL-1 DN", u"PclXl Laser",   u"VQXL84RE.DLL", ZV_MODULE_DIR,
                                            "PDL",              ZV_TEST_MODEL_DIR "/ZV-C4535.xml"};
// The same module and folder as kSetup but with no model file, which is what the refusal test at
// the end depends on.
constexpr zvtest::ModuleLibrarySetup kNoModelSetup{u"Morvade XL-0 DN", u"PclXl Unknown Model", u"VQXL84RE.DLL",
                                                   ZV_MODULE_DIR, "PDL"};

class PclXlModuleEntryTest : public zvtest::ModuleLibraryTest {
 protected:
  PclXlModuleEntryTest() : ModuleLibraryTest(kSetup) {}
};

class PclXlModuleWithoutPdlTest : public zvtest::ModuleLibraryTest {
 protected:
  PclXlModuleWithoutPdlTest() : ModuleLibraryTest(kNoModelSetup) {}
};

TEST_F(PclXlModuleEntryTest, GetClassByNameAndInterfaceVersion) {
  // Names match without regard to case but in full: cpdlpclxl is found, while CPdlPclX, one letter
  // short, is not. The right name at version 13 is refused as well, and it is the one row with a
  // message text, which gives the two versions as 0.13 and 0.14.
  ExpectGetClass<CApiPDL>(
      {
          {"CPdlPclXL", 14, true, nullptr},
          {"cpdlpclxl", 14, true, nullptr},
          {"CPdlPclX", 14, false, nullptr},
          {nullptr, 14, false, nullptr},
          {"CPdlPclXL", 13, false, u"Driver Version:\t0.13\nModule Version:\t0.14"},
      },
      [](CApiPDL* pPdl) {
        pPdl->SetPdlIndex(2);
        EXPECT_EQ(pPdl->GetPdlIndex(), 2);
        EXPECT_TRUE(pPdl->CapabilityA());
        EXPECT_FALSE(pPdl->CapabilityB());
        EXPECT_FALSE(pPdl->IsColorPage());
        // A null job must be accepted: the writer is then attached with the default memory budget,
        // the workers get an empty stop condition and the render object stays as it was.
        pPdl->SetPrintJob(nullptr);
        EXPECT_EQ(pPdl->EmitDownloadTpdlFont(1, nullptr), 0);
      });
}

// The settings dialog: "PDLDLG" at interface version 14 makes one (deleted
// through its base), another version makes none.
TEST_F(PclXlModuleEntryTest, GetClassMakesTheSettingsDialog) {
  void* p = getClass_("PDLDLG", 14);
  ASSERT_NE(p, nullptr);
  delete static_cast<CApiPDLDlg*>(p);
  p = getClass_("pdldlg", 14);
  ASSERT_NE(p, nullptr);
  delete static_cast<CApiPDLDlg*>(p);
  EXPECT_EQ(getClass_("PDLDLG", 13), nullptr);
  zv::msgbox::Clear();
}

// The module's control-set collection: no pages, no block; when the module
// is the printer's selected PDL (the first active "PDL%d" record of the
// setup's PDL class is the record the collection was given), the option
// word at +92 becomes 3 with every other bit cleared. The number it was
// given is compared but not answered: GetModuleIndex is 0.
TEST_F(PclXlModuleEntryTest, ControlSetCollectionSetsTheOptionWordOfItsRecord) {
  ClearRecords();
  // Record 1 is filled by hand, so the install below gets the first free number, 2. In the cases a
  // stored 2 therefore means this module and a stored 1 the other one.
  ModuleRecord other = zvtest::OtherRecord(kModuleKindTpdl, 1);
  other.dwFlags |= 3;  // PDL id 3
  Write(1, other);
  ASSERT_EQ(install_(&*mgr_, 0), kModuleStatusOk);  // record 2, PDL id 0
  EXPECT_EQ(getClass_("CMainControlSet", 13), nullptr);
  // The refused version raises a message box. It is cleared so that the check at the end of the
  // test, which expects none, sees just the calls from here on.
  zv::msgbox::Clear();
  // Class 0 selects record 2, so a collection given 2 writes the word and one given 1 leaves it
  // alone. Class 3 selects record 1 and class 1 finds no record, so a stored 2 matches neither.
  struct Case {
    const char* name;
    INT stored;
    BYTE pdlClass;
    DWORD expected;
  } cases[] = {
      {"PCL XL selected", 2, 0, 3},
      {"PostScript-compatible selected", 2, 3, 0xFFFFFFFC},
      {"PCL5c selected, no record of it", 2, 1, 0xFFFFFFFC},
      {"loaded under another number", 1, 0, 0xFFFFFFFC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* pSet = static_cast<CApiCtrlSetCollection*>(getClass_("cmaincontrolset", 14));
    ASSERT_NE(pSet, nullptr);
    mdtest::CTestPrinterData pd;
    ASSERT_TRUE(pd.Setup(nullptr, setup_.printer, CPrinterData::kPlatformX64, true, true, nullptr, false));
    pd.UseSetup();
    pd.setup.bPdlId = c.pdlClass;
    // The start value has the two low bits clear and all others set. A result of 3 thus proves
    // both the setting and the clearing, and an unchanged word proves that nothing was written.
    pd.setup.dwPdlOptionFlags = 0xFFFFFFFC;
    pSet->SetModuleIndex(c.stored);
    EXPECT_EQ(pSet->GetModuleIndex(), 0);
    pSet->OnUIManagerReady(&pd);
    EXPECT_EQ(pd.setup.dwPdlOptionFlags, c.expected);
    zvtest::ExpectCollectionAnswersNothing(pSet, &pd);
    delete pSet;
  }
  auto* pSet = static_cast<CApiCtrlSetCollection*>(getClass_("CMainControlSet", 14));
  ASSERT_NE(pSet, nullptr);
  pSet->SetModuleIndex(3);
  EXPECT_EQ(pSet->GetModuleIndex(), 0);
  EXPECT_FALSE(pSet->OnUIManagerReady(nullptr));
  delete pSet;
  zvtest::ExpectVersionBox(nullptr);
}

TEST_F(PclXlModuleEntryTest, InstallQueryAndRemove) {
  const ULONGLONG version = mgr_->GetFileVersion(ModulePath().c_str());
  ModuleAttributes attr{};
  ASSERT_EQ(command_(kModuleCmdQuery, &*mgr_, 0, &attr), kModuleStatusOk);
  EXPECT_EQ(attr.dwState, kModuleStateNotInstalled);
  // The query fills in the module path even while there is no record.
  EXPECT_EQ(std::u16string(attr.szModulePath), ModulePath());

  ASSERT_EQ(command_(kModuleCmdInstall, &*mgr_, 1, nullptr), kModuleStatusOk);
  ModuleRecord record{};
  ASSERT_TRUE(Stored(1, &record));
  EXPECT_EQ(record.dwSize, 160u);
  EXPECT_STREQ(record.szModuleFile, "VQXL84RE.DLL");
  // With this manager the pattern field holds the resolved file name too, unlike the older manager
  // tested below.
  EXPECT_STREQ(record.szFilePattern, "VQXL84RE.DLL");
  EXPECT_STREQ(record.szFeatureSetClass, "CPdlPclXL");
  EXPECT_STREQ(record.szControlSetClass, "CMainControlSet");
  EXPECT_EQ(record.dwKind, 1211u);
  EXPECT_EQ(record.dwFlags, 0x300u);
  EXPECT_EQ(record.ullFileVersion, version);

  ASSERT_EQ(command_(kModuleCmdQuery, &*mgr_, 0, &attr), kModuleStatusOk);
  EXPECT_EQ(attr.dwState, kModuleStateActive);
  // Overwriting the flags drops the active state but keeps the record, so the next query must
  // answer inactive rather than not installed. The made-up version shows that ullRecordVersion
  // comes from the record and not from the file.
  record.dwFlags = kModuleFlagStandard;  // switched off
  record.ullFileVersion = 0x0001000200030004ull;
  Write(1, record);
  ASSERT_EQ(command_(kModuleCmdQuery, &*mgr_, 0, &attr), kModuleStatusOk);
  EXPECT_EQ(attr.dwState, kModuleStateInactive);
  EXPECT_EQ(attr.ullRecordVersion, 0x0001000200030004ull);
  EXPECT_EQ(command_(kModuleCmdQuery, &*mgr_, 0, nullptr), 0xFFFFu);

  EXPECT_EQ(command_(kModuleCmdRemove, &*mgr_, 1, nullptr), kModuleStatusOk);
  EXPECT_FALSE(Record(1, &record));
  // The first removal took the record away, so repeating it reports that there is none instead of
  // succeeding again.
  EXPECT_EQ(command_(kModuleCmdRemove, &*mgr_, 1, nullptr), kModuleStatusNoRecord);
  EXPECT_EQ(command_(603, &*mgr_, 0, nullptr), kModuleStatusUnknownCommand);
}

TEST_F(PclXlModuleEntryTest, InstallReusesItsNumberOrTakesTheFirstFree) {
  // Each row lists the kinds of the records already there, counted from 1. In the last row the
  // module's own kind stands second, so it gets 2 again and no fourth record is needed.
  ExpectInstallNumbers(
      {
          {"no records", {}, 1},
          {"after two records of other kinds", {kModuleKindTpdl, kModuleKindPcl5c}, 3},
          {"over its own record between others", {kModuleKindTpdl, kModuleKindPclXl, kModuleKindPcl5e}, 2},
      },
      1211u);
}

TEST_F(PclXlModuleEntryTest, OlderManagerStoresThePattern) {
  // A fatal failure inside a helper returns from the helper alone; the macro makes it end this
  // test as well.
  ASSERT_NO_FATAL_FAILURE(ExpectOlderManagerStoresThePattern("VQXL60_%s.dll"));
  SetPlugInsOn(false);
  EXPECT_EQ(install_(&*mgr_, 0), 1u);
  EXPECT_EQ(install_(nullptr, 0), 0xFFFFu);
}

TEST_F(PclXlModuleWithoutPdlTest, AModelWithoutTheLanguageIsRefused) {
  // The refusal must come before anything is stored, hence the check that record 1 does not exist.
  EXPECT_EQ(install_(&*mgr_, 0), kModuleStatusPdlNotSupported);
  ModuleRecord record{};
  EXPECT_FALSE(Record(1, &record));
  ModuleAttributes attr{};
  EXPECT_EQ(command_(kModuleCmdQuery, &*mgr_, 0, &attr), 9u);
}

// A manager that resolves the module's pattern to a name longer than a
// record field: the record would name another file, so none is written.
class CLongNameMgr : public CModuleMgr {
 public:
  using CModuleMgr::CModuleMgr;
  LPCSTR GetModNameA(LPCSTR) override { return "VQXL84RE_with_a_name_past_the_field.DLL"; }
};

TEST_F(PclXlModuleEntryTest, InstallRefusesAFileNameThatDoesNotFit) {
  CLongNameMgr mgr(kSetup.printer);
  std::vector<std::string> lines;
  // The switch is on just around the captured call and goes off again afterwards, so later tests
  // do not inherit it. The lines are taken before the capture leaves its scope.
  zvtest::SetDebugSwitch(true);
  {
    zv::debug::ScopedCapture capture;
    EXPECT_EQ(install_(&mgr, 0), 5u);
    lines = capture.Take();
  }
  zvtest::SetDebugSwitch(false);
  ModuleRecord record{};
  EXPECT_FALSE(Record(1, &record));
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("JtPdlXL, InstallModule(): SetModuleRegistryEntry() failed!\n") != std::string::npos;
  }));
}

}  // namespace
