// The Quick Print page's customise dialog: the arrow buttons' states by the
// selections, moving, removing and adding rows, the default choice, what
// OK writes into the items and pdMain's quick-print control list (+956)
// and that Cancel writes nothing, the Japanese labels and the right-to-left
// template; and the round trip through the page's customise button to its
// tiles, with snapshots of the dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "modal_script.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser_listbox.h"
#include "qp_fixture.h"
#include "uifeat/edit_quick_print_dlg.h"

namespace {

using qptest::World;
using Dlg = CEditQuickPrintDlg;

// One item of a test list: its text, id, and shown position (-1: not
// shown); the default choice is the same unless given.
struct Row {
  UINT stringId;
  UINT id;
  INT position;
  INT defaultPosition = -2;  // -2: as position
  bool available = true;
};

DynamicGUIItemList MakeItems(const std::vector<Row>& rows) {
  DynamicGUIItemList items;
  for (const Row& r : rows) {
    auto p = std::make_unique<DynamicGUIItem>();
    p->uStringId = r.stringId;
    p->uId = r.id;
    p->uKind = kGuiGroupBox;
    p->nPosition = r.position;
    p->nDefaultPosition = r.defaultPosition == -2 ? r.position : r.defaultPosition;
    p->bShown = r.position >= 0 ? 1 : 0;
    p->bAvailable = r.available ? 1 : 0;
    p->dwStyle = 0x50000000u;
    items.push_back(std::move(p));
  }
  return items;
}

// Eight settings with texts of the stand-in: the first `shown` shown in
// list order, their ids 101 upwards.
std::vector<Row> Settings(int shown) {
  const UINT texts[] = {5920, 8426, 5922, 8482, 6211, 21, 455, 456};
  std::vector<Row> rows;
  for (int i = 0; i < 8; ++i) rows.push_back({texts[i], static_cast<UINT>(101 + i), i < shown ? i : -1});
  return rows;
}

HWND Avail(HWND dlg) { return GetDlgItem(dlg, Dlg::kAvailableList); }
HWND Shown(HWND dlg) { return GetDlgItem(dlg, Dlg::kShownList); }
bool On(HWND dlg, INT id) { return IsWindowEnabled(GetDlgItem(dlg, id)) != FALSE; }

void ClickRow(HWND list, int row) {
  RECT r{};
  ASSERT_NE(SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r)), LB_ERR);
  zv::ui::Click(list, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  zv::ui::PumpUntilIdle();
}

void Press(HWND dlg, INT id) {
  zv::ui::Click(GetDlgItem(dlg, id));
  zv::ui::PumpUntilIdle();
}

void SnapshotDialog(HWND dlg, const std::string& name) {
  RedrawWindow(dlg, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  zv::ui::PumpUntilIdle();
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::ui::SnapshotPixels(dlg, false, &pixels, &w, &h)) << name;
  const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
  zv::ui::SnapshotPaths paths = zv::ui::DefaultSnapshotPaths();
  paths.outputDir = ZV_QP_SNAPSHOT_DIR;
  EXPECT_FALSE(zv::ui::WriteSnapshotForReview("quickprint", name, view, paths).empty()) << name;
  for (const std::string& fault : zv::ui::LayoutFaults(dlg)) ADD_FAILURE() << name << ": " << fault;
}

// The dialog run over a list of the test on the page's printer: `step`
// acts in it; the dialog's answer.
struct DialogRun {
  World w;
  DynamicGUIItemList items;
  Dlg dlg;
  explicit DialogRun(const std::vector<Row>& rows) : items(MakeItems(rows)) {}
  INT Run(const std::function<void(HWND)>& step) {
    EXPECT_TRUE(w.Open());
    zvtest::ModalScript script;
    bool ran = false;
    script.Then([&](HWND h) {
      ran = true;
      step(h);
    });
    const INT r = dlg.DoModal(w.Page(), w.Main(), w.sets.get(), &items);
    EXPECT_TRUE(ran);
    return r;
  }
  std::vector<SHORT> Ids() { return std::vector<SHORT>(w.Main()->QuickPrintControlIds, w.Main()->QuickPrintControlIds + 20); }
};

std::vector<SHORT> Stored(std::initializer_list<SHORT> ids) {
  std::vector<SHORT> v(ids);
  v.resize(20, -1);
  return v;
}

TEST(QuickPrintCustomise, TheTemplateAndPictureTables) {
  for (WORD lang : {0x0401, 0x040D, 0x0429, 0x0C01}) EXPECT_EQ(Dlg::TemplateFor(lang), 11761u) << lang;
  for (WORD lang : {0x0409, 0x0411, 0x0407, 0x0000}) EXPECT_EQ(Dlg::TemplateFor(lang), 11760u) << lang;
  EXPECT_EQ(Dlg::PictureFor(6211), 50653u);
  EXPECT_EQ(Dlg::PictureFor(8566), 50730u);
  EXPECT_EQ(Dlg::PictureFor(455), 50718u);
  EXPECT_EQ(Dlg::PictureFor(9999), 6056u);
}

TEST(QuickPrintCustomise, AMissingOrEmptyListRunsNoDialog) {
  World w;
  ASSERT_TRUE(w.Open());
  DynamicGUIItemList empty;
  Dlg a, b;
  EXPECT_EQ(a.DoModal(w.Page(), w.Main(), w.sets.get(), nullptr), -1);
  EXPECT_EQ(b.DoModal(w.Page(), w.Main(), w.sets.get(), &empty), -1);
}

// The dialog as it opens: both lists by the items, every arrow button off
// with its disabled picture, OK focused; Default off for a choice never
// stored.
TEST(QuickPrintCustomise, TheDialogOpensWithTheItemsAndTheArrowsOff) {
  DialogRun run(Settings(3));
  std::vector<std::u16string> avail, shown;
  bool defaultOn = true;
  INT bitmaps[4] = {};
  bool okFocused = false;
  std::u16string caption;
  EXPECT_EQ(run.Run([&](HWND dlg) {
    avail = zv::ui::ListItems(Avail(dlg));
    shown = zv::ui::ListItems(Shown(dlg));
    defaultOn = On(dlg, Dlg::kDefault);
    for (int i = 0; i < 4; ++i) bitmaps[i] = run.dlg.ArrowBitmap(Dlg::kAdd + i);
    okFocused = zv::ui::Focus() == GetDlgItem(dlg, IDOK);
    caption = zv::ui::Text(dlg);
    SnapshotDialog(dlg, "dialog-customise");
    Press(dlg, IDCANCEL);
  }), 0);
  EXPECT_EQ(shown, (std::vector<std::u16string>{u"Orientation", u"Color Mode:", u"Collate"}));
  EXPECT_EQ(avail, (std::vector<std::u16string>{u"2-Sided Printing", u"Pages per Sheet", u"Toner Save", u"Staple:",
                                                u"Punch:"}));
  EXPECT_FALSE(defaultOn);
  EXPECT_EQ(bitmaps[0], 2519);
  EXPECT_EQ(bitmaps[1], 2518);
  EXPECT_EQ(bitmaps[2], 2516);
  EXPECT_EQ(bitmaps[3], 2517);
  EXPECT_TRUE(okFocused);
  EXPECT_EQ(caption, u"Customize Quick Print");
}

// Add by the selection of the available list and the number shown.
TEST(QuickPrintCustomise, AddFollowsTheSelectionAndTheFiveShown) {
  struct Case {
    const char* what;
    int shown;
    std::vector<int> clicks;  // rows of the available list clicked in turn (a second click deselects)
    bool addOn;
  };
  const Case cases[] = {
      {"five shown, one selected", 5, {0}, false},
      {"five shown, two selected", 5, {0, 1}, false},
      {"four shown, two selected", 4, {0, 1}, false},
      {"four shown, one selected", 4, {0, 1, 1}, true},
      {"three shown, two selected", 3, {0, 1}, true},
      {"nothing selected", 3, {0, 0}, false},
  };
  for (const Case& c : cases) {
    DialogRun run(Settings(c.shown));
    bool on = !c.addOn;
    INT bitmap = 0;
    run.Run([&](HWND dlg) {
      for (int r : c.clicks) ClickRow(Avail(dlg), r);
      on = On(dlg, Dlg::kAdd);
      bitmap = run.dlg.ArrowBitmap(Dlg::kAdd);
      Press(dlg, IDCANCEL);
    });
    EXPECT_EQ(on, c.addOn) << c.what;
    EXPECT_EQ(bitmap, c.addOn ? 2515 : 2519) << c.what;
  }
}

TEST(QuickPrintCustomise, MovingTheSecondOfThreeUpPutsItFirst) {
  DialogRun run(Settings(3));
  std::u16string before, after;
  std::vector<std::u16string> shown;
  bool up = true, down = false, okFocused = false;
  run.Run([&](HWND dlg) {
    ClickRow(Shown(dlg), 1);
    before = zv::ui::ListItems(Shown(dlg))[1];
    EXPECT_TRUE(On(dlg, Dlg::kUp));
    EXPECT_TRUE(On(dlg, Dlg::kDown));
    EXPECT_TRUE(On(dlg, Dlg::kRemove));
    EXPECT_FALSE(On(dlg, Dlg::kAdd));
    Press(dlg, Dlg::kUp);
    shown = zv::ui::ListItems(Shown(dlg));
    after = shown[0];
    up = On(dlg, Dlg::kUp);
    down = On(dlg, Dlg::kDown);
    okFocused = zv::ui::Focus() == GetDlgItem(dlg, IDOK);
    EXPECT_EQ(zv::ui::ListSelection(Shown(dlg)), std::vector<int>{0});
    EXPECT_TRUE(On(dlg, Dlg::kDefault));
    Press(dlg, IDOK);
  });
  EXPECT_EQ(after, before);
  EXPECT_EQ(shown, (std::vector<std::u16string>{u"Color Mode:", u"Orientation", u"Collate"}));
  EXPECT_FALSE(up);
  EXPECT_TRUE(down);
  EXPECT_TRUE(okFocused);
  EXPECT_EQ(run.dlg.ArrowBitmap(Dlg::kUp), 2516);
  EXPECT_EQ(run.dlg.ArrowBitmap(Dlg::kDown), 2513);
  EXPECT_EQ(run.Ids(), Stored({102, 101, 103}));
}

TEST(QuickPrintCustomise, RemovingTheOnlyShownLeavesTheArrowsOffAndOkFocused) {
  DialogRun run(Settings(1));
  bool remove = true, up = true, down = true, okFocused = false;
  std::vector<std::u16string> shown, avail;
  run.Run([&](HWND dlg) {
    ClickRow(Shown(dlg), 0);
    Press(dlg, Dlg::kRemove);
    remove = On(dlg, Dlg::kRemove);
    up = On(dlg, Dlg::kUp);
    down = On(dlg, Dlg::kDown);
    okFocused = zv::ui::Focus() == GetDlgItem(dlg, IDOK);
    shown = zv::ui::ListItems(Shown(dlg));
    avail = zv::ui::ListItems(Avail(dlg));
    Press(dlg, IDOK);
  });
  EXPECT_FALSE(remove);
  EXPECT_FALSE(up);
  EXPECT_FALSE(down);
  EXPECT_TRUE(okFocused);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(avail.size(), 8u);
  EXPECT_EQ(avail.front(), u"Orientation") << "in item order";
  // OK without a shown control: twenty empty slots, a stored empty choice.
  EXPECT_EQ(run.Ids(), Stored({}));
}

// Changes, then Default: the default choice again, Default and all four
// arrows off.
TEST(QuickPrintCustomise, DefaultBringsTheDefaultChoiceBack) {
  DialogRun run(Settings(3));
  std::vector<std::u16string> shown, avail;
  bool defaultOn = true, anyArrow = true;
  run.Run([&](HWND dlg) {
    ClickRow(Shown(dlg), 0);
    Press(dlg, Dlg::kRemove);
    ClickRow(Avail(dlg), 3);
    Press(dlg, Dlg::kAdd);
    ClickRow(Shown(dlg), 2);
    Press(dlg, Dlg::kUp);
    EXPECT_TRUE(On(dlg, Dlg::kDefault));
    Press(dlg, Dlg::kDefault);
    shown = zv::ui::ListItems(Shown(dlg));
    avail = zv::ui::ListItems(Avail(dlg));
    defaultOn = On(dlg, Dlg::kDefault);
    anyArrow = On(dlg, Dlg::kAdd) || On(dlg, Dlg::kRemove) || On(dlg, Dlg::kUp) || On(dlg, Dlg::kDown);
    EXPECT_EQ(zv::ui::Focus(), GetDlgItem(dlg, IDOK));
    Press(dlg, IDCANCEL);
  });
  EXPECT_EQ(shown, (std::vector<std::u16string>{u"Orientation", u"Color Mode:", u"Collate"}));
  EXPECT_EQ(avail.size(), 5u);
  EXPECT_FALSE(defaultOn);
  EXPECT_FALSE(anyArrow);
  EXPECT_EQ(run.dlg.ArrowBitmap(Dlg::kAdd), 2519);
  EXPECT_EQ(run.dlg.ArrowBitmap(Dlg::kRemove), 2518);
  EXPECT_EQ(run.dlg.ArrowBitmap(Dlg::kUp), 2516);
  EXPECT_EQ(run.dlg.ArrowBitmap(Dlg::kDown), 2517);
}

// OK with the controls 7 and 3 shown in that order: 7, 3 and eighteen
// empty slots; the items sorted with the shown ones first.
TEST(QuickPrintCustomise, OkStoresTheShownIdsInOrder) {
  DialogRun run({{5920, 3, 0}, {8426, 9, -1}, {5922, 7, 1}, {8482, 12, -1}});
  run.Run([&](HWND dlg) {
    ClickRow(Shown(dlg), 1);
    Press(dlg, Dlg::kUp);
    Press(dlg, IDOK);
  });
  EXPECT_EQ(run.Ids(), Stored({7, 3}));
  std::vector<UINT> order;
  for (const auto& p : run.items) order.push_back(p->uId);
  EXPECT_EQ(order, (std::vector<UINT>{7, 3, 9, 12}));
  EXPECT_EQ(run.items[0]->nPosition, 0);
  EXPECT_EQ(run.items[1]->nPosition, 1);
  EXPECT_EQ(run.items[0]->nDefaultPosition, 1) << "the default position is not written back";
  EXPECT_EQ(run.items[2]->bShown, 0u);
}

TEST(QuickPrintCustomise, CancelAfterChangesWritesNothing) {
  DialogRun run(Settings(3));
  for (int i = 0; i < 20; ++i) run.w.Main()->QuickPrintControlIds[i] = static_cast<SHORT>(i < 3 ? 101 + i : -1);
  const std::vector<SHORT> before = {101, 102, 103};
  EXPECT_EQ(run.Run([&](HWND dlg) {
    ClickRow(Shown(dlg), 0);
    Press(dlg, Dlg::kRemove);
    ClickRow(Avail(dlg), 0);
    Press(dlg, Dlg::kAdd);
    Press(dlg, IDCANCEL);
  }), 0);
  EXPECT_EQ(run.Ids(), Stored({101, 102, 103}));
  for (size_t i = 0; i < run.items.size(); ++i) {
    EXPECT_EQ(run.items[i]->uId, 101 + i) << i;
    EXPECT_EQ(run.items[i]->bShown, i < 3 ? 1u : 0u) << i;
    EXPECT_EQ(run.items[i]->nPosition, i < 3 ? static_cast<INT>(i) : -1) << i;
  }
}

// A choice of more than five stored elsewhere: five are listed, the sixth
// is not shown but keeps its position, so OK stores it again behind them.
TEST(QuickPrintCustomise, AStoredChoiceOfMoreThanFiveKeepsTheSixthsPosition) {
  DialogRun run(Settings(6));
  std::vector<std::u16string> shown;
  run.Run([&](HWND dlg) {
    shown = zv::ui::ListItems(Shown(dlg));
    Press(dlg, IDOK);
  });
  EXPECT_EQ(shown.size(), 5u);
  EXPECT_EQ(run.Ids(), Stored({101, 102, 103, 104, 105, 106}));
  EXPECT_EQ(run.items[5]->bShown, 0u);
  EXPECT_EQ(run.items[5]->nPosition, 5);
}

// The shown rows by position, of any values a stored list or another
// program may leave: the first entry of each position, in order, five at
// most; positions below 0 are none, and the largest takes no longer than
// the smallest.
TEST(QuickPrintCustomise, TheShownRowsTakePositionsOfAnyValue) {
  std::vector<QuickPrintEditEntry> entries(7, QuickPrintEditEntry{-1, -1, 0, 0, 0, 1, 0, 0});
  const INT positions[7] = {7, 0x7FFFFFFF, 2, 2, -3, 9, 11};
  for (int i = 0; i < 7; ++i) {
    entries[static_cast<size_t>(i)].nPosition = positions[i];
    entries[static_cast<size_t>(i)].bShown = 1;
  }
  EXPECT_EQ(Dlg::ChooseShownRows(&entries), (std::vector<INT>{2, 0, 5, 6, 1}));
  for (int i : {0, 1, 2, 5, 6}) EXPECT_EQ(entries[static_cast<size_t>(i)].bShown, 1) << i;
  // The second of position 2 and the one below 0 are neither listed nor
  // marked (OK keeps them as they are).
  EXPECT_EQ(entries[3].bShown, 1);
  EXPECT_EQ(entries[4].bShown, 1);
  entries.push_back(QuickPrintEditEntry{12, 12, 1, 0, 0, 1, 0, 0});
  EXPECT_EQ(Dlg::ChooseShownRows(&entries).size(), 5u);
  EXPECT_EQ(entries[1].bShown, 0) << "beyond the fifth: not shown";
  EXPECT_EQ(entries[1].nPosition, 0x7FFFFFFF) << "its position kept";
}

// Under a Japanese interface a shown label loses its trailing ":" and the
// N-up and colour texts take their Japanese ids (kept by OK); the
// available list keeps the ":" unless it is the separator of string 2709.
TEST(QuickPrintCustomise, JapaneseLabelsAndIds) {
  for (bool colonSeparator : {false, true}) {
    DialogRun run({{455, 1, 0}, {456, 2, -1}, {6211, 3, 1}, {8566, 4, -1}});
    run.w.pd.setup.bUserSetChange = 1;
    run.w.pd.setup.dwUserLangID = 0x0411;
    if (colonSeparator) run.w.pd.strings[2709] = u":";
    std::vector<std::u16string> shown, avail;
    run.Run([&](HWND dlg) {
      shown = zv::ui::ListItems(Shown(dlg));
      avail = zv::ui::ListItems(Avail(dlg));
      Press(dlg, IDOK);
    });
    EXPECT_EQ(run.dlg.Language(), 0x0411);
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"Staple", u"Pages per Sheet (N-up)"})) << colonSeparator;
    EXPECT_EQ(avail, (std::vector<std::u16string>{colonSeparator ? u"Punch" : u"Punch:",
                                                  colonSeparator ? u"Color Mode" : u"Color Mode:"}))
        << colonSeparator;
    EXPECT_EQ(run.items[1]->uStringId, 6210u);
    EXPECT_EQ(run.items[3]->uStringId, 8426u);
  }
}

TEST(QuickPrintCustomise, ARightToLeftLanguageOpensTheMirroredTemplate) {
  for (DWORD lang : {0x0401u, 0x040Du, 0x0429u, 0x0409u}) {
    DialogRun run(Settings(2));
    run.w.pd.setup.bUserSetChange = 1;
    run.w.pd.setup.dwUserLangID = lang;
    LONG_PTR exStyle = 0;
    run.Run([&](HWND dlg) {
      exStyle = GetWindowLongPtrW(dlg, GWL_EXSTYLE);
      if (lang == 0x0401u) SnapshotDialog(dlg, "dialog-customise-rtl");
      Press(dlg, IDCANCEL);
    });
    EXPECT_EQ((exStyle & WS_EX_LAYOUTRTL) != 0, lang != 0x0409u) << std::hex << lang;
  }
}

// ---- Through the page ------------------------------------------------------------

// The ids of the page's tiles shown, in the row's order (by their
// pictures' places).
std::vector<SHORT> ShownTiles(World& w) {
  std::vector<std::pair<LONG, SHORT>> tiles;
  for (const auto& p : w.tab->ItemControls().Items()) {
    if (!p || !p->bShown || p->children.empty()) continue;
    const DynamicGUIItem& picture = *p->children[0];
    HWND h = picture.pControl ? picture.pControl->m_hWnd : nullptr;
    if (h && IsWindowVisible(h)) tiles.emplace_back(zv::ui::WindowRect(h).left, static_cast<SHORT>(p->uId));
  }
  std::sort(tiles.begin(), tiles.end());
  std::vector<SHORT> ids;
  for (const auto& t : tiles) ids.push_back(t.second);
  return ids;
}

// The customise button: Remove the first tile, Add one, OK. The page shows
// the new row of tiles, pdMain holds their ids, and a page opened again on
// that pdMain shows the same row.
TEST(QuickPrintCustomise, TheChoiceIsThePagesTileRowAfterOk) {
  World w;
  ASSERT_TRUE(w.Open());
  const std::vector<SHORT> before = ShownTiles(w);
  ASSERT_GE(before.size(), 2u);
  zvtest::ModalScript script;
  std::u16string added;
  script.Then([&](HWND dlg) {
    ClickRow(Shown(dlg), 0);
    Press(dlg, Dlg::kRemove);
    // The removed tile is the first row again (rows in item order): the
    // next one is added.
    ASSERT_GT(zv::ui::ListItems(Avail(dlg)).size(), 1u);
    ClickRow(Avail(dlg), 1);
    added = zv::ui::ListItems(Avail(dlg))[1];
    Press(dlg, Dlg::kAdd);
    SnapshotDialog(dlg, "dialog-customise-changed");
    Press(dlg, IDOK);
  });
  SendMessageW(w.Page(), WM_COMMAND, MAKEWPARAM(kQpCustomise, BN_CLICKED),
               reinterpret_cast<LPARAM>(w.Item(kQpCustomise)));
  zv::ui::PumpUntilIdle();
  EXPECT_EQ(script.Pending(), 0u);
  const std::vector<SHORT> after = ShownTiles(w);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(std::vector<SHORT>(after.begin(), after.end() - 1), std::vector<SHORT>(before.begin() + 1, before.end()));
  EXPECT_NE(after.back(), before.front());
  std::vector<SHORT> ids(w.Main()->QuickPrintControlIds, w.Main()->QuickPrintControlIds + 20);
  std::vector<SHORT> expected = after;
  expected.resize(20, -1);
  EXPECT_EQ(ids, expected);
  w.Snapshot("page-after-customise");

  // A page opened again on this pdMain.
  World again;
  std::memcpy(again.Main()->QuickPrintControlIds, w.Main()->QuickPrintControlIds, sizeof(SHORT) * 20);
  ASSERT_TRUE(again.Open());
  EXPECT_EQ(ShownTiles(again), after);
}

// A choice without a tile is stored as twenty empty slots, which a page
// opened on it reads as a stored empty choice, not as none stored.
TEST(QuickPrintCustomise, AnEmptyChoiceIsStoredAsSuch) {
  World w;
  ASSERT_TRUE(w.Open());
  zvtest::ModalScript script;
  script.Then([&](HWND dlg) {
    const int n = static_cast<int>(zv::ui::ListItems(Shown(dlg)).size());
    for (int i = 0; i < n; ++i) ClickRow(Shown(dlg), i);
    Press(dlg, Dlg::kRemove);
    Press(dlg, IDOK);
  });
  SendMessageW(w.Page(), WM_COMMAND, MAKEWPARAM(kQpCustomise, BN_CLICKED),
               reinterpret_cast<LPARAM>(w.Item(kQpCustomise)));
  zv::ui::PumpUntilIdle();
  EXPECT_TRUE(ShownTiles(w).empty());
  EXPECT_EQ(std::vector<SHORT>(w.Main()->QuickPrintControlIds, w.Main()->QuickPrintControlIds + 20), Stored({}));
  World again;
  std::memcpy(again.Main()->QuickPrintControlIds, w.Main()->QuickPrintControlIds, sizeof(SHORT) * 20);
  ASSERT_TRUE(again.Open());
  EXPECT_TRUE(ShownTiles(again).empty());
}

}  // namespace
