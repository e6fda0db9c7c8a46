// CColorMath: the pixel routines of the newer colour-adjustment engine, as
// the colour preview reproduces it on a sample picture. They work in place
// on runs of 8-bit blue, green, red elements (step 3 for the pixels of a
// 24-bit picture, step 4 for colour-table entries, whose fourth byte is never
// touched) and on HSL values with hue in degrees.
//
// Amounts of lightness, contrast, saturation and channel balance are
// integers -100..100; 0 and the marker -101 mean "not set" (the step is
// skipped). Amounts beyond -100..100 are limited to it before use.
#pragma once

#include <cstddef>

#include "platform/types.h"

class CColorMath {
 public:
  // The "not set" marker of an amount, beside 0.
  static constexpr INT kAmountOff = -101;

  // The hue settings of AdjustPixels. Encoded amounts lie in 0..360, 180
  // meaning no change: [0] the rotation (e - 180 degrees), [1]..[6] the
  // shifts of the hue ranges 1..6 ((e - 180) / 3 degrees); a value at or
  // below -0.5 disables its range.
  struct HueAdjustment {
    INT nSelected = -1;    // -1 none, 0 the rotation, 1..6 a hue range
    FLOAT fSelected = 180.0f;
    FLOAT afValue[7] = {180.0f, 180.0f, 180.0f, 180.0f, 180.0f, 180.0f, 180.0f};
  };

  // Hue ranges: 1 red (centre 0), 2 green (120), 3 blue (240), 4 cyan
  // (180), 5 magenta (300), 6 yellow (60); 0 is the rotation.
  static constexpr INT kRangeRotation = 0;
  static constexpr INT kRangeRed = 1;
  static constexpr INT kRangeGreen = 2;
  static constexpr INT kRangeBlue = 3;
  static constexpr INT kRangeCyan = 4;
  static constexpr INT kRangeMagenta = 5;
  static constexpr INT kRangeYellow = 6;

  CColorMath() = default;
  ~CColorMath() { SetModelClass(0, 0); }

  void SetModelClass(INT nDeviceClass, INT nModelFamily) {
    m_nDeviceClass = nDeviceClass;
    m_nModelFamily = nModelFamily;
  }
  INT DeviceClass() const { return m_nDeviceClass; }
  INT ModelFamily() const { return m_nModelFamily; }
  // Models of the newer contrast formula: class 2 from family 28, class 1
  // from 33, class 3 from 30.
  static bool IsNewerModel(INT nDeviceClass, INT nModelFamily);
  bool IsNewerModel() const { return IsNewerModel(m_nDeviceClass, m_nModelFamily); }

  // Hue 0..<360 (-1 for a grey), saturation and lightness 0..1.
  static void RgbToHsl(BYTE r, BYTE g, BYTE b, FLOAT* pHue, FLOAT* pSat, FLOAT* pLight);
  static FLOAT HueToRgb(FLOAT p, FLOAT q, FLOAT t);
  static void HslToRgb(FLOAT fHue, FLOAT fSat, FLOAT fLight, BYTE* pR, BYTE* pG, BYTE* pB);
  // One step of 360 down, then one up.
  static void WrapHue(FLOAT* pHue);
  // Range 0 rotates by fAmount degrees (false); ranges 1..6 shift a hue
  // inside the range (true) so that its centre moves by fAmount degrees and
  // its ends stay; outside the range the hue is left (false).
  static bool ShiftHue(INT nRange, FLOAT fAmount, FLOAT* pHue);
  // The enabled range shifts in the order red, yellow, green, cyan, blue,
  // magenta, then the rotation.
  static void ApplyHueShifts(const FLOAT afAmount[7], const BYTE abEnable[7], FLOAT* pHue);
  static void AdjustGamma(FLOAT fAmount, FLOAT fFull, FLOAT* pValue);
  static void AdjustLightness(FLOAT fAmount, FLOAT fFull, FLOAT* pValue);
  void AdjustContrast(FLOAT fAmount, FLOAT fFull, FLOAT* pValue) const;
  static void AdjustChannel(INT nAmount, size_t count, size_t step, bool bInvert, BYTE* pRun);
  // Amounts {red, green, blue}.
  static void AdjustChannels(const INT anAmount[3], size_t count, BYTE* pRun, size_t step);
  void AdjustPixels(INT nLightness, INT nContrast, INT nSaturation, const HueAdjustment& hue, size_t count,
                    BYTE* pRun, size_t step) const;
  static void MapRange(FLOAT fInLow, FLOAT fInHigh, FLOAT fOutLow, FLOAT fOutHigh, FLOAT* pValue);

  // An amount as the routines use it: -100..100, non-finite values 0.
  static FLOAT LimitAmount(FLOAT f);

 private:
  INT m_nDeviceClass = 0;
  INT m_nModelFamily = 0;
};
