// MulDiv: rounding, signs, the zero denominator and results out of range.
#include <gtest/gtest.h>

#include <climits>

#include "platform/memory.h"

namespace {

TEST(MulDivTest, RoundsHalvesAwayFromZeroWithAWideProduct) {
  struct Case {
    INT number, numerator, denominator, result;
  };
  const Case cases[] = {
      {5, 1, 2, 3},          {-5, 1, 2, -3},         {5, -1, 2, -3},     {5, 1, -2, -3},
      {-5, -1, -2, -3},      {-5, 1, -2, 3},         {7, 1, 3, 2},       {8, 1, 3, 3},
      {-7, 1, 3, -2},        {-8, 1, 3, -3},         {2100, 600, 254, 4961},  // 4960.6
      {42, 300, 254, 50},    // 49.6: rounded, not cut
      {2159, 600, 254, 5100},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},  // the product needs 62 bits
      {INT_MIN, INT_MIN, INT_MIN, INT_MIN},
      {INT_MIN, 1, 1, INT_MIN},
      {INT_MAX, 2, 1, -1},   // out of range
      {INT_MIN, -1, 1, -1},  // 2^31 does not fit
      {12345, 678, 0, 0},    // a zero denominator gives 0
      {0, 5, 7, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.result)
        << c.number << " x " << c.numerator << " / " << c.denominator;
}

}  // namespace
