#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "builder/designs.h"
#include "builder/package.h"
#include "platform/debug.h"

namespace builder {
namespace {

// Truncation toward zero into 32 bits; values beyond the range take its
// bounds.
int32_t Trunc32(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// The page grid of a page far larger than any paper stops here.
constexpr size_t kMaxCells = 20000;

}  // namespace

// Plain data, ended with the library: a state kept on the heap would be
// lost each time the library is unloaded.
BuilderState& ProcessState() {
  static BuilderState state;
  return state;
}

double FitEvenTiles(double t, double e) {
  double n = std::trunc(e / t);
  if (std::fmod(n, 2.0) == 0) {
    n += 2;
  } else {
    n += 1;
    if (kMinMargin > (n * t - e) / 2) n += 2;
  }
  return n * t;
}

double FitTiles(double t, double e) {
  double n = std::trunc(e / t) + 1;
  if (kMinMargin > (n * t - e) / 2) n += 1;
  return n * t;
}

void SetupDesignTile(BuilderState& state, int32_t design, bool guard) {
  RenderDesignTile(design, kDesignTileCode, "follower", state.glyphs, static_cast<int32_t>(600.0 / 72 * 0.99215),
                   kPixelsPerPoint, guard);
  state.tileWidth = guard ? kGuardTileWidth : kDesignTileSide;
  state.tileHeight = guard ? kGuardTileHeight : kDesignTileSide;
}

void BuildPageGrid(std::vector<IntPoint>& cells, double W, double H, int32_t left, int32_t right, int32_t top,
                   int32_t bottom, bool nudge) {
  cells.clear();
  if (!(W >= 1) || !(H >= 1)) return;
  const int32_t Hp = Trunc32((static_cast<double>(bottom) - top + 1) * kPixelsPerPoint);
  const int32_t Wp = Trunc32((static_cast<double>(right) - left + 1) * kPixelsPerPoint);
  int32_t y0 = Trunc32(static_cast<double>(Hp / 2) + H / 2);
  int32_t x0 = Trunc32(static_cast<double>(Wp / 2) - W / 2);
  if (nudge) {
    y0 = Trunc32(static_cast<double>(y0) - 1);
    x0 = Trunc32(static_cast<double>(x0) + 4);
  }
  auto add = [&](double x, double y) {
    if (cells.size() < kMaxCells) cells.push_back(IntPoint{Trunc32(x), Trunc32(y)});
  };
  const double lowX = -W;
  const double highX = static_cast<double>(Wp) + W;
  for (double y = y0; y >= 0 && cells.size() < kMaxCells; y = Trunc32(y - 2 * H)) {
    if (x0 >= lowX) {
      double x = x0;
      do {
        add(x, y);
        add(Trunc32(x - W / 2), Trunc32(y - H));
        x = Trunc32(x - W);
      } while (x >= lowX && cells.size() < kMaxCells);
    }
    if (x0 <= highX) {
      double x = x0;
      do {
        add(Trunc32(x + W), y);
        add(Trunc32(x + W / 2), Trunc32(y - H));
        x = Trunc32(x + W);
      } while (x <= highX && cells.size() < kMaxCells);
    }
  }
  for (double y = y0; y <= Hp && cells.size() < kMaxCells; y = Trunc32(y + 2 * H)) {
    if (x0 >= lowX) {
      double x = x0;
      do {
        add(Trunc32(x - W / 2), Trunc32(y + H));
        add(x, Trunc32(y + 2 * H));
        x = Trunc32(x - W);
      } while (x >= lowX && cells.size() < kMaxCells);
    }
    if (x0 <= highX) {
      double x = x0;
      do {
        add(Trunc32(x + W / 2), Trunc32(y + H));
        add(Trunc32(x + W), Trunc32(y + 2 * H));
        x = Trunc32(x + W);
      } while (x <= highX && cells.size() < kMaxCells);
    }
    if (y >= 2147483647.0 - 2 * H) break;
  }
}

TextBlockSpec MakeTextBlockSpec(const SecurityPackageParams& p) {
  TextBlockSpec spec;
  std::memcpy(spec.lines[0], reinterpret_cast<const char*>(&p) + offsetof(SecurityPackageParams, wm.wszLine1), 128);
  std::memcpy(spec.lines[1], reinterpret_cast<const char*>(&p) + offsetof(SecurityPackageParams, wm.wszLine2), 128);
  std::memcpy(spec.lines[2], reinterpret_cast<const char*>(&p) + offsetof(SecurityPackageParams, wm.wszLine3), 128);
  std::memcpy(spec.footer, reinterpret_cast<const char*>(&p) + offsetof(SecurityPackageParams, wm.wszFooter), 128);
  int32_t size = static_cast<int32_t>(p.wm.nFontSize);
  if (size > kMaxFontSize) size = kMaxFontSize;
  if (size < -kMaxFontSize) size = -kMaxFontSize;
  int32_t angle = p.wm.nAngle;
  if (angle > 360) angle = 360;
  if (angle < -360) angle = -360;
  spec.text.size = size;
  spec.text.style = static_cast<int32_t>(p.wm.nFontStyle);
  spec.text.angle = angle;
  char face[35];
  std::memcpy(face, reinterpret_cast<const char*>(&p) + offsetof(SecurityPackageParams, wm.szFontName), 35);
  SetFace(spec.text.face, face, 35);
  spec.footerSpec.size = 12;
  spec.footerSpec.style = spec.text.style;
  spec.footerSpec.angle = 0;
  SetFace(spec.footerSpec.face, face, 35);
  return spec;
}

bool ImageUsable(const SecurityPackageParams& p) {
  const int64_t w = p.wm.nImageWidth;
  const int64_t h = p.wm.nImageHeight;
  if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF || p.wm.pImageBits == nullptr) return false;
  const uint64_t need = static_cast<uint64_t>((w + 31) / 32) * 4 * static_cast<uint64_t>(h);
  return need <= p.wm.cbImageBits;
}

// Returns false when the block is empty (the layout then keeps the sizes it
// had and makes no cells).
static bool LayoutCellImpl(BuilderState& state, const SecurityPackageParams& p, bool nudge) {
  state.glyphs.Release();
  state.cells.clear();
  double width;
  double height;
  if (p.wm.bImage == 1) {
    if (p.wm.nImageWidth <= 0 || p.wm.nImageHeight <= 0) {
      OutputDebugStringA("VQPLSW02: the watermark image has no size; no watermark is built\n");
      return false;
    }
    if (!ImageUsable(p)) OutputDebugStringA("VQPLSW02: the watermark image does not fit its data; it is left out\n");
    width = p.wm.nImageWidth;
    height = p.wm.nImageHeight;
  } else {
    const TextBlockSpec spec = MakeTextBlockSpec(p);
    const CRect2D box = BuildTextBlock(spec, state.glyphs);
    if (box.left == box.right) return false;
    width = box.Width() * kPixelsPerPoint;
    height = box.Height() * kPixelsPerPoint;
  }
  SetupDesignTile(state, static_cast<int32_t>(p.wm.nDesign), p.nKind == kSecurityPackageWatermarkGuard);
  state.blockWidth = width;
  state.blockHeight = height;
  state.cellWidth = FitEvenTiles(state.tileWidth, width);
  state.cellHeight = FitTiles(state.tileHeight, height);
  BuildPageGrid(state.cells, state.cellWidth, state.cellHeight, p.nPageLeft, p.nPageRight, p.nPageTop,
                p.nPageBottom, nudge);
  return true;
}

void LayoutCell(BuilderState& state, const SecurityPackageParams& p, bool nudge) {
  (void)LayoutCellImpl(state, p, nudge);
}

bool LayoutCellChecked(BuilderState& state, const SecurityPackageParams& p, bool nudge) {
  return LayoutCellImpl(state, p, nudge);
}

Levels PatternSteps(const SecurityPackageParams& p) {
  int64_t e = p.wm.nDeviceContrast;
  if (static_cast<uint32_t>(e) < 4) e = 4;
  const uint32_t shading = p.wm.nShading;
  e += shading == 0 ? 0 : (shading == 2 ? 2 : 1);
  int64_t d = static_cast<int64_t>(p.wm.nContrast) + e - 4;
  if (p.wm.bNoOutline != 0) std::swap(e, d);
  auto clamp32 = [](int64_t v) {
    return static_cast<int32_t>(v > 1000000 ? 1000000 : (v < -1000000 ? -1000000 : v));
  };
  return Levels{clamp32(e), clamp32(d)};
}

int32_t LevelOf(int32_t step) {
  // Steps come from stored definitions and the chart record: beyond a
  // million the level means nothing, and the product must fit an int.
  const int32_t bounded = std::clamp(step, -1000000, 1000000);
  return static_cast<int32_t>(std::floor(static_cast<double>(bounded) * static_cast<double>(2.55f) + 0.5));
}

}  // namespace builder
