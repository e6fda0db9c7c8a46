// Applying a profile: the current values the administrator locked and the
// fixed kept fields survive the profile's DEVMODE, group by group; the
// factory default profile's duplex and storage mode; the job name's field.
#include "profile/profile_apply.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "devmode_blocks_test_support.h"

namespace {

using zvtest::PutPrivateBlock;

// pdMain, a watermark block and a security package block.
std::vector<BYTE> DevMode() {
  // PutPrivateBlock returns the offset behind the block it wrote, and that offset places the next
  // one. The accessors below compute their positions from the block sizes in this same order, so
  // changing the order here means changing them too.
  std::vector<BYTE> dm = zvtest::DevModeWithArea(kPrivateAreaSize);
  DWORD at = PutPrivateBlock(dm, 0, kBlockIdMain, kPrivateBlockVersion, kMainBlockSize);
  at = PutPrivateBlock(dm, at, kBlockIdWatermark, kPrivateBlockVersion, kWatermarkBlockSize);
  PutPrivateBlock(dm, at, kBlockIdSecurityPackage, kPrivateBlockVersion, kSecurityPackageBlockSize);
  return dm;
}
SecurityPackageBlock* Security(std::vector<BYTE>& dm) {
  return reinterpret_cast<SecurityPackageBlock*>(zvtest::BlockAt(dm, kMainBlockSize + kWatermarkBlockSize));
}
PDMAIN* Main(std::vector<BYTE>& dm) { return reinterpret_cast<PDMAIN*>(zvtest::BlockAt(dm, 0)); }
WatermarkBlock* Watermark(std::vector<BYTE>& dm) {
  return reinterpret_cast<WatermarkBlock*>(zvtest::BlockAt(dm, kMainBlockSize));
}
DEVMODEW* Dm(std::vector<BYTE>& dm) { return reinterpret_cast<DEVMODEW*>(dm.data()); }
DWORD Cb(const std::vector<BYTE>& dm) { return static_cast<DWORD>(dm.size()); }

// The current settings: duplex on (short edge), booklet fields, 4 pages per
// sheet, storage mode 3, a watermark; the profile: all of it different.
struct Pair {
  std::vector<BYTE> current = DevMode();
  std::vector<BYTE> profile = DevMode();
  // The two sides differ in each field set here, so after an apply a value shows which side it
  // came from. The LeanPrint level is set twice, in bits 20 to 23 of dwFlags and in
  // LeanPrint.bLevel: 3 for the current settings, 1 for the profile.
  Pair() {
    PDMAIN* c = Main(current);
    c->Duplex.wFlags = 0x1;
    c->Duplex.wDuplex = 3;
    c->Booklet.wFlags = 0x0123;
    c->dwBookletKeep = 77;
    c->Nup.wPagesPerSheet = 4;
    c->Nup.wOrder = 2;
    c->dwJobRetention = 3;
    c->Color.wColorMode = 1;
    c->dwFlags = 3u << 20;
    c->LeanPrint.bLevel = 3;
    std::memcpy(Watermark(current)->Name, u"Secret", 14);
    Watermark(current)->Enabled = 1;
    PDMAIN* p = Main(profile);
    p->Duplex.wFlags = 0x0;
    p->Duplex.wDuplex = 1;
    p->Booklet.wFlags = 0x0456;
    p->dwBookletKeep = 5;
    p->Nup.wPagesPerSheet = 1;
    p->Nup.wOrder = 0;
    p->dwJobRetention = 2;
    p->Color.wColorMode = 2;
    p->dwFlags = 1u << 20;
    p->LeanPrint.bLevel = 1;
    std::memcpy(Watermark(profile)->Name, u"Draft", 12);
    Watermark(profile)->Enabled = 0;
    Security(current)->bSecurityOn = 1;
    Security(current)->nSecurityType = 2;
    std::memcpy(Security(current)->wszDefinitionName, u"Tracking", 16);
    Security(profile)->bSecurityOn = 0;
    Security(profile)->nSecurityType = 1;
  }
  // Save reads the locked and fixed groups from the current DEVMODE, then WriteBack puts them into
  // the profile's buffer in place, so a test reads the result from profile. Both steps get the
  // same setup. It is a local variable, so the pointer in context is good for this call alone.
  void Apply(DWORD locks, ProfileApplyContext context = {}) {
    PRINTER_SETUP setup{};
    setup.sAdminFlags.dwFlags = locks;
    context.pSetup = &setup;
    CProfileApplyKeeper keeper;
    ASSERT_TRUE(keeper.Save(Dm(current), Cb(current), &setup));
    keeper.WriteBack(Dm(profile), Cb(profile), context);
  }
};

TEST(ProfileApply, LockedGroupsKeepTheCurrentValues) {
  // The first row is the profile's own set: 0x0, 1, 0x0456, 1, 2, 1. Each lock row differs from it
  // only in the group it locks, which shows that one lock does not carry another group along. The
  // duplex row keeps 0x0456 because the current duplex is on.
  struct Case {
    const char* name;
    DWORD locks;
    DWORD duplexFlags, duplexMode, booklet, pagesPerSheet, colorMode, leanLevel;
    bool watermarkKept;
  } cases[] = {
      {"no lock: the profile's values", 0, 0x0, 1, 0x0456, 1, 2, 1, false},
      {"duplex lock: duplex stays on, the booklet is the profile's", kProfileLockDuplex, 0x1, 3, 0x0456, 1, 2, 1, false},
      {"black and white lock", kProfileLockMonochrome, 0x0, 1, 0x0456, 1, 1, 1, false},
      {"LeanPrint lock", kProfileLockLeanPrint, 0x0, 1, 0x0456, 1, 2, 3, false},
      {"watermark lock", kProfileLockWatermark, 0x0, 1, 0x0456, 1, 2, 1, true},
      // 4 pages per sheet saved: the layout group is not among the groups
      // written back here; the profile's 1 stays.
      {"pages-per-sheet lock with 4 pages per sheet", kProfileLockPagesPerSheet, 0x0, 1, 0x0456, 1, 2, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pair pair;
    pair.Apply(c.locks);
    PDMAIN* p = Main(pair.profile);
    EXPECT_EQ(static_cast<DWORD>(p->Duplex.wFlags), c.duplexFlags);
    EXPECT_EQ(static_cast<DWORD>(p->Duplex.wDuplex), c.duplexMode);
    EXPECT_EQ(static_cast<DWORD>(p->Booklet.wFlags), c.booklet);
    EXPECT_EQ(static_cast<DWORD>(p->Nup.wPagesPerSheet), c.pagesPerSheet);
    EXPECT_EQ(static_cast<DWORD>(p->Color.wColorMode), c.colorMode);
    EXPECT_EQ((static_cast<DWORD>(p->dwFlags) >> 20) & 0xF, c.leanLevel);
    EXPECT_EQ(std::u16string(Watermark(pair.profile)->Name), c.watermarkKept ? u"Secret" : u"Draft");
    EXPECT_EQ(static_cast<DWORD>(Watermark(pair.profile)->Enabled), c.watermarkKept ? 1u : 0u);
    // The security package as it is now, whatever the profile holds.
    EXPECT_EQ(static_cast<DWORD>(Security(pair.profile)->bSecurityOn), 1u);
    // These checks hold for each row, the one without locks included. The profile was built with
    // security off and type 1, so 1 and 2 can only have come from the current settings.
    EXPECT_EQ(static_cast<DWORD>(Security(pair.profile)->nSecurityType), 2u);
    EXPECT_EQ(std::u16string(Security(pair.profile)->wszDefinitionName), u"Tracking");
    EXPECT_EQ(static_cast<DWORD>(Security(pair.profile)->header.wMainID), kBlockIdSecurityPackage);
  }

  // The duplex lock with duplex off keeps the booklet fields too.
  Pair off;
  // The booklet fields depend on the saved duplex state as well as the lock. In the table above
  // duplex was on and the profile's 0x0456 stayed; with it off, the current 0x0123 and 77 are
  // written over the profile's 0x0456 and 5.
  Main(off.current)->Duplex.wFlags = 0;
  Main(off.current)->Duplex.wDuplex = 1;
  off.Apply(kProfileLockDuplex);
  EXPECT_EQ(static_cast<DWORD>(Main(off.profile)->Booklet.wFlags), 0x0123u);
  EXPECT_EQ(static_cast<DWORD>(Main(off.profile)->dwBookletKeep), 77u);

  // With one page per sheet saved, the pages-per-sheet fields stay.
  Pair one;
  // The counterpart of the last table row. There, 4 pages per sheet were saved and the lock had no
  // effect on the profile's value. Here 1 is saved, so the lock replaces the profile's 4 with 1,
  // and the order value 7 comes with it.
  Main(one.current)->Nup.wPagesPerSheet = 1;
  Main(one.current)->Nup.wOrder = 7;
  Main(one.profile)->Nup.wPagesPerSheet = 4;
  one.Apply(kProfileLockPagesPerSheet);
  EXPECT_EQ(static_cast<DWORD>(Main(one.profile)->Nup.wPagesPerSheet), 1u);
  EXPECT_EQ(static_cast<DWORD>(Main(one.profile)->Nup.wOrder), 7u);
}

TEST(ProfileApply, TheFactoryDefaultsDuplexAndStorageMode) {
  // Two rules are crossed here. The duplex default acts on the factory default alone, and 2 leaves
  // duplex as the profile has it. The storage mode becomes 1 for the factory default; for another
  // profile a stored 2 stays, while a stored 5 stays if the current mode is 5 too and otherwise
  // becomes 1.
  struct Case {
    const char* name;
    bool factory;
    DWORD duplexDefault;
    DWORD locks;
    DWORD storedMode, currentMode;
    DWORD duplexFlags, duplexMode, modeAfter;
  } cases[] = {
      {"ZVDuplexDefault 1: duplex on, long edge", true, 1, 0, 2, 3, 0x9, 2, 1},
      {"ZVDuplexDefault 0: duplex off", true, 0, 0, 2, 3, 0x0, 1, 1},
      {"ZVDuplexDefault 2: as restored", true, 2, 0, 2, 3, 0x0, 1, 1},
      {"ZVDuplexDefault 1 under the duplex lock: the current duplex", true, 1, kProfileLockDuplex, 2, 3, 0x1, 3, 1},
      {"another profile: storage mode as stored", false, 1, 0, 2, 3, 0x0, 1, 2},
      {"storage mode 5 only when it was 5", false, 0, 0, 5, 3, 0x0, 1, 1},
      {"storage mode 5 kept when it was 5", false, 0, 0, 5, 5, 0x0, 1, 5},
      {"the factory default never stores", true, 0, 0, 5, 5, 0x0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pair pair;
    // These replace the modes 2 and 3 that Pair sets, and must come before Apply, since the
    // outcome depends on both the stored and the current mode.
    Main(pair.profile)->dwJobRetention = c.storedMode;
    Main(pair.current)->dwJobRetention = c.currentMode;
    ProfileApplyContext context;
    context.bFactoryDefault = c.factory;
    context.dwDuplexDefault = c.duplexDefault;
    pair.Apply(c.locks, context);
    PDMAIN* p = Main(pair.profile);
    EXPECT_EQ(static_cast<DWORD>(p->Duplex.wFlags), c.duplexFlags);
    // The mask leaves out the two top bits of wDuplex, and the one below compares the low 20 bits
    // of dwJobRetention, so the row's numbers stand for the mode alone.
    EXPECT_EQ(static_cast<DWORD>(p->Duplex.wDuplex) & 0x3FFF, c.duplexMode);
    EXPECT_EQ(static_cast<DWORD>(p->dwJobRetention) & 0xFFFFF, c.modeAfter);
  }
}

TEST(ProfileApply, TheJobGroupAndItsJobName) {
  // Only the field that holds the current name is written back. "Invoices" replaces the profile's
  // short name and leaves "profile long" alone; a name of 80 characters replaces the long one and
  // leaves "profile" in the short field, because 79 is the longest the short field takes.
  struct Case {
    const char* name;
    std::string shortName;  // the current +160
    std::string longName;   // the current +4356
    std::string shortAfter;
    std::string longAfter;
  } cases[] = {
      {"a short name", "Invoices", "", "Invoices", "profile long"},
      {"79 characters: the short field", std::string(79, 'a'), "", std::string(79, 'a'), "profile long"},
      {"80 characters: the long field", "", std::string(80, 'b'), "profile", std::string(80, 'b')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pair pair;
    PDMAIN* cur = Main(pair.current);
    // At most 79 characters are copied, and no terminator with them, so the string ends at the
    // bytes already zero in the field.
    std::memcpy(cur->JobName.szCustomJobName, c.shortName.data(), std::min<size_t>(c.shortName.size(), 79));
    std::memcpy(cur->JobNameEx.szCustomJobNameEx, c.longName.data(), c.longName.size());
    cur->JobName.bCustomJobName = 1;
    // Mode 10 with bit 20 set as well: the check below compares the whole value, so the job lock
    // has to carry the upper bits over and not just the mode.
    cur->dwJobRetention = 10 | (1u << 20);
    PDMAIN* pro = Main(pair.profile);
    std::strcpy(pro->JobName.szCustomJobName, "profile");
    std::strcpy(pro->JobNameEx.szCustomJobNameEx, "profile long");
    pair.Apply(kProfileLockJob);
    EXPECT_EQ(std::string(Main(pair.profile)->JobName.szCustomJobName), c.shortAfter);
    EXPECT_EQ(std::string(Main(pair.profile)->JobNameEx.szCustomJobNameEx), c.longAfter);
    EXPECT_EQ(static_cast<DWORD>(Main(pair.profile)->JobName.bCustomJobName), 1u);
    EXPECT_EQ(static_cast<DWORD>(Main(pair.profile)->dwJobRetention), 10u | (1u << 20));
  }

  // The printer values stay out with the security lock, or with the job
  // lock while the storage mode is 10.
  Pair pair;
  Main(pair.current)->dwJobRetention = 10;
  // The storage mode is the same in the four rows, so the lock alone decides. The duplex row shows
  // that a lock from another group does not keep the printer values out.
  struct Lock {
    DWORD locks;
    bool restore;
  } locks[] = {{0, true}, {kProfileLockSecurity, false}, {kProfileLockJob, false}, {kProfileLockDuplex, true}};
  for (const Lock& l : locks) {
    PRINTER_SETUP setup{};
    setup.sAdminFlags.dwFlags = l.locks;
    CProfileApplyKeeper keeper;
    ASSERT_TRUE(keeper.Save(Dm(pair.current), Cb(pair.current), &setup));
    EXPECT_EQ(keeper.MayRestorePrinterValues(&setup), l.restore) << l.locks;
  }
  // A DEVMODE without pdMain saves nothing.
  std::vector<BYTE> bare = zvtest::DevModeWithArea(64);
  CProfileApplyKeeper keeper;
  EXPECT_FALSE(keeper.Save(Dm(bare), Cb(bare), nullptr));
}

}  // namespace
