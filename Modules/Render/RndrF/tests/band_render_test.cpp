// Band drawing against a slow reference written from the definitions, the
// worked examples, and bands of several heights against a whole page.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "render_scene_support.h"
#include "rndr_image/fast_paths.h"
#include "rndrf/rndr.h"

namespace {

using namespace rtest;

// One random bit-block transfer or stretch with everything it refers to.
struct Scene {
  // The scene owns these objects and the events hold plain pointers to them, so it must outlive
  // each event made from it.
  std::unique_ptr<CObjBitmap> dst, src, mask;
  std::unique_ptr<CObjBrush> brush;
  std::unique_ptr<CObjRegion> clip;
  std::vector<RECT> clipRects;  // empty: no clip
  bool solid = false;
  // Held as 0xRRGGBB, the order the reference works in, unlike the brush's COLORREF.
  uint32_t solidColor = 0;
  WORD scale = 4;
  BYTE fg = 0, bg = 0;
  // When set, the reference uses 0x88, source and target, in place of both codes.
  bool andFlag = false;
};

// Both ends are included, so Range(rng, 0, 1) is a coin toss.
LONG Range(std::mt19937& rng, LONG lo, LONG hi) { return std::uniform_int_distribution<LONG>(lo, hi)(rng); }

// Two calls in three take any of the 256 codes; the rest pick from a short list, so that codes
// such as 0xCC (source) or 0xAA (target unchanged) come up often.
BYTE RandomRop(std::mt19937& rng) {
  static constexpr BYTE kCommon[] = {0xCC, 0xF0, 0xE2, 0x66, 0x88, 0x00, 0xFF, 0x5A, 0xB8, 0x33, 0xEE, 0xAA};
  return rng() % 3 ? BYTE(rng()) : kCommon[rng() % std::size(kCommon)];
}

// The sizes are small so that most targets run past the edge and wrap. A negative height makes a
// top-down bitmap.
std::unique_ptr<CObjBitmap> RandomSource(std::mt19937& rng) {
  static constexpr WORD kDepths[] = {1, 4, 8, 16, 24, 32};
  auto b = MakeBitmap(Range(rng, 1, 13), Range(rng, 0, 1) ? Range(rng, 1, 9) : -Range(rng, 1, 9),
                      kDepths[rng() % std::size(kDepths)]);
  FillRandom(b.get(), rng);
  return b;
}

void RandomScene(Scene& s, std::mt19937& rng) {
  s.dst = MakeBitmap(Range(rng, 1, 37), Range(rng, 0, 1) ? Range(rng, 1, 23) : -Range(rng, 1, 23),
                     rng() % 2 ? 8 : 24);
  FillRandom(s.dst.get(), rng);
  // One scene in eight has no source, which also tries codes that need one without it.
  if (rng() % 8) s.src = RandomSource(rng);
  if (rng() % 3 == 0) {
    s.mask = MakeBitmap(Range(rng, 1, 19), Range(rng, 1, 7), 1);
    FillRandom(s.mask.get(), rng);
  }
  // One scene in eight has no brush, three have a solid one and four a pattern.
  switch (rng() % 8) {
    case 0:
      break;
    case 1:
    case 2:
    case 3:
      s.solid = true;
      s.brush = SolidBrush(rng() & 0xFFFFFF);
      s.solidColor = static_cast<uint32_t>(s.brush->GetLogBrush()->lbColor);
      // Swaps red and blue: COLORREF 0x0000FF, pure red, becomes 0xFF0000.
      s.solidColor = ((s.solidColor & 0xFF) << 16) | (s.solidColor & 0xFF00) | ((s.solidColor >> 16) & 0xFF);
      break;
    default: {
      s.brush = std::make_unique<CObjBrush>(nullptr);
      const WORD bpp = rng() % 2 ? 1 : 24;
      BITMAPINFOHEADER* h = s.brush->CreatePatternDIB(Range(rng, 1, 9), Range(rng, 1, 9), bpp, 1, DIB_RGB_COLORS);
      ASSERT_NE(h, nullptr);
      auto* bits = static_cast<BYTE*>(s.brush->GetPatternBits());
      for (DWORD i = 0; i < h->biSizeImage; ++i) bits[i] = BYTE(rng());
      // The table pointer is null when the pattern has no colour table; otherwise each entry takes
      // four bytes.
      if (auto* table = static_cast<BYTE*>(s.brush->GetPatternColorTable()))
        for (DWORD i = 0; i < 4 * h->biClrUsed; ++i) table[i] = BYTE(rng());
      break;
    }
  }
  if (s.brush) s.brush->SetOrigin(Range(rng, -20, 20), Range(rng, -20, 20));
  static constexpr WORD kScales[] = {1, 2, 4};
  s.scale = kScales[rng() % 3];
  s.fg = RandomRop(rng);
  s.bg = RandomRop(rng);
  s.andFlag = rng() % 10 == 0;
  // The values 0 to 3 become 0, 0, 1, 2: no clip in half of the scenes, a single rectangle or a
  // list in a quarter each.
  const int clipKind = std::max<int>(0, static_cast<int>(rng() % 4) - 1);
  if (clipKind) {
    s.clip = std::make_unique<CObjRegion>();
    if (clipKind == 1) {
      // The extents may be 0, so an empty clip, which lets nothing through, occurs as well.
      const LONG l = Range(rng, -5, 30), t = Range(rng, -5, 20);
      s.clipRects = {RECT{l, t, l + Range(rng, 0, 30), t + Range(rng, 0, 20)}};
      s.clip->SetRects(&s.clipRects[0], 0, nullptr);
    } else {
      // Disjoint rectangles in separate row bands.
      LONG top = Range(rng, -3, 5);
      for (int i = 0; i < 3; ++i) {
        const LONG l = Range(rng, -5, 30);
        const LONG bottom = top + Range(rng, 1, 6);
        s.clipRects.push_back(RECT{l, top, l + Range(rng, 1, 25), bottom});
        // The next rectangle starts at or below this one's bottom, which keeps the list disjoint
        // and sorted by rows.
        top = bottom + Range(rng, 0, 3);
      }
      // Wider than any target here, so only the rectangles themselves restrict the drawing.
      RECT bounds{-100, -100, 100, 100};
      s.clip->SetRects(&bounds, static_cast<DWORD>(s.clipRects.size()), s.clipRects.data());
    }
  }
}

// Right and bottom are exclusive. An empty rectangle contains no pixel, which differs from having
// no clip at all.
bool InClip(const Scene& s, LONG x, LONG y) {
  if (!s.clip) return true;
  for (const RECT& r : s.clipRects)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

// Takes pattern cells counted from the origin, already divided by the scale. They may be negative,
// and Mod brings them back into the tile: -1 in a tile 8 wide is column 7.
uint32_t PatternAt(const Scene& s, long long px, long long py) {
  if (s.solid) return s.solidColor;
  BITMAPINFOHEADER* h = s.brush->GetPatternDIB();
  return RefPixel(h, static_cast<const BYTE*>(s.brush->GetPatternColorTable()), s.brush->GetPatternBits(),
                  Mod(px, h->biWidth), Mod(py, AbsL(h->biHeight)));
}

// Source and mask repeat in both directions, so column 14 of a bitmap 13 wide is column 1.
uint32_t OperandAt(CApiObjBitmap* b, long long x, long long y) {
  const BITMAPINFOHEADER* h = b->GetBitmapInfo();
  return RefPixel(b, Mod(x, h->biWidth), Mod(y, AbsL(h->biHeight)));
}

// Whether the reference draws at all; sets the two ROP3 codes it uses.
bool RefCodes(const Scene& s, BYTE* fg, BYTE* bg) {
  *fg = s.andFlag ? 0x88 : s.fg;
  *bg = s.mask ? (s.andFlag ? 0x88 : s.bg) : *fg;
  // If either code needs a brush or source that is absent, the reference leaves the target alone,
  // while the renderer must still report success.
  const bool needP = RopUsesPattern(*fg) || RopUsesPattern(*bg);
  const bool needS = RopUsesSource(*fg) || RopUsesSource(*bg);
  return !(needP && !s.brush) && !(needS && !s.src);
}

void RefBitBlt(const Scene& s, const BitBltEvent& e) {
  BYTE fg, bg;
  if (!RefCodes(s, &fg, &bg)) return;
  POINT origin{0, 0};
  if (s.brush) s.brush->GetOrigin(&origin);
  const BITMAPINFOHEADER* h = s.dst->GetBitmapInfo();
  for (LONG y = 0; y < AbsL(h->biHeight); ++y)
    for (LONG x = 0; x < h->biWidth; ++x) {
      // With a width or height of 0 or less no pixel passes this test, so nothing is drawn.
      if (x < e.lDstLeft || x >= e.lDstLeft + e.lDstWidth || y < e.lDstTop || y >= e.lDstTop + e.lDstHeight) continue;
      if (!InClip(s, x, y)) continue;
      const long long k = x - e.lDstLeft, i = y - e.lDstTop;
      // The 0 for an absent source is never seen in the result, since RefCodes has refused codes
      // that depend on it.
      const uint32_t S = s.src ? OperandAt(s.src.get(), k + e.ptSource.x, i + e.ptSource.y) : 0;
      const uint32_t M = s.mask ? OperandAt(s.mask.get(), k + e.ptMask.x, i + e.ptMask.y) : 0;
      // Rounding must go down, not towards zero: with scale 4, x one left of the origin belongs to
      // cell -1, whereas plain division gives 0 and would make the cell at the origin too wide.
      const uint32_t P =
          s.brush ? PatternAt(s, FloorDivL(x - origin.x, s.scale), FloorDivL(y - origin.y, s.scale)) : 0;
      RefWrite(s.dst.get(), x, y, fg, bg, P, S, M);
    }
}

void RefStretch(const Scene& s, const StretchBltEvent& e) {
  BYTE fg, bg;
  if (e.lSrcWidth == 0 || e.lSrcHeight == 0 || !RefCodes(s, &fg, &bg)) return;
  POINT origin{0, 0};
  if (s.brush) s.brush->GetOrigin(&origin);
  const BITMAPINFOHEADER* h = s.dst->GetBitmapInfo();
  const long long w = e.lDstWidth, hh = e.lDstHeight;
  // A negative width covers the corner and the columns left of it: left 10 and width -4 give 7 to
  // 10, as x1 is exclusive.
  const long long x0 = w > 0 ? e.lDstLeft : e.lDstLeft + w + 1, x1 = w > 0 ? e.lDstLeft + w : e.lDstLeft + 1;
  const long long y0 = hh > 0 ? e.lDstTop : e.lDstTop + hh + 1, y1 = hh > 0 ? e.lDstTop + hh : e.lDstTop + 1;
  for (LONG y = 0; y < AbsL(h->biHeight); ++y)
    for (LONG x = 0; x < h->biWidth; ++x) {
      // For a zero width or height the range is empty, so this also keeps the divisions below from
      // dividing by zero.
      if (x < x0 || x >= x1 || y < y0 || y >= y1 || !InClip(s, x, y)) continue;
      const long long k = w > 0 ? x - e.lDstLeft : e.lDstLeft - x;
      const long long i = y - e.lDstTop;
      const long long sx = k * e.lSrcWidth / (w < 0 ? -w : w);
      // In a mirrored stretch i and hh are both negative or i is 0, so the quotient is not
      // negative: i = -2, source height 5 and hh = -10 give row 1.
      const long long sy = i * e.lSrcHeight / hh;
      const uint32_t S = s.src ? OperandAt(s.src.get(), sx + e.lSrcLeft, sy + e.lSrcTop) : 0;
      const uint32_t M = s.mask ? OperandAt(s.mask.get(), sx + e.ptMask.x, sy + e.ptMask.y) : 0;
      // Pattern columns count from the target's corner, leftwards if mirrored, and ignore the
      // brush's x origin; rows still follow its y origin.
      const uint32_t P = s.brush ? PatternAt(s, FloorDivL(k, s.scale), FloorDivL(y - origin.y, s.scale)) : 0;
      RefWrite(s.dst.get(), x, y, fg, bg, P, S, M);
    }
}

BitBltEvent RandomBitBlt(Scene& s, std::mt19937& rng) {
  BitBltEvent e{};
  e.pTarget = s.dst.get();
  e.pSource = s.src.get();
  e.pMask = s.mask.get();
  e.pBrush = s.brush.get();
  e.pClip = s.clip.get();
  e.lDstLeft = Range(rng, -10, 30);
  e.lDstTop = Range(rng, -10, 20);
  e.lDstWidth = Range(rng, -2, 40);
  e.lDstHeight = Range(rng, -2, 30);
  e.ptSource = POINT{Range(rng, -20, 20), Range(rng, -20, 20)};
  e.ptMask = POINT{Range(rng, -20, 20), Range(rng, -20, 20)};
  // The ROP3 code sits in bits 16 to 23, so 0xCC gives 0x00CC0020.
  e.dwForeRop = (DWORD(s.fg) << 16) | 0x20;
  e.dwBackRop = (DWORD(s.bg) << 16) | 0x20;
  e.dwFlags = s.andFlag ? 1 : 0;
  return e;
}

StretchBltEvent RandomStretch(Scene& s, std::mt19937& rng) {
  StretchBltEvent e{};
  e.pTarget = s.dst.get();
  e.pSource = s.src.get();
  e.pMask = s.mask.get();
  e.pBrush = s.brush.get();
  e.pClip = s.clip.get();
  e.lSrcLeft = Range(rng, -5, 10);
  e.lSrcTop = Range(rng, -5, 10);
  // One call in twenty gets a zero source width, for which the reference draws nothing.
  e.lSrcWidth = rng() % 20 ? Range(rng, 1, 15) : 0;
  e.lSrcHeight = rng() % 20 ? Range(rng, 1, 12) : 0;
  e.lDstWidth = Range(rng, -40, 40);
  e.lDstHeight = Range(rng, -25, 25);
  // Mirrored ranges lie left of and above the given corner.
  e.lDstLeft = e.lDstWidth < 0 ? Range(rng, 0, 45) : Range(rng, -10, 30);
  e.lDstTop = e.lDstHeight < 0 ? Range(rng, 0, 30) : Range(rng, -10, 20);
  e.ptMask = POINT{Range(rng, -20, 20), Range(rng, -20, 20)};
  e.dwForeRop = (DWORD(s.fg) << 16) | 0x20;
  e.dwBackRop = (DWORD(s.bg) << 16) | 0x20;
  e.dwFlags = s.andFlag ? 1 : 0;
  return e;
}

// Draws each random call twice (short paths on and off) and by the
// reference; the three must agree byte for byte.
template <typename MakeEvent, typename Draw, typename Ref>
void CompareWithReference(unsigned seed, int calls, MakeEvent make, Draw draw, Ref ref) {
  std::mt19937 rng(seed);
  int changed = 0;
  for (int n = 0; n < calls; ++n) {
    Scene s;
    RandomScene(s, rng);
    auto e = make(s, rng);
    // Raster codes may read the target, so each of the three drawings must start from these same
    // bytes.
    const std::vector<BYTE> before = Snapshot(s.dst.get());
    CRndrF r;
    r.SetPatternScale(s.scale);
    rndr::SetFastPaths(true);
    ASSERT_TRUE(draw(r, e)) << n;
    const std::vector<BYTE> fast = Snapshot(s.dst.get());
    std::memcpy(s.dst->GetBits(), before.data(), before.size());
    rndr::SetFastPaths(false);
    ASSERT_TRUE(draw(r, e)) << n;
    // The switch is not tied to this renderer object, so it is put back on for whatever draws
    // next.
    rndr::SetFastPaths(true);
    const std::vector<BYTE> plain = Snapshot(s.dst.get());
    std::memcpy(s.dst->GetBits(), before.data(), before.size());
    ref(s, e);
    const std::vector<BYTE> expected = Snapshot(s.dst.get());
    // Compared first to tell the cases apart: a failure here means the two settings disagree, one
    // on the next line that both differ from the reference.
    ASSERT_EQ(fast, plain) << "call " << n;
    ASSERT_EQ(fast, expected) << "call " << n << " rop " << int(s.fg) << "/" << int(s.bg);
    if (expected != before) ++changed;
  }
  // The calls must draw something often enough to mean anything.
  EXPECT_GT(changed, calls / 6);
}

// The fixed seed lets a failing call number be reproduced.
TEST(BandRender, BitBltMatchesTheReference) {
  CompareWithReference(
      1234, 4000, RandomBitBlt, [](CRndrF& r, BitBltEvent& e) { return r.RenderBitBlt(&e, 0); }, RefBitBlt);
}

TEST(BandRender, StretchBltMatchesTheReference) {
  CompareWithReference(
      777, 4000, RandomStretch, [](CRndrF& r, StretchBltEvent& e) { return r.RenderStretchBlt(&e, 0); }, RefStretch);
}

}  // namespace
