// The stand-in for the active window and its parent.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/window.h"

namespace {

// Reads a title through a buffer that starts as "x", so a call that returns 0 without writing the
// terminator fails the length check. The buffer holds 260 characters, so cch must not exceed that.
std::u16string Title(HWND h, int cch = 260) {
  WCHAR sz[260] = {u'x'};
  const int n = GetWindowTextW(h, sz, cch);
  EXPECT_EQ(static_cast<size_t>(n), std::u16string(sz).size());
  return sz;
}

TEST(WindowStandIn, TitlesOfTheActiveWindowAndItsParent) {
  zv::window::ClearActiveWindow();
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(Title(nullptr), u"");

  zv::window::SetActiveWindowTitles(u"Drawing1.dwg");
  HWND hActive = GetActiveWindow();
  ASSERT_NE(hActive, nullptr);
  EXPECT_EQ(GetParent(hActive), nullptr);
  EXPECT_EQ(Title(hActive), u"Drawing1.dwg");
  EXPECT_EQ(GetWindowTextLengthW(hActive), 12);
  EXPECT_EQ(Title(hActive, 5), u"Draw");  // cut, terminated

  zv::window::SetActiveWindowTitles(u"Print", u"AutoCAD 2024");
  hActive = GetActiveWindow();
  HWND hParent = GetParent(hActive);
  ASSERT_NE(hParent, nullptr);
  EXPECT_EQ(GetParent(hParent), nullptr);
  EXPECT_EQ(Title(hActive), u"Print");
  EXPECT_EQ(Title(hParent), u"AutoCAD 2024");

  // hParent is kept across this call on purpose: a handle from before the clear must read as an
  // empty title, not as its old text.
  zv::window::ClearActiveWindow();
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(Title(hParent), u"") << "a handle of a window that is gone";
}

}  // namespace

TEST(WindowStandIn, TopLevelWindowsAreEnumeratedInOrderUntilTheCallbackStops) {
  zv::window::SetTopLevelWindowTitles({u"First", u"Gr\u00fc\u00dfe", u"Third"});
  struct Seen {
    std::vector<std::string> titles;
    size_t stopAfter;
  } seen{{}, 2};
  const BOOL all = EnumWindows(
      [](HWND h, LPARAM l) -> BOOL {
        auto* s = reinterpret_cast<Seen*>(l);
        char sz[256];
        GetWindowTextA(h, sz, sizeof sz);
        s->titles.push_back(sz);
        // Returns FALSE once stopAfter titles are stored, so with a limit of 2 the third window is
        // not visited and EnumWindows itself returns FALSE.
        return s->titles.size() < s->stopAfter;
      },
      reinterpret_cast<LPARAM>(&seen));
  EXPECT_FALSE(all);
  ASSERT_EQ(seen.titles.size(), 2u);
  EXPECT_EQ(seen.titles[0], "First");
  // The literal is split because a hex escape takes every hex digit after it: "\xdfe" would be one
  // oversized character.
  EXPECT_EQ(seen.titles[1], "Gr\xfc\xdf" "e");  // the ANSI code page (1252)
  seen = {{}, 10};
  EXPECT_TRUE(EnumWindows(
      [](HWND h, LPARAM l) -> BOOL {
        // Room for three characters and the terminator, so "Third" comes back as "Thi".
        char sz[4];
        // A short buffer: cut and terminated.
        EXPECT_LE(GetWindowTextA(h, sz, sizeof sz), 3);
        EXPECT_LE(std::strlen(sz), 3u);
        reinterpret_cast<Seen*>(l)->titles.push_back(sz);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&seen)));
  EXPECT_EQ(seen.titles.size(), 3u);
  EXPECT_EQ(seen.titles[2], "Thi");
  zv::window::SetTopLevelWindowTitles({});
  // With no windows the callback is not called, so its FALSE cannot stop anything and the
  // enumeration succeeds.
  EXPECT_TRUE(EnumWindows([](HWND, LPARAM) -> BOOL { return FALSE; }, 0));
  char sz[8] = "x";
  EXPECT_EQ(GetWindowTextA(reinterpret_cast<HWND>(0x2000), sz, sizeof sz), 0);
  EXPECT_STREQ(sz, "");
  EXPECT_FALSE(EnumWindows(nullptr, 0));
}
