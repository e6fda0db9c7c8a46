// The punch-unit dialog: the stored kind brought to the choices offered,
// the kind written on OK only, the closing message by option kind, and the
// Device page's opener table.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "finishing/dialogs/tests/dialogs_fixture.h"
#include "uifeat/punch_dlg.h"

namespace {

using namespace punchunit;

// Kind 9 is the one opening row with kind3 false; 13, 42 and 25 open with it true. The other four
// kinds must be refused, 0 included.
TEST(PunchUnitDialog, OpenerTable) {
  struct Row {
    WORD kind;
    bool opens;
    WORD optionKind;
    bool kind3;
  };
  const Row rows[] = {{9, true, 9, false},   {13, true, 13, true}, {42, true, 42, true}, {25, true, 25, true},
                      {21, false, 0, false}, {0, false, 0, false}, {1, false, 0, false}, {14, false, 0, false}};
  for (const Row& r : rows) {
    WORD optionKind = 0;
    bool kind3 = false;
    EXPECT_EQ(OpenerFor(r.kind, &optionKind, &kind3), r.opens) << r.kind;
    // For a refused kind only the return value is checked; what the two outputs then hold is left
    // open.
    if (!r.opens) continue;
    EXPECT_EQ(optionKind, r.optionKind) << r.kind;
    EXPECT_EQ(kind3, r.kind3) << r.kind;
  }
}

// Each case stores a kind, runs the dialog with a scripted user and compares what it showed,
// stored, returned and said on closing. The message belongs to the option kind and not to the
// button, so Cancel and the close box expect one too.
TEST(PunchUnitDialog, KindsMessagesAndWhatOkWrites) {
  enum class End { kOk, kCancel, kClose };
  struct Case {
    const char* what;
    WORD optionKind;
    bool kind3;
    WORD stored;
    WORD firstOptionCode;  // 0: the model has no option of kind 13 or 42
    INT click;             // 0: none
    End end;
    INT checked;           // radio checked when it opened (0: none)
    // Opening may already change the stored kind: without kind3 a stored 3 becomes 1, and a 4
    // becomes 1 even with it, while 2 stays under kind3 and an unknown 7 is kept.
    WORD storedWhileOpen;  // the setup's kind while the dialog is up
    const char16_t* fourthText;
    WORD after;
    UINT message;  // string id of the closing message (0: none)
    INT_PTR result;
    const char* snapshot;
  };
  // The four-hole radio has no fixed value: OK stores 3 for it when kind3 is true and 4 when it is
  // false.
  const Case cases[] = {
      {"kind 9, stored 3 shows two holes", 9, false, 3, 0, 0, End::kCancel, kRadioTwo, 1, u"&Four-Hole Punch", 1,
       1965, 0, "dialog-punch-unit"},
      {"kind 13, stored 4, four chosen stores 3", 13, true, 4, 0, kRadioFour, End::kOk, kRadioTwo, 1,
       u"Two-/&Four-Hole Punch", 3, 1963, IDOK, nullptr},
      {"kind 9, four chosen stores 4", 9, false, 1, 0, kRadioFour, End::kOk, kRadioTwo, 1, u"&Four-Hole Punch", 4,
       1965, IDOK, nullptr},
      {"kind 42, first option code 1061", 42, true, 2, 1061, kRadioNone, End::kOk, kRadioTwoThree, 2,
       u"Two-/&Four-Hole Punch", 0, 1952, IDOK, nullptr},
      {"kind 42, another code", 42, true, 2, 1062, 0, End::kOk, kRadioTwoThree, 2, u"Two-/&Four-Hole Punch", 2, 1963,
       IDOK, nullptr},
      {"kind 25, Cancel stores nothing", 25, true, 2, 0, kRadioTwo, End::kCancel, kRadioTwoThree, 2,
       u"Two-/&Four-Hole Punch", 2, 1964, 0, nullptr},
      {"kind 25, the close box", 25, true, 0, 0, kRadioTwo, End::kClose, kRadioNone, 0, u"Two-/&Four-Hole Punch", 0,
       1964, 0, nullptr},
      {"a kind outside 0-4 checks none and OK keeps it", 13, true, 7, 0, 0, End::kOk, 0, 7,
       u"Two-/&Four-Hole Punch", 7, 1963, IDOK, nullptr},
      {"another option kind shows no message", 21, true, 1, 0, kRadioTwoThree, End::kOk, kRadioTwo, 1,
       u"Two-/&Four-Hole Punch", 2, 0, IDOK, nullptr},
  };
  for (const Case& c : cases) {
    dlgtest::Printer p;
    // The records before and after the kind 13 one both carry 1061. In the case with 1062 the
    // expected message is 1963, so a dialog that read either neighbour would show 1952 and fail.
    if (c.firstOptionCode) {
      // A memory option first, then the finisher option the message reads.
      const size_t other = p.Add(2, 0, MD_DEVICE_OPTION_SIZE);
      p.R<WORD>(other, 12, 5);
      p.R<WORD>(other, 14, 1061);
      const size_t finisher = p.Add(2, 1, MD_DEVICE_OPTION_SIZE);
      p.R<WORD>(finisher, 12, 13);
      p.R<WORD>(finisher, 14, c.firstOptionCode);
      const size_t second = p.Add(2, 2, MD_DEVICE_OPTION_SIZE);
      p.R<WORD>(second, 12, 42);
      p.R<WORD>(second, 14, 1061);
    }
    p.Load();
    p.Setup().wFinisherType = c.stored;
    zv::msgbox::Clear();
    zv::msgbox::ScriptAnswers({IDOK});
    INT checked = 0;
    // No case expects 0xFFFF, so the start value cannot pass for a kind read from the setup.
    WORD storedWhileOpen = 0xFFFF;
    std::u16string caption, fourth;
    // The script reads the radios, texts and stored kind before it clicks, so these values
    // describe the dialog as it opened. The snapshot comes after the click and before closing.
    dlgtest::ModalScript script([&](HWND dlg) {
      // A second checked radio turns the result into -1, which matches no case, so two checked at
      // once fail the test.
      for (INT id : {kRadioNone, kRadioTwo, kRadioTwoThree, kRadioFour})
        if (IsDlgButtonChecked(dlg, id) == BST_CHECKED) checked = checked ? -1 : id;
      caption = zv::ui::Text(dlg);
      fourth = zv::ui::Text(GetDlgItem(dlg, kRadioFour));
      storedWhileOpen = p.Setup().wFinisherType;
      if (c.click) zv::ui::Click(GetDlgItem(dlg, c.click));
      if (c.snapshot) fintest::DialogSnapshot(dlg, c.snapshot, "periphery");
      if (c.end == End::kClose) SendMessageW(dlg, WM_CLOSE, 0, 0);
      else zv::ui::Click(GetDlgItem(dlg, c.end == End::kOk ? IDOK : IDCANCEL));
    });
    CPunchDlg dialog(c.optionKind);
    const INT_PTR result = dialog.DoModal(script.Owner(), p.Main(), &p.sets, c.kind3);
    // Without this stop the checks below would compare the start values of a script that was never
    // called.
    ASSERT_TRUE(script.Ran()) << c.what;
    EXPECT_EQ(script.Template(), kTemplate) << c.what;
    EXPECT_EQ(caption, u"Punch Unit") << c.what;
    EXPECT_EQ(fourth, std::u16string(c.fourthText)) << c.what;
    EXPECT_EQ(checked, c.checked) << c.what;
    EXPECT_EQ(storedWhileOpen, c.storedWhileOpen) << c.what;
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(p.Setup().wFinisherType, c.after) << c.what;
    const auto shown = zv::msgbox::Shown();
    if (!c.message) {
      EXPECT_TRUE(shown.empty()) << c.what;
      continue;
    }
    // Exactly one message is required before element 0 is read.
    ASSERT_EQ(shown.size(), 1u) << c.what;
    EXPECT_EQ(shown[0].caption, u"Punch Unit") << c.what;
    EXPECT_EQ(shown[0].type & MB_ICONMASK, MB_ICONINFORMATION) << c.what;
    EXPECT_EQ(shown[0].text, dlgtest::StandinText(c.message)) << c.what;
  }
}

}  // namespace
