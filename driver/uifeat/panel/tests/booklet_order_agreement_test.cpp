// The booklet picture's page numbers against the booklet imposition the
// print plans: a four-page document on one booklet sheet, laid out by the
// page order of the print job for the same pdMain words, must give each
// number of the picture the page the print puts there. The picture shows
// the opened sheet from its inside: on each half the number at the fold is
// the page printed on the inside (back) face of that half, the number at
// the outer edge the page on its outside (front) face. The print's sheet
// has four positions, front-left, front-right, back-left, back-right; the
// back of a half's inside face is the front face of the same half seen
// from the other side, so the first half holds back-left and front-right,
// the second back-right and front-left.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "panel_fixture.h"
#include "render/page_order.h"
#include "render/print_job.h"

namespace {

// The pages of the print's one booklet sheet in its positions
// (front-left, front-right, back-left, back-right); empty when the plan
// has not four entries.
std::vector<DWORD> PrintedSheet(WORD wBookletFlags, DWORD dwPages = 4) {
  std::vector<BYTE> main(kPdMainSize, 0);
  PDMAIN& pd = *reinterpret_cast<PDMAIN*>(main.data());
  pd.header.dwSize = kPdMainSize;
  pd.Nup.wPagesPerSheet = 1;
  pd.Booklet.wFlags = wBookletFlags;
  std::vector<BYTE> header(320, 0), bin(32, 0);
  const DWORD headerLen = 320, binLen = 32;
  std::memcpy(header.data() + 4, &headerLen, 4);
  std::memcpy(bin.data() + 4, &binLen, 4);
  PageOrderDevice device;
  device.pModelHeader = reinterpret_cast<const ModelDataRecord*>(header.data());
  device.pOutputBin = reinterpret_cast<const ModelDataRecord*>(bin.data());
  CPrintJob job(nullptr, 2, nullptr);
  CPageOrder planner(dwPages, main.data(), static_cast<DWORD>(main.size()), &job);
  planner.SetDevice(device);
  DWORD n = 0;
  bool bWarning = false;
  const PageOrderEntry* p = planner.Plan(&n, &bWarning, nullptr, nullptr, nullptr, nullptr);
  std::vector<DWORD> pages;
  if (!p || n != 4) return pages;
  for (DWORD i = 0; i < n; ++i) pages.push_back(p[i].dwPage);
  return pages;
}

// The picture's numbers by place: first half outside, first half at the
// fold, second half at the fold, second half outside.
std::array<INT, 4> PictureNumbers(const panel::LayoutPicture& pic) {
  std::array<INT, 4> n{};
  for (int i = 0; i < 4; ++i) n[static_cast<size_t>(i)] = pic.bookletNumbers[i].nNumber;
  return n;
}

std::string Text(const std::array<INT, 4>& a) {
  return std::to_string(a[0]) + "," + std::to_string(a[1]) + "," + std::to_string(a[2]) + "," + std::to_string(a[3]);
}

}  // namespace

// Both orientations, one and two pages a half (halves side by side and one
// above the other), with and without the model's booklet-orientation flag,
// for the binding codes of the booklet word. Codes 0 (left or top) and 1
// (right or bottom) must agree. Codes 2 and 3 are a difference with its
// reason: the imposition lays out no page for them (a sheet of blanks),
// where the picture numbers every code but 0 as code 1.
TEST(BookletOrderAgreement, ThePictureNumbersThePagesWhereThePrintPutsThem) {
  struct Binding {
    WORD code;
    bool agrees;
  };
  const Binding bindings[] = {{0, true}, {1, true}, {2, false}, {3, false}};
  for (SHORT dm : {SHORT(1), SHORT(2)}) {
    for (WORD n : {WORD(1), WORD(2)}) {
      for (bool flag : {false, true}) {
        for (const Binding& b : bindings) {
          const std::string name = std::string(dm == 1 ? "portrait" : "landscape") + "-" + std::to_string(n) +
                                   "up" + (flag ? "-flag" : "") + "-binding" + std::to_string(b.code);
          SCOPED_TRACE(name);
          paneltest::PanelWorld w;
          w.in.dmOrientation = dm;
          w.main->Nup.wPagesPerSheet = n;
          const WORD wBooklet = static_cast<WORD>(1u | (b.code << 2));
          w.main->Booklet.wFlags = wBooklet;
          if (flag) w.SetHeaderDword(198, 1u << 7);
          const panel::LayoutPicture pic = w.Compute();
          ASSERT_EQ(pic.mode, panel::LayoutMode::kBooklet);
          ASSERT_TRUE(pic.bBookletNumbers);
          const std::array<INT, 4> shown = PictureNumbers(pic);
          const std::vector<DWORD> sheet = PrintedSheet(wBooklet);
          ASSERT_EQ(sheet.size(), 4u);
          // First half: outside front-right, fold back-left; second half:
          // fold back-right, outside front-left.
          const std::array<INT, 4> printed = {static_cast<INT>(sheet[1]), static_cast<INT>(sheet[2]),
                                              static_cast<INT>(sheet[3]), static_cast<INT>(sheet[0])};
          if (b.agrees) {
            EXPECT_EQ(Text(shown), Text(printed));
          } else {
            EXPECT_EQ(Text(printed), "0,0,0,0") << "the imposition lays out no page for binding " << b.code;
            EXPECT_EQ(Text(shown), "4,3,2,1") << "the picture numbers the code as the right binding";
          }
        }
      }
    }
  }
}
