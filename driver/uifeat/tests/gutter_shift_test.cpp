// The binding-edge gutter: every row of the one-per-sheet tables against
// offsets written out here in the tables' own notation, and the N-up rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "uifeat/gutter_shift.h"

namespace {

using gutter::Inputs;
using gutter::Offset;
using gutter::Widths;

constexpr LONG kGL = 120;  // long-edge gutter, dots
constexpr LONG kGS = 45;   // short-edge gutter, dots

struct Expected {
  LONG dx, dy;
  bool crossed;
};
// "S+" straight plus ... "C-" crossed minus, with reduce-to-fit off.
Expected Parse(const std::string& code) {
  const bool crossed = code[0] == 'C';
  const LONG sign = code[1] == '+' ? 1 : -1;
  return crossed ? Expected{sign * kGS, sign * kGL, true} : Expected{sign * kGL, sign * kGS, false};
}
std::vector<std::string> Split(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The layouts of the tables: orientation, duplex (0 none, else the mode) and
// side.
struct LayoutRow {
  const char* name;
  bool portrait;
  WORD duplexMode;  // 0: no duplex
  bool back;
};
constexpr LayoutRow kLayouts[] = {
    {"No duplex, portrait", true, 0, false},
    {"No duplex, landscape", false, 0, false},
    {"Portrait, long-edge duplex, front", true, 2, false},
    {"Portrait, long-edge duplex, back", true, 2, true},
    {"Portrait, other duplex, front", true, 3, false},
    {"Portrait, other duplex, back", true, 3, true},
    {"Landscape, short-edge duplex, front", false, 3, false},
    {"Landscape, short-edge duplex, back", false, 3, true},
    {"Landscape, other duplex, front", false, 2, false},
    {"Landscape, other duplex, back", false, 2, true},
};

// Edge codes 0 to 3, per layout in the order above, then per edge: the
// columns O=1 not LEF, O=1 LEF, O=2 not LEF, O=2 LEF.
const char* const kEdges0To3[10][4] = {
    {"C+ S+ S+ C+", "C+ S- S+ C-", "S+ S+ C+ C+", "S- S- C+ C+"},
    {"S+ C+ C+ S+", "C- C+ C- S-", "C+ C+ S+ S+", "C- C- S- S-"},
    {"C+ S+ S+ C+", "C+ S- S- C-", "S+ S+ C+ C+", "S- S- C+ C+"},
    {"C- S- S- C-", "C- S+ S+ C+", "S+ S+ C+ C+", "S- S- C+ C+"},
    {"C+ S+ S+ C+", "C+ S- S- C-", "S+ S+ C+ C+", "S- S- C+ C+"},
    {"C+ S+ S+ C+", "C+ S- S- C-", "S- S- C- C-", "S+ S+ C- C-"},
    {"S+ C+ C+ S+", "S- C+ C- S-", "C+ C+ S+ S+", "C- C- S- S-"},
    {"S+ C+ C+ S+", "S- C+ C- S-", "C- C- S- S-", "C+ C+ S+ S+"},
    {"S+ C+ C+ S+", "S- C+ C- S-", "C+ C+ S+ S+", "C- C- S- S-"},
    {"S- C- C- S-", "S+ C- C+ S+", "C+ C+ S+ S+", "C- C- S- S-"},
};

// Edge code 4, per layout: the four columns, each four codes.
const char* const kEdge4[10][4] = {
    {"C+ S+ C- S-", "S+ S- S+ S-", "S+ C+ S- C-", "C+ C- C+ C-"},
    {"S+ C+ S- C-", "C+ C- C+ C-", "C+ S+ C- S-", "S+ S- S+ S-"},
    {"C+ S+ C- S-", "S+ S- S+ S-", "S+ C+ S- C-", "C+ C- C+ C-"},
    {"C- S+ C+ S-", "S- S+ S+ S-", "S- C+ S+ C-", "C- C+ C+ C-"},
    {"C+ S+ C- S-", "S+ S- S+ S-", "S+ C+ S- C-", "C+ C- C+ C-"},
    {"C+ S- C- S+", "S+ S- S- S+", "S+ C- S- C+", "C+ C- C- C+"},
    {"S+ C+ S- C-", "C+ C- C+ C-", "C+ S+ C- S-", "S+ S- S+ S-"},
    {"S+ C- S- C+", "C+ C- C- C+", "C+ S- C- S+", "S+ S- S- S+"},
    {"S+ C+ S- C-", "C+ C- C+ C-", "C+ S+ C- S-", "S+ S- S+ S-"},
    {"S- C+ S+ C-", "C- C+ C+ C-", "C- S+ C+ S-", "S- S+ S+ S-"},
};

Inputs Binding(const LayoutRow& l, BYTE edge, BYTE o, bool lef) {
  Inputs in;
  in.bBindingEdge = true;
  in.bEdge = edge;
  in.bEdgeOrientation = o;
  in.bLongEdgeFeed = lef;
  in.bPortrait = l.portrait;
  in.bDuplex = l.duplexMode != 0;
  in.wDuplexMode = l.duplexMode;
  in.bReduceToFit = false;
  return in;
}

Offset Place(const Inputs& in, bool back, bool reduceToFit = false) {
  bool needsNoFit = false;
  const gutter::Shift shift = gutter::OnePerSheetShift(in, back, &needsNoFit);
  return gutter::ApplyShift(shift, Widths{kGL, kGS}, reduceToFit, needsNoFit);
}

void ExpectOffset(const Offset& got, const Expected& want, const std::string& where) {
  EXPECT_EQ(got.dx, want.dx) << where;
  EXPECT_EQ(got.dy, want.dy) << where;
  EXPECT_EQ(got.bCrossed, want.crossed) << where;
}

TEST(GutterShift, EveryCellOfTheEdgeTables) {
  for (int li = 0; li < 10; ++li) {
    const LayoutRow& l = kLayouts[li];
    for (BYTE edge = 0; edge < 4; ++edge) {
      const std::vector<std::string> cells = Split(kEdges0To3[li][edge]);
      for (int col = 0; col < 4; ++col) {
        const Inputs in = Binding(l, edge, col < 2 ? 1 : 2, col % 2 == 1);
        ExpectOffset(Place(in, l.back), Parse(cells[col]),
                     std::string(l.name) + " edge " + std::to_string(edge) + " column " + std::to_string(col));
      }
    }
    for (int col = 0; col < 4; ++col) {
      const std::vector<std::string> cells = Split(kEdge4[li][col]);
      const bool lef = col % 2 == 1;
      const BYTE o = col < 2 ? 1 : 2;
      for (int i = 0; i < 4; ++i) {
        Inputs in = Binding(l, 4, o, lef);
        BYTE sub;
        if (!lef) {
          const BYTE f = i < 2 ? 2 : 1;  // F = 2, then F != 2
          (l.portrait ? in.bF0 : in.bF1) = f;
          (l.portrait ? in.bF1 : in.bF0) = 2 - (f == 2);  // the other field must not matter
          sub = i % 2 == 0 ? 1 : 3;                       // 0-1, then 2-3
          (o == 1 ? in.bSubA : in.bSubB) = sub;
        } else {
          sub = static_cast<BYTE>(i);
          (l.portrait ? in.bSubA : in.bSubB) = sub;
        }
        ExpectOffset(Place(in, l.back), Parse(cells[i]),
                     std::string(l.name) + " edge 4 column " + std::to_string(col) + " code " + std::to_string(i));
      }
    }
  }
}

TEST(GutterShift, RulesWithoutABindingEdgeAndOutsideTheTables) {
  struct Case {
    const char* name;
    bool capability;  // model +210 bit 17
    BYTE edge;
    WORD duplex;      // pdMain +64
    bool back;
    const char* code;  // "" for no shift
  } cases[] = {
      {"no edge, simplex", false, 1, 0, false, "S+"},
      {"no edge, duplex front", false, 1, 1, false, "S+"},
      {"no edge, duplex back", false, 1, 1, true, "S-"},
      {"no edge, manual duplex back", false, 1, 2, true, "S-"},
      {"edge set on a model without the capability", false, 0, 0, false, "S+"},
      {"edge code 5", true, 5, 0, false, ""},
  };
  for (const Case& c : cases) {
    PDMAIN main{};
    main.wFeedingEdge = static_cast<WORD>(c.edge | (1u << 9) | (1u << 10));
    main.Duplex.wFlags = c.duplex;
    main.Duplex.wDuplex = 2;
    main.dwFlags = 1u << 17;  // reduce-to-fit off
    const Inputs in = gutter::ReadInputs(main, c.capability ? 1u << 17 : 0, false, 1);
    EXPECT_EQ(in.bBindingEdge, c.capability) << c.name;
    const Offset got = Place(in, c.back);
    if (*c.code)
      ExpectOffset(got, Parse(c.code), c.name);
    else
      ExpectOffset(got, Expected{0, 0, false}, c.name);
  }
}

TEST(GutterShift, ReduceToFitDropsNegativeShiftsAndTheMarkedCell) {
  // No duplex, portrait, edge 1, O=2 not LEF: S+ only with reduce-to-fit off.
  const Inputs marked = Binding(kLayouts[0], 1, 2, false);
  ExpectOffset(Place(marked, false, true), Expected{0, 0, false}, "marked cell, reduce-to-fit on");
  ExpectOffset(Place(marked, false, false), Parse("S+"), "marked cell, reduce-to-fit off");
  // Another S+ stays; a C- keeps only its crossed flag.
  ExpectOffset(Place(Binding(kLayouts[0], 2, 1, false), false, true), Parse("S+"), "plain S+");
  ExpectOffset(Place(Binding(kLayouts[1], 1, 1, false), false, true), Expected{0, 0, true}, "C- dropped");
  // An orientation of 3 counts as 2 without duplex and as 1 with it.
  ExpectOffset(Place(Binding(kLayouts[0], 0, 3, false), false), Parse("S+"), "O=3 simplex as O=2");
  ExpectOffset(Place(Binding(kLayouts[3], 0, 3, false), true), Parse("C-"), "O=3 duplex as O=1");
}

TEST(GutterShift, WidthsFromTheSettings) {
  PDMAIN main{};
  main.Binding.dGutter = 0.5;
  main.Binding.dGutterY = 0.25;
  Widths w = gutter::ComputeWidths(main, 600, false);
  EXPECT_EQ(w.lLong, 300);
  EXPECT_EQ(w.lShort, 150);
  w = gutter::ComputeWidths(main, 600, true);
  EXPECT_EQ(w.lLong, 150) << "half-size preview";
  main.Booklet.wFlags = 1;
  w = gutter::ComputeWidths(main, 600, false);
  EXPECT_EQ(w.lLong, 0) << "booklet";
  EXPECT_EQ(w.lShort, 0);
  main.Booklet.wFlags = 0;
  main.Binding.dGutter = std::numeric_limits<double>::quiet_NaN();
  main.Binding.dGutterY = 1e8;  // 6e10 dots
  w = gutter::ComputeWidths(main, 600, false);
  EXPECT_EQ(w.lLong, 0) << "not a number";
  EXPECT_EQ(w.lShort, 0) << "beyond 32 bits";
  main.Binding.dGutter = -0.5;
  EXPECT_EQ(gutter::ComputeWidths(main, 600, false).lLong, 0) << "a negative gutter is none";

  // Both widths 0: no shift, the crossed flag still set.
  const Offset off = gutter::ApplyShift(gutter::Shift::kCrossedPlus, Widths{0, 0}, false, false);
  EXPECT_EQ(off.dx, 0);
  EXPECT_EQ(off.dy, 0);
  EXPECT_TRUE(off.bCrossed);

  // Zoom 0.9 on an A4 page at 600 dpi (4960 x 7016 dots): 496 and 701 dots
  // free, more than the gutters, which drop to 0 on an even side only.
  const Widths z = gutter::ReduceForZoom(Widths{600, 800}, 0.9f, 4960, 7016, 2, false);
  EXPECT_EQ(z.lLong, 104);
  EXPECT_EQ(z.lShort, 99);
  EXPECT_EQ(gutter::ReduceForZoom(Widths{600, 800}, 0.9f, 4960, 7016, 3, false).lLong, 600) << "odd side";
  EXPECT_EQ(gutter::ReduceForZoom(Widths{600, 800}, 0.9f, 4960, 7016, 2, true).lLong, 600) << "reduce-to-fit";
  EXPECT_EQ(gutter::ReduceForZoom(Widths{300, 800}, 0.9f, 4960, 7016, 2, false).lLong, 0) << "never below 0";
  EXPECT_EQ(gutter::ReduceForZoom(Widths{300, 800}, 0.9f, -4960, 7016, 2, false).lLong, 300) << "no paper size";
}

TEST(GutterShift, SidesOfTheSheet) {
  Inputs in;
  in.bDuplex = true;
  EXPECT_TRUE(gutter::IsBackSide(2, 2, 0, in));
  EXPECT_FALSE(gutter::IsBackSide(1, 1, 0, in));
  // Manual duplex without duplex bit 0: pages up to the job's page counter
  // are back sides, the rest front sides.
  in.bDuplex = false;
  in.bManualDuplex = true;
  EXPECT_TRUE(gutter::IsBackSide(1, 3, 4, in));
  EXPECT_FALSE(gutter::IsBackSide(1, 5, 4, in));
  // N-up: 4 pages a sheet, pages 5-8 on sheet 2 (a back sheet with duplex).
  in.bManualDuplex = false;
  in.bDuplex = true;
  EXPECT_FALSE(gutter::IsBackSheet(4, 0, 4, 0, in));
  EXPECT_TRUE(gutter::IsBackSheet(5, 0, 4, 0, in));
  EXPECT_TRUE(gutter::IsBackSheet(2, 0, 0, 0, in)) << "0 pages per sheet counts as 1";
}

TEST(GutterShift, NupCrossingAndDirection) {
  Inputs in;
  EXPECT_FALSE(gutter::NupCrossed(in, true)) << "no binding edge clears it";
  in.bBindingEdge = true;
  in.bEdge = 5;
  EXPECT_TRUE(gutter::NupCrossed(in, true)) << "edge above 4 keeps it";
  struct Cross {
    BYTE edge, o;
    bool turned, lef, portrait;
    BYTE subA, subB;
    bool crossed;
  } crosses[] = {
      {0, 2, false, false, true, 0, 0, false},  // nothing set
      {0, 1, false, false, true, 0, 0, true},   // X1
      {0, 2, true, false, true, 0, 0, true},    // X2
      {2, 2, false, false, true, 0, 0, true},   // X3 by the edge
      {1, 2, false, true, true, 0, 0, true},    // X3 by long-edge feed
      {0, 2, false, false, false, 0, 0, true},  // X4
      {4, 2, false, false, true, 0, 2, true},   // X5 (sub-field B with O=2)
      {4, 2, false, false, true, 3, 0, false},  // sub-field A does not count with O=2
      {2, 1, true, false, false, 0, 0, false},  // X1 ^ X2 ^ X3 ^ X4
  };
  for (const Cross& c : crosses) {
    in.bEdge = c.edge;
    in.bEdgeOrientation = c.o;
    in.bSheetTurned = c.turned;
    in.bLongEdgeFeed = c.lef;
    in.bPortrait = c.portrait;
    in.bSubA = c.subA;
    in.bSubB = c.subB;
    EXPECT_EQ(gutter::NupCrossed(in, false), c.crossed)
        << int(c.edge) << " " << int(c.o) << " " << c.turned << c.lef << c.portrait;
  }

  struct Dir {
    const char* name;
    bool binding;
    BYTE edge;
    bool duplex;
    WORD mode;
    bool back, lef, turned;
    INT want;
  } dirs[] = {
      {"no edge, front", false, 0, true, 2, false, false, false, +1},
      {"no edge, back", false, 0, true, 2, true, false, false, -1},
      {"simplex E1", true, 1, false, 2, false, false, false, -1},
      {"simplex E2", true, 2, false, 2, false, false, false, +1},
      {"front E0 with Q", true, 0, true, 2, false, false, false, -1},
      {"front E0 without Q (LEF)", true, 0, true, 2, false, true, false, +1},
      {"front E0 without Q (turned)", true, 0, true, 2, false, false, true, +1},
      {"back long E0 with Q", true, 0, true, 2, true, false, false, +1},
      {"back long E1 with Q", true, 1, true, 2, true, false, false, -1},
      {"back other E2", true, 2, true, 3, true, false, false, -1},
      {"back other E3", true, 3, true, 3, true, false, false, +1},
      {"back E5", true, 5, true, 2, true, false, false, -1},
      {"front E5", true, 5, true, 2, false, false, false, +1},
  };
  for (const Dir& d : dirs) {
    Inputs n;
    n.bBindingEdge = d.binding;
    n.bEdge = d.edge;
    n.bDuplex = d.duplex;
    n.wDuplexMode = d.mode;
    n.bLongEdgeFeed = d.lef;
    n.bSheetTurned = d.turned;
    EXPECT_EQ(gutter::NupDirection(n, d.back, false), d.want) << d.name;
  }
  // A booklet of mode 1 does not count its sheets as turned.
  Inputs b;
  b.bBindingEdge = true;
  b.bDuplex = true;
  b.wDuplexMode = 2;
  b.bSheetTurned = true;
  b.bBookletMode1 = true;
  EXPECT_EQ(gutter::NupDirection(b, false, false), -1) << "Q holds for a mode-1 booklet";

  // Mode 1 is the booklet layout in bits 14-15 of +68, not its binding
  // bits 2-3: an ordinary booklet's turned sheets keep R.
  struct BookletCase {
    const char* name;
    WORD wBooklet;  // pdMain +68
    bool bMode1;
  } booklets[] = {
      {"booklet, layout 0, binding bits 0", 0x0001, false},
      {"booklet, layout 1", 0x4001, true},
      {"booklet, layout 1, binding bits 3", 0x400D, true},
      {"booklet off, layout 1", 0x4000, false},
      {"booklet, layout 2", 0x8001, false},
  };
  for (const BookletCase& c : booklets) {
    PDMAIN main{};
    main.Booklet.wFlags = c.wBooklet;
    main.Nup.dwFlags = 1u << 3;
    main.wFeedingEdge = static_cast<WORD>(0 | (1u << 9) | (1u << 10));
    main.Duplex.wFlags = 1;
    main.Duplex.wDuplex = 2;
    const Inputs in = gutter::ReadInputs(main, 1u << 17, false, 1);
    EXPECT_EQ(in.bBookletMode1, c.bMode1) << c.name;
    // Front sheet, edge 0, not LEF: - when Q (no R), else +.
    EXPECT_EQ(gutter::NupDirection(in, false, false), c.bMode1 ? -1 : +1) << c.name;
  }

  // Edge 4: F and the sub-field of the crossed or straight reading.
  Inputs e;
  e.bBindingEdge = true;
  e.bEdge = 4;
  e.bEdgeOrientation = 1;
  e.bF0 = 2;
  e.bF1 = 0;
  EXPECT_EQ(gutter::NupDirection(e, false, false), +1) << "P: F0 = 2";
  EXPECT_EQ(gutter::NupDirection(e, false, true), -1) << "crossed: F1 != 2";
  e.bDuplex = true;
  e.wDuplexMode = 3;
  EXPECT_EQ(gutter::NupDirection(e, true, false), -1) << "back, other mode: + only when F != 2";
  e.bLongEdgeFeed = true;
  e.bSubA = 3;
  EXPECT_EQ(gutter::NupDirection(e, true, false), +1) << "LEF back other: sub-field 0 or 3";

  // Offsets: a negative direction only with reduce-to-fit off; none without
  // widths.
  Inputs s;
  s.bBindingEdge = true;
  s.bEdge = 1;
  s.bReduceToFit = true;
  Offset o = gutter::NupOffset(s, false, false, Widths{kGL, kGS});
  EXPECT_EQ(o.dx, 0);
  s.bReduceToFit = false;
  o = gutter::NupOffset(s, false, false, Widths{kGL, kGS});
  EXPECT_EQ(o.dx, -kGL);
  EXPECT_EQ(o.dy, -kGS);
  s.bEdge = 0;
  o = gutter::NupOffset(s, false, true, Widths{0, 0});
  EXPECT_EQ(o.dx, 0);
  EXPECT_TRUE(o.bCrossed);
}

}  // namespace
