// The advanced layout (gutter) dialog, opened over an owner window as the
// Layout tab opens it and driven through the test driver: what it shows for
// stored widths in both units, typed and stepped widths, which gutter each
// sheet layout leaves, the labels of the finishing edge, and what OK and
// Cancel write to pdMain.
#include "layout/dialogs/gutter_dlg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "layout_dialog_fixture.h"
#include "platform/commctrl_updown.h"
#include "platform/ui_calllog.h"
#include "layout/dialogs/layout_dialog_rules.h"

namespace {

using namespace zv::uifeat::gutter;
using dlgtest::ItemText;

// Greatest and least width a user can enter, in each unit. 5 mm is 5 / 25.4 = 0.19685 inch, and
// kInMin lies 0.005 above that, so the inch rows expect 0.20 as the smallest text.
constexpr double kMmMax = 25.4, kMmMin = 5.0, kInMax = 1.0, kInMin = 0.20185039370078742;

// The two Leave variants also move the focus to OK, so a row can tell what the edit does while
// typing from what it does on losing the focus. kCancel pastes like kPaste and then closes with
// Cancel.
enum class Act { kNone, kPaste, kPasteLeave, kType, kTypeLeave, kStep, kCancel };

// The defaults describe a one-sided portrait sheet with one page, so a row's layout sets only what
// differs. Prepare spreads these values over the model image, the setup, pdMain and the DEVMODE.
struct Layout {
  SHORT orientation = 1;
  WORD pagesPerSheet = 1;
  WORD duplexFlags = 0;  // +64
  WORD duplexMode = 1;   // +66
  // Packed word: the low bits carry the edge number and bit 14 upwards a landscape sub-code. Edge
  // 4 with sub-code 1 is 512 + 4 + 16384 = 0x4204.
  WORD edge = 0;         // +902
  bool modelEdge = false;  // model header +210 bit 17
  BYTE pdlClass = 0;
};

// The table below fills this by position, so a field added or moved here shifts the values of each
// row.
struct Case {
  // Also the file name of the snapshot, so two rows must not share one; null takes no snapshot.
  const char* name;
  bool mm;
  WORD language;
  // Offsets above the smallest width, not widths: 0 stands for 5.0 mm or 0.20 inch. In millimetres
  // the offset is in 254ths, so 0.1 is 25.4 tenths, and 50 + 25.4 = 75.4 tenths is shown as 7.6,
  // the next tenth up.
  double stored1, stored2;
  Layout layout;
  Act act;
  int edit;          // the edit acted on
  // For kStep this is the start value entered before the spin moves; when empty, the steps start
  // from the stored width.
  std::u16string text;  // typed or pasted
  // The increment of one click, in tenths of a millimetre in the rows here, and the number of
  // clicks.
  int stepDelta, steps;
  // Expected
  std::u16string shown1, shown2;
  bool enabled1, enabled2;
  // String ids, not texts; the test resolves them through the printer data before it compares.
  UINT label1, label2;
  double saved1, saved2;  // after OK (the stored values again after Cancel)
};

constexpr UINT kPortraitLabels[2] = {6242, 6244};

class GutterDialogTest : public testing::Test {
 protected:
  // Order matters: the model bit must be in the image before Load hands it over, while the widths
  // and layout are written to pdMain and the DEVMODE that exist after it. A failed assertion
  // leaves only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
  void Prepare(dlgtest::Printer& p, const Case& c) {
    if (c.layout.modelEdge) p.HBits(210, {17});
    p.Setup().bPdlId = c.layout.pdlClass;
    p.pd.wLanguage = c.language;
    p.Setup().sUnits = c.mm ? 2 : 0;
    // With 1 the dialog takes its unit from sUnits; with 0 the language would decide, and the unit
    // of a row would no longer be its own choice.
    p.pd.SetDword("IsUserSetChange", 1);
    p.Load();
    PDMAIN* m = p.Main();
    ASSERT_NE(m, nullptr);
    m->Binding.dGutter = c.stored1;
    m->Binding.dGutterY = c.stored2;
    m->Nup.wPagesPerSheet = c.layout.pagesPerSheet;
    m->Duplex.wFlags = c.layout.duplexFlags;
    m->Duplex.wDuplex = c.layout.duplexMode;
    m->wFeedingEdge = c.layout.edge;
    p.pd.GetDevModeW()->dmOrientation = c.layout.orientation;
  }
  // An id without a text yields "S" and the number, so labels with different missing ids still
  // compare as different.
  std::u16string StringOf(dlgtest::Printer& p, UINT id) {
    WCHAR text[260] = {};
    p.pd.GetString(id, text, 260, nullptr, 0);
    return text;
  }
};

TEST_F(GutterDialogTest, ShowsTypesStepsEnablesAndSaves) {
  const Layout portrait{};
  Layout longEdge{};
  longEdge.duplexFlags = 1, longEdge.duplexMode = 2;
  Layout shortEdgeLandscape{};
  shortEdgeLandscape.orientation = 2, shortEdgeLandscape.duplexFlags = 2, shortEdgeLandscape.duplexMode = 3;
  // Orientation stays portrait here; compared with longEdge, only the page count differs, and the
  // expected open gutter moves from the first to the second.
  Layout twoUp{};
  twoUp.pagesPerSheet = 2, twoUp.duplexFlags = 1, twoUp.duplexMode = 2;
  Layout edgeRight{};
  edgeRight.modelEdge = true, edgeRight.edge = (1u << 9) | 3;  // portrait, edge 3: second gutter
  Layout edgeLandscape4{};
  edgeLandscape4.modelEdge = true, edgeLandscape4.orientation = 2,
  edgeLandscape4.edge = (1u << 9) | 4 | (1u << 14);  // landscape sub-code 1
  Layout fixedByEdge = edgeRight;
  fixedByEdge.edge = (1u << 9) | 4, fixedByEdge.pdlClass = 11;
  // 25.4 mm is 254 tenths; less the minimum of 50 that leaves 204 / 254, about 0.803.
  const double mmMaxSaved = (254.0 - 50.0) / 254.0;

  // Typed "12.5" is 125 tenths, saved as (125 - 50) / 254; in inches "0.25" is saved as 0.25 -
  // 0.20 = 0.05. Too large a value is cut to the maximum at once, but a typed "1" stays visible
  // until the focus leaves, since it may be the start of "12"; OK still saves it as 0. The comma
  // counts as decimal for German and French, while language 9 falls back to the minimum.
  const Case cases[] = {
      // Stored 0 and the maximum in both units.
      {"gutter-mm-zero", true, 9, 0, 0, portrait, Act::kNone, 0, u"", 0, 0, u"5.0", u"5.0", true, true, 6242, 6244, 0,
       0},
      {"gutter-mm-max", true, 9, mmMaxSaved, 0, portrait, Act::kNone, 0, u"", 0, 0, u"25.4", u"5.0", true, true, 6242,
       6244, mmMaxSaved, 0},
      {"gutter-in-zero", false, 0x0409, 0, 0, portrait, Act::kNone, 0, u"", 0, 0, u"0.20", u"0.20", true, true, 6242,
       6244, 0, 0},
      {"gutter-in-max", false, 0x0409, 0.8, 0, portrait, Act::kNone, 0, u"", 0, 0, u"1.00", u"0.20", true, true, 6242,
       6244, 0.8, 0},
      // An untouched width keeps its stored bytes (0.1 is shown 7.6 mm).
      {"gutter-mm-untouched", true, 9, 0.1, 0.1, portrait, Act::kNone, 0, u"", 0, 0, u"7.6", u"7.6", true, true, 6242,
       6244, 0.1, 0.1},
      // Typed millimetres.
      {nullptr, true, 9, 0, 0, portrait, Act::kPaste, kFirstEdit, u"12.5", 0, 0, u"12.5", u"5.0", true, true, 6242,
       6244, 75.0 / 254.0, 0},
      {nullptr, true, 9, 0, 0, portrait, Act::kPaste, kFirstEdit, u"1.25", 0, 0, u"5.0", u"5.0", true, true, 6242, 6244,
       0, 0},
      {nullptr, true, 9, 0.1, 0, portrait, Act::kPaste, kFirstEdit, u".25", 0, 0, u"5.0", u"5.0", true, true, 6242,
       6244, 0, 0},
      {nullptr, true, 9, 0, 0, portrait, Act::kType, kFirstEdit, u"1", 0, 0, u"1", u"5.0", true, true, 6242, 6244, 0,
       0},
      {nullptr, true, 9, 0.1, 0, portrait, Act::kTypeLeave, kFirstEdit, u"1", 0, 0, u"5.0", u"5.0", true, true, 6242,
       6244, 0, 0},
      {nullptr, true, 9, 0, 0, portrait, Act::kType, kFirstEdit, u"30", 0, 0, u"25.4", u"5.0", true, true, 6242, 6244,
       mmMaxSaved, 0},
      {"gutter-mm-german", true, 0x0407, 0, 0, portrait, Act::kPaste, kFirstEdit, u"12,5", 0, 0, u"12,5", u"5,0", true,
       true, 6242, 6244, 75.0 / 254.0, 0},
      {nullptr, true, 0x040c, 0, 0, portrait, Act::kPasteLeave, kFirstEdit, u"12,5", 0, 0, u"12.5", u"5.0", true, true,
       6242, 6244, 75.0 / 254.0, 0},
      {nullptr, true, 9, 0, 0, portrait, Act::kPaste, kFirstEdit, u"12,5", 0, 0, u"5.0", u"5.0", true, true, 6242, 6244,
       0, 0},
      // Typed inches.
      {nullptr, false, 0x0409, 0, 0, portrait, Act::kPaste, kFirstEdit, u"0.25", 0, 0, u"0.25", u"0.20", true, true,
       6242, 6244, 0.05, 0},
      {nullptr, false, 0x0409, 0, 0, portrait, Act::kPasteLeave, kFirstEdit, u".5", 0, 0, u"0.50", u"0.20", true, true,
       6242, 6244, 0.30, 0},
      {nullptr, false, 0x0409, 0.3, 0, portrait, Act::kPaste, kFirstEdit, u"0.1", 0, 0, u"0.20", u"0.20", true, true,
       6242, 6244, 0, 0},
      {nullptr, false, 0x0409, 0, 0, portrait, Act::kPaste, kFirstEdit, u"1.25", 0, 0, u"1.00", u"0.20", true, true,
       6242, 6244, 0.8, 0},
      // Steps: one click, and accelerated steps of 5 and 20.
      {nullptr, true, 9, 0, 0, portrait, Act::kStep, kFirstEdit, u"", 1, 2, u"5.2", u"5.0", true, true, 6242, 6244,
       2.0 / 254.0, 0},
      {nullptr, true, 9, 0, 0, portrait, Act::kStep, kFirstEdit, u"12.7", 5, 1, u"13.0", u"5.0", true, true, 6242, 6244,
       80.0 / 254.0, 0},
      {nullptr, true, 9, 0, 0, portrait, Act::kStep, kFirstEdit, u"12.5", 20, 1, u"15.0", u"5.0", true, true, 6242,
       6244, 100.0 / 254.0, 0},
      {nullptr, true, 9, 0, 0, portrait, Act::kStep, kSecondEdit, u"25.0", 5, 2, u"5.0", u"25.4", true, true, 6242,
       6244, 0, mmMaxSaved},
      // Enabling rows: long-edge duplex in portrait keeps the first gutter,
      // the second shows the minimum and saves 0.
      {"gutter-long-edge", true, 9, 0.1, 0.2, longEdge, Act::kNone, 0, u"", 0, 0, u"7.6", u"5.0", true, false, 6242,
       6244, 0.1, 0},
      {nullptr, true, 9, 0.1, 0.2, shortEdgeLandscape, Act::kNone, 0, u"", 0, 0, u"7.6", u"5.0", true, false, 6243,
       6245, 0.1, 0},
      // Two pages per sheet turn the sheet: landscape labels and rules.
      {"gutter-two-up", true, 9, 0.1, 0.2, twoUp, Act::kNone, 0, u"", 0, 0, u"5.0", u"10.1", false, true, 6243, 6245, 0,
       0.2},
      // The finishing edge.
      {"gutter-edge-right", true, 9, 0.1, 0.2, edgeRight, Act::kNone, 0, u"", 0, 0, u"5.0", u"10.1", false, true, 6346,
       6344, 0, 0.2},
      {nullptr, true, 9, 0.1, 0.2, edgeLandscape4, Act::kNone, 0, u"", 0, 0, u"5.0", u"10.1", false, true, 6348, 6350,
       0, 0.2},
      {"gutter-fixed-by-edge", true, 9, 0.1, 0.2, fixedByEdge, Act::kNone, 0, u"", 0, 0, u"5.0", u"5.0", false, false,
       6345, 6343, 0, 0},
      // Cancel writes nothing, whatever was typed.
      {nullptr, true, 9, 0.1, 0.2, portrait, Act::kCancel, kFirstEdit, u"20.0", 0, 0, u"20.0", u"10.1", true, true,
       6242, 6244, 0.1, 0.2},
  };
  (void)kPortraitLabels;
  // A new printer for each row keeps the widths saved by one dialog out of the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.name ? c.name : "") << " text " << zv::Utf16ToUtf8(c.text) << " mm "
                                    << c.mm << " lang " << c.language);
    dlgtest::Printer p;
    ASSERT_NO_FATAL_FAILURE(Prepare(p, c));
    const std::u16string label1 = StringOf(p, c.label1), label2 = StringOf(p, c.label2);
    ASSERT_FALSE(label1.empty());
    ASSERT_FALSE(label2.empty());
    std::u16string shown1, shown2, seenLabel1, seenLabel2;
    bool enabled1 = false, enabled2 = false;
    // Runs inside DoModal, so the script must exist before the dialog opens. It only records into
    // the outer variables; the checks follow once the dialog has closed.
    dlgtest::ModalScript script([&](HWND dlg) {
      switch (c.act) {
        case Act::kPaste:
        case Act::kCancel:
          dlgtest::PasteText(dlg, c.edit, c.text);
          break;
        case Act::kPasteLeave:
          dlgtest::PasteText(dlg, c.edit, c.text);
          dlgtest::LeaveEdit(dlg);
          break;
        case Act::kType:
          dlgtest::TypeText(dlg, c.edit, c.text);
          break;
        case Act::kTypeLeave:
          dlgtest::TypeText(dlg, c.edit, c.text);
          dlgtest::LeaveEdit(dlg);
          break;
        case Act::kStep: {
          // Leaving the edit settles the pasted value before the spin steps from it.
          if (!c.text.empty()) {
            dlgtest::PasteText(dlg, c.edit, c.text);
            dlgtest::LeaveEdit(dlg);
          }
          HWND spin = GetDlgItem(dlg, c.edit == kFirstEdit ? kFirstSpin : kSecondSpin);
          // A single entry at 0 seconds makes the increment hold from the first click. Increments
          // above 1 land on a multiple of ten: 127 + 5 = 132 gives 130, and 125 + 20 = 145 gives
          // 150.
          UDACCEL accel{0, static_cast<UINT>(c.stepDelta)};
          SendMessageW(spin, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
          zv::ui::StepUpDown(spin, c.steps);
          break;
        }
        case Act::kNone:
          break;
      }
      // Read before the click below, which closes the dialog and destroys its controls.
      shown1 = ItemText(dlg, kFirstEdit);
      shown2 = ItemText(dlg, kSecondEdit);
      // True needs both the edit and its spin enabled.
      enabled1 = dlgtest::Enabled(dlg, kFirstEdit) && dlgtest::Enabled(dlg, kFirstSpin);
      enabled2 = dlgtest::Enabled(dlg, kSecondEdit) && dlgtest::Enabled(dlg, kSecondSpin);
      seenLabel1 = ItemText(dlg, kFirstLabel);
      seenLabel2 = ItemText(dlg, kSecondLabel);
      if (c.name) dlgtest::Snapshot(dlg, c.name);
      zv::ui::Click(GetDlgItem(dlg, c.act == Act::kCancel ? IDCANCEL : IDOK));
    });
    AdvLayoutDlg2 dialog(c.mm ? kMmMax : kInMax, c.mm ? kMmMin : kInMin);
    const INT_PTR result = dialog.DoModal(script.Owner(), p.Main(), &p.sets, nullptr);
    // Without a run of the script the recorded texts would be empty and the checks below
    // meaningless.
    ASSERT_TRUE(script.Ran());
    EXPECT_EQ(script.Template(), kTemplate);
    EXPECT_EQ(result, c.act == Act::kCancel ? 0 : 1);
    EXPECT_EQ(zv::Utf16ToUtf8(shown1), zv::Utf16ToUtf8(c.shown1));
    EXPECT_EQ(zv::Utf16ToUtf8(shown2), zv::Utf16ToUtf8(c.shown2));
    EXPECT_EQ(enabled1, c.enabled1);
    EXPECT_EQ(enabled2, c.enabled2);
    EXPECT_EQ(zv::Utf16ToUtf8(seenLabel1), zv::Utf16ToUtf8(label1));
    EXPECT_EQ(zv::Utf16ToUtf8(seenLabel2), zv::Utf16ToUtf8(label2));
    // The tolerance is tight enough to catch a width recomputed from its text: 0.1 shown as 7.6
    // would come back as 26 / 254 = 0.1024.
    EXPECT_NEAR(p.Main()->Binding.dGutter, c.saved1, 1e-12);
    EXPECT_NEAR(p.Main()->Binding.dGutterY, c.saved2, 1e-12);
  }
}

// The check box: off sets pdMain +16 bit 17 on OK; Cancel leaves it.
TEST_F(GutterDialogTest, CheckBoxIsTheInverseOfBit17) {
  struct Row {
    bool storedOff;
    bool click;
    bool ok;
    bool expectOff;
  };
  // The last row clicks and then cancels, so the stored bit must survive the changed box.
  for (const Row& r : {Row{false, false, true, false}, Row{false, true, true, true}, Row{true, true, true, false},
                       Row{true, false, true, true}, Row{false, true, false, false}}) {
    dlgtest::Printer p;
    Case c{};
    c.mm = true, c.language = 9;
    ASSERT_NO_FATAL_FAILURE(Prepare(p, c));
    // Set after Prepare, because pdMain is there only once Load has run.
    if (r.storedOff) p.Main()->dwFlags |= kGutterOffBit;
    bool checkedAtOpen = false;
    dlgtest::ModalScript script([&](HWND dlg) {
      checkedAtOpen = dlgtest::Checked(dlg, kCheckBox);
      if (r.click) zv::ui::Click(GetDlgItem(dlg, kCheckBox));
      zv::ui::Click(GetDlgItem(dlg, r.ok ? IDOK : IDCANCEL));
    });
    AdvLayoutDlg2 dialog(kMmMax, kMmMin);
    dialog.DoModal(script.Owner(), p.Main(), &p.sets, nullptr);
    EXPECT_EQ(checkedAtOpen, !r.storedOff);
    EXPECT_EQ((p.Main()->dwFlags & kGutterOffBit) != 0, r.expectOff)
        << r.storedOff << r.click << r.ok;
  }
}

// Unit by "IsUserSetChange" (per user on a client), the right-to-left
// template, and the help of both help messages.
TEST_F(GutterDialogTest, UnitTemplateAndHelp) {
  // On a client userValue decides and printerValue is ignored; elsewhere it is the other way
  // round.
  struct Row {
    bool client;
    DWORD printerValue, userValue;
    SHORT setupUnit;
    WORD language;
    WORD expectUnit;
    UINT expectTemplate;
  };
  // Value 1 follows the setup unit, where 0 is inches and others, such as 5, count as millimetres.
  // Value 0 follows the language: 0x0409 gives inches even though the setup says 2.
  const Row rows[] = {
      {false, 1, 0, 0, 9, 0, kTemplate},        {false, 0, 0, 0, 9, 2, kTemplate},
      {false, 0, 0, 2, 0x0409, 0, kTemplate},   {true, 1, 0, 0, 9, 2, kTemplate},
      {true, 0, 1, 0, 9, 0, kTemplate},         {false, 1, 0, 5, 9, 2, kTemplate},
      {false, 0, 0, 0, 0x040d, 2, kTemplateRtl},
  };
  for (const Row& r : rows) {
    dlgtest::Printer p;
    // Set up without Prepare, which fixes "IsUserSetChange" at 1 and has no client case.
    p.pd.wLanguage = r.language;
    p.pd.bClient = r.client;
    p.pd.SetDword("IsUserSetChange", r.printerValue);
    p.pd.SetUserDword("IsUserSetChange", r.userValue);
    p.Setup().sUnits = r.setupUnit;
    p.Load();
    // Cleared per row, so that the counts below belong to this dialog alone.
    zv::ui::ClearCallLog();
    dlgtest::ModalScript script([&](HWND dlg) {
      HELPINFO help{};
      help.cbSize = sizeof(help);
      help.iCtrlId = kFirstEdit;
      help.hItemHandle = GetDlgItem(dlg, kFirstEdit);
      SendMessageW(dlg, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
      SendMessageW(dlg, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(dlg), 0);
      zv::ui::Click(GetDlgItem(dlg, IDCANCEL));
    });
    // The limits are passed in the unit the row expects; GetUnit below tells which one the dialog
    // settled on.
    AdvLayoutDlg2 dialog(r.expectUnit == 2 ? kMmMax : kInMax, r.expectUnit == 2 ? kMmMin : kInMin);
    dialog.DoModal(script.Owner(), p.Main(), &p.sets, nullptr);
    EXPECT_EQ(dialog.GetUnit(), r.expectUnit) << r.client << r.printerValue << r.userValue << r.setupUnit;
    EXPECT_EQ(script.Template(), r.expectTemplate);
    int big = 0, small = 0;
    for (const auto& call : zv::ui::ReadCallLog()) {
      // The separators around the number keep a longer one, such as 1989, from matching.
      if (call.name == "CallBigHelp" && call.args.find(", 989, ") != std::string::npos) ++big;
      if (call.name == "CallSmallHelp" && call.args.find(", 989, ") != std::string::npos) ++small;
    }
    EXPECT_EQ(big, 1);
    EXPECT_EQ(small, 1);
  }
}

}  // namespace
