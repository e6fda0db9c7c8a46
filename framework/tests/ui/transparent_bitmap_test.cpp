// The transparent bitmap: the key colour (the bottom-right pixel's) left
// out wherever it occurs, the gray tones, parts, recreation and release.
#include "framework/transparent_bitmap.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/wingdi_raster.h"
#include "platform/wingdi_text.h"

namespace {

// The class is never told this colour. It takes the key from the bottom-right pixel, so a picture
// must place kKey there for it to count. The 1 x 1 test has another key for the same reason.
constexpr COLORREF kKey = RGB(255, 0, 255);
// None of the test pictures contains this colour, so finding it in a result proves that the pixel
// was left unpainted.
constexpr COLORREF kBackground = RGB(10, 200, 30);

// A 24-bit picture whose pixel (x, y) is colour(x, y).
HBITMAP MakePicture(int cx, int cy, const std::function<COLORREF(int, int)>& colour) {
  // The bits are written straight into the section's memory, and because the bitmap is top-down, y
  // = 0 is the first row there.
  HBITMAP h = CreateTopDownDIB(cx, cy, 24);
  EXPECT_NE(h, nullptr);
  BITMAP bm{};
  EXPECT_NE(GetObjectW(h, sizeof bm, &bm), 0);
  BYTE* rows = static_cast<BYTE*>(bm.bmBits);
  for (int y = 0; y < cy; ++y)
    for (int x = 0; x < cx; ++x) {
      // Rows are padded to a multiple of four bytes, so the step is bmWidthBytes and not cx * 3. A
      // picture 7 pixels wide has 21 bytes of colour in a row of 24.
      BYTE* p = rows + y * bm.bmWidthBytes + x * 3;
      const COLORREF c = colour(x, y);
      // A 24-bit DIB stores blue, green, red, the reverse of the byte order in a COLORREF.
      p[0] = GetBValue(c);
      p[1] = GetGValue(c);
      p[2] = GetRValue(c);
    }
  return h;
}

// A bitmap can be selected into one memory DC at a time, so h must not be selected elsewhere when
// this is called. It is selected out again before the DC goes, which leaves the caller free to
// draw with it or delete it.
COLORREF PixelOf(HBITMAP h, int x, int y) {
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, h);
  const COLORREF c = GetPixel(mem, x, y);
  SelectObject(mem, old);
  DeleteDC(mem);
  return c;
}

// A target of the size filled with the background colour; fn paints on it.
std::vector<COLORREF> PaintOnBackground(int cx, int cy, const std::function<void(HDC)>& fn) {
  HBITMAP target = MakePicture(cx, cy, [](int, int) { return kBackground; });
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, target);
  fn(mem);
  std::vector<COLORREF> out;
  // The pixels are stored row by row, so the tests find (x, y) at index y * cx + x.
  for (int y = 0; y < cy; ++y)
    for (int x = 0; x < cx; ++x) out.push_back(GetPixel(mem, x, y));
  // The target has to leave the DC before DeleteObject, which fails on a bitmap that is still
  // selected.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(target);
  return out;
}

TEST(TransparentBitmap, TopDownDibOnlyForSixteenTwentyFourAndThirtyTwoBits) {
  for (WORD bits : {1, 4, 8, 15, 48}) EXPECT_EQ(CreateTopDownDIB(4, 4, bits), nullptr) << bits;
  for (WORD bits : {16, 24, 32}) {
    HBITMAP h = CreateTopDownDIB(5, 3, bits);
    ASSERT_NE(h, nullptr) << bits;
    DIBSECTION ds{};
    // GetObjectW fills a whole DIBSECTION for a DIB section and just the BITMAP part for a
    // device-dependent bitmap, so the returned size also proves which kind was made.
    ASSERT_EQ(GetObjectW(h, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmWidth, 5);
    EXPECT_EQ(ds.dsBm.bmHeight, 3);
    EXPECT_EQ(ds.dsBm.bmBitsPixel, bits);
    EXPECT_EQ(ds.dsBmih.biHeight, -3);  // the first stored row is the top one
    DeleteObject(h);
  }
}

// Every pixel of the bottom-right colour is transparent, also inside the
// picture; the others are painted as they are.
TEST(TransparentBitmap, TheKeyColourIsLeftOutWhereverItOccurs) {
  HBITMAP source = MakePicture(6, 4, [](int x, int y) {
    if (x == 5 && y == 3) return kKey;
    if (x == 2 && y == 1) return kKey;  // inside
    // Blue is 90 throughout, so no ordinary pixel can match the key, whose blue is 255.
    return RGB(20 * x, 40 * y, 90);
  });
  CTransparentBitmap picture;
  ASSERT_TRUE(picture.CreateFromBitmap(source));
  EXPECT_EQ(picture.Size().bmWidth, 6);
  EXPECT_EQ(picture.Size().bmHeight, 4);
  // The two bitmaps work as a pair: a key pixel is black in the image and white in the mask, and a
  // painted pixel is black in the mask. Pixel (0, 0) checks the second half.
  EXPECT_EQ(PixelOf(picture.Image(), 2, 1), RGB(0, 0, 0));
  EXPECT_EQ(PixelOf(picture.Mask(), 2, 1), RGB(255, 255, 255));
  EXPECT_EQ(PixelOf(picture.Mask(), 0, 0), RGB(0, 0, 0));

  const std::vector<COLORREF> shown = PaintOnBackground(8, 6, [&](HDC dc) { picture.Draw(dc, POINT{1, 2}); });
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      // The picture is drawn at (1, 2), so target pixel (3, 3) is picture pixel (2, 1), the inner
      // key pixel, and must still show the background. Target (1, 2) is picture (0, 0) and shows
      // RGB(0, 0, 90).
      const int px = x - 1, py = y - 2;
      const bool inside = px >= 0 && px < 6 && py >= 0 && py < 4;
      const bool key = (px == 5 && py == 3) || (px == 2 && py == 1);
      const COLORREF want = inside && !key ? RGB(20 * px, 40 * py, 90) : kBackground;
      EXPECT_EQ(shown[y * 8 + x], want) << x << "," << y;
    }
  DeleteObject(source);  // the source stays the caller's
  picture.Release();
}

// The single pixel is also the bottom-right one, so its own colour becomes the key and nothing is
// left to paint.
TEST(TransparentBitmap, AOneByOnePictureIsWhollyTransparent) {
  HBITMAP source = MakePicture(1, 1, [](int, int) { return RGB(1, 2, 3); });
  CTransparentBitmap picture;
  ASSERT_TRUE(picture.SetBitmap(source));  // deletes the source
  // GetObjectW returns 0 for a handle that no longer exists. SetBitmap takes the source over,
  // whereas after CreateFromBitmap the caller still has to delete it.
  EXPECT_EQ(GetObjectW(source, 0, nullptr), 0);
  const std::vector<COLORREF> shown = PaintOnBackground(3, 3, [&](HDC dc) { picture.Draw(dc, POINT{1, 1}); });
  for (COLORREF c : shown) EXPECT_EQ(c, kBackground);
}

// Gray tones: 0.30 red + 0.59 green + 0.11 blue, truncated; gray pixels and
// the top-left pixel's colour are kept.
TEST(TransparentBitmap, GrayTonesOfTheGrayPair) {
  // Converted, this colour would be 60 + 59 + 5.5 = 124.5, so gray 124. Finding it unchanged at
  // columns 0 and 6 shows that the exception goes by colour and not by position.
  const COLORREF topLeft = RGB(200, 100, 50);
  struct Case {
    int x;
    COLORREF in;
    COLORREF out;
  };
  // Truncation shows in the pure colours: 0.30 * 255 = 76.5 gives 76, 0.59 * 255 = 150.45 gives
  // 150, and 0.11 * 255 = 28.05 gives 28. Column 7 is the bottom-right pixel of this one-row
  // picture and so sets the key.
  const Case cases[] = {
      {0, topLeft, topLeft},
      {1, RGB(255, 0, 0), RGB(76, 76, 76)},
      {2, RGB(0, 255, 0), RGB(150, 150, 150)},
      {3, RGB(0, 0, 255), RGB(28, 28, 28)},
      {4, RGB(77, 77, 77), RGB(77, 77, 77)},
      {5, RGB(255, 255, 255), RGB(255, 255, 255)},
      {6, topLeft, topLeft},  // the top-left colour elsewhere
      {7, kKey, RGB(0, 0, 0)},  // the key turned black, then gray already
  };
  HBITMAP source = MakePicture(8, 1, [&](int x, int) { return cases[x].in; });
  CTransparentBitmap picture;
  ASSERT_TRUE(picture.CreateGrayFromBitmap(source));
  // The gray pair is made on its own; the normal image stays null until CreateFromBitmap is
  // called.
  EXPECT_EQ(picture.Image(), nullptr);
  for (const Case& c : cases) EXPECT_EQ(PixelOf(picture.GrayImage(), c.x, 0), c.out) << c.x;

  const std::vector<COLORREF> shown = PaintOnBackground(8, 1, [&](HDC dc) { picture.DrawGray(dc, POINT{0, 0}); });
  EXPECT_EQ(shown[1], RGB(76, 76, 76));
  // The key pixel is black in the gray image, but the mask keeps that black off the target.
  EXPECT_EQ(shown[7], kBackground);
  DeleteObject(source);
}

TEST(TransparentBitmap, RecreatingTheNormalPairKeepsTheGrayPair) {
  HBITMAP first = MakePicture(4, 4, [](int, int) { return RGB(255, 0, 0); });
  HBITMAP second = MakePicture(7, 3, [](int, int) { return RGB(0, 0, 255); });
  CTransparentBitmap picture;
  picture.CreateFromBitmap(first);
  picture.CreateGrayFromBitmap(first);
  // The handles are noted before the second CreateFromBitmap, since afterwards the object no
  // longer gives out the old ones and their deletion could not be checked.
  const HBITMAP oldImage = picture.Image();
  const HBITMAP oldMask = picture.Mask();
  const HBITMAP gray = picture.GrayImage();
  const HBITMAP grayMask = picture.GrayMask();
  picture.CreateFromBitmap(second);
  EXPECT_EQ(GetObjectW(oldImage, 0, nullptr), 0);  // deleted
  EXPECT_EQ(GetObjectW(oldMask, 0, nullptr), 0);
  EXPECT_EQ(picture.GrayImage(), gray);
  EXPECT_EQ(picture.GrayMask(), grayMask);
  EXPECT_NE(GetObjectW(gray, 0, nullptr), 0);
  EXPECT_EQ(picture.Size().bmWidth, 7);
  EXPECT_EQ(picture.Size().bmHeight, 3);

  picture.Release();
  EXPECT_EQ(picture.Image(), nullptr);
  EXPECT_EQ(picture.GrayImage(), nullptr);
  EXPECT_EQ(GetObjectW(gray, 0, nullptr), 0);
  // Release may be called twice, and also on an object that never had a picture.
  picture.Release();  // nothing left to do
  CTransparentBitmap empty;
  empty.Release();
  DeleteObject(first);
  DeleteObject(second);
}

// The rectangle (4, 0, 20, 16) of a 32 x 16 picture paints 16 x 16 pixels
// taken from column 4 on.
TEST(TransparentBitmap, APartIsTakenFromItsSourceRectangle) {
  HBITMAP source = MakePicture(32, 16, [](int x, int y) {
    if (x == 31 && y == 15) return kKey;
    return RGB(x * 8, y * 16, 7);
  });
  CTransparentBitmap picture;
  picture.CreateFromBitmap(source);
  const std::vector<COLORREF> shown =
      PaintOnBackground(24, 18, [&](HDC dc) { picture.DrawPart(dc, POINT{2, 1}, RECT{4, 0, 20, 16}); });
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 24; ++x) {
      // Target column 2 shows source column 4, RGB(32, 0, 7) in the top row, and target column 17
      // shows source column 19. The rectangle's right and bottom edges are exclusive, so 20 - 4
      // gives 16 columns.
      const int px = x - 2 + 4, py = y - 1;
      const bool inside = x >= 2 && x < 18 && py >= 0 && py < 16;
      EXPECT_EQ(shown[y * 24 + x], inside ? RGB(px * 8, py * 16, 7) : kBackground) << x << "," << y;
    }
  DeleteObject(source);
}

// A failed load leaves the object empty but usable: Draw then returns without touching the target.
TEST(TransparentBitmap, NoSourceNoPicture) {
  CTransparentBitmap picture;
  EXPECT_FALSE(picture.SetBitmap(nullptr));
  EXPECT_FALSE(picture.LoadFromResource(nullptr, 4321));
  EXPECT_EQ(picture.Image(), nullptr);
  const std::vector<COLORREF> shown = PaintOnBackground(2, 2, [&](HDC dc) { picture.Draw(dc, POINT{0, 0}); });
  for (COLORREF c : shown) EXPECT_EQ(c, kBackground);
}

}  // namespace
