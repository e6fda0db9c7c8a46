// What the emitter's drawing fuzz targets share: the input read as bytes,
// little-endian words and coordinates (0 past its end), and the frame of a
// session, a data source and one custom-size page that the drawing goes to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pdl/pclxl/pclxl_printer.h"
#include "platform/types.h"

namespace xlfuzz {

class Input {
 public:
  Input(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  bool Empty() const { return n_ == 0; }
  uint8_t Byte() {
    if (!n_) return 0;
    --n_;
    return *p_++;
  }
  WORD Word() { return static_cast<WORD>(Byte() | (Byte() << 8)); }
  DWORD Dword() {
    DWORD v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<DWORD>(Byte()) << (8 * i);
    return v;
  }
  // A coordinate: mostly small, sometimes anywhere in 32 bits.
  LONG Coordinate() {
    const uint8_t kind = Byte();
    if (kind & 0x80) return static_cast<LONG>(Dword());
    return static_cast<LONG>(static_cast<int16_t>(Byte() | (Byte() << 8)));
  }
  std::vector<BYTE> Bytes(size_t n) {
    std::vector<BYTE> v;
    while (n-- && n_) v.push_back(Byte());
    return v;
  }

 private:
  const uint8_t* p_;
  size_t n_;
};

// The stream's header, then a session at 600 dpi, a data source and a
// custom page of 2100 x 2970 (unit code 2).
inline void OpenPage(CPclXLPrinter& w, std::string& output) {
  output = ") HP-PCL XL;2;0;Comment fuzz\r\n";
  w.BeginSession(0, 600, 600, 0);
  w.OpenDataSource(0, 1);
  w.BeginPageCustomNoType(0, 1, 2100, 2970, 2, -1, false);
}

inline void ClosePage(CPclXLPrinter& w) {
  w.EndPage(1);
  w.CloseDataSource();
  w.EndSession();
}

}  // namespace xlfuzz
