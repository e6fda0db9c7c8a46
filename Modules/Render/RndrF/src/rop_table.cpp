// The shared byte-function table: entry (f x 65536 + s x 256 + d) holds the
// byte whose bit n is bit (2 x s_n + d_n) of the 4-bit function f.
#include "rndrf/rop_table.h"

#include <mutex>

namespace {

BYTE g_table[16 * 256 * 256];
std::once_flag g_built;

void Build() {
  for (unsigned f = 0; f < 16; ++f)
    for (unsigned s = 0; s < 256; ++s)
      for (unsigned d = 0; d < 256; ++d) {
        unsigned out = 0;
        for (unsigned n = 0; n < 8; ++n) {
          const unsigned index = 2 * ((s >> n) & 1) + ((d >> n) & 1);
          out |= ((f >> index) & 1) << n;
        }
        g_table[f * 65536 + s * 256 + d] = static_cast<BYTE>(out);
      }
}

}  // namespace

void RopTable::SetRop(WORD wCode) {
  std::call_once(g_built, Build);
  m_pTable = g_table;
  m_wCode = wCode;
  m_dwFgHigh = ((wCode >> 4) & 0xFu) * 65536u;
  m_dwFgLow = (wCode & 0xFu) * 65536u;
  m_dwBgHigh = ((wCode >> 12) & 0xFu) * 65536u;
  m_dwBgLow = ((wCode >> 8) & 0xFu) * 65536u;
}
