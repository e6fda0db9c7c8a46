// The 3-D device view through the host: the install step puts the
// device-view files of a printer's model in the driver folder, named by the
// model's device class and family, and `zvhost device-view` chooses the
// drawer the Device page's picture comes from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "headless_state_folder.h"
#include "host_run.h"
#include "install_step.h"
#include "platform/fs.h"
#include "platform/ui_snapshot.h"


using hosttest::Host;
using hosttest::Result;

namespace {

constexpr char kPrinter[] = "Device View Printer";

TEST(ZvHostDeviceViewNames, TheModelFileOfADeviceClassAndFamily) {
  struct Case {
    DWORD dwClass, dwFamily;
    const char* name;
  };
  for (const Case& c : {Case{1, 30, "VQ313010.dat"}, Case{1, 3, "VQ310310.dat"}, Case{2, 99, "VQ329910.dat"},
                        Case{5, 0, ""}, Case{0, 30, ""}, Case{2, 100, ""}, Case{10, 1, ""}})
    EXPECT_EQ(zvhost::DeviceViewModelFileName(c.dwClass, c.dwFamily), c.name) << c.dwClass << "/" << c.dwFamily;
}

class ZvHostDeviceView : public zvtest::HeadlessStateFolder {
 protected:
  static std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static std::filesystem::path DriverFile(const char16_t* name) {
    WCHAR system[MAX_PATH] = {};
    EXPECT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
    return zv::fs::ToHostPath(std::u16string(system) + u"\\spool\\drivers\\x64\\3\\" + name);
  }
  static std::string ActionsFile(const std::filesystem::path& dir, const std::string& text) {
    const std::filesystem::path file = dir / "actions.txt";
    std::filesystem::create_directories(dir);
    std::ofstream(file) << text;
    return file.string();
  }
  static std::vector<uint8_t> Png(const std::filesystem::path& file, int* w, int* h) {
    std::vector<uint8_t> bgra;
    EXPECT_TRUE(zv::ui::ReadSnapshotPng(file, &bgra, w, h)) << file;
    return bgra;
  }
  static std::filesystem::path DevicePage(const std::filesystem::path& dir) {
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().filename().string().find("Device") != std::string::npos) return e.path();
    return {};
  }
};

TEST_F(ZvHostDeviceView, TheInstallStepCopiesTheModelsFilesAndTheLibraryDrawsTheDevicePage) {
  // The demo printers' model has device class 5 but family 0: no files.
  Result r = Host({"demo"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("names device class 5, model family 0: it has no 3-D device picture"), std::string::npos)
      << r.out;
  r = Host({"add-printer", kPrinter, "--driver", "Morvade ZV-M2130", "--model",
            ZV_SOURCE_DIR "/framework/tests/data/models/ZV-M2130.xml"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("files of device class 1, model family 30 (VQ313010.dat, Jt3DEX.dat)"), std::string::npos)
      << r.out;
  const std::filesystem::path data = ZV_SOURCE_DIR "/Utility/view3d/data";
  // The data holds the ZV-M2130's own model file.
  EXPECT_EQ(Bytes(DriverFile(u"VQ313010.dat")), Bytes(data / "VQ313010.dat"));
  EXPECT_NE(Bytes(data / "VQ313010.dat"), Bytes(data / "demo_device.dat"));
  EXPECT_EQ(Bytes(DriverFile(u"Jt3DEX.dat")), Bytes(data / "Jt3DEX.dat"));

  r = Host({"device-view", "show"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("the outside drawer"), std::string::npos) << r.out;
  const std::filesystem::path library = folder_ / "library", standIn = folder_ / "stand-in";
  r = Host({"device-view", "library"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("the 3-D device view library"), std::string::npos) << r.out;
  r = Host({"properties", kPrinter, "--tab", "Device", "--png", library.string()});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  ASSERT_EQ(Host({"device-view", "stand-in"}).code, 0);
  r = Host({"properties", kPrinter, "--tab", "Device", "--png", standIn.string()});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  const std::filesystem::path withLibrary = DevicePage(library), without = DevicePage(standIn);
  ASSERT_FALSE(withLibrary.empty()) << r.out;
  ASSERT_FALSE(without.empty()) << r.out;
  // The library draws the device on the first picture colour (0xC19762);
  // without a drawer the tab draws its own picture on black, without it.
  auto background = [](const std::filesystem::path& file) {
    std::vector<uint8_t> bgra;
    int w = 0, h = 0;
    EXPECT_TRUE(zv::ui::ReadSnapshotPng(file, &bgra, &w, &h)) << file;
    size_t n = 0;
    for (size_t i = 0; i + 3 < bgra.size(); i += 4) n += bgra[i] == 0xC1 && bgra[i + 1] == 0x97 && bgra[i + 2] == 0x62;
    return n;
  };
  EXPECT_GT(background(withLibrary), 10000u);
  EXPECT_EQ(background(without), 0u);
}

// Ticking an installed option on the Device page draws the library's
// picture again with the option's unit: the ZV-M2130's duplex unit beside
// the body (its paper feeder comes installed and fixed on this printer).
// The picture, where the page shows the library's background colour,
// changes with the tick, not with a unit the model does not show (the hard
// disk), and comes back when the option is ticked off.
TEST_F(ZvHostDeviceView, TickingAnInstalledOptionChangesTheLibrarysPicture) {
  Result r = Host({"add-printer", kPrinter, "--driver", "Morvade ZV-M2130", "--model",
                   ZV_SOURCE_DIR "/framework/tests/data/models/ZV-M2130.xml"});
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(Host({"device-view", "library"}).code, 0);
  const std::filesystem::path dir = folder_ / "ticks";
  // Items from the top: 1 the duplex unit, 2 the hard disk (not seen).
  r = Host({"properties", kPrinter, "--tab", "Device", "--png", dir.string(), "--actions",
            ActionsFile(dir, "png bare\ntick 1214 1\npng duplex\ntick 1214 2\npng disk\ntick 1214 1\n"
                             "png again\ncancel\n")});
  ASSERT_EQ(r.code, 3) << r.out << r.err;  // cancelled
  int w = 0, h = 0;
  const std::vector<uint8_t> bare = Png(dir / "bare.png", &w, &h);
  ASSERT_GT(w * h, 0);
  // The picture: the box around the library's background colour (0xC19762).
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &bare[(static_cast<size_t>(y) * w + x) * 4];
      if (p[0] != 0xC1 || p[1] != 0x97 || p[2] != 0x62) continue;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  ASSERT_GT(x1 - x0, 200) << "the library's picture is on the page";
  ASSERT_GT(y1 - y0, 80);
  // The picture's pixels that differ from the bare picture's.
  auto differing = [&](const char* name) {
    int w2 = 0, h2 = 0;
    const std::vector<uint8_t> other = Png(dir / (std::string(name) + ".png"), &w2, &h2);
    EXPECT_EQ(w2, w);
    EXPECT_EQ(h2, h);
    if (other.size() != bare.size()) return 0;
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const size_t i = (static_cast<size_t>(y) * w + x) * 4;
        n += std::abs(bare[i] - other[i]) > 24 || std::abs(bare[i + 1] - other[i + 1]) > 24 ||
             std::abs(bare[i + 2] - other[i + 2]) > 24;
      }
    return n;
  };
  const int duplex = differing("duplex");
  EXPECT_GT(duplex, 1500) << "the duplex unit is drawn";
  EXPECT_NEAR(differing("disk"), duplex, 50) << "the hard disk adds nothing to see";
  EXPECT_LT(differing("again"), 50) << "the duplex unit ticked off: the first picture";
}

}  // namespace
