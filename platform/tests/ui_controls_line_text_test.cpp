// The controls' one-line text: the same pixels and the same DC state
// afterwards as DrawTextW with the same format, for texts that fit, texts
// cut by the rectangle, empty texts and mnemonic markers (left to
// DrawTextW), at every placement and on mirrored DCs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_text.h"
#include "platform/winuser.h"
#include "ui/controls/controls.h"

namespace {

constexpr int kW = 96, kH = 40;

// A 32-bit DIB section selected into a memory DC, white, with a font.
struct Canvas {
  explicit Canvas(HFONT font, DWORD layout) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = kW;
    bi.bmiHeader.biHeight = -kH;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    dc = CreateCompatibleDC(nullptr);
    bm = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    if (!dc || !bm || !bits) return;
    oldBitmap = SelectObject(dc, bm);
    oldFont = SelectObject(dc, font);
    for (int i = 0; i < kW * kH; ++i) bits[i] = 0x00FFFFFF;
    if (layout) SetLayout(dc, layout);
  }
  ~Canvas() {
    if (dc) {
      SelectObject(dc, oldFont);
      SelectObject(dc, oldBitmap);
      DeleteDC(dc);
    }
    if (bm) DeleteObject(bm);
  }
  bool Ok() const { return dc && bm && bits; }
  std::vector<uint32_t> Pixels() const { return std::vector<uint32_t>(bits, bits + kW * kH); }
  HDC dc = nullptr;
  HBITMAP bm = nullptr;
  HGDIOBJ oldBitmap = nullptr, oldFont = nullptr;
  uint32_t* bits = nullptr;
};

struct Case {
  const char16_t* text;
  RECT rc;
  UINT format;
};

TEST(UiControlsLineText, DrawsAsDrawTextDoes) {
  HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Sans Serif");
  ASSERT_NE(font, nullptr);
  constexpr UINT kField = DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER;
  constexpr UINT kEdit = DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX;
  constexpr UINT kTab = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  const Case cases[] = {
      {u"Letter", {3, 4, 90, 22}, kField},
      {u"A4 210 x 297 mm and more than fits", {3, 4, 60, 22}, kField},  // cut at the right
      {u"Letter", {3, 4, 90, 9}, kField},                                // lower than a line
      {u"Letter", {3, 4, 90, 30}, kEdit},
      {u"Legal", {10, 12, 5, 20}, kEdit},  // an inverted rectangle
      {u"", {3, 4, 90, 22}, kField},
      {u"Duplex", {0, 0, 96, 40}, kTab},
      {u"Wide text centred past both ends", {20, 2, 50, 38}, kTab},
      {u"Right", {0, 0, 80, 36}, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX},
      {u"Odd", {1, 1, 94, 20}, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_CENTER},
      {u"Tab\tand\r\nbreak", {2, 2, 90, 30}, kField},  // control characters stay on the line
      {u"&File", {2, 2, 90, 30}, kTab},                 // a mnemonic: DrawTextW's underline
      {u"a&&b", {2, 2, 90, 30}, kTab},
      {u"&File", {2, 2, 90, 30}, kField},  // no prefixes: the marker is a character
      {u"Ellipsis that does not fit", {2, 2, 50, 30}, kField | DT_END_ELLIPSIS},
  };
  for (DWORD layout : {DWORD{0}, DWORD{LAYOUT_RTL}}) {
    for (const Case& c : cases) {
      for (int bkMode : {TRANSPARENT, OPAQUE}) {
        const std::u16string text = c.text;
        const std::string what = "text " + std::to_string(&c - cases) + " layout " + std::to_string(layout) +
                                 " bk " + std::to_string(bkMode);
        Canvas a(font, layout), b(font, layout);
        ASSERT_TRUE(a.Ok() && b.Ok()) << what;
        for (HDC dc : {a.dc, b.dc}) {
          SetBkMode(dc, bkMode);
          SetBkColor(dc, RGB(200, 220, 240));
          SetTextColor(dc, RGB(10, 20, 160));
          SetTextAlign(dc, TA_RIGHT | TA_BASELINE);
        }
        RECT r = c.rc;
        DrawTextW(a.dc, text.c_str(), static_cast<int>(text.size()), &r, c.format);
        zv::controls::DrawLineText(b.dc, text.c_str(), static_cast<int>(text.size()), c.rc, c.format);
        EXPECT_EQ(GetTextAlign(b.dc), GetTextAlign(a.dc)) << what;
        EXPECT_EQ(GetTextAlign(b.dc), static_cast<UINT>(TA_RIGHT | TA_BASELINE)) << what;
        const std::vector<uint32_t> pa = a.Pixels(), pb = b.Pixels();
        EXPECT_TRUE(pa == pb) << what;
        // The case draws something (else it shows nothing).
        if (!text.empty() && c.rc.right > c.rc.left) {
          EXPECT_NE(std::count(pa.begin(), pa.end(), 0x00FFFFFFu), kW * kH) << what;
        }
      }
    }
  }
  DeleteObject(font);
}

}  // namespace
