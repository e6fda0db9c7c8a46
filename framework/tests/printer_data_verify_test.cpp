// The control-set collections asked to check private data and the setup
// record, change notices, and the save stamp of the PDL-setting block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devmode_merge_support.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "platform/clock.h"
#include "platform/loader.h"
#include "platform/settings.h"
#include "printer_data_model_test_support.h"
#include "printer_data_test_printers.h"

using namespace mergetest;

namespace {

using Log = std::vector<std::string>;

// An ASSERT in a helper leaves just the helper, so a failure here is recorded while the calling
// test runs on.
void UseDefault(CPrinterData& pd) {
  DevModeBytes current = CurrentDefault();
  ASSERT_TRUE(pd.SetCurrentDevModeWForTest(current.data(), current.size()));
}

}  // namespace

// The log is compared whole, so order counts too. With a replaced block, both collections are
// still checked first and hear of the change afterwards. The "+v" suffix goes with entries made
// inside VerifyPrivateDevModeData; a direct NotifyPrivateDataChanged, tested further down, logs
// them without it.
TEST(VerifyPrivateDataTest, EveryCollectionChecksWhileVerifyingAndHearsOfChangesOnlyAfterOne) {
  const struct {
    const char* name;
    bool change;  // the first collection replaces a block
    Log expected;
  } cases[] = {
      {"nothing changed", false, {"a.Check+v", "b.Check+v"}},
      {"a block replaced", true, {"a.Check+v", "b.Check+v", "a.Changed+v", "b.Changed+v"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the printer data, so it is destroyed after it: the collections write through
    // this pointer for as long as the object may call them.
    Log log;
    CPrinterData pd;
    UseDefault(pd);
    // The raw pointer is kept because onCheck has to be set before the collection is handed over
    // and checked.
    auto* a = new FakeCollection("a", &log);
    if (c.change)
      a->onCheck = [](CPrinterData* p) {
        // Replacing a block is possible here because the callback runs inside the verification;
        // the same kind of call after it is refused, as the last expectation shows.
        std::vector<BYTE> block = MakeBlock(kBlockIdPoster, kPosterBlockSize);
        ASSERT_TRUE(p->AddPrivateBlock(reinterpret_cast<const PrivateBlockHeader*>(block.data())));
      };
    UseCollections(pd, {a, new FakeCollection("b", &log)});

    EXPECT_TRUE(pd.VerifyPrivateDevModeData());
    EXPECT_EQ(log, c.expected);
    EXPECT_EQ(pd.GetState() & CPrinterData::kStateVerifying, 0u);
    // Outside the verification blocks can be neither added nor removed.
    EXPECT_FALSE(pd.RemovePrivateBlock(kPdMainId, 0));
  }
}

// The callback re-enters the object in the middle of its walk over the collections. If either
// notice unloaded them on its way out, the walk would go on with collections that are gone, so b
// must still be checked and both must still be loaded at the end. The log is searched instead of
// compared whole, which leaves open what else the notices add to it.
TEST(VerifyPrivateDataTest, ACollectionAskingForChangeNoticesWhileItChecksKeepsTheCollectionsLoaded) {
  Log log;
  CPrinterData pd;
  UseDefault(pd);
  auto* a = new FakeCollection("a", &log);
  a->onCheck = [](CPrinterData* p) {
    p->NotifyPrivateDataChanged();
    p->DevModeChanged();
  };
  UseCollections(pd, {a, new FakeCollection("b", &log)});

  EXPECT_TRUE(pd.VerifyPrivateDevModeData());
  EXPECT_NE(std::find(log.begin(), log.end(), "b.Check+v"), log.end());
  EXPECT_EQ(pd.GetControlSetCount(), 2u);
  EXPECT_NE(pd.GetState() & CPrinterData::kStateControlSetsLoaded, 0u);
}

// A failed load must leave no trace: both calls return false, and neither the verifying bit nor
// the loaded bit may stay set, or a later call would start from a wrong state.
TEST(VerifyPrivateDataTest, WithoutLoadableCollectionsNothingIsCheckedOrConverted) {
  CPrinterData pd;  // bound to no printer: no module records to load
  UseDefault(pd);
  DevModeBytes other = CurrentDefault();
  EXPECT_FALSE(pd.VerifyPrivateDevModeData());
  EXPECT_FALSE(pd.ConvertPrivateData(other.get(), pd.GetDevModeW()));
  EXPECT_EQ(pd.GetState() & (CPrinterData::kStateVerifying | CPrinterData::kStateControlSetsLoaded), 0u);
}

TEST(VerifyPrivateDataTest, NotifyingAChangeMarksTheDevModeAndTellsEveryCollection) {
  Log log;
  CPrinterData pd;
  UseDefault(pd);
  UseCollections(pd, {new FakeCollection("a", &log), new FakeCollection("b", &log)});
  // The returned state already contains the modified bit, so a caller can use it without asking
  // again; IsDevModeModified must agree with it.
  const DWORD dwState = pd.NotifyPrivateDataChanged();
  EXPECT_NE(dwState & CPrinterData::kStateDevModeModified, 0u);
  EXPECT_TRUE(pd.IsDevModeModified());
  EXPECT_EQ(log, (Log{"a.Changed", "b.Changed"}));
}

// The first call has to come before UseSetup, while there is no record. It also leaves the log
// empty, so the two entries at the end belong to the second call.
TEST(VerifyPrinterSetupTest, EveryCollectionChecksTheSetupRecord) {
  Log log;
  mdtest::CTestPrinterData pd;
  EXPECT_FALSE(pd.VerifyPrinterSetup());  // no setup record to check
  pd.UseSetup();
  UseCollections(pd, {new FakeCollection("a", &log), new FakeCollection("b", &log)});
  EXPECT_TRUE(pd.VerifyPrinterSetup());
  EXPECT_EQ(log, (Log{"a.SetupCheck", "b.SetupCheck"}));
}

// ---- The PDL-setting block's save stamp ----------------------------------------

namespace {

// 2024-03-05 14:07:09 UTC.
constexpr uint64_t kNow = 133541212290000000ULL;
// Year in the high word, month and day in the two low bytes: 2024-03-05 gives 0x07E80305.
constexpr DWORD kNowDate = (2024u << 16) | (3u << 8) | 5u;
// Hour, minute and second from the top byte down, the lowest byte zero: 14:07:09 gives 0x0E070900.
constexpr DWORD kNowTime = (14u << 24) | (7u << 16) | (9u << 8);

// Size and version are parameters so that a test can build the current block or one of an earlier
// layout, such as 600 bytes with version 300.
DevModeBytes WithPdlBlock(DWORD size, WORD version) {
  DevModeBytes dm(kPrivateAreaSize);
  dm.Add(MakeMain(kPdMainVersion, kPdMainSize, 1));
  dm.Add(MakeBlock(kBlockIdPdlSetting, size, version));
  return dm;
}

// The cast takes the block to have the current layout, so read the save fields just on a block
// made with kPdlSettingBlockSize.
const PdlSettingBlock* PdlBlockOf(CPrinterData& pd) {
  return reinterpret_cast<const PdlSettingBlock*>(pd.FindPrivateBlock(kBlockIdPdlSetting, 0));
}

}  // namespace

// CheckSetupPdlTimeStamp returns true whether or not it stamps, so the result has to be read from
// the block itself. The fixed clock makes the expected date and time exact.
TEST(PdlTimeStampTest, OnlyThePrinterFoldersStampTheBlock) {
  zv::clock::ScopedManualClock clock;
  zv::clock::SetSystemTime(kNow);
  const struct {
    const char* image;
    bool stamped;
  } cases[] = {
      {"C:\\Windows\\explorer.exe", true},
      {"C:\\Windows\\System32\\PrintUI.exe", true},
      {"C:\\Windows\\System32\\mmc.exe", true},
      {"C:\\Program Files\\Office\\winword.exe", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image);
    // Set before the printer data is built, so that the object sees this path at whatever point it
    // asks for the host program.
    zv::settings::ScopedSetting host(zv::loader::kHostImageSetting, c.image);
    CPrinterData pd;
    DevModeBytes dm = WithPdlBlock(kPdlSettingBlockSize, kPrivateBlockVersion);
    ASSERT_TRUE(pd.SetCurrentDevModeWForTest(dm.data(), dm.size()));
    EXPECT_TRUE(pd.CheckSetupPdlTimeStamp());
    const PdlSettingBlock* pBlock = PdlBlockOf(pd);
    ASSERT_NE(pBlock, nullptr);
    EXPECT_EQ(pBlock->dwSaveDate, c.stamped ? kNowDate : 0u);
    EXPECT_EQ(pBlock->dwSaveTime, c.stamped ? kNowTime : 0u);
  }
}

// The host is explorer.exe, which does stamp a current block. That the bytes stay the same is
// therefore due to the block and not to the program.
TEST(PdlTimeStampTest, AnOlderShortBlockIsLeftAlone) {
  zv::settings::ScopedSetting host(zv::loader::kHostImageSetting, "C:\\Windows\\explorer.exe");
  CPrinterData pd;
  DevModeBytes dm = WithPdlBlock(600, 300);
  ASSERT_TRUE(pd.SetCurrentDevModeWForTest(dm.data(), dm.size()));
  // A copy is needed: the check works on the object's own DEVMODE, and a kept pointer would
  // compare that memory with itself. The length takes in the private area, where the block lies.
  const std::vector<BYTE> before(reinterpret_cast<const BYTE*>(pd.GetDevModeW()),
                                 reinterpret_cast<const BYTE*>(pd.GetDevModeW()) + kDevModeWSize);
  EXPECT_TRUE(pd.CheckSetupPdlTimeStamp());
  EXPECT_EQ(0, std::memcmp(pd.GetDevModeW(), before.data(), before.size()));
}

// A fixture of its own, since googletest does not let TEST and TEST_F share one suite name.
class PdlTimeStampPrinterTest : public pdtest::PrinterFixture {};

// Every program that shows the user's printing preferences stores their
// PDL choice as the printer's (the per-user block and the setup record's
// PDL part); only the printer folders stamp the block with the time.
TEST_F(PdlTimeStampPrinterTest, ThePreferencesStoreTheBlockAndThePdlPartOfTheSetupRecord) {
  const struct {
    const char* image;
    DWORD date;  // the per-user block's stamp
  } cases[] = {{"C:\\Windows\\explorer.exe", kNowDate}, {"C:\\Program Files\\Office\\winword.exe", 0u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image);
    zv::clock::ScopedManualClock clock;
    zv::clock::SetSystemTime(kNow);
    zv::settings::ScopedSetting host(zv::loader::kHostImageSetting, c.image);
    CPrinterData pd;
    ASSERT_TRUE(pd.Setup(nullptr, pdtest::kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    // The stored record, and the same record in memory with another PDL choice.
    auto stored = std::make_unique<PRINTER_SETUP>();
    stored->dwSize = kPrinterSetupSize;
    stored->dwVersion = kPrinterSetupVersion;
    stored->wSetupLangID = 0x409;
    ASSERT_TRUE(pd.SetPrinterRegData("Setup", REG_BINARY, stored.get(), kPrinterSetupSize));
    ASSERT_TRUE(pd.SetPrinterRegData("Setup_Copy", REG_BINARY, stored.get(), kPrinterSetupSize));
    // This is the object's own record, so the assignments below change it in memory while the two
    // stored values keep their old contents until the check writes them.
    PRINTER_SETUP* pMemory = pd.GetPrinterSetup();
    ASSERT_NE(pMemory, nullptr);
    pMemory->bPdlModuleNo = 2;
    pMemory->bPdlId = 3;
    // Bit 2 alone is set. The stored flag word must then come back as 0x40 with bits 0 to 5 added,
    // 0x7F.
    pMemory->wTpdlOptions = 0x4;
    pMemory->dwPdlOptionFlags = 0x40;
    pMemory->wSetupLangID = 0x407;  // not part of the PDL settings

    DevModeBytes dm = WithPdlBlock(kPdlSettingBlockSize, kPrivateBlockVersion);
    ASSERT_TRUE(pd.SetCurrentDevModeWForTest(dm.data(), dm.size()));
    ASSERT_TRUE(pd.CheckSetupPdlTimeStamp());

    // The buffer starts at zero, so the asserted read matters: it proves that the value exists,
    // and a date of 0 then means a stored block without a stamp.
    PdlSettingBlock perUser{};
    DWORD cb = sizeof(perUser);
    ASSERT_TRUE(pd.GetUserReg("PdlSetting", &perUser, &cb));
    EXPECT_EQ(perUser.dwSaveDate, c.date);

    for (const char* name : {"Setup", "Setup_Copy"}) {
      SCOPED_TRACE(name);
      auto written = std::make_unique<PRINTER_SETUP>();
      // The count is the buffer size going in and the value's size coming out, so it is set again
      // before each read.
      cb = kPrinterSetupSize;
      ASSERT_TRUE(pd.GetPrinterRegData(name, written.get(), &cb));
      EXPECT_EQ(written->bPdlModuleNo, 2);
      EXPECT_EQ(written->bPdlId, 3);
      // TPDL: bit 0 and bits 1 to 5 after bit 2 of the TPDL option word.
      EXPECT_EQ(written->dwPdlOptionFlags, 0x40u | 0x3Fu);
      // Memory holds 0x407 by now. Reading 0x409 shows that the PDL fields were merged into the
      // stored record and the rest of the memory record was not written over it.
      EXPECT_EQ(written->wSetupLangID, 0x409);
    }
  }
}

namespace {

// Returns a copy of the public and private parts together, so a result can be kept and compared
// after the object's DEVMODE has changed. Without a DEVMODE it is empty.
std::vector<BYTE> CurrentBytes(CPrinterData& pd) {
  const DEVMODEW* p = pd.GetDevModeW();
  if (!p) return {};
  const auto* b = reinterpret_cast<const BYTE*>(p);
  return std::vector<BYTE>(b, b + p->dmSize + p->dmDriverExtra);
}

// A byte of the pdMain payload, well past its header.
constexpr size_t kMainPayloadByte = kDevModeWPublicSize + kPrivateBlockHeaderSize + 100;

}  // namespace

// The quality of 600 is a marker: the notice turns it into 300, so a 600 left in the result would
// mean that the DEVMODE was set but not processed.
TEST(DocumentDevModeTest, EachStartRecordsDevModeTakesEffectEvenRightAfterTheSameOne) {
  CPrinterData pd;
  DevModeBytes first = CurrentDefault();
  first.get()->dmPrintQuality = 600;
  DevModeBytes second = CurrentDefault();
  second.get()->dmPrintQuality = 600;
  second.get()->dmCopies = 3;
  DevModeBytes third = CurrentDefault();
  third.get()->dmPrintQuality = 600;
  // XOR with a non-zero value is sure to change the byte whatever the default holds. Apart from it
  // this DEVMODE equals the first, so a comparison that skipped the private area would take the
  // two for the same.
  reinterpret_cast<BYTE*>(third.get())[kMainPayloadByte] ^= 0x5A;
  const BYTE thirdByte = third.data()[kMainPayloadByte];

  // Page 1 and 2 alike, then a page with other copies, then one with another
  // private byte, then the first again.
  ASSERT_TRUE(pd.SetCurrentDevModeWForTest(first.data(), first.size()));
  pd.DocumentDevModeChanged();
  const std::vector<BYTE> afterFirst = CurrentBytes(pd);
  ASSERT_FALSE(afterFirst.empty());
  // The change notice did its work: the resolution fields follow the
  // printer (here, without model data, its fall-back resolution).
  EXPECT_EQ(pd.GetDevModeW()->dmPrintQuality, 300);

  // Setting the DEVMODE again brings back the unprocessed 600, so the notice has to produce its
  // result once more although the input is the one it saw last.
  ASSERT_TRUE(pd.SetCurrentDevModeWForTest(first.data(), first.size()));
  pd.DocumentDevModeChanged();
  EXPECT_EQ(CurrentBytes(pd), afterFirst);

  ASSERT_TRUE(pd.SetCurrentDevModeWForTest(second.data(), second.size()));
  pd.DocumentDevModeChanged();
  EXPECT_EQ(pd.GetDevModeW()->dmCopies, 3);
  EXPECT_EQ(pd.GetDevModeW()->dmPrintQuality, 300);

  ASSERT_TRUE(pd.SetCurrentDevModeWForTest(third.data(), third.size()));
  pd.DocumentDevModeChanged();
  // One copy, not three: nothing of the second DEVMODE may carry over.
  EXPECT_EQ(pd.GetDevModeW()->dmCopies, 1);
  EXPECT_EQ(CurrentBytes(pd).at(kMainPayloadByte), thirdByte);
  EXPECT_EQ(pd.GetDevModeW()->dmPrintQuality, 300);

  ASSERT_TRUE(pd.SetCurrentDevModeWForTest(first.data(), first.size()));
  pd.DocumentDevModeChanged();
  EXPECT_EQ(CurrentBytes(pd), afterFirst);
}

// The reference object takes the full notice once. The other gets the same DEVMODE three times,
// and each page must match the reference byte for byte, private area included.
TEST(DocumentDevModeTest, AReusedResultIsWhatTheFullNoticeMakes) {
  DevModeBytes dm = CurrentDefault();
  dm.get()->dmPrintQuality = 1200;
  dm.get()->dmYResolution = 150;
  CPrinterData full;
  ASSERT_TRUE(full.SetCurrentDevModeWForTest(dm.data(), dm.size()));
  full.DevModeChanged();
  CPrinterData reused;
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(reused.SetCurrentDevModeWForTest(dm.data(), dm.size()));
    reused.DocumentDevModeChanged();
    EXPECT_EQ(CurrentBytes(reused), CurrentBytes(full));
  }
}

// A collection can do more on a change than alter the DEVMODE, so a result kept from an earlier
// page cannot stand in for the call: three equal pages must give three entries.
TEST(DocumentDevModeTest, CollectionsLoadedBeyondTheCallHearOfEveryDevMode) {
  Log log;
  CPrinterData pd;
  UseCollections(pd, {new FakeCollection("a", &log)});
  const DevModeBytes dm = CurrentDefault();
  for (int page = 1; page <= 3; ++page) {
    ASSERT_TRUE(pd.SetCurrentDevModeWForTest(dm.data(), dm.size()));
    pd.DocumentDevModeChanged();
  }
  EXPECT_EQ(log, (Log{"a.Changed", "a.Changed", "a.Changed"}));
}
