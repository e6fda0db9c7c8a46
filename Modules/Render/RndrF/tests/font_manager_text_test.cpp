// Text of fonts without glyph objects: each glyph comes from the font's
// font manager. The reference is the platform's own text output
// (ExtTextOutW at the same baseline positions into a 1-bpp DIB section),
// which shares no code with the renderer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/drawing/obj_font.h"
#include "framework/printer_data.h"
#include "platform/settings.h"
#include "platform/wingdi.h"
#include "render_scene_support.h"
#include "rndrf/rndr.h"

namespace {

using namespace rtest;

constexpr LONG kDpi = 600;
constexpr LONG kEmHeight = 100;  // dots: 12 points at 600 dpi

class TextPrinterData : public CPrinterData {
 public:
  DEVMODEW devmode{};
  TextPrinterData() { devmode.dmYResolution = kDpi; }
  INT GetPlatform() override { return 2; }
  DEVMODEW* GetDevModeW() override { return &devmode; }
};

class TextJob : public CFakePrintJob {
 public:
  TextPrinterData data;
  DWORD platform = 2;
  int bitmapsMade = 0;
  CApiPrinterData* GetPrinterData() override { return &data; }
  DWORD GetPlatform() override { return platform; }
  CApiObjBitmap* CreateBitmapObject(DWORD) override {
    ++bitmapsMade;
    auto* b = new CObjBitmap();
    b->AttachJob(this, 0);
    return b;
  }
};

// A Liberation Sans font object of the job, without font identifier.
std::unique_ptr<CObjFont> SansFont(TextJob& job, DWORD extraFlags = 0) {
  auto font = std::make_unique<CObjFont>(&job.data);
  font->SetName(CObjFont::Name::kFace, u"Liberation Sans");
  font->SetName(CObjFont::Name::kUnique, u"Liberation Sans");
  FontDescription& d = *font->GetFontInfo();
  d.lHeight = kEmHeight;
  d.lWeight = 400;
  d.fPointSize = static_cast<FLOAT>(kEmHeight) * 72.0f / kDpi;
  d.dwFlags = kFontTrueType | kFontWideName | extraFlags;
  return font;
}

// The platform draws the same text with the same font at the same baseline
// points into a 1-bpp DIB section; answers its ink as top-down rows of
// bools.
std::vector<std::vector<bool>> ReferenceInk(const std::u16string& text, const std::vector<POINT>& at, LONG w,
                                            LONG h) {
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateFontW(-kEmHeight, 0, 0, 0, 400, 0, 0, 0, 0, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                           PROOF_QUALITY, 0, u"Liberation Sans");
  HGDIOBJ oldFont = SelectObject(dc, font);
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD c[2];
  } bi{};
  bi.h.biSize = sizeof(BITMAPINFOHEADER);
  bi.h.biWidth = w;
  bi.h.biHeight = -h;
  bi.h.biPlanes = 1;
  bi.h.biBitCount = 1;
  bi.c[1] = RGBQUAD{255, 255, 255, 0};
  void* bits = nullptr;
  HBITMAP bmp = static_cast<HBITMAP>(
      CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &bits, nullptr, 0));
  HGDIOBJ oldBmp = SelectObject(dc, bmp);
  const size_t stride = (static_cast<size_t>(w) + 31) / 32 * 4;
  std::memset(bits, 0xFF, stride * static_cast<size_t>(h));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, 0);
  SetTextAlign(dc, TA_BASELINE);
  for (size_t k = 0; k < text.size(); ++k)
    EXPECT_TRUE(ExtTextOutW(dc, at[k].x, at[k].y, 0, nullptr, text.c_str() + k, 1, nullptr));
  std::vector<std::vector<bool>> ink(static_cast<size_t>(h), std::vector<bool>(static_cast<size_t>(w)));
  for (LONG y = 0; y < h; ++y)
    for (LONG x = 0; x < w; ++x)
      ink[y][x] = !(static_cast<BYTE*>(bits)[y * stride + x / 8] & (0x80 >> (x % 8)));
  SelectObject(dc, oldBmp);
  SelectObject(dc, oldFont);
  DeleteObject(bmp);
  DeleteObject(font);
  DeleteDC(dc);
  return ink;
}

TextOutEvent TextEvent(CApiObjBitmap* dst, CApiObjFont* font, CApiObjBrush* brush, const std::u16string& text,
                       std::vector<POINT>& at, DWORD mix = 13) {
  TextOutEvent e{};
  e.pTarget = dst;
  e.pFont = font;
  e.pForeBrush = brush;
  e.pText = text.c_str();
  e.dwTextLength = static_cast<DWORD>(text.size());
  e.pPositions = at.data();
  e.dwGlyphCount = static_cast<DWORD>(at.size());
  e.dwTextAlign = 24;
  e.dwForeMix = mix;
  e.dwBackMix = mix;
  return e;
}

std::vector<POINT> Positions(size_t n, LONG x0, LONG y, LONG pitch) {
  std::vector<POINT> at;
  for (size_t k = 0; k < n; ++k) at.push_back(POINT{x0 + pitch * static_cast<LONG>(k), y});
  return at;
}

TEST(FontManagerText, GlyphsMatchThePlatformsTextOutput) {
  const std::u16string text = u"Zvg Q&y@";
  const LONG w = 520, h = 160;
  std::vector<POINT> at = Positions(text.size(), 12, 110, 62);
  at[3].x -= 20;  // a glyph crossing the previous one's cell
  at[5].y = 150;  // one partly below the band
  const auto reference = ReferenceInk(text, at, w, h);
  size_t referenceInk = 0;
  for (const auto& row : reference)
    for (bool b : row) referenceInk += b;
  ASSERT_GT(referenceInk, 2000u);

  struct Case {
    WORD bpp;
    COLORREF brush;
    BYTE ink[3];  // blue, green, red in the band
  } cases[] = {{8, 0, {0, 0, 0}}, {24, 0x0000FF, {0, 0, 255}}, {24, 0x336699, {0x33, 0x66, 0x99}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bpp << " bpp, brush " << std::hex << c.brush);
    TextJob job;
    CRndrF r;
    r.SetPrintJob(&job);
    job.pRender = &r;
    auto font = SansFont(job);
    auto brush = SolidBrush(c.brush);
    auto band = MakeBitmap(w, h, c.bpp);
    TextOutEvent e = TextEvent(band.get(), font.get(), brush.get(), text, at);
    ASSERT_TRUE(r.RenderTextOut(&e));
    const BYTE grey = static_cast<BYTE>((5 * c.ink[2] + 9 * c.ink[1] + 2 * c.ink[0]) / 16);
    size_t differ = 0;
    for (LONG y = 0; y < h; ++y)
      for (LONG x = 0; x < w; ++x) {
        const BYTE* p = RowOf(band.get(), y) + x * (c.bpp / 8);
        const bool ink = c.bpp == 8 ? p[0] == grey : (p[0] == c.ink[0] && p[1] == c.ink[1] && p[2] == c.ink[2]);
        const bool paper = c.bpp == 8 ? p[0] == 255 : (p[0] == 255 && p[1] == 255 && p[2] == 255);
        EXPECT_TRUE(ink || paper) << x << "," << y;
        differ += ink != reference[y][x];
      }
    EXPECT_EQ(differ, 0u);
    EXPECT_EQ(job.bitmapsMade, 7);  // the space has no ink and no bitmap
  }
}

TEST(FontManagerText, SkippedCharactersAndRefusals) {
  TextJob job;
  CRndrF r;
  r.SetPrintJob(&job);
    job.pRender = &r;
  auto font = SansFont(job);
  auto black = SolidBrush(0);
  auto Ink = [](CApiObjBitmap* b) {
    size_t n = 0;
    const BITMAPINFOHEADER* hdr = b->GetBitmapInfo();
    for (LONG y = 0; y < AbsL(hdr->biHeight); ++y)
      for (LONG x = 0; x < hdr->biWidth; ++x) n += RowOf(b, y)[x] != 255;
    return n;
  };

  // The mix does not matter: glyphs are always the brush where they have ink.
  {
    const std::u16string text = u"H";
    std::vector<POINT> at = Positions(1, 10, 90, 0);
    auto copy = MakeBitmap(100, 100, 8), xorMix = MakeBitmap(100, 100, 8);
    TextOutEvent a = TextEvent(copy.get(), font.get(), black.get(), text, at, 13);
    TextOutEvent b = TextEvent(xorMix.get(), font.get(), black.get(), text, at, 7);
    ASSERT_TRUE(r.RenderTextOut(&a));
    ASSERT_TRUE(r.RenderTextOut(&b));
    EXPECT_GT(Ink(copy.get()), 300u);
    EXPECT_EQ(std::memcmp(copy->GetBits(), xorMix->GetBits(), 100 * 100), 0);
  }

  // Empty text is refused; a text with no position draws nothing.
  {
    auto band = MakeBitmap(60, 60, 8);
    const std::u16string empty;
    std::vector<POINT> none;
    TextOutEvent e = TextEvent(band.get(), font.get(), black.get(), empty, none);
    EXPECT_FALSE(r.RenderTextOut(&e));
    const std::u16string nul(1, u'\0');
    TextOutEvent z = TextEvent(band.get(), font.get(), black.get(), nul, none);
    EXPECT_FALSE(r.RenderTextOut(&z));
    const std::u16string a = u"A";
    TextOutEvent n = TextEvent(band.get(), font.get(), black.get(), a, none);
    EXPECT_TRUE(r.RenderTextOut(&n));
    EXPECT_EQ(Ink(band.get()), 0u);
  }

  // The ideographic space is skipped on code page 932. The font has no
  // glyph for it, so unskipped it shows the missing-glyph box.
  struct SkipCase {
    const char* codePage;
    bool skipped;
  } skips[] = {{"932", true}, {"1252", false}, {"949", false}};
  for (const SkipCase& s : skips) {
    SCOPED_TRACE(s.codePage);
    zv::settings::ScopedSetting acp("AnsiCodePage", s.codePage);
    TextJob j;
    CRndrF rr;
    rr.SetPrintJob(&j);
    j.pRender = &rr;
    auto f = SansFont(j);
    const std::u16string text = u"\u3000";
    std::vector<POINT> at = Positions(1, 10, 80, 0);
    auto band = MakeBitmap(100, 100, 8);
    TextOutEvent e = TextEvent(band.get(), f.get(), black.get(), text, at);
    ASSERT_TRUE(rr.RenderTextOut(&e));
    EXPECT_EQ(Ink(band.get()) == 0, s.skipped) << Ink(band.get());
  }
}

}  // namespace
