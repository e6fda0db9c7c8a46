// The Imaging page's keys: Enter on the dialog buttons and Default, the
// synthetic Tab, the picture buttons under the mouse and the hot keys.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "imaging_test_world.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"

namespace {

using namespace imaging;
using namespace imgtest;

// Takes the page's WM_COMMAND messages (by control id) instead of the page,
// so that no dialog behind a button opens.
struct CommandTrap {
  static inline WNDPROC s_prev = nullptr;
  static inline std::vector<INT> s_ids;
  static LRESULT Proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_COMMAND) {
      s_ids.push_back(LOWORD(wp));
      return 0;
    }
    return CallWindowProcW(s_prev, h, m, wp, lp);
  }
  HWND hPage;
  explicit CommandTrap(HWND h) : hPage(h) {
    s_ids.clear();
    s_prev = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
  }
  ~CommandTrap() { SetWindowLongPtrW(hPage, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s_prev)); }
  int Count(INT id) const {
    int n = 0;
    for (INT i : s_ids) n += i == id;
    return n;
  }
};

// The Tab key events waiting in the queue: (down or up, lParam).
std::vector<std::pair<UINT, LPARAM>> TakeTabKeys() {
  std::vector<std::pair<UINT, LPARAM>> keys;
  MSG m{};
  while (PeekMessageW(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
    if (m.wParam == VK_TAB) keys.emplace_back(m.message, m.lParam);
  return keys;
}

TEST(ImagingButtonKeys, EnterRunsTheButtonOnceAndTabMovesOnOnce) {
  struct Case {
    INT id;
    bool bWantsAllKeys;  // Default keeps Enter; the others act on WM_GETDLGCODE
  };
  const Case cases[] = {{kQualityCustomButton, false},
                        {kLeanPrintSettings, false},
                        {kFontButton, false},
                        {kGraphicsButton, false},
                        {kDefaultButton, true}};
  World w;
  ASSERT_TRUE(w.Open());
  for (const Case& c : cases) {
    HWND hButton = w.Item(c.id);
    ASSERT_NE(hButton, nullptr) << c.id;
    EnableWindow(hButton, TRUE);
    ShowWindow(hButton, SW_SHOW);
    SetFocus(hButton);
    ASSERT_EQ(GetFocus(), hButton) << c.id;
    CommandTrap trap(w.Page());
    const LRESULT code = SendMessageW(hButton, WM_GETDLGCODE, VK_RETURN, 0);
    if (c.bWantsAllKeys) {
      EXPECT_EQ(code, static_cast<LRESULT>(DLGC_WANTALLKEYS)) << c.id;
      EXPECT_EQ(trap.Count(c.id), 0) << c.id;
    } else {
      EXPECT_NE(code & DLGC_WANTALLKEYS, static_cast<LRESULT>(DLGC_WANTALLKEYS)) << c.id << ": the button's own answer";
      EXPECT_EQ(trap.Count(c.id), 1) << c.id << ": Enter asked for runs the button";
    }
    trap.s_ids.clear();
    SendMessageW(hButton, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    EXPECT_EQ(trap.Count(c.id), 1) << c.id << ": one command per Enter";
    EXPECT_EQ(trap.s_ids.size(), 1u) << c.id;
    // A disabled button does nothing on Enter.
    EnableWindow(hButton, FALSE);
    trap.s_ids.clear();
    SendMessageW(hButton, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    EXPECT_TRUE(trap.s_ids.empty()) << c.id;
    EnableWindow(hButton, TRUE);
    SetFocus(hButton);  // disabling took the focus away
    TakeTabKeys();
    SendMessageW(hButton, WM_KEYDOWN, VK_TAB, 0x000F0001);
    SendMessageW(hButton, WM_KEYDOWN, VK_TAB, 0x000F0001);
    const auto keys = TakeTabKeys();
    ASSERT_EQ(keys.size(), 2u) << c.id << ": one Tab press, down and up";
    EXPECT_EQ(keys[0].first, static_cast<UINT>(WM_KEYDOWN)) << c.id;
    EXPECT_EQ(keys[1].first, static_cast<UINT>(WM_KEYUP)) << c.id;
    for (const auto& k : keys) {
      EXPECT_EQ((k.second >> 16) & 0xFF, 0x45) << c.id;
      EXPECT_NE(k.second & (1 << 24), 0) << c.id << ": extended key";
    }
    // Without the focus flag Enter is the dialog manager's again.
    trap.s_ids.clear();
    EXPECT_NE(SendMessageW(hButton, WM_GETDLGCODE, VK_RETURN, 0), static_cast<LRESULT>(DLGC_WANTALLKEYS)) << c.id;
    EXPECT_TRUE(trap.s_ids.empty()) << c.id;
  }
}

TEST(ImagingButtonKeys, DefaultGetsItsKeysOnlyWithAPageState) {
  for (BYTE bPageState : {BYTE{0}, BYTE{1}}) {
    World w;
    w.manager.bPageMode = bPageState;
    ASSERT_TRUE(w.Open());
    HWND hDefault = w.Item(kDefaultButton);
    ASSERT_NE(hDefault, nullptr);
    // Installed through the narrow call for this language.
    const bool bOurs = GetWindowLongPtrA(hDefault, GWLP_WNDPROC) ==
                       reinterpret_cast<LONG_PTR>(&CControlSetImagingv2::KeyButtonProc);
    EXPECT_EQ(bOurs, bPageState != 0) << int(bPageState);
    EXPECT_TRUE(GetWindowLongPtrA(w.Item(kFontButton), GWLP_WNDPROC) ==
                reinterpret_cast<LONG_PTR>(&CControlSetImagingv2::KeyButtonProc))
        << int(bPageState);
  }
}

TEST(ImagingPictures, TheHandAndThePairedButtonUnderTheMouse) {
  enum Lock { kNone, kBlackAndWhiteLock, kForceBlackPolicy, kLeanPrintLockBit, kReadOnly };
  struct Case {
    const char* what;
    INT picture, button;
    Lock lock;
    bool bHand;
  };
  const Case cases[] = {
      {"full colour", kPicColor, kColorButton, kNone, true},
      {"black and white", kPicMono, kMonoButton, kNone, true},
      {"full colour under the black-and-white lock", kPicColor, kColorButton, kBlackAndWhiteLock, false},
      {"black and white under the black-only policy", kPicMono, kMonoButton, kForceBlackPolicy, false},
      {"LeanPrint on", kPicLeanPrintOn, kLeanPrintOn, kNone, true},
      {"LeanPrint off under the LeanPrint lock", kPicLeanPrintOff, kLeanPrintOff, kLeanPrintLockBit, false},
      {"full colour on a read-only page", kPicColor, kColorButton, kReadOnly, false},
  };
  for (const Case& c : cases) {
    World w;
    PRINTER_SETUP* s = w.pd.GetPrinterSetup();
    if (c.lock == kBlackAndWhiteLock) s->sAdminFlags.dwFlags |= 1u << 7;
    if (c.lock == kLeanPrintLockBit) s->sAdminFlags.dwFlags |= 1u << 19;
    if (c.lock == kReadOnly) {
      w.pd.bWrite = false;
      w.manager.bPageMode = 0;
    }
    ASSERT_TRUE(w.Open()) << c.what;
    if (c.lock == kForceBlackPolicy) w.Main()->Vqpm.dwPolicyFlags |= 1u << 1;
    HWND hPicture = w.Item(c.picture);
    HWND hButton = w.Item(c.button);
    ASSERT_NE(hPicture, nullptr) << c.what;
    ASSERT_NE(hButton, nullptr) << c.what;
    ASSERT_EQ(GetWindowLongPtrW(hPicture, GWLP_WNDPROC),
              reinterpret_cast<LONG_PTR>(&CControlSetImagingv2::PictureButtonProc))
        << c.what;
    const LRESULT cursor = SendMessageW(hPicture, WM_SETCURSOR, reinterpret_cast<WPARAM>(hPicture), HTCLIENT);
    if (c.bHand) {
      EXPECT_EQ(cursor, 1) << c.what;
    }
    // Entering the picture draws its button pressed (when the button is
    // enabled); leaving draws it up again.
    const bool bEnabled = IsWindowEnabled(hButton) != FALSE;
    SendMessageW(hPicture, WM_NCHITTEST, 0, 0);
    EXPECT_EQ((SendMessageW(hButton, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0, bEnabled) << c.what;
    // One leave tracking at a time: the other pictures do not press theirs.
    HWND hOther = w.Item(c.picture == kPicColor ? kPicMono : kPicColor);
    HWND hOtherButton = w.Item(c.picture == kPicColor ? kMonoButton : kColorButton);
    SendMessageW(hOther, WM_NCHITTEST, 0, 0);
    EXPECT_EQ(SendMessageW(hOtherButton, BM_GETSTATE, 0, 0) & BST_PUSHED, 0) << c.what;
    SendMessageW(hPicture, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(SendMessageW(hButton, BM_GETSTATE, 0, 0) & BST_PUSHED, 0) << c.what;
    EXPECT_EQ(SendMessageW(hPicture, WM_MOUSEMOVE, 0, MAKELPARAM(1, 1)), 0) << c.what << ": the tooltip answers";
    zv::ui::PumpUntilIdle();
  }
}

TEST(ImagingHotKeys, TheLettersByLanguage) {
  struct Case {
    BYTE bLanguage;
    const char* letters;  // fonts, graphics, Default, LeanPrint settings; '-' none
  };
  const Case cases[] = {{9, "FGRE"}, {2, "THJE"}, {6, "SG-E"}, {7, "SRWE"}, {11, "FGUE"}, {22, "FGUE"},
                        {19, "LFHO"}, {24, "FGVE"}, {25, "IUDE"}, {39, "FB-E"}, {17, "FGRE"}};
  for (const Case& c : cases) {
    const auto k = CControlSetImagingv2::HotKeysForLanguage(c.bLanguage);
    const UINT got[4] = {k.chFonts, k.chGraphics, k.chDefault, k.chLeanPrint};
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(got[i], c.letters[i] == '-' ? 0u : static_cast<UINT>(c.letters[i])) << int(c.bLanguage) << " " << i;
  }
}

TEST(ImagingHotKeys, RegisteredWhileActiveAndPressTheirButtons) {
  World w;
  w.pd.SetHeaderBit(206, 31, false);  // the font button is offered
  ASSERT_TRUE(w.Open());
  EXPECT_TRUE(w.tab->HotKeysRegistered());
  struct Case {
    UINT key;
    INT id;
  };
  const Case cases[] = {{'F', kFontButton}, {'G', kGraphicsButton}, {'R', kDefaultButton}, {'E', kLeanPrintSettings}};
  for (const Case& c : cases) {
    HWND hButton = w.Item(c.id);
    ASSERT_NE(hButton, nullptr) << c.id;
    for (bool bUsable : {true, false}) {
      EnableWindow(hButton, bUsable ? TRUE : FALSE);
      ShowWindow(hButton, SW_SHOW);
      CommandTrap trap(w.Page());
      SendMessageW(w.Page(), WM_HOTKEY, CControlSetImagingv2::kHotKeyBase, MAKELPARAM(MOD_ALT, c.key));
      EXPECT_EQ(trap.Count(c.id), bUsable ? 1 : 0) << c.id << (bUsable ? "" : ", disabled");
      EXPECT_EQ(trap.s_ids.size(), bUsable ? 1u : 0u) << c.id;
    }
  }
  // A letter of no button, and any key while the About box runs, press
  // nothing.
  EnableWindow(w.Item(kFontButton), TRUE);
  {
    CommandTrap trap(w.Page());
    SendMessageW(w.Page(), WM_HOTKEY, CControlSetImagingv2::kHotKeyBase, MAKELPARAM(MOD_ALT, 'Q'));
    w.manager.bAboutRunning = true;
    SendMessageW(w.Page(), WM_HOTKEY, CControlSetImagingv2::kHotKeyBase, MAKELPARAM(MOD_ALT, 'F'));
    EXPECT_TRUE(trap.s_ids.empty());
    w.manager.bAboutRunning = false;
  }
  ASSERT_TRUE(w.tab->DeActivate(0));
  EXPECT_FALSE(w.tab->HotKeysRegistered()) << "the keys go with the page";
  ASSERT_TRUE(w.tab->Activate(0));
  EXPECT_TRUE(w.tab->HotKeysRegistered());
}

}  // namespace

namespace {

using namespace imaging;
using namespace imgtest;

RECT RectOf(World& w, INT id) {
  RECT r{};
  HWND hCtrl = w.Item(id);
  if (hCtrl) {
    GetWindowRect(hCtrl, &r);
    MapWindowPoints(nullptr, w.Page(), reinterpret_cast<POINT*>(&r), 2);
  }
  return r;
}

// The page's one-time moves: the rows below trapping move up onto it on a
// model without trapping, black and white takes auto colour's place on a
// model without auto colour, the graphics button stays on its row without
// the font button; Default moves down by 2.
TEST(ImagingLayout, TheMovesOfTheModelsOptions) {
  struct Case {
    const char* what;
    bool bTrapping, bAutoColor, bFonts;
    const char* snapshot;
  };
  const Case cases[] = {
      {"everything offered", true, true, true, nullptr},
      {"no trapping", false, true, true, "layout-no-trapping"},
      {"no auto colour", true, false, true, "layout-no-auto-colour"},
      {"no font settings", true, true, false, "layout-no-fonts"},
  };
  // The template's rectangles, from a page with everything offered.
  std::map<INT, RECT> base;
  const INT ids[] = {kTrappingLabel, kFontButton, kGraphicsButton, kGlossCheck, kLeanPrintLabel, kLeanPrintOff,
                     kLeanPrintOn, kLeanPrintLevelList, kMonoButton, kAutoColorButton, kDefaultButton, kQualityList};
  for (const Case& c : cases) {
    World w;
    w.pd.SetHeaderBit(210, 22, c.bTrapping);
    w.pd.SetHeaderBit(214, 12, c.bAutoColor);
    w.pd.SetHeaderBit(206, 31, !c.bFonts);
    w.pd.SetHeaderWord(296, 1);  // the level list on the LeanPrint row
    ASSERT_TRUE(w.Open()) << c.what;
    if (!c.snapshot) {
      for (INT id : ids) base[id] = RectOf(w, id);
      continue;
    }
    const LONG trapping = base[kFontButton].top - base[kTrappingLabel].top;
    for (INT id : {kFontButton, kGraphicsButton, kGlossCheck, kLeanPrintLabel, kLeanPrintOff, kLeanPrintOn,
                   kLeanPrintLevelList}) {
      const RECT r = RectOf(w, id);
      EXPECT_EQ(r.top, base[id].top - (c.bTrapping ? 0 : trapping)) << c.what << " " << id;
      EXPECT_EQ(r.left, base[id].left) << c.what << " " << id;
    }
    EXPECT_FALSE(w.Visible(kTrappingList) && !c.bTrapping) << c.what;
    EXPECT_EQ(RectOf(w, kMonoButton).left, c.bAutoColor ? base[kMonoButton].left : base[kAutoColorButton].left)
        << c.what;
    EXPECT_EQ(RectOf(w, kQualityList).top, base[kQualityList].top) << c.what;
    EXPECT_EQ(w.Visible(kFontButton), c.bFonts) << c.what;
    w.Snapshot(c.snapshot);
  }
}

}  // namespace
