/*
 * Draws the sample dialog into a PNG, shows it in an X window, or does both, as the options and
 * DISPLAY decide. Without a window a picture is written whatever the options say, under a manual
 * clock. The dialog and its popups are pumped to idle before the picture is taken, and the message
 * loop for a shown window starts only after that. Once the presenter has started, each way out
 * stops it.
 */
#include "commands.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "platform/clock.h"
#include "platform/settings.h"
#include "platform/state.h"
#include "platform/ui_present.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "host_text.h"
#include "ui_sample.h"

namespace zvhost {
namespace {

// Runs the dialog's messages until it is closed, or until the presenter's
// connection is lost (then nobody can close it).
void RunUntilClosed(HWND dlg) {
  // GetMessageW blocks while the queue is empty, so a lost presenter would go unnoticed. The timer
  // brings a message every 500 ms, and the loop conditions are tested again.
  const UINT_PTR check = SetTimer(nullptr, 0, 500, nullptr);
  MSG m;
  while (IsWindow(dlg) && zv::ui::X11PresenterRunning() && GetMessageW(&m, nullptr, 0, 0) > 0) {
    // The dialog sees each message first for its keyboard handling. What it has used must not be
    // dispatched a second time.
    if (IsWindow(dlg) && IsDialogMessageW(dlg, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  if (check) KillTimer(nullptr, check);
  // The dialog is still alive here when the loop ended for a lost presenter or because GetMessageW
  // returned 0 or less.
  if (IsWindow(dlg)) DestroyWindow(dlg);
}

}  // namespace

int CmdUiSample(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::optional<std::filesystem::path> png;
  int dpi = 96;
  bool rtl = false, headless = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--png") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return UsageError(err, "--png needs a file name.");
      png = std::filesystem::path(args[++i]);
    } else if (a == "--dpi") {
      if (i + 1 >= args.size()) return UsageError(err, "--dpi needs 96, 120 or 144.");
      const std::string& v = args[++i];
      if (v != "96" && v != "120" && v != "144") return UsageError(err, "--dpi must be 96, 120 or 144, not '" + v + "'.");
      // The check above lets through only three literal numbers, so stoi cannot throw.
      dpi = std::stoi(v);
    } else if (a == "--rtl") {
      rtl = true;
    } else if (a == "--headless") {
      headless = true;
    } else {
      return UsageError(err, "ui-sample does not know '" + a + "'.");
    }
  }
  const char* display = std::getenv("DISPLAY");
  const bool window = !headless && display && *display;
  if (!window && !png) png = zv::state::Folder() / "output" / "ui" / "sample-dialog.png";

  // Set before the dialog is created and held until the function returns, so the dialog is laid
  // out and drawn under one value.
  zv::settings::ScopedSetting screenDpi("ScreenDpi", std::to_string(dpi));
  std::optional<zv::clock::ScopedManualClock> still;
  // Headless, nothing moves on its own: no caret blinks, no tip times out,
  // so every run gives the same picture.
  if (!window) still.emplace();
  std::string error;
  if (window && !zv::ui::StartX11Presenter(nullptr, &error)) {
    err << "zvhost: cannot show the sample dialog on the display " << display << ": " << error
        << " (use --headless to write a picture instead).\n";
    return kExitFailed;
  }
  HWND dlg = CreateSampleDialog(nullptr, rtl, nullptr, &error);
  if (!dlg) {
    if (window) zv::ui::StopX11Presenter();
    err << "zvhost: " << error << ".\n";
    return kExitFailed;
  }
  zv::ui::PumpUntilIdle();
  // The popups are opened on a dialog that has settled, and the second pump handles the messages
  // they cause before the picture is taken.
  ShowSamplePopups(dlg);
  zv::ui::PumpUntilIdle();
  int code = kExitOk;
  if (png) {
    if (WriteSamplePng(dlg, *png, &error)) {
      out << "The sample dialog's picture is in " << png->string() << "\n";
    } else {
      err << "zvhost: cannot write the picture " << png->string() << ": " << error << "\n";
      code = kExitFailed;
    }
  }
  // After a failed picture the command ends at once with the failure code instead of waiting for
  // someone to close the window.
  if (window && code == kExitOk) {
    out << "The sample dialog is shown on " << display << "; close it to end.\n" << std::flush;
    RunUntilClosed(dlg);
  }
  if (IsWindow(dlg)) DestroyWindow(dlg);
  zv::ui::PumpUntilIdle();
  if (window) zv::ui::StopX11Presenter();
  return code;
}

}  // namespace zvhost
