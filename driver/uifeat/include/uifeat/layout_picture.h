// The preview panel's layout picture: the sheet the printer prints, drawn
// with its page or its N-up pages, the margin shift, the scaled page and the
// finishing marks (binding band, staples, punch holes).
//
// ComputeLayoutPicture works out every rectangle and point of the picture
// from pdMain, the DEVMODE orientation, the model's paper records, the
// custom paper list and a few device facts, without a window; PaintLayout-
// Picture draws the result on a device context. The paint, the placement
// comparison and the fuzz target all go through the one computation.
//
// Coordinates are pixels of the picture, x to the right and y downwards;
// rectangles are (left, top, right, bottom). The platform's RECT and POINT
// are packed, so the members below keep them on 4-byte boundaries. Everything the computation
// reads is outside input: sizes of 0, zooms of any size, page counts without
// a grid (drawn as one page) and orders above 12 (read as 0) give a smaller
// picture, never a division by 0 or an out-of-range conversion.
#pragma once

#include <cstddef>
#include <vector>

#include "framework/custom_paper_list.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "platform/types.h"
#include "platform/wingdi.h"

namespace panel {

constexpr size_t kPaperRecordSize = 58;

// The two paper sizes every proportion of the picture rests on: the output
// sheet (pdMain +376) and the document page (+372), each a model record or a
// custom size (index at or above the record count).
struct PaperRecords {
  INT nRecordCount = 0;
  BYTE output[kPaperRecordSize] = {};
  BYTE document[kPaperRecordSize] = {};
  double dCustomDocWidth = 0, dCustomDocHeight = 0;
  double dCustomSheetWidth = 0, dCustomSheetHeight = 0;
};

// Refreshes *pRecords from the model's section-3 records (nCount records of
// 58 bytes back to back), the DEVMODE paper code and the custom list. The
// custom dimensions keep their values when no custom entry is read.
void LoadPaperRecords(const BYTE* pRecords, INT nCount, SHORT dmPaperSize, const PDMAIN& main,
                      const CustomPaperList* pCustom, PaperRecords* pOut);

// Device facts the finishing marks need.
struct DeviceFacts {
  const ModelDataRecord* pModelHeader = nullptr;  // for words 202, 210, 270, 272
  bool bHaveSetup = true;                          // the printer setup record is there
  WORD wPunchUnitKind = 0;                         // printer setup +12
  INT nFinisherClass = 0;                          // 0 none, 1 to 3
  INT nDeviceClass = 0;
  INT nModelFamily = 0;
  bool bSaddleStitchTray = false;                  // the output tray can saddle-stitch
  bool bLongEdgeFeed = false;                      // the sheet is fed long edge first
};

struct LayoutInput {
  const PDMAIN* pMain = nullptr;
  SHORT dmOrientation = 1;                   // 1 portrait, any other landscape
  const PaperRecords* pPaper = nullptr;      // from LoadPaperRecords
  const BYTE* pRecords = nullptr;            // the model's section-3 records (for the rotatable test)
  INT nRecordCount = 0;
  DeviceFacts device;
  INT nWidth = 0, nHeight = 0;               // the picture area
  INT nPdlPictureHeight = 0;                 // height of the PDL picture below the sheet
};

// One N-up cell, indexed by position (column + columns x row).
struct NupCell {
  INT nLineStep = 0;
  INT nPageWidth = 0, nPageHeight = 0;
  INT nPageLeft = 0, nPageTop = 0;
  INT nNumberX = 0, nNumberY = 0;  // badge point
  INT nPageNumber = -1;            // 0-based reading position; -1 none
  INT nCellLeft = 0, nCellTop = 0, nCellWidth = 0, nCellHeight = 0;
  INT nColumn = 0, nRow = 0;
};

struct Badge {
  alignas(4) RECT rcEllipse{0, 0, 0, 0};
  alignas(4) POINT ptText{0, 0};
  INT nNumber = 0;  // shown number (page number + 1)
};

struct OrderArrow {
  alignas(4) POINT from{0, 0}, to{0, 0};
  INT nPenWidth = 1;
  bool bHead = false;
  alignas(4) POINT head[3] = {};  // tip and the two other points
};

struct Stroke {
  alignas(4) POINT a{0, 0}, b{0, 0};
};

enum class ArrowDirection : BYTE { kRight, kDown, kLeft, kUp };
struct ShiftBand {
  ArrowDirection dir = ArrowDirection::kRight;
  INT x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

enum class LayoutMode : BYTE { kPlain, kBooklet, kDuplex, kPoster };

struct LayoutPicture {
  LayoutMode mode = LayoutMode::kPlain;  // booklet, duplex and poster draw the plain picture
  WORD wSheetOrientation = 1;            // 1 tall, 2 wide
  INT nAreaWidth = 0, nAreaHeight = 0;   // the available area
  alignas(4) RECT rcSheet{0, 0, 0, 0};
  double dShiftX = 0, dShiftY = 0;       // shift ratios
  bool bShiftCrossed = false;            // the short gutter on x, the long one on y
  INT nShiftDirection = +1;              // +1 bottom right, -1 top left, 0 none
  alignas(4) RECT rcPrintable{0, 0, 0, 0};
  std::vector<ShiftBand> shiftBands;     // none under the long-paper flag or without a shift
  bool bShiftOutline = false;            // N-up: the shrunken shifted area is outlined
  alignas(4) RECT rcShiftOutline{0, 0, 0, 0};

  // One page per sheet.
  bool bSinglePage = true;
  alignas(4) RECT rcPage{0, 0, 0, 0};               // the page at full size
  alignas(4) RECT rcScaledPage{0, 0, 0, 0};         // the page at the scale percentage
  bool bScaledOutline = false;
  bool bReductionArrow = false;
  alignas(4) POINT reductionHead[3] = {};
  INT nLineLimitX = 0, nLineLimitY = 0;
  INT nLineThickness = 1;                           // by the scale percentage
  std::vector<RECT> pageLines;                      // the ruled lines of the scaled page

  // N-up pages.
  INT nColumns = 1, nRows = 1;
  INT nPages = 1;
  std::vector<NupCell> cells;            // by position
  bool bBorders = false;
  std::vector<POINT> arrowPoints;        // by page number
  std::vector<OrderArrow> arrows;
  std::vector<Badge> badges;             // by position
  INT nBadgeFontPercent = 100;           // 66 with 12 or more pages (two thirds of the height)

  // Finishing marks.
  bool bEdgeBand = false;
  alignas(4) RECT rcEdgeBand{0, 0, 0, 0};           // as handed to the fill (may be unordered)
  std::vector<Stroke> staples;
  std::vector<RECT> holes;

  // The pdMain fields the paint writes back (see ApplyLayoutWrites); the
  // fit scale +384 is never written.
  WORD wPagesPerSheet = 1;
  DWORD dwNupFlags = 0;
  WORD wFeedingEdge = 0;
  WORD wStaple = 0;
  WORD wPunch = 0;
  bool bGuttersCleared = false;
};

// The whole picture. Returns false (and an empty picture) without pdMain or
// paper records.
bool ComputeLayoutPicture(const LayoutInput& in, LayoutPicture* pOut);

// Writes the fields the paint changes into the live pdMain; true when one
// of them took a new value.
bool ApplyLayoutWrites(const LayoutPicture& pic, PDMAIN* pMain);

// Parts of the computation the tests reach on their own.
WORD SheetOrientation(WORD wPagesPerSheet, SHORT dmOrientation);
// The grid of a page count as the panel draws it: 1 x 1 for a count
// without a grid.
void LayoutGrid(WORD wPagesPerSheet, SHORT dmOrientation, INT* pColumns, INT* pRows);
// Fills nPages cells over the area; pages take their cells from the sheet
// placement's cell order. fPageWidth/fPageHeight: the fitted page of a cell.
void LayoutNupCells(const RECT& area, INT nColumns, INT nRows, INT nPages, WORD wOrder, SHORT dmOrientation,
                    double dFitWidth, double dFitHeight, std::vector<NupCell>* pCells);
OrderArrow MakeOrderArrow(POINT p1, POINT p2, INT nPages);
Badge MakeBadge(const NupCell& cell, INT nPages);

// The thickness of a ruled line at a scale percentage: 1 pixel up to 150,
// one more for each further 100 up to 5 above 450.
INT LineThickness(WORD wScalePercent);
// The ruled lines of a page (l, t, r, b) scaled by wScale percent, within
// the limits X, Y: insets of 8 and 10 scaled, 28 lines a page height for a
// portrait document (else 20), or the zoom pitch of 4.785 pixels with the
// insets reduced by the zoom (dZoom > 100) when bZoomRule holds. At most
// nMaxLines lines.
void RuledLines(const RECT& page, WORD wScale, INT X, INT Y, SHORT dmOrientation, bool bZoomRule, double dZoom,
                std::vector<RECT>* pLines, INT nMaxLines = 400);

// The turned-over corner of a duplex sheet shown at a scale other than 100:
// the flap at the binding side's corner with the page's lines seen through
// it from the back, the revealed corner and the lines of the sheet below.
enum class TurnedCornerAt : BYTE { kTopRight, kBottomLeft };
struct Quad {
  alignas(4) POINT pt[4] = {};
};
struct TurnedCorner {
  TurnedCornerAt at = TurnedCornerAt::kTopRight;
  alignas(4) POINT flap[3] = {};
  alignas(4) POINT revealed[3] = {};
  std::vector<Quad> backLines;        // on the flap, in the back-line colour
  std::vector<Quad> underLines;       // of the sheet below, in the line colour
  alignas(4) RECT rcMovedSheet{0, 0, 0, 0};  // the sheet moved 2 right and 2 up
  alignas(4) RECT rcMovedPage{0, 0, 0, 0};
  std::vector<RECT> whiteFills;
  bool bBottomLeftEdges = false;      // the revealed corner's two edges are drawn
};
// rcSheet S, rcPage P (the page rectangle of the whole sheet), the scale
// percentage and the DEVMODE orientation (28 or 20 lines). At most
// nMaxLines lines of each kind.
TurnedCorner MakeScaledTurnedCorner(const RECT& rcSheet, const RECT& rcPage, TurnedCornerAt at, WORD wScale,
                                    SHORT dmOrientation, INT nMaxLines = 400);
// Paints the corner; the flap's outline uses the device context's current pen.
void PaintScaledTurnedCorner(HDC hdc, const TurnedCorner& corner);

// Paints the picture into the device context, whose bitmap is at least the
// picture area (background, sheet stack, marks, pages, arrows, badges).
void PaintLayoutPicture(HDC hdc, const LayoutPicture& pic);

}  // namespace panel
