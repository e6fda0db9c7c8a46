// The print preview over a user driver of the test that replays pages of
// known sizes into it, against the preview application's stand-in.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/drawing/obj_bitmap.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/namedpipe.h"
#include "platform/registry.h"
#include "platform/state.h"
#include "platform/strings.h"
#include "platform/testpoint.h"
#include "platform/ximage.h"
#include "preview/print_window2.h"
#include "tests/main_fs_fixture.h"
#include "uifeat/main_feature_set.h"
#include "uifeat/print_window.h"
#include "preview_job.h"
#include "zvpreview_process.h"

using preview_test::PagesUserDriver;
using preview_test::PreviewJob;
using preview_test::ZvPreview;

namespace {

constexpr char16_t kSwitchKey[] = u"SOFTWARE\\Morvade Quel\\Shared Files";

void SetSwitch(DWORD value) {
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSwitchKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(h, u"PrintPreview", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_SUCCESS);
  RegCloseKey(h);
}

class PrintPreviewTest : public ::testing::Test {
 protected:
  void TearDown() override {
    zv::testpoint::SetForTests(kPreviewServerAnnounced, nullptr);
    if (job.hPipe) CloseHandle(job.hPipe);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kSwitchKey);
    zv::clock::UseRealClock();
  }
  // zvpreview with its instancing pipe connected as the job's; the server
  // lets it name its pipe before it polls.
  void StartApp(std::vector<std::string> args) {
    app = std::make_unique<ZvPreview>(std::move(args));
    ASSERT_TRUE(app->ok());
    ASSERT_EQ(app->Next(), "ready");
    job.hPipe = CreateFileW(u"\\\\.\\pipe\\PrintPreviewInstancingPipe(0xff010310)", GENERIC_READ | GENERIC_WRITE, 0,
                            nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(job.hPipe, INVALID_HANDLE_VALUE);
    DWORD mode = PIPE_READMODE_MESSAGE;
    SetNamedPipeHandleState(job.hPipe, &mode, nullptr, nullptr);
    ASSERT_EQ(app->Next(), "instancing connected");
    zv::testpoint::SetForTests(kPreviewServerAnnounced, [this] { app->Until({"named", "closed", "silent"}); });
  }
  // The masks and captions of the pages the application was shown.
  void ReadShown(std::vector<std::string>* masks, std::vector<std::string>* captions, std::vector<std::string>* sizes) {
    for (;;) {
      const std::string line = app->Next();
      if (line.empty() || line == "end") return;
      const std::string command = ZvPreview::Command(line);
      if (command == "207") sizes->push_back(ZvPreview::Field(line, "page"));
      if (command == "204" && line.find("value=0") == std::string::npos) masks->push_back(ZvPreview::Field(line, "value"));
      if (command == "205" && line.find(" text=.") == std::string::npos)
        captions->push_back(line.substr(line.find(" text=") + 6));
    }
  }

  PreviewJob job;
  PagesUserDriver driver;
  std::unique_ptr<ZvPreview> app;
};

TEST(PrintPreviewValues, SquareMaskAndCaption) {
  struct Square {
    DWORD cx, cy;
    INT side;
  } squares[] = {{1920, 1080, 2700}, {0, 0, 1500}, {1280, 1024, 2560}, {200, 1080, 1500}, {1080, 1920, 2700}};
  for (const Square& s : squares) EXPECT_EQ(CPrintWindow::PreviewSize(s.cx, s.cy), s.side) << s.cx << "x" << s.cy;

  EXPECT_EQ(CPrintWindow::NavigationMask(0, 3), 0x3C);
  EXPECT_EQ(CPrintWindow::NavigationMask(1, 3), 0x3F);
  EXPECT_EQ(CPrintWindow::NavigationMask(2, 3), 0x33);
  EXPECT_EQ(CPrintWindow::NavigationMask(0, 1), 0x30);

  const std::u16string fifty(50, u'n');
  EXPECT_EQ(CPrintWindow::Caption(u"Page", 2, fifty.c_str()), u"Page 2 (" + fifty + u")");
  const std::u16string fiftyOne = std::u16string(39, u'a') + u"0123" + std::u16string(8, u'z');
  EXPECT_EQ(CPrintWindow::Caption(u"Page", 12, fiftyOne.c_str()),
            u"Page 12 (" + std::u16string(39, u'a') + u"..." + std::u16string(8, u'z') + u")");
  EXPECT_EQ(CPrintWindow::Caption(u"Page", 1, nullptr), u"Page 1");
  EXPECT_EQ(CPrintWindow::Caption(u"Page", 1, u""), u"Page 1");
  const std::u16string longLabel(400, u'L');
  EXPECT_EQ(CPrintWindow::Caption(longLabel.c_str(), 1, u"x").size(), 259u);
}

// 24 bits only for a colour device whose quality prints in colour and
// whose colour mode is not monochrome.
TEST_F(PrintPreviewTest, ThePreviewDepthFollowsTheModelQualityAndColourMode) {
  struct Case {
    bool bColour;
    BYTE bQuality;
    WORD wMode;
    WORD wBits;
  } cases[] = {{true, 2, 1, 24}, {true, 2, 2, 8}, {true, 1, 1, 8}, {false, 2, 1, 8}};
  for (const Case& c : cases) {
    job.pd.SetColour(c.bColour, c.bQuality, c.wMode);
    job.pd.cx = 1920;
    job.pd.cy = 1080;
    CPrintWindow window;
    ASSERT_TRUE(window.StartPreview(nullptr, &job, nullptr, nullptr));
    EXPECT_EQ(window.GetPreviewBits(), c.wBits) << c.bColour << " " << int(c.bQuality) << " " << c.wMode;
    EXPECT_EQ(window.GetPreviewSize(), 2700);
    EXPECT_FALSE(window.PagesToFiles());
  }
  CPrintWindow window;
  EXPECT_FALSE(window.StartPreview(nullptr, nullptr, nullptr, nullptr));
}

// Three sheets walked with the application's commands: previous on the
// first and next on the last change nothing; print prints. (The stand-in
// answers every page it is shown, so each sheet holds one page here.)
TEST_F(PrintPreviewTest, SheetsAreShownAsTheUserWalksThemAndPrintPrints) {
  const std::string folder = (zv::state::Folder() / "shown").string();
  ASSERT_TRUE(std::filesystem::create_directories(folder));
  StartApp({"--pages", folder, "--commands", "prev,next,next,next,print"});
  driver.job = &job;
  driver.sizes = {{200, 300}, {300, 200}, {200, 300}};
  driver.sheets = {{0, 0}, {1, 1}, {2, 2}};
  CPrintWindow window;
  driver.window = &window;
  ASSERT_TRUE(window.StartPreview(nullptr, &job, nullptr, nullptr));
  // The replays counted sides; the answered preview starts the main feature
  // set's count again.
  CMainFeatureSet features;
  features.SetSideCount(7);
  EXPECT_TRUE(window.RunPreview(&driver, &features));
  EXPECT_EQ(features.GetSideCount(), 0);
  EXPECT_EQ(window.GetPageCount(), 3);
  EXPECT_EQ(driver.replayed, (std::vector<int>{0, 0, 1, 2, 2}));

  std::vector<std::string> masks, captions, sizes;
  ReadShown(&masks, &captions, &sizes);
  EXPECT_EQ(masks, (std::vector<std::string>{"60", "60", "63", "51", "51"}));
  EXPECT_EQ(captions, (std::vector<std::string>{"Page 1 (Report)", "Page 1 (Report)", "Page 2 (Report)",
                                                "Page 3 (Report)", "Page 3 (Report)"}));
  // Each page of a sheet is sent; the longer side fills the 1500 square,
  // a landscape page is as wide as the square and less high.
  ASSERT_GE(sizes.size(), 5u);
  EXPECT_EQ(sizes[0], "1000x1500x8");
  EXPECT_EQ(sizes[2], "1500x1000x8");
  // The first sheet shown again, enlarged from one grey value.
  std::ifstream in(folder + "/page2.bmp", std::ios::binary);
  const std::vector<char> bmp((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bmp.size(), 54u + 1024u + 1000u * 1500u);
  EXPECT_EQ(static_cast<BYTE>(bmp[54 + 1024]), 40);
  EXPECT_EQ(static_cast<BYTE>(bmp[54 + 1024 + 750 * 1000 + 500]), 40);
}

TEST_F(PrintPreviewTest, CancelCancelsAndPosterSheetsComeFromTheUserDriver) {
  StartApp({"--commands", "next,cancel"});
  driver.job = &job;
  job.pd.main.dwFlags |= 1u << 28;
  CPrintWindow window;
  driver.window = &window;
  ASSERT_TRUE(window.StartPreview(nullptr, &job, nullptr, nullptr));
  CMainFeatureSet features;
  features.SetSideCount(3);
  EXPECT_FALSE(window.RunPreview(&driver, &features));
  EXPECT_EQ(features.GetSideCount(), 0) << "also after Cancel";
  EXPECT_EQ(window.GetPageCount(), 3);
  EXPECT_EQ(driver.replayed, (std::vector<int>{100, 101}));
}

// "PrintPreview" 2: every page is a JPEG file of the driver folder, nothing
// is sent and the document prints.
TEST_F(PrintPreviewTest, ModeTwoSavesEveryPageAndPrints) {
  SetSwitch(2);
  const auto host = zv::fs::ToHostPath(job.pd.folder);
  ASSERT_TRUE(std::filesystem::create_directories(host));
  driver.job = &job;
  driver.sizes = {{60, 80}, {60, 80}, {80, 60}, {60, 80}, {60, 80}, {60, 80}};
  // Four sheets, the first and the last of two pages: the sheet's pages are
  // replayed in turn, the last one marked as the sheet's last.
  driver.sheets = {{0, 1}, {2, 2}, {3, 3}, {4, 5}};
  CPrintWindow window;
  driver.window = &window;
  ASSERT_TRUE(window.StartPreview(nullptr, &job, nullptr, nullptr));
  EXPECT_TRUE(window.PagesToFiles());
  EXPECT_TRUE(window.RunPreview(&driver, nullptr));
  EXPECT_EQ(driver.replayed, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(driver.lastOfSheet, (std::vector<bool>{false, true, true, true, false, true}));
  for (int i = 0; i < 4; ++i) {
    const auto file = host / ("tempJobName" + std::to_string(i) + ".jpg");
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    CxImage image;
    ASSERT_TRUE(image.LoadW(zv::Utf8ToUtf16(file.string()).c_str(), CXIMAGE_FORMAT_JPG));
    EXPECT_EQ(image.GetWidth(), i == 1 ? 80u : 60u);
  }
  EXPECT_FALSE(std::filesystem::exists(host / "tempJobName4.jpg"));

  // A driver folder longer than 511 characters writes no file.
  job.pd.folder = u"C:\\" + std::u16string(520, u'd');
  CPrintWindow longWindow;
  driver.window = &longWindow;
  driver.replayed.clear();
  ASSERT_TRUE(longWindow.StartPreview(nullptr, &job, nullptr, nullptr));
  EXPECT_TRUE(longWindow.RunPreview(&driver, nullptr));
  EXPECT_EQ(driver.replayed.size(), 6u);
}

// No application: the document prints without a preview after the five
// seconds' wait; an application that never names its pipe cancels it.
TEST_F(PrintPreviewTest, NoApplicationPrintsASilentOneCancels) {
  driver.job = &job;
  driver.sheets = {{0, 0}};
  {
    zv::clock::ScopedManualClock manual;
    CPrintWindow window;
    driver.window = &window;
    ASSERT_TRUE(window.StartPreview(nullptr, &job, nullptr, nullptr));
    EXPECT_TRUE(window.RunPreview(&driver, nullptr));
    EXPECT_EQ(zv::clock::SleptMilliseconds(), 5000u);
    EXPECT_EQ(job.nPreviewPingStops, 1);
    EXPECT_TRUE(driver.replayed.empty());
  }
  StartApp({"--silent"});
  zv::clock::UseManualClock();
  CPrintWindow window;
  driver.window = &window;
  ASSERT_TRUE(window.StartPreview(nullptr, &job, nullptr, nullptr));
  EXPECT_FALSE(window.RunPreview(&driver, nullptr));
}

}  // namespace
