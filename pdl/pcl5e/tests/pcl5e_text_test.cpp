// Text of the monochrome module: the method of a run by the TrueType
// option (soft fonts by the option itself, resident fonts under every
// option, Shift-JIS faces substituted, glyph-index codes as TrueType soft
// fonts), the realised height as the divisor of the scale ratio,
// command-language text, the page-box test, the page's blank-text flag
// left alone, poster clips, bitmap and TrueType soft fonts rebuilding in
// the decoder, substitution, glyph clipping, form feeds as spaces and
// labels filled with the current pattern; no colour command anywhere.
#include <gtest/gtest.h>

#include <set>

#include "framework/drawing/obj_brush.h"
#include "framework/drawing/obj_region.h"
#include "framework/drawing/obj_ttf.h"
#include "pcl5e_text_rig.h"
#include "pclxl_ttf_fixture.h"

namespace {

using namespace pcl5etext;

class Pcl5eTextTest : public TextFixture {
 public:
  static std::string Str(const std::vector<BYTE>& v) { return std::string(v.begin(), v.end()); }
  // Courier (device font 5) with cells 20 wide and 40 pixels high at 600 dpi.
  void Courier() {
    font.Names(u"Courier");
    font.desc.dwFlags = kResident;
    font.desc.dwDeviceFace = 5;
    font.desc.lWidth = 20;
    font.desc.fPointSize = 4.8f;
  }
};

struct MethodCase {
  const char* name;
  SHORT option;
  DWORD flags;
  DWORD device;
  BYTE charSet;
  LONG escapement;
  std::u16string face;
  bool glyphIds;
  INT method;
  DWORD deviceAfter;
};

TEST_F(Pcl5eTextTest, MethodByTrueTypeOption) {
  // Times New Roman and MS Mincho are listed (device fonts 6 and 7).
  const MethodCase cases[] = {
      {"option 0 counts as 1", 0, kTrueType, 0, 0, 0, u"Arial", true, 1, 0},
      {"option 1 with glyph ids", 1, kTrueType, 0, 0, 0, u"Arial", true, 1, 0},
      {"option 1 without", 1, kTrueType, 0, 0, 0, u"Arial", false, 1, 0},
      {"option 2 with glyph ids: TrueType soft font", 2, kTrueType, 0, 0, 0, u"Arial", true, 2, 0},
      {"option 2 without", 2, kTrueType, 0, 0, 0, u"Arial", false, 1, 0},
      {"option 3, face not listed, with glyph ids", 3, kTrueType, 0, 0, 0, u"Arial", true, 4, 0},
      {"option 3, face not listed, without", 3, kTrueType, 0, 0, 0, u"Arial", false, 4, 0},
      {"option 3, listed face", 3, kTrueType, 0, 0, 0, u"Times New Roman", true, 3, 6},
      {"option 3, listed face without glyph ids", 3, kTrueType, 0, 0, 0, u"Times New Roman", false, 3, 6},
      {"option 3, glyph-index codes", 3, kTrueType | kGlyphIndex, 0, 0, 0, u"Times New Roman", true, 2, 0},
      {"option 3, glyph-index codes, rotated", 3, kTrueType | kGlyphIndex, 0, 0, 900, u"Arial", true, 1, 0},
      {"option 3, listed Shift-JIS face: its device font", 3, kTrueType, 0, 128, 0, u"MS Mincho", true, 3, 7},
      {"option 4 with glyph ids", 4, kTrueType, 0, 0, 0, u"Arial", true, 4, 0},
      {"option 4 without", 4, kTrueType, 0, 0, 0, u"Arial", false, 1, 0},
      {"option 2, rotated", 2, kTrueType, 0, 0, 900, u"Arial", true, 1, 0},
      {"option 2, bold simulated", 2, kTrueType | kSimBold, 0, 0, 0, u"Arial", true, 1, 0},
      {"option 4, italic", 4, kTrueType | kItalic, 0, 0, 0, u"Arial", true, 1, 0},
      {"option 2, vertical face", 2, kTrueType, 0, 0, 0, u"@Arial", true, 1, 0},
      {"option 1, resident font: printed in it", 1, kResident, 5, 0, 0, u"Courier", false, 3, 5},
      {"option 4, resident font with glyph ids", 4, kResident, 5, 0, 0, u"Courier", true, 3, 5},
      {"neither TrueType nor device", 2, 0, 0, 0, 0, u"Arial", true, 1, 0},
  };
  for (const MethodCase& c : cases) {
    SCOPED_TRACE(c.name);
    NewCase(c.option);
    font.Names(c.face);
    font.desc.dwFlags = c.flags;
    font.desc.dwDeviceFace = c.device;
    font.desc.bCharSet = c.charSet;
    font.desc.lEscapement = c.escapement;
    Table({SubEntry(u"Times New Roman", 6), SubEntry(u"MS Mincho", 7)});
    Open();
    TextRun run(&font, u"AB");
    if (!c.glyphIds) run.e.pGlyphIndexes = nullptr;
    EXPECT_EQ(pdl.ChooseTextMethod(&run.e), c.method);
    EXPECT_EQ(font.desc.dwDeviceFace, c.deviceAfter);
  }
}

// The divisor of the scale ratio is the realised height in dots: a
// transform of 0.5 by 0.25 on an em of 200 units at 12 points (100 dots at
// 600 dpi) is a ratio of exactly 1, so the run may go as a soft font.
TEST_F(Pcl5eTextTest, ScaleRatioAgainstTheRealisedHeight) {
  TtOption(2);
  Open();
  font.desc.lHeight = 0;
  font.desc.fPointSize = 12;
  EXPECT_EQ(pdl.GetFontPixelHeight(&font.desc), 100);
  font.desc.xform.eM11 = 0.5f;
  font.desc.xform.eM22 = 0.25f;
  font.desc.lUnitsPerEm = 200;
  TextRun run(&font, u"AB");
  EXPECT_FLOAT_EQ(pdl.GetTextScaleRatio(&run.e), 1.0f);
  EXPECT_EQ(pdl.ChooseTextMethod(&run.e), 2);
  font.desc.lHeight = 50;
  EXPECT_EQ(pdl.GetFontPixelHeight(&font.desc), 50);
  EXPECT_FLOAT_EQ(pdl.GetTextScaleRatio(&run.e), 2.0f);
  EXPECT_EQ(pdl.ChooseTextMethod(&run.e), 1) << "a scaled run goes as graphics";
  // A font kept at its design size is realised at its em on the page: 100
  // dots, and twice as wide.
  font.DesignSize(200, 100);
  EXPECT_EQ(pdl.GetFontPixelHeight(&font.desc), 100);
  EXPECT_FLOAT_EQ(pdl.GetTextScaleRatio(&run.e), 2.0f);
}

TEST_F(Pcl5eTextTest, ResidentFontUnderBitmapOption) {
  TtOption(1);
  Courier();
  Open();
  TextRun run(&font, u"AB");
  const std::string lines = Step([&] { pdl.EmitTextOut(1, &run.e); });
  EXPECT_NE(lines.find("ESC(s4099T"), std::string::npos) << "Courier's typeface:\n" << lines;
  EXPECT_NE(lines.find("TEXT"), std::string::npos) << lines;
  EXPECT_EQ(Decoded().fonts.size(), 0u);
}

TEST_F(Pcl5eTextTest, CommandLanguageTextGoesOutAsBytes) {
  const struct {
    const char* name;
    DWORD flags;
    DWORD device;
    std::u16string face;
  } cases[] = {
      {"QUILLCODE face", kTrueType, 0, u"QUILLCODE"},
      {"last device font", kResident, 8, u"Anything"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewCase(1);
    font.Names(c.face);
    font.desc.dwFlags = c.flags;
    font.desc.dwDeviceFace = c.device;
    font.desc.fPointSize = 11.6f;
    Open();
    TextRun run(&font, u"!R! SEM 6; EXIT;");
    const std::string lines = Step([&] { pdl.EmitTextOut(1, &run.e); });
    EXPECT_NE(job.output.find("!R! SEM 6; EXIT;"), std::string::npos);
    EXPECT_NE(lines.find("ESC(19U"), std::string::npos) << lines;
    EXPECT_NE(lines.find("ESC(s12V"), std::string::npos) << "height: the point size rounded\n" << lines;
    EXPECT_EQ(lines.find("ESC*p"), std::string::npos) << "no cursor move:\n" << lines;
    EXPECT_EQ(lines.find("ESC*v"), std::string::npos) << "no transparency:\n" << lines;
  }
}

TEST_F(Pcl5eTextTest, PageBoxKeepsBottomMinusOne) {
  const struct {
    RECT bounds;
    bool printed;
  } cases[] = {
      {{100, -50, 200, -1}, true},   {{100, -50, 200, -2}, false}, {{5100, 10, 5200, 60}, true},
      {{5101, 10, 5200, 60}, false}, {{-100, 10, -1, 60}, false},  {{100, 6601, 200, 6700}, false},
  };
  for (const auto& c : cases) {
    const RECT b = c.bounds;
    SCOPED_TRACE(testing::Message() << b.left << "," << b.top << "," << b.right << "," << b.bottom);
    NewCase(1);
    Courier();
    Open();
    TextRun run(&font, u"AB");
    run.e.rcBounds = c.bounds;
    const std::string lines = Step([&] { pdl.EmitTextOut(1, &run.e); });
    EXPECT_EQ(!lines.empty(), c.printed) << lines;
  }
}

// The module has no colour-page detection: text leaves the page's
// blank-text flag as the page start left it.
TEST_F(Pcl5eTextTest, BlankTextFlagIsLeftAlone) {
  for (const std::u16string text : {u" ", u"A"}) {
    NewCase(1);
    Courier();
    Open();
    const bool before = pdl.m_bOnlyBlankText;
    pdl.m_bOnlyBlankText = true;
    TextRun run(&font, text);
    pdl.EmitTextOut(1, &run.e);
    EXPECT_TRUE(pdl.m_bOnlyBlankText) << text.size();
    pdl.m_bOnlyBlankText = before;
  }
}

// Poster printing: a soft-font run partly outside its clip goes as raster
// images (the monochrome glyph image: no palette), one wholly outside
// prints only its opaque rectangle when it has no codes.
TEST_F(Pcl5eTextTest, PosterClips) {
  const struct {
    const char* name;
    LONG x;
    bool empty;
    size_t rasters;
    bool softFont;
    bool fill;  // the opaque rectangle is painted
  } cases[] = {
      {"inside", 100, false, 0, true, true},
      {"partly outside", 140, false, 1, false, true},
      {"wholly outside", 400, false, 0, false, false},
      {"wholly outside, no codes", 400, true, 0, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewCase(1);
    M().wFullBleed = 1;  // full bleed: the poster clip applies
    Open();
    AddGlyph(u'A', 16, 16, 0xFF, 0, -16);
    CObjRegion clip;
    const RECT rc{50, 0, 150, 600};
    ASSERT_TRUE(clip.SetRects(&rc, 0, nullptr));
    TextRun run(&font, c.empty ? u"" : u"A", {{c.x, 500}});
    run.e.pClip = &clip;
    RECT opaque{60, 400, 120, 520};
    CObjBrush black(&job);
    *black.GetLogBrush() = LOGBRUSH{0, 0x000000, 0};
    run.e.prcOpaque = &opaque;
    run.e.pBackBrush = &black;
    const std::string lines = Step([&] { pdl.EmitTextOut(1, &run.e); });
    const pcl5dec::Result r = Decoded();
    EXPECT_EQ(r.rasters.size(), c.rasters) << lines;
    EXPECT_EQ(r.fonts.size(), c.softFont ? 1u : 0u) << lines;
    if (c.rasters && !r.rasters.empty()) {
      EXPECT_EQ(r.rasters[0].encoding, -1) << "a monochrome raster";
      EXPECT_EQ(r.rasters[0].width, 10) << "cut to the clip";
    }
    if (!c.softFont && !c.rasters) {
      EXPECT_EQ(lines.find("TEXT"), std::string::npos) << lines;
    }
    EXPECT_EQ(lines.find("fill rectangle") != std::string::npos, c.fill)
        << "the opaque rectangle:\n" << lines;
  }
}

TEST_F(Pcl5eTextTest, BitmapFontRebuildsToTheGlyphBitmaps) {
  TtOption(1);
  Open();
  // A: 300 black dots in each of 10 equal rows; B: a 40000-byte character.
  AddGlyph(u'A', 300, 10, 0xFF, 2, -40);
  std::vector<BYTE> big(48 * 833);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<BYTE>((i * 7 + i / 48 * 13) | 0x81);
  AddGlyph(u'W', MakeGlyph(0, -833, 384, 833, big));
  TextRun run(&font, u"AWA");
  pdl.EmitTextOut(1, &run.e);
  pcl5dec::Result r = Decoded();
  ASSERT_EQ(r.fonts.size(), 1u);
  const pcl5dec::SoftFont& f = r.fonts[0];
  EXPECT_EQ(f.technology, 254);
  ASSERT_EQ(f.header.size(), 90u);
  ASSERT_EQ(f.chars.size(), 2u) << "A twice in the run is sent once";
  const pcl5dec::SoftChar& a = f.chars[0];
  EXPECT_EQ(a.charClass, 2);
  EXPECT_EQ(a.record.substr(16), Str({9, 0, 255, 0, 45})) << "one row used 9 more times: 0, 255, 0, 45";
  std::string rows;
  for (int i = 0; i < 10; ++i) rows += std::string(37, '\xFF') + '\xF0';
  EXPECT_EQ(a.bits, rows);
  const pcl5dec::SoftChar& w = f.chars[1];
  EXPECT_EQ(w.blocks, 2);
  EXPECT_EQ(w.bits, Str(big));
  EXPECT_EQ(pcl5doc::Count(job.output, "\x1B(s32767W"), 1u);
  const size_t second = job.output.find("\x1B(s7235W");
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(job.output.substr(second + 8, 2), Str({4, 1})) << "format 4, continuation 1";
  EXPECT_TRUE(font.desc.dwFlags & kBitmapSoftFont);
  // The page shows the glyphs where the run puts them.
  const std::vector<pcl5dec::PageBitmap> pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(Inked(pages[0], 100 + 2 + 150, 500 - 40 + 5));
}

// A glyph of 65000 bytes still goes in the bitmap soft font; one of 65001
// sends the run as raster images: one-bit rows, no palette.
TEST_F(Pcl5eTextTest, GlyphSizeDecidesSoftFontOrRaster) {
  const struct {
    DWORD w, h;
    bool softFont;
  } cases[] = {{520, 1000, true}, {8, 65001, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.w * c.h / 8);
    NewCase(1);
    Open();
    AddGlyph(u'X', c.w, c.h, 0x55, 0, 0);
    TextRun run(&font, u"X");
    const std::string lines = Step([&] { pdl.EmitTextOut(1, &run.e); });
    const pcl5dec::Result r = Decoded();
    EXPECT_EQ(r.fonts.size(), c.softFont ? 1u : 0u);
    ASSERT_EQ(r.rasters.size(), c.softFont ? 0u : 1u);
    if (!c.softFont) {
      EXPECT_EQ(r.rasters[0].encoding, -1);
      EXPECT_EQ(r.rasters[0].width, 8);
      EXPECT_EQ(lines.find("ESC*v6W"), std::string::npos) << lines;
    } else if (r.fonts.size() == 1 && r.fonts[0].chars.size() == 1) {
      EXPECT_EQ(r.fonts[0].chars[0].bits, std::string(65000, '\x55'));
    }
  }
}

// A description holding a device-font number without the device-font flag
// (the cache keeps no face name for it) still finds one cache entry: the
// characters go to the font whose header was sent.
TEST_F(Pcl5eTextTest, DeviceNumberWithoutTheFlagKeepsOneSoftFont) {
  TtOption(1);
  Open();
  font.desc.dwDeviceFace = 1;
  AddGlyph(u'A', 16, 16, 0xF0);
  TextRun run(&font, u"AA");
  pdl.EmitTextOut(1, &run.e);
  const pcl5dec::Result r = Decoded();
  ASSERT_EQ(r.fonts.size(), 1u);
  EXPECT_EQ(r.fonts[0].chars.size(), 1u);
}

// With option 2 a run with glyph indices goes as a TrueType soft font (the
// colour module would send a bitmap soft font): header, segments, the
// 8-entry GT directory, each glyph's bytes as the font file holds them,
// components with code 65535; a second run sends no header.
TEST_F(Pcl5eTextTest, TrueTypeFontRebuilds) {
  TtOption(2);
  Open();
  xltest::TtfFace face(&job.printerData, u"DejaVu Sans");
  ASSERT_TRUE(face.Ok());
  char16_t composite = 0;
  for (char16_t c : std::u16string(u"\u00C4\u00C5\u00C9\u00D1\u00D6\u00DC\u00E4\u00E9\u00F1"))
    if (!composite && !face.Components(face.Glyph(c)).empty()) composite = c;
  ASSERT_NE(composite, 0);
  const std::u16string text = std::u16string(u"Ab") + composite;
  xltest::TextRun run(face, text);
  run.ev.pTarget = &target;
  face.Font().GetFontInfo()->lWeight = 400;
  pdl.EmitTextOut(1, &run.ev);
  pcl5dec::Result r = Decoded();
  ASSERT_EQ(r.fonts.size(), 1u);
  const pcl5dec::SoftFont& f = r.fonts[0];
  EXPECT_EQ(f.technology, 1);
  EXPECT_TRUE(face.Font().GetFontInfo()->dwFlags & kTrueTypeSoftFont);
  const pcl5dec::FontSegment* gt = f.FindSegment(0x4754);
  ASSERT_NE(gt, nullptr);
  ASSERT_GE(gt->data.size(), 140u);
  EXPECT_EQ(gt->data.substr(4, 8), Str({0, 8, 0, 128, 0, 3, 0, 0}));
  ASSERT_EQ(f.tables.size(), 8u);
  EXPECT_EQ(f.tables[7].tag, "gdir");
  EXPECT_NE(f.FindSegment(0x4743), nullptr) << "GC";
  EXPECT_NE(f.FindSegment(0x5041), nullptr) << "PA";
  std::vector<const pcl5dec::SoftChar*> coded;
  for (const pcl5dec::SoftChar& c : f.chars)
    if (c.code != 65535) coded.push_back(&c);
  ASSERT_EQ(coded.size(), text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    EXPECT_EQ(coded[i]->glyphId, run.glyphs[i]);
    EXPECT_EQ(coded[i]->glyph, face.GlyphBytes(run.glyphs[i]));
  }
  for (WORD p : face.Components(face.Glyph(composite))) {
    bool found = false;
    for (const pcl5dec::SoftChar& c : f.chars)
      if (c.code == 65535 && c.glyphId == p) found = found || c.glyph == face.GlyphBytes(p);
    EXPECT_TRUE(found) << "component " << p;
  }
  const size_t before = f.chars.size();
  xltest::TextRun second(face, u"Abz");
  second.ev.pTarget = &target;
  pdl.EmitTextOut(1, &second.ev);
  r = Decoded();
  ASSERT_EQ(r.fonts.size(), 1u);
  EXPECT_EQ(r.fonts[0].chars.size(), before + 1);
  EXPECT_EQ(pcl5doc::Count(job.output, "\x1B)s"), 1u) << "one header";
}

TEST_F(Pcl5eTextTest, Substitution) {
  const struct {
    const char* name;
    std::u16string face, style;
    LONG weight;
    DWORD flags;
    BYTE charSet;
    std::vector<FontSubEntry> table;
    INT method;
    DWORD device;
    DWORD flagsAfter;  // of kSimBold | kSimItalic | kItalic
  } cases[] = {
      {"Arial Bold is looked up as Arial, moves to the bold member", u"Arial Bold", u"Bold", 700, kTrueType, 0,
       {SubEntry(u"Arial", 1)}, 3, 2, 0},
      {"never onto the last font", u"Gothic Sub", u"Regular", 700, kTrueType, 0, {SubEntry(u"Gothic Sub", 7)}, 3, 7,
       0},
      {"no italic members: simulated", u"Mono", u"Regular", 700, kTrueType | kItalic, 0, {SubEntry(u"Mono", 5)}, 3, 5,
       kSimBold | kSimItalic},
      {"number 0 never substitutes", u"Arial", u"Regular", 400, kTrueType, 0, {SubEntry(u"Arial", 0)}, 4, 0, 0},
      {"a Shift-JIS face takes part, without the member move", u"MS Gothic", u"Bold", 700, kTrueType, 128,
       {SubEntry(u"MS Gothic", 1)}, 3, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewCase(3);
    font.Names(c.face, c.style);
    font.desc.lWeight = c.weight;
    font.desc.dwFlags = c.flags;
    font.desc.bCharSet = c.charSet;
    Table(c.table);
    Open();
    TextRun run(&font, u"AB");
    EXPECT_EQ(pdl.ChooseTextMethod(&run.e), c.method);
    EXPECT_EQ(font.desc.dwDeviceFace, c.device);
    EXPECT_EQ(font.desc.dwFlags & (kSimBold | kSimItalic | kItalic), c.flagsAfter);
  }
  // A listed Shift-JIS face prints in its device font (Times' typeface).
  NewCase(3);
  font.Names(u"MS Mincho");
  font.desc.bCharSet = 128;
  Table({SubEntry(u"MS Mincho", 6)});
  Open();
  TextRun jis(&font, u"AB");
  const std::string lines = Step([&] { pdl.EmitTextOut(1, &jis.e); });
  EXPECT_NE(lines.find("ESC(s4101T"), std::string::npos) << lines;
  EXPECT_NE(lines.find("TEXT"), std::string::npos) << lines;
  // "VqBitPCL.fdf": device font 25 is selected with stroke weight 3 and style 4.
  NewCase(3);
  FontFile(u"VqBitPCL.fdf");
  Open();
  font.desc.dwFlags = kResident;
  font.desc.dwDeviceFace = 25;
  EXPECT_EQ(pdl.GetDeviceFontStrokeWeight(&font.desc), 3);
  EXPECT_EQ(pdl.GetDeviceFontStyle(&font.desc), 4);
}

TEST_F(Pcl5eTextTest, GlyphClipping) {
  const struct {
    const char* name;
    std::vector<POINT> at;
    size_t kept;
  } cases[] = {
      // Cell centres (20, 60), (110, 60), (210, 60) against 50..150: only the second.
      {"the 20 by 40 example", {{10, 80}, {100, 80}, {200, 80}}, 1},
      {"right + 1 kept, + 2 dropped", {{141, 80}, {142, 80}}, 1},
      {"negative x dropped", {{-5, 80}, {60, 80}}, 1},
      {"all outside", {{300, 80}, {10, 80}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewCase(3);
    Courier();
    Open();
    CObjRegion clip;
    const RECT rc{50, 0, 150, 100};
    ASSERT_TRUE(clip.SetRects(&rc, 0, nullptr));
    TextRun run(&font, std::u16string(c.at.size(), u'A'), c.at);
    run.e.pClip = &clip;
    run.e.rcBounds = RECT{0, 0, 400, 200};
    const std::string lines = Step([&] { pdl.EmitTextOut(1, &run.e); });
    const pcl5dec::Result r = Decoded();
    size_t chars = 0;
    for (const pcl5dec::Item& it : r.items) chars += it.kind == pcl5dec::Item::Kind::kText ? it.chars : 0;
    EXPECT_EQ(chars, c.kept) << lines;
  }
  // The clip rectangle is limited to the 5100 x 6600 page.
  NewCase(3);
  Courier();
  Open();
  CObjRegion clip;
  const RECT big{-10, -10, 6000, 7000};
  ASSERT_TRUE(clip.SetRects(&big, 0, nullptr));
  TextRun run(&font, u"A");
  run.e.pClip = &clip;
  RECT out{};
  ASSERT_EQ(pdl.GetTextClipRect(&run.e, &out), 1);
  EXPECT_EQ(out.left, 0);
  EXPECT_EQ(out.top, 0);
  EXPECT_EQ(out.right, 5100);
  EXPECT_EQ(out.bottom, 6600);
}

// A form feed in a single-byte resident font prints a space; a rotated
// resident run goes as labels filled with the current pattern (the grey
// brush's pattern: its FT and CF2 before the first label).
TEST_F(Pcl5eTextTest, FormFeedsAndLabelFill) {
  TtOption(3);
  Courier();
  Open();
  TextRun run(&font, u"A\fB");
  const std::string lines = Step([&] { pdl.EmitTextOut(1, &run.e); });
  EXPECT_EQ(lines.find("FF"), std::string::npos) << "no page end:\n" << lines;
  EXPECT_NE(job.output.find("A\x1B*p200X \x1B*p300XB"), std::string::npos)
      << pcl5test::Show(job.output.substr(job.output.size() - 40));

  font.desc.lEscapement = 300;
  font.desc.xform.eM11 = 0.866025f;
  font.desc.xform.eM12 = -0.5f;
  CObjBrush gray(&job);
  *gray.GetLogBrush() = LOGBRUSH{0, RGB(204, 204, 204), 0};
  TextRun rotated(&font, u"AB");
  rotated.e.pForeBrush = &gray;
  const std::string labels = Step([&] { pdl.EmitTextOut(1, &rotated.e); });
  const size_t ft = labels.find("FT22,");
  const size_t cf = labels.find("CF2");
  const size_t lb = labels.find("LB");
  ASSERT_NE(lb, std::string::npos) << labels;
  EXPECT_LT(ft, cf) << labels;
  EXPECT_LT(cf, lb) << labels;
}

}  // namespace
