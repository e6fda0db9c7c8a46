// The sheet window driven through the test driver on a headless window: the
// widened update rectangle, grid dots, clicks with and without Shift, the
// rubber band, a drag that moves an object, double clicks and the right
// button's insertion point.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "imageedit/sheet.h"
#include "imageedit/zoom.h"
#include "platform/screen.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/wingdi.h"
#include "test_window.h"

namespace {

class SheetWindowTest : public imageedit_test::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    zoom_ = std::make_unique<CCPEZoomInf>();
    zoom_->BaseFactor = 1.0;
    zoom_->Scale = 0.5;
    doc_.Zoom = zoom_.get();
    doc_.Grid = &grid_;
    doc_.PageWidth = 1000;
    doc_.PageHeight = 800;
    frame_ = imageedit_test::MakeTestWindow(nullptr, 700, 600);
    ShowWindow(frame_, SW_SHOW);
    sheet_ = std::make_unique<CCPESheetWnd>(&doc_);
    ASSERT_TRUE(sheet_->CreateSheetWindow(frame_));
    Resize();
  }
  void TearDown() override {
    DestroyWindow(frame_);
    sheet_.reset();
    zoom_.reset();
    EditorTest::TearDown();
  }
  // The sheet's client area covers the page at the zoom scale.
  void Resize() {
    RECT outer{0, 0, static_cast<LONG>(doc_.PageWidth * zoom_->Scale), static_cast<LONG>(doc_.PageHeight * zoom_->Scale)};
    AdjustWindowRectEx(&outer, WS_CHILD | WS_BORDER, FALSE, WS_EX_STATICEDGE);
    MoveWindow(sheet_->Window, 0, 0, outer.right - outer.left, outer.bottom - outer.top, TRUE);
    zv::ui::PumpUntilIdle();
  }
  CCPEObject* Add(int kind, RECT dots) {
    auto o = CCPEObject::Create(&doc_, kind);
    o->Props.Frame.SetRect(dots);
    sheet_->Objects.push_back(std::move(o));
    InvalidateRect(sheet_->Window, nullptr, TRUE);
    return sheet_->Objects.back().get();
  }
  // Client pixels of a point in dots.
  POINT At(int x, int y) const {
    return POINT{static_cast<LONG>(x * zoom_->Scale), static_cast<LONG>(y * zoom_->Scale)};
  }
  std::string SelectedSet() const {
    std::string s;
    for (const auto& o : sheet_->Objects) s += o->Selected ? '1' : '0';
    return s;
  }
  void ShiftClick(POINT p) {
    zv::ui::KeyDown(VK_SHIFT);
    zv::ui::Click(sheet_->Window, p);
    zv::ui::KeyUp(VK_SHIFT);
  }
  COLORREF Pixel(int x, int y) {
    HDC dc = GetDC(sheet_->Window);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(sheet_->Window, dc);
    return c;
  }
  void Snapshot(const std::string& name) {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(zv::ui::SnapshotPixels(frame_, false, &pixels, &w, &h));
    const zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(pixels.data())};
    EXPECT_FALSE(zv::ui::WriteSnapshotForReview("imageedit", name, view).empty());
  }

  MieEditContext doc_;
  CCPEGridInf grid_;
  std::unique_ptr<CCPEZoomInf> zoom_;
  HWND frame_ = nullptr;
  std::unique_ptr<CCPESheetWnd> sheet_;
};

TEST_F(SheetWindowTest, UpdateRectanglesWidenToMultiplesOfEight) {
  struct Case {
    RECT in, out;
  } cases[] = {
      {{13, 5, 40, 9}, {8, 0, 48, 9}},
      {{0, 0, 16, 16}, {0, 0, 24, 16}},
      {{7, 15, 9, 17}, {0, 8, 16, 17}},
  };
  for (const Case& c : cases) {
    const RECT r = CCPESheetWnd::WidenUpdateRect(c.in);
    EXPECT_EQ(r.left, c.out.left);
    EXPECT_EQ(r.top, c.out.top);
    EXPECT_EQ(r.right, c.out.right);
    EXPECT_EQ(r.bottom, c.out.bottom);
  }
}

TEST_F(SheetWindowTest, GridDotsAtTheirPitch) {
  grid_.GridDisplay = true;
  struct Case {
    double scale;
    int width;
    int pitch;
  } cases[] = {{2.0, 3, 6}, {0.25, 2, 1}, {0.5, 50, 25}};
  for (const Case& c : cases) {
    zoom_->Scale = c.scale;
    doc_.PageWidth = doc_.PageHeight = static_cast<int>(200 / c.scale);
    grid_.GridWidth = c.width;
    Resize();
    InvalidateRect(sheet_->Window, nullptr, TRUE);
    UpdateWindow(sheet_->Window);
    EXPECT_EQ(Pixel(0, 0), RGB(0, 0, 255)) << c.scale;
    EXPECT_EQ(Pixel(c.pitch, c.pitch), RGB(0, 0, 255)) << c.scale;
    if (c.pitch > 1) {
      EXPECT_NE(Pixel(c.pitch - 1, c.pitch), RGB(0, 0, 255)) << c.scale;
      EXPECT_NE(Pixel(1, 0), RGB(0, 0, 255)) << c.scale;
    }
  }
}

TEST_F(SheetWindowTest, ClicksSelect) {
  Add(kObjRect, RECT{100, 100, 300, 300});
  Add(kObjRect, RECT{400, 100, 600, 300});
  Add(kObjRect, RECT{700, 100, 900, 300});
  zv::ui::Click(sheet_->Window, At(200, 200));
  EXPECT_EQ(SelectedSet(), "100");
  ShiftClick(At(500, 200));
  EXPECT_EQ(SelectedSet(), "110");
  ShiftClick(At(200, 200));  // Shift on a selected object deselects it
  EXPECT_EQ(SelectedSet(), "010");
  ShiftClick(At(800, 200));
  EXPECT_EQ(SelectedSet(), "011");
  // A click on one of several selected objects, released without moving,
  // leaves it alone selected.
  zv::ui::Click(sheet_->Window, At(800, 200));
  EXPECT_EQ(SelectedSet(), "001");
  zv::ui::Click(sheet_->Window, At(50, 700));  // on the empty page
  EXPECT_EQ(SelectedSet(), "000");
  EXPECT_EQ(sheet_->DragMode, CCPESheetWnd::kDragIdle);
  EXPECT_EQ(sheet_->DragStart.x, -1);
}

TEST_F(SheetWindowTest, RubberBandSelectsWhatLiesWhollyInside) {
  Add(kObjRect, RECT{100, 100, 300, 300});
  Add(kObjRect, RECT{400, 100, 600, 300});
  // Around the first and half over the second.
  zv::ui::Drag(sheet_->Window, At(50, 50), At(500, 350));
  EXPECT_EQ(SelectedSet(), "10");
  zv::ui::KeyDown(VK_SHIFT);
  zv::ui::Drag(sheet_->Window, At(350, 50), At(650, 350));
  zv::ui::KeyUp(VK_SHIFT);
  EXPECT_EQ(SelectedSet(), "11");
  Snapshot("sheet_band_selection");
}

TEST_F(SheetWindowTest, DragMovesTheSelection) {
  CCPEObject* rect = Add(kObjRect, RECT{100, 100, 300, 300});
  rect->Props.FillPattern = 4;
  zv::ui::Drag(sheet_->Window, At(200, 200), At(400, 300), 8);
  EXPECT_EQ(SelectedSet(), "1");
  EXPECT_DOUBLE_EQ(rect->Props.Frame.Left, 300);
  EXPECT_DOUBLE_EQ(rect->Props.Frame.Top, 200);
  EXPECT_TRUE(sheet_->CommandEnabled(kCmdUndo));
  EXPECT_FALSE(rect->Moving);
  // A press that stays within the drag distance moves nothing.
  zv::ui::Drag(sheet_->Window, At(400, 300), POINT{At(400, 300).x + 2, At(400, 300).y + 1}, 2);
  EXPECT_DOUBLE_EQ(rect->Props.Frame.Left, 300);
  UpdateWindow(sheet_->Window);
  Snapshot("sheet_dragged_rectangle");
}

TEST_F(SheetWindowTest, DoubleClicksAndTheRightButton) {
  Add(kObjRect, RECT{100, 100, 300, 300});
  CCPEObject* text = Add(kObjText, RECT{400, 100, 800, 200});
  text->Init(kObjText, "Memo", 1.0);
  zv::ui::DoubleClick(sheet_->Window, At(200, 200));
  EXPECT_EQ(SelectedSet(), "10");
  EXPECT_TRUE(sheet_->CommandEnabled(kCmdUndo));  // the properties command took its snapshot
  zv::ui::DoubleClick(sheet_->Window, At(600, 150));
  EXPECT_EQ(SelectedSet(), "01");

  zv::ui::RightClick(sheet_->Window, POINT{150, 90});
  EXPECT_EQ(sheet_->NextInsert.x, 300);
  EXPECT_EQ(sheet_->NextInsert.y, 180);
}

}  // namespace
