// The colour tuner's settings dialog driven as a user would, headless:
// code normalisation and stepping, adding colours, the None adjustment,
// the language templates, and OK storing the adjustment. Snapshots go to
// the review folder (colorplugins).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "color_host_support.h"
#include "colortuner/color_record.h"
#include "colortuner/color_variation.h"
#include "platform/strings.h"
#include "colortuner/plugin_module.h"
#include "colortuner/settings_dialog.h"
#include "modal_script.h"
#include "module_library_test_support.h"
#include "platform/commctrl_listview.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/ui_snapshot.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/ui_test.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"

namespace {

using colortest::PutColor;
using Descriptor = zv::colortuner_build::CPlugInModulePlugInTest1;

// Opens the colour tuner's settings dialog from its built library and works its controls by
// number, as a user would with mouse and keyboard. Run is the centre: it hands a step to the modal
// script, calls ShowSettings, and the step runs while that call is blocked. Records go in with
// StoreRecord before Run and come out with Stored after it. Answers to message boxes are queued
// before the click that raises the box, because the click doesn't return until the box is
// answered.
std::u16string Text(HWND dlg, int id) { return zv::ui::Text(GetDlgItem(dlg, id)); }
bool Enabled(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)) != FALSE; }

// Writes a picture of the dialog and also fails on layout faults, so each state that is snapped
// gets its layout checked. The view only points into the pixel vector, and its row length is w * 4
// because a pixel takes four bytes.
void Snapshot(HWND dlg, const char* name) {
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::ui::SnapshotPixels(dlg, true, &pixels, &w, &h)) << name;
  zv::ui::SurfaceView view{w, h, w * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
  EXPECT_FALSE(zv::ui::WriteSnapshotForReview("colorplugins", name, view).empty());
  EXPECT_TRUE(zv::ui::LayoutFaults(dlg).empty()) << name;
}

class ColorDialog : public colortest::ColorPrinterTest {
 protected:
  void SetUp() override {
    ColorPrinterTest::SetUp();
    ASSERT_TRUE(zv::spooler::AddPrinterDriver(colortest::kDriver, u"VQUC84RE.DLL", u"COLOR.XML", u"VQUU84RE.DLL",
                                              {u"VQCO84RE.DLL"}));
    ASSERT_TRUE(zvtest::CopyBuiltModule(ZV_MODULE_DIR, u"VQCO84RE.DLL"));
    library_ = LoadLibraryW(zvtest::DriverFolderFile(u"VQCO84RE.DLL").c_str());
    ASSERT_NE(library_, nullptr);
    // A model with six named profiles.
    host_.modelBase[194 + 3] = static_cast<BYTE>(4u << 2);  // colour class 4 in bits 26-29
    // Byte 2 starts at bit 16 and 0x20 is its bit 5, which makes 21.
    host_.modelBase[210 + 2] = 0x20;                        // capability bit 21
    zv::msgbox::Clear();
  }
  void TearDown() override {
    zv::msgbox::Clear();
    if (library_) FreeLibrary(library_);
    ColorPrinterTest::TearDown();
  }
  // Opens the dialog and runs the step in it; the step closes it.
  void Run(const std::function<void(HWND)>& step, WORD language = 0) {
    // A new descriptor for each run keeps the language of one run out of the next.
    Descriptor module(library_);
    // Set before ShowSettings, because the language decides which dialog template is opened.
    module.Set(kPlugInSetLanguage, &language);
    zvtest::ModalScript script;
    bool ran = false;
    script.Then([&](HWND dlg) {
      ran = true;
      step(dlg);
      // Posted rather than sent, so the step can return before the dialog closes. A step that has
      // already closed it with OK skips this.
      if (IsWindow(dlg)) PostMessageW(dlg, WM_COMMAND, 1036, 0);
    });
    module.ShowSettings(&block_, 0, 0);
    // Without this, a dialog that never opened would let every check inside the step pass unseen.
    EXPECT_TRUE(ran);
  }
  // Call it before Run, since the dialog reads the stored record when it opens.
  void StoreRecord(const ColorAdjustData& d) {
    ASSERT_TRUE(PutPrinterValue(kColorAdjustValueName, REG_BINARY, &d, sizeof(d)));
  }
  ColorAdjustData Stored() {
    std::vector<BYTE> bytes;
    // EXPECT and not ASSERT, because the fatal form can't be used in a function that returns a
    // value.
    EXPECT_TRUE(PrinterValue(kColorAdjustValueName, &bytes));
    return AsRecord(bytes);
  }
  // Index 0 is None and 1 to 3 are the custom adjustments.
  void SelectAdjustment(HWND dlg, int index) {
    ASSERT_TRUE(zv::ui::SelectListItem(GetDlgItem(dlg, 1015), index));
  }

  HMODULE library_ = nullptr;
};

TEST_F(ColorDialog, OpensWithNoneAndEverythingDisabled) {
  Run([&](HWND dlg) {
    EXPECT_EQ(zv::ui::Text(dlg), u"Color Tuner");
    EXPECT_EQ(zv::ui::ListItems(GetDlgItem(dlg, 1015)),
              (std::vector<std::u16string>{u"None", u"Custom 1", u"Custom 2", u"Custom 3"}));
    // The count follows from the two model bytes patched in SetUp.
    EXPECT_EQ(zv::ui::ListItems(GetDlgItem(dlg, 1019)).size(), 6u) << "six named profiles";
    EXPECT_EQ(Text(dlg, 1030), u"00");
    for (int id : {1016, 1019, 1030, 1031, 1035, 1038, 9005, 9006, 9007, 9008, 9003, 9004, 9009})
      EXPECT_FALSE(Enabled(dlg, id)) << id;
    EXPECT_FALSE(Enabled(dlg, 1037)) << "Apply";
    Snapshot(dlg, "color_tuner_none");
  });
}

TEST_F(ColorDialog, CodeNormalisationAndStepping) {
  Run([&](HWND dlg) {
    // Under None the code box and its arrows are disabled, so a custom adjustment has to be chosen
    // first.
    SelectAdjustment(dlg, 1);
    HWND code = GetDlgItem(dlg, 1030);
    SetWindowTextW(code, u"b3");
    EXPECT_EQ(Text(dlg, 1030), u"B3");
    SetWindowTextW(code, u"x9");
    // One bad character discards the whole code: the valid 9 or any other second character isn't
    // kept, and the box goes back to the middle cell.
    EXPECT_EQ(Text(dlg, 1030), u"00");
    DWORD start = 0, end = 0;
    SendMessageW(code, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(end, 2u) << "the caret after the second character";

    // No kind checked: every cell counts.
    SetWindowTextW(code, u"05");
    // The grid has 11 columns and 11 rows, with steps from -5 to 5. Code 05 is row 5 in the last
    // column, so one step on is row 6, column 0, written AE.
    zv::ui::StepUpDown(GetDlgItem(dlg, 1229), 1);
    EXPECT_EQ(Text(dlg, 1030), u"AE") << "next row down, first column";
    SetWindowTextW(code, u"5E");
    zv::ui::StepUpDown(GetDlgItem(dlg, 1229), -1);
    EXPECT_EQ(Text(dlg, 1030), u"5E") << "the first cell stays";

    // Hue and saturation of (200, 40, 40): flagged cells are stepped over.
    SetWindowTextW(GetDlgItem(dlg, 1031), u"200");
    SetWindowTextW(GetDlgItem(dlg, 1035), u"40");
    SetWindowTextW(GetDlgItem(dlg, 1038), u"40");
    zv::ui::Click(GetDlgItem(dlg, 9006));
    zv::ui::Click(GetDlgItem(dlg, 9008));
    EXPECT_FALSE(Enabled(dlg, 9007)) << "the third box is disabled";
    SetWindowTextW(code, u"00");
    // Starting at column 5 of 0 to 10, twelve steps forward also cross the end of a row.
    for (int i = 0; i < 12; ++i) {
      zv::ui::StepUpDown(GetDlgItem(dlg, 1229), 1);
      const std::u16string c = Text(dlg, 1030);
      ASSERT_EQ(c.size(), 2u);
      const int step1 = zv::colortuner::CodeCharToStep(static_cast<char>(c[0])).value();
      const int step2 = zv::colortuner::CodeCharToStep(static_cast<char>(c[1])).value();
      // Turns the code back into grid places: the second character gives the column, step2 + 5,
      // and the first the row, 5 - step1. Code 00 is column 5, row 5.
      EXPECT_FALSE(zv::colortuner::ComputeVariation({200, 40, 40}, 2, step2 + 5, 5 - step1).invalid) << i;
    }
    Snapshot(dlg, "color_tuner_custom1");
  });
}

TEST_F(ColorDialog, AddTwiceAsksToReplaceAndTenColoursFillTheList) {
  Run([&](HWND dlg) {
    SelectAdjustment(dlg, 1);
    zv::ui::Click(GetDlgItem(dlg, 9006));
    zv::ui::Click(GetDlgItem(dlg, 9008));
    auto setColor = [&](int r, int g, int b) {
      SetWindowTextW(GetDlgItem(dlg, 1031), zv::Utf8ToUtf16(std::to_string(r)).c_str());
      SetWindowTextW(GetDlgItem(dlg, 1035), zv::Utf8ToUtf16(std::to_string(g)).c_str());
      SetWindowTextW(GetDlgItem(dlg, 1038), zv::Utf8ToUtf16(std::to_string(b)).c_str());
      // The code goes last, so every colour is added from the middle cell whatever the edits
      // before it did to the code.
      SetWindowTextW(GetDlgItem(dlg, 1030), u"00");
    };
    setColor(200, 40, 40);
    ASSERT_TRUE(Enabled(dlg, 9003));
    zv::ui::Click(GetDlgItem(dlg, 9003));
    HWND list = GetDlgItem(dlg, 9005);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 1);
    // The same target again, with the row deselected by the colour edit.
    setColor(200, 40, 40);
    // Cleared so that the count of one below covers only the question raised by this click.
    zv::msgbox::Clear();
    zv::msgbox::ScriptAnswers({IDCANCEL});
    zv::ui::Click(GetDlgItem(dlg, 9003));
    auto shown = zv::msgbox::Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, u"The selected color has already been added. Do you want to replace the existing color?");
    EXPECT_EQ(shown[0].caption, u"Color Tuner");
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 1);

    // Greens 41 to 49 make nine new targets, so no replace question comes up and the list grows
    // from one to ten.
    for (int i = 1; i < 10; ++i) {
      setColor(200, 40 + i, 40);
      zv::ui::Click(GetDlgItem(dlg, 9003));
    }
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 10);
    EXPECT_FALSE(Enabled(dlg, 9003)) << "Add with ten colours";
    EXPECT_FALSE(Enabled(dlg, 1031)) << "the colour boxes with ten colours";
    Snapshot(dlg, "color_tuner_ten_colours");
    zv::msgbox::Clear();
    zv::ui::Click(GetDlgItem(dlg, 1));  // OK stores
  });
  // Read only after Run has returned, when the dialog has closed and its OK has stored the record.
  const ColorAdjustData s = Stored();
  EXPECT_EQ(static_cast<INT>(s.nSelected), 1);
  EXPECT_EQ(static_cast<INT>(s.anCount[1]), 10);
  // The tenth colour has index 9 and the green 40 + 9. Slots count from 0 within each adjustment.
  EXPECT_EQ(static_cast<INT>(s.anTargetGreen[ColorAdjustSlot(1, 9)]), 49);
  // Kind 2 is what the two boxes 9006 and 9008 give when both are checked.
  EXPECT_EQ(static_cast<INT>(s.anKind[ColorAdjustSlot(1, 0)]), 2);
  ASSERT_FALSE(host_.SetsOf(53).empty()) << "OK applies the driver settings";
}

TEST_F(ColorDialog, ResetAsksFirst) {
  ColorAdjustData d = zv::colortuner::DefaultColorAdjustData();
  d.nSelected = 2;
  d.anCount[2] = 1;
  PutColor(&d, 2, 0, 200, 40, 40, 2, 0, 0);
  StoreRecord(d);
  Run([&](HWND dlg) {
    EXPECT_EQ(SendMessageW(GetDlgItem(dlg, 1015), CB_GETCURSEL, 0, 0), 2) << "the stored Custom 2";
    ASSERT_TRUE(Enabled(dlg, 9004));
    // No must leave the colour in the list; the same click answered with Yes then empties it.
    zv::msgbox::ScriptAnswers({IDNO});
    zv::ui::Click(GetDlgItem(dlg, 9004));
    EXPECT_EQ(SendMessageW(GetDlgItem(dlg, 9005), LVM_GETITEMCOUNT, 0, 0), 1);
    zv::msgbox::ScriptAnswers({IDYES});
    zv::ui::Click(GetDlgItem(dlg, 9004));
    EXPECT_EQ(SendMessageW(GetDlgItem(dlg, 9005), LVM_GETITEMCOUNT, 0, 0), 0);
    const auto shown = zv::msgbox::Shown();
    // The log was last cleared in SetUp, so it holds both questions.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, u"Are you sure you want to reset your color adjustment settings?");
  });
}

TEST_F(ColorDialog, LanguageTemplates) {
  // Korean has a template of its own, Hebrew and Arabic share the mirrored one, and English takes
  // the general one.
  EXPECT_EQ(zv::colortuner_build::SettingsTemplate(0x0412), 9011);
  EXPECT_EQ(zv::colortuner_build::SettingsTemplate(0x040D), 9010);
  EXPECT_EQ(zv::colortuner_build::SettingsTemplate(0x0401), 9010);
  EXPECT_EQ(zv::colortuner_build::SettingsTemplate(0x0409), 9001);
  Run(
      [&](HWND dlg) {
        EXPECT_NE(GetWindowLongPtrW(dlg, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0) << "Hebrew opens the mirrored 9010";
        Snapshot(dlg, "color_tuner_hebrew");
        SelectAdjustment(dlg, 1);
        zv::msgbox::ScriptAnswers({IDNO});
        // Sent straight to the dialog, so the reset question comes up whatever state the button
        // itself is in.
        SendMessageW(dlg, WM_COMMAND, 9004, 0);
        const auto shown = zv::msgbox::Shown();
        ASSERT_FALSE(shown.empty());
        EXPECT_NE(shown.back().type & MB_RTLREADING, 0u) << "boxes read right to left";
      },
      0x040D);
  Run([&](HWND dlg) { Snapshot(dlg, "color_tuner_korean"); }, 0x0412);

  // Japanese and Dutch make Reset wider and move the three buttons.
  struct Buttons {
    RECT reset, add, remove;
  };
  // Opens the dialog once in the given language and measures the three buttons while it is up, as
  // the windows are gone afterwards.
  auto buttons = [&](WORD language) {
    Buttons b{};
    Run(
        [&](HWND dlg) {
          b.reset = zv::ui::WindowRect(GetDlgItem(dlg, 9004));
          b.add = zv::ui::WindowRect(GetDlgItem(dlg, 9003));
          b.remove = zv::ui::WindowRect(GetDlgItem(dlg, 9009));
          const RECT box = zv::ui::WindowRect(dlg);
          for (RECT* r : {&b.reset, &b.add, &b.remove}) {
            // Taken from the dialog's left edge, so the place where the dialog opens on the screen
            // doesn't enter the comparison.
            r->left -= box.left;
            r->right -= box.left;
          }
        },
        language);
    return b;
  };
  const Buttons english = buttons(0x0409);
  // Offsets in pixels against the English dialog. In Japanese, Reset starts 3 further left and is
  // 20 wider, so its right edge moves by 17; Add moves right by 13 and Delete by 10.
  const struct {
    WORD language;
    int resetLeft, resetGrow, addRight, deleteRight;
  } moves[] = {{0x0411, -3, 20, 13, 10}, {0x0413, -2, 16, 10, 6}};
  for (const auto& m : moves) {
    SCOPED_TRACE(m.language);
    const Buttons b = buttons(m.language);
    EXPECT_EQ(b.reset.left - english.reset.left, m.resetLeft);
    EXPECT_EQ((b.reset.right - b.reset.left) - (english.reset.right - english.reset.left), m.resetGrow);
    EXPECT_EQ(b.add.left - english.add.left, m.addRight);
    EXPECT_EQ(b.remove.left - english.remove.left, m.deleteRight);
  }
}

}  // namespace

namespace {

// Fills the window with one known colour when its background is erased. The message carries the
// device context in wParam, and returning 1 tells the system that the background is done.
LRESULT PaintPatch(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_ERASEBKGND) {
    RECT r{};
    GetClientRect(h, &r);
    HBRUSH b = CreateSolidBrush(RGB(10, 120, 200));
    FillRect(reinterpret_cast<HDC>(w), &r, b);
    DeleteObject(b);
    return 1;
  }
  return DefWindowProcW(h, msg, w, l);
}

// The eyedropper takes the colour the user sees under the pointer: here a
// window of the test painted in one colour.
TEST_F(ColorDialog, EyedropperReadsThePixelUnderThePointer) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &PaintPatch;
  wc.lpszClassName = u"ZvColorPatch";
  RegisterClassW(&wc);
  HWND patch = CreateWindowExW(0, u"ZvColorPatch", u"patch", WS_POPUP | WS_VISIBLE, 4, 4, 60, 60, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(patch, nullptr);
  // Lets the patch handle its waiting messages, painting among them, before the dialog starts its
  // own loop.
  zv::ui::PumpUntilIdle();
  Run([&](HWND dlg) {
    SelectAdjustment(dlg, 1);
    RECT icon = zv::ui::WindowRect(GetDlgItem(dlg, 1226));
    POINT from{(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2};
    // The patch beside the dialog.
    const RECT box = zv::ui::WindowRect(dlg);
    // Moved only now because the dialog's place is not known earlier. Beside the dialog, nothing
    // of the dialog covers the patch.
    SetWindowPos(patch, nullptr, box.right + 10, box.top + 10, 60, 60, SWP_NOZORDER | SWP_NOACTIVATE);
    zv::ui::PumpUntilIdle();
    // The patch starts 10 pixels off the dialog's corner and is 60 wide, so 40 is 30 pixels into
    // it, its middle.
    POINT to{box.right + 40, box.top + 40};
    // The drag is given in the dialog's client coordinates, while the rectangles above are in
    // screen coordinates.
    ScreenToClient(dlg, &from);
    ScreenToClient(dlg, &to);
    zv::ui::Drag(dlg, from, to);
    // Red, green and blue of the patch's brush, one box each.
    EXPECT_EQ(Text(dlg, 1031), u"10");
    EXPECT_EQ(Text(dlg, 1035), u"120");
    EXPECT_EQ(Text(dlg, 1038), u"200");
    EXPECT_EQ(Text(dlg, 1030), u"00");
  });
  DestroyWindow(patch);
}

}  // namespace
