// The screen DC of CreateDCW("DISPLAY"): the answers of GetDC(NULL), text
// measured with the platform's fonts, and its own way out (DeleteDC).
#include <gtest/gtest.h>

#include <string>

#include "platform/screen.h"
#include "platform/settings.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"

namespace {

class DisplayDcTest : public ::testing::Test {
 protected:
  void TearDown() override {
    zv::settings::Clear(zv::screen::kDpiSetting);
    zv::settings::Clear(zv::screen::kWidthSetting);
  }
};

TEST_F(DisplayDcTest, AnswersAsTheScreenDcOfGetDc) {
  zv::settings::Set(zv::screen::kDpiSetting, "120");
  zv::settings::Set(zv::screen::kWidthSetting, "1600");
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  // Each way of naming the display.
  for (const auto& [driver, device] : {std::pair<LPCWSTR, LPCWSTR>{u"DISPLAY", nullptr}, {u"display", nullptr},
                                       {u"DISPLAY", u"DISPLAY"}, {nullptr, u"DISPLAY"}}) {
    HDC display = CreateDCW(driver, device, nullptr, nullptr);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(GetObjectType(display), static_cast<DWORD>(OBJ_DC));
    for (int index : {HORZRES, VERTRES, LOGPIXELSX, LOGPIXELSY, HORZSIZE, VERTSIZE, BITSPIXEL, PLANES, 0}) {
      EXPECT_EQ(GetDeviceCaps(display, index), GetDeviceCaps(screen, index)) << index;
    }
    EXPECT_EQ(GetDeviceCaps(display, LOGPIXELSX), 120);
    EXPECT_EQ(GetDeviceCaps(display, HORZRES), 1600);
    // A memory DC made compatible with it answers the same.
    HDC memory = CreateCompatibleDC(display);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(GetDeviceCaps(memory, LOGPIXELSY), 120);
    EXPECT_TRUE(DeleteDC(memory));
    // Its own way out: ReleaseDC refuses it, DeleteDC ends it once.
    EXPECT_EQ(ReleaseDC(nullptr, display), 0);
    EXPECT_TRUE(DeleteDC(display));
    EXPECT_FALSE(DeleteDC(display));
  }
  // The DC of GetDC stays ReleaseDC's.
  EXPECT_FALSE(DeleteDC(screen));
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

TEST_F(DisplayDcTest, MeasuresTextWithThePlatformFonts) {
  HDC display = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(display, nullptr);
  // At 2048 pixels an em, Liberation Sans' advances are its design units
  // (A and B 1366, space 569, C 1479).
  HFONT font = CreateFontW(-2048, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                           PROOF_QUALITY, 0, u"Arial");
  ASSERT_NE(font, nullptr);
  HGDIOBJ old = SelectObject(display, font);
  ASSERT_NE(old, nullptr);
  SIZE extent{};
  ASSERT_TRUE(GetTextExtentPoint32W(display, u"AB C", 4, &extent));
  EXPECT_EQ(extent.cx, 1366 * 2 + 569 + 1479);
  EXPECT_EQ(extent.cy, 2288);
  SelectObject(display, old);
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_TRUE(DeleteDC(display));
}

TEST_F(DisplayDcTest, OtherDevicesOfTheDisplayDriverAreRefused) {
  EXPECT_EQ(CreateDCW(u"DISPLAY", u"Some Printer", nullptr, nullptr), nullptr);
  EXPECT_EQ(CreateDCW(nullptr, nullptr, nullptr, nullptr), nullptr);
}

}  // namespace
