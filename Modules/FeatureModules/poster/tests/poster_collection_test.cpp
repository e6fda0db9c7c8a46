// The poster module's control-set collection: block 50000 made, replaced,
// tested, repaired and converted in the printer data's DEVMODEs, its
// counts, and its table of virtual operations.
#include "poster/control_set_poster.h"
#include "poster/poster_tab.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "block_collection_test_support.h"
#include "devmode_blocks_test_support.h"
#include "printer_data_model_test_support.h"

namespace {

using zvtest::BlockAt;
using zvtest::DevModeWithArea;
using zvtest::PutPrivateBlock;

class PosterPrinterData : public mdtest::CTestPrinterData {
 public:
  // With true, lookups go to the test support's raw search. The tests that hand their own DEVMODEs
  // to the conversion set it, while the others keep the search that CPrinterData provides.
  bool bRawById = false;
  PrivateBlockHeader* FindPrivateBlockById(DEVMODEW* pDevMode, WORD wMainID) override {
    // The qualified call binds statically to CPrinterData, so it passes by any override that the
    // test base class may have.
    if (!bRawById) return CPrinterData::FindPrivateBlockById(pDevMode, wMainID);
    return zvtest::FindPrivateBlockByIdRaw(pDevMode, wMainID);
  }
};

// The fields a user has set: 3 x 2 tiles with overlap and marks, the
// proof sheet and a tile list.
void PutUserFields(BYTE* pBlock, DWORD cbBlock) {
  // Zeroing the whole block leaves each field not set below at 0. The zeroed header never reaches
  // pBlock, because the copy starts after it, so the id, version, size and signature already
  // written there survive.
  PosterBlock b{};
  b.bOverlap = 1;
  b.bCropMarks = 1;
  b.bAssemblyMarks = 1;
  // The low word counts the tiles across and the high word the tiles down: 3 across times 2 down
  // gives the 6 stored in dwTileCount.
  b.dwTiling = 0x00020003;
  b.wPrintFormat = 2;
  b.wPrintRange = 1;
  std::strcpy(b.szPageRange, "1,3,5-6");
  b.dwOverlap = 500;
  b.dwTileCount = 6;
  // The smaller size bounds the copy, so a short block is not overrun and a long one keeps its
  // extra bytes. cbBlock must be at least the header size, because the unsigned subtraction would
  // wrap below it.
  const DWORD cb = std::min<DWORD>(cbBlock, sizeof(b)) - kPrivateBlockHeaderSize;
  std::memcpy(pBlock + kPrivateBlockHeaderSize, reinterpret_cast<const BYTE*>(&b) + kPrivateBlockHeaderSize, cb);
}

class PosterCollectionTest : public testing::Test {
 protected:
  void SetUp() override {
    pd.UseSetup();
    coln.SetPrinterData(&pd);
  }
  // Installs a DEVMODE for calls that read it through pd. Tests that pass their DEVMODEs as
  // arguments, such as the conversion ones, do without it.
  void Use(const std::vector<BYTE>& dm) {
    pd.UseDevMode(dm);
    pd.SetVerifyingForTest(true);
  }
  // Collects every block with the poster's id and not just the first, so a replacement added
  // beside the old block shows up as a size of 2.
  std::vector<PosterBlock> Blocks() { return zvtest::BlocksWithId<PosterBlock>(pd.GetDevModeW(), kBlockIdPoster); }
  // pdMain, then block 50000 of the version and size with the user's
  // fields.
  static std::vector<BYTE> WithBlock(WORD version, DWORD size, DWORD signature = kPrivateBlockSignature,
                                     WORD cbArea = kPrivateAreaSize) {
    std::vector<BYTE> dm = DevModeWithArea(cbArea);
    DWORD end = 0;
    // The main block goes in only when the area holds both blocks. In a smaller area end stays 0
    // and the poster block comes first.
    if (cbArea >= kMainBlockSize + size) end = PutPrivateBlock(dm, 0, kBlockIdMain, kPrivateBlockVersion, kMainBlockSize);
    PutPrivateBlock(dm, end, kBlockIdPoster, version, size, 0, signature);
    // This has to follow PutPrivateBlock, since it fills only the bytes behind the header that
    // call wrote.
    PutUserFields(BlockAt(dm, end), size);
    return dm;
  }
  // Works out again where WithBlock put the poster block, by the same size condition. The two
  // agree only for blocks of kPosterBlockSize, so a change to the condition in one must be made in
  // the other.
  static DWORD BlockOffset(const std::vector<BYTE>& dm) {
    return reinterpret_cast<const DEVMODEW*>(dm.data())->dmDriverExtra >= kMainBlockSize + kPosterBlockSize
               ? kMainBlockSize
               : 0;
  }

  // Declared before coln, which is given its address in SetUp: members are destroyed in reverse
  // order, so the printer data outlives the collection.
  PosterPrinterData pd;
  CControlSetPoster coln{nullptr};
};

TEST(PosterCollectionSlots, TwentyOperationsInTheirOrder) { zvtest::ExpectBlockCollectionSlots<CControlSetPoster>(); }

// One tab on the document sheet, none on the device sheet alone, -1 with
// neither; the tab is the poster page, index 0 only.
TEST(PosterCollectionSheets, CountsAsTheSheetFlagsSay) {
  // The handle is a made-up value that is only compared here, to show that both the collection and
  // its tab hand back the same one.
  CControlSetPoster coln(reinterpret_cast<HINSTANCE>(0x10));
  EXPECT_EQ(coln.GetModuleInstance(), reinterpret_cast<HINSTANCE>(0x10));
  struct Case {
    DWORD flags;
    INT count;
  };
  // Bit 2 alone decides for a tab, so 3 and 0x10002 also give 1. Bit 1 without it gives 0, and
  // flags with neither bit give -1, as 0x10000 shows.
  for (const Case& c : {Case{1, 0}, Case{2, 1}, Case{3, 1}, Case{0, -1}, Case{0x10000, -1}, Case{0x10002, 1}})
    EXPECT_EQ(coln.GetCount(c.flags), c.count) << std::hex << c.flags;
  CApiControlSet* pTab = coln.GetControlSet(0, 2);
  ASSERT_NE(pTab, nullptr);
  // The lookup needs just one of the two sheet bits. The device sheet gets the same tab object
  // although GetCount(1) is 0, so a count of 0 does not mean that GetControlSet answers null.
  EXPECT_EQ(coln.GetControlSet(0, 1), pTab);
  EXPECT_EQ(coln.GetControlSet(1, 2), nullptr);
  EXPECT_EQ(coln.GetControlSet(0, 0x10000), nullptr);
  EXPECT_EQ(pTab->GetTabId(), 12u);
  EXPECT_EQ(pTab->GetPageOrder(), 2500);
  EXPECT_EQ(pTab->GetUIManager(), &coln);
  EXPECT_EQ(static_cast<ApiControlSetPoster*>(pTab)->GetModuleInstance(), reinterpret_cast<HINSTANCE>(0x10));
  EXPECT_EQ(coln.GetSettingNodes(), nullptr);
  for (INT nIndex : {3, 4}) {
    coln.SetModuleIndex(nIndex);
    EXPECT_EQ(coln.GetModuleIndex(), nIndex);
  }
  EXPECT_EQ(coln.GetUIManager(), nullptr);
  EXPECT_EQ(coln.GetPrinterData(), nullptr);
  // With no printer data set there is nothing to look a block up in, and the reference has to stay
  // null.
  coln.InvalidateDevMode();
  EXPECT_EQ(coln.GetBlockReference(), nullptr);
}

// Each case runs CheckPrivateData on a fresh DEVMODE and then reads the block back. The rule here
// is stricter than that of CheckPosterBlock: version 345 is replaced by defaults here, while the
// validity test below accepts it.
TEST_F(PosterCollectionTest, CheckKeepsOnlyTheCurrentLayout) {
  struct Case {
    const char* name;
    WORD version;  // 0: no block
    DWORD size;
    DWORD signature;
    bool kept;
  };
  const Case cases[] = {
      {"no block", 0, 0, kPrivateBlockSignature, false},
      {"current block", 346, 304, kPrivateBlockSignature, true},
      {"version 345 is replaced", 345, 304, kPrivateBlockSignature, false},
      {"version 300 is replaced", 300, 304, kPrivateBlockSignature, false},
      {"size 300", 346, 300, kPrivateBlockSignature, false},
      {"size 320", 346, 320, kPrivateBlockSignature, false},
      {"bad signature", 346, 304, 0x12345678u, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> dm = DevModeWithArea(kPrivateAreaSize);
    PutPrivateBlock(dm, 0, kBlockIdMain, kPrivateBlockVersion, kMainBlockSize);
    // Version 0 keeps the DEVMODE that holds the main block alone, which makes the check create
    // the poster block.
    if (c.version) dm = WithBlock(c.version, c.size, c.signature);
    Use(dm);
    // The call succeeds whether it kept, replaced or created the block, so the result alone does
    // not tell a caller that settings were lost.
    EXPECT_TRUE(coln.CheckPrivateData(&pd));
    const std::vector<PosterBlock> blocks = Blocks();
    ASSERT_EQ(blocks.size(), 1u);
    const PosterBlock& b = blocks[0];
    EXPECT_TRUE(IsPosterBlockValid(&b.header));
    if (c.kept) {
      EXPECT_EQ(b.dwTiling, 0x00020003u);
      EXPECT_EQ(b.dwTileCount, 6u);
      EXPECT_STREQ(b.szPageRange, "1,3,5-6");
    } else {
      // The defaults are one tile across and one down with a count of 1. None of the user's
      // values, such as the 6 tiles or the page range, may carry over from a refused block.
      EXPECT_EQ(b.dwTiling, 0x00010001u);
      EXPECT_EQ(b.dwTileCount, 1u);
      EXPECT_EQ(b.bOverlap, 0u);
      EXPECT_EQ(b.bCropMarks, 0u);
      EXPECT_EQ(b.bAssemblyMarks, 0u);
      EXPECT_EQ(b.wPrintFormat, 0);
      EXPECT_EQ(b.szPageRange[0], 0);
    }
    EXPECT_NE(coln.GetBlockReference(), nullptr);
  }
}

// The test of a block also repairs it in place, and conversion does the same to its source. Most
// repairs still make the answer false, and a false answer leaves the destination at its defaults.
TEST_F(PosterCollectionTest, ValidityTestRepairsAndConversion) {
  // The type of value sets how many bytes are written, which is why the cases spell out DWORD,
  // WORD or INT. memcpy avoids any alignment demand on the byte buffer.
  auto put = [](BYTE* p, size_t offset, auto value) { std::memcpy(p + offset, &value, sizeof(value)); };
  struct Case {
    const char* name;
    WORD version;
    std::function<void(BYTE*)> edit;
    bool valid;
    std::function<void(const PosterBlock&)> expectSource;  // after the test
  };
  const Case cases[] = {
      {"current block", 346, nullptr, true, [](const PosterBlock& b) { EXPECT_EQ(b.dwTiling, 0x00020003u); }},
      {"version 345 is read", 345, nullptr, true, nullptr},
      {"version 300 is read", 300, nullptr, true, nullptr},
      {"version 283", 283, nullptr, false, nullptr},
      {"6 x 1 tiling", 346, [put](BYTE* p) { put(p, offsetof(PosterBlock, dwTiling), DWORD{0x00010006}); }, false,
       [](const PosterBlock& b) { EXPECT_EQ(b.dwTiling, 0x00010001u); }},
      {"1 x 6 tiling", 346, [put](BYTE* p) { put(p, offsetof(PosterBlock, dwTiling), DWORD{0x00060001}); }, false,
       [](const PosterBlock& b) { EXPECT_EQ(b.dwTiling, 0x00010001u); }},
      {"5 x 5 with 25 tiles is kept", 346,
       [put](BYTE* p) {
         // Tiling and count are changed together to 5 x 5 and 25, the highest count accepted here;
         // the next case shows 26 falling back to 1.
         put(p, offsetof(PosterBlock, dwTiling), DWORD{0x00050005});
         put(p, offsetof(PosterBlock, dwTileCount), DWORD{25});
       },
       true,
       [](const PosterBlock& b) {
         EXPECT_EQ(b.dwTiling, 0x00050005u);
         EXPECT_EQ(b.dwTileCount, 25u);
       }},
      {"26 tiles", 346, [put](BYTE* p) { put(p, offsetof(PosterBlock, dwTileCount), DWORD{26}); }, false,
       [](const PosterBlock& b) { EXPECT_EQ(b.dwTileCount, 1u); }},
      {"overlap 1200 is kept", 346, [put](BYTE* p) { put(p, offsetof(PosterBlock, dwOverlap), DWORD{1200}); }, true,
       [](const PosterBlock& b) { EXPECT_EQ(b.dwOverlap, 1200u); }},
      {"overlap 1201", 346, [put](BYTE* p) { put(p, offsetof(PosterBlock, dwOverlap), DWORD{1201}); }, false,
       [](const PosterBlock& b) { EXPECT_EQ(b.dwOverlap, 0u); }},
      {"print format 3", 346, [put](BYTE* p) { put(p, offsetof(PosterBlock, wPrintFormat), WORD{3}); }, false,
       [](const PosterBlock& b) { EXPECT_EQ(b.wPrintFormat, 0); }},
      {"print range 2", 346, [put](BYTE* p) { put(p, offsetof(PosterBlock, wPrintRange), WORD{2}); }, false,
       [](const PosterBlock& b) { EXPECT_EQ(b.wPrintRange, 0); }},
      {"negative flags become 0, still valid", 346,
       [put](BYTE* p) {
         // Negative flags are the exception among the repairs: they are set to 0, yet the block
         // still counts as valid and is converted with the zeros.
         put(p, offsetof(PosterBlock, bOverlap), INT{-1});
         put(p, offsetof(PosterBlock, bCropMarks), INT{-2});
         put(p, offsetof(PosterBlock, bAssemblyMarks), INT{-3});
       },
       true,
       [](const PosterBlock& b) {
         EXPECT_EQ(b.bOverlap, 0u);
         EXPECT_EQ(b.bCropMarks, 0u);
         EXPECT_EQ(b.bAssemblyMarks, 0u);
       }},
      {"unterminated page range", 346,
       [](BYTE* p) { std::memset(p + offsetof(PosterBlock, szPageRange), '7', 260); }, false,
       [](const PosterBlock& b) { EXPECT_EQ(b.szPageRange[0], 0); }},
      {"sub-id 1", 346, [put](BYTE* p) { put(p, offsetof(PrivateBlockHeader, wSubID), WORD{1}); }, false, nullptr},
  };
  pd.bRawById = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> source = WithBlock(c.version, 304);
    // Points into the vector's storage, and is used again after the conversion to see the repairs.
    // Nothing may resize source in between.
    BYTE* pSource = BlockAt(source, BlockOffset(source));
    if (c.edit) c.edit(pSource);
    std::vector<BYTE> dest = DevModeWithArea(kPrivateAreaSize);
    PutPrivateBlock(dest, 0, kBlockIdPoster, 346, 304);
    const PosterBlock defaults = MakeDefaultPosterBlock();
    // Overwrites the header from PutPrivateBlock too, so the destination starts as a complete
    // default block with a 1 x 1 tiling.
    std::memcpy(BlockAt(dest, 0), &defaults, sizeof(defaults));
    // The test alone, on a copy (its repairs make the copy valid).
    std::vector<BYTE> tested = source;
    EXPECT_EQ(CheckPosterBlock(&pd, reinterpret_cast<DEVMODEW*>(tested.data())), c.valid);
    EXPECT_EQ(coln.ConvertPrivateData(&pd, reinterpret_cast<DEVMODEW*>(source.data()),
                                      reinterpret_cast<DEVMODEW*>(dest.data())),
              c.valid);
    PosterBlock after;
    std::memcpy(&after, pSource, sizeof(after));
    if (c.expectSource) c.expectSource(after);
    PosterBlock out;
    std::memcpy(&out, BlockAt(dest, 0), sizeof(out));
    EXPECT_TRUE(IsPosterBlockValid(&out.header)) << "the destination's header is not touched";
    // A refused source leaves the 1 x 1 default in place, even where the source itself was
    // repaired. With 26 tiles, the source keeps its 3 x 2 tiling and the destination stays at one
    // tile.
    EXPECT_EQ(out.dwTiling, c.valid ? after.dwTiling : kPosterNoTiling);
    // Skips the 16 header bytes and compares the other 288 of the 304. They must match after a
    // conversion and differ after a refusal, which holds because the user's fields, such as the
    // overlap flag, are not the defaults.
    EXPECT_EQ(std::memcmp(reinterpret_cast<const BYTE*>(&out) + 16, pSource + 16, 288) == 0, c.valid);
  }
}

TEST_F(PosterCollectionTest, AreaSizesTheDriverDoesNotKnowAreRefused) {
  struct Case {
    WORD cbArea;
    WORD version;
    bool valid;
  };
  // Area size and version are judged together: 2048 bytes pass with version 320 and fail with 346.
  // The poster block is otherwise the same in each case, so the refusal comes from that pairing
  // and not from its fields.
  for (const Case& c : {Case{1000, 346, false}, Case{4096, 346, false}, Case{2048, 346, false},
                        Case{2048, 320, true}, Case{9216, 346, true}, Case{kPrivateAreaSize, 346, true}}) {
    SCOPED_TRACE(std::to_string(c.cbArea) + " " + std::to_string(c.version));
    std::vector<BYTE> dm = WithBlock(c.version, 304, kPrivateBlockSignature, c.cbArea);
    EXPECT_EQ(CheckPosterBlock(&pd, reinterpret_cast<DEVMODEW*>(dm.data())), c.valid);
  }
}

// A destination whose header is unusable takes the source's size, but
// never past the end of its private area.
TEST_F(PosterCollectionTest, ConvertIntoAnUnusableHeaderStaysInsideTheDestinationArea) {
  pd.bRawById = true;
  std::vector<BYTE> source = WithBlock(346, 304);
  std::vector<BYTE> dest = DevModeWithArea(2048, 64);
  // The filler block takes 1948 of the 2048 bytes, so the poster block starts with just 100 bytes
  // left. A full copy of the 304-byte source would run 204 bytes past the area and over the 64
  // guard bytes.
  DWORD offset = PutPrivateBlock(dest, 0, 7, 346, 2048 - 100);
  // Size 0 and a wrong signature make this header useless as a limit, so only the end of the area
  // can bound the copy.
  PutPrivateBlock(dest, offset, kBlockIdPoster, 346, 0, 0, 0x12345678u);
  EXPECT_TRUE(coln.ConvertPrivateData(&pd, reinterpret_cast<DEVMODEW*>(source.data()),
                                      reinterpret_cast<DEVMODEW*>(dest.data())));
  const std::vector<BYTE> tail(dest.end() - 64, dest.end());
  EXPECT_EQ(tail, std::vector<BYTE>(64, 0xEE)) << "nothing past the private area";
  DWORD tiling = 0;
  // The tiling lies within the 100 bytes that fit. Reading it back proves that the copy was cut
  // short and not skipped.
  std::memcpy(&tiling, BlockAt(dest, offset) + offsetof(PosterBlock, dwTiling), sizeof(tiling));
  EXPECT_EQ(tiling, 0x00020003u);
}

TEST_F(PosterCollectionTest, DevModeChangedRefreshesTheCopy) {
  Use(WithBlock(346, 304));
  coln.DevModeChanged(&pd);
  // The working copy is compared by value, since it has to follow the DEVMODE that Use installed
  // just before the call.
  EXPECT_EQ(static_cast<DWORD>(coln.GetWorkingCopy().dwTiling), 0x00020003u);
  EXPECT_TRUE(IsPosterBlockValid(&coln.GetWorkingCopy().header));
  std::vector<BYTE> none = DevModeWithArea(kPrivateAreaSize);
  PutPrivateBlock(none, 0, kBlockIdMain, kPrivateBlockVersion, kMainBlockSize);
  Use(none);
  coln.DevModeChanged(&pd);
  // Unlike CheckPrivateData, this notification creates no block. When the new DEVMODE has none,
  // the reference left from the previous one must be dropped.
  EXPECT_EQ(coln.GetBlockReference(), nullptr);
}

// A block past the end of an oddly sized area is not kept as a valid one.
TEST_F(PosterCollectionTest, ABlockPastTheAreaIsNotTakenForAValidOne) {
  // Use goes in as a lambda so that the shared check can install its DEVMODEs through this
  // fixture, with verifying switched on as in the other tests.
  zvtest::ExpectABlockPastTheAreaIsNotTaken<CControlSetPoster>(
      &pd, [this](const std::vector<BYTE>& dm) { Use(dm); }, 4876, kBlockIdPoster, 305, {346}, IsPosterBlockValid);
}

}  // namespace
