// The Basic page's choice pictures: which picture each control shows for
// the state of pdMain, the DEVMODE and the setup, whether its paired button
// is left enabled, the hot look under the cursor and the duplex unit's mark.
// Pictures are read from the draw log of the tab base.
#include <algorithm>
#include <functional>

#include "basic_page_helpers.h"

namespace {

using basictab::Model;
using basictab::World;
using namespace basictab;
using namespace basic;

constexpr DWORD kCollate = 1u << 7;
constexpr DWORD kReverse = 1u << 3;
constexpr DWORD kDelivery = 1u << 12;
constexpr DWORD kPlainBin = 1u << 19;
constexpr DWORD kRotated = 1u << 2;

struct Case {
  const char* what;
  std::function<void(World&)> before;  // printer data, before the page is set up
  std::function<void(World&)> after;   // pdMain and the DEVMODE of the open page
  INT nPicture;
  UINT uExpected;  // 0: nothing drawn
  INT nButton;     // 0: no button looked at
  bool bButtonEnabled;
};

void NoChange(World&) {}

void DuplexOn(World& w, WORD binding) {
  w.Main()->Duplex.wFlags |= 0x0009;  // available, on
  SetDuplexMode(*w.Main(), binding);
}

void ReadOnly(World& w) {
  w.pd.bWrite = false;
  w.manager.bPageMode = 0;
}

TEST(BasicPictures, EachPictureByState) {
  const Case cases[] = {
      {"uncollated, selected, no poster block", NoChange,
       [](World& w) { w.Main()->dwFlags &= ~(kCollate | kReverse); }, kPicUncollated, 50573, kUncollatedRadio, true},
      {"uncollated under a booklet", NoChange, [](World& w) { w.Main()->Booklet.wFlags |= 1; }, kPicUncollated, 50570,
       kUncollatedRadio, false},
      {"uncollated under a 2 x 1 poster", [](World& w) { ASSERT_TRUE(w.pd.PutPoster(0x00020001u)); }, NoChange,
       kPicUncollated, 50570, kUncollatedRadio, false},
      {"uncollated with a short poster block: no poster", [](World& w) { ASSERT_TRUE(w.pd.PutPoster(0x00020001u, 64)); },
       [](World& w) { w.Main()->dwFlags &= ~(kCollate | kReverse); }, kPicUncollated, 50573, kUncollatedRadio, true},
      {"collated, selected", NoChange, [](World& w) { w.Main()->dwFlags = (w.Main()->dwFlags | kCollate) & ~kReverse; },
       kPicCollated, 50453, kCollatedRadio, true},
      {"collated, not selected", NoChange, [](World& w) { w.Main()->dwFlags &= ~(kCollate | kReverse); }, kPicCollated,
       50461, kCollatedRadio, true},
      {"collated, 4 pages per sheet without the plain-bin bit", NoChange,
       [](World& w) {
         w.Main()->dwFlags &= ~(kCollate | kReverse | kPlainBin);
         w.Main()->Nup.wPagesPerSheet = 4;
       },
       kPicCollated, 50461, kCollatedRadio, true},
      {"collated, 4 pages per sheet with the plain-bin bit", NoChange,
       [](World& w) {
         w.Main()->dwFlags = (w.Main()->dwFlags | kPlainBin) & ~(kCollate | kReverse);
         w.Main()->Nup.wPagesPerSheet = 4;
       },
       kPicCollated, 50463, kCollatedRadio, false},
      {"collated reverse under the plain-bin bit: not drawn", NoChange,
       [](World& w) { w.Main()->dwFlags |= kPlainBin; }, kPicCollatedReverse, 0, 0, false},
      {"collated reverse under a booklet", NoChange,
       [](World& w) {
         w.Main()->dwFlags &= ~(kPlainBin | kDelivery);
         w.Main()->Booklet.wFlags |= 1;
       },
       kPicCollatedReverse, 50460, kCollatedReverseRadio, false},
      {"uncollated reverse without the delivery bit: not drawn", NoChange,
       [](World& w) { w.Main()->dwFlags &= ~(kDelivery | kPlainBin); }, kPicUncollatedReverse, 0, 0, false},
      {"portrait", NoChange,
       [](World& w) {
         w.Dev()->dmOrientation = 1;
         w.Main()->dwFlags &= ~kRotated;
       },
       kPicPortrait, 50651, 0, false},
      {"portrait, page not editable", ReadOnly,
       [](World& w) {
         w.Dev()->dmOrientation = 1;
         w.Main()->dwFlags &= ~kRotated;
       },
       kPicPortrait, 50649, 0, false},
      {"landscape, not selected, page not editable", ReadOnly, [](World& w) { w.Dev()->dmOrientation = 1; },
       kPicLandscape, 50636, 0, false},
      {"landscape", NoChange,
       [](World& w) {
         w.Dev()->dmOrientation = 2;
         w.Main()->dwFlags &= ~kRotated;
       },
       kPicLandscape, 50639, 0, false},
      {"portrait rotated", NoChange,
       [](World& w) {
         w.Dev()->dmOrientation = 1;
         w.Main()->dwFlags |= kRotated;
         w.Main()->bNo1200Dpi = 0;
       },
       kPicPortraitRotated, 50645, kPortraitRotatedRadio, true},
      {"portrait rotated on long paper", NoChange, [](World& w) { w.Main()->bNo1200Dpi = 1; }, kPicPortraitRotated,
       50642, kPortraitRotatedRadio, false},
      {"landscape rotated under PDL class 7", [](World& w) { w.pd.setup.bPdlId = 7; },
       [](World& w) { w.Dev()->dmOrientation = 2; }, kPicLandscapeRotated, 50630, kLandscapeRotatedRadio, false},
      {"colour, selected", NoChange, [](World& w) { SetColorMode(*w.Main(), 0); }, kPicColor, 50732, kColorPicRadio,
       true},
      {"colour under the black-and-white lock", [](World& w) { w.pd.setup.sAdminFlags.dwFlags |= 1u << 7; },
       [](World& w) { SetColorMode(*w.Main(), 0); }, kPicColor, 50426, kColorPicRadio, false},
      {"colour, not selected, monochrome forced by the policy", NoChange,
       [](World& w) {
         SetColorMode(*w.Main(), 2);
         w.Main()->Vqpm.dwPolicyFlags |= 1u << 1;
       },
       kPicColor, 50427, kColorPicRadio, false},
      {"monochrome, selected", NoChange, [](World& w) { SetColorMode(*w.Main(), 2); }, kPicMono, 50728, kMonoPicRadio,
       true},
      {"colour mode 4, selected", NoChange, [](World& w) { SetColorMode(*w.Main(), 4); }, kPicColorMode4, 60064,
       kColorMode4Radio, true},
      {"colour combination under PDL class 2", [](World& w) {
         w.pd.SetHeaderBit(214, 29, true);
         w.pd.setup.bPdlId = 2;
       },
       [](World& w) { SetColorMode(*w.Main(), 0); }, kPicColorCombination, 61418, kColorCombinationRadio, false},
      {"colour combination under PDL class 11: not drawn", [](World& w) {
         w.pd.SetHeaderBit(214, 29, true);
         w.pd.setup.bPdlId = 11;
       },
       NoChange, kPicColorCombination, 0, 0, false},
      {"LeanPrint off under the LeanPrint lock", [](World& w) { w.pd.setup.sAdminFlags.dwFlags |= 1u << 19; },
       [](World& w) { SetLeanPrintLevel(*w.Main(), 0); }, kPicLeanPrintOff, 50595, kLeanPrintOffRadio, false},
      {"LeanPrint on under the LeanPrint pictures lock", [](World& w) { w.pd.setup.sAdminFlags3.dwFlags |= 1u << 6; },
       [](World& w) { SetLeanPrintLevel(*w.Main(), 0); }, kPicLeanPrintOn, 50600, kLeanPrintOnRadio, false},
      {"duplex off, selected", NoChange, [](World& w) { w.Main()->Duplex.wFlags = 0x0008; }, kPicDuplexOff, 50591,
       kDuplexOffRadio, true},
      {"duplex off under the duplex lock", [](World& w) { w.pd.setup.sAdminFlags.dwFlags |= 1u << 14; },
       [](World& w) { w.Main()->Duplex.wFlags = 0x0008; }, kPicDuplexOff, 50589, kDuplexOffRadio, false},
      {"long edge, selected", NoChange, [](World& w) { DuplexOn(w, 2); }, kPicLongEdge, 50579, kLongEdgeRadio, true},
      {"long edge while duplex is not available", NoChange, [](World& w) { w.Main()->Duplex.wFlags = 0; },
       kPicLongEdge, 50576, kLongEdgeRadio, false},
      {"long edge, page not editable", ReadOnly, [](World& w) { DuplexOn(w, 2); }, kPicLongEdge, 50577, kLongEdgeRadio,
       false},
      {"short edge held by a booklet", NoChange,
       [](World& w) {
         DuplexOn(w, 3);
         w.Main()->Booklet.wFlags |= 1;
       },
       kPicShortEdge, 50583, kShortEdgeRadio, false},
      {"short edge, not selected", NoChange, [](World& w) { DuplexOn(w, 2); }, kPicShortEdge, 50581, kShortEdgeRadio,
       true},
      {"copies, editable", NoChange, [](World& w) { w.Main()->bBatchCopy = 0; }, kPicCopies, 50382, 0, false},
      // Batch copy on as the page switches it (carbon copy withdrawn).
      {"copies under a batch copy", NoChange,
       [](World& w) {
         w.Main()->bBatchCopy = 1;
         w.tab->UpdateBatchCopyControls();
       },
       kPicCopies, 50771, 0, false},
  };
  for (const Case& c : cases) {
    World w;
    c.before(w);
    ASSERT_TRUE(w.Open()) << c.what;
    c.after(w);
    const std::vector<UINT> drawn = Repaint(w, c.nPicture);
    if (c.uExpected == 0) {
      EXPECT_TRUE(drawn.empty()) << c.what << ": drew " << drawn.front();
      continue;
    }
    if (drawn.empty()) {
      ADD_FAILURE() << c.what << ": nothing drawn";
      continue;
    }
    EXPECT_EQ(drawn.front(), c.uExpected) << c.what;
    if (c.nButton) {
      EXPECT_EQ(w.Enabled(c.nButton), c.bButtonEnabled) << c.what << ": button " << c.nButton;
    }
  }
}

// The hot look follows the cursor: over the collated picture while collate
// is on, then away from it.
TEST(BasicPictures, HotUnderTheCursorAndNormalAway) {
  World w;
  ASSERT_TRUE(w.Open());
  w.Main()->dwFlags = (w.Main()->dwFlags | kCollate) & ~kReverse;
  const RECT r = zv::ui::ClientRect(w.Item(kPicCollated));
  zv::ui::Hover(w.Item(kPicCollated), POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2});
  EXPECT_EQ(PictureOf(w, kPicCollated), 50452u);
  zv::ui::Hover(w.Page(), POINT{2, 2});
  EXPECT_EQ(PictureOf(w, kPicCollated), 50453u);
}

// A page that is not editable shows the portrait and landscape pictures
// disabled and every choice picture's button disabled.
TEST(BasicPictures, PageNotEditableDisablesEveryChoice) {
  World w;
  ReadOnly(w);
  ASSERT_TRUE(w.Open());
  Repaint(w, kPicPortrait);
  for (INT id : {kUncollatedRadio, kCollatedRadio, kPortraitRotatedRadio, kLandscapeRotatedRadio, kColorPicRadio,
                 kMonoPicRadio, kLeanPrintOffRadio, kLeanPrintOnRadio, kDuplexOffRadio, kLongEdgeRadio,
                 kShortEdgeRadio})
    EXPECT_FALSE(w.Enabled(id)) << id;
  w.Snapshot("page-not-editable");
}

// The monochrome model: an optional duplex unit that is not installed
// marks the edge pictures with 2661; installed, the mark is gone. The
// colour pictures are not drawn and the monochrome device picture is.
TEST(BasicPictures, MonochromeModelAndItsDuplexUnit) {
  for (bool bInstalled : {false, true}) {
    World w(Model::kMono);
    if (bInstalled) w.pd.setup.dwOptionFlags |= 1u;
    ASSERT_TRUE(w.Open());
    Repaint(w, kPicLongEdge);
    for (INT id : {kPicLongEdge, kPicShortEdge}) {
      const std::vector<UINT> drawn = DrawnInto(id);
      const bool bMark = std::find(drawn.begin(), drawn.end(), 2661u) != drawn.end();
      EXPECT_EQ(bMark, !bInstalled) << id << (bInstalled ? " installed" : " not installed");
    }
    for (INT id : {kPicColor, kPicMono, kPicColorMode4}) EXPECT_TRUE(DrawnInto(id).empty()) << id;
    const std::vector<UINT> mono = DrawnInto(kPicMonoDevice);
    EXPECT_EQ(mono, std::vector<UINT>{50599});
    if (!bInstalled) w.Snapshot("mono-fixture");
  }
}

// Entering the page paints it once, when the activation is over: each
// picture the page draws is drawn once, the same pictures and pixels as a
// fresh paint of the whole page give, and nothing is left to paint.
TEST(BasicPictures, EnteringPaintsThePageOnce) {
  auto pageNotes = [](HWND hPage) {
    std::vector<zv::ui::PictureDrawNote> notes;
    for (const zv::ui::PictureDrawNote& n : zv::ui::ReadPictureDrawLog())
      if (n.hWnd == hPage) notes.push_back(n);
    return notes;
  };
  // The page's pixels in the sheet's picture.
  auto pixels = [](World& w) {
    std::vector<uint32_t> all, page;
    int cx = 0, cy = 0;
    EXPECT_TRUE(zv::ui::SnapshotPixels(w.hSheet, false, &all, &cx, &cy));
    RECT rcSheet{}, rcPage{};
    GetWindowRect(w.hSheet, &rcSheet);
    GetWindowRect(w.Page(), &rcPage);
    for (LONG y = rcPage.top - rcSheet.top; y < rcPage.bottom - rcSheet.top; ++y)
      for (LONG x = rcPage.left - rcSheet.left; x < rcPage.right - rcSheet.left; ++x)
        if (x >= 0 && y >= 0 && x < cx && y < cy) page.push_back(all[static_cast<size_t>(y) * cx + x]);
    EXPECT_FALSE(page.empty());
    return page;
  };
  for (Model m : {Model::kDemo, Model::kMono}) {
    World w(m);
    zv::ui::ClearPictureDrawLog();
    ASSERT_TRUE(w.Open());
    const std::vector<zv::ui::PictureDrawNote> entered = pageNotes(w.Page());
    EXPECT_EQ(std::count_if(entered.begin(), entered.end(),
                            [](const zv::ui::PictureDrawNote& n) { return n.nCtrlId == kPicCopies; }),
              1);
    EXPECT_FALSE(GetUpdateRect(w.Page(), nullptr, FALSE));
    const std::vector<uint32_t> shown = pixels(w);
    zv::ui::ClearPictureDrawLog();
    RedrawWindow(w.hSheet, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    zv::ui::PumpUntilIdle();
    EXPECT_EQ(pageNotes(w.Page()), entered);
    EXPECT_TRUE(pixels(w) == shown);
  }
}

// The sheet's pixels over a window (the whole window when its child is
// null, else that child's rectangle).
std::vector<uint32_t> PixelsOver(HWND hSheet, HWND hWnd) {
  std::vector<uint32_t> all, part;
  int cx = 0, cy = 0;
  EXPECT_TRUE(zv::ui::SnapshotPixels(hSheet, false, &all, &cx, &cy));
  RECT rcSheet{}, rc{};
  GetWindowRect(hSheet, &rcSheet);
  GetWindowRect(hWnd, &rc);
  for (LONG y = rc.top - rcSheet.top; y < rc.bottom - rcSheet.top; ++y)
    for (LONG x = rc.left - rcSheet.left; x < rc.right - rcSheet.left; ++x)
      if (x >= 0 && y >= 0 && x < cx && y < cy) part.push_back(all[static_cast<size_t>(y) * cx + x]);
  EXPECT_FALSE(part.empty());
  return part;
}

// Entering the page shows the preview panel as the message loop paints it,
// with no redraw asked for: the device picture is on the screen, the same
// pixels a full redraw of the sheet gives, and nothing is left to paint.
TEST(BasicPictures, EnteringShowsThePanelsDevicePicture) {
  for (Model m : {Model::kDemo, Model::kMono}) {
    World w(m);
    ASSERT_TRUE(w.Open());
    CPanelDlg* pPanel = w.tab->Panel();
    ASSERT_NE(pPanel, nullptr);
    HWND hPicturePage = pPanel->GetPicturePageWindow();
    ASSERT_TRUE(hPicturePage && IsWindowVisible(hPicturePage));
    HWND hArea = GetDlgItem(hPicturePage, CPanelDlg::kPictureArea);
    ASSERT_NE(hArea, nullptr);
    EXPECT_FALSE(GetUpdateRect(hPicturePage, nullptr, FALSE));
    EXPECT_FALSE(GetUpdateRect(pPanel->GetPanelWindow(), nullptr, FALSE));
    const std::vector<uint32_t> area = PixelsOver(w.hSheet, hArea);
    const std::vector<uint32_t> panel = PixelsOver(w.hSheet, pPanel->GetPanelWindow());
    RedrawWindow(w.hSheet, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    zv::ui::PumpUntilIdle();
    EXPECT_TRUE(PixelsOver(w.hSheet, hArea) == area);
    EXPECT_TRUE(PixelsOver(w.hSheet, pPanel->GetPanelWindow()) == panel);
  }
}

// The page as people see it, for review: the demo printer's defaults,
// landscape rotated with short-edge duplex, a manual-duplex model, and the
// mirrored page of a Hebrew interface.
TEST(BasicPictures, Snapshots) {
  struct Case {
    const char* name;
    std::function<void(World&)> before;
  };
  const Case cases[] = {
      {"demo-defaults", NoChange},
      {"landscape-rotated-short-edge",
       [](World& w) {
         w.Dev()->dmOrientation = 2;
         w.Main()->dwFlags |= kRotated;
         DuplexOn(w, 3);
       }},
      {"manual-duplex", [](World& w) { w.pd.SetHeaderBit(198, 9, true); }},
      {"hebrew-mirrored", [](World& w) { w.pd.wLanguage = 0x040D; }},
  };
  for (const Case& c : cases) {
    World w;
    c.before(w);
    ASSERT_TRUE(w.Open()) << c.name;
    const bool bMirrored = (GetWindowLongW(w.Page(), GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
    EXPECT_EQ(bMirrored, std::string(c.name) == "hebrew-mirrored") << c.name;
    EXPECT_FALSE(Repaint(w, kPicPortrait).empty()) << c.name;
    w.Snapshot(c.name);
  }
}

}  // namespace

// A choice made on the shown page redraws the pictures it changes at once,
// with no redraw asked for: the collation pictures after a collation radio,
// the duplex and collated pictures after the duplex check box.
TEST(BasicPictures, AChoiceRedrawsItsPicturesAtOnce) {
  struct ChoiceCase {
    const char* what;
    std::function<void(World&)> choose;
    std::vector<INT> redrawn;
  };
  const ChoiceCase cases[] = {
      {"collated radio", [](World& w) { w.Click(kCollatedRadio); }, {kPicUncollated, kPicCollated}},
      {"duplex check box on", [](World& w) { w.Check(kDuplexCheck, true); },
       {kPicDuplexOff, kPicLongEdge, kPicShortEdge, kPicCollated}},
  };
  for (const ChoiceCase& c : cases) {
    World w;
    ASSERT_TRUE(w.Open());
    w.Main()->dwFlags &= ~(kCollate | kReverse);
    Repaint(w, kPicCollated);
    ASSERT_FALSE(GetUpdateRect(w.Page(), nullptr, FALSE)) << c.what;
    zv::ui::ClearPictureDrawLog();
    c.choose(w);
    for (INT id : c.redrawn) EXPECT_FALSE(DrawnInto(id).empty()) << c.what << ": picture " << id;
    EXPECT_FALSE(GetUpdateRect(w.Page(), nullptr, FALSE)) << c.what;
  }
}

namespace {

using namespace basictab;
using namespace basic;

bool Meet(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A paint of two pictures' rectangles draws those two and not a picture
// that lies between them (within the bounds of the part painted, outside
// the part itself).
TEST(BasicPictures, APaintDrawsOnlyThePicturesInThePartPainted) {
  World w;
  ASSERT_TRUE(w.Open());
  const INT pictures[] = {kPicCopies,      kPicUncollated,     kPicCollated,   kPicCollatedReverse,
                          kPicUncollatedReverse, kPicPortrait, kPicPortraitRotated, kPicLandscape,
                          kPicLandscapeRotated,  kPicColor,    kPicMono,       kPicColorMode4,
                          kPicLeanPrintOff, kPicLeanPrintOn,  kPicDuplexOff,  kPicLongEdge, kPicShortEdge};
  Repaint(w, kPicCopies);
  std::vector<INT> drawn;
  for (INT id : pictures)
    if (!DrawnInto(id).empty()) drawn.push_back(id);
  // Two drawn pictures with a third drawn one between them.
  INT a = 0, b = 0, c = 0;
  for (size_t i = 0; i < drawn.size() && !c; ++i)
    for (size_t j = i + 1; j < drawn.size() && !c; ++j) {
      const RECT ra = w.ItemRect(drawn[i]), rb = w.ItemRect(drawn[j]);
      if (Meet(ra, rb)) continue;
      const RECT bounds{std::min(ra.left, rb.left), std::min(ra.top, rb.top), std::max(ra.right, rb.right),
                        std::max(ra.bottom, rb.bottom)};
      for (INT id : drawn) {
        const RECT rc = w.ItemRect(id);
        if (id != drawn[i] && id != drawn[j] && Meet(rc, bounds) && !Meet(rc, ra) && !Meet(rc, rb)) {
          a = drawn[i];
          b = drawn[j];
          c = id;
          break;
        }
      }
    }
  ASSERT_NE(c, 0) << "no picture lies between two others";
  zv::ui::ClearPictureDrawLog();
  for (INT id : {a, b}) {
    const RECT rc = w.ItemRect(id);
    InvalidateRect(w.Page(), &rc, FALSE);
  }
  UpdateWindow(w.Page());
  EXPECT_FALSE(DrawnInto(a).empty()) << a;
  EXPECT_FALSE(DrawnInto(b).empty()) << b;
  EXPECT_TRUE(DrawnInto(c).empty()) << c << " between " << a << " and " << b;
}

}  // namespace
