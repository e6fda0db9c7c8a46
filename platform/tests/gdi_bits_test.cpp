// Device bitmaps and the DIB transfers: CreateBitmap, CreateCompatibleBitmap,
// GetObject, GetDIBits, SetDIBits, SetDIBitsToDevice, GetPixel and SetPixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/screen.h"
#include "platform/settings.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"

namespace {

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A bitmap selected into a memory DC for the life of the scope.
struct Selected {
  Selected(HBITMAP b) : bitmap(b), dc(CreateCompatibleDC(nullptr)), old(SelectObject(dc, b)) {}
  ~Selected() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  HBITMAP bitmap;
  HDC dc;
  HGDIOBJ old;
};

// A 24-bit DIB header (bottom-up for a positive height).
BITMAPINFO Info24(int w, int h) {
  BITMAPINFO bi{};
  bi.bmiHeader = {40, w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  return bi;
}

void Put24(std::vector<BYTE>* bits, int w, int row, int x, COLORREF c) {
  BYTE* p = bits->data() + static_cast<size_t>(row) * DibStride(w, 24) + 3 * x;
  p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
}
COLORREF Get24(const std::vector<BYTE>& bits, int w, int row, int x) {
  const BYTE* p = bits.data() + static_cast<size_t>(row) * DibStride(w, 24) + 3 * x;
  return RGB(p[2], p[1], p[0]);
}

TEST(GdiBitsTest, MonochromeDeviceBitmapsTakeRowsPaddedTo16Bits) {
  // 17 pixels: three bytes of bits, padded to four.
  const BYTE rows[8] = {0x80, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00};
  Selected s(CreateBitmap(17, 2, 1, 1, rows));
  ASSERT_NE(s.bitmap, nullptr);
  BITMAP bm{};
  ASSERT_EQ(GetObject(s.bitmap, sizeof(bm), &bm), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(bm.bmWidth, 17);
  EXPECT_EQ(bm.bmHeight, 2);
  EXPECT_EQ(bm.bmWidthBytes, 4);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  EXPECT_EQ(bm.bmPlanes, 1);
  EXPECT_EQ(bm.bmBits, nullptr);
  EXPECT_EQ(GetPixel(s.dc, 0, 0), kWhite);
  EXPECT_EQ(GetPixel(s.dc, 1, 0), kBlack);
  EXPECT_EQ(GetPixel(s.dc, 16, 0), kWhite);
  EXPECT_EQ(GetPixel(s.dc, 0, 1), kBlack);
  EXPECT_EQ(CreateBitmap(4, 4, 2, 1, nullptr), nullptr);
  EXPECT_EQ(CreateBitmap(0, 4, 1, 1, nullptr), nullptr);
}

TEST(GdiBitsTest, CompatibleBitmapsFollowTheDc) {
  HDC fresh = CreateCompatibleDC(nullptr);
  HDC screen = GetDC(nullptr);
  BITMAPINFO bi = Info24(2, 2);
  HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, nullptr, nullptr, 0);
  Selected withDib(dib);
  struct Case {
    HDC dc;
    WORD bpp;
  };
  // A fresh memory DC holds a monochrome bitmap, so its compatible bitmaps
  // are monochrome; the screen's are 32 bits.
  const Case cases[] = {{fresh, 1}, {screen, 32}, {withDib.dc, 24}};
  for (const Case& c : cases) {
    HBITMAP b = CreateCompatibleBitmap(c.dc, 5, 3);
    ASSERT_NE(b, nullptr);
    BITMAP bm{};
    ASSERT_NE(GetObject(b, sizeof(bm), &bm), 0);
    EXPECT_EQ(bm.bmBitsPixel, c.bpp);
    EXPECT_EQ(bm.bmWidth, 5);
    EXPECT_EQ(bm.bmHeight, 3);
    DeleteObject(b);
  }
  HBITMAP empty = CreateCompatibleBitmap(screen, 0, 7);
  BITMAP bm{};
  ASSERT_NE(GetObject(empty, sizeof(bm), &bm), 0);
  EXPECT_EQ(bm.bmWidth, 1);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  DeleteObject(empty);
  ReleaseDC(nullptr, screen);
  DeleteDC(fresh);
}

// Every bitmap starts with all its bits zero (black), however many bitmaps
// of its size were drawn on and deleted before it; the sizes run from a few
// pixels to windows' and pictures' sizes, more sizes than are ever kept.
TEST(GdiBitsTest, NewBitmapsStartZeroedAfterOthersOfTheirSizeWereDeleted) {
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  const SIZE sizes[] = {{3, 2}, {64, 64}, {300, 200}, {640, 480}, {65, 64}, {64, 65}, {128, 128}, {200, 300},
                        {100, 100}, {120, 90}, {90, 120}, {256, 256}, {512, 64}, {64, 512}, {333, 77}, {77, 333},
                        {400, 300}, {300, 400}, {250, 250}, {500, 100}};
  for (int round = 0; round < 3; ++round)
    for (const SIZE& sz : sizes) {
      SCOPED_TRACE(testing::Message() << sz.cx << " x " << sz.cy << " round " << round);
      const size_t bytes = static_cast<size_t>(sz.cx) * sz.cy * 4;
      BITMAPINFO bi{};
      bi.bmiHeader = {40, sz.cx, -sz.cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
      // A DIB section: its bits as handed out.
      void* bits = nullptr;
      HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
      ASSERT_NE(dib, nullptr);
      ASSERT_NE(bits, nullptr);
      const auto* b = static_cast<const BYTE*>(bits);
      EXPECT_EQ(std::count(b, b + bytes, BYTE{0}), static_cast<std::ptrdiff_t>(bytes));
      std::memset(bits, 0xA5, bytes);
      EXPECT_NE(DeleteObject(dib), FALSE);
      // A device bitmap: its bits as GetDIBits reads them.
      HBITMAP ddb = CreateCompatibleBitmap(screen, sz.cx, sz.cy);
      ASSERT_NE(ddb, nullptr);
      std::vector<BYTE> read(bytes, 0xEE);
      BITMAPINFO ask = bi;
      ASSERT_EQ(GetDIBits(screen, ddb, 0, static_cast<UINT>(sz.cy), read.data(), &ask, DIB_RGB_COLORS), sz.cy);
      EXPECT_EQ(std::count(read.begin(), read.end(), BYTE{0}), static_cast<std::ptrdiff_t>(bytes));
      {
        Selected s(ddb);
        EXPECT_NE(PatBlt(s.dc, 0, 0, sz.cx, sz.cy, WHITENESS), FALSE);
        EXPECT_EQ(GetPixel(s.dc, sz.cx - 1, sz.cy - 1), kWhite);
      }
    }
  ReleaseDC(nullptr, screen);
}

// A 3 x 2 bitmap: top row red, green, blue; bottom row white, black, red.
class BitsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    HDC screen = GetDC(nullptr);
    s_ = std::make_unique<Selected>(CreateCompatibleBitmap(screen, 3, 2));
    ReleaseDC(nullptr, screen);
    const COLORREF px[2][3] = {{kRed, kGreen, kBlue}, {kWhite, kBlack, kRed}};
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) ASSERT_EQ(SetPixel(s_->dc, x, y, px[y][x]), px[y][x]);
  }
  std::unique_ptr<Selected> s_;
};

TEST_F(BitsFixture, GetDIBitsReportsTheFormatAndCountsScanLinesByOrientation) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  ASSERT_NE(GetDIBits(s_->dc, s_->bitmap, 0, 0, nullptr, &bi, DIB_RGB_COLORS), 0);
  EXPECT_EQ(bi.bmiHeader.biWidth, 3);
  EXPECT_EQ(bi.bmiHeader.biHeight, 2);
  EXPECT_EQ(bi.bmiHeader.biBitCount, 32);
  EXPECT_EQ(bi.bmiHeader.biCompression, BI_RGB);
  EXPECT_EQ(bi.bmiHeader.biSizeImage, 24u);
  // Bottom-up: the first line in memory is the bottom row.
  BITMAPINFO up = Info24(3, 2);
  std::vector<BYTE> bits(DibStride(3, 24) * 2);
  ASSERT_EQ(GetDIBits(s_->dc, s_->bitmap, 0, 2, bits.data(), &up, DIB_RGB_COLORS), 2);
  EXPECT_EQ(Get24(bits, 3, 0, 0), kWhite);
  EXPECT_EQ(Get24(bits, 3, 0, 2), kRed);
  EXPECT_EQ(Get24(bits, 3, 1, 1), kGreen);
  // Top-down: the top row first. One line from scan line 1 is the bottom row.
  BITMAPINFO down = Info24(3, -2);
  std::fill(bits.begin(), bits.end(), 0);
  ASSERT_EQ(GetDIBits(s_->dc, s_->bitmap, 1, 1, bits.data(), &down, DIB_RGB_COLORS), 1);
  EXPECT_EQ(Get24(bits, 3, 0, 0), kWhite);
  ASSERT_EQ(GetDIBits(s_->dc, s_->bitmap, 1, 5, bits.data(), &up, DIB_RGB_COLORS), 1);
  EXPECT_EQ(Get24(bits, 3, 0, 0), kRed);  // bottom-up scan line 1 is the top row
  EXPECT_EQ(GetDIBits(s_->dc, s_->bitmap, 2, 1, bits.data(), &up, DIB_RGB_COLORS), 0);
}

TEST_F(BitsFixture, GetDIBitsConvertsToTheAskedDepth) {
  // To 1 bit: the nearest of black and white, with that table written.
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD));
  auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
  bi->bmiHeader = {40, 3, -2, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<BYTE> bits(8);
  ASSERT_EQ(GetDIBits(s_->dc, s_->bitmap, 0, 2, bits.data(), bi, DIB_RGB_COLORS), 2);
  EXPECT_EQ(bi->bmiColors[0].rgbRed, 0);
  EXPECT_EQ(reinterpret_cast<RGBQUAD*>(bi->bmiColors)[1].rgbGreen, 255);
  EXPECT_EQ(bits[4] & 0xE0, 0x80);  // bottom row: white, black, red (dark)
  // To 16 bits 5-6-5.
  std::vector<BYTE> info16(sizeof(BITMAPINFOHEADER) + 12);
  auto* bi16 = reinterpret_cast<BITMAPINFO*>(info16.data());
  bi16->bmiHeader = {40, 3, -2, 1, 16, BI_BITFIELDS, 0, 0, 0, 0, 0};
  const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
  std::memcpy(bi16->bmiColors, masks, 12);
  std::vector<uint16_t> px(8);
  ASSERT_EQ(GetDIBits(s_->dc, s_->bitmap, 0, 2, px.data(), bi16, DIB_RGB_COLORS), 2);
  EXPECT_EQ(px[0], 0xF800);
  EXPECT_EQ(px[1], 0x07E0);
  EXPECT_EQ(px[2], 0x001F);
  EXPECT_EQ(px[4], 0xFFFF);  // the second row starts at 8 bytes
}

TEST(GdiBitsTest, DeviceBitmapsAboveTheSettingsLimitAreRefused) {
  zv::settings::Set(zv::gdi::kDeviceBitmapLimitSetting, "4000000");  // bytes
  HDC screen = GetDC(nullptr);
  SetLastError(0);
  EXPECT_EQ(CreateCompatibleBitmap(screen, 1200, 1000), nullptr);  // 4.8 MB at 32 bits
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(CreateBitmap(1200, 1000, 1, 32, nullptr), nullptr);
  HBITMAP half = CreateCompatibleBitmap(screen, 600, 500);
  EXPECT_NE(half, nullptr);
  DeleteObject(half);
  HBITMAP mono = CreateBitmap(1200, 1000, 1, 1, nullptr);  // 160 kB
  EXPECT_NE(mono, nullptr);
  DeleteObject(mono);
  zv::settings::Clear(zv::gdi::kDeviceBitmapLimitSetting);
  HBITMAP full = CreateCompatibleBitmap(screen, 1200, 1000);
  EXPECT_NE(full, nullptr);
  DeleteObject(full);
  ReleaseDC(nullptr, screen);
}

TEST(GdiBitsTest, SetDIBitsWritesScanLinesByNumber) {
  HDC screen = GetDC(nullptr);
  Selected s(CreateCompatibleBitmap(screen, 2, 3));
  ReleaseDC(nullptr, screen);
  BITMAPINFO bi = Info24(2, 3);
  // Scan lines 1 and 2 of a bottom-up DIB: the middle and top rows.
  std::vector<BYTE> bits(DibStride(2, 24) * 2);
  Put24(&bits, 2, 0, 0, kRed), Put24(&bits, 2, 0, 1, kGreen);
  Put24(&bits, 2, 1, 0, kBlue), Put24(&bits, 2, 1, 1, kWhite);
  ASSERT_EQ(SetDIBits(s.dc, s.bitmap, 1, 2, bits.data(), &bi, DIB_RGB_COLORS), 2);
  EXPECT_EQ(GetPixel(s.dc, 0, 0), kBlue);
  EXPECT_EQ(GetPixel(s.dc, 1, 0), kWhite);
  EXPECT_EQ(GetPixel(s.dc, 0, 1), kRed);
  EXPECT_EQ(GetPixel(s.dc, 1, 1), kGreen);
  EXPECT_EQ(GetPixel(s.dc, 0, 2), kBlack);
}

// The source origin of SetDIBitsToDevice is the lower-left corner of a
// bottom-up DIB, the upper-left of a top-down one.
TEST(GdiBitsTest, SetDIBitsToDeviceTakesTheSourceFromTheDibsOrigin) {
  // A 1 x 3 DIB whose rows from the top are red, green, blue.
  struct Case {
    LONG height;
    COLORREF first, second;
  };
  const Case cases[] = {{3, kGreen, kBlue}, {-3, kRed, kGreen}};
  for (const Case& c : cases) {
    BITMAPINFO bi = Info24(1, c.height);
    std::vector<BYTE> bits(DibStride(1, 24) * 3);
    const COLORREF fromTop[3] = {kRed, kGreen, kBlue};
    for (int r = 0; r < 3; ++r) Put24(&bits, 1, c.height > 0 ? 2 - r : r, 0, fromTop[r]);
    HDC screen = GetDC(nullptr);
    Selected s(CreateCompatibleBitmap(screen, 2, 3));
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(SetDIBitsToDevice(s.dc, 1, 1, 1, 2, 0, 0, 0, 3, bits.data(), &bi, DIB_RGB_COLORS), 3);
    EXPECT_EQ(GetPixel(s.dc, 1, 1), c.first) << c.height;
    EXPECT_EQ(GetPixel(s.dc, 1, 2), c.second) << c.height;
    EXPECT_EQ(GetPixel(s.dc, 1, 0), kBlack);
    EXPECT_EQ(GetPixel(s.dc, 0, 1), kBlack);
  }
}

TEST(GdiBitsTest, PixelsTakeTheNearestColourAndRespectTheClip) {
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 3 * sizeof(RGBQUAD));
  auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
  bi->bmiHeader = {40, 4, 4, 1, 4, BI_RGB, 0, 0, 0, 3, 0};
  RGBQUAD* table = bi->bmiColors;
  table[0] = {0, 0, 0, 0}, table[1] = {0, 0, 200, 0}, table[2] = {255, 255, 255, 0};
  Selected s(CreateDIBSection(nullptr, bi, DIB_RGB_COLORS, nullptr, nullptr, 0));
  EXPECT_EQ(SetPixel(s.dc, 1, 1, kRed), RGB(200, 0, 0));
  EXPECT_EQ(GetPixel(s.dc, 1, 1), RGB(200, 0, 0));
  EXPECT_EQ(SetPixel(s.dc, 2, 1, RGB(250, 240, 230)), kWhite);
  EXPECT_EQ(SetPixel(s.dc, 4, 0, kRed), CLR_INVALID);
  EXPECT_EQ(GetPixel(s.dc, -1, 0), CLR_INVALID);
  HRGN clip = CreateRectRgn(0, 0, 2, 2);
  SelectClipRgn(s.dc, clip);
  DeleteObject(clip);
  EXPECT_EQ(GetPixel(s.dc, 2, 1), CLR_INVALID);
  EXPECT_EQ(SetPixel(s.dc, 3, 3, kRed), CLR_INVALID);
  EXPECT_EQ(GetPixel(s.dc, 1, 1), RGB(200, 0, 0));
}

}  // namespace

namespace {

// DIB_PAL_COLORS reads the same pixels and gives the colour table as 16-bit
// indexes.
TEST(GdiBitsTest, GetDIBitsWithPaletteIndexesAtOneBit) {
  HDC screen = GetDC(nullptr);
  Selected s(CreateCompatibleBitmap(screen, 16, 2));
  ReleaseDC(nullptr, screen);
  HBRUSH white = CreateSolidBrush(kWhite);
  RECT left{0, 0, 8, 2};
  FillRect(s.dc, &left, white);
  DeleteObject(white);
  SelectObject(s.dc, s.old);
  struct {
    BITMAPINFOHEADER h;
    WORD indexes[4];
  } info{};
  info.h.biSize = sizeof(BITMAPINFOHEADER);
  info.h.biWidth = 16;
  info.h.biHeight = 2;
  info.h.biPlanes = 1;
  info.h.biBitCount = 1;
  std::vector<uint8_t> bits(8, 0x55);
  EXPECT_EQ(GetDIBits(s.dc, s.bitmap, 0, 2, bits.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_PAL_COLORS), 2);
  EXPECT_EQ(bits[0], 0xFF);
  EXPECT_EQ(bits[1], 0x00);
  EXPECT_EQ(info.indexes[0], 0);
  EXPECT_EQ(info.indexes[1], 1);
  s.old = SelectObject(s.dc, s.bitmap);
}

}  // namespace
