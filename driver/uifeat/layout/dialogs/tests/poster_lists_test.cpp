// The Layout tab's poster size and mode lists on a combo box of the test:
// the tilings and their poster sizes in both units (A4 on a model with A3
// posters, Letter, custom sizes in each unit pair), the selection of a
// stored tiling, reading the choice into the poster block, and the mode
// list's drop-down width by language.
#include "layout/dialogs/poster_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout_dialog_fixture.h"
#include "platform/winuser_combobox.h"

namespace {

using namespace zv::uifeat::posterlist;

// A popup with a drop-down list, as on the Layout page.
struct ListWindow {
  HWND owner = nullptr, list = nullptr;
  ListWindow() {
    owner = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                            nullptr);
    list = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, 4, 4, 150, 150,
                           owner, reinterpret_cast<HMENU>(static_cast<intptr_t>(kSizeList)), nullptr, nullptr);
  }
  ~ListWindow() {
    if (IsWindow(owner)) DestroyWindow(owner);
  }
  std::vector<std::string> Items() const {
    std::vector<std::string> out;
    for (const auto& s : zv::ui::ListItems(list)) out.push_back(zv::Utf16ToUtf8(s));
    return out;
  }
  int Selected() const { return static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0)); }
};

// Media sizes: 0 A4, 1 Letter; the custom size is index 2.
void BuildModel(dlgtest::Printer& p, bool bA3Posters) {
  if (bA3Posters) p.HBits(194, {19});
  const size_t a4 = p.Add(MD_SECTION_MEDIA_SIZE, 0, MD_MEDIA_SIZE_SIZE);
  p.R<WORD>(a4, 16, 9);
  p.R<WORD>(a4, 24, 2100);
  p.R<WORD>(a4, 26, 2970);
  const size_t letter = p.Add(MD_SECTION_MEDIA_SIZE, 1, MD_MEDIA_SIZE_SIZE);
  p.R<WORD>(letter, 16, 1);
  p.R<WORD>(letter, 24, 2159);
  p.R<WORD>(letter, 26, 2794);
  p.Load();
}

struct Case {
  const char* what;
  bool a3Posters;
  SHORT orientation;
  SHORT unit;  // setup +234
  WORD size;   // pdMain +372
  DWORD customWidth, customLength, customUnit;
  std::vector<std::string> items;
};

TEST(PosterListsTest, TilingsAndPosterSizes) {
  const Case cases[] = {
      {"A4 portrait, A3 posters, mm", true, 1, 2, 0, 0, 0, 0,
       {"2 - 420 x 594 millimetres", "4 - 420 x 594 millimetres", "8 - 840 x 1188 millimetres",
        "9 - 630 x 891 millimetres", "16 - 840 x 1188 millimetres", "25 - 1050 x 1485 millimetres"}},
      {"A4 landscape, A3 posters, mm", true, 2, 2, 0, 0, 0, 0,
       {"2 - 594 x 420 millimetres", "4 - 594 x 420 millimetres", "8 - 1188 x 840 millimetres",
        "9 - 891 x 630 millimetres", "16 - 1188 x 840 millimetres", "25 - 1485 x 1050 millimetres"}},
      {"Letter, inches", true, 1, 0, 1, 0, 0, 0,
       {"4 - 17 x 22 inches", "9 - 25 x 33 inches", "16 - 34 x 44 inches", "25 - 42 x 55 inches"}},
      // An A4 width in inches doubled is 16.54: truncated.
      {"A4 without A3 posters, inches", false, 1, 0, 0, 0, 0, 0,
       {"4 - 16 x 23 inches", "9 - 24 x 35 inches", "16 - 33 x 46 inches", "25 - 41 x 58 inches"}},
      // Custom sizes: thousandths of an inch and tenths of a millimetre in
      // each unit.
      {"custom in, shown in", false, 1, 0, 2, 8500, 11000, 0,
       {"4 - 17 x 22 inches", "9 - 25 x 33 inches", "16 - 34 x 44 inches", "25 - 42 x 55 inches"}},
      {"custom in, shown mm", false, 1, 2, 2, 8500, 11000, 0,
       {"4 - 431 x 558 millimetres", "9 - 647 x 838 millimetres", "16 - 863 x 1117 millimetres",
        "25 - 1079 x 1397 millimetres"}},
      {"custom mm, shown in", false, 1, 0, 2, 2100, 2970, 2,
       {"4 - 16 x 23 inches", "9 - 24 x 35 inches", "16 - 33 x 46 inches", "25 - 41 x 58 inches"}},
      {"custom mm, shown mm, landscape", false, 2, 2, 2, 1000, 1500, 2,
       {"4 - 300 x 200 millimetres", "9 - 450 x 300 millimetres", "16 - 600 x 400 millimetres",
        "25 - 750 x 500 millimetres"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dlgtest::Printer p;
    p.Setup().sUnits = c.unit;
    BuildModel(p, c.a3Posters);
    PDMAIN* m = p.Main();
    m->Paper.wPaperSizeIdx = c.size;
    m->CustomPaper.dwWidth = c.customWidth;
    m->CustomPaper.dwLength = c.customLength;
    m->CustomPaper.dwUnit = c.customUnit;
    ListWindow w;
    DWORD tiles = kPosterNoTiling;
    ASSERT_TRUE(FillPosterSizeList(w.list, &p.pd, m, c.orientation, false, &tiles));
    EXPECT_EQ(w.Items(), c.items);
    EXPECT_EQ(w.Selected(), 0);
    EXPECT_EQ(tiles, kPosterNoTiling);
  }
}

TEST(PosterListsTest, StoredTilingSelectionAndReading) {
  struct Row {
    DWORD stored;
    bool posterOn;
    int selected;
    DWORD tilesAfterFill;
  };
  const Row rows[] = {
      {Tiling(2, 4), false, 2, Tiling(2, 4)},
      {Tiling(3, 3), true, 3, Tiling(3, 3)},
      // Not in the list: the first entry; with the poster on it becomes the tiling.
      {Tiling(7, 1), false, 0, Tiling(7, 1)},
      {Tiling(7, 1), true, 0, Tiling(1, 2)},
  };
  for (const Row& r : rows) {
    dlgtest::Printer p;
    p.Setup().sUnits = 2;
    BuildModel(p, true);
    ListWindow w;
    DWORD tiles = r.stored;
    ASSERT_TRUE(FillPosterSizeList(w.list, &p.pd, p.Main(), 1, r.posterOn, &tiles));
    EXPECT_EQ(w.Selected(), r.selected) << std::hex << r.stored;
    EXPECT_EQ(tiles, r.tilesAfterFill) << std::hex << r.stored;
  }
  // The user's choice reaches the block: tiling and sheets.
  dlgtest::Printer p;
  p.Setup().sUnits = 2;
  BuildModel(p, true);
  ListWindow w;
  DWORD tiles = kPosterNoTiling;
  ASSERT_TRUE(FillPosterSizeList(w.list, &p.pd, p.Main(), 2, false, &tiles));
  ASSERT_TRUE(zv::ui::SelectListItem(w.list, 2));
  PosterBlock block{};
  ASSERT_TRUE(ReadPosterSize(w.list, &block, &tiles));
  EXPECT_EQ(tiles, Tiling(4, 2));
  EXPECT_EQ(block.dwTiling, 0x00020004u);
  EXPECT_EQ(block.dwTileCount, 8u);
  // Without a model header there is no list.
  dlgtest::Printer bare;
  bare.pd.UseDevMode(bare.devmode);
  EXPECT_FALSE(FillPosterSizeList(w.list, &bare.pd, bare.Main(), 1, false, &tiles));
}

TEST(PosterListsTest, ModeListSelectionReadingAndWidth) {
  struct Row {
    WORD language;
    bool overrideOn;
    WORD overrideLanguage;
    WORD stored;
    int selected;
    LRESULT width;  // 0: the default width
  };
  const Row rows[] = {
      {0x0409, false, 0, 1, 1, 0},    {0x0409, false, 0, 7, 0, 0},       {0x0402, false, 0, 2, 2, 220},
      {0x0419, false, 0, 0, 0, 210},  {0x0409, true, 0x0419, 0, 0, 210}, {0x0419, true, 0x0409, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << r.language << " " << r.overrideLanguage);
    dlgtest::Printer p;
    p.pd.wLanguage = r.language;
    p.Setup().bUserSetChange = r.overrideOn ? 1 : 0;
    p.Setup().dwUserLangID = r.overrideLanguage;
    BuildModel(p, false);
    ListWindow w;
    const LRESULT defaultWidth = SendMessageW(w.list, CB_GETDROPPEDWIDTH, 0, 0);
    ASSERT_TRUE(FillPosterModeList(w.list, &p.pd, r.stored));
    EXPECT_EQ(w.Items(), (std::vector<std::string>{"Poster pages", "Proof sheet", "Poster pages and proof sheet"}));
    EXPECT_EQ(w.Selected(), r.selected);
    EXPECT_EQ(SendMessageW(w.list, CB_GETDROPPEDWIDTH, 0, 0), r.width ? r.width : defaultWidth);
  }
  dlgtest::Printer p;
  BuildModel(p, false);
  ListWindow w;
  ASSERT_TRUE(FillPosterModeList(w.list, &p.pd, 0));
  ASSERT_TRUE(zv::ui::SelectListItem(w.list, 2));
  PosterBlock block{};
  WORD mode = 0;
  ASSERT_TRUE(ReadPosterMode(w.list, &block, &mode));
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(block.wPrintFormat, 2);
}

}  // namespace
