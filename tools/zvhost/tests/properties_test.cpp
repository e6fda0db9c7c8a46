// `zvhost properties`: the demo printer's sheets without a display (the
// device sheet has no page yet, the document sheet the Job page), the names
// of the page pictures, and the command's errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <filesystem>
#include <fstream>

#include "host_process.h"
#include "host_run.h"
#include "platform/fs.h"
#include "platform/spooler.h"
#include "platform/ui_snapshot.h"
#include "headless_state_folder.h"
#include "properties_command.h"
#include "spooler_defaults.h"

using hosttest::Host;
using hosttest::Result;

namespace {

class ZvHostProperties : public zvtest::HeadlessStateFolder {};

TEST_F(ZvHostProperties, BothSheetsOfTheDemoPrinterAndTheErrors) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  // The device settings show the Device page: its picture is written.
  const Result device = Host({"properties", "Morvade Demo Printer"});
  EXPECT_EQ(device.code, 0) << device.err;
  EXPECT_NE(device.out.find("page-01-Device.png"), std::string::npos) << device.out;
  // The document sheet has the Basic page first, then the Layout page.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zv-properties-layout";
  std::filesystem::remove_all(dir);
  const Result doc = Host({"properties", "Morvade Demo Printer", "--document", "--png", dir.string()});
  EXPECT_EQ(doc.code, 0) << doc.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "page-01-Quick_Print.png")) << doc.out;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "page-02-Basic.png")) << doc.out;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "page-03-Layout.png")) << doc.out;
  std::filesystem::remove_all(dir);
  EXPECT_EQ(Host({"properties"}).code, 2);
  EXPECT_EQ(Host({"properties", "Morvade Demo Printer", "--bogus"}).code, 2);
  EXPECT_EQ(Host({"properties", "Morvade Demo Printer", "--tab"}).code, 2);
  const Result unknown = Host({"properties", "No Such Printer", "--document"});
  EXPECT_EQ(unknown.code, 1);
  EXPECT_NE(unknown.err.find("No Such Printer"), std::string::npos) << unknown.err;
  EXPECT_NE(Host({"--help"}).out.find("properties <printer> [--document|--application] [--png <dir>] [--tab <name>]"),
            std::string::npos);
}

// The Job page (the last of the document sheet), by its title and by its
// tab id, as a picture named by its title.
TEST_F(ZvHostProperties, TheJobPageOfTheDocumentSheetBecomesAPicture) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zv-properties-job-test";
  std::filesystem::remove_all(dir);
  for (const char* tab : {"Job", "6005"}) {
    const std::filesystem::path out = dir / tab;
    const Result r = Host({"properties", "Morvade Demo Printer", "--document", "--tab", tab, "--png", out.string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(out / "page-07-Job.png")) << r.out;
    EXPECT_GT(std::filesystem::file_size(out / "page-07-Job.png"), 1000u) << tab;
  }
  std::filesystem::remove_all(dir);
}

// The Basic page follows the settings interface: after orientation 2 is
// saved its picture differs from the portrait one, and its radios say so.
TEST_F(ZvHostProperties, TheBasicPageShowsTheSavedOrientation) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::string printer = "Morvade Demo Printer";
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zv-properties-basic";
  std::filesystem::remove_all(dir);
  const Result portrait = Host({"properties", printer, "--document", "--tab", "Basic", "--png", (dir / "p").string()});
  ASSERT_EQ(portrait.code, 0) << portrait.err;
  ASSERT_TRUE(std::filesystem::is_regular_file(dir / "p" / "page-02-Basic.png")) << portrait.out;
  ASSERT_EQ(Host({"settings", printer, "set", "orientation", "2", "save"}).code, 0);
  const std::filesystem::path actions = dir / "print.txt";
  std::ofstream(actions) << "print 1011\nprint 1518\ncancel\n";
  const Result landscape = Host({"properties", printer, "--document", "--tab", "Basic", "--png", (dir / "l").string(),
                                 "--actions", actions.string()});
  // The actions end with the sheet's Cancel.
  ASSERT_EQ(landscape.code, 3) << landscape.err;
  EXPECT_NE(landscape.out.find("1518 text= check=1"), std::string::npos) << landscape.out;
  EXPECT_NE(landscape.out.find("1011 text= check=0"), std::string::npos) << landscape.out;
  std::ifstream a(dir / "p" / "page-02-Basic.png", std::ios::binary), b(dir / "l" / "page-02-Basic.png", std::ios::binary);
  const std::string pa((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
  const std::string pb((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(pb.empty());
  EXPECT_NE(pa, pb);
  std::filesystem::remove_all(dir);
}

// The PCL5e printer prints black only: its Basic page shows monochrome
// chosen and colour not to be chosen, and its settings say monochrome; the
// PCL5c printer of the same colour model keeps colour.
TEST_F(ZvHostProperties, TheMonochromeLanguagesPrinterShowsMonochrome) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::filesystem::path actions = std::filesystem::temp_directory_path() / "zv-properties-colour.txt";
  std::ofstream(actions) << "print 1828\nprint 1083\ncancel\n";
  const struct {
    const char* printer;
    const char* colour;
    const char* mono;
    const char* setting;
  } cases[] = {
      {"Morvade PCL5e Printer", "1828 text=&Color check=0 enabled=0", "1083 text=Grayscale check=1 enabled=0",
       "color-mode = 2,0\n"},
      {"Morvade PCL5c Printer", "1828 text=&Color check=1 enabled=1", "1083 text=Grayscale check=0 enabled=1",
       "color-mode = 0,0\n"},
  };
  for (const auto& c : cases) {
    const Result r = Host({"properties", c.printer, "--document", "--tab", "Basic", "--actions", actions.string()});
    EXPECT_EQ(r.code, 3) << r.err;  // the actions' cancel
    EXPECT_NE(r.out.find(c.colour), std::string::npos) << c.printer << "\n" << r.out;
    EXPECT_NE(r.out.find(c.mono), std::string::npos) << c.printer << "\n" << r.out;
    EXPECT_EQ(Host({"settings", c.printer, "get", "color-mode"}).out, c.setting) << c.printer;
  }
  std::filesystem::remove(actions);
}

// Writes an actions file of the test's own.
std::string ActionsFile(const std::string& name, const std::string& text) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / ("zv-actions-" + name + ".txt");
  std::ofstream(file) << text;
  return file.string();
}

TEST_F(ZvHostProperties, ActionsOnTheLayoutPageReachTheSettingsAndBack) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::string printer = "Morvade Demo Printer";
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zv-properties-actions";
  std::filesystem::remove_all(dir);
  // Pages per sheet on with 4 pages, the sheet's OK: the interface reads 4.
  const Result set = Host({"properties", printer, "--document", "--tab", "Layout", "--png", dir.string(), "--actions",
                           ActionsFile("nup4", "# four pages a sheet\ncheck 1338 1\nselect 1128 1\npng chosen\nok\n")});
  ASSERT_EQ(set.code, 0) << set.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "page-03-Layout.png")) << set.out;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "chosen.png")) << set.out;
  EXPECT_NE(Host({"settings", printer, "get", "nup"}).out.find("nup = 4"), std::string::npos);
  // Cancel leaves the defaults (exit status 3: cancelled).
  ASSERT_EQ(Host({"properties", printer, "--document", "--tab", "Layout", "--png", dir.string(), "--actions",
                  ActionsFile("cancel", "check 1338 0\ncancel\n")})
                .code,
            3);
  EXPECT_NE(Host({"settings", printer, "get", "nup"}).out.find("nup = 4"), std::string::npos);
  // The interface's setting shows on the page.
  ASSERT_EQ(Host({"settings", printer, "set", "nup", "9", "save"}).code, 0);
  const Result shown = Host({"properties", printer, "--document", "--tab", "Layout", "--png", dir.string(),
                             "--actions", ActionsFile("print", "print 1128\nprint 1338\n")});
  // A file that ends without OK cancels.
  ASSERT_EQ(shown.code, 3) << shown.err;
  EXPECT_NE(shown.out.find("1128 text=9 check=0 enabled=1"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("1338 text=Pages per Sheet (N-up) check=1 enabled=1"), std::string::npos) << shown.out;
  // Usage errors name their line.
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"unknown verb", "print 1128\n# fine\nbogus 1\n", "line 3: unknown action 'bogus'"},
      {"unknown control", "print 4242\n", "line 1: the active window has no control 4242"},
      {"check needs 0 or 1", "check 1338 2\n", "line 1: check needs 0 or 1"},
      {"png names a plain file", "png ../x\n", "line 1: png needs a picture name"},
  };
  for (const Case& c : cases) {
    const Result r = Host({"properties", printer, "--document", "--tab", "Layout", "--png", dir.string(), "--actions",
                           ActionsFile("bad", c.text)});
    EXPECT_EQ(r.code, 2) << c.what;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
  }
  std::filesystem::remove_all(dir);
}

// The stand-in's default Quick Print description cut to the named tiles, in
// the order given.
std::string DescriptionWith(const std::vector<std::string>& names) {
  std::ifstream in(std::filesystem::path(ZV_SOURCE_DIR) / "standin/resource_module/resources/gui_default.xml",
                   std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t first = all.find("<GroupBox "), close = all.rfind("</Window>");
  if (first == std::string::npos || close == std::string::npos) return {};
  std::string out = all.substr(0, first);
  for (const std::string& name : names) {
    const size_t at = all.find("<GroupBox name=\"" + name + "\">");
    const size_t stop = at == std::string::npos ? at : all.find("</GroupBox>", at);
    if (stop == std::string::npos) return {};
    out += all.substr(at, stop + 11 - at) + "\n";
  }
  return out + all.substr(close);
}

// With "IsExternalData" 1 the demo printer's Quick Print page takes its
// tiles from the description file beside its configuration file: a file of
// the Duplex and Orientation tiles gives those and no other; a malformed
// file, or none, a page without tiles. The page is shown in every case.
TEST_F(ZvHostProperties, TheQuickPrintTilesComeFromTheDescriptionFileBesideTheConfiguration) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::string printer = "Morvade Demo Printer";
  ASSERT_EQ(Host({"set-data", printer, "IsExternalData", "--dword", "1"}).code, 0);
  const std::filesystem::path file = zv::fs::ToHostPath(zv::spooler::DriverDirectory()) / "VQDG84RE.xml";
  const std::string twoTiles = DescriptionWith({"Duplex", "Orientation"});
  ASSERT_NE(twoTiles.find("name=\"Orientation\""), std::string::npos);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zv-properties-description";
  struct Row {
    const char* what;
    const char* bytes;  // null: no file
    std::vector<int> shown, absent;
  };
  // Tiles by control id: orientation 1944, collate 1008, pages per sheet
  // 1963, staple 1972 (the sheet's panel has controls of the duplex and
  // colour tiles' ids of its own, so those are not asked for).
  const Row rows[] = {
      {"two tiles", twoTiles.c_str(), {1944}, {1008, 1963, 1972}},
      {"malformed", "<Window><GroupBox", {}, {1944, 1008, 1963}},
      {"no file", nullptr, {}, {1944, 1963}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    std::filesystem::remove(file);
    if (r.bytes) std::ofstream(file, std::ios::binary) << r.bytes;
    std::filesystem::remove_all(dir);
    for (int id : r.shown) {
      const Result shown = Host({"properties", printer, "--document", "--tab", "Quick Print", "--png", dir.string(),
                                 "--actions", ActionsFile("tile", "print " + std::to_string(id) + "\ncancel\n")});
      EXPECT_EQ(shown.code, 3) << id << ": " << shown.err;  // the actions' cancel
      EXPECT_NE(shown.out.find(std::to_string(id) + " text="), std::string::npos) << id << ": " << shown.out;
    }
    for (int id : r.absent) {
      const Result absent = Host({"properties", printer, "--document", "--tab", "Quick Print", "--png", dir.string(),
                                  "--actions", ActionsFile("tile", "print " + std::to_string(id) + "\ncancel\n")});
      EXPECT_NE(absent.code, 0) << id;
      EXPECT_NE(absent.err.find("no control " + std::to_string(id)), std::string::npos) << id << ": " << absent.err;
    }
    // The page itself is there and becomes its picture.
    const Result page = Host({"properties", printer, "--document", "--tab", "Quick Print", "--png", dir.string()});
    EXPECT_EQ(page.code, 0) << page.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "page-01-Quick_Print.png")) << page.out;
  }
  std::filesystem::remove(file);
  std::filesystem::remove_all(dir);
}

// The Job page's choices reach the printer's default settings through OK:
// the custom job name and its text.
TEST_F(ZvHostProperties, TheJobPagesCustomNameIsSavedByOk) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::string printer = "Morvade Demo Printer";
  auto get = [&](const char* name) { return Host({"settings", printer, "get", name}).out; };
  ASSERT_NE(get("job-name").find("job-name = 1"), std::string::npos);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zv-properties-job-name";
  std::filesystem::remove_all(dir);
  const Result r = Host({"properties", printer, "--document", "--tab", "Job", "--png", dir.string(), "--actions",
                         ActionsFile("jobname", "check 23113 1\ntype 23114 Monthly run\nprint 23113\nok\n")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("23113 text=") , std::string::npos) << r.out;
  EXPECT_NE(get("job-name").find("job-name = 2"), std::string::npos) << get("job-name") << r.out;
  EXPECT_NE(get("job-name-text").find("Monthly run"), std::string::npos) << get("job-name-text");
  std::filesystem::remove_all(dir);
}

// The demo printer with the test tabs as a second feature-set module.
void AddTestTabs() {
  const std::filesystem::path folder = zv::fs::ToHostPath(zv::spooler::DriverDirectory());
  std::filesystem::copy_file(std::filesystem::path(ZV_TEST_MODULE_DIR) / "ZvTestTabs.DLL", folder / "ZvTestTabs.DLL",
                             std::filesystem::copy_options::overwrite_existing);
  std::string hex = "a0000000";
  auto text = [&](const std::string& s, size_t width) {
    static const char* digits = "0123456789abcdef";
    for (size_t i = 0; i < width; ++i) {
      const unsigned char c = i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
      hex += digits[c >> 4];
      hex += digits[c & 15];
    }
  };
  text("ZvTestTabs.DLL", 32);
  text("", 64);
  text("CZvTestTabs", 32);
  hex += "00000000" "00010000" "00000000" "0000000000000300" "00000000" "00000000";
  ASSERT_EQ(hex.size(), 320u);
  const Result r = Host({"set-data", "Morvade Demo Printer", "FeatureSet2", "--hex", hex});
  ASSERT_EQ(r.code, 0) << r.err;
}

TEST_F(ZvHostProperties, EachPageOfTheTestTabsBecomesAPicture) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  AddTestTabs();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zv-properties-test";
  std::filesystem::remove_all(dir);
  const Result doc = Host({"properties", "Morvade Demo Printer", "--document", "--png", dir.string()});
  EXPECT_EQ(doc.code, 0) << doc.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "page-01-Quick_Print.png")) << doc.out;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "page-02-Basic.png")) << doc.out;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "page-03-Layout.png")) << doc.out;
  const Result dev = Host({"properties", "Morvade Demo Printer", "--png", (dir / "device").string()});
  EXPECT_EQ(dev.code, 0) << dev.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "device" / "page-01-Device.png")) << dev.out;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "device" / "page-02-Render.png")) << dev.out;
  // --tab by tab id: that page only, under its position.
  const Result one = Host({"properties", "Morvade Demo Printer", "--document", "--tab", "6001", "--png",
                           (dir / "one").string()});
  EXPECT_EQ(one.code, 0) << one.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "one" / "page-03-Layout.png"));
  EXPECT_FALSE(std::filesystem::exists(dir / "one" / "page-02-Basic.png"));
  const Result unknown = Host({"properties", "Morvade Demo Printer", "--document", "--tab", "Nope"});
  EXPECT_EQ(unknown.code, 2);
  EXPECT_NE(unknown.err.find("\"Basic\", \"Layout\""), std::string::npos) << unknown.err;
  // Without --png the pictures go to the state folder, and the command says where.
  const Result state = Host({"properties", "Morvade Demo Printer", "--document"});
  EXPECT_EQ(state.code, 0) << state.err;
  EXPECT_NE(state.out.find("The pictures are in "), std::string::npos) << state.out;
  std::filesystem::remove_all(dir);
}

TEST_F(ZvHostProperties, LayoutDialogsOpenOnlyWhereThePageOffersTheirButton) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::string printer = "Morvade Demo Printer";
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* said;  // in the error output
  };
  const Case cases[] = {
      {{"--document", "--tab", "Layout", "--dialog", "bogus"}, 2, "poster, booklet, gutter, custom-paper"},
      {{"--document", "--tab", "Layout", "--dialog"}, 2, "--dialog needs"},
      {{"--dialog", "gutter"}, 2, "--document --tab Layout"},
      {{"--document", "--dialog", "gutter"}, 2, "--document --tab Layout"},
      {{"--document", "--tab", "Job", "--dialog", "gutter"}, 2, "--document --tab Layout"},
      // With the poster module installed the poster group shows, its
      // button disabled while the page's settings leave no poster.
      {{"--document", "--tab", "Layout", "--dialog", "poster"}, 1,
       "the poster settings button (1339) of the Layout page is disabled"},
      {{"--document", "--tab", "6001", "--dialog", "poster"}, 1,
       "the poster settings button (1339) of the Layout page is disabled"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"properties", printer};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = Host(args);
    EXPECT_EQ(r.code, c.code) << c.said << ": " << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  }
  // A refused dialog writes the page's picture and no dialog picture.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zv-properties-dialog";
  std::filesystem::remove_all(dir);
  const Result r =
      Host({"properties", printer, "--document", "--tab", "Layout", "--dialog", "poster", "--png", dir.string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "page-03-Layout.png")) << r.out;
  EXPECT_FALSE(std::filesystem::exists(dir / "dialog-poster.png"));
  std::filesystem::remove_all(dir);
}

TEST_F(ZvHostProperties, TheCustomPaperDialogStoresWhatItsActionsMadeAndShowsHeadless) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::string printer = "Morvade Demo Printer";
  ASSERT_EQ(Host({"settings", printer, "set", "units", "2", "save"}).code, 0);
  // Headless without actions: the dialog's picture, then both are cancelled.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zv-properties-custom-paper";
  std::filesystem::remove_all(dir);
  Result r = Host({"properties", printer, "--document", "--tab", "Layout", "--dialog", "custom-paper", "--png",
                   dir.string()});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "dialog-custom-paper.png")) << r.out;
  EXPECT_EQ(r.out.find("saved as its default"), std::string::npos) << r.out;
  EXPECT_EQ(Host({"settings", printer, "get", "custom-sizes"}).out, "custom-sizes = 0\n");
  std::filesystem::remove_all(dir);
  // New, 250 by 180 mm typed, one step of 5 tenths on the length, Save, the
  // dialog's OK and the sheet's.
  const std::filesystem::path actions = std::filesystem::temp_directory_path() / "zv-custom-paper-actions.txt";
  {
    std::ofstream f(actions);
    f << "click 1016\ntype 1061 250\ntype 1509 180\nspin 1816 5\nclick 1341\nprint 1061\nok\nok\n";
  }
  r = Host({"properties", printer, "--document", "--tab", "Layout", "--dialog", "custom-paper", "--actions",
            actions.string()});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("1061 text=250.5 check=0 enabled=1"), std::string::npos) << r.out;
  EXPECT_EQ(Host({"settings", printer, "get", "custom-sizes"}).out,
            "custom-sizes = 1\n\"Custom_01\" 1800 x 2505 0.1mm *\n");
  std::filesystem::remove(actions);
}

// The Device page's PDL button opens the PDL setting dialog; its actions
// run on it: the first entry (PCL XL) chosen, the dialog's OK and the
// sheet's change the PDL the settings interface answers.
TEST_F(ZvHostProperties, ThePdlSettingDialogChangesThePdlFromTheDevicePage) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::string printer = "Morvade Demo Printer";
  ASSERT_EQ(Host({"settings", printer, "get", "pdl"}).out, "pdl = 3\n");
  const std::filesystem::path actions = std::filesystem::temp_directory_path() / "zv-pdl-setting-actions.txt";
  {
    std::ofstream f(actions);
    f << "click 1341\nprint 1046\nselect 1046 0\nprint 1046\nok\nok\n";
  }
  const Result r = Host({"properties", printer, "--tab", "Device", "--actions", actions.string()});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("1046 text=PostScript check=0 enabled=1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("1046 text=PCL XL check=0 enabled=1"), std::string::npos) << r.out;
  EXPECT_EQ(Host({"settings", printer, "get", "pdl"}).out, "pdl = 0\n");
  std::filesystem::remove(actions);
}

// The Job page's PIN button opens the private-print PIN dialog; its
// actions run on it. With private print chosen on the page, the typed PIN
// is stored enciphered as the 5-byte "JobId", shown (hidden) on the page
// and offered again the next time.
TEST_F(ZvHostProperties, TheJobPagesPinButtonStoresThePrivatePrintPin) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::string printer = "Morvade Demo Printer";
  const std::filesystem::path actions = std::filesystem::temp_directory_path() / "zv-pin-actions.txt";
  auto run = [&](const char* text) {
    {
      std::ofstream f(actions);
      f << text;
    }
    return Host({"properties", printer, "--document", "--tab", "Job", "--actions", actions.string()});
  };
  Result r = run("select 23110 4\nclick 23153\nprint 5228\ntype 5228 8642\nok\nprint 23111\nok\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("5228 text=0000 check=0 enabled=1"), std::string::npos) << "the default PIN\n" << r.out;
  EXPECT_NE(r.out.find("23111 text=8642 check=0 enabled=1"), std::string::npos) << r.out;
  EXPECT_EQ(Host({"settings", printer, "get", "job-storage"}).out, "job-storage = 3,0\n");
  const Result data = Host({"data", printer});
  const size_t at = data.out.find("JobId ");
  ASSERT_NE(at, std::string::npos) << data.out;
  const std::string line = data.out.substr(at, data.out.find('\n', at) - at);
  EXPECT_NE(line.find("REG_SZ          5 "), std::string::npos) << line;
  EXPECT_EQ(line.find("38 36 34 32"), std::string::npos) << "never in clear: " << line;
  r = run("click 23153\nprint 5228\ncancel\ncancel\n");
  EXPECT_NE(r.out.find("5228 text=8642 check=0 enabled=1"), std::string::npos) << r.out;
  std::filesystem::remove(actions);
}

// With job accounting by a fixed code, the Job page's client button opens
// the client settings: the code typed there is kept as the printer's own
// ("ZvJobAccountClient", the demo printer being local), never in the
// setup record; the setup's code typed again removes it.
TEST_F(ZvHostProperties, TheJobPagesClientButtonKeepsTheComputersOwnCode) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::string printer = "Morvade Demo Printer";
  Result r = Host({"settings", printer, "set", "accounting", "1", "set", "account-code", "-", "save"}, "1357913\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::filesystem::path actions = std::filesystem::temp_directory_path() / "zv-client-actions.txt";
  auto run = [&](const char* text) {
    {
      std::ofstream f(actions);
      f << text;
    }
    return Host({"properties", printer, "--document", "--tab", "Job", "--actions", actions.string()});
  };
  auto value = [&]() {
    const Result data = Host({"data", printer});
    const size_t at = data.out.find("ZvJobAccountClient ");
    return at == std::string::npos ? std::string() : data.out.substr(at, data.out.find('\n', at) - at);
  };
  r = run("print 23154\nclick 23154\nprint 5126\ntype 5128 2468024\nok\nok\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("23154 text=C&lient Settings... check=0 enabled=1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("5126 text=Use Specific Account ID"), std::string::npos) << r.out;
  const std::string line = value();
  // 16 bytes, and zvhost shows no code.
  EXPECT_NE(line.find("REG_BINARY     16 "), std::string::npos) << line;
  EXPECT_EQ(line.find("32 34 36 38"), std::string::npos) << line;
  EXPECT_EQ(Host({"settings", printer, "get", "accounting"}).out, "accounting = 1\n");
  r = run("click 23154\ntype 5128 1357913\nok\nok\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(value(), "") << "the setup's code is no override";
  std::filesystem::remove(actions);
}

// The Device page through the sheet as a person uses it: a tick on the hard
// disk of the installed-options tree enables Apply; OK, or Apply and then
// Cancel, saves the setup record, which the settings interface reads back;
// Apply is disabled again once applied, and a sheet left as it was keeps
// Apply disabled.
TEST_F(ZvHostProperties, TheDevicePageSavesItsSetupThroughTheSheet) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::string printer = "Morvade Demo Printer";
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zv-properties-device";
  constexpr long long kHardDisk = 1 << 3;  // the demo model's fourth device option
  auto installed = [&] {
    const Result r = Host({"settings", printer, "get", "installed-options"});
    const std::string key = "installed-options = ";
    const size_t at = r.out.find(key);
    return r.code == 0 && at != std::string::npos ? std::stoll(r.out.substr(at + key.size())) : -1;
  };
  const long long before = installed();
  ASSERT_GE(before, 0);
  ASSERT_EQ(before & kHardDisk, 0);
  const struct {
    const char* actions;
    const char* applyShown;  // the Apply button at each print
    long long after;
    int code;  // Cancel after Apply still counts as saved
  } cases[] = {
      {"print 12321\nok\n", "enabled=0", before, 0},
      {"print 12321\ntick 1214 3\nprint 12321\nok\n", "enabled=0enabled=1", before | kHardDisk, 0},
      {"tick 1214 3\nprint 12321\nclick 12321\ncancel\n", "enabled=1", before, 0},
      {"tick 1214 3\ncancel\n", "", before, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.actions);
    const Result r = Host({"properties", printer, "--tab", "Device", "--png", dir.string(), "--actions",
                           ActionsFile("device", c.actions)});
    ASSERT_EQ(r.code, c.code) << r.err;
    std::string shown;
    for (size_t at = r.out.find("12321 text=&Apply check=0 "); at != std::string::npos;
         at = r.out.find("12321 text=&Apply check=0 ", at + 1))
      shown += r.out.substr(at + 26, 9);
    EXPECT_EQ(shown, c.applyShown) << r.out;
    EXPECT_EQ(installed(), c.after);
  }
  std::filesystem::remove_all(dir);
}

// The device settings' Render page: its picture, one entry per render
// module record ("Render1" of the demo and a second record made from it),
// the stored module chosen; choosing the second and OK store its number in
// the setup record (+200). The device sheet still opens on the Device page.
TEST_F(ZvHostProperties, TheRenderPageListsTheModulesAndStoresTheOneChosen) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::string printer = "Morvade Demo Printer";
  const std::u16string wide = u"Morvade Demo Printer";
  HANDLE hPrinter = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(wide.c_str()), &hPrinter, &all));
  auto read = [&](const char16_t* value) {
    std::vector<BYTE> bytes(8192);
    DWORD type = 0, cb = 0;
    if (GetPrinterDataW(hPrinter, const_cast<LPWSTR>(value), &type, bytes.data(), static_cast<DWORD>(bytes.size()),
                        &cb) != ERROR_SUCCESS)
      return std::vector<BYTE>{};
    bytes.resize(cb);
    return bytes;
  };
  const std::vector<BYTE> first = read(u"Render1");
  ASSERT_FALSE(first.empty());
  ASSERT_EQ(SetPrinterDataW(hPrinter, const_cast<LPWSTR>(u"Render2"), REG_BINARY, const_cast<BYTE*>(first.data()),
                            static_cast<DWORD>(first.size())),
            static_cast<DWORD>(ERROR_SUCCESS));
  const std::vector<BYTE> before = read(u"Setup");
  ASSERT_GT(before.size(), 200u);
  ASSERT_EQ(before[200], 1) << "the demo's setup names its first render module";

  const std::filesystem::path dir = folder_ / "render-png";
  const Result shown = Host({"properties", printer, "--tab", "Render", "--png", dir.string()});
  ASSERT_EQ(shown.code, 0) << shown.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "page-02-Render.png")) << shown.out;

  const Result opened = Host({"properties", printer, "--actions", ActionsFile("device-first", "print 1214\ncancel\n")});
  EXPECT_NE(opened.out.find("1214 text="), std::string::npos) << "the Device page's option tree: " << opened.out;

  const Result chosen = Host({"properties", printer, "--tab", "Render", "--actions",
                              ActionsFile("render", "print 1130\nselect 1130 1\nprint 1130\nok\n")});
  ASSERT_EQ(chosen.code, 0) << chosen.err;
  EXPECT_EQ(chosen.out.substr(0, chosen.out.find("Page picture")),
            "1130 text=Raster render module check=0 enabled=1\n1130 text=Raster render module check=0 enabled=1\n");
  const std::vector<BYTE> after = read(u"Setup");
  ASSERT_GT(after.size(), 200u);
  EXPECT_EQ(after[200], 2);
  ClosePrinter(hPrinter);
}

TEST(ZvHostPropertiesNames, PagePicturesKeepLettersDigitsDashAndUnderscore) {
  EXPECT_EQ(zvhost::PagePictureName(2, u"Quick Print"), "page-02-Quick_Print.png");
  EXPECT_EQ(zvhost::PagePictureName(1, u"Basic"), "page-01-Basic.png");
  EXPECT_EQ(zvhost::PagePictureName(12, u"a-b_c/d.e\u00e9"), "page-12-a-b_c_d_e_.png");
}

// The project's test tab module installs through its own install command:
// `zvhost add-module` reports it done and active, and the document sheet
// then shows the module's Basic tab (its check box and options) as the
// Basic page; after `remove-module` the sheet shows the driver's own Basic
// page again.
TEST_F(ZvHostProperties, TheTestTabModuleInstallsAndShowsItsTab) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zv-properties-test-tabs";
  std::filesystem::remove_all(dir);
  auto basicPage = [&](const char* name) {
    const std::filesystem::path out = dir / name;
    const Result r = Host({"properties", "Morvade Demo Printer", "--document", "--png", out.string()});
    EXPECT_EQ(r.code, 0) << r.err;
    std::ifstream in(out / "page-02-Basic.png", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const std::string own = basicPage("own");
  ASSERT_FALSE(own.empty());

  Result r = Host({"add-module", "Morvade Demo Printer", ZV_TEST_MODULE_DIR "/ZvTestTabs.DLL"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Install command (601): status 0 (done)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("State: 901 (active)"), std::string::npos) << r.out;
  r = Host({"modules", "Morvade Demo Printer"});
  // After the watermark (2), poster (3), profile (4) and red-stamp (5)
  // modules the printer installs.
  EXPECT_NE(r.out.find("FeatureSet6: \"ZvTestTabs.DLL\", kind 6000, active, version"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("ZvTestTabs.DLL\", kind 6000, active, standard"), std::string::npos)
      << "not a module of the driver package: " << r.out;
  const std::string tabs = basicPage("tabs");
  ASSERT_FALSE(tabs.empty());
  EXPECT_NE(tabs, own) << "the module's tab is the Basic page";

  r = Host({"remove-module", "Morvade Demo Printer", "ZvTestTabs.DLL"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("State: 903 (not installed)"), std::string::npos) << r.out;
  EXPECT_EQ(basicPage("removed"), own);
  std::filesystem::remove_all(dir);
}

}  // namespace

// The Publishing page of the demo printer: its picture, cover mode turned
// on by its check box and a typed insert list stored by OK, as the
// settings interface then reads them; a letter typed into the list is
// refused and the list kept.
TEST_F(ZvHostProperties, ThePublishingPageSetsCoversAndInsertPages) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::string printer = "Morvade Demo Printer";
  auto get = [&](const char* name) { return Host({"settings", printer, "get", name}).out; };
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zv-properties-publishing";
  std::filesystem::remove_all(dir);
  Result r = Host({"properties", printer, "--document", "--tab", "Publishing", "--png", dir.string()});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "page-06-Publishing.png")) << r.out;
  EXPECT_NE(get("covers").find("covers = 0"), std::string::npos) << get("covers");
  r = Host({"properties", printer, "--document", "--tab", "Publishing", "--actions",
            ActionsFile("covers", "check 1255 1\nok\n")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(get("covers").find("covers = 1"), std::string::npos) << get("covers");
  r = Host({"properties", printer, "--document", "--tab", "Publishing", "--actions",
            ActionsFile("inserts", "check 1338 1\ntype 1403 3, 7-9\ntype 1403 3, 7-9x\nprint 1403\nok\n")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("1403 text=3, 7-9 "), std::string::npos) << r.out;
  EXPECT_NE(get("inserts").find("inserts = 1,3,7,8,9,0"), std::string::npos) << get("inserts");
  std::filesystem::remove_all(dir);
}

namespace {

// The Imaging page's dialogs over the Basic page: the advanced colour
// dialog's OK on custom entry 2 with a brightness of 3 reaches the printer's
// settings through the sheet's OK; its Cancel leaves them; the other two
// dialogs show headless.
#ifdef ZV_GDI_PATH
// A job printed after the graphics dialog set mirror image, and after the
// halftone dialog set screens of the job's own, carries the mirror
// transformation and the halftone screen feature of the PostScript output.
TEST_F(ZvHostProperties, PrintingSeesTheGraphicsAndHalftoneChoices) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::string printer = "Morvade Demo Printer";
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zv-properties-graphics-job";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto job = [&](const std::string& name) {
    const std::filesystem::path file = dir / name;
    const hosttest::Outcome r = hosttest::RunProgram(ZV_GDI_PATH, {"print", "-d", printer, "--output", file.string()});
    EXPECT_EQ(r.code, 0) << r.err;
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = job("before.prn");
  EXPECT_EQ(before.find(" 0 T -1 1 S"), std::string::npos);
  EXPECT_EQ(before.find("*Halftone Screen"), std::string::npos);
  Result r = Host({"properties", printer, "--document", "--tab", "Basic", "--dialog", "graphics", "--actions",
                   ActionsFile("graphics-mirror", "click 1502\nok\nok\n")});
  EXPECT_EQ(r.code, 0) << r.err;
  r = Host({"properties", printer, "--document", "--tab", "Basic", "--dialog", "halftone", "--actions",
            ActionsFile("halftone-own", "click 1012\nok\nok\n")});
  EXPECT_EQ(r.code, 0) << r.err;
  const std::string after = job("after.prn");
  EXPECT_NE(after.find(" 0 T -1 1 S"), std::string::npos);
  EXPECT_NE(after.find("*Halftone Screen"), std::string::npos);
  std::filesystem::remove_all(dir);
}
#endif

// The preview panel's image page shows its colour sample recoloured by the
// adjustment the advanced colour dialog chose: against a run that chose no
// adjustment, the pictures differ in the sample's rectangle only.
TEST_F(ZvHostProperties, ThePanelsImagePageShowsTheChosenColourAdjustment) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::string printer = "Morvade Demo Printer";
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zv-properties-image-page";
  std::filesystem::remove_all(dir);
  // The panel's picture tabs (5162) on the document sheet: the layout, the
  // image page.
  Result r = Host({"properties", printer, "--document", "--tab", "Basic", "--dialog", "advanced-colour", "--png",
                   dir.string(), "--actions",
                   ActionsFile("image-page-plain", "select 1690 0\nok\nselect 5162 1\npng plain\ncancel\n")});
  ASSERT_EQ(r.code, 3) << r.err;  // the actions' cancel
  r = Host({"properties", printer, "--document", "--tab", "Basic", "--dialog", "advanced-colour", "--png",
            dir.string(), "--actions",
            ActionsFile("image-page-brighter",
                        "select 1690 1\ntype 1061 3\nok\nselect 5162 1\npng brighter\ncancel\n")});
  ASSERT_EQ(r.code, 3) << r.err;  // the actions' cancel
  std::vector<uint8_t> plain, brighter;
  int w = 0, h = 0, w2 = 0, h2 = 0;
  ASSERT_TRUE(zv::ui::ReadSnapshotPng(dir / "plain.png", &plain, &w, &h));
  ASSERT_TRUE(zv::ui::ReadSnapshotPng(dir / "brighter.png", &brighter, &w2, &h2));
  ASSERT_EQ(w, w2);
  ASSERT_EQ(h, h2);
  int left = w, right = -1, top = h, bottom = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
      if (std::equal(&plain[i], &plain[i] + 3, &brighter[i])) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  ASSERT_GE(right, left) << "the sample looks the same with the adjustment";
  // The sample is 160 by 96 pixels (the panel's picture page): nothing else
  // of the sheet changed.
  EXPECT_LE(right - left + 1, 160) << left << "-" << right;
  EXPECT_LE(bottom - top + 1, 96) << top << "-" << bottom;
  std::filesystem::remove_all(dir);
}

TEST_F(ZvHostProperties, TheImagingDialogsOpenOverAPageAndWriteTheSettings) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::string printer = "Morvade Demo Printer";
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zv-properties-imaging-dialogs";
  std::filesystem::remove_all(dir);
  ASSERT_EQ(Host({"settings", printer, "set", "color-adjustment", "0", "save"}).code, 0);
  Result r = Host({"properties", printer, "--document", "--tab", "Basic", "--dialog", "advanced-colour", "--png",
                   dir.string(), "--actions", ActionsFile("colour-cancel", "select 1690 1\ntype 1061 3\ncancel\nok\n")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Host({"settings", printer, "get", "color-adjustment"}).out, "color-adjustment = 0\n");
  r = Host({"properties", printer, "--document", "--tab", "Basic", "--dialog", "advanced-colour", "--png",
            dir.string(), "--actions", ActionsFile("colour-ok", "select 1690 1\ntype 1061 3\nprint 1061\nok\nok\n")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "dialog-advanced-colour.png")) << r.out;
  EXPECT_NE(r.out.find("1061 text=3"), std::string::npos) << r.out;
  EXPECT_EQ(Host({"settings", printer, "get", "color-adjustment"}).out, "color-adjustment = 2\n");
  {
    // The settings interface answers the entry's number only; its values are
    // the default DEVMODE's.
    const std::optional<PDMAIN> main = hosttest::SpoolerDefaultMain(printer);
    ASSERT_TRUE(main);
    const float brightness = main->ColorAdj.fLightness;
    EXPECT_FLOAT_EQ(brightness, 3.0f);
  }
  for (const char* name : {"colour-adjustment", "custom-quality", "toner-saving", "correction-values",
                           "colour-correction", "halftone", "graphics", "font"}) {
    r = Host({"properties", printer, "--document", "--tab", "Basic", "--dialog", name, "--png", dir.string()});
    EXPECT_EQ(r.code, 0) << name << ": " << r.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / ("dialog-" + std::string(name) + ".png"))) << r.out;
  }
  // Host colour matching chosen in the colour correction dialog is the
  // system's matching after the sheet's OK.
  r = Host({"properties", printer, "--document", "--tab", "Basic", "--dialog", "colour-correction", "--actions",
            ActionsFile("correction-host", "click 1691\nok\nok\n")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Host({"settings", printer, "get", "color-correction"}).out.rfind("color-correction = 2", 0), 0u);
  // Bitmap download chosen in the font dialog is TrueType option 1.
  r = Host({"properties", printer, "--document", "--tab", "Basic", "--dialog", "font", "--actions",
            ActionsFile("font-bitmap", "click 1042\nok\nok\n")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Host({"settings", printer, "get", "true-type"}).out.rfind("true-type = 1", 0), 0u);
  // The About box and the dialogs it opens.
  for (const char* name : {"about", "module-versions", "legal-notice", "status-monitor", "plug-in-list"}) {
    r = Host({"properties", printer, "--document", "--tab", "Basic", "--dialog", name, "--png", dir.string()});
    EXPECT_EQ(r.code, 0) << name << ": " << r.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / ("dialog-" + std::string(name) + ".png"))) << r.out;
  }
  r = Host({"properties", printer, "--document", "--tab", "Basic", "--dialog", "about", "--actions",
            ActionsFile("about-print", "print 2019\nok\nok\n")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("2019"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Module Versions"), std::string::npos) << r.out;
  r = Host({"properties", printer, "--dialog", "custom-quality"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("needs --document"), std::string::npos) << r.err;
  std::filesystem::remove_all(dir);
}

}  // namespace

// The Finishing page's punch choice through the sheet: with the document
// finisher installed (the Device page's options tree), a click on the
// two-hole choice and OK leave punching on with two holes in the printer's
// default, as the settings interface reads it.
TEST_F(ZvHostProperties, TheFinishingPagePunchesTwoHoles) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::string printer = "Morvade Demo Printer";
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zv-properties-punch";
  ASSERT_EQ(Host({"properties", printer, "--tab", "Device", "--png", dir.string(), "--actions",
                  ActionsFile("punch-device", "tick 1214 1\nok\n")})
                .code,
            0);
  EXPECT_EQ(Host({"settings", printer, "get", "punch"}).out, "punch = 0,0\n");
  const Result r = Host({"properties", printer, "--document", "--tab", "Finishing", "--png", dir.string(),
                         "--actions", ActionsFile("punch-finishing", "click 5277\nok\n")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Host({"settings", printer, "get", "punch"}).out, "punch = 1,2\n");
#ifdef ZV_GDI_PATH
  // The next job punches: its PostScript carries the punch feature.
  const std::filesystem::path job = dir / "punched.prn";
  const hosttest::Outcome printed = hosttest::RunProgram(ZV_GDI_PATH, {"print", "-d", printer, "--output", job.string()});
  ASSERT_EQ(printed.code, 0) << printed.err;
  std::ifstream in(job, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(bytes.find("%%BeginFeature: *Punch (Main Punch)"), std::string::npos);
  EXPECT_NE(bytes.find("/Punch 3"), std::string::npos);
#endif
  std::filesystem::remove_all(dir);
}

// The Imaging page's print quality: the custom item opens the custom quality
// dialog, whose OK at 600 dpi makes the printer's settings the custom mode at
// 600 dpi; LeanPrint on then keeps the custom mode with toner saving.
TEST_F(ZvHostProperties, TheImagingPagesCustomQualityReachesTheSettings) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::string printer = "Morvade Demo Printer";
  // The demo model lists high, standard, draft and custom: custom is item 3.
  const Result r = Host({"properties", printer, "--document", "--tab", "Imaging", "--actions",
                         ActionsFile("custom-quality", "select 1692 3\nok\nok\n")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Host({"settings", printer, "get", "quality"}).out, "quality = 3,2,0,0\n");
  const Result lean = Host({"properties", printer, "--document", "--tab", "Imaging", "--actions",
                            ActionsFile("leanprint-on", "click 1700\nok\n")});
  EXPECT_EQ(lean.code, 0) << lean.err;
  const std::string after = Host({"settings", printer, "get", "quality"}).out;
  EXPECT_EQ(after.rfind("quality = 3,", 0), 0u) << after;
  EXPECT_NE(after, "quality = 3,2,0,0\n") << "LeanPrint on is a custom quality with a level";
}

// The Finishing page's staple through the sheet: with the demo printer's
// finisher installed, a click on the staple check box and OK switch
// stapling on in the printer's default, as the settings interface reads
// it, and the next job asks the printer to staple.
TEST_F(ZvHostProperties, TheFinishingPageStaplesTheNextJob) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::string printer = "Morvade Demo Printer";
  ASSERT_EQ(Host({"settings", printer, "set", "installed-options", "3", "save"}).code, 0);
  ASSERT_EQ(Host({"settings", printer, "get", "staple"}).out.rfind("staple = 0", 0), 0u);
  // Paper from a cassette (the Basic page's first source after automatic):
  // the automatic source leaves no tray to staple from.
  ASSERT_EQ(Host({"properties", printer, "--document", "--tab", "Basic", "--actions",
                  ActionsFile("staple-cassette", "select 1923 1\nok\n")})
                .code,
            0);
  const Result r = Host({"properties", printer, "--document", "--tab", "Finishing", "--actions",
                         ActionsFile("staple-finishing", "click 1010\nok\n")});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string staple = Host({"settings", printer, "get", "staple"}).out;
  EXPECT_EQ(staple.rfind("staple = 1,", 0), 0u) << staple;
  const std::optional<PDMAIN> pMain = hosttest::SpoolerDefaultMain(printer);
  ASSERT_TRUE(pMain.has_value());
  EXPECT_TRUE(pMain->Staple.wStaple & (1u << 9));
  EXPECT_NE(pMain->wOutputBin, 0) << "the job goes to a stapling tray";
#ifdef ZV_GDI_PATH
  // The job's PostScript carries the staple feature.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zv-properties-staple";
  std::filesystem::create_directories(dir);
  const std::filesystem::path job = dir / "stapled.prn";
  const hosttest::Outcome printed = hosttest::RunProgram(ZV_GDI_PATH, {"print", "-d", printer, "--output", job.string()});
  ASSERT_EQ(printed.code, 0) << printed.err;
  std::ifstream in(job, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(bytes.find("%%BeginFeature: *Staple"), std::string::npos);
  EXPECT_NE(bytes.find("<< /Staple 3 >> SP"), std::string::npos);
  std::filesystem::remove_all(dir);
#endif
}

#ifdef ZV_GDI_PATH
namespace {

// The pixels of a binary PPM (P6, 8 bits) as RGB; empty when it does not read.
std::vector<unsigned char> ReadPpm(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // The header's words, past the comment lines Ghostscript writes.
  auto word = [&in](std::string* out) {
    while (in >> std::ws && in.peek() == '#') {
      std::string comment;
      std::getline(in, comment);
    }
    return static_cast<bool>(in >> *out);
  };
  std::string magic, sw, sh, smax;
  if (!word(&magic) || !word(&sw) || !word(&sh) || !word(&smax) || magic != "P6" || smax != "255") return {};
  const unsigned long w = std::strtoul(sw.c_str(), nullptr, 10), h = std::strtoul(sh.c_str(), nullptr, 10);
  if (w == 0 || h == 0 || w > 10000 || h > 10000) return {};
  in.get();
  std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
  if (!in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()))) return {};
  return rgb;
}

// The number of pixels whose red, green and blue differ by more than a
// rounding step: colour, not grey.
size_t ColourPixels(const std::vector<unsigned char>& rgb) {
  size_t n = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    const int lo = std::min({rgb[i], rgb[i + 1], rgb[i + 2]}), hi = std::max({rgb[i], rgb[i + 1], rgb[i + 2]});
    if (hi - lo > 8) ++n;
  }
  return n;
}

// Ghostscript's program file, found along PATH (the test's programs start
// without a search).
std::string GhostscriptProgram() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin";
  for (size_t at = 0; at <= dirs.size();) {
    const size_t end = std::min(dirs.find(':', at), dirs.size());
    const std::filesystem::path file = std::filesystem::path(dirs.substr(at, end - at)) / "gs";
    if (end > at && std::filesystem::exists(file)) return file.string();
    at = end + 1;
  }
  return "gs";
}

// The printer's next job (the test document), its PostScript rendered by
// Ghostscript: the colour pixels of its first page, or -1.
long long ColourPixelsOfTheNextJob(const std::string& printer, const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  const std::filesystem::path job = dir / "job.prn", ps = dir / "job.ps", page = dir / "page1.ppm";
  if (hosttest::RunProgram(ZV_GDI_PATH, {"print", "-d", printer, "--output", job.string()}).code != 0) return -1;
  if (hosttest::RunProgram(ZV_GDI_PATH, {"--postscript-part", job.string(), ps.string()}).code != 0) return -1;
  if (hosttest::RunProgram(GhostscriptProgram(), {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ppmraw", "-r30",
                                  "-dFirstPage=1", "-dLastPage=1", "-sOutputFile=" + page.string(), ps.string()})
          .code != 0)
    return -1;
  const std::vector<unsigned char> rgb = ReadPpm(page);
  return rgb.empty() ? -1 : static_cast<long long>(ColourPixels(rgb));
}

}  // namespace

// The Imaging page's black and white through the sheet: the colour test
// document prints in colour by default; a click on black and white and OK
// make `get color-mode` answer 2, and Ghostscript then finds no colour
// pixel in the job.
TEST_F(ZvHostProperties, TheImagingPagesBlackAndWhitePrintsNoColour) {
  if (std::system("gs --version > /dev/null 2>&1") != 0) {
    if (std::getenv("CI")) FAIL() << "Ghostscript (gs) is missing";
    GTEST_SKIP() << "Ghostscript (gs) is missing";
  }
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::string printer = "Morvade Demo Printer";
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zv-properties-mono";
  std::filesystem::remove_all(dir);
  const long long before = ColourPixelsOfTheNextJob(printer, dir / "colour");
  ASSERT_GT(before, 0) << "the test document has colour to lose";
  const Result r = Host({"properties", printer, "--document", "--tab", "Imaging", "--actions",
                         ActionsFile("black-and-white", "click 1525\nok\n")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Host({"settings", printer, "get", "color-mode"}).out.rfind("color-mode = 2", 0), 0u);
  EXPECT_EQ(ColourPixelsOfTheNextJob(printer, dir / "mono"), 0);
  std::filesystem::remove_all(dir);
}
#endif
