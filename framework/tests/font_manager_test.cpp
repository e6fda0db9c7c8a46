// The font manager over the installed fonts, on the wide platform and on
// the ANSI platform (GetPlatform 3).
#include "framework/drawing/font_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/drawing/obj_font.h"
#include "framework/drawing/obj_ttf.h"
#include "framework/drawing/truetype_file.h"
#include "framework/printer_data.h"
#include "platform/settings.h"
#include "ttf_builder.h"

namespace {

using namespace zv::test;

// Checks the font manager's answers against fixed numbers, using two installed font files and
// small tables made by hand. For the installed fonts, Env wires printer data, a TrueType object
// and a font together and fetches the manager from the font; a table of small functions then runs
// on a fresh Env per platform. Other tests build a bare font object, or a manager with no font at
// all, to reach a single rule. The later ones render glyphs and measure where the ink lies, under
// changed resolution, font flags, system version or code page. Many expected numbers hold just for
// these font files at height 100.
constexpr char kSansFile[] = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
// The Japanese face, for the cases that need vertical glyph forms, code page 932 or the characters
// from 0x1A00.
constexpr char kGothicFile[] = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
// The two values TestPrinterData answers from GetPlatform; 3 selects the ANSI rules.
constexpr INT kWide = 2, kAnsi = 3;

// Both overrides answer from public fields at the time of the call. A test can therefore still
// change platform or resolution after the font and its manager exist, as the 1200 dpi cases do.
// The DEVMODEW pointer refers to a member and ends with this object.
class TestPrinterData : public CPrinterData {
 public:
  INT platform = kWide;
  DEVMODEW devmode{};
  INT GetPlatform() override { return platform; }
  DEVMODEW* GetDevModeW() override { return &devmode; }
};

// Reads each path once and keeps the bytes for the whole run. The reference points into a vector
// that can move its elements when another path is added, so use it before asking for a different
// file. A file that can't be read gives empty bytes, and these are cached too.
const Bytes& FileBytes(const char* path) {
  static std::vector<std::pair<std::string, Bytes>> cache;
  for (const auto& [p, b] : cache)
    if (p == path) return b;
  std::ifstream in(path, std::ios::binary);
  cache.emplace_back(path, Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  return cache.back().second;
}

// The TrueType object the capture would carry for a font file: its tables
// as records.
void AddFileTables(CObjTtf* ttf, const char* path) {
  const Bytes& image = FileBytes(path);
  CTrueTypeFile file;
  // A failed ASSERT leaves just this function, which has to return void for that. The Env
  // constructor carries on with a TrueType object that has no tables.
  ASSERT_TRUE(file.Open(image.data(), static_cast<DWORD>(image.size()), nullptr)) << path;
  ttf->SetVersion(file.GetSfntVersion());
  // 'kern' is left out of this list, and the "missing table" case depends on that: it expects size
  // 0 for it.
  for (const char* tag : {"OS/2", "cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "GSUB", "mort"}) {
    DWORD cb = 0, key = 0;
    // The key is the tag's four bytes in memory order, so "head" becomes 0x64616568 on a
    // little-endian machine. GetFontData is later asked with TtfTag values, which have to come out
    // the same.
    std::memcpy(&key, tag, 4);
    // A table the file doesn't have is passed over and not stored as an empty one.
    if (const BYTE* p = file.FindTable(key, &cb)) ttf->AddTable(key, p, cb);
  }
}

// Picks the font file, the font flags and whether a TrueType object is attached. kSansNoTtf keeps
// the TrueType flag but gets no object. kRaster and kDevice are the other way round: they get the
// object but not the flag.
enum class Face { kSans, kSansGlyphIndex, kSansNoTtf, kGothic, kRaster, kDevice };

// One font object with its TrueType object and manager.
struct Env {
  // Members are destroyed in reverse order, so pd and ttf stand before font: the font is given
  // pointers to both and has to go first. fm comes from the font and is not deleted here.
  TestPrinterData pd;
  CObjTtf ttf;
  std::unique_ptr<CObjFont> font;
  CApiFontManager* fm = nullptr;

  Env(Face face, INT platform, LONG height = 100) {
    pd.platform = platform;
    // 600 dpi keeps rendering in the plain case. Above 1000 dpi glyphs are drawn several times
    // over, which would change the ink counts.
    pd.devmode.dmYResolution = 600;
    font = std::make_unique<CObjFont>(&pd);
    // A reference to the font's own description, so the assignments below act on the font
    // directly.
    FontDescription& d = *font->GetFontInfo();
    const bool gothic = face == Face::kGothic;
    font->SetName(CObjFont::Name::kFace, gothic ? u"IPAGothic" : u"Liberation Sans");
    font->SetName(CObjFont::Name::kUnique, gothic ? u"IPAGothic" : u"Liberation Sans");
    d.lHeight = height;
    d.lWeight = 400;
    // 128 is SHIFTJIS_CHARSET and 0 is ANSI_CHARSET. The expected code pages 932 and 1252 go with
    // them.
    d.bCharSet = gothic ? 128 : 0;
    d.dwFlags = kFontTrueType | kFontWideName;
    if (face == Face::kSansGlyphIndex) d.dwFlags |= kFontGlyphIndexText;
    // Plain assignment here and for the device face replaces the flags set above, which removes
    // kFontTrueType. The glyph-index face adds its flag with |= and stays a TrueType font.
    if (face == Face::kRaster) d.dwFlags = kFontWideName;
    if (face == Face::kDevice) d.dwFlags = kFontDevice | kFontWideName;
    if (face != Face::kSansNoTtf) {
      AddFileTables(&ttf, gothic ? kGothicFile : kSansFile);
      font->SetTtfObject(&ttf);
    }
    fm = font->GetFontManager();
  }
};

struct Case {
  const char* what;
  Face face;
  // Each operation boils its result down to one number, so that cases with quite different calls
  // fit one table. Where two facts matter, they are packed into separate decimal places.
  std::function<long long(Env&)> op;
  long long wide, ansi;  // the answers on each platform
};

// Widens without a sign. A negative INT passed in comes out as a large positive number, so it
// can't be mistaken for the -1 that some cases return on failure.
long long Size(DWORD v) { return static_cast<long long>(v); }

TEST(FontManager, OperationsOnBothPlatforms) {
  // Each FIXED is written fraction first, so {0, 1} is 1.0 and the matrix is 1, 0, 0, 1. Being
  // static, it can be used in the lambdas that capture nothing.
  static const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  // Shared by the cases that capture by reference, so it still holds an earlier case's bytes when
  // the next one starts.
  BYTE buf[4096];
  const Case cases[] = {
      // TrueType tables, from the font's TrueType object
      {"table size with length 0", Face::kSans, [](Env& e) { return Size(e.fm->GetFontData(TtfTag("head"), 0, nullptr, 0)); }, 54, 54},
      {"tag 0", Face::kSans, [](Env& e) { return Size(e.fm->GetFontData(0, 0, nullptr, 0)); }, 0, 0},
      {"missing table", Face::kSans, [](Env& e) { return Size(e.fm->GetFontData(TtfTag("kern"), 0, nullptr, 0)); }, 0, 0},
      {"no TrueType object", Face::kSansNoTtf, [](Env& e) { return Size(e.fm->GetFontData(TtfTag("head"), 0, nullptr, 0)); }, 0, 0},
      {"offset at the end", Face::kSans, [&](Env& e) { return Size(e.fm->GetFontData(TtfTag("head"), 54, buf, 4)); }, 0, 0},
      {"range cut at the end", Face::kSans, [&](Env& e) { return Size(e.fm->GetFontData(TtfTag("head"), 50, buf, 100)); }, 4, 4},
      {"the bytes copied", Face::kSans, [&](Env& e) {
         // Offset 12 of 'head' holds the table's magic number, 5F 0F 3C F5 in the file. Putting
         // the bytes together by hand, highest first, shows that they were copied from the right
         // offset and not swapped.
         BYTE magic[4] = {};
         e.fm->GetFontData(TtfTag("head"), 12, magic, 4);
         return static_cast<long long>(magic[0]) << 24 | magic[1] << 16 | magic[2] << 8 | magic[3];
       }, 0x5F0F3CF5, 0x5F0F3CF5},
      {"sfnt version", Face::kSans, [](Env& e) { return Size(e.fm->GetSfntVersion()); }, 0x10000, 0x10000},
      {"no sfnt version without TrueType object", Face::kSansNoTtf, [](Env& e) { return Size(e.fm->GetSfntVersion()); }, 0, 0},
      // Glyph indices and glyph bytes
      {"glyph index", Face::kSans, [](Env& e) { return Size(e.fm->GetGlyphIndex(u'A')); }, 36, 36},
      {"no glyph", Face::kSans, [](Env& e) { return Size(e.fm->GetGlyphIndex(0x4E00)); }, 0, 0},
      {"glyph-index text keeps the code", Face::kSansGlyphIndex, [](Env& e) { return Size(e.fm->GetGlyphIndex(1234)); }, 1234, 1234},
      {"glyph bytes of 'A'", Face::kSans, [](Env& e) { return Size(e.fm->GetGlyphData(u'A', 0, nullptr)); }, 168, 168},
      {"glyph bytes copied", Face::kSans, [&](Env& e) {
         // Cleared first, so bytes left by an earlier case can't make the comparison succeed.
         std::memset(buf, 0, sizeof(buf));
         const DWORD n = e.fm->GetGlyphData(u'A', 0, buf);
         DWORD cb = 0;
         CTrueTypeFile f;
         const Bytes& image = FileBytes(kSansFile);
         f.Open(image.data(), static_cast<DWORD>(image.size()), nullptr);
         // 36 is the glyph index of 'A' in this font, as the "glyph index" case shows. The
         // manager's copy is compared with the bytes read straight from the file.
         const BYTE* g = f.GetGlyphData(36, &cb);
         return Size(n == cb && std::memcmp(buf, g, cb) == 0);
       }, 1, 1},
      {"empty glyph", Face::kSans, [](Env& e) { return Size(e.fm->GetGlyphData(u' ', 0, nullptr)); }, 0, 0},
      {"glyph index past 'loca'", Face::kSansGlyphIndex, [](Env& e) { return Size(e.fm->GetGlyphData(60000, 0, nullptr)); }, 0, 0},
      {"glyph 1 is glyph 0 on the ANSI platform", Face::kSansGlyphIndex, [](Env& e) { return Size(e.fm->GetGlyphData(1, 0, nullptr)); }, 0, 76},
      {"vertical substitute's bytes", Face::kGothic, [](Env& e) { return Size(e.fm->GetGlyphData(0x3001, 1, nullptr)); }, 56, 56},
      {"horizontal glyph's bytes", Face::kGothic, [](Env& e) { return Size(e.fm->GetGlyphData(0x3001, 0, nullptr)); }, 56, 56},
      {"vertical glyph from 'GSUB'", Face::kGothic, [](Env& e) { return Size(e.fm->GetVerticalGlyph(389)); }, 7368, 7368},
      {"no vertical form", Face::kGothic, [](Env& e) { return Size(e.fm->GetVerticalGlyph(598)); }, 598, 598},
      {"glyph bytes need a font handle", Face::kDevice, [](Env& e) { return Size(e.fm->GetGlyphData(u'A', 0, nullptr)); }, 0, 0},
      {"largest glyph of the codes", Face::kSans, [](Env& e) {
         // 'A' alone is 168 bytes and the space has none, so the 188 comes from '~'. The maximum
         // is taken over the whole list and not from its first entry.
         const WORD codes[] = {u'A', u'~', u' '};
         return Size(e.fm->GetMaxGlyphDataSize(codes, 3, 0));
       }, 188, 188},
      {"stored glyphs", Face::kSans, [](Env& e) {
         // The id list ends at 0. Glyph 5 was never stored and adds nothing, so the largest is
         // glyph 36 with 10 bytes; glyph 97 has 3. Packed together: 10 * 1000 + 3 = 10003.
         e.ttf.AddGlyph(36, reinterpret_cast<const BYTE*>("0123456789"), 10);
         e.ttf.AddGlyph(97, reinterpret_cast<const BYTE*>("abc"), 3);
         const WORD ids[] = {97, 36, 5, 0};
         return Size(e.fm->GetMaxStoredGlyphSize(ids, 0) * 1000 + e.fm->GetStoredGlyphData(97, nullptr));
       }, 10003, 10003},
      {"stored glyphs need a TrueType font", Face::kDevice, [](Env& e) {
         const WORD ids[] = {97, 0};
         return Size(e.fm->GetMaxStoredGlyphSize(ids, 0));
       }, 0, 0},
      // Code pages
      {"Latin font code page", Face::kSans, [](Env& e) { return Size(e.fm->GetFontCodePage()); }, 1252, 1252},
      {"Japanese font code page", Face::kGothic, [](Env& e) { return Size(e.fm->GetFontCodePage()); }, 932, 932},
      {"no outlines, no code page", Face::kRaster, [](Env& e) { return Size(e.fm->GetFontCodePage()); }, 0, 0},
      {"Japanese font character set", Face::kGothic, [](Env& e) { return Size(e.fm->GetFontCharset()); }, 128, 128},
      {"no outlines: character set 1", Face::kRaster, [](Env& e) { return Size(e.fm->GetFontCharset()); }, 1, 1},
      {"Latin character set", Face::kSans, [](Env& e) { return Size(e.fm->GetFontCharset()); }, 0, 0},
      // Metrics and widths
      {"wide text metrics only off the ANSI platform", Face::kSans, [](Env& e) { return Size(e.fm->GetTextMetricW() != nullptr) * 10 + (e.fm->GetTextMetricA() != nullptr); }, 10, 1},
      {"ascent", Face::kSans, [](Env& e) {
         // GetTextMetricW answers null on the ANSI platform, and the other structure is read then.
         // 21091 unpacks to descent 21 and ascent 91, which add up to the 112 rows used by the
         // rendering test.
         if (TEXTMETRICW* w = e.fm->GetTextMetricW()) return Size(w->tmAscent + w->tmDescent * 1000);
         TEXTMETRICA* a = e.fm->GetTextMetricA();
         return a ? Size(a->tmAscent + a->tmDescent * 1000) : -1;
       }, 21091, 21091},
      {"no metrics for a device font", Face::kDevice, [](Env& e) { return Size(e.fm->GetTextMetricW() != nullptr || e.fm->GetTextMetricA() != nullptr); }, 0, 0},
      {"width of 'A'", Face::kSans, [](Env& e) {
         INT w = 0;
         return e.fm->GetCharWidth(u'A', u'A', &w) ? Size(w) : -1;
       }, 67, 67},
      // On the ANSI platform glyph-index text answers the black-box width.
      {"width of glyph 36", Face::kSansGlyphIndex, [](Env& e) {
         INT w = 0;
         return e.fm->GetCharWidth(36, 36, &w) ? Size(w) : -1;
       }, 67, 56},
      {"reversed range", Face::kSansGlyphIndex, [](Env& e) {
         // Adds the return value and the first width, so 0 requires both a refusal and an
         // untouched buffer.
         INT w[4] = {};
         return Size(e.fm->GetCharWidth(40, 36, w) + w[0]);
       }, 0, 0},
      {"ABC widths of 'A'", Face::kSans, [](Env& e) {
         // Packs the three widths into one number: 67000 reads as A 0, B 67 and C 0.
         ABC abc{};
         return e.fm->GetCharABCWidths(u'A', u'A', &abc) ? Size(abc.abcA * 1000000LL + abc.abcB * 1000 + abc.abcC) : -1;
       }, 67000, 67000},
      {"no ABC widths for a device font", Face::kDevice, [](Env& e) {
         ABC abc{};
         return Size(e.fm->GetCharABCWidths(u'A', u'A', &abc));
       }, 0, 0},
      {"kerning pairs: 'A' before 'V' moves closer", Face::kSans, [](Env& e) {
         // The first call, without a buffer, gives the number of pairs, and the second has to fill
         // just as many. The results tell failures apart: 0 for no pairs or a different count, 1
         // for a pair moving closer, 2 for one that doesn't, 3 for 'A' with 'V' not found.
         const DWORD n = e.fm->GetKerningPairs(0, nullptr);
         std::vector<KERNINGPAIR> pairs(n);
         if (!n || e.fm->GetKerningPairs(n, pairs.data()) != n) return Size(0);
         for (const KERNINGPAIR& p : pairs)
           if (p.wFirst == u'A' && p.wSecond == u'V') return Size(p.iKernAmount < 0 ? 1 : 2);
         return Size(3);
       }, 1, 1},
      {"language info without a font handle", Face::kDevice, [](Env& e) { return Size(e.fm->GetFontLanguageInfo()); }, 0x8000, 0x8000},
      {"face name", Face::kSans, [](Env& e) {
         WCHAR face[64] = {u'x'};
         e.fm->GetTextFaceW(64, face);
         return Size(std::u16string(face) == u"Liberation Sans");
       }, 1, 1},
      {"no face for a device font, buffer cleared", Face::kDevice, [](Env& e) {
         // Filled with letters beforehand. The expected 0 needs a zero return and a cleared first
         // character; a leftover 'x' would give 120.
         WCHAR face[4] = {u'x', u'y', 0, 0};
         return Size(e.fm->GetTextFaceW(4, face) * 10 + face[0]);
       }, 0, 0},
      // Outlines
      {"native outline size of 'A'", Face::kSans, [](Env& e) {
         // With no buffer the call reports the bytes needed. Five arguments choose the identity
         // form and six the one with a matrix; format 2 is GGO_NATIVE.
         GLYPHMETRICS gm{};
         return Size(e.fm->GetGlyphOutline(u'A', nullptr, 0, &gm, 2u));
       }, 172, 172},
      {"native outline under a matrix", Face::kSans, [](Env& e) {
         GLYPHMETRICS gm{};
         return Size(e.fm->GetGlyphOutline(u'A', nullptr, 0, &gm, &kIdentity, 2u));
       }, 172, 172},
      {"largest outline of the codes", Face::kSans, [](Env& e) {
         // This list ends at a 0 code, while GetMaxGlyphBufferSize takes a count. 'A' needs 172
         // bytes, so the 240 belongs to '~', and the buffer size in the next case is 240 + 100 =
         // 340.
         const WORD codes[] = {u'A', u'~', 0};
         return Size(e.fm->GetMaxGlyphOutlineSize(codes, &kIdentity, 2));
       }, 240, 240},
      {"largest glyph buffer adds 100", Face::kSans, [](Env& e) {
         const WORD codes[] = {u'A', u'~'};
         return Size(e.fm->GetMaxGlyphBufferSize(codes, 2, 2));
       }, 340, 340},
      {"no codes, no size", Face::kSans, [](Env& e) { return Size(e.fm->GetMaxGlyphBufferSize(nullptr, 0, 2)); }, 0, 0},
      {"space has no bitmap and no fallback", Face::kSans, [](Env& e) {
         GLYPHMETRICS gm{};
         return Size(e.fm->GetGlyphOutline(u' ', nullptr, 0, &gm, 1u));
       }, 0, 0},
  };
  for (INT platform : {kWide, kAnsi}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (platform == kAnsi ? " (ANSI)" : " (wide)"));
      // A new Env for each case and platform, so glyphs or flags that one case adds don't reach
      // the next.
      Env env(c.face, platform);
      ASSERT_NE(env.fm, nullptr);
      EXPECT_EQ(c.op(env), platform == kAnsi ? c.ansi : c.wide);
    }
  }
}

}  // namespace

namespace {

TEST(FontManager, CropKeepsTheInkWithRowsOfWholeWords) {
  struct Case {
    const char* what;
    DWORD rowBytes, rows;
    // In these bitmaps a 0 bit is ink and a 1 bit is paper, so 0x0F inks the left four pixels of
    // its byte. Cropping works by whole bytes: the box still counts all eight pixels.
    std::vector<std::pair<DWORD, DWORD>> ink;  // (row, byte) set to 0x0F
    DWORD result, boxX, boxY;
    // The origin moves right by 8 for each byte cut on the left and down by 1 for each row cut on
    // top. Ink in bytes 1 to 5 of rows 2 and 3 gives dx 8, dy -2 and a box of 40 by 2; the 5 bytes
    // are padded to 8 a row, so 16 bytes result.
    LONG dx, dy;  // origin moves
    std::vector<BYTE> front;  // the first bytes afterwards
  } cases[] = {
      {"no ink: one row of paper", 4, 3, {}, 4, 32, 1, 0, 0, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"one inked byte", 8, 3, {{1, 2}}, 4, 8, 1, 16, -1, {0x0F, 0xFF, 0xFF, 0xFF}},
      {"ink at the right edge: the rest of the word is paper", 8, 3, {{0, 7}, {2, 7}}, 12, 8, 3, 56, 0,
       {0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF, 0xFF}},
      {"five bytes wide: two words a row", 8, 5, {{2, 1}, {3, 5}}, 16, 40, 2, 8, -2,
       {0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF, 0xFF}},
      {"whole bitmap", 4, 2, {{0, 0}, {1, 3}}, 8, 32, 2, 0, 0, {0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BYTE> bits(c.rowBytes * c.rows, 0xFF);
    for (auto [row, byte] : c.ink) bits[row * c.rowBytes + byte] = 0x0F;
    GLYPHMETRICS gm{};
    // An origin other than zero shows that cropping shifts the values already there: for dx 16 and
    // dy -1 it ends at 11, 29.
    gm.gmptGlyphOrigin = POINT{-5, 30};
    EXPECT_EQ(CFontManager::CropGlyphBitmap(bits.data(), c.rowBytes, c.rows, &gm), c.result);
    EXPECT_EQ(gm.gmBlackBoxX, c.boxX);
    EXPECT_EQ(gm.gmBlackBoxY, c.boxY);
    EXPECT_EQ(gm.gmptGlyphOrigin.x, -5 + c.dx);
    EXPECT_EQ(gm.gmptGlyphOrigin.y, 30 + c.dy);
    // The kept rows are moved to the front of the same buffer, and the padding bytes have to be
    // paper.
    EXPECT_EQ(std::vector<BYTE>(bits.begin(), bits.begin() + c.front.size()), c.front);
  }
}

TEST(FontManager, UsedCharactersInBlocksOf64) {
  // The record of used characters works without a font being set.
  CFontManager fm;
  std::u16string text = u"abcab";
  // The text is rewritten in place: repeats go, the first occurrences keep their order, and a
  // terminator follows. The string's own length stays 5, which is why the result is read through
  // c_str up to that terminator.
  EXPECT_EQ(fm.FilterNewChars(text.data(), 0), 3);
  EXPECT_EQ(std::u16string(text.c_str()), u"abc");
  text = u"cba";
  // All three letters were recorded by the first call, so nothing is left and the terminator lands
  // at the start.
  EXPECT_EQ(fm.FilterNewChars(text.data(), 0), 0);
  EXPECT_EQ(text[0], 0);
  // 70 new characters: the 65th opens a second block and is found again.
  std::u16string many;
  for (char16_t c = 0x100; c < 0x100 + 70; ++c) many.push_back(c);
  std::u16string copy = many;
  EXPECT_EQ(fm.FilterNewChars(copy.data(), 0), 70);
  EXPECT_EQ(std::u16string(copy.c_str()), many);
  copy = many + u"d";
  // The 70 characters are recognised in both blocks, 64 in one and 6 in the other. 'd' is new,
  // because so far just a, b and c came before them.
  EXPECT_EQ(fm.FilterNewChars(copy.data(), 0), 1);
  EXPECT_EQ(std::u16string(copy.c_str()), u"d");
  fm.ResetUsedChars();
  copy = u"ad";
  // 'a' had been recorded before the reset and counts as new again.
  EXPECT_EQ(fm.FilterNewChars(copy.data(), 0), 2);
  EXPECT_EQ(fm.FilterNewChars(nullptr, 0), 0);
}

TEST(FontManager, CharsetCodePages) {
  struct Case {
    BYTE charset;
    UINT codePage;
  } cases[] = {{0, 1252},   {1, 1252},   {2, 42},     {77, 1252},  {128, 932},  {129, 949},  {130, 1361},
               {134, 936},  {136, 950},  {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256},
               {186, 1257}, {204, 866},  {222, 874},  {238, 1250}, {255, 1}};
  CFontManager none;
  // With no font set, the answer is the Western code page.
  EXPECT_EQ(none.GetCharsetCodePage(0), 1252u);
  // The argument is 0 throughout, so the answers follow the font's own character set. Some are
  // less obvious: the default set 1 and the Macintosh set 77 give 1252, the symbol set 2 gives 42
  // (CP_SYMBOL) and the OEM set 255 gives 1 (CP_OEMCP).
  for (const Case& c : cases) {
    CObjFont font(nullptr);
    font.GetFontInfo()->bCharSet = c.charset;
    EXPECT_EQ(font.GetFontManager()->GetCharsetCodePage(0), c.codePage) << int(c.charset);
  }
}

// The code page follows the first of bits 17 to 21 of ulCodePageRange1; a
// table too short for the field counts as none.
TEST(FontManager, FontCodePageFromOs2) {
  struct Case {
    // The field takes up bytes 78 to 81, so a table must have at least 82 bytes. Length 81 misses
    // by one and falls back to 1252 even though bit 17 was set.
    size_t length;
    DWORD ranges;
    UINT codePage, charset;
  } cases[] = {{86, 1u << 17 | 1u << 18, 932, 128}, {86, 1u << 18, 936, 134}, {86, 1u << 19, 949, 129},
               {86, 1u << 20, 950, 136},           {86, 1u << 21, 1361, 130}, {86, 1u << 16, 1252, 0},
               {81, 1u << 17, 1252, 0},            {0, 0, 1252, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    CObjTtf ttf;
    Bytes os2(86, 0);
    // Written while the table still has its full 86 bytes and cut afterwards, so the write stays
    // in range and the short table keeps part of the field.
    Set32(os2, 78, c.ranges);
    os2.resize(c.length);
    // Length 0 means that no table is added at all, which differs from adding an empty one.
    if (c.length) ttf.AddTable(TtfTag("OS/2"), os2.data(), static_cast<DWORD>(os2.size()));
    CObjFont font(nullptr);
    font.GetFontInfo()->dwFlags = kFontTrueType;
    font.SetTtfObject(&ttf);
    EXPECT_EQ(font.GetFontManager()->GetFontCodePage(), c.codePage);
    // The character set follows the code page found in the table: 932 gives 128. bCharSet is not
    // set in this test.
    EXPECT_EQ(font.GetFontManager()->GetFontCharset(), c.charset);
  }
}

// 'mort' is read before 'GSUB'; both only within their bytes.
TEST(FontManager, VerticalGlyphsFromTheTrueTypeObject) {
  struct Case {
    const char* what;
    // A 'mort' table that is present settles the answer: when it lacks the glyph, the glyph comes
    // back unchanged and 'GSUB' is not asked, so 5 stays 5 and doesn't become 60. In the damaged
    // table the count says 40000 while the data has one pair, and the search for glyph 7 has to
    // end with the data.
    std::vector<Table> tables;
    WORD glyph, result;
  } cases[] = {
      {"'mort' pair", {{"mort", Mort({{5, 50}})}, {"GSUB", GsubSingle2({{5, 60}})}}, 5, 50},
      {"'mort' without the glyph", {{"mort", Mort({{6, 50}})}, {"GSUB", GsubSingle2({{5, 60}})}}, 5, 5},
      {"'GSUB' alone", {{"GSUB", GsubSingle2({{5, 60}})}}, 5, 60},
      {"'mort' count past its end", {{"mort", Mort({{5, 50}}, 40000)}}, 7, 7},
      {"neither", {}, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CObjTtf ttf;
    for (const Table& t : c.tables) {
      DWORD tag = 0;
      std::memcpy(&tag, t.tag.data(), 4);
      ttf.AddTable(tag, t.data.data(), static_cast<DWORD>(t.data.size()));
    }
    CObjFont font(nullptr);
    font.GetFontInfo()->dwFlags = kFontTrueType;
    font.SetTtfObject(&ttf);
    EXPECT_EQ(font.GetFontManager()->GetVerticalGlyph(c.glyph), c.result);
    // The same manager is asked again after the flag is cleared, so it has to look at the font's
    // flags on each call.
    font.GetFontInfo()->dwFlags = 0;  // not TrueType: the glyph itself
    EXPECT_EQ(font.GetFontManager()->GetVerticalGlyph(c.glyph), c.glyph);
  }
}

TEST(FontManager, OneManagerPerFontObject) {
  CObjFont a(nullptr), b(nullptr);
  CApiFontManager* fm = a.GetFontManager();
  ASSERT_NE(fm, nullptr);
  // Asking again gives the same manager, so what it has recorded stays with the font object.
  EXPECT_EQ(a.GetFontManager(), fm);
  EXPECT_NE(b.GetFontManager(), fm);
  EXPECT_FALSE(fm->IsOverstrikeBold());
  EXPECT_FALSE(fm->IsRotatedOverstrikeBold());
}

}  // namespace

namespace {

struct Ink {
  DWORD rowBytes = 0, bits = 0;
  bool topRow = false, bottomRow = false, leftByte = false, rightByte = false;
};

// Where the set bits of a cropped bitmap lie.
Ink InkOf(const BYTE* p, const GLYPHMETRICS& gm) {
  Ink ink;
  // Rows are padded to whole 4-byte words. A box of 72 pixels uses 9 bytes and so takes 12 a row;
  // with 69 rows that makes 828 bytes.
  ink.rowBytes = (gm.gmBlackBoxX / 8 + 3) / 4 * 4;
  const DWORD used = gm.gmBlackBoxX / 8;
  for (DWORD y = 0; y < gm.gmBlackBoxY; ++y) {
    for (DWORD x = 0; x < ink.rowBytes; ++x) {
      const BYTE v = p[y * ink.rowBytes + x];
      // Here a set bit is ink, the opposite of the bitmaps given to CropGlyphBitmap. Blank bytes
      // are skipped, so the edge flags are raised by ink alone.
      if (!v) continue;
      ink.bits += static_cast<DWORD>(__builtin_popcount(v));
      ink.topRow |= y == 0;
      ink.bottomRow |= y + 1 == gm.gmBlackBoxY;
      ink.leftByte |= x == 0;
      // Compares with the last byte in use, not with the end of the padded row: for 9 used bytes
      // that is x = 8.
      ink.rightByte |= x + 1 == used;
    }
  }
  return ink;
}

TEST(FontManager, RenderedGlyphBitmapsAreCroppedToTheirInk) {
  for (INT platform : {kWide, kAnsi}) {
    SCOPED_TRACE(platform == kAnsi ? "ANSI" : "wide");
    Env e(Face::kSans, platform);
    // Filled with 0xAA so that any byte the renderer forgets to write counts as ink and upsets the
    // totals.
    std::vector<BYTE> buf(1 << 16, 0xAA);
    GLYPHMETRICS gm{};
    const DWORD r = e.fm->GetGlyphOutline(u'A', buf.data(), static_cast<DWORD>(buf.size()), &gm);
    const Ink ink = InkOf(buf.data(), gm);
    EXPECT_EQ(r, ink.rowBytes * gm.gmBlackBoxY);
    EXPECT_EQ(gm.gmBlackBoxX % 8, 0u);
    // Ink on all four sides means the crop is tight: no blank row, and no blank byte column, is
    // left at an edge.
    EXPECT_TRUE(ink.topRow && ink.bottomRow && ink.leftByte && ink.rightByte);
    // Taken once from the fixed font set.
    EXPECT_EQ((std::vector<long long>{r, gm.gmBlackBoxX, gm.gmBlackBoxY, gm.gmptGlyphOrigin.x, gm.gmptGlyphOrigin.y,
                                      gm.gmCellIncX, gm.gmCellIncY, ink.bits}),
              (std::vector<long long>{828, 72, 69, -2, 69, 67, 0, 1421}));

    // Without a buffer: the uncropped size, rows of whole words.
    TEXTMETRICW tmw{};
    // The wide metrics are null on the ANSI platform, so they are copied just for the wide one.
    if (platform == kWide) tmw = *e.fm->GetTextMetricW();
    const LONG W = platform == kWide ? tmw.tmMaxCharWidth : e.fm->GetTextMetricA()->tmMaxCharWidth;
    // A margin of a quarter of the widest character plus one pixel goes on each side. If W were
    // 100, m would be 26 and the row 152 pixels, rounded up to 160 bits or 20 bytes; 112 rows
    // would then need 2240 bytes.
    const LONG m = (W >> 2) + 1;
    const DWORD rowBytes = static_cast<DWORD>((W + 2 * m + 31) / 32 * 4);
    EXPECT_EQ(e.fm->GetGlyphOutline(u'A', nullptr, 0, &gm), rowBytes * 112);

    // A smaller buffer narrows the bitmap to whole words a row.
    GLYPHMETRICS narrow{};
    // 899 bytes over 112 rows give 8 bytes a row, with 3 left over that make no further word. The
    // bitmap can therefore be at most 64 pixels wide.
    std::vector<BYTE> small(8 * 112 + 3, 0xAA);
    const DWORD rs = e.fm->GetGlyphOutline(u'A', small.data(), static_cast<DWORD>(small.size()), &narrow);
    EXPECT_GT(rs, 0u);
    EXPECT_LE(narrow.gmBlackBoxX, 64u);
    EXPECT_EQ(rs, (narrow.gmBlackBoxX / 8 + 3) / 4 * 4 * narrow.gmBlackBoxY);
    // Fewer than 4 bytes a row: nothing.
    std::vector<BYTE> tiny(3 * 112, 0xAA);
    EXPECT_EQ(e.fm->GetGlyphOutline(u'A', tiny.data(), static_cast<DWORD>(tiny.size()), &narrow), 0u);
    // The refusal comes before anything is written to the buffer.
    EXPECT_EQ(tiny[0], 0xAA);

    // A glyph without ink: one row of 32 blank pixels.
    GLYPHMETRICS blank{};
    EXPECT_EQ(e.fm->GetGlyphOutline(u' ', buf.data(), static_cast<DWORD>(buf.size()), &blank), 4u);
    EXPECT_EQ(blank.gmBlackBoxX, 32u);
    EXPECT_EQ(blank.gmBlackBoxY, 1u);
    EXPECT_EQ(std::vector<BYTE>(buf.begin(), buf.begin() + 4), std::vector<BYTE>(4, 0));

    // Text into one bitmap.
    const DWORD need = e.fm->GetGlyphBitmapSub(u"AV", 2, nullptr, 0, &gm);
    EXPECT_GT(need, 0u);
    // The size from the first call is that of the uncropped bitmap. The cropped result may be
    // smaller, so its size has to be taken from this return value.
    const DWORD rt = e.fm->GetGlyphBitmapSub(u"AV", 2, buf.data(), static_cast<DWORD>(buf.size()), &gm);
    const Ink text = InkOf(buf.data(), gm);
    EXPECT_EQ(rt, text.rowBytes * gm.gmBlackBoxY);
    EXPECT_LE(rt, need);
    EXPECT_TRUE(text.topRow && text.bottomRow && text.leftByte && text.rightByte);
    EXPECT_GT(text.bits, ink.bits);
  }
}

TEST(FontManager, RenderedGlyphRulesOfTheFontAndDevice) {
  std::vector<BYTE> buf(1 << 18);
  const auto inkBits = [&](Env& e, WORD code) {
    GLYPHMETRICS gm{};
    const DWORD r = e.fm->GetGlyphOutline(code, buf.data(), static_cast<DWORD>(buf.size()), &gm);
    // When nothing was rendered, buf may still hold the previous glyph, so it isn't measured and
    // the ink counts as 0.
    return r ? InkOf(buf.data(), gm).bits : 0;
  };
  Env plain(Face::kSans, kWide);
  const DWORD at600 = inkBits(plain, u'A');
  // Above 1000 dpi the glyph is drawn four times, a pixel apart.
  Env fine(Face::kSans, kWide);
  // Changed after the manager was fetched. It still takes effect, because the resolution is read
  // from the live DEVMODEW.
  fine.pd.devmode.dmYResolution = 1200;
  EXPECT_GT(inkBits(fine, u'A'), at600);
  // A simulated bold font is not thickened.
  DWORD boldInk[2] = {};
  for (int i = 0; i < 2; ++i) {
    Env bold(Face::kSans, kWide);
    bold.pd.devmode.dmYResolution = i ? 1200 : 600;
    bold.font->GetFontInfo()->dwFlags |= kFontSimulatedBold;
    boldInk[i] = inkBits(bold, u'A');
  }
  // Simulated bold already adds ink at 600 dpi. At 1200 dpi the amount stays the same, so the
  // repeated drawing is left out for such a font.
  EXPECT_GT(boldInk[0], at600);
  EXPECT_EQ(boldInk[1], boldInk[0]);

  // A font without outlines answers every outline with its bitmap.
  Env raster(Face::kRaster, kWide);
  GLYPHMETRICS a{}, b{};
  std::vector<BYTE> other(buf.size());
  // Format 2 asks for a native outline, but the raster face lacks the TrueType flag. Size, metrics
  // and bytes must all equal those of the rendered form below.
  const DWORD viaOutline = raster.fm->GetGlyphOutline(u'A', buf.data(), static_cast<DWORD>(buf.size()), &a, 2u);
  const DWORD rendered = raster.fm->GetGlyphOutline(u'A', other.data(), static_cast<DWORD>(other.size()), &b);
  EXPECT_EQ(viaOutline, rendered);
  EXPECT_EQ(std::memcmp(&a, &b, sizeof(a)), 0);
  EXPECT_EQ(std::memcmp(buf.data(), other.data(), rendered), 0);

  // Turned text: a square bitmap around the turned glyph; the advance
  // follows the escapement.
  Env turned(Face::kSans, kWide);
  // Angles are in tenths of a degree, so 900 is a quarter turn.
  turned.font->GetFontInfo()->lOrientation = 900;
  turned.font->GetFontInfo()->lEscapement = 900;
  GLYPHMETRICS t{};
  // The uncropped size of a square: 230 rows of 230 pixels, each row padded to 256 bits or 32
  // bytes, make 7360.
  EXPECT_EQ(turned.fm->GetGlyphOutline(u'A', nullptr, 0, &t), 7360u);
  const DWORD rt = turned.fm->GetGlyphOutline(u'A', buf.data(), static_cast<DWORD>(buf.size()), &t);
  EXPECT_GT(rt, 0u);
  EXPECT_EQ(t.gmCellIncX, 0);
  // The advance is the same 67 as for upright text, moved from x to y.
  EXPECT_EQ(t.gmCellIncY, 67);

  // A device font has no GDI font: nothing is rendered.
  Env device(Face::kDevice, kWide);
  EXPECT_EQ(device.fm->GetGlyphOutline(u'A', buf.data(), static_cast<DWORD>(buf.size()), &a), 0u);
  EXPECT_EQ(device.fm->GetGlyphBitmapSub(u"A", 1, nullptr, 0, &a), 0u);
}

}  // namespace

namespace {

// On the ANSI platform the codes GDI gets depend on the reported system
// version: below minor version 2, characters 0x1A00 to 0x1CFF of a Japanese
// font become the Shift-JIS user block, and glyphs are drawn with the ANSI
// text call.
TEST(FontManager, AnsiRulesUnderTheReportedVersion) {
  struct Case {
    // Just the minor number counts: 5.1 and 10.0 are both below 2 and give 44, while 6.2 gives
    // 384, although 10 is the highest major number.
    const char* version;
    DWORD outline1A00;  // GGO_NATIVE size through the identity form
    DWORD glyphInk;     // rendered glyph 36 of glyph-index text
  } cases[] = {{"5.1.2600", 44, 0}, {"6.2.9200", 384, 0}, {"10.0.19045", 44, 0}};
  std::vector<BYTE> buf(1 << 16);
  DWORD wideInk = 0;
  {
    Env e(Face::kSansGlyphIndex, kWide);
    GLYPHMETRICS gm{};
    // Glyph 36 on the wide platform is the reference. Its ink must match that of the ANSI platform
    // under each version, whichever text call draws it.
    const DWORD r = e.fm->GetGlyphOutline(36, buf.data(), static_cast<DWORD>(buf.size()), &gm);
    wideInk = InkOf(buf.data(), gm).bits;
    EXPECT_GT(r, 0u);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    // Set before the two fonts below are made, so all their work happens under this version.
    zv::settings::ScopedSetting version("OsVersion", c.version);
    Env gothic(Face::kGothic, kAnsi);
    GLYPHMETRICS gm{};
    const DWORD outline = gothic.fm->GetGlyphOutline(0x1A00, nullptr, 0, &gm, 2u);
    Env sans(Face::kSansGlyphIndex, kAnsi);
    sans.fm->GetGlyphOutline(36, buf.data(), static_cast<DWORD>(buf.size()), &gm);
    // Both numbers are compared as one pair, so a failure shows the outline size and the ink
    // together.
    EXPECT_EQ((std::vector<DWORD>{outline, InkOf(buf.data(), gm).bits}), (std::vector<DWORD>{c.outline1A00, wideInk}));
  }
}

}  // namespace

namespace {

// Where the system's ANSI code page is 950, private-use characters of a
// font other than a symbol font come back from the identity form as
// rendered bitmaps; elsewhere GDI answers them.
TEST(FontManager, PrivateUseCharactersUnderCodePage950) {
  std::vector<BYTE> buf(1 << 16);
  DWORD results[2] = {};
  GLYPHMETRICS gm[2] = {};
  for (int i = 0; i < 2; ++i) {
    // Entry 0 of the results belongs to code page 1252 and entry 1 to 950.
    zv::settings::ScopedSetting acp("AnsiCodePage", i ? "950" : "1252");
    Env e(Face::kSans, kWide);
    // Format 1 is GGO_BITMAP. The same call is made in both rounds, so the code page is the one
    // thing that differs.
    results[i] = e.fm->GetGlyphOutline(0xE000, buf.data(), static_cast<DWORD>(buf.size()), &gm[i], 1u);
  }
  GLYPHMETRICS rendered{};
  Env e(Face::kSans, kWide);
  // The four-argument form renders directly and serves as the reference. Under 950 the identity
  // form has to give the same size and box width.
  const DWORD bitmap = e.fm->GetGlyphOutline(0xE000, buf.data(), static_cast<DWORD>(buf.size()), &rendered);
  EXPECT_EQ(results[1], bitmap);
  EXPECT_EQ(gm[1].gmBlackBoxX, rendered.gmBlackBoxX);
  EXPECT_EQ(gm[1].gmBlackBoxX % 8, 0u);
  // Under 1252 the metrics have to differ, which shows that the rendered path was not taken there.
  EXPECT_NE(std::memcmp(&gm[0], &gm[1], sizeof(GLYPHMETRICS)), 0);
}

}  // namespace
