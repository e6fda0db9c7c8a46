// The stand-in for the active window and its parent.
#include <gtest/gtest.h>

#include "platform/window.h"

namespace {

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

  zv::window::ClearActiveWindow();
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(Title(hParent), u"") << "a handle of a window that is gone";
}

}  // namespace
