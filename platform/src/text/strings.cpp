// UTF-16 helpers, lstr* functions and UTF-8 conversion.
#include "platform/strings.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "no_coverage.h"
#include "platform/errors.h"
#include "strings_internal.h"

namespace zv {

// Picks the length by range and spreads the bits six per continuation byte: U+20AC becomes E2 82
// AC. The value itself is not checked, so the caller must pass a scalar value; EncodeUtf8 replaces
// lone surrogates before it calls this.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

namespace {

// Upper/lower pairs that sit at even/odd (or odd/even) neighbours.
struct PairRange {
  char16_t first, last;
  // Tells which parity is the capital. With true, 0x0100 is the capital of 0x0101; with false,
  // 0x0139 is the capital of 0x013A. Each range must hold whole pairs, or the step of one would
  // leave it.
  bool upperIsEven;
};
constexpr PairRange kPairRanges[] = {
    {0x0100, 0x012F, true}, {0x0132, 0x0137, true}, {0x0139, 0x0148, false}, {0x014A, 0x0177, true},
    {0x0179, 0x017E, false}, {0x0460, 0x0481, true}, {0x048A, 0x04BF, true},
};

}  // namespace

// Maps one UTF-16 unit to one unit, so the length of a string never changes and characters whose
// capital needs several units stay as they are. Surrogates match no range and pass through
// unchanged.
char16_t ToUpper(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
  // 0xF7 is the division sign and has no capital, although it lies among the letters.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
  // The capital of 0xFF lies outside Latin-1, so the offset of 0x20 cannot reach it.
  if (c == 0xFF) return 0x0178;
  for (const PairRange& r : kPairRanges) {
    if (c >= r.first && c <= r.last) {
      bool even = (c & 1) == 0;
      return even == r.upperIsEven ? c : static_cast<char16_t>(c - 1);
    }
  }
  // Final sigma shares its capital with ordinary sigma; the plain offset would give the unassigned
  // 0x03A2. The way back is therefore not exact: ToLower turns 0x03A3 into 0x03C3, not 0x03C2.
  if (c >= 0x03B1 && c <= 0x03C9) return c == 0x03C2 ? char16_t(0x03A3) : static_cast<char16_t>(c - 0x20);
  if (c == 0x03AC) return 0x0386;
  // The accented Greek letters lie at irregular distances from their capitals, hence the separate
  // offsets: 0x03AD - 0x25 is 0x0388, and 0x03CD - 0x3F below is 0x038E.
  if (c >= 0x03AD && c <= 0x03AF) return static_cast<char16_t>(c - 0x25);
  if (c == 0x03CC) return 0x038C;
  if (c == 0x03CD || c == 0x03CE) return static_cast<char16_t>(c - 0x3F);
  if (c >= 0x0430 && c <= 0x044F) return static_cast<char16_t>(c - 0x20);
  if (c >= 0x0450 && c <= 0x045F) return static_cast<char16_t>(c - 0x50);
  if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<char16_t>(c - 0x20);
  return c;
}

// Mirrors ToUpper range by range; a range changed in one must be changed in the other. StrCmpI,
// FindI and EqualsI all take their idea of equal letters from this function.
char16_t ToLower(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c;
  // 0xD7 is the multiplication sign, the counterpart of the 0xF7 exception in ToUpper.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 0x20);
  if (c == 0x0178) return 0xFF;
  for (const PairRange& r : kPairRanges) {
    if (c >= r.first && c <= r.last) {
      bool even = (c & 1) == 0;
      return even == r.upperIsEven ? static_cast<char16_t>(c + 1) : c;
    }
  }
  // 0x03A2 is an unassigned gap in the capitals; shifting it would produce final sigma.
  if (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) return static_cast<char16_t>(c + 0x20);
  if (c == 0x0386) return 0x03AC;
  if (c >= 0x0388 && c <= 0x038A) return static_cast<char16_t>(c + 0x25);
  if (c == 0x038C) return 0x03CC;
  if (c == 0x038E || c == 0x038F) return static_cast<char16_t>(c + 0x3F);
  if (c >= 0x0410 && c <= 0x042F) return static_cast<char16_t>(c + 0x20);
  if (c >= 0x0400 && c <= 0x040F) return static_cast<char16_t>(c + 0x50);
  if (c >= 0xFF21 && c <= 0xFF3A) return static_cast<char16_t>(c + 0x20);
  return c;
}

std::u16string ToUpper(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) c = ToUpper(c);
  return out;
}

std::u16string ToLower(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) c = ToLower(c);
  return out;
}

size_t StrLen(const char16_t* s) {
  if (s == nullptr) return 0;
  size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

// The limit is tested before the unit is read, so an unterminated buffer of max units is never
// read past its end; the result is then max.
size_t StrLenN(const char16_t* s, size_t max) {
  if (s == nullptr) return 0;
  size_t n = 0;
  while (n < max && s[n] != 0) ++n;
  return n;
}

// Truncates to fit and terminates whenever there is room for at least one unit. With capacity 5
// and 7 units of source, 4 are copied and the result is false. False can therefore mean either a
// shortened copy or no destination at all.
bool StrCopy(char16_t* dst, size_t capacity, std::u16string_view src) {
  if (dst == nullptr || capacity == 0) return false;
  size_t n = src.size() < capacity - 1 ? src.size() : capacity - 1;
  // memmove lets src be a view into dst itself. The size test keeps a possibly null data pointer
  // of an empty view away from it.
  if (n > 0) std::memmove(dst, src.data(), n * sizeof(char16_t));
  dst[n] = 0;
  return n == src.size();
}

// Works like the view overload but stops at the source's terminator, so it never reads more than
// capacity units of a long source. A null source counts as an empty string and gives true.
bool StrCopy(char16_t* dst, size_t capacity, const char16_t* src) {
  if (dst == nullptr || capacity == 0) return false;
  size_t n = 0;
  if (src != nullptr) {
    while (n + 1 < capacity && src[n] != 0) {
      dst[n] = src[n];
      ++n;
    }
  }
  // This must be read before the terminator is written: if src and dst are the same buffer, the
  // write would zero the very unit tested here and a cut would look complete.
  bool complete = src == nullptr || src[n] == 0;
  dst[n] = 0;
  return complete;
}

// Orders by code unit value, not by code point or language: a surrogate pair sorts before U+E000
// and above. The result is reduced to -1, 0 or 1.
int StrCmp(std::u16string_view a, std::u16string_view b) {
  int r = a.compare(b);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Compares the lower-case forms by unit value, and a string that is a prefix of the other comes
// first. Folding to lower case matters for the order: '_' (0x5F) sorts before 'a' (0x61), whereas
// with capitals it would follow 'Z' (0x5A).
int StrCmpI(std::u16string_view a, std::u16string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    char16_t x = ToLower(a[i]), y = ToLower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Characters the same, or both plain ASCII, need no case table: most names
// compared (classes, properties, keys) are ASCII and differ early.
bool EqualsI(std::u16string_view a, std::u16string_view b) {
  // Case mapping keeps the length, so strings of different length can never be equal.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char16_t x = a[i], y = b[i];
    if (x == y) continue;
    if (x < 0x80 && y < 0x80) {
      const char16_t lx = (x >= u'A' && x <= u'Z') ? static_cast<char16_t>(x + 0x20) : x;
      const char16_t ly = (y >= u'A' && y <= u'Z') ? static_cast<char16_t>(y + 0x20) : y;
      if (lx != ly) return false;
      continue;
    }
    // Reached only when the units differ and at least one is not ASCII. The answer must agree with
    // StrCmpI returning 0.
    if (ToLower(x) != ToLower(y)) return false;
  }
  return true;
}

size_t Find(std::u16string_view hay, std::u16string_view needle, size_t from) { return hay.find(needle, from); }

size_t FindI(std::u16string_view hay, std::u16string_view needle, size_t from) {
  // Testing from first keeps the subtraction from wrapping around. An empty needle passes and is
  // found at from, even when from is the end of hay.
  if (from > hay.size() || needle.size() > hay.size() - from) return std::u16string_view::npos;
  // Tries each position in turn, so the work can grow with the product of both lengths.
  for (size_t i = from; i + needle.size() <= hay.size(); ++i) {
    if (StrCmpI(hay.substr(i, needle.size()), needle) == 0) return i;
  }
  return std::u16string_view::npos;
}

std::u16string U16(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

// Never fails: a lone surrogate comes out as U+FFFD, because the encoder is called without strict.
std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  detail::EncodeUtf8(s, out, false);
  return out;
}

void AppendUtf16AsUtf8(std::string& out, std::u16string_view s) { detail::EncodeUtf8(s, out, false); }

// Never fails: malformed bytes come out as U+FFFD.
std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  detail::DecodeUtf8(s, out, false);
  return out;
}

std::u16string MultiByteToU16(UINT codePage, std::string_view s) {
  std::u16string out;
  // Without strict only an unavailable code page can fail, so an empty result from non-empty input
  // means that.
  if (detail::DecodeCodePage(codePage, s, out, false) != detail::Conv::Ok) out.clear();
  return out;
}

// Characters the code page lacks become '?' and set usedDefault. With UTF-8 it stays false, even
// when a lone surrogate was replaced.
std::string U16ToMultiByte(UINT codePage, std::u16string_view s, bool* usedDefault) {
  std::string out;
  bool used = false;
  if (detail::EncodeCodePage(codePage, s, out, false, {}, &used) != detail::Conv::Ok) out.clear();
  if (usedDefault) *usedDefault = used;
  return out;
}

namespace detail {

namespace {

static_assert(std::endian::native == std::endian::little, "the four-byte steps read little-endian units");
// Widens n ASCII bytes into UTF-16 units, four at a time.
void WidenAscii(const unsigned char* from, size_t n, char16_t* to) {
  size_t k = 0;
  for (; k + 4 <= n; k += 4) {
    uint32_t four;
    // memcpy is used because the input may start at any address, which a direct 32-bit read would
    // not allow. Bytes 41 42 43 44 become the units 0041 0042 0043 0044.
    std::memcpy(&four, from + k, sizeof four);
    // Little-endian: byte j becomes unit j.
    const uint64_t units = (four & 0xFFull) | ((four & 0xFF00ull) << 8) | ((four & 0xFF0000ull) << 16) |
                           ((four & 0xFF000000ull) << 24);
    std::memcpy(to + k, &units, sizeof units);
  }
  for (; k < n; ++k) to[k] = static_cast<char16_t>(from[k]);
}

}  // namespace

// Appends to out and keeps what is already there. With strict the first bad sequence returns
// false, and the text decoded before it remains in out; without strict each bad sequence becomes
// one U+FFFD and the result is true.
bool DecodeUtf8(std::string_view in, std::u16string& out, bool strict) {
  // One unit per byte is enough: a four-byte sequence yields two units and every other sequence
  // one.
  out.reserve(out.size() + in.size());
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  size_t n = in.size(), i = 0;
  while (i < n) {
    unsigned b0 = p[i];
    if (b0 < 0x80) {
      // A run of ASCII bytes is widened in one step, found and widened
      // several bytes at a time (texts are mostly long ASCII runs).
      size_t end = i + 1;
      for (uint64_t eight; end + 8 <= n; end += 8) {
        std::memcpy(&eight, p + end, sizeof eight);
        // A set top bit marks a non-ASCII byte somewhere in the eight; the byte loop after this
        // finds exactly where.
        if (eight & 0x8080808080808080ull) break;
      }
      while (end < n && p[end] < 0x80) ++end;
      const size_t at = out.size();
      out.resize(at + (end - i));
      WidenAscii(p + i, end - i, &out[at]);
      i = end;
      continue;
    }
    size_t need;       // continuation bytes
    unsigned lo = 0x80, hi = 0xBF;  // range of the first continuation byte
    uint32_t cp;
    // C0 and C1 could only start overlong forms of ASCII, so they fall through to the invalid
    // branch, as do stray continuation bytes and F5 to FF.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      need = 1;
      cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      need = 2;
      cp = b0 & 0x0F;
      // Smaller second bytes would encode values below 0x800, which have a shorter form. F0 needs
      // 0x90 for the same reason, to reach 0x10000.
      if (b0 == 0xE0) lo = 0xA0;
      if (b0 == 0xED) hi = 0x9F;  // no encoded surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      need = 3;
      cp = b0 & 0x07;
      if (b0 == 0xF0) lo = 0x90;
      // F4 90 would already be 0x110000, past the last code point.
      if (b0 == 0xF4) hi = 0x8F;
    } else {
      if (strict) return false;
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    size_t k = 1;
    for (; k <= need; ++k) {
      // The input ends inside a sequence; k stays at or below need, so it is treated like a bad
      // byte.
      if (i + k >= n) break;
      unsigned b = p[i + k];
      unsigned l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
      if (b < l || b > h) break;
      // E2 82 AC builds up as 0x2, then 0x82, then 0x20AC.
      cp = (cp << 6) | (b & 0x3F);
    }
    if (k <= need) {  // a maximal invalid subpart of k bytes
      if (strict) return false;
      out.push_back(0xFFFD);
      // Skips only the bytes that fitted. In E2 82 41 the first two give one U+FFFD and 41 is then
      // read as 'A', so a broken sequence never swallows the character after it.
      i += k;
      continue;
    }
    if (cp >= 0x10000) {
      // Splits the value into a surrogate pair: 0x1F600 leaves 0xF600, whose top ten bits give
      // D83D and low ten bits DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += need + 1;
  }
  return true;
}

namespace {

// The end of the run of ASCII units that goes on at from, four units at a
// time while all four are ASCII.
ZV_NO_COVERAGE size_t AsciiRunEnd(std::u16string_view in, size_t from) {
  const char16_t* src = in.data();
  const size_t n = in.size();
  size_t end = from;
  while (end + 4 <= n) {
    uint64_t four;
    std::memcpy(&four, src + end, sizeof four);
    // The mask covers the bits that any unit of 0x80 or more must have set, in all four units at
    // once.
    if (four & 0xFF80FF80FF80FF80ull) break;
    end += 4;
  }
  while (end < n && src[end] < 0x80) ++end;
  return end;
}

// n ASCII units as bytes, four at a time.
ZV_NO_COVERAGE void NarrowAscii(const char16_t* src, size_t n, char* d) {
  size_t k = 0;
  for (; k + 4 <= n; k += 4, d += 4) {
    uint64_t four;
    std::memcpy(&four, src + k, sizeof four);
    // Little-endian units: each unit's low byte is its character.
    const uint32_t bytes = static_cast<uint32_t>((four & 0xFF) | ((four >> 8) & 0xFF00) | ((four >> 16) & 0xFF0000) |
                                                 ((four >> 24) & 0xFF000000));
    std::memcpy(d, &bytes, sizeof bytes);
  }
  // d has moved along with k, so it already points at the place for the first leftover unit.
  for (; k < n; ++k) *d++ = static_cast<char>(src[k]);
}

}  // namespace

// The counterpart of DecodeUtf8 with the same contract: it appends, and with strict it stops at
// the first lone surrogate, leaving the earlier output in place.
bool EncodeUtf8(std::u16string_view in, std::string& out, bool strict) {
  static_assert(std::endian::native == std::endian::little, "the four-unit steps read little-endian units");
  out.reserve(out.size() + in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    // A run of ASCII goes over in one step, a byte per unit, four units at
    // a time while all four are ASCII.
    if (in[i] < 0x80) {
      const size_t end = AsciiRunEnd(in, i + 1);
      const size_t at = out.size();
      out.resize(at + (end - i));
      NarrowAscii(in.data() + i, end - i, out.data() + at);
      // The loop's own increment then moves on to end.
      i = end - 1;
      continue;
    }
    uint32_t c = in[i];
    if (c >= 0xD800 && c <= 0xDFFF) {
      if (c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
        // Joins the pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra increment
        // skips the low half, which would otherwise be taken for a lone surrogate.
        c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
        ++i;
      } else {
        if (strict) return false;
        c = 0xFFFD;
      }
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    AppendUtf8(out, c);
  }
  return true;
}

}  // namespace detail
}  // namespace zv

// ---------------------------------------------------------------------------
// lstr*

namespace {

// Word-sort order: letters compare without case first; case decides only
// between strings equal apart from it, lower case first.
int WordCompare(std::u16string_view a, std::u16string_view b) {
  int r = zv::StrCmpI(a, b);
  if (r != 0) return r;
  // StrCmpI returned 0, so both strings have the same length and b[i] is in range.
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) {
      bool aLower = zv::ToUpper(a[i]) != a[i];
      return aLower ? -1 : 1;
    }
  }
  return 0;
}

// Lets the comparisons treat null as an empty string, which sorts before any other text.
std::u16string_view View(LPCWSTR s) { return s ? std::u16string_view(s) : std::u16string_view(); }

std::u16string AnsiToU16(LPCSTR s) { return s ? zv::MultiByteToU16(CP_ACP, s) : std::u16string(); }

template <class C>
C* CopyN(C* dst, const C* src, int maxLength) {
  // maxLength counts the terminator, so 5 copies at most 4 characters. With 0 or less nothing is
  // written, not even a terminator.
  if (dst == nullptr || maxLength <= 0) return dst;
  int i = 0;
  if (src != nullptr) {
    for (; i < maxLength - 1 && src[i] != 0; ++i) dst[i] = src[i];
  }
  dst[i] = 0;
  return dst;
}

template <class C>
C* Copy(C* dst, const C* src) {
  // No size is known here, so dst must have room for src and its terminator. A null src leaves dst
  // an empty string.
  if (dst == nullptr) return nullptr;
  size_t i = 0;
  if (src != nullptr) {
    for (; src[i] != 0; ++i) dst[i] = src[i];
  }
  dst[i] = 0;
  return dst;
}

template <class C>
C* Cat(C* dst, const C* src) {
  if (dst == nullptr) return nullptr;
  C* end = dst;
  while (*end != 0) ++end;
  // Copy overwrites the old terminator and writes a new one; with a null src it only rewrites the
  // old one, leaving dst unchanged.
  Copy(end, src);
  return dst;
}

}  // namespace

// Counts UTF-16 units, so a surrogate pair counts as 2.
int lstrlenW(LPCWSTR lpString) { return static_cast<int>(zv::StrLen(lpString)); }
LPWSTR lstrcpyW(LPWSTR lpString1, LPCWSTR lpString2) { return Copy(lpString1, lpString2); }
LPWSTR lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength) {
  return CopyN(lpString1, lpString2, iMaxLength);
}
LPWSTR lstrcatW(LPWSTR lpString1, LPCWSTR lpString2) { return Cat(lpString1, lpString2); }
int lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2) { return WordCompare(View(lpString1), View(lpString2)); }
int lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2) { return zv::StrCmpI(View(lpString1), View(lpString2)); }

int lstrlenA(LPCSTR lpString) { return lpString ? static_cast<int>(std::strlen(lpString)) : 0; }
LPSTR lstrcpyA(LPSTR lpString1, LPCSTR lpString2) { return Copy(lpString1, lpString2); }
LPSTR lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength) {
  return CopyN(lpString1, lpString2, iMaxLength);
}
LPSTR lstrcatA(LPSTR lpString1, LPCSTR lpString2) { return Cat(lpString1, lpString2); }
int lstrcmpA(LPCSTR lpString1, LPCSTR lpString2) {
  // Comparing as UTF-16 gives non-ASCII letters the same case rules as lstrcmpW. The temporary
  // strings live until the call returns, so the views into them stay valid.
  return WordCompare(AnsiToU16(lpString1), AnsiToU16(lpString2));
}
int lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2) {
  return zv::StrCmpI(AnsiToU16(lpString1), AnsiToU16(lpString2));
}

LPWSTR CharNextW(LPCWSTR lpsz) {
  if (lpsz == nullptr) return nullptr;
  // Stays on the terminator, so a loop cannot step past the end. It moves by one unit, so a
  // surrogate pair takes two calls.
  return const_cast<LPWSTR>(*lpsz ? lpsz + 1 : lpsz);
}
