// The renderer's own baseline sequential DCT encoder.
#include "rndr_image/dct_encoder.h"

#include <cpuid.h>
#include <emmintrin.h>
#include <smmintrin.h>
#include <tmmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "rndr_image/fast_paths.h"
#include "simd_rgb.h"

namespace rndr {
namespace {

// Quantisation base tables, zigzag order. Components 0 and 3 use table 0,
// components 1 and 2 table 1; tables 2 and 3 equal table 1.
const BYTE kQuantBase[4][64] = {
    {18, 12, 13, 13, 14, 12, 17, 17, 17, 18, 27, 19, 20, 21, 27, 34, 29, 27, 27, 25, 36, 52,
     51, 41, 32, 41, 48, 50, 63, 64, 60, 61, 61, 60, 67, 69, 80, 81, 73, 71, 73, 74, 65, 78,
     86, 87, 87, 89, 93, 103, 103, 103, 101, 91, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103},
    {19, 20, 20, 26, 23, 26, 50, 29, 29, 50, 69, 69, 59, 69, 69, 103, 103, 87, 87, 103, 103, 103,
     103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103,
     103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103},
    {19, 20, 20, 26, 23, 26, 50, 29, 29, 50, 69, 69, 59, 69, 69, 103, 103, 87, 87, 103, 103, 103,
     103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103,
     103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103},
    {19, 20, 20, 26, 23, 26, 50, 29, 29, 50, 69, 69, 59, 69, 69, 103, 103, 87, 87, 103, 103, 103,
     103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103,
     103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103},
};

const BYTE kDcBits[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
const BYTE kDc0Symbols[12] = {3, 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11};
const BYTE kDc1Symbols[12] = {1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
const BYTE kAc0Bits[16] = {0, 1, 4, 1, 3, 2, 4, 2, 5, 6, 6, 8, 7, 3, 13, 97};
const BYTE kAc1Bits[16] = {0, 2, 2, 1, 2, 4, 4, 3, 4, 4, 6, 8, 6, 7, 6, 103};
const BYTE kAc0Symbols[162] = {
    0x01, 0x00, 0x02, 0x11, 0x03, 0x04, 0x21, 0x12, 0x31, 0x05, 0x41, 0x51,
    0x61, 0x13, 0x22, 0x71, 0x81, 0x32, 0x06, 0x14, 0x91, 0xA1, 0xB1, 0x42,
    0x23, 0x24, 0x15, 0x52, 0x62, 0x33, 0x34, 0xC1, 0x72, 0x82, 0x43, 0x07,
    0x25, 0x92, 0x08, 0x53, 0xD1, 0xF0, 0x63, 0x73, 0x35, 0x16, 0xE1, 0xA2,
    0xF1, 0xB2, 0x83, 0x26, 0x44, 0x93, 0x54, 0x64, 0x45, 0xC2, 0xA3, 0x74,
    0x36, 0x17, 0x18, 0xD2, 0x55, 0xE2, 0x65, 0xF2, 0xB3, 0x84, 0xC3, 0xD3,
    0x75, 0xE3, 0xF3, 0x46, 0x27, 0x94, 0xA4, 0x85, 0xB4, 0x95, 0xC4, 0xD4,
    0xE4, 0xF4, 0xA5, 0xB5, 0xC5, 0xD5, 0xE5, 0xF5, 0x56, 0x66, 0x76, 0x86,
    0x96, 0xA6, 0xB6, 0xC6, 0xD6, 0xE6, 0xF6, 0x37, 0x47, 0x57, 0x67, 0x77,
    0x87, 0x97, 0xA7, 0xB7, 0xC7, 0xD7, 0xE7, 0xF7, 0x28, 0x38, 0x48, 0x58,
    0x68, 0x78, 0x88, 0x98, 0xA8, 0xB8, 0xC8, 0xD8, 0xE8, 0xF8, 0x09, 0x19,
    0x29, 0x39, 0x49, 0x59, 0x69, 0x79, 0x89, 0x99, 0xA9, 0xB9, 0xC9, 0xD9,
    0xE9, 0xF9, 0x0A, 0x1A, 0x2A, 0x3A, 0x4A, 0x5A, 0x6A, 0x7A, 0x8A, 0x9A,
    0xAA, 0xBA, 0xCA, 0xDA, 0xEA, 0xFA,
};

const BYTE kAc1Symbols[162] = {
    0x01, 0x00, 0x02, 0x11, 0x03, 0x21, 0x31, 0x12, 0x04, 0x41, 0x51, 0x61,
    0x71, 0x22, 0x13, 0x05, 0x32, 0x81, 0x91, 0x14, 0xA1, 0xB1, 0x42, 0x23,
    0xC1, 0x52, 0x33, 0xD1, 0x24, 0xF0, 0x62, 0xE1, 0x72, 0x82, 0x92, 0x43,
    0x53, 0x15, 0x63, 0x73, 0x34, 0x25, 0x06, 0x16, 0xF1, 0xA2, 0xB2, 0x83,
    0x07, 0x26, 0x35, 0x08, 0xC2, 0x44, 0xD2, 0x93, 0x54, 0xA3, 0x17, 0x64,
    0x45, 0x55, 0x36, 0x74, 0x65, 0xE2, 0xF2, 0xB3, 0x84, 0xC3, 0xD3, 0x75,
    0xE3, 0xF3, 0x46, 0x94, 0xA4, 0x85, 0xB4, 0x95, 0xC4, 0xD4, 0xE4, 0xF4,
    0xA5, 0xB5, 0xC5, 0xD5, 0xE5, 0xF5, 0x56, 0x66, 0x76, 0x86, 0x96, 0xA6,
    0xB6, 0xC6, 0xD6, 0xE6, 0xF6, 0x27, 0x37, 0x47, 0x57, 0x67, 0x77, 0x87,
    0x97, 0xA7, 0xB7, 0xC7, 0xD7, 0xE7, 0xF7, 0x18, 0x28, 0x38, 0x48, 0x58,
    0x68, 0x78, 0x88, 0x98, 0xA8, 0xB8, 0xC8, 0xD8, 0xE8, 0xF8, 0x09, 0x19,
    0x29, 0x39, 0x49, 0x59, 0x69, 0x79, 0x89, 0x99, 0xA9, 0xB9, 0xC9, 0xD9,
    0xE9, 0xF9, 0x0A, 0x1A, 0x2A, 0x3A, 0x4A, 0x5A, 0x6A, 0x7A, 0x8A, 0x9A,
    0xAA, 0xBA, 0xCA, 0xDA, 0xEA, 0xFA,
};

// Natural (row-major) position of each zigzag index.
constexpr BYTE kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
                          41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
                          30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

const BYTE kQuantOfComponent[4] = {0, 1, 1, 0};
const BYTE kHuffOfComponent[4] = {0, 1, 1, 0};  // the same number for DC and AC

constexpr long long kMaxSide = 65535;
constexpr int kMaxBlocksPerMcu = 10;
// Bits one block can take: a DC code of at most 9 bits and 11 value bits,
// then 63 AC codes of at most 16 bits and 10 value bits each.
constexpr long long kMaxBlockBits = 9 + 11 + 63 * (16 + 10);

struct HuffCode {
  WORD code;
  INT length;  // 0: no code
};

struct HuffSpec {
  BYTE bits[16];
  BYTE symbols[256];
  int count;
};

// The shape checks shared by the initialisation and the worst-case size.
struct Shape {
  int width = 0, height = 0, components = 0;
  BYTE h[4] = {1, 1, 1, 1}, v[4] = {1, 1, 1, 1};
  int hmax = 1, vmax = 1;
  int blocks[4] = {0, 0, 0, 0};

  bool Set(INT nWidth, INT nHeight, INT nComponents, const BYTE* pH, const BYTE* pV) {
    if (nWidth < 1 || nHeight < 1 || nWidth > kMaxSide || nHeight > kMaxSide || nComponents < 1 || nComponents > 4)
      return false;
    width = nWidth;
    height = nHeight;
    components = nComponents;
    for (int c = 0; c < 4; ++c) h[c] = v[c] = 1;
    if (components > 1) {
      for (int c = 0; c < components; ++c) {
        if (pH) h[c] = pH[c];
        if (pV) v[c] = pV[c];
        if (h[c] < 1 || h[c] > 4 || v[c] < 1 || v[c] > 4) return false;
      }
    }
    // One component is always sampled 1 x 1, whatever factors are given.
    hmax = vmax = 1;
    int total = 0;
    for (int c = 0; c < components; ++c) {
      hmax = std::max<int>(hmax, h[c]);
      vmax = std::max<int>(vmax, v[c]);
      blocks[c] = h[c] * v[c];
      total += blocks[c];
    }
    return total <= kMaxBlocksPerMcu;
  }

  long long McuCount() const {
    const long long across = (width + 8LL * hmax - 1) / (8LL * hmax);
    const long long down = (height + 8LL * vmax - 1) / (8LL * vmax);
    return across * down;
  }
  int BlocksPerMcu() const {
    int total = 0;
    for (int c = 0; c < components; ++c) total += blocks[c];
    return total;
  }
  // Marker segments: SOI, APP14, DQT, SOF0, DHT, SOS.
  long long HeaderBytes() const {
    const int tables = components > 1 ? 2 : 1;
    const long long dht = 4 + (components > 1 ? (17 + 12) * 2 + (17 + 162) * 2 : (17 + 12) + (17 + 162));
    return 2 + 16 + (4 + 65LL * tables) + (10 + 3LL * components) + dht + (8 + 2LL * components);
  }
  size_t WorstCase() const {
    const long long bits = McuCount() * BlocksPerMcu() * kMaxBlockBits + 7;
    // Every entropy-coded byte may be an FF followed by a stuffed 00.
    return static_cast<size_t>(HeaderBytes() + 2 * ((bits + 7) / 8) + 2);
  }
};

}  // namespace

struct CRndr_DCT::State {
  Shape shape;
  long long rowsRemaining = 0;
  BYTE transform = 0;
  WORD quant[4][64] = {};
  // The same tables in natural order, with q / 2 and ceil(2^20 / q).
  uint32_t quantNatural[4][64] = {};
  uint32_t halfNatural[4][64] = {};
  uint32_t recipNatural[4][64] = {};
  // For 16-bit lanes: with l = ceil(log2 q) and m = ceil(2^(13 + l) / q),
  // a / q is ((8 a x m) >> 16 x 2^(16 - l)) >> 16 for every a below 8192
  // (for q = 1 the second product is skipped: keep).
  alignas(32) uint16_t half16[4][64] = {};
  alignas(32) uint16_t mult16[4][64] = {};
  alignas(32) uint16_t scale16[4][64] = {};
  alignas(32) uint16_t keep16[4][64] = {};
  HuffSpec dcSpec[4] = {}, acSpec[4] = {};
  HuffCode dcCode[4][16] = {};
  HuffCode acCode[4][256] = {};
  // For the fast coder, per symbol: the code shifted left by the symbol's
  // value-bit count (its low four bits) in the low word, and code length
  // plus that count in the high word; 0 for a symbol without a code.
  uint64_t dcPut[4][16] = {};
  uint64_t acPut[4][256] = {};
  int predictor[4] = {};
  bool headersPending = false;
  long long consumed = 0;
  std::vector<BYTE> rowBuffer;
  // Y (and at full chroma resolution Cb and Cr) of one MCU row's lines,
  // converted a whole line at a time.
  std::vector<int16_t> lineSamples;
  bool ready = false;
  unsigned long long bitAcc = 0;
  int bitCount = 0;
  alignas(16) int16_t planes[4][32][32] = {};
  BYTE colMap[4][32] = {};  // plane column of each kept sample
  BYTE rowMap[4][32] = {};
  alignas(16) int16_t block[64] = {};
  // The blocks of up to two MCUs: one with an odd count of blocks waits for
  // the next, so that the transform can take all of them in pairs.
  alignas(32) int16_t mcuBlocks[2 * kMaxBlocksPerMcu][64] = {};
  BYTE mcuComponent[2 * kMaxBlocksPerMcu] = {};
  // Where the AVX2 transform reads each block: its rows in the converted
  // lines (rows a stride apart), or the block itself (stride 8).
  const int16_t* mcuSource[2 * kMaxBlocksPerMcu] = {};
  size_t mcuStride[2 * kMaxBlocksPerMcu] = {};
  alignas(32) int16_t spareBlock[64] = {};
  // The instructions the fast path uses in this encoding call: the
  // processor's, within the vector limit.
  bool ssse3 = false, sse41 = false, avx2 = false, bits = false;
};

namespace {

void CopySpec(HuffSpec& s, const BYTE* bits, const BYTE* symbols) {
  std::memcpy(s.bits, bits, 16);
  s.count = 0;
  for (int i = 0; i < 16; ++i) s.count += bits[i];
  std::memcpy(s.symbols, symbols, static_cast<size_t>(s.count));
}

void BuildCodes(const HuffSpec& s, HuffCode* table, int tableSize) {
  for (int i = 0; i < tableSize; ++i) table[i] = HuffCode{0, 0};
  WORD code = 0xFFFF;
  int k = 0;
  for (int length = 1; length <= 16; ++length) {
    for (int i = 0; i < s.bits[length - 1]; ++i) {
      code = static_cast<WORD>(code + 1);
      const int symbol = s.symbols[k++];
      if (symbol < tableSize) table[symbol] = HuffCode{code, length};
    }
    code = static_cast<WORD>(2 * code + 1);
  }
}

uint64_t PutEntry(const HuffCode& code, int valueBits) {
  if (code.length == 0) return 0;
  return static_cast<uint64_t>(code.length + valueBits) << 32 | static_cast<uint64_t>(code.code) << valueBits;
}

// Bits most significant first, FF bytes followed by a stuffed 00, every
// byte within the capacity.
class Writer {
 public:
  // The bits not yet sent live in the encoder state between calls.
  Writer(BYTE* pOut, size_t cbCapacity, unsigned long long& acc, int& bits)
      : m_pOut(pOut), m_cap(pOut ? cbCapacity : 0), m_acc(acc), m_bits(bits) {}

  void Raw(BYTE b) {
    if (m_pos < m_cap)
      m_pOut[m_pos++] = b;
    else
      m_full = true;
  }
  void Raw16(unsigned v) {
    Raw(static_cast<BYTE>(v >> 8));
    Raw(static_cast<BYTE>(v));
  }
  void Bits(unsigned code, int length) {
    // The fast coder may leave up to 63 bits.
    if (m_bits >= 32) Drain();
    m_acc = (m_acc << length) | (code & ((1u << length) - 1));
    m_bits += length;
    if (m_bits >= 32) {
      // Four bytes at once when none of them is FF and they fit.
      const uint32_t word = static_cast<uint32_t>(m_acc >> (m_bits - 32));
      const uint32_t inverted = ~word;
      const bool hasFF = ((inverted - 0x01010101u) & ~inverted & 0x80808080u) != 0;
      if (!hasFF && m_cap - m_pos >= 4 && m_pos <= m_cap) {
        m_pOut[m_pos] = static_cast<BYTE>(word >> 24);
        m_pOut[m_pos + 1] = static_cast<BYTE>(word >> 16);
        m_pOut[m_pos + 2] = static_cast<BYTE>(word >> 8);
        m_pOut[m_pos + 3] = static_cast<BYTE>(word);
        m_pos += 4;
        m_bits -= 32;
      } else {
        Drain();
      }
    }
  }
  // The bit buffer, for a coder that keeps it in registers meanwhile
  // (Take), and back (Give).
  void Take(unsigned long long& acc, int& bits) const {
    acc = m_acc;
    bits = m_bits;
  }
  void Give(unsigned long long acc, int bits) {
    m_acc = acc;
    m_bits = bits;
  }
  // Sends the 64 bits of word, eight bytes at once when none of them is FF
  // and they fit.
  void Word64(uint64_t word) {
    const uint64_t inverted = ~word;
    const bool hasFF = ((inverted - 0x0101010101010101u) & word & 0x8080808080808080u) != 0;
    if (!hasFF && m_pos <= m_cap && m_cap - m_pos >= 8) {
      const uint64_t bigEndian = __builtin_bswap64(word);
      std::memcpy(m_pOut + m_pos, &bigEndian, 8);
      m_pos += 8;
      return;
    }
    for (int shift = 56; shift >= 0; shift -= 8) {
      const BYTE b = static_cast<BYTE>(word >> shift);
      Raw(b);
      if (b == 0xFF) Raw(0);
    }
  }
  // Sends every complete byte.
  void Drain() {
    while (m_bits >= 8) {
      m_bits -= 8;
      const BYTE b = static_cast<BYTE>(m_acc >> m_bits);
      Raw(b);
      if (b == 0xFF) Raw(0);
    }
  }
  // Pads the last byte with 1-bits.
  void Pad() {
    Drain();
    if (m_bits > 0) Bits((1u << (8 - m_bits)) - 1, 8 - m_bits);
    Drain();
  }
  bool Full() const { return m_full; }
  size_t Written() const { return m_pos; }

 private:
  BYTE* m_pOut;
  size_t m_cap;
  size_t m_pos = 0;
  bool m_full = false;
  unsigned long long& m_acc;
  int& m_bits;
};

// One pass of the one-dimensional transform over 8 values p[0], p[step], ...
inline void Fdct1(int16_t* p, int step, int rounding, int shift) {
  const int x0 = p[0], x1 = p[step], x2 = p[2 * step], x3 = p[3 * step];
  const int x4 = p[4 * step], x5 = p[5 * step], x6 = p[6 * step], x7 = p[7 * step];
  const int s07 = static_cast<int16_t>(x0 + x7), s16 = static_cast<int16_t>(x1 + x6);
  const int s25 = static_cast<int16_t>(x2 + x5), s34 = static_cast<int16_t>(x3 + x4);
  const int d07 = static_cast<int16_t>(x0 - x7), d16 = static_cast<int16_t>(x1 - x6);
  const int d25 = static_cast<int16_t>(x2 - x5), d34 = static_cast<int16_t>(x3 - x4);
  const int even = static_cast<int16_t>(s07 + s34), odd = static_cast<int16_t>(s16 + s25);
  const int t = static_cast<int16_t>(s07 - s34), u = static_cast<int16_t>(s16 - s25);
  const int X0 = 4096 * static_cast<int16_t>(even + odd);
  const int X4 = 4096 * static_cast<int16_t>(even - odd);
  const int X2 = 5352 * t + 2217 * u;
  const int X6 = 2217 * t - 5352 * u;
  const int X1 = 5681 * d07 + 4816 * d16 + 3218 * d25 + 1130 * d34;
  const int X3 = 4816 * d07 - 1130 * d16 - 5681 * d25 - 3218 * d34;
  const int X5 = 3218 * d07 - 5681 * d16 + 1130 * d25 + 4816 * d34;
  const int X7 = 1130 * d07 - 3218 * d16 + 4816 * d25 - 5681 * d34;
  p[0] = static_cast<int16_t>((X0 + rounding) >> shift);
  p[step] = static_cast<int16_t>((X1 + rounding) >> shift);
  p[2 * step] = static_cast<int16_t>((X2 + rounding) >> shift);
  p[3 * step] = static_cast<int16_t>((X3 + rounding) >> shift);
  p[4 * step] = static_cast<int16_t>((X4 + rounding) >> shift);
  p[5 * step] = static_cast<int16_t>((X5 + rounding) >> shift);
  p[6 * step] = static_cast<int16_t>((X6 + rounding) >> shift);
  p[7 * step] = static_cast<int16_t>((X7 + rounding) >> shift);
}

void ForwardDctPlain(int16_t* block) {
  for (int r = 0; r < 8; ++r) Fdct1(block + 8 * r, 1, 2048, 12);
  for (int c = 0; c < 8; ++c) Fdct1(block + c, 8, 16384, 15);
}

// The same arithmetic on eight lines at once: 16-bit sums and differences,
// 32-bit products from pairs (madd), the same rounding and shifts.
inline void Transpose8(__m128i v[8]) {
  const __m128i a0 = _mm_unpacklo_epi16(v[0], v[1]), a1 = _mm_unpackhi_epi16(v[0], v[1]);
  const __m128i a2 = _mm_unpacklo_epi16(v[2], v[3]), a3 = _mm_unpackhi_epi16(v[2], v[3]);
  const __m128i a4 = _mm_unpacklo_epi16(v[4], v[5]), a5 = _mm_unpackhi_epi16(v[4], v[5]);
  const __m128i a6 = _mm_unpacklo_epi16(v[6], v[7]), a7 = _mm_unpackhi_epi16(v[6], v[7]);
  const __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
  const __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
  const __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
  const __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
  v[0] = _mm_unpacklo_epi64(b0, b4);
  v[1] = _mm_unpackhi_epi64(b0, b4);
  v[2] = _mm_unpacklo_epi64(b1, b5);
  v[3] = _mm_unpackhi_epi64(b1, b5);
  v[4] = _mm_unpacklo_epi64(b2, b6);
  v[5] = _mm_unpackhi_epi64(b2, b6);
  v[6] = _mm_unpacklo_epi64(b3, b7);
  v[7] = _mm_unpackhi_epi64(b3, b7);
}

inline __m128i Pair(int16_t a, int16_t b) {
  return _mm_set_epi16(b, a, b, a, b, a, b, a);
}

// a * ka + b * kb + c * kc + d * kd per lane, rounded and shifted, packed.
template <int kRounding, int kShift>
inline __m128i Mac4(__m128i a, __m128i b, __m128i c, __m128i d, __m128i kab, __m128i kcd) {
  const __m128i r = _mm_set1_epi32(kRounding);
  const __m128i lo = _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(a, b), kab),
                                                 _mm_madd_epi16(_mm_unpacklo_epi16(c, d), kcd)), r);
  const __m128i hi = _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(a, b), kab),
                                                 _mm_madd_epi16(_mm_unpackhi_epi16(c, d), kcd)), r);
  return _mm_packs_epi32(_mm_srai_epi32(lo, kShift), _mm_srai_epi32(hi, kShift));
}

template <int kRounding, int kShift>
inline __m128i Mac2(__m128i a, __m128i b, __m128i kab) {
  const __m128i r = _mm_set1_epi32(kRounding);
  const __m128i lo = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(a, b), kab), r);
  const __m128i hi = _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(a, b), kab), r);
  return _mm_packs_epi32(_mm_srai_epi32(lo, kShift), _mm_srai_epi32(hi, kShift));
}

// x[i] holds input i of eight transforms; out[k] gets output k.
template <int kRounding, int kShift>
inline void Fdct8(const __m128i x[8], __m128i out[8]) {
  const __m128i s07 = _mm_add_epi16(x[0], x[7]), s16 = _mm_add_epi16(x[1], x[6]);
  const __m128i s25 = _mm_add_epi16(x[2], x[5]), s34 = _mm_add_epi16(x[3], x[4]);
  const __m128i d07 = _mm_sub_epi16(x[0], x[7]), d16 = _mm_sub_epi16(x[1], x[6]);
  const __m128i d25 = _mm_sub_epi16(x[2], x[5]), d34 = _mm_sub_epi16(x[3], x[4]);
  const __m128i even = _mm_add_epi16(s07, s34), odd = _mm_add_epi16(s16, s25);
  const __m128i t = _mm_sub_epi16(s07, s34), u = _mm_sub_epi16(s16, s25);
  // 4096 s: (4096 s + rounding) >> shift, on 32 bits.
  const __m128i k4096 = Pair(4096, 0);
  out[0] = Mac2<kRounding, kShift>(_mm_add_epi16(even, odd), _mm_setzero_si128(), k4096);
  out[4] = Mac2<kRounding, kShift>(_mm_sub_epi16(even, odd), _mm_setzero_si128(), k4096);
  out[2] = Mac2<kRounding, kShift>(t, u, Pair(5352, 2217));
  out[6] = Mac2<kRounding, kShift>(t, u, Pair(2217, -5352));
  out[1] = Mac4<kRounding, kShift>(d07, d16, d25, d34, Pair(5681, 4816), Pair(3218, 1130));
  out[3] = Mac4<kRounding, kShift>(d07, d16, d25, d34, Pair(4816, -1130), Pair(-5681, -3218));
  out[5] = Mac4<kRounding, kShift>(d07, d16, d25, d34, Pair(3218, -5681), Pair(1130, 4816));
  out[7] = Mac4<kRounding, kShift>(d07, d16, d25, d34, Pair(1130, -3218), Pair(4816, -5681));
}

void ForwardDctFast(int16_t* block) {
  __m128i v[8], w[8];
  for (int r = 0; r < 8; ++r) v[r] = _mm_load_si128(reinterpret_cast<const __m128i*>(block + 8 * r));
  Transpose8(v);  // v[i]: input i of each row
  Fdct8<2048, 12>(v, w);  // w[k]: output k of each row
  Transpose8(w);  // w[r]: row r across the columns
  Fdct8<16384, 15>(w, v);  // v[k]: output row k
  for (int r = 0; r < 8; ++r) _mm_store_si128(reinterpret_cast<__m128i*>(block + 8 * r), v[r]);
}

// Two blocks at once: the eight rows of the first block in the low halves
// of eight 256-bit registers, those of the second in the high halves. Every
// instruction below works within each half, so each block gets exactly the
// arithmetic of ForwardDctFast.
#define ZV_AVX2 __attribute__((target("avx2")))

ZV_AVX2 inline void Transpose8x2(__m256i v[8]) {
  const __m256i a0 = _mm256_unpacklo_epi16(v[0], v[1]), a1 = _mm256_unpackhi_epi16(v[0], v[1]);
  const __m256i a2 = _mm256_unpacklo_epi16(v[2], v[3]), a3 = _mm256_unpackhi_epi16(v[2], v[3]);
  const __m256i a4 = _mm256_unpacklo_epi16(v[4], v[5]), a5 = _mm256_unpackhi_epi16(v[4], v[5]);
  const __m256i a6 = _mm256_unpacklo_epi16(v[6], v[7]), a7 = _mm256_unpackhi_epi16(v[6], v[7]);
  const __m256i b0 = _mm256_unpacklo_epi32(a0, a2), b1 = _mm256_unpackhi_epi32(a0, a2);
  const __m256i b2 = _mm256_unpacklo_epi32(a1, a3), b3 = _mm256_unpackhi_epi32(a1, a3);
  const __m256i b4 = _mm256_unpacklo_epi32(a4, a6), b5 = _mm256_unpackhi_epi32(a4, a6);
  const __m256i b6 = _mm256_unpacklo_epi32(a5, a7), b7 = _mm256_unpackhi_epi32(a5, a7);
  v[0] = _mm256_unpacklo_epi64(b0, b4);
  v[1] = _mm256_unpackhi_epi64(b0, b4);
  v[2] = _mm256_unpacklo_epi64(b1, b5);
  v[3] = _mm256_unpackhi_epi64(b1, b5);
  v[4] = _mm256_unpacklo_epi64(b2, b6);
  v[5] = _mm256_unpackhi_epi64(b2, b6);
  v[6] = _mm256_unpacklo_epi64(b3, b7);
  v[7] = _mm256_unpackhi_epi64(b3, b7);
}

ZV_AVX2 inline __m256i Pair2(int16_t a, int16_t b) {
  return _mm256_set1_epi32(static_cast<int>(static_cast<uint16_t>(a) | (static_cast<uint32_t>(static_cast<uint16_t>(b)) << 16)));
}

template <int kRounding, int kShift>
ZV_AVX2 inline __m256i Mac4x2(__m256i a, __m256i b, __m256i c, __m256i d, __m256i kab, __m256i kcd) {
  const __m256i r = _mm256_set1_epi32(kRounding);
  const __m256i lo = _mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), kab),
                                                       _mm256_madd_epi16(_mm256_unpacklo_epi16(c, d), kcd)), r);
  const __m256i hi = _mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), kab),
                                                       _mm256_madd_epi16(_mm256_unpackhi_epi16(c, d), kcd)), r);
  return _mm256_packs_epi32(_mm256_srai_epi32(lo, kShift), _mm256_srai_epi32(hi, kShift));
}

template <int kRounding, int kShift>
ZV_AVX2 inline __m256i Mac2x2(__m256i a, __m256i b, __m256i kab) {
  const __m256i r = _mm256_set1_epi32(kRounding);
  const __m256i lo = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), kab), r);
  const __m256i hi = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), kab), r);
  return _mm256_packs_epi32(_mm256_srai_epi32(lo, kShift), _mm256_srai_epi32(hi, kShift));
}

template <int kRounding, int kShift>
ZV_AVX2 inline void Fdct8x2(const __m256i x[8], __m256i out[8]) {
  const __m256i s07 = _mm256_add_epi16(x[0], x[7]), s16 = _mm256_add_epi16(x[1], x[6]);
  const __m256i s25 = _mm256_add_epi16(x[2], x[5]), s34 = _mm256_add_epi16(x[3], x[4]);
  const __m256i d07 = _mm256_sub_epi16(x[0], x[7]), d16 = _mm256_sub_epi16(x[1], x[6]);
  const __m256i d25 = _mm256_sub_epi16(x[2], x[5]), d34 = _mm256_sub_epi16(x[3], x[4]);
  const __m256i even = _mm256_add_epi16(s07, s34), odd = _mm256_add_epi16(s16, s25);
  const __m256i t = _mm256_sub_epi16(s07, s34), u = _mm256_sub_epi16(s16, s25);
  // (4096 s + rounding) >> shift is (s + (rounding >> 12)) >> (shift - 12):
  // 16-bit lanes suffice: for samples within -128 to 128, |s| is at most
  // 8 x 128 after the rows and 8 x 8 x 128 after the columns.
  const __m256i r = _mm256_set1_epi16(kRounding >> 12);
  out[0] = _mm256_srai_epi16(_mm256_add_epi16(_mm256_add_epi16(even, odd), r), kShift - 12);
  out[4] = _mm256_srai_epi16(_mm256_add_epi16(_mm256_sub_epi16(even, odd), r), kShift - 12);
  out[2] = Mac2x2<kRounding, kShift>(t, u, Pair2(5352, 2217));
  out[6] = Mac2x2<kRounding, kShift>(t, u, Pair2(2217, -5352));
  out[1] = Mac4x2<kRounding, kShift>(d07, d16, d25, d34, Pair2(5681, 4816), Pair2(3218, 1130));
  out[3] = Mac4x2<kRounding, kShift>(d07, d16, d25, d34, Pair2(4816, -1130), Pair2(-5681, -3218));
  out[5] = Mac4x2<kRounding, kShift>(d07, d16, d25, d34, Pair2(3218, -5681), Pair2(1130, 4816));
  out[7] = Mac4x2<kRounding, kShift>(d07, d16, d25, d34, Pair2(1130, -3218), Pair2(4816, -5681));
}

// The blocks are read from rows strideA and strideB samples apart and
// written to first and second.
ZV_AVX2 void ForwardDctAvx2Pair(const int16_t* a, size_t strideA, const int16_t* b, size_t strideB, int16_t* first,
                                int16_t* second) {
  __m256i v[8], w[8];
  for (int r = 0; r < 8; ++r)
    v[r] = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + strideA * r))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + strideB * r)), 1);
  Transpose8x2(v);
  Fdct8x2<2048, 12>(v, w);
  Transpose8x2(w);
  Fdct8x2<16384, 15>(w, v);
  for (int r = 0; r < 8; ++r) {
    _mm_store_si128(reinterpret_cast<__m128i*>(first + 8 * r), _mm256_castsi256_si128(v[r]));
    _mm_store_si128(reinterpret_cast<__m128i*>(second + 8 * r), _mm256_extracti128_si256(v[r], 1));
  }
}

const bool g_hasAvx2 = __builtin_cpu_supports("avx2");


inline int Category(int v) {
  unsigned a = static_cast<unsigned>(v < 0 ? -v : v);
  return a ? 32 - __builtin_clz(a) : 0;
}

// Source column (or row) of output i when reducing from max to own factor.
inline int ReducedIndex(int i, int maxFactor, int own) {
  if (maxFactor % own == 0) return i * (maxFactor / own);
  return (i / own) * maxFactor + i % own;
}

}  // namespace

CRndr_DCT::CRndr_DCT() : m_pState(new State) {}
CRndr_DCT::~CRndr_DCT() { delete m_pState; }

const WORD* CRndr_DCT::QuantTable(int t) const { return (t >= 0 && t < 4) ? m_pState->quant[t] : nullptr; }

size_t CRndr_DCT::WorstCaseSize(INT nWidth, INT nHeight, INT nComponents, const BYTE* pHSampling,
                                const BYTE* pVSampling) {
  Shape s;
  return s.Set(nWidth, nHeight, nComponents, pHSampling, pVSampling) ? s.WorstCase() : 0;
}

size_t CRndr_DCT::WorstCaseSize() const {
  return m_pState->ready ? m_pState->shape.WorstCase() : 0;
}

bool CRndr_DCT::InitDctEncoder(INT nWidth, INT nHeight, INT nComponents, const BYTE* pHSampling,
                               const BYTE* pVSampling, const BYTE* const* ppQuant, FLOAT fScale,
                               BYTE bColorTransform) {
  State& s = *m_pState;
  s.rowBuffer.clear();
  s.rowBuffer.shrink_to_fit();
  s.lineSamples.clear();
  s.lineSamples.shrink_to_fit();
  s.headersPending = false;
  s.ready = false;
  s.rowsRemaining = 0;
  s.bitAcc = 0;
  s.bitCount = 0;
  m_nStatus = kDctNotReady;
  if (!s.shape.Set(nWidth, nHeight, nComponents, pHSampling, pVSampling)) return false;
  if (bColorTransform != 0 && nComponents < 3) return false;
  s.rowsRemaining = nHeight;
  s.transform = bColorTransform;
  s.consumed = 0;
  std::memset(s.predictor, 0, sizeof(s.predictor));
  std::memset(s.planes, 0, sizeof(s.planes));
  std::memset(s.quant, 0, sizeof(s.quant));
  for (int c = 0; c < nComponents; ++c)
    for (int i = 0; i < 64; ++i) {
      const BYTE* p = ppQuant ? ppQuant[64 * c + i] : nullptr;
      const BYTE base = p ? *p : kQuantBase[c][i];
      const float v = fScale * static_cast<float>(base);
      // Values below 1 become 1 and above 255 become 255: the table holds
      // single bytes.
      s.quant[c][i] = !(v >= 1.0f) ? 1 : v >= 255.0f ? 255 : static_cast<WORD>(v);
      const uint32_t qv = s.quant[c][i];
      s.quantNatural[c][kZigzag[i]] = qv;
      s.halfNatural[c][kZigzag[i]] = qv / 2;
      s.recipNatural[c][kZigzag[i]] = ((1u << 20) + qv - 1) / qv;
      int l = 0;
      while ((1u << l) < qv) ++l;
      s.half16[c][kZigzag[i]] = static_cast<uint16_t>(qv / 2);
      s.mult16[c][kZigzag[i]] = static_cast<uint16_t>(((1u << (13 + l)) + qv - 1) / qv);
      s.scale16[c][kZigzag[i]] = static_cast<uint16_t>(l == 0 ? 0 : 1u << (16 - l));
      s.keep16[c][kZigzag[i]] = static_cast<uint16_t>(l == 0 ? 0xFFFF : 0);
    }
  CopySpec(s.dcSpec[0], kDcBits, kDc0Symbols);
  CopySpec(s.dcSpec[1], kDcBits, kDc1Symbols);
  CopySpec(s.acSpec[0], kAc0Bits, kAc0Symbols);
  CopySpec(s.acSpec[1], kAc1Bits, kAc1Symbols);
  s.dcSpec[2] = s.dcSpec[0];
  s.dcSpec[3] = s.dcSpec[1];
  s.acSpec[2] = s.acSpec[0];
  s.acSpec[3] = s.acSpec[1];
  for (int t = 0; t < 4; ++t) {
    BuildCodes(s.dcSpec[t], s.dcCode[t], 16);
    BuildCodes(s.acSpec[t], s.acCode[t], 256);
    for (int sym = 0; sym < 256; ++sym) {
      if (sym < 16) s.dcPut[t][sym] = PutEntry(s.dcCode[t][sym], sym);
      s.acPut[t][sym] = PutEntry(s.acCode[t][sym], sym & 15);
    }
  }
  for (int c = 0; c < nComponents; ++c)
    for (int i = 0; i < 32; ++i) {
      s.colMap[c][i] = static_cast<BYTE>(ReducedIndex(i, s.shape.hmax, s.shape.h[c]) % 32);
      s.rowMap[c][i] = static_cast<BYTE>(ReducedIndex(i, s.shape.vmax, s.shape.v[c]) % 32);
    }
  s.headersPending = true;
  s.ready = true;
  m_nStatus = kDctRunning;
  return true;
}

namespace {

void WriteHeaders(const CRndr_DCT::State& s, Writer& w) {
  const Shape& sh = s.shape;
  const int n = sh.components;
  bool quantUsed[4] = {}, huffUsed[4] = {};
  for (int c = 0; c < n; ++c) {
    quantUsed[kQuantOfComponent[c]] = true;
    huffUsed[kHuffOfComponent[c]] = true;
  }
  w.Raw16(0xFFD8);
  // APP14 "Adobe", version 100, two flag words, the transform code.
  w.Raw16(0xFFEE);
  w.Raw16(14);
  for (char ch : {'A', 'd', 'o', 'b', 'e'}) w.Raw(static_cast<BYTE>(ch));
  w.Raw16(100);
  w.Raw16(0);
  w.Raw16(0);
  w.Raw(s.transform);
  int tables = 0;
  for (bool u : quantUsed) tables += u;
  w.Raw16(0xFFDB);
  w.Raw16(static_cast<unsigned>(2 + 65 * tables));
  for (int t = 0; t < 4; ++t) {
    if (!quantUsed[t]) continue;
    w.Raw(static_cast<BYTE>(t));
    for (int i = 0; i < 64; ++i) w.Raw(static_cast<BYTE>(s.quant[t][i]));
  }
  w.Raw16(0xFFC0);
  w.Raw16(static_cast<unsigned>(8 + 3 * n));
  w.Raw(8);
  w.Raw16(static_cast<unsigned>(sh.height));
  w.Raw16(static_cast<unsigned>(sh.width));
  w.Raw(static_cast<BYTE>(n));
  for (int c = 0; c < n; ++c) {
    w.Raw(static_cast<BYTE>(c + 1));
    w.Raw(static_cast<BYTE>(sh.h[c] * 16 + sh.v[c]));
    w.Raw(kQuantOfComponent[c]);
  }
  int dhtLength = 2;
  for (int t = 0; t < 2; ++t)
    if (huffUsed[t]) dhtLength += 2 * 17 + s.dcSpec[t].count + s.acSpec[t].count;
  w.Raw16(0xFFC4);
  w.Raw16(static_cast<unsigned>(dhtLength));
  for (int cls = 0; cls < 2; ++cls)
    for (int t = 0; t < 2; ++t) {
      if (!huffUsed[t]) continue;
      const HuffSpec& spec = cls == 0 ? s.dcSpec[t] : s.acSpec[t];
      w.Raw(static_cast<BYTE>(cls * 16 + t));
      for (BYTE b : spec.bits) w.Raw(b);
      for (int i = 0; i < spec.count; ++i) w.Raw(spec.symbols[i]);
    }
  w.Raw16(0xFFDA);
  w.Raw16(static_cast<unsigned>(6 + 2 * n));
  w.Raw(static_cast<BYTE>(n));
  for (int c = 0; c < n; ++c) {
    w.Raw(static_cast<BYTE>(c + 1));
    w.Raw(static_cast<BYTE>(kHuffOfComponent[c] * 16 + kHuffOfComponent[c]));
  }
  w.Raw(0x00);
  w.Raw(0x3F);
  w.Raw(0x00);
}

// Quantisation in natural order, four lanes at a time: a / q as
// (a x ceil(2^20 / q)) >> 20, exact for every a below 4096. False when a
// value is out of that range (the caller then divides).
__attribute__((target("sse4.1"))) bool QuantiseSse41(const int16_t* block, const uint32_t* half,
                                                      const uint32_t* recip, int16_t* out) {
  __m128i tooBig = _mm_setzero_si128();
  const __m128i limit = _mm_set1_epi32(4095);
  for (int i = 0; i < 64; i += 8) {
    __m128i r[2];
    for (int k = 0; k < 2; ++k) {
      const __m128i v =
          _mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(block + i + 4 * k)));
      const __m128i a =
          _mm_add_epi32(_mm_abs_epi32(v), _mm_loadu_si128(reinterpret_cast<const __m128i*>(half + i + 4 * k)));
      tooBig = _mm_or_si128(tooBig, _mm_cmpgt_epi32(a, limit));
      const __m128i m = _mm_srli_epi32(
          _mm_mullo_epi32(a, _mm_loadu_si128(reinterpret_cast<const __m128i*>(recip + i + 4 * k))), 20);
      r[k] = _mm_sign_epi32(m, v);
    }
    _mm_store_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(r[0], r[1]));
  }
  return _mm_movemask_epi8(tooBig) == 0;
}

// Quantisation by division, natural order.
void QuantiseByDivision(const int16_t* block, const uint32_t* q, int16_t* out) {
  for (int n = 0; n < 64; ++n) {
    const int v = block[n];
    const int qn = static_cast<int>(q[n]);
    out[n] = static_cast<int16_t>(v >= 0 ? (v + qn / 2) / qn : (v - qn / 2) / qn);
  }
}

// The same quantisation on sixteen 16-bit lanes, dividing by multiplying
// (exact below 8192; false above, and the caller divides).
ZV_AVX2 inline bool QuantiseAvx2(const int16_t* block, const CRndr_DCT::State& s, int t, int16_t* out,
                                 __m256i quantised[4]) {
  const __m256i limit = _mm256_set1_epi16(8191);
  __m256i inRange = _mm256_set1_epi16(-1);
  for (int i = 0; i < 64; i += 16) {
    const __m256i v = _mm256_load_si256(reinterpret_cast<const __m256i*>(block + i));
    const __m256i half = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.half16[t] + i));
    const __m256i mult = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.mult16[t] + i));
    const __m256i scale = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.scale16[t] + i));
    const __m256i keep = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.keep16[t] + i));
    const __m256i a = _mm256_add_epi16(_mm256_abs_epi16(v), half);
    inRange = _mm256_and_si256(inRange, _mm256_cmpeq_epi16(_mm256_min_epu16(a, limit), a));
    const __m256i x = _mm256_mulhi_epu16(_mm256_slli_epi16(a, 3), mult);
    const __m256i y = _mm256_or_si256(_mm256_mulhi_epu16(x, scale), _mm256_and_si256(x, keep));
    quantised[i / 16] = _mm256_sign_epi16(y, v);
    _mm256_store_si256(reinterpret_cast<__m256i*>(out + i), quantised[i / 16]);
  }
  return _mm256_movemask_epi8(inRange) == -1;
}

// Byte shuffles that put the 64 flags of a block, in natural order in four
// vectors, into zigzag order: output vector o takes from input vector q the
// bytes its mask names (0x80 elsewhere).
struct ZigzagShuffles {
  alignas(16) BYTE m[4][4][16];
  constexpr ZigzagShuffles() : m() {
    for (int o = 0; o < 4; ++o)
      for (int q = 0; q < 4; ++q)
        for (int l = 0; l < 16; ++l) {
          const int natural = kZigzag[16 * o + l];
          m[o][q][l] = static_cast<BYTE>(natural / 16 == q ? natural % 16 : 0x80);
        }
  }
};
constexpr ZigzagShuffles kZigzagShuffles;

// Bit i set when zigzag coefficient i of the natural-order block is not 0.
__attribute__((target("ssse3"))) uint64_t NonZeroZigzagSsse3(const int16_t* natural) {
  const __m128i zero = _mm_setzero_si128();
  __m128i flags[4];
  for (int q = 0; q < 4; ++q) {
    const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(natural + 16 * q));
    const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(natural + 16 * q + 8));
    flags[q] = _mm_packs_epi16(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero));
  }
  uint64_t nonZero = 0;
  for (int o = 0; o < 4; ++o) {
    __m128i zig = _mm_setzero_si128();
    for (int q = 0; q < 4; ++q)
      zig = _mm_or_si128(
          zig, _mm_shuffle_epi8(flags[q], _mm_load_si128(reinterpret_cast<const __m128i*>(kZigzagShuffles.m[o][q]))));
    nonZero |= static_cast<uint64_t>(~_mm_movemask_epi8(zig) & 0xFFFF) << (16 * o);
  }
  return nonZero;
}

// The same shuffles for two output vectors at once, in the two halves.
struct ZigzagShufflePairs {
  alignas(32) BYTE m[2][4][32];
  constexpr ZigzagShufflePairs() : m() {
    for (int p = 0; p < 2; ++p)
      for (int q = 0; q < 4; ++q)
        for (int l = 0; l < 32; ++l) m[p][q][l] = kZigzagShuffles.m[2 * p + l / 16][q][l % 16];
  }
};
constexpr ZigzagShufflePairs kZigzagShufflePairs;

// The same mask from the four vectors of a quantised block in natural
// order: the flags of each 32 positions packed in natural order (the pack
// interleaves 64-bit quarters, the permute puts them back), each 16 of
// them in both halves of a vector, and two output vectors shuffled at once.
ZV_AVX2 inline uint64_t NonZeroZigzagAvx2(const __m256i quantised[4]) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i flags[4];
  for (int h = 0; h < 2; ++h) {
    const __m256i packed = _mm256_permute4x64_epi64(
        _mm256_packs_epi16(_mm256_cmpeq_epi16(quantised[2 * h], zero), _mm256_cmpeq_epi16(quantised[2 * h + 1], zero)),
        0xD8);
    flags[2 * h] = _mm256_permute2x128_si256(packed, packed, 0x00);
    flags[2 * h + 1] = _mm256_permute2x128_si256(packed, packed, 0x11);
  }
  uint64_t nonZero = 0;
  for (int p = 0; p < 2; ++p) {
    __m256i zig = _mm256_setzero_si256();
    for (int q = 0; q < 4; ++q)
      zig = _mm256_or_si256(zig, _mm256_shuffle_epi8(flags[q], _mm256_load_si256(reinterpret_cast<const __m256i*>(
                                                                  kZigzagShufflePairs.m[p][q]))));
    nonZero |= static_cast<uint64_t>(~static_cast<uint32_t>(_mm256_movemask_epi8(zig))) << (32 * p);
  }
  return nonZero;
}

uint64_t NonZeroZigzagPlain(const int16_t* natural) {
  uint64_t nonZero = 0;
  for (int i = 0; i < 64; ++i)
    if (natural[kZigzag[i]] != 0) nonZero |= uint64_t{1} << i;
  return nonZero;
}

const bool g_hasSse41 = __builtin_cpu_supports("sse4.1");

const bool g_hasSsse3 = __builtin_cpu_supports("ssse3");

// Codes a quantised block (natural order) from the mask of its non-zero AC
// positions in zigzag order; false when an event has no code. The same
// events as the plain coder, each code put together with its value's bits
// from the combined tables, the bit buffer in registers meanwhile.
__attribute__((always_inline)) inline bool CodeQuantised(CRndr_DCT::State& s, int c, const int16_t* natural,
                                                         uint64_t mask, Writer& w) {
  const uint64_t* dc = s.dcPut[kHuffOfComponent[c]];
  const uint64_t* ac = s.acPut[kHuffOfComponent[c]];
  // Up to 63 bits are held; a put (at most 16 + 15 bits) that does not fit
  // completes 64 bits with its first bits, which are sent at once, and the
  // rest stays. The bits above the held ones are left over from sent words.
  unsigned long long acc;
  int bits;
  w.Take(acc, bits);
  const auto put = [&](uint64_t entry, unsigned value) {
    const int length = static_cast<int>(entry >> 32);
    const uint32_t code = static_cast<uint32_t>(entry) | value;
    if (bits + length < 64) {
      acc = (acc << length) | code;
      bits += length;
      return;
    }
    const int room = 64 - bits, rest = length - room;  // room 1 to 31
    w.Word64((acc << room) | (code >> rest));
    acc = code;
    bits = rest;
  };
  // The low cat bits of v, or of v - 1 when v is negative.
  const auto valueBits = [](int v, int cat) {
    return static_cast<unsigned>(v + (v >> 31)) & ((1u << cat) - 1);
  };
  bool ok = false;
  do {
    const int diff = natural[0] - s.predictor[c];
    s.predictor[c] = natural[0];
    const int dcCat = Category(diff);
    if (dcCat > 15 || dc[dcCat] == 0) break;
    put(dc[dcCat], valueBits(diff, dcCat));
    int last = 0;
    bool coded = true;
    while (mask) {
      const int i = __builtin_ctzll(mask);
      mask &= mask - 1;
      int zeros = i - last - 1;
      last = i;
      if (zeros >= 16) {
        if (ac[0xF0] == 0) {
          coded = false;
          break;
        }
        for (; zeros >= 16; zeros -= 16) put(ac[0xF0], 0);
      }
      const int v = natural[kZigzag[i]];
      // v is not 0 here: its category straight from the leading zeros.
      const int cat = 32 - __builtin_clz(static_cast<unsigned>(v < 0 ? -v : v));
      const uint64_t entry = ac[(zeros * 16 + cat) & 0xFF];
      if (cat > 15 || entry == 0) {
        coded = false;
        break;
      }
      put(entry, valueBits(v, cat));
    }
    if (!coded) break;
    if (last < 63) {
      if (ac[0] == 0) break;
      put(ac[0], 0);
    }
    ok = true;
  } while (false);
  w.Give(acc, bits);
  return ok;
}

// Quantises and codes the block after its transform; false when an event
// has no code.
bool CodeBlockFast(CRndr_DCT::State& s, int c, const int16_t* block, Writer& w) {
  const int t = kQuantOfComponent[c];
  alignas(32) int16_t natural[64];
  const bool quantised = s.sse41 && QuantiseSse41(block, s.halfNatural[t], s.recipNatural[t], natural);
  if (!quantised) QuantiseByDivision(block, s.quantNatural[t], natural);
  const uint64_t mask = (s.ssse3 ? NonZeroZigzagSsse3(natural) : NonZeroZigzagPlain(natural)) & ~uint64_t{1};
  return CodeQuantised(s, c, natural, mask, w);
}

// The same with the AVX2 quantisation and the bit instructions of the
// processors that have AVX2 (leading and trailing zero counts, shifts by a
// register without the flags).
#define ZV_AVX2_BITS __attribute__((target("avx2,bmi,bmi2,lzcnt")))

ZV_AVX2_BITS inline bool CodeBlockAvx2(CRndr_DCT::State& s, int c, const int16_t* block, Writer& w) {
  const int t = kQuantOfComponent[c];
  alignas(32) int16_t natural[64];
  __m256i quantised[4];
  if (!QuantiseAvx2(block, s, t, natural, quantised)) {
    QuantiseByDivision(block, s.quantNatural[t], natural);
    for (int i = 0; i < 4; ++i) quantised[i] = _mm256_load_si256(reinterpret_cast<const __m256i*>(natural + 16 * i));
  }
  const uint64_t mask = NonZeroZigzagAvx2(quantised) & ~uint64_t{1};
  return CodeQuantised(s, c, natural, mask, w);
}

// Leading zero counts are flagged in the extended processor features.
bool HasLzcnt() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  return __get_cpuid(0x80000001, &a, &b, &c, &d) && (c & bit_LZCNT) != 0;
}

const bool g_hasBitInstructions = __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") && HasLzcnt();

// The fast coder's transforms of an MCU's blocks.
void TransformBlocks(CRndr_DCT::State& s, int count) {
  int b = 0;
  if (s.avx2) {
    for (; b + 1 < count; b += 2)
      ForwardDctAvx2Pair(s.mcuSource[b], s.mcuStride[b], s.mcuSource[b + 1], s.mcuStride[b + 1], s.mcuBlocks[b],
                         s.mcuBlocks[b + 1]);
    // An odd last block goes with a spare one: cheaper than on its own.
    if (b < count) ForwardDctAvx2Pair(s.mcuSource[b], s.mcuStride[b], s.spareBlock, 8, s.mcuBlocks[b], s.spareBlock);
    return;
  }
  for (; b < count; ++b) ForwardDctFast(s.mcuBlocks[b]);
}

// The fast path's transforms and coding of the blocks gathered, in order;
// false when an event has no code. On the AVX2 processors all in one
// function, the transforms pair by pair.
ZV_AVX2_BITS bool TransformAndCodeAvx2(CRndr_DCT::State& s, int count, Writer& w) {
  TransformBlocks(s, count);
  for (int b = 0; b < count; ++b)
    if (!CodeBlockAvx2(s, s.mcuComponent[b], s.mcuBlocks[b], w)) return false;
  return true;
}

bool TransformAndCode(CRndr_DCT::State& s, int count, Writer& w) {
  if (s.avx2 && s.bits) return TransformAndCodeAvx2(s, count, w);
  TransformBlocks(s, count);
  for (int b = 0; b < count; ++b)
    if (!CodeBlockFast(s, s.mcuComponent[b], s.mcuBlocks[b], w)) return false;
  return true;
}

// The plain coder: transform, quantisation and coding of one block.
bool CodeBlock(CRndr_DCT::State& s, int c, Writer& w) {
  ForwardDctPlain(s.block);
  const WORD* q = s.quant[kQuantOfComponent[c]];
  int coef[64];
  for (int i = 0; i < 64; ++i) {
    const int v = s.block[kZigzag[i]];
    const int qi = q[i];
    coef[i] = v >= 0 ? (v + qi / 2) / qi : (v - qi / 2) / qi;
  }
  const HuffCode* dc = s.dcCode[kHuffOfComponent[c]];
  const HuffCode* ac = s.acCode[kHuffOfComponent[c]];
  const int diff = coef[0] - s.predictor[c];
  s.predictor[c] = coef[0];
  int cat = Category(diff);
  if (cat > 15 || dc[cat].length == 0) return false;
  w.Bits(dc[cat].code, dc[cat].length);
  if (cat) w.Bits(static_cast<unsigned>(diff < 0 ? diff - 1 : diff), cat);
  int zeros = 0;
  for (int i = 1; i < 64; ++i) {
    const int v = coef[i];
    if (v == 0) {
      ++zeros;
      continue;
    }
    while (zeros >= 16) {
      if (ac[0xF0].length == 0) return false;
      w.Bits(ac[0xF0].code, ac[0xF0].length);
      zeros -= 16;
    }
    cat = Category(v);
    if (cat > 15 || ac[zeros * 16 + cat].length == 0) return false;
    w.Bits(ac[zeros * 16 + cat].code, ac[zeros * 16 + cat].length);
    w.Bits(static_cast<unsigned>(v < 0 ? v - 1 : v), cat);
    zeros = 0;
  }
  if (zeros > 0) {
    if (ac[0].length == 0) return false;
    w.Bits(ac[0].code, ac[0].length);
  }
  return true;
}

// Y (and, when asked, Cb and Cr) of RGB pixels, eight (24 bytes) at a time,
// with the same arithmetic: Y on 16-bit lanes (77 R + 150 G + 29 B + 128
// stays below 65536), Cb and Cr as 32-bit sums of pairs.
__attribute__((target("ssse3"))) void YccRow8Ssse3(const BYTE* rgb, int16_t* y, int16_t* cb, int16_t* cr,
                                                    int count) {
  const __m128i k77 = _mm_set1_epi16(77), k150 = _mm_set1_epi16(150), k29 = _mm_set1_epi16(29);
  const __m128i k128 = _mm_set1_epi16(128), ones = _mm_set1_epi16(1);
  const __m128i cbBR = _mm_setr_epi16(128, -43, 128, -43, 128, -43, 128, -43);
  const __m128i cbG1 = _mm_setr_epi16(-85, 128, -85, 128, -85, 128, -85, 128);
  const __m128i crRG = _mm_setr_epi16(128, -107, 128, -107, 128, -107, 128, -107);
  const __m128i crB1 = _mm_setr_epi16(-21, 128, -21, 128, -21, 128, -21, 128);
  for (int c = 0; c < count; c += 8, rgb += 24) {
    __m128i R, G, B;
    SplitPixels3x8(rgb, R, G, B);
    const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(R, k77), _mm_mullo_epi16(G, k150)),
                                      _mm_add_epi16(_mm_mullo_epi16(B, k29), k128));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(y + c), _mm_sub_epi16(_mm_srli_epi16(sum, 8), k128));
    if (cb) {
      const __m128i bLoR = _mm_madd_epi16(_mm_unpacklo_epi16(B, R), cbBR);
      const __m128i bHiR = _mm_madd_epi16(_mm_unpackhi_epi16(B, R), cbBR);
      const __m128i gLo1 = _mm_madd_epi16(_mm_unpacklo_epi16(G, ones), cbG1);
      const __m128i gHi1 = _mm_madd_epi16(_mm_unpackhi_epi16(G, ones), cbG1);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cb + c),
                       _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(bLoR, gLo1), 8),
                                       _mm_srai_epi32(_mm_add_epi32(bHiR, gHi1), 8)));
      const __m128i rLoG = _mm_madd_epi16(_mm_unpacklo_epi16(R, G), crRG);
      const __m128i rHiG = _mm_madd_epi16(_mm_unpackhi_epi16(R, G), crRG);
      const __m128i bLo1 = _mm_madd_epi16(_mm_unpacklo_epi16(B, ones), crB1);
      const __m128i bHi1 = _mm_madd_epi16(_mm_unpackhi_epi16(B, ones), crB1);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cr + c),
                       _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(rLoG, bLo1), 8),
                                       _mm_srai_epi32(_mm_add_epi32(rHiG, bHi1), 8)));
    }
  }
}

// The same conversion sixteen pixels at a time; the rest of the row by
// eight. Unpacks, multiply-adds and packs work within each 128-bit half, so
// the halves hold pixels 0-7 and 8-15 throughout.
ZV_AVX2 void YccRowAvx2(const BYTE* rgb, int16_t* y, int16_t* cb, int16_t* cr, int count) {
  const __m256i k77 = _mm256_set1_epi16(77), k150 = _mm256_set1_epi16(150), k29 = _mm256_set1_epi16(29);
  const __m256i k128 = _mm256_set1_epi16(128), ones = _mm256_set1_epi16(1);
  const __m256i cbBR = Pair2(128, -43), cbG1 = Pair2(-85, 128);
  const __m256i crRG = Pair2(128, -107), crB1 = Pair2(-21, 128);
  int c = 0;
  for (; c + 16 <= count; c += 16, rgb += 48) {
    __m128i r0, g0, b0, r1, g1, b1;
    SplitPixels3x8(rgb, r0, g0, b0);
    SplitPixels3x8(rgb + 24, r1, g1, b1);
    const __m256i R = _mm256_inserti128_si256(_mm256_castsi128_si256(r0), r1, 1);
    const __m256i G = _mm256_inserti128_si256(_mm256_castsi128_si256(g0), g1, 1);
    const __m256i B = _mm256_inserti128_si256(_mm256_castsi128_si256(b0), b1, 1);
    const __m256i sum = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(R, k77), _mm256_mullo_epi16(G, k150)),
                                         _mm256_add_epi16(_mm256_mullo_epi16(B, k29), k128));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(y + c), _mm256_sub_epi16(_mm256_srli_epi16(sum, 8), k128));
    if (cb) {
      const __m256i bLoR = _mm256_madd_epi16(_mm256_unpacklo_epi16(B, R), cbBR);
      const __m256i bHiR = _mm256_madd_epi16(_mm256_unpackhi_epi16(B, R), cbBR);
      const __m256i gLo1 = _mm256_madd_epi16(_mm256_unpacklo_epi16(G, ones), cbG1);
      const __m256i gHi1 = _mm256_madd_epi16(_mm256_unpackhi_epi16(G, ones), cbG1);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(cb + c),
                          _mm256_packs_epi32(_mm256_srai_epi32(_mm256_add_epi32(bLoR, gLo1), 8),
                                             _mm256_srai_epi32(_mm256_add_epi32(bHiR, gHi1), 8)));
      const __m256i rLoG = _mm256_madd_epi16(_mm256_unpacklo_epi16(R, G), crRG);
      const __m256i rHiG = _mm256_madd_epi16(_mm256_unpackhi_epi16(R, G), crRG);
      const __m256i bLo1 = _mm256_madd_epi16(_mm256_unpacklo_epi16(B, ones), crB1);
      const __m256i bHi1 = _mm256_madd_epi16(_mm256_unpackhi_epi16(B, ones), crB1);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(cr + c),
                          _mm256_packs_epi32(_mm256_srai_epi32(_mm256_add_epi32(rLoG, bLo1), 8),
                                             _mm256_srai_epi32(_mm256_add_epi32(rHiG, bHi1), 8)));
    }
  }
  if (c < count) YccRow8Ssse3(rgb, y + c, cb ? cb + c : nullptr, cr ? cr + c : nullptr, count - c);
}

// Shuffles taking channel ch of pixels 0, 2, ..., 14 (bytes 6 i + ch) from
// the 16-byte part src of 48 bytes, as 16-bit lanes (0x80: from another part).
struct EvenPixelShuffles {
  alignas(16) BYTE m[3][3][16];
  constexpr EvenPixelShuffles() : m() {
    for (int ch = 0; ch < 3; ++ch)
      for (int src = 0; src < 3; ++src)
        for (int lane = 0; lane < 8; ++lane) {
          const int byte = 6 * lane + ch;
          m[ch][src][2 * lane] = static_cast<BYTE>(byte / 16 == src ? byte % 16 : 0x80);
          m[ch][src][2 * lane + 1] = 0x80;
        }
  }
};
constexpr EvenPixelShuffles kEvenPixels;

ZV_AVX2 inline __m128i EvenChannel(__m128i a, __m128i b, __m128i c, int ch) {
  const auto mask = [ch](int src) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(kEvenPixels.m[ch][src]));
  };
  return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, mask(0)), _mm_shuffle_epi8(b, mask(1))),
                      _mm_shuffle_epi8(c, mask(2)));
}

// Cb and Cr of the even pixels of an RGB line: count outputs from 2 count
// pixels, sixteen at a time, the arithmetic of ChromaKept.
ZV_AVX2 void ChromaEvenAvx2(const BYTE* rgb, int16_t* cb, int16_t* cr, int count) {
  const __m256i ones = _mm256_set1_epi16(1);
  const __m256i cbBR = Pair2(128, -43), cbG1 = Pair2(-85, 128);
  const __m256i crRG = Pair2(128, -107), crB1 = Pair2(-21, 128);
  int c = 0;
  for (; c + 16 <= count; c += 16, rgb += 96) {
    __m128i ch[2][3];
    for (int half = 0; half < 2; ++half) {
      const BYTE* p = rgb + 48 * half;
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
      for (int k = 0; k < 3; ++k) ch[half][k] = EvenChannel(a, b, d, k);
    }
    const __m256i R = _mm256_inserti128_si256(_mm256_castsi128_si256(ch[0][0]), ch[1][0], 1);
    const __m256i G = _mm256_inserti128_si256(_mm256_castsi128_si256(ch[0][1]), ch[1][1], 1);
    const __m256i B = _mm256_inserti128_si256(_mm256_castsi128_si256(ch[0][2]), ch[1][2], 1);
    // 128 B - 43 R - 85 G + 128 and 128 R - 107 G - 21 B + 128, >> 8.
    const __m256i bLoR = _mm256_madd_epi16(_mm256_unpacklo_epi16(B, R), cbBR);
    const __m256i bHiR = _mm256_madd_epi16(_mm256_unpackhi_epi16(B, R), cbBR);
    const __m256i gLo1 = _mm256_madd_epi16(_mm256_unpacklo_epi16(G, ones), cbG1);
    const __m256i gHi1 = _mm256_madd_epi16(_mm256_unpackhi_epi16(G, ones), cbG1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(cb + c),
                        _mm256_packs_epi32(_mm256_srai_epi32(_mm256_add_epi32(bLoR, gLo1), 8),
                                           _mm256_srai_epi32(_mm256_add_epi32(bHiR, gHi1), 8)));
    const __m256i rLoG = _mm256_madd_epi16(_mm256_unpacklo_epi16(R, G), crRG);
    const __m256i rHiG = _mm256_madd_epi16(_mm256_unpackhi_epi16(R, G), crRG);
    const __m256i bLo1 = _mm256_madd_epi16(_mm256_unpacklo_epi16(B, ones), crB1);
    const __m256i bHi1 = _mm256_madd_epi16(_mm256_unpackhi_epi16(B, ones), crB1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(cr + c),
                        _mm256_packs_epi32(_mm256_srai_epi32(_mm256_add_epi32(rLoG, bLo1), 8),
                                           _mm256_srai_epi32(_mm256_add_epi32(rHiG, bHi1), 8)));
  }
  for (; c < count; ++c, rgb += 6) {
    const int R = rgb[0], G = rgb[1], B = rgb[2];
    cb[c] = static_cast<int16_t>((-43 * R - 85 * G + 128 * B + 128) >> 8);
    cr[c] = static_cast<int16_t>((128 * R - 107 * G - 21 * B + 128) >> 8);
  }
}

void LumaRowPlain(const BYTE* line, int16_t* py, int count) {
  for (int c = 0; c < count; ++c) {
    const int R = line[3 * c], G = line[3 * c + 1], B = line[3 * c + 2];
    py[c] = static_cast<int16_t>(((77 * R + 150 * G + 29 * B + 128) >> 8) - 128);
  }
}

// Colour conversion of the filled planes of one MCU.
void ConvertColours(CRndr_DCT::State& s, int n, int mcuW, int mcuH) {
  if (s.transform != 0) {
    if (n == 4) {
      for (int k = 0; k < 3; ++k)
        for (int r = 0; r < mcuH; ++r)
          for (int c = 0; c < mcuW; ++c) s.planes[k][r][c] = static_cast<int16_t>(255 - s.planes[k][r][c]);
      for (int r = 0; r < mcuH; ++r)
        for (int c = 0; c < mcuW; ++c) s.planes[3][r][c] = static_cast<int16_t>(s.planes[3][r][c] - 128);
    }
    for (int r = 0; r < mcuH; ++r)
      for (int c = 0; c < mcuW; ++c) {
        const int R = s.planes[0][r][c], G = s.planes[1][r][c], B = s.planes[2][r][c];
        s.planes[0][r][c] = static_cast<int16_t>(((77 * R + 150 * G + 29 * B + 128) >> 8) - 128);
        s.planes[1][r][c] = static_cast<int16_t>((128 * B - 43 * R - 85 * G + 128) >> 8);
        s.planes[2][r][c] = static_cast<int16_t>((128 * R - 107 * G - 21 * B + 128) >> 8);
      }
  } else {
    for (int k = 0; k < n; ++k)
      for (int r = 0; r < mcuH; ++r)
        for (int c = 0; c < mcuW; ++c) s.planes[k][r][c] = static_cast<int16_t>(s.planes[k][r][c] - 128);
  }
}

// Chroma of one MCU only where a sample is kept, stored compactly.
void ChromaKept(CRndr_DCT::State& s, const BYTE* rows, long long lineBytes, int x) {
  for (int k = 1; k < 3; ++k) {
    const int hk = 8 * s.shape.h[k], vk = 8 * s.shape.v[k];
    for (int r = 0; r < vk; ++r) {
      const BYTE* line = rows + s.rowMap[k][r] * lineBytes + static_cast<long long>(x) * 3;
      int16_t* out = s.planes[k][r];
      const BYTE* cols = s.colMap[k];
      // Cb: -43 R - 85 G + 128 B; Cr: 128 R - 107 G - 21 B.
      const int kr = k == 1 ? -43 : 128, kg = k == 1 ? -85 : -107, kb = k == 1 ? 128 : -21;
      for (int c = 0; c < hk; ++c) {
        const BYTE* px = line + 3 * cols[c];
        out[c] = static_cast<int16_t>((kr * px[0] + kg * px[1] + kb * px[2] + 128) >> 8);
      }
    }
  }
}

}  // namespace

INT CRndr_DCT::DctEncode(const BYTE* pIn, INT nLength, BYTE* pOut, size_t cbCapacity) {
  State& s = *m_pState;
  if (!s.ready) return 0;
  Writer w(pOut, cbCapacity, s.bitAcc, s.bitCount);
  m_nStatus = kDctRunning;
  const Shape& sh = s.shape;
  const int n = sh.components;
  const long long lineBytes = static_cast<long long>(sh.width) * n;
  if (s.headersPending) {
    WriteHeaders(s, w);
    s.headersPending = false;
    if (w.Full()) {
      m_nStatus = kDctOutputFull;
      return static_cast<INT>(w.Written());
    }
  }
  const long long length = pIn ? std::max(nLength, 0) : 0;
  const int mcuW = 8 * sh.hmax, mcuH = 8 * sh.vmax;
  const bool fast = FastPathsEnabled();
  const int limit = GetVectorLimit();
  s.ssse3 = g_hasSsse3 && limit >= kVectorSsse3;
  s.sse41 = g_hasSse41 && limit >= kVectorSse41;
  s.avx2 = g_hasAvx2 && limit >= kVectorAvx2;
  s.bits = g_hasBitInstructions && limit >= kVectorAll;
  // Chroma at full resolution: converted with the luma, all at once.
  const bool fullChroma = n == 3 && sh.h[1] == sh.hmax && sh.v[1] == sh.vmax && sh.h[2] == sh.hmax &&
                          sh.v[2] == sh.vmax;
  const bool halfChroma = n == 3 && sh.h[0] == 2 && sh.v[0] == 2 && sh.h[1] == 1 && sh.v[1] == 1 && sh.h[2] == 1 &&
                          sh.v[2] == 1;
  while (s.rowsRemaining > 0 && s.consumed < length) {
    // One MCU row: its lines straight from the input when it holds them all,
    // else from a zeroed copy of what it holds.
    const long long size = std::min(lineBytes * mcuH, lineBytes * s.rowsRemaining);
    const long long take = std::min(size, length - s.consumed);
    const BYTE* rows = pIn + s.consumed;
    if (take < size) {
      try {
        s.rowBuffer.assign(static_cast<size_t>(size), 0);
      } catch (const std::bad_alloc&) {
        m_nStatus = kDctNoMemory;
        return static_cast<INT>(w.Written());
      }
      std::memcpy(s.rowBuffer.data(), rows, static_cast<size_t>(take));
      rows = s.rowBuffer.data();
    }
    s.consumed += take;
    const int rowsFilled = static_cast<int>(std::min<long long>(mcuH, s.rowsRemaining));
    // YCbCr of whole lines: the colour conversion runs once over the width
    // of the whole MCUs instead of once an MCU.
    const int lineWidth = (sh.width / mcuW) * mcuW;
    const bool lineWise = fast && s.ssse3 && s.transform != 0 && n == 3 && rowsFilled == mcuH && lineWidth > 0;
    const int linePlanes = fullChroma ? 3 : 1;
    // 4:2:0: the chroma of the even columns of the even lines, in planes of
    // half the width after the luma.
    const bool halfLines = lineWise && halfChroma && s.avx2;
    const size_t lumaSize = static_cast<size_t>(mcuH) * lineWidth;
    const size_t halfPlane = static_cast<size_t>(mcuH / 2) * (lineWidth / 2);
    if (lineWise) {
      const size_t need = halfLines ? lumaSize + 2 * halfPlane : static_cast<size_t>(linePlanes) * lumaSize;
      try {
        if (s.lineSamples.size() < need) s.lineSamples.resize(need);
      } catch (const std::bad_alloc&) {
        m_nStatus = kDctNoMemory;
        return static_cast<INT>(w.Written());
      }
      for (int r = 0; r < mcuH; ++r) {
        int16_t* y = s.lineSamples.data() + static_cast<size_t>(r) * lineWidth;
        int16_t* cb = fullChroma ? y + static_cast<size_t>(mcuH) * lineWidth : nullptr;
        int16_t* cr = fullChroma ? cb + static_cast<size_t>(mcuH) * lineWidth : nullptr;
        if (s.avx2)
          YccRowAvx2(rows + r * lineBytes, y, cb, cr, lineWidth);
        else
          YccRow8Ssse3(rows + r * lineBytes, y, cb, cr, lineWidth);
      }
      if (halfLines)
        for (int j = 0; j < mcuH / 2; ++j) {
          int16_t* cb = s.lineSamples.data() + lumaSize + static_cast<size_t>(j) * (lineWidth / 2);
          ChromaEvenAvx2(rows + 2 * j * lineBytes, cb, cb + halfPlane, lineWidth / 2);
        }
    }
    int waiting = 0;  // blocks of the previous MCU not yet transformed
    for (int x = 0; x < sh.width; x += mcuW) {
      const int colsFilled = std::min(mcuW, sh.width - x);
      bool compact = false;  // chroma planes hold only the kept samples
      const bool fromLines = lineWise && colsFilled == mcuW;  // converted with its lines
      if (fromLines) {
        if (!fullChroma && !halfLines) {
          ChromaKept(s, rows, lineBytes, x);
          compact = true;
        }
      } else if (fast && colsFilled == mcuW && rowsFilled == mcuH && (s.transform == 0 || n == 3)) {
        // A whole MCU: samples straight from the lines, converted as read.
        for (int r = 0; r < mcuH; ++r) {
          const BYTE* line = rows + r * lineBytes + static_cast<long long>(x) * n;
          if (s.transform == 0) {
            for (int k = 0; k < n; ++k) {
              int16_t* plane = s.planes[k][r];
              for (int c = 0; c < mcuW; ++c) plane[c] = static_cast<int16_t>(line[c * n + k] - 128);
            }
          } else {
            if (s.ssse3)
              YccRow8Ssse3(line, s.planes[0][r], fullChroma ? s.planes[1][r] : nullptr,
                           fullChroma ? s.planes[2][r] : nullptr, mcuW);
            else
              LumaRowPlain(line, s.planes[0][r], mcuW);
          }
        }
        if (s.transform != 0 && !(fullChroma && s.ssse3)) {
          ChromaKept(s, rows, lineBytes, x);
          compact = true;
        }
      } else {
        for (int r = 0; r < rowsFilled; ++r) {
          const BYTE* line = rows + r * lineBytes + static_cast<long long>(x) * n;
          for (int k = 0; k < n; ++k) {
            int16_t* plane = s.planes[k][r];
            for (int c = 0; c < colsFilled; ++c) plane[c] = line[c * n + k];
            for (int c = colsFilled; c < mcuW; ++c) plane[c] = plane[colsFilled - 1];
          }
        }
        for (int k = 0; k < n; ++k)
          for (int r = rowsFilled; r < mcuH; ++r)
            std::memcpy(s.planes[k][r], s.planes[k][rowsFilled - 1], sizeof(int16_t) * mcuW);
        ConvertColours(s, n, mcuW, mcuH);
      }
      int blocks = waiting;
      for (int k = 0; k < n; ++k) {
        const int h = sh.h[k], v = sh.v[k];
        const bool full = (h == sh.hmax && v == sh.vmax) || (compact && k > 0);
        for (int j = 0; j < h * v; ++j) {
          const int br = 8 * (j / h), bc = 8 * (j % h);
          // The fast coder transforms the MCU's blocks together, two at a time.
          int16_t* block = fast ? s.mcuBlocks[blocks] : s.block;
          // The AVX2 transform reads blocks of the converted lines in place.
          s.mcuSource[blocks] = block;
          s.mcuStride[blocks] = 8;
          const auto fromPlane = [&](const int16_t* p, size_t rowStride) {
            if (fast && s.avx2) {
              s.mcuSource[blocks] = p;
              s.mcuStride[blocks] = rowStride;
            } else {
              for (int r = 0; r < 8; ++r) std::memcpy(block + 8 * r, p + rowStride * r, 8 * sizeof(int16_t));
            }
          };
          if (halfLines && fromLines && k > 0) {
            fromPlane(s.lineSamples.data() + lumaSize + (k - 1) * halfPlane + x / 2, static_cast<size_t>(lineWidth / 2));
          } else if (fromLines && k < linePlanes) {
            const int16_t* plane = s.lineSamples.data() + static_cast<size_t>(k) * mcuH * lineWidth + x;
            if (h == sh.hmax && v == sh.vmax) {
              fromPlane(plane + static_cast<size_t>(br) * lineWidth + bc, static_cast<size_t>(lineWidth));
            } else {
              for (int r = 0; r < 8; ++r) {
                const int16_t* src = plane + static_cast<size_t>(s.rowMap[k][br + r]) * lineWidth;
                const BYTE* cols = &s.colMap[k][bc];
                for (int c = 0; c < 8; ++c) block[8 * r + c] = src[cols[c]];
              }
            }
          } else if (full) {
            for (int r = 0; r < 8; ++r) std::memcpy(block + 8 * r, &s.planes[k][br + r][bc], 8 * sizeof(int16_t));
          } else {
            // Samples kept without averaging, by the component's maps.
            for (int r = 0; r < 8; ++r) {
              const int16_t* src = s.planes[k][s.rowMap[k][br + r]];
              const BYTE* cols = &s.colMap[k][bc];
              for (int c = 0; c < 8; ++c) block[8 * r + c] = src[cols[c]];
            }
          }
          s.mcuComponent[blocks++] = static_cast<BYTE>(k);
          if (!fast && !CodeBlock(s, k, w)) {
            m_nStatus = kDctNoCode;
            w.Drain();
            return static_cast<INT>(w.Written());
          }
        }
      }
      if (fast) {
        if (blocks % 2 == 1 && waiting == 0 && x + mcuW < sh.width) {
          waiting = blocks;
          continue;
        }
        waiting = 0;
        if (!TransformAndCode(s, blocks, w)) {
          m_nStatus = kDctNoCode;
          w.Drain();
          return static_cast<INT>(w.Written());
        }
      }
      if (w.Full()) {
        m_nStatus = kDctOutputFull;
        return static_cast<INT>(w.Written());
      }
    }
    s.rowsRemaining = std::max<long long>(s.rowsRemaining - mcuH, 0);
  }
  s.rowBuffer.clear();
  if (s.rowsRemaining == 0) {
    w.Pad();
    w.Raw16(0xFFD9);
    m_nStatus = w.Full() ? kDctOutputFull : kDctFinished;
  } else {
    w.Drain();
    if (w.Full()) m_nStatus = kDctOutputFull;
  }
  return static_cast<INT>(w.Written());
}

}  // namespace rndr
