#include "background/halftone.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/no_coverage.h"

namespace background {
namespace {

// Builds a 45-degree clustered-dot matrix whose dot centres lie on the
// lattice spanned by (p, p) and (p, -p), the centre (p * a, p * b) with a + b
// of the parity given (seen along the rows: dots 2p across and p down, every
// other row of dots offset by half a dot). Every pixel belongs to its nearest
// centre (the tile wraps); within each dot the pixels are ranked by their
// distance from the centre, ties by angle, and the rank is spread over 0 to
// 255, so the dots grow outwards evenly as the level rises.
void BuildMatrix(uint8_t* out, int side, int p, int parity) {
  struct Px {
    int index;
    int d2;
    double angle;
  };
  const int cellPixels = 2 * p * p;
  std::vector<std::vector<Px>> cells;
  std::vector<int> cellOf(static_cast<size_t>(side) * side, -1);
  // Centres (p*a, p*b) with a + b even, a and b in 0 ... side/p - 1.
  const int n = side / p;
  std::vector<int> centreIndex(static_cast<size_t>(n) * n, -1);
  int cellCount = 0;
  for (int a = 0; a < n; ++a) {
    for (int b = 0; b < n; ++b) {
      if (((a + b) & 1) == parity) centreIndex[static_cast<size_t>(a) * n + b] = cellCount++;
    }
  }
  cells.resize(static_cast<size_t>(cellCount));
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      int best = -1;
      int bestD2 = 0;
      int bestDx = 0;
      int bestDy = 0;
      const int ax = x / p;
      const int by = y / p;
      for (int da = -1; da <= 2; ++da) {
        for (int db = -1; db <= 2; ++db) {
          int a = ax + da;
          int b = by + db;
          if (((a + b) & 1) != parity) continue;
          const int dx = x - a * p;
          const int dy = y - b * p;
          const int d2 = dx * dx + dy * dy;
          if (best < 0 || d2 < bestD2) {
            const int wa = ((a % n) + n) % n;
            const int wb = ((b % n) + n) % n;
            best = centreIndex[static_cast<size_t>(wa) * n + wb];
            bestD2 = d2;
            bestDx = dx;
            bestDy = dy;
          }
        }
      }
      const double angle = std::atan2(static_cast<double>(bestDy), static_cast<double>(bestDx));
      cells[static_cast<size_t>(best)].push_back(Px{y * side + x, bestD2, angle});
    }
  }
  // Each dot's ranks are offset by a fraction of a step that differs from
  // dot to dot, so that every threshold value occurs about as often.
  size_t cellIndex = 0;
  const size_t total = static_cast<size_t>(cellPixels) * cells.size();
  for (auto& cell : cells) {
    std::stable_sort(cell.begin(), cell.end(), [](const Px& l, const Px& r) {
      if (l.d2 != r.d2) return l.d2 < r.d2;
      return l.angle < r.angle;
    });
    for (size_t rank = 0; rank < cell.size(); ++rank) {
      const size_t scaled = (rank * cells.size() + cellIndex) * 256 / total;
      out[cell[rank].index] = static_cast<uint8_t>(std::min<size_t>(scaled, 255));
    }
    ++cellIndex;
  }
}

// The screens' fixed values: the start of row 0 of each, where a dot
// centre meets the row (column 7 of the coarse screen, columns 0 and 6 of
// the fine one). Each is put in place by exchanging it with a pixel holding
// that value, the nearest one of the same dot where there is one, so the
// values' counts stay as built.
constexpr uint8_t kCoarseRow0[12] = {253, 249, 221, 179, 68, 27, 11, 2, 3, 32, 74, 184};
constexpr uint8_t kFineRow0[12] = {1, 30, 210, 253, 224, 51, 8, 37, 203, 246, 217, 55};

void PlaceRow0(uint8_t* m, int side, const uint8_t (&row0)[12]) {
  for (int i = 0; i < 12; ++i) {
    if (m[i] == row0[i]) continue;
    int best = -1;
    long bestD2 = 0;
    for (int j = 12; j < side * side; ++j) {
      if (m[j] != row0[i]) continue;
      int dx = std::abs(j % side - i), dy = j / side;
      dx = std::min(dx, side - dx);
      dy = std::min(dy, side - dy);
      const long d2 = static_cast<long>(dx) * dx + static_cast<long>(dy) * dy;
      if (best < 0 || d2 < bestD2) {
        best = j;
        bestD2 = d2;
      }
    }
    if (best < 0) continue;  // the value is among the first twelve already
    m[best] = m[i];
    m[i] = row0[i];
  }
}

// The fine screen's 32,400 pixels share 256 values unevenly: 128 hold 0
// (one more than the even share), taken from the pixels of value 1.
void GiveFineScreenItsZeros(uint8_t* m, int side, int zeros) {
  int have = 0;
  for (int i = 0; i < side * side; ++i) have += m[i] == 0;
  for (int i = side * side - 1; i >= 12 && have < zeros; --i) {
    if (m[i] == 1) {
      m[i] = 0;
      ++have;
    }
  }
}

struct Matrices {
  uint8_t m112[112 * 112];
  uint8_t m180[180 * 180];
  Matrices() {
    BuildMatrix(m112, 112, 7, 1);
    PlaceRow0(m112, 112, kCoarseRow0);
    BuildMatrix(m180, 180, 3, 0);
    PlaceRow0(m180, 180, kFineRow0);
    GiveFineScreenItsZeros(m180, 180, 128);
  }
};

const Matrices& TheMatrices() {
  static const Matrices matrices;
  return matrices;
}

struct HalftoneState {
  uint32_t* tile = nullptr;
  int width = 0;
  int height = 0;
  int level = 0;
  int wordsPerRow = 0;
  uint32_t* rowTable = nullptr;
  CHalftoneScreen* screen = nullptr;
};

HalftoneState g_state;

void FreeTile() {
  std::free(g_state.tile);
  g_state.tile = nullptr;
  std::free(g_state.rowTable);
  g_state.rowTable = nullptr;
}

}  // namespace

const uint8_t* ScreenMatrix112() { return TheMatrices().m112; }
const uint8_t* ScreenMatrix180() { return TheMatrices().m180; }

namespace {

// Fills tile (words * hp words, rows of words each) from the matrix: a pixel
// is set when its threshold (0 counting as 8) is 1 to level; the matrix
// repeats across the padding to 32 pixels.
void FillThresholdTile(const uint8_t* matrix, int width, int height, int level, int words, int hp, uint32_t* tile) {
  uint32_t on[256];
  for (int v = 0; v < 256; ++v) {
    const int t = v == 0 ? 8 : v;
    on[v] = t >= 1 && t <= level ? 1u : 0u;
  }
  for (int r = 0; r < hp; ++r) {
    uint32_t* out = tile + static_cast<size_t>(r) * words;
    const int mr = r % height;
    if (r >= height) {
      // The rows below the matrix repeat its first ones.
      std::memcpy(out, tile + static_cast<size_t>(mr) * words, static_cast<size_t>(words) * sizeof(uint32_t));
      continue;
    }
    const uint8_t* m = matrix + static_cast<size_t>(mr) * width;
    for (int w = 0; w < words; ++w) {
      const int start = static_cast<int>(static_cast<int64_t>(w) * 32 % width);
      uint32_t bits = 0;
      if (start + 32 <= width) {
        const uint8_t* q = m + start;
        for (int b = 0; b < 32; ++b) bits = (bits << 1) | on[q[b]];
      } else {
        int column = start;
        for (int b = 0; b < 32; ++b) {
          bits = (bits << 1) | on[m[column]];
          if (++column == width) column = 0;
        }
      }
      out[w] = bits;
    }
  }
}

// The tiles of the two screens built so far, by level: a request comes back
// to the same few levels, and each tile is the same every time. At most
// kMaxTiles are kept (the oldest gives way).
class ScreenTiles {
 public:
  // Copies the kept tile into tile; false when there is none.
  bool Find(const uint8_t* matrix, int level, uint32_t* tile, size_t count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Entry& e : m_entries)
      if (e.matrix == matrix && e.level == level && e.words.size() == count) {
        std::memcpy(tile, e.words.data(), count * sizeof(uint32_t));
        return true;
      }
    return false;
  }
  void Add(const uint8_t* matrix, int level, const uint32_t* tile, size_t count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    try {
      Entry e{matrix, level, std::vector<uint32_t>(tile, tile + count)};
      if (m_entries.size() < kMaxTiles) {
        m_entries.push_back(std::move(e));
      } else {
        m_entries[m_next] = std::move(e);
        m_next = (m_next + 1) % kMaxTiles;
      }
    } catch (const std::bad_alloc&) {
      // Not kept: built again next time.
    }
  }

 private:
  struct Entry {
    const uint8_t* matrix;
    int level;
    std::vector<uint32_t> words;
  };
  static constexpr size_t kMaxTiles = 64;
  std::mutex m_mutex;
  std::vector<Entry> m_entries;
  size_t m_next = 0;
};

ScreenTiles& KeptTiles() {
  // Goes with the module: a pointer kept in a module that is unloaded would
  // leave its tiles unreachable.
  static ScreenTiles tiles;
  return tiles;
}

// One of the two screens at its own size: the matrices never change.
bool IsBuiltInScreen(const uint8_t* matrix, int width, int height) {
  return (matrix == TheMatrices().m112 && width == 112 && height == 112) ||
         (matrix == TheMatrices().m180 && width == 180 && height == 180);
}

}  // namespace

uint32_t BuildThresholdTile(const uint8_t* matrix, int width, int height, int level) {
  FreeTile();
  if (matrix == nullptr || width <= 0 || height <= 0) return 0;
  const int wp = (width + 31) / 32 * 32;
  const int hp = (height + 31) / 32 * 32;
  const int words = wp / 32;
  const size_t count = static_cast<size_t>(words) * hp;
  auto* tile = static_cast<uint32_t*>(std::calloc(count, sizeof(uint32_t)));
  auto* rows = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(hp), sizeof(uint32_t)));
  if (tile == nullptr || rows == nullptr) {
    std::free(tile);
    std::free(rows);
    return 0;
  }
  for (int r = 0; r < hp; ++r) rows[r] = static_cast<uint32_t>(r * wp / 32);
  const bool builtIn = IsBuiltInScreen(matrix, width, height);
  if (!builtIn || !KeptTiles().Find(matrix, level, tile, count)) {
    FillThresholdTile(matrix, width, height, level, words, hp, tile);
    if (builtIn) KeptTiles().Add(matrix, level, tile, count);
  }
  g_state.tile = tile;
  g_state.rowTable = rows;
  g_state.width = width;
  g_state.height = height;
  g_state.level = level;
  g_state.wordsPerRow = words;
  return static_cast<uint32_t>(static_cast<uint64_t>(wp) * hp / 8);
}

bool HalftoneTileReady() { return g_state.tile != nullptr; }

bool HalftoneTileBit(int row, int column) {
  if (g_state.tile == nullptr || row < 0 || column < 0 || row >= g_state.height || column >= g_state.width) return false;
  return (g_state.tile[g_state.rowTable[row] + column / 32] & (0x80000000u >> (column % 32))) != 0;
}

int SetupHalftone(const HalftoneRequest& request) {
  if (BuildThresholdTile(request.matrix, request.width, request.height, request.level) == 0) return -1;
  if (g_state.screen == nullptr) {
    g_state.screen = new (std::nothrow)
        CHalftoneScreen(static_cast<uint32_t>(request.width), static_cast<uint32_t>(request.height));
    if (g_state.screen == nullptr) return -1;
  } else {
    *g_state.screen = CHalftoneScreen(static_cast<uint32_t>(request.width), static_cast<uint32_t>(request.height));
  }
  return 0;
}

int ApplyHalftone(const HalftoneTarget& target) {
  if (g_state.screen == nullptr || g_state.tile == nullptr) return -1;
  return g_state.screen->Apply(target);
}

int ReleaseHalftone() {
  FreeTile();
  delete g_state.screen;
  g_state.screen = nullptr;
  g_state.width = g_state.height = g_state.level = g_state.wordsPerRow = 0;
  return 0;
}

ZV_NO_COVERAGE void SwapWordBytes(uint8_t* data, int bytesPerRow, int rows) {
  if (data == nullptr || bytesPerRow <= 0 || rows <= 0) return;
  const size_t total = static_cast<size_t>(bytesPerRow / 4) * 4 * static_cast<size_t>(rows);
  for (size_t i = 0; i + 3 < total + 0 && i < total; i += 4) {
    std::swap(data[i], data[i + 3]);
    std::swap(data[i + 1], data[i + 2]);
  }
}

void CHalftoneScreen::SetPhase(int64_t column, int64_t row) {
  const int64_t w = m_tileWidth == 0 ? 1 : m_tileWidth;
  const int64_t h = m_tileHeight == 0 ? 1 : m_tileHeight;
  m_column = static_cast<uint32_t>(((column % w) + w) % w);
  m_row = static_cast<uint32_t>(((row % h) + h) % h);
}

void CHalftoneScreen::AdvanceColumn(uint32_t n) {
  if (m_tileWidth != 0) m_column = static_cast<uint32_t>((static_cast<uint64_t>(m_column) + n) % m_tileWidth);
}

void CHalftoneScreen::AdvanceRow(uint32_t n) {
  if (m_tileHeight != 0) m_row = static_cast<uint32_t>((static_cast<uint64_t>(m_row) + n) % m_tileHeight);
}

namespace {

// A row of words from a tile row whose width is the screen's: the row past
// the width (to the 32-bit padding) repeats its start, so 32 pixels from
// any column that ends within the padding are one read of two words; a run
// across the padding's end goes by pixel.
ZV_NO_COVERAGE void FillRowFromPadded(const uint32_t* tileRow, uint32_t padded, uint32_t tileWidth, uint32_t c,
                                      int64_t words, uint32_t* row) {
  for (int64_t w = 0; w < words; ++w) {
    uint32_t bits;
    if (c + 32 <= padded) {
      const uint32_t i = c / 32, off = c % 32;
      bits = off == 0 ? tileRow[i] : (tileRow[i] << off) | (tileRow[i + 1] >> (32 - off));
    } else {
      bits = 0;
      uint32_t k = c;
      for (int b = 0; b < 32; ++b) {
        bits = (bits << 1) | ((tileRow[k / 32] >> (31 - k % 32)) & 1u);
        if (++k == tileWidth) k = 0;
      }
    }
    c = static_cast<uint32_t>((c + 32) % tileWidth);
    row[w] = bits;
  }
}

// The same pixel by pixel, for any tile width.
ZV_NO_COVERAGE void FillRowByPixel(const uint32_t* tileRow, uint32_t tileWidth, uint32_t c, int width, uint32_t* row) {
  for (int x = 0; x < width; ++x) {
    if (tileRow[c / 32] & (0x80000000u >> (c % 32))) row[x / 32] |= 0x80000000u >> (x % 32);
    if (++c == tileWidth) c = 0;
  }
}

ZV_NO_COVERAGE void OrNotMask(uint8_t* destination, const uint8_t* mask, size_t total) {
  for (size_t i = 0; i < total; ++i) destination[i] |= static_cast<uint8_t>(~mask[i]);
}

}  // namespace

void CHalftoneScreen::FillRow(int width, uint32_t* row) const {
  const int64_t words = (static_cast<int64_t>(width) + 31) / 32;
  std::memset(row, 0, static_cast<size_t>(words) * 4);
  if (g_state.tile == nullptr) return;
  const uint32_t* tileRow = g_state.tile + g_state.rowTable[m_row];
  if (m_tileWidth == static_cast<uint32_t>(g_state.width) && m_tileWidth != 0 && m_column < m_tileWidth) {
    FillRowFromPadded(tileRow, static_cast<uint32_t>(g_state.wordsPerRow) * 32, m_tileWidth, m_column, words, row);
    // Nothing past the width.
    if (width % 32 != 0) row[words - 1] &= ~(0xFFFFFFFFu >> (width % 32));
    return;
  }
  FillRowByPixel(tileRow, m_tileWidth, m_column, width, row);
}

int CHalftoneScreen::Apply(const HalftoneTarget& target) {
  if (target.destination == nullptr || target.width <= 0 || target.height <= 0) return 0;
  SetPhase(0, -static_cast<int64_t>(target.height));
  const size_t stride = static_cast<size_t>((static_cast<int64_t>(target.width) + 31) / 32) * 4;
  std::vector<uint32_t> words(stride / 4);
  for (int j = 0; j < target.height; ++j) {
    FillRow(target.width, words.data());
    std::memcpy(target.destination + stride * static_cast<size_t>(j), words.data(), stride);
    AdvanceRow(1);
  }
  // The rows were built as native 32-bit words, most significant bit
  // first: on this little-endian platform swapping each word's bytes gives
  // the MSB-first byte order of the pictures.
  SwapWordBytes(target.destination, static_cast<int>(stride), target.height);
  if (target.mask != nullptr) {
    OrNotMask(target.destination, target.mask, stride * static_cast<size_t>(target.height));
  }
  return 0;
}

int32_t HalftoneBitmap(int screen, int level, int width, int height, uint32_t byteCount, const uint8_t* mask,
                       uint8_t* destination) {
  level = std::clamp(level, 0, 255);
  const bool fine = screen != 0;
  int32_t status = kStatusOk;
  if (screen != 0 && screen != 1) status = kStatusBadScreen;
  HalftoneRequest request{fine ? ScreenMatrix180() : ScreenMatrix112(), fine ? 180 : 112, fine ? 180 : 112, level};
  const bool setup = SetupHalftone(request) == 0;
  if (!setup) status = kStatusSetupFailed;
  if (setup && (screen == 0 || screen == 1)) {
    if (ApplyHalftone(HalftoneTarget{width, height, mask, destination}) != 0) {
      status = kStatusApplyFailed;
    } else if (destination != nullptr) {
      const uint64_t limit = static_cast<uint64_t>((static_cast<int64_t>(width) + 31) / 32) * 4 *
                             static_cast<uint64_t>(height > 0 ? height : 0);
      const uint64_t n = std::min<uint64_t>(byteCount, limit);
      for (uint64_t i = 0; i < n; ++i) destination[i] = static_cast<uint8_t>(~destination[i]);
    }
  }
  ReleaseHalftone();
  return status;
}

}  // namespace background
