// The rules of the tab text in the index-tab pictures that need no font:
// the text angle by direction, rotation and orientation, the font height
// with the two language rules, whether colour text can print, and where the
// three lines go in the text rectangle once their outlines were measured.
#pragma once

#include "platform/types.h"

struct ModelDataRecord;
struct PDMAIN;
struct PRINTER_SETUP;

namespace zv::indextab {

// The text angle in tenths of a degree (counter-clockwise) of direction
// nDirection: 1 and any other value 270 (90 rotated in landscape), 2 and 3
// 0 (180 rotated), 4 90 (270 rotated in landscape).
LONG TabTextEscapement(SHORT nDirection, bool bRotate, bool bLandscape);

// lfHeight of the tab font: -(points x dpi / 72) x zoom, rounded; language
// low byte 0x0B five sixths of it, 0x12 the smoothed table of the 72 sizes
// (neighbours one pixel apart share a height). Sizes outside 1 to 72 take the
// nearest size of the table under 0x12.
LONG TabFontHeight(SHORT nPoints, INT nDpi, float fZoom, BYTE bLanguage);

// Whether a colour text can print: not on a model without colour, under the
// setup's colour lock (unless released in pdMain), under the colour lock
// option, in black and white (mode 2) or in mode 3 with its grey bit.
bool CanPrintColourText(const ModelDataRecord* pHeader, const PRINTER_SETUP* pSetup, const PDMAIN* pMain);

// One measured line: its outline's box (0, 0, 0, 0 when it has none).
struct TextBox {
  INT l = 0, t = 0, r = 0, b = 0;
  INT Width() const { return r - l; }
  INT Height() const { return b - t; }
};

struct TabTextPlacement {
  RECT rcText{};        // the text rectangle
  TextBox box[3];       // the three lines' boxes (the empty middle line already given its neighbour's)
  INT nLines = 0;       // the lines counted as text
  INT nGap = 0;         // line spacing, pixels
  INT nOffset = 0;      // text offset, pixels (added to every x)
  SHORT nDirection = 3;
  SHORT nAlign = 1;
  bool bRotate = false;
  bool bLandscape = false;
};

// The drawing origins of the three lines.
void PlaceTabText(const TabTextPlacement& in, POINT (&origin)[3]);

// An empty middle line keeps its room: with lines 1 and 3 measured and line
// 2 not, line 2 takes the box of the taller of them (line 3 on a tie).
void KeepMiddleLineRoom(TextBox (&box)[3], const bool (&bHasPoints)[3]);

}  // namespace zv::indextab
