/*
 * Makes the fonts, pens and shading brushes of the editor, draws boxes, frames and scaled text,
 * turns bitmaps into dithered black and white, and computes the bounds of rotated rectangles. All
 * instances share one static KitState: the first one loads the shade cells from the resource
 * bitmaps and reads the system version. DitherToMono replaces those cells with ones painted by
 * CreateFillBrush whenever it is called with another fraction, then picks a cell by each pixel's
 * brightness.
 */
#include "imageedit/draw_kit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/version.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/wingdi_text.h"

namespace {

using Cell = std::array<uint8_t, CCPEDrawKit::kCellSize * CCPEDrawKit::kCellSize>;

// Shared by all instances. A scale or repeat of -1 means that no dither table has been built yet,
// so the first DitherToMono call with a real fraction builds one.
struct KitState {
  int instances = 0;
  std::array<Cell, CCPEDrawKit::kShadeCells> cells{};
  double scale = -1.0;
  int repeat = -1;
  OSVERSIONINFOA version{};
};

KitState& Kit() {
  static KitState state;
  return state;
}

// Dot pitches in pixels, indexed by the whole part of the fraction; 0 selects the resource bitmap
// instead. The others are even, so half a pitch is a whole number of pixels.
constexpr int kPitches[] = {0, 8, 12, 14, 16, 18};

// Reads a 64 x 64 bitmap as one byte a pixel (8-bit palette indexes).
bool ReadCell(HBITMAP bitmap, Cell* cell) {
  // GetDIBits writes a colour table behind the header for 8-bit output, so room for 256 entries
  // must follow it.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = CCPEDrawKit::kCellSize;
  info.header.biHeight = CCPEDrawKit::kCellSize;
  info.header.biPlanes = 1;
  info.header.biBitCount = 8;
  info.header.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  if (!screen) return false;
  // A row of 64 one-byte pixels is already a multiple of four bytes, so there is no padding and
  // the rows fit the cell exactly. The positive height makes them bottom-up, the same order
  // DitherToMono uses for its picture.
  const int lines = GetDIBits(screen, bitmap, 0, CCPEDrawKit::kCellSize, cell->data(),
                              reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (lines != CCPEDrawKit::kCellSize) return false;
  // A light pixel sets the cell's byte, a dark one clears it.
  for (uint8_t& v : *cell) {
    const RGBQUAD& c = info.colours[v];
    // The three channels must sum to at least 384: a grey of 128 gives 384 / 96 = 4 and sets the
    // byte, a grey of 127 gives 381 / 96 = 3 and clears it.
    v = (c.rgbBlue + c.rgbGreen + c.rgbRed) / 96 >= 4 ? 1 : 0;
  }
  return true;
}

// A pattern brush of the bitmap (whose bits the brush copies); the bitmap
// is deleted.
HBRUSH PatternBrushOf(HBITMAP bitmap) {
  LOGBRUSH lb{};
  lb.lbStyle = BS_PATTERN;
  lb.lbHatch = reinterpret_cast<ULONG_PTR>(bitmap);
  HBRUSH brush = CreateBrushIndirect(&lb);
  DeleteObject(bitmap);
  return brush;
}

// Truncates toward zero, as the integer conversion does.
int Trunc(double v) { return static_cast<int>(v); }

}  // namespace

CCPEDrawKit::CCPEDrawKit() {
  KitState& k = Kit();
  // Only the instance that raises the count from 0 loads the shared data, so keeping one instance
  // alive over a longer job avoids repeated loading.
  if (k.instances++ != 0) return;
  for (int i = 0; i < kShadeCells; ++i) {
    // Cell i is the picture of fill type 7 - i: CreateFillBrush loads bitmap 153 + type, and 153 +
    // (7 - i) = 160 - i. A higher cell therefore stands for a lighter shade.
    HBITMAP bitmap = LoadBitmap(static_cast<UINT>(160 - i));
    if (!bitmap) continue;
    if (!ReadCell(bitmap, &k.cells[static_cast<size_t>(i)])) k.cells[static_cast<size_t>(i)].fill(0);
    DeleteObject(bitmap);
  }
  k.version = OSVERSIONINFOA{};
  // GetVersionExA fails unless the structure's size is filled in first.
  k.version.dwOSVersionInfoSize = sizeof k.version;
  GetVersionExA(&k.version);
}

// Only the count drops; the cells and the version stay in the static state.
CCPEDrawKit::~CCPEDrawKit() { --Kit().instances; }

int CCPEDrawKit::InstanceCount() { return Kit().instances; }
const Cell& CCPEDrawKit::ShadeCell(int i) { return Kit().cells[static_cast<size_t>(std::clamp(i, 0, 7))]; }
double CCPEDrawKit::ShadeScale() { return Kit().scale; }
int CCPEDrawKit::ShadeRepeat() { return Kit().repeat; }

bool CCPEDrawKit::CanRotate() {
  const OSVERSIONINFOA& v = Kit().version;
  return v.dwMajorVersion >= 5 && v.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

// The size is in tenths of a point, and the caller owns the font returned. Without a screen DC it
// assumes 96 dpi and character set 0.
HFONT CCPEDrawKit::CreateFont(const char* face, int sizeTenths, bool bold, bool italic, bool underline,
                              double weightFactor) {
  HDC screen = GetDC(nullptr);
  int dpi = 96;
  BYTE charset = 0;
  if (screen) {
    dpi = GetDeviceCaps(screen, LOGPIXELSY);
    TEXTMETRICA tm{};
    if (GetTextMetricsA(screen, &tm)) charset = tm.tmCharSet;
    ReleaseDC(nullptr, screen);
  }
  // An inch has 720 tenths of a point: a size of 120 at 96 dpi gives 120 * 96 / 720 = 16. The
  // minus sign asks for the height of the characters rather than of the whole line cell.
  const int height = -MulDiv(sizeTenths, dpi, 720);
  const int weight = static_cast<int>(weightFactor * (bold ? 700 : 400));
  char name[32] = {};
  // Copies at most 31 characters into the zeroed array, so the name stays terminated; longer face
  // names are cut.
  if (face) std::strncpy(name, face, sizeof name - 1);
  return CreateFontA(height, 0, 0, 0, weight, italic ? 1 : 0, underline ? 1 : 0, 0, charset, 0, 0, 0, 0, name);
}

// A plain CreatePen draws dashed styles only at a width of one pixel, so styles other than 0 use a
// geometric pen, which keeps its pattern at larger widths. Flat caps stop each dash at its own
// end.
HPEN CCPEDrawKit::CreatePen(int style, int width, COLORREF colour) {
  if (style == 0) return ::CreatePen(PS_SOLID, width, colour);
  LOGBRUSH brush{};
  brush.lbStyle = BS_SOLID;
  brush.lbColor = colour;
  return ExtCreatePen(PS_GEOMETRIC | static_cast<DWORD>(style) | PS_JOIN_MITER | PS_ENDCAP_FLAT,
                      static_cast<DWORD>(std::max(width, 0)), &brush, 0, nullptr);
}

// Types 1 to 6 run from light to dark. Writes repeat, the pattern's period in pixels, only for
// patterned fills and leaves it alone for solid or empty ones. The caller deletes the brush; the
// stock brush returned for unknown types is not harmed by that.
HBRUSH CCPEDrawKit::CreateFillBrush(int type, double fraction, int* repeat) {
  if (type == kFillBlack) return CreateSolidBrush(RGB(0, 0, 0));
  if (type == kFillWhite) return CreateSolidBrush(RGB(255, 255, 255));
  if (type < 1 || type > 6) return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  // The cap comes before the truncation so that a huge fraction cannot overflow the conversion. A
  // fraction of 2.7 gives index 2 and pitch 12; anything below 1 gives index 0, the resource
  // pattern.
  const int index = std::clamp(Trunc(std::min(fraction, 5.0)), 0, 5);
  const int e = kPitches[index];
  if (e == 0) {
    if (repeat) *repeat = 32;
    HBITMAP pattern = LoadBitmap(static_cast<UINT>(153 + type));
    if (!pattern) return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    return PatternBrushOf(pattern);
  }
  // A dot screen of pitch e.
  const int f = e / 2;
  const int g = f - 1;
  const int h = g / 3;
  // The dot's diameter. Pitch 12 gives f = 6, g = 5 and h = 1: types 1 and 6 get dots of 1, types
  // 2 and 5 dots of 3, types 3 and 4 dots of 5. From type 4 on the dots are white on black, so
  // shrinking dots darken the fill.
  int d = g;
  if (type == 1 || type == 6) d = h;
  if (type == 2 || type == 5) d = Trunc(g / 3.0 * 2.0);
  const bool blackDots = type <= 3;
  const COLORREF dot = blackDots ? RGB(0, 0, 0) : RGB(255, 255, 255);
  const COLORREF back = blackDots ? RGB(255, 255, 255) : RGB(0, 0, 0);
  if (repeat) *repeat = 2 * e;
  HDC screen = GetDC(nullptr);
  if (!screen) return nullptr;
  // The side is four whole pitches, so copies of the tile join without a seam.
  const int size = 4 * e;
  HBITMAP bitmap = CreateCompatibleBitmap(screen, size, size);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  if (!bitmap || !dc) {
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
    return nullptr;
  }
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HBRUSH backBrush = CreateSolidBrush(back);
  const RECT all{0, 0, size, size};
  FillRect(dc, &all, backBrush);
  DeleteObject(backBrush);
  HBRUSH dotBrush = CreateSolidBrush(dot);
  HPEN dotPen = ::CreatePen(PS_SOLID, 1, dot);
  HGDIOBJ oldBrush = SelectObject(dc, dotBrush);
  HGDIOBJ oldPen = SelectObject(dc, dotPen);
  for (int y = 0; y < size; y += f) {
    for (int x = 0; x < size; x += f) {
      // Two grids of dots, the second shifted by half a pitch both ways. At pitch 12 the points
      // (0,0) and (6,6) get a dot, while (6,0) and (0,6) do not.
      const bool onGrid = x % e == 0 && y % e == 0;
      const bool onHalf = x % e == f && y % e == f;
      if (!onGrid && !onHalf) continue;
      if (d < 2) {
        SetPixel(dc, x, y, dot);
      } else if (d <= 3) {
        const RECT r{x, y, x + d, y + d};
        FillRect(dc, &r, dotBrush);
      } else {
        Ellipse(dc, x, y, x + d, y + d);
      }
    }
  }
  // GDI does not delete a pen or brush that is still selected into a DC, so the old objects go
  // back first.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(dotPen);
  DeleteObject(dotBrush);
  // The bitmap has to leave the DC before PatternBrushOf builds the brush from it and deletes it.
  SelectObject(dc, oldBitmap);
  DeleteDC(dc);
  return PatternBrushOf(bitmap);
}

void CCPEDrawKit::FillBox(HDC dc, int x, int y, int width, int height, HBRUSH brush) {
  // The brush's pattern keeps its place on the DC's brush origin.
  const RECT box{x, y, x + width, y + height};
  FillRect(dc, &box, brush);
}

void CCPEDrawKit::DrawFrame3D(HDC dc, int x, int y, int width, int height, HBRUSH topLeft, HBRUSH bottomRight) {
  const int right = x + width;
  const int bottom = y + height;
  // The top and left edges stop one pixel short, so the top right and bottom left corners take the
  // bottomRight brush. With x = 0 and width = 10 the top line covers columns 0 to 8 and the right
  // edge column 9.
  const RECT top{x, y, right - 1, y + 1};
  const RECT left{x, y, x + 1, bottom - 1};
  const RECT rightEdge{right - 1, y, right, bottom};
  const RECT bottomEdge{x, bottom - 1, right, bottom};
  for (const RECT& r : {top, left}) FillBox(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, topLeft);
  for (const RECT& r : {rightEdge, bottomEdge})
    FillBox(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, bottomRight);
}

// Takes the rectangle in unscaled units, lays the text out in scaled pixels and writes the
// rectangle back unscaled, so a format with DT_CALCRECT returns the measured size.
void CCPEDrawKit::DrawTextBox(HDC dc, RECT* rect, const char* text, UINT format, bool multiLine, double scale) {
  if (!dc || !rect || !text || !*text || rect->right == rect->left || rect->bottom == rect->top) return;
  // The scale is a divisor below; this form of the test also turns away NaN.
  if (!(scale > 0) || !std::isfinite(scale)) return;
  const int length = static_cast<int>(strnlen(text, kTextLimit));
  RECT r{Trunc(rect->left * scale), Trunc(rect->top * scale), Trunc(rect->right * scale),
         Trunc(rect->bottom * scale)};
  // Margins of 2 pixels left and right: the text is laid out inside them
  // and the rectangle reported with them.
  r.left += 2;
  r.right -= 2;
  const UINT flags = format | DT_END_ELLIPSIS | DT_NOPREFIX | (multiLine ? DT_WORDBREAK : DT_SINGLELINE);
  DrawTextA(dc, text, length, &r, flags);
  r.left -= 2;
  r.right += 2;
  // Truncation both ways can move an edge even when the layout changed nothing: at scale 0.5 a
  // left of 101 becomes 50 and comes back as 100.
  rect->left = Trunc(r.left / scale);
  rect->top = Trunc(r.top / scale);
  rect->right = Trunc(r.right / scale);
  rect->bottom = Trunc(r.bottom / scale);
}

// Returns a new one-bit bitmap that the caller must delete, or null on failure; the source bitmap
// is left as it was.
HBITMAP CCPEDrawKit::DitherToMono(HDC dc, HBITMAP bitmap, double fraction) {
  if (!bitmap) return nullptr;
  BITMAP info{};
  if (GetObjectW(bitmap, sizeof info, &info) != static_cast<int>(sizeof info) || info.bmWidth <= 0 ||
      info.bmHeight <= 0)
    return nullptr;
  const int width = info.bmWidth;
  const int height = info.bmHeight;
  HBITMAP mono = CreateBitmap(width, height, 1, 1, nullptr);
  if (!mono) return nullptr;
  // A bitmap that already has one bit per pixel needs no dithering and is copied as it is.
  if (info.bmPlanes == 1 && info.bmBitsPixel == 1) {
    HDC from = CreateCompatibleDC(dc);
    HDC to = CreateCompatibleDC(dc);
    HGDIOBJ oldFrom = SelectObject(from, bitmap);
    HGDIOBJ oldTo = SelectObject(to, mono);
    const BOOL ok = BitBlt(to, 0, 0, width, height, from, 0, 0, SRCCOPY);
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
    if (!ok) {
      DeleteObject(mono);
      return nullptr;
    }
    return mono;
  }
  KitState& k = Kit();
  // Building the table paints and reads every cell, so it is kept until a call brings a different
  // fraction.
  if (fraction != k.scale) {
    // The table of this fraction: cell k is the fill of type 7 - k.
    HDC cellDc = CreateCompatibleDC(dc);
    for (int c = 0; c < kShadeCells; ++c) {
      HBITMAP cell = CreateBitmap(kCellSize, kCellSize, 1, 1, nullptr);
      HGDIOBJ old = SelectObject(cellDc, cell);
      int repeat = 0;  // solid fills report none
      HBRUSH brush = CreateFillBrush(7 - c, fraction, &repeat);
      FillBox(cellDc, 0, 0, kCellSize, kCellSize, brush);
      DeleteObject(brush);
      // GetDIBits requires a bitmap that is not selected into a DC, so the cell is released before
      // ReadCell.
      SelectObject(cellDc, old);
      if (repeat > 0) k.repeat = repeat;
      Cell& out = k.cells[static_cast<size_t>(c)];
      // Clearing first means that a cell whose read fails right away counts as all dark instead of
      // keeping the previous fraction's pattern.
      out.fill(0);
      ReadCell(cell, &out);
      DeleteObject(cell);
    }
    DeleteDC(cellDc);
    k.scale = fraction;
  }
  // Used as a divisor below, and it starts at -1, so it must be at least 1; the upper bound keeps
  // the lookup inside a cell.
  const int repeat = std::clamp(k.repeat, 1, kCellSize);
  // The pixels in the bitmap's own format, bottom-up, the height rounded up
  // to whole blocks of 32 lines.
  const int bits = info.bmBitsPixel;
  // A height of 100 gives 128 lines, and an exact multiple gets a further block: 64 gives 96.
  const int lines = (height / 32 + 1) * 32;
  // DIB rows are padded to four bytes: 10 pixels of 24 bits are 240 bits, and (240 + 31) / 32 * 4
  // = 32 bytes.
  const size_t stride = ((static_cast<size_t>(width) * static_cast<size_t>(bits) + 31) / 32) * 4;
  std::vector<BYTE> pixels(stride * static_cast<size_t>(lines));
  std::vector<BYTE> infoBlock(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto* bmi = reinterpret_cast<BITMAPINFO*>(infoBlock.data());
  bmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi->bmiHeader.biWidth = width;
  bmi->bmiHeader.biHeight = lines;
  bmi->bmiHeader.biPlanes = 1;
  bmi->bmiHeader.biBitCount = static_cast<WORD>(bits);
  bmi->bmiHeader.biCompression = BI_RGB;
  if (GetDIBits(dc, bitmap, 0, static_cast<UINT>(lines), pixels.data(), bmi, DIB_RGB_COLORS) == 0) {
    DeleteObject(mono);
    return nullptr;
  }
  const RGBQUAD* palette = bmi->bmiColors;
  // An 8-bit pixel can only be written as a palette index, so the lightest and darkest entries
  // serve as white and black. On a tie the lower index stays.
  int brightest = 0;
  int darkest = 0;
  if (bits == 8) {
    for (int i = 1; i < 256; ++i) {
      const int sum = palette[i].rgbBlue + palette[i].rgbGreen + palette[i].rgbRed;
      const auto sumOf = [&](int j) { return palette[j].rgbBlue + palette[j].rgbGreen + palette[j].rgbRed; };
      if (sum > sumOf(brightest)) brightest = i;
      if (sum < sumOf(darkest)) darkest = i;
    }
  }
  for (int row = 0; row < lines; ++row) {
    BYTE* line = pixels.data() + stride * static_cast<size_t>(row);
    for (int col = 0; col < width; ++col) {
      int level = 0;
      BYTE* p = nullptr;
      switch (bits) {
        case 8:
          p = line + col;
          level = (palette[*p].rgbBlue + palette[*p].rgbGreen + palette[*p].rgbRed) / 96;
          break;
        case 16: {
          p = line + col * 2;
          const int v = p[0] | (p[1] << 8);
          level = (((v >> 11) & 31) + ((v >> 6) & 31) + (v & 31)) / 12;
          break;
        }
        case 24:
        case 32:
          p = line + col * (bits / 8);
          level = (p[0] + p[1] + p[2]) / 96;
          break;
        default:
          break;
      }
      // Other depths, such as 4 bits, leave p null; their pixels stay unscreened and SetDIBits
      // alone reduces them to two colours.
      if (!p) continue;
      level = std::clamp(level, 0, 7);
      // The pattern must wrap at its own period, not at the cell's edge, because 64 need not be a
      // multiple of it. With a repeat of 24, row 30 and column 50 read entry 6 * 64 + 2 = 386 of
      // the level's cell.
      const bool set = k.cells[static_cast<size_t>(level)][static_cast<size_t>((row % repeat) * kCellSize + col % repeat)] != 0;
      switch (bits) {
        case 8: *p = static_cast<BYTE>(set ? brightest : darkest); break;
        case 16: p[0] = p[1] = set ? 0xFF : 0; break;
        default: p[0] = p[1] = p[2] = set ? 0xFF : 0; break;
      }
    }
  }
  if (SetDIBits(dc, mono, 0, static_cast<UINT>(lines), pixels.data(), bmi, DIB_RGB_COLORS) == 0) {
    DeleteObject(mono);
    return nullptr;
  }
  return mono;
}

// Replaces the rectangle by the upright box around it after a turn about its own centre, clockwise
// where y grows downward. {0, 0, 100, 40} turned by 90 degrees becomes {30, -30, 70, 70}.
void CCPEDrawKit::RotateBounds(RECT* rect, double angle) {
  const double a = std::fmod(angle, 360.0) * 3.141592653589793 / 180.0;
  const double c = std::cos(a);
  const double s = std::sin(a);
  const int cx = rect->left + (rect->right - rect->left) / 2;
  const int cy = rect->top + (rect->bottom - rect->top) / 2;
  // Turning about the origin would move the centre; tx and ty bring it back, so each corner needs
  // just one turn and one shift.
  const int tx = Trunc(cx - (cx * c - cy * s));
  const int ty = Trunc(cy - (cx * s + cy * c));
  const POINT corners[4] = {{rect->left, rect->top}, {rect->right, rect->top}, {rect->right, rect->bottom},
                            {rect->left, rect->bottom}};
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (int i = 0; i < 4; ++i) {
    const int x = Trunc(corners[i].x * c - corners[i].y * s + tx);
    const int y = Trunc(corners[i].x * s + corners[i].y * c + ty);
    // The first corner sets all four limits, so the zeros they start with never count as a point.
    if (i == 0 || x < minX) minX = x;
    if (i == 0 || x > maxX) maxX = x;
    if (i == 0 || y < minY) minY = y;
    if (i == 0 || y > maxY) maxY = y;
  }
  *rect = RECT{minX, minY, maxX, maxY};
}

void CCPEDrawKit::RotateRectAbout(RECT* rect, double angle, POINT pivot) {
  const double a = std::fmod(angle, 360.0) * 3.141592653589793 / 180.0;
  const double c = std::cos(a);
  const double s = std::sin(a);
  const int tx = Trunc(pivot.x - (pivot.x * c - pivot.y * s));
  const int ty = Trunc(pivot.y - (pivot.x * s + pivot.y * c));
  auto map = [&](int x, int y) {
    return POINT{Trunc(x * c - y * s + tx), Trunc(x * s + y * c + ty)};
  };
  const POINT a1 = map(rect->left, rect->top);
  // Two opposite corners are enough to carry the centre around the pivot. The turn may put right
  // before left or bottom before top; the minimum and maximum search in RotateBounds restores the
  // order.
  const POINT b1 = map(rect->right, rect->bottom);
  *rect = RECT{a1.x, a1.y, b1.x, b1.y};
  // A second turn, now about the moved rectangle's own centre. At 90 degrees the corner mapping
  // has swapped width and height, and this step swaps them back.
  RotateBounds(rect, angle);
}
