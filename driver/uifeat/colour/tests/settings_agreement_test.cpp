// What the colour and quality dialogs write reaches printing as the
// settings interface writes it: after each dialog's OK, pdMain's bytes are
// compared with those CDriverControl gives a copy of the same DEVMODE for the
// same choice. Where the dialog writes more (or the interface writes
// elsewhere), a row says why.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "colour_dialog_fixture.h"
#include "framework/modeldata/mdx_data.h"
#include "settings_test_support.h"
#include "uifeat/color_adv_dlg.h"
#include "uifeat/correction_dlg.h"
#include "uifeat/font_dlg.h"
#include "uifeat/halftone_dlg.h"
#include "uifeat/quality_custom_dlg.h"

namespace {

using colourtest::Choose;
using colourtest::Entry;
using dlgtest::ModalScript;

// A settings object over a copy of the DEVMODE and the printer's model.
struct Accessor {
  std::vector<BYTE> devmode;
  PRINTER_SETUP setup{};
  CDriverControl dc;
  Accessor(const std::vector<BYTE>& bytes, mdtest::ModelImage& image, const PRINTER_SETUP& s) : devmode(bytes) {
    setup = s;
    DriverControlTestAccess::SetDevMode(dc, reinterpret_cast<DEVMODEW*>(devmode.data()));
    auto* model = new CMDXData();
    const std::string file = mdtest::CompiledModelFile(image.Bytes());
    EXPECT_TRUE(model->ReadMDXBytes(file.data(), file.size()));
    DriverControlTestAccess::SetModelData(dc, model);
    DriverControlTestAccess::SetSetup(dc, &setup);
  }
  PDMAIN& Main() { return *dc.GetMainBlock(); }
};

std::vector<BYTE> CurrentDevMode(colourtest::Printer& p) {
  const DEVMODEW* dm = p.pd.GetDevModeW();
  const BYTE* b = reinterpret_cast<const BYTE*>(dm);
  return std::vector<BYTE>(b, b + dm->dmSize + dm->dmDriverExtra);
}

// The advanced colour dialog's OK on entry 2 against SetColorAdj(2): the id
// agrees; the dialog also copies the entry's mode, sample and values, for
// which the interface has no setter (it selects an entry only).
TEST(ColourSettingsAgreement, AdvancedColourDialogAndSetColorAdj) {
  colourtest::Printer p;
  p.Model(true, 2, true);
  p.Load();
  p.pd.StoreList({Entry(0, 0), Entry(1, 1), Entry(2, 2), Entry(3, 3)});
  p.Main()->ColorAdj.nCustomId = 1;
  const std::vector<BYTE> before = CurrentDevMode(p);
  CCOLORADVDLG2 dlg(1, 1);
  ModalScript ms([&](HWND h) {
    Choose(h, zv::uifeat::coloradv::kListChoice, 1);
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    zv::ui::PumpUntilIdle();
  });
  dlg.DoModal(ms.Owner(), p.Main(), &p.sets, nullptr);
  Accessor a(before, p.image, p.Setup());
  ASSERT_TRUE(a.dc.SetColorAdj(2));
  const PDMAIN& d = *p.Main();
  const PDMAIN& s = a.Main();
  EXPECT_EQ(d.ColorAdj.nCustomId, s.ColorAdj.nCustomId);
  INT record[8] = {};
  ASSERT_TRUE(a.dc.GetColorAdj(record));
  EXPECT_EQ(record[0], 2);
  // The entry's settings: only the dialog writes them.
  EXPECT_EQ(d.ColorAdj.fLightness, 2.0f);
  EXPECT_EQ(s.ColorAdj.fLightness, 0.0f) << "the interface leaves the values the DEVMODE held";
  // Everything outside the colour-adjustment fields is the same.
  const size_t from = offsetof(PDMAIN, ColorAdj), to = from + sizeof(PDMAIN::ColorAdj);
  EXPECT_EQ(std::memcmp(&d, &s, from), 0);
  EXPECT_EQ(std::memcmp(reinterpret_cast<const BYTE*>(&d) + to, reinterpret_cast<const BYTE*>(&s) + to,
                        sizeof(PDMAIN) - to),
            0);
}

// The custom quality dialog's OK on each mode against SetCustomQuality:
// quality mode, custom resolution, Fast-1200 flag and the smoothing bit
// agree. The dialog also writes the applied resolution, its Fast-1200 bit
// and the custom smoothing byte, which the job header reads; the interface
// writes the public DEVMODE's resolution instead, which the dialog leaves.
TEST(ColourSettingsAgreement, CustomQualityDialogAndSetCustomQuality) {
  for (INT mode = 0; mode < 4; ++mode) {
    for (const bool smoothing : {false, true}) {
      SCOPED_TRACE("mode " + std::to_string(mode) + (smoothing ? ", smoothing" : ""));
      colourtest::Printer p;
      p.Model(false, 0, false);
      const size_t q = p.image.Add(MD_SECTION_PDL_QUALITY, 0, MD_PDL_QUALITY_SIZE);
      p.image.Put<WORD>(q + 12, 0);
      p.image.Put<WORD>(q + 14, 4);
      for (WORD k = 0; k < 4; ++k) p.image.Put<WORD>(q + 16 + 2 * k, k);
      p.image.Put<WORD>(q + 32, 0x0F);  // presets offered, custom among them
      p.image.Put<WORD>(q + 34, 15);
      p.Load();
      p.Setup().bPdlId = 0;
      p.Main()->dwFlags &= ~(1u << 4);
      const std::vector<BYTE> before = CurrentDevMode(p);
      CustomQualityEntry entry;
      entry.nResolution = 600;
      const WORD modes[4] = {0, 1, 2, 3};
      QUALITYCUSTOMDLG dlg(entry, modes, 15, 4);
      ModalScript ms([&](HWND h) {
        SendMessageW(h, WM_COMMAND, MAKEWPARAM(zv::uifeat::quality::kModeButtons[mode], BN_CLICKED), 0);
        SendMessageW(h, WM_COMMAND,
                     MAKEWPARAM(smoothing ? zv::uifeat::quality::kSmoothingOn : zv::uifeat::quality::kSmoothingOff,
                                BN_CLICKED),
                     0);
        SendMessageW(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        zv::ui::PumpUntilIdle();
      });
      dlg.DoModal(ms.Owner(), p.Main(), &p.sets, nullptr);
      Accessor a(before, p.image, p.Setup());
      // The interface's quality record: custom quality (3), the mode, smoothing, no LeanPrint.
      BYTE record[16] = {};
      const INT custom = 3;
      std::memcpy(record, &custom, 4);
      std::memcpy(record + 4, &mode, 4);
      record[8] = smoothing ? 1 : 0;
      ASSERT_TRUE(a.dc.SetPrintQuality(record));
      const PDMAIN& d = *p.Main();
      const PDMAIN& s = a.Main();
      EXPECT_EQ(d.dwQualityMode, s.dwQualityMode);
      EXPECT_EQ(d.dwCustomResolution, s.dwCustomResolution);
      EXPECT_EQ(d.bCustomFast1200, s.bCustomFast1200);
      EXPECT_EQ(d.dwFlags & (1u << 4), s.dwFlags & (1u << 4));
      // Written by the dialog only: the applied resolution and its flag, and
      // the custom smoothing byte.
      EXPECT_EQ(d.dwResolution, zv::uifeat::quality::kModes[mode].nResolution);
      EXPECT_EQ(d.dwResolutionFlags & 1u, zv::uifeat::quality::kModes[mode].bFast1200);
      EXPECT_EQ(d.bCustomSmoothing, smoothing ? 1 : 0);
      // Written by the interface only: the public DEVMODE's resolution.
      EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(a.devmode.data())->dmPrintQuality, static_cast<SHORT>(zv::uifeat::quality::kModes[mode].nResolution));
    }
  }
}

// Runs a dialog's script of clicks and then OK.
template <typename Dialog, typename... Panel>
void RunAndConfirm(colourtest::Printer& p, Dialog& dlg, std::initializer_list<INT> clicks, Panel... panel) {
  ModalScript ms([&](HWND h) {
    for (INT id : clicks) colourtest::Click(h, id);
    colourtest::Press(h, IDOK);
  });
  dlg.DoModal(ms.Owner(), p.Main(), &p.sets, panel...);
  EXPECT_TRUE(ms.Ran());
}

// The font dialog's bitmap download against SetImageFont(1): the same
// DEVMODE and pdMain bytes (the device-fonts box left as it was).
TEST(ColourSettingsAgreement, FontDialogAndSetImageFont) {
  for (const INT option : {1, 2}) {
    colourtest::Printer p;
    p.Model(true, 0, false);
    p.Load();
    p.Main()->wPdlId = 3;
    p.Main()->dwFlags |= zv::uifeat::fontdlg::kFontDefaultApplied;
    p.pd.GetDevModeW()->dmTTOption = DMTT_SUBDEV;
    const std::vector<BYTE> before = CurrentDevMode(p);
    FontDlg dlg;
    RunAndConfirm(p, dlg, {option == 1 ? zv::uifeat::fontdlg::kBitmap : zv::uifeat::fontdlg::kOutline},
                  static_cast<CPanelDlg*>(nullptr));
    Accessor a(before, p.image, p.Setup());
    ASSERT_TRUE(a.dc.SetImageFont(option));
    EXPECT_EQ(p.pd.GetDevModeW()->dmTTOption, reinterpret_cast<const DEVMODEW*>(a.devmode.data())->dmTTOption);
    EXPECT_EQ(std::memcmp(p.Main(), &a.Main(), sizeof(PDMAIN)), 0) << option;
  }
}

// The halftone dialog's own screens (use default cleared) against
// SetHalftoneUseDefault(FALSE) on a monochrome PostScript printer: the same
// pdMain, as the stored screens are within their limits.
TEST(ColourSettingsAgreement, HalftoneDialogAndSetHalftoneUseDefault) {
  colourtest::Printer p;
  p.Model(false, 0, false);
  p.Load();
  p.Main()->wPdlId = 3;
  p.Setup().bPdlId = 3;
  p.Main()->dwHalftoneFlags = zv::uifeat::halftone::kUseDefaultHalftone | zv::uifeat::halftone::kSameSpotShape |
                              zv::uifeat::halftone::kFrequencyPerInch;
  for (auto& screen : p.Main()->HalftoneScreens) screen = {600, 450};
  const std::vector<BYTE> before = CurrentDevMode(p);
  HalfToneDlg dlg;
  RunAndConfirm(p, dlg, {zv::uifeat::halftone::kUseDefault}, static_cast<CPanelDlg*>(nullptr));
  Accessor a(before, p.image, p.Setup());
  ASSERT_TRUE(a.dc.SetHalftoneUseDefault(FALSE));
  EXPECT_EQ(p.Main()->dwHalftoneFlags & 1u, 0u);
  EXPECT_EQ(std::memcmp(p.Main(), &a.Main(), sizeof(PDMAIN)), 0);
}

// The colour correction dialog's host colour matching with the contrast
// intent against SetColorCorrect(2, 1) (colour UI type 4, whose colour
// reproduction value follows the mode): the correction word, the ICM method
// and intent and the reproduction value agree. The interface leaves the
// ink-simulation bit and the monitor flag, which the dialog clears as it
// sets one mode; here both were clear.
TEST(ColourSettingsAgreement, CorrectionDialogAndSetColorCorrect) {
  colourtest::Printer p;
  p.Model(true, 4, false);
  p.Load();
  p.Main()->Color.dwColorCorrection = 2;
  p.Main()->wColorTableId = 100;
  p.pd.GetDevModeW()->dmICMMethod = 1;
  p.pd.GetDevModeW()->dmICMIntent = 3;
  const std::vector<BYTE> before = CurrentDevMode(p);
  CorrectionDlg dlg;
  RunAndConfirm(p, dlg, {zv::uifeat::colourcorrection::kHostMatching, zv::uifeat::colourcorrection::kContrast},
                static_cast<CPanelDlg*>(nullptr));
  Accessor a(before, p.image, p.Setup());
  ASSERT_TRUE(a.dc.SetColorCorrect(2, 1));
  const auto* dm = reinterpret_cast<const DEVMODEW*>(a.devmode.data());
  EXPECT_EQ(p.pd.GetDevModeW()->dmICMMethod, dm->dmICMMethod);
  EXPECT_EQ(p.pd.GetDevModeW()->dmICMIntent, dm->dmICMIntent);
  EXPECT_EQ(std::memcmp(p.Main(), &a.Main(), sizeof(PDMAIN)), 0);
}

}  // namespace
