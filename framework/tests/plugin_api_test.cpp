// The plug-in interface: objects made by a plug-in library and released
// through their own free routines, the version rules, and the positions of
// the operations that separately built libraries call.
#include "framework/plugin_api.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "framework/module_mgr.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/strings.h"
#include "vtable_slots.h"

namespace {

namespace stdfs = std::filesystem;

const stdfs::path kBuiltModule = ZV_FW_TESTMODULE_PATH;
constexpr char16_t kDriverFolder[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3";

using Configure = void (*)(DWORD, BOOL);
using Counter = int (*)();

// The test plug-in library, loaded for one test.
class PlugInLibraryTest : public testing::Test {
 protected:
  void SetUp() override {
    stdfs::create_directories(zv::fs::ToHostPath(std::u16string(kDriverFolder)));
    const std::u16string path = std::u16string(kDriverFolder) + u"\\VQPT84RE.DLL";
    stdfs::copy_file(kBuiltModule, zv::fs::ToHostPath(path), stdfs::copy_options::overwrite_existing);
    module_ = LoadLibraryW(path.c_str());
    ASSERT_NE(module_, nullptr) << zv::loader::LastLoadError();
    getClass_ = reinterpret_cast<PFN_GETCLASS>(GetProcAddress(module_, kExportGetClass));
    configure_ = reinterpret_cast<Configure>(GetProcAddress(module_, "ZvFwTestConfigure"));
    live_ = reinterpret_cast<Counter>(GetProcAddress(module_, "ZvFwTestLiveObjects"));
    privateIdCalls_ = reinterpret_cast<Counter>(GetProcAddress(module_, "ZvFwTestPrivateIdCalls"));
    forwardCalls_ = reinterpret_cast<Counter>(GetProcAddress(module_, "ZvFwTestForwardCalls"));
    ASSERT_TRUE(getClass_ && configure_ && live_ && privateIdCalls_ && forwardCalls_);
  }
  void TearDown() override {
    if (!module_) return;
    if (live_) {
      EXPECT_EQ(live_(), 0) << "every object released";
    }
    FreeLibrary(module_);
  }

  HMODULE module_ = nullptr;
  PFN_GETCLASS getClass_ = nullptr;
  Configure configure_ = nullptr;
  Counter live_ = nullptr;
  Counter privateIdCalls_ = nullptr;
  Counter forwardCalls_ = nullptr;
};

TEST_F(PlugInLibraryTest, DescriptorIsMadeUsedAndReleasedThroughItsFreeRoutine) {
  configure_(kPlugInSdkVersion, TRUE);
  CApiPlugInModule_110* pModule = CreatePlugInModule(getClass_);
  ASSERT_NE(pModule, nullptr);
  EXPECT_EQ(live_(), 1);
  EXPECT_EQ(pModule->GetSDKVersion(), 122u);

  char name[272] = {};
  EXPECT_EQ(pModule->GetString(kPlugInStringName, name), 11);
  EXPECT_STREQ(name, "TestPlugIn");
  WCHAR title[kPlugInTextChars] = {};
  EXPECT_EQ(pModule->GetString(kPlugInStringTitle, title), 0);
  EXPECT_EQ(zv::U16(title), u"Test");
  WORD language = 9;
  pModule->Set(kPlugInSetLanguage, &language);  // the interface's default: ignored

  PlugInPrivateDataId id{};
  ASSERT_TRUE(pModule->GetPrivateDataId(&id));
  EXPECT_EQ(id.wId, 77);
  EXPECT_EQ(id.wSize, 24);

  ReleasePlugInModule(pModule);
  EXPECT_EQ(live_(), 0);
  ReleasePlugInModule(nullptr);
}

TEST_F(PlugInLibraryTest, ObjectsAboveLevel124AreReleasedAtOnce) {
  struct Case {
    DWORD version;
    bool used;
  };
  for (const Case c : {Case{110, true}, Case{124, true}, Case{125, false}, Case{0xFFFFFFFFu, false}}) {
    SCOPED_TRACE(c.version);
    configure_(c.version, TRUE);
    EXPECT_EQ(IsPlugInLibraryAccepted(module_), c.used);

    CApiPlugInModule_110* pModule = CreatePlugInModule(getClass_);
    EXPECT_EQ(pModule != nullptr, c.used);
    EXPECT_EQ(privateIdCalls_(), 0) << "a refused descriptor is never asked for its private data";
    EXPECT_EQ(live_(), c.used ? 1 : 0);
    ReleasePlugInModule(pModule);

    CApiPlugInFeatureSet_110* pFeatureSet = CreatePlugInFeatureSet(getClass_);
    EXPECT_EQ(pFeatureSet != nullptr, c.used);
    EXPECT_EQ(live_(), c.used ? 1 : 0) << "a refused feature set is released, not left behind";
    ReleasePlugInFeatureSet(pFeatureSet);
    EXPECT_EQ(live_(), 0);
  }
}

TEST_F(PlugInLibraryTest, OnlyFeatureSetsAboveLevel110GetTheLevel111Operation) {
  for (const DWORD version : {110u, 111u, 122u}) {
    SCOPED_TRACE(version);
    configure_(version, TRUE);
    CApiPlugInFeatureSet_110* pFeatureSet = CreatePlugInFeatureSet(getClass_);
    ASSERT_NE(pFeatureSet, nullptr);
    EXPECT_EQ(pFeatureSet->StartDoc(kPlugInPhaseBefore), 100u);
    EXPECT_EQ(pFeatureSet->EndPage(kPlugInPhaseAfter), 302u);

    CApiPlugInFeatureSet_111* pLevel111 = GetPlugInFeatureSet111(pFeatureSet);
    EXPECT_EQ(pLevel111 != nullptr, version > 110);
    if (pLevel111) {
      EXPECT_EQ(pLevel111->OnForward(1, 2, 3), 6u);
      EXPECT_EQ(forwardCalls_(), 1);
    }
    ReleasePlugInFeatureSet(pFeatureSet);
  }
}

TEST_F(PlugInLibraryTest, UnknownClassesAndMissingGetClassGiveNothing) {
  EXPECT_EQ(getClass_("CSomethingElse", kModuleInterfaceVersion), nullptr);
  EXPECT_EQ(CreatePlugInModule(nullptr), nullptr);
  EXPECT_EQ(CreatePlugInFeatureSet(nullptr), nullptr);
  EXPECT_FALSE(IsPlugInLibraryAccepted(nullptr));
}

// A descriptor that gives no free routine is not deleted by the driver: it
// belongs to its library's allocator.
TEST(PlugInReleaseTest, AnObjectWithoutFreeRoutineIsLeftAlone) {
  struct CNoFree : CApiPlugInModule_110 {
    explicit CNoFree(int* pDestroyed) : m_pDestroyed(pDestroyed) {}
    ~CNoFree() override { ++*m_pDestroyed; }
    DWORD GetSDKVersion() override { return 122; }
    PFN_PLUGIN_FREE_MODULE GetFreeRoutine() override { return nullptr; }
    INT GetString(DWORD, LPVOID) override { return 0; }
    HBITMAP GetBitmap() override { return nullptr; }
    void ShowSettings(PlugInSettingsBlock*, DWORD_PTR, DWORD_PTR) override {}
    bool GetPrivateDataId(PlugInPrivateDataId*) override { return false; }
    HBITMAP GetPicture() override { return nullptr; }
    int* m_pDestroyed;
  };
  int destroyed = 0;
  {
    CNoFree object(&destroyed);
    ReleasePlugInModule(&object);
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);
}

// ---- Positions of the operations ---------------------------------------------

using zv::test::SlotOf;

TEST(PlugInInterfaceTest, OperationsSitAtTheirEntries) {
  EXPECT_EQ(SlotOf(&CApiPlugInModule_110::GetSDKVersion), 0u);
  EXPECT_EQ(SlotOf(&CApiPlugInModule_110::GetFreeRoutine), 1u);
  EXPECT_EQ(SlotOf(&CApiPlugInModule_110::GetString), 4u);  // after the destructor's two entries
  EXPECT_EQ(SlotOf(&CApiPlugInModule_110::GetBitmap), 5u);
  EXPECT_EQ(SlotOf(&CApiPlugInModule_110::Set), 6u);
  EXPECT_EQ(SlotOf(&CApiPlugInModule_110::ShowSettings), 7u);
  EXPECT_EQ(SlotOf(&CApiPlugInModule_110::GetPrivateDataId), 8u);
  EXPECT_EQ(SlotOf(&CApiPlugInModule_110::GetPicture), 9u);

  EXPECT_EQ(SlotOf(&CApiPlugInFeatureSet_110::GetSDKVersion), 0u);
  EXPECT_EQ(SlotOf(&CApiPlugInFeatureSet_110::Reserved1), 1u);
  EXPECT_EQ(SlotOf(&CApiPlugInFeatureSet_110::Reserved2), 2u);
  EXPECT_EQ(SlotOf(&CApiPlugInFeatureSet_110::GetFreeRoutine), 3u);
  EXPECT_EQ(SlotOf(&CApiPlugInFeatureSet_110::SetHelper), 4u);
  EXPECT_EQ(SlotOf(&CApiPlugInFeatureSet_110::StartDoc), 7u);
  EXPECT_EQ(SlotOf(&CApiPlugInFeatureSet_110::StartPage), 8u);
  EXPECT_EQ(SlotOf(&CApiPlugInFeatureSet_110::EndPage), 9u);
  EXPECT_EQ(SlotOf(&CApiPlugInFeatureSet_110::EndDoc), 10u);
  EXPECT_EQ(SlotOf(&CApiPlugInFeatureSet_111::OnForward), 11u);

  EXPECT_EQ(SlotOf(&CApiPlugInUtil_110::GetPrinterNameA), 0u);
  EXPECT_EQ(SlotOf(&CApiPlugInUtil_110::DevModeChanged), 3u);
  EXPECT_EQ(SlotOf(&CApiPlugInUtil_110::SetData), 8u);
  EXPECT_EQ(SlotOf(&CApiPlugInUtil_122::GetLastError), 9u);
  EXPECT_EQ(SlotOf(&CApiPlugInUtil_123::CreatePrinterDC), 10u);
  EXPECT_EQ(SlotOf(&CApiPlugInUtil_123::SetPlugInPrivateData), 14u);
  EXPECT_EQ(SlotOf(&CApiPlugInUtil_123::IsServerSideRendering), 15u);

  EXPECT_EQ(SlotOf(&CApiModuleMgr::GetUserPlugInInstaller), 0u);
  EXPECT_EQ(SlotOf(&CApiModuleMgr::AddModule), 3u);
  EXPECT_EQ(SlotOf(&CApiModuleMgr::GetModuleRegistryEntry), 8u);
  EXPECT_EQ(SlotOf(&CApiModuleMgr::DeleteModuleRegistryEntry), 10u);
  EXPECT_EQ(SlotOf(&CApiModuleMgr::SetPrinterRegData), 13u);
  EXPECT_EQ(SlotOf(static_cast<LPSTR (CApiModuleMgr::*)(LPSTR, LPCWSTR, bool)>(&CApiModuleMgr::CopyString)), 18u);
  EXPECT_EQ(SlotOf(&CApiModuleMgr::GetModNameA), 22u);
  EXPECT_EQ(SlotOf(static_cast<bool (CApiModuleMgr::*)(LPCSTR, LPSTR, DWORD)>(
                &CApiModuleMgr::GetDLLNameFromEnvRegistry)),
            24u);
  EXPECT_EQ(SlotOf(&CApiModuleMgr::GetXmuFileNameA), 31u);
}

}  // namespace
