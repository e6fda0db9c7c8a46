// The Quick Print tiles as they are painted: the picture and dots each tile
// draws for the settings (read from the picture draw log of the tile's
// window), the option-not-installed overlay, the scaling of pictures on
// screens of higher resolution and the hand cursor over tiles that take a
// click.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/screen.h"
#include "qp_fixture.h"

namespace {

using qptest::World;

// Paints tile nTile through its painter into the tile's own window and
// answers the pictures drawn there, in order.
std::vector<UINT> Paint(World& w, int nTile) {
  HWND hTile = w.Item(kQpTileIds[nTile]);
  EXPECT_NE(hTile, nullptr) << nTile;
  zv::ui::ClearPictureDrawLog();
  PAINTSTRUCT ps{};
  ps.hdc = GetDC(hTile);
  CControlSetQuickPrint& t = *w.tab;
  switch (nTile) {
    case kQpOrientation: t.PaintOrientationTile(&ps); break;
    case kQpQuality: t.PaintQualityTile(&ps); break;
    case kQpCollate: t.PaintCollateTile(&ps); break;
    case kQpDuplex: t.PaintDuplexTile(&ps); break;
    case kQpNup: t.PaintNupTile(&ps); break;
    case kQpLeanPrint: t.PaintLeanPrintTile(&ps); break;
    case kQpStaple: t.PaintStapleTile(&ps); break;
    default: t.PaintPunchTile(&ps); break;
  }
  ReleaseDC(hTile, ps.hdc);
  std::vector<UINT> ids;
  for (const zv::ui::PictureDrawNote& n : zv::ui::ReadPictureDrawLog())
    if (n.hWnd == hTile) ids.push_back(n.nPictureId);
  return ids;
}

INT Dots(World& w, int nTile) {
  PAINTSTRUCT ps{};
  CControlSetQuickPrint& t = *w.tab;
  switch (nTile) {
    case kQpOrientation: return t.GetOrientationDots(&ps);
    case kQpQuality: return t.GetQualityDots(&ps);
    case kQpCollate: return t.GetCollateDots(&ps);
    case kQpDuplex: return t.GetDuplexDots(&ps);
    case kQpNup: return t.GetNupDots(&ps);
    case kQpLeanPrint: return t.GetLeanPrintDots(&ps);
    case kQpStaple: return t.GetStapleDots(&ps);
    default: return t.GetPunchDots(&ps);
  }
}

std::string Ids(const std::vector<UINT>& ids) {
  std::string s;
  for (UINT id : ids) s += std::to_string(id) + " ";
  return s;
}

struct Row {
  const char* what;
  int tile;
  std::function<void(World&)> set;
  std::vector<UINT> pictures;  // main picture, dots, overlay
  bool enabled;
};

void RunRows(const char* model, const std::vector<Row>& rows) {
  for (const Row& r : rows) {
    World w(model);
    ASSERT_TRUE(w.Open()) << r.what;
    r.set(w);
    const std::vector<UINT> drawn = Paint(w, r.tile);
    EXPECT_EQ(drawn, r.pictures) << r.what << ": drew " << Ids(drawn);
    // The separate dots control asks the same question.
    const INT dots = Dots(w, r.tile);
    if (r.pictures.size() >= 2) {
      EXPECT_EQ(dots, static_cast<INT>(r.pictures[1])) << r.what;
    }
    EXPECT_EQ(w.tab->TileLookOf(r.tile).bEnabled, r.enabled) << r.what;
    if (r.tile != kQpCollate && r.tile != kQpOrientation) {
      EXPECT_EQ(w.Enabled(kQpLabelIds[r.tile]), r.enabled) << r.what << ": the label follows the tile";
    }
  }
}

void Portrait(World& w, bool rotated) {
  w.Dev()->dmOrientation = DMORIENT_PORTRAIT;
  if (rotated) w.Main()->dwFlags |= 1u << 2; else w.Main()->dwFlags &= ~(1u << 2);
}
void Landscape(World& w, bool rotated) {
  Portrait(w, rotated);
  w.Dev()->dmOrientation = DMORIENT_LANDSCAPE;
}
void Mode(World& w, WORD mode) { w.Main()->Color.wColorMode = mode; }

TEST(QuickPrintTiles, OrientationColourAndCollatePicturesByState) {
  RunRows(qptest::kColourModel, {
      {"portrait", kQpOrientation, [](World& w) { Portrait(w, false); }, {50647, 2635}, true},
      {"landscape", kQpOrientation, [](World& w) { Landscape(w, false); }, {50635, 2636}, true},
      {"portrait rotated", kQpOrientation, [](World& w) { Portrait(w, true); }, {50641, 2632}, true},
      {"landscape rotated", kQpOrientation, [](World& w) { Landscape(w, true); }, {50629, 2634}, true},
      {"portrait without write permission", kQpOrientation, [](World& w) {
         Portrait(w, false);
         w.pd.bWrite = false;
       }, {50649, 2684}, false},
      // The colour model has the grey mode and no colour combination: three
      // positions (colour, grey, monochrome).
      {"colour", kQpQuality, [](World& w) { Mode(w, 0); }, {50730, 2629}, true},
      {"grey", kQpQuality, [](World& w) { Mode(w, 4); }, {60062, 2630}, true},
      {"monochrome", kQpQuality, [](World& w) { Mode(w, 2); }, {50724, 2631}, true},
      {"an undefined mode counts as colour", kQpQuality, [](World& w) { Mode(w, 7); }, {50730, 2629}, true},
      {"monochrome forced by policy", kQpQuality, [](World& w) {
         Mode(w, 0);
         w.Main()->Vqpm.dwPolicyFlags |= 1u << 1;
       }, {50725, 2680}, false},
      {"colour lock not released", kQpQuality, [](World& w) {
         Mode(w, 0);
         w.pd.Locks() |= 1u << 7;
         w.Main()->bColorLockReleased = 0;
       }, {50725, 2680}, false},
      {"colour lock released by the password", kQpQuality, [](World& w) {
         Mode(w, 0);
         w.pd.Locks() |= 1u << 7;
         w.Main()->bColorLockReleased = 1;
       }, {50426, 2680}, false},
      {"four positions: monochrome", kQpQuality, [](World& w) {
         w.pd.SetHeaderBit(214, 29, true);
         Mode(w, 2);
       }, {50724, 2632}, true},
      {"four positions: colour combination", kQpQuality, [](World& w) {
         w.pd.SetHeaderBit(214, 29, true);
         Mode(w, 5);
       }, {61416, 2634}, true},
      {"four positions: monochrome without write permission", kQpQuality, [](World& w) {
         w.pd.SetHeaderBit(214, 29, true);
         Mode(w, 2);
         w.pd.bWrite = false;
       }, {50726, 2681}, false},
      {"collate off", kQpCollate, [](World& w) { w.Main()->dwFlags &= ~((1u << 7) | (1u << 3) | (1u << 15)); },
       {50569, 2629}, true},
  });
}

TEST(QuickPrintTiles, TheColourModeLockOnASheetThatMayNotChangeIt) {
  // The lock word's colour bit counts while the sheet state is clear.
  struct Case {
    bool grey;
    WORD mode;
    std::vector<UINT> pictures;
  };
  const Case cases[] = {
      {false, 0, {50427, 2677}},  // two positions: always the second, disabled
      {false, 2, {50725, 2677}},
      {true, 4, {60061, 2679}},   // three positions: the current one, disabled
      {true, 7, {50725, 2680}},   // an undefined mode counts as monochrome
  };
  for (const Case& c : cases) {
    World w;
    w.manager.bPageMode = 0;
    ASSERT_TRUE(w.Open());
    w.pd.SetHeaderBit(214, 12, c.grey);
    w.pd.setup.sAdminFlags3.dwFlags |= 1;
    Mode(w, c.mode);
    EXPECT_EQ(Paint(w, kQpQuality), c.pictures) << c.mode;
    EXPECT_FALSE(w.tab->TileLookOf(kQpQuality).bEnabled) << c.mode;
    // The click is refused as well.
    w.tab->OnQualityClick();
    EXPECT_EQ(w.Main()->Color.wColorMode, c.mode);
  }
}

void Duplex(World& w, WORD flags, WORD mode) {
  w.Main()->Duplex.wFlags = flags;
  w.Main()->Duplex.wDuplex = mode;
}

TEST(QuickPrintTiles, DuplexAndPagesPerSheetPicturesByState) {
  RunRows(qptest::kColourModel, {
      {"duplex off", kQpDuplex, [](World& w) { Duplex(w, 1u << 3, 1); }, {50587, 2629}, true},
      {"long edge", kQpDuplex, [](World& w) { Duplex(w, (1u << 3) | 1, 2); }, {50575, 2630}, true},
      {"short edge", kQpDuplex, [](World& w) { Duplex(w, (1u << 3) | 1, 3); }, {50581, 2631}, true},
      {"duplex not available", kQpDuplex, [](World& w) { Duplex(w, 0, 1); }, {50588, 2678}, false},
      {"duplex locked while off", kQpDuplex, [](World& w) {
         Duplex(w, 1u << 3, 1);
         w.pd.Locks() |= 1u << 14;
       }, {50588, 2678}, false},
      {"duplex on under booklet", kQpDuplex, [](World& w) {
         Duplex(w, (1u << 3) | 1, 2);
         w.Main()->Booklet.wFlags |= 1;
       }, {50577, 2679}, false},
      {"duplex bit with another mode", kQpDuplex, [](World& w) { Duplex(w, (1u << 3) | 1, 5); }, {}, false},
      {"one page a sheet", kQpNup, [](World& w) { w.Main()->Nup.wPagesPerSheet = 1; }, {50437, 2629}, true},
      {"two pages", kQpNup, [](World& w) { w.Main()->Nup.wPagesPerSheet = 2; }, {50653, 2630}, true},
      {"four pages", kQpNup, [](World& w) { w.Main()->Nup.wPagesPerSheet = 4; }, {50659, 2631}, true},
      {"three pages show one", kQpNup, [](World& w) { w.Main()->Nup.wPagesPerSheet = 3; }, {50437, 2629}, true},
      {"six pages", kQpNup, [](World& w) { w.Main()->Nup.wPagesPerSheet = 6; }, {50438, 2678}, false},
      {"pages per sheet locked", kQpNup, [](World& w) {
         w.Main()->Nup.wPagesPerSheet = 1;
         w.pd.Locks() |= 1u << 15;
         w.Main()->bColorLockReleased = 0;
       }, {50439, 2678}, false},
  });
}

TEST(QuickPrintTiles, TheMonochromeModelsDuplexUnitIsNotInstalled) {
  // An optional unit that is not installed: the disabled picture with the
  // overlay on the right at offset 51.
  World w(qptest::kMonoModel);
  ASSERT_TRUE(w.Open());
  w.pd.setup.dwOptionFlags &= ~1u;
  EXPECT_EQ(Paint(w, kQpDuplex), (std::vector<UINT>{50588, 2678, 2686}));
  EXPECT_EQ(Dots(w, kQpDuplex), 2678);
  // Installed, duplex available: the normal pictures and no overlay.
  w.pd.setup.dwOptionFlags |= 1u;
  w.Main()->Duplex.wFlags = 1u << 3;
  EXPECT_EQ(Paint(w, kQpDuplex), (std::vector<UINT>{50587, 2629}));
}

TEST(QuickPrintTiles, AModelWithoutDuplexPaintsNoDuplexTileAndNoTitle) {
  World w;
  ASSERT_TRUE(w.Open());
  w.pd.SetHeaderBit(190, 8, false);
  w.pd.SetHeaderBit(190, 16, false);
  w.pd.SetHeaderBit(198, 9, false);
  EXPECT_TRUE(Paint(w, kQpDuplex).empty());
  HWND hTitle = w.Item(kQpTitleIds[kQpDuplex]);
  ASSERT_NE(hTitle, nullptr);
  zv::ui::ClearPictureDrawLog();
  PAINTSTRUCT ps{};
  ps.hdc = GetDC(hTitle);
  w.tab->PaintTileTitle(kQpDuplex, hTitle, &ps);
  EXPECT_TRUE(zv::ui::ReadPictureDrawLog().empty());
  // The orientation title is drawn.
  w.tab->PaintTileTitle(kQpOrientation, w.Item(kQpTitleIds[kQpOrientation]), &ps);
  const auto notes = zv::ui::ReadPictureDrawLog();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].nPictureId, 2668u);
  ReleaseDC(hTitle, ps.hdc);
}

TEST(QuickPrintTiles, LeanPrintStapleAndPunchWhenTheyCannotBeUsed) {
  RunRows(qptest::kColourModel, {
      {"LeanPrint locked, level 0", kQpLeanPrint, [](World& w) {
         w.pd.Locks() |= 1u << 19;
         w.Main()->dwFlags &= ~(0xFu << 20);
       }, {50594, 2676}, false},
      {"LeanPrint locked, level 3", kQpLeanPrint, [](World& w) {
         w.pd.Locks() |= 1u << 19;
         w.Main()->dwFlags = (w.Main()->dwFlags & ~(0xFu << 20)) | (3u << 20);
       }, {50600, 2677}, false},
      // The fixture's finisher tray is not installed: no staple or punch
      // ready, the overlay says the option is missing.
      {"staple not ready", kQpStaple, [](World&) {}, {50368, 2676, 2686}, false},
      {"staple for PDL class 7", kQpStaple, [](World& w) { w.pd.setup.bPdlId = 7; }, {50368, 2676}, false},
      {"punch not ready", kQpPunch, [](World&) {}, {50684, 2676, 2686}, false},
      {"punch for PDL class 7", kQpPunch, [](World& w) { w.pd.setup.bPdlId = 7; }, {50684, 2676}, false},
  });
}

TEST(QuickPrintTiles, PicturesGrowOnScreensOfHigherResolutionButNotBeyondTheTile) {
  struct Case {
    INT area, picture;
    bool high, medium, right;
    LONG left, width;
  };
  const Case cases[] = {
      {80, 40, true, false, false, 10, 60},  // 150 dpi: 1.5 times
      {50, 40, true, false, false, 1, 50},   // no wider than the tile, at least 1 from the left
      {80, 40, false, true, false, 15, 50},  // 120 dpi: 1.25 times
      {80, 40, false, false, false, 20, 40},
      {80, 40, false, false, true, 40, 40},  // right-aligned
  };
  for (const Case& c : cases) {
    const RECT r = CControlSetQuickPrint::PlaceTilePicture(c.area, 100, c.picture, c.picture, c.high, c.medium, c.right);
    EXPECT_EQ(r.left, c.left) << c.area << " " << c.picture;
    EXPECT_EQ(r.right - r.left, c.width) << c.area << " " << c.picture;
  }
}

TEST(QuickPrintTiles, TheHandCursorOnlyOverATileThatTakesAClick) {
  World w;
  ASSERT_TRUE(w.Open());
  HWND hNup = w.Item(kQpTileIds[kQpNup]), hDuplex = w.Item(kQpTileIds[kQpDuplex]);
  w.Main()->Nup.wPagesPerSheet = 1;
  w.Main()->Duplex.wFlags = 1u << 3;
  EXPECT_TRUE(w.tab->IsNupTileClickable(hNup, hNup));
  EXPECT_FALSE(w.tab->IsNupTileClickable(hNup, hDuplex)) << "the cursor is over another window";
  EXPECT_TRUE(w.tab->IsDuplexTileClickable(hDuplex, hDuplex));
  w.Main()->Vqpm.dwPolicyFlags |= 1u << 6;
  EXPECT_FALSE(w.tab->IsDuplexTileClickable(hDuplex, hDuplex)) << "duplex forced by policy";
  w.pd.Locks() |= (1u << 15) | (1u << 20);
  EXPECT_FALSE(w.tab->IsNupTileClickable(hNup, hNup)) << "pages per sheet locked at 1";
  w.Main()->Nup.wPagesPerSheet = 2;
  EXPECT_TRUE(w.tab->IsNupTileClickable(hNup, hNup)) << "the lock holds at 1 only";
  w.pd.bWrite = false;
  EXPECT_FALSE(w.tab->IsNupTileClickable(hNup, hNup)) << "no write permission";
}

}  // namespace

namespace {

TEST(QuickPrintTiles, ClickedTilesRepaintWithTheirNewPictures) {
  World w;
  ASSERT_TRUE(w.Open());
  w.Dev()->dmOrientation = DMORIENT_PORTRAIT;
  w.Main()->Duplex.wFlags = 1u << 3;
  w.Main()->Nup.wPagesPerSheet = 1;
  for (INT id : {1944, 1946, 1963}) {
    zv::ui::Click(w.Item(id));
    zv::ui::PumpUntilIdle();
  }
  EXPECT_EQ(Paint(w, kQpOrientation), (std::vector<UINT>{50635, 2636}));
  EXPECT_EQ(Paint(w, kQpDuplex), (std::vector<UINT>{50575, 2630}));
  EXPECT_EQ(Paint(w, kQpNup), (std::vector<UINT>{50653, 2630}));
  w.Snapshot("quickprint_tiles_clicked");
}

}  // namespace

namespace {

// The tile captions read right to left in Arabic, Hebrew and Farsi (the low
// byte of the UI language), left to right in every other language; one
// centred line that ends in "..." after its last whole word when too wide.
TEST(QuickPrintTiles, CaptionsReadRightToLeftInTheRightToLeftLanguages) {
  struct Row {
    WORD lang;
    bool rtl;
  };
  const Row rows[] = {{0x0409, false}, {0x040D, true}, {0x0401, true}, {0x0429, true}, {0x0C01, true},
                      {0x0411, false}, {0x0412, false}, {0x0407, false}, {0x040E, false}, {0x042A, false}};
  for (const Row& r : rows) {
    World w;
    w.pd.wLanguage = r.lang;
    ASSERT_TRUE(w.Open()) << std::hex << r.lang;
    const UINT format = w.tab->TileCaptionFormat();
    EXPECT_EQ((format & DT_RTLREADING) != 0, r.rtl) << std::hex << r.lang;
    EXPECT_EQ(format & ~static_cast<UINT>(DT_RTLREADING), static_cast<UINT>(DT_CENTER | DT_SINGLELINE | DT_WORD_ELLIPSIS))
        << std::hex << r.lang;
  }
}

// A tile caption loses only the colon that ends it and its mnemonic, in
// Vietnamese too, where the panel's rows cut a title at its first colon.
TEST(QuickPrintTiles, ACaptionLosesOnlyItsLastColon) {
  constexpr UINT kText = 6110;
  struct Row {
    WORD lang;
    const char16_t* text;
    const char16_t* shown;
  };
  const Row rows[] = {{0x0409, u"Pages per &Sheet:", u"Pages per Sheet"},
                      {0x0409, u"Mode: Fast", u"Mode: Fast"},
                      {0x042A, u"Ch\u1EBF \u0111\u1ED9: Nhanh:", u"Ch\u1EBF \u0111\u1ED9: Nhanh"},
                      {0x042A, u"Ch\u1EBF \u0111\u1ED9: Nhanh", u"Ch\u1EBF \u0111\u1ED9: Nhanh"}};
  for (const Row& r : rows) {
    World w;
    w.pd.wLanguage = r.lang;
    w.pd.strings[kText] = r.text;
    ASSERT_TRUE(w.Open()) << std::hex << r.lang;
    ASSERT_NE(w.tab->Panel(), nullptr);
    EXPECT_EQ(w.tab->TileCaptionText(kText), r.shown) << std::hex << r.lang;
  }
}

// Every shown tile's caption fits its tile in English at the tile font:
// none ends in "..." on the sheet.
TEST(QuickPrintTiles, EveryShownCaptionFitsItsTile) {
  const UINT captions[8] = {5920, 8426, 5922, 8482, 6211, 5925, 455, 456};
  World w;
  ASSERT_TRUE(w.Open());
  int shown = 0;
  for (int i = 0; i < 8; ++i) {
    HWND tile = w.Item(kQpTileIds[i]);
    if (!tile || !IsWindowVisible(tile)) continue;
    ++shown;
    const std::u16string text = w.tab->TileCaptionText(captions[i]);
    HFONT font = w.tab->CreateTabFont(tile);
    ASSERT_NE(font, nullptr);
    HDC dc = GetDC(tile);
    HGDIOBJ old = SelectObject(dc, font);
    RECT need{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), -1, &need, DT_SINGLELINE | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(tile, dc);
    RECT room{};
    GetClientRect(tile, &room);
    EXPECT_LE(need.right - need.left, room.right - room.left) << zv::Utf16ToUtf8(text);
  }
  EXPECT_GE(shown, 5);
}

}  // namespace
