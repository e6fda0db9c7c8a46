// The readability check: the tile laid over the page's printable area, the
// page content blacked out, and the copies a reader would still find and
// read whole counted.
#include <algorithm>
#include <cstdlib>
#include <new>

#include "idtrack/inscriber.h"

namespace idtrack {
namespace {

// One tile corner of the repeated pattern lies at this pixel of the area.
constexpr int kTileOrigin = 56;
// The tile is copied into the area in whole bytes, so its corner must fall on a byte boundary;
// another origin would need bit shifts.
static_assert(kTileOrigin % 8 == 0);
// The largest area the check builds (bytes); a larger page is refused.
constexpr uint64_t kLargestArea = uint64_t{1} << 28;

// A reading view of a 1-bit area, most significant bit first, that doesn't own the bits. The dot
// tests take the top-left pixel of a 4 x 4 pixel unit.
class Area {
 public:
  Area(BYTE* bits, int64_t width, int64_t height) : bits_(bits), w_(width), h_(height), rowBytes_(width / 8) {}

  // 0 = ink; outside the area reads as no ink.
  int Pixel(int64_t x, int64_t y) const {
    // Clear surroundings may extend past the edge, so a dot at the border can still count as
    // isolated.
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return 1;
    return (bits_[y * rowBytes_ + x / 8] >> (7 - x % 8)) & 1;
  }

  bool Ink(int64_t x, int64_t y) const { return Pixel(x, y) == 0; }

  bool InkInUnit(int64_t x, int64_t y) const {
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i)
        if (Ink(x + i, y + j)) return true;
    return false;
  }

  // True when the unit's top-left 2 x 2 pixels are all ink and the ring of units around it, 4
  // pixels wide, is clear. The unit's other pixels aren't examined, because larger dot designs
  // fill up to 4 x 4.
  bool IsolatedDot(int64_t x, int64_t y) const {
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i)
        if (!Ink(x + i, y + j)) return false;
    for (int j = -4; j < 8; ++j)
      for (int i = -4; i < 8; ++i) {
        if (i >= 0 && i < 4 && j >= 0 && j < 4) continue;
        if (Ink(x + i, y + j)) return false;
      }
    return true;
  }

  // Takes the grid point of a data cell. A symbol always moves the dot one unit away, so the grid
  // unit must be empty and exactly one of its eight neighbours must hold an isolated dot; other
  // ink in a neighbour fails the cell.
  bool DataDot(int64_t x, int64_t y) const {
    if (InkInUnit(x, y)) return false;
    int isolated = 0;
    for (int j = -1; j <= 1; ++j)
      for (int i = -1; i <= 1; ++i) {
        if (!i && !j) continue;
        const int64_t ux = x + 4 * i, uy = y + 4 * j;
        if (IsolatedDot(ux, uy))
          ++isolated;
        else if (InkInUnit(ux, uy))
          return false;
      }
    return isolated == 1;
  }

 private:
  const BYTE* bits_;
  int64_t w_, h_, rowBytes_;
};

void SetStatus(SecurityPackageParams* p, DWORD status) { p->nStatus = status; }

}  // namespace

bool CountReadable(SecurityPackageParams* pParams, const std::vector<BYTE>& tile, int side, DWORD* count) {
  SecurityPackageParams& p = *pParams;
  // The sides may come in either order. For 595 x 842 points the area is 4960 x 7016 pixels: 595 *
  // 600 / 72 = 4958, rounded up to a multiple of 32, and the height is only truncated.
  const int64_t widthPts = std::llabs(static_cast<int64_t>(p.nPageRight) - p.nPageLeft);
  const int64_t heightPts = std::llabs(static_cast<int64_t>(p.nPageBottom) - p.nPageTop);
  const int64_t w = (widthPts * kTileDpi / 72 + 31) / 32 * 32;
  const int64_t h = heightPts * kTileDpi / 72;
  if (!CountReadableOnArea(w, h, p.pMaskBits, p.cbMaskBits, p.nMaskStride, p.nMaskRows, tile, side, count)) {
    SetStatus(&p, kSecurityStatusNoMask);
    return false;
  }
  return true;
}

bool CountReadableOnArea(int64_t w, int64_t h, const BYTE* mask, DWORD cbMask, DWORD maskWidth, DWORD maskHeight,
                         const std::vector<BYTE>& tile, int side, DWORD* count) {
  if (w < 0 || h < 0 || w % 32) return false;
  if (!mask || !cbMask || !maskWidth || !maskHeight) return false;
  // The mask is read only within its size.
  const uint64_t maskRowBytes = (uint64_t{maskWidth} + 7) / 8;
  if (maskRowBytes * maskHeight > cbMask) {
    return false;
  }
  const uint64_t rowBytes = static_cast<uint64_t>(w) / 8;
  // Dividing the limit keeps the test from overflowing, as rowBytes * h could.
  if (h > 0 && rowBytes > kLargestArea / static_cast<uint64_t>(h)) {
    return false;
  }
  const uint64_t cbArea = rowBytes * static_cast<uint64_t>(h);
  BYTE* bits = cbArea ? new (std::nothrow) BYTE[cbArea] : nullptr;
  if (cbArea && !bits) {
    return false;
  }

  // The tile repeated with one corner at (56, 56).
  const int64_t period = 16 * side, tileRowBytes = 2 * side;
  for (int64_t y = 0; y < h; ++y) {
    // The remainder is made non-negative for the rows above the corner: with side 16 the period is
    // 256, so y = 0 takes tile row 200. The starting byte tb is found the same way, here 25.
    const int64_t ty = ((y - kTileOrigin) % period + period) % period;
    const BYTE* tileRow = &tile[static_cast<size_t>(ty * tileRowBytes)];
    BYTE* row = bits + y * static_cast<int64_t>(rowBytes);
    // The corner lies on a byte boundary (56 = 7 bytes): whole bytes repeat.
    int64_t tb = ((-kTileOrigin / 8) % tileRowBytes + tileRowBytes) % tileRowBytes;
    for (int64_t xb = 0; xb < static_cast<int64_t>(rowBytes); ++xb) {
      row[xb] = tileRow[tb];
      if (++tb == tileRowBytes) tb = 0;
    }
  }

  // The page content ANDed in; a narrower mask is centred.
  const uint64_t rows = std::min<uint64_t>(static_cast<uint64_t>(h), maskHeight);
  const uint64_t cols = std::min<uint64_t>(rowBytes, maskRowBytes);
  uint64_t dx = 0, dy = 0;
  if (rowBytes > maskRowBytes) {
    // Offsets are in whole bytes across and rows down. A mask at least as wide as the area starts
    // at the first row and byte, and its excess is cut off.
    dx = (rowBytes - maskRowBytes) / 2;
    if (static_cast<uint64_t>(h) > maskHeight) dy = (static_cast<uint64_t>(h) - maskHeight) / 2;
  }
  // Ink is 0, so AND adds the page's ink and leaves the tile where the mask is 1.
  for (uint64_t y = 0; y < rows; ++y)
    for (uint64_t x = 0; x < cols; ++x) bits[(y + dy) * rowBytes + x + dx] &= mask[y * maskRowBytes + x];

  // Candidate tiles: first marker grid point at (60 + 16S k, 60 + 16S m).
  const Area area(bits, w, h);
  const int half = side / 2;
  // Half the cells are data cells by parity, less the three that are markers: 125 for side 16.
  const int n = side * side / 2 - 3;
  std::vector<BYTE> flags(static_cast<size_t>(n), 0);
  DWORD found = 0;
  const int64_t first = kTileOrigin + 4;
  if (period + 116 < w && period + 116 < h) {
    for (int64_t y = first; y + period + kTileOrigin < h; y += period)
      for (int64_t x = first; x + period + kTileOrigin < w; x += period) {
        // This is the fixed cell that ends row 0 of the copy to the left; the seven marker cells
        // follow, in two rows.
        bool tileFound = area.IsolatedDot(x - 16, y);
        for (int q = 0; q < 4 && tileFound; ++q) tileFound = area.IsolatedDot(x + 16 * q, y);
        for (int q = 0; q < 3 && tileFound; ++q) tileFound = area.IsolatedDot(x + 16 * q, y + 16);
        if (!tileFound) continue;
        auto gx = [&](int q) { return x + 16 * q; };
        auto gy = [&](int r) { return y + 16 * r; };
        bool all = true;
        size_t f = 0;
        // Flags outlive a candidate, so cells that fail in one copy can be supplied by a later
        // one, and the partial copies together count once. Each candidate must therefore record
        // its cells in the same order.
        auto record = [&](bool pass) {
          if (pass)
            flags[f] = 1;
          else
            all = false;
          ++f;
        };
        // Each data cell is tested with a neighbouring dot that stays on its grid point: the one
        // to its right in even rows, the one above in odd rows.
        for (int q = 4; q < side; q += 2) record(area.DataDot(gx(q), gy(0)) && area.IsolatedDot(gx(q + 1), gy(0)));
        for (int q = 3; q < side; q += 2) record(area.DataDot(gx(q), gy(1)) && area.IsolatedDot(gx(q), gy(0)));
        for (int r = 2; r < side; ++r) {
          const bool pass = r % 2 == 0 ? area.DataDot(gx(0), gy(r)) && area.IsolatedDot(gx(1), gy(r))
                                       : area.DataDot(gx(1), gy(r)) && area.IsolatedDot(gx(1), gy(r - 1));
          // The row's single result fills the flags of all its data cells, which keeps f in step
          // and ends it at n.
          for (int k = 0; k < half; ++k) record(pass);
        }
        bool covered = true;
        for (BYTE b : flags) covered = covered && b;
        if (all || covered) {
          ++found;
          // Clearing the flags stops a counted copy's cells from helping the next one.
          std::fill(flags.begin(), flags.end(), 0);
        }
      }
  }
  delete[] bits;
  *count = found;
  // An area too small for any candidate still succeeds, with a count of 0.
  return true;
}

}  // namespace idtrack
