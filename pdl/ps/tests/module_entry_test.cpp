// The exports of VQPS84RE.DLL, loaded from the driver folder as the driver
// loads it: the class factory, InstallModule and the module commands, run
// through the printer's real module manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/ctrlset_collection_api.h"
#include "framework/pdl_module_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/pdl_dlg.h"
#include "debug_switch_support.h"
#include "module_library_test_support.h"
#include "platform/debug.h"
#include "printer_data_model_test_support.h"

namespace {

constexpr zvtest::ModuleLibrarySetup kSetup{u"Morvade PS-1 DN", u"Tpdl Laser",   u"VQPS84RE.DLL", ZV_MODULE_DIR,
                                            "PDL",             ZV_TEST_MODEL_DIR "/ZV-C4535.xml"};
// A printer whose model the manager does not know: it lists no PDL.
constexpr zvtest::ModuleLibrarySetup kNoModelSetup{u"Morvade PS-0 DN", u"Tpdl Unknown Model", u"VQPS84RE.DLL",
                                                   ZV_MODULE_DIR, "PDL"};

class TpdlModuleEntryTest : public zvtest::ModuleLibraryTest {
 protected:
  TpdlModuleEntryTest() : ModuleLibraryTest(kSetup) {}
};

class TpdlModuleWithoutPdlTest : public zvtest::ModuleLibraryTest {
 protected:
  TpdlModuleWithoutPdlTest() : ModuleLibraryTest(kNoModelSetup) {}
};

TEST_F(TpdlModuleEntryTest, GetClassByNameAndInterfaceVersion) {
  ExpectGetClass<CApiPDL>(
      {
          {"CPdlTpdl", 14, true, nullptr},
          {"cpdltpdl", 14, true, nullptr},
          {"CPDLTPDL", 14, true, nullptr},
          {"CPdlTpd", 14, false, nullptr},
          {"", 14, false, nullptr},
          {nullptr, 14, false, nullptr},
          {"CPdlTpdl", 13, false, u"Driver Version:\t0.13\nModule Version:\t0.14"},
          {"CPdlTpdl", 15, false, u"Driver Version:\t0.15\nModule Version:\t0.14"},
      },
      [](CApiPDL* pPdl) {
        // A fresh emitter answers through the interface of the loaded module.
        pPdl->SetPdlIndex(4);
        EXPECT_EQ(pPdl->GetPdlIndex(), 4);
        EXPECT_TRUE(pPdl->CapabilityA());
        EXPECT_FALSE(pPdl->CapabilityB());
        EXPECT_TRUE(pPdl->EnterDeviceSpaceD());
        EXPECT_FALSE(pPdl->IsColorPage());
        pPdl->SetPrintJob(nullptr);
        const RECTL page{0, 0, 4960, 7014};
        EXPECT_TRUE(pPdl->NotifyPlugInDraw(1, page, 1.0f, 1, nullptr));  // no job: nothing to call
      });
}

// The module's control-set collection: no pages, no block; when the module
// is the printer's selected PDL (the first active "PDL%d" record of the
// setup's PDL class is the collection's record), the option word at +92
// becomes 0x3F with the TPDL option (+232 bit 2) on, else 1.
// The settings dialog: "PDLDLG" (any case) at interface version 14 makes
// one, deleted through its base; another version makes none.
TEST_F(TpdlModuleEntryTest, GetClassMakesTheSettingsDialog) {
  for (const char* name : {"PDLDLG", "pdldlg"}) {
    void* p = getClass_(name, 14);
    ASSERT_NE(p, nullptr) << name;
    delete static_cast<CApiPDLDlg*>(p);
  }
  EXPECT_EQ(getClass_("PDLDLG", 13), nullptr);
  zv::msgbox::Clear();
}

TEST_F(TpdlModuleEntryTest, ControlSetCollectionSetsTheOptionWordOfItsRecord) {
  ClearRecords();
  Write(1, zvtest::OtherRecord(kModuleKindPclXl, 1));  // PDL id 0
  ASSERT_EQ(install_(&*mgr_, 0), kModuleStatusOk);      // record 2, PDL id 3
  EXPECT_EQ(getClass_("CPdlTpdlControlSet", 13), nullptr);
  zv::msgbox::Clear();
  struct Case {
    const char* name;
    INT stored;
    BYTE pdlClass;
    WORD tpdlOptions;
    DWORD expected;
  } cases[] = {
      {"selected, option on", 2, 3, 0x0004, 0x3F},
      {"selected, option off", 2, 3, 0x0003, 1},
      {"another PDL selected", 2, 0, 0x0004, 0xABCD},
      {"loaded under another number", 1, 3, 0x0004, 0xABCD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* pSet = static_cast<CApiCtrlSetCollection*>(getClass_("cpdltpdlcontrolset", 14));
    ASSERT_NE(pSet, nullptr);
    mdtest::CTestPrinterData pd;
    ASSERT_TRUE(pd.Setup(nullptr, setup_.printer, CPrinterData::kPlatformX64, true, true, nullptr, false));
    pd.UseSetup();
    pd.setup.bPdlId = c.pdlClass;
    pd.setup.wTpdlOptions = c.tpdlOptions;
    pd.setup.dwPdlOptionFlags = 0xABCD;
    pSet->SetModuleIndex(c.stored);
    EXPECT_EQ(pSet->GetModuleIndex(), c.stored);
    pSet->OnUIManagerReady(&pd);
    EXPECT_EQ(pd.setup.dwPdlOptionFlags, c.expected);
    zvtest::ExpectCollectionAnswersNothing(pSet, &pd);
    delete pSet;
  }
  // Without a printer-data object or a setup record nothing happens.
  auto* pSet = static_cast<CApiCtrlSetCollection*>(getClass_("CPdlTpdlControlSet", 14));
  ASSERT_NE(pSet, nullptr);
  EXPECT_FALSE(pSet->OnUIManagerReady(nullptr));
  delete pSet;
  zvtest::ExpectVersionBox(nullptr);
}

TEST_F(TpdlModuleEntryTest, InstallQueryAndRemove) {
  const ULONGLONG version = mgr_->GetFileVersion(ModulePath().c_str());
  EXPECT_NE(version, 0u) << "the module carries a version resource";
  ModuleAttributes attr{};
  ASSERT_EQ(command_(kModuleCmdQuery, &*mgr_, 0, &attr), kModuleStatusOk);
  EXPECT_EQ(std::u16string(attr.szModulePath), ModulePath());
  EXPECT_EQ(attr.bStandard, 1);
  EXPECT_EQ(attr.ullFileVersion, version);
  EXPECT_EQ(attr.dwState, kModuleStateNotInstalled);
  EXPECT_EQ(attr.ullRecordVersion, 0u);

  ASSERT_EQ(command_(kModuleCmdInstall, &*mgr_, 1, nullptr), kModuleStatusOk);
  ModuleRecord record{};
  ASSERT_TRUE(Stored(1, &record));
  EXPECT_EQ(record.dwSize, 160u);
  EXPECT_STREQ(record.szModuleFile, "VQPS84RE.DLL");
  EXPECT_STREQ(record.szFilePattern, "VQPS84RE.DLL");
  EXPECT_STREQ(record.szFeatureSetClass, "CPdlTpdl");
  EXPECT_STREQ(record.szControlSetClass, "CPdlTpdlControlSet");
  EXPECT_EQ(record.dwKind, 1212u);
  EXPECT_EQ(record.dwFlags, 0x303u);
  EXPECT_EQ(record.dwReserved1, 0u);
  EXPECT_EQ(record.ullFileVersion, version);
  EXPECT_EQ(record.wPrivateDataId, 0);
  EXPECT_EQ(record.wPrivateDataSubId, 0);
  EXPECT_EQ(record.dwReserved2, 0u);

  ASSERT_EQ(command_(kModuleCmdQuery, &*mgr_, 0, &attr), kModuleStatusOk);
  EXPECT_EQ(attr.dwState, kModuleStateActive);
  EXPECT_EQ(attr.ullRecordVersion, version);
  record.dwFlags = 3 | kModuleFlagStandard;  // switched off
  record.ullFileVersion = 0x0001000200030004ull;
  Write(1, record);
  ASSERT_EQ(command_(kModuleCmdQuery, &*mgr_, 0, &attr), kModuleStatusOk);
  EXPECT_EQ(attr.dwState, kModuleStateInactive);
  EXPECT_EQ(attr.ullRecordVersion, 0x0001000200030004ull);

  EXPECT_EQ(command_(kModuleCmdRemove, &*mgr_, 1, nullptr), kModuleStatusOk);
  EXPECT_FALSE(Record(1, &record));
  EXPECT_EQ(command_(kModuleCmdRemove, &*mgr_, 1, nullptr), kModuleStatusNoRecord);
}

TEST_F(TpdlModuleEntryTest, InstallReusesItsNumberOrTakesTheFirstFree) {
  ExpectInstallNumbers(
      {
          {"no records", {}, 1},
          {"after two records of other kinds", {kModuleKindPclXl, kModuleKindPcl5c}, 3},
          {"over its own record between others", {kModuleKindPclXl, kModuleKindTpdl, kModuleKindPcl5e}, 2},
      },
      1212u, [](const ModuleRecord& record) { EXPECT_EQ(record.dwFlags, 0x303u); });
}

TEST_F(TpdlModuleEntryTest, CommandResultsOnTheirOwn) {
  ASSERT_NO_FATAL_FAILURE(ExpectOlderManagerStoresThePattern("VQPS60_%s.dll"));
  ModuleRecord record{};
  ClearRecords();

  // Removing without a record of the module deletes nothing else.
  Write(1, zvtest::OtherRecord(kModuleKindPclXl, 1));
  EXPECT_EQ(command_(kModuleCmdRemove, &*mgr_, 1, nullptr), kModuleStatusNoRecord);
  ASSERT_TRUE(Record(1, &record));
  EXPECT_EQ(record.dwKind, kModuleKindPclXl);
  ClearRecords();

  EXPECT_EQ(install_(nullptr, 0), 0xFFFFu);
  EXPECT_EQ(command_(kModuleCmdQuery, &*mgr_, 0, nullptr), 0xFFFFu);
  DWORD size = 0;
  EXPECT_EQ(command_(603, &*mgr_, 0, &size), kModuleStatusUnknownCommand);
  EXPECT_EQ(command_(kModuleCmdPrivateSize, &*mgr_, 0, &size), kModuleStatusUnknownCommand);
  EXPECT_EQ(command_(0, &*mgr_, 0, &size), kModuleStatusUnknownCommand);

  SetPlugInsOn(false);
  EXPECT_EQ(install_(&*mgr_, 0), 1u);
  EXPECT_EQ(command_(kModuleCmdInstall, &*mgr_, 1, nullptr), 1u);
  EXPECT_FALSE(Record(1, &record));
}

TEST_F(TpdlModuleWithoutPdlTest, AModelWithoutTheLanguageIsRefused) {
  EXPECT_EQ(install_(&*mgr_, 0), kModuleStatusPdlNotSupported);
  EXPECT_EQ(command_(kModuleCmdInstall, &*mgr_, 1, nullptr), 9u);
  ModuleRecord record{};
  EXPECT_FALSE(Record(1, &record));
  ModuleAttributes attr{};
  EXPECT_EQ(command_(kModuleCmdQuery, &*mgr_, 0, &attr), 9u);
  EXPECT_EQ(command_(kModuleCmdQuery, &*mgr_, 0, nullptr), 9u);
  EXPECT_EQ(command_(kModuleCmdRemove, &*mgr_, 1, nullptr), kModuleStatusNoRecord);
  // Plug-in support is asked first.
  SetPlugInsOn(false);
  EXPECT_EQ(install_(&*mgr_, 0), 1u);
}

}  // namespace

namespace {

// Under the driver's debug switch the entry point says how the library came
// and went; the lines go out behind the debug prefix.
TEST_F(TpdlModuleEntryTest, EntryPointLinesUnderTheDebugSwitch) {
  FreeLibrary(module_);
  module_ = nullptr;
  zvtest::SetDebugSwitch(true);
  std::vector<std::string> lines;
  {
    zv::debug::ScopedCapture capture;
    HMODULE h = LoadLibraryW(ModulePath().c_str());
    ASSERT_NE(h, nullptr) << zv::loader::LastLoadError();
    FreeLibrary(h);
    lines = capture.Take();
  }
  zvtest::SetDebugSwitch(false);
  const auto has = [&](const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(has("Jt User  : JtPdlPs DllMain(): ************** DLL_PROCESS_ATTACH--dynamic\n"));
  EXPECT_TRUE(has("Jt User  : JtPdlPs DllMain(): **************** DLL_PROCESS_DETACH--FreeLibrary\n"));
}

}  // namespace
