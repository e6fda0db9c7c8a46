// The editor on a virtual X server, as a person uses it: CPE_DoEdit opens a
// drawing, xdotool clicks the Rectangle button, presses Ctrl+S and closes
// the window with its close button; the drawing on disk holds the new
// rectangle.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "editor_fixture.h"
#include "framework/image_editor_api.h"
#include "imageedit/edit_wnd.h"
#include "imageedit/mie_file.h"
#include "imageedit/sheet.h"
#include "platform/fs.h"
#include "platform/ui_present.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "xdotool_output.h"

namespace {

// Checks the condition until it holds; a bounded number of rounds, never a
// judgement of time (enough for a loaded machine).
bool WaitFor(const std::function<bool()>& cond, int rounds = 20000) {
  for (int i = 0; i < rounds; ++i) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

bool Xdo(const std::vector<std::string>& args) {
  std::string out;
  return zvtest::XdoOutput(args, &out);
}

// The pointer moved there first, then a click: a button that holds the
// capture while the pointer is over it sees the pointer leave.
bool ClickAt(POINT p) {
  return Xdo({"mousemove", "--sync", std::to_string(p.x), std::to_string(p.y)}) && Xdo({"click", "1"});
}

int ObjectsIn(const char* path) {
  MieEditContext document;
  CCPESheetWnd sheet(&document);
  if (!MieFile(&sheet).Load(path)) return -1;
  return static_cast<int>(sheet.Objects.size());
}

class EditorX11Test : public imageedit_test::EditorTest {};

TEST_F(EditorX11Test, APersonAddsARectangleAndSavesIt) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "no DISPLAY: run under run_with_xvfb.sh (CTest's run does)";
  const auto doEdit = reinterpret_cast<PFN_CPE_DOEDIT>(GetProcAddress(editor_, kImageEditorDoEditExport));
  ASSERT_NE(doEdit, nullptr);
  // A tall page: the image window shows the workspace beside it.
  CreateDirectoryA("C:\\Forms", nullptr);
  const char kPath[] = "C:\\Forms\\start.mie";
  {
    MieEditContext document;
    document.PageWidth = 400;
    document.PageHeight = 1800;
    CCPESheetWnd sheet(&document);
    ASSERT_TRUE(sheet.InsertObject(kObjEllipse, nullptr, false));
    ASSERT_TRUE(MieFile(&sheet).Save(kPath));
  }
  std::string error;
  ASSERT_TRUE(zv::ui::StartX11Presenter(nullptr, &error)) << error;

  char filePath[kMieFilePathSize] = {};
  std::strcpy(filePath, kPath);
  char workFolder[] = "C:\\Forms";
  char settings[] = "NUL";
  MieEditParams params{};
  params.FilePath = filePath;
  params.WorkFolder = workFolder;
  params.SettingsFile = settings;

  std::atomic<bool> sawWindow{false}, clicked{false}, saved{false}, closed{false};
  std::thread person([&] {
    HWND main = nullptr;
    if (!WaitFor([&] {
          main = zv::ui::FindByClass(CCPEditWnd::kWindowClass);
          return main && zv::ui::X11WindowOf(main) != 0;
        })) {
      return;
    }
    std::string out;
    sawWindow = WaitFor([&] {
      return zvtest::XdoOutput({"search", "--onlyvisible", "--name", "^start - Watermark Image Editor$"}, &out) &&
             !out.empty();
    });
    // The Rectangle button (the seventh, at 4 + 32 * 6), then the
    // workspace left of the page, which hands the focus to the main window.
    POINT button{4 + 32 * 6 + 14, 14};
    ClientToScreen(main, &button);
    POINT workspace{6, 60};
    ClientToScreen(main, &workspace);
    clicked = ClickAt(button) && ClickAt(workspace);
    saved = clicked && Xdo({"key", "ctrl+s"}) && WaitFor([&] { return ObjectsIn(kPath) >= 2; });
    RECT frame{};
    GetWindowRect(main, &frame);
    closed = ClickAt(POINT{frame.right - 17, frame.top + 14});
  });
  const int rc = doEdit(&params);
  person.join();
  zv::ui::StopX11Presenter();
  EXPECT_TRUE(sawWindow);
  EXPECT_TRUE(clicked);
  EXPECT_TRUE(saved);
  EXPECT_TRUE(closed);
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(params.Result, kMieResultOk);
  EXPECT_STREQ(filePath, kPath);
  EXPECT_EQ(ObjectsIn(kPath), 2);
}

}  // namespace
