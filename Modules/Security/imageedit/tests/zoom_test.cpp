// The view scale: the scale by zoom and fit mode, the settings file and the
// zoom dialog driven as a user would.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "during_modal.h"
#include "editor_fixture.h"
#include "imageedit/zoom.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/profile_ansi.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_combobox.h"

namespace {

class ZoomTest : public imageedit_test::EditorTest {};

TEST_F(ZoomTest, ScaleByZoomAndFit) {
  CCPEZoomInf zoom;
  EXPECT_EQ(zoom.Zoom, 40);
  EXPECT_EQ(zoom.GetScale(), 1.0);
  CCPEZoomInf::SetBase(&zoom, 600);
  const RECT view{0, 0, 916, 716};
  const struct {
    int zoom;
    double scale;
  } rows[] = {
      {100, 0.16},
      {400, 0.64},
      {-1, 700.0 / 2112},  // the page's height decides
      {-2, 900.0 / 1728},
      {0, 900.0 / 1728},
  };
  for (const auto& row : rows) {
    zoom.Zoom = row.zoom;
    EXPECT_NEAR(zoom.GetScale(view, 1728, 2112), row.scale, 1e-12) << row.zoom;
    EXPECT_NEAR(zoom.GetScale(), row.scale, 1e-12) << "stored";
  }
  // A page without a size keeps the scale.
  zoom.Zoom = -1;
  EXPECT_NEAR(zoom.GetScale(view, 0, 0), 900.0 / 1728, 1e-12);
}

TEST_F(ZoomTest, ReadsAndWritesTheSettingsFile) {
  const std::string file = "C:\\zoom_settings.ini";
  CCPEZoomInf zoom;
  zoom.ReadZoom("CPEditInfo", file.c_str());
  EXPECT_EQ(zoom.Zoom, -1);  // missing key: the whole page
  zoom.Zoom = 75;
  ASSERT_TRUE(zoom.WriteZoom("CPEditInfo", file.c_str()));
  char text[8] = {};
  GetPrivateProfileStringA("CPEditInfo", "ZOOM", "", text, sizeof text, file.c_str());
  EXPECT_STREQ(text, "75");
  CCPEZoomInf again;
  again.ReadZoom("CPEditInfo", file.c_str());
  EXPECT_EQ(again.Zoom, 75);
  // "NUL" reads the default and keeps nothing.
  zoom.Zoom = 200;
  EXPECT_TRUE(zoom.WriteZoom("CPEditInfo", "NUL"));
  zoom.ReadZoom("CPEditInfo", "NUL");
  EXPECT_EQ(zoom.Zoom, -1);
  // Only the dialog's choices are taken from the file; the fitted zooms
  // below 0 come back as written.
  const struct {
    const char* stored;
    int zoom;
  } rows[] = {{"-2", -2}, {"-1", -1}, {" 400", 400}, {"12", 12}, {"0", -1}, {"33", -1},
              {"100000", -1}, {"-3", -1}, {"abc", -1}, {"", -1}};
  for (const auto& row : rows) {
    ASSERT_TRUE(WritePrivateProfileStringA("CPEditInfo", "ZOOM", row.stored, file.c_str()));
    CCPEZoomInf read;
    read.ReadZoom("CPEditInfo", file.c_str());
    EXPECT_EQ(read.Zoom, row.zoom) << "\"" << row.stored << "\"";
  }
}

using imageedit_test::DuringModal;

TEST_F(ZoomTest, DialogOffersTheTwelveChoices) {
  CCPEZoomInf zoom;
  struct Seen {
    std::vector<std::u16string> items;
    int selection = -2;
  } seen;
  // A zoom no entry has: nothing selected, OK keeps it.
  zoom.Zoom = 33;
  {
    DuringModal script([&] {
      HWND dialog = zoom.DialogWindow;
      ASSERT_NE(dialog, nullptr);
      HWND combo = GetDlgItem(dialog, CCPEZoomInf::kComboId);
      seen.items = zv::ui::ListItems(combo);
      seen.selection = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
      std::vector<uint32_t> pixels;
      int w = 0, h = 0;
      if (zv::ui::SnapshotPixels(dialog, true, &pixels, &w, &h)) {
        zv::ui::SurfaceView view{w, h, w * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
        zv::ui::WriteSnapshotForReview("imageedit", "zoom_dialog_33", view);
      }
      EXPECT_TRUE(zv::ui::LayoutFaults(dialog).empty());
      zv::ui::Click(GetDlgItem(dialog, IDOK));
    });
    EXPECT_EQ(zoom.RunZoomDialog(nullptr), IDOK);
  }
  EXPECT_EQ(zoom.Zoom, 33);
  EXPECT_EQ(seen.selection, CB_ERR);
  EXPECT_EQ(seen.items, (std::vector<std::u16string>{u"Whole page", u"Page width", u"400%", u"300%", u"250%", u"200%",
                                                     u"125%", u"100%", u"75%", u"50%", u"25%", u"12%"}));

  // The current zoom is selected; choosing another and OK stores it.
  zoom.Zoom = 100;
  {
    DuringModal script([&] {
      HWND combo = GetDlgItem(zoom.DialogWindow, CCPEZoomInf::kComboId);
      seen.selection = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
      EXPECT_TRUE(zv::ui::SelectListItem(combo, u"Page width"));
      zv::ui::Click(GetDlgItem(zoom.DialogWindow, IDOK));
    });
    EXPECT_EQ(zoom.RunZoomDialog(nullptr), IDOK);
  }
  EXPECT_EQ(seen.selection, 7);
  EXPECT_EQ(zoom.Zoom, -2);

  // Cancel keeps the zoom whatever was chosen.
  {
    DuringModal script([&] {
      HWND combo = GetDlgItem(zoom.DialogWindow, CCPEZoomInf::kComboId);
      EXPECT_TRUE(zv::ui::SelectListItem(combo, u"25%"));
      zv::ui::Click(GetDlgItem(zoom.DialogWindow, IDCANCEL));
    });
    EXPECT_EQ(zoom.RunZoomDialog(nullptr), IDCANCEL);
  }
  EXPECT_EQ(zoom.Zoom, -2);
}

TEST_F(ZoomTest, TheLibraryExportsTheDialogProcedure) {
  // The decorated name of CCPEZoomInf::DialogProcedure(HWND, UINT, WPARAM, LPARAM).
  EXPECT_NE(GetProcAddress(editor_, "_ZN11CCPEZoomInf15DialogProcedureEP6HWND__jml"), nullptr);
}

}  // namespace
