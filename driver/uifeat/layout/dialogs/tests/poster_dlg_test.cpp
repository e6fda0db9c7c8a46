// The poster settings dialog over a poster block of the test, driven through
// the test driver: the overlap shown in both units and languages, typed and
// stepped overlaps, the marks by poster mode and raster mode, what OK writes
// to the block and that Cancel writes nothing; the picture's tooltip; help.
#include "layout/dialogs/poster_dlg.h"

#include <gtest/gtest.h>

#include <string>

#include "layout_dialog_fixture.h"
#include "platform/commctrl_tooltip.h"
#include "platform/commctrl_updown.h"
#include "platform/ui_calllog.h"

namespace {

using namespace zv::uifeat::poster;
using dlgtest::ItemText;

// How a script acts on the overlap edit. kType leaves the caret in the edit, so the text stays as
// typed; kTypeLeave and kStep move out of it, which makes the dialog rewrite the value. kCancel
// pastes a text and then closes with Cancel.
enum class Act { kNone, kType, kTypeLeave, kPaste, kStep, kCancel };

struct Case {
  const char* name;
  bool mm;          // unit chosen (IsUserSetChange 1) as millimetres, else inches
  WORD language;
  // Stored widths are whole thousandths, while the edit shows tenths of a millimetre or hundredths
  // of an inch, so a round trip through the text loses digits: 100 is 2.54 mm, shown as 2.5, and
  // 2.5 mm typed afresh is saved as 98. The rows tell an untouched value from a rewritten one by
  // this difference.
  DWORD stored;     // +296, thousandths of an inch
  Act act;
  std::u16string text;
  // Used by kStep alone: the sign gives the direction and the magnitude becomes the spin control's
  // increment.
  int stepDelta;
  std::u16string shown;  // the edit when the script ends
  DWORD saved;           // +296 after OK (the stored value after Cancel)
};

// A 2 by 2 poster with the overlap switched on, so the edit can take input from the start. All
// that is not set here is zero, which leaves both marks off and the overlap at 0 until a test
// fills them in.
PosterBlock MakeBlock() {
  PosterBlock b{};
  b.header = PrivateBlockHeader{kPrivateBlockSignature, 50000, 0, kPrivateBlockVersion, 0, sizeof(PosterBlock)};
  b.bOverlap = 1;
  b.dwTiling = 0x00020002u;
  return b;
}

TEST(PosterDialogTest, OverlapShownTypedSteppedAndSaved) {
  // Saved millimetre values are cut down, not rounded: 30.4 mm is 1196.85 thousandths and gives
  // 1196, 0.4 mm is 15.7 and gives 15. For 3.45 the cut to tenths comes first: 3.4 mm gives 133,
  // where 3.45 mm would have given 135.
  const Case cases[] = {
      // 1196 thousandths: 30.4 mm (30,4 in German), 1.20 in; an untouched
      // overlap keeps its stored width.
      {"poster-mm", true, 0x0409, 1196, Act::kNone, u"", 0, u"30.4", 1196},
      {"poster-mm-german", true, 0x0407, 1196, Act::kNone, u"", 0, u"30,4", 1196},
      {"poster-inch", false, 0x0409, 1196, Act::kNone, u"", 0, u"1.20", 1196},
      {nullptr, true, 0x0409, 0, Act::kNone, u"", 0, u"0.0", 0},
      {nullptr, false, 0x0409, 0, Act::kNone, u"", 0, u"0.00", 0},
      // Typing: 40 mm clamps at once to 30.4; 5 in to 1.20.
      {nullptr, true, 0x0409, 0, Act::kType, u"40", 0, u"30.4", 1196},
      {nullptr, false, 0x0409, 0, Act::kType, u"5", 0, u"1.20", 1200},
      // 3.45 mm is 3.4 mm: kept while typing, rewritten on leaving.
      {nullptr, true, 0x0409, 0, Act::kType, u"3.45", 0, u"3.45", 133},
      {nullptr, true, 0x0409, 0, Act::kTypeLeave, u"3.45", 0, u"3.4", 133},
      // A comma in a language of the reading list; refused in English.
      {nullptr, true, 0x0407, 0, Act::kPaste, u"2,5", 0, u"2,5", 98},
      {nullptr, true, 0x0407, 0, Act::kPaste, u"2.5", 0, u"2.5", 98},
      {nullptr, true, 0x0409, 100, Act::kPaste, u"2,5", 0, u"2.5", 100},
      // A lone minus waits while typing; leaving rewrites the value.
      {nullptr, true, 0x0409, 100, Act::kType, u"-", 0, u"-", 100},
      {nullptr, true, 0x0409, 100, Act::kTypeLeave, u"-", 0, u"2.5", 100},
      {nullptr, true, 0x0409, 100, Act::kPaste, u"-5", 0, u"0.0", 0},
      {nullptr, false, 0x0409, 100, Act::kPaste, u"1.2.", 0, u"0.10", 100},
      // Steps: 5 from 3 gives 10, 1 from 3 gives 4, never below 0 or above
      // the maximum.
      {nullptr, true, 0x0409, 0, Act::kStep, u"0.3", 5, u"1.0", 39},
      {nullptr, true, 0x0409, 0, Act::kStep, u"0.3", 1, u"0.4", 15},
      {nullptr, true, 0x0409, 0, Act::kStep, u"0.0", -5, u"0.0", 0},
      {nullptr, false, 0x0409, 0, Act::kStep, u"1.18", 20, u"1.20", 1200},
      // Cancel writes nothing.
      {nullptr, true, 0x0409, 1196, Act::kCancel, u"12.0", 0, u"12.0", 1196},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.name ? c.name : "") << " text " << zv::Utf16ToUtf8(c.text) << " mm "
                                    << c.mm << " lang 0x" << std::hex << c.language);
    dlgtest::Printer p;
    p.pd.wLanguage = c.language;
    // Unit 2 is millimetres and 0 is inches. Unit and language vary separately in the rows, since
    // the language decides the decimal sign even when the unit is the user's choice.
    p.Setup().sUnits = c.mm ? 2 : 0;
    p.pd.SetDword("IsUserSetChange", 1);
    p.Load();
    // A new block for each row, so a width saved by one row cannot become the starting width of
    // the next.
    PosterBlock block = MakeBlock();
    block.dwOverlap = c.stored;
    std::u16string shown;
    // The lambda runs while DoModal is on the stack and works on the loop's locals by reference.
    // What it reads from the controls must be copied into such locals, because the checks come
    // after the dialog has closed.
    dlgtest::ModalScript script([&](HWND dlg) {
      switch (c.act) {
        case Act::kType:
          dlgtest::TypeText(dlg, kOverlapEdit, c.text);
          break;
        case Act::kTypeLeave:
          dlgtest::TypeText(dlg, kOverlapEdit, c.text);
          dlgtest::LeaveEdit(dlg);
          break;
        case Act::kPaste:
        case Act::kCancel:
          dlgtest::PasteText(dlg, kOverlapEdit, c.text);
          break;
        case Act::kStep: {
          dlgtest::PasteText(dlg, kOverlapEdit, c.text);
          // Leaving the edit settles the pasted text before the step, so the spin control starts
          // from a finished value.
          dlgtest::LeaveEdit(dlg);
          HWND spin = GetDlgItem(dlg, kOverlapSpin);
          // One acceleration entry valid from second 0 fixes the increment, so a single step moves
          // by the row's amount: -5 becomes an increment of 5 stepped once in direction -1.
          UDACCEL accel{0, static_cast<UINT>(c.stepDelta < 0 ? -c.stepDelta : c.stepDelta)};
          SendMessageW(spin, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
          zv::ui::StepUpDown(spin, c.stepDelta < 0 ? -1 : 1);
          break;
        }
        case Act::kNone:
          break;
      }
      // Read before the button is clicked: the rows with 3.45 and the lone minus expect the raw
      // text, which differs from the value that OK saves.
      shown = ItemText(dlg, kOverlapEdit);
      if (c.name) dlgtest::Snapshot(dlg, c.name);
      zv::ui::Click(GetDlgItem(dlg, c.act == Act::kCancel ? IDCANCEL : IDOK));
    });
    CAdvPosterDlg dialog(&block);
    const INT_PTR result = dialog.DoModal(script.Owner(), p.Main(), &p.sets, nullptr);
    // If the script had not run, the shown text would be empty and the checks below would mislead.
    // ASSERT leaves the whole test, so the remaining rows are not tried either.
    ASSERT_TRUE(script.Ran());
    EXPECT_EQ(script.Template(), kTemplate);
    // DoModal gives 1 for OK and 0 for Cancel; the Cancel row also has to find its stored 1196
    // unchanged although 12.0 stood in the edit.
    EXPECT_EQ(result, c.act == Act::kCancel ? 0 : 1);
    EXPECT_EQ(zv::Utf16ToUtf8(shown), zv::Utf16ToUtf8(c.shown));
    EXPECT_EQ(block.dwOverlap, c.saved);
  }
}

TEST(PosterDialogTest, MarksByPosterModeAndRasterMode) {
  struct Row {
    const char* name;
    WORD mode;
    bool raster;
    bool bit31;
    // Stored values are kept apart from the shown ones because the two can differ: in poster mode
    // 1 a stored crop of 0 is shown checked and still saved as 0, and a stored assembly of 1 is
    // shown unchecked and still saved as 1.
    DWORD crop, assembly;  // stored
    bool clickCrop;
    // Expected
    bool cropChecked, cropEnabled, assemblyChecked, assemblyEnabled, assemblyShown;
    // True when the assembly row is hidden and the controls below close the gap, which takes both
    // raster mode and bit 31.
    bool buttonsMovedUp;
    DWORD savedCrop, savedAssembly;
  };
  const Row rows[] = {
      {nullptr, 0, false, false, 1, 1, true, false, true, true, true, true, false, 0, 1},
      // Poster mode 1: crop marks always, assembly marks never; the block keeps its values.
      {"poster-mode-1", 1, false, false, 0, 1, false, true, false, false, false, true, false, 0, 1},
      // Raster mode: no assembly marks; OK writes 0.
      {"poster-raster", 0, true, false, 0, 1, false, false, true, false, false, true, false, 0, 0},
      {"poster-raster-hidden", 0, true, true, 0, 1, false, false, true, false, false, false, true, 0, 0},
      // Bit 31 alone changes nothing.
      {nullptr, 0, false, true, 0, 1, false, false, true, true, true, true, false, 0, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " raster " << r.raster << " bit31 " << r.bit31);
    dlgtest::Printer p;
    // Header bits and setup flags are put in place before Load, and the dialog is opened after it.
    if (r.bit31) p.HBits(206, {31});
    p.Setup().dwRasterFlags = r.raster ? 1 : 0;
    p.Load();
    PosterBlock block = MakeBlock();
    block.wPrintFormat = r.mode;
    block.bCropMarks = r.crop;
    block.bAssemblyMarks = r.assembly;
    bool cropChecked = false, cropEnabled = false, assemblyChecked = false, assemblyEnabled = false,
         assemblyShown = false;
    LONG okTop = 0, okTopInTemplate = 0, dialogHeight = 0, templateHeight = 0;
    dlgtest::ModalScript script([&](HWND dlg) {
      // Clicked before the states are read, so the first row sees the result of the click: a
      // stored 1 becomes unchecked and is saved as 0.
      if (r.clickCrop) zv::ui::Click(GetDlgItem(dlg, kCropMarksBox));
      cropChecked = dlgtest::Checked(dlg, kCropMarksBox);
      cropEnabled = dlgtest::Enabled(dlg, kCropMarksBox);
      assemblyChecked = dlgtest::Checked(dlg, kAssemblyMarksBox);
      assemblyEnabled = dlgtest::Enabled(dlg, kAssemblyMarksBox);
      // IsWindowVisible also asks about the parents, so a true result needs the dialog itself to
      // be on the screen at this moment.
      assemblyShown = IsWindowVisible(GetDlgItem(dlg, kAssemblyMarksBox)) != FALSE;
      RECT ok = zv::ui::WindowRect(GetDlgItem(dlg, IDOK)), crop = zv::ui::WindowRect(GetDlgItem(dlg, kCropMarksBox)),
           assembly = zv::ui::WindowRect(GetDlgItem(dlg, kAssemblyMarksBox)), self = zv::ui::WindowRect(dlg);
      // Window rectangles are in screen coordinates; taking off the dialog's own top makes the
      // value comparable with that of a second dialog that may open elsewhere.
      okTop = ok.top - self.top;
      dialogHeight = self.bottom - self.top;
      // Where OK would be without the move, from the template's rows.
      const LONG row = assembly.top - crop.top;
      // Undoes the expected move. With a row of, say, 20 pixels, an OK found at 180 counts as 200,
      // which must equal its place in the dialog that has no move.
      okTopInTemplate = okTop + (r.buttonsMovedUp ? row : 0);
      templateHeight = dialogHeight + (r.buttonsMovedUp ? row : 0);
      if (r.name) dlgtest::Snapshot(dlg, r.name);
      zv::ui::Click(GetDlgItem(dlg, IDOK));
    });
    CAdvPosterDlg dialog(&block);
    dialog.DoModal(script.Owner(), p.Main(), &p.sets, nullptr);
    EXPECT_EQ(cropChecked, r.cropChecked);
    EXPECT_EQ(cropEnabled, r.cropEnabled);
    EXPECT_EQ(assemblyChecked, r.assemblyChecked);
    EXPECT_EQ(assemblyEnabled, r.assemblyEnabled);
    EXPECT_EQ(assemblyShown, r.assemblyShown);
    EXPECT_EQ(block.bCropMarks, r.savedCrop);
    EXPECT_EQ(block.bAssemblyMarks, r.savedAssembly);
    // The rows below are checked against a dialog without the move.
    dlgtest::Printer plain;
    // Neither raster mode nor bit 31 is set here, so this dialog keeps all its rows and serves as
    // the measure.
    plain.Load();
    PosterBlock other = MakeBlock();
    LONG plainOkTop = 0, plainHeight = 0;
    dlgtest::ModalScript plainScript([&](HWND dlg) {
      RECT ok = zv::ui::WindowRect(GetDlgItem(dlg, IDOK)), self = zv::ui::WindowRect(dlg);
      plainOkTop = ok.top - self.top;
      plainHeight = self.bottom - self.top;
    });
    CAdvPosterDlg plainDialog(&other);
    plainDialog.DoModal(plainScript.Owner(), plain.Main(), &plain.sets, nullptr);
    EXPECT_EQ(okTopInTemplate, plainOkTop);
    EXPECT_EQ(templateHeight, plainHeight);
    // The two checks above would also pass if the row distance came out as 0 and nothing had
    // moved; this one demands a real shift.
    if (r.buttonsMovedUp) {
      EXPECT_LT(okTop, plainOkTop);
    }
  }
}

TEST(PosterDialogTest, OverlapBoxTogglesTheEditAndCancelKeepsTheBlock) {
  dlgtest::Printer p;
  p.Load();
  PosterBlock block = MakeBlock();
  block.bOverlap = 0;
  // Starts at 1 so that the click on the crop box leaves a change for Cancel to drop; the overlap
  // box likewise goes from 0 to 1.
  block.bCropMarks = 1;
  const PosterBlock before = block;
  // Both start at the opposite of what is expected, so a script that does not run fails the test.
  bool enabledBefore = true, enabledAfter = false;
  dlgtest::ModalScript script([&](HWND dlg) {
    // Joined with "or", so a single enabled control is enough to fail; the reading after the click
    // uses "and" for the same reason.
    enabledBefore = dlgtest::Enabled(dlg, kOverlapEdit) || dlgtest::Enabled(dlg, kOverlapSpin);
    zv::ui::Click(GetDlgItem(dlg, kOverlapBox));
    enabledAfter = dlgtest::Enabled(dlg, kOverlapEdit) && dlgtest::Enabled(dlg, kOverlapSpin) &&
                   dlgtest::Enabled(dlg, kRangeLabel);
    zv::ui::Click(GetDlgItem(dlg, kCropMarksBox));
    zv::ui::Click(GetDlgItem(dlg, IDCANCEL));
  });
  CAdvPosterDlg dialog(&block);
  EXPECT_EQ(dialog.DoModal(script.Owner(), p.Main(), &p.sets, nullptr), 0);
  EXPECT_FALSE(enabledBefore);
  EXPECT_TRUE(enabledAfter);
  // Compares the whole block, so a write to any field is noticed, not just to the two that were
  // clicked.
  EXPECT_EQ(std::memcmp(&block, &before, sizeof block), 0);
}

TEST(PosterDialogTest, PictureTipRangeLabelTemplateAndHelp) {
  struct Row {
    WORD language;
    bool userUnit;  // IsUserSetChange 1 with millimetres
    WORD unit;
    // The right-to-left template is expected for Arabic (0x0401), the ordinary one for the other
    // languages.
    UINT templ;
    UINT range;
    // Thai (0x041e) gets a wider tip, 300 against 200.
    INT tipWidth;
  };
  const Row rows[] = {
      {0x0409, false, 0, kTemplate, 1372, 200},
      {0x0407, false, 2, kTemplate, 1373, 200},
      {0x0409, true, 2, kTemplate, 1373, 200},
      {0x041e, false, 2, kTemplate, 1373, 300},
      {0x0401, false, 2, kTemplateRtl, 1373, 200},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "language 0x" << std::hex << r.language);
    dlgtest::Printer p;
    p.pd.wLanguage = r.language;
    // Without the user's choice the unit follows the language: 0 for US English, 2 for German. The
    // third row sets millimetres over US English and must get 2 and the range text 1373.
    if (r.userUnit) {
      p.pd.SetDword("IsUserSetChange", 1);
      p.Setup().sUnits = 2;
    }
    p.Load();
    PosterBlock block = MakeBlock();
    // The help calls are counted from the log at the end of the row, so calls made for earlier
    // rows have to be gone.
    zv::ui::ClearCallLog();
    std::u16string range, tipText;
    COLORREF background = 0, text = 0;
    LRESULT delay = 0, width = 0;
    dlgtest::ModalScript script([&](HWND dlg) {
      range = ItemText(dlg, kRangeLabel);
      HWND picture = GetDlgItem(dlg, kPicture);
      zv::ui::Hover(picture, POINT{10, 10});
      // Relies on the dialog keeping its object pointer in GWLP_USERDATA. If it is null, the tip
      // values stay 0 and empty and the checks after the dialog fail.
      auto* self = reinterpret_cast<CAdvPosterDlg*>(GetWindowLongPtrW(dlg, GWLP_USERDATA));
      HWND tip = self ? self->GetToolTipWindow() : nullptr;
      if (tip) {
        background = static_cast<COLORREF>(SendMessageW(tip, TTM_GETTIPBKCOLOR, 0, 0));
        text = static_cast<COLORREF>(SendMessageW(tip, TTM_GETTIPTEXTCOLOR, 0, 0));
        delay = SendMessageW(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0);
        width = SendMessageW(tip, TTM_GETMAXTIPWIDTH, 0, 0);
        WCHAR buffer[260] = {};
        TOOLINFOW ti{};
        ti.cbSize = sizeof(ti);
        ti.hwnd = dlg;
        // The tooltip finds a tool by the owner window and this id together. Here the id is the
        // picture's window handle, not its control number, and must match the way the tool was
        // registered.
        ti.uId = reinterpret_cast<UINT_PTR>(picture);
        ti.lpszText = buffer;
        // 260 is the room in the buffer in characters, with the closing null included.
        SendMessageW(tip, TTM_GETTEXTW, 260, reinterpret_cast<LPARAM>(&ti));
        tipText = buffer;
      }
      HELPINFO help{};
      help.cbSize = sizeof(help);
      help.iCtrlId = kOverlapEdit;
      help.hItemHandle = GetDlgItem(dlg, kOverlapEdit);
      // The F1 message and the context menu message below must together give exactly one big and
      // one small help call.
      SendMessageW(dlg, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
      SendMessageW(dlg, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(dlg), 0);
    });
    CAdvPosterDlg dialog(&block);
    dialog.DoModal(script.Owner(), p.Main(), &p.sets, nullptr);
    EXPECT_EQ(script.Template(), r.templ);
    EXPECT_EQ(dialog.GetUnit(), r.unit);
    EXPECT_EQ(zv::Utf16ToUtf8(range), zv::Utf16ToUtf8(dlgtest::DialogPrinterData::EnglishTexts().at(r.range)));
    EXPECT_EQ(zv::Utf16ToUtf8(tipText), "Poster");
    EXPECT_EQ(background, RGB(190, 230, 253));
    EXPECT_EQ(text, RGB(55, 50, 17));
    EXPECT_EQ(delay, 2000);
    EXPECT_EQ(width, r.tipWidth);
    int big = 0, small = 0;
    for (const auto& call : zv::ui::ReadCallLog()) {
      // The commas and spaces belong to the search text, so 1079 counts only as a whole argument
      // and not as part of a longer number.
      if (call.name == "CallBigHelp" && call.args.find(", 1079, ") != std::string::npos) ++big;
      if (call.name == "CallSmallHelp" && call.args.find(", 1079, ") != std::string::npos) ++small;
    }
    EXPECT_EQ(big, 1);
    EXPECT_EQ(small, 1);
  }
}

}  // namespace
