// The image window: the page centred or scrolled, the bars by zoom setting,
// relayout, the wheel and a click beside the page.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "during_modal.h"
#include "editor_fixture.h"
#include "imageedit/grid.h"
#include "imageedit/image_wnd.h"
#include "imageedit/objects.h"
#include "imageedit/zoom.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/winuser_metrics.h"
#include "platform/winuser_scrollbar.h"

namespace {

// Hosts an image window in a plain top-level window and checks where the sheet lies, which scroll
// bars appear and how far they reach. Open writes the page size and zoom into the shared context,
// then creates the image window from it, so the context and the zoom and grid objects it points to
// must outlive that window. The tests then read its members and the real window state side by
// side. The host's window class is registered once through a static local, as a second
// registration of the same name would fail.
HWND MakeMain() {
  static const ATOM atom = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"ImageEditImageWndTest";
    return RegisterClassW(&wc);
  }();
  (void)atom;
  return CreateWindowExW(0, u"ImageEditImageWndTest", u"Image window test",
                         WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 840, 660, nullptr, nullptr, nullptr,
                         nullptr);
}

// The context holds plain pointers to zoom_ and grid_, which the fixture owns, and a link to
// result_, where the image window reports a failure to load.
class ImageWndTest : public imageedit_test::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    zoom_ = std::make_unique<CCPEZoomInf>();
    zoom_->BaseFactor = 1.0;
    zoom_->Zoom = 100;  // one pixel per dot
    grid_ = std::make_unique<CCPEGridInf>();
    context_.Zoom = zoom_.get();
    context_.Grid = grid_.get();
    context_.ResultOut = ResultLink{&result_};
    main_ = MakeMain();
  }
  void TearDown() override {
    // The image window goes first, while its parent window and the zoom and grid behind its
    // context still exist.
    image_.reset();
    DestroyWindow(main_);
    grid_.reset();
    zoom_.reset();
    EditorTest::TearDown();
  }
  void Open(int pageWidth, int pageHeight, int zoom = 100) {
    context_.PageWidth = pageWidth;
    context_.PageHeight = pageHeight;
    zoom_->Zoom = zoom;
    image_ = std::make_unique<CCPEImageWnd>(&context_);
    ASSERT_TRUE(image_->Create(RECT{0, 0, 800, 600}, main_, &context_));
  }
  RECT SheetRect() const {
    RECT r{};
    GetWindowRect(image_->Sheet.Window, &r);
    // A null source window means screen coordinates; the 2 converts both corners of the rectangle,
    // giving the sheet's place in the image window's client area.
    MapWindowPoints(nullptr, image_->Window, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  // The main window passes the wheel on to the image window.
  void Wheel(int notches) {
    // One notch is 120. The cast through short keeps the sign in the high word: -1 gives -120,
    // stored as 0xFF88.
    SendMessageW(image_->Window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(120 * notches))), 0);
  }
  RECT Client() const {
    RECT c{};
    GetClientRect(image_->Window, &c);
    return c;
  }
  int RangeMax(int bar) const {
    // Starting at -1 makes a failed query show up, since the lower end must be 0.
    int low = -1, high = -1;
    GetScrollRange(image_->Window, bar, &low, &high);
    EXPECT_EQ(low, 0);
    return high;
  }

  MieEditContext context_;
  int32_t result_ = 0;
  std::unique_ptr<CCPEZoomInf> zoom_;
  std::unique_ptr<CCPEGridInf> grid_;
  HWND main_ = nullptr;
  std::unique_ptr<CCPEImageWnd> image_;
};

TEST_F(ImageWndTest, SmallPageIsCentredWithoutBars) {
  Open(400, 300);
  EXPECT_EQ(result_, 0);
  const RECT c = Client();
  const RECT s = SheetRect();
  const int edge = GetSystemMetrics(SM_CXEDGE);
  // Centring uses the page's 400 by 300 without its border, while the sheet's outer width adds one
  // edge on each side.
  EXPECT_EQ(s.left, (c.right - 400) / 2);
  EXPECT_EQ(s.top, (c.bottom - 300) / 2);
  EXPECT_EQ(s.right - s.left, 400 + 2 * edge);
  EXPECT_EQ(image_->VerticalBar, 0);
  EXPECT_EQ(image_->HorizontalBar, 0);
  EXPECT_FALSE(image_->Sheet.VerticalBar);
  zv::ui::PumpUntilIdle();
  EXPECT_TRUE(imageedit_test::SaveSnapshot(main_, "image_window_centred"));
}

TEST_F(ImageWndTest, TallPageShowsOnlyTheVerticalBar) {
  Open(400, 1000);
  EXPECT_EQ(image_->VerticalBar, 1);
  EXPECT_EQ(image_->HorizontalBar, 0);
  EXPECT_TRUE(image_->Sheet.VerticalBar);
  RECT sheetClient{};
  GetClientRect(image_->Sheet.Window, &sheetClient);
  // The range is what does not fit plus 8 pixels. A sheet client height of 1000 in a view of 600
  // would give 1000 - 600 + 8 = 408.
  EXPECT_EQ(RangeMax(SB_VERT), sheetClient.bottom - Client().bottom + 8);
  // The style bits show whether Windows really displays the bar, apart from the window's own
  // VerticalBar member.
  EXPECT_TRUE(GetWindowLongW(image_->Window, GWL_STYLE) & WS_VSCROLL);
  EXPECT_FALSE(GetWindowLongW(image_->Window, GWL_STYLE) & WS_HSCROLL);
  EXPECT_EQ(SheetRect().top, 0);  // too tall to centre
  EXPECT_GT(SheetRect().left, 0);  // centred across

  // One notch towards the user scrolls down by 32 pixels.
  Wheel(-1);
  EXPECT_EQ(GetScrollPos(image_->Window, SB_VERT), 32);
  // Scrolling moves the sheet window itself, so a position of 32 puts its top at -32.
  EXPECT_EQ(SheetRect().top, -32);
  Wheel(1);
  EXPECT_EQ(GetScrollPos(image_->Window, SB_VERT), 0);
  image_->ScrollVertical(SB_BOTTOM, 0);
  EXPECT_EQ(GetScrollPos(image_->Window, SB_VERT), RangeMax(SB_VERT));

  // A relayout returns to the page's top-left corner.
  image_->Relayout();
  EXPECT_EQ(GetScrollPos(image_->Window, SB_VERT), 0);
  EXPECT_EQ(GetScrollPos(image_->Window, SB_HORZ), 0);
  EXPECT_EQ(SheetRect().top, 0);
}

TEST_F(ImageWndTest, FittingZoomsHideTheBars) {
  const struct {
    int zoom;
    int width, height;
    int vertical, horizontal;
  } rows[] = {
      {CCPEZoomInf::kFitWidth, 2000, 6000, 1, 0},  // the width never needs a bar
      {CCPEZoomInf::kFitPage, 2000, 6000, 0, 0},
      {100, 2000, 300, 0, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.zoom);
    // Open builds the new image window before the assignment would release the old one, so the old
    // one is removed first and two never share the host.
    image_.reset();
    Open(row.width, row.height, row.zoom);
    EXPECT_EQ(image_->VerticalBar, row.vertical);
    EXPECT_EQ(image_->HorizontalBar, row.horizontal);
    EXPECT_EQ(image_->Sheet.HorizontalBar, row.horizontal != 0);
  }
  // Without a vertical bar the wheel does nothing.
  const RECT before = SheetRect();
  // The window of the last row is still open; its page is 300 high, so it has no vertical bar.
  Wheel(-1);
  EXPECT_EQ(SheetRect().top, before.top);
}

TEST_F(ImageWndTest, ClickBesideThePageDeselects) {
  Open(400, 300);
  auto o = CCPEObject::Create(&context_, kObjRect);
  o->Props.Frame.SetRect(RECT{10, 10, 100, 100});
  image_->Sheet.Objects.push_back(std::move(o));
  image_->Sheet.Select(0);
  ASSERT_TRUE(image_->Sheet.Objects[0]->Selected);
  // The page is 400 wide and centred in a client about 800 wide, so the point 3,3 is on the image
  // window and not on the sheet. The click has to be passed on to clear the selection there.
  zv::ui::Click(image_->Window, POINT{3, 3});
  EXPECT_FALSE(image_->Sheet.Objects[0]->Selected);
}

TEST_F(ImageWndTest, MissingDrawingSetsResult) {
  context_.FilePath = "C:\\nowhere\\missing.mie";
  Open(400, 300);
  // The failed load is reported through the context's result link, while Create itself still
  // succeeds, as Open asserts, and leaves an empty sheet.
  EXPECT_EQ(result_, -1);
  EXPECT_TRUE(image_->Sheet.Objects.empty());
}

}  // namespace
