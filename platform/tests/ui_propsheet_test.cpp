// Property sheets: pages made on their first showing, the order of the page
// notifications on page changes, OK, Apply, Cancel and Help, the sheet's
// keys, a sheet and tab control subclassed and restyled into a vertical
// owner-drawn strip, failing pages, and a snapshot of a two-page sheet.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/commctrl_tab.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/prsht.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/winuser_metrics.h"
#include "platform/winuser.h"
#include "ui/dialog/propsheet_internal.h"
#include "ui/present/present_port.h"
#include "ui_dialog_test_util.h"

namespace {

using uidlg_test::CompileDialog;

// Three pages: A (100 x 60 units), B (160 x 90, the largest), C (120 x 40).
const char kPages[] =
    "DIALOGEX 300 0, 0, 100, 60\n"
    "STYLE DS_SETFONT | WS_CHILD\nCAPTION \"Alpha\"\n"
    "FONT 8, \"MS Shell Dlg\", 400, 0, 1\n"
    "BEGIN\n  CONTROL \"Check\", 310, \"Button\", 0x10003, 7, 7, 60, 10\nEND\n"
    "DIALOGEX 301 0, 0, 160, 90\n"
    "STYLE DS_SETFONT | WS_CHILD\nCAPTION \"Beta\"\n"
    "FONT 8, \"MS Shell Dlg\", 400, 0, 1\n"
    "BEGIN\n  CONTROL \"Push\", 311, \"Button\", 0x10000, 7, 7, 50, 14\nEND\n"
    "DIALOGEX 302 0, 0, 120, 40\n"
    "STYLE DS_SETFONT | WS_CHILD\nCAPTION \"Gamma\"\n"
    "FONT 8, \"MS Shell Dlg\", 400, 0, 1\n"
    "BEGIN\n  CONTROL \"Edit\", 312, \"Edit\", 0x10080, 7, 7, 60, 12\nEND\n";

// What one page replies to the sheet's notifications. The defaults let things through: FALSE for
// PSN_KILLACTIVE and PSN_QUERYCANCEL refuses nothing, and 0 for PSM_QUERYSIBLINGS passes the
// question on to the next page. A test changes a field before Run, or inside the script to change
// the reply midway.
struct PageAnswers {
  LRESULT killAnswer = FALSE;
  LRESULT applyAnswer = PSNRET_NOERROR;
  LRESULT queryCancelAnswer = FALSE;
  LRESULT siblingsAnswer = 0;
  // Runs within WM_INITDIALOG, after the INIT entry is logged, while the sheet is still showing
  // the page for the first time.
  std::function<void(HWND page)> onInit;
};

// One event list shared by the page procedure, the page callback and the tests, so the order
// across pages can be compared as a whole. Take empties it.
std::vector<std::string> g_log;
PageAnswers g_answers[3];
// Filled by Run with pointers into its local array, so they hold only while PropertySheetW is
// running.
const PROPSHEETPAGEW* g_given[3];  // the structures handed to the sheet

std::string Name(int i) { return std::string(1, static_cast<char>('A' + i)); }
// DWLP_USER holds the index plus one, so a page that has not had WM_INITDIALOG reads 0 and gives
// -1, while page A reads 1 and gives 0.
int IndexOf(HWND page) { return static_cast<int>(GetWindowLongPtrW(page, DWLP_USER)) - 1; }

// The dialog procedure of all three pages; the lParam Run gave the page tells them apart. For a
// notification it returns TRUE for "handled" and leaves the actual answer in DWLP_MSGRESULT.
INT_PTR PageProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_INITDIALOG: {
      auto* psp = reinterpret_cast<PROPSHEETPAGEW*>(l);
      const int i = static_cast<int>(psp->lParam);
      // Stored before anything else, since the later branches find their page through it,
      // including messages that onInit causes.
      SetWindowLongPtrW(h, DWLP_USER, i + 1);
      g_log.push_back(Name(i) + ":INIT");
      // The sheet's own copy, with the caller's title.
      EXPECT_NE(psp, g_given[i]);
      EXPECT_EQ(psp->pfnDlgProc, &PageProc);
      EXPECT_TRUE(psp->pszTitle && psp->pszTitle[0]);
      if (g_answers[i].onInit) g_answers[i].onInit(h);
      return TRUE;
    }
    case WM_NOTIFY: {
      const int i = IndexOf(h);
      // A notification before WM_INITDIALOG has no index; going on would read g_answers[-1].
      if (i < 0) return FALSE;
      auto* n = reinterpret_cast<PSHNOTIFY*>(l);
      EXPECT_EQ(n->hdr.hwndFrom, GetParent(h));
      switch (n->hdr.code) {
        case PSN_SETACTIVE:
          g_log.push_back(Name(i) + ":SETACTIVE");
          SetWindowLongPtrW(h, DWLP_MSGRESULT, 0);
          return TRUE;
        case PSN_KILLACTIVE:
          g_log.push_back(Name(i) + ":KILLACTIVE");
          SetWindowLongPtrW(h, DWLP_MSGRESULT, g_answers[i].killAnswer);
          return TRUE;
        case PSN_APPLY:
          // The lParam goes into the log because it tells the two ways of applying apart: the
          // tests expect 1 from OK and 0 from Apply.
          g_log.push_back(Name(i) + ":APPLY:" + std::to_string(n->lParam));
          SetWindowLongPtrW(h, DWLP_MSGRESULT, g_answers[i].applyAnswer);
          return TRUE;
        case PSN_RESET:
          // Here lParam is 1 when the caption's close ended the sheet and 0 for the Cancel button.
          g_log.push_back(Name(i) + ":RESET:" + std::to_string(n->lParam));
          return TRUE;
        case PSN_HELP:
          g_log.push_back(Name(i) + ":HELP");
          return TRUE;
        case PSN_QUERYCANCEL:
          g_log.push_back(Name(i) + ":QUERYCANCEL");
          SetWindowLongPtrW(h, DWLP_MSGRESULT, g_answers[i].queryCancelAnswer);
          return TRUE;
        default:
          return FALSE;
      }
    }
    // Logged only when lParam holds a control whose parent is another window. A button created on
    // the sheet passes this test; the page's own check box 310 does not and stays out of the log.
    case WM_COMMAND:
      // Commands of controls that are not the page's own.
      if (IndexOf(h) >= 0 && reinterpret_cast<HWND>(l) && GetParent(reinterpret_cast<HWND>(l)) != h)
        g_log.push_back(Name(IndexOf(h)) + ":COMMAND:" + std::to_string(LOWORD(w)));
      return FALSE;
    // Both parameters are logged to show they arrive unchanged. A non-zero answer stops the sheet
    // from asking further pages.
    case PSM_QUERYSIBLINGS:
      g_log.push_back(Name(IndexOf(h)) + ":SIBLINGS:" + std::to_string(w) + ":" + std::to_string(l));
      SetWindowLongPtrW(h, DWLP_MSGRESULT, g_answers[IndexOf(h)].siblingsAnswer);
      return TRUE;
    // A window destroyed before its WM_INITDIALOG would show up as "@", because IndexOf gives -1
    // and 'A' - 1 is '@'.
    case WM_DESTROY:
      g_log.push_back(Name(IndexOf(h)) + ":DESTROY");
      return FALSE;
    default:
      return FALSE;
  }
}

// Logs the life of the page object, as opposed to its window: ADDREF and RELEASE come even for a
// page that is never shown, CREATE only when its dialog is about to be made. The return value
// counts for CREATE, where 0 would forbid the page.
UINT PageCallback(HWND, UINT msg, PROPSHEETPAGEW* p) {
  static const char* names[] = {"ADDREF", "RELEASE", "CREATE"};
  g_log.push_back(Name(static_cast<int>(p->lParam)) + ":" + (msg < 3 ? names[msg] : "?"));
  return 1;
}

class UiPropsheet : public ::testing::Test {
 protected:
  // Also called by hand in tests that run more than one sheet, to start the next one with an empty
  // log, default answers and fresh templates. Answers must therefore be set after it.
  void SetUp() override {
    g_log.clear();
    for (PageAnswers& s : g_answers) s = PageAnswers{};
    for (int i = 0; i < 3; ++i) templates_[i] = CompileDialog(kPages, static_cast<uint16_t>(300 + i));
  }
  // Drops any script still set, as its lambda may refer to locals of the test that has just ended.
  void TearDown() override { zv::psh::SetIdleScript(nullptr); }

  // Runs a sheet of the first `n` pages; `script` acts inside its loop.
  INT_PTR Run(int n, std::function<void(HWND)> script, DWORD flags = 0, UINT start = 0, DWORD pageFlags = 0) {
    // The array may live on the stack because PropertySheetW returns only after the sheet has
    // closed.
    PROPSHEETPAGEW psp[3]{};
    for (int i = 0; i < n; ++i) {
      psp[i].dwSize = sizeof(PROPSHEETPAGEW);
      // PSP_DLGINDIRECT takes the template from memory instead of a module's resources, and
      // PSP_USETITLE puts titles_ on the tabs in place of the captions Alpha, Beta and Gamma.
      psp[i].dwFlags = PSP_DLGINDIRECT | PSP_USETITLE | PSP_USECALLBACK | pageFlags;
      psp[i].pResource = reinterpret_cast<LPCDLGTEMPLATE>(templates_[i].data());
      psp[i].pszTitle = titles_[i];
      psp[i].pfnDlgProc = PageProc;
      // The index by which PageProc and PageCallback recognise the page.
      psp[i].lParam = i;
      psp[i].pfnCallback = PageCallback;
      g_given[i] = &psp[i];
    }
    PROPSHEETHEADERW h{};
    h.dwSize = sizeof(h);
    h.dwFlags = PSH_PROPSHEETPAGE | flags;
    h.pszCaption = u"Sheet";
    h.nPages = static_cast<UINT>(n);
    h.nStartPage = start;
    h.ppsp = psp;
    // Has to be set before the call below, which runs the sheet's message loop and does not come
    // back until the sheet is closed.
    zv::ui::WhenSheetShown(std::move(script));
    return PropertySheetW(&h);
  }

  // Compiled template bytes. The pages point into them through pResource, so they must not change
  // while a sheet is running.
  std::vector<uint8_t> templates_[3];
  const char16_t* titles_[3] = {u"Alpha tab", u"Beta tab", u"Gamma tab"};
};

// Returns the events since the last call and leaves the log empty. Called without using the
// result, it discards events that a test does not want to compare.
std::vector<std::string> Take() {
  std::vector<std::string> out;
  out.swap(g_log);
  return out;
}

using Log = std::vector<std::string>;

// Pins sizes, offsets and message numbers that callers built against the Windows headers rely on;
// a changed field order or type shows up here by name.
TEST(UiPropsheetLayout, StructuresHaveTheirX64Layouts) {
  struct Field {
    const char* name;
    size_t actual, expected;
  };
  // The offsets include padding. nPages is 4 bytes at 40, yet nStartPage stands at 48, aligned for
  // the pointer it shares a union with. PSHNOTIFY is a 24-byte NMHDR followed by an 8-byte lParam,
  // which makes 32.
  const Field fields[] = {
      {"PROPSHEETPAGEW", sizeof(PROPSHEETPAGEW), 104},
      {"PROPSHEETPAGEW.pszTemplate", offsetof(PROPSHEETPAGEW, pszTemplate), 16},
      {"PROPSHEETPAGEW.pszTitle", offsetof(PROPSHEETPAGEW, pszTitle), 32},
      {"PROPSHEETPAGEW.pfnDlgProc", offsetof(PROPSHEETPAGEW, pfnDlgProc), 40},
      {"PROPSHEETPAGEW.lParam", offsetof(PROPSHEETPAGEW, lParam), 48},
      {"PROPSHEETPAGEW.pfnCallback", offsetof(PROPSHEETPAGEW, pfnCallback), 56},
      {"PROPSHEETPAGEW.hbmHeader", offsetof(PROPSHEETPAGEW, hbmHeader), 96},
      {"PROPSHEETPAGEA", sizeof(PROPSHEETPAGEA), 104},
      {"PROPSHEETHEADERW", sizeof(PROPSHEETHEADERW), 96},
      {"PROPSHEETHEADERW.hwndParent", offsetof(PROPSHEETHEADERW, hwndParent), 8},
      {"PROPSHEETHEADERW.pszCaption", offsetof(PROPSHEETHEADERW, pszCaption), 32},
      {"PROPSHEETHEADERW.nPages", offsetof(PROPSHEETHEADERW, nPages), 40},
      {"PROPSHEETHEADERW.nStartPage", offsetof(PROPSHEETHEADERW, nStartPage), 48},
      {"PROPSHEETHEADERW.ppsp", offsetof(PROPSHEETHEADERW, ppsp), 56},
      {"PROPSHEETHEADERW.pfnCallback", offsetof(PROPSHEETHEADERW, pfnCallback), 64},
      {"PROPSHEETHEADERA", sizeof(PROPSHEETHEADERA), 96},
      {"PSHNOTIFY", sizeof(PSHNOTIFY), 32},
      {"PSHNOTIFY.lParam", offsetof(PSHNOTIFY, lParam), 24},
  };
  for (const Field& f : fields) EXPECT_EQ(f.actual, f.expected) << f.name;
  // The cast compares the codes as negative numbers even where they are defined as unsigned.
  EXPECT_EQ(static_cast<int>(PSN_SETACTIVE), -200);
  EXPECT_EQ(static_cast<int>(PSN_KILLACTIVE), -201);
  EXPECT_EQ(static_cast<int>(PSN_APPLY), -202);
  EXPECT_EQ(static_cast<int>(PSN_RESET), -203);
  EXPECT_EQ(static_cast<int>(PSN_HELP), -205);
  EXPECT_EQ(static_cast<int>(PSN_QUERYCANCEL), -209);
  EXPECT_EQ(PSM_CHANGED, WM_USER + 104);
  EXPECT_EQ(PSM_GETTABCONTROL, WM_USER + 116);
  EXPECT_EQ(PSM_RECALCPAGESIZES, WM_USER + 136);
}

TEST_F(UiPropsheet, PagesAreMadeOnFirstShowingAndSizedToTheLargest) {
  HWND sheetSeen = nullptr;
  // Follows one sheet through its whole life. The script runs inside the sheet's loop, so what
  // happens as the sheet is torn down can be checked only after Run returns.
  const INT_PTR r = Run(3, [&](HWND sheet) {
    sheetSeen = sheet;
    // Only the first page was made, before it was told it is active.
    EXPECT_EQ(Take(), (Log{"A:ADDREF", "B:ADDREF", "C:ADDREF", "A:CREATE", "A:INIT", "A:SETACTIVE"}));
    HWND tab = GetDlgItem(sheet, 0x3020);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(PropSheet_GetTabControl(sheet), tab);
    EXPECT_NE(GetDlgItem(sheet, IDOK), nullptr);
    EXPECT_NE(GetDlgItem(sheet, IDCANCEL), nullptr);
    HWND apply = GetDlgItem(sheet, 0x3021);
    ASSERT_NE(apply, nullptr);
    // Nothing has been changed yet, so there is nothing to apply.
    EXPECT_FALSE(IsWindowEnabled(apply));
    EXPECT_EQ(GetDlgItem(sheet, IDHELP), nullptr);
    EXPECT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 3);
    HWND a = zv::ui::SheetCurrentPage(sheet);
    ASSERT_NE(a, nullptr);
    // The page is a child of the sheet and a sibling of the tab control, not its child; PageProc
    // relies on this when it compares hwndFrom with GetParent.
    EXPECT_EQ(GetParent(a), sheet);
    EXPECT_TRUE(IsWindowVisible(a));
    // Without this style, keyboard navigation in the sheet would not go into the page's controls.
    EXPECT_NE(GetWindowLongPtrW(a, GWL_EXSTYLE) & WS_EX_CONTROLPARENT, 0);
    // Every page is as large as the largest template (B: 160 x 90 units).
    RECT want{0, 0, 160, 90};
    // Turns dialog units into pixels with A's font. The three templates name the same font, so the
    // result holds for B's 160 x 90 as well.
    MapDialogRect(a, &want);
    RECT got{};
    GetClientRect(a, &got);
    EXPECT_EQ(got.right, want.right);
    EXPECT_EQ(got.bottom, want.bottom);

    // To C and back: C is made once; A is not made again.
    ASSERT_TRUE(zv::ui::SelectSheetPage(sheet, 2));
    EXPECT_EQ(Take(), (Log{"A:KILLACTIVE", "C:CREATE", "C:INIT", "C:SETACTIVE"}));
    HWND c = zv::ui::SheetCurrentPage(sheet);
    EXPECT_NE(c, a);
    // A page left behind is hidden, not destroyed: the log above has no A:DESTROY, and A comes
    // back below with the same handle.
    EXPECT_FALSE(IsWindowVisible(a));
    EXPECT_TRUE(IsWindowVisible(c));
    GetClientRect(c, &got);
    EXPECT_EQ(got.right, want.right);
    ASSERT_TRUE(zv::ui::SelectSheetPage(sheet, u"Alpha tab"));
    EXPECT_EQ(Take(), (Log{"C:KILLACTIVE", "A:SETACTIVE"}));
    EXPECT_EQ(zv::ui::SheetCurrentPage(sheet), a);
    EXPECT_EQ(zv::ui::SheetPageIndex(sheet), 0);

    // OK: the current page may refuse, then every page made applies (B
    // never was).
    ASSERT_TRUE(zv::ui::PressSheetButton(sheet, IDOK));
    EXPECT_EQ(Take(), (Log{"A:KILLACTIVE", "A:APPLY:1", "C:APPLY:1"}));
    // After OK is accepted there is no current page, although the page windows still exist: their
    // DESTROY entries come only after this point.
    EXPECT_EQ(zv::ui::SheetCurrentPage(sheet), nullptr);
  });
  EXPECT_EQ(r, 1);
  EXPECT_FALSE(IsWindow(sheetSeen));
  // The pages' windows go with the sheet, then the pages themselves.
  EXPECT_EQ(Take(), (Log{"A:DESTROY", "C:DESTROY", "A:RELEASE", "B:RELEASE", "C:RELEASE"}));
}

// The last arguments of Run open the sheet on page 1, so A is made only when it is selected.
TEST_F(UiPropsheet, StartPageAndSetCurSel) {
  const INT_PTR r = Run(3, [&](HWND sheet) {
    EXPECT_EQ(zv::ui::SheetPageIndex(sheet), 1);
    Take();
    // With a null page handle the index decides. Index 7 below is outside the three pages and is
    // refused.
    EXPECT_TRUE(PropSheet_SetCurSel(sheet, nullptr, 0));
    EXPECT_EQ(Take(), (Log{"B:KILLACTIVE", "A:CREATE", "A:INIT", "A:SETACTIVE"}));
    EXPECT_EQ(zv::ui::SheetPageIndex(sheet), 0);
    EXPECT_FALSE(PropSheet_SetCurSel(sheet, nullptr, 7));
    zv::ui::PressSheetButton(sheet, IDCANCEL);
  }, 0, 1);
  EXPECT_EQ(r, 0);
}

TEST_F(UiPropsheet, RefusingKillActiveKeepsThePageAndTheSheet) {
  // TRUE from PSN_KILLACTIVE means the page will not let go, for instance because its input is not
  // valid.
  g_answers[0].killAnswer = TRUE;
  const INT_PTR r = Run(2, [&](HWND sheet) {
    HWND a = zv::ui::SheetCurrentPage(sheet);
    Take();
    // A click on B's tab: A refuses, B is not made.
    zv::ui::SelectSheetPage(sheet, 1);
    EXPECT_EQ(Take(), (Log{"A:KILLACTIVE"}));
    EXPECT_EQ(zv::ui::SheetCurrentPage(sheet), a);
    EXPECT_EQ(zv::ui::SheetPageIndex(sheet), 0);
    // OK: refused before any page applies; the sheet stays.
    zv::ui::PressSheetButton(sheet, IDOK);
    EXPECT_EQ(Take(), (Log{"A:KILLACTIVE"}));
    EXPECT_TRUE(IsWindowVisible(sheet));
    EXPECT_EQ(zv::ui::SheetCurrentPage(sheet), a);
    // Cancel asks nothing of PSN_KILLACTIVE.
    zv::ui::PressSheetButton(sheet, IDCANCEL);
    EXPECT_EQ(Take(), (Log{"A:QUERYCANCEL", "A:RESET:0"}));
  });
  EXPECT_EQ(r, 0);
}

// Follows the state of the Apply button: off at the start, on after PSM_CHANGED, off again after
// PSM_UNCHANGED or a successful Apply.
TEST_F(UiPropsheet, ApplyIsEnabledByChangedAndAppliesEveryMadePage) {
  const INT_PTR r = Run(2, [&](HWND sheet) {
    HWND apply = GetDlgItem(sheet, 0x3021);
    HWND a = zv::ui::SheetCurrentPage(sheet);
    // PressSheetButton reports false for a disabled button, here Apply.
    EXPECT_FALSE(zv::ui::PressSheetButton(sheet, 0x3021));
    PropSheet_Changed(sheet, a);
    EXPECT_TRUE(IsWindowEnabled(apply));
    PropSheet_UnChanged(sheet, a);
    EXPECT_FALSE(IsWindowEnabled(apply));
    zv::ui::SelectSheetPage(sheet, 1);
    // A change posted, as the tabs post it.
    PostMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(zv::ui::SheetCurrentPage(sheet)), 0);
    // The posted message only waits in the queue; the button does not change until the loop has
    // handled it.
    zv::ui::PumpUntilIdle();
    EXPECT_TRUE(IsWindowEnabled(apply));
    Take();
    ASSERT_TRUE(zv::ui::PressSheetButton(sheet, 0x3021));
    // Only the current page, B, is asked to let go, but both pages apply. The 0 says that the
    // sheet stays open.
    EXPECT_EQ(Take(), (Log{"B:KILLACTIVE", "A:APPLY:0", "B:APPLY:0"}));
    EXPECT_FALSE(IsWindowEnabled(apply));
    EXPECT_TRUE(IsWindowVisible(sheet));
    // Cancel after an Apply: the changes were applied.
    zv::ui::PressSheetButton(sheet, IDCANCEL);
    EXPECT_EQ(Take(), (Log{"B:QUERYCANCEL", "A:RESET:0", "B:RESET:0"}));
  });
  // The result is 1 although Cancel closed the sheet, because the earlier Apply had already saved
  // changes. Without it, Cancel gives 0.
  EXPECT_EQ(r, 1);
}

TEST_F(UiPropsheet, ApplyRefusalsKeepTheSheetOpen) {
  // The two refusals differ in what is shown afterwards. PSNRET_INVALID takes the user to the page
  // that refused, PSNRET_INVALID_NOCHANGEPAGE leaves the page shown before.
  struct Case {
    LRESULT answer;
    int pageAfter;  // the page shown after B refused
    Log log;
  };
  const Case cases[] = {
      {PSNRET_INVALID, 1, {"A:KILLACTIVE", "A:APPLY:1", "B:APPLY:1", "B:SETACTIVE"}},
      {PSNRET_INVALID_NOCHANGEPAGE, 0, {"A:KILLACTIVE", "A:APPLY:1", "B:APPLY:1"}},
  };
  for (const Case& c : cases) {
    // Each case runs a sheet of its own; this clears the answers of the case before, so it must
    // come ahead of the next line.
    SetUp();
    g_answers[1].applyAnswer = c.answer;
    const INT_PTR r = Run(2, [&](HWND sheet) {
      // Going to B and back makes both pages and leaves A current. Had B not been shown, it would
      // not be asked to apply and could not refuse.
      zv::ui::SelectSheetPage(sheet, 1);
      zv::ui::SelectSheetPage(sheet, 0);
      Take();
      // A has accepted and applied by the time B refuses. In the first case B then becomes active
      // without another KILLACTIVE, since A was already asked.
      zv::ui::PressSheetButton(sheet, IDOK);
      EXPECT_TRUE(IsWindowVisible(sheet)) << c.answer;
      EXPECT_EQ(zv::ui::SheetPageIndex(sheet), c.pageAfter) << c.answer;
      EXPECT_EQ(Take(), c.log) << c.answer;
      // With B willing again, the second OK closes the sheet and gives 1; otherwise it would still
      // be open when the script ends, and be cancelled.
      g_answers[1].applyAnswer = PSNRET_NOERROR;
      zv::ui::PressSheetButton(sheet, IDOK);
    });
    EXPECT_EQ(r, 1) << c.answer;
  }
}

TEST_F(UiPropsheet, CancelAsksTheCurrentPageThenResetsEveryMadePage) {
  // TRUE forbids the cancel. The sheet then stays open and no page gets PSN_RESET.
  g_answers[0].queryCancelAnswer = TRUE;
  const INT_PTR r = Run(2, [&](HWND sheet) {
    Take();
    zv::ui::PressSheetButton(sheet, IDCANCEL);
    EXPECT_EQ(Take(), (Log{"A:QUERYCANCEL"}));
    EXPECT_TRUE(IsWindowVisible(sheet));
    g_answers[0].queryCancelAnswer = FALSE;
    // The caption's close: PSN_RESET says so.
    SendMessageW(sheet, WM_CLOSE, 0, 0);
    EXPECT_EQ(Take(), (Log{"A:QUERYCANCEL", "A:RESET:1"}));
  });
  EXPECT_EQ(r, 0);
}

// A script that presses nothing must not leave the modal loop running forever. The logged RESET:0
// shows that the sheet ends as by the Cancel button, not by WM_CLOSE, and still releases its page.
TEST_F(UiPropsheet, ASheetTheScriptLeavesOpenIsCancelled) {
  const INT_PTR r = Run(1, [](HWND) {});
  EXPECT_EQ(r, 0);
  EXPECT_EQ(Take(), (Log{"A:ADDREF", "A:CREATE", "A:INIT", "A:SETACTIVE", "A:QUERYCANCEL", "A:RESET:0", "A:DESTROY",
                         "A:RELEASE"}));
}

// Two flags work together: PSH_HASHELP on the header puts the button on the sheet, and PSP_HASHELP
// on a page enables it while that page is shown.
TEST_F(UiPropsheet, HelpButtonTellsTheCurrentPage) {
  const INT_PTR r = Run(2, [&](HWND sheet) {
    HWND help = GetDlgItem(sheet, IDHELP);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(IsWindowEnabled(help));  // the pages have PSP_HASHELP
    Take();
    ASSERT_TRUE(zv::ui::PressSheetButton(sheet, IDHELP));
    EXPECT_EQ(Take(), (Log{"A:HELP"}));
    // Help does not close the sheet, so the script has to.
    zv::ui::PressSheetButton(sheet, IDCANCEL);
  }, PSH_HASHELP, 0, PSP_HASHELP);
  EXPECT_EQ(r, 0);
}

TEST_F(UiPropsheet, KeysChangePagesAndCloseTheSheet) {
  struct Step {
    BYTE vk;
    unsigned mods;
    int page;  // shown afterwards
  };
  // Each step starts from the page the last one left: 0, 1, 2, then round to 0, back with Shift
  // round to 2, Page Up to 1 and Page Down to 2. Their order therefore matters, and so does ending
  // on C, which has the edit control used below.
  const Step steps[] = {
      {VK_TAB, zv::ui::kControl, 1},
      {VK_TAB, zv::ui::kControl, 2},
      {VK_TAB, zv::ui::kControl, 0},  // wraps
      {VK_TAB, zv::ui::kControl | zv::ui::kShift, 2},
      {VK_PRIOR, zv::ui::kControl, 1},
      {VK_NEXT, zv::ui::kControl, 2},
  };
  const INT_PTR r = Run(3, [&](HWND sheet) {
    // The focus in a page's control, as a user leaves it.
    SetFocus(GetDlgItem(zv::ui::SheetCurrentPage(sheet), 310));
    for (const Step& s : steps) {
      zv::ui::PressSheetKey(sheet, s.vk, s.mods);
      EXPECT_EQ(zv::ui::SheetPageIndex(sheet), s.page) << int(s.vk) << " " << s.mods;
      // Compares the page window itself with the index, as the tab selection alone could move
      // without the right page being shown.
      EXPECT_EQ(GetWindowLongPtrW(zv::ui::SheetCurrentPage(sheet), DWLP_USER), s.page + 1);
    }
    Take();
    // Enter in the page's edit control is OK.
    SetFocus(GetDlgItem(zv::ui::SheetCurrentPage(sheet), 312));
    zv::ui::PressSheetKey(sheet, VK_RETURN);
    // B applies too, because the steps passed through it and so made it.
    EXPECT_EQ(Take(), (Log{"C:KILLACTIVE", "A:APPLY:1", "B:APPLY:1", "C:APPLY:1"}));
  });
  EXPECT_EQ(r, 1);

  // A second sheet within the same test, which needs a clean log and default answers.
  SetUp();
  const INT_PTR esc = Run(2, [&](HWND sheet) {
    Take();
    zv::ui::PressSheetKey(sheet, VK_ESCAPE);
    EXPECT_EQ(Take(), (Log{"A:QUERYCANCEL", "A:RESET:0"}));
  });
  EXPECT_EQ(esc, 0);
}

TEST_F(UiPropsheet, SheetMessagesQuerySiblingsApplyCancelToCloseAndPressButton) {
  // Both B and C would answer. Getting 77 rather than 88, with no entry for C, shows that the
  // question stops at the first non-zero answer.
  g_answers[1].siblingsAnswer = 77;
  g_answers[2].siblingsAnswer = 88;
  const INT_PTR r = Run(3, [&](HWND sheet) {
    // Makes all three pages and leaves B current, so that page order and the current page can be
    // told apart in the logs.
    zv::ui::SelectSheetPage(sheet, 2);
    zv::ui::SelectSheetPage(sheet, 1);
    Take();
    // Pages in order, made ones only, until one answers.
    EXPECT_EQ(PropSheet_QuerySiblings(sheet, 5, 6), 77);
    EXPECT_EQ(Take(), (Log{"A:SIBLINGS:5:6", "B:SIBLINGS:5:6"}));
    // The message does what the Apply button does: the pages get 0 and the sheet stays open.
    EXPECT_EQ(PropSheet_Apply(sheet), TRUE);
    EXPECT_EQ(Take(), (Log{"B:KILLACTIVE", "A:APPLY:0", "B:APPLY:0", "C:APPLY:0"}));
    PropSheet_CancelToClose(sheet);
    // Lets a posted message reach the sheet before its buttons are looked at. Afterwards Cancel is
    // disabled, as the changes can no longer be taken back, and OK is the way out.
    zv::ui::PumpUntilIdle();
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet, IDCANCEL)));
    EXPECT_EQ(zv::ui::Text(GetDlgItem(sheet, IDOK)), u"Close");
    EXPECT_FALSE(zv::ui::PressSheetButton(sheet, IDCANCEL));
    PropSheet_PressButton(sheet, PSBTN_OK);
    zv::ui::PumpUntilIdle();
    // PSBTN_OK runs the same course as a click on OK, with 1 passed to each made page.
    EXPECT_EQ(Take(), (Log{"B:KILLACTIVE", "A:APPLY:1", "B:APPLY:1", "C:APPLY:1"}));
  });
  EXPECT_EQ(r, 1);
}

// Reads the structure as its ANSI form and logs the title as char text, so a sheet that handed
// over the wide structure would give a different entry.
INT_PTR AnsiPage(HWND, UINT m, WPARAM, LPARAM l) {
  if (m == WM_INITDIALOG) {
    auto* psp = reinterpret_cast<PROPSHEETPAGEA*>(l);
    g_log.push_back(std::string("ANSI:INIT:") + psp->pszTitle + ":" + std::to_string(psp->lParam));
    return TRUE;
  }
  return FALSE;
}

TEST_F(UiPropsheet, AnsiSheetTakesAnsiPages) {
  PROPSHEETPAGEA psp{};
  psp.dwSize = sizeof(psp);
  psp.dwFlags = PSP_DLGINDIRECT | PSP_USETITLE;
  psp.pResource = reinterpret_cast<LPCDLGTEMPLATE>(templates_[0].data());
  psp.pszTitle = "Ansi tab";
  psp.pfnDlgProc = AnsiPage;
  psp.lParam = 42;
  PROPSHEETHEADERA h{};
  h.dwSize = sizeof(h);
  h.dwFlags = PSH_PROPSHEETPAGE;
  h.pszCaption = "Ansi";
  h.nPages = 1;
  h.ppsp = &psp;
  zv::ui::WhenSheetShown([](HWND sheet) {
    EXPECT_EQ(zv::ui::Text(sheet), u"Ansi");
    // The wide title finds the tab, so the ANSI title was converted on its way to the control.
    EXPECT_TRUE(zv::ui::SelectSheetPage(sheet, u"Ansi tab"));
    // A page narrower than the buttons: the sheet is as wide as they need.
    RECT sheetRc{}, okRc{};
    GetWindowRect(sheet, &sheetRc);
    GetWindowRect(GetDlgItem(sheet, IDOK), &okRc);
    // If the row of buttons were wider than the sheet, OK would start at or beyond the sheet's
    // left edge.
    EXPECT_GT(okRc.left, sheetRc.left);
    EXPECT_TRUE(zv::ui::PressSheetButton(sheet, IDOK));
    EXPECT_EQ(zv::ui::SheetCurrentPage(sheet), nullptr);
  });
  EXPECT_EQ(PropertySheetA(&h), 1);
  // No ADDREF or RELEASE here, since this page does not set PSP_USECALLBACK.
  EXPECT_EQ(Take(), (Log{"ANSI:INIT:Ansi tab:42"}));
}

TEST_F(UiPropsheet, CommandsOfControlsThePagePutOnTheSheetReachTheCurrentPage) {
  // The page puts a button on its parent, the sheet. Its WM_COMMAND therefore goes to the sheet,
  // which has to hand it on to the current page.
  g_answers[0].onInit = [](HWND page) {
    HWND b = CreateWindowExW(0, u"Button", u"About", WS_CHILD | WS_VISIBLE, 2, 2, 40, 14, GetParent(page),
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(30000)), nullptr, nullptr);
    EXPECT_NE(b, nullptr);
  };
  const INT_PTR r = Run(2, [&](HWND sheet) {
    HWND about = GetDlgItem(sheet, 30000);
    ASSERT_NE(about, nullptr);
    Take();
    zv::ui::Click(about);
    EXPECT_EQ(Take(), (Log{"A:COMMAND:30000"}));
    zv::ui::PressSheetButton(sheet, IDCANCEL);
  });
  EXPECT_EQ(r, 0);
}

// The sheet and tab procedures a page installs over the sheet's own.
WNDPROC g_oldSheet = nullptr;
// The procedures replaced by onInit. The subclass procedures pass every message on to them, so the
// sheet and the tab control keep their own behaviour.
WNDPROC g_oldTab = nullptr;
std::map<UINT, int> g_drawn;  // tab item -> WM_DRAWITEM count
int g_tabErases = 0;
// The sheet's width before the strip is turned, taken in onInit and compared in the script.
LONG g_widthBefore = 0;

// Paints the tab items itself, then still calls the old procedure. It checks the sender too, so
// that other owner-drawn controls are left alone.
LRESULT SheetSubclass(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_DRAWITEM) {
    auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(l);
    if (d->CtlType == ODT_TAB && d->hwndItem == PropSheet_GetTabControl(h)) {
      ++g_drawn[d->itemID];
      FillRect(d->hDC, &d->rcItem, GetSysColorBrush((d->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    }
  }
  return CallWindowProcW(g_oldSheet, h, m, w, l);
}

// Only counts erase messages, which proves that the tab control calls the replaced procedure.
LRESULT TabSubclass(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ERASEBKGND) ++g_tabErases;
  return CallWindowProcW(g_oldTab, h, m, w, l);
}

TEST_F(UiPropsheet, SheetAndTabControlSubclassedIntoAVerticalOwnerDrawnStrip) {
  g_drawn.clear();
  g_tabErases = 0;
  // The whole change is made in the first page's WM_INITDIALOG, when the sheet and its tab control
  // already exist.
  g_answers[0].onInit = [](HWND page) {
    HWND sheet = GetParent(page);
    HWND tab = PropSheet_GetTabControl(sheet);
    ASSERT_NE(tab, nullptr);
    RECT before{};
    GetWindowRect(sheet, &before);
    g_widthBefore = before.right - before.left;
    const LONG_PTR style = GetWindowLongPtrW(tab, GWL_STYLE);
    ASSERT_EQ(style & TCS_VERTICAL, 0);
    SetWindowLongPtrW(tab, GWL_STYLE, style | 0x3480);
    // The low word, 40, ends up as the item's height and the high word, 122, as its width; the
    // script checks the rectangle for exactly that.
    SendMessageW(tab, TCM_SETITEMSIZE, 0, MAKELPARAM(40, 122));
    // The style and item size alone do not move the page. This makes the sheet lay itself out
    // again around the new strip, so it must follow both.
    PropSheet_RecalcPageSizes(sheet);
    g_oldSheet = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(sheet, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SheetSubclass)));
    g_oldTab =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(tab, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TabSubclass)));
    // Moves and sizes nothing; SWP_FRAMECHANGED makes the window recalculate its frame, now
    // through the new procedure.
    SetWindowPos(sheet, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  };
  const INT_PTR r = Run(2, [&](HWND sheet) {
    HWND tab = PropSheet_GetTabControl(sheet);
    HWND page = zv::ui::SheetCurrentPage(sheet);
    EXPECT_NE(GetWindowLongPtrW(tab, GWL_STYLE) & (TCS_VERTICAL | TCS_OWNERDRAWFIXED),
              static_cast<LONG_PTR>(0));
    // The strip stands left of the page: the page starts right of it and the
    // sheet grew by about the strip's width.
    RECT item{};
    ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(item.right - item.left, 122);
    EXPECT_EQ(item.bottom - item.top, 40);
    RECT tabRc{}, pageRc{}, sheetRc{};
    GetWindowRect(tab, &tabRc);
    GetWindowRect(page, &pageRc);
    GetWindowRect(sheet, &sheetRc);
    EXPECT_GE(pageRc.left, tabRc.left + 122);
    // The bound is 100, not the strip's 122, so the growth may fall short by up to 22 pixels.
    EXPECT_GE(sheetRc.right - sheetRc.left, g_widthBefore + 100);
    // The tab items reached the sheet's procedure (through the subclass).
    RedrawWindow(sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    zv::ui::PumpUntilIdle();
    EXPECT_GT(g_drawn[0], 0);
    EXPECT_GT(g_drawn[1], 0);
    EXPECT_GT(g_tabErases, 0);
    // The vertical strip's second item shows B, and the buttons still work
    // through the subclassed sheet.
    Take();
    ASSERT_TRUE(zv::ui::SelectSheetPage(sheet, 1));
    EXPECT_EQ(Take(), (Log{"A:KILLACTIVE", "B:CREATE", "B:INIT", "B:SETACTIVE"}));
    ASSERT_TRUE(zv::ui::PressSheetButton(sheet, IDOK));
    EXPECT_EQ(Take(), (Log{"B:KILLACTIVE", "A:APPLY:1", "B:APPLY:1"}));
  });
  EXPECT_EQ(r, 1);
}

// Each block fails at a different stage: finding the template, reading it, checking the
// structures, and making a page's dialog while the sheet is already open.
TEST_F(UiPropsheet, BadPagesFailTheSheetWithoutACrash) {
  // A page's template the module does not have.
  {
    // Without PSP_DLGINDIRECT the template is looked up as a resource, and no such id exists.
    PROPSHEETPAGEW psp{};
    psp.dwSize = sizeof(psp);
    psp.hInstance = nullptr;
    psp.pszTemplate = MAKEINTRESOURCEW(31999);
    psp.pfnDlgProc = PageProc;
    PROPSHEETHEADERW h{};
    h.dwSize = sizeof(h);
    h.dwFlags = PSH_PROPSHEETPAGE;
    h.nPages = 1;
    h.ppsp = &psp;
    EXPECT_EQ(PropertySheetW(&h), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND)) << GetLastError();
  }
  // Damaged template bytes: counts past the end.
  {
    std::vector<uint8_t> bad = templates_[0];
    // A DIALOGEX header has 26 fixed bytes, and the empty menu and class words take 4 more. Cut at
    // 30, the template ends just before its caption while its header still announces a control.
    bad.resize(30);
    PROPSHEETPAGEW psp{};
    psp.dwSize = sizeof(psp);
    psp.dwFlags = PSP_USECALLBACK;
    psp.pfnDlgProc = PageProc;
    psp.pfnCallback = PageCallback;
    Take();
    // The byte count travels with the template so that reading can stop at its end. Creating the
    // page still succeeds; the damage is reported when the sheet is opened.
    HPROPSHEETPAGE p = zv::psh::CreatePageFromBytes(psp, bad.data(), bad.size());
    ASSERT_NE(p, nullptr);
    PROPSHEETHEADERW h{};
    h.dwSize = sizeof(h);
    h.nPages = 1;
    // An array of page handles, read in place of ppsp because PSH_PROPSHEETPAGE is not set.
    h.phpage = &p;
    EXPECT_EQ(PropertySheetW(&h), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    // The sheet took the page and released it.
    EXPECT_EQ(Take(), (Log{"A:ADDREF", "A:RELEASE"}));
    // The sheet owns a page once it has been given it, even when it fails to open, so the handle
    // is already dead here.
    EXPECT_FALSE(DestroyPropertySheetPage(p));
  }
  // Sizes out of range.
  {
    PROPSHEETPAGEW psp{};
    // 20 is less than the 104 bytes of the structure, and the header's 12 below is less than its
    // 96.
    psp.dwSize = 20;
    EXPECT_EQ(CreatePropertySheetPageW(&psp), nullptr);
    PROPSHEETHEADERW h{};
    h.dwSize = 12;
    EXPECT_EQ(PropertySheetW(&h), -1);
  }
  // A page whose dialog cannot be made ends the sheet when it is first shown.
  {
    // The template itself is well formed; it is the control's class that does not exist. The sheet
    // thus opens normally on A and fails only when C is selected.
    const std::vector<uint8_t> unknown = CompileDialog(
        "DIALOGEX 303 0, 0, 80, 40\nSTYLE DS_SETFONT | WS_CHILD\nFONT 8, \"MS Shell Dlg\", 400, 0, 1\n"
        "BEGIN\n  CONTROL \"\", 1, \"ZvNoSuchClass\", 0x10000, 2, 2, 20, 10\nEND\n",
        303);
    templates_[2] = unknown;
    // Compared after the sheet has gone, to show that the failure left no window behind, neither
    // the half-made page nor the sheet.
    const int before = uidlg_test::ThreadWindowCount();
    const INT_PTR r = Run(3, [&](HWND sheet) {
      zv::ui::SelectSheetPage(sheet, 2);
      EXPECT_EQ(zv::ui::SheetCurrentPage(sheet), nullptr);
    });
    // The script pressed no button: the failed page itself ended the sheet, with -1 instead of the
    // 0 of a cancel.
    EXPECT_EQ(r, -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
    EXPECT_EQ(uidlg_test::ThreadWindowCount(), before);
  }
}

TEST_F(UiPropsheet, TwoPageSheetSnapshot) {
  const INT_PTR r = Run(2, [&](HWND sheet) {
    // Gives the picture a checked box, so the check mark is compared as well.
    SendMessageW(GetDlgItem(zv::ui::SheetCurrentPage(sheet), 310), BM_SETCHECK, BST_CHECKED, 0);
    UpdateWindow(sheet);
    zv::ui::PumpUntilIdle();
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    // Copies the pixels of the whole window, frame included, with w and h as its size.
    ASSERT_TRUE(zv::wm::SurfacePixels(sheet, &px, &w, &h));
    // The client area only: the caption is the non-client painter's.
    RECT win{}, client{};
    GetWindowRect(sheet, &win);
    client = zv::ui::ClientRect(sheet);
    const int x0 = client.left - win.left, y0 = client.top - win.top;
    // Guards the pointer arithmetic below: the client area must lie wholly inside the copied
    // pixels.
    ASSERT_TRUE(x0 >= 0 && y0 >= 0 && client.right - win.left <= w && client.bottom - win.top <= h);
    // A view into px without copying. It starts at the client corner but keeps the full window's
    // row length as its stride. With w = 300, x0 = 3 and y0 = 25 it would start at pixel 25 * 300
    // + 3 = 7503. px must outlive it.
    zv::ui::SurfaceView view{client.right - client.left, client.bottom - client.top,
                             static_cast<ptrdiff_t>(w) * 4,
                             reinterpret_cast<const uint8_t*>(px.data() + static_cast<size_t>(y0) * w + x0)};
    zv::ui::SnapshotResult s = zv::ui::CompareSnapshot("propsheet", "two_pages", view);
    EXPECT_TRUE(s.ok()) << s.message;
    zv::ui::PressSheetButton(sheet, IDCANCEL);
  });
  EXPECT_EQ(r, 0);
}

}  // namespace
