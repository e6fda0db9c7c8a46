// The security module end to end on the PCL XL demo printer: `zvhost
// add-module` installs it, `zvhost security` chooses a package in the
// printer's default DEVMODE, and the job `zvgdi print` makes carries it on
// the chosen pages, built by the package builders of the driver folder.
// The Plug-ins page opens the module's page in its plug-in dialog, and a
// definition chosen there with its pages reaches block 60003 on OK. A
// PostScript printer's job carries no package: its pages, as Ghostscript
// renders them, are those of the job printed with the package off.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/private_block.h"
#include "framework/settings/driver_control.h"
#include "host_process.h"
#include "host_run.h"
#include "own_state_folder.h"
#include "pdl/pclxl_decode/pclxl_decoder.h"
#include "id_tracking_lock_support.h"
#include "spooler_defaults.h"

using hosttest::Host;
using hosttest::Result;

namespace {

constexpr char kPrinter[] = "Morvade PCL XL Printer";
constexpr char kPostScriptPrinter[] = "Morvade Demo Printer";

class ZvHostSecurityJob : public zvtest::OwnStateFolder {
 protected:
  void SetUp() override {
    OwnStateFolder::SetUp();
    if (const char* d = std::getenv("DISPLAY")) display_ = d;
    unsetenv("DISPLAY");
    dir_ = std::filesystem::temp_directory_path() /
           ("zv-security-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ASSERT_EQ(Host({"demo"}).code, 0);
    const Result r = Host({"add-module", kPrinter, ZV_MODULE_DIR "/VQSP84RE.DLL"});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    if (!display_.empty()) setenv("DISPLAY", display_.c_str(), 1);
    OwnStateFolder::TearDown();
  }
  // The listing of each page of a job (the test document's two pages, or
  // one page a text file), as the PCL XL reader reads it strictly (the
  // watermark builder's glyph downloads among it).
  std::vector<std::string> PrintedPages(const std::string& name, const std::vector<std::string>& files = {}) {
    const std::filesystem::path job = dir_ / (name + ".prn");
    std::vector<std::string> args{"print", "-d", kPrinter, "--output", job.string()};
    args.insert(args.end(), files.begin(), files.end());
    const hosttest::Outcome r = hosttest::RunProgram(ZV_GDI_PATH, args);
    EXPECT_EQ(r.code, 0) << r.err;
    std::ifstream in(job, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    const size_t at = bytes.find(") HP-PCL XL");
    if (at == std::string::npos) {
      ADD_FAILURE() << "no PCL XL stream in " << name;
      return {};
    }
    const pxldec::Result decoded = pxldec::Decode(bytes.substr(at));
    EXPECT_TRUE(decoded.ok) << name << ": " << decoded.error.rule << " at " << decoded.error.offset;
    const std::string listing = pxldec::Listing(decoded);
    std::vector<std::string> pages;
    size_t from = listing.find("\nBeginPage");
    while (from != std::string::npos) {
      const size_t next = listing.find("\nBeginPage", from + 1);
      pages.push_back(listing.substr(from, next == std::string::npos ? std::string::npos : next - from));
      from = next;
    }
    return pages;
  }
  std::vector<std::string> TextFiles(int n) {
    std::vector<std::string> files;
    for (int i = 1; i <= n; ++i) {
      const std::filesystem::path f = dir_ / ("page" + std::to_string(i) + ".txt");
      std::ofstream(f) << "Page " << i << ".\n";
      files.push_back(f.string());
    }
    return files;
  }
  // The pages of a PostScript job of the test document, as Ghostscript
  // renders them (zvgdi's --png): the bytes of each page's picture.
  std::vector<std::string> RenderedPages(const std::string& name) {
    const std::filesystem::path job = dir_ / (name + ".ps"), pictures = dir_ / ("png-" + name);
    const hosttest::Outcome r = hosttest::RunProgram(
        ZV_GDI_PATH, {"print", "-d", kPostScriptPrinter, "--output", job.string(), "--png", pictures.string()});
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<std::string> pages;
    for (int i = 1;; ++i) {
      const std::string number = std::to_string(i);
      const std::string file = "page" + std::string(number.size() < 3 ? 3 - number.size() : 0, '0') + number + ".png";
      std::ifstream in(pictures / file, std::ios::binary);
      if (!in) break;
      pages.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return pages;
  }
  SecurityPackageBlock Block(const char* printer = kPrinter) {
    SecurityPackageBlock b{};
    std::vector<BYTE> devmode = hosttest::SpoolerDefaultDevMode(printer);
    if (devmode.size() < sizeof(DEVMODEW)) return b;
    const PrivateBlockHeader* p =
        FindDevModeBlock(reinterpret_cast<DEVMODEW*>(devmode.data()), kBlockIdSecurityPackage, 0);
    if (p && p->dwSize >= sizeof(b)) std::memcpy(&b, p, sizeof(b));
    return b;
  }
  std::filesystem::path dir_;
  std::string display_;
};

// The ID-tracking pattern: raster patterns of the page alone (the document
// draws with a pattern of the session of its own), filled.
bool HasRasterPattern(const std::string& page) {
  return page.find("PatternPersistence=eTempPattern") != std::string::npos &&
         page.find("PatternSelectID=1") != std::string::npos;
}

// The security watermark's text, in the builder's downloaded font.
bool HasWatermarkText(const std::string& page) {
  return page.find("SetFont FontName=\"PCLXLTEXTFONT\"") != std::string::npos;
}

TEST_F(ZvHostSecurityJob, TheListShowsTheBuiltInDefinitions) {
  const Result r = Host({"security", kPrinter, "--list"});
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* name : {"Confidential 1", "Confidential 2", "Sample", "Copy", "Confidential [image]",
                           "Do not copy [image]", "Sample 1", "Sample 2"})
    EXPECT_NE(r.out.find(name), std::string::npos) << name << "\n" << r.out;
}

TEST_F(ZvHostSecurityJob, IdTrackingOnEveryPageAndAWatermarkOnTheChosenPage) {
  std::vector<std::string> pages = PrintedPages("plain");
  ASSERT_EQ(pages.size(), 2u);
  for (const std::string& page : pages) EXPECT_FALSE(HasRasterPattern(page));

  ASSERT_EQ(Host({"security", kPrinter, "idtracking", "0"}).code, 0);
  pages = PrintedPages("idtracking");
  ASSERT_EQ(pages.size(), 2u);
  for (size_t i = 0; i < pages.size(); ++i) EXPECT_TRUE(HasRasterPattern(pages[i])) << "page " << i + 1;

  ASSERT_EQ(Host({"security", kPrinter, "off"}).code, 0);
  pages = PrintedPages("off");
  ASSERT_EQ(pages.size(), 2u);
  for (const std::string& page : pages) EXPECT_FALSE(HasRasterPattern(page));

  // A security watermark on the first page only: its text font's glyphs
  // are drawn there and nowhere else.
  ASSERT_EQ(Host({"security", kPrinter, "watermark", "0", "--pages", "first"}).code, 0);
  EXPECT_EQ(Block().nPageMode, 1);
  pages = PrintedPages("watermark-first");
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_TRUE(HasWatermarkText(pages[0]));
  EXPECT_FALSE(HasWatermarkText(pages[1]));
}

TEST_F(ZvHostSecurityJob, ThePlugInDialogShowsThePageAndItsChoiceReachesTheBlock) {
  // The page as a picture, nothing saved.
  Result r = Host({"properties", kPrinter, "--document", "--tab", "Plug-ins", "--dialog", "plug-in", "SecurityPkg",
                   "--png", dir_.string()});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir_ / "dialog-plug-in.png")) << r.out;
  EXPECT_EQ(Block().bSecurityOn, 0u);

  // The security watermark on, the built-in "Sample" chosen for the listed
  // pages 1 and 3: the printer's defaults hold the choice after both OKs.
  const std::filesystem::path actions = dir_ / "choose.txt";
  std::ofstream(actions) << "select 1091 4\nprint 1091\nselect 1101 3\ntype 1029 1,3\nok\nok\n";
  r = Host({"properties", kPrinter, "--document", "--tab", "Plug-ins", "--dialog", "plug-in", "SecurityPkg",
            "--actions", actions.string()});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  const SecurityPackageBlock b = Block();
  EXPECT_EQ(b.bSecurityOn, 1u) << r.out;
  EXPECT_EQ(b.nSecurityType, 1);
  EXPECT_EQ(b.nPageMode, 3);
  EXPECT_STREQ(b.szPageList, "1,3");
  EXPECT_NE(r.out.find("1091 text=Sample"), std::string::npos) << r.out;
  EXPECT_EQ(std::u16string(b.wszDefinitionName), u"Sample");
  // The job's pages 1 and 3 carry it, page 2 not.
  const std::vector<std::string> pages = PrintedPages("listed", TextFiles(3));
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_TRUE(HasWatermarkText(pages[0]));
  EXPECT_FALSE(HasWatermarkText(pages[1]));
  EXPECT_TRUE(HasWatermarkText(pages[2]));
}

// The security page's unlock through `--dialog unlock`: with an
// ID-tracking password stored and the settings locked by setup bit 18, the
// page's lock picture opens the prompt; the right password leaves the
// page's controls enabled, a wrong one (told by its message) leaves them
// disabled. Without a stored password the page offers no picture and the
// command says so.
TEST_F(ZvHostSecurityJob, TheUnlockPromptOverTheSecurityPage) {
  const std::filesystem::path refused = dir_ / "refused.txt";
  std::ofstream(refused) << "cancel\n";
  Result r = Host({"properties", kPrinter, "--document", "--tab", "Plug-ins", "--dialog", "unlock", "--actions",
                   refused.string()});
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.err.find("no unlock picture"), std::string::npos) << r.out << r.err;

  ASSERT_TRUE(hosttest::LockSecurityPage(kPrinter, "tr4ck"));

  // The prompt as a picture.
  r = Host({"properties", kPrinter, "--document", "--tab", "Plug-ins", "--dialog", "unlock", "--png", dir_.string()});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  ASSERT_TRUE(std::filesystem::is_regular_file(dir_ / "dialog-unlock.png")) << r.out;
  // Kept with the security dialogs' pictures of the build.
  const std::filesystem::path pictures = std::filesystem::path(ZV_MODULE_DIR).parent_path() / "snapshots" / "security";
  std::filesystem::create_directories(pictures);
  std::filesystem::copy_file(dir_ / "dialog-unlock.png", pictures / "dialog-unlock-over-page-en.png",
                             std::filesystem::copy_options::overwrite_existing);

  struct Case {
    const char* typed;
    const char* enabled;
  } cases[] = {{"tr4ck", "enabled=1"}, {"track", "enabled=0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::filesystem::path actions = dir_ / "unlock.txt";
    std::ofstream(actions) << "type 1061 " << c.typed << "\nok\nprint 1091\ncancel\ncancel\n";
    r = Host({"properties", kPrinter, "--document", "--tab", "Plug-ins", "--dialog", "unlock", "--actions",
              actions.string()});
    ASSERT_EQ(r.code, 3) << r.out << r.err;  // the sheet cancelled
    const size_t at = r.out.find("1091 text=");
    ASSERT_NE(at, std::string::npos) << r.out;
    const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
    EXPECT_NE(line.find(c.enabled), std::string::npos) << r.out << r.err;
    EXPECT_EQ(r.out.find(c.typed), std::string::npos) << "the password is never shown";
  }
}

// The PostScript-compatible module draws no security package: with an
// ID-tracking pattern or a security watermark on in the demo printer's
// defaults, its job renders page for page as the job without one.
TEST_F(ZvHostSecurityJob, APostScriptPrintersJobCarriesNoPackage) {
  if (std::system("gs --version > /dev/null 2>&1") != 0) {
    if (std::getenv("CI")) FAIL() << "Ghostscript (gs) is missing";
    GTEST_SKIP() << "Ghostscript (gs) is missing";
  }
  Result r = Host({"add-module", kPostScriptPrinter, ZV_MODULE_DIR "/VQSP84RE.DLL"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  // The plain job at the resolution the package sets (600 dpi): switched on
  // once, then off.
  ASSERT_EQ(Host({"security", kPostScriptPrinter, "idtracking", "0"}).code, 0);
  ASSERT_EQ(Host({"security", kPostScriptPrinter, "off"}).code, 0);
  EXPECT_EQ(Block(kPostScriptPrinter).bSecurityOn, 0u);
  const std::vector<std::string> plain = RenderedPages("plain");
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_NE(plain[0], plain[1]);  // pictures of the pages' own content

  struct Case {
    const char* name;
    std::vector<std::string> args;
    INT type;
  } cases[] = {
      {"idtracking", {"idtracking", "0"}, 2},
      {"watermark", {"watermark", "0", "--pages", "all"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{"security", kPostScriptPrinter};
    args.insert(args.end(), c.args.begin(), c.args.end());
    r = Host(args);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    const SecurityPackageBlock b = Block(kPostScriptPrinter);
    EXPECT_EQ(b.bSecurityOn, 1u);
    EXPECT_EQ(b.nSecurityType, c.type);
    const std::vector<std::string> pages = RenderedPages(c.name);
    ASSERT_EQ(pages.size(), plain.size());
    for (size_t i = 0; i < pages.size(); ++i) EXPECT_TRUE(pages[i] == plain[i]) << "page " << i + 1;
  }
}

}  // namespace
