// The tab text of the index-tab pictures: the text angle, the font height
// with its two language rules, where the three lines go in the text
// rectangle, and the text drawn on a real printer's picture (inside its tab,
// clipped to the tab's printable part, in the colour the model can print,
// stacked characters spaced by a blank).
#define ZV_FW_UIRESMODULE_PATH ZV_UIFEAT_RESMODULE_PATH
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/model_header.h"
#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "framework/tab_print.h"
#include "indextab/tab_preview_geometry.h"
#include "indextab/tab_text_layout.h"
#include "platform/devmode.h"
#include "platform/screen.h"
#include "platform/ui_snapshot.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"
#include "platform/winuser.h"
#include "ui/ui_test_support.h"
#include "uifeat/tab_preview.h"

namespace {

using zv::indextab::PlaceTabText;
using zv::indextab::TabTextPlacement;
using zv::indextab::TextBox;

TEST(TabTextRules, TheTextAngleByDirectionRotationAndOrientation) {
  struct Case {
    SHORT direction;
    LONG rotLand, rotPortrait, plain;
  } cases[] = {{1, 900, 2700, 2700}, {2, 1800, 1800, 0}, {3, 1800, 1800, 0}, {4, 2700, 900, 900}, {0, 900, 2700, 2700},
               {9, 900, 2700, 2700}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    EXPECT_EQ(zv::indextab::TabTextEscapement(c.direction, true, true), c.rotLand);
    EXPECT_EQ(zv::indextab::TabTextEscapement(c.direction, true, false), c.rotPortrait);
    EXPECT_EQ(zv::indextab::TabTextEscapement(c.direction, false, true), c.plain);
    EXPECT_EQ(zv::indextab::TabTextEscapement(c.direction, false, false), c.plain);
  }
}

// At 96 dpi and zoom 1 a size s has s x 96 / 72 pixels: 70 points 93, 71
// points 94, 72 points 96. Language 0x12 lets a size share its smaller
// neighbour's height while they are at most a pixel apart (1, 2, 4, 4, 6,
// 8, 8, ... so 70 points 92); 0x0B takes five sixths.
TEST(TabTextRules, TheFontHeightAndItsTwoLanguageRules) {
  struct Case {
    const char* name;
    SHORT points;
    float zoom;
    BYTE language;
    LONG height;
  } cases[] = {
      {"plain 12 points", 12, 1.0f, 0x09, -16},
      {"plain, zoomed and rounded half away", 12, 1.25f, 0x09, -20},
      {"0x0B at a zoomed 30 pixels", 18, 1.25f, 0x0B, -25},
      {"0x0B, 35 pixels cut toward zero", 21, 1.25f, 0x0B, -29},
      {"0x12, 1 point is at least 2 pixels", 1, 1.0f, 0x12, -2},
      {"0x12, 2 points", 2, 1.0f, 0x12, -2},
      {"0x12, 3 points", 3, 1.0f, 0x12, -4},
      {"0x12, 4 points shares 3's height", 4, 1.0f, 0x12, -4},
      {"0x12, 5 points", 5, 1.0f, 0x12, -6},
      {"0x12, 7 points shares 6's", 7, 1.0f, 0x12, -8},
      {"0x12, 70 points smoothed", 70, 1.0f, 0x12, -92},
      {"0x12, 71 points", 71, 1.0f, 0x12, -94},
      {"0x12, 72 points", 72, 1.0f, 0x12, -96},
      {"plain 70 points", 70, 1.0f, 0x09, -93},
      {"a size beyond 72 is held to 72", 2000, 1.0f, 0x09, -96},
      {"a size below 1 is held to 1", -5, 1.0f, 0x12, -2},
  };
  for (const Case& c : cases) EXPECT_EQ(zv::indextab::TabFontHeight(c.points, 96, c.zoom, c.language), c.height) << c.name;
}

// Three lines of 10 x 20 in a text rectangle (10, 20)-(50, 180), boxes at
// (0, -16): the origins put each box where its rule says.
TEST(TabTextRules, TheLinesArePlacedByDirectionAlignmentAndRotation) {
  const TextBox box{0, -16, 10, 4};  // 10 wide, 20 high
  const TextBox wide{0, -16, 30, 4};
  struct Case {
    const char* name;
    SHORT direction, align;
    bool rotate, landscape;
    int lines;
    TextBox boxes[3];
    POINT want[3];
  } cases[] = {
      // Across: the block of 3 x 20 + 2 x 5 = 70 centred in 160: top 65.
      {"direction 3 centred", 3, 2, false, false, 3, {box, box, box}, {{25, 81}, {25, 106}, {25, 131}}},
      {"direction 3 at the top", 3, 1, false, false, 3, {box, box, box}, {{25, 36}, {25, 61}, {25, 86}}},
      {"direction 3 at the bottom", 3, 3, false, false, 3, {box, box, box}, {{25, 126}, {25, 151}, {25, 176}}},
      // Rotated, line 1 is the lowest: bottoms 180 - 90 = 90, 65, 40.
      {"direction 3 rotated, alignment 1", 3, 1, true, false, 3, {box, box, box}, {{25, 86}, {25, 61}, {25, 36}}},
      {"direction 3 rotated, alignment 3", 3, 3, true, false, 3, {box, box, box}, {{25, 176}, {25, 151}, {25, 126}}},
      // Columns: the block 3 x 10 + 2 x 5 = 40 fills 10..50; right to left
      // line 1 is the rightmost.
      {"direction 1 right to left", 1, 1, false, false, 3, {box, box, box}, {{40, 36}, {25, 36}, {10, 36}}},
      {"direction 1 rotated in landscape left to right", 1, 1, true, true, 3, {box, box, box},
       {{10, 36}, {25, 36}, {40, 36}}},
      {"direction 1 rotated in portrait right to left", 1, 1, true, false, 3, {box, box, box},
       {{40, 36}, {25, 36}, {10, 36}}},
      {"direction 2 left to right", 2, 2, false, false, 3, {box, box, box}, {{10, 106}, {25, 106}, {40, 106}}},
      {"direction 2 rotated right to left", 2, 3, true, false, 3, {box, box, box}, {{40, 176}, {25, 176}, {10, 176}}},
      {"direction 4 left to right", 4, 1, true, false, 3, {box, box, box}, {{10, 36}, {25, 36}, {40, 36}}},
      {"direction 4 rotated in landscape right to left", 4, 1, true, true, 3, {box, box, box},
       {{40, 36}, {25, 36}, {10, 36}}},
      // One line: no gap enters the block (10 wide, centred at 25).
      {"one line", 1, 1, false, false, 1, {box, {}, {}}, {{25, 36}, {25, 36}, {25, 36}}},
      // Columns of their own widths: the block of 30 + 5 + 10 = 45 is
      // centred on the 40 from 10, so it spans 8 to 53.
      {"columns of their own widths", 1, 1, false, false, 2, {wide, box, {}}, {{23, 36}, {8, 36}, {8, 36}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TabTextPlacement in;
    in.rcText = RECT{10, 20, 50, 180};
    for (int i = 0; i < 3; ++i) in.box[i] = c.boxes[i];
    in.nLines = c.lines;
    in.nGap = 5;
    in.nDirection = c.direction;
    in.nAlign = c.align;
    in.bRotate = c.rotate;
    in.bLandscape = c.landscape;
    POINT got[3] = {};
    PlaceTabText(in, got);
    for (int i = 0; i < c.lines; ++i) {
      EXPECT_EQ(got[i].x, c.want[i].x) << "line " << i + 1;
      EXPECT_EQ(got[i].y, c.want[i].y) << "line " << i + 1;
    }
  }
  // The offset moves every line across.
  TabTextPlacement in;
  in.rcText = RECT{10, 20, 50, 180};
  in.box[0] = box;
  in.nLines = 1;
  in.nOffset = 3;
  in.nDirection = 3;
  POINT got[3] = {};
  PlaceTabText(in, got);
  EXPECT_EQ(got[0].x, 28);
  EXPECT_EQ(got[1].x, 33) << "the empty line centred, then moved too";
}

TEST(TabTextRules, AnEmptyMiddleLineKeepsTheRoomOfItsTallerNeighbour) {
  TextBox box[3] = {{0, -20, 8, 0}, {}, {0, -10, 30, 0}};
  const bool has[3] = {true, false, true};
  zv::indextab::KeepMiddleLineRoom(box, has);
  EXPECT_EQ(box[1].Height(), 20);
  EXPECT_EQ(box[1].Width(), 8);
  // On a tie line 3's box counts (its width).
  TextBox tie[3] = {{0, -10, 8, 0}, {}, {0, -10, 30, 0}};
  zv::indextab::KeepMiddleLineRoom(tie, has);
  EXPECT_EQ(tie[1].Width(), 30);
  // Line 2 with points of its own, or line 3 without: nothing changes.
  TextBox keep[3] = {{0, -10, 8, 0}, {}, {}};
  const bool none[3] = {true, false, false};
  zv::indextab::KeepMiddleLineRoom(keep, none);
  EXPECT_EQ(keep[1].Width(), 0);
}

// ---- The pictures -----------------------------------------------------------

constexpr int W = 83, H = 163;
constexpr COLORREF kBlue = RGB(0, 0, 200), kRed = RGB(230, 0, 0);

class TabTextPictureTest : public uitest::PrinterHostTest {
 protected:
  void SetUp() override {
    PrinterHostTest::SetUp();
    pd_ = Bind("0x0409");
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"ZvTabTextTest";
    RegisterClassExW(&wc);
    owner_ = CreateWindowExW(0, u"ZvTabTextTest", u"", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner_, nullptr);
    ASSERT_NE(CreateWindowExW(0, u"ZvTabTextTest", u"", WS_CHILD, 10, 10, W, H, owner_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(CDrawDynamicPreview::kTabTextSheet)),
                              nullptr, nullptr),
              nullptr);
    main_.assign(sizeof(PDMAIN), 0);
    dm_.dmSize = sizeof(dm_);
    dm_.dmOrientation = 1;
    s_.nStock = 2;
    std::strcpy(s_.szFaceName, "Liberation Sans");
    s_.sFontSize = 10;
    s_.sDirection = 1;
    s_.sAlignment = 2;
    s_.fLineSpacing = 1;
    s_.dwTextColor = kBlue;
    s_.dwTextColor2 = kRed;
    HDC hdc = GetDC(owner_);
    dpi_ = GetDeviceCaps(hdc, LOGPIXELSY);
    ReleaseDC(owner_, hdc);
  }
  void TearDown() override {
    if (owner_) DestroyWindow(owner_);
    PrinterHostTest::TearDown();
  }
  PDMAIN* Main() { return reinterpret_cast<PDMAIN*>(main_.data()); }
  static TabEntry Entry(const std::u16string& a, const std::u16string& b = u"", const std::u16string& c = u"") {
    TabEntry e{};
    const std::u16string* lines[] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) std::copy(lines[i]->begin(), lines[i]->end(), e.szLine[i]);
    return e;
  }
  // Draws the picture; keeps its pixels (B, G, R, X) and the drawer's lines
  // and clip.
  void Draw(const TabEntry* pEntry) {
    CDrawDynamicPreview preview(owner_, Main(), pd_, &dm_);
    HDC hdc = GetDC(owner_);
    preview.Draw(hdc, CDrawDynamicPreview::kTabTextSheet, pEntry, &s_);
    ReleaseDC(owner_, hdc);
    pixels_.assign(static_cast<size_t>(W) * H, 0);
    ASSERT_NE(preview.GetPicture(), nullptr);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, preview.GetPicture());
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const COLORREF c = GetPixel(mem, x, y);
        pixels_[static_cast<size_t>(y) * W + x] = GetBValue(c) | (GetGValue(c) << 8) | (GetRValue(c) << 16);
      }
    SelectObject(mem, old);
    DeleteDC(mem);
    for (int i = 0; i < 3; ++i) lines_[i] = preview.GetLastLines()[i];
    clip_ = preview.GetLastTextClip();
  }
  void Snapshot(const std::string& name) {
    const zv::ui::SurfaceView view{W, H, W * 4, reinterpret_cast<const uint8_t*>(pixels_.data())};
    EXPECT_FALSE(zv::ui::WriteSnapshotForReview("indextab", name, view).empty()) << name;
  }
  // The box of the pixels whose colour leans to blue (or red); empty when none.
  RECT Ink(bool red = false) const {
    RECT rc{W, H, 0, 0};
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const uint32_t p = pixels_[static_cast<size_t>(y) * W + x];
        const int b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
        const bool hit = red ? (r > g + 60 && r > b + 60) : (b > g + 60 && b > r + 60);
        if (!hit) continue;
        rc.left = std::min<LONG>(rc.left, x);
        rc.top = std::min<LONG>(rc.top, y);
        rc.right = std::max<LONG>(rc.right, x + 1);
        rc.bottom = std::max<LONG>(rc.bottom, y + 1);
      }
    return rc;
  }
  static bool Empty(const RECT& rc) { return rc.right <= rc.left || rc.bottom <= rc.top; }
  // Type 2 at 96 dpi: the tab is 35 x 143 at (24, 10).
  RECT TabRect() const {
    const zv::indextab::TabSize size = zv::indextab::GetTabSize(s_);
    return zv::indextab::GetTabRect(size, zv::indextab::GetZoom(size, dpi_), dpi_, W, H);
  }

  uitest::TestPrinterData* pd_ = nullptr;
  HWND owner_ = nullptr;
  std::vector<BYTE> main_;
  DEVMODEW dm_{};
  TabSettings s_{};
  INT dpi_ = 96;
  std::vector<uint32_t> pixels_;
  CDrawDynamicPreview::PreviewTextLine lines_[3] = {};
  RECT clip_{};
};

// A column along the tab is drawn whole inside the tab's printable part, in
// the text colour, centred along the tab.
TEST_F(TabTextPictureTest, AColumnIsDrawnWholeInsideTheTab) {
  const TabEntry e = Entry(u"Chapter 1");
  Draw(&e);
  Snapshot("tab-text-one-column");
  const RECT tab = TabRect(), ink = Ink();
  ASSERT_FALSE(Empty(ink));
  ASSERT_FALSE(Empty(clip_));
  // Whole: the ink lies inside the clip with room to spare, so nothing was cut.
  EXPECT_GT(ink.left, clip_.left);
  EXPECT_LT(ink.right, clip_.right);
  EXPECT_GT(ink.top, clip_.top);
  EXPECT_LT(ink.bottom, clip_.bottom);
  EXPECT_GE(ink.left, tab.left);
  EXPECT_LE(ink.right, tab.right);
  EXPECT_GT(ink.bottom - ink.top, 3 * (ink.right - ink.left)) << "a column, not a row";
  EXPECT_NEAR((ink.top + ink.bottom) / 2, (tab.top + tab.bottom) / 2, 3);
  // No red: the custom colour is not chosen.
  EXPECT_TRUE(Empty(Ink(true)));
}

// Three columns: line 1 is the rightmost and lies beyond the printable part
// (the media record's edge margin and 0.6 mm): it is not drawn, the text
// is not shrunk to fit.
TEST_F(TabTextPictureTest, ThreeColumnsRightToLeftAndTheClipAtThePrintableEdge) {
  const TabEntry e = Entry(u"Chapter 1", u"Intro", u"p. 3");
  Draw(&e);
  Snapshot("tab-text-three-columns");
  EXPECT_GT(lines_[0].x, lines_[1].x);
  EXPECT_GT(lines_[1].x, lines_[2].x);
  EXPECT_TRUE(std::u16string(lines_[1].szText) == u"Intro");
  const RECT tab = TabRect(), ink = Ink();
  ASSERT_FALSE(Empty(ink));
  EXPECT_LT(clip_.right, tab.right);
  EXPECT_LE(ink.right, clip_.right);
  EXPECT_GE(ink.left, tab.left);
}

// Across the tab (direction 3) the lines lie one above the other; rotated
// the picture is turned 180 degrees and the tab stands on the left.
TEST_F(TabTextPictureTest, LinesAcrossTheTabAndTheRotatedPicture) {
  s_.sDirection = 3;
  s_.sFontSize = 8;
  const TabEntry e = Entry(u"A1", u"B2", u"C3");
  Draw(&e);
  Snapshot("tab-text-across");
  RECT ink = Ink();
  ASSERT_FALSE(Empty(ink));
  EXPECT_LT(lines_[0].y, lines_[1].y);
  EXPECT_LT(lines_[1].y, lines_[2].y);
  const RECT tab = TabRect();
  EXPECT_GE(ink.left, tab.left);
  EXPECT_LE(ink.right, tab.right);
  Main()->dwFlags = 4;  // rotated
  Draw(&e);
  Snapshot("tab-text-across-rotated");
  // Line 1 is now the lowest before the turn.
  EXPECT_GT(lines_[0].y, lines_[1].y);
  ink = Ink();
  ASSERT_FALSE(Empty(ink));
  EXPECT_LE(ink.right, W - tab.left);
  EXPECT_GE(ink.left, W - tab.right);
  EXPECT_EQ(Main()->dwFlags, 4u) << "the rotate flag is restored after the upright font";
}

// No entry, or an entry of empty lines: the sample text (string 1911) in
// line 1; a line of blanks is text of its own; document-on-tab mode puts
// the sample in line 1 and keeps lines 2 and 3.
TEST_F(TabTextPictureTest, TheSampleTextStandsInForEmptyLines) {
  WCHAR sample[256] = {};
  ASSERT_GT(pd_->GetString(1911, sample, 256, nullptr, 0), 0);
  Draw(nullptr);
  EXPECT_TRUE(std::u16string(lines_[0].szText) == sample);
  EXPECT_FALSE(Empty(Ink()));
  Snapshot("tab-text-sample");
  const TabEntry blanks = Entry(u"   ");
  Draw(&blanks);
  EXPECT_TRUE(std::u16string(lines_[0].szText) == u"   ");
  s_.bNoTabText = 1;
  const TabEntry three = Entry(u"One", u"Two", u"Three");
  Draw(&three);
  EXPECT_TRUE(std::u16string(lines_[0].szText) == sample);
  EXPECT_TRUE(std::u16string(lines_[1].szText) == u"Two");
  EXPECT_TRUE(std::u16string(lines_[2].szText) == u"Three");
}

// Colour index 8 draws in the custom colour where colour can print; on a
// model without colour, or in black and white, in the text colour.
TEST_F(TabTextPictureTest, TheCustomColourOnlyWhereColourCanPrint) {
  s_.sColorChoice = 8;
  const TabEntry e = Entry(u"Colour");
  ModelDataRecord* header = pd_->GetMDRecord(1, 0);
  ASSERT_NE(header, nullptr);
  // The header's words are not aligned: read and write them as bytes.
  BYTE* colourWord = reinterpret_cast<BYTE*>(header) + model_header::kColorDevice.offset;
  auto setColourWord = [colourWord](DWORD v) { std::memcpy(colourWord, &v, sizeof(v)); };
  DWORD saved = 0;
  std::memcpy(&saved, colourWord, sizeof(saved));
  setColourWord(saved | (1u << model_header::kColorDevice.bit));
  Draw(&e);
  EXPECT_FALSE(Empty(Ink(true))) << "colour model: the custom colour";
  EXPECT_TRUE(Empty(Ink()));
  Snapshot("tab-text-custom-colour");
  Main()->Color.wColorMode = 2;
  Draw(&e);
  EXPECT_TRUE(Empty(Ink(true))) << "black and white: the text colour";
  EXPECT_FALSE(Empty(Ink()));
  Main()->Color.wColorMode = 0;
  setColourWord(saved & ~(1u << model_header::kColorDevice.bit));
  Draw(&e);
  EXPECT_TRUE(Empty(Ink(true))) << "grey model: the text colour";
  EXPECT_FALSE(Empty(Ink()));
  setColourWord(saved);
}

// Direction 2 stacks the characters one under the other; a blank moves the
// next character on by 16 % of the font height, in either stacking mode.
TEST_F(TabTextPictureTest, AStackedBlankAdvancesBySixteenPercentOfTheFontHeight) {
  s_.sDirection = 2;
  s_.sAlignment = 1;
  s_.sFontSize = 8;
  const zv::indextab::TabSize size = zv::indextab::GetTabSize(s_);
  const float zoom = zv::indextab::GetZoom(size, dpi_);
  LOGFONTW lf{};
  lf.lfHeight = zv::indextab::TabFontHeight(s_.sFontSize, dpi_, zoom, 0x09);
  lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  lf.lfCharSet = DEFAULT_CHARSET;
  std::u16string face = u"Liberation Sans";
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  HFONT font = CreateFontIndirectW(&lf);
  ASSERT_NE(font, nullptr);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, font);
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(mem, &tm));
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(font);
  const LONG extra = tm.tmHeight * 16 / 100;
  ASSERT_GT(extra, 0);
  for (DWORD flags : {0u, 4u}) {
    SCOPED_TRACE(flags ? "upward" : "downward");
    Main()->dwFlags = flags;
    const TabEntry tight = Entry(u"HH"), spaced = Entry(u"H H");
    Draw(&tight);
    const RECT a = Ink();
    Draw(&spaced);
    if (!flags) Snapshot("tab-text-stacked");
    const RECT b = Ink();
    ASSERT_FALSE(Empty(a));
    ASSERT_FALSE(Empty(b));
    EXPECT_EQ((b.bottom - b.top) - (a.bottom - a.top), extra);
    EXPECT_EQ(b.right - b.left, a.right - a.left) << "one column";
  }
}

// A tab no wider than the edge margin and 0.6 mm gets the empty clip: the
// outline shows, no text.
TEST_F(TabTextPictureTest, ATabNarrowerThanItsMarginsShowsNoText) {
  s_.nStock = 1;
  s_.sPositions = 5;
  s_.sBase = 1;
  s_.fFirstOffset = 10;
  s_.fGap = 2;
  s_.fLastOffset = 10;
  s_.fDepth = 0.5f;
  const TabEntry e = Entry(u"Hidden");
  Draw(&e);
  EXPECT_EQ(clip_.right, clip_.left);
  EXPECT_TRUE(Empty(Ink()));
}

}  // namespace
