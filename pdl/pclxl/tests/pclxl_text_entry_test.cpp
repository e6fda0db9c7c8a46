// The text entry: lone spaces of bitmap text print nothing and keep the
// page a blank-page candidate; any other run clears the mark.
#include <gtest/gtest.h>

#include <string>

#include "cache_fixture.h"
#include "framework/draw_events.h"
#include "pclxl_emitter_rig.h"

namespace {

using cachetest::CFakeFont;
using xltest::EmitterRig;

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

}  // namespace
