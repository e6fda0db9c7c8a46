// The newer engine's pixel routines and the older engine's curves, on
// values the formulas fix.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "uifeat/color_math.h"
#include "uifeat/color_preview.h"

namespace {

// Hue is in degrees and -1 marks a grey, which has none. Lightness is the largest plus the
// smallest channel over 510, so 200, 200, 200 gives 400 / 510, about 0.784.
TEST(ColorMath, ConversionPairs) {
  FLOAT h = 0, s = 0, l = 0;
  CColorMath::RgbToHsl(200, 200, 200, &h, &s, &l);
  EXPECT_EQ(h, -1.0f);
  EXPECT_EQ(s, 0.0f);
  EXPECT_NEAR(l, 400.0 / 510.0, 1e-6);
  CColorMath::RgbToHsl(255, 0, 0, &h, &s, &l);
  EXPECT_EQ(h, 0.0f);
  EXPECT_EQ(s, 1.0f);
  EXPECT_NEAR(l, 0.5, 1e-6);
  // Each starting value differs from the expected one, so a channel that is never written shows
  // up.
  BYTE r = 0, g = 9, b = 9;
  CColorMath::HslToRgb(0.0f, 1.0f, 0.5f, &r, &g, &b);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 0);
  // Blue (hue 240) and a grey by a negative hue.
  CColorMath::RgbToHsl(0, 0, 255, &h, &s, &l);
  EXPECT_NEAR(h, 240.0, 1e-4);
  CColorMath::HslToRgb(-1.0f, 0.0f, 0.5f, &r, &g, &b);
  // 0.5 x 255 = 127.5 is cut to 127, not rounded up.
  EXPECT_EQ(r, 127);
  EXPECT_EQ(g, 127);
}

TEST(ColorMath, ShiftHueRows) {
  // The result only tells whether the hue lay inside a colour range. Rotation (range 0) returns
  // false although it does change the hue, so callers can't read false as unchanged. Rotated hues
  // wrap at 360: 10 - 30 gives 340, and 270 + 180 gives 90.
  struct Row {
    INT range;
    FLOAT amount, hue, expected;
    bool inRange;
  } rows[] = {
      {2, 60, 120, 180, true},   // the green centre moves a whole 60 degrees
      {2, 60, 60, 60, false},    // the ends of the range lie outside it
      {2, 60, 180, 180, false},
      {1, 30, 350, 15, true},    // 1.5 x 350 - 150 = 375, wrapped
      {1, 30, 10, 35, true},     // below 180: unfolded above 360 (370 x 0.5 + 210)
      {0, -30, 10, 340, false},  // rotation
      {0, 180, 270, 90, false},
      {3, -60, 240, 180, true},  // blue centre to cyan
      {7, 60, 120, 120, false},  // no such range
  };
  for (const Row& r : rows) {
    // ShiftHue works in place, so each row passes a copy.
    FLOAT hue = r.hue;
    EXPECT_EQ(CColorMath::ShiftHue(r.range, r.amount, &hue), r.inRange) << r.range << " " << r.hue;
    EXPECT_NEAR(hue, r.expected, 1e-3) << r.range << " " << r.hue;
  }
}

TEST(ColorMath, GammaLightnessAndContrastCurves) {
  // The curves change their argument in place on a scale of 0 to 255; the lambdas work on a copy
  // and return it.
  auto gamma = [](FLOAT a, FLOAT v) {
    CColorMath::AdjustGamma(a, 255.0f, &v);
    return v;
  };
  auto light = [](FLOAT a, FLOAT v) {
    CColorMath::AdjustLightness(a, 255.0f, &v);
    return v;
  };
  // At the ends of the range the input no longer matters: 100 always gives full, -100 always gives
  // 0.
  EXPECT_EQ(gamma(100, 17), 255.0f);
  EXPECT_EQ(gamma(-100, 17), 0.0f);
  EXPECT_NEAR(gamma(0, 100), 100.0, 0.001);
  // Negative amounts scale the value by log10(1 + 9 x (100 + a) / 100). For -50 that is
  // log10(5.5), about 0.74; for 0 it is log10(10) = 1, which leaves the value as it was.
  EXPECT_NEAR(gamma(-50, 255), 255.0 * std::log10(5.5), 0.01);
  // At 50 the exponent is 0.5: 63.75 is a quarter of 255, and its root is a half, so the result is
  // about 127.5.
  EXPECT_NEAR(gamma(50, 63.75), 255.0 * std::pow(0.25 + 0.000001, 0.5), 0.01);
  // Lightening scales the value down and adds the rest of the range: 0 x 0.5 + 127.5. Darkening
  // only scales: 255 x 0.5.
  EXPECT_NEAR(light(50, 0), 127.5, 1e-4);
  EXPECT_NEAR(light(-50, 255), 127.5, 1e-4);
  EXPECT_EQ(light(100, 3), 255.0f);
  EXPECT_EQ(light(-100, 250), 0.0f);

  CColorMath older, newer;
  // The model number counts as newer from a limit that depends on the class: from 28 in class 2,
  // from 33 in class 1. Class 4 is not newer even at 99.
  older.SetModelClass(2, 27);
  newer.SetModelClass(2, 28);
  ASSERT_FALSE(older.IsNewerModel());
  ASSERT_TRUE(newer.IsNewerModel());
  EXPECT_TRUE(CColorMath::IsNewerModel(1, 33));
  EXPECT_FALSE(CColorMath::IsNewerModel(1, 32));
  EXPECT_TRUE(CColorMath::IsNewerModel(3, 30));
  EXPECT_FALSE(CColorMath::IsNewerModel(4, 99));
  // Needs an object, unlike the two curves above, because the formula depends on the model class
  // set on it.
  auto contrast = [](const CColorMath& m, FLOAT a, FLOAT v) {
    m.AdjustContrast(a, 255.0f, &v);
    return v;
  };
  // Older models with a = 1: a threshold at half of 255.
  EXPECT_EQ(contrast(older, 1.0f, 127), 0.0f);
  // 127 / 255 is just under a half and drops to 0, 128 / 255 is just over and goes to full.
  EXPECT_EQ(contrast(older, 1.0f, 128), 255.0f);
  // 0 < a < 1: 0 at or below f, 1 above 1 - f, a ramp between.
  EXPECT_EQ(contrast(older, 0.5f, 63.75f), 0.0f);
  EXPECT_NEAR(contrast(older, 0.5f, 127.5f), 127.5, 1e-3);
  // 200 / 255 is about 0.78, past the upper end of the ramp, while 63.75 (0.25) sits at its lower
  // end.
  EXPECT_EQ(contrast(older, 0.5f, 200.0f), 255.0f);
  // a <= 0: (1 + a) d - a / 2.
  EXPECT_NEAR(contrast(older, -1.0f, 0.0f), 127.5, 1e-3);
  // Newer models: an S-curve through the middle.
  EXPECT_NEAR(contrast(newer, 1.0f, 63.75f), 255.0 * 0.1875, 1e-3);
  // With a = 1 the lower half follows d + d(d - 0.5): 0.25 becomes 0.1875. The upper half mirrors
  // it, so 0.75 becomes 0.8125, and 0.5 stays where it is.
  EXPECT_NEAR(contrast(newer, 1.0f, 127.5f), 127.5, 1e-3);
  EXPECT_NEAR(contrast(newer, 1.0f, 191.25f), 255.0 * 0.8125, 1e-3);
}

TEST(ColorMath, ContrastAmountScalesByModelClass) {
  // Amount 100: a = 100 x 384 / 25500 (about 1.506) for a newer model, 1.0
  // for an older one, which thresholds.
  CColorMath older, newer;
  older.SetModelClass(1, 20);
  newer.SetModelClass(1, 40);
  const CColorMath::HueAdjustment none;
  BYTE pxOld[3] = {64, 64, 200};
  BYTE pxNew[3] = {64, 64, 200};
  // The first three arguments are lightness, contrast and saturation; the last is the distance in
  // bytes from one pixel to the next.
  older.AdjustPixels(0, 100, 0, none, 1, pxOld, 3);
  newer.AdjustPixels(0, 100, 0, none, 1, pxNew, 3);
  EXPECT_EQ(pxOld[0], 0);
  EXPECT_EQ(pxOld[2], 255);
  const double a = 100.0 * 384.0 / 25500.0;
  const double d = 64.0 / 255.0;
  // For 64 this comes to about 40, and for 200 to about 223: contrast pushes the two apart without
  // reaching 0 or 255 as the older model does.
  EXPECT_NEAR(pxNew[0], std::floor(255.0 * (d + a * d * (d - 0.5))), 1.0);
  const double e = 200.0 / 255.0;
  EXPECT_NEAR(pxNew[2], std::floor(255.0 * (e + a * (e - 0.5) * (1 - e))), 1.0);
}

TEST(ColorMath, OffMarkersAndHueSwitch) {
  CColorMath m;
  m.SetModelClass(2, 30);
  CColorMath::HueAdjustment rotate;
  rotate.nSelected = 0;
  // Rotation is stored with 180 added, so 180 means no turn and 240 means +60.
  rotate.afValue[0] = 240.0f;  // +60 degrees
  // The selected amount is held a second time here, and it is what switches the hue step on. Cut
  // to a whole number, 180 means nothing to do, and -1 means off; both leave the pixel alone even
  // though afValue still holds 240.
  rotate.fSelected = 240.0f;
  struct Row {
    const char* what;
    INT l, c, s;
    CColorMath::HueAdjustment hue;
    bool changes;
  } rows[] = {
      {"all 0", 0, 0, 0, {}, false},
      {"all -101", -101, -101, -101, {}, false},
      {"hue not selected", 0, 0, 0, [&] { auto h = rotate; h.nSelected = -1; return h; }(), false},
      {"selected 180.4 truncates to 180", 0, 0, 0, [&] { auto h = rotate; h.fSelected = 180.4f; return h; }(), false},
      {"selected at -1", 0, 0, 0, [&] { auto h = rotate; h.fSelected = -1.0f; return h; }(), false},
      {"rotation", 0, 0, 0, rotate, true},
      {"lightness", 10, 0, 0, {}, true},
  };
  for (const Row& r : rows) {
    // A fresh pixel for each row, since AdjustPixels writes its result over the input.
    BYTE px[3] = {30, 90, 200};
    m.AdjustPixels(r.l, r.c, r.s, r.hue, 1, px, 3);
    const bool changed = px[0] != 30 || px[1] != 90 || px[2] != 200;
    EXPECT_EQ(changed, r.changes) << r.what;
  }
  // A grey keeps hue and saturation; lightness still applies.
  BYTE grey[3] = {200, 200, 200};
  // Both a rotation and a saturation change are asked for, yet the grey stays at 200: it has no
  // hue to turn and no colour to strengthen.
  m.AdjustPixels(0, 0, 50, rotate, 1, grey, 3);
  EXPECT_EQ(grey[0], 200);
  EXPECT_EQ(grey[2], 200);
  m.AdjustPixels(50, 0, 0, rotate, 1, grey, 3);
  // 200 x 0.5 + 127.5 = 227.5, and the added 0.5 makes it round to 228.
  EXPECT_EQ(grey[0], static_cast<BYTE>(static_cast<INT>(200.0f * 0.5f + 127.5f + 0.5f)));
}

TEST(ColorMath, ColourTableRunsKeepTheFourthByte) {
  CColorMath m;
  CColorMath::HueAdjustment rotate;
  rotate.nSelected = 0;
  rotate.afValue[0] = 0.0f;  // -180
  rotate.fSelected = 0.0f;
  std::vector<RGBQUAD> table = {{0, 0, 255, 0x77}, {10, 200, 30, 0x55}, {128, 128, 128, 0x11}};
  // A step of 4 bytes walks a colour table with the same routine that handles 24-bit rows; only
  // the first three bytes of each entry may change.
  m.AdjustPixels(20, 30, 40, rotate, table.size(), reinterpret_cast<BYTE*>(table.data()), 4);
  EXPECT_EQ(table[0].rgbReserved, 0x77);
  EXPECT_EQ(table[1].rgbReserved, 0x55);
  EXPECT_EQ(table[2].rgbReserved, 0x11);
  // Red turned by 180 degrees is cyan (then lightened and contrasted).
  EXPECT_LT(table[0].rgbRed, table[0].rgbBlue);
  // The amounts run red, green, blue, although blue is the first byte in memory. Here red goes to
  // full, and 0 and -101 leave the other two channels alone.
  const INT amounts[3] = {100, 0, -101};
  CColorMath::AdjustChannels(amounts, table.size(), reinterpret_cast<BYTE*>(table.data()), 4);
  EXPECT_EQ(table[1].rgbRed, 255);
  EXPECT_EQ(table[1].rgbReserved, 0x55);
}

TEST(ColorMath, OutOfRangeAmountsAreLimited) {
  // Amounts beyond -100..100 and non-finite hue values give bytes as the
  // range's ends do (and no undefined conversion).
  CColorMath m;
  m.SetModelClass(2, 30);
  CColorMath::HueAdjustment wild;
  // Range 3 is selected with an infinite amount, and the values hold huge numbers and a NaN, none
  // of which can be converted to an integer as they are.
  wild.nSelected = 3;
  wild.fSelected = std::numeric_limits<FLOAT>::infinity();
  for (FLOAT& v : wild.afValue) v = 1e30f;
  wild.afValue[2] = std::numeric_limits<FLOAT>::quiet_NaN();
  BYTE a[6] = {10, 100, 250, 3, 4, 5};
  // 5000 must count as 100, and -70000 and the smallest INT as -100, which are the amounts the
  // second buffer gets.
  m.AdjustPixels(5000, -70000, std::numeric_limits<INT>::min(), wild, 2, a, 3);
  BYTE b[6] = {10, 100, 250, 3, 4, 5};
  CColorMath::HueAdjustment none;
  m.AdjustPixels(100, -100, -100, none, 2, b, 3);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(a[i], b[i]) << i;
  // NaN becomes the neutral 0, not one of the ends, whereas a large finite value is cut to the
  // nearer end.
  EXPECT_EQ(CColorMath::LimitAmount(std::numeric_limits<FLOAT>::quiet_NaN()), 0.0f);
  EXPECT_EQ(CColorMath::LimitAmount(-1e9f), -100.0f);
}

// ---- The older engine's curves ------------------------------------------------------------

std::vector<FLOAT> Apply(CColorPreview& p, std::vector<FLOAT> in, INT mode, DWORD flags,
                         const std::function<void(CColorPreview&)>& set) {
  // PrepareCurves comes first and the setters follow it, so settings from an earlier run on the
  // same object do not carry over. The input is a flat row of RGB triples, hence the division by
  // 3.
  EXPECT_TRUE(p.PrepareCurves(in.data(), in.size() / 3, mode));
  p.SetCurveFlags(flags);
  set(p);
  std::vector<FLOAT> out(in.size());
  p.ApplyCurves(out.data(), in.size() / 3, mode);
  return out;
}

TEST(ColorCurves, IdentityWithAllAmountsZero) {
  CColorPreview p(nullptr, nullptr);
  // The third triple differs by only 0.0005 between channels, which is within the 0.001 that still
  // counts as grey.
  const std::vector<FLOAT> in = {1, 0, 0, 0.2f, 0.6f, 0.9f, 0.5f, 0.5f, 0.5005f, 0.1f, 0.1f, 0.1f};
  // Every step is switched on, so the test shows that each is neutral at 0, not merely skipped.
  const DWORD all = 0x1FFF;
  auto out = Apply(p, in, CColorPreview::kCurvesHls, all, [](CColorPreview& c) {
    c.SetHueRotation(0);
    for (INT k = 0; k < 6; ++k) c.SetHueShift(k, 0);
    c.SetBrightness(0);
    c.SetContrast(0);
    c.SetSaturation(0);
  });
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(out[i], in[i], 1e-5) << i;
  // A grey (max - min <= 0.001) comes back as a grey of the largest value.
  for (size_t i = 6; i < 9; ++i) EXPECT_NEAR(out[i], 0.5005f, 1e-6) << i;
  auto rgb = Apply(p, in, CColorPreview::kCurvesRgb, all, [](CColorPreview& c) {
    for (INT ch : {0, 2, 4}) c.SetChannelLevel(0, ch);
  });
  // The channel curves have no grey rule, so the near-grey triple keeps its small difference here.
  for (size_t i = 0; i < in.size(); ++i) EXPECT_NEAR(rgb[i], in[i], 1e-6) << i;
}

TEST(ColorCurves, RedShiftMovesOnlySextantsFiveAndZero) {
  CColorPreview p(nullptr, nullptr);
  ASSERT_TRUE(p.PrepareCurves(nullptr, 0, CColorPreview::kCurvesHls));
  // Hue runs from 0 to 6 in steps of 60 degrees, and a shift of 10 moves red a whole step to
  // yellow at 1. Sextant 0 then maps to 1 throughout, while sextant 5 is stretched from 5 to 7, so
  // 5.5 lands on 6, which wraps to 0.
  EXPECT_EQ(p.SetHueShift(0, 10.0f), 0);
  EXPECT_NEAR(p.EvalHueMap(0.0f), 1.0f, 1e-5);
  EXPECT_NEAR(p.EvalHueMap(0.5f), 1.0f, 1e-5);
  EXPECT_NEAR(p.EvalHueMap(0.99f), 1.0f, 1e-5);
  EXPECT_NEAR(p.EvalHueMap(5.5f), 0.0f, 1e-5);
  EXPECT_NEAR(p.EvalHueMap(5.0f), 5.0f, 1e-5);
  // Pure red turns yellow; green (sextant 2) is not in the flagged ones.
  auto out = Apply(p, {1, 0, 0, 0, 1, 0}, CColorPreview::kCurvesHls, CColorPreview::kFlagHueRed,
                   [](CColorPreview& c) { c.SetHueShift(0, 10.0f); });
  EXPECT_NEAR(out[0], 1.0f, 1e-5);
  EXPECT_NEAR(out[1], 1.0f, 1e-5);
  EXPECT_NEAR(out[2], 0.0f, 1e-5);
  EXPECT_NEAR(out[4], 1.0f, 1e-5);
  EXPECT_NEAR(out[3], 0.0f, 1e-5);
  // Shifts beyond 10 and colour indexes outside 0 to 5 are refused with -1.
  EXPECT_EQ(p.SetHueShift(0, 10.5f), -1);
  EXPECT_EQ(p.SetHueShift(6, 1.0f), -1);
}

TEST(ColorCurves, RotationBySixtyDegreeSextants) {
  CColorPreview p(nullptr, nullptr);
  // Half a turn either way takes red to the same hue, so both ends of the allowed range must give
  // cyan.
  for (INT deg : {180, -180}) {
    auto out = Apply(p, {1, 0, 0}, CColorPreview::kCurvesHls, CColorPreview::kFlagRotation,
                     [deg](CColorPreview& c) { EXPECT_EQ(c.SetHueRotation(deg), 0); });
    EXPECT_NEAR(out[0], 0.0f, 1e-5) << deg;  // cyan
    EXPECT_NEAR(out[1], 1.0f, 1e-5) << deg;
    EXPECT_NEAR(out[2], 1.0f, 1e-5) << deg;
  }
  // The refused 181 leaves no rotation at all: red stays red, and the -180 of the last pass is
  // gone.
  auto out = Apply(p, {1, 0, 0}, CColorPreview::kCurvesHls, CColorPreview::kFlagRotation,
                   [](CColorPreview& c) { EXPECT_EQ(c.SetHueRotation(181), -1); });
  EXPECT_NEAR(out[0], 1.0f, 1e-5);
  EXPECT_NEAR(out[1], 0.0f, 1e-5);
}

TEST(ColorCurves, LightnessSaturationAndChannelCurves) {
  CColorPreview p(nullptr, nullptr);
  ASSERT_TRUE(p.PrepareCurves(nullptr, 0, CColorPreview::kCurvesHls));
  // The expected values are the curve at inputs 0, 0.25, 0.5, 0.75 and 1. Brightness moves the
  // middle: 10 lifts 0.5 to 0.75, and the quarter points follow halfway, at 0.375 and 0.875.
  // Contrast keeps the middle and moves the quarter points to 0.10 and 0.90.
  struct Curve {
    FLOAT brightness, contrast;
    FLOAT expected[5];
  } curves[] = {
      {0, 10, {0, 0.10f, 0.5f, 0.90f, 1}},
      {10, 0, {0, 0.375f, 0.75f, 0.875f, 1}},
      {0, 0, {0, 0.25f, 0.5f, 0.75f, 1}},
      {-10, 0, {0, 0.125f, 0.25f, 0.625f, 1}},
  };
  // Both amounts are set on every pass because the object keeps them from one pass to the next.
  for (const Curve& c : curves) {
    p.SetBrightness(c.brightness);
    p.SetContrast(c.contrast);
    for (int i = 0; i < 5; ++i)
      EXPECT_NEAR(p.LightnessCurve()[i], c.expected[i], 1e-5) << c.brightness << "/" << c.contrast << " " << i;
  }
  EXPECT_EQ(p.SetSaturation(-10), 0);
  // Each unit moves the midpoint by 0.025 from 0.5, so -10 gives 0.25, and below, channel levels
  // -3 and -1 give 0.425 and 0.475.
  EXPECT_NEAR(p.SaturationMidpoint(), 0.25f, 1e-6);
  EXPECT_NEAR(CColorPreview::Bend(p.SaturationMidpoint(), 0.4f), 0.2f, 1e-6);  // halved up to 0.5
  EXPECT_EQ(p.SetChannelLevel(-3, 0), 0);
  EXPECT_NEAR(p.ChannelMidpoint(0), 0.425f, 1e-6);
  EXPECT_EQ(p.SetChannelLevel(-1, 2), 0);
  EXPECT_NEAR(p.ChannelMidpoint(2), 0.475f, 1e-6);
  EXPECT_EQ(p.SetChannelLevel(11, 4), -1);
  EXPECT_EQ(p.SetChannelLevel(std::numeric_limits<FLOAT>::quiet_NaN(), 4), -1);
  // The two refused calls above left this channel at its neutral midpoint.
  EXPECT_NEAR(p.ChannelMidpoint(4), 0.5f, 1e-6);
  // Channels are addressed as 0, 2 and 4; an index of 1 is refused even with a valid level.
  EXPECT_EQ(p.SetChannelLevel(1, 1), -1);
}

}  // namespace
