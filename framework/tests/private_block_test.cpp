// The private DEVMODE area: lookups, adding, replacing and removing blocks,
// and DEVMODEs whose chain is damaged or hostile. DEVMODEs live in buffers of
// exactly dmSize + dmDriverExtra bytes so that a read past the end shows
// under AddressSanitizer.
#include "framework/private_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "framework/printer_data.h"

namespace {

std::vector<BYTE> MakeBlock(WORD id, WORD subId, DWORD size, WORD version = kPrivateBlockVersion, BYTE fill = 0xA5) {
  std::vector<BYTE> block(size, fill);
  PrivateBlockHeader header{kPrivateBlockSignature, id, subId, version, 0, size};
  std::memcpy(block.data(), &header, sizeof(header));
  return block;
}

const PrivateBlockHeader* AsHeader(const std::vector<BYTE>& block) {
  return reinterpret_cast<const PrivateBlockHeader*>(block.data());
}

// A wide DEVMODE in a buffer of exactly dmSize + dmDriverExtra bytes.
class TestDevMode {
 public:
  explicit TestDevMode(WORD extra, WORD size = kDevModeWPublicSize)
      : m_cb(static_cast<size_t>(size) + extra), m_p(new BYTE[m_cb ? m_cb : 1]()) {
    dm()->dmSize = size;
    dm()->dmDriverExtra = extra;
  }
  DEVMODEW* dm() { return reinterpret_cast<DEVMODEW*>(m_p.get()); }
  BYTE* area() { return m_p.get() + dm()->dmSize; }
  const BYTE* bytes() const { return m_p.get(); }
  size_t size() const { return m_cb; }

  // Places bytes at an offset of the private area; returns the offset after.
  DWORD Put(DWORD offset, const std::vector<BYTE>& bytes) {
    std::memcpy(area() + offset, bytes.data(), bytes.size());
    return offset + static_cast<DWORD>(bytes.size());
  }
  // The offset of a found block in the area, or -1 for none.
  long OffsetOf(const PrivateBlockHeader* p) {
    return p ? static_cast<long>(reinterpret_cast<const BYTE*>(p) - area()) : -1;
  }

 private:
  size_t m_cb;
  std::unique_ptr<BYTE[]> m_p;
};

// The current DEVMODE of pd, as a TestDevMode-like view.
BYTE* AreaOf(DEVMODEW* pDevMode) { return reinterpret_cast<BYTE*>(pDevMode) + pDevMode->dmSize; }
long OffsetIn(DEVMODEW* pDevMode, const PrivateBlockHeader* p) {
  return p ? static_cast<long>(reinterpret_cast<const BYTE*>(p) - AreaOf(pDevMode)) : -1;
}

bool TailIsZero(DEVMODEW* pDevMode, DWORD from) {
  const BYTE* pArea = AreaOf(pDevMode);
  for (DWORD i = from; i < pDevMode->dmDriverExtra; ++i)
    if (pArea[i] != 0) return false;
  return true;
}

// A printer-data object whose current DEVMODE is a copy of dm.
void MakeCurrent(CPrinterData& pd, TestDevMode& dm) {
  ASSERT_TRUE(pd.SetCurrentDevModeWForTest(dm.bytes(), dm.size()));
}

}  // namespace

TEST(PrivateBlockTest, HeaderSignatureIsStoredAsDPtJAndFixedSizesMatchTheLayouts) {
  PrivateBlockHeader header{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0, kMainBlockSize};
  EXPECT_EQ(std::memcmp(&header, "dPtJ", 4), 0);

  const struct {
    WORD id;
    DWORD size;
  } fixed[] = {
      {kBlockIdMain, 4656},           {kBlockIdPdlSetting, 1252}, {kBlockIdWatermark, 836}, {kBlockIdPoster, 304},
      {kBlockIdSecurityPackage, 204}, {kBlockIdPlugIn, 0},        {kBlockIdTabPrint, 0},    {kBlockIdProfile, 0}};
  for (const auto& f : fixed) EXPECT_EQ(GetFixedPrivateBlockSize(f.id), f.size) << f.id;
}

TEST(PrivateBlockTest, LookupsFindBlocksOfAWellFormedChain) {
  TestDevMode dm(kPrivateAreaSize);
  DWORD off = dm.Put(0, MakeBlock(kBlockIdMain, 0, kMainBlockSize));
  const DWORD offPdl = off;
  off = dm.Put(off, MakeBlock(kBlockIdPdlSetting, 0, kPdlSettingBlockSize));
  const DWORD offPlugIn7 = off;
  off = dm.Put(off, MakeBlock(kBlockIdPlugIn, 7, 100, 0));
  const DWORD offPlugIn9 = off;
  off = dm.Put(off, MakeBlock(kBlockIdPlugIn, 9, 50, 0));
  const DWORD used = off;

  CPrinterData pd;
  MakeCurrent(pd, dm);
  DEVMODEW* pDm = dm.dm();

  EXPECT_EQ(dm.OffsetOf(pd.FindMainPrivateData(pDm)), 0);
  EXPECT_EQ(dm.OffsetOf(pd.FindPrivateBlockIn(pDm, kBlockIdPdlSetting, 0)), offPdl);
  EXPECT_EQ(dm.OffsetOf(pd.FindPrivateBlockIn(pDm, kBlockIdPlugIn, 9)), offPlugIn9);
  EXPECT_EQ(dm.OffsetOf(pd.FindPrivateBlockLimited(pDm, kBlockIdPlugIn, 7)), offPlugIn7);
  EXPECT_EQ(dm.OffsetOf(pd.FindPrivateBlockById(pDm, kBlockIdPlugIn)), offPlugIn7);  // any sub-id, first one
  EXPECT_EQ(dm.OffsetOf(pd.FindPrivateBlockInW(pDm, kBlockIdPlugIn, 9)), offPlugIn9);
  EXPECT_EQ(pd.FindPrivateBlockIn(pDm, kBlockIdPlugIn, 8), nullptr);
  EXPECT_EQ(pd.FindPrivateBlockIn(pDm, kBlockIdWatermark, 0), nullptr);
  EXPECT_EQ(pd.GetPrivateDataUsedSize(pDm), used);
  EXPECT_EQ(pd.GetPrivateDataUsedSize(nullptr), 0u);
  EXPECT_EQ(pDm->dmDriverExtra, kPrivateAreaSize);  // nothing to repair

  // The current DEVMODE's copy answers the same.
  DEVMODEW* pCur = pd.GetDevModeW();
  EXPECT_EQ(OffsetIn(pCur, pd.FindPrivateBlock(kBlockIdPlugIn, 9)), offPlugIn9);
  EXPECT_EQ(OffsetIn(pCur, pd.GetMainPrivateData()), 0);

  // pdMain needs the current public size.
  pCur->dmSize = kDevModeWPublicSizeV400;
  EXPECT_EQ(pd.FindMainPrivateData(pCur), nullptr);
}

TEST(PrivateBlockTest, FindByIdSearchesAnOlderPrivateSize) {
  TestDevMode dm(9216);
  dm.Put(0, MakeBlock(kBlockIdMain, 0, 300, 300));
  dm.Put(300, MakeBlock(kBlockIdWatermark, 0, 400, 300));
  CPrinterData pd;
  EXPECT_EQ(dm.OffsetOf(pd.FindPrivateBlockById(dm.dm(), kBlockIdWatermark)), 300);
}

TEST(PrivateBlockTest, BlockEndingWithTheAreaIsFoundOnlyByTheRepairingLookups) {
  const DWORD extra = 1000;
  TestDevMode dm(extra);
  dm.Put(0, MakeBlock(kBlockIdPlugIn, 1, 400, 0));
  dm.Put(400, MakeBlock(kBlockIdPlugIn, 2, extra - 400, 0));
  CPrinterData pd;
  MakeCurrent(pd, dm);
  DEVMODEW* pDm = dm.dm();

  EXPECT_EQ(pd.FindPrivateBlock(kBlockIdPlugIn, 2), nullptr);
  EXPECT_EQ(pd.FindPrivateBlockIn(pDm, kBlockIdPlugIn, 2), nullptr);
  EXPECT_EQ(pd.FindPrivateBlockLimited(pDm, kBlockIdPlugIn, 2), nullptr);
  EXPECT_EQ(dm.OffsetOf(pd.FindPrivateBlockInW(pDm, kBlockIdPlugIn, 2)), 400);
  EXPECT_EQ(pDm->dmDriverExtra, extra);
  EXPECT_EQ(pd.GetPrivateDataUsedSize(pDm), extra);
}

TEST(PrivateBlockTest, EmptyPrivateAreaHasNoBlocksAndIsCutToZero) {
  TestDevMode dm(kPrivateAreaSize);
  CPrinterData pd;
  MakeCurrent(pd, dm);
  DEVMODEW* pDm = dm.dm();

  EXPECT_EQ(pd.FindMainPrivateData(pDm), nullptr);
  EXPECT_EQ(pd.FindPrivateBlockLimited(pDm, kBlockIdMain, 0), nullptr);
  EXPECT_EQ(pd.FindPrivateBlockById(pDm, kBlockIdMain), nullptr);
  EXPECT_EQ(pd.GetMainPrivateData(), nullptr);
  EXPECT_EQ(pd.GetPrivateDataUsedSize(pDm), 0u);
  EXPECT_EQ(pd.FindPrivateBlockInW(pDm, kBlockIdMain, 0), nullptr);
  EXPECT_EQ(pDm->dmDriverExtra, 0);

  // The single-byte form: sizes at bytes 36 and 38, the same repair.
  std::vector<BYTE> ansi(kDevModeAPublicSize + 64, 0);
  auto* pDmA = reinterpret_cast<DEVMODEA*>(ansi.data());
  pDmA->dmSize = kDevModeAPublicSize;
  pDmA->dmDriverExtra = 64;
  EXPECT_EQ(pd.FindPrivateBlockInA(pDmA, kBlockIdMain, 0), nullptr);
  EXPECT_EQ(pDmA->dmDriverExtra, 0);
}

TEST(PrivateBlockTest, RepairingLookupsNeedACurrentDevMode) {
  TestDevMode dm(200);
  dm.Put(0, MakeBlock(kBlockIdPlugIn, 1, 50, 0));
  CPrinterData pd;  // no current DEVMODE
  EXPECT_EQ(pd.FindPrivateBlockInW(dm.dm(), kBlockIdPlugIn, 1), nullptr);
  EXPECT_EQ(pd.FindPrivateBlock(kBlockIdPlugIn, 1), nullptr);
  EXPECT_EQ(dm.OffsetOf(pd.FindPrivateBlockIn(dm.dm(), kBlockIdPlugIn, 1)), 0);
}

// Hostile chains: the second block is damaged in one way or another. Every
// lookup stops there without reading past the area, the used size ends
// there, and FindPrivateBlockInW/A cut the DEVMODE at the damaged header.
TEST(PrivateBlockTest, DamagedHeadersEndEveryWalkAndAreCutOff) {
  const WORD extra = 600;
  const DWORD first = 100;
  struct Case {
    const char* what;
    DWORD signature;
    DWORD size;
  } cases[] = {
      {"wrong signature", 0x4A745065u, 64},
      {"size 0 (would loop)", kPrivateBlockSignature, 0},
      {"smaller than its header", kPrivateBlockSignature, 8},
      {"runs one byte past the area", kPrivateBlockSignature, extra - first + 1},
      {"size that wraps 32-bit sums", kPrivateBlockSignature, 0xFFFFFFF0u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDevMode dm(extra);
    dm.Put(0, MakeBlock(kBlockIdPlugIn, 1, first, 0));
    std::vector<BYTE> bad = MakeBlock(kBlockIdPlugIn, 2, 64, 0);
    PrivateBlockHeader h{c.signature, kBlockIdPlugIn, 2, 0, 0, c.size};
    std::memcpy(bad.data(), &h, sizeof(h));
    dm.Put(first, bad);
    dm.Put(first + 64, MakeBlock(kBlockIdPlugIn, 3, 64, 0));  // unreachable behind it

    CPrinterData pd;
    MakeCurrent(pd, dm);
    DEVMODEW* pDm = dm.dm();
    EXPECT_EQ(pd.FindPrivateBlockIn(pDm, kBlockIdPlugIn, 2), nullptr);
    EXPECT_EQ(pd.FindPrivateBlockLimited(pDm, kBlockIdPlugIn, 3), nullptr);
    EXPECT_EQ(dm.OffsetOf(pd.FindPrivateBlockById(pDm, kBlockIdPlugIn)), 0);
    EXPECT_EQ(pd.FindPrivateBlock(kBlockIdPlugIn, 3), nullptr);
    EXPECT_EQ(pd.GetPrivateDataUsedSize(pDm), first);

    // The single-byte form of the same area.
    std::vector<BYTE> ansi(kDevModeAPublicSize + extra, 0);
    auto* pDmA = reinterpret_cast<DEVMODEA*>(ansi.data());
    pDmA->dmSize = kDevModeAPublicSize;
    pDmA->dmDriverExtra = extra;
    std::memcpy(ansi.data() + kDevModeAPublicSize, dm.area(), extra);

    EXPECT_EQ(pd.FindPrivateBlockInW(pDm, kBlockIdPlugIn, 3), nullptr);
    EXPECT_EQ(pDm->dmDriverExtra, first);
    EXPECT_EQ(pd.FindPrivateBlockInA(pDmA, kBlockIdPlugIn, 3), nullptr);
    EXPECT_EQ(pDmA->dmDriverExtra, first);
  }
}

TEST(PrivateBlockTest, TailShorterThanAHeaderIsLeftAlone) {
  const WORD extra = 110;
  TestDevMode dm(extra);
  dm.Put(0, MakeBlock(kBlockIdPlugIn, 1, 100, 0));
  std::memset(dm.area() + 100, 0x5A, 10);  // 10 stray bytes, no room for a header
  CPrinterData pd;
  MakeCurrent(pd, dm);
  EXPECT_EQ(pd.FindPrivateBlockInW(dm.dm(), kBlockIdPlugIn, 2), nullptr);
  EXPECT_EQ(pd.FindPrivateBlockLimited(dm.dm(), kBlockIdPlugIn, 2), nullptr);
  EXPECT_EQ(dm.dm()->dmDriverExtra, extra);
  EXPECT_EQ(pd.GetPrivateDataUsedSize(dm.dm()), 100u);
}

// Whether a block's content is offered depends on its id, version and size:
// a current-version block must be at least its fixed size, older layouts
// (284 to 345) are offered for conversion, 283 and below are not the
// driver's data; owner-sized blocks are always offered.
TEST(PrivateBlockTest, LookupsOfferOnlyBlocksWhoseContentMayBeRead) {
  const struct {
    WORD id;
    WORD version;
    DWORD size;
    bool offered;
  } cases[] = {
      {kBlockIdMain, 346, kMainBlockSize, true},
      {kBlockIdMain, 346, 100, false},
      {kBlockIdMain, 347, kMainBlockSize, true},
      {kBlockIdMain, 345, 100, true},
      {kBlockIdMain, 284, 16, true},
      {kBlockIdMain, 283, kMainBlockSize, false},
      {kBlockIdPdlSetting, 346, kPdlSettingBlockSize - 1, false},
      {kBlockIdWatermark, 346, kWatermarkBlockSize, true},
      {kBlockIdPoster, 346, kPosterBlockSize - 1, false},
      {kBlockIdSecurityPackage, 346, kSecurityPackageBlockSize, true},
      {kBlockIdPlugIn, 0, 40, true},
      {kBlockIdTabPrint, 346, 20, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "id " << c.id << " version " << c.version << " size " << c.size);
    TestDevMode dm(kPrivateAreaSize);
    dm.Put(0, MakeBlock(c.id, 0, c.size, c.version));
    CPrinterData pd;
    MakeCurrent(pd, dm);
    EXPECT_EQ(pd.FindPrivateBlockIn(dm.dm(), c.id, 0) != nullptr, c.offered);
    EXPECT_EQ(pd.FindPrivateBlockById(dm.dm(), c.id) != nullptr, c.offered);
    EXPECT_EQ(pd.FindPrivateBlock(c.id, 0) != nullptr, c.offered);
    EXPECT_EQ(pd.GetPrivateDataUsedSize(dm.dm()), c.size);  // it still occupies its bytes
    // It is not damage: a walk past it ends at the zero bytes behind it,
    // which the repairing lookup cuts off as for any block it does not find.
    EXPECT_EQ(pd.FindPrivateBlockInW(dm.dm(), c.id, 0) != nullptr, c.offered);
    EXPECT_EQ(dm.dm()->dmDriverExtra, c.offered ? kPrivateAreaSize : c.size);
  }
}

TEST(PrivateBlockTest, UndersizedCurrentBlockIsReplacedAndRemoved) {
  TestDevMode dm(kPrivateAreaSize);
  dm.Put(0, MakeBlock(kBlockIdMain, 0, 100));  // claims version 346 with 100 bytes
  dm.Put(100, MakeBlock(kBlockIdPlugIn, 1, 40, 0));
  CPrinterData pd;
  MakeCurrent(pd, dm);
  pd.SetVerifyingForTest(true);
  ASSERT_EQ(pd.GetMainPrivateData(), nullptr);

  // A collection's check replaces the damaged block by its defaults.
  std::vector<BYTE> sound = MakeBlock(kBlockIdMain, 0, kMainBlockSize, kPrivateBlockVersion, 0x11);
  ASSERT_TRUE(pd.PutPrivateBlock(AsHeader(sound), pd.GetDevModeW()));
  DEVMODEW* pCur = pd.GetDevModeW();
  EXPECT_EQ(OffsetIn(pCur, pd.FindPrivateBlock(kBlockIdPlugIn, 1)), 0);
  EXPECT_EQ(OffsetIn(pCur, pd.GetMainPrivateData()), 40);

  EXPECT_TRUE(pd.RemovePrivateBlock(kBlockIdMain, 0));
  EXPECT_EQ(pd.GetMainPrivateData(), nullptr);
  EXPECT_EQ(pd.GetPrivateDataUsedSize(pCur), 40u);
}

TEST(PrivateBlockTest, AddAppendsWhileVerifyingAndKeepsOneByteFree) {
  TestDevMode dm(kPrivateAreaSize);
  const DWORD used = dm.Put(0, MakeBlock(kBlockIdMain, 0, kMainBlockSize));
  CPrinterData pd;
  const std::vector<BYTE> small = MakeBlock(kBlockIdWatermark, 0, kWatermarkBlockSize);
  EXPECT_FALSE(pd.AddPrivateBlock(AsHeader(small)));  // no current DEVMODE

  MakeCurrent(pd, dm);
  EXPECT_FALSE(pd.AddPrivateBlock(AsHeader(small)));  // not verifying
  EXPECT_FALSE(pd.IsDevModeModified());

  pd.SetVerifyingForTest(true);
  const std::vector<BYTE> exact = MakeBlock(kBlockIdPlugIn, 5, kPrivateAreaSize - used, 0);
  EXPECT_FALSE(pd.AddPrivateBlock(AsHeader(exact)));
  EXPECT_FALSE(pd.IsDevModeModified());
  EXPECT_TRUE(TailIsZero(pd.GetDevModeW(), used));

  const std::vector<BYTE> fits = MakeBlock(kBlockIdPlugIn, 5, kPrivateAreaSize - used - 1, 0);
  ASSERT_TRUE(pd.AddPrivateBlock(AsHeader(fits)));
  EXPECT_TRUE(pd.IsDevModeModified());
  DEVMODEW* pCur = pd.GetDevModeW();
  EXPECT_EQ(OffsetIn(pCur, pd.FindPrivateBlockInW(pCur, kBlockIdPlugIn, 5)), used);
  EXPECT_EQ(std::memcmp(AreaOf(pCur) + used, fits.data(), fits.size()), 0);
}

TEST(PrivateBlockTest, AddWidensAnOddSizedDevModeKeepingItsChain) {
  // A dmSpecVersion 0x400 public part (212 bytes) with an older
  // 2048-byte private area.
  TestDevMode dm(2048, kDevModeWPublicSizeV400);
  dm.dm()->dmCopies = 3;
  const std::vector<BYTE> main = MakeBlock(kBlockIdMain, 0, 1000, 320, 0x22);
  dm.Put(0, main);
  CPrinterData pd;
  MakeCurrent(pd, dm);
  pd.SetVerifyingForTest(true);

  const std::vector<BYTE> poster = MakeBlock(kBlockIdPoster, 0, kPosterBlockSize);
  ASSERT_TRUE(pd.AddPrivateBlock(AsHeader(poster)));
  DEVMODEW* pCur = pd.GetDevModeW();
  EXPECT_EQ(pCur->dmSize, kDevModeWPublicSize);
  EXPECT_EQ(pCur->dmDriverExtra, kPrivateAreaSize);
  EXPECT_EQ(pd.GetDevModeSizeW(), kDevModeWSize);
  EXPECT_EQ(pCur->dmCopies, 3);
  EXPECT_EQ(std::memcmp(AreaOf(pCur), main.data(), main.size()), 0);
  EXPECT_EQ(OffsetIn(pCur, pd.FindPrivateBlock(kBlockIdPoster, 0)), 1000);
  EXPECT_TRUE(TailIsZero(pCur, 1000 + kPosterBlockSize));
}

TEST(PrivateBlockTest, PutReplacesInPlaceOrMovesTheBlockToTheEnd) {
  TestDevMode dm(kPrivateAreaSize);
  DWORD off = dm.Put(0, MakeBlock(kBlockIdMain, 0, kMainBlockSize));
  off = dm.Put(off, MakeBlock(kBlockIdWatermark, 0, kWatermarkBlockSize));
  off = dm.Put(off, MakeBlock(kBlockIdPlugIn, 4, 64, 0));
  const DWORD used = off;
  DEVMODEW* pDm = dm.dm();
  CPrinterData pd;  // a DEVMODE that is not the current one

  // Same size: overwritten where it is.
  const std::vector<BYTE> same = MakeBlock(kBlockIdWatermark, 0, kWatermarkBlockSize, kPrivateBlockVersion, 0x33);
  ASSERT_TRUE(pd.PutPrivateBlock(AsHeader(same), pDm));
  EXPECT_EQ(std::memcmp(dm.area() + kMainBlockSize, same.data(), same.size()), 0);

  // Another size: the old one goes, the others close up, the new one is last.
  const std::vector<BYTE> bigger = MakeBlock(kBlockIdWatermark, 0, 900, 330, 0x44);
  ASSERT_TRUE(pd.PutPrivateBlock(AsHeader(bigger), pDm));
  EXPECT_EQ(dm.OffsetOf(pd.FindPrivateBlockIn(pDm, kBlockIdPlugIn, 4)), kMainBlockSize);
  EXPECT_EQ(dm.OffsetOf(pd.FindPrivateBlockIn(pDm, kBlockIdWatermark, 0)), kMainBlockSize + 64);
  EXPECT_EQ(pd.GetPrivateDataUsedSize(pDm), used - kWatermarkBlockSize + 900);
  EXPECT_TRUE(TailIsZero(pDm, used - kWatermarkBlockSize + 900));

  // A new id is appended; the state bits stay as they were.
  EXPECT_EQ(pd.GetState(), 0u);
  const std::vector<BYTE> tab = MakeBlock(kBlockIdTabPrint, 0, 30);
  ASSERT_TRUE(pd.PutPrivateBlock(AsHeader(tab), pDm));
  EXPECT_EQ(dm.OffsetOf(pd.FindPrivateBlockIn(pDm, kBlockIdTabPrint, 0)), used - kWatermarkBlockSize + 900);
  EXPECT_EQ(pd.GetState(), 0u);

  EXPECT_FALSE(pd.PutPrivateBlock(nullptr, pDm));
  EXPECT_FALSE(pd.PutPrivateBlock(AsHeader(tab), nullptr));
}

TEST(PrivateBlockTest, PutRefusesABlockThatDoesNotFitAndChangesNothing) {
  TestDevMode dm(kPrivateAreaSize);
  DWORD off = dm.Put(0, MakeBlock(kBlockIdMain, 0, kMainBlockSize));
  off = dm.Put(off, MakeBlock(kBlockIdWatermark, 0, kWatermarkBlockSize));
  const DWORD used = off;
  CPrinterData pd;
  const std::vector<BYTE> before(dm.bytes(), dm.bytes() + dm.size());

  // Replacing the watermark frees its bytes first: free = 10172 - (used - 836).
  const DWORD room = kPrivateAreaSize - (used - kWatermarkBlockSize);
  const std::vector<BYTE> tooBig = MakeBlock(kBlockIdWatermark, 0, room, 330);
  EXPECT_FALSE(pd.PutPrivateBlock(AsHeader(tooBig), dm.dm()));
  EXPECT_EQ(std::memcmp(before.data(), dm.bytes(), dm.size()), 0);

  const std::vector<BYTE> fits = MakeBlock(kBlockIdWatermark, 0, room - 1, 330);
  EXPECT_TRUE(pd.PutPrivateBlock(AsHeader(fits), dm.dm()));
  EXPECT_EQ(dm.OffsetOf(pd.FindPrivateBlockIn(dm.dm(), kBlockIdWatermark, 0)), kMainBlockSize);
}

TEST(PrivateBlockTest, PutBoundsTheBlockByTheDevModesOwnPrivateSize) {
  TestDevMode dm(2048);  // an older private size in a buffer of exactly that size
  dm.Put(0, MakeBlock(kBlockIdMain, 0, 1000, 300));
  CPrinterData pd;
  const std::vector<BYTE> block = MakeBlock(kBlockIdTabPrint, 0, 3000);
  EXPECT_FALSE(pd.PutPrivateBlock(AsHeader(block), dm.dm()));
  const std::vector<BYTE> small = MakeBlock(kBlockIdTabPrint, 0, 1047);
  EXPECT_TRUE(pd.PutPrivateBlock(AsHeader(small), dm.dm()));
  EXPECT_EQ(pd.GetPrivateDataUsedSize(dm.dm()), 2047u);
}

TEST(PrivateBlockTest, PutKeepsTheVerifyingStateOfTheCaller) {
  TestDevMode dm(kPrivateAreaSize);
  dm.Put(0, MakeBlock(kBlockIdWatermark, 0, kWatermarkBlockSize));
  CPrinterData pd;
  MakeCurrent(pd, dm);
  pd.SetVerifyingForTest(true);
  const std::vector<BYTE> other = MakeBlock(kBlockIdWatermark, 0, 900, 330);
  ASSERT_TRUE(pd.PutPrivateBlock(AsHeader(other), pd.GetDevModeW()));
  const std::vector<BYTE> poster = MakeBlock(kBlockIdPoster, 0, kPosterBlockSize);
  EXPECT_TRUE(pd.AddPrivateBlock(AsHeader(poster)));  // still verifying
}

TEST(PrivateBlockTest, RemoveClosesTheGapAndZeroesTheTail) {
  TestDevMode dm(kPrivateAreaSize);
  // pdMain's content happens to hold, at the offset where pdMain starts now,
  // bytes that look like a pdMain header: a stale cached location would be
  // taken for pdMain once the watermark before it is gone.
  std::vector<BYTE> main = MakeBlock(kBlockIdMain, 0, kMainBlockSize);
  const PrivateBlockHeader lookalike{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0, kMainBlockSize};
  std::memcpy(main.data() + kWatermarkBlockSize, &lookalike, sizeof(lookalike));
  DWORD off = dm.Put(0, MakeBlock(kBlockIdWatermark, 0, kWatermarkBlockSize));
  off = dm.Put(off, main);
  off = dm.Put(off, MakeBlock(kBlockIdPoster, 0, kPosterBlockSize));
  CPrinterData pd;
  MakeCurrent(pd, dm);
  DEVMODEW* pCur = pd.GetDevModeW();
  ASSERT_EQ(OffsetIn(pCur, pd.GetMainPrivateData()), kWatermarkBlockSize);  // cached now

  EXPECT_FALSE(pd.RemovePrivateBlock(kBlockIdWatermark, 0));  // not verifying
  pd.SetVerifyingForTest(true);
  EXPECT_FALSE(pd.RemovePrivateBlock(kBlockIdTabPrint, 0));  // not there
  EXPECT_FALSE(pd.IsDevModeModified());

  ASSERT_TRUE(pd.RemovePrivateBlock(kBlockIdWatermark, 0));
  EXPECT_TRUE(pd.IsDevModeModified());
  EXPECT_EQ(OffsetIn(pCur, pd.FindPrivateBlock(kBlockIdMain, 0)), 0);
  EXPECT_EQ(OffsetIn(pCur, pd.FindPrivateBlock(kBlockIdPoster, 0)), kMainBlockSize);
  EXPECT_EQ(OffsetIn(pCur, pd.GetMainPrivateData()), 0);  // the cache follows the move
  EXPECT_TRUE(TailIsZero(pCur, kMainBlockSize + kPosterBlockSize));
}
