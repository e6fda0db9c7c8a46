// Text in user-mode GDI over the fixed font set: face matching and aliases,
// metrics, glyph outlines and bitmaps, widths, table data and text output
// into 1-bpp DIB sections. Values were taken once from the installed
// packages (fonts-liberation2, fonts-ipafont-gothic, fonts-wqy-zenhei); a
// package update that moves them fails here for review.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/screen.h"
#include "platform/wingdi.h"

namespace {

constexpr MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

uint32_t Fnv(const void* p, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const uint8_t*>(p)[i]) * 16777619u;
  return h;
}

std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

// A memory DC with one font selected; both go with it.
class FontDc {
 public:
  FontDc(const char16_t* face, int height, int escapement = 0, int weight = FW_NORMAL, BYTE italic = 0,
         BYTE charset = DEFAULT_CHARSET, int width = 0) {
    dc_ = CreateCompatibleDC(nullptr);
    font_ = CreateFontW(height, width, escapement, escapement, weight, italic, 0, 0, charset, OUT_TT_PRECIS,
                        CLIP_DEFAULT_PRECIS, PROOF_QUALITY, 0, face);
    old_ = SelectObject(dc_, font_);
  }
  ~FontDc() {
    SelectObject(dc_, old_);
    if (bitmap_) DeleteObject(bitmap_);
    DeleteObject(font_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }

  std::u16string Face() const {
    char16_t name[LF_FACESIZE + 8] = {};
    GetTextFaceW(dc_, LF_FACESIZE + 8, name);
    return name;
  }
  std::u16string Family() const {
    const UINT need = GetOutlineTextMetricsW(dc_, 0, nullptr);
    std::vector<uint8_t> block(need);
    auto* otm = reinterpret_cast<OUTLINETEXTMETRICW*>(block.data());
    if (!need || GetOutlineTextMetricsW(dc_, need, otm) != need) return u"";
    return reinterpret_cast<const char16_t*>(block.data() + reinterpret_cast<uintptr_t>(otm->otmpFamilyName));
  }
  TEXTMETRICW Metrics() const {
    TEXTMETRICW tm{};
    EXPECT_TRUE(GetTextMetricsW(dc_, &tm));
    return tm;
  }

  // A white 1-bpp top-down DIB section of w x h selected into the DC.
  uint8_t* Canvas(int w, int h) {
    struct {
      BITMAPINFOHEADER h;
      RGBQUAD c[2];
    } bi{{40, w, -h, 1, 1, BI_RGB, 0, 0, 0, 0, 0}, {{0, 0, 0, 0}, {255, 255, 255, 0}}};
    void* bits = nullptr;
    bitmap_ = static_cast<HBITMAP>(CreateDIBSection(dc_, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &bits, nullptr, 0));
    stride_ = DibStride(w, 1);
    width_ = w;
    height_ = h;
    std::memset(bits, 0xFF, stride_ * static_cast<size_t>(h));
    SelectObject(dc_, bitmap_);
    bits_ = static_cast<uint8_t*>(bits);
    return bits_;
  }
  bool Ink(int x, int y) const { return !(bits_[y * stride_ + x / 8] & (0x80 >> (x % 8))); }
  int InkCount() const {
    int n = 0;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) n += Ink(x, y);
    return n;
  }
  uint32_t CanvasHash() const { return Fnv(bits_, stride_ * static_cast<size_t>(height_)); }

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ old_;
  HBITMAP bitmap_ = nullptr;
  uint8_t* bits_ = nullptr;
  size_t stride_ = 0;
  int width_ = 0, height_ = 0;
};

struct FaceCase {
  const char16_t* asked;
  BYTE charset;
  const char* face;    // what GetTextFace answers
  const char* family;  // the installed family behind it
  BYTE tmCharSet;
  BYTE pitchAndFamily;
};

TEST(GdiTextTest, FaceNamesFindTheFixedSet) {
  const FaceCase cases[] = {
      {u"Arial", DEFAULT_CHARSET, "Arial", "Liberation Sans", ANSI_CHARSET, 0x27},
      {u"helvetica", DEFAULT_CHARSET, "helvetica", "Liberation Sans", ANSI_CHARSET, 0x27},
      {u"Times New Roman", ANSI_CHARSET, "Times New Roman", "Liberation Serif", ANSI_CHARSET, 0x17},
      {u"Courier New", DEFAULT_CHARSET, "Courier New", "Liberation Mono", ANSI_CHARSET, 0x36},
      {u"MS Gothic", SHIFTJIS_CHARSET, "MS Gothic", "IPAGothic", SHIFTJIS_CHARSET, 0x27},
      {u"@MS Gothic", SHIFTJIS_CHARSET, "@MS Gothic", "@IPAGothic", SHIFTJIS_CHARSET, 0x27},
      {u"MS PGothic", DEFAULT_CHARSET, "MS PGothic", "IPAPGothic", SHIFTJIS_CHARSET, 0x27},
      {u"SimSun", GB2312_CHARSET, "SimSun", "WenQuanYi Zen Hei", GB2312_CHARSET, 0x27},
      // The second font of the collection by its English and its Chinese name.
      {u"WenQuanYi Zen Hei Mono", DEFAULT_CHARSET, "WenQuanYi Zen Hei Mono", "WenQuanYi Zen Hei Mono",
       GB2312_CHARSET, 0x27},
      {u"\u6587\u6cc9\u9a7f\u7b49\u5bbd\u6b63\u9ed1", DEFAULT_CHARSET, "???????", "WenQuanYi Zen Hei Mono",
       GB2312_CHARSET, 0x27},
      // Unknown names: the character set and pitch choose.
      {u"No Such Face", DEFAULT_CHARSET, "Liberation Sans", "Liberation Sans", ANSI_CHARSET, 0x27},
      {u"No Such Face", SHIFTJIS_CHARSET, "IPAGothic", "IPAGothic", SHIFTJIS_CHARSET, 0x27},
      {u"", CHINESEBIG5_CHARSET, "WenQuanYi Zen Hei", "WenQuanYi Zen Hei", CHINESEBIG5_CHARSET, 0x27},
  };
  for (const FaceCase& c : cases) {
    FontDc f(c.asked, -40, 0, FW_NORMAL, 0, c.charset);
    SCOPED_TRACE(Narrow(c.asked));
    EXPECT_EQ(Narrow(f.Face()), c.face);
    EXPECT_EQ(Narrow(f.Family()), c.family);
    const TEXTMETRICW tm = f.Metrics();
    EXPECT_EQ(tm.tmCharSet, c.tmCharSet);
    EXPECT_EQ(tm.tmPitchAndFamily, c.pitchAndFamily);
  }
}

struct MetricsCase {
  const char16_t* face;
  int height;
  LONG h, ascent, descent, internal, external, ave, max;
};

TEST(GdiTextTest, TextMetricsFollowTheHeight) {
  const MetricsCase cases[] = {
      {u"Arial", -100, 112, 91, 21, 12, 3, 58, 134},
      {u"Arial", 112, 112, 91, 21, 12, 3, 58, 134},  // a cell height gives the same font
      {u"Arial", -2048, 2288, 1854, 434, 240, 67, 1187, 2740},
      {u"Times New Roman", -100, 111, 89, 22, 11, 4, 55, 133},
      {u"Courier New", -100, 113, 83, 30, 13, 0, 60, 60},
      {u"MS Gothic", -100, 108, 88, 20, 8, 0, 50, 100},
      {u"SimSun", -100, 126, 96, 30, 26, 9, 44, 108},
  };
  for (const MetricsCase& c : cases) {
    FontDc f(c.face, c.height);
    SCOPED_TRACE(Narrow(c.face) + " " + std::to_string(c.height));
    const TEXTMETRICW tm = f.Metrics();
    EXPECT_EQ(tm.tmHeight, c.h);
    EXPECT_EQ(tm.tmAscent, c.ascent);
    EXPECT_EQ(tm.tmDescent, c.descent);
    EXPECT_EQ(tm.tmInternalLeading, c.internal);
    EXPECT_EQ(tm.tmExternalLeading, c.external);
    EXPECT_EQ(tm.tmAveCharWidth, c.ave);
    EXPECT_EQ(tm.tmMaxCharWidth, c.max);
    TEXTMETRICA a{};
    ASSERT_TRUE(GetTextMetricsA(f.dc(), &a));
    EXPECT_EQ(a.tmHeight, c.h);
    EXPECT_EQ(a.tmCharSet, tm.tmCharSet);
  }
}

TEST(GdiTextTest, WidthsAtTheDesignSizeAreTheDesignAdvances) {
  // At 2048 pixels an em, Liberation Sans' pixels are its font units.
  FontDc f(u"Arial", -2048);
  INT w[4] = {};
  ASSERT_TRUE(GetCharWidth32W(f.dc(), 'A', 'D', w));
  EXPECT_EQ(w[0], 1366);
  EXPECT_EQ(w[1], 1366);
  EXPECT_EQ(w[2], 1479);
  EXPECT_EQ(w[3], 1479);
  INT space = 0;
  ASSERT_TRUE(GetCharWidthW(f.dc(), ' ', ' ', &space));
  EXPECT_EQ(space, 569);
  FLOAT fw = 0;
  ASSERT_TRUE(GetCharWidthFloatW(f.dc(), 'A', 'A', &fw));
  EXPECT_FLOAT_EQ(fw, 1366.0f);
  WORD glyphs[2] = {};
  ASSERT_EQ(GetGlyphIndicesW(f.dc(), u"A\U0001F600", 2, glyphs, GGI_MARK_NONEXISTING_GLYPHS), 2u);
  EXPECT_EQ(glyphs[1], 0xFFFF);
  ASSERT_EQ(GetGlyphIndicesW(f.dc(), u"\uE000", 1, glyphs, 0), 1u);
  EXPECT_EQ(glyphs[0], 0);
  ASSERT_EQ(GetGlyphIndicesW(f.dc(), u"A", 1, glyphs, 0), 1u);
  INT byIndex = 0;
  ASSERT_TRUE(GetCharWidthI(f.dc(), 0, 1, glyphs, &byIndex));
  EXPECT_EQ(byIndex, 1366);
  ABC abc{};
  ASSERT_TRUE(GetCharABCWidthsW(f.dc(), 'A', 'A', &abc));
  EXPECT_EQ(abc.abcA + static_cast<int>(abc.abcB) + abc.abcC, 1366);
  EXPECT_EQ(abc.abcA, 4);
  EXPECT_EQ(abc.abcB, 1358u);
  SIZE extent{};
  ASSERT_TRUE(GetTextExtentPointW(f.dc(), u"AB C", 4, &extent));
  EXPECT_EQ(extent.cx, 1366 * 2 + 569 + 1479);
  EXPECT_EQ(extent.cy, 2288);
  ASSERT_TRUE(GetTextExtentPoint32A(f.dc(), "AB C", 4, &extent));
  EXPECT_EQ(extent.cx, 1366 * 2 + 569 + 1479);
  EXPECT_FALSE(GetCharWidth32W(f.dc(), 'B', 'A', w));
}

TEST(GdiTextTest, WidthAndWeightReachTheGlyphs) {
  FontDc plain(u"Arial", -100);
  FontDc wide(u"Arial", -100, 0, FW_NORMAL, 0, DEFAULT_CHARSET, 116);  // twice the average width
  FontDc bold(u"Arial", -100, 0, FW_BOLD);
  INT p = 0, w = 0, b = 0;
  ASSERT_TRUE(GetCharWidth32W(plain.dc(), 'H', 'H', &p));
  ASSERT_TRUE(GetCharWidth32W(wide.dc(), 'H', 'H', &w));
  ASSERT_TRUE(GetCharWidth32W(bold.dc(), 'H', 'H', &b));
  EXPECT_EQ(p, 72);
  EXPECT_EQ(w, 145);  // the average is 57.96 pixels
  EXPECT_EQ(b, 72);  // the installed bold face, not a simulation
  EXPECT_EQ(Narrow(bold.Family()), "Liberation Sans");
  EXPECT_EQ(bold.Metrics().tmWeight, 700);
}

struct GlyphCase {
  const char16_t* face;
  int height;
  UINT code;
  UINT format;
  DWORD size;
  UINT boxX, boxY;
  LONG originX, originY;
  SHORT incX;
  uint32_t hash;  // of the data
};

TEST(GdiTextTest, GlyphOutlinesAndBitmaps) {
  const GlyphCase cases[] = {
      {u"Arial", -100, 'A', GGO_METRICS, 1, 67, 69, 0, 69, 67, 0},
      {u"Arial", -100, 'A', GGO_BITMAP, 828, 67, 69, 0, 69, 67, 3410655858u},
      {u"Arial", -100, 'A', GGO_NATIVE, 172, 67, 69, 0, 69, 67, 4005577078u},
      {u"Arial", -100, 'A', GGO_BEZIER, 188, 67, 69, 0, 69, 67, 518515112u},
      {u"Arial", -100, ' ', GGO_BITMAP, 0, 1, 1, 0, 0, 28, 2166136261u},
      {u"Arial", -16, 'g', GGO_BITMAP, 52, 8, 13, 0, 9, 9, 4108510447u},
      {u"MS Gothic", -64, 0x3042, GGO_BITMAP, 432, 52, 54, 6, 51, 64, 3169689771u},
      {u"MS Gothic", -64, 0x3042, GGO_NATIVE, 908, 52, 54, 6, 51, 64, 463182330u},
      {u"SimSun", -64, 0x4E2D, GGO_NATIVE, 344, 53, 60, 3, 53, 64, 2032778690u},
  };
  for (const GlyphCase& c : cases) {
    FontDc f(c.face, c.height);
    SCOPED_TRACE(Narrow(c.face) + " " + std::to_string(c.code) + " format " + std::to_string(c.format));
    GLYPHMETRICS gm{};
    const DWORD size = GetGlyphOutlineW(f.dc(), c.code, c.format, &gm, 0, nullptr, &kIdentity);
    std::vector<uint8_t> data(size + 1);
    GLYPHMETRICS gm2{};
    const DWORD got = GetGlyphOutlineW(f.dc(), c.code, c.format, &gm2, size + 1, data.data(), &kIdentity);
    EXPECT_EQ(size, c.size);
    if (c.format != GGO_METRICS) {
      EXPECT_EQ(got, size);
    }
    EXPECT_EQ(gm.gmBlackBoxX, c.boxX);
    EXPECT_EQ(gm.gmBlackBoxY, c.boxY);
    EXPECT_EQ(gm.gmptGlyphOrigin.x, c.originX);
    EXPECT_EQ(gm.gmptGlyphOrigin.y, c.originY);
    EXPECT_EQ(gm.gmCellIncX, c.incX);
    EXPECT_EQ(gm.gmCellIncY, 0);
    EXPECT_EQ(std::memcmp(&gm, &gm2, sizeof gm), 0);
    if (c.format != GGO_METRICS) {
      EXPECT_EQ(Fnv(data.data(), size), c.hash);
    }
    if (size > 1) {
      EXPECT_EQ(GetGlyphOutlineW(f.dc(), c.code, c.format, &gm2, size - 1, data.data(), &kIdentity), GDI_ERROR);
    }
  }
}

// The native outline is a closed list of headers and curves that spans the
// black box.
TEST(GdiTextTest, NativeOutlineRecordsAreWellFormed) {
  FontDc f(u"Arial", -100);
  GLYPHMETRICS gm{};
  const DWORD size = GetGlyphOutlineW(f.dc(), 'B', GGO_NATIVE, &gm, 0, nullptr, &kIdentity);
  ASSERT_GT(size, 0u);
  std::vector<uint8_t> data(size);
  ASSERT_EQ(GetGlyphOutlineW(f.dc(), 'B', GGO_NATIVE, &gm, size, data.data(), &kIdentity), size);
  size_t at = 0;
  int contours = 0;
  double maxY = -1e9, minX = 1e9;
  auto fx = [](const FIXED& v) { return v.value + v.fract / 65536.0; };
  while (at < size) {
    TTPOLYGONHEADER h;
    std::memcpy(&h, data.data() + at, sizeof h);
    ASSERT_EQ(h.dwType, TT_POLYGON_TYPE);
    ASSERT_LE(at + h.cb, size);
    size_t c = at + sizeof h;
    while (c < at + h.cb) {
      WORD type, count;
      std::memcpy(&type, data.data() + c, 2);
      std::memcpy(&count, data.data() + c + 2, 2);
      ASSERT_TRUE(type == TT_PRIM_LINE || type == TT_PRIM_QSPLINE);
      ASSERT_GT(count, 0);
      for (WORD i = 0; i < count; ++i) {
        POINTFX p;
        std::memcpy(&p, data.data() + c + 4 + 8 * i, 8);
        maxY = std::max(maxY, fx(p.y));
        minX = std::min(minX, fx(p.x));
      }
      c += 4 + 8 * size_t{count};
    }
    ASSERT_EQ(c, at + h.cb);
    at += h.cb;
    ++contours;
  }
  EXPECT_EQ(contours, 3);
  EXPECT_LE(maxY, gm.gmptGlyphOrigin.y);
  EXPECT_GT(maxY, gm.gmptGlyphOrigin.y - 1);
  EXPECT_GE(minX, gm.gmptGlyphOrigin.x);
}

TEST(GdiTextTest, MatricesAndEscapementTurnTheGlyph) {
  FontDc f(u"Arial", -100);
  GLYPHMETRICS upright{}, turned{}, viaFont{};
  const MAT2 quarter{{0, 0}, {0, 1}, {0, -1}, {0, 0}};  // 90 degrees counter-clockwise
  ASSERT_NE(GetGlyphOutlineW(f.dc(), 'L', GGO_BITMAP, &upright, 0, nullptr, &kIdentity), GDI_ERROR);
  ASSERT_NE(GetGlyphOutlineW(f.dc(), 'L', GGO_BITMAP, &turned, 0, nullptr, &quarter), GDI_ERROR);
  EXPECT_EQ(turned.gmBlackBoxX, upright.gmBlackBoxY);
  EXPECT_EQ(turned.gmBlackBoxY, upright.gmBlackBoxX);
  EXPECT_EQ(turned.gmCellIncX, 0);
  EXPECT_EQ(turned.gmCellIncY, upright.gmCellIncX);
  FontDc rotated(u"Arial", -100, 900);
  ASSERT_NE(GetGlyphOutlineW(rotated.dc(), 'L', GGO_BITMAP, &viaFont, 0, nullptr, &kIdentity), GDI_ERROR);
  EXPECT_EQ(viaFont.gmBlackBoxX, turned.gmBlackBoxX);
  EXPECT_EQ(viaFont.gmBlackBoxY, turned.gmBlackBoxY);
  EXPECT_EQ(viaFont.gmCellIncY, upright.gmCellIncX);
  const MAT2 doubled{{0, 2}, {0, 0}, {0, 0}, {0, 2}};
  GLYPHMETRICS big{};
  ASSERT_NE(GetGlyphOutlineW(f.dc(), 'L', GGO_METRICS, &big, 0, nullptr, &doubled), GDI_ERROR);
  EXPECT_NEAR(static_cast<int>(big.gmBlackBoxY), 2 * static_cast<int>(upright.gmBlackBoxY), 1);
  EXPECT_EQ(GetGlyphOutlineW(f.dc(), 'L', GGO_METRICS, &big, 0, nullptr, nullptr), GDI_ERROR);
  EXPECT_EQ(GetGlyphOutlineW(f.dc(), 'L', 7, &big, 0, nullptr, &kIdentity), GDI_ERROR);
}

TEST(GdiTextTest, VerticalFacesUseTheirSubstitutes) {
  FontDc across(u"MS Gothic", -64, 0, FW_NORMAL, 0, SHIFTJIS_CHARSET);
  FontDc down(u"@MS Gothic", -64, 0, FW_NORMAL, 0, SHIFTJIS_CHARSET);
  WORD a = 0, d = 0;
  ASSERT_EQ(GetGlyphIndicesW(across.dc(), u"\u3001", 1, &a, 0), 1u);  // ideographic comma
  ASSERT_EQ(GetGlyphIndicesW(down.dc(), u"\u3001", 1, &d, 0), 1u);
  EXPECT_NE(a, 0);
  EXPECT_NE(d, a);
  // Full-width glyphs of the vertical face lie on their side; Latin ones do not.
  GLYPHMETRICS h{}, v{};
  ASSERT_NE(GetGlyphOutlineW(across.dc(), 0x4E00, GGO_METRICS, &h, 0, nullptr, &kIdentity), GDI_ERROR);
  ASSERT_NE(GetGlyphOutlineW(down.dc(), 0x4E00, GGO_METRICS, &v, 0, nullptr, &kIdentity), GDI_ERROR);
  EXPECT_NEAR(v.gmBlackBoxX, h.gmBlackBoxY, 1);
  EXPECT_NEAR(v.gmBlackBoxY, h.gmBlackBoxX, 1);
  ASSERT_NE(GetGlyphOutlineW(across.dc(), 'l', GGO_METRICS, &h, 0, nullptr, &kIdentity), GDI_ERROR);
  ASSERT_NE(GetGlyphOutlineW(down.dc(), 'l', GGO_METRICS, &v, 0, nullptr, &kIdentity), GDI_ERROR);
  EXPECT_EQ(v.gmBlackBoxX, h.gmBlackBoxX);
}

TEST(GdiTextTest, FontDataGivesTablesAndFiles) {
  FontDc sans(u"Arial", -20);
  const DWORD head = 0x64616568;  // "head" as it lies in memory
  EXPECT_EQ(GetFontData(sans.dc(), head, 0, nullptr, 0), 54u);
  uint8_t version[4] = {};
  EXPECT_EQ(GetFontData(sans.dc(), head, 0, version, 4), 4u);
  EXPECT_EQ(version[1], 1);  // 1.0
  uint8_t tail[8] = {};
  EXPECT_EQ(GetFontData(sans.dc(), head, 50, tail, 8), 4u);  // cut at the table's end
  EXPECT_EQ(GetFontData(sans.dc(), head, 54, tail, 8), GDI_ERROR);
  EXPECT_EQ(GetFontData(sans.dc(), 0x6e726f6d /* "morn" */, 0, nullptr, 0), GDI_ERROR);
  EXPECT_EQ(GetFontData(sans.dc(), 0, 0, nullptr, 0), 410712u);
  uint8_t magic[4] = {};
  EXPECT_EQ(GetFontData(sans.dc(), 0, 0, magic, 4), 4u);
  EXPECT_EQ(magic[1], 1);  // sfnt version 1.0

  // A collection: table 0 starts at the face's offset table, "ttcf" gives the file.
  FontDc mono(u"WenQuanYi Zen Hei Mono", -20);
  const DWORD whole = GetFontData(mono.dc(), 0x66637474, 0, nullptr, 0);
  const DWORD face = GetFontData(mono.dc(), 0, 0, nullptr, 0);
  EXPECT_EQ(whole, 16791251u);
  EXPECT_LT(face, whole);
  EXPECT_EQ(GetFontData(mono.dc(), 0x66637474, 0, magic, 4), 4u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(magic), 4), "ttcf");
  EXPECT_EQ(GetFontData(mono.dc(), 0, 0, magic, 4), 4u);
  EXPECT_EQ(magic[1], 1);
}

TEST(GdiTextTest, KerningLanguageAndFaceQueries) {
  FontDc sans(u"Arial", -2048);
  const DWORD n = GetKerningPairsW(sans.dc(), 0, nullptr);
  EXPECT_EQ(n, 908u);
  std::vector<KERNINGPAIR> pairs(n);
  ASSERT_EQ(GetKerningPairsW(sans.dc(), n, pairs.data()), n);
  bool av = false;
  for (const KERNINGPAIR& p : pairs)
    if (p.wFirst == 'A' && p.wSecond == 'V') av = p.iKernAmount < 0;
  EXPECT_TRUE(av);
  EXPECT_EQ(GetFontLanguageInfo(sans.dc()), GCP_USEKERNING);
  FontDc gothic(u"MS Gothic", -20, 0, FW_NORMAL, 0, SHIFTJIS_CHARSET);
  EXPECT_EQ(GetFontLanguageInfo(gothic.dc()), GCP_DBCS);
  EXPECT_EQ(GetFontLanguageInfo(nullptr), GCP_ERROR);

  char16_t name[4] = {};
  EXPECT_EQ(GetTextFaceW(sans.dc(), 0, nullptr), 6);
  EXPECT_EQ(GetTextFaceW(sans.dc(), 4, name), 4);
  EXPECT_EQ(std::u16string(name), u"Ari");
  char narrow[16] = {};
  EXPECT_EQ(GetTextFaceA(sans.dc(), 16, narrow), 6);
  EXPECT_STREQ(narrow, "Arial");
  OUTLINETEXTMETRICA otm{};
  EXPECT_EQ(GetOutlineTextMetricsA(sans.dc(), sizeof otm, &otm), sizeof otm);
  EXPECT_EQ(otm.otmEMSquare, 2048u);
  EXPECT_EQ(otm.otmTextMetrics.tmHeight, 2288);
  EXPECT_EQ(GetOutlineTextMetricsW(sans.dc(), 10, reinterpret_cast<OUTLINETEXTMETRICW*>(&otm)), 0u);
}

TEST(GdiTextTest, EnumFontsListsFamiliesAndAliases) {
  HDC dc = CreateCompatibleDC(nullptr);
  auto count = [dc](const char16_t* name) {
    int n = 0;
    EnumFontsW(dc, name, [](const LOGFONTW*, const TEXTMETRICW*, DWORD type, LPARAM p) {
      EXPECT_EQ(type, TRUETYPE_FONTTYPE);
      ++*reinterpret_cast<int*>(p);
      return 1;
    }, reinterpret_cast<LPARAM>(&n));
    return n;
  };
  EXPECT_EQ(count(u"Arial"), 4);
  EXPECT_EQ(count(u"Liberation Mono"), 4);
  EXPECT_EQ(count(u"MS Gothic"), 1);
  EXPECT_EQ(count(u"@MS Gothic"), 1);
  EXPECT_EQ(count(u"WenQuanYi Zen Hei"), 1);
  EXPECT_EQ(count(u"No Such Face"), 0);
  EXPECT_GE(count(nullptr), 9);
  // The callback stops the listing.
  int calls = 0;
  EXPECT_EQ(EnumFontsW(dc, u"Arial", [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM p) {
    ++*reinterpret_cast<int*>(p);
    return 0;
  }, reinterpret_cast<LPARAM>(&calls)), 0);
  EXPECT_EQ(calls, 1);
  DeleteDC(dc);
}

// A glyph far larger than the bitmap it lands on draws the pixels of that
// part of the glyph drawn whole on a bitmap large enough to hold it. The
// rasterizer renders a part and the whole in different bands, so a pixel
// may differ here and there, only on the outline's edge.
TEST(GdiTextTest, AHugeGlyphDrawsItsPartThatLandsOnTheBitmap) {
  FontDc big(u"Arial", -4000);  // "W" is past the size rendered whole
  big.Canvas(4200, 4200);
  ASSERT_TRUE(TextOutW(big.dc(), 40, 30, u"W", 1));
  ASSERT_GT(big.InkCount(), 100000);
  struct View {
    int x, y;
  };
  std::vector<View> views = {{0, 0}, {2000, 400}, {4100, 4000}};
  // Views around the glyph's first ink on a few rows, so that edges show.
  for (int row : {1100, 2300, 3500})
    for (int x = 0; x < 4200; ++x)
      if (big.Ink(x, row)) {
        views.push_back({std::max(0, x - 100), row - 70});
        break;
      }
  ASSERT_EQ(views.size(), 6u);
  int viewsInked = 0;
  for (const auto& v : views) {
    FontDc small(u"Arial", -4000);
    small.Canvas(211, 157);
    ASSERT_TRUE(TextOutW(small.dc(), 40 - v.x, 30 - v.y, u"W", 1));
    const auto whole = [&](int x, int y) { return x >= 0 && y >= 0 && x < 4200 && y < 4200 && big.Ink(x, y); };
    int differ = 0, inked = 0;
    for (int y = 0; y < 157; ++y)
      for (int x = 0; x < 211; ++x) {
        const bool want = whole(v.x + x, v.y + y);
        inked += want;
        if (small.Ink(x, y) == want) continue;
        ++differ;
        bool edge = false;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) edge |= whole(v.x + x + dx, v.y + y + dy) != want;
        EXPECT_TRUE(edge) << "view " << v.x << "," << v.y << " pixel " << x << "," << y;
      }
    EXPECT_LE(differ, 4) << v.x << "," << v.y;
    viewsInked += inked > 0;
  }
  EXPECT_EQ(viewsInked, 3);
}

// Text inside a path bracket draws nothing and adds its glyph outlines as
// closed figures; the path's area is the ink the same text draws.
TEST(GdiTextTest, TextInAPathBracketAddsItsOutlines) {
  FontDc f(u"Arial", -100);
  f.Canvas(320, 150);
  ASSERT_TRUE(TextOutW(f.dc(), 20, 10, u"AgB", 3));
  const int ink = f.InkCount();
  int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 320; ++x)
      if (f.Ink(x, y)) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
  ASSERT_GT(ink, 1000);

  EXPECT_FALSE(FlattenPath(f.dc()));  // no path yet
  ASSERT_TRUE(BeginPath(f.dc()));
  ASSERT_TRUE(TextOutW(f.dc(), 20, 10, u"AgB", 3));
  ASSERT_TRUE(EndPath(f.dc()));
  EXPECT_EQ(f.InkCount(), ink);  // nothing drawn
  EXPECT_TRUE(FlattenPath(f.dc()));
  const int n = GetPath(f.dc(), nullptr, nullptr, 0);
  ASSERT_GT(n, 20);
  std::vector<POINT> pts(n);
  std::vector<BYTE> types(n);
  ASSERT_EQ(GetPath(f.dc(), pts.data(), types.data(), n), n);
  int figures = 0;
  for (int i = 0; i < n; ++i) {
    EXPECT_NE(types[i] & ~PT_CLOSEFIGURE, PT_BEZIERTO) << i;
    if (types[i] == PT_MOVETO) {
      ++figures;
      if (i > 0) {
        EXPECT_TRUE(types[i - 1] & PT_CLOSEFIGURE) << i;
      }
    }
    // Every point lies on the ink's box, give or take a pixel.
    EXPECT_GE(pts[i].x, minX - 1);
    EXPECT_LE(pts[i].x, maxX + 2);
    EXPECT_GE(pts[i].y, minY - 1);
    EXPECT_LE(pts[i].y, maxY + 2);
  }
  EXPECT_TRUE(types[n - 1] & PT_CLOSEFIGURE);
  // "A" two contours, "g" two, "B" three.
  EXPECT_EQ(figures, 7);

  HRGN rgn = PathToRegion(f.dc());
  ASSERT_NE(rgn, nullptr);
  int area = 0;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 320; ++x) area += PtInRegion(rgn, x, y) ? 1 : 0;
  DeleteObject(rgn);
  EXPECT_NEAR(area, ink, ink / 20);
}

struct TextPath {
  std::vector<POINT> points;
  std::vector<BYTE> types;
};

// The flattened path of a text drawn into a path at (x, y).
TextPath PathOfText(HDC dc, int x, int y, const std::u16string& text) {
  TextPath path;
  if (!BeginPath(dc) || !TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size())) || !EndPath(dc))
    return path;
  const int n = GetPath(dc, nullptr, nullptr, 0);
  if (n <= 0) return path;
  path.points.resize(static_cast<size_t>(n));
  path.types.resize(static_cast<size_t>(n));
  if (GetPath(dc, path.points.data(), path.types.data(), n) != n) return {};
  AbortPath(dc);
  return path;
}

bool SamePoints(const std::vector<POINT>& a, const std::vector<POINT>& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](const POINT& p, const POINT& q) { return p.x == q.x && p.y == q.y; });
}

// A text drawn into a path where it was drawn before takes the figures its
// font kept: the very points of the first time. A glyph at another place,
// or of another font, is flattened for its own place.
TEST(GdiTextTest, TextDrawnIntoAPathAgainGivesTheSamePoints) {
  FontDc first(u"Arial", -173);  // a size no other test uses: nothing kept yet
  const TextPath fresh = PathOfText(first.dc(), 20, 10, u"AgBA");
  ASSERT_GT(fresh.points.size(), 40u);
  FontDc second(u"Arial", -173);
  const TextPath kept = PathOfText(second.dc(), 20, 10, u"AgBA");
  EXPECT_TRUE(SamePoints(kept.points, fresh.points));
  EXPECT_EQ(kept.types, fresh.types);

  // The last "A" is the first one moved by the pen.
  const TextPath one = PathOfText(first.dc(), 20, 10, u"A");
  SIZE agb{};
  ASSERT_TRUE(GetTextExtentPoint32W(first.dc(), u"AgB", 3, &agb));
  const size_t n = one.points.size();
  ASSERT_GT(n, 4u);
  ASSERT_GE(fresh.points.size(), n);
  const size_t tail = fresh.points.size() - n;
  for (size_t i = 0; i < n; ++i) {
    EXPECT_NEAR(fresh.points[tail + i].x, one.points[i].x + agb.cx, 1) << i;
    EXPECT_NEAR(fresh.points[tail + i].y, one.points[i].y, 1) << i;
    EXPECT_EQ(fresh.types[tail + i], one.types[i]) << i;
  }
  // Drawn lower, the same glyphs lie lower; a larger font gives other points.
  const TextPath lower = PathOfText(first.dc(), 20, 310, u"AgBA");
  ASSERT_EQ(lower.points.size(), fresh.points.size());
  for (size_t i = 0; i < lower.points.size(); ++i) EXPECT_NEAR(lower.points[i].y, fresh.points[i].y + 300, 1) << i;
  FontDc larger(u"Arial", -174);
  EXPECT_FALSE(SamePoints(PathOfText(larger.dc(), 20, 10, u"AgBA").points, fresh.points));
}

TEST(GdiTextTest, GraphicsModeAndAnsiFontListing) {
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetGraphicsMode(dc), GM_COMPATIBLE);
  EXPECT_EQ(SetGraphicsMode(dc, GM_ADVANCED), GM_COMPATIBLE);
  EXPECT_EQ(GetGraphicsMode(dc), GM_ADVANCED);
  EXPECT_EQ(SetGraphicsMode(dc, 3), 0);
  EXPECT_EQ(GetGraphicsMode(dc), GM_ADVANCED);
  EXPECT_EQ(GetGraphicsMode(nullptr), 0);

  struct Seen {
    int count = 0;
    std::string face;
    BYTE charset = 0;
  } seen;
  EXPECT_EQ(EnumFontsA(dc, "Arial", [](const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD type, LPARAM p) {
    auto* s = reinterpret_cast<Seen*>(p);
    EXPECT_EQ(type, TRUETYPE_FONTTYPE);
    EXPECT_EQ(tm->tmCharSet, lf->lfCharSet);
    if (s->count++ == 0) s->face = lf->lfFaceName, s->charset = lf->lfCharSet;
    return 1;
  }, reinterpret_cast<LPARAM>(&seen)), 1);
  EXPECT_EQ(seen.count, 4);
  EXPECT_EQ(seen.face, "Arial");
  EXPECT_EQ(seen.charset, ANSI_CHARSET);
  EXPECT_EQ(EnumFontsA(dc, "No Such Face", [](const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM) { return 1; }, 0), 0);
  DeleteDC(dc);
}

// Each face a listing reports is the font its LOGFONT realises (asked with
// the listing's request: ANSI, no pitch), in both forms of the call, the same
// on every call.
TEST(GdiTextTest, ListedFacesAreTheFontsTheirLogFontsRealise) {
  HDC dc = CreateCompatibleDC(nullptr);
  struct Listed {
    std::vector<LOGFONTW> lf;
    std::vector<TEXTMETRICW> tm;
  };
  const auto list = [dc](const char16_t* name) {
    Listed l;
    EnumFontsW(dc, name, [](const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD, LPARAM p) {
      auto* out = reinterpret_cast<Listed*>(p);
      out->lf.push_back(*lf);
      out->tm.push_back(*tm);
      return 1;
    }, reinterpret_cast<LPARAM>(&l));
    return l;
  };
  for (const char16_t* name : {static_cast<const char16_t*>(nullptr), u"Arial", u"DejaVu Sans", u"@MS Gothic",
                               u"courier new", u"WenQuanYi Zen Hei"}) {
    const std::string what = name ? std::string(name, name + std::char_traits<char16_t>::length(name)) : "(all)";
    const Listed first = list(name);
    ASSERT_FALSE(first.lf.empty()) << what;
    for (size_t i = 0; i < first.lf.size(); ++i) {
      LOGFONTW asked = first.lf[i];
      EXPECT_EQ(asked.lfCharSet, first.tm[i].tmCharSet) << what << " " << i;
      asked.lfCharSet = ANSI_CHARSET;
      asked.lfPitchAndFamily = 0;
      HFONT font = CreateFontIndirectW(&asked);
      ASSERT_NE(font, nullptr);
      HGDIOBJ old = SelectObject(dc, font);
      TEXTMETRICW tm{};
      ASSERT_TRUE(GetTextMetricsW(dc, &tm));
      EXPECT_EQ(std::memcmp(&tm, &first.tm[i], sizeof tm), 0) << what << " " << i;
      SelectObject(dc, old);
      DeleteObject(font);
    }
    const Listed again = list(name);
    ASSERT_EQ(again.lf.size(), first.lf.size()) << what;
    EXPECT_EQ(std::memcmp(again.lf.data(), first.lf.data(), first.lf.size() * sizeof(LOGFONTW)), 0) << what;
    EXPECT_EQ(std::memcmp(again.tm.data(), first.tm.data(), first.tm.size() * sizeof(TEXTMETRICW)), 0) << what;
    if (!name) continue;
    // The ANSI form: the same faces, under the narrow name.
    struct Narrow {
      std::vector<std::string> faces;
      std::vector<BYTE> charsets;
      std::vector<LONG> weights;
    } narrow;
    const std::string ansi(what);
    EnumFontsA(dc, ansi.c_str(), [](const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD, LPARAM p) {
      auto* out = reinterpret_cast<Narrow*>(p);
      out->faces.push_back(lf->lfFaceName);
      out->charsets.push_back(tm->tmCharSet);
      out->weights.push_back(lf->lfWeight);
      return 1;
    }, reinterpret_cast<LPARAM>(&narrow));
    ASSERT_EQ(narrow.faces.size(), first.lf.size()) << what;
    for (size_t i = 0; i < narrow.faces.size(); ++i) {
      EXPECT_EQ(narrow.faces[i], ansi) << i;
      EXPECT_EQ(narrow.charsets[i], first.tm[i].tmCharSet) << what << " " << i;
      EXPECT_EQ(narrow.weights[i], first.lf[i].lfWeight) << what << " " << i;
    }
  }
  DeleteDC(dc);
}

TEST(GdiTextTest, DcTextStateCalls) {
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetTextAlign(dc), TA_TOP | TA_LEFT);
  EXPECT_EQ(SetTextAlign(dc, TA_BASELINE | TA_CENTER), TA_TOP | TA_LEFT);
  EXPECT_EQ(GetTextAlign(dc), TA_BASELINE | TA_CENTER);
  EXPECT_EQ(GetTextAlign(nullptr), GDI_ERROR);
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  EXPECT_EQ(SetBkMode(dc, 7), 0);
  EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
  POINT pts[2] = {{0, 0}, {17, -4}};
  EXPECT_TRUE(LPtoDP(dc, pts, 2));
  EXPECT_EQ(pts[1].x, 17);
  EXPECT_EQ(pts[1].y, -4);
  DeleteDC(dc);
}

// The ANSI calls take characters of the font's code page.
TEST(GdiTextTest, AnsiCallsUseTheFontsCodePage) {
  FontDc w(u"MS Gothic", -32, 0, FW_NORMAL, 0, SHIFTJIS_CHARSET), a(u"MS Gothic", -32, 0, FW_NORMAL, 0, SHIFTJIS_CHARSET);
  GLYPHMETRICS gw{}, ga{};
  const DWORD sw = GetGlyphOutlineW(w.dc(), 0x3042, GGO_NATIVE, &gw, 0, nullptr, &kIdentity);  // hiragana a
  const DWORD sa = GetGlyphOutlineA(a.dc(), 0x82A0, GGO_NATIVE, &ga, 0, nullptr, &kIdentity);  // the same in Shift-JIS
  EXPECT_GT(sw, 0u);
  EXPECT_EQ(sa, sw);
  EXPECT_EQ(std::memcmp(&gw, &ga, sizeof gw), 0);
  INT widthW = 0, widthA = 0;
  ASSERT_TRUE(GetCharWidthW(w.dc(), 0xFF21, 0xFF21, &widthW));  // full-width A
  ASSERT_TRUE(GetCharWidthA(a.dc(), 0x8260, 0x8260, &widthA));
  EXPECT_EQ(widthA, widthW);
  EXPECT_EQ(widthW, 32);
  w.Canvas(96, 40);
  a.Canvas(96, 40);
  SetBkMode(w.dc(), TRANSPARENT);
  SetBkMode(a.dc(), TRANSPARENT);
  ASSERT_TRUE(ExtTextOutW(w.dc(), 2, 2, 0, nullptr, u"A\u3042B", 3, nullptr));
  ASSERT_TRUE(ExtTextOutA(a.dc(), 2, 2, 0, nullptr, "A\x82\xa0" "B", 4, nullptr));
  EXPECT_GT(w.InkCount(), 100);
  EXPECT_EQ(w.CanvasHash(), a.CanvasHash());
}

// Text output into a 1-bpp DIB section matches the glyph bitmaps it is made of.
TEST(GdiTextTest, ExtTextOutDrawsTheGlyphBitmaps) {
  FontDc f(u"Arial", -32);
  f.Canvas(64, 40);
  SetBkMode(f.dc(), TRANSPARENT);
  ASSERT_TRUE(ExtTextOutW(f.dc(), 4, 2, 0, nullptr, u"H", 1, nullptr));
  GLYPHMETRICS gm{};
  const DWORD size = GetGlyphOutlineW(f.dc(), 'H', GGO_BITMAP, &gm, 0, nullptr, &kIdentity);
  std::vector<uint8_t> bits(size);
  ASSERT_EQ(GetGlyphOutlineW(f.dc(), 'H', GGO_BITMAP, &gm, size, bits.data(), &kIdentity), size);
  const int ascent = f.Metrics().tmAscent;
  const size_t stride = (gm.gmBlackBoxX + 31) / 32 * 4;
  int expected = 0;
  for (UINT y = 0; y < gm.gmBlackBoxY; ++y)
    for (UINT x = 0; x < gm.gmBlackBoxX; ++x) {
      const bool ink = bits[y * stride + x / 8] & (0x80 >> (x % 8));
      expected += ink;
      ASSERT_EQ(f.Ink(4 + gm.gmptGlyphOrigin.x + static_cast<int>(x), 2 + ascent - gm.gmptGlyphOrigin.y + static_cast<int>(y)), ink)
          << x << "," << y;
    }
  EXPECT_EQ(f.InkCount(), expected);
  EXPECT_GT(expected, 50);
}

// Right-to-left reading (ETO_RTLREADING, TA_RTLREADING) lays a line out as
// a right-to-left paragraph of the Unicode bidirectional algorithm: the
// glyphs left to right are those of the characters in their visual order,
// a bracket on a right-to-left level in its mirrored form.
TEST(GdiTextTest, RightToLeftReadingLaysOutTheVisualOrder) {
  struct Case {
    const char* name;
    std::u16string logical;
    std::u16string visual;
    std::vector<INT> dx;  // empty: the font's advances
  };
  const Case cases[] = {
      // Latin text on its own keeps its order (one left-to-right run).
      {"latin", u"AB", u"AB", {}},
      // The number after a Latin word takes the word's direction (W7) and
      // the bracket pair round it too (N0): nothing moves.
      {"latin with a bracketed number", u"Letter  [100%]", u"Letter  [100%]", {}},
      // A leading bracket before the Latin run is on the paragraph's
      // right-to-left level: it ends up at the right end, mirrored.
      {"leading bracket", u"[Letter [100%", u"Letter [100%]", {}},
      // A trailing neutral between Latin and the paragraph's end runs right
      // to left: it stands at the left.
      {"trailing neutral", u"Ab!", u"!Ab", {}},
      // Hebrew reads right to left; the Latin word in it keeps its order.
      {"hebrew", u"\u05E9\u05DC\u05D5\u05DD abc", u"abc \u05DD\u05D5\u05DC\u05E9", {}},
      {"latin then hebrew", u"abc \u05E9\u05DC\u05D5\u05DD", u"\u05DD\u05D5\u05DC\u05E9 abc", {}},
      // The advances follow their characters.
      {"advances", u"(ab", u"ab)", {5, 20, 9}},
  };
  for (const Case& c : cases) {
    FontDc rtl(u"DejaVu Sans", -24), seen(u"DejaVu Sans", -24), aligned(u"DejaVu Sans", -24);
    for (FontDc* f : {&rtl, &seen, &aligned}) {
      f->Canvas(240, 32);
      SetBkMode(f->dc(), TRANSPARENT);
    }
    std::vector<WORD> glyphs(c.visual.size());
    ASSERT_EQ(GetGlyphIndicesW(seen.dc(), c.visual.data(), static_cast<int>(c.visual.size()), glyphs.data(),
                               GGI_MARK_NONEXISTING_GLYPHS),
              c.visual.size());
    for (WORD g : glyphs) ASSERT_NE(g, 0xFFFF) << c.name << ": a character the face lacks";
    std::vector<INT> seenDx;
    if (!c.dx.empty()) {
      // The visual order of the advances: the same moves as the characters.
      for (char16_t ch : c.visual) {
        const size_t at = c.logical.find(ch == u')' ? u'(' : ch);
        ASSERT_NE(at, std::u16string::npos) << c.name;
        seenDx.push_back(c.dx[at]);
      }
    }
    const INT* dx = c.dx.empty() ? nullptr : c.dx.data();
    const auto n = static_cast<UINT>(c.logical.size());
    ASSERT_TRUE(ExtTextOutW(rtl.dc(), 2, 2, ETO_RTLREADING, nullptr, c.logical.data(), n, dx)) << c.name;
    ASSERT_TRUE(ExtTextOutW(seen.dc(), 2, 2, 0, nullptr, c.visual.data(), n, seenDx.empty() ? nullptr : seenDx.data()))
        << c.name;
    SetTextAlign(aligned.dc(), TA_LEFT | TA_TOP | TA_RTLREADING);
    ASSERT_TRUE(ExtTextOutW(aligned.dc(), 2, 2, 0, nullptr, c.logical.data(), n, dx)) << c.name;
    EXPECT_GT(seen.InkCount(), 50) << c.name;
    EXPECT_EQ(rtl.CanvasHash(), seen.CanvasHash()) << c.name;
    EXPECT_EQ(aligned.CanvasHash(), seen.CanvasHash()) << c.name;
  }
}

TEST(GdiTextTest, ExtTextOutOptionsAndReadingOrder) {
  // Glyph-index text has no characters to order: right-to-left reading
  // places its last glyph first.
  FontDc rtl(u"Arial", -24), ltr(u"Arial", -24), index(u"Arial", -24);
  for (FontDc* f : {&rtl, &ltr, &index}) {
    f->Canvas(80, 32);
    SetBkMode(f->dc(), TRANSPARENT);
  }
  WORD glyphs[2];
  ASSERT_EQ(GetGlyphIndicesW(index.dc(), u"BA", 2, glyphs, 0), 2u);
  const char16_t codes[2] = {glyphs[0], glyphs[1]};
  const char16_t backwards[2] = {glyphs[1], glyphs[0]};
  ASSERT_TRUE(ExtTextOutW(rtl.dc(), 2, 2, ETO_GLYPH_INDEX | ETO_RTLREADING, nullptr, backwards, 2, nullptr));
  ASSERT_TRUE(ExtTextOutW(ltr.dc(), 2, 2, 0, nullptr, u"BA", 2, nullptr));
  EXPECT_EQ(rtl.CanvasHash(), ltr.CanvasHash());
  ASSERT_TRUE(ExtTextOutW(index.dc(), 2, 2, ETO_GLYPH_INDEX, nullptr, codes, 2, nullptr));
  EXPECT_EQ(index.CanvasHash(), ltr.CanvasHash());

  // An opaque background paints the cell white on white: nothing but ink; a
  // black background fills the cell.
  FontDc opaque(u"Arial", -24);
  opaque.Canvas(80, 32);
  SetBkColor(opaque.dc(), 0);
  SetTextColor(opaque.dc(), 0xFFFFFF);
  ASSERT_TRUE(ExtTextOutW(opaque.dc(), 0, 0, 0, nullptr, u"BA", 2, nullptr));
  SIZE extent{};
  ASSERT_TRUE(GetTextExtentPointW(opaque.dc(), u"BA", 2, &extent));
  EXPECT_EQ(opaque.InkCount(), extent.cx * extent.cy - ltr.InkCount());

  // ETO_CLIPPED keeps the ink inside the rectangle; ETO_OPAQUE fills it.
  FontDc clipped(u"Arial", -24);
  clipped.Canvas(80, 32);
  SetBkMode(clipped.dc(), TRANSPARENT);
  const RECT box{0, 0, 10, 32};
  ASSERT_TRUE(ExtTextOutW(clipped.dc(), 2, 2, ETO_CLIPPED, &box, u"BA", 2, nullptr));
  for (int y = 0; y < 32; ++y)
    for (int x = 10; x < 80; ++x) ASSERT_FALSE(clipped.Ink(x, y));
  EXPECT_GT(clipped.InkCount(), 0);
  FontDc filled(u"Arial", -24);
  filled.Canvas(80, 32);
  SetBkColor(filled.dc(), 0);
  const RECT block{60, 20, 70, 30};
  ASSERT_TRUE(ExtTextOutW(filled.dc(), 0, 0, ETO_OPAQUE, &block, u"", 0, nullptr));
  EXPECT_EQ(filled.InkCount(), 100);

  // Text turned a quarter counter-clockwise runs up the page.
  FontDc turned(u"Arial", -24, 900);
  turned.Canvas(40, 80);
  SetBkMode(turned.dc(), TRANSPARENT);
  SetTextAlign(turned.dc(), TA_BASELINE);
  ASSERT_TRUE(ExtTextOutW(turned.dc(), 30, 76, 0, nullptr, u"BA", 2, nullptr));
  int top = 80, bottom = 0, left = 40, right = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 40; ++x)
      if (turned.Ink(x, y)) top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x), right = std::max(right, x);
  EXPECT_NEAR(turned.InkCount(), ltr.InkCount(), 8);
  EXPECT_LE(right, 30);
  EXPECT_GE(bottom, 70);
  EXPECT_NEAR(bottom - top + 1, extent.cx, 3);
  EXPECT_LE(right - left + 1, 20);
}

}  // namespace

namespace {

// In the compatible graphics mode a font's escapement turns its glyphs: an
// "l" of a font turned by 90 degrees lies on its side, while its advance
// runs up the page.
TEST(GdiTextTest, GlyphBitmapsTurnWithTheEscapement) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  MAT2 identity{};
  identity.eM11.value = 1;
  identity.eM22.value = 1;
  HFONT upright = CreateFontW(-200, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
  HFONT turned = CreateFontW(-200, 0, 900, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
  GLYPHMETRICS a{}, b{};
  HGDIOBJ old = SelectObject(dc, upright);
  ASSERT_NE(GetGlyphOutlineW(dc, 'l', GGO_BITMAP, &a, 0, nullptr, &identity), GDI_ERROR);
  SelectObject(dc, turned);
  ASSERT_NE(GetGlyphOutlineW(dc, 'l', GGO_BITMAP, &b, 0, nullptr, &identity), GDI_ERROR);
  SelectObject(dc, old);
  EXPECT_GT(a.gmBlackBoxY, 3 * a.gmBlackBoxX);
  EXPECT_GT(b.gmBlackBoxX, 3 * b.gmBlackBoxY);
  EXPECT_NEAR(b.gmBlackBoxX, a.gmBlackBoxY, 2);
  EXPECT_EQ(b.gmCellIncX, 0);
  EXPECT_EQ(b.gmCellIncY, a.gmCellIncX);
  DeleteObject(upright);
  DeleteObject(turned);
  DeleteDC(dc);
}

}  // namespace
