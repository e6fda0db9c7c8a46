// `zvhost profiles` as a user runs it: a profile added on the demo printer,
// exported, imported on the PCL XL printer, listed and made its default; a
// crafted file whose values the import refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "framework/private_block.h"
#include "framework/profile_api.h"
#include "platform/devcaps.h"
#include "profiles/jtprofzvp.h"
#include "host_run.h"

namespace {

using hosttest::Host;
using hosttest::Result;

constexpr char kDemo[] = "Morvade Demo Printer";
constexpr char kPclXl[] = "Morvade PCL XL Printer";

std::string TempPath(const char* name) {
  const auto dir = std::filesystem::temp_directory_path() / "zvhost_profiles";
  std::filesystem::create_directories(dir);
  std::filesystem::remove(dir / name);
  return (dir / name).string();
}

class HostProfiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(Host({"demo"}).code, 0); }
};

TEST_F(HostProfiles, AProfileTravelsFromTheDemoPrinterToThePclXlPrinter) {
  const std::string file = TempPath("draft.zvp");
  ASSERT_EQ(Host({"settings", kDemo, "set", "orientation", "2", "save"}).code, 0);
  Result r = Host({"profiles", kDemo, "add", "Draft", "landscape drafts"});
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(Host({"settings", kDemo, "set", "orientation", "1", "save"}).code, 0);
  EXPECT_EQ(Host({"profiles", kDemo, "add", "Draft"}).code, 1);  // the name is taken
  r = Host({"profiles", kDemo, "export", file, "Draft"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Exported 1 profile"), std::string::npos) << r.out;
  EXPECT_EQ(Host({"profiles", kDemo, "export", file, "Nothing"}).code, 1);

  r = Host({"profiles", kPclXl, "import", file, "Draft"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  r = Host({"profiles", kPclXl, "list"});
  ASSERT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("1  Draft  (landscape drafts)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Default DevMode"), std::string::npos) << r.out;
  r = Host({"settings", kPclXl, "get", "orientation"});
  EXPECT_NE(r.out.find("orientation = 1"), std::string::npos) << r.out;
  ASSERT_EQ(Host({"profiles", kPclXl, "apply", "Draft"}).code, 0);
  r = Host({"settings", kPclXl, "get", "orientation"});
  EXPECT_NE(r.out.find("orientation = 2"), std::string::npos) << r.out;
  ASSERT_EQ(Host({"settings", kPclXl, "set", "orientation", "1", "save"}).code, 0);

  r = Host({"profiles", "-", "files", std::filesystem::path(file).parent_path().string()});
  EXPECT_NE(r.out.find("draft.zvp"), std::string::npos) << r.out;
}

TEST_F(HostProfiles, TheImportSaysWhatItSkipped) {
  ProfileFileHeader h{};
  std::memcpy(h.szSignature, "ZVP", 4);
  h.nCount = 1;
  ProfileFileEntry e{};
  std::strcpy(e.szName, "Crafted");
  std::vector<BYTE> s3;
  for (const char* name : {"FeatureSet1", "IDTPassword", "JtCPSCount"}) {
    ProfileValueEntry v{};
    std::strcpy(v.szName, name);
    v.dwType = 3;
    v.dwSize = 4;
    const BYTE* p = reinterpret_cast<const BYTE*>(&v);
    s3.insert(s3.end(), p, p + sizeof(v));
    s3.insert(s3.end(), {1, 0, 0, 0});
  }
  ProfileValueEntry setup{};
  std::strcpy(setup.szName, "_Setup");
  e.adwSectionLength[2] = static_cast<DWORD>(s3.size());
  e.adwSectionLength[3] = sizeof(setup);
  const std::string file = TempPath("crafted.zvp");
  {
    std::ofstream f(file, std::ios::binary);
    f.write(reinterpret_cast<const char*>(&h), sizeof(h));
    f.write(reinterpret_cast<const char*>(&e), sizeof(e));
    f.write(reinterpret_cast<const char*>(s3.data()), static_cast<std::streamsize>(s3.size()));
    f.write(reinterpret_cast<const char*>(&setup), sizeof(setup));
  }
  const Result r = Host({"profiles", kPclXl, "import", file});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("skipped: Crafted: the value FeatureSet1 is not a profile value"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("skipped: Crafted: the value IDTPassword is not a profile value"), std::string::npos) << r.out;
  const Result data = Host({"data", kPclXl});
  EXPECT_EQ(data.out.find("_FeatureSet1"), std::string::npos) << data.out;
  EXPECT_EQ(data.out.find("IDTPassword"), std::string::npos) << data.out;
  EXPECT_NE(data.out.find("_JtCPSCount"), std::string::npos) << data.out;
  EXPECT_EQ(Host({"profiles", kPclXl, "import", TempPath("missing.zvp")}).code, 1);
  EXPECT_EQ(Host({"profiles", kPclXl, "frobnicate"}).code, 2);
}


// Portable paper and bin numbers of a profile become the demo printer's list
// positions: paper 1000 + number (2000 + number reduced twice) the first
// equal DC_PAPERS entry, a bin 1000 + number the last equal bin entry,
// values below 1000 stay, numbers the printer does not list become 0.
TEST_F(HostProfiles, PaperAndBinNumbersBecomeThePrintersPositions) {
  const std::u16string printer = u"Morvade Demo Printer";
  const int nPapers = DeviceCapabilitiesW(printer.c_str(), nullptr, DC_PAPERS, nullptr, nullptr);
  ASSERT_GT(nPapers, 2);
  std::vector<WORD> papers(static_cast<size_t>(nPapers));
  DeviceCapabilitiesW(printer.c_str(), nullptr, DC_PAPERS, reinterpret_cast<LPWSTR>(papers.data()), nullptr);
  const int nBins = DeviceCapabilitiesW(printer.c_str(), nullptr, kDcZvOutBins, nullptr, nullptr);
  ASSERT_GT(nBins, 0);
  std::vector<WORD> bins(static_cast<size_t>(nBins));
  DeviceCapabilitiesW(printer.c_str(), nullptr, kDcZvOutBins, reinterpret_cast<LPWSTR>(bins.data()), nullptr);
  size_t lastBin = 0;
  for (size_t i = 0; i < bins.size(); ++i)
    if (bins[i] == bins.back()) lastBin = i;
  JTPROFZVP store(nullptr, printer.c_str(), INVALID_HANDLE_VALUE, nullptr);
  const struct {
    WORD paper, bin;
    WORD paperAfter, binAfter;
  } rows[] = {
      {static_cast<WORD>(1000 + papers[2]), static_cast<WORD>(1000 + bins.back()), 2, static_cast<WORD>(lastBin)},
      {static_cast<WORD>(2000 + papers[2]), 3, 2, 3},
      {9, 999, 9, 999},
      {1000 + 9999 % 1000, 1000 + 999, 0, 0},
  };
  for (const auto& r : rows) {
    std::vector<BYTE> dm(kDevModeWPublicSize + kMainBlockSize, 0);
    auto* pDm = reinterpret_cast<DEVMODEW*>(dm.data());
    pDm->dmSize = kDevModeWPublicSize;
    pDm->dmDriverExtra = kMainBlockSize;
    PrivateBlockHeader h{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0, kMainBlockSize};
    std::memcpy(dm.data() + kDevModeWPublicSize, &h, sizeof(h));
    auto* pMain = reinterpret_cast<PDMAIN*>(dm.data() + kDevModeWPublicSize);
    pMain->Paper.wDestPaperSizeIdx = r.paper;
    pMain->wOutputBin = r.bin;
    store.ConvertMediaIndexes(pDm, static_cast<DWORD>(dm.size()));
    EXPECT_EQ(static_cast<WORD>(pMain->Paper.wDestPaperSizeIdx), r.paperAfter) << r.paper;
    EXPECT_EQ(static_cast<WORD>(pMain->wOutputBin), r.binAfter) << r.bin;
  }
}


// The Quick Print page of the printing preferences lists the printer's
// profiles; choosing one enables Apply, and applying it and OK end well.
TEST_F(HostProfiles, TheQuickPrintPageListsTheProfilesAndAppliesOne) {
  Result r = Host({"profiles", kDemo, "add", "Listed", "for the page"});
  ASSERT_TRUE(r.code == 0 || r.out.find("taken") != std::string::npos) << r.out << r.err;
  const auto dir = std::filesystem::temp_directory_path() / "zvhost_profiles" / "page";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string actions = (dir / "actions.txt").string();
  std::ofstream(actions) << "print 110\nselect 1149 0\nprint 110\npng chosen\nclick 110\nprint 110\nok\n";
  r = Host({"properties", kDemo, "--document", "--tab", "Quick Print", "--png", dir.string(), "--actions", actions});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  // Apply: off with nothing chosen, on for the chosen profile, off again
  // once applied.
  const size_t first = r.out.find("110 text=&Apply check=0 enabled=0");
  ASSERT_NE(first, std::string::npos) << r.out;
  const size_t on = r.out.find("110 text=&Apply check=0 enabled=1", first);
  ASSERT_NE(on, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("110 text=&Apply check=0 enabled=0", on), std::string::npos) << r.out;
  EXPECT_TRUE(std::filesystem::exists(dir / "chosen.png"));
  r = Host({"profiles", kDemo, "list"});
  EXPECT_NE(r.out.find("Listed  (for the page)"), std::string::npos) << r.out;
  std::filesystem::remove_all(dir);
}

// Applying a profile on the Quick Print page restores its settings: saved
// in landscape, applied while the printer prints portrait, and the OK
// keeps them as the printer's defaults.
TEST_F(HostProfiles, ApplyingAProfileOnTheQuickPrintPageRestoresItsSettings) {
  ASSERT_EQ(Host({"settings", kDemo, "set", "orientation", "2", "save"}).code, 0);
  Result r = Host({"profiles", kDemo, "add", "Turned", "landscape"});
  ASSERT_TRUE(r.code == 0 || r.err.find("already has") != std::string::npos) << r.out << r.err;
  ASSERT_EQ(Host({"settings", kDemo, "set", "orientation", "1", "save"}).code, 0);
  r = Host({"settings", kDemo, "get", "orientation"});
  ASSERT_NE(r.out.find("orientation = 1"), std::string::npos) << r.out;
  r = Host({"profiles", kDemo, "list"});
  // The page lists the profiles in the order of the table.
  int row = -1, n = 0;
  for (size_t at = r.out.find("\n  "); at != std::string::npos; at = r.out.find("\n  ", at + 1)) {
    if (r.out.compare(at + 3, 1, " ") == 0) continue;  // a values line
    const size_t name = r.out.find_first_not_of(" 0123456789", at + 1);
    if (name != std::string::npos && r.out.compare(name, 6, "Turned") == 0) row = n;
    ++n;
  }
  ASSERT_GE(row, 0) << r.out;
  const auto dir = std::filesystem::temp_directory_path() / "zvhost_profiles" / "apply";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string actions = (dir / "actions.txt").string();
  std::ofstream(actions) << "select 1149 " << row << "\nclick 110\nok\n";
  r = Host({"properties", kDemo, "--document", "--tab", "Quick Print", "--png", dir.string(), "--actions", actions});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  r = Host({"settings", kDemo, "get", "orientation"});
  EXPECT_NE(r.out.find("orientation = 2"), std::string::npos) << r.out;
  ASSERT_EQ(Host({"settings", kDemo, "set", "orientation", "1", "save"}).code, 0);
  std::filesystem::remove_all(dir);
}

// "profiles ... restore" restores a profile through the profile module as
// the Quick Print page's Apply does, and keeps it as the printer's default;
// an unknown profile changes nothing.
TEST_F(HostProfiles, RestoreMakesAProfileThePrintersDefault) {
  ASSERT_EQ(Host({"settings", kDemo, "set", "orientation", "2", "save"}).code, 0);
  Result r = Host({"profiles", kDemo, "add", "Restored", "landscape"});
  ASSERT_TRUE(r.code == 0 || r.err.find("already has") != std::string::npos) << r.out << r.err;
  ASSERT_EQ(Host({"settings", kDemo, "set", "orientation", "1", "save"}).code, 0);
  r = Host({"profiles", kDemo, "restore", "Nobody"});
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.err.find("no profile Nobody"), std::string::npos) << r.err;
  EXPECT_NE(Host({"settings", kDemo, "get", "orientation"}).out.find("orientation = 1"), std::string::npos);
  r = Host({"profiles", kDemo, "restore", "Restored"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Restored profile Restored"), std::string::npos) << r.out;
  r = Host({"settings", kDemo, "get", "orientation"});
  EXPECT_NE(r.out.find("orientation = 2"), std::string::npos) << r.out;
  ASSERT_EQ(Host({"settings", kDemo, "set", "orientation", "1", "save"}).code, 0);
}

// "profiles ... show" prints the rows of the Profile page's settings list:
// the factory default has the settings heading, its paper and resolution,
// the heading of the changes and the closing row of a profile without any;
// a profile's description comes first under its own heading.
TEST_F(HostProfiles, ShowPrintsTheSettingsListOfAProfile) {
  Result r = Host({"profiles", kDemo, "add", "Shown", "for the viewer"});
  ASSERT_TRUE(r.code == 0 || r.err.find("already has") != std::string::npos) << r.out << r.err;
  auto lines = [](const std::string& out) {
    std::vector<std::string> v;
    size_t at = 0;
    while (at < out.size()) {
      const size_t end = out.find('\n', at);
      v.push_back(out.substr(at, end - at));
      if (end == std::string::npos) break;
      at = end + 1;
    }
    return v;
  };
  r = Host({"profiles", kDemo, "show", kFactoryDefaultProfileName});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  std::vector<std::string> rows = lines(r.out);
  ASSERT_EQ(rows.size(), 6u) << r.out;
  EXPECT_EQ(rows[0], "[Settings]\t");
  EXPECT_EQ(rows[1], "Paper Size\tLetter") << "the demo printer's paper";
  EXPECT_EQ(rows[3], "\t");
  EXPECT_EQ(rows[4].front(), '[');
  for (const std::string& row : rows) EXPECT_NE(row.find('\t'), std::string::npos) << row;

  r = Host({"profiles", kDemo, "show", "Shown"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  rows = lines(r.out);
  ASSERT_GE(rows.size(), 9u) << r.out;
  EXPECT_EQ(rows[0], "[Description]\t");
  EXPECT_EQ(rows[1], "for the viewer\t");
  EXPECT_EQ(rows[2], "\t");
  EXPECT_EQ(rows[3], "[Settings]\t");

  // A profile saved with one setting changed lists that setting's row.
  ASSERT_EQ(Host({"settings", kDemo, "set", "orientation", "2", "save"}).code, 0);
  r = Host({"profiles", kDemo, "add", "Restored", "landscape"});
  ASSERT_TRUE(r.code == 0 || r.err.find("already has") != std::string::npos) << r.out << r.err;
  ASSERT_EQ(Host({"settings", kDemo, "set", "orientation", "1", "save"}).code, 0);
  r = Host({"profiles", kDemo, "show", "Restored"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  rows = lines(r.out);
  ASSERT_GE(rows.size(), 9u) << r.out;
  EXPECT_EQ(rows[1], "landscape\t");
  EXPECT_EQ(rows[7], "[Changed from the defaults]\t");
  // Other tests of the suite change the demo printer's paper source too.
  EXPECT_NE(std::find(rows.begin() + 8, rows.end(), "Orientation\tLandscape"), rows.end()) << r.out;

  r = Host({"profiles", kDemo, "show", "Nobody"});
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.err.find("no profile Nobody"), std::string::npos) << r.err;
}

}  // namespace

// The Profile page through zvhost as a user reaches it: `profiles ... run`
// (cancelled) leaves the factory default profile the page made; the current
// landscape settings saved with `save-as` and the add dialog's actions, the
// printer turned back to portrait, and `restore` makes it landscape again;
// the page's picture is written, and `properties --tab Profile` opens the
// same page with the preview panel's profile button.
TEST_F(HostProfiles, TheProfilePageSavesAndRestoresAProfile) {
  const auto dir = std::filesystem::temp_directory_path() / "zvhost_profiles" / "run";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  Result r = Host({"profiles", kDemo, "run", "--png", dir.string()});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("was closed; the settings stay as they were"), std::string::npos) << r.out;
  EXPECT_TRUE(std::filesystem::exists(dir / "profile-page.png")) << r.out;
  r = Host({"profiles", kDemo, "list"});
  EXPECT_NE(r.out.find("0  Factory Default"), std::string::npos) << r.out;

  ASSERT_EQ(Host({"settings", kDemo, "set", "orientation", "2", "save"}).code, 0);
  const std::string actions = (dir / "save-as.txt").string();
  std::ofstream(actions) << "type 1038 Landscape\nok\n";
  r = Host({"profiles", kDemo, "save-as", "--actions", actions});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  ASSERT_EQ(Host({"settings", kDemo, "set", "orientation", "1", "save"}).code, 0);
  r = Host({"profiles", kDemo, "restore", "Landscape"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  r = Host({"settings", kDemo, "get", "orientation"});
  EXPECT_NE(r.out.find("orientation = 2"), std::string::npos) << r.out;
  ASSERT_EQ(Host({"settings", kDemo, "set", "orientation", "1", "save"}).code, 0);

  r = Host({"properties", kDemo, "--document", "--tab", "Profile", "--png", dir.string()});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "page-Profile.png")) << r.out;
  std::filesystem::remove_all(dir);
}
