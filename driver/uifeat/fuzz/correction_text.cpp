// The colour correction values dialog's and the halftone dialog's text
// checks over arbitrary text: the class of a chromaticity text and the
// fixed-point reading, the halftone number check and the spin steps. Every
// accepted chromaticity text gives 0 to 9999 thousandths, and a gamma read
// as tenths is never negative; no text reads past its six characters. A
// halftone number is digits with at most one point (the angle with a
// leading minus) and its value is finite; incomplete texts are the empty
// one, a lone point and, for the angle, a lone minus.
#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <string>

#include "uifeat/color_correct_setting_dlg.h"
#include "uifeat/halftone_dlg.h"

namespace {
void Check(bool b) {
  if (!b) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The boxes hold at most 6 characters; two bytes a character.
  char16_t text[7] = {};
  const size_t n = std::min<size_t>(size / 2, 6);
  for (size_t i = 0; i < n; ++i) text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  namespace cc = zv::uifeat::correction;
  const int cls = cc::ClassifyText(text);
  Check(cls >= 0 && cls <= 2);
  const long five = cc::ParseFixed(text, 5);
  const long three = cc::ParseFixed(text, 3);
  Check(five >= 0 && three >= 0 && five <= 999999999 && three <= 999999999);
  if (cls == 0) Check(five <= 9999);
  if (cls == 2) Check(five == 0);

  namespace ht = zv::uifeat::halftone;
  const std::u16string t(text);
  for (const bool bAngle : {false, true}) {
    const int r = ht::CheckNumberText(text, bAngle);
    Check(r >= 0 && r <= 2);
    if (r == 2) Check(t.empty() || t == u"." || (bAngle && t == u"-"));
    if (r != 1) continue;
    size_t i = bAngle && t[0] == u'-' ? 1 : 0;
    int points = 0, digits = 0;
    for (; i < t.size(); ++i) {
      if (t[i] == u'.') {
        ++points;
      } else {
        Check(t[i] >= u'0' && t[i] <= u'9');
        ++digits;
      }
    }
    Check(points <= 1 && digits >= 1);
    std::string narrow(t.begin(), t.end());
    const float v = static_cast<float>(std::atof(narrow.c_str()));
    Check(std::isfinite(v));
    const float limited = bAngle ? std::clamp(v, -180.0f, 180.0f) : std::clamp(v, 2.0f, 999.9f);
    const int d = size ? static_cast<int8_t>(data[0]) : 1;
    const float stepped = ht::SpinStep(limited, d);
    Check(std::isfinite(stepped) && std::fabs(stepped - limited) <= std::abs(d) / 10.0f + 1.0f);
  }
  return 0;
}
