// Address texts as the system's parsers read them.
#include "platform/ip_text.h"

#include <cstdint>

namespace zv::iptext {

namespace {

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// One number of a loose IPv4 text; false when it does not start with a digit
// or passes 32 bits.
bool LooseNumber(std::u16string_view t, size_t* pos, uint64_t* value) {
  size_t i = *pos;
  if (i >= t.size() || t[i] < u'0' || t[i] > u'9') return false;
  unsigned base = 10;
  if (t[i] == u'0') {
    base = 8;
    if (i + 1 < t.size() && (t[i + 1] == u'x' || t[i + 1] == u'X')) {
      if (i + 2 >= t.size() || HexValue(t[i + 2]) < 0) return false;
      base = 16;
      i += 2;
    }
  }
  uint64_t v = 0;
  for (; i < t.size(); ++i) {
    int d = HexValue(t[i]);
    if (d < 0 || static_cast<unsigned>(d) >= base) break;
    v = v * base + static_cast<unsigned>(d);
    if (v > 0xFFFFFFFFu) return false;
  }
  *pos = i;
  *value = v;
  return true;
}

}  // namespace

bool ParseIpv4Prefix(std::u16string_view t, bool strict, std::array<BYTE, 4>* pAddr, size_t* pUsed) {
  uint64_t parts[4] = {};
  size_t count = 0, i = 0;
  bool ok = false;
  for (;;) {
    size_t start = i;
    if (strict) {
      uint32_t v = 0;
      size_t digits = 0;
      while (i < t.size() && t[i] >= u'0' && t[i] <= u'9' && digits < 4) {
        v = v * 10 + static_cast<uint32_t>(t[i] - u'0');
        ++i;
        ++digits;
      }
      if (digits == 0 || digits > 3 || v > 255) {
        i = start;
        break;
      }
      parts[count++] = v;
    } else {
      uint64_t v = 0;
      if (!LooseNumber(t, &i, &v)) {
        i = start;
        break;
      }
      parts[count++] = v;
    }
    if (count == 4 || i >= t.size() || t[i] != u'.') {
      ok = true;
      break;
    }
    ++i;  // the dot
  }
  if (pUsed) *pUsed = i;
  if (!ok || (strict && count != 4)) return false;
  // The last part fills the bytes the others left.
  const uint64_t lastMax = count == 1 ? 0xFFFFFFFFu : count == 2 ? 0xFFFFFFu : count == 3 ? 0xFFFFu : 0xFFu;
  for (size_t k = 0; k + 1 < count; ++k)
    if (parts[k] > 255) return false;
  if (parts[count - 1] > lastMax) return false;
  uint32_t value = 0;
  for (size_t k = 0; k + 1 < count; ++k) value |= static_cast<uint32_t>(parts[k]) << (24 - 8 * k);
  value |= static_cast<uint32_t>(parts[count - 1]);
  std::array<BYTE, 4> out = {static_cast<BYTE>(value >> 24), static_cast<BYTE>(value >> 16),
                             static_cast<BYTE>(value >> 8), static_cast<BYTE>(value)};
  if (pAddr) *pAddr = out;
  return true;
}

bool ParseIpv6Prefix(std::u16string_view t, std::array<BYTE, 16>* pAddr, size_t* pUsed) {
  uint16_t groups[8] = {};
  int count = 0, gap = -1;
  size_t i = 0;
  bool ok = true;
  if (t.size() >= 2 && t[0] == u':' && t[1] == u':') {
    gap = 0;
    i = 2;
  } else if (!t.empty() && t[0] == u':') {
    ok = false;
  }
  while (ok && count < 8 && i < t.size()) {
    // A dotted IPv4 tail takes the last two groups.
    if (count <= 6) {
      size_t j = i;
      while (j < t.size() && t[j] >= u'0' && t[j] <= u'9') ++j;
      if (j > i && j < t.size() && t[j] == u'.') {
        std::array<BYTE, 4> v4{};
        size_t used = 0;
        if (!ParseIpv4Prefix(t.substr(i), true, &v4, &used)) {
          ok = false;
          break;
        }
        groups[count++] = static_cast<uint16_t>(v4[0] << 8 | v4[1]);
        groups[count++] = static_cast<uint16_t>(v4[2] << 8 | v4[3]);
        i += used;
        break;
      }
    }
    size_t digits = 0;
    uint32_t v = 0;
    while (i + digits < t.size() && HexValue(t[i + digits]) >= 0 && digits < 5) {
      v = v << 4 | static_cast<uint32_t>(HexValue(t[i + digits]));
      ++digits;
    }
    if (digits == 0) {
      // Nothing after a single ':' that was taken as a separator.
      if (i > 0 && t[i - 1] == u':' && !(gap >= 0 && static_cast<size_t>(gap) == static_cast<size_t>(count) &&
                                         i >= 2 && t[i - 2] == u':'))
        ok = false;
      break;
    }
    if (digits > 4) {
      ok = false;
      break;
    }
    groups[count++] = static_cast<uint16_t>(v);
    i += digits;
    if (i >= t.size() || t[i] != u':') break;
    if (i + 1 < t.size() && t[i + 1] == u':') {
      if (gap >= 0) {  // a second "::" ends the address before it
        break;
      }
      gap = count;
      i += 2;
      continue;
    }
    if (count == 8) break;  // the ':' is not part of the address
    ++i;
  }
  if (pUsed) *pUsed = i;
  if (!ok) return false;
  if (gap < 0 ? count != 8 : count > 7) return false;
  uint16_t full[8] = {};
  if (gap < 0) {
    for (int k = 0; k < 8; ++k) full[k] = groups[k];
  } else {
    for (int k = 0; k < gap; ++k) full[k] = groups[k];
    const int tail = count - gap;
    for (int k = 0; k < tail; ++k) full[8 - tail + k] = groups[gap + k];
  }
  std::array<BYTE, 16> out{};
  for (int k = 0; k < 8; ++k) {
    out[2 * k] = static_cast<BYTE>(full[k] >> 8);
    out[2 * k + 1] = static_cast<BYTE>(full[k]);
  }
  if (pAddr) *pAddr = out;
  return true;
}

}  // namespace zv::iptext
