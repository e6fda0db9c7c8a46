// The Edit class: typing and its EN_UPDATE/EN_CHANGE order, the limit
// (32767 by default), selection messages, keys with Shift, clipboard keys,
// password, read-only and number controls, multi-line lines, the mouse,
// balloon tips, and a golden picture of its states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui_snapshot.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "ui/present/present_port.h"
#include "ui_wm_test_util.h"

namespace {

// Notification codes as decimal text, in order of arrival. It is global because ParentProc is a
// plain function with no fixture to reach; a test clears it just before the step it measures.
std::vector<std::string> g_notes;

LRESULT ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Only the high word of wParam, the notification code, is kept. The control id and handle are
  // dropped, so notes from two edits under one parent can't be told apart.
  if (m == WM_COMMAND) {
    g_notes.push_back(std::to_string(HIWORD(w)));
    return 0;
  }
  return DefWindowProcW(h, m, w, l);
}

class UiControlsEdit : public ::testing::Test {
 protected:
  // The static makes registration run once per process, since registering the same class name
  // again would fail. The notes are cleared last, so that nothing from an earlier test is counted.
  void SetUp() override {
    static bool registered = uiwm_test::RegisterPlainClass(u"ZvEditParent", ParentProc);
    ASSERT_TRUE(registered);
    parent = uiwm_test::MakePopup(u"ZvEditParent", 0, 0, 200, 120);
    ASSERT_NE(parent, nullptr);
    g_notes.clear();
  }
  // Destroying the parent destroys its child edits too. A test that has already done so sets
  // parent to null to skip this.
  void TearDown() override {
    if (parent) DestroyWindow(parent);
  }
  // Distinct y values let one test stack several controls, all with id 7. The check is EXPECT
  // because ASSERT can't be used in a function that returns a value.
  HWND Make(DWORD style, const char16_t* text = u"", int y = 0, int cy = 20) {
    HWND e = CreateWindowExW(0, u"Edit", text, WS_CHILD | WS_VISIBLE | style, 4, y, 190, cy, parent,
                             reinterpret_cast<HMENU>(7), nullptr, nullptr);
    EXPECT_NE(e, nullptr);
    return e;
  }
  // Reads at most 255 characters plus the terminator; longer text comes back cut.
  static std::u16string Text(HWND e) {
    char16_t buf[256] = {};
    GetWindowTextW(e, buf, 256);
    return buf;
  }
  // Sends WM_CHAR straight to the control, with no key-down and no message queue. Control keys are
  // therefore passed as their characters, such as \b for Backspace.
  static void Type(HWND e, const std::u16string& s) {
    for (char16_t c : s) SendMessageW(e, WM_CHAR, c, 0);
  }
  // Takes the range through the two pointers, as the message's return value has only 16 bits for
  // each end. The pair is start and end, and doesn't tell which end holds the caret.
  static std::pair<DWORD, DWORD> Sel(HWND e) {
    DWORD a = 0, b = 0;
    SendMessageW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    return {a, b};
  }
  HWND parent = nullptr;
};

TEST_F(UiControlsEdit, TypingNotifiesUpdateThenChangeAndKeepsTheLimit) {
  HWND e = Make(0);
  EXPECT_EQ(SendMessageW(e, EM_GETLIMITTEXT, 0, 0), 32767);
  EXPECT_EQ(SendMessageW(e, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
  g_notes.clear();
  Type(e, u"ab");
  EXPECT_EQ(g_notes, (std::vector<std::string>{"1024", "768", "1024", "768"}));  // EN_UPDATE, EN_CHANGE
  SendMessageW(e, EM_LIMITTEXT, 4, 0);
  g_notes.clear();
  // Two of the four places are taken, so "xyz" is cut to "xy". The part that fits still notifies
  // as a change, and the limit notice comes after it.
  SendMessageW(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"xyz"));
  EXPECT_EQ(Text(e), u"abxy");
  EXPECT_EQ(g_notes, (std::vector<std::string>{"1024", "768", "1281"}));  // ... EN_MAXTEXT
  g_notes.clear();
  // With no room left nothing changes, so the limit notice comes alone.
  Type(e, u"q");
  EXPECT_EQ(Text(e), u"abxy");
  EXPECT_EQ(g_notes, (std::vector<std::string>{"1281"}));
  EXPECT_TRUE(SendMessageW(e, EM_GETMODIFY, 0, 0));
  // A single line takes no line breaks.
  SetWindowTextW(e, u"one\r\ntwo");
  EXPECT_EQ(Text(e), u"one");
}

TEST_F(UiControlsEdit, SelectionMessagesAndShiftKeys) {
  HWND e = Make(0, u"hello world");
  // Rows run in order on one control. A reversed pair is sorted, and an end of 400 is clamped to
  // the length, 11. The start of -1 drops the selection left by the row before, 4 to 11, and
  // leaves an empty one at 11.
  const struct {
    int start, end;
    DWORD a, b;
  } sets[] = {{0, -1, 0, 11}, {2, 5, 2, 5}, {8, 3, 3, 8}, {4, 400, 4, 11}, {-1, 0, 11, 11}};
  for (const auto& s : sets) {
    SendMessageW(e, EM_SETSEL, static_cast<WPARAM>(s.start), s.end);
    EXPECT_EQ(Sel(e), std::make_pair(s.a, s.b)) << s.start << "," << s.end;
  }
  SendMessageW(e, EM_SETSEL, 0, 0);
  SendMessageW(e, WM_KEYDOWN, VK_END, 0);
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{11}, DWORD{11}));
  // Shift goes through the input queue and the queue is then drained, because the key state a
  // window sees follows the messages its thread has taken out. The arrow keys after it are sent
  // directly.
  keybd_event(VK_SHIFT, 0, 0, 0);
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  SendMessageW(e, WM_KEYDOWN, VK_LEFT, 0);
  SendMessageW(e, WM_KEYDOWN, VK_LEFT, 0);
  // Shift must be released again, or it would still count as held for the keys that follow.
  keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{9}, DWORD{11}));
  // The selection 9 to 11 covers "ld", which the typed character replaces.
  Type(e, u"!");
  EXPECT_EQ(Text(e), u"hello wor!");
  // Home puts the caret at 0, Delete removes the "h", and Backspace at 0 has nothing to remove.
  SendMessageW(e, WM_KEYDOWN, VK_HOME, 0);
  SendMessageW(e, WM_KEYDOWN, VK_DELETE, 0);
  Type(e, u"\b");
  EXPECT_EQ(Text(e), u"ello wor!");
}

TEST_F(UiControlsEdit, ClipboardKeysPasswordsAndReadOnly) {
  HWND e = Make(0, u"copy me");
  SendMessageW(e, EM_SETSEL, 0, 4);
  Type(e, u"\x03");  // Ctrl+C
  SendMessageW(e, EM_SETSEL, 7, 7);
  Type(e, u"\x16");  // Ctrl+V
  EXPECT_EQ(Text(e), u"copy mecopy");
  SendMessageW(e, EM_SETSEL, 0, 5);
  Type(e, u"\x18");  // Ctrl+X
  EXPECT_EQ(Text(e), u"mecopy");
  EXPECT_EQ(zv::controls::ClipboardText(), u"copy ");
  Type(e, u"\x01");  // Ctrl+A
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{0}, DWORD{6}));

  HWND pw = Make(ES_PASSWORD, u"secret", 24);
  EXPECT_EQ(SendMessageW(pw, EM_GETPASSWORDCHAR, 0, 0), u'*');
  // The clipboard still holds "copy " from the cut above, so an unchanged value shows that neither
  // key wrote to it.
  SendMessageW(pw, EM_SETSEL, 0, -1);
  Type(pw, u"\x03");
  Type(pw, u"\x18");
  EXPECT_EQ(zv::controls::ClipboardText(), u"copy ");  // a password is neither copied nor cut
  EXPECT_EQ(Text(pw), u"secret");

  HWND ro = Make(ES_READONLY, u"fixed", 48);
  Type(ro, u"x\b");
  // The clipboard isn't empty here, so a paste that got through would show in the text.
  SendMessageW(ro, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(ro), u"fixed");
  SendMessageW(ro, EM_SETREADONLY, FALSE, 0);
  // The caret is still at 0, where creation with text left it, so the character lands in front.
  Type(ro, u"!");
  EXPECT_EQ(Text(ro), u"!fixed");

  HWND num = Make(ES_NUMBER, u"", 72);
  Type(num, u"1a2-3");
  EXPECT_EQ(Text(num), u"123");
}

TEST_F(UiControlsEdit, MultiLineLinesAndDialogCodes) {
  HWND e = Make(ES_MULTILINE | ES_WANTRETURN, u"", 0, 60);
  // Return is stored as two characters: "ab" is at 0 and 1, the break at 2 and 3, "cd" at 4 and 5.
  // The caret ends at 6, and Up keeps its column, giving 2.
  Type(e, u"ab\rcd");
  EXPECT_EQ(Text(e), u"ab\r\ncd");
  EXPECT_EQ(SendMessageW(e, EM_GETLINECOUNT, 0, 0), 2);
  SendMessageW(e, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{2}, DWORD{2}));
  SendMessageW(e, WM_KEYDOWN, VK_RIGHT, 0);  // over the line break at once
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{4}, DWORD{4}));
  // Backspace at 4 removes both characters of the break, not just the line feed.
  Type(e, u"\b");
  EXPECT_EQ(Text(e), u"abcd");
  // The query carries the pending key message in lParam, so the answer can differ by key: Tab is
  // left to the dialog, while Return is claimed under ES_WANTRETURN.
  MSG tab{};
  tab.hwnd = e;
  tab.message = WM_KEYDOWN;
  tab.wParam = VK_TAB;
  MSG enter = tab;
  enter.wParam = VK_RETURN;
  EXPECT_EQ(SendMessageW(e, WM_GETDLGCODE, VK_TAB, reinterpret_cast<LPARAM>(&tab)) & DLGC_WANTALLKEYS, 0);
  EXPECT_EQ(SendMessageW(e, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)) & DLGC_WANTALLKEYS,
            DLGC_WANTALLKEYS);
}

TEST_F(UiControlsEdit, TheMouseSetsTheCaretAndSelects) {
  HWND e = Make(0, u"iiiiWWWW");
  SendMessageW(e, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 5));
  EXPECT_EQ(GetFocus(), e);
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{0}, DWORD{0}));
  // The drag ends to the right of the last letter, so the selection stops at the text length, 8.
  // Button up must also give back the mouse capture.
  SendMessageW(e, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(180, 5));
  SendMessageW(e, WM_LBUTTONUP, 0, MAKELPARAM(180, 5));
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{0}, DWORD{8}));
  EXPECT_EQ(GetCapture(), nullptr);
}

// The left margin moves where the text starts, for the mouse as for the
// picture; EM_GETMARGINS answers both margins.
TEST_F(UiControlsEdit, MarginsMoveTheText) {
  HWND e = Make(0, u"WWWWWWWW");
  // Pressing and releasing at the same x leaves an empty selection, so its end is the caret
  // position.
  const auto caretAfterClickAt = [&](int x) {
    SendMessageW(e, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 5));
    SendMessageW(e, WM_LBUTTONUP, 0, MAKELPARAM(x, 5));
    return Sel(e).second;
  };
  EXPECT_GT(caretAfterClickAt(30), 0u);
  SendMessageW(e, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(60, 5));
  EXPECT_EQ(static_cast<DWORD>(SendMessageW(e, EM_GETMARGINS, 0, 0)), static_cast<DWORD>(MAKELONG(60, 5)));
  EXPECT_EQ(caretAfterClickAt(30), 0u);  // left of the text now
  EXPECT_GT(caretAfterClickAt(90), 0u);
  // Only the flagged side is taken: the 99 in the low word is ignored and the left margin stays
  // 60.
  SendMessageW(e, EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(99, 2));
  EXPECT_EQ(static_cast<DWORD>(SendMessageW(e, EM_GETMARGINS, 0, 0)), static_cast<DWORD>(MAKELONG(60, 2)));
}

TEST_F(UiControlsEdit, BalloonTipsLastUntilTheNextKey) {
  HWND e = Make(0);
  SetFocus(e);
  EDITBALLOONTIP tip{sizeof(tip), u"Title", u"Numbers only", TTI_WARNING};
  EXPECT_TRUE(SendMessageW(e, EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&tip)));
  zv::controls::Balloon b;
  ASSERT_TRUE(zv::controls::ShownBalloon(e, &b));
  EXPECT_EQ(b.title, u"Title");
  EXPECT_EQ(b.text, u"Numbers only");
  EXPECT_EQ(b.icon, TTI_WARNING);
  Type(e, u"1");
  EXPECT_FALSE(zv::controls::ShownBalloon(e, nullptr));
  // The first field is the structure size, and 12 doesn't match it, so the message is refused.
  EDITBALLOONTIP bad{12, u"T", u"x", 0};
  EXPECT_FALSE(SendMessageW(e, EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&bad)));
}

TEST_F(UiControlsEdit, TheLookOfItsStates) {
  // One explicit font for the four text controls keeps the picture independent of the default
  // font. The negative height asks for 11-pixel characters.
  HFONT font = CreateFontW(-11, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
  HWND plain = Make(0, u"Plain text", 4);
  // No control is given the focus here, and an edit without it hides its selection unless it has
  // ES_NOHIDESEL.
  HWND sel = Make(ES_NOHIDESEL, u"Selected part", 28);
  HWND pw = Make(ES_PASSWORD, u"secret", 52);
  HWND ro = Make(ES_READONLY, u"Read-only", 76);
  HWND multi = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 4, 100, 190, 0, parent,
                               nullptr, nullptr, nullptr);
  (void)multi;
  for (HWND e : {plain, sel, pw, ro}) SendMessageW(e, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SendMessageW(sel, EM_SETSEL, 0, 8);
  // Paints what is pending at once, so that the pixels read next are current.
  UpdateWindow(parent);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::wm::SurfacePixels(parent, &px, &w, &h));
  // Each pixel takes 4 bytes, so a row is w * 4. The view only points into px, which has to
  // outlive the comparison.
  zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(px.data())};
  zv::ui::SnapshotResult r = zv::ui::CompareSnapshot("controls_edit", "states", view);
  EXPECT_TRUE(r.ok()) << r.message;
  // The controls go before the font, because WM_SETFONT leaves ownership with the caller and they
  // use the handle until they are destroyed.
  DestroyWindow(parent);
  parent = nullptr;
  DeleteObject(font);
}

}  // namespace
