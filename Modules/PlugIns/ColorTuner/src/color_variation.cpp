// The colour of one cell of the variation grid. Colours are handled as
// luma and colour differences (YCC) and their polar form (hue angle,
// chroma, luma).
#include "colortuner/color_variation.h"

#include <algorithm>
#include <cmath>

namespace zv::colortuner {

namespace {

// Works out the replacement colour for one cell of an 11 by 11 grid around a target colour, and
// turns grid steps into two-character codes and back. ComputeVariation takes the target to polar
// form, shifts hue, chroma or luma by the cell's distance from the centre (column 5, row 5),
// converts back to RGB and rounds to 0-255. A cell that leaves the RGB range, loses its chroma or
// rounds to grey comes back as the unchanged target with the invalid flag set.
constexpr double kPi = 3.14159265358979323846;

struct Color {
  double r, g, b;
};
struct Polar {
  double h, c, y;  // degrees, chroma, luma
};

// The differences are plain R-Y and B-Y, so PolarToColor regains red and blue by adding luma and
// gets green by solving the luma sum: 0.11448 / 0.58661 = 0.195155. The angle lies within -180 to
// 180.
Polar ColorToPolar(const Color& c) {
  const double y = 0.29891 * c.r + 0.58661 * c.g + 0.11448 * c.b;
  const double cr = c.r - y;
  const double cb = c.b - y;
  return Polar{std::atan2(cr, cb) * 180.0 / kPi, std::sqrt(cr * cr + cb * cb), y};
}

// YCC to RGB; values just past 0 or 1 (rounding) are pulled back.
Color PolarToColor(const Polar& p) {
  const double rad = p.h * kPi / 180.0;
  const double cr = p.c * std::sin(rad);
  const double cb = p.c * std::cos(rad);
  Color out{p.y + cr, p.y - 0.509572 * cr - 0.195155 * cb, p.y + cb};
  for (double* v : {&out.r, &out.g, &out.b}) {
    if (*v > 1.0 && *v < 1.001) *v = 1.0;
    if (*v < 0.0 && *v > -0.001) *v = 0.0;
  }
  return out;
}

// Used for the intermediate colour of kinds 1 and 2, where an overshoot is cut off rather than
// making the cell invalid.
Color PolarToColorClamped(const Polar& p) {
  const double rad = p.h * kPi / 180.0;
  const double cr = p.c * std::sin(rad);
  const double cb = p.c * std::cos(rad);
  Color out{p.y + cr, p.y - 0.509572 * cr - 0.195155 * cb, p.y + cb};
  for (double* v : {&out.r, &out.g, &out.b}) *v = std::clamp(*v, 0.0, 1.0);
  return out;
}

// The pure hue: the largest channel becomes 1, the smallest 0. The caller
// makes sure the colour is not grey.
Color PureHue(const Color& c) {
  const double hi = std::max({c.r, c.g, c.b});
  const double lo = std::min({c.r, c.g, c.b});
  const double span = hi - lo;
  if (span <= 0.0) return Color{0.0, 0.0, 0.0};
  return Color{(c.r - lo) / span, (c.g - lo) / span, (c.b - lo) / span};
}

bool OutOfRange(const Color& c) {
  for (double v : {c.r, c.g, c.b})
    if (v > 1.0 || v < 0.0) return true;
  return false;
}

}  // namespace

Variation ComputeVariation(Rgb target, int kind, int column, int row) {
  Variation fail{target, true};
  if (kind < 1 || kind > 3) return fail;
  const bool bTargetGrey = target.red == target.green && target.green == target.blue;
  // A grey target has no chroma (and no pure hue): no cell is valid.
  if (bTargetGrey) return fail;

  const Color t{target.red / 255.0, target.green / 255.0, target.blue / 255.0};
  const int k1 = 5 - row;
  const int k2 = column - 5;
  bool invalid = false;

  const Polar pure = ColorToPolar(PureHue(t));
  const Polar pt = ColorToPolar(t);
  // The target's chroma and luma are kept relative to its pure hue, so they can be carried over to
  // a turned hue. For (128, 0, 0) the pure hue is red and both ratios are 0.502.
  const double rhoC = pure.c != 0.0 ? pt.c / pure.c : 0.0;
  const bool bDarker = pure.y >= pt.y;
  double rhoY = 0.0;
  if (bDarker) {
    rhoY = pure.y != 0.0 ? pt.y / pure.y : 0.0;
  } else {
    // Lighter than the pure hue: the share of the way from its luma to white. A pure hue has a
    // channel at 0, so its luma stays below 1 and the divisor above 0.
    rhoY = (pt.y - pure.y) / (1.0 - pure.y);
  }

  Color result{};
  double chroma = 0.0;
  if (kind == 3) {
    const Polar p{pt.h, pt.c + 0.05 * k2, pt.y + 0.05 * k1};
    result = PolarToColor(p);
    chroma = p.c;
  } else {
    double h1 = pt.h + 1.5 * k2;
    // Five steps turn the hue by at most 7.5 degrees, so one wrap is enough.
    if (h1 < 0.0) h1 += 360.0;
    if (h1 >= 360.0) h1 -= 360.0;
    const Color c1 = PolarToColor(Polar{h1, pt.c, pt.y});
    const Polar p2 = ColorToPolar(PureHue(c1));
    const Polar q{p2.h, p2.c * rhoC, bDarker ? p2.y * rhoY : p2.y + (1.0 - p2.y) * rhoY};
    const Polar s = ColorToPolar(PolarToColorClamped(q));
    if (kind == 1) {
      result = PolarToColor(Polar{s.h, s.c, s.y + 0.05 * k1});
      chroma = s.c;
    } else {
      chroma = s.c + 0.05 * k1;
      result = PolarToColor(Polar{s.h, chroma, s.y});
    }
  }
  if (OutOfRange(result)) invalid = true;

  // The integer part of x * 255 + 0.5, kept within 0-255.
  auto to255 = [&invalid](double v) {
    const double whole = std::trunc(v * 255.0 + 0.5);
    // NaN passes OutOfRange, whose comparisons are all false for it, so it is caught here before
    // the cast to int.
    if (std::isnan(whole) || whole > 255.0) {
      invalid = true;
      return 255;
    }
    if (whole < 0.0) {
      invalid = true;
      return 0;
    }
    return static_cast<int>(whole);
  };
  const Rgb out{to255(result.r), to255(result.g), to255(result.b)};

  // A negative chroma would point to the opposite hue.
  if (chroma <= 0.0) invalid = true;
  if ((target.red == 255 && target.green == 255 && target.blue == 255) ||
      (target.red == 0 && target.green == 0 && target.blue == 0))
    invalid = true;
  if (out.red == out.green && out.green == out.blue) invalid = true;
  if (invalid) return fail;
  return Variation{out, false};
}

char StepToCodeChar(int step) {
  if (step < 0) return static_cast<char>('A' + (-step - 1));
  return static_cast<char>('0' + step);
}

// Lower case is refused; 'C' gives -3 and '4' gives 4.
std::optional<int> CodeCharToStep(char c) {
  if (c >= '0' && c <= '5') return c - '0';
  if (c >= 'A' && c <= 'E') return -(c - 'A' + 1);
  return std::nullopt;
}

std::string VariationCode(int step1, int step2) {
  return std::string{StepToCodeChar(step1), StepToCodeChar(step2)};
}

}  // namespace zv::colortuner
