// The status bar: parts and their rectangles, texts in both forms with
// their lengths and drawing types, simple mode, icons, owner draw, sizing to
// the parent on WM_SIZE (bottom, top, minimum height), the size grip's hit
// test, and the looks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/commctrl_statusbar.h"
#include "platform/ui_test.h"
#include "platform/winuser_images.h"
#include "ui_bars_test_util.h"

namespace {

using uibars_test::NotifyName;
using uibars_test::Take;

class UiControlsStatusBar : public ::testing::Test {
 protected:
  void SetUp() override { parent = uibars_test::MakeParent(300, 200); }
  void TearDown() override {
    if (parent) DestroyWindow(parent);
  }
  // The size is passed as 0 x 0 because the bar works out its own place from the parent.
  HWND Make(DWORD style, const char16_t* text = u"") {
    return uibars_test::MakeChild(parent, STATUSCLASSNAMEW, style, 0, 0, 0, 0, 90, text);
  }
  HWND parent = nullptr;
};

TEST_F(UiControlsStatusBar, SizesItselfToItsParent) {
  HWND sb = Make(0, u"Ready");
  RECT r = zv::ui::WindowRect(sb), p = zv::ui::ClientRect(parent);
  EXPECT_EQ(r.left, p.left);
  EXPECT_EQ(r.right, p.right);
  EXPECT_EQ(r.bottom, p.bottom);
  const int height = r.bottom - r.top;
  EXPECT_GT(height, 10);
  // The parent grew: WM_SIZE makes the bar follow.
  SetWindowPos(parent, nullptr, 0, 0, 400, 250, SWP_NOMOVE | SWP_NOZORDER);
  // Both parameters are 0, yet the bar becomes 400 wide: it measures the parent and does not rely
  // on the size in the message.
  SendMessageW(sb, WM_SIZE, 0, 0);
  r = zv::ui::WindowRect(sb);
  p = zv::ui::ClientRect(parent);
  EXPECT_EQ(r.right - r.left, 400);
  EXPECT_EQ(r.bottom, p.bottom);
  // A minimum height takes effect at the next WM_SIZE.
  SendMessageW(sb, SB_SETMINHEIGHT, 40, 0);
  // Setting the minimum alone leaves the old height in place; the WM_SIZE that follows applies it.
  EXPECT_EQ(zv::ui::WindowRect(sb).bottom - zv::ui::WindowRect(sb).top, height);
  SendMessageW(sb, WM_SIZE, 0, 0);
  EXPECT_GE(zv::ui::WindowRect(sb).bottom - zv::ui::WindowRect(sb).top, 40);
  // CCS_TOP: along the top.
  HWND top = Make(CCS_TOP);
  EXPECT_EQ(zv::ui::WindowRect(top).top, zv::ui::ClientRect(parent).top);
  // The creation text is the first part's.
  char16_t buf[16] = {};
  // The low word of the answer is the length without the terminator, 5 for "Ready". The message
  // carries no buffer size, so the caller must supply enough room.
  EXPECT_EQ(LOWORD(SendMessageW(sb, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(buf))), 5);
  EXPECT_EQ(std::u16string(buf), u"Ready");
}

TEST_F(UiControlsStatusBar, PartsTextsAndModes) {
  HWND sb = Make(0);
  // These are right edges, not widths, and -1 means up to the bar's right side. In a 300 wide bar
  // the parts end at 100, 180 and 300.
  const int edges[] = {100, 180, -1};
  EXPECT_TRUE(SendMessageW(sb, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges)));
  // Counts of 0 and 257 are refused, and the three parts set before stay, as SB_GETPARTS confirms
  // next.
  EXPECT_FALSE(SendMessageW(sb, SB_SETPARTS, 0, reinterpret_cast<LPARAM>(edges)));
  EXPECT_FALSE(SendMessageW(sb, SB_SETPARTS, 257, reinterpret_cast<LPARAM>(edges)));
  int got[4] = {};
  EXPECT_EQ(SendMessageW(sb, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(got)), 3);
  EXPECT_EQ(got[0], 100);
  // SB_GETPARTS hands back the -1 as it was set, while SB_GETRECT below resolves it to 300.
  EXPECT_EQ(got[2], -1);
  // Rectangles: part 0 ends at 100, the last one at the control's right.
  const struct {
    int part;
    int right;
  } rects[] = {{0, 100}, {1, 180}, {2, 300}};
  int left = 0;
  for (const auto& c : rects) {
    RECT r{};
    ASSERT_TRUE(SendMessageW(sb, SB_GETRECT, static_cast<WPARAM>(c.part), reinterpret_cast<LPARAM>(&r)));
    EXPECT_EQ(r.right, c.right) << c.part;
    // A part may start after the previous one's end, which leaves room for a gap, but may not
    // overlap it.
    EXPECT_GE(r.left, left) << c.part;
    left = r.right;
  }
  RECT none{};
  EXPECT_FALSE(SendMessageW(sb, SB_GETRECT, 3, reinterpret_cast<LPARAM>(&none)));

  // Texts with their drawing types; lengths in the asking form.
  const struct {
    UINT msg;
    // The part's index and the drawing type share this value: 1 | SBT_POPOUT is part 1 drawn
    // raised.
    WPARAM w;
    // Untyped because the A message takes char text and the W message char16_t; msg decides how it
    // is read.
    const void* text;
    int part;
    int length;  // in W characters
    UINT type;
  } texts[] = {
      {SB_SETTEXTW, 0, u"Page 1 of 3", 0, 11, 0},
      {SB_SETTEXTA, 1 | SBT_POPOUT, "100%", 1, 4, SBT_POPOUT},
      {SB_SETTEXTW, 2 | SBT_NOBORDERS, u"\tCentred", 2, 8, SBT_NOBORDERS},
  };
  for (const auto& t : texts) {
    EXPECT_TRUE(SendMessageW(sb, t.msg, t.w, reinterpret_cast<LPARAM>(t.text)));
    const LRESULT len = SendMessageW(sb, SB_GETTEXTLENGTHW, static_cast<WPARAM>(t.part), 0);
    // The low word is the length and the high word the type. The tab in "\tCentred" counts as a
    // character, hence 8 and not 7.
    EXPECT_EQ(LOWORD(len), t.length) << t.part;
    EXPECT_EQ(HIWORD(len), t.type) << t.part;
  }
  char a[16] = {};
  // The text was set through the W message and is read through the A one, so this checks the
  // conversion as well.
  EXPECT_EQ(LOWORD(SendMessageW(sb, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(a))), 11);
  EXPECT_STREQ(a, "Page 1 of 3");
  EXPECT_FALSE(SendMessageW(sb, SB_SETTEXTW, 5, reinterpret_cast<LPARAM>(u"x")));

  // Owner draw: the data comes back from SB_GETTEXT and goes to WM_DRAWITEM.
  EXPECT_TRUE(SendMessageW(sb, SB_SETTEXTW, 1 | SBT_OWNERDRAW, 0x5150));
  // With SBT_OWNERDRAW the last parameter is the caller's own value and no string, so it is
  // returned as the result and no buffer is needed.
  EXPECT_EQ(SendMessageW(sb, SB_GETTEXTW, 1, 0), 0x5150);
  ULONG_PTR drawn = 0;
  uibars_test::Log().onDraw = [&](const DRAWITEMSTRUCT* d) { drawn = d->itemData; };
  // Empties the log, so the next Take shows what this repaint alone caused: one request, as one of
  // the three parts is owner drawn.
  Take();
  InvalidateRect(sb, nullptr, TRUE);
  UpdateWindow(sb);
  EXPECT_EQ(Take(), std::vector<std::string>{"draw:0:1:0"});
  EXPECT_EQ(drawn, 0x5150u);

  // Simple mode: one part, its own text; the parts come back after.
  SendMessageW(sb, SB_SIMPLE, TRUE, 0);
  EXPECT_TRUE(SendMessageW(sb, SB_ISSIMPLE, 0, 0));
  // A count of 0 with no array asks just for the number of parts, 1 while simple mode is on.
  EXPECT_EQ(SendMessageW(sb, SB_GETPARTS, 0, 0), 1);
  // SB_SIMPLEID addresses the simple mode text, which is kept apart from the parts' texts.
  SendMessageW(sb, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(u"Printing..."));
  EXPECT_EQ(LOWORD(SendMessageW(sb, SB_GETTEXTLENGTHW, SB_SIMPLEID, 0)), 11);
  SendMessageW(sb, SB_SIMPLE, FALSE, 0);
  EXPECT_EQ(SendMessageW(sb, SB_GETPARTS, 0, 0), 3);
  // One notification for turning simple mode on and one for turning it off; setting the text
  // between them adds none.
  EXPECT_EQ(Take(), (std::vector<std::string>{NotifyName(SBN_SIMPLEMODECHANGE), NotifyName(SBN_SIMPLEMODECHANGE)}));
  // Icons.
  HICON icon = LoadIconW(nullptr, IDI_INFORMATION);
  EXPECT_TRUE(SendMessageW(sb, SB_SETICON, 0, reinterpret_cast<LPARAM>(icon)));
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(sb, SB_GETICON, 0, 0)), icon);
  EXPECT_FALSE(SendMessageW(sb, SB_SETICON, 300, reinterpret_cast<LPARAM>(icon)));
  int borders[3] = {};
  EXPECT_TRUE(SendMessageW(sb, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders)));
}

TEST_F(UiControlsStatusBar, TheSizeGripSizesTheParent) {
  HWND sb = Make(SBARS_SIZEGRIP);
  RECT r = zv::ui::WindowRect(sb);
  // The hit test wants screen coordinates, hence the window rectangle. Both points lie 2 pixels
  // above the bottom, so the x position alone makes the difference between grip and client area.
  EXPECT_EQ(SendMessageW(sb, WM_NCHITTEST, 0, MAKELPARAM(r.right - 2, r.bottom - 2)), HTBOTTOMRIGHT);
  EXPECT_EQ(SendMessageW(sb, WM_NCHITTEST, 0, MAKELPARAM(r.left + 5, r.bottom - 2)), HTCLIENT);
  // The last part stops short of the grip.
  RECT last{};
  SendMessageW(sb, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&last));
  // No parts were set, so part 0 is also the last one. Its rectangle is relative to the bar, so it
  // is compared with the bar's width and not with a screen edge.
  EXPECT_LT(last.right, r.right - r.left);
}

TEST_F(UiControlsStatusBar, TheLookOfEachKind) {
  // SetUp's parent has another size than the picture needs. It is destroyed before the member is
  // overwritten, because TearDown knows just the latest handle.
  DestroyWindow(parent);
  parent = uibars_test::MakeParent(320, 60);
  HFONT font = CreateFontW(-11, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
  HWND top = uibars_test::MakeChild(parent, STATUSCLASSNAMEW, CCS_TOP, 0, 0, 0, 0, 1, u"");
  SendMessageW(top, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // Sent after the font, so that the bar lays itself out again with the font it will be drawn in.
  SendMessageW(top, WM_SIZE, 0, 0);
  SendMessageW(top, SB_SIMPLE, TRUE, 0);
  SendMessageW(top, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(u"Simple mode"));
  HWND sb = uibars_test::MakeChild(parent, STATUSCLASSNAMEW, SBARS_SIZEGRIP, 0, 0, 0, 0, 2, u"");
  SendMessageW(sb, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SendMessageW(sb, WM_SIZE, 0, 0);
  const int edges[] = {110, 200, -1};
  SendMessageW(sb, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges));
  SendMessageW(sb, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(u"Ready"));
  SendMessageW(sb, SB_SETICON, 0, reinterpret_cast<LPARAM>(LoadIconW(nullptr, IDI_INFORMATION)));
  // One leading tab centres the text in its part, and the two tabs in the next text align it to
  // the right.
  SendMessageW(sb, SB_SETTEXTW, 1 | SBT_POPOUT, reinterpret_cast<LPARAM>(u"\t75%"));
  SendMessageW(sb, SB_SETTEXTW, 2 | SBT_NOBORDERS, reinterpret_cast<LPARAM>(u"\t\tA4"));
  uibars_test::ExpectSnapshot(parent, "controls_statusbar", "kinds");
  // The bars go first, since they still use the font. The icon came from LoadIconW, which gives a
  // shared one that must not be destroyed.
  DestroyWindow(parent);
  parent = nullptr;
  DeleteObject(font);
}

}  // namespace
