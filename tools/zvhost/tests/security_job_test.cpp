// The security module end to end on the PCL XL demo printer: `zvhost
// add-module` installs it, `zvhost security` chooses a package in the
// printer's default DEVMODE, and the job `zvgdi print` makes carries it on
// the chosen pages, built by the package builders of the driver folder.
// With the real watermark builder, the job's first page downloads its
// fonts and shows the watermark, and the second page reuses the package (a
// counting go-between in the builder's place sees one pair of calls); the
// Plug-ins page's sample button prints the calibration chart through it.
// The Plug-ins page opens the module's page in its plug-in dialog, and a
// definition chosen there with its pages reaches block 60003 on OK. A
// PostScript printer's job carries no package: its pages, as Ghostscript
// renders them, are those of the job printed with the package off. The
// ID-tracking tile the real embedder builds is read back from the job (its
// side and the frame bytes its dots carry), and on a raster printer the
// embedder's count of readable copies reaches the module.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "framework/private_block.h"
#include "platform/fs.h"
#include "platform/spooler.h"
#include "platform/ui_snapshot.h"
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

// A page drawn at 600 dpi, 1 bit: the share of dark pixels in a box, and
// the page kept as a picture among the watermark builder's snapshots.
struct DrawnPage {
  pxldec::PageImage image;
  double Dark(int x0, int y0, int x1, int y1) const {
    size_t dark = 0, all = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++all) dark += image.At(x, y) < 128;
    return all ? static_cast<double>(dark) / all : 0;
  }
  // The longest run of dark pixels along a row.
  int LongestRun(int y) const {
    int best = 0, run = 0;
    for (int x = 0; x < image.width; ++x) {
      run = image.At(x, y) < 128 ? run + 1 : 0;
      best = std::max(best, run);
    }
    return best;
  }
  bool Keep(const std::string& name) const {
    std::vector<uint8_t> bgra(static_cast<size_t>(image.width) * image.height * 4, 255);
    for (size_t i = 0; i < image.pixels.size(); ++i) bgra[i * 4] = bgra[i * 4 + 1] = bgra[i * 4 + 2] = image.pixels[i];
    const std::filesystem::path dir = std::filesystem::path(ZV_MODULE_DIR).parent_path() / "snapshots" / "security-builder";
    std::filesystem::create_directories(dir);
    zv::ui::SurfaceView view{image.width, image.height, static_cast<ptrdiff_t>(image.width) * 4, bgra.data()};
    std::string error;
    return zv::ui::WriteSnapshotPng(dir / (name + ".png"), view, &error);
  }
};

// Page `page` of a PCL XL job file (the stream after its PJL lines), read
// leniently: the watermark builder's pen widths are ubytes and its lines
// carry end points, which the strict reader's rows (this driver's page
// writer) do not list.
DrawnPage Drawn(const std::string& bytes, int page) {
  const size_t at = bytes.find(") HP-PCL XL");
  if (at == std::string::npos) return {};
  const std::string stream = bytes.substr(at);
  const pxldec::Result r = pxldec::Decode(stream, pxldec::Mode::kLenient);
  EXPECT_TRUE(r.ok) << r.error.rule << " at " << r.error.offset;
  return DrawnPage{pxldec::DrawPage(r, stream, page, 5100, 6600)};
}

std::string FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The ID-tracking pattern: raster patterns of the page alone (the document
// draws with a pattern of the session of its own), filled.
bool HasRasterPattern(const std::string& page) {
  return page.find("PatternPersistence=eTempPattern") != std::string::npos &&
         page.find("PatternSelectID=1") != std::string::npos;
}

// The ID-tracking tile of a page of a PCL XL job as the job sends it: the
// temporary raster patterns of the page, strip after strip, joined into
// one bitmap (1 bit a pixel, most significant first, 0 ink). Empty when the
// page has none.
struct Tile {
  long width = 0, height = 0;
  std::vector<long> strips;  // the rows of each pattern sent
  size_t rowBytes = 0;
  std::vector<uint8_t> rows;
  bool Ink(long x, long y) const {
    return !((rows[static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x / 8)] >> (7 - x % 8)) & 1);
  }
};
Tile PageTile(const std::string& bytes, int page) {
  Tile t;
  const size_t at = bytes.find(") HP-PCL XL");
  if (at == std::string::npos) return t;
  const std::string stream = bytes.substr(at);
  const pxldec::Result r = pxldec::Decode(stream, pxldec::Mode::kLenient);
  if (!r.ok) return t;
  for (const pxldec::Raster& raster : pxldec::Rasters(r, stream)) {
    if (!raster.pattern || raster.page != page || raster.persistence != 0 || raster.patternId != 1) continue;
    if (!raster.ok || (t.width && raster.width != t.width)) return Tile{};
    t.width = raster.width;
    t.rowBytes = raster.rowBytes;
    t.height += raster.height;
    t.strips.push_back(raster.height);
    t.rows.insert(t.rows.end(), raster.pixels.begin(), raster.pixels.end());
  }
  return t;
}

// The first frame bytes the tile's dots carry, read as a reader of the
// printed pattern reads them: the data cells of cell row 0 from column 4
// (every second column), each dot one unit (4 pixels) from its cell's grid
// point (unit 1, 1 of the 16-pixel cell) in the direction of its 3-bit
// symbol; three symbols a byte, the last one's low bit the byte's parity.
// -1 for a cell whose dot is not where a symbol puts it or a byte whose
// parity is wrong.
std::vector<int> FrameBytes(const Tile& t, int count) {
  static const int kOffsets[8][2] = {{1, 0}, {1, 1}, {1, -1}, {0, 1}, {-1, -1}, {-1, 0}, {0, -1}, {-1, 1}};
  std::vector<int> bytes;
  int cell = 0;
  for (int b = 0; b < count; ++b) {
    int symbols[3];
    for (int& sym : symbols) {
      const long gx = 4 * (4 + 2 * cell++) + 1, gy = 1;  // the grid point's unit
      sym = -1;
      for (int k = 0; k < 8; ++k) {
        const long ux = gx + kOffsets[k][0], uy = gy + kOffsets[k][1];
        if (4 * ux < t.width && t.Ink(4 * ux, 4 * uy)) sym = sym == -1 ? k : -2;
      }
      if (sym < 0 || t.Ink(4 * gx, 4 * gy)) sym = -1;
    }
    if (symbols[0] < 0 || symbols[1] < 0 || symbols[2] < 0) {
      bytes.push_back(-1);
      continue;
    }
    const int v = symbols[0] << 5 | symbols[1] << 2 | symbols[2] >> 1;
    bytes.push_back((symbols[2] & 1) == (__builtin_popcount(v) & 1) ? v : -1);
  }
  return bytes;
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
  // The tile the embedder built: square, 16 pixels a cell with an even
  // number S of cells (at least 16) a side, sent in strips of at most 256
  // rows, its frame's first two bytes S / 2 as the dots carry them; the
  // first tile placed at (56 - side, 56 - side).
  const std::string job = FileBytes(dir_ / "idtracking.prn");
  for (int page = 1; page <= 2; ++page) {
    SCOPED_TRACE(page);
    const Tile tile = PageTile(job, page);
    ASSERT_GE(tile.width, 256);
    EXPECT_EQ(tile.width % 32, 0) << tile.width;
    EXPECT_EQ(tile.height, tile.width);
    for (size_t k = 0; k < tile.strips.size(); ++k)
      EXPECT_EQ(tile.strips[k], k + 1 < tile.strips.size() ? 256 : tile.width - 256 * static_cast<long>(k));
    EXPECT_EQ(FrameBytes(tile, 2), (std::vector<int>{static_cast<int>(tile.width / 32), static_cast<int>(tile.width / 32)}));
    const std::string origin = std::to_string(56 - tile.width);
    EXPECT_NE(pages[page - 1].find("PatternOrigin=(" + origin + "," + origin + ")"), std::string::npos);
  }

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

// The readable-copy count the embedder reports reaches the security
// module: on a printer in raster mode (where the page's picture is at hand
// for the check) the built-in definition's readability check runs, and a
// model that asks for it (IDTrkShowEmbedCount) shows the count beside the
// model's threshold (IDTrkThresholdVal, 50). The test document's pages
// leave most copies readable; a page mostly ink (a black picture fitted to
// it) leaves fewer than the threshold: the module asks whether to print
// the pattern at the upper right instead, and OK puts it there.
TEST_F(ZvHostSecurityJob, TheReadableCopyCountReachesTheModule) {
  std::string xml = FileBytes(ZV_SOURCE_DIR "/framework/tests/data/models/ZV-M2130.xml");
  const std::string anchor = "<IDTrkThresholdVal>50</IDTrkThresholdVal>";
  const size_t at = xml.find(anchor);
  ASSERT_NE(at, std::string::npos);
  xml.insert(at + anchor.size(), "\n    <IDTrkShowEmbedCount>Yes</IDTrkShowEmbedCount>");
  const std::filesystem::path model = dir_ / "ZV-M2130-count.xml";
  std::ofstream(model) << xml;
  constexpr char kRaster[] = "ID Tracking Raster Printer";
  Result r = Host({"add-printer", kRaster, "--driver", "Morvade ZV-M2130 Count", "--model", model.string(), "--port",
                   "FILE:", "--raster"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  r = Host({"add-module", kRaster, ZV_MODULE_DIR "/VQSP84RE.DLL"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  ASSERT_EQ(Host({"security", kRaster, "idtracking", "0"}).code, 0);

  // The counts the module shows, one a page, and the job's bytes.
  auto print = [&](const std::string& name, const std::string& answers, const std::vector<std::string>& files,
                   std::vector<long>* counts) {
    const std::filesystem::path job = dir_ / (name + ".prn"), steps = dir_ / (name + ".txt");
    std::ofstream(steps) << answers;
    std::vector<std::string> args{"print", "-d", kRaster, "--answers", steps.string(), "--output", job.string()};
    args.insert(args.end(), files.begin(), files.end());
    const hosttest::Outcome o = hosttest::RunProgram(ZV_GDI_PATH, args);
    EXPECT_EQ(o.code, 0) << o.err;
    const std::string shown = "it says \"Threshold: 50, actually embedded: ";
    for (size_t p = o.err.find(shown); p != std::string::npos; p = o.err.find(shown, p + 1))
      counts->push_back(std::stol(o.err.substr(p + shown.size())));
    return std::make_pair(FileBytes(job), o.err);
  };
  // The job's listing, read leniently (its raster pages).
  auto listing = [](const std::string& bytes) {
    const size_t at = bytes.find(") HP-PCL XL");
    return at == std::string::npos ? std::string() : pxldec::Listing(pxldec::Decode(bytes.substr(at), pxldec::Mode::kLenient));
  };
  // The package is built once for the job and repeated on its pages.
  std::vector<long> counts;
  const auto [plain, plainLog] = print("counted", "message ok\n", {}, &counts);
  ASSERT_EQ(counts.size(), 1u) << plainLog;
  const Tile tile = PageTile(plain, 1);
  ASSERT_GE(tile.width, 256);
  // At most the copies that fit the page at 600 dpi (A4 or Letter).
  const long most = (5100 / tile.width + 1) * (7016 / tile.width + 1);
  EXPECT_GE(counts[0], 50) << "the test document leaves most copies readable";
  EXPECT_LE(counts[0], most);
  EXPECT_NE(listing(plain).find("PatternOrigin=(" + std::to_string(56 - tile.width) + "," +
                                std::to_string(56 - tile.width) + ")"),
            std::string::npos);

  // A page mostly ink: too few copies readable, and the module asks.
  const std::filesystem::path black = dir_ / "black.png";
  {
    std::vector<uint8_t> bgra(static_cast<size_t>(64) * 64 * 4, 0);
    for (size_t i = 3; i < bgra.size(); i += 4) bgra[i] = 0xFF;
    const zv::ui::SurfaceView view{64, 64, 64 * 4, bgra.data()};
    ASSERT_TRUE(zv::ui::WriteSnapshotPng(black, view));
  }
  counts.clear();
  const auto [inked, inkedLog] = print("inked", "message ok\nmessage ok\n", {black.string()}, &counts);
  ASSERT_EQ(counts.size(), 1u) << inkedLog;
  EXPECT_LT(counts[0], 50);
  EXPECT_NE(inkedLog.find("INFO: prompt message"), inkedLog.rfind("INFO: prompt message")) << inkedLog;
  // Printed at the upper right after OK: the first tile's top at 32 - side.
  const std::string inkedListing = listing(inked);
  EXPECT_NE(inkedListing.find("," + std::to_string(32 - tile.width) + ")"), std::string::npos) << inkedLog;
  EXPECT_FALSE(PageTile(inked, 1).rows.empty());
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

// The settings interface's security-watermark selection (id 120) reaches
// the package's block: what `set` stores, `get` answers, and the next job
// carries it on the pages it names.
TEST_F(ZvHostSecurityJob, TheSecurityWatermarkSettingRoundTripsAndReachesTheJob) {
  ASSERT_EQ(Host({"security", kPrinter, "watermark", "0", "--pages", "first"}).code, 0);
  Result r = Host({"settings", kPrinter, "set", "security-watermark", "3,Sample,2-3", "save"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  r = Host({"settings", kPrinter, "get", "security-watermark"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("security-watermark = \"3,Sample,2-3,0\""), std::string::npos) << r.out;
  const SecurityPackageBlock b = Block();
  EXPECT_EQ(b.bSecurityOn, 1u);
  EXPECT_EQ(b.nSecurityType, 1);
  EXPECT_EQ(b.nPageMode, 3);
  EXPECT_STREQ(b.szPageList, "2-3");
  EXPECT_EQ(std::u16string(b.wszDefinitionName), u"Sample");
  // The first page only before; pages 2 and 3 now.
  const std::vector<std::string> pages = PrintedPages("set-listed", TextFiles(3));
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_FALSE(HasWatermarkText(pages[0]));
  EXPECT_TRUE(HasWatermarkText(pages[1]));
  EXPECT_TRUE(HasWatermarkText(pages[2]));

  // Off through the setting: get answers off, and no page carries it.
  ASSERT_EQ(Host({"settings", kPrinter, "set", "security-watermark", "off", "save"}).code, 0);
  r = Host({"settings", kPrinter, "get", "security-watermark"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("security-watermark = \"off\""), std::string::npos) << r.out;
  for (const std::string& page : PrintedPages("set-off", TextFiles(3))) EXPECT_FALSE(HasWatermarkText(page));
}

// --tab Security: the sheet shows the security module as a plug-in, so the
// route a user names goes through the Plug-ins page's button: the page's
// picture is page-NN-Security.png (NN the Plug-ins page's position), no
// picture of the Plug-ins page; the actions run on the page, and what
// they choose is the choice `security --list` shows and the job prints.
// With --dialog unlock the password prompt opens over the same page.
TEST_F(ZvHostSecurityJob, TheSecurityTabOpensThePageThroughThePlugInsPage) {
  Result r = Host({"properties", kPrinter, "--tab", "Security", "--png", dir_.string()});
  EXPECT_EQ(r.code, 2) << r.out << r.err;
  EXPECT_NE(r.err.find("needs --document"), std::string::npos) << r.err;
  r = Host({"properties", kPrinter, "--document", "--tab", "Security", "--dialog", "poster"});
  EXPECT_EQ(r.code, 2) << r.out << r.err;

  r = Host({"properties", kPrinter, "--document", "--tab", "Security", "--png", dir_.string()});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  std::vector<std::string> pictures;
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    if (e.path().filename().string().rfind("panel-", 0) != 0) pictures.push_back(e.path().filename().string());
  ASSERT_EQ(pictures.size(), 1u) << r.out;  // beside the preview panel's pictures
  EXPECT_EQ(pictures[0].rfind("page-", 0), 0u) << pictures[0];
  EXPECT_NE(pictures[0].find("-Security.png"), std::string::npos) << pictures[0];
  // Kept with the security page's pictures of the build.
  const std::filesystem::path kept = std::filesystem::path(ZV_MODULE_DIR).parent_path() / "snapshots" / "security";
  std::filesystem::create_directories(kept);
  std::filesystem::copy_file(dir_ / pictures[0], kept / "zvhost-tab-security.png",
                             std::filesystem::copy_options::overwrite_existing);
  r = Host({"security", kPrinter, "--list"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("chosen none\n"), std::string::npos) << r.out;

  const std::filesystem::path actions = dir_ / "choose.txt";
  std::ofstream(actions) << "select 1091 4\nselect 1101 3\ntype 1029 1,3\nok\nok\n";
  r = Host({"properties", kPrinter, "--document", "--tab", "Security", "--actions", actions.string()});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  r = Host({"security", kPrinter, "--list"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("chosen watermark 2 \"Sample\" pages \"1,3\" cover 0\n"), std::string::npos) << r.out;
  const std::vector<std::string> pages = PrintedPages("listed", TextFiles(3));
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_TRUE(HasWatermarkText(pages[0]));
  EXPECT_FALSE(HasWatermarkText(pages[1]));
  EXPECT_TRUE(HasWatermarkText(pages[2]));

  ASSERT_TRUE(hosttest::LockSecurityPage(kPrinter, "tr4ck"));
  std::ofstream(actions) << "type 1061 tr4ck\nok\nprint 1091\ncancel\ncancel\n";
  r = Host({"properties", kPrinter, "--document", "--tab", "Security", "--dialog", "unlock", "--actions",
            actions.string()});
  ASSERT_EQ(r.code, 3) << r.out << r.err;
  EXPECT_NE(r.out.find("enabled=1"), std::string::npos) << r.out;
}

// A definition accepted in the security-watermark dialog, which the page's
// edit handler opens over the chosen definition (`--dialog watermark`), is
// filed by the page and listed by `security --list`; a cancelled dialog
// files nothing. Without a chosen watermark the command says so. The
// definition edited is one of the user's, made on the page (a built-in
// one keeps its name and lines fixed in the dialog).
TEST_F(ZvHostSecurityJob, ADefinitionAcceptedInTheWatermarkDialogIsListed) {
  const std::filesystem::path actions = dir_ / "edit.txt";
  std::ofstream(actions) << "cancel\ncancel\n";
  Result r = Host({"properties", kPrinter, "--document", "--tab", "Security", "--dialog", "watermark", "--actions",
                   actions.string()});
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("no security watermark definition chosen"), std::string::npos) << r.err;

  // A definition of the user's, made and saved on the page.
  std::ofstream(actions) << "click 1019\ntype 1093 Mine\ntype 2566 Private\nclick 1060\nok\nok\n";
  r = Host({"properties", kPrinter, "--document", "--tab", "Security", "--actions", actions.string()});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  r = Host({"security", kPrinter, "--list"});
  ASSERT_NE(r.out.find("watermark 6 \"Mine\" text"), std::string::npos) << r.out;
  ASSERT_NE(r.out.find("chosen watermark 6 \"Mine\""), std::string::npos) << r.out;

  r = Host({"properties", kPrinter, "--document", "--tab", "Security", "--dialog", "watermark", "--png",
            dir_.string()});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  ASSERT_TRUE(std::filesystem::is_regular_file(dir_ / "dialog-watermark.png")) << r.out;
  const std::filesystem::path kept = std::filesystem::path(ZV_MODULE_DIR).parent_path() / "snapshots" / "security";
  std::filesystem::create_directories(kept);
  std::filesystem::copy_file(dir_ / "dialog-watermark.png", kept / "dialog-watermark-over-page-en.png",
                             std::filesystem::copy_options::overwrite_existing);

  // Renamed and cancelled: nothing filed.
  std::ofstream(actions) << "type 2554 Desk copy\ncancel\ncancel\ncancel\n";
  r = Host({"properties", kPrinter, "--document", "--tab", "Security", "--dialog", "watermark", "--actions",
            actions.string()});
  ASSERT_EQ(r.code, 3) << r.out << r.err;
  r = Host({"security", kPrinter, "--list"});
  EXPECT_EQ(r.out.find("Desk copy"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("watermark 6 \"Mine\" text"), std::string::npos) << r.out;

  // Renamed and accepted: the renamed definition takes the old one's
  // place in the list, the page chooses it and the sheet's OK keeps that.
  std::ofstream(actions) << "type 2554 Desk copy\nok\nok\nok\n";
  r = Host({"properties", kPrinter, "--document", "--tab", "Security", "--dialog", "watermark", "--actions",
            actions.string()});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  r = Host({"security", kPrinter, "--list"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.find("\"Mine\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("watermark 6 \"Desk copy\" text"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("chosen watermark 6 \"Desk copy\""), std::string::npos) << r.out;

  // Deleted on the page (its question answered Yes): gone from the lists,
  // and the block chooses nothing.
  std::ofstream(actions) << "click 1022\nok\nok\n";
  r = Host({"properties", kPrinter, "--document", "--tab", "Security", "--actions", actions.string()});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  r = Host({"security", kPrinter, "--list"});
  EXPECT_EQ(r.out.find("Desk copy"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("watermark 5 "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("watermark 6 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("chosen none\n"), std::string::npos) << r.out;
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

// The real builder (VQPLSW02.DLL of the driver folder) behind the engine:
// the first page downloads "PCLXLTEXTFONT" and "PCLXLPATTERNFONT" and is
// covered by the watermark's background, where the plain job's page is
// blank; the second page reuses the package, so the builder is called for
// one build and one copy. The calls are counted by a go-between installed
// under the builder's name, which hands them on to the real builder.
TEST_F(ZvHostSecurityJob, TheRealBuilderDrawsTheWatermarkAndTheNextPageReusesIt) {
  const std::filesystem::path plain = dir_ / "plain.pxl", job = dir_ / "job.pxl", log = dir_ / "calls.log";
  ASSERT_EQ(hosttest::RunProgram(ZV_GDI_PATH, {"print", "-d", kPrinter, "--output", plain.string()}).code, 0);
  ASSERT_EQ(Host({"security", kPrinter, "watermark", "0", "--pages", "all"}).code, 0);
  const std::filesystem::path folder = zv::fs::ToHostPath(zv::spooler::DriverDirectory());
  ASSERT_TRUE(std::filesystem::is_regular_file(folder / "VQPLSW02.DLL"));
  std::filesystem::copy_file(ZV_MODULE_DIR "/ZvCountingBuilder.DLL", folder / "VQPLSW02.DLL",
                             std::filesystem::copy_options::overwrite_existing);
  const hosttest::Outcome printed =
      hosttest::RunProgram(ZV_GDI_PATH, {"print", "-d", kPrinter, "--output", job.string()},
                           {{"ZV_COUNTED_BUILDER", ZV_MODULE_DIR "/VQPLSW02.DLL"}, {"ZV_PACKAGE_BUILDER_LOG", log.string()}});
  ASSERT_EQ(printed.code, 0) << printed.err;
  EXPECT_EQ(FileBytes(log), "COUNT first kind=1\nCOUNT second kind=1\n");

  const hosttest::Outcome listed = hosttest::RunProgram(ZV_GDI_PATH, {"--list-pclxl", job.string()});
  EXPECT_EQ(listed.code, 0) << listed.err;
  EXPECT_NE(listed.out.find("BeginFontHeader FontName=\"PCLXLTEXTFONT\""), std::string::npos);
  EXPECT_NE(listed.out.find("BeginFontHeader FontName=\"PCLXLPATTERNFONT\""), std::string::npos);

  const std::string bytes = FileBytes(job);
  const DrawnPage before = Drawn(FileBytes(plain), 1), first = Drawn(bytes, 1), second = Drawn(bytes, 2);
  ASSERT_EQ(first.image.width, 5100);
  ASSERT_TRUE(first.Keep("engine-watermark-page"));
  // The lower right of the page, where the document draws nothing: blank
  // without the package, the watermark's background (a halftone screen,
  // far from solid) with it, on both pages alike.
  EXPECT_LT(before.Dark(2600, 2200, 4800, 6300), 0.001);
  const double covered = first.Dark(2600, 2200, 4800, 6300);
  EXPECT_GT(covered, 0.02);
  EXPECT_LT(covered, 0.8);
  EXPECT_NEAR(second.Dark(2600, 2200, 4800, 6300), covered, 0.01);
}

// An image definition through the engine: the built-in "Confidential
// [image]" names the drawing "confidential.mie" of the driver folder, which
// the image editor installed with the driver (VQIEDIT.DLL) draws into the
// package's one-bit picture; the engine merges the builder's cell into the
// pages. Without the drawing the job is cancelled and prints no page.
TEST_F(ZvHostSecurityJob, AnImageDefinitionPrintsTheEditorsDrawing) {
  const std::filesystem::path folder = zv::fs::ToHostPath(zv::spooler::DriverDirectory());
  ASSERT_TRUE(std::filesystem::is_regular_file(folder / "VQIEDIT.dll"));
  Result r = Host({"security", kPrinter, "--list"});
  ASSERT_EQ(r.code, 0) << r.err;
  const size_t at = r.out.find("\"Confidential [image]\" image");
  ASSERT_NE(at, std::string::npos) << r.out;
  const size_t line = r.out.rfind("watermark ", at);
  ASSERT_NE(line, std::string::npos);
  const std::string index = r.out.substr(line + 10, at - line - 11);
  r = Host({"security", kPrinter, "watermark", index, "--pages", "all"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(std::u16string(Block().wszDefinitionName), u"Confidential [image]");

  const std::filesystem::path plain = dir_ / "plain.pxl", missing = dir_ / "missing.pxl", job = dir_ / "job.pxl";
  std::filesystem::remove(folder / "confidential.mie");
  const hosttest::Outcome cancelled =
      hosttest::RunProgram(ZV_GDI_PATH, {"print", "-d", kPrinter, "--output", missing.string()});
  EXPECT_NE(cancelled.code, 0);
  EXPECT_NE(cancelled.err.find("prompt message \"Security Watermark\""), std::string::npos) << cancelled.err;
  EXPECT_TRUE(FileBytes(missing).empty());

  std::filesystem::copy_file(ZV_SOURCE_DIR "/Modules/Security/imageedit/tests/data/confidential.mie",
                             folder / "confidential.mie", std::filesystem::copy_options::overwrite_existing);
  const hosttest::Outcome printed = hosttest::RunProgram(ZV_GDI_PATH, {"print", "-d", kPrinter, "--output", job.string()});
  ASSERT_EQ(printed.code, 0) << printed.err;
  ASSERT_EQ(Host({"security", kPrinter, "off"}).code, 0);
  ASSERT_EQ(hosttest::RunProgram(ZV_GDI_PATH, {"print", "-d", kPrinter, "--output", plain.string()}).code, 0);

  const std::string bytes = FileBytes(job);
  const DrawnPage before = Drawn(FileBytes(plain), 1), first = Drawn(bytes, 1);
  ASSERT_EQ(first.image.width, 5100);
  ASSERT_TRUE(first.Keep("engine-image-watermark-page"));
  EXPECT_LT(before.Dark(2600, 2200, 4800, 6300), 0.001);
  const double covered = first.Dark(2600, 2200, 4800, 6300);
  EXPECT_GT(covered, 0.02);
  EXPECT_LT(covered, 0.8);
  // The drawing's strokes are what the picture adds: the same drawing with
  // its objects taken out (the editor's header alone) gives a page of the
  // same cells without them.
  std::string drawing = FileBytes(folder / "confidential.mie");
  ASSERT_GE(drawing.size(), 128u);
  drawing.resize(128);
  std::memset(&drawing[124], 0, 4);  // the header's object count (its last four bytes): none
  std::ofstream(folder / "confidential.mie", std::ios::binary | std::ios::trunc) << drawing;
  ASSERT_EQ(Host({"security", kPrinter, "watermark", index, "--pages", "all"}).code, 0);
  const std::filesystem::path empty = dir_ / "empty.pxl";
  ASSERT_EQ(hosttest::RunProgram(ZV_GDI_PATH, {"print", "-d", kPrinter, "--output", empty.string()}).code, 0);
  const DrawnPage blank = Drawn(FileBytes(empty), 1);
  ASSERT_EQ(blank.image.width, first.image.width);
  size_t changed = 0, all = 0;
  for (int y = 2200; y < 6300; ++y)
    for (int x = 2600; x < 4800; ++x, ++all) changed += (first.image.At(x, y) < 128) != (blank.image.At(x, y) < 128);
  EXPECT_GT(static_cast<double>(changed) / all, 0.01);
  // The picture took the mask path: the builder downloaded no text font.
  const hosttest::Outcome listed = hosttest::RunProgram(ZV_GDI_PATH, {"--list-pclxl", job.string()});
  EXPECT_EQ(listed.code, 0) << listed.err;
  EXPECT_EQ(listed.out.find("FontName=\"PCLXLTEXTFONT\""), std::string::npos);
}

// The Plug-ins page's sample button (1079) with the security watermark
// "Sample" chosen prints the calibration sample: the chart of the real
// builder, with its three rules and its frames drawn by the pen.
TEST_F(ZvHostSecurityJob, TheSampleButtonPrintsTheCalibrationChart) {
  ASSERT_EQ(Host({"keep-printed-jobs", kPrinter, "yes"}).code, 0);
  const std::filesystem::path actions = dir_ / "sample.txt";
  std::ofstream(actions) << "select 1091 4\nclick 1079\ncancel\ncancel\n";
  const Result r = Host({"properties", kPrinter, "--document", "--tab", "Plug-ins", "--dialog", "plug-in",
                         "SecurityPkg", "--actions", actions.string()});
  ASSERT_EQ(r.code, 3) << r.out << r.err;
  std::string bytes;
  for (const auto& e : std::filesystem::directory_iterator(zv::spooler::JobFilePath(1).parent_path())) {
    if (e.path().extension() != ".SPL") continue;
    const std::string b = FileBytes(e.path());
    if (b.find("@PJL JOB NAME=\"SecurityWatermarkCalibration\"") != std::string::npos) bytes = b;
  }
  ASSERT_FALSE(bytes.empty()) << "no calibration job was spooled\n" << r.out << r.err;
  const size_t at = bytes.find(") HP-PCL XL");
  ASSERT_NE(at, std::string::npos);
  const pxldec::Result decoded = pxldec::Decode(bytes.substr(at), pxldec::Mode::kLenient);
  ASSERT_TRUE(decoded.ok) << decoded.error.rule << " at " << decoded.error.offset;
  const std::string listing = pxldec::Listing(decoded);
  size_t lines = 0;
  for (size_t p = listing.find("\nLinePath"); p != std::string::npos; p = listing.find("\nLinePath", p + 1)) ++lines;
  EXPECT_EQ(lines, 3u);
  EXPECT_NE(listing.find("SetFont FontName=\"PCLXLPATTERNFONT\""), std::string::npos);
  const DrawnPage chart = Drawn(bytes, 1);
  ASSERT_TRUE(chart.Keep("engine-calibration-chart"));
  // The rules run across most of the page's width (at least 4 inches).
  int rules = 0;
  for (int y = 0; y < chart.image.height; ++y) rules += chart.LongestRun(y) > 2400;
  EXPECT_GE(rules, 3);
  // The cells' backgrounds cover their part of the page, far from solid.
  const double cells = chart.Dark(900, 2000, 4200, 4000);
  EXPECT_GT(cells, 0.02);
  EXPECT_LT(cells, 0.6);
}

}  // namespace
