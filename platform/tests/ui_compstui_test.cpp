// The common property-sheet layer: a sheet function filled as the printer
// interface library fills it (DLGPAGE and OPTITEM records, a COMPROPSHEETUI
// with UserData), the order of its reasons, the page notifications on page
// change, OK, Apply and Cancel, the Apply callback, a page that hides Apply
// and restyles the strip itself, and bad records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/commctrl_tab.h"
#include "platform/compstui.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/prsht.h"
#include "platform/ui_calllog.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"

namespace {

using Log = std::vector<std::string>;

// The sheet's record, as the library's own: what UserData points to.
struct Record {
  // The tab names handed over in DLGPAGE.pTabName. PageProc finds its own index by comparing the
  // page's title with these strings, so the two must differ.
  char16_t titles[2][64] = {u"Basic", u"Layout"};
  // The page that answers PSN_KILLACTIVE with 1 and so stays active. PageProc notes notifications
  // only for indexes from 0 up, so -1 matches no page.
  int refuseKillOn = -1;
  // Both flags are read in WM_INITDIALOG, so they must be set before the page is first made.
  bool hideApply = false;
  bool restyle = false;
  // The callback's answers to the Apply rounds, first first; once used up
  // it answers CPSUICB_ACTION_ITEMS_APPLIED.
  std::vector<LONG> applyAnswers;
  // Written in turn by SheetFunction, PageProc and Callback, so its order is the order of the
  // calls across all three. The tests empty it with Take between steps.
  std::vector<std::string> log;
};

// The fixture's record_, reachable from procedures that get no pointer of their own. Assigning a
// new Record to record_ keeps this address valid, which the tests with several cases rely on.
Record* g_record = nullptr;
HINSTANCE Instance() { return reinterpret_cast<HINSTANCE>(GetModuleHandleW(nullptr)); }

// DWLP_USER holds the index plus one. A new dialog has 0 there, which reads as -1, "no index yet",
// and can't be taken for page 0.
int PageIndex(HWND page) { return static_cast<int>(GetWindowLongPtrW(page, DWLP_USER)) - 1; }

// An item's rectangle in the sheet's client coordinates, the ones SetWindowPos takes for a child.
// MapWindowPoints treats the RECT as two points: with the client area at screen (100, 200), a
// corner at (110, 230) becomes (10, 30).
RECT ItemRect(HWND sheet, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(sheet, id), &r);
  MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// A page procedure that reads WM_INITDIALOG as the library's does.
INT_PTR PageProc(HWND h, UINT m, WPARAM, LPARAM l) {
  switch (m) {
    case WM_INITDIALOG: {
      auto* psp = reinterpret_cast<PROPSHEETPAGEW*>(l);
      // The pointer started as UserData in the COMPROPSHEETUI. The check proves that the sheet
      // layer carried it into the page's lParam unchanged.
      auto* rec = reinterpret_cast<Record*>(psp->lParam);
      EXPECT_EQ(rec, g_record);
      if (!rec || !psp->pszTitle) return FALSE;
      int index = -1;
      // The loop stops at the first title that matches. If none does, index stays -1, 0 is stored
      // below, and WM_NOTIFY then ignores the page.
      for (int i = 0; i < 2 && index < 0; ++i)
        if (std::u16string(psp->pszTitle) == rec->titles[i]) index = i;
      // Page "Layout" has index 1 and stores 2. This must come before any notification that is to
      // be logged, since PageIndex reads it back.
      SetWindowLongPtrW(h, DWLP_USER, index + 1);
      rec->log.push_back("INIT:" + std::to_string(index));
      HWND sheet = GetParent(h);
      if (rec->hideApply) {
        // The sheet is not shown yet: "was visible" is ShowWindow's answer.
        const RECT a = ItemRect(sheet, 0x3021), c = ItemRect(sheet, IDCANCEL);
        // ShowWindow answers nonzero only if the button was visible until now, so a second page
        // made later finds it hidden and does not shift the buttons again. Both rectangles were
        // read before anything moved, because OK goes to the place Cancel is about to leave.
        if (ShowWindow(GetDlgItem(sheet, 0x3021), SW_HIDE)) {
          // SWP_NOSIZE makes the two zeros for width and height count for nothing; only the
          // position changes.
          SetWindowPos(GetDlgItem(sheet, IDCANCEL), nullptr, a.left, a.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
          SetWindowPos(GetDlgItem(sheet, IDOK), nullptr, c.left, c.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
      }
      if (rec->restyle) {
        HWND tab = PropSheet_GetTabControl(sheet);
        const LONG_PTR style = GetWindowLongPtrW(tab, GWL_STYLE);
        // The strip is shared by both pages. Once one of them has made it vertical, the next one
        // leaves it alone.
        if (!(style & TCS_VERTICAL)) {
          SetWindowLongPtrW(tab, GWL_STYLE, style | 0x3480);
          SendMessageW(tab, TCM_SETITEMSIZE, 0, MAKELPARAM(40, 122));
          // The page area depends on the strip's shape and item size, so the sheet must be laid
          // out again after both are set. The test checks that the moved buttons survive this.
          PropSheet_RecalcPageSizes(sheet);
        }
      }
      // FALSE tells the dialog manager that it need not set the focus to the default control.
      return FALSE;
    }
    case WM_NOTIFY: {
      const int i = PageIndex(h);
      // Skips notifications that arrive before WM_INITDIALOG has stored an index, and those that
      // come after the fixture has cleared the record.
      if (i < 0 || !g_record) return FALSE;
      auto* n = reinterpret_cast<PSHNOTIFY*>(l);
      const std::string idx = std::to_string(i);
      switch (n->hdr.code) {
        case PSN_SETACTIVE:
          g_record->log.push_back("SETACTIVE:" + idx);
          // A dialog procedure's TRUE only says that the message was handled. The answer itself
          // travels in DWLP_MSGRESULT, and 0 accepts the activation.
          SetWindowLongPtrW(h, DWLP_MSGRESULT, 0);
          return TRUE;
        case PSN_KILLACTIVE:
          g_record->log.push_back("KILLACTIVE:" + idx);
          // 1 keeps the page active. The entry is logged first, so a refused change still leaves
          // its KILLACTIVE in the log.
          SetWindowLongPtrW(h, DWLP_MSGRESULT, g_record->refuseKillOn == i ? 1 : 0);
          return TRUE;
        case PSN_APPLY:
          // The last field is the notification's lParam, which the tests expect to be 0 for the
          // Apply button and 1 for OK. "APPLY:1:0" is page 1 told of Apply.
          g_record->log.push_back("APPLY:" + idx + ":" + std::to_string(n->lParam));
          // The pages accept every round, so a refused one can only come from Callback.
          SetWindowLongPtrW(h, DWLP_MSGRESULT, PSNRET_NOERROR);
          return TRUE;
        case PSN_RESET:
          g_record->log.push_back("RESET:" + idx);
          return TRUE;
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

// Called after the pages have taken PSN_APPLY. It answers with the next entry of applyAnswers, so
// a test decides round by round whether the settings count as applied.
LONG Callback(PCPSUICBPARAM p) {
  if (!g_record) return CPSUICB_ACTION_NONE;
  EXPECT_EQ(p->cbSize, sizeof(CPSUICBPARAM));
  EXPECT_EQ(reinterpret_cast<Record*>(p->UserData), g_record);
  EXPECT_TRUE(IsWindow(p->hDlg));
  // Logged before the reason is looked at, so a call for another reason would show up as an extra
  // entry in the tests' exact comparisons.
  g_record->log.push_back("CALLBACK:" + std::to_string(p->Reason));
  if (p->Reason != CPSUICB_REASON_APPLYNOW) return CPSUICB_ACTION_ITEMS_APPLIED;
  p->Result = CPSUI_OK;
  if (g_record->applyAnswers.empty()) return CPSUICB_ACTION_ITEMS_APPLIED;
  const LONG answer = g_record->applyAnswers.front();
  // One answer is used up per round. With {NO_APPLY_EXIT, ITEMS_APPLIED} the Apply button gets the
  // refusal and the OK after it the acceptance.
  g_record->applyAnswers.erase(g_record->applyAnswers.begin());
  // A refusal also takes back the CPSUI_OK set above, so that Result and the returned action
  // agree.
  if (answer == CPSUICB_ACTION_NO_APPLY_EXIT) p->Result = CPSUI_CANCEL;
  return answer;
}

// What the sheet function adds and answers.
struct Plan {
  // Dialog templates looked up in this module, which SheetFunction names as hInstCaller. The
  // bad-record test replaces the second one with ids that fail at different moments.
  WORD templates[2] = {32600, 32601};
  // Goes into both cDlgPage and cOptItem. The records themselves are filled for two pages whatever
  // it says.
  WORD pageCount = 2;
  // This and the next are the sizes the records claim, not their real ones, so a test can make a
  // record look wrong without touching its contents.
  WORD cbSize = sizeof(COMPROPSHEETUI);
  WORD dlgPageSize = sizeof(DLGPAGE);
  LPARAM startPage = -1;  // CPSFUNC_SET_HSTARTPAGE's index, -1: none
  LONG initAnswer = 1;
  // Kept between calls: the start page is set through this handle during INIT, and SET_RESULT must
  // name the same one.
  LONG_PTR addHandle = 0;  // what the add answered
  DWORD addResult = 0;
};

Plan* g_plan = nullptr;
// These records live at namespace scope, so the pointers between them, and the one given to the
// add, stay valid after the INIT call has returned.
DLGPAGE g_pages[2];
OPTITEM g_items[2];
COMPROPSHEETUI g_ui;
char16_t g_itemName[] = u"Test Button";
char16_t g_callerName[] = u"VQPS";
char16_t g_optItemName[] = u"Morvade Quel Printing System";

// Plays the caller's side of the sheet. INIT adds the pages, the later reasons describe the
// header, take the result and say goodbye. The reason numbers are not the order of the calls: an
// accepted sheet goes 0, 1, 4, 3, 2.
LONG SheetFunction(PPROPSHEETUI_INFO info, LPARAM lParam) {
  Record& rec = *g_record;
  Plan& plan = *g_plan;
  EXPECT_EQ(info->cbSize, sizeof(PROPSHEETUI_INFO));
  rec.log.push_back("REASON:" + std::to_string(info->Reason));
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      // The value Run passes to CommonPropertySheetUIW. It must arrive both as the argument and in
      // the info record.
      EXPECT_EQ(lParam, 0x1234);
      EXPECT_EQ(info->lParamInit, 0x1234);
      for (int i = 0; i < 2; ++i) {
        g_pages[i] = DLGPAGE{};
        g_pages[i].cbSize = plan.dlgPageSize;
        g_pages[i].DlgProc = PageProc;
        g_pages[i].pTabName = rec.titles[i];
        g_pages[i].DlgTemplateID = plan.templates[i];
        g_items[i] = OPTITEM{};
        g_items[i].cbSize = sizeof(OPTITEM);
        // Ties one option item to each page, so page i has item i.
        g_items[i].DlgPageIdx = static_cast<BYTE>(i);
        g_items[i].Flags = OPTIF_CHANGED;
        g_items[i].pName = g_itemName;
      }
      // The record is global, so it is cleared here to keep an earlier run's values out.
      g_ui = COMPROPSHEETUI{};
      g_ui.cbSize = plan.cbSize;
      g_ui.Flags = CPSUIF_UPDATE_PERMISSION | CPSUIF_ABOUT_CALLBACK;
      g_ui.hInstCaller = Instance();
      g_ui.pCallerName = g_callerName;
      // Comes back in two places: as the page's lParam in WM_INITDIALOG and as UserData in the
      // callback's parameter.
      g_ui.UserData = reinterpret_cast<ULONG_PTR>(&rec);
      g_ui.pfnCallBack = Callback;
      g_ui.pOptItem = g_items;
      g_ui.pDlgPage = g_pages;
      g_ui.cOptItem = plan.pageCount;
      g_ui.cDlgPage = plan.pageCount;
      g_ui.pOptItemName = g_optItemName;
      g_ui.CallerVersion = 0x100;
      g_ui.OptItemVersion = 0x100;
      info->UserData = reinterpret_cast<ULONG_PTR>(&rec);
      // A start value that no test expects, so an add that wrote nothing can't pass for one that
      // wrote 0, which is what the case without pages expects.
      DWORD r = 0xFFFF;
      plan.addHandle = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUIW,
                                             reinterpret_cast<LPARAM>(&g_ui), reinterpret_cast<LPARAM>(&r));
      plan.addResult = r;
      // Going through LONG keeps the sign: a DWORD of 0xFFFFFFFF becomes -1 in the pointer-sized
      // result, where a direct widening would give 4294967295.
      info->Result = static_cast<ULONG_PTR>(static_cast<LONG_PTR>(static_cast<LONG>(r)));
      // Needs the handle from the add, so it can't come earlier. "START:" logs the call's answer,
      // not the page index; in the test that uses it both are 1.
      if (plan.startPage >= 0)
        rec.log.push_back("START:" + std::to_string(info->pfnComPropSheet(
                                         info->hComPropSheet, CPSFUNC_SET_HSTARTPAGE,
                                         static_cast<LPARAM>(plan.addHandle), plan.startPage)));
      // 0 refuses the sheet although the pages were added.
      return plan.initAnswer;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* h = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
      EXPECT_EQ(h->cbSize, sizeof(PROPSHEETUI_INFO_HEADER));
      // These flags make 6, which the call log shows as "flags=0x6". The null title below is
      // logged as "title=null".
      h->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
      h->pTitle = nullptr;
      h->hWndParent = nullptr;
      h->hInst = Instance();
      h->IconID = 0;
      info->Result = 1;
      return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT: {
      auto* sr = reinterpret_cast<SETRESULT_INFO*>(lParam);
      EXPECT_EQ(sr->cbSize, sizeof(SETRESULT_INFO));
      // Shows that the result belongs to the group of pages added in INIT.
      EXPECT_EQ(reinterpret_cast<LONG_PTR>(sr->hSetResult), plan.addHandle);
      rec.log.push_back("RESULT:" + std::to_string(sr->Result));
      // Passes the pages' result up as the sheet's own; from here it reaches the caller of
      // CommonPropertySheetUIW.
      info->Result = static_cast<ULONG_PTR>(sr->Result);
      return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
      // The argument is 1 after a sheet that ended with OK and 0 after one that was cancelled or
      // failed.
      rec.log.push_back("DESTROY:" + std::to_string(lParam));
      return 1;
    case PROPSHEETUI_REASON_GET_ICON:
      return 0;
    default:
      return 1;
  }
}

// Lends its record and plan to the free procedures through the two global pointers, for the length
// of one test.
class UiCompstui : public ::testing::Test {
 protected:
  void SetUp() override {
    g_record = &record_;
    g_plan = &plan_;
    // The first test compares the whole call log, so entries left by other tests would break it.
    zv::ui::ClearCallLog();
  }
  void TearDown() override {
    // The scripts capture locals of the test by reference, so none may stay registered once the
    // test has ended.
    zv::ui::WhenSheetShown(nullptr);
    g_record = nullptr;
    g_plan = nullptr;
  }
  // The script must be registered before the call, because the sheet opens, runs it and closes
  // inside CommonPropertySheetUIW. What a test reads after Run is therefore the state after the
  // sheet has gone.
  LONG Run(std::function<void(HWND)> script, DWORD* result) {
    zv::ui::WhenSheetShown(std::move(script));
    return CommonPropertySheetUIW(nullptr, SheetFunction, 0x1234, result);
  }
  // Empties the log as it hands it over, so each comparison covers only what happened since the
  // last one.
  Log Take() {
    Log out;
    out.swap(record_.log);
    return out;
  }
  Record record_;
  Plan plan_;
};

TEST(UiCompstuiLayout, StructuresHaveTheirX64Layouts) {
  struct Field {
    const char* name;
    size_t actual, expected;
  };
  // Byte counts for 8-byte pointers. The add checks the claimed sizes: a COMPROPSHEETUI that says
  // 120 instead of 128, or a DLGPAGE that says 32 instead of 40, is turned down in the bad-record
  // test.
  const Field fields[] = {
      {"DLGPAGE", sizeof(DLGPAGE), 40},
      {"DLGPAGE.pTabName", offsetof(DLGPAGE, pTabName), 16},
      {"DLGPAGE.DlgTemplateID", offsetof(DLGPAGE, DlgTemplateID), 32},
      {"OPTITEM", sizeof(OPTITEM), 88},
      {"OPTITEM.DlgPageIdx", offsetof(OPTITEM, DlgPageIdx), 3},
      {"OPTITEM.pName", offsetof(OPTITEM, pName), 16},
      {"OPTITEM.pOptType", offsetof(OPTITEM, pOptType), 40},
      {"COMPROPSHEETUI", sizeof(COMPROPSHEETUI), 128},
      {"COMPROPSHEETUI.UserData", offsetof(COMPROPSHEETUI, UserData), 24},
      {"COMPROPSHEETUI.pfnCallBack", offsetof(COMPROPSHEETUI, pfnCallBack), 40},
      {"COMPROPSHEETUI.pDlgPage", offsetof(COMPROPSHEETUI, pDlgPage), 56},
      {"COMPROPSHEETUI.cDlgPage", offsetof(COMPROPSHEETUI, cDlgPage), 66},
      {"COMPROPSHEETUI.pOptItemName", offsetof(COMPROPSHEETUI, pOptItemName), 80},
      {"PROPSHEETUI_INFO", sizeof(PROPSHEETUI_INFO), 48},
      {"PROPSHEETUI_INFO.pfnComPropSheet", offsetof(PROPSHEETUI_INFO, pfnComPropSheet), 16},
      {"PROPSHEETUI_INFO.UserData", offsetof(PROPSHEETUI_INFO, UserData), 32},
      {"PROPSHEETUI_INFO.Result", offsetof(PROPSHEETUI_INFO, Result), 40},
      {"PROPSHEETUI_INFO_HEADER", sizeof(PROPSHEETUI_INFO_HEADER), 40},
      {"SETRESULT_INFO", sizeof(SETRESULT_INFO), 24},
      {"SETRESULT_INFO.Result", offsetof(SETRESULT_INFO, Result), 16},
      {"CPSUICBPARAM", sizeof(CPSUICBPARAM), 64},
      {"CPSUICBPARAM.UserData", offsetof(CPSUICBPARAM, UserData), 48},
      {"CPSUICBPARAM.Result", offsetof(CPSUICBPARAM, Result), 56},
  };
  for (const Field& f : fields) EXPECT_EQ(f.actual, f.expected) << f.name;
  // The logs hold these values as plain numbers, such as "REASON:3" or "CALLBACK:6", so the other
  // tests depend on them.
  EXPECT_EQ(PROPSHEETUI_REASON_INIT, 0);
  EXPECT_EQ(PROPSHEETUI_REASON_GET_INFO_HEADER, 1);
  EXPECT_EQ(PROPSHEETUI_REASON_DESTROY, 2);
  EXPECT_EQ(PROPSHEETUI_REASON_SET_RESULT, 3);
  EXPECT_EQ(PROPSHEETUI_REASON_GET_ICON, 4);
  EXPECT_EQ(CPSFUNC_ADD_PCOMPROPSHEETUIW, 3);
  EXPECT_EQ(CPSFUNC_SET_HSTARTPAGE, 7);
  EXPECT_EQ(CPSUICB_REASON_APPLYNOW, 6);
  EXPECT_EQ(CPSUIF_UPDATE_PERMISSION | CPSUIF_ABOUT_CALLBACK, 5);
  EXPECT_EQ(PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE, 6);
}

TEST_F(UiCompstui, ReasonsAndPageNotificationsThroughApplyAndOk) {
  plan_.startPage = 1;
  // A value no sheet returns, so that the final check proves the result was written.
  DWORD result = 0xDEAD;
  const LONG r = Run(
      [&](HWND sheet) {
        // The start page chosen by the sheet function, made alone.
        EXPECT_EQ(Take(), (Log{"REASON:0", "START:1", "REASON:1", "REASON:4", "INIT:1", "SETACTIVE:1"}));
        // A successful add reports the number of pages it took.
        EXPECT_EQ(plan_.addResult, 2u);
        EXPECT_NE(plan_.addHandle, 0);
        // The header asked for no Apply; the spooler's sheet keeps it.
        HWND apply = GetDlgItem(sheet, 0x3021);
        ASSERT_NE(apply, nullptr);
        EXPECT_TRUE(IsWindowVisible(apply));
        // Also shows that the header was asked for just once.
        EXPECT_EQ(zv::ui::ReadCallLog(),
                  (std::vector<zv::ui::LoggedCall>{
                      {"CommonPropertySheetUIW", "GET_INFO_HEADER flags=0x6 title=null icon=0x0"}}));
        // The tabs carry the DLGPAGE tab names.
        HWND tab = PropSheet_GetTabControl(sheet);
        char16_t text[64] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 64;
        SendMessageW(tab, TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        EXPECT_EQ(std::u16string(text), u"Basic");

        // Page 0 is made only now, when it is first selected: its INIT comes after page 1 has
        // agreed to go and before its own SETACTIVE.
        ASSERT_TRUE(zv::ui::SelectSheetPage(sheet, u"Basic"));
        EXPECT_EQ(Take(), (Log{"KILLACTIVE:1", "INIT:0", "SETACTIVE:0"}));
        // Marks the page as changed, which enables the Apply button for the press that follows.
        PropSheet_Changed(sheet, zv::ui::SheetCurrentPage(sheet));
        ASSERT_TRUE(zv::ui::PressSheetButton(sheet, 0x3021));
        // Only the current page is asked to let go, but both pages have been made by now, so both
        // get PSN_APPLY in index order. The callback follows once, after the last page.
        EXPECT_EQ(Take(), (Log{"KILLACTIVE:0", "APPLY:0:0", "APPLY:1:0", "CALLBACK:6"}));
        ASSERT_TRUE(zv::ui::PressSheetButton(sheet, IDOK));
        EXPECT_EQ(Take(), (Log{"KILLACTIVE:0", "APPLY:0:1", "APPLY:1:1", "CALLBACK:6"}));
      },
      &result);
  EXPECT_EQ(r, CPSUI_OK);
  // The result is announced before the sheet function is told to go, and both happen after the
  // script has returned.
  EXPECT_EQ(Take(), (Log{"REASON:3", "RESULT:1", "REASON:2", "DESTROY:1"}));
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK));
}

TEST_F(UiCompstui, CancelAndARefusingPage) {
  record_.refuseKillOn = 0;
  DWORD result = 0xDEAD;
  const LONG r = Run(
      [&](HWND sheet) {
        // Drops the entries from opening the sheet.
        Take();
        // A control set that refuses to let its page go keeps the sheet on it.
        zv::ui::SelectSheetPage(sheet, 1);
        // No INIT:1 follows: with page 0 refusing, page 1 is not even made.
        EXPECT_EQ(Take(), (Log{"KILLACTIVE:0"}));
        EXPECT_EQ(zv::ui::SheetPageIndex(sheet), 0);
        zv::ui::PressSheetButton(sheet, IDOK);
        // OK asks the current page first and stops at its refusal, so neither PSN_APPLY nor the
        // callback is reached.
        EXPECT_EQ(Take(), (Log{"KILLACTIVE:0"}));
        EXPECT_TRUE(IsWindowVisible(sheet));
        ASSERT_TRUE(zv::ui::PressSheetButton(sheet, IDCANCEL));
        // Cancel does not send PSN_KILLACTIVE, so a page that refuses to go can't hold the sheet
        // open.
        EXPECT_EQ(Take(), (Log{"RESET:0"}));
      },
      &result);
  EXPECT_EQ(r, CPSUI_CANCEL);
  EXPECT_EQ(Take(), (Log{"REASON:3", "RESULT:0", "REASON:2", "DESTROY:0"}));
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_CANCEL));
}

// A callback that could not apply the settings (CPSUICB_ACTION_NO_APPLY_EXIT)
// refuses the round: OK leaves the sheet open, Apply stays enabled for the
// changes not applied, and the sheet's result counts only the rounds the
// callback took.
TEST_F(UiCompstui, TheCallbacksRefusalKeepsTheSheetOpenAndNotApplied) {
  struct Case {
    const char* what;
    std::vector<LONG> answers;  // of the Apply rounds: Apply, then OK
    bool okCloses;              // the OK of the second round closes the sheet
    LONG result;                // after Cancel when OK did not close
  } cases[] = {
      {"both refused", {CPSUICB_ACTION_NO_APPLY_EXIT, CPSUICB_ACTION_NO_APPLY_EXIT}, false, CPSUI_CANCEL},
      {"Apply refused, OK taken", {CPSUICB_ACTION_NO_APPLY_EXIT, CPSUICB_ACTION_ITEMS_APPLIED}, true, CPSUI_OK},
      {"Apply taken, OK refused", {CPSUICB_ACTION_ITEMS_APPLIED, CPSUICB_ACTION_NO_APPLY_EXIT}, false, CPSUI_OK},
      {"other answers are taken", {CPSUICB_ACTION_NONE, CPSUICB_ACTION_NO_APPLY_EXIT}, false, CPSUI_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh record for each case; g_record still points at it.
    record_ = Record{};
    record_.applyAnswers = c.answers;
    DWORD result = 0xDEAD;
    const LONG r = Run(
        [&](HWND sheet) {
          Take();
          HWND apply = GetDlgItem(sheet, 0x3021);
          PropSheet_Changed(sheet, zv::ui::SheetCurrentPage(sheet));
          ASSERT_TRUE(IsWindowEnabled(apply));
          ASSERT_TRUE(zv::ui::PressSheetButton(sheet, 0x3021));
          // Page 1 was never shown in this test, so it does not exist and gets no PSN_APPLY.
          EXPECT_EQ(Take(), (Log{"KILLACTIVE:0", "APPLY:0:0", "CALLBACK:6"}));
          // A taken round leaves nothing to apply and disables the button; a refused one keeps it
          // enabled.
          EXPECT_EQ(IsWindowEnabled(apply) != FALSE, c.answers[0] == CPSUICB_ACTION_NO_APPLY_EXIT);
          // Marks a change again, so that the second round has something to apply also when the
          // first one was taken.
          PropSheet_Changed(sheet, zv::ui::SheetCurrentPage(sheet));
          zv::ui::PressSheetButton(sheet, IDOK);
          EXPECT_EQ(Take(), (Log{"KILLACTIVE:0", "APPLY:0:1", "CALLBACK:6"}));
          EXPECT_EQ(IsWindowVisible(sheet) != FALSE, !c.okCloses);
          if (!c.okCloses) {
            EXPECT_TRUE(IsWindowEnabled(apply));
            ASSERT_TRUE(zv::ui::PressSheetButton(sheet, IDCANCEL));
            EXPECT_EQ(Take(), (Log{"RESET:0"}));
          }
        },
        &result);
    // Cancel does not undo a round that was taken: with Apply taken and OK refused the sheet still
    // answers CPSUI_OK.
    EXPECT_EQ(r, c.result);
    const std::string ok = c.result == CPSUI_OK ? "1" : "0";
    EXPECT_EQ(Take(), (Log{"REASON:3", "RESULT:" + ok, "REASON:2", "DESTROY:" + ok}));
    EXPECT_EQ(result, static_cast<DWORD>(c.result));
  }
}

TEST_F(UiCompstui, APageHidesApplyAndRestylesTheStripItself) {
  record_.hideApply = true;
  record_.restyle = true;
  const LONG r = Run(
      [&](HWND sheet) {
        HWND tab = PropSheet_GetTabControl(sheet);
        // The button is hidden, not destroyed, so its rectangle can still be read below.
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(sheet, 0x3021)));
        EXPECT_NE(GetWindowLongPtrW(tab, GWL_STYLE) & TCS_VERTICAL, 0);
        // Cancel took Apply's place at the strip's right edge, OK Cancel's,
        // and they kept those places when the sheet was laid out again.
        const RECT t = ItemRect(sheet, 0x3020), ok = ItemRect(sheet, IDOK), cancel = ItemRect(sheet, IDCANCEL),
                   apply = ItemRect(sheet, 0x3021);
        EXPECT_EQ(cancel.left, apply.left);
        EXPECT_EQ(cancel.right, t.right);
        EXPECT_LT(ok.right, cancel.left);
        EXPECT_EQ(ok.top, cancel.top);
        // The page stands right of the vertical strip.
        RECT page{};
        GetWindowRect(zv::ui::SheetCurrentPage(sheet), &page);
        RECT tabScreen{};
        GetWindowRect(tab, &tabScreen);
        // 122 is the item size PageProc gave the strip, so the page has to begin at least that far
        // to the right.
        EXPECT_GE(page.left, tabScreen.left + 122);
        // Enter still closes the sheet with OK.
        Take();
        // The key must follow the OK button to its new place, with Apply hidden.
        zv::ui::PressSheetKey(sheet, VK_RETURN);
        EXPECT_EQ(Take(), (Log{"KILLACTIVE:0", "APPLY:0:1", "CALLBACK:6"}));
      },
      nullptr);
  EXPECT_EQ(r, CPSUI_OK);
}

TEST_F(UiCompstui, BadRecordsFailTheAddOrTheSheet) {
  struct Case {
    const char* what;
    // Applied to a fresh Plan, so each case differs from a working sheet in just one value.
    std::function<void(Plan&)> change;
    DWORD addResult;
    LONG answer;
    Log reasons;  // the sheet function's reasons after INIT
  };
  const Case cases[] = {
      {"sheet size", [](Plan& p) { p.cbSize = 120; }, static_cast<DWORD>(ERR_CPSUI_INVALID_PDATA), CPSUI_CANCEL,
       {"REASON:2", "DESTROY:0"}},
      {"page size", [](Plan& p) { p.dlgPageSize = 32; }, static_cast<DWORD>(ERR_CPSUI_INVALID_PDATA), CPSUI_CANCEL,
       {"REASON:2", "DESTROY:0"}},
      {"template id", [](Plan& p) { p.templates[1] = 31999; }, static_cast<DWORD>(ERR_CPSUI_CREATEPROPPAGE_FAILED),
       CPSUI_CANCEL, {"REASON:2", "DESTROY:0"}},
      {"no pages", [](Plan& p) { p.pageCount = 0; }, 0, CPSUI_CANCEL, {"REASON:2", "DESTROY:0"}},
      {"init refused", [](Plan& p) { p.initAnswer = 0; }, 2, ERR_CPSUI_GETLASTERROR, {"REASON:2", "DESTROY:0"}},
  };
  for (const Case& c : cases) {
    plan_ = Plan{};
    c.change(plan_);
    Take();
    // No script is needed, since none of these cases gets as far as showing a sheet.
    const LONG r = Run(nullptr, nullptr);
    EXPECT_EQ(plan_.addResult, c.addResult) << c.what;
    EXPECT_EQ(r, c.answer) << c.what;
    Log got = Take();
    ASSERT_FALSE(got.empty()) << c.what;
    EXPECT_EQ(got.front(), "REASON:0") << c.what;
    // The first entry, INIT, was checked above. The rest shows that neither a header nor a result
    // is asked for, only the goodbye. In "init refused" the add itself succeeds with 2 pages.
    EXPECT_EQ(Log(got.begin() + 1, got.end()), c.reasons) << c.what;
  }
  // A page whose dialog cannot be made ends the sheet with an error when it
  // is first shown; the sheet function is still told to go.
  plan_ = Plan{};
  // Unlike 31999 above, this id gets through the add, and the missing dialog is noticed only when
  // page 1 is selected.
  plan_.templates[1] = 32602;
  const LONG r = Run([&](HWND sheet) { zv::ui::SelectSheetPage(sheet, 1); }, nullptr);
  EXPECT_EQ(r, ERR_CPSUI_CREATEPROPPAGE_FAILED);
  Log got = Take();
  ASSERT_GE(got.size(), 2u);
  // Only the end is compared; before it come the entries from opening the sheet and from the page
  // change.
  EXPECT_EQ(Log(got.end() - 2, got.end()), (Log{"REASON:2", "DESTROY:0"}));
  // A sheet that failed has no result to announce, so SET_RESULT is left out.
  EXPECT_EQ(std::count(got.begin(), got.end(), "REASON:3"), 0);
}

}  // namespace
