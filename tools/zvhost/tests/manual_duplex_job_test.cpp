// A manual-duplex job end to end on the PCL XL demo printer of a model
// whose duplex is turned by hand (the demo model without its duplex unit):
// the Basic page's paper source (a cassette: manual duplex is not offered
// from the MP tray), duplex and instruction-sheet checks set the printer's
// defaults, and the job `zvgdi print` makes opens with the instruction page
// (one simplex page with the instruction bitmap) before the document's
// pages, as the PCL XL reader lists it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "host_process.h"
#include "host_run.h"
#include "own_state_folder.h"
#include "pdl/pclxl_decode/pclxl_decoder.h"
#include "spooler_defaults.h"

using hosttest::Host;
using hosttest::Result;

namespace {

constexpr char kPrinter[] = "Morvade PCL XL Printer";
constexpr WORD kManualDuplexBit = 1u << 1, kInstructionPageBit = 1u << 2;

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ZvHostManualDuplexJob : public zvtest::OwnStateFolder {
 protected:
  void SetUp() override {
    OwnStateFolder::SetUp();
    if (const char* d = std::getenv("DISPLAY")) display_ = d;
    unsetenv("DISPLAY");
    dir_ = std::filesystem::temp_directory_path() /
           ("zv-manual-duplex-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // The demo model with an empty duplex unit: duplex turned by hand.
    std::string model = ReadFile(ZV_SOURCE_DIR "/framework/tests/data/models/ZV-C4535.xml");
    const std::string unit = "<Duplex_Unit>Standard</Duplex_Unit>";
    const size_t at = model.find(unit);
    ASSERT_NE(at, std::string::npos);
    model.replace(at, unit.size(), "<Duplex_Unit></Duplex_Unit>");
    const std::filesystem::path file = dir_ / "ZV-C4535.xml";
    std::ofstream(file, std::ios::binary) << model;
    const Result r = Host({"demo", "--model", file.string()});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
  }
  void TearDown() override {
    StopPopupManager();
    std::filesystem::remove_all(dir_);
    if (!display_.empty()) setenv("DISPLAY", display_.c_str(), 1);
    OwnStateFolder::TearDown();
  }
  // Clicks through the Basic page of the printing preferences; OK saves.
  void Click(const std::string& name, const std::string& actions) {
    const std::filesystem::path file = dir_ / (name + ".txt");
    std::ofstream(file) << actions;
    const Result r = Host({"properties", kPrinter, "--document", "--tab", "Basic", "--actions", file.string()});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
  }
  WORD DuplexFlags() {
    const std::optional<PDMAIN> main = hosttest::SpoolerDefaultMain(kPrinter);
    return main ? main->Duplex.wFlags : WORD{0};
  }
  // The job of the test document, read strictly by the PCL XL reader.
  pxldec::Result Print(const std::string& name) {
    const std::filesystem::path job = dir_ / (name + ".prn");
    const hosttest::Outcome r = hosttest::RunProgram(ZV_GDI_PATH, {"print", "-d", kPrinter, "--output", job.string()});
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string bytes = ReadFile(job);
    const size_t at = bytes.find(") HP-PCL XL");
    if (at == std::string::npos) {
      ADD_FAILURE() << "no PCL XL stream in " << name;
      return {};
    }
    pxldec::Result decoded = pxldec::Decode(bytes);
    EXPECT_TRUE(decoded.ok) << name << ": " << decoded.error.rule << " at " << decoded.error.offset;
    return decoded;
  }
  // A manual-duplex job starts the printer's popup manager, which waits
  // ten minutes for messages: the one of this test's state folder is ended.
  static void StopPopupManager() {
    const char* state = std::getenv("ZV_STATE_DIR");
    if (!state) return;
    const std::string mark = std::string("ZV_STATE_DIR=") + state + '\0';
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
      const std::string name = entry.path().filename().string();
      if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
      if (ReadFile(entry.path() / "cmdline").find("VQPOPUPMGR.exe") == std::string::npos) continue;
      if ((ReadFile(entry.path() / "environ") + '\0').find(mark) == std::string::npos) continue;
      kill(static_cast<pid_t>(std::stol(name)), SIGTERM);
    }
  }
  std::filesystem::path dir_;
  std::string display_;
};

// Each page of a listing, from its BeginPage on.
std::vector<std::string> PagesOf(const pxldec::Result& r) {
  const std::string listing = pxldec::Listing(r);
  std::vector<std::string> pages;
  size_t from = listing.find("\nBeginPage");
  while (from != std::string::npos) {
    const size_t next = listing.find("\nBeginPage", from + 1);
    pages.push_back(listing.substr(from + 1, next == std::string::npos ? std::string::npos : next - from - 1));
    from = next;
  }
  return pages;
}

bool Has(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

TEST_F(ZvHostManualDuplexJob, TheInstructionPageOpensTheJob) {
  // Manual duplex without the instruction sheet: the document's pages only.
  Click("manual", "select 1923 1\nprint 1923\nclick 1340\nprint 1340\nprint 2021\nok\n");
  ASSERT_EQ(DuplexFlags() & (kManualDuplexBit | kInstructionPageBit), kManualDuplexBit);
  const pxldec::Result manual = Print("manual");
  const std::vector<std::string> document = PagesOf(manual);
  ASSERT_GE(document.size(), 2u) << pxldec::Listing(manual);
  for (const std::string& page : document) EXPECT_FALSE(Has(page, "SourceWidth=4902 SourceHeight=6402")) << page;

  // With the instruction sheet: one page more, first, simplex, the
  // instruction bitmap as one image over Letter's printable area at 600 dpi
  // (the paper less 4.2 mm a side: 4902 x 6402 dots).
  Click("instructions", "click 2021\nprint 2021\nok\n");
  ASSERT_EQ(DuplexFlags() & (kManualDuplexBit | kInstructionPageBit), kManualDuplexBit | kInstructionPageBit);
  const pxldec::Result job = Print("instructions");
  const std::vector<std::string> pages = PagesOf(job);
  ASSERT_GE(pages.size(), document.size() + 1) << pxldec::Listing(job);
  const std::string begin = pages[0].substr(0, pages[0].find('\n'));
  EXPECT_TRUE(Has(begin, "SimplexPageMode=eSimplexFrontSide")) << begin;
  EXPECT_FALSE(Has(begin, "DuplexPageMode")) << begin;
  EXPECT_FALSE(Has(begin, "MediaType")) << begin;
  EXPECT_TRUE(Has(pages[0], "\nBeginImage ColorDepth=e8Bit ColorMapping=eIndexedPixel SourceWidth=4902 SourceHeight=6402"))
      << pages[0];
  EXPECT_TRUE(Has(pages[0], "\nEndImage")) << pages[0];
  // The document follows it, its printed pages as in the job without it
  // (blank filler sides, sent with no copies, aside).
  const auto printed = [](const pxldec::Result& r) {
    std::vector<pxldec::PageSummary> out;
    for (const pxldec::PageSummary& page : pxldec::Pages(r))
      if (page.copies != 0) out.push_back(page);
    return out;
  };
  const std::vector<pxldec::PageSummary> summary = printed(job), without = printed(manual);
  ASSERT_EQ(without.size(), 2u);
  ASSERT_EQ(summary.size(), without.size() + 1);
  EXPECT_EQ(summary[0].index, 1);
  EXPECT_EQ(summary[0].sides, "simplex");
  for (size_t i = 0; i < without.size(); ++i) {
    EXPECT_EQ(summary[i + 1].operators, without[i].operators) << "page " << i + 1;
    EXPECT_EQ(summary[i + 1].sides, without[i].sides) << "page " << i + 1;
  }
}

}  // namespace
