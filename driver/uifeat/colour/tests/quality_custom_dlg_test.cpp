// The custom quality dialog as the Imaging page opens it (its custom entry
// and the custom modes of the PDL's quality record): the layouts of one to
// four shown modes, enabling, the initial check, smoothing, the pictures,
// the labels of the bit-depth classes, the hidden smoothing group, Cancel
// and the seven fields OK writes.
#include "uifeat/quality_custom_dlg.h"

#include <gtest/gtest.h>

#include <vector>

#include "colour_dialog_fixture.h"
#include "framework/modeldata/record.h"
#include "vtable_slots.h"

namespace {

using namespace zv::uifeat::quality;
using colourtest::ItemRect;
using dlgtest::Checked;
using dlgtest::Enabled;
using dlgtest::ItemText;
using dlgtest::ModalScript;

struct Open {
  colourtest::Printer p;
  CustomQualityEntry entry;
  std::vector<WORD> modes{0, 1, 2, 3};
  WORD mask = 15;
  INT_PTR result = -2;
  WORD wTemplate = 0;
  UINT quality = 0, smoothing = 0;
  INT mode = -1;
  void Run(const std::function<void(HWND, QUALITYCUSTOMDLG&)>& script) {
    QUALITYCUSTOMDLG dlg(entry, modes.data(), mask, static_cast<INT>(modes.size()));
    ModalScript ms([&](HWND h) { script(h, dlg); });
    result = dlg.DoModal(ms.Owner(), p.Main(), &p.sets, nullptr);
    wTemplate = ms.Template();
    quality = dlg.QualityPictureId();
    smoothing = dlg.SmoothingPictureId();
    mode = dlg.CurrentMode();
    EXPECT_TRUE(ms.Ran());
  }
};

void Press(HWND h, INT id) {
  SendMessageW(h, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(h, id)));
  zv::ui::PumpUntilIdle();
}

LONG Height(HWND h) {
  RECT rc{};
  GetWindowRect(h, &rc);
  return rc.bottom - rc.top;
}

TEST(CustomQualityDialog, SlotsAreTheBasesTwo) {
  EXPECT_EQ(zv::test::SlotOf(&QUALITYCUSTOMDLG::LoadResString), 2u);
}

TEST(CustomQualityDialog, PictureTableAndModes) {
  struct Row {
    WORD set;
    UINT pictures[4];
  } rows[] = {
      {3, {2532, 1139, 0, 0}},       {5, {2532, 0, 1139, 0}},        {6, {0, 169, 1139, 0}},
      {7, {2532, 1138, 1139, 0}},    {9, {2532, 0, 0, 1139}},        {10, {0, 169, 0, 1139}},
      {11, {2532, 169, 0, 1139}},    {12, {0, 0, 1138, 1139}},       {13, {2532, 0, 1138, 1139}},
      {14, {0, 169, 1138, 1139}},    {15, {2532, 169, 1138, 1139}},  {1, {1138, 1138, 1138, 1138}},
      {2, {1138, 1138, 1138, 1138}}, {4, {1138, 1138, 1138, 1138}},  {8, {1138, 1138, 1138, 1138}},
      {16, {0, 0, 0, 0}},
  };
  for (const auto& r : rows)
    for (INT m = 0; m < 4; ++m) EXPECT_EQ(QualityPicture(r.set, m), r.pictures[m]) << r.set << " mode " << m;
  EXPECT_EQ(QualityPicture(15, -1), 0u);
  EXPECT_EQ(ModeOf(1200, 0), 0);
  EXPECT_EQ(ModeOf(1200, 1), 1);
  EXPECT_EQ(ModeOf(600, 1), 1);
  EXPECT_EQ(ModeOf(600, 0), 2);
  EXPECT_EQ(ModeOf(300, 0), 3);
  EXPECT_EQ(ModeOf(300, 1), -1);
  EXPECT_EQ(ModeOf(400, 0), -1);
  EXPECT_TRUE(IsSmoothingModel(2, 94));
  EXPECT_TRUE(IsSmoothingModel(3, 65));
  EXPECT_FALSE(IsSmoothingModel(3, 94));
  EXPECT_FALSE(IsSmoothingModel(4, 34));
}

// The shown set's layouts: four (nothing moves), three, two and one mode.
TEST(CustomQualityDialog, LayoutsByTheShownSet) {
  LONG fullHeight = 0, pitch = 0;
  {
    Open o;
    o.p.Model(false, 0, false);
    o.p.Load();
    o.Run([&](HWND h, QUALITYCUSTOMDLG&) {
      fullHeight = Height(h);
      pitch = ItemRect(h, 1696).top - ItemRect(h, 1694).top;
      colourtest::Snapshot(h, "quality_four_modes");
    });
  }
  struct Case {
    std::vector<WORD> modes;
    WORD mask;
    INT lostRows;
    const char* snapshot;
  } cases[] = {
      {{0, 2, 3}, 13, 1, "quality_three_modes"},
      {{0, 2}, 5, 2, nullptr},
      {{2}, 4, -1, "quality_one_mode"},
  };
  for (const auto& c : cases) {
    Open o;
    o.p.Model(false, 0, false);
    o.p.Load();
    o.modes = c.modes;
    o.mask = c.mask;
    o.entry.nResolution = 600;
    o.Run([&](HWND h, QUALITYCUSTOMDLG&) {
      if (c.lostRows > 0) {
        EXPECT_EQ(Height(h), fullHeight - c.lostRows * pitch) << c.modes.size();
        // The shown buttons take the first rows in their order.
        const RECT first = ItemRect(h, kModeButtons[c.modes[0]]);
        const RECT second = ItemRect(h, kModeButtons[c.modes[1]]);
        EXPECT_EQ(second.top - first.top, pitch);
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, 1696)));
        if (c.modes.size() == 3) {
          EXPECT_EQ(ItemRect(h, 1704).top - ItemRect(h, 1695).top, pitch);
        }
      } else {
        EXPECT_LT(Height(h), fullHeight - 3 * pitch);
        for (INT id : kModeButtons) EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, id)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, kResolutionTitle)));
        EXPECT_EQ(ItemRect(h, kSmoothingTitle).top, ItemRect(h, 1701).top);
      }
      if (c.snapshot) colourtest::Snapshot(h, c.snapshot);
      Press(h, IDOK);
    });
    EXPECT_EQ(o.p.Main()->dwResolution, 600u);
    EXPECT_EQ(o.p.Main()->dwQualityMode, 3);
  }
}

// Enabling by the enabled set and the paper's 1200 dpi limit; the initial
// check with sets 11 and 13; the fallback to 600 dpi also becomes the mode.
TEST(CustomQualityDialog, EnablingAndTheInitialCheck) {
  struct Case {
    WORD mask;
    LONG res;
    BYTE fast;
    BYTE no1200;
    INT checked;  // mode whose button is checked, -1 none
    INT modeAfter;
    DWORD resolutionWritten;
    BYTE fastWritten;
  } cases[] = {
      {15, 1200, 0, 1, 0, 0, 1200, 0},  // 1694 disabled by the paper, still checked
      {11, 600, 0, 0, -1, 2, 600, 0},   // 600 dpi not offered: nothing checked
      {13, 600, 1, 0, 2, 2, 600, 0},    // Fast 1200 not offered: 600 dpi checked and written
      {13, 300, 0, 0, 3, 3, 300, 0},
  };
  for (const auto& c : cases) {
    Open o;
    o.p.Model(false, 0, false);
    o.p.Load();
    o.mask = c.mask;
    o.entry.nResolution = c.res;
    o.entry.bFast1200 = c.fast;
    o.p.Main()->bNo1200Dpi = c.no1200;
    o.Run([&](HWND h, QUALITYCUSTOMDLG&) {
      for (INT m = 0; m < 4; ++m) {
        const bool enabled = (c.mask & (1u << m)) && !(m == 0 && c.no1200);
        EXPECT_EQ(Enabled(h, kModeButtons[m]), enabled) << c.mask << " mode " << m;
        EXPECT_EQ(Checked(h, kModeButtons[m]), m == c.checked) << c.mask << " mode " << m;
      }
      Press(h, IDOK);
    });
    EXPECT_EQ(o.mode, c.modeAfter) << c.mask;
    EXPECT_EQ(o.p.Main()->dwResolution, c.resolutionWritten) << c.mask;
    EXPECT_EQ(o.p.Main()->bCustomFast1200, c.fastWritten) << c.mask;
    EXPECT_EQ(o.p.Main()->dwResolutionFlags & 1u, c.fastWritten) << c.mask;
  }
}

// Colour UI type 4 on a colour device: smoothing shown off, disabled, and
// a set flag written back set.
TEST(CustomQualityDialog, ColourUiType4KeepsTheSmoothingFlag) {
  Open o;
  o.p.Model(true, 4, false);
  o.p.Load();
  o.entry.bSmoothing = 1;
  o.p.Main()->dwFlags &= ~(1u << 4);
  o.Run([&](HWND h, QUALITYCUSTOMDLG&) {
    EXPECT_FALSE(Checked(h, kSmoothingOn));
    EXPECT_TRUE(Checked(h, kSmoothingOff));
    EXPECT_FALSE(Enabled(h, kSmoothingOn));
    Press(h, IDOK);
  });
  EXPECT_EQ(o.smoothing, kSmoothingOffPicture) << "the picture shows what the buttons show";
  EXPECT_EQ(o.p.Main()->bCustomSmoothing, 1);
  EXPECT_EQ(o.p.Main()->dwFlags & (1u << 4), 1u << 4);
}

// Auto colour (mode 4) enables smoothing only for the smoothing models.
TEST(CustomQualityDialog, AutoColourSmoothingFollowsTheModelList) {
  for (const bool listed : {false, true}) {
    Open o;
    o.p.Model(true, 2, false);
    o.p.Header(194, (o.p.HeaderAt(194) & ~(0xFu << 5)) | (2u << 5));
    o.p.Header(198, o.p.HeaderAt(198) | (1u << 30));
    o.p.HeaderWord(250, listed ? 95 : 96);
    o.p.Load();
    o.p.Main()->Color.wColorMode = 4;
    o.Run([&](HWND h, QUALITYCUSTOMDLG&) { EXPECT_EQ(Enabled(h, kSmoothingOn), listed); });
  }
}

// The bit-depth classes relabel one button; +194 bit 31 and PDL class 11
// hide the smoothing group and shorten the dialog.
TEST(CustomQualityDialog, LabelsAndTheHiddenSmoothingGroup) {
  struct Case {
    WORD depth;
    const char16_t* fine;
    const char16_t* fast;
  } cases[] = {{2, u"&Quality 1200", u"Fa&st 1200"}, {4, u"&Fine (1200 dpi)", u"&Quality 1200"},
               {6, u"&Fine (1200 dpi)", u"Fa&st 1200"}, {0, u"&Fine (1200 dpi)", u"Fa&st 1200"}};
  LONG full = 0;
  for (const auto& c : cases) {
    Open o;
    o.p.Model(false, 0, false);
    o.p.HeaderWord(308, c.depth);
    o.p.Load();
    o.Run([&](HWND h, QUALITYCUSTOMDLG&) {
      EXPECT_EQ(ItemText(h, 1694), c.fine) << c.depth;
      EXPECT_EQ(ItemText(h, 1696), c.fast) << c.depth;
      full = Height(h);
    });
  }
  for (const bool pdl11 : {false, true}) {
    Open o;
    o.p.Model(false, 0, false);
    if (!pdl11) o.p.Header(194, o.p.HeaderAt(194) | (1u << 31));
    o.p.Load();
    if (pdl11) o.p.Setup().bPdlId = 11;
    o.Run([&](HWND h, QUALITYCUSTOMDLG&) {
      EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, kSmoothingTitle)));
      EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, kSmoothingOn)));
      EXPECT_LT(Height(h), full);
    });
  }
}

// Cancel after clicks writes nothing; OK without a click rewrites all
// seven fields from the entry.
TEST(CustomQualityDialog, CancelWritesNothingOkWritesSevenFields) {
  {
    Open o;
    o.p.Model(false, 0, false);
    o.p.Load();
    o.p.Main()->dwResolution = 300;
    o.Run([&](HWND h, QUALITYCUSTOMDLG&) {
      Press(h, 1694);
      Press(h, kSmoothingOn);
      Press(h, IDCANCEL);
    });
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.p.Main()->dwResolution, 300u);
  }
  Open o;
  o.p.Model(false, 0, false);
  o.p.Load();
  o.entry.nResolution = 1200;
  o.entry.bSmoothing = 1;
  PDMAIN* m = o.p.Main();
  m->dwQualityMode = 1;
  m->dwResolution = 300;
  m->dwResolutionFlags = 0x6 | 1u;
  m->dwFlags = (m->dwFlags & ~(1u << 4)) | (1u << 5);
  m->dwCustomResolution = 300;
  m->bCustomFast1200 = 1;
  m->bCustomSmoothing = 0;
  o.Run([&](HWND h, QUALITYCUSTOMDLG&) {
    colourtest::Snapshot(h, "quality_smoothing_on");
    Press(h, IDOK);
  });
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(m->dwQualityMode, 3);
  EXPECT_EQ(m->dwResolution, 1200u);
  EXPECT_EQ(m->dwResolutionFlags, 0x6u);
  EXPECT_EQ(m->dwFlags & ((1u << 4) | (1u << 5)), (1u << 4) | (1u << 5));
  EXPECT_EQ(m->dwCustomResolution, 1200u);
  EXPECT_EQ(m->bCustomFast1200, 0);
  EXPECT_EQ(m->bCustomSmoothing, 1);
  EXPECT_EQ(o.quality, 2532u);
}

// The custom modes of a quality record: at most 8 listed, the mask at +34.
TEST(CustomQualityDialog, ModesFromTheQualityRecord) {
  std::vector<BYTE> bytes(MD_PDL_QUALITY_SIZE, 0);
  auto* r = reinterpret_cast<MDPdlQualityRecord*>(bytes.data());
  r->hdr.dwLength = MD_PDL_QUALITY_SIZE;
  r->wSlotCount = 200;
  for (INT i = 0; i < 8; ++i) r->wSlots[i] = static_cast<WORD>(i % 4);
  r->wKindMask = 13;
  const CustomQualityModes modes = ReadCustomQualityModes(&r->hdr);
  EXPECT_EQ(modes.nCount, 8);
  EXPECT_EQ(modes.awModes[5], 1);
  EXPECT_EQ(modes.wEnabledMask, 13);
  r->hdr.dwLength = 20;
  EXPECT_EQ(ReadCustomQualityModes(&r->hdr).nCount, 0);
  EXPECT_EQ(ReadCustomQualityModes(nullptr).nCount, 0);
}

TEST(CustomQualityDialog, RightToLeftTemplate) {
  Open o;
  o.p.Model(false, 0, false);
  o.p.pd.wLanguage = 1;
  o.p.Load();
  o.Run([&](HWND, QUALITYCUSTOMDLG&) {});
  EXPECT_EQ(o.wTemplate, kTemplateRtl);
}

}  // namespace
