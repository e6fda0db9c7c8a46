// The vertical substitutes of a 'GSUB' table and the walk's budget.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fonts/font_service.h"

namespace {

void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}

// One 'vert' feature, one single-substitution lookup (format 1, delta 1000)
// whose coverage is one range of glyphs 10 to 109.
std::vector<uint8_t> VertGsub() {
  std::vector<uint8_t> b;
  Put16(b, 1); Put16(b, 0);  // version 1.0
  Put16(b, 0); Put16(b, 10); Put16(b, 24);  // script, feature and lookup lists
  Put16(b, 1);                              // 10: one feature record
  for (char c : {'v', 'e', 'r', 't'}) b.push_back(static_cast<uint8_t>(c));
  Put16(b, 8);                              // its table at 18
  Put16(b, 0); Put16(b, 1); Put16(b, 0);   // 18: no parameters, lookup 0
  Put16(b, 1); Put16(b, 4);                 // 24: one lookup, at 28
  Put16(b, 1); Put16(b, 0); Put16(b, 1); Put16(b, 8);  // 28: single, one subtable at 36
  Put16(b, 1); Put16(b, 6); Put16(b, 1000);            // 36: format 1, coverage at 42
  Put16(b, 2); Put16(b, 1); Put16(b, 10); Put16(b, 109); Put16(b, 0);  // 42: one range
  return b;
}

TEST(FontGsub, VerticalSubstitutesWithinTheBudget) {
  const std::vector<uint8_t> gsub = VertGsub();
  const zv::fonts::TableSpan span{gsub.data(), gsub.size()};
  const auto all = zv::fonts::VerticalSubstitutes(span);
  ASSERT_EQ(all.size(), 100u);
  EXPECT_EQ(all.at(10), 1010);
  EXPECT_EQ(all.at(109), 1109);
  EXPECT_EQ(zv::fonts::VerticalSubstitutes(span, zv::fonts::kSubstitutionBudget), all);
  // A budget of 20 reads and glyphs takes fewer than 20 glyphs, in order.
  const auto few = zv::fonts::VerticalSubstitutes(span, 20);
  EXPECT_GT(few.size(), 0u);
  EXPECT_LT(few.size(), 20u);
  for (const auto& [from, to] : few) EXPECT_EQ(to, from + 1000);
  EXPECT_EQ(few.begin()->first, 10);
  EXPECT_TRUE(zv::fonts::VerticalSubstitutes(span, 0).empty());
}

}  // namespace
