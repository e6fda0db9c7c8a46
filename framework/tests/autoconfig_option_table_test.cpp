// The option table of the auto-configuration object: states built from the
// installed mask, exclusions and their release, requirements by path, the
// RAM disk's memory minimum, standard options, the device-option flags of
// each kind, the spooler's duplex value and the memory snapping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "autoconfig_test_support.h"
#include "framework/autoconfig.h"
#include "framework/model_header.h"
#include "framework/printer_setup.h"
#include "platform/registry.h"

namespace {

using actest::Model;
using actest::Option;
using mdtest::FlagList;
namespace mh = model_header;

class OptionTable : public actest::AutoConfigFixture {
 protected:
  // A built table after Init.
  std::unique_ptr<CJSACT> Start(const Model& m, DWORD installed = 0, DWORD memory = 0) {
    Open(m, installed, memory);
    auto act = std::make_unique<CJSACT>(pd_.get());
    EXPECT_TRUE(act->Init());
    return act;
  }
  static std::vector<WORD> States(const CJSACT& act) {
    std::vector<WORD> s;
    for (INT i = 0; i < act.OptionCount(); ++i) s.push_back(act.OptionState(i));
    return s;
  }
  static bool DuplexValue(BYTE* pValue, DWORD* pType) {
    HKEY hKey = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Net Laser\\DsDriver", 0,
                      KEY_READ, &hKey) != ERROR_SUCCESS)
      return false;
    BYTE buf[8] = {};
    DWORD cb = sizeof(buf);
    const bool bRead = RegQueryValueExA(hKey, "printDuplexSupported", nullptr, pType, buf, &cb) == ERROR_SUCCESS;
    RegCloseKey(hKey);
    *pValue = buf[0];
    return bRead && cb == 1;
  }
};

TEST_F(OptionTable, MemorySnapsToTheNearestAllowedSize) {
  const std::pair<DWORD, DWORD> cases[] = {{100, 128}, {96, 128}, {1000, 256}, {32, 64},
                                           {64, 64},   {256, 256}, {129, 128}, {192, 256}};
  for (const auto& [memory, snapped] : cases) {
    SCOPED_TRACE(memory);
    auto act = Start(Model{.options = {{1, 1032, 1}}, .memory = {64, 128, 256}}, 0, memory);
    act->SnapMemorySize();
    EXPECT_EQ(SetupRecord().dwInstalledMemory, snapped);
  }
  // Without a memory record the size stays.
  auto act = Start(Model{.options = {{1, 1032, 1}}, .bMemory = false}, 0, 100);
  act->SnapMemorySize();
  EXPECT_EQ(SetupRecord().dwInstalledMemory, 100u);
}

TEST_F(OptionTable, InstallingExcludesAndRemovingReleases) {
  // Options 0 and 1 both exclude option 2.
  const Model m{.options = {{1, 1032, 1, 0x4}, {1, 1033, 1, 0x4}, {1, 1034, 1}}};
  auto act = Start(m);
  EXPECT_EQ(States(*act), (std::vector<WORD>{1, 1, 1}));
  act->SetOptionState(0, OptionActionToggle);
  EXPECT_EQ(States(*act), (std::vector<WORD>{2, 1, 3}));
  act->SetOptionState(0, OptionActionToggle);
  EXPECT_EQ(States(*act), (std::vector<WORD>{1, 1, 1}));
  // With the other excluding option installed, option 2 stays excluded.
  act->SetOptionState(0, OptionActionToggle);
  act->SetOptionState(1, OptionActionToggle);
  act->SetOptionState(0, OptionActionToggle);
  EXPECT_EQ(States(*act), (std::vector<WORD>{1, 2, 3}));
  EXPECT_EQ(act->GetInstalledOptionMask(), 0x2u);
}

TEST_F(OptionTable, TheReleaseVerdictCarriesToABitWithoutOtherInstalledOptions) {
  // Option 1, installed, excludes option 0.
  const Model m{.options = {{1, 1032, 1}, {1, 1033, 1, 0x1}}};
  auto act = Start(m, 0x2);
  EXPECT_EQ(States(*act), (std::vector<WORD>{3, 2}));
  // Bit 0 stays excluded (option 1 excludes it); bit 1 has no other
  // installed option and keeps that verdict: option 1 is left installed.
  act->ReleaseExclusions(0x3, 0);
  EXPECT_EQ(States(*act), (std::vector<WORD>{3, 2}));
  // Released first, bit 1 starts released: option 1 is removed.
  act->ReleaseExclusions(0x2, 0);
  EXPECT_EQ(States(*act), (std::vector<WORD>{3, 1}));
}

TEST_F(OptionTable, RequirementsByPath) {
  struct Case {
    WORD path;
    DWORD installed;
    WORD state;  // of option 2, which needs options 0 and 1
  };
  const Case cases[] = {
      {1, 0x0, OptionUnavailable}, {1, 0x1, OptionUnavailable},  // input: the highest needed option decides
      {1, 0x2, OptionNotInstalled}, {1, 0x3, OptionNotInstalled},
      {2, 0x0, OptionUnavailable},  {2, 0x1, OptionNotInstalled},  // others: one met option suffices
      {2, 0x2, OptionNotInstalled}, {3, 0x1, OptionNotInstalled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "path " << c.path << " installed " << c.installed);
    auto act = Start(Model{.options = {{1, 1032, 1}, {1, 1033, 1}, {10, 1, c.path, 0, 0x3}}}, c.installed);
    EXPECT_EQ(act->OptionState(2), c.state);
    EXPECT_EQ(act->MirroredState(2), c.state);
  }
}

TEST_F(OptionTable, RequirementOverrides) {
  // The pair rule: mask 3 with header bit 24 of the word at 198.
  Model pair{.h198 = (1u << 16) | (1u << 24), .options = {{1, 1032, 1}, {1, 1033, 1}, {1, 1034, 1, 0, 0x3}}};
  EXPECT_EQ(Start(pair, 0x1)->OptionState(2), OptionNotInstalled);
  EXPECT_EQ(Start(pair, 0x0)->OptionState(2), OptionUnavailable);
  // A kind-45 option needing a kind-13 option: met whatever its state.
  EXPECT_EQ(Start(Model{.options = {{13, 1, 2}, {45, 1, 2, 0, 0x1}}})->OptionState(1), OptionNotInstalled);
  EXPECT_EQ(Start(Model{.options = {{10, 1, 2}, {45, 1, 2, 0, 0x1}}})->OptionState(1), OptionUnavailable);
}

TEST_F(OptionTable, RamDiskNeedsItsMemoryAndGivesWayToAHardDisk) {
  const Model m{.minRamDiskMemory = 128, .options = {{3, 1, 3}, {4, 1, 3}}, .memory = {64, 128, 256}};
  auto low = Start(m, 0x0, 64);
  EXPECT_EQ(low->OptionState(1), OptionUnavailable);
  // Enough memory: selectable; beside an installed hard disk: excluded.
  auto enough = Start(m, 0x0, 128);
  EXPECT_EQ(enough->OptionState(1), OptionNotInstalled);
  auto withDisk = Start(m, 0x1, 256);
  EXPECT_NE(SetupRecord().dwOptionFlags & 0x2u, 0u);
  withDisk->DisableRamDiskForHardDisk();
  EXPECT_EQ(withDisk->OptionState(1), OptionExcluded);
  // An installed RAM disk made unavailable clears its flag.
  auto installed = Start(m, 0x2, 256);
  EXPECT_NE(SetupRecord().dwOptionFlags & 0x4u, 0u);
  installed->MakeRamDiskUnavailable();
  EXPECT_EQ(installed->OptionState(1), OptionUnavailable);
  EXPECT_EQ(SetupRecord().dwOptionFlags & 0x4u, 0u);
}

TEST_F(OptionTable, StandardOptionZero) {
  struct Case {
    FlagList flags;
    DWORD installed;
    WORD state;
  };
  const Case cases[] = {
      {{mh::kFirstOptionStandardWhenInstalled}, 0x1, OptionStandard},
      {{mh::kFirstOptionStandardWhenInstalled}, 0x0, OptionNotInstalled},
      {{mh::kInstalledOptionsStandard}, 0x1, OptionStandard},
      {{mh::kFirstOptionStandard}, 0x1, OptionStandard},
      {{}, 0x1, OptionInstalled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << mdtest::WordOf(c.flags, 194) << " " << mdtest::WordOf(c.flags, 202) << " "
                                    << c.installed);
    Model model{.options = {{1, 1032, 1}, {1, 1033, 1}}};
    mdtest::SetFlags(model, c.flags);
    auto act = Start(model, c.installed);
    EXPECT_EQ(act->OptionState(0), c.state);
    act->SetOptionState(0, OptionActionToggle);
    if (c.state == OptionStandard) {
      EXPECT_EQ(act->OptionState(0), OptionStandard);
      EXPECT_EQ(act->GetInstalledOptionMask() & 1u, 1u);
    }
  }
  // With class word bit 16 the mirror holds option 0 as standard.
  auto act = Start(Model{.h194 = 1u << 16, .options = {{1, 1032, 1}}}, 0x0);
  EXPECT_EQ(act->MirroredState(0), OptionStandard);
}

TEST_F(OptionTable, KindFlagsAndTheSpoolersDuplexValue) {
  struct Case {
    WORD kind;
    DWORD flag;
  };
  const Case cases[] = {{5, 1u << 0}, {3, 1u << 1}, {6, 1u << 1}, {4, 1u << 2}, {20, 1u << 7}, {43, 1u << 21}, {10, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto act = Start(Model{.options = {{c.kind, 1, 3}}}, 0, 256);
    SetupRecord().dwOptionFlags = 0;
    act->SetOptionState(0, OptionActionToggle);
    EXPECT_EQ(SetupRecord().dwOptionFlags, c.flag);
    act->SetOptionState(0, OptionActionToggle);
    EXPECT_EQ(SetupRecord().dwOptionFlags, 0u);
  }
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Net Laser\\DsDriver");
  auto act = Start(Model{.options = {{5, 1, 2}}});
  BYTE value = 0xFF;
  DWORD type = 0;
  EXPECT_FALSE(DuplexValue(&value, &type));
  act->SetOptionState(0, OptionActionToggle);
  ASSERT_TRUE(DuplexValue(&value, &type));
  EXPECT_EQ(value, 1);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  act->SetOptionState(0, OptionActionToggle);
  ASSERT_TRUE(DuplexValue(&value, &type));
  EXPECT_EQ(value, 0);
}

TEST_F(OptionTable, ActionsOnEachState) {
  // Option 0 excludes option 1; option 2 needs option 0 (path 2).
  const Model m{.options = {{1, 1032, 1, 0x2}, {1, 1033, 1}, {10, 1, 2, 0, 0x1}}};
  auto act = Start(m);
  EXPECT_EQ(States(*act), (std::vector<WORD>{1, 1, 4}));
  act->SetOptionState(1, OptionActionInstall);  // no propagation
  EXPECT_EQ(States(*act), (std::vector<WORD>{1, 2, 4}));
  act->SetOptionState(1, OptionActionRemove);
  act->SetOptionState(0, OptionActionToggle);  // excludes 1, meets 2
  EXPECT_EQ(States(*act), (std::vector<WORD>{2, 3, 1}));
  act->SetOptionState(1, OptionActionToggle);  // excluded: stays
  EXPECT_EQ(act->OptionState(1), OptionExcluded);
  act->SetOptionState(1, OptionActionInstall);  // excluded: stays
  EXPECT_EQ(act->OptionState(1), OptionExcluded);
  act->SetOptionState(2, OptionActionMakeUnavailable);
  act->SetOptionState(2, OptionActionExclude);  // unavailable: nothing happens
  EXPECT_EQ(act->OptionState(2), OptionUnavailable);
  act->SetOptionState(2, OptionActionMakeStandard);
  act->SetOptionState(2, OptionActionRemove);  // standard stays
  EXPECT_EQ(act->OptionState(2), OptionStandard);
  // Make sure installed: an option excluded by an installed one is
  // excluded again by the propagation; once that one is removed it installs.
  act->MakeSureInstalled(1);
  EXPECT_EQ(act->OptionState(1), OptionExcluded);
  act->MakeSureRemoved(0);
  EXPECT_EQ(States(*act), (std::vector<WORD>{1, 1, 4}));  // option 2 needs option 0 again
  act->MakeSureInstalled(1);
  EXPECT_EQ(act->OptionState(1), OptionInstalled);
  act->MakeSureRemoved(1);
  EXPECT_EQ(act->OptionState(1), OptionNotInstalled);
}

TEST_F(OptionTable, PdlClassFourRenamesTheDisks) {
  Open(Model{.options = {{3, 100, 3}, {6, 101, 3}, {4, 102, 3}}});
  SetupRecord().bPdlId = 4;
  CJSACT act(pd_.get());
  ASSERT_TRUE(act.Init());
  auto id = [&](WORD i) { return reinterpret_cast<MDDeviceOptionRecord*>(pd_->GetMDRecord(2, i))->wStringId; };
  EXPECT_EQ(id(0), 216);
  EXPECT_EQ(id(1), 216);
  EXPECT_EQ(id(2), 102);
}

}  // namespace
