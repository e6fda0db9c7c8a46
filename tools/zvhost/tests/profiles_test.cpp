// `zvhost profiles` as a user runs it: a profile added on the demo printer,
// exported, imported on the PCL XL printer, listed and made its default; a
// crafted file whose values the import refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "framework/private_block.h"
#include "framework/profile_api.h"
#include "platform/devcaps.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "profiles/jtprofzvp.h"
#include "headless_state_folder.h"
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
  ASSERT_EQ(Host({"settings", kDemo, "set", "orientation", "2", "set", "duplex", "2", "set", "nup", "2,0,0", "save"}).code,
            0);
  Result r = Host({"profiles", kDemo, "add", "Draft", "landscape drafts"});
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(Host({"settings", kDemo, "set", "orientation", "1", "set", "duplex", "1", "set", "nup", "1,0,0", "save"}).code,
            0);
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
  EXPECT_EQ(Host({"settings", kPclXl, "get", "duplex"}).out, "duplex = 1\n");
  ASSERT_EQ(Host({"profiles", kPclXl, "apply", "Draft"}).code, 0);
  // The profile's orientation, two-sided printing and pages per sheet.
  r = Host({"settings", kPclXl, "get", "orientation"});
  EXPECT_NE(r.out.find("orientation = 2"), std::string::npos) << r.out;
  EXPECT_EQ(Host({"settings", kPclXl, "get", "duplex"}).out, "duplex = 2\n");
  EXPECT_EQ(Host({"settings", kPclXl, "get", "nup"}).out, "nup = 2,0,0\n");
  ASSERT_EQ(
      Host({"settings", kPclXl, "set", "orientation", "1", "set", "duplex", "1", "set", "nup", "1,0,0", "save"}).code, 0);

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

// The Device page's OK keeps the application links in step with the
// profiles: a link to a profile the printer no longer has goes, the count
// with it.
TEST_F(HostProfiles, TheDevicePagesOkPrunesALinkToAMissingProfile) {
  Result r = Host({"profiles", kDemo, "add", "Linked", "for an application"});
  ASSERT_TRUE(r.code == 0 || r.err.find("already has") != std::string::npos) << r.out << r.err;
  r = Host({"profiles", kDemo, "list"});
  // The index of "Linked".
  const size_t at = r.out.find("  Linked  ");
  ASSERT_NE(at, std::string::npos) << r.out;
  const size_t lineStart = r.out.rfind('\n', at) + 1;
  const INT index = std::stoi(r.out.substr(lineStart, at - lineStart));
  auto link = [](const char* profile, const char* app, const char* file, INT n) {
    ProfileAppLink l{};
    std::snprintf(l.szProfileName, sizeof(l.szProfileName), "%s", profile);
    std::snprintf(l.szAppName, sizeof(l.szAppName), "%s", app);
    std::snprintf(l.szAppFileName, sizeof(l.szAppFileName), "%s", file);
    l.nProfileIndex = n;
    return l;
  };
  // A link to "Linked" and one to a profile of an index no profile has.
  const ProfileAppLink links[2] = {link("Linked", "Editor", "editor.exe", index),
                                   link("Gone", "Viewer", "viewer.exe", 25)};
  std::string hex;
  for (BYTE b : std::vector<BYTE>(reinterpret_cast<const BYTE*>(links), reinterpret_cast<const BYTE*>(links) + sizeof(links))) {
    static const char kDigits[] = "0123456789abcdef";
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  ASSERT_EQ(Host({"set-data", kDemo, kProfileAppDataValue, "--hex", hex}).code, 0);
  ASSERT_EQ(Host({"set-data", kDemo, kProfileAppCountValue, "--dword", "2"}).code, 0);
  const auto dir = std::filesystem::temp_directory_path() / "zvhost_profiles" / "device";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string actions = (dir / "actions.txt").string();
  std::ofstream(actions) << "ok\n";
  r = Host({"properties", kDemo, "--tab", "Device", "--png", dir.string(), "--actions", actions});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  r = Host({"data", kDemo});
  EXPECT_NE(r.out.find("ZvProfileAppCount              REG_DWORD       4  1 (0x00000001)"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("ZvProfileAppData               REG_BINARY    616"), std::string::npos) << r.out;
  std::filesystem::remove_all(dir);
}

namespace {

// A printer value as the spooler keeps it, or empty.
std::vector<BYTE> StoredValue(const char* printer, const char* name) {
  const std::u16string wide = zv::Utf8ToUtf16(printer);
  HANDLE h = nullptr;
  std::vector<BYTE> out;
  if (!OpenPrinterW(const_cast<LPWSTR>(wide.c_str()), &h, nullptr)) return out;
  DWORD type = 0, cb = 0;
  GetPrinterDataA(h, name, &type, nullptr, 0, &cb);
  if (cb) {
    out.resize(cb);
    if (GetPrinterDataA(h, name, &type, out.data(), cb, &cb) != ERROR_SUCCESS) out.clear();
  }
  ClosePrinter(h);
  return out;
}

// The demo printers in a state folder of their own, headless.
class HostProfilesOwnFolder : public zvtest::HeadlessStateFolder {
 protected:
  void SetUp() override {
    HeadlessStateFolder::SetUp();
    ASSERT_EQ(Host({"demo"}).code, 0);
  }
};

// The settings list agrees with the settings interface: a profile saved
// after one setting was changed through it (and the settings then put
// back) lists, under the heading of the changes, that setting's row with
// the value the interface read back, and no other row that compares
// settings; a change that moves another setting (a staple moves the job to
// the finisher's bin, pages per sheet turn collating on) lists that
// setting's row too. The paper is the
// heading's row; a profile with no change has the closing row only.
// A "*" in a row stands for a text the model's own string ids give (the
// stand-in's texts of those ids are not the bins' and the colour label's).
TEST_F(HostProfilesOwnFolder, EachSettingChangedThroughTheSettingsGivesItsOwnRow) {
  struct Case {
    const char* setting;
    const char* value;
    const char* readBack;         // `settings ... get`
    const char* paperRow;         // the heading's paper row
    std::vector<std::string> rows;  // under "[Changed from the defaults]"
  };
  const std::string closing = "*\t";  // a row without a value
  const Case cases[] = {
      {"paper", "9", "9", "Paper Size\tA4", {closing}},
      {"orientation", "2", "2", "Paper Size\tLetter", {"Orientation\tLandscape"}},
      {"duplex", "2", "2", "Paper Size\tLetter", {"Duplex:\tOn"}},
      // More than one page a sheet turns collating on.
      {"nup", "2,0,0", "2,0,0", "Paper Size\tLetter", {"Pages per Sheet\t2", "Collate:\tOn"}},
      {"color-mode", "2", "2,0", "Paper Size\tLetter", {"*\tGrayscale"}},
      {"copies", "3", "3", "Paper Size\tLetter", {"Copies\t3"}},
      {"output-bin", "1", "1", "Paper Size\tLetter", {"Output Bin\t*"}},
      {"staple", "1,1", "1,1", "Paper Size\tLetter", {"Output Bin\t*", "Staple:\tOn"}},
      {"job-storage", "1", "1,0", "Paper Size\tLetter", {"Proof and Hold:\tOn"}},
  };
  auto lines = [](const std::string& out) {
    std::vector<std::string> v;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) v.push_back(line);
    return v;
  };
  auto matches = [](const std::string& want, const std::string& row) {
    const size_t star = want.find('*');
    if (star == std::string::npos) return want == row;
    const std::string head = want.substr(0, star), tail = want.substr(star + 1);
    // The star is a text of one column: no tab, not empty.
    if (row.size() <= head.size() + tail.size() || row.compare(0, head.size(), head) != 0 ||
        row.compare(row.size() - tail.size(), tail.size(), tail) != 0)
      return false;
    return row.substr(head.size(), row.size() - head.size() - tail.size()).find('\t') == std::string::npos;
  };
  // "NAME = VALUE" of `settings ... get NAME`: the value.
  auto get = [&](const char* setting) {
    const Result r = Host({"settings", kDemo, "get", setting});
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string prefix = std::string(setting) + " = ";
    EXPECT_EQ(r.out.rfind(prefix, 0), 0u) << r.out;
    std::string value = r.out.size() > prefix.size() ? r.out.substr(prefix.size()) : std::string();
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  };
  // The document finisher, which stapling needs.
  ASSERT_EQ(Host({"settings", kDemo, "set", "installed-options", "2", "save"}).code, 0);
  // The page's first use makes the factory default profile, which the list
  // compares with.
  Result r = Host({"profiles", kDemo, "run", "--png", folder_.string()});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  // The settings as they were, put back in the reverse order (the bin after
  // the staple that moved it), collating last.
  std::vector<std::string> putBack{"settings", kDemo};
  for (auto it = std::rbegin(cases); it != std::rend(cases); ++it) {
    putBack.insert(putBack.end(), {"set", it->setting, get(it->setting)});
  }
  putBack.insert(putBack.end(), {"set", "collate", get("collate"), "save"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    r = Host({"settings", kDemo, "set", c.setting, c.value, "save"});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(get(c.setting), c.readBack);
    const std::string name = std::string("One ") + c.setting;
    r = Host({"profiles", kDemo, "add", name});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    r = Host(putBack);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    r = Host({"profiles", kDemo, "show", name});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    const std::vector<std::string> rows = lines(r.out);
    EXPECT_NE(std::find(rows.begin(), rows.end(), c.paperRow), rows.end()) << r.out;
    const auto heading = std::find(rows.begin(), rows.end(), "[Changed from the defaults]\t");
    ASSERT_NE(heading, rows.end()) << r.out;
    const std::vector<std::string> changed(heading + 1, rows.end());
    ASSERT_EQ(changed.size(), c.rows.size()) << r.out;
    for (size_t i = 0; i < changed.size(); ++i) EXPECT_TRUE(matches(c.rows[i], changed[i])) << changed[i];
  }
}

// A form assignment made in the Device page's dialog travels with a profile
// saved on the Profile page as it was written: the exported ".zvp" file holds the "JtFormToTray"
// bytes the dialog wrote, and the profile imported on the PCL XL printer and
// applied there writes the same bytes.
TEST_F(HostProfilesOwnFolder, AFormAssignmentTravelsUnchangedThroughAProfileFile) {
  const std::string actions = (folder_ / "assign.txt").string();
  std::ofstream(actions) << "select 1503 1\nselect 1192 2\nok\ncancel\n";
  Result r = Host({"properties", kDemo, "--tab", "Device", "--dialog", "form-to-tray", "--actions", actions});
  ASSERT_EQ(r.code, 3) << r.out << r.err;  // the sheet's cancel
  const std::vector<BYTE> assigned = StoredValue(kDemo, "JtFormToTray");
  ASSERT_FALSE(assigned.empty());
  ASSERT_EQ(assigned.size() % 4, 0u) << "4 bytes a listed source";
  // The second listed source (record 1) holds form 2.
  ASSERT_GE(assigned.size(), 8u);
  EXPECT_EQ(std::vector<BYTE>(assigned.begin() + 4, assigned.begin() + 8), (std::vector<BYTE>{1, 0, 2, 0}));

  // Saved as a profile through the Profile page's add dialog, which keeps
  // the printer values a profile carries.
  const std::string saveAs = (folder_ / "save-as.txt").string();
  std::ofstream(saveAs) << "type 1038 Forms\nok\n";
  r = Host({"profiles", kDemo, "save-as", "--actions", saveAs});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  const std::string file = (folder_ / "forms.zvp").string();
  r = Host({"profiles", kDemo, "export", file, "Forms"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;

  // The file's value entry of that name and the bytes after it.
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string wanted("JtFormToTray", sizeof("JtFormToTray"));  // with its NUL
  const auto at = std::search(bytes.begin(), bytes.end(), wanted.begin(), wanted.end());
  ASSERT_NE(at, bytes.end()) << "the profile file holds the assignment";
  const size_t offset = static_cast<size_t>(at - bytes.begin());
  ASSERT_LE(offset + sizeof(ProfileValueEntry), bytes.size());
  ProfileValueEntry entry{};
  std::memcpy(&entry, bytes.data() + offset, sizeof(entry));
  EXPECT_EQ(entry.dwType, static_cast<DWORD>(REG_BINARY));
  ASSERT_EQ(entry.dwSize, assigned.size());
  ASSERT_LE(offset + sizeof(entry) + entry.dwSize, bytes.size());
  const auto* pValue = reinterpret_cast<const BYTE*>(bytes.data() + offset + sizeof(entry));
  EXPECT_EQ(std::vector<BYTE>(pValue, pValue + entry.dwSize), assigned);

  EXPECT_TRUE(StoredValue(kPclXl, "JtFormToTray").empty());
  r = Host({"profiles", kPclXl, "import", file, "Forms"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  ASSERT_EQ(Host({"profiles", kPclXl, "apply", "Forms"}).code, 0);
  EXPECT_EQ(StoredValue(kPclXl, "JtFormToTray"), assigned);
}

}  // namespace
