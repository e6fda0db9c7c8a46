// The administrator settings dialog's frame over a real printer: its
// operations' entries, the tabs and pages by model and language direction,
// switching pages, Cancel and OK with the account-ID and default-login
// checks, and the user-ID list's sort comparison.
#define ZV_FW_UIRESMODULE_PATH ZV_UIFEAT_RESMODULE_PATH
#include "uifeat/admin_dlg2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/printer_setup.h"
#include "framework/resource_module_api.h"
#include "admin/tests/admin_test_support.h"
#include "modal_script.h"
#include "platform/commctrl_listview.h"
#include "platform/commctrl_tab.h"
#include "platform/msgbox.h"
#include "platform/ui_calllog.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "ui/ui_test_support.h"
#include "vtable_slots.h"

namespace {

using admintest::Snapshot;
using zvtest::ModalScript;

// LoadResString must sit at entry 2 of the vtable because the destructor takes the first two
// entries. A virtual method declared ahead of it would shift the number and fail here.
TEST(AdminDlg2Slots, DestructorAndLoadResString) { EXPECT_EQ((ZV_SLOT_OF(CAdminDlg2, LoadResString)).entry, 2u); }

// Asks the control itself through its messages, so the result is what the user would see on the
// tabs, in their order. An empty control gives an empty vector.
std::vector<std::u16string> TabTexts(HWND tab) {
  std::vector<std::u16string> texts;
  const int n = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    WCHAR text[100] = {};
    TCITEMW item{};
    // The mask has to name TCIF_TEXT, and the buffer and its size must be set before the call. The
    // control fills in only what the mask asks for, up to 99 characters and the terminator here.
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 100;
    SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    texts.push_back(text);
  }
  return texts;
}

// Clicks the centre of the tab's rectangle, so one from 60 to 120 is hit at x = 90. A real click
// makes the control notify its parent, which TCM_SETCURSEL would not do, and the page switch hangs
// on that notification. The pump lets the switch finish before the caller looks at the pages.
void ClickTab(HWND tab, int index) {
  RECT rc{};
  SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rc));
  zv::ui::Click(tab, POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
  zv::ui::PumpUntilIdle();
}

class AdminFrameTest : public admintest::AdminHostTest {
 protected:
  void Rebind(const char* language) { pd_ = Bind(language); }
  // W206.23 brings the user-login tab and W190.12 the accounting tab. W202.0 is cleared because it
  // brings a third page on its own, which would upset the tab counts.
  void SetModel(bool userLogin, bool accounting) {
    SetBit(206, 23, userLogin);
    SetBit(202, 0, false);
    SetBit(190, 12, accounting);
  }
  // Returns the whole log of message boxes, so a test that loops over cases has to clear the log
  // before each one.
  std::vector<std::u16string> Shown() {
    std::vector<std::u16string> shown;
    for (const auto& r : zv::msgbox::Shown()) shown.push_back(r.text);
    return shown;
  }
};

// Every case opens the dialog once. The scripted step runs while DoModal is in its loop and only
// records into locals, and the comparisons follow after the close. The login tab comes before the
// accounting tab, so accounting has index 2 without user login and index 3 with it.
TEST_F(AdminFrameTest, TabsAndPagesByModelAndDirection) {
  struct Case {
    const char* what;
    const char* language;
    bool userLogin, accounting;
    // String resource IDs, not texts: they are resolved in the language bound for the case, so one
    // list serves both directions.
    std::vector<UINT> tabTexts;
    const char* snapshot;
  };
  const Case cases[] = {
      {"neither", "0x0409", false, false, {262, 8950}, "admin-frame-two-tabs"},
      {"accounting", "0x0409", false, true, {262, 8950, 958}, nullptr},
      {"user login", "0x0409", true, false, {262, 8950, 3412}, nullptr},
      {"both", "0x0409", true, true, {262, 8950, 3412, 958}, "admin-frame-four-tabs"},
      {"both, right-to-left", "0x040D", true, true, {262, 8950, 3412, 958}, "admin-frame-four-tabs-rtl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rebind replaces pd_, so the model bits are set after it, with the new binding in place.
    Rebind(c.language);
    SetModel(c.userLogin, c.accounting);
    std::vector<std::u16string> texts;
    bool pagesRight = false, rtlPages = false, caption = false;
    std::vector<std::u16string> labels;
    ModalScript script;
    CAdminDlg2 dlg;
    // The constructor already makes the dialog reachable through the global pointer, before any
    // window exists.
    EXPECT_EQ(g_pAdminDlg2, &dlg);
    script.Then([&](HWND h) {
      texts = TabTexts(GetDlgItem(h, CAdminDlg2::kTabControl));
      caption = zv::ui::Text(h) == Text(972);
      const size_t n = texts.size();
      pagesRight = true;
      // A page must exist exactly where a tab does. With three tabs, pages 0 to 2 must be non-null
      // and the slots from 3 on must be null.
      for (int i = 0; i < CAdminDlg2::kPages; ++i) pagesRight &= (dlg.GetPage(i) != nullptr) == (static_cast<size_t>(i) < n);
      pagesRight &= IsWindowVisible(dlg.GetPage(0)) && !IsWindowVisible(dlg.GetPage(1));
      // Starts true and is and-ed over the pages, so it ends true only if every page has the
      // mirrored style. One page without it is enough to make it false.
      rtlPages = true;
      for (size_t i = 0; i < n; ++i)
        rtlPages &= (GetWindowLongW(dlg.GetPage(static_cast<int>(i)), GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
      // The Administrator page's labels, in either direction.
      for (int id : {5107, 1010, 1920, 1234, 1235}) labels.push_back(zv::ui::Text(GetDlgItem(dlg.GetPage(0), id)));
      if (c.snapshot) Snapshot(h, c.snapshot);
      // Ends the modal loop. Without a closing click in the step DoModal would not return.
      zv::ui::Click(GetDlgItem(h, IDCANCEL));
    });
    EXPECT_EQ(dlg.DoModal(nullptr, nullptr, &collection_), 0);
    // Shows that the step really ran. Otherwise the locals below would still hold their starting
    // values.
    EXPECT_EQ(script.Pending(), 0u);
    std::vector<std::u16string> expected;
    for (UINT id : c.tabTexts) expected.push_back(Text(id));
    // The accounting tab's text loses a trailing colon.
    for (auto& t : expected)
      if (!t.empty() && t.back() == u':' && t == Text(958)) t.pop_back();
    EXPECT_EQ(texts, expected);
    std::vector<std::u16string> expectedLabels;
    // These IDs run parallel to the control IDs read in the step: 5107 shows 5904, 1010 shows 990,
    // 1920 shows 3451, 1234 shows 971 and 1235 shows 962. Both lists must keep the same order.
    for (UINT id : {5904u, 990u, 3451u, 971u, 962u}) expectedLabels.push_back(Text(id));
    EXPECT_EQ(labels, expectedLabels);
    // Pins the literal text as well as the resource ID, and does so in the 0x040D case too.
    EXPECT_EQ(labels[0], u"Show the &Quick Print tab");
    EXPECT_TRUE(caption);
    EXPECT_TRUE(pagesRight);
    EXPECT_EQ(rtlPages, std::string(c.language) == "0x040D");
    EXPECT_EQ(dlg.GetTabFontPoints(), 8);
    EXPECT_NE(dlg.GetTabFont(), nullptr);
  }
}

// Each click appends one row of four visibility flags, so row i of the expected table belongs to
// click i. Exactly one flag per row may be true.
TEST_F(AdminFrameTest, SwitchingShowsTheSelectedPageOnly) {
  SetModel(true, true);
  std::vector<std::vector<bool>> visible;
  CAdminDlg2 dlg;
  ModalScript script;
  script.Then([&](HWND h) {
    HWND tab = GetDlgItem(h, CAdminDlg2::kTabControl);
    // The dialog opens on tab 0, so this order makes each click a real change and also covers the
    // way back to the first page.
    for (int t : {1, 2, 3, 0}) {
      ClickTab(tab, t);
      std::vector<bool> v;
      for (int i = 0; i < 4; ++i) v.push_back(IsWindowVisible(dlg.GetPage(i)) != FALSE);
      visible.push_back(v);
      if (t == 3) Snapshot(h, "admin-frame-accounting-page");
    }
    // No page refused to be left during the four switches, so the remembered tab is still -1.
    EXPECT_EQ(dlg.GetRefusedTab(), -1);
    zv::ui::Click(GetDlgItem(h, IDOK));
  });
  EXPECT_EQ(dlg.DoModal(nullptr, nullptr, &collection_), 1);
  EXPECT_EQ(dlg.GetOK(), 1u);
  const std::vector<std::vector<bool>> expected = {
      {false, true, false, false}, {false, false, true, false}, {false, false, false, true}, {true, false, false, false}};
  EXPECT_EQ(visible, expected);
}

// An ID of 4 or 7 digits passes in the normal mode, while the 8-digit mode refuses an empty or a
// 9-digit one. The message ID of a case drives three checks: the box shown, the dialog staying
// open and DoModal's result.
TEST_F(AdminFrameTest, TheAccountIdIsCheckedOnOk) {
  struct Case {
    const char* what;
    bool eightDigits;
    const char* typed;
    UINT message;  // 0: OK closes
    const char* after;
  };
  const Case cases[] = {
      {"5 digits", false, "12345", 974, "12345"},
      {"4 digits", false, "1234", 0, "1234"},
      {"7 digits", false, "1234567", 0, "1234567"},
      {"8-digit mode, empty", true, "", 988, ""},
      {"8-digit mode, 9 digits", true, "123456789", 988, "123456789"},
      {"8-digit mode, 8 digits", true, "12345678", 0, "12345678"},
      // The page takes a typed letter back at once: the stored ID stays and
      // passes.
      {"a letter: the stored ID comes back", false, "12a4", 0, "7654321"},
  };
  // Without user login the accounting page is the third one, which is why the step takes page 2.
  SetModel(false, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetBit(198, 15, c.eightDigits);
    zv::msgbox::Clear();
    // The dialog starts from the stored job accounting with a fixed ID.
    PRINTER_SETUP* setup = pd_->GetPrinterSetup();
    // The record is set again for each case, because an accepted OK in the case before may have
    // written another ID into it.
    setup->sAdminFlags.dwFlags |= 1u << 2;
    setup->sAdminFlags.bFixedCode = 1;
    // Eight bytes are the seven digits and the terminator.
    std::memcpy(setup->sAdminFlags.szManageCode, "7654321", 8);
    CAdminDlg2 dlg;
    bool stayed = false;
    std::string after;
    ModalScript script;
    script.Then([&](HWND h) {
      HWND page = dlg.GetPage(2);
      SetDlgItemTextA(page, 1419, c.typed);
      zv::ui::Click(GetDlgItem(h, IDOK));
      zv::ui::PumpUntilIdle();
      char text[20] = {};
      GetDlgItemTextA(page, 1419, text, sizeof(text));
      after = text;
      // An invisible window means that OK was accepted and nothing is left to do. Otherwise the
      // dialog is still open and has to be cancelled so that DoModal can return 0.
      if (!IsWindowVisible(h)) return;
      stayed = true;
      zv::ui::Click(GetDlgItem(h, IDCANCEL));
    });
    EXPECT_EQ(dlg.DoModal(nullptr, nullptr, &collection_), c.message ? 0 : 1);
    EXPECT_EQ(stayed, c.message != 0);
    // Comparing whole vectors demands exactly one box with this text, or none at all. A second box
    // from the Cancel click would fail too.
    EXPECT_EQ(Shown(), c.message ? std::vector<std::u16string>{Text(c.message)} : std::vector<std::u16string>{});
    EXPECT_EQ(after, c.after);
  }
}

TEST_F(AdminFrameTest, TheDefaultLoginIsCheckedOnOk) {
  struct Case {
    const char* what;
    // Goes into word 258 of the model: 0 is the short form, 1 the long one, and 2 stands for any
    // value the checks do not handle.
    WORD format;
    std::u16string name, password;
    UINT message;
  };
  const Case cases[] = {
      // The short format's name field holds 16 characters: the check reads
      // no more.
      {"short: 17 digits typed", 0, u"12345678901234567", u"", 0},
      {"short: 16-byte password", 0, u"1234", u"1234567890123456", 0},
      {"short: 17-byte password", 0, u"1234", u"12345678901234567", 3421},
      {"short: empty name", 0, u"", u"", 3419},
      {"long: a name", 1, u"Alice Smith", u"pw", 0},
      {"long: empty name", 1, u"", u"", 3447},
      // The stored field keeps 64 bytes of password.
      {"long: 64-byte password", 1, u"Alice", std::u16string(64, u'p'), 0},
      {"long: 65-byte password", 1, u"Alice", std::u16string(65, u'p'), 3421},
      // A format the checks do not know: OK closes.
      {"other format", 2, u"", u"", 0},
  };
  SetModel(true, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetWord(258, c.format);
    SetWord(298, 0);
    zv::msgbox::Clear();
    pd_->GetPrinterSetup()->sAdminFlags2.bUserLogin = 1;
    CAdminDlg2 dlg;
    dlg.m_nMaxLoginName = 64;
    ModalScript script;
    script.Then([&](HWND h) {
      // With user login on and accounting off, the login page takes the third place.
      HWND page = dlg.GetPage(2);
      SetDlgItemTextW(page, 1508, c.name.c_str());
      SetDlgItemTextW(page, 1061, c.password.c_str());
      zv::ui::Click(GetDlgItem(h, IDOK));
      zv::ui::PumpUntilIdle();
      if (IsWindowVisible(h)) zv::ui::Click(GetDlgItem(h, IDCANCEL));
    });
    EXPECT_EQ(dlg.DoModal(nullptr, nullptr, &collection_), c.message ? 0 : 1);
    EXPECT_EQ(Shown(), c.message ? std::vector<std::u16string>{Text(c.message)} : std::vector<std::u16string>{});
    if (c.message) {
      // A refused login must not leave the typed password in the dialog's member.
      EXPECT_STREQ(dlg.m_szLoginPassword, "");
    }
  }
}

TEST_F(AdminFrameTest, WithJobAccountingButNoAccountIdCheckOkCloses) {
  // The model offers job accounting (W202.0) without the account-ID check
  // (W190.12): OK closes.
  SetModel(false, false);
  SetBit(202, 0, true);
  pd_->GetPrinterSetup()->sAdminFlags.dwFlags |= 1u << 2;
  pd_->GetPrinterSetup()->sAdminFlags.bFixedCode = 1;
  CAdminDlg2 dlg;
  ModalScript script;
  bool page = false;
  script.Then([&](HWND h) {
    // The page exists although W190.12 is off, so W202.0 alone is enough to bring it.
    page = dlg.GetPage(2) != nullptr;
    zv::ui::Click(GetDlgItem(h, IDOK));
    zv::ui::PumpUntilIdle();
    // Used only if OK was refused. The test then fails on the result 0 instead of hanging in the
    // modal loop.
    if (IsWindowVisible(h)) zv::ui::Click(GetDlgItem(h, IDCANCEL));
  });
  EXPECT_EQ(dlg.DoModal(nullptr, nullptr, &collection_), 1);
  EXPECT_TRUE(page);
}

TEST_F(AdminFrameTest, WithoutModuleManagerTheDialogIsEmptyButCloses) {
  pd_->withModuleMgr = false;
  // What is stored stays stored through OK.
  pd_->GetPrinterSetup()->bJobEmail = 1;
  pd_->GetPrinterSetup()->sAdminFlags.dwFlags |= 1u << 6;
  CAdminDlg2 dlg;
  ModalScript script;
  // Starts at -1 so that the expected 0 can only come from the control.
  int tabs = -1;
  script.Then([&](HWND h) {
    tabs = static_cast<int>(SendMessageW(GetDlgItem(h, CAdminDlg2::kTabControl), TCM_GETITEMCOUNT, 0, 0));
    zv::ui::Click(GetDlgItem(h, IDOK));
  });
  EXPECT_EQ(dlg.DoModal(nullptr, nullptr, &collection_), 1);
  EXPECT_EQ(tabs, 0);
  EXPECT_EQ(dlg.GetPage(0), nullptr);
  // There are no pages to take values from, so OK must leave both stored settings as they were.
  EXPECT_EQ(pd_->GetPrinterSetup()->bJobEmail, 1);
  EXPECT_NE(pd_->GetPrinterSetup()->sAdminFlags.dwFlags & (1u << 6), 0u);
}

// The comparison is static and is given no dialog, so it has to find the list and the sort order
// set on dlg through shared state.
TEST_F(AdminFrameTest, TheSortComparisonFoldsCase) {
  CAdminDlg2 dlg;
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_POPUP | LVS_REPORT, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                              nullptr);
  ASSERT_NE(list, nullptr);
  LVCOLUMNW col{};
  col.mask = LVCF_TEXT | LVCF_WIDTH;
  col.cx = 80;
  col.pszText = const_cast<LPWSTR>(u"Name");
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
  // An ordinal comparison would put ABD first, since A is 0x41 and a is 0x61. Only a comparison
  // that folds case puts abc before ABD and finds abc equal to Abc.
  const char16_t* names[] = {u"abc", u"ABD", u"Abc"};
  for (int i = 0; i < 3; ++i) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = i;
    item.pszText = const_cast<LPWSTR>(names[i]);
    // The comparison is called with these item parameters, not with row numbers. Starting at 100
    // keeps the two apart.
    item.lParam = 100 + i;
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  dlg.m_hUserIDList = list;
  // The order is kept per column: 1 sorts column 0 upwards, and 2 turns the sign of the result
  // round.
  dlg.m_nSortOrder[0] = 1;
  EXPECT_LT(CAdminDlg2::CompareUserIDItems(100, 101, 0), 0);
  EXPECT_GT(CAdminDlg2::CompareUserIDItems(101, 100, 0), 0);
  EXPECT_EQ(CAdminDlg2::CompareUserIDItems(100, 102, 0), 0);
  dlg.m_nSortOrder[0] = 2;
  EXPECT_GT(CAdminDlg2::CompareUserIDItems(100, 101, 0), 0);
  // The list has no parent that would destroy it along with itself.
  DestroyWindow(list);
}

// OK and Cancel take the context of the selected page, while 1234 and 1419 have their own, 312.
// Tab 2 gives 1900 with user login but 1338 without it, because the accounting page then moves up.
TEST_F(AdminFrameTest, HelpContextBySelectedTabAndControl) {
  struct Case {
    bool userLogin, accounting;
    int tab;
    int control;
    const char* context;
  };
  const Case cases[] = {
      {true, true, 0, IDOK, "5148"},     {true, true, 0, 1234, "312"},    {true, true, 1, 1015, "5150"},
      {true, true, 2, IDCANCEL, "1900"}, {true, true, 3, IDOK, "1338"},   {true, true, 3, 1419, "312"},
      {false, true, 2, IDOK, "1338"},    {false, false, 1, IDOK, "5150"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tab) + " " + std::to_string(c.control));
    SetModel(c.userLogin, c.accounting);
    // Cleared for each case, since exactly one help call is expected afterwards.
    zv::ui::ClearCallLog();
    CAdminDlg2 dlg;
    ModalScript script;
    script.Then([&](HWND h) {
      ClickTab(GetDlgItem(h, CAdminDlg2::kTabControl), c.tab);
      HELPINFO info{};
      info.cbSize = sizeof(info);
      info.iCtrlId = c.control;
      info.hItemHandle = GetDlgItem(h, c.control);
      SendMessageW(h, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
      zv::ui::Click(GetDlgItem(h, IDCANCEL));
    });
    EXPECT_EQ(dlg.DoModal(nullptr, nullptr, &collection_), 0);
    std::vector<std::string> contexts;
    for (const zv::ui::LoggedCall& call : zv::ui::ReadCallLog())
      if (call.name == kCallBigHelpExport) contexts.push_back(call.args);
    ASSERT_EQ(contexts.size(), 1u);
    // The separators on both sides make the whole argument match, so 312 is not found inside a
    // longer number.
    EXPECT_NE(contexts[0].find(std::string(", ") + c.context + ","), std::string::npos) << contexts[0];
  }
}

}  // namespace
