// The punch-position dialog: the position shown for the code it opens with,
// the positioned code of the same hole count written on OK with the punch
// flags kept, and nothing written after Cancel or for a code without holes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "finishing/punch_position_dlg.h"
#include "finishing/tests/fin_fixture.h"
#include "layout/dialogs/tests/layout_dialog_fixture.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser_controls.h"

namespace {

using namespace finishing;

// Codes 2, 3 and 4 stand for a bare hole count, and each count owns three consecutive positioned
// codes: 5 to 7, 8 to 10 and 11 to 13. Every code of one count must therefore give the same three
// results, whichever position it starts from.
TEST(PunchPositionCodes, PositionsByHoleCount) {
  struct Row {
    INT code;
    INT position;    // shown when the dialog opens
    INT at[3];       // the code written for each position
  };
  // Codes 0, 1, 14 and 0x3FFF belong to no such group. They still open at position 0, but each
  // position answers -1, which is how the dialog learns that it has nothing to write.
  const Row rows[] = {
      {2, 0, {5, 6, 7}},     {5, 0, {5, 6, 7}},     {6, 1, {5, 6, 7}},    {7, 2, {5, 6, 7}},
      {3, 0, {8, 9, 10}},    {9, 1, {8, 9, 10}},    {10, 2, {8, 9, 10}},  {4, 0, {11, 12, 13}},
      {12, 1, {11, 12, 13}}, {13, 2, {11, 12, 13}}, {0, 0, {-1, -1, -1}}, {1, 0, {-1, -1, -1}},
      {14, 0, {-1, -1, -1}}, {0x3FFF, 0, {-1, -1, -1}},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(PunchPositionOfCode(r.code), r.position) << r.code;
    for (INT p = 0; p < 3; ++p) EXPECT_EQ(PunchCodeAtPosition(r.code, p), r.at[p]) << r.code << " at " << p;
  }
}

TEST(PunchPositionDialog, OkWritesThePositionOfTheHoleCountCancelNothing) {
  enum class End { kOk, kCancel, kClose };
  struct Case {
    const char* what;
    WORD wPunch;
    INT click;  // 0: none
    End end;
    INT checked;  // radio checked when it opened
    // The whole word is compared, flags included, so a result that loses the upper bits fails even
    // when its code is right.
    WORD wPunchAfter;
    INT_PTR result;
    const char* snapshot;
  };
  // In the case 0xC00A the code is 10, the third of the three-hole codes, so the dialog opens on
  // upper. Choosing left gives code 8, and with the two top bits put back the word becomes 0xC008.
  const Case cases[] = {
      {"two holes without a position, upper", 2, kPunchPositionUpper, End::kOk, kPunchPositionLeft, 7, IDOK,
       "punch-position"},
      {"code 12 opens on the right, left chosen", 12, kPunchPositionLeft, End::kOk, kPunchPositionRight, 11, IDOK,
       nullptr},
      {"code 9, upper, then Cancel", 9, kPunchPositionUpper, End::kCancel, kPunchPositionRight, 9, 0, nullptr},
      {"code 9, upper, then the close box", 9, kPunchPositionUpper, End::kClose, kPunchPositionRight, 9, 0,
       nullptr},
      {"code 0 has no holes: OK writes nothing", 0, kPunchPositionRight, End::kOk, kPunchPositionLeft, 0, IDOK,
       nullptr},
      {"code 1", 1, kPunchPositionUpper, End::kOk, kPunchPositionLeft, 1, IDOK, nullptr},
      {"punching on keeps its flags", 0xC00A, kPunchPositionLeft, End::kOk, kPunchPositionUpper, 0xC008, IDOK,
       nullptr},
      {"OK without a click keeps the shown position", 0x4006, 0, End::kOk, kPunchPositionRight, 0x4006, IDOK,
       nullptr},
  };
  for (const Case& c : cases) {
    dlgtest::Printer p;
    p.Load();
    ASSERT_NE(p.Main(), nullptr);
    p.Main()->Punch.wPunch = c.wPunch;
    // Stays 0 when no radio is checked and becomes -1 when more than one is, so both faults differ
    // from any expected control id.
    INT checked = 0;
    std::string caption;
    WORD before = 0;
    dlgtest::ModalScript script([&](HWND dlg) {
      for (INT id : {kPunchPositionLeft, kPunchPositionRight, kPunchPositionUpper})
        if (IsDlgButtonChecked(dlg, id) == BST_CHECKED) checked = checked ? -1 : id;
      WCHAR text[64] = {};
      GetWindowTextW(dlg, text, 64);
      caption = zv::Utf16ToUtf8(text);
      if (c.click) zv::ui::Click(GetDlgItem(dlg, c.click));
      // Read after the click but before the closing message, the one moment at which an early
      // write by the radio handler would show.
      before = p.Main()->Punch.wPunch;
      if (c.snapshot) fintest::DialogSnapshot(dlg, c.snapshot);
      if (c.end == End::kClose) SendMessageW(dlg, WM_CLOSE, 0, 0);
      else zv::ui::Click(GetDlgItem(dlg, c.end == End::kOk ? IDOK : IDCANCEL));
    });
    // The constructor takes the code alone: the mask turns 0xC00A into 10.
    StaplePosDlg dialog(c.wPunch & 0x3FFF);
    const INT_PTR result = dialog.DoModal(script.Owner(), p.Main(), &p.sets, nullptr);
    ASSERT_TRUE(script.Ran()) << c.what;
    EXPECT_EQ(script.Template(), kPunchPositionTemplate) << c.what;
    EXPECT_EQ(caption, "Punch Position") << c.what;
    EXPECT_EQ(checked, c.checked) << c.what;
    EXPECT_EQ(before, c.wPunch) << c.what << ": a click writes nothing before the dialog closes";
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(p.Main()->Punch.wPunch, c.wPunchAfter) << c.what;
  }
}

TEST(PunchPositionDialog, OpensFromThePageOnlyWhileItsButtonIsOffered) {
  // Shared by both halves: it has to be still false after the first click and true after the
  // second.
  bool bRan = false;
  {
    // Without extended finishing there is no punch position: the button is
    // neither shown nor usable.
    fintest::World w;
    ASSERT_TRUE(w.Open());
    w.Main()->Punch.wPunch = 0x8003;  // punching on, three holes
    dlgtest::ModalScript script([&](HWND dlg) {
      bRan = true;
      zv::ui::Click(GetDlgItem(dlg, IDOK));
    });
    ASSERT_FALSE(w.Enabled(kPunchPositionFrame));
    w.Click(kPunchPositionFrame);
    EXPECT_FALSE(bRan);
    EXPECT_EQ(w.Main()->Punch.wPunch, 0x8003);
  }
  // A model of class 3 (extended finishing) with a unit of two and three
  // holes: punching on offers the button.
  fintest::World w;
  // The model's values and the output bin are set before Open, so the page starts out with them.
  w.pd.SetHeaderWord(184, 3);
  w.pd.SetRecordField<WORD>(16, 1, 16, 2);
  w.Main()->wOutputBin = 2;
  ASSERT_TRUE(w.Open());
  w.Click(kPunchRadio3);
  // Choosing three holes on the page already stores the positioned code 8, not the bare count 3.
  // The dialog then moves it to 9, hence 0x8009 below.
  ASSERT_EQ(w.Main()->Punch.wPunch & (kPunchOn | kPunchCodeMask), kPunchOn | 8);
  ASSERT_TRUE(w.Enabled(kPunchPositionFrame));
  dlgtest::ModalScript script([&](HWND dlg) {
    bRan = true;
    zv::ui::Click(GetDlgItem(dlg, kPunchPositionRight));
    zv::ui::Click(GetDlgItem(dlg, IDOK));
  });
  w.Click(kPunchPositionFrame);
  EXPECT_TRUE(bRan);
  EXPECT_EQ(script.Template(), kPunchPositionTemplate);
  EXPECT_EQ(w.Main()->Punch.wPunch & (kPunchOn | kPunchCodeMask), 0x8009) << "three holes on the right, punching still on";
  EXPECT_TRUE(w.Checked(kPunchRadio3));
}

}  // namespace
