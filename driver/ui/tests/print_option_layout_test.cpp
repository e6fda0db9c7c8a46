// The shapes of the print-option dialog's forms: hidden rows closed up, the
// e-mail row kept, the narrower typed-code form and the moves by language.
#include <gtest/gtest.h>

#include "platform/commctrl_listview.h"
#include "print_option_dlg_run_support.h"

namespace {

using podtest::ModelWords;
using podtest::PrintOptionDialog;
using zv::settings::ScopedSetting;
namespace ids = print_option_ids;

constexpr DWORD kAccounting = 0x4;
constexpr DWORD kTyped = 0x10;

// A control's rectangle in the dialog's client coordinates.
RECT ClientRectOf(HWND hDlg, INT id) {
  // The window rectangle is in screen coordinates. A null source window means the screen, and the
  // RECT is passed as two points, so both corners are converted.
  RECT rc = zv::ui::WindowRect(GetDlgItem(hDlg, id));
  MapWindowPoints(nullptr, hDlg, reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}
// The top of a template row (dialog units) in pixels.
LONG RowTop(HWND hDlg, LONG y) {
  // MapDialogRect scales by the font of the dialog, so it needs the live window. Every row is
  // rounded to pixels by itself, which is why the tests subtract two row tops instead of
  // converting the distance between them.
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
    // The form loses exactly the distance the buttons moved: 92 to 28 is 64 units, so 48 of the
    // template's 112 units remain.
    EXPECT_EQ(zv::ui::ClientRect(h).bottom - zv::ui::ClientRect(h).top, RowTop(h, 112) - (RowTop(h, 92) - RowTop(h, 28)));
  });
}

// The login and password rows are closed up but the e-mail row stays. It moves from 68 to 28, and
// the buttons follow by the same 40 units, from 92 to 52.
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

// With the code row hidden, login goes from 28 to 8 and password from 48 to 28. The buttons rise
// by 20 units for the code row and 20 more for the missing e-mail row, which again puts them at
// 52.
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

// The 120 is in pixels, not dialog units, so it is taken off after the mapping. The form loses it
// on the right and the buttons shift left with the edge. Arabic (0x0401) keeps the full template
// width.
TEST_F(Layout, TheCodeFormIsNarrowerUnlessRightToLeft) {
  Rec().sAdminFlags.dwFlags = 0x4 | 0x10;
  struct Case {
    WORD language;
    int narrower;
  };
  for (const Case c : {Case{0x0409, 120}, Case{0x0401, 0}}) {
    SCOPED_TRACE(c.language);
    // The language id is set together with this flag, which marks the language as one chosen by
    // the user.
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

// The moves are pixels added to the mapped template. For 0x0405 the label becomes 70 wider and the
// edit field starts 35 further right, while its right edge stays, so it loses those 35 in width.
// The whole language id counts, not just its primary part: 0x0816 widens the label by 100, but
// 0x0416, also Portuguese, changes nothing.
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

// ---- The platform the printer data reports ---------------------------------------

// A template rectangle (left, top, right, bottom in dialog units) in pixels.
RECT Mapped(HWND hDlg, RECT du) {
  MapDialogRect(hDlg, &du);
  return du;
}
// Compares the sides one by one, so a failure names the side that is off and the other three are
// still checked.
void ExpectRect(const RECT& got, const RECT& want, const char* what) {
  EXPECT_EQ(got.left, want.left) << what;
  EXPECT_EQ(got.top, want.top) << what;
  EXPECT_EQ(got.right, want.right) << what;
  EXPECT_EQ(got.bottom, want.bottom) << what;
}

// Platform 1 gives PrintOptionDlg2 templates of its own, 145 for the list and 149 for the typed
// code. Platforms 2 and 3 share 157 and 153, and PrintOptionDlg uses those two on all three
// platforms. Size, positions and columns are checked in each case, so the templates must agree in
// layout.
TEST_F(Layout, ThePlatformChoosesOnlyTheX86TemplatesOfPrintOptionDlg2) {
  ScopedSetting os("OsVersion", "10.0");  // the "Segoe UI" templates where the platform allows them
  struct Case {
    INT platform;
    bool dlg2;
    bool list;  // the code-list form, else the typed-code form
    WORD templateId;
  };
  const Case cases[] = {
      {1, true, true, 145},   {2, true, true, 157},   {3, true, true, 157},
      {1, true, false, 149},  {2, true, false, 153},  {3, true, false, 153},
      {1, false, true, 157},  {2, false, true, 157},  {3, false, true, 157},
      {1, false, false, 153}, {2, false, false, 153}, {3, false, false, 153},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "platform " << c.platform << (c.dlg2 ? " PrintOptionDlg2" : " PrintOptionDlg")
                                    << (c.list ? " code list" : " typed code"));
    Bind(ModelWords{}, c.platform);
    ASSERT_EQ(pd->GetPlatform(), c.platform);
    Rec().sAdminFlags.dwFlags = kAccounting | (c.list ? 0 : kTyped);
    Rec().sAdminFlags.bCodeList = c.list ? 1 : 0;
    // The list form needs both the count and the records under the name this twin reads; without
    // them the dialog would fall back to the typed form.
    if (c.list) {
      PutCount("JtManageListCount", 1);
      const auto wide = WideRecords({Entry(u"1234", u"Sales", {u"ann"})});
      PutValue(c.dlg2 ? "JtManageList2W" : "JtManageListW", REG_BINARY, wide.data(), static_cast<DWORD>(wide.size()));
    }
    PrintOptionDlg2 dlg2;
    PrintOptionDlg dlg1;
    PrintOptionDlgBase& dlg = c.dlg2 ? static_cast<PrintOptionDlgBase&>(dlg2) : dlg1;
    // The checks sit in the callback, so a dialog that was never created would skip them all
    // without a failure. The flag is set first in the callback and tested after the run.
    bool ran = false;
    RunWith(dlg, [&](HWND h) {
      ran = true;
      EXPECT_EQ(dlg.GetTemplateId(), c.templateId);
      const RECT client = zv::ui::ClientRect(h);
      if (c.list) {
        ASSERT_EQ(dlg.GetForm(), PrintOptionDlgBase::Form::kCodeList);
        // The list template as it is: nothing moves, nothing shrinks.
        EXPECT_EQ(client.right - client.left, Mapped(h, {0, 0, 320, 160}).right);
        EXPECT_EQ(client.bottom - client.top, Mapped(h, {0, 0, 320, 160}).bottom);
        ExpectRect(ClientRectOf(h, ids::kGroupJobAccounting), Mapped(h, {7, 4, 313, 134}), "group 1000");
        ExpectRect(ClientRectOf(h, ids::kCodeList), Mapped(h, {14, 28, 306, 128}), "list 1910");
        ExpectRect(ClientRectOf(h, 1), Mapped(h, {208, 140, 258, 154}), "OK");
        ExpectRect(ClientRectOf(h, 2), Mapped(h, {263, 140, 313, 154}), "Cancel");
        // The columns: code, description, users at 0, 1 and 2, by twin.
        HWND lv = GetDlgItem(h, ids::kCodeList);
        // Widths are in pixels and differ by twin: 102, 120 and 260 for PrintOptionDlg2, or 80,
        // 110 and 200 for PrintOptionDlg.
        const int widths[3] = {c.dlg2 ? 102 : 80, c.dlg2 ? 120 : 110, c.dlg2 ? 260 : 200};
        std::u16string titles[3] = {String(925), String(926), String(9034)};
        // PrintOptionDlg2 shows the titles without a closing colon, while PrintOptionDlg shows the
        // strings as they are. At most one colon is dropped, and the test for empty keeps back()
        // from being called on an empty string.
        if (c.dlg2)
          for (auto& t : titles)
            if (!t.empty() && t.back() == u':') t.pop_back();
        for (int i = 0; i < 3; ++i) {
          SCOPED_TRACE(i);
          WCHAR text[128] = {};
          LVCOLUMNW col{};
          col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
          col.pszText = text;
          col.cchTextMax = 128;
          ASSERT_TRUE(SendMessageW(lv, LVM_GETCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&col)));
          EXPECT_EQ(col.iSubItem, i);
          EXPECT_EQ(col.cx, widths[i]);
          EXPECT_EQ(std::u16string(text), titles[i]);
        }
        LVCOLUMNW none{};
        none.mask = LVCF_WIDTH;
        EXPECT_FALSE(SendMessageW(lv, LVM_GETCOLUMNW, 3, reinterpret_cast<LPARAM>(&none))) << "three columns only";
        // The row's cells side by side, in column order, with their texts.
        for (int sub = 1; sub < 3; ++sub) {
          // On the way in, the message reads the part wanted from left and the column number from
          // top; on return the same RECT holds the cell.
          RECT cell{LVIR_BOUNDS, sub, 0, 0};
          ASSERT_TRUE(SendMessageW(lv, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&cell)));
          // Each cell must begin where the column before it ends. In PrintOptionDlg2 the second
          // cell runs from 102 to 222 and the third from 222 to 482.
          const int left = sub == 1 ? widths[0] : widths[0] + widths[1];
          EXPECT_EQ(cell.left, left) << "cell " << sub;
          EXPECT_EQ(cell.right, left + widths[sub]) << "cell " << sub;
        }
        EXPECT_EQ(zv::ui::ListViewItemText(lv, 0, 0), u"1234");
        EXPECT_EQ(zv::ui::ListViewItemText(lv, 0, 1), u"Sales");
        EXPECT_EQ(zv::ui::ListViewItemText(lv, 0, 2), u"ann");
      } else {
        ASSERT_EQ(dlg.GetForm(), PrintOptionDlgBase::Form::kTypedCode);
        // The login rows closed up, then the form 120 pixels narrower.
        EXPECT_EQ(client.right - client.left, Mapped(h, {0, 0, 222, 112}).right - 120);
        EXPECT_EQ(client.bottom - client.top, RowTop(h, 112) - (RowTop(h, 92) - RowTop(h, 28)));
        RECT code = Mapped(h, {100, 8, 215, 22});
        // The code field keeps its left edge and gives up the 120 pixels on its right, whereas the
        // buttons below keep their width and move.
        code.right -= 120;
        ExpectRect(ClientRectOf(h, ids::kEditCode), code, "code 1003");
        RECT ok = Mapped(h, {110, 92, 160, 106}), cancel = Mapped(h, {165, 92, 215, 106});
        const LONG up = RowTop(h, 92) - RowTop(h, 28);
        // Walks over pointers so that the two rectangles themselves are changed and not copies of
        // them.
        for (RECT* r : {&ok, &cancel}) {
          r->left -= 120;
          r->right -= 120;
          r->top -= up;
          r->bottom -= up;
        }
        ExpectRect(ClientRectOf(h, 1), ok, "OK");
        ExpectRect(ClientRectOf(h, 2), cancel, "Cancel");
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, ids::kEditLoginId)));
      }
    });
    EXPECT_TRUE(ran);
  }
}

// Bulgarian (0x0402) and Slovak (0x041B) lose their own code page in PrintOptionDlg2 on platform 1
// and fall back to that of the process. Russian (0x0419) keeps 1251 there, and PrintOptionDlg
// keeps 1251 for Bulgarian on the same platform. Romanian (0x0418) uses the process code page on
// both platforms tried.
TEST_F(Layout, TheX86CodePagesAreOnlyThoseOfPrintOptionDlg2) {
  struct Case {
    INT platform;
    bool dlg2;
    WORD language;
    UINT codePage;  // 0: the process ANSI code page
  };
  const Case cases[] = {
      {1, true, 0x0402, 0},    {2, true, 0x0402, 1251}, {3, true, 0x0402, 1251},
      {1, false, 0x0402, 1251}, {1, true, 0x0419, 1251}, {1, true, 0x041B, 0},
      {3, true, 0x041B, 852},  {1, true, 0x0418, 0},    {2, true, 0x0418, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "platform " << c.platform << (c.dlg2 ? " PrintOptionDlg2 " : " PrintOptionDlg ")
                                    << std::hex << c.language);
    Bind(ModelWords{}, c.platform);
    Rec().sAdminFlags.dwFlags = kAccounting | kTyped;
    Rec().bUserSetChange = 1;
    Rec().dwUserLangID = c.language;
    PrintOptionDlg2 dlg2;
    PrintOptionDlg dlg1;
    PrintOptionDlgBase& dlg = c.dlg2 ? static_cast<PrintOptionDlgBase&>(dlg2) : dlg1;
    // The fallback is compared with GetACP() at run time, so the expected value follows the
    // machine the test runs on.
    RunWith(dlg, [&](HWND) { EXPECT_EQ(dlg.GetDialogCodePage(), c.codePage ? c.codePage : GetACP()); });
  }
}

}  // namespace
