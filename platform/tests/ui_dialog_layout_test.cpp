// Dialogs laid out from templates by the dialog-unit rule at 96, 120 and
// 144 dpi, plain and mirrored; the styles a template turns into window
// styles; creation data and fonts reaching the controls.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/strings.h"
#include "platform/memory.h"
#include "platform/settings.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"
#include "platform/winuser.h"
#include "platform/winuser_metrics.h"
#include "ui_dialog_test_util.h"

namespace {

using uidlg_test::CompileDialog;

// Base units measured here from the font: the rounded average width of the
// 52 letters and tmHeight, the font -MulDiv(points, dpi, 72) high.
SIZE MeasuredUnits(const char16_t* face, int points, int dpi) {
  HDC dc = CreateCompatibleDC(nullptr);
  // A negative height asks for the character height without internal leading. For 8 points MulDiv
  // gives 11 at 96 dpi, 13 at 120 and 16 at 144.
  HFONT font = CreateFontW(-MulDiv(points, dpi, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE extent{};
  EXPECT_TRUE(GetTextExtentPoint32W(dc, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &extent));
  TEXTMETRICW tm{};
  EXPECT_TRUE(GetTextMetricsW(dc, &tm));
  // The old font goes back first, because a font still selected into a device context must not be
  // deleted.
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  // Dividing by 26 gives twice the average width; adding 1 and halving then rounds it. An extent
  // of 312 gives 12 and so 6, while 338 gives 13 and so 7.
  return SIZE{(extent.cx / 26 + 1) / 2, tm.tmHeight};
}

std::string LayoutTemplate(const char* face, int points, const char* exStyle) {
  // The two controls sit near opposite corners: b ends at 193 of 200 across and at 93 of 100 down.
  // A null exStyle leaves out the EXSTYLE line altogether.
  return std::string("DIALOGEX 100 10, 20, 200, 100\n"
                     "STYLE DS_SETFONT | WS_POPUP | WS_CAPTION\n") +
         (exStyle ? std::string("EXSTYLE ") + exStyle + "\n" : std::string()) + "FONT " + std::to_string(points) +
         ", \"" + face + "\", 400, 0, 1\n"
         "BEGIN\n"
         "  CONTROL \"a\", 11, \"ZvDlgProbe\", 0, 7, 8, 50, 14\n"
         "  CONTROL \"b\", 12, \"ZvDlgProbe\", 0, 143, 79, 50, 14\n"
         "END\n";
}

// Answers FALSE to everything, so the default dialog handling applies and the tests see its layout
// unchanged.
INT_PTR QuietProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

TEST(UiDialogLayout, TemplatesLayOutByTheDialogUnitRule) {
  uidlg_test::RegisterProbe();
  struct Case {
    int dpi;
    const char* face;
    const char16_t* face16;
    int points;
    bool rtl;
  };
  // The first three entries must stay the same face and size at rising dpi, because the height
  // check at the end of the loop picks them by index.
  const Case cases[] = {
      {96, "MS Shell Dlg", u"MS Shell Dlg", 8, false},  {120, "MS Shell Dlg", u"MS Shell Dlg", 8, false},
      {144, "MS Shell Dlg", u"MS Shell Dlg", 8, false}, {96, "MS Sans Serif", u"MS Sans Serif", 10, false},
      {96, "MS Shell Dlg", u"MS Shell Dlg", 8, true},   {144, "MS Shell Dlg", u"MS Shell Dlg", 8, true},
  };
  LONG previousHeight = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dpi) + " " + c.face + (c.rtl ? " rtl" : ""));
    // Set before the units are measured and the dialog is created, so both work at the same dpi.
    zv::settings::ScopedSetting dpi("ScreenDpi", std::to_string(c.dpi));
    const SIZE bu = MeasuredUnits(c.face16, c.points, c.dpi);
    std::vector<uint8_t> t = CompileDialog(LayoutTemplate(c.face, c.points, c.rtl ? "WS_EX_LAYOUTRTL" : nullptr), 100);
    // A bare popup has no frame, so its client origin is its window position, 30, 40. The expected
    // dialog position below builds on that.
    HWND owner = CreateWindowExW(0, u"ZvDlgProbe", u"owner", WS_POPUP | WS_VISIBLE, 30, 40, 300, 200, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    HWND h = CreateDialogIndirectParamSizedW(nullptr, t.data(), t.size(), owner, QuietProc, 0);
    ASSERT_NE(h, nullptr) << GetLastError();

    // The client size is the template's, its origin the owner's client
    // origin plus the template's position.
    RECT client{};
    GetClientRect(h, &client);
    // Horizontal units are quarters of the base width and vertical ones eighths of the base
    // height, rounded by MulDiv. With base units of 6 by 13, for example, the client would be 300
    // by 163.
    EXPECT_EQ(client.right, MulDiv(200, bu.cx, 4));
    EXPECT_EQ(client.bottom, MulDiv(100, bu.cy, 8));
    RECT win{};
    GetWindowRect(h, &win);
    RECT framed{0, 0, client.right, client.bottom};
    // Grows the client rectangle by the frame the styles call for. Only the difference between the
    // edges is used, since the rectangle starts at 0 and not at the dialog's position.
    AdjustWindowRectEx(&framed, WS_POPUP | WS_CAPTION, FALSE, c.rtl ? WS_EX_LAYOUTRTL : 0);
    EXPECT_EQ(win.left, 30 + MulDiv(10, bu.cx, 4));
    EXPECT_EQ(win.top, 40 + MulDiv(20, bu.cy, 8));
    EXPECT_EQ(win.right - win.left, framed.right - framed.left);

    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    // In a mirrored window client x 0 is the right edge, so ClientToScreen returns the right side
    // and the width has to be taken off to get the left one.
    const LONG clientLeft = c.rtl ? origin.x - client.right : origin.x;
    struct Item {
      int id, x, y, cx, cy;
    };
    for (const Item& it : {Item{11, 7, 8, 50, 14}, Item{12, 143, 79, 50, 14}}) {
      HWND item = GetDlgItem(h, it.id);
      ASSERT_NE(item, nullptr);
      RECT r{};
      GetWindowRect(item, &r);
      // Position and size are converted separately. Rounding the right edge instead could give a
      // width that is one pixel off.
      const LONG x = MulDiv(it.x, bu.cx, 4), w = MulDiv(it.cx, bu.cx, 4);
      // Mirrored, x counts from the right edge to the control's right side. With a base width of
      // 6, control 11 has x 11 and w 75, so in a client 300 wide it starts 214 pixels from the
      // left.
      const LONG left = c.rtl ? clientLeft + client.right - x - w : origin.x + x;
      EXPECT_EQ(r.left, left) << it.id;
      EXPECT_EQ(r.right - r.left, w) << it.id;
      EXPECT_EQ(r.top, origin.y + MulDiv(it.y, bu.cy, 8)) << it.id;
      EXPECT_EQ(r.bottom - r.top, MulDiv(it.cy, bu.cy, 8)) << it.id;
    }
    // MapDialogRect uses the same units.
    RECT mapped{4, 8, 40, 80};
    ASSERT_TRUE(MapDialogRect(h, &mapped));
    EXPECT_EQ(mapped.left, MulDiv(4, bu.cx, 4));
    EXPECT_EQ(mapped.top, bu.cy);
    EXPECT_EQ(mapped.right, MulDiv(40, bu.cx, 4));
    EXPECT_EQ(mapped.bottom, 10 * bu.cy);
    if (&c - cases < 3) {  // MS Shell Dlg 8 at rising dpi
      // The checks above compare the dialog with units measured under the same setting, so they
      // would still hold if both ignored the dpi. This one would not.
      EXPECT_GT(bu.cy, previousHeight);
      previousHeight = bu.cy;
    }
    DestroyWindow(h);
    DestroyWindow(owner);
  }
}

TEST(UiDialogLayout, WithoutAFontTheSystemUnitsApply) {
  uidlg_test::RegisterProbe();
  // The template has neither DS_SETFONT nor a FONT statement, so the dialog must fall back on the
  // system font's units.
  std::vector<uint8_t> t = CompileDialog(
      "DIALOGEX 101 0, 0, 100, 40\n"
      "STYLE WS_POPUP\n"
      "BEGIN\n"
      "  CONTROL \"a\", 11, \"ZvDlgProbe\", 0, 4, 8, 40, 16\n"
      "END\n",
      101);
  HWND h = CreateDialogIndirectParamSizedW(nullptr, t.data(), t.size(), nullptr, QuietProc, 0);
  ASSERT_NE(h, nullptr);
  // The system font's units: 8 by 16 at 96 dpi.
  RECT client{};
  GetClientRect(h, &client);
  // 100 * 8 / 4 is 200 and 40 * 16 / 8 is 80. The control follows the same rule: 40 by 16 units
  // become 80 by 32 pixels.
  EXPECT_EQ(client.right, 200);
  EXPECT_EQ(client.bottom, 80);
  RECT r{};
  GetWindowRect(GetDlgItem(h, 11), &r);
  EXPECT_EQ(r.right - r.left, 80);
  EXPECT_EQ(r.bottom - r.top, 32);
  // No font was created for the dialog, so it reports none, although its units come from the
  // system font.
  EXPECT_EQ(SendMessageW(h, WM_GETFONT, 0, 0), 0);
  DestroyWindow(h);
}

TEST(UiDialogLayout, StylesOfTheTemplateBecomeWindowStyles) {
  uidlg_test::RegisterProbe();
  struct Case {
    const char* style;
    // The bits in wantStyleSet and wantEx must all be present, and those in wantStyleClear must
    // all be absent. Other bits are not checked.
    DWORD wantStyleSet, wantStyleClear, wantEx;
  };
  // The DS_CONTROL row asks for a caption and a system menu and must lose both, since such a
  // dialog sits inside another one. The DS_3DLOOK row expects the DS_ bit itself to stay in the
  // window style.
  const Case cases[] = {
      {"DS_MODALFRAME | WS_POPUP | WS_CAPTION", WS_CAPTION, 0, WS_EX_DLGMODALFRAME},
      {"DS_CONTEXTHELP | WS_POPUP | WS_CAPTION | WS_SYSMENU", WS_SYSMENU, 0, WS_EX_CONTEXTHELP},
      {"DS_CONTROL | WS_CHILD | WS_CAPTION | WS_SYSMENU", WS_CHILD, WS_CAPTION | WS_SYSMENU, WS_EX_CONTROLPARENT},
      {"DS_3DLOOK | WS_POPUP", WS_POPUP | DS_3DLOOK, 0, 0},
  };
  // The DS_CONTROL row is a WS_CHILD window and needs a parent; for the popups the same window
  // serves as the owner.
  HWND parent = CreateWindowExW(0, u"ZvDlgProbe", u"parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                nullptr, nullptr, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    std::vector<uint8_t> t = CompileDialog(std::string("DIALOGEX 102 0, 0, 50, 20\nSTYLE ") + c.style +
                                               "\nBEGIN\nEND\n",
                                           102);
    HWND h = CreateDialogIndirectParamSizedW(nullptr, t.data(), t.size(), parent, QuietProc, 0);
    ASSERT_NE(h, nullptr);
    DWORD style = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE));
    DWORD ex = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_EXSTYLE));
    // Compared with the whole mask and not just with zero, because WS_CAPTION consists of two bits
    // and one of them alone is not a caption.
    EXPECT_EQ(style & c.wantStyleSet, c.wantStyleSet);
    EXPECT_EQ(style & c.wantStyleClear, 0u);
    EXPECT_EQ(ex & c.wantEx, c.wantEx);
    char16_t cls[16] = {};
    GetClassNameW(h, cls, 16);
    // The templates name no class, so the dialogs get the standard dialog class.
    EXPECT_EQ(std::u16string(cls), u"#32770");
    DestroyWindow(h);
  }
  DestroyWindow(parent);
}

TEST(UiDialogLayout, CenteredDialogsSitInTheMiddleOfTheWorkArea) {
  std::vector<uint8_t> t = CompileDialog("DIALOGEX 103 5, 5, 100, 50\nSTYLE DS_CENTER | WS_POPUP\nBEGIN\nEND\n", 103);
  HWND h = CreateDialogIndirectParamSizedW(nullptr, t.data(), t.size(), nullptr, QuietProc, 0);
  ASSERT_NE(h, nullptr);
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  RECT r{};
  GetWindowRect(h, &r);
  // The template has no font, so its 100 by 50 units are 200 by 100 pixels, and a bare popup adds
  // no frame. The position 5, 5 is ignored: in a work area 1024 wide starting at 0, left would be
  // 412.
  EXPECT_EQ(r.left, work.left + (work.right - work.left - 200) / 2);
  EXPECT_EQ(r.top, work.top + (work.bottom - work.top - 100) / 2);
  DestroyWindow(h);
}

// Creation data reaches WM_CREATE as its count and bytes; text ordinals as
// 0xFFFF and the ordinal.
struct Seen {
  // The leading 16-bit count followed by the bytes it counts; empty when the control came without
  // creation data.
  std::vector<uint8_t> data;
  std::u16string text;
};
// Each WM_CREATE overwrites it, so it describes the control created last.
Seen g_seen;
LRESULT CreationProbe(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_CREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(l);
    g_seen.data.clear();
    if (cs->lpCreateParams) {
      const auto* p = static_cast<const uint8_t*>(cs->lpCreateParams);
      uint16_t n;
      std::memcpy(&n, p, 2);
      // The count doesn't include its own two bytes, so 2 + n bytes are copied. It is read with
      // memcpy because the data need not be aligned for a 16-bit access.
      g_seen.data.assign(p, p + 2 + n);
    }
    g_seen.text = cs->lpszName ? std::u16string(cs->lpszName) : u"";
  }
  return DefWindowProcW(h, m, w, l);
}

TEST(UiDialogLayout, CreationDataAndOrdinalTextsReachTheControl) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = CreationProbe;
  wc.lpszClassName = u"ZvDlgCreation";
  ASSERT_NE(RegisterClassExW(&wc), 0);
  // 0x1234 is stored as a 16-bit word and 7L as a 32-bit value. That makes 6 bytes of data, and 8
  // together with the count.
  std::vector<uint8_t> t = CompileDialog(
      "DIALOGEX 104 0, 0, 100, 50\nSTYLE WS_POPUP\nBEGIN\n"
      "  CONTROL \"\", 5, \"ZvDlgCreation\", 0, 1, 2, 3, 4, 0, 0\n"
      "  BEGIN\n    0x1234, 7L\n  END\n"
      "END\n",
      104);
  HWND h = CreateDialogIndirectParamSizedW(nullptr, t.data(), t.size(), nullptr, QuietProc, 0);
  ASSERT_NE(h, nullptr) << GetLastError();
  // Stops the test before the indexing below if the data is shorter. The bytes are little-endian,
  // so 0x1234 shows up as 0x34, 0x12.
  ASSERT_EQ(g_seen.data.size(), 8u);
  EXPECT_EQ(g_seen.data[0], 6);
  EXPECT_EQ(g_seen.data[1], 0);
  EXPECT_EQ(g_seen.data[2], 0x34);
  EXPECT_EQ(g_seen.data[3], 0x12);
  EXPECT_EQ(g_seen.data[4], 7);
  // The window has to go before its class, since a class that still has windows can't be
  // unregistered.
  DestroyWindow(h);
  ASSERT_TRUE(UnregisterClassW(u"ZvDlgCreation", nullptr));
}

}  // namespace

namespace {

// A template's menu is loaded from the dialog's module and becomes its menu
// bar, below the caption: the client area keeps the template's size. A menu
// the module lacks fails the dialog.
TEST(UiDialogLayout, TheTemplatesMenuBecomesTheMenuBar) {
  const char folder[] = "C:\\Windows\\System32\\spool\\drivers\\x64\\3";
  const std::u16string wfolder = zv::Utf8ToUtf16(folder);
  // The file is copied through the host path, while LoadLibraryW below gets the Windows path of
  // the same folder.
  const std::filesystem::path host = zv::fs::ToHostPath(wfolder);
  std::filesystem::create_directories(host);
  // Overwriting lets the test run again when an earlier run has left the file behind.
  std::filesystem::copy_file(ZV_RESMODULE_PATH, host / "ZvResTest.DLL",
                             std::filesystem::copy_options::overwrite_existing);
  HMODULE module = LoadLibraryW((wfolder + u"\\ZvResTest.DLL").c_str());
  ASSERT_NE(module, nullptr) << zv::loader::LastLoadError();
  const HINSTANCE inst = reinterpret_cast<HINSTANCE>(module);
  // Only the menu id varies between the two calls. The menu is looked up in inst, so the module
  // must stay loaded while dialogs are made from it.
  auto make = [&](int menu) {
    const std::string text = "DIALOGEX 100 10, 20, 200, 100\n"
                             "STYLE DS_SETFONT | WS_POPUP | WS_CAPTION\n"
                             "MENU " + std::to_string(menu) + "\n"
                             "FONT 8, \"MS Shell Dlg\", 400, 0, 1\n"
                             "BEGIN\n"
                             "  CONTROL \"a\", 11, \"ZvDlgProbe\", 0, 7, 8, 50, 14\n"
                             "END\n";
    const std::vector<uint8_t> t = CompileDialog(text, 100);
    return CreateDialogIndirectParamSizedW(inst, t.data(), t.size(), nullptr, QuietProc, 0);
  };
  HWND h = make(300);
  ASSERT_NE(h, nullptr) << GetLastError();
  HMENU bar = GetMenu(h);
  ASSERT_NE(bar, nullptr);
  // Item 101 at the start of the first submenu shows that the bar really is the module's menu 300
  // and not just any menu.
  EXPECT_EQ(GetMenuItemID(GetSubMenu(bar, 0), 0), 101u);
  const SIZE bu = MeasuredUnits(u"MS Shell Dlg", 8, 96);
  RECT client{}, win{};
  GetClientRect(h, &client);
  GetWindowRect(h, &win);
  EXPECT_EQ(client.right, MulDiv(200, bu.cx, 4));
  EXPECT_EQ(client.bottom, MulDiv(100, bu.cy, 8));
  RECT framed{0, 0, client.right, client.bottom};
  // TRUE adds the height of a menu bar. The window must be taller by that much, while the client
  // area checked above keeps the template's 100 units.
  AdjustWindowRectEx(&framed, WS_POPUP | WS_CAPTION, TRUE, 0);
  EXPECT_EQ(win.bottom - win.top, framed.bottom - framed.top) << "the menu bar's height is added";
  DestroyWindow(h);

  // Cleared first, so that a nonzero code afterwards must come from the failed creation.
  SetLastError(0);
  EXPECT_EQ(make(301), nullptr) << "no menu 301 in the module";
  EXPECT_NE(GetLastError(), 0u);
  // Comes last, after the dialog that used the module's menu has been destroyed and the failing
  // call has been made.
  FreeLibrary(module);
}

}  // namespace
