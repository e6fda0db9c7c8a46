// The system's look: Windows 10's default colours, metrics at 96, 120 and
// 144 dpi, the non-client metrics in both forms and sizes, the work area and
// the GUI font.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/errors.h"
#include "platform/settings.h"
#include "platform/winuser_metrics.h"

namespace {

// The screen's dpi for the scope.
struct Dpi {
  // While a Dpi lives, the metrics follow its value. Its end clears the setting instead of putting
  // an earlier one back, so two of these must not be nested.
  explicit Dpi(int dpi) { zv::settings::Set(zv::screen::kDpiSetting, std::to_string(dpi)); }
  ~Dpi() { zv::settings::Clear(zv::screen::kDpiSetting); }
};

TEST(SystemLookTest, SystemColoursAreWindows10Defaults) {
  struct Case {
    int index;
    COLORREF colour;
  };
  // COLORREF keeps red in the low byte, so RGB(0, 120, 215) is the number 0x00D77800.
  const Case cases[] = {
      {COLOR_BTNFACE, RGB(240, 240, 240)},     {COLOR_WINDOW, RGB(255, 255, 255)},
      {COLOR_WINDOWTEXT, RGB(0, 0, 0)},        {COLOR_GRAYTEXT, RGB(109, 109, 109)},
      {COLOR_HIGHLIGHT, RGB(0, 120, 215)},     {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)},
      {COLOR_APPWORKSPACE, RGB(171, 171, 171)}, {COLOR_INACTIVEBORDER, RGB(244, 247, 252)},
      {COLOR_BTNSHADOW, RGB(160, 160, 160)},   {COLOR_3DDKSHADOW, RGB(105, 105, 105)},
      {COLOR_3DLIGHT, RGB(227, 227, 227)},     {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)},
      {COLOR_INFOBK, RGB(255, 255, 225)},      {COLOR_HOTLIGHT, RGB(0, 102, 204)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetSysColor(c.index), c.colour) << c.index;
    HBRUSH brush = GetSysColorBrush(c.index);
    ASSERT_NE(brush, nullptr);
    LOGBRUSH lb{};
    // GetObject returns the bytes it filled in, so a result equal to the structure's size proves a
    // live brush handle.
    ASSERT_EQ(GetObject(brush, sizeof(lb), &lb), static_cast<int>(sizeof(lb)));
    EXPECT_EQ(lb.lbStyle, BS_SOLID);
    EXPECT_EQ(lb.lbColor, c.colour);
    // The system's brushes outlive DeleteObject.
    DeleteObject(brush);
    // The handle still describes a brush and a second request returns the same one, so callers
    // hold these brushes without owning them.
    EXPECT_EQ(GetObject(brush, sizeof(lb), &lb), static_cast<int>(sizeof(lb)));
    EXPECT_EQ(GetSysColorBrush(c.index), brush);
  }
  // Index 25 is a gap in the COLOR_ numbers, between COLOR_INFOBK (24) and COLOR_HOTLIGHT (26).
  // GetSysColor's 0 for it is also the value of black, so only the null brush tells a bad index
  // apart. 31 and -1 lie just outside the two ends.
  EXPECT_EQ(GetSysColor(25), 0u);
  EXPECT_EQ(GetSysColorBrush(25), nullptr);
  EXPECT_EQ(GetSysColorBrush(31), nullptr);
  EXPECT_EQ(GetSysColorBrush(-1), nullptr);
}

TEST(SystemLookTest, MetricsScaleWithTheScreenDpi) {
  struct Case {
    int index;
    int at96, at120, at144;
  };
  // Scaled values are rounded: 17 * 120 / 96 = 21.25 gives 21, and 17 * 144 / 96 = 25.5 gives 26.
  // Edges, borders and drag distances keep their size at any of the three dpis.
  const Case cases[] = {
      {SM_CXVSCROLL, 17, 21, 26}, {SM_CYCAPTION, 23, 29, 35}, {SM_CXICON, 32, 40, 48},
      {SM_CYSMICON, 16, 20, 24},  {SM_CXEDGE, 2, 2, 2},       {SM_CYEDGE, 2, 2, 2},
      {SM_CXBORDER, 1, 1, 1},     {SM_SERVERR2, 0, 0, 0},     {SM_CYMENU, 20, 25, 30},
      {SM_CXDRAG, 4, 4, 4},       {SM_CYDRAG, 4, 4, 4},
  };
  for (const Case& c : cases) {
    const int expected[3] = {c.at96, c.at120, c.at144};
    const int dpis[3] = {96, 120, 144};
    for (int i = 0; i < 3; ++i) {
      // The dpi changes between reads in one process, so a metric remembered from an earlier round
      // would fail here.
      Dpi dpi(dpis[i]);
      EXPECT_EQ(GetSystemMetrics(c.index), expected[i]) << c.index << " at " << dpis[i];
    }
  }
  // No scope guards this setting. The checks before Clear are EXPECTs, so a failure still reaches
  // it and later tests find the default width of 1920.
  zv::settings::Set(zv::screen::kWidthSetting, "1280");
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  EXPECT_EQ(GetSystemMetrics(SM_CXFULLSCREEN), 1280);
  zv::settings::Clear(zv::screen::kWidthSetting);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
  EXPECT_EQ(GetSystemMetrics(1000), 0);
}

TEST(SystemLookTest, MetricsFollowADpiChangedOnAnotherThread) {
  int before = 0, after = 0, restored = 0;
  std::thread([&] { before = GetSystemMetrics(SM_CXVSCROLL); }).join();
  {
    Dpi dpi(144);
    // A thread that read the metrics before the change reads them again.
    std::thread reader([&] { after = GetSystemMetrics(SM_CXVSCROLL); });
    reader.join();
    // Comes to 1948: the default screen width plus the frame at 144 dpi on both sides.
    EXPECT_EQ(GetSystemMetrics(SM_CXMAXTRACK), 1920 + 2 * (6 + 6 + 2));
  }
  // This thread last read the metrics at 144 dpi, so it too has to notice that the setting is
  // gone.
  restored = GetSystemMetrics(SM_CXVSCROLL);
  EXPECT_EQ(before, 17);
  EXPECT_EQ(after, 26);
  EXPECT_EQ(restored, 17);
}

// Makes a string of the name, so that EXPECT_EQ compares the text and not two pointers.
std::u16string Face(const WCHAR* name) { return std::u16string(name); }

TEST(SystemLookTest, NonClientMetricsTakeOnlyTheirTwoSizes) {
  // The two sizes differ by the four bytes of iPaddedBorderWidth, the structure's last field.
  for (const UINT size : {504u, 500u}) {
    Dpi dpi(120);
    NONCLIENTMETRICSW m{};
    m.cbSize = size;
    // A marker: if 77 survives, the call wrote nothing past the short form.
    m.iPaddedBorderWidth = 77;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, size, &m, 0)) << size;
    EXPECT_EQ(m.cbSize, size);
    EXPECT_EQ(m.iScrollWidth, 21);
    // Negative heights give the character height. Nine points at 120 dpi are 9 * 120 / 72 = 15,
    // and at 96 dpi, as in the next loop, 12.
    EXPECT_EQ(m.lfMenuFont.lfHeight, -15);
    EXPECT_EQ(m.lfMenuFont.lfWeight, FW_NORMAL);
    EXPECT_EQ(Face(m.lfMenuFont.lfFaceName), u"Segoe UI");
    EXPECT_EQ(Face(m.lfMessageFont.lfFaceName), u"Segoe UI");
    // The short form has no padded border width.
    EXPECT_EQ(m.iPaddedBorderWidth, size == 504 ? 5 : 77);
  }
  // The five face names take 32 bytes each here instead of 64, so the sizes are 160 less than
  // those of the wide form.
  for (const UINT size : {344u, 340u}) {
    NONCLIENTMETRICSA m{};
    m.cbSize = size;
    m.iPaddedBorderWidth = 77;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, size, &m, 0)) << size;
    EXPECT_EQ(m.lfMenuFont.lfHeight, -12);
    EXPECT_STREQ(m.lfMenuFont.lfFaceName, "Segoe UI");
    EXPECT_STREQ(m.lfStatusFont.lfFaceName, "Segoe UI");
    EXPECT_EQ(m.iMenuHeight, 19);
    EXPECT_EQ(m.iPaddedBorderWidth, size == 344 ? 4 : 77);
  }
  // Any other size fails and writes nothing.
  for (const UINT size : {0u, 340u, 344u, 501u, 505u}) {
    // 340 and 344 are right for the narrow form and still refused here. The zeroed structure lets
    // iBorderWidth show that nothing was written.
    NONCLIENTMETRICSW m{};
    m.cbSize = size;
    SetLastError(0);
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, size, &m, 0)) << size;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(m.iBorderWidth, 0);
  }
  for (const UINT size : {500u, 504u, 343u}) {
    NONCLIENTMETRICSA m{};
    m.cbSize = size;
    EXPECT_FALSE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, size, &m, 0)) << size;
  }
  // The work area is the whole default screen; no strip is taken off for a taskbar.
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work.right, 1920);
  EXPECT_EQ(work.bottom, 1080);
}

TEST(SystemLookTest, GuiFontIsEightPointsAtTheScreenDpi) {
  struct Case {
    int dpi;
    LONG height;
  };
  HGDIOBJ seen[3] = {};
  int i = 0;
  // Eight points are 8 * dpi / 72 pixels, rounded: 10.67 gives 11, 13.33 gives 13, and 144 dpi
  // gives exactly 16.
  for (const Case& c : {Case{96, -11}, Case{120, -13}, Case{144, -16}}) {
    Dpi dpi(c.dpi);
    HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(GetStockObject(DEFAULT_GUI_FONT), font);
    LOGFONTW lf{};
    ASSERT_EQ(GetObject(font, sizeof(lf), &lf), static_cast<int>(sizeof(lf)));
    EXPECT_EQ(lf.lfHeight, c.height) << c.dpi;
    EXPECT_EQ(Face(lf.lfFaceName), u"MS Shell Dlg");
    // A stock object: DeleteObject leaves it.
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_EQ(GetObjectType(font), OBJ_FONT);
    seen[i++] = font;
  }
  // A new dpi gives another font object, while repeated calls at one dpi return the same handle.
  EXPECT_NE(seen[0], seen[1]);
  EXPECT_NE(seen[1], seen[2]);
}

}  // namespace
