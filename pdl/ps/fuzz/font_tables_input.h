// The TrueType tables of a fuzz input for the table font manager: for each
// of 'head', 'loca', 'glyf', 'hmtx', 'maxp' and 'hhea' a flag byte (bit 0:
// present, bit 1: grown by a further byte's count of KB), a 16-bit length
// and the table's bytes.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "ps_fuzz_support.h"
#include "ps_test_doubles.h"

namespace psfuzz {

inline void ReadFontTables(Input& in, pstesting::CTableFontManager& mgr) {
  static const char kTags[][5] = {"head", "loca", "glyf", "hmtx", "maxp", "hhea"};
  for (const char* t : kTags) {
    const uint8_t flag = in.Byte();
    if (!(flag & 1)) continue;
    const size_t n = Word(in);
    const std::string bytes = in.Take(n);
    const size_t extra = (flag & 2) ? size_t{in.Byte()} << 10 : 0;  // large tables
    pstesting::Bytes table(bytes.size() + extra, 0);
    std::copy(bytes.begin(), bytes.end(), table.begin());
    DWORD tag;
    std::memcpy(&tag, t, 4);
    mgr.tables[tag] = std::move(table);
  }
}

}  // namespace psfuzz
