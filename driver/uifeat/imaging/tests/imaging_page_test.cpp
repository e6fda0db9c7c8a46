// The Imaging page over the colour and monochrome fixture models: template
// choice, the life cycle, the colour-mode buttons with their print-grays and
// text-as-black rules, the locks that keep black and white, and the
// working copies written when the page is left.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/color_list_record.h"
#include "framework/modeldata/mdx_data.h"
#include "framework/password_cipher.h"
#include "layout/layout_tab.h"
#include "platform/msgbox.h"
#include "framework/modeldata/xml_parser.h"
#include "framework/settings/driver_control.h"
#include "settings_test_support.h"
#include "framework/printer_setup.h"
#include "imaging/imaging_tab.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser_controls.h"
#include "tests/tab_test_support.h"
#include "tests/idt_password_support.h"
#include "tests/tab_world.h"
#include "uifeat/main_control_sets.h"
#include "imaging_test_world.h"
#include "imaging_interface.h"

namespace {

using namespace imaging;
using namespace imgtest;


TEST(ImagingTemplate, ByLanguageAndSystem) {
  struct Row {
    BYTE lang;
    bool vista, win2000, win10;
    UINT id;
  };
  const Row rows[] = {{1, true, true, true, 11755},    {13, false, false, false, 11755}, {41, true, true, true, 11755},
                      {17, true, true, true, 11729},   {18, true, true, true, 11725},    {18, true, true, false, 11730},
                      {192, true, true, true, 11728},  {193, true, true, true, 11725},   {193, true, true, false, 11727},
                      {9, true, true, true, 11726},    {9, false, true, false, 11725},   {9, false, false, false, 11731}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << int(r.lang) << " " << r.vista << r.win2000 << r.win10);
    EXPECT_EQ(ImagingTemplateFor(r.lang, r.vista, r.win2000, r.win10), r.id);
  }
}

TEST(ImagingPage, IdsAndShow) {
  World w;
  ASSERT_TRUE(w.Make());
  EXPECT_EQ(w.tab->GetTabId(), 6003u);
  EXPECT_EQ(w.tab->GetPrivateDataId(), 60003u);
  EXPECT_FALSE(w.tab->Show(nullptr)) << "no page window yet";
  SIZE size{};
  w.tab->GetSize(&size);
  EXPECT_GT(size.cx, 0);
  EXPECT_FALSE(w.tab->IsInitialized()) << "GetSize makes the window only";
  ASSERT_TRUE(w.tab->Show(w.hPage));
  EXPECT_TRUE(w.tab->IsInitialized());
  EXPECT_FALSE(w.tab->Activate(0) == false);
}

TEST(ImagingPage, ColourModeClicksAndTheirRules) {
  World w;
  w.pd.SetHeaderBit(214, 12, true);  // auto colour offered
  ASSERT_TRUE(w.Open());
  ASSERT_TRUE(w.tab->IsColorCapable());
  EXPECT_TRUE(w.Visible(kAutoColorButton));
  w.Snapshot("colour-initial");
  // Black and white: image option 2 shows, print grays goes off.
  w.Main()->dwFlags |= 1u << 30;
  w.tab->DevModeChanged(&w.pd);
  w.Click(kMonoButton);
  EXPECT_EQ(Mode(w), kBlackAndWhite);
  EXPECT_FALSE(w.Main()->dwFlags & (1u << 30));
  EXPECT_TRUE(w.Visible(kImageOption2Check));
  w.Snapshot("black-and-white");
  // Auto colour: print grays on, text as black off.
  w.Main()->Graphics.wFlags |= 1u;
  w.tab->DevModeChanged(&w.pd);
  w.Click(kAutoColorButton);
  EXPECT_EQ(Mode(w), kAutoColor);
  EXPECT_TRUE(w.Main()->dwFlags & (1u << 30));
  EXPECT_FALSE(w.Main()->Graphics.wFlags & 1u);
  EXPECT_TRUE(w.Checked(kPrintGraysCheck));
  EXPECT_FALSE(w.Visible(kImageOption2Check));
  {
    // The row below takes the hidden check box's place; print grays, above
    // it, stays.
    RECT rGrays{}, rOption2{}, r1711{};
    GetWindowRect(w.Item(kPrintGraysCheck), &rGrays);
    GetWindowRect(w.Item(kImageOption2Check), &rOption2);
    GetWindowRect(w.Item(kOption1711Check), &r1711);
    EXPECT_EQ(r1711.top, rOption2.top);
    EXPECT_LT(rGrays.top, rOption2.top);
  }
  // Text as black turns auto colour into full colour.
  w.Click(kTextAsBlackCheck);
  EXPECT_EQ(Mode(w), kFullColor);
  EXPECT_TRUE(w.Main()->Graphics.wFlags & 1u);
  // Full colour chosen again changes nothing; from black and white it
  // switches print grays off.
  w.Click(kColorButton);
  EXPECT_EQ(Mode(w), kFullColor);
  EXPECT_TRUE(w.Main()->dwFlags & (1u << 30));
  w.Click(kMonoButton);
  w.Main()->dwFlags |= 1u << 30;
  w.tab->DevModeChanged(&w.pd);
  w.Click(kColorButton);
  EXPECT_EQ(Mode(w), kFullColor);
  EXPECT_FALSE(w.Main()->dwFlags & (1u << 30));
}

TEST(ImagingPage, LocksKeepBlackAndWhite) {
  struct Case {
    const char* name;
    bool lock, policy;
  };
  const Case cases[] = {{"black-and-white lock", true, false}, {"force-black policy", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    if (c.lock) w.pd.GetPrinterSetup()->sAdminFlags.dwFlags |= 1u << 7;
    if (c.policy) w.Main()->Vqpm.dwPolicyFlags |= 1u << 1;
    w.Main()->Color.wColorMode = 4;
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(Mode(w), kBlackAndWhite) << "auto colour becomes black and white";
    EXPECT_FALSE(w.Enabled(kColorButton));
    w.Click(kColorButton);
    EXPECT_EQ(Mode(w), kBlackAndWhite);
    if (c.lock) w.Snapshot("locked");
  }
}

TEST(ImagingPage, MonochromeModelShowsBlackAndWhiteOnly) {
  World w("ZV-M2130.xml");
  ASSERT_TRUE(w.Open());
  EXPECT_FALSE(w.tab->IsColorCapable());
  EXPECT_EQ(Mode(w), kBlackAndWhite);
  EXPECT_FALSE(w.Visible(kColorButton)) << "one colour mode: no buttons to choose from";
  EXPECT_FALSE(w.Visible(kMonoButton));
  w.Snapshot("monochrome");
}

TEST(ImagingPage, ReadOnlyPageChangesNothing) {
  World w;
  w.pd.bWrite = false;
  w.manager.bPageMode = 0;
  ASSERT_TRUE(w.Open());
  const WORD before = Mode(w);
  w.Click(before == kBlackAndWhite ? kColorButton : kMonoButton);
  w.Click(kTextAsBlackCheck);
  EXPECT_EQ(Mode(w), before);
  EXPECT_FALSE(w.Main()->Graphics.wFlags & 1u);
  w.Snapshot("read-only");
}

TEST(ImagingPage, DeActivateWritesTheWorkingCopies) {
  World w;
  ASSERT_TRUE(w.Open());
  w.Click(kMonoButton);
  SendMessageW(w.Item(kImageOption2Check), BM_SETCHECK, BST_CHECKED, 0);
  w.Click(kImageOption2Check);
  // Another writer of pdMain is overruled by the page's copies on leaving.
  w.Main()->Graphics.wFlags &= static_cast<WORD>(~(1u << 10));
  ASSERT_TRUE(w.tab->DeActivate(0));
  EXPECT_TRUE(w.Main()->Graphics.wFlags & (1u << 10));
  EXPECT_EQ(w.tab->SheetProc(), nullptr);
}

// ---- The page and the settings interface agree ----------------------------------------


TEST(ImagingAgreement, ColourModeThroughThePageAndThroughTheInterface) {
  struct Row {
    INT button;
    WORD mode;
  };
  const Row rows[] = {{kMonoButton, kBlackAndWhite}, {kColorButton, kFullColor}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mode);
    // Through the page, read by the interface.
    {
      World w;
      w.Main()->Color.wColorMode = r.mode == kFullColor ? kBlackAndWhite : kFullColor;
      ASSERT_TRUE(w.Open());
      w.Click(r.button);
      ASSERT_TRUE(w.tab->DeActivate(0));
      Interface i(w);
      INT nMode = -1, nOptions = -1;
      ASSERT_TRUE(i.dc.GetColorMode(&nMode, &nOptions));
      EXPECT_EQ(nMode, r.mode);
    }
    // Through the interface, read by the page.
    {
      World w;
      w.Main()->Color.wColorMode = r.mode == kFullColor ? kBlackAndWhite : kFullColor;
      {
        Interface i(w);
        ASSERT_TRUE(i.dc.SetColorMode(r.mode, 0));
      }
      ASSERT_TRUE(w.Open());
      EXPECT_TRUE(w.Checked(r.button));
    }
  }
}

TEST(ImagingAgreement, TextAsBlackThroughThePageAndThroughTheInterface) {
  {
    World w;
    ASSERT_TRUE(w.Open());
    w.Click(kTextAsBlackCheck);
    ASSERT_TRUE(w.tab->DeActivate(0));
    Interface i(w);
    BYTE b = 0;
    ASSERT_TRUE(i.dc.GetPrintTextAsBlack(&b));
    EXPECT_EQ(b, 1);
  }
  {
    World w;
    {
      Interface i(w);
      ASSERT_TRUE(i.dc.SetPrintTextAsBlack(TRUE));
    }
    ASSERT_TRUE(w.Open());
    EXPECT_TRUE(w.Checked(kTextAsBlackCheck));
  }
}

// The data of the chosen item of a list, -1 without a choice.
LONG ChosenData(World& w, INT id) {
  const LRESULT sel = SendMessageW(w.Item(id), CB_GETCURSEL, 0, 0);
  return sel < 0 ? -1 : static_cast<LONG>(SendMessageW(w.Item(id), CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
}

// Chooses the item with the data as a person does.
void ChooseData(World& w, INT id, LONG data) {
  const LRESULT n = SendMessageW(w.Item(id), CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i)
    if (SendMessageW(w.Item(id), CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data) {
      SendMessageW(w.Item(id), CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      SendMessageW(w.Page(), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(w.Item(id)));
      zv::ui::PumpUntilIdle();
      return;
    }
  ADD_FAILURE() << "no item with data " << data << " in list " << id;
}

TEST(ImagingAgreement, QualityPresetsThroughThePageAndThroughTheInterface) {
  for (LONG kind : {kQualityHigh, kQualityStandard, kQualityDraft}) {
    SCOPED_TRACE(kind);
    const LONG other = kind == kQualityStandard ? kQualityHigh : kQualityStandard;
    // Through the page, read by the interface.
    {
      World w;
      w.Main()->dwQualityMode = static_cast<DWORD>(other);
      ASSERT_TRUE(w.Open());
      ChooseData(w, kQualityList, kind);
      ASSERT_TRUE(w.tab->DeActivate(0));
      Interface i(w);
      QualityRecord r;
      ASSERT_TRUE(i.dc.GetPrintQuality(&r));
      EXPECT_EQ(r.nMode, kind);
    }
    // Through the interface, read by the page.
    {
      World w;
      w.Main()->dwQualityMode = static_cast<DWORD>(other);
      {
        Interface i(w);
        QualityRecord r;
        r.nMode = static_cast<INT>(kind);
        ASSERT_TRUE(i.dc.SetPrintQuality(&r));
      }
      ASSERT_TRUE(w.Open());
      EXPECT_EQ(ChosenData(w, kQualityList), kind);
    }
  }
}

// A list of the page and an accessor pair of the interface agree on a value:
// chosen on the page and left, the interface reads it; set through the
// interface, the page shows it chosen.
void ListAgreesWithTheInterface(const std::function<void(World&)>& setup, INT id, INT value,
                                const std::function<BOOL(CDriverControl&, INT*)>& get,
                                const std::function<BOOL(CDriverControl&, INT)>& set) {
  {
    World w;
    setup(w);
    ASSERT_TRUE(w.Open());
    ChooseData(w, id, value);
    ASSERT_TRUE(w.tab->DeActivate(0));
    Interface i(w);
    INT n = -1;
    ASSERT_TRUE(get(i.dc, &n));
    EXPECT_EQ(n, value);
  }
  {
    World w;
    setup(w);
    {
      Interface i(w);
      ASSERT_TRUE(set(i.dc, value));
    }
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(ChosenData(w, id), value);
  }
}

TEST(ImagingAgreement, TrappingThroughThePageAndThroughTheInterface) {
  // Trapping is offered for a PDL of the PostScript class.
  auto offer = [](World& w) {
    w.pd.SetHeaderBit(210, 22, true);
    w.pd.SetHeaderBit(214, 5, true);
    w.pd.GetPrinterSetup()->bPdlId = 3;
    w.Main()->wPdlId = 3;
    w.Main()->Trapping.wLevel = 0;
  };
  for (INT level : {1, 3, 4}) {
    SCOPED_TRACE(level);
    ListAgreesWithTheInterface(
        offer, kTrappingList, level, [](CDriverControl& dc, INT* n) { return dc.GetTrapping(n); },
        [](CDriverControl& dc, INT n) { return dc.SetTrapping(n); });
  }
}

TEST(ImagingAgreement, ColourListSelectionThroughThePageAndThroughTheInterface) {
  auto store = [](World& w) {
    StoreColourList(w, {1, 2, 3});
    w.Main()->Color.wColorMode = kFullColor;
    w.Main()->Color.dwColorCorrection = 1;
  };
  for (INT id : {2, 3}) {
    SCOPED_TRACE(id);
    ListAgreesWithTheInterface(
        store, kColorSettingsList, id, [](CDriverControl& dc, INT* n) { return dc.GetColorAdj(n); },
        [](CDriverControl& dc, INT n) { return dc.SetColorAdj(n); });
  }
}

}  // namespace

// ---- Lock icon ----------------------------------------------------------------------

namespace {

using namespace idttest;

void StorePassword(World& w, const char* text) { w.pd.printerValues["IDTPassword"] = StoredPassword(text); }

}  // namespace

TEST(ImagingLockIcon, ShownOnlyWhileAPasswordProtectsAColourLockThatCanBeLifted) {
  struct Case {
    const char* what;
    bool bPassword;
    DWORD dwLocks;
    DWORD dwLockWord;  // +1920
    BYTE bPageState;
    bool bShown;
  };
  const Case cases[] = {
      {"black-and-white lock, page state", true, kBit(7) | kBit(20), 0, 1, true},
      {"black-and-white lock, lock word bit 1", true, kBit(7) | kBit(20), kBit(1), 0, true},
      {"black-and-white lock, the password lock bit clear: gone at activation", true, kBit(7), 0, 1, false},
      {"black-and-white lock, neither: it cannot be lifted here", true, kBit(7) | kBit(20), 0, 0, false},
      {"lock without a password", false, kBit(7), 0, 1, false},
      {"password without a colour lock", true, kBit(15), 0, 1, false},
  };
  for (const Case& c : cases) {
    World w;
    if (c.bPassword) StorePassword(w, "idt-7");
    w.pd.GetPrinterSetup()->sAdminFlags.dwFlags = c.dwLocks;
    w.pd.GetPrinterSetup()->sAdminFlags3.dwFlags = c.dwLockWord;
    w.manager.bPageMode = c.bPageState;
    ASSERT_TRUE(w.Open()) << c.what;
    EXPECT_EQ(w.tab->LockIcon() != nullptr, c.bShown) << c.what;
    EXPECT_EQ(w.Visible(kLockIcon), c.bShown) << c.what;
    if (c.bShown && c.bPageState) w.Snapshot("lock-icon");
  }
}

TEST(ImagingLockIcon, TheRightPasswordLiftsTheLocksAndRefreshesThePage) {
  struct Case {
    const char* what;
    DialogAnswer answer;
    BYTE bPageState;
    bool bFromIcon;
    bool bUnlocked;
    int nDialogs;
    bool bWarning;
  };
  const Case cases[] = {
      {"right password, page state", {"idt-7", "idt-7", 1}, 1, true, true, 1, false},
      {"right password, no page state: black and white stays", {"idt-7", "idt-7", 1}, 0, true, true, 1, false},
      {"wrong password", {"idt-8", "idt-8", 1}, 1, true, false, 1, true},
      {"a prefix of the password", {"idt", "idt", 1}, 1, true, false, 1, true},
      {"cancelled", {"idt-7", "idt-7", 0}, 1, true, false, 1, false},
      {"a command of another control", {"idt-7", "idt-7", 1}, 1, false, false, 0, false},
  };
  for (const Case& c : cases) {
    World w;
    StorePassword(w, "idt-7");
    w.pd.GetPrinterSetup()->sAdminFlags.dwFlags = kAllLocks;
    w.pd.GetPrinterSetup()->sAdminFlags3.dwFlags = kBit(1) | kBit(4);
    w.manager.bPageMode = c.bPageState;
    w.Main()->Color.wColorMode = kFullColor;
    ASSERT_TRUE(w.Open()) << c.what;
    HWND hIcon = w.tab->LockIcon();
    ASSERT_NE(hIcon, nullptr) << c.what;
    EXPECT_EQ(Mode(w), kBlackAndWhite) << c.what << ": the lock keeps black and white";
    EXPECT_FALSE(w.Enabled(kColorButton)) << c.what;
    const BYTE b901 = w.Main()->bIdTrackingUnlocked, b1000 = w.Main()->bColorLockReleased;
    AnsweredDialogScope scope(c.answer);
    HWND hFrom = c.bFromIcon ? hIcon : w.Item(kTextAsBlackCheck);
    SendMessageW(w.Page(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hFrom), BN_CLICKED), reinterpret_cast<LPARAM>(hFrom));
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(g_answer.calls, c.nDialogs) << c.what;
    const PRINTER_SETUP* s = w.pd.GetPrinterSetup();
    if (c.bUnlocked) {
      const DWORD lifted = kLiftedLocks | (c.bPageState ? kBit(7) : 0u);
      EXPECT_EQ(s->sAdminFlags.dwFlags, kAllLocks & ~lifted) << c.what;
      EXPECT_EQ(w.tab->LockIcon(), nullptr) << c.what;
      EXPECT_FALSE(IsWindow(hIcon)) << c.what;
      EXPECT_EQ(w.Main()->bIdTrackingUnlocked, c.bPageState ? 1 : b901) << c.what;
      EXPECT_EQ(w.Main()->bColorLockReleased, c.bPageState ? 1 : b1000) << c.what;
      // The page was refreshed: without the black-and-white lock the colour
      // modes are offered again.
      EXPECT_EQ(w.Enabled(kColorButton), c.bPageState != 0) << c.what;
      if (c.bPageState) {
        w.Click(kColorButton);
        EXPECT_EQ(Mode(w), kFullColor) << c.what;
      }
    } else {
      EXPECT_EQ(s->sAdminFlags.dwFlags, kAllLocks) << c.what;
      EXPECT_EQ(w.tab->LockIcon(), hIcon) << c.what;
      EXPECT_EQ(w.Main()->bIdTrackingUnlocked, b901) << c.what;
      EXPECT_FALSE(w.Enabled(kColorButton)) << c.what;
    }
    // Nothing typed is put into the setup record, which may be saved.
    for (BYTE b : s->abReserved1356) ASSERT_EQ(b, 0) << c.what;
    const std::vector<zv::msgbox::Record> shown = zv::msgbox::Shown();
    ASSERT_EQ(shown.size(), c.bWarning ? 1u : 0u) << c.what;
    if (c.bWarning) {
      EXPECT_EQ(zv::Utf16ToUtf8(shown[0].text), "The password is incorrect. Please try again.") << c.what;
      EXPECT_EQ(zv::Utf16ToUtf8(shown[0].caption), "Unlock Password") << c.what;
    }
  }
}

// The lock icon's own keys and mouse: the hand, its tip, Enter asking for
// the password as a click does.
TEST(ImagingLockIcon, TheIconTakesEnterAndShowsTheHandAndItsTip) {
  for (bool bRight : {false, true}) {
    World w;
    StorePassword(w, "idt-7");
    w.pd.GetPrinterSetup()->sAdminFlags.dwFlags = kAllLocks;
    w.pd.GetPrinterSetup()->sAdminFlags3.dwFlags = kBit(1) | kBit(4);
    w.manager.bPageMode = 1;
    ASSERT_TRUE(w.Open());
    HWND hIcon = w.tab->LockIcon();
    ASSERT_NE(hIcon, nullptr);
    ASSERT_EQ(GetWindowLongPtrW(hIcon, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&CControlSetImagingv2::LockIconProc));
    EXPECT_EQ(SendMessageW(hIcon, WM_SETCURSOR, reinterpret_cast<WPARAM>(hIcon), HTCLIENT), 1);
    EXPECT_EQ(SendMessageW(hIcon, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2)), 0);
    SetFocus(hIcon);
    EXPECT_EQ(SendMessageW(hIcon, WM_GETDLGCODE, VK_RETURN, 0), static_cast<LRESULT>(DLGC_WANTALLKEYS));
    AnsweredDialogScope scope(bRight ? DialogAnswer{"idt-7", "idt-7", 1} : DialogAnswer{"idt-8", "idt-8", 1});
    SendMessageW(hIcon, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(g_answer.calls, 1) << bRight;
    if (bRight) {
      EXPECT_FALSE(IsWindow(hIcon));
      EXPECT_EQ(w.tab->LockIcon(), nullptr);
      EXPECT_EQ(w.pd.GetPrinterSetup()->sAdminFlags.dwFlags & kBit(7), 0u) << "the page state lifts the lock";
      EXPECT_TRUE(w.Enabled(kColorButton)) << "the page was entered again";
    } else {
      EXPECT_EQ(w.tab->LockIcon(), hIcon);
      EXPECT_EQ(w.pd.GetPrinterSetup()->sAdminFlags.dwFlags, kAllLocks);
      EXPECT_EQ(zv::msgbox::Shown().size(), 1u) << "the wrong password is told";
    }
  }
}

// ---- Dual colour --------------------------------------------------------------------

TEST(ImagingDualColor, PlaneCodesByListPlace) {
  const DWORD codes[] = {4, 2, 1, 3, 5, 6};
  for (INT i = 0; i < 6; ++i) {
    EXPECT_EQ(DualColorPlaneCode(i), codes[i]) << i;
    EXPECT_EQ(DualColorPlanePosition(codes[i]), i) << i;
  }
  EXPECT_EQ(DualColorPlaneCode(-1), 0u);
  EXPECT_EQ(DualColorPlaneCode(6), 0u);
  for (DWORD code : {0u, 7u, 0xFFFFFFFFu}) EXPECT_EQ(DualColorPlanePosition(code), -1) << code;
}

struct DualWorld : World {
  DualWorld(bool bOffered, BYTE bPdl, WORD wMode = kFullColor, DWORD dwPlane = 0) {
    pd.SetHeaderBit(214, 29, bOffered);
    pd.GetPrinterSetup()->bPdlId = bPdl;
    Main()->Color.wColorMode = wMode;
    Main()->dwDualColor = dwPlane;
  }
  INT Items() { return static_cast<INT>(SendMessageW(Item(kPlaneList), CB_GETCOUNT, 0, 0)); }
  INT Chosen() { return static_cast<INT>(SendMessageW(Item(kPlaneList), CB_GETCURSEL, 0, 0)); }
  void Choose(INT pos) {
    SendMessageW(Item(kPlaneList), CB_SETCURSEL, static_cast<WPARAM>(pos), 0);
    SendMessageW(Page(), WM_COMMAND, MAKEWPARAM(kPlaneList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(kPlaneList)));
    zv::ui::PumpUntilIdle();
  }
};

TEST(ImagingDualColor, OfferedByTheModelForPclXlAndPcl5cOnly) {
  struct Case {
    const char* what;
    bool bOffered;
    BYTE bPdl;
    WORD wStored;
    bool bShown, bEnabled;
    WORD wAfterEntry;
  };
  const Case cases[] = {
      {"PCL XL", true, 0, kFullColor, true, true, kFullColor},
      {"PCL5c", true, 1, kFullColor, true, true, kFullColor},
      {"PCL5e: a stored dual colour becomes full colour", true, 2, kDualColor, true, false, kFullColor},
      {"TPDL", true, 3, kDualColor, true, false, kFullColor},
      {"XPS: nothing of dual colour shows", true, 11, kFullColor, false, false, kFullColor},
      {"model without dual colour", false, 0, kFullColor, false, false, kFullColor},
  };
  for (const Case& c : cases) {
    DualWorld w(c.bOffered, c.bPdl, c.wStored);
    ASSERT_TRUE(w.Open()) << c.what;
    EXPECT_EQ(w.Visible(kDualColorButton), c.bShown) << c.what;
    EXPECT_EQ(w.Visible(kPlaneList), c.bShown) << c.what;
    EXPECT_EQ(w.Enabled(kDualColorButton), c.bEnabled) << c.what;
    EXPECT_FALSE(w.Enabled(kPlaneList)) << c.what << ": the colours only in dual colour";
    EXPECT_EQ(Mode(w), c.wAfterEntry) << c.what;
    w.Click(kDualColorButton);
    EXPECT_EQ(Mode(w), c.bEnabled ? WORD{kDualColor} : c.wAfterEntry) << c.what;
  }
}

TEST(ImagingDualColor, ChoosingTheColoursAndLeavingDualColour) {
  DualWorld w(true, 0, kFullColor, 0);
  w.Main()->Graphics.wFlags |= 1u;  // text as black
  ASSERT_TRUE(w.Open());
  EXPECT_TRUE(w.tab->TextAsBlack());
  w.Click(kDualColorButton);
  EXPECT_EQ(Mode(w), kDualColor);
  EXPECT_EQ(IsDlgButtonChecked(w.Page(), kDualColorButton), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(w.Items(), 6);
  EXPECT_TRUE(w.Enabled(kPlaneList));
  EXPECT_EQ(w.Chosen(), 0) << "a stored 0 is the first colours";
  EXPECT_EQ(w.Main()->dwDualColor, 4u);
  EXPECT_FALSE(w.tab->TextAsBlack()) << "dual colour prints no text as black";
  EXPECT_EQ(w.Main()->Graphics.wFlags & 1u, 0u);
  EXPECT_FALSE(w.Enabled(kTextAsBlackCheck));
  EXPECT_FALSE(w.Visible(kImageOption2Check));
  w.Choose(2);
  EXPECT_EQ(w.Main()->dwDualColor, 1u);
  w.Choose(5);
  EXPECT_EQ(w.Main()->dwDualColor, 6u);
  w.Snapshot("dual-colour");
  // Leaving and entering again keeps the colours.
  EXPECT_TRUE(w.tab->DeActivate(0));
  EXPECT_TRUE(w.tab->Activate(0));
  EXPECT_EQ(w.Chosen(), 5);
  w.Click(kColorButton);
  EXPECT_EQ(Mode(w), kFullColor);
  EXPECT_EQ(w.Items(), 0) << "the list is emptied outside dual colour";
  EXPECT_FALSE(w.Enabled(kPlaneList));
  EXPECT_TRUE(w.Enabled(kTextAsBlackCheck));
  EXPECT_EQ(w.Main()->dwDualColor, 6u) << "the colours stay stored";
}

TEST(ImagingDualColor, AStoredCodeOutsideTheListIsTheFirstColours) {
  for (DWORD code : {0u, 7u, 100u}) {
    DualWorld w(true, 1, kDualColor, code);
    ASSERT_TRUE(w.Open()) << code;
    EXPECT_EQ(Mode(w), kDualColor) << code;
    EXPECT_EQ(w.Chosen(), 0) << code;
    EXPECT_EQ(w.Main()->dwDualColor, 4u) << code;
  }
}

TEST(ImagingDualColor, ReadOnlyPageOffersNoDualColour) {
  DualWorld w(true, 0, kDualColor, 3);
  w.pd.bWrite = false;
  w.manager.bPageMode = 0;
  ASSERT_TRUE(w.Open());
  EXPECT_FALSE(w.Enabled(kDualColorButton));
  EXPECT_FALSE(w.Enabled(kPlaneList));
  EXPECT_EQ(w.Chosen(), 3);
  w.Choose(1);
  EXPECT_EQ(w.Main()->dwDualColor, 3u) << "the list is disabled; a command changes nothing";
}

// A page given another DEVMODE (a profile applied, another tab changing the
// colour mode) and entered again places its option rows where a new page
// over that DEVMODE does, whichever mode it showed before.
TEST(ImagingDualColor, AnotherDevModeEnteredPlacesTheRowsAsANewPage) {
  const INT rows[] = {kPrintGraysCheck, kImageOption2Check, kOption1711Check, kOption1710Check, kOverprintCheck,
                      kSuperResolutionCheck};
  auto places = [&](World& w) {
    std::vector<RECT> v;
    for (INT id : rows) {
      RECT r{};
      GetWindowRect(w.Item(id), &r);
      v.push_back(r);
    }
    return v;
  };
  auto world = [](WORD wMode) {
    auto w = std::make_unique<DualWorld>(true, 0, wMode, 4);
    w->pd.SetHeaderBit(214, 12, true);   // auto colour and print grays
    w->pd.SetHeaderBit(214, 25, false);  // check box 1711 offered
    return w;
  };
  const WORD modes[] = {kFullColor, kBlackAndWhite, kAutoColor, kDualColor};
  for (WORD to : modes) {
    auto fresh = world(to);
    ASSERT_TRUE(fresh->Open()) << to;
    ASSERT_EQ(Mode(*fresh), to);
    const std::vector<RECT> expected = places(*fresh);
    for (WORD from : modes) {
      auto w = world(from);
      ASSERT_TRUE(w->Open()) << from;
      ASSERT_EQ(Mode(*w), from);
      w->tab->DeActivate(0);
      w->Main()->Color.wColorMode = to;
      w->sets->DevModeChanged(&w->pd);
      w->tab->Activate(0);
      zv::ui::PumpUntilIdle();
      ASSERT_EQ(Mode(*w), to);
      const std::vector<RECT> got = places(*w);
      for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].top, expected[i].top) << "control " << rows[i] << ", mode " << from << " then " << to;
        EXPECT_EQ(got[i].left, expected[i].left) << "control " << rows[i] << ", mode " << from << " then " << to;
      }
      EXPECT_EQ(w->Visible(kOption1711Check), fresh->Visible(kOption1711Check)) << from << " then " << to;
    }
  }
}

// Entering takes the dual colour a DEVMODE given to the page holds before
// anything holds another colour mode: a page given dual colour without
// colours (a code outside the list) on a model that then keeps black and
// white (a monochrome model, the black-and-white lock, the policy) leaves
// with the first colours and without text as black, as a new page over
// that DEVMODE does.
TEST(ImagingDualColor, EnteringAfterAnotherDevModeTakesItsDualColourFirst) {
  struct Case {
    const char* what;
    bool bMonochromeModel;
    DWORD dwLocks;   // setup +16
    DWORD dwPolicy;  // pdMain +1816
  };
  const Case cases[] = {
      {"a monochrome model", true, 0, 0},
      {"the black-and-white lock", false, 1u << 7, 0},
      {"the black-and-white policy", false, 0, 1u << 1},
  };
  auto bytes = [](World& w) {
    const DEVMODEW* d = w.Dev();
    const BYTE* b = reinterpret_cast<const BYTE*>(d);
    return std::vector<BYTE>(b, b + d->dmSize + d->dmDriverExtra);
  };
  auto give = [](World& w, const Case& c) {
    w.Main()->Color.wColorMode = kDualColor;
    w.Main()->dwDualColor = 0;
    w.Main()->Graphics.wFlags |= 1u;  // text as black
    w.Main()->Vqpm.dwPolicyFlags = c.dwPolicy;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto world = [&c] {
      auto w = std::make_unique<DualWorld>(true, 0, kFullColor, 1);
      if (c.bMonochromeModel) w->pd.SetHeaderBit(190, 0, false);
      w->pd.GetPrinterSetup()->sAdminFlags.dwFlags |= c.dwLocks;
      return w;
    };
    auto fresh = world();
    give(*fresh, c);
    ASSERT_TRUE(fresh->Open());
    ASSERT_TRUE(fresh->tab->DeActivate(0));
    EXPECT_EQ(fresh->Main()->Color.wColorMode & 7u, kBlackAndWhite);
    EXPECT_EQ(fresh->Main()->dwDualColor, DualColorPlaneCode(0));

    auto w = world();
    ASSERT_TRUE(w->Open());
    ASSERT_TRUE(w->tab->DeActivate(0));
    give(*w, c);
    w->sets->DevModeChanged(&w->pd);
    ASSERT_TRUE(w->tab->Activate(0));
    zv::ui::PumpUntilIdle();
    ASSERT_TRUE(w->tab->DeActivate(0));
    EXPECT_EQ(w->Main()->dwDualColor, DualColorPlaneCode(0));
    EXPECT_EQ(w->Main()->Graphics.wFlags & 1u, fresh->Main()->Graphics.wFlags & 1u);
    EXPECT_EQ(w->Checked(kTextAsBlackCheck), fresh->Checked(kTextAsBlackCheck));
    EXPECT_TRUE(bytes(*w) == bytes(*fresh)) << "the DEVMODE differs from a new page's";
  }
}

// On a page that may not be edited the rules that enable the colour lists
// keep the lists off but enable their labels, which are outside the page's
// disable set: a page entered in full colour and given a DEVMODE of
// another colour mode shows the labels as a new page over that DEVMODE.
TEST(ImagingKeptPage, ALabelOfAColourListShowsAsOnANewPageWithoutWriting) {
  const INT labels[] = {kColorReproLabel, kColorSettingsLabel};
  const WORD modes[] = {kFullColor, kBlackAndWhite, 1, 3};
  for (WORD to : modes) {
    SCOPED_TRACE(testing::Message() << "colour mode " << to);
    World fresh;
    fresh.pd.bWrite = false;
    fresh.manager.bPageMode = 0;
    fresh.Main()->Color.wColorMode = to;
    ASSERT_TRUE(fresh.Open());
    ASSERT_FALSE(fresh.tab->Editable());

    World w;
    w.pd.bWrite = false;
    w.manager.bPageMode = 0;
    w.Main()->Color.wColorMode = kFullColor;
    ASSERT_TRUE(w.Open());
    ASSERT_TRUE(w.tab->DeActivate(0));
    w.Main()->Color.wColorMode = to;
    w.sets->DevModeChanged(&w.pd);
    ASSERT_TRUE(w.tab->Activate(0));
    zv::ui::PumpUntilIdle();
    for (INT id : labels) EXPECT_EQ(w.Enabled(id), fresh.Enabled(id)) << "label " << id;
  }
}

// ---- Colour reproduction on leaving --------------------------------------------------

TEST(ImagingColorReproduction, IndexesAndCodes) {
  const INT codes[] = {0, 1, 2, 3, 10, 11, -1, 12, 13, 14, 15};
  for (INT i = 0; i <= 10; ++i) {
    EXPECT_EQ(ColorReproductionCode(i), codes[i]) << i;
    if (codes[i] >= 0) {
      EXPECT_EQ(ColorReproductionIndexOf(1u, static_cast<WORD>(codes[i]), false), i) << i;
    }
  }
  EXPECT_EQ(ColorReproductionCode(11), -1);
  EXPECT_EQ(ColorReproductionIndexOf(0u, 12, false), kColorCorrectionIndex) << "+412 bit 0 clear: colour correction";
  EXPECT_EQ(ColorReproductionIndexOf(1u, 12, true), 0) << "code 12 with the fixed colour table";
  EXPECT_EQ(ColorReproductionIndexOf(1u, 4, false), 0) << "a code outside the table is the first item";
  EXPECT_EQ(ColorReproductionIndexOf(1u, 100, false), 0);
}

TEST(ImagingColorReproduction, DeActivateWritesTheReproductionOfTheColourMode) {
  struct Case {
    const char* what;
    DWORD dw412;
    WORD wColorTableId;
    WORD wMode;
    bool bSettingsLock;  // setup +16 bit 18
    DWORD dw412After;
    DWORD dw420After;
    WORD wColorTableIdAfter;
  };
  const Case cases[] = {
      {"colour correction (index 6): only +412 bit 0 goes, +678 stays", 0xEu, 13, kFullColor, false, 0xEu, 1, 13},
      {"a reproduction drops the correction options", 0xFu, 13, kFullColor, false, 1u, 0, 13},
      {"black and white reproduces with the first table", 0x1u, 13, kBlackAndWhite, false, 1u, 0, 0},
      {"black and white under the settings lock keeps its table", 0x1u, 13, kBlackAndWhite, true, 1u, 0, 13},
      {"a code outside the table is the first reproduction", 0x7u, 100, kFullColor, false, 1u, 0, 0},
  };
  for (const Case& c : cases) {
    World w;
    w.Main()->Color.dwColorCorrection = c.dw412;
    w.Main()->Color.dwMonitorSimulation = 1;
    w.Main()->wColorTableId = c.wColorTableId;
    w.Main()->Color.wColorMode = c.wMode;
    if (c.bSettingsLock) w.pd.GetPrinterSetup()->sAdminFlags.dwFlags |= 1u << 18;
    ASSERT_TRUE(w.Open()) << c.what;
    ASSERT_EQ(Mode(w), c.wMode) << c.what;
    EXPECT_TRUE(w.tab->DeActivate(0)) << c.what;
    EXPECT_EQ(w.Main()->Color.dwColorCorrection, c.dw412After) << c.what;
    EXPECT_EQ(w.Main()->Color.dwMonitorSimulation, c.dw420After) << c.what;
    EXPECT_EQ(w.Main()->wColorTableId, c.wColorTableIdAfter) << c.what;
  }
}

// Under the settings lock the imaging settings are held at their defaults
// (+412 bits 0-3 = 1, reproducing) before the page reads them back: a page
// told of a DEVMODE with colour correction chosen (+412 bit 0 clear) and
// entered again leaves with the same DEVMODE as a new page over it.
TEST(ImagingColorReproduction, SettingsLockHoldsADevModeGivenToAnOpenPage) {
  struct Case {
    const char* what;
    DWORD dw412;
    WORD wColorTableId;
  };
  const Case cases[] = {
      {"colour correction chosen", 0x0u, 0},
      {"colour correction with its options", 0xEu, 13},
      {"colour correction with the outline option", 0x8u, 2},
  };
  auto bytes = [](World& w) {
    const DEVMODEW* d = w.Dev();
    const BYTE* b = reinterpret_cast<const BYTE*>(d);
    return std::vector<BYTE>(b, b + d->dmSize + d->dmDriverExtra);
  };
  auto give = [](World& w, const Case& c) {
    w.Main()->Color.dwColorCorrection = c.dw412;
    w.Main()->wColorTableId = c.wColorTableId;
  };
  for (const Case& c : cases) {
    World fresh;
    fresh.pd.GetPrinterSetup()->sAdminFlags.dwFlags |= 1u << 18;
    give(fresh, c);
    ASSERT_TRUE(fresh.Open()) << c.what;
    ASSERT_TRUE(fresh.tab->DeActivate(0)) << c.what;
    EXPECT_EQ(fresh.Main()->Color.dwColorCorrection & 0xFu, 1u) << c.what;

    World w;
    w.pd.GetPrinterSetup()->sAdminFlags.dwFlags |= 1u << 18;
    ASSERT_TRUE(w.Open()) << c.what;
    ASSERT_TRUE(w.tab->DeActivate(0)) << c.what;
    give(w, c);
    w.sets->DevModeChanged(&w.pd);
    ASSERT_TRUE(w.tab->Activate(0)) << c.what;
    zv::ui::PumpUntilIdle();
    const LRESULT sel = SendDlgItemMessageW(w.Page(), kColorReproList, CB_GETCURSEL, 0, 0);
    EXPECT_NE(SendDlgItemMessageW(w.Page(), kColorReproList, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0),
              kColorCorrectionIndex)
        << c.what << ": the list shows the held reproduction";
    ASSERT_TRUE(w.tab->DeActivate(0)) << c.what;
    EXPECT_EQ(w.Main()->Color.dwColorCorrection & 0xFu, 1u) << c.what;
    EXPECT_EQ(w.Main()->wColorTableId, fresh.Main()->wColorTableId) << c.what;
    EXPECT_TRUE(bytes(w) == bytes(fresh)) << c.what << ": the DEVMODE differs from a new page's";
  }
}

// ---- Entering and leaving after another DEVMODE -------------------------------------------

// A page told of another DEVMODE (its resolution no longer the custom
// entry's) and entered again keeps the custom entry a new page over that
// DEVMODE takes from pdMain (+536), not the DEVMODE's resolution.
TEST(ImagingKeptPage, AnotherDevModeKeepsTheCustomEntryOfANewPage) {
  auto bytes = [](World& w) {
    const DEVMODEW* d = w.Dev();
    const BYTE* b = reinterpret_cast<const BYTE*>(d);
    return std::vector<BYTE>(b, b + d->dmSize + d->dmDriverExtra);
  };
  for (SHORT dpi : {SHORT{0}, SHORT{300}, SHORT{1200}}) {
    auto give = [dpi](World& w) {
      w.Main()->dwCustomResolution = 600;
      w.Dev()->dmYResolution = dpi;
    };
    World fresh;
    give(fresh);
    ASSERT_TRUE(fresh.Open()) << dpi;
    ASSERT_TRUE(fresh.tab->DeActivate(0)) << dpi;

    World w;
    ASSERT_TRUE(w.Open()) << dpi;
    ASSERT_TRUE(w.tab->DeActivate(0)) << dpi;
    give(w);
    w.sets->DevModeChanged(&w.pd);
    ASSERT_TRUE(w.tab->Activate(0)) << dpi;
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(w.tab->Quality(kQualityCustom).nResolution, fresh.tab->Quality(kQualityCustom).nResolution) << dpi;
    ASSERT_TRUE(w.tab->DeActivate(0)) << dpi;
    EXPECT_EQ(w.Main()->dwCustomResolution, fresh.Main()->dwCustomResolution) << dpi;
    EXPECT_TRUE(bytes(w) == bytes(fresh)) << dpi << ": the DEVMODE differs from a new page's";
  }
}

// Under the settings lock (setup +16 bit 18) leaving holds the imaging
// settings at their defaults, whatever a DEVMODE given to the open page
// held.
TEST(ImagingKeptPage, LeavingUnderTheSettingsLockHoldsTheImagingDefaults) {
  // The monitor simulation's temperature: the page holds no working copy
  // of it, its default is 0x32.
  for (bool bLock : {true, false}) {
    World w;
    if (bLock) w.pd.GetPrinterSetup()->sAdminFlags.dwFlags |= 1u << 18;
    ASSERT_TRUE(w.Open()) << bLock;
    w.Main()->MonitorSim.wTemperature = 0x52;
    w.sets->DevModeChanged(&w.pd);
    ASSERT_TRUE(w.tab->DeActivate(0)) << bLock;
    EXPECT_EQ(w.Main()->MonitorSim.wTemperature, bLock ? 0x32 : 0x52) << "settings lock " << bLock;
  }
}

// ---- A DEVMODE given before the set-up ----------------------------------------------------

// Before its set-up a page told of a DEVMODE builds its quality table and
// writes the quality back into pdMain, then notes the change: the build
// after a note takes the custom entry's resolution from the DEVMODE's
// dmYResolution. The collection tells the page of its DEVMODE when it is
// made (no note yet: pdMain's +536 stays); a DEVMODE given again before the
// page is shown gives the custom entry its resolution, which the page then
// shows and leaves in +536.
TEST(ImagingDevModeBeforeSetUp, TheCustomEntryTakesTheResolutionOfADevModeGivenAgain) {
  struct Case {
    bool bGivenAgain;
    SHORT dpi;
    LONG expected;
  };
  const Case cases[] = {{false, 300, 600}, {true, 300, 300}, {true, 1200, 1200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "given again " << c.bGivenAgain << ", " << c.dpi << " dpi");
    World w;
    auto give = [&w, &c] {
      w.Main()->dwQualityMode = kQualityCustom;
      w.Main()->dwCustomResolution = 600;
      w.Dev()->dmYResolution = c.dpi;
    };
    if (!c.bGivenAgain) give();
    ASSERT_TRUE(w.Make());
    ASSERT_FALSE(w.tab->IsInitialized());
    if (c.bGivenAgain) {
      give();
      w.sets->DevModeChanged(&w.pd);
    }
    EXPECT_EQ(w.Main()->dwCustomResolution, static_cast<DWORD>(c.expected)) << "written back when told";
    ASSERT_TRUE(w.Open());
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(w.tab->Quality(kQualityCustom).nResolution, c.expected);
    ASSERT_TRUE(w.tab->DeActivate(0));
    EXPECT_EQ(w.Main()->dwCustomResolution, static_cast<DWORD>(c.expected));
    EXPECT_EQ(w.Main()->dwResolution, static_cast<DWORD>(c.expected)) << "the custom quality is the job's";
  }
}

// ---- The resets of a DEVMODE change ---------------------------------------------------------

// A DEVMODE given to the page, set up or not, is reset for the printer's
// PDL class: PDF (7) takes neither option 1710 (+428 bits 3 and 11) nor +16
// bit 18, turns TrueType "as device fonts" (3) into bitmaps for the East
// Asian UI languages and into download for the others, and turns a
// correction with +412 bit 3 into correction 1 without the monitor
// simulation, dropping reproductions 21 and 100 on model classes 4 to 6;
// XPS (11) takes no option 1711. Without the colour-mode option the
// LeanPrint level goes.
TEST(ImagingDevModeResets, ByPdlClassLanguageAndModelClass) {
  struct Case {
    const char* what;
    BYTE pdl;
    WORD language;       // the printer's UI language id
    DWORD userLanguage;  // the setup record's own language choice, 0 for none
    DWORD modelClass;    // model header +194 bits 26-29
    WORD ttBefore, ttAfter;
    DWORD correctionBefore, correctionAfter;  // +412
    DWORD monitorAfter;                       // +420, given as 1
    WORD tableBefore, tableAfter;             // +678
    WORD colorFlagsAfter;                     // +428, given as bits 3, 4, 5, 11 and 12
    bool deviceFontsBitAfter;                 // +16 bit 18, given set
    BYTE levelAfter;                          // +16 bits 20-23 and +550, given as 2
  };
  constexpr WORD kAllFlags = (1u << 3) | (1u << 4) | (1u << 5) | (1u << 11) | (1u << 12);
  constexpr WORD kNo1710 = kAllFlags & ~((1u << 3) | (1u << 11));
  constexpr WORD kNo1711 = kAllFlags & ~(1u << 4);
  const Case cases[] = {
      {"TPDL keeps all", 3, 0x0409, 0, 4, 3, 3, 0x0E, 0x0E, 1, 21, 21, kAllFlags, true, 2},
      {"PDF, English", 7, 0x0409, 0, 3, 3, 2, 0x0E, 0x01, 0, 21, 21, kNo1710, false, 2},
      {"PDF, Japanese", 7, 0x0411, 0, 3, 3, 1, 0x08, 0x01, 0, 21, 21, kNo1710, false, 2},
      {"PDF, Korean", 7, 0x0412, 0, 3, 3, 1, 0x08, 0x01, 0, 21, 21, kNo1710, false, 2},
      {"PDF, simplified Chinese", 7, 0x00C0, 0, 3, 3, 1, 0x08, 0x01, 0, 21, 21, kNo1710, false, 2},
      {"PDF, traditional Chinese", 7, 0x00C1, 0, 3, 3, 1, 0x08, 0x01, 0, 21, 21, kNo1710, false, 2},
      {"PDF, German", 7, 0x0407, 0, 3, 3, 2, 0x08, 0x01, 0, 21, 21, kNo1710, false, 2},
      {"PDF, the user's Japanese", 7, 0x0409, 0x0411, 3, 3, 1, 0x08, 0x01, 0, 21, 21, kNo1710, false, 2},
      {"PDF, bitmap kept", 7, 0x0409, 0, 3, 1, 1, 0x08, 0x01, 0, 21, 21, kNo1710, false, 2},
      {"PDF, download kept", 7, 0x0411, 0, 3, 2, 2, 0x08, 0x01, 0, 21, 21, kNo1710, false, 2},
      {"PDF, correction without bit 3", 7, 0x0409, 0, 4, 3, 2, 0x06, 0x06, 1, 21, 21, kNo1710, false, 2},
      {"PDF, class 4, table 21", 7, 0x0409, 0, 4, 3, 2, 0x0A, 0x01, 0, 21, 0, kNo1710, false, 2},
      {"PDF, class 5, table 100", 7, 0x0409, 0, 5, 3, 2, 0x0C, 0x01, 0, 100, 0, kNo1710, false, 2},
      {"PDF, class 6, table 21", 7, 0x0409, 0, 6, 3, 2, 0x08, 0x01, 0, 21, 0, kNo1710, false, 2},
      {"PDF, class 6, table 15", 7, 0x0409, 0, 6, 3, 2, 0x08, 0x01, 0, 15, 15, kNo1710, false, 2},
      {"PDF, class 7, table 100", 7, 0x0409, 0, 7, 3, 2, 0x08, 0x01, 0, 100, 100, kNo1710, false, 2},
      {"XPS", 11, 0x0409, 0, 4, 3, 3, 0x0E, 0x0E, 1, 21, 21, kNo1711, true, 2},
      {"PCL XL: no LeanPrint on this model", 0, 0x0409, 0, 4, 3, 3, 0x0E, 0x0E, 1, 21, 21, kAllFlags, true, 0},
  };
  for (bool bSetUp : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (bSetUp ? ", set up" : ", not set up"));
      World w;
      w.pd.SetHeaderWord(296, 5);  // LeanPrint levels, for TPDL, PDF and XPS only
      BYTE* h = reinterpret_cast<BYTE*>(w.pd.GetModelHeader());
      ASSERT_NE(h, nullptr);
      DWORD w194 = 0;
      std::memcpy(&w194, h + 194, 4);
      w194 = (w194 & ~(0xFu << 26)) | (c.modelClass << 26);
      std::memcpy(h + 194, &w194, 4);
      w.pd.wLanguage = c.language;
      PRINTER_SETUP* s = w.pd.GetPrinterSetup();
      s->bPdlId = c.pdl;
      s->bUserSetChange = c.userLanguage ? 1 : 0;
      s->dwUserLangID = c.userLanguage;
      ASSERT_TRUE(bSetUp ? w.Open() : w.Make());
      ASSERT_EQ(w.tab->IsInitialized(), bSetUp);
      PDMAIN& m = *w.Main();
      w.Dev()->dmTTOption = static_cast<SHORT>(c.ttBefore);
      m.Color.dwColorCorrection = c.correctionBefore;
      m.Color.dwMonitorSimulation = 1;
      m.wColorTableId = c.tableBefore;
      m.Color.wFlags = kAllFlags;
      m.dwFlags |= 1u << 18;
      SetLeanPrintLevel(m, 2);
      m.LeanPrint.bLevel = 2;
      m.dwQualityMode = kQualityCustom;  // the quality written back keeps the level
      w.tab->DevModeChanged(&w.pd);
      EXPECT_EQ(w.Dev()->dmTTOption, static_cast<SHORT>(c.ttAfter));
      EXPECT_EQ(m.Color.dwColorCorrection, c.correctionAfter);
      EXPECT_EQ(m.Color.dwMonitorSimulation, c.monitorAfter);
      EXPECT_EQ(m.wColorTableId, c.tableAfter);
      EXPECT_EQ(m.Color.wFlags, c.colorFlagsAfter);
      EXPECT_EQ((m.dwFlags & (1u << 18)) != 0, c.deviceFontsBitAfter);
      EXPECT_EQ(GetLeanPrintLevel(m), c.levelAfter);
      EXPECT_EQ(m.LeanPrint.bLevel, c.levelAfter);
      if (bSetUp && c.pdl == 11) {
        // The working copy goes too: leaving the page writes 1711 off.
        ASSERT_TRUE(w.tab->DeActivate(0));
        EXPECT_FALSE(m.Color.wFlags & (1u << 4));
      }
    }
  }
}
