// The job-time device dialog through `zvgdi print`: an envelope job on a
// printer of a model's own driver shows the envelope prompt with the 3-D
// device view library's picture. A model whose number gives the dialog an
// alert code (37 and 38: front cover open, 40034) shows the device from the
// alert's camera with the cover open, marked in red; the same model file
// under another number shows the device from the usual camera. Pictures of
// both prompts: build/<preset>/snapshots/jobdlg/device-alert-*.png.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "own_state_folder.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/ui_snapshot.h"
#include "print_command.h"
#include "zvgdi_test_support.h"

namespace {

namespace fs = std::filesystem;

class DeviceAlertJob : public zvtest::OwnStateFolder {
 protected:
  void SetUp() override {
    OwnStateFolder::SetUp();
    // The prompt is answered by the steps, never shown to a person.
    if (const char* d = std::getenv("DISPLAY")) display_ = d, unsetenv("DISPLAY");
  }
  void TearDown() override {
    if (!display_.empty()) setenv("DISPLAY", display_.c_str(), 1);
    OwnStateFolder::TearDown();
  }
  static int Host(const std::vector<std::string>& args, std::string* text = nullptr) {
    std::ostringstream out, err;
    const int rc = zvhost::Run(args, out, err);
    if (text) *text = out.str() + err.str();
    return rc;
  }
  // The ZV-M2130's model file with its device-view number ("ThreeD-Data"
  // "M21NN.dat": device class 1, model NN) changed.
  fs::path ModelNumbered(const std::string& number) {
    std::string xml = zvgditest::ReadFile(ZV_SOURCE_DIR "/framework/tests/data/models/ZV-M2130.xml");
    const std::string from = "<ThreeD-Data>M2130.dat</ThreeD-Data>";
    const size_t at = xml.find(from);
    if (at == std::string::npos) return {};
    xml.replace(at, from.size(), "<ThreeD-Data>M21" + number + ".dat</ThreeD-Data>");
    const fs::path file = folder_ / ("ZV-M21" + number + ".xml");
    std::ofstream(file) << xml;
    return file;
  }
  // A printer of the model's own driver on the file port whose default
  // settings print on envelopes (media type 264).
  void AddEnvelopePrinter(const std::string& printer, const std::string& number) {
    const fs::path model = ModelNumbered(number);
    ASSERT_FALSE(model.empty());
    std::string text;
    ASSERT_EQ(Host({"add-printer", printer, "--driver", "Morvade ZV-M21" + number, "--model", model.string(),
                    "--port", "FILE:"},
                   &text),
              0)
        << text;
    EXPECT_NE(text.find("model family " + number + " (VQ31" + number + "10.dat"), std::string::npos) << text;
    const std::u16string name = zv::Utf8ToUtf16(printer);
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(name.c_str(), &h, &defaults));
    DWORD cb = 0;
    GetPrinterW(h, 8, nullptr, 0, &cb);
    std::vector<BYTE> info(cb);
    ASSERT_TRUE(cb && GetPrinterW(h, 8, info.data(), cb, &cb));
    DEVMODEW* pDevMode = reinterpret_cast<PRINTER_INFO_8W*>(info.data())->pDevMode;
    ASSERT_NE(pDevMode, nullptr);
    pDevMode->dmMediaType = 264;
    pDevMode->dmFields |= DM_MEDIATYPE;
    PRINTER_INFO_8W set{pDevMode};
    EXPECT_TRUE(SetPrinterW(h, 8, reinterpret_cast<BYTE*>(&set), 0));
    ClosePrinter(h);
  }
  // Prints the test document on the printer, the prompt pictured and
  // answered with OK; the picture's pixels (BGRA), empty on failure.
  std::vector<uint8_t> PromptPicture(const std::string& printer, int* w, int* h) {
    const fs::path answers = folder_ / "answers.txt", picture = folder_ / (printer + ".png");
    std::ofstream(answers) << "png " << picture.string() << "\nclick 1\n";
    std::istringstream in;
    std::ostringstream out, err;
    const int rc =
        zvgdi::RunPrint({"-d", printer, "--answers", answers.string(), "--output", (folder_ / "job.prn").string()},
                        in, out, err);
    EXPECT_EQ(rc, 0) << out.str() << err.str();
    EXPECT_NE(err.str().find("pictured in " + picture.string()), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("clicked 1"), std::string::npos) << err.str();
    std::vector<uint8_t> bgra;
    if (!zv::ui::ReadSnapshotPng(picture, &bgra, w, h)) ADD_FAILURE() << picture;
    // Kept for review with the job-time dialogs' pictures of the build.
    const fs::path kept = zv::ui::DefaultSnapshotPaths().outputDir / "jobdlg";
    std::error_code ec;
    fs::create_directories(kept, ec);
    fs::copy_file(picture, kept / ("device-alert-" + printer + ".png"), fs::copy_options::overwrite_existing, ec);
    return bgra;
  }
  std::string display_;
};

// Pixels of a colour family: the library's background (the first picture
// colour, 0xC19762) and the alert marker's red.
size_t Count(const std::vector<uint8_t>& bgra, bool (*is)(const uint8_t*)) {
  size_t n = 0;
  for (size_t i = 0; i + 3 < bgra.size(); i += 4) n += is(&bgra[i]);
  return n;
}
bool Background(const uint8_t* p) { return p[0] == 0xC1 && p[1] == 0x97 && p[2] == 0x62; }
bool MarkerRed(const uint8_t* p) { return p[2] > 150 && p[1] < 70 && p[0] < 70; }

TEST_F(DeviceAlertJob, AnAlertCodeShowsTheDeviceFromTheAlertsCamera) {
  ASSERT_EQ(Host({"device-view", "library"}), 0);
  // The data has no model file of these numbers: both get the demo device's,
  // whose alert 40034 opens the front cover, seen from its camera.
  AddEnvelopePrinter("Alert Printer", "37");
  AddEnvelopePrinter("Plain Printer", "31");
  int w = 0, h = 0, w2 = 0, h2 = 0;
  const std::vector<uint8_t> alert = PromptPicture("Alert Printer", &w, &h);
  const std::vector<uint8_t> plain = PromptPicture("Plain Printer", &w2, &h2);
  ASSERT_FALSE(alert.empty());
  ASSERT_EQ(alert.size(), plain.size());
  ASSERT_EQ(w, w2);
  // Both show the library's picture; the alert's with its marker.
  EXPECT_GT(Count(plain, Background), 2000u);
  EXPECT_GT(Count(alert, Background), 2000u);
  EXPECT_EQ(Count(plain, MarkerRed), 0u);
  EXPECT_GT(Count(alert, MarkerRed), 20u) << "the alert marker and the part it marks";
  // The camera: the device seen from elsewhere, not the same picture with
  // a marker on it. The picture is the box around the background (the
  // prompt's texts below it differ too: the alert's asks for the manual
  // feed tray).
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (Background(&plain[(static_cast<size_t>(y) * w + x) * 4]))
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  ASSERT_GT(x1 - x0, 100);
  ASSERT_GT(y1 - y0, 100);
  int differing = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const size_t i = (static_cast<size_t>(y) * w + x) * 4;
      for (int c = 0; c < 3; ++c)
        if (std::abs(alert[i + c] - plain[i + c]) > 24) {
          ++differing;
          break;
        }
    }
  EXPECT_GT(differing, (x1 - x0) * (y1 - y0) / 5);
}

}  // namespace
