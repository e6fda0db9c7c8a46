// Page, cursor and raster state commands: each setter with its cache rule
// and the combined form, the escapes written on every call, the page ends
// and the HP-GL/2 shape and line commands.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/drawing_objects_api.h"
#include "pcl5_writer_rig.h"
#include "pdl/pcl5_decode/pcl5_decoder.h"
#include "pdl/pcl5c/pcl5c_printer.h"

namespace {

using pcl5::Point;
using pcl5test::Show;
using Rig = pcl5test::WriterRig<CPcl5cPrinter>;
using W = CPcl5cPrinter;

using Case = pcl5test::StreamCase<W>;

// The expected bytes start from a fresh writer and run to the end of the last command. A case that
// expects an empty string therefore proves that its calls match the assumed reset state.
void ExpectStreams(const std::vector<Case>& cases) { pcl5test::ExpectCaseStreams(cases, true); }

// Every cached setter: its escape, nothing for the same value again, and
// its combined form with the next setter of its group.
TEST(Pcl5StateCommands, CachedSettersWriteOnceAndCombine) {
  // The table takes an INT for all setters and each lambda casts it to the parameter type of its
  // method. A value must differ from the setter's assumed reset value, or the first call would
  // write nothing; value + 1 and value + 2 must fit the type too.
  struct Setter {
    const char* name;
    std::function<void(W&, INT)> set;
    INT value;
    const char* escape;  // as written alone
  } setters[] = {
      {"copies", [](W& w, INT v) { w.SetCopies(static_cast<WORD>(v)); }, 2, "\x1B&l2X"},
      {"duplex", [](W& w, INT v) { w.SetDuplex(static_cast<BYTE>(v)); }, 1, "\x1B&l1S"},
      {"left offset", [](W& w, INT v) { w.SetLeftOffset(v); }, -3, "\x1B&l-3U"},
      {"top offset", [](W& w, INT v) { w.SetTopOffset(v); }, 4, "\x1B&l4Z"},
      {"page side", [](W& w, INT v) { w.SetPageSide(static_cast<BYTE>(v)); }, 2, "\x1B&a2G"},
      {"output bin", [](W& w, INT v) { w.SetOutputBin(static_cast<BYTE>(v)); }, 3, "\x1B&l3G"},
      {"units", [](W& w, INT v) { w.SetUnitsPerInch(static_cast<WORD>(v)); }, 600, "\x1B&u600D"},
      {"media type", [](W& w, INT v) { w.SetMediaType(static_cast<BYTE>(v)); }, 2, "\x1B&l2M"},
      {"paper source", [](W& w, INT v) { w.SetPaperSource(static_cast<BYTE>(v)); }, 4, "\x1B&l4H"},
      {"page size", [](W& w, INT v) { w.SetPageSize(static_cast<BYTE>(v)); }, 26, "\x1B&l26A"},
      {"orientation", [](W& w, INT v) { w.SetOrientation(static_cast<BYTE>(v)); }, 1, "\x1B&l1O"},
      {"print direction", [](W& w, INT v) { w.SetPrintDirection(static_cast<WORD>(v)); }, 90, "\x1B&a90P"},
      {"top margin", [](W& w, INT v) { w.SetTopMargin(static_cast<WORD>(v)); }, 0, "\x1B&l0E"},
      {"text length", [](W& w, INT v) { w.SetTextLength(static_cast<WORD>(v)); }, 60, "\x1B&l60F"},
      {"left margin", [](W& w, INT v) { w.SetLeftMargin(static_cast<WORD>(v)); }, 0, "\x1B&a0L"},
      {"right margin", [](W& w, INT v) { w.SetRightMargin(static_cast<WORD>(v)); }, 80, "\x1B&a80M"},
      {"HMI", [](W& w, INT v) { w.SetHmi(v); }, 12, "\x1B&k12H"},
      {"VMI", [](W& w, INT v) { w.SetVmi(v); }, 8, "\x1B&l8C"},
      {"spacing", [](W& w, INT v) { w.SetSpacing(static_cast<BYTE>(v)); }, 1, "\x1B(s1P"},
      {"typeface", [](W& w, INT v) { w.SetTypeface(static_cast<WORD>(v)); }, 4099, "\x1B(s4099T"},
      {"text path", [](W& w, INT v) { w.SetTextPath(static_cast<SHORT>(v)); }, -1, "\x1B&c-1T"},
      {"raster resolution", [](W& w, INT v) { w.SetRasterResolution(static_cast<WORD>(v)); }, 600, "\x1B*t600R"},
      {"raster presentation", [](W& w, INT v) { w.SetRasterPresentation(static_cast<BYTE>(v)); }, 0, "\x1B*r0F"},
      {"compression", [](W& w, INT v) { w.SetCompressionMethod(static_cast<BYTE>(v)); }, 3, "\x1B*b3M"},
      {"raster height", [](W& w, INT v) { w.SetRasterHeight(v); }, 100, "\x1B*r100T"},
      {"raster width", [](W& w, INT v) { w.SetRasterWidth(v); }, 640, "\x1B*r640S"},
      {"destination height", [](W& w, INT v) { w.SetDestRasterHeight(v); }, 720, "\x1B*t720V"},
      {"destination width", [](W& w, INT v) { w.SetDestRasterWidth(v); }, 1440, "\x1B*t1440H"},
      {"scale algorithm", [](W& w, INT v) { w.SetScaleAlgorithm(static_cast<BYTE>(v)); }, 1, "\x1B*t1K"},
      {"source transparency", [](W& w, INT v) { w.SetSourceTransparency(static_cast<BYTE>(v)); }, 0, "\x1B*v0N"},
      {"pattern transparency", [](W& w, INT v) { w.SetPatternTransparency(static_cast<BYTE>(v)); }, 1, "\x1B*v1O"},
      {"logical operation", [](W& w, INT v) { w.SetLogicalOperation(static_cast<BYTE>(v)); }, 204, "\x1B*l204O"},
      {"rectangle width", [](W& w, INT v) { w.SetRectWidth(v); }, 30, "\x1B*c30A"},
      {"rectangle height", [](W& w, INT v) { w.SetRectHeight(v); }, 40, "\x1B*c40B"},
      {"pattern reference", [](W& w, INT v) { w.SetPatternReference(static_cast<BYTE>(v)); }, 0, "\x1B*p0R"},
      {"plot width", [](W& w, INT v) { w.SetPlotWidth(v); }, 8000, "\x1B*c8000K"},
      {"plot height", [](W& w, INT v) { w.SetPlotHeight(v); }, 11000, "\x1B*c11000L"},
      {"frame width", [](W& w, INT v) { w.SetPictureFrameWidth(v); }, 5760, "\x1B*c5760X"},
      {"frame height", [](W& w, INT v) { w.SetPictureFrameHeight(v); }, 7920, "\x1B*c7920Y"},
      {"pixel placement", [](W& w, INT v) { w.SetPixelPlacement(static_cast<BYTE>(v)); }, 1, "\x1B*l1R"},
  };
  for (const Setter& s : setters) {
    SCOPED_TRACE(s.name);
    Rig rig;
    s.set(rig.w, s.value);
    // The same value again must add nothing, so the stream still holds a single escape.
    s.set(rig.w, s.value);
    EXPECT_EQ(Show(rig.Take()), Show(s.escape));
    // A second value combines with the first: lower-case terminator.
    s.set(rig.w, s.value + 1);
    // Two changes in a row share one escape: the first terminator goes lower case and the second
    // command continues without a new prefix. Copies give ESC&l3x4X.
    s.set(rig.w, s.value + 2);
    std::string first = s.escape;
    const char term = first.back();
    // Everything before the first digit or minus sign is the group prefix. The minus belongs to
    // the search because of values like -3: ESC&l-3U yields the prefix ESC&l and then -2u-1U.
    // Setting bit 0x20 turns the upper-case terminator into its lower-case form.
    first = first.substr(0, first.find_first_of("-0123456789")) + std::to_string(s.value + 1) +
            static_cast<char>(term | 0x20) + std::to_string(s.value + 2) + term;
    EXPECT_EQ(Show(rig.Take()), Show(first));
  }
}

TEST(Pcl5StateCommands, OtherCommands) {
  ExpectStreams({
      {"font height: only a change of the whole number writes", [](W& w) {
         // 12.5 has the same whole part as the 12 already sent and is skipped. 13.25 passes the
         // test and is then written in full, not cut to 13.
         w.SetHeight(12.0f);
         w.SetHeight(12.5f);
         w.SetHeight(13.25f);
       },
       "\x1B(s12v13.250000V"},
      {"pitch", [](W& w) { w.SetPitch(16.67f); }, "\x1B(s16.670000H"},
      {"symbol set, every time", [](W& w) {
         // The number packs the set as 32 * 8 + 21, and 21 + 64 is the code of 'U', which gives
         // 8U. There is no cache for this one, so a repeat costs a full escape.
         w.SelectSymbolSet(277);
         w.SelectSymbolSet(277);
       },
       "\x1B(8U\x1B(8U"},
      {"symbol set in HP-GL/2 context", [](W& w) {
         // A font selection escape belongs to PCL, so the writer first ends SP with its ';' and
         // leaves HP-GL/2 by ESC%1A.
         w.SelectPen(1);
         w.SelectSymbolSet(277);
       },
       "\x1B%1BSP1;\x1B%1A\x1B(8U"},
      {"raster transfer of 0 bytes", [](W& w) { w.TransferRasterData(0, nullptr); }, "\x1B*b0W"},
      {"raster transfer after a compression method", [](W& w) {
         // Method and transfer share the ESC*b prefix and combine. The row bytes must directly
         // follow the W, since the printer reads exactly the 3 bytes announced.
         w.SetCompressionMethod(2);
         const BYTE row[3] = {'a', 'b', 'c'};
         w.TransferRasterData(3, row);
       },
       "\x1B*b2m3Wabc"},
      {"end of raster graphics: the compression method goes again", [](W& w) {
         // Ending the graphics makes the cached method invalid; were it kept, the next raster
         // would go out without its 2M.
         w.SetCompressionMethod(2);
         w.EndRasterGraphics();
         w.SetCompressionMethod(2);
       },
       "\x1B*b2M\x1B*rC\x1B*b2M"},
      {"raster start and y offset", [](W& w) {
         // The two commands have different prefixes, ESC*r and ESC*b, and can't be joined.
         w.StartRasterGraphics(1);
         w.SetRasterYOffset(5);
       },
       "\x1B*r1A\x1B*b5Y"},
      {"destination sizes in the real form", [](W& w) {
         // The real form is written even for an unchanged 100, and it also discards the cached
         // integer, so the last call writes 100 once more. Only a width set twice through the
         // integer setter is skipped.
         w.SetDestRasterWidth(100);
         w.SetDestRasterHeightReal(2.5f);
         w.SetDestRasterWidthReal(100);
         w.SetDestRasterWidth(100);
       },
       "\x1B*t100h2.500000v100h100H"},
      {"picture frame anchor", [](W& w) { w.SetPictureFrameAnchor(); }, "\x1B*c0T"},
      {"fill pattern unchanged writes nothing; a new id writes both", [](W& w) {
         // The selection refers to whatever pattern number is current, so a new number makes the
         // same selection type count as changed.
         w.SetPatternNumber(10);
         w.SelectFillPattern(2);
         w.SelectFillPattern(2);
         w.SetPatternNumber(20);
         w.SelectFillPattern(2);
       },
       "\x1B*c10G\x1B*v2T\x1B*c20G\x1B*v2T"},
      {"a rectangle fill between two selections keeps the selection", [](W& w) {
         // Each fill sends the pattern number again ahead of its P, which lets two fills run
         // together in one ESC*c sequence. The repeated selection between them leaves no bytes, or
         // it would break that sequence.
         w.SetPatternNumber(5);
         w.SelectFillPattern(2);
         w.FillRectangle(2);
         w.SelectFillPattern(2);
         w.FillRectangle(2);
       },
       "\x1B*c5G\x1B*v2T\x1B*c5g2p5g2P"},
      {"an uncached user pattern number fills with 65535", [](W& w) {
         // Setting 101 writes nothing by itself here; the number is resolved when the fill is
         // written.
         w.SetPatternNumber(101);
         w.FillRectangle(4);
       },
       "\x1B*c65535g4P"},
      {"line attributes at their reset values: nothing", [](W& w) { w.SendLineAttributes(1, 1, 5); }, ""},
      {"line attributes: the changed kinds only", [](W& w) {
         // LA takes pairs of kind and value. From the reset values 1, 1 and 5 the first call
         // changes kind 1 only; the second keeps it and sends kinds 2 and 3 as 2,3 and 3,10.
         w.SendLineAttributes(2, 1, 5);
         w.SendLineAttributes(2, 3, 10);
       },
       "\x1B%1BLA1,2LA2,3,3,10;"},
      {"line type solid after the reset: nothing", [](W& w) { w.SetLineType(9, 4.0f, 0); }, ""},
      {"line types", [](W& w) {
         // Trailing arguments at their default are left off: length 4 and mode 0 disappear, while
         // a length of 2.5 must be written. Type 9 stands for the solid line, which is LT without
         // arguments and therefore needs its ';'.
         w.SetLineType(1, 4.0f, 0);
         w.SetLineType(1, 4.0f, 0);
         w.SetLineType(1, 2.5f, 0);
         w.SetLineType(2, 2.5f, 1);
         w.SetLineType(9, 0, 0);
       },
       "\x1B%1BLT1LT1,2.500000LT2,2.500000,1LT;"},
      {"pen width, every time", [](W& w) {
         w.SetPenWidth(0.35f, 1);
         w.SetPenWidth(0.35f, 1);
       },
       "\x1B%1BPW0.350000,1PW0.350000,1;"},
      {"shapes", [](W& w) {
         w.Circle(50);
         w.FillWedge(40, 0, 90);
         w.EdgeWedge(40, 90.5f, -45);
         w.FillPolygon(0);
         w.EdgePolygon();
       },
       "\x1B%1BCI50WG40,0,90EW40,90.500000,-45FP0EP;"},
      {"polygon mode", [](W& w) {
         // PM without an argument means mode 0 and needs its ';', while PM1 and PM2 run on. A mode
         // outside 0 to 2 returns 0 and adds no bytes.
         w.SetPolygonMode(0);
         w.SetPolygonMode(1);
         w.SetPolygonMode(2);
         EXPECT_EQ(w.SetPolygonMode(3), 0);
       },
       "\x1B%1BPM;PM1PM2;"},
  });
}

// Flag bit 0 decides first: without it the result is 38 whatever the character set, as the
// Shift-JIS value in the last case shows. With it, bit 4 leads to 38 for character set 0, which
// otherwise gives 0.
TEST(Pcl5StateCommands, TextParsingMethod) {
  struct ParseCase {
    const char* name;
    DWORD flags;
    BYTE charSet;
    const char* expected;
  } cases[] = {
      {"device font, Shift-JIS", 1, 128, "\x1B&t31P"},
      {"device font, Hangul", 1, 129, "\x1B&t21P"},
      {"device font, GB2312", 1, 134, "\x1B&t21P"},
      {"device font, Big5", 1, 136, "\x1B&t38P"},
      {"device font, ANSI", 1, 0, "\x1B&t0P"},
      {"device font, double-byte", 1 | (1u << 4), 0, "\x1B&t38P"},
      {"downloaded font", 0, 128, "\x1B&t38P"},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    // Zeroed so that only the two fields set below can influence the choice.
    FontDescription desc{};
    desc.dwFlags = c.flags;
    desc.bCharSet = c.charSet;
    rig.w.SetTextParsingMethod(&desc);
    EXPECT_EQ(Show(rig.Take()), Show(c.expected));
  }
}

// A signed value in ESC*p#X / ESC*p#Y moves relative to the cursor: a
// position left of or above the page is sent as the page edge, and the
// strict reader takes the stream; HP-GL/2 positions keep their sign.
TEST(Pcl5StateCommands, ANegativeCursorPositionGoesToThePageEdge) {
  // Each case sets two positions, to show that the limit is applied before the comparison with the
  // cache: -5 and then -7 both become 0, so the second call writes nothing.
  struct NegCase {
    const char* name;
    Point first, second;
    bool hpgl;
    std::string expected;
  } cases[] = {
      {"x left of the page", {-5, 10}, {-7, 10}, false, "\x1B*p0x10Y"},
      {"y above the page", {20, -1}, {20, 0}, false, "\x1B*p20x0Y"},
      {"both, then back on the page", {-3, -4}, {6, 8}, false, "\x1B*p0x0y6x8Y"},
      {"HP-GL/2 PA is absolute", {-5, 10}, {-5, 10}, true, "\x1B%1BSP1PA-5,10;"},
  };
  for (const NegCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    // Any HP-GL/2 command would do; it brings the writer into the context where the cursor is
    // moved by PA.
    if (c.hpgl) rig.w.SelectPen(1);
    rig.w.SetCursorPosition(c.first.x, c.first.y);
    rig.w.SetCursorPosition(c.second.x, c.second.y);
    if (c.hpgl) rig.w.EndHpglCommand();
    const std::string out = rig.Take();
    EXPECT_EQ(Show(out), Show(c.expected));
    // The decoder gets a leading printer reset. The literal is split because 'E' is a hex digit
    // and would otherwise be read as part of the \x1B escape.
    const pcl5dec::Result r = pcl5dec::Decode("\x1B" "E" + out);
    EXPECT_TRUE(r.ok) << r.error.offset << ": " << r.error.rule;
  }
}

TEST(Pcl5StateCommands, CursorInHpglContextIsPaWithBothCoordinates) {
  Rig rig;
  rig.w.SelectPen(1);
  rig.w.SetCursorPosition(10, 20);
  rig.w.SetCursorPosition(10, 20);
  // Only y differs, but PA takes its coordinates in pairs, so x is sent again.
  rig.w.SetCursorPosition(10, 25);
  rig.w.EndHpglCommand();
  EXPECT_EQ(Show(rig.Take()), Show("\x1B%1BSP1PA10,20PA10,25;"));
  EXPECT_EQ(rig.w.m_ptCurrent.y, 25);
}

// PM0 saves the pen state and the position as the polygon's start, and PM2 restores them. Without
// that, the points of the outline would leave the writer believing the pen is down at (200, 200),
// and the next difference would start from there.
TEST(Pcl5StateCommands, PolygonModeGivesBackThePenAndTheStart) {
  Rig rig;
  const Point a{100, 100};
  const Point b[2] = {{200, 100}, {200, 200}};
  rig.w.PolylineTo(1, &a);
  rig.w.SetPolygonMode(0);
  EXPECT_EQ(rig.w.m_ptPolygonStart.x, 100);
  rig.w.PenDownTo(2, b);
  EXPECT_EQ(rig.w.m_bPenDown, 1);
  rig.w.SetPolygonMode(2);
  EXPECT_EQ(rig.w.m_bPenDown, 0) << "the pen state saved at PM0";
  EXPECT_EQ(rig.w.m_ptCurrent.x, 100);
  EXPECT_EQ(rig.w.m_ptCurrent.y, 100);
  EXPECT_EQ(rig.w.m_bPolygonMode, 0);
}

// After AA the pen is somewhere on the arc: the next move is written
// absolute, not as a difference from the point before the arc.
TEST(Pcl5StateCommands, AnArcLeavesThePenPositionUnknown) {
  Rig rig;
  const Point a{100, 100};
  const Point b{200, 200};
  rig.w.PolylineTo(1, &a);
  // The call passes the centre and the angle, not the end point, so the tracked position is given
  // up. The move to (200, 200) is then coded from 400 = 6 * 64 + 16, which is 0x4F 0xC5, with '='
  // in front.
  rig.w.ArcAbsolute(150, 100, 90);
  rig.w.PolylineTo(1, &b);
  rig.w.EndHpglCommand();
  EXPECT_EQ(Show(rig.Take()), Show("\x1B%1BPE<=\x47\xC2\x47\xC2;AA150,100,90PE<=\x4F\xC5\x4F\xC5;"));
}

// The printer reset puts the printer into PCL context: an HP-GL/2 command
// after it enters HP-GL/2 again.
TEST(Pcl5StateCommands, ResetInHpglContextReturnsToPcl) {
  Rig rig;
  rig.w.SelectPen(1);
  // The open SP is ended and HP-GL/2 left before ESC E goes out. The writer must then take PCL as
  // the current context, or the second SP would be sent without ESC%1B and read as text.
  rig.w.ResetPrinter();
  rig.w.SelectPen(1);
  rig.w.EndHpglCommand();
  EXPECT_EQ(Show(rig.Take()), Show("\x1B%1BSP1;\x1B%1A\x1B" "E\x1B%1BSP1;"));
}

// The paper-size line appears when the model bit or the comments are on and the name isn't empty;
// the page line depends on the comments alone. The long name keeps 37 characters: with the 19
// before it and the 7 after it, the line is 63 long. The raster mark needs an explicit length of
// 23, as its one data byte is zero and would end a plain literal.
TEST(Pcl5StateCommands, PageEnds) {
  struct PageCase {
    const char* name;
    DWORD model214;
    bool rasterMark;
    BYTE comments;
    LPCSTR paper;
    INT first, second;
    std::string expected;
  } cases[] = {
      {"comments off, model bit clear", 0, false, 0, "A4", 1, 1, "\x0C"},
      {"model bit set: the paper-size line", 1, false, 0, "A4", 1, 1, "!R! CMNT PaperSize=A4; EXIT;\x0C"},
      {"comments on", 0, false, 1, "Letter", 0, 3, "!R! CMNT PaperSize=Letter; EXIT;!R! CMNT Page=0,3; EXIT;\x0C"},
      {"no name: no paper-size line", 1, false, 1, nullptr, 1, 2, "!R! CMNT Page=1,2; EXIT;\x0C"},
      {"an empty name: no paper-size line", 1, false, 0, "", 1, 2, "\x0C"},
      {"a long name is cut to fit its line", 1, false, 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 0, 0,
       "!R! CMNT PaperSize=ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijk; EXIT;\x0C"},
      {"page numbers kept within their line", 0, false, 1, "A4", 123456789, -123456789,
       "!R! CMNT PaperSize=A4; EXIT;!R! CMNT Page=9999,-999; EXIT;\x0C"},
      {"raster mark", 0, true, 0, "A4", 1, 1, std::string("\x1B*r1s1T\x1B*r0A\x1B*b1W\0\x1B*rC\x0C", 23)},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.UseModelWord214(c.model214);
    // Gives the cursor and the raster height known values, so that the checks at the end can tell
    // a forgotten value from one never set. The bytes of this setup are thrown away by the Take
    // below.
    rig.w.SetCursorPosition(5, 5);
    rig.w.SetRasterHeight(10);
    rig.Take();
    if (c.rasterMark) rig.w.EndPageWithRasterMark(c.comments, c.first, c.second, c.paper);
    else rig.w.EndPage(c.comments, c.first, c.second, c.paper);
    EXPECT_EQ(Show(rig.job.Take()), Show(c.expected));
    EXPECT_EQ(rig.w.m_ptCurrent.x, pcl5::kUnset);
    // The mark sends its own raster height of 1, so the cached 10 no longer describes the printer
    // and is dropped. A plain page end leaves it valid.
    EXPECT_EQ(rig.w.m_nRasterHeight, c.rasterMark ? pcl5::kUnset : 10);
  }
}

// A page position can only be forgotten between commands: the call first writes the pending ';'
// and returns to PCL, and then clears the cursor.
TEST(Pcl5StateCommands, ForgetPagePositionEndsWhatIsOpen) {
  Rig rig;
  rig.w.SelectPen(1);
  rig.w.ForgetPagePosition(nullptr);
  EXPECT_EQ(Show(rig.Take()), Show("\x1B%1BSP1;\x1B%1A"));
  EXPECT_EQ(rig.w.m_ptCurrent.x, pcl5::kUnset);
}

}  // namespace
