// `zvgdi print` on the PCL XL demo printer in an X window on a virtual X
// server: the prompt the document start shows is a real X window, xdotool
// types a code into its field and clicks OK, the X window shows exactly the
// picture the dialog's surface gives, and the job ticket carries the code.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "commands.h"
#include "host_x11.h"
#include "print_command.h"
#include "zvgdi_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace hostx;

// `zvgdi print ARGS` on a thread of its own. Leaving the scope, after a
// failed step too, cancels every shown X window until the command has
// ended, then joins it.
struct PrintOnThread {
  std::atomic<bool> ended{false};
  int code = -1;
  std::string text;
  std::thread thread;
  explicit PrintOnThread(std::vector<std::string> args)
      : thread([this, args = std::move(args)] {
          std::istringstream in;
          std::ostringstream out, err;
          code = zvgdi::RunPrint(args, in, out, err);
          text = out.str() + err.str();
          ended = true;
        }) {}
  ~PrintOnThread() {
    while (!ended) {
      EnumWindows(
          [](HWND h, LPARAM) -> BOOL {
            if (zv::ui::X11WindowOf(h) != 0) PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
            return TRUE;
          },
          0);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    thread.join();
  }
};

std::u16string TextOf(HWND h) {
  WCHAR sz[128] = {};
  GetWindowTextW(h, sz, 128);
  return sz;
}

class ZvgdiJobDialogsOnX : public PropertiesOnX {
 protected:
  static void Settings(const std::vector<std::string>& words) {
    std::vector<std::string> args{"settings", zvhost::kDemoPrinterPclXl};
    args.insert(args.end(), words.begin(), words.end());
    std::ostringstream out, err;
    ASSERT_EQ(zvhost::Run(args, out, err), 0) << err.str();
  }

  // Prints a page; the prompt holding `field` shows in an X window, xdotool
  // types the code into the field and clicks OK. The X window matches the
  // dialog's picture (written as `name`.png) before OK, and the job ends
  // with its ticket carrying `ticketLines`. With `recorded`, the X window
  // shows that recorded picture of the dialog too.
  void TypeIntoPromptAndConfirm(const char* name, INT field, const std::string& code,
                                const std::vector<std::string>& ticketLines,
                                const fs::path& recorded = {}) {
    const fs::path output = folder_ / (std::string(name) + ".prn");
    const fs::path picture = folder_ / (std::string(name) + ".png");
    PrintOnThread command({"-d", zvhost::kDemoPrinterPclXl, "--output", output.string()});
    HWND dlg = nullptr, edit = nullptr;
    ASSERT_TRUE(WaitFor([&] {
      if (command.ended) return true;
      dlg = FindXWindowHolding(field);
      edit = dlg ? zv::ui::FindById(dlg, field) : nullptr;
      return edit && IsWindowVisible(edit) && IsWindowEnabled(edit);
    })) << "the prompt never showed";
    ASSERT_FALSE(command.ended) << command.text;
    const uint32_t xid = zv::ui::X11WindowOf(dlg);
    ASSERT_NE(xid, 0u);

    // xdotool types into the field the pointer clicked.
    ASSERT_TRUE(ClickAt(CentreOf(edit)));
    ASSERT_TRUE(Xdo({"type", "--delay", "20", code}));
    const std::u16string wide = zv::Utf8ToUtf16(code);
    ASSERT_TRUE(WaitFor([&] { return TextOf(edit) == wide; })) << "the field holds something else";

    // The dialog's picture, written as a PNG, is what the X window shows.
    std::vector<uint32_t> surface;
    int w = 0, h = 0;
    ASSERT_TRUE(zv::ui::SnapshotPixels(dlg, false, &surface, &w, &h));
    const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4,
                                   reinterpret_cast<const uint8_t*>(surface.data())};
    std::string why;
    ASSERT_TRUE(zv::ui::WriteSnapshotPng(picture, view, &why)) << why;
    std::vector<uint32_t> written, shown;
    ASSERT_TRUE(PngPixels(picture, &written, &w, &h));
    ASSERT_EQ(written.size(), surface.size());
    // Not a blank window: frame, face, texts and field have colours of their own.
    std::vector<uint32_t> colours;
    for (uint32_t c : written)
      if (colours.size() < 4 && std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
    EXPECT_GE(colours.size(), 4u) << "the dialog's picture is blank";
    auto same = [&] { return XPixels(xid, w, h, &shown) && shown == written; };
    const bool matched = WaitFor(same, 300);
    if (!matched && shown.size() == written.size()) {
      const zv::ui::SurfaceView a{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(shown.data())};
      zv::ui::WriteSnapshotForReview("x11", std::string("zvgdi-") + name + "-x", a);
    }
    EXPECT_TRUE(matched) << "the X window differs from " << picture.string();
    if (!recorded.empty()) {
      std::vector<uint32_t> golden;
      int gw = 0, gh = 0;
      ASSERT_TRUE(PngPixels(recorded, &golden, &gw, &gh)) << recorded.string();
      EXPECT_TRUE(gw == w && gh == h && golden == shown) << "the X window differs from " << recorded.string();
    }

    HWND ok = GetDlgItem(dlg, IDOK);
    ASSERT_NE(ok, nullptr);
    ASSERT_TRUE(ClickAt(CentreOf(ok)));
    ASSERT_TRUE(WaitFor([&] { return command.ended.load(); })) << "OK did not end the prompt";
    EXPECT_EQ(command.code, 0) << command.text;
    const std::string job = zvgditest::ReadFile(output);
    for (const std::string& line : ticketLines) EXPECT_NE(job.find(line), std::string::npos) << line;
    EXPECT_EQ(command.text.find(code), std::string::npos) << command.text;
  }
};

TEST_F(ZvgdiJobDialogsOnX, TheAccountingCodeTypedIntoThePromptReachesTheTicket) {
  {
    std::ostringstream out, err;
    ASSERT_EQ(zvhost::Run({"demo"}, out, err), 0) << err.str();
  }
  Settings({"set", "accounting", "2", "save"});
  // Four characters, as the dialog's recorded picture of its typed-code form
  // shows them.
  TypeIntoPromptAndConfirm("accounting", 1003, "7305", {"@PJL SET KJOBMANAGERCODE=\"7305\""},
                           fs::path(ZV_JOB_DIALOG_GOLDEN_DIR) / "typed_code.png");
}

// With the hard disk installed a private-print job asks for its access code
// at its start.
TEST_F(ZvgdiJobDialogsOnX, ThePrivatePrintCodeTypedIntoThePromptReachesTheTicket) {
  {
    std::ostringstream out, err;
    ASSERT_EQ(zvhost::Run({"demo"}, out, err), 0) << err.str();
  }
  Settings({"set", "installed-options", "9", "set", "job-storage", "3,1", "save"});
  TypeIntoPromptAndConfirm("private-print", 1030, "4711",
                           {"@PJL SET HOLDTYPE=PRIVATE", "@PJL SET HOLDKEY=\"4711\""});
}

}  // namespace
