// Which pages the demo printer's two sheets hold. The watermark, poster
// and profile modules are installed and active, yet none of them adds a
// tab: the sheet takes a module that answers for a plug-in (watermark) as
// one whose page is reached from another page (the Plug-ins page has its
// button), drops the poster's
// collection (its settings are the Layout page's) and the profile module
// hands out its page only to the page that hosts it. Their private blocks
// stay in the DEVMODE the sheet saves all the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/private_block.h"
#include "framework/settings/driver_control.h"
#include "headless_state_folder.h"
#include "host_run.h"
#include "spooler_defaults.h"

using hosttest::Host;
using hosttest::Result;

namespace {

const char kPrinter[] = "Morvade Demo Printer";

// The page names of the "Page picture: DIR/page-NN-NAME.png" lines.
std::vector<std::string> PagePictures(const std::string& out) {
  std::vector<std::string> names;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Page picture: ", 0) != 0) continue;
    std::string stem = std::filesystem::path(line.substr(14)).stem().string();
    if (stem.rfind("page-", 0) == 0 && stem.size() > 8) names.push_back(stem.substr(8));
  }
  return names;
}

// The size a block of the printer's default DEVMODE claims, 0 when the
// DEVMODE has no such block.
DWORD DefaultBlockSize(WORD wId) {
  std::vector<BYTE> devmode = hosttest::SpoolerDefaultDevMode(kPrinter);
  if (devmode.size() < sizeof(DEVMODEW)) return 0;
  const PrivateBlockHeader* p = FindDevModeBlock(reinterpret_cast<DEVMODEW*>(devmode.data()), wId, 0);
  return p ? p->dwSize : 0;
}

class ZvHostSheetPages : public zvtest::HeadlessStateFolder {};

TEST_F(ZvHostSheetPages, ModulesWhosePagesOtherPagesHostAddNoTabAndKeepTheirBlocks) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const Result modules = Host({"modules", kPrinter});
  ASSERT_EQ(modules.code, 0) << modules.err;
  for (const char* line : {"\"VQWM84RE.DLL\", kind 1231, active", "\"VQPO84RE.DLL\", kind 1237, active",
                           "\"VQPF84RE.DLL\", kind 1232, active"})
    ASSERT_NE(modules.out.find(line), std::string::npos) << "the test needs " << line << "\n" << modules.out;

  const Result document =
      Host({"properties", kPrinter, "--document", "--png", (folder_ / "document").string()});
  ASSERT_EQ(document.code, 0) << document.out << document.err;
  EXPECT_EQ(PagePictures(document.out),
            (std::vector<std::string>{"Quick_Print", "Basic", "Layout", "Finishing", "Imaging", "Publishing", "Job", "Plug-ins"}))
      << document.out;
  const Result device = Host({"properties", kPrinter, "--png", (folder_ / "device").string()});
  ASSERT_EQ(device.code, 0) << device.out << device.err;
  EXPECT_EQ(PagePictures(device.out), (std::vector<std::string>{"Device", "Render"})) << device.out;
  // Asked for by name, the pages are not tabs of the sheet: the Watermark
  // page opens in the Plug-ins page's plug-in dialog, and the Poster name
  // is the Layout page with its poster controls.
  const struct {
    const char* tab;
    std::vector<std::string> pictures;
  } named[] = {{"Watermark", {"Watermark"}}, {"Poster", {"Layout"}}};
  for (const auto& n : named) {
    SCOPED_TRACE(n.tab);
    const Result r =
        Host({"properties", kPrinter, "--document", "--tab", n.tab, "--png", (folder_ / n.tab).string()});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(PagePictures(r.out), n.pictures) << r.out;
  }
  // The Profile page is the profile module's own modal page: the preview
  // panel's profile button opens it over the sheet.
  const Result profile =
      Host({"properties", kPrinter, "--document", "--tab", "Profile", "--png", (folder_ / "profile").string()});
  EXPECT_EQ(profile.code, 0) << profile.out << profile.err;
  EXPECT_TRUE(std::filesystem::exists(folder_ / "profile" / "page-Profile.png")) << profile.out;

  // OK on the document sheet saves a DEVMODE that still carries the
  // watermark block (20000) and the poster block (50000) whole.
  ASSERT_EQ(DefaultBlockSize(kBlockIdWatermark), kWatermarkBlockSize);
  ASSERT_EQ(DefaultBlockSize(kBlockIdPoster), kPosterBlockSize);
  const std::filesystem::path actions = folder_ / "ok.txt";
  std::ofstream(actions) << "type 1508 2\nok\n";
  const Result ok = Host({"properties", kPrinter, "--document", "--tab", "Basic", "--actions", actions.string()});
  ASSERT_EQ(ok.code, 0) << ok.out << ok.err;
  ASSERT_NE(Host({"settings", kPrinter, "get", "copies"}).out.find("copies = 2"), std::string::npos);
  EXPECT_EQ(DefaultBlockSize(kBlockIdWatermark), kWatermarkBlockSize);
  EXPECT_EQ(DefaultBlockSize(kBlockIdPoster), kPosterBlockSize);
}

}  // namespace
