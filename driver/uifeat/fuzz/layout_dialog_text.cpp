// The Layout dialogs' readers of typed text (gutter widths and poster
// overlaps) over arbitrary texts, both units, point and comma languages,
// typing and final reads and any current value: every value they leave is
// the old value or lies within the limits, and the shown text of any value
// fits the edit.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_input.h"
#include "layout/dialogs/gutter_dlg.h"
#include "layout/dialogs/poster_dlg.h"

namespace {

using uifeatfuzz::Take;

void Check(bool b) {
  if (!b) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* p = data;
  size_t n = size;
  const uint8_t flags = Take<uint8_t>(p, n);
  const int32_t start = Take<int32_t>(p, n);
  const bool bMm = flags & 1, bComma = flags & 2, bTyping = flags & 4;
  // The rest is the text, two bytes a character.
  const size_t cch = n / 2;
  char16_t text[64] = {};
  const size_t used = cch < 64 ? cch : 64;
  if (used) std::memcpy(text, p, used * 2);

  {
    namespace g = zv::uifeat::gutter;
    const int32_t lo = bMm ? 50 : 20, hi = bMm ? 254 : 100;
    int32_t v = start;
    const g::ParseResult r = g::ParseGutterText(text, used, bTyping ? g::ParseMode::kTyping : g::ParseMode::kFinal,
                                                bMm, bComma, lo, hi, &v);
    if (r == g::ParseResult::kValid) Check(v >= lo && v <= hi);
    Check(v == start || (v >= lo && v <= hi));
    char16_t shown[8];
    g::FormatGutterValue(start, bMm, bComma ? u',' : u'.', shown);
    Check(std::char_traits<char16_t>::length(shown) <= 5);
  }
  {
    namespace ps = zv::uifeat::poster;
    const int32_t hi = bMm ? ps::kMaxOverlapMm : ps::kMaxOverlapInch;
    int32_t v = start;
    const INT r = ps::ParseOverlapText(text, used, bTyping ? ps::kParseChange : ps::kParseKillFocus, bMm, bComma, 0, hi,
                                       &v);
    Check(r >= 0 && r <= 2);
    if (r == 1) Check(v >= 0 && v <= hi);
    Check(v == start || (v >= 0 && v <= hi));
    char16_t shown[8];
    ps::FormatOverlapValue(start, bMm, bComma ? u',' : u'.', shown);
    Check(std::char_traits<char16_t>::length(shown) <= 7);
  }
  return 0;
}
