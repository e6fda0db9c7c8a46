// The exports of VQFS84RE.DLL, loaded from the driver folder through
// LoadLibraryW and GetProcAddress as the driver loads it: the class factory,
// InstallModule and the module commands run by the module manager, the About
// box, the preview panel switch and the preview window procedure.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "debug_switch_support.h"
#include "framework/ctrlset_collection_api.h"
#include "framework/feature_set_api.h"
#include "framework/module_exports.h"
#include "framework/module_mgr_impl.h"
#include "framework/private_block.h"
#include "platform/debug.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "module_library_test_support.h"
#include "test_state_dir.h"
#include "uifeat/about_dlg.h"
#include "uifeat/print_window.h"

namespace {

constexpr char16_t kModule[] = u"VQFS84RE.DLL";
constexpr char kModeEnv[] = "ZV_MODULE_ENTRY_CHILD";
constexpr zvtest::ModuleLibrarySetup kSetup{u"Morvade FE-1 DN", u"Feature Laser", kModule, ZV_MODULE_DIR,
                                            "FeatureSet"};

std::u16string ModulePath() { return zvtest::DriverFolderFile(kModule); }

class ModuleEntryTest : public zvtest::ModuleLibraryTest {
 protected:
  ModuleEntryTest() : ModuleLibraryTest(kSetup) {}
};

TEST_F(ModuleEntryTest, GetClassByNameAndInterfaceVersion) {
  struct Case {
    const char* name;
    DWORD version;
    bool object;
    const char16_t* box;  // the mismatch box's text, or null for none
  } cases[] = {
      {"CMainControlSets", 14, true, nullptr},
      {"cmaincontrolsets", 14, true, nullptr},
      {"CMainControlSet", 14, false, nullptr},
      {"CSomethingElse", 14, false, nullptr},
      {nullptr, 14, false, nullptr},
      {"CMainFeatureSet", 13, false, u"Driver Version:\t0.13\nModule Version:\t0.14"},
      {"CMainControlSets", 100, false, u"Driver Version:\t1.00\nModule Version:\t0.14"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name ? c.name : "(null)") + " " + std::to_string(c.version));
    zv::msgbox::Clear();
    auto* pObject = static_cast<CApiCtrlSetCollection*>(getClass_(c.name, c.version));
    EXPECT_EQ(pObject != nullptr, c.object);
    if (pObject) {
      pObject->SetModuleIndex(3);  // the collection's own operations answer through the returned pointer
      EXPECT_EQ(pObject->GetModuleIndex(), 3);
      delete pObject;
    }
    const auto shown = zv::msgbox::Shown();
    ASSERT_EQ(shown.size(), c.box ? 1u : 0u);
    if (c.box) {
      EXPECT_EQ(shown[0].text, c.box);
      EXPECT_EQ(shown[0].caption, u"Driver version mismatch!");
      EXPECT_EQ(shown[0].type & MB_ICONMASK, MB_ICONERROR);
      EXPECT_EQ(shown[0].owner, nullptr);
    }
  }
}

// The main feature set comes from the library itself, by any case of its
// name, as the job takes it: a feature set the caller deletes.
TEST_F(ModuleEntryTest, GetClassMakesTheMainFeatureSet) {
  for (const char* name : {"CMainFeatureSet", "cmainfeatureset"}) {
    SCOPED_TRACE(name);
    zv::msgbox::Clear();
    auto* pFs = static_cast<CApiCommonFeatureSet*>(getClass_(name, 14));
    ASSERT_NE(pFs, nullptr);
    EXPECT_TRUE(pFs->IsKind(kFeatureSetKindMain));
    EXPECT_FALSE(pFs->IsKind(kFeatureSetKindPoster));
    const LONG* pTable = pFs->GetEventTable();
    ASSERT_NE(pTable, nullptr);
    EXPECT_EQ(pTable[kFsEventStartPage * kFsPhaseCount + 0], 5000);
    EXPECT_EQ(pTable[kFsEventStartDoc * kFsPhaseCount + 1], 1000);
    pFs->SetIndex(1);
    EXPECT_EQ(pFs->GetIndex(), 1);
    delete pFs;
    EXPECT_TRUE(zv::msgbox::Shown().empty());
  }
}

// The About box from GetClass belongs to the caller; without printer data
// (a collection that was given none) its run cannot make the box.
TEST_F(ModuleEntryTest, AboutBoxFromGetClassAndRunAbout) {
  for (const char* name : {"CAboutDlg", "caboutdlg"}) {
    SCOPED_TRACE(name);
    auto* pDlg = static_cast<CAboutDlg*>(getClass_(name, 14));
    ASSERT_NE(pDlg, nullptr);
    BYTE pdMain[16] = {};
    auto* pOwner = static_cast<CApiCtrlSetCollection*>(getClass_("CMainControlSets", 14));
    ASSERT_NE(pOwner, nullptr);
    const HWND hParent = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
    EXPECT_EQ(pDlg->DoModal(hParent, pdMain, pOwner), -1);
    EXPECT_EQ(pDlg->Parent(), hParent);
    EXPECT_EQ(pDlg->MainPrivateData(), pdMain);
    EXPECT_EQ(pDlg->Owner(), pOwner);
    delete pDlg;
    delete pOwner;
  }
  zv::msgbox::Clear();
  EXPECT_EQ(getClass_("CAboutDlg", 13), nullptr);
  EXPECT_EQ(zv::msgbox::Shown().size(), 1u);

  using PFN_RUNABOUT = INT (*)(HWND, LPVOID, CApiCtrlSetCollection*, HINSTANCE);
  auto runAbout = reinterpret_cast<PFN_RUNABOUT>(GetProcAddress(module_, "RunAbout"));
  ASSERT_NE(runAbout, nullptr);
  BYTE pdMain[16] = {};
  auto* pOwner = static_cast<CApiCtrlSetCollection*>(getClass_("CMainControlSets", 14));
  zv::msgbox::Clear();
  EXPECT_EQ(runAbout(nullptr, pdMain, pOwner, nullptr), 0);
  EXPECT_EQ(runAbout(nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_TRUE(zv::msgbox::Shown().empty());
  delete pOwner;
}

// The sheets have no preview panel and no preview window exists yet: both
// exports answer 0 for every call.
TEST_F(ModuleEntryTest, PanelSwitchAndPreviewWindowProcedureAnswerZero) {
  using PFN_SWITCHPANEL = INT (*)(HWND, LPVOID, CApiCtrlSetCollection*, LPVOID);
  auto switchPanel = reinterpret_cast<PFN_SWITCHPANEL>(GetProcAddress(module_, "SwitchPanel"));
  ASSERT_NE(switchPanel, nullptr);
  const HWND hSheet = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x4321));
  BYTE pdMain[16] = {};
  EXPECT_EQ(switchPanel(hSheet, pdMain, nullptr, nullptr), 0);
  EXPECT_EQ(switchPanel(hSheet, pdMain, nullptr, nullptr), 0);
  EXPECT_EQ(switchPanel(nullptr, nullptr, nullptr, nullptr), 0);

  // The procedure is exported as the static member it is.
  int status = -1;
  char* pszName = abi::__cxa_demangle(kExportPrintWindowProcedure, nullptr, nullptr, &status);
  ASSERT_EQ(status, 0);
  EXPECT_STREQ(pszName, "CPrintWindow::WndProcedure(HWND__*, unsigned int, unsigned long, long)");
  std::free(pszName);
  using PFN_WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
  auto wndProc = reinterpret_cast<PFN_WNDPROC>(GetProcAddress(module_, kExportPrintWindowProcedure));
  ASSERT_NE(wndProc, nullptr);
  for (UINT uMsg : {0x0001u /* WM_CREATE */, 0x000Fu /* WM_PAINT */, 0x0002u /* WM_DESTROY */, 0x8000u})
    EXPECT_EQ(wndProc(hSheet, uMsg, 1, 2), 0) << uMsg;
}

TEST_F(ModuleEntryTest, InstallQuerySizeAndRemoveThroughTheModuleManager) {
  const ULONGLONG version = mgr_->GetFileVersion(ModulePath().c_str());
  ASSERT_GE(version, kModuleVersionFloor);

  ModuleAttributes attr{};
  ASSERT_EQ(mgr_->GetModuleAttr(kModule, &attr), kModuleStatusOk);
  EXPECT_EQ(std::u16string(attr.szModulePath), ModulePath());
  EXPECT_EQ(attr.bStandard, 1);
  EXPECT_EQ(attr.ullFileVersion, version);
  EXPECT_EQ(attr.dwState, kModuleStateNotInstalled);
  EXPECT_EQ(attr.ullRecordVersion, 0u);

  ASSERT_EQ(mgr_->AddModule(kModule, 1), kModuleStatusOk);
  ModuleRecord record{};
  DWORD cbRecord = sizeof(record);  // as stored: a read through the records resolves the pattern
  ASSERT_TRUE(mgr_->GetPrinterRegData("FeatureSet1", &record, &cbRecord));
  EXPECT_EQ(cbRecord, kModuleRecordSize);
  EXPECT_EQ(record.dwSize, kModuleRecordSize);
  EXPECT_STREQ(record.szModuleFile, "VQFS84RE.DLL");  // the pattern resolved by the manager
  EXPECT_STREQ(record.szFilePattern, "VQFS84RE.DLL");
  EXPECT_STREQ(record.szFeatureSetClass, "CMainFeatureSet");
  EXPECT_STREQ(record.szControlSetClass, "CMainControlSets");
  EXPECT_EQ(record.dwKind, kModuleKindUiFeatures);
  EXPECT_EQ(record.dwFlags, kModuleFlagActive | kModuleFlagStandard);
  EXPECT_EQ(record.ullFileVersion, version);
  EXPECT_EQ(record.wPrivateDataId, kBlockIdMain);
  EXPECT_EQ(record.wPrivateDataSubId, 0);

  // The shared-files folder is where the library was installed.
  HKEY hKey = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Morvade Quel\\Shared Files", 0, KEY_READ, &hKey),
            ERROR_SUCCESS);
  WCHAR szValue[MAX_PATH] = {};
  DWORD cb = sizeof(szValue) - sizeof(WCHAR);
  DWORD type = 0;
  EXPECT_EQ(RegQueryValueExW(hKey, u"Install Path", nullptr, &type, reinterpret_cast<LPBYTE>(szValue), &cb),
            ERROR_SUCCESS);
  RegCloseKey(hKey);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(std::u16string(szValue), zv::spooler::DriverDirectory() + u"\\");

  ASSERT_EQ(mgr_->GetModuleAttr(kModule, &attr), kModuleStatusOk);
  EXPECT_EQ(attr.dwState, kModuleStateActive);
  EXPECT_EQ(attr.ullRecordVersion, version);
  ASSERT_EQ(mgr_->Records().SetModuleEnabled(kModule, 0, kModuleDisable), kModuleStatusOk);
  ASSERT_EQ(mgr_->GetModuleAttr(kModule, &attr), kModuleStatusOk);
  EXPECT_EQ(attr.dwState, kModuleStateInactive);

  DWORD cbPrivate = 0;
  ASSERT_TRUE(mgr_->GetPrivateDataSize(kModule, &cbPrivate));
  EXPECT_EQ(cbPrivate, kMainBlockSize);

  EXPECT_EQ(mgr_->RemoveModule(kModule, 1), kModuleStatusOk);
  EXPECT_FALSE(Record(1, &record));
  EXPECT_EQ(mgr_->RemoveModule(kModule, 1), kModuleStatusNoRecord);
  ASSERT_EQ(mgr_->GetModuleAttr(kModule, &attr), kModuleStatusOk);
  EXPECT_EQ(attr.dwState, kModuleStateNotInstalled);
}

TEST_F(ModuleEntryTest, InstallWritesTheFirstMainOrFreeNumber) {
  struct Case {
    const char* name;
    std::vector<DWORD> kinds;  // records 1, 2, ... before the install
    DWORD expected;            // the number written
  } cases[] = {
      {"no records", {}, 1},
      {"after two other modules", {kModuleKindWatermark, kModuleKindPoster}, 3},
      {"over an older main record", {kModuleKindWatermark, kModuleKindUiFeatures, kModuleKindPoster}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearRecords();
    for (size_t i = 0; i < c.kinds.size(); ++i) Write(static_cast<DWORD>(i + 1), zvtest::OtherRecord(c.kinds[i], 1));
    ASSERT_EQ(install_(&*mgr_, 0), kModuleStatusOk);
    const size_t total = c.kinds.size() > c.expected ? c.kinds.size() : c.expected;
    for (DWORD n = 1; n <= total; ++n) {
      ModuleRecord record{};
      ASSERT_TRUE(Record(n, &record)) << n;
      if (n == c.expected) {
        EXPECT_EQ(record.dwKind, kModuleKindUiFeatures);
        EXPECT_STREQ(record.szControlSetClass, "CMainControlSets");
        EXPECT_NE(record.ullFileVersion, 1u);
      } else {
        EXPECT_EQ(record.dwKind, c.kinds[n - 1]) << n;
      }
    }
    ModuleRecord record{};
    EXPECT_FALSE(Record(static_cast<DWORD>(total + 1), &record));
  }
}

TEST_F(ModuleEntryTest, CommandResultsOnTheirOwn) {
  // A manager without the signature gets the pattern itself.
  mgr_->m_dwSignature = 0;
  ASSERT_EQ(install_(&*mgr_, 0), kModuleStatusOk);
  ModuleRecord record{};
  DWORD cb = sizeof(record);  // as stored: a read through the records resolves the pattern
  ASSERT_TRUE(mgr_->GetPrinterRegData("FeatureSet1", &record, &cb));
  EXPECT_STREQ(record.szModuleFile, "VQFs60_%s.dll");
  EXPECT_STREQ(record.szFilePattern, "VQFs60_%s.dll");
  mgr_->m_dwSignature = kModuleMgrSignature;
  ClearRecords();

  EXPECT_EQ(install_(nullptr, 0), kModuleStatusFailed);
  SetPlugInsOn(false);
  EXPECT_EQ(install_(&*mgr_, 0), 1u);
  EXPECT_EQ(command_(kModuleCmdInstall, &*mgr_, 1, nullptr), 1u);
  EXPECT_FALSE(Record(1, &record));

  EXPECT_EQ(command_(kModuleCmdRemove, &*mgr_, 1, nullptr), kModuleStatusNoRecord);
  EXPECT_EQ(command_(kModuleCmdQuery, &*mgr_, 0, nullptr), kModuleStatusFailed);
  DWORD size = 0;
  EXPECT_EQ(command_(kModuleCmdPrivateSize, &*mgr_, 0, &size), kModuleStatusOk);
  EXPECT_EQ(size, kMainBlockSize);
  EXPECT_EQ(command_(kModuleCmdPrivateSize, &*mgr_, 0, nullptr), kModuleStatusOk);
  EXPECT_EQ(command_(603, &*mgr_, 0, &size), kModuleStatusUnknownCommand);
  EXPECT_EQ(command_(0, &*mgr_, 0, &size), kModuleStatusUnknownCommand);
}

// Process attach sets up the library's DLL cache and detach disposes of it
// (the dispose reports the cache's lock only when it was set up).
TEST(ModuleEntryLifetime, AttachAndDetachInAChildProcess) {
  if (std::getenv(kModeEnv)) GTEST_SKIP() << "parent process only";
  ASSERT_TRUE(zvtest::CopyBuiltModule(ZV_MODULE_DIR, kModule));
  EXPECT_EQ(zvtest::RunDebugChild(kModeEnv, "ModuleEntryLifetimeChild.*"), 0);
}

TEST(ModuleEntryLifetimeChild, Lines) {
  if (!std::getenv(kModeEnv)) GTEST_SKIP() << "runs in a child process";
  zv::debug::ScopedCapture capture;
  HMODULE module = LoadLibraryW(ModulePath().c_str());
  ASSERT_NE(module, nullptr) << zv::loader::LastLoadError();
  FreeLibrary(module);
  const std::vector<std::string> lines = capture.Take();
  auto index = [&](const std::string& start) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].rfind(start, 0) == 0) return static_cast<int>(i);
    return -1;
  };
  const int attach = index("Jt User  : VQFS84RE.dll: ******************* PROCESS_ATTACH--dynamic\n");
  const int detach = index("Jt User  : VQFS84RE.dll: ******************** PROCESS_DETACH--FreeLibrary\n");
  const int spin = index("Jt User  : m_csLoad.SpinCount= ");
  EXPECT_GE(attach, 0);
  EXPECT_GT(detach, attach);
  EXPECT_GT(spin, detach);
}

}  // namespace
