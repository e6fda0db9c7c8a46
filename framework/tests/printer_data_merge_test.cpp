// Merging a caller's DEVMODE into the current one, the DEVMODE conversion
// worker, block copies by id and the DEVMODE backup. Callers' DEVMODEs and
// outputs live in buffers of exactly their size, so that a read or write past
// the end shows under AddressSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "devmode_merge_support.h"
#include "framework/printer_data.h"
#include "platform/errors.h"
#include "platform/loader.h"
#include "platform/settings.h"
#include "printer_data_test_printers.h"

using namespace mergetest;

namespace {

constexpr DWORD kMergeMode = DM_IN_BUFFER | DM_COPY;

class MergeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DevModeBytes current = CurrentDefault();
    ASSERT_TRUE(pd.SetCurrentDevModeWForTest(current.data(), current.size()));
    UseCollections(pd, {new FakeCollection("main", &log)});
  }
  std::vector<BYTE> Current() {
    const auto* p = reinterpret_cast<const BYTE*>(pd.GetDevModeW());
    return std::vector<BYTE>(p, p + pd.GetDevModeSizeW());
  }

  std::vector<std::string> log;
  CPrinterData pd;
};

// An input whose public fields differ from the current DEVMODE's.
DevModeBytes UserInput(WORD extra, WORD size = kDevModeWPublicSize, WORD spec = 0x401) {
  DevModeBytes dm(extra, size, spec);
  dm.Public([](DEVMODEW& d) {
    std::memcpy(d.dmDeviceName, u"Office Laser", sizeof(u"Office Laser"));
    d.dmFields = DM_ORIENTATION | DM_COPIES | DM_FORMNAME;
    d.dmOrientation = DMORIENT_LANDSCAPE;
    d.dmPaperSize = 9;  // DM_PAPERSIZE is not set: stays as it is
    d.dmPaperLength = 2970;
    d.dmCopies = 3;
    for (WCHAR& c : d.dmFormName) c = u'A';  // 32 characters, no terminator
  });
  return dm;
}

}  // namespace

TEST_F(MergeTest, PublicFieldsFollowDmFieldsAndTheOutputIsTheWholeCurrentDevMode) {
  DevModeBytes in = UserInput(0);
  std::vector<BYTE> out(kDevModeWSize, 0xEE);
  auto* pOut = reinterpret_cast<DEVMODEW*>(out.data());
  ASSERT_TRUE(pd.ProcessDevMode(in.get(), in.size(), pOut, kDevModeWSize, kMergeMode, true));

  EXPECT_EQ(pOut->dmSize, kDevModeWPublicSize);
  EXPECT_EQ(pOut->dmDriverExtra, kPrivateAreaSize);
  EXPECT_EQ(pOut->dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(pOut->dmCopies, 3);
  EXPECT_EQ(pOut->dmPaperLength, 2970);
  EXPECT_EQ(pOut->dmPaperSize, 1);
  EXPECT_EQ(std::u16string(pOut->dmFormName), std::u16string(31, u'A'));
  ASSERT_NE(MainOf(pd, pOut), nullptr);
  EXPECT_EQ(0, std::memcmp(out.data(), Current().data(), kDevModeWSize));
  // The caller's DEVMODE is left as it was.
  EXPECT_EQ(in.get()->dmFormName[31], u'A');
}

TEST_F(MergeTest, AnOddOrientationBecomesPortrait) {
  DevModeBytes in = UserInput(0);
  in.Public([](DEVMODEW& d) { d.dmOrientation = 7; });
  ASSERT_TRUE(pd.ProcessDevMode(in.get(), in.size(), nullptr, 0, DM_IN_BUFFER, true));
  EXPECT_EQ(pd.GetDevModeW()->dmOrientation, DMORIENT_PORTRAIT);
}

TEST_F(MergeTest, TheOutputIsCutToTheInputsSizesAndNeverWrittenPastItsEnd) {
  const struct {
    WORD inExtra;
    DWORD cbOutput;
    WORD outExtra;
  } cases[] = {
      {0, kDevModeWPublicSize, 0},                  // the public part only
      {2048, 5000, 2048},                           // the private area cut to the input's
      {kPrivateAreaSize, 5000, 5000 - 220},         // as much as fits
      {kPrivateAreaSize, kDevModeWSize, kPrivateAreaSize},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.inExtra << " -> " << c.cbOutput);
    DevModeBytes in = UserInput(c.inExtra);
    if (c.inExtra >= kPdMainSize)
      in.Add(MakeMain(kPdMainVersion, kPdMainSize, 2));
    else if (c.inExtra)
      in.Add(MakeMain(300, 1024, 2));
    std::vector<BYTE> out(c.cbOutput);  // exactly the size given
    auto* pOut = reinterpret_cast<DEVMODEW*>(out.data());
    ASSERT_TRUE(pd.ProcessDevMode(in.get(), in.size(), pOut, c.cbOutput, kMergeMode, false));
    EXPECT_EQ(pOut->dmSize, kDevModeWPublicSize);
    EXPECT_EQ(pOut->dmDriverExtra, c.outExtra);
    EXPECT_EQ(pOut->dmOrientation, DMORIENT_LANDSCAPE);
  }
}

TEST_F(MergeTest, AnUnusableInputLeavesTheCurrentDevModeAsItWas) {
  const std::vector<BYTE> before = Current();
  DevModeBytes fits = UserInput(2048);
  DevModeBytes odd = UserInput(0, 200);
  std::vector<BYTE> small(219);

  // The private area runs past the bytes received.
  EXPECT_FALSE(pd.ProcessDevMode(fits.get(), fits.size() - 1, nullptr, 0, DM_IN_BUFFER, true));
  // A public size other than 220 (or 212 for version 0x400).
  EXPECT_FALSE(pd.ProcessDevMode(odd.get(), odd.size(), nullptr, 0, DM_IN_BUFFER, true));
  // An output that cannot take the public part.
  EXPECT_FALSE(pd.ProcessDevMode(fits.get(), fits.size(), reinterpret_cast<DEVMODEW*>(small.data()), 219,
                                 kMergeMode, true));
  EXPECT_EQ(Current(), before);
}

TEST_F(MergeTest, APrivateAreaThatIsNotTheDriversGivesTheDefaultsNeverItsBytes) {
  const struct {
    const char* name;
    DWORD signature;
    DWORD size;
  } cases[] = {
      {"zeros", 0, 0},
      {"wrong signature", 0x12345678, 1200},
      {"size 0", kPrivateBlockSignature, 0},
      {"size below the header", kPrivateBlockSignature, 8},
      {"past the area", kPrivateBlockSignature, 4000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DevModeBytes in = UserInput(2048);
    std::vector<BYTE> first = MakeMain(300, 1200, 4);
    auto* pHeader = reinterpret_cast<PrivateBlockHeader*>(first.data());
    pHeader->dwSignature = c.signature;
    pHeader->dwSize = c.size;
    in.Add(first);

    std::vector<BYTE> out(kDevModeWSize);
    auto* pOut = reinterpret_cast<DEVMODEW*>(out.data());
    ASSERT_TRUE(pd.ProcessDevMode(in.get(), in.size(), pOut, kDevModeWSize, kMergeMode, true));
    const PDMAIN* pMain = MainOf(pd, pOut);
    ASSERT_NE(pMain, nullptr);
    EXPECT_EQ(pMain->Nup.wPagesPerSheet, 1);
    EXPECT_EQ(pOut->dmDriverExtra, kPrivateAreaSize);
    EXPECT_EQ(pOut->dmOrientation, DMORIENT_LANDSCAPE);
    // Without an output to take the defaults the merge fails.
    EXPECT_FALSE(pd.ProcessDevMode(in.get(), in.size(), nullptr, 0, DM_IN_BUFFER, true));
  }
}

TEST_F(MergeTest, OlderPrivateDataReachesTheCollectionsWithAndWithoutTheConvertFlag) {
  for (bool bConvert : {true, false}) {
    SCOPED_TRACE(bConvert);
    log.clear();
    DevModeBytes in = UserInput(2048);
    in.Add(MakeMain(300, 1200, 4, 3));
    std::vector<BYTE> out(kDevModeWSize);
    auto* pOut = reinterpret_cast<DEVMODEW*>(out.data());
    ASSERT_TRUE(pd.ProcessDevMode(in.get(), in.size(), pOut, kDevModeWSize, kMergeMode, bConvert));
    const PDMAIN* pMain = MainOf(pd, pOut);
    ASSERT_NE(pMain, nullptr);
    EXPECT_EQ(pMain->header.wVersion, kPdMainVersion);
    EXPECT_EQ(pMain->Nup.wPagesPerSheet, 4);
    EXPECT_EQ(GetDuplexMode(*pMain), 3);
    EXPECT_NE(std::find(log.begin(), log.end(), "main.Convert"), log.end());
    // The collections keep their own list: nothing that this call did not
    // load is released.
    EXPECT_EQ(pd.GetControlSetCount(), 1u);
  }
}

TEST(MergeSingleByteTest, ThePrivateAreaIsTakenUnlessTheCallerSkipsIt) {
  for (bool bSkip : {false, true}) {
    SCOPED_TRACE(bSkip);
    std::vector<std::string> log;
    CPrinterData pd;
    DevModeBytes current = CurrentDefault();
    ASSERT_TRUE(pd.SetCurrentDevModeWForTest(current.data(), current.size()));
    UseCollections(pd, {new FakeCollection("main", &log)});

    std::vector<BYTE> in(kDevModeAPublicSize + 2048, 0);
    DEVMODEA dm{};
    dm.dmSpecVersion = 0x401;
    dm.dmSize = kDevModeAPublicSize;
    dm.dmDriverExtra = 2048;
    dm.dmFields = DM_ORIENTATION;
    dm.dmOrientation = DMORIENT_LANDSCAPE;
    std::memcpy(in.data(), &dm, sizeof(dm));
    const std::vector<BYTE> main = MakeMain(300, 1200, 4);
    std::memcpy(in.data() + kDevModeAPublicSize, main.data(), main.size());

    std::vector<BYTE> out(kDevModeASize);
    auto* pOut = reinterpret_cast<DEVMODEA*>(out.data());
    ASSERT_TRUE(pd.ProcessDevModeA(reinterpret_cast<const DEVMODEA*>(in.data()), static_cast<DWORD>(in.size()), pOut,
                                   kDevModeASize, kMergeMode, bSkip));
    EXPECT_EQ(pOut->dmSize, kDevModeAPublicSize);
    EXPECT_EQ(pOut->dmOrientation, DMORIENT_LANDSCAPE);
    ASSERT_LE(DWORD{pOut->dmSize} + pOut->dmDriverExtra, kDevModeASize);
    const PrivateBlockHeader* pMain =
        WalkPrivateBlocks(GetPrivateArea(pOut), pOut->dmDriverExtra, kPdMainId, 0, PrivateBlockWalk{}).pBlock;
    ASSERT_NE(pMain, nullptr);
    EXPECT_EQ(reinterpret_cast<const PDMAIN*>(pMain)->Nup.wPagesPerSheet, bSkip ? 1 : 4);
    // A single-byte input that does not fit its bytes is refused.
    EXPECT_FALSE(pd.ProcessDevModeA(reinterpret_cast<const DEVMODEA*>(in.data()), 200, pOut, kDevModeASize,
                                    kMergeMode, bSkip));
  }
}

// ---- Block copies by id ------------------------------------------------------

TEST(CopyPrivateBlockByIdTest, TheTargetReceivesThePayloadOrAnEmptyBlockOfTheRightSize) {
  const auto payload = [](std::vector<BYTE> block, BYTE fill) {
    std::fill(block.begin() + kPrivateBlockHeaderSize, block.end(), fill);
    return block;
  };
  const struct {
    const char* name;
    WORD id;
    std::vector<BYTE> source;  // empty: the source lacks the block
    std::vector<BYTE> target;  // empty: the target lacks the block
    bool created;
    DWORD size;
    WORD version;
    BYTE fill;  // every payload byte of the target's block
  } cases[] = {
      {"both lack 1001", kBlockIdPdlSetting, {}, {}, true, kPdlSettingBlockSize, kPrivateBlockVersion, 0},
      {"older source 60003", kBlockIdSecurityPackage, payload(MakeBlock(kBlockIdSecurityPackage, 204, 300), 0x5A), {},
       true, 204, kPrivateBlockVersion, 0x5A},
      {"source of version 283", kBlockIdPrologEpilog, payload(MakeBlock(kBlockIdPrologEpilog, 40, 283), 0x5A), {},
       true, 40, kPrivateBlockVersion, 0},
      {"a source of version 283 leaves the target alone", kBlockIdPrologEpilog, payload(MakeBlock(kBlockIdPrologEpilog, 40, 283), 0x5A),
       payload(MakeBlock(kBlockIdPrologEpilog, 40, 300), 0x11), false, 40, 300, 0x11},
      {"damaged source counts as missing", kBlockIdSecurityPackage,
       payload(MakeBlock(kBlockIdSecurityPackage, 100), 0x5A), {}, true, 204, kPrivateBlockVersion, 0},
      {"no default size, no source", kBlockIdOverlay, {}, {}, false, 0, 0, 0},
  };
  CPrinterData pd;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DevModeBytes source(kPrivateAreaSize);
    DevModeBytes target(kPrivateAreaSize);
    source.Add(MakeMain(kPdMainVersion, kPdMainSize, 1));
    target.Add(MakeMain(kPdMainVersion, kPdMainSize, 1));
    if (!c.source.empty()) source.Add(c.source);
    if (!c.target.empty()) target.Add(c.target);

    pd.CopyPrivateBlockById(source.get(), target.get(), c.id);
    const PrivateBlockHeader* pBlock = pd.FindPrivateBlockById(target.get(), c.id);
    if (c.size == 0) {
      EXPECT_EQ(pBlock, nullptr);
      continue;
    }
    ASSERT_NE(pBlock, nullptr);
    EXPECT_EQ(pBlock->dwSize, c.size);
    EXPECT_EQ(pBlock->wVersion, c.version);
    const auto* p = reinterpret_cast<const BYTE*>(pBlock);
    EXPECT_TRUE(std::all_of(p + kPrivateBlockHeaderSize, p + pBlock->dwSize, [&](BYTE b) { return b == c.fill; }));
    EXPECT_NE(pd.FindPrivateBlockById(target.get(), kPdMainId), nullptr);
  }
}

TEST(CopyPrivateBlockByIdTest, OnlyThePayloadBothBlocksHoldIsCopied) {
  for (DWORD targetSize : {DWORD{100}, DWORD{300}}) {
    SCOPED_TRACE(targetSize);
    std::vector<BYTE> from = MakeBlock(kBlockIdPrologEpilog, 200, kPrivateBlockVersion, 0x5A);
    std::vector<BYTE> to = MakeBlock(kBlockIdPrologEpilog, targetSize, kPrivateBlockVersion, 0x11);
    DevModeBytes source(2048);
    DevModeBytes target(2048);
    source.Add(from);
    target.Add(to);
    CPrinterData pd;
    pd.CopyPrivateBlockById(source.get(), target.get(), kBlockIdPrologEpilog);
    const auto* p = reinterpret_cast<const BYTE*>(pd.FindPrivateBlockById(target.get(), kBlockIdPrologEpilog));
    ASSERT_NE(p, nullptr);
    const DWORD copied = std::min<DWORD>(200, targetSize);
    EXPECT_TRUE(std::all_of(p + 16, p + copied, [](BYTE b) { return b == 0x5A; }));
    EXPECT_TRUE(std::all_of(p + copied, p + targetSize, [](BYTE b) { return b == 0x11; }));
    // The byte after the block is the free area, still zero.
    EXPECT_EQ(p[targetSize], 0);
  }
}

// ---- Conversion -----------------------------------------------------------------

TEST_F(MergeTest, ConversionAsksTheCollectionsAndCopiesThePdlAndSecurityBlocks) {
  DevModeBytes in(4096);
  in.Add(MakeMain(320, 2000, 6)).Add(MakeBlock(kBlockIdPdlSetting, kPdlSettingBlockSize, 346, 0x31));
  in.Add(MakeBlock(kBlockIdSecurityPackage, kSecurityPackageBlockSize, 346, 0x32));
  DevModeBytes out = CurrentDefault();
  ASSERT_TRUE(pd.ConvertPrivateData(in.get(), out.get()));
  EXPECT_EQ(log, std::vector<std::string>{"main.Convert"});
  EXPECT_EQ(MainOf(pd, out.get())->Nup.wPagesPerSheet, 6);
  for (auto [id, fill] : {std::pair<WORD, BYTE>{kBlockIdPdlSetting, 0x31}, {kBlockIdSecurityPackage, 0x32}}) {
    const auto* p = reinterpret_cast<const BYTE*>(pd.FindPrivateBlockById(out.get(), id));
    ASSERT_NE(p, nullptr) << id;
    EXPECT_EQ(p[kPrivateBlockHeaderSize], fill) << id;
  }
}

TEST_F(MergeTest, ConvertDevModeAnswersWithWindowsErrorCodes) {
  DevModeBytes in = UserInput(2048);
  in.Add(MakeMain(300, 1200, 4));
  DevModeBytes out = CurrentDefault();
  const struct {
    const char* name;
    const DEVMODEW* input;
    DWORD cbInput;
    DEVMODEW* output;
    DWORD cbOutput;
    WORD outputExtra;
    DWORD result;
    DWORD cbAfter;
  } cases[] = {
      {"no input", nullptr, 0, out.get(), kDevModeWSize, kPrivateAreaSize, ERROR_INVALID_PARAMETER, kDevModeWSize},
      {"input past its bytes", in.get(), in.size() - 1, out.get(), kDevModeWSize, kPrivateAreaSize,
       ERROR_INVALID_PARAMETER, kDevModeWSize},
      {"no output", in.get(), in.size(), nullptr, kDevModeWSize, 0, ERROR_INSUFFICIENT_BUFFER, kDevModeWSize},
      {"small output", in.get(), in.size(), out.get(), 220, kPrivateAreaSize, ERROR_INSUFFICIENT_BUFFER,
       kDevModeWSize},
      {"size not the default's", in.get(), in.size(), out.get(), 20000, kPrivateAreaSize, ERROR_INSUFFICIENT_BUFFER,
       kDevModeWSize},
      {"output of another layout", in.get(), in.size(), out.get(), kDevModeWSize, 9216, ERROR_INVALID_PARAMETER,
       kDevModeWSize},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.output) c.output->dmDriverExtra = c.outputExtra;
    DWORD cb = c.cbOutput;
    EXPECT_EQ(pd.JtCDMConvertDevMode(c.input, c.cbInput, c.output, &cb), c.result);
    EXPECT_EQ(cb, c.cbAfter);
  }
}

TEST_F(MergeTest, ConvertDevModeConvertsDriverDataAndLeavesOtherOutputsAlone) {
  const struct {
    WORD version;
    WORD pagesExpected;
  } cases[] = {{300, 4}, {283, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    DevModeBytes in = UserInput(2048);
    in.Add(MakeMain(c.version, 1200, 4));
    DevModeBytes out = CurrentDefault();
    const std::vector<BYTE> before(out.data(), out.data() + out.size());
    DWORD cb = kDevModeWSize;
    ASSERT_EQ(pd.JtCDMConvertDevMode(in.get(), in.size(), out.get(), &cb), 0u);
    EXPECT_EQ(MainOf(pd, out.get())->Nup.wPagesPerSheet, c.pagesExpected);
    if (c.version < kPdMainOldestVersion)
      EXPECT_EQ(0, std::memcmp(out.data(), before.data(), before.size()));
    else
      EXPECT_EQ(out.get()->dmOrientation, DMORIENT_LANDSCAPE);
  }
}

// ---- With a printer: stored values -------------------------------------------------

class MergePrinterTest : public pdtest::PrinterFixture {
 protected:
  void Bind(CPrinterData& pd) {
    ASSERT_TRUE(pd.Setup(nullptr, pdtest::kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
    DevModeBytes current = CurrentDefault();
    ASSERT_TRUE(pd.SetCurrentDevModeWForTest(current.data(), current.size()));
    UseCollections(pd, {new FakeCollection("main", &log)});
  }
  std::vector<std::string> log;
};

TEST_F(MergePrinterTest, AStoredDefaultSettingStandsInForTheInputOnce) {
  CPrinterData pd;
  Bind(pd);
  DevModeBytes stored = UserInput(2048);
  stored.Add(MakeMain(300, 1200, 9));
  ASSERT_TRUE(pd.SetPrinterRegData("DefaultSetting", REG_BINARY, stored.data(), stored.size()));

  for (WORD pagesExpected : {9, 2}) {
    DevModeBytes in = UserInput(2048);
    in.Add(MakeMain(300, 1200, 2));
    DevModeBytes out = CurrentDefault();
    DWORD cb = kDevModeWSize;
    ASSERT_EQ(pd.JtCDMConvertDevMode(in.get(), in.size(), out.get(), &cb), 0u);
    EXPECT_EQ(MainOf(pd, out.get())->Nup.wPagesPerSheet, pagesExpected);
  }
  std::vector<BYTE> after(stored.size());
  DWORD cb = stored.size();
  ASSERT_TRUE(pd.GetPrinterRegData("DefaultSetting", after.data(), &cb));
  EXPECT_EQ(cb, stored.size());
  EXPECT_EQ(0, std::memcmp(after.data(), "\0\0\0\0", 4));
  EXPECT_EQ(0, std::memcmp(after.data() + 4, stored.data() + 4, stored.size() - 4));
}

TEST_F(MergePrinterTest, ADamagedDefaultSettingIsNotUsedButCountsAsUsed) {
  CPrinterData pd;
  Bind(pd);
  DevModeBytes stored = UserInput(2048);
  stored.Add(MakeMain(300, 1200, 9));
  // The stored value is shorter than its own sizes say.
  ASSERT_TRUE(pd.SetPrinterRegData("DefaultSetting", REG_BINARY, stored.data(), stored.size() - 100));

  DevModeBytes in = UserInput(2048);
  in.Add(MakeMain(300, 1200, 2));
  DevModeBytes out = CurrentDefault();
  DWORD cb = kDevModeWSize;
  ASSERT_EQ(pd.JtCDMConvertDevMode(in.get(), in.size(), out.get(), &cb), 0u);
  EXPECT_EQ(MainOf(pd, out.get())->Nup.wPagesPerSheet, 2);
  std::vector<BYTE> after(stored.size());
  cb = stored.size();
  ASSERT_TRUE(pd.GetPrinterRegData("DefaultSetting", after.data(), &cb));
  EXPECT_EQ(0, std::memcmp(after.data(), "\0\0\0\0", 4));
}

TEST_F(MergePrinterTest, ExcelPrintsBookletsOnBothSides) {
  zv::settings::ScopedSetting host(zv::loader::kHostImageSetting, "C:\\Program Files\\Office\\EXCEL.EXE");
  for (DWORD duplexDefault : {DWORD{1}, DWORD{0}}) {
    SCOPED_TRACE(duplexDefault);
    CPrinterData pd;
    Bind(pd);
    ASSERT_TRUE(pd.SetPrinterRegData("ZVDuplexDefault", REG_DWORD, &duplexDefault, sizeof(DWORD)));
    DevModeBytes in = UserInput(kPrivateAreaSize);
    std::vector<BYTE> main = MakeMain(kPdMainVersion, kPdMainSize, 1, 1);
    reinterpret_cast<PDMAIN*>(main.data())->Booklet.wFlags = 0x1;
    in.Add(main);
    in.Public([](DEVMODEW& d) {
      d.dmFields |= DM_DUPLEX;
      d.dmDuplex = DMDUP_SIMPLEX;
    });
    std::vector<BYTE> out(kDevModeWSize);
    auto* pOut = reinterpret_cast<DEVMODEW*>(out.data());
    ASSERT_TRUE(pd.ProcessDevMode(in.get(), in.size(), pOut, kDevModeWSize, kMergeMode, true));
    EXPECT_EQ(pOut->dmDuplex, duplexDefault ? DMDUP_HORIZONTAL : DMDUP_SIMPLEX);
    EXPECT_EQ(GetDuplexMode(*MainOf(pd, pOut)), duplexDefault ? DMDUP_HORIZONTAL : DMDUP_SIMPLEX);
  }
}

// ---- Backup ---------------------------------------------------------------------

TEST(DevModeBackupTest, TheFirstBackupIsKept) {
  CPrinterData pd;
  EXPECT_EQ(pd.GetDevModeBackup(), nullptr);
  DevModeBytes first = CurrentDefault();
  ASSERT_TRUE(pd.SetCurrentDevModeWForTest(first.data(), first.size()));
  ASSERT_EQ(pd.BackupDevMode(), 0u);

  DevModeBytes second = CurrentDefault();
  second.Public([](DEVMODEW& d) { d.dmCopies = 5; });
  ASSERT_TRUE(pd.SetCurrentDevModeWForTest(second.data(), second.size()));
  ASSERT_EQ(pd.BackupDevMode(), 0u);
  ASSERT_NE(pd.GetDevModeBackup(), nullptr);
  EXPECT_EQ(0, std::memcmp(pd.GetDevModeBackup(), first.data(), first.size()));
}
