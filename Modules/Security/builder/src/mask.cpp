#include <cmath>
#include <cstdlib>
#include <cstring>

#include "builder/package.h"
#include "platform/no_coverage.h"

namespace builder {

using background::ImageTileRecord;
using background::MaskPosition;
using background::MaskRecord;
using background::PixelRect;

namespace {

int32_t T32(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(v);
}

// One row of the image as the mask takes it: the pixels' bits complemented,
// the padding past the width kept.
ZV_NO_COVERAGE void InvertImageRow(const uint8_t* in, uint8_t* out, int64_t w, int64_t stride) {
  const int64_t whole = w / 8;
  for (int64_t b = 0; b < stride; ++b) {
    if (b < whole) {
      out[b] = static_cast<uint8_t>(~in[b]);
    } else if (b == whole && (w % 8) != 0) {
      out[b] = static_cast<uint8_t>(in[b] ^ static_cast<uint8_t>(0xFF << (8 - (w % 8))));
    } else {
      out[b] = in[b];
    }
  }
}

}  // namespace

// Composes the cell into page (stride x rows of the state's cell size).
static void ComposeInto(BuilderState& state, SecurityPackageParams& p, uint8_t* page) {
  const Levels steps = PatternSteps(p);
  const int32_t l1 = LevelOf(steps.background);
  const int32_t l2 = LevelOf(steps.text);
  const bool swap = p.wm.bNoOutline != 0;
  const double W = state.cellWidth;
  const double H = state.cellHeight;
  std::vector<MaskRecord> masks;
  ImageTileRecord tile;
  uint8_t* imageCopy = nullptr;
  for (const GlyphRecord& r : state.glyphs.records) {
    if (r.type == kGlyphDesignTile) {
      tile.bits = r.bitmap;
      tile.width = static_cast<int32_t>(r.metrics.gmBlackBoxX);
      tile.height = static_cast<int32_t>(r.metrics.gmBlackBoxY);
      break;
    }
  }
  if (p.wm.bImage == 1) {
    const int64_t w = p.wm.nImageWidth;
    const int64_t h = p.wm.nImageHeight;
    const int64_t s = (w + 31) / 32 * 4;
    const uint64_t bytes = w > 0 && h > 0 ? static_cast<uint64_t>(s) * static_cast<uint64_t>(h) : 0;
    // An image whose rows do not fit its data is left out: the cell keeps
    // its background and design.
    const bool usable = ImageUsable(p);
    if (usable && bytes != 0) imageCopy = static_cast<uint8_t*>(std::malloc(bytes));
    if (bytes == 0 || (usable && imageCopy == nullptr)) {
      p.nStatus = 0xFFFF;
      return;
    }
    if (usable) {
      const uint8_t* src = p.wm.pImageBits;
      for (int64_t row = 0; row < h; ++row) InvertImageRow(src + (h - 1 - row) * s, imageCopy + row * s, w, s);
      MaskRecord m;
      m.bits = imageCopy;
      m.width = static_cast<int32_t>(w);
      m.height = static_cast<int32_t>(h);
      m.positions.push_back(MaskPosition{T32((W - static_cast<double>(w)) / 2), T32((H - static_cast<double>(h)) / 2)});
      masks.push_back(m);
    }
  } else {
    const int32_t dx = T32((W - state.blockWidth) / 2);
    const int32_t dy = T32((H - state.blockHeight) / 2);
    for (const GlyphRecord& r : state.glyphs.records) {
      if (r.type != kGlyphText && r.type != kGlyphDesignTile) continue;
      MaskRecord m;
      m.bits = r.bitmap;
      m.width = static_cast<int32_t>(r.metrics.gmBlackBoxX);
      m.height = static_cast<int32_t>(r.metrics.gmBlackBoxY);
      // A bitmap shorter than its black box is not stamped.
      const uint64_t need = static_cast<uint64_t>((static_cast<int64_t>(m.width) + 31) / 32) * 4 *
                            static_cast<uint64_t>(m.height);
      if (m.bits != nullptr && need > static_cast<uint64_t>(r.bitmapSize)) m.bits = nullptr;
      for (const IntPoint& pos : r.positions) m.positions.push_back(MaskPosition{pos.x + dx, pos.y + dy});
      masks.push_back(m);
    }
  }
  const PixelRect cell{0, 0, T32(W - 1), T32(H - 1)};
  if (background::CreateBackground(page, cell) == background::kStatusOk) {
    background::FillBackground(255 - l1, swap ? 1 : 0);
    background::ComposeBackground(masks, 255 - l2, swap ? 0 : 1);
    background::TileBackground(tile);
  }
  if (background::BackgroundActive()) background::FinishBackground();
  std::free(imageCopy);
}

void ComposeCellMask(BuilderState& state, SecurityPackageParams& p) {
  if (p.pOutput == nullptr) return;
  const double W = state.cellWidth;
  const double H = state.cellHeight;
  if (!(W >= 1) || !(H >= 1)) {
    p.cbOutput = 0;
    return;
  }
  const uint64_t stride = static_cast<uint64_t>((static_cast<int64_t>(W) + 31) / 32) * 4;
  const uint64_t need = stride * static_cast<uint64_t>(H);
  if (need <= p.cbOutput) {
    ComposeInto(state, p, p.pOutput);
    p.cbOutput = static_cast<DWORD>(need);
    return;
  }
  // A buffer smaller than the cell gets the cell's first bytes.
  auto* page = need < (uint64_t{1} << 36) ? static_cast<uint8_t*>(std::malloc(need)) : nullptr;
  if (page == nullptr) {
    p.cbOutput = 0;
    return;
  }
  std::memcpy(page, p.pOutput, p.cbOutput);
  std::memset(page + p.cbOutput, 0, need - p.cbOutput);
  ComposeInto(state, p, page);
  std::memcpy(p.pOutput, page, p.cbOutput);
  std::free(page);
}

int32_t ComposeSquarePatch(int32_t side, int32_t level, uint8_t* buffer, int screen) {
  int32_t status = background::CreateBackground(buffer, PixelRect{0, 0, side, side});
  if (status != 0) {
    if (background::BackgroundActive()) background::FinishBackground();
    return status;
  }
  status = background::FillBackground(level, screen);
  if (status != 0) {
    background::FinishBackground();
    return status;
  }
  return background::FinishBackground();
}

}  // namespace builder
