// The setting blocks of the document setup (resolution, colour, paper,
// copies, output, screens, transfers), the device feature blocks they and
// the page start call, and the page-device changes of a page start; and
// Ghostscript's verdict on what they write.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "model_flag_words_support.h"
#include "ps_doc_fixture.h"

namespace {

using pstest::Model;
using pstest::PsDocTest;

// The model's duplex unit is standard (duplex settings are kept).
constexpr DWORD kDuplexUnit = 1u << 16;

// The whole block that opens with the text, or "" when there is none.
std::string Block(const std::string& out, const std::string& opening) {
  // The opening is matched as a prefix right after "%%BeginFeature: ", so a caller may pass just
  // the start of a title: "*Halftone" also finds "*Halftone Screen". Only the first match is
  // returned, and the frame lines are part of the result, which lets it be compared with Frame().
  const size_t at = out.find("%%BeginFeature: " + opening);
  if (at == std::string::npos) return "";
  const size_t end = out.find("%%EndFeature\n", at);
  // The 13 is the length of "%%EndFeature" (12 characters) plus its line feed, so the closing line
  // is kept whole. A block that never closes is returned up to the end of the output, and the
  // comparison with a framed text then fails and shows it.
  return end == std::string::npos ? out.substr(at) : out.substr(at, end + 13 - at);
}

// Builds the exact text of a feature block. The body has to end in a line feed, because "}EF" is
// appended directly to it and must start its own line; an empty body gives "BF{" followed at once
// by "}EF".
std::string Frame(const std::string& opening, const std::string& body) {
  return "%%BeginFeature: " + opening + "\nBF{\n" + body + "}EF\n%%EndFeature\n";
}

// The setup section of a header.
std::string SetupOf(const std::string& out) {
  // The result runs from the "%%BeginSetup" line up to, but without, the "%%EndSetup" line. With
  // either marker absent it is empty, so a test that searches it for a block fails rather than
  // finding text from a page.
  const size_t at = out.find("%%BeginSetup\n");
  const size_t end = out.find("%%EndSetup\n");
  return (at == std::string::npos || end == std::string::npos) ? "" : out.substr(at, end - at);
}

// Header words beyond the fixture's: model kind (184), conversion type
// (308), word 218.
std::function<void(mdtest::ModelImage&, size_t)> HeaderExtras(WORD wKind, WORD wConversion, DWORD dw218) {
  // The three values are captured by copy because the returned function runs later, when the model
  // image is built, long after the arguments are gone. The second parameter is the header's offset
  // in the image, and the field offsets are added to it.
  return [=](mdtest::ModelImage& image, size_t h) {
    image.Put<WORD>(h + 184, wKind);
    image.Put<WORD>(h + 308, wConversion);
    image.Put<DWORD>(h + 218, dw218);
  };
}

// Paper sources 0 ("Tray 1", string 501) and 1 ("MP Tray", string 502),
// media type 0 ("Thick", string 601), and the PostScript input-slot
// commands: source 1 is device tray 2, source 4 is device tray 9.
void AddSourcesAndCommands(mdtest::ModelImage& image) {
  // Add() returns where the new record starts in the image. In all three records here the WORD at
  // offset 12 is the string id of the name, which has to agree with the ids that Names() fills in.
  const size_t s0 = image.Add(MD_SECTION_PAPER_SOURCE, 0, MD_PAPER_SOURCE_SIZE);
  image.Put<WORD>(s0 + 12, 501);
  const size_t s1 = image.Add(MD_SECTION_PAPER_SOURCE, 1, MD_PAPER_SOURCE_SIZE);
  image.Put<WORD>(s1 + 12, 502);
  const size_t t0 = image.Add(MD_SECTION_MEDIA_TYPE, 0, MD_MEDIA_TYPE_SIZE);
  image.Put<WORD>(t0 + 12, 601);
  // Room for two eight-byte pairs on top of the fixed part. Each pair is an INT source followed by
  // a DWORD device tray.
  const DWORD cb = MD_PDL_COMMAND_SIZE + 2 * 8;
  const size_t c = image.Add(MD_SECTION_PDL_COMMAND, 0, cb);
  image.Put<WORD>(c + 12, 3);
  image.Put<WORD>(c + 14, 1);
  image.Put<WORD>(c + 16, 2);
  // The pairs start at offset 18 and follow each other every eight bytes: 18 and 22 hold source 1
  // with tray 2, 26 and 30 hold source 4 with tray 9. No pair exists for source 3, which the row
  // "no command for the tray" relies on.
  image.Put<INT>(c + 18, 1);
  image.Put<DWORD>(c + 22, 2);
  image.Put<INT>(c + 26, 4);
  image.Put<DWORD>(c + 30, 9);
}

// The base for the block tests. The case tables hold functions that receive a reference to this
// class, while each TEST_F body belongs to a class derived from it. C++ does not let a derived
// class reach protected members through a reference to its base, so what the tables use has to be
// public here; the helpers below are called only on the test itself and can stay protected.
class SetupBlocksTest : public PsDocTest {
 public:
  // The case tables set up the job through these.
  using PsDocTest::DevMode;
  using PsDocTest::job;
  using PsDocTest::Main;
  using PsDocTest::PageState;
  using PsDocTest::pdl;
  using PsDocTest::PrinterSetup;

  // A fresh model and job settings: the printer's paper, setup record and
  // names and the page state go back to the fixture's.
  void Load(const Model& m = Model()) {
    // A4 at 600 dpi, in dots. Converted to points by 72/600, the sides are 595.32 and 841.92, so
    // the expected page sizes show whether a side was truncated (841) or rounded (842).
    job.data.paper = {4961, 7016};
    job.data.printable = {4761, 6816};
    job.data.offset = {100, 100};
    job.data.setup = PRINTER_SETUP{};
    // The string table is emptied on each load, so Names() has to be called after Load(), never
    // before it. The same goes for the other job settings reset here: a table row's settings must
    // be applied once the model is loaded.
    job.data.strings.clear();
    PageState(1);
    PsDocTest::Load(m);
  }

 protected:
  // The ids 501, 502 and 601 are the ones AddSourcesAndCommands() stores in the source and media
  // records. Id 0 supplies the paper name seen in "*PageSize (A4)".
  void Names() {
    job.data.strings[501] = u"Tray 1";
    job.data.strings[502] = u"MP Tray";
    job.data.strings[601] = u"Thick";
    job.data.strings[0] = u"A4";
  }
  // The header of a document's first page.
  std::string Header(INT nColorMode = 1) {
    // Sets the colour mode and the first page number directly, because no document or page start
    // runs here, then writes the header. Take() hands over the collected output and leaves the
    // buffer empty, so the next header starts clean.
    pdl->m_nColorMode = nColorMode;
    pdl->m_nPageNumber = 1;
    pdl->EmitPSHeader();
    return job.Take();
  }
};

// ---- Resolution, colour and imaging blocks ----

TEST_F(SetupBlocksTest, ResolutionColourAndImagingBlocks) {
  // The resolution block is spelled out in pieces instead of through Frame(), since its rows share
  // the beginning and differ in the enhancement lines. The written resolution stays 600 in all of
  // them, even in the row with print quality 1200.
  const std::string kRes = "%%BeginFeature: *Resolution 600dpi\nBF{\n  <</HWResolution [600 600]>> SP\n";
  const std::string kOn = "  <</PreRenderingEnhance t>> SP\n";
  const std::string kEnd = "}EF\n%%EndFeature\n";
  // One row gives a change to the model, applied before loading, and a change to the job settings,
  // applied after it; either may be null. The block that starts with the opening is then compared
  // in full.
  struct Case {
    const char* name;
    std::function<void(Model&)> model;
    std::function<void(SetupBlocksTest&)> settings;
    INT colorMode;
    const char* opening;
    std::string expected;  // "" : no such block
  } cases[] = {
      {"monochrome model, no enhancement data", nullptr, nullptr, 1, "*Resolution",
       kRes + "  <</PreRenderingEnhance f>> SP\n" + kEnd},
      {"monochrome model, device depth 2", [](Model& m) { mdtest::SetColorModelByte(m, 2); }, nullptr, 1,
       "*Resolution", kRes + kOn + "  <</PreRenderingEnhanceDetails <</BitsPerPixel 2>> >> SP\n" + kEnd},
      {"class 5, conversion 1, depth 8 at 1200 quality",
       [](Model& m) {
         // In this table the device class is stored from bit 26 of h194 and the generation from
         // bit 5. With class 5, conversion type 1 and device depth 8, the quality decides the
         // depth written: 1200 gives 4.
         m.h194 = 5u << 26;
         mdtest::SetColorModelByte(m, 8);
         m.addRecords = HeaderExtras(0, 1, 0);
       },
       [](SetupBlocksTest& t) { t.DevMode().dmPrintQuality = 1200; }, 1, "*Resolution",
       kRes + kOn + "  <</PreRenderingEnhanceDetails <</BitsPerPixel 4>> >> SP\n" + kEnd},
      {"class 5, conversion 1, depth 8 at 600 quality",
       [](Model& m) {
         // The same model as in the row before, but at the fixture's quality of 600, where the
         // device depth of 8 is written unchanged.
         m.h194 = 5u << 26;
         mdtest::SetColorModelByte(m, 8);
         m.addRecords = HeaderExtras(0, 1, 0);
       },
       nullptr, 1, "*Resolution", kRes + kOn + "  <</PreRenderingEnhanceDetails <</BitsPerPixel 8>> >> SP\n" + kEnd},
      {"class 0, conversion 3, generation 2, model 82",
       [](Model& m) {
         // This row and the next differ only in the model number. With 82 the conversion entry is
         // written as false, with 84 as true; the depth of 8 and everything else stay equal.
         m.h194 = 2u << 5;
         mdtest::SetColorModelByte(m, 8);
         m.wModelNumber = 82;
         m.addRecords = HeaderExtras(0, 3, 0);
       },
       [](SetupBlocksTest& t) { t.Main<DWORD>(offsetof(PDMAIN, dwResolutionFlags), 1); }, 1, "*Resolution",
       kRes + kOn + "  <</PreRenderingEnhanceDetails <</ResolutionConversion false /BitsPerPixel 8>> >> SP\n" + kEnd},
      {"class 0, conversion 3, generation 2, model 84",
       [](Model& m) {
         m.h194 = 2u << 5;
         mdtest::SetColorModelByte(m, 8);
         m.wModelNumber = 84;
         m.addRecords = HeaderExtras(0, 3, 0);
       },
       [](SetupBlocksTest& t) { t.Main<DWORD>(offsetof(PDMAIN, dwResolutionFlags), 1); }, 1, "*Resolution",
       kRes + kOn + "  <</PreRenderingEnhanceDetails <</ResolutionConversion true /BitsPerPixel 8>> >> SP\n" + kEnd},
      {"colour class 4, four levels",
       [](Model& m) { m.h190 = 1; m.h194 = 4u << 26; },
       [](SetupBlocksTest& t) { t.Main<WORD>(offsetof(PDMAIN, Color.wFlags), 1u << 4); }, 2, "*Resolution",
       kRes + kOn + "  <</PreRenderingEnhanceDetails <</BitsPerPixel 4>> >> SP\n" + kEnd},
      {"colour selection 3 with automatic monochrome", [](Model& m) { m.h190 = 1; m.h194 = 4u << 26; },
       [](SetupBlocksTest& t) {
         // The header is asked for in colour mode 2, yet the block must say Monochrome: selection
         // 3 together with bit 6 of the colour flags overrides the mode. The following row has the
         // same model without these settings and gets DeviceCMYK.
         t.Main<WORD>(offsetof(PDMAIN, Color.wColorMode), 3);
         t.Main<WORD>(offsetof(PDMAIN, Color.wFlags), 1u << 6);
       },
       2, "*ColorModel", Frame("*ColorModel Monochrome", "  <</ProcessColorModel /DeviceGray>> SP\n")},
      {"colour job", [](Model& m) { m.h190 = 1; m.h194 = 4u << 26; }, nullptr, 2, "*ColorModel",
       Frame("*ColorModel Color", "  <</ProcessColorModel /DeviceCMYK>> SP\n")},
      {"monochrome job on a colour model", [](Model& m) { m.h190 = 1; }, nullptr, 1, "*ColorModel",
       Frame("*ColorModel Monochrome", "  <</ProcessColorModel /DeviceGray>> SP\n")},
      {"monochrome model", nullptr, nullptr, 1, "*ColorModel", ""},
      {"greys with black toner", nullptr, [](SetupBlocksTest& t) { t.Main<DWORD>(offsetof(PDMAIN, dwFlags), 1u << 30); }, 1,
       "*Print grays", Frame("*Print grays with black toner", "  <</PrintGraysWithBlackToner t>> SP\n")},
      {"CIE rejection", [](Model& m) { m.h210 = 1u << 11; }, [](SetupBlocksTest& t) { t.Main<WORD>(offsetof(PDMAIN, wPdlOptions), 1); }, 1,
       "*Rejection", Frame("*Rejection CIE color", "  <</RejectionCIEcolor true>> setuserparams\n")},
      {"CMYK processing, monochrome selection", [](Model& m) { m.h214 = 1u << 5; },
       [](SetupBlocksTest& t) {
         // The block needs more than the model bit in h214. The next row keeps that bit and colour
         // selection 2, leaves the PDL id and the graphics flags at the fixture's values, and gets
         // no block at all.
         t.PrinterSetup().bPdlId = 3;
         t.Main<WORD>(offsetof(PDMAIN, Color.wColorMode), 2);
         t.Main<WORD>(offsetof(PDMAIN, Graphics.wFlags), (1u << 6) | (1u << 14));
       },
       1, "*CMYK", Frame("*CMYK Processing Mode ", "  <</InternalColorMode 0>> SP\n")},
      {"CMYK processing in another PDL class", [](Model& m) { m.h214 = 1u << 5; },
       [](SetupBlocksTest& t) { t.Main<WORD>(offsetof(PDMAIN, Color.wColorMode), 2); }, 1, "*CMYK", ""},
      {"ink simulation reset with SWOP stored", [](Model& m) { m.h190 = 1; },
       [](SetupBlocksTest& t) {
         // The title and the body come from different fields: the title prints the stored
         // simulation number, here 2, while the correction flags choose the body. Bit 1 yields the
         // plain VirtualColorDevice entry, whereas bit 2 in the next row yields the named one for
         // number 3.
         t.Main<DWORD>(offsetof(PDMAIN, Color.dwColorCorrection), 1u << 1);
         t.Main<WORD>(offsetof(PDMAIN, Color.wInkSimulation), 2);
       },
       2, "*InkSimulation",
       Frame("*InkSimulation 2", "n <</DeviceRenderingCMYKInfo <</VirtualColorDevice 5 -1 : >> >> SP\n")},
      {"ink simulation TOYO", [](Model& m) { m.h190 = 1; },
       [](SetupBlocksTest& t) {
         t.Main<DWORD>(offsetof(PDMAIN, Color.dwColorCorrection), 1u << 2);
         t.Main<WORD>(offsetof(PDMAIN, Color.wInkSimulation), 3);
       },
       2, "*InkSimulation",
       Frame("*InkSimulation 3",
             "  /TOYO @ /DeviceRenderingCMYKInfo resourcestatus {pop pop << /DeviceRenderingCMYKInfo\n"
             "  <</VirtualColorDevice <</ColorTransform 7 -1 : >> >> >> SP}{pop pop} ?\n")},
      {"monitor simulation Trinitron", [](Model& m) { m.h190 = 1; },
       [](SetupBlocksTest& t) {
         // The flag switches the simulation on and the profile number picks the name: 3 appears in
         // the title and becomes /Trinitron in the body.
         t.Main<DWORD>(offsetof(PDMAIN, Color.dwMonitorSimulation), 1);
         t.Main<WORD>(offsetof(PDMAIN, Color.wMonitorProfile), 3);
       },
       2, "*MonitorSimulation",
       Frame("*MonitorSimulation 3",
             "  /Trinitron <</DeviceRenderingRGBInfo <</VirtualColorDevice <</ColorTransform 7 -1 : >> >> >> SP\n")},
      {"gloss on", [](Model& m) { m.h190 = 1; m.h194 = 4u << 26; },
       [](SetupBlocksTest& t) { t.Main<WORD>(offsetof(PDMAIN, Color.wFlags), 1u << 5); }, 2, "*GlossMode",
       Frame("*GlossMode ON", "  mark 1 & /setglossmode 2 c known {g e} if q\n")},
      {"overprint", [](Model& m) { m.h190 = 1; m.h214 = 1u << 21; },
       [](SetupBlocksTest& t) {
         t.PrinterSetup().bPdlId = 3;
         t.PrinterSetup().wTpdlOptions = 1u << 2;
         t.Main<WORD>(offsetof(PDMAIN, wOverPrint), 1);
       },
       2, "*Overprint", Frame("*Overprint ON", "  & ` t setjtcompositeoverprint E\n")},
      {"brightness and contrast neutral", nullptr, nullptr, 1, "*GammaCorrection", ""},
      {"brightness -20", nullptr, [](SetupBlocksTest& t) { t.Main<SHORT>(offsetof(PDMAIN, sMonoBrightness), -20); }, 1, "*GammaCorrection",
       Frame("*GammaCorrection: (Brightness -20 Contrast 0)",
             "  [currenttransfer /exec l {0.5 sub 1.0000 mul 0.5 a @ 0 lt {pop 0}if @ 1 gt {pop 1}if -0.1000 a @ 0 lt "
             "{pop 0}if @ 1 gt {pop 1}if} /exec l] cvx SETTRANSFER\n")},
      {"contrast 40 in colour: no transfer", nullptr, [](SetupBlocksTest& t) { t.Main<SHORT>(offsetof(PDMAIN, sMonoContrast), 40); }, 2,
       "*GammaCorrection", ""},
      {"negative print", nullptr, [](SetupBlocksTest& t) { t.Main<WORD>(offsetof(PDMAIN, Graphics.wFlags), (1u << 6) | 2u); }, 1,
       "*NegativePrint",
       Frame("*NegativePrint true", "  [currenttransfer /exec l {1 ex sub} /exec load] cvx SETTRANSFER\n")},
      {"device screens", nullptr, [](SetupBlocksTest& t) { t.Main<DWORD>(offsetof(PDMAIN, dwHalftoneFlags), 1); }, 1, "*Halftone", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new model for each row, so that one row's bits cannot reach the next.
    Model m;
    if (c.model) c.model(m);
    // Loading comes between the two changes: it needs the finished model, and it resets the job
    // fields the settings are about to write. Running the settings first would lose at least the
    // paper, setup record, names and page state.
    Load(m);
    if (c.settings) c.settings(*this);
    const std::string out = Header(c.colorMode);
    // On a mismatch the whole setup section is printed, which tells a block that is missing from
    // one written under another title.
    EXPECT_EQ(Block(out, c.opening), c.expected) << SetupOf(out);
  }
}

TEST_F(SetupBlocksTest, TransfersFollowEachOtherAndAreRemembered) {
  Load();
  Main<SHORT>(offsetof(PDMAIN, sMonoBrightness), 10);
  Main<SHORT>(offsetof(PDMAIN, sMonoContrast), -30);
  // Bit 1 of the graphics flags turns the inversion on. Bit 6 is set as well in each test that
  // uses it.
  Main<WORD>(offsetof(PDMAIN, Graphics.wFlags), (1u << 6) | 2u);
  const std::string out = Header();
  const size_t gamma = out.find("*GammaCorrection: (Brightness 10 Contrast -30)");
  const size_t negative = out.find("*NegativePrint true");
  ASSERT_NE(gamma, std::string::npos);
  // The order matters because each block wraps the transfer function already in force. With
  // brightness 10, an input of 0.5 becomes 0.55 and then 0.45 when inverted last; inverted first,
  // it would stay 0.5 and end at 0.55.
  EXPECT_LT(gamma, negative);
  // What was sent is also kept in the writer's fields, with the signed percentages as set and the
  // inversion as a flag.
  EXPECT_EQ(pdl->m_nDocBrightness, 10);
  EXPECT_EQ(pdl->m_nDocContrast, -30);
  EXPECT_EQ(pdl->m_bNegativeSent, 1);
  // k = 0.000025 * 900 - 0.225 + 1 = 0.7975.
  EXPECT_NE(out.find("0.5 sub 0.7975 mul"), std::string::npos);
}

TEST_F(SetupBlocksTest, ContrastFactorHasFourDecimalsOverTheWholeRange) {
  Load();
  // Every contrast is tried, from a factor of 0.5 at -100 through 1.0 at 0 to 2.0 at 100. Called
  // directly, the method writes its block for 0 as well; leaving out the neutral case is the
  // header's doing, as the row "brightness and contrast neutral" shows.
  for (int c = -100; c <= 100; ++c) {
    pdl->WriteGammaCorrectionFeature(0, static_cast<SHORT>(c));
    const std::string out = job.Take();
    // Counted in units of the fourth decimal, the square term is c*c/4: whole for an even c, a
    // whole number plus a quarter for an odd one. The rest is always whole, so rounding never
    // meets a tie and small floating-point errors cannot change the printed digits. For c = 1,
    // 1.007525 prints as 1.0075.
    const double k = 0.000025 * c * c + 0.0075 * c + 1.0;
    char expected[32];
    std::snprintf(expected, sizeof expected, "0.5 sub %0.4f mul", k);
    // Stops at the first wrong factor, since one error in the formula would otherwise be reported
    // up to 201 times.
    ASSERT_NE(out.find(expected), std::string::npos) << c << ": " << out;
  }
}

// ---- Paper, copies and output blocks ----

TEST_F(SetupBlocksTest, PaperCopiesAndOutputBlocks) {
  // The model settings under which envelope papers get their EnvelopeDetails entry. The row "older
  // generation envelope" uses paper 73 without them and gets the plain form. The three rows that
  // call this capture it by reference, which holds because the table lives in the same scope.
  const auto newer = [](Model& m) {
    m.h194 = 3u << 5;
    m.h198 = 1u << 30;
    m.wModelNumber = 61;
  };
  struct Case {
    const char* name;
    std::function<void(Model&)> model;
    std::function<void(SetupBlocksTest&)> settings;
    const char* opening;
    std::string expected;
  } cases[] = {
      {"automatic source", nullptr, [](SetupBlocksTest& t) { t.DevMode().dmDefaultSource = 7; }, "*InputSlot",
       Frame("*InputSlot (Auto Tray Select)", "<</DeferredMediaSelection t>> SP\n")},
      {"named source", nullptr,
       [](SetupBlocksTest& t) {
         // Two settings act independently. The DEVMODE source, 1, is looked up in the command
         // pairs and gives device tray 2; the source index, also 1, selects the paper source
         // record whose name, "MP Tray", goes into the title.
         t.DevMode().dmDefaultSource = 1;
         t.Main<WORD>(offsetof(PDMAIN, Paper.wSourceIdx), 1);
       },
       "*InputSlot",
       Frame("*InputSlot (MP Tray)", "  <</ManualFeed f /DeferredMediaSelection f>> SP & ` 2 setpapertray E\n")},
      {"A4 portrait", nullptr, nullptr, "*PageSize",
       Frame("*PageSize (A4)", "  <</Policies <</PageSize 7>> /PageSize [595 842] /Orientation 0 /ImagingBBox n>> SP\n")},
      {"4965 dots wide: truncated", nullptr, [](SetupBlocksTest& t) { t.job.data.paper = {4965, 7016}; }, "*PageSize",
       Frame("*PageSize (A4)", "  <</Policies <</PageSize 7>> /PageSize [595 842] /Orientation 0 /ImagingBBox n>> SP\n")},
      {"4965 dots wide envelope: rounded",
       [&](Model& m) {
         // 4965 dots are 595.8 points. The row above writes 595 for ordinary paper, so only the
         // envelope form rounds the width, to 596.
         newer(m);
         m.wPaper = 73;
       },
       [](SetupBlocksTest& t) { t.job.data.paper = {4965, 7016}; }, "*PageSize",
       Frame("*PageSize (A4)", "  <</Policies  << /PageSize 7 >> /EnvelopeDetails << /FlapEdge 0 >> /PageSize [596 842] "
                               "/Orientation 0 /ImagingBBox n>> SP\n")},
      {"named envelope, landscape shaped: two blanks",
       [&](Model& m) {
         // The paper is wider than it is high, so the shorter side is written first as [595 842]
         // and the flap edge changes from 0 to 1. The blanks before the bracket are compared too:
         // two for this paper, one in the next row.
         newer(m);
         m.wPaper = 540;
       },
       [](SetupBlocksTest& t) { t.job.data.paper = {7016, 4961}; }, "*PageSize",
       Frame("*PageSize (A4)", "  <</Policies  << /PageSize 7 >> /EnvelopeDetails << /FlapEdge 1 >> /PageSize  [595 842] "
                               "/Orientation 0 /ImagingBBox n>> SP\n")},
      {"custom envelope, landscape shaped: one blank",
       [&](Model& m) {
         newer(m);
         m.wPaper = 540;
       },
       [](SetupBlocksTest& t) {
         // The job's own paper size of 265 replaces the named paper: the title shows the bare
         // number instead of a name in brackets. The sides are the same as in the row above.
         t.job.data.paper = {7016, 4961};
         t.DevMode().dmPaperSize = 265;
       },
       "*PageSize",
       Frame("*PageSize 265", "  <</Policies  << /PageSize 7 >> /EnvelopeDetails << /FlapEdge 1 >> /PageSize [595 842] "
                              "/Orientation 0 /ImagingBBox n>> SP\n")},
      {"older generation envelope: plain", [](Model& m) { m.wPaper = 73; }, nullptr, "*PageSize",
       Frame("*PageSize (A4)", "  <</Policies <</PageSize 7>> /PageSize [595 842] /Orientation 0 /ImagingBBox n>> SP\n")},
      {"landscape page", nullptr,
       [](SetupBlocksTest& t) {
         // The orientation is held both in the DEVMODE and in the page state, and the test sets
         // both so that they agree. The page width is now 7016 dots, or 841.92 points, and is
         // truncated to 841; the height of 595.32 gives 595. In portrait the same long side is the
         // height and comes out as 842.
         t.DevMode().dmOrientation = 2;
         t.PageState(2);
       },
       "*PageSize",
       Frame("*PageSize (A4)", "  <</Policies <</PageSize 7>> /PageSize [595 841] /Orientation 1 /ImagingBBox n>> SP\n")},
      {"landscape page, portrait only", nullptr,
       [](SetupBlocksTest& t) {
         t.DevMode().dmOrientation = 2;
         t.PageState(2);
         // This byte alone brings the landscape job back to the portrait result: orientation 0 and
         // [595 842] instead of [595 841].
         t.Main<BYTE>(offsetof(PDMAIN, bNo1200Dpi), 1);
       },
       "*PageSize",
       Frame("*PageSize (A4)", "  <</Policies <</PageSize 7>> /PageSize [595 842] /Orientation 0 /ImagingBBox n>> SP\n")},
      {"media type", nullptr,
       [](SetupBlocksTest& t) {
         // The media type counts only when its bit is set in dmFields; the row after this one
         // leaves the bit out and gets no block. The bit is added with an OR so that the fixture's
         // other fields stay valid. Type 288 is written under the name of media type record 0.
         t.DevMode().dmFields |= DM_MEDIATYPE;
         t.DevMode().dmMediaType = 288;
       },
       "*MediaType",
       Frame("*MediaType (Thick)", "<<  /DeferredMediaSelection t>> SP\n  <</MediaType (Thick)>> SP\n")},
      {"no media type field", nullptr, nullptr, "*MediaType", ""},
      {"DEVMODE copies 0", nullptr, [](SetupBlocksTest& t) { t.DevMode().dmCopies = 0; }, "Copies",
       Frame("Copies 1", "  <</NumCopies 1>> SP\n")},
      {"device collation copies", nullptr,
       [](SetupBlocksTest& t) {
         // With these option and job flags the count comes from the private data, so 3 is written
         // and the 5 in the DEVMODE is ignored. The neighbouring rows show the DEVMODE count in
         // use, with 0 raised to 1.
         t.PrinterSetup().dwOptionFlags = (1u << 12) | (1u << 2);
         t.Main<DWORD>(offsetof(PDMAIN, dwFlags), 1u << 7);
         t.Main<WORD>(offsetof(PDMAIN, wCopies), 3);
         t.DevMode().dmCopies = 5;
       },
       "Copies", Frame("Copies 3", "  <</NumCopies 3>> SP\n")},
      {"DEVMODE copies 4", nullptr, [](SetupBlocksTest& t) { t.DevMode().dmCopies = 4; }, "Copies",
       Frame("Copies 4", "  <</NumCopies 4>> SP\n")},
      {"smoothing on", nullptr, [](SetupBlocksTest& t) { t.Main<DWORD>(offsetof(PDMAIN, dwFlags), 1u << 4); }, "*Smoothing",
       Frame("*Smoothing ON", "  1 & /setdoret g e\n")},
      {"jog off", nullptr, nullptr, "*Jog", ""},
      {"jog on", nullptr, [](SetupBlocksTest& t) { t.Main<DWORD>(offsetof(PDMAIN, dwFlags), 1u << 11); }, "*Jog",
       Frame("*Jog None", "  << /Jog 0 >> SP\n")},
      {"jog at the end of each set", nullptr, [](SetupBlocksTest& t) { t.Main<DWORD>(offsetof(PDMAIN, dwFlags), 3u << 10); }, "*Jog",
       Frame("*Jog EndOfSet", "  << /Jog 3 >> SP\n")},
      {"MOrientation, landscape", [](Model& m) { m.addRecords = HeaderExtras(3, 0, 0); },
       [](SetupBlocksTest& t) {
         // Landscape writes mode 1. This row enables the block through header word 184, the next
         // through bit 16 of h210; with neither, the last row gets none.
         t.DevMode().dmOrientation = 2;
         t.PageState(2);
       },
       "*MOrientation",
       Frame("*MOrientation Landscape", "  << /Morientation true /MorientationDetails << /MorientationMode 1 >> >> SP\n")},
      {"MOrientation, portrait only", [](Model& m) { m.h210 = 1u << 16; },
       [](SetupBlocksTest& t) {
         t.DevMode().dmOrientation = 2;
         t.PageState(2);
         // As with the page size, this byte makes a landscape job count as portrait, so mode 0 is
         // written although the DEVMODE still says 2.
         t.Main<BYTE>(offsetof(PDMAIN, bNo1200Dpi), 1);
       },
       "*MOrientation",
       Frame("*MOrientation Portrait", "  << /Morientation true /MorientationDetails << /MorientationMode 0 >> >> SP\n")},
      {"MOrientation on another model", nullptr, nullptr, "*MOrientation", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model m;
    // The input-slot and media rows need these records. They are set before the row's model change
    // so that a row without one has them too.
    m.addRecords = [](mdtest::ModelImage& image, size_t) { AddSourcesAndCommands(image); };
    if (c.model) {
      c.model(m);
      if (m.addRecords) {
        // A row may have put its own function in addRecords, which would drop the shared records,
        // so both are run in turn. The old function is copied first and captured by value: a
        // wrapper that referred back to m.addRecords would end up calling itself.
        auto extra = m.addRecords;
        m.addRecords = [extra](mdtest::ModelImage& image, size_t h) {
          AddSourcesAndCommands(image);
          extra(image, h);
        };
      }
    }
    Load(m);
    // Has to follow Load(), which clears the strings.
    Names();
    if (c.settings) c.settings(*this);
    const std::string out = Header();
    EXPECT_EQ(Block(out, c.opening), c.expected) << SetupOf(out);
  }
}

TEST_F(SetupBlocksTest, SetupRemembersSourceWidthAndOrientation) {
  Model m;
  m.h210 = 1u << 16;
  Load(m);
  // The source is remembered as the raw DEVMODE number, with no translation to a device tray.
  DevMode().dmDefaultSource = 15;
  DevMode().dmOrientation = 2;
  PageState(2);
  Header();
  EXPECT_EQ(pdl->m_wLastSource, 15);
  EXPECT_EQ(pdl->m_nPageWidthPt, 841);  // 7016 dots at 600 dpi, truncated
  EXPECT_EQ(pdl->m_bMorientation, 1);
  // The field keeps 2 for landscape, while the landscape row of the table above writes
  // MorientationMode 1. The two numberings must not be mixed up.
  EXPECT_EQ(pdl->m_byMorientationMode, 2);
}

TEST_F(SetupBlocksTest, OutputBinBlockNamesTheBin) {
  Model m;
  Load(m);
  // The name carries a line break followed by an operator. The title sits in a comment line, so
  // text after a break would run as PostScript; the checks below expect the name to end at the
  // break and no line to read "showpage".
  job.data.strings[700] = u"Face Down\r\nshowpage";
  // The record is changed in place inside the loaded model, which is why this comes after Load()
  // and before the header is written.
  auto* pBin = reinterpret_cast<BYTE*>(job.data.GetCurrentOutputBinRecord());
  ASSERT_NE(pBin, nullptr);
  const WORD wId = 1, wName = 700;
  // The fields are written as bytes at their offsets, WORD by WORD, so the record's alignment does
  // not matter. Offset 12 is the name's string id and has to match the entry added above.
  std::memcpy(pBin + 14, &wId, 2);
  std::memcpy(pBin + 12, &wName, 2);
  const std::string out = Header();
  const std::string block = Block(out, "*OutputBin");
  // A search from the back limited to position 0 can only match at the very start, so this checks
  // a prefix: the title with the shortened name must be followed directly by the frame and the
  // finisher line.
  EXPECT_EQ(block.rfind("%%BeginFeature: *OutputBin (Face Down)\nBF{\n%%FinisherID: 7\n", 0), 0u) << block;
  EXPECT_NE(block.find("0 & /setoutputtray g e\n}EF\n"), std::string::npos) << block;
  EXPECT_EQ(out.find("\nshowpage\n"), std::string::npos);
  // The model without job blocks has none.
  m.h198 = 1u << 4;
  // Loading replaces the model, so the earlier pointer must not be used any more and the record is
  // fetched again. The bin id is set once more to leave the changed h198 as the difference between
  // the two headers.
  Load(m);
  pBin = reinterpret_cast<BYTE*>(job.data.GetCurrentOutputBinRecord());
  std::memcpy(pBin + 14, &wId, 2);
  EXPECT_EQ(Block(Header(), "*OutputBin"), "");
}

TEST_F(SetupBlocksTest, SetupSectionHoldsTheBlocksInTableOrder) {
  // The bits and settings here switch on the optional blocks together, so that one header holds
  // the full sequence. Colour mode 2 is passed further down because several of the blocks appear
  // only in a colour job.
  Model m;
  m.h190 = 1;
  m.h194 = 4u << 26;
  m.h210 = 1u << 16;
  m.h214 = (1u << 20) | (1u << 21) | (1u << 5);
  m.addRecords = [](mdtest::ModelImage& image, size_t h) {
    AddSourcesAndCommands(image);
    image.Put<DWORD>(h + 218, 1u | (1u << 2));
  };
  Load(m);
  Names();
  PrinterSetup().bPdlId = 3;
  PrinterSetup().wTpdlOptions = 1u << 2;
  Main<WORD>(offsetof(PDMAIN, wOverPrint), 1);
  Main<DWORD>(offsetof(PDMAIN, dwFlags), (1u << 30) | (1u << 11));
  Main<WORD>(offsetof(PDMAIN, wScreenMode), 2);
  Main<WORD>(offsetof(PDMAIN, wMoirePrevention), 1);
  // Off is a written state too: with 0 the "*AI Solution" block is still expected, whereas the
  // value 2 in the device feature table leaves it out.
  Main<WORD>(offsetof(PDMAIN, wSuperResolution), 0);
  Main<WORD>(offsetof(PDMAIN, Graphics.wFlags), (1u << 6) | 2u);
  DevMode().dmFields |= DM_MEDIATYPE;
  DevMode().dmMediaType = 288;
  const std::string setup = SetupOf(Header(2));
  const std::vector<std::string> order = {
      "*Resolution", "*ColorModel",      "*Print grays",    "*GlossMode",   "*InputSlot",   "*PageSize",
      "*MediaType",  "Copies",           "*Duplex",         "*Smoothing",   "*Jog",         "*MOrientation",
      "*Screen Settings", "*Moire Prevention", "*AI Solution", "*Overprint", "*NegativePrint", "*Halftone Screen"};
  size_t at = 0;
  for (const std::string& o : order) {
    // Each search starts where the previous title was found, so a block that comes too early is
    // not seen and the test names it as missing. Blocks outside the list may stand in between
    // without failing the test.
    const size_t found = setup.find("%%BeginFeature: " + o, at);
    ASSERT_NE(found, std::string::npos) << o << "\n" << setup;
    at = found;
  }
  EXPECT_EQ(setup.find("*CMYK"), std::string::npos);  // the overprint setting excludes it
  EXPECT_NE(setup.find("  /DTM ["), std::string::npos);
  // At this point the position is that of the last listed block, the halftone screens, so the DTM
  // entry has to come after it.
  EXPECT_GT(setup.find("  /DTM ["), at);
}

// ---- Device feature blocks ----

TEST_F(SetupBlocksTest, DeviceFeatureBlocks) {
  // Here each row calls one method of the writer directly, and the expected text is its entire
  // output, not one block picked out of a header.
  struct Case {
    const char* name;
    std::function<void(Model&)> model;
    std::function<void(SetupBlocksTest&)> run;
    std::string expected;
  } cases[] = {
      {"media 284: frame only", nullptr, [](SetupBlocksTest& t) { t.pdl->EmitMediaTypeFeature(284, ""); },
       Frame("*MediaType 284", "")},
      {"media 512, no name, automatic source", nullptr,
       [](SetupBlocksTest& t) { t.pdl->EmitMediaTypeFeature(512, ""); },
       Frame("*MediaType 512", "  <</MediaType (Plain)>> SP\n")},
      {"media 512, named source", nullptr,
       [](SetupBlocksTest& t) {
         // Replaces the automatic source that the loop sets before each row. With a tray
         // remembered, the block gains the DeferredMediaSelection line; the row before, with
         // source 7, has none. Between them the two rows also show that an empty name and a null
         // one both put the number in the title.
         t.pdl->m_wLastSource = 1;
         t.pdl->EmitMediaTypeFeature(512, nullptr);
       },
       Frame("*MediaType 512", "<<  /DeferredMediaSelection t>> SP\n  <</MediaType (Plain)>> SP\n")},
      {"custom type 3 with a name", nullptr,
       [](SetupBlocksTest& t) { t.pdl->EmitMediaTypeFeature(268, "Heavy\nshowpage"); },
       Frame("*MediaType (Heavy)", "  <</MediaType (Custom Type3)>> SP\n")},
      {"index tabs", nullptr, [](SetupBlocksTest& t) { t.pdl->EmitMediaTypeFeature(274, "IndexTabs"); },
       Frame("*MediaType (IndexTabs)", "  <</MediaType (IndexTabs)>> SP\n")},
      {"manual feed", nullptr, [](SetupBlocksTest& t) { t.pdl->EmitInputSlotFeature(4, "Manual", 0); },
       Frame("*InputSlot (Manual)", "  currentpagedevice /InputAttributes g 9 g n eq\n"
                                    "  {<</ManualFeed t>> SP} {& ` 9 setpapertray E} ifelse\n")},
      {"index-tab tray with its number", nullptr,
       [](SetupBlocksTest& t) { t.pdl->EmitInputSlotFeature(4, "TabPrint", 1); },
       Frame("*InputSlot (TabPrint 4)", "  currentpagedevice /InputAttributes g 9 g n eq\n"
                                        "  {<</ManualFeed t>> SP} {& ` 9 setpapertray E} ifelse\n")},
      {"immediate media selection", [](Model& m) { m.h210 = 1u << 27; },
       [](SetupBlocksTest& t) { t.pdl->EmitInputSlotFeature(1, "Tray 1", 0); },
       Frame("*InputSlot (Tray 1)", "  <</ManualFeed f>> SP & ` 2 setpapertray E\n")},
      {"no command for the tray", nullptr, [](SetupBlocksTest& t) { t.pdl->EmitInputSlotFeature(3, "Tray 2", 0); },
       Frame("*InputSlot (Tray 2)", "%%Cannot set the Input Bin!\n")},
      {"screen mode 2", nullptr,
       [](SetupBlocksTest& t) {
         // The upper four bits are set on purpose: 0xF2 has to be written as mode 2.
         t.Main<WORD>(offsetof(PDMAIN, wScreenMode), 0xF2);
         t.pdl->EmitScreenModeFeature();
       },
       Frame("*Screen Settings", "<< /ScreenMode 2 >> SP\n")},
      {"screen mode 4: none", nullptr,
       [](SetupBlocksTest& t) {
         // Mode 4 writes nothing, not even an empty frame.
         t.Main<WORD>(offsetof(PDMAIN, wScreenMode), 4);
         t.pdl->EmitScreenModeFeature();
       },
       ""},
      {"moire prevention off", nullptr, [](SetupBlocksTest& t) { t.pdl->EmitMoirePreventionFeature(); },
       Frame("*Moire Prevention", "<< /MoirePrevention false >> setpagedevice\n")},
      {"super resolution 2: none", nullptr,
       [](SetupBlocksTest& t) {
         t.Main<WORD>(offsetof(PDMAIN, wSuperResolution), 2);
         t.pdl->EmitSuperResolutionFeature();
       },
       ""},
      {"super resolution on", nullptr,
       [](SetupBlocksTest& t) {
         t.Main<WORD>(offsetof(PDMAIN, wSuperResolution), 1);
         t.pdl->EmitSuperResolutionFeature();
       },
       Frame("*AI Solution", "<< /SuperResolution true >> setpagedevice\n")},
      {"one screen, lines per centimetre", nullptr,
       [](SetupBlocksTest& t) {
         t.Main<DWORD>(offsetof(PDMAIN, dwHalftoneFlags), (1u << 1) | (1u << 4));
         // Frequency and angle are stored in tenths. 600 means 60.0 lines per centimetre, which is
         // written per inch as 60 * 2.54 = 152.4; the angle of 450 becomes 45.0. The frequency is
         // the first member of a screen, so the array's own offset reaches it.
         t.Main<WORD>(offsetof(PDMAIN, HalftoneScreens), 600);
         t.Main<WORD>(offsetof(PDMAIN, HalftoneScreens[0].wAngle), 450);
         t.pdl->m_nColorMode = 1;
         const PrivateBlockHeader* p = t.job.data.GetMainPrivateData();
         // The method gets the private block as raw bytes together with its size, and takes the
         // settings from there. The changes therefore have to be in the block before the call.
         t.pdl->EmitHalftoneScreens(reinterpret_cast<const BYTE*>(p), p->dwSize);
       },
       "  {abs exch abs 2 copy add 1 gt\n  {1 sub dup mul exch 1 sub dup mul add 1 sub}\n"
       "  {dup mul exch dup mul add 1 exch sub} ifelse}bind\n  152.4 45.0 t\n  SH1\n"},
      {"four screens, lines per inch", nullptr,
       [](SetupBlocksTest& t) {
         t.Main<DWORD>(offsetof(PDMAIN, dwHalftoneFlags), (1u << 3) | (2u << 8) | (5u << 16));
         for (int i = 0; i < 4; ++i) {
           // Each screen is reached by adding whole record sizes to the offset in screen 0. The
           // values differ per screen, 100.0 to 130.0 lines and 0.0 to 45.0 degrees, so a swapped
           // or repeated screen shows in the output. These are already lines per inch and are not
           // converted.
           t.Main<WORD>(offsetof(PDMAIN, HalftoneScreens) + sizeof(PDMAIN_HALFTONE_SCREEN) * i, static_cast<WORD>(1000 + 100 * i));
           t.Main<WORD>(offsetof(PDMAIN, HalftoneScreens[0].wAngle) + sizeof(PDMAIN_HALFTONE_SCREEN) * i, static_cast<WORD>(150 * i));
         }
         t.pdl->m_nColorMode = 2;
         const PrivateBlockHeader* p = t.job.data.GetMainPrivateData();
         t.pdl->EmitHalftoneScreens(reinterpret_cast<const BYTE*>(p), p->dwSize);
       },
       "  {dup 5 mul 8 div mul exch dup mul exch add sqrt 1 exch sub}bind\n  100.0 0.0 f\n"
       "  {pop}\n  110.0 15.0 f\n"
       "  {dup 5 mul 8 div mul exch dup mul exch add sqrt 1 exch sub}bind\n  120.0 30.0 f\n"
       "  {pop}\n  130.0 45.0 f\n  SH5\n"},
      {"halftone of a short block reads nothing past it", nullptr,
       [](SetupBlocksTest& t) {
         // The size passed is that of this short, zero-filled block. Four screens are still
         // written, each with frequency and angle 0.0 and the same spot procedure, and the closing
         // SH5 follows.
         const BYTE bytes[660] = {};
         t.pdl->m_nColorMode = 2;
         t.pdl->EmitHalftoneScreens(bytes, sizeof bytes);
       },
       "  {dup 5 mul 8 div mul exch dup mul exch add sqrt 1 exch sub}bind\n  0.0 0.0 f\n"
       "  {dup 5 mul 8 div mul exch dup mul exch add sqrt 1 exch sub}bind\n  0.0 0.0 f\n"
       "  {dup 5 mul 8 div mul exch dup mul exch add sqrt 1 exch sub}bind\n  0.0 0.0 f\n"
       "  {dup 5 mul 8 div mul exch dup mul exch add sqrt 1 exch sub}bind\n  0.0 0.0 f\n  SH5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model m;
    m.addRecords = [](mdtest::ModelImage& image, size_t) { AddSourcesAndCommands(image); };
    if (c.model) {
      c.model(m);
      // Unlike in the paper table, the shared records replace whatever a row's model change put
      // here, so a row of this table cannot add records of its own.
      m.addRecords = [](mdtest::ModelImage& image, size_t) { AddSourcesAndCommands(image); };
    }
    Load(m);
    // Gives each row the automatic source as its starting point; a row that needs a tray sets it
    // in its own function, which runs afterwards.
    pdl->m_wLastSource = 7;
    c.run(*this);
    EXPECT_EQ(job.Take(), c.expected);
  }
}

TEST_F(SetupBlocksTest, DuplexBlockFollowsTheDuplexState) {
  // A step is one page: optional new settings, then the block expected at that page, where an
  // empty text means that nothing is written.
  struct Step {
    int page;
    std::function<void(SetupBlocksTest&)> settings;
    std::string expected;
  };
  struct Case {
    const char* name;
    std::function<void(Model&)> model;
    std::vector<Step> steps;
  } cases[] = {
      {"long edge, unchanged",
       nullptr,
       {{1,
         [](SetupBlocksTest& t) {
           // Bit 0 of the flags is what turns duplex on: a later step writes 0x8 instead of 0x9
           // and gets "None". The mode 2 binds on the long edge and does not tumble, 3 binds on
           // the short edge and does.
           t.Main<WORD>(offsetof(PDMAIN, Duplex.wFlags), 0x9);
           t.Main<WORD>(offsetof(PDMAIN, Duplex.wDuplex), 2);
         },
         Frame("*Duplex DuplexNoTumble", "  & ` t setduplexmode f settumble E\n")},
        {2, nullptr, ""},
        {3, nullptr, ""}}},
      {"short edge, then off",
       nullptr,
       {{1,
         [](SetupBlocksTest& t) {
           t.Main<WORD>(offsetof(PDMAIN, Duplex.wFlags), 0x9);
           t.Main<WORD>(offsetof(PDMAIN, Duplex.wDuplex), 3);
         },
         Frame("*Duplex DuplexTumble", "  & ` t setduplexmode t settumble E\n")},
        {2, [](SetupBlocksTest& t) { t.Main<WORD>(offsetof(PDMAIN, Duplex.wFlags), 0x8); }, Frame("*Duplex None", "  & ` f setduplexmode E\n")},
        {3, nullptr, ""}}},
      {"simplex document: first page only",
       nullptr,
       {{1, nullptr, Frame("*Duplex None", "  & ` f setduplexmode E\n")}, {2, nullptr, ""}}},
      {"booklet printed as duplex",
       [](Model& m) { mdtest::SetFlag(m, model_header::kBookletShortEdge); },
       {{1, [](SetupBlocksTest& t) { t.Main<WORD>(offsetof(PDMAIN, Booklet.wFlags), 1); },
         Frame("*Duplex DuplexNoTumble", "  & ` t setduplexmode t settumble E\n")}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model m;
    m.h190 = kDuplexUnit;
    if (c.model) c.model(m);
    Load(m);
    // All steps of a case share one load, because the point is what the writer remembers from page
    // to page. The block is written on the first page, even for a simplex document, and after that
    // only when the state changes. Settings from one step stay in force for the next.
    for (const Step& st : c.steps) {
      SCOPED_TRACE(st.page);
      if (st.settings) st.settings(*this);
      pdl->m_nPageNumber = st.page;
      pdl->EmitDuplexFeature();
      EXPECT_EQ(job.Take(), st.expected);
    }
  }
}

TEST_F(SetupBlocksTest, LastSheetOfOneSideIsPrintedSimplexOnce) {
  Model m;
  m.h190 = kDuplexUnit;
  Load(m);
  Main<WORD>(offsetof(PDMAIN, Duplex.wFlags), 0x9);
  Main<WORD>(offsetof(PDMAIN, Duplex.wDuplex), 2);
  pdl->m_nPageNumber = 1;
  pdl->EmitDuplexFeature();
  // Drops the block of the first page, so that the next comparison sees only what the last sheet
  // writes.
  job.Take();
  // Three sides printed in duplex fill one sheet and leave the third side alone on the second.
  // Page 3 is therefore the single side, and duplex has to be switched off for it although the job
  // setting still asks for it.
  pdl->m_nPageNumber = 3;
  pdl->m_nSheetSides = 3;
  pdl->m_bSingleLastSheet = 1;
  pdl->EmitDuplexFeature();
  EXPECT_EQ(job.Take(), Frame("*Duplex None", "  & ` f setduplexmode E\n"));
  EXPECT_EQ(pdl->m_bSimplexForced, 1);
  // A second call on the same page must stay silent: the switch has already been made and is
  // recorded in m_bSimplexForced.
  pdl->EmitDuplexFeature();
  EXPECT_EQ(job.Take(), "");
}

// ---- Page-device changes at a page start ----

class PageDeviceTest : public SetupBlocksTest {
 protected:
  // A document whose first page used source 1; the second page's output.
  std::string SecondPage(const std::function<void()>& change) {
    // The source is set before the document starts, so the setup and the first page agree on it
    // and the writer remembers 1. What the second page writes then depends only on the change.
    DevMode().dmDefaultSource = 1;
    pdl->EmitStartDoc(1);
    PageState(1);
    pdl->EmitStartPage(1, 1);
    pdl->EmitEndPage(1, 1);
    // Discards the header and the first page. The change must come after this and before the next
    // page start, which compares the new settings with the remembered ones.
    job.Take();
    change();
    pdl->EmitStartPage(1, 2);
    const std::string out = job.Take();
    // Page-device changes are expected ahead of the page comment, so only the text before it is
    // returned. Without the comment the full output comes back, which makes the mismatch visible.
    const size_t page = out.find("%%Page: 2 2");
    return page == std::string::npos ? out : out.substr(0, page);
  }
};

TEST_F(PageDeviceTest, PageDeviceChangesAtAPageStart) {
  // Brightness is added as a fraction of 200: 10 gives 0.0500, just as -20 gives -0.1000 in the
  // header table. The neutral contrast leaves the factor at 1.0000, and the value is limited to
  // 0..1 both before and after the addition.
  const std::string kGamma10 =
      Frame("*GammaCorrection: (Brightness 10 Contrast 0)",
            "  [currenttransfer /exec l {0.5 sub 1.0000 mul 0.5 a @ 0 lt {pop 0}if @ 1 gt {pop 1}if 0.0500 a @ 0 lt "
            "{pop 0}if @ 1 gt {pop 1}if} /exec l] cvx SETTRANSFER\n");
  const std::string kNegative =
      Frame("*NegativePrint true", "  [currenttransfer /exec l {1 ex sub} /exec load] cvx SETTRANSFER\n");
  const std::string kCmyk = Frame("*CMYK Processing Mode ", "");
  const std::string kAuto = Frame("*InputSlot (Auto Tray Select)", "<</DeferredMediaSelection t>> SP\n");
  // Works as a pair with the reset line below. The reset applies the device settings stored under
  // PageDevice, the blocks then change them, and this line stores the result for the next change.
  // A block left outside the pair would not be part of what is stored.
  const std::string kPut = "TPDLBASE /PageDevice currentpagedevice put\n";
  const std::string kReset = "PageDevice setpagedevice\n";
  // The settings apply from the start of the document, the change only between the first and the
  // second page.
  struct Case {
    const char* name;
    std::function<void(Model&)> model;
    std::function<void(PageDeviceTest&)> settings;
    std::function<void(PageDeviceTest&)> change;
    std::string expected;
  } cases[] = {
      {"source unchanged", nullptr, nullptr, [](PageDeviceTest&) {}, ""},
      {"to automatic selection, grey with brightness, negative", [](Model& m) { m.h214 = 1u << 5; },
       [](PageDeviceTest& t) {
         // In PostScript, setpagedevice also resets the transfer function, so the brightness and
         // the inversion sent in the setup have to be sent again. They keep their order,
         // brightness first, with the inversion after the device settings have been stored.
         t.Main<SHORT>(offsetof(PDMAIN, sMonoBrightness), 10);
         t.Main<WORD>(offsetof(PDMAIN, Graphics.wFlags), (1u << 6) | 2u);
       },
       [](PageDeviceTest& t) { t.DevMode().dmDefaultSource = 7; },
       kReset + kCmyk + kAuto + kGamma10 + kPut + kNegative},
      {"to automatic selection on a feed-edge device", [](Model& m) { m.h214 = 1u << 5; m.h210 = 1u << 17; },
       [](PageDeviceTest& t) {
         // The brightness is the same as in the row above, but on this device with this feed-edge
         // setting no transfer block is expected with the change of source.
         t.Main<SHORT>(offsetof(PDMAIN, sMonoBrightness), 10);
         t.Main<WORD>(offsetof(PDMAIN, wFeedingEdge), 1u << 9);
       },
       [](PageDeviceTest& t) { t.DevMode().dmDefaultSource = 7; }, kReset + kCmyk + kAuto + kPut},
      {"to a named source: A4 page size", nullptr, [](PageDeviceTest& t) { t.Main<WORD>(offsetof(PDMAIN, Paper.wSourceIdx), 1); },
       [](PageDeviceTest& t) { t.DevMode().dmDefaultSource = 4; },
       kReset +
           Frame("*InputSlot (MP Tray)", "  currentpagedevice /InputAttributes g 9 g n eq\n"
                                         "  {<</ManualFeed t>> SP} {& ` 9 setpapertray E} ifelse\n") +
           Frame("*PageSize",
                 "  <</Policies <</PageSize 7>> /PageSize [595 842] /Orientation 0 /ImagingBBox n>> SP\n") +
           kPut},
      {"to a named source: envelope on a newer device",
       [](Model& m) {
         // The same model settings and paper as the envelope rows of the header table, so the page
         // size takes its envelope form here too. The width of 595.32 points rounds to 595.
         m.h194 = 3u << 5;
         m.h198 = 1u << 30;
         m.wModelNumber = 61;
         m.wPaper = 73;
       },
       nullptr, [](PageDeviceTest& t) { t.DevMode().dmDefaultSource = 4; },
       kReset +
           Frame("*InputSlot (Tray 1)", "  currentpagedevice /InputAttributes g 9 g n eq\n"
                                  "  {<</ManualFeed t>> SP} {& ` 9 setpapertray E} ifelse\n") +
           Frame("*PageSize", "  <</Policies  << /PageSize 7 >> /EnvelopeDetails << /FlapEdge 0 >> /PageSize [595 842] "
                              "/Orientation 0 /ImagingBBox n>> SP\n") +
           kPut},
      {"duplex switched on", nullptr, nullptr,
       [](PageDeviceTest& t) {
         // A change of the duplex state is enough for a reset, without any change of source, and
         // the stored device settings then include the new mode.
         t.Main<WORD>(offsetof(PDMAIN, Duplex.wFlags), 0x9);
         t.Main<WORD>(offsetof(PDMAIN, Duplex.wDuplex), 2);
       },
       kReset + Frame("*Duplex DuplexNoTumble", "  & ` t setduplexmode f settumble E\n") + kPut},
      {"duplex switched on in a booklet job", nullptr, nullptr,
       [](PageDeviceTest& t) {
         // With the booklet flag set, the same duplex change as in the row above writes nothing,
         // not even the reset and store lines.
         t.Main<WORD>(offsetof(PDMAIN, Booklet.wFlags), 1);
         t.Main<WORD>(offsetof(PDMAIN, Duplex.wFlags), 0x9);
         t.Main<WORD>(offsetof(PDMAIN, Duplex.wDuplex), 2);
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model m;
    m.h190 = kDuplexUnit;
    if (c.model) c.model(m);
    // Set after the row's model change, so every row has the paper sources and tray commands
    // whatever the change did.
    m.addRecords = [](mdtest::ModelImage& image, size_t) { AddSourcesAndCommands(image); };
    Load(m);
    Names();
    job.data.strings[0] = u"";
    if (c.settings) c.settings(*this);
    const std::string out = SecondPage([&] { c.change(*this); });
    EXPECT_EQ(out, c.expected);
  }
}

TEST_F(PageDeviceTest, FirstPageWritesNoPageDeviceChange) {
  Load();
  // The setup already selects this source, so the first page start has nothing to change: neither
  // a reset nor any feature block may follow the end of the setup.
  DevMode().dmDefaultSource = 1;
  pdl->EmitStartDoc(1);
  PageState(1);
  pdl->EmitStartPage(1, 1);
  const std::string out = job.Take();
  EXPECT_EQ(out.find("PageDevice setpagedevice"), std::string::npos);
  EXPECT_EQ(out.find("%%BeginFeature", out.find("%%EndSetup")), std::string::npos);
}

// ---- Ghostscript ----

class SetupGhostscriptTest : public SetupBlocksTest {
 protected:
  // The prolog and the open procedure-set dictionary.
  std::string Prolog() {
    // Blocks tested on their own need the operators they use, and the checks below borrow the same
    // short names. The dictionary is opened here because no document header does it.
    pdl->WriteBaseProcSet();
    return job.Take() + "TPDLBASE begin\n";
  }
  // The PostScript checks print a word such as "frequency" only when a value is wrong. Silence and
  // exit status 0 together therefore mean that everything held, and any output names the check
  // that failed.
  void ExpectSilent(const std::string& ps) {
    std::string output;
    EXPECT_EQ(pstest::RunGhostscript(ps, &output), 0) << output << "\n----\n" << ps;
    EXPECT_EQ(output, "") << ps;
  }
};

TEST_F(SetupGhostscriptTest, HalftoneBlocksInstallTheirScreens) {
  ZV_REQUIRE_GHOSTSCRIPT();
  Load();
  std::string ps = Prolog();
  Main<DWORD>(offsetof(PDMAIN, dwHalftoneFlags), (1u << 3) | (1u << 4));
  // In tenths again: 85.0 lines per inch at 45.0 degrees, the values read back from the installed
  // halftone below.
  Main<WORD>(offsetof(PDMAIN, HalftoneScreens), 850);
  Main<WORD>(offsetof(PDMAIN, HalftoneScreens[0].wAngle), 450);
  pdl->m_nColorMode = 1;
  const PrivateBlockHeader* p = job.data.GetMainPrivateData();
  // EmitHalftoneScreens() writes only the screens, so the test adds the feature frame that
  // normally surrounds them.
  ps += "%%BeginFeature: *Halftone Screen \nBF{\n";
  pdl->EmitHalftoneScreens(reinterpret_cast<const BYTE*>(p), p->dwSize);
  ps += job.Take() + "}EF\n%%EndFeature\n";
  // The frequency is compared with a tolerance of 0.01, since it comes back as a real number. The
  // halftone must be type 1 for a single screen and type 5 for the four below.
  ps += "currenthalftone @ /HalftoneType g 1 ne {(not type 1) =} if\n"
        "@ /Frequency g 85 s abs 0.01 gt {(frequency) =} if /Angle g 45 ne {(angle) =} if\n";
  // Four screens: Black, Yellow, Magenta and Cyan from screens 0 to 3.
  Main<DWORD>(offsetof(PDMAIN, dwHalftoneFlags), (1u << 3));
  for (int i = 0; i < 4; ++i) {
    // Gives 60, 70, 80 and 90 lines at 0, 15, 30 and 45 degrees. No two screens share a value, so
    // each colour's lookup shows which screen it received.
    Main<WORD>(offsetof(PDMAIN, HalftoneScreens) + sizeof(PDMAIN_HALFTONE_SCREEN) * i, static_cast<WORD>(600 + 100 * i));
    Main<WORD>(offsetof(PDMAIN, HalftoneScreens[0].wAngle) + sizeof(PDMAIN_HALFTONE_SCREEN) * i, static_cast<WORD>(150 * i));
  }
  pdl->m_nColorMode = 2;
  ps += "%%BeginFeature: *Halftone Screen \nBF{\n";
  // The pointer from above is still good: the settings are changed inside the block it points to,
  // and nothing has been loaded since.
  pdl->EmitHalftoneScreens(reinterpret_cast<const BYTE*>(p), p->dwSize);
  ps += job.Take() + "}EF\n%%EndFeature\n";
  // The final count checks that the blocks and the tests leave the operand stack empty; a leftover
  // operand would otherwise go unnoticed.
  ps += "currenthalftone @ /HalftoneType g 5 ne {(not type 5) =} if\n"
        "@ /Black g /Frequency g 60 ne {(black) =} if @ /Yellow g /Frequency g 70 ne {(yellow) =} if\n"
        "@ /Magenta g /Frequency g 80 ne {(magenta) =} if /Cyan g /Angle g 45 ne {(cyan) =} if\n"
        "count 0 ne {(stack) =} if\n";
  ExpectSilent(ps);
}

TEST_F(SetupGhostscriptTest, TransfersApplyAndSurviveTheShowpage) {
  ZV_REQUIRE_GHOSTSCRIPT();
  Load();
  std::string ps = Prolog();
  // Brightness 10: 0.5 -> 0.55; then negative: 0.45.
  pdl->WriteGammaCorrectionFeature(10, 0);
  ps += job.Take();
  // The second check covers the upper limit: 1.0 plus 0.05 has to come back as exactly 1.
  ps += "0.5 currenttransfer exec 0.55 s abs 0.0001 gt {(gamma) =} if\n"
        "1.0 currenttransfer exec 1 ne {(clamped) =} if\n";
  pdl->WriteNegativePrintFeature();
  ps += job.Take();
  // The inversion works on the brightened value, 1 - 0.55 = 0.45, which proves that the second
  // block extends the first instead of replacing it. SHOWPAGE is the procedure set's own operator,
  // and the same result has to hold after it.
  ps += "0.5 currenttransfer exec 0.45 s abs 0.0001 gt {(negative) =} if\n"
        "SHOWPAGE 0.5 currenttransfer exec 0.45 s abs 0.0001 gt {(after showpage) =} if\n"
        "count 0 ne {(stack) =} if\n";
  ExpectSilent(ps);
}

TEST_F(SetupGhostscriptTest, DocumentsWithSettingBlocksRun) {
  ZV_REQUIRE_GHOSTSCRIPT();
  struct Case {
    const char* name;
    std::function<void(Model&)> model;
    std::function<void(SetupGhostscriptTest&)> settings;
  } cases[] = {
      {"defaults", nullptr, nullptr},
      {"colour model with every colour block",
       [](Model& m) {
         // The colour bit and the duplex unit share this word, so they are combined; assigning one
         // after the other would lose the first.
         m.h190 = 1 | kDuplexUnit;
         m.h194 = 4u << 26;
         m.h210 = (1u << 11) | (1u << 16);
         m.h214 = (1u << 20) | (1u << 21);
         // The row needs the shared records as well as extra header words, so its function writes
         // both. The loop of this test adds nothing by itself.
         m.addRecords = [](mdtest::ModelImage& image, size_t h) {
           AddSourcesAndCommands(image);
           image.Put<DWORD>(h + 218, 5);
           image.Put<WORD>(h + 184, 3);
         };
       },
       [](SetupGhostscriptTest& t) {
         t.Main<DWORD>(offsetof(PDMAIN, dwFlags), (1u << 30) | (1u << 11) | (1u << 4));
         t.Main<WORD>(offsetof(PDMAIN, wPdlOptions), 1);
         t.Main<DWORD>(offsetof(PDMAIN, Color.dwColorCorrection), 1u << 2);
         t.Main<WORD>(offsetof(PDMAIN, Color.wInkSimulation), 3);
         t.Main<DWORD>(offsetof(PDMAIN, Color.dwMonitorSimulation), 1);
         t.Main<WORD>(offsetof(PDMAIN, Color.wMonitorProfile), 2);
         t.Main<WORD>(offsetof(PDMAIN, Color.wFlags), 1u << 5);
         t.Main<WORD>(offsetof(PDMAIN, wScreenMode), 1);
         t.Main<WORD>(offsetof(PDMAIN, wMoirePrevention), 1);
         t.Main<WORD>(offsetof(PDMAIN, Duplex.wFlags), 0x9);
         t.Main<WORD>(offsetof(PDMAIN, Duplex.wDuplex), 3);
         t.DevMode().dmFields |= DM_MEDIATYPE;
         t.DevMode().dmMediaType = 2;
       }},
      {"grey with transfers, manual feed, envelope, landscape",
       [](Model& m) {
         m.h194 = 3u << 5;
         m.h198 = 1u << 30;
         m.wModelNumber = 61;
         m.wPaper = 73;
         m.addRecords = [](mdtest::ModelImage& image, size_t) { AddSourcesAndCommands(image); };
       },
       [](SetupGhostscriptTest& t) {
         // The strongest transfer of these tests: the contrast of 50 gives a factor of 0.0625 +
         // 0.375 + 1 = 1.4375 and the brightness of -30 an offset of -0.15, so both limits come
         // into play before the inversion.
         t.Main<SHORT>(offsetof(PDMAIN, sMonoBrightness), -30);
         t.Main<SHORT>(offsetof(PDMAIN, sMonoContrast), 50);
         t.Main<WORD>(offsetof(PDMAIN, Graphics.wFlags), (1u << 6) | 2u);
         t.Main<DWORD>(offsetof(PDMAIN, dwHalftoneFlags), 1u << 4);
         t.Main<WORD>(offsetof(PDMAIN, HalftoneScreens), 600);
         // Source 4 is the one with device tray 9, which selects the manual-feed form of the input
         // slot on the first page.
         t.DevMode().dmDefaultSource = 4;
         t.DevMode().dmOrientation = 2;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model m;
    if (c.model) c.model(m);
    Load(m);
    Names();
    if (c.settings) c.settings(*this);
    pdl->EmitStartDoc(1);
    const INT o = DevMode().dmOrientation;
    for (int i = 1; i <= 2; ++i) {
      PageState(o);
      // Switching to the automatic source on the second page makes the page start change the page
      // device, so that sequence runs in Ghostscript too and not only the setup.
      if (i == 2) DevMode().dmDefaultSource = 7;
      // The second page's argument carries bits 40 and 41 besides the page number in its low part.
      // The constant has to be a 64-bit one, as shifting a 32-bit value that far is undefined.
      pdl->EmitStartPage(1, (i == 2 ? (3ull << 40) : 0ull) | static_cast<ULONGLONG>(i));
      pdl->EmitEndPage(1, 1);
    }
    pdl->EmitEndDoc(1);
    const std::string ps = pstest::PostScriptPart(job.Take());
    // An empty program would run without output and pass, so the text must be present, and the
    // page size block in it, before the silence of the interpreter means anything.
    ASSERT_FALSE(ps.empty());
    EXPECT_NE(ps.find("%%BeginFeature: *PageSize"), std::string::npos);
    ExpectSilent(ps);
  }
}

}  // namespace
