// The security module's control-set collection: block 60003 made, upgraded,
// validated and converted in the printer data's DEVMODEs, its counts and
// control sets, and its table of virtual operations.
#include "security/ctrlset_coln_security_pkg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "block_collection_test_support.h"
#include "module_library_test_support.h"
#include "security_block_support.h"

namespace {

using zvtest::BlockAt;
using zvtest::DevModeWithArea;
using zvtest::PutPrivateBlock;
using sectest::ReadBlock;

constexpr zvtest::ModuleLibrarySetup kSetup{u"Morvade PCL XL Printer", u"Security Laser", u"VQSP84RE.DLL",
                                            ZV_MODULE_DIR, "FeatureSet"};
// Windows language identifiers, whose low ten bits are the primary language: 0x11 Japanese, 0x09
// English. The check rows use them both as the UI language and as the override.
constexpr WORD kJapanese = 0x0411;
constexpr WORD kEnglish = 0x0409;

// The printer data, with a lookup by id that offers any block with the id
// whatever its version says (as another printer-data object may), and a
// removal that tells the collection, as the UI manager does.
class RawLookupPrinterData : public sectest::SecurityPrinterData {
 public:
  // Off by default, which leaves the lookup to CPrinterData. Convert rows with a version 200 or
  // 283 block turn it on, since they test what the collection itself does with such a block.
  bool bRawById = false;
  std::function<void()> onRemove;
  PrivateBlockHeader* FindPrivateBlockById(DEVMODEW* pDevMode, WORD wMainID) override {
    if (!bRawById) return CPrinterData::FindPrivateBlockById(pDevMode, wMainID);
    return zvtest::FindPrivateBlockByIdRaw(pDevMode, wMainID);
  }
  // The base class removes the block first, so the callback sees the chain as it is afterwards. A
  // removal that reports false calls nobody.
  bool RemovePrivateBlock(WORD wMainID, WORD wSubID) override {
    const bool bRemoved = CPrinterData::RemovePrivateBlock(wMainID, wSubID);
    if (bRemoved && onRemove) onRemove();
    return bRemoved;
  }
};

class SecurityCollectionTest : public zvtest::ModuleLibraryTest {
 protected:
  SecurityCollectionTest() : ModuleLibraryTest(kSetup) {}
  // The base part has to run first, because the next line dereferences mgr_. The collection is
  // bound last, when the printer data has its manager, folder and setup record.
  void SetUp() override {
    ModuleLibraryTest::SetUp();
    pd.pMgr = &*mgr_;
    pd.folder = zv::spooler::DriverDirectory() + u"\\";
    pd.UseSetup();
    coln.SetPrinterData(&pd);
  }
  // CheckPrivateData makes or upgrades blocks only while the printer data is verifying, so the
  // flag is set here. The test for the opposite case calls UseDevMode itself and leaves the flag
  // off.
  void Use(const std::vector<BYTE>& dm) {
    pd.UseDevMode(dm);
    pd.SetVerifyingForTest(true);
  }
  // The blocks 60003 of the current DEVMODE's chain.
  std::vector<SecurityPackageBlock> Blocks() {
    return zvtest::BlocksWithId<SecurityPackageBlock>(pd.GetDevModeW(), kBlockIdSecurityPackage);
  }

  // Declared ahead of coln, which is given a pointer to it: members are destroyed in reverse
  // order, so the collection goes first.
  RawLookupPrinterData pd;
  CCtrlSetColnSecurityPkg coln{nullptr};
};

// A virtual call goes by position in the table, so inserting or moving an operation would send
// callers built against the old order to the wrong one.
TEST(SecurityCollectionSlots, TwentyOperationsInTheirOrder) {
  zvtest::ExpectBlockCollectionSlots<CCtrlSetColnSecurityPkg>();
}

TEST(SecurityCollectionSheets, CountsAndControlSets) {
  CCtrlSetColnSecurityPkg coln(reinterpret_cast<HINSTANCE>(0x10));
  EXPECT_EQ(coln.GetModuleInstance(), reinterpret_cast<HINSTANCE>(0x10));
  // Bits 0 and 1 choose the sheet: 2 and 3 give one control set, 1 gives none, and with neither
  // bit set the answer is -1. Bit 16 has no effect, so 0x10002 answers like 2 and 0x10000 like 0.
  for (const auto& c : {std::pair<DWORD, INT>{1, 0}, {2, 1}, {3, 1}, {0, -1}, {0x10000, -1}, {0x10002, 1}})
    EXPECT_EQ(coln.GetCount(c.first), c.second) << std::hex << c.first;
  // The tab, owned by the collection, for index 0 on either sheet.
  CApiControlSet* pTab = coln.GetControlSet(0, 2);
  ASSERT_NE(pTab, nullptr);
  // Both sheets share one tab object. Sheet 1 gets it too, although GetCount(1) is 0.
  EXPECT_EQ(coln.GetControlSet(0, 1), pTab);
  EXPECT_EQ(pTab->GetUIManager(), &coln);
  EXPECT_EQ(coln.GetControlSet(1, 2), nullptr);
  EXPECT_EQ(coln.GetControlSet(0, 0x10000), nullptr);
  EXPECT_EQ(coln.GetSettingNodes(), nullptr);
}

TEST_F(SecurityCollectionTest, TheFactoryMakesTheCollection) {
  // The factory ignores case and also answers to the name of the general interface, so a caller
  // need not know the concrete class.
  for (const char* name : {"CCtrlSetColnSecurityPkg", "cctrlsetcolnsecuritypkg", "CApiCtrlSetCollection"}) {
    // The factory returns void*, and a cast from that adjusts no address. The type named here must
    // therefore be the one the factory converted the object to.
    auto* p = static_cast<CApiCtrlSetCollection*>(getClass_(name, 14));
    ASSERT_NE(p, nullptr) << name;
    EXPECT_EQ(p->GetCount(kSheetDevice | kSheetDocument), 1);
    CApiControlSet* pTab = p->GetControlSet(0, kSheetDocument);
    ASSERT_NE(pTab, nullptr);
    EXPECT_EQ(pTab->GetTabId(), 9u);
    EXPECT_EQ(pTab->GetUIManager(), p);
    p->SetPrinterData(&pd);
    EXPECT_EQ(p->GetPrinterData(), &pd);
    // The caller owns the collection. The tab belongs to the collection and must not be deleted
    // separately.
    delete p;
  }
}

struct CheckCase {
  const char* name;
  WORD uiLanguage;
  // With 0 the override language is ignored: the row with a Japanese UI and an English override
  // still gets the Japanese name.
  BYTE overrideOn;
  WORD overrideLanguage;
  WORD version;  // 0: no block
  DWORD size;
  DWORD signature;
  bool kept;             // the user's fields stay
  const char16_t* expectedName;  // the name afterwards
  DWORD expectedSWMIndex;
};
// googletest finds this by argument-dependent lookup. Without it a failing row would be printed as
// the raw bytes of the struct.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class SecurityCheckTest : public SecurityCollectionTest, public testing::WithParamInterface<CheckCase> {};

TEST_P(SecurityCheckTest, LeavesOneCurrentBlock) {
  const CheckCase& c = GetParam();
  pd.wLanguage = c.uiLanguage;
  pd.setup.bUserSetChange = c.overrideOn;
  pd.setup.dwUserLangID = c.overrideLanguage;
  std::vector<BYTE> dm = DevModeWithArea(kPrivateAreaSize);
  // PutPrivateBlock returns the offset behind the block it wrote, which is where the security
  // block goes to continue the chain.
  DWORD end = PutPrivateBlock(dm, 0, kBlockIdMain, kPrivateBlockVersion, kMainBlockSize);
  if (c.version) {
    PutPrivateBlock(dm, end, kBlockIdSecurityPackage, c.version, c.size, 0, c.signature);
    sectest::PutUserFields(dm, end, c.size);
  }
  Use(dm);

  EXPECT_TRUE(coln.CheckPrivateData(&pd));

  const std::vector<SecurityPackageBlock> blocks = Blocks();
  // Exactly one block: a rejected block has to be removed before its replacement is added, or both
  // would remain in the chain.
  ASSERT_EQ(blocks.size(), 1u);
  const SecurityPackageBlock& b = blocks[0];
  EXPECT_EQ(b.header.dwSignature, kPrivateBlockSignature);
  // Upgraded blocks carry the current version as well: a version 300 block comes out as 346 with
  // its fields intact.
  EXPECT_EQ(b.header.wVersion, 346);
  EXPECT_EQ(b.header.dwSize, 204u);
  EXPECT_EQ(b.header.wSubID, 0);
  EXPECT_EQ(sectest::NameOf(b), c.expectedName);
  EXPECT_EQ(b.nSWMIndex, c.expectedSWMIndex);
  // Name and index are compared above, outside this branch, because versions 284 and 290 keep the
  // other user fields but lose those two.
  if (c.kept) {
    EXPECT_EQ(b.nPageMode, 3);
    EXPECT_EQ(b.bSecurityOn, 1);
    EXPECT_STREQ(b.szPageList, "1,3");
    EXPECT_EQ(b.dwReserved, 5u);
    EXPECT_EQ(b.bPrintOnCover, 1);
    EXPECT_EQ(b.nSecurityType, 2);
    EXPECT_EQ(b.nIDTIndex, 1u);
  } else {
    // The default block: all zero but the header and the name.
    SecurityPackageBlock zero = b;
    // Header and name are blanked in a copy, so a single comparison with zeros covers the
    // remaining bytes, including fields that have no check of their own.
    std::memset(&zero.header, 0, sizeof(zero.header));
    std::memset(zero.wszDefinitionName, 0, sizeof(zero.wszDefinitionName));
    const std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(&zero), reinterpret_cast<const BYTE*>(&zero + 1));
    EXPECT_EQ(bytes, std::vector<BYTE>(sizeof(zero), 0));
  }
  EXPECT_NE(coln.GetBlockReference(), nullptr);
}

// A block survives with the right signature, size 204 and a version from 284 to 346; the rows 283
// and 347 lie just outside. Otherwise a default block replaces it, named "Confidential 1" for
// English and "Confidential" for Japanese. The older name rule gives "Confidential" and index 0
// even under an English UI.
INSTANTIATE_TEST_SUITE_P(
    Cases, SecurityCheckTest,
    testing::Values(
        CheckCase{"no block, English", kEnglish, 0, 0, 0, 0, kPrivateBlockSignature, false, u"Confidential 1", 0},
        CheckCase{"no block, Japanese", kJapanese, 0, 0, 0, 0, kPrivateBlockSignature, false, u"Confidential", 0},
        CheckCase{"Japanese override", kEnglish, 1, kJapanese, 0, 0, kPrivateBlockSignature, false,
                  u"Confidential", 0},
        CheckCase{"English override over a Japanese UI", kJapanese, 1, kEnglish, 0, 0, kPrivateBlockSignature,
                  false, u"Confidential 1", 0},
        CheckCase{"override flag off", kJapanese, 0, kEnglish, 0, 0, kPrivateBlockSignature, false,
                  u"Confidential", 0},
        CheckCase{"current block", kEnglish, 0, 0, 346, 204, kPrivateBlockSignature, true, u"Mine", 7},
        CheckCase{"version 300", kEnglish, 0, 0, 300, 204, kPrivateBlockSignature, true, u"Mine", 7},
        CheckCase{"version 290: the older name rule", kEnglish, 0, 0, 290, 204, kPrivateBlockSignature, true,
                  u"Confidential", 0},
        CheckCase{"version 284", kEnglish, 0, 0, 284, 204, kPrivateBlockSignature, true, u"Confidential", 0},
        CheckCase{"version 300 of another size", kEnglish, 0, 0, 300, 180, kPrivateBlockSignature, false,
                  u"Confidential 1", 0},
        CheckCase{"version 283", kEnglish, 0, 0, 283, 204, kPrivateBlockSignature, false, u"Confidential 1", 0},
        CheckCase{"version 347", kEnglish, 0, 0, 347, 204, kPrivateBlockSignature, false, u"Confidential 1", 0},
        CheckCase{"size 200", kEnglish, 0, 0, 346, 200, kPrivateBlockSignature, false, u"Confidential 1", 0},
        CheckCase{"size 220", kEnglish, 0, 0, 346, 220, kPrivateBlockSignature, false, u"Confidential 1", 0},
        CheckCase{"bad signature", kEnglish, 0, 0, 346, 204, 0x4A745065u, false, u"Confidential 1", 0}));

TEST_F(SecurityCollectionTest, NoDefaultsWithoutModuleManagerOrSetup) {
  struct Case {
    const char* name;
    bool mgr;
    bool setup;
  };
  for (const Case& c : {Case{"no module manager", false, true}, Case{"no setup record", true, false}}) {
    SCOPED_TRACE(c.name);
    // A new collection for each row, so that no block reference or string loader from the previous
    // row can satisfy the checks.
    CCtrlSetColnSecurityPkg fresh(nullptr);
    pd.pMgr = c.mgr ? &*mgr_ : nullptr;
    pd.bOwnSetup = c.setup;
    std::vector<BYTE> dm = DevModeWithArea(kPrivateAreaSize);
    PutPrivateBlock(dm, 0, kBlockIdMain, kPrivateBlockVersion, kMainBlockSize);
    Use(dm);
    // Without defaults the check fails as a whole: no partly filled block is left in the chain and
    // no reference is kept.
    EXPECT_FALSE(fresh.CheckPrivateData(&pd));
    EXPECT_TRUE(Blocks().empty());
    EXPECT_EQ(fresh.GetBlockReference(), nullptr);
    EXPECT_FALSE(fresh.HasStringLoader());
  }
}

TEST_F(SecurityCollectionTest, OutsideVerificationNothingChanges) {
  std::vector<BYTE> dm = DevModeWithArea(kPrivateAreaSize);
  PutPrivateBlock(dm, 0, kBlockIdMain, kPrivateBlockVersion, kMainBlockSize);
  pd.UseDevMode(dm);
  pd.SetVerifyingForTest(false);
  EXPECT_FALSE(coln.CheckPrivateData(&pd));
  EXPECT_TRUE(Blocks().empty());
}

TEST_F(SecurityCollectionTest, InvalidateWhileRemovingDropsTheReference) {
  std::vector<BYTE> dm = DevModeWithArea(kPrivateAreaSize);
  const DWORD end = PutPrivateBlock(dm, 0, kBlockIdMain, kPrivateBlockVersion, kMainBlockSize);
  PutPrivateBlock(dm, end, kBlockIdSecurityPackage, 347, 204);  // found, then removed as not current
  PutPrivateBlock(dm, end + 204, kBlockIdSecurityPackage, 346, 204);  // a second block the lookup would find next
  Use(dm);
  std::vector<const PrivateBlockHeader*> seen;
  // Plays the UI manager, which reports a changed DEVMODE in the middle of the removal, and
  // records what the collection refers to at that moment.
  pd.onRemove = [&] {
    coln.InvalidateDevMode();
    seen.push_back(coln.GetBlockReference());
  };
  coln.CheckPrivateData(&pd);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0], nullptr) << "the reference is dropped, not looked up again";
  // The callback captures the local vector by reference while pd lives on in the fixture, so it
  // must not stay installed after this test.
  pd.onRemove = nullptr;

  // Outside a removal it is looked up again.
  coln.InvalidateDevMode();
  EXPECT_EQ(coln.GetBlockReference(), pd.FindPrivateBlock(kBlockIdSecurityPackage, 0));
  EXPECT_NE(coln.GetBlockReference(), nullptr);
  // DevModeChanged looks it up too, and tells no tab (there is none).
  coln.DevModeChanged(&pd);
  EXPECT_EQ(coln.GetBlockReference(), pd.FindPrivateBlock(kBlockIdSecurityPackage, 0));
}

// ---- ConvertPrivateData -----------------------------------------------------

struct ConvertCase {
  const char* name;
  WORD srcVersion;
  DWORD srcSize;
  WORD dstVersion;
  DWORD dstSize;
  DWORD dstAreaLeft;  // bytes of the destination's area from its block on (0: plenty)
  bool rawLookup;     // the printer data offers blocks of any version
  // The smallest of source size, destination size and destination area left, less the 16 header
  // bytes: 204 - 16 = 188, 40 - 16 = 24, 100 - 16 = 84.
  DWORD copied;       // bytes behind the header taken from the source
  bool nameRule;      // name and index brought to the later rule
};
void PrintTo(const ConvertCase& c, std::ostream* os) { *os << c.name; }

class SecurityConvertTest : public SecurityCollectionTest, public testing::WithParamInterface<ConvertCase> {};

TEST_P(SecurityConvertTest, CopiesWithinBothBlocks) {
  const ConvertCase& c = GetParam();
  pd.bRawById = c.rawLookup;
  std::vector<BYTE> dm = DevModeWithArea(kPrivateAreaSize);
  PutPrivateBlock(dm, 0, kBlockIdMain, kPrivateBlockVersion, kMainBlockSize);
  Use(dm);

  std::vector<BYTE> src = DevModeWithArea(kPrivateAreaSize);
  // Source filler 0x5A and destination filler 0xA5 differ, so each byte shows whether it was
  // copied or left alone.
  PutPrivateBlock(src, 0, kBlockIdSecurityPackage, c.srcVersion, c.srcSize, 0x5A);
  sectest::PutUserFields(src, 0, c.srcSize);

  // Spare bytes behind the destination area: a copy that runs too far lands in them and is
  // reported by the comparison instead of damaging the heap.
  const size_t kSlack = 256;
  // The area starts 64 bytes before the tested block, so 100 bytes left for the block mean an area
  // of 164.
  const WORD cbDstArea = static_cast<WORD>(c.dstAreaLeft ? 64 + c.dstAreaLeft : kPrivateAreaSize);
  std::vector<BYTE> dst = DevModeWithArea(cbDstArea, kSlack);
  // A foreign block in front puts the destination block at offset 64 while the source block is at
  // 0, so the copy cannot rely on equal offsets.
  PutPrivateBlock(dst, 0, 4242, kPrivateBlockVersion, 64, 0x11);
  PutPrivateBlock(dst, 64, kBlockIdSecurityPackage, c.dstVersion, c.dstSize, 0xA5);
  const std::vector<BYTE> before = dst;

  coln.ConvertPrivateData(&pd, reinterpret_cast<DEVMODEW*>(src.data()), reinterpret_cast<DEVMODEW*>(dst.data()));

  const size_t dstBlock = kDevModeWPublicSize + 64;
  const size_t srcBlock = kDevModeWPublicSize;
  for (size_t i = 0; i < dst.size(); ++i) {
    const bool inCopy = i >= dstBlock + 16 && i < dstBlock + 16 + c.copied;
    // The later rule rewrites the 80 bytes of the name, 40 UTF-16 units, and the 4 bytes of the
    // index. They match neither source nor old destination and are checked by value after the
    // loop.
    const bool nameOrIndex =
        c.nameRule && ((i >= dstBlock + 24 && i < dstBlock + 104) || (i >= dstBlock + 196 && i < dstBlock + 200));
    if (nameOrIndex) continue;
    const BYTE expected = inCopy ? src[srcBlock + (i - dstBlock)] : before[i];
    ASSERT_EQ(dst[i], expected) << "byte " << i - dstBlock << " of the destination block";
  }
  if (c.nameRule) {
    const SecurityPackageBlock b = ReadBlock(dst.data() + dstBlock);
    EXPECT_EQ(sectest::NameOf(b), u"Confidential");
    EXPECT_EQ(b.nSWMIndex, 0u);
    EXPECT_EQ(b.header.wVersion, c.dstVersion) << "the destination header keeps its own";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SecurityConvertTest,
    testing::Values(
        ConvertCase{"same layout", 346, 204, 346, 204, 0, false, 188, false},
        ConvertCase{"source of version 283: nothing", 283, 204, 346, 204, 0, true, 0, false},
        ConvertCase{"version 300 into the current layout", 300, 204, 346, 204, 0, false, 188, false},
        ConvertCase{"version 290: the older name rule", 290, 204, 346, 204, 0, false, 188, true},
        ConvertCase{"into a larger block: the source's bytes only", 346, 204, 346, 260, 0, false, 188, false},
        ConvertCase{"from a larger block: the destination's bytes only", 346, 260, 346, 204, 0, false, 188,
                    false},
        // A destination whose header the rule calls damaged (version below
        // 284): the copy stays within its 40 bytes.
        ConvertCase{"into a damaged block", 346, 204, 200, 40, 0, true, 24, false},
        // A destination block that claims more than its area holds: the
        // copy ends with the area.
        ConvertCase{"into a block past its area", 346, 204, 200, 204, 100, true, 84, false}));

TEST_F(SecurityCollectionTest, ConvertWithoutBlocksDoesNothing) {
  std::vector<BYTE> src = DevModeWithArea(kPrivateAreaSize);
  std::vector<BYTE> dst = DevModeWithArea(kPrivateAreaSize);
  PutPrivateBlock(dst, 0, kBlockIdSecurityPackage, 346, 204, 0xA5);
  const std::vector<BYTE> before = dst;
  EXPECT_FALSE(coln.ConvertPrivateData(&pd, reinterpret_cast<DEVMODEW*>(src.data()),
                                       reinterpret_cast<DEVMODEW*>(dst.data())));
  EXPECT_EQ(dst, before);
  // A missing DEVMODE or missing printer data is answered with false, just like a source that has
  // no block 60003.
  EXPECT_FALSE(coln.ConvertPrivateData(&pd, nullptr, reinterpret_cast<DEVMODEW*>(dst.data())));
  EXPECT_FALSE(coln.ConvertPrivateData(nullptr, nullptr, nullptr));
}

// A block past the end of an oddly sized area is not kept as a valid one.
TEST_F(SecurityCollectionTest, ABlockPastTheAreaIsNotTakenForAValidOne) {
  // The area passed is 103 bytes longer than the main block, too little for a block of 204 bytes
  // behind it.
  zvtest::ExpectABlockPastTheAreaIsNotTaken<CCtrlSetColnSecurityPkg>(
      &pd, [this](const std::vector<BYTE>& dm) { Use(dm); },
      kMainBlockSize + 103, kBlockIdSecurityPackage, 204, {340, 346}, IsSecurityPackageBlockValid);
}

}  // namespace
