// The "Adjust Calibration" dialog through the headless window layer, over a
// parent window of the security module (its template, strings and
// pictures): the values written through at once, Cancel putting them back,
// the lists and their swatches, the layouts by language and the sample.
#include "security/calibration_dlg.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "flat_test_printer.h"
#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "module_library_test_support.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/window.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_dialog.h"
#include "security/ctrlset_coln_security_pkg.h"
#include "security/security_pkg.h"
#include "dialogs/dialog_test_support.h"
#include "security_block_support.h"

namespace {

constexpr zvtest::ModuleLibrarySetup kSetup{u"Morvade PCL XL Printer", u"Security Calibration Laser",
                                            u"VQSP84RE.DLL", ZV_MODULE_DIR, "FeatureSet"};

// The printer data of the fixture's printer, by its spooler name (the
// calibration sample opens the printer by it).
class CalibrationPrinterData : public sectest::SecurityPrinterData {
 public:
  LPCWSTR GetPrinterName() override { return kSetup.printer; }
  LPCWSTR GetFullPrinterName() override { return kSetup.printer; }
  LPCWSTR GetConnectionName() override { return kSetup.printer; }
};

class CalibrationTest : public secdlgtest::DialogFixture<CalibrationPrinterData> {
 protected:
  CalibrationTest() : DialogFixture(kSetup, 400, 300) {}
  void SetUp() override {
    DialogFixture::SetUp();
    OpenParent();
    zv::msgbox::Clear();
    definition = SecurityWmarkDefinition{};
    definition.dwColorNameId = 1870;
  }
  PDMAIN* Main() { return reinterpret_cast<PDMAIN*>(pd.GetMainPrivateData()); }
  // Runs the dialog with the shading and contrast given; script acts in it.
  INT Run(const std::function<void(HWND)>& script) {
    CalibrationDlg dlg(&shading, &contrast, 0, 0, &definition);
    zv::ui::InLoop loop;
    loop.Then([&] {
      HWND h = dlg.GetWindow();
      ASSERT_NE(h, nullptr);
      zv::ui::PumpUntilIdle();
      script(h);
      if (IsWindow(h)) SendMessageW(h, WM_COMMAND, IDCANCEL, 0);
    });
    return dlg.DoModal(parent, Main(), coln.get());
  }
  static void Choose(HWND h, int id, int n) {
    SendDlgItemMessageW(h, id, CB_SETCURSEL, static_cast<WPARAM>(n), 0);
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(h, id)));
    zv::ui::PumpUntilIdle();
  }
  static std::u16string Text(HWND h, int id) {
    WCHAR text[300] = {};
    GetDlgItemTextW(h, id, text, 300);
    return text;
  }
  static void Snap(HWND h, const std::string& name, bool popups = false) { secdlgtest::Snap(h, name, popups); }

  // How many pixels of the colour the contrast list shows.
  static int CountColour(HWND h, COLORREF cr) {
    std::vector<uint32_t> pixels;
    int w = 0, hgt = 0;
    if (!zv::ui::SnapshotPixels(h, false, &pixels, &w, &hgt)) return -1;
    const RECT win = zv::ui::WindowRect(h);
    const RECT list = zv::ui::WindowRect(GetDlgItem(h, CalibrationDlg::kContrast));
    const uint32_t want = (GetRValue(cr) << 16) | (GetGValue(cr) << 8) | GetBValue(cr);
    int n = 0;
    for (LONG y = list.top - win.top; y < list.bottom - win.top && y < hgt; ++y)
      for (LONG x = list.left - win.left; x < list.right - win.left && x < w; ++x)
        n += (pixels[static_cast<size_t>(y) * w + static_cast<size_t>(x)] & 0xFFFFFF) == want;
    return n;
  }

  SecurityWmarkDefinition definition{};
  DWORD shading = 1;
  DWORD contrast = 4;
};

TEST_F(CalibrationTest, TextsListsAndSelectionOnOpening) {
  const INT r = Run([&](HWND h) {
    WCHAR caption[100] = {};
    GetWindowTextW(h, caption, 100);
    EXPECT_EQ(std::u16string(caption), u"Adjust Calibration");
    EXPECT_EQ(Text(h, CalibrationDlg::kShadingLabel), u"Pattern shading:");
    EXPECT_EQ(Text(h, CalibrationDlg::kContrastLabel), u"Text contrast:");
    EXPECT_EQ(Text(h, CalibrationDlg::kPrintSample), u"&Print Sample");
    EXPECT_EQ(Text(h, IDOK), u"OK");
    EXPECT_EQ(Text(h, IDCANCEL), u"Cancel");
    EXPECT_EQ(zv::ui::ListItems(GetDlgItem(h, CalibrationDlg::kShading)),
              (std::vector<std::u16string>{u"Light", u"Normal", u"Dark"}));
    const auto contrasts = zv::ui::ListItems(GetDlgItem(h, CalibrationDlg::kContrast));
    ASSERT_EQ(contrasts.size(), 9u);
    EXPECT_EQ(contrasts.front(), u"1");
    EXPECT_EQ(contrasts.back(), u"9");
    EXPECT_EQ(SendDlgItemMessageW(h, CalibrationDlg::kShading, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendDlgItemMessageW(h, CalibrationDlg::kContrast, CB_GETCURSEL, 0, 0), 4);
    for (int v = 0; v < 9; ++v)
      EXPECT_EQ(SendDlgItemMessageW(h, CalibrationDlg::kContrast, CB_GETITEMDATA, static_cast<WPARAM>(v), 0), v);
    Snap(h, "dialog-calibration-english");
    zv::ui::OpenDropDown(GetDlgItem(h, CalibrationDlg::kContrast));
    zv::ui::PumpUntilIdle();
    Snap(h, "dialog-calibration-english-contrast-dropped", true);
    SendMessageW(h, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(r, 1);
}

TEST_F(CalibrationTest, SelectionsAreWrittenAtOnceAndCancelPutsThemBack) {
  const INT r = Run([&](HWND h) {
    Choose(h, CalibrationDlg::kShading, 2);
    EXPECT_EQ(shading, 2u);
    Choose(h, CalibrationDlg::kContrast, 7);
    EXPECT_EQ(contrast, 7u);
  });
  EXPECT_EQ(r, 0);
  EXPECT_EQ(shading, 1u);
  EXPECT_EQ(contrast, 4u);
  // OK keeps them.
  const INT r2 = Run([&](HWND h) {
    Choose(h, CalibrationDlg::kShading, 0);
    Choose(h, CalibrationDlg::kContrast, 8);
    SendMessageW(h, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(r2, 1);
  EXPECT_EQ(shading, 0u);
  EXPECT_EQ(contrast, 8u);
}

TEST_F(CalibrationTest, AValueWithoutEntrySelectsNothingAndOkKeepsIt) {
  shading = 5;
  const INT r = Run([&](HWND h) {
    EXPECT_EQ(SendDlgItemMessageW(h, CalibrationDlg::kShading, CB_GETCURSEL, 0, 0), CB_ERR);
    SendMessageW(h, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(r, 1);
  EXPECT_EQ(shading, 5u);
}

TEST_F(CalibrationTest, SwatchesFollowTheColourTheShadingAndTheMonochromeRule) {
  EXPECT_EQ(CalibrationDlg::SwatchColor(1875, 0), 0xFFFFD5u);
  EXPECT_EQ(CalibrationDlg::SwatchColor(1875, 2), 0xFFFF00u);
  EXPECT_EQ(CalibrationDlg::SwatchColor(1877, 1), 0xFF95FFu);
  EXPECT_EQ(CalibrationDlg::SwatchColor(1870, 7), 0x909090u);
  EXPECT_EQ(CalibrationDlg::SwatchColor(1873, 2), 0x2C2C2Cu);
  EXPECT_EQ(CalibrationDlg::ContrastPicture(1875, 4), 2625u);
  EXPECT_EQ(CalibrationDlg::ContrastPicture(1875, 5), 2624u);
  EXPECT_EQ(CalibrationDlg::ContrastPicture(1877, 3), 2632u);
  EXPECT_EQ(CalibrationDlg::ContrastPicture(1870, 8), 2619u);
  definition.dwColorNameId = 1875;
  Run([&](HWND h) {
    // The closed contrast list shows its selected item in the current shade.
    EXPECT_GT(CountColour(h, 0xFFFF95), 20);
    Choose(h, CalibrationDlg::kShading, 2);
    EXPECT_GT(CountColour(h, 0xFFFF00), 20) << "the contrast swatch repaints in the new shade";
    EXPECT_EQ(CountColour(h, 0xFFFF95), 0);
    Snap(h, "dialog-calibration-cyan-dark");
  });
  // Under the mono lockdown a cyan watermark's swatches are grey.
  pd.setup.sAdminFlags.dwFlags = 0x80;
  Main()->bColorLockReleased = 0;
  Run([&](HWND h) {
    EXPECT_EQ(CountColour(h, 0xFFFF95), 0);
    EXPECT_GT(CountColour(h, 0x909090), 20);
  });
}

TEST_F(CalibrationTest, LanguageLayoutsAndTheRightToLeftTemplate) {
  struct Case {
    WORD language;
    int dy;       // the buttons moved down
    int hintDy;   // the hint's top moved
    int hintDh;   // the hint grown
    bool rtl;
    const char* snap;
  } cases[] = {{9, 0, 0, 0, false, nullptr}, {2, 20, 0, 20, false, nullptr}, {7, 20, 0, 20, false, nullptr},
               {25, 0, -10, 20, false, nullptr}, {13, 0, 0, 0, true, "dialog-calibration-hebrew"},
               {17, 0, 0, 0, false, "dialog-calibration-japanese"}};
  RECT okBase{}, hintBase{}, winBase{};
  for (const Case& c : cases) {
    pd.setup.bUserSetChange = 1;
    pd.setup.dwUserLangID = c.language;
    pd.wLanguage = c.language;
    Run([&](HWND h) {
      const RECT ok = zv::ui::WindowRect(GetDlgItem(h, IDOK));
      const RECT hint = zv::ui::WindowRect(GetDlgItem(h, CalibrationDlg::kHint));
      const RECT win = zv::ui::WindowRect(h);
      if (c.language == 9) {
        okBase = ok;
        hintBase = hint;
        winBase = win;
      } else if (!c.rtl && c.language != 17) {
        EXPECT_EQ(ok.top - okBase.top, c.dy) << c.language;
        EXPECT_EQ(hint.top - hintBase.top, c.hintDy) << c.language;
        EXPECT_EQ((hint.bottom - hint.top) - (hintBase.bottom - hintBase.top), c.hintDh) << c.language;
        EXPECT_EQ((win.bottom - win.top) - (winBase.bottom - winBase.top), c.dy) << c.language;
      }
      if (c.rtl) {
        // The mirrored template: OK left of Print Sample.
        const RECT sample = zv::ui::WindowRect(GetDlgItem(h, CalibrationDlg::kPrintSample));
        EXPECT_LT(ok.left, sample.left);
      }
      if (c.snap) Snap(h, c.snap);
    });
  }
}

TEST_F(CalibrationTest, ASampleThatCannotBePrintedShowsNoMessageAndTheDialogStays) {
  // No package builder in the driver folder: the engine reports it itself.
  Run([&](HWND h) {
    zv::msgbox::Clear();
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(CalibrationDlg::kPrintSample, BN_CLICKED), 0);
    zv::ui::PumpUntilIdle();
    for (const auto& box : zv::msgbox::Shown())
      EXPECT_EQ(box.text.find(u"A print sample is now being sent"), std::u16string::npos);
    EXPECT_TRUE(IsWindow(h));
  });
}

// With the package builder in the driver folder, Print Sample prints the
// calibration sample of the values now chosen in the dialog: the message
// 8031 with caption 8130, and the builder is asked for the same sample as
// when the engine prints those values itself (its log of the calibration
// job); values chosen anew reach the next sample. A cancelled code prompt
// prints nothing and shows nothing.
TEST_F(CalibrationTest, PrintSampleSendsTheChosenValuesToTheSample) {
  ASSERT_TRUE(zvtest::CopyBuiltModule(ZV_MODULE_DIR, u"VQPLSW01.DLL"));
  const std::filesystem::path log = std::filesystem::temp_directory_path() /
                                    ("zv-calibration-" + std::to_string(getpid()) + ".log");
  std::filesystem::remove(log);
  setenv("ZV_PACKAGE_BUILDER_LOG", log.c_str(), 1);
  auto lines = [&] {
    std::ifstream in(log);
    std::vector<std::string> v;
    for (std::string line; std::getline(in, line);) v.push_back(line);
    std::filesystem::remove(log);
    return v;
  };
  std::vector<std::string> previous;
  for (const int nContrast : {2, 7}) {
    SCOPED_TRACE(nContrast);
    zv::msgbox::Clear();
    Run([&](HWND h) {
      const LRESULT n = SendDlgItemMessageW(h, CalibrationDlg::kContrast, CB_GETCOUNT, 0, 0);
      int at = -1;
      for (LRESULT i = 0; i < n; ++i)
        if (SendDlgItemMessageW(h, CalibrationDlg::kContrast, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == nContrast)
          at = static_cast<int>(i);
      ASSERT_GE(at, 0);
      Choose(h, CalibrationDlg::kContrast, at);
      SendMessageW(h, WM_COMMAND, MAKEWPARAM(CalibrationDlg::kPrintSample, BN_CLICKED), 0);
      zv::ui::PumpUntilIdle();
    });
    const auto shown = zv::msgbox::Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find(u"A print sample is now being sent"), std::u16string::npos);
    EXPECT_EQ(shown[0].caption, u"Adjust Calibration");
    const std::vector<std::string> fromDialog = lines();
    ASSERT_FALSE(fromDialog.empty());
    EXPECT_NE(fromDialog.front().find("calibration=1"), std::string::npos) << fromDialog.front();
    // The engine's own sample of the same values.
    CSecurityPkg pkg;
    ASSERT_EQ(pkg.PrintCalibrationSample(&pd, &definition, nContrast, static_cast<INT>(shading)), 1);
    EXPECT_EQ(fromDialog, lines());
    // The values chosen anew make another sample.
    EXPECT_NE(fromDialog, previous);
    previous = fromDialog;
  }
#ifdef ZV_SECURITY_TEST_PROMPT_DIR
  // The management-code prompt cancelled: no sample, no message, the
  // builder never asked; answered: the sample and its message.
  ASSERT_TRUE(zvtest::CopyBuiltModule(ZV_SECURITY_TEST_PROMPT_DIR, u"VQUU84RE.DLL"));
  for (const char* answer : {"2", "1"}) {
    SCOPED_TRACE(answer);
    setenv("ZV_TEST_PROMPT_RESULT", answer, 1);
    setenv("ZV_TEST_PROMPT_CALLS", "0", 1);
    zv::msgbox::Clear();
    Run([&](HWND h) {
      SendMessageW(h, WM_COMMAND, MAKEWPARAM(CalibrationDlg::kPrintSample, BN_CLICKED), 0);
      zv::ui::PumpUntilIdle();
    });
    EXPECT_EQ(std::atoi(std::getenv("ZV_TEST_PROMPT_CALLS")), 1);
    const bool bAnswered = std::string(answer) == "1";
    EXPECT_EQ(zv::msgbox::Shown().size(), bAnswered ? 1u : 0u);
    const std::vector<std::string> asked = lines();
    EXPECT_EQ(asked.empty(), !bAnswered);
  }
  unsetenv("ZV_TEST_PROMPT_RESULT");
  unsetenv("ZV_TEST_PROMPT_CALLS");
  std::error_code promptGone;
  std::filesystem::remove(zv::fs::ToHostPath(zvtest::DriverFolderFile(u"VQUU84RE.DLL")), promptGone);
  EXPECT_FALSE(promptGone);
#endif
  unsetenv("ZV_PACKAGE_BUILDER_LOG");
  std::error_code ec;
  std::filesystem::remove(zv::fs::ToHostPath(zvtest::DriverFolderFile(u"VQPLSW01.DLL")), ec);
  EXPECT_FALSE(ec);
}

TEST_F(CalibrationTest, TheObjectIsBoundToItsWindow) {
  // A message to a calibration window after its object went reaches
  // nothing: the window's user data is cleared when it is destroyed.
  HWND seen = nullptr;
  Run([&](HWND h) {
    seen = h;
    EXPECT_NE(GetWindowLongPtrW(h, GWLP_USERDATA), 0);
  });
  EXPECT_FALSE(IsWindow(seen));
}

}  // namespace
