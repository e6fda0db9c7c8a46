// Pages drawn as the printer draws them: rectangles with grey, RGB and
// pattern brushes, the clip, the graphics state stack, transparency,
// bitmap-font text, and paths filled with the brush and stroked with the pen.
#include <gtest/gtest.h>

#include "pdl/pclxl_decode/pclxl_decoder.h"
#include "stream_builder.h"

namespace {

using pxltest::Be16;
using pxltest::Stream;

pxldec::PageImage Draw(Stream& s, int w = 64, int h = 64) {
  s.Close();
  const pxldec::Result r = pxldec::Decode(s.Str(), pxldec::Mode::kLenient);
  EXPECT_TRUE(r.ok) << r.error.rule;
  return pxldec::DrawPage(r, s.Str(), 1, w, h);
}

Stream& Rect(Stream& s, int x0, int y0, int x1, int y1) {
  // sint16_box: 0xE3 and four little-endian values, attribute BoundingBox.
  std::string v = "\xE3";
  for (int n : {x0, y0, x1, y1}) {
    v.push_back(static_cast<char>(n & 0xFF));
    v.push_back(static_cast<char>((n >> 8) & 0xFF));
  }
  v += "\xF8\x42";
  return s.Raw(v).Op(0xA0);
}

Stream& Clip(Stream& s, int x0, int y0, int x1, int y1) {
  s.UByte(0x53, 0);
  std::string v = "\xE3";
  for (int n : {x0, y0, x1, y1}) {
    v.push_back(static_cast<char>(n & 0xFF));
    v.push_back(static_cast<char>((n >> 8) & 0xFF));
  }
  v += "\xF8\x42";
  return s.Raw(v).Op(0x68);
}

TEST(PclXlPage, RectanglesClipAndGraphicsState) {
  Stream s;
  s.Open().ColorSpace(1).UByte(0x09, 0).Op(0x63);
  Rect(s, 2, 2, 10, 10);
  s.Op(0x61);  // PushGS
  Clip(s, 20, 20, 30, 30);
  s.UByte(0x09, 128).Op(0x63);
  Rect(s, 0, 0, 64, 64);
  s.Op(0x60);  // PopGS: the clip and the black brush again
  Rect(s, 40, 10, 50, 5);  // corners given in any order
  const pxldec::PageImage page = Draw(s);
  EXPECT_EQ(page.At(2, 2), 0);
  EXPECT_EQ(page.At(9, 9), 0);
  EXPECT_EQ(page.At(10, 10), 255);
  EXPECT_EQ(page.At(19, 25), 255);
  EXPECT_EQ(page.At(25, 25), 128);
  EXPECT_EQ(page.At(30, 25), 255);
  EXPECT_EQ(page.At(45, 7), 0);
}

TEST(PclXlPage, PatternBrushRepeatsFromItsOriginWithItsPalette) {
  // A 2 x 2 one-bit pattern: index 0 (magenta) on the diagonal, 1 (white) off it.
  Stream s;
  s.Open().ColorSpace(2, std::string("\xFF\x00\xFF\xFF\xFF\xFF", 6));
  s.BeginPattern(0, 1, 2, 2, 1).ReadPattern(0, 0, 2, std::string("\x40\0\0\0\x80\0\0\0", 8)).Op(0xB5);
  s.SInt16(0x08, 1).SInt16XY(0x0C, 1, 0).UInt16XY(0x0D, 2, 2).Op(0x63);
  Rect(s, 0, 0, 8, 8);
  // Transparent paint: the pattern's white does not cover what is there.
  s.UByte(0x2D, 1).Op(0x78);
  s.ColorSpace(1).UByte(0x09, 0).Op(0x63);
  Rect(s, 10, 0, 12, 2);
  s.ColorSpace(2).SInt16(0x08, 1).SInt16XY(0x0C, 0, 0).UInt16XY(0x0D, 2, 2).Op(0x63);
  Rect(s, 10, 0, 12, 2);
  const pxldec::PageImage page = Draw(s);
  // Origin (1, 0): pixel (1, 0) takes pattern (0, 0), which is index 0.
  EXPECT_EQ(page.At(1, 0), 170);
  EXPECT_EQ(page.At(2, 0), 255);
  EXPECT_EQ(page.At(2, 1), 170);
  EXPECT_EQ(page.At(10, 0), 170);  // the pattern's colour
  EXPECT_EQ(page.At(11, 0), 0);    // its white left the black below
}

// A stream with bitmap font "F" set in black, whose character "A" is 3 x 2
// (left offset 1, top offset 2; rows 101 and 010).
Stream WithOneCharacterFont() {
  std::string header = std::string("\0\0", 2) + Be16(0x263) + std::string("\xFE\0\xFF\0", 4) + "BR" +
                       std::string("\0\0\0\x04", 4) + Be16(600) + Be16(600) + std::string("\xFF\xFF\0\0\0\0", 6);
  std::string ch = std::string("\0\0", 2) + Be16(1) + Be16(2) + Be16(3) + Be16(2) + std::string("\xA0\x40", 2);
  Stream s;
  s.Open().FontHeader("F", header).BeginChar("F").ReadChar(0x41, ch).EndChar();
  s.Bytes(0xA8, "F").Raw(std::string("\xC5\x00\x00\x80\x3F\xF8\xA6", 7)).UInt16(0xAA, 611).Op(0x6F);
  s.ColorSpace(1).UByte(0x09, 0).Op(0x63);
  return s;
}

TEST(PclXlPage, BitmapFontTextWithSpacing) {
  Stream s = WithOneCharacterFont();
  s.SInt16XY(0x4C, 10, 20).Op(0x6B);
  // Text "AA" with x spacing 5 and y spacing 1.
  s.Raw(std::string("\xC9\xC1\x02\x00\x41\x00\x41\x00\xF8\xAB\xCB\xC1\x02\x00\x05\x00\x05\x00\xF8\xAF"
                     "\xCB\xC1\x02\x00\x01\x00\x01\x00\xF8\xB0",
                     30))
      .Op(0xA8);
  const pxldec::PageImage page = Draw(s);
  // The first character's top-left is (10 + 1, 20 - 2).
  EXPECT_EQ(page.At(11, 18), 0);
  EXPECT_EQ(page.At(12, 18), 255);
  EXPECT_EQ(page.At(13, 18), 0);
  EXPECT_EQ(page.At(12, 19), 0);
  // The second one 5 right and 1 down.
  EXPECT_EQ(page.At(16, 19), 0);
  EXPECT_EQ(page.At(17, 20), 0);
  EXPECT_EQ(page.At(17, 19), 255);
}

// A character that sticks out of the page is drawn where it is on it: at
// the top-left corner and at the bottom-right one.
TEST(PclXlPage, BitmapCharactersAcrossThePageEdges) {
  Stream s = WithOneCharacterFont();
  const std::string text("\xC9\xC1\x01\x00\x41\x00\xF8\xAB", 8);  // "A"
  // From (0, 1) the top row lies above the page; from (62, 64) the
  // character's right part lies beyond it and its bottom row below it.
  s.SInt16XY(0x4C, 0, 1).Op(0x6B).Raw(text).Op(0xA8);
  s.SInt16XY(0x4C, 62, 64).Op(0x6B).Raw(text).Op(0xA8);
  const pxldec::PageImage page = Draw(s);
  EXPECT_EQ(page.At(1, 0), 255);
  EXPECT_EQ(page.At(2, 0), 0);
  EXPECT_EQ(page.At(3, 0), 255);
  EXPECT_EQ(page.At(63, 62), 0);
  EXPECT_EQ(page.At(63, 63), 255);
  EXPECT_EQ(page.At(62, 62), 255);
}

// The pen strokes a rectangle's edges, centred on them, with square
// corners; the brush fills the inside. A null pen draws no frame, a null
// brush no inside; a width of 0 is the thinnest line, one pixel.
TEST(PclXlPage, PenFramesRectanglesAroundTheBrushFill) {
  Stream s;
  s.Open().ColorSpace(1);
  s.UByte(0x04, 0).Op(0x63);            // SetBrushSource NullBrush
  s.UByte(0x09, 0).Op(0x79);            // SetPenSource black
  s.UByte(0x4B, 4).Op(0x7A);            // SetPenWidth 4 (a ubyte, as the reference allows)
  Rect(s, 10, 10, 30, 20).Op(0x86);     // Rectangle, then PaintPath: the same frame again
  s.UByte(0x09, 128).Op(0x63);          // a grey brush, a pen of width 0
  s.UInt16(0x4B, 0).Op(0x7A);
  Rect(s, 40, 40, 50, 50);
  s.UByte(0x05, 0).Op(0x79);            // SetPenSource NullPen
  Rect(s, 2, 40, 8, 50);
  const pxldec::PageImage page = Draw(s);
  struct Row {
    int x, y, grey;
  } rows[] = {
      {8, 8, 0},     {31, 21, 0},   {7, 8, 255},  {32, 15, 255},  // the frame spans 2 units either side
      {11, 15, 0},   {12, 15, 255}, {20, 15, 255},                // a null brush leaves the inside
      {8, 15, 0},    {20, 21, 0},   {20, 22, 255},
      {39, 45, 0},   {40, 45, 128}, {49, 45, 0},  {38, 45, 255}, {50, 45, 255},  // one pixel, on the edges' left side
      {45, 39, 0},   {45, 49, 0},   {45, 48, 128},
      {2, 45, 128},  {1, 45, 255},  {7, 45, 128}, {8, 45, 255},  // no pen: the fill alone
  };
  for (const Row& r : rows) EXPECT_EQ(page.At(r.x, r.y), r.grey) << r.x << ", " << r.y;
}

// Paths: SetCursor starts a sub-path, LinePath with an end point or with
// embedded points (absolute and relative), CloseSubPath, PaintPath filling
// by the non-zero or the even-odd rule and stroking with the pen.
TEST(PclXlPage, LinePathsStrokedAndFilled) {
  Stream s;
  s.Open().ColorSpace(1);
  s.UByte(0x04, 0).Op(0x63).UByte(0x09, 0).Op(0x79).UInt16(0x4B, 2).Op(0x7A);
  // A horizontal rule from (4, 10) to (60, 10), two units wide, flat ends.
  s.Op(0x85).SInt16XY(0x4C, 4, 10).Op(0x6B).UInt16XY(0x45, 60, 10).Op(0x9B).Op(0x86);
  // A vertical line of embedded sint16 points.
  s.Op(0x85).SInt16XY(0x4C, 20, 20).Op(0x6B).UInt16(0x4D, 1).UByte(0x50, 3).Op(0x9B);
  s.Data(std::string("\x14\x00\x3C\x00", 4)).Op(0x86);
  // A closed triangle of relative ubyte steps, filled grey, no pen.
  s.Op(0x85).UByte(0x05, 0).Op(0x79).UByte(0x09, 100).Op(0x63);
  s.SInt16XY(0x4C, 30, 20).Op(0x6B).UInt16(0x4D, 2).UByte(0x50, 1).Op(0x9D);
  s.Data(std::string("\x14\x00\xF6\x14", 4)).Op(0x84).Op(0x86);
  // Two nested squares (both clockwise) in one path: non-zero fills the
  // hole, even-odd leaves it.
  auto squares = [&](int x) {
    s.Op(0x85).SInt16XY(0x4C, x, 46).Op(0x6B).UInt16(0x4D, 3).UByte(0x50, 0).Op(0x9B);
    s.Data(std::string{static_cast<char>(x + 12), 46, static_cast<char>(x + 12), 58, static_cast<char>(x), 58});
    s.Op(0x84).SInt16XY(0x4C, x + 3, 49).Op(0x6B).UInt16(0x4D, 3).UByte(0x50, 0).Op(0x9B);
    s.Data(std::string{static_cast<char>(x + 9), 49, static_cast<char>(x + 9), 55, static_cast<char>(x + 3), 55});
    s.Op(0x84).Op(0x86);
  };
  squares(30);
  s.UByte(0x46, 1).Op(0x6E);  // SetFillMode eEvenOdd
  squares(48);
  const pxldec::PageImage page = Draw(s);
  struct Row {
    int x, y, grey;
  } rows[] = {
      {4, 9, 0},    {4, 10, 0},   {4, 8, 255},   {4, 11, 255},  {3, 9, 255},  {59, 10, 0},  {60, 10, 255},
      {19, 30, 0},  {20, 30, 0},  {18, 30, 255}, {21, 30, 255}, {20, 19, 255}, {20, 59, 0},
      {31, 21, 100}, {40, 21, 100}, {48, 21, 100}, {49, 21, 255}, {40, 38, 100}, {40, 40, 255}, {29, 21, 255},
      {31, 47, 100}, {36, 52, 100}, {49, 47, 100}, {54, 52, 255}, {59, 57, 100},
  };
  for (const Row& r : rows) EXPECT_EQ(page.At(r.x, r.y), r.grey) << r.x << ", " << r.y;
}

}  // namespace
