// The ID-tracking tile: cell classes, symbols, interpolated dots and the
// bitmap.
#include "idtrack/inscriber.h"

namespace idtrack {
namespace {

// Unit offsets (x right, y down) of the eight symbols.
constexpr int kSymbolDx[8] = {+1, +1, +1, 0, -1, -1, 0, -1};
constexpr int kSymbolDy[8] = {0, +1, -1, +1, -1, 0, -1, +1};

int FloorHalf(int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

struct Grid {
  int units;  // 4S
  std::vector<BYTE>& cells;
  BYTE& At(int x, int y) {
    const int ux = ((x % units) + units) % units, uy = ((y % units) + units) % units;
    return cells[static_cast<size_t>(uy) * units + ux];
  }
};

// The dot of the cell whose grid point is (gx, gy): the first unit holding
// a dot among the 3 x 3 around it, upper row first; the grid point when none.
void FindDot(Grid& g, int gx, int gy, int* x, int* y) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (g.At(gx + dx, gy + dy)) {
        *x = gx + dx;
        *y = gy + dy;
        return;
      }
  *x = gx;
  *y = gy;
}

}  // namespace

CellClass ClassOf(int column, int row) {
  if ((row == 0 && column <= 3) || (row == 1 && column <= 2)) return CellClass::kMarker;
  if ((column + row) % 2 == 0) return CellClass::kData;
  return row % 2 == 0 ? CellClass::kFixed : CellClass::kInterpolated;
}

void SymbolsOf(BYTE b, BYTE out[3]) {
  int ones = 0;
  for (int k = 0; k < 8; ++k) ones += (b >> k) & 1;
  out[0] = static_cast<BYTE>(b >> 5);
  out[1] = static_cast<BYTE>((b >> 2) & 7);
  out[2] = static_cast<BYTE>(((b & 3) << 1) ^ (ones & 1));
}

std::vector<BYTE> DotGrid(const std::vector<BYTE>& frame, int side) {
  const int units = 4 * side;
  std::vector<BYTE> cells(static_cast<size_t>(units) * units, 0);
  Grid g{units, cells};
  for (int r = 0; r < side; ++r)
    for (int q = 0; q < side; ++q) g.At(4 * q + 1, 4 * r + 1) = 1;

  // The symbols, in frame order, to the data cells in row-major order.
  std::vector<BYTE> symbols;
  symbols.reserve(frame.size() * 3);
  for (BYTE b : frame) {
    BYTE s[3];
    SymbolsOf(b, s);
    symbols.insert(symbols.end(), s, s + 3);
  }
  size_t next = 0;
  for (int r = 0; r < side && next < symbols.size(); ++r)
    for (int q = 0; q < side && next < symbols.size(); ++q) {
      if (ClassOf(q, r) != CellClass::kData) continue;
      const BYTE s = symbols[next++];
      const int gx = 4 * q + 1, gy = 4 * r + 1;
      g.At(gx, gy) = 0;
      g.At(gx + kSymbolDx[s], gy + kSymbolDy[s]) = 1;
    }

  // Interpolated dots from their four neighbours (all data or marker cells).
  for (int r = 0; r < side; ++r)
    for (int q = 0; q < side; ++q) {
      if (ClassOf(q, r) != CellClass::kInterpolated) continue;
      const int x0 = 4 * q + 1, y0 = 4 * r + 1;
      g.At(x0, y0) = 0;
      int xa, ya, xb, yb, xl, yl, xr, yr;
      FindDot(g, x0, y0 - 4, &xa, &ya);
      const bool belowWraps = r == side - 1;
      FindDot(g, x0, belowWraps ? 1 : y0 + 4, &xb, &yb);
      if (belowWraps) yb += units;
      FindDot(g, x0 + 4, y0, &xr, &yr);
      const bool leftWraps = q == 0;
      FindDot(g, leftWraps ? units - 3 : x0 - 4, y0, &xl, &yl);
      if (leftWraps) xl -= units;
      int x = FloorHalf(xl + xr);
      int y = FloorHalf(ya + yb);
      if (xa == xb && xa < x0 && x <= x0)
        ++x;
      else if (xa == xb && xa > x0 && x >= x0)
        --x;
      if (yl == yr && yl < y0 && y <= y0)
        ++y;
      else if (yl == yr && yl > y0 && y >= y0)
        --y;
      g.At(x, y) = 1;
    }
  return cells;
}

void DotShape(int design, int* w, int* h) {
  static constexpr int kW[5] = {2, 3, 3, 4, 4}, kH[5] = {2, 2, 3, 3, 4};
  if (design >= 0 && design <= 4) {
    *w = kW[design];
    *h = kH[design];
  } else {
    *w = 3;
    *h = 3;
  }
}

std::vector<BYTE> Rasterise(const std::vector<BYTE>& grid, int side, int design) {
  const int units = 4 * side, pixels = 16 * side, rowBytes = 2 * side;
  std::vector<BYTE> bits(static_cast<size_t>(rowBytes) * pixels, 0xFF);
  int w, h;
  DotShape(design, &w, &h);
  for (int uy = 0; uy < units; ++uy)
    for (int ux = 0; ux < units; ++ux) {
      if (!grid[static_cast<size_t>(uy) * units + ux]) continue;
      for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
          const int px = 4 * ux + i, py = 4 * uy + j;
          bits[static_cast<size_t>(py) * rowBytes + px / 8] &= static_cast<BYTE>(~(0x80u >> (px % 8)));
        }
    }
  return bits;
}

}  // namespace idtrack
