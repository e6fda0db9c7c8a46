// Block transfers between bitmaps: every ternary raster operation, the
// monochrome and colour conversions, the stretch modes, mirroring, overlap,
// clipping, PlgBlt and PatBlt.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/wingdi.h"
#include "platform/wingdi_print.h"

namespace {

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGrey = RGB(0x80, 0x80, 0x80);

// A DIB section of any depth selected into its own memory DC. Pixels are
// written and read through the bits, packed as the DIB format says.
class Dib {
 public:
  Dib(int w, int h, WORD bpp, std::vector<RGBQUAD> table = {}, const DWORD* masks = nullptr)
      : w_(w), h_(h), bpp_(bpp), table_(std::move(table)) {
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
    bi->bmiHeader = {40, w, -h, 1, bpp, masks ? BI_BITFIELDS : BI_RGB, 0, 0, 0, static_cast<DWORD>(table_.size()), 0};
    if (masks) std::memcpy(bi->bmiColors, masks, 12), std::memcpy(masks_, masks, 12);
    else if (bpp == 16) masks_[0] = 0x7C00, masks_[1] = 0x03E0, masks_[2] = 0x001F;
    else masks_[0] = 0xFF0000, masks_[1] = 0xFF00, masks_[2] = 0xFF;
    if (!table_.empty()) std::memcpy(bi->bmiColors, table_.data(), table_.size() * sizeof(RGBQUAD));
    dc_ = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<BYTE*>(bits);
    stride_ = DibStride(w, bpp);
    old_ = SelectObject(dc_, bitmap_);
  }
  ~Dib() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  bool ok() const { return bitmap_ && bits_; }

  uint32_t Raw(int x, int y) const {
    const BYTE* p = bits_ + static_cast<size_t>(y) * stride_;
    switch (bpp_) {
      case 1: return (p[x / 8] >> (7 - x % 8)) & 1;
      case 4: return x % 2 ? p[x / 2] & 15 : p[x / 2] >> 4;
      case 8: return p[x];
      case 16: return p[2 * x] | (p[2 * x + 1] << 8);
      case 24: return p[3 * x] | (p[3 * x + 1] << 8) | (p[3 * x + 2] << 16);
      default: {
        uint32_t v;
        std::memcpy(&v, p + 4 * x, 4);
        return v;
      }
    }
  }
  void SetRaw(int x, int y, uint32_t v) {
    BYTE* p = bits_ + static_cast<size_t>(y) * stride_;
    switch (bpp_) {
      case 1: p[x / 8] = static_cast<BYTE>((p[x / 8] & ~(0x80 >> x % 8)) | ((v & 1) << (7 - x % 8))); break;
      case 4: p[x / 2] = static_cast<BYTE>(x % 2 ? (p[x / 2] & 0xF0) | v : (p[x / 2] & 0x0F) | (v << 4)); break;
      case 8: p[x] = static_cast<BYTE>(v); break;
      case 16: p[2 * x] = static_cast<BYTE>(v), p[2 * x + 1] = static_cast<BYTE>(v >> 8); break;
      case 24: p[3 * x] = static_cast<BYTE>(v), p[3 * x + 1] = static_cast<BYTE>(v >> 8), p[3 * x + 2] = static_cast<BYTE>(v >> 16); break;
      default: std::memcpy(p + 4 * x, &v, 4); break;
    }
  }
  // Colours of full-scale channels (0 or 255 each), as the format packs them.
  uint32_t Pack(COLORREF c) const {
    if (bpp_ <= 8) {
      for (size_t i = 0; i < table_.size(); ++i)
        if (RGB(table_[i].rgbRed, table_[i].rgbGreen, table_[i].rgbBlue) == c) return static_cast<uint32_t>(i);
      ADD_FAILURE() << "colour not in the table";
      return 0;
    }
    if (bpp_ == 24) return GetBValue(c) | (GetGValue(c) << 8) | (GetRValue(c) << 16);
    return (GetRValue(c) ? masks_[0] : 0) | (GetGValue(c) ? masks_[1] : 0) | (GetBValue(c) ? masks_[2] : 0);
  }
  void Set(int x, int y, COLORREF c) { SetRaw(x, y, Pack(c)); }
  COLORREF At(int x, int y) const {
    const uint32_t v = Raw(x, y);
    if (bpp_ <= 8) return RGB(table_[v].rgbRed, table_[v].rgbGreen, table_[v].rgbBlue);
    if (bpp_ == 24) return RGB((v >> 16) & 255, (v >> 8) & 255, v & 255);
    return RGB((v & masks_[0]) ? 255 : 0, (v & masks_[1]) ? 255 : 0, (v & masks_[2]) ? 255 : 0);
  }
  void Fill(COLORREF c) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) Set(x, y, c);
  }

 private:
  int w_, h_;
  WORD bpp_;
  std::vector<RGBQUAD> table_;
  DWORD masks_[3] = {};
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  BYTE* bits_ = nullptr;
  size_t stride_;
};

RGBQUAD Q(COLORREF c) { return RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0}; }

// A monochrome device bitmap in its own memory DC.
class Mono {
 public:
  Mono(int w, int h, const std::vector<int>& bits) : w_(w) {
    std::vector<BYTE> rows(static_cast<size_t>((w + 15) / 16 * 2) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (bits[static_cast<size_t>(y) * w + x]) rows[static_cast<size_t>(y) * ((w + 15) / 16 * 2) + x / 8] |= 0x80 >> x % 8;
    bitmap_ = CreateBitmap(w, h, 1, 1, rows.data());
    dc_ = CreateCompatibleDC(nullptr);
    old_ = SelectObject(dc_, bitmap_);
  }
  ~Mono() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  // 1 for a white (set) pixel.
  int Bit(int x, int y) const { return GetPixel(dc_, x, y) == kWhite ? 1 : 0; }
  std::vector<int> Bits(int h) const {
    std::vector<int> out;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w_; ++x) out.push_back(Bit(x, y));
    return out;
  }

 private:
  int w_;
  HBITMAP bitmap_;
  HDC dc_;
  HGDIOBJ old_;
};

// Pattern brush of 8 x 8 pixels whose column x is white when bit 2 of x is set.
HBRUSH ColumnPatternBrush() {
  std::vector<BYTE> packed(sizeof(BITMAPINFOHEADER) + 8 * 8 * 4);
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(packed.data());
  *h = {40, 8, -8, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  auto* px = reinterpret_cast<uint32_t*>(packed.data() + sizeof(BITMAPINFOHEADER));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) px[y * 8 + x] = (x & 4) ? 0xFFFFFF : 0;
  return CreateDIBPatternBrushPt(packed.data(), DIB_RGB_COLORS);
}

// Every one of the 256 codes, on the 8 combinations of pattern, source and
// destination bits: pixel i has P = bit 2, S = bit 1, D = bit 0 of i. The
// result bit is bit i of the code, as the operations are defined.
TEST(GdiBlitTest, EveryRasterOperationFollowsItsCodeBits) {
  Dib src(8, 1, 24), dst(8, 1, 24);
  ASSERT_TRUE(src.ok() && dst.ok());
  for (int i = 0; i < 8; ++i) src.Set(i, 0, (i & 2) ? kWhite : kBlack);
  HBRUSH brush = ColumnPatternBrush();
  ASSERT_NE(brush, nullptr);
  HGDIOBJ oldBrush = SelectObject(dst.dc(), brush);
  for (int code = 0; code < 256; ++code) {
    for (int i = 0; i < 8; ++i) dst.Set(i, 0, (i & 1) ? kWhite : kBlack);
    ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 8, 1, src.dc(), 0, 0, static_cast<DWORD>(code) << 16));
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(dst.At(i, 0), ((code >> i) & 1) ? kWhite : kBlack) << "code " << code << " pixel " << i;
  }
  SelectObject(dst.dc(), oldBrush);
  DeleteObject(brush);
}

// The named operations are the Boolean functions the system documents.
TEST(GdiBlitTest, NamedOperationsComputeTheirFormulas) {
  struct Case {
    DWORD rop;
    std::function<uint32_t(uint32_t, uint32_t, uint32_t)> f;
  };
  const Case cases[] = {
      {SRCCOPY, [](uint32_t, uint32_t s, uint32_t) { return s; }},
      {SRCPAINT, [](uint32_t, uint32_t s, uint32_t d) { return s | d; }},
      {SRCAND, [](uint32_t, uint32_t s, uint32_t d) { return s & d; }},
      {SRCINVERT, [](uint32_t, uint32_t s, uint32_t d) { return s ^ d; }},
      {SRCERASE, [](uint32_t, uint32_t s, uint32_t d) { return s & ~d; }},
      {NOTSRCCOPY, [](uint32_t, uint32_t s, uint32_t) { return ~s; }},
      {NOTSRCERASE, [](uint32_t, uint32_t s, uint32_t d) { return ~(s | d); }},
      {MERGECOPY, [](uint32_t p, uint32_t s, uint32_t) { return p & s; }},
      {MERGEPAINT, [](uint32_t, uint32_t s, uint32_t d) { return ~s | d; }},
      {PATCOPY, [](uint32_t p, uint32_t, uint32_t) { return p; }},
      {PATPAINT, [](uint32_t p, uint32_t s, uint32_t d) { return p | ~s | d; }},
      {PATINVERT, [](uint32_t p, uint32_t, uint32_t d) { return p ^ d; }},
      {DSTINVERT, [](uint32_t, uint32_t, uint32_t d) { return ~d; }},
      {BLACKNESS, [](uint32_t, uint32_t, uint32_t) { return 0u; }},
      {WHITENESS, [](uint32_t, uint32_t, uint32_t) { return ~0u; }},
  };
  // Channel values that are not all-or-nothing show the operation works bit
  // by bit on the pixel values.
  const uint32_t kP = 0x0F33C5, kS = 0x5A0FF0, kD = 0x3C6699;
  Dib src(1, 1, 32), dst(1, 1, 32);
  HBRUSH brush = CreateSolidBrush(RGB((kP >> 16) & 255, (kP >> 8) & 255, kP & 255));
  HGDIOBJ old = SelectObject(dst.dc(), brush);
  for (const Case& c : cases) {
    src.SetRaw(0, 0, kS);
    dst.SetRaw(0, 0, kD);
    ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, c.rop));
    EXPECT_EQ(dst.Raw(0, 0) & 0xFFFFFF, c.f(kP, kS, kD) & 0xFFFFFF) << std::hex << c.rop;
  }
  SelectObject(dst.dc(), old);
  DeleteObject(brush);
}

// Monochrome to colour: 0 bits take the destination DC's text colour, 1 bits
// its background colour, then the operation applies.
TEST(GdiBlitTest, MonochromeOntoColourTakesTheDestinationColours) {
  Mono mask(4, 1, {0, 1, 0, 1});
  struct Case {
    DWORD rop;
    COLORREF expected[4];  // destination red, green, grey, white before
  };
  // text colour black, background white: the mask's bits as black and white.
  const Case cases[] = {
      {SRCCOPY, {kBlack, kWhite, kBlack, kWhite}},
      {SRCAND, {kBlack, kGreen, kBlack, kWhite}},
      {SRCPAINT, {kRed, kWhite, kGrey, kWhite}},
      {NOTSRCCOPY, {kWhite, kBlack, kWhite, kBlack}},
  };
  for (const Case& c : cases) {
    Dib dst(4, 1, 24);
    dst.Set(0, 0, kRed), dst.Set(1, 0, kGreen), dst.Set(2, 0, kGrey), dst.Set(3, 0, kWhite);
    SetTextColor(dst.dc(), kBlack);
    SetBkColor(dst.dc(), kWhite);
    ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 4, 1, mask.dc(), 0, 0, c.rop));
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.At(x, 0), c.expected[x]) << std::hex << c.rop << " x " << x;
  }
  // Other colours of the destination DC paint the bits.
  Dib dst(4, 1, 24);
  SetTextColor(dst.dc(), kRed);
  SetBkColor(dst.dc(), kBlue);
  ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 4, 1, mask.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(dst.At(0, 0), kRed);
  EXPECT_EQ(dst.At(1, 0), kBlue);
  // The source DC's colours do not matter.
  SetTextColor(mask.dc(), kGreen);
  SetBkColor(mask.dc(), kGreen);
  ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 4, 1, mask.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(dst.At(2, 0), kRed);
  EXPECT_EQ(dst.At(3, 0), kBlue);
}

// Colour to monochrome: pixels of the source DC's background colour become
// 1 (white), all others 0, then the operation applies on the bits.
TEST(GdiBlitTest, ColourOntoMonochromeMarksTheSourceBackground) {
  Dib src(4, 1, 24);
  src.Set(0, 0, kRed), src.Set(1, 0, kGreen), src.Set(2, 0, kWhite), src.Set(3, 0, kBlack);
  struct Case {
    COLORREF background;
    DWORD rop;
    std::vector<int> before, after;
  };
  const Case cases[] = {
      {kGreen, SRCCOPY, {0, 0, 0, 0}, {0, 1, 0, 0}},
      {kWhite, SRCCOPY, {0, 0, 0, 0}, {0, 0, 1, 0}},
      {kRed, SRCAND, {1, 1, 0, 1}, {1, 0, 0, 0}},
      {kRed, SRCPAINT, {0, 1, 0, 0}, {1, 1, 0, 0}},
      {kBlack, NOTSRCCOPY, {0, 0, 0, 0}, {1, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    Mono dst(4, 1, c.before);
    SetBkColor(src.dc(), c.background);
    // The destination DC's colours do not matter.
    SetTextColor(dst.dc(), kRed);
    SetBkColor(dst.dc(), kBlue);
    ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 4, 1, src.dc(), 0, 0, c.rop));
    EXPECT_EQ(dst.Bits(1), c.after) << std::hex << c.rop << " background " << c.background;
  }
}

// The usual transparent drawing: AND a mask, then OR the picture, whose
// masked-out pixels are black.
TEST(GdiBlitTest, MaskAndPictureDrawTransparently) {
  Mono mask(3, 1, {1, 0, 1});  // 1: transparent
  Dib picture(3, 1, 24);
  picture.Set(0, 0, kBlack), picture.Set(1, 0, kRed), picture.Set(2, 0, kBlack);
  Dib dst(3, 1, 24);
  dst.Fill(kBlue);
  SetTextColor(dst.dc(), kBlack);
  SetBkColor(dst.dc(), kWhite);
  ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 3, 1, mask.dc(), 0, 0, SRCAND));
  ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 3, 1, picture.dc(), 0, 0, SRCPAINT));
  EXPECT_EQ(dst.At(0, 0), kBlue);
  EXPECT_EQ(dst.At(1, 0), kRed);
  EXPECT_EQ(dst.At(2, 0), kBlue);
}

// SRCCOPY between every pair of depths keeps colours the target can hold.
TEST(GdiBlitTest, CopiesKeepColoursAcrossDepths) {
  const DWORD k565[3] = {0xF800, 0x07E0, 0x001F};
  const DWORD k32[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
  const std::vector<RGBQUAD> table4 = {Q(kBlack), Q(kRed), Q(kGreen), Q(kBlue), Q(kWhite)};
  std::vector<RGBQUAD> table8(256, Q(kGrey));
  table8[7] = Q(kRed), table8[100] = Q(kGreen), table8[200] = Q(kBlue), table8[255] = Q(kWhite), table8[3] = Q(kBlack);
  struct Format {
    WORD bpp;
    std::vector<RGBQUAD> table;
    const DWORD* masks;
  };
  const std::vector<Format> formats = {
      {4, table4, nullptr}, {8, table8, nullptr}, {16, {}, nullptr}, {16, {}, k565},
      {24, {}, nullptr},    {32, {}, nullptr},    {32, {}, k32},
  };
  const COLORREF colours[5] = {kBlack, kRed, kGreen, kBlue, kWhite};
  for (const Format& from : formats)
    for (const Format& to : formats) {
      Dib src(5, 2, from.bpp, from.table, from.masks), dst(5, 2, to.bpp, to.table, to.masks);
      ASSERT_TRUE(src.ok() && dst.ok());
      for (int x = 0; x < 5; ++x) src.Set(x, 1, colours[x]);
      ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 5, 2, src.dc(), 0, 0, SRCCOPY));
      for (int x = 0; x < 5; ++x)
        EXPECT_EQ(dst.At(x, 1), colours[x]) << from.bpp << " to " << to.bpp << " x " << x;
    }
  // 1-bit DIB sections go by their colour table.
  Dib one(2, 1, 1, {Q(kRed), Q(kBlue)});
  one.SetRaw(0, 0, 0), one.SetRaw(1, 0, 1);
  Dib dst(2, 1, 24);
  ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 2, 1, one.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(dst.At(0, 0), kRed);
  EXPECT_EQ(dst.At(1, 0), kBlue);
  // Equal formats copy raw values, the fourth byte of 32-bit pixels too.
  Dib a(1, 1, 32), b(1, 1, 32);
  a.SetRaw(0, 0, 0x80112233);
  ASSERT_TRUE(BitBlt(b.dc(), 0, 0, 1, 1, a.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(b.Raw(0, 0), 0x80112233u);
}

// A shrinking stretch combines the source pixels per the stretch mode;
// growing repeats them; negative extents mirror.
TEST(GdiBlitTest, StretchModesCombineShrunkPixels) {
  Dib src(4, 1, 24);
  src.Set(0, 0, kRed), src.Set(1, 0, kGreen), src.Set(2, 0, kWhite), src.Set(3, 0, kBlue);
  struct Case {
    int mode;
    COLORREF first, second;
  };
  const Case cases[] = {
      {BLACKONWHITE, kBlack, kBlue},          // red & green, white & blue
      {WHITEONBLACK, RGB(255, 255, 0), kWhite},  // red | green, white | blue
      {COLORONCOLOR, kRed, kWhite},
      {HALFTONE, RGB(128, 128, 0), RGB(128, 128, 255)},
  };
  for (const Case& c : cases) {
    Dib dst(2, 1, 24);
    EXPECT_EQ(SetStretchBltMode(dst.dc(), c.mode), BLACKONWHITE);
    EXPECT_EQ(GetStretchBltMode(dst.dc()), c.mode);
    ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 2, 1, src.dc(), 0, 0, 4, 1, SRCCOPY));
    EXPECT_EQ(dst.At(0, 0), c.first) << "mode " << c.mode;
    EXPECT_EQ(dst.At(1, 0), c.second) << "mode " << c.mode;
  }
  Dib big(8, 2, 24);
  ASSERT_TRUE(StretchBlt(big.dc(), 0, 0, 8, 2, src.dc(), 0, 0, 4, 1, SRCCOPY));
  const COLORREF grown[8] = {kRed, kRed, kGreen, kGreen, kWhite, kWhite, kBlue, kBlue};
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(big.At(x, 0), grown[x]);
    EXPECT_EQ(big.At(x, 1), grown[x]);
  }
  Dib mirrored(4, 1, 24);
  ASSERT_TRUE(StretchBlt(mirrored.dc(), 3, 0, -4, 1, src.dc(), 0, 0, 4, 1, SRCCOPY));
  EXPECT_EQ(mirrored.At(0, 0), kBlue);
  EXPECT_EQ(mirrored.At(3, 0), kRed);
  EXPECT_EQ(SetStretchBltMode(mirrored.dc(), 9), 0);
}

// A transfer within one bitmap reads the pixels as they were before it.
TEST(GdiBlitTest, OverlappingTransferReadsTheOldPixels) {
  Dib d(4, 1, 24);
  d.Set(0, 0, kRed), d.Set(1, 0, kGreen), d.Set(2, 0, kBlue), d.Set(3, 0, kWhite);
  ASSERT_TRUE(BitBlt(d.dc(), 1, 0, 3, 1, d.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(d.At(0, 0), kRed);
  EXPECT_EQ(d.At(1, 0), kRed);
  EXPECT_EQ(d.At(2, 0), kGreen);
  EXPECT_EQ(d.At(3, 0), kBlue);
}

// The destination's clip region and the source's bounds limit the pixels.
TEST(GdiBlitTest, ClipAndSourceBoundsLimitTheTransfer) {
  Dib src(2, 2, 24), dst(4, 4, 24);
  src.Fill(kRed);
  dst.Fill(kWhite);
  HRGN clip = CreateRectRgn(1, 1, 3, 3);
  SelectClipRgn(dst.dc(), clip);
  DeleteObject(clip);
  ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 4, 4, src.dc(), 0, 0, SRCCOPY));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(dst.At(x, y), (x == 1 && y == 1) ? kRed : kWhite) << x << "," << y;
  // Without a source DC only operations that need none work.
  EXPECT_FALSE(BitBlt(dst.dc(), 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
  EXPECT_TRUE(BitBlt(dst.dc(), 0, 0, 4, 4, nullptr, 0, 0, BLACKNESS));
  EXPECT_EQ(dst.At(2, 2), kBlack);
  EXPECT_EQ(dst.At(0, 0), kWhite);
}

// An unstretched transfer combines each target pixel with the source pixel
// at the same offset, and leaves the target alone where that offset falls
// outside the source or the target. The cases again a hundred times as
// wide: rows of a few pixels and of a few hundred.
TEST(GdiBlitTest, PlainTransfersTakeTheSourcePixelAtTheSameOffset) {
  struct Case {
    int xd, yd, w, h, xs, ys;
  };
  const Case cases[] = {
      {0, 0, 4, 3, 0, 0},    // the whole source
      {1, 1, 2, 2, 1, 0},    // inside both
      {2, 0, 4, 3, 0, 0},    // cut by the target's right edge
      {-1, -1, 4, 3, 0, 0},  // starting left of and above the target
      {0, 0, 5, 4, -2, -1},  // the source starting left of and above its bitmap
      {0, 0, 5, 4, 2, 1},    // running past the source's right and bottom
      {4, 3, 2, 2, 0, 0},    // one pixel in the target's corner
  };
  const WORD depths[] = {8, 24, 32};
  for (const int k : {1, 100})
  for (const DWORD rop : {SRCCOPY, SRCINVERT})
  for (const WORD bpp : depths)
    for (const Case& c0 : cases) {
      const Case c{c0.xd * k, c0.yd, c0.w * k, c0.h, c0.xs * k, c0.ys};
      const int sw = 4 * k, dw = 5 * k;
      std::vector<RGBQUAD> table;
      if (bpp == 8)
        for (int i = 0; i < 256; ++i)
          table.push_back(RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), 0});
      Dib src(sw, 3, bpp, table), dst(dw, 4, bpp, table);
      ASSERT_TRUE(src.ok() && dst.ok());
      const uint32_t mark = bpp == 8 ? 250u : 0xABCDEFu;
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < dw; ++x) dst.SetRaw(x, y, mark);
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < sw; ++x)
          src.SetRaw(x, y, static_cast<uint32_t>(1 + x % 200 + 4 * y) * (bpp == 8 ? 1u : 0x010305u));
      ASSERT_TRUE(BitBlt(dst.dc(), c.xd, c.yd, c.w, c.h, src.dc(), c.xs, c.ys, rop));
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < dw; ++x) {
          const int sx = c.xs + x - c.xd, sy = c.ys + y - c.yd;
          const bool inTarget = x >= c.xd && x < c.xd + c.w && y >= c.yd && y < c.yd + c.h;
          const bool inSource = sx >= 0 && sx < sw && sy >= 0 && sy < 3;
          const uint32_t s = inTarget && inSource ? src.Raw(sx, sy) : 0;
          const uint32_t want = !(inTarget && inSource) ? mark : rop == SRCCOPY ? s : (s ^ mark);
          EXPECT_EQ(dst.Raw(x, y), want) << dw << " wide, " << bpp << " bits, rop " << std::hex << rop << std::dec
                                         << ", case " << (&c0 - cases) << " at " << x << "," << y;
        }
    }
}

// Unstretched transfers from every depth onto 32-bit targets (the usual
// fields and red and blue swapped), rows longer than a few hundred pixels:
// each target value is the operation on the pattern, the source pixel's
// colour as a target value (a monochrome bitmap's 0 the text colour, 1 the
// background) and the old target value, bit by bit over all 32 bits.
TEST(GdiBlitTest, PlainTransfersOntoThirtyTwoBitsConvertEverySourceDepth) {
  const DWORD k565[3] = {0xF800, 0x07E0, 0x001F};
  const DWORD kBgr[3] = {0x000000FF, 0x0000FF00, 0x00FF0000};
  const std::vector<RGBQUAD> table = {Q(kBlack), Q(kRed), Q(kGreen), Q(kBlue), Q(kWhite)};
  const COLORREF colours[5] = {kBlack, kRed, kGreen, kBlue, kWhite};
  struct Format {
    WORD bpp;  // 0: a monochrome device bitmap
    std::vector<RGBQUAD> table;
    const DWORD* masks;
  };
  const std::vector<Format> formats = {
      {0, {}, nullptr},    {1, {Q(kRed), Q(kBlue)}, nullptr}, {4, table, nullptr}, {8, table, nullptr},
      {16, {}, nullptr},   {16, {}, k565},                      {24, {}, nullptr},   {32, {}, kBgr},
  };
  const DWORD rops[] = {SRCCOPY, SRCAND, SRCPAINT, SRCINVERT, MERGEPAINT, NOTSRCCOPY, 0xB8074A /* PSDPxax */};
  constexpr int kW = 303, kH = 2;
  constexpr COLORREF kText = RGB(0x12, 0x34, 0x56), kBack = RGB(0xA9, 0xCB, 0xED), kBrush = RGB(0x5A, 0x0F, 0xC3);
  // A colour as a value of the target's fields.
  auto value = [](COLORREF c, bool swapped) {
    return swapped ? static_cast<uint32_t>(GetRValue(c) | (GetGValue(c) << 8) | (GetBValue(c) << 16))
                   : static_cast<uint32_t>(GetBValue(c) | (GetGValue(c) << 8) | (GetRValue(c) << 16));
  };
  auto rop3 = [](BYTE code, uint32_t p, uint32_t s, uint32_t d) {
    uint32_t out = 0;
    for (int i = 0; i < 8; ++i)
      if ((code >> i) & 1) out |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return out;
  };
  for (const Format& f : formats) {
    // Source pixel x of row y: colour (x * 7 + y) % 5 of the list, index
    // x % 2 of a 1-bit table, or the bit x % 3 == y of a monochrome bitmap.
    std::vector<int> bits;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) bits.push_back(x % 3 == y ? 1 : 0);
    Mono mono(kW, kH, bits);
    Dib dib(kW, kH, f.bpp ? f.bpp : 24, f.table, f.masks);
    ASSERT_TRUE(dib.ok());
    std::vector<COLORREF> want(static_cast<size_t>(kW) * kH);  // the source's colours
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        COLORREF c = colours[(x * 7 + y) % 5];
        if (f.bpp == 0) c = bits[static_cast<size_t>(y) * kW + x] ? kBack : kText;
        else if (f.bpp == 1) c = x % 2 ? kBlue : kRed, dib.SetRaw(x, y, x % 2);
        else dib.Set(x, y, c);
        want[static_cast<size_t>(y) * kW + x] = c;
      }
    HDC source = f.bpp == 0 ? mono.dc() : dib.dc();
    for (const bool swapped : {false, true})
    for (const DWORD rop : rops) {
      Dib dst(kW + 7, kH, 32, {}, swapped ? kBgr : nullptr);
      ASSERT_TRUE(dst.ok());
      auto old = [](int x, int y) { return 0x9E3779B9u * static_cast<uint32_t>(x + 1000 * y); };
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW + 7; ++x) dst.SetRaw(x, y, old(x, y));
      SetTextColor(dst.dc(), kText);
      SetBkColor(dst.dc(), kBack);
      HBRUSH brush = CreateSolidBrush(kBrush);
      HGDIOBJ oldBrush = SelectObject(dst.dc(), brush);
      // Target columns 2 to kW - 2 take source columns 3 to kW - 1.
      ASSERT_TRUE(BitBlt(dst.dc(), 2, 0, kW - 3, kH, source, 3, 0, rop));
      SelectObject(dst.dc(), oldBrush);
      DeleteObject(brush);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW + 7; ++x) {
          const bool inside = x >= 2 && x < kW - 1;
          const uint32_t expected =
              inside ? rop3(static_cast<BYTE>(rop >> 16), value(kBrush, swapped),
                            value(want[static_cast<size_t>(y) * kW + x + 1], swapped), old(x, y))
                     : old(x, y);
          ASSERT_EQ(dst.Raw(x, y), expected) << "source " << f.bpp << " bits" << (f.masks ? " (fields)" : "")
                                             << (swapped ? ", target red and blue swapped" : "") << ", rop "
                                             << std::hex << rop << std::dec << ", at " << x << "," << y;
        }
    }
  }
}

TEST(GdiBlitTest, PatBltCombinesTheBrushWithTheDestination) {
  Dib d(3, 1, 24);
  HBRUSH red = CreateSolidBrush(kRed);
  HGDIOBJ old = SelectObject(d.dc(), red);
  struct Case {
    DWORD rop;
    COLORREF before, after;
  };
  const Case cases[] = {
      {PATCOPY, kBlue, kRed},       {PATINVERT, kWhite, RGB(0, 255, 255)}, {DSTINVERT, kRed, RGB(0, 255, 255)},
      {BLACKNESS, kWhite, kBlack}, {WHITENESS, kBlack, kWhite},
  };
  for (const Case& c : cases) {
    d.Fill(c.before);
    ASSERT_TRUE(PatBlt(d.dc(), 0, 0, 2, 1, c.rop));
    EXPECT_EQ(d.At(0, 0), c.after) << std::hex << c.rop;
    EXPECT_EQ(d.At(2, 0), c.before);
  }
  EXPECT_FALSE(PatBlt(d.dc(), 0, 0, 1, 1, SRCCOPY));
  // A hatch brush: lines in its colour, the rest in the background colour.
  LOGBRUSH lb{BS_HATCHED, kRed, HS_CROSS};
  HBRUSH hatch = CreateBrushIndirect(&lb);
  Dib h(8, 8, 24);
  SelectObject(h.dc(), hatch);
  SetBkColor(h.dc(), kBlue);
  ASSERT_TRUE(PatBlt(h.dc(), 0, 0, 8, 8, PATCOPY));
  int lines = 0, rest = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) (h.At(x, y) == kRed ? lines : rest) += 1;
  EXPECT_EQ(lines, 15);  // one row and one column
  EXPECT_EQ(rest, 49);
  SelectObject(h.dc(), old);
  SelectObject(d.dc(), old);
  DeleteObject(red);
  DeleteObject(hatch);
}

// PlgBlt: the source's corners land on the three points; a quarter turn
// of a 2 x 3 picture, and a mask that lets only its 1 bits through.
TEST(GdiBlitTest, PlgBltMapsTheCornersOntoTheParallelogram) {
  Dib src(2, 3, 24);
  const COLORREF pic[3][2] = {{kRed, kGreen}, {kBlue, kWhite}, {kBlack, kGrey}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) src.Set(x, y, pic[y][x]);
  // Upper-left to (3, 0), upper-right to (3, 2), lower-left to (0, 0): a
  // quarter turn clockwise.
  const POINT turn[3] = {{3, 0}, {3, 2}, {0, 0}};
  Dib dst(3, 2, 24);
  dst.Fill(kWhite);
  ASSERT_TRUE(PlgBlt(dst.dc(), turn, src.dc(), 0, 0, 2, 3, nullptr, 0, 0));
  // Destination column 2 is source row 0, column 0 source row 2.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(dst.At(x, y), pic[2 - x][y]) << x << "," << y;
  Mono mask(2, 3, {1, 0, 0, 1, 1, 0});
  dst.Fill(kGreen);
  const POINT same[3] = {{0, 0}, {2, 0}, {0, 3}};
  Dib plain(2, 3, 24);
  plain.Fill(kGreen);
  ASSERT_TRUE(PlgBlt(plain.dc(), same, src.dc(), 0, 0, 2, 3, mask.bitmap(), 0, 0));
  const std::vector<int> m = {1, 0, 0, 1, 1, 0};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(plain.At(x, y), m[y * 2 + x] ? pic[y][x] : kGreen) << x << "," << y;
}

TEST(GdiBlitTest, FrameAndInvertRect) {
  Dib d(5, 4, 24);
  d.Fill(kWhite);
  HBRUSH red = CreateSolidBrush(kRed);
  const RECT r{0, 0, 5, 4};
  EXPECT_TRUE(FrameRect(d.dc(), &r, red));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(d.At(x, y), (x == 0 || y == 0 || x == 4 || y == 3) ? kRed : kWhite) << x << "," << y;
  const RECT inner{1, 1, 3, 2};
  EXPECT_TRUE(InvertRect(d.dc(), &inner));
  EXPECT_EQ(d.At(1, 1), kBlack);
  EXPECT_EQ(d.At(2, 1), kBlack);
  EXPECT_EQ(d.At(3, 1), kWhite);
  EXPECT_EQ(d.At(1, 2), kWhite);
  DeleteObject(red);
}

// Coordinates and extents at the ends of their range are cut to the bitmap;
// the part that lands on it is drawn.
TEST(GdiBlitTest, ExtremeCoordinatesAreCutToTheBitmap) {
  constexpr int kMax = 2147483647, kMin = -2147483647 - 1;
  Dib src(2, 2, 24), dst(4, 4, 24);
  src.Fill(kRed);
  dst.Fill(kWhite);
  EXPECT_TRUE(BitBlt(dst.dc(), kMax, kMax, kMax, kMax, src.dc(), 0, 0, SRCCOPY));
  EXPECT_TRUE(StretchBlt(dst.dc(), kMin, kMin, kMax, kMax, src.dc(), 0, 0, kMax, kMax, SRCCOPY));
  EXPECT_TRUE(StretchBlt(dst.dc(), 0, 0, kMin, kMin, src.dc(), kMax, kMax, kMin, kMin, SRCCOPY));
  EXPECT_TRUE(PatBlt(dst.dc(), kMax, 0, kMax, 4, BLACKNESS));
  const POINT far[3] = {{kMax, kMin}, {kMin, kMax}, {kMax, kMax}};
  EXPECT_TRUE(PlgBlt(dst.dc(), far, src.dc(), 0, 0, kMin, kMax, nullptr, 0, 0));
  EXPECT_TRUE(Ellipse(dst.dc(), kMin, kMin, kMax, kMax));
  EXPECT_TRUE(RoundRect(dst.dc(), kMin, 0, kMax, 4, kMax, kMax));
  // A transfer from far outside that covers the bitmap draws on all of it.
  Dib all(4, 4, 24);
  all.Fill(kWhite);
  ASSERT_TRUE(BitBlt(all.dc(), -1000, -1000, 2000, 2000, nullptr, 0, 0, BLACKNESS));
  EXPECT_EQ(all.At(0, 0), kBlack);
  EXPECT_EQ(all.At(3, 3), kBlack);
}

// Rows of every length about the points where filling and copying change
// how they write (a plain loop for short rows, the processor's string
// instructions for long ones) change their own pixels and no others: each
// takes its value, the pixels beside it and the rows around keep theirs.
TEST(GdiBlitTest, FilledAndCopiedRowsOfEveryLengthChangeOnlyTheirPixels) {
  constexpr int kWidth = 2100, kHeight = 4, kLeft = 3;
  std::vector<RGBQUAD> greys(256);
  for (int i = 0; i < 256; ++i) greys[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
  const uint32_t kBefore32 = 0x00123456, kBefore8 = 0x21;
  auto source32 = [](int x, int y) { return static_cast<uint32_t>((x * 7919 + y * 104729) & 0xFFFFFF); };
  enum class Op { kFillRect32, kPatBlt32, kPatBlt8, kCopy32, kCopy8 };
  struct Case {
    Op op;
    WORD bpp;
  };
  const Case cases[] = {{Op::kFillRect32, 32}, {Op::kPatBlt32, 32}, {Op::kPatBlt8, 8}, {Op::kCopy32, 32}, {Op::kCopy8, 8}};
  const int lengths[] = {1, 2, 3, 7, 8, 9, 63, 64, 65, 255, 256, 257, 511, 512, 513,
                         1023, 1024, 1025, 2047, 2048, 2049, kWidth - kLeft, kWidth};
  for (const Case& c : cases)
    for (const int n : lengths) {
      const int left = n == kWidth ? 0 : kLeft;
      Dib dst(kWidth, kHeight, c.bpp, c.bpp == 8 ? greys : std::vector<RGBQUAD>{});
      Dib src(kWidth, kHeight, c.bpp, c.bpp == 8 ? greys : std::vector<RGBQUAD>{});
      ASSERT_TRUE(dst.ok() && src.ok());
      const uint32_t before = c.bpp == 8 ? kBefore8 : kBefore32;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          dst.SetRaw(x, y, before);
          src.SetRaw(x, y, c.bpp == 8 ? source32(x, y) & 0xFF : source32(x, y));
        }
      // Rows 1 and 2 change; the filled value is grey 0x9C (index 0x9C at 8 bits).
      const COLORREF fill = RGB(0x9C, 0x9C, 0x9C);
      HBRUSH brush = CreateSolidBrush(fill);
      HGDIOBJ old = SelectObject(dst.dc(), brush);
      const RECT r{left, 1, left + n, 3};
      switch (c.op) {
        case Op::kFillRect32: ASSERT_TRUE(FillRect(dst.dc(), &r, brush)); break;
        case Op::kPatBlt32:
        case Op::kPatBlt8: ASSERT_TRUE(PatBlt(dst.dc(), left, 1, n, 2, PATCOPY)); break;
        case Op::kCopy32:
        case Op::kCopy8: ASSERT_TRUE(BitBlt(dst.dc(), left, 1, n, 2, src.dc(), 0, 0, SRCCOPY)); break;
      }
      SelectObject(dst.dc(), old);
      DeleteObject(brush);
      const bool copy = c.op == Op::kCopy32 || c.op == Op::kCopy8;
      int wrong = 0;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          uint32_t want = before;
          if (y >= 1 && y < 3 && x >= left && x < left + n) {
            if (copy)
              want = src.Raw(x - left, y - 1);
            else
              want = c.bpp == 8 ? 0x9C : 0x9C9C9C;
          }
          const uint32_t got = c.bpp == 8 ? dst.Raw(x, y) : dst.Raw(x, y) & 0xFFFFFF;
          if (got != want && ++wrong <= 3)
            ADD_FAILURE() << "case " << static_cast<int>(c.op) << " length " << n << " pixel " << x << "," << y
                          << std::hex << " got " << got << " want " << want;
        }
      EXPECT_EQ(wrong, 0) << "case " << static_cast<int>(c.op) << " length " << n;
    }
}

// A copying stretch onto a 32-bit bitmap puts the pixels the same stretch
// puts onto a 24-bit one (whose colours it holds as they are): growing,
// shrinking each mode, mirrored either way, partly off the source and the
// target, from sources of each depth.
TEST(GdiBlitTest, StretchesOntoThirtyTwoBitsMatchThoseOntoTwentyFour) {
  std::vector<RGBQUAD> palette(256);
  for (int i = 0; i < 256; ++i)
    palette[i] = {static_cast<BYTE>(i * 37), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 11), 0};
  struct Geometry {
    int xd, yd, wd, hd, xs, ys, ws, hs;
  };
  const Geometry geometries[] = {
      {0, 0, 13, 9, 0, 0, 5, 4},     {2, 1, 11, 7, 1, 1, 5, 3},    {0, 0, 7, 5, 0, 0, 7, 5},
      {12, 0, -13, 9, 0, 0, 5, 4},   {0, 8, 13, -9, 0, 0, 5, 4},   {1, 1, 9, 6, 6, 3, -5, -3},
      {-3, -2, 17, 13, -1, -1, 8, 6}, {0, 0, 5, 3, 0, 0, 7, 5},    {3, 2, 4, 2, 0, 0, 7, 5},
      {0, 0, 13, 3, 0, 0, 5, 5},     {9, 6, 8, 8, 2, 2, 3, 3},     {0, 0, 31, 2, 0, 0, 2, 1},
  };
  const int modes[] = {BLACKONWHITE, WHITEONBLACK, COLORONCOLOR, HALFTONE};
  for (const WORD srcBpp : {WORD{1}, WORD{4}, WORD{8}, WORD{24}, WORD{32}}) {
    std::vector<RGBQUAD> table;
    if (srcBpp <= 8) table.assign(palette.begin(), palette.begin() + (1 << srcBpp));
    if (srcBpp == 1) table = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    Dib src(7, 5, srcBpp, table);
    ASSERT_TRUE(src.ok());
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) {
        const uint32_t v = static_cast<uint32_t>(x * 2654435761u + y * 40503u);
        src.SetRaw(x, y, srcBpp >= 24 ? v & 0xFFFFFF : v % (1u << srcBpp));
      }
    for (const Geometry& g : geometries)
      for (const int mode : modes) {
        Dib wide(14, 10, 32), narrow(14, 10, 24);
        ASSERT_TRUE(wide.ok() && narrow.ok());
        for (int y = 0; y < 10; ++y)
          for (int x = 0; x < 14; ++x) {
            const uint32_t v = static_cast<uint32_t>((x * 19 + y * 7) * 0x010305) & 0xFFFFFF;
            wide.SetRaw(x, y, v), narrow.SetRaw(x, y, v);
          }
        SetStretchBltMode(wide.dc(), mode), SetStretchBltMode(narrow.dc(), mode);
        SetTextColor(wide.dc(), RGB(10, 20, 30)), SetTextColor(narrow.dc(), RGB(10, 20, 30));
        SetBkColor(wide.dc(), RGB(200, 150, 100)), SetBkColor(narrow.dc(), RGB(200, 150, 100));
        ASSERT_TRUE(StretchBlt(wide.dc(), g.xd, g.yd, g.wd, g.hd, src.dc(), g.xs, g.ys, g.ws, g.hs, SRCCOPY));
        ASSERT_TRUE(StretchBlt(narrow.dc(), g.xd, g.yd, g.wd, g.hd, src.dc(), g.xs, g.ys, g.ws, g.hs, SRCCOPY));
        int wrong = 0;
        for (int y = 0; y < 10; ++y)
          for (int x = 0; x < 14; ++x)
            if ((wide.Raw(x, y) & 0xFFFFFF) != narrow.Raw(x, y) && ++wrong <= 2)
              ADD_FAILURE() << "source " << srcBpp << " bits, mode " << mode << ", to " << g.xd << "," << g.yd << " "
                            << g.wd << "x" << g.hd << " from " << g.xs << "," << g.ys << " " << g.ws << "x" << g.hs
                            << ": pixel " << x << "," << y << std::hex << " " << wide.Raw(x, y) << " against "
                            << narrow.Raw(x, y);
        EXPECT_EQ(wrong, 0);
      }
  }
}

}  // namespace
