// The colour correction values dialog's text checks over arbitrary text:
// the class of a chromaticity text and the fixed-point reading. Every
// accepted chromaticity text gives 0 to 9999 thousandths, and a gamma read
// as tenths is never negative; no text reads past its six characters.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "uifeat/color_correct_setting_dlg.h"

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
  return 0;
}
