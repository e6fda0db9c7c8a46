// The profile module's control-set collection and render-time feature set:
// block 40000 made and replaced in the printer data's DEVMODE, its counts
// on the sheets, and the tables of virtual operations.
#include "profile/control_set_profil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ios>
#include <string>
#include <vector>

#include "block_collection_test_support.h"
#include "devmode_blocks_test_support.h"
#include "printer_data_model_test_support.h"
#include "profile/profile_page.h"
#include "vtable_slots.h"

namespace {

using zvtest::BlockAt;
using zvtest::DevModeWithArea;
using zvtest::PutPrivateBlock;

// The collection keeps a pointer to the printer data. It is declared after pd and so destroyed
// before it, which means the pointer does not outlive its target; keep the two members in this
// order.
class ProfileCollectionTest : public testing::Test {
 protected:
  void SetUp() override {
    pd.UseSetup();
    coln.SetPrinterData(&pd);
  }
  // Each case of a loop calls this to start from its own DEVMODE, because pd and coln are shared
  // by the whole test and still hold what the case before left.
  void Use(const std::vector<BYTE>& dm) {
    pd.UseDevMode(dm);
    pd.SetVerifyingForTest(true);
  }
  std::vector<PrivateBlockHeader> Blocks() {
    return zvtest::BlocksWithId<PrivateBlockHeader>(pd.GetDevModeW(), kBlockIdProfile);
  }
  // pdMain, then (for a version) block 40000 of that version, size and
  // signature, then the block 50000 that follows it.
  static std::vector<BYTE> WithBlock(WORD version, DWORD size, DWORD signature = kPrivateBlockSignature) {
    // The returned offset moves on only when a block 40000 is written. With version 0 the poster
    // block follows pdMain directly, so a check that adds a block has to cope with one already
    // behind pdMain.
    std::vector<BYTE> dm = DevModeWithArea(kPrivateAreaSize);
    DWORD end = PutPrivateBlock(dm, 0, kBlockIdMain, kPrivateBlockVersion, kMainBlockSize);
    if (version) end = PutPrivateBlock(dm, end, kBlockIdProfile, version, size, 0x5A, signature);
    PutPrivateBlock(dm, end, kBlockIdPoster, kPrivateBlockVersion, kPosterBlockSize);
    return dm;
  }

  mdtest::CTestPrinterData pd;
  CControlSetProfil coln{nullptr};
};

TEST_F(ProfileCollectionTest, CheckKeepsOneStandardBlock) {
  // A block is kept when version 256 and size 16 both match. The other rows miss one of the two or
  // both, and end with one block of exactly those values, never with a second one beside the old.
  struct Case {
    const char* name;
    WORD version;  // 0: no block
    DWORD size;
    bool kept;     // the block in place is the one left
  } cases[] = {
      {"no block: one is added", 0, 0, false},
      {"the standard block is kept", 256, 16, true},
      {"version 346 is replaced", 346, 16, false},
      {"size 20 is replaced", 256, 20, false},
      {"size 32 of version 346 is replaced", 346, 32, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Use(WithBlock(c.version, c.size));
    // Taken before the check and compared for the kept block only. An equal address there shows
    // that the block was left in place, not removed and added again with the same contents.
    const PrivateBlockHeader* pBefore = pd.FindPrivateBlock(kBlockIdProfile, 0);
    EXPECT_TRUE(coln.CheckPrivateData(&pd));
    const std::vector<PrivateBlockHeader> blocks = Blocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(static_cast<DWORD>(blocks[0].dwSignature), kPrivateBlockSignature);
    EXPECT_EQ(static_cast<DWORD>(blocks[0].wVersion), 256u);
    EXPECT_EQ(static_cast<DWORD>(blocks[0].wSubID), 0u);
    EXPECT_EQ(static_cast<DWORD>(blocks[0].dwSize), 16u);
    EXPECT_EQ(coln.GetBlockReference(), pd.FindPrivateBlock(kBlockIdProfile, 0));
    if (c.kept) {
      EXPECT_EQ(coln.GetBlockReference(), pBefore);
    }
    // The poster block behind it is still whole.
    EXPECT_EQ(zvtest::BlocksWithId<PrivateBlockHeader>(pd.GetDevModeW(), kBlockIdPoster).size(), 1u);
    // A second check changes nothing.
    const std::vector<BYTE> before(reinterpret_cast<BYTE*>(pd.GetDevModeW()),
                                   reinterpret_cast<BYTE*>(pd.GetDevModeW()) + pd.GetDevModeSizeW());
    EXPECT_TRUE(coln.CheckPrivateData(&pd));
    // The snapshot covers the whole DEVMODE, so a block that was moved, rewritten or added on the
    // second pass would show as a difference in some byte.
    EXPECT_EQ(std::memcmp(before.data(), pd.GetDevModeW(), before.size()), 0);
  }
}

TEST_F(ProfileCollectionTest, ABlockPastTheAreaIsNotTaken) {
  zvtest::ExpectABlockPastTheAreaIsNotTaken<CControlSetProfil>(
      &pd, [this](const std::vector<BYTE>& dm) { Use(dm); }, kMainBlockSize + 20, kBlockIdProfile, 24, {256, 346},
      IsProfileBlockValid);
}

TEST_F(ProfileCollectionTest, DevModeChangesAndConversionsKeepTheBlockAsItIs) {
  Use(WithBlock(256, 16));
  coln.DevModeChanged(&pd);
  EXPECT_EQ(coln.GetBlockReference(), pd.FindPrivateBlock(kBlockIdProfile, 0));
  EXPECT_TRUE(IsProfileBlockValid(&coln.GetHeaderCopy()));
  coln.InvalidateDevMode();
  EXPECT_EQ(coln.GetBlockReference(), pd.FindPrivateBlock(kBlockIdProfile, 0));

  // The input has block 40000 and the output has none. A conversion that copied the block across
  // would change the output, and the comparison with the copy made before would fail.
  std::vector<BYTE> in = WithBlock(256, 16);
  std::vector<BYTE> out = WithBlock(0, 0);
  const std::vector<BYTE> inBefore = in;
  const std::vector<BYTE> outBefore = out;
  coln.ConvertPrivateData(&pd, reinterpret_cast<DEVMODEW*>(in.data()), reinterpret_cast<DEVMODEW*>(out.data()));
  EXPECT_EQ(in, inBefore);
  EXPECT_EQ(out, outBefore);

  // With no block in the DEVMODE the change notice must clear the reference it held. It does not
  // add a block; that is left to CheckPrivateData.
  Use(WithBlock(0, 0));
  coln.DevModeChanged(&pd);
  EXPECT_EQ(coln.GetBlockReference(), nullptr);
}

TEST(ProfileCollection, CountsAndPagesOnTheSheets) {
  CControlSetProfil coln(reinterpret_cast<HINSTANCE>(0x10));
  EXPECT_EQ(coln.GetModuleInstance(), reinterpret_cast<HINSTANCE>(0x10));
  // Bit 0x10000 gives one page whatever the low bits are. Without it, a flag of 1, 2 or 3 gives 0,
  // and flags with none of these bits, such as 0 or 0x4, give -1. A caller must be ready for the
  // negative count.
  struct Case {
    DWORD flags;
    INT count;
  } cases[] = {{0x10000, 1}, {0x10002, 1}, {1, 0}, {2, 0}, {3, 0}, {0, -1}, {0x4, -1}};
  for (const Case& c : cases) EXPECT_EQ(coln.GetCount(c.flags), c.count) << std::hex << c.flags;
  EXPECT_EQ(static_cast<DWORD>(coln.GetCount(0)), 0xFFFFFFFFu);
  // The Profile tab, as a plug-in page only.
  ASSERT_NE(coln.GetControlSet(0, 0x10000), nullptr);
  // The set handed out is the page object the collection itself holds, so repeated calls give the
  // same address and the page remains tied to the collection.
  EXPECT_EQ(coln.GetControlSet(0, 0x10000), static_cast<CApiControlSet*>(coln.GetPage()));
  EXPECT_EQ(coln.GetControlSet(0, 0x10000)->GetUIManager(), &coln);
  EXPECT_EQ(coln.GetControlSet(0, 0x10002)->GetTabId(), 11u);
  EXPECT_EQ(coln.GetControlSet(1, 0x10000), nullptr);
  EXPECT_EQ(coln.GetControlSet(0, 1), nullptr);
  EXPECT_EQ(coln.GetControlSet(0, 2), nullptr);
  EXPECT_EQ(coln.GetSettingNodes(), nullptr);
  coln.SetModuleIndex(5);
  EXPECT_EQ(coln.GetModuleIndex(), 5);
  EXPECT_EQ(coln.GetUIManager(), nullptr);
  EXPECT_EQ(coln.GetPrinterData(), nullptr);
  EXPECT_FALSE(coln.CheckPrivateData(nullptr));
}

TEST(ProfileFeatureSet, KindFourWithoutEventsAndAStoreOnlyWithAJob) {
  CProfil set;
  EXPECT_TRUE(set.IsKind(4));
  for (DWORD kind : {0u, 1u, 2u, 3u, 5u}) EXPECT_FALSE(set.IsKind(kind)) << kind;
  EXPECT_EQ(set.GetEventTable(), nullptr);
  set.SetIndex(3);
  EXPECT_EQ(set.GetIndex(), 3);
  set.SetPrintJob(nullptr);
  EXPECT_EQ(set.GetStore(), nullptr);
}

TEST(ProfileCollection, TablesOfVirtualOperations) {
  zvtest::ExpectBlockCollectionSlots<CControlSetProfil>();
  using F = CApiCommonFeatureSet;
  // Calls through a base pointer find an operation by its place in the table, so the six must stay
  // in this order from slot 2 on. A virtual function added between them would shift the ones
  // behind it.
  zv::test::ExpectConsecutiveSlots({ZV_SLOT_OF(F, SetPrintJob), ZV_SLOT_OF(F, DevModeChanged), ZV_SLOT_OF(F, SetIndex),
                                    ZV_SLOT_OF(F, GetIndex), ZV_SLOT_OF(F, GetEventTable), ZV_SLOT_OF(F, IsKind)},
                                   2);
  // An override has to sit in its base function's slot. If its signature drifted, it would hide
  // the base function and take a new slot, and calls through the base would miss it.
  EXPECT_EQ(zv::test::SlotOf(&CProfil::IsKind), zv::test::SlotOf(&F::IsKind));
  EXPECT_EQ(zv::test::SlotOf(&CProfil::GetEventTable), zv::test::SlotOf(&F::GetEventTable));
}

}  // namespace
