// A device's alert table: the items' numbers remapped for the installed
// units of the model, matched to alert entries and made the active alerts.
#include <bit>

#include "rx3d.h"

namespace zv::rx3d {

namespace {

// SetAlertTable fills one of these per call and hands it to FirstStage and SecondStage for each
// item, so the whole table is remapped against the same options. has() is true when at least one
// of the given bits is set, not only when all are.
struct Remap {
  uint16_t family, model;
  uint32_t o;       // option flags
  uint32_t f;       // unit number
  uint8_t N;        // source count
  bool has(uint32_t bits) const { return (o & bits) != 0; }
  bool is(uint16_t fa, uint16_t mo) const { return family == fa && model == mo; }
};

struct Pair {
  int32_t from, to;
};
// Only the first count pairs may be read: the rest are zero-filled and would pass for a rule about
// number 0.
struct KeyRow {
  uint32_t key;
  Pair pairs[4];
  int count;
};
// Keys are compared whole with the options masked by 0x1137F, so a key holding a bit outside that
// mask could never match.
constexpr KeyRow kModel18Table[] = {
    {0x11002, {{2, 3}}, 1},
    {0x11006, {{2, 3}, {3, 4}}, 2},
    {0x01039, {{3, 5}, {4, 6}, {5, 7}}, 3},
    {0x0103B, {{4, 5}, {5, 6}, {6, 7}}, 3},
    {0x11038, {{2, 5}, {3, 6}, {4, 7}}, 3},
    {0x1103A, {{2, 3}, {3, 5}, {4, 6}, {5, 7}}, 4},
    {0x01341, {{3, 8}, {4, 9}, {5, 10}}, 3},
    {0x01343, {{4, 8}, {5, 9}, {6, 10}}, 3},
    {0x11340, {{2, 8}, {3, 9}, {4, 10}}, 3},
    {0x11342, {{2, 3}, {3, 8}, {4, 9}, {5, 10}}, 4},
};

// A number moved along the table; a device's number near the top of the
// range wraps round as the 32-bit sum does.
int32_t Plus(int32_t n, int32_t k) { return static_cast<int32_t>(static_cast<uint32_t>(n) + static_cast<uint32_t>(k)); }

// Handles four family and model pairs and passes other devices through unchanged. The first rule
// that fits usually returns, so the order of the tests decides which option wins. The result is
// the input of SecondStage, not yet the final number.
int32_t FirstStage(const Remap& r, uint32_t g, uint32_t t, int32_t n) {
  if (r.is(1, 20) || r.is(2, 17)) {
    if (t == 8) {
      if (r.has(0x100) && n >= 4) return Plus(n, 2);
    } else if (t == 9) {
      // Must come before the shifts below. With 0x600000 set, f is 2 + 1 = 3, so number 3 becomes
      // 18 here, while number 2 goes on to become 19.
      if (r.has(0x400000) && static_cast<uint32_t>(n) == r.f) return 18;
      if (r.has(0x200000) && n >= 2) return Plus(n, 17);
      if (r.has(0x1000000) && n >= 2) return Plus(n, 19);
      if (r.has(0x8000000) && n >= 2) return Plus(n, 20);
    } else if (t == 6 && (g == 3 || g == 8)) {
      if (r.has(0x100)) {
        if (n == 4) n = 7;
        if (r.has(0x1000000) && n == 5) n = 8;
      } else if (r.has(0x02)) {
        if (r.has(0x1000000) && n == 5) n = 8;
      } else if (r.has(0x1000000)) {
        // With 0x1000000 alone only 4 moves, to 8; a 5 stays 5, unlike in the two branches above.
        if (n == 4) n = 8;
      } else if (n >= 4) {
        n = Plus(n, 1);
      }
    }
    return n;
  }
  if (r.is(1, 18) || r.is(2, 16)) {
    if (t == 8 && g != 3) {
      const uint32_t key = r.o & 0x1137F;
      for (const KeyRow& row : kModel18Table) {
        if (row.key != key) continue;
        // Returning at the first pair keeps the moves from chaining: under key 0x1103A a 2 becomes
        // 3 and is not carried on to 5.
        for (int k = 0; k < row.count; ++k)
          if (row.pairs[k].from == n) return row.pairs[k].to;
        break;
      }
    } else if (g == 903 && t == 9) {
      if (r.has(0x800000) && n >= 3) return Plus(n, 2);
      if (r.has(0x80000) && n >= 1) return Plus(n, 6);
    } else if (t == 6 && (g == 3 || g == 9) && n <= 10) {
      // The low option bits choose where the gap opens: under 0x38 a 6 becomes 8 and a 7 becomes
      // 10, under 0x3A a 7 becomes 8 and an 8 becomes 10. Numbers above 10 never get here.
      const uint32_t low = r.o & 0xFF, ten = r.o & 0x3FF, four = r.o & 0x0F;
      if (low == 0x38) {
        if (n == 6) return 8;
        if (n >= 7) return Plus(n, 3);
      } else if (low == 0x3A) {
        if (n == 7) return 8;
        if (n >= 8) return Plus(n, 2);
      } else if (ten == 0x340 || ten == 0x342) {
        if (ten == 0x340 && n >= 6) return Plus(n, 3);
        if (ten == 0x342 && n >= 7) return Plus(n, 2);
      } else {
        if (four == 2 && n >= 7) return Plus(n, 3);
        if (four == 6 && n >= 8) return Plus(n, 2);
      }
    }
  }
  return n;
}

// Takes the number FirstStage returned. The exact family and model tests come before the general
// family blocks and return, so those devices never reach the general rules.
int32_t SecondStage(const Remap& r, uint32_t g, uint32_t t, int32_t n) {
  const uint16_t m = r.model;
  if (r.is(1, 15) || r.is(2, 10)) {
    if (t == 8) {
      if (r.has(0x100) && n >= 4) return Plus(n, 2);
    } else if (t == 9) {
      // Tested before the shifts: with 0x600000 set f is 3, so number 3 becomes 6 rather than 8.
      if (r.has(0x400000) && static_cast<uint32_t>(n) == r.f) return 6;
      if (r.has(0x200000) && n >= 2) return Plus(n, 5);
      if (r.has(0x1000000) && n >= 2) return Plus(n, 7);
    } else if (t == 6 && (g == 3 || g == 8)) {
      if (r.has(0x100) && n == 4) return 7;
      if ((r.o & 0x0F) == 3 && n >= 4) return Plus(n, 1);
    }
    return n;
  }
  if (r.is(1, 18)) return n;
  if (r.family == 1) {
    if (t == 8) {
      // Applies to every family 1 model that gets this far, ahead of the model rules. Options
      // 0x1003 give N = 2 + 1 = 3, so number 3 becomes 10.
      if (r.has(0x1000) && n == r.N) return 10;
      if (m == 1) {
        if (r.has(0x100) && n == 1) return 7;
      } else if ((m == 3 || m == 4 || m == 12 || m == 17 || m == 21 || m == 25 || m == 26) && r.has(0x1000)) {
        return Plus(n, 1);
      } else if ((m == 3 || m == 4 || m == 12 || m == 21 || m == 25 || m == 26) && r.has(0x100) && n == 2) {
        return 7;
      } else if (m == 13 && r.has(0x10000) && n >= 2) {
        return Plus(n, 1);
      }
    } else if (t == 9 && (m == 1 || m == 3 || m == 4 || m == 12)) {
      // Returning 2 unchanged is deliberate in effect: it keeps the two rules below from moving
      // the number.
      if (r.has(0x8000) && n == 2) return 2;
      if ((r.o & 0x500000) && n == 2) return 3;
      if (r.has(0x200000) && n == 2) return 4;
    } else if (t == 9 && (m == 5 || m == 13)) {
      // These two shifts add up instead of excluding each other: with both bits set, 2 becomes 4
      // and then 8.
      if (r.has(0x200000) && n >= 2) n = Plus(n, 2);
      if (r.has(0x400000) && n >= 2) n = Plus(n, 4);
    }
    return n;
  }
  if (r.is(2, 14)) {
    if (t == 8 && r.has(0x100)) {
      if (n >= 2 && n <= 4) return Plus(n, 5);
      if (n == 5) return 6;
    } else if (g == 903 && t == 9) {
      if (r.has(0x800000) && n >= 3) return Plus(n, 2);
      if (r.has(0x40000) && n >= 1) return Plus(n, 6);
    } else if (t == 6 && (g == 3 || g == 9) && !r.has(0x200) && n >= 4) {
      return Plus(n, 2);
    }
    return n;
  }
  if (r.is(2, 13)) {
    if (t == 9) {
      if (r.has(0x800000) && n >= 3) return Plus(n, 2);
      if (r.has(0x40000) && n >= 1) return Plus(n, 6);
    } else if (t == 6 && (g == 3 || g == 9) && r.has(0x200) && n >= 3) {
      return Plus(n, 2);
    }
    return n;
  }
  if (r.family == 2) {
    if (t == 8) {
      if ((m == 2 || m == 3) && r.has(0x100) && n == 4) return 6;
      if (m == 4 && r.has(0x100)) {
        // Numbers 2 to 4 become 7 to 9 and 5 becomes 6, so the two ranges do not collide there.
        if (n >= 2 && n <= 4) return Plus(n, 5);
        if (n >= 5 && n <= 126) return Plus(n, 1);
      } else if ((m == 9 || m == 15) && r.has(0x10000) && n >= 2) {
        return Plus(n, 1);
      }
    } else if (t == 9) {
      if ((m == 2 || m == 3) && r.has(0x200000) && n == 1) return 2;
      if (m == 4 && r.has(0x200000)) return 2;
    }
  }
  return n;
}

uint32_t Bit(uint32_t o, int n) { return (o >> n) & 1u; }

}  // namespace

// Rewrites nNumber in the caller's array. Giving the same array again would remap numbers that
// have already been moved. An unsupported family, a null array or a negative count returns 0 and
// leaves the active alerts and the cursor alone, whereas a count of 0 ends all active alerts.
int32_t CRX3D::SetAlertTable(zv::view3d::AlertItem* items, int32_t count) {
  if (family != 1 && family != 2) return 0;
  if (!items || count < 0) return 0;
  cursor = 0;
  const uint32_t o = options;
  sourceCount = static_cast<uint8_t>(std::popcount(o & 0x7F) + Bit(o, 12) + Bit(o, 11));
  uint32_t f = 0;
  if ((family == 1 && model == 15) || (family == 2 && model == 10))
    f = Bit(o, 18) + 2 * Bit(o, 20) + 2 * Bit(o, 21) + Bit(o, 22) + 3 * Bit(o, 23);
  else if ((family == 1 && model == 20) || (family == 2 && model == 17))
    f = Bit(o, 18) + 2 * Bit(o, 20) + 2 * Bit(o, 21) + 14 * Bit(o, 23) + Bit(o, 22) + Bit(o, 24) + 2 * Bit(o, 27);
  const Remap r{family, model, o, f, sourceCount};
  int32_t list[kMaxAlerts];
  int32_t n = 0;
  for (int32_t i = 0; i < count; ++i) {
    zv::view3d::AlertItem& item = items[i];
    const uint32_t g = item.dwCategory, t = item.dwType;
    item.nNumber = SecondStage(r, g, t, FirstStage(r, g, t, item.nNumber));
    // The list is full, but the loop goes on so that the remaining items still get their remapped
    // numbers.
    if (n >= kMaxAlerts) continue;
    // Entries 0 and 1 are never matched; SetAlert uses entry 0 as a fallback.
    for (size_t e = 2; e < data.alerts.size(); ++e) {
      const AlertEntry& a = data.alerts[e];
      if (a.category != g || a.type != t) continue;
      bool match;
      if (family == 1) {
        // In family 1 a zero number or sub-number in the item matches any entry, and a negative
        // sub-number matches none.
        match = (item.nNumber == 0 || a.number == item.nNumber) &&
                (item.nSubNumber == 0 || (item.nSubNumber > 0 && a.subNumber == item.nSubNumber));
      } else {
        // Family 2 has no wildcards. The entry's sub-number is read as a signed byte, so a stored
        // 0xFF matches -1.
        match = a.number == item.nNumber && static_cast<int8_t>(a.subNumber) == item.nSubNumber;
      }
      if (match) {
        // The first matching entry wins, so an item adds at most one alert.
        list[n++] = static_cast<int32_t>(e);
        break;
      }
    }
  }
  ApplyAlertList(list, n);
  return activeCount;
}

}  // namespace zv::rx3d
