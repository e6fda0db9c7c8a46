// The answers a realised font keeps for every character drawn (glyph
// indexes, advances, upright glyph bitmaps) and the rounding of pen
// positions: kept answers equal fresh ones whichever thread asks first, and
// the rounding is the library's.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine_internal.h"
#include "fonts/font_service.h"

namespace {

using zv::fonts::FontRequest;
using zv::fonts::RealFont;

std::shared_ptr<RealFont> Serif(LONG height) {
  FontRequest request;
  request.height = height;
  request.faceName = u"Liberation Serif";
  return RealFont::Create(request);
}

struct Answers {
  std::vector<uint32_t> glyphs;
  std::vector<bool> missing;
  std::vector<int> widths;
  std::vector<double> widthsF;
};

// Characters of the Latin pages, a few above them, and some beyond 16 bits
// (kept apart from the others); glyphs beyond the face's count.
std::vector<char32_t> Characters() {
  std::vector<char32_t> c;
  for (char32_t ch = 0; ch < 0x250; ++ch) c.push_back(ch);
  for (char32_t ch : {U'\u2013', U'\u20AC', U'\uFB01', U'\uFFFD', U'\U0001F600', U'\U00010400'}) c.push_back(ch);
  return c;
}

Answers Ask(const RealFont& font, const std::vector<char32_t>& chars, bool reversed) {
  Answers a;
  const size_t n = chars.size();
  a.glyphs.resize(n);
  a.missing.resize(n);
  a.widths.resize(n);
  a.widthsF.resize(n);
  for (size_t k = 0; k < n; ++k) {
    const size_t i = reversed ? n - 1 - k : k;
    bool missing = false;
    // Asked twice: once with the missing flag, once without.
    a.glyphs[i] = font.GlyphIndex(chars[i], &missing);
    EXPECT_EQ(font.GlyphIndex(chars[i]), a.glyphs[i]) << static_cast<uint32_t>(chars[i]);
    a.missing[i] = missing;
    a.widths[i] = font.AdvanceWidth(a.glyphs[i] + (i % 7 == 0 ? font.GlyphCount() : 0));
    a.widthsF[i] = font.AdvanceWidthF(a.glyphs[i]);
  }
  return a;
}

TEST(FontAnswersTest, KeptAnswersEqualFreshOnesFromEveryThread) {
  const std::vector<char32_t> chars = Characters();
  auto reference = Serif(-83);
  ASSERT_TRUE(reference);
  const Answers expected = Ask(*reference, chars, false);
  EXPECT_TRUE(expected.missing[chars.size() - 2]);  // U+1F600 is not in the face
  EXPECT_EQ(expected.glyphs[chars.size() - 2], 0u);
  EXPECT_GT(expected.widthsF['W'], expected.widthsF['i']);
  EXPECT_EQ(expected.widths[0], 0);  // a glyph beyond the count has no advance
  EXPECT_EQ(expected.widths['A'], static_cast<int>(std::lround(expected.widthsF['A'])));

  // A second font of the same request asked by several threads at once,
  // half of them from the end, then again once every answer is kept.
  auto shared = Serif(-83);
  ASSERT_TRUE(shared);
  std::vector<Answers> got(8);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < got.size(); ++t)
    threads.emplace_back([&, t] { got[t] = Ask(*shared, chars, t % 2 == 1); });
  for (std::thread& t : threads) t.join();
  got.push_back(Ask(*shared, chars, false));
  for (const Answers& a : got) {
    EXPECT_EQ(a.glyphs, expected.glyphs);
    EXPECT_EQ(a.missing, expected.missing);
    EXPECT_EQ(a.widths, expected.widths);
    EXPECT_EQ(a.widthsF, expected.widthsF);
  }
}

void ExpectSameBitmap(const zv::fonts::GlyphBitmap& a, const zv::fonts::GlyphBitmap& b, uint32_t glyph) {
  EXPECT_EQ(a.width, b.width) << glyph;
  EXPECT_EQ(a.height, b.height) << glyph;
  EXPECT_EQ(a.left, b.left) << glyph;
  EXPECT_EQ(a.top, b.top) << glyph;
  EXPECT_EQ(a.stride, b.stride) << glyph;
  EXPECT_EQ(a.bits, b.bits) << glyph;
}

TEST(FontAnswersTest, KeptUprightBitmapsEqualRenderedOnesFromEveryThread) {
  auto font = Serif(-17);
  ASSERT_TRUE(font);
  std::vector<uint32_t> glyphs;
  for (char32_t ch : std::u32string(U"AgW ij.,\u00C9\u20AC")) glyphs.push_back(font->GlyphIndex(ch));
  // Several threads ask at once, then the kept bitmaps are asked again.
  std::vector<std::vector<std::shared_ptr<const zv::fonts::GlyphBitmap>>> got(6);
  std::vector<std::thread> threads;
  for (auto& g : got)
    threads.emplace_back([&] {
      for (uint32_t glyph : glyphs) g.push_back(font->UprightBitmap(glyph));
    });
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < glyphs.size(); ++i) {
    zv::fonts::GlyphBitmap fresh;
    ASSERT_TRUE(font->Bitmap(glyphs[i], {}, &fresh, nullptr));
    const auto again = font->UprightBitmap(glyphs[i]);
    ASSERT_TRUE(again);
    ExpectSameBitmap(*again, fresh, glyphs[i]);
    for (const auto& g : got) EXPECT_EQ(g[i], again) << glyphs[i];  // one kept bitmap for all
  }
  EXPECT_GT(font->UprightBitmap(glyphs[0])->width, 0);
  EXPECT_EQ(font->UprightBitmap(glyphs[3])->width, 0);  // the space has no ink
  EXPECT_EQ(font->UprightBitmap(font->GlyphCount()), nullptr);
}

TEST(FontAnswersTest, UprightBitmapsPastTheBudgetAreRenderedAndNotKept) {
  // Glyphs of about 200 kB each: a few fill the font's budget of 1 MB.
  auto font = Serif(-1600);
  ASSERT_TRUE(font);
  std::vector<std::shared_ptr<const zv::fonts::GlyphBitmap>> first;
  const std::u32string chars = U"MWHBOQDN";
  for (char32_t ch : chars) first.push_back(font->UprightBitmap(font->GlyphIndex(ch)));
  size_t kept = 0;
  for (size_t i = 0; i < chars.size(); ++i) {
    const uint32_t glyph = font->GlyphIndex(chars[i]);
    ASSERT_TRUE(first[i]);
    const auto again = font->UprightBitmap(glyph);
    ASSERT_TRUE(again);
    zv::fonts::GlyphBitmap fresh;
    ASSERT_TRUE(font->Bitmap(glyph, {}, &fresh, nullptr));
    ExpectSameBitmap(*again, fresh, glyph);
    ExpectSameBitmap(*first[i], fresh, glyph);
    kept += again == first[i];
  }
  EXPECT_GT(kept, 0u);
  EXPECT_LT(kept, chars.size());
}

TEST(FontAnswersTest, PenPositionsRoundAsTheLibraryDoes) {
  const double kBelowHalf = std::nextafter(0.5, 0.0);
  const double cases[] = {0.0,    -0.0,       0.5,     -0.5,     1.5,         -1.5,    2.5,     -2.5,
                          kBelowHalf, -kBelowHalf, 1.4999, -1.4999, 1234.5,  -1234.5, 7e14 + 0.5, -7e14 - 0.5,
                          2147483647.5, -2147483648.5, 1e15, -1e15, 3e18, std::numeric_limits<double>::denorm_min()};
  for (double v : cases)
    EXPECT_EQ(zv::engine::RoundPosition(v), static_cast<LONG>(std::lround(v))) << v;
  // Every quarter step over a range around the origin.
  for (int q = -4000; q <= 4000; ++q) {
    const double v = q / 4.0;
    EXPECT_EQ(zv::engine::RoundPosition(v), static_cast<LONG>(std::lround(v))) << v;
  }
}

}  // namespace
