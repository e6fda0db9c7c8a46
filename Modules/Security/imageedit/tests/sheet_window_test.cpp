// The sheet window driven through the test driver on a headless window: the
// widened update rectangle, grid dots, clicks with and without Shift, the
// rubber band, a drag that moves an object, double clicks and the right
// button's insertion point.
#include <gtest/gtest.h>

#include "during_modal.h"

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
#include "imageedit/toolbar.h"
#include "platform/winuser_scrollbar.h"
#include "test_window.h"

namespace {

class SheetWindowTest : public imageedit_test::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    zoom_ = std::make_unique<CCPEZoomInf>();
    grid_ = std::make_unique<CCPEGridInf>();
    zoom_->BaseFactor = 1.0;
    zoom_->Scale = 0.5;
    doc_.Zoom = zoom_.get();
    doc_.Grid = grid_.get();
    doc_.PageWidth = 1000;
    doc_.PageHeight = 800;
    MakeSheet();
  }
  // A sheet window on a shown test window, sized to the page.
  void MakeSheet() {
    frame_ = imageedit_test::MakeTestWindow(nullptr, 700, 600);
    ShowWindow(frame_, SW_SHOW);
    sheet_ = std::make_unique<CCPESheetWnd>(&doc_);
    ASSERT_TRUE(sheet_->CreateSheetWindow(frame_));
    Resize();
  }
  void TearDown() override {
    if (frame_) DestroyWindow(frame_);
    sheet_.reset();
    zoom_.reset();
    grid_.reset();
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
  std::unique_ptr<CCPEGridInf> grid_;  // made once the resource library is in place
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

// The class "WLBX Sheet Wnd" goes with the controller once its window is
// gone; a later sheet registers it again.
TEST_F(SheetWindowTest, TheClassIsUnregisteredWithTheController) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  EXPECT_TRUE(GetClassInfoExW(CCPEResLib::OwnModule(), CCPESheetWnd::kWindowClass, &wc));
  DestroyWindow(frame_);
  frame_ = nullptr;
  sheet_.reset();
  EXPECT_FALSE(GetClassInfoExW(CCPEResLib::OwnModule(), CCPESheetWnd::kWindowClass, &wc));
  frame_ = imageedit_test::MakeTestWindow(nullptr, 700, 600);
  sheet_ = std::make_unique<CCPESheetWnd>(&doc_);
  ASSERT_TRUE(sheet_->CreateSheetWindow(frame_));
  EXPECT_TRUE(GetClassInfoExW(CCPEResLib::OwnModule(), CCPESheetWnd::kWindowClass, &wc));
}

// While an object is dragged past the edge of the scrolling parent, each
// move posts the parent one thumb-track step, in the directions whose bar
// is shown and only where the position can go; the status bar shows the
// pointer's dots and, during the drag, the start and the distances.
TEST_F(SheetWindowTest, DraggingPastTheParentsEdgeScrollsItAndTheStatusBarFollows) {
  CCPEStatusBar bar;
  ASSERT_TRUE(bar.Create(RECT{0, 560, 700, 580}, frame_));
  doc_.StatusBar = &bar;
  auto status = [&] {
    char text[96] = "";
    GetDlgItemTextA(bar.Window, CCPEStatusBar::kTextId, text, sizeof text);
    return std::string(text);
  };
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_POS;
  si.nMin = 0;
  si.nMax = 100;
  si.nPos = 50;
  SetScrollInfo(frame_, SB_HORZ, &si, FALSE);
  SetScrollInfo(frame_, SB_VERT, &si, FALSE);
  sheet_->HorizontalBar = true;
  sheet_->VerticalBar = false;
  auto posted = [&](UINT message) {
    std::vector<int> to;
    MSG msg;
    while (PeekMessageW(&msg, frame_, message, message, PM_REMOVE)) {
      EXPECT_EQ(LOWORD(msg.wParam), SB_THUMBTRACK);
      to.push_back(static_cast<short>(HIWORD(msg.wParam)));
    }
    return to;
  };
  Add(kObjRect, RECT{100, 100, 300, 300});
  sheet_->OnMouseMove(0, 60, 30);
  EXPECT_EQ(status(), " 120,  60");
  sheet_->OnLeftButtonDown(MK_LBUTTON, 100, 100);
  sheet_->OnMouseMove(MK_LBUTTON, 120, 100);
  ASSERT_EQ(sheet_->DragMode, CCPESheetWnd::kDragMoving);
  EXPECT_EQ(status(), " 200, 200 -  240(  40), 200(   0)");
  EXPECT_TRUE(posted(WM_HSCROLL).empty()) << "inside the parent";
  sheet_->OnMouseMove(MK_LBUTTON, -5, 900);
  EXPECT_EQ(posted(WM_HSCROLL), std::vector<int>{49});
  EXPECT_TRUE(posted(WM_VSCROLL).empty()) << "no vertical bar shown";
  RECT client{};
  GetClientRect(frame_, &client);
  sheet_->OnMouseMove(MK_LBUTTON, client.right + 5, 100);
  EXPECT_EQ(posted(WM_HSCROLL), std::vector<int>{51});
  si.nPos = 1;
  SetScrollInfo(frame_, SB_HORZ, &si, FALSE);
  sheet_->OnMouseMove(MK_LBUTTON, -5, 100);
  EXPECT_TRUE(posted(WM_HSCROLL).empty()) << "one above the minimum";
  sheet_->OnLeftButtonUp(0, -5, 100);
  sheet_->OnMouseMove(0, -5, 100);
  EXPECT_TRUE(posted(WM_HSCROLL).empty()) << "no drag";
  doc_.StatusBar = nullptr;
}

// Fill patterns stay fixed to the page whatever part of the window is
// repainted, also in a right-to-left document (whose window is mirrored).
TEST_F(SheetWindowTest, FillPatternsStayFixedToThePageOnPartialRepaints) {
  for (bool rtl : {false, true}) {
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    DestroyWindow(frame_);
    sheet_.reset();
    doc_.RightToLeft = rtl;
    // Above the base scale the fills are dot screens of a pitch other than
    // the 8 pixels the update rectangles are widened to.
    zoom_->Scale = 2.0;
    doc_.PageWidth = 100;
    doc_.PageHeight = 80;
    MakeSheet();
    CCPEObject* rect = Add(kObjRect, RECT{5, 5, 90, 70});
    rect->Props.FillOn = 1;
    rect->Props.FillPattern = 2;
    UpdateWindow(sheet_->Window);
    std::vector<COLORREF> full;
    for (int y = 13; y < 45; ++y)
      for (int x = 13; x < 45; ++x) full.push_back(Pixel(x, y));
    const RECT part{13, 13, 37, 31};
    InvalidateRect(sheet_->Window, &part, FALSE);
    UpdateWindow(sheet_->Window);
    int differing = 0, black = 0;
    size_t i = 0;
    for (int y = 13; y < 45; ++y)
      for (int x = 13; x < 45; ++x, ++i) {
        differing += Pixel(x, y) != full[i];
        black += full[i] == RGB(0, 0, 0);
      }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(black, 0) << "the pattern shows";
  }
  doc_.RightToLeft = false;
}

TEST_F(SheetWindowTest, GridDotsAtTheirPitch) {
  grid_->GridDsp = true;
  struct Case {
    double scale;
    int width;
    int pitch;
  } cases[] = {{2.0, 3, 6}, {0.25, 2, 1}, {0.5, 50, 25}, {0.01, 50, 1}};  // 0.5 is not above 1: one pixel
  for (const Case& c : cases) {
    zoom_->Scale = c.scale;
    doc_.PageWidth = doc_.PageHeight = static_cast<int>(200 / c.scale);
    grid_->GridWidth = c.width;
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
  // leaves it alone selected (a point away from the last click: a second
  // click on the same point would be a double click, which opens the
  // property dialog).
  zv::ui::Click(sheet_->Window, At(850, 250));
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
  {
    // The property dialog opens on the rectangle; cancelled.
    imageedit_test::DuringModal cancel([] { return zv::ui::Text(zv::ui::Active()) == u"Rectangle Properties"; }, [] {
      HWND dialog = zv::ui::Active();
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(zv::ui::Text(dialog), u"Rectangle Properties");
      zv::ui::Click(GetDlgItem(dialog, IDCANCEL));
    });
    zv::ui::DoubleClick(sheet_->Window, At(200, 200));
  }
  EXPECT_EQ(SelectedSet(), "10");
  EXPECT_TRUE(sheet_->CommandEnabled(kCmdUndo));  // the properties command took its snapshot
  EXPECT_EQ(sheet_->FindTextEdit(), nullptr);

  // A text object opens its in-place editor; closing it unchanged takes no snapshot.
  sheet_->DiscardSnapshots();
  zv::ui::DoubleClick(sheet_->Window, At(600, 150));
  HWND edit = sheet_->FindTextEdit();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(zv::ui::Text(edit), u"Memo");
  UpdateWindow(sheet_->Window);
  Snapshot("sheet_text_in_place");
  ASSERT_TRUE(sheet_->EndTextEdit(-1));
  EXPECT_EQ(sheet_->FindTextEdit(), nullptr);
  EXPECT_FALSE(sheet_->CommandEnabled(kCmdUndo));
  // Changed: the new text, and undo brings the old one back.
  ASSERT_TRUE(sheet_->BeginTextEdit(1));
  SetWindowTextW(sheet_->FindTextEdit(), u"Changed memo");
  ASSERT_TRUE(sheet_->EndTextEdit(1));
  EXPECT_EQ(sheet_->Objects[1]->Text(), "Changed memo");
  ASSERT_TRUE(sheet_->UndoCommand());
  EXPECT_EQ(sheet_->Objects[1]->Text(), "Memo");

  zv::ui::RightClick(sheet_->Window, POINT{150, 90});
  EXPECT_EQ(sheet_->NextInsert.x, 300);
  EXPECT_EQ(sheet_->NextInsert.y, 180);
}

TEST_F(SheetWindowTest, ShiftKeepsAMoveOnTheAxisItStartedOn) {
  CCPEObject* rect = Add(kObjRect, RECT{200, 200, 400, 400});
  // A Shift press on the unselected object adds it, and the drag moves it.
  zv::ui::KeyDown(VK_SHIFT);
  zv::ui::Drag(sheet_->Window, At(300, 300), At(320, 420), 6);  // mostly downwards
  EXPECT_DOUBLE_EQ(rect->Props.Frame.Left, 200);
  EXPECT_DOUBLE_EQ(rect->Props.Frame.Top, 320);
  sheet_->Deselect(-1);
  zv::ui::Drag(sheet_->Window, At(300, 400), At(420, 410), 6);  // mostly sideways
  zv::ui::KeyUp(VK_SHIFT);
  EXPECT_DOUBLE_EQ(rect->Props.Frame.Left, 320);
  EXPECT_DOUBLE_EQ(rect->Props.Frame.Top, 320);
}

TEST_F(SheetWindowTest, GridSnapKeepsTheSelectionsShape) {
  grid_->GridFit = true;
  grid_->GridWidth = 10;
  CCPEObject* a = Add(kObjRect, RECT{103, 107, 203, 207});
  CCPEObject* b = Add(kObjRect, RECT{303, 207, 403, 307});
  sheet_->Select(0);
  sheet_->Select(1);
  zv::ui::Drag(sheet_->Window, At(150, 150), At(250, 230), 6);
  const double gapX = b->Props.Frame.Left - a->Props.Frame.Left;
  const double gapY = b->Props.Frame.Top - a->Props.Frame.Top;
  EXPECT_DOUBLE_EQ(gapX, 200);
  EXPECT_DOUBLE_EQ(gapY, 100);
  EXPECT_EQ(static_cast<int>(b->Props.Frame.Left) % 10, 0);
  EXPECT_EQ(static_cast<int>(b->Props.Frame.Top) % 10, 0);
  EXPECT_GT(b->Props.Frame.Left, 303);
}

// The centre of the handle of the index, in client pixels.
POINT HandleCentre(const CCPESheetWnd& sheet, int index) {
  for (const auto& h : sheet.Handles) {
    if (h.Index == index) return POINT{(h.Rect.left + h.Rect.right) / 2, (h.Rect.top + h.Rect.bottom) / 2};
  }
  ADD_FAILURE() << "no handle " << index;
  return POINT{0, 0};
}

TEST_F(SheetWindowTest, HandlesResizeInTheObjectsOwnAxes) {
  CCPEObject* rect = Add(kObjRect, RECT{300, 300, 500, 400});
  rect->Props.Frame.SetAngle(90);
  sheet_->Select(0);
  UpdateWindow(sheet_->Window);
  const POINT right = HandleCentre(*sheet_, 3);
  zv::ui::Hover(sheet_->Window, right);
  EXPECT_EQ(sheet_->CursorId, IDC_SIZENS);  // the right handle of a turned object lies below it
  // Dragging it 40 dots down lengthens the object's own x extent.
  const double width = rect->Props.Frame.Right - rect->Props.Frame.Left;
  zv::ui::Drag(sheet_->Window, right, POINT{right.x, right.y + 20}, 4);
  EXPECT_NEAR(rect->Props.Frame.Right - rect->Props.Frame.Left, width + 40, 1);
  EXPECT_NEAR(rect->Props.Frame.Bottom - rect->Props.Frame.Top, 100, 1e-9);
}

// The sheet paints a turned object turned about its pivot, and its
// handles turned with it onto the boxes its handle records hold.
TEST_F(SheetWindowTest, TurnedObjectsArePaintedTurned) {
  CCPEObject* rect = Add(kObjRect, RECT{300, 300, 500, 400});  // pivot (400, 350)
  rect->Props.FillPattern = kFillBlack;
  rect->Props.Frame.SetAngle(30);
  CCPEObject* text = Add(kObjText, RECT{600, 500, 900, 600});
  ASSERT_TRUE(text->Init(kObjText, "Turned on the sheet", 1.0));
  text->Props.Frame.SetAngle(-20);
  text->Props.BorderOn = 1;
  sheet_->Select(0);
  UpdateWindow(sheet_->Window);
  // (90, 45) from the pivot turned by 30 degrees is (55.4, 84.0): dots
  // (455, 434), client (227, 217). The unturned corner's pixel stays clear.
  EXPECT_EQ(Pixel(227, 217), RGB(0, 0, 0));
  EXPECT_NE(Pixel(247, 197), RGB(0, 0, 0));
  EXPECT_NE(Pixel(152, 152), RGB(0, 0, 0));
  ASSERT_EQ(sheet_->Handles.size(), 8u);
  for (const auto& handle : sheet_->Handles) {
    const RECT& box = handle.Rect;
    EXPECT_EQ(Pixel((box.left + box.right) / 2, (box.top + box.bottom) / 2), RGB(255, 0, 0)) << handle.Index;
  }
  Snapshot("sheet_turned_objects");
}

TEST_F(SheetWindowTest, CtrlKeepsTheAspectAndStraightensLines) {
  CCPEObject* rect = Add(kObjRect, RECT{300, 300, 500, 400});
  sheet_->Select(0);
  UpdateWindow(sheet_->Window);
  const POINT top = HandleCentre(*sheet_, 1);
  zv::ui::Hover(sheet_->Window, top);
  EXPECT_EQ(sheet_->CursorId, IDC_SIZENS);
  zv::ui::KeyDown(VK_CONTROL);
  zv::ui::Drag(sheet_->Window, top, POINT{top.x, top.y - 5}, 1);  // 10 dots up
  zv::ui::KeyUp(VK_CONTROL);
  EXPECT_DOUBLE_EQ(rect->Props.Frame.Right - rect->Props.Frame.Left, 220);
  EXPECT_DOUBLE_EQ(rect->Props.Frame.Bottom - rect->Props.Frame.Top, 110);
  EXPECT_DOUBLE_EQ(rect->Props.Frame.Left, 290);

  sheet_->DestroyAll();
  CCPEObject* line = Add(kObjLine, RECT{100, 100, 300, 140});
  sheet_->Select(0);
  UpdateWindow(sheet_->Window);
  const POINT end = HandleCentre(*sheet_, 4);
  zv::ui::Hover(sheet_->Window, end);
  zv::ui::KeyDown(VK_CONTROL);
  zv::ui::Drag(sheet_->Window, end, POINT{end.x + 10, end.y + 3}, 2);
  zv::ui::KeyUp(VK_CONTROL);
  EXPECT_DOUBLE_EQ(line->Props.Frame.Bottom, line->Props.Frame.Top);
  EXPECT_DOUBLE_EQ(line->Props.Frame.Top, 100);
  EXPECT_GT(line->Props.Frame.Right, 300);
}

}  // namespace
