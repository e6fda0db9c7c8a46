// The graphics settings dialog: the set-up rows by PDL class, the rows the
// model offers and the room of the hidden ones, the screen-mode and moire
// exclusion, the pictures, the halftone button, and what OK writes.
#include "uifeat/graphics_settings_dlg.h"

#include <gtest/gtest.h>

#include <functional>

#include "colour_dialog_fixture.h"
#include "platform/winuser_combobox.h"
#include "uifeat/halftone_dlg.h"
#include "vtable_slots.h"

namespace {

using namespace zv::uifeat::graphics;
using colourtest::Choose;
using colourtest::Click;
using colourtest::Press;
using dlgtest::Checked;
using dlgtest::Enabled;
using dlgtest::ModalScript;

constexpr DWORD B(int n) { return 1u << n; }
// +214: compression 4, CMYK 5, barcode 17, screen modes 20, own screens 28.
constexpr DWORD kAll214 = B(4) | B(5) | B(17) | B(20) | B(28);

struct Open {
  colourtest::Printer p;
  INT_PTR result = -2;
  WORD wTemplate = 0;
  bool loaded = false;
  UINT imagePicture = 0, optPicture = 0;
  // colour, PostScript level, the words at +198, +206, +210, +214, +218
  void Model(bool colour, DWORD level, DWORD w198, DWORD w206, DWORD w210, DWORD w214, DWORD w218, BYTE pdl) {
    p.Model(colour, 0, false);
    p.Header(198, w198);
    p.Header(202, level << 16);
    p.Header(206, w206);
    p.Header(210, w210);
    p.Header(214, w214);
    p.Header(218, w218);
    p.Load();
    p.Setup().bPdlId = pdl;
    PDMAIN* m = p.Main();
    // negative, mirror, optimisation 0, pattern 2, CMYK 2, and bits of
    // other settings (0, 10) that stay.
    m->Graphics.wFlags = static_cast<WORD>(B(0) | B(1) | B(2) | B(10) | (2u << 11) | (2u << 14));
    m->wPdlOptions = 0x0103;  // CIE on; bits 1 and 8 other settings'
    m->bImageCompression = 1;
    m->wThinLine = 0x0012;
    m->bBarcodeWidthAdjust = 1;
    m->wScreenMode = 0x0031;
    m->wMoirePrevention = 0;
  }
  PDMAIN* M() { return p.Main(); }
  void Run(const std::function<void(HWND, GraphicsSettingsDlg&)>& script) {
    GraphicsSettingsDlg dlg;
    ModalScript ms([&](HWND h) { script(h, dlg); });
    result = dlg.DoModal(ms.Owner(), p.Main(), &p.sets, nullptr);
    wTemplate = ms.Template();
    loaded = dlg.Loaded();
    imagePicture = dlg.ImagePicture();
    optPicture = dlg.OptimisationPicture();
    EXPECT_TRUE(ms.Ran());
  }
};

bool Shown(HWND h, INT id) { return (GetWindowLongW(GetDlgItem(h, id), GWL_STYLE) & WS_VISIBLE) != 0; }
INT Sel(HWND h, INT id) { return static_cast<INT>(SendDlgItemMessageW(h, id, CB_GETCURSEL, 0, 0)); }

TEST(GraphicsSettingsDialog, SlotsAreTheBasesTwo) {
  EXPECT_EQ(zv::test::SlotOf(&GraphicsSettingsDlg::LoadResString), 2u);
}

TEST(GraphicsSettingsDialog, PictureTables) {
  EXPECT_EQ(ImagePictureOf(true, true, true), 50776u);
  EXPECT_EQ(ImagePictureOf(false, false, false), 50777u);
  EXPECT_EQ(ImagePictureOf(false, true, false), 50778u);
  EXPECT_EQ(ImagePictureOf(false, false, true), 50779u);
  EXPECT_EQ(ImagePictureOf(false, true, true), 50780u);
  EXPECT_EQ(OptimisationPictureOf(0, false), 50903u);
  EXPECT_EQ(OptimisationPictureOf(0, true), 50904u);
  EXPECT_EQ(OptimisationPictureOf(1, false), 50775u);
  EXPECT_EQ(OptimisationPictureOf(1, true), 50774u);
  EXPECT_EQ(OptimisationPictureOf(2, false), 0u);
}

// PCL XL: the image options greyed and unchanged by OK, thin line and
// barcode written.
TEST(GraphicsSettingsDialog, PclXlWritesThinLineAndBarcodeOnly) {
  Open o;
  o.Model(false, 0, 0, 0, 0, kAll214, 0, 0);
  o.Run([&](HWND h, GraphicsSettingsDlg&) {
    EXPECT_FALSE(Enabled(h, kNegative));
    EXPECT_FALSE(Enabled(h, kMirror));
    EXPECT_FALSE(Checked(h, kNegative));
    EXPECT_TRUE(Checked(h, kOptOn));
    EXPECT_FALSE(Enabled(h, kOptOn));
    EXPECT_TRUE(Enabled(h, kThinList));
    EXPECT_EQ(Sel(h, kThinList), 2);
    EXPECT_TRUE(Checked(h, kBarcode));
    EXPECT_EQ(Sel(h, kPatternList), 2);
    EXPECT_FALSE(Shown(h, kCie));          // level 0: no CIE row
    EXPECT_FALSE(Shown(h, kCompOn));       // nor compression
    EXPECT_FALSE(Shown(h, kHalftone));
    EXPECT_FALSE(Shown(h, kCmykList));
    Choose(h, kThinList, 3);
    Click(h, kBarcode);
    Choose(h, kPatternList, 1);
    Press(h, IDOK);
  });
  EXPECT_EQ(o.imagePicture, 50776u);
  EXPECT_EQ(o.optPicture, 50774u);
  const PDMAIN* m = o.M();
  EXPECT_EQ(m->Graphics.wFlags, static_cast<WORD>(B(0) | B(1) | B(2) | B(10) | (1u << 11) | (2u << 14)));
  EXPECT_EQ(m->wThinLine, 0x0013);
  EXPECT_EQ(m->bBarcodeWidthAdjust, 0);
  EXPECT_EQ(m->wPdlOptions, 0x0103);
  EXPECT_EQ(m->bImageCompression, 1);

  // Restricted (GDI mode): thin line 0 and disabled, barcode cleared, and
  // OK writes neither.
  Open r;
  r.Model(false, 0, 0, 0, 0, kAll214, 0, 13);
  r.p.Setup().dwRasterFlags |= 1u;
  r.Run([&](HWND h, GraphicsSettingsDlg&) {
    EXPECT_FALSE(Enabled(h, kThinList));
    EXPECT_EQ(Sel(h, kThinList), 0);
    EXPECT_FALSE(Checked(h, kBarcode));
    EXPECT_FALSE(Enabled(h, kBarcode));
    Press(h, IDOK);
  });
  EXPECT_EQ(r.M()->wThinLine, 0x0012);
  EXPECT_EQ(r.M()->bBarcodeWidthAdjust, 1);
}

TEST(GraphicsSettingsDialog, ClassRowsAndWhatOkWrites) {
  struct Case {
    const char* what;
    BYTE pdl;
    DWORD flags198, flags206;
    BYTE tabInsert;
    bool mirrorEnabled, optShown, cieShown, cieChecked, thinShown, halftoneShown;
    WORD flagsAfter, pdlOptionsAfter;
    BYTE compressionAfter;
  } cases[] = {
      {"PCL5c", 1, 0, 0, 0, false, true, true, false, true, true,
       static_cast<WORD>(B(0) | B(1) | B(2) | B(10) | (2u << 11) | (2u << 14)), 0x0103, 1},
      {"PostScript", 3, 0, 0, 0, true, true, true, true, true, true,
       static_cast<WORD>(B(0) | B(1) | B(2) | B(10) | (2u << 11) | (2u << 14)), 0x0103, 1},
      {"PostScript, index tabs", 3, 0, 0, 1, false, true, true, true, true, true,
       static_cast<WORD>(B(0) | B(1) | B(10) | (2u << 11) | (2u << 14)), 0x0103, 1},
      {"PostScript, fixed optimisation", 3, B(3), 0, 0, true, false, true, true, true, true,
       static_cast<WORD>(B(0) | B(1) | B(2) | B(10) | (1u << 6) | (2u << 11) | (2u << 14)), 0x0103, 1},
      {"class 9", 9, 0, 0, 0, true, false, true, false, true, true,
       static_cast<WORD>(B(0) | B(1) | B(2) | B(10) | (2u << 11) | (2u << 14)), 0x0103, 1},
      {"XPS", 11, 0, 0, 0, true, true, false, false, false, false,
       static_cast<WORD>(B(0) | B(1) | B(2) | B(10) | (2u << 11) | (2u << 14)), 0x0102, 0},
  };
  for (const Case& c : cases) {
    Open o;
    // Monochrome level 3, every capability but screen modes.
    o.Model(false, 3, c.flags198, c.flags206, B(11), kAll214, B(0), c.pdl);
    o.M()->TabPrintSettings.bTabInsert = c.tabInsert;
    o.Run([&](HWND h, GraphicsSettingsDlg&) {
      EXPECT_EQ(Enabled(h, kMirror), c.mirrorEnabled) << c.what;
      EXPECT_EQ(Shown(h, kOptOn), c.optShown) << c.what;
      EXPECT_EQ(Shown(h, kCie), c.cieShown) << c.what;
      EXPECT_EQ(Checked(h, kCie), c.cieChecked) << c.what;
      EXPECT_EQ(Shown(h, kThinList), c.thinShown) << c.what;
      EXPECT_EQ(Shown(h, kHalftone), c.halftoneShown) << c.what;
      EXPECT_FALSE(Shown(h, kScreenList)) << c.what;
      EXPECT_FALSE(Shown(h, kMoireList)) << c.what;
      if (c.pdl == 3 && !c.tabInsert && !c.flags198) colourtest::Snapshot(h, "graphics_monochrome_ps3");
      Press(h, IDOK);
    });
    EXPECT_TRUE(o.loaded) << c.what;
    EXPECT_EQ(o.M()->Graphics.wFlags, c.flagsAfter) << c.what;
    EXPECT_EQ(o.M()->wPdlOptions, c.pdlOptionsAfter) << c.what;
    EXPECT_EQ(o.M()->bImageCompression, c.compressionAfter) << c.what;
    // Thin line and barcode are PCL XL's: the others clear the barcode box
    // without writing it.
    EXPECT_EQ(o.M()->wThinLine, 0x0012) << c.what;
    EXPECT_EQ(o.M()->bBarcodeWidthAdjust, 1) << c.what;
  }
}

// A class outside the table: nothing loaded, and OK writes nothing (not
// even the compression byte the user never saw).
TEST(GraphicsSettingsDialog, ClassOutsideTheTableWritesNothing) {
  Open o;
  o.Model(false, 3, 0, 0, B(11), kAll214, B(0), 7);
  const PDMAIN before = *o.M();
  o.Run([&](HWND h, GraphicsSettingsDlg&) {
    EXPECT_EQ(SendDlgItemMessageW(h, kPatternList, CB_GETCOUNT, 0, 0), 0);
    Press(h, IDOK);
  });
  EXPECT_FALSE(o.loaded);
  EXPECT_EQ(std::memcmp(&before, o.M(), sizeof(before)), 0);
}

// A colour device with screen modes and moire prevention; a monochrome
// level-3 device with own screens shows the halftone button instead and the
// groups move up by the hidden rows.
TEST(GraphicsSettingsDialog, RowsByDevice) {
  RECT imageColour{}, imageMono{}, barcode{};
  Open c;
  c.Model(true, 3, 0, 0, B(11), kAll214, B(0), 3);
  c.Run([&](HWND h, GraphicsSettingsDlg& d) {
    EXPECT_TRUE(Shown(h, kScreenList));
    EXPECT_TRUE(Shown(h, kMoireList));
    EXPECT_FALSE(Shown(h, kHalftone));
    EXPECT_EQ(d.ScreenMode(), 1);
    imageColour = colourtest::ItemRect(h, kImageHeading);
    barcode = colourtest::ItemRect(h, kBarcode);
    colourtest::Snapshot(h, "graphics_colour_ps3");
    Press(h, IDCANCEL);
  });
  Open m;
  m.Model(false, 3, 0, 0, B(11), kAll214, B(0), 3);
  m.Run([&](HWND h, GraphicsSettingsDlg&) {
    EXPECT_TRUE(Shown(h, kHalftone));
    EXPECT_TRUE(Enabled(h, kHalftone));
    EXPECT_FALSE(Shown(h, kScreenList));
    imageMono = colourtest::ItemRect(h, kImageHeading);
    Press(h, IDCANCEL);
  });
  RECT patternList{}, screenList{};
  Open t;
  t.Model(true, 3, 0, 0, B(11), kAll214, B(0), 3);
  t.Run([&](HWND h, GraphicsSettingsDlg&) {
    patternList = colourtest::ItemRect(h, kPatternList);
    screenList = colourtest::ItemRect(h, kScreenList);
    Press(h, IDCANCEL);
  });
  // Up by the screen-mode row, less the barcode box that stays.
  EXPECT_EQ(imageColour.top - imageMono.top,
            (screenList.bottom - patternList.bottom) - (barcode.bottom - barcode.top));

  // Without own screens, or with reduced image options, no halftone button.
  Open n;
  n.Model(false, 3, 0, 0, B(11), kAll214 & ~B(28), B(0), 3);
  n.Run([&](HWND h, GraphicsSettingsDlg&) {
    EXPECT_FALSE(Shown(h, kHalftone));
    Press(h, IDCANCEL);
  });
  Open r;
  r.Model(false, 3, 0, B(31), B(11), kAll214, B(0), 3);
  r.Run([&](HWND h, GraphicsSettingsDlg&) {
    EXPECT_FALSE(Shown(h, kHalftone));
    Press(h, IDCANCEL);
  });
}

// Moire prevention without screen modes: the moire row takes the screen
// mode's place and the row stays.
TEST(GraphicsSettingsDialog, MoireWithoutScreenModesKeepsItsRow) {
  RECT screenList{}, imageHeading{};
  Open both;
  both.Model(true, 3, 0, 0, B(11), kAll214, B(0), 3);
  both.Run([&](HWND h, GraphicsSettingsDlg&) {
    screenList = colourtest::ItemRect(h, kScreenList);
    imageHeading = colourtest::ItemRect(h, kImageHeading);
    Press(h, IDCANCEL);
  });
  Open o;
  o.Model(true, 3, 0, 0, B(11), kAll214 & ~B(20), B(0), 3);
  o.Run([&](HWND h, GraphicsSettingsDlg& d) {
    EXPECT_FALSE(Shown(h, kScreenList));
    EXPECT_TRUE(Shown(h, kMoireList));
    const RECT moire = colourtest::ItemRect(h, kMoireList);
    EXPECT_EQ(moire.left, screenList.left);
    EXPECT_EQ(moire.top, screenList.top);
    EXPECT_EQ(colourtest::ItemRect(h, kImageHeading).top, imageHeading.top);
    colourtest::Snapshot(h, "graphics_moire_without_screen_modes");
    Choose(h, kMoireList, 1);
    EXPECT_EQ(d.Moire(), 1);
    Press(h, IDOK);
  });
  EXPECT_EQ(o.M()->wMoirePrevention, 1);
  EXPECT_EQ(o.M()->wScreenMode, 0x0031);  // not loaded: not written
}

TEST(GraphicsSettingsDialog, ScreenModeAndMoireExcludeEachOther) {
  Open o;
  o.Model(true, 3, 0, 0, B(11), kAll214, B(0), 3);
  o.M()->wMoirePrevention = 1;
  o.Run([&](HWND h, GraphicsSettingsDlg& d) {
    EXPECT_EQ(d.Moire(), 1);
    Choose(h, kScreenList, 3);  // high definition
    EXPECT_EQ(d.ScreenMode(), 3);
    EXPECT_EQ(d.Moire(), 0);
    EXPECT_EQ(Sel(h, kMoireList), 0);
    Choose(h, kMoireList, 1);  // on
    EXPECT_EQ(d.Moire(), 1);
    EXPECT_EQ(d.ScreenMode(), 0);
    EXPECT_EQ(Sel(h, kScreenList), 0);
    Choose(h, kScreenList, 2);
    Press(h, IDOK);
  });
  EXPECT_EQ(o.M()->wScreenMode, 0x0032);
  EXPECT_EQ(o.M()->wMoirePrevention, 1);
  // The processing mode is carried unchanged.
  EXPECT_EQ((o.M()->Graphics.wFlags >> 14) & 3u, 2u);
}

// The halftone dialog confirmed, then this dialog cancelled: the halftone
// fields stay; the barcode byte of a model without barcode support is
// cleared at opening, also when cancelled.
TEST(GraphicsSettingsDialog, HalftoneConfirmedThenCancelAndTheBarcodeClear) {
  Open o;
  o.Model(false, 3, 0, 0, B(11), kAll214 & ~B(17), B(0), 3);
  o.M()->dwHalftoneFlags = zv::uifeat::halftone::kUseDefaultHalftone | zv::uifeat::halftone::kFrequencyPerInch;
  for (auto& s : o.M()->HalftoneScreens) s = {600, 450};
  o.Run([&](HWND h, GraphicsSettingsDlg&) {
    EXPECT_FALSE(Shown(h, kBarcode));
    EXPECT_EQ(o.M()->bBarcodeWidthAdjust, 0);
    ModalScript halftone([&](HWND t) {
      Click(t, zv::uifeat::halftone::kUseDefault);
      Press(t, IDOK);
    });
    Press(h, kHalftone);
    EXPECT_TRUE(halftone.Ran());
    EXPECT_EQ(halftone.Template(), zv::uifeat::halftone::kTemplate);
    Click(h, kMirror);
    Press(h, IDCANCEL);
  });
  EXPECT_EQ(o.M()->dwHalftoneFlags & zv::uifeat::halftone::kUseDefaultHalftone, 0u);
  EXPECT_EQ(o.M()->bBarcodeWidthAdjust, 0);
  EXPECT_TRUE(o.M()->Graphics.wFlags & kMirrorBit);
}

TEST(GraphicsSettingsDialog, ImagePicturesFollowTheChecks) {
  Open o;
  o.Model(false, 3, 0, 0, B(11), kAll214, B(0), 3);
  o.M()->Graphics.wFlags = 0;
  o.Run([&](HWND h, GraphicsSettingsDlg& d) {
    colourtest::Snapshot(h, "graphics_plain");
    EXPECT_EQ(d.ImagePicture(), 50777u);
    EXPECT_EQ(d.OptimisationPicture(), 50903u);
    Click(h, kNegative);
    colourtest::Snapshot(h, "graphics_negative");
    EXPECT_EQ(d.ImagePicture(), 50778u);
    Click(h, kMirror);
    Click(h, kOptOn);
    colourtest::Snapshot(h, "graphics_negative_mirror");
    EXPECT_EQ(d.ImagePicture(), 50780u);
    EXPECT_EQ(d.OptimisationPicture(), 50775u);
    Press(h, IDOK);
  });
  EXPECT_EQ(o.M()->Graphics.wFlags, static_cast<WORD>(B(1) | B(2) | (1u << 6)));
}

}  // namespace
