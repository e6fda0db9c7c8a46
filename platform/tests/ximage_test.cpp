// The imaging kit on known pixels: drawing with alpha and colour keys,
// colour conversions, geometry, arrays, DIBs and bitmaps.
#include "platform/ximage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/loader.h"
#include "platform/resources.h"
#include "platform/settings.h"
#include "ximage_fixtures.h"

namespace {

using namespace ximage_test;

TEST(XImage, PngWithAlphaDrawnOverBackground) {
  // Columns of alpha 0, 64, 128, 255; colours differ by row and column.
  std::vector<Rgba> px;
  const uint8_t alphas[4] = {0, 64, 128, 255};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      px.push_back({static_cast<uint8_t>(60 * x + 10), static_cast<uint8_t>(200 - 40 * y), static_cast<uint8_t>(255 * (y & 1)),
                    alphas[x]});
  const std::vector<BYTE> png = MakePng(4, 4, px);
  CxImage img(CXIMAGE_FORMAT_PNG);
  ASSERT_TRUE(img.Decode(png.data(), static_cast<DWORD>(png.size()), CXIMAGE_FORMAT_PNG));
  EXPECT_EQ(img.GetWidth(), 4u);
  EXPECT_EQ(img.GetHeight(), 4u);
  EXPECT_EQ(img.GetBpp(), 24);
  ASSERT_TRUE(img.AlphaIsValid());
  // The bottom row is stored first, as in a DIB.
  EXPECT_EQ(img.GetBits(0)[2], 10);
  EXPECT_EQ(img.GetBits(0)[1], 200 - 120);
  EXPECT_EQ(img.AlphaGet(2, 0), 128);

  const COLORREF bg = RGB(30, 20, 10);
  // The pixels left out (outside the picture, and its clear ones) keep all
  // their bytes, the fourth too.
  Surface s(8, 6, bg, 0x5A);
  ASSERT_EQ(img.Draw(s.dc(), 2, 1), 1);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 2 && x < 6 && y >= 1 && y < 5;
      if (!inside || x == 2) {
        EXPECT_EQ(s.Fourth(x, y), 0x5A) << x << "," << y;
      }
      if (!inside) {
        EXPECT_EQ(s.At(x, y), bg) << x << "," << y;
        continue;
      }
      const Rgba& p = px[(y - 1) * 4 + (x - 2)];
      EXPECT_EQ(s.At(x, y), RGB(Over(p.r, 30, p.a), Over(p.g, 20, p.a), Over(p.b, 10, p.a))) << x << "," << y;
    }
  // Spot values: alpha 0 leaves the background, 128 lands halfway, 255 covers.
  EXPECT_EQ(s.At(2, 1), bg);
  EXPECT_EQ(GetRValue(s.At(4, 1)), (130 * 128 + 30 * 127 + 127) / 255);
  EXPECT_EQ(s.At(5, 1), RGB(190, 200, 0));
}

// Each pixel of a drawing at 1:1 onto a plain background is the picture's
// own colour over the background by its alpha (opaque without a plane).
void ExpectDrawnAsHeld(const CxImage& img, const char* what) {
  const int w = static_cast<int>(img.GetWidth()), h = static_cast<int>(img.GetHeight());
  const COLORREF bg = RGB(40, 90, 200);
  Surface s(w, h, bg);
  ASSERT_EQ(img.Draw(s.dc(), 0, 0), 1) << what;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const COLORREF c = Pixel(img, x, y);
      const int a = img.AlphaIsValid() ? img.AlphaGet(x, h - 1 - y) : 255;
      EXPECT_EQ(s.At(x, y), RGB(Over(GetRValue(c), 40, a), Over(GetGValue(c), 90, a), Over(GetBValue(c), 200, a)))
          << what << " " << x << "," << y;
    }
}

TEST(XImage, DrawingAgainShowsEveryChangeOfThePicture) {
  std::vector<Rgba> px;
  for (int i = 0; i < 12; ++i)
    px.push_back({static_cast<uint8_t>(20 * i), static_cast<uint8_t>(250 - 20 * i), static_cast<uint8_t>(7 * i),
                  static_cast<uint8_t>(i % 3 == 0 ? 255 : 60 + 15 * i)});
  const std::vector<BYTE> png = MakePng(4, 3, px);
  CxImage img;
  ASSERT_TRUE(img.Decode(png.data(), static_cast<DWORD>(png.size()), CXIMAGE_FORMAT_PNG));
  ASSERT_TRUE(img.AlphaIsValid());
  ExpectDrawnAsHeld(img, "decoded");
  ExpectDrawnAsHeld(img, "drawn again");
  img.SetPixelColor(1, 1, RGBQUAD{11, 22, 33, 0});
  ExpectDrawnAsHeld(img, "a pixel set");
  img.GetBits(2)[3 * 3 + 1] ^= 0x5A;
  ExpectDrawnAsHeld(img, "a byte of the bits written");
  ASSERT_TRUE(img.AlphaSet(2, 0, 10));
  ExpectDrawnAsHeld(img, "an alpha value set");
  img.AlphaDelete();
  ExpectDrawnAsHeld(img, "the alpha plane dropped");
  ASSERT_TRUE(img.AlphaCreate());
  ExpectDrawnAsHeld(img, "an opaque plane made");

  // Another picture of the same size put in its place, and a copy changed
  // on its own.
  std::vector<Rgba> other = px;
  for (Rgba& p : other) p.r = static_cast<uint8_t>(255 - p.r);
  const std::vector<BYTE> otherPng = MakePng(4, 3, other);
  CxImage second;
  ASSERT_TRUE(second.Decode(otherPng.data(), static_cast<DWORD>(otherPng.size()), CXIMAGE_FORMAT_PNG));
  ExpectDrawnAsHeld(second, "the other picture");
  img = second;
  ExpectDrawnAsHeld(img, "assigned the other picture");
  CxImage copy(img);
  copy.SetPixelColor(0, 0, RGBQUAD{200, 100, 50, 0});
  ExpectDrawnAsHeld(copy, "the copy changed");
  ExpectDrawnAsHeld(img, "the picture beside its changed copy");

  // An indexed picture whose palette changes.
  CxImage indexed;
  ASSERT_NE(indexed.Create(4, 3, 8), nullptr);
  for (LONG y = 0; y < 3; ++y)
    for (LONG x = 0; x < 4; ++x) indexed.SetPixelIndex(x, y, static_cast<BYTE>(x + 4 * y));
  ExpectDrawnAsHeld(indexed, "grey palette");
  std::vector<RGBQUAD> palette(256);
  for (int i = 0; i < 256; ++i) palette[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), 99, 0};
  indexed.SetPalette(palette.data(), 256);
  ExpectDrawnAsHeld(indexed, "a palette of colours");
  palette[5] = {1, 2, 3, 0};
  indexed.SetPalette(palette.data(), 256);
  ExpectDrawnAsHeld(indexed, "one entry of the palette changed");
}

TEST(XImage, DrawKeepsToTheClipRectangleAndDraw2StretchesOpaquely) {
  std::vector<Rgba> px = {{255, 0, 0, 255}, {0, 255, 0, 0}, {0, 0, 255, 128}, {255, 255, 255, 255}};
  const std::vector<BYTE> png = MakePng(2, 2, px);
  CxImage img;
  ASSERT_TRUE(img.Decode(png.data(), static_cast<DWORD>(png.size()), CXIMAGE_FORMAT_UNKNOWN));
  {
    Surface s(4, 4, RGB(0, 0, 0));
    const RECT clip{0, 0, 1, 4};
    ASSERT_EQ(img.Draw(s.dc(), 0, 0, 4, 4, &clip), 1);
    EXPECT_EQ(s.At(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(s.At(1, 0), RGB(0, 0, 0));  // outside the clip rectangle
    EXPECT_EQ(s.At(0, 3), RGB(0, 0, 128));
    EXPECT_EQ(s.At(3, 3), RGB(0, 0, 0));
  }
  {
    Surface s(4, 4, RGB(9, 9, 9));
    ASSERT_EQ(img.Draw2(s.dc(), 0, 0, 4, 4), 1);
    // Each pixel becomes a 2 x 2 block, alpha ignored.
    EXPECT_EQ(s.At(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(s.At(2, 0), RGB(0, 255, 0));
    EXPECT_EQ(s.At(3, 1), RGB(0, 255, 0));
    EXPECT_EQ(s.At(0, 2), RGB(0, 0, 255));
    EXPECT_EQ(s.At(3, 3), RGB(255, 255, 255));
  }
}

// Pictures of 1, 4 and 8 bits drawn unstretched: each pixel its palette
// colour, blended by its alpha when the picture has one, nothing outside
// the DC's clip region or the picture.
TEST(XImage, IndexedPicturesDrawTheirPaletteColours) {
  constexpr int kW = 13, kH = 3, kX = 2, kY = 1;
  const COLORREF bg = RGB(30, 20, 10);
  const BYTE alphas[3] = {0, 90, 255};
  for (const DWORD bpp : {1u, 4u, 8u})
    for (const bool alpha : {false, true}) {
      CxImage img;
      ASSERT_NE(img.Create(kW, kH, bpp), nullptr);
      const DWORD colours = 1u << bpp;
      std::vector<RGBQUAD> palette;
      for (DWORD i = 0; i < colours; ++i)
        palette.push_back(
            RGBQUAD{static_cast<BYTE>(3 * i), static_cast<BYTE>(255 - i), static_cast<BYTE>(17 * i % 256), 0});
      img.SetPalette(palette.data(), colours);
      if (alpha) {
        ASSERT_TRUE(img.AlphaCreate());
      }
      // x, y from the top left here.
      auto index = [&](int x, int y) { return static_cast<BYTE>((x * 5 + y * 3) % colours); };
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          img.SetPixelIndex(x, kH - 1 - y, index(x, y));
          if (alpha) {
            ASSERT_TRUE(img.AlphaSet(x, kH - 1 - y, alphas[(x + y) % 3]));
          }
        }
      Surface s(kW + 4, kH + 2, bg);
      // A clip region with a hole at (5, 2) when drawn with alpha.
      if (alpha) ExcludeClipRect(s.dc(), 5, 2, 6, 3);
      ASSERT_EQ(img.Draw(s.dc(), kX, kY), 1);
      for (int y = 0; y < kH + 2; ++y)
        for (int x = 0; x < kW + 4; ++x) {
          const int px = x - kX, py = y - kY;
          COLORREF want = bg;
          if (px >= 0 && px < kW && py >= 0 && py < kH && !(alpha && x == 5 && y == 2)) {
            const RGBQUAD q = palette[index(px, py)];
            const int a = alpha ? alphas[(px + py) % 3] : 255;
            want = RGB(Over(q.rgbRed, 30, a), Over(q.rgbGreen, 20, a), Over(q.rgbBlue, 10, a));
          }
          EXPECT_EQ(s.At(x, y), want) << bpp << " bits" << (alpha ? " with alpha" : "") << " at " << x << "," << y;
        }
    }
}

TEST(XImage, SmoothedDrawingTakesNoColourFromKeyedPixels) {
  // Red beside the teal key colour, stretched and smoothed over black: the
  // key is left out, and its teal bleeds into no pixel.
  CxImage img;
  ASSERT_NE(img.Create(2, 1, 24), nullptr);
  img.SetPixelColor(0, 0, RGBQUAD{0, 0, 255, 0});
  img.SetPixelColor(1, 0, RGBQUAD{128, 128, 0, 0});
  img.SetTransIndex(0);
  img.SetTransColor(RGBQUAD{128, 128, 0, 0});
  Surface s(8, 1, RGB(0, 0, 0));
  ASSERT_EQ(img.Draw(s.dc(), 0, 0, 8, 1, nullptr, true), 1);
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(GetGValue(s.At(x, 0)), 0) << x;
    EXPECT_EQ(GetBValue(s.At(x, 0)), 0) << x;
  }
  EXPECT_EQ(s.At(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(s.At(7, 0), RGB(0, 0, 0));
  // Halfway between the two pixel centres the red covers half.
  EXPECT_GT(GetRValue(s.At(4, 0)), 0);
  EXPECT_LT(GetRValue(s.At(4, 0)), 255);
}

TEST(XImage, GrayScaleUsesTheLumaWeights) {
  CxImage img;
  ASSERT_NE(img.Create(5, 1, 24), nullptr);
  const COLORREF colours[5] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255), RGB(10, 20, 30)};
  for (int x = 0; x < 5; ++x)
    img.SetPixelColor(x, 0, RGBQUAD{GetBValue(colours[x]), GetGValue(colours[x]), GetRValue(colours[x]), 0});
  ASSERT_TRUE(img.GrayScale());
  EXPECT_EQ(img.GetBpp(), 8);
  EXPECT_TRUE(img.IsGrayScale());
  // 0.299 R + 0.587 G + 0.114 B, rounded.
  const int expected[5] = {76, 150, 29, 255, 18};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(img.GetPixelIndex(x, 0), expected[x]) << x;
}

TEST(XImage, AlphaStripBlendsOverTheTransparentColour) {
  // The watermark's opacity step: one alpha for all, stripped over white.
  CxImage img;
  ASSERT_NE(img.Create(3, 1, 24), nullptr);
  img.SetPixelColor(0, 0, RGBQUAD{0, 0, 0, 0});
  img.SetPixelColor(1, 0, RGBQUAD{200, 100, 50, 0});
  img.SetPixelColor(2, 0, RGBQUAD{255, 255, 255, 0});
  ASSERT_TRUE(img.AlphaCreate());
  img.AlphaSet(static_cast<BYTE>(static_cast<int>(50 / 100.0 * 255)));  // 127
  img.SetTransIndex(0);
  img.SetTransColor(RGBQUAD{255, 255, 255, 0});
  img.AlphaStrip();
  EXPECT_FALSE(img.AlphaIsValid());
  // p x a / 255 + 255 x (1 - a / 255) with a = 127, rounded.
  EXPECT_EQ(Pixel(img, 0, 0), RGB(128, 128, 128));
  EXPECT_EQ(Pixel(img, 1, 0), RGB(153, 178, 228));
  EXPECT_EQ(Pixel(img, 2, 0), RGB(255, 255, 255));
}

TEST(XImage, ResampleModesOnKnownPatterns) {
  CxImage ramp;
  ASSERT_NE(ramp.Create(2, 1, 24), nullptr);
  ramp.SetPixelColor(0, 0, RGBQUAD{0, 0, 0, 0});
  ramp.SetPixelColor(1, 0, RGBQUAD{255, 255, 255, 0});
  struct Case {
    int mode;
    int expected[4];
  } cases[] = {
      {CxImage::RM_NEAREST, {0, 0, 255, 255}},
      // Pixel centres: 0.25 and 0.75 of the way give 64 and 191.
      {CxImage::RM_BILINEAR, {0, 64, 191, 255}},
  };
  for (const Case& c : cases) {
    CxImage out;
    ASSERT_TRUE(ramp.Resample(4, 1, c.mode, &out));
    ASSERT_EQ(out.GetWidth(), 4u);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(GetRValue(Pixel(out, x, 0)), c.expected[x]) << c.mode << " " << x;
  }
  // Bicubic keeps a flat picture flat and enlarges a 2 x 2 checker
  // symmetrically, the corners keeping their colours.
  CxImage checker;
  ASSERT_NE(checker.Create(2, 2, 24), nullptr);
  checker.SetPixelColor(0, 0, RGBQUAD{255, 255, 255, 0});
  checker.SetPixelColor(1, 1, RGBQUAD{255, 255, 255, 0});
  CxImage big;
  ASSERT_TRUE(checker.Resample(8, 8, CxImage::RM_BICUBIC, &big));
  EXPECT_EQ(big.GetBpp(), 24);
  EXPECT_EQ(Pixel(big, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(big, 7, 0), RGB(255, 255, 255));
  EXPECT_EQ(Pixel(big, 0, 7), RGB(255, 255, 255));
  EXPECT_LE(std::abs(GetRValue(Pixel(big, 3, 3)) - GetRValue(Pixel(big, 4, 4))), 1);
  CxImage flat;
  ASSERT_NE(flat.Create(3, 3, 24), nullptr);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) flat.SetPixelColor(x, y, RGBQUAD{40, 80, 120, 0});
  ASSERT_TRUE(flat.Resample(7, 5, CxImage::RM_BICUBIC));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(Pixel(flat, x, y), RGB(120, 80, 40));
  EXPECT_FALSE(flat.Resample(0, 5, CxImage::RM_BICUBIC));
}

TEST(XImage, QIShrinkAveragesBlocks) {
  // 4 x 2 grey levels, top row 0 40 100 200, bottom row 20 60 100 0.
  const int levels[2][4] = {{0, 40, 100, 200}, {20, 60, 100, 0}};
  CxImage img;
  ASSERT_NE(img.Create(4, 2, 24), nullptr);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      const BYTE v = static_cast<BYTE>(levels[y][x]);
      img.SetPixelColor(x, 1 - y, RGBQUAD{v, v, v, 0});
    }
  CxImage half;
  ASSERT_TRUE(img.QIShrink(2, 1, &half));
  EXPECT_EQ(half.GetWidth(), 2u);
  EXPECT_EQ(half.GetHeight(), 1u);
  EXPECT_EQ(GetRValue(Pixel(half, 0, 0)), 30);   // (0 + 40 + 20 + 60) / 4
  EXPECT_EQ(GetRValue(Pixel(half, 1, 0)), 100);  // (100 + 200 + 100 + 0) / 4
  CxImage columns;
  ASSERT_TRUE(img.QIShrink(4, 1, &columns));
  EXPECT_EQ(GetRValue(Pixel(columns, 0, 0)), 10);
  EXPECT_EQ(GetRValue(Pixel(columns, 3, 0)), 100);
  EXPECT_FALSE(img.QIShrink(5, 1));  // not a shrink
}

TEST(XImage, Rotate2ByRightAnglesAndTheWatermarkTurn) {
  // A B C / D E F turned a quarter clockwise is D A / E B / F C.
  CxImage img;
  ASSERT_NE(img.Create(3, 2, 24), nullptr);
  const COLORREF a = RGB(1, 0, 0), b = RGB(2, 0, 0), c = RGB(3, 0, 0), d = RGB(4, 0, 0), e = RGB(5, 0, 0),
                 f = RGB(6, 0, 0);
  const COLORREF top[3] = {a, b, c}, bottom[3] = {d, e, f};
  for (int x = 0; x < 3; ++x) {
    img.SetPixelColor(x, 1, RGBQUAD{0, 0, GetRValue(top[x]), 0});
    img.SetPixelColor(x, 0, RGBQUAD{0, 0, GetRValue(bottom[x]), 0});
  }
  for (CxImage::InterpolationMethod m : {CxImage::IM_NEAREST_NEIGHBOUR, CxImage::IM_BILINEAR}) {
    CxImage turned;
    ASSERT_TRUE(img.Rotate2(90, &turned, m, CxImage::OM_COLOR, nullptr, false, false));
    ASSERT_EQ(turned.GetWidth(), 2u);
    ASSERT_EQ(turned.GetHeight(), 3u);
    const COLORREF expected[3][2] = {{d, a}, {e, b}, {f, c}};
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 2; ++x) EXPECT_EQ(Pixel(turned, x, y), expected[y][x]) << m << " " << x << "," << y;
  }
  CxImage back;
  ASSERT_TRUE(img.Rotate2(-90, &back, CxImage::IM_NEAREST_NEIGHBOUR, CxImage::OM_COLOR, nullptr, false, false));
  EXPECT_EQ(Pixel(back, 0, 0), c);
  EXPECT_EQ(Pixel(back, 1, 2), d);

  // The image watermark's turn: 45 degrees, nearest, uncovered corners take
  // the transparent colour, the canvas grows to hold the whole picture.
  CxImage mark;
  ASSERT_NE(mark.Create(10, 10, 24), nullptr);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) mark.SetPixelColor(x, y, RGBQUAD{0, 0, 200, 0});
  mark.SetTransIndex(0);
  mark.SetTransColor(RGBQUAD{255, 255, 255, 0});
  const RGBQUAD white{255, 255, 255, 0};
  ASSERT_TRUE(mark.Rotate2(-45, nullptr, CxImage::IM_NEAREST_NEIGHBOUR, CxImage::OM_TRANSPARENT, &white, false, false));
  EXPECT_EQ(mark.GetWidth(), 15u);  // ceil(10 x sqrt 2)
  EXPECT_EQ(mark.GetHeight(), 15u);
  EXPECT_EQ(Pixel(mark, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(Pixel(mark, 7, 7), RGB(200, 0, 0));
  EXPECT_EQ(Pixel(mark, 7, 0), RGB(200, 0, 0));  // the top corner of the turned square
}

TEST(XImage, ArraysDibsAndBitmaps) {
  // Two rows of 32-bit BGRA pixels as they lie (no flip): the first row is
  // the bottom one.
  const BYTE px[2][8] = {{1, 2, 3, 40, 4, 5, 6, 50}, {7, 8, 9, 60, 10, 11, 12, 70}};
  CxImage img;
  ASSERT_TRUE(img.CreateFromArray(&px[0][0], 2, 2, 32, 8, false));
  EXPECT_EQ(img.GetBpp(), 24);
  EXPECT_EQ(img.GetBits(0)[0], 1);
  EXPECT_EQ(img.AlphaGet(1, 1), 70);
  const auto* h = static_cast<const BITMAPINFOHEADER*>(img.GetDIB());
  EXPECT_EQ(h->biSize, 40u);
  EXPECT_EQ(h->biWidth, 2);
  EXPECT_EQ(h->biHeight, 2);
  EXPECT_EQ(h->biBitCount, 24);
  EXPECT_EQ(h->biSizeImage, 16u);
  EXPECT_EQ(img.GetBitsSize(), 16u);
  EXPECT_EQ(img.GetSize(), 40u + 16u);
  CxImage flipped;
  ASSERT_TRUE(flipped.CreateFromArray(&px[0][0], 2, 2, 32, 8, true));
  EXPECT_EQ(flipped.GetBits(0)[0], 7);

  HBITMAP bitmap = img.MakeBitmap(nullptr);
  ASSERT_NE(bitmap, nullptr);
  DIBSECTION ds{};
  ASSERT_EQ(GetObjectW(bitmap, sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(ds.dsBm.bmWidth, 2);
  EXPECT_EQ(ds.dsBm.bmBitsPixel, 24);
  EXPECT_EQ(std::memcmp(ds.dsBm.bmBits, img.GetBits(), 16), 0);
  EXPECT_TRUE(DeleteObject(bitmap));

  // A palette image keeps its palette in the DIB and in its bitmap.
  CxImage pal;
  ASSERT_NE(pal.Create(2, 1, 8), nullptr);
  EXPECT_EQ(pal.GetNumColors(), 256u);
  EXPECT_EQ(pal.GetPalette()[255].rgbRed, 255);
  EXPECT_EQ(pal.GetSize(), 40u + 1024u + 4u);
  EXPECT_FALSE(img.CreateFromArray(&px[0][0], 2, 2, 32, 4, false));  // rows too short
}

}  // namespace
