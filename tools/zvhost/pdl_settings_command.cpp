/*
 * Runs the settings dialog of the PDL module a printer has selected, in an X window or unseen, and
 * saves the printer setup when the dialog returns 1. The command loads the printer data and
 * control sets, finds the module's file in its registry entry, loads it and runs the dialog object
 * its GetClass export makes. For a picture, a CBT hook notices the first activated window and
 * posts to a hidden helper window, whose procedure writes the PNG inside the modal loop and,
 * without a display, cancels the dialog. Hook and procedure reach the running command's state
 * through g_run.
 */
#include "commands.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "framework/ctrlset_collection_api.h"
#include "framework/module_mgr.h"
#include "framework/module_record.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/ui/pdl_dlg.h"
#include "platform/clock.h"
#include "platform/hooks.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/state.h"
#include "platform/strings.h"
#include "platform/threads.h"
#include "platform/ui_present.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "host_text.h"
#include "ui_sample.h"

namespace zvhost {
namespace {

using PFN_GETCLASS_ = void* (*)(LPCSTR, DWORD);

// Headless: when the dialog has come up, its picture is written and the
// dialog is cancelled, from the modal loop.
struct HeadlessRun {
  std::filesystem::path png;
  bool written = false;
  // Latch: set at the first activation, so that later ones, such as a message box over the dialog,
  // bring no second picture.
  bool shown = false;
  bool cancel = true;  // headless: cancel once the picture is written
  std::string error;
  HWND helper = nullptr;
  HHOOK hook = nullptr;
};
// Points at a local of CmdPdlSettings while a picture run lasts and is null otherwise, so both
// callbacks test it first.
HeadlessRun* g_run = nullptr;
constexpr UINT kPictureNow = WM_APP + 49;

LRESULT HeadlessHook(int code, WPARAM w, LPARAM l) {
  // The helper's own activation is passed over, or the helper would be the window in the picture.
  // The hook runs before the activation is complete, so the work is posted, not done here.
  if (g_run && code == HCBT_ACTIVATE && !g_run->shown && reinterpret_cast<HWND>(w) != g_run->helper) {
    g_run->shown = true;
    PostMessageW(g_run->helper, kPictureNow, w, 0);
  }
  return CallNextHookEx(g_run ? g_run->hook : nullptr, code, w, l);
}

LRESULT HeadlessHelperProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == kPictureNow && g_run) {
    HWND dlg = reinterpret_cast<HWND>(w);
    zv::ui::PumpUntilIdle();
    g_run->written = WriteSamplePng(dlg, g_run->png, &g_run->error);
    // Sent even when writing failed, or an unseen dialog would wait forever. It is posted so that
    // this procedure returns before the dialog closes.
    if (g_run->cancel) PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
    return 0;
  }
  return DefWindowProcW(h, msg, w, l);
}

// Turns "Office 2/A4" into "Office-2-A4". Different names can give the same result: "A/B" and "A
// B" both become "A-B". The cast is needed because isalnum is undefined for negative char values.
std::string FileNameOf(const std::string& printer) {
  std::string s;
  for (char c : printer) s.push_back((std::isalnum(static_cast<unsigned char>(c)) != 0) ? c : '-');
  return s;
}

}  // namespace

int CmdPdlSettings(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::optional<std::filesystem::path> png;
  std::string printer;
  bool headless = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--png") {
      // The next argument is taken as the file name even when it starts with a dash.
      if (i + 1 >= args.size() || args[i + 1].empty()) return UsageError(err, "--png needs a file name.");
      png = std::filesystem::path(args[++i]);
    } else if (a == "--headless") {
      headless = true;
    } else if (printer.empty() && !a.empty() && a[0] != '-') {
      printer = a;
    } else {
      return UsageError(err, "pdl-settings does not know '" + a + "'.");
    }
  }
  if (printer.empty()) return UsageError(err, "pdl-settings needs a printer name.");
  const char* display = std::getenv("DISPLAY");
  // An empty DISPLAY counts as no display.
  const bool window = !headless && display && *display;
  if (!window && !png) png = zv::state::Folder() / "output" / "ui" / ("pdl-settings-" + FileNameOf(printer) + ".png");

  const std::u16string name = zv::Utf8ToUtf16(printer);
  CPrinterData pd;
  if (!pd.Setup(nullptr, name.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false) || !pd.LoadModelData()) {
    err << "zvhost: the printer \"" << printer << "\" cannot be opened.\n";
    return kExitFailed;
  }
  pd.ChooseDefaultPdlIfNone();
  if (!pd.LoadControlSets() || pd.GetControlSetCount() == 0) {
    err << "zvhost: the control sets of \"" << printer << "\" cannot be loaded.\n";
    return kExitFailed;
  }
  CApiCtrlSetCollection* pMain = pd.GetControlSetAt(0);
  PRINTER_SETUP* pSetup = pd.GetPrinterSetup();
  CApiModuleMgr* pMgr = pd.GetModuleMgr();
  ModuleRecord record{};
  char szRecord[16];
  // Module number 3 gives the registry entry "PDL3". The 16 bytes hold "PDL", up to ten digits and
  // the terminator. A null pSetup formats as 0 here and is refused by the test that follows.
  std::snprintf(szRecord, sizeof(szRecord), "PDL%u", pSetup ? pSetup->bPdlModuleNo : 0u);
  if (!pSetup || !pMgr || !pMgr->GetModuleRegistryEntry(szRecord, &record) || !record.szModuleFile[0]) {
    err << "zvhost: \"" << printer << "\" has no PDL module selected.\n";
    return kExitFailed;
  }
  // strnlen stops at the end of the array, in case the name fills it without a terminator.
  std::string file(record.szModuleFile, strnlen(record.szModuleFile, sizeof(record.szModuleFile)));
  // No separator is added, so the driver directory has to end with one.
  const std::u16string modulePath = std::u16string(pd.GetDriverDirectory()) + zv::Utf8ToUtf16(file);
  HMODULE hModule = LoadLibraryW(modulePath.c_str());
  auto getClass = hModule ? reinterpret_cast<PFN_GETCLASS_>(GetProcAddress(hModule, "GetClass")) : nullptr;
  CApiPDLDlg* pDlg = getClass ? static_cast<CApiPDLDlg*>(getClass("PDLDLG", 14)) : nullptr;
  if (!pDlg) {
    if (hModule) FreeLibrary(hModule);
    err << "zvhost: the PDL module " << file << " of \"" << printer << "\" has no settings dialog.\n";
    return kExitFailed;
  }

  std::optional<zv::clock::ScopedManualClock> still;
  if (!window) still.emplace();
  std::string error;
  if (window && !zv::ui::StartX11Presenter(nullptr, &error)) {
    delete pDlg;
    FreeLibrary(hModule);
    err << "zvhost: cannot show the dialog on the display " << display << ": " << error
        << " (use --headless to write a picture instead).\n";
    return kExitFailed;
  }
  HeadlessRun run;
  int code = kExitOk;
  INT_PTR rc = 0;
  if (png) {
    // The picture: written when the dialog has come up; headless, the
    // dialog is cancelled then.
    run.png = *png;
    run.cancel = !window;
    // Set before the hook exists, since the hook reads it. The helper likewise comes before the
    // hook, which needs a window to post to.
    g_run = &run;
    WNDCLASSW wc{};
    wc.lpfnWndProc = &HeadlessHelperProc;
    wc.lpszClassName = u"ZvPdlSettingsPicture";
    RegisterClassW(&wc);
    run.helper = CreateWindowExW(0, u"ZvPdlSettingsPicture", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                 nullptr);
    run.hook = SetWindowsHookExW(WH_CBT, &HeadlessHook, nullptr, GetCurrentThreadId());
  }
  if (window) out << "The PDL settings dialog of \"" << printer << "\" is shown on " << display << ".\n" << std::flush;
  void* pdMain = pd.GetMainPrivateData();
  rc = pDlg->DoModal(nullptr, hModule, pdMain, pMain);
  if (run.hook) UnhookWindowsHookEx(run.hook);
  if (run.helper) DestroyWindow(run.helper);
  g_run = nullptr;
  if (png) {
    if (run.written) {
      out << "The PDL settings dialog's picture is in " << png->string() << "\n";
    } else {
      err << "zvhost: cannot write the picture " << png->string() << ": "
          << (run.error.empty() ? std::string("the dialog did not come up") : run.error) << "\n";
      code = kExitFailed;
    }
  }
  // 1 is IDOK. A cancelled dialog gives neither 1 nor a negative value, so nothing is saved and
  // the exit code stays as the picture step left it.
  if (rc == 1) {
    if (pd.SavePrinterSetup()) {
      out << "The printer setup of \"" << printer << "\" is saved.\n";
    } else {
      err << "zvhost: the printer setup of \"" << printer << "\" cannot be saved.\n";
      code = kExitFailed;
    }
  } else if (rc < 0) {
    err << "zvhost: the PDL settings dialog cannot be shown.\n";
    code = kExitFailed;
  }
  // The module is unloaded after the dialog object is deleted, pending messages are handled and
  // the control sets are released, because these steps may still run code that lies in it.
  delete pDlg;
  zv::ui::PumpUntilIdle();
  pd.ReleaseControlSets();
  FreeLibrary(hModule);
  if (window) zv::ui::StopX11Presenter();
  return code;
}

}  // namespace zvhost
