// User-mode GDI: DIB sections, DCs and selection, palettes, brushes, pens,
// paths, regions, fonts and global memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/errors.h"
#include "platform/handles.h"
#include "platform/screen.h"
#include "platform/settings.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"

namespace {

// A BITMAPINFO with room for a full colour table.
struct Info {
  BITMAPINFOHEADER header;
  RGBQUAD colors[256];
};

// Sets just the fields the tests vary. The colour table stays zero until a test fills it, and a
// used of 0 asks for the full table of the depth. A negative height makes the rows run top-down.
Info MakeInfo(LONG width, LONG height, WORD bpp, DWORD used = 0) {
  Info info{};
  info.header = BITMAPINFOHEADER{40, width, height, 1, bpp, BI_RGB, 0, 0, 0, used, 0};
  return info;
}

const BITMAPINFO* AsInfo(const void* p) { return static_cast<const BITMAPINFO*>(p); }

// Asks for the size first, then for the data in a buffer of exactly that size. An empty region
// still has a header, with nCount 0, so the copy is skipped and the result is an empty vector.
std::vector<RECT> RegionRects(HRGN hrgn) {
  const DWORD size = GetRegionData(hrgn, 0, nullptr);
  std::vector<BYTE> buffer(size);
  auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
  EXPECT_EQ(GetRegionData(hrgn, size, data), size);
  std::vector<RECT> rects(data->rdh.nCount);
  if (!rects.empty()) std::memcpy(rects.data(), data->Buffer, rects.size() * sizeof(RECT));
  return rects;
}

// Checks GDI objects made in a test are all gone at its end.
class Gdi : public ::testing::Test {
 protected:
  void SetUp() override { objects_ = zv::gdi::ObjectCount(); }
  // An ASSERT that leaves a test early also skips its deletes, so this check may then fail as a
  // consequence of the first failure.
  void TearDown() override { EXPECT_EQ(zv::gdi::ObjectCount(), objects_); }

 private:
  size_t objects_ = 0;
};

// ---------------------------------------------------------------------------
// DIB sections.

TEST_F(Gdi, DibSectionLayouts) {
  // The stride is the row's bits rounded up to whole 32-bit words: 33 pixels at 1 bpp need two
  // words, so 8 bytes; 4961 at 24 bpp are 119064 bits, so 3721 words or 14884 bytes. The colors
  // field is the expected table size: 2, 16 or 256 when used is 0, otherwise used, cut to 256 for
  // the 300 row, and 0 above 8 bpp.
  struct Case {
    WORD bpp;
    LONG width;
    LONG height;
    DWORD used;
    DWORD stride;
    size_t colors;
  } cases[] = {
      {1, 1, 1, 0, 4, 2},       {1, 33, -5, 0, 8, 2},     {4, 9, 3, 0, 8, 16},     {4, 8, 2, 3, 4, 3},
      {8, 5, 7, 0, 8, 256},     {8, 4, -2, 300, 4, 256},  {16, 3, 2, 0, 8, 0},     {24, 5, 3, 0, 16, 0},
      {24, 4961, -2, 0, 14884, 0}, {32, 3, 4, 0, 12, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bpp << " bpp, " << c.width << " x " << c.height);
    Info info = MakeInfo(c.width, c.height, c.bpp, c.used);
    // Blue equals the index, so the table read back further down can be checked entry by entry
    // without keeping a second copy.
    for (size_t i = 0; i < 256; ++i) info.colors[i] = RGBQUAD{BYTE(i), BYTE(255 - i), 7, 0};
    void* bits = nullptr;
    HBITMAP hbm = CreateDIBSection(nullptr, AsInfo(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(hbm, nullptr);
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(DibStride(c.width, c.bpp), c.stride);
    const size_t rows = static_cast<size_t>(std::abs(c.height));
    // A new section starts with zeroed pixels. The comparison covers the padding at the end of
    // each row too, as it spans stride times rows.
    const std::vector<BYTE> zero(c.stride * rows, 0);
    EXPECT_EQ(std::memcmp(bits, zero.data(), zero.size()), 0);

    DIBSECTION ds{};
    // GetObject answers by buffer size: a DIBSECTION buffer gets the whole description, a BITMAP
    // buffer just the first part, and a null buffer gets the size needed.
    ASSERT_EQ(GetObject(hbm, sizeof(ds), &ds), static_cast<int>(sizeof(DIBSECTION)));
    EXPECT_EQ(ds.dsBm.bmWidth, c.width);
    // The BITMAP part holds the height without its sign; only the header keeps the sign, so a
    // reader who needs the row order must look there.
    EXPECT_EQ(ds.dsBm.bmHeight, static_cast<LONG>(rows));
    EXPECT_EQ(ds.dsBm.bmWidthBytes, static_cast<LONG>(c.stride));
    EXPECT_EQ(ds.dsBm.bmBitsPixel, c.bpp);
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    EXPECT_EQ(ds.dsBmih.biHeight, c.height);  // the sign says top-down
    EXPECT_EQ(ds.dsBmih.biSizeImage, c.stride * rows);
    EXPECT_EQ(ds.dsBmih.biClrUsed, c.colors);
    BITMAP bm{};
    EXPECT_EQ(GetObject(hbm, sizeof(bm), &bm), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(GetObject(hbm, 0, nullptr), static_cast<int>(sizeof(DIBSECTION)));

    HDC hdc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(hdc, hbm);
    ASSERT_NE(old, nullptr);
    std::vector<RGBQUAD> table(256);
    // The request is for 256 entries whatever the depth; the answer is cut to the section's own
    // table, and is 0 for the depths without one.
    ASSERT_EQ(GetDIBColorTable(hdc, 0, 256, table.data()), c.colors);
    for (size_t i = 0; i < c.colors; ++i) EXPECT_EQ(table[i].rgbBlue, i);
    // The section has to leave the DC before DeleteObject, which refuses a bitmap that is still
    // selected.
    SelectObject(hdc, old);
    EXPECT_TRUE(DeleteDC(hdc));
    EXPECT_TRUE(DeleteObject(hbm));
  }
}

TEST_F(Gdi, DibColorTableRoundTrip) {
  // An 8-bit section: entries written are read back, the count is bounded
  // by the table.
  Info info8 = MakeInfo(2, 2, 8, 4);
  // With used at 4 the table has four entries, although 8-bit pixels could index 256. The bits
  // pointer is optional, and null is passed for it here.
  HBITMAP hbm8 = CreateDIBSection(nullptr, AsInfo(&info8), DIB_RGB_COLORS, nullptr, nullptr, 0);
  ASSERT_NE(hbm8, nullptr);
  HDC hdc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(hdc, hbm8);
  const RGBQUAD set[3] = {{1, 2, 3, 9}, {4, 5, 6, 9}, {7, 8, 9, 9}};
  EXPECT_EQ(SetDIBColorTable(hdc, 2, 3, set), 2u);  // only entries 2 and 3 exist
  // Entry 4 is the first one past the table, so nothing is written and the count is 0.
  EXPECT_EQ(SetDIBColorTable(hdc, 4, 1, set), 0u);
  RGBQUAD got[4]{};
  ASSERT_EQ(GetDIBColorTable(hdc, 0, 4, got), 4u);
  // Writing started at entry 2, so set[0] landed there and set[1] in entry 3. RGBQUAD stores blue,
  // green, red, which makes the red of {4, 5, 6} the 6.
  EXPECT_EQ(got[2].rgbBlue, 1);
  EXPECT_EQ(got[3].rgbRed, 6);
  EXPECT_EQ(got[3].rgbReserved, 9);
  SelectObject(hdc, old);

  EXPECT_TRUE(DeleteDC(hdc));
  EXPECT_TRUE(DeleteObject(hbm8));
}

TEST_F(Gdi, DibSectionBitfieldsAndRefusals) {
  struct {
    BITMAPINFOHEADER header;
    // With BI_BITFIELDS three masks follow the header where a colour table would otherwise stand.
    // These give 5 bits of red, 6 of green and 5 of blue.
    DWORD masks[3];
  } bf{{40, 4, 4, 1, 16, BI_BITFIELDS, 0, 0, 0, 0, 0}, {0xF800, 0x07E0, 0x001F}};
  HBITMAP hbm = CreateDIBSection(nullptr, AsInfo(&bf), DIB_RGB_COLORS, nullptr, nullptr, 0);
  ASSERT_NE(hbm, nullptr);
  DIBSECTION ds{};
  GetObject(hbm, sizeof(ds), &ds);
  EXPECT_EQ(ds.dsBitfields[0], 0xF800u);
  EXPECT_EQ(ds.dsBitfields[2], 0x001Fu);
  DeleteObject(hbm);

  // The rows vary a small header that would otherwise be accepted, so a refusal points to the rule
  // named in what. The last row has dimensions whose byte count can't fit in 32 bits.
  struct Bad {
    const char* what;
    BITMAPINFOHEADER header;
    UINT usage;
  } bad[] = {
      {"2 bpp", {40, 4, 4, 1, 2, BI_RGB, 0, 0, 0, 0, 0}, DIB_RGB_COLORS},
      {"two planes", {40, 4, 4, 2, 8, BI_RGB, 0, 0, 0, 0, 0}, DIB_RGB_COLORS},
      {"no width", {40, 0, 4, 1, 8, BI_RGB, 0, 0, 0, 0, 0}, DIB_RGB_COLORS},
      {"no height", {40, 4, 0, 1, 8, BI_RGB, 0, 0, 0, 0, 0}, DIB_RGB_COLORS},
      {"run-length", {40, 4, 4, 1, 8, BI_RLE8, 0, 0, 0, 0, 0}, DIB_RGB_COLORS},
      {"bit fields at 24 bpp", {40, 4, 4, 1, 24, BI_BITFIELDS, 0, 0, 0, 0, 0}, DIB_RGB_COLORS},
      {"short header", {12, 4, 4, 1, 8, BI_RGB, 0, 0, 0, 0, 0}, DIB_RGB_COLORS},
      {"palette indexes without a DC", {40, 4, 4, 1, 8, BI_RGB, 0, 0, 0, 0, 0}, DIB_PAL_COLORS},
      {"unknown usage", {40, 4, 4, 1, 8, BI_RGB, 0, 0, 0, 0, 0}, 2},
      {"too large", {40, 0x7FFFFFFF, 0x7FFFFFFF, 1, 32, BI_RGB, 0, 0, 0, 0, 0}, DIB_RGB_COLORS},
  };
  for (const Bad& b : bad) {
    Info info{};
    info.header = b.header;
    // Starts as a non-null value so the test can tell that a refused call itself sets the pointer
    // to null.
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, AsInfo(&info), b.usage, &bits, nullptr, 0), nullptr) << b.what;
    EXPECT_EQ(bits, nullptr) << b.what;
  }
}

TEST_F(Gdi, PaletteColorsComeFromTheSelectedPalette) {
  // The screen DC has the desktop's default palette: 0 black, 13 red, 19 white.
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  struct {
    BITMAPINFOHEADER header;
    // With DIB_PAL_COLORS the header is followed by 16-bit palette indexes instead of RGBQUADs.
    // CreateDIBSection resolves them through the palette of the DC it is given, so the section's
    // table holds real colours.
    WORD indexes[4];
  } info{{40, 8, -8, 1, 2 * 1, BI_RGB, 0, 0, 0, 4, 0}, {0, 13, 19, 500}};
  // The initialiser leaves a depth of 2, which CreateDIBSection refuses, so 4 has to be set before
  // the first call.
  info.header.biBitCount = 4;
  HBITMAP hbm = CreateDIBSection(screen, AsInfo(&info), DIB_PAL_COLORS, nullptr, nullptr, 0);
  ASSERT_NE(hbm, nullptr);
  HDC hdc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(hdc, hbm);
  RGBQUAD table[4];
  ASSERT_EQ(GetDIBColorTable(hdc, 0, 4, table), 4u);
  const BYTE expected[4][3] = {{0, 0, 0}, {255, 0, 0}, {255, 255, 255}, {0, 0, 0}};  // past the palette: entry 0
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(table[i].rgbRed, expected[i][0]) << i;
    EXPECT_EQ(table[i].rgbGreen, expected[i][1]) << i;
    EXPECT_EQ(table[i].rgbBlue, expected[i][2]) << i;
  }

  // Another palette selected into the DC changes what the indexes mean.
  struct {
    // Lays out a LOGPALETTE with room for two entries, since the library type declares an array of
    // one. The fields must keep this order because the struct is cast to LOGPALETTE below.
    WORD version;
    WORD count;
    PALETTEENTRY entries[2];
  } lp{0x300, 2, {{1, 2, 3, 0}, {4, 5, 6, 0}}};
  HPALETTE hpal = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&lp));
  ASSERT_NE(hpal, nullptr);
  HPALETTE previous = SelectPalette(hdc, hpal, FALSE);
  EXPECT_EQ(previous, GetStockObject(DEFAULT_PALETTE));
  // Realizing answers the number of entries in the palette, here both of its two.
  EXPECT_EQ(RealizePalette(hdc), 2u);
  // The indexes are now 1, 13, 19 and 500. Just the first lies within the two-entry palette, yet
  // the section still gets a table of four colours, as the header's used count decides its size.
  info.indexes[0] = 1;
  HBITMAP second = CreateDIBSection(hdc, AsInfo(&info), DIB_PAL_COLORS, nullptr, nullptr, 0);
  ASSERT_NE(second, nullptr);
  DIBSECTION ds{};
  GetObject(second, sizeof(ds), &ds);
  EXPECT_EQ(ds.dsBmih.biClrUsed, 4u);
  WORD count = 0;
  // The two 2s differ in meaning: the return value is the bytes written, one WORD, and count is
  // the number of palette entries.
  EXPECT_EQ(GetObject(hpal, sizeof(count), &count), 2);
  EXPECT_EQ(count, 2);
  // Putting the former palette back frees hpal from the DC before it is deleted, and the answer
  // proves hpal was the one in use.
  EXPECT_EQ(SelectPalette(hdc, previous, FALSE), hpal);

  SelectObject(hdc, old);
  EXPECT_TRUE(DeleteDC(hdc));
  EXPECT_TRUE(DeleteObject(second));
  EXPECT_TRUE(DeleteObject(hbm));
  EXPECT_TRUE(DeleteObject(hpal));
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

// ---------------------------------------------------------------------------
// DCs and selection.

TEST_F(Gdi, SelectionAnswersTheReplacedObject) {
  HDC a = CreateCompatibleDC(nullptr);
  HDC b = CreateCompatibleDC(nullptr);
  ASSERT_NE(a, nullptr);
  Info info = MakeInfo(4, 4, 24);
  HBITMAP hbm = CreateDIBSection(nullptr, AsInfo(&info), DIB_RGB_COLORS, nullptr, nullptr, 0);
  HBITMAP other = CreateDIBSection(nullptr, AsInfo(&info), DIB_RGB_COLORS, nullptr, nullptr, 0);

  // A new memory DC already holds a default bitmap, which is what the first selection hands back.
  HGDIOBJ defaultBitmap = SelectObject(a, hbm);
  ASSERT_NE(defaultBitmap, nullptr);
  EXPECT_EQ(GetObjectType(defaultBitmap), OBJ_BITMAP);
  EXPECT_EQ(GetCurrentObject(a, OBJ_BITMAP), hbm);
  EXPECT_EQ(SelectObject(b, hbm), nullptr) << "a bitmap is in one DC at a time";
  EXPECT_FALSE(DeleteObject(hbm)) << "a selected bitmap stays";
  // Selecting other pushes hbm out of a, and only then can b take it. The answer from b is the
  // same handle a gave at first, so both DCs start with one shared default bitmap.
  EXPECT_EQ(SelectObject(a, other), hbm);
  EXPECT_EQ(SelectObject(b, hbm), defaultBitmap);

  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  EXPECT_EQ(SelectObject(a, brush), GetStockObject(WHITE_BRUSH));
  // Selecting a stock brush takes the created one out of the DC, so that brush can be deleted at
  // the end whatever happens to a.
  EXPECT_EQ(SelectObject(a, GetStockObject(BLACK_BRUSH)), brush);
  HPEN pen = CreatePen(PS_DASH, 1, RGB(4, 5, 6));
  EXPECT_EQ(SelectObject(a, pen), GetStockObject(BLACK_PEN));
  HFONT font = CreateFontW(10, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
  EXPECT_EQ(SelectObject(a, font), GetStockObject(SYSTEM_FONT));
  // A pen deleted while selected stays usable by the DC.
  EXPECT_TRUE(DeleteObject(pen));
  // The handle is dead at once, although the DC goes on using the pen. Code that holds the handle
  // can't use it to reach the pen any more.
  EXPECT_EQ(GetObjectType(pen), 0u);
  HRGN rgn = CreateRectRgn(0, 0, 5, 5);
  // For a region SelectObject answers the kind of region as a small number, not the replaced
  // object, so the result must not be selected back or deleted.
  EXPECT_EQ(SelectObject(a, rgn), reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SIMPLEREGION)));

  EXPECT_EQ(SelectObject(a, GetStockObject(DEFAULT_PALETTE)), nullptr) << "palettes go through SelectPalette";
  EXPECT_EQ(SelectObject(nullptr, brush), nullptr);
  EXPECT_EQ(CloseHandle(brush), FALSE) << "GDI objects are not kernel handles";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // Deleting a stock object reports success without doing anything: the next line still finds a
  // brush behind the handle.
  EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH))) << "stock objects stay";
  EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), OBJ_BRUSH);
  EXPECT_FALSE(DeleteObject(a)) << "DCs go through DeleteDC";

  // At this point a still holds other, and b holds hbm. Both bitmaps can be deleted only after
  // their DC has gone, which fixes the order of these four lines.
  EXPECT_TRUE(DeleteDC(a));
  EXPECT_TRUE(DeleteObject(other)) << "deleting the DC released its bitmap";
  EXPECT_TRUE(DeleteDC(b));
  EXPECT_TRUE(DeleteObject(hbm));
  // The handle of a deleted DC is refused, so deleting twice is reported and does no harm to other
  // objects.
  EXPECT_FALSE(DeleteDC(a));
  for (HGDIOBJ h : {static_cast<HGDIOBJ>(brush), static_cast<HGDIOBJ>(font), static_cast<HGDIOBJ>(rgn)})
    EXPECT_TRUE(DeleteObject(h));
}

TEST_F(Gdi, ScreenDcIsARealDc) {
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(GetObjectType(screen), OBJ_DC);
  EXPECT_EQ(GetCurrentObject(screen, OBJ_PAL), GetStockObject(DEFAULT_PALETTE));
  // The expected values come from the screen module instead of fixed numbers, so the test holds
  // for whatever resolution and size are in force.
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), zv::screen::Dpi());
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
  HDC mem = CreateCompatibleDC(screen);
  EXPECT_EQ(GetObjectType(mem), OBJ_MEMDC);
  EXPECT_EQ(GetDeviceCaps(mem, HORZRES), zv::screen::Width());
  Info info = MakeInfo(1, 1, 8);
  HBITMAP hbm = CreateDIBSection(nullptr, AsInfo(&info), DIB_RGB_COLORS, nullptr, nullptr, 0);
  EXPECT_EQ(SelectObject(screen, hbm), nullptr) << "bitmaps go into memory DCs only";
  EXPECT_FALSE(DeleteDC(screen)) << "screen DCs are given back with ReleaseDC";
  // The two ways of ending a DC don't mix: DeleteDC refuses the screen DC above, and ReleaseDC
  // answers 0 for a memory DC and leaves it alive for the DeleteDC below.
  EXPECT_EQ(ReleaseDC(nullptr, mem), 0);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  // After its release the handle no longer names a DC, so a query gives 0 and a second release is
  // refused.
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 0);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 0);
  EXPECT_TRUE(DeleteDC(mem));
  EXPECT_TRUE(DeleteObject(hbm));
  // The reference must be null or a live DC. A bitmap's handle, already deleted at this point, is
  // refused.
  EXPECT_EQ(CreateCompatibleDC(reinterpret_cast<HDC>(hbm)), nullptr);
}

// ---------------------------------------------------------------------------
// Brushes and pens.

TEST_F(Gdi, BrushesKeepTheirDescription) {
  // A 2 x 2 one-bit pattern, packed: header, two colours, two rows of 4 bytes.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[2];
    // Each row has two pixels in the top bits of its first byte, padded to 4 bytes: 0x80 sets the
    // left pixel of the first row and 0x40 the right pixel of the second.
    BYTE bits[8];
  } packed{{40, 2, 2, 1, 1, BI_RGB, 0, 0, 0, 0, 0}, {{0, 0, 0, 0}, {255, 255, 255, 0}}, {0x80, 0, 0, 0, 0x40, 0, 0, 0}};
  HBRUSH pattern = CreateDIBPatternBrushPt(&packed, DIB_RGB_COLORS);
  ASSERT_NE(pattern, nullptr);
  packed.bits[0] = 0xFF;  // the brush keeps its own copy
  LOGBRUSH lb{};
  ASSERT_EQ(GetObject(pattern, sizeof(lb), &lb), static_cast<int>(sizeof(LOGBRUSH)));
  EXPECT_EQ(lb.lbStyle, BS_DIBPATTERNPT);
  // For a pattern brush made from a packed DIB, lbColor carries the usage flag and no colour, and
  // lbHatch the address of the brush's copy.
  EXPECT_EQ(lb.lbColor, DIB_RGB_COLORS);
  const BYTE* copy = reinterpret_cast<const BYTE*>(lb.lbHatch);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, reinterpret_cast<const BYTE*>(&packed));
  // The 40-byte header and two 4-byte colours put the first row at offset 48 and the second at 52.
  // The value is still 0x80 although the source byte was changed to 0xFF after the brush was made.
  EXPECT_EQ(copy[sizeof(BITMAPINFOHEADER) + 8], 0x80);
  EXPECT_EQ(copy[sizeof(BITMAPINFOHEADER) + 12], 0x40);
  EXPECT_TRUE(UnrealizeObject(pattern));

  // The refused rows are a hatch one past the last known, a packed DIB at a null address, a null
  // pattern bitmap and a style of 4.
  struct Case {
    LOGBRUSH lb;
    bool ok;
  } cases[] = {
      {{BS_SOLID, RGB(10, 20, 30), 99}, true},
      {{BS_NULL, 0, 0}, true},
      {{BS_HATCHED, RGB(1, 1, 1), HS_DIAGCROSS}, true},
      {{BS_HATCHED, RGB(1, 1, 1), HS_DIAGCROSS + 1}, false},
      {{BS_DIBPATTERNPT, DIB_RGB_COLORS, 0}, false},
      {{BS_PATTERN, 0, 0}, false},
      {{4, 0, 0}, false},
  };
  for (const Case& c : cases) {
    HBRUSH h = CreateBrushIndirect(&c.lb);
    EXPECT_EQ(h != nullptr, c.ok) << c.lb.lbStyle << " " << c.lb.lbHatch;
    if (!h) continue;
    LOGBRUSH back{};
    GetObject(h, sizeof(back), &back);
    EXPECT_EQ(back.lbStyle, c.lb.lbStyle);
    EXPECT_EQ(back.lbColor, c.lb.lbColor);
    // Only a hatched brush keeps its lbHatch. The solid row passes 99 there and must read back 0.
    EXPECT_EQ(back.lbHatch, c.lb.lbStyle == BS_HATCHED ? c.lb.lbHatch : 0);
    DeleteObject(h);
  }
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  // UnrealizeObject takes the brush above but refuses a pen.
  EXPECT_FALSE(UnrealizeObject(pen));
  DeleteObject(pen);
  DeleteObject(pattern);
}

TEST_F(Gdi, ExtCreatePenChecksItsStyle) {
  const LOGBRUSH solid{BS_SOLID, RGB(9, 8, 7), 0};
  const LOGBRUSH hatch{BS_HATCHED, RGB(9, 8, 7), HS_CROSS};
  // One zero among the dash lengths is accepted as long as another is not zero. An array of zeros
  // would give a pattern that never advances, and is refused.
  const DWORD dashes[] = {6, 0, 10};
  const DWORD zeros[] = {0, 0};
  // Accepted rows are read back in full; refused ones break one of the rules that tie style,
  // width, brush and entries together. A cosmetic pen has to be 1 wide with a solid brush, and
  // dash entries go with PS_USERSTYLE and with no other style here.
  struct Case {
    const char* what;
    DWORD style;
    DWORD width;
    const LOGBRUSH* brush;
    DWORD count;
    const DWORD* entries;
    bool ok;
  } cases[] = {
      {"geometric, flat caps, mitre joins", PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, 12, &solid, 0,
       nullptr, true},
      {"geometric, square caps, bevel joins, hatch", PS_GEOMETRIC | PS_DASH | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL, 3,
       &hatch, 0, nullptr, true},
      {"user style", PS_GEOMETRIC | PS_USERSTYLE, 4, &solid, 3, dashes, true},
      {"cosmetic alternate", PS_COSMETIC | PS_ALTERNATE, 1, &solid, 0, nullptr, true},
      {"cosmetic wider than 1", PS_COSMETIC | PS_SOLID, 2, &solid, 0, nullptr, false},
      {"cosmetic hatch", PS_COSMETIC | PS_SOLID, 1, &hatch, 0, nullptr, false},
      {"geometric alternate", PS_GEOMETRIC | PS_ALTERNATE, 1, &solid, 0, nullptr, false},
      {"user style without entries", PS_GEOMETRIC | PS_USERSTYLE, 4, &solid, 0, nullptr, false},
      {"user style of zeros", PS_GEOMETRIC | PS_USERSTYLE, 4, &solid, 2, zeros, false},
      {"entries without user style", PS_GEOMETRIC | PS_DASH, 4, &solid, 3, dashes, false},
      {"bit 20", PS_GEOMETRIC | PS_SOLID | (1u << 20), 4, &solid, 0, nullptr, false},
      {"bit 21", PS_GEOMETRIC | PS_SOLID | (1u << 21), 4, &solid, 0, nullptr, false},
      {"unknown end cap", PS_GEOMETRIC | 0x300, 4, &solid, 0, nullptr, false},
      {"unknown join", PS_GEOMETRIC | 0x3000, 4, &solid, 0, nullptr, false},
      {"no brush", PS_GEOMETRIC, 4, nullptr, 0, nullptr, false},
  };
  for (const Case& c : cases) {
    HPEN h = ExtCreatePen(c.style, c.width, c.brush, c.count, c.entries);
    EXPECT_EQ(h != nullptr, c.ok) << c.what;
    if (!h) continue;
    EXPECT_EQ(GetObjectType(h), OBJ_EXTPEN);
    const int size = GetObject(h, 0, nullptr);
    // The size counts the fixed part up to elpStyleEntry plus 4 bytes per entry. Three dashes add
    // 12 bytes, and a pen without entries is smaller than sizeof(EXTLOGPEN), which includes one.
    ASSERT_EQ(size, static_cast<int>(offsetof(EXTLOGPEN, elpStyleEntry) + c.count * sizeof(DWORD))) << c.what;
    // The buffer is larger than needed on purpose: GetObject must answer the pen's own size, not
    // the size of the buffer.
    std::vector<BYTE> buffer(sizeof(EXTLOGPEN) + 16 * sizeof(DWORD));
    ASSERT_EQ(GetObject(h, static_cast<int>(buffer.size()), buffer.data()), size);
    const auto* elp = reinterpret_cast<const EXTLOGPEN*>(buffer.data());
    EXPECT_EQ(elp->elpPenStyle, c.style) << c.what;
    EXPECT_EQ(elp->elpWidth, c.width);
    EXPECT_EQ(elp->elpBrushStyle, c.brush->lbStyle);
    EXPECT_EQ(elp->elpColor, c.brush->lbColor);
    // Must be an ASSERT, because the loop below indexes c.entries and the buffer by this count.
    ASSERT_EQ(elp->elpNumEntries, c.count);
    for (DWORD i = 0; i < c.count; ++i) EXPECT_EQ(elp->elpStyleEntry[i], c.entries[i]);
    DeleteObject(h);
  }

  // A geometric pen painted with a dither pattern keeps a copy of it.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[2];
    BYTE bits[32];
  } packed{{40, 8, 8, 1, 1, BI_RGB, 0, 0, 0, 0, 0}, {{0, 0, 0, 0}, {255, 255, 255, 0}}, {0xAA, 0, 0, 0, 0x55}};
  // With BS_DIBPATTERNPT the lbHatch field holds the address of the packed DIB, so packed has to
  // be alive when ExtCreatePen is called.
  const LOGBRUSH dither{BS_DIBPATTERNPT, DIB_RGB_COLORS, reinterpret_cast<ULONG_PTR>(&packed)};
  HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND, 5, &dither, 0, nullptr);
  ASSERT_NE(pen, nullptr);
  EXTLOGPEN elp{};
  ASSERT_GT(GetObject(pen, sizeof(elp), &elp), 0);
  EXPECT_EQ(elp.elpBrushStyle, BS_DIBPATTERNPT);
  ASSERT_NE(elp.elpHatch, 0u);
  // A different address shows that the pen points to its own copy, and the byte at offset 48,
  // after the header and two colours, shows that the copy has the pattern's first row.
  EXPECT_NE(elp.elpHatch, reinterpret_cast<ULONG_PTR>(&packed));
  EXPECT_EQ(reinterpret_cast<const BYTE*>(elp.elpHatch)[sizeof(BITMAPINFOHEADER) + 8], 0xAA);
  DeleteObject(pen);

  HPEN plain = CreatePen(PS_DASHDOT, 3, RGB(1, 2, 3));
  LOGPEN lp{};
  ASSERT_EQ(GetObject(plain, sizeof(lp), &lp), static_cast<int>(sizeof(LOGPEN)));
  EXPECT_EQ(lp.lopnStyle, PS_DASHDOT);
  EXPECT_EQ(lp.lopnWidth.x, 3);
  EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
  DeleteObject(plain);
  // CreatePen takes the simple styles only. User dashes and geometric pens need ExtCreatePen, so
  // both calls give null.
  EXPECT_EQ(CreatePen(PS_USERSTYLE, 1, 0), nullptr);
  EXPECT_EQ(CreatePen(PS_SOLID | PS_GEOMETRIC, 1, 0), nullptr);
}

// ---------------------------------------------------------------------------
// Paths.

class GdiPath : public Gdi {
 protected:
  void SetUp() override {
    // The base class counts the objects before the DC is made, and TearDown deletes the DC before
    // the base class counts again. In another order the fixture's own DC would upset the count.
    Gdi::SetUp();
    hdc_ = CreateCompatibleDC(nullptr);
  }
  void TearDown() override {
    DeleteDC(hdc_);
    Gdi::TearDown();
  }
  // Asks GetPath for the count with a size of 0, then fetches that many points. A result of -1,
  // when there is no finished path, becomes an empty vector. Reading leaves the path in the DC, so
  // a test may still turn it into a region or flatten it.
  std::vector<POINT> PathPoints(std::vector<BYTE>* types = nullptr) {
    const int n = GetPath(hdc_, nullptr, nullptr, 0);
    std::vector<POINT> points(n > 0 ? n : 0);
    std::vector<BYTE> t(points.size());
    if (n > 0) { EXPECT_EQ(GetPath(hdc_, points.data(), t.data(), n), n); }
    if (types) *types = t;
    return points;
  }
  HDC hdc_ = nullptr;
};

TEST_F(GdiPath, RectangularPathGivesTheRectangleRegion) {
  struct Case {
    RECT rc;
  } cases[] = {{{0, 0, 10, 10}}, {{-5, 3, 7, 4}}, {{100, 200, 4961, 7016}}};
  for (const Case& c : cases) {
    ASSERT_TRUE(BeginPath(hdc_));
    MoveToEx(hdc_, c.rc.left, c.rc.top, nullptr);
    const POINT pts[] = {{c.rc.right, c.rc.top}, {c.rc.right, c.rc.bottom}, {c.rc.left, c.rc.bottom}};
    // PolylineTo starts from the position MoveToEx set, so three points draw three sides and
    // CloseFigure adds the fourth, back to the first corner.
    ASSERT_TRUE(PolylineTo(hdc_, pts, 3));
    ASSERT_TRUE(CloseFigure(hdc_));
    ASSERT_TRUE(EndPath(hdc_));
    HRGN fromPath = PathToRegion(hdc_);
    ASSERT_NE(fromPath, nullptr);
    HRGN rect = CreateRectRgn(c.rc.left, c.rc.top, c.rc.right, c.rc.bottom);
    // A path through the corners must cover exactly the pixels CreateRectRgn covers for the same
    // numbers, with the right and bottom edges excluded. The second case is a single unit high,
    // where an error of one would lose the region.
    EXPECT_TRUE(EqualRgn(fromPath, rect));
    RECT box{};
    EXPECT_EQ(GetRgnBox(fromPath, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, c.rc.right);
    EXPECT_EQ(PathToRegion(hdc_), nullptr) << "the path was used up";
    DeleteObject(fromPath);
    DeleteObject(rect);
  }
}

TEST_F(GdiPath, FlattenedBeziersStayWithinOneUnit) {
  // The curves are an arch, one with control points far outside its ends, one that is a straight
  // line with a doubled control point, and one only a few units in size, where rounding weighs
  // most.
  struct Curve {
    POINT p[4];
  } curves[] = {
      {{{0, 0}, {0, 100}, {100, 100}, {100, 0}}},
      {{{10, 10}, {3000, -2000}, {-1000, 4000}, {2000, 2000}}},
      {{{0, 0}, {50, 0}, {50, 0}, {100, 0}}},
      {{{0, 0}, {7, 3}, {-2, 9}, {1, 1}}},
  };
  for (const Curve& c : curves) {
    ASSERT_TRUE(BeginPath(hdc_));
    MoveToEx(hdc_, c.p[0].x, c.p[0].y, nullptr);
    ASSERT_TRUE(PolyBezierTo(hdc_, c.p + 1, 3));
    ASSERT_TRUE(EndPath(hdc_));
    std::vector<BYTE> types;
    std::vector<POINT> points = PathPoints(&types);
    ASSERT_GE(points.size(), 2u);
    EXPECT_EQ(types[0], PT_MOVETO);
    // EndPath has flattened the curve already: no Bézier points remain, only lines after the first
    // move.
    for (size_t i = 1; i < types.size(); ++i) EXPECT_EQ(types[i], PT_LINETO);
    EXPECT_EQ(points.back().x, c.p[3].x);
    EXPECT_EQ(points.back().y, c.p[3].y);
    // Every point of the curve lies within one unit of the polyline.
    const auto bezier = [&](double t, int axis) {
      const double u = 1 - t;
      const auto v = [&](int k) { return static_cast<double>(axis ? c.p[k].y : c.p[k].x); };
      return u * u * u * v(0) + 3 * u * u * t * v(1) + 3 * u * t * t * v(2) + t * t * t * v(3);
    };
    // For each of 2001 points on the true curve, takes the distance to the nearest segment of the
    // polyline; worst is the largest of these. Sampling by t catches places where the polyline
    // cuts a corner, which comparing just the end points would miss.
    double worst = 0;
    for (int s = 0; s <= 2000; ++s) {
      const double t = s / 2000.0, x = bezier(t, 0), y = bezier(t, 1);
      double best = 1e300;
      for (size_t i = 0; i + 1 < points.size(); ++i) {
        const double ax = points[i].x, ay = points[i].y, bx = points[i + 1].x, by = points[i + 1].y;
        const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
        // k is where the point falls along the segment, 0 at its start and 1 at its end. A segment
        // of length zero would divide by zero, so k is 0 there. Clamping below keeps the nearest
        // point on the segment and off the line's extension.
        double k = len2 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0;
        k = std::fmin(1, std::fmax(0, k));
        best = std::fmin(best, std::hypot(ax + k * dx - x, ay + k * dy - y));
      }
      worst = std::fmax(worst, best);
    }
    EXPECT_LE(worst, 1.0);
    // PathPoints did not use the path up, so it is dropped here before the next curve begins.
    AbortPath(hdc_);
  }
  EXPECT_FALSE(PolyBezierTo(hdc_, curves[0].p, 2)) << "Bézier points come in threes";
}

// FlattenPath over a path EndPath has flattened already changes nothing: a
// path of lines keeps the points it was given, a flattened curve its lines.
TEST_F(GdiPath, FlattenPathLeavesAFlatPathAsItIs) {
  const auto same = [](const std::vector<POINT>& a, const std::vector<POINT>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const POINT& p, const POINT& q) {
             return p.x == q.x && p.y == q.y;
           });
  };
  ASSERT_TRUE(BeginPath(hdc_));
  MoveToEx(hdc_, 3, -4, nullptr);
  // Coordinates beyond 16 bits and close to the limits of 32 bits must come back exactly, so a
  // path made of lines can't pass through a narrower or rounded form.
  const POINT lines[] = {{70000, -4}, {70000, 90}, {-2000000000, 2000000000}};
  ASSERT_TRUE(PolylineTo(hdc_, lines, 3));
  ASSERT_TRUE(CloseFigure(hdc_));
  // Rectangle adds a closed figure of its own whose far corner is one unit inside the given one:
  // 30 and 40 become 29 and 39 in the expected points.
  ASSERT_TRUE(Rectangle(hdc_, 10, 20, 30, 40));
  ASSERT_TRUE(EndPath(hdc_));
  std::vector<BYTE> types;
  const std::vector<POINT> given = PathPoints(&types);
  const std::vector<POINT> want = {{3, -4}, {70000, -4}, {70000, 90}, {-2000000000, 2000000000},
                                   {10, 20}, {29, 20},   {29, 39},    {10, 39}};
  EXPECT_TRUE(same(given, want));
  // Eight points in two figures: each begins with a move, and the close flag sits on its last
  // line, with no extra point repeating the start.
  EXPECT_EQ(types, (std::vector<BYTE>{PT_MOVETO, PT_LINETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE, PT_MOVETO,
                                      PT_LINETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE}));
  ASSERT_TRUE(FlattenPath(hdc_));
  std::vector<BYTE> again;
  EXPECT_TRUE(same(PathPoints(&again), want));
  EXPECT_EQ(again, types);

  // Starting a new path replaces the finished one, so no AbortPath is needed in between.
  ASSERT_TRUE(BeginPath(hdc_));
  MoveToEx(hdc_, 0, 0, nullptr);
  const POINT curve[] = {{0, 100}, {100, 100}, {100, 0}};
  ASSERT_TRUE(PolyBezierTo(hdc_, curve, 3));
  ASSERT_TRUE(LineTo(hdc_, 50, -50));
  ASSERT_TRUE(EndPath(hdc_));
  const std::vector<POINT> flattened = PathPoints(&types);
  ASSERT_GT(flattened.size(), 8u);
  // Flattening twice shows that the result is stable: a second pass neither adds points nor moves
  // them through repeated rounding.
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_TRUE(FlattenPath(hdc_));
    EXPECT_TRUE(same(PathPoints(&again), flattened)) << pass;
    EXPECT_EQ(again, types) << pass;
  }
}

// An arc's points lie between whole units: after lines they are rounded as
// after a curve.
TEST_F(GdiPath, ArcPointsAreRoundedAfterLines) {
  const auto arcAfter = [&](bool curve) {
    EXPECT_TRUE(BeginPath(hdc_));
    MoveToEx(hdc_, 0, 0, nullptr);
    // The control points lie on the diagonal from (0, 0) to (5, 5), so the curve is the same
    // straight line LineTo draws. Both versions reach the arc from the same position, and the
    // points can be compared one by one.
    const POINT straight[] = {{1, 1}, {2, 2}, {5, 5}};
    if (curve) {
      EXPECT_TRUE(PolyBezierTo(hdc_, straight, 3));
    } else {
      EXPECT_TRUE(LineTo(hdc_, 5, 5));
    }
    // The box is 201 by 101, so its centre is at (100.5, 50.5) and the arc's points fall between
    // whole units. The arc runs from the right end over the top to the left end.
    EXPECT_TRUE(Arc(hdc_, 0, 0, 201, 101, 201, 50, 0, 50));
    EXPECT_TRUE(EndPath(hdc_));
    return PathPoints();
  };
  const std::vector<POINT> afterCurve = arcAfter(true), afterLine = arcAfter(false);
  ASSERT_GT(afterCurve.size(), 8u);
  ASSERT_EQ(afterLine.size(), afterCurve.size());
  for (size_t i = 0; i < afterLine.size(); ++i) {
    EXPECT_EQ(afterLine[i].x, afterCurve[i].x) << i;
    EXPECT_EQ(afterLine[i].y, afterCurve[i].y) << i;
  }
}

TEST_F(GdiPath, FiguresArcsAndFillModes) {
  // Two nested squares drawn the same way round: a hole in alternate mode,
  // none in winding mode.
  const auto squares = [&] {
    BeginPath(hdc_);
    // Draws 0 to 40 and then 10 to 30, both in the same direction. PathToRegion applies the fill
    // mode the DC has at that moment, so calling the lambda again after SetPolyFillMode gives the
    // other result.
    for (int s : {0, 10}) {
      const int a = s, b = 40 - s;
      MoveToEx(hdc_, a, a, nullptr);
      const POINT pts[] = {{b, a}, {b, b}, {a, b}};
      PolylineTo(hdc_, pts, 3);
      CloseFigure(hdc_);
    }
    EndPath(hdc_);
    return PathToRegion(hdc_);
  };
  EXPECT_EQ(GetPolyFillMode(hdc_), ALTERNATE);
  HRGN alternate = squares();
  // The centre (20, 20) is enclosed twice. Alternate mode counts two crossings, an even number,
  // and leaves it out; winding mode counts 2, which is not zero, and fills it. The point (5, 20)
  // is inside the outer square alone.
  EXPECT_FALSE(PtInRegion(alternate, 20, 20));
  EXPECT_TRUE(PtInRegion(alternate, 5, 20));
  EXPECT_EQ(SetPolyFillMode(hdc_, WINDING), ALTERNATE);
  HRGN winding = squares();
  EXPECT_TRUE(PtInRegion(winding, 20, 20));
  HRGN whole = CreateRectRgn(0, 0, 40, 40);
  EXPECT_TRUE(EqualRgn(winding, whole));
  // The ring is a full-width band above the hole, a left and a right piece beside it, and a
  // full-width band below: four rectangles.
  EXPECT_EQ(RegionRects(alternate).size(), 4u);

  // A whole ellipse (start and end on one radial) fills its box.
  BeginPath(hdc_);
  ASSERT_TRUE(Arc(hdc_, 0, 0, 200, 100, 200, 50, 200, 50));
  CloseFigure(hdc_);
  EndPath(hdc_);
  std::vector<BYTE> types;
  std::vector<POINT> points = PathPoints(&types);
  ASSERT_GT(points.size(), 16u);
  EXPECT_EQ(types[0], PT_MOVETO);
  EXPECT_EQ(points[0].x, 200);
  EXPECT_EQ(points[0].y, 50);
  EXPECT_EQ(types.back(), PT_LINETO | PT_CLOSEFIGURE);
  // Counter-clockwise on the page: from the right end up towards the top.
  EXPECT_LT(points[1].y, 50);
  HRGN ellipse = PathToRegion(hdc_);
  RECT box{};
  // A rounded outline needs many bands, so the region is complex. The box is allowed to be one
  // unit off on the checked sides, since the arc's points are rounded.
  EXPECT_EQ(GetRgnBox(ellipse, &box), COMPLEXREGION);
  EXPECT_LE(std::abs(box.left - 0), 1);
  EXPECT_LE(std::abs(box.right - 200), 1);
  EXPECT_LE(std::abs(box.bottom - 100), 1);
  EXPECT_TRUE(PtInRegion(ellipse, 100, 50));
  // The corner (3, 3) is in the box but not in the ellipse: (97/100)² + (47/50)² is about 1.82,
  // above 1.
  EXPECT_FALSE(PtInRegion(ellipse, 3, 3));

  // A quarter arc from the top radial to the left one.
  BeginPath(hdc_);
  Arc(hdc_, 0, 0, 100, 100, 50, 0, 0, 50);
  EndPath(hdc_);
  points = PathPoints();
  EXPECT_EQ(points.front().x, 50);
  EXPECT_EQ(points.front().y, 0);
  EXPECT_EQ(points.back().x, 0);
  EXPECT_EQ(points.back().y, 50);
  // A quarter of the circle bulges towards the corner (0, 0), so its points lie on or below the
  // chord x + y = 50, with one unit left for rounding. An arc going the long way round would pass
  // near (100, 50) and fail with 150.
  for (const POINT& p : points) EXPECT_LE(p.x + p.y, 51);

  // Outside a path lines only move the position; figures need a path.
  AbortPath(hdc_);
  EXPECT_FALSE(CloseFigure(hdc_));
  EXPECT_FALSE(EndPath(hdc_));
  EXPECT_TRUE(LineTo(hdc_, 7, 9));
  POINT pos{};
  GetCurrentPositionEx(hdc_, &pos);
  EXPECT_EQ(pos.x, 7);
  EXPECT_EQ(pos.y, 9);
  // The count of -1 tells a DC without a finished path from one whose path is empty.
  EXPECT_EQ(GetPath(hdc_, nullptr, nullptr, 0), -1);
  for (HRGN h : {alternate, winding, whole, ellipse}) DeleteObject(h);
}

// ---------------------------------------------------------------------------
// Regions.

TEST_F(Gdi, RegionDataRoundTrips) {
  // Regions are kept as bands from top to bottom, with rectangles from left to right in each. In
  // the overlap row the edges at y 5 and 10 cut the two squares into three bands, and in the
  // middle one 0 to 10 and 5 to 15 join into 0 to 15.
  struct Case {
    const char* what;
    std::vector<RECT> in;
    std::vector<RECT> bands;  // the canonical form GetRegionData answers
    int kind;
  } cases[] = {
      {"empty", {}, {}, NULLREGION},
      {"one", {{1, 2, 3, 4}}, {{1, 2, 3, 4}}, SIMPLEREGION},
      {"reversed corners", {{3, 4, 1, 2}}, {{1, 2, 3, 4}}, SIMPLEREGION},
      {"side by side merge", {{0, 0, 5, 5}, {5, 0, 9, 5}}, {{0, 0, 9, 5}}, SIMPLEREGION},
      {"stacked merge", {{0, 0, 5, 5}, {0, 5, 5, 9}}, {{0, 0, 5, 9}}, SIMPLEREGION},
      {"overlap",
       {{0, 0, 10, 10}, {5, 5, 15, 15}},
       {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}},
       COMPLEXREGION},
      {"two in a band", {{0, 0, 2, 2}, {4, 0, 6, 2}}, {{0, 0, 2, 2}, {4, 0, 6, 2}}, COMPLEXREGION},
      {"empty rectangles add nothing", {{0, 0, 0, 5}, {1, 1, 4, 1}, {2, 2, 3, 3}}, {{2, 2, 3, 3}}, SIMPLEREGION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BYTE> block(sizeof(RGNDATAHEADER) + c.in.size() * sizeof(RECT));
    // The bounding box is passed as zeros, yet the checks below expect the true one: it is worked
    // out from the rectangles, not taken from the caller.
    RGNDATAHEADER header{sizeof(RGNDATAHEADER), RDH_RECTANGLES, static_cast<DWORD>(c.in.size()),
                         static_cast<DWORD>(c.in.size() * sizeof(RECT)), {0, 0, 0, 0}};
    std::memcpy(block.data(), &header, sizeof(header));
    if (!c.in.empty()) std::memcpy(block.data() + sizeof(header), c.in.data(), c.in.size() * sizeof(RECT));
    HRGN hrgn = ExtCreateRegion(nullptr, static_cast<DWORD>(block.size()), reinterpret_cast<RGNDATA*>(block.data()));
    ASSERT_NE(hrgn, nullptr);
    std::vector<RECT> bands = RegionRects(hrgn);
    ASSERT_EQ(bands.size(), c.bands.size());
    for (size_t i = 0; i < bands.size(); ++i) {
      EXPECT_EQ(bands[i].left, c.bands[i].left) << i;
      EXPECT_EQ(bands[i].top, c.bands[i].top) << i;
      EXPECT_EQ(bands[i].right, c.bands[i].right) << i;
      EXPECT_EQ(bands[i].bottom, c.bands[i].bottom) << i;
    }
    RECT box{};
    // The kind follows from the merged bands, not from the input count: two touching rectangles
    // that merge into one make a simple region.
    EXPECT_EQ(GetRgnBox(hrgn, &box), c.kind);
    // The data read back makes the same region again.
    const DWORD size = GetRegionData(hrgn, 0, nullptr);
    std::vector<BYTE> data(size);
    ASSERT_EQ(GetRegionData(hrgn, size, reinterpret_cast<RGNDATA*>(data.data())), size);
    const auto* rdh = reinterpret_cast<const RGNDATAHEADER*>(data.data());
    EXPECT_EQ(rdh->nRgnSize, rdh->nCount * sizeof(RECT));
    EXPECT_EQ(rdh->rcBound.right, box.right);
    HRGN again = ExtCreateRegion(nullptr, size, reinterpret_cast<RGNDATA*>(data.data()));
    EXPECT_TRUE(EqualRgn(hrgn, again));
    // A buffer one byte short gets 0 and no partial data. An empty region is left out, since its
    // data is just the header.
    if (size > sizeof(RGNDATAHEADER)) { EXPECT_EQ(GetRegionData(hrgn, size - 1, reinterpret_cast<RGNDATA*>(data.data())), 0u); }
    DeleteObject(again);
    DeleteObject(hrgn);
  }
}

TEST_F(Gdi, RegionOffsetsAndRefusals) {
  HRGN hrgn = CreateRectRgn(10, 20, 30, 40);
  // Moving 10, 20, 30, 40 by (-10, 5) gives 0, 25, 20, 45.
  EXPECT_EQ(OffsetRgn(hrgn, -10, 5), SIMPLEREGION);
  RECT box{};
  GetRgnBox(hrgn, &box);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top, 25);
  EXPECT_EQ(box.bottom, 45);
  EXPECT_EQ(OffsetRgn(hrgn, 0x7FFFFFFF, 0), ERROR) << "no coordinate leaves 32 bits";
  // The right edge, 20, would pass the largest 32-bit value. The refused move must leave the
  // region as it was, which the unchanged left edge shows.
  GetRgnBox(hrgn, &box);
  EXPECT_EQ(box.left, 0);
  EXPECT_TRUE(PtInRegion(hrgn, 0, 25));
  // The point (20, 45) is the excluded right and bottom corner.
  EXPECT_FALSE(PtInRegion(hrgn, 20, 45));
  DeleteObject(hrgn);

  struct {
    // The header is 32 bytes and each RECT is 16, so nRgnSize is 32 for the two rectangles and the
    // whole block is 64 bytes.
    RGNDATAHEADER rdh;
    RECT rc[2];
  } data{{32, RDH_RECTANGLES, 2, 32, {0, 0, 0, 0}}, {{0, 0, 1, 1}, {2, 2, 3, 3}}};
  const XFORM identity{1, 0, 0, 1, 0, 0};
  const XFORM scale{2, 0, 0, 2, 0, 0};
  HRGN ok = ExtCreateRegion(&identity, sizeof(data), reinterpret_cast<RGNDATA*>(&data));
  EXPECT_NE(ok, nullptr);
  DeleteObject(ok);
  // A null or identity transform is accepted; one that scales is refused, not ignored, so a caller
  // can't get an unscaled region by mistake.
  EXPECT_EQ(ExtCreateRegion(&scale, sizeof(data), reinterpret_cast<RGNDATA*>(&data)), nullptr);
  EXPECT_EQ(ExtCreateRegion(nullptr, sizeof(data) - 1, reinterpret_cast<RGNDATA*>(&data)), nullptr);
  data.rdh.nCount = 0x10000001;  // 16 x count wraps in 32 bits
  // Wrapped, the size would be 16 bytes and seem to fit in the block, so the check must hold for
  // the full product.
  EXPECT_EQ(ExtCreateRegion(nullptr, sizeof(data), reinterpret_cast<RGNDATA*>(&data)), nullptr);
  // The count is made good again so that the type is the only thing left to refuse.
  data.rdh.nCount = 2;
  data.rdh.iType = 2;
  EXPECT_EQ(ExtCreateRegion(nullptr, sizeof(data), reinterpret_cast<RGNDATA*>(&data)), nullptr);
  EXPECT_EQ(ExtCreateRegion(nullptr, sizeof(data), nullptr), nullptr);
  EXPECT_EQ(GetRgnBox(nullptr, &box), ERROR);
}

// ---------------------------------------------------------------------------
// Fonts.

TEST_F(Gdi, FontsKeepTheirArguments) {
  // Height, width, escapement and orientation get four different numbers, so two swapped arguments
  // would show up in the read-back below.
  HFONT w = CreateFontW(-24, 10, 900, 450, FW_SEMIBOLD, TRUE, TRUE, FALSE, 128, 3, 2, 5, 0x31,
                        u"A face name longer than thirty-one characters");
  ASSERT_NE(w, nullptr);
  LOGFONTW lf{};
  ASSERT_EQ(GetObject(w, sizeof(lf), &lf), static_cast<int>(sizeof(LOGFONTW)));
  EXPECT_EQ(lf.lfHeight, -24);
  EXPECT_EQ(lf.lfWidth, 10);
  EXPECT_EQ(lf.lfEscapement, 900);
  EXPECT_EQ(lf.lfOrientation, 450);
  EXPECT_EQ(lf.lfWeight, FW_SEMIBOLD);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(lf.lfUnderline, 1);
  EXPECT_EQ(lf.lfStrikeOut, 0);
  EXPECT_EQ(lf.lfCharSet, 128);
  EXPECT_EQ(lf.lfOutPrecision, 3);
  EXPECT_EQ(lf.lfClipPrecision, 2);
  EXPECT_EQ(lf.lfQuality, 5);
  EXPECT_EQ(lf.lfPitchAndFamily, 0x31);
  EXPECT_EQ(std::u16string(lf.lfFaceName), u"A face name longer than thirty-");  // 31 characters and the end

  HFONT a = CreateFontA(12, 0, 0, 0, FW_BOLD, 0, 0, 1, 0, 0, 0, 0, 0, "Courier New");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(GetObject(a, sizeof(lf), &lf), static_cast<int>(sizeof(LOGFONTW)));
  // The narrow name is widened when the font is made, so one font can be read back in either form:
  // GetObject gives a LOGFONTW and GetObjectA a LOGFONTA.
  EXPECT_EQ(std::u16string(lf.lfFaceName), u"Courier New");
  EXPECT_EQ(lf.lfStrikeOut, 1);
  LOGFONTA lfa{};
  ASSERT_EQ(GetObjectA(a, sizeof(lfa), &lfa), static_cast<int>(sizeof(LOGFONTA)));
  EXPECT_STREQ(lfa.lfFaceName, "Courier New");
  EXPECT_EQ(lfa.lfWeight, FW_BOLD);
  // One byte less than a LOGFONTW is refused outright, unlike a bitmap, which also answers the
  // shorter BITMAP.
  EXPECT_EQ(GetObject(a, sizeof(lf) - 1, &lf), 0);
  DeleteObject(a);
  DeleteObject(w);
}

// ---------------------------------------------------------------------------
// Global memory.

TEST(GlobalMemory, BlocksAboveTheLimitAreRefused) {
  EXPECT_EQ(zv::gdi::GlobalBlockLimit(), static_cast<SIZE_T>(48 * 1024 * 1024));
  {
    // A 600 dpi A4 page: in colour (24 bits) above the default limit, in grey below.
    const SIZE_T colour = SIZE_T{DibStride(4961, 24)} * 7016;
    // In numbers, colour is 14884 x 7016 = 104426144 bytes and grey 4964 x 7016 = 34827424,
    // against a limit of 50331648. The stride is widened to SIZE_T before it is multiplied.
    const SIZE_T grey = SIZE_T{DibStride(4961, 8)} * 7016;
    // Clears the error first, so the code read afterwards must come from the refused allocation.
    SetLastError(0);
    EXPECT_EQ(GlobalAlloc(GMEM_FIXED, colour), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    HGLOBAL page = GlobalAlloc(GMEM_FIXED, grey);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(GlobalSize(page), grey);
    EXPECT_EQ(GlobalFree(page), nullptr);
  }
  // From here the limit is 1000 bytes. It is inclusive: 1001 is refused and 1000 is granted.
  zv::settings::ScopedSetting limit(zv::gdi::kGlobalBlockLimitSetting, "1000");
  EXPECT_EQ(GlobalAlloc(GPTR, 1001), nullptr);
  HGLOBAL block = GlobalAlloc(GPTR, 1000);
  ASSERT_NE(block, nullptr);
  const std::vector<BYTE> zero(1000, 0);
  EXPECT_EQ(std::memcmp(block, zero.data(), zero.size()), 0);
  // The block is fixed, so its handle is its address and locking returns the same value.
  EXPECT_EQ(GlobalLock(block), block);
  EXPECT_EQ(GlobalFree(block), nullptr);
  int local = 0;
  // GlobalFree answers null on success and gives the handle back on failure, so the address of a
  // local variable must come back unchanged and untouched.
  EXPECT_EQ(GlobalFree(&local), &local) << "not a block of GlobalAlloc";
  EXPECT_EQ(GlobalSize(&local), 0u);
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

// A locked block leads back to its handle, which unlocks and frees it.
TEST(GlobalMemory, LockedMemoryLeadsBackToItsBlock) {
  // For a moveable block the handle need not be the address of the memory, so GlobalHandle is the
  // way back from a pointer.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 64);
  ASSERT_NE(block, nullptr);
  LPVOID p = GlobalLock(block);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GlobalHandle(p), block);
  GlobalUnlock(GlobalHandle(p));
  // The pointer still leads to the block after the unlock, which lets a caller that kept only the
  // pointer free it.
  EXPECT_EQ(GlobalFree(GlobalHandle(p)), nullptr);
  SetLastError(0);
  // The pointer is now just a number to look up, not memory to read. Its block has gone, so the
  // lookup fails with an error code instead of giving a stale handle.
  EXPECT_EQ(GlobalHandle(p), nullptr) << "freed";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  int local = 0;
  EXPECT_EQ(GlobalHandle(&local), nullptr);
  EXPECT_EQ(GlobalHandle(nullptr), nullptr);
}

}  // namespace
