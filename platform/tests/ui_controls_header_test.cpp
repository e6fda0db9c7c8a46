// The Header class: items in both forms, layout, hit tests, clicks and
// divider drags with their notifications (in the parent's form), refusals,
// and a golden picture of the sort marks.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/commctrl.h"
#include "platform/screen.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser.h"
#include "ui/present/present_port.h"

namespace {

// Drives a header control with messages and simulated mouse input, and checks what its parent
// window is told. Both parent procedures hand WM_NOTIFY to Notify, which records the notification
// as a short string, may destroy the sender, and returns the answer a test has set for that code.
// The records and answers are globals, so SetUp resets them, and Make drops whatever building the
// header has recorded. A test therefore calls Make first, then sets answers or the destroying
// code, acts, and compares the records, item rectangles or pixels.
std::vector<std::string> g_notes;
// Results to return, keyed by notification code. A code without an entry gets 0, which lets the
// action go ahead, while TRUE for a begin-track or item-changing code refuses it.
std::map<UINT, LRESULT> g_answers;
// The parent destroys the header on this notification (0: never).
UINT g_destroyOn = 0;

// The A and W codes get different names, so an expected list also proves which form was sent. A
// code not in the table is written as a signed number, because header codes are small negative
// values held in a UINT; it still lands in the notes and breaks an exact comparison.
std::string Name(UINT code) {
  static const std::map<UINT, std::string> names = {
      {HDN_ITEMCLICKW, "CLICK"},         {HDN_ITEMCLICKA, "CLICKA"},     {HDN_BEGINTRACKW, "BEGINTRACK"},
      {HDN_TRACKW, "TRACK"},             {HDN_ENDTRACKW, "ENDTRACK"},    {HDN_ITEMCHANGINGW, "CHANGING"},
      {HDN_ITEMCHANGEDW, "CHANGED"},     {HDN_BEGINTRACKA, "BEGINTRACKA"}, {HDN_ITEMCHANGINGA, "CHANGINGA"},
      {HDN_ITEMCHANGEDA, "CHANGEDA"},    {HDN_TRACKA, "TRACKA"},         {HDN_ENDTRACKA, "ENDTRACKA"},
      {HDN_DIVIDERDBLCLICKW, "DIVDBL"},  {HDN_ITEMDBLCLICKW, "ITEMDBL"},
  };
  auto it = names.find(code);
  return it == names.end() ? std::to_string(static_cast<int>(code)) : it->second;
}

LRESULT Notify(LPARAM l) {
  // One cast serves both forms: the A and W structures differ only in the character type of their
  // text pointers, and no text is read here.
  const auto* nm = reinterpret_cast<const NMHEADERW*>(l);
  std::string note = Name(nm->hdr.code) + " " + std::to_string(nm->iItem);
  // The width is added only if the mask marks it as valid, so a click reads "CLICK 1" and a drag
  // step "TRACK 0 w90".
  if (nm->pitem && (nm->pitem->mask & HDI_WIDTH)) note += " w" + std::to_string(nm->pitem->cxy);
  g_notes.push_back(note);
  if (g_destroyOn != 0 && nm->hdr.code == g_destroyOn && IsWindow(nm->hdr.hwndFrom)) {
    // Cleared before the destroy, so that a notification sent during it can't start a second one.
    // The zero also tells the test that the awaited code did arrive.
    g_destroyOn = 0;
    DestroyWindow(nm->hdr.hwndFrom);
  }
  auto it = g_answers.find(nm->hdr.code);
  return it == g_answers.end() ? 0 : it->second;
}
LRESULT ProcW(HWND h, UINT m, WPARAM w, LPARAM l) {
  return m == WM_NOTIFY ? Notify(l) : DefWindowProcW(h, m, w, l);
}
LRESULT ProcA(HWND h, UINT m, WPARAM w, LPARAM l) {
  return m == WM_NOTIFY ? Notify(l) : DefWindowProcA(h, m, w, l);
}

class UiControlsHeader : public ::testing::Test {
 protected:
  void SetUp() override {
    // The static initialiser runs once per process, since registering a class name again would
    // fail. Later tests check the stored result.
    static bool registered = [] {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof(wc);
      wc.lpfnWndProc = ProcW;
      wc.lpszClassName = u"ZvHeaderParentW";
      WNDCLASSEXA wa{};
      wa.cbSize = sizeof(wa);
      wa.lpfnWndProc = ProcA;
      wa.lpszClassName = "ZvHeaderParentA";
      return RegisterClassExW(&wc) != 0 && RegisterClassExA(&wa) != 0;
    }();
    ASSERT_TRUE(registered);
    g_notes.clear();
    g_answers.clear();
    g_destroyOn = 0;
  }
  void TearDown() override {
    // Destroying the parent also destroys the header, its child. Tests that do this themselves set
    // the pointer to null, so that it isn't destroyed twice.
    if (parent) DestroyWindow(parent);
  }
  // Builds a header 260 wide with three items of 80, so they cover 0-80, 80-160 and 160-240, and
  // 20 pixels stay empty at the right. The header itself is created through the W call in both
  // cases; only the parent's form changes. Each call overwrites the parent member, so an earlier
  // parent has to be destroyed first.
  HWND Make(DWORD style, bool ansi = false) {
    parent = ansi ? CreateWindowExA(0, "ZvHeaderParentA", "p", WS_POPUP | WS_VISIBLE, 0, 0, 260, 40, nullptr, nullptr,
                                    nullptr, nullptr)
                  : CreateWindowExW(0, u"ZvHeaderParentW", u"p", WS_POPUP | WS_VISIBLE, 0, 0, 260, 40, nullptr,
                                    nullptr, nullptr, nullptr);
    HWND h = CreateWindowExW(0, WC_HEADERW, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 260, 20, parent, nullptr,
                             nullptr, nullptr);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this method
    // must return a handle.
    EXPECT_NE(h, nullptr);
    const char16_t* texts[] = {u"Name", u"Size", u"Type"};
    for (int i = 0; i < 3; ++i) {
      HDITEMW it{};
      it.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
      it.pszText = const_cast<char16_t*>(texts[i]);
      it.cxy = 80;
      it.fmt = HDF_STRING | (i == 1 ? HDF_RIGHT : HDF_LEFT);
      EXPECT_EQ(SendMessageW(h, HDM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&it)), i);
    }
    zv::ui::PumpUntilIdle();
    // Dropped after the pump, so that the tests start from an empty list.
    g_notes.clear();
    return h;
  }
  static RECT Rect(HWND h, int i) {
    RECT r{};
    EXPECT_TRUE(SendMessageW(h, HDM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r)));
    return r;
  }
  HWND parent = nullptr;
  zv::clock::ScopedManualClock clock_;
};

TEST_F(UiControlsHeader, ItemsLayoutAndHitTests) {
  HWND h = Make(HDS_BUTTONS);
  EXPECT_EQ(SendMessageW(h, HDM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(Rect(h, 1).left, 80);
  EXPECT_EQ(Rect(h, 2).right, 240);
  // A form: texts through the ANSI code page, cut to the buffer.
  HDITEMA a{};
  a.mask = HDI_TEXT;
  // The literal is split because a hex escape takes every hex digit that follows: unsplit, the "e"
  // would become part of \xDF.
  a.pszText = const_cast<char*>("Gr\xF6\xDF" "e");
  ASSERT_TRUE(SendMessageW(h, HDM_SETITEMA, 2, reinterpret_cast<LPARAM>(&a)));
  char16_t wide[16] = {};
  HDITEMW w{};
  w.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
  w.pszText = reinterpret_cast<LPWSTR>(wide);
  w.cchTextMax = 16;
  ASSERT_TRUE(SendMessageW(h, HDM_GETITEMW, 2, reinterpret_cast<LPARAM>(&w)));
  EXPECT_EQ(std::u16string(wide), u"Gr\u00F6\u00DFe");
  // The A call set only the text, so the width is still the one given by Make.
  EXPECT_EQ(w.cxy, 80);
  char narrow[3] = {};
  a.pszText = narrow;
  // The size counts the terminator, so two characters of "Name" fit.
  a.cchTextMax = 3;
  ASSERT_TRUE(SendMessageW(h, HDM_GETITEMA, 0, reinterpret_cast<LPARAM>(&a)));
  EXPECT_STREQ(narrow, "Na");
  EXPECT_FALSE(SendMessageW(h, HDM_GETITEMW, 3, reinterpret_cast<LPARAM>(&w)));
  // Layout: the header takes its height from the top of the rectangle.
  RECT rc{0, 10, 200, 100};
  WINDOWPOS wp{};
  // Both members are pointers: the control writes its place into wp and shrinks rc itself. With a
  // height of 20, for example, rc.top would go from 10 to 30.
  HDLAYOUT lay{&rc, &wp};
  ASSERT_TRUE(SendMessageW(h, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&lay)));
  EXPECT_EQ(wp.y, 10);
  EXPECT_EQ(wp.cx, 200);
  EXPECT_GT(wp.cy, 0);
  EXPECT_EQ(rc.top, 10 + wp.cy);
  struct Case {
    POINT pt;
    int item;
    UINT flags;
  };
  // x = 79 and x = 82 lie on either side of the edge at 80, yet both report item 0: a divider
  // belongs to the item on its left. x = 250 is past the last item but inside the control, so it
  // is "nowhere", while 300 is outside and "to the right".
  const Case cases[] = {
      {{40, 5}, 0, HHT_ONHEADER},   {{79, 5}, 0, HHT_ONDIVIDER}, {{82, 5}, 0, HHT_ONDIVIDER},
      {{120, 5}, 1, HHT_ONHEADER},  {{250, 5}, -1, HHT_NOWHERE}, {{40, -2}, -1, HHT_ABOVE},
      {{40, 25}, -1, HHT_BELOW},    {{300, 5}, -1, HHT_TORIGHT},
  };
  for (const Case& c : cases) {
    HDHITTESTINFO ht{};
    ht.pt = c.pt;
    EXPECT_EQ(SendMessageW(h, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht)), c.item) << c.pt.x << "," << c.pt.y;
    EXPECT_EQ(ht.flags, c.flags) << c.pt.x << "," << c.pt.y;
  }
  ASSERT_TRUE(SendMessageW(h, HDM_DELETEITEM, 0, 0));
  EXPECT_EQ(SendMessageW(h, HDM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(Rect(h, 0).left, 0);
}

// The layout's height follows the font: its text height and 7, for each
// font set, a font made again with the same handle value included.
TEST_F(UiControlsHeader, LayoutHeightFollowsTheFont) {
  HWND h = Make(HDS_BUTTONS);
  const auto layoutHeight = [&] {
    RECT rc{0, 0, 200, 100};
    WINDOWPOS wp{};
    HDLAYOUT lay{&rc, &wp};
    EXPECT_TRUE(SendMessageW(h, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&lay)));
    return wp.cy;
  };
  const auto textHeight = [](HFONT font) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    EXPECT_TRUE(GetTextMetricsW(dc, &tm));
    // The old font goes back before the DC is released, because the caller deletes the measured
    // font later and it must not still be selected.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return static_cast<int>(tm.tmHeight);
  };
  // -11 comes back after another size, and each font is deleted before the next is made, so a
  // handle value may return with a different height. A height remembered by handle alone would
  // fail here.
  for (int size : {-11, -20, -11, -32}) {
    HFONT font = CreateFontW(size, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Sans Serif");
    ASSERT_NE(font, nullptr);
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    const int want = textHeight(font) + 7;
    EXPECT_EQ(layoutHeight(), want) << size;
    EXPECT_EQ(layoutHeight(), want) << size;
    // Takes the font away from the header before it is deleted. After the loop this also leaves
    // the header on its default font, which the last check measures.
    SendMessageW(h, WM_SETFONT, 0, FALSE);
    DeleteObject(font);
  }
  EXPECT_EQ(layoutHeight(), textHeight(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))) + 7);
}

TEST_F(UiControlsHeader, ClicksAndDividerDrags) {
  struct Case {
    const char* name;
    DWORD style;
    bool ansi;
    std::map<UINT, LRESULT> answers;
    std::function<void(HWND)> act;
    std::vector<std::string> notes;
    // The expected right edge of item 0, which equals its width because the item starts at 0.
    int width0;
  };
  // A drag from 80 to 100 in two steps moves to 90 and then 100. Without HDS_FULLDRAG the width
  // changes once, after ENDTRACK; with it, each move changes the width and nothing follows
  // ENDTRACK. A refused begin stops all tracking, and a refused change shows CHANGING without
  // CHANGED and keeps 80.
  const Case cases[] = {
      {"a click", HDS_BUTTONS, false, {}, [](HWND h) { zv::ui::Click(h, POINT{120, 8}); }, {"CLICK 1"}, 80},
      {"a click in the A form", HDS_BUTTONS, true, {}, [](HWND h) { zv::ui::Click(h, POINT{120, 8}); },
       {"CLICKA 1"}, 80},
      {"released over another item", HDS_BUTTONS, false, {},
       [](HWND h) { zv::ui::Drag(h, POINT{120, 8}, POINT{200, 8}, 2); }, {}, 80},
      {"without HDS_BUTTONS no click", 0, false, {}, [](HWND h) { zv::ui::Click(h, POINT{120, 8}); }, {}, 80},
      {"divider drag", HDS_BUTTONS, false, {},
       [](HWND h) { zv::ui::Drag(h, POINT{80, 8}, POINT{100, 8}, 2); },
       {"BEGINTRACK 0 w80", "TRACK 0 w90", "TRACK 0 w100", "ENDTRACK 0 w100", "CHANGING 0 w100", "CHANGED 0 w100"},
       100},
      {"full drag changes on each move", HDS_BUTTONS | HDS_FULLDRAG, false, {},
       [](HWND h) { zv::ui::Drag(h, POINT{80, 8}, POINT{60, 8}, 2); },
       {"BEGINTRACK 0 w80", "TRACK 0 w70", "CHANGING 0 w70", "CHANGED 0 w70", "TRACK 0 w60", "CHANGING 0 w60",
        "CHANGED 0 w60", "ENDTRACK 0 w60"},
       60},
      {"begin refused", HDS_BUTTONS, false, {{HDN_BEGINTRACKW, TRUE}},
       [](HWND h) { zv::ui::Drag(h, POINT{80, 8}, POINT{100, 8}, 2); }, {"BEGINTRACK 0 w80"}, 80},
      {"change refused", HDS_BUTTONS, false, {{HDN_ITEMCHANGINGW, TRUE}},
       [](HWND h) { zv::ui::Drag(h, POINT{80, 8}, POINT{100, 8}, 1); },
       {"BEGINTRACK 0 w80", "TRACK 0 w100", "ENDTRACK 0 w100", "CHANGING 0 w100"}, 80},
      {"A form drag", HDS_BUTTONS, true, {},
       [](HWND h) { zv::ui::Drag(h, POINT{80, 8}, POINT{90, 8}, 1); },
       {"BEGINTRACKA 0 w80", "TRACKA 0 w90", "ENDTRACKA 0 w90", "CHANGINGA 0 w90", "CHANGEDA 0 w90"}, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND h = Make(c.style, c.ansi);
    // Replaces the whole map, so answers from the previous case don't reach this action.
    g_answers = c.answers;
    c.act(h);
    EXPECT_EQ(g_notes, c.notes);
    EXPECT_EQ(Rect(h, 0).right, c.width0);
    DestroyWindow(parent);
    parent = nullptr;
    // Moves time on, so that presses at the same point in successive cases don't fall close
    // together.
    zv::ui::AdvanceClock(1000);
  }
}

TEST_F(UiControlsHeader, SetItemNotifiesAndCanBeRefused) {
  HWND h = Make(HDS_BUTTONS);
  HDITEMW it{};
  it.mask = HDI_WIDTH;
  it.cxy = 50;
  ASSERT_TRUE(SendMessageW(h, HDM_SETITEMW, 1, reinterpret_cast<LPARAM>(&it)));
  EXPECT_EQ(g_notes, (std::vector<std::string>{"CHANGING 1 w50", "CHANGED 1 w50"}));
  // Item 1 starts at 80 and is now 50 wide, so item 2 starts at 130. The refused width of 10 would
  // have put it at 90.
  EXPECT_EQ(Rect(h, 2).left, 130);
  g_answers[HDN_ITEMCHANGINGW] = TRUE;
  it.cxy = 10;
  EXPECT_FALSE(SendMessageW(h, HDM_SETITEMW, 1, reinterpret_cast<LPARAM>(&it)));
  EXPECT_EQ(Rect(h, 2).left, 130);
}

TEST_F(UiControlsHeader, GoldenSortMarks) {
  HWND h = Make(HDS_BUTTONS);
  for (int i : {0, 1}) {
    HDITEMW it{};
    it.mask = HDI_FORMAT;
    // Reads the format first, so that adding the sort flag keeps the string and alignment bits.
    SendMessageW(h, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(&it));
    it.fmt |= i == 0 ? HDF_SORTUP : HDF_SORTDOWN;
    SendMessageW(h, HDM_SETITEMW, i, reinterpret_cast<LPARAM>(&it));
  }
  // A bitmap on the right of the third item's text, as older code shows
  // its sort mark.
  HBITMAP mark = CreateBitmap(6, 6, 1, 32, nullptr);
  {
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, mark);
    PatBlt(mem, 0, 0, 6, 6, BLACKNESS);
    // The bitmap must leave this DC, since a bitmap can be selected into only one DC at a time and
    // the header needs it for drawing.
    SelectObject(mem, old);
    DeleteDC(mem);
  }
  HDITEMW bit{};
  bit.mask = HDI_FORMAT | HDI_BITMAP;
  bit.fmt = HDF_STRING | HDF_BITMAP | HDF_BITMAP_ON_RIGHT;
  bit.hbm = mark;
  SendMessageW(h, HDM_SETITEMW, 2, reinterpret_cast<LPARAM>(&bit));
  UpdateWindow(parent);
  std::vector<uint32_t> px;
  int w = 0, hh = 0;
  ASSERT_TRUE(zv::wm::SurfacePixels(parent, &px, &w, &hh));
  zv::ui::SurfaceView view{w, hh, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(px.data())};
  zv::ui::SnapshotResult r = zv::ui::CompareSnapshot("controls_header", "sort_marks", view);
  EXPECT_TRUE(r.ok()) << r.message;
  // The window goes first, so that no live header refers to the bitmap when it is deleted.
  DestroyWindow(parent);
  parent = nullptr;
  DeleteObject(mark);
}

TEST_F(UiControlsHeader, AParentMayEndTheHeaderInsideAnyOfItsNotifications) {
  struct Case {
    const char* name;
    UINT code;
    DWORD style;
    std::function<void(HWND)> act;
  };
  const Case cases[] = {
      {"HDN_BEGINTRACK", HDN_BEGINTRACKW, HDS_BUTTONS,
       [](HWND h) { zv::ui::Drag(h, POINT{80, 8}, POINT{100, 8}, 2); }},
      {"HDN_TRACK", HDN_TRACKW, HDS_BUTTONS, [](HWND h) { zv::ui::Drag(h, POINT{80, 8}, POINT{100, 8}, 2); }},
      {"HDN_ITEMCHANGING of a full drag", HDN_ITEMCHANGINGW, HDS_BUTTONS | HDS_FULLDRAG,
       [](HWND h) { zv::ui::Drag(h, POINT{80, 8}, POINT{100, 8}, 2); }},
      {"HDN_ENDTRACK", HDN_ENDTRACKW, HDS_BUTTONS, [](HWND h) { zv::ui::Drag(h, POINT{80, 8}, POINT{100, 8}, 2); }},
      {"HDN_ITEMDBLCLICK", HDN_ITEMDBLCLICKW, HDS_BUTTONS,
       [](HWND h) { zv::ui::DoubleClick(h, POINT{120, 8}); }},
      {"HDN_ITEMCLICK", HDN_ITEMCLICKW, HDS_BUTTONS, [](HWND h) { zv::ui::Click(h, POINT{120, 8}); }},
      {"HDN_ITEMCHANGING of HDM_SETITEM", HDN_ITEMCHANGINGW, 0,
       [](HWND h) {
         HDITEMW it{};
         it.mask = HDI_WIDTH;
         it.cxy = 50;
         SendMessageW(h, HDM_SETITEMW, 1, reinterpret_cast<LPARAM>(&it));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND h = Make(c.style);
    // Set after Make, so only the action under test can trigger the destroy. In the drag cases the
    // remaining moves and the release then come after the header is gone.
    g_destroyOn = c.code;
    c.act(h);
    zv::ui::PumpUntilIdle();
    // Zero proves that the notification arrived, and not merely that the header vanished for some
    // other reason.
    EXPECT_EQ(g_destroyOn, 0u);
    EXPECT_FALSE(IsWindow(h));
    g_destroyOn = 0;
    DestroyWindow(parent);
    parent = nullptr;
  }
}

}  // namespace
