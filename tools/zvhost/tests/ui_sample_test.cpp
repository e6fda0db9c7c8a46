// `zvhost ui-sample`: the sample dialog's picture, headless, at 96 and 144
// dpi and right to left, against the goldens; where the picture goes; the
// command's errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host_run.h"
#include "headless_state_folder.h"
#include "platform/settings.h"
#include "platform/ui_snapshot.h"
#include "platform/winuser.h"

using hosttest::Host;
using hosttest::Result;

namespace {

// The command shows an X window when a display is named; these tests want
// the picture.
class ZvHostUiSample : public zvtest::HeadlessStateFolder {};

struct Picture {
  std::vector<uint8_t> bgra;
  int width = 0, height = 0;
};

bool Read(const std::filesystem::path& file, Picture* p) {
  std::string error;
  const bool ok = zv::ui::ReadSnapshotPng(file, &p->bgra, &p->width, &p->height, &error);
  EXPECT_TRUE(ok) << file << ": " << error;
  return ok;
}

// The window of a 600 x 500 client area with the sample's frame, caption
// and menu bar.
SIZE FramedSize(int clientWidth, int clientHeight, DWORD exStyle) {
  RECT r{0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&r, WS_POPUP | WS_CAPTION | WS_SYSMENU, TRUE, exStyle | WS_EX_DLGMODALFRAME);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

TEST_F(ZvHostUiSample, PicturesMatchTheGoldensAt96And144DpiAndRightToLeft) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    int dpi;
    int clientWidth, clientHeight;  // 400 x 333 dialog units
    DWORD exStyle;
  };
  // Base units of 8-point MS Shell Dlg: 6 x 12 at 96 dpi, 9 x 17 at 144.
  const Case cases[] = {
      {"sample-96dpi", {"--dpi", "96"}, 96, 600, 500, 0},
      {"sample-144dpi", {"--dpi", "144"}, 144, 900, 708, 0},
      {"sample-rtl", {"--rtl"}, 96, 600, 500, WS_EX_LAYOUTRTL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file = folder_ / (std::string(c.name) + ".png");
    std::vector<std::string> args = {"ui-sample", "--headless", "--png", file.string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Result r = Host(args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "The sample dialog's picture is in " + file.string() + "\n");
    Picture p;
    ASSERT_TRUE(Read(file, &p));
    // The frame, caption and menu bar scale with the dpi too.
    zv::settings::ScopedSetting dpi("ScreenDpi", std::to_string(c.dpi));
    const SIZE framed = FramedSize(c.clientWidth, c.clientHeight, c.exStyle);
    EXPECT_EQ(p.width, framed.cx);
    EXPECT_EQ(p.height, framed.cy);
    const zv::ui::SurfaceView view{p.width, p.height, static_cast<ptrdiff_t>(p.width) * 4, p.bgra.data()};
    const zv::ui::SnapshotResult s = zv::ui::CompareSnapshot("sample_dialog", c.name, view);
    EXPECT_TRUE(s.ok()) << s.message;
  }
}

TEST_F(ZvHostUiSample, WithoutADisplayThePictureGoesToTheStateFolder) {
  // No --headless: without DISPLAY the picture is written all the same.
  const Result r = Host({"ui-sample"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::filesystem::path file = folder_ / "output" / "ui" / "sample-dialog.png";
  EXPECT_EQ(r.out, "The sample dialog's picture is in " + file.string() + "\n");
  Picture p;
  ASSERT_TRUE(Read(file, &p));
  EXPECT_EQ(p.width, FramedSize(600, 500, 0).cx);
  // Every run gives the same pixels.
  const Result again = Host({"ui-sample", "--headless", "--png", (folder_ / "again.png").string()});
  ASSERT_EQ(again.code, 0) << again.err;
  Picture q;
  ASSERT_TRUE(Read(folder_ / "again.png", &q));
  EXPECT_TRUE(p.bgra == q.bgra);
}

TEST_F(ZvHostUiSample, ErrorsEndWithAMessageAndAnExitCode) {
  // A file in place of the folder the picture needs.
  std::filesystem::create_directories(folder_);
  { std::FILE* f = std::fopen((folder_ / "plain").c_str(), "w"); ASSERT_NE(f, nullptr); std::fclose(f); }
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* says;
  };
  const Case cases[] = {
      {{"ui-sample", "--headless", "--png", (folder_ / "plain" / "x.png").string()}, 1, "cannot write the picture"},
      {{"ui-sample", "--dpi", "100"}, 2, "--dpi must be 96, 120 or 144"},
      {{"ui-sample", "--dpi"}, 2, "--dpi needs"},
      {{"ui-sample", "--png"}, 2, "--png needs a file name"},
      {{"ui-sample", "--wide"}, 2, "does not know '--wide'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const Result r = Host(c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  EXPECT_FALSE(std::filesystem::exists(folder_ / "output")) << "no picture went elsewhere";
}

}  // namespace
