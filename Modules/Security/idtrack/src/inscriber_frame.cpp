// The ID-tracking frame: sizing, the two checks, filler and scramble.
#include <array>
#include <cstring>

#include "idtrack/inscriber.h"

namespace idtrack {
namespace {

// Shared with the readers of the printed pattern.
constexpr char kScrambleKey[8] = {'q', 'e', 'l', 'v', 'a', 'r', 'n', 'o'};

// The reflected IEEE 802.3 table (entry 1 = 0x77073096).
const std::array<uint32_t, 256>& Crc32Table() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

// The least whole number whose square is at least v.
int CeilSqrt(int v) {
  int r = 0;
  while (r * r < v) ++r;
  return r;
}

}  // namespace

// Bits are taken lowest first, so the polynomial appears reversed, as 0x8408.
uint16_t Crc16X25(const BYTE* p, size_t cb) {
  uint16_t crc = 0xFFFF;
  for (size_t i = 0; i < cb; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0x8408) : static_cast<uint16_t>(crc >> 1);
  }
  return static_cast<uint16_t>(~crc);
}

// Each byte enters at the low end while the top byte picks the table entry. The first four bytes
// are thus only shifted in: 01 02 gives 0x0102.
uint32_t FrameCheck32(const BYTE* p, size_t cb) {
  const auto& t = Crc32Table();
  uint32_t v = 0;
  for (size_t i = 0; i < cb; ++i) v = t[v >> 24] ^ ((v << 8) | p[i]);
  return v;
}

TileSizing SizeFor(int payloadLength) {
  TileSizing s;
  const int n = payloadLength + 9;
  // Nine bytes go to the header and checks, and n frame bytes need 3n symbols, so side * side / 2
  // - 3 must reach 3n. A payload of 3200 gives n = 3209, side 139 made even as 140, capacity 3265
  // and filler 56.
  int side = CeilSqrt(6 * (n + 1));
  if (side % 2) ++side;
  if (side < 16) side = 16;
  s.side = side;
  s.capacity = (side * side / 2 - 3) / 3;
  s.filler = s.capacity - n;
  return s;
}

void Scramble(BYTE* frame, size_t cbFrame) {
  // Without this guard, cbFrame - 6 could wrap around for a tiny frame.
  if (cbFrame < 9) return;
  for (size_t i = 0; 3 + i < cbFrame - 6; ++i)
    frame[3 + i] ^= static_cast<BYTE>(~static_cast<BYTE>(kScrambleKey[i % 8]));
}

std::vector<BYTE> BuildFrame(const BYTE* payload, int payloadLength, const TileSizing& sizing) {
  const size_t c = static_cast<size_t>(sizing.capacity);
  std::vector<BYTE> f(c, 0);
  // A sizing that doesn't match the payload length yields an empty frame.
  if (payloadLength < 0 || sizing.filler < 0 || static_cast<size_t>(payloadLength) + 9 + sizing.filler != c) return {};
  f[0] = static_cast<BYTE>(sizing.side / 2);
  f[1] = static_cast<BYTE>(sizing.side / 2);
  f[2] = static_cast<BYTE>(sizing.filler);
  if (payloadLength) std::memcpy(&f[3], payload, static_cast<size_t>(payloadLength));
  // The filler repeats every 19 bytes, with values from 32 to 122.
  for (int i = 0; i < sizing.filler; ++i) f[3 + payloadLength + i] = static_cast<BYTE>((5 * i) % 95 + 32);
  // The order matters: the CRC covers the filler count and the scrambled bytes, and the 32-bit
  // check covers those and the CRC. Both are stored low byte first.
  Scramble(f.data(), c);
  const uint16_t crc = Crc16X25(&f[2], c - 8);
  f[c - 6] = static_cast<BYTE>(crc & 0xFF);
  f[c - 5] = static_cast<BYTE>(crc >> 8);
  const uint32_t check = FrameCheck32(&f[2], c - 6);
  for (int k = 0; k < 4; ++k) f[c - 4 + k] = static_cast<BYTE>(check >> (8 * k));
  return f;
}

}  // namespace idtrack
