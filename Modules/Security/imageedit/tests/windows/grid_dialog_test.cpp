// The grid settings: the settings file and the grid dialog driven as a user
// would.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "during_modal.h"
#include "editor_fixture.h"
#include "imageedit/grid.h"
#include "platform/commctrl_updown.h"
#include "platform/msgbox.h"
#include "platform/profile_ansi.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"

namespace {

using imageedit_test::DuringModal;

// Checks the grid settings object in its two roles, as the reader and writer of an ini section and
// as the modal dialog that edits the same members. Dialog tests set the members, start a
// DuringModal script that clicks and types while Run blocks, and compare the members afterwards.
// The width must lie between 2 and 100 in both roles, but the file reader replaces a bad value
// with 50 while the dialog refuses it with a message.
class GridTest : public imageedit_test::DialogTest {};

TEST_F(GridTest, ReadsAndWritesTheSettingsFile) {
  const std::string file = "C:\\grid_settings.ini";
  CCPEGridInf grid;
  // Nothing has been written yet, and Read still returns 1 and leaves the defaults: both switches
  // off and a width of 50.
  EXPECT_EQ(grid.Read("CPEditInfo", file.c_str()), 1);
  EXPECT_EQ(grid.GridDsp, 0);
  EXPECT_EQ(grid.GridFit, 0);
  EXPECT_EQ(grid.GridWidth, 50);

  grid.GridDsp = 1;
  grid.GridWidth = 25;
  ASSERT_EQ(grid.Write("CPEditInfo", file.c_str()), 1);
  char text[8] = {};
  // Read back through the profile API, so the key name and the stored text are checked apart from
  // the class's own Read.
  GetPrivateProfileStringA("CPEditInfo", "GridWidth", "", text, sizeof text, file.c_str());
  EXPECT_STREQ(text, "25");
  // A new object, so the values can only have come from the file.
  CCPEGridInf again;
  again.Read("CPEditInfo", file.c_str());
  EXPECT_EQ(again.GridDsp, 1);
  EXPECT_EQ(again.GridFit, 0);
  EXPECT_EQ(again.GridWidth, 25);

  // Widths the dialog would refuse read as the default (snapping divides by it).
  for (const char* stored : {"0", "1", "101", "-5", "abc", "2", "100"}) {
    ASSERT_TRUE(WritePrivateProfileStringA("CPEditInfo", "GridWidth", stored, file.c_str()));
    CCPEGridInf read;
    read.Read("CPEditInfo", file.c_str());
    // Both limits are kept, "2" as 2 and "100" as 100; their neighbours "1" and "101" read as 50,
    // as do "-5" and "abc".
    const int expected = std::string(stored) == "2" ? 2 : std::string(stored) == "100" ? 100 : 50;
    EXPECT_EQ(read.GridWidth, expected) << stored;
  }
}

TEST_F(GridTest, DialogChecksTheWidthOnlyWhenTheGridIsUsed) {
  const struct {
    bool display, fit;
    const char16_t* typed;
    bool accepted;
    int width;              // afterwards
    const char16_t* field;  // the field when refused
  } rows[] = {
      {false, false, u"abc", true, 50, nullptr},  // neither used: the width is not read
      {false, true, u"1", false, 50, u"1"},
      {false, true, u"2", true, 2, nullptr},
      {false, true, u"100", true, 100, nullptr},
      {true, false, u"101", false, 50, u"101"},
      {false, true, u"12a", false, 50, u"12"},  // cut at the first non-digit
      {true, false, u"", false, 50, u""},
  };
  // One object serves all rows, so the loop resets the members before each run; otherwise the 2
  // accepted in one row would be the next row's starting width.
  CCPEGridInf grid;
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.typed, row.typed + std::char_traits<char16_t>::length(row.typed)));
    zv::msgbox::Clear();
    grid.GridDsp = grid.GridFit = 0;
    grid.GridWidth = 50;
    std::u16string field;
    bool stillOpen = false;
    {
      DuringModal script([&] {
        HWND d = grid.DialogWindow;
        ASSERT_NE(d, nullptr);
        HWND edit = GetDlgItem(d, CCPEGridInf::kWidthId);
        EXPECT_FALSE(IsWindowEnabled(edit));  // fresh settings: neither box checked
        if (row.display) zv::ui::Click(GetDlgItem(d, CCPEGridInf::kDisplayId));
        if (row.fit) zv::ui::Click(GetDlgItem(d, CCPEGridInf::kFitId));
        // The width field is enabled as soon as at least one of the two boxes is checked.
        EXPECT_EQ(IsWindowEnabled(edit) != FALSE, row.display || row.fit);
        // Setting the text works on a disabled control too, which is how the first row gets "abc"
        // into a field that OK then ignores.
        SetWindowTextW(edit, row.typed);
        zv::ui::Click(GetDlgItem(d, IDOK));
        stillOpen = grid.DialogWindow != nullptr && IsWindow(d) && IsWindowVisible(d);
        if (stillOpen) {
          field = zv::ui::Text(edit);
          zv::ui::Click(GetDlgItem(d, IDCANCEL));
        }
      });
      EXPECT_EQ(grid.Run(nullptr), row.accepted ? IDOK : IDCANCEL);
    }
    EXPECT_EQ(stillOpen, !row.accepted);
    // A refused width never reaches the member, which stays at 50 after Cancel.
    EXPECT_EQ(grid.GridWidth, row.width);
    // The boxes' states are stored even when the width is refused.
    EXPECT_EQ(grid.GridDsp, row.display ? 1 : 0);
    EXPECT_EQ(grid.GridFit, row.fit ? 1 : 0);
    const auto shown = zv::msgbox::Shown();
    if (row.accepted) {
      EXPECT_TRUE(shown.empty());
    } else {
      // The field is not set to a limit here: "1" and "101" stay as typed. "12a" is cut to "12"
      // and still refused, although 12 itself is in range.
      EXPECT_EQ(field, row.field);
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].text, u"Enter a value from 2 to 100.");
      EXPECT_EQ(shown[0].caption, u"Grid");
      // The low four bits of a message box type hold its buttons, so the mask drops the icon and
      // other flags.
      EXPECT_EQ(shown[0].type & 0xF, static_cast<UINT>(MB_OK));
    }
  }
}

TEST_F(GridTest, DialogShowsTheSettingsAndCancelKeepsThem) {
  CCPEGridInf grid;
  grid.GridFit = 1;
  grid.GridWidth = 25;
  // The three flags start as the opposite of what is expected, so they fail if the script never
  // fills them in.
  struct {
    bool display = true, fit = false, enabled = false;
    std::u16string width;
    int lower = 0, upper = 0;
  } seen;
  {
    DuringModal script([&] {
      HWND d = grid.DialogWindow;
      ASSERT_NE(d, nullptr);
      seen.display = IsDlgButtonChecked(d, CCPEGridInf::kDisplayId) == BST_CHECKED;
      seen.fit = IsDlgButtonChecked(d, CCPEGridInf::kFitId) == BST_CHECKED;
      seen.width = zv::ui::Text(GetDlgItem(d, CCPEGridInf::kWidthId));
      seen.enabled = IsWindowEnabled(GetDlgItem(d, CCPEGridInf::kSpinId)) != FALSE;
      const LRESULT range = SendMessageW(GetDlgItem(d, CCPEGridInf::kSpinId), UDM_GETRANGE, 0, 0);
      // UDM_GETRANGE packs the upper limit in the low word and the lower limit in the high word.
      seen.upper = LOWORD(range);
      seen.lower = HIWORD(range);
      EXPECT_TRUE(imageedit_test::SaveSnapshot(d, "grid_dialog_snap_25"));
      EXPECT_TRUE(zv::ui::LayoutFaults(d).empty());
      // Unchecking snapping disables the width again; Cancel keeps everything.
      zv::ui::Click(GetDlgItem(d, CCPEGridInf::kFitId));
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, CCPEGridInf::kWidthId)));
      SetWindowTextW(GetDlgItem(d, CCPEGridInf::kWidthId), u"7");
      // Cancel has to drop both changes, the unchecked box and the typed 7; the members are still
      // 1 and 25 afterwards.
      zv::ui::Click(GetDlgItem(d, IDCANCEL));
    });
    EXPECT_EQ(grid.Run(nullptr), IDCANCEL);
  }
  EXPECT_FALSE(seen.display);
  EXPECT_TRUE(seen.fit);
  EXPECT_TRUE(seen.enabled);
  EXPECT_EQ(seen.width, u"25");
  EXPECT_EQ(seen.lower, 2);
  EXPECT_EQ(seen.upper, 100);
  EXPECT_EQ(grid.GridFit, 1);
  EXPECT_EQ(grid.GridWidth, 25);
  // The handle is cleared when the dialog ends, which the scripts above rely on to tell whether it
  // is still open.
  EXPECT_EQ(grid.DialogWindow, nullptr);
}

}  // namespace
