// The panel's layout picture against the sheet placement: the same N-up
// settings laid out by the picture and placed page by page on a test job
// (with the turned-sheet bit the picture's paint writes, which the
// placement reads) must give every page the same cell (column, row), one
// cell per page. The placement's cell is read from the ranks of its placed
// pages' left and top edges. Each case writes placement-<case>.png: the
// panel's picture with the placement's page rectangles drawn over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "panel_fixture.h"
#include "placement_job.h"
#include "platform/wingdi_raster.h"
#include "uifeat/sheet_placement.h"

namespace {

using placetest::CPlacementJob;
using placetest::Model;
using placetest::Paper;

constexpr Paper kA4{9, 2100, 2970, 100, 100, 4800, 6800, 6800, 4800};

// Places nPages pages of one sheet on a fresh job and returns their
// rectangles in placing order.
std::vector<RECT> PlaceSheet(WORD wPages, WORD wOrder, SHORT dm, DWORD dwNupFlags) {
  Model m;
  const size_t h = m.Add(MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE);
  m.Put<WORD>(h + 48, 600);
  m.Put<WORD>(h + 50, 600);
  placetest::AddPaper(m, 0, kA4);
  for (WORD i = 0; i < 1; ++i) {
    const size_t at = m.Add(MD_SECTION_RESOLUTION, i, MD_RESOLUTION_SIZE);
    m.Put<SHORT>(at + 14, 600);
    m.Put<SHORT>(at + 16, 600);
  }
  auto job = std::make_unique<CPlacementJob>();
  std::vector<RECT> out;
  if (!job->Load(m)) {
    ADD_FAILURE() << "no job";
    return out;
  }
  PDMAIN& main = *job->Main();
  main.Nup.wPagesPerSheet = wPages;
  main.Nup.wOrder = wOrder;
  main.Nup.dwFlags = dwNupFlags;  // as the panel's paint leaves it
  main.Scale.wScalePercent = 100;
  main.fEffectiveScale = 1.0f;
  main.Paper.wPaperSizeIdx = 0;
  main.Paper.wDestPaperSizeIdx = 0;
  job->DevMode()->dmOrientation = dm;
  job->printerData.bFixedSizes = true;
  job->printerData.paper = {4961, 7016};
  job->printerData.printable = {4800, 6800};
  job->printerData.offset = {80, 108};
  CSheetPlacement placement;
  placement.SetPrintJob(job.get());
  placement.DevModeChanged(4800, 6800);
  for (WORD k = 0; k < wPages; ++k) {
    job->state = (job->state & ~0xFu) | 0x3;
    placement.PlacePage(0, nullptr);
    out.push_back(placement.GetPlacedPage());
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
