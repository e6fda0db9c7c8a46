// The shapes of the print-option dialog's forms: hidden rows closed up, the
// e-mail row kept, the narrower typed-code form and the moves by language.
#include <gtest/gtest.h>

#include "print_option_dlg_run_support.h"

namespace {

using podtest::ModelWords;
using podtest::PrintOptionDialog;
namespace ids = print_option_ids;

// A control's rectangle in the dialog's client coordinates.
RECT ClientRectOf(HWND hDlg, INT id) {
  RECT rc = zv::ui::WindowRect(GetDlgItem(hDlg, id));
  MapWindowPoints(nullptr, hDlg, reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}
// The top of a template row (dialog units) in pixels.
LONG RowTop(HWND hDlg, LONG y) {
  RECT rc{0, y, 1, y + 1};
  MapDialogRect(hDlg, &rc);
  return rc.top;
}

class Layout : public PrintOptionDialog {};

// Rows of the typed-code templates: code 8, login 28, password 48, e-mail 68, buttons 92.
TEST_F(Layout, TheTypedCodeFormClosesTheLoginRows) {
  Rec().sAdminFlags.dwFlags = 0x4 | 0x10;
  PrintOptionDlg2 dlg;
  RunWith(dlg, [&](HWND h) {
    EXPECT_EQ(ClientRectOf(h, 1).top, RowTop(h, 28)) << "OK where the login row was";
    EXPECT_EQ(ClientRectOf(h, 2).top, RowTop(h, 28));
    EXPECT_EQ(zv::ui::ClientRect(h).bottom - zv::ui::ClientRect(h).top, RowTop(h, 112) - (RowTop(h, 92) - RowTop(h, 28)));
  });
}

TEST_F(Layout, WithTheEmailRowItTakesTheLoginRowsPlace) {
  Rec().sAdminFlags.dwFlags = 0x4 | 0x10;
  Rec().bJobEmail = 1;
  Rec().bJobEmailPrompt = 1;
  PrintOptionDlg2 dlg;
  RunWith(dlg, [&](HWND h) {
    RECT email = ClientRectOf(h, ids::kEditEmail);
    EXPECT_EQ(email.top, RowTop(h, 28));
    RECT tmpl{100, 68, 215, 82};
    MapDialogRect(h, &tmpl);
    EXPECT_EQ(email.left, tmpl.left - 1) << "one pixel wider to the left";
    EXPECT_EQ(email.right, tmpl.right);
    EXPECT_EQ(ClientRectOf(h, 1).top, RowTop(h, 92) - (RowTop(h, 68) - RowTop(h, 28)));
  });
}

TEST_F(Layout, TheLoginFormTakesTheCodeRowsPlace) {
  ModelWords w;
  Bind(w);
  Rec().sAdminFlags2.bUserLogin = 1;
  Rec().sAdminFlags2.bPrompt = 1;
  PrintOptionDlg2 dlg;
  RunWith(dlg, [&](HWND h) {
    EXPECT_EQ(ClientRectOf(h, ids::kEditLoginId).top, RowTop(h, 8));
    EXPECT_EQ(ClientRectOf(h, ids::kEditPassword).top, RowTop(h, 28));
    // Without the e-mail row the buttons move by the distance of the code
    // row and by that between the password and e-mail rows.
    EXPECT_EQ(ClientRectOf(h, 1).top, RowTop(h, 92) - (RowTop(h, 28) - RowTop(h, 8)) - (RowTop(h, 68) - RowTop(h, 48)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, ids::kEditEmail)));
  });
}

TEST_F(Layout, TheCodeFormIsNarrowerUnlessRightToLeft) {
  Rec().sAdminFlags.dwFlags = 0x4 | 0x10;
  struct Case {
    WORD language;
    int narrower;
  };
  for (const Case c : {Case{0x0409, 120}, Case{0x0401, 0}}) {
    SCOPED_TRACE(c.language);
    Rec().bUserSetChange = 1;
    Rec().dwUserLangID = c.language;
    PrintOptionDlg2 dlg;
    RunWith(dlg, [&](HWND h) {
      RECT full{0, 0, 222, 112};
      MapDialogRect(h, &full);
      EXPECT_EQ(zv::ui::ClientRect(h).right - zv::ui::ClientRect(h).left, full.right - c.narrower);
      RECT ok{110, 92, 160, 106};
      MapDialogRect(h, &ok);
      EXPECT_EQ(ClientRectOf(h, 1).left, ok.left - c.narrower);
    });
  }
}

TEST_F(Layout, LanguageMovesOfPrintOptionDlg2) {
  ModelWords w;
  Bind(w);
  Rec().sAdminFlags2.bUserLogin = 1;
  Rec().sAdminFlags2.bPrompt = 1;
  struct Case {
    WORD language;
    int labelWider;  // 1006
    int editShift;   // 1008 moved right (and that much narrower)
  };
  const Case cases[] = {{0x0409, 0, 0},   {0x0405, 70, 35}, {0x0415, 70, 35}, {0x042A, 70, 35},
                        {0x040B, 70, 20},  {0x0413, 50, 0},  {0x0816, 100, 0}, {0x0416, 0, 0},
                        {0x0419, 120, 0},  {0x0402, 70, 0},  {0x0408, 70, 0},  {0x040A, 90, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.language);
    Rec().bUserSetChange = 1;
    Rec().dwUserLangID = c.language;
    PrintOptionDlg2 dlg;
    RunWith(dlg, [&](HWND h) {
      RECT label{7, 30, 97, 38}, edit{100, 28, 215, 42};
      MapDialogRect(h, &label);
      MapDialogRect(h, &edit);
      const RECT l = ClientRectOf(h, ids::kLabelLoginId);
      const RECT e = ClientRectOf(h, ids::kEditLoginId);
      EXPECT_EQ(l.right - l.left, label.right - label.left + c.labelWider);
      EXPECT_EQ(e.left, edit.left + c.editShift);
      EXPECT_EQ(e.right, edit.right);
    });
  }
}

}  // namespace
