// The driver's factory default DEVMODE and the stored DEVMODEs of the
// printing profiles: rebuilt and merged block by block into a fresh default
// when the driver changes, kept per user by a client, and the copies of
// blocks and whole DEVMODEs that the profile module asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "printer_data_model_test_support.h"
#include "printer_data_test_printers.h"
#include "printer_data_upgrade_test_support.h"

namespace {

using uptest::ReadAt;
using uptest::Block;
using uptest::BlockOf;
using uptest::BuildDevMode;
using uptest::PrinterStore;
using uptest::WriteAt;

constexpr char kFactory[] = "ZVP_0000_Default DevMode";
constexpr char kList[] = "ZVP_0000";
constexpr WORD kV = kPrivateBlockVersion;
constexpr BYTE kPdlIdPdf = 7;
constexpr DWORD kResolutionIdx = offsetof(PDMAIN, dwResolutionIdx);
constexpr DWORD kResolutionFlags = offsetof(PDMAIN, dwResolutionFlags);
// Bytes of a main block filled with one value: one that an older block of
// 4000 bytes holds, and one beyond it.
constexpr DWORD kInOlderBlock = 100;
constexpr DWORD kBeyondOlderBlock = 4100;

// The fresh default: pdMain, the PDL mirror, a watermark block and two
// plug-in blocks; its resolution is 600 dpi fine.
std::vector<BYTE> FreshDefault() {
  std::vector<BYTE> devmode = BuildDevMode({{kBlockIdMain, 0, kV, kMainBlockSize, 0x11},
                                            {kBlockIdPdlSetting, 0, kV, kPdlSettingBlockSize, 0x12},
                                            {kBlockIdWatermark, 0, kV, kWatermarkBlockSize, 0x13},
                                            {kBlockIdPlugIn, 7, kV, 40, 0x17},
                                            {kBlockIdPlugIn, 9, kV, 40, 0x19}});
  auto* pMain = const_cast<PrivateBlockHeader*>(BlockOf(devmode, kBlockIdMain));
  WriteAt<DWORD>(pMain, offsetof(PDMAIN, dwResolutionIdx), 1);
  WriteAt<DWORD>(pMain, offsetof(PDMAIN, dwResolutionFlags), 1);
  return devmode;
}

// A printer-data object whose default DEVMODE is FreshDefault (or what the
// test sets) and whose collections are stood in for: the conversion takes
// over every block of the same size and the start of a pdMain that grew.
class CProfilePrinterData : public mdtest::CTestPrinterData {
 public:
  std::vector<BYTE> defaultDevMode = FreshDefault();
  int nConversions = 0;
  int nNotified = 0;

  DEVMODEW* CreateDefaultDevMode() override {
    if (GetDevModeSizeW() != kDevModeWSize) UseDevMode(defaultDevMode);
    return GetDevModeW();
  }
  bool ConvertPrivateData(DEVMODEW* pInput, DEVMODEW* pOutput) override {
    ++nConversions;
    const size_t cbIn = size_t{pInput->dmSize} + pInput->dmDriverExtra;
    const std::vector<BYTE> in(reinterpret_cast<BYTE*>(pInput), reinterpret_cast<BYTE*>(pInput) + cbIn);
    std::vector<BYTE> out(reinterpret_cast<BYTE*>(pOutput), reinterpret_cast<BYTE*>(pOutput) + kDevModeWSize);
    for (WORD id : {kBlockIdMain, kBlockIdPdlSetting, kBlockIdWatermark}) {
      const PrivateBlockHeader* pFrom = BlockOf(in, id);
      const PrivateBlockHeader* pTo = BlockOf(out, id);
      if (!pFrom || !pTo) continue;
      const DWORD cb = std::min(pFrom->dwSize, pTo->dwSize) - sizeof(PrivateBlockHeader);
      const size_t at = reinterpret_cast<const BYTE*>(pTo) - out.data() + sizeof(PrivateBlockHeader);
      std::memcpy(reinterpret_cast<BYTE*>(pOutput) + at, pFrom + 1, cb);
    }
    return true;
  }
  DWORD NotifyPrivateDataChanged() override { return static_cast<DWORD>(++nNotified); }
};

class ProfileTest : public pdtest::PrinterFixture {
 protected:
  static void Bind(CPrinterData& pd, const char16_t* pszPrinter = pdtest::kLocalPrinter) {
    ASSERT_TRUE(pd.Setup(nullptr, pszPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  }
  // The value list entry "ZVP_0000" as the driver writes it.
  static std::vector<BYTE> ListEntry() {
    std::vector<BYTE> entry(268, 0);
    std::memcpy(entry.data(), "Default DevMode", 16);
    WriteAt<DWORD>(entry.data(), 260, REG_BINARY);
    WriteAt<DWORD>(entry.data(), 264, kDevModeWSize);
    return entry;
  }
  static std::vector<BYTE> Payload(const PrivateBlockHeader* pBlock) {
    if (!pBlock) return {};
    const auto* p = reinterpret_cast<const BYTE*>(pBlock);
    return std::vector<BYTE>(p + sizeof(PrivateBlockHeader), p + pBlock->dwSize);
  }
  static bool FilledWith(const PrivateBlockHeader* pBlock, BYTE fill, size_t from = 0) {
    const std::vector<BYTE> payload = Payload(pBlock);
    if (payload.size() <= from) return false;
    for (size_t i = from; i < payload.size(); ++i)
      if (payload[i] != fill) return false;
    return true;
  }
};

// ---- The factory default ---------------------------------------------------------------

TEST_F(ProfileTest, FactoryDefaultIsRebuiltOnlyWhenItIsOlderOrAskedFor) {
  const std::vector<BYTE> currentStored = BuildDevMode({{kBlockIdMain, 0, kV, kMainBlockSize, 0x44}});
  const std::vector<BYTE> olderMain = BuildDevMode({{kBlockIdMain, 0, 300, kMainBlockSize, 0x44}});
  const std::vector<BYTE> olderSize = BuildDevMode({{kBlockIdMain, 0, 300, 4000, 0x44}}, 9216);
  const std::vector<BYTE> none;
  enum class After { kMissing, kDefault, kUnchanged, kMerged };
  struct Row {
    const char* what;
    bool bList;
    std::vector<BYTE> stored;
    INT nMode;
    After after;
  } rows[] = {
      {"a first install", false, none, 0, After::kDefault},
      {"a stored default of the current layout", true, currentStored, 0, After::kUnchanged},
      {"the same, asked to merge again", true, currentStored, 2, After::kMerged},
      {"a stored default whose pdMain is older", true, olderMain, 0, After::kMerged},
      {"a stored default of an older size", true, olderSize, 1, After::kMerged},
      {"a list entry without a stored default", true, none, 0, After::kMissing},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TearDown();
    SetUp();
    PrinterStore store(pdtest::kLocalPrinter);
    if (row.bList) store.PutBytes(kList, ListEntry());
    if (!row.stored.empty()) store.PutBytes(kFactory, row.stored);

    CProfilePrinterData pd;
    Bind(pd);
    EXPECT_TRUE(pd.ProfileSaveDefaultDevMode(row.nMode));

    bool bExists = false;
    const std::vector<BYTE> factory = store.Get(kFactory, &bExists);
    EXPECT_EQ(store.Get(kList), ListEntry());
    switch (row.after) {
      case After::kMissing:
        EXPECT_FALSE(bExists);
        break;
      case After::kDefault:
        EXPECT_EQ(factory, FreshDefault());
        EXPECT_EQ(pd.GetDevModeSizeW(), 0u);  // released; the next use builds it again
        break;
      case After::kUnchanged:
        EXPECT_EQ(factory, row.stored);
        break;
      case After::kMerged: {
        ASSERT_EQ(factory.size(), kDevModeWSize);
        const PrivateBlockHeader* pMain = BlockOf(factory, kBlockIdMain);
        ASSERT_NE(pMain, nullptr);
        EXPECT_EQ(pMain->wVersion, kV);
        EXPECT_EQ(pMain->dwSize, kMainBlockSize);
        EXPECT_EQ(ReadAt<BYTE>(pMain, kInOlderBlock), 0x44);  // the stored setting
        // The resolution of the fresh default.
        EXPECT_EQ(ReadAt<DWORD>(pMain, kResolutionIdx), 1u);
        EXPECT_EQ(ReadAt<DWORD>(pMain, kResolutionFlags) & 1u, 1u);
        // Blocks the stored DEVMODE lacks come from the default.
        EXPECT_TRUE(FilledWith(BlockOf(factory, kBlockIdPlugIn, 9), 0x19));
        break;
      }
    }
  }
}

TEST_F(ProfileTest, MergeTakesStoredBlocksByIdSubIdAndSize) {
  // Stored in the current layout, with the plug-ins' blocks in another
  // order, a watermark block of another size and no PDL mirror.
  std::vector<BYTE> stored = BuildDevMode({{kBlockIdMain, 0, kV, kMainBlockSize, 0x44},
                                           {kBlockIdPlugIn, 9, kV, 40, 0x99},
                                           {kBlockIdWatermark, 0, kV, 700, 0x55},
                                           {kBlockIdPlugIn, 7, kV, 40, 0x77}},
                                          kPrivateAreaSize, /*paperSize=*/5);
  PrinterStore store(pdtest::kLocalPrinter);
  store.PutBytes(kList, ListEntry());
  store.PutBytes(kFactory, stored);

  CProfilePrinterData pd;
  Bind(pd);
  ASSERT_TRUE(pd.ProfileSaveDefaultDevMode(2));
  EXPECT_EQ(pd.nConversions, 0);

  const std::vector<BYTE> factory = store.Get(kFactory);
  ASSERT_EQ(factory.size(), kDevModeWSize);
  EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(factory.data())->dmPaperSize, 5);  // the stored public part
  // Each plug-in keeps its own data; the watermark block of another size is
  // taken whole; the PDL mirror the stored DEVMODE lacked is the default's.
  EXPECT_TRUE(FilledWith(BlockOf(factory, kBlockIdPlugIn, 7), 0x77));
  EXPECT_TRUE(FilledWith(BlockOf(factory, kBlockIdPlugIn, 9), 0x99));
  const PrivateBlockHeader* pWatermark = BlockOf(factory, kBlockIdWatermark);
  ASSERT_NE(pWatermark, nullptr);
  EXPECT_EQ(pWatermark->dwSize, 700u);
  EXPECT_TRUE(FilledWith(pWatermark, 0x55));
  EXPECT_TRUE(FilledWith(BlockOf(factory, kBlockIdPdlSetting), 0x12));
}

TEST_F(ProfileTest, OlderStoredDefaultIsConvertedToTheCurrentSize) {
  PrinterStore store(pdtest::kLocalPrinter);
  store.PutBytes(kList, ListEntry());
  store.PutBytes(kFactory, BuildDevMode({{kBlockIdMain, 0, 300, 4000, 0x44}, {kBlockIdWatermark, 0, 300, 700, 0x55}},
                                        9216, /*paperSize=*/5));
  CProfilePrinterData pd;
  Bind(pd);
  ASSERT_TRUE(pd.ProfileSaveDefaultDevMode(0));
  EXPECT_EQ(pd.nConversions, 1);

  const std::vector<BYTE> factory = store.Get(kFactory);
  ASSERT_EQ(factory.size(), kDevModeWSize);
  const auto* pDevMode = reinterpret_cast<const DEVMODEW*>(factory.data());
  EXPECT_EQ(pDevMode->dmPaperSize, 5);
  EXPECT_EQ(pDevMode->dmDriverExtra, kPrivateAreaSize);
  const PrivateBlockHeader* pMain = BlockOf(factory, kBlockIdMain);
  ASSERT_NE(pMain, nullptr);
  EXPECT_EQ(pMain->dwSize, kMainBlockSize);
  EXPECT_EQ(ReadAt<BYTE>(pMain, kInOlderBlock), 0x44);   // converted from the stored block
  EXPECT_EQ(ReadAt<BYTE>(pMain, kBeyondOlderBlock), 0x11);  // beyond the older block: the default
  // The converted watermark block has the current size; blocks the older
  // driver did not have come from the default.
  const PrivateBlockHeader* pWatermark = BlockOf(factory, kBlockIdWatermark);
  ASSERT_NE(pWatermark, nullptr);
  EXPECT_EQ(pWatermark->dwSize, kWatermarkBlockSize);
  EXPECT_EQ(ReadAt<BYTE>(pWatermark, 100), 0x55);
  EXPECT_TRUE(FilledWith(BlockOf(factory, kBlockIdPlugIn, 9), 0x19));
  EXPECT_TRUE(FilledWith(BlockOf(factory, kBlockIdPdlSetting), 0x12));
}

TEST_F(ProfileTest, StoredProfilesAreMergedToo) {
  PrinterStore store(pdtest::kLocalPrinter);
  store.PutBytes(kList, ListEntry());
  store.PutBytes("ZVP_0003_Default DevMode", BuildDevMode({{kBlockIdMain, 0, 300, 4000, 0x33}}, 9216));
  store.PutBytes("ZVP_0024_Default DevMode", BuildDevMode({{kBlockIdMain, 0, kV, kMainBlockSize, 0x24}}));
  // A value whose DEVMODE claims more than was stored is not taken.
  std::vector<BYTE> damaged = BuildDevMode({{kBlockIdMain, 0, 300, 4000, 0x66}}, 9216);
  damaged.resize(5000);
  store.PutBytes("ZVP_0005_Default DevMode", damaged);

  CProfilePrinterData pd;
  Bind(pd);
  ASSERT_TRUE(pd.ProfileSaveDefaultDevMode(2));

  const std::vector<BYTE> third = store.Get("ZVP_0003_Default DevMode");
  ASSERT_EQ(third.size(), kDevModeWSize);
  EXPECT_EQ(BlockOf(third, kBlockIdMain)->wVersion, kV);
  EXPECT_EQ(ReadAt<BYTE>(BlockOf(third, kBlockIdMain), 100), 0x33);
  EXPECT_TRUE(FilledWith(BlockOf(store.Get("ZVP_0024_Default DevMode"), kBlockIdMain), 0x24));
  EXPECT_EQ(store.Get("ZVP_0005_Default DevMode"), damaged);
  EXPECT_FALSE(store.Has("ZVP_0004_Default DevMode"));
}

TEST_F(ProfileTest, ClientKeepsItsFactoryDefaultPerUser) {
  CProfilePrinterData pd;
  Bind(pd, pdtest::kConnection);
  pd.SetDialogMode(0);
  ASSERT_TRUE(pd.ProfileSaveDefaultDevMode(0));
  EXPECT_TRUE(pd.IsThisClient());

  for (const char* pszName : {kList, "ZvProfileData"}) {
    std::vector<BYTE> entry(268);
    DWORD cb = static_cast<DWORD>(entry.size());
    ASSERT_TRUE(pd.GetUserReg(pszName, entry.data(), &cb)) << pszName;
    EXPECT_EQ(entry, ListEntry()) << pszName;
  }
  std::vector<BYTE> factory(kDevModeWSize);
  DWORD cb = kDevModeWSize;
  ASSERT_TRUE(pd.GetUserReg(kFactory, factory.data(), &cb));
  EXPECT_EQ(factory, FreshDefault());
  // The shared printer's own data is the server's.
  EXPECT_FALSE(ReadDriverData(u",,srv,Shared Laser", u"ZVP_0000"));
}

// ---- A profile handed in by the profile module -------------------------------------------

TEST_F(ProfileTest, ProfileDevModeIsMappedBackToTheModel) {
  mdtest::ModelImage image;
  image.AddHeader();
  const WORD paperIds[] = {9, 5, 1, 5};
  for (WORD i = 0; i < 4; ++i) image.Put<WORD>(image.Add(MD_SECTION_MEDIA_SIZE, i, MD_MEDIA_SIZE_SIZE) + 16, paperIds[i]);

  struct Row {
    const char* what;
    WORD wStoredSize;
    SHORT dmPaperSize;
    WORD wVersion;  // of the watermark block
    DWORD dwMode;   // its value at +152
    BYTE bPdlId;
    WORD wSize;
    bool bUnmatched;
    DWORD dwModeAfter;
    DWORD dwOnAfter;  // the on-words of the prolog and security blocks
  } rows[] = {
      {"a paper id", 1005, 9, kV, 1, 0, 1, false, 1, 1},
      {"a custom size by its position", 2003, 9, kV, 1, 0, 4 + 3, false, 1, 1},
      {"an unknown paper id", 1077, 1, kV, 1, 0, 2, true, 1, 1},
      {"an unknown paper id, the last paper of the public size", 1077, 5, kV, 1, 0, 3, true, 1, 1},
      {"a current index", 3, 9, kV, 1, 0, 3, false, 1, 1},
      {"an older watermark block", 1005, 9, 306, 1, 0, 1, false, 2, 1},
      {"an older watermark block with another mode", 1005, 9, 306, 7, 0, 1, false, 7, 1},
      {"PDF output", 1005, 9, kV, 1, kPdlIdPdf, 1, false, 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CProfilePrinterData pd;
    pd.defaultDevMode = BuildDevMode({{kBlockIdMain, 0, kV, kMainBlockSize, 0x11},
                                      {kBlockIdPrologEpilog, 0, kV, 64, 0},
                                      {kBlockIdWatermark, 0, kV, kWatermarkBlockSize, 0x13},
                                      {kBlockIdSecurityPackage, 0, kV, kSecurityPackageBlockSize, 0}});
    pd.UseImage(image);
    pd.UseSetup();
    pd.setup.bPdlId = row.bPdlId;
    pd.SetApplicationProfile(3, "Photo");

    std::vector<BYTE> profile = BuildDevMode({{kBlockIdMain, 0, kV, kMainBlockSize, 0x44},
                                              {kBlockIdPrologEpilog, 0, kV, 64, 0},
                                              {kBlockIdWatermark, 0, row.wVersion, kWatermarkBlockSize, 0},
                                              {kBlockIdSecurityPackage, 0, kV, kSecurityPackageBlockSize, 0}},
                                             kPrivateAreaSize, row.dmPaperSize);
    auto block = [&profile](WORD id) { return const_cast<PrivateBlockHeader*>(BlockOf(profile, id)); };
    WriteAt<WORD>(block(kBlockIdMain), offsetof(PDMAIN, Paper.wDestPaperSizeIdx), row.wStoredSize);
    WriteAt<DWORD>(block(kBlockIdMain), offsetof(PDMAIN, dwPrintSize), 0);
    WriteAt<DWORD>(block(kBlockIdWatermark), 152, row.dwMode);
    WriteAt<DWORD>(block(kBlockIdPrologEpilog), 16, 1);
    WriteAt<DWORD>(block(kBlockIdSecurityPackage), 20, 1);

    pd.RestorePlugInsProfile(reinterpret_cast<DEVMODEW*>(profile.data()), static_cast<DWORD>(profile.size()));

    const auto* pMain = reinterpret_cast<const PDMAIN*>(BlockOf(profile, kBlockIdMain));
    ASSERT_NE(pMain, nullptr);
    EXPECT_EQ(pMain->Paper.wDestPaperSizeIdx, row.wSize);
    EXPECT_EQ((pMain->dwPrintSize >> 31) != 0, row.bUnmatched);
    EXPECT_STREQ(pMain->szProfileName, "Photo");
    EXPECT_EQ(ReadAt<BYTE>(pMain, kInOlderBlock), 0x44);
    EXPECT_EQ(ReadAt<DWORD>(BlockOf(profile, kBlockIdWatermark), 152), row.dwModeAfter);
    EXPECT_EQ(ReadAt<DWORD>(BlockOf(profile, kBlockIdPrologEpilog), 16), row.dwOnAfter);
    EXPECT_EQ(ReadAt<DWORD>(BlockOf(profile, kBlockIdSecurityPackage), 20), row.dwOnAfter);
  }
}

TEST_F(ProfileTest, DamagedProfileDevModeIsLeftAlone) {
  CProfilePrinterData pd;
  std::vector<BYTE> profile = BuildDevMode({{kBlockIdMain, 0, kV, kMainBlockSize, 0x44}});
  const std::vector<BYTE> before = profile;
  // Its sizes claim more than the buffer holds.
  pd.RestorePlugInsProfile(reinterpret_cast<DEVMODEW*>(profile.data()), static_cast<DWORD>(profile.size() - 1));
  EXPECT_EQ(profile, before);
}

// ---- Copies for the profile module ------------------------------------------------------

TEST_F(ProfileTest, WholeDevModeInAndOut) {
  CProfilePrinterData pd;
  std::vector<BYTE> out(kDevModeWSize);
  std::vector<BYTE> given = BuildDevMode({{kBlockIdMain, 0, kV, kMainBlockSize, 0x5A}});
  ASSERT_TRUE(pd.SetProfileDevModeW(reinterpret_cast<const DEVMODEW*>(given.data())));
  EXPECT_EQ(pd.nNotified, 1);
  ASSERT_TRUE(pd.GetProfileDevModeW(reinterpret_cast<DEVMODEW*>(out.data())));
  EXPECT_EQ(out, given);
  EXPECT_EQ(mdtest::GetMain<BYTE>(pd, 100), 0x5A);  // pdMain is found at its new place

  // The single-byte form takes at most the current one's size, and the
  // current one keeps describing its own buffer.
  std::vector<BYTE> current(kDevModeASize, 0);
  auto* pCurrent = reinterpret_cast<DEVMODEA*>(current.data());
  pCurrent->dmSize = kDevModeAPublicSize;
  pCurrent->dmDriverExtra = kPrivateAreaSize;
  ASSERT_TRUE(pd.SetCurrentDevModeAForTest(current.data(), current.size()));
  std::vector<BYTE> longer(kDevModeASize + 8, 0x21);
  auto* pLonger = reinterpret_cast<DEVMODEA*>(longer.data());
  pLonger->dmSize = kDevModeAPublicSize;
  pLonger->dmDriverExtra = kPrivateAreaSize + 8;
  ASSERT_TRUE(pd.SetProfileDevModeA(pLonger));
  EXPECT_EQ(pd.GetDevModeSizeA(), kDevModeASize);
  std::vector<BYTE> narrowOut(kDevModeASize + 8, 0);
  ASSERT_TRUE(pd.GetProfileDevModeA(reinterpret_cast<DEVMODEA*>(narrowOut.data())));
  EXPECT_EQ(narrowOut[kDevModeAPublicSize + 10], 0x21);
  EXPECT_EQ(narrowOut[kDevModeASize], 0);
}

TEST_F(ProfileTest, PrivateBlockCopiesBetweenDevModes) {
  CProfilePrinterData pd;
  pd.UseDevMode(BuildDevMode({{kBlockIdMain, 0, kV, kMainBlockSize, 0x11}, {kBlockIdTabPrint, 0, kV, 64, 0x61}}));

  // The index-tab block is replaced by one of the new size, behind the others.
  const std::vector<BYTE> tab(100, 0x62);
  pd.SaveTabPrintBlock(tab.data(), static_cast<DWORD>(tab.size()));
  PrivateBlockHeader* pTab = pd.FindPrivateBlock(kBlockIdTabPrint, 0);
  ASSERT_NE(pTab, nullptr);
  EXPECT_EQ(pTab->dwSize, 116u);
  EXPECT_EQ(std::memcmp(pTab + 1, tab.data(), tab.size()), 0);
  EXPECT_FALSE(pd.GetState() & CPrinterData::kStateVerifying);

  std::vector<BYTE> target = BuildDevMode({{kBlockIdTabPrint, 0, kV, 32, 0x01}, {kBlockIdMain, 0, kV, kMainBlockSize, 0x02}});
  auto* pTarget = reinterpret_cast<DEVMODEW*>(target.data());
  pd.CopyPrivateBlockBetween(pd.GetDevModeW(), pTarget, kBlockIdTabPrint);
  EXPECT_TRUE(FilledWith(BlockOf(target, kBlockIdTabPrint), 0x62));
  EXPECT_TRUE(FilledWith(BlockOf(target, kBlockIdMain), 0x02));
  EXPECT_EQ(pd.GetPlugInAddr(pTarget, kBlockIdTabPrint), BlockOf(target, kBlockIdTabPrint));
  EXPECT_FALSE(pd.GetState() & CPrinterData::kStateVerifying);

  // Removing is allowed only while private data is verified.
  EXPECT_FALSE(pd.RemovePrivateBlockIn(pTarget, kBlockIdMain, 0));
  pd.SetVerifyingForTest(true);
  EXPECT_TRUE(pd.RemovePrivateBlockIn(pTarget, kBlockIdMain, 0));
  pd.SetVerifyingForTest(false);
  EXPECT_EQ(BlockOf(target, kBlockIdMain), nullptr);

  // A damaged header ends the walk.
  WriteAt<DWORD>(target.data(), kDevModeWPublicSize, 0);
  EXPECT_EQ(pd.GetPlugInAddr(pTarget, kBlockIdTabPrint), nullptr);
}

TEST_F(ProfileTest, TabBlockIsReplacedOnlyByOneThatFits) {
  // The area is nearly full: the main block, a 64-byte tab block and a filler
  // leave 200 bytes free.
  const DWORD cbFiller = kPrivateAreaSize - kMainBlockSize - 64 - 200;
  CProfilePrinterData pd;
  pd.UseDevMode(BuildDevMode(
      {{kBlockIdMain, 0, kV, kMainBlockSize, 0x11}, {kBlockIdTabPrint, 0, kV, 64, 0x61}, {40000, 0, kV, cbFiller, 0x71}}));

  // A payload that does not fit even once the old block is gone: the old
  // block stays, bytes and all.
  const std::vector<BYTE> big(64 + 200, 0x62);
  pd.SaveTabPrintBlock(big.data(), static_cast<DWORD>(big.size()));
  PrivateBlockHeader* pTab = pd.FindPrivateBlock(kBlockIdTabPrint, 0);
  ASSERT_NE(pTab, nullptr);
  EXPECT_EQ(pTab->dwSize, 64u);
  EXPECT_EQ(reinterpret_cast<const BYTE*>(pTab)[63], 0x61);
  EXPECT_FALSE(pd.GetState() & CPrinterData::kStateVerifying);

  // An empty payload stores the 16-byte block of an empty list.
  pd.SaveTabPrintBlock(nullptr, 0);
  pTab = pd.FindPrivateBlock(kBlockIdTabPrint, 0);
  ASSERT_NE(pTab, nullptr);
  EXPECT_EQ(pTab->dwSize, 16u);
  EXPECT_EQ(pTab->wVersion, 346);
  // A null payload with a length is not one.
  pd.SaveTabPrintBlock(nullptr, 8);
  pTab = pd.FindPrivateBlock(kBlockIdTabPrint, 0);
  ASSERT_NE(pTab, nullptr);
  EXPECT_EQ(pTab->dwSize, 16u);
}

}  // namespace
