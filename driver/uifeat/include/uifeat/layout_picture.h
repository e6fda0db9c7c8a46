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

// Rectangles and points compare member by member (beside the platform's
// types, where the comparisons of the pictures' lists find them).
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }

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
  // The poster picture: shown when the panel's poster-mode flag is set and
  // neither booklet nor duplex is on; the sample picture's size.
  bool bPosterMode = false;
  DWORD dwPosterTiling = 0x00010001;
  INT nPosterBitmapWidth = 0, nPosterBitmapHeight = 0;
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

  bool operator==(const NupCell&) const = default;
};

struct Badge {
  alignas(4) RECT rcEllipse{0, 0, 0, 0};
  alignas(4) POINT ptText{0, 0};
  INT nNumber = 0;  // shown number (page number + 1)

  bool operator==(const Badge&) const = default;
};

struct OrderArrow {
  alignas(4) POINT from{0, 0}, to{0, 0};
  INT nPenWidth = 1;
  bool bHead = false;
  alignas(4) POINT head[3] = {};  // tip and the two other points

  bool operator==(const OrderArrow&) const = default;
};

struct Stroke {
  alignas(4) POINT a{0, 0}, b{0, 0};

  bool operator==(const Stroke&) const = default;
};

enum class ArrowDirection : BYTE { kRight, kDown, kLeft, kUp };
struct ShiftBand {
  ArrowDirection dir = ArrowDirection::kRight;
  INT x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  bool operator==(const ShiftBand&) const = default;
};

enum class LayoutMode : BYTE { kPlain, kBooklet, kDuplex, kPoster };

// The side a duplex sheet is bound on, and the corner away from it that the
// picture shows turned over.
enum class BindingSide : BYTE { kLeft, kRight, kTop, kBottom };
enum class TurnedCornerAt : BYTE { kTopRight, kBottomLeft };
struct Quad {
  alignas(4) POINT pt[4] = {};

  bool operator==(const Quad&) const = default;
};
// The turned-over corner of a duplex sheet: the flap at the corner away
// from the binding with the page's lines seen through it from the back,
// the revealed corner and the lines of the sheet below. At 100 % the lines
// are strokes of the N-up cells (backStrokes, underStrokes); at other
// scales bars of the scaled page (backLines, underLines).
struct TurnedCorner {
  TurnedCornerAt at = TurnedCornerAt::kTopRight;
  alignas(4) POINT flap[3] = {};
  alignas(4) POINT revealed[3] = {};
  std::vector<Quad> backLines;        // on the flap, in the back-line colour
  std::vector<Quad> underLines;       // of the sheet below, in the line colour
  std::vector<Stroke> backStrokes;    // 100 %: the turned cells' lines and frames
  std::vector<Stroke> underStrokes;   // 100 %: the cells below, 2 right and 2 up
  alignas(4) RECT rcMovedSheet{0, 0, 0, 0};  // the sheet moved 2 right and 2 up
  alignas(4) RECT rcMovedPage{0, 0, 0, 0};
  std::vector<RECT> whiteFills;
  bool bBottomLeftEdges = false;      // the revealed corner's two edges are drawn

  bool operator==(const TurnedCorner&) const = default;
};

// One page as a half-sheet of a booklet shows it at a scale other than 100.
struct PageShape {
  alignas(4) RECT rcPage{0, 0, 0, 0};
  alignas(4) RECT rcScaledPage{0, 0, 0, 0};
  bool bScaledOutline = false;
  bool bReductionArrow = false;
  alignas(4) POINT reductionHead[3] = {};
  INT nLineLimitX = 0, nLineLimitY = 0;
  std::vector<RECT> pageLines;

  bool operator==(const PageShape&) const = default;
};

struct BookletNumber {
  alignas(4) POINT pt{0, 0};  // the text's top-left corner
  INT nNumber = 0;

  bool operator==(const BookletNumber&) const = default;
};

// One tile of the poster picture: the part of the sample picture (source)
// and where it goes on the picture area (destination), its number and
// where the number goes.
struct PosterTile {
  alignas(4) RECT rcSource{0, 0, 0, 0};  // left, top, width, height
  alignas(4) RECT rcDest{0, 0, 0, 0};    // left, top, width, height
  INT nNumber = 0;
  bool bNumber = false;
  alignas(4) POINT ptNumber{0, 0};

  bool operator==(const PosterTile&) const = default;
};

// Two pictures are the same when every member is: the paint then draws the
// same pixels.
struct LayoutPicture {
  LayoutMode mode = LayoutMode::kPlain;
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

  // Duplex: the sheet with its cut corner, the binding strip and the
  // turned corner (at 100 % over the N-up cells, else over the page).
  BindingSide binding = BindingSide::kLeft;
  alignas(4) POINT duplexSheet[5] = {};
  alignas(4) RECT rcBindingStrip{0, 0, 0, 0};
  bool bTurnedCorner = false;
  TurnedCorner corner;

  // Booklet: the two halves, the pages on them, the fold and the numbers.
  alignas(4) RECT halves[2] = {};
  bool bRuledHalves = false;             // the booklet-orientation flag at 100 %
  std::vector<Stroke> ruledLines;        // of both halves
  std::vector<NupCell> secondCells;      // the second half's cells (100 %)
  std::vector<PageShape> halfPages;      // one page on each half (other scales)
  bool bFoldLine = false;
  Stroke foldLine;
  BookletNumber bookletNumbers[4];
  bool bBookletNumbers = false;

  // Poster: the sample picture cut into tiles (painted on the target).
  std::vector<PosterTile> posterTiles;
  INT nPosterColumns = 0, nPosterRows = 0;
  bool bPosterStretchMode = true;        // COLORONCOLOR before each tile
  bool bPosterFontEnlarged = false;      // the number font at 1.25 times its height

  // The pdMain fields the paint writes back (see ApplyLayoutWrites); the
  // fit scale +384 is never written.
  WORD wPagesPerSheet = 1;
  DWORD dwNupFlags = 0;
  WORD wFeedingEdge = 0;
  WORD wStaple = 0;
  WORD wPunch = 0;
  bool bGuttersCleared = false;

  bool operator==(const LayoutPicture&) const = default;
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

// The turned corner at a scale other than 100: rcSheet S, rcPage P (the page rectangle of the whole sheet), the scale
// percentage and the DEVMODE orientation (28 or 20 lines). At most
// nMaxLines lines of each kind.
TurnedCorner MakeScaledTurnedCorner(const RECT& rcSheet, const RECT& rcPage, TurnedCornerAt at, WORD wScale,
                                    SHORT dmOrientation, INT nMaxLines = 400);
// The turned corner at 100 % over the sheet S and the N-up cells laid out
// over it; bFrames: the cells' frames are turned too (page borders with more
// than one page a sheet). At most nMaxLines strokes of each kind.
TurnedCorner MakeTurnedCorner(const RECT& rcSheet, TurnedCornerAt at, const std::vector<NupCell>& cells, bool bFrames,
                              INT nMaxLines = 2000);
// Paints the corner; the flap's outline uses the device context's current pen.
void PaintScaledTurnedCorner(HDC hdc, const TurnedCorner& corner);

// The duplex sheet's binding side: the staple code, the finishing-edge word
// (with its sub-edges for edge code 4) and the model's finishing-edge
// capability, for the sheet orientation o. The corner is the one away from
// the binding; the strip lies 4 pixels wide inside the sheet on that side.
BindingSide DuplexBindingSide(const PDMAIN& main, const ModelDataRecord* pModelHeader, WORD o);
TurnedCornerAt CornerAwayFrom(BindingSide side);
RECT BindingStrip(const RECT& rcSheet, BindingSide side);

// The poster's tiles for a sample picture of bw x bh pixels over a picture
// area of w x h (k: the PDL picture's height), the tiling (low word columns,
// high word rows, each 1 to 5; any other tiling gives no tiles) and the
// document page's fitted size. Writes the tiles into *pOut.
void PosterTiles(DWORD dwTiling, INT bw, INT bh, INT w, INT h, INT k, double pw, double ph, LayoutPicture* pOut);

// Paints the picture into the device context, whose bitmap is at least the
// picture area (background, sheet stack, marks, pages, arrows, badges).
void PaintLayoutPicture(HDC hdc, const LayoutPicture& pic);
// Paints the poster picture on the target at the picture area's origin
// (w x h): clears the area, then stretches each tile of hPicture (the
// sample picture, selected into a memory context here; may be null) and
// writes its number in white. nDpiY: the vertical pixels per inch of the
// font fallback.
void PaintPosterPicture(HDC hdc, const LayoutPicture& pic, HBITMAP hPicture, POINT origin, INT w, INT h, INT nDpiY);

}  // namespace panel
