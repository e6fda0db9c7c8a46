// `zvhost properties PRINTER --dialog single-page-select`: the one-page
// printer selection of the printer's printer-interface library (its export
// ShowSinglePageSelection), which nothing in the system opens. Headless its
// picture is written as DIR/dialog-single-page-select.png and the actions
// run on it (an OK it refuses leaves it to the next action); a dialog the
// actions leave open, or that no action answers headless, is cancelled. The
// texts of the message boxes it showed are listed. On a display a person
// answers it.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "commands.h"
#include "platform/clock.h"
#include "platform/hooks.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/threads.h"
#include "platform/ui_present.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "properties_command.h"
#include "sheet_actions.h"
#include "ui_sample.h"

namespace zvhost {
namespace {

constexpr UINT kRunActions = WM_APP + 71;

struct SelectRun {
  HWND dialog = nullptr;
  HWND helper = nullptr;
  HHOOK hook = nullptr;
  bool headless = true;
  std::optional<std::filesystem::path> dir;
  const std::vector<SheetAction>* actions = nullptr;
  bool hasActions = false;
  ActionContext context;
  std::string actionError;
  std::string pictureError;
  bool leftOpen = false;  // cancelled by the command: nothing answered it
};
SelectRun* g_select = nullptr;

// The first window activated on the thread is the dialog.
LRESULT SelectHook(int code, WPARAM w, LPARAM l) {
  if (g_select && code == HCBT_ACTIVATE && !g_select->dialog) {
    g_select->dialog = reinterpret_cast<HWND>(w);
    PostMessageW(g_select->helper, kRunActions, 0, 0);
  }
  return CallNextHookEx(g_select ? g_select->hook : nullptr, code, w, l);
}

// Inside the dialog's loop: its picture, then the actions.
void RunOnDialog() {
  SelectRun& run = *g_select;
  HWND dialog = run.dialog;
  zv::ui::PumpUntilIdle();
  if (!IsWindow(dialog)) return;
  if (run.dir) {
    const std::filesystem::path file = *run.dir / "dialog-single-page-select.png";
    std::error_code ec;
    std::filesystem::create_directories(*run.dir, ec);
    std::string error;
    if (WriteSamplePng(dialog, file, &error))
      run.context.written.push_back(file);
    else
      run.pictureError = file.string() + ": " + error;
  }
  run.context.sheet = dialog;
  bool answered = false;
  if (run.actions)
    for (const SheetAction& a : *run.actions) {
      if (!IsWindow(dialog)) break;
      std::string error;
      if (!RunSheetAction(a, &run.context, &error)) {
        run.actionError = error;
        break;
      }
      // An OK the dialog refuses leaves it open for the next actions.
      answered = run.context.ended;
      run.context.ended = false;
    }
  zv::ui::PumpUntilIdle();
  if (IsWindow(dialog) && (run.headless || run.hasActions)) {
    // A box the dialog shows over itself goes first.
    HWND active = zv::ui::Active();
    if (active && active != dialog && GetWindow(active, GW_OWNER) == dialog)
      PostMessageW(active, WM_COMMAND, IDCANCEL, 0);
    run.leftOpen = !answered;
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  }
}

LRESULT SelectHelperProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == kRunActions && g_select) {
    RunOnDialog();
    return 0;
  }
  return DefWindowProcW(h, msg, w, l);
}

}  // namespace

int RunSinglePageSelection(const std::string& printer, const std::optional<std::filesystem::path>& dir,
                           const std::vector<SheetAction>* actions, bool window, std::ostream& out,
                           std::ostream& err) {
  const std::u16string name = zv::Utf8ToUtf16(printer);
  const std::string shown = "\"" + printer + "\"";
  HMODULE module = LoadConfigFile(name, shown, err);
  if (!module) return kExitFailed;
  using ShowFn = INT (*)(HWND, LPCWSTR, UINT);
  auto show = reinterpret_cast<ShowFn>(GetProcAddress(module, "ShowSinglePageSelection"));
  if (!show) {
    err << "zvhost: the printer-interface library of " << shown << " has no one-page printer selection.\n";
    FreeLibrary(module);
    return kExitFailed;
  }
  std::string error;
  if (window && !zv::ui::StartX11Presenter(nullptr, &error)) {
    err << "zvhost: cannot show the printer selection on the display: " << error << "\n";
    FreeLibrary(module);
    return kExitFailed;
  }
  std::optional<zv::clock::ScopedManualClock> still;
  if (!window) still.emplace();

  SelectRun run;
  run.headless = !window;
  run.dir = dir;
  run.actions = actions;
  run.hasActions = actions != nullptr;
  run.context.pngDir = dir;
  run.context.out = &out;
  g_select = &run;
  WNDCLASSW wc{};
  wc.lpfnWndProc = &SelectHelperProc;
  wc.lpszClassName = u"ZvSinglePageSelectionHelper";
  RegisterClassW(&wc);
  run.helper = CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  run.hook = SetWindowsHookExW(WH_CBT, &SelectHook, nullptr, GetCurrentThreadId());
  if (window) out << "The one-page printer selection of " << shown << " is shown.\n" << std::flush;
  zv::msgbox::Clear();
  // Cancel records nothing for a dialog the command answers.
  const INT answer = show(nullptr, name.c_str(), run.headless && !run.hasActions ? 1u : 0u);
  if (run.hook) UnhookWindowsHookEx(run.hook);
  if (run.helper) DestroyWindow(run.helper);
  g_select = nullptr;
  zv::ui::PumpUntilIdle();
  if (window) zv::ui::StopX11Presenter();
  FreeLibrary(module);

  for (const zv::msgbox::Record& box : zv::msgbox::Shown())
    out << "Message: " << zv::Utf16ToUtf8(box.text) << "\n";
  zv::msgbox::Clear();
  for (const std::filesystem::path& file : run.context.written) out << "Picture: " << file.string() << "\n";
  if (!run.pictureError.empty()) err << "zvhost: cannot write the picture " << run.pictureError << "\n";
  if (answer < 0) {
    err << "zvhost: the one-page printer selection of " << shown << " cannot be shown.\n";
    return kExitFailed;
  }
  if (!run.actionError.empty()) {
    err << "zvhost: " << run.actionError << "\n";
    return kExitUsage;
  }
  if (answer == 1) {
    out << "The one-page printer selection of " << shown << " was answered with OK.\n";
    return kExitOk;
  }
  out << "The one-page printer selection of " << shown << " was cancelled"
      << (run.leftOpen ? " (no action answered it)" : "") << ".\n";
  return kExitCancelled;
}

}  // namespace zvhost
