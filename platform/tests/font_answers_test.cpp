// The answers a realised font keeps for every character drawn (glyph
// indexes, advances, upright glyph bitmaps) and the rounding of pen
// positions: kept answers equal fresh ones whichever thread asks first, and
// the rounding is the library's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine_internal.h"
#include "fonts/font_service.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"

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

// A part of a glyph rendered alone holds the same pixels as that window of
// the whole glyph: at its edges, across its middle and past its box.
TEST(FontAnswersTest, AGlyphsPartsAreTheWindowsOfItsWholeBitmap) {
  auto font = Serif(-3000);  // "W" is past the size rendered whole for text
  ASSERT_TRUE(font);
  for (char32_t ch : std::u32string(U"W&g")) {
    const uint32_t glyph = font->GlyphIndex(ch);
    zv::fonts::GlyphBitmap whole, box;
    ASSERT_TRUE(font->Bitmap(glyph, {}, &whole, nullptr));
    ASSERT_TRUE(font->UprightBox(glyph, &box));
    ASSERT_GT(whole.width, 0);
    EXPECT_EQ(box.width, whole.width);
    EXPECT_EQ(box.height, whole.height);
    EXPECT_EQ(box.left, whole.left);
    EXPECT_EQ(box.top, whole.top);
    EXPECT_EQ(box.stride, whole.stride);
    EXPECT_TRUE(box.bits.empty());
    const int w = whole.width, h = whole.height;
    const struct { int c0, r0, c1, r1; } windows[] = {
        {0, 0, 37, 41}, {w - 50, h - 70, w, h}, {w / 3, h / 2, w / 3 + 200, h / 2 + 150},
        {-20, -30, 90, 60}, {w - 10, 0, w + 40, h}, {0, 0, w, h}};
    for (const auto& win : windows) {
      zv::fonts::GlyphBitmap part;
      ASSERT_TRUE(font->UprightBitmapPart(glyph, win.c0, win.r0, win.c1, win.r1, &part));
      const int c0 = std::max(win.c0, 0), r0 = std::max(win.r0, 0);
      const int c1 = std::min(win.c1, w), r1 = std::min(win.r1, h);
      ASSERT_EQ(part.width, c1 - c0);
      ASSERT_EQ(part.height, r1 - r0);
      EXPECT_EQ(part.left, whole.left + c0);
      EXPECT_EQ(part.top, whole.top - r0);
      int differ = 0, inked = 0;
      for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c) {
          const bool a = whole.bits[static_cast<size_t>(r) * whole.stride + (c >> 3)] & (0x80 >> (c & 7));
          const int pc = c - c0, pr = r - r0;
          const bool b = part.bits[static_cast<size_t>(pr) * part.stride + (pc >> 3)] & (0x80 >> (pc & 7));
          differ += a != b;
          inked += a;
        }
      EXPECT_EQ(differ, 0) << static_cast<uint32_t>(ch) << " window " << win.c0 << "," << win.r0;
      if (win.c0 == 0 && win.c1 == w) {
        EXPECT_GT(inked, 0);
      }
    }
    zv::fonts::GlyphBitmap none;
    ASSERT_TRUE(font->UprightBitmapPart(glyph, w, 0, w + 10, h, &none));
    EXPECT_EQ(none.width, 0);
  }
  zv::fonts::GlyphBitmap box;
  EXPECT_FALSE(font->UprightBox(font->GlyphCount(), &box));
}

void ExpectSameOutline(const zv::fonts::GlyphOutline& a, const zv::fonts::GlyphOutline& b, uint32_t glyph) {
  EXPECT_EQ(a.x, b.x) << glyph;
  EXPECT_EQ(a.y, b.y) << glyph;
  EXPECT_EQ(a.onCurve, b.onCurve) << glyph;
  EXPECT_EQ(a.contourEnds, b.contourEnds) << glyph;
}

TEST(FontAnswersTest, KeptUprightOutlinesEqualLoadedOnesFromEveryThread) {
  auto font = Serif(-500);
  ASSERT_TRUE(font);
  std::vector<uint32_t> glyphs;
  for (char32_t ch : std::u32string(U"AgW ij.,\u00C9\u20AC")) glyphs.push_back(font->GlyphIndex(ch));
  std::vector<std::vector<std::shared_ptr<const zv::fonts::GlyphOutline>>> got(6);
  std::vector<std::thread> threads;
  for (auto& g : got)
    threads.emplace_back([&] {
      for (uint32_t glyph : glyphs) g.push_back(font->UprightOutline(glyph));
    });
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < glyphs.size(); ++i) {
    zv::fonts::GlyphOutline fresh;
    ASSERT_TRUE(font->Outline(glyphs[i], {}, &fresh, nullptr));
    const auto again = font->UprightOutline(glyphs[i]);
    ASSERT_TRUE(again);
    ExpectSameOutline(*again, fresh, glyphs[i]);
    for (const auto& g : got) EXPECT_EQ(g[i], again) << glyphs[i];  // one kept outline for all
  }
  EXPECT_GT(font->UprightOutline(glyphs[0])->x.size(), 3u);
  EXPECT_TRUE(font->UprightOutline(glyphs[3])->x.empty());  // the space has no contour
  EXPECT_EQ(font->UprightOutline(font->GlyphCount()), nullptr);
}

TEST(FontAnswersTest, UprightOutlinesPastTheBudgetAreLoadedAndNotKept) {
  // Every glyph of a Japanese face: far more outline bytes than a font keeps.
  FontRequest request;
  request.height = -40;
  request.faceName = u"IPAGothic";
  auto font = RealFont::Create(request);
  ASSERT_TRUE(font);
  ASSERT_GT(font->GlyphCount(), 5000u);
  std::vector<std::shared_ptr<const zv::fonts::GlyphOutline>> first;
  for (uint32_t glyph = 0; glyph < font->GlyphCount(); ++glyph) first.push_back(font->UprightOutline(glyph));
  size_t kept = 0;
  for (uint32_t glyph = 0; glyph < font->GlyphCount(); glyph += 7) {
    ASSERT_TRUE(first[glyph]) << glyph;
    const auto again = font->UprightOutline(glyph);
    ASSERT_TRUE(again);
    zv::fonts::GlyphOutline fresh;
    ASSERT_TRUE(font->Outline(glyph, {}, &fresh, nullptr));
    ExpectSameOutline(*again, fresh, glyph);
    kept += again == first[glyph];
  }
  EXPECT_GT(kept, 0u);
  EXPECT_LT(kept, (font->GlyphCount() + 6) / 7);
}

// Figures kept for a glyph at a pen position answer that glyph at that very
// position only; the first kept stays when threads keep them at once; past
// the budget figures are no longer kept.
TEST(FontAnswersTest, KeptFiguresAnswerTheirGlyphAndPlaceOnly) {
  auto font = Serif(-311);
  ASSERT_TRUE(font);
  const auto figures = [](double v, size_t n) {
    auto f = std::make_shared<zv::fonts::GlyphFigures>();
    f->xy.assign(2 * n, v);
    f->types.assign(n, PT_LINETO);
    return f;
  };
  EXPECT_EQ(font->KeptFigures(36, 10, 20), nullptr);
  std::vector<std::shared_ptr<const zv::fonts::GlyphFigures>> made;
  for (int t = 0; t < 6; ++t) made.push_back(figures(t, 8));
  std::vector<std::thread> threads;
  for (const auto& f : made) threads.emplace_back([&font, f] { font->KeepFigures(36, 10, 20, f); });
  for (std::thread& t : threads) t.join();
  const auto kept = font->KeptFigures(36, 10, 20);
  ASSERT_TRUE(kept);
  EXPECT_NE(std::find(made.begin(), made.end(), kept), made.end());
  font->KeepFigures(36, 10, 20, figures(99, 8));
  EXPECT_EQ(font->KeptFigures(36, 10, 20), kept);  // the first stays
  EXPECT_EQ(font->KeptFigures(37, 10, 20), nullptr);
  EXPECT_EQ(font->KeptFigures(36, std::nextafter(10.0, 11.0), 20), nullptr);
  EXPECT_EQ(font->KeptFigures(36, 10, 21), nullptr);
  font->KeepFigures(36, 0.0, 0.0, figures(1, 1));
  EXPECT_EQ(font->KeptFigures(36, -0.0, 0.0), nullptr);
  EXPECT_NE(font->KeptFigures(36, 0.0, 0.0), nullptr);
  // A megabyte at most: figures of 100 kB each are kept about ten times.
  int keptBig = 0;
  for (int i = 0; i < 40; ++i) {
    font->KeepFigures(40, i, 0, figures(i, 6000));
    keptBig += font->KeptFigures(40, i, 0) != nullptr;
  }
  EXPECT_GT(keptBig, 5);
  EXPECT_LT(keptBig, 12);
  EXPECT_EQ(font->KeptFigures(40, 39, 0), nullptr);
  EXPECT_EQ(font->KeptFigures(36, 10, 20), kept);
}

void ExpectSameMetrics(const zv::fonts::FontMetrics& a, const zv::fonts::FontMetrics& b, const std::string& what) {
  EXPECT_EQ(a.height, b.height) << what;
  EXPECT_EQ(a.ascent, b.ascent) << what;
  EXPECT_EQ(a.descent, b.descent) << what;
  EXPECT_EQ(a.internalLeading, b.internalLeading) << what;
  EXPECT_EQ(a.externalLeading, b.externalLeading) << what;
  EXPECT_EQ(a.aveCharWidth, b.aveCharWidth) << what;
  EXPECT_EQ(a.maxCharWidth, b.maxCharWidth) << what;
  EXPECT_EQ(a.weight, b.weight) << what;
  EXPECT_EQ(a.overhang, b.overhang) << what;
  EXPECT_EQ(a.firstChar, b.firstChar) << what;
  EXPECT_EQ(a.lastChar, b.lastChar) << what;
  EXPECT_EQ(a.defaultChar, b.defaultChar) << what;
  EXPECT_EQ(a.breakChar, b.breakChar) << what;
  EXPECT_EQ(a.italic, b.italic) << what;
  EXPECT_EQ(a.underlined, b.underlined) << what;
  EXPECT_EQ(a.struckOut, b.struckOut) << what;
  EXPECT_EQ(a.pitchAndFamily, b.pitchAndFamily) << what;
  EXPECT_EQ(a.charset, b.charset) << what;
}

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// A listing of the installed faces by name holds the faces of the family the
// name stands for, each with the metrics the font of its entry realises; the
// kept listing is the one every thread gets.
TEST(FontAnswersTest, KeptListingsHoldTheFontsTheirEntriesRealise) {
  using zv::fonts::Faces;
  using zv::fonts::ListingOf;
  const std::u16string longName = u"DejaVu Sans with a name past thirty-one characters";
  const std::u16string names[] = {u"Arial",           u"aRIAL",   u"DejaVu Sans", u"dejavu sans", u"@MS Gothic",
                                  u"Liberation Mono", u"WenQuanYi Zen Hei", longName, u"No Such Face", u""};
  struct Case {
    const std::u16string* name;
    size_t atLeast;  // entries
  };
  std::vector<Case> cases{{nullptr, 9}};
  for (const std::u16string& n : names) cases.push_back({&n, 0});
  cases[1].atLeast = cases[2].atLeast = 4;  // Arial: the four Liberation Sans styles
  cases[3].atLeast = cases[4].atLeast = 4;
  for (const Case& c : cases) {
    const std::string what = c.name ? Narrow(*c.name) : "(every family)";
    const auto listing = ListingOf(c.name);
    ASSERT_TRUE(listing) << what;
    EXPECT_GE(listing->size(), c.atLeast) << what;
    // The faces listed: those with a family name the name stands for, or
    // the first face of each family.
    std::vector<const zv::fonts::FaceEntry*> expected;
    std::vector<std::u16string> families;
    for (const zv::fonts::FaceEntry& f : Faces()) {
      if (c.name) {
        std::u16string_view bare = *c.name;
        if (!bare.empty() && bare.front() == u'@') bare.remove_prefix(1);
        const std::u16string family = zv::fonts::ResolveAlias(bare);
        bool named = false;
        for (const std::u16string& n : f.familyNames) named = named || zv::fonts::SameFaceName(n, family);
        if (named) expected.push_back(&f);
      } else if (std::find(families.begin(), families.end(), f.family) == families.end()) {
        families.push_back(f.family);
        expected.push_back(&f);
      }
    }
    ASSERT_EQ(listing->size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
      const zv::fonts::ListedFace& e = (*listing)[i];
      EXPECT_EQ(e.face, expected[i]) << what << " " << i;
      const std::u16string name = c.name ? *c.name : e.face->family;
      EXPECT_EQ(e.name, name.substr(0, 31)) << what << " " << i;
      FontRequest request;
      request.height = -16;
      request.weight = e.face->weight;
      request.italic = e.face->italic;
      request.charset = ANSI_CHARSET;
      request.faceName = e.name;
      const auto font = RealFont::Create(request);
      ASSERT_TRUE(font) << what << " " << i;
      ExpectSameMetrics(e.metrics, font->Metrics(), what + " " + std::to_string(i));
    }
    // Kept: asked again, and by several threads at once, the same listing.
    std::vector<std::shared_ptr<const std::vector<zv::fonts::ListedFace>>> got(6);
    std::vector<std::thread> threads;
    for (auto& g : got) threads.emplace_back([&] { g = ListingOf(c.name); });
    for (std::thread& t : threads) t.join();
    for (const auto& g : got) EXPECT_EQ(g, listing) << what;
  }
  // An alias lists the face it stands for, under the alias.
  std::u16string gothic = u"MS Gothic";
  const auto listing = ListingOf(&gothic);
  ASSERT_EQ(listing->size(), 1u);
  EXPECT_EQ(listing->front().face->family, u"IPAGothic");
  EXPECT_EQ(listing->front().name, gothic);
}

// The character sets of a face are read from its file once; a face entry
// outside the installed set (a copy) is read afresh and answers the same.
TEST(FontAnswersTest, KeptFaceCharsetsEqualTheFilesFromEveryThread) {
  const std::vector<zv::fonts::FaceEntry>& faces = zv::fonts::Faces();
  ASSERT_FALSE(faces.empty());
  std::vector<std::vector<BYTE>> expected;
  for (const zv::fonts::FaceEntry& f : faces) {
    const zv::fonts::FaceEntry copy = f;
    expected.push_back(zv::fonts::FaceCharsets(copy));
    EXPECT_FALSE(expected.back().empty()) << f.path;
  }
  std::vector<std::vector<std::vector<BYTE>>> got(6);
  std::vector<std::thread> threads;
  for (auto& g : got)
    threads.emplace_back([&] {
      for (const zv::fonts::FaceEntry& f : faces) g.push_back(zv::fonts::FaceCharsets(f));
    });
  for (std::thread& t : threads) t.join();
  for (const auto& g : got) EXPECT_EQ(g, expected);
  for (size_t i = 0; i < faces.size(); ++i) EXPECT_EQ(zv::fonts::FaceCharsets(faces[i]), expected[i]) << faces[i].path;
  // An entry whose file is not there: ANSI alone.
  zv::fonts::FaceEntry missing = faces.front();
  missing.path = "/nonexistent/font.ttf";
  EXPECT_EQ(zv::fonts::FaceCharsets(missing), std::vector<BYTE>{ANSI_CHARSET});
  // IPAGothic covers Shift-JIS.
  bool japanese = false;
  for (size_t i = 0; i < faces.size(); ++i)
    if (faces[i].family == u"IPAGothic")
      japanese = std::find(expected[i].begin(), expected[i].end(), SHIFTJIS_CHARSET) != expected[i].end();
  EXPECT_TRUE(japanese);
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
