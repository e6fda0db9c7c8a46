// The text entry: lone spaces of bitmap text print nothing and keep the
// page a blank-page candidate; any other run clears the mark. Runs off the
// paper are dropped except on index-tab pages, and the TrueType option
// picks the path.
#include <gtest/gtest.h>

#include <string>

#include "cache_fixture.h"
#include "framework/draw_events.h"
#include "pclxl_draw_rig.h"
#include "pclxl_emitter_rig.h"

namespace {

using cachetest::CFakeFont;
using xltest::EmitterRig;

constexpr DWORD kResident = 1u << 0;

TEST(PclXlTextEntry, LoneSpacesAndTheBlankPageMark) {
  struct Case {
    const char* name;
    std::u16string text;
    SHORT ttOption;
    DWORD flags;
    bool stillBlank;
  };
  const Case cases[] = {
      {"space as bitmap", u" ", 1, 0, true},
      {"space downloaded", u" ", 2, 0, true},
      {"space as glyph index", u" ", 1, 1u << 4, false},
      {"two spaces", u"  ", 1, 0, false},
      {"a letter", u"a", 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmitterRig rig;
    rig.DevMode()->dmTTOption = c.ttOption;
    CFakeFont font(1, c.flags);
    POINT pos{100, 100};
    TextOutEvent ev{};
    ev.pFont = &font;
    ev.pText = c.text.data();
    ev.dwTextLength = static_cast<DWORD>(c.text.size());
    ev.pPositions = &pos;
    ev.dwGlyphCount = 1;
    ev.rcBounds = RECT{100, 80, 120, 105};
    rig.OpenPage();
    rig.pdl.m_bBlankPageCandidate = 1;
    const size_t before = rig.job.output.size();
    EXPECT_EQ(rig.pdl.EmitTextOut(0, &ev), 0);
    EXPECT_EQ(rig.pdl.m_bBlankPageCandidate != 0, c.stillBlank);
    if (c.stillBlank && c.ttOption == 1) {
      EXPECT_EQ(rig.job.output.size(), before);
    }
    rig.Close();
  }
}

// A run of one letter with an opaque rectangle, which every printing path
// paints first: the output tells a printed run from a dropped one.
struct OpaqueRun {
  std::u16string text = u"a";
  POINT pos{100, 100};
  RECT opaque{0, 0, 10, 10};
  TextOutEvent ev{};
  OpaqueRun(CApiObjFont* pFont, CApiObjBrush* pBack, const RECT& bounds) {
    ev.pFont = pFont;
    ev.pText = text.data();
    ev.dwTextLength = 1;
    ev.pPositions = &pos;
    ev.dwGlyphCount = 1;
    ev.rcBounds = bounds;
    ev.prcOpaque = &opaque;
    ev.pBackBrush = pBack;
    ev.dwBackMix = 13;
  }
};

TEST(PclXlTextEntry, RunsOffThePaperAreDropped) {
  // Paper A4 (2100 x 2970 tenths of a millimetre); the bounds are tested
  // against the paper in device pixels. Right and bottom edges of the
  // paper are the origin of the cases marked so.
  struct Case {
    const char* name;
    int left, top, right, bottom;
    bool fromRight, fromBottom;
    bool indexTab;
    bool printed;
  };
  const Case cases[] = {
      {"on the paper", 100, 100, 200, 200, false, false, false, true},
      {"bottom -1", 100, -30, 200, -1, false, false, false, true},
      {"bottom -2", 100, -30, 200, -2, false, false, false, false},
      {"right 0", -50, 100, 0, 200, false, false, false, true},
      {"right -1", -50, 100, -1, 200, false, false, false, false},
      {"left at the paper width", 0, 100, 50, 200, true, false, false, true},
      {"left past the paper width", 1, 100, 50, 200, true, false, false, false},
      {"top past the paper height", 100, 1, 200, 50, false, true, false, false},
      {"bottom -2 on an index-tab page", 100, -30, 200, -2, false, false, true, true},
      {"left past the width on an index-tab page", 1, 100, 50, 200, true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmitterRig rig;
    rig.job.data.dest = xltest::Record(MD_SECTION_MEDIA_SIZE, MD_MEDIA_SIZE_SIZE);
    xltest::Put<WORD>(rig.job.data.dest, 24, 2100);
    xltest::Put<WORD>(rig.job.data.dest, 26, 2970);
    rig.DevMode()->dmTTOption = 1;
    SIZEL paper{0, 0};
    ASSERT_TRUE(rig.job.data.GetPaperSizeDevUnits(&paper, 0));
    ASSERT_EQ(paper.cx, 2480);  // at the rig's 300 dpi
    ASSERT_EQ(paper.cy, 3508);
    const LONG dx = c.fromRight ? paper.cx : 0, dy = c.fromBottom ? paper.cy : 0;
    CFakeFont font(1);
    auto back = xltest::SolidBrush(&rig.job, RGB(0, 0, 0));
    OpaqueRun run(&font, back.get(), RECT{dx + c.left, dy + c.top, dx + c.right, dy + c.bottom});
    rig.OpenPage();
    rig.pdl.m_bIndexTabPage = c.indexTab ? 1 : 0;
    const size_t before = rig.job.output.size();
    EXPECT_EQ(rig.pdl.EmitTextOut(0, &run.ev), 0);
    EXPECT_EQ(rig.job.output.size() > before, c.printed);
    rig.Close();
  }
}

TEST(PclXlTextEntry, ResidentFontWithoutGlyphIdsTakesTheResidentPath) {
  // At dmTTOption 1 a resident font's run without glyph ids goes to the
  // resident-font path, which selects a printer font and prints the codes,
  // without the text-method decision. With glyph ids, or without the
  // resident flag, the run goes to the bitmap path, which stops here at the
  // glyph the job does not hold.
  struct Case {
    const char* name;
    DWORD flags;
    bool glyphIds;
    bool resident;
  };
  const Case cases[] = {
      {"resident, no glyph ids", kResident, false, true},
      {"resident with glyph ids", kResident, true, false},
      {"not resident", 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xltest::DrawRig rig(false);
    rig.DevMode()->dmTTOption = 1;
    CFakeFont font(1, c.flags);
    WORD glyphId = 3;
    OpaqueRun run(&font, nullptr, RECT{100, 80, 120, 105});
    run.ev.prcOpaque = nullptr;
    run.ev.pGlyphIndexes = c.glyphIds ? &glyphId : nullptr;
    EXPECT_EQ(rig.pdl.EmitTextOut(0, &run.ev), 0);
    const std::string ops = rig.PageOps();
    EXPECT_EQ(ops.find("SetFont") != std::string::npos, c.resident) << ops;
    EXPECT_EQ(ops.find("Text ") != std::string::npos || ops.find("Text\n") != std::string::npos, c.resident) << ops;
    EXPECT_EQ(ops.find("BeginFontHeader"), std::string::npos) << ops;
  }
}

TEST(PclXlTextEntry, VerticalShiftJisRunsOfMixedWidthsGoAsSubRuns) {
  // A resident Shift-JIS run in a vertical ('@') face whose codes are of
  // both widths goes to the resident path by width: one Text operator for
  // the single-byte codes and one for the double-byte code. In a
  // horizontal face it is one run. (The resident path is taken here as a
  // resident font without glyph ids at the bitmap option.)
  struct Case {
    const char* name;
    SHORT ttOption;
    const char16_t* face;
    size_t texts;
  };
  const Case cases[] = {
      {"vertical", 1, u"@Gothic", 2},
      {"horizontal", 1, u"Gothic", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xltest::DrawRig rig(false);
    rig.DevMode()->dmTTOption = c.ttOption;
    CFakeFont font(1, kResident, 128);
    font.face = c.face;
    font.desc.pszFaceName = font.face.data();
    std::u16string text = u"AB\u3042";
    POINT pos[3] = {{100, 500}, {100, 600}, {100, 700}};
    TextOutEvent ev{};
    ev.pFont = &font;
    ev.pText = text.data();
    ev.dwTextLength = 3;
    ev.dwGlyphCount = 3;
    ev.pPositions = pos;
    ev.dwForeMix = 13;
    ev.rcBounds = RECT{100, 480, 120, 720};
    EXPECT_EQ(rig.pdl.EmitTextOut(0, &ev), 0);
    const std::string ops = rig.PageOps();
    size_t texts = 0;
    for (size_t at = 0; (at = ops.find("\nText ", at)) != std::string::npos; ++at) ++texts;
    if (ops.rfind("Text ", 0) == 0) ++texts;
    EXPECT_EQ(texts, c.texts) << ops;
  }
}

}  // namespace
