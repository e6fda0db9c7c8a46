// The geometry of the index-tab previews: millimetres to pixels, the tab's
// size by tab media type, the zoom of the tab-sheet picture and the tab's
// rectangle in its control, the turn of the finished picture, and the sheets
// of the tab-stack picture. The settings block comes from a DEVMODE: a
// length or count that is not finite or out of range gives the empty
// picture, never a division by zero or an unbounded bitmap.
#pragma once

#include <vector>

#include "framework/tab_print.h"
#include "platform/types.h"

namespace zv::indextab {

// trunc(mm x (dpi x 0.03937008)), the factor in single precision; lengths
// that are not finite or reach far beyond any control give 0 or the bound.
INT MmToPixels(float fMm, INT nDpi);

// Width (the tab's depth) and length (along the sheet's edge), mm. Types 2,
// 3, 6 and 11 are fixed; type 1 follows the margins, the gap and the tabs per
// set. bValid false: no picture (another type, no tabs, lengths that are not
// finite).
struct TabSize {
  float fWidth = 0;
  float fLength = 0;
  bool bValid = false;
};
TabSize GetTabSize(const TabSettings& settings);

// The zoom that makes the tab's length fill 143 pixels, unless its width
// would then pass 63 pixels: then the width fills 63. 0 for an invalid size.
float GetZoom(const TabSize& size, INT nDpi);

// The zoomed tab centred in a control of cx x cy pixels.
RECT GetTabRect(const TabSize& size, float fZoom, INT nDpi, INT cx, INT cy);

// The three PlgBlt points (upper-left, upper-right, lower-left) that turn a
// cx x cy picture: portrait (dmOrientation 1) with the rotate flag or the
// feed edge 1 by 180 degrees; landscape a quarter clockwise with the rotate
// flag or the feed edge 0, else counter-clockwise.
struct TurnPoints {
  POINT pt[3];
};
TurnPoints GetTurnPoints(bool bPortrait, bool bRotate, WORD wFeedEdge, INT cx, INT cy);

// One sheet of the tab-stack picture (0.5 pixel per millimetre): its top y,
// its right edge x, the tab's start below the top and its length and depth,
// the sheet's height and its grey level. Back to front (tab n first).
struct StackSheet {
  INT nTab = 0;
  INT y = 0;
  INT xRight = 0;
  INT nTabStart = 0;
  INT nTabLength = 0;
  INT nTabDepth = 0;
  INT nHeight = 0;
  BYTE bGrey = 255;
};
// Empty for fewer than 1 tab per set or lengths that are not finite; at most
// kTabStackSheets sheets.
inline constexpr INT kTabStackSheets = 40;
std::vector<StackSheet> GetStackSheets(const TabSettings& settings, INT cy);

}  // namespace zv::indextab
