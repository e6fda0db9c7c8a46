// The device-font hooks on a PDEV with a device-font file: the font count and
// metrics, glyph sets (the symbol-font rule), glyph and font extents,
// advance widths, the glyph form and the font escapes.
//
// Fonts are realised at 600 dpi with a transform of 0.1 pixel a font unit
// (12 points to the 1000-unit em) unless a case says otherwise: T(x, y) is
// then (1.6 x, 1.6 y) in 28.4 fixed point.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fdf/fdf_writer.h"
#include "framework/dev_fonts.h"
#include "pdev_test_support.h"
#include "platform/wingdi_print.h"
#include "platform/strings.h"

namespace {

using namespace rtest;

constexpr LONG kEm = 100;  // pixels: 12 points at 600 dpi

// EnableWith stops at the PDEV, which is enough for hooks that take a DHPDEV; OpenWith goes on to
// a surface for the hook that takes a SURFOBJ. Both write the font file and the model before
// enabling, because the PDEV's font list is filled from them. Realise then builds the FONTOBJ that
// GDI would pass to the hooks.
class DeviceFontHooksTest : public RenderPrinterTest {
 protected:
  // The model names one device-font file written from the description.
  CPrinter* EnableWith(const fdf::File& file, const std::u16string& name = u"VqFont.fdf") {
    EXPECT_TRUE(fdf::WriteFile(mdtest::HostOf(mdtest::DriverFolder()) / zv::Utf16ToUtf8(name), fdf::Build(file)));
    ModelOptions o;
    o.fontFiles = {name};
    WriteModel(BuildModel(o));
    // The DEVMODE is kept in the fixture, so its bytes outlive this helper.
    devmode = BuildDevMode(600, 600, DMORIENT_PORTRAIT, 0);
    return Enable(devmode);
  }
  SURFOBJ* OpenWith(const fdf::File& file, CPrinter** ppPrinter) {
    EXPECT_TRUE(fdf::WriteFile(mdtest::HostOf(mdtest::DriverFolder()) / "VqFont.fdf", fdf::Build(file)));
    ModelOptions o;
    o.fontFiles = {u"VqFont.fdf"};
    WriteModel(BuildModel(o));
    devmode = BuildDevMode(600, 600, DMORIENT_PORTRAIT, 0);
    return OpenDevice(devmode, ppPrinter);
  }

  // A realised font of a face with the driver's metrics (changed by the
  // case) and a transform of `scale` pixels a unit.
  std::shared_ptr<FONTOBJ> Realise(CPrinter* pPrinter, ULONG iFace, float scale = 0.1f,
                                   void (*change)(IFIMETRICS&) = nullptr, FLONG flType = FO_TYPE_DEVICE) {
    zv::engine::FontSpec spec;
    spec.iUniq = 7;
    spec.iFace = iFace;
    spec.flFontType = flType;
    // GDI numbers faces from 1 and the font list from 0, hence iFace - 1. For a face the list
    // lacks, the spec keeps its default metrics, and the case has to supply the ones it relies on.
    if (IFIMETRICS* pifi = pPrinter ? pPrinter->m_pDevFonts->GetIfiMetrics(iFace - 1) : nullptr)
      spec.metrics = *pifi;
    // The change comes after the copy, so a case overrides single fields and keeps the rest of the
    // driver's metrics.
    if (change) change(spec.metrics);
    spec.iXform = GX_SCALE;
    spec.xform = XFORML{scale, 0, 0, scale, 0, 0};
    return zv::engine::MakeFont(spec);
  }

  static DHPDEV Dh(CPrinter* p) { return reinterpret_cast<DHPDEV>(p); }

  std::vector<BYTE> devmode;
};

// Adds a fourth face (list index 3, iFace 4) with a second glyph set of its own. Its single run
// maps four characters from 0xF020 to handles 0 to 3, and the widths are indexed by those handles:
// handle 2 is 713 units wide.
fdf::File WithSymbolFont() {
  fdf::File file = fdf::DemoFile();
  fdf::GlyphSet symbols;
  symbols.runs = {fdf::Run{0xF020, {0, 1, 2, 3}}};
  file.glyphSets.push_back(symbols);
  fdf::Font symbol = fdf::TimesRoman();
  symbol.family = symbol.face = symbol.recordFace = symbol.postScriptName = u"Symbol";
  // 2 is SYMBOL_CHARSET, which marks the face as a symbol font.
  symbol.metrics.winCharSet = 2;
  symbol.glyphSet = 1;
  symbol.widths = {250, 333, 713, 500};
  file.fonts.push_back(symbol);
  return file;
}

std::u16string FaceOf(const IFIMETRICS* pifi) {
  return reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(pifi) + pifi->dpwszFaceName);
}

TEST_F(DeviceFontHooksTest, QueryFontCountsAndMetricsEveryOfferedFace) {
  CPrinter* p = EnableWith(fdf::DemoFile());
  ASSERT_NE(p, nullptr);
  // For face 0 the hook returns the number of faces in place of a pointer, so the result is
  // compared as an integer.
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(CNtKernel::DrvQueryFont(Dh(p), 0, 0, nullptr)), 3u);
  const char16_t* faces[] = {u"Courier", u"Helvetica", u"Times-Roman"};
  for (ULONG iFace = 1; iFace <= 3; ++iFace) {
    const IFIMETRICS* pifi = CNtKernel::DrvQueryFont(Dh(p), 0, iFace, nullptr);
    ASSERT_NE(pifi, nullptr) << iFace;
    EXPECT_EQ(FaceOf(pifi), faces[iFace - 1]);
  }
  EXPECT_EQ(CNtKernel::DrvQueryFont(Dh(p), 0, 4, nullptr), nullptr);
  EXPECT_EQ(CNtKernel::DrvQueryFont(nullptr, 0, 0, nullptr), nullptr);

  // GDI mode, and a PDF job: no device fonts.
  struct Case {
    const char* what;
    BYTE bPdl;
    bool bGdi;
  } cases[] = {{"GDI mode", 3, true}, {"PDF", 7, false}};
  for (const Case& c : cases) {
    // The setup is changed in the live PDEV through byte offsets, so the hooks have to consult it
    // at every call and not only when the PDEV is enabled.
    BYTE* pSetup = reinterpret_cast<BYTE*>(&p->m_setup);
    pSetup[193] = c.bPdl;
    if (c.bGdi) pSetup[48] |= 1;
    EXPECT_EQ(CNtKernel::DrvQueryFont(Dh(p), 0, 0, nullptr), nullptr) << c.what;
    EXPECT_EQ(CNtKernel::DrvQueryFont(Dh(p), 0, 1, nullptr), nullptr) << c.what;
    // The id starts at 5 so that the check for 0 proves the hook clears it even when it returns
    // null.
    ULONG_PTR id = 5;
    EXPECT_EQ(CNtKernel::DrvQueryFontTree(Dh(p), 0, 1, QFT_GLYPHSET, &id), nullptr) << c.what;
    EXPECT_EQ(id, 0u);
    // The GDI bit is cleared again so that the PDF case is refused for its own reason.
    pSetup[48] &= ~1;
  }
}

TEST_F(DeviceFontHooksTest, AFaceBeyondTheOfferedCountAnswersNull) {
  // The combined Asian file keeps its last (Japanese) face from PostScript:
  // three faces offered, the fourth is not, although the file has it.
  setup.bPdlId = 3;
  // The changed setup is stored before EnableWith; the check of GetPdlClass below confirms that
  // the PDEV picked it up.
  StoreSetup();
  CPrinter* p = EnableWith(fdf::CombinedAsianFile(), u"VQAGJP.fdf");
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->GetPdlClass(), 3);
  // Index 3 is the fourth face. It is present in the list, so the null answers for iFace 4 come
  // from the offered count and not from a missing font.
  ASSERT_NE(p->m_pDevFonts->GetIfiMetrics(3), nullptr);
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(CNtKernel::DrvQueryFont(Dh(p), 0, 0, nullptr)), 3u);
  EXPECT_EQ(CNtKernel::DrvQueryFont(Dh(p), 0, 4, nullptr), nullptr);
  EXPECT_EQ(CNtKernel::DrvQueryFontTree(Dh(p), 0, 4, QFT_GLYPHSET, nullptr), nullptr);
  EXPECT_NE(CNtKernel::DrvQueryFontTree(Dh(p), 0, 3, QFT_GLYPHSET, nullptr), nullptr);
}

TEST_F(DeviceFontHooksTest, SymbolFontsTakeTheFirstGlyphSetOutsideWordProcessorDocuments) {
  CPrinter* p = EnableWith(WithSymbolFont());
  ASSERT_NE(p, nullptr);
  const FD_GLYPHSET* pFirst = p->m_pDevFonts->GetGlyphSet(0);
  const FD_GLYPHSET* pOwn = p->m_pDevFonts->GetGlyphSet(3);
  // If both pointers were equal, the table below could not tell which set the hook chose.
  ASSERT_NE(pFirst, pOwn);
  // The rule depends on the end of the document name and on bit 3 of dw256. 0xFFF7 has every one
  // of the low 16 bits set except that one, and it gives the same answer as 0, so no other low bit
  // turns the rule on. The match covers ".doc" and ".DOC" but not ".Doc", and "report.doc.txt"
  // shows that an extension in the middle of the name does not count.
  struct Case {
    const char16_t* doc;
    DWORD dw256;
    ULONG iFace;
    const FD_GLYPHSET* expected;
  } cases[] = {
      {u"report.doc", 8, 4, pOwn},   {u"report.DOC", 8, 4, pOwn},     {u"notes.do", 8, 4, pOwn},
      {u"report.txt", 8, 4, pFirst}, {u"report.Doc", 8, 4, pFirst},   {u"report.doc.txt", 8, 4, pFirst},
      {u"report", 8, 4, pFirst},     {u"report.txt", 0, 4, pOwn},     {u"report.txt", 0xFFF7, 4, pOwn},
      {u"report.txt", 8, 3, pFirst /* Times-Roman's own set is the first */},
  };
  for (const Case& c : cases) {
    // One PDEV serves all cases, so the hook must look at the document name and this field on each
    // call.
    p->m_setup.dwUserLangID = c.dw256;
    zv::StrCopy(p->m_szDocName, kDocNameChars, std::u16string(c.doc));
    ULONG_PTR id = 9;
    EXPECT_EQ(CNtKernel::DrvQueryFontTree(Dh(p), 0, c.iFace, QFT_GLYPHSET, &id), c.expected)
        << zv::Utf16ToUtf8(c.doc) << " " << c.dw256;
    EXPECT_EQ(id, 0u);
  }
  EXPECT_EQ(CNtKernel::DrvQueryFontTree(Dh(p), 0, 4, 2, nullptr), nullptr);
  // Face numbers start at 1 here; 0 has a special meaning in DrvQueryFont only.
  EXPECT_EQ(CNtKernel::DrvQueryFontTree(Dh(p), 0, 0, QFT_GLYPHSET, nullptr), nullptr);
}

TEST_F(DeviceFontHooksTest, GlyphDataAdvancesFromTheWidthTable) {
  CPrinter* p = EnableWith(WithSymbolFont());
  ASSERT_NE(p, nullptr);
  // An average of 500 units gives 50 pixels, which differs from the width of every table entry
  // tested, so a fallback to the average is easy to recognise.
  auto helvetica = Realise(p, 2, 0.1f, [](IFIMETRICS& f) { f.fwdAveCharWidth = 500; });
  auto symbol = Realise(p, 4, 0.1f, [](IFIMETRICS& f) { f.fwdAveCharWidth = 500; });
  // Face 9 is not in the list, so Realise copies no metrics. The font box is set here because the
  // ink checks below expect 750 up and 250 down for this font too.
  auto beyond = Realise(p, 9, 0.1f, [](IFIMETRICS& f) {
    f.fwdAveCharWidth = 500;
    f.rclFontBox = RECTL{0, 750, 1000, -250};
  });
  // T(4096, 0) = 6554 (28.4); an advance is 6554 x w / 4096 rounded to a
  // whole pixel.
  struct Case {
    FONTOBJ* pfo;
    HGLYPH hg;
    FIX fxD;
  } cases[] = {
      {helvetica.get(), 'H', 72 * 16},   // 722 units
      {helvetica.get(), 'i', 22 * 16},   // 222 units
      {helvetica.get(), 0x7E, 58 * 16},  // the table's last entry: 584
      {helvetica.get(), 0x7F, 50 * 16},  // past the glyph set's handles: the average width
      {helvetica.get(), 100000, 50 * 16},
      {symbol.get(), 2, 71 * 16},        // 713, the symbol font's own table
      {symbol.get(), 'H', 50 * 16},      // past its four handles
      {beyond.get(), 'H', 50 * 16},      // a face the list does not offer
  };
  for (const Case& c : cases) {
    GLYPHDATA gd{};
    gd.rclInk = RECTL{1, 2, 3, 4};
    // The return value is the size of the glyph's bitmap data; 0 means that the driver supplies
    // metrics only.
    EXPECT_EQ(CNtKernel::DrvQueryFontData(Dh(p), c.pfo, QFD_GLYPHANDBITMAP, c.hg, &gd, nullptr, 0), 0);
    EXPECT_EQ(gd.fxD, c.fxD) << c.hg;
    EXPECT_EQ(gd.fxAB, c.fxD);
    EXPECT_EQ(gd.fxA, 0);
    // ptqD carries the same advance with 32 more fraction bits: the 28.4 value sits in the upper
    // half and the lower half is zero.
    EXPECT_EQ(gd.ptqD.x, static_cast<LONGLONG>(c.fxD) << 32);
    EXPECT_EQ(gd.ptqD.y, 0);
    EXPECT_EQ(gd.hg, c.hg);
    EXPECT_EQ(gd.fxInkTop, 75 * 16);       // 750 units up
    EXPECT_EQ(gd.fxInkBottom, -25 * 16);   // 250 units down
    EXPECT_EQ(gd.rclInk.left, 1);          // not written
  }
  // No glyph data: nothing to write.
  EXPECT_EQ(CNtKernel::DrvQueryFontData(Dh(p), helvetica.get(), QFD_GLYPHANDBITMAP, 'H', nullptr, nullptr, 0), 0);
}

TEST_F(DeviceFontHooksTest, ShiftJisFontsHaveTheirOwnAdvances) {
  CPrinter* p = EnableWith(fdf::DemoFile());
  ASSERT_NE(p, nullptr);
  auto gothic = Realise(p, 1, 0.1f, [](IFIMETRICS& f) {
    // 128 is SHIFTJIS_CHARSET. The average is set to 450 so that the two hooks give different
    // results for narrow glyphs: the fixed 500 units makes 50 pixels, the average makes 45.
    f.jWinCharSet = 128;
    f.fwdAveCharWidth = 450;
    f.fwdMaxCharInc = 1000;
  });
  struct Case {
    // 0xFF and 0x100 lie on either side of the limit between narrow and wide glyphs.
    HGLYPH hg;
    FIX data;   // DrvQueryFontData: 500 below 256, 1000 from there on
    USHORT aw;  // DrvQueryAdvanceWidths: the average width, the largest
  } cases[] = {{0x41, 50 * 16, 45 * 16}, {0xFF, 50 * 16, 45 * 16}, {0x100, 100 * 16, 100 * 16}};
  for (const Case& c : cases) {
    GLYPHDATA gd{};
    EXPECT_EQ(CNtKernel::DrvQueryFontData(Dh(p), gothic.get(), QFD_GLYPHANDBITMAP, c.hg, &gd, nullptr, 0), 0);
    EXPECT_EQ(gd.fxD, c.data) << c.hg;
    HGLYPH hg = c.hg;
    USHORT w = 0;
    EXPECT_TRUE(CNtKernel::DrvQueryAdvanceWidths(Dh(p), gothic.get(), QAW_GETWIDTHS, &hg, &w, 1));
    EXPECT_EQ(w, c.aw) << c.hg;
  }
}

TEST_F(DeviceFontHooksTest, AdvanceWidthsByModeAndTable) {
  CPrinter* p = EnableWith(fdf::DemoFile());
  ASSERT_NE(p, nullptr);
  auto helvetica = Realise(p, 2, 0.1f, [](IFIMETRICS& f) { f.fwdAveCharWidth = 500; });
  // The last two handles lie past the width table. The one near the top of the 32-bit range must
  // also fall back to the average width and not become an index.
  HGLYPH glyphs[] = {'H', 'i', 0x7F, 0xFFFFFFF0u};
  USHORT widths[4] = {1, 1, 1, 1};
  EXPECT_TRUE(CNtKernel::DrvQueryAdvanceWidths(Dh(p), helvetica.get(), QAW_GETEASYWIDTHS, glyphs, widths, 4));
  const USHORT expected[] = {72 * 16, 22 * 16, 50 * 16, 50 * 16};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(widths[i], expected[i]) << i;
  // Twice the size: 1444 units of 0.2 pixel.
  auto big = Realise(p, 2, 0.2f);
  EXPECT_TRUE(CNtKernel::DrvQueryAdvanceWidths(Dh(p), big.get(), QAW_GETWIDTHS, glyphs, widths, 1));
  // 722 units at 0.2 pixel are 144.4 pixels, rounded to 144.
  EXPECT_EQ(widths[0], 144 * 16);

  // A mode other than the two width modes is refused, whereas a request for zero glyphs succeeds.
  EXPECT_FALSE(CNtKernel::DrvQueryAdvanceWidths(Dh(p), helvetica.get(), 2, glyphs, widths, 4));
  EXPECT_TRUE(CNtKernel::DrvQueryAdvanceWidths(Dh(p), helvetica.get(), QAW_GETWIDTHS, glyphs, widths, 0));
}

TEST_F(DeviceFontHooksTest, MaxExtentsFollowTheMetrics) {
  CPrinter* p = EnableWith(fdf::DemoFile());
  ASSERT_NE(p, nullptr);
  // With a largest advance of 1000 units, cxMax equals the em in pixels: 100, 109 and 250 at the
  // three scales.
  auto maxInc1000 = [](IFIMETRICS& f) { f.fwdMaxCharInc = 1000; };
  // The leadings are in 28.4 fixed point, while cxMax and lD are whole pixels. Points become
  // pixels at 600 / 72 each: 2 points are 16.7, rounded to 17, and 4 points are 33.3, rounded to
  // 33.
  struct Case {
    const char* what;
    ULONG iFace;
    float scale;
    void (*change)(IFIMETRICS&);
    LONG extLeading;  // lNonLinearExtLeading
    LONG intLeading;  // lNonLinearIntLeading (0x5A5A5A5A: left alone)
    ULONG cxMax;
    LONG lD;
  } cases[] = {
      // Swiss (bit 5) at 12 points: 2 points = 17 pixels.
      {"Helvetica 12 pt", 2, 0.1f, maxInc1000, 17 * 16, 0x5A5A5A5A, 100, 0},
      // Swiss at 13 points (an em of 109 pixels): 3 points = 25 pixels.
      {"Helvetica 13 pt", 2, 0.109f, maxInc1000, 25 * 16, 0x5A5A5A5A, 109, 0},
      // Swiss at 30 points: 4 points = 33 pixels.
      {"Helvetica 30 pt", 2, 0.25f, maxInc1000, 33 * 16, 0x5A5A5A5A, 250, 0},
      // Roman (bit 4): 2 points at any size.
      {"Times 30 pt", 3, 0.25f, maxInc1000, 17 * 16, 0x5A5A5A5A, 250, 0},
      // Neither: 30 x 196 / 1000 = 6 points = 50 pixels.
      {"plain 30 pt", 3, 0.25f,
       [](IFIMETRICS& f) {
         // 0x02 is variable pitch with no family bits, so neither the Swiss nor the Roman rule
         // applies.
         f.jWinPitchAndFamily = 0x02;
         f.fwdMaxCharInc = 1000;
       },
       50 * 16, 0x5A5A5A5A, 250, 0},
      // A taller font box: 100 units of internal leading, 10 pixels.
      {"tall box", 2, 0.1f,
       [](IFIMETRICS& f) {
         // The box is now 850 + 250 = 1100 units high against an em of 1000. The 10 pixels of
         // internal leading are taken off the external leading: 17 - 10 = 7.
         f.rclFontBox.top = 850;
         f.fwdMaxCharInc = 1000;
       },
       7 * 16, 0x5A5A5A5A, 100, 0},
      // Fixed pitch: no leadings, lD the largest advance.
      {"Courier", 1, 0.1f, nullptr, 0, 0, 60, 60},
  };
  for (const Case& c : cases) {
    auto font = Realise(p, c.iFace, c.scale, c.change);
    FD_DEVICEMETRICS dm;
    // The fill pattern shows which fields the hook leaves alone: an untouched 32-bit field still
    // reads 0x5A5A5A5A.
    std::memset(&dm, 0x5A, sizeof dm);
    // On success the hook returns the structure's size in bytes, the same number it gives when
    // asked for the size alone.
    ASSERT_EQ(CNtKernel::DrvQueryFontData(Dh(p), font.get(), QFD_MAXEXTENTS, 0, nullptr, &dm, sizeof dm), 124)
        << c.what;
    EXPECT_EQ(dm.flRealizedType, 0u) << c.what;
    EXPECT_FLOAT_EQ(dm.pteBase.x, 1.0f) << c.what;
    EXPECT_FLOAT_EQ(dm.pteBase.y, 0.0f) << c.what;
    EXPECT_FLOAT_EQ(dm.pteSide.x, 0.0f) << c.what;
    // Device y grows downwards, so the unit vector towards the ascender is (0, -1) for unrotated
    // text.
    EXPECT_FLOAT_EQ(dm.pteSide.y, -1.0f) << c.what;
    EXPECT_EQ(dm.lNonLinearExtLeading, c.extLeading) << c.what;
    EXPECT_EQ(dm.lNonLinearIntLeading, c.intLeading) << c.what;
    EXPECT_EQ(dm.cxMax, c.cxMax) << c.what;
    EXPECT_EQ(dm.lD, c.lD) << c.what;
    EXPECT_EQ(dm.cyMax, 0x5A5A5A5Au) << c.what;  // not named: left as passed
  }
  // The vertical extents of Helvetica at 12 points.
  auto font = Realise(p, 2);
  FD_DEVICEMETRICS dm{};
  ASSERT_EQ(CNtKernel::DrvQueryFontData(Dh(p), font.get(), QFD_MAXEXTENTS, 0, nullptr, &dm, sizeof dm), 124);
  EXPECT_EQ(dm.fxMaxAscender, 75 * 16);
  // The descender is a positive distance below the baseline, although the font box stores its
  // bottom as -250.
  EXPECT_EQ(dm.fxMaxDescender, 25 * 16);
  EXPECT_EQ(dm.ptlUnderline1.x, 0);
  // Lines are in whole pixels, unlike the 28.4 extents above: 100 units x 0.1 = 10. Positive y is
  // below the baseline, so the underline is positive and the strikeout negative.
  EXPECT_EQ(dm.ptlUnderline1.y, 10);    // T(0, 100)
  EXPECT_EQ(dm.ptlStrikeOut.y, -25);    // T(0, -250)
  EXPECT_EQ(dm.ptlULThickness.y, 5);    // T(0, 50)
  EXPECT_EQ(dm.ptlSOThickness.y, 5);

  // The size alone, errors.
  EXPECT_EQ(CNtKernel::DrvQueryFontData(Dh(p), font.get(), QFD_MAXEXTENTS, 0, nullptr, nullptr, 0), 124);
  // One byte less than the structure needs is an error, not a partial fill.
  EXPECT_EQ(CNtKernel::DrvQueryFontData(Dh(p), font.get(), QFD_MAXEXTENTS, 0, nullptr, &dm, 123),
            static_cast<LONG>(FD_ERROR));
  EXPECT_EQ(CNtKernel::DrvQueryFontData(Dh(p), font.get(), 2, 0, nullptr, &dm, sizeof dm), static_cast<LONG>(FD_ERROR));
  // This FONTOBJ does not come from MakeFont, so there is no transform to scale the metrics with.
  FONTOBJ unknown{};  // no transform
  EXPECT_EQ(CNtKernel::DrvQueryFontData(Dh(p), &unknown, QFD_MAXEXTENTS, 0, nullptr, &dm, sizeof dm),
            static_cast<LONG>(FD_ERROR));
  (void)kEm;
}

TEST_F(DeviceFontHooksTest, GlyphModeWithoutAPdevIsGlyphBits) {
  EXPECT_EQ(CNtKernel::DrvGetGlyphMode(nullptr, nullptr), static_cast<ULONG>(FO_GLYPHBITS));
}

TEST_F(DeviceFontHooksTest, FontEscapes) {
  CPrinter* p = nullptr;
  // DrvFontManagement receives a surface and no DHPDEV, so this test needs an opened device.
  SURFOBJ* pso = OpenWith(fdf::DemoFile(), &p);
  ASSERT_NE(pso, nullptr);
  auto times = Realise(p, 3);

  // QUERYESCSUPPORT
  struct Query {
    // 8, 256, 513 and 514 are QUERYESCSUPPORT, GETEXTENDEDTEXTMETRICS, GETFACENAME and
    // DOWNLOADFACE, the escapes exercised in this test. The other numbers must be answered with 0.
    ULONG iAsked;
    ULONG expected;
  } queries[] = {{8, 1}, {256, 1}, {513, 1}, {514, 1}, {515, 0}, {257, 0}, {4118, 0}};
  for (const Query& q : queries)
    EXPECT_EQ(CNtKernel::DrvFontManagement(pso, nullptr, QUERYESCSUPPORT, 4, const_cast<ULONG*>(&q.iAsked), 0,
                                           nullptr),
              q.expected)
        << q.iAsked;
  // Two bytes hold the 16-bit form; fewer hold no number. Nothing is read
  // past the input.
  auto wShort = std::make_unique<WORD[]>(1);
  // The heap block is exactly two bytes long, so a memory checker would catch a four-byte read.
  wShort[0] = 514;
  EXPECT_EQ(CNtKernel::DrvFontManagement(pso, nullptr, QUERYESCSUPPORT, 2, wShort.get(), 0, nullptr), 1u);
  wShort[0] = 515;
  EXPECT_EQ(CNtKernel::DrvFontManagement(pso, nullptr, QUERYESCSUPPORT, 2, wShort.get(), 0, nullptr), 0u);
  EXPECT_EQ(CNtKernel::DrvFontManagement(pso, nullptr, QUERYESCSUPPORT, 1, wShort.get(), 0, nullptr), 0u);
  EXPECT_EQ(CNtKernel::DrvFontManagement(pso, nullptr, QUERYESCSUPPORT, 4, nullptr, 0, nullptr), 0u);

  // GETEXTENDEDTEXTMETRICS from Times-Roman's metrics.
  EXTTEXTMETRIC etm{};
  // 51 bytes is one short of the structure, and the next call has no font to take metrics from;
  // both answer 0.
  EXPECT_EQ(CNtKernel::DrvFontManagement(pso, times.get(), GETEXTENDEDTEXTMETRICS, 0, nullptr, 51, &etm), 0u);
  EXPECT_EQ(CNtKernel::DrvFontManagement(pso, nullptr, GETEXTENDEDTEXTMETRICS, 0, nullptr, 52, &etm), 0u);
  ASSERT_EQ(CNtKernel::DrvFontManagement(pso, times.get(), GETEXTENDEDTEXTMETRICS, 0, nullptr, 52, &etm), 1u);
  // The point size is in twentieths of a point: 12 x 20 = 240. The double underline is derived
  // from the single one at offset -100 and width 50: its upper line is at half the offset, -50,
  // its lower line at -100, and each is half as wide, 25.
  const SHORT expected[26] = {52,  240, 0,   1000, 0,  1000, 1000, 700, 500, 750, -250, 0, 0,
                              0,   0,   0,   -100, 50, -50,  -100, 25,  25,  250, 50,   0, 0};
  SHORT got[26];
  // The structure is 26 SHORTs, so a flat copy lets the loop report a mismatch by field number.
  std::memcpy(got, &etm, sizeof got);
  for (int i = 0; i < 26; ++i) EXPECT_EQ(got[i], expected[i]) << "field " << i;

  // GETFACENAME
  char name[80];
  std::memset(name, 'x', sizeof name);
  ASSERT_EQ(CNtKernel::DrvFontManagement(pso, times.get(), GETFACENAME, 0, nullptr, sizeof name, name), 1u);
  EXPECT_STREQ(name, "Times-Roman");
  // The name and its null take 12 bytes, yet the last byte of the buffer is zero too and no longer
  // the 'x' put there.
  EXPECT_EQ(name[79], 0);
  char shortName[12];
  std::memset(shortName, 'x', sizeof shortName);
  // The stated size is 10, less than the real buffer: nine characters and a null fit, and the byte
  // after them must stay 'x'.
  ASSERT_EQ(CNtKernel::DrvFontManagement(pso, times.get(), GETFACENAME, 0, nullptr, 10, shortName), 1u);
  EXPECT_STREQ(shortName, "Times-Rom");
  EXPECT_EQ(shortName[10], 'x');
  // With no room or no buffer the escape still reports success.
  EXPECT_EQ(CNtKernel::DrvFontManagement(pso, times.get(), GETFACENAME, 0, nullptr, 0, name), 1u);
  EXPECT_EQ(CNtKernel::DrvFontManagement(pso, times.get(), GETFACENAME, 0, nullptr, 10, nullptr), 1u);

  // DOWNLOADFACE: nothing to send for a device font; no PDEV, 0.
  EXPECT_EQ(CNtKernel::DrvFontManagement(pso, times.get(), DOWNLOADFACE, 0, nullptr, 0, nullptr), 1u);
  EXPECT_EQ(CNtKernel::DrvFontManagement(nullptr, times.get(), DOWNLOADFACE, 0, nullptr, 0, nullptr), 0u);
  EXPECT_EQ(CNtKernel::DrvFontManagement(pso, times.get(), 515, 0, nullptr, 0, nullptr), 0u);
}

// The composed name is the family, an "S", the style, then Bold or Reg, Italic or Reg, and ".0.0".
// Weight and slant come from the metrics or from GDI's simulation flags. A PostScript font gives
// its face name unchanged, unless it is also OpenType. Letters, digits and '@' are kept. The
// replaced characters agree with 64 plus the remainder of the code divided by 27: a space, 32,
// leaves 5 and becomes 'E'. U+0141 turns into 'A', its low byte 0x41.
TEST(PostScriptFontName, FromTheFontsNamesAndStyle) {
  struct Case {
    const char* what;
    FLONG flType;
    std::u16string family, style, face;
    USHORT weight, selection;
    const char* expected;
  } cases[] = {
      {"a regular face", FO_TYPE_TRUETYPE, u"Sans", u"Regular", u"Sans Regular", 400, 0,
       "SansSRegular.Reg.Reg.0.0"},
      {"weight above 400", FO_TYPE_TRUETYPE, u"Sans", u"Bold", u"Sans Bold", 700, 0, "SansSBold.Bold.Reg.0.0"},
      {"simulated bold and italic", FO_TYPE_TRUETYPE | FO_SIM_BOLD | FO_SIM_ITALIC, u"Sans", u"Regular", u"x", 400,
       0, "SansSRegular.Bold.Italic.0.0"},
      {"italic selection", FO_TYPE_TRUETYPE, u"Serif", u"Italic", u"x", 400, FM_SEL_ITALIC,
       "SerifSItalic.Reg.Italic.0.0"},
      // Space 32 -> 64 + 5, '-' 45 -> 64 + 18, '_' 95 -> 64 + 14, '@' kept.
      {"other characters", FO_TYPE_TRUETYPE, u"Zv Sans-X_@9", u"Regular", u"x", 400, 0,
       "ZvESansRXN@9SRegular.Reg.Reg.0.0"},
      {"PostScript font", FO_TYPE_TRUETYPE | FO_POSTSCRIPT, u"Sans", u"Regular", u"Zv-Sans Regular", 400, 0,
       "Zv-Sans Regular"},
      {"OpenType PostScript font", FO_POSTSCRIPT | FO_TYPE_OPENTYPE, u"Sans", u"Regular", u"Zv-Sans", 400, 0,
       "SansSRegular.Reg.Reg.0.0"},
      {"wide names become narrow", FO_TYPE_TRUETYPE, u"S\u0141", u"R", u"x", 400, 0, "SASR.Reg.Reg.0.0"},
  };
  for (const Case& c : cases) {
    zv::engine::FontSpec spec;
    spec.flFontType = c.flType;
    spec.familyName = c.family;
    spec.styleName = c.style;
    spec.faceName = c.face;
    spec.metrics.usWinWeight = c.weight;
    spec.metrics.fsSelection = c.selection;
    auto font = zv::engine::MakeFont(spec);
    char name[kPsFontNameBytes];
    // Filling the buffer first means a missing terminator would show up as trailing 'x'
    // characters.
    std::memset(name, 'x', sizeof name);
    // No PDEV is passed, so the name has to come from the font alone.
    CNtKernel::GetPSFontName(nullptr, name, font.get());
    EXPECT_STREQ(name, c.expected) << c.what;
  }
  // Long names are cut to the buffers: the style to 39 characters, the whole
  // to 79.
  zv::engine::FontSpec spec;
  spec.familyName = std::u16string(30, u'F');
  spec.styleName = std::u16string(60, u'S');
  auto font = zv::engine::MakeFont(spec);
  char name[kPsFontNameBytes];
  CNtKernel::GetPSFontName(nullptr, name, font.get());
  // 30 + 1 + 39 + 9 characters make exactly 79, so the cut falls just before the closing "0.0".
  const std::string expected = std::string(30, 'F') + "S" + std::string(39, 'S') + ".Reg.Reg.";
  EXPECT_EQ(std::string(name), expected.substr(0, 79));
}

}  // namespace
