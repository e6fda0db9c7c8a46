// The drawing toolkit every editor object, window and bar derives from: the
// font, pen and fill-brush makers, the shade table that turns images into
// black and white, the text box, box fill and 3-D frame painters and the
// bounds of turned rectangles. Coordinates are device pixels. The shade
// table, its scale and the system version are shared by the instances of
// the process (unguarded: one editor call at a time).
#pragma once

#include <array>
#include <cstdint>

#include "imageedit/res_lib.h"
#include "platform/types.h"

// Fill types of the objects' pattern index.
enum CPEFillType : int {
  kFillWhite = 0,  // 1 to 6: shades from light to dark
  kFillBlack = 7,
  kFillNone = 8,
};

class CCPEDrawKit : public CCPEResLib {
 public:
  static constexpr int kShadeCells = 8;
  static constexpr int kCellSize = 64;
  static constexpr int kTextLimit = 8192;

  CCPEDrawKit();
  ~CCPEDrawKit() override;

  // sizeTenths: tenths of a point; the weight is weightFactor x 700 (bold)
  // or x 400, truncated.
  static HFONT CreateFont(const char* face, int sizeTenths, bool bold, bool italic, bool underline,
                          double weightFactor);
  // Style 0: a plain solid pen; else a geometric pen of that style with
  // mitred joins and flat ends.
  static HPEN CreatePen(int style, int width, COLORREF colour);
  // A brush of the fill type at the zoom fraction; *repeat receives the
  // pattern's repeat in pixels. Type 8 (and an unknown type) is the stock
  // null brush.
  static HBRUSH CreateFillBrush(int type, double fraction, int* repeat = nullptr);
  static void FillBox(HDC dc, int x, int y, int width, int height, HBRUSH brush);
  static void DrawFrame3D(HDC dc, int x, int y, int width, int height, HBRUSH topLeft, HBRUSH bottomRight);
  // Draws the ANSI text into the rectangle times the scale and writes the
  // rectangle the system reports back in the caller's units.
  static void DrawTextBox(HDC dc, RECT* rect, const char* text, UINT format, bool multiLine, double scale);
  // A new monochrome bitmap of the bitmap dithered with the shade table of
  // the fraction; null when it cannot be made.
  static HBITMAP DitherToMono(HDC dc, HBITMAP bitmap, double fraction);
  static void RotateBounds(RECT* rect, double angle);
  static void RotateRectAbout(RECT* rect, double angle, POINT pivot);
  // True on systems of the NT family from version 5 on.
  static bool CanRotate();

  static int InstanceCount();
  // Cell i of the shade table (0 darkest), 64 x 64 bytes; a non-zero byte
  // sets (whitens) a pixel.
  static const std::array<uint8_t, kCellSize * kCellSize>& ShadeCell(int i);
  static double ShadeScale();
  static int ShadeRepeat();
};
