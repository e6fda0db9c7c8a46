// The selection dialogs' per-language layout corrections on windows with the
// controls of the templates.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "framework/ui/dialog_helpers.h"
#include "printer_data_model_test_support.h"
#include "printer_data_test_printers.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/loader.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"

namespace {

using zv::ui::AdjustDialogLayout;
using zv::ui::AdjustDialogLayoutFor;

// A dialog window with child controls of the given ids, each 100 x 20 at
// (10, 30 * n).
class TestWindow {
 public:
  explicit TestWindow(const std::vector<INT>& ids) {
    hWnd_ = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 600, 800, nullptr, nullptr, nullptr, nullptr);
    INT n = 1;
    // The id travels in the HMENU argument, which for a WS_CHILD window is the control id;
    // GetDlgItem in Rect finds the button by it.
    for (INT id : ids)
      CreateWindowExW(0, u"Button", u"", WS_CHILD, 10, 30 * n++, 100, 20, hWnd_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  // Destroying the parent destroys its child buttons too, so their handles need not be kept.
  ~TestWindow() { DestroyWindow(hWnd_); }
  HWND Handle() const { return hWnd_; }
  // GetWindowRect answers in screen coordinates. Mapping both corners back to the parent's client
  // area gives the numbers the constructor used, so a move of 37 shows as 37 wherever the popup
  // stands.
  RECT Rect(INT id) const {
    RECT rc{};
    HWND h = GetDlgItem(hWnd_, id);
    GetWindowRect(h, &rc);
    POINT pts[2] = {{rc.left, rc.top}, {rc.right, rc.bottom}};
    MapWindowPoints(nullptr, hWnd_, pts, 2);
    return RECT{pts[0].x, pts[0].y, pts[1].x, pts[1].y};
  }

 private:
  HWND hWnd_ = nullptr;
};

// RECT has no comparison operator, so the four edges are compared one by one.
bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// 17 is the primary language id of Japanese. The OK button starts at 10 to 110 horizontally and
// must end at -27 to 93, which is 120 wide. Button 1500 stands for a control without a correction
// and must stay.
TEST(DialogLayout, JapaneseHostDialogButtons) {
  TestWindow w({1, 2, 3, 1500});
  // Read before the call, because the expected rectangles are offsets from these.
  const RECT ok = w.Rect(1), cancel = w.Rect(2), about = w.Rect(3), other = w.Rect(1500);
  AdjustDialogLayoutFor(w.Handle(), 829, 17, true);
  // OK: 20 wider, 37 to the left; Cancel: 20 wider, 20 to the left; About 20 wider.
  EXPECT_TRUE(Same(w.Rect(1), RECT{ok.left - 37, ok.top, ok.right - 37 + 20, ok.bottom}));
  EXPECT_TRUE(Same(w.Rect(2), RECT{cancel.left - 20, cancel.top, cancel.right, cancel.bottom}));
  EXPECT_TRUE(Same(w.Rect(3), RECT{about.left, about.top, about.right + 20, about.bottom}));
  EXPECT_TRUE(Same(w.Rect(1500), other));
}

// 30 is the primary language id of Thai. Control 1020 is created second and spans 60 to 80
// vertically; with bVista set it must span 54 to 77, that is 3 taller and 6 higher. The wider 1043
// is expected in both runs.
TEST(DialogLayout, ThaiPagesGetTheVerticalChangesOnlyFromVista) {
  for (bool bVista : {false, true}) {
    SCOPED_TRACE(bVista);
    TestWindow w({1043, 1020, 1029});
    const RECT b = w.Rect(1043), line = w.Rect(1020), last = w.Rect(1029);
    AdjustDialogLayoutFor(w.Handle(), 830, 30, bVista);
    EXPECT_TRUE(Same(w.Rect(1043), RECT{b.left - 15, b.top, b.right, b.bottom}));
    if (bVista) {
      EXPECT_TRUE(Same(w.Rect(1020), RECT{line.left, line.top - 6, line.right, line.bottom + 3 - 6}));
      EXPECT_TRUE(Same(w.Rect(1029), RECT{last.left, last.top, last.right, last.bottom + 3}));
    } else {
      EXPECT_TRUE(Same(w.Rect(1020), line));
      EXPECT_TRUE(Same(w.Rect(1029), last));
    }
  }
}

TEST(DialogLayout, OtherLanguagesAndTemplatesLeaveTheControls) {
  const std::vector<INT> ids = {1, 2, 3, 1017, 1042, 1043, 1044, 1045, 1046, 1061, 1070, 1077};
  // Template 829 has corrections for Japanese above but must have none for English (9). The other
  // pairs name templates and languages that must not meet a correction either.
  for (const auto& [tmpl, lang] : std::vector<std::pair<INT, BYTE>>{{829, 9}, {832, 17}, {834, 10}, {835, 17}}) {
    TestWindow w(ids);
    std::map<INT, RECT> before;
    for (INT id : ids) before[id] = w.Rect(id);
    AdjustDialogLayoutFor(w.Handle(), tmpl, lang, true);
    for (INT id : ids) EXPECT_TRUE(Same(w.Rect(id), before[id])) << tmpl << " " << int(lang) << " " << id;
  }
}

TEST(DialogLayout, TheLanguageIsTheSetupOverrideOrThePrinterDatas) {
  // The driver comes first because the printer is added under its name.
  ASSERT_TRUE(zv::spooler::AddPrinterDriver(pdtest::kDriverName, u"VQUC84RE.DLL", u"AB1234.XML", u"VQUU84RE.DLL", {}));
  ASSERT_TRUE(zv::spooler::AddPrinter(pdtest::kLocalPrinter, pdtest::kDriverName, u"LPT1:"));
  auto pd = std::make_unique<mdtest::CTestPrinterData>();
  ASSERT_TRUE(pd->Setup(nullptr, pdtest::kLocalPrinter, CPrinterData::kPlatformX64, true, true, nullptr, false));
  pd->UseSetup();
  pd->wLanguage = 0x0410;  // Italian: the About button 20 wider
  {
    TestWindow w({3});
    const RECT about = w.Rect(3);
    AdjustDialogLayout(w.Handle(), 829, pd.get());
    EXPECT_EQ(w.Rect(3).right, about.right + 20);
  }
  // wLanguage stays Italian, so an unchanged button shows that the override wins while
  // bUserSetChange is set.
  pd->setup.bUserSetChange = 1;
  pd->setup.dwUserLangID = 0x0409;  // the override: English, nothing changes
  {
    TestWindow w({3});
    const RECT about = w.Rect(3);
    AdjustDialogLayout(w.Handle(), 829, pd.get());
    EXPECT_TRUE(Same(w.Rect(3), about));
  }
  // The printer data is released before the printer it was set up for is deleted.
  pd.reset();
  zv::spooler::DeletePrinter(std::u16string_view(pdtest::kLocalPrinter));
}

}  // namespace

namespace {

// The resource module's "PNGS" picture 32100 (48 x 48) into a bitmap and its
// corner-colour mask.
TEST(DialogPictures, APngPictureAndItsCornerMask) {
  ASSERT_TRUE(zv::spooler::AddPrinterDriver(u"Picture Driver", u"D.DLL", u"D.XML", u"U.DLL", {}));
  // The module has to lie in the driver folder before LoadLibraryW can open it by that full path.
  ASSERT_TRUE(zv::spooler::InstallDriverFiles(u"Picture Driver", {ZV_FW_UIRESMODULE_PATH}));
  HMODULE h = LoadLibraryW((zv::spooler::DriverDirectory() + u"\\VQRc60_ENU.dll").c_str());
  ASSERT_NE(h, nullptr);
  HBITMAP bmp = zv::ui::LoadPngAsBitmap(h, 32100);
  ASSERT_NE(bmp, nullptr);
  BITMAP bm{};
  ASSERT_TRUE(GetObjectW(bmp, sizeof(bm), &bm));
  EXPECT_EQ(bm.bmWidth, 48);
  EXPECT_EQ(bm.bmHeight, 48);
  HBITMAP mask = zv::ui::CreateMaskFromCorner(bmp);
  ASSERT_NE(mask, nullptr);
  BITMAP mm{};
  ASSERT_TRUE(GetObjectW(mask, sizeof(mm), &mm));
  EXPECT_EQ(mm.bmWidth, 48);
  EXPECT_EQ(mm.bmHeight, 48);
  EXPECT_EQ(mm.bmBitsPixel, 1);
  // Both bitmaps belong to the caller, who must delete them.
  DeleteObject(mask);
  DeleteObject(bmp);
  // An id without a picture must give null, not an empty bitmap.
  EXPECT_EQ(zv::ui::LoadPngAsBitmap(h, 32199), nullptr) << "no such picture";
  EXPECT_EQ(zv::ui::LoadPngAsBitmap(h, 101), nullptr);
  EXPECT_EQ(zv::ui::CreateMaskFromCorner(nullptr), nullptr);
  FreeLibrary(h);
  zv::spooler::DeletePrinterDriver(u"Picture Driver");
}

}  // namespace
