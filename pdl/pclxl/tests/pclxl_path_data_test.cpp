// Path data sent as PCL XL path operators, the horizontal-and-vertical
// test, and the line attributes taken from the pen.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "framework/drawing/obj_path.h"
#include "framework/drawing/obj_pen.h"
#include "framework/pdmain.h"
#include "pclxl_emitter_rig.h"

namespace {

// Path data built record by record.
struct PathBytes {
  // Each record is a flags DWORD, a point count DWORD and then x and y as four bytes each, so n
  // points take 8 + 8n bytes. Records follow one another without padding or a terminator; the byte
  // length is the only outer bound.
  std::string bytes;
  // Returns the object itself so that records chain. In PathBytes().Rec(...) that is a reference
  // to a temporary, so the result has to be copied into a PathBytes within the same statement, as
  // the case tables do.
  PathBytes& Rec(DWORD flags, std::initializer_list<std::pair<INT, INT>> points) {
    return Raw(flags, static_cast<DWORD>(points.size()), points);
  }
  // A record whose count need not match the points that follow.
  PathBytes& Raw(DWORD flags, DWORD count, std::initializer_list<std::pair<INT, INT>> points) {
    Put(flags);
    Put(count);
    for (const auto& p : points) {
      // The cast keeps the bit pattern, so a negative coordinate such as -40000 reads back
      // unchanged as an INT.
      Put(static_cast<DWORD>(p.first));
      Put(static_cast<DWORD>(p.second));
    }
    return *this;
  }
  void Put(DWORD v) { bytes.append(reinterpret_cast<const char*>(&v), sizeof(v)); }
  // The pointer holds only until the next Rec, Raw or Put, since appending may move the string's
  // storage.
  const BYTE* Data() const { return reinterpret_cast<const BYTE*>(bytes.data()); }
};

constexpr DWORD B = FLAG_PATH_BEGINSUBPATH;
constexpr DWORD E = FLAG_PATH_END_FIGURE;
constexpr DWORD Z = FLAG_PATH_CLOSEFIGURE;

TEST(PclXlPathData, SendPath) {
  struct Case {
    const char* name;
    PathBytes data;
    // 1 when the path reaches a record with the end flag, 0 when the data runs out first or a
    // record is refused. Operators written before a stop remain in the output.
    INT result;
    const char* expected;
  };
  // Arc ends are projected from the centre onto the ellipse. For the chord in box 0,0 to 200,100
  // the centre is 100,50 and the point 0,100 lies at 45 degrees once scaled by the radii; the
  // offsets 70.7 and 35.4 are cut to 70 and 35, giving 30,85. A Bezier record that begins a figure
  // needs 1 + 3k points: seven make two curves, eight only the move. For the count 2^32-1, a
  // record length of 8 + 8 * count taken in 32 bits would wrap to 0, so the bound must not be
  // computed that way.
  const Case cases[] = {
      {"closed rectangle", PathBytes().Rec(B | Z | E, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}), 1,
       "M 0,0; L 1000,0 1000,1000 0,1000; L 0,0; Z"},
      {"lines go on in the next record",
       PathBytes().Rec(B, {{0, 0}, {2000, 0}}).Rec(E, {{2000, 2000}, {0, 2000}}), 1,
       "M 0,0; L 2000,0; L 2000,2000 0,2000"},
      {"seven Bezier points: a move and two curves",
       PathBytes().Rec(FLAG_PATH_BEZIERS | B | E,
                       {{0, 0}, {10, 0}, {20, 10}, {30, 30}, {40, 40}, {50, 50}, {60, 60}}),
       1, "M 0,0; C 10,0 20,10 30,30; C 40,40 50,50 60,60"},
      {"eight Bezier points: the move only",
       PathBytes().Rec(FLAG_PATH_BEZIERS | B | E,
                       {{0, 0}, {10, 0}, {20, 10}, {30, 30}, {40, 40}, {50, 50}, {60, 60}, {70, 70}}),
       1, "M 0,0"},
      {"ellipse clamped to 16 bits", PathBytes().Rec(FLAG_PATH_ELLIPSE | E, {{-40000, 5}, {100, 40000}}), 1,
       "E -32768,5,100,32767"},
      {"ellipse of three points stops the path",
       PathBytes().Rec(B, {{0, 0}, {5000, 0}}).Rec(FLAG_PATH_ELLIPSE | E, {{0, 0}, {1, 1}, {2, 2}}), 0,
       "M 0,0; L 5000,0"},
      {"pie points moved onto the ellipse",
       PathBytes().Rec(FLAG_PATH_PIE | E, {{0, 0}, {200, 100}, {400, 50}, {100, 0}, {9, 9}}), 1,
       "Pie 0,0,200,100 200,50 100,0"},
      {"chord", PathBytes().Rec(FLAG_PATH_CHORD | E, {{0, 0}, {200, 100}, {0, 100}, {200, 100}, {0, 0}}), 1,
       "Chord 0,0,200,100 30,85 170,85"},
      {"arc before chord", PathBytes().Rec(FLAG_PATH_ARC | FLAG_PATH_CHORD | E, {{0, 0}, {100, 100}, {200, 50}, {50, 0}, {0, 0}}),
       1, "Arc 0,0,100,100 100,50 50,0"},
      {"arc of four points stops the path", PathBytes().Rec(FLAG_PATH_ARC | E, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}), 0,
       ""},
      {"no end flag: unfinished", PathBytes().Rec(B, {{0, 0}, {3000, 0}}), 0, "M 0,0; L 3000,0"},
      {"a record running past the data is not read",
       PathBytes().Rec(B, {{0, 0}, {3000, 0}}).Raw(E, 10, {{1, 1}, {2, 2}}), 0, "M 0,0; L 3000,0"},
      {"a count of 2^32-1", PathBytes().Raw(B | E, 0xFFFFFFFFu, {{1, 1}}), 0, ""},
      {"a record without points is skipped, its flags hold",
       PathBytes().Rec(B, {{0, 0}, {3000, 0}}).Rec(Z | E, {}), 1, "M 0,0; L 3000,0; L 0,0; Z"},
      {"a header cut short", PathBytes{PathBytes().Rec(B, {{0, 0}, {3000, 0}}).bytes + std::string("\x00\x01", 2)}, 0,
       "M 0,0; L 3000,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rig per case keeps the text free of operators and current point left by the case
    // before.
    xltest::EmitterRig rig;
    rig.OpenPage();
    EXPECT_EQ(rig.pdl.SendPath(c.data.Data(), c.data.bytes.size()), c.result);
    EXPECT_EQ(rig.ClosePath().text, c.expected);
  }
  // No page is opened on this rig, so the empty output shows that a null pointer or a zero length
  // is turned away before anything is written.
  xltest::EmitterRig rig;
  EXPECT_EQ(rig.pdl.SendPath(nullptr, 16), 0);
  const BYTE one = 0;
  EXPECT_EQ(rig.pdl.SendPath(&one, 0), 0);
  EXPECT_EQ(rig.job.output, "");
}

TEST(PclXlPathData, SendSubPathAndLinePath) {
  xltest::EmitterRig rig;
  rig.OpenPage();
  CObjPath empty;
  EXPECT_EQ(rig.pdl.SendSubPath(&empty), 0);
  EXPECT_EQ(rig.pdl.SendSubPath(nullptr), 0);
  // 28.4 fixed point, made integers before sending.
  const PathBytes fixed = PathBytes().Rec(B | E, {{0, 0}, {16000, 16}});
  CObjPath path;
  ASSERT_TRUE(path.SetData(static_cast<DWORD>(fixed.bytes.size()), 0, kPathFixedPoint, fixed.Data(), true));
  EXPECT_EQ(rig.pdl.SendSubPath(&path), 1);
  const POINTL line[] = {{5, 5}, {40005, 5}, {40005, 40005}};
  // The 0 comes with operators written, as the text below shows, so this result does not read like
  // the one of SendPath. 40005 is clamped to 32767, and a single point gives a move without a
  // line.
  EXPECT_EQ(rig.pdl.SendLinePath(line, 3), 0);
  EXPECT_EQ(rig.pdl.SendLinePath(line, 1), 0);
  EXPECT_EQ(rig.ClosePath().text, "M 0,0; L 1000,1; M 5,5; L 32767,5 32767,32767; M 5,5");
}

// The byte form needs a complete path: a missing end flag or a count beyond the data gives false
// even when the segments seen are straight. The closing segment counts too, so 100,50 back to 0,0
// fails, and so does the join between records. Without a begin flag the current point is 0,0,
// which makes 0,70 a vertical step.
TEST(PclXlPathData, IsHorzVertLineOnly) {
  const PathBytes box = PathBytes().Rec(B | Z | E, {{0, 0}, {100, 0}, {100, 50}, {0, 50}});
  struct Case {
    const char* name;
    PathBytes data;
    bool expected;
  };
  const Case cases[] = {
      {"closed rectangle", box, true},
      {"a diagonal segment", PathBytes().Rec(B | E, {{0, 0}, {100, 0}, {90, 50}}), false},
      {"closing diagonally", PathBytes().Rec(B | Z | E, {{0, 0}, {100, 0}, {100, 50}}), false},
      {"a Bezier record", PathBytes().Rec(B, {{0, 0}, {100, 0}}).Rec(FLAG_PATH_BEZIERS | E, {{0, 0}, {0, 0}, {0, 0}}),
       false},
      {"an ellipse", PathBytes().Rec(FLAG_PATH_ELLIPSE | E, {{0, 0}, {100, 0}}), false},
      {"an arc", PathBytes().Rec(FLAG_PATH_ARC | E, {{0, 0}, {100, 0}, {100, 0}, {100, 0}, {100, 0}}), false},
      {"next record joins from the current point", PathBytes().Rec(B, {{0, 0}, {100, 0}}).Rec(E, {{100, 70}}), true},
      {"next record jumps diagonally", PathBytes().Rec(B, {{0, 0}, {100, 0}}).Rec(E, {{90, 70}}), false},
      {"without begin flag, from (0, 0)", PathBytes().Rec(E, {{0, 70}, {30, 70}}), true},
      {"no end flag", PathBytes().Rec(B, {{0, 0}, {100, 0}}), false},
      {"points past the data", PathBytes().Raw(B | E, 3, {{0, 0}, {100, 0}}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CPdlPclXL::IsHorzVertLineOnly(c.data.Data(), c.data.bytes.size()), c.expected);
  }
  xltest::EmitterRig rig;
  CObjPath path;
  ASSERT_TRUE(path.SetData(static_cast<DWORD>(box.bytes.size()), 0, 0, box.Data(), true));
  EXPECT_TRUE(rig.pdl.IsHorzVertLineOnly(&path));
  // An empty path object is false, while the point-array form below is true for one point or none,
  // having no segment that could slant.
  CObjPath empty;
  EXPECT_FALSE(rig.pdl.IsHorzVertLineOnly(&empty));

  const POINTL stairs[] = {{0, 0}, {0, 5}, {7, 5}, {7, 9}};
  const POINTL slant[] = {{0, 0}, {0, 5}, {7, 6}};
  EXPECT_TRUE(CPdlPclXL::IsHorzVertLineOnly(stairs, 4));
  EXPECT_FALSE(CPdlPclXL::IsHorzVertLineOnly(slant, 3));
  EXPECT_TRUE(CPdlPclXL::IsHorzVertLineOnly(slant, 1));
  EXPECT_TRUE(CPdlPclXL::IsHorzVertLineOnly(slant, 0));
}

TEST(PclXlLineAttributes, CapJoinWidthMiter) {
  xltest::EmitterRig rig;
  rig.OpenPage();
  CPclXLPrinter& w = rig.W();
  // Only the 0xF00 bits choose the cap: 0x1100 gives the same as 0x100. The value 0x300 falls back
  // to 0.
  const std::pair<DWORD, INT> caps[] = {{0, 1}, {0x100, 2}, {0x200, 0}, {0x300, 0}, {0x1100, 2}};
  for (const auto& [style, cap] : caps) {
    rig.pdl.SendLineCap(style);
    EXPECT_EQ(w.m_nLineCap, cap) << style;
  }
  // The join looks at the 0xF000 bits alone, so the cap style 0x200 leaves it at 1, as style 0
  // does.
  const std::pair<DWORD, INT> joins[] = {{0, 1}, {0x1000, 2}, {0x2000, 0}, {0x3000, 0}, {0x200, 1}};
  for (const auto& [style, join] : joins) {
    rig.pdl.SendLineJoin(style);
    EXPECT_EQ(w.m_nLineJoin, join) << style;
  }
  struct Width {
    WORD thin;
    DWORD width;
    WORD sent;
  };
  // Thin-line value 3 takes one off the width but stops at 0 (5 to 4, 0 stays 0); value 2 turns
  // only width 1 into 0; with 0 or 1 the width passes as it is. 65530 is the widest sent, and
  // 65531 becomes 0.
  const Width widths[] = {{0, 7, 7},     {0, 65530, 65530}, {0, 65531, 0}, {3, 1, 0}, {3, 2, 1},
                          {3, 5, 4},     {3, 0, 0},         {2, 1, 0},     {2, 2, 2}, {1, 1, 1},
                          {0x13, 5, 4}};  // only bits 0-3 count
  for (const Width& c : widths) {
    rig.Main<WORD>(offsetof(PDMAIN, wThinLine), c.thin);
    rig.pdl.SendPenWidth(c.width);
    EXPECT_EQ(w.m_wPenWidth, c.sent) << c.thin << " " << c.width;
  }
  // The fraction is dropped, not rounded, and the limits 0 and 65535 apply. The range check has to
  // come before the conversion, because casting an out-of-range float to an integer is undefined
  // in C++.
  rig.pdl.SendMiterLimit(7.9f, 3);
  EXPECT_EQ(w.m_wMiterLimit, 7);
  rig.pdl.SendMiterLimit(1e9f, 3);
  EXPECT_EQ(w.m_wMiterLimit, 65535);
  rig.pdl.SendMiterLimit(-5.0f, 3);
  EXPECT_EQ(w.m_wMiterLimit, 0);
  rig.Close();
}

TEST(PclXlLineAttributes, LineDash) {
  struct Case {
    const char* name;
    SHORT quality;     // DEVMODE print quality
    // Widening depends on this record and not on the print quality alone: at quality 600 the
    // entries 3 and 6 with width 1 become 28 and 56 with width 2, but stay as they are without the
    // record.
    WORD recordDpi;    // horizontal resolution of the quality record; 0: no record
    DWORD style;
    DWORD width;
    std::vector<DWORD> user;
    std::vector<WORD> dashes;  // the dash list sent; empty: solid
    // SendLineDash may change the pen itself, so a width read from the pen before the call can be
    // stale after it.
    DWORD widthAfter;
  };
  // Fixed styles scale with the resolution and round down: the dot's 15 and 30 at 600 dpi become 7
  // and 15 at 300. With the starting-gap bit a dash of 0 goes in front, so the first entry, 3, is
  // a gap; a 0 inside is raised to 1, and a closing 0 follows. Entries are cut to 16 bits before
  // that raise, so 0x10000 becomes 0 and then 1.
  const Case cases[] = {
      {"dash at 600 dpi", 600, 600, 1, 1, {}, {60, 30}, 1},
      {"dot", 600, 600, 2, 1, {}, {15, 30}, 1},
      {"dash-dot", 600, 600, 3, 1, {}, {60, 30, 15, 30}, 1},
      {"dash-dot-dot", 600, 600, 4, 1, {}, {60, 30, 15, 30, 15, 30}, 1},
      {"dash at 1200 dpi", 1200, 1200, 1, 1, {}, {120, 60}, 1},
      {"dot at 300 dpi", 300, 300, 2, 1, {}, {7, 15}, 1},
      {"inside frame: solid", 600, 600, 6, 1, {}, {}, 1},
      {"user style with a starting gap", 600, 600, 7 | 0x200000, 3, {3, 0, 2}, {0, 3, 1, 2, 0}, 3},
      {"thin cosmetic pen widened", 600, 600, 7, 1, {3, 6}, {28, 56}, 2},
      {"thin geometric pen with short entries", 600, 600, 7 | 0x10000, 1, {2, 10}, {5, 24}, 1},
      {"thin geometric pen, long entries", 600, 600, 7 | 0x10000, 1, {10, 20}, {10, 20}, 1},
      {"width 3 at 600 dpi unchanged", 600, 600, 7, 3, {3, 6}, {3, 6}, 3},
      {"width 3 at 1200 dpi widened", 1200, 1200, 7, 3, {3, 6}, {28, 56}, 7},
      {"no quality record: unchanged", 600, 0, 7, 1, {3, 6}, {3, 6}, 1},
      {"entries cut to 16 bits", 600, 600, 7, 5, {0x10005, 0x10000}, {5, 1}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xltest::EmitterRig rig;
    rig.DevMode()->dmPrintQuality = c.quality;
    if (c.recordDpi) {
      rig.job.data.quality = xltest::Record(MD_SECTION_RESOLUTION, MD_RESOLUTION_SIZE);
      xltest::Put<WORD>(rig.job.data.quality, 14, c.recordDpi);
    }
    rig.OpenPage();
    CPclXLPrinter& w = rig.W();
    // A dash the case never sends, so that every case writes.
    const WORD other[] = {99};
    // The solid case depends on this as well: its empty list means something only if a dash was
    // set before.
    w.SetLineDash(1, other, 0);
    CObjPen pen;
    pen.SetStyle(c.style, 0);
    pen.SetWidth(c.width);
    // The copy is needed because the case is const, and it outlives the SendLineDash call that
    // uses the entries.
    std::vector<DWORD> user = c.user;
    if (!user.empty()) pen.SetStylesInt(user.data(), static_cast<DWORD>(user.size()), true);
    rig.pdl.SendLineDash(&pen);
    EXPECT_EQ(std::vector<WORD>(w.m_awDash, w.m_awDash + w.m_wDashCount), c.dashes);
    EXPECT_EQ(pen.GetWidth(), c.widthAfter);
    rig.Close();
  }
  // A user style without entries sends nothing.
  xltest::EmitterRig rig;
  rig.OpenPage();
  CObjPen pen;
  pen.SetStyle(7, 0);
  // Taken after the page is open, so that the bytes of the page set-up do not count.
  const size_t before = rig.job.output.size();
  rig.pdl.SendLineDash(&pen);
  EXPECT_EQ(rig.job.output.size(), before);
  rig.Close();
}

}  // namespace
