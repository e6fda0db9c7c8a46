// The variation grid: cells computed from the luma / colour-difference
// formulas, the flag rules and the variation codes.
#include "colortuner/color_variation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using zv::colortuner::ComputeVariation;
using zv::colortuner::Rgb;
using zv::colortuner::Variation;

struct Cell {
  const char* name;
  Rgb target;
  int kind, column, row;
  bool invalid;
  Rgb expected;  // the target itself when invalid
};

// Expected colours worked by hand from the formulas (luma 0.29891 r +
// 0.58661 g + 0.11448 b, Cr = r - Y, Cb = b - Y, the integer part of
// x * 255 + 0.5).
TEST(ColorVariation, CellsOfTheGrid) {
  const Rgb red{200, 40, 40};
  const Cell cells[] = {
      {"centre, hue and lightness", red, 1, 5, 5, false, red},
      {"centre, hue and saturation", red, 2, 5, 5, false, red},
      {"centre, lightness and saturation", red, 3, 5, 5, false, red},
      // Y 0.1172 + 0.25, Cr 0.2749, Cb -0.1172: (0.642, 0.250, 0.250).
      {"dark red, row 0 of kind 3 adds 0.25 to the luma", {100, 0, 0}, 3, 5, 0, false, {164, 64, 64}},
      // Y 0.3445 + 0.25 gives red 1.034: out of range.
      {"red, row 0 of kind 3 leaves the range", red, 3, 5, 0, true, red},
      // Chroma 0.478 - 0.25 along the row of the target.
      {"red, column 0 of kind 3 takes chroma away", red, 3, 0, 5, false, {141, 65, 65}},
      {"red, column 10 of kind 3 leaves the range", red, 3, 10, 5, true, red},
      {"a cell that comes out grey", {0, 0, 15}, 3, 4, 5, true, {0, 0, 15}},
      {"chroma at or below 0", {130, 120, 120}, 3, 0, 5, true, {130, 120, 120}},
      {"kind 0", red, 0, 5, 5, true, red},
      {"kind 4", red, 4, 5, 5, true, red},
  };
  for (const Cell& c : cells) {
    SCOPED_TRACE(c.name);
    const Variation v = ComputeVariation(c.target, c.kind, c.column, c.row);
    EXPECT_EQ(v.invalid, c.invalid);
    EXPECT_NEAR(v.color.red, c.expected.red, 1);
    EXPECT_NEAR(v.color.green, c.expected.green, 1);
    EXPECT_NEAR(v.color.blue, c.expected.blue, 1);
    if (c.invalid) {
      EXPECT_EQ(v.color, c.target) << "a flagged cell gives the target back";
    }
  }
}

double Hue(const Rgb& c) {
  const double r = c.red / 255.0, g = c.green / 255.0, b = c.blue / 255.0;
  const double y = 0.29891 * r + 0.58661 * g + 0.11448 * b;
  return std::atan2(r - y, b - y) * 180.0 / 3.14159265358979323846;
}

// Columns 0 and 10 of kinds 1 and 2 turn the hue by -7.5 and +7.5 degrees
// before the colour is brought back to the target's chroma and luma.
TEST(ColorVariation, OuterColumnsTurnTheHue) {
  const Rgb red{200, 40, 40};
  for (int kind : {1, 2}) {
    SCOPED_TRACE(kind);
    const Variation left = ComputeVariation(red, kind, 0, 5);
    const Variation right = ComputeVariation(red, kind, 10, 5);
    ASSERT_FALSE(left.invalid);
    ASSERT_FALSE(right.invalid);
    EXPECT_NEAR(Hue(right.color) - Hue(red), 7.5, 2.0);
    EXPECT_NEAR(Hue(left.color) - Hue(red), -7.5, 2.0);
  }
}

TEST(ColorVariation, GreyWhiteAndBlackHaveNoValidCell) {
  for (const Rgb target : {Rgb{128, 128, 128}, Rgb{255, 255, 255}, Rgb{0, 0, 0}}) {
    for (int kind = 1; kind <= 3; ++kind) {
      for (int row = 0; row < 11; ++row) {
        for (int column = 0; column < 11; ++column) {
          const Variation v = ComputeVariation(target, kind, column, row);
          ASSERT_TRUE(v.invalid) << target.red << " kind " << kind << " " << row << "," << column;
          ASSERT_EQ(v.color, target);
        }
      }
    }
  }
}

TEST(ColorVariation, CodesOfSteps) {
  using zv::colortuner::CodeCharToStep;
  using zv::colortuner::VariationCode;
  EXPECT_EQ(VariationCode(0, 0), "00");
  EXPECT_EQ(VariationCode(5, -5), "5E");
  EXPECT_EQ(VariationCode(-1, 3), "A3");
  EXPECT_EQ(VariationCode(-5, 5), "E5");
  for (int step = -5; step <= 5; ++step) EXPECT_EQ(CodeCharToStep(VariationCode(step, 0)[0]), step);
  EXPECT_FALSE(CodeCharToStep('6').has_value());
  EXPECT_FALSE(CodeCharToStep('F').has_value());
  EXPECT_FALSE(CodeCharToStep('a').has_value()) << "lower case is normalised by the dialog, not here";
}

}  // namespace
