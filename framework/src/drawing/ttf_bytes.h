// Big-endian fields of font tables read through a bounded view: a field
// that does not lie wholly inside the view reads as absent.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

namespace zv::ttf {

struct Bytes {
  const BYTE* p = nullptr;
  size_t n = 0;

  bool Has(size_t off, size_t len) const { return p && off <= n && len <= n - off; }
  bool U16(size_t off, WORD* v) const {
    if (!Has(off, 2)) return false;
    *v = static_cast<WORD>(p[off] << 8 | p[off + 1]);
    return true;
  }
  bool U32(size_t off, DWORD* v) const {
    if (!Has(off, 4)) return false;
    *v = static_cast<DWORD>(p[off]) << 24 | static_cast<DWORD>(p[off + 1]) << 16 |
         static_cast<DWORD>(p[off + 2]) << 8 | p[off + 3];
    return true;
  }
  // The sub-view from off to the end; empty when off lies outside.
  Bytes From(size_t off) const { return off <= n && p ? Bytes{p + off, n - off} : Bytes{}; }
};

}  // namespace zv::ttf
