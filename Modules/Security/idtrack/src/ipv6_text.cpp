#include "idtrack/ipv6_text.h"

#include <cstdio>

namespace idtrack {

std::string Ipv6Text(const BYTE (&abAddress)[16]) {
  unsigned groups[8];
  for (int i = 0; i < 8; ++i) groups[i] = (static_cast<unsigned>(abAddress[2 * i]) << 8) | abAddress[2 * i + 1];

  // The run: the first stretch of two or more zero groups after group 0.
  int first = -1, last = -1;
  for (int p = 1; p <= 6; ++p) {
    if (groups[p] == 0 && groups[p + 1] == 0) {
      if (first < 0) first = p;
      last = p + 1;
    } else if (first >= 0) {
      break;
    }
  }
  if (last == 7) first = last = -1;  // a run to the end is written out

  std::string text;
  for (int g = 0; g < 8; ++g) {
    if (first >= 0 && g >= first && g <= last) {
      if (g == last) text += ':';
      continue;
    }
    if (g != 0) text += ':';
    char sz[8];
    std::snprintf(sz, sizeof sz, "%x", groups[g]);
    text += sz;
  }
  return text;
}

}  // namespace idtrack
