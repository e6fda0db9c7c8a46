// The Quick Print tab's operations: what DevModeChanged takes from an
// application's DEVMODE, what Activate repaints and sets up, the sheet's
// procedure while the page is active, the command routing and the lock
// button's password check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/password_cipher.h"
#include "modal_script.h"
#include "platform/msgbox.h"
#include "qp_fixture.h"
#include "uifeat/panel_dlg.h"

namespace {

using qptest::World;

constexpr DWORD kDmDuplexField = 0x1000;
constexpr DWORD kDmColorField = 0x0800;

DWORD Bit(int n) { return 1u << n; }

// The index of the first paper-source record with this source code.
INT SourceIndexOfCode(CApiPrinterData* pd, SHORT code) {
  const INT n = pd->GetMDRecordCount(5);
  for (INT i = 0; i < n; ++i) {
    ModelDataRecord* r = pd->GetMDRecord(5, static_cast<WORD>(i));
    SHORT v = 0;
    if (r) std::memcpy(&v, reinterpret_cast<BYTE*>(r) + 14, 2);
    if (r && v == code) return i;
  }
  return -1;
}

TEST(QuickPrintDevModeChanged, ASourceAbove9999CarriesAMediaType) {
  World w;
  ASSERT_TRUE(w.Make());
  const INT automatic = SourceIndexOfCode(&w.pd, 7);
  ASSERT_GT(automatic, 0) << "the colour model's automatic source is not its first record";
  w.Dev()->dmDefaultSource = 10005;
  w.Main()->Paper.wSourceIdx = 0;
  w.tab->DevModeChanged(&w.pd);
  EXPECT_EQ(w.Dev()->dmMediaType, 5u);
  EXPECT_EQ(w.Dev()->dmDefaultSource, 7);
  EXPECT_EQ(w.Main()->Paper.wSourceIdx, automatic);
}

// The application's duplex and colour choices.
struct DevModeRow {
  const char* name;
  DWORD fields;           // dmFields
  SHORT duplex;           // dmDuplex
  SHORT color;            // dmColor
  bool uniform;           // "ZvDuplexUniform" 1
  bool chrome;            // the host program is chrome.exe
  bool colourLock;        // setup +16 bit 7 (no release in +1000)
  WORD modeBefore;        // pdMain colour mode
  bool duplexAfter;       // pdMain +64 bit 0 (on before)
  WORD modeAfter;
};

TEST(QuickPrintDevModeChanged, TakesTheApplicationsDuplexAndColourChoices) {
  const DevModeRow rows[] = {
      {"no duplex field: duplex untouched", 0, 1, 1, false, false, false, 0, true, 0},
      {"simplex asked: duplex off", kDmDuplexField, 1, 1, false, false, false, 0, false, 0},
      {"simplex asked, uniform duplex: duplex kept", kDmDuplexField, 1, 1, true, false, false, 0, true, 0},
      {"another host asking black and white: mode kept", kDmDuplexField | kDmColorField, 2, 1, false, false, false,
       0, true, 0},
      {"chrome asking black and white", kDmDuplexField | kDmColorField, 2, 1, false, true, false, 0, true, 2},
      {"chrome asking colour", kDmDuplexField | kDmColorField, 2, 2, false, true, false, 2, true, 0},
      {"chrome asking colour under the colour lock", kDmDuplexField | kDmColorField, 2, 2, false, true, true, 0, true,
       2},
      {"chrome asking colour keeps grey", kDmDuplexField | kDmColorField, 2, 2, false, true, false, 4, true, 0},
      {"chrome without the duplex field: colour untouched", kDmColorField, 2, 1, false, true, false, 0, true, 0},
  };
  for (const DevModeRow& r : rows) {
    SCOPED_TRACE(r.name);
    World w;
    ASSERT_TRUE(w.Make());
    if (r.uniform) w.pd.SetDword("ZvDuplexUniform", 1);
    if (r.chrome) w.pd.processImage = u"C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe";
    if (r.colourLock) w.pd.Locks() |= Bit(7);
    PDMAIN* m = w.Main();
    m->Duplex.wFlags |= Bit(0) | Bit(3);
    m->Duplex.wDuplex = 2;
    m->Color.wColorMode = r.modeBefore;
    m->bColorLockReleased = 0;
    w.Dev()->dmFields = r.fields;
    w.Dev()->dmDuplex = r.duplex;
    w.Dev()->dmColor = r.color;
    w.tab->DevModeChanged(&w.pd);
    EXPECT_EQ((m->Duplex.wFlags & Bit(0)) != 0, r.duplexAfter);
    EXPECT_EQ(m->Color.wColorMode & 7, r.modeAfter);
  }
}

TEST(QuickPrintActivate, TakesTheSheetAndGivesItBackOnLeaving) {
  World w;
  ASSERT_TRUE(w.Open());
  const auto quickPrintProc = reinterpret_cast<LONG_PTR>(&CControlSetQuickPrint::SheetProc);
  EXPECT_EQ(GetWindowLongPtrW(w.hSheet, GWLP_WNDPROC), quickPrintProc);
  EXPECT_EQ(GetPropA(w.hSheet, "Tab_Hwnd"), static_cast<CAPIMainControlSet*>(w.tab));
  // A second activation does not subclass the sheet over itself.
  ASSERT_TRUE(w.tab->Activate(0));
  EXPECT_TRUE(w.tab->DeActivate(0));
  EXPECT_NE(GetWindowLongPtrW(w.hSheet, GWLP_WNDPROC), quickPrintProc);
  EXPECT_EQ(GetPropA(w.hSheet, "Tab_Hwnd"), nullptr);
  // The sheet still answers its messages.
  EXPECT_EQ(SendMessageW(w.hSheet, WM_GETTEXTLENGTH, 0, 0), 0);
}

// The tab base's panel-shown flag follows the sheet's panel at each
// activation.
TEST(QuickPrintActivate, TakesThePanelShownFlagFromThePanel) {
  World w;
  ASSERT_TRUE(w.Open());
  CPanelDlg* panel = w.tab->Panel();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->IsShown());
  EXPECT_TRUE(w.tab->IsPanelShown());
  for (const bool shown : {false, true, false}) {
    if (shown) panel->Show(); else panel->Hide();
    ASSERT_TRUE(w.tab->Activate(0));
    EXPECT_EQ(w.tab->IsPanelShown(), shown);
  }
}

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }


// What the page is asked to paint: a spy on the page window's procedure
// notes the update rectangle of each WM_PAINT.
WNDPROC g_pagePrev = nullptr;
std::vector<RECT> g_painted;
LRESULT PaintSpy(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_PAINT) {
    RECT r{};
    if (GetUpdateRect(hWnd, &r, FALSE)) g_painted.push_back(r);
  }
  return CallWindowProcW(g_pagePrev, hWnd, uMsg, wParam, lParam);
}

bool Meets(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Which of the 16 tile and state-picture rectangles an activation paints
// again (one bit each).
DWORD RepaintedAfter(World& w, UINT cause) {
  ValidateRect(w.Page(), nullptr);
  g_painted.clear();
  EXPECT_TRUE(w.tab->Activate(cause));
  zv::ui::PumpUntilIdle();
  DWORD slots = 0;
  for (int i = 0; i < 16; ++i)
    for (const RECT& r : g_painted)
      if (!Empty(w.tab->TileRect(i)) && Meets(r, w.tab->TileRect(i))) slots |= 1u << i;
  return slots;
}

TEST(QuickPrintActivate, ThePreviewSwitchRepaintsTheCollateTileOnly) {
  World w;
  // A model without the reverse-order choice: its check box below the
  // tiles stays hidden and is not painted either.
  w.pd.SetHeaderBit(190, 19, true);
  ASSERT_TRUE(w.Open());
  g_pagePrev = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(w.Page(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PaintSpy)));
  // The five shown tiles (0 to 4) and their state pictures (8 to 12).
  EXPECT_EQ(RepaintedAfter(w, 5126), (1u << 2) | (1u << 10));
  EXPECT_EQ(RepaintedAfter(w, 0), 0x1Fu | (0x1Fu << 8));
  SetWindowLongPtrW(w.Page(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_pagePrev));
}

TEST(QuickPrintActivate, SetsUpPdMainForThePage) {
  struct Row {
    const char* name;
    BYTE pdl;
    bool forced;      // duplex lock (setup +16 bit 14)
    BYTE keep;        // pdMain +1001
    bool available;   // pdMain +64 bit 3 before
    bool on;          // duplex on before
    WORD remembered;  // +1002
    WORD copies;
    bool onAfter;
    WORD modeAfter;
    WORD copiesAfter;
  };
  const Row rows[] = {
      {"plain: nothing changes", 0, false, 0, true, false, 0, 3, false, 1, 3},
      {"forced, kept, off: on with the remembered long edge", 0, true, 1, true, false, 1, 3, true, 2, 3},
      {"forced, kept, off: on with the remembered short edge", 0, true, 1, true, false, 3, 3, true, 3, 3},
      {"forced, not kept: stays off", 0, true, 0, true, false, 3, 3, false, 1, 3},
      {"PDL class 4: one copy", 4, false, 0, true, false, 0, 3, false, 1, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    World w;
    ASSERT_TRUE(w.Open());
    PDMAIN* m = w.Main();
    w.pd.setup.bPdlId = r.pdl;
    m->wPdlId = r.pdl;
    if (r.forced) w.pd.Locks() |= Bit(14);
    m->bKeepDuplex = r.keep;
    m->Duplex.wFlags = static_cast<WORD>((r.available ? Bit(3) : 0) | (r.on ? Bit(0) : 0));
    m->Duplex.wDuplex = 1;
    m->wRememberedDuplex = r.remembered;
    m->wCopies = r.copies;
    ASSERT_TRUE(w.tab->Activate(0));
    EXPECT_EQ((m->Duplex.wFlags & Bit(0)) != 0, r.onAfter);
    EXPECT_EQ(m->Duplex.wDuplex & 0x3FFF, r.modeAfter);
    EXPECT_EQ(m->wCopies, r.copiesAfter);
  }
}

TEST(QuickPrintCommands, TileCommandsActOnlyWhenClicked) {
  World w;
  ASSERT_TRUE(w.Open());
  // The tile-change step clears the profile commands.
  for (const auto& [code, expectEnabled] : {std::pair{1, true}, std::pair{0, false}}) {
    EnableWindow(w.Item(kQpEditProfile), TRUE);
    SendMessageW(w.Page(), WM_COMMAND, MAKEWPARAM(1944, code), reinterpret_cast<LPARAM>(w.Item(1944)));
    EXPECT_EQ(w.Enabled(kQpEditProfile), expectEnabled) << "notification " << code;
  }
}

// ---- The lock button ------------------------------------------------------------

// A Quick Print tab whose password dialog is the test's: it hands the
// typed text over in the entry, leaves it in the setup's old entry field as
// an older prompt did, and answers as told.
class PasswordTab : public CControlSetQuickPrint {
 public:
  static inline std::string typed;
  static inline INT answer = IDOK;
  static inline int runs = 0;
  INT RunIdTrackingPasswordDialog(HWND, IdtPasswordEntry* pEntry) override {
    ++runs;
    PRINTER_SETUP* s = GetPrinterData()->GetPrinterSetup();
    std::memset(s->abReserved1356, 0, 32);
    std::memcpy(s->abReserved1356, typed.data(), std::min<size_t>(typed.size(), 31));
    std::memcpy(pEntry->szTyped, typed.data(), std::min<size_t>(typed.size(), 31));
    std::memcpy(pEntry->szConfirmed, typed.data(), std::min<size_t>(typed.size(), 31));
    return answer;
  }
};

struct LockRow {
  const char* name;
  const char* stored;  // "IDTPassword" (nullptr: none)
  const char* typed;
  INT answer;
  bool granted;
  bool warning;
};

TEST(QuickPrintLockButton, AsksForThePasswordAndLiftsTheLocks) {
  const LockRow rows[] = {
      {"no stored password: no dialog", nullptr, "secret", IDOK, false, false},
      {"right password", "secret", "secret", IDOK, true, false},
      {"wrong password: warning, locks stay", "secret", "guess", IDOK, false, true},
      {"dialog cancelled", "secret", "secret", IDCANCEL, false, false},
  };
  for (const LockRow& r : rows) {
    SCOPED_TRACE(r.name);
    tabtest::TabFactories factories{{kTabIdQuickPrint, [](CMainControlSets*) -> CApiControlSet* {
                                       return new PasswordTab();
                                     }}};
    World w;
    PasswordTab::typed = r.typed;
    PasswordTab::answer = r.answer;
    PasswordTab::runs = 0;
    if (r.stored) {
      std::vector<BYTE> field(32, 0);
      ASSERT_TRUE(WriteStoredPassword(field.data(), 32, r.stored));
      w.pd.values["IDTPassword"] = field;
      ASSERT_TRUE(WriteStoredPassword(w.pd.setup.abGuiLockPassword, kSetupGuiLockPasswordWidth, r.stored));
    }
    // The pages-per-sheet lock with its lock button.
    w.pd.Locks() |= Bit(15) | Bit(20) | Bit(14);
    ASSERT_TRUE(w.Open());
    const std::vector<BYTE> keptBefore(w.pd.setup.abGuiLockPassword, w.pd.setup.abGuiLockPassword + 32);
    EXPECT_EQ(w.tab->IsLockShown(), r.stored != nullptr);
    zv::msgbox::Clear();
    zv::msgbox::ScriptAnswers({IDOK});
    SendMessageW(w.Page(), WM_COMMAND, MAKEWPARAM(kQpLockButton, 0), reinterpret_cast<LPARAM>(w.Item(kQpLockButton)));
    EXPECT_EQ(PasswordTab::runs, r.stored ? 1 : 0);
    EXPECT_EQ((w.pd.Locks() & Bit(15)) == 0, r.granted);
    EXPECT_EQ((w.pd.Locks() & Bit(14)) == 0, r.granted);
    EXPECT_EQ(w.tab->IsLockShown(), r.stored != nullptr && !r.granted);
    if (r.granted) {
      EXPECT_EQ(w.Main()->bIdTrackingUnlocked, 1);
    }
    const auto shown = zv::msgbox::Shown();
    ASSERT_EQ(shown.size(), r.warning ? 1u : 0u);
    if (r.warning) {
      EXPECT_EQ(shown[0].text, u"The password is incorrect. Please try again.");
      EXPECT_NE(shown[0].type & MB_ICONWARNING, 0u);
    }
    // The typed password never stays in the record; the kept lock password
    // stays as it was, in stored form.
    EXPECT_FALSE(HasNonZeroByte(w.pd.setup.abReserved1356, 32));
    EXPECT_EQ(std::vector<BYTE>(w.pd.setup.abGuiLockPassword, w.pd.setup.abGuiLockPassword + 32), keptBefore);
    if (r.stored) {
      EXPECT_TRUE(IsStoredForm(w.pd.setup.abGuiLockPassword, kSetupGuiLockPasswordWidth));
    }
    zv::msgbox::Clear();
  }
}

// The library's own password dialog behind the lock button: the right
// password lifts the locks, a wrong one gives message 3424, Cancel nothing;
// the typed text never reaches the setup record.
TEST(QuickPrintLockButton, ThePasswordDialogOfTheLibrary) {
  struct Case {
    const char* what;
    std::u16string typed;
    int button;
    bool granted;
    size_t boxes;
  };
  const Case cases[] = {
      {"right password", u"secret", IDOK, true, 0},
      {"wrong password", u"guess1", IDOK, false, 1},
      {"Cancel", u"secret", IDCANCEL, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    std::vector<BYTE> field(32, 0);
    ASSERT_TRUE(WriteStoredPassword(field.data(), 32, "secret"));
    w.pd.values["IDTPassword"] = field;
    w.pd.Locks() |= Bit(15) | Bit(20) | Bit(14);
    ASSERT_TRUE(w.Open());
    ASSERT_TRUE(w.tab->IsLockShown());
    zv::msgbox::Clear();
    zvtest::ModalScript script;
    script.Then([&](HWND dlg) {
      zv::ui::Click(GetDlgItem(dlg, zv::ui::kPasswordEdit));
      zv::ui::Type(c.typed);
      zv::ui::Click(GetDlgItem(dlg, c.button));
    });
    SendMessageW(w.Page(), WM_COMMAND, MAKEWPARAM(kQpLockButton, 0), reinterpret_cast<LPARAM>(w.Item(kQpLockButton)));
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(script.Pending(), 0u);
    EXPECT_EQ((w.pd.Locks() & Bit(15)) == 0, c.granted);
    EXPECT_EQ(w.tab->IsLockShown(), !c.granted);
    EXPECT_EQ(zv::msgbox::Shown().size(), c.boxes);
    const std::string typed = zv::Utf16ToUtf8(c.typed);
    const auto* bytes = reinterpret_cast<const char*>(&w.pd.setup);
    EXPECT_EQ(std::search(bytes, bytes + sizeof(PRINTER_SETUP), typed.begin(), typed.end()),
              bytes + sizeof(PRINTER_SETUP));
    zv::msgbox::Clear();
  }
}

TEST(QuickPrintLockButton, OtherControlsAreNotAskedFor) {
  World w;
  ASSERT_TRUE(w.Open());
  EXPECT_FALSE(w.tab->CheckControlAccess(w.Item(kQpCustomise)));
  EXPECT_FALSE(w.tab->CheckControlAccess(nullptr));
}

}  // namespace

namespace {

TEST(QuickPrintLifecycle, TheTabGoesWithItsWindowsAndGivesTheSheetBack) {
  World w;
  ASSERT_TRUE(w.Open());
  HWND page = w.Page();
  HWND tile = w.Item(1944);
  HWND dots = w.Item(50004);
  ASSERT_TRUE(IsWindow(tile));
  ASSERT_NE(GetPropA(w.hSheet, CPanelDlg::kPanelProperty), nullptr);
  // The collection deletes its tabs while the page is still active.
  w.sets.reset();
  w.tab = nullptr;
  EXPECT_FALSE(IsWindow(page));
  EXPECT_FALSE(IsWindow(tile));
  EXPECT_FALSE(IsWindow(dots));
  EXPECT_EQ(GetPropA(w.hSheet, CPanelDlg::kPanelProperty), nullptr);
  EXPECT_EQ(GetPropA(w.hSheet, "Tab_Hwnd"), nullptr);
  EXPECT_NE(GetWindowLongPtrW(w.hSheet, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&CControlSetQuickPrint::SheetProc));
  // The sheet goes on working.
  EXPECT_EQ(SendMessageW(w.hSheet, WM_GETTEXTLENGTH, 0, 0), 0);
}

}  // namespace

namespace {

TEST(QuickPrintDeActivate, WritesTheCollationAndThePdlBack) {
  struct Row {
    const char* name;
    bool collate;
    DWORD setupOptions;  // setup +8
    bool collateAfter;   // dmCollate
    bool driverCollates; // pdMain +16 bit 16
  };
  const Row rows[] = {
      {"collate on", true, 0, true, true},
      {"collate on with a host option", true, Bit(21), true, false},
      {"collate off", false, 0, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    World w;
    ASSERT_TRUE(w.Open());
    PDMAIN* m = w.Main();
    m->dwFlags = r.collate ? (m->dwFlags | Bit(7)) : (m->dwFlags & ~Bit(7));
    m->dwFlags &= ~Bit(16);
    w.pd.setup.dwOptionFlags = r.setupOptions;
    w.pd.setup.bPdlId = 3;
    m->wPdlId = 0;
    EXPECT_TRUE(w.tab->DeActivate(0));
    EXPECT_EQ(w.Dev()->dmCollate != 0, r.collateAfter);
    EXPECT_EQ((m->dwFlags & Bit(16)) != 0, r.driverCollates);
    EXPECT_EQ(m->wPdlId, 3);
  }
}

TEST(QuickPrintDeActivate, BeforeThePageIsBuiltThereIsNothingToLeave) {
  World w;
  ASSERT_TRUE(w.Make());
  EXPECT_FALSE(w.tab->DeActivate(0));
}

}  // namespace
