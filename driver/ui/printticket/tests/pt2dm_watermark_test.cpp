// The watermark readers: the watermark Feature with its cover Feature, the
// page selection, the text and picture parameters and the two origin
// readers, read through the dispatchers into the watermark block. Block
// fields are checked at their offsets.
//
// The origin readers measure the text with the platform's fonts. The tests
// use "Courier New", which the platform serves with Liberation Mono, at 72
// points (960 units a line); the width of the text is measured here
// independently with FreeType, and the expected positions follow from the
// conversion of a distance from the printable edge into a percentage of the
// printable size from the page centre.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "pt2dm_walk_rig.h"

using namespace ptrig;

namespace {

// The watermark block
constexpr size_t kPageSel = 16, kEnabled = 20, kPageList = 104, kOnCover = 148, kText = 156, kFontName = 236,
                 kColour = 276, kStyle = 280, kSize = 284, kPosX = 286, kPosY = 288, kAngle = 290, kCount = 292,
                 kCountSize = 294, kBitmap = 298, kPath = 300, kBitmapColour = 820, kScale = 824, kAutoFit = 828,
                 kOpacity = 832;

std::u16string WideAt(const BYTE* p, size_t offset, size_t cch) {
  std::u16string s;
  for (size_t i = 0; i < cch; ++i) {
    const char16_t c = At<char16_t>(p, offset + 2 * i);
    if (!c) break;
    s += c;
  }
  return s;
}
std::string BytesAt(const BYTE* p, size_t offset, size_t cb) {
  std::string s;
  for (size_t i = 0; i < cb && p[offset + i]; ++i) s += static_cast<char>(p[offset + i]);
  return s;
}

// The advance of a character of the family's regular face, in units of a
// 960-unit em, as FreeType reads it from the font file that fontconfig
// names for the family.
double AdvanceAt960(const char* family, char32_t ch) {
  double advance = -1;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  if (!pattern) return advance;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* file = nullptr;
  FT_Library lib = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && FT_Init_FreeType(&lib) == 0) {
    FT_Face face = nullptr;
    if (FT_New_Face(lib, reinterpret_cast<const char*>(file), 0, &face) == 0) {
      FT_Fixed units = 0;
      const FT_UInt glyph = FT_Get_Char_Index(face, ch);
      if (glyph && FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &units) == 0)
        advance = static_cast<double>(units) * 960.0 / face->units_per_EM;
      FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
  }
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return advance;
}

class WatermarkTest : public WalkRig {
 protected:
  DWORD block = 0;
  void SetUp() override {
    WalkRig::SetUp();
    AddA4();
    block = AddBlock(kBlockIdWatermark, kWatermarkBlockSize);
    ASSERT_NO_FATAL_FAILURE(Build());
    Main()->Paper.wDestPaperSizeIdx = 0;
  }
  // An A4 record: 2100 x 2970 tenths of a millimetre, 4.2 mm margins.
  void AddA4() {
    const size_t at = image.Add(MD_SECTION_MEDIA_SIZE, 0, MD_MEDIA_SIZE_SIZE);
    image.Put<WORD>(at + 16, DMPAPER_A4);
    image.Put<WORD>(at + 24, 2100);
    image.Put<WORD>(at + 26, 2970);
    image.Put<WORD>(at + 28, 42);
    image.Put<WORD>(at + 30, 42);
  }
  BYTE* W() { return BlockAt<BYTE>(block); }

  // The text parameters of a text watermark of "MMMM" in Courier New 72.
  static std::string TextParameters(bool withStyle = true) {
    return Param("psk:PageWatermarkTextFontSize", "72", "xsd:integer") + Param("psk:PageWatermarkTextText", "MMMM") +
           Param("ns0000:PageWatermarkTextFontName", "Courier New") +
           (withStyle ? Param("ns0000:PageWatermarkTextFontStyle", "Regular") : "");
  }
  static std::string A4() { return Feature("psk:PageMediaSize", "psk:ISOA4"); }
};

TEST_F(WatermarkTest, WatermarkFeature) {
  const std::string coverOn = Feature("ns0000:PrintOnCover", "psk:On");
  struct Case {
    const char* what;
    std::string feature;
    INT enabled;
    BYTE bitmap;
    INT cover;  // from enabled 7, bitmap 1, cover 5
  } const cases[] = {
      {"text", Feature("psk:PageWatermark", "psk:Text", "", coverOn), 1, 0, 1},
      {"picture", Feature("psk:PageWatermark", "psk:BitmapGraphic"), 1, 1, 5},
      {"none", Feature("psk:PageWatermark", "psk:None", "", coverOn), 0, 1, 1},
      {"vector graphic", Feature("psk:PageWatermark", "psk:VectorGraphic"), 0, 1, 5},
      {"private option", Feature("psk:PageWatermark", "ns0000:Text", "", coverOn), 7, 1, 1},
      {"no option", "<psf:Feature name='psk:PageWatermark'>" + coverOn + "</psf:Feature>", 0, 1, 5},
      {"cover off", Feature("psk:PageWatermark", "psk:Text", "", Feature("ns0000:PrintOnCover", "psk:Off")), 1, 0, 0},
      {"cover private option",
       Feature("psk:PageWatermark", "psk:Text", "", Feature("ns0000:PrintOnCover", "ns0000:On")), 1, 0, 5},
      {"cover of keywords is not read", Feature("psk:PageWatermark", "psk:Text", "", Feature("psk:PrintOnCover", "psk:On")),
       1, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutAt<INT>(W(), kEnabled, 7);
    W()[kBitmap] = 1;
    PutAt<INT>(W(), kOnCover, 5);
    ASSERT_NO_FATAL_FAILURE(Walk(c.feature));
    EXPECT_EQ(At<INT>(W(), kEnabled), c.enabled);
    EXPECT_EQ(W()[kBitmap], c.bitmap);
    EXPECT_EQ(At<INT>(W(), kOnCover), c.cover);
  }
}

TEST_F(WatermarkTest, PageSelection) {
  struct Case {
    const char* option;
    INT selection;  // from 9
  } const cases[] = {{"ns0000:AllPages", 0},      {"ns0000:FirstPageOnly", 1}, {"ns0000:ExceptFirstPage", 2},
                     {"ns0000:OnlyOnSpecifiedPages", 3}, {"ns0000:EveryOtherPage", 9}, {"psk:AllPages", 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    PutAt<INT>(W(), kPageSel, 9);
    std::memcpy(W() + kPageList, "1,3-5", 6);
    ASSERT_NO_FATAL_FAILURE(Walk(Feature("ns0000:PageWatermarkPageSelection", c.option)));
    EXPECT_EQ(At<INT>(W(), kPageSel), c.selection);
    EXPECT_EQ(BytesAt(W(), kPageList, 40), "1,3-5");  // the page list is the snapshot's
  }
}

TEST_F(WatermarkTest, ValueParameters) {
  const std::string fifty = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwx";  // 50 characters
  const std::string longPath = "C:\\" + std::string(300, 'p');
  enum Kind { kDword, kShort, kByte, kWide, kAnsi };
  struct Case {
    const char* name;
    std::string value;
    Kind kind;
    size_t offset;
    int64_t number;    // numbers, from 0x55 (and 0x55 bytes)
    std::string text;  // texts, from "old"
  } const cases[] = {
      {"psk:PageWatermarkTextColor", "#FF112233", kDword, kColour, 0x00332211, ""},
      {"psk:PageWatermarkTextColor", "#112233", kDword, kColour, 0x00332211, ""},
      {"psk:PageWatermarkTextColor", "#80ff8040", kDword, kColour, 0x004080FF, ""},
      {"psk:PageWatermarkTextColor", "#", kDword, kColour, 0, ""},
      {"psk:PageWatermarkTextColor", "#zz", kDword, kColour, 0, ""},
      {"psk:PageWatermarkTextColor", "#1FF112233", kDword, kColour, 0x55, ""},  // past 32 bits
      {"psk:PageWatermarkTransparency", "30", kDword, kOpacity, 70, ""},
      {"psk:PageWatermarkTransparency", "0", kDword, kOpacity, 100, ""},
      {"psk:PageWatermarkTransparency", "100", kDword, kOpacity, 0, ""},
      {"psk:PageWatermarkTransparency", "130", kDword, kOpacity, 0x55, ""},  // the block keeps its opacity
      {"psk:PageWatermarkTransparency", "-5", kDword, kOpacity, 0x55, ""},
      {"psk:PageWatermarkTextFontSize", "48.9", kShort, kSize, 48, ""},
      {"psk:PageWatermarkTextFontSize", "70000", kShort, kSize, 0x55, ""},
      {"psk:PageWatermarkTextAngle", "-45.5", kShort, kAngle, -45, ""},
      {"ns0000:PageWatermarkTextCount", "3", kShort, kCount, 3, ""},
      {"ns0000:PageWatermarkTextCountSize", "12.5", kShort, kCountSize, 12, ""},
      {"ns0000:PageWatermarkTextFontStyle", "Italic", kDword, kStyle, 2, ""},
      {"ns0000:PageWatermarkTextFontStyle", "Bold", kDword, kStyle, 4, ""},
      {"ns0000:PageWatermarkTextFontStyle", "BoldItalic", kDword, kStyle, 6, ""},
      {"ns0000:PageWatermarkTextFontStyle", "bold", kDword, kStyle, 0, ""},
      {"ns0000:PageWatermarkTextFontStyle", "Regular", kDword, kStyle, 0, ""},
      {"ns0000:PageWatermarkBitmapColor", "Black", kDword, kBitmapColour, 0, ""},
      {"ns0000:PageWatermarkBitmapColor", "Color", kDword, kBitmapColour, 1, ""},
      {"ns0000:PageWatermarkBitmapColor", "black", kDword, kBitmapColour, 1, ""},
      {"ns0000:PageWatermarkScaleOption", "AutoFit", kByte, kAutoFit, 1, ""},
      {"ns0000:PageWatermarkScaleOption", "Manual", kByte, kAutoFit, 0, ""},
      {"ns0000:PageWatermarkBitmapScaleValue", "150", kDword, kScale, 150, ""},
      {"ns0000:PageWatermarkBitmapScaleValue", "99999999999", kDword, kScale, 0x55, ""},
      {"psk:PageWatermarkTextText", "CONFIDENTIAL", kWide, kText, 0, "CONFIDENTIAL"},
      {"psk:PageWatermarkTextText", fifty, kWide, kText, 0, fifty.substr(0, 39)},
      {"ns0000:PageWatermarkTextFontName", "Courier New", kAnsi, kFontName, 0, "Courier New"},
      {"ns0000:PageWatermarkTextFontName", fifty, kAnsi, kFontName, 0, fifty.substr(0, 39)},
      {"ns0000:PageWatermarkBitmapFilePath", "C:\\pictures\\logo.bmp", kWide, kPath, 0, "C:\\pictures\\logo.bmp"},
      {"ns0000:PageWatermarkBitmapFilePath", longPath, kWide, kPath, 0, longPath.substr(0, 259)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.value.substr(0, 20));
    // Everything from the colour to the end of the block is 0x55 ...
    std::memset(W() + kColour, 0x55, kWatermarkBlockSize - kColour);
    // ... but the texts, which read "old".
    std::memset(W() + kText, 0, 80);
    std::memcpy(W() + kText, u"old", 6);
    std::memset(W() + kFontName, 0, 40);
    std::memcpy(W() + kFontName, "old", 3);
    std::memset(W() + kPath, 0, 520);
    std::memcpy(W() + kPath, u"old", 6);
    PutAt<INT>(W(), kOpacity, 0x55);
    PutAt<INT>(W(), kColour, 0x55);
    PutAt<DWORD>(W(), kStyle, 0x55);
    PutAt<INT>(W(), kBitmapColour, 0x55);
    PutAt<INT>(W(), kScale, 0x55);
    PutAt<SHORT>(W(), kSize, 0x55);
    ASSERT_NO_FATAL_FAILURE(Walk(Param(c.name, c.value)));
    switch (c.kind) {
      case kDword:
        EXPECT_EQ(At<DWORD>(W(), c.offset), static_cast<DWORD>(c.number));
        break;
      case kShort:
        EXPECT_EQ(At<SHORT>(W(), c.offset), static_cast<SHORT>(c.number));
        break;
      case kByte:
        EXPECT_EQ(W()[c.offset], static_cast<BYTE>(c.number));
        break;
      case kWide: {
        const size_t cch = c.offset == kText ? 40 : 260;
        EXPECT_EQ(WideAt(W(), c.offset, cch), zv::Utf8ToUtf16(c.text));
        EXPECT_EQ(At<char16_t>(W(), c.offset + 2 * (cch - 1)), 0);  // terminated in the field
        break;
      }
      case kAnsi:
        EXPECT_EQ(BytesAt(W(), c.offset, 40), c.text);
        EXPECT_EQ(W()[c.offset + 39], 0);
        break;
    }
  }
}

TEST_F(WatermarkTest, WithoutTheBlockNothingChanges) {
  Reset();
  ResetBlocks();
  ASSERT_NO_FATAL_FAILURE(Build());
  const std::vector<BYTE> before = devmode;
  ASSERT_NO_FATAL_FAILURE(Load(Ticket(Feature("psk:PageWatermark", "psk:Text") +
                                      Feature("ns0000:PageWatermarkPageSelection", "ns0000:FirstPageOnly") +
                                      Param("psk:PageWatermarkTextText", "X") +
                                      Param("psk:PageWatermarkOriginWidth", "1000") + TextParameters() + A4())));
  EXPECT_EQ(Run(&IZvPT2DM::ReadWatermark, "psk:PageWatermark"), S_OK);
  EXPECT_EQ(Run(&IZvPT2DM::ReadWatermarkPageSelection, "ns0000:PageWatermarkPageSelection"), S_OK);
  EXPECT_EQ(Run(&IZvPT2DM::ReadWatermarkText, "psk:PageWatermarkTextText"), S_OK);
  EXPECT_EQ(Run(&IZvPT2DM::ReadWatermarkOriginWidth, "psk:PageWatermarkOriginWidth"), S_OK);
  EXPECT_TRUE(devmode == before);
  EXPECT_EQ(conv->ReadWatermarkText(&xml, nullptr, Dm()), S_FALSE);
  EXPECT_EQ(conv->ReadWatermarkOriginWidth(&xml, Top("psk:PageWatermarkOriginWidth").Get(), nullptr), S_FALSE);
}

// The text of the position cases: four capitals in Courier New 72, each
// 1229/2048 of the 960-unit em wide, 2304 units in all, which are 60960
// microns. On A4 with 4.2 mm margins the printable width is 201600 microns
// and the length 288600.
TEST_F(WatermarkTest, TheTestTextIsWhatFreeTypeMeasures) {
  const double advance = AdvanceAt960("Liberation Mono", U'M');
  ASSERT_GT(advance, 0);
  EXPECT_EQ(std::lround(4 * advance), 2304);
}

TEST_F(WatermarkTest, Position) {
  struct Case {
    const char* what;
    const char* name;
    const char* origin;
    SHORT paperSize;     // dmPaperSize
    WORD destIndex;      // the output paper's record (1: past the model's)
    DWORD customWidth, customLength, unit;
    SHORT percent;       // expected, from 77
  } const cases[] = {
      // B = O - 100800 + 30480.
      {"centred", "psk:PageWatermarkOriginWidth", "70320", DMPAPER_A4, 0, 0, 0, 0, 0},
      {"a tenth right", "psk:PageWatermarkOriginWidth", "90480", DMPAPER_A4, 0, 0, 0, 0, 10},
      {"a tenth right, fraction", "psk:PageWatermarkOriginWidth", "90480.9", DMPAPER_A4, 0, 0, 0, 0, 10},
      {"at the left edge", "psk:PageWatermarkOriginWidth", "0", DMPAPER_A4, 0, 0, 0, 0, -35},  // -34.88
      {"at the right edge", "psk:PageWatermarkOriginWidth", "201600", DMPAPER_A4, 0, 0, 0, 0, 65},  // 65.12
      // The custom output paper: 2100 tenths of a millimetre less 8400 microns.
      {"custom, tenths of mm", "psk:PageWatermarkOriginWidth", "90480", DMPAPER_USER, 0, 2100, 2970, 2, 10},
      // 8500 thousandths of an inch: W = 215900 - 8400 = 207500, B = O - 103750 + 30480.
      {"custom, inches, centred", "psk:PageWatermarkOriginWidth", "73270", DMPAPER_USER, 0, 8500, 11000, 0, 0},
      {"custom, inches", "psk:PageWatermarkOriginWidth", "93770", DMPAPER_USER, 0, 8500, 11000, 0, 10},  // 9.88
      {"past the model's records", "psk:PageWatermarkOriginWidth", "93770", DMPAPER_A4, 1, 8500, 11000, 0, 10},
      // The height: the text's line height is about 1088 units (28780
      // microns); B = O - 144300 + about 14390.
      {"height, near the centre", "psk:PageWatermarkOriginHeight", "130000", DMPAPER_A4, 0, 0, 0, 0, 0},
      {"height, a tenth down", "psk:PageWatermarkOriginHeight", "160000", DMPAPER_A4, 0, 0, 0, 0, 10},  // 10.43
      {"height, top edge", "psk:PageWatermarkOriginHeight", "0", DMPAPER_A4, 0, 0, 0, 0, -45},         // -45.02
      // Custom length 2970 tenths: L = 297000 - 8400 = 288600, the same.
      {"height, custom", "psk:PageWatermarkOriginHeight", "160000", DMPAPER_USER, 0, 2100, 2970, 2, 10},
      {"not a number", "psk:PageWatermarkOriginWidth", "abc", DMPAPER_A4, 0, 0, 0, 0, -35},  // O = 0
      {"past 32 bits", "psk:PageWatermarkOriginWidth", "9999999999", DMPAPER_A4, 0, 0, 0, 0, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutAt<SHORT>(W(), kPosX, 77);
    PutAt<SHORT>(W(), kPosY, 77);
    Dm()->dmPaperSize = c.paperSize;
    Main()->Paper.wDestPaperSizeIdx = c.destIndex;
    Main()->DestCustomPaper.dwWidth = static_cast<LONG>(c.customWidth);
    Main()->DestCustomPaper.dwLength = static_cast<LONG>(c.customLength);
    Main()->DestCustomPaper.dwUnit = c.unit;
    // A size the model does not list keeps the custom paper.
    const std::string paper =
        c.paperSize == DMPAPER_USER ? Feature("psk:PageMediaSize", "psk:Unknown") : A4();
    ASSERT_NO_FATAL_FAILURE(Walk(Param(c.name, c.origin, "xsd:integer") + TextParameters() + paper));
    if (c.paperSize == DMPAPER_USER) {
      ASSERT_EQ(Dm()->dmPaperSize, DMPAPER_USER);
    }
    const bool width = std::string(c.name) == "psk:PageWatermarkOriginWidth";
    EXPECT_EQ(At<SHORT>(W(), width ? kPosX : kPosY), c.percent);
    EXPECT_EQ(At<SHORT>(W(), width ? kPosY : kPosX), 77);
  }
}

// The origin reads the text parameters on its behalf when it comes first;
// the dispatcher does not read them again.
TEST_F(WatermarkTest, OriginBeforeTheTextParameters) {
  ASSERT_NO_FATAL_FAILURE(
      Load(Ticket(Param("psk:PageWatermarkOriginWidth", "90480", "xsd:integer") + TextParameters() + A4())));
  conv->ResetReadFlags();
  ASSERT_EQ(Run(&IZvPT2DM::ReadWatermarkOriginWidth, "psk:PageWatermarkOriginWidth"), S_OK);
  EXPECT_EQ(At<SHORT>(W(), kPosX), 10);
  EXPECT_EQ(WideAt(W(), kText, 40), u"MMMM");
  EXPECT_EQ(At<SHORT>(W(), kSize), 72);
  EXPECT_EQ(BytesAt(W(), kFontName, 40), "Courier New");
  // A later change of the text is not overwritten by the dispatcher.
  std::memcpy(W() + kText, u"Z\0", 4);
  PutAt<SHORT>(W(), kSize, 10);
  for (const char* name : {"psk:PageWatermarkTextText", "psk:PageWatermarkTextFontSize",
                           "ns0000:PageWatermarkTextFontName", "ns0000:PageWatermarkTextFontStyle"})
    conv->ApplyParameterInit(&xml, Top(name).Get(), Dm());
  EXPECT_EQ(WideAt(W(), kText, 40), u"Z");
  EXPECT_EQ(At<SHORT>(W(), kSize), 10);
  // Nor is the paper size read again.
  Dm()->dmPaperSize = DMPAPER_LETTER;
  conv->ApplyFeature(&xml, Top("psk:PageMediaSize").Get(), Dm());
  EXPECT_EQ(Dm()->dmPaperSize, DMPAPER_LETTER);
}

TEST_F(WatermarkTest, PositionNeedsTheTextParametersAndThePaper) {
  struct Case {
    const char* what;
    std::string rest;
  } const cases[] = {
      {"no font style", TextParameters(false) + A4()},
      {"no font name", Param("psk:PageWatermarkTextFontSize", "72") + Param("psk:PageWatermarkTextText", "MMMM") +
                           Param("ns0000:PageWatermarkTextFontStyle", "Regular") + A4()},
      {"no PageMediaSize", TextParameters()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutAt<SHORT>(W(), kPosX, 77);
    PutAt<SHORT>(W(), kPosY, 77);
    ASSERT_NO_FATAL_FAILURE(Walk(Param("psk:PageWatermarkOriginWidth", "90480") +
                                 Param("psk:PageWatermarkOriginHeight", "160000") + c.rest));
    EXPECT_EQ(At<SHORT>(W(), kPosX), 77);
    EXPECT_EQ(At<SHORT>(W(), kPosY), 77);
  }
  // The style read earlier in the conversion counts.
  PutAt<SHORT>(W(), kPosX, 77);
  ASSERT_NO_FATAL_FAILURE(Walk(Param("ns0000:PageWatermarkTextFontStyle", "Regular") +
                               Param("psk:PageWatermarkOriginWidth", "90480") + TextParameters(false) + A4()));
  EXPECT_EQ(At<SHORT>(W(), kPosX), 10);
}

TEST_F(WatermarkTest, FixtureTickets) {
  PutAt<INT>(W(), kOpacity, 100);
  ASSERT_NO_FATAL_FAILURE(WalkDocument(Fixture("pt2dm_watermark.xml")));
  EXPECT_EQ(At<INT>(W(), kEnabled), 1);
  EXPECT_EQ(W()[kBitmap], 0);
  EXPECT_EQ(At<INT>(W(), kOnCover), 1);
  EXPECT_EQ(At<INT>(W(), kPageSel), 1);
  EXPECT_EQ(At<DWORD>(W(), kColour), 0x00332211u);
  EXPECT_EQ(WideAt(W(), kText, 40), u"MMMM");
  EXPECT_EQ(BytesAt(W(), kFontName, 40), "Courier New");
  EXPECT_EQ(At<DWORD>(W(), kStyle), 6u);
  EXPECT_EQ(At<SHORT>(W(), kSize), 72);
  EXPECT_EQ(At<SHORT>(W(), kAngle), 45);
  EXPECT_EQ(At<SHORT>(W(), kCount), 2);
  EXPECT_EQ(At<SHORT>(W(), kCountSize), 30);
  EXPECT_EQ(At<INT>(W(), kOpacity), 50);
  // Bold italic is wider than the regular face; the position is about a
  // tenth of the page right of and below the centre.
  EXPECT_GE(At<SHORT>(W(), kPosX), 10);
  EXPECT_LE(At<SHORT>(W(), kPosX), 12);
  EXPECT_EQ(At<SHORT>(W(), kPosY), 10);

  ASSERT_NO_FATAL_FAILURE(WalkDocument(Fixture("pt2dm_watermark_picture.xml")));
  EXPECT_EQ(At<INT>(W(), kEnabled), 1);
  EXPECT_EQ(W()[kBitmap], 1);
  EXPECT_EQ(At<INT>(W(), kPageSel), 0);
  EXPECT_EQ(At<INT>(W(), kOpacity), 70);
  EXPECT_EQ(WideAt(W(), kPath, 260), u"C:\\pictures\\logo.bmp");
  EXPECT_EQ(At<INT>(W(), kBitmapColour), 1);
  EXPECT_EQ(W()[kAutoFit], 0);
  EXPECT_EQ(At<INT>(W(), kScale), 150);
}

}  // namespace
