// The Layout page's lock button and the keys of its push buttons, the
// Layout branch of the settings summary, and the panel rows that carry the
// branch's values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "layout/dialogs/tests/layout_dialog_fixture.h"
#include "framework/modeldata/record.h"
#include "framework/password_cipher.h"
#include "framework/ui/password_dlg.h"
#include "modal_script.h"
#include "platform/ui_test.h"
#include "layout_fixture.h"
#include "tests/idt_password_support.h"
#include "platform/commctrl.h"
#include "platform/msgbox.h"
#include "platform/winuser_dialog.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

namespace {

using layouttest::World;

using namespace idttest;

// Stored among the printer's values; the fixture answers this name from there and not from the
// user's values.
void StorePassword(World& w, const char* text) { w.pd.printerValues["IDTPassword"] = StoredPassword(text); }

// A world with the pages-per-sheet lock protected by the password "idt-7".
bool OpenLocked(World& w, BYTE bPageState, bool bPassword = true, DWORD dwLocks = kAllLocks) {
  // Without a password nothing is stored at all, so a read of the value fails instead of giving an
  // empty one.
  if (bPassword) StorePassword(w, "idt-7");
  w.pd.Locks() = dwLocks;
  // Two bits are set so that a test can tell them apart: unlocking clears bit 1 and has to leave
  // bit 4.
  w.pd.GetPrinterSetup()->sAdminFlags3.dwFlags = kBit(1) | kBit(4);
  // The page state decides where the lock button is placed, so it has to be set before the page is
  // made.
  w.manager.bPageMode = bPageState;
  return w.Open();
}

// ---- Lock button ------------------------------------------------------------------

TEST(LayoutLockButton, BoundAndPlacedOnlyWhenAPasswordProtectsThePagesPerSheetLock) {
  // The button appears when there is both a password and the pages-per-sheet lock, bit 15. The
  // last two cases take away one of them each. The page state has no say in whether it appears,
  // just in whether it is moved.
  struct Case {
    const char* what;
    bool bPassword;
    DWORD dwLocks;
    BYTE bPageState;
    bool bBound;
    bool bMovedLeft;  // by the Default button's width and 10
  };
  const Case cases[] = {
      {"password and lock, page state", true, kAllLocks, 1, true, true},
      {"password and lock, no page state: not moved", true, kAllLocks, 0, true, false},
      {"lock without a password", false, kAllLocks, 1, false, false},
      {"password without the pages-per-sheet lock", true, kAllLocks & ~kBit(15), 1, false, false},
  };
  RECT rTemplate{};
  {
    World plain;
    ASSERT_TRUE(plain.Open());
    // The untouched position comes from a page without locks, where nothing has moved the button.
    // It is the reference for all cases.
    rTemplate = plain.ItemRect(layout::kLockButton);
    EXPECT_FALSE(plain.Visible(layout::kLockButton)) << "the template keeps it hidden";
  }
  for (const Case& c : cases) {
    World w;
    ASSERT_TRUE(OpenLocked(w, c.bPageState, c.bPassword, c.dwLocks)) << c.what;
    EXPECT_EQ(w.tab->LockButton() != nullptr, c.bBound) << c.what;
    EXPECT_EQ(w.Visible(layout::kLockButton), c.bBound) << c.what;
    RECT rDefault{};
    GetWindowRect(w.Item(layout::kDefaultButton), &rDefault);
    // The shift is the width of the Default button plus a gap of 10. If that button were 75 wide,
    // dx would be -85.
    const LONG dx = c.bMovedLeft ? -((rDefault.right - rDefault.left) + 10) : 0;
    EXPECT_EQ(w.ItemRect(layout::kLockButton).left, rTemplate.left + dx) << c.what;
    EXPECT_EQ(w.ItemRect(layout::kLockButton).top, rTemplate.top) << c.what;
    if (c.bBound && c.bMovedLeft) w.Snapshot("lock-button");
  }
}

// Sends the button's command with a prepared dialog answer and compares everything unlocking may
// change: both flag words, the unlocked byte, the tab's own state and the button. A failed try has
// to leave all of them as they were.
TEST(LayoutLockButton, TheRightPasswordLiftsTheLocksUntilTheSheetCloses) {
  struct Case {
    const char* what;
    DialogAnswer answer;
    BYTE bPageState;
    bool bFromLockButton;
    bool bUnlocked;
    int nDialogs;
    bool bWarning;
  };
  // Each answer holds the text, its confirmed copy and the dialog's result. The text and the copy
  // both have to match in full: "idt" fails though the password starts with it, and so does a
  // right text with the copy "idt-77". Cancelling gives no warning.
  const Case cases[] = {
      {"right password, page state", {"idt-7", "idt-7", 1}, 1, true, true, 1, false},
      {"right password, no page state", {"idt-7", "idt-7", 1}, 0, true, true, 1, false},
      {"wrong password", {"idt-8", "idt-8", 1}, 1, true, false, 1, true},
      {"typed right, confirmed copy differs", {"idt-7", "idt-77", 1}, 1, true, false, 1, true},
      {"a prefix of the password", {"idt", "idt", 1}, 1, true, false, 1, true},
      {"cancelled", {"", "", 0}, 1, true, false, 1, false},
      {"a command of another control", {"idt-7", "idt-7", 1}, 1, false, false, 0, false},
  };
  for (const Case& c : cases) {
    World w;
    ASSERT_TRUE(OpenLocked(w, c.bPageState)) << c.what;
    HWND hLock = w.tab->LockButton();
    ASSERT_NE(hLock, nullptr) << c.what;
    // Kept for comparison, because without a page state, or after a failed try, the byte has to
    // stay as it was.
    const BYTE b901 = w.Main()->bIdTrackingUnlocked;
    AnsweredDialogScope scope(c.answer);
    HWND hFrom = c.bFromLockButton ? hLock : w.Item(layout::kDefaultButton);
    // The command is sent straight to the page with the button's window in lParam. In the last
    // case the Default button is the sender, and no password may be asked for.
    SendMessageW(w.Page(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hFrom), BN_CLICKED), reinterpret_cast<LPARAM>(hFrom));
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(g_answer.calls, c.nDialogs) << c.what;
    const PRINTER_SETUP* s = w.pd.GetPrinterSetup();
    if (c.bUnlocked) {
      // With a page state one more lock, bit 7, is lifted besides the common ones.
      const DWORD lifted = kLiftedLocks | (c.bPageState ? kBit(7) : 0u);
      EXPECT_EQ(s->sAdminFlags.dwFlags, kAllLocks & ~lifted) << c.what;
      EXPECT_EQ(s->sAdminFlags3.dwFlags, kBit(4)) << c.what;
      // The unlocking is remembered in one of two places. With a page state this byte in the
      // settings becomes 1 and the tab's flag stays false; without one the byte is left alone and
      // the tab's flag is set.
      EXPECT_EQ(w.Main()->bIdTrackingUnlocked, c.bPageState ? 1 : b901) << c.what;
      EXPECT_EQ(w.tab->IsUnlocked(), c.bPageState == 0) << c.what;
      EXPECT_EQ(w.tab->LockButton(), nullptr) << c.what;
      // The window itself has to be destroyed, not just hidden or forgotten by the tab.
      EXPECT_FALSE(IsWindow(hLock)) << c.what;
      EXPECT_TRUE(w.Enabled(layout::kNupCheck)) << c.what << ": Activate ran without the lock";
    } else {
      EXPECT_EQ(s->sAdminFlags.dwFlags, kAllLocks) << c.what;
      EXPECT_EQ(s->sAdminFlags3.dwFlags, kBit(1) | kBit(4)) << c.what;
      EXPECT_EQ(w.Main()->bIdTrackingUnlocked, b901) << c.what;
      // The same window has to be there still, so the user can try again.
      EXPECT_EQ(w.tab->LockButton(), hLock) << c.what;
      EXPECT_FALSE(w.Enabled(layout::kNupCheck)) << c.what;
    }
    // Nothing typed is put into the setup record, which may be saved.
    for (BYTE b : s->abReserved1356) ASSERT_EQ(b, 0) << c.what;
    for (BYTE b : s->abGuiLockPassword) ASSERT_EQ(b, 0) << c.what;
    const std::vector<zv::msgbox::Record> shown = zv::msgbox::Shown();
    // A cancelled dialog and a command from another control show no message box; a wrong entry
    // shows exactly one.
    ASSERT_EQ(shown.size(), c.bWarning ? 1u : 0u) << c.what;
    if (c.bWarning) {
      EXPECT_EQ(zv::Utf16ToUtf8(shown[0].text), "The password is incorrect. Please try again.") << c.what;
      EXPECT_EQ(zv::Utf16ToUtf8(shown[0].caption), "Unlock Password") << c.what;
      EXPECT_EQ(shown[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING)) << c.what;
    }
  }
}

// The library's own password dialog, answered as a person would: the right
// password lifts the locks, a wrong one gives message 3424, Cancel nothing;
// the session's kept form (+1324) stays, and no typed text is left in the
// setup record.
TEST(LayoutLockButton, ThePasswordDialogOfTheLibrary) {
  struct Case {
    const char* what;
    std::u16string typed;
    int button;
    bool unlocked;
    size_t boxes;
  };
  const Case cases[] = {
      {"right password", u"idt-7", IDOK, true, 0},
      {"wrong password", u"idt-8", IDOK, false, 1},
      {"Cancel", u"idt-7", IDCANCEL, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    ASSERT_TRUE(OpenLocked(w, 1));
    PRINTER_SETUP* s = w.pd.GetPrinterSetup();
    // Gives the setup record a kept form before the dialog runs, so the test can see that neither
    // a right nor a wrong entry changes it.
    ASSERT_TRUE(WriteStoredPassword(s->abGuiLockPassword, kSetupGuiLockPasswordWidth, "idt-7"));
    const std::vector<BYTE> kept(s->abGuiLockPassword, s->abGuiLockPassword + 32);
    HWND hLock = w.tab->LockButton();
    ASSERT_NE(hLock, nullptr);
    // Puts the library's dialog in place of the canned answers used by the other tests here.
    layout::SetIdtPasswordDialog(&CIDTrkPsdConfDlg::Run);
    zv::msgbox::Clear();
    zvtest::ModalScript script;
    // The script has to be queued before the command is sent. SendMessageW returns after the modal
    // dialog has closed, so nothing placed behind it could answer the dialog.
    script.Then([&](HWND dlg) {
      // The click gives the edit field the focus, which the typed text needs. The Cancel case
      // types the right password too, so the button pressed is all that keeps the locks in place.
      zv::ui::Click(GetDlgItem(dlg, zv::ui::kPasswordEdit));
      zv::ui::Type(c.typed);
      zv::ui::Click(GetDlgItem(dlg, c.button));
    });
    SendMessageW(w.Page(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hLock), BN_CLICKED), reinterpret_cast<LPARAM>(hLock));
    zv::ui::PumpUntilIdle();
    // Taken out before the checks, so that a failing one can't leave this dialog installed for the
    // tests that follow.
    layout::SetIdtPasswordDialog(nullptr);
    // Nothing pending means the dialog did open and used the step. Otherwise the Cancel case would
    // pass without any dialog.
    EXPECT_EQ(script.Pending(), 0u);
    EXPECT_EQ((s->sAdminFlags.dwFlags & kBit(15)) == 0, c.unlocked);
    EXPECT_EQ(w.tab->LockButton() == nullptr, c.unlocked);
    EXPECT_EQ(zv::msgbox::Shown().size(), c.boxes);
    EXPECT_EQ(std::vector<BYTE>(s->abGuiLockPassword, s->abGuiLockPassword + 32), kept);
    EXPECT_TRUE(IsStoredForm(s->abGuiLockPassword, kSetupGuiLockPasswordWidth));
    for (BYTE b : s->abReserved1356) ASSERT_EQ(b, 0);
    const std::string typed = zv::Utf16ToUtf8(c.typed);
    const auto* bytes = reinterpret_cast<const char*>(s);
    // Searches all bytes of the record for the typed text in UTF-8. std::search returns the end of
    // the range when it finds nothing, which is the result wanted here.
    EXPECT_EQ(std::search(bytes, bytes + sizeof(*s), typed.begin(), typed.end()), bytes + sizeof(*s));
    zv::msgbox::Clear();
  }
}

TEST(LayoutLockButton, WithoutAStoredPasswordTheButtonOpensNothing) {
  // The button outlives the password it was made for, so its check has to look at the stored value
  // again when it is used.
  World w;
  ASSERT_TRUE(OpenLocked(w, 1));
  HWND hLock = w.tab->LockButton();
  ASSERT_NE(hLock, nullptr);
  // The password was removed after the page was made.
  w.pd.printerValues["IDTPassword"] = std::vector<BYTE>(32, 0);
  // This answer would have been right for the old password. The zero calls below show that the
  // dialog isn't even reached.
  AnsweredDialogScope scope({"idt-7", "idt-7", 1});
  EXPECT_FALSE(w.tab->CheckControlAccess(hLock));
  EXPECT_EQ(g_answer.calls, 0);
  EXPECT_EQ(w.pd.GetPrinterSetup()->sAdminFlags.dwFlags, kAllLocks);
}

// ---- Button keys ------------------------------------------------------------------

// Counts the page's WM_COMMAND messages by control id.
struct CommandCounter {
  // A window procedure gets no object pointer, so the earlier procedure and the ids are static.
  // Just one counter may be alive at a time.
  static inline WNDPROC s_prev = nullptr;
  static inline std::vector<INT> s_ids;
  static LRESULT Proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    // The id is noted before the message is passed on. A command that opens a modal dialog is
    // therefore counted even while the dialog is still running.
    if (m == WM_COMMAND) s_ids.push_back(LOWORD(wp));
    return CallWindowProcW(s_prev, h, m, wp, lp);
  }
  HWND hPage;
  explicit CommandCounter(HWND h) : hPage(h) {
    s_ids.clear();
    // The old procedure is returned by the exchange. It is needed both for passing messages on and
    // for putting it back in the destructor.
    s_prev = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
  }
  ~CommandCounter() { SetWindowLongPtrW(hPage, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s_prev)); }
  int Count(INT id) const {
    int n = 0;
    // The comparison adds 1 or 0. Since the notification code isn't looked at, any WM_COMMAND from
    // this control counts.
    for (INT i : s_ids) n += i == id;
    return n;
  }
};

// One Enter as the dialog manager sees it: the key and its character.
void PressEnterThroughTheDialogManager(HWND hPage, HWND hButton) {
  // A real Enter gives a key message and then a character. Both are passed in, so a button that
  // acted on each of them would show up as two commands. The lParam holds a repeat count of 1 and
  // the scan code 0x1C.
  MSG down{};
  down.hwnd = hButton;
  down.message = WM_KEYDOWN;
  down.wParam = VK_RETURN;
  down.lParam = 0x001C0001;
  MSG ch = down;
  ch.message = WM_CHAR;
  ch.wParam = u'\r';
  IsDialogMessageW(hPage, &down);
  IsDialogMessageW(hPage, &ch);
}

// The Tab key events waiting in the queue: (down or up, scan code, extended).
std::vector<std::pair<UINT, LPARAM>> TakeTabKeys() {
  std::vector<std::pair<UINT, LPARAM>> keys;
  MSG m{};
  // Takes every key message off the queue but keeps those of the Tab key. Called without using the
  // result, it simply empties the queue of keys.
  while (PeekMessageW(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
    if (m.wParam == VK_TAB) keys.emplace_back(m.message, m.lParam);
  return keys;
}

TEST(LayoutButtonKeys, EnterRunsTheButtonOnceAndTabMovesOnOnce) {
  const INT buttons[] = {layout::kDefaultButton, layout::kGutterButton, layout::kPosterSettings,
                         layout::kBookletSettings};
  // One world serves all four buttons, so every dialog opened on the way has to be closed again
  // before the next button's turn.
  World w;
  w.pd.bPosterModule = true;
  ASSERT_TRUE(w.pd.PutPoster(kPosterNoTiling));  // the poster settings dialog edits this block
  w.pd.SetHeaderBit(190, 13, true);  // booklets offered: the booklet button is shown
  ASSERT_TRUE(w.Open());
  zv::msgbox::Clear();
  for (INT id : buttons) {
    HWND hButton = w.Item(id);
    ASSERT_NE(hButton, nullptr) << id;
    // The dialogs behind the buttons come with their own pages; the keys
    // are the same for an enabled button.
    EnableWindow(hButton, TRUE);
    ShowWindow(hButton, SW_SHOW);
    SetFocus(hButton);
    ASSERT_EQ(GetFocus(), hButton) << id;
    // The focus byte is what makes the button claim Enter. It is set when the button gets the
    // focus and cleared by the Tab key further down.
    EXPECT_TRUE(layout::KeyButtonHasFocusByte(id)) << id;
    // DLGC_WANTMESSAGE tells the dialog manager to leave the key to the control, instead of
    // pressing the dialog's default button.
    EXPECT_EQ(SendMessageW(hButton, WM_GETDLGCODE, VK_RETURN, 0), static_cast<LRESULT>(DLGC_WANTMESSAGE)) << id;
    {
      // The gutter, poster and booklet buttons open their settings dialogs,
      // which are cancelled; the script answers one dialog only.
      std::optional<dlgtest::ModalScript> script;
      // The Default button opens no settings dialog, so a script for it would wait in vain.
      if (id != layout::kDefaultButton)
        script.emplace([](HWND dlg) { zv::ui::Click(GetDlgItem(dlg, IDCANCEL)); });
      CommandCounter counter(w.Page());
      PressEnterThroughTheDialogManager(w.Page(), hButton);
      EXPECT_EQ(counter.Count(id), 1) << id << ": one command per Enter";
      // The total has to be one as well, which rules out an extra command sent for some other
      // control.
      EXPECT_EQ(counter.s_ids.size(), 1u) << id;
      if (script) {
        EXPECT_TRUE(script->Ran()) << id << ": the button's dialog opened";
      }
    }
    zv::msgbox::Clear();
    // Drops keys left over from the Enter part, so that what is read below comes from Tab alone.
    TakeTabKeys();
    // Tab is sent down twice. The first clears the focus byte and queues one key press, the second
    // finds the byte cleared and queues nothing, so two events are expected and not four.
    SendMessageW(hButton, WM_KEYDOWN, VK_TAB, 0x000F0001);
    SendMessageW(hButton, WM_KEYDOWN, VK_TAB, 0x000F0001);
    EXPECT_FALSE(layout::KeyButtonHasFocusByte(id)) << id;
    const auto keys = TakeTabKeys();
    ASSERT_EQ(keys.size(), 2u) << id << ": one Tab press, down and up";
    EXPECT_EQ(keys[0].first, static_cast<UINT>(WM_KEYDOWN)) << id;
    EXPECT_EQ(keys[1].first, static_cast<UINT>(WM_KEYUP)) << id;
    for (const auto& k : keys) {
      // The queued keys differ from those sent in: the scan code in bits 16 to 23 is 0x45 instead
      // of 0x0F, and bit 24, the extended flag, is set.
      EXPECT_EQ((k.second >> 16) & 0xFF, 0x45) << id;
      EXPECT_NE(k.second & (1 << 24), 0) << id << ": extended key";
    }
    // Without the focus byte Enter is the dialog manager's again.
    EXPECT_NE(SendMessageW(hButton, WM_GETDLGCODE, VK_RETURN, 0), static_cast<LRESULT>(DLGC_WANTMESSAGE)) << id;
  }
}

TEST(LayoutButtonKeys, LockButtonShowsTheHandAndTipAndUnlocksOnEnter) {
  World w;
  ASSERT_TRUE(OpenLocked(w, 1));
  HWND hLock = w.tab->LockButton();
  ASSERT_NE(hLock, nullptr);
  // TRUE means that the button has set the cursor itself and that no further handling is wanted.
  EXPECT_EQ(SendMessageW(hLock, WM_SETCURSOR, reinterpret_cast<WPARAM>(hLock), HTCLIENT), TRUE);
  EXPECT_EQ(SendMessageW(hLock, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2)), 0);
  SetFocus(hLock);
  ASSERT_EQ(GetFocus(), hLock);
  AnsweredDialogScope scope({"idt-7", "idt-7", 1});
  CommandCounter counter(w.Page());
  // The button is destroyed while its own Enter is being handled, so the handle may be used
  // afterwards for nothing but the IsWindow check.
  PressEnterThroughTheDialogManager(w.Page(), hLock);
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(g_answer.calls, 1);
  EXPECT_FALSE(IsWindow(hLock)) << "the button goes with the locks";
  EXPECT_EQ(w.pd.GetPrinterSetup()->sAdminFlags.dwFlags & kLiftedLocks, 0u);
  EXPECT_TRUE(w.Enabled(layout::kNupCheck));
}

// ---- Settings summary ---------------------------------------------------------------

using Rows = std::vector<std::pair<std::string, std::string>>;

// Flattens the branch to name and value pairs: the root first, then its direct children in order.
// A missing tree or an empty one gives no rows.
Rows BranchRows(CTreeList* pTree) {
  Rows rows;
  TreeListNode* root = pTree ? pTree->GetHead() : nullptr;
  if (!root) return rows;
  rows.emplace_back(zv::Utf16ToUtf8(root->szName), zv::Utf16ToUtf8(root->szValue));
  for (TreeListNode* p = root->pChild; p; p = p->pNext)
    rows.emplace_back(zv::Utf16ToUtf8(p->szName), zv::Utf16ToUtf8(p->szValue));
  return rows;
}

INT A4Index(World& w) {
  const INT n = w.pd.GetMDRecordCount(3);
  // Looks for the paper record whose 16-bit value at offset 16 is 9, the Windows number for A4.
  // The first match wins, and -1 means the model has none.
  for (INT i = 0; i < n; ++i)
    if (ReadMDField<SHORT>(w.pd.GetMDRecord(3, static_cast<WORD>(i)), 16) == 9) return i;
  return -1;
}

// Compares the whole branch, so a row too many, a missing one or a wrong order fails too. The
// first expected row is the branch itself, which has no value.
TEST(LayoutSettingsSummary, BranchRowsByModelModuleAndState) {
  struct Case {
    const char* what;
    WORD wLanguage;
    WORD wPages;
    WORD wScale;
    bool bFullBleedModel;
    BYTE bPdl;
    bool bFullBleedOn;
    bool bPosterModule;
    DWORD dwTiles;
    SHORT sUnits;
    Rows expected;
  };
  // The tiling packs two counts into one value, the first in the low word and the second in the
  // high word: 1 x 2 is 0x00020001.
  const DWORD k1x1 = kPosterNoTiling, k2x2 = MAKELONG(2, 2), k1x2 = MAKELONG(1, 2), k3x1 = MAKELONG(3, 1);
  // The poster text gives the number of tiles and the full size. In inches the order of the steps
  // can be seen: 11.69 doubled is 23.38, cut to 23, while cutting first would give 22. A tiling of
  // 3 x 1 isn't found and gives zeros, but a count of 0 reads as no poster.
  const Case cases[] = {
      {"one page a sheet", 0x0409, 1, 100, false, 0, false, false, k1x1, 2,
       {{"Layout", ""}, {"Pages per Sheet", "Off"}, {"Scaling:", "100%"}}},
      {"four pages, full bleed on", 0x0409, 4, 150, true, 0, true, false, k1x1, 2,
       {{"Layout", ""}, {"Pages per Sheet", "4"}, {"Scaling:", "150%"}, {"Full Bleed", "On"}}},
      {"PDL class 11 has no full-bleed row", 0x0409, 4, 100, true, 11, true, false, k1x1, 2,
       {{"Layout", ""}, {"Pages per Sheet", "4"}, {"Scaling:", "100%"}}},
      {"Japanese names", 0x0411, 2, 100, false, 0, false, false, k1x1, 2,
       {{"Layout", ""}, {"Pages per Sheet (N-up)", "2"}, {"Zoom", "100%"}}},
      {"poster off", 0x0409, 1, 100, false, 0, false, true, k1x1, 2,
       {{"Layout", ""}, {"Pages per Sheet", "Off"}, {"Scaling:", "100%"}, {"Poster", "Off"}}},
      // A4 is 210 x 297 mm: two tiles each way, and one tile doubled.
      {"2 x 2 poster in millimetres", 0x0409, 1, 100, false, 0, false, true, k2x2, 2,
       {{"Layout", ""}, {"Pages per Sheet", "Off"}, {"Scaling:", "100%"}, {"Poster", "4 - 420 x 594 mm."}}},
      {"1 x 2 poster", 0x0409, 1, 100, false, 0, false, true, k1x2, 2,
       {{"Layout", ""}, {"Pages per Sheet", "Off"}, {"Scaling:", "100%"}, {"Poster", "2 - 420 x 594 mm."}}},
      // 8.27 x 11.69 in., doubled and cut.
      {"2 x 2 poster in inches", 0x0409, 1, 100, false, 0, false, true, k2x2, 0,
       {{"Layout", ""}, {"Pages per Sheet", "Off"}, {"Scaling:", "100%"}, {"Poster", "4 - 16 x 23 in."}}},
      {"Thai unit text", 0x041E, 1, 100, false, 0, false, true, k2x2, 2,
       {{"Layout", ""}, {"Pages per Sheet", "Off"}, {"Scaling:", "100%"}, {"Poster", "4 - 420 x 594 millimetres"}}},
      {"a tiling not in the list", 0x0409, 1, 100, false, 0, false, true, k3x1, 2,
       {{"Layout", ""}, {"Pages per Sheet", "Off"}, {"Scaling:", "100%"}, {"Poster", "0 - 0 x 0 mm."}}},
      {"a tiling with a count of 0 is no poster", 0x0409, 1, 100, false, 0, false, true, MAKELONG(0, 2), 2,
       {{"Layout", ""}, {"Pages per Sheet", "Off"}, {"Scaling:", "100%"}, {"Poster", "Off"}}},
  };
  for (const Case& c : cases) {
    World w;
    w.pd.wLanguage = c.wLanguage;
    w.pd.bPosterModule = c.bPosterModule;
    w.pd.SetHeaderBit(214, 15, c.bFullBleedModel);
    // The block is there in every case, so whether the Poster row appears depends on the module
    // alone.
    ASSERT_TRUE(w.pd.PutPoster(kPosterNoTiling)) << c.what;
    ASSERT_TRUE(w.Open()) << c.what;
    // The settings are changed after the page was opened. The branch therefore has to read them at
    // the time of the call and not from what the page took in on entering.
    PDMAIN* m = w.Main();
    m->Nup.wPagesPerSheet = c.wPages;
    m->Scale.wScalePercent = c.wScale;
    m->wFullBleed = static_cast<WORD>((m->wFullBleed & ~1u) | (c.bFullBleedOn ? 1u : 0u));
    m->Paper.wPaperSizeIdx = static_cast<WORD>(A4Index(w));
    // Orientation 1 is portrait, which puts the 210 mm side first in the expected sizes.
    w.pd.GetDevModeW()->dmOrientation = 1;
    w.pd.GetPrinterSetup()->bPdlId = c.bPdl;
    w.pd.GetPrinterSetup()->sUnits = c.sUnits;
    ASSERT_NE(w.pd.Poster(), nullptr) << c.what;
    w.pd.Poster()->dwTiling = c.dwTiles;
    EXPECT_EQ(BranchRows(w.tab->GetSettingNodes()), c.expected) << c.what;
  }
}

TEST(LayoutSettingsSummary, RebuiltEachCallLeavingTheCallersChainAndAddingAMissingPosterBlock) {
  World w;
  w.pd.bPosterModule = true;
  ASSERT_TRUE(w.pd.PutPoster(kPosterNoTiling));
  ASSERT_TRUE(w.Open());
  // The collection links the next tab's branch behind this one.
  CTreeList other;
  // This node belongs to the other list. The tab's branch merely points to it, as it does when the
  // branches of several tabs are chained together.
  TreeListNode* pOther = other.Insert(nullptr, u"Other", u"", kTreeNodeExpanded, 0);
  ASSERT_NE(pOther, nullptr);
  CTreeList* tree = w.tab->GetSettingNodes();
  ASSERT_NE(tree, nullptr);
  tree->GetHead()->pNext = pOther;
  // The poster block is gone from the DEVMODE (its id now names another).
  ASSERT_NE(w.pd.Poster(), nullptr);
  // With a different id the block is no longer found, though its bytes are still in the DEVMODE.
  w.pd.Poster()->header.wMainID = kBlockIdPoster + 7;
  ASSERT_EQ(w.pd.Poster(), nullptr);
  // Blocks are added while the DEVMODE is being checked.
  w.pd.SetVerifyingForTest(true);
  // The second call rebuilds the branch while the foreign node is still linked behind it. It has
  // to free its own nodes, leave the other one alone and start with no link.
  CTreeList* again = w.tab->GetSettingNodes();
  w.pd.SetVerifyingForTest(false);
  const bool bCut = again && again->GetHead() && again->GetHead()->pNext == nullptr;
  // If the link was not cut, it is removed here before the assertion ends the test. Otherwise two
  // lists would reach the same node while they are being destroyed.
  if (!bCut && again && again->GetHead()) again->GetHead()->pNext = nullptr;
  ASSERT_TRUE(bCut);
  // The list object is the same as before; its nodes are what is made anew. The caller can keep
  // the pointer to the list but not the pointers to its nodes.
  ASSERT_EQ(again, tree);
  EXPECT_EQ(zv::Utf16ToUtf8(pOther->szName), "Other") << "the other branch is not the tab's to free";
  ASSERT_NE(w.pd.Poster(), nullptr) << "a default poster block is added";
  EXPECT_EQ(w.pd.Poster()->dwTiling, kPosterNoTiling);
  EXPECT_EQ(w.pd.Poster()->dwTileCount, 1u);
  EXPECT_EQ(BranchRows(again).back(), (std::pair<std::string, std::string>{"Poster", "Off"}));
  EXPECT_EQ(w.tab->SettingsRoot(), again->GetHead());
}

// ---- Panel rows of the branch -------------------------------------------------------

// The rows of the panel's list: name, value and whether it is selected.
struct ListRow {
  std::string name, value;
  bool bSelected;
};
// Reads the names and values from the nodes behind the rows, and the selection from the list view.
// Without a list or its window the result is empty, and rows without a node are left out.
std::vector<ListRow> ListRows(zv::uifeat::CPanelSettingsList* list) {
  std::vector<ListRow> rows;
  HWND hList = list ? list->GetListView() : nullptr;
  const INT n = hList ? static_cast<INT>(SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0)) : 0;
  for (INT i = 0; i < n; ++i) {
    const TreeListNode* p = list->NodeOfRow(i);
    if (!p) continue;
    const bool bSelected = (SendMessageW(hList, LVM_GETITEMSTATE, i, LVIS_SELECTED) & LVIS_SELECTED) != 0;
    rows.push_back({zv::Utf16ToUtf8(p->szName), zv::Utf16ToUtf8(p->szValue), bSelected});
  }
  return rows;
}

// The Layout group's rows, in list order.
std::vector<ListRow> LayoutRows(zv::uifeat::CPanelSettingsList* list) {
  std::vector<ListRow> all = ListRows(list), rows;
  bool bIn = false;
  for (size_t i = 0; i < all.size(); ++i) {
    const TreeListNode* p = list->NodeOfRow(static_cast<INT>(i));
    // A row of level 0 starts a group, so the flag goes on at the Layout row and off at the next
    // group. The index is used both for the collected rows and for the list's own row numbers,
    // which agree as long as ListRows has left out no row.
    if (p && p->nLevel == 0) bIn = all[i].name == "Layout";
    if (bIn) rows.push_back(all[i]);
  }
  return rows;
}

TEST(LayoutPanelRefresh, RowsOfTheLayoutGroupCarryTheValuesInOrder) {
  World w;
  w.pd.bPosterModule = true;
  w.pd.SetHeaderBit(214, 15, true);
  ASSERT_TRUE(w.pd.PutPoster(kPosterNoTiling));
  // The steps of opening are done one by one here, because the manager needs the collection before
  // the page is shown. Without it GetCollections returns null.
  ASSERT_TRUE(w.Make());
  w.manager.pCollection = w.sets.get();
  w.tab->SetState(1);
  ASSERT_TRUE(w.tab->Show(w.hPage));
  ASSERT_TRUE(w.tab->Activate(0));
  zv::ui::PumpUntilIdle();
  ASSERT_NE(w.tab->Panel(), nullptr);
  zv::uifeat::CPanelSettingsList* list = w.tab->Panel()->GetSettingsList();
  ASSERT_NE(list, nullptr);
  w.tab->Panel()->RebuildSettingsList();
  std::vector<ListRow> rows = LayoutRows(list);
  // The heading and four rows: full bleed and poster are both offered in this world, so no
  // optional row is missing.
  ASSERT_EQ(rows.size(), 5u);
  const char* const order[] = {"Layout", "Pages per Sheet", "Scaling", "Full Bleed", "Poster"};
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].name, order[i]);

  struct Case {
    const char* what;
    void (*change)(World&);
    INT nCtrlId;
    INT nFlag;
    size_t nRow;  // in the group
    const char* value;
    bool bSelected;  // the group was passed
  };
  // The cases run on one page and the values pile up. Passing 0 for the group in the third case
  // updates the value to 9 but selects no row. The scaling comes from the edit field, so it reads
  // 150 without a percent sign.
  const Case cases[] = {
      {"four pages from the list", [](World& x) { x.Main()->Nup.wPagesPerSheet = 4; }, layout::kNupCount, 1, 1, "4",
       true},
      {"pages per sheet off", [](World& x) { x.Main()->Nup.wPagesPerSheet = 1; }, layout::kNupCheck, 1, 1, "Off",
       true},
      {"nine pages without the group", [](World& x) { x.Main()->Nup.wPagesPerSheet = 9; }, layout::kNupCount, 0, 1,
       "9", false},
      {"scaling typed", [](World& x) { SetDlgItemTextW(x.Page(), layout::kScaleEdit, u"150"); }, layout::kScaleEdit,
       1, 2, "150", true},
      {"full bleed on",
       [](World& x) {
         // The word is written directly, then the page is activated again so that it takes up the
         // new state before the row is updated.
         x.Main()->wFullBleed |= 1;
         x.tab->Activate(0);
       },
       layout::kFullBleedCheck, 1, 3, "On", true},
      {"2 x 2 poster", [](World& x) { x.pd.Poster()->dwTiling = MAKELONG(2, 2); }, layout::kPosterSizeList, 1, 4,
       "4 - 420 x 594 mm.", true},
  };
  w.Main()->Paper.wPaperSizeIdx = static_cast<WORD>(A4Index(w));
  // Portrait A4 in millimetres, as in the summary test, so a 2 x 2 poster reads 420 x 594 mm.
  w.pd.GetDevModeW()->dmOrientation = 1;
  w.pd.GetPrinterSetup()->sUnits = 2;
  for (const Case& c : cases) {
    // Nothing selected before the update.
    LVITEMW none{};
    none.stateMask = LVIS_SELECTED;
    // The item number -1 applies the state to all rows. A selection left by the case before would
    // otherwise hide that a row wasn't selected by this one.
    SendMessageW(list->GetListView(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    c.change(w);
    // The result 1 reports the update. The control id picks the row: the pages check box and the
    // pages list both lead to row 1.
    EXPECT_EQ(w.tab->UpdatePanelItem(c.nCtrlId, c.nFlag), 1u) << c.what;
    rows = LayoutRows(list);
    // The group is read again after each update, and its size has to stay the same: a value is
    // replaced in its row and no row is added.
    ASSERT_EQ(rows.size(), 5u) << c.what;
    EXPECT_EQ(rows[c.nRow].value, c.value) << c.what;
    EXPECT_EQ(rows[c.nRow].bSelected, c.bSelected) << c.what;
  }
}

}  // namespace
