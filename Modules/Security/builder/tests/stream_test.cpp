// The PCL XL operator encoders and the font download bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "builder/package.h"
#include "builder/pclxl_stream.h"

namespace {

using builder::CPclXLStream;

// Copies GetLength() bytes, not GetCapacity(): the buffer is larger than what was written, and the
// spare part must not enter a comparison.
std::vector<uint8_t> Bytes(const CPclXLStream& s) { return std::vector<uint8_t>(s.Data(), s.Data() + s.GetLength()); }

// Runs one call on a new stream, so the result holds the bytes of that call alone. The bytes are
// copied out before the stream goes out of scope, so the result does not point into its buffer.
std::vector<uint8_t> Encode(const std::function<void(CPclXLStream&)>& f) {
  CPclXLStream s;
  f(s);
  return Bytes(s);
}

// The call is held as a std::function because the two Text cases capture the test's arrays, while
// the other lambdas capture nothing; one table can then hold both kinds.
struct EncoderCase {
  const char* name;
  std::function<void(CPclXLStream&)> call;
  std::vector<uint8_t> bytes;
};

// Each row pins the exact bytes of one encoder, order included. Numbers wider than a byte go low
// byte first: in LinePath 300 is 0x012C and appears as 0x2C, 0x01. A change to an encoder that
// alters a byte, even one a printer would accept, has to change its row here.
TEST(PclXlStream, EveryEncoderWritesItsBytes) {
  // The second code of the pair needs both its bytes: 0x0142 must come out as 0x42, 0x01, which a
  // stream that kept only the low byte would fail.
  const uint16_t one[1] = {0x41};
  const uint16_t two[2] = {0x41, 0x0142};
  // The spacings are signed: -2 must appear as 0xFE, 0xFF. With null spacing arrays Text leaves
  // those parts out entirely, so the one-character case is 9 bytes, while two characters with both
  // arrays take 31.
  const int16_t xs[2] = {52, -2};
  const int16_t ys[2] = {0, 7};
  const std::vector<EncoderCase> cases = {
      {"PushGS", [](CPclXLStream& s) { s.PushGS(); }, {0x61}},
      {"PopGS", [](CPclXLStream& s) { s.PopGS(); }, {0x60}},
      {"NewPath", [](CPclXLStream& s) { s.NewPath(); }, {0x85}},
      {"PaintPath", [](CPclXLStream& s) { s.PaintPath(); }, {0x86}},
      {"SetColorSpace", [](CPclXLStream& s) { s.SetColorSpace(2); }, {0xC0, 0x02, 0xF8, 0x03, 0x6A}},
      {"SetPaletteColorSpace magenta",
       [](CPclXLStream& s) { s.SetPaletteColorSpace(2, 2); },
       {0xC0, 0x02, 0xF8, 0x03, 0xC0, 0x02, 0xF8, 0x02, 0xC8, 0xC1, 0x06, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
        0xF8, 0x06, 0x6A}},
      {"SetPaletteColorSpace cyan",
       [](CPclXLStream& s) { s.SetPaletteColorSpace(2, 1); },
       {0xC0, 0x02, 0xF8, 0x03, 0xC0, 0x02, 0xF8, 0x02, 0xC8, 0xC1, 0x06, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xF8, 0x06, 0x6A}},
      {"SetBrushGray", [](CPclXLStream& s) { s.SetBrushGray(255); }, {0xC0, 0xFF, 0xF8, 0x09, 0x63}},
      {"SetBrushRGB", [](CPclXLStream& s) { s.SetBrushRGB(1, 2, 3); },
       {0xC8, 0xC1, 0x03, 0x00, 1, 2, 3, 0xF8, 0x0B, 0x63}},
      {"SetNullBrush", [](CPclXLStream& s) { s.SetNullBrush(); }, {0xC0, 0x00, 0xF8, 0x04, 0x63}},
      {"SetPenGray", [](CPclXLStream& s) { s.SetPenGray(0); }, {0xC0, 0x00, 0xF8, 0x09, 0x79}},
      {"SetPenRGB", [](CPclXLStream& s) { s.SetPenRGB(0, 0, 0); }, {0xC8, 0xC1, 0x03, 0x00, 0, 0, 0, 0xF8, 0x0B, 0x79}},
      {"SetNullPen", [](CPclXLStream& s) { s.SetNullPen(); }, {0xC0, 0x00, 0xF8, 0x05, 0x79}},
      {"SetPenWidth", [](CPclXLStream& s) { s.SetPenWidth(8); }, {0xC0, 0x08, 0xF8, 0x4B, 0x7A}},
      {"SetCursor negative", [](CPclXLStream& s) { s.SetCursor(-2, 0x1234); },
       {0xD3, 0xFE, 0xFF, 0x34, 0x12, 0xF8, 0x4C, 0x6B}},
      {"LinePath", [](CPclXLStream& s) { s.LinePath(1, 2, 300, 4); },
       {0xD3, 1, 0, 2, 0, 0xF8, 0x4C, 0x6B, 0xD1, 0x2C, 0x01, 4, 0, 0xF8, 0x45, 0x9B}},
      {"Rectangle", [](CPclXLStream& s) { s.Rectangle(0, 1, 4800, 6600); },
       {0xE3, 0, 0, 1, 0, 0xC0, 0x12, 0xC8, 0x19, 0xF8, 0x42, 0xA0}},
      {"SetClipRectangle", [](CPclXLStream& s) { s.SetClipRectangle(0, 0, 10, 20); },
       {0xC0, 0x00, 0xF8, 0x53, 0xE3, 0, 0, 0, 0, 10, 0, 20, 0, 0xF8, 0x42, 0x68}},
      {"SetSourceTxMode", [](CPclXLStream& s) { s.SetSourceTxMode(1); }, {0xC0, 0x01, 0xF8, 0x2D, 0x7C}},
      {"SetPatternTxMode", [](CPclXLStream& s) { s.SetPatternTxMode(1); }, {0xC0, 0x01, 0xF8, 0x2D, 0x78}},
      {"Text one character", [&](CPclXLStream& s) { s.Text(one, 1, nullptr, nullptr); },
       {0xC9, 0xC1, 0x01, 0x00, 0x41, 0x00, 0xF8, 0xAB, 0xA8}},
      {"Text with both spacings", [&](CPclXLStream& s) { s.Text(two, 2, xs, ys); },
       {0xC9, 0xC1, 0x02, 0x00, 0x41, 0x00, 0x42, 0x01, 0xF8, 0xAB, 0xCB, 0xC1, 0x02, 0x00, 52, 0, 0xFE, 0xFF, 0xF8,
        0xAF, 0xCB, 0xC1, 0x02, 0x00, 0, 0, 7, 0, 0xF8, 0xB0, 0xA8}},
      {"SelectPatternBrush", [](CPclXLStream& s) { s.SelectPatternBrush(2, 180, 180, 5, -1); },
       {0xC3, 2, 0, 0xF8, 0x08, 0xD3, 5, 0, 0xFF, 0xFF, 0xF8, 0x0C, 0xD1, 180, 0, 180, 0, 0xF8, 0x0D, 0x63}},
      {"BeginFontHeader", [](CPclXLStream& s) { s.BeginFontHeader("AB", 0); },
       {0xC8, 0xC1, 2, 0, 'A', 'B', 0xF8, 0xA8, 0xC0, 0x00, 0xF8, 0xA9, 0x4F}},
      {"ReadBitmapFontHeader", [](CPclXLStream& s) { s.ReadBitmapFontHeader(); },
       {0xC1, 0x12, 0x00, 0xF8, 0xA7, 0x50, 0xFB, 0x12, 0x00, 0x00, 0x02, 0x63, 0xFE, 0x00, 0xFF, 0x00, 0x42, 0x52,
        0x00, 0x00, 0x00, 0x04, 0x02, 0x58, 0x02, 0x58, 0xC1, 0x06, 0x00, 0xF8, 0xA7, 0x50, 0xFB, 0x06, 0xFF, 0xFF,
        0x00, 0x00, 0x00, 0x00, 0x51}},
      {"BeginChar", [](CPclXLStream& s) { s.BeginChar("F"); }, {0xC8, 0xC1, 1, 0, 'F', 0xF8, 0xA8, 0x52}},
      {"EndChar", [](CPclXLStream& s) { s.EndChar(); }, {0x54}},
      {"SetFont", [](CPclXLStream& s) { s.SetFont("F", 611); },
       {0xC8, 0xC1, 1, 0, 'F', 0xF8, 0xA8, 0xC5, 0x00, 0x00, 0x80, 0x3F, 0xF8, 0xA6, 0xC1, 0x63, 0x02, 0xF8, 0xAA, 0x6F}},
  };
  // EXPECT rather than ASSERT, so one wrong encoder does not hide the others; the name tells which
  // row failed.
  for (const EncoderCase& c : cases) EXPECT_EQ(Encode(c.call), c.bytes) << c.name;
}

// A row of 112 pixels needs 14 bytes but is stored in 16, padded to a multiple of 4. The padding
// travels with the data, so the block is 112 * 16 = 1792 bytes.
TEST(PclXlStream, RasterPatternCarriesItsRowsUncompressed) {
  std::vector<uint8_t> bits(112 * 16);
  // The values wrap at 256, so neighbouring rows differ and a lost or shifted row shows up in the
  // comparison.
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<uint8_t>(i);
  const std::vector<uint8_t> got = Encode([&](CPclXLStream& s) { s.DefineRasterPattern(1, 112, 112, bits.data()); });
  const std::vector<uint8_t> head = {0xC0, 0x00, 0xF8, 0x62, 0xC0, 0x01, 0xF8, 0x64, 0xC1, 112, 0, 0xF8, 0x6C,
                                     0xC1, 112,  0,    0xF8, 0x6B, 0xD1, 112,  0,    112,  0,    0xF8, 0x67, 0xC3,
                                     1,    0,    0xF8, 0x69, 0xC0, 0x00, 0xF8, 0x68, 0xB3, 0xC0, 0x00, 0xF8, 0x65,
                                     0xC1, 0x00, 0x00, 0xF8, 0x6D, 0xC1, 112,  0,    0xF8, 0x63, 0xB4, 0xFA};
  // The size is the fixed head, a 4-byte length, the 1792 data bytes and one closing byte. It is
  // an ASSERT because the checks below index into the result.
  ASSERT_EQ(got.size(), head.size() + 4 + 1792 + 1);
  EXPECT_TRUE(std::equal(head.begin(), head.end(), got.begin()));
  uint32_t length;
  // Copied with memcpy because the length sits at an unaligned place in the bytes. The comparison
  // relies on a little-endian host, as the stream stores the low byte first.
  std::memcpy(&length, &got[head.size()], 4);
  EXPECT_EQ(length, 1792u);
  EXPECT_TRUE(std::equal(bits.begin(), bits.end(), got.begin() + static_cast<long>(head.size()) + 4));
  EXPECT_EQ(got.back(), 0xB5);
}

TEST(PclXlStream, GrowsInFixedStepsAndCopies) {
  CPclXLStream s;
  // A stream that has never been written to must accept both a copy to null, which returns 0, and
  // a Reset, and still be usable for the Append below.
  EXPECT_EQ(s.CopyTo(nullptr), 0);
  s.Reset();
  const uint8_t five[5] = {1, 2, 3, 4, 5};
  s.Append(five, 5);
  EXPECT_EQ(s.GetLength(), 5);
  EXPECT_EQ(s.GetCapacity(), 128000);
  // The last byte of the first step is read to show that the unused tail is zeroed, not left as it
  // was allocated.
  EXPECT_EQ(s.Data()[127999], 0);
  CPclXLStream big;
  std::vector<uint8_t> lots(300000, 7);
  big.Append(lots.data(), lots.size());
  // Capacity grows in steps of 128000: two steps give 256000, too few for 300000 bytes, so three
  // are taken, 384000. A single large Append has to take several steps at once.
  EXPECT_EQ(big.GetCapacity(), 384000);
  EXPECT_EQ(big.GetLength(), 300000);
  uint8_t small[3] = {};
  // The second argument limits the copy: the stream holds 5 bytes, 3 are copied, and the return
  // value is the number copied.
  EXPECT_EQ(s.CopyTo(small, 3), 3);
  EXPECT_EQ(small[2], 3);
  s.Reset();
  EXPECT_EQ(s.GetLength(), 0);
  EXPECT_EQ(s.GetCapacity(), 0);
}

// Builds a record without a bitmap; tests that need one set the pointer themselves and pass its
// byte count as size. The origin (3, -2) and the size 40 are fixed because the expected bytes and
// font names below contain them.
builder::GlyphRecord Record(int type, uint16_t code, uint32_t w, uint32_t h, int32_t size) {
  builder::GlyphRecord r;
  r.type = type;
  r.code = code;
  r.size = 40;
  builder::SetFace(r.face, "Arial", 31);
  r.metrics.gmBlackBoxX = w;
  r.metrics.gmBlackBoxY = h;
  r.metrics.gmptGlyphOrigin.x = 3;
  r.metrics.gmptGlyphOrigin.y = -2;
  r.bitmapSize = size;
  return r;
}

TEST(PclXlFontDownload, CharacterRecordsAndNames) {
  // A 13 x 20 glyph with an 80-byte bitmap: 13 pixels a row, 2 bytes out of a pitch of 4.
  builder::GlyphRecord g = Record(0, 0x41, 13, 20, 80);
  std::vector<uint8_t> bits(80);
  // Each byte equals its own offset, so a value in the output tells which source byte it came
  // from.
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<uint8_t>(i);
  g.bitmap = bits.data();
  const std::vector<uint8_t> got = Encode([&](CPclXLStream& s) { builder::ReadBitmapChar(s, g); });
  // Two byte orders meet here. The code and the length 50 go low byte first, but the origin, width
  // and height inside the character data go high byte first: 3 is 0x00, 0x03 and -2 is 0xFF, 0xFE.
  // The length counts 10 bytes of character header plus 20 rows of 2 bytes.
  const std::vector<uint8_t> head = {0xC1, 0x41, 0x00, 0xF8, 0xA2, 0xC2, 50, 0, 0, 0, 0xF8, 0xA3, 0x53, 0xFA, 50, 0, 0, 0,
                                     0,    0,    0x00, 0x03, 0xFF, 0xFE, 0,  13, 0, 20};
  ASSERT_EQ(got.size(), head.size() + 40);
  EXPECT_TRUE(std::equal(head.begin(), head.end(), got.begin()));
  EXPECT_EQ(got[head.size() + 0], 0);
  EXPECT_EQ(got[head.size() + 1], 1);
  EXPECT_EQ(got[head.size() + 2], 4);  // the second row starts 4 bytes on
  // Row 19, byte 1 of the source: 19 * 4 + 1 = 77. The two padding bytes of each row are dropped
  // on the way.
  EXPECT_EQ(got[head.size() + 39], 77);
  g.bitmap = nullptr;

  // The design tile: 252 pixels, 32 bytes a row: D = 8074.
  builder::GlyphRecord tile = Record(1, 0x1111, 252, 252, 8064);
  // 252 pixels fill 32 bytes, already a multiple of 4, so nothing is dropped: 252 * 32 + 10 =
  // 8074.
  std::vector<uint8_t> tileBits(8064, 0x55);
  tile.bitmap = tileBits.data();
  const std::vector<uint8_t> t = Encode([&](CPclXLStream& s) { builder::ReadBitmapChar(s, tile); });
  uint32_t d;
  // The length starts at offset 6, after the five bytes of the character code and one tag byte.
  std::memcpy(&d, &t[6], 4);
  EXPECT_EQ(d, 8074u);
  EXPECT_EQ(t.size(), 18u + 8074u);
  tile.bitmap = nullptr;

  // No bitmap: a character of 10 bytes.
  const builder::GlyphRecord empty = Record(0, 0x20, 1, 1, 0);
  const std::vector<uint8_t> e = Encode([&](CPclXLStream& s) { builder::ReadBitmapChar(s, empty); });
  std::memcpy(&d, &e[6], 4);
  EXPECT_EQ(d, 10u);

  builder::GlyphRecord chart = Record(3, 0x41, 1, 1, 0);
  // Type 3 builds its name from face, size, style and angle, while types 0 to 2 have fixed names.
  // The spelling is pinned to the letter, as a font is found again only by the same name.
  EXPECT_EQ(builder::MakeFontName(chart), "Arial40PCLBOLD0");
  chart.style = 3;
  EXPECT_EQ(builder::MakeFontName(chart), "Arial40PCL0");
  chart.style = 1;
  chart.angle = -30;
  EXPECT_EQ(builder::MakeFontName(chart), "Arial40PCLBoldItalic-30");
  EXPECT_EQ(builder::MakeFontName(Record(0, 1, 1, 1, 0)), "PCLXLTEXTFONT");
  EXPECT_EQ(builder::MakeFontName(Record(1, 1, 1, 1, 0)), "PCLXLPATTERNFONT");
  EXPECT_EQ(builder::MakeFontName(Record(2, 1, 1, 1, 0)), "PCLXLFOOTFONT");
}

// Counts of a byte sequence in a stream.
size_t Count(const std::vector<uint8_t>& hay, const std::vector<uint8_t>& needle) {
  size_t n = 0;
  // Adding to i instead of subtracting the sizes keeps the unsigned arithmetic from wrapping when
  // the needle is longer than the hay; the loop then does not run.
  for (size_t i = 0; i + needle.size() <= hay.size(); ++i) {
    if (std::equal(needle.begin(), needle.end(), hay.begin() + static_cast<long>(i))) ++n;
  }
  return n;
}

TEST(PclXlFontDownload, OneHeaderPerFontBeforeItsFirstCharacter) {
  builder::GlyphList list;
  list.records.push_back(Record(0, 0x41, 1, 1, 0));
  list.records.push_back(Record(0, 0x42, 1, 1, 0));
  list.records.push_back(Record(1, 0x1111, 1, 1, 0));
  list.records.push_back(Record(2, 0x41, 1, 1, 0));
  CPclXLStream s;
  builder::DownloadGlyphFonts(s, list);
  const std::vector<uint8_t> bytes = Bytes(s);
  // These are the last bytes of BeginFontHeader, after the font name, so they match whatever the
  // name is. Four records give three headers because the first two share a font.
  const std::vector<uint8_t> beginFont = {0xF8, 0xA9, 0x4F};
  EXPECT_EQ(Count(bytes, beginFont), 3u);
  // Order: header TEXT, char, char, header PATTERN, char, header FOOT, char.
  std::string text(bytes.begin(), bytes.end());
  // The name is also written with each character, so find must return its first occurrence, the
  // one in the header.
  const size_t textHeader = text.find("PCLXLTEXTFONT");
  const size_t patternHeader = text.find("PCLXLPATTERNFONT");
  const size_t footHeader = text.find("PCLXLFOOTFONT");
  EXPECT_LT(textHeader, patternHeader);
  EXPECT_LT(patternHeader, footHeader);
  CPclXLStream footerOnly;
  // The same mixed list goes in, so the footer download has to pick out its own records.
  builder::DownloadFooterGlyphs(footerOnly, list);
  const std::vector<uint8_t> fb = Bytes(footerOnly);
  const std::string f(fb.begin(), fb.end());
  EXPECT_EQ(f.find("PCLXLTEXTFONT"), std::string::npos);
  EXPECT_NE(f.find("PCLXLFOOTFONT"), std::string::npos);
  list.records.clear();
}

}  // namespace
