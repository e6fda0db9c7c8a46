// The panel's layout picture against the sheet placement: the same N-up
// settings laid out by the picture and placed page by page on a test job
// (with the turned-sheet bit the picture's paint writes, which the
// placement reads) must give every page the same cell (column, row), one
// cell per page. The placement's cell is read from the ranks of its placed
// pages' left and top edges. Each case writes placement-<case>.png: the
// panel's picture with the placement's page rectangles drawn over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "panel_fixture.h"
#include "tests/placement_job.h"
#include "platform/wingdi_raster.h"
#include "uifeat/sheet_placement.h"

namespace {

using placetest::CPlacementJob;
using placetest::Model;
using placetest::Paper;

constexpr Paper kA4{9, 2100, 2970, 100, 100, 4800, 6800, 6800, 4800};
// The document sizes the picture's records hold at the same places (A3 at
// 1, A5 at 2): sizes in tenths of a millimetre, printable areas in dots of
// 600 dpi (the paper less about 4.2 mm a side).
constexpr Paper kA3{8, 2970, 4200, 100, 100, 6800, 9700, 9700, 6800};
constexpr Paper kA5{11, 1480, 2100, 100, 100, 3300, 4760, 4760, 3300};

// Places nPages pages of one sheet on a fresh job and returns their
// rectangles in placing order.
// What one sheet is placed with besides the N-up settings.
struct SheetSettings {
  WORD wScale = 100;
  double dGutter = 0, dGutterY = 0;  // inches
  WORD wFeedingEdge = 0;            // pdMain +902 as the picture leaves it
  DWORD dwModelCaps210 = 0;
  bool bTall = true;                // the printer's areas of a tall sheet, else of a wide one
  DWORD dwFlags = 0;                // pdMain +16
  // The document's paper (record index and DEVMODE code) when it is not
  // the output sheet's (A4 at index 0): the job then fits it to the sheet.
  WORD wDocIndex = 0;
  SHORT sDocPaper = 9;
  SIZEL docPrintable{0, 0};  // its printable area in dots, as the job renders it
  WORD wDuplexFlags = 0;     // pdMain +64 (bit 0 duplex)
  WORD wDuplexMode = 0;      // pdMain +66 (2 long edge, 3 short edge)
  WORD wPlacedPages = 0;     // pages placed; 0: one sheet's
  WORD wStaple = 0;          // pdMain +430
};

// bPrintedPages: the pages as printed (the page's printable part at the
// transform's offset and zoom) instead of the placed cells.
std::vector<RECT> PlaceSheet(WORD wPages, WORD wOrder, SHORT dm, DWORD dwNupFlags, const SheetSettings& set = {},
                             bool bPrintedPages = false) {
  Model m;
  const size_t h = m.Add(MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE);
  m.Put<WORD>(h + 48, 600);
  m.Put<WORD>(h + 50, 600);
  m.Put<DWORD>(h + 210, set.dwModelCaps210);
  placetest::AddPaper(m, 0, kA4);
  placetest::AddPaper(m, 1, kA3);
  placetest::AddPaper(m, 2, kA5);
  for (WORD i = 0; i < 1; ++i) {
    const size_t at = m.Add(MD_SECTION_RESOLUTION, i, MD_RESOLUTION_SIZE);
    m.Put<SHORT>(at + 14, 600);
    m.Put<SHORT>(at + 16, 600);
  }
  auto job = std::make_unique<CPlacementJob>();
  std::vector<RECT> out;
  if (!job->Load(m, set.sDocPaper)) {
    ADD_FAILURE() << "no job";
    return out;
  }
  PDMAIN& main = *job->Main();
  main.Nup.wPagesPerSheet = wPages;
  main.Nup.wOrder = wOrder;
  main.Nup.dwFlags = dwNupFlags;  // as the panel's paint leaves it
  main.Scale.wScalePercent = set.wScale;
  main.fEffectiveScale = set.wScale / 100.0f;
  main.Binding.dGutter = set.dGutter;
  main.Binding.dGutterY = set.dGutterY;
  main.wFeedingEdge = set.wFeedingEdge;
  main.dwFlags = set.dwFlags;
  main.Duplex.wFlags = set.wDuplexFlags;
  main.Duplex.wDuplex = set.wDuplexMode;
  main.Staple.wStaple = set.wStaple;
  main.Paper.wPaperSizeIdx = set.wDocIndex;
  main.Paper.wDestPaperSizeIdx = 0;
  job->DevMode()->dmOrientation = dm;
  job->printerData.bFixedSizes = true;
  job->printerData.paper = set.bTall ? SIZEL{4961, 7016} : SIZEL{7016, 4961};
  job->printerData.printable = set.bTall ? SIZEL{4800, 6800} : SIZEL{6800, 4800};
  job->printerData.offset = set.bTall ? POINTL{80, 108} : POINTL{108, 80};
  CSheetPlacement placement;
  placement.SetPrintJob(job.get());
  // Another document size: the job's zoom is the fit of its printable area
  // to the sheet's, times the scale.
  if (set.wDocIndex != 0) placement.FitZoom();
  placement.DevModeChanged(job->printerData.printable.cx, job->printerData.printable.cy);
  const WORD wPlaced = set.wPlacedPages ? set.wPlacedPages : wPages;
  for (WORD k = 0; k < wPlaced; ++k) {
    job->state = (job->state & ~0xFu) | 0x3;
    job->transform = PageTransform{0, 1.0f, 0, 0, 0, 0, 0, 0};
    placement.PlacePage(0, nullptr);
    if (bPrintedPages) {
      // The page's printable part at the transform's offset and zoom; on a
      // sheet turned against its pages (+504 bit 3) the page is the
      // document's, of the other orientation than the sheet.
      const PageTransform& t = job->transform;
      // A document of another size is given in its own frame already.
      const SIZEL& a = set.wDocIndex != 0 ? set.docPrintable : job->printerData.printable;
      const bool bAcross = set.wDocIndex == 0 && (dwNupFlags & (1u << 3)) != 0;
      const LONG cx = bAcross ? a.cy : a.cx, cy = bAcross ? a.cx : a.cy;
      out.push_back(RECT{t.lOffsetX, t.lOffsetY, t.lOffsetX + static_cast<LONG>(cx * t.fScale + 0.5f),
                         t.lOffsetY + static_cast<LONG>(cy * t.fScale + 0.5f)});
    } else {
      out.push_back(placement.GetPlacedPage());
    }

    placement.PageEnded();
  }
  return out;
}

// Column and row of each rectangle: the rank of its left among the distinct
// lefts and of its top among the distinct tops.
void Ranks(const std::vector<RECT>& rects, std::vector<int>* cols, std::vector<int>* rows) {
  std::set<LONG> lefts, tops;
  for (const RECT& r : rects) {
    lefts.insert(r.left);
    tops.insert(r.top);
  }
  for (const RECT& r : rects) {
    cols->push_back(static_cast<int>(std::distance(lefts.begin(), lefts.find(r.left))));
    rows->push_back(static_cast<int>(std::distance(tops.begin(), tops.find(r.top))));
  }
}

}  // namespace

TEST(PlacementAgreement, EveryPageInTheSameCellAsItPrints) {
  const WORD counts[] = {2, 4, 6, 8, 9, 12, 16, 25};
  for (SHORT dm : {SHORT(1), SHORT(2)}) {
    for (WORD n : counts) {
      for (WORD order = 0; order <= 12; ++order) {
        const std::string name = std::to_string(n) + "up-order" + std::to_string(order) + (dm == 1 ? "-portrait" : "-landscape");
        SCOPED_TRACE(name);
        paneltest::PanelWorld w;
        w.in.dmOrientation = dm;
        w.main->Nup.wPagesPerSheet = n;
        w.main->Nup.wOrder = order;
        w.main->Nup.dwFlags = 1;
        const panel::LayoutPicture pic = w.Compute();
        const std::vector<RECT> placed = PlaceSheet(n, order, dm, pic.dwNupFlags);
        ASSERT_EQ(placed.size(), n);
        std::vector<int> pcol, prow;
        Ranks(placed, &pcol, &prow);
        // One cell per page, and the placement's cell for each page.
        std::set<std::pair<int, int>> used;
        for (WORD k = 0; k < n; ++k) {
          const auto it = std::find_if(pic.cells.begin(), pic.cells.end(),
                                       [&](const panel::NupCell& c) { return c.nPageNumber == k; });
          ASSERT_NE(it, pic.cells.end()) << "page " << k << " has no cell in the picture";
          EXPECT_EQ(it->nColumn, pcol[k]) << "page " << k;
          EXPECT_EQ(it->nRow, prow[k]) << "page " << k;
          used.insert({pcol[k], prow[k]});
        }
        EXPECT_EQ(used.size(), static_cast<size_t>(n)) << "the placement prints two pages into one cell";

        if (order % 4 == 0 || order == 2 || order == 3) {
          paneltest::Surface s(pic.nAreaWidth + 40, pic.nAreaHeight + 20);
          ASSERT_TRUE(s.ok());
          panel::PaintLayoutPicture(s.dc(), pic);
          // The placement's rectangles over the picture, scaled from the
          // printable area (dots) into the sheet rectangle.
          LONG maxR = 1, maxB = 1;
          for (const RECT& r : placed) {
            maxR = std::max<LONG>(maxR, r.right);
            maxB = std::max<LONG>(maxB, r.bottom);
          }
          const RECT& sh = pic.rcSheet;
          const double fx = static_cast<double>(sh.right - sh.left) / maxR, fy = static_cast<double>(sh.bottom - sh.top) / maxB;
          HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 160, 0));
          HGDIOBJ old = SelectObject(s.dc(), pen);
          for (const RECT& r : placed) {
            const int l = sh.left + static_cast<int>(r.left * fx), t = sh.top + static_cast<int>(r.top * fy);
            const int rr = sh.left + static_cast<int>(r.right * fx), b = sh.top + static_cast<int>(r.bottom * fy);
            const POINT outline[5] = {{l, t}, {rr, t}, {rr, b}, {l, b}, {l, t}};
            Polyline(s.dc(), outline, 5);
          }
          SelectObject(s.dc(), old);
          DeleteObject(pen);
          s.Write("placement-" + name);
        }
      }
    }
  }
}

namespace {

// The printer's sheet in dots: paper and printable offset of a tall or wide
// A4 sheet as PlaceSheet sets them.
struct DotSheet {
  double w, h, ox, oy;
};
DotSheet SheetOf(bool bTall) { return bTall ? DotSheet{4961, 7016, 80, 108} : DotSheet{7016, 4961, 108, 80}; }

// Writes <name>.png: the picture with the printed pages (rectangles in dots
// of the printable area of a tall or wide sheet) drawn over it, mapped from
// dots of the sheet into the sheet's rectangle.
void WritePrintedOverPicture(const panel::LayoutPicture& pic, bool bTall, const std::vector<RECT>& printed,
                             const std::string& name) {
  paneltest::Surface surface(pic.nAreaWidth + 40, pic.nAreaHeight + 20);
  ASSERT_TRUE(surface.ok());
  panel::PaintLayoutPicture(surface.dc(), pic);
  const DotSheet d = SheetOf(bTall);
  const RECT& sh = pic.rcSheet;
  const double fx = (sh.right - sh.left) / d.w, fy = (sh.bottom - sh.top) / d.h;
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 160, 0));
  HGDIOBJ old = SelectObject(surface.dc(), pen);
  for (const RECT& r : printed) {
    const int l = sh.left + static_cast<int>((d.ox + r.left) * fx), t = sh.top + static_cast<int>((d.oy + r.top) * fy);
    const int rr = sh.left + static_cast<int>((d.ox + r.right) * fx), b = sh.top + static_cast<int>((d.oy + r.bottom) * fy);
    const POINT outline[5] = {{l, t}, {rr, t}, {rr, b}, {l, b}, {l, t}};
    Polyline(surface.dc(), outline, 5);
  }
  SelectObject(surface.dc(), old);
  DeleteObject(pen);
  surface.Write(name);
}

RECT PicturePage(const panel::LayoutPicture& pic, INT k) {
  if (pic.bSinglePage) return pic.rcScaledPage;
  for (const panel::NupCell& c : pic.cells)
    if (c.nPageNumber == k) return RECT{c.nPageLeft, c.nPageTop, c.nPageLeft + c.nPageWidth, c.nPageTop + c.nPageHeight};
  return RECT{0, 0, 0, 0};
}

}  // namespace

// Sheets that are not turned against their pages (1, 4, 9, 16 and 25 pages)
// lie in the printer's frame as the picture shows them: every page has the
// aspect it prints with, and its centre and size as fractions of the sheet.
TEST(PlacementAgreement, EveryPageKeepsItsAspectCentreAndSize) {
  for (SHORT dm : {SHORT(1), SHORT(2)}) {
    for (WORD n : {WORD(1), WORD(2), WORD(4), WORD(6), WORD(8), WORD(9), WORD(12), WORD(16), WORD(25)}) {
      for (WORD scale : {WORD(50), WORD(100), WORD(150)}) {
        // The picture draws N-up pages in their cells whatever the scale.
        if (n > 1 && scale != 100) continue;
        const std::string name = std::to_string(n) + "up-scale" + std::to_string(scale) + (dm == 1 ? "-portrait" : "-landscape");
        SCOPED_TRACE(name);
        paneltest::PanelWorld w;
        w.in.dmOrientation = dm;
        w.main->Nup.wPagesPerSheet = n;
        w.main->Nup.dwFlags = 1;
        w.main->Scale.wScalePercent = scale;
        const panel::LayoutPicture pic = w.Compute();
        // The sheet keeps the document's orientation, or is turned (2, 6,
        // 8 and 12 pages) and the printer's frame is the other one.
        const bool bTurned = n == 2 || n == 6 || n == 8 || n == 12;
        EXPECT_EQ(pic.wSheetOrientation, (dm == 1) != bTurned ? 1 : 2);
        EXPECT_EQ((pic.dwNupFlags & (1u << 3)) != 0, bTurned);
        SheetSettings set;
        set.bTall = pic.wSheetOrientation == 1;
        set.wScale = scale;
        const std::vector<RECT> printed = PlaceSheet(n, 0, dm, pic.dwNupFlags, set, true);
        ASSERT_EQ(printed.size(), n);
        const DotSheet d = SheetOf(set.bTall);
        const RECT& sh = pic.rcSheet;
        const double sw = sh.right - sh.left, shh = sh.bottom - sh.top;
        // Sizes: the picture sets each page 12 x 16 pixels inside its cell
        // and the cells 4 pixels apart, where the printer keeps 25-dot gaps;
        // a fit bound by the 16 rows also narrows the page by its aspect.
        // Sizes agree within that many pixels (plus 2 for rounding) of the
        // sheet as drawn. Centres: the picture's cells span the sheet, the
        // printer's its printable area, 108 of 7016 dots (1.6 %) in from the
        // edge; with the 4-pixel gaps and rounding that is the centres' margin.
        const double aspect = 2970.0 / 2100;
        const double tolX = (16 * aspect + 4 + 2) / sw, tolY = (16 * aspect + 4 + 2) / shh;
        const double tolCX = 0.016 + 6 / sw, tolCY = 0.016 + 6 / shh;
        for (WORD k = 0; k < n; ++k) {
          const RECT p = PicturePage(pic, k);
          const RECT& r = printed[k];
          ASSERT_GT(p.right - p.left, 0) << "page " << k;
          ASSERT_GT(p.bottom - p.top, 0) << "page " << k;
          ASSERT_GT(r.right - r.left, 0) << "page " << k;
          ASSERT_GT(r.bottom - r.top, 0) << "page " << k;
          const double pa = double(p.right - p.left) / (p.bottom - p.top);
          const double ra = double(r.right - r.left) / (r.bottom - r.top);
          // Within 2 %, and the pixel the picture's whole-pixel page sizes may
          // lose on its shorter side (a 25-up page is 19 pixels high).
          const double shortSide = std::min(p.right - p.left, p.bottom - p.top);
          EXPECT_NEAR(pa / ra, 1.0, 0.02 + 1.0 / shortSide) << "page " << k << " aspect " << pa << " prints " << ra;
          EXPECT_NEAR(((p.left + p.right) / 2.0 - sh.left) / sw, (d.ox + (r.left + r.right) / 2.0) / d.w, tolCX)
              << "page " << k;
          EXPECT_NEAR(((p.top + p.bottom) / 2.0 - sh.top) / shh, (d.oy + (r.top + r.bottom) / 2.0) / d.h, tolCY)
              << "page " << k;
          EXPECT_NEAR((p.right - p.left) / sw, (r.right - r.left) / d.w, tolX) << "page " << k;
          EXPECT_NEAR((p.bottom - p.top) / shh, (r.bottom - r.top) / d.h, tolY) << "page " << k;
        }
      }
    }
  }
}

// Turned sheets (2, 6, 8 and 12 pages) are wide for tall pages and tall for
// wide ones: the picture's sheet lies as the printer's grid of cells does.
TEST(PlacementAgreement, TurnedSheetsLieAsThePrintersGrid) {
  for (SHORT dm : {SHORT(1), SHORT(2)}) {
    for (WORD n : {WORD(2), WORD(6), WORD(8), WORD(12)}) {
      SCOPED_TRACE(std::to_string(n) + (dm == 1 ? " portrait" : " landscape"));
      paneltest::PanelWorld w;
      w.in.dmOrientation = dm;
      w.main->Nup.wPagesPerSheet = n;
      const panel::LayoutPicture pic = w.Compute();
      EXPECT_EQ(pic.wSheetOrientation, dm == 1 ? 2 : 1);
      EXPECT_NE(pic.dwNupFlags & (1u << 3), 0u) << "the printer reads the turn from +504 bit 3";
      INT cols = 0, rows = 0;
      ASSERT_TRUE(CSheetPlacement::NupGrid(n, dm == 1, &cols, &rows));
      EXPECT_EQ(pic.nColumns, cols);
      EXPECT_EQ(pic.nRows, rows);
      EXPECT_EQ(cols > rows, pic.wSheetOrientation == 2);
    }
  }
}

// The margin shift moves the pages the way the printer moves them, on each
// axis, for the front of a sheet: one page and four pages per sheet, edge
// codes 0 to 4 with the binding edge, and without it. Reduce-to-fit is off,
// so that the printer applies both directions and keeps the page's zoom.
TEST(PlacementAgreement, MarginShiftMovesThePagesAsThePrinterDoes) {
  for (SHORT dm : {SHORT(1), SHORT(2)}) {
    for (WORD n : {WORD(1), WORD(4)}) {
      for (int edge = -1; edge <= 4; ++edge) {
        const std::string name = std::to_string(n) + "up-" + (edge < 0 ? std::string("no-edge") : "edge" + std::to_string(edge)) +
                                 (dm == 1 ? "-portrait" : "-landscape");
        SCOPED_TRACE(name);
        paneltest::PanelWorld w;
        w.in.dmOrientation = dm;
        w.main->Nup.wPagesPerSheet = n;
        w.main->dwFlags = 1u << 17;
        w.main->Binding.dGutter = 0.5;
        w.main->Binding.dGutterY = 0.25;
        w.EdgeOption(edge >= 0);
        if (edge >= 0) w.main->wFeedingEdge = static_cast<WORD>(edge | (1u << 9) | (1u << 12));
        const panel::LayoutPicture pic = w.Compute();
        SheetSettings set;
        set.bTall = dm == 1;
        set.dwFlags = 1u << 17;
        set.wFeedingEdge = pic.wFeedingEdge;  // as the paint leaves it
        set.dwModelCaps210 = edge >= 0 ? 1u << 17 : 0;
        SheetSettings none = set;
        set.dGutter = 0.5;
        set.dGutterY = 0.25;
        const std::vector<RECT> shifted = PlaceSheet(n, 0, dm, pic.dwNupFlags, set, true);
        const std::vector<RECT> plain = PlaceSheet(n, 0, dm, pic.dwNupFlags, none, true);
        ASSERT_EQ(shifted.size(), plain.size());
        ASSERT_FALSE(shifted.empty());
        auto sign = [](double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
        const int px = sign(pic.dShiftX) * pic.nShiftDirection, py = sign(pic.dShiftY) * pic.nShiftDirection;
        EXPECT_EQ(px, sign(shifted[0].left - plain[0].left)) << "x";
        EXPECT_EQ(py, sign(shifted[0].top - plain[0].top)) << "y";
        WritePrintedOverPicture(pic, set.bTall, shifted, "placement-gutter-" + name);
      }
    }
  }
}

// A document of another size than the output sheet (A3 and A5 pages on A4
// paper) at one page a sheet: the printer fits the page to the sheet's
// printable area and centres it, the picture draws the document's page
// fitted into the sheet; both must give the page the same aspect, centre
// and size.
TEST(PlacementAgreement, ADocumentOfAnotherSizeFitsTheSheetAsItPrints) {
  struct Doc {
    const char* name;
    WORD index;  // in both record lists
    SHORT code;
    Paper paper;
  };
  const Doc docs[] = {{"a3-on-a4", 1, 8, kA3}, {"a5-on-a4", 2, 11, kA5}};
  for (SHORT dm : {SHORT(1), SHORT(2)}) {
    for (const Doc& doc : docs) {
      for (WORD scale : {WORD(50), WORD(100), WORD(150)}) {
        const std::string name =
            std::string(doc.name) + "-scale" + std::to_string(scale) + (dm == 1 ? "-portrait" : "-landscape");
        SCOPED_TRACE(name);
        paneltest::PanelWorld w;
        w.in.dmOrientation = dm;
        w.dmPaperSize = doc.code;
        w.main->Paper.wPaperSizeIdx = doc.index;
        w.main->Paper.wDestPaperSizeIdx = 0;
        w.main->Scale.wScalePercent = scale;
        const panel::LayoutPicture pic = w.Compute();
        EXPECT_TRUE(pic.bScaledOutline) << "the document's page is outlined on the sheet";
        SheetSettings set;
        set.bTall = dm == 1;
        set.wScale = scale;
        set.wDocIndex = doc.index;
        set.sDocPaper = doc.code;
        set.docPrintable = dm == 1 ? SIZEL{doc.paper.printW, doc.paper.printH} : SIZEL{doc.paper.printLW, doc.paper.printLH};
        const std::vector<RECT> printed = PlaceSheet(1, 0, dm, pic.dwNupFlags, set, true);
        ASSERT_EQ(printed.size(), 1u);
        const DotSheet d = SheetOf(set.bTall);
        const RECT& sh = pic.rcSheet;
        const double sw = sh.right - sh.left, shh = sh.bottom - sh.top;
        const RECT p = PicturePage(pic, 0);
        const RECT& r = printed[0];
        ASSERT_GT(p.right - p.left, 0);
        ASSERT_GT(r.right - r.left, 0);
        // Centres: the printer's area starts 108 of 7016 dots (1.6 %) in,
        // and the picture's page sits 1 pixel inside its area with whole
        // pixels. Sizes: the picture draws no margins, where the printer's
        // printable area is 4800 of 4961 and 6800 of 7016 dots (3.3 % less),
        // and fits the document's printable area (A5 0.693 wide for 1 high)
        // where the picture fits its paper (0.705): 2 % more, both grown by
        // the scale.
        const double tolX = 6 / sw + 0.016, tolY = 6 / shh + 0.016;
        const double tolW = 6 / sw + (0.033 + 0.02) * scale / 100, tolH = 6 / shh + (0.033 + 0.02) * scale / 100;
        const double pa = double(p.right - p.left) / (p.bottom - p.top);
        const double ra = double(r.right - r.left) / (r.bottom - r.top);
        EXPECT_NEAR(pa / ra, 1.0, 0.02 + 1.0 / std::min(p.right - p.left, p.bottom - p.top)) << "aspect";
        EXPECT_NEAR(((p.left + p.right) / 2.0 - sh.left) / sw, (d.ox + (r.left + r.right) / 2.0) / d.w, tolX) << "centre x";
        EXPECT_NEAR(((p.top + p.bottom) / 2.0 - sh.top) / shh, (d.oy + (r.top + r.bottom) / 2.0) / d.h, tolY) << "centre y";
        EXPECT_NEAR((p.right - p.left) / sw, (r.right - r.left) / d.w, tolW) << "width";
        EXPECT_NEAR((p.bottom - p.top) / shh, (r.bottom - r.top) / d.h, tolH) << "height";
        WritePrintedOverPicture(pic, set.bTall, {r}, "placement-size-" + name);
      }
    }
  }
}

// Duplex sheets, one page a side, gutters of 0.5 inch (long edge) and 0.25
// inch (short edge) at 600 dpi: GL 300 and GS 150 dots. The printer moves
// each side by the binding-edge tables (reduce-to-fit off, so that negative
// shifts apply; the paint leaves the edge orientation 1 for portrait and 2
// for landscape; no long-edge feed): S+ is (+GL, +GS), S- (-GL, -GS), C+
// (+GS, +GL), C- (-GS, -GL); without a binding edge S+ on the front and S-
// on the back. The picture shows the front of the sheet (the back is the
// duplex picture's): its shift, as fractions of the sheet, is the front
// page's on each axis.
TEST(PlacementAgreement, DuplexFrontsShiftAsPrintedAndBacksByTheEdgeTables) {
  enum Code { kSPlus, kSMinus, kCPlus, kCMinus };
  struct Case {
    SHORT dm;
    WORD mode;  // 2 long edge, 3 short edge
    int edge;   // -1: no binding edge
    Code front, back;
  };
  const Case cases[] = {
      // Portrait, long-edge duplex (column O=1, not LEF).
      {1, 2, -1, kSPlus, kSMinus},
      {1, 2, 0, kCPlus, kCMinus},
      {1, 2, 1, kCPlus, kCMinus},
      {1, 2, 2, kSPlus, kSPlus},
      {1, 2, 3, kSMinus, kSMinus},
      // Portrait, other duplex.
      {1, 3, -1, kSPlus, kSMinus},
      {1, 3, 0, kCPlus, kCPlus},
      {1, 3, 1, kCPlus, kCPlus},
      {1, 3, 2, kSPlus, kSMinus},
      {1, 3, 3, kSMinus, kSPlus},
      // Landscape, short-edge duplex (column O=2, not LEF).
      {2, 3, -1, kSPlus, kSMinus},
      {2, 3, 0, kCPlus, kCPlus},
      {2, 3, 1, kCMinus, kCMinus},
      {2, 3, 2, kSPlus, kSMinus},
      {2, 3, 3, kSMinus, kSPlus},
      // Landscape, other duplex.
      {2, 2, -1, kSPlus, kSMinus},
      {2, 2, 0, kCPlus, kCMinus},
      {2, 2, 1, kCMinus, kCPlus},
      {2, 2, 2, kSPlus, kSPlus},
      {2, 2, 3, kSMinus, kSMinus},
  };
  constexpr LONG kGL = 300, kGS = 150;
  auto expected = [](Code c) {
    switch (c) {
      case kSPlus: return POINT{kGL, kGS};
      case kSMinus: return POINT{-kGL, -kGS};
      case kCPlus: return POINT{kGS, kGL};
      case kCMinus: return POINT{-kGS, -kGL};
    }
    return POINT{0, 0};
  };
  for (const Case& c : cases) {
    const std::string name = std::string("duplex-") + (c.dm == 1 ? "portrait" : "landscape") +
                             (c.mode == 2 ? "-long-edge-" : "-short-edge-") +
                             (c.edge < 0 ? std::string("no-edge") : "edge" + std::to_string(c.edge));
    SCOPED_TRACE(name);
    paneltest::PanelWorld w;
    w.in.dmOrientation = c.dm;
    w.main->dwFlags = 1u << 17;
    w.main->Binding.dGutter = 0.5;
    w.main->Binding.dGutterY = 0.25;
    w.main->Duplex.wFlags = 1;
    w.main->Duplex.wDuplex = c.mode;
    w.EdgeOption(c.edge >= 0);
    if (c.edge >= 0) w.main->wFeedingEdge = static_cast<WORD>(c.edge | (1u << 9) | (1u << 12));
    const panel::LayoutPicture pic = w.Compute();
    SheetSettings set;
    set.bTall = c.dm == 1;
    set.dwFlags = 1u << 17;
    set.wFeedingEdge = pic.wFeedingEdge;  // as the paint leaves it
    set.dwModelCaps210 = c.edge >= 0 ? 1u << 17 : 0;
    set.wDuplexFlags = 1;
    set.wDuplexMode = c.mode;
    set.wPlacedPages = 2;  // a front and a back
    SheetSettings none = set;
    set.dGutter = 0.5;
    set.dGutterY = 0.25;
    const std::vector<RECT> shifted = PlaceSheet(1, 0, c.dm, pic.dwNupFlags, set, true);
    const std::vector<RECT> plain = PlaceSheet(1, 0, c.dm, pic.dwNupFlags, none, true);
    ASSERT_EQ(shifted.size(), 2u);
    ASSERT_EQ(plain.size(), 2u);
    const POINT front = expected(c.front), back = expected(c.back);
    EXPECT_EQ(shifted[0].left - plain[0].left, front.x) << "front x";
    EXPECT_EQ(shifted[0].top - plain[0].top, front.y) << "front y";
    EXPECT_EQ(shifted[1].left - plain[1].left, back.x) << "back x";
    EXPECT_EQ(shifted[1].top - plain[1].top, back.y) << "back y";
    // The picture: the front's shift in fractions of the sheet (A4 at 600
    // dpi, 4961 x 7016 dots), within half a percent (its sheet sizes are
    // tenths of a millimetre).
    const DotSheet d = SheetOf(set.bTall);
    EXPECT_NEAR(pic.dShiftX * pic.nShiftDirection, front.x / d.w, 0.005) << "picture x";
    EXPECT_NEAR(pic.dShiftY * pic.nShiftDirection, front.y / d.h, 0.005) << "picture y";
  }
}

// Four pages a sheet on duplex sheets with the same gutters: the printer
// moves every cell of a front sheet and of a back sheet by the N-up
// direction table (the sheet is not turned and the paper not fed long edge
// first, so that Q holds): + or - on both axes. The picture's shift is the
// front sheet's.
TEST(PlacementAgreement, DuplexNupSheetsShiftByTheDirectionTable) {
  struct Case {
    SHORT dm;
    WORD mode;
    int edge;
    int front, back;  // +1 or -1 on both axes
  };
  const Case cases[] = {
      {1, 2, -1, +1, -1}, {1, 2, 0, -1, +1}, {1, 2, 1, +1, -1}, {1, 2, 2, +1, +1}, {1, 2, 3, -1, -1},
      {1, 3, -1, +1, -1}, {1, 3, 0, -1, -1}, {1, 3, 1, +1, +1}, {1, 3, 2, +1, -1}, {1, 3, 3, -1, +1},
      {2, 3, -1, +1, -1}, {2, 3, 0, -1, -1}, {2, 3, 1, +1, +1}, {2, 3, 2, +1, -1}, {2, 3, 3, -1, +1},
      {2, 2, -1, +1, -1}, {2, 2, 0, -1, +1}, {2, 2, 1, +1, -1}, {2, 2, 2, +1, +1}, {2, 2, 3, -1, -1},
  };
  for (const Case& c : cases) {
    const std::string name = std::string("duplex-4up-") + (c.dm == 1 ? "portrait" : "landscape") +
                             (c.mode == 2 ? "-long-edge-" : "-short-edge-") +
                             (c.edge < 0 ? std::string("no-edge") : "edge" + std::to_string(c.edge));
    SCOPED_TRACE(name);
    paneltest::PanelWorld w;
    w.in.dmOrientation = c.dm;
    w.main->Nup.wPagesPerSheet = 4;
    w.main->dwFlags = 1u << 17;
    w.main->Binding.dGutter = 0.5;
    w.main->Binding.dGutterY = 0.25;
    w.main->Duplex.wFlags = 1;
    w.main->Duplex.wDuplex = c.mode;
    w.EdgeOption(c.edge >= 0);
    if (c.edge >= 0) w.main->wFeedingEdge = static_cast<WORD>(c.edge | (1u << 9) | (1u << 12));
    const panel::LayoutPicture pic = w.Compute();
    ASSERT_EQ(pic.dwNupFlags & (1u << 3), 0u) << "a 4-up sheet is not turned";
    SheetSettings set;
    set.bTall = c.dm == 1;
    set.dwFlags = 1u << 17;
    set.wFeedingEdge = pic.wFeedingEdge;
    set.dwModelCaps210 = c.edge >= 0 ? 1u << 17 : 0;
    set.wDuplexFlags = 1;
    set.wDuplexMode = c.mode;
    set.wPlacedPages = 8;  // a front sheet and a back sheet
    SheetSettings none = set;
    set.dGutter = 0.5;
    set.dGutterY = 0.25;
    const std::vector<RECT> shifted = PlaceSheet(4, 0, c.dm, pic.dwNupFlags, set, true);
    const std::vector<RECT> plain = PlaceSheet(4, 0, c.dm, pic.dwNupFlags, none, true);
    ASSERT_EQ(shifted.size(), 8u);
    ASSERT_EQ(plain.size(), 8u);
    auto sign = [](LONG v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
    for (int k = 0; k < 8; ++k) {
      const int want = k < 4 ? c.front : c.back;
      EXPECT_EQ(sign(shifted[k].left - plain[k].left), want) << "page " << k << " x";
      EXPECT_EQ(sign(shifted[k].top - plain[k].top), want) << "page " << k << " y";
    }
    auto fsign = [](double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
    EXPECT_EQ(fsign(pic.dShiftX) * pic.nShiftDirection, c.front) << "picture x";
    EXPECT_EQ(fsign(pic.dShiftY) * pic.nShiftDirection, c.front) << "picture y";
  }
}

// N-up sheets of A3 and A5 documents on A4 paper: every page keeps the
// aspect, centre and size it prints with, as for documents of the sheet's
// own size (the same tolerances, for the same reasons).
TEST(PlacementAgreement, NupPagesOfAnotherDocumentSizeKeepTheirPlaces) {
  struct Doc {
    const char* name;
    WORD index;
    SHORT code;
    Paper paper;
  };
  const Doc docs[] = {{"a3-on-a4", 1, 8, kA3}, {"a5-on-a4", 2, 11, kA5}};
  for (SHORT dm : {SHORT(1), SHORT(2)}) {
    for (const Doc& doc : docs) {
      for (WORD n : {WORD(2), WORD(4), WORD(6), WORD(8), WORD(9), WORD(12), WORD(16), WORD(25)}) {
        const std::string name = std::string(doc.name) + "-" + std::to_string(n) + "up" + (dm == 1 ? "-portrait" : "-landscape");
        SCOPED_TRACE(name);
        paneltest::PanelWorld w;
        w.in.dmOrientation = dm;
        w.dmPaperSize = doc.code;
        w.main->Paper.wPaperSizeIdx = doc.index;
        w.main->Paper.wDestPaperSizeIdx = 0;
        w.main->Nup.wPagesPerSheet = n;
        w.main->Nup.dwFlags = 1;
        const panel::LayoutPicture pic = w.Compute();
        SheetSettings set;
        set.bTall = pic.wSheetOrientation == 1;
        set.wDocIndex = doc.index;
        set.sDocPaper = doc.code;
        set.docPrintable = dm == 1 ? SIZEL{doc.paper.printW, doc.paper.printH} : SIZEL{doc.paper.printLW, doc.paper.printLH};
        const std::vector<RECT> printed = PlaceSheet(n, 0, dm, pic.dwNupFlags, set, true);
        ASSERT_EQ(printed.size(), n);
        const DotSheet d = SheetOf(set.bTall);
        const RECT& sh = pic.rcSheet;
        const double sw = sh.right - sh.left, shh = sh.bottom - sh.top;
        const double aspect = 2970.0 / 2100;
        const double tolX = (16 * aspect + 4 + 2) / sw, tolY = (16 * aspect + 4 + 2) / shh;
        const double tolCX = 0.016 + 6 / sw, tolCY = 0.016 + 6 / shh;
        for (WORD k = 0; k < n; ++k) {
          const RECT p = PicturePage(pic, k);
          const RECT& r = printed[k];
          ASSERT_GT(p.right - p.left, 0) << "page " << k;
          ASSERT_GT(r.right - r.left, 0) << "page " << k;
          const double pa = double(p.right - p.left) / (p.bottom - p.top);
          const double ra = double(r.right - r.left) / (r.bottom - r.top);
          const double shortSide = std::min(p.right - p.left, p.bottom - p.top);
          EXPECT_NEAR(pa / ra, 1.0, 0.02 + 1.0 / shortSide) << "page " << k << " aspect " << pa << " prints " << ra;
          EXPECT_NEAR(((p.left + p.right) / 2.0 - sh.left) / sw, (d.ox + (r.left + r.right) / 2.0) / d.w, tolCX)
              << "page " << k;
          EXPECT_NEAR(((p.top + p.bottom) / 2.0 - sh.top) / shh, (d.oy + (r.top + r.bottom) / 2.0) / d.h, tolCY)
              << "page " << k;
          EXPECT_NEAR((p.right - p.left) / sw, (r.right - r.left) / d.w, tolX) << "page " << k;
          EXPECT_NEAR((p.bottom - p.top) / shh, (r.bottom - r.top) / d.h, tolY) << "page " << k;
        }
      }
    }
  }
}

namespace {

// The edge a sheet side is bound on as the printer leaves it: the page moves
// away from it by the gutter. The binding axis is the one the sheet turns
// about: a long edge of the sheet for long-edge duplex, a short one for the
// other duplex (left/right of a tall sheet with long-edge duplex, of a wide
// sheet with the other). On that axis a move right or down binds on the
// left or at the top, a move left or up on the right or at the bottom; no
// move binds nothing.
enum class Bound { kLeft, kRight, kTop, kBottom, kNone };
const char* NameOf(Bound b) {
  static const char* const kNames[] = {"left", "right", "top", "bottom", "none"};
  return kNames[static_cast<int>(b)];
}
Bound PrintedBinding(bool bVertical, LONG dx, LONG dy) {
  const LONG d = bVertical ? dx : dy;
  if (d == 0) return Bound::kNone;
  if (bVertical) return d > 0 ? Bound::kLeft : Bound::kRight;
  return d > 0 ? Bound::kTop : Bound::kBottom;
}
// The side of the sheet rectangle the picture's binding strip lies on.
Bound StripSide(const RECT& strip, const RECT& sheet) {
  const LONG w = strip.right - strip.left, h = strip.bottom - strip.top;
  if (w <= 0 || h <= 0) return Bound::kNone;
  if (w < h) return strip.left - sheet.left < sheet.right - strip.right ? Bound::kLeft : Bound::kRight;
  return strip.top - sheet.top < sheet.bottom - strip.bottom ? Bound::kTop : Bound::kBottom;
}

}  // namespace

// The duplex picture's binding strip lies on the edge the print binds for
// the same pdMain words: the front side placed by the sheet placement (its
// gutter rules) with gutters of 0.5 and 0.25 inch and reduce-to-fit off,
// against the strip the picture draws, for long- and short-edge duplex,
// both orientations, staple codes 0, 2 and 4, no finishing edge and edge
// codes 0 to 4 (4 with each sub-edge) and 7. Where the two differ the case
// must have one of the reasons below, each checked on the results (the two
// pictures' rules differ; both are kept as they are given):
// - edge code 7: the print applies no shift for an edge code above 4; the
//   picture shows the side of the option off with staple code 0;
// - edge code 4: the picture takes the row of the sub-edge, the print
//   chooses by the second edge word (+904) and whether the sub-edge is 0-1
//   or 2-3, so sub-edges 0 and 1 (and 2 and 3) print alike;
// - edge code 1 on a portrait page: the print's table gives it the shift
//   of edge code 0, the picture the opposite side;
// - a staple code other than 0: the picture's side follows the staple
//   code, the gutter rules read none (the same case with staple code 0
//   agrees).
// Each case writes duplex-binding-<case>.png (staple codes 0 and 4): the
// picture with the printed front page drawn over it.
TEST(PlacementAgreement, TheBindingStripLiesOnTheEdgeThePrintBinds) {
  struct Edge {
    int code;  // -1: no finishing-edge option
    int sub;   // the sub-edge of edge code 4 (for the sheet's orientation)
  };
  const Edge edges[] = {{-1, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}, {4, 2}, {4, 3}, {7, 0}};
  struct Sides {
    Bound shown, printed;
  };
  // By orientation, duplex mode, staple code, edge code and sub-edge.
  std::map<std::tuple<SHORT, WORD, WORD, int, int>, Sides> results;
  for (SHORT dm : {SHORT(1), SHORT(2)}) {
    for (WORD mode : {WORD(2), WORD(3)}) {
      for (WORD staple : {WORD(0), WORD(2), WORD(4)}) {
        for (const Edge& e : edges) {
          const std::string name = std::string(dm == 1 ? "portrait" : "landscape") +
                                   (mode == 2 ? "-long-edge" : "-short-edge") + "-staple" + std::to_string(staple) +
                                   (e.code < 0 ? std::string("-no-edge")
                                               : "-edge" + std::to_string(e.code) +
                                                     (e.code == 4 ? "-sub" + std::to_string(e.sub) : std::string()));
          SCOPED_TRACE(name);
          paneltest::PanelWorld w;
          w.in.dmOrientation = dm;
          w.main->dwFlags = 1u << 17;
          w.main->Binding.dGutter = 0.5;
          w.main->Binding.dGutterY = 0.25;
          w.main->Duplex.wFlags = 1;
          w.main->Duplex.wDuplex = mode;
          w.main->Staple.wStaple = staple;
          w.EdgeOption(e.code >= 0);
          // The sub-edge goes into the field of each sheet orientation.
          if (e.code >= 0) w.main->wFeedingEdge = static_cast<WORD>(e.code | (1u << 9) | (e.sub << 12) | (e.sub << 14));
          const panel::LayoutPicture pic = w.Compute();
          ASSERT_EQ(pic.mode, panel::LayoutMode::kDuplex);
          const WORD o = pic.wSheetOrientation;
          ASSERT_EQ(o, dm == 1 ? 1 : 2) << "one page a sheet keeps the document's orientation";
          const bool bVertical = (o == 1 && mode == 2) || (o == 2 && mode != 2);
          const Bound shown = StripSide(pic.rcBindingStrip, pic.rcSheet);
          ASSERT_NE(shown, Bound::kNone) << "the duplex picture draws no binding strip";
          SheetSettings set;
          set.bTall = o == 1;
          set.dwFlags = 1u << 17;
          set.wFeedingEdge = pic.wFeedingEdge;  // as the paint leaves it
          set.dwModelCaps210 = e.code >= 0 ? 1u << 17 : 0;
          set.wDuplexFlags = 1;
          set.wDuplexMode = mode;
          set.wStaple = staple;
          set.wPlacedPages = 2;
          SheetSettings none = set;
          set.dGutter = 0.5;
          set.dGutterY = 0.25;
          const std::vector<RECT> shifted = PlaceSheet(1, 0, dm, pic.dwNupFlags, set, true);
          const std::vector<RECT> plain = PlaceSheet(1, 0, dm, pic.dwNupFlags, none, true);
          ASSERT_EQ(shifted.size(), 2u);
          ASSERT_EQ(plain.size(), 2u);
          const Bound printed =
              PrintedBinding(bVertical, shifted[0].left - plain[0].left, shifted[0].top - plain[0].top);
          results[{dm, mode, staple, e.code, e.sub}] = Sides{shown, printed};

          if (staple != 2) WritePrintedOverPicture(pic, set.bTall, {shifted[0]}, "duplex-binding-" + name);
        }
      }
    }
  }
  int agreed = 0;
  for (const auto& [key, sides] : results) {
    const SHORT dm = std::get<0>(key);
    const WORD mode = std::get<1>(key), staple = std::get<2>(key);
    const int edge = std::get<3>(key), sub = std::get<4>(key);
    SCOPED_TRACE(std::string(dm == 1 ? "portrait" : "landscape") + (mode == 2 ? " long-edge" : " short-edge") +
                 " staple " + std::to_string(staple) + " edge " + std::to_string(edge) + " sub " + std::to_string(sub) +
                 ": picture " + NameOf(sides.shown) + ", print " + NameOf(sides.printed));
    if (sides.shown == sides.printed) {
      ++agreed;
      continue;
    }
    const auto at = [&](WORD st, int e, int s) { return results.at({dm, mode, st, e, s}); };
    if (edge == 7) {
      EXPECT_EQ(sides.printed, Bound::kNone) << "the print shifts for an edge code above 4";
      EXPECT_EQ(sides.shown, at(0, -1, 0).shown) << "edge code 7 is drawn as the option off with staple code 0";
    } else if (edge == 4) {
      EXPECT_EQ(sides.printed, at(staple, 4, sub ^ 1).printed) << "the print tells sub-edges " << (sub & 2) << " and "
                                                               << ((sub & 2) + 1) << " apart";
      EXPECT_EQ(sides.shown, at(staple, sub, 0).shown) << "the picture does not take the sub-edge's row";
    } else if (dm == 1 && edge == 1) {
      EXPECT_EQ(sides.printed, at(staple, 0, 0).printed) << "the print's edge code 1 is not edge code 0's";
    } else {
      ASSERT_NE(staple, 0) << "a difference without a reason";
      EXPECT_EQ(at(0, edge, sub).shown, at(0, edge, sub).printed) << "staple code 0 differs too";
    }
  }
  // Most cases agree: every orientation and duplex mode without a finishing
  // edge and with edge codes 0, 2 and 3 at staple code 0.
  EXPECT_GE(agreed, 60);
}
