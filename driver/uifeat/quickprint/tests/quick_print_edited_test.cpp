// The Quick Print page's apply hot key and what the page does after the
// customise dialog: the tiles of the new choice, the lock button shown or
// hidden by the locked settings among them, nothing changed on Cancel.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/password_cipher.h"
#include "qp_fixture.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

namespace {

using qptest::World;

DWORD Bit(int n) { return 1u << n; }

// ---- The apply hot key ------------------------------------------------------------

// The page's procedure with the commands it gets counted: WM_COMMAND 110
// with lParam 0, as the hot key sends it.
struct CommandCounter {
  static inline WNDPROC previous = nullptr;
  static inline int applies = 0;
  static LRESULT Proc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == WM_COMMAND && wParam == static_cast<WPARAM>(kQpApplyProfile) && lParam == 0) ++applies;
    return CallWindowProcW(previous, hWnd, uMsg, wParam, lParam);
  }
  static void Install(HWND hPage) {
    applies = 0;
    previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hPage, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CommandCounter::Proc)));
  }
};

TEST(QuickPrintApplyHotKey, PressesTheApplyButtonOnlyForItsKeyWhenTheButtonCanBePressed) {
  struct Row {
    const char* name;
    UINT key;
    bool about;
    bool enabled;
    bool visible;
    int applies;
  };
  const Row rows[] = {
      {"the apply key", 'P', false, true, true, 1},
      {"another key", 'Q', false, true, true, 0},
      {"the apply key's lower-case code is another key", 'p', false, true, true, 0},
      {"an About box runs", 'P', true, true, true, 0},
      {"the apply button disabled", 'P', false, false, true, 0},
      {"the apply button hidden", 'P', false, true, false, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    World w;
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(w.tab->ApplyKey(), 80u);
    HWND hApply = w.Item(kQpApplyProfile);
    ASSERT_NE(hApply, nullptr);
    EnableWindow(hApply, r.enabled ? TRUE : FALSE);
    ShowWindow(hApply, r.visible ? SW_SHOW : SW_HIDE);
    w.manager.bAboutRunning = r.about;
    CommandCounter::Install(w.Page());
    // WM_HOTKEY: the hot key's id, then the modifiers and the key's code.
    SendMessageW(w.Page(), WM_HOTKEY, 1, MAKELPARAM(MOD_ALT, r.key));
    EXPECT_EQ(CommandCounter::applies, r.applies);
    // The applied page takes the button away again until a profile is
    // chosen.
    if (r.applies) {
      EXPECT_FALSE(w.Enabled(kQpApplyProfile));
    }
  }
}

// ---- After the customise dialog ------------------------------------------------------

// A Quick Print tab whose customise dialog is the test's: on OK it stores
// the chosen ids in pdMain and arranges the item list by them, as the
// dialog's OK does.
class EditTab : public CControlSetQuickPrint {
 public:
  static inline std::vector<SHORT> chosen;
  static inline INT answer = IDOK;
  static inline int runs = 0;
  INT RunEditQuickPrintDialog(HWND) override {
    ++runs;
    if (answer != IDOK) return answer;
    SHORT* ids = m_pdMain->QuickPrintControlIds;
    for (size_t i = 0; i < 20; ++i) ids[i] = i < chosen.size() ? chosen[i] : -1;
    ItemControls().ArrangeItems();
    return IDOK;
  }
};

CApiControlSet* MakeEditTab(CMainControlSets*) { return new EditTab(); }

void StorePassword(World& w) {
  std::vector<BYTE> field(32, 0);
  ASSERT_TRUE(WriteStoredPassword(field.data(), 32, "secret"));
  w.pd.values["IDTPassword"] = field;
}

// Item ids of the stand-in description: 1 orientation, 2 colour mode,
// 3 collate, 4 duplex, 5 pages per sheet, 6 LeanPrint, 7 staple, 8 punch.
TEST(QuickPrintEdited, TheLockButtonFollowsTheLockedSettingsAmongTheChosenTiles) {
  struct Row {
    const char* name;
    bool password;     // stored before the page opens
    bool passwordLater;  // stored after the page opened
    DWORD locks;
    std::vector<SHORT> chosen;
    INT answer;
    bool shownBefore, shownAfter;
  };
  const DWORD kNup = Bit(15), kDuplex = Bit(14), kLockButton = Bit(20);
  const Row rows[] = {
      {"pages per sheet locked, its tile removed", true, false, kNup | kLockButton, {1, 2, 3}, IDOK, true, false},
      {"pages per sheet locked, its tile added", true, false, kNup | kLockButton, {2, 5}, IDOK, true, true},
      {"duplex locked, its tile removed", true, false, kDuplex | kLockButton, {1, 2, 3}, IDOK, true, false},
      {"duplex locked, its tile alone", true, false, kDuplex | kLockButton, {4}, IDOK, true, true},
      {"a password but no setting locked", true, false, kLockButton, {4, 5}, IDOK, false, false},
      {"no password", false, false, kNup | kLockButton, {5}, IDOK, false, false},
      {"the password stored since the page opened", false, true, kNup | kLockButton, {5}, IDOK, false, true},
      {"no tile chosen", true, false, kNup | kLockButton, {}, IDOK, true, false},
      {"without the lock-button bit nothing is locked on the page", true, false, kNup, {5}, IDOK, false, false},
      {"the dialog cancelled", true, false, kNup | kLockButton, {1, 2, 3}, IDCANCEL, true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    tabtest::TabFactories factories{{kTabIdQuickPrint, &MakeEditTab}};
    World w;
    if (r.password) StorePassword(w);
    w.pd.Locks() |= r.locks;
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(w.tab->IsLockShown(), r.shownBefore);
    if (r.passwordLater) StorePassword(w);
    std::vector<SHORT> idsBefore(w.Main()->QuickPrintControlIds, w.Main()->QuickPrintControlIds + 20);
    EditTab::chosen = r.chosen;
    EditTab::answer = r.answer;
    EditTab::runs = 0;
    SendMessageW(w.Page(), WM_COMMAND, MAKEWPARAM(kQpCustomise, BN_CLICKED), 0);
    EXPECT_EQ(EditTab::runs, 1);
    EXPECT_EQ(w.tab->IsLockShown(), r.shownAfter);
    EXPECT_EQ(w.Visible(kQpLockButton), r.shownAfter);
    EXPECT_EQ(w.Enabled(kQpLockButton), r.shownAfter);
    const std::vector<SHORT> idsAfter(w.Main()->QuickPrintControlIds, w.Main()->QuickPrintControlIds + 20);
    if (r.answer != IDOK) {
      EXPECT_EQ(idsAfter, idsBefore);
    }
  }
}

// The tiles of the new choice are shown and the others hidden; the lock
// button, when it comes, does not cover the restore button, and keeps its
// place when the dialog runs again.
TEST(QuickPrintEdited, TheChosenTilesAreShownAndTheLockButtonClearsTheRestoreButton) {
  tabtest::TabFactories factories{{kTabIdQuickPrint, &MakeEditTab}};
  World w;
  StorePassword(w);
  w.pd.Locks() |= Bit(15) | Bit(20);
  // The page opens with a choice without the pages-per-sheet tile.
  const SHORT stored[] = {1, 2, 3};
  for (size_t i = 0; i < 20; ++i) w.Main()->QuickPrintControlIds[i] = i < 3 ? stored[i] : -1;
  ASSERT_TRUE(w.Open());
  ASSERT_FALSE(w.tab->IsLockShown());
  const RECT template_ = w.ItemRect(kQpLockButton);
  EXPECT_FALSE(w.Visible(1963));
  EXPECT_TRUE(w.Visible(1008));

  EditTab::chosen = {5, 1};
  EditTab::answer = IDOK;
  SendMessageW(w.Page(), WM_COMMAND, MAKEWPARAM(kQpCustomise, BN_CLICKED), 0);
  EXPECT_TRUE(w.Visible(1963));   // pages per sheet
  EXPECT_TRUE(w.Visible(1944));   // orientation
  EXPECT_FALSE(w.Visible(1008));  // collate
  EXPECT_FALSE(w.Visible(1986));  // colour mode
  const std::vector<SHORT> expected = {5, 1, -1, -1, -1, -1, -1, -1, -1, -1,
                                       -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  EXPECT_EQ(std::vector<SHORT>(w.Main()->QuickPrintControlIds, w.Main()->QuickPrintControlIds + 20), expected);

  // A button reaching over the restore button's left edge moves left by
  // the restore button's width and 10.
  ASSERT_TRUE(w.tab->IsLockShown());
  const RECT lock = w.ItemRect(kQpLockButton), restore = w.ItemRect(kQpRestoreDefaults);
  const LONG dx = template_.right > restore.left ? -(restore.right - restore.left + 10) : 0;
  EXPECT_EQ(lock.left, template_.left + dx);
  EXPECT_EQ(lock.right, template_.right + dx);
  EXPECT_EQ(lock.top, template_.top);
  w.Snapshot("edited-lock-shown");

  // Again with the same choice: the button stays where it is.
  SendMessageW(w.Page(), WM_COMMAND, MAKEWPARAM(kQpCustomise, BN_CLICKED), 0);
  const RECT again = w.ItemRect(kQpLockButton);
  EXPECT_EQ(again.left, lock.left);
  EXPECT_EQ(again.top, lock.top);

  // The pages-per-sheet tile removed: the button goes.
  EditTab::chosen = {1, 2};
  SendMessageW(w.Page(), WM_COMMAND, MAKEWPARAM(kQpCustomise, BN_CLICKED), 0);
  EXPECT_FALSE(w.tab->IsLockShown());
  EXPECT_FALSE(w.Visible(kQpLockButton));
  EXPECT_FALSE(w.Visible(1963));
  EXPECT_TRUE(w.Visible(1986));
  w.Snapshot("edited-lock-hidden");
}

}  // namespace

namespace {

// The panel's settings list is filled again from the tiles now shown: the
// page's group loses the rows of the tiles taken away.
TEST(QuickPrintEdited, ThePanelsSettingsListFollowsTheChosenTiles) {
  tabtest::TabFactories factories{{kTabIdQuickPrint, &MakeEditTab}};
  World w(qptest::kColourModel, true);
  ASSERT_TRUE(w.Open());
  CPanelDlg* pPanel = w.tab->Panel();
  ASSERT_NE(pPanel, nullptr);
  zv::uifeat::CPanelSettingsList* pList = pPanel->GetSettingsList();
  ASSERT_NE(pList, nullptr);
  const size_t before = zv::ui::ListViewItems(pList->GetListView()).size();
  ASSERT_GT(before, 0u);
  EditTab::chosen = {5, 1};
  EditTab::answer = IDOK;
  SendMessageW(w.Page(), WM_COMMAND, MAKEWPARAM(kQpCustomise, BN_CLICKED), 0);
  zv::ui::PumpUntilIdle();
  // Five tiles before, two after.
  EXPECT_EQ(zv::ui::ListViewItems(pList->GetListView()).size(), before - 3);
}

}  // namespace
