// Painting the layout picture (see uifeat/layout_picture.h). Every step
// makes its own pen or brush, selects it, draws, selects the previous object
// back and deletes its own.
#include <cstdio>
#include <vector>

#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/wingdi_text.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/winuser_metrics.h"
#include "uifeat/layout_picture.h"

namespace panel {

namespace {

constexpr COLORREF kPaper = RGB(250, 250, 250);
constexpr COLORREF kShadow = RGB(230, 230, 230);
constexpr COLORREF kLine = RGB(160, 160, 160);
constexpr COLORREF kBackground = RGB(255, 255, 255);
constexpr COLORREF kCellLine = RGB(175, 175, 175);
constexpr COLORREF kArrow = RGB(199, 31, 48);
constexpr COLORREF kShiftArrow = RGB(155, 87, 98);
constexpr COLORREF kReduction = RGB(140, 169, 198);
constexpr COLORREF kBackLine = RGB(185, 203, 221);
constexpr COLORREF kBand = RGB(16, 224, 225);
constexpr COLORREF kStaple = RGB(70, 70, 70);
constexpr COLORREF kHole = RGB(100, 100, 100);
constexpr COLORREF kBookletNumber = RGB(33, 62, 92);
constexpr COLORREF kUnderLine = RGB(200, 200, 200);

// Connected lines through Polyline with the selected pen: MoveTo starts a
// new run, LineTo extends it; a run is drawn when the next one starts or the
// pencil goes (declare it after the pen it draws with).
class Pencil {
 public:
  explicit Pencil(HDC hdc) : hdc_(hdc) {}
  // The last run has no later MoveTo to draw it, so the destructor does. Callers open a small
  // block around a pencil to fix the moment its lines reach the device context.
  ~Pencil() { Flush(); }
  Pencil(const Pencil&) = delete;
  Pencil& operator=(const Pencil&) = delete;
  void MoveTo(INT x, INT y) {
    Flush();
    pts_.push_back({x, y});
  }
  void LineTo(INT x, INT y) { pts_.push_back({x, y}); }
  void Flush() {
    // A run of one point leaves no mark. Clearing the points afterwards lets the destructor run
    // after an explicit flush without drawing the same run twice.
    if (pts_.size() >= 2) Polyline(hdc_, pts_.data(), static_cast<int>(pts_.size()));
    pts_.clear();
  }

 private:
  HDC hdc_;
  std::vector<POINT> pts_;
};

// Returns false when the brush cannot be made or FillRect fails; PaintLayoutPicture uses that for
// its black fallback. FillRect leaves out the right and bottom edges, so a rectangle from 10 to 15
// covers five pixels.
bool Fill(HDC hdc, RECT r, COLORREF colour) {
  HBRUSH b = CreateSolidBrush(colour);
  if (!b) return false;
  const bool bFilled = FillRect(hdc, &r, b) != 0;
  DeleteObject(b);
  return bFilled;
}

// Closes the outline by returning to the first corner, with whichever pen is selected at the call:
// DottedOutline selects one first, while SheetsBelow and SheetStack use the pen already in the
// device context. The pencil draws as the function returns.
void Frame(HDC hdc, const RECT& r) {
  Pencil pc(hdc);
  pc.MoveTo(r.left, r.top);
  pc.LineTo(r.right, r.top);
  pc.LineTo(r.right, r.bottom);
  pc.LineTo(r.left, r.bottom);
  pc.LineTo(r.left, r.top);
}

// Keeps a pen selected for the length of a scope. Nested pens are put back in reverse order by the
// scope rules, which the saved old_ depends on. Copying is off because two owners would delete the
// same handle.
class Pen {
 public:
  Pen(HDC hdc, int style, int width, COLORREF colour) : hdc_(hdc), pen_(CreatePen(style, width, colour)) {
    if (pen_) old_ = SelectObject(hdc_, pen_);
  }
  ~Pen() {
    // When CreatePen failed nothing was selected, so drawing went on with the earlier pen and
    // nothing needs putting back. The old object is selected first because GDI does not delete a
    // pen that is still selected.
    if (pen_) {
      SelectObject(hdc_, old_);
      DeleteObject(pen_);
    }
  }
  Pen(const Pen&) = delete;
  Pen& operator=(const Pen&) = delete;

 private:
  HDC hdc_;
  HPEN pen_;
  HGDIOBJ old_ = nullptr;
};

class Brush {
 public:
  Brush(HDC hdc, COLORREF colour) : hdc_(hdc), brush_(CreateSolidBrush(colour)) {
    if (brush_) old_ = SelectObject(hdc_, brush_);
  }
  ~Brush() {
    if (brush_) {
      SelectObject(hdc_, old_);
      DeleteObject(brush_);
    }
  }
  Brush(const Brush&) = delete;
  Brush& operator=(const Brush&) = delete;

 private:
  HDC hdc_;
  HBRUSH brush_;
  HGDIOBJ old_ = nullptr;
};

// The two sheets below the sheet, each 2 pixels further right and up.
void SheetsBelow(HDC hdc, const RECT& s) {
  // The furthest sheet is painted first so that the nearer one covers it. The caller then paints
  // its own sheet over both, leaving strips at the top and the right.
  const RECT back2{s.left + 4, s.top - 4, s.right + 4, s.bottom - 4};
  const RECT back1{s.left + 2, s.top - 2, s.right + 2, s.bottom - 2};
  Fill(hdc, back2, kShadow);
  Frame(hdc, back2);
  Fill(hdc, back1, kShadow);
  Frame(hdc, back1);
}

void SheetStack(HDC hdc, const RECT& s) {
  PatBlt(hdc, s.left, s.top, s.right - s.left, s.bottom - s.top, WHITENESS);
  SheetsBelow(hdc, s);
  Fill(hdc, s, kPaper);
  Frame(hdc, s);
}

// Fills a band with parallel arrows 18 pixels apart. The shaft runs the full length of the band
// and the tip lies on the side that the direction names.
void ShiftArrows(HDC hdc, const ShiftBand& b) {
  Pen pen(hdc, PS_SOLID, 1, kShiftArrow);
  Pencil pc(hdc);
  const bool horizontal = b.dir == ArrowDirection::kRight || b.dir == ArrowDirection::kLeft;
  // The head measures a quarter of the band's length along the arrow, raised to 2 so that a thin
  // band still shows one: a length of 20 gives 5, a length of 3 gives 0 and then 2.
  INT d = (horizontal ? b.x1 - b.x0 : b.y1 - b.y0) / 4;
  if (d < 2) d = 2;
  auto stroke = [&](INT x1, INT y1, INT x2, INT y2, INT x3, INT y3) {
    pc.MoveTo(x1, y1);
    pc.LineTo(x2, y2);
    pc.LineTo(x3, y3);
  };
  switch (b.dir) {
    case ArrowDirection::kRight:
      // The first test lets one arrow through even when the band is less than 4 pixels high. For
      // y0 = 10 and y1 = 50 arrows stand at 14 and 32; 50 is no longer inside.
      for (INT y = b.y0 + 4; y == b.y0 + 4 || y < b.y1; y += 18) {
        pc.MoveTo(b.x0, y);
        pc.LineTo(b.x1, y);
        stroke(b.x1 - d + 1, y - d + 1, b.x1, y, b.x1 - d, y + d);
      }
      break;
    case ArrowDirection::kDown:
      for (INT x = b.x0 + 4; x == b.x0 + 4 || x < b.x1; x += 18) {
        pc.MoveTo(x, b.y0);
        pc.LineTo(x, b.y1);
        stroke(x - d + 1, b.y1 - d + 1, x, b.y1, x + d, b.y1 - d);
      }
      break;
    case ArrowDirection::kLeft:
      for (INT y = b.y0 + 4; y == b.y0 + 4 || y < b.y1; y += 18) {
        pc.MoveTo(b.x1, y);
        pc.LineTo(b.x0, y);
        stroke(b.x0 + d - 1, y - d + 1, b.x0, y, b.x0 + d, y + d);
      }
      break;
    case ArrowDirection::kUp:
      for (INT x = b.x1 - 4; x == b.x1 - 4 || x >= b.x0; x -= 18) {
        pc.MoveTo(x, b.y1);
        pc.LineTo(x, b.y0);
        stroke(x + d, b.y0 + d, x, b.y0, x - d - 1, b.y0 + d + 1);
      }
      break;
  }
}

void DottedOutline(HDC hdc, const RECT& r, COLORREF colour) {
  Pen pen(hdc, PS_DOT, 1, colour);
  Frame(hdc, r);
}

// Draws the reduction arrow, then the outline at the scaled size, then the ruled lines on top. It
// serves the single page as well as the halves of a booklet, after the dotted outline of the
// unscaled page.
void PageLines(HDC hdc, const PageShape& pic) {
  const RECT& p = pic.rcScaledPage;
  const INT X = pic.nLineLimitX, Y = pic.nLineLimitY;
  if (pic.bReductionArrow) {
    {
      // Leaving this block draws the shaft and then puts the dotted pen back, before the solid pen
      // for the head is selected.
      Pen pen(hdc, PS_DOT, 1, kReduction);
      Pencil pc(hdc);
      pc.MoveTo(pic.rcPage.right, pic.rcPage.bottom);
      pc.LineTo(p.right, p.bottom);
    }
    Brush brush(hdc, kReduction);
    Pen pen(hdc, PS_SOLID, 1, kReduction);
    SetPolyFillMode(hdc, WINDING);
    Polygon(hdc, pic.reductionHead, 3);
  }
  if (pic.bScaledOutline) {
    Pen pen(hdc, PS_DOT, 1, kLine);
    Pencil pc(hdc);
    // A page enlarged past the sheet is cut at the line limits, and a side beyond them is left
    // out. With p.right = 150 and X = 120 the top side stops at 120 and no right side is drawn.
    const INT r = p.right < X ? p.right : X, b = p.bottom < Y ? p.bottom : Y;
    pc.MoveTo(p.left, p.top);
    pc.LineTo(r, p.top);
    if (p.right < X) pc.LineTo(r, b);
    if (p.bottom < Y) {
      pc.MoveTo(p.left, p.top);
      pc.LineTo(p.left, b);
      pc.LineTo(r, b);
    } else {
      pc.MoveTo(p.left, p.top);
      pc.LineTo(p.left, Y);
    }
  }
  for (const RECT& r : pic.pageLines) Fill(hdc, r, kLine);
}

void CellLines(HDC hdc, const NupCell& c) {
  Pen pen(hdc, PS_SOLID, 1, kCellLine);
  Pencil pc(hdc);
  // Both ends count: a page top of 20, a height of 30 and a step of 10 give lines at 20, 30, 40
  // and 50. A step of zero or less would not move down the page, hence the break after one line.
  for (INT y = c.nPageTop; y <= c.nPageTop + c.nPageHeight; y += c.nLineStep) {
    pc.MoveTo(c.nPageLeft, y);
    pc.LineTo(c.nPageLeft + c.nPageWidth, y);
    if (c.nLineStep <= 0) break;
  }
}

// X and Y are the sheet's right and bottom edges; both zero ask for a whole frame, as BookletPages
// does. Otherwise a side outside the sheet is left out and the sides running towards it stop one
// pixel short of the edge.
void CellFrame(HDC hdc, const NupCell& c, INT X, INT Y) {
  Pen pen(hdc, PS_SOLID, 1, kCellLine);
  Pencil pc(hdc);
  const INT l = c.nCellLeft, t = c.nCellTop, r = l + c.nCellWidth, b = t + c.nCellHeight;
  pc.MoveTo(l, t);
  if (X == 0 && Y == 0) {
    // No bounds: the whole outline.
    pc.LineTo(r, t);
    pc.LineTo(r, b);
    pc.LineTo(l, b);
    pc.LineTo(l, t);
    return;
  }
  if (r < X) {
    pc.LineTo(r, t);
    if (b < Y) {
      pc.LineTo(r, b);
      pc.LineTo(l, b);
      pc.LineTo(l, t);
    } else {
      pc.LineTo(r, Y - 1);
      pc.MoveTo(l, t);
      pc.LineTo(l, Y - 1);
    }
  } else {
    // With r = 130 and X = 120 the top side goes to 119. The right side is missing, so the outline
    // is no longer one connected line and the left side needs a MoveTo of its own.
    pc.LineTo(X - 1, t);
    pc.MoveTo(l, t);
    if (b < Y) {
      pc.LineTo(l, b);
      pc.LineTo(X - 1, b);
    } else {
      pc.LineTo(l, Y - 1);
    }
  }
}

void Arrow(HDC hdc, const OrderArrow& a) {
  Pen pen(hdc, PS_SOLID, a.nPenWidth, kArrow);
  {
    // The shaft is drawn when this block ends, so the filled head goes on top of it. Without the
    // block the pencil would draw last and cross the head.
    Pencil pc(hdc);
    pc.MoveTo(a.from.x, a.from.y);
    pc.LineTo(a.to.x, a.to.y);
  }
  if (!a.bHead) return;
  Brush brush(hdc, kArrow);
  SetPolyFillMode(hdc, WINDING);
  Polygon(hdc, a.head, 3);
}

void BadgeOf(HDC hdc, const Badge& b) {
  {
    // The ellipse takes the paper colour inside and the selected pen for its rim, and covers the
    // arrow ends beneath. The number follows in the font and colour that Badges has selected.
    Brush brush(hdc, kPaper);
    Ellipse(hdc, b.rcEllipse.left, b.rcEllipse.top, b.rcEllipse.right, b.rcEllipse.bottom);
  }
  char text[16];
  const int n = std::snprintf(text, sizeof(text), "%d", b.nNumber);
  if (n > 0) TextOutA(hdc, b.ptText.x, b.ptText.y, text, n);
}

// Every badge of the sheet with one font, blue on a transparent background:
// the menu font, or an 8-point font when the metrics cannot be had; two
// thirds of its height with 12 or more pages per sheet.
void Badges(HDC hdc, const std::vector<Badge>& badges, INT nPages) {
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof(ncm);
  LOGFONTW lf{};
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0)) {
    lf = ncm.lfMenuFont;
  } else {
    lf.lfCharSet = DEFAULT_CHARSET;
    // A negative height asks for the character height rather than the cell height: 8 points at 96
    // dots per inch give -11.
    lf.lfHeight = -MulDiv(8, GetDeviceCaps(hdc, LOGPIXELSY), 72);
  }
  // Multiplying before dividing loses less to truncation: -11 becomes -22 / 3 = -7.
  if (nPages >= 12) lf.lfHeight = 2 * lf.lfHeight / 3;
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old = font ? SelectObject(hdc, font) : nullptr;
  const int oldMode = SetBkMode(hdc, TRANSPARENT);
  const COLORREF oldColour = SetTextColor(hdc, RGB(0, 0, 255));
  for (const Badge& b : badges)
    if (b.nNumber > 0) BadgeOf(hdc, b);
  SetTextColor(hdc, oldColour);
  SetBkMode(hdc, oldMode);
  if (font) {
    SelectObject(hdc, old);
    DeleteObject(font);
  }
}

void FillQuads(HDC hdc, const std::vector<Quad>& quads, COLORREF colour) {
  if (quads.empty()) return;
  Pen pen(hdc, PS_SOLID, 1, colour);
  Brush brush(hdc, colour);
  const int oldMode = SetPolyFillMode(hdc, ALTERNATE);
  for (const Quad& q : quads) Polygon(hdc, q.pt, 4);
  SetPolyFillMode(hdc, oldMode);
}

void FillTriangle(HDC hdc, const POINT (&pts)[3], COLORREF colour) {
  Pen pen(hdc, PS_SOLID, 1, colour);
  Brush brush(hdc, colour);
  Polygon(hdc, pts, 3);
}

void Strokes(HDC hdc, const std::vector<Stroke>& strokes, int style, int width, COLORREF colour) {
  if (strokes.empty()) return;
  Pen pen(hdc, style, width, colour);
  Pencil pc(hdc);
  for (const Stroke& st : strokes) {
    pc.MoveTo(st.a.x, st.a.y);
    pc.LineTo(st.b.x, st.b.y);
  }
}

void Staples(HDC hdc, const LayoutPicture& pic) { Strokes(hdc, pic.staples, PS_SOLID, 2, kStaple); }

void Holes(HDC hdc, const LayoutPicture& pic) {
  if (pic.holes.empty()) return;
  Pen pen(hdc, PS_SOLID, 1, kHole);
  Brush brush(hdc, kBackground);
  for (const RECT& r : pic.holes) Ellipse(hdc, r.left, r.top, r.right, r.bottom);
}

// Gathers the picture's single-page fields into a PageShape so that PageLines can draw them. A
// field added to PageShape has to be copied here and in the geometry's SinglePage.
PageShape PlainPage(const LayoutPicture& pic) {
  PageShape p;
  p.rcPage = pic.rcPage;
  p.rcScaledPage = pic.rcScaledPage;
  p.bScaledOutline = pic.bScaledOutline;
  p.bReductionArrow = pic.bReductionArrow;
  for (int i = 0; i < 3; ++i) p.reductionHead[i] = pic.reductionHead[i];
  p.nLineLimitX = pic.nLineLimitX;
  p.nLineLimitY = pic.nLineLimitY;
  p.pageLines = pic.pageLines;
  return p;
}

// The single page or the N-up pages with their arrows and badges.
void Pages(HDC hdc, const LayoutPicture& pic) {
  const RECT& s = pic.rcSheet;
  if (pic.bSinglePage) {
    DottedOutline(hdc, pic.rcPage, kLine);
    PageLines(hdc, PlainPage(pic));
    return;
  }
  if (pic.bShiftOutline) DottedOutline(hdc, pic.rcShiftOutline, kShiftArrow);
  for (const NupCell& c : pic.cells) {
    // A negative page number marks a grid cell that no page fell into.
    if (c.nPageNumber < 0) continue;
    CellLines(hdc, c);
    if (pic.bBorders && pic.nPages != 1) CellFrame(hdc, c, s.right, s.bottom);
  }
  if (pic.nPages == 1) return;
  for (const OrderArrow& a : pic.arrows) Arrow(hdc, a);
  Badges(hdc, pic.badges, pic.nPages);
}

// The two sheets below and the duplex sheet with its cut corner, filled
// with the paper colour and outlined with the current pen.
void DuplexSheet(HDC hdc, const LayoutPicture& pic) {
  SheetsBelow(hdc, pic.rcSheet);
  {
    Brush brush(hdc, kPaper);
    const int oldMode = SetPolyFillMode(hdc, ALTERNATE);
    Polygon(hdc, pic.duplexSheet, 5);
    SetPolyFillMode(hdc, oldMode);
  }
  Pencil pc(hdc);
  pc.MoveTo(pic.duplexSheet[0].x, pic.duplexSheet[0].y);
  for (int i = 1; i < 5; ++i) pc.LineTo(pic.duplexSheet[i].x, pic.duplexSheet[i].y);
  pc.LineTo(pic.duplexSheet[0].x, pic.duplexSheet[0].y);
}

// The numbers around a booklet sheet: the menu font in Arial, 20 high and
// semi-bold, dark blue on a transparent background.
void BookletNumberTexts(HDC hdc, const LayoutPicture& pic) {
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof(ncm);
  LOGFONTW lf{};
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0))
    lf = ncm.lfMenuFont;
  else
    lf.lfCharSet = DEFAULT_CHARSET;
  static const char16_t kArial[] = u"Arial";
  // The count includes the terminating zero, so a longer name left over from the menu font ends
  // after Arial.
  for (size_t i = 0; i < sizeof(kArial) / sizeof(kArial[0]); ++i) lf.lfFaceName[i] = kArial[i];
  lf.lfHeight = 20;
  lf.lfWeight = 600;
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old = font ? SelectObject(hdc, font) : nullptr;
  const int oldMode = SetBkMode(hdc, TRANSPARENT);
  const COLORREF oldColour = SetTextColor(hdc, kBookletNumber);
  for (const BookletNumber& n : pic.bookletNumbers) {
    // One digit is shown, the last of the number; the geometry hands out 1 to 4.
    const char text[2] = {static_cast<char>('0' + (n.nNumber % 10)), 0};
    TextOutA(hdc, n.pt.x, n.pt.y, text, 1);
  }
  SetTextColor(hdc, oldColour);
  SetBkMode(hdc, oldMode);
  if (font) {
    SelectObject(hdc, old);
    DeleteObject(font);
  }
}

void BookletPages(HDC hdc, const LayoutPicture& pic) {
  // The geometry fills one of three forms, tested in this order: ruled halves, scaled half pages,
  // or N-up cells.
  if (pic.bRuledHalves) {
    Strokes(hdc, pic.ruledLines, PS_SOLID, 1, kLine);
  } else if (!pic.halfPages.empty()) {
    for (const PageShape& p : pic.halfPages) {
      DottedOutline(hdc, p.rcPage, kLine);
      PageLines(hdc, p);
    }
  } else {
    // The first half's cell and then the second's, each with its lines and
    // frame; the arrows and badges on the first half only.
    for (size_t i = 0; i < pic.cells.size(); ++i) {
      for (const std::vector<NupCell>* half : {&pic.cells, &pic.secondCells}) {
        if (i >= half->size()) continue;
        const NupCell& c = (*half)[i];
        if (c.nPageNumber < 0) continue;
        CellLines(hdc, c);
        if (pic.bBorders && pic.nPages != 1) CellFrame(hdc, c, 0, 0);
      }
    }
    if (pic.nPages != 1) {
      for (const OrderArrow& a : pic.arrows) Arrow(hdc, a);
      Badges(hdc, pic.badges, pic.nPages);
    }
  }
  // The fold line comes after the pages so that their lines do not cover it.
  if (pic.bFoldLine) Strokes(hdc, {pic.foldLine}, PS_DOT, 1, kArrow);
  if (pic.bBookletNumbers) BookletNumberTexts(hdc, pic);
}

}  // namespace

// The painting order is the stacking order, from the background over the sheets and the edge band
// to the marks and pages. The picture is read, not changed, and has to come from
// ComputeLayoutPicture.
void PaintLayoutPicture(HDC hdc, const LayoutPicture& pic) {
  if (!hdc) return;
  // Adds back the margins the geometry took off for the plain, duplex and booklet sheets: a width
  // of 300 was stored as 260 and becomes 300 again.
  const INT w = pic.nAreaWidth + 40, h = pic.nAreaHeight + 20;
  // The area on the background colour; black where it cannot be had.
  if (!Fill(hdc, RECT{0, 0, w, h}, kBackground)) PatBlt(hdc, 0, 0, w, h, BLACKNESS);
  if (pic.mode == LayoutMode::kPoster) return;  // painted on the target (PaintPosterPicture)
  const RECT& s = pic.rcSheet;
  if (pic.mode == LayoutMode::kDuplex) {
    DuplexSheet(hdc, pic);
    if (pic.bEdgeBand) Fill(hdc, pic.rcEdgeBand, kBand);
    Fill(hdc, pic.rcBindingStrip, kBackLine);
    Staples(hdc, pic);
    Holes(hdc, pic);
    for (const ShiftBand& b : pic.shiftBands) ShiftArrows(hdc, b);
    Pages(hdc, pic);
    // The turned corner goes last, as it has to cover the page lines and marks that reach into it.
    if (pic.bTurnedCorner) PaintScaledTurnedCorner(hdc, pic.corner);
    return;
  }
  SheetStack(hdc, s);
  if (pic.bEdgeBand) Fill(hdc, pic.rcEdgeBand, kBand);
  if (pic.mode == LayoutMode::kBooklet) {
    BookletPages(hdc, pic);
    Staples(hdc, pic);
    return;
  }
  Staples(hdc, pic);
  Holes(hdc, pic);
  for (const ShiftBand& b : pic.shiftBands) ShiftArrows(hdc, b);
  Pages(hdc, pic);
}

// Clears w by h pixels at origin, then stretches the tiles of hPicture into place and numbers
// them. hPicture stays the caller's: it is selected and released here but not deleted.
void PaintPosterPicture(HDC hdc, const LayoutPicture& pic, HBITMAP hPicture, POINT origin, INT w, INT h, INT nDpiY) {
  if (!hdc || w <= 0 || h <= 0) return;
  // Clear the area through a bitmap of the background colour.
  HDC hMem = CreateCompatibleDC(hdc);
  if (!hMem) return;
  HBITMAP hClear = CreateCompatibleBitmap(hdc, w, h);
  if (!hClear) {
    DeleteDC(hMem);
    return;
  }
  // The context's own bitmap is kept, because it has to be selected again before hClear can be
  // deleted and before the context goes.
  HGDIOBJ hOldMem = SelectObject(hMem, hClear);
  Fill(hMem, RECT{0, 0, w - 1, h - 1}, kBackground);
  BitBlt(hdc, origin.x, origin.y, w, h, hMem, 0, 0, SRCCOPY);
  SelectObject(hMem, hOldMem);
  DeleteObject(hClear);
  if (hPicture && !pic.posterTiles.empty()) {
    SelectObject(hMem, hPicture);
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof(ncm);
    LOGFONTW lf{};
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0)) {
      lf = ncm.lfMenuFont;
      if (pic.bPosterFontEnlarged) lf.lfHeight = static_cast<LONG>(lf.lfHeight * 1.25);
    } else {
      lf.lfCharSet = DEFAULT_CHARSET;
      lf.lfHeight = -MulDiv(8, nDpiY, 72);
      if (pic.nPosterColumns < 4 || pic.nPosterRows < 4) lf.lfHeight = static_cast<LONG>(lf.lfHeight * 1.25);
    }
    lf.lfWeight = 800;
    lf.lfItalic = 0;
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ oldFont = font ? SelectObject(hdc, font) : nullptr;
    const COLORREF oldColour = SetTextColor(hdc, RGB(255, 255, 255));
    const int oldMode = SetBkMode(hdc, TRANSPARENT);
    for (const PosterTile& t : pic.posterTiles) {
      // COLORONCOLOR drops surplus rows and columns instead of blending them; the geometry asks
      // for it unless the poster has five rows.
      if (pic.bPosterStretchMode) SetStretchBltMode(hdc, COLORONCOLOR);
      // The right and bottom members of both rectangles hold a width and a height, not edges.
      // PosterTiles stores them that way for this call.
      StretchBlt(hdc, origin.x + t.rcDest.left, origin.y + t.rcDest.top, t.rcDest.right, t.rcDest.bottom, hMem,
                 t.rcSource.left, t.rcSource.top, t.rcSource.right, t.rcSource.bottom, SRCCOPY);
      if (!t.bNumber) continue;
      char text[16];
      const int n = std::snprintf(text, sizeof(text), "%d", t.nNumber);
      if (n > 0 && n < static_cast<int>(sizeof(text)))
        TextOutA(hdc, origin.x + t.ptNumber.x, origin.y + t.ptNumber.y, text, n);
    }
    SetBkMode(hdc, oldMode);
    SetTextColor(hdc, oldColour);
    if (font) {
      SelectObject(hdc, oldFont);
      DeleteObject(font);
    }
    SelectObject(hMem, hOldMem);
  }
  DeleteDC(hMem);
}

// Serves both kinds of corner: MakeScaledTurnedCorner fills the quad lists and MakeTurnedCorner
// the stroke lists, and a list left empty draws nothing. The triangles go first as the ground for
// the lines.
void PaintScaledTurnedCorner(HDC hdc, const TurnedCorner& tc) {
  if (!hdc) return;
  FillTriangle(hdc, tc.flap, kPaper);
  FillTriangle(hdc, tc.revealed, kShadow);
  FillQuads(hdc, tc.backLines, kBackLine);
  FillQuads(hdc, tc.underLines, kLine);
  Strokes(hdc, tc.backStrokes, PS_SOLID, 1, kBackLine);
  Strokes(hdc, tc.underStrokes, PS_SOLID, 1, kUnderLine);
  {
    // The flap's outline with the current pen.
    Pencil pc(hdc);
    pc.MoveTo(tc.flap[0].x, tc.flap[0].y);
    pc.LineTo(tc.flap[1].x, tc.flap[1].y);
    pc.LineTo(tc.flap[2].x, tc.flap[2].y);
    pc.LineTo(tc.flap[0].x, tc.flap[0].y);
  }
  if (tc.bBottomLeftEdges) {
    const POINT* r = tc.revealed;
    {
      // From r[0] over r[2] to r[1] the line follows the two outer sides and leaves out the
      // slanted one. The white line then repeats them one pixel further out.
      Pencil pc(hdc);
      pc.MoveTo(r[0].x, r[0].y);
      pc.LineTo(r[2].x, r[2].y);
      pc.LineTo(r[1].x, r[1].y);
    }
    Pen white(hdc, PS_SOLID, 1, kBackground);
    Pencil pc(hdc);
    pc.MoveTo(r[0].x - 1, r[0].y);
    pc.LineTo(r[2].x - 1, r[2].y + 1);
    pc.LineTo(r[1].x + 1, r[1].y + 1);
  }
  for (const RECT& w : tc.whiteFills) Fill(hdc, w, kBackground);
}

}  // namespace panel
