// One recorded picture per form of the print-option dialog.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ui_snapshot.h"
#include "print_option_dlg_run_support.h"

namespace {

using podtest::ModelWords;
using podtest::PrintOptionDialog;
namespace ids = print_option_ids;

// Takes the picture of the running dialog and compares it with the recorded one of that name. A
// failed ASSERT leaves only this function, so the caller's steps go on.
void ExpectLooksAsRecorded(HWND dlg, const char* name) {
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::ui::SnapshotPixels(dlg, false, &pixels, &w, &h));
  // The view only points into pixels, which must live until the comparison is done. A row takes w
  // * 4 bytes, one uint32_t per pixel.
  zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
  zv::ui::SnapshotPaths paths = zv::ui::DefaultSnapshotPaths();
  // A directory given in the environment wins over the one built in.
  if (!std::getenv("ZV_GOLDEN_DIR")) paths.goldenDir = ZV_UI_GOLDEN_DIR;
  const zv::ui::SnapshotResult result = zv::ui::CompareSnapshot("print_option", name, view, paths);
  EXPECT_TRUE(result.ok()) << result.message;
}

class PrintOptionSnapshot : public PrintOptionDialog {};

TEST_F(PrintOptionSnapshot, TypedCodeForm) {
  Rec().sAdminFlags.dwFlags = 0x4 | 0x10;
  PrintOptionDlg2 dlg;
  RunWith(dlg, [&](HWND h) {
    TypeInto(h, ids::kEditCode, u"1234");
    ExpectLooksAsRecorded(h, "typed_code");
  });
}

TEST_F(PrintOptionSnapshot, LoginForm) {
  Bind(ModelWords{});
  Rec().sAdminFlags2.bUserLogin = 1;
  Rec().sAdminFlags2.bPrompt = 1;
  PrintOptionDlg2 dlg;
  RunWith(dlg, [&](HWND h) {
    TypeInto(h, ids::kEditLoginId, u"4242");
    TypeInto(h, ids::kEditPassword, u"99");
    ExpectLooksAsRecorded(h, "login");
  });
}

TEST_F(PrintOptionSnapshot, CodeListForm) {
  Rec().sAdminFlags.dwFlags = 0x4;
  Rec().sAdminFlags.bCodeList = 1;
  PutCount("JtManageListCount", 2);
  const auto wide = WideRecords({Entry(u"1234", u"Sales", {u"ann", u"bob"}), Entry(u"5678", u"Legal")});
  // PrintOptionDlg2 reads its wide list under this name; the other twin uses "JtManageListW".
  PutValue("JtManageList2W", REG_BINARY, wide.data(), static_cast<DWORD>(wide.size()));
  PrintOptionDlg2 dlg;
  RunWith(dlg, [&](HWND h) {
    // The click comes before the picture, so its effect on the form is part of what is compared.
    zv::ui::ClickListViewItem(GetDlgItem(h, ids::kCodeList), 0);
    ExpectLooksAsRecorded(h, "code_list");
  });
}

}  // namespace
