// The recognition of the tool's reported units: where each search starts in
// the input list, the extra trays, the last-visited option of the newer
// families, the output kinds and the summary's equipment fields.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "autoconfig_test_support.h"
#include "framework/autoconfig.h"
#include "framework/printer_setup.h"

namespace {

using actest::Model;
namespace ac = zv::autoconfig;

ac::ToolResults Reported(const std::vector<std::string>& in, const std::vector<std::string>& out = {}) {
  ac::ToolResults r;
  for (const std::string& n : in) {
    IntrayEntry e{};
    std::memcpy(e.szName, n.data(), std::min(n.size(), sizeof(e.szName)));
    r.intrays.push_back(e);
  }
  for (const std::string& n : out) {
    OuttrayEntry e{};
    std::memcpy(e.szName, n.data(), std::min(n.size(), sizeof(e.szName)));
    r.outtrays.push_back(e);
  }
  r.ret.wIntrayCount = static_cast<WORD>(in.size());
  r.ret.wOuttrayCount = static_cast<WORD>(out.size());
  r.ret.dwMemorySize = 256;
  return r;
}

class OptionUnits : public actest::AutoConfigFixture {
 protected:
  std::vector<WORD> Recognise(const Model& m, const ac::ToolResults& r, DWORD installed = 0, DWORD memory = 256) {
    Open(m, installed, memory);
    act_ = std::make_unique<CJSACT>(pd_.get());
    EXPECT_TRUE(act_->Init());
    act_->RecogniseOptions(r);
    std::vector<WORD> s;
    for (INT i = 0; i < act_->OptionCount(); ++i) s.push_back(act_->OptionState(i));
    return s;
  }
  std::unique_ptr<CJSACT> act_;
};

TEST_F(OptionUnits, SearchStartsAndTheShiftFlag) {
  // A first-feeder option (id 1032): its first name is looked for from the
  // start, the others from entry 2 less the shift flag.
  struct Case {
    const char* what;
    std::vector<std::string> in;
    WORD state;
  };
  const Case cases[] = {
      {"multi-purpose tray first: from entry 2", {"Multi Purpose Tray", "Cassette 1", "ZV-PF101"}, OptionInstalled},
      {"only before the start", {"ZV-PF101", "Cassette 1", "Cassette 2"}, OptionNotInstalled},
      {"cassette 1 first: from entry 1", {"Cassette 1", "ZV-PF101"}, OptionInstalled},
      {"other letter case", {"Cassette 1", "Cassette 2", "zv-pf101"}, OptionInstalled},
      {"first name from the start", {"ZV-PF100", "Cassette 1"}, OptionInstalled},
      {"a larger feeder stops the small one", {"Cassette 1", "ZV-LC01", "ZV-PF100"}, OptionNotInstalled},
      {"the larger feeder after it", {"Cassette 1", "ZV-PF100", "ZV-LC01"}, OptionInstalled},
      {"nothing of its own", {"Cassette 1", "Cassette 2"}, OptionNotInstalled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Recognise(Model{.options = {{1, 1032, 1}}}, Reported(c.in)), (std::vector<WORD>{c.state}));
  }
  // An installed option the device no longer reports is removed.
  EXPECT_EQ(Recognise(Model{.options = {{1, 1032, 1}}}, Reported({"Cassette 1"}), 0x1),
            (std::vector<WORD>{OptionNotInstalled}));
}

TEST_F(OptionUnits, ExtraTraysInstallTheFirstOptionsOfTheirId) {
  const Model m{.options = {{1, 1088, 1}, {1, 1088, 1}, {1, 1088, 1}}};
  struct Case {
    std::vector<std::string> in;
    std::vector<WORD> states;
  };
  const Case cases[] = {
      {{"Multi Purpose Tray", "Cassette 1", "Cassette 2"}, {2, 2, 1}},
      {{"Multi Purpose Tray", "Cassette 1", "Cassette 2", "ZV-PF101"}, {2, 2, 2}},
      {{"MP Tray", "Bypass Tray", "Tray1", "Default Cassette"}, {1, 1, 1}},
      {{"Tray1", "tray1"}, {2, 1, 1}},  // exact comparison: "tray1" counts
  };
  for (const Case& c : cases) EXPECT_EQ(Recognise(m, Reported(c.in), 0x7), c.states);
}

TEST_F(OptionUnits, TheLastFeederOptionEndsThePass) {
  // Option 0 (id 6818) ends the pass; for class 3 with family 62 it is
  // visited last, so the extra-tray option after it is visited too.
  Model m{.options = {{1, 6818, 1}, {1, 1088, 1}}};
  const auto r = Reported({"Multi Purpose Tray", "Cassette 1"});
  EXPECT_EQ(Recognise(m, r), (std::vector<WORD>{1, 1}));
  m.h194 = 3u << 5;
  m.h198 = (1u << 16) | (1u << 30);
  m.wModelNumber = 62;
  EXPECT_EQ(Recognise(m, r), (std::vector<WORD>{1, 2}));
  m.wModelNumber = 61;
  EXPECT_EQ(Recognise(m, r), (std::vector<WORD>{1, 1}));
  // Any later family of class 3, and no other class.
  m.wModelNumber = 75;
  EXPECT_EQ(Recognise(m, r), (std::vector<WORD>{1, 2}));
  m.h194 = 2u << 5;
  EXPECT_EQ(Recognise(m, r), (std::vector<WORD>{1, 1}));
}

TEST_F(OptionUnits, GenericLargeCapacityTray) {
  const Model m{.options = {{1, 1080, 1}}};
  EXPECT_EQ(Recognise(m, Reported({"Cassette 1", "Large Capacity Tray"})), (std::vector<WORD>{2}));
  // Beside the cassette that reports itself so, the generic name is not
  // tried: the option stays as the earlier names left it.
  EXPECT_EQ(Recognise(m, Reported({"Cassette 1", "Large Capacity Tray", "Tandem Cassette"}), 0x1),
            (std::vector<WORD>{1}));
}

TEST_F(OptionUnits, OutputKinds) {
  struct Case {
    const char* what;
    actest::Option option;
    std::vector<std::string> out;
    BYTE duplex;
    DWORD installed;
    WORD state;
  };
  const Case cases[] = {
      {"duplex unit reported", {5, 1, 2}, {}, 1, 0, OptionInstalled},
      {"duplex unit gone", {5, 1, 2}, {}, 0, 1, OptionNotInstalled},
      {"kind 2 by its unit", {2, 1, 2}, {"ZV-DU02"}, 0, 0, OptionInstalled},
      {"kind 2 without units follows the duplex byte", {2, 1, 2}, {"Inner Tray"}, 1, 0, OptionInstalled},
      {"kind 2 without units, no duplex", {2, 1, 2}, {"Inner Tray"}, 0, 1, OptionNotInstalled},
      {"generic mailbox", {8, 1, 2}, {"Inner Tray", "MAILBOX"}, 0, 0, OptionInstalled},
      {"finisher with punch for its id", {13, 6811, 2}, {"Finisher with Punch"}, 0, 0, OptionInstalled},
      {"not tried for another id", {13, 6822, 2}, {"Finisher with Punch"}, 0, 0, OptionNotInstalled},
      {"kind 35 shares the simple finishers", {35, 1, 2}, {"Staple Finisher"}, 0, 0, OptionInstalled},
      {"side deck: unchanged", {15, 1, 2}, {}, 0, 1, OptionInstalled},
      {"punch by name", {7, 1075, 2}, {"ZV-PU01"}, 0, 0, OptionInstalled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = Reported({"Cassette 1"}, c.out);
    r.ret.bDuplex = c.duplex;
    EXPECT_EQ(Recognise(Model{.options = {c.option}}, r, c.installed), (std::vector<WORD>{c.state}));
  }
}

TEST_F(OptionUnits, PunchUnitsBookletFolderAndKind46FromTheSummary) {
  struct Case {
    WORD kind, id;
    DWORD units, holes1, holes2;
    BYTE booklet, kind46;
    WORD state;
  };
  const Case cases[] = {
      {7, 1083, 1, 2, 0, 0, 0, OptionInstalled},   {7, 1083, 2, 2, 3, 0, 0, OptionNotInstalled},
      {7, 1084, 2, 3, 2, 0, 0, OptionInstalled},   {7, 1084, 1, 2, 3, 0, 0, OptionNotInstalled},
      {7, 1085, 2, 2, 4, 0, 0, OptionInstalled},   {7, 1085, 2, 2, 3, 0, 0, OptionNotInstalled},
      {28, 1, 0, 0, 0, 1, 0, OptionInstalled},     {28, 1, 0, 0, 0, 0, 0, OptionNotInstalled},
      {46, 1, 0, 0, 0, 0, 1, OptionInstalled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.id << " " << c.units);
    auto r = Reported({"Cassette 1"});
    r.ret.dwPunchUnits = c.units;
    r.ret.dwPunchHoles1 = c.holes1;
    r.ret.dwPunchHoles2 = c.holes2;
    r.ret.bBookletFolder = c.booklet;
    r.ret.bKind46 = c.kind46;
    EXPECT_EQ(Recognise(Model{.options = {{c.kind, c.id, 2}}}, r), (std::vector<WORD>{c.state}));
  }
}

TEST_F(OptionUnits, DisksAndMemoryFromTheSummary) {
  const Model disks{.minRamDiskMemory = 128, .options = {{3, 1, 3}, {4, 1, 3}}, .memory = {64, 128, 256}};
  auto r = Reported({"Cassette 1"});
  // A hard disk: installed; a RAM disk that is not on is made unavailable.
  r.ret.bHardDisk = 1;
  EXPECT_EQ(Recognise(disks, r), (std::vector<WORD>{OptionInstalled, OptionUnavailable}));
  EXPECT_EQ(SetupRecord().dwOptionFlags & 0x6u, 0x2u);
  // The RAM disk on, with enough memory: installed with its size.
  r.ret.bHardDisk = 0;
  r.ret.bRamDiskMode = 3;
  r.ret.wRamDiskSize = 64;
  EXPECT_EQ(Recognise(disks, r), (std::vector<WORD>{OptionNotInstalled, OptionInstalled}));
  EXPECT_EQ(act_->RamDiskSize(), 64);
  EXPECT_EQ(SetupRecord().dwOptionFlags & 0x4u, 0x4u);
  // Too little memory: unavailable even though the device reports it on.
  r.ret.dwMemorySize = 64;
  EXPECT_EQ(Recognise(disks, r, 0x2, 64), (std::vector<WORD>{OptionNotInstalled, OptionUnavailable}));
  EXPECT_EQ(SetupRecord().dwOptionFlags & 0x4u, 0u);
  // The RAM disk off: an installed one is removed.
  r.ret.dwMemorySize = 256;
  r.ret.bRamDiskMode = 0;
  EXPECT_EQ(Recognise(disks, r, 0x2), (std::vector<WORD>{OptionNotInstalled, OptionUnavailable}));

  // With header bit 26 of the word at 214 a hard disk counts from 16 GB on.
  Model sized{.h214 = 1u << 26, .options = {{3, 1, 3}, {43, 1, 3}}};
  r.ret.bHardDisk = 1;
  r.ret.dwHardDiskSize = 16384;
  r.ret.bKind43 = 0;
  EXPECT_EQ(Recognise(sized, r), (std::vector<WORD>{OptionNotInstalled, OptionInstalled}));
  r.ret.dwHardDiskSize = 16385;
  EXPECT_EQ(Recognise(sized, r), (std::vector<WORD>{OptionInstalled, OptionInstalled}));
  EXPECT_EQ(SetupRecord().dwOptionFlags & (1u << 21), 1u << 21);
  // Without that bit kind 43 follows its own byte.
  Model plain{.options = {{43, 1, 3}}};
  EXPECT_EQ(Recognise(plain, r), (std::vector<WORD>{OptionNotInstalled}));
  r.ret.bKind43 = 1;
  EXPECT_EQ(Recognise(plain, r), (std::vector<WORD>{OptionInstalled}));
}

}  // namespace
