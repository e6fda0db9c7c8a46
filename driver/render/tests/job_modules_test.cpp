// The print job's module loading: feature sets from their records when the
// job is made, the PDL and render objects at each settings change, and the
// order in which everything is given back.
#include <gtest/gtest.h>

#include "job_module_test_support.h"
#include <filesystem>

#include "platform/clock.h"
#include "render/page_order.h"

namespace {

using jobtest::JobModuleTest;
using Lines = std::vector<std::string>;

// The index a feature set is given is the number of its record, not its place in the list: the
// plug-in of FeatureSet4 ends up second of two and still gets SetIndex(4). A record that is passed
// over leaves a gap in the numbers and does not end the loading.
TEST_F(JobModuleTest, LoadsActiveFeatureSetsInRecordOrderAndAttachesThemAfterTheLast) {
  Put("FeatureSet1", Record(jobtest::kFsFile, "CTestMainFS", kModuleFlagStandard));
  ModuleRecord inactive = Record(jobtest::kFsFile, "CTestLowFS");
  // Clears the active flag that Record sets. File, class and version stay good, so the flag alone
  // keeps this one out.
  inactive.dwFlags = 0;
  Put("FeatureSet2", inactive);
  ModuleRecord staff = Record(jobtest::kFsFile, "CTestLowFS");
  // This record stays active and names a class that can be made; the file pattern is the only
  // difference from an ordinary one.
  std::strcpy(staff.szFilePattern, "vqsw60_%s.dll");
  Put("FeatureSet3", staff);
  Put("FeatureSet4", Record(jobtest::kFsFile, "CTestPlugFS"));

  auto job = MakeJob();
  EXPECT_EQ(Calls(), (Lines{"CTestMainFS made", "Main.SetIndex(1)", "CTestPlugFS made", "Plug.SetIndex(4)",
                            "Main.SetPrintJob", "Plug.SetPrintJob"}));
  EXPECT_EQ(job->GetFeatureSets()->GetCount(), 2);
  // One entry per loaded record, even though both classes come from the same file. The two records
  // passed over add none.
  EXPECT_EQ(job->GetModules().size(), 2u);
  ASSERT_NE(job->GetOrderTable(), nullptr);
}

TEST_F(JobModuleTest, LoadingEndsAtTheFirstMissingRecordOrModule) {
  struct Case {
    const char* name;
    bool bSecondRecord;
    const char* secondFile;
    DWORD dwSecondFlags;
    bool bOk;
    size_t nSets;
  } cases[] = {
      {"fourth record missing after active ones", false, nullptr, 0, true, 1},
      {"further module missing", true, "NOPE.DLL", 0, true, 1},
      {"standard module missing", true, "NOPE.DLL", kModuleFlagStandard, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pd.SetModuleRegistryEntry("FeatureSet2", nullptr);
    Put("FeatureSet1", Record(jobtest::kFsFile, "CTestMainFS", kModuleFlagStandard));
    if (c.bSecondRecord) {
      ModuleRecord rec = Record(jobtest::kFsFile, "CTestPlugFS", c.dwSecondFlags);
      // Renamed only after Record has read the version of a library that exists, so the file name
      // is the one thing wrong with the record.
      std::strcpy(rec.szModuleFile, c.secondFile);
      Put("FeatureSet2", rec);
      // A record that would load. That its class is never made shows that the loading ended at the
      // second record instead of stepping over it.
      Put("FeatureSet3", Record(jobtest::kFsFile, "CTestPlugFS"));
    }
    auto job = MakeJob();
    // The constructor has already loaded the feature sets once. The log is emptied so that the
    // counts below belong to the explicit call, which is made for its result. In the last row it
    // answers false, yet the main feature set made before the failure still counts as 1.
    log.clear();
    EXPECT_EQ(job->LoadFeatureSets(), c.bOk);
    EXPECT_EQ(Calls("CTestPlugFS made").size(), 0u);
    EXPECT_EQ(Calls("CTestMainFS made").size(), c.nSets);
  }
}

TEST_F(JobModuleTest, WithoutRecordsTheJobTriesFiveTimes) {
  // Must stand before MakeJob, because the tries and their waits happen inside the constructor.
  zv::clock::ScopedManualClock clock;
  auto job = MakeJob();
  // Five tries have four waits between them, 4 * 200 = 800 ms; the last failure is not followed by
  // another wait.
  EXPECT_EQ(zv::clock::SleptMilliseconds(), 4u * 200u);
  EXPECT_EQ(job->GetFeatureSets()->GetCount(), 0);
  EXPECT_EQ(job->GetOrderTable(), nullptr);
  // No feature set: events call nothing.
  job->JobStartDoc(0);
  job->JobEndDoc();
  EXPECT_TRUE(log.empty());
}

TEST_F(JobModuleTest, StaleMainRecordOnAConnectionWaitsFiveTimesThenUpgradesOnceAndGivesUp) {
  ModuleRecord stale = Record(jobtest::kFsFile, "CTestMainFS", kModuleFlagStandard);
  // Any size other than the kModuleRecordSize that Record fills in will do; the file and the class
  // are still right.
  stale.dwSize = 150;
  Put("FeatureSet1", stale);
  pd.bLocal = false;
  zv::clock::ScopedManualClock clock;
  auto job = MakeJob();
  EXPECT_GE(pd.nUpgrades, 1);
  EXPECT_EQ(pd.sleptAtFirstUpgrade, 5u * 200u);
  // The counter takes in the waits as well as the upgrade: 5 + 1 = 6. On a local printer, which
  // does not wait, it stops at 1. No onUpgrade is set here, so the record stays stale and the main
  // feature set is never made.
  EXPECT_EQ(job->GetUpgradeAttempts(), 6);
  EXPECT_TRUE(Calls("CTestMainFS made").empty());
}

TEST_F(JobModuleTest, StaleMainRecordOnALocalPrinterIsUpgradedAtOnce) {
  ModuleRecord stale = Record(jobtest::kFsFile, "CTestMainFS", kModuleFlagStandard);
  stale.dwSize = 150;
  Put("FeatureSet1", stale);
  // The upgrade writes the current record.
  pd.onUpgrade = [this] { Put("FeatureSet1", Record(jobtest::kFsFile, "CTestMainFS", kModuleFlagStandard)); };
  zv::clock::ScopedManualClock clock;
  auto job = MakeJob();
  EXPECT_EQ(pd.nUpgrades, 1);
  EXPECT_EQ(pd.sleptAtFirstUpgrade, 0u);
  EXPECT_EQ(job->GetUpgradeAttempts(), 1);
  // The record is read again after the upgrade within the same construction, so the caller gets a
  // job with its main feature set and need not make a second one.
  EXPECT_EQ(Calls("CTestMainFS made").size(), 1u);
}

TEST_F(JobModuleTest, SettingsChangeBindsPdlThenRenderAndTellsEveryModule) {
  PutStandardRecords();
  auto job = MakeJob();
  log.clear();
  job->DevModeChanged();
  // Each object gets its index and then the job before it hears of any settings. Binding goes PDL
  // first, render second; the notice runs the other way, render before PDL, with the feature sets
  // last.
  EXPECT_EQ(Calls(), (Lines{"Pdl.SetPdlIndex(1)", "Pdl.SetPrintJob", "Render.SetRenderIndex(1)", "Render.SetPrintJob",
                            "Render.DevModeChanged", "Pdl.DevModeChanged", "Main.DevModeChanged(page 0)"}));
  EXPECT_NE(job->GetPdlObject(), nullptr);
  EXPECT_NE(job->GetRenderObject(), nullptr);
  EXPECT_EQ(job->GetModules().size(), 3u);

  // The same choice again: nothing is reloaded.
  log.clear();
  job->DevModeChanged();
  EXPECT_EQ(Calls(), (Lines{"Render.DevModeChanged", "Pdl.DevModeChanged", "Main.DevModeChanged(page 0)"}));
}

TEST_F(JobModuleTest, AnotherPdlReplacesTheObjectButKeepsTheLibraryUntilTheEnd) {
  PutStandardRecords();
  // The last argument is merged into the flags, 0x100 | 5 = 0x105. The 5 is the id chosen below,
  // and the 2 in the record's name is the module number that goes with it.
  Put("PDL2", Record(jobtest::kPdlFile, "CTestPdlB", 5));
  pd.UseSetup();
  pd.setup.bPdlId = jobtest::kPdlId;
  pd.setup.bPdlModuleNo = 1;
  auto job = MakeJob();
  job->DevModeChanged();
  pd.setup.bPdlId = 5;
  pd.setup.bPdlModuleNo = 2;
  log.clear();
  job->DevModeChanged();
  // The prefix "Pdl" also matches the "PdlB" lines, so one filter shows the old object deleted
  // before the new one is bound.
  EXPECT_EQ(Calls("Pdl"), (Lines{"Pdl.~", "PdlB.SetPdlIndex(2)", "PdlB.SetPrintJob", "PdlB.DevModeChanged"}));
  EXPECT_EQ(job->GetModules().size(), 4u);  // the PDL library twice
}

TEST_F(JobModuleTest, MissingPdlRecordLeavesTheJobWithoutPdlButTellsTheOthers) {
  Put("FeatureSet1", Record(jobtest::kFsFile, "CTestMainFS", kModuleFlagStandard));
  auto job = MakeJob();
  log.clear();
  job->DevModeChanged();
  EXPECT_EQ(job->GetPdlObject(), nullptr);
  // No render record is put either, so this object is absent for want of its own record too.
  EXPECT_EQ(job->GetRenderObject(), nullptr);
  EXPECT_EQ(Calls(), (Lines{"Main.DevModeChanged(page 0)"}));
}

TEST_F(JobModuleTest, EndOfDocumentDropsPdlAndRenderAndTheNextChangeLoadsThemAgain) {
  PutStandardRecords();
  auto job = MakeJob();
  job->DevModeChanged();
  job->JobStartDoc(0);
  log.clear();
  job->JobEndDoc();
  EXPECT_EQ(job->GetPdlObject(), nullptr);
  EXPECT_EQ(job->GetRenderObject(), nullptr);
  EXPECT_EQ(Calls(".~").size(), 0u);
  EXPECT_EQ(Calls("Pdl.~").size(), 1u);
  EXPECT_EQ(Calls("Render.~").size(), 1u);
  job->DevModeChanged();
  EXPECT_NE(job->GetPdlObject(), nullptr);
  // Three entries from the first change and two from the reload: the end of the document deletes
  // the objects but leaves their module entries in place.
  EXPECT_EQ(job->GetModules().size(), 5u);
}

// A job whose only feature set is the main one hands its scripted tab list
// to the page order; the block is freed and each record's type, page and
// print byte are read.
TEST_F(JobModuleTest, PageOrderReadsTheTabListOfTheOnlyMainFeatureSet) {
  Put("FeatureSet1", Record(jobtest::kFsFile, "CTestMainFS", kModuleFlagStandard));
  auto job = MakeJob();
  ASSERT_EQ(job->GetFeatureSets()->GetCount(), 1);
  std::vector<BYTE> records(2 * size_t{kTabRecordSize}, 0);
  const SHORT types[2] = {2, 3};
  const WORD pages[2] = {4, 9};
  for (size_t i = 0; i < 2; ++i) {
    std::memcpy(records.data() + i * kTabRecordSize + kTabRecordTypeOffset, &types[i], 2);
    std::memcpy(records.data() + i * kTabRecordSize + kTabRecordPageOffset, &pages[i], 2);
    records[i * kTabRecordSize + kTabRecordPrintOffset] = static_cast<BYTE>(i == 0);
  }
  // The fixture loads the feature-set module first, so libraries[0] is the same mapped library the
  // job's feature set runs in, and data set through it reaches that object.
  auto setTabs = reinterpret_cast<PFN_ZV_TEST_SET_TAB_DATA>(GetProcAddress(libraries[0], kZvTestSetTabDataExport));
  ASSERT_NE(setTabs, nullptr);
  setTabs(records.data(), static_cast<unsigned int>(records.size()));
  log.clear();
  const std::vector<PageOrderTab> tabs = CPageOrder::GetTabRecords(job.get());
  // Withdrawn before the checks, since the library outlives this test's local buffer and a failed
  // ASSERT would leave early. It also sets up the call without a list below.
  setTabs(nullptr, 0);
  EXPECT_EQ(Calls(), (Lines{"Main.GetTabData(3344)"}));
  ASSERT_EQ(tabs.size(), 2u);
  EXPECT_EQ(tabs[0].sType, 2);
  EXPECT_EQ(tabs[0].wPage, 4);
  EXPECT_EQ(tabs[0].bPrint, 1);
  EXPECT_EQ(tabs[1].sType, 3);
  EXPECT_EQ(tabs[1].wPage, 9);
  EXPECT_EQ(tabs[1].bPrint, 0);
  // Without a scripted list: one all-zero record.
  const std::vector<PageOrderTab> none = CPageOrder::GetTabRecords(job.get());
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0].bPrint, 0);
}

TEST_F(JobModuleTest, DestructionDeletesObjectsBeforeTheLibrariesGo) {
  // The plug-in comes from a copy of the feature-set module that only the
  // job holds, so its unload is seen (the fixture holds the others).
  const char kOwnFile[] = "ZvTestFSOwn.DLL";
  const std::u16string target = mdtest::DriverFolder() + u"ZvTestFSOwn.DLL";
  if (!std::filesystem::exists(mdtest::HostOf(target)))
    mdtest::WriteFile(target, mdtest::ReadHostFile(ZV_RENDER_TEST_FS_PATH));
  PutStandardRecords();
  Put("FeatureSet2", Record(kOwnFile, "CTestPlugFS"));
  auto job = MakeJob();
  HMODULE hOwn = LoadLibraryA(ModulePath(kOwnFile).c_str());
  ASSERT_NE(hOwn, nullptr);
  // This copy has a log pointer of its own, which the fixture did not set. Without it neither
  // "Plug.~" nor "FS.unload" would be recorded.
  reinterpret_cast<PFN_ZV_TEST_SET_LOG>(GetProcAddress(hOwn, kZvTestSetLogExport))(&log);
  FreeLibrary(hOwn);  // the job's reference remains
  job->DevModeChanged();
  log.clear();
  job.reset();
  // "FS.unload" must come last: a destructor run after it would execute code that is no longer
  // mapped.
  EXPECT_EQ(Calls(), (Lines{"Pdl.~", "Render.~", "Main.~", "Plug.~", "FS.unload"}));
}

#ifdef ZV_FW_SDKPLUGIN_PATH
TEST_F(JobModuleTest, PlugInFeatureSetIsWrappedUnlessItsSdkLevelIsTooHigh) {
  const std::u16string target = mdtest::DriverFolder() + u"ZvSdkPlugIn.DLL";
  if (!std::filesystem::exists(mdtest::HostOf(target)))
    mdtest::WriteFile(target, mdtest::ReadHostFile(ZV_FW_SDKPLUGIN_PATH));
  HMODULE hPlugIn = LoadLibraryA(ModulePath("ZvSdkPlugIn.DLL").c_str());
  ASSERT_NE(hPlugIn, nullptr);
  auto configure = reinterpret_cast<void (*)(DWORD, DWORD, DWORD)>(GetProcAddress(hPlugIn, "ZvSdkTestConfigureFeatureSet"));
  auto takeLog = reinterpret_cast<int (*)(char*, int)>(GetProcAddress(hPlugIn, "ZvSdkTestTakeLog"));
  ASSERT_TRUE(configure && takeLog);
  Put("FeatureSet1", Record(jobtest::kFsFile, "CTestMainFS", kModuleFlagStandard));
  Put("FeatureSet2", Record("ZvSdkPlugIn.DLL", "CSdkFS"));
  for (DWORD level : {124u, 125u}) {
    SCOPED_TRACE(level);
    // Set before the job is made, because the level decides at loading whether the plug-in is
    // accepted: 124 is, 125 is not. The handle held by the test keeps the library loaded from one
    // round to the next.
    configure(level, 0, 0);
    auto job = MakeJob();
    EXPECT_EQ(job->GetModules().size(), 2u);  // the plug-in's library stays either way
    char text[4096] = {};
    // Takes what the making of the job logged, so that the text searched below comes from the
    // start of the document.
    takeLog(text, sizeof text);
    job->JobStartDoc(0);
    takeLog(text, sizeof text);
    if (level == 124) {
      ASSERT_EQ(job->GetFeatureSets()->GetCount(), 2);
      EXPECT_TRUE((*job->GetFeatureSets()->GetAt(1))->IsKind(kFeatureSetKindPlugInWrapper));
      EXPECT_NE(std::string(text).find("StartDoc"), std::string::npos) << text;
    } else {
      EXPECT_EQ(job->GetFeatureSets()->GetCount(), 1);
      EXPECT_EQ(std::string(text).find("StartDoc"), std::string::npos) << text;
    }
  }
  FreeLibrary(hPlugIn);
}
#endif

}  // namespace
