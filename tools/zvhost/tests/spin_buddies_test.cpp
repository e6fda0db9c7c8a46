// Every spin button of the sheets and their dialogs as a person uses it: a
// number typed into the field, then the arrows clicked; each step starts
// from the number typed and moves by one step only, whoever moves the spin
// (the control itself or its page). The Device page's memory spin steps
// through the model's memory sizes (1024, 2048, 3072 and 4096 MB in the demo
// model), and what the arrows left is what OK saves.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "headless_state_folder.h"
#include "host_run.h"

using hosttest::Host;
using hosttest::Result;

namespace {

class ZvHostSpinButtons : public zvtest::HeadlessStateFolder {
 protected:
  void SetUp() override {
    HeadlessStateFolder::SetUp();
    ASSERT_EQ(Host({"demo"}).code, 0);
  }
  std::string Actions(const std::string& text) {
    const std::filesystem::path file = folder_ / "spin.txt";
    std::ofstream(file) << text;
    return file.string();
  }
};

// The text lines `print ID` wrote for control id, in order.
std::vector<std::string> Shown(const std::string& out, int id) {
  std::vector<std::string> texts;
  const std::string key = std::to_string(id) + " text=";
  for (size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + 1)) {
    if (at != 0 && out[at - 1] != '\n') continue;
    const size_t from = at + key.size();
    texts.push_back(out.substr(from, out.find(" check=", from) - from));
  }
  return texts;
}

TEST_F(ZvHostSpinButtons, EachStepStartsFromTheTypedNumberAndMovesOnce) {
  const std::string demo = "Morvade Demo Printer", pclxl = "Morvade PCL XL Printer";
  const struct {
    const char* what;
    std::vector<std::string> sheet;  // the properties command before --actions
    int field, spin;
    const char* typed;
    std::vector<int> steps;            // arrow clicks, a print after each
    std::vector<std::string> shown;    // the field after each
  } cases[] = {
      {"copies", {pclxl, "--document", "--tab", "Basic"}, 1508, 1935, "5", {2, -1, -1}, {"7", "6", "5"}},
      {"copies from the lowest", {pclxl, "--document", "--tab", "Basic"}, 1508, 1935, "1", {-1, 1}, {"1", "2"}},
      {"scaling", {demo, "--document", "--tab", "Layout"}, 1508, 1527, "150", {1, -2}, {"151%", "149%"}},
      {"memory", {demo, "--tab", "Device"}, 1335, 1336, "1500", {1, 1, -1, -3}, {"2048", "3072", "2048", "1024"}},
      {"memory at the top", {demo, "--tab", "Device"}, 1335, 1336, "4096", {1, -1}, {"4096", "3072"}},
      {"first gutter", {demo, "--document", "--tab", "Layout", "--dialog", "gutter"}, 1876, 1877, "0.50", {1, -2},
       {"0.51", "0.49"}},
      {"second gutter", {demo, "--document", "--tab", "Layout", "--dialog", "gutter"}, 1509, 1793, "0.70", {-1},
       {"0.69"}},
      {"custom width", {demo, "--document", "--tab", "Layout", "--dialog", "custom-paper"}, 1509, 1817, "10.00",
       {1, 1}, {"10.01", "10.02"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string actions = "type " + std::to_string(c.field) + " " + c.typed + "\n";
    for (int step : c.steps)
      actions += "spin " + std::to_string(c.spin) + " " + std::to_string(step) + "\nprint " +
                 std::to_string(c.field) + "\n";
    // A dialog's cancel first, then the sheet's.
    const bool dialog = std::find(c.sheet.begin(), c.sheet.end(), "--dialog") != c.sheet.end();
    actions += dialog ? "cancel\ncancel\n" : "cancel\n";
    std::vector<std::string> args{"properties"};
    args.insert(args.end(), c.sheet.begin(), c.sheet.end());
    args.insert(args.end(), {"--png", (folder_ / "png").string(), "--actions", Actions(actions)});
    const Result r = Host(args);
    ASSERT_EQ(r.code, 3) << r.err;  // the actions' cancel
    EXPECT_EQ(Shown(r.out, c.field), c.shown) << r.out;
  }
}

// The memory the Device page's arrows chose enables Apply and is what OK
// saves in the setup record.
TEST_F(ZvHostSpinButtons, TheMemoryTheArrowsChoseIsSavedByOk) {
  const std::string printer = "Morvade Demo Printer";
  ASSERT_NE(Host({"settings", printer, "get", "memory"}).out.find("memory = 1024"), std::string::npos);
  const Result r = Host({"properties", printer, "--tab", "Device", "--png", (folder_ / "png").string(), "--actions",
                         Actions("print 12321\nspin 1336 2\nprint 1335\nprint 12321\nok\n")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find("Page picture")),
            "12321 text=&Apply check=0 enabled=0\n1335 text=3072 check=0 enabled=1\n"
            "12321 text=&Apply check=0 enabled=1\n");
  EXPECT_NE(Host({"settings", printer, "get", "memory"}).out.find("memory = 3072"), std::string::npos);
}

}  // namespace
