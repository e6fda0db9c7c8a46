// The Imaging page's keys: Enter on the dialog buttons and Default, the
// synthetic Tab, the picture buttons under the mouse and the hot keys.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "imaging_test_world.h"
#include "platform/screen.h"
#include "platform/settings.h"
#include "platform/winuser_controls.h"
#include "uifeat/panel_dlg.h"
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

// The universal driver offers the font settings only on the maker's own
// device; without them the graphics button and the check boxes below it take
// the font button's row, at initialisation and at every activation.
TEST(ImagingLayout, TheUniversalDriverOnAnotherDeviceHasNoFontSettings) {
  struct Case {
    const char* what;
    BYTE bUniversal;
    bool bOwn, bFonts;
  };
  const Case cases[] = {{"the model's own driver", 0, false, true},
                        {"universal driver, own device", 1, true, true},
                        {"universal driver, another maker's device", 1, false, false}};
  RECT base{}, fonts{};
  for (const Case& c : cases) {
    World w;
    w.pd.bUniversal = c.bUniversal;
    w.pd.bOwnDevice = c.bOwn;
    ASSERT_TRUE(w.Open()) << c.what;
    if (!c.bUniversal) {
      base = RectOf(w, kGraphicsButton);
      fonts = RectOf(w, kFontButton);
    }
    EXPECT_EQ(w.Visible(kFontButton), c.bFonts) << c.what;
    EXPECT_EQ(w.Enabled(kFontButton), c.bFonts) << c.what;
    EXPECT_EQ(RectOf(w, kGraphicsButton).top, c.bFonts ? base.top : fonts.top) << c.what;
    // Leaving and entering again keeps it so.
    w.tab->DeActivate(0);
    w.tab->Activate(0);
    EXPECT_EQ(w.Visible(kFontButton), c.bFonts) << c.what;
  }
}

// The rectangles kept for painting: the colour-mode area and pictures, the
// dual-colour and LeanPrint pictures; the auto-colour picture is forgotten
// when the model has no auto colour. On a medium-DPI screen Default moves up
// by 25 onto free room; on a monochrome page without auto colour the colour
// settings list moves left by the distance of the two pictures.
TEST(ImagingLayout, TheRecordedPicturesAndTheScreenAndMonochromeMoves) {
  RECT base{}, baseMono{};
  {
    World w;
    ASSERT_TRUE(w.Open());
    base = RectOf(w, kDefaultButton);
    baseMono = RectOf(w, kPicMono);
    for (INT id : {kColorModeArea, kPicColor, kPicMono, kPicAutoColor, kPicDualColor, kPicLeanPrintOff, kPicLeanPrintOn}) {
      const RECT* r = w.tab->PictureRectOf(id);
      ASSERT_NE(r, nullptr) << id;
      const RECT now = RectOf(w, id);
      EXPECT_EQ(r->left, now.left) << id;
      EXPECT_EQ(r->top, now.top) << id;
    }
    EXPECT_EQ(w.tab->PictureRectOf(kLockIcon), nullptr);  // no password, no icon
  }
  {
    World w;
    w.pd.SetHeaderBit(214, 12, false);
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(w.tab->PictureRectOf(kPicAutoColor), nullptr);
    EXPECT_NE(w.tab->PictureRectOf(kPicMono), nullptr);
    EXPECT_FALSE(w.Visible(kAutoColorButton));
  }
  {
    World w;
    w.pd.SetHeaderBit(202, 15, true);  // no LeanPrint on the model
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(w.tab->PictureRectOf(kPicLeanPrintOff), nullptr);
    EXPECT_EQ(w.tab->PictureRectOf(kPicLeanPrintOn), nullptr);
  }
  {
    World w;
    w.pd.bMediumDpi = true;
    w.pd.SetHeaderWord(296, 1);  // the level list on the LeanPrint row
    ASSERT_TRUE(w.Open());
    const RECT r = RectOf(w, kDefaultButton);
    EXPECT_EQ(r.top, base.top - 25);
    EXPECT_EQ(r.left, base.left);
    const RECT list = RectOf(w, kLeanPrintLevelList);
    const bool bMeets = r.left < list.right && list.left < r.right && r.top < list.bottom && list.top < r.bottom;
    EXPECT_FALSE(bMeets) << "Default lands on the level list";
  }
  {
    // On a monochrome page the colour settings list stands at the black and
    // white picture's left edge, centred on it, whether the model offers auto
    // colour or not; the colour-only controls are gone.
    for (bool bAuto : {true, false}) {
      World w("ZV-M2130.xml");
      w.pd.SetHeaderBit(214, 12, bAuto);
      ASSERT_TRUE(w.Open());
      ASSERT_FALSE(w.tab->IsColorCapable());
      const RECT list = RectOf(w, kColorSettingsList), mono = RectOf(w, kPicMono), colour = RectOf(w, kPicColor);
      EXPECT_EQ(mono.left, colour.left) << bAuto;
      EXPECT_EQ(list.left, baseMono.left) << bAuto;
      EXPECT_EQ((list.top + list.bottom) / 2 - (mono.top + mono.bottom) / 2, 0) << bAuto;
      for (INT id : {kColorSettingsLabel, kColorReproList, kColorReproLabel, kGlossCheck, kOption1710Check,
                     kOption1711Check})
        EXPECT_FALSE(w.Visible(id)) << bAuto << " " << id;
      if (!bAuto) w.Snapshot("monochrome-no-auto-colour");
    }
  }
}

}  // namespace

namespace {

using namespace imaging;
using namespace imgtest;

void SetHeaderField(World& w, DWORD offset, int shift, DWORD mask, DWORD value) {
  for (int bit = 0; bit < 32; ++bit)
    if (mask & (1u << bit)) w.pd.SetHeaderBit(offset, shift + bit, (value >> bit) & 1u);
}

// The distance rows of the lower half's moves, each run on a fresh page over
// the template's rectangles: a check box that goes leaves no gap, the
// overprint box keeps its measured place on the measured models and moves by
// one and a half rows on the others, and attaching puts a box 5 below
// another.
TEST(ImagingLayout, TheDistanceRowsOfTheLowerHalf) {
  struct Case {
    const char* what;
    DWORD dwModelClass, dwDeviceClass, dwFamily;
    void (*run)(CControlSetImagingv2*);
    // The expected move of each control, in rows of the distance named.
    INT id;
    enum Kind { kByPrintGraysGap, kBy1711Gap, kBy1711GapAbs, kOverprintRowAndHalf, kOverprintRow, kBelow1711 } kind;
  };
  const Case cases[] = {
      {"print grays hidden: image option 2 takes its row", 0, 0, 0, [](CControlSetImagingv2* p) { p->HidePrintGrays(); },
       kImageOption2Check, Case::kByPrintGraysGap},
      {"print grays hidden: the options follow", 0, 0, 0, [](CControlSetImagingv2* p) { p->HidePrintGrays(); },
       kOption1711Check, Case::kByPrintGraysGap},
      {"print grays hidden twice moves once", 0, 0, 0,
       [](CControlSetImagingv2* p) {
         p->HidePrintGrays();
         p->HidePrintGrays();
       },
       kOverprintCheck, Case::kByPrintGraysGap},
      {"image option 2 hidden: 1711 takes its row", 0, 0, 0, [](CControlSetImagingv2* p) { p->HideImageOption2(); },
       kOption1711Check, Case::kBy1711Gap},
      {"image option 2 hidden on class 2: 1710 too", 2, 0, 0, [](CControlSetImagingv2* p) { p->HideImageOption2(); },
       kOption1710Check, Case::kBy1711Gap},
      {"image option 2 hidden on class 2: overprint down by the distance", 2, 0, 0,
       [](CControlSetImagingv2* p) { p->HideImageOption2(); }, kOverprintCheck, Case::kBy1711GapAbs},
      {"overprint at initialisation, other model", 0, 3, 7, [](CControlSetImagingv2* p) { p->PlaceOverprintBox(); },
       kOverprintCheck, Case::kOverprintRowAndHalf},
      {"overprint at initialisation, device class 2 family 94", 0, 2, 94,
       [](CControlSetImagingv2* p) { p->PlaceOverprintBox(); }, kOverprintCheck, Case::kOverprintRow},
      {"overprint at initialisation, device class 3 family 51", 0, 3, 51,
       [](CControlSetImagingv2* p) { p->PlaceOverprintBox(); }, kOverprintCheck, Case::kOverprintRow},
      {"full colour on another model: overprint below 1711", 0, 3, 7,
       [](CControlSetImagingv2* p) { p->AdjustOptionRowsForMode(kFullColor); }, kOverprintCheck, Case::kBelow1711},
  };
  for (const Case& c : cases) {
    // A black-and-white page, where every row of the template shows.
    World w;
    w.pd.SetHeaderBit(214, 12, true);
    w.pd.SetHeaderBit(214, 25, false);
    w.Main()->Color.wColorMode = kBlackAndWhite;
    SetHeaderField(w, 194, 26, 0xF, c.dwModelClass);
    SetHeaderField(w, 194, 5, 0xF, c.dwDeviceClass);
    // A family past four bits is the model number's (+250 with +198 bit 30).
    SetHeaderField(w, 194, 9, 0xF, c.dwFamily & 0xF);
    w.pd.SetHeaderBit(198, 30, c.dwFamily > 15);
    w.pd.SetHeaderWord(250, static_cast<WORD>(c.dwFamily));
    ASSERT_TRUE(w.Open()) << c.what;
    ASSERT_EQ(Mode(w), kBlackAndWhite) << c.what;
    const RECT grays = RectOf(w, kPrintGraysCheck), opt2 = RectOf(w, kImageOption2Check),
               o1711 = RectOf(w, kOption1711Check), o1710 = RectOf(w, kOption1710Check), before = RectOf(w, c.id);
    c.run(w.tab);
    const RECT after = RectOf(w, c.id);
    LONG dy = 0;
    switch (c.kind) {
      case Case::kByPrintGraysGap: dy = grays.top - opt2.top; break;
      case Case::kBy1711Gap: dy = opt2.top - o1711.top; break;
      case Case::kBy1711GapAbs: dy = std::abs(opt2.top - o1711.top); break;
      case Case::kOverprintRowAndHalf: dy = (opt2.top - o1710.top) * 3 / 2; break;
      case Case::kOverprintRow: dy = opt2.top - o1710.top; break;
      case Case::kBelow1711: dy = o1711.bottom + 5 - before.top; break;
    }
    ASSERT_NE(dy, 0) << c.what << ": the row must move";
    EXPECT_EQ(after.top - before.top, dy) << c.what;
    EXPECT_EQ(after.left, before.left) << c.what;
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top) << c.what;
  }
  // Shown again after hidden: 1711 goes back down by the box's height and 4.
  World w;
  w.Main()->Color.wColorMode = kBlackAndWhite;
  ASSERT_TRUE(w.Open());
  w.tab->HideImageOption2();
  const RECT hidden = RectOf(w, kOption1711Check), opt2 = RectOf(w, kImageOption2Check);
  w.tab->ShowImageOption2();
  EXPECT_TRUE(w.Visible(kImageOption2Check));
  EXPECT_EQ(RectOf(w, kOption1711Check).top - hidden.top, (opt2.bottom - opt2.top) + 4);
}

}  // namespace

namespace {

using namespace imaging;
using namespace imgtest;

// The preview panel on a medium-DPI screen moves its "Show preview" check
// box 10 pixels to the left: at the screen's 120 dots per inch the
// template's dialog units put it far enough right for that; only a
// medium-DPI answer on a 96-dpi screen leaves it at the panel's edge.
TEST(ImagingLayout, ThePanelsPreviewToggleOnAMediumDpiScreen) {
  struct Row {
    const char* dpi;
    bool inside;
  };
  const Row rows[] = {{"120", true}, {"96", false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.dpi);
    zv::settings::ScopedSetting dpi(zv::screen::kDpiSetting, r.dpi);
    World w;
    w.pd.bMediumDpi = true;
    ASSERT_TRUE(w.Open());
    auto* pPanel = static_cast<CPanelDlg*>(GetPropA(w.hSheet, CPanelDlg::kPanelProperty));
    ASSERT_NE(pPanel, nullptr);
    HWND hPanel = pPanel->GetPanelWindow();
    HWND hToggle = hPanel ? GetDlgItem(hPanel, 5126) : nullptr;
    ASSERT_NE(hToggle, nullptr);
    RECT rc{};
    GetWindowRect(hToggle, &rc);
    MapWindowPoints(nullptr, hPanel, reinterpret_cast<POINT*>(&rc), 2);
    EXPECT_EQ(rc.left >= 0, r.inside) << "left " << rc.left;
  }
}

}  // namespace
