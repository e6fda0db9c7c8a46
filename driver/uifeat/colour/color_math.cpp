// The newer engine's pixel routines; see uifeat/color_math.h.
#include "uifeat/color_math.h"

#include <algorithm>
#include <cmath>

namespace {

// Adjusts runs of pixels in place, three bytes each in the order blue, green, red, with the caller
// giving the distance between pixels. AdjustPixels prepares the contrast table and hue amounts
// once, then takes each pixel through hue and saturation in HSL form and through lightness and
// contrast on its bytes. AdjustChannels is a separate path that applies a gamma curve to single
// channels. Amounts run from -100 to 100, where 0 and the off marker both mean that a step is
// skipped. A hue of -1 marks a grey throughout.
bool IsSet(INT nAmount) { return nAmount != 0 && nAmount != CColorMath::kAmountOff; }

// An amount handed in as an int, limited to its range (the off marker
// passes through).
INT LimitInt(INT n) {
  if (n == CColorMath::kAmountOff) return n;
  return std::clamp(n, -100, 100);
}

// A channel value in 0..255 as (int)(v + 0.5); values the formulas keep in
// range pass unchanged, anything else is held at the ends.
BYTE RoundToByte(FLOAT v) {
  // Written as a negated comparison so that a NaN also ends up as 0.
  if (!(v >= 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<BYTE>(static_cast<INT>(v + 0.5f));
}

// (int)(255 x channel) for a channel 0..1.
BYTE ChannelToByte(FLOAT c) {
  // Unlike RoundToByte this truncates, so 0.5 gives 127. The negated test again sends NaN to 0.
  if (!(c >= 0.0f)) return 0;
  if (c >= 1.0f) return 255;
  return static_cast<BYTE>(static_cast<INT>(255.0f * c));
}

// Where the hue ranges lie: centre of range 1..6.
constexpr FLOAT kRangeCentre[7] = {0.0f, 0.0f, 120.0f, 240.0f, 180.0f, 300.0f, 60.0f};

}  // namespace

bool CColorMath::IsNewerModel(INT nDeviceClass, INT nModelFamily) {
  // Each of the device classes 1, 2 and 3 has its own first newer family; any other class counts
  // as older.
  return (nDeviceClass == 2 && nModelFamily >= 28) || (nDeviceClass == 1 && nModelFamily >= 33) ||
         (nDeviceClass == 3 && nModelFamily >= 30);
}

FLOAT CColorMath::LimitAmount(FLOAT f) {
  if (!std::isfinite(f)) return 0.0f;
  return std::clamp(f, -100.0f, 100.0f);
}

// Hue comes out in degrees from 0 up to 360, saturation and lightness in 0..1; a grey gets hue -1
// and saturation 0. For (200, 100, 50) the difference is 150 and the sum 250, so lightness is
// 0.49, saturation 0.6 and hue 60 x 50 / 150 = 20. Each output pointer may be null.
void CColorMath::RgbToHsl(BYTE r, BYTE g, BYTE b, FLOAT* pHue, FLOAT* pSat, FLOAT* pLight) {
  const INT mx = std::max({r, g, b});
  const INT mn = std::min({r, g, b});
  const FLOAT d = static_cast<FLOAT>(mx - mn);
  const FLOAT s = static_cast<FLOAT>(mx + mn);
  const FLOAT l = s / 510.0f;
  FLOAT hue = -1.0f, sat = 0.0f;
  if (mx != mn) {
    // With mx and mn different, the sum lies strictly between 0 and 510, so neither divisor can be
    // zero.
    sat = l < 0.5f ? d / s : d / (510.0f - s);
    FLOAT h;
    if (r == mx) {
      h = static_cast<FLOAT>(g - b) / d;
    } else if (g == mx) {
      h = 2.0f + static_cast<FLOAT>(b - r) / d;
    } else {
      h = 4.0f + static_cast<FLOAT>(r - g) / d;
    }
    hue = 60.0f * h;
    // A red maximum with more blue than green gives a negative angle: (200, 50, 100) yields -20,
    // stored as 340.
    if (hue < 0.0f) hue += 360.0f;
  }
  if (pHue) *pHue = hue;
  if (pSat) *pSat = sat;
  if (pLight) *pLight = l;
}

// One channel as a function of its position t on the colour circle: it rises from p to q over the
// first sixth, stays at q up to one half, falls back to p by two thirds and stays there. t is
// wrapped once, enough for the third that HslToRgb adds or subtracts.
FLOAT CColorMath::HueToRgb(FLOAT p, FLOAT q, FLOAT t) {
  if (t < 0.0f) t += 1.0f;
  if (t > 1.0f) t -= 1.0f;
  if (6.0f * t < 1.0f) return p + (q - p) * 6.0f * t;
  if (2.0f * t < 1.0f) return q;
  if (3.0f * t < 2.0f) return p + (q - p) * (4.0f - 6.0f * t);
  return p;
}

void CColorMath::HslToRgb(FLOAT fHue, FLOAT fSat, FLOAT fLight, BYTE* pR, BYTE* pG, BYTE* pB) {
  // Non-finite inputs count as 0 (a black grey); lightness 0..1, saturation
  // at most 1.
  if (!std::isfinite(fLight)) fLight = 0.0f;
  if (!std::isfinite(fSat)) fSat = 0.0f;
  const FLOAT l = std::clamp(fLight, 0.0f, 1.0f);
  const FLOAT s = std::min(fSat, 1.0f);
  BYTE r, g, b;
  // The hue test catches both the grey marker -1 and NaN.
  if (s <= 0.0f || !(fHue >= 0.0f) || !std::isfinite(fHue)) {
    r = g = b = ChannelToByte(l);
  } else {
    // q is the highest and p the lowest channel level. Hue 90 with saturation 1 and lightness 0.5
    // gives q = 1 and p = 0, and so the pixel (127, 255, 0).
    const FLOAT q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
    const FLOAT p = 2.0f * l - q;
    // Hues the routines make lie below 720; the channel step wraps once.
    const FLOAT h = std::fmod(fHue, 360.0f) / 360.0f;
    r = ChannelToByte(HueToRgb(p, q, h + 1.0f / 3.0f));
    g = ChannelToByte(HueToRgb(p, q, h));
    b = ChannelToByte(HueToRgb(p, q, h - 1.0f / 3.0f));
  }
  if (pR) *pR = r;
  if (pG) *pG = g;
  if (pB) *pB = b;
}

// Adds or subtracts a single turn, so the result is in range only for inputs from -360 to below
// 720.
void CColorMath::WrapHue(FLOAT* pHue) {
  if (!pHue) return;
  if (*pHue >= 360.0f) *pHue -= 360.0f;
  if (*pHue < 0.0f) *pHue += 360.0f;
}

// Bends the hues within 60 degrees of a range's centre: the centre moves by fAmount while both
// ends stay put, so neighbouring hues join without a jump. Around centre 120 with amount 30, 120
// becomes 150 and 150 becomes 165. Amounts beyond 60 either way would push hues past the ends.
// True means the hue lay in the range; a plain rotation returns false.
bool CColorMath::ShiftHue(INT nRange, FLOAT fAmount, FLOAT* pHue) {
  if (!pHue) return false;
  FLOAT hue = *pHue;
  if (nRange == kRangeRotation) {
    hue += fAmount;
    WrapHue(&hue);
    *pHue = hue;
    return false;
  }
  if (nRange < 1 || nRange > 6) return false;
  const FLOAT b = fAmount / 60.0f;
  const FLOAT c = kRangeCentre[nRange];
  if (nRange == kRangeRed) {
    if (!(hue < 60.0f || hue > 300.0f)) return false;
    // This range straddles 0, so its lower half is lifted by a full turn to continue the upper
    // one, and the result is wrapped afterwards. With amount 30, hue 20 is computed as 380, moves
    // to 400 and ends as 40.
    if (hue < 180.0f) {
      hue = (1.0f - b) * (hue + 360.0f) + 420.0f * b;
    } else {
      hue = (1.0f + b) * hue - 300.0f * b;
    }
    WrapHue(&hue);
  } else {
    if (!(std::fabs(hue - c) < 60.0f)) return false;
    if (hue > c) {
      hue = (1.0f - b) * hue + b * (c + 60.0f);
    } else {
      hue = (1.0f + b) * hue - b * (c - 60.0f);
    }
  }
  *pHue = hue;
  return true;
}

// The order matters because ranges overlap and each shift sees the previous result. With 30 for
// the ranges centred at 0 and 60, hue 30 first becomes 45 and then 67.5. The rotation comes last,
// so that it does not change which range a hue falls in.
void CColorMath::ApplyHueShifts(const FLOAT afAmount[7], const BYTE abEnable[7], FLOAT* pHue) {
  static constexpr INT kOrder[7] = {kRangeRed, kRangeYellow, kRangeGreen, kRangeCyan, kRangeBlue, kRangeMagenta,
                                    kRangeRotation};
  for (INT nRange : kOrder)
    if (abEnable[nRange]) ShiftHue(nRange, afAmount[nRange], pHue);
}

void CColorMath::AdjustGamma(FLOAT fAmount, FLOAT fFull, FLOAT* pValue) {
  if (!pValue) return;
  const FLOAT a = LimitAmount(fAmount);
  if (a == 100.0f) {
    *pValue = fFull;
    return;
  }
  if (a == -100.0f) {
    *pValue = 0.0f;
    return;
  }
  const double c = static_cast<double>(*pValue / fFull);
  const double x = static_cast<double>(a / 100.0f);
  // Negative amounts scale the value by a factor falling from 1 to 0, about 0.74 at -50. Positive
  // ones lift it by a power: at 50 the square root turns 64 of 255 into about 128. The small
  // addend can carry a full value slightly past fFull, so callers limit the result.
  const double r = x < 0.0 ? c * std::log10(10.0 + 9.0 * x) : std::pow(c + 0.000001, 1.0 - x);
  *pValue = fFull * static_cast<FLOAT>(r);
}

void CColorMath::AdjustLightness(FLOAT fAmount, FLOAT fFull, FLOAT* pValue) {
  if (!pValue) return;
  const FLOAT a = LimitAmount(fAmount);
  if (a == 100.0f) {
    *pValue = fFull;
    return;
  }
  if (a == -100.0f) {
    *pValue = 0.0f;
    return;
  }
  const FLOAT c = *pValue / fFull;
  const FLOAT x = a / 100.0f;
  // Darkening scales towards 0 and lightening moves towards full: 100 of 255 becomes 50 at -50 and
  // about 177 at 50.
  FLOAT d = x < 0.0f ? c * (1.0f + x) : c * (1.0f - x) + x;
  if (d > 1.0f) d = 1.0f;
  *pValue = fFull * d;
}

void CColorMath::AdjustContrast(FLOAT fAmount, FLOAT fFull, FLOAT* pValue) const {
  if (!pValue) return;
  // The callers' factors lie within about -1.51..1.51.
  const FLOAT a = std::isfinite(fAmount) ? std::clamp(fAmount, -2.0f, 2.0f) : 0.0f;
  const FLOAT d = *pValue / fFull;
  FLOAT dd;
  if (IsNewerModel()) {
    // The curve leaves 0, one half and 1 where they are. With a = 1, 0.25 drops to 0.1875 and 0.75
    // rises to 0.8125.
    dd = d < 0.5f ? d + a * d * (d - 0.5f) : d + a * (d - 0.5f) * (1.0f - d);
  } else {
    const FLOAT f = a / 2.0f;
    // Handled apart because the stretch below divides by 1 - a, which is zero here.
    if (a >= 1.0f) {
      dd = d >= 0.5f ? 1.0f : 0.0f;
    } else if (a > 0.0f) {
      // Cuts a / 2 off both ends and stretches the rest: with a = 0.5, values up to 0.25 become 0
      // and those above 0.75 become 1.
      if (d > 1.0f - f) {
        dd = 1.0f;
      } else if (d <= f) {
        dd = 0.0f;
      } else {
        dd = (d - f) / (1.0f - a);
      }
    } else {
      // Negative factors squeeze the range around the middle: -0.5 maps 0..1 to 0.25..0.75.
      dd = (1.0f + a) * d - f;
    }
  }
  *pValue = fFull * dd;
}

// With bInvert the curve works on 255 minus the byte and the result is turned back.
void CColorMath::AdjustChannel(INT nAmount, size_t count, size_t step, bool bInvert, BYTE* pRun) {
  if (!pRun) return;
  const FLOAT a = static_cast<FLOAT>(LimitInt(nAmount));
  for (size_t i = 0; i < count; ++i) {
    BYTE* p = pRun + i * step;
    FLOAT v = bInvert ? 255.0f - *p : static_cast<FLOAT>(*p);
    AdjustGamma(a, 255.0f, &v);
    v = std::clamp(v, 0.0f, 255.0f);
    *p = static_cast<BYTE>(static_cast<INT>(bInvert ? 255.0f - v : v));
  }
}

void CColorMath::AdjustChannels(const INT anAmount[3], size_t count, BYTE* pRun, size_t step) {
  if (!anAmount || !pRun) return;
  static constexpr size_t kOffset[3] = {2, 1, 0};  // red, green, blue
  for (int c = 0; c < 3; ++c)
    if (IsSet(anAmount[c])) AdjustChannel(anAmount[c], count, step, false, pRun + kOffset[c]);
}

void CColorMath::AdjustPixels(INT nLightness, INT nContrast, INT nSaturation, const HueAdjustment& hue, size_t count,
                              BYTE* pRun, size_t step) const {
  if (!pRun) return;
  nLightness = LimitInt(nLightness);
  nContrast = LimitInt(nContrast);
  nSaturation = LimitInt(nSaturation);
  const bool bLightness = IsSet(nLightness);
  const bool bContrast = IsSet(nContrast);
  const bool bSaturation = IsSet(nSaturation);
  const FLOAT fSelected = std::isfinite(hue.fSelected) ? std::clamp(hue.fSelected, -1.0f, 360.0f) : 180.0f;
  // The selected value gates all hue work: when it is neutral (180 after rounding) or -1, the
  // amounts in afValue are not looked at.
  const bool bHue = hue.nSelected != -1 && fSelected > -1.0f && static_cast<INT>(fSelected + 0.5f) != 180;

  INT table[256] = {};
  if (bContrast) {
    const FLOAT a = IsNewerModel() ? static_cast<FLOAT>(nContrast) * 384.0f / 25500.0f
                                   : static_cast<FLOAT>(nContrast) / 100.0f;
    for (INT i = 0; i < 256; ++i) {
      FLOAT v = static_cast<FLOAT>(i);
      AdjustContrast(a, 255.0f, &v);
      // Entries may lie outside 0..255; RoundToByte limits them at the end. The wide clamp only
      // keeps the conversion to INT defined.
      table[i] = static_cast<INT>(std::clamp(v, -1.0e6f, 1.0e6f));
    }
  }
  FLOAT afAmount[7] = {};
  BYTE abEnable[7] = {};
  if (bHue) {
    for (INT k = 0; k < 7; ++k) {
      // Encoded amounts: 0..360, non-finite ones "no change".
      const FLOAT e = std::isfinite(hue.afValue[k]) ? std::clamp(hue.afValue[k], -1.0f, 360.0f) : 180.0f;
      // 180 means no change. An encoded 270 is a rotation by 90 degrees at index 0, but a shift of
      // 30 at the others, whose amounts thus stay within about 60.
      afAmount[k] = k == 0 ? e - 180.0f : (e - 180.0f) / 3.0f;
      abEnable[k] = e > -0.5f ? 1 : 0;
    }
  }
  for (size_t i = 0; i < count; ++i) {
    BYTE* p = pRun + i * step;
    if (bHue || bSaturation) {
      FLOAT h = 0, s = 0, l = 0;
      RgbToHsl(p[2], p[1], p[0], &h, &s, &l);
      // Greys skip this step, so neither a hue shift nor more saturation can tint them.
      if (h != -1.0f) {
        if (bHue) ApplyHueShifts(afAmount, abEnable, &h);
        if (bSaturation) AdjustGamma(static_cast<FLOAT>(nSaturation), 1.0f, &s);
        HslToRgb(h, s, l, &p[2], &p[1], &p[0]);
      }
    }
    if (bLightness || bContrast) {
      for (int c = 0; c < 3; ++c) {
        FLOAT v = static_cast<FLOAT>(p[c]);
        if (bLightness) AdjustLightness(static_cast<FLOAT>(nLightness), 255.0f, &v);
        if (bContrast) {
          // The table is indexed by the value after lightness, so contrast builds on the lightened
          // or darkened channel.
          const INT idx = static_cast<INT>(std::clamp(v, 0.0f, 255.0f)) % 256;
          v = static_cast<FLOAT>(table[idx]);
        }
        p[c] = RoundToByte(v);
      }
    }
  }
}

// Maps one interval linearly onto another without limiting: from 0..100 to 0..255, 50 becomes
// 127.5 and 120 becomes 306. An empty input interval leaves the value as it is, avoiding a
// division by zero.
void CColorMath::MapRange(FLOAT fInLow, FLOAT fInHigh, FLOAT fOutLow, FLOAT fOutHigh, FLOAT* pValue) {
  if (!pValue || fInHigh == fInLow) return;
  const FLOAT s = (fOutHigh - fOutLow) / (fInHigh - fInLow);
  *pValue = s * *pValue + (fOutLow - s * fInLow);
}
