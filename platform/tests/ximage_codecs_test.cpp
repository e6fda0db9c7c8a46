// The imaging kit's decoders and encoders: PNG (also from a "PNGS"
// resource), bitmap files of every depth, GIF, JPEG, saving and loading
// back, and bad, truncated and oversized input.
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

TEST(XImage, PictureFromAPngsResource) {
  HMODULE self = GetModuleHandleW(nullptr);
  HRSRC res = FindResourceW(self, MAKEINTRESOURCEW(32100), u"PNGS");
  ASSERT_NE(res, nullptr);
  CxImage img(CXIMAGE_FORMAT_UNKNOWN);
  ASSERT_TRUE(img.LoadResource(res, CXIMAGE_FORMAT_PNG, self));
  EXPECT_EQ(img.GetWidth(), 2u);
  EXPECT_EQ(Pixel(img, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(Pixel(img, 1, 1), RGB(255, 255, 255));
  // AlphaGet counts rows from the bottom and Pixel from the top, so (1, 1) is the top right here
  // but the bottom right in the colour check before it.
  EXPECT_EQ(img.AlphaGet(1, 1), 128);  // green, top right
  EXPECT_EQ(img.AlphaGet(0, 0), 0);    // blue, bottom left
  // The same resource is not a JPEG.
  EXPECT_FALSE(img.LoadResource(res, CXIMAGE_FORMAT_JPG, self));
  // The object held a good picture before the refused load, so this also shows that a failure
  // drops the old picture.
  EXPECT_FALSE(img.IsValid());
  EXPECT_FALSE(img.LoadResource(nullptr, CXIMAGE_FORMAT_PNG, self));
}

TEST(XImage, BitmapFilesOfEveryDepth) {
  // Entries are 0x00RRGGBB: index 0 black, 1 red, 2 green, 3 blue. Pixels that the RLE cases skip
  // or leave unwritten are expected at index 0, black.
  const std::vector<uint32_t> four = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  // Stored rows run bottom first unless the height is negative, and each uncompressed row is
  // padded to 4 bytes. In the 1 bpp case 0xA0 starts with bits 101, so the first stored row, the
  // bottom one, is white, black, white; 0x40 (010) gives the top row.
  struct Case {
    const char* name;
    std::vector<BYTE> file;
    // The depth expected after decoding, not the file's own: the 16 and 32 bpp files come back as
    // 24.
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
    // Both sizes are asserted before the loops index into the picture. The rows of a case all have
    // the same length, so the first one stands for the width.
    ASSERT_EQ(img.GetHeight(), c.rows.size());
    ASSERT_EQ(img.GetWidth(), c.rows[0].size());
    for (size_t y = 0; y < c.rows.size(); ++y)
      for (size_t x = 0; x < c.rows[y].size(); ++x) {
        // The table holds red in the high byte, while a COLORREF holds it in the low one, so the
        // parts are taken out singly: 0xFF0000 gives RGB(255, 0, 0).
        const uint32_t v = c.rows[y][x];
        EXPECT_EQ(Pixel(img, static_cast<int>(x), static_cast<int>(y)), RGB(v >> 16, (v >> 8) & 0xFF, v & 0xFF))
            << x << "," << y;
      }
  }
  // The resolution comes from the header: 3780 pels per metre is 96 dpi.
  const std::vector<BYTE> f = Bmp(1, 1, 24, BI_RGB, {}, {1, 2, 3, 0});
  CxImage img;
  ASSERT_TRUE(img.Decode(f.data(), static_cast<DWORD>(f.size()), CXIMAGE_FORMAT_UNKNOWN));
  // The DIB starts with its info header, so the pointer can be read as one. 3780 x 0.0254 is
  // 96.01, which makes 96 dpi.
  EXPECT_EQ(static_cast<const BITMAPINFOHEADER*>(img.GetDIB())->biXPelsPerMeter, 3780);
  EXPECT_EQ(img.GetXDPI(), 96);
}

// A palette PNG made by libpng from colour indexes (rows top first).
std::vector<BYTE> MakePalettePng(uint32_t w, uint32_t h, const std::vector<uint8_t>& indexes,
                                 const std::vector<Rgba>& colours) {
  png_image image;
  // libpng's simplified interface needs the structure zeroed, its opaque pointer included, and the
  // version set before the first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  // With this format the pixel buffer holds one-byte indexes and the map three bytes per colour,
  // so the alpha of each Rgba is left out.
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(colours.size());
  std::vector<uint8_t> map;
  for (const Rgba& c : colours) map.insert(map.end(), {c.r, c.g, c.b});
  png_alloc_size_t size = 0;
  // With no buffer libpng only works out the size needed; the second call writes the file into a
  // buffer of that size. A row stride of 0 means rows packed without gaps.
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, indexes.data(), 0, map.data()));
  std::vector<BYTE> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, indexes.data(), 0, map.data()));
  // The second call sets size to the bytes really written, so the buffer is cut to the file's
  // exact length.
  out.resize(size);
  return out;
}

TEST(XImage, PalettePngsKeepTheirColourTable) {
  // Few colours give a depth of at most 4 bits: a 4-bit picture; more than
  // 16 give an 8-bit one. The indexes and colours are those of the file.
  struct Case {
    size_t colours;
    WORD bpp;
    // The table follows the picture's depth, not the number of colours in the file: 3 colours
    // still give 16 entries, and 20 give 256.
    DWORD tableSize;
  } cases[] = {{3, 4, 16}, {12, 4, 16}, {20, 8, 256}};
  for (const Case& c : cases) {
    std::vector<Rgba> colours;
    // With at most 20 colours the values stay within a byte and differ from entry to entry: the
    // last is red 190, green 105, blue 19.
    for (size_t i = 0; i < c.colours; ++i)
      colours.push_back({static_cast<uint8_t>(10 * i), static_cast<uint8_t>(200 - 5 * i), static_cast<uint8_t>(i), 255});
    const uint32_t w = 5, h = 2;
    std::vector<uint8_t> indexes;
    // Only 10 pixels are made, so the 20-colour case uses just indexes 0 to 9. Its 8-bit depth
    // must therefore come from the size of the colour table, not from the indexes in use.
    for (uint32_t i = 0; i < w * h; ++i) indexes.push_back(static_cast<uint8_t>(i % c.colours));
    const std::vector<BYTE> png = MakePalettePng(w, h, indexes, colours);
    CxImage img;
    ASSERT_TRUE(img.Decode(png.data(), static_cast<DWORD>(png.size()), CXIMAGE_FORMAT_PNG)) << c.colours;
    EXPECT_EQ(img.GetBpp(), c.bpp) << c.colours;
    EXPECT_EQ(img.GetNumColors(), c.tableSize) << c.colours;
    for (uint32_t y = 0; y < h; ++y) {
      for (uint32_t x = 0; x < w; ++x) {
        const uint8_t index = indexes[y * w + x];
        // Pixel rows count from the bottom.
        EXPECT_EQ(img.GetPixelIndex(static_cast<LONG>(x), static_cast<LONG>(h - 1 - y)), index) << c.colours;
        const RGBQUAD q = img.GetPixelColor(static_cast<LONG>(x), static_cast<LONG>(h - 1 - y), false);
        EXPECT_EQ(q.rgbRed, colours[index].r) << c.colours;
        EXPECT_EQ(q.rgbGreen, colours[index].g) << c.colours;
      }
    }
  }
}

TEST(XImage, GifWithATransparentIndex) {
  // Top row 1 2 3, bottom row 0 2 1. Index 2 is the transparent one, so the whole middle column
  // must stay background when drawn.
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
  // The left column holds the row number modulo 4. For 10 rows the file order is 0 8 4 2 6 1 3 5 7
  // 9, so a decoder that kept that order would put row 8's value 0 in row 1, where 1 is expected.
  for (int y = 0; y < 10; ++y) tall[2 * y] = static_cast<GifByteType>(y % 4), tall[2 * y + 1] = 1;
  const std::vector<BYTE> inter = MakeGif(2, 10, tall, -1, true);
  ASSERT_TRUE(img.Decode(inter.data(), static_cast<DWORD>(inter.size()), CXIMAGE_FORMAT_UNKNOWN));
  // The same object held a picture with transparent index 2, so the new decoding must also clear
  // that.
  EXPECT_EQ(img.GetTransIndex(), -1);
  for (int y = 0; y < 10; ++y) EXPECT_EQ(img.GetPixelIndex(0, 9 - y), y % 4) << y;
}

TEST(XImage, JpegRoundTripWithinTolerance) {
  CxImage img;
  ASSERT_NE(img.Create(16, 16, 24), nullptr);
  // A smooth ramp, blue rising by row and red by column from 40 to 130 with green fixed, keeps the
  // JPEG loss small enough for a tight limit. RGBQUAD lists blue first.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      img.SetPixelColor(x, y, RGBQUAD{static_cast<BYTE>(6 * y + 40), 128, static_cast<BYTE>(6 * x + 40), 0});
  img.SetXDPI(300);
  img.SetYDPI(300);
  img.SetJpegQuality(90);
  const std::u16string path = u"C:\\ximage_round.jpg";
  ASSERT_TRUE(img.Save(path.c_str(), CXIMAGE_FORMAT_JPG));
  CxImage back;
  // No format is named here, so the load has to recognise the JPEG itself.
  ASSERT_TRUE(back.LoadW(path.c_str(), CXIMAGE_FORMAT_UNKNOWN)) << back.LastErrorText();
  ASSERT_EQ(back.GetWidth(), 16u);
  ASSERT_EQ(back.GetBpp(), 24);
  EXPECT_EQ(back.GetXDPI(), 300);
  int worst = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const RGBQUAD a = img.GetPixelColor(x, y), b = back.GetPixelColor(x, y);
      // The BYTE members are promoted to int before subtraction, so a negative difference is kept
      // and abs sees the true distance.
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
  // Asking for 32 bits gives a 24-bit picture with a separate alpha plane, which is why the depth
  // reads 24 next.
  ASSERT_NE(img.Create(3, 2, 32), nullptr);  // 24 bits with alpha
  EXPECT_EQ(img.GetBpp(), 24);
  for (int x = 0; x < 3; ++x) {
    // The last argument makes the call store rgbReserved as the pixel's alpha too. This row has
    // alpha 100 to 102, so the PNG check also shows that colours under partial alpha come back
    // exactly.
    img.SetPixelColor(x, 0, RGBQUAD{static_cast<BYTE>(x), 50, 200, static_cast<BYTE>(100 + x)}, true);
    img.SetPixelColor(x, 1, RGBQUAD{9, static_cast<BYTE>(x * 100), 0, 255}, true);
  }
  for (DWORD type : {CXIMAGE_FORMAT_PNG, CXIMAGE_FORMAT_BMP}) {
    const std::u16string path = type == CXIMAGE_FORMAT_PNG ? u"C:\\ximage_round.png" : u"C:\\ximage_round.bmp";
    ASSERT_TRUE(img.Save(path.c_str(), type));
    CxImage back;
    ASSERT_TRUE(back.LoadW(path.c_str(), type)) << back.LastErrorText();
    // The saved bitmap file carries no alpha, so only the PNG brings the plane back.
    EXPECT_EQ(back.AlphaIsValid(), type == CXIMAGE_FORMAT_PNG);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        const RGBQUAD a = img.GetPixelColor(x, y), b = back.GetPixelColor(x, y);
        // Three bytes cover blue, green and red. The fourth holds the alpha, which differs after
        // the BMP trip and is compared for PNG alone.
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
  // Each row is 6 pixel bytes and 2 of padding, 16 bytes in all. The truncated case loses only a
  // padding byte and must still be refused.
  const std::vector<BYTE> bmp = Bmp(2, 2, 24, BI_RGB, {}, std::vector<BYTE>(16, 1));
  // Keeps the first n bytes; n must not exceed the size of v. The cut at 33 leaves a PNG its
  // 8-byte signature and 25-byte IHDR chunk: a known size but no pixels.
  auto cut = [](const std::vector<BYTE>& v, size_t n) { return std::vector<BYTE>(v.begin(), v.begin() + static_cast<ptrdiff_t>(n)); };
  // A header promising 30000 x 30000 24-bit pixels: over the block limit.
  std::vector<BYTE> huge = Bmp(30000, 30000, 24, BI_RGB, {}, std::vector<BYTE>(64, 0));
  // The run fills the whole row and the line is ended, but the end-of-bitmap mark 0, 1 is not
  // there, and that alone makes the file invalid.
  std::vector<BYTE> noEnd = Bmp(4, 1, 8, BI_RLE8, {0, 0}, {4, 1, 0, 0});
  // Runs of 255 and 200 pixels and a delta of 255 by 255 on a picture of 2 x 1, closed by a proper
  // end mark, so the file still decodes.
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
  // A null pointer with a non-zero length must be refused without being read.
  EXPECT_FALSE(CxImage().Decode(nullptr, 10, CXIMAGE_FORMAT_PNG));
}

// Decoding the same PNG bytes again gives the same picture, each a copy of
// its own: many pictures in turn (more than a few), each decoded twice, keep
// their own pixels and alpha, and a change to one decoded picture does not
// reach the next decoding of its bytes.
TEST(XImage, RepeatedPngDecodingsGiveEachItsOwnPicture) {
  constexpr int kPictures = 100;
  std::vector<std::vector<BYTE>> pngs;
  // Red is the picture's number and green its complement, so no two of the 100 pictures share a
  // colour and a mix-up shows at once.
  const auto colour = [](int i) { return Rgba{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7, 200}; };
  for (int i = 0; i < kPictures; ++i) {
    std::vector<Rgba> px(5 * 3, colour(i));
    px[0] = Rgba{1, 2, 3, 255};  // top left
    pngs.push_back(MakePng(5, 3, px));
  }
  // The second round starts after all pictures were decoded once, so each repeat comes with 99
  // others in between.
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < kPictures; ++i) {
      CxImage img;
      ASSERT_TRUE(img.Decode(pngs[i].data(), static_cast<DWORD>(pngs[i].size()), CXIMAGE_FORMAT_PNG)) << i;
      ASSERT_EQ(img.GetWidth(), 5u);
      ASSERT_EQ(img.GetHeight(), 3u);
      const Rgba c = colour(i);
      EXPECT_EQ(Pixel(img, 4, 2), RGB(c.r, c.g, c.b)) << "round " << round << " picture " << i;
      EXPECT_EQ(Pixel(img, 0, 0), RGB(1, 2, 3)) << "round " << round << " picture " << i;
      // Row 0 from the bottom is row 2 from the top, so this is the pixel whose colour was checked
      // at (4, 2); (0, 2) is likewise the top left one.
      EXPECT_EQ(img.AlphaGet(4, 0), 200) << "round " << round << " picture " << i;
      EXPECT_EQ(img.AlphaGet(0, 2), 255) << "round " << round << " picture " << i;
    }
  CxImage changed;
  ASSERT_TRUE(changed.Decode(pngs[0].data(), static_cast<DWORD>(pngs[0].size()), CXIMAGE_FORMAT_PNG));
  // Changes the bottom right pixel, which the fresh decoding then reads as (4, 2), and gives the
  // whole alpha plane a new value as well.
  changed.SetPixelColor(4, 0, RGBQUAD{9, 9, 9, 0});
  changed.AlphaSet(17);
  CxImage again;
  ASSERT_TRUE(again.Decode(pngs[0].data(), static_cast<DWORD>(pngs[0].size()), CXIMAGE_FORMAT_PNG));
  const Rgba c = colour(0);
  EXPECT_EQ(Pixel(again, 4, 2), RGB(c.r, c.g, c.b));
  EXPECT_EQ(again.AlphaGet(4, 0), 200);
  // A picture whose bytes differ in one place is a picture of its own.
  std::vector<Rgba> other(5 * 3, colour(0));
  // Only the blue of the first pixel differs, 4 for 3, and the assertion on the bytes makes sure
  // that the files really differ.
  other[0] = Rgba{1, 2, 4, 255};
  const std::vector<BYTE> near = MakePng(5, 3, other);
  ASSERT_NE(near, pngs[0]);
  CxImage third;
  ASSERT_TRUE(third.Decode(near.data(), static_cast<DWORD>(near.size()), CXIMAGE_FORMAT_PNG));
  EXPECT_EQ(Pixel(third, 0, 0), RGB(1, 2, 4));
  // One picture decoded over and over, each decoding its whole self.
  for (int time = 0; time < 4; ++time) {
    CxImage img;
    ASSERT_TRUE(img.Decode(pngs[1].data(), static_cast<DWORD>(pngs[1].size()), CXIMAGE_FORMAT_PNG)) << time;
    const Rgba one = colour(1);
    EXPECT_EQ(Pixel(img, 4, 2), RGB(one.r, one.g, one.b)) << time;
    EXPECT_EQ(Pixel(img, 0, 0), RGB(1, 2, 3)) << time;
    EXPECT_EQ(img.AlphaGet(4, 0), 200) << time;
    EXPECT_EQ(img.AlphaGet(0, 2), 255) << time;
  }
}

TEST(XImage, TheBlockLimitCapsPictures) {
  std::vector<Rgba> px(64 * 64, Rgba{1, 2, 3, 255});
  const std::vector<BYTE> png = MakePng(64, 64, px);
  CxImage img;
  ASSERT_TRUE(img.Decode(png.data(), static_cast<DWORD>(png.size()), CXIMAGE_FORMAT_PNG));
  {
  // With blocks of at most 4 KiB, 64 x 64 pixels no longer fit.
  zv::settings::ScopedSetting limit(zv::gdi::kGlobalBlockLimitSetting, "4096");
  // These bytes were decoded just before, and the lower limit must refuse them all the same. At 24
  // bits the pixels take 192 x 64 = 12288 bytes.
  EXPECT_FALSE(img.Decode(png.data(), static_cast<DWORD>(png.size()), CXIMAGE_FORMAT_PNG));
  EXPECT_EQ(img.Create(64, 64, 24), nullptr);
  // 48 x 16 = 768 bytes fit in the limit, but the enlargement to 200 x 200 would need 120000.
  ASSERT_NE(img.Create(16, 16, 24), nullptr);
  EXPECT_FALSE(img.Resample(200, 200, CxImage::RM_BILINEAR));
  EXPECT_TRUE(img.IsValid());  // a refused operation keeps the picture
  }
  // The scoped limit ended with the block, so the same bytes decode again.
  EXPECT_TRUE(img.Decode(png.data(), static_cast<DWORD>(png.size()), CXIMAGE_FORMAT_PNG));
}

}  // namespace
