// The panel's settings list on a plain parent window, driven through the
// test driver: the rows built from two collections' setting trees, the
// expand state kept per user and printer, glyph and text clicks, double
// clicks and Enter, the text clean-ups by language, and the row updates
// with the texts of the stand-in resource module. Snapshots go to
// <build>/snapshots/panel/list-*.png.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "devmode_merge_support.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "framework/resource_manager.h"
#include "framework/ui/base_dlg.h"
#include "platform/commctrl_listview.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "printer_data_model_test_support.h"
#include "tests/recording_ui_manager.h"
#include "uifeat/panel_settings_list.h"

namespace {

using zv::uifeat::CPanelSettingsList;

// The display key below spells this name out again, and SetUp and TearDown delete its parent key
// by the same literal. Changing the name in one place alone would make the stored-state test look
// in the wrong key or leave settings behind for the next run.
constexpr char16_t kPrinter[] = u"Panel List Printer";
const std::u16string kDisplayKey = u"SOFTWARE\\Morvade Quel\\Panel List Printer\\Display";

// Loads the resource module on the first call and keeps the handle in a function static, so later
// calls return the same module. It is not freed here. A failed load is remembered as null, which
// SetUp turns into a failed assertion before a test body runs.
HMODULE ResourceModule() {
  static HMODULE h = LoadLibraryW(zv::Utf8ToUtf16(ZV_PANEL_RESMODULE_PATH).c_str());
  return h;
}

// The stand-in module's English "Strings" table, with per-test overrides.
class ListPrinterData : public mdtest::CTestPrinterData {
 public:
  // Looked up by string id before the resource table. An entry changes what the list sees as a
  // title or value from the next GetString call on, so a test has to set it before it opens the
  // panel or runs the update that reads it.
  std::map<UINT, std::u16string> overrides;
  mdtest::ModelImage image;
  // Byte offset of the header record within the image. SetHeaderBit and the direct Put calls of
  // the tests add their field offsets to it.
  size_t header = 0;

  // Builds the model in the image first and hands it over with Reload once the records are in. The
  // index passed to AddPaper is the one tests later store in wPaperSizeIdx, so 0 means A4 and 1
  // means Letter, whatever the paper codes are.
  ListPrinterData() {
    UseSetup();
    header = image.AddHeader();
    // Section 3: A4 (code 9) and Letter (code 1) in tenths of a millimetre.
    AddPaper(0, 9, 2100, 2970);
    AddPaper(1, 1, 2159, 2794);
    // Section 5: sources 7 (automatic, text 6347) and 2 (text 6348).
    AddSource(0, 7, 6347);
    AddSource(1, 2, 6348);
    // Section 6: two output bins titled by strings 6343 and 6344.
    for (WORD i = 0; i < 2; ++i) {
      const size_t at = image.Add(MD_SECTION_OUTPUT_BIN, i, MD_OUTPUT_BIN_SIZE);
      // Bin 0 gets 6343 and bin 1 gets 6344. An update for bin 5 therefore finds no record, which
      // the output bin cases rely on.
      image.Put<WORD>(at + 12, static_cast<WORD>(6343 + i));
    }
    Reload();
    UseDevMode(mdtest::MakeDevMode());
    m_table.LoadStringTable(ResourceModule(), MAKEINTRESOURCEA(170), "Strings");
    // The expected texts in this file are the English ones. SetLanguage on the list changes the
    // clean-up rules and leaves this table's language as it is.
    m_table.SelectLanguage(0x0409);
  }
  // Writes the fields at their offsets from the start of the record that Add returns: the code at
  // +16, then width and height at +24 and +26. Fields not written here keep what Add put there.
  void AddPaper(WORD index, SHORT code, WORD w, WORD h) {
    const size_t at = image.Add(MD_SECTION_MEDIA_SIZE, index, MD_MEDIA_SIZE_SIZE);
    image.Put<SHORT>(at + 16, code);
    image.Put<WORD>(at + 24, w);
    image.Put<WORD>(at + 26, h);
  }
  // The arguments run value then text, while the record holds the text id at +12 and the value at
  // +14. The value is what UpdatePaperSource is given: 2 leads to string 6348, and 99 matches no
  // record.
  void AddSource(WORD index, WORD value, WORD text) {
    const size_t at = image.Add(MD_SECTION_PAPER_SOURCE, index, MD_PAPER_SOURCE_SIZE);
    image.Put<WORD>(at + 12, text);
    image.Put<WORD>(at + 14, value);
  }
  // Reads the header dword, changes one bit and writes it back, so bits set earlier in the same
  // dword stay; bits 0 and 11 at offset 190 are set that way in one test. The reload at the end
  // hands the changed image over, so a caller needs no Reload of its own.
  void SetHeaderBit(DWORD offset, int bit, bool on = true) {
    DWORD v = mdtest::Field<DWORD>(image.Bytes().data() + header, offset);
    v = on ? (v | (1u << bit)) : (v & ~(1u << bit));
    image.Put<DWORD>(header + offset, v);
    Reload();
  }
  void Reload() { UseImage(image); }

  LPCWSTR GetPrinterName() override { return kPrinter; }
  LPCWSTR GetFullPrinterName() override { return kPrinter; }
  HMODULE GetResourceModule() override { return ResourceModule(); }
  // Overrides come first, then the string table. A null or zero-sized buffer gives 0 and writes
  // nothing. For an override the result is the full length of its text, whatever the buffer size.
  // The last two parameters are ignored, which is why the tests may pass null for the first of
  // them.
  INT GetString(UINT uStringId, LPWSTR pszBuffer, UINT cchBuffer, INT*, BYTE) override {
    if (!pszBuffer || !cchBuffer) return 0;
    auto it = overrides.find(uStringId);
    if (it != overrides.end()) {
      BaseDlg::CopyWideString(pszBuffer, cchBuffer, it->second.c_str());
      return static_cast<INT>(it->second.size());
    }
    INT form = 0;
    return m_table.GetString(uStringId, pszBuffer, static_cast<INT>(cchBuffer), &form);
  }
  // Views the private data as PDMAIN in place, so a test that writes through this pointer changes
  // the block the list reads, with no further call needed.
  PDMAIN* Main() { return reinterpret_cast<PDMAIN*>(GetMainPrivateData()); }

 private:
  CResourceManager m_table;
};

// A collection that hands out one setting tree.
class TreeCollection : public mergetest::FakeCollection {
 public:
  // The base is constructed before log_, so what it gets here is just the address of a vector that
  // does not exist yet.
  TreeCollection() : FakeCollection("tree", &log_) {}
  CTreeList tree;
  // An empty tree is reported as null rather than as a list without a head. The test with an empty
  // collection uses this to check that such a collection is skipped and the walk goes on.
  CTreeList* GetSettingNodes() override { return tree.GetHead() ? &tree : nullptr; }

 private:
  std::vector<std::string> log_;
};

// Hands the list whatever collections are in items, in that order. Tests change items before Open,
// since the rows are built from it when the list is created.
class ListUIManager : public tabtest::RecordingUIManager {
 public:
  std::vector<CApiCtrlSetCollection*> items;
  CtrlSetCollectionArray array{};
  INT GetCollectionCount() override { return static_cast<INT>(items.size()); }
  // The array is refilled on each call because a push_back may move the vector's storage. The
  // returned pointers hold until items changes. Null entries are counted like the others, so the
  // list has to stop at them by itself.
  const CtrlSetCollectionArray* GetCollections() override {
    array.ppItems = items.data();
    array.nCount = static_cast<INT>(items.size());
    return &array;
  }
};

// The panel stand-in: a top-level window that hands the list's
// notifications to it.
LRESULT PanelProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // The list pointer sits in the window's user data, which is null before Open stores it and again
  // once Close clears it. Notifications in those phases, and those the list does not handle, fall
  // through to the default procedure.
  if (msg == WM_NOTIFY) {
    auto* pList = reinterpret_cast<CPanelSettingsList*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (pList && pList->OnNotify(reinterpret_cast<const NMHDR*>(lp))) return 0;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

std::u16string W(const char* s) { return zv::Utf8ToUtf16(s); }

// Owns the printer data, the two setting trees and the panel window. The list gets raw pointers to
// dlg, manager and data, so it is declared after them and is destroyed before them. A test body
// may change the data, the trees and the language first, then calls Open, and calls Close before
// it opens a second panel.
class PanelListTest : public ::testing::Test {
 protected:
  ListPrinterData data;
  ListUIManager manager;
  TreeCollection main, feature;
  BaseDlg dlg;
  std::unique_ptr<CPanelSettingsList> list;
  HWND panel = nullptr;
  HWND lv = nullptr;
  WORD language = 0x0409;  // the panel's UI language from Open on
  // Nodes as the tabs build them, with the resource texts uncleaned.
  TreeListNode *basic = nullptr, *copies = nullptr, *collate = nullptr, *reverse = nullptr, *orientation = nullptr;
  TreeListNode *finishing = nullptr, *staple = nullptr, *punch = nullptr, *stapleSub = nullptr;
  TreeListNode *colour = nullptr, *colourSettings = nullptr, *hsl = nullptr, *rgb = nullptr;

  // The expand state lives in the registry, so a key left by an aborted run would decide which
  // groups start collapsed. It is deleted before each test as well as after.
  void SetUp() override {
    ASSERT_NE(ResourceModule(), nullptr);
    RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel\\Panel List Printer");
    // A window class can be registered under one name just once per process, while SetUp runs for
    // each test. The static keeps the first result, so later tests reuse the class.
    static const bool registered = [] {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof(wc);
      wc.lpfnWndProc = PanelProc;
      wc.lpszClassName = u"ZvTestPanelHost";
      return RegisterClassExW(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    BuildTrees();
    manager.items = {&main, &feature};
  }
  // The key is deleted after the window and the list are gone, so nothing they might write while
  // closing outlives the test.
  void TearDown() override {
    Close();
    RegDeleteTreeW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel\\Panel List Printer");
  }

  // Takes the title from the resource texts, mnemonics and colons included, as the tabs do. The
  // level follows from the parent: a root is level 0, a row in "Basic" is 1, and "Punch" below
  // "Holes" is 2, which the list shows as its indent.
  TreeListNode* Add(CTreeList& t, TreeListNode* parent, UINT nameId, const char16_t* value, INT state) {
    WCHAR name[260] = {};
    data.GetString(nameId, name, 260, nullptr, 0);
    return t.Insert(parent, name, value, state, parent ? parent->nLevel + 1 : 0);
  }
  // Expects both trees to be empty; a second call without RemoveAll would add the same groups
  // again. It also points the node members at the new nodes, because RemoveAll leaves them with
  // the old addresses. The order of the inserts is the order of rows the tests expect.
  void BuildTrees() {
    CTreeList& t = main.tree;
    // The "&" here and the colon of "Finishing:" below are there for the clean-up: the list is
    // expected to show "Basic" and "Finishing", and to use the cleaned titles as registry names.
    basic = t.Insert(nullptr, u"&Basic", u" ", kTreeNodeExpanded, 0);
    Add(t, basic, 6150, u"A4", 0);
    copies = Add(t, basic, 6120, u"1", 0);
    collate = Add(t, basic, 6122, u"Off", 0);
    orientation = Add(t, basic, 6110, u"Portrait", 0);
    reverse = Add(t, basic, 6141, u"Off", 0);
    Add(t, basic, 6211, u"Off", 0);
    Add(t, basic, 6137, u"Off", 0);
    finishing = t.Insert(nullptr, u"Finishing:", u" ", kTreeNodeExpanded, 0);
    staple = Add(t, finishing, 455, u"Off", 0);
    // A group within a group, inserted with its level given by hand. It makes collapse, expand and
    // the stored state work on two levels, with "Punch" as the row that has to come and go with
    // it.
    stapleSub = t.Insert(finishing, u"Holes", u" ", kTreeNodeExpanded, 1);
    punch = Add(t, stapleSub, 2813, u"Off", 0);
    Add(t, finishing, 6340, u"Off", 0);
    Add(t, finishing, 6220, u"Off", 0);
    Add(t, finishing, 463, u"Off", 0);
    Add(t, finishing, 11, u"Off", 0);
    // The feature module: the colour group with its two views, and a second
    // row titled like one of the first collection's.
    CTreeList& f = feature.tree;
    colour = f.Insert(nullptr, u"Colour", u" ", kTreeNodeExpanded, 0);
    colourSettings = Add(f, colour, 6423, u"Automatic", kTreeNodeExpanded);
    hsl = Add(f, colourSettings, 544, u"Off", kTreeNodeExpanded);
    Add(f, hsl, 6604, u"0", 0);
    Add(f, hsl, 549, u"0.00", 0);
    rgb = Add(f, colourSettings, 545, u"Off", kTreeNodeExpanded);
    Add(f, rgb, 1872, u"0.00", 0);
    // Both rows are in the tree from the start but hidden, so they are missing from the expected
    // rows. UpdateBrightnessContrast brings them up in place of the 544 and 545 groups.
    Add(f, colourSettings, 6432, u"0", 0)->bHidden = 1;
    Add(f, colourSettings, 6433, u"0", 0)->bHidden = 1;
    Add(f, colour, 8426, u"Color", 0);
    // The same title as the row in "Basic". Updates without a group have to reach both, and
    // UpdateTreeListItem is expected to return 2 for it.
    Add(f, colour, 6120, u"1", 0);
    Add(f, colour, 6416, u"Off", 0);
  }

  // Creates the window, then the list, then the list view. The language has to be set before
  // Create, because titles are cleaned while the rows are built. An ASSERT that fails in here
  // leaves just this helper; the calling test goes on.
  void Open(int cx = 400, int cy = 520) {
    panel = CreateWindowExW(0, u"ZvTestPanelHost", u"Panel", WS_POPUP | WS_VISIBLE, 10, 10, cx, cy, nullptr, nullptr,
                            nullptr, nullptr);
    ASSERT_NE(panel, nullptr);
    list = std::make_unique<CPanelSettingsList>(&dlg, &manager, &data);
    list->SetLanguage(language);
    // Stored before Create, so that notifications the list view sends while it is being created
    // and filled already reach the list.
    SetWindowLongPtrW(panel, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(list.get()));
    lv = list->Create(panel, RECT{0, 0, cx, cy});
    ASSERT_NE(lv, nullptr);
    zv::ui::PumpUntilIdle();
  }
  // Clears the user data before destroying the window, so that notifications sent during
  // destruction no longer reach the list, and frees the list last. It may be called repeatedly:
  // with no panel open it just resets pointers that are already empty, as when TearDown follows a
  // test that closed the panel itself.
  void Close() {
    if (panel) {
      SetWindowLongPtrW(panel, GWLP_USERDATA, 0);
      DestroyWindow(panel);
      panel = nullptr;
    }
    list.reset();
    lv = nullptr;
  }
  std::vector<std::u16string> Names() { return zv::ui::ListViewItems(lv); }
  std::u16string Value(int row) { return zv::ui::ListViewItemText(lv, row, 1); }
  // Finds the first row with that title among the rows now shown, or -1. For "Copies" that is the
  // one in "Basic" while that group is expanded. Rows in collapsed groups and hidden rows are not
  // found.
  int Row(const char16_t* name) {
    const auto names = Names();
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return static_cast<int>(i);
    return -1;
  }
  // A missing row gives a marker text instead of an empty string, so a failed lookup cannot pass
  // for a row whose value is empty.
  std::u16string ValueOf(const char16_t* name) {
    const int r = Row(name);
    return r < 0 ? u"<no row>" : Value(r);
  }
  // The expected text as the resource module holds it, without the list's clean-up. For a string
  // with a mnemonic the shown value differs, so such a case has to name its text literally.
  std::u16string Str(UINT id) {
    WCHAR sz[260] = {};
    data.GetString(id, sz, 260, nullptr, 0);
    return sz;
  }
  // Pending paints are worked off first, so the picture shows the state after the last update. The
  // pixels are 32-bit values without padding, hence the stride of four bytes times the width.
  void Snapshot(const std::string& name) {
    zv::ui::PumpUntilIdle();
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(zv::ui::SnapshotPixels(panel, false, &px, &w, &h));
    const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(px.data())};
    EXPECT_FALSE(zv::ui::WriteSnapshotForReview("panel", name, view).empty()) << name;
  }
  // True only when the value exists and is a REG_DWORD. A missing key and a missing value are both
  // plain false, so the tests check the result before they trust the number.
  static bool ReadDword(const std::u16string& path, const char16_t* name, DWORD* out) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
    DWORD type = 0, cb = sizeof(*out);
    const LONG rc = RegQueryValueExW(h, name, nullptr, &type, reinterpret_cast<BYTE*>(out), &cb);
    RegCloseKey(h);
    return rc == ERROR_SUCCESS && type == REG_DWORD;
  }
};

// ---- Building ------------------------------------------------------------------------

TEST_F(PanelListTest, RowsOfBothCollectionsInOrderWithCleanedTexts) {
  Open();
  // There are 26 rows: "Basic" with 7 below it, "Finishing" with 7 counting "Punch" under "Holes",
  // and "Colour" with 9. The two hidden colour rows are absent, and "Copies" comes up twice.
  const std::vector<std::u16string> expected = {
      u"Basic",  u"Paper Size", u"Copies",     u"Collate",     u"Orientation",    u"Reverse Order",
      u"Pages per Sheet", u"Duplex", u"Finishing", u"Staple", u"Holes", u"Punch",
      u"Finishing Edge", u"Poster", u"Job Storage", u"Profile", u"Colour", u"Color Settings",
      u"HSL", u"Hue Adjustment", u"Lightness", u"RGB", u"Red", u"Color Mode",
      u"Copies", u"Black Graphics"};
  EXPECT_EQ(Names(), expected);
  EXPECT_EQ(Value(1), u"A4");
  EXPECT_EQ(zv::ui::ListViewItemText(lv, 1, 2), u"");  // no third column text
  // Columns 1918 and 1919, 180 and 200 pixels.
  EXPECT_EQ(SendMessageW(lv, LVM_GETCOLUMNWIDTH, 0, 0), 180);
  EXPECT_EQ(SendMessageW(lv, LVM_GETCOLUMNWIDTH, 1, 0), 200);
  WCHAR title[64] = {};
  LVCOLUMNW col{};
  col.mask = LVCF_TEXT;
  col.pszText = title;
  col.cchTextMax = 64;
  ASSERT_TRUE(SendMessageW(lv, LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&col)));
  EXPECT_EQ(std::u16string(title), Str(1919));
  // Image = state, indent = level.
  LVITEMW item{};
  item.mask = LVIF_IMAGE | LVIF_INDENT;
  item.iItem = Row(u"Punch");
  ASSERT_TRUE(SendMessageW(lv, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  // "Punch" is a plain setting inserted with state 0, so it gets image 0; its indent of 2 comes
  // from lying in "Holes" within "Finishing".
  EXPECT_EQ(item.iImage, 0);
  EXPECT_EQ(item.iIndent, 2);
  // Each collection keeps its own tree: the first one's chain does not run
  // on into the second's nodes (it frees only its own).
  EXPECT_EQ(CTreeList::GetLastSibling(main.tree.GetHead())->pNext, nullptr);
  Snapshot("list-two-collections");
}

TEST_F(PanelListTest, CollectionWithoutNodesIsSkippedAndEmptyEntryEndsTheWalk) {
  TreeCollection empty;
  // The empty collection is passed over and "Colour" comes first. The null entry ends the walk
  // although the count says four, so the trees of main behind it never show.
  manager.items = {&empty, &feature, nullptr, &main};
  Open();
  const auto names = Names();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), u"Colour");
  EXPECT_EQ(Row(u"Basic"), -1);
}

TEST_F(PanelListTest, ExpandStateSurvivesANewPanel) {
  Open();
  // Collapse "Finishing" with a click on its glyph; "Holes" stays expanded
  // below it.
  const int row = Row(u"Finishing");
  RECT icon{};
  // LVM_GETITEMRECT takes the wanted part in the left member and overwrites it with the result, so
  // this has to be set again before each query.
  icon.left = LVIR_ICON;
  ASSERT_TRUE(SendMessageW(lv, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&icon)));
  zv::ui::Click(lv, POINT{(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2});
  EXPECT_EQ(finishing->nState, kTreeNodeCollapsed);
  EXPECT_EQ(Row(u"Staple"), -1);
  // The collapse takes out "Punch" as well, although its own group "Holes" is still expanded, so
  // the next top-level group follows directly.
  EXPECT_EQ(Names()[static_cast<size_t>(row) + 1], u"Colour");
  EXPECT_TRUE(list->SaveTreeState());
  DWORD v = 0;
  EXPECT_TRUE(ReadDword(kDisplayKey, u"Finishing", &v));
  EXPECT_EQ(v, 1u);
  EXPECT_TRUE(ReadDword(kDisplayKey, u"Basic", &v));
  EXPECT_EQ(v, 2u);
  // The state of a top-level group is a value in the display key itself; a sub-group's state is a
  // value in a subkey named after its parent. The numbers are 1 for collapsed and 2 for expanded,
  // and the names are the cleaned titles, so "Finishing:" is stored without its colon.
  EXPECT_TRUE(ReadDword(kDisplayKey + u"\\Finishing", u"Holes", &v));
  EXPECT_EQ(v, 2u);
  Close();

  // A new panel over trees built anew (expanded): the stored state wins.
  main.tree.RemoveAll();
  feature.tree.RemoveAll();
  BuildTrees();
  Open();
  EXPECT_EQ(finishing->nState, kTreeNodeCollapsed);
  EXPECT_EQ(Row(u"Staple"), -1);
  // Expanding inserts the children right below, with the expanded sub-group.
  list->ToggleRow(Row(u"Finishing"));
  const int f = Row(u"Finishing");
  const auto names = Names();
  // Six of the seven rows are compared; "Profile", the last one below "Finishing", is left out.
  // "Punch" being among them shows that an expanded sub-group is filled along with its parent.
  const std::vector<std::u16string> below(names.begin() + f + 1, names.begin() + f + 7);
  EXPECT_EQ(below, (std::vector<std::u16string>{u"Staple", u"Holes", u"Punch", u"Finishing Edge", u"Poster",
                                                 u"Job Storage"}));
  Snapshot("list-expanded-after-reload");
}

TEST_F(PanelListTest, WithoutTheListViewNothingHappens) {
  // Constructed but without Create, so it has no list view. Each call has to return its neutral
  // result and leave the nodes alone: "Copies" still reads "1" after an update to 4, and the
  // tiling stays at one column by one row.
  CPanelSettingsList detached(&dlg, &manager, &data);
  EXPECT_EQ(detached.InsertRow(copies, -1), 0);
  EXPECT_EQ(detached.FindRow(copies), -1);
  EXPECT_EQ(detached.FindGroupNodeAbove(0), nullptr);
  detached.RebuildSettingsList();
  detached.UpdateCopies(4, true);
  detached.UpdateStaple(1, nullptr);
  detached.UpdatePoster(0x00020002u, nullptr);
  detached.UpdateProfile(1, nullptr);
  detached.ShowRow6141();
  detached.UpdateColorAdjustmentGroup(data.Main());
  EXPECT_EQ(std::u16string(copies->szValue), u"1");
  EXPECT_EQ(detached.GetHead(), nullptr);
  EXPECT_EQ(detached.GetPosterTiling(), 0x00010001u);

  Open();
  // With a list view a null node gives -1, whereas the detached list above returned 0 for a valid
  // node.
  EXPECT_EQ(list->InsertRow(nullptr, 0), -1);
  const int rows = static_cast<int>(Names().size());
  EXPECT_EQ(list->FindGroupNodeAbove(rows), nullptr);
  EXPECT_EQ(list->FindGroupNodeAbove(-1), nullptr);
  // "Punch" lies directly in "Holes", yet the answer is "Finishing": the search goes up to the
  // top-level group and does not stop at the nearest parent. The last row, "Black Graphics", leads
  // to "Colour" in the same way.
  EXPECT_EQ(list->FindGroupNodeAbove(Row(u"Punch")), finishing);
  EXPECT_EQ(list->FindGroupNodeAbove(rows - 1), colour);
  // Deleting at a position outside the rows deletes nothing.
  list->DeleteRows(main.tree.GetHead(), rows);
  EXPECT_EQ(static_cast<int>(Names().size()), rows);
}

TEST_F(PanelListTest, MouseAndKeyboardToggles) {
  Open();
  const size_t all = Names().size();
  // The cases run in order on one panel and each starts from the rows the previous one left.
  // "Holes" is collapsed by the double click and expanded again by Enter, so moving or removing a
  // case changes the counts of those after it.
  struct Case {
    const char* what;
    const char16_t* row;
    int action;  // 0 text click, 1 glyph click, 2 double click on text, 3 Enter
    size_t rowsAfter;
  };
  // "Basic" has 7 rows below it; "Holes" 1; setting rows never toggle.
  const Case cases[] = {
      {"text click on a group", u"Basic", 0, all},
      {"glyph click collapses", u"Basic", 1, all - 7},
      {"glyph click expands", u"Basic", 1, all},
      {"double click collapses", u"Holes", 2, all - 1},
      {"Enter expands the selected row", u"Holes", 3, all},
      {"double click on a setting row", u"Copies", 2, all},
      {"Enter on a setting row", u"Copies", 3, all},
  };
  for (const Case& c : cases) {
    const int r = Row(c.row);
    ASSERT_GE(r, 0) << c.what;
    if (c.action == 0) {
      zv::ui::ClickListViewItem(lv, r, 1);
    } else if (c.action == 1) {
      RECT icon{};
      icon.left = LVIR_ICON;
      ASSERT_TRUE(SendMessageW(lv, LVM_GETITEMRECT, r, reinterpret_cast<LPARAM>(&icon)));
      zv::ui::Click(lv, POINT{(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2});
    } else if (c.action == 2) {
      zv::ui::DoubleClickListViewItem(lv, r, 1);
    } else {
      // Enter acts on the selected row, so the row is clicked first, and the list view needs the
      // focus for the key to reach it.
      zv::ui::ClickListViewItem(lv, r, 1);
      SetFocus(lv);
      zv::ui::Press(VK_RETURN);
    }
    EXPECT_EQ(Names().size(), c.rowsAfter) << c.what;
  }
}

TEST_F(PanelListTest, CollapsingRemovesTheRowsOfExpandedSubgroups) {
  Open();
  const size_t all = Names().size();
  list->ToggleRow(Row(u"Finishing"));
  // Staple, Holes, Punch, Finishing Edge, Poster, Job Storage, Profile.
  EXPECT_EQ(Names().size(), all - 7);
  EXPECT_EQ(Row(u"Punch"), -1);
  // Collapsing the parent removes the rows of "Holes" but not its state. That is why expanding
  // "Finishing" once more restores the full count, "Punch" included.
  EXPECT_EQ(stapleSub->nState, kTreeNodeExpanded);
  list->ToggleRow(Row(u"Finishing"));
  EXPECT_EQ(Names().size(), all);
}

// ---- Texts ---------------------------------------------------------------------------------

TEST_F(PanelListTest, MnemonicsByLanguage) {
  // Languages such as 0x0411 lose a whole "(&P)" mark but keep a bare "&", while 0x0409 loses the
  // "&" alone, and not when a blank follows it. The wide and the narrow routine differ on purpose
  // in two cases: "&&" is shortened by the narrow one alone, and under 0x041E just the narrow one
  // drops the whole mark.
  struct Case {
    WORD language;
    const char* in;
    const char* wide;
    const char* narrow;
  };
  const Case cases[] = {
      {0x0411, "Paper(&P)", "Paper", "Paper"},
      {0x0411, "Paper(&P):", "Paper:", "Paper:"},
      {0x0411, "&Paper", "&Paper", "&Paper"},
      {0x0409, "&Paper", "Paper", "Paper"},
      {0x0409, "Fit & Scale", "Fit & Scale", "Fit & Scale"},
      {0x0409, "Black && &White", "Black && &White", "Black & &White"},
      {0x0409, "Paper(&P)", "Paper(P)", "Paper(P)"},
      {0x041E, "Paper(&P)", "Paper(P)", "Paper"},
      {0x040D, "Tray (&T) 1", "Tray  1", "Tray  1"},
  };
  Open();
  for (const Case& c : cases) {
    list->SetLanguage(c.language);
    std::u16string w = W(c.in);
    w.push_back(u'\0');
    list->StripMnemonicW(w.data());
    // Both routines shorten the text in place and the string object keeps its old size. Going
    // through c_str compares up to the new terminator.
    EXPECT_EQ(std::u16string(w.c_str()), W(c.wide)) << c.language << " " << c.in;
    std::string a = c.in;
    list->StripMnemonicA(a.data());
    EXPECT_EQ(std::string(a.c_str()), c.narrow) << c.language << " " << c.in;
  }
}

TEST_F(PanelListTest, ColonCleanUpAndTokens) {
  // Normally a colon goes only at the end of a label, so "Size: A4" stays whole. Under language
  // 0x042A, or with custom media names switched on, the text is cut at its first colon and "Size"
  // remains.
  Open();
  struct Case {
    WORD language;
    bool customNames;
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {0x0409, false, "Paper:", "Paper"},
      {0x0409, false, "Size: A4", "Size: A4"},
      {0x0409, false, "Tray|", "Tray"},  // the separator of string 2709
      {0x042A, false, "Size: A4", "Size"},
      {0x0409, true, "Size: A4", "Size"},
  };
  for (const Case& c : cases) {
    list->SetLanguage(c.language);
    data.setup.bCustomMediaNames = c.customNames ? 1 : 0;
    WCHAR sz[64] = {};
    BaseDlg::CopyWideString(sz, 64, W(c.in).c_str());
    list->TrimLabelColon(sz);
    EXPECT_EQ(std::u16string(sz), W(c.out)) << c.language << " " << c.in;
  }
  // Switched back off, as the last case leaves it set.
  data.setup.bCustomMediaNames = 0;
  struct Token {
    const char* in;
    const char16_t* token;
    const char* out;
  };
  const Token tokens[] = {
      {"Mailbox (VMB) A", u"(VMB)", "Mailbox  A"},
      {"Mailbox (VMB)", u"(VMB)", "Mailbox "},
      {"Mailbox", u"(VMB)", "Mailbox"},
      {"Duplex:", u":", "Duplex"},
  };
  for (const Token& t : tokens) {
    WCHAR sz[64] = {};
    BaseDlg::CopyWideString(sz, 64, W(t.in).c_str());
    // Takes out the token and nothing around it. "Mailbox (VMB) A" keeps the blanks of both sides
    // and ends up with two, and "Mailbox (VMB)" keeps one at its end. A text without the token is
    // unchanged.
    CPanelSettingsList::RemoveToken(sz, t.token);
    EXPECT_EQ(std::u16string(sz), W(t.out)) << t.in;
  }
}

// ---- Row updates ------------------------------------------------------------------------------

TEST_F(PanelListTest, PlainRowUpdatesShowTheirTexts) {
  // With this bit clear, orientation 2 shows string 6112. It is set further down to get 8561 for
  // the same call, so the table has to run before that.
  data.Main()->dwFlags &= ~(1u << 2);
  Open();
  const TreeListNode* g = basic;
  struct Case {
    const char* what;
    std::function<void()> update;
    const char16_t* row;
    UINT valueId;           // 0: the text below
    const char16_t* text;
  };
  const Case cases[] = {
      {"copies", [&] { list->UpdateCopies(3, false); }, u"Copies", 0, u"3"},
      {"collate on", [&] { list->UpdateCollate(true, false, g); }, u"Collate", 561, nullptr},
      {"collate and reverse", [&] { list->UpdateCollate(true, true, g); }, u"Collate", 8562, nullptr},
      {"reverse only", [&] { list->UpdateCollate(false, true, g); }, u"Collate", 8563, nullptr},
      {"both off", [&] { list->UpdateCollate(false, false, g); }, u"Collate", 562, nullptr},
      {"portrait", [&] { list->UpdateOrientation(1, 99, g); }, u"Orientation", 6111, nullptr},
      {"landscape", [&] { list->UpdateOrientation(2, 0, g); }, u"Orientation", 6112, nullptr},
      {"4-up", [&] { list->UpdateN_Up(4, g); }, u"Pages per Sheet", 0, u"4"},
      {"1-up is off", [&] { list->UpdateN_Up(1, g); }, u"Pages per Sheet", 562, nullptr},
      {"long edge", [&] { list->UpdateDuplex(2, false, g); }, u"Duplex", 201, nullptr},
      {"short edge", [&] { list->UpdateDuplex(3, false, g); }, u"Duplex", 200, nullptr},
      {"duplex off", [&] { list->UpdateDuplex(0, false, g); }, u"Duplex", 562, nullptr},
      {"paper size", [&] { list->UpdatePaperSize("Letter"); }, u"Paper Size", 0, u"Letter"},
      {"grayscale", [&] { list->UpdateColor(2, nullptr); }, u"Color Mode", 563, nullptr},
      {"colour", [&] { list->UpdateColor(0, nullptr); }, u"Color Mode", 0, u"Color"},
  };
  for (const Case& c : cases) {
    // The updates build on one another, and the expectation is either a resource id or, when that
    // is 0, the literal text. "Color" is such a literal, though the row already held it before
    // "grayscale" changed it.
    c.update();
    EXPECT_EQ(ValueOf(c.row), c.valueId ? Str(c.valueId) : std::u16string(c.text)) << c.what;
  }
  // The rotated bit of pdMain's flags word picks the rotated texts.
  data.Main()->dwFlags |= 1u << 2;
  list->UpdateOrientation(2, 0, g);
  EXPECT_EQ(ValueOf(u"Orientation"), Str(8561));
  // The count covers the whole test, so this also proves that each update of the table found its
  // row.
  EXPECT_EQ(list->TakeMissedUpdates(), 0);
  Snapshot("list-updated-rows");
}

TEST_F(PanelListTest, TitleInTwoGroupsAndHiddenRows) {
  Open();
  // "Copies" is in Basic and in Colour: the first of each group is updated.
  list->UpdateCopies(5, false);
  EXPECT_EQ(Value(Row(u"Copies")), u"5");
  // Of the rows in "Colour", "Copies" is the last but one, ahead of "Black Graphics". Row would
  // return the one in "Basic", so this one is reached by its position.
  const int second = static_cast<int>(Names().size()) - 2;
  ASSERT_EQ(Names()[static_cast<size_t>(second)], u"Copies");
  EXPECT_EQ(Value(second), u"5");

  // A hidden row keeps its value; shown again under Collate it takes updates.
  list->HideRow6141();
  EXPECT_EQ(Row(u"Reverse Order"), -1);
  EXPECT_EQ(reverse->bHidden, 1);
  // While hidden the row is not a target: its value stays "Off" and the update counts as one miss.
  list->UpdateRow6141(true, basic);
  EXPECT_EQ(std::u16string(reverse->szValue), u"Off");
  EXPECT_EQ(list->TakeMissedUpdates(), 1);
  list->ShowRow6141();
  // Showing the row also moves it. The tree was built with "Orientation" between the two, and
  // afterwards "Reverse Order" follows "Collate" directly, in the list view and in the node chain
  // alike.
  EXPECT_EQ(Row(u"Reverse Order"), Row(u"Collate") + 1);
  EXPECT_EQ(collate->pNext, reverse);
  // Moving the node behind Collate loses no node and links none twice.
  std::vector<const TreeListNode*> chain;
  // The limit of 20 ends the loop should a wrong link close the chain into a ring. The expected
  // order is paper size, copies, collate, reverse, orientation and the two remaining rows, seven
  // in all.
  for (const TreeListNode* p = basic->pChild; p && chain.size() < 20; p = p->pNext) chain.push_back(p);
  EXPECT_EQ(chain.size(), 7u);
  EXPECT_EQ(chain[3], reverse);
  EXPECT_EQ(chain[4], orientation);
  list->UpdateRow6141(true, basic);
  EXPECT_EQ(ValueOf(u"Reverse Order"), Str(561));
}

TEST_F(PanelListTest, UpdateThatFindsNoRowIsReported) {
  Open();
  EXPECT_EQ(list->UpdateTreeListItem(u"No Such Row", u"x", false, nullptr, false), 0);
  // Reading the count also resets it: the check further down gets 0 although nothing else cleared
  // this miss.
  EXPECT_EQ(list->TakeMissedUpdates(), 1);
  // A row in a collapsed group still takes the value; that is no miss.
  list->ToggleRow(Row(u"Basic"));
  // The result is the number of nodes that took the value, here both "Copies" rows. The one in the
  // collapsed "Basic" has no row at the moment, so its new value is checked on the node.
  EXPECT_EQ(list->UpdateTreeListItem(u"Copies", u"7", false, nullptr, false), 2);
  EXPECT_EQ(std::u16string(copies->szValue), u"7");
  EXPECT_EQ(list->TakeMissedUpdates(), 0);
  // Without a list view nothing happens and nothing is counted.
  CPanelSettingsList detached(&dlg, &manager, &data);
  EXPECT_EQ(detached.UpdateTreeListItem(u"Copies", u"9", false, nullptr, false), 0);
  EXPECT_EQ(detached.TakeMissedUpdates(), 0);
}

TEST_F(PanelListTest, AnEmptyValueLeavesTheRowUpdatable) {
  // Duplex mode 1 asks for string 0, which the resource module does not
  // hold: the row keeps its text and takes the next update.
  ASSERT_EQ(Str(0), u"");
  Open();
  list->UpdateDuplex(1, false, basic);
  EXPECT_EQ(ValueOf(u"Duplex"), u"Off");
  list->UpdateDuplex(2, false, basic);
  EXPECT_EQ(ValueOf(u"Duplex"), Str(201));
  // An empty value is refused as a whole: the result is 0 and both "Copies" rows keep their text.
  EXPECT_EQ(list->UpdateTreeListItem(u"Copies", u"", false, nullptr, false), 0);
  EXPECT_EQ(ValueOf(u"Copies"), u"1");
}

TEST_F(PanelListTest, SelectionWithAndWithoutGroup) {
  Open();
  zv::ui::MessageSpy spy(lv);
  // Paper size: selected without a group; the others lose the selection.
  zv::ui::ClickListViewItem(lv, Row(u"Staple"), 1);
  list->UpdatePaperSize("Letter");
  EXPECT_EQ(zv::ui::ListViewSelection(lv), std::vector<int>{Row(u"Paper Size")});
  // Same value again: no redraw; with a group the row is selected only when
  // it lies in that group.
  spy.Take();
  // Asks for "Collate" in the wrong group, so the selection stays on "Paper Size". The next call
  // names the right group and moves it, still without a redraw, since the value is "Off" in both
  // calls.
  list->UpdateCollate(false, false, finishing);  // "Off" already, wrong group
  EXPECT_EQ(zv::ui::ListViewSelection(lv), std::vector<int>{Row(u"Paper Size")});
  list->UpdateCollate(false, false, basic);
  EXPECT_EQ(zv::ui::ListViewSelection(lv), std::vector<int>{Row(u"Collate")});
  for (const auto& m : spy.Take()) EXPECT_NE(m.msg, static_cast<UINT>(LVM_REDRAWITEMS));
  // A new value redraws exactly its row.
  list->UpdateCollate(true, false, basic);
  int redraws = 0;
  for (const auto& m : spy.Take())
    if (m.msg == LVM_REDRAWITEMS) {
      ++redraws;
      EXPECT_EQ(m.wParam, static_cast<WPARAM>(Row(u"Collate")));
    }
  EXPECT_EQ(redraws, 1);
}

TEST_F(PanelListTest, ModelDependentRows) {
  // Colour device, staple and finishing-edge capabilities, punch capability.
  data.SetHeaderBit(190, 0);
  data.SetHeaderBit(198, 23);
  data.SetHeaderBit(210, 17);
  data.SetHeaderBit(190, 11);
  Open();
  PDMAIN* pm = data.Main();
  // Colour device in colour mode: negative image is forced off.
  pm->Color.wColorMode = 0;
  // Asks for on and gets off, because bit 0 at offset 190 makes this a colour device and the mode
  // is not monochrome. The same call after the mode becomes 2 shows on.
  list->UpdateNegativeImage(true, colour);
  EXPECT_EQ(ValueOf(u"Black Graphics"), Str(562));
  pm->Color.wColorMode = 2;  // monochrome
  list->UpdateNegativeImage(true, colour);
  EXPECT_EQ(ValueOf(u"Black Graphics"), Str(561));

  // Staple groups with finisher classes: stapling and edge option on.
  struct Staple {
    WORD edge;  // +902: code | bit 9 | orientation << 10
    DWORD finisher;
    LONG code;
    UINT text;
  };
  // The edge code and the orientation together pick the group: 0 and 1 give A, 1 and 1 give B, 0
  // and 2 give C, 1 and 2 give D. Within B, class 3 shows 443 for code 4 but 6307 for code 2,
  // while class 1 shows 443 for code 2. Without bit 9 the group does not count and 6307 is shown.
  const Staple staples[] = {
      {0 | 0x200 | (1 << 10), 3, 4, 442},   // group A
      {1 | 0x200 | (1 << 10), 3, 4, 443},   // group B
      {1 | 0x200 | (1 << 10), 3, 2, 6307},  // group B, one change only
      {1 | 0x200 | (1 << 10), 1, 2, 443},
      {0 | 0x200 | (2 << 10), 2, 2, 6307},  // group C
      {1 | 0x200 | (2 << 10), 1, 2, 442},   // group D
      {1 | (1 << 10), 3, 4, 6307},          // edge option off
  };
  for (const Staple& s : staples) {
    pm->wFeedingEdge = s.edge;
    // Bit 9 of this word is what counts as stapling on. With the word at 0 further down, code 4
    // shows off, whatever the class and the edge.
    pm->Staple.wStaple = 0x200;
    list->SetFinisherClass(s.finisher);
    list->UpdateStaple(s.code, finishing);
    EXPECT_EQ(ValueOf(u"Staple"), Str(s.text)) << s.edge << " " << s.finisher << " " << s.code;
  }
  pm->Staple.wStaple = 0;  // stapling off
  list->UpdateStaple(4, finishing);
  EXPECT_EQ(ValueOf(u"Staple"), Str(562));

  // Punch unit kinds (setup +12), punching on, punch capability.
  pm->Punch.wPunch = 0x8000;
  struct Punch {
    WORD kind;
    LONG code;
    UINT text;
  };
  // The kind decides which texts a code can reach: code 3 is 460 for kind 1 and 461 for kind 2.
  // Kinds 0 and 9 show off although punching is on. Kind 2 with code 0 gives 600 here, while the
  // update from pdMain below shows two holes for it.
  const Punch punches[] = {{0, 3, 562}, {1, 3, 460}, {2, 3, 461}, {2, 0, 600}, {2, 5, 460},
                           {3, 4, 462}, {3, 1, 460}, {4, 0, 462}, {9, 1, 562}};
  for (const Punch& p : punches) {
    data.setup.wFinisherType = p.kind;
    list->UpdatePunch(p.code, stapleSub);
    EXPECT_EQ(ValueOf(u"Punch"), Str(p.text)) << p.kind << " " << p.code;
  }
  // From pdMain, kind 2 with code 0 is two holes.
  data.setup.wFinisherType = 2;
  pm->Punch.wPunch = 0x8000;
  list->UpdatePunchInfoFromDevmode();
  EXPECT_EQ(ValueOf(u"Punch"), Str(460));

  // Device class 3, family 56: staple code 2 is 4125 through the tab's
  // update and 6306 when read from a block.
  list->SetDeviceFamily(3, 56);
  // Undoes the class and the edge word left by the staple table, so that 4125 and 6306 depend on
  // the device family and on which of the two updates is called.
  list->SetFinisherClass(0);
  pm->wFeedingEdge = 0;
  pm->Staple.wStaple = 2 | 0x200;
  list->UpdateStaple(2, finishing);
  EXPECT_EQ(ValueOf(u"Staple"), Str(4125));
  list->UpdateStapleInfoFromDevmode(pm);
  EXPECT_EQ(ValueOf(u"Staple"), Str(6306));

  // Finishing edge: the orientation from bits 10-11, 562 unless bit 9.
  struct Edge {
    WORD word;
    LONG edge;
    UINT text;
  };
  // For orientation 1, edge 1 is 6344; for orientation 2, edge 0 is 6347. An edge of 9 has no text
  // and shows 562, and so does a word without bit 9, whatever the edge.
  const Edge edges[] = {{0x200 | (1 << 10), 1, 6344}, {0x200 | (1 << 10), 4, 398}, {0x200 | (2 << 10), 0, 6347},
                        {0x200 | (2 << 10), 9, 562},  {1 << 10, 1, 562}};
  for (const Edge& e : edges) {
    pm->wFeedingEdge = e.word;
    list->UpdateFeedEdge(e.edge, finishing);
    EXPECT_EQ(ValueOf(u"Finishing Edge"), Str(e.text)) << e.word << " " << e.edge;
  }
  // Takes the edge and the orientation as arguments instead of reading the word. The last case
  // left that word without bit 9, and the row still shows an edge text.
  list->UpdateFeedEdgeByOrientation(0, 1);
  EXPECT_EQ(ValueOf(u"Finishing Edge"), Str(6343));
  list->UpdateFeedEdgeByOrientation(1, 2);
  EXPECT_EQ(ValueOf(u"Finishing Edge"), Str(6348));
  Snapshot("list-finishing-rows");
}

TEST_F(PanelListTest, DerivedAndConditionalRows) {
  // Capabilities: bi-fold, trapping, LeanPrint level count.
  data.SetHeaderBit(214, 13);
  data.SetHeaderBit(210, 22);
  // Written directly into the image, so unlike SetHeaderBit it needs the Reload that follows. The
  // non-zero count is what lets LeanPrint 7 show as the number "7".
  data.image.Put<WORD>(data.header + 296, 3);
  data.Reload();
  // Local to the test while the list keeps working with its nodes, so the test has to close the
  // panel before it returns.
  TreeCollection extra;
  TreeListNode* more = extra.tree.Insert(nullptr, u"More", u" ", kTreeNodeExpanded, 0);
  for (UINT id : {8980u, 6359u, 21u, 6422u, 114u, 6103u, 6424u}) Add(extra.tree, more, id, u"-", 0);
  manager.items.push_back(&extra);
  Open();
  PDMAIN* pm = data.Main();
  PRINTER_SETUP& setup = data.setup;
  struct Case {
    const char* what;
    std::function<void()> update;
    const char16_t* row;
    UINT valueId;
    const char16_t* text;  // when valueId is 0
  };
  const Case cases[] = {
      {"carbon copy", [&] { list->UpdateCarbonCopy(true, more); }, u"Duplex Printing", 561, nullptr},
      {"carbon copy under PDL 11 stays",
       [&] {
         // The previous case left the row at 561. Under this class the request for off is ignored,
         // so the same text is expected again. The class is put back to 0 inside the case, so that
         // the later ones are not affected.
         setup.bPdlId = 11;
         list->UpdateCarbonCopy(false, more);
         setup.bPdlId = 0;
       },
       u"Duplex Printing", 561, nullptr},
      {"bi-fold off", [&] { list->UpdateBiFold(false, more); }, u"Bi-Fold", 562, nullptr},
      {"bi-fold on in booklet mode 2",
       [&] {
         // Sets bit 0 and the value 2 in the bits from 12 up. With that the row shows on although
         // the call asks for off. The word is cleared afterwards for the next bi-fold case.
         pm->Booklet.wFlags = 1 | (2u << 12);
         list->UpdateBiFold(false, more);
         pm->Booklet.wFlags = 0;
       },
       u"Bi-Fold", 561, nullptr},
      {"bi-fold, face", [&] { list->UpdateBiFoldEx(true, true, more); }, u"Bi-Fold", 6364, nullptr},
      {"LeanPrint 7 with a level count", [&] { list->UpdateLeanPrint(7, more); }, u"Toner Save", 0, u"7"},
      {"LeanPrint 0", [&] { list->UpdateLeanPrint(0, more); }, u"Toner Save", 562, nullptr},
      {"LeanPrint 1", [&] { list->UpdateLeanPrint(1, more); }, u"Toner Save", 6488, nullptr},
      {"colour adjustment off", [&] { list->UpdateColorAdjustment(0, 3, more); }, u"Color Adjustment", 6470, nullptr},
      // Values get the mnemonic clean-up: string 1180 is "&Printer Settings".
      {"adjustment 15 without the capability", [&] { list->UpdateColorAdjustment(1, 15, more); },
       u"Color Adjustment", 0, u"Printer Settings"},
      {"adjustment 13 without the capability", [&] { list->UpdateColorAdjustment(1, 13, more); },
       u"Color Adjustment", 1160, nullptr},
      {"adjustment under PDL 7 is cleared",
       [&] {
         // Asks for adjustment 1 switched on, but under class 7 the row shows off instead.
         setup.bPdlId = 7;
         list->UpdateColorAdjustment(1, 1, more);
         setup.bPdlId = 0;
       },
       u"Color Adjustment", 562, nullptr},
      {"paper source 2", [&] { list->UpdatePaperSource(2, 0, more); }, u"Paper Source", 6348, nullptr},
      {"paper source not in the model", [&] { list->UpdatePaperSource(99, 0, more); }, u"Paper Source", 2124,
       nullptr},
      {"paper source by name", [&] { list->UpdatePaperSource(u"Tray &9", more); }, u"Paper Source", 0,
       u"Tray &9"},
      {"output bin 1", [&] { list->UpdateDestination(1, more); }, u"Output Bin", 6344, nullptr},
      {"output bin 5 is not in the model", [&] { list->UpdateDestination(5, more); }, u"Output Bin", 6344, nullptr},
      {"trapping level 1 under PDL 3",
       [&] {
         setup.bPdlId = 3;
         list->UpdateTrapping(1, more);
         setup.bPdlId = 0;
       },
       u"Trapping", 6456, nullptr},
      {"trapping under PDL 5 is off", [&] {
         // The same level 1 that gave 6456 under class 3 in the case before; here the class
         // overrides it and the row shows 6455.
         setup.bPdlId = 5;
         list->UpdateTrapping(1, more);
         setup.bPdlId = 0;
       },
       u"Trapping", 6455, nullptr},
  };
  for (const Case& c : cases) {
    c.update();
    EXPECT_EQ(ValueOf(c.row), c.valueId ? Str(c.valueId) : std::u16string(c.text)) << c.what;
  }
  // Under the ANSI platform the list asks for no texts.
  manager.nPlatform = kUIPlatformAnsi;
  // The row below "Basic" is the paper size and its node still holds "A4". The empty result shows
  // that the list view asks for the text each time it is read.
  EXPECT_EQ(Value(Row(u"Basic") + 1), u"");
  manager.nPlatform = 2;
  Close();
}

TEST_F(PanelListTest, VietnameseTitlesEndAtTheirFirstColon) {
  // The tab's node is titled "Output Bin"; the resource title carries a
  // colon and more after it.
  data.overrides[6103] = u"Output Bin: Tray";
  TreeCollection extra;
  TreeListNode* more = extra.tree.Insert(nullptr, u"More", u" ", kTreeNodeExpanded, 0);
  extra.tree.Insert(more, u"Output Bin", u"-", 0, 1);
  manager.items = {&extra};
  for (WORD lang : {WORD{0x0409}, WORD{0x042A}}) {
    language = lang;
    Open();
    list->UpdateDestination(0, more);
    // Under 0x0409 the looked-up title stays "Output Bin: Tray", matches no node and counts as a
    // miss, so the value remains "-" for the second pass. Under 0x042A it is cut to "Output Bin"
    // and the row takes the text of bin 0.
    if (lang == 0x0409) {
      EXPECT_EQ(ValueOf(u"Output Bin"), u"-");  // only a trailing colon goes
      EXPECT_EQ(list->TakeMissedUpdates(), 1);
    } else {
      EXPECT_EQ(ValueOf(u"Output Bin"), Str(6343));
    }
    Close();
  }
}

TEST_F(PanelListTest, JobStorageWithHebrewTags) {
  Open();
  data.SetHeaderBit(190, 6);
  data.SetHeaderBit(190, 17);
  struct Case {
    WORD language;
    DWORD mode;
    const char16_t* text;
  };
  // In the two right-to-left languages the tag moves to the front and the blank that stood before
  // it stays behind: "Virtual Mailbox (VMB)" turns into "(VMB)Virtual Mailbox " with a blank at
  // its end.
  const Case cases[] = {
      {0x0409, 7, u"Virtual Mailbox (VMB)"},
      {0x040D, 7, u"(VMB)Virtual Mailbox "},
      {0x0401, 8, u"(SPB)Harbor Print Box "},
      {0x0409, 0, u"Quick Copy"},
  };
  for (const Case& c : cases) {
    // The tabs' titles and the panel's are cleaned in the same language.
    Close();
    // The node titles are cleaned once, when the list is built, so nodes cleaned under the
    // previous language would not match the new titles. Both trees are built afresh after the
    // panel is closed.
    main.tree.RemoveAll();
    feature.tree.RemoveAll();
    BuildTrees();
    language = c.language;
    Open();
    list->UpdateJobStorage(c.mode, finishing);
    // Right-to-left languages strip only "(&x)" marks: the title keeps its "&".
    const char16_t* title = c.language == 0x0409 ? u"Job Storage" : u"Job &Storage";
    EXPECT_EQ(ValueOf(title), std::u16string(c.text)) << c.language << " " << c.mode;
  }
  // Mode 10 stored while the storage bit of the setup is clear shows mode 1.
  const DWORD stored = 10;  // +240 bits 0-19: the stored storage mode
  std::memcpy(reinterpret_cast<BYTE*>(data.Main()) + 240, &stored, 4);
  // Clears the option flags as a whole, the storage bit among them. The last case ran in English,
  // so the title is again the one without "&".
  data.setup.dwOptionFlags = 0;
  list->UpdateJobStorage(10, finishing);
  EXPECT_EQ(ValueOf(u"Job Storage"), Str(465));
}

TEST_F(PanelListTest, PosterSizesInTheUsersUnit) {
  data.SetHeaderBit(194, 19);  // uneven posters
  PDMAIN* pm = data.Main();
  data.GetDevModeW()->dmOrientation = 1;
  struct Case {
    const char* what;
    WORD size;
    DWORD w, l, unit;
    SHORT setupUnit;
    WORD language;
    float width, height;
  };
  // The model's papers are in tenths of a millimetre: 2100 is 210 mm, or 2100 / 254 = 8.27 inches.
  // A custom size has its own unit, where 2 is 0.1 mm and 0 is 1/1000 inch, so 8500 is 8.5 inches
  // or 215.9 mm. In the setup 2 stands for millimetres and 0 for inches.
  const Case cases[] = {
      {"A4 in mm", 0, 0, 0, 0, 2, 0x0409, 210.0f, 297.0f},
      {"A4 in inches", 0, 0, 0, 0, 0, 0x0409, 2100.0f / 254, 2970.0f / 254},
      {"custom 0.1 mm, mm", 5, 2100, 2970, 2, 2, 0x0409, 210.0f, 297.0f},
      {"custom 0.1 mm, inches", 5, 2100, 2970, 2, 0, 0x0409, 2100.0f / 254, 2970.0f / 254},
      {"custom 1/1000 in, inches", 5, 8500, 11000, 0, 0, 0x0409, 8.5f, 11.0f},
      {"custom 1/1000 in, mm", 5, 8500, 11000, 0, 2, 0x0409, 215.9f, 279.4f},
  };
  for (const Case& c : cases) {
    pm->Paper.wPaperSizeIdx = c.size;
    pm->CustomPaper.dwWidth = c.w;
    pm->CustomPaper.dwLength = c.l;
    pm->CustomPaper.dwUnit = c.unit;
    data.setup.sUnits = c.setupUnit;
    data.wLanguage = c.language;
    EXPECT_NEAR(zv::uifeat::GetPosterWidth(&data, pm, &data.setup, 1, 1), c.width, 0.01) << c.what;
    // The last argument is the number of sheets in that direction, so two give twice the height.
    // The tolerance is doubled along with it.
    EXPECT_NEAR(zv::uifeat::GetPosterHeight(&data, pm, &data.setup, 1, 2), 2 * c.height, 0.02) << c.what;
    // Landscape exchanges them.
    EXPECT_NEAR(zv::uifeat::GetPosterWidth(&data, pm, &data.setup, 2, 1), c.height, 0.01) << c.what;
  }
  // Under UI language 0x2A the custom size comes from the wide fields.
  pm->Paper.wPaperSizeIdx = 5;
  // Copied as one block from +1852; the third value just fills the gap before the unit at +1864.
  // With unit 2 the 1480 are 148 mm, which differs from the custom size the loop left in the
  // normal fields.
  const DWORD wide[] = {1480, 2100, 0, 2};  // +1852 width, +1856 length, +1864 unit
  std::memcpy(reinterpret_cast<BYTE*>(pm) + 1852, wide, sizeof wide);
  data.setup.sUnits = 2;
  data.wLanguage = 0x042A;
  EXPECT_NEAR(zv::uifeat::GetPosterWidth(&data, pm, &data.setup, 1, 1), 148.0f, 0.01);

  // The poster row: 1 x 2 of A4 portrait in millimetres on a model with the
  // uneven capability.
  data.wLanguage = 9;
  pm->Paper.wPaperSizeIdx = 0;
  Open();
  list->UpdatePoster(0x00020001u, finishing);
  EXPECT_EQ(ValueOf(u"Poster"), u"2 - 420 x 594 mm.");
  // Under PDL class 11 (+676) an uneven tiling shows off and clears bit 28.
  pm->wPdlId = 11;
  // Set by hand so that the update has something to clear. The row shows off, yet the tiling asked
  // for is still stored, as the last check shows.
  pm->dwFlags |= 1u << 28;
  list->UpdatePoster(0x00010002u, finishing);
  EXPECT_EQ(ValueOf(u"Poster"), Str(562));
  EXPECT_EQ(pm->dwFlags & (1u << 28), 0u);
  EXPECT_EQ(list->GetPosterTiling(), 0x00010002u);
}

TEST_F(PanelListTest, PosterTilings) {
  data.SetHeaderBit(194, 19);  // uneven posters
  PDMAIN* pm = data.Main();
  data.GetDevModeW()->dmOrientation = 1;
  pm->Paper.wPaperSizeIdx = 0;  // A4, 210 x 297 mm
  Open();
  // Rows go into the high word and columns into the low one, the layout UpdatePoster takes and
  // GetPosterTiling returns.
  auto tiling = [](DWORD columns, DWORD rows) { return (rows << 16) | columns; };
  struct Case {
    const char* what;
    DWORD tiling;
    WORD size;  // 0 A4, 1 Letter
    SHORT units;
    WORD language;
    const char16_t* text;
    DWORD stored;
  };
  // The first number is the sheet count. On A4 both sides are scaled by the larger of the two
  // counts: 2 x 4 gives 4 * 210 = 840 and 4 * 297 = 1188. Fractions are cut: two Letter widths are
  // 431.8 mm and show as 431. On Letter the 1 x 2 tiling turns into 2 x 2 and is stored that way,
  // whereas 7 x 3 shows zeros but is stored as given.
  const Case cases[] = {
      {"2 x 2", tiling(2, 2), 0, 2, 0x0409, u"4 - 420 x 594 mm.", tiling(2, 2)},
      {"3 x 3", tiling(3, 3), 0, 2, 0x0409, u"9 - 630 x 891 mm.", tiling(3, 3)},
      {"5 x 5", tiling(5, 5), 0, 2, 0x0409, u"25 - 1050 x 1485 mm.", tiling(5, 5)},
      {"2 x 1 on A4", tiling(2, 1), 0, 2, 0x0409, u"2 - 420 x 594 mm.", tiling(2, 1)},
      {"2 x 4 on A4", tiling(2, 4), 0, 2, 0x0409, u"8 - 840 x 1188 mm.", tiling(2, 4)},
      {"1 x 2 on Letter becomes 2 x 2", tiling(1, 2), 1, 2, 0x0409, u"4 - 431 x 558 mm.", tiling(2, 2)},
      {"inches, cut not rounded", tiling(2, 2), 0, 0, 0x0409, u"4 - 16 x 23 in.", tiling(2, 2)},
      {"Thai millimetres", tiling(2, 2), 0, 2, 0x041E, u"4 - 420 x 594 millimetres", tiling(2, 2)},
      {"a tiling the panel does not draw", tiling(7, 3), 0, 2, 0x0409, u"0 - 0 x 0 mm.", tiling(7, 3)},
  };
  for (const Case& c : cases) {
    pm->Paper.wPaperSizeIdx = c.size;
    data.setup.sUnits = c.units;
    list->SetLanguage(c.language);
    // Set anew for each case to check that drawing a tiling leaves the mode at 1. The 1 x 1 tiling
    // after the loop is the one that puts it back to 0.
    list->SetPosterMode(1);
    list->UpdatePoster(c.tiling, finishing);
    EXPECT_EQ(ValueOf(u"Poster"), std::u16string(c.text)) << c.what;
    EXPECT_EQ(list->GetPosterTiling(), c.stored) << c.what;
    EXPECT_EQ(list->GetPosterMode(), 1) << c.what;
  }
  list->SetLanguage(0x0409);
  list->UpdatePoster(tiling(1, 1), finishing);
  EXPECT_EQ(ValueOf(u"Poster"), Str(562));
  EXPECT_EQ(list->GetPosterMode(), 0);
}

TEST_F(PanelListTest, ColourGroupSwitchesViewsInPlace) {
  Open();
  PDMAIN* pm = data.Main();
  // Brightness and contrast: 544 and 545 go, 6432 and 6433 appear in place.
  list->UpdateBrightnessContrast(10, -5, colour);
  EXPECT_EQ(ValueOf(u"Color Settings"), Str(398));
  EXPECT_EQ(Row(u"HSL"), -1);
  EXPECT_EQ(Row(u"RGB"), -1);
  // The new rows take the place of the removed ones, directly below their parent and ahead of
  // "Color Mode", rather than going to the end of the list.
  EXPECT_EQ(Row(u"Brightness"), Row(u"Color Settings") + 1);
  EXPECT_EQ(ValueOf(u"Brightness"), u"10");
  EXPECT_EQ(ValueOf(u"Contrast"), u"-5");
  Snapshot("list-brightness-contrast");

  // Back to colour adjustment, flag set, HSL mode 1 (bits 2-4) with the red
  // hue float.
  pm->ColorAdj.dwMode = 3 | (1u << 2);
  pm->ColorAdj.nCustomId = 1;
  pm->ColorAdj.fHueRed = 1.5f;
  pm->ColorAdj.fSaturation = 0.25f;
  list->UpdateColorAdjustmentGroup(pm);
  EXPECT_EQ(Row(u"Brightness"), -1);
  EXPECT_EQ(Row(u"HSL"), Row(u"Color Settings") + 1);
  EXPECT_EQ(ValueOf(u"HSL"), Str(561));
  EXPECT_EQ(ValueOf(u"RGB"), Str(562));
  EXPECT_EQ(ValueOf(u"Hue Adjustment"), u"Red : 1.50");
  // Mode 7 leaves row 6604 as it is; the flag clear shows "0" and "0.00".
  pm->ColorAdj.dwMode = 3 | (7u << 2);
  list->UpdateColorAdjustmentGroup(pm);
  EXPECT_EQ(ValueOf(u"Hue Adjustment"), u"Red : 1.50");
  pm->ColorAdj.nCustomId = 0;
  list->UpdateColorAdjustmentGroup(pm);
  EXPECT_EQ(ValueOf(u"Hue Adjustment"), u"0");
  EXPECT_EQ(ValueOf(u"Red"), u"0.00");
  EXPECT_EQ(ValueOf(u"HSL"), Str(562));
  Snapshot("list-colour-adjustment");
}

TEST_F(PanelListTest, ColourSettingsRowAndItsSubRows) {
  Open();
  PDMAIN* pm = data.Main();
  pm->ColorAdj.dwMode = 3;
  // Without the colour-device flag the row is left alone.
  pm->ColorAdj.nCustomId = 2;  // +612: colour-list setting 2
  list->UpdateColorSettings(pm, colour);
  EXPECT_EQ(ValueOf(u"Color Settings"), u"Automatic");
  Close();
  data.SetHeaderBit(190, 0);
  // The pointer is fetched again after the reload rather than carried over, and the mode is set
  // once more before the new panel opens.
  pm = data.Main();
  pm->ColorAdj.dwMode = 3;
  Open();
  struct Case {
    DWORD setting;
    UINT text;
    UINT hsl;
  };
  // The HSL row follows whether the setting is zero, not whether it is known. Setting 9 has no
  // text of its own and shows 300 like setting 0, but its HSL row is on.
  const Case cases[] = {{0, 300, 562}, {1, 6460, 561}, {2, 6461, 561}, {3, 6462, 561}, {9, 300, 561}};
  for (const Case& c : cases) {
    pm->ColorAdj.nCustomId = c.setting;
    list->UpdateColorSettings(pm, colour);
    EXPECT_EQ(ValueOf(u"Color Settings"), Str(c.text)) << c.setting;
    EXPECT_EQ(ValueOf(u"HSL"), Str(c.hsl)) << c.setting;
  }
}

TEST_F(PanelListTest, ProfileRowStoresFactoryDefaultAsString1940) {
  Open();
  // The name is stored without the final "s". The update recognises it, shows string 1940 and
  // writes the text back, so the block reads "Factory Defaults" afterwards.
  std::strcpy(data.Main()->szProfileName, "Factory Default");
  list->UpdateProfile(1, nullptr);
  EXPECT_EQ(ValueOf(u"Profile"), Str(1940));
  EXPECT_EQ(list->GetFactoryDefault(), 1);
  EXPECT_STREQ(data.Main()->szProfileName, "Factory Defaults");
  list->UpdateProfile(2, "Office");
  EXPECT_EQ(ValueOf(u"Profile"), u"Office");
  list->UpdateProfile(0, nullptr);
  EXPECT_EQ(ValueOf(u"Profile"), Str(562));
}

TEST_F(PanelListTest, Row6483ByPdlClassColourModeAndClassThreeColourOption) {
  TreeCollection extra;
  TreeListNode* more = extra.tree.Insert(nullptr, u"More", u" ", kTreeNodeExpanded, 0);
  Add(extra.tree, more, 6483, u"-", 0);
  manager.items.push_back(&extra);
  Open();
  // The fields of this test are written at byte offsets through these two pointers, so the offsets
  // have to follow any change in the layout of pdMain or of the setup.
  BYTE* pm = reinterpret_cast<BYTE*>(data.Main());
  BYTE* ps = reinterpret_cast<BYTE*>(&data.setup);
  struct Case {
    const char* what;
    BYTE pdl;
    WORD colourMode;     // pdMain word 408 bits 0-2
    WORD optionWord;     // pdMain word 2662
    WORD setup232;       // bit 2: the class-3 colour option
    DWORD flags;         // pdMain dword 16
    WORD level;
    const char16_t* text;  // the English texts of the resource module
  };
  // Each case sets all its inputs, so the order does not matter here. The option word at 2662
  // makes the row unavailable only when bit 2 of the setup word is set too, and not while the
  // poster bit 28 is on: the last case has both and still shows level 2.
  const Case cases[] = {
      {"level 0", 3, 0, 0, 0, 0, 0, u"Printer Settings"},
      {"level 1", 3, 0, 0, 0, 0, 1, u"Fine Line Boost Light"},
      {"level 2 in colour mode 1", 3, 1, 0, 0, 0, 2, u"Fine Line Boost Strong"},
      {"level 3", 3, 5, 0, 0, 0, 3, u"Printer Settings"},
      {"monochrome", 3, 2, 0, 0, 0, 1, u"Not Available"},
      {"PDL class 5", 5, 0, 0, 0, 0, 1, u"Not Available"},
      {"class-3 colour option in force", 3, 0, 1, 4, 0, 1, u"Not Available"},
      {"option word without setup bit 2", 3, 0, 1, 0, 0, 1, u"Fine Line Boost Light"},
      {"option with poster on", 3, 0, 1, 4, 1u << 28, 2, u"Fine Line Boost Strong"},
  };
  for (const Case& c : cases) {
    data.setup.bPdlId = c.pdl;
    std::memcpy(pm + 408, &c.colourMode, 2);
    std::memcpy(pm + 2662, &c.optionWord, 2);
    std::memcpy(pm + 16, &c.flags, 4);
    std::memcpy(ps + 232, &c.setup232, 2);
    list->UpdateRow6483(c.level, more);
    EXPECT_EQ(ValueOf(u"Fine Line Boost"), c.text) << c.what;
  }
  data.setup.bPdlId = 3;
  // The last case left a level on show under class 3, so the change to "Not Available" comes from
  // the reset itself.
  list->ResetRow6483();
  EXPECT_EQ(ValueOf(u"Fine Line Boost"), u"Not Available");
  const WORD zero = 0;
  std::memcpy(pm + 2662, &zero, 2);
  std::memcpy(ps + 232, &zero, 2);
  data.setup.bPdlId = 0;
  // Closed here because the list still refers to the nodes of extra, which is destroyed when the
  // test returns, before TearDown runs.
  Close();
}

}  // namespace
