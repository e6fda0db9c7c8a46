#include "properties_command.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "commands.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "platform/clock.h"
#include "platform/commctrl_progress.h"
#include "platform/commctrl_tab.h"
#include "platform/devmode.h"
#include "platform/hooks.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/prsht.h"
#include "platform/spooler.h"
#include "platform/state.h"
#include "platform/strings.h"
#include "platform/threads.h"
#include "platform/ui_present.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winddiui.h"
#include "platform/winuser.h"
#include "host_text.h"
#include "sheet_actions.h"
#include "ui_sample.h"

namespace zvhost {
namespace {

// What happens once the sheet has come up: the start page, the pictures and,
// headless, Cancel.
struct SheetRun {
  std::optional<std::filesystem::path> dir;  // the pictures' folder
  std::u16string tab;                        // --tab, resolved to a caption when it was a tab id
  std::u16string tabAsGiven;
  bool headless = true;
  bool shown = false;
  // Headless without actions the command itself cancels the sheet once its
  // pictures are written: no one cancelled it.
  bool closedAfterPictures = false;
  bool unknownTab = false;
  std::vector<std::u16string> titles;
  std::vector<std::filesystem::path> written;
  std::string error;
  HWND helper = nullptr;
  HHOOK hook = nullptr;
  // --actions: run one after another on the sheet's thread, each posted so
  // that a modal dialog's own loop runs them while the dialog is open.
  std::vector<SheetAction> actions;
  bool hasActions = false;
  // The action running now (npos: none), and per action whether the next
  // one has been posted: an action that opens a modal dialog (a click on a
  // button that opens one) posts it once the dialog is activated, so that
  // the dialog's own loop runs the next actions.
  size_t runningAction = static_cast<size_t>(-1);
  std::vector<char> nextPosted;
  ActionContext context;
  std::string actionError;
  // --dialog: the layout dialog opened once the page is up.
  std::string dialog;
  std::string plugInName;  // --dialog plug-in NAME: the module's name (string 1)
  // --dialog unlock: the security module's page in its plug-in dialog,
  // whose lock picture then opens the password prompt the actions run on.
  // The prompt runs inside the page's handling of the click: the actions
  // after its OK or Cancel wait until that handling has returned.
  HWND hostDialog = nullptr;
  HWND unlockPicture = nullptr;
  bool unlockPrompt = false;
  bool unlockReturned = false;
  size_t unlockResumeAt = static_cast<size_t>(-1);
  // --tab Profile: the profile module's page, the modal dialog the preview
  // panel's profile button opens (the module offers no sheet page).
  bool profilePage = false;
  // --tab Security and --tab Watermark: a module's page which the sheet
  // offers as a plug-in module in the Plug-ins page's plug-in dialog (no
  // tab of its own): its picture is written under this, the page's own
  // title (empty: no such page).
  std::u16string plugInPage;
  // --dialog usage-consent: the consent dialog over the page, as the About
  // box opens it; the sheet follows its answer (OK after its OK, so the
  // consent bytes reach the printer's defaults; Cancel after its Cancel).
  bool consentDialog = false;
  std::u16string profileButtonText;
  HWND dialogWindow = nullptr;
  bool awaitDialog = false;
  bool cancelSheetAfterDialog = false;
  std::string dialogError;
  // A dialog opened from another page than the --tab one: that page is
  // shown again once the dialog has gone, before the next action.
  int startPage = -1;  // the --tab page's index
  int returnToPage = -1;
  bool dialogGone = false;
  std::u16string basicTitle;  // the title of the page with the custom paper-size command
  // The printer selection a universal-driver printer bound to no device
  // opens before its sheet: headless its opening page is written and it is
  // cancelled, so no sheet follows.
  HWND selection = nullptr;
  bool selectionCancelled = false;
  // With --actions the selection takes the actions up to its ok or cancel;
  // the sheet that follows its OK takes the rest, from resumeAt on.
  bool inSelection = false;
  bool selectionCancelledByAction = false;
  size_t resumeAt = 0;
  // Dialogs cancelled one a round once the actions ran out (bounded, for a
  // dialog that refuses its Cancel too).
  int closeRounds = 0;
  // The selection's ok or cancel ran: the actions wait for the sheet (or,
  // should the selection stay open, go on there).
  bool awaitingSheet = false;
  int selectionPictures = 0;  // select-NN pictures written
  int selectionPagePictured = -1;
  // Headless the command runs on the manual clock (and a test may run it on
  // that clock with an X display too), whose time-outs pass at once; the
  // selection's search waits for devices that answer in real time, so the
  // real clock runs from the selection's making until it goes.
  bool realClockForSelection = false;
  // The actions' OK of the sheet was refused (a page kept it, or the
  // driver could not save what it applied): the sheet is cancelled, and the
  // message boxes shown meanwhile say why.
  bool okRefused = false;
  std::vector<std::u16string> refusalTexts;
};
SheetRun* g_run = nullptr;
constexpr UINT kSheetShown = WM_APP + 51;
constexpr UINT kRunAction = WM_APP + 52;
constexpr int kMaxCloseRounds = 8;
constexpr UINT kDialogShown = WM_APP + 53;
constexpr UINT kDialogCheck = WM_APP + 54;
constexpr UINT kReturnToPage = WM_APP + 55;
constexpr UINT kSelectionShown = WM_APP + 58;
constexpr UINT kClickUnlock = WM_APP + 60;
// The printer selection's page list, and the Search Printer page's result
// list and progress bar (a marquee while its search runs).
constexpr int kSelectionPageList = 1083;
constexpr int kSearchResultList = 1019;
constexpr int kSearchProgress = 1025;

// The selection's page shown now by its page list's item (-1: none).
int SelectionPage(HWND selection) {
  const std::vector<int> chosen = zv::ui::ListViewSelection(GetDlgItem(selection, kSelectionPageList));
  return chosen.empty() || chosen[0] < 0 || chosen[0] > 3 ? -1 : chosen[0];
}

// True while the selection's Search Printer page is shown and its search
// runs.
bool SelectionSearchRuns(HWND selection) {
  for (HWND page = GetWindow(selection, GW_CHILD); page; page = GetWindow(page, GW_HWNDNEXT)) {
    if (!IsWindowVisible(page) || !GetDlgItem(page, kSearchResultList)) continue;
    HWND progress = GetDlgItem(page, kSearchProgress);
    if (progress && (GetWindowLongW(progress, GWL_STYLE) & PBS_MARQUEE) != 0) return true;
  }
  return false;
}

// Takes the thread's messages until the Search page's search has ended: its
// devices come from the discovery library's thread and the result worker.
void WaitForSelectionSearch(HWND selection) {
  MSG msg;
  while (IsWindow(selection) && SelectionSearchRuns(selection)) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  zv::ui::PumpUntilIdle();
}

// The layout dialogs by name: the button that opens each, on the Layout
// page or (the custom paper-size command) on the Basic page; and the
// dialogs of the device settings' Device page.
struct LayoutDialog {
  const char* name;
  int buttonId;
  bool onBasicPage;
  const char* what;
  bool onDevicePage = false;
  bool onQuickPrintPage = false;
};
constexpr LayoutDialog kLayoutDialogs[] = {
    {"poster", 1339, false, "poster settings"},
    {"booklet", 1016, false, "booklet settings"},
    {"gutter", 1693, false, "gutter"},
    {"custom-paper", 5430, true, "custom paper-size"},
    {"form-to-tray", 1418, false, "form assignment", true},
    {"customise", 1018, false, "customise", false, true},
};
// The Imaging page's dialogs, opened over any document page through the
// feature library's OpenImagingDialog export, as that page opens them.
constexpr const char* kImagingDialogs[] = {"advanced-colour", "colour-adjustment", "custom-quality", "toner-saving",
                                           "correction-values", "colour-correction", "halftone", "graphics", "font",
                                           "about", "module-versions", "legal-notice", "status-monitor",
                                           "plug-in-list"};
bool IsImagingDialog(const std::string& name) {
  for (const char* d : kImagingDialogs)
    if (name == d) return true;
  return false;
}
constexpr UINT kOpenImagingDialog = WM_APP + 57;
// The Device page's dialogs that no button opens, opened over that page
// through the feature library's OpenDeviceDialog export.
constexpr UINT kOpenDeviceDialog = WM_APP + 59;
constexpr UINT kOpenConsentDialog = WM_APP + 61;
constexpr char kConsentDialog[] = "usage-consent";
bool IsDeviceExportDialog(const std::string& name) {
  return name == "punch-unit" || name == "user-id-list" || name == "admin-single";
}
// The Publishing page's index-tab dialogs, opened over that page through the
// feature library's OpenPublishingDialog export.
constexpr UINT kOpenPublishingDialog = WM_APP + 62;
bool IsPublishingDialog(const std::string& name) {
  return name == "index-tab" || name == "tab-text" || name == "custom-tab-media";
}
constexpr DWORD kBasicTabTitleId = 6000;
// The security module's plug-in (its name, string 1) and its page's lock
// picture, which opens the ID-tracking password prompt.
constexpr char kSecurityPlugInName[] = "SecurityPkg";
constexpr int kSecurityUnlockPicture = 9999;
// The dialogs opened over the security page once its plug-in dialog is up:
// the password prompt of its lock picture, and the properties dialogs of
// the chosen definition, which the module opens through the page's
// handlers (its OpenSecurityDialog export; no control of the page does).
bool IsSecurityPageDialog(const std::string& name) {
  return name == "unlock" || name == "watermark" || name == "idtracking";
}
// The pages named by --tab that the sheet offers as plug-in modules: the
// tab's name, the module's plug-in name and the page's picture title.
struct PlugInTab {
  const char* tab;
  const char* plugIn;
  const char16_t* title;
};
constexpr PlugInTab kPlugInTabs[] = {{"Security", kSecurityPlugInName, u"Security"},
                                     {"Watermark", "Watermark", u"Watermark"}};
const PlugInTab* FindPlugInTab(const std::string& tab) {
  for (const PlugInTab& t : kPlugInTabs)
    if (tab == t.tab) return &t;
  return nullptr;
}
// The preview panel's profile button's text.
constexpr DWORD kProfileButtonTextId = 8523;
const LayoutDialog* FindLayoutDialog(const std::string& name) {
  for (const LayoutDialog& d : kLayoutDialogs)
    if (name == d.name) return &d;
  return nullptr;
}

// Shows the --tab page again once a dialog opened from another page has
// gone.
void ReturnToPage() {
  SheetRun& run = *g_run;
  if (!run.dialogGone || run.returnToPage < 0 || run.context.ended || !IsWindow(run.context.sheet)) return;
  const int page = run.returnToPage;
  run.returnToPage = -1;
  zv::ui::SelectSheetPage(run.context.sheet, page);
  zv::ui::PumpUntilIdle();
}

void WriteSelectionPicture(HWND selection);

// An action of the printer selection, run in its own loop: the Search page's
// search is waited for first (its rows are what the actions choose). Its ok
// or cancel ends the selection's part: the sheet that opens after its OK
// takes the next actions. A file that ends first cancels the selection.
void RunSelectionAction(size_t index) {
  SheetRun& run = *g_run;
  HWND selection = run.selection;
  if (!IsWindow(selection)) return;  // it has ended: the sheet takes the next action
  if (index >= run.actions.size()) {
    run.inSelection = false;
    run.selectionCancelled = true;
    run.context.ended = true;
    PostMessageW(selection, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  WaitForSelectionSearch(selection);
  if (!IsWindow(selection)) return;
  if (run.nextPosted.size() < run.actions.size()) run.nextPosted.assign(run.actions.size(), 0);
  std::string error;
  const size_t outer = run.runningAction;
  run.runningAction = index;
  const bool ran = RunSheetAction(run.actions[index], &run.context, &error);
  run.runningAction = outer;
  if (!ran) {
    run.actionError = error;
    HWND active = zv::ui::Active();
    if (active && active != selection) PostMessageW(active, WM_COMMAND, IDCANCEL, 0);
    run.inSelection = false;
    run.selectionCancelled = true;
    run.context.ended = true;
    PostMessageW(selection, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  if (run.context.ended) {
    // Its ok or cancel: the next actions are the sheet's. Should the
    // selection stay open (its OK refused), the next action still finds it.
    run.context.ended = false;
    run.resumeAt = index + 1;
    run.awaitingSheet = true;
    if (run.actions[index].verb == ActionVerb::kCancel) run.selectionCancelledByAction = true;
  } else {
    // A page switched to is pictured once its search has ended.
    WaitForSelectionSearch(selection);
    if (IsWindow(selection) && SelectionPage(selection) != run.selectionPagePictured)
      WriteSelectionPicture(selection);
  }
  if (!run.nextPosted[index]) {
    run.nextPosted[index] = 1;
    PostMessageW(run.helper, kRunAction, index + 1, 0);
  }
}

void RunAction(size_t index) {
  SheetRun& run = *g_run;
  if (run.inSelection) {
    run.awaitingSheet = false;
    if (!run.context.ended) RunSelectionAction(index);
    return;
  }
  if (run.awaitingSheet) return;  // the sheet's arrival runs the next action
  if (run.context.ended) return;
  ReturnToPage();
  if (index >= run.actions.size() && run.consentDialog) {
    // The consent dialog's answer closes the sheet; a file that ends
    // before it cancels the dialog.
    run.context.ended = true;
    if (run.dialogWindow && IsWindow(run.dialogWindow)) PostMessageW(run.dialogWindow, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  if (index >= run.actions.size()) {
    // A file that ends without the sheet's OK or Cancel cancels: first
    // each dialog still open over the sheet (one a round, the newest
    // first), then the sheet.
    HWND active = zv::ui::Active();
    if (active && active != run.context.sheet && IsWindow(active) && run.closeRounds < kMaxCloseRounds) {
      ++run.closeRounds;
      PostMessageW(active, WM_COMMAND, IDCANCEL, 0);
      PostMessageW(run.helper, kRunAction, index, 0);
      return;
    }
    PostMessageW(run.context.sheet, WM_COMMAND, IDCANCEL, 0);
    run.context.ended = true;
    return;
  }
  if (run.nextPosted.size() < run.actions.size()) run.nextPosted.assign(run.actions.size(), 0);
  // The unlock prompt's OK or Cancel: the next action waits for the page.
  const ActionVerb verb = run.actions[index].verb;
  const bool bPromptEnds = run.unlockPrompt && !run.unlockReturned && run.dialogWindow &&
                           (verb == ActionVerb::kOk || verb == ActionVerb::kCancel) &&
                           zv::ui::Active() == run.dialogWindow;
  std::string error;
  const size_t outer = run.runningAction;
  run.runningAction = index;
  const size_t boxesBefore = zv::msgbox::Shown().size();
  const bool ran = RunSheetAction(run.actions[index], &run.context, &error);
  run.runningAction = outer;
  if (ran && verb == ActionVerb::kOk && run.context.ended && IsWindow(run.context.sheet) &&
      IsWindowVisible(run.context.sheet)) {
    // The sheet's OK did not close it: nothing more was applied.
    run.okRefused = true;
    const std::vector<zv::msgbox::Record> shown = zv::msgbox::Shown();
    for (size_t i = boxesBefore; i < shown.size(); ++i) run.refusalTexts.push_back(shown[i].text);
    PostMessageW(run.context.sheet, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  if (!ran) {
    run.actionError = error;
    // Close what is open, then the sheet.
    HWND active = zv::ui::Active();
    if (active && active != run.context.sheet) PostMessageW(active, WM_COMMAND, IDCANCEL, 0);
    PostMessageW(run.context.sheet, WM_COMMAND, IDCANCEL, 0);
    run.context.ended = true;
    return;
  }
  if (bPromptEnds && !run.nextPosted[index]) {
    run.nextPosted[index] = 1;
    run.unlockResumeAt = index + 1;
    return;
  }
  if (!run.context.ended && !run.nextPosted[index]) {
    run.nextPosted[index] = 1;
    PostMessageW(run.helper, kRunAction, index + 1, 0);
  }
}

// A modal dialog that an action opened: the next action is posted to run in
// its loop.
void OnActionOpenedWindow(HWND h) {
  SheetRun& run = *g_run;
  const size_t i = run.runningAction;
  if (i >= run.nextPosted.size() || run.nextPosted[i] || run.context.ended) return;
  if (h == run.helper || h == run.context.sheet || GetWindow(h, GW_OWNER) == nullptr) return;
  // The unlock prompt's page takes the focus back when the prompt goes:
  // the actions go on once the page has handled the prompt's answer.
  if (run.unlockPrompt && !run.unlockReturned && h == run.hostDialog) return;
  run.nextPosted[i] = 1;
  PostMessageW(run.helper, kRunAction, i + 1, 0);
}

LRESULT SheetHook(int code, WPARAM w, LPARAM l) {
  // The selection's page list is made before the dialog makes its pages
  // and their search threads.
  if (g_run && code == HCBT_CREATEWND && !g_run->shown && !g_run->realClockForSelection && zv::clock::IsManual()) {
    const auto* cbt = reinterpret_cast<const CBT_CREATEWNDW*>(l);
    if (cbt && cbt->lpcs && (cbt->lpcs->style & WS_CHILD) &&
        reinterpret_cast<UINT_PTR>(cbt->lpcs->hMenu) == static_cast<UINT_PTR>(kSelectionPageList)) {
      zv::clock::UseRealClock();
      g_run->realClockForSelection = true;
    }
  }
  if (g_run && code == HCBT_ACTIVATE && !g_run->shown && !g_run->selection && g_run->headless) {
    HWND h = reinterpret_cast<HWND>(w);
    if (h != g_run->helper && GetDlgItem(h, kSelectionPageList) && !PropSheet_GetTabControl(h)) {
      g_run->selection = h;
      PostMessageW(g_run->helper, kSelectionShown, w, 0);
    }
  }
  if (g_run && code == HCBT_DESTROYWND && g_run->selection && reinterpret_cast<HWND>(w) == g_run->selection) {
    g_run->inSelection = false;
    // Back on the manual clock for what comes before the sheet.
    if (g_run->realClockForSelection) {
      zv::clock::UseManualClock();
      g_run->realClockForSelection = false;
    }
  }
  if (g_run && code == HCBT_ACTIVATE) OnActionOpenedWindow(reinterpret_cast<HWND>(w));
  if (g_run && g_run->awaitDialog && code == HCBT_ACTIVATE && g_run->shown && !g_run->dialogWindow) {
    HWND h = reinterpret_cast<HWND>(w);
    if (h != g_run->helper && h != g_run->context.sheet && GetWindow(h, GW_OWNER) != nullptr) {
      g_run->dialogWindow = h;
      PostMessageW(g_run->helper, kDialogShown, w, 0);
    }
  }
  // The dialog awaited has gone: the sheet is cancelled after it, or the
  // run goes back to the page it was asked to show.
  if (g_run && code == HCBT_DESTROYWND && g_run->dialogWindow && reinterpret_cast<HWND>(w) == g_run->dialogWindow) {
    g_run->dialogGone = true;
    if (g_run->cancelSheetAfterDialog) {
      g_run->cancelSheetAfterDialog = false;
      if (g_run->hostDialog && IsWindow(g_run->hostDialog))
        PostMessageW(g_run->hostDialog, WM_COMMAND, IDCANCEL, 0);
      PostMessageW(g_run->context.sheet, WM_COMMAND, IDCANCEL, 0);
    } else if (g_run->returnToPage >= 0) {
      PostMessageW(g_run->helper, kReturnToPage, 0, 0);
    }
  }
  // The sheet is the first window activated that has the sheet's tab
  // control: the tabs' own windows (a page measured in a hidden holder)
  // may come before it.
  if (g_run && code == HCBT_ACTIVATE && !g_run->shown && reinterpret_cast<HWND>(w) != g_run->helper &&
      PropSheet_GetTabControl(reinterpret_cast<HWND>(w)) != nullptr) {
    g_run->shown = true;
    PostMessageW(g_run->helper, kSheetShown, w, 0);
  }
  return CallNextHookEx(g_run ? g_run->hook : nullptr, code, w, l);
}

std::vector<std::u16string> TabTitles(HWND sheet) {
  std::vector<std::u16string> titles;
  HWND tab = PropSheet_GetTabControl(sheet);
  if (!tab) return titles;
  const int n = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    WCHAR text[260] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 259;
    SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    titles.emplace_back(text);
  }
  return titles;
}

// Opens the --dialog dialog as the page's button does; a page without that
// button (hidden or disabled) refuses it and the sheet is cancelled. The
// custom paper-size dialog is the Basic page's command: that page is shown
// for it, so that the dialog works on the sheet's own settings, and the
// Layout page comes back once it has gone.
// The Plug-ins page's button of a module: the button whose name property
// (set by the page) is the module's name; of several (the Watermark module
// has a twin that only one of them shows) the visible one.
HWND FindPlugInButton(HWND root, const std::string& name, HWND* pFirst) {
  for (HWND h = root ? GetWindow(root, GW_CHILD) : nullptr; h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (auto* p = static_cast<const char*>(GetPropW(h, u"Zv_PlugInName"))) {
      if (name == p) {
        if (!*pFirst) *pFirst = h;
        if (IsWindowVisible(h)) return h;
      }
    }
    if (HWND found = FindPlugInButton(h, name, pFirst)) return found;
  }
  return nullptr;
}

// The preview panel's profile button: a visible control 1016 with the
// button's text.
HWND FindProfileButton(HWND root, const std::u16string& text) {
  for (HWND h = root ? GetWindow(root, GW_CHILD) : nullptr; h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (GetDlgCtrlID(h) == 1016 && IsWindowVisible(h)) {
      WCHAR sz[260] = {};
      GetWindowTextW(h, sz, 260);
      if (text == sz) return h;
    }
    if (HWND found = FindProfileButton(h, text)) return found;
  }
  return nullptr;
}

void OpenLayoutDialog(HWND sheet) {
  SheetRun& run = *g_run;
  auto refuse = [&](const std::string& why) {
    run.dialogError = why;
    PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
  };
  if (run.profilePage) {
    HWND button = FindProfileButton(sheet, run.profileButtonText);
    if (!button) {
      refuse("the sheet of this printer shows no profile button (the preview panel's \"" +
             zv::Utf16ToUtf8(run.profileButtonText) + "\"): the profile module is not installed.");
      return;
    }
    if (!IsWindowEnabled(button)) {
      refuse("the preview panel's profile button is disabled with the sheet's settings.");
      return;
    }
    run.awaitDialog = true;
    PostMessageW(button, BM_CLICK, 0, 0);
    PostMessageW(run.helper, kDialogCheck, 0, 0);
    return;
  }
  if (run.dialog == "plug-in" || IsSecurityPageDialog(run.dialog)) {
    HWND page = PropSheet_GetCurrentPageHwnd(sheet);
    HWND first = nullptr;
    HWND button = FindPlugInButton(page ? page : sheet, run.plugInName, &first);
    if (!button) button = first;
    if (!button || !IsWindowVisible(button)) {
      refuse("the Plug-ins page of this printer has no button of the module \"" + run.plugInName + "\".");
      return;
    }
    if (!IsWindowEnabled(button)) {
      refuse("the button of the module \"" + run.plugInName + "\" is disabled with the page's settings.");
      return;
    }
    run.awaitDialog = true;
    PostMessageW(button, BM_CLICK, 0, 0);
    PostMessageW(run.helper, kDialogCheck, 0, 0);
    return;
  }
  const LayoutDialog* d = FindLayoutDialog(run.dialog);
  if (!d) {
    refuse("there is no " + run.dialog + " dialog.");
    return;
  }
  std::string pageName = d->onDevicePage ? "Device" : d->onQuickPrintPage ? "Quick Print" : "Layout";
  if (d->onBasicPage) {
    pageName = "Basic";
    int basic = -1;
    for (size_t i = 0; i < run.titles.size(); ++i)
      if (!run.basicTitle.empty() && run.titles[i] == run.basicTitle) basic = static_cast<int>(i);
    if (basic < 0) {
      refuse("the sheet of this printer has no Basic page with the " + std::string(d->what) + " command (" +
             std::to_string(d->buttonId) + ").");
      return;
    }
    run.returnToPage = run.startPage;
    zv::ui::SelectSheetPage(sheet, basic);
    zv::ui::PumpUntilIdle();
  }
  HWND page = PropSheet_GetCurrentPageHwnd(sheet);
  HWND button = FindSheetControl(page ? page : sheet, d->buttonId);
  if (!button || !IsWindowVisible(button)) {
    refuse("the " + pageName + " page of this printer has no " + std::string(d->what) + " button (" +
           std::to_string(d->buttonId) + ").");
    return;
  }
  if (!IsWindowEnabled(button)) {
    refuse("the " + std::string(d->what) + " button (" + std::to_string(d->buttonId) + ") of the " + pageName +
           " page is disabled with the page's settings.");
    return;
  }
  run.awaitDialog = true;
  PostMessageW(button, BM_CLICK, 0, 0);
  // Runs after the click: inside the dialog's own loop when it opened.
  PostMessageW(run.helper, kDialogCheck, 0, 0);
}

// Opens the --dialog dialog of the Imaging page over the page shown now;
// the call returns when the dialog has gone.
void OpenImagingDialogNow() {
  SheetRun& run = *g_run;
  HWND page = PropSheet_GetCurrentPageHwnd(run.context.sheet);
  using OpenFn = INT (*)(HWND, LPCSTR);
  HMODULE module = GetModuleHandleW(u"VQFS84RE.DLL");
  auto open = module ? reinterpret_cast<OpenFn>(GetProcAddress(module, "OpenImagingDialog")) : nullptr;
  if (!open) {
    run.dialogError = "the printer's feature library does not open the " + run.dialog + " dialog.";
    PostMessageW(run.context.sheet, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  run.awaitDialog = true;
  if (!open(page, run.dialog.c_str()) && !run.dialogWindow) {
    run.dialogError = "the page shown is not a page of the printer's feature library.";
    PostMessageW(run.context.sheet, WM_COMMAND, IDCANCEL, 0);
  } else if (!run.dialogWindow) {
    run.dialogError = "the " + run.dialog + " dialog did not open.";
    PostMessageW(run.context.sheet, WM_COMMAND, IDCANCEL, 0);
  }
}

// Opens the usage-statistics consent dialog over the page shown, as the
// About box's button opens it; the call returns with its answer, which the
// sheet follows: OK stores the sheet's settings with the consent bytes the
// dialog set, Cancel stores nothing.
void OpenConsentDialogNow() {
  SheetRun& run = *g_run;
  HWND page = PropSheet_GetCurrentPageHwnd(run.context.sheet);
  using OpenFn = INT (*)(HWND);
  HMODULE module = GetModuleHandleW(u"VQFS84RE.DLL");
  auto open = module ? reinterpret_cast<OpenFn>(GetProcAddress(module, "OpenUsageConsentDialog")) : nullptr;
  if (!open) {
    run.dialogError = "the printer's feature library does not open the usage-consent dialog.";
    PostMessageW(run.context.sheet, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  run.awaitDialog = true;
  const INT r = open(page);
  run.context.ended = true;
  if (r < 0 || !run.dialogWindow) {
    run.dialogError = r < 0 ? "the page shown is not a page of the printer's feature library."
                            : "the usage-consent dialog did not open.";
    PostMessageW(run.context.sheet, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  // Headless without actions the sheet is already cancelled after the
  // dialog's picture.
  if (!run.closedAfterPictures) PostMessageW(run.context.sheet, WM_COMMAND, r == 1 ? IDOK : IDCANCEL, 0);
}

// Opens the --dialog dialog of the Device page over that page; the call
// returns when the dialog has gone. The punch-unit dialog is refused when
// no finisher option that carries a punch unit is installed.
void OpenDeviceDialogNow() {
  SheetRun& run = *g_run;
  HWND page = PropSheet_GetCurrentPageHwnd(run.context.sheet);
  using OpenFn = INT (*)(HWND, LPCSTR);
  HMODULE module = GetModuleHandleW(u"VQFS84RE.DLL");
  auto open = module ? reinterpret_cast<OpenFn>(GetProcAddress(module, "OpenDeviceDialog")) : nullptr;
  auto refuse = [&](const std::string& why) {
    run.dialogError = why;
    PostMessageW(run.context.sheet, WM_COMMAND, IDCANCEL, 0);
  };
  if (!open) return refuse("the printer's feature library does not open the " + run.dialog + " dialog.");
  run.awaitDialog = true;
  const INT r = open(page, run.dialog.c_str());
  if (r < 0) return refuse("the page shown is not the Device page of the printer's feature library.");
  if (r == 0) return refuse("no finisher option with a punch unit is installed on the Device page.");
  if (!run.dialogWindow) refuse("the " + run.dialog + " dialog did not open.");
}

// Opens the --dialog index-tab dialog over the Publishing page; the call
// returns when the dialog has gone. A model without index-tab printing, and
// page settings that keep tab printing off, are refused.
void OpenPublishingDialogNow() {
  SheetRun& run = *g_run;
  HWND page = PropSheet_GetCurrentPageHwnd(run.context.sheet);
  using OpenFn = INT (*)(HWND, LPCSTR);
  HMODULE module = GetModuleHandleW(u"VQFS84RE.DLL");
  auto open = module ? reinterpret_cast<OpenFn>(GetProcAddress(module, "OpenPublishingDialog")) : nullptr;
  auto refuse = [&](const std::string& why) {
    run.dialogError = why;
    PostMessageW(run.context.sheet, WM_COMMAND, IDCANCEL, 0);
  };
  if (!open) return refuse("the printer's feature library does not open the " + run.dialog + " dialog.");
  run.awaitDialog = true;
  const INT r = open(page, run.dialog.c_str());
  if (r < 0) return refuse("the page shown is not the Publishing page of the printer's feature library.");
  if (r == 0) return refuse("the printer's model has no index-tab printing.");
  if (r == 2) return refuse("the Publishing page's settings keep index-tab printing off.");
  if (!run.dialogWindow) refuse("the " + run.dialog + " dialog did not open.");
}

// --dialog unlock, once the security page's plug-in dialog is up: its
// lock picture is clicked and the prompt it opens becomes the dialog the
// run awaits. A page without the picture (no ID-tracking password stored,
// or the settings not locked with it) is refused.
void OpenUnlockPrompt(HWND host) {
  SheetRun& run = *g_run;
  run.hostDialog = host;
  run.unlockPrompt = true;
  if (run.dialog != "unlock") {
    // A properties dialog: the module opens it over the page, as the
    // lock picture's click opens the prompt.
    run.dialogWindow = nullptr;
    run.awaitDialog = true;
    run.unlockPicture = nullptr;
    PostMessageW(run.helper, kClickUnlock, 0, 0);
    return;
  }
  HWND lock = FindSheetControl(host, kSecurityUnlockPicture);
  if (!lock || !IsWindowVisible(lock)) {
    run.dialogError =
        "the security page shows no unlock picture: no ID-tracking password is stored or its settings are not locked.";
    PostMessageW(host, WM_COMMAND, IDCANCEL, 0);
    PostMessageW(run.context.sheet, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  run.dialogWindow = nullptr;
  run.awaitDialog = true;
  run.unlockPicture = lock;
  PostMessageW(run.helper, kClickUnlock, 0, 0);
}

// The click on the lock picture, as its page hears it; once the page has
// handled it (the prompt has come and gone) the actions go on.
void ClickUnlockPicture() {
  SheetRun& run = *g_run;
  HWND lock = run.unlockPicture;
  std::string why = "the " + run.dialog + " dialog did not open.";
  if (run.dialog != "unlock") {
    using OpenFn = INT (*)(HWND, LPCSTR);
    HMODULE module = GetModuleHandleW(u"VQSP84RE.DLL");
    auto open = module ? reinterpret_cast<OpenFn>(GetProcAddress(module, "OpenSecurityDialog")) : nullptr;
    const INT r = open && run.hostDialog && IsWindow(run.hostDialog) ? open(run.hostDialog, run.dialog.c_str()) : -1;
    if (r == 0)
      why = "the security page has no " + std::string(run.dialog == "watermark" ? "security watermark" : "ID-tracking") +
            " definition chosen (zvhost security PRINTER " + run.dialog + " N chooses one).";
    else if (r < 0)
      why = "the plug-in dialog shows no security page.";
  } else if (lock && IsWindow(lock)) {
    SendMessageW(GetParent(lock), WM_COMMAND, MAKEWPARAM(kSecurityUnlockPicture, STN_CLICKED),
                 reinterpret_cast<LPARAM>(lock));
  }
  run.unlockReturned = true;
  if (!run.dialogWindow) {
    run.dialogError = why;
    if (run.hostDialog && IsWindow(run.hostDialog)) PostMessageW(run.hostDialog, WM_COMMAND, IDCANCEL, 0);
    PostMessageW(run.context.sheet, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  if (run.unlockResumeAt != static_cast<size_t>(-1) && !run.context.ended)
    PostMessageW(run.helper, kRunAction, run.unlockResumeAt, 0);
}

void OnDialogShown(HWND dialog) {
  SheetRun& run = *g_run;
  zv::ui::PumpUntilIdle();
  if (IsSecurityPageDialog(run.dialog) && !run.unlockPrompt) {
    OpenUnlockPrompt(dialog);
    return;
  }
  if (run.dir) {
    std::error_code ec;
    std::filesystem::create_directories(*run.dir, ec);
    const std::filesystem::path file =
        *run.dir / (run.profilePage                               ? std::string("page-Profile.png")
                    : !run.plugInPage.empty() && run.dialog == "plug-in"
                        ? PagePictureName(run.startPage + 1, run.plugInPage)
                                                                  : "dialog-" + run.dialog + ".png");
    std::string error;
    if (WriteSamplePng(dialog, file, &error))
      run.written.push_back(file);
    else if (run.error.empty())
      run.error = file.string() + ": " + error;
  }
  if (run.hasActions) {
    run.context.pngDir = run.dir;
    PostMessageW(run.helper, kRunAction, 0, 0);
    return;
  }
  if (run.headless) {
    run.cancelSheetAfterDialog = true;
    run.closedAfterPictures = true;
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  }
}

// The preview panel's pictures beside the pages: each page of its picture
// tab (control 5162; the item's data picks the page: 0 the device, 2 the
// colour sample, any other the layout) selected in turn and its picture
// page (the parent of the picture area 2032) written as
// DIR/panel-device.png, panel-layout.png or panel-image.png; the tab's
// selection is given back. Nothing for a sheet without the panel. The
// sheet's picture (with the windows it owns) is cut to the picture page.
void WritePanelPictures(HWND sheet) {
  SheetRun& run = *g_run;
  constexpr int kPictureTab = 5162, kPictureArea = 2032;
  // The panel is the sheet's child or a window the sheet owns.
  auto find = [sheet](int id) {
    if (HWND h = zv::ui::FindById(sheet, id)) return h;
    for (HWND top : zv::ui::ShownTopLevelWindows())
      if (IsWindow(top) && GetWindow(top, GW_OWNER) == sheet)
        if (HWND h = zv::ui::FindById(top, id)) return h;
    return static_cast<HWND>(nullptr);
  };
  // The picture area's page and, beside it in the panel, the tab.
  HWND area = find(kPictureArea);
  HWND picturePage = area ? GetParent(area) : nullptr;
  HWND panel = picturePage ? GetParent(picturePage) : nullptr;
  HWND tab = panel ? zv::ui::FindById(panel, kPictureTab) : nullptr;
  if (!run.dir || !tab || !picturePage) return;
  const int selected = static_cast<int>(SendMessageW(tab, TCM_GETCURSEL, 0, 0));
  const int count = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    TCITEMW item{};
    item.mask = TCIF_PARAM;
    if (!SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item))) continue;
    const char* name = item.lParam == 0 ? "panel-device.png" : item.lParam == 2 ? "panel-image.png" : "panel-layout.png";
    if (!zv::ui::ClickTab(tab, i)) continue;
    zv::ui::PumpUntilIdle();
    RedrawWindow(picturePage, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    zv::ui::PumpUntilIdle();
    // The sheet's picture (with the windows it owns) cut to the page.
    const std::filesystem::path file = *run.dir / name;
    std::string error = "the panel's pixels could not be read";
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    const RECT rcSheet = zv::ui::WindowRect(sheet), rcPage = zv::ui::WindowRect(picturePage);
    const int x = rcPage.left - rcSheet.left, y = rcPage.top - rcSheet.top;
    const int cw = rcPage.right - rcPage.left, ch = rcPage.bottom - rcPage.top;
    bool ok = zv::ui::SnapshotPixels(sheet, true, &pixels, &w, &h) && x >= 0 && y >= 0 && cw > 0 && ch > 0 &&
              x + cw <= w && y + ch <= h;
    if (ok) {
      const zv::ui::SurfaceView view{cw, ch, static_cast<ptrdiff_t>(w) * 4,
                                     reinterpret_cast<const uint8_t*>(pixels.data() + static_cast<size_t>(y) * w + x)};
      ok = zv::ui::WriteSnapshotPng(file, view, &error);
    }
    if (ok)
      run.written.push_back(file);
    else if (run.error.empty())
      run.error = file.string() + ": " + error;
  }
  if (selected >= 0 && selected < count && zv::ui::ClickTab(tab, selected)) zv::ui::PumpUntilIdle();
}

void OnSheetShown(HWND sheet) {
  SheetRun& run = *g_run;
  if (run.realClockForSelection) {
    zv::clock::UseManualClock();
    run.realClockForSelection = false;
  }
  zv::ui::PumpUntilIdle();
  run.titles = TabTitles(sheet);
  int start = -1;
  if (!run.tab.empty()) {
    for (size_t i = 0; i < run.titles.size(); ++i)
      if (run.titles[i] == run.tab) start = static_cast<int>(i);
    if (start < 0) {
      run.unknownTab = true;
      PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
      return;
    }
  }
  if (run.dir) {
    std::error_code ec;
    std::filesystem::create_directories(*run.dir, ec);
    for (size_t i = 0; i < run.titles.size(); ++i) {
      if (start >= 0 && static_cast<int>(i) != start) continue;
      if (run.profilePage || !run.plugInPage.empty() || run.consentDialog) break;
      zv::ui::SelectSheetPage(sheet, static_cast<int>(i));
      zv::ui::PumpUntilIdle();
      // Windows a page moved while it was made (the preview panel below the
      // page) are drawn again where they now are.
      RedrawWindow(sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      zv::ui::PumpUntilIdle();
      const std::filesystem::path file = *run.dir / PagePictureName(static_cast<int>(i) + 1, run.titles[i]);
      std::string error;
      if (WriteSamplePng(sheet, file, &error))
        run.written.push_back(file);
      else if (run.error.empty())
        run.error = file.string() + ": " + error;
    }
    // The panel's pictures as the last page pictured left its settings
    // (headless only: the tab clicks would move a person's focus).
    if (!run.profilePage && !run.consentDialog && run.headless) {
      HWND focus = GetFocus();
      WritePanelPictures(sheet);
      if (focus && IsWindow(focus)) SetFocus(focus);
    }
  }
  run.startPage = start;
  if (start >= 0) zv::ui::SelectSheetPage(sheet, start);
  else if (run.dir && !run.titles.empty()) zv::ui::SelectSheetPage(sheet, 0);
  zv::ui::PumpUntilIdle();
  run.context.sheet = sheet;
  if (!run.dialog.empty()) {
    if (run.consentDialog)
      PostMessageW(run.helper, kOpenConsentDialog, 0, 0);
    else if (IsImagingDialog(run.dialog))
      PostMessageW(run.helper, kOpenImagingDialog, 0, 0);
    else if (IsDeviceExportDialog(run.dialog))
      PostMessageW(run.helper, kOpenDeviceDialog, 0, 0);
    else if (IsPublishingDialog(run.dialog))
      PostMessageW(run.helper, kOpenPublishingDialog, 0, 0);
    else
      OpenLayoutDialog(sheet);
    return;
  }
  if (run.hasActions) {
    run.context.sheet = sheet;
    run.context.pngDir = run.dir;
    run.awaitingSheet = false;
    PostMessageW(run.helper, kRunAction, run.resumeAt, 0);
    return;
  }
  if (run.headless) {
    run.closedAfterPictures = true;
    PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
  }
}

// The selection's page shown now as DIR/select-NN-PAGE.png (NN counting the
// pictures of this run).
void WriteSelectionPicture(HWND selection) {
  SheetRun& run = *g_run;
  const int page = SelectionPage(selection);
  run.selectionPagePictured = page;
  if (!run.dir) return;
  std::error_code ec;
  std::filesystem::create_directories(*run.dir, ec);
  RedrawWindow(selection, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  zv::ui::PumpUntilIdle();
  // The page list shows pictures only: its items in their order.
  constexpr const char16_t* kPages[] = {u"Recent", u"Search", u"Favorites", u"Options"};
  std::string file = PagePictureName(++run.selectionPictures, page < 0 ? u"" : kPages[page]);
  file.replace(0, 4, "select");
  std::string error;
  if (WriteSamplePng(selection, *run.dir / file, &error))
    run.written.push_back(*run.dir / file);
  else if (run.error.empty())
    run.error = (*run.dir / file).string() + ": " + error;
}

// Headless: the printer selection's opening page is pictured (once its
// search has ended), then the actions act on it; without actions it is
// cancelled.
void OnSelectionShown(HWND selection) {
  SheetRun& run = *g_run;
  if (!IsWindow(selection)) return;
  zv::ui::PumpUntilIdle();
  WaitForSelectionSearch(selection);
  if (!IsWindow(selection)) return;
  WriteSelectionPicture(selection);
  if (run.hasActions) {
    run.inSelection = true;
    run.context.sheet = selection;
    run.context.pngDir = run.dir;
    PostMessageW(run.helper, kRunAction, 0, 0);
    return;
  }
  run.selectionCancelled = true;
  PostMessageW(selection, WM_COMMAND, IDCANCEL, 0);
}

LRESULT HelperProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == kSelectionShown && g_run) {
    OnSelectionShown(reinterpret_cast<HWND>(w));
    return 0;
  }
  if (msg == kSheetShown && g_run) {
    OnSheetShown(reinterpret_cast<HWND>(w));
    return 0;
  }
  if (msg == kDialogShown && g_run) {
    OnDialogShown(reinterpret_cast<HWND>(w));
    return 0;
  }
  if (msg == kReturnToPage && g_run) {
    ReturnToPage();
    return 0;
  }
  if (msg == kOpenImagingDialog && g_run) {
    OpenImagingDialogNow();
    return 0;
  }
  if (msg == kOpenDeviceDialog && g_run) {
    OpenDeviceDialogNow();
    return 0;
  }
  if (msg == kOpenConsentDialog && g_run) {
    OpenConsentDialogNow();
    return 0;
  }
  if (msg == kOpenPublishingDialog && g_run) {
    OpenPublishingDialogNow();
    return 0;
  }
  if (msg == kClickUnlock && g_run) {
    ClickUnlockPicture();
    return 0;
  }
  if (msg == kDialogCheck && g_run) {
    if (!g_run->dialogWindow) {
      g_run->dialogError = "the " + g_run->dialog + " dialog did not open.";
      if (g_run->hostDialog && IsWindow(g_run->hostDialog))
        PostMessageW(g_run->hostDialog, WM_COMMAND, IDCANCEL, 0);
      PostMessageW(g_run->context.sheet, WM_COMMAND, IDCANCEL, 0);
    }
    return 0;
  }
  if (msg == kRunAction && g_run) {
    RunAction(static_cast<size_t>(w));
    return 0;
  }
  return DefWindowProcW(h, msg, w, l);
}

std::string FolderNameOf(const std::string& printer) {
  std::string s;
  for (char c : printer) s.push_back((std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_') ? c : '_');
  return s;
}

std::string Join(const std::vector<std::u16string>& titles) {
  std::string s;
  for (const std::u16string& t : titles) s += (s.empty() ? "\"" : ", \"") + zv::Utf16ToUtf8(t) + "\"";
  return s.empty() ? "none" : s;
}

// The printer's default DEVMODE (a copy), empty when it has none.
std::vector<BYTE> DefaultDevMode(HANDLE h) {
  DWORD cb = 0;
  GetPrinterW(h, 2, nullptr, 0, &cb);
  std::vector<BYTE> info(cb ? cb : 1);
  if (!cb || !GetPrinterW(h, 2, info.data(), cb, &cb)) return {};
  const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
  if (!p2->pDevMode) return {};
  const BYTE* p = reinterpret_cast<const BYTE*>(p2->pDevMode);
  const size_t n = static_cast<size_t>(p2->pDevMode->dmSize) + p2->pDevMode->dmDriverExtra;
  if (p < info.data() || p + n > info.data() + info.size()) return {};
  return std::vector<BYTE>(p, p + n);
}


}  // namespace

// The printer's default DEVMODE replaced by pDevMode (level 2).
bool StoreDefaultDevMode(HANDLE h, DEVMODEW* pDevMode) {
  DWORD cb = 0;
  GetPrinterW(h, 2, nullptr, 0, &cb);
  std::vector<BYTE> info(cb ? cb : 1);
  if (!cb || !GetPrinterW(h, 2, info.data(), cb, &cb)) return false;
  auto* p2 = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
  p2->pDevMode = pDevMode;
  return SetPrinterW(h, 2, info.data(), 0) != FALSE;
}

std::string PagePictureName(int nPosition, const std::u16string& title) {
  std::string name = "page-";
  if (nPosition < 10) name += "0";
  name += std::to_string(nPosition) + "-";
  for (char16_t c : title) {
    const bool keep = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
                      c == u'_';
    name.push_back(keep ? static_cast<char>(c) : '_');
  }
  return name + ".png";
}

int CmdProperties(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string printer, tab, dialog, plugInName;
  std::optional<std::filesystem::path> png;
  std::optional<std::filesystem::path> actionsFile;
  bool document = false;
  // --application: the document settings as an application's print dialog
  // opens them (not the printers folder's user-default sheet).
  bool application = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--document") {
      document = true;
    } else if (a == "--application") {
      document = true;
      application = true;
    } else if (a == "--png") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return UsageError(err, "--png needs a folder.");
      png = std::filesystem::path(args[++i]);
    } else if (a == "--actions") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return UsageError(err, "--actions needs a file.");
      actionsFile = std::filesystem::path(args[++i]);
    } else if (a == "--dialog") {
      if (i + 1 < args.size() && IsSecurityPageDialog(args[i + 1])) {
        dialog = args[++i];
        plugInName = kSecurityPlugInName;
        continue;
      }
      if (i + 1 < args.size() && args[i + 1] == "single-page-select") {
        dialog = args[++i];
        continue;
      }
      if (i + 1 < args.size() && args[i + 1] == "plug-in") {
        if (i + 2 >= args.size() || args[i + 2].empty())
          return UsageError(err, "--dialog plug-in needs the module's name.");
        dialog = args[++i];
        plugInName = args[++i];
        continue;
      }
      if (i + 1 >= args.size() ||
          (!FindLayoutDialog(args[i + 1]) && !IsImagingDialog(args[i + 1]) && !IsDeviceExportDialog(args[i + 1]) &&
           !IsPublishingDialog(args[i + 1]) && args[i + 1] != kConsentDialog))
        return UsageError(err, "--dialog needs one of poster, booklet, gutter, custom-paper, form-to-tray, punch-unit, user-id-list, admin-single, "
                               "index-tab, tab-text, custom-tab-media, single-page-select, customise, advanced-colour, "
                               "colour-adjustment, custom-quality, toner-saving, "
                               "correction-values, colour-correction, halftone, graphics, font, "
                               "plug-in NAME, unlock, watermark, idtracking, usage-consent.");
      dialog = args[++i];
    } else if (a == "--tab") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return UsageError(err, "--tab needs a page title or tab id.");
      tab = args[++i];
    } else if (printer.empty() && !a.empty() && a[0] != '-') {
      printer = a;
    } else {
      return UsageError(err, "properties does not know '" + a + "'.");
    }
  }
  if (printer.empty()) return UsageError(err, "properties needs a printer name.");
  // The Profile page (tab 11) is the profile module's modal page.
  const bool profilePage = tab == "Profile" || tab == "11";
  if (profilePage) {
    if (!document) return UsageError(err, "--tab Profile is a page of the printing preferences: it needs --document.");
    if (!dialog.empty()) return UsageError(err, "--tab Profile opens no --dialog.");
    tab.clear();
    dialog = "profile";
  }
  // The security page (tab 9 of the security module) and the Watermark
  // page are no pages of the sheet: the sheet lists their modules on its
  // Plug-ins page, whose buttons open the pages in the plug-in dialog.
  // --tab Security goes that way: --tab Plug-ins --dialog plug-in
  // SecurityPkg (or, with --dialog unlock, the password prompt over that
  // page); --tab Watermark likewise with the module Watermark.
  const PlugInTab* plugInTab = FindPlugInTab(tab);
  const bool securityPage = tab == "Security";
  if (plugInTab) {
    if (!document)
      return UsageError(err, "--tab " + tab + " is a page of the printing preferences: it needs --document.");
    if (securityPage && !dialog.empty() && !IsSecurityPageDialog(dialog))
      return UsageError(err, "--tab Security opens no --dialog but unlock, watermark and idtracking.");
    if (!securityPage && !dialog.empty()) return UsageError(err, "--tab " + tab + " opens no --dialog.");
    tab = "Plug-ins";
    if (dialog.empty()) {
      dialog = "plug-in";
      plugInName = plugInTab->plugIn;
    }
  }
  // The poster module's page is no page of the sheet either: the sheet
  // leaves the module's page out, and the Layout page's poster controls
  // (with its poster settings dialog, button 1339) set the poster. --tab
  // Poster goes that way: --tab Layout (with --dialog poster the dialog).
  if (tab == "Poster") {
    if (!document) return UsageError(err, "--tab Poster is a page of the printing preferences: it needs --document.");
    if (!dialog.empty() && dialog != "poster")
      return UsageError(err, "--tab Poster opens no --dialog but poster.");
    tab = "Layout";
  }
  if (profilePage) {
  } else if (dialog == "single-page-select") {
    if (document || !tab.empty())
      return UsageError(err, "--dialog single-page-select opens the one-page printer selection by itself: it takes "
                             "neither --document nor --tab.");
  } else if (dialog == "plug-in") {
    if (!document || (tab != "Plug-ins" && tab != "6006"))
      return UsageError(err, "--dialog plug-in opens a module of the Plug-ins page: it needs --document --tab Plug-ins.");
  } else if (IsSecurityPageDialog(dialog)) {
    if (!document || (tab != "Plug-ins" && tab != "6006"))
      return UsageError(err, "--dialog " + dialog + " opens over the security page, a module of the Plug-ins "
                             "page: it needs --document --tab Security (or --tab Plug-ins).");
  } else if (const LayoutDialog* d = dialog.empty() ? nullptr : FindLayoutDialog(dialog);
             (d && d->onDevicePage) || IsDeviceExportDialog(dialog)) {
    if (document || (tab != "Device" && tab != "15"))
      return UsageError(err, "--dialog " + dialog + " opens a dialog of the Device page: it needs --tab Device "
                             "(device settings, without --document).");
  } else if (IsPublishingDialog(dialog)) {
    if (!document || (tab != "Publishing" && tab != "6004"))
      return UsageError(err, "--dialog " + dialog + " opens an index-tab dialog of the Publishing page: it needs "
                             "--document --tab Publishing.");
  } else if (d && d->onQuickPrintPage) {
    if (!document || (tab != "Quick Print" && tab != "5999"))
      return UsageError(err, "--dialog " + dialog + " opens a dialog of the Quick Print page: it needs --document "
                             "--tab \"Quick Print\".");
  } else if (!dialog.empty() && (IsImagingDialog(dialog) || dialog == kConsentDialog)) {
    if (!document) return UsageError(err, "--dialog " + dialog + " opens over a document page: it needs --document.");
  } else if (!dialog.empty() && (!document || (tab != "Layout" && tab != "6001"))) {
    return UsageError(err, "--dialog opens a dialog of the Layout page: it needs --document --tab Layout.");
  }
  std::vector<SheetAction> actions;
  if (actionsFile) {
    std::ifstream in(*actionsFile, std::ios::binary);
    if (!in) return UsageError(err, "cannot read the actions file " + actionsFile->string() + ".");
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    if (!ParseSheetActions(text.str(), &actions, &error))
      return UsageError(err, actionsFile->string() + ", " + error);
  }
  const char* display = std::getenv("DISPLAY");
  const bool window = display && *display;
  const bool defaultFolder = !window && !png;
  if (defaultFolder) png = zv::state::Folder() / "output" / "ui" / FolderNameOf(printer);
  if (dialog == "single-page-select")
    return RunSinglePageSelection(printer, png, actionsFile ? &actions : nullptr, window, out, err);

  std::u16string name = zv::Utf8ToUtf16(printer);
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(name.c_str(), &h, &all) && !OpenPrinterW(name.c_str(), &h, nullptr)) {
    err << "zvhost: there is no printer \"" << printer << "\".\n";
    return kExitFailed;
  }
  struct Closer {
    HANDLE h;
    ~Closer() { ClosePrinter(h); }
  } closer{h};

  SheetRun run;
  run.dir = png;
  run.actions = actions;
  run.hasActions = actionsFile.has_value();
  run.dialog = dialog;
  run.plugInName = plugInName;
  run.profilePage = profilePage;
  if (plugInTab) run.plugInPage = plugInTab->title;
  run.consentDialog = dialog == kConsentDialog;
  run.context.out = &out;
  run.headless = !window;
  run.tabAsGiven = zv::Utf8ToUtf16(tab);
  run.tab = run.tabAsGiven;
  bool printManagement = false;
  {
    // A tab id names the page by its title, as the sheet's titles are made.
    CPrinterData pd;
    if (pd.Setup(h, name.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false)) {
      WCHAR basic[400] = {};
      if (pd.GetString(kBasicTabTitleId, basic, 400, nullptr, false) > 0) run.basicTitle = basic;
      WCHAR profileButton[400] = {};
      if (pd.GetString(kProfileButtonTextId, profileButton, 400, nullptr, false) > 0)
        run.profileButtonText = profileButton;
      if (!tab.empty() && tab.find_first_not_of("0123456789") == std::string::npos && tab.size() < 10) {
        WCHAR title[400] = {};
        if (pd.GetString(static_cast<UINT>(std::stoul(tab)), title, 400, nullptr, false) > 0) run.tab = title;
      }
      const PRINTER_SETUP* pSetup = pd.GetPrinterSetup();
      printManagement = pSetup && pSetup->bInstallVqpm && pSetup->bVqpm;
    }
  }

  std::optional<zv::clock::ScopedManualClock> still;
  if (!window) still.emplace();
  std::string error;
  if (window && !zv::ui::StartX11Presenter(nullptr, &error)) {
    err << "zvhost: cannot show the sheet on the display " << display << ": " << error << "\n";
    return kExitFailed;
  }
  g_run = &run;
  WNDCLASSW wc{};
  wc.lpfnWndProc = &HelperProc;
  wc.lpszClassName = u"ZvPropertiesSheetHelper";
  RegisterClassW(&wc);
  run.helper =
      CreateWindowExW(0, u"ZvPropertiesSheetHelper", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  run.hook = SetWindowsHookExW(WH_CBT, &SheetHook, nullptr, GetCurrentThreadId());
  if (window)
    out << "The " << (document ? "printing preferences" : "device settings") << " of \"" << printer
        << "\" are shown on " << display << ".\n"
        << std::flush;

  int code = kExitOk;
  bool ok = false;
  std::vector<BYTE> result;
  if (document) {
    std::vector<BYTE> in = DefaultDevMode(h);
    const LONG cb = DocumentPropertiesW(nullptr, h, name.data(), nullptr, nullptr, 0);
    if (cb <= 0) {
      err << "zvhost: the driver of \"" << printer << "\" has no printing preferences.\n";
      code = kExitFailed;
    } else {
      result.assign(static_cast<size_t>(cb), 0);
      const DWORD fMode =
          DM_IN_PROMPT | DM_OUT_BUFFER | (application ? 0u : DM_USER_DEFAULT) | (in.empty() ? 0u : DM_IN_BUFFER);
      const LONG answer = DocumentPropertiesW(nullptr, h, name.data(), reinterpret_cast<DEVMODEW*>(result.data()),
                                              in.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(in.data()), fMode);
      if (answer < 0) {
        err << "zvhost: the printing preferences of \"" << printer << "\" cannot be shown.\n";
        code = kExitFailed;
      }
      ok = answer == IDOK;
    }
  } else {
    const LONG answer = zv::spooler::ShowPrinterProperties(nullptr, h);
    if (answer < 0) {
      err << "zvhost: the device settings of \"" << printer << "\" cannot be shown.\n";
      code = kExitFailed;
    }
    ok = answer == IDOK;
  }
  if (run.hook) UnhookWindowsHookEx(run.hook);
  if (run.helper) DestroyWindow(run.helper);
  if (run.selectionCancelled || run.selectionCancelledByAction) {
    // The driver ends its caller's message loop after a cancelled selection
    // (WM_QUIT); here the command is over, and the thread's next sheet must
    // not meet it.
    MSG quit{};
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  g_run = nullptr;
  zv::ui::PumpUntilIdle();
  if (window) zv::ui::StopX11Presenter();
  if (code != kExitOk) return code;

  if (!run.shown && (run.selectionCancelled || run.selectionCancelledByAction)) {
    for (const std::filesystem::path& file : run.written) out << "Picture: " << file.string() << "\n";
    for (const std::filesystem::path& file : run.context.written) out << "Picture: " << file.string() << "\n";
    if (!run.error.empty()) err << "zvhost: cannot write the picture " << run.error << "\n";
    if (!run.actionError.empty()) {
      err << "zvhost: " << actionsFile->string() << ", " << run.actionError << "\n";
      return kExitUsage;
    }
    if (run.selectionCancelledByAction) {
      out << "The printer selection of \"" << printer << "\" was cancelled: no sheet was shown.\n";
      return kExitCancelled;
    }
    out << "The printer selection of \"" << printer
        << "\" (bound to no device yet) was answered by no action and cancelled: no sheet was shown.\n";
    return kExitFailed;
  }
  if (!run.shown) {
    if (printManagement)
      out << "The sheet of \"" << printer << "\" was stopped: the print-management login is not available.\n";
    else
      out << "The sheet of \"" << printer << "\": the printer's modules offer no page for this sheet.\n";
    return kExitOk;
  }
  if (!run.actionError.empty()) {
    err << "zvhost: " << (actionsFile ? actionsFile->string() + ", " : std::string()) << run.actionError << "\n";
    return kExitUsage;
  }
  if (!run.dialogError.empty()) {
    err << "zvhost: --dialog " << dialog << " refused: " << run.dialogError << "\n";
    return kExitFailed;
  }
  if (run.unknownTab) {
    err << "zvhost: the sheet has no page \"" << tab << "\"" << (plugInTab ? " (the " + std::string(plugInTab->tab) + " page opens from it)" : "")
        << "; its pages: " << Join(run.titles) << ".\n";
    return kExitUsage;
  }
  if (run.dir) {
    for (const std::filesystem::path& file : run.written) out << "Page picture: " << file.string() << "\n";
    for (const std::filesystem::path& file : run.context.written) out << "Picture: " << file.string() << "\n";
    if (!run.error.empty()) {
      err << "zvhost: cannot write the picture " << run.error << "\n";
      code = kExitFailed;
    } else if (defaultFolder) {
      out << "The pictures are in " << run.dir->string() << "\n";
    }
  }
  const char* kind = document ? "printing preferences" : "device settings";
  if (run.okRefused) {
    // Whatever an earlier Apply saved, the OK asked for was not done.
    err << "zvhost: the " << kind << " of \"" << printer << "\" were not saved: the sheet refused its OK";
    for (const std::u16string& text : run.refusalTexts) err << " (\"" << zv::Utf16ToUtf8(text) << "\")";
    err << ".\n";
    return kExitFailed;
  }
  if (application && ok) {
    // The settings go back to the application's document; the printer's
    // default stays as it was.
    out << "The document settings of \"" << printer
        << "\" were chosen as an application's print dialog returns them: the printer's default is unchanged.\n";
  } else if (document && ok) {
    if (StoreDefaultDevMode(h, reinterpret_cast<DEVMODEW*>(result.data()))) {
      out << "The printing preferences of \"" << printer << "\" are saved as its default.\n";
    } else {
      err << "zvhost: the printing preferences of \"" << printer << "\" cannot be saved.\n";
      code = kExitFailed;
    }
  } else if (ok) {
    // The device sheet's OK (or Apply) saved the printer's setup record.
    out << "The device settings of \"" << printer << "\" are saved in its setup record.\n";
  } else if (run.closedAfterPictures) {
    out << "The sheet was closed after its pictures: nothing was saved.\n";
  } else {
    out << "The " << kind << " of \"" << printer << "\" were cancelled: nothing was saved.\n";
    if (code == kExitOk) code = kExitCancelled;
  }
  return code;
}

}  // namespace zvhost
