// The sheet controller: selection, command enabling, snapshots, the private
// clipboard payload (through the platform's clipboard), the nudge, the
// default frames and drawing the whole sheet.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dib_surface.h"
#include "editor_fixture.h"
#include "imageedit/sheet.h"
#include "imageedit/zoom.h"
#include "platform/winuser_clipboard.h"
#include "platform/winuser_metrics.h"
#include "test_window.h"

namespace {

// Drives one sheet controller by calling its methods directly and checking the object list, the
// clipboard bytes, the posted messages or the pixels that result. Each test starts from an empty
// sheet on a 1728 x 2112 page at scale 1, adds objects through the fixture, and then selects,
// copies, nudges or draws them. The controller reaches zoom and grid through raw pointers in the
// shared document, so a test that changes the grid or the page changes what later calls compute.
// Selection, snapshots and default frames build up from call to call, which makes the order of
// lines within a test significant.
class SheetTest : public imageedit_test::EditorTest {
 protected:
  void SetUp() override {
    // The base fixture goes first because the grid object needs the resource library in place.
    EditorTest::SetUp();
    zoom_ = std::make_unique<CCPEZoomInf>();
    grid_ = std::make_unique<CCPEGridInf>();
    zoom_->BaseFactor = 1.0;
    zoom_->Scale = 1.0;
    doc_.Zoom = zoom_.get();
    doc_.Grid = grid_.get();
    doc_.PageWidth = 1728;
    doc_.PageHeight = 2112;
    frame_ = imageedit_test::MakeTestWindow(nullptr, 1800, 2200);
    sheetWindow_ = imageedit_test::MakeTestWindow(frame_, 1728, 2112);
    sheet_ = std::make_unique<CCPESheetWnd>(&doc_);
    // The handle is assigned by hand instead of through CreateSheetWindow, so the sheet paints and
    // handles input only when a test calls it.
    sheet_->Window = sheetWindow_;
  }
  void TearDown() override {
    // The sheet goes before the zoom and grid objects, since the document it was given points at
    // both. Destroying the frame also destroys its child, the sheet window.
    sheet_.reset();
    DestroyWindow(frame_);
    zoom_.reset();
    grid_.reset();
    EditorTest::TearDown();
  }
  // The list owns the object; the returned pointer is only borrowed and is good as long as the
  // object stays in the list.
  CCPEObject* Add(int kind, RECT r) {
    auto o = CCPEObject::Create(&doc_, kind);
    o->Props.Frame.SetRect(r);
    sheet_->Objects.push_back(std::move(o));
    return sheet_->Objects.back().get();
  }
  // Counts by removing, so a second call reports only what was posted since the first.
  int PendingNotifications() {
    int n = 0;
    MSG msg;
    while (PeekMessageW(&msg, frame_, CCPESheetWnd::kNotifyMessage, CCPESheetWnd::kNotifyMessage, PM_REMOVE)) ++n;
    return n;
  }

  MieEditContext doc_;
  std::unique_ptr<CCPEGridInf> grid_;  // made once the resource library is in place
  std::unique_ptr<CCPEZoomInf> zoom_;
  HWND frame_ = nullptr;
  HWND sheetWindow_ = nullptr;
  std::unique_ptr<CCPESheetWnd> sheet_;
};

TEST_F(SheetTest, SelectionNotifiesTheMainWindowOnce) {
  for (int i = 0; i < 4; ++i) Add(kObjRect, RECT{i * 10, 0, i * 10 + 5, 5});
  // Drains whatever adding the objects may have posted, so that the later count covers the two
  // selections alone.
  PendingNotifications();
  EXPECT_EQ(sheet_->FirstSelected(), -1);
  sheet_->Select(2);
  sheet_->Select(3);
  EXPECT_EQ(sheet_->FirstSelected(), 2);
  EXPECT_EQ(PendingNotifications(), 1);
  // An index of -1 stands for all objects, here and in Deselect.
  sheet_->Select(-1);
  EXPECT_EQ(sheet_->SelectedCount(), 4);
  // Deselecting must also end a move in progress for that object.
  sheet_->Objects[1]->Moving = true;
  sheet_->Deselect(1);
  EXPECT_FALSE(sheet_->Objects[1]->Moving);
  EXPECT_EQ(sheet_->FirstSelected(), 0);
  sheet_->Select(9);  // past the end: nothing
  EXPECT_EQ(sheet_->SelectedCount(), 3);
  sheet_->Deselect(-1);
  EXPECT_EQ(sheet_->FirstSelected(), -1);
}

TEST_F(SheetTest, CommandEnabling) {
  // The clipboard outlives a single test, and a payload left on it would enable Paste in the rows
  // below.
  OpenClipboard(sheetWindow_);
  EmptyClipboard();
  CloseClipboard();
  for (int i = 0; i < 3; ++i) Add(kObjRect, RECT{0, 0, 10, 10});
  // Expected state with nothing, one object and two objects selected; 1234 shows that a command
  // without a rule stays enabled.
  struct Row {
    UINT command;
    bool none, one, two;
  } rows[] = {
      {kCmdCut, false, true, true},  {kCmdCopy, false, true, true}, {2820, false, false, true},
      {2824, false, false, true},    {2835, false, false, true},    {2827, false, true, true},
      {2833, false, true, true},     {2837, false, true, true},     {kCmdPaste, false, false, false},
      {kCmdUndo, false, false, false}, {1234, true, true, true},
  };
  for (const Row& row : rows) {
    sheet_->Deselect(-1);
    EXPECT_EQ(sheet_->CommandEnabled(row.command), row.none) << row.command;
    sheet_->Select(0);
    EXPECT_EQ(sheet_->CommandEnabled(row.command), row.one) << row.command;
    sheet_->Select(2);
    EXPECT_EQ(sheet_->CommandEnabled(row.command), row.two) << row.command;
  }
  sheet_->TakeUndoSnapshot(true);
  EXPECT_TRUE(sheet_->CommandEnabled(kCmdUndo));
  EXPECT_FALSE(sheet_->CommandEnabled(kCmdRedo));
  // Objects 0 and 2 are still selected from the last row, so there is something to copy.
  ASSERT_TRUE(sheet_->CopyToClipboard());
  EXPECT_TRUE(sheet_->CommandEnabled(kCmdPaste));
}

TEST_F(SheetTest, ClipboardPayloadHoldsTheSelectedObjectsInListOrder) {
  for (int i = 0; i < 5; ++i) Add(i == 3 ? kObjText : kObjRect, RECT{i * 100, 0, i * 100 + 50, 50});
  ASSERT_TRUE(sheet_->Objects[3]->Init(kObjText, "Copy", 1.0));
  sheet_->Select(1);
  sheet_->Select(3);
  sheet_->Select(4);
  ASSERT_TRUE(sheet_->CopyToClipboard());

  ASSERT_TRUE(OpenClipboard(sheetWindow_));
  HANDLE data = GetClipboardData(RegisterClipboardFormatA("WLBX_OBJ_DATA"));
  ASSERT_NE(data, nullptr);
  const size_t size = GlobalSize(data);
  // The bytes are copied out while the clipboard is open, because the handle belongs to the
  // clipboard and not to the test.
  std::vector<BYTE> payload(size);
  std::memcpy(payload.data(), GlobalLock(data), size);
  GlobalUnlock(data);
  CloseClipboard();

  // A 2-byte count, then 360 bytes for each rectangle and 365 for the text object holding "Copy".
  // The records therefore start at offsets 2, 362 and 727.
  ASSERT_EQ(payload.size(), 2u + 360 + 365 + 360);
  uint16_t count;
  std::memcpy(&count, payload.data(), 2);
  EXPECT_EQ(count, 3);
  CPEObjProps p;
  std::memcpy(&p, payload.data() + 2, sizeof(p));
  EXPECT_EQ(static_cast<int>(p.Frame.Left), 100);
  std::memcpy(&p, payload.data() + 2 + 360, sizeof(p));
  EXPECT_EQ(static_cast<int>(p.Kind), kObjText);
  std::memcpy(&p, payload.data() + 2 + 360 + 365, sizeof(p));
  EXPECT_EQ(static_cast<int>(p.Frame.Left), 400);

  // Pasted into another sheet: the three, selected, in order.
  CCPESheetWnd other(&doc_);
  ASSERT_TRUE(other.AppendPayload(payload.data(), payload.size()));
  ASSERT_EQ(other.Objects.size(), 3u);
  EXPECT_EQ(other.Objects[1]->Text(), "Copy");
  EXPECT_TRUE(other.Objects[2]->Selected);
}

TEST_F(SheetTest, PayloadsAreReadOnlyWithinTheirBytes) {
  Add(kObjRect, RECT{0, 0, 10, 10});
  Add(kObjEllipse, RECT{0, 0, 20, 20});
  sheet_->Select(-1);
  const std::vector<BYTE> good = sheet_->ClipboardPayload();
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
    size_t pasted;
  };
  // The good payload is 722 bytes: the count 2 and two records of 360. Each variant spoils one
  // thing.
  std::vector<BYTE> countAbove = good;
  countAbove[0] = 3;
  std::vector<BYTE> lengthPast = good;
  const int32_t length = 1000;
  // The second record starts at 362 and its data length lies 4 bytes in, at 366.
  std::memcpy(lengthPast.data() + 2 + 360 + 4, &length, 4);
  std::vector<BYTE> badKind = good;
  const int32_t kind = 7;
  std::memcpy(badKind.data() + 2 + 360, &kind, 4);
  std::vector<BYTE> cut(good.begin(), good.end() - 1);
  const Case cases[] = {{"count above the records", countAbove, 2},
                        {"data length past the end", lengthPast, 1},
                        {"kind outside 1-6", badKind, 1},
                        {"second record cut", cut, 1},
                        {"only a count", {2, 0}, 0}};
  for (const Case& c : cases) {
    CCPESheetWnd other(&doc_);
    // Failure does not roll back: records read before the bad one stay in the sheet, hence the
    // separate count.
    EXPECT_FALSE(other.AppendPayload(c.bytes.data(), c.bytes.size())) << c.what;
    EXPECT_EQ(other.Objects.size(), c.pasted) << c.what;
  }
}

TEST_F(SheetTest, UndoAndRedoRestoreTheList) {
  Add(kObjRect, RECT{0, 0, 10, 10});
  // The snapshot is taken before the change, so undo returns to the one-object list.
  sheet_->TakeUndoSnapshot(true);
  EXPECT_TRUE(sheet_->Modified);
  Add(kObjText, RECT{0, 0, 50, 20});
  ASSERT_TRUE(sheet_->Undo());
  ASSERT_EQ(sheet_->Objects.size(), 1u);
  EXPECT_FALSE(sheet_->CommandEnabled(kCmdUndo));
  EXPECT_TRUE(sheet_->CommandEnabled(kCmdRedo));
  ASSERT_TRUE(sheet_->Redo());
  ASSERT_EQ(sheet_->Objects.size(), 2u);
  EXPECT_EQ(sheet_->Objects[1]->Kind(), kObjText);
  EXPECT_TRUE(sheet_->CommandEnabled(kCmdUndo));
  EXPECT_FALSE(sheet_->CommandEnabled(kCmdRedo));
  // Without the sheet window no snapshot is taken.
  CCPESheetWnd windowless(&doc_);
  windowless.TakeUndoSnapshot(true);
  EXPECT_FALSE(windowless.CommandEnabled(kCmdUndo));
}

TEST_F(SheetTest, NudgeWithGridFitSnapsThenSteps) {
  CCPEObject* rect = Add(kObjRect, RECT{23, 47, 123, 97});
  sheet_->Select(0);
  grid_->GridFit = true;
  grid_->GridWidth = 10;
  // Left goes from 23 to 20 on the grid, then one step to 30. Top only snaps, 47 to 40, and the
  // size stays 100 x 50.
  sheet_->Nudge(kCmdNudgeRight);
  EXPECT_EQ(rect->Props.Frame.Left, 30);
  EXPECT_EQ(rect->Props.Frame.Right, 130);
  EXPECT_EQ(rect->Props.Frame.Top, 40);
  EXPECT_EQ(rect->Props.Frame.Bottom, 90);
  sheet_->Nudge(kCmdNudgeUp);
  EXPECT_EQ(rect->Props.Frame.Top, 30);
  grid_->GridFit = false;
  // With grid fit off the step is one dot, 30 to 29.
  sheet_->Nudge(kCmdNudgeLeft);
  EXPECT_EQ(rect->Props.Frame.Left, 29);
  EXPECT_EQ(rect->Props.Frame.Right, 129);
  // No snapshot was requested here, so the nudges took their own.
  EXPECT_TRUE(sheet_->CommandEnabled(kCmdUndo));
}

TEST_F(SheetTest, DefaultFramesCascadeShapesAndStackTexts) {
  // The visible area is the whole 1728 x 2112 page at 100 %: k = 1.
  const CPEFrame rect1 = sheet_->DefaultFrame(kObjRect);
  EXPECT_EQ(rect1.Left, 110);
  EXPECT_EQ(rect1.Top, 110);
  EXPECT_EQ(rect1.Right, 310);
  // The cascade is shared between shape kinds: the ellipse lands 10 dots further than the
  // rectangle.
  const CPEFrame rect2 = sheet_->DefaultFrame(kObjEllipse);
  EXPECT_EQ(rect2.Left, 120);
  EXPECT_EQ(rect2.Top, 120);

  sheet_->NextInsert = POINT{100, 100};
  const CPEFrame t1 = sheet_->DefaultFrame(kObjText);
  const CPEFrame t2 = sheet_->DefaultFrame(kObjText);
  const CPEFrame t3 = sheet_->DefaultFrame(kObjText);
  EXPECT_EQ(t1.Left, 100);
  EXPECT_EQ(t3.Left, t2.Left);
  EXPECT_EQ(t3.Top - t2.Top, 100);
  EXPECT_EQ(t3.Right - t3.Left, 600);
  const CPEFrame line = sheet_->DefaultFrame(kObjLine);
  // A line's default frame has no height.
  EXPECT_EQ(line.Bottom, line.Top);
  EXPECT_EQ(line.Right - line.Left, 200);
}

TEST_F(SheetTest, DrawAllFillsThePageAndDrawsInListOrder) {
  doc_.PageWidth = 100;
  doc_.PageHeight = 60;
  // Half scale turns the 100 x 60 page into 50 x 30 pixels and the front rectangle into 10 to 30
  // by 10 to 20.
  doc_.Scale = 0.5;
  CCPEObject* back = Add(kObjRect, RECT{0, 0, 100, 60});
  back->Props.FillPattern = kFillBlack;
  CCPEObject* front = Add(kObjRect, RECT{20, 20, 60, 40});
  front->Props.FillPattern = kFillWhite;
  imageedit_test::DibSurface surface(80, 40);
  RECT all{0, 0, 80, 40};
  // Grey marks the pixels DrawAll leaves untouched.
  FillRect(surface.dc(), &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  sheet_->DrawAll(surface.dc());
  EXPECT_EQ(surface.At(5, 5), 0u);
  EXPECT_EQ(surface.At(20, 15), 0xffffffu);  // the front rectangle's white inside
  EXPECT_EQ(surface.At(70, 35), 0x808080u);  // outside the page (50 x 30 pixels) stays
  EXPECT_FALSE(surface.Snapshot("sheet_draw_all").empty());
}

}  // namespace
