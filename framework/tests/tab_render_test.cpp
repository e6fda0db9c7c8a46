// The tab of a tab sheet: which entry a sheet takes, which lines it draws,
// and the fills the PDL module (or the render module in raster mode) gets.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/loader.h"
#include "platform/memory.h"
#include "platform/settings.h"
#include "platform/wingdi.h"
#include "tab_print_support.h"

namespace {

using tabtest::Bench;

// Bit 45 of the 64-bit page information. The tests OR the page number into the low bits, so
// kTabSheet | 7 is a tab sheet for page 7, and kTabSheet alone carries no page number.
constexpr ULONGLONG kTabSheet = 0x2000ull << 32;

// Builds a list entry for the tests. The entry is zeroed before the text is copied in, so a line
// shorter than its array is terminated without a zero being written. Longer text is cut at
// kTabTextChars. By default the entry has position 1 and is marked for printing; sPosition tells
// apart entries that share a page.
TabEntry Entry(WORD wPage, const std::u16string& l1, const std::u16string& l2 = u"", const std::u16string& l3 = u"",
               SHORT sPosition = 1, BYTE bPrint = 1) {
  TabEntry e{};
  e.wPage = wPage;
  e.sPosition = sPosition;
  e.bPrint = bPrint;
  e.sInsertMode = 1;
  const std::u16string* lines[3] = {&l1, &l2, &l3};
  for (int k = 0; k < 3; ++k)
    std::copy(lines[k]->begin(), lines[k]->begin() + std::min<size_t>(lines[k]->size(), kTabTextChars), e.szLine[k]);
  return e;
}

// One sheet through the page hook: start of page with its information, end
// of page. Answers the end event's result.
bool Sheet(Bench& b, ULONGLONG qwPage, INT nPdlClass = 0, INT nPage = 0) {
  // The same rectangle goes to both events, since the tab sees them as the two ends of one page.
  const RECT page{0, 0, 4960, 7016};
  // The page information travels with the start event alone; the end event below gets a null
  // pointer for it. The tab has to remember it in between, so the order of the two calls matters.
  // nPage stands in when the information holds no page number.
  b.tab.OnPdlEvent(nPdlClass, &b.pdl, &b.job, kTabEventStartPage, &page, 1, &qwPage, nPage);
  return b.tab.OnPdlEvent(nPdlClass, &b.pdl, &b.job, kTabEventEndPage, &page, 1, nullptr, nPage);
}

// Points on the edge count as inside, right and bottom included. A fill without figures also
// answers true, so a test that needs real output has to check the number of fills or points as
// well.
bool Inside(const tabtest::Fill& f, const RECT& rc) {
  for (const auto& fig : f.figures)
    for (const POINT& p : fig)
      if (p.x < rc.left || p.x > rc.right || p.y < rc.top || p.y > rc.bottom) return false;
  return true;
}

// Counts points across the figures of a fill, so that a test can tell glyph outlines from an empty
// or trivial shape.
size_t Points(const tabtest::Fill& f) {
  size_t n = 0;
  for (const auto& fig : f.figures) n += fig.size();
  return n;
}

TEST(TabRender, OnlyPclXlAndTheTpdlDrawAndOnlyAtTheEndOfATabSheet) {
  // Classes 0 and 3 are expected to draw. For the others both events still answer true, and the
  // PDL module must see no call whatsoever, not even for device space.
  for (INT cls : {0, 1, 2, 3, 7, 11}) {
    SCOPED_TRACE("PDL class " + std::to_string(cls));
    Bench b;
    b.Attach(cls);
    TabEntry e = Entry(1, u"Intro", u"Part one");
    ASSERT_TRUE(b.tab.AddTab(&e));
    const RECT page{0, 0, 4960, 7016};
    const ULONGLONG info = kTabSheet | 1;
    EXPECT_TRUE(b.tab.OnPdlEvent(cls, &b.pdl, &b.job, kTabEventStartPage, &page, 1, &info, 0));
    EXPECT_TRUE(b.pdl.fills.empty());  // the start of the page draws nothing
    EXPECT_TRUE(b.tab.OnPdlEvent(cls, &b.pdl, &b.job, kTabEventEndPage, &page, 1, nullptr, 0));
    if (cls == 0 || cls == 3) {
      // One fill for each text line: "Intro" and "Part one" give two. An empty third line adds
      // none.
      ASSERT_EQ(b.pdl.fills.size(), 2u);
      // The drawing is bracketed: entering device space has to be the first call and leaving it
      // the last, with both fills in between.
      EXPECT_EQ(b.pdl.calls.front(), "EnterDeviceSpaceA");
      EXPECT_EQ(b.pdl.calls.back(), "LeaveDeviceSpaceA");
      EXPECT_EQ(b.pdl.nPhase, 1);
      const RECT tab = b.tab.TabRect();
      for (const tabtest::Fill& f : b.pdl.fills) {
        EXPECT_TRUE(Inside(f, tab));
        // More than 20 points rules out a plain box drawn in place of the letters.
        EXPECT_GT(Points(f), 20u);
        EXPECT_EQ(f.clip.left, tab.left);
        EXPECT_EQ(f.clip.bottom, tab.bottom);
        // This test chooses no color. The raster test below sets sColorChoice to 8 and then gets
        // dwTextColor2 instead.
        EXPECT_EQ(f.color, 0x112233u);
        EXPECT_EQ(f.foreMix, 9u);
        EXPECT_EQ(f.backMix, 9u);
        EXPECT_EQ(f.options, 1u);
        ASSERT_FALSE(f.flags.empty());
        // The flag words differ in one bit: 0x1B0 is 0xB0 plus 0x100, and that bit belongs on the
        // last word alone. Writing the bound as i + 1 < size keeps the unsigned arithmetic from
        // wrapping.
        for (size_t i = 0; i + 1 < f.flags.size(); ++i) EXPECT_EQ(f.flags[i], 0xB0u);
        EXPECT_EQ(f.flags.back(), 0x1B0u);
      }
      // Two lines stacked: the first above the second (portrait, direction
      // 1: turned a quarter, side by side right to left).
      EXPECT_GT(std::max_element(b.pdl.fills[0].figures[0].begin(), b.pdl.fills[0].figures[0].end(),
                                 [](POINT a, POINT c) { return a.x < c.x; })->x,
                std::max_element(b.pdl.fills[1].figures[0].begin(), b.pdl.fills[1].figures[0].end(),
                                 [](POINT a, POINT c) { return a.x < c.x; })->x);
    } else {
      EXPECT_TRUE(b.pdl.calls.empty());
    }
  }
}

TEST(TabRender, WhatStopsADrawing) {
  // result is what the end event answers, and entered tells whether device space was asked for,
  // even if it was refused. Together they show how far the drawing got: true without entering
  // means it was ruled out beforehand, true after entering means there was nothing to draw, and
  // false after entering means no usable entry was found.
  struct Case {
    const char* what;
    void (*prepare)(Bench& b);
    ULONGLONG info;
    bool result;
    bool entered;
  };
  // The list holds an entry for page 1, so page 7 finds none. The blank-line case puts in its own
  // entry, made of spaces, a tab and the ideographic space U+3000, to show that an entry can be
  // found and still have no text.
  const Case cases[] = {
      {"not a tab sheet", [](Bench&) {}, 1, true, false},
      {"index-tab printing off", [](Bench& b) { b.Main().TabPrintSettings.bTabInsert = 0; }, kTabSheet | 1, true, false},
      {"device space refused", [](Bench& b) { b.pdl.bEnter = false; }, kTabSheet | 1, true, true},
      {"no entry for the page", [](Bench&) {}, kTabSheet | 7, false, true},
      {"an entry whose lines are blank", [](Bench& b) { b.tab.RemoveAllTabs(); TabEntry e = Entry(1, u"  \t", u"\x3000"); b.tab.AddTab(&e); },
       kTabSheet | 1, false, true},
      {"text settings say no text", [](Bench& b) { b.Main().TabPrintSettings.bDocumentOnTab = 1; }, kTabSheet | 1, true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bench b;
    TabEntry e = Entry(1, u"Intro");
    // The preparation runs before Attach, so the changed settings are in place when the tab is
    // attached.
    c.prepare(b);
    b.Attach();
    // The blank-line case has already filled the list. Adding "Intro" there as well would give the
    // page an entry with text and defeat the case.
    if (b.tab.GetTabCount() == 0) b.tab.AddTab(&e);
    EXPECT_EQ(Sheet(b, c.info), c.result);
    EXPECT_TRUE(b.pdl.fills.empty());
    const bool entered = std::count(b.pdl.calls.begin(), b.pdl.calls.end(), "EnterDeviceSpaceA") > 0;
    EXPECT_EQ(entered, c.entered);
    // Device space entered is always left again.
    if (entered && b.pdl.bEnter) {
      // This covers the failing cases too: a false result must not leave the module in device
      // space.
      EXPECT_EQ(b.pdl.calls.back(), "LeaveDeviceSpaceA");
    } else {
      // A refused entry must not be paired with a leave, because there is nothing to undo.
      EXPECT_EQ(std::count(b.pdl.calls.begin(), b.pdl.calls.end(), "LeaveDeviceSpaceA"), 0);
    }
  }
}

TEST(TabRender, RasterModeFillsThroughTheRenderModule) {
  Bench b;
  // Raster mode is set up with this flag and a render module on the job. Both are in place before
  // Attach.
  b.pd.setup.dwRasterFlags = 1;
  b.job.pRender = &b.render;
  b.Main().TabPrintSettings.sColorChoice = 8;
  b.Main().TabPrintSettings.dwTextColor2 = 0x0000FF;
  b.Attach();
  TabEntry e = Entry(1, u"Raster");
  b.tab.AddTab(&e);
  EXPECT_TRUE(Sheet(b, kTabSheet | 1));
  // The fill moves to the render module and is not sent to both; the PDL module gets none.
  EXPECT_TRUE(b.pdl.fills.empty());
  ASSERT_EQ(b.render.fills.size(), 1u);
  const tabtest::Fill& f = b.render.fills[0];
  // Color choice 8 takes the text color from dwTextColor2, set to 0x0000FF above.
  EXPECT_EQ(f.color, 0x0000FFu);
  // The bounds begin at x = 0 and not at the tab's left edge, so they can be wider than the tab.
  // The outline itself is still held to the tab rectangle, which the last check confirms.
  EXPECT_EQ(f.bounds.left, 0);
  EXPECT_EQ(f.bounds.right, b.tab.TabRect().right);
  EXPECT_EQ(f.bounds.bottom, b.tab.TabRect().bottom);
  EXPECT_TRUE(Inside(f, b.tab.TabRect()));
}

// ---- Selection ---------------------------------------------------------------------

std::vector<WORD> PagesTaken(Bench& b, const std::vector<INT>& sheets) {
  // Encodes each selected entry as one number: page 5 at position 3 becomes 53, and a sheet
  // without an entry becomes 0. The code stays readable as long as positions have one digit.
  std::vector<WORD> taken;
  for (INT n : sheets) {
    // The sheets have to be selected in order on the same Bench, since a selection is recorded in
    // the history and changes what the next one finds.
    TabEntry* e = b.tab.SelectTab(n);
    taken.push_back(e ? static_cast<WORD>(e->wPage * 10 + e->sPosition) : 0);
  }
  return taken;
}

TEST(TabSelection, CyclesCatchUpAndFrontCover) {
  // A case is a list, the sheets printed in turn and the entry expected for each. history0 and
  // count are the state left by earlier printing.
  struct Case {
    const char* what;
    std::vector<TabEntry> entries;
    std::vector<INT> sheets;
    std::vector<WORD> expected;  // page x 10 + position of each sheet's entry, 0 none
    // Copied whole into dwOptionFlags; the case that wants catch-up sets bit 23.
    DWORD catchUp = 0;
    bool frontCover = false;
    INT history0 = 0;
    INT count = 0;
  };
  // A cycle ends once the marked entries have been used. With one marked entry on page 3, both
  // sheets get 32, since the second sheet opens a new cycle. In the catch-up case pages 1 and 5
  // are marked but page 1 lies below sheet 3, so after 53 the cycle is still open and the second
  // sheet gets 0. A count of 777 is treated as an empty history, so the first entry, 11, is taken.
  const std::vector<Case> cases = {
      {"two entries for one page: the earlier, then the later",
       {Entry(2, u"a", u"", u"", 1), Entry(2, u"b", u"", u"", 2)}, {2, 2}, {21, 22}},
      {"three marked entries: the fourth sheet starts a new cycle",
       {Entry(1, u"a", u"", u"", 1), Entry(1, u"b", u"", u"", 2), Entry(1, u"c", u"", u"", 3)},
       {1, 1, 1, 1},
       {11, 12, 13, 11}},
      {"unmarked entries are never taken",
       {Entry(3, u"a", u"", u"", 1, 0), Entry(3, u"b", u"", u"", 2)}, {3, 3}, {32, 32}},
      {"without catch-up a later page is not taken", {Entry(5, u"a")}, {3}, {0}},
      {"catch-up takes a later marked entry; entries below n and unmarked ones are passed",
       {Entry(1, u"low"), Entry(9, u"off", u"", u"", 2, 0), Entry(5, u"a", u"", u"", 3)},
       {3, 3},
       {53, 0},
       1u << 23},
      {"front cover: page 1 after slot 0 holds 100 is page 2",
       {Entry(1, u"a", u"", u"", 1), Entry(2, u"b", u"", u"", 2)}, {1}, {22}, 0, true, 100, 1},
      {"front cover: no entry for page 1 falls back to the last of page 2",
       {Entry(2, u"a", u"", u"", 1), Entry(2, u"b", u"", u"", 2)}, {1}, {22}, 0, true, 0, 0},
      {"a history count out of range counts 0",
       {Entry(1, u"a", u"", u"", 1), Entry(1, u"b", u"", u"", 2)}, {1}, {11}, 0, false, 0, 777},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bench b;
    b.pd.setup.dwOptionFlags = c.catchUp;
    // Turns on the front cover, which makes sheet 1 look at page 2 in the two cover cases. If page
    // 2 has two entries, the fallback takes the last, 22, and not 21.
    if (c.frontCover) b.Main().Cover.dwPrintSides = 0x0C;
    b.Attach(0);
    // The history is seeded after Attach and before the first selection. Slot 0 and the count go
    // together: 100 in the slot matters in the case where the count is 1.
    b.historyA[0] = c.history0;
    b.countA = c.count;
    for (const TabEntry& e : c.entries) b.tab.AddTab(&e);
    EXPECT_EQ(PagesTaken(b, c.sheets), c.expected);
  }
  // Without a history the selection stores nothing.
  Bench b;
  b.Attach(0);
  // With no place to record what was used, the second sheet gets the same entry again: 11 and 11,
  // where a history would give 11 and 12.
  b.tab.SetHistory(nullptr, nullptr, nullptr, nullptr);
  TabEntry a = Entry(1, u"a", u"", u"", 1), c = Entry(1, u"c", u"", u"", 2);
  b.tab.AddTab(&a);
  b.tab.AddTab(&c);
  EXPECT_EQ(PagesTaken(b, {1, 1}), (std::vector<WORD>{11, 11}));
}

TEST(TabSelection, TheSheetsPageNumberAndTheHistoryThroughThePageHook) {
  Bench b;
  b.Attach(3);
  TabEntry one = Entry(1, u"One"), two = Entry(2, u"Two", u"", u"", 2);
  b.tab.AddTab(&one);
  b.tab.AddTab(&two);
  // No page number in the information: the caller's last page plus 1.
  EXPECT_TRUE(Sheet(b, kTabSheet, 3, 1));
  // The sheet had no page number and the caller's last page was 1, so it is page 2. One entry is
  // now used, and the slot holds that entry's index in the list, not its page.
  EXPECT_EQ(b.countA, 1);
  EXPECT_EQ(b.historyA[0], 1);  // index 1: the entry of page 2
  EXPECT_TRUE(Sheet(b, kTabSheet | 1, 3));
  // Both marked entries printed: a new cycle.
  EXPECT_EQ(b.countA, 0);
  // The slot is cleared along with the count, so the next cycle starts from an empty history.
  EXPECT_EQ(b.historyA[0], 0);
}

TEST(TabText, CountLinesAndTheFilter) {
  // The expected value is the number of the last line with text, not how many lines have text: an
  // empty first line before "b" gives 2, and "a", empty, "c" gives 3. Space, tab and U+3000 count
  // as blank.
  const struct {
    std::u16string l1, l2, l3;
    INT expected;
  } lines[] = {
      {u"", u"", u"", 0},        {u" \t\x3000", u"  ", u"", 0}, {u"a", u"", u"", 1}, {u"", u"b", u"", 2},
      {u"a", u"", u"c", 3},      {u"  a", u"\tb", u" ", 2},      {u"\x3000x", u"", u"", 1},
  };
  for (const auto& c : lines) {
    const TabEntry e = Entry(1, c.l1, c.l2, c.l3);
    EXPECT_EQ(CTabPrint::CountLines(&e), c.expected);
  }
  EXPECT_EQ(CTabPrint::CountLines(nullptr), 0);
  // A line without a terminator is read within its 261 units.
  TabEntry full{};
  // Both lines fill their arrays to the end with no zero. The first must be found blank and the
  // second not, without reading on into the neighboring line.
  std::fill(std::begin(full.szLine[0]), std::end(full.szLine[0]), u' ');
  std::fill(std::begin(full.szLine[1]), std::end(full.szLine[1]), u'x');
  EXPECT_EQ(CTabPrint::CountLines(&full), 2);

  // A control character without a glyph goes; a printable character
  // without a glyph stays, and so does a control character with one.
  const WCHAR text[] = {u'A', 0x01, u'B', 0x02, 0x7F};
  // 0xFFFF marks a character the font has no glyph for. 'A' has none but is printable and stays;
  // 0x01 and 0x7F have none and go; 'B' with 36 and 0x02 with 12 stay, which makes three.
  const WORD glyphs[] = {0xFFFF, 0xFFFF, 36, 12, 0xFFFF};
  // As large as the input, because the filter may keep everything.
  WCHAR out[5] = {};
  ASSERT_EQ(CTabPrint::FilterText(text, 5, glyphs, out), 3u);
  EXPECT_EQ(out[0], u'A');
  EXPECT_EQ(out[1], u'B');
  EXPECT_EQ(out[2], 0x02);
}

// The y extent of every figure of the one fill, top to bottom.
std::vector<std::pair<LONG, LONG>> FigureRows(const tabtest::Fill& f) {
  std::vector<std::pair<LONG, LONG>> rows;
  for (const auto& fig : f.figures) {
    // The range starts from the first point, so a figure must have at least one.
    LONG lo = fig[0].y, hi = fig[0].y;
    for (const POINT& p : fig) lo = std::min(lo, p.y), hi = std::max(hi, p.y);
    rows.push_back({lo, hi});
  }
  // Figures may come in another order than top to bottom; sorting by the upper edge makes rows[0]
  // the higher glyph.
  std::sort(rows.begin(), rows.end());
  return rows;
}

TEST(TabText, VerticalTextStacksGlyphsAndBlanksAddASixthOfTheHeight) {
  // Portrait, direction 2: built glyph by glyph, not turned. "I" is one
  // figure, so each figure is a glyph.
  LONG gap[2] = {};
  LONG tmHeight = 0;
  int k = 0;
  // The two texts differ by one blank. Measuring both and subtracting leaves just the height of
  // the blank, whatever the normal distance between two glyphs is.
  for (const char16_t* text : {u"II", u"I I"}) {
    Bench b;
    b.Main().TabPrintSettings.sDirection = 2;
    b.Main().TabPrintSettings.nPaperKind = 7;
    b.Attach();
    TabEntry e = Entry(1, text);
    b.tab.AddTab(&e);
    ASSERT_TRUE(Sheet(b, kTabSheet | 1));
    ASSERT_EQ(b.pdl.fills.size(), 1u);
    const auto rows = FigureRows(b.pdl.fills[0]);
    ASSERT_EQ(rows.size(), 2u);
    // The free space from the bottom of the upper glyph to the top of the lower one.
    gap[k++] = rows[1].first - rows[0].second;
    EXPECT_TRUE(Inside(b.pdl.fills[0], b.tab.TabRect()));
    // The font the renderer made: 12 points at the DEVMODE's resolution.
    HDC dc = CreateCompatibleDC(nullptr);
    // A negative height asks for the character height instead of the cell height. MulDiv turns
    // points into device units: at 600 dots per inch, 12 * 600 / 72 is 100. Size, weight and face
    // have to match the renderer's font, or the expected blank is computed from another height.
    HFONT font = CreateFontA(-MulDiv(12, b.Dm().dmYResolution, 72), 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET,
                             OUT_TT_ONLY_PRECIS, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    tmHeight = tm.tmHeight;
    // The font must be out of the device context before it is deleted.
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
  }
  ASSERT_GT(tmHeight, 0);
  // Integer division rounds down: a height of 115 gives a blank of 18.
  EXPECT_EQ(gap[1] - gap[0], tmHeight * 16 / 100);
}

// ---- The print bridge ---------------------------------------------------------------

// An outline record: each line one closed square of side s at (x, x).
std::vector<BYTE> OutlineRecord(DWORD page, const std::vector<int>& sides) {
  // Lines beyond the given sides stay empty and get length 0 in the record.
  std::vector<BYTE> lines[3];
  for (size_t k = 0; k < sides.size() && k < 3; ++k) {
    const int s = sides[k];
    // Four points of 8 bytes make 32 bytes, followed by one type byte per point: 36 in total. That
    // is 9 bytes a point, which is why a valid length is a multiple of 9.
    const int32_t pts[4][2] = {{0, 0}, {s, 0}, {s, s}, {0, s}};
    lines[k].resize(36);
    std::memcpy(lines[k].data(), pts, 32);
    // The points come first and their types behind them in one run, not interleaved. The added 1
    // is PT_CLOSEFIGURE, which joins the last point to the first.
    lines[k][32] = PT_MOVETO, lines[k][33] = PT_LINETO, lines[k][34] = PT_LINETO, lines[k][35] = PT_LINETO | 1;
  }
  TabOutlineRecord r{page, 0, {static_cast<DWORD>(lines[0].size()), static_cast<DWORD>(lines[1].size()),
                               static_cast<DWORD>(lines[2].size())}};
  // The size counts the 20-byte header too: sides {40, 30} give 20 + 36 + 36 = 92.
  r.dwSize = 20 + r.dwLength[0] + r.dwLength[1] + r.dwLength[2];
  std::vector<BYTE> out(sizeof(r));
  std::memcpy(out.data(), &r, sizeof(r));
  for (const auto& l : lines) out.insert(out.end(), l.begin(), l.end());
  return out;
}

// An outline record of one line: a closed triangle (27 bytes).
std::vector<BYTE> Triangle(DWORD page) {
  const int32_t pts[3][2] = {{0, 0}, {30, 0}, {0, 30}};
  // Three points take 27 bytes, so the record is 47 bytes long and whatever follows it starts at
  // an odd offset.
  TabOutlineRecord r{page, 20 + 27, {27, 0, 0}};
  std::vector<BYTE> out(sizeof(r) + 27);
  std::memcpy(out.data(), &r, sizeof(r));
  std::memcpy(out.data() + 20, pts, 24);
  // The types start at 44, behind the 20-byte header and 24 bytes of points.
  out[44] = PT_MOVETO, out[45] = PT_LINETO, out[46] = PT_LINETO | 1;
  return out;
}

std::vector<BYTE> Deflate(const std::vector<BYTE>& in) {
  // compressBound gives the worst-case size. compress2 takes that as the capacity and puts the
  // real length in its place, so the vector is cut to it afterwards.
  uLongf cb = compressBound(static_cast<uLong>(in.size()));
  std::vector<BYTE> out(cb);
  EXPECT_EQ(compress2(out.data(), &cb, in.data(), static_cast<uLong>(in.size()), 6), Z_OK);
  out.resize(cb);
  return out;
}

TEST(TabBridge, OnlyTheBridgeProcessTakesTheOutlineRecords) {
  {
    // The setting replaces the host image path while it is in scope. The name is matched without
    // regard to case: this spelling and the lower-case one in the next test are both accepted.
    zv::settings::ScopedSetting host(zv::loader::kHostImageSetting, "C:\\Windows\\SplWow64.exe");
    EXPECT_TRUE(CTabPrint::IsPrintBridgeProcess());
  }
  {
    zv::settings::ScopedSetting host(zv::loader::kHostImageSetting, "C:\\Windows\\System32\\PrintIsolationHost.exe");
    EXPECT_FALSE(CTabPrint::IsPrintBridgeProcess());
  }
  // Both settings have gone out of scope, so the answer is about the test program itself.
  EXPECT_FALSE(CTabPrint::IsPrintBridgeProcess());
}

TEST(TabBridge, RecordsAreCheckedBeforeTheyAreUsed) {
  // Has to last for the whole test: it makes the tab take the outlines from the records and not
  // from the entry's text.
  zv::settings::ScopedSetting host(zv::loader::kHostImageSetting, "C:\\Windows\\splwow64.exe");
  const std::vector<BYTE> good1 = OutlineRecord(1, {40, 30});
  const std::vector<BYTE> good2 = OutlineRecord(2, {50});
  // Overwrites one or two DWORDs in a copy of the first good record. Offset 4 is the total size,
  // and 8, 12 and 16 are the three lengths. at2 = 0 means no second change.
  auto patched = [&](size_t at, DWORD v, size_t at2 = 0, DWORD v2 = 0) {
    std::vector<BYTE> r = good1;
    std::memcpy(r.data() + at, &v, 4);
    if (at2) std::memcpy(r.data() + at2, &v2, 4);
    return r;
  };
  auto join = [](std::vector<BYTE> a, const std::vector<BYTE>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    const char* what;
    std::vector<BYTE> records;
    INT sheet;
    bool result;
    size_t fills;
  };
  // The faulty cases break one rule each where they can. Lengths 35 and 37 still add up to 72, so
  // the total of 92 remains right and the multiple-of-9 rule alone rejects the record. In the size
  // case 92 becomes 101, which no longer fits the lengths.
  const std::vector<Case> cases = {
      {"the first entry's record", join(good1, good2), 1, true, 2},
      {"the second entry's record, past the first", join(good1, good2), 2, true, 1},
      // A first record of 20 + 27 bytes: the second starts at an odd offset.
      {"a record at an odd offset", join(Triangle(1), good2), 2, true, 1},
      {"a size field below 20", patched(4, 12), 1, false, 0},
      {"a size field that is not 20 + L1 + L2 + L3", patched(4, static_cast<DWORD>(good1.size() + 9)), 1, false, 0},
      {"lengths that are not multiples of 9", patched(8, 35, 12, 37), 1, false, 0},
      {"a record reaching past the data", std::vector<BYTE>(good1.begin(), good1.end() - 1), 1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bench b;
    b.Attach();
    // The texts differ from the recorded shapes, so drawing from the text would not give the
    // squares expected below.
    TabEntry one = Entry(1, u"One", u"Two"), two = Entry(2, u"Three", u"", u"", 2);
    b.tab.AddTab(&one);
    b.tab.AddTab(&two);
    b.job.tagged4 = Deflate(c.records);
    EXPECT_EQ(Sheet(b, kTabSheet | static_cast<ULONGLONG>(c.sheet)), c.result);
    ASSERT_EQ(b.pdl.fills.size(), c.fills);
    for (const tabtest::Fill& f : b.pdl.fills) {
      ASSERT_EQ(f.figures.size(), 1u);
      // Four points identify a square. In the odd-offset case the triangle of page 1 would show up
      // here with three.
      EXPECT_EQ(f.figures[0].size(), 4u);
      EXPECT_TRUE(Inside(f, b.tab.TabRect()));
    }
  }
  // No tagged data: nothing drawn, true; data that does not inflate: false.
  Bench b;
  b.Attach();
  TabEntry one = Entry(1, u"One");
  b.tab.AddTab(&one);
  EXPECT_TRUE(Sheet(b, kTabSheet | 1));
  // These bytes are not a zlib stream, so unlike missing data they count as a failure.
  b.job.tagged4 = {1, 2, 3, 4};
  EXPECT_FALSE(Sheet(b, kTabSheet | 1));
  EXPECT_TRUE(b.pdl.fills.empty());
}

}  // namespace
