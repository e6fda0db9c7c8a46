// The sheet size dialog driven as a user would: the ranges, the corrected
// fields and the width stored before the height is checked.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "during_modal.h"
#include "editor_fixture.h"
#include "imageedit/file_info_dlg.h"
#include "platform/msgbox.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"

namespace {

using imageedit_test::DuringModal;

// Runs the modal sheet size dialog on a MieEditContext and checks what it writes back. A
// DuringModal script is set up before Run, fills in the fields and clicks OK or Cancel while Run
// blocks, and the context is compared afterwards. OK checks the width first and stores it, then
// the height; a refused value gives one message, is replaced in its field by a limit and leaves
// the dialog open.
class FileInfoTest : public imageedit_test::DialogTest {};

TEST_F(FileInfoTest, RefusedValuesAreCorrectedInTheField) {
  // A refused field is set to a limit: empty text and "12ab" become 300, 5000 becomes 4500. In the
  // first three rows the width fails, so nothing is stored and both sizes stay at 1000.
  const struct {
    const char16_t* width;
    const char16_t* height;
    bool accepted;
    int refusedId;  // the field reported when refused
    const char16_t* corrected;
    const char16_t* range;
    int storedWidth, storedHeight;
  } rows[] = {
      {u"", u"1000", false, 1009, u"300", u"Enter a value from 300 to 4500.", 1000, 1000},
      {u"5000", u"1000", false, 1009, u"4500", u"Enter a value from 300 to 4500.", 1000, 1000},
      {u"12ab", u"1000", false, 1009, u"300", u"Enter a value from 300 to 4500.", 1000, 1000},
      // The width passes and is kept although the height is refused.
      {u"2000", u"2000", false, 1010, u"1800", u"Enter a value from 300 to 1800.", 2000, 1000},
      {u"1500", u"299", false, 1010, u"300", u"Enter a value from 300 to 1800.", 1500, 1000},
      {u"300", u"300", true, 0, nullptr, nullptr, 300, 300},
      {u"4500", u"1800", true, 0, nullptr, nullptr, 4500, 1800},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
    zv::msgbox::Clear();
    // Context and dialog are new for each row, so a stored 1000 means that value was never
    // written.
    MieEditContext context;
    context.PageWidth = 1000;
    context.PageHeight = 1000;
    CCPEFileInfoDlg dialog;
    std::u16string field;
    HWND focus = nullptr, refused = nullptr;
    bool stillOpen = false;
    {
      DuringModal script([&] {
        HWND d = dialog.DialogWindow;
        ASSERT_NE(d, nullptr);
        SetWindowTextW(GetDlgItem(d, CCPEFileInfoDlg::kWidthId), row.width);
        SetWindowTextW(GetDlgItem(d, CCPEFileInfoDlg::kHeightId), row.height);
        zv::ui::Click(GetDlgItem(d, IDOK));
        // The member is tested before the handle; after an accepted OK the dialog is closed and
        // the part below must not touch its controls.
        stillOpen = dialog.DialogWindow != nullptr && IsWindow(d) && IsWindowVisible(d);
        if (stillOpen) {
          // The field and the focus have to be read before Cancel, which destroys the controls.
          refused = GetDlgItem(d, row.refusedId);
          field = zv::ui::Text(refused);
          focus = zv::ui::Focus();
          // A refusal keeps the dialog open, so Run returns only after this Cancel. Cancel does
          // not take back a width already stored: the row with 1500 and 299 ends with 1500 and
          // 1000.
          zv::ui::Click(GetDlgItem(d, IDCANCEL));
        }
      });
      EXPECT_EQ(dialog.Run(nullptr, &context), row.accepted ? IDOK : IDCANCEL);
    }
    EXPECT_EQ(stillOpen, !row.accepted);
    EXPECT_EQ(context.PageWidth, row.storedWidth);
    EXPECT_EQ(context.PageHeight, row.storedHeight);
    const auto shown = zv::msgbox::Shown();
    if (row.accepted) {
      EXPECT_TRUE(shown.empty());
      continue;
    }
    EXPECT_EQ(field, row.corrected);
    // The focus moves to the field that was refused.
    EXPECT_EQ(focus, refused);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, row.range);
    EXPECT_EQ(shown[0].caption, u"Watermark Image Editor");
  }
}

// A drawing may arrive taller than the dialog allows. It is shown as it is, 2112, and is brought
// down to 1800 only when OK is pressed.
TEST_F(FileInfoTest, ShowsTheDrawingAndRefusesATallPageUnchanged) {
  MieEditContext context;
  context.PageWidth = 1728;
  context.PageHeight = 2112;
  context.FilePath = "C:\\Forms\\quarterly.mie";
  CCPEFileInfoDlg dialog;
  std::u16string file, width, height, after;
  {
    DuringModal script([&] {
      HWND d = dialog.DialogWindow;
      ASSERT_NE(d, nullptr);
      file = zv::ui::Text(GetDlgItem(d, CCPEFileInfoDlg::kFileId));
      width = zv::ui::Text(GetDlgItem(d, CCPEFileInfoDlg::kWidthId));
      height = zv::ui::Text(GetDlgItem(d, CCPEFileInfoDlg::kHeightId));
      EXPECT_TRUE(imageedit_test::SaveSnapshot(d, "sheet_size_1728x2112"));
      EXPECT_TRUE(zv::ui::LayoutFaults(d).empty());
      zv::ui::Click(GetDlgItem(d, IDOK));  // the height is above 1800
      after = zv::ui::Text(GetDlgItem(d, CCPEFileInfoDlg::kHeightId));
      zv::ui::Click(GetDlgItem(d, IDOK));  // 1800 now passes
    });
    EXPECT_EQ(dialog.Run(nullptr, &context), IDOK);
  }
  EXPECT_EQ(file, u"C:\\Forms\\quarterly.mie");
  EXPECT_EQ(width, u"1728");
  EXPECT_EQ(height, u"2112");
  EXPECT_EQ(after, u"1800");
  // Two clicks on OK but one message: the first corrects the height, the second accepts it without
  // typing.
  EXPECT_EQ(zv::msgbox::Shown().size(), 1u);
  EXPECT_EQ(context.PageWidth, 1728);
  EXPECT_EQ(context.PageHeight, 1800);
}

}  // namespace
