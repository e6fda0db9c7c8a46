// `zvhost properties PRINTER --dialog single-page-select` on a printer added
// with `add-printer --unbound`: the one-page printer selection of the
// driver opens by itself and is pictured; without actions it is cancelled
// and the printer keeps its port; a typed address that is no address or
// host name is refused with its message and the dialog stays for the next
// action; the loopback address and OK give the printer a port of that
// address.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "headless_state_folder.h"
#include "host_run.h"

using hosttest::Host;
using hosttest::Result;

namespace {

constexpr char kUnbound[] = "Unbound Office";

class ZvHostSinglePageSelect : public zvtest::HeadlessStateFolder {
 protected:
  void SetUp() override {
    HeadlessStateFolder::SetUp();
    ASSERT_EQ(Host({"demo"}).code, 0);
    const Result r = Host({"add-printer", kUnbound, "--unbound"});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
  }
  std::string Actions(const std::string& name, const std::string& text) {
    const std::filesystem::path file = folder_ / (name + ".txt");
    std::ofstream(file) << text;
    return file.string();
  }
  // The port `zvhost printers` lists for the printer.
  std::string PortOf(const std::string& printer) {
    const Result r = Host({"printers"});
    const size_t at = r.out.find(printer + " ");
    if (at == std::string::npos) return {};
    const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
    return line.substr(line.find_last_of(' ') + 1);
  }
};

TEST_F(ZvHostSinglePageSelect, ItOpensByItselfAndWithoutActionsIsCancelled) {
  const std::filesystem::path png = folder_ / "png";
  const Result r = Host({"properties", kUnbound, "--dialog", "single-page-select", "--png", png.string()});
  EXPECT_EQ(r.code, 3) << r.out << r.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(png / "dialog-single-page-select.png")) << r.out;
  EXPECT_NE(r.out.find("was cancelled (no action answered it)"), std::string::npos) << r.out;
  EXPECT_EQ(PortOf(kUnbound), "LPT1:");
}

TEST_F(ZvHostSinglePageSelect, ItTakesNeitherTheDocumentNorATab) {
  for (const auto& args : {std::vector<std::string>{"properties", kUnbound, "--document", "--dialog", "single-page-select"},
                           std::vector<std::string>{"properties", kUnbound, "--tab", "Device", "--dialog",
                                                    "single-page-select"}}) {
    const Result r = Host(args);
    EXPECT_EQ(r.code, 2) << r.out << r.err;
    EXPECT_NE(r.err.find("neither --document nor --tab"), std::string::npos) << r.err;
  }
}

// OK with a text that is no address: message 8429, the dialog stays and
// Cancel ends it; nothing changes. Then the loopback address: OK makes the
// port and gives it to the printer.
TEST_F(ZvHostSinglePageSelect, AWrongAddressIsRefusedAndTheLoopbackAddressBecomesThePort) {
  Result r = Host({"properties", kUnbound, "--dialog", "single-page-select", "--actions",
                   Actions("wrong", "type 1013 no such host!\nok\nprint 1013\ncancel\n")});
  EXPECT_EQ(r.code, 3) << r.out << r.err;
  EXPECT_NE(r.out.find("Message: This is not a valid address or host name."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("1013 text="), std::string::npos) << "the dialog stayed for the next action\n" << r.out;
  EXPECT_EQ(r.out.find("(no action answered it)"), std::string::npos) << r.out;
  EXPECT_EQ(PortOf(kUnbound), "LPT1:");

  r = Host({"properties", kUnbound, "--dialog", "single-page-select", "--actions",
            Actions("loopback", "type 1013 127.0.0.1\nok\n")});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("was answered with OK"), std::string::npos) << r.out;
  EXPECT_EQ(PortOf(kUnbound), "127.0.0.1");
}

}  // namespace
