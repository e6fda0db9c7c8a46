// The imaging kit on known pixels: decoding each format, drawing with alpha,
// colour conversions and geometry, and bad input.
#include "platform/ximage.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/resources.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "platform/wingdi.h"

namespace {

struct Rgba {
  uint8_t r, g, b, a;
};

// A PNG made by libpng from RGBA pixels, rows top first.
std::vector<BYTE> MakePng(uint32_t w, uint32_t h, const std::vector<Rgba>& px, bool alpha = true) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  std::vector<uint8_t> raw;
  for (const Rgba& p : px) {
    raw.insert(raw.end(), {p.r, p.g, p.b});
    if (alpha) raw.push_back(p.a);
  }
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, raw.data(), 0, nullptr));
  std::vector<BYTE> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, raw.data(), 0, nullptr));
  out.resize(size);
  return out;
}

// A 32-bpp top-down surface selected into a memory DC.
class Surface {
 public:
  Surface(int w, int h, COLORREF fill) : w_(w), h_(h) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bitmap_ = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    dc_ = CreateCompatibleDC(nullptr);
    old_ = SelectObject(dc_, bitmap_);
    for (int i = 0; i < w * h; ++i) {
      bits_[4 * i] = static_cast<uint8_t>(fill >> 16);
      bits_[4 * i + 1] = static_cast<uint8_t>(fill >> 8);
      bits_[4 * i + 2] = static_cast<uint8_t>(fill);
    }
  }
  ~Surface() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  COLORREF At(int x, int y) const {
    const uint8_t* p = bits_ + 4 * (y * w_ + x);
    return RGB(p[2], p[1], p[0]);
  }

 private:
  int w_, h_;
  HBITMAP bitmap_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
  uint8_t* bits_ = nullptr;
};

// Straight alpha of s over d, rounded.
int Over(int s, int d, int a) { return static_cast<int>(std::lround((s * a + d * (255.0 - a)) / 255.0)); }

// y counts from the top here.
COLORREF Pixel(const CxImage& img, int x, int y) {
  const RGBQUAD q = img.GetPixelColor(x, static_cast<LONG>(img.GetHeight()) - 1 - y, false);
  return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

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
  Surface s(8, 6, bg);
  ASSERT_EQ(img.Draw(s.dc(), 2, 1), 1);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 2 && x < 6 && y >= 1 && y < 5;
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

TEST(XImage, PictureFromAPngsResource) {
  HMODULE self = GetModuleHandleW(nullptr);
  HRSRC res = FindResourceW(self, MAKEINTRESOURCEW(32100), u"PNGS");
  ASSERT_NE(res, nullptr);
  CxImage img(CXIMAGE_FORMAT_UNKNOWN);
  ASSERT_TRUE(img.LoadResource(res, CXIMAGE_FORMAT_PNG, self));
  EXPECT_EQ(img.GetWidth(), 2u);
  EXPECT_EQ(Pixel(img, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(Pixel(img, 1, 1), RGB(255, 255, 255));
  EXPECT_EQ(img.AlphaGet(1, 1), 128);  // green, top right
  EXPECT_EQ(img.AlphaGet(0, 0), 0);    // blue, bottom left
  // The same resource is not a JPEG.
  EXPECT_FALSE(img.LoadResource(res, CXIMAGE_FORMAT_JPG, self));
  EXPECT_FALSE(img.IsValid());
  EXPECT_FALSE(img.LoadResource(nullptr, CXIMAGE_FORMAT_PNG, self));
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

// A bitmap file: header, info header, colour table, pixels.
std::vector<BYTE> Bmp(int32_t w, int32_t h, uint16_t bpp, uint32_t compression, const std::vector<uint32_t>& palette,
                      const std::vector<BYTE>& pixels) {
  std::vector<BYTE> f;
  auto u16 = [&](uint32_t v) { f.push_back(v & 0xFF), f.push_back((v >> 8) & 0xFF); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  const uint32_t off = 14 + 40 + 4 * static_cast<uint32_t>(palette.size());
  f.push_back('B'), f.push_back('M');
  u32(off + static_cast<uint32_t>(pixels.size())), u32(0), u32(off);
  u32(40), u32(static_cast<uint32_t>(w)), u32(static_cast<uint32_t>(h)), u16(1), u16(bpp), u32(compression);
  u32(static_cast<uint32_t>(pixels.size())), u32(3780), u32(3780), u32(static_cast<uint32_t>(palette.size())), u32(0);
  for (uint32_t c : palette) u32(c);  // 0x00RRGGBB as B, G, R, 0
  f.insert(f.end(), pixels.begin(), pixels.end());
  return f;
}

TEST(XImage, BitmapFilesOfEveryDepth) {
  const std::vector<uint32_t> four = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  struct Case {
    const char* name;
    std::vector<BYTE> file;
    int bpp;
    // Expected colours, rows top first, 0x00RRGGBB.
    std::vector<std::vector<uint32_t>> rows;
  } cases[] = {
      {"1 bpp bottom-up", Bmp(3, 2, 1, BI_RGB, {0x000000, 0xFFFFFF}, {0xA0, 0, 0, 0, 0x40, 0, 0, 0}), 1,
       {{0x000000, 0xFFFFFF, 0x000000}, {0xFFFFFF, 0x000000, 0xFFFFFF}}},
      {"4 bpp", Bmp(3, 2, 4, BI_RGB, four, {0x12, 0x30, 0, 0, 0x01, 0x20, 0, 0}), 4,
       {{0x000000, 0xFF0000, 0x00FF00}, {0xFF0000, 0x00FF00, 0x0000FF}}},
      {"8 bpp top-down", Bmp(2, -2, 8, BI_RGB, four, {1, 2, 0, 0, 3, 0, 0, 0}), 8,
       {{0xFF0000, 0x00FF00}, {0x0000FF, 0x000000}}},
      {"24 bpp padded rows", Bmp(2, 2, 24, BI_RGB, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}), 24,
       {{0x090807, 0x0C0B0A}, {0x030201, 0x060504}}},
      {"32 bpp", Bmp(2, 1, 32, BI_RGB, {}, {1, 2, 3, 0, 4, 5, 6, 0}), 24, {{0x030201, 0x060504}}},
      // 5-5-5: 0x7C00 is full red, 0x001F full blue.
      {"16 bpp", Bmp(2, 1, 16, BI_RGB, {}, {0x00, 0x7C, 0x1F, 0x00}), 24, {{0xFF0000, 0x0000FF}}},
      // Row 0 (bottom): two of index 1, end of line; row 1: absolute 3, 1 2 3
      // padded; end of bitmap.
      {"RLE8", Bmp(4, 2, 8, BI_RLE8, four, {2, 1, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1}), 8,
       {{0xFF0000, 0x00FF00, 0x0000FF, 0x000000}, {0xFF0000, 0xFF0000, 0x000000, 0x000000}}},
      // A run of 3 nibbles 1 2 1, a delta of one right, end of bitmap.
      {"RLE4 with delta", Bmp(5, 1, 4, BI_RLE4, four, {3, 0x12, 0, 2, 1, 0, 1, 0x33, 0, 1}), 4,
       {{0xFF0000, 0x00FF00, 0xFF0000, 0x000000, 0x0000FF}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CxImage img;
    ASSERT_TRUE(img.Decode(c.file.data(), static_cast<DWORD>(c.file.size()), CXIMAGE_FORMAT_BMP)) << img.LastErrorText();
    EXPECT_EQ(img.GetBpp(), c.bpp);
    ASSERT_EQ(img.GetHeight(), c.rows.size());
    ASSERT_EQ(img.GetWidth(), c.rows[0].size());
    for (size_t y = 0; y < c.rows.size(); ++y)
      for (size_t x = 0; x < c.rows[y].size(); ++x) {
        const uint32_t v = c.rows[y][x];
        EXPECT_EQ(Pixel(img, static_cast<int>(x), static_cast<int>(y)), RGB(v >> 16, (v >> 8) & 0xFF, v & 0xFF))
            << x << "," << y;
      }
  }
  // The resolution comes from the header: 3780 pels per metre is 96 dpi.
  const std::vector<BYTE> f = Bmp(1, 1, 24, BI_RGB, {}, {1, 2, 3, 0});
  CxImage img;
  ASSERT_TRUE(img.Decode(f.data(), static_cast<DWORD>(f.size()), CXIMAGE_FORMAT_UNKNOWN));
  EXPECT_EQ(static_cast<const BITMAPINFOHEADER*>(img.GetDIB())->biXPelsPerMeter, 3780);
  EXPECT_EQ(img.GetXDPI(), 96);
}

std::vector<BYTE> MakeGif(int w, int h, const std::vector<GifByteType>& indexes, int transparent, bool interlace) {
  struct Sink {
    static int Write(GifFileType* g, const GifByteType* data, int n) {
      auto* out = static_cast<std::vector<BYTE>*>(g->UserData);
      out->insert(out->end(), data, data + n);
      return n;
    }
  };
  std::vector<BYTE> out;
  int error = 0;
  GifFileType* g = EGifOpen(&out, Sink::Write, &error);
  EXPECT_NE(g, nullptr);
  const GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  EXPECT_EQ(EGifPutScreenDesc(g, w, h, 2, 0, map), GIF_OK);
  if (transparent >= 0) {
    const GifByteType gcb[4] = {1, 0, 0, static_cast<GifByteType>(transparent)};
    EXPECT_EQ(EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, 4, gcb), GIF_OK);
  }
  EXPECT_EQ(EGifPutImageDesc(g, 0, 0, w, h, interlace, nullptr), GIF_OK);
  // Interlaced lines go in pass order.
  std::vector<int> order;
  if (interlace) {
    for (int start : {0, 4, 2, 1})
      for (int y = start; y < h; y += (start == 0 || start == 4) ? 8 : (start == 2 ? 4 : 2)) order.push_back(y);
  } else {
    for (int y = 0; y < h; ++y) order.push_back(y);
  }
  for (int y : order) EXPECT_EQ(EGifPutLine(g, const_cast<GifByteType*>(indexes.data() + y * w), w), GIF_OK);
  EXPECT_EQ(EGifCloseFile(g, &error), GIF_OK);
  GifFreeMapObject(map);
  return out;
}

TEST(XImage, GifWithATransparentIndex) {
  const std::vector<GifByteType> idx = {1, 2, 3, 0, 2, 1};
  const std::vector<BYTE> gif = MakeGif(3, 2, idx, 2, false);
  CxImage img;
  ASSERT_TRUE(img.Decode(gif.data(), static_cast<DWORD>(gif.size()), CXIMAGE_FORMAT_GIF)) << img.LastErrorText();
  EXPECT_EQ(img.GetBpp(), 8);
  EXPECT_EQ(img.GetTransIndex(), 2);
  EXPECT_EQ(img.GetPixelIndex(0, 1), 1);  // top left
  EXPECT_EQ(img.GetPixelIndex(2, 0), 1);  // bottom right
  EXPECT_EQ(Pixel(img, 2, 0), RGB(0, 0, 255));
  // Drawn, the transparent index leaves the background.
  Surface s(3, 2, RGB(7, 7, 7));
  ASSERT_EQ(img.Draw(s.dc(), 0, 0), 1);
  EXPECT_EQ(s.At(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(s.At(1, 0), RGB(7, 7, 7));
  EXPECT_EQ(s.At(1, 1), RGB(7, 7, 7));
  EXPECT_EQ(s.At(0, 1), RGB(0, 0, 0));

  // Interlaced rows come back in place.
  std::vector<GifByteType> tall(2 * 10);
  for (int y = 0; y < 10; ++y) tall[2 * y] = static_cast<GifByteType>(y % 4), tall[2 * y + 1] = 1;
  const std::vector<BYTE> inter = MakeGif(2, 10, tall, -1, true);
  ASSERT_TRUE(img.Decode(inter.data(), static_cast<DWORD>(inter.size()), CXIMAGE_FORMAT_UNKNOWN));
  EXPECT_EQ(img.GetTransIndex(), -1);
  for (int y = 0; y < 10; ++y) EXPECT_EQ(img.GetPixelIndex(0, 9 - y), y % 4) << y;
}

TEST(XImage, JpegRoundTripWithinTolerance) {
  CxImage img;
  ASSERT_NE(img.Create(16, 16, 24), nullptr);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      img.SetPixelColor(x, y, RGBQUAD{static_cast<BYTE>(6 * y + 40), 128, static_cast<BYTE>(6 * x + 40), 0});
  img.SetXDPI(300);
  img.SetYDPI(300);
  img.SetJpegQuality(90);
  const std::u16string path = u"C:\\ximage_round.jpg";
  ASSERT_TRUE(img.Save(path.c_str(), CXIMAGE_FORMAT_JPG));
  CxImage back;
  ASSERT_TRUE(back.LoadW(path.c_str(), CXIMAGE_FORMAT_UNKNOWN)) << back.LastErrorText();
  ASSERT_EQ(back.GetWidth(), 16u);
  ASSERT_EQ(back.GetBpp(), 24);
  EXPECT_EQ(back.GetXDPI(), 300);
  int worst = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const RGBQUAD a = img.GetPixelColor(x, y), b = back.GetPixelColor(x, y);
      worst = std::max({worst, std::abs(a.rgbRed - b.rgbRed), std::abs(a.rgbGreen - b.rgbGreen),
                        std::abs(a.rgbBlue - b.rgbBlue)});
    }
  EXPECT_LE(worst, 12);
  // A grey picture goes out and comes back as 8-bit grey.
  ASSERT_TRUE(img.GrayScale());
  std::vector<BYTE> grey;
  ASSERT_TRUE(img.Encode(&grey, CXIMAGE_FORMAT_JPG));
  ASSERT_TRUE(back.Decode(grey.data(), static_cast<DWORD>(grey.size()), CXIMAGE_FORMAT_JPG));
  EXPECT_EQ(back.GetBpp(), 8);
  EXPECT_TRUE(back.IsGrayScale());
}

TEST(XImage, PngAndBmpSaveAndLoadBack) {
  CxImage img;
  ASSERT_NE(img.Create(3, 2, 32), nullptr);  // 24 bits with alpha
  EXPECT_EQ(img.GetBpp(), 24);
  for (int x = 0; x < 3; ++x) {
    img.SetPixelColor(x, 0, RGBQUAD{static_cast<BYTE>(x), 50, 200, static_cast<BYTE>(100 + x)}, true);
    img.SetPixelColor(x, 1, RGBQUAD{9, static_cast<BYTE>(x * 100), 0, 255}, true);
  }
  for (DWORD type : {CXIMAGE_FORMAT_PNG, CXIMAGE_FORMAT_BMP}) {
    const std::u16string path = type == CXIMAGE_FORMAT_PNG ? u"C:\\ximage_round.png" : u"C:\\ximage_round.bmp";
    ASSERT_TRUE(img.Save(path.c_str(), type));
    CxImage back;
    ASSERT_TRUE(back.LoadW(path.c_str(), type)) << back.LastErrorText();
    EXPECT_EQ(back.AlphaIsValid(), type == CXIMAGE_FORMAT_PNG);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        const RGBQUAD a = img.GetPixelColor(x, y), b = back.GetPixelColor(x, y);
        EXPECT_EQ(std::memcmp(&a, &b, 3), 0) << type << " " << x << "," << y;
        if (type == CXIMAGE_FORMAT_PNG) {
          EXPECT_EQ(a.rgbReserved, b.rgbReserved);
        }
      }
  }
  CxImage missing;
  EXPECT_FALSE(missing.LoadW(u"C:\\no such picture.png", CXIMAGE_FORMAT_PNG));
  EXPECT_FALSE(missing.IsValid());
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

TEST(XImage, BadInputLeavesTheImageInvalid) {
  std::vector<Rgba> px(16, Rgba{1, 2, 3, 4});
  const std::vector<BYTE> png = MakePng(4, 4, px);
  CxImage good;
  ASSERT_NE(good.Create(32, 32, 24), nullptr);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) good.SetPixelColor(x, y, RGBQUAD{static_cast<BYTE>(x * 7), static_cast<BYTE>(y * 5), 9, 0});
  std::vector<BYTE> jpeg;
  ASSERT_TRUE(good.Encode(&jpeg, CXIMAGE_FORMAT_JPG));
  const std::vector<BYTE> gif = MakeGif(3, 2, {1, 2, 3, 0, 2, 1}, -1, false);
  const std::vector<BYTE> bmp = Bmp(2, 2, 24, BI_RGB, {}, std::vector<BYTE>(16, 1));
  auto cut = [](const std::vector<BYTE>& v, size_t n) { return std::vector<BYTE>(v.begin(), v.begin() + static_cast<ptrdiff_t>(n)); };
  // A header promising 30000 x 30000 24-bit pixels: over the block limit.
  std::vector<BYTE> huge = Bmp(30000, 30000, 24, BI_RGB, {}, std::vector<BYTE>(64, 0));
  std::vector<BYTE> noEnd = Bmp(4, 1, 8, BI_RLE8, {0, 0}, {4, 1, 0, 0});
  std::vector<BYTE> wideRle = Bmp(2, 1, 8, BI_RLE8, {0, 0}, {255, 1, 200, 1, 0, 2, 255, 255, 0, 1});
  struct Case {
    const char* name;
    std::vector<BYTE> data;
    DWORD type;
    bool valid;
  } cases[] = {
      {"random bytes", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, CXIMAGE_FORMAT_UNKNOWN, false},
      {"truncated PNG", cut(png, png.size() / 2), CXIMAGE_FORMAT_PNG, false},
      {"PNG header only", cut(png, 33), CXIMAGE_FORMAT_PNG, false},
      {"truncated JPEG", cut(jpeg, jpeg.size() / 2), CXIMAGE_FORMAT_JPG, false},
      {"truncated GIF", cut(gif, gif.size() - 4), CXIMAGE_FORMAT_GIF, false},
      {"truncated BMP", cut(bmp, bmp.size() - 1), CXIMAGE_FORMAT_BMP, false},
      {"huge BMP", huge, CXIMAGE_FORMAT_BMP, false},
      {"RLE without its end", noEnd, CXIMAGE_FORMAT_BMP, false},
      // Runs and deltas past the edges are dropped, not written.
      {"RLE past the edges", wideRle, CXIMAGE_FORMAT_BMP, true},
      {"PNG asked for as BMP", png, CXIMAGE_FORMAT_BMP, false},
      {"unknown format number", png, 9, false},
      {"whole PNG", png, CXIMAGE_FORMAT_UNKNOWN, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CxImage img;
    ASSERT_NE(img.Create(2, 2, 24), nullptr);  // a failed load leaves nothing behind
    EXPECT_EQ(img.Decode(c.data.data(), static_cast<DWORD>(c.data.size()), c.type), c.valid);
    EXPECT_EQ(img.IsValid(), c.valid);
    if (!c.valid) {
      EXPECT_EQ(img.GetWidth(), 0u);
      EXPECT_EQ(img.GetBits(), nullptr);
      EXPECT_EQ(img.GetDIB(), nullptr);
      EXPECT_EQ(img.Draw(nullptr), 0);
    }
  }
  EXPECT_FALSE(CxImage().Decode(nullptr, 10, CXIMAGE_FORMAT_PNG));
}

TEST(XImage, TheBlockLimitCapsPictures) {
  std::vector<Rgba> px(64 * 64, Rgba{1, 2, 3, 255});
  const std::vector<BYTE> png = MakePng(64, 64, px);
  CxImage img;
  ASSERT_TRUE(img.Decode(png.data(), static_cast<DWORD>(png.size()), CXIMAGE_FORMAT_PNG));
  {
  // With blocks of at most 4 KiB, 64 x 64 pixels no longer fit.
  zv::settings::ScopedSetting limit(zv::gdi::kGlobalBlockLimitSetting, "4096");
  EXPECT_FALSE(img.Decode(png.data(), static_cast<DWORD>(png.size()), CXIMAGE_FORMAT_PNG));
  EXPECT_EQ(img.Create(64, 64, 24), nullptr);
  ASSERT_NE(img.Create(16, 16, 24), nullptr);
  EXPECT_FALSE(img.Resample(200, 200, CxImage::RM_BILINEAR));
  EXPECT_TRUE(img.IsValid());  // a refused operation keeps the picture
  }
  EXPECT_TRUE(img.Decode(png.data(), static_cast<DWORD>(png.size()), CXIMAGE_FORMAT_PNG));
}

}  // namespace
