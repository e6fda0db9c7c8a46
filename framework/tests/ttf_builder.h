// Builds small TrueType files and tables from their layouts for the font
// tests: big-endian fields, table directories, collections.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}
inline void Put32(Bytes& b, uint32_t v) {
  Put16(b, v >> 16);
  Put16(b, v & 0xFFFF);
}
inline Bytes Words(std::initializer_list<uint32_t> words) {
  Bytes b;
  for (uint32_t w : words) Put16(b, w);
  return b;
}
inline void Set16(Bytes& b, size_t at, uint32_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}
inline void Set32(Bytes& b, size_t at, uint32_t v) {
  Set16(b, at, v >> 16);
  Set16(b, at + 2, v & 0xFFFF);
}
inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

struct Table {
  std::string tag;  // four characters
  Bytes data;
};

// One font: offset table, directory and tables (each 4-aligned), with the
// table offsets counted from the start of the whole file (base).
inline Bytes FontAt(const std::vector<Table>& tables, uint32_t base, uint32_t version = 0x00010000) {
  Bytes b;
  Put32(b, version);
  Put16(b, static_cast<uint32_t>(tables.size()));
  Put16(b, 0), Put16(b, 0), Put16(b, 0);
  uint32_t at = static_cast<uint32_t>(12 + 16 * tables.size());
  Bytes body;
  for (const Table& t : tables) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t.tag[i]));
    Put32(b, 0);
    Put32(b, base + at + static_cast<uint32_t>(body.size()));
    Put32(b, static_cast<uint32_t>(t.data.size()));
    Append(body, t.data);
    while (body.size() % 4) body.push_back(0);
  }
  Append(b, body);
  return b;
}

inline Bytes Font(const std::vector<Table>& tables) { return FontAt(tables, 0); }

// A collection of the fonts.
inline Bytes Collection(const std::vector<std::vector<Table>>& fonts) {
  Bytes b = {'t', 't', 'c', 'f'};
  Put32(b, 0x00010000);
  Put32(b, static_cast<uint32_t>(fonts.size()));
  const size_t dirSize = 12 + 4 * fonts.size();
  b.resize(dirSize);
  for (size_t i = 0; i < fonts.size(); ++i) {
    Set32(b, 12 + 4 * i, static_cast<uint32_t>(b.size()));
    Append(b, FontAt(fonts[i], static_cast<uint32_t>(b.size())));
  }
  return b;
}

struct NameRecord {
  uint16_t platform, encoding, language, nameId;
  Bytes text;  // as stored
};

inline Bytes Utf16Be(const std::u16string& s) {
  Bytes b;
  for (char16_t c : s) Put16(b, c);
  return b;
}

inline Bytes NameTable(const std::vector<NameRecord>& records) {
  Bytes b = Words({0, static_cast<uint32_t>(records.size()), static_cast<uint32_t>(6 + 12 * records.size())});
  Bytes strings;
  for (const NameRecord& r : records) {
    Append(b, Words({r.platform, r.encoding, r.language, r.nameId, static_cast<uint32_t>(r.text.size()),
                     static_cast<uint32_t>(strings.size())}));
    Append(strings, r.text);
  }
  Append(b, strings);
  return b;
}

struct Segment {
  uint16_t start, end, delta, rangeOffset;
};

// A format 4 subtable; glyphIds follow the segment arrays.
inline Bytes Format4(const std::vector<Segment>& segs, const std::vector<uint16_t>& glyphIds = {}) {
  const uint32_t n = static_cast<uint32_t>(segs.size());
  Bytes b = Words({4, 0, 0, 2 * n, 0, 0, 0});
  for (const Segment& s : segs) Put16(b, s.end);
  Put16(b, 0);
  for (const Segment& s : segs) Put16(b, s.start);
  for (const Segment& s : segs) Put16(b, s.delta);
  for (const Segment& s : segs) Put16(b, s.rangeOffset);
  for (uint16_t g : glyphIds) Put16(b, g);
  Set16(b, 2, static_cast<uint32_t>(b.size()));
  return b;
}

// A 'cmap' table of {platform, encoding, subtable} entries.
inline Bytes Cmap(const std::vector<std::pair<std::pair<uint16_t, uint16_t>, Bytes>>& subtables) {
  Bytes b = Words({0, static_cast<uint32_t>(subtables.size())});
  uint32_t at = static_cast<uint32_t>(4 + 8 * subtables.size());
  Bytes body;
  for (const auto& [ids, sub] : subtables) {
    Put16(b, ids.first);
    Put16(b, ids.second);
    Put32(b, at + static_cast<uint32_t>(body.size()));
    Append(body, sub);
  }
  Append(b, body);
  return b;
}

// 'head' with indexToLocFormat at 50.
inline Bytes Head(uint16_t locFormat) {
  Bytes b(54, 0);
  Set32(b, 12, 0x5F0F3CF5);
  Set16(b, 18, 1000);
  Set16(b, 50, locFormat);
  return b;
}

// A glyph header (contours, xMin, yMin, xMax, yMax) and any further bytes.
inline Bytes GlyphBytes(int16_t contours, int16_t xMin, int16_t yMin, int16_t xMax, int16_t yMax, Bytes rest = {}) {
  Bytes b = Words({static_cast<uint16_t>(contours), static_cast<uint16_t>(xMin), static_cast<uint16_t>(yMin),
                   static_cast<uint16_t>(xMax), static_cast<uint16_t>(yMax)});
  Append(b, rest);
  return b;
}

// 'loca' (short or long) and 'glyf' for the glyphs in order.
inline std::pair<Bytes, Bytes> LocaGlyf(const std::vector<Bytes>& glyphs, bool bLong) {
  Bytes loca, glyf;
  for (const Bytes& g : glyphs) {
    bLong ? Put32(loca, static_cast<uint32_t>(glyf.size())) : Put16(loca, static_cast<uint32_t>(glyf.size() / 2));
    Append(glyf, g);
    if (glyf.size() % 2) glyf.push_back(0);
  }
  bLong ? Put32(loca, static_cast<uint32_t>(glyf.size())) : Put16(loca, static_cast<uint32_t>(glyf.size() / 2));
  return {loca, glyf};
}

inline Bytes Hhea(uint16_t numberOfHMetrics) {
  Bytes b(36, 0);
  Set32(b, 0, 0x00010000);
  Set16(b, 34, numberOfHMetrics);
  return b;
}

inline Bytes Hmtx(std::initializer_list<uint16_t> advances) {
  Bytes b;
  for (uint16_t a : advances) Put16(b, a), Put16(b, 0);
  return b;
}

// 'mort' with the pair list at 68/76 as the font code reads it.
inline Bytes Mort(const std::vector<std::pair<uint16_t, uint16_t>>& pairs, uint32_t claimedCount = ~0u) {
  Bytes b(76, 0);
  Set32(b, 0, 0x00010000);
  Set16(b, 68, claimedCount == ~0u ? static_cast<uint32_t>(pairs.size()) : claimedCount);
  for (const auto& [from, to] : pairs) Put16(b, from), Put16(b, to);
  return b;
}

// 'GSUB' whose first lookup is a single substitution of format 2 with a
// format 1 coverage of the glyphs.
inline Bytes GsubSingle2(const std::vector<std::pair<uint16_t, uint16_t>>& pairs, uint16_t lookupType = 1,
                         uint16_t substFormat = 2) {
  const uint32_t n = static_cast<uint32_t>(pairs.size());
  Bytes b = Words({1, 0, 10, 10, 10});  // version, script/feature lists (unused), lookup list at 10
  Append(b, Words({1, 4}));             // one lookup at +4 of the list
  Append(b, Words({lookupType, 0, 1, 8}));  // the lookup: subtable at +8
  const uint32_t coverageAt = 6 + 2 * n;
  Append(b, Words({substFormat, coverageAt, n}));
  for (const auto& p : pairs) Put16(b, p.second);
  Append(b, Words({1, n}));
  for (const auto& p : pairs) Put16(b, p.first);
  return b;
}

}  // namespace zv::test
