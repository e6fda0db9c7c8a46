// The soft-font and font-selection commands and the text strings of the
// PCL5 writer: the bytes of each case, read back by our PCL 5 decoder with
// its strict checks (soft-font framing, characters after their header,
// labels ended by the terminator in force).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cache_fixture.h"
#include "framework/device_fonts.h"
#include "pcl5_fake_device_fonts.h"
#include "pcl5_writer_rig.h"
#include "pdl/pcl5_decode/pcl5_decoder.h"
#include "pdl/pcl5c/pcl5c_printer.h"
#include "platform/strings.h"

namespace {

using pcl5test::Show;

using pcl5test::CFakeDeviceFonts;

// Device font 1 "Courier" (typeface 4099), 2 "Univers" (4148), 3 "@Mincho"
// (a vertical font, 28825).
class CFontWriter : public CPcl5cPrinter {
 public:
  using CPcl5cPrinter::CPcl5cPrinter;
  // Device font numbers count from 1, so font n is element n - 1 of this list. The writer asks for
  // the list through DeviceFonts, which lends out this member and keeps ownership.
  CFakeDeviceFonts deviceFonts;
  CApiDeviceFonts* DeviceFonts() override { return &deviceFonts; }
};

struct Rig : pcl5test::WriterRig<CFontWriter> {
  size_t selected = 0;  // bytes of the font selection, in the output
  // The order fixes the numbers the tests use: Courier becomes 1, Univers 2 and @Mincho 3.
  Rig() { w.deviceFonts.fonts = {{u"Courier", 4099}, {u"Univers", 4148}, {u"@Mincho", 28825}}; }
};

constexpr DWORD kResident = 1u << 0;
constexpr DWORD kBold = 1u << 9;
constexpr DWORD kItalic = 1u << 10;
constexpr DWORD kBitmapSoftFont = 1u << 17;

// A soft font (face by id) or a resident one (device font n, escapement).
struct SoftFont : cachetest::CFakeFont {
  explicit SoftFont(DWORD id, DWORD flags = 0) : cachetest::CFakeFont(id, flags) {
    // The letter comes from the id, so fonts 1 and 2 have different face names and get separate
    // cache entries. The name is kept in the object because the description merely points to it.
    face = u"Soft Face " + std::u16string(1, static_cast<char16_t>(u'A' + id % 26));
    desc.pszFaceName = face.data();
  }
};
struct ResidentFont : cachetest::CFakeFont {
  ResidentFont(DWORD device, LONG escapement, BYTE charset = 0, BYTE pitchFamily = 0, DWORD flags = 0)
      : cachetest::CFakeFont(device, kResident | flags, charset) {
    desc.dwDeviceFace = device;
    // Escapement is in tenths of a degree: 300 is 30 degrees, 900 a quarter turn. The low bit of
    // the pitch and family byte marks a fixed-pitch font, as in the 0x31 used below.
    desc.lEscapement = escapement;
    desc.bPitchAndFamily = pitchFamily;
  }
};

// A format 16 bitmap font header: the 72-byte descriptor, a "BR" segment
// of 600 x 600 dpi, the null segment, a reserved byte and the checksum.
std::string BitmapFontHeader() {
  std::string h(72, '\0');
  h[1] = 72;
  h[2] = 16;
  // The symbol set goes high byte first: 629 is 0x0275, so 0x02 and then 0x75.
  h[13] = 1;
  h[14] = 629 >> 8;
  h[15] = static_cast<char>(629 & 0xFF);
  h[70] = static_cast<char>(254);
  // Segment name, a four-byte size of 4, then 600 twice as 0x0258. The explicit length keeps the
  // zero bytes in the string.
  h += std::string("BR\0\0\0\x04\x02\x58\x02\x58", 10);
  h += std::string("\xFF\xFF\0\0\0\0", 6);
  h += '\0';
  // The checksum brings the sum of the bytes from offset 64 to a multiple of 256. Here they add up
  // to 1096, which leaves 72, so 184 is stored. It has to come last, after each byte it covers,
  // and makes the header 90 bytes long. The outer remainder turns 256 into 0.
  unsigned sum = 0;
  for (size_t i = 64; i < h.size(); ++i) sum += static_cast<unsigned char>(h[i]);
  h += static_cast<char>((256 - sum % 256) % 256);
  return h;
}

// A format 4 class 1 character descriptor of width x height dots and its
// rows (all black).
std::string BitmapChar(int width, int height) {
  std::string c(16, '\0');
  c[0] = 4;
  c[2] = 14;
  c[3] = 1;
  c[10] = static_cast<char>(width >> 8);
  c[11] = static_cast<char>(width & 0xFF);
  c[12] = static_cast<char>(height >> 8);
  c[13] = static_cast<char>(height & 0xFF);
  // Rows are padded to whole bytes. 8 x 2 dots take 2 bytes, 18 with the descriptor; 256 x 1100
  // dots take 32 x 1100 = 35200.
  c += std::string(static_cast<size_t>((width + 7) / 8) * height, '\xFF');
  return c;
}

const BYTE* Bytes(const std::string& s) { return reinterpret_cast<const BYTE*>(s.data()); }

pcl5dec::Result Strict(const std::string& stream) {
  // The leading reset gives the decoder a known starting state. A rule violation fails the test
  // but still returns the result, so a caller that indexes into it has to check the sizes first.
  pcl5dec::Result r = pcl5dec::Decode("\x1B" "E" + stream);
  EXPECT_TRUE(r.ok) << r.error.offset << ": " << r.error.rule << "\n" << Show(stream);
  return r;
}

// Header, one character, selection: a soft font the decoder rebuilds.
void DownloadOneChar(Rig& rig, CApiObjFont& font, WORD wGlyph) {
  // The order matters: the format bit is set before the font is first looked up, the header is
  // closed before the first character, and the character goes between its own begin and end calls.
  // A failed ASSERT leaves this helper but not the calling test.
  const std::string header = BitmapFontHeader();
  CFontWriter& w = rig.w;
  w.SetFontDownloadFormat(&font, true);
  ASSERT_EQ(w.BeginFontHeader(&font, static_cast<DWORD>(header.size())), 1);
  w.SendFontData(static_cast<DWORD>(header.size()), Bytes(header));
  w.EndFontHeader();
  const std::string ch = BitmapChar(8, 2);
  w.BeginCharDownload(&font);
  // The glyph is a key for the cache, not the code sent. The first character of a font gets
  // 0x8021, which is the 32801 in the expected streams, and the next one 0x8022.
  w.DownloadChar(wGlyph, static_cast<WORD>(ch.size()), Bytes(ch), false);
  w.EndCharDownload();
}

}  // namespace

// Each command's escapes, byte for byte.
TEST(Pcl5FontCommands, EachCommandWritesItsEscapes) {
  const std::string header = BitmapFontHeader();
  const std::string ch = BitmapChar(8, 2);
  struct Case {
    const char* name;
    std::function<void(Rig&)> run;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"header of the first soft font: id 16384",
       [&](Rig& r) {
         SoftFont f(1);
         EXPECT_EQ(r.w.BeginFontHeader(&f, static_cast<DWORD>(header.size())), 1);
         r.w.SendFontData(static_cast<DWORD>(header.size()), Bytes(header));
         r.w.EndFontHeader();
       },
       "\x1B*c16384D\x1B)s90W" + header},
      {"a header already sent: 2, nothing written",
       [&](Rig& r) {
         SoftFont f(1);
         r.w.BeginFontHeader(&f, static_cast<DWORD>(header.size()));
         r.w.SendFontData(static_cast<DWORD>(header.size()), Bytes(header));
         r.w.EndFontHeader();
         r.Take();
         // Both 1 and 2 mean that the font can be used; 2 tells the caller to skip the header
         // data. A resident font gives 2 from the start.
         EXPECT_EQ(r.w.BeginFontHeader(&f, static_cast<DWORD>(header.size())), 2);
       },
       ""},
      {"a resident font has no header",
       [&](Rig& r) {
         ResidentFont f(1, 0);
         EXPECT_EQ(r.w.BeginFontHeader(&f, 90), 2);
       },
       ""},
      {"a character: selected as primary by id, code and data",
       [&](Rig& r) {
         SoftFont f(1);
         DownloadOneChar(r, f, 'A');
       },
       "\x1B*c16384D\x1B)s90W" + header + "\x1B*c16384D\x1B(16384X\x1B*c32801E\x1B(s18W" + ch},
      {"deleting the first soft font",
       [&](Rig& r) {
         SoftFont f(1);
         DownloadOneChar(r, f, 'A');
         r.Take();
         // DeleteSoftFont takes the cache entry, not the font, so the entry is looked up first.
         // Its id and the delete control share one prefix, giving c16384d2F.
         r.w.DeleteSoftFont(r.w.FindOrAddFont(&f, false));
       },
       "\x1B*c16384d2F"},
      {"a character by glyph index: code 65535",
       [&](Rig& r) {
         SoftFont f(1);
         r.w.BeginFontHeader(&f, static_cast<DWORD>(header.size()));
         r.w.SendFontData(static_cast<DWORD>(header.size()), Bytes(header));
         r.w.EndFontHeader();
         r.w.BeginCharDownload(&f);
         // Unlike 'A', which is given the counted code 32801, glyph 65535 is sent under its own
         // number.
         r.w.DownloadChar(65535, static_cast<WORD>(ch.size()), Bytes(ch), false);
         r.w.EndCharDownload();
       },
       "\x1B*c16384D\x1B)s90W" + header + "\x1B*c16384D\x1B(16384X\x1B*c65535E\x1B(s18W" + ch},
      {"a soft font selected: characteristics, parsing, symbol set, id",
       [&](Rig& r) {
         SoftFont f(1);
         // The arguments after the font are height, symbol set, style and weight. 629 = 19 x 32 +
         // 21 gives 19U, by the same rule as in the command writer tests.
         EXPECT_EQ(r.w.SelectTextFont(&f, 12, 629, 0, 0), 1);
       },
       "\x1B(s1p12v0s0B\x1B&t38P\x1B(19U\x1B(16384X"},
      {"the same font again: 2, nothing written",
       [&](Rig& r) {
         SoftFont f(1);
         r.w.SelectTextFont(&f, 12, 629, 0, 0);
         r.Take();
         EXPECT_EQ(r.w.SelectTextFont(&f, 12, 629, 0, 0), 2);
       },
       ""},
      {"the same font at another height",
       [&](Rig& r) {
         SoftFont f(1);
         r.w.SelectTextFont(&f, 12, 629, 0, 0);
         r.Take();
         r.w.SelectTextFont(&f, 10, 629, 0, 0);
       },
       "\x1B(s1p10v0s0B\x1B&t38P\x1B(19U\x1B(16384X"},
      {"a bitmap soft font: no characteristics",
       [&](Rig& r) {
         SoftFont f(1, kBitmapSoftFont);
         r.w.SelectTextFont(&f, 12, 629, 0, 0);
       },
       "\x1B&t38P\x1B(19U\x1B(16384X"},
      {"a resident fixed font: pitch 140 / height, typeface",
       [&](Rig& r) {
         ResidentFont f(1, 0, 0, 0x31);
         // A fixed-pitch font is chosen by pitch in place of height: 140 / 12 = 11.666667
         // characters per inch, and 140 / 10 = 14 in the next case.
         r.w.SelectTextFont(&f, 12, 629, 0, 3);
       },
       "\x1B(s0p11.666667h0s3B\x1B&t0P\x1B(19U\x1B(s4099T"},
      {"a resident fixed font of height 10: pitch 14",
       [&](Rig& r) {
         ResidentFont f(1, 0, 0, 0x31);
         r.w.SelectTextFont(&f, 10, 629, 0, 0);
       },
       "\x1B(s0p14h0s0B\x1B&t0P\x1B(19U\x1B(s4099T"},
      {"a resident font rotated by 30 degrees: SD and DI",
       [&](Rig& r) {
         ResidentFont f(2, 300, 0, 0, kBold);
         // DI takes the run and the rise of the baseline: eM11 as it is and eM12 with its sign
         // turned, so -0.5 becomes 0.500000. SD repeats the selection as pairs of kind and value,
         // for instance 1,629 for the symbol set and 7,4148 for the typeface.
         f.desc.xform.eM11 = 0.866025f;
         f.desc.xform.eM12 = -0.5f;
         r.w.SelectTextFont(&f, 12, 629, 0, 3);
       },
       "\x1B(s1p12v0s3B\x1B&t0P\x1B(19U\x1B(s4148T\x1B%1BSD1,629,2,1,4,12,5,0,6,3,7,4148DI0.866025,0.500000"},
      {"an italic fixed font rotated: pitch pair 3 truncated",
       [&](Rig& r) {
         ResidentFont f(1, 450, 0, 0x31, kItalic);
         // The matrix gives the direction, not the escapement: with eM11 at 1 and eM12 untouched
         // the result is DI1,0 in spite of the 450. Posture 1 in the SD comes from the italic
         // flag, while the PCL style stays at the 0 passed in.
         f.desc.xform.eM11 = 1;
         r.w.SelectTextFont(&f, 12, 629, 0, 0);
       },
       "\x1B(s0p11.666667h0s0B\x1B&t0P\x1B(19U\x1B(s4099T\x1B%1BSD1,629,2,0,3,11,5,1,6,0,7,4099DI1,0"},
      {"a Shift-JIS resident font rotated by 90 degrees: no SD or DI",
       [&](Rig& r) {
         ResidentFont f(1, 900, 0x80);
         r.w.SelectTextFont(&f, 12, 629, 0, 0);
       },
       "\x1B(s0p12v0s0B\x1B&t31P\x1B(19U\x1B(s4099T"},
      {"an Arabic font: symbol set code 2",
       [&](Rig& r) {
         SoftFont f(1);
         // The character set overrides the 629 passed in. Code 2 is 0 x 32 + 2, and 64 + 2 is 'B',
         // hence 0B.
         f.desc.bCharSet = 0xB2;
         r.w.SelectTextFont(&f, 12, 629, 0, 0);
       },
       "\x1B(s1p12v0s0B\x1B&t38P\x1B(0B\x1B(16384X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new writer, since the caches would otherwise suppress escapes that an
    // earlier case had already sent.
    Rig rig;
    c.run(rig);
    // A selection with SD and DI ends inside HP-GL/2 with its last command still open. The bytes
    // are compared as they stand, and the closing sequence is added just for the decoder.
    const std::string out = rig.Take();
    EXPECT_EQ(Show(out), Show(c.expected));
    // Our decoder reads the stream strictly (labels need their SD context:
    // judged in the text tests).
    Strict(out + (rig.w.InHpglMode() ? ";\x1B%1A" : ""));
  }
}

// A character longer than one block goes as a first block and a
// continuation with the same code; only the first block takes a new code.
TEST(Pcl5FontCommands, ContinuationBlocksKeepTheirCode) {
  Rig rig;
  SoftFont f(1);
  const std::string header = BitmapFontHeader();
  rig.w.BeginFontHeader(&f, static_cast<DWORD>(header.size()));
  rig.w.SendFontData(static_cast<DWORD>(header.size()), Bytes(header));
  rig.w.EndFontHeader();
  const std::string big = BitmapChar(256, 1100);  // 16 + 35200 bytes
  // 32767 is the largest count a block can carry. Of the 35216 bytes 2449 remain, and the two
  // bytes in front that mark a continuation make the second block 2451.
  std::string first = big.substr(0, 32767);
  std::string second = std::string("\x04\x01", 2) + big.substr(32767);
  rig.w.BeginCharDownload(&f);
  rig.w.DownloadChar('A', static_cast<WORD>(first.size()), Bytes(first), false);
  // The last argument marks a continuation. The writer then repeats code 32801 instead of counting
  // on, so the decoder joins both blocks into one character.
  rig.w.DownloadChar('A', static_cast<WORD>(second.size()), Bytes(second), true);
  const std::string small = BitmapChar(8, 2);
  rig.w.DownloadChar('B', static_cast<WORD>(small.size()), Bytes(small), false);
  rig.w.EndCharDownload();
  const std::string out = rig.Take();
  const pcl5dec::Result r = Strict(out);
  ASSERT_EQ(r.fonts.size(), 1u);
  ASSERT_EQ(r.fonts[0].chars.size(), 2u);
  EXPECT_EQ(r.fonts[0].chars[0].code, 0x8021);
  EXPECT_EQ(r.fonts[0].chars[0].blocks, 2);
  EXPECT_EQ(r.fonts[0].chars[0].height, 1100);
  EXPECT_EQ(r.fonts[0].chars[1].code, 0x8022);  // the counter moved once for 'A'
  EXPECT_NE(out.find("\x1B*c32801E\x1B(s32767W"), std::string::npos);
  EXPECT_NE(out.find("\x1B*c32801E\x1B(s2451W"), std::string::npos);
  // Both blocks of 'A' and the whole of 'B' count against the memory.
  EXPECT_EQ(rig.w.m_dwMemoryUsed, header.size() + first.size() + second.size() + small.size());
}

TEST(Pcl5FontCommands, NewCharsAreFilteredOnce) {
  Rig rig;
  SoftFont f(1);
  DownloadOneChar(rig, f, 'A');
  WORD list[] = {'A', 'A', 'B', 0};
  // The list ends with 0 and is compacted in place: both 'A' are dropped because that glyph is
  // already in the font, and 'B' moves to the front with a new 0 behind it.
  EXPECT_EQ(rig.w.FilterNewChars(&f, list), 1);
  EXPECT_EQ(list[0], 'B');
  EXPECT_EQ(list[1], 0);

  const WORD codes[] = {'C', 'A', 'D', 'C', 'E'};
  // The output needs one element more than the input, for the closing 0 when every code is new.
  WORD out[6] = {};
  INT positions[5] = {};
  // 'A' is already in the font and the second 'C' is a repeat, so three of five remain. The
  // positions are the indexes of the first occurrences: 0, 2 and 4.
  EXPECT_EQ(rig.w.CollectNewChars(&f, codes, 5, out, positions), 3);
  EXPECT_EQ(out[0], 'C');
  EXPECT_EQ(out[1], 'D');
  EXPECT_EQ(out[2], 'E');
  EXPECT_EQ(out[3], 0);
  EXPECT_EQ(positions[0], 0);
  EXPECT_EQ(positions[1], 2);
  EXPECT_EQ(positions[2], 4);

  ResidentFont resident(1, 0);
  WORD any[] = {'A', 0};
  // The characters of a resident font are in the printer, so nothing is left to download and the
  // list comes back empty.
  EXPECT_EQ(rig.w.FilterNewChars(&resident, any), 0);
  EXPECT_EQ(any[0], 0);

  rig.w.BeginCharDownload(&f);
  EXPECT_NE(rig.w.IsCharDownloaded('A'), 0);
  // Filtering 'B' merely reported it as new. A glyph counts as present once DownloadChar has sent
  // it.
  EXPECT_EQ(rig.w.IsCharDownloaded('B'), 0);
  rig.w.EndCharDownload();
  EXPECT_EQ(rig.w.IsCharDownloaded('A'), 0);  // no download target
}

// A font the cache cannot hold (no description) makes every operation
// write nothing.
class CNoDescriptionFont : public cachetest::CFakeFont {
 public:
  CNoDescriptionFont() : cachetest::CFakeFont(1) {}
  FontDescription* GetFontInfo() override { return nullptr; }
};

TEST(Pcl5FontCommands, AFontWithoutEntryWritesNothing) {
  Rig rig;
  CNoDescriptionFont f;
  const BYTE data[4] = {1, 2, 3, 4};
  EXPECT_EQ(rig.w.BeginFontHeader(&f, 90), 0);
  EXPECT_EQ(rig.w.BeginCharDownload(&f), 0);
  // The failed begin set no target, so the character has nowhere to go and is refused with 0 as
  // well.
  EXPECT_EQ(rig.w.DownloadChar('A', 4, data, false), 0);
  EXPECT_EQ(rig.w.SelectTextFont(&f, 12, 629, 0, 0), 0);
  WORD list[] = {'A', 0};
  EXPECT_EQ(rig.w.FilterNewChars(&f, list), 0);
  EXPECT_EQ(rig.w.GetFontDownloadState(&f), 0);
  EXPECT_EQ(rig.Take(), "");
}

TEST(Pcl5FontCommands, DownloadFormatBits) {
  SoftFont f(1);
  CPcl5cPrinter w;
  w.SetFontDownloadFormat(&f, true);
  EXPECT_EQ(f.desc.dwFlags & (3u << 17), 1u << 17);  // bitmap: bit 17
  // The two format bits exclude each other. Masking both shows that choosing outline also clears
  // the bitmap bit set before.
  w.SetFontDownloadFormat(&f, false);
  EXPECT_EQ(f.desc.dwFlags & (3u << 17), 1u << 18);  // outline: bit 18
  char sz[16];
  EXPECT_EQ(CPcl5Writer::FormatFontNumber(sz, sizeof sz, w.FindOrAddFont(&f, false)), 1);
  EXPECT_STREQ(sz, "0");
}

// --- text strings ----------------------------------------------------------

namespace {

// The writer with a font selected; the selection's bytes taken.
void Select(Rig& rig, CApiObjFont& font, const pcl5::Point* pFirst = nullptr) {
  rig.w.SelectTextFont(&font, 12, 629, 0, 0);
  // The caller moves to the first character before a run by positions.
  if (pFirst) rig.w.SetCursorPosition(pFirst->x, pFirst->y);
  // The flushes push the selection out of the writer. Bytes still held would be missing from the
  // noted length and would show up as part of the text.
  rig.w.FlushTerminator();
  rig.w.FlushBuffer();
  rig.selected = rig.Sent().size();
}

// Collects the text of each label in stream order, without the terminator, so a label cut short by
// a byte of its own text shows up as a difference.
std::vector<std::string> Labels(const pcl5dec::Result& r) {
  std::vector<std::string> out;
  for (const pcl5dec::Item& it : r.items)
    if (it.kind == pcl5dec::Item::Kind::kHpgl && it.mnemonic == "LB") out.push_back(it.text);
  return out;
}

}  // namespace

TEST(Pcl5TextStrings, RunsAndLabels) {
  struct Case {
    const char* name;
    std::function<void(Rig&)> run;
    std::string expected;
    std::vector<std::string> labels;  // as the decoder reads them
  };
  const WORD abc[] = {'A', 'B', 'C'};
  const WORD withEtx[] = {'A', 3, 'B'};
  const pcl5::Point at[] = {{100, 200}, {140, 200}, {180, 200}};
  const std::vector<Case> cases = {
      {"unrotated resident font: raw bytes",
       [&](Rig& r) {
         ResidentFont f(2, 0);
         Select(r, f);
         r.w.SendTextString(3, abc);
       },
       "ABC", {}},
      {"rotated resident font: one label ended by ETX",
       [&](Rig& r) {
         ResidentFont f(2, 300);
         Select(r, f);
         r.w.SendTextString(3, abc);
       },
       "LBABC\x03;", {"ABC"}},
      {"rotated run holding ETX: DT 4 first",
       [&](Rig& r) {
         ResidentFont f(2, 300);
         Select(r, f);
         // The text holds 3, the default label terminator, and would end its own label after 'A'.
         // The next free byte, 4, is declared by DT before the label begins.
         r.w.SendTextString(3, withEtx);
       },
       "DT\x04;LBA\x03" "B\x04;", {"A\x03" "B"}},
      {"a label after a DT: the terminator in force ends it",
       [&](Rig& r) {
         ResidentFont f(2, 300);
         Select(r, f);
         r.w.SendTextString(3, withEtx);
         // DT stays in force across labels, so the second one ends with 4 and needs no new DT.
         r.w.SendTextString(3, abc);
       },
       "DT\x04;LBA\x03" "B\x04;LBABC\x04;", {"A\x03" "B", "ABC"}},
      {"a label holding ETX and the terminator in force: back to ETX",
       [&](Rig& r) {
         ResidentFont f(2, 300);
         Select(r, f);
         r.w.SendTextString(3, withEtx);
         // Now the terminator in force is in the text. The search starts at 3 again, finds it free
         // and switches back with another DT.
         const WORD both[] = {4, 'X'};
         r.w.SendTextString(2, both);
       },
       "DT\x04;LBA\x03" "B\x04;DT\x03;LB\x04X\x03;", {"A\x03" "B", "\x04X"}},
      {"an empty run in label mode: an empty label",
       [&](Rig& r) {
         ResidentFont f(2, 300);
         Select(r, f);
         r.w.SendTextString(0, abc);
       },
       "LB\x03;", {""}},
      {"an empty run otherwise: nothing",
       [&](Rig& r) {
         ResidentFont f(2, 0);
         Select(r, f);
         r.w.SendTextString(0, abc);
       },
       "", {}},
      {"device font 81 never uses labels; its raw bytes leave HP-GL/2 first",
       [&](Rig& r) {
         // The list has to reach element 80 for device number 81 to exist. The selection has left
         // HP-GL/2 open, so the command is ended and the context left before the raw bytes go out.
         r.w.deviceFonts.fonts.resize(81, {u"Other", 1});
         ResidentFont f(81, 300);
         Select(r, f);
         r.w.SendTextString(3, abc);
       },
       ";\x1B%1A" "ABC", {}},
      {"a soft font, rotated: its download codes, raw",
       [&](Rig& r) {
         SoftFont f(1);
         f.desc.lEscapement = 300;
         // The character has to be downloaded before the run, because the text is sent as its
         // download code: 'A' goes out as 0x80 0x21, high byte first.
         DownloadOneChar(r, f, 'A');
         Select(r, f);
         const WORD a[] = {'A'};
         r.w.SendTextString(1, a);
       },
       "\x80\x21", {}},
      {"characters by position as labels",
       [&](Rig& r) {
         ResidentFont f(2, 300);
         Select(r, f);
         // The first character gets no move of its own: the caller is expected to have placed it.
         // Each later one is preceded by a PA with its position.
         r.w.SendTextChars(3, abc, at);
       },
       "IW;LBA\x03;PA140,200;LBB\x03;PA180,200;LBC\x03;", {"A", "B", "C"}},
      {"a character equal to the terminator gets another one",
       [&](Rig& r) {
         ResidentFont f(2, 300);
         Select(r, f);
         // The first character is 3 itself, so DT 4 comes before it. The characters after it keep
         // that terminator.
         const WORD codes[] = {3, '0', 'B'};
         r.w.SendTextChars(3, codes, at);
       },
       "IW;DT\x04;LB\x03\x04;PA140,200;LB0\x04;PA180,200;LBB\x04;", {"\x03", "0", "B"}},
      {"characters by position, unrotated: cursor moves",
       [&](Rig& r) {
         ResidentFont f(2, 0);
         Select(r, f, at);
         // All three points share y = 200, so the cursor moves between the characters write x
         // alone.
         r.w.SendTextChars(3, abc, at);
       },
       "A\x1B*p140XB\x1B*p180XC", {}},
      {"a vertical Shift-JIS font: text path -1, no labels",
       [&](Rig& r) {
         ResidentFont f(3, 0, 0x80);
         Select(r, f, at);
         const WORD a[] = {'A'};
         r.w.SendTextChars(1, a, at);
       },
       "\x1B&c-1TA", {}},
      {"a Shift-JIS font at 90 degrees: print direction around each character",
       [&](Rig& r) {
         ResidentFont f(1, 900, 0x80);
         Select(r, f, at);
         // Print direction also turns the coordinate system, so it goes back to 0 before each move
         // and is set to 90 again for the next character.
         r.w.SendTextChars(2, abc, at);
       },
       "\x1B&a90PA\x1B&a0P\x1B*p140X\x1B&a90PB\x1B&a0P", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    c.run(rig);
    const std::string out = rig.Take();
    std::string shown = out.substr(rig.selected);
    // HP-GL/2 context is entered once, at the first command.
    if (shown.rfind("\x1B%1B", 0) == 0) shown.erase(0, 4);
    EXPECT_EQ(Show(shown), Show(c.expected));
    // Printing moves the cursor by widths the writer does not follow. With x unset, the next move
    // is written even if it names the old position.
    EXPECT_EQ(rig.w.m_ptCurrent.x, pcl5::kUnset);
    const pcl5dec::Result r = Strict(out + (rig.w.InHpglMode() ? "\x1B%1A" : ""));
    EXPECT_EQ(Labels(r), c.labels);
  }
}

// The terminator is never one HP-GL/2 cannot take: a run holding 3 to 9
// skips line feed (10), and ESC and ';' are passed over as well.
TEST(Pcl5TextStrings, TerminatorSkipsBytesThatCannotEndALabel) {
  Rig rig;
  ResidentFont f(2, 300);
  Select(rig, f);
  rig.Take();
  std::vector<WORD> codes;
  for (WORD b = 3; b <= 9; ++b) codes.push_back(b);
  // 3 is in force and in the text, 4 to 9 are in the text too, and 10 may not be used, which
  // leaves 11.
  rig.w.SendTextString(static_cast<WORD>(codes.size()), codes.data());
  std::string out = rig.Take();
  EXPECT_EQ(Show(out), Show("DT\x0B;LB\x03\x04\x05\x06\x07\x08\x09\x0B;"));
  pcl5dec::Result r = Strict("\x1B%1B" + out + "\x1B%1A");
  EXPECT_EQ(Labels(r).size(), 1u);

  // Every byte from 3 to 58 and from 11 up: ';' (59) and ESC are skipped.
  codes.clear();
  for (WORD b = 1; b <= 58; ++b)
    if (b != 10 && b != 27) codes.push_back(b);
  rig.w.SendTextString(static_cast<WORD>(codes.size()), codes.data());
  out = rig.Take();
  // The run now holds 11, the terminator in force. Each byte from 3 to 58 is either in the text or
  // barred, and 59 is the ';', so the first usable one is 60, '<'.
  EXPECT_EQ(out.substr(0, 3), "DT<");
}

// A run that holds every byte leaves no terminator free for one label: it
// goes as several labels, each ended by a byte it does not hold, so no byte
// of the text ends a label early and is read as a command.
TEST(Pcl5TextStrings, ARunHoldingEveryByteGoesAsSeveralLabels) {
  Rig rig;
  ResidentFont f(2, 300);
  Select(rig, f);
  rig.Take();
  std::vector<WORD> codes;
  std::string text;
  // Every byte of the Western code page, as the character it stands for.
  for (int pass = 0; pass < 2; ++pass)
    for (int b = 0; b <= 255; ++b) {
      const char ch = static_cast<char>(b);
      WCHAR wc = 0;
      // The writer takes characters, not bytes, so each byte is first turned into its character,
      // such as 0x80 into the euro sign. Sending has to turn it back into the same byte.
      ASSERT_EQ(MultiByteToWideChar(1252, 0, &ch, 1, &wc, 1), 1) << b;
      codes.push_back(static_cast<WORD>(wc));
      text.push_back(ch);
    }
  rig.w.SendTextString(static_cast<WORD>(codes.size()), codes.data());
  const std::string out = rig.Take();
  const pcl5dec::Result r = Strict("\x1B%1B" + out + (rig.w.InHpglMode() ? "\x1B%1A" : ""));
  ASSERT_TRUE(r.ok);
  // A single label cannot carry this run, as any terminator would also occur in the text. Joined
  // in order, the parts must still give the full text, with none lost or doubled at the seams.
  const std::vector<std::string> labels = Labels(r);
  EXPECT_GE(labels.size(), 2u);
  std::string joined;
  for (const std::string& l : labels) joined += l;
  // ESC prints as a space in a label (the next test).
  for (char& c : text)
    if (c == '\x1B') c = ' ';
  EXPECT_EQ(Show(joined), Show(text));
  for (const pcl5dec::Item& it : r.items)
    EXPECT_TRUE(it.kind != pcl5dec::Item::Kind::kHpgl || it.mnemonic == "LB" || it.mnemonic == "DT")
        << it.mnemonic;
}

// A label has no count, so an ESC in its text would begin a command (here a
// universal exit and a PJL line): in labels ESC prints as a space, in a run
// and character by character.
TEST(Pcl5TextStrings, EscapeInALabelPrintsAsASpace) {
  const std::u16string hostile = u"A\x1B%-12345X@PJL ENTER LANGUAGE=PCL\n";
  // By position the first two codes are sent, 'A' and the ESC, which is why "A " is expected there
  // and the complete line in the run.
  std::vector<WORD> codes(hostile.begin(), hostile.end());
  const pcl5::Point at[2] = {{100, 200}, {140, 200}};
  for (const bool bByPosition : {false, true}) {
    SCOPED_TRACE(bByPosition ? "by position" : "run");
    Rig rig;
    ResidentFont f(2, 300);
    Select(rig, f);
    rig.Take();
    if (bByPosition) rig.w.SendTextChars(2, codes.data(), at);
    else rig.w.SendTextString(static_cast<WORD>(codes.size()), codes.data());
    const std::string out = rig.Take();
    EXPECT_EQ(out.find('\x1B'), std::string::npos) << Show(out);
    const pcl5dec::Result r = Strict("\x1B%1B" + out + (rig.w.InHpglMode() ? "\x1B%1A" : ""));
    // A universal exit read from the text would show up as a job, so the count has to stay 0.
    EXPECT_EQ(r.jobs, 0);
    std::string joined;
    for (const std::string& l : Labels(r)) joined += l;
    EXPECT_EQ(Show(joined), Show(bByPosition ? std::string("A ") : std::string("A %-12345X@PJL ENTER LANGUAGE=PCL\n")));
  }
}

TEST(Pcl5TextStrings, OemText) {
  Rig rig;
  const char16_t text[] = u"Hi!";
  // No font has been selected: this text goes out as plain bytes, one for each character, and a
  // count of 0 writes nothing.
  rig.w.SendOemText(3, reinterpret_cast<LPCWSTR>(text));
  EXPECT_EQ(rig.Take(), "Hi!");
  rig.w.SendOemText(0, reinterpret_cast<LPCWSTR>(text));
  EXPECT_EQ(rig.Take(), "");
}

// The decoder's listing of a rotated resident font's selection and label.
TEST(Pcl5TextStrings, ListingOfARotatedLabel) {
  Rig rig;
  ResidentFont f(2, 300, 0, 0, kBold);
  f.desc.xform.eM11 = 0.866025f;
  f.desc.xform.eM12 = -0.5f;
  rig.w.SelectTextFont(&f, 12, 629, 0, 3);
  const WORD withEtx[] = {'A', 3, 'B'};
  rig.w.SendTextString(3, withEtx);
  // Leaving HP-GL/2 through the writer closes the context, so the stream can go to the decoder
  // with nothing added.
  rig.w.LeaveHpglMode();
  const pcl5dec::Result r = Strict(rig.Take());
  const std::string listing = pcl5dec::Listing(r);
  // The listing prints numbers as parsed, so the 0.500000 of the stream appears as 0.5.
  for (const char* line : {"SD1,629,2,1,4,12,5,0,6,3,7,4148", "DI0.866025,0.5", "ESC(s4148T"})
    EXPECT_NE(listing.find(line), std::string::npos) << line << "\n" << listing;
  EXPECT_EQ(Labels(r), std::vector<std::string>{"A\x03" "B"});
}

// Each of height, escapement, style and weight makes the selection go
// again; so does a printer reset.
TEST(Pcl5FontCommands, SelectionCaches) {
  Rig rig;
  SoftFont f(1);
  EXPECT_EQ(rig.w.SelectTextFont(&f, 12, 629, 0, 0), 1);
  rig.Take();
  EXPECT_EQ(rig.w.SelectTextFont(&f, 12, 629, 1, 0), 1);
  // A change of style alone sends the full selection again, including the parsing method, the
  // symbol set and the id, which are the same as before.
  EXPECT_EQ(Show(rig.Take()), Show("\x1B(s1p12v1s0B\x1B&t38P\x1B(19U\x1B(16384X"));
  EXPECT_EQ(rig.w.SelectTextFont(&f, 12, 629, 1, 3), 1);
  EXPECT_EQ(Show(rig.Take()), Show("\x1B(s1p12v1s3B\x1B&t38P\x1B(19U\x1B(16384X"));
  // A caller that changes nothing but the symbol set gets 2, and the printer keeps the earlier
  // set.
  EXPECT_EQ(rig.w.SelectTextFont(&f, 12, 2, 1, 3), 2) << "the symbol set alone is not compared";
  SoftFont g(2);
  EXPECT_EQ(rig.w.SelectTextFont(&g, 12, 629, 1, 3), 1) << "another font";
  EXPECT_EQ(Show(rig.Take()), Show("\x1B(s1p12v1s3B\x1B&t38P\x1B(19U\x1B(16385X"));
  // The reset forgets what was selected but not which id belongs to which font, so the same call
  // writes again and still names 16385.
  rig.w.ResetPrinter();
  rig.Take();
  EXPECT_EQ(rig.w.SelectTextFont(&g, 12, 629, 1, 3), 1);
  EXPECT_EQ(Show(rig.Take()), Show("\x1B(s1p12v1s3B\x1B&t38P\x1B(19U\x1B(16385X"));
}
