// The monochrome writer's font and label commands where they differ from
// the colour one: the character fill CF and the label fill from the
// current PCL pattern, the font selection (pitch below 1, labels by
// height, posture and weight from more flags), and the text characters
// (form feeds of single-byte fonts as spaces, labels filled with the
// pattern).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cache_fixture.h"
#include "pcl5_fake_device_fonts.h"
#include "pcl5_writer_rig.h"
#include "pdl/pcl5_decode/pcl5_decoder.h"
#include "pdl/pcl5e/pcl5e_printer.h"

namespace {

using pcl5test::Show;

// Flag bits as the font cache object carries them; ResidentFont sets this one on every font, and
// the cases add the others to change how the font is selected or its codes are sent.
constexpr DWORD kResident = 1u << 0;
constexpr DWORD kGlyphIndexCodes = 1u << 4;
constexpr DWORD kItalic = 1u << 6;
constexpr DWORD kBoldSimulated = 1u << 9;
constexpr DWORD kItalicSimulated = 1u << 10;

// Device font 1 "Courier" (typeface 4099), 2 "Univers" (4148).
class CFontWriter : public CPcl5ePrinter {
 public:
  using CPcl5ePrinter::CPcl5ePrinter;
  // The writer hands out a pointer to this member, so a rig can fill the table after the writer is
  // built. The faces are numbered from 1: device 1 is the first entry and gives typeface 4099.
  pcl5test::CFakeDeviceFonts deviceFonts;
  CApiDeviceFonts* DeviceFonts() override { return &deviceFonts; }
};

struct Rig : pcl5test::WriterRig<CFontWriter> {
  Rig() { w.deviceFonts.fonts = {{u"Courier", 4099}, {u"Univers", 4148}}; }
};

// The escapement is in tenths of a degree. Zero keeps the text in PCL; 300 or 450 makes the writer
// add an SD font definition and send labels. The pitch family 0x31 marks a fixed font, selected by
// pitch (s0p..h), while 0 gives a proportional one, selected by height (s1p..v).
struct ResidentFont : cachetest::CFakeFont {
  ResidentFont(DWORD device, LONG escapement, BYTE pitchFamily = 0, DWORD flags = 0)
      : cachetest::CFakeFont(device, kResident | flags) {
    desc.dwDeviceFace = device;
    desc.lEscapement = escapement;
    desc.bPitchAndFamily = pitchFamily;
    // Normal weight, expected as stroke weight 0 in SD; a case that wants bold overrides it or
    // sets the simulation flag.
    desc.lWeight = 400;
    desc.xform.eM11 = 1;
  }
};

struct Case {
  const char* name;
  std::function<void(CFontWriter&)> run;
  std::string expected;
};

// Each case gets a fresh rig, so no cached fill, font or pattern state passes from one case to the
// next, and their order does not matter.
void ExpectStreams(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    c.run(rig.w);
    // Streams that stay in PCL skip this step; the others are compared after HP-GL/2 has been
    // closed, which is why their expected bytes end in a semicolon.
    if (rig.w.InHpglMode()) rig.w.EndHpglCommand();
    EXPECT_EQ(Show(rig.Take()), Show(c.expected));
  }
}

TEST(Pcl5eFontCommands, CharacterFill) {
  ExpectStreams({
      {"mode 0, pen 0: CF alone", [](CFontWriter& w) { w.SetCharacterFill(0, 0); }, "\x1B%1BCF;"},
      {"mode 3, pen 2: both", [](CFontWriter& w) { w.SetCharacterFill(3, 2); }, "\x1B%1BCF3,2;"},
      {"mode 2 with a pen: the mode only", [](CFontWriter& w) { w.SetCharacterFill(2, 5); }, "\x1B%1BCF2;"},
      {"pen 0, mode 1: the mode only", [](CFontWriter& w) { w.SetCharacterFill(1, 0); }, "\x1B%1BCF1;"},
      {"the same twice: once", [](CFontWriter& w) {
         w.SetCharacterFill(3, 2);
         w.SetCharacterFill(3, 2);
       },
       "\x1B%1BCF3,2;"},
      {"a new pen alone writes again", [](CFontWriter& w) {
         w.SetCharacterFill(3, 2);
         // The cache compares mode and pen together: the mode is still 3, but pen 4 differs from
         // 2, so the whole command goes out again. No semicolon stands between the two, as the
         // next mnemonic ends the command before it.
         w.SetCharacterFill(3, 4);
       },
       "\x1B%1BCF3,2CF3,4;"},
      {"the state-cache reset forgets it", [](CFontWriter& w) {
         w.SetCharacterFill(2, 0);
         // The reset itself writes no bytes and does not leave HP-GL/2: the second CF2 follows the
         // first directly, without another mode switch.
         w.ResetStateCaches();
         w.SetCharacterFill(2, 0);
       },
       "\x1B%1BCF2CF2;"},
  });
}

TEST(Pcl5eFontCommands, LabelFillFollowsThePclPattern) {
  ExpectStreams({
      {"20 % shading: FT10,20 and CF2; again nothing", [](CFontWriter& w) {
         w.SetPatternNumber(20);
         w.SelectFillPattern(2);
         w.SetCharacterFillFromPattern();
         // Entering HP-GL/2 in the first call forgets the PCL pattern number and area fill id. The
         // second call must still write nothing and not fall back to the solid FT1,0 of a writer
         // that never had a pattern.
         w.SetCharacterFillFromPattern();
       },
       "\x1B*c20G\x1B*v2T\x1B%1BFT10,20CF2;"},
      // The emitter hands the writer the printer's hatch number (style 2
      // is hatch 4, style 3 hatch 3).
      {"hatch style 2: FT21,4", [](CFontWriter& w) {
         w.SetPatternNumber(4);
         w.SelectFillPattern(3);
         w.SetCharacterFillFromPattern();
       },
       "\x1B*c4G\x1B*v3T\x1B%1BFT21,4CF2;"},
      {"hatch style 3: FT21,3", [](CFontWriter& w) {
         w.SetPatternNumber(3);
         w.SelectFillPattern(3);
         w.SetCharacterFillFromPattern();
       },
       "\x1B*c3G\x1B*v3T\x1B%1BFT21,3CF2;"},
      {"no pattern yet: solid FT1 and CF2", [](CFontWriter& w) { w.SetCharacterFillFromPattern(); },
       "\x1B%1BFT1,0CF2;"},
  });
}

TEST(Pcl5eFontCommands, UserPatternLabelsUseThePrintersId) {
  Rig rig;
  CFontWriter& w = rig.w;
  const BYTE data[8] = {0xFF, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xFF};
  w.SetPatternNumber(300);
  ASSERT_EQ(w.DownloadUserPattern(8, 8, 600, 600, 8, data), 1);
  // The caller's number 300 is not what goes into FT22; the writer maps it to an id of its own.
  // 0xFFFF would mean that no id is known for it.
  const WORD wId = w.GetPatternId(300);
  ASSERT_NE(wId, 0xFFFF);
  w.SelectFillPattern(4);
  // Drops the bytes of the download and the pattern selection, so that the comparison covers the
  // label fill alone.
  rig.Take();
  w.SetCharacterFillFromPattern();
  w.EndHpglCommand();
  EXPECT_EQ(Show(rig.Take()), Show("\x1B%1BFT22," + std::to_string(wId) + "CF2;"));
}

TEST(Pcl5eFontCommands, FontSelection) {
  ExpectStreams({
      {"a resident fixed font of height 200: pitch 0.7, no floor of 1", [](CFontWriter& w) {
         ResidentFont f(1, 0, 0x31);
         // Symbol set 629 becomes 19U in PCL, as 19 * 32 + ('U' - 64) = 608 + 21. The expected
         // pitch is 140 / height: 140 / 200 = 0.7 here and 140 / 12 = 11.666667 in the next case.
         w.SelectTextFont(&f, 200, 629, 0, 0);
       },
       "\x1B(s0p0.700000h0s0B\x1B&t0P\x1B(19U\x1B(s4099T"},
      {"a fixed font rotated by 45 degrees: SD with 2,1 and 4,height", [](CFontWriter& w) {
         // The angle does not show in the direction: DI1,0 is expected for 450 as for 300. In SD
         // the fixed font is given as proportional (2,1) with its height (4,12), although the PCL
         // selection before it uses the pitch.
         ResidentFont f(1, 450, 0x31);
         w.SelectTextFont(&f, 12, 629, 0, 0);
       },
       "\x1B(s0p11.666667h0s0B\x1B&t0P\x1B(19U\x1B(s4099T\x1B%1BSD1,629,2,1,4,12,5,0,6,0,7,4099DI1,0;"},
      {"italic (bit 6) gives posture 1, weight 700 stroke weight 3", [](CFontWriter& w) {
         ResidentFont f(2, 300, 0, kItalic);
         // Weight and posture show only in SD, as 6,3 and 5,1; the PCL selection keeps s0B. The
         // default weight of 400 gives 6,0.
         f.desc.lWeight = 700;
         w.SelectTextFont(&f, 12, 629, 0, 0);
       },
       "\x1B(s1p12v0s0B\x1B&t0P\x1B(19U\x1B(s4148T\x1B%1BSD1,629,2,1,4,12,5,1,6,3,7,4148DI1,0;"},
      {"simulated italic and bold as in the colour writer", [](CFontWriter& w) {
         // The weight stays at 400 here, so the stroke weight 3 comes from the bold flag alone,
         // and the posture 1 from the simulated italic flag.
         ResidentFont f(2, 300, 0, kItalicSimulated | kBoldSimulated);
         w.SelectTextFont(&f, 12, 629, 0, 0);
       },
       "\x1B(s1p12v0s0B\x1B&t0P\x1B(19U\x1B(s4148T\x1B%1BSD1,629,2,1,4,12,5,1,6,3,7,4148DI1,0;"},
  });
}

TEST(Pcl5eFontCommands, TextCharacters) {
  const pcl5::Point at[] = {{100, 200}, {140, 200}, {180, 200}};
  ExpectStreams({
      {"a form feed of a single-byte font goes out as a space", [&](CFontWriter& w) {
         ResidentFont f(2, 0);
         w.SelectTextFont(&f, 12, 629, 0, 0);
         // The selection has to be complete before text follows: a PCL sequence whose final letter
         // is still pending would take the text bytes as part of itself.
         w.FlushTerminator();
         w.FlushBuffer();
         // A raw form feed would eject the page. The first character goes out without a cursor
         // move; the second sets x and y, and the third only x, because y is still 200.
         const WORD codes[] = {'A', '\f', 'B'};
         w.SendTextChars(3, codes, at);
       },
       "\x1B(s1p12v0s0B\x1B&t0P\x1B(19U\x1B(s4148TA\x1B*p140x200Y \x1B*p180XB"},
      {"in a double-byte font the code is sent unchanged", [&](CFontWriter& w) {
         // This flag changes the text parsing method from 0 to 38 and makes each code two bytes,
         // high byte first.
         ResidentFont f(2, 0, 0, kGlyphIndexCodes);
         w.SelectTextFont(&f, 12, 629, 0, 0);
         w.FlushTerminator();
         w.FlushBuffer();
         // Code 0xDC80 is past the rows the lead byte can count (a sum that
         // wrapped would give 12, a form feed, and 32): it goes as itself.
         const WORD codes[] = {0xDC80};
         w.SendTextChars(1, codes, at);
       },
       std::string("\x1B(s1p12v0s0B\x1B&t") + "38P\x1B(19U\x1B(s4148T\xDC\x80"},
      {"labels: the pattern's fill once before the first", [&](CFontWriter& w) {
         w.SetPatternNumber(20);
         w.SelectFillPattern(2);
         ResidentFont f(2, 300);
         // The rotated font already enters HP-GL/2 here, after the pattern was chosen in PCL. The
         // shading of 20 must outlive that switch, since FT and CF are written only before the
         // first label.
         w.SelectTextFont(&f, 12, 629, 0, 0);
         const WORD codes[] = {'A', 'B'};
         w.SendTextChars(2, codes, at);
       },
       "\x1B*c20G\x1B*v2T\x1B(s1p12v0s0B\x1B&t0P\x1B(19U\x1B(s4148T\x1B%1BSD1,629,2,1,4,12,5,0,6,0,7,4148DI1,0IW;"
       "FT10,20CF2LBA\x03;PA140,200;LBB\x03;"},
  });
}

// A character whose bytes hold ESC never reaches the printer as a
// command: it goes as transparent print data, in runs and one by one; the
// stream reads strictly.
TEST(Pcl5eFontCommands, EscapeBytesGoAsTransparentData) {
  const pcl5::Point at[] = {{100, 200}, {140, 200}, {180, 200}};
  // Sent raw, the middle code would join the B after it into an escape sequence. With the prefix
  // &p1X the printer takes exactly one following byte as data.
  const WORD codes[] = {'A', 0x1B, 'B'};
  const struct {
    const char* name;
    bool bPerChar;
    std::string expected;
  } cases[] = {
      {"a run", false, "A\x1B&p1X\x1B" "B"},
      {"one by one", true, "A\x1B*p140x200Y\x1B&p1X\x1B\x1B*p180XB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    ResidentFont f(2, 0);
    rig.w.SelectTextFont(&f, 12, 629, 0, 0);
    // Kept rather than dropped, because the decoder below needs the font selection ahead of the
    // text to read a whole stream.
    const std::string selection = rig.Take();
    if (c.bPerChar) rig.w.SendTextChars(3, codes, at);
    else rig.w.SendTextString(3, codes);
    const std::string out = rig.Take();
    EXPECT_EQ(Show(out), Show(c.expected));
    // The comparison above fixes the bytes; decoding from a printer reset also proves that a
    // strict reader finds no broken command in them.
    const pcl5dec::Result r = pcl5dec::Decode("\x1B" "E" + selection + out);
    EXPECT_TRUE(r.ok) << r.error.offset << ": " << r.error.rule;
  }
}

}  // namespace
