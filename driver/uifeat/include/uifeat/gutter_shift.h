// The binding-edge gutter: which of the two gutter widths goes to which
// device axis on a page, and in which direction the page image moves.
//
// The user sets a long-edge and a short-edge gutter (inches) and may choose a
// binding edge among the finishing settings. The sheet placement shifts every
// page by the gutter: pages printed one per sheet through the decision tables
// kept in gutter_shift.cpp, N-up and booklet sheets cell by cell through the
// crossing and direction rules below.
#pragma once

#include "framework/pdmain.h"
#include "platform/types.h"

namespace gutter {

// A shift of the one-per-sheet tables: straight (+GL on x, +GS on y) or
// crossed (+GS on x, +GL on y), positive or negative; none for an edge code
// above 4.
enum class Shift : BYTE { kStraightPlus, kStraightMinus, kCrossedPlus, kCrossedMinus, kNone };

// What the rules read of pdMain, the model and the job for one page.
struct Inputs {
  bool bBindingEdge = false;  // model capability (+210 bit 17) and pdMain +902 bit 9
  BYTE bEdge = 0;             // E: low byte of pdMain +902
  BYTE bEdgeOrientation = 1;  // O: bits 10-11 of pdMain +902
  BYTE bSubA = 0;             // bits 12-13 of pdMain +902
  BYTE bSubB = 0;             // bits 14-15 of pdMain +902
  BYTE bF0 = 0;               // bits 0-1 of pdMain +904
  BYTE bF1 = 0;               // bits 2-3 of pdMain +904
  bool bLongEdgeFeed = false; // the current paper is fed long edge first
  bool bPortrait = true;      // dmOrientation 1
  bool bDuplex = false;       // pdMain +64 bit 0
  bool bManualDuplex = false; // pdMain +64 bit 1
  WORD wDuplexMode = 0;       // low 14 bits of pdMain +66 (2 long edge, 3 short edge)
  bool bReduceToFit = true;   // pdMain +16 bit 17 clear
  bool bSheetTurned = false;  // pdMain +504 bit 3
  bool bBookletMode1 = false; // a booklet of mode 1 (its sheets are not turned cells)
};

// The inputs from a pdMain block, the model header's capability word at
// +210, the job's long-edge-feed answer and the DEVMODE orientation.
Inputs ReadInputs(const PDMAIN& main, DWORD dwModelCaps210, bool bLongEdgeFeed, SHORT dmOrientation);

// Gutter widths in device dots: inches times the print quality, truncated;
// 0 while the booklet is on, halved for a half-size preview page. A width
// that is not a finite number of dots within 32 bits counts as 0.
struct Widths {
  LONG lLong = 0;   // GL
  LONG lShort = 0;  // GS
};
Widths ComputeWidths(const PDMAIN& main, SHORT dmPrintQuality, bool bHalfSize);

// A duplex page printed one per sheet at a zoom below 1: on an even side,
// with reduce-to-fit off, the widths lose what the zoom left free of the
// paper (dots), never going below 0.
Widths ReduceForZoom(Widths widths, float fZoom, LONG lPaperWidth, LONG lPaperHeight, INT nSideCount,
                     bool bReduceToFit);

// Whether a page printed one per sheet lies on a back side.
bool IsBackSide(INT nSideCount, INT nPageNumber, INT nJobPageCount, const Inputs& in);
// Whether an N-up or booklet sheet is a back sheet; n pages per sheet
// (0 counts as 1).
bool IsBackSheet(INT nPageNumber, INT nSizeChangePage, INT nPagesPerSheet, INT nJobPageCount, const Inputs& in);

// The one-per-sheet shift of a page. *pbPositiveNeedsNoFit is set for the
// one cell whose positive shift is applied only with reduce-to-fit off.
Shift OnePerSheetShift(const Inputs& in, bool bBackSide, bool* pbPositiveNeedsNoFit = nullptr);

// The offsets a shift adds to the page and the crossed flag it leaves.
struct Offset {
  LONG dx = 0;
  LONG dy = 0;
  bool bCrossed = false;
};
Offset ApplyShift(Shift shift, const Widths& widths, bool bReduceToFit, bool bPositiveNeedsNoFit);

// N-up and booklet sheets: whether the long-edge gutter goes to the y axis.
// An edge code above 4 leaves bCurrent as it was.
bool NupCrossed(const Inputs& in, bool bCurrent);
// The direction of the cell shift: +1 (x += GL, y += GS) or -1.
INT NupDirection(const Inputs& in, bool bBackSheet, bool bCrossed);
// The cell offsets for that direction (the negative one only with
// reduce-to-fit off); nothing when both widths are 0.
Offset NupOffset(const Inputs& in, bool bBackSheet, bool bCrossed, const Widths& widths);

}  // namespace gutter
