// Dialog fonts: the face names dialog templates give resolve to installed
// fonts, and the dialog base units follow the font's metrics and the dpi.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/settings.h"
#include "platform/wingdi.h"
#include "platform/winuser_metrics.h"

namespace {

struct Dpi {
  explicit Dpi(int dpi) { zv::settings::Set(zv::screen::kDpiSetting, std::to_string(dpi)); }
  ~Dpi() { zv::settings::Clear(zv::screen::kDpiSetting); }
};

// The family a face name is matched to, asked with a character set.
std::u16string FamilyOf(const char16_t* face, BYTE charset) {
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, charset, 0, 0, 0, 0, face);
  HGDIOBJ old = SelectObject(dc, font);
  std::u16string family;
  const UINT need = GetOutlineTextMetricsW(dc, 0, nullptr);
  std::vector<uint8_t> block(need);
  auto* otm = reinterpret_cast<OUTLINETEXTMETRICW*>(block.data());
  if (need && GetOutlineTextMetricsW(dc, need, otm) == need)
    family = reinterpret_cast<const char16_t*>(block.data() + reinterpret_cast<uintptr_t>(otm->otmpFamilyName));
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  return family;
}

int CountListed(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  return 1;
}

// Each name stands for a Windows font of the same script; the character set
// asked is one the face would not get by its set alone, so only the name
// can bring it. Names match without case (full-width letters too).
TEST(GdiDialogUnitsTest, DialogFaceNamesResolveToInstalledFonts) {
  struct Case {
    const char16_t* face;
    BYTE charset;
    const char16_t* family;
  };
  const Case cases[] = {
      {u"MS Sans Serif", SHIFTJIS_CHARSET, u"Liberation Sans"},
      {u"ms sans serif", SHIFTJIS_CHARSET, u"Liberation Sans"},
      {u"Sans Serif", GB2312_CHARSET, u"Liberation Sans"},
      {u"MS Shell Dlg", SHIFTJIS_CHARSET, u"Liberation Sans"},
      {u"PMingliu", ANSI_CHARSET, u"WenQuanYi Zen Hei"},
      {u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF", ANSI_CHARSET, u"IPAGothic"},  // MS Gothic
      {u"\uFF4D\uFF53 \u30B4\u30B7\u30C3\u30AF", ANSI_CHARSET, u"IPAGothic"},  // in small letters
      {u"\uAD74\uB9BC", ANSI_CHARSET, u"WenQuanYi Zen Hei"},                   // Gulim
      {u"\u5B8B\u4F53", ANSI_CHARSET, u"WenQuanYi Zen Hei"},                   // SimSun
      {u"\u65B0\u7D30\u660E\u9AD4", ANSI_CHARSET, u"WenQuanYi Zen Hei"},       // PMingLiU
  };
  HDC dc = CreateCompatibleDC(nullptr);
  for (const Case& c : cases) {
    EXPECT_EQ(FamilyOf(c.face, c.charset), c.family);
    int listed = 0;
    EnumFontsW(dc, c.face, CountListed, reinterpret_cast<LPARAM>(&listed));
    EXPECT_GT(listed, 0);
  }
  DeleteDC(dc);
}

// The base units by the rule: the rounded average width of the 52 letters
// and tmHeight of the font at -MulDiv(points, dpi, 72).
TEST(GdiDialogUnitsTest, BaseUnitsFollowTheFontAtTheScreenDpi) {
  struct Case {
    int dpi;
    LONG height;  // -MulDiv(8, dpi, 72)
  };
  LONG previous = 0;
  for (const Case& c : {Case{96, -11}, Case{120, -13}, Case{144, -16}}) {
    Dpi dpi(c.dpi);
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontW(c.height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
    HGDIOBJ old = SelectObject(dc, font);
    SIZE extent{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &extent));
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(dc, &tm));
    SIZE direct{};
    ASSERT_TRUE(zv::gdi::FontBaseUnits(dc, &direct));
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    SIZE units{};
    ASSERT_TRUE(zv::gdi::DialogBaseUnits(u"MS Shell Dlg", 8, &units));
    EXPECT_EQ(units.cx, (extent.cx / 26 + 1) / 2) << c.dpi;
    EXPECT_EQ(units.cy, tm.tmHeight) << c.dpi;
    EXPECT_EQ(direct.cx, units.cx);
    EXPECT_EQ(direct.cy, units.cy);
    EXPECT_GT(units.cy, previous);
    previous = units.cy;
  }
  EXPECT_FALSE(zv::gdi::DialogBaseUnits(nullptr, 8, nullptr));
}

TEST(GdiDialogUnitsTest, SystemBaseUnitsScaleWithTheDpi) {
  struct Case {
    int dpi;
    LONG cx, cy;
  };
  for (const Case& c : {Case{96, 8, 16}, Case{120, 10, 20}, Case{144, 12, 24}}) {
    Dpi dpi(c.dpi);
    const LONG units = GetDialogBaseUnits();
    EXPECT_EQ(units & 0xFFFF, c.cx) << c.dpi;
    EXPECT_EQ((units >> 16) & 0xFFFF, c.cy) << c.dpi;
  }
}

}  // namespace
