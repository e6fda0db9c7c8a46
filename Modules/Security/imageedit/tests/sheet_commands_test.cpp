// The sheet commands: walking the selection, delete, paste of the three
// clipboard sources as one undo step, order and align about the key object,
// and the font size of an inserted text box.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "imageedit/sheet.h"
#include "imageedit/zoom.h"
#include "platform/screen.h"
#include "platform/wingdi.h"
#include "platform/winuser_clipboard.h"
#include "test_window.h"

namespace {

class SheetCommandsTest : public imageedit_test::EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    zoom_ = std::make_unique<CCPEZoomInf>();
    grid_ = std::make_unique<CCPEGridInf>();
    zoom_->BaseFactor = 1.0;
    doc_.Zoom = zoom_.get();
    doc_.Grid = grid_.get();
    doc_.PageWidth = 1728;
    doc_.PageHeight = 2112;
    frame_ = imageedit_test::MakeTestWindow(nullptr, 1800, 2200);
    sheet_ = std::make_unique<CCPESheetWnd>(&doc_);
    sheet_->Window = imageedit_test::MakeTestWindow(frame_, 1728, 2112);
  }
  void TearDown() override {
    sheet_.reset();
    DestroyWindow(frame_);
    zoom_.reset();
    grid_.reset();
    EditorTest::TearDown();
  }
  // n rectangles whose left edges are 0, 100, 200 ... (their names).
  void AddRects(int n) {
    for (int i = 0; i < n; ++i) {
      auto o = CCPEObject::Create(&doc_, kObjRect);
      o->Props.Frame.SetRect(RECT{i * 100, 0, i * 100 + 50, 50});
      sheet_->Objects.push_back(std::move(o));
    }
  }
  std::string Order() const {
    std::string s;
    for (const auto& o : sheet_->Objects) s += static_cast<char>('0' + static_cast<int>(o->Props.Frame.Left) / 100);
    return s;
  }
  std::string SelectedSet() const {
    std::string s;
    for (size_t i = 0; i < sheet_->Objects.size(); ++i) s += sheet_->Objects[i]->Selected ? '1' : '0';
    return s;
  }
  void SelectOnly(std::initializer_list<int> indexes) {
    sheet_->Deselect(-1);
    for (int i : indexes) sheet_->Select(i);
  }

  MieEditContext doc_;
  std::unique_ptr<CCPEGridInf> grid_;  // made once the resource library is in place
  std::unique_ptr<CCPEZoomInf> zoom_;
  HWND frame_ = nullptr;
  std::unique_ptr<CCPESheetWnd> sheet_;
};

TEST_F(SheetCommandsTest, TabAndShiftTabWalkTheSelection) {
  AddRects(4);
  SelectOnly({3});
  sheet_->SelectNext();
  EXPECT_EQ(SelectedSet(), "1000");
  sheet_->SelectNext();
  EXPECT_EQ(SelectedSet(), "0100");
  sheet_->SelectPrevious();
  EXPECT_EQ(SelectedSet(), "1000");
  sheet_->SelectPrevious();
  EXPECT_EQ(SelectedSet(), "0001");
  sheet_->Deselect(-1);
  sheet_->SelectPrevious();
  EXPECT_EQ(SelectedSet(), "0001");
  sheet_->Deselect(-1);
  sheet_->SelectNext();
  EXPECT_EQ(SelectedSet(), "1000");
  sheet_->SelectAll();
  EXPECT_EQ(SelectedSet(), "1111");
}

TEST_F(SheetCommandsTest, DeleteSelectedKeepsTheOthersInOrder) {
  AddRects(4);
  SelectOnly({1, 2});
  sheet_->DeleteSelected();
  EXPECT_EQ(Order(), "03");
  AddRects(0);
  SelectOnly({1});
  sheet_->DeleteSelected();
  EXPECT_EQ(Order(), "0");
  ASSERT_TRUE(sheet_->UndoCommand());
  EXPECT_EQ(Order(), "03");
}

TEST_F(SheetCommandsTest, OrderCommands) {
  struct Case {
    UINT command;
    std::initializer_list<int> selected;
    const char* order;
  } cases[] = {
      {2827, {0, 2}, "13402"},  // bring to front
      {2829, {2, 4}, "24013"},  // send to back
      {2836, {3, 4}, "01243"},  // forward one place: the top two exchange
      {2836, {3}, "01243"},     // the second-highest goes to the top
      {2837, {1}, "10234"},     // backward one place
      {2837, {0}, "01234"},     // already at the bottom
  };
  for (const Case& c : cases) {
    sheet_->DestroyAll();
    AddRects(5);
    SelectOnly(c.selected);
    sheet_->Arrange(c.command);
    EXPECT_EQ(Order(), c.order) << c.command;
    // The key object (the last selected) is found again after the move.
    ASSERT_GE(sheet_->Key, 0);
    EXPECT_EQ(static_cast<int>(sheet_->Objects[sheet_->Key]->Props.Frame.Left) / 100,
              *(c.selected.end() - 1))
        << c.command;
  }
}

TEST_F(SheetCommandsTest, AlignAboutTheKeyObject) {
  AddRects(3);
  sheet_->Objects[2]->Props.Frame.SetRect(RECT{300, 40, 420, 100});
  SelectOnly({0, 1, 2});  // key: object 2
  sheet_->Arrange(2820);
  for (const auto& o : sheet_->Objects) EXPECT_DOUBLE_EQ(o->Props.Frame.Left, 300);
  sheet_->Arrange(2824);
  for (const auto& o : sheet_->Objects) EXPECT_DOUBLE_EQ(o->Props.Frame.Bottom, 100);
  // Right-to-left: 2820 aligns the right edges.
  doc_.RightToLeft = true;
  sheet_->Objects[0]->Props.Frame.SetRect(RECT{0, 0, 10, 10});
  sheet_->Arrange(2820);
  EXPECT_DOUBLE_EQ(sheet_->Objects[0]->Props.Frame.Right, 420);
  // Without a selected key: a beep, nothing moves.
  sheet_->Deselect(-1);
  sheet_->Objects[0]->Props.Frame.SetRect(RECT{0, 0, 10, 10});
  sheet_->Arrange(2822);
  EXPECT_DOUBLE_EQ(sheet_->Objects[0]->Props.Frame.Right, 10);
}

TEST_F(SheetCommandsTest, PasteTakesTextAndBitmapAsOneUndoStep) {
  AddRects(1);
  ASSERT_TRUE(OpenClipboard(sheet_->Window));
  EmptyClipboard();
  HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 6);
  std::memcpy(GlobalLock(text), "Hello", 6);
  GlobalUnlock(text);
  ASSERT_NE(SetClipboardData(CF_TEXT, text), nullptr);
  HBITMAP bitmap = CreateBitmap(64, 32, 1, 32, nullptr);
  ASSERT_NE(SetClipboardData(CF_BITMAP, bitmap), nullptr);
  CloseClipboard();

  ASSERT_TRUE(sheet_->Paste());
  ASSERT_EQ(sheet_->Objects.size(), 3u);
  EXPECT_EQ(sheet_->Objects[1]->Kind(), kObjText);
  EXPECT_EQ(sheet_->Objects[1]->Text(), "Hello");
  EXPECT_EQ(sheet_->Objects[2]->Kind(), kObjImage);
  EXPECT_NE(sheet_->Objects[2]->Bitmap(), nullptr);
  EXPECT_EQ(SelectedSet(), "011");

  ASSERT_TRUE(sheet_->UndoCommand());
  EXPECT_EQ(sheet_->Objects.size(), 1u);
  ASSERT_TRUE(sheet_->RedoCommand());
  ASSERT_EQ(sheet_->Objects.size(), 3u);
  EXPECT_EQ(sheet_->Objects[1]->Text(), "Hello");

  // The private format comes first, before the text.
  SelectOnly({0});
  ASSERT_TRUE(sheet_->CopyToClipboard());
  ASSERT_TRUE(sheet_->Paste());
  ASSERT_EQ(sheet_->Objects.size(), 4u);
  EXPECT_EQ(sheet_->Objects[3]->Kind(), kObjRect);
}

TEST_F(SheetCommandsTest, InsertedTextTakesItsFontSizeFromTheFrameHeight) {
  zoom_->BaseFactor = 0.16;
  ASSERT_TRUE(sheet_->InsertObject(kObjText, "Note", false));
  CCPEObject& text = *sheet_->Objects.back();
  HDC screen = GetDC(nullptr);
  ASSERT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(text.Props.Frame.Bottom - text.Props.Frame.Top, 100);
  EXPECT_EQ(text.Props.FontSize, 12);  // int(100 x 0.16) x 72 / 96
  EXPECT_TRUE(text.Selected);
  // An object that cannot be made changes nothing.
  EXPECT_FALSE(sheet_->InsertObject(kObjImage, "/no/such/picture.bmp", true));
  EXPECT_EQ(sheet_->Objects.size(), 1u);
  EXPECT_FALSE(sheet_->InsertObject(9, nullptr, true));
}

}  // namespace
