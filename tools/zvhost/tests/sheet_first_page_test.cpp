// The printing preferences as they first come up, headless: what the sheet
// shows of its first page (and of the page a person or `--tab` picks before
// anything else) is what it draws when drawn again whole: the preview panel
// below the page, its settings list and "Show preview" are there at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "host_run.h"
#include "own_state_folder.h"
#include "platform/clock.h"
#include "platform/commctrl_tab.h"
#include "platform/devmode.h"
#include "platform/msgbox.h"
#include "platform/prsht.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/winddiui.h"
#include "platform/winuser.h"

using hosttest::Host;

namespace {

struct Picture {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
};

Picture Take(HWND sheet) {
  Picture p;
  EXPECT_TRUE(zv::ui::SnapshotPixels(sheet, false, &p.pixels, &p.width, &p.height));
  return p;
}

void Review(const std::string& name, const Picture& p) {
  const zv::ui::SurfaceView view{p.width, p.height, static_cast<ptrdiff_t>(p.width) * 4,
                                 reinterpret_cast<const uint8_t*>(p.pixels.data())};
  zv::ui::WriteSnapshotForReview("sheet_first_page", name, view);
}

// Whether the two pictures have the same pixels inside the rectangle,
// outside the rectangles left out (a window's children: its own drawing is
// compared, not theirs).
bool SameInside(const Picture& a, const Picture& b, const RECT& r, const std::vector<RECT>& leftOut) {
  if (a.width != b.width || a.height != b.height) return false;
  for (LONG y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, a.height); ++y)
    for (LONG x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, a.width); ++x) {
      bool out = false;
      for (const RECT& o : leftOut) out = out || (x >= o.left && x < o.right && y >= o.top && y < o.bottom);
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x);
      if (!out && (a.pixels[i] & 0xFFFFFFu) != (b.pixels[i] & 0xFFFFFFu)) return false;
    }
  return true;
}

// A visible descendant whose text, its mnemonic's "&" left out, is `text`.
HWND ShownWithText(HWND root, const std::u16string& text) {
  for (HWND h = GetWindow(root, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (!IsWindowVisible(h)) continue;
    std::u16string shown;
    for (char16_t ch : zv::ui::Text(h))
      if (ch != u'&') shown.push_back(ch);
    if (shown == text) return h;
    if (HWND found = ShownWithText(h, text)) return found;
  }
  return nullptr;
}

class SheetFirstPage : public zvtest::OwnStateFolder {
 protected:
  zv::clock::ScopedManualClock clock_;  // no caret blinks between two pictures
};

TEST_F(SheetFirstPage, TheFirstPageAndThePagePickedFirstShowTheirPanelAtOnce) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  struct Case {
    const char* printer;
    int pick;  // the page selected before anything else, -1 none
    const char* name;
  } cases[] = {
      {"Morvade Demo Printer", -1, "demo-first"},
      {"Morvade Demo Printer", 1, "demo-basic"},
      {"Morvade PCL XL Printer", 1, "pclxl-basic"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string name = zv::Utf8ToUtf16(c.printer);
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(name.c_str(), &h, nullptr));
    const LONG cb = DocumentPropertiesW(nullptr, h, name.data(), nullptr, nullptr, 0);
    ASSERT_GT(cb, 0);
    std::vector<BYTE> out(static_cast<size_t>(cb));
    bool shown = false;
    zv::ui::WhenSheetShown([&](HWND sheet) {
      shown = true;
      if (c.pick >= 0) {
        ASSERT_TRUE(zv::ui::SelectSheetPage(sheet, c.pick));
        zv::ui::PumpUntilIdle();
      }
      const Picture first = Take(sheet);
      HWND page = PropSheet_GetCurrentPageHwnd(sheet);
      ASSERT_NE(page, nullptr);
      // The panel: the sheet's window outside the page that holds the
      // visible "Show preview" check box.
      HWND panel = nullptr, toggle = nullptr;
      for (HWND child = GetWindow(sheet, GW_CHILD); child && !toggle; child = GetWindow(child, GW_HWNDNEXT)) {
        if (child == page || !IsWindowVisible(child)) continue;
        toggle = ShownWithText(child, u"Show preview");
        if (toggle) panel = child;
      }
      ASSERT_NE(toggle, nullptr) << zv::ui::Dump(sheet);
      // What the panel's windows show inside their frames is what they draw
      // when drawn again.
      RedrawWindow(sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      zv::ui::PumpUntilIdle();
      const Picture again = Take(sheet);
      const RECT sheetRect = zv::ui::WindowRect(sheet);
      std::vector<HWND> windows{panel};
      for (size_t i = 0; i < windows.size(); ++i)
        for (HWND h = GetWindow(windows[i], GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
          if (IsWindowVisible(h)) windows.push_back(h);
      std::string differ;
      auto inSheet = [&](const RECT& s) {
        return RECT{s.left - sheetRect.left, s.top - sheetRect.top, s.right - sheetRect.left, s.bottom - sheetRect.top};
      };
      for (HWND h : windows) {
        std::vector<RECT> children;
        for (HWND k = GetWindow(h, GW_CHILD); k; k = GetWindow(k, GW_HWNDNEXT))
          if (IsWindowVisible(k)) children.push_back(inSheet(zv::ui::WindowRect(k)));
        if (!SameInside(first, again, inSheet(zv::ui::ClientRect(h)), children))
          differ += " " + std::to_string(GetDlgCtrlID(h));
      }
      if (!differ.empty()) {
        Review(std::string(c.name) + "-shown", first);
        Review(std::string(c.name) + "-redrawn", again);
      }
      EXPECT_EQ(differ, "") << "the panel's windows (by id) as the sheet came up differ from their drawing again";
      zv::ui::PressSheetButton(sheet, IDCANCEL);
    });
    const LONG answer = DocumentPropertiesW(nullptr, h, name.data(), reinterpret_cast<DEVMODEW*>(out.data()), nullptr,
                                            DM_IN_PROMPT | DM_OUT_BUFFER | DM_USER_DEFAULT);
    EXPECT_TRUE(shown);
    EXPECT_EQ(answer, IDCANCEL);
    ClosePrinter(h);
  }
}

}  // namespace
