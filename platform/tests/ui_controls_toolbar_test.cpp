// The toolbar: buttons added and inserted with the record size given,
// bitmaps and strings, states (check, enable, press, TB_SETSTATE), check
// groups, the layout (button size and width limits, separators, autosize),
// clicks and keys with NM_KEYDOWN and WM_COMMAND in order, hot items,
// tooltips asked of the parent, CreateMappedBitmap on a module's bitmap,
// and the looks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/commctrl_toolbar.h"
#include "platform/commctrl_tooltip.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/strings.h"
#include "platform/ui_test.h"
#include "platform/wingdi_raster.h"
#include "ui_bars_test_util.h"

namespace {

using uibars_test::NotifyName;
using uibars_test::Take;

// A strip of `count` 16 x 16 pictures, each a plain square of its colour.
HBITMAP Strip(const std::vector<COLORREF>& colours) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = 16 * static_cast<LONG>(colours.size());
  // A negative height makes the bitmap top-down, so row y starts at y times the width and the loop
  // below needs no flipping.
  bi.bmiHeader.biHeight = -16;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  // The pixel memory behind bits belongs to the bitmap and goes when the bitmap is deleted, so
  // nothing here frees it. At 32 bits a pixel the rows need no padding.
  HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* px = static_cast<uint32_t*>(bits);
  for (int y = 0; y < 16; ++y)
    for (size_t x = 0; x < 16 * colours.size(); ++x) {
      // Columns and rows 3 to 12 of each picture carry its colour, a 10 x 10 square inside a light
      // grey frame. With two colours, x = 20 gives x / 16 = 1 and x % 16 = 4, so it can fall in
      // the square of the second one.
      const COLORREF c = (x % 16 < 3 || x % 16 > 12 || y < 3 || y > 12) ? RGB(240, 240, 240) : colours[x / 16];
      // A COLORREF holds red in its lowest byte where a 32-bit DIB pixel holds blue, so the
      // channels are swapped: RGB(200, 0, 0) is 0x0000C8 as a COLORREF and 0xC80000 in the bitmap.
      px[y * 16 * colours.size() + x] = static_cast<uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
    }
  return b;
}

// Fields not set here stay zero. A state of 0 gives a disabled button, since TBSTATE_ENABLED is
// then absent, and text is an index into the strings added to the toolbar.
TBBUTTON Btn(int image, int command, BYTE style, BYTE state = TBSTATE_ENABLED, INT_PTR text = 0) {
  TBBUTTON b{};
  b.iBitmap = image;
  b.idCommand = command;
  b.fsState = state;
  b.fsStyle = style;
  b.iString = text;
  return b;
}

// Gives each test a fresh parent window, under which the toolbars are made. The strips from
// AddStrip are kept until TearDown, which destroys the windows first so that no toolbar outlives a
// picture it may still draw from.
class UiControlsToolbar : public ::testing::Test {
 protected:
  void SetUp() override { parent = uibars_test::MakeParent(300, 120); }
  void TearDown() override {
    // A test that destroys the parent itself sets it to null, which keeps it from being destroyed
    // twice.
    if (parent) DestroyWindow(parent);
    for (HBITMAP b : strips) DeleteObject(b);
  }
  HWND Make(DWORD style) {
    HWND tb = uibars_test::MakeChild(parent, TOOLBARCLASSNAMEW, style, 0, 0, 0, 0, 5426);
    // The size tells the control which form of TBBUTTON the caller uses, so it must be sent before
    // the first button is added.
    SendMessageW(tb, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    return tb;
  }
  // Passes on the result of TB_ADDBITMAP, the index of the strip's first picture within the
  // toolbar; the image numbers given to Btn count on these indices. The message wants the number
  // of pictures, not a width in pixels.
  LRESULT AddStrip(HWND tb, const std::vector<COLORREF>& colours) {
    strips.push_back(Strip(colours));
    // With a null module the second field is a bitmap handle; with a module it is a resource id.
    TBADDBITMAP add{nullptr, reinterpret_cast<UINT_PTR>(strips.back())};
    return SendMessageW(tb, TB_ADDBITMAP, colours.size(), reinterpret_cast<LPARAM>(&add));
  }
  static RECT Rect(HWND tb, int i) {
    RECT r{};
    // A failed query marks the test as failed but does not stop it, so the caller may go on with
    // an empty rectangle.
    EXPECT_TRUE(SendMessageW(tb, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)));
    return r;
  }
  static POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  HWND parent = nullptr;
  std::vector<HBITMAP> strips;
};

TEST_F(UiControlsToolbar, ButtonsBitmapsStringsAndStates) {
  HWND tb = Make(0);
  EXPECT_EQ(AddStrip(tb, {RGB(200, 0, 0), RGB(0, 0, 200)}), 0);
  // The first strip took pictures 0 and 1, so this one starts at 2.
  EXPECT_EQ(AddStrip(tb, {RGB(0, 150, 0)}), 2);
  TBADDBITMAP standard{HINST_COMMCTRL, 0};
  EXPECT_EQ(SendMessageW(tb, TB_ADDBITMAP, 15, reinterpret_cast<LPARAM>(&standard)), -1);
  // The list must end with an empty string; the literal's own terminator supplies that second
  // null. The result is the index of the first string added, so Bold is 0 and Italic is 1.
  EXPECT_EQ(SendMessageW(tb, TB_ADDSTRINGW, 0, reinterpret_cast<LPARAM>(u"Bold\0Italic\0")), 0);
  // ANSI strings join the same list, so Left follows as number 2.
  EXPECT_EQ(SendMessageW(tb, TB_ADDSTRINGA, 0, reinterpret_cast<LPARAM>("Left\0")), 2);
  // A check group is a run of neighbouring BTNS_CHECKGROUP buttons; the separator sets it apart
  // from the two independent check buttons.
  const TBBUTTON buttons[] = {Btn(0, 5434, BTNS_CHECK), Btn(1, 5435, BTNS_CHECK), Btn(0, 0, BTNS_SEP),
                              Btn(2, 5431, BTNS_CHECKGROUP), Btn(1, 5432, BTNS_CHECKGROUP)};
  EXPECT_TRUE(SendMessageW(tb, TB_ADDBUTTONSW, 5, reinterpret_cast<LPARAM>(buttons)));
  // Going in at position 0, this button pushes the others up by one: 5435 moves from index 1 to 2.
  // Its picture 2 and string 2 are the last ones added above.
  TBBUTTON first = Btn(2, 5400, BTNS_BUTTON, TBSTATE_ENABLED, 2);
  EXPECT_TRUE(SendMessageW(tb, TB_INSERTBUTTONW, 0, reinterpret_cast<LPARAM>(&first)));
  EXPECT_EQ(SendMessageW(tb, TB_BUTTONCOUNT, 0, 0), 6);
  EXPECT_EQ(SendMessageW(tb, TB_COMMANDTOINDEX, 5435, 0), 2);
  TBBUTTON got{};
  ASSERT_TRUE(SendMessageW(tb, TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&got)));
  EXPECT_EQ(got.idCommand, 5400);
  EXPECT_EQ(got.iBitmap, 2);
  EXPECT_EQ(got.iString, 2);
  // Six buttons have the indices 0 to 5, so 6 is the first one past the end.
  EXPECT_FALSE(SendMessageW(tb, TB_GETBUTTON, 6, reinterpret_cast<LPARAM>(&got)));

  // States through each message, read back by TB_GETSTATE.
  const struct {
    // The rows run in order on one button and each expected state builds on the row before:
    // disabling leaves TBSTATE_CHECKED alone because the first row checked the button. TB_SETSTATE
    // replaces the whole state, so the check is gone after the third row.
    UINT msg;
    WPARAM command;
    LPARAM l;
    LRESULT result;
    // No button has command 9999, and TB_GETSTATE then answers -1, since 0 is a real state: a
    // button that is disabled and unchecked.
    LRESULT state;
  } steps[] = {
      {TB_CHECKBUTTON, 5434, TRUE, TRUE, TBSTATE_ENABLED | TBSTATE_CHECKED},
      {TB_ENABLEBUTTON, 5434, FALSE, TRUE, TBSTATE_CHECKED},
      {TB_SETSTATE, 5434, TBSTATE_ENABLED, TRUE, TBSTATE_ENABLED},
      {TB_PRESSBUTTON, 5434, TRUE, TRUE, TBSTATE_ENABLED | TBSTATE_PRESSED},
      {TB_PRESSBUTTON, 5434, FALSE, TRUE, TBSTATE_ENABLED},
      {TB_SETSTATE, 9999, TBSTATE_ENABLED, FALSE, -1},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(SendMessageW(tb, s.msg, s.command, s.l), s.result) << s.msg;
    EXPECT_EQ(SendMessageW(tb, TB_GETSTATE, s.command, 0), s.state) << s.msg;
  }
  // A check group keeps one checked.
  SendMessageW(tb, TB_CHECKBUTTON, 5431, TRUE);
  SendMessageW(tb, TB_CHECKBUTTON, 5432, TRUE);
  EXPECT_FALSE(SendMessageW(tb, TB_ISBUTTONCHECKED, 5431, 0));
  EXPECT_TRUE(SendMessageW(tb, TB_ISBUTTONCHECKED, 5432, 0));
  // Index 0 is the inserted button 5400. The second delete names an index that does not exist and
  // must change nothing, so the count goes from 6 to 5.
  EXPECT_TRUE(SendMessageW(tb, TB_DELETEBUTTON, 0, 0));
  EXPECT_FALSE(SendMessageW(tb, TB_DELETEBUTTON, 9, 0));
  EXPECT_EQ(SendMessageW(tb, TB_BUTTONCOUNT, 0, 0), 5);
}

TEST_F(UiControlsToolbar, LayoutFollowsTheSizes) {
  HWND tb = Make(0);
  AddStrip(tb, {RGB(200, 0, 0), RGB(0, 0, 200)});
  // The separator takes a position of its own, so the two buttons are items 0 and 2.
  const TBBUTTON buttons[] = {Btn(0, 1, BTNS_CHECK), Btn(0, 0, BTNS_SEP), Btn(1, 2, BTNS_CHECK)};
  SendMessageW(tb, TB_ADDBUTTONSW, 3, reinterpret_cast<LPARAM>(buttons));
  // The default button: 23 x 22 for 16 x 15 pictures.
  EXPECT_EQ(SendMessageW(tb, TB_GETBUTTONSIZE, 0, 0), MAKELONG(23, 22));
  // As a style toolbar sets itself up: 16 x 16 pictures, widths 15 to 30,
  // buttons of 16 x 16.
  EXPECT_TRUE(SendMessageW(tb, TB_SETBITMAPSIZE, 0, MAKELONG(16, 16)));
  // The low word is the least width and the high word the greatest, so the width of 16 asked for
  // next lies within 15 to 30 and is kept.
  EXPECT_TRUE(SendMessageW(tb, TB_SETBUTTONWIDTH, 0, MAKELONG(15, 30)));
  EXPECT_TRUE(SendMessageW(tb, TB_SETBUTTONSIZE, 0, MAKELONG(16, 16)));
  const RECT a = Rect(tb, 0), sep = Rect(tb, 1), b = Rect(tb, 2);
  EXPECT_EQ(a.right - a.left, 16);
  EXPECT_EQ(a.bottom - a.top, 16);
  EXPECT_EQ(sep.left, a.right);
  EXPECT_EQ(b.left, sep.right);
  EXPECT_GT(sep.right - sep.left, 0);
  // Narrower than the least width: the least width.
  SendMessageW(tb, TB_SETBUTTONSIZE, 0, MAKELONG(10, 16));
  EXPECT_EQ(Rect(tb, 0).right - Rect(tb, 0).left, 15);
  // TB_AUTOSIZE: the parent's width along the top, the buttons' height.
  SendMessageW(tb, TB_AUTOSIZE, 0, 0);
  RECT w = zv::ui::WindowRect(tb), p = zv::ui::ClientRect(parent);
  EXPECT_EQ(w.left, p.left);
  EXPECT_EQ(w.right, p.right);
  EXPECT_EQ(w.top, p.top);
  // A lower bound, because the bar may be taller than its buttons by its edges.
  EXPECT_GE(w.bottom - w.top, 16);
}

TEST_F(UiControlsToolbar, ClicksAndKeysSendCommands) {
  HWND tb = Make(TBSTYLE_FLAT);
  AddStrip(tb, {RGB(200, 0, 0), RGB(0, 0, 200), RGB(0, 150, 0)});
  const TBBUTTON buttons[] = {Btn(0, 5434, BTNS_CHECK), Btn(1, 5435, BTNS_CHECK),
                              Btn(2, 5436, BTNS_BUTTON, 0 /* disabled */)};
  SendMessageW(tb, TB_ADDBUTTONSW, 3, reinterpret_cast<LPARAM>(buttons));
  // Drops what was logged while the toolbar was set up, so that the exact list compared below
  // holds the clicks alone.
  Take();
  zv::ui::Click(tb, Centre(Rect(tb, 0)));
  EXPECT_TRUE(SendMessageW(tb, TB_ISBUTTONCHECKED, 5434, 0));
  zv::ui::Click(tb, Centre(Rect(tb, 0)));
  EXPECT_FALSE(SendMessageW(tb, TB_ISBUTTONCHECKED, 5434, 0));
  // A disabled button and a release outside do nothing.
  zv::ui::Click(tb, Centre(Rect(tb, 2)));
  // The press lands on button 5435 but the release at x = 200 is well past the three buttons, so
  // it must not count as a click.
  zv::ui::Drag(tb, Centre(Rect(tb, 1)), POINT{200, 5}, 2);
  // One command for the checking click and one for the unchecking click, and nothing for 5435 or
  // 5436.
  EXPECT_EQ(Take(), (std::vector<std::string>{"cmd:5434:0", "cmd:5434:0"}));

  // Keys: NM_KEYDOWN first; the arrows move the hot button, Space clicks it.
  EXPECT_EQ(SendMessageW(tb, TB_SETHOTITEM, static_cast<WPARAM>(-1), 0), 1);  // the pointer's last button
  // The hot item was cleared just before, so taking the focus has to choose one itself: the first
  // button.
  SetFocus(tb);
  EXPECT_EQ(SendMessageW(tb, TB_GETHOTITEM, 0, 0), 0);
  zv::ui::Press(VK_RIGHT);
  EXPECT_EQ(SendMessageW(tb, TB_GETHOTITEM, 0, 0), 1);
  zv::ui::Press(VK_RIGHT);  // the disabled one is skipped
  EXPECT_EQ(SendMessageW(tb, TB_GETHOTITEM, 0, 0), 1);
  // Clears the log of the arrow keys, so that Space is judged on its own.
  Take();
  // Neither an index nor the -1 for no hot item, so a notification that never came would show up
  // in the check.
  int hotSeen = -2;
  uibars_test::Log().onNotify = [&](NMHDR* hdr) -> LRESULT {
    if (hdr->code == NM_KEYDOWN) {
      // Asks the toolbar back from inside its own notification, which shows that the hot item is
      // still in place when the parent hears of the key.
      hotSeen = static_cast<int>(SendMessageW(tb, TB_GETHOTITEM, 0, 0));
      EXPECT_EQ(reinterpret_cast<NMKEY*>(hdr)->nVKey, static_cast<UINT>(VK_SPACE));
    }
    // Zero lets the toolbar go on and act on the key.
    return 0;
  };
  zv::ui::Press(VK_SPACE);
  EXPECT_EQ(hotSeen, 1);
  EXPECT_TRUE(SendMessageW(tb, TB_ISBUTTONCHECKED, 5435, 0));
  // The order matters: the parent hears of the key before the command that it causes.
  EXPECT_EQ(Take(), (std::vector<std::string>{NotifyName(NM_KEYDOWN), "cmd:5435:0"}));
  // Non-zero to NM_KEYDOWN keeps the key.
  uibars_test::Log().onNotify = [](NMHDR*) -> LRESULT { return 1; };
  zv::ui::Press(VK_SPACE);
  // Button 5435 was checked by the first Space, so a second click would have unchecked it. Still
  // checked and with no command logged, the key was dropped.
  EXPECT_TRUE(SendMessageW(tb, TB_ISBUTTONCHECKED, 5435, 0));
  EXPECT_EQ(Take(), (std::vector<std::string>{NotifyName(NM_KEYDOWN)}));
}

TEST_F(UiControlsToolbar, TooltipsAskTheParent) {
  // Delays pass when the test advances this clock, not with real time.
  zv::clock::ScopedManualClock clock;
  // A tip without TTS_ALWAYSTIP shows only while its tool's window is active, so the parent is
  // activated first.
  SetActiveWindow(parent);
  uibars_test::Log().onNotify = [](NMHDR* hdr) -> LRESULT {
    if (hdr->code == TTN_GETDISPINFOW) {
      auto* di = reinterpret_cast<NMTTDISPINFOW*>(hdr);
      // The tool's id is the button's command, not its position: hovering item 1 asks for 12.
      std::u16string text = u"Command " + zv::Utf8ToUtf16(std::to_string(di->hdr.idFrom));
      text.copy(di->szText, text.size());
    }
    return 0;
  };
  HWND tb = Make(TBSTYLE_TOOLTIPS);
  EXPECT_EQ(Take(), std::vector<std::string>{NotifyName(NM_TOOLTIPSCREATED)});
  HWND tip = reinterpret_cast<HWND>(SendMessageW(tb, TB_GETTOOLTIPS, 0, 0));
  ASSERT_NE(tip, nullptr);
  AddStrip(tb, {RGB(200, 0, 0), RGB(0, 0, 200)});
  const TBBUTTON buttons[] = {Btn(0, 11, BTNS_BUTTON), Btn(1, 12, BTNS_BUTTON)};
  SendMessageW(tb, TB_ADDBUTTONSW, 2, reinterpret_cast<LPARAM>(buttons));
  zv::ui::Hover(tb, Centre(Rect(tb, 1)));
  // The default initial delay equals the double-click time, so this is just enough to bring up the
  // tip.
  zv::ui::AdvanceClock(GetDoubleClickTime());
  zv::controls::ShownTip s;
  ASSERT_TRUE(zv::controls::TooltipShown(tip, &s));
  EXPECT_EQ(s.text, u"Command 12");
  DestroyWindow(tb);
  // The toolbar made this tooltip itself and takes it along when destroyed.
  EXPECT_FALSE(IsWindow(tip));
}

TEST_F(UiControlsToolbar, MappedBitmapsReplaceColours) {
  const std::u16string folder = u"C:\\Temp\\ToolbarTests";
  // The file calls below work on the host's file system, while LoadLibraryW takes the Windows
  // path, so the folder is kept in both forms.
  const std::filesystem::path host = zv::fs::ToHostPath(folder);
  std::filesystem::create_directories(host);
  // Overwriting lets the test run again over the copy left by an earlier run.
  std::filesystem::copy_file(ZV_RESMODULE_PATH, host / "ZvResTest.DLL",
                             std::filesystem::copy_options::overwrite_existing);
  HMODULE module = LoadLibraryW((folder + u"\\ZvResTest.DLL").c_str());
  ASSERT_NE(module, nullptr);
  // Bitmap 100: 2 x 2, top row RGB(223,223,223) and red, bottom row grey 128
  // and grey 192.
  auto pixels = [](HBITMAP b) {
    std::vector<COLORREF> out;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) out.push_back(GetPixel(dc, x, y));
    // The bitmap must leave the device context before that is deleted, as it is still used and
    // deleted later by the test.
    SelectObject(dc, old);
    DeleteDC(dc);
    return out;
  };
  // With no map given the standard one applies: grey 128 becomes the button shadow and grey 192
  // the button face, while the other two pixels stay.
  HBITMAP classic = CreateMappedBitmap(module, 100, 0, nullptr, 0);
  ASSERT_NE(classic, nullptr);
  EXPECT_EQ(pixels(classic), (std::vector<COLORREF>{RGB(223, 223, 223), RGB(255, 0, 0), GetSysColor(COLOR_BTNSHADOW),
                                                    GetSysColor(COLOR_BTNFACE)}));
  // A map of one's own takes the place of the standard one instead of adding to it: red changes,
  // and both greys keep their values.
  COLORMAP map{RGB(255, 0, 0), GetSysColor(COLOR_BTNFACE)};
  HBITMAP mine = CreateMappedBitmap(module, 100, 0, &map, 1);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(pixels(mine), (std::vector<COLORREF>{RGB(223, 223, 223), GetSysColor(COLOR_BTNFACE), RGB(128, 128, 128),
                                                 RGB(192, 192, 192)}));
  EXPECT_EQ(CreateMappedBitmap(module, 4242, 0, nullptr, 0), nullptr);
  // TB_ADDBITMAP from a module's bitmap resource, then from a handle.
  HWND tb = Make(0);
  TBADDBITMAP fromModule{module, 100};
  EXPECT_EQ(SendMessageW(tb, TB_ADDBITMAP, 1, reinterpret_cast<LPARAM>(&fromModule)), 0);
  TBADDBITMAP missing{module, 4242};
  EXPECT_EQ(SendMessageW(tb, TB_ADDBITMAP, 1, reinterpret_cast<LPARAM>(&missing)), -1);
  TBADDBITMAP handle{nullptr, reinterpret_cast<UINT_PTR>(mine)};
  // The module's bitmap was added as one picture and the missing one added none, so the next index
  // is 1.
  EXPECT_EQ(SendMessageW(tb, TB_ADDBITMAP, 2, reinterpret_cast<LPARAM>(&handle)), 1);
  DestroyWindow(tb);
  DeleteObject(classic);
  DeleteObject(mine);
  FreeLibrary(module);
}

TEST_F(UiControlsToolbar, TheLookOfEachKind) {
  DestroyWindow(parent);
  parent = uibars_test::MakeParent(200, 70);
  HFONT font = CreateFontW(-11, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
  HWND classic = Make(0);
  AddStrip(classic, {RGB(200, 0, 0), RGB(0, 0, 200), RGB(0, 150, 0)});
  const TBBUTTON plain[] = {Btn(0, 1, BTNS_CHECK, TBSTATE_ENABLED | TBSTATE_CHECKED), Btn(1, 2, BTNS_BUTTON),
                            Btn(0, 0, BTNS_SEP), Btn(2, 3, BTNS_BUTTON, 0)};
  SendMessageW(classic, TB_ADDBUTTONSW, 4, reinterpret_cast<LPARAM>(plain));
  // CCS_NOPARENTALIGN keeps this bar at y = 34; otherwise it would move to the top of the parent,
  // over the first one.
  HWND flat = uibars_test::MakeChild(parent, TOOLBARCLASSNAMEW, TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NOPARENTALIGN, 0, 34,
                                     200, 30, 2);
  SendMessageW(flat, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  AddStrip(flat, {RGB(200, 0, 0), RGB(0, 0, 200)});
  SendMessageW(flat, TB_ADDSTRINGW, 0, reinterpret_cast<LPARAM>(u"Bold\0Italic\0"));
  SendMessageW(flat, TB_SETBUTTONSIZE, 0, MAKELONG(60, 24));
  const TBBUTTON listed[] = {Btn(0, 1, BTNS_CHECKGROUP, TBSTATE_ENABLED | TBSTATE_CHECKED, 0), Btn(0, 0, BTNS_SEP),
                             Btn(1, 2, BTNS_CHECKGROUP, TBSTATE_ENABLED, 1)};
  SendMessageW(flat, TB_ADDBUTTONSW, 3, reinterpret_cast<LPARAM>(listed));
  // Position 2 is the Italic button, as the separator counts as position 1. The picture thus has a
  // checked and a hot button side by side.
  SendMessageW(flat, TB_SETHOTITEM, 2, 0);
  uibars_test::ExpectSnapshot(parent, "controls_toolbar", "kinds");
  // The flat toolbar uses the font, so the windows go before it is deleted.
  DestroyWindow(parent);
  parent = nullptr;
  DeleteObject(font);
}

}  // namespace
