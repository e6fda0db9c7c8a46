// The property dialog driven as a user would: the pages a mixed selection
// gets, values left alone where the selection differs, the range resets of
// the width and size fields, the empty fill entry, the field titles, the
// tab order over the pages and the rotation hidden without world transforms.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "during_modal.h"
#include "editor_fixture.h"
#include "imageedit/objects.h"
#include "imageedit/propaty_dlg.h"
#include "imageedit/zoom.h"
#include "platform/msgbox.h"
#include "platform/settings.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_dialog.h"

namespace {

using imageedit_test::DuringModal;

// Opens the property dialog on objects made by Add and checks what it shows and what it hands
// back. Run is modal, so each test first arms a DuringModal script that works on the open dialog
// and ends by clicking OK or Cancel, which lets Run return. The scripts copy what they see into
// locals, because the windows belong to the open dialog and the checks on those locals come after
// Run. The edited values are then read from dialog.EditedObject. The fixture owns the context, the
// zoom and the objects; Run gets plain pointers to them through All.
class PropatyDlgTest : public imageedit_test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    context_.PageWidth = 4800;
    context_.PageHeight = 6600;
    // Made once the resource library is in place (the first holder loads it).
    zoom_.emplace();
    zoom_->BaseFactor = 0.16;
    context_.Zoom = &*zoom_;
  }
  // Takes things down in reverse: the objects were created with a pointer to context_, so they go
  // first, and the context's Zoom pointer is cleared before the zoom it points to is destroyed.
  // The base class comes last because the zoom needs the resource library that it put in place.
  void TearDown() override {
    objects_.clear();
    context_.Zoom = nullptr;
    zoom_.reset();
    DialogTest::TearDown();
  }

  // Gives each object the same known properties whatever its kind, set after Init so that they are
  // the values the dialog finds. The returned pointer survives later Add calls, since the vector
  // moves only the unique_ptr and not the object, but it is dead after objects_.clear().
  CCPEObject* Add(int kind, RECT frame, int lineWidth = 2, int fieldType = 0) {
    auto object = CCPEObject::Create(&context_, kind);
    if (kind == kObjText) object->Init(kind, "Draft", 1.0);
    // The second argument of Init depends on the kind: text takes the string itself, a field takes
    // the address of its type number. fieldType is therefore ignored for other kinds.
    if (kind == kObjField) object->Init(kind, &fieldType, 1.0);
    object->Props.Kind = kind;
    object->Props.Frame.SetRect(frame);
    object->Props.LineWidth = lineWidth;
    object->Props.BorderOn = 1;
    object->Props.FontSize = 12;
    object->Props.FillPattern = 3;
    object->Props.FillOn = 1;
    std::strcpy(object->Props.FaceName, "Arial");
    objects_.push_back(std::move(object));
    return objects_.back().get();
  }

  // Borrowed pointers in the order the objects were added. Take a new list after objects_ changes,
  // as the old one is not updated.
  std::vector<CCPEObject*> All() {
    std::vector<CCPEObject*> all;
    for (auto& o : objects_) all.push_back(o.get());
    return all;
  }

  // The caption of each page's group box, in page order.
  static std::vector<std::u16string> PageTitles(const CCPEPropatyDlg& dialog) {
    std::vector<std::u16string> titles;
    // GW_CHILD gives the first child in z-order, so this relies on the group box being the first
    // control of its page. A control placed before it would have its own text reported as the page
    // title.
    for (HWND page : dialog.Pages) titles.push_back(zv::ui::Text(GetWindow(page, GW_CHILD)));
    return titles;
  }

  // Declared before the zoom and the objects so that it is destroyed after them; both are tied to
  // it by pointers.
  MieEditContext context_;
  std::optional<CCPEZoomInf> zoom_;
  std::vector<std::unique_ptr<CCPEObject>> objects_;
};

TEST_F(PropatyDlgTest, AMixedSelectionGetsThePagesItsKindsShare) {
  // A page appears only if every kind in the selection has it. Text brings Line, Fill and Rotation
  // when paired with a rectangle, but only Line is left when it is paired with a line; Font and
  // Alignment need both kinds to be text-like, as in the last row.
  const struct {
    std::vector<int> kinds;
    std::vector<std::u16string> pages;
  } rows[] = {
      {{kObjRect, kObjEllipse}, {u"Line", u"Fill", u"Rotation"}},
      {{kObjRect, kObjText}, {u"Line", u"Fill", u"Rotation"}},
      {{kObjLine, kObjText}, {u"Line"}},
      {{kObjText, kObjField}, {u"Font", u"Alignment", u"Line", u"Fill", u"Rotation"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
    objects_.clear();
    for (int kind : row.kinds) Add(kind, RECT{100, 100, 1100, 700});
    CCPEPropatyDlg dialog(&context_);
    std::vector<std::u16string> titles;
    std::vector<RECT> places;
    LONG okTop = 0;
    std::u16string caption;
    {
      DuringModal script([&] {
        ASSERT_NE(dialog.DialogWindow, nullptr);
        caption = zv::ui::Text(dialog.DialogWindow);
        titles = PageTitles(dialog);
        for (HWND page : dialog.Pages) {
          RECT r = zv::ui::WindowRect(page);
          // Only the top left corner is converted to client coordinates. The size is the same in
          // both systems, so it is added back from the screen rectangle.
          POINT at = {r.left, r.top};
          ScreenToClient(dialog.DialogWindow, &at);
          places.push_back(RECT{at.x, at.y, at.x + (r.right - r.left), at.y + (r.bottom - r.top)});
        }
        RECT ok = zv::ui::WindowRect(GetDlgItem(dialog.DialogWindow, IDOK));
        POINT at = {ok.left, ok.top};
        ScreenToClient(dialog.DialogWindow, &at);
        okTop = at.y;
        if (row.pages.size() == 3) {
          EXPECT_TRUE(imageedit_test::SaveSnapshot(dialog.DialogWindow, "properties_rectangle_ellipse"));
        }
        if (row.pages.size() == 5) {
          EXPECT_TRUE(imageedit_test::SaveSnapshot(dialog.DialogWindow, "properties_text_field"));
        }
        EXPECT_TRUE(zv::ui::LayoutFaults(dialog.DialogWindow).empty());
        zv::ui::Click(GetDlgItem(dialog.DialogWindow, IDCANCEL));
      });
      EXPECT_EQ(dialog.Run(nullptr, All()), IDCANCEL);
    }
    // With two kinds selected the dialog has no single kind, which shows as -1 here and as the
    // plain caption without a kind's name.
    EXPECT_EQ(dialog.Kind, -1);
    EXPECT_EQ(caption, u"Properties");
    EXPECT_EQ(titles, row.pages);
    ASSERT_EQ(places.size(), row.pages.size());
    // The first page's size stands for all pages in the checks below, so a page of another size
    // would push its neighbours off the expected grid.
    const LONG cx = places[0].right - places[0].left, cy = places[0].bottom - places[0].top;
    for (size_t k = 0; k < places.size(); ++k) {
      SCOPED_TRACE(testing::Message() << "page " << k);
      // The pages fill a grid of two columns row by row, with a margin of 8 and a gap of 8 between
      // the columns. Page 4 of five has k % 2 = 0 and k / 2 = 2, so it sits at left 8, top 8 + 2 *
      // cy.
      EXPECT_EQ(places[k].left, k % 2 == 0 ? 8 : cx + 16);
      EXPECT_EQ(places[k].top, 8 + static_cast<LONG>(k / 2) * cy);
    }
    const size_t n = places.size();
    // The OK button lies below the last row of pages. With three pages there is one full row and a
    // half-filled one: 8 + cy + (cy + 8) = 16 + 2 * cy. With one page it is 16 + cy.
    EXPECT_EQ(okTop, 8 + static_cast<LONG>(n / 2) * cy + (n % 2 ? cy + 8 : 0));
  }
}

// Widths 2 and 3 have no common value, so the field is empty and the edited object holds -1.
// ApplyProps must treat that as "leave alone": afterwards the widths are still 2 and 3, while the
// shared fill pattern 3 is simply written back.
TEST_F(PropatyDlgTest, DifferingWidthsShowAnEmptyFieldAndStayAsTheyWere) {
  CCPEObject* a = Add(kObjRect, RECT{100, 100, 1100, 700}, 2);
  CCPEObject* b = Add(kObjRect, RECT{1200, 100, 2200, 700}, 3);
  CCPEPropatyDlg dialog(&context_);
  std::u16string width, size;
  {
    DuringModal script([&] {
      HWND d = dialog.DialogWindow;
      ASSERT_NE(d, nullptr);
      width = zv::ui::Text(GetDlgItem(d, 1034));
      EXPECT_TRUE(imageedit_test::SaveSnapshot(d, "properties_two_rectangles"));
      EXPECT_TRUE(zv::ui::LayoutFaults(d).empty());
      zv::ui::Click(GetDlgItem(d, IDOK));
    });
    EXPECT_EQ(dialog.Run(nullptr, All()), IDOK);
  }
  EXPECT_EQ(width, u"");
  EXPECT_EQ(dialog.EditedObject->Props.LineWidth, -1);
  CCPEObject::ApplyProps(&a->Props, dialog.EditedObject->Props);
  CCPEObject::ApplyProps(&b->Props, dialog.EditedObject->Props);
  EXPECT_EQ(a->Props.LineWidth, 2);
  EXPECT_EQ(b->Props.LineWidth, 3);
  EXPECT_EQ(a->Props.FillPattern, 3);
}

TEST_F(PropatyDlgTest, TypedValuesOutsideTheirRangesAreReset) {
  // Too large a number becomes the upper limit; too small a number, or text that is no number,
  // becomes the lower one. A corrected width is rewritten with its unit ("255 px"), whereas an
  // accepted one stays as typed ("7"); font sizes carry no unit. A null message means that no box
  // may appear.
  const struct {
    int kind;
    int field;
    const char16_t* typed;
    const char16_t* shown;
    int property;
    const char16_t* message;
  } rows[] = {
      {kObjRect, 1034, u"300", u"255 px", 255, u"Enter a value from 1 to 255."},
      {kObjRect, 1034, u"abc", u"1 px", 1, u"Enter a value from 1 to 255."},
      {kObjRect, 1034, u"0", u"1 px", 1, u"Enter a value from 1 to 255."},
      {kObjRect, 1034, u"7", u"7", 7, nullptr},
      {kObjText, 1038, u"3", u"4", 4, u"Enter a value from 4 to 255."},
      {kObjText, 1038, u"300", u"255", 255, u"Enter a value from 4 to 255."},
      {kObjText, 1038, u"14", u"14", 14, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
    // The recorded boxes outlast a row, and the check below expects exactly one for the row at
    // hand.
    zv::msgbox::Clear();
    objects_.clear();
    Add(row.kind, RECT{100, 100, 1100, 700});
    CCPEPropatyDlg dialog(&context_);
    std::u16string shown;
    HWND focusAfter = nullptr, field = nullptr;
    int focusOwner = 0;
    {
      DuringModal script([&] {
        HWND d = dialog.DialogWindow;
        ASSERT_NE(d, nullptr);
        field = GetDlgItem(d, row.field);
        COMBOBOXINFO info{};
        // GetComboBoxInfo fails unless cbSize is filled in beforehand.
        info.cbSize = sizeof info;
        ASSERT_TRUE(GetComboBoxInfo(field, &info));
        SetFocus(info.hwndItem);  // the combo box's edit field
        // Selects the old text so that typing replaces it; otherwise the digits would be inserted
        // into the value already shown.
        SendMessageW(info.hwndItem, EM_SETSEL, 0, -1);
        zv::ui::Type(row.typed);
        zv::ui::PumpUntilIdle();
        // Moving the focus away is what makes the dialog check the typed value. The text is read
        // only after the pump, when the correction has been made.
        SetFocus(GetDlgItem(d, IDCANCEL));
        zv::ui::PumpUntilIdle();
        shown = zv::ui::Text(field);
        focusAfter = zv::ui::Focus();
        focusOwner = GetDlgCtrlID(GetParent(focusAfter));  // a combo box's edit field
        zv::ui::Click(GetDlgItem(d, IDOK));
      });
      EXPECT_EQ(dialog.Run(nullptr, All()), IDOK);
    }
    EXPECT_EQ(shown, row.shown);
    // Control 1034 edits the line width and 1038 the font size, so the field's number decides
    // which property to compare.
    const int value = row.field == 1034 ? dialog.EditedObject->Props.LineWidth : dialog.EditedObject->Props.FontSize;
    EXPECT_EQ(value, row.property);
    const auto boxes = zv::msgbox::Shown();
    if (!row.message) {
      EXPECT_TRUE(boxes.empty());
      // An accepted value leaves the focus where it was sent, so the check that it returned to the
      // field applies only to corrected rows.
      continue;
    }
    // One box in total also shows that clicking OK afterwards did not complain about the corrected
    // value again.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, row.message);
    EXPECT_EQ(focusOwner, row.field);
  }
}

TEST_F(PropatyDlgTest, TheEmptyFillEntrySwitchesFillOff) {
  Add(kObjEllipse, RECT{100, 100, 1100, 700});
  CCPEPropatyDlg dialog(&context_);
  std::u16string caption;
  {
    DuringModal script([&] {
      HWND d = dialog.DialogWindow;
      ASSERT_NE(d, nullptr);
      caption = zv::ui::Text(d);
      HWND fill = GetDlgItem(d, 1036);
      EXPECT_EQ(SendMessageW(fill, CB_GETCOUNT, 0, 0), 9);
      // The list index is the pattern number: Add sets pattern 3 and entry 3 is selected. The nine
      // entries run from 0 to 8, and the last one is the empty entry, chosen below.
      EXPECT_EQ(SendMessageW(fill, CB_GETCURSEL, 0, 0), 3);
      EXPECT_TRUE(zv::ui::OpenDropDown(fill) != nullptr);
      EXPECT_TRUE(imageedit_test::SaveSnapshot(d, "properties_ellipse_fill_list"));
      SendMessageW(fill, CB_SHOWDROPDOWN, FALSE, 0);
      EXPECT_TRUE(zv::ui::SelectListItem(fill, 8));
      zv::ui::Click(GetDlgItem(d, IDOK));
    });
    EXPECT_EQ(dialog.Run(nullptr, All()), IDOK);
  }
  EXPECT_EQ(caption, u"Ellipse Properties");
  // The empty entry is stored as pattern 8 and also clears FillOn, which Add had set to 1.
  EXPECT_EQ(dialog.EditedObject->Props.FillPattern, 8);
  EXPECT_EQ(dialog.EditedObject->Props.FillOn, 0);
}

TEST_F(PropatyDlgTest, FieldsAreTitledByTheirType) {
  context_.FieldTexts[0] = "Morvade Office";
  // Fields of different types get the bare title. Two of the same type share its text from
  // FieldTexts, and type 7, whose text was not set here, leaves nothing after the colon.
  const struct {
    std::vector<int> types;
    const char16_t* title;
  } rows[] = {
      {{0, 5}, u"Field"},
      {{0, 0}, u"Field: Morvade Office"},
      {{7}, u"Field: "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
    objects_.clear();
    for (int type : row.types) Add(kObjField, RECT{100, 100, 1100, 700}, 2, type);
    CCPEPropatyDlg dialog(&context_);
    std::u16string title;
    {
      DuringModal script([&] {
        ASSERT_NE(dialog.DialogWindow, nullptr);
        title = zv::ui::Text(dialog.DialogWindow);
        // The size is tested first because the last row has a single type and no element 1.
        if (row.types.size() == 2 && row.types[1] == 5) {
          EXPECT_TRUE(imageedit_test::SaveSnapshot(dialog.DialogWindow, "properties_fields"));
        }
        zv::ui::Click(GetDlgItem(dialog.DialogWindow, IDCANCEL));
      });
      EXPECT_EQ(dialog.Run(nullptr, All()), IDCANCEL);
    }
    EXPECT_EQ(title, row.title);
  }
}

// The preview draws the edited field in plain black with its own text (not
// in its type's editing colour, not empty).
TEST_F(PropatyDlgTest, TheFieldPreviewShowsTheFieldsTextInPlainBlack) {
  context_.FieldTexts[0] = "Morvade Office";
  CCPEObject* field = Add(kObjField, RECT{100, 100, 2100, 700}, 2, 0);
  // Without border and fill, the black pixels counted below can come only from the text; the large
  // font gives enough of them to pass the threshold.
  field->Props.BorderOn = 0;
  field->Props.FillOn = 0;
  field->Props.FontSize = 36;
  CCPEPropatyDlg dialog(&context_);
  int black = 0, coloured = 0;
  {
    DuringModal script([&] {
      ASSERT_NE(dialog.DialogWindow, nullptr);
      const HWND preview = GetDlgItem(dialog.DialogWindow, 1041);
      ASSERT_NE(preview, nullptr);
      UpdateWindow(preview);
      std::vector<uint32_t> pixels;
      int w = 0, h = 0;
      ASSERT_TRUE(zv::ui::SnapshotPixels(dialog.DialogWindow, false, &pixels, &w, &h));
      const RECT top = zv::ui::WindowRect(dialog.DialogWindow), r = zv::ui::WindowRect(preview);
      // The pixels cover the whole dialog window, frame included, so the preview's screen
      // rectangle is shifted by the window's own corner, not by the client area's.
      for (int y = r.top - top.top; y < r.bottom - top.top; ++y) {
        for (int x = r.left - top.left; x < r.right - top.left; ++x) {
          const uint32_t p = pixels[static_cast<size_t>(y) * w + x] & 0xFFFFFFu;
          const uint32_t b0 = p & 0xFF, b1 = (p >> 8) & 0xFF, b2 = p >> 16;
          // Greys, such as 0x808080 at smoothed glyph edges, have three equal bytes and count as
          // neither black nor coloured. Only unequal bytes, as in 0x0000FF, are a colour.
          if (p == 0) ++black;
          else if (b0 != b1 || b1 != b2) ++coloured;
        }
      }
      EXPECT_TRUE(imageedit_test::SaveSnapshot(dialog.DialogWindow, "properties_field_preview"));
      zv::ui::Click(GetDlgItem(dialog.DialogWindow, IDCANCEL));
    });
    EXPECT_EQ(dialog.Run(nullptr, All()), IDCANCEL);
  }
  EXPECT_GT(black, 50) << "the text";
  EXPECT_EQ(coloured, 0) << "no editing colour";
  EXPECT_EQ(field->FieldType(), 0) << "the object keeps its type";
}

// Focus lost to no window comes back into the dialog; focus handed on to
// the dialog's own control (as the dialog manager does when the dialog
// itself is focused) stays there.
TEST_F(PropatyDlgTest, FocusLostToNoWindowComesBack) {
  Add(kObjRect, RECT{100, 100, 1100, 700});
  CCPEPropatyDlg dialog(&context_);
  HWND control = nullptr, kept = nullptr;
  bool handedOn = false, cameBack = false;
  {
    DuringModal script([&] {
      const HWND d = dialog.DialogWindow;
      ASSERT_NE(d, nullptr);
      SetFocus(d);
      handedOn = GetFocus() && IsChild(d, GetFocus());
      SetFocus(nullptr);
      // The wParam of WM_KILLFOCUS is the window receiving the focus. Zero means none, which is
      // the case where the dialog has to take it back; the second message names a control of the
      // dialog, so nothing may move.
      SendMessageW(d, WM_KILLFOCUS, 0, 0);
      cameBack = GetFocus() && (GetFocus() == d || IsChild(d, GetFocus()));
      control = GetDlgItem(d, IDCANCEL);
      SetFocus(control);
      SendMessageW(d, WM_KILLFOCUS, reinterpret_cast<WPARAM>(control), 0);
      kept = GetFocus();
      zv::ui::Click(GetDlgItem(d, IDCANCEL));
    });
    EXPECT_EQ(dialog.Run(nullptr, All()), IDCANCEL);
  }
  EXPECT_TRUE(handedOn) << "the dialog manager hands the focus on to a control";
  EXPECT_TRUE(cameBack);
  EXPECT_EQ(kept, control);
}

TEST_F(PropatyDlgTest, TabRunsDownTheLeftColumnThenTheRightThenTheButtons) {
  Add(kObjRect, RECT{100, 100, 1100, 700});
  Add(kObjEllipse, RECT{1200, 100, 2200, 700});
  CCPEPropatyDlg dialog(&context_);
  std::vector<HWND> visited;
  std::vector<HWND> expected;
  {
    DuringModal script([&] {
      HWND d = dialog.DialogWindow;
      ASSERT_NE(d, nullptr);
      ASSERT_EQ(dialog.Pages.size(), 3u);
      HWND line = dialog.Pages[0], fill = dialog.Pages[1], rotation = dialog.Pages[2];
      // Pages are numbered across the rows, so page 2 (rotation) stands under page 0 (line) in the
      // left column and comes before page 1 (fill). The first control is listed again at the end
      // to check that Tab wraps round from Cancel.
      expected = {GetDlgItem(line, 1003), GetDlgItem(line, 1031), GetDlgItem(line, 1034), GetDlgItem(line, 1035),
                  GetDlgItem(rotation, 1044), GetDlgItem(fill, 1036), GetDlgItem(d, IDOK), GetDlgItem(d, IDCANCEL),
                  GetDlgItem(line, 1003)};
      SetFocus(expected[0]);
      // The focus may be on the edit field inside a combo box, so it is traced back to the listed
      // control that holds it. A window outside the list is returned as it is and makes the final
      // comparison fail.
      auto owner = [&](HWND focus) {
        for (HWND h : expected)
          if (h == focus || IsChild(h, focus)) return h;
        return focus;
      };
      visited.push_back(owner(zv::ui::Focus()));
      for (size_t i = 1; i < expected.size(); ++i) {
        dialog.MoveTabFocus(false);
        visited.push_back(owner(zv::ui::Focus()));
      }
      dialog.MoveTabFocus(true);
      visited.push_back(owner(zv::ui::Focus()));
      zv::ui::Click(GetDlgItem(d, IDCANCEL));
    });
    EXPECT_EQ(dialog.Run(nullptr, All()), IDCANCEL);
  }
  expected.push_back(expected[7]);  // Shift+Tab from the first control: Cancel
  EXPECT_EQ(visited, expected);
}

TEST_F(PropatyDlgTest, WithoutWorldTransformsTheRotationIsHidden) {
  std::optional<zv::settings::ScopedSetting> old;
  old.emplace("OsVersion", "4.0.1381");
  // The setting is changed while no draw kit exists, and CanRotate is confirmed to be false before
  // the dialog opens.
  ASSERT_EQ(CCPEDrawKit::InstanceCount(), 0);
  CCPEObject* rect = Add(kObjRect, RECT{100, 100, 1100, 700});
  rect->Props.Frame.Angle = 30;
  CCPEPropatyDlg dialog(&context_);
  ASSERT_FALSE(CCPEDrawKit::CanRotate());
  // Both start as true, the failing value, so a script that never got to read them cannot pass the
  // test.
  bool angleShown = true, labelShown = true;
  {
    DuringModal script([&] {
      HWND d = dialog.DialogWindow;
      ASSERT_NE(d, nullptr);
      angleShown = IsWindowVisible(GetDlgItem(d, 1044)) != 0;
      labelShown = IsWindowVisible(GetDlgItem(d, 1045)) != 0;
      EXPECT_TRUE(imageedit_test::SaveSnapshot(d, "properties_rectangle_no_rotation"));
      zv::ui::Click(GetDlgItem(d, IDOK));
    });
    EXPECT_EQ(dialog.Run(nullptr, All()), IDOK);
  }
  EXPECT_FALSE(angleShown);
  EXPECT_FALSE(labelShown);
}


}  // namespace
