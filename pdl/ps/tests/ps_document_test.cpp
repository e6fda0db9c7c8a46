// Whole documents through the emitter: the job header, the document header,
// the page setup, the page and document trailers, and Ghostscript's verdict
// on the PostScript they make.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "platform/fs.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "model_flag_words_support.h"
#include "ps_doc_fixture.h"

namespace {

using pstest::Model;
using pstest::PsDocTest;

// Counts the occurrences of a text.
size_t CountOf(const std::string& s, const std::string& what) {
  // Counts every position where the text starts, overlapping ones too, because the search resumes
  // one character after the last hit: "aa" in "aaa" counts 2. The callers pass whole comment
  // lines, which cannot overlap themselves.
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

// Whether the texts appear in this order.
::testing::AssertionResult InOrder(const std::string& s, const std::vector<std::string>& parts) {
  // The position just past the last match. Each part is searched from here, so a part that occurs
  // only before its predecessor counts as missing, and the failure names the first such part.
  size_t at = 0;
  for (const std::string& p : parts) {
    const size_t found = s.find(p, at);
    if (found == std::string::npos) return ::testing::AssertionFailure() << "missing in order: " << p;
    // Stepping over the whole match lets a caller list the same text twice to demand two separate
    // occurrences. The manual-duplex test relies on this with its two "%!PS-Adobe-3.0" entries.
    at = found + p.size();
  }
  return ::testing::AssertionSuccess();
}

// Runs the emitter against the default model. Most tests drive whole documents through
// PrintDocument(); others set members of the emitter and call one writer directly, without a
// started document.
class PsDocumentTest : public PsDocTest {
 protected:
  // Tests that need another model or fresh settings call Load() again. That builds a new emitter
  // but keeps the same job object, so whatever a test stored in the job stays until the test
  // resets it.
  void SetUp() override { Load(); }
};

// The numbers follow from 600 dots per inch: one dot is 72/600 = 0.12 points. The printable area's
// left edge of 100 dots gives 12.00, its right edge of 4861 dots gives 583.32, written 583.00, and
// its bottom of 6916 dots gives 829.92, written 830.00.
TEST_F(PsDocumentTest, FirstPageWritesHeaderPrologAndPageSetupInOrder) {
  PrintDocument(1);
  const std::string out = job.Take();
  EXPECT_TRUE(InOrder(out, {"\x1b%-12345X@PJL JOB\n", "@PJL RDYMSG DISPLAY=\"\"\n", "@PJL ENTER LANGUAGE=POSTSCRIPT\n",
                            "%!PS-Adobe-3.0\n", "%%Creator: Morvade PS Driver\n",
                            "%%DocumentPrinterRequired: Morvade PS Driver\n", "%%LanguageLevel: 3\n",
                            "%%JtCopies: 1\n", "%%EndComments\n", "%%BeginDefaults\n",
                            "%%PageBoundingBox: 12.00 12.00 583.00 830.00\n", "%%EndDefaults\n",
                            "%%BeginProlog\n%%BeginResource: Macro_Basic\n", "%%EndResource\n%%EndProlog\n",
                            "%%BeginSetup\nTPDLBASE begin\n%%BeginFeature: *Resolution 600dpi\n",
                            "  /DTM [0.12000 0.0 0.0 -0.12000 12.00 830.00] d\n%%EndSetup\n",
                            "TPDLBASE /PageSV save put\nTPDLBASE /PageDevice currentpagedevice put\n%%Page: 1 1\n"
                            "%%PageBoundingBox: (atend)\n%%BeginPageSetup\n  DTM + G\n%%EndPageSetup\n",
                            "H SHOWPAGE\n%%PageTrailer\n%%PageBoundingBox: 0.00 0.00 0.00 0.00\n", "%%Trailer\n",
                            "/PageSV where { pop PageSV restore } if\n%%Pages: 1\n", "%%Orientation: Portrait\n",
                            "%%BoundingBox: 0.00 0.00 0.00 0.00\n%%JtPassthrough: 0\n%%EOF\n\x04",
                            "\x1b%-12345X"}));
  // The procedure set goes out once per job. The patch resource stays away because the
  // pass-through mode is 0 here; the next test sets mode 1 and finds it.
  EXPECT_EQ(CountOf(out, "%%BeginResource: Macro_Basic"), 1u);
  EXPECT_EQ(out.find("%%BeginResource: Acrbat6.0_Patch"), std::string::npos);
  // ASCII85 output: no binary-mode switch.
  EXPECT_EQ(out.find("\x01M"), std::string::npos);
}

// In points mode the header sends the queued pass-through data before the
// rest of its prolog. Data the job could not send (a full disk) stops the
// header there: nothing more of the document goes out and the job fails
// with the cause; sent whole, the prolog goes on with its patch resource.
TEST_F(PsDocumentTest, QueuedPassThroughThatDidNotGoOutStopsThePointsModeHeader) {
  for (const DWORD dwQueued : {0u, 112u}) {  // 112: ERROR_DISK_FULL
    SCOPED_TRACE(dwQueued);
    // Load() replaces the emitter and the settings but not the job, so the counters, the recorded
    // fault and any pending output of the previous round are cleared by hand below.
    Load();
    job.Take();
    // FailPage() stores a cause only while this is 0. A value left over from another round would
    // hide the new one.
    job.dwPageFault = 0;
    job.nQueuedSent = 0;
    job.dwPassThroughMode = 1;
    job.dwQueuedError = dwQueued;
    PrintDocument(1);
    const std::string out = job.Take();
    // Sent once in both rounds: a failed send is not tried again for the rest of the document.
    EXPECT_EQ(job.nQueuedSent, 1);
    EXPECT_EQ(job.dwPageFault, dwQueued);
    // The procedure set precedes the queued data, so it is in the stream in both rounds. The texts
    // in the loop below come after the queued data and must be there only when its sending
    // answered 0.
    EXPECT_NE(out.find("%%BeginProlog\n%%BeginResource: Macro_Basic"), std::string::npos);
    const bool bWhole = dwQueued == 0;
    for (const char* after : {"%%BeginResource: Acrbat6.0_Patch", "%%EndProlog", "%%BeginSetup", "%%Page: 1 1", "%%EOF"})
      EXPECT_EQ(out.find(after) != std::string::npos, bWhole) << after;
  }
}

// Each case prints one plain page first and then looks at the start of page 2. A page that keeps
// the shape of the document setup just concatenates DTM, while a landscape, turned or new-paper
// page writes its own matrix.
TEST_F(PsDocumentTest, PageSetupByPageShapeTurnAndPaperChange) {
  struct Case {
    const char* name;
    INT orientation;
    bool turn;
    bool paperChange;
    const char* expected;
  } cases[] = {
      {"portrait, no change", 1, false, false, "%%BeginPageSetup\n  DTM + G\n%%EndPageSetup\n"},
      // The full setup repeats the halftone screens.
      {"landscape", 2, false, false,
       "%%PageOrientation: Landscape\n%%PageBoundingBox: (atend)\n%%BeginPageSetup\n"
       "  {dup 5 mul 8 div mul exch dup mul exch add sqrt 1 exch sub}bind\n  152.4 45.0 f\n  SH1\n"
       "  [0.0 0.12000 0.12000 0.0 12.00 12.00] + G\n%%EndPageSetup\n"},
      {"turned", 1, true, false,
       "%%PageOrientation: Portrait\n%%PageBoundingBox: (atend)\n%%BeginPageSetup\n"
       "  {dup 5 mul 8 div mul exch dup mul exch add sqrt 1 exch sub}bind\n  152.4 45.0 f\n  SH1\n"
       "  [-0.12000 0.0 0.0 0.12000 583.00 12.00] + G\n%%EndPageSetup\n"},
      {"paper change", 1, false, true,
       "%%BeginPageSetup\n  <</PageSize [595 842]>> SP\n  /DTM [0.12000 0.0 0.0 -0.12000 12.00 830.00] d\n"
       "  {dup 5 mul 8 div mul exch dup mul exch add sqrt 1 exch sub}bind\n  152.4 45.0 f\n  SH1\n"
       "  [0.12000 0.0 0.0 -0.12000 12.00 830.00] + G\n%%EndPageSetup\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load();
    // The values scale to the text expected above: 600 * 0.254 = 152.4 lines per inch, and an
    // angle of 450 tenths gives 45.0.
    Main<WORD>(offsetof(PDMAIN, HalftoneScreens), 600);  // a screen of 152.4 lines per inch at 45 degrees
    Main<WORD>(offsetof(PDMAIN, HalftoneScreens[0].wAngle), 450);
    // Bit 2 turns the page by half a turn: both scale factors change sign, and the origin moves
    // from the corner (12, 830) to the opposite corner (583, 12).
    if (c.turn) Main<DWORD>(offsetof(PDMAIN, dwFlags), 1u << 2);
    pdl->EmitStartDoc(1);
    PageState(c.orientation);
    pdl->EmitStartPage(1, 1);
    pdl->EmitEndPage(1, 1);
    // Drops the header and the whole first page, so that the text taken next starts with the
    // second page's own %%Page comment, which the last check expects at position 0.
    job.Take();
    // Selects the second media record after the first page, which the emitter sees as a paper
    // change. The fixture's paper size in dots stays A4, hence the page size [595 842]. Load()
    // does not set wMedia back, so this case has to stay the last one in the table.
    if (c.paperChange) job.data.wMedia = 1;
    pdl->EmitStartPage(1, 2);
    const std::string page = job.Take();
    EXPECT_NE(page.find(c.expected), std::string::npos) << page;
    EXPECT_EQ(page.find("%%Page: 2 2\n"), 0u) << page;
  }
}

// The page geometry of a later page, written on its own: what the full
// setup repeats (transfer, screens), the instruction page's matrix, and the
// reasons for a full setup on index-tab sheets.
class PageGeometryTest : public PsDocTest {
 protected:
  // Calls the Load() declared below, which hides the one of the base fixture, so each test starts
  // on media record 0 with A4 paper.
  void SetUp() override { Load(); }
  // A document started with one page printed, before the geometry of the
  // next page.
  void AfterFirstPage() {
    // Brings the emitter to the state a later page finds: document setup written, one page
    // finished. Settings changed before this call are seen by the document setup, settings changed
    // after it only by the page under test.
    pdl->EmitStartDoc(1);
    PageState(1);
    pdl->EmitStartPage(1, 1);
    pdl->EmitEndPage(1, 1);
    // Empties the stream, so that Geometry() returns nothing but what the geometry writer itself
    // wrote.
    job.Take();
  }
  // The fixture's job outlives Load(): the paper goes back to A4.
  void Load(const Model& m = Model()) {
    PsDocTest::Load(m);
    // The paper-change cases below set these two members, and the next round must not start with
    // them: its first page would already be on the new paper and no change would be seen.
    job.data.wMedia = 0;
    job.data.paper = {4961, 7016};
  }
  // Calls the geometry writer directly, without starting a page. The result therefore has no
  // %%Page or %%BeginPageSetup lines and can be compared as a whole string.
  std::string Geometry(INT nOrientation = 1) {
    PageState(nOrientation);
    pdl->WritePageGeometry(0);
    return job.Take();
  }
};

// Dots to points at 600 dots per inch, with y running down: 72/600 = 0.12, and the origin is the
// left edge (100 dots, 12.00) and the bottom edge (6916 dots, 830.00) of the printable area.
constexpr char kFullMatrix[] = "  [0.12000 0.0 0.0 -0.12000 12.00 830.00] + G\n";
// The same page after half a turn: the origin takes the right edge (4861 dots, 583.00) and the top
// edge (100 dots, 12.00) instead.
constexpr char kTurnedMatrix[] = "  [-0.12000 0.0 0.0 0.12000 583.00 12.00] + G\n";
// The document setup stores its matrix under the name DTM, so a page with unchanged geometry needs
// only the name.
constexpr char kSamePage[] = "  DTM + G\n";

// A transfer function set by the document setup stays in force, so a page repeats it only after a
// paper change or when its own brightness differs. A change to brightness 0 is still written,
// because otherwise the document's transfer would go on applying.
TEST_F(PageGeometryTest, TransferAfterAPaperChangeAndWhenItDiffers) {
  static const char kGamma10[] = "%%BeginFeature: *GammaCorrection: (Brightness 10 Contrast 0)\nBF{\n";
  static const char kGamma20[] = "%%BeginFeature: *GammaCorrection: (Brightness 20 Contrast 0)\nBF{\n";
  struct Case {
    const char* name;
    SHORT docBrightness;   // when the document setup ran
    SHORT pageBrightness;  // at the page
    bool paperChange;
    INT colorMode;
    const char* transfer;  // nullptr: none
  } cases[] = {
      {"as the document, same paper", 10, 10, false, 1, nullptr},
      {"as the document, new paper", 10, 10, true, 1, kGamma10},
      {"changed since the document", 10, 20, false, 1, kGamma20},
      {"changed to none", 10, 0, false, 1, "(Brightness 0 Contrast 0)"},
      {"none at all, new paper", 0, 0, true, 1, nullptr},
      {"colour output", 10, 20, true, 2, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load();
    // Bit 0 leaves the halftone screens to the device, which keeps the screen lines out of the
    // text examined here.
    Main<DWORD>(offsetof(PDMAIN, dwHalftoneFlags), 1);
    // Written before the first page so that the document setup uses it. The page's own value is
    // stored after AfterFirstPage(), and the emitter has to notice the difference between the two.
    Main<SHORT>(offsetof(PDMAIN, sMonoBrightness), c.docBrightness);
    AfterFirstPage();
    Main<SHORT>(offsetof(PDMAIN, sMonoBrightness), c.pageBrightness);
    // Mode 2 is colour output. The last case changes both the brightness and the paper and still
    // expects no transfer, as the brightness set here is that of mono output.
    pdl->m_nColorMode = c.colorMode;
    if (c.paperChange) job.data.wMedia = 1;
    const std::string out = Geometry();
    if (c.transfer) {
      EXPECT_NE(out.find(c.transfer), std::string::npos) << out;
      // The transfer has to stand before the matrix is concatenated. Both texts are present at
      // this point, so the comparison is between real positions.
      EXPECT_LT(out.find("GammaCorrection"), out.find(" + G\n")) << out;
    } else {
      EXPECT_EQ(out.find("GammaCorrection"), std::string::npos) << out;
    }
  }
}

TEST_F(PageGeometryTest, ScreensInTheFullSetupAndTheInstructionPageMatrix) {
  // With halftone value 0x20 the spot function is {pop}. The tests that leave the value as Load()
  // sets it get the longer function instead.
  static const char kScreen[] = "  {pop}\n  152.4 45.0 f\n  SH1\n";
  struct Case {
    const char* name;
    INT orientation;
    DWORD halftone;  // pdMain +652
    BYTE instruction;
    std::string out;
  } cases[] = {
      {"landscape: full setup", 2, 0x20, 0, std::string(kScreen) + "  [0.0 0.12000 0.12000 0.0 12.00 12.00] + G\n"},
      {"the device's screens", 2, 0x21, 0, "  [0.0 0.12000 0.12000 0.0 12.00 12.00] + G\n"},
      {"portrait, same page: no screens", 1, 0x20, 0, kSamePage},
      {"instruction page", 2, 0x21, 1, kSamePage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load();
    Main<WORD>(offsetof(PDMAIN, HalftoneScreens), 600);
    Main<WORD>(offsetof(PDMAIN, HalftoneScreens[0].wAngle), 450);
    AfterFirstPage();
    // Set after the first page, so the value belongs to the page under test. 0x20 and 0x21 differ
    // in bit 0 alone, and that bit decides whether a full setup writes the screens.
    Main<DWORD>(offsetof(PDMAIN, dwHalftoneFlags), c.halftone);
    // An instruction page uses the document's matrix even when the page state says landscape, as
    // the last case shows.
    pdl->m_bInstructionPage = c.instruction;
    EXPECT_EQ(Geometry(c.orientation), c.out);
  }
}

// Two rules decide here. With no feed edge chosen, the full setup is written when the turned state
// differs from the settings, whatever the sheet is. With an edge chosen (0x200 added), a plain
// page needs it for edge 0 and a tab sheet for edge 1.
TEST_F(PageGeometryTest, FullSetupReasonsWithIndexTabPrinting) {
  struct Case {
    const char* name;
    bool tabSheet;
    bool turnedState;  // m_dwState bit 0
    WORD edge;         // pdMain +902
    bool full;
  } cases[] = {
      // No feed edge chosen: a plain page takes the full setup as it does
      // without tab printing, and a tab sheet too, when it is not turned as
      // the settings say.
      {"plain page, turn as set", false, false, 0, false},
      {"plain page, turn not as set", false, true, 0, true},
      {"tab sheet, turn as set", true, false, 0, false},
      {"tab sheet, turn not as set", true, true, 0, true},
      // A feed edge chosen: edge 0 for a plain page, edge 1 for a tab sheet.
      {"plain page, edge 0", false, false, 0x200, true},
      {"plain page, edge 1", false, false, 0x201, false},
      {"tab sheet, edge 1", true, false, 0x201, true},
      {"tab sheet, edge 0", true, false, 0x200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load();
    Main<DWORD>(offsetof(PDMAIN, dwHalftoneFlags), 1);
    Main<BYTE>(offsetof(PDMAIN, TabPrintSettings.bTabInsert), 1);
    Main<WORD>(offsetof(PDMAIN, wFeedingEdge), c.edge);
    AfterFirstPage();
    // The state is set by hand after the first page. The settings of this test do not ask for a
    // turn, so a set bit means "turned, but not as set".
    if (c.turnedState)
      pdl->m_dwState |= CPdlTpdl::kStateTurned;
    else
      pdl->m_dwState &= ~CPdlTpdl::kStateTurned;
    pdl->m_bIndexTabSheet = c.tabSheet ? 1 : 0;
    // Gives the tab sheet the size of the paper, so that within this table a tab sheet and a plain
    // page differ by the flag above and not by their size.
    pdl->m_sizeTabPage = pdl->m_sizePaper;
    const std::string out = Geometry();
    // Which of the two matrices is written depends on whether the page comes out turned. The test
    // asks only whether the page wrote a matrix of its own, so it accepts both.
    const bool bFull = out.find(kFullMatrix) != std::string::npos || out.find(kTurnedMatrix) != std::string::npos;
    EXPECT_EQ(bFull, c.full) << out;
    // The two results exclude each other: a page writes either its own matrix or the DTM shortcut,
    // never both and never neither.
    EXPECT_EQ(out.find(kSamePage) != std::string::npos, !c.full) << out;
  }
}

// The document setup tells the page setup the document's orientation: the
// first page of a model that switches orientation within a job repeats no
// geometry when it keeps that orientation.
TEST_F(PageGeometryTest, FirstPageKeepsTheDocumentOrientation) {
  Model m;
  // Gives the model the feature that lets a job switch orientation between pages. The assertion on
  // m_bMorientation below confirms that it took effect.
  mdtest::SetFlag(m, model_header::kOrientationFeature);
  for (INT orientation : {1, 2}) {
    SCOPED_TRACE(orientation);
    Load(m);
    Main<DWORD>(offsetof(PDMAIN, dwHalftoneFlags), 1);
    Main<WORD>(offsetof(PDMAIN, Staple.wStaple), 0x300);
    pdl->EmitStartDoc(1);
    PageState(orientation);
    pdl->EmitStartPage(1, 1);
    const std::string out = job.Take();
    // Without this the two absence checks below would pass for a model that never writes
    // orientation changes at all, and would prove nothing.
    ASSERT_EQ(pdl->m_bMorientation, 1);
    // Looks only at the text from the page setup on: the document setup before it defines /DTM
    // itself, which would be found otherwise.
    const std::string setup = out.substr(out.find("%%BeginPageSetup\n"));
    EXPECT_EQ(setup.find("Morientation"), std::string::npos) << setup;
    EXPECT_EQ(setup.find("/DTM ["), std::string::npos) << setup;
    EXPECT_EQ(pdl->m_nLastOrientation, orientation);
  }
}

// The order of the parts matters: a new page size and its DTM come first, then the negative
// transfer, then the clip path filled as background, then the matrix. The transfer is written when
// it is not yet in force or when the paper has changed.
TEST_F(PageGeometryTest, NegativePrintMirrorAndOffsetsOfTenPoints) {
  static const char kNegative[] = "  [currenttransfer /exec l {1 ex sub} /exec load] cvx SETTRANSFER\n";
  static const char kClip[] = "  G clippath 1 sg F H\n";
  struct Case {
    const char* name;
    WORD imageFlags;     // pdMain +648: bit 1 negative, bit 2 mirror
    INT orientation;
    bool paperChange;
    BYTE negativeSent;   // the negative transfer in force before the page
    std::string out;
  } cases[] = {
      {"negative in force, same page", 1u << 1, 1, false, 1, std::string(kClip) + kSamePage},
      {"negative not yet in force", 1u << 1, 1, false, 0, std::string(kNegative) + kClip + kSamePage},
      {"negative, landscape: full setup", 1u << 1, 2, false, 1,
       std::string(kClip) + "  [0.0 0.12000 0.12000 0.0 12.00 12.00] + G\n"},
      {"negative, new paper", 1u << 1, 1, true, 1,
       "  <</PageSize [612 792]>> SP\n  /DTM [0.12000 0.0 0.0 -0.12000 12.00 830.00] d\n" + std::string(kNegative) +
           kClip + "  [0.12000 0.0 0.0 -0.12000 12.00 830.00] + G\n"},
      {"mirror, same page", 1u << 2, 1, false, 0, std::string("  595 0 T -1 1 S\n") + kSamePage},
      {"mirror, landscape", 1u << 2, 2, false, 0,
       "  595 0 T -1 1 S\n  [0.0 0.12000 0.12000 0.0 12.00 12.00] + G\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load();
    // Device screens, so that the landscape and new-paper cases compare without any screen lines.
    Main<DWORD>(offsetof(PDMAIN, dwHalftoneFlags), 1);
    AfterFirstPage();
    Main<WORD>(offsetof(PDMAIN, Graphics.wFlags), c.imageFlags);
    // The first page was printed without negative print, so the emitter's record of the transfer
    // is set by hand to what the case assumes.
    pdl->m_bNegativeSent = c.negativeSent;
    if (c.paperChange) {
      job.data.wMedia = 1;
      // 5100 and 6600 dots come to 612 and 792 points, the size in the expected PageSize entry.
      // The printable area stays as it was, which is why the matrix keeps 12.00 and 830.00.
      job.data.paper = {5100, 6600};  // Letter at 600 dots per inch
    }
    EXPECT_EQ(Geometry(c.orientation), c.out);
    // In force after every page with negative print, never without.
    EXPECT_EQ(pdl->m_bNegativeSent, (c.imageFlags & 2) ? 1 : 0);
  }
  // A printable-area offset of 83 dots at 600 dots per inch comes to 10
  // points and is written 10.05: in the device matrix and the turned page.
  Load();
  Main<DWORD>(offsetof(PDMAIN, dwHalftoneFlags), 1);
  AfterFirstPage();
  // 83 * 0.12 = 9.96, which rounds to 10 points and is then written as 10.05. Left and top both
  // get this value because the upright matrix uses the left edge and the turned one the top edge.
  pdl->m_rcImageable = {83, 83, 4861, 6916};
  // Bit 0 asks for the geometry again, so the page defines DTM anew before using it, although
  // neither the paper nor the orientation has changed.
  pdl->m_dwSetupFlags |= 1u;
  EXPECT_EQ(Geometry(), "  /DTM [0.12000 0.0 0.0 -0.12000 10.05 830.00] d\n  DTM + G\n");
  Main<DWORD>(offsetof(PDMAIN, dwFlags), 1u << 2);
  EXPECT_EQ(Geometry(), "  [-0.12000 0.0 0.0 0.12000 583.00 10.05] + G\n");
}

TEST_F(PsDocumentTest, MediaCommentAndTurnedLargePaperInLandscape) {
  struct MediaCase {
    const char* name;
    bool mediaField;
    const char16_t* media;
    bool comment;
  } media[] = {
      {"plain paper", true, u"Plain", true},
      {"another media type", true, u"Glossy", false},
      {"no media type in the DEVMODE", false, u"Plain", false},
  };
  // The comment is written for plain paper only, and only when the DEVMODE says that its media
  // type field is valid.
  for (const MediaCase& c : media) {
    SCOPED_TRACE(c.name);
    Model m;
    // Runs inside Load(), before the image is handed to the printer data. The record carries
    // string id 900, and the fixture's GetString() answers that id with the name stored below.
    m.addRecords = [](mdtest::ModelImage& image, size_t) {
      const size_t type = image.Add(MD_SECTION_MEDIA_TYPE, 0, MD_MEDIA_TYPE_SIZE);
      image.Put<WORD>(type + 12, 900);
    };
    Load(m);
    job.data.strings[900] = c.media;
    // Has to follow Load(), which builds a new DEVMODE; a flag set earlier would be lost.
    if (c.mediaField) DevMode().dmFields |= DM_MEDIATYPE;
    PrintDocument(1);
    const std::string out = job.Take();
    // Starts at the page so that nothing in the document header can satisfy or break the checks.
    const std::string page = out.substr(out.find("%%Page: 1 1\n"));
    EXPECT_EQ(page.find("%%PageBoundingBox: (atend)\n%%PageMedia: (Plain)\n%%BeginPageSetup\n") != std::string::npos,
              c.comment)
        << page.substr(0, 200);
    EXPECT_EQ(page.find("Glossy"), std::string::npos);
  }
  // Landscape A3 with the setting on: the turn alternates page by page; A4
  // keeps it.
  for (WORD paper : {WORD(8), WORD(9)}) {
    SCOPED_TRACE(paper);
    Model m;
    // 8 and 9 are the Windows paper numbers of A3 and A4.
    m.wPaper = paper;
    Load(m);
    reinterpret_cast<BYTE*>(&PrinterSetup())[6020] |= 1u;
    PrintDocument(3, 1, 2);
    const std::string out = job.Take();
    std::vector<std::string> comments;
    // Collects the orientation comments as whole lines in stream order. Three pages give four
    // entries, because the first one, Portrait, is written before any page.
    for (size_t at = out.find("%%PageOrientation: "); at != std::string::npos;
         at = out.find("%%PageOrientation: ", at + 1))
      comments.push_back(out.substr(at, out.find('\n', at) - at));
    const std::vector<std::string> a3 = {"%%PageOrientation: Portrait", "%%PageOrientation: Landscape Rotated",
                                         "%%PageOrientation: Landscape", "%%PageOrientation: Landscape Rotated"};
    const std::vector<std::string> a4 = {"%%PageOrientation: Portrait", "%%PageOrientation: Landscape",
                                         "%%PageOrientation: Landscape", "%%PageOrientation: Landscape"};
    EXPECT_EQ(comments, paper == 8 ? a3 : a4);
  }
}

// Sheets are counted, not pages. With three pages at two per sheet, page 2 ends the first sheet;
// page 3 does not carry the sheet-end bit, but PrintDocument() marks it as the last page, and that
// closes the second sheet: "%%Pages: 2".
TEST_F(PsDocumentTest, PagesAndSheetsAreCountedInTheTrailer) {
  struct Case {
    int pages, perSheet;
    const char* count;
    size_t trailers;
  } cases[] = {{3, 1, "%%Pages: 3\n", 3}, {3, 2, "%%Pages: 2\n", 2}, {4, 2, "%%Pages: 2\n", 2}, {0, 1, "%%Pages: 0\n", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pages) + " pages, " + std::to_string(c.perSheet) + " per sheet");
    Load();
    PrintDocument(c.pages, c.perSheet);
    const std::string out = job.Take();
    EXPECT_NE(out.find(c.count), std::string::npos);
    EXPECT_EQ(CountOf(out, "%%PageTrailer\n"), c.trailers);
    if (c.trailers) {
      // The last page trailer has to precede the document trailer. The search for "%%Trailer"
      // cannot hit a page trailer, because there "Page" stands between the percent signs and the
      // word.
      EXPECT_LT(out.rfind("%%PageTrailer"), out.find("%%Trailer\n"));
    }
  }
}

// The first argument is the phase. The other tests end their pages with 1, which finishes the
// page; 0 marks the end of one page on a shared sheet, so no page trailer may appear yet.
TEST_F(PsDocumentTest, EndPageInPhaseZeroWritesOnlyTheNupMark) {
  pdl->EmitStartDoc(1);
  pdl->EmitStartPage(1, 1);
  job.Take();
  EXPECT_EQ(pdl->EmitEndPage(0, 1), 0);
  EXPECT_EQ(job.Take(), "%%NUPENDPAGE\n");
}

TEST_F(PsDocumentTest, CommentTextsEndAtTheirFirstControlByte) {
  Model m;
  Load(m);
  // A line end inside the name would otherwise begin a line of its own in the header, here a false
  // %%EOF. Copying up to std::end() takes the terminating zero along.
  const char16_t kDriver[] = u"Driver\n%%EOF\nshowpage";
  std::copy(std::begin(kDriver), std::end(kDriver), job.start.szDriverName);
  // The user name stands at byte 4986 of the setup block. Here a carriage return ends the text, in
  // the driver's name a line feed does.
  std::strcpy(reinterpret_cast<char*>(&PrinterSetup()) + 4986, "Ann\r%!PS evil");
  pdl->EmitPSHeader();
  const std::string out = job.Take();
  EXPECT_NE(out.find("%%Creator: Driver\n%%CreationDate: "), std::string::npos) << out;
  EXPECT_NE(out.find("%%DocumentPrinterRequired: Driver\n%%For: Ann\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("evil"), std::string::npos);
  EXPECT_EQ(out.find("Driver\n%%EOF"), std::string::npos);
  // A user name of 300 bytes: its first 255.
  Load(m);
  // Fills 300 bytes and places the terminating zero by hand, so the text has a defined end beyond
  // the 255 characters that may be written.
  std::memset(reinterpret_cast<char*>(&PrinterSetup()) + 4986, 'u', 300);
  reinterpret_cast<char*>(&PrinterSetup())[4986 + 300] = 0;
  pdl->EmitPSHeader();
  EXPECT_NE(job.Take().find("%%For: " + std::string(255, 'u') + "\n"), std::string::npos);
}

// The colour-count log of the machine, switched on for the test's life.
class CountLogOn {
 public:
  // Switches the log on and removes an old file, so the test sees only its own lines. The
  // destructor does the reverse, even when an assertion has ended the test early, and so leaves
  // neither switch nor file to later tests.
  CountLogOn() {
    SetSwitch(1);
    std::filesystem::remove(Path());
  }
  ~CountLogOn() {
    SetSwitch(0);
    std::filesystem::remove(Path());
  }
  // Builds the Windows path below the system directory and maps it to the host's file system. It
  // also creates the directories, so the log can be written on a machine that has none yet.
  static std::filesystem::path Path() {
    char szDir[MAX_PATH] = {};
    GetSystemDirectoryA(szDir, MAX_PATH);
    const std::string dir = std::string(szDir) + "\\spool\\drivers\\w32x86";
    const std::filesystem::path host = zv::fs::ToHostPath(std::u16string(dir.begin(), dir.end()));
    std::filesystem::create_directories(host);
    return host / "VQACNT.log";
  }
  // The whole file as bytes. A file that does not exist reads as an empty string, so a missing log
  // shows up in the callers as a failed search.
  static std::string Text() {
    std::ifstream in(Path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  // Stores the switch as a DWORD in the machine-wide part of the registry. If the key cannot be
  // opened, the switch stays as it is.
  static void SetSwitch(DWORD dw) {
    HKEY hKey = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Morvade Quel\\Shared Files", 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &hKey, nullptr) != ERROR_SUCCESS)
      return;
    RegSetValueExA(hKey, "IsColorPageCounterLog", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dw), sizeof dw);
    RegCloseKey(hKey);
  }
};

TEST_F(PsDocumentTest, DocumentTrailerCountsAndOrientation) {
  const CountLogOn log;
  // The page number runs one ahead of the finished pages, so 4 gives "%%Pages: 3".
  pdl->m_nPageNumber = 4;
  pdl->m_bColorDetect = 1;
  pdl->m_nMonoPages = 5;
  // With grey output the colour count is reported as 0, and only the mono pages are multiplied by
  // the copies: 5 * 2 = 10.
  pdl->m_nColorPages = 2;  // found on pages of grey output
  Main<WORD>(offsetof(PDMAIN, wCopies), 2);
  pdl->m_bPassThroughUsed = 1;
  // This state bit makes the trailer name both orientations. In the last part of the test the same
  // bit is set, but the portrait-only setting reduces the comment to Portrait.
  pdl->m_dwState |= CPdlTpdl::kStateOrientationComment;
  pdl->EmitPSTrailer();
  EXPECT_EQ(job.Take(),
            "%%Trailer\n/PageSV where { pop PageSV restore } if\n%%Pages: 3\n%%!R! CMNT Color=0, Mono=10; EXIT;\n"
            "%%Orientation: Portrait Landscape\n%%BoundingBox: 0.00 0.00 0.00 0.00\n%%JtPassthrough: 1\n%%EOF\n\x04");
  // Writing the trailer resets the count, so a following document does not include these pages.
  EXPECT_EQ(pdl->m_nMonoPages, 0);
  // The machine's count log has the job's line with the same numbers.
  const std::string logged = CountLogOn::Text();
  EXPECT_NE(logged.find(", Color = 0, Mono = 10"), std::string::npos) << logged;
  // Colour output: both counts, times the copies.
  Load();
  // Load() does not touch the log, so the line of the first document is removed here.
  std::filesystem::remove(CountLogOn::Path());
  pdl->m_nPageNumber = 4;
  pdl->m_bColorDetect = 1;
  pdl->m_nColorMode = 2;
  pdl->m_nColorPages = 2;
  pdl->m_nMonoPages = 1;
  // Three copies: 2 * 3 = 6 colour pages and 1 * 3 = 3 mono pages, the same in the comment and in
  // the log.
  Main<WORD>(offsetof(PDMAIN, wCopies), 3);
  pdl->EmitPSTrailer();
  EXPECT_NE(job.Take().find("%%!R! CMNT Color=6, Mono=3; EXIT;\n"), std::string::npos);
  EXPECT_NE(CountLogOn::Text().find(", Color = 6, Mono = 3"), std::string::npos) << CountLogOn::Text();
  // Colour output with nothing counted: no count comment; portrait-only mode.
  Load();
  pdl->m_nPageNumber = 2;
  pdl->m_bColorDetect = 1;
  pdl->m_nColorMode = 2;
  Main<BYTE>(offsetof(PDMAIN, bNo1200Dpi), 1);
  pdl->m_dwState |= CPdlTpdl::kStateOrientationComment;
  // The box is kept in dots and converted by the trailer, so the resolution below has to be set
  // too; no document was started that would have set it. 100, 100, 4861 and 6916 dots come out as
  // 12, 12, 583 and 830 points.
  pdl->m_rcDocument = {100, 100, 4861, 6916};
  pdl->m_nResX = pdl->m_nResY = 600;
  std::filesystem::remove(CountLogOn::Path());
  pdl->EmitPSTrailer();
  const std::string out = job.Take();
  EXPECT_EQ(out.find("CMNT Color"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(CountLogOn::Path()));  // nothing counted, nothing logged
  EXPECT_NE(out.find("%%Orientation: Portrait\n%%BoundingBox: 12.00 12.00 583.00 830.00\n"), std::string::npos) << out;
}

TEST_F(PsDocumentTest, PageTrailerWritesTheBoxAndGrowsTheDocumentBox) {
  pdl->m_nResX = pdl->m_nResY = 600;
  pdl->m_rcDrawn = {83, 100, 200, 300};  // 83 dots are 10 points: written 10.05
  pdl->EmitPageTrailer();
  EXPECT_EQ(job.Take(), "H SHOWPAGE\n%%PageTrailer\n%%PageBoundingBox: 10.05 12.00 24.00 36.00\n");
  pdl->m_rcDrawn = {50, 50, 90, 90};
  // A discarded page clears the page and the graphics state in place of showing it. Its box still
  // counts for the document.
  pdl->m_bDiscardPage = 1;
  pdl->m_byPageFlags = 2;
  pdl->EmitPageTrailer();
  // 23 is the length of the expected line with its line end.
  EXPECT_EQ(job.Take().substr(0, 23), "erasepage initgraphics\n");
  // The document box is the union of both drawn boxes: left is the smaller of 83 and 50, bottom
  // the larger of 300 and 90.
  EXPECT_EQ(static_cast<LONG>(pdl->m_rcDocument.left), 50);
  EXPECT_EQ(static_cast<LONG>(pdl->m_rcDocument.bottom), 300);
}

TEST_F(PsDocumentTest, EndOfJobByModel) {
  Model m;
  // Device code 15 is the model whose stream ends without the end-time comment and the closing
  // UEL. The default model further down has both.
  mdtest::SetDeviceCode(m, 15);  // custom UI 15
  Load(m);
  pdl->EmitStartDoc(1);
  pdl->EmitEndDoc(1);
  const std::string out = job.Take();
  // The job's own end (a UEL) follows the trailer; the model leaves out the
  // end time and the closing UEL.
  EXPECT_EQ(out.find("END TIME"), std::string::npos) << out;
  // The offsets used below follow from this text: "%%EOF", a line feed and the byte 4 take 7
  // bytes, and the UEL after them 9, so the stream goes on at eof + 16.
  const size_t eof = out.find("%%EOF\n\x04\x1b%-12345X");
  ASSERT_NE(eof, std::string::npos) << out;
  // The first UEL after the trailer is also the last one in the stream.
  EXPECT_EQ(out.find("\x1b%-12345X", eof + 7), out.rfind("\x1b%-12345X")) << out;
  EXPECT_EQ(out.find("-12345X", eof + 16), std::string::npos) << out;
  // The end-of-job line names the job right after that UEL.
  EXPECT_EQ(out.find("@PJL EOJ NAME=", eof), eof + 16) << out;
  Load();
  pdl->EmitStartDoc(1);
  pdl->EmitEndDoc(1);
  const std::string end = job.Take();
  EXPECT_NE(end.find("@PJL COMMENT END TIME "), std::string::npos);
  EXPECT_EQ(end.substr(end.size() - 9), "\x1b%-12345X");
}

TEST_F(PsDocumentTest, JobHeaderBinaryModeEncryptionAndPdfSource) {
  // Binary output (pdMain +648 bits 6-9 not 1): the switch follows the language line.
  Main<WORD>(offsetof(PDMAIN, Graphics.wFlags), 0);
  // Writes the header alone, with no document started, so that the text around the language line
  // can be checked on its own.
  pdl->WriteJobHeader();
  std::string out = job.Take();
  EXPECT_NE(out.find("@PJL ENTER LANGUAGE=POSTSCRIPT\n\n\n\x01M"), std::string::npos);
  EXPECT_EQ(pdl->m_bAscii85, 0);
  // An Illustrator document while Illustrator runs: ASCII85 and no switch.
  Load();
  Main<WORD>(offsetof(PDMAIN, Graphics.wFlags), 0);
  // The job stores only a pointer to the name, so the string has to live as long as the job may
  // read it. The pointer is cleared at the end of the test.
  std::u16string name = u"poster.ai";
  job.pszDocumentName = name.data();
  // The window titles belong to the process, not to the fixture, and stay until they are set
  // again. They are emptied at the end of this test so that later tests do not find Illustrator or
  // Acrobat running.
  zv::window::SetTopLevelWindowTitles({u"Explorer", u"Adobe Illustrator - poster.ai"});
  pdl->WriteJobHeader();
  out = job.Take();
  EXPECT_EQ(out.find("\x01M"), std::string::npos);
  EXPECT_EQ(pdl->m_bAscii85, 1);
  // Enciphered job: the switch, then the decryption wrapper, then the file.
  Load();
  // Load() has just asked for ASCII85 again, yet the enciphered job gets the binary switch: its
  // data is binary whatever the setting says.
  PrinterSetup().wTpdlOptions = 2;
  pdl->WriteJobHeader();
  out = job.Take();
  EXPECT_NE(out.find("@PJL ENTER LANGUAGE=POSTSCRIPT\n\n\n\x01M%!\n/main{currentfile\n"), std::string::npos);
  // One file after three headers shows that the two plain jobs created none. The file is sent when
  // the document ends, as the next check confirms.
  EXPECT_EQ(job.nEncodeFiles, 1);
  pdl->EmitEndDoc(1);
  EXPECT_EQ(job.nEncodedSent, 1);
  EXPECT_NE(job.Take().find("%EOFEOFEOFEOF\n"), std::string::npos);
  // A PDF document printed from Acrobat.
  Load();
  name = u"report.pdf";
  job.pszDocumentName = name.data();
  // 2 is the value before the header looks for the application. The document name and the window
  // title together turn it into 1.
  pdl->m_byPdfSource = 2;
  zv::window::SetTopLevelWindowTitles({u"Adobe Acrobat Reader"});
  pdl->WriteJobHeader();
  EXPECT_EQ(pdl->m_byPdfSource, 1);
  zv::window::SetTopLevelWindowTitles({});
  job.pszDocumentName = nullptr;
}

// The application's name is taken off only when the setting asks for it, and it need not stand at
// the very start, as the PowerPoint case shows. A control character such as a line feed or form
// feed ends the title.
TEST_F(PsDocumentTest, DocumentTitleByNameAndSettings) {
  struct Case {
    const char16_t* doc;
    BYTE strip;
    const char* title;
  } cases[] = {
      {u"Microsoft Word - letter.docx", 1, "letter.docx"},
      {u"Microsoft Word - letter.docx", 0, "Microsoft Word - letter.docx"},
      {u"x Microsoft PowerPoint - deck.pptx", 1, "deck.pptx"},
      {u"abcdefghijklmnopqrstuvwxyz0123\nsecond line", 0, "abcdefghijklmnopqrstuvwxyz0123"},
      {u"tab\fform", 0, "tab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Load();
    Main<BYTE>(offsetof(PDMAIN, bNoApplicationName), c.strip);
    // The job takes a pointer to writable text, so the literal is copied. The copy has to live
    // until GetDocumentTitle() has returned.
    std::u16string doc = c.doc;
    job.pszDocumentName = doc.data();
    char sz[96] = {};
    const PrivateBlockHeader* pMain = job.data.GetMainPrivateData();
    pdl->GetDocumentTitle(sz, sizeof sz, reinterpret_cast<const BYTE*>(pMain), pMain->dwSize);
    EXPECT_STREQ(sz, c.title);
  }
  // A long name: 80 characters.
  std::u16string longName(200, u'n');
  job.pszDocumentName = longName.data();
  char sz[96] = {};
  const PrivateBlockHeader* pMain = job.data.GetMainPrivateData();
  pdl->GetDocumentTitle(sz, sizeof sz, reinterpret_cast<const BYTE*>(pMain), pMain->dwSize);
  // Cut at 80 characters although the buffer holds 96, so the limit is the title's own and not the
  // buffer's.
  EXPECT_EQ(std::string(sz), std::string(80, 'n'));
  // The custom job name.
  Main<WORD>(offsetof(PDMAIN, JobName.bCustomJobName), 1);
  // The custom name stands at byte 160 of the settings block; 7 bytes are "Custom" with its
  // terminating zero. When the flag is set, it wins over the document name, which is still the
  // long one here.
  std::memcpy(reinterpret_cast<BYTE*>(job.data.GetMainPrivateData()) + 160, "Custom", 7);
  pdl->GetDocumentTitle(sz, sizeof sz, reinterpret_cast<const BYTE*>(pMain), pMain->dwSize);
  EXPECT_STREQ(sz, "Custom");
  job.pszDocumentName = nullptr;
}

TEST_F(PsDocumentTest, WindowSearchStopsAtTheFirstTitleHoldingTheText) {
  zv::window::SetTopLevelWindowTitles({u"One", u"Adobe PageMaker 7", u"Adobe PageMaker 6"});
  CPdlTpdl::WindowSearch search{};
  std::strcpy(search.szText, "PageMaker");
  int visited = 0;
  // Carries the search and a counter through the single LPARAM, so the real callback can be
  // wrapped and the number of its calls seen.
  struct Ctx {
    CPdlTpdl::WindowSearch* p;
    int* n;
  } ctx{&search, &visited};
  EnumWindows(
      [](HWND h, LPARAM l) -> BOOL {
        auto* c = reinterpret_cast<Ctx*>(l);
        ++*c->n;
        // The callback's own answer is passed on: FALSE ends EnumWindows. Of the three windows the
        // second matches, so the third is never visited and the count stays at 2.
        return CPdlTpdl::FindWindowTitleProc(h, reinterpret_cast<LPARAM>(c->p));
      },
      reinterpret_cast<LPARAM>(&ctx));
  EXPECT_EQ(search.dwFound, 1u);
  EXPECT_EQ(visited, 2);
  EXPECT_FALSE(CPdlTpdl::IsWindowTitlePresent("Illustrator"));
  zv::window::SetTopLevelWindowTitles({});
  // With no windows at all, the search has to come back empty and not report the hit from before.
  EXPECT_FALSE(CPdlTpdl::IsWindowTitlePresent("PageMaker"));
}

// ---- Ghostscript ----

class PsGhostscriptTest : public PsDocTest {
 protected:
  void SetUp() override { Load(); }
  // Checks two things, the exit code and that nothing was printed: a procedure may catch an error
  // or write a message and still let the run end with 0.
  void ExpectAccepted(const std::string& stream, const std::string& extra = "") {
    const std::string ps = pstest::PostScriptPart(stream);
    // PostScriptPart() returns an empty text when the binary quoting cannot be undone. An empty
    // program would run without an error, so that case is stopped here.
    ASSERT_FALSE(ps.empty()) << stream;
    std::string output;
    EXPECT_EQ(pstest::RunGhostscript(ps, &output, extra), 0) << output << "\n----\n" << ps;
    EXPECT_EQ(output, "") << ps;
  }
};

// The cases cover the paths through the page setup: unchanged pages, a sheet left half full, and
// the landscape and turned pages that repeat the full setup with its screens.
TEST_F(PsGhostscriptTest, WholeDocumentsAreAccepted) {
  ZV_REQUIRE_GHOSTSCRIPT();
  struct Case {
    const char* name;
    int pages, perSheet;
    INT orientation;
    bool turn;
  } cases[] = {
      {"empty page", 1, 1, 1, false},  {"three pages", 3, 1, 1, false}, {"three pages two-up", 3, 2, 1, false},
      {"landscape", 2, 1, 2, false},   {"turned", 2, 1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load();
    // A screen of the settings, which full page setups repeat.
    Main<WORD>(offsetof(PDMAIN, HalftoneScreens), 600);
    Main<WORD>(offsetof(PDMAIN, HalftoneScreens[0].wAngle), 450);
    if (c.turn) Main<DWORD>(offsetof(PDMAIN, dwFlags), 1u << 2);
    PrintDocument(c.pages, c.perSheet, c.orientation);
    ExpectAccepted(job.Take());
  }
}

TEST_F(PsGhostscriptTest, ApplicationPostScriptEpsAndClipSaves) {
  ZV_REQUIRE_GHOSTSCRIPT();
  // Builds a pass-through record as the emitter reads it: six DWORDs, then a block of a WORD
  // length and the text. For 10 characters the header's fourth field is 10, its fifth 12, and the
  // record has 24 + 12 = 36 bytes. The text has to stay below 65536 bytes to fit the WORD.
  auto record = [](DWORD flags, const std::string& text) {
    std::string block = text;
    const WORD cb = static_cast<WORD>(text.size());
    block.insert(0, reinterpret_cast<const char*>(&cb), 2);
    const DWORD header[6] = {flags | (1u << 5) | (1u << 6), 0, 0, cb, static_cast<DWORD>(block.size()), 0};
    std::vector<BYTE> r(24 + block.size());
    std::memcpy(r.data(), header, 24);
    std::memcpy(r.data() + 24, block.data(), block.size());
    return r;
  };
  // A record that carries one WORD without a length before it, so both size fields are 2 and the
  // record has 26 bytes.
  auto value = [](DWORD flags, WORD v) {
    const DWORD header[6] = {flags | (1u << 5) | (1u << 6), 0, 0, 2, 2, 0};
    std::vector<BYTE> r(26);
    std::memcpy(r.data(), header, 24);
    std::memcpy(r.data() + 24, &v, 2);
    return r;
  };
  struct Case {
    const char* name;
    bool eps;
    bool clip;
    bool transform;
  } cases[] = {{"pass-through", false, false, false},
               {"pass-through with a page transform", false, false, true},
               {"EPS printing", true, false, false},
               {"clip save and restore", false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load();
    // Lives for one round of the loop while the job holds its address, hence the reset of the
    // pointer at the end of the round.
    PageTransform t{kPageTransformScale | kPageTransformOffset, 0.5f, 0, 0, 40, 60, 0, 0};
    if (c.transform) job.pPageTransform = &t;
    pdl->EmitStartDoc(1);
    // The switch to EPS printing is sent before the first page starts, so the whole page is
    // printed in that mode.
    if (c.eps) {
      std::vector<BYTE> r = value((1u << 3) | (1u << 4), 1);
      pdl->EmitPassThrough(1, r.data());
    }
    PageState(1);
    pdl->EmitStartPage(1, 1);
    // The three records with bit 8 differ by value: 0 saves the clip, 2 takes in the path sent
    // before it, and 1 restores. The order has to be save, path, include, drawing, restore.
    if (c.clip) {
      std::vector<BYTE> save = value(1u << 8, 0), restore = value(1u << 8, 1);
      std::vector<BYTE> path = record(1u << 0, "newpath 100 100 moveto 300 100 lineto 300 300 lineto closepath\n");
      std::vector<BYTE> incl = value(1u << 8, 2);
      pdl->EmitPassThrough(1, save.data());
      pdl->EmitPassThrough(1, path.data());
      pdl->EmitPassThrough(1, incl.data());
      std::vector<BYTE> draw = record(1u << 0, "0 0 moveto 400 400 lineto stroke\n");
      pdl->EmitPassThrough(1, draw.data());
      pdl->EmitPassThrough(1, restore.data());
    } else {
      std::vector<BYTE> draw = record(1u << 0, "newpath 10 10 moveto 200 300 lineto 0.5 setgray stroke\n");
      pdl->EmitPassThrough(1, draw.data());
    }
    // Entering and leaving device space once after the application's PostScript shows that the
    // emitter's own state still fits the interpreter's; an unbalanced save or restore would make
    // Ghostscript fail.
    pdl->EnterDeviceSpaceA();
    pdl->LeaveDeviceSpaceA();
    pdl->EmitEndPage(1, 1);
    pdl->EmitEndDoc(1);
    ExpectAccepted(job.Take());
    job.pPageTransform = nullptr;
  }
}

TEST_F(PsGhostscriptTest, ProcedureSetBracketsPatchAndDrawingProcedures) {
  ZV_REQUIRE_GHOSTSCRIPT();
  pdl->WriteResource("Macro_Basic", 102);
  pdl->WriteResource("Acrbat6.0_Patch", 104);
  // The resources are taken from the stream and run as they are, so this tests the procedures the
  // module really ships and not a copy of them.
  std::string ps = "%!PS\n" + job.Take();
  // The depth of both stacks is noted before (a) and (b) are pushed. After the failing bodies two
  // pops must bring the count back, which shows that a failed body takes away what it left and
  // spares what lay below. Every check prints a message when it fails, and the test expects no
  // output at all.
  ps +=
      "TPDLBASE begin\n"
      "count /zvc exch def countdictstack /zvd exch def\n"
      "(a) (b)\n"
      // The body fails with a mark and two dictionaries open; nothing after
      // the failure runs.
      "BF{ 1 2 mark 3 << /X 1 >> begin 5 dict begin nosuchprocedure (body went on) = }EF\n"
      "BF{ 4 5 << /Y 2 >> begin 1 0 div (body went on) = }EF\n"
      "BF{ << /NoSuchPageDeviceKey 3 >> setpagedevice }EF\n"
      "BF{ 7 8 }EF\n"
      "BF{ 1 0 div }EF\n"
      "pop pop count zvc ne { (operand stack changed) = } if\n"
      "% RP takes right bottom left top\n"
      "N 300 200 100 50 RP pathbbox cvi 4 1 roll cvi 4 1 roll cvi 4 1 roll cvi 4 1 roll\n"
      "200 ne exch 300 ne or exch 50 ne or exch 100 ne or { (RP box wrong) = } if N\n"
      "% B and CB take width height and the left corner, BR the right one (reversed box)\n"
      "N 20 10 5 6 B pathbbox cvi exch cvi add exch cvi add exch cvi add 5 6 add 25 add 16 add ne { (B box wrong) = } if N\n"
      "N 20 10 25 6 BR pathbbox cvi 4 1 roll cvi 4 1 roll cvi 4 1 roll cvi 4 1 roll\n"
      "16 ne exch 25 ne or exch 6 ne or exch 5 ne or { (BR box wrong) = } if N\n"
      "countdictstack zvd ne { (dictionary stack changed) = } if\n"
      "% the patch: without ct_AddStdCIDMap nothing happens\n"
      "globaldict /ct_AddStdCIDMap known { (unexpected entry) = } if\n"
      "% with a procedure of the known form the count is set\n"
      "currentglobal true setglobal globaldict /ct_AddStdCIDMap [(abcd) 0 () /SubFileDecode systemdict /filter get 6 7]"
      " put setglobal\n";
  // Run the patch again now that the entry exists.
  pdl->WriteResource("Acrbat6.0_Patch", 104);
  ps += job.Take();
  // The patch has changed the second element from 0 to 4, the number of characters in (abcd). The
  // next array has the same length but 5 where the first one holds the filter operator, and a
  // count of 1, so the patch must leave it alone.
  ps += "globaldict /ct_AddStdCIDMap get 1 get 4 ne { (patch not applied) = } if\n"
        "currentglobal true setglobal globaldict /ct_AddStdCIDMap [(abcd) 1 () /SubFileDecode 5 6 7] put setglobal\n";
  pdl->WriteResource("Acrbat6.0_Patch", 104);
  ps += job.Take();
  // The page is set up for 300 dots per inch with y running down: 72/300 = 0.24, and 3508 dots are
  // the height of A4. Each procedure must take exactly its operands from the stack, which the
  // final count check confirms for the whole sequence.
  ps += "globaldict /ct_AddStdCIDMap get 1 get 1 ne { (other shape changed) = } if\n"
        "count zvc ne { (operand stack changed by the patch) = } if\n"
        // The drawing, image and font procedures the other writers call,
        // each run once on a page; any error fails the run.
        "G 0.24 -0.24 S 0 -3508 T\n"
        "100 200 9 4 RSF 100 300 20 10 RNSF N 300 200 100 50 RP F\n"
        "SCG t [0 1] 8 2 1 iDP\n!<E.M~>\n"
        "0 setgray t [1 0] 1 8 1 IDP\n!31P~>\n"
        "SCR f [0 1 0 1 0 1] 8 1 1 iDP\n\x02\x10\x20\x30\x80\n"
        "1 <000000 FF0000> SCI 1 setcolor 1 <00FF> SGI 0 setcolor SCG\n"
        "100 50 60 45 elps F 0 90 100 50 60 45 ARC K 0 90 100 50 60 45 CHORD F 0 90 100 50 60 45 PIE F\n"
        "/PatProc{1 2 DH}d 8 8 2 2.0 2.0 t CP 0.5 ImagePattern setpattern 10 10 100 100 rf\n"
        "/PatProc{0 0 HH}d 8 8 2 1.0 1.0 f CP SCG\n"
        "20 10 5 6 CB N 20 10 5 6 BR K\n"
        "{dup mul exch dup mul add 1 exch sub} 60 45 f SH1\n"
        "/T3 FD3 /T3 BC3 [10 0 0 8 8 8 8 0 8 <FF81818181818181FF>] 65 AC3 66 ND3 EC3\n"
        "[20 0 0 -20 0 0]/T3 SF3 100 500 M <4141> show\n"
        "LATENC/Helvetica_/Helvetica reencode [12 0 0 -12 0 0]/Helvetica_ SF3 100 600 M (\\260\\246) show\n"
        "/Helvetica_ findfont /Encoding get 176 get /degree ne { (degree not mapped) = } if\n"
        "PTG PTH PTSM PTRM H\n"
        "{1 exch sub} SETTRANSFER H SHOWPAGE\n"
        "count zvc ne { (operand stack changed by the drawing) = } if\n";
  std::string output;
  EXPECT_EQ(pstest::RunGhostscript(ps, &output), 0) << output;
  EXPECT_EQ(output, "");
}

}  // namespace

namespace {

// Covers what happens between pages and passes: changed settings, interleaf sheets and manual
// duplex. Kept apart from the document tests, but built on the same fixture.
class PsSettingsChangeTest : public pstest::PsDocTest {
 protected:
  void SetUp() override { Load(); }
};

TEST_F(PsSettingsChangeTest, ResolutionChangeAndPatternScale) {
  // The values 1, 2 and 3 select the scales 4, 2 and 1; 0 and 5 stand for those outside that range
  // and get 4.
  const struct {
    WORD bits;  // pdMain +648 bits 11-13
    FLOAT scale;
  } scales[] = {{1, 4.0f}, {2, 2.0f}, {3, 1.0f}, {0, 4.0f}, {5, 4.0f}};
  for (const auto& c : scales) {
    Main<WORD>(offsetof(PDMAIN, Graphics.wFlags), static_cast<WORD>(c.bits << 11));
    pdl->DevModeChanged();
    EXPECT_FLOAT_EQ(pdl->m_fPatternScale, c.scale) << c.bits;
  }
  // Only after the first page does a new resolution ask for the geometry again.
  pdl->DevModeChanged();
  EXPECT_EQ(pdl->m_dwSetupFlags & 1u, 0u);
  // Puts the emitter past its first page by hand. Before that the geometry is still to be written
  // anyway, so a change need not ask for it.
  pdl->m_nPageNumber = 2;
  DevMode().dmPrintQuality = 300;
  pdl->DevModeChanged();
  EXPECT_EQ(pdl->m_dwSetupFlags & 1u, 1u);
  EXPECT_EQ(pdl->m_nResX, 300);
  // The fixture answers offset and size in dots whatever the resolution is, so the right edge
  // stays 100 + 4761 = 4861.
  EXPECT_EQ(static_cast<LONG>(pdl->m_rcImageable.right), 4861);
  // A second call with unchanged settings clears the request, so one change leads to one new
  // geometry. The last check shows that the method only records state and writes nothing itself.
  pdl->DevModeChanged();
  EXPECT_EQ(pdl->m_dwSetupFlags & 1u, 0u);
  EXPECT_EQ(job.Take(), "");
}

TEST_F(PsSettingsChangeTest, InterleafSheetResetsThePageDeviceWithGammaAndNegativePrint) {
  Main<DWORD>(offsetof(PDMAIN, Interleave.dwFlags), 1);                // transparency interleaving
  Main<SHORT>(offsetof(PDMAIN, sMonoBrightness), 20);               // brightness
  Main<WORD>(offsetof(PDMAIN, Graphics.wFlags), (1u << 6) | 2u);    // ASCII85, negative print
  pdl->EmitStartDoc(1);
  PageState(1);
  pdl->EmitStartPage(1, 1);
  // From here on the stream holds only what ending the page writes, the interleaf sheet included.
  job.Take();
  pdl->EmitEndPage(1, 1);
  const std::string out = job.Take();
  // The page's own SHOWPAGE stands before its trailer, so the one found after it belongs to the
  // interleaf sheet. Setting the page device again drops the transfer function, so gamma and
  // negative print have to follow it. Brightness 20 appears as the 0.1000 added in the transfer,
  // contrast 0 as the factor 1.0000.
  EXPECT_TRUE(InOrder(out, {"%%PageTrailer\n", "SHOWPAGE\n", "PageDevice setpagedevice\n",
                            "TPDLBASE /PageDevice currentpagedevice put\n",
                            "%%BeginFeature: *GammaCorrection: (Brightness 20 Contrast 0)\nBF{\n"
                            "  [currenttransfer /exec l {0.5 sub 1.0000 mul 0.5 a @ 0 lt {pop 0}if @ 1 gt {pop 1}if "
                            "0.1000 a @ 0 lt {pop 0}if @ 1 gt {pop 1}if} /exec l] cvx SETTRANSFER\n}EF\n%%EndFeature\n",
                            "%%BeginFeature: *NegativePrint true\nBF{\n"}))
      << out;
  // Colour output: no gamma feature.
  Load();
  Main<DWORD>(offsetof(PDMAIN, Interleave.dwFlags), 1);
  Main<SHORT>(offsetof(PDMAIN, sMonoBrightness), 20);
  pdl->EmitStartDoc(1);
  pdl->m_nColorMode = 2;
  PageState(1);
  pdl->EmitStartPage(1, 1);
  job.Take();
  // Set again so that the end of the page sees colour output whatever starting the page has
  // stored.
  pdl->m_nColorMode = 2;
  pdl->EmitEndPage(1, 1);
  EXPECT_EQ(job.Take().find("GammaCorrection"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(PsSettingsChangeTest, ManualDuplexSecondPassIsANewJobWithItsOwnPrologAndTheReplayedBlocks) {
  Model m;
  m.h206 = 1u << 17;  // the device takes the two passes as two jobs
  Load(m);
  // Both are needed for two jobs in one stream: manual duplex in the settings, and a model that
  // takes the passes as separate jobs.
  Main<WORD>(offsetof(PDMAIN, Duplex.wFlags), 2);  // manual duplex
  pdl->EmitStartDoc(1);
  // Application data before the first page: kept for both passes.
  std::string text = "% early\n";
  // The same record layout as in the Ghostscript tests: a header of 24 bytes, then the text's
  // length as a WORD, then the text.
  const WORD cb = static_cast<WORD>(text.size());
  std::string block = std::string(reinterpret_cast<const char*>(&cb), 2) + text;
  const DWORD header[6] = {(1u << 0) | (1u << 5) | (1u << 6), 0, 0, cb, static_cast<DWORD>(block.size()), 0};
  std::vector<BYTE> r(24 + block.size());
  std::memcpy(r.data(), header, 24);
  std::memcpy(r.data() + 24, block.data(), block.size());
  pdl->EmitPassThrough(1, r.data());
  PageState(1);
  pdl->EmitStartPage(1, 1);
  pdl->EmitEndPage(1, 1);
  // The low half is the page number, the high half its flags. Bit 5 there (0x20) says that this
  // page starts the second pass, so the first job is closed and a new one opened before it.
  pdl->EmitStartPage(1, (1ull << (32 + 5)) | 2);
  pdl->EmitEndPage(1, 1);
  pdl->EmitEndDoc(1);
  const std::string out = job.Take();
  // Each pass has to stand on its own as a job, so header, language line, procedure set and the
  // early application data all appear twice.
  EXPECT_EQ(CountOf(out, "%!PS-Adobe-3.0\n"), 2u);
  EXPECT_EQ(CountOf(out, "%%BeginResource: Macro_Basic\n"), 2u);
  EXPECT_EQ(CountOf(out, "@PJL ENTER LANGUAGE=POSTSCRIPT\n"), 2u);
  EXPECT_EQ(CountOf(out, "% early\n"), 2u);
  // The second job starts its page numbers again at 1, although its page is the second of the
  // document.
  EXPECT_TRUE(InOrder(out, {"%!PS-Adobe-3.0\n", "%%EndSetup\n", "% early\n", "%%Page: 1 1\n", "%!PS-Adobe-3.0\n",
                            "%%EndSetup\n", "% early\n", "%%Page: 1 1\n"}))
      << out;
}

}  // namespace

namespace {

// The page list decides where the first pass of a manual-duplex job ends:
// after the page whose successor in the list starts the second pass. The
// list's walk stops at its end entry only; the last-page flag (0x100) may
// stand anywhere in the order or be missing.
TEST_F(PsSettingsChangeTest, ManualDuplexPageListWalkStopsAtTheEndEntry) {
  struct Case {
    const char* name;
    std::vector<DWORD> list;  // (page, flags) of the positions
    size_t nPassEnds;         // first passes closed by the page list
    INT nIndexAfter;          // the walk's position after the four pages
  } cases[] = {
      {"no last-page flag", {1, 0, 3, 0, 2, 0x20, 4, 0x10}, 1, 4},
      {"the last page printed first", {4, 0x100, 2, 0, 1, 0x20, 3, 0x10}, 1, 4},
      {"host booklet: neither last-sheet nor last-page flag", {1, 0, 2, 0, 3, 0, 4, 0}, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model m;
    m.h206 = 1u << 17;  // the device takes the two passes as two jobs
    Load(m);
    Main<WORD>(offsetof(PDMAIN, Duplex.wFlags), 2);  // manual duplex
    // The list must be in place before the document starts. Positions count, not page numbers: in
    // the first case the third entry has 0x20, so the first pass ends after the second page
    // printed.
    job.pageList = c.list;
    pdl->EmitStartDoc(1);
    for (int i = 1; i <= 4; ++i) {
      PageState(1);
      // The pages are passed without flags, so only the list can end a pass.
      pdl->EmitStartPage(1, static_cast<ULONGLONG>(i));
      pdl->EmitEndPage(1, 1);
    }
    // The document is not ended here, so each trailer in the stream is one that closed a first
    // pass.
    EXPECT_EQ(CountOf(job.Take(), "%%Trailer\n"), c.nPassEnds);
    // Four pages move the index to 4, the position of the end entry. It must stay there for a
    // fifth page, since the list's memory ends with that entry.
    EXPECT_EQ(pdl->m_nDuplexListIndex, c.nIndexAfter);
    // Pages past the list read nothing more.
    PageState(1);
    pdl->EmitStartPage(1, 5);
    pdl->EmitEndPage(1, 1);
    EXPECT_EQ(pdl->m_nDuplexListIndex, c.nIndexAfter);
  }
}

}  // namespace

namespace {

TEST_F(PsSettingsChangeTest, ResourceBracketsAndOverlongLines) {
  // A resource the module lacks: the bracket alone.
  pdl->WriteResource("Missing", 999);
  EXPECT_EQ(job.Take(), "%%BeginResource: Missing\n%%EndResource\n");
  // A line longer than the line buffer is cut but keeps its line end.
  const std::string name(600, 'n');
  pdl->WriteResource(name.c_str(), 999);
  const std::string out = job.Take();
  const size_t firstEnd = out.find('\n');
  // The buffer also has to hold the line end and a terminating zero, so the line feed is its last
  // but one character. Without it the next comment would run into the cut line.
  ASSERT_EQ(firstEnd, CPSFont::kLineBufferSize - 2);
  EXPECT_EQ(out.substr(firstEnd + 1), "%%EndResource\n");
}

}  // namespace

namespace {

// The operator writer's Type 3 download, run through the module's own
// procedure set: the fonts it defines can be selected and shown.
TEST_F(PsGhostscriptTest, Type3DownloadRunsWithTheProcedureSet) {
  // Needs the interpreter, because only running the download shows that the font dictionaries and
  // glyph procedures fit the procedure set.
  ZV_REQUIRE_GHOSTSCRIPT();
  pdl->WriteResource("Macro_Basic", 102);
  std::string ps = "%!PS\n" + job.Take() + "TPDLBASE begin\n";
  pstesting::CTestFont font(u"Arial", u"Regular");
  font.desc.dwFlags = kPsFontType3;
  CTpdlPrinter& w = *pdl->GetPrinter();
  // The kind has to be chosen before the download begins, since the glyphs that follow are written
  // for it.
  w.SetDownloadKind(&font, CTpdlPrinter::kKindType3);
  w.BeginFontDownload(&font, false);
  const INT metrics[9] = {25, 0, -2, 23, 30, 8, 2, -1, 31};
  const BYTE bitmap[2] = {0xF0, 0x0F};
  // 300 glyphs are more than the one-byte codes of a single font can address, so the download has
  // to open a second font.
  for (WORD g = 1; g <= 300; ++g) w.AddType3Glyph(g, 9, metrics, 2, bitmap, 1);
  w.EndFontDownload();
  ps += job.Take();
  // The two names differ in their last number, 0 and 1, one for each of the fonts. Text is shown
  // from both, so an undefined second font would fail the run.
  ps += "[1 0 0 -1 0 0]/ArialSRegular.Reg.Reg.0.0.0 SF3 100 100 moveto <0102FF> show\n"
        "[1 0 0 -1 0 0]/ArialSRegular.Reg.Reg.0.0.1 SF3 <0102> show showpage\n";
  std::string output;
  EXPECT_EQ(pstest::RunGhostscript(ps, &output), 0) << output;
  EXPECT_EQ(output, "");
}

}  // namespace

namespace {

// A TrueType file's tables, by tag.
bool LoadTrueType(const char* path, pstesting::CTableFontManager* pMgr) {
  // Reads the directory of the font file: a header of 12 bytes with the number of tables at byte
  // 4, then entries of 16 bytes with tag, checksum, offset and length, the numbers big-endian. A
  // file that cannot be opened reads as empty and gives false.
  std::ifstream in(path, std::ios::binary);
  const std::string f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u16 = [&](size_t at) { return static_cast<uint32_t>(static_cast<BYTE>(f[at]) << 8 | static_cast<BYTE>(f[at + 1])); };
  auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
  if (f.size() < 12) return false;
  const uint32_t n = u16(4);
  // Stops at the end of the file even if the header promises more tables, so no entry is read past
  // the text.
  for (uint32_t i = 0; i < n && 12 + 16 * i + 16 <= f.size(); ++i) {
    const size_t e = 12 + 16 * i;
    const uint32_t off = u32(e + 8), len = u32(e + 12);
    // Written as a subtraction because the sum of two 32-bit values can wrap: an offset of 16 with
    // a length of 0xFFFFFFF8 would add up to 8 and seem to fit.
    if (off > f.size() || len > f.size() - off) return false;
    // Tag() reads the four characters little-endian first.
    const DWORD tag = static_cast<BYTE>(f[e]) | static_cast<BYTE>(f[e + 1]) << 8 | static_cast<BYTE>(f[e + 2]) << 16 |
                      static_cast<DWORD>(static_cast<BYTE>(f[e + 3])) << 24;
    pMgr->tables[tag] = pstesting::Bytes(f.begin() + off, f.begin() + off + len);
  }
  return true;
}

// The operator writer's Type 42 download of a real font, run through the
// module's own procedure set: glyph directory, glyphs and codes.
TEST_F(PsGhostscriptTest, Type42DownloadRunsWithTheProcedureSet) {
  ZV_REQUIRE_GHOSTSCRIPT();
  // Declared before the font, which keeps a pointer to it, so it is destroyed after the font.
  pstesting::CTableFontManager mgr;
  // The test depends on a font installed on the machine and is skipped where the file is missing
  // or unreadable.
  if (!LoadTrueType("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", &mgr)) GTEST_SKIP() << "no DejaVu Sans";
  pdl->WriteResource("Macro_Basic", 102);
  std::string ps = "%!PS\n" + job.Take() + "TPDLBASE begin\n";
  pstesting::CTestFont font(u"DejaVu Sans", u"Book", &mgr);
  font.desc.dwFontId = 9;
  CTpdlPrinter& w = *pdl->GetPrinter();
  w.SetDownloadKind(&font, CTpdlPrinter::kKindType42);
  w.BeginFontDownload(&font, false);
  for (WORD g : {WORD{0}, WORD{36}, WORD{37}}) {  // .notdef, "A", "B"
    WORD comps[CTpdlPrinter::kMaxComponents];
    const pstesting::Bytes data = mgr.Glyph(g);
    DWORD header = 0;
    // The base is asked for before each glyph is added and passed on with it, as it belongs to the
    // download in progress.
    const INT base = w.GetType42StringBase(&font, &header);
    w.AddType42Glyph(g, static_cast<DWORD>(data.size()), data.data(), &font, base, comps);
  }
  w.EndFontDownload();
  // Kept apart from the procedure set, so that the search for the font's name below looks only at
  // the download.
  const std::string download = job.Take();
  ps += download;
  const size_t at = download.find("AR42 /");
  ASSERT_NE(at, std::string::npos) << download.substr(0, 300);
  // The name begins after the 6 characters of "AR42 /" and runs to the end of the line. Reading it
  // from the stream spares the test from repeating how the writer forms it.
  const std::string name = download.substr(at + 6, download.find('\n', at) - at - 6);
  ps += "[20 0 0 20 0 0]/" + name + " SF3 100 100 moveto <0102> show showpage\n";
  std::string output;
  EXPECT_EQ(pstest::RunGhostscript(ps, &output), 0) << output;
  EXPECT_EQ(output, "");
}

}  // namespace
