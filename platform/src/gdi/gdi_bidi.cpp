// Right-to-left reading order (ETO_RTLREADING, TA_RTLREADING): the line is a
// right-to-left paragraph of the Unicode bidirectional algorithm (FriBidi
// resolves its levels and reorders it), so Latin words and numbers keep
// their own order inside it while the line runs from the right, and
// mirrored characters (brackets) take their mirrored form where they stand
// on a right-to-left level.
#include <fribidi.h>

#include <climits>

#include "gdi/gdi_textout.h"

namespace zv::gdi {

bool RightToLeftVisualOrder(const char16_t* s, size_t n, const INT* lpDx, bool dxPairs, std::u16string* out,
                            std::vector<INT>* outDx) {
  out->clear();
  outDx->clear();
  if (n == 0) return true;
  if (!s || n > static_cast<size_t>(INT_MAX / 2)) return false;
  // The code points with the code units each one takes (a surrogate pair
  // stays one character).
  std::vector<FriBidiChar> chars;
  std::vector<size_t> firstUnit;
  chars.reserve(n);
  firstUnit.reserve(n + 1);
  for (size_t i = 0; i < n; ++i) {
    firstUnit.push_back(i);
    char32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    chars.push_back(static_cast<FriBidiChar>(c));
  }
  firstUnit.push_back(n);
  const auto len = static_cast<FriBidiStrIndex>(chars.size());
  std::vector<FriBidiCharType> types(chars.size());
  std::vector<FriBidiBracketType> brackets(chars.size());
  std::vector<FriBidiLevel> levels(chars.size(), 0);
  fribidi_get_bidi_types(chars.data(), len, types.data());
  fribidi_get_bracket_types(chars.data(), len, types.data(), brackets.data());
  FriBidiParType direction = FRIBIDI_PAR_RTL;
  if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), len, &direction, levels.data()))
    return false;
  // map[k]: the character seen at the k-th place from the left.
  std::vector<FriBidiStrIndex> map(chars.size());
  for (FriBidiStrIndex k = 0; k < len; ++k) map[static_cast<size_t>(k)] = k;
  if (!fribidi_reorder_line(FRIBIDI_FLAG_REORDER_NSM, types.data(), len, 0, direction, levels.data(), nullptr,
                            map.data()))
    return false;
  out->reserve(n);
  const size_t stride = dxPairs ? 2 : 1;
  if (lpDx) outDx->reserve(n * stride);
  for (FriBidiStrIndex k = 0; k < len; ++k) {
    const auto i = static_cast<size_t>(map[static_cast<size_t>(k)]);
    FriBidiChar mirrored = 0;
    if (FRIBIDI_LEVEL_IS_RTL(levels[i]) && fribidi_get_mirror_char(chars[i], &mirrored) && mirrored < 0x10000 &&
        firstUnit[i + 1] - firstUnit[i] == 1) {
      out->push_back(static_cast<char16_t>(mirrored));
    } else {
      out->append(s + firstUnit[i], s + firstUnit[i + 1]);
    }
    if (lpDx) outDx->insert(outDx->end(), lpDx + firstUnit[i] * stride, lpDx + firstUnit[i + 1] * stride);
  }
  return true;
}

}  // namespace zv::gdi
