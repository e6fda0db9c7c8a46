/*
 * Writes the watermark page as PCL XL: fonts, two raster patterns, then the drawing. Pattern 1
 * fills the page, and each layout cell then gets its text or image in pattern 2 with rows of white
 * design tiles over it. Cells, block size and glyph positions are read from BuilderState, so the
 * layout must have run first. A failed pattern leaves its code in nStatus and stops the drawing.
 */
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "background/halftone.h"
#include "builder/package.h"

namespace builder {
namespace {

int32_t T32(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(v);
}

void White(CPclXLStream& s, uint32_t colorClass) {
  if (colorClass == 0) {
    s.SetColorSpace(1);
    s.SetBrushGray(255);
  } else {
    s.SetColorSpace(2);
    s.SetBrushRGB(255, 255, 255);
  }
}

constexpr DWORD kPatternNoMemory = 0x1234;

}  // namespace

// Pattern 1 is a square patch made with lb; pattern 2, made with lt, is either the image or a
// second square patch. The returned sizes go into the brush selection, and the caller draws an
// image only if w2 is above 0.
PatternSizes DefinePatterns(CPclXLStream& s, SecurityPackageParams& p, int32_t lb, int32_t lt) {
  PatternSizes sizes;
  s.SetPaletteColorSpace(2, p.nColorClass);
  // The flag exchanges the two screens. Normally pattern 1 has side 112 with screen 0 and pattern
  // 2 has side 180 with screen 1. Side, screen and buffer size have to change together.
  const bool swap = p.wm.bNoOutline != 0;
  const int32_t side1 = swap ? 180 : 112;
  const int screen1 = swap ? 1 : 0;
  const int32_t side2 = swap ? 112 : 180;
  const int screen2 = swap ? 0 : 1;
  {
    auto* buffer = static_cast<uint8_t*>(std::calloc(1, side1 == 112 ? 2048 : 4608));
    if (buffer == nullptr) {
      p.nStatus = kPatternNoMemory;
      return sizes;
    }
    sizes.w1 = sizes.h1 = side1;
    const int32_t status = ComposeSquarePatch(side1, lb, buffer, screen1);
    // Stored on success as well, which sets nStatus to 0; the caller decides by it whether to go
    // on.
    p.nStatus = static_cast<DWORD>(status);
    if (status != 0) {
      std::free(buffer);
      return sizes;
    }
    s.DefineRasterPattern(1, static_cast<uint16_t>(side1), static_cast<uint16_t>(side1), buffer);
    std::free(buffer);
  }
  if (p.wm.bImage == 1 && p.wm.bCalibration == 0) {
    if (!ImageUsable(p)) return sizes;  // no image: no pattern 2
    const int64_t w2 = p.wm.nImageWidth;
    const int64_t h2 = p.wm.nImageHeight;
    // Bytes per row, padded to 32 pixels: a width of 100 gives 4 * (131 / 32) = 16.
    const int64_t r = 4 * ((w2 + 31) / 32);
    const size_t size = static_cast<size_t>(r * h2);
    auto* destination = static_cast<uint8_t*>(std::malloc(size));
    auto* source = static_cast<uint8_t*>(std::malloc(size));
    if (destination == nullptr || source == nullptr) {
      std::free(destination);
      std::free(source);
      p.nStatus = kPatternNoMemory;
      return sizes;
    }
    const uint8_t* bits = p.wm.pImageBits;
    for (int64_t i = 0; i < h2; ++i) {
      // Reverses the row order and inverts the bits: with three rows, output row 0 is read from
      // input row 2. The bits are inverted back after halftoning, so only the halftone step sees
      // them inverted.
      const uint8_t* in = bits + (h2 - 1 - i) * r;
      for (int64_t b = 0; b < r; ++b) source[i * r + b] = static_cast<uint8_t>(~in[b]);
    }
    const int32_t status = background::HalftoneBitmap(screen2, lt, static_cast<int>(w2), static_cast<int>(h2),
                                                      static_cast<uint32_t>(size), source, destination);
    std::free(source);
    p.nStatus = static_cast<DWORD>(status);
    if (status == 0) {
      for (size_t i = 0; i < size; ++i) destination[i] = static_cast<uint8_t>(~destination[i]);
      sizes.w2 = static_cast<int32_t>(w2);
      sizes.h2 = static_cast<int32_t>(h2);
      s.DefineRasterPattern(2, static_cast<uint16_t>(w2), static_cast<uint16_t>(h2), destination);
    }
    std::free(destination);
    return sizes;
  }
  auto* buffer = static_cast<uint8_t*>(std::calloc(1, side2 == 180 ? 4608 : 2048));
  if (buffer == nullptr) {
    p.nStatus = kPatternNoMemory;
    return sizes;
  }
  sizes.w2 = sizes.h2 = side2;
  const int32_t status = ComposeSquarePatch(side2, lt, buffer, screen2);
  p.nStatus = static_cast<DWORD>(status);
  if (status == 0) s.DefineRasterPattern(2, static_cast<uint16_t>(side2), static_cast<uint16_t>(side2), buffer);
  std::free(buffer);
  return sizes;
}

void DrawFollowerRows(CPclXLStream& s, const BuilderState& state, int32_t x, int32_t y,
                      const SecurityPackageParams& p) {
  // Written as a negated comparison so that NaN is refused too; it also keeps the divisions below
  // away from zero.
  if (!(state.tileWidth >= 1) || !(state.tileHeight >= 1)) return;
  // Three tiles more than the quotient cover the partial tile and overlap the cell's edge: a cell
  // of 1000 with tiles of 64 gives 15.6 + 3, cut to 18.
  const int32_t n = T32(state.cellWidth / state.tileWidth + 3);
  const int32_t m = T32(state.cellHeight / state.tileHeight + 3);
  // Text takes a 16-bit count, so a longer row cannot be sent.
  if (n <= 0 || n > 0xFFFF || m <= 0) return;
  std::vector<uint16_t> codes(static_cast<size_t>(n), kDesignTileCode);
  std::vector<int16_t> xs(static_cast<size_t>(n), static_cast<int16_t>(T32(state.tileWidth)));
  s.PushGS();
  White(s, p.nColorClass);
  s.SetFont("PCLXLPATTERNFONT", 611);
  for (int32_t r = 0; r < m; ++r) {
    // Rows climb from y, as y shrinks toward the top of the page. Each is computed from r, so
    // truncation does not add up over the rows.
    s.SetCursor(x, T32(y - r * state.tileHeight));
    s.Text(codes.data(), static_cast<uint16_t>(n), xs.data(), nullptr);
  }
  s.PopGS();
}

void BuildWatermarkFragment(BuilderState& state, SecurityPackageParams& p) {
  CPclXLStream& s = state.main;
  const double pw = (static_cast<double>(p.nPageRight) - p.nPageLeft) * kFragmentK;
  const double ph = (static_cast<double>(p.nPageBottom) - p.nPageTop) * kFragmentK;
  const int32_t pwi = T32(pw);
  const int32_t phi = T32(ph);
  const Levels steps = PatternSteps(p);
  const int32_t lb = 255 - LevelOf(steps.background);
  const int32_t lt = 255 - LevelOf(steps.text);
  s.Append(kCharAttributeReset, sizeof kCharAttributeReset);
  s.PushGS();
  s.SetColorSpace(p.nColorClass == 0 ? 1 : 2);
  s.SetClipRectangle(0, 0, pwi, phi);
  // Without a resend, the text operators below name fonts that this stream does not define.
  if (p.wm.bResend == 1) DownloadGlyphFonts(s, state.glyphs);
  const PatternSizes sizes = DefinePatterns(s, p, lb, lt);
  if (p.nStatus != 0) return;
  s.SelectPatternBrush(1, static_cast<uint16_t>(sizes.w1), static_cast<uint16_t>(sizes.h1), 0, 0);
  s.SetNullPen();
  s.Rectangle(0, 0, pwi, phi);
  const bool image = p.wm.bImage == 1;
  // Selected once for all cells: DrawFollowerRows changes the font inside its own PushGS and
  // PopGS, so this choice holds again for the next cell.
  if (!image) s.SetFont("PCLXLTEXTFONT", 611);
  const int32_t gx = T32(state.cellWidth - state.blockWidth);
  const int32_t gy = T32(state.cellHeight - state.blockHeight);
  // Half the gap between cell and block centres the block: a cell 1000 wide with a block of 800
  // shifts it by 100.
  const int32_t hx = static_cast<int16_t>(gx) / 2;
  const int32_t hy = static_cast<int16_t>(gy) / 2;
  for (const IntPoint& cell : state.cells) {
    s.PushGS();
    if (!image) {
      s.SelectPatternBrush(2, static_cast<uint16_t>(sizes.w2), static_cast<uint16_t>(sizes.h2), 0, 0);
      for (const GlyphRecord& r : state.glyphs.records) {
        if (r.type != kGlyphText || r.positions.empty()) continue;
        const uint16_t code = r.code;
        for (const IntPoint& pos : r.positions) {
          // The cursor is the glyph's origin, not the corner of its bitmap. Taking the origin
          // offsets and the box height into account puts the bitmap's left edge at cell.x + hx +
          // pos.x and its lower edge at cell.y - hy - pos.y.
          s.SetCursor(pos.x + cell.x + hx - r.metrics.gmptGlyphOrigin.x,
                      cell.y - pos.y + r.metrics.gmptGlyphOrigin.y - hy - static_cast<int32_t>(r.metrics.gmBlackBoxY));
          s.Text(&code, 1, nullptr, nullptr);
        }
      }
    } else if (sizes.w2 > 0) {
      const int32_t xa = cell.x + hx;
      const int32_t xb = T32(xa + state.blockWidth);
      const int32_t ya = cell.y - hy;
      const int32_t yb = T32(ya - state.blockHeight);
      s.PushGS();
      // xa and yb are the rectangle's upper left corner, because yb lies a block height above ya.
      s.SelectPatternBrush(2, static_cast<uint16_t>(sizes.w2), static_cast<uint16_t>(sizes.h2),
                           static_cast<int16_t>(xa), static_cast<int16_t>(yb));
      s.SetSourceTxMode(1);
      s.SetPatternTxMode(1);
      s.Rectangle(xa, ya, xb, yb);
      s.PopGS();
    }
    DrawFollowerRows(s, state, cell.x, cell.y, p);
    s.PopGS();
  }
  char16_t first = 0;
  std::memcpy(&first, reinterpret_cast<const char*>(&p) + offsetof(SecurityPackageParams, wm.wszFooter), 2);
  // Drawn after the cells so that their tiles cannot cover it.
  if (first != 0) DrawFooter(s, state, p, true);
  s.PopGS();
}

}  // namespace builder
