// The Quick Print page's construction: its template by language, the GUI
// description by language and its tiles, the sheet's panel, the buttons by
// sheet state, the pages-per-sheet tile in the duplex tile's place and the
// lock button; PNG snapshots of the page.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/password_cipher.h"
#include "framework/xml_handler.h"
#include "platform/spooler.h"
#include "qp_fixture.h"
#include "uifeat/panel_dlg.h"

namespace {

using qptest::World;

DWORD Bit(int n) { return 1u << n; }

std::u16string FirstShown(CControlSetQuickPrint* tab) {
  for (const auto& item : tab->ItemControls().Items())
    if (item && item->bShown) return item->szName;
  return u"";
}

int ShownCount(CControlSetQuickPrint* tab) {
  int n = 0;
  for (const auto& item : tab->ItemControls().Items())
    if (item && item->bShown) ++n;
  return n;
}

TEST(QuickPrintPage, ChoosesItsTemplateByLanguage) {
  struct Row {
    WORD lang;
    bool override;      // setup +252 with the language at +256
    WORD overrideLang;
    UINT expected;      // 0: the Vista, wide or classic choice of the system
    bool rtl;
    bool overrideKept;  // +252 after the choice
  };
  World probe;
  ASSERT_TRUE(probe.Make());
  const bool win10 = probe.tab->IsWin10OrLater();
  const UINT general = probe.tab->IsWinVistaOrLater() ? 11746u : 11232u;
  const Row rows[] = {
      {0x0401, false, 0, 11752, true, false},  {0x040D, false, 0, 11752, true, false},
      {0x0429, false, 0, 11752, true, false},  {0x0411, false, 0, 11750, false, false},
      {0x0412, false, 0, win10 ? 11747u : 11751u, false, false},
      {0x04C0, false, 0, 11749, false, false}, {0x04C1, false, 0, win10 ? 11747u : 11748u, false, false},
      {0x0406, false, 0, 11232, false, false}, {0x0409, false, 0, general, false, false},
      {0x0407, false, 0, general, false, false},
      // An override of the UI language: taken for German, dropped for Japanese.
      {0x0407, true, 0x0406, 11232, false, true}, {0x0411, true, 0x0406, 11750, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "language " << std::hex << r.lang);
    World w;
    ASSERT_TRUE(w.Make());
    w.pd.wLanguage = r.lang;
    w.pd.setup.bUserSetChange = r.override ? 1 : 0;
    w.pd.setup.dwUserLangID = r.overrideLang;
    EXPECT_EQ(w.tab->ChooseTemplate(), r.expected);
    EXPECT_EQ(w.tab->IsRtlLayout(), r.rtl);
    EXPECT_EQ(w.pd.setup.bUserSetChange != 0, r.overrideKept);
    EXPECT_EQ(w.tab->Language(), r.override && r.overrideKept ? r.overrideLang : r.lang);
  }
}

TEST(QuickPrintPage, LoadsTheDescriptionOfItsLanguage) {
  struct Row {
    WORD lang;
    const char16_t* first;  // the first tile shown
    int shown;
  };
  // Korean puts duplex first; the right-to-left description reverses the
  // items and shows four of them, punch, staple, toner save and pages per
  // sheet: the model staples and punches at its finisher tray (not
  // installed, so those two tiles are shown but take no click).
  const Row rows[] = {{0x0409, u"Orientation", 5}, {0x0412, u"Duplex", 5}, {0x040D, u"Punch", 4}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "language " << std::hex << r.lang);
    World w;
    w.pd.wLanguage = r.lang;
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(FirstShown(w.tab), std::u16string(r.first));
    EXPECT_EQ(ShownCount(w.tab), r.shown);
    if (r.lang == 0x040D) {
      EXPECT_NE(GetWindowLongW(w.Page(), GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
      w.Snapshot("quickprint_hebrew");
    }
  }
}

// The stand-in's default description with only the named items, in the
// order given.
std::string DefaultDescriptionWith(const std::vector<std::string>& names) {
  const void* pData = nullptr;
  DWORD cb = 0;
  EXPECT_TRUE(ZvXMLHandler::LoadResourceData(tabtest::ResourceModule(), kQpDescription, u"XML", &pData, &cb));
  const std::string all = pData ? std::string(static_cast<const char*>(pData), cb) : std::string();
  const size_t first = all.find("<GroupBox "), close = all.rfind("</Window>");
  if (first == std::string::npos || close == std::string::npos) return {};
  std::string out = all.substr(0, first);
  for (const std::string& name : names) {
    const size_t at = all.find("<GroupBox name=\"" + name + "\">");
    const size_t stop = at == std::string::npos ? at : all.find("</GroupBox>", at);
    EXPECT_NE(stop, std::string::npos) << name;
    if (stop != std::string::npos) out += all.substr(at, stop + 11 - at) + "\n";
  }
  return out + all.substr(close);
}

// With "IsExternalData" 1 the page's tiles come from the description file
// beside the printer's configuration file, never from the resource: a
// description of two tiles gives those two in its order; a missing or
// malformed file leaves a working page without tiles.
TEST(QuickPrintPage, AnExternalDescriptionGivesTheTilesOrNoneWhenMissingOrMalformed) {
  constexpr char16_t kDriver[] = u"Morvade Quick Print Test Driver";
  constexpr char16_t kPrinter[] = u"Quick Print Description Printer";
  ASSERT_TRUE(zv::spooler::AddPrinterDriver(kDriver, u"VQUC84RE.DLL", u"AB1234.XML", u"VQUU84RE.DLL", {}));
  ASSERT_TRUE(zv::spooler::AddPrinter(kPrinter, kDriver, u"LPT1:"));
  HANDLE hPrinter = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &hPrinter, nullptr));
  const std::u16string file = zv::spooler::DriverDirectory() + u"\\VQDG84RE.xml";

  const std::string twoTiles = DefaultDescriptionWith({"Duplex", "Orientation"});
  ASSERT_NE(twoTiles.find("name=\"Orientation\""), std::string::npos);
  struct Row {
    const char* what;
    const char* bytes;  // null: no file
    std::vector<INT> shown, absent;  // tile ids
    const char16_t* first;
  };
  const Row rows[] = {
      {"no file", nullptr, {}, {1944, 1946}, u""},
      {"malformed", "<Window", {}, {1944, 1946}, u""},
      {"two tiles", twoTiles.c_str(), {1946, 1944}, {1986, 1008, 1963}, u"Duplex"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    DeleteFileW(file.c_str());
    if (r.bytes) {
      HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      ASSERT_NE(h, INVALID_HANDLE_VALUE);
      DWORD written = 0;
      const DWORD cb = static_cast<DWORD>(std::strlen(r.bytes));
      const BOOL ok = WriteFile(h, r.bytes, cb, &written, nullptr);
      CloseHandle(h);
      ASSERT_TRUE(ok && written == cb);
    }
    World w;
    w.pd.hPrinter = hPrinter;
    w.pd.SetDword("IsExternalData", 1);
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(FirstShown(w.tab), std::u16string(r.first));
    EXPECT_EQ(ShownCount(w.tab), static_cast<int>(r.shown.size()));
    EXPECT_EQ(w.tab->ItemControls().NoItemShown(), r.shown.empty());
    for (INT id : r.shown) EXPECT_TRUE(w.Visible(id)) << id;
    for (INT id : r.absent) EXPECT_EQ(w.Item(id), nullptr) << id;
    // The shown tiles keep the file's order, left to right.
    if (r.shown.size() == 2) {
      EXPECT_LT(w.ItemRect(r.shown[0]).left, w.ItemRect(r.shown[1]).left);
      w.Snapshot("quickprint_external_two_tiles");
    }
    if (r.shown.empty()) {
      // Without tiles the profile area moves to the top of the page and the
      // restore button goes.
      EXPECT_FALSE(w.Visible(kQpRestoreDefaults));
      RECT nine{0, 9, 0, 9};
      MapDialogRect(w.Page(), &nine);
      EXPECT_EQ(w.ItemRect(kQpProfileLabel).top, nine.top);
    }
    EXPECT_TRUE(w.tab->DeActivate(0));
  }
  DeleteFileW(file.c_str());
  ClosePrinter(hPrinter);
  zv::spooler::DeletePrinter(std::u16string_view(kPrinter));
}

TEST(QuickPrintPage, MakesTheSheetsPanelAndGrowsTheSheetForIt) {
  World w;
  ASSERT_TRUE(w.Make());
  RECT before{};
  GetWindowRect(w.hSheet, &before);
  w.tab->SetState(1);
  ASSERT_TRUE(w.tab->Show(w.hPage));
  auto* panel = static_cast<CPanelDlg*>(GetPropA(w.hSheet, CPanelDlg::kPanelProperty));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel, w.tab->Panel());
  RECT after{};
  GetWindowRect(w.hSheet, &after);
  EXPECT_GT(after.bottom - after.top, before.bottom - before.top);
  // The OK button sits below the panel.
  RECT host{}, ok{};
  GetWindowRect(GetParent(panel->GetPanelWindow()) == w.hSheet ? panel->GetPanelWindow()
                                                                 : GetParent(panel->GetPanelWindow()),
                &host);
  GetWindowRect(GetDlgItem(w.hSheet, IDOK), &ok);
  EXPECT_GE(ok.top, host.bottom);
  // Shown again, the page takes the same panel.
  ASSERT_TRUE(w.tab->Show(w.hPage));
  EXPECT_EQ(GetPropA(w.hSheet, CPanelDlg::kPanelProperty), panel);
}

// The sheet grown for the panel stays inside the work area: the desktop
// less a visible task bar's side. A sheet near an edge is shifted, keeping
// its grown size.
TEST(QuickPrintPage, TheGrownSheetIsPushedInsideTheWorkArea) {
  RECT desk{};
  GetWindowRect(GetDesktopWindow(), &desk);
  struct Row {
    const char* what;
    LONG x, y;         // the sheet's place, from the desktop's bottom right when negative
    int tray;          // 0 none, 1 task bar at the bottom, 2 at the right, 3 at the top
    bool moved;
  };
  const Row rows[] = {
      {"room below", 10, 10, 0, false},
      {"at the bottom edge", 10, -430, 0, true},
      {"past the right edge", -300, 10, 0, true},
      {"above a task bar at the bottom", 10, -470, 1, true},
      {"beside a task bar at the right", -520, 10, 2, true},
      {"under a task bar at the top", 10, 0, 3, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    HWND hTray = nullptr;
    RECT work = desk;
    if (r.tray) {
      RECT t = desk;
      if (r.tray == 1) t.top = desk.bottom - 40, work.bottom = t.top;
      if (r.tray == 2) t.left = desk.right - 60, work.right = t.left;
      if (r.tray == 3) t.bottom = desk.top + 40, work.top = t.bottom;
      hTray = qptest::MakeWindow(u"Shell_TrayWnd", nullptr, WS_POPUP | WS_VISIBLE, t.left, t.top, t.right - t.left,
                                 t.bottom - t.top);
      ASSERT_NE(hTray, nullptr);
    }
    World w;
    ASSERT_TRUE(w.Make());
    RECT before{};
    GetWindowRect(w.hSheet, &before);
    const LONG cx = before.right - before.left, cy = before.bottom - before.top;
    const LONG x = r.x < 0 ? desk.right + r.x : r.x, y = r.y < 0 ? desk.bottom + r.y : r.y;
    SetWindowPos(w.hSheet, nullptr, x, y, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
    w.tab->SetState(1);
    ASSERT_TRUE(w.tab->Show(w.hPage));
    RECT after{};
    GetWindowRect(w.hSheet, &after);
    EXPECT_EQ(after.right - after.left, cx) << "the width is kept";
    EXPECT_GT(after.bottom - after.top, cy) << "grown for the panel";
    EXPECT_GE(after.left, work.left);
    EXPECT_GE(after.top, work.top);
    EXPECT_LE(after.right, work.right);
    EXPECT_LE(after.bottom, work.bottom);
    EXPECT_EQ(after.left != x || after.top != y, r.moved);
    if (hTray) DestroyWindow(hTray);
  }
}

TEST(QuickPrintPage, ThePagesPerSheetTileTakesTheDuplexTilesPlaceOnAModelWithoutDuplex) {
  World full;
  ASSERT_TRUE(full.Open());
  const RECT duplexPlace = full.ItemRect(1946);
  ASSERT_TRUE(full.Visible(1946));

  World w;
  w.pd.SetHeaderBit(190, 8, false);
  w.pd.SetHeaderBit(190, 16, false);
  w.pd.SetHeaderBit(198, 9, false);
  ASSERT_TRUE(w.Open());
  EXPECT_FALSE(w.Visible(1946));
  ASSERT_TRUE(w.Visible(1963));
  const RECT nup = w.ItemRect(1963);
  EXPECT_EQ(nup.left, duplexPlace.left);
  EXPECT_EQ(nup.top, duplexPlace.top);
  EXPECT_EQ(w.Main()->Duplex.wFlags & Bit(3), 0);
}

TEST(QuickPrintPage, TheButtonsFollowTheSheetState) {
  struct Row {
    BYTE state;
    bool restoreShown, customiseShown;
  };
  const Row rows[] = {{1, true, false}, {0, false, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "sheet state " << int(r.state));
    World w;
    w.manager.bPageMode = r.state;
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(w.Visible(kQpRestoreDefaults), r.restoreShown);
    EXPECT_EQ(w.Visible(kQpCustomise), r.customiseShown);
    // Settings equal to the defaults leave nothing to restore.
    EXPECT_FALSE(w.Enabled(kQpRestoreDefaults));
    if (!r.state) {
      // The customise button moves to the restore button's left edge.
      EXPECT_EQ(w.ItemRect(kQpCustomise).left, w.ItemRect(kQpRestoreDefaults).left);
    }
    // Without the profile module the profile list and its buttons go.
    for (INT id : {kQpProfileGroup, kQpProfileLabel, kQpProfileList, kQpApplyProfile}) EXPECT_FALSE(w.Visible(id)) << id;
  }
}

// On a medium-DPI screen the profile list is shortened and the apply button
// moved up by the offset of the screen size and the setup's language choice;
// on a large screen without a language choice English also moves the lock
// button (to the left only on a sheet with its restore button).
TEST(QuickPrintPage, OnAMediumDpiScreenTheProfileAreaShrinks) {
  struct Row {
    const char* what;
    LONG width, height;
    bool overrideOn;
    BYTE overrideLanguage;
    WORD language;
    BYTE state;
    int offset;
    POINT lockMove;
  };
  const Row rows[] = {
      {"1280 x 1024, no choice", 1280, 1024, false, 0, 0x0409, 1, -22, {0, 0}},
      {"1281 wide, English on the restore sheet", 1281, 1024, false, 0, 0x0409, 1, -22, {-145, 5}},
      {"1025 tall, English", 1280, 1025, false, 0, 0x0409, 0, -22, {0, 5}},
      {"large, German", 1600, 1200, false, 0, 0x0407, 1, -22, {0, 0}},
      {"large, chosen 5", 1600, 1200, true, 5, 0x0409, 1, -42, {0, 0}},
      {"large, chosen 14", 1600, 1200, true, 14, 0x0409, 1, -57, {0, 0}},
      {"large, chosen 7", 1600, 1200, true, 7, 0x0409, 1, -22, {0, 0}},
      {"small, chosen 5", 1024, 768, true, 5, 0x0409, 1, -57, {0, 0}},
      {"small, chosen 9", 1024, 768, true, 9, 0x0409, 1, -22, {0, 0}},
      // The chosen language is the page's language too.
      {"small, chosen 22", 1024, 768, true, 22, 0x0409, 1, -57, {0, 0}},
      {"small, chosen 6", 1024, 768, true, 6, 0x0409, 1, -45, {0, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    World plain, shrunk;
    for (World* w : {&plain, &shrunk}) {
      w->pd.wLanguage = r.language;
      w->pd.screenWidth = r.width;
      w->pd.screenHeight = r.height;
      w->pd.setup.bUserSetChange = r.overrideOn ? 1 : 0;
      w->pd.setup.dwUserLangID = r.overrideLanguage;
      w->manager.bPageMode = r.state;
    }
    shrunk.pd.bMediumDpi = true;
    ASSERT_TRUE(plain.Open());
    ASSERT_TRUE(shrunk.Open());
    const RECT list0 = plain.ItemRect(kQpProfileList), list1 = shrunk.ItemRect(kQpProfileList);
    EXPECT_EQ(list1.top, list0.top);
    EXPECT_EQ(list1.bottom - list1.top, list0.bottom - list0.top + r.offset);
    const RECT apply0 = plain.ItemRect(kQpApplyProfile), apply1 = shrunk.ItemRect(kQpApplyProfile);
    EXPECT_EQ(apply1.top, apply0.top + r.offset);
    EXPECT_EQ(apply1.bottom - apply1.top, apply0.bottom - apply0.top);
    const RECT lock0 = plain.ItemRect(kQpLockButton), lock1 = shrunk.ItemRect(kQpLockButton);
    EXPECT_EQ(lock1.left - lock0.left, r.lockMove.x);
    EXPECT_EQ(lock1.top - lock0.top, r.lockMove.y);
  }
}

TEST(QuickPrintPage, TheLockButtonShowsWhenALockedTileIsShownAndAPasswordIsStored) {
  struct Row {
    const char* name;
    bool password;
    DWORD locks;
    SHORT order[3];  // stored tile order (item ids), 0: the description's
    bool shown;
  };
  const Row rows[] = {
      {"pages per sheet locked, tile shown", true, Bit(15) | Bit(20), {0, 0, 0}, true},
      {"no stored password", false, Bit(15) | Bit(20), {0, 0, 0}, false},
      {"the lock-button bit clear", true, Bit(15), {0, 0, 0}, false},
      {"pages per sheet locked, tile not shown", true, Bit(15) | Bit(20), {1, 2, 3}, false},
      {"nothing locked", true, Bit(20), {0, 0, 0}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    World w;
    if (r.password) {
      std::vector<BYTE> field(32, 0);
      ASSERT_TRUE(WriteStoredPassword(field.data(), 32, "secret"));
      w.pd.values["IDTPassword"] = field;
    }
    w.pd.Locks() |= r.locks;
    for (int i = 0; i < 3; ++i) w.Main()->QuickPrintControlIds[i] = r.order[i];
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(w.tab->IsLockShown(), r.shown);
    EXPECT_EQ(w.Visible(kQpLockButton), r.shown);
  }
}

TEST(QuickPrintPage, OnTheMonochromeModelTheColourTileIsNotShown) {
  World w(qptest::kMonoModel);
  ASSERT_TRUE(w.Open());
  BYTE shown[24] = {};
  w.tab->GetShownItems(shown, sizeof(shown));
  EXPECT_EQ(shown[kQpQuality], 0);
  EXPECT_EQ(shown[kQpOrientation], 1);
  EXPECT_FALSE(w.tab->IsColorSelectable());
  EXPECT_FALSE(w.Visible(kQpLeanPrintCheck));
  w.Snapshot("quickprint_mono");
}

TEST(QuickPrintPage, OnTheColourModelFiveTilesOfEightAreShown) {
  World w;
  ASSERT_TRUE(w.Open());
  BYTE shown[24] = {};
  w.tab->GetShownItems(shown, sizeof(shown));
  const BYTE expected[8] = {1, 1, 1, 1, 1, 0, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(shown[i], expected[i]) << i;
  EXPECT_TRUE(w.tab->IsColorSelectable());
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(w.Visible(kQpTileIds[i])) << i;
  w.Snapshot("quickprint_colour");
}

TEST(QuickPrintPage, TheSettingsSummaryBuildsTheTilesWithoutWindows) {
  World w;
  ASSERT_TRUE(w.Make());
  EXPECT_NE(w.tab->GetSettingNodes(), nullptr);
  EXPECT_FALSE(w.tab->ItemControls().Items().empty());
  EXPECT_EQ(w.tab->GetPageWindow(), nullptr);
  for (const auto& item : w.tab->ItemControls().Items()) EXPECT_EQ(item->pControl, nullptr);
  // The page shown later makes the windows of the same tiles.
  w.tab->SetState(1);
  ASSERT_TRUE(w.tab->Show(w.hPage));
  EXPECT_TRUE(w.Visible(1944));
}

TEST(QuickPrintPage, WithoutAPageHidingFails) {
  World w;
  ASSERT_TRUE(w.Make());
  EXPECT_FALSE(w.tab->Show(nullptr));
  EXPECT_FALSE(w.tab->IsChanged());
  EXPECT_FALSE(w.tab->Activate(0));
}

}  // namespace

// The colour-combination row of the stored combination (pdMain +4620):
// values 1 to 6 by the row table, any other value no row.
TEST(QuickPrintPage, ColourCombinationRowsOfTheStoredValue) {
  qptest::World w;
  ASSERT_TRUE(w.Open());
  const std::pair<WORD, INT> cases[] = {{1, 2}, {2, 1}, {3, 3}, {4, 0}, {5, 4}, {6, 5}, {0, -1}, {7, -1}, {0xFFFF, -1}};
  for (const auto& [value, row] : cases) {
    std::memcpy(reinterpret_cast<BYTE*>(w.Main()) + 4620, &value, sizeof(value));
    EXPECT_EQ(w.tab->GetColorCombinationIndex(), row) << value;
  }
}

// The item pictures fitted to the language's labels: the growth one more
// run of the rules gives each picture of the opened page.
TEST(QuickPrintPage, ItemPicturesByLanguage) {
  struct Case {
    const char* what;
    WORD language;
    const char* model;
    // Growth (dx, dy) of 1944, 1986, 1008, 1946, 1963.
    POINT grow[5];
  };
  const Case cases[] = {
      {"greek", 0x0408, qptest::kColourModel, {{15, -15}, {0, 10}, {0, 0}, {0, 10}, {0, 10}}},
      {"russian-colour", 0x0419, qptest::kColourModel, {{0, 0}, {0, -5}, {0, -7}, {0, -5}, {0, 7}}},
      {"russian-mono", 0x0419, qptest::kMonoModel, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 7}}},
      {"portuguese-brazil", 0x0416, qptest::kColourModel, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
      {"portuguese-portugal", 0x0816, qptest::kColourModel, {{0, 0}, {0, -15}, {0, 0}, {0, 0}, {0, 0}}},
      {"chinese", 0x00C0, qptest::kColourModel, {{0, 0}, {0, 0}, {0, 0}, {0, 15}, {0, 0}}},
      {"korean", 0x0412, qptest::kColourModel, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
      {"english", 0x0409, qptest::kColourModel, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
  };
  const INT ids[5] = {1944, 1986, 1008, 1946, 1963};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qptest::World w(c.model);
    w.pd.wLanguage = c.language;
    ASSERT_TRUE(w.Open());
    // The 9-point East Asian item fonts need labels taller than the
    // default stand-in description's 10 units (the Korean description has
    // labels of 11): no snapshot of the Chinese page.
    if ((c.language & 0xFF) != 0xC0) w.Snapshot(std::string("quickprint_pictures_") + c.what);
    auto size = [&](INT id) {
      RECT r{};
      if (HWND h = w.Item(id)) GetWindowRect(h, &r);
      return POINT{r.right - r.left, r.bottom - r.top};
    };
    POINT before[5];
    for (size_t i = 0; i < 5; ++i) before[i] = size(ids[i]);
    w.tab->AdjustPicturesForLanguage();
    for (size_t i = 0; i < 5; ++i) {
      if (!w.Item(ids[i])) continue;  // the model shows no such item
      const POINT after = size(ids[i]);
      EXPECT_EQ(after.x - before[i].x, c.grow[i].x) << ids[i];
      EXPECT_EQ(after.y - before[i].y, c.grow[i].y) << ids[i];
    }
  }
}
