// The Layout page and the settings interface agree: each setting is applied
// once through the page (test driver) and once through CDriverControl to
// copies of one DEVMODE, and read back through the other side. Where the
// page writes more than the interface's setter, the difference is a row.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/modeldata/mdx_data.h"
#include "framework/modeldata/record.h"
#include "framework/settings/driver_control.h"
#include "layout_fixture.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "settings_test_support.h"

namespace {

using layouttest::World;
using namespace layout;

// The interface on the world's current DEVMODE (with the model's data when
// a paper size is read).
struct Interface {
  CDriverControl dc;
  explicit Interface(World& w, bool bModel = false) {
    DriverControlTestAccess::SetDevMode(dc, w.pd.GetDevModeW());
    DriverControlTestAccess::SetPrinterData(dc, &w.pd);
    DriverControlTestAccess::SetSetup(dc, &w.pd.setup);
    if (bModel) {
      std::vector<BYTE> image;
      mdtest::CompileFixtureModel(image);
      const std::string file = mdtest::CompiledModelFile(image);
      auto* pModel = new CMDXData();
      EXPECT_TRUE(pModel->ReadMDXBytes(file.data(), file.size()));
      DriverControlTestAccess::SetModelData(dc, pModel);
    }
  }
};

INT IndexOfCount(WORD count) {
  static const WORD kCounts[] = {2, 4, 6, 8, 9, 12, 16, 25};
  for (INT i = 0; i < 8; ++i)
    if (kCounts[i] == count) return i;
  return -1;
}

INT IndexOfOrder(World& w, WORD code) {
  HWND h = w.Item(kPageOrderList);
  const LRESULT n = SendMessageW(h, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i)
    if (HIWORD(static_cast<DWORD>(SendMessageW(h, CB_GETITEMDATA, static_cast<WPARAM>(i), 0))) == code)
      return static_cast<INT>(i);
  return -1;
}

void Choose(World& w, INT id, INT index) {
  ASSERT_TRUE(zv::ui::SelectListItem(w.Item(id), index)) << id << " " << index;
  zv::ui::PumpUntilIdle();
}

TEST(LayoutAgreement, PagesPerSheetThroughThePageAndThroughTheInterface) {
  struct Case {
    WORD count;
    bool border;
    WORD order;
  };
  const Case cases[] = {{2, false, 0}, {2, true, 1},  {4, false, 12}, {4, true, 7},  {6, false, 4},
                        {9, true, 11}, {12, false, 5}, {16, true, 8}, {25, false, 10}};
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.count) + (c.border ? " with borders, order " : ", order ") +
                             std::to_string(c.order);
    // Through the page, read by the interface.
    {
      World w;
      ASSERT_TRUE(w.Open()) << what;
      zv::ui::Click(w.Item(kNupCheck));
      zv::ui::PumpUntilIdle();
      Choose(w, kNupCount, IndexOfCount(c.count));
      if (c.border) {
        zv::ui::Click(w.Item(kNupBorders));
        zv::ui::PumpUntilIdle();
      }
      const INT order = IndexOfOrder(w, c.order);
      ASSERT_GE(order, 0) << what << ": the order is offered";
      Choose(w, kPageOrderList, order);
      ASSERT_TRUE(w.tab->DeActivate(0));
      Interface api(w);
      INT pages = 0;
      BOOL border = FALSE;
      WORD wOrder = 0;
      ASSERT_TRUE(api.dc.GetNUP(&pages, &border, &wOrder)) << what;
      EXPECT_EQ(pages, c.count) << what;
      EXPECT_EQ(border != FALSE, c.border) << what;
      EXPECT_EQ(wOrder, c.order) << what;
      // The page also marks more than one page a sheet in the setup record.
      EXPECT_NE(w.pd.setup.wTpdlOptions & kTpdlMultiplePagesPerSheet, 0) << what;
    }
    // Through the interface, shown by the page.
    {
      World w;
      {
        Interface api(w);
        ASSERT_TRUE(api.dc.SetNUP(c.count, c.border ? TRUE : FALSE, c.order)) << what;
      }
      const DWORD flags = w.Main()->Nup.dwFlags;
      ASSERT_TRUE(w.Open()) << what;
      EXPECT_TRUE(w.Checked(kNupCheck)) << what;
      EXPECT_EQ(w.Text(kNupCount), std::to_string(c.count)) << what;
      EXPECT_EQ(w.Checked(kNupBorders), c.border) << what;
      const LRESULT sel = SendMessageW(w.Item(kPageOrderList), CB_GETCURSEL, 0, 0);
      EXPECT_EQ(HIWORD(static_cast<DWORD>(SendMessageW(w.Item(kPageOrderList), CB_GETITEMDATA, sel, 0))), c.order)
          << what;
      // The page's turned-pages bit is the interface's.
      EXPECT_EQ(w.Main()->Nup.dwFlags & (1u << 3), flags & (1u << 3)) << what;
    }
  }
  // Eight pages a sheet come from the page only: the interface refuses 8.
  World w;
  ASSERT_TRUE(w.Open());
  zv::ui::Click(w.Item(kNupCheck));
  zv::ui::PumpUntilIdle();
  Choose(w, kNupCount, IndexOfCount(8));
  ASSERT_TRUE(w.tab->DeActivate(0));
  Interface api(w);
  INT pages = 0;
  ASSERT_TRUE(api.dc.GetNUP(&pages, nullptr, nullptr));
  EXPECT_EQ(pages, 8);
  EXPECT_FALSE(api.dc.SetNUP(8, FALSE, 12));
}

TEST(LayoutAgreement, ScalingTypedSteppedAndSet) {
  struct Case {
    const char* what;
    std::u16string typed;  // empty: stepped
    INT step;
    INT expected;
  };
  const Case cases[] = {{"typed 150%", u"150%", 0, 150},
                        {"typed 45", u"45", 0, 45},
                        {"stepped by 5 from 100", u"", 5, 105},
                        {"stepped by 20 from 100", u"", 20, 120}};
  for (const Case& c : cases) {
    // Through the page, output size equal to the print size (fit 100).
    {
      World w;
      w.pd.Main()->wFitScale = 100;
      w.pd.Main()->Scale.wScalePercent = 100;
      ASSERT_TRUE(w.Open()) << c.what;
      if (!c.typed.empty()) {
        SetFocus(w.Item(kScaleEdit));
        SendMessageW(w.Item(kScaleEdit), EM_SETSEL, 0, -1);
        zv::ui::Type(c.typed);
        SetFocus(w.Item(kNupCheck));
      } else {
        NMUPDOWN nm{};
        nm.hdr.hwndFrom = w.Item(kScaleSpin);
        nm.hdr.idFrom = kScaleSpin;
        nm.hdr.code = static_cast<UINT>(UDN_DELTAPOS);
        nm.iDelta = c.step;
        SendMessageW(w.Page(), WM_NOTIFY, kScaleSpin, reinterpret_cast<LPARAM>(&nm));
      }
      zv::ui::PumpUntilIdle();
      w.Main()->wFitScale = 100;  // the print size is the output size
      ASSERT_TRUE(w.tab->DeActivate(0));
      ASSERT_EQ(w.Main()->wFitScale, 100) << c.what;
      {
        Interface api(w);
        INT percent = 0;
        ASSERT_TRUE(api.dc.GetScaling(&percent)) << c.what;
        EXPECT_EQ(percent, c.expected) << c.what << ": the effective scale left by the page";
      }
      EXPECT_EQ(w.Main()->Scale.wScalePercent, c.expected) << c.what;
    }
    // Through the interface, shown by the page.
    {
      World w;
      {
        Interface api(w);
        ASSERT_TRUE(api.dc.SetScaling(c.expected)) << c.what;
      }
      ASSERT_TRUE(w.Open()) << c.what;
      EXPECT_EQ(w.Text(kScaleEdit), std::to_string(c.expected) + "%") << c.what;
      EXPECT_TRUE(w.Enabled(kScaleEdit)) << c.what;
    }
  }
}

// Booklet: the interface's modes 1 and 2 are the page's bindings 0 and 1.
// The page also sets short-edge duplex (the setter keeps the duplex mode)
// and marks more than one page a sheet in the setup record; those are the
// rows marked "page only".
TEST(LayoutAgreement, BookletThroughThePageAndThroughTheInterface) {
  struct Case {
    INT mode;  // the interface's booklet mode
    INT radio;  // the page's binding radio
  };
  const Case cases[] = {{1, kBindLeftRadio}, {2, kBindRightRadio}};
  auto pictureRow = [](World& w) {
    w.pd.SetHeaderBit(198, 7, true);
    w.pd.setup.dwOptionFlags |= 1;  // the optional duplex unit is installed
  };
  // The fields the interface's setter writes, as one comparable record.
  struct Fields {
    WORD booklet;  // +68 bits 0, 2-3
    WORD pages;
    WORD duplexOn;
    DWORD nupFlags;  // +504 bits 0 and 3
    WORD order;
    DWORD poster;  // +16 bit 28
    bool operator==(const Fields&) const = default;
  };
  auto fields = [](const PDMAIN& m) {
    return Fields{static_cast<WORD>(m.Booklet.wFlags & 0xD), m.Nup.wPagesPerSheet,
                  static_cast<WORD>(m.Duplex.wFlags & 1), m.Nup.dwFlags & 9u, m.Nup.wOrder, m.dwFlags & (1u << 28)};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "booklet mode " << c.mode);
    // Through the page, read by the interface.
    World page;
    pictureRow(page);
    ASSERT_TRUE(page.Open());
    zv::ui::Click(page.Item(kBookletCheck));
    zv::ui::PumpUntilIdle();
    zv::ui::Click(page.Item(c.radio));
    zv::ui::PumpUntilIdle();
    ASSERT_TRUE(page.tab->DeActivate(0));
    {
      Interface api(page);
      INT mode = -1;
      ASSERT_TRUE(api.dc.GetBooklet(&mode));
      EXPECT_EQ(mode, c.mode);
    }
    // Through the interface on a copy of the same DEVMODE before the page.
    World api;
    pictureRow(api);
    {
      Interface dc(api);
      DriverControlTestAccess::SetDeviceCaps(dc.dc, 1u << 2);
      ASSERT_TRUE(dc.dc.SetBooklet(c.mode));
    }
    EXPECT_TRUE(fields(*page.Main()) == fields(*api.Main())) << "the setter's fields agree";
    // Page only: short-edge duplex and the setup's pages-per-sheet mark.
    EXPECT_EQ(GetDuplexMode(*page.Main()), 3);
    EXPECT_NE(page.pd.setup.wTpdlOptions & kTpdlMultiplePagesPerSheet, 0);
    // The interface's booklet is shown by the page.
    ASSERT_TRUE(api.Open());
    EXPECT_TRUE(api.Checked(kBookletCheck));
    EXPECT_TRUE(api.Checked(c.radio));
    EXPECT_TRUE(api.Checked(kNupCheck));
    EXPECT_EQ(api.Main()->Nup.wPagesPerSheet, 2);
    EXPECT_EQ(GetDuplexMode(*api.Main()), 3) << "the page makes it short-edge";
  }
  // Booklet off both ways: one page a sheet, no duplex, not turned.
  World page;
  pictureRow(page);
  ASSERT_TRUE(page.Open());
  zv::ui::Click(page.Item(kBookletCheck));
  zv::ui::PumpUntilIdle();
  zv::ui::Click(page.Item(kBookletCheck));
  zv::ui::PumpUntilIdle();
  ASSERT_TRUE(page.tab->DeActivate(0));
  INT mode = -1;
  {
    Interface dc(page);
    ASSERT_TRUE(dc.dc.GetBooklet(&mode));
  }
  EXPECT_EQ(mode, 0);
  World api;
  pictureRow(api);
  {
    Interface dc(api);
    DriverControlTestAccess::SetDeviceCaps(dc.dc, 1u << 2);
    ASSERT_TRUE(dc.dc.SetBooklet(1));
    ASSERT_TRUE(dc.dc.SetBooklet(0));
  }
  const PDMAIN& a = *api.Main();
  const PDMAIN& b = *page.Main();
  EXPECT_EQ(a.Booklet.wFlags & 1, b.Booklet.wFlags & 1);
  EXPECT_EQ(a.Nup.wPagesPerSheet, b.Nup.wPagesPerSheet);
  EXPECT_EQ(a.Duplex.wFlags & 1, b.Duplex.wFlags & 1);
  EXPECT_EQ(a.Nup.dwFlags & 8u, b.Nup.dwFlags & 8u);
  // Page only: the long-edge duplex mode and the booklet order back.
  EXPECT_EQ(GetDuplexMode(b), 2);
  EXPECT_EQ(b.Nup.wOrder, 12);
}

// Full bleed on a model that offers it (header word 214 bit 15) and has no
// poster module, so the DEVMODE carries no poster block: the page's mode m
// is the interface's m + 1.
TEST(LayoutAgreement, FullBleedThroughThePageAndThroughTheInterface) {
  struct Mode {
    INT partner;  // the page's button of the mode
    INT api;      // the interface's value
    WORD word;    // pdMain's full-bleed word
  };
  const Mode modes[] = {{kFullBleed1Partner, 1, 0x1}, {kFullBleed2Partner, 2, 0x1 | (1 << 1)},
                        {kFullBleed3Partner, 3, 0x1 | (2 << 1)}};
  auto prepare = [](World& w) {
    w.pd.SetHeaderBit(214, 15, true);
    PDMAIN& m = *w.pd.Main();
    m.Scale.wScalePercent = 100;
    m.dwDeviceCover = 1;
    m.dwDeviceInsert = 1;
    m.dwSeparator = 1;
    m.TabPrintSettings.bTabInsert = 1;
    m.ChapterInsert.dwFlags = 1;
    m.Staple.wStaple = 0x0301;
    m.Cover.dwFlags = 1;
  };
  for (const Mode& c : modes) {
    const std::string what = "mode " + std::to_string(c.api);
    // Through the page, read by the interface.
    World page;
    prepare(page);
    ASSERT_TRUE(page.Open()) << what;
    ASSERT_EQ(page.pd.Poster(), nullptr) << what << ": no poster block";
    zv::ui::Click(page.Item(c.partner));
    zv::ui::PumpUntilIdle();
    ASSERT_TRUE(page.tab->DeActivate(0)) << what;
    {
      Interface api(page);
      INT record[4] = {-1, 0, 0, 0};
      ASSERT_TRUE(api.dc.GetFullBleed(record)) << what;
      EXPECT_EQ(record[0], c.api) << what;
    }
    // Through the interface, shown by the page.
    World set;
    prepare(set);
    {
      Interface api(set);
      ASSERT_TRUE(api.dc.SetFullBleed(c.api)) << what;
    }
    // What the interface wrote, before the page reads it.
    auto setByApi = std::make_unique<PDMAIN>(*set.Main());
    ASSERT_TRUE(set.Open()) << what;
    EXPECT_TRUE(set.Checked(kFullBleedCheck)) << what;
    EXPECT_TRUE(set.Checked(c.partner)) << what;
    EXPECT_EQ(SendMessageW(set.Item(kFullBleedModeList), CB_GETCURSEL, 0, 0), c.api - 1) << what;

    // The fields both write, and where the two sides differ.
    const PDMAIN& a = *page.Main();
    const PDMAIN& b = *setByApi;
    EXPECT_EQ(a.wFullBleed & 0x1F, c.word) << what;
    EXPECT_EQ(b.wFullBleed & 0x1F, c.word) << what;
    struct Row {
      const char* field;
      DWORD page, api;  // as left by the page, by the interface
      DWORD pageExpected, apiExpected;
    };
    const Row rows[] = {
        {"index-tab printing", a.TabPrintSettings.bTabInsert, b.TabPrintSettings.bTabInsert, 0, 0},
        {"chapter inserts", a.ChapterInsert.dwFlags & 1, b.ChapterInsert.dwFlags & 1, 0, 0},
        // The interface also switches the device cover, insert sheets and
        // inserter feed off; the page leaves them to the finishing page.
        {"device cover", a.dwDeviceCover & 1, b.dwDeviceCover & 1, 1, 0},
        {"device insert sheets", a.dwDeviceInsert & 1, b.dwDeviceInsert & 1, 1, 0},
        {"inserter feed", a.dwSeparator & 1, b.dwSeparator & 1, 1, 0},
        // The page resets the finishing when full bleed goes on: staple
        // position 2 with no staple, no covers.
        {"staple word", a.Staple.wStaple, b.Staple.wStaple, 0x0002, 0x0301},
        {"covers", a.Cover.dwFlags & 1, b.Cover.dwFlags & 1, 0, 1},
    };
    for (const Row& r : rows) {
      EXPECT_EQ(r.page, r.pageExpected) << what << ": " << r.field << " left by the page";
      EXPECT_EQ(r.api, r.apiExpected) << what << ": " << r.field << " left by the interface";
    }
  }
  // Off through the page reads 0 through the interface.
  World w;
  prepare(w);
  w.pd.Main()->wFullBleed = 1 | (1 << 1);
  ASSERT_TRUE(w.Open());
  zv::ui::Click(w.Item(kFullBleedOffPartner));
  zv::ui::PumpUntilIdle();
  ASSERT_TRUE(w.tab->DeActivate(0));
  Interface api(w);
  INT record[4] = {-1, 0, 0, 0};
  ASSERT_TRUE(api.dc.GetFullBleed(record));
  EXPECT_EQ(record[0], 0);
}

// Square posters with the poster module installed, on a Letter document.
TEST(LayoutAgreement, PosterThroughThePageAndThroughTheInterface) {
  struct PosterRecord {
    WORD wColumns, wRows;
    DWORD dwOptions;
    DWORD dwMode;
    DWORD dwOverlap;
  };
  auto prepare = [](World& w) {
    w.pd.bPosterModule = true;
    w.pd.Main()->Scale.wScalePercent = 100;
    ASSERT_TRUE(w.pd.PutPoster(kPosterNoTiling));
    const INT n = w.pd.GetMDRecordCount(3);
    for (INT i = 0; i < n; ++i)
      if (ReadMDField<SHORT>(w.pd.GetMDRecord(3, static_cast<WORD>(i)), 16) == 1)
        w.pd.Main()->Paper.wPaperSizeIdx = w.pd.Main()->Paper.wDestPaperSizeIdx = static_cast<WORD>(i);
  };
  for (WORD n : {WORD{2}, WORD{3}, WORD{4}, WORD{5}}) {
    const std::string what = std::to_string(n) + " x " + std::to_string(n);
    const DWORD tiles = (static_cast<DWORD>(n) << 16) | n;
    // Through the page (the size list's entry n - 2 and the third mode),
    // read by the interface.
    World page;
    prepare(page);
    ASSERT_TRUE(page.Open()) << what;
    zv::ui::Click(page.Item(kPosterCheck));
    zv::ui::PumpUntilIdle();
    Choose(page, kPosterSizeList, n - 2);
    Choose(page, kPosterModeList, 2);
    ASSERT_TRUE(page.tab->DeActivate(0)) << what;
    {
      Interface api(page);
      PosterRecord r{};
      ASSERT_TRUE(api.dc.GetPoster(&r)) << what;
      EXPECT_EQ(r.wColumns, n) << what;
      EXPECT_EQ(r.wRows, n) << what;
      EXPECT_EQ(r.dwMode, 2u) << what;
      EXPECT_EQ(r.dwOptions, 0u) << what;
      EXPECT_EQ(r.dwOverlap, 0u) << what;
    }
    EXPECT_EQ(page.pd.Poster()->dwTileCount, static_cast<DWORD>(n) * n) << what;
    EXPECT_NE(page.Main()->dwFlags & (1u << 28), 0u) << what << ": poster on";

    // Through the interface, shown by the page.
    World set;
    prepare(set);
    {
      Interface api(set);
      PosterRecord r{n, n, 1, 1, 0};
      ASSERT_TRUE(api.dc.SetPoster(&r)) << what;
    }
    ASSERT_TRUE(set.Open()) << what;
    EXPECT_TRUE(set.Checked(kPosterCheck)) << what;
    EXPECT_EQ(SendMessageW(set.Item(kPosterSizeList), CB_GETCURSEL, 0, 0), n - 2) << what;
    EXPECT_EQ(SendMessageW(set.Item(kPosterModeList), CB_GETCURSEL, 0, 0), 1) << what;
    EXPECT_EQ(set.tab->PosterTiles(), tiles) << what;
    // The fields the setter writes, and where the page writes more: it sets
    // the poster bit only when the page is left, and puts one page a sheet,
    // 100 % and the output size equal to the print size.
    EXPECT_EQ(set.pd.Poster()->dwTiling, tiles) << what;
    EXPECT_EQ(set.pd.Poster()->dwTileCount, static_cast<DWORD>(n) * n) << what;
    EXPECT_EQ(set.pd.Poster()->bCropMarks, 1u) << what;
    EXPECT_EQ(set.Main()->Nup.wPagesPerSheet, 1) << what;
    EXPECT_NE(set.Main()->dwPrintSize & (1u << 31), 0u) << what;
  }
  // A two-sheet poster chosen on the page prints on A3: the interface's
  // output size answers A3.
  World w;
  w.pd.SetHeaderBit(194, 19, true);
  w.pd.bPosterModule = true;
  w.pd.Main()->Scale.wScalePercent = 100;
  ASSERT_TRUE(w.pd.PutPoster(kPosterNoTiling));
  const INT nSizes = w.pd.GetMDRecordCount(3);
  for (INT i = 0; i < nSizes; ++i)
    if (ReadMDField<SHORT>(w.pd.GetMDRecord(3, static_cast<WORD>(i)), 16) == 9)
      w.pd.Main()->Paper.wPaperSizeIdx = w.pd.Main()->Paper.wDestPaperSizeIdx = static_cast<WORD>(i);
  w.pd.GetDevModeW()->dmOrientation = 1;
  ASSERT_TRUE(w.Open());
  zv::ui::Click(w.Item(kPosterCheck));
  zv::ui::PumpUntilIdle();
  ASSERT_EQ(w.tab->PosterTiles(), 0x00020001u);
  ASSERT_TRUE(w.tab->DeActivate(0));
  Interface api(w, true);
  INT record[4] = {-1, 0, 0, 0};
  ASSERT_TRUE(api.dc.GetPrintSize(record));
  EXPECT_EQ(record[0], 8) << "A3";
}

}  // namespace
