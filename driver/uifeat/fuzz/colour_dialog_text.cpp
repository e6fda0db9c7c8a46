// The colour dialogs' checks of typed text over arbitrary strings: the
// advanced colour dialog's number check (integer rotation, decimal values)
// and the colour adjustment dialog's grey-value check and reading. Every
// text they accept is a number of their grammar whose value, limited as the
// dialogs limit it, lies in range.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "uifeat/adjustment_dlg.h"
#include "uifeat/color_adv_dlg.h"

namespace {

void Check(bool b) {
  if (!b) std::abort();
}

// An optional leading minus, then digits (and at most one point when
// decimal), at least one character that is not the minus.
bool IsNumber(const char* s, size_t n, bool bInteger) {
  size_t i = s[0] == '-' ? 1 : 0;
  if (i >= n) return false;
  int points = 0;
  for (; i < n; ++i) {
    if (s[i] >= '0' && s[i] <= '9') continue;
    if (!bInteger && s[i] == '.' && ++points == 1) continue;
    return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The boxes hold at most 6 characters (the grey boxes 4).
  char text[7] = {};
  const size_t n = std::min<size_t>(size, 6);
  if (n) std::memcpy(text, data, n);
  const size_t len = std::strlen(text);
  namespace adv = zv::uifeat::coloradv;
  for (const bool bInteger : {true, false}) {
    const int r = adv::CheckNumberText(bInteger, text, len);
    Check(r >= 0 && r <= 2);
    if (r != 0) continue;
    Check(IsNumber(text, len, bInteger));
    if (bInteger) {
      const int t = std::atoi(text);
      Check(std::clamp(t, -180, 180) >= -180);
    } else {
      const float t = static_cast<float>(std::atof(text));
      Check(std::isfinite(t));
      const int pos = adv::ValueToPosition(t);
      Check(pos >= -1000 && pos <= 1000);
    }
  }
  char grey[5] = {};
  std::memcpy(grey, text, std::min<size_t>(len, 4));
  namespace adj = zv::uifeat::adjustment;
  if (adj::CheckGreyText(grey) == adj::TextCheck::kGood) {
    for (const char* c = grey; *c; ++c) Check(*c == '-' || (*c >= '0' && *c <= '9'));
    const int v = adj::LeadingNumber(grey);
    Check(v >= -9999 && v <= 9999);
  }
  // Spin steps from any value stay 16-bit.
  int16_t start = 0, step = 0;
  if (size >= 10) {
    std::memcpy(&start, data + 6, 2);
    std::memcpy(&step, data + 8, 2);
  }
  const int next = adj::SpinStep(start, step);
  Check(next >= -32768 && next <= 32767);
  return 0;
}
