// The size a downloaded TrueType font is selected with: a scale-only font
// by the em height its transform gives on the page, any other by its point
// size.
#include "pdl/soft_font_size.h"

#include <gtest/gtest.h>

namespace {

FontDescription ScaleOnly(FLOAT fScale, LONG lUnitsPerEm = 2048) {
  FontDescription d{};
  d.xform.eM11 = fScale;
  d.xform.eM22 = fScale;
  d.lUnitsPerEm = lUnitsPerEm;
  d.lHeight = lUnitsPerEm;
  d.fPointSize = static_cast<FLOAT>(lUnitsPerEm) * 72.0f / 600.0f;  // the design size
  d.dwFlags = kFontTrueType | kFontXformScales;
  return d;
}

TEST(SoftFontSize, AScaleOnlyFontIsSelectedAtItsEmHeightOnThePage) {
  struct Case {
    FLOAT scale;
    LONG dpi;
    double em, points;
  };
  const Case cases[] = {
      {100.0f / 2048, 600, 100, 12},
      {200.0f / 2048, 600, 200, 24},
      {50.0f / 2048, 300, 50, 12},
      {97.0f / 2048, 600, 97, 11.64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.em);
    const FontDescription d = ScaleOnly(c.scale);
    EXPECT_DOUBLE_EQ(pdl::ScaleOnlyEmHeight(d), c.em);
    EXPECT_NEAR(pdl::SoftFontPointSize(d, c.dpi), c.points, 1e-9);
  }
}

TEST(SoftFontSize, AFloatJustBelowAWholeHeightCountsAsIt) {
  FontDescription d = ScaleOnly(0.0f);
  d.xform.eM22 = 99.9999f / 2048;
  EXPECT_DOUBLE_EQ(pdl::ScaleOnlyEmHeight(d), 100.0);
  d.xform.eM22 = 99.5f / 2048;
  EXPECT_NEAR(pdl::ScaleOnlyEmHeight(d), 99.5, 1e-4);
}

TEST(SoftFontSize, OtherFontsKeepTheirPointSize) {
  FontDescription general = ScaleOnly(100.0f / 2048);
  general.dwFlags |= kFontXformGeneral;
  general.fPointSize = 10.5f;
  EXPECT_EQ(pdl::ScaleOnlyEmHeight(general), 0.0);
  EXPECT_DOUBLE_EQ(pdl::SoftFontPointSize(general, 600), 10.5);

  FontDescription other = ScaleOnly(100.0f / 2048);
  other.dwFlags = kFontTrueType | kFontXformOther;
  other.fPointSize = 9.0f;
  EXPECT_DOUBLE_EQ(pdl::SoftFontPointSize(other, 600), 9.0);

  FontDescription plain = ScaleOnly(100.0f / 2048);
  plain.dwFlags = kFontTrueType;
  plain.fPointSize = 8.0f;
  EXPECT_DOUBLE_EQ(pdl::SoftFontPointSize(plain, 600), 8.0);

  // No resolution, or a transform of no height: the point size stays.
  const FontDescription scaled = ScaleOnly(100.0f / 2048);
  EXPECT_DOUBLE_EQ(pdl::SoftFontPointSize(scaled, 0), scaled.fPointSize);
  FontDescription flat = ScaleOnly(0.0f);
  flat.fPointSize = 7.0f;
  EXPECT_EQ(pdl::ScaleOnlyEmHeight(flat), 0.0);
  EXPECT_DOUBLE_EQ(pdl::SoftFontPointSize(flat, 600), 7.0);
}

}  // namespace
