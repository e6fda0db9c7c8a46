// Cover, insert, index-tab and transparency sheets at the page start: the
// tray, page-size, media-type and simplex blocks each sheet writes, what the
// page end puts back, the index-tab paper, and Ghostscript's verdict on a
// whole job with special sheets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "framework/pdmain.h"
#include "platform/fs.h"
#include "model_flag_words_support.h"
#include "ps_doc_fixture.h"

namespace {

using pstest::Model;
using pstest::PsDocTest;

// Page flags (the high word of the page descriptor).
constexpr DWORD kInsert = 1u << 0;
constexpr DWORD kCover = 1u << 2;
constexpr DWORD kCoverNamed = 1u << 3;  // "Cover" in the Simplex block
// With this flag the page end leaves the sheet's media in place instead of writing the reset.
constexpr DWORD kKeepMedia = 1u << 4;
constexpr DWORD kLastOfDocument = 1u << 8;
constexpr DWORD kLastOfJob = 1u << 9;
constexpr DWORD kIndexTab = 1u << 13;
// A cover without kCoverNamed still gets the cover's tray or media, but its Simplex block is
// titled "Page Insert".
constexpr DWORD kFrontCover = kCover | kCoverNamed;

// The body must end with its own newline, because the closing }EF is put directly behind it.
std::string Frame(const std::string& opening, const std::string& body) {
  return "%%BeginFeature: " + opening + "\nBF{\n" + body + "}EF\n%%EndFeature\n";
}
std::string Simplex(const std::string& what) { return Frame("*Simplex (" + what + ")", "  & ` f setduplexmode E\n"); }
// Sizes are whole points, shorter side first for the papers used here; landscape pages keep that
// order in this block.
std::string PageSize(int w, int h) {
  return Frame("*PageSize", "  <</Policies <</PageSize 7>> /PageSize [" + std::to_string(w) + " " + std::to_string(h) +
                                "] /ImagingBBox n>> SP\n");
}
// The number in the title is the input source of the settings, while tray is the device tray it is
// mapped to: source 3 gives "CoverMode 3" with tray 5. This is the form for models with deferred
// media selection.
std::string Slot(const std::string& title, int tray) {
  return Frame("*InputSlot (" + title + ")",
               "  <</ManualFeed f /DeferredMediaSelection f>> SP & ` " + std::to_string(tray) + " setpapertray E\n");
}
// The title brings its own brackets, since a named type is written as (Recycled) but a type
// without a name as a bare number.
std::string Media(const std::string& title, const std::string& media) {
  return Frame("*MediaType " + title, "  <</MediaType (" + media + ")>> SP\n");
}
const std::string kA4 = PageSize(595, 842);
// A tray chosen for a cover leaves the paper type open, so a media block follows the tray and page
// size. This is the one for deferred selection; kUnspecified takes its place on models that select
// at once.
const std::string kPlain512 = Media("512", "Plain");
const std::string kUnspecified = Media("(Unspecified)", "None");
// The second line matters as much as the first: after the saved page device is set again, the
// result is saved anew as the one the next reset returns to.
const std::string kReset = "PageDevice setpagedevice\nTPDLBASE /PageDevice currentpagedevice put\n";
// Same body as a Simplex block, but under the Duplex feature; it marks a duplex job's last sheet
// that has no back side.
const std::string kDuplexNone = Frame("*Duplex None", "  & ` f setduplexmode E\n");

// Header words of the newest device generation (class 3, model 62).
constexpr DWORD kNewest194 = 3u << 5, kNewest198 = 1u << 30;
// The three words are set together in a test's model. The generation sits from bit 5 of the first
// one, so 3u << 5 is generation 3.
constexpr WORD kNewest250 = 62;
// The model takes media selection at once.
constexpr DWORD kNoDeferred210 = 1u << 27;

// Runs pages through the emitter and cuts out what a special sheet added to them. Tests call Load
// first, then change the settings, then run Document or Page. The base members are made public
// because the settings functions in the case tables reach them through a reference to this class,
// which protected access would not allow.
class PsSpecialSheetsTest : public PsDocTest {
 public:
  using PsDocTest::DevMode;
  using PsDocTest::job;
  using PsDocTest::Main;
  using PsDocTest::pdl;
  using PsDocTest::PrinterSetup;

  // Media types 2 ("OHP Film", the current one), 258 ("Recycled") and 265
  // (no name); PostScript input-slot commands: sources 2, 3 and 4 are
  // device trays 4, 5 and 9.
  void Load(Model m = Model()) {
    mdtest::SetFlag(m, model_header::kDuplexStandard);
    // The caller's hook is copied before it is replaced. The new hook calls the copy at its end;
    // calling m.addRecords there instead would make it call itself.
    auto more = m.addRecords;
    m.addRecords = [more](mdtest::ModelImage& image, size_t h) {
      // Pairs of media type and string number. String 699 is not put in the string table below,
      // which is what leaves type 265 without a name.
      const WORD kTypes[][2] = {{2, 601}, {258, 602}, {265, 699}};
      for (WORD i = 0; i < 3; ++i) {
        const size_t t = image.Add(MD_SECTION_MEDIA_TYPE, i, MD_MEDIA_TYPE_SIZE);
        image.Put<WORD>(t + 12, kTypes[i][1]);
        image.Put<WORD>(t + 14, kTypes[i][0]);
      }
      const INT kSources[][2] = {{2, 4}, {3, 5}, {4, 9}};
      // One record holds the three source and tray pairs. They start at offset 18 and take 8 bytes
      // each, so the last pair has its source at 34 and its tray at 38.
      const size_t c = image.Add(MD_SECTION_PDL_COMMAND, 0, MD_PDL_COMMAND_SIZE + 8 * 3);
      image.Put<WORD>(c + 12, 3);
      image.Put<WORD>(c + 14, 1);
      image.Put<WORD>(c + 16, 3);
      for (size_t i = 0; i < 3; ++i) {
        image.Put<INT>(c + 18 + 8 * i, kSources[i][0]);
        image.Put<DWORD>(c + 22 + 8 * i, static_cast<DWORD>(kSources[i][1]));
      }
      if (more) more(image, h);
    };
    // Several tests load more than once, so strings, document name and page list of an earlier run
    // are dropped here. A test must therefore set a name or a list after Load.
    job.data.strings.clear();
    job.data.strings[601] = u"OHP Film";
    job.data.strings[602] = u"Recycled";
    job.pszDocumentName = nullptr;
    job.pageList.clear();
    // The qualified name is needed: this Load hides the base one, and a plain call would recurse.
    PsDocTest::Load(m);
    DevMode().dmDefaultSource = 7;  // automatic tray selection
  }
  // Duplex on the long edge.
  void Duplex() {
    Main<WORD>(offsetof(PDMAIN, Duplex.wFlags), 0x9);
    Main<WORD>(offsetof(PDMAIN, Duplex.wDuplex), 2);
  }

  // The sheet text is a part of start, kept apart so that a test can compare it exactly without
  // the rest of the page's header.
  struct PageOutput {
    std::string sheet;  // what the page start wrote for its special sheet
    std::string start, end;
  };
  // One page of the document; bPageList: the page is replayed from the
  // job's buffer.
  PageOutput Page(DWORD dwNumber, DWORD dwFlags, INT nOrientation = 1, bool bReplay = false) {
    PageState(nOrientation);
    // Marks the page as replayed, which for a workbook moves the choice of sheet from the page
    // number to the job's page list.
    if (bReplay) job.pageState[0] |= 1u << 8;
    PageOutput out;
    // The flags fill the upper 32 bits and the page number the lower ones: an insert as page 2 is
    // 0x100000002. The cast has to come before the shift, as shifting a 32-bit value by 32 is
    // undefined.
    pdl->EmitStartPage(1, (static_cast<ULONGLONG>(dwFlags) << 32) | dwNumber);
    out.start = job.Take();
    // The sheet's part: after the saved page device of a first page, before
    // the page comment.
    static const std::string kSaved = "TPDLBASE /PageSV save put\nTPDLBASE /PageDevice currentpagedevice put\n";
    // Only a first page has these lines. Later pages do not, and their sheet text begins at the
    // start of the output.
    const size_t saved = out.start.rfind(kSaved);
    const size_t from = saved == std::string::npos ? 0 : saved + kSaved.size();
    const size_t to = out.start.find("%%Page: ");
    out.sheet = out.start.substr(from, to == std::string::npos ? std::string::npos : to - from);
    pdl->EmitEndPage(1, 1);
    out.end = job.Take();
    return out;
  }
  // The text of EmitStartDoc is not taken on its own, so it stands at the head of the first page's
  // start, where Page skips it. Pages are numbered from 1, which matters because interleaving goes
  // by odd and even numbers.
  std::vector<PageOutput> Document(const std::vector<DWORD>& flags, INT nOrientation = 1, bool bReplay = false) {
    pdl->EmitStartDoc(1);
    std::vector<PageOutput> pages;
    for (size_t i = 0; i < flags.size(); ++i)
      pages.push_back(Page(static_cast<DWORD>(i + 1), flags[i], nOrientation, bReplay));
    pdl->EmitEndDoc(1);
    job.Take();
    return pages;
  }
};

// The page end puts the normal media back after the page: the reset ends
// the page's output.
bool EndsWithReset(const std::string& end) {
  // The length is checked first because the subtraction is unsigned and would wrap on a shorter
  // text.
  return end.size() >= kReset.size() && end.compare(end.size() - kReset.size(), kReset.size(), kReset) == 0;
}

// Each row gives the page flags of a small document and the exact sheet text and reset expected
// per page. In the settings, source words carry the source number above a set bit 0, so (3 << 1) |
// 1 is 7 and means source 3. Media types are shifted by one for covers and interleave sheets, but
// by two for inserts: 258 << 2 is 1032.
TEST_F(PsSpecialSheetsTest, SheetListings) {
  struct Case {
    const char* name;
    std::function<void(Model&)> model;
    std::function<void(PsSpecialSheetsTest&)> settings;
    std::vector<DWORD> flags;           // per page
    std::vector<std::string> sheets;    // per page
    std::vector<bool> resets;           // per page: the page end resets the media
  } cases[] = {
      {"front cover from tray 3 on a duplex job", nullptr,
       [](PsSpecialSheetsTest& t) {
         t.Duplex();
         t.Main<DWORD>(offsetof(PDMAIN, Cover.dwFlags), 1);
         t.Main<WORD>(offsetof(PDMAIN, Cover.wSource), (3 << 1) | 1);
       },
       {kFrontCover, 0, 0},
       {Slot("CoverMode 3", 5) + kA4 + kPlain512 + Simplex("Cover"), "", ""},
       {true, false, false}},
      {"cover printed on both sides: its back side changes nothing", nullptr,
       [](PsSpecialSheetsTest& t) {
         t.Duplex();
         t.Main<DWORD>(offsetof(PDMAIN, Cover.dwFlags), 1);
         t.Main<WORD>(offsetof(PDMAIN, Cover.wSource), (3 << 1) | 1);
         // Bit 6 makes two cover pages one sheet. The Simplex block is dropped, the back side
         // writes nothing, and the reset waits for the end of page 2, since a reset after the
         // front would change the media in the middle of the sheet.
         t.Main<DWORD>(offsetof(PDMAIN, Cover.dwPrintSides), 1u << 6);
       },
       {kFrontCover, kFrontCover, 0},
       {Slot("CoverMode 3", 5) + kA4 + kPlain512, "", ""},
       {false, true, false}},
      {"back cover by media type on a booklet printed on both sides", nullptr,
       [](PsSpecialSheetsTest& t) {
         // The booklet flags alone make this job two-sided, so the cover needs its Simplex block
         // although Duplex() is not called. A sheet chosen by media type writes neither a tray nor
         // a page size.
         t.Main<WORD>(offsetof(PDMAIN, Booklet.wFlags), 0x3);
         t.Main<DWORD>(offsetof(PDMAIN, Cover.dwFlags), 1);
         t.Main<WORD>(offsetof(PDMAIN, Cover.wMediaType), 258 << 1);
       },
       {0, kCover},
       {"", Media("(Recycled)", "Recycled") + Simplex("Page Insert")},
       {false, true}},
      {"insert by media type 258 on a duplex job", nullptr,
       [](PsSpecialSheetsTest& t) {
         t.Duplex();
         // Unlike the nameless insert on a simplex job below, this one also writes a Simplex
         // block, because the job around it is duplex.
         t.Main<DWORD>(offsetof(PDMAIN, Insert.dwFlags), 1);
         t.Main<WORD>(offsetof(PDMAIN, Insert.wMediaType), 258 << 2);
       },
       {0, kInsert, 0},
       {"", Media("(Recycled)", "Recycled") + Simplex("Page Insert"), ""},
       {false, true, false}},
      {"insert whose media type has no name, on a simplex job", nullptr,
       [](PsSpecialSheetsTest& t) {
         t.Main<DWORD>(offsetof(PDMAIN, Insert.dwFlags), 1);
         // Without a name the type number becomes the title, and the media falls back to "Card
         // Stock".
         t.Main<WORD>(offsetof(PDMAIN, Insert.wMediaType), 265 << 2);
       },
       {kInsert},
       {Media("265", "Card Stock")},
       {true}},
      {"insert from tray 2 without deferred selection, media kept",
       [](Model& m) { m.h210 = kNoDeferred210; },
       [](PsSpecialSheetsTest& t) {
         t.Main<DWORD>(offsetof(PDMAIN, Insert.dwFlags), 1);
         // Source 2 is device tray 4. Selection at once shows in two places:
         // DeferredMediaSelection is missing from the slot block, and the media is unspecified
         // rather than plain.
         t.Main<WORD>(offsetof(PDMAIN, Insert.wSource), (2 << 1) | 1);
       },
       {0, kInsert | kKeepMedia, 0},
       {"",
        Frame("*InputSlot (PageInsert 2)", "  <</ManualFeed f>> SP & ` 4 setpapertray E\n") + kA4 + kUnspecified, ""},
       {false, false, false}},
      {"later covers from their own tray on the newest models",
       [](Model& m) {
         m.h194 = kNewest194;
         m.h198 = kNewest198;
         m.wModelNumber = kNewest250;
       },
       [](PsSpecialSheetsTest& t) {
         // With bit 2 set as well, covers after the first take the back cover's source: page 1
         // uses source 3 (tray 5), pages 3 and 4 use source 2 (tray 4). The next row repeats these
         // settings on the default model, where the back cover's source is ignored.
         t.Main<DWORD>(offsetof(PDMAIN, Cover.dwFlags), 1 | 4);
         t.Main<WORD>(offsetof(PDMAIN, Cover.wSource), (3 << 1) | 1);
         t.Main<WORD>(offsetof(PDMAIN, BackCover.wSource), (2 << 1) | 1);
       },
       {kCover, 0, kCover, kCover},
       {Slot("CoverMode 3", 5) + kA4 + kPlain512, "", Slot("CoverMode 2", 4) + kA4 + kPlain512,
        Slot("CoverMode 2", 4) + kA4 + kPlain512},
       {true, false, true, true}},
      {"every cover from the first tray on older models", nullptr,
       [](PsSpecialSheetsTest& t) {
         t.Main<DWORD>(offsetof(PDMAIN, Cover.dwFlags), 1 | 4);
         t.Main<WORD>(offsetof(PDMAIN, Cover.wSource), (3 << 1) | 1);
         t.Main<WORD>(offsetof(PDMAIN, BackCover.wSource), (2 << 1) | 1);
       },
       {kCover, kCover},
       {Slot("CoverMode 3", 5) + kA4 + kPlain512, Slot("CoverMode 3", 5) + kA4 + kPlain512},
       {true, true}},
      {"cover without the page-size feature", nullptr,
       [](PsSpecialSheetsTest& t) {
         t.Main<DWORD>(offsetof(PDMAIN, Cover.dwFlags), 1);
         t.Main<WORD>(offsetof(PDMAIN, Cover.wSource), (3 << 1) | 1);
         // This bit takes the page-size block out from between the tray and the media; the other
         // two stay as they are.
         t.Main<DWORD>(offsetof(PDMAIN, dwFold2), 1u << 2);
       },
       {kCover},
       {Slot("CoverMode 3", 5) + kPlain512},
       {true}},
      {"cover from a tray on Chou 3 on a newer model: flap-edge form",
       [](Model& m) {
         // The envelope paper together with the newer model changes the form of the page-size
         // block, adding the flap edge. The size in it is still 595 by 842.
         m.wPaper = 73;
         m.h194 = kNewest194;
         m.h198 = kNewest198;
         m.wModelNumber = kNewest250;
       },
       [](PsSpecialSheetsTest& t) {
         t.Main<DWORD>(offsetof(PDMAIN, Cover.dwFlags), 1);
         t.Main<WORD>(offsetof(PDMAIN, Cover.wSource), (3 << 1) | 1);
       },
       {kCover},
       {Slot("CoverMode 3", 5) +
        Frame("*PageSize",
              "  <</Policies  << /PageSize 7 >> /EnvelopeDetails << /FlapEdge 0 >> /PageSize [595 842] /ImagingBBox "
              "n>> SP\n") +
        kPlain512},
       {true}},
      {"index tab: tab tray, tab paper, tab media, simplex", nullptr,
       [](PsSpecialSheetsTest& t) { t.Main<LONG>(offsetof(PDMAIN, TabPrintSettings.nPaperKind), 2); },
       {kIndexTab, 0},
       {Frame("*InputSlot (TabPrint 4)", "  currentpagedevice /InputAttributes g 9 g n eq\n"
                                         "  {<</ManualFeed t>> SP} {& ` 9 setpapertray E} ifelse\n") +
            PageSize(648, 792) + Media("(IndexTabs)", "IndexTabs") + Simplex("Tab Print"),
        ""},
       {true, false}},
      {"last single-sided sheet of a duplex job goes simplex", nullptr,
       [](PsSpecialSheetsTest& t) {
         t.Duplex();
         // Page 3 is the front of a sheet with no back. The change to simplex is written at its
         // start, and no reset follows because the job ends there.
         t.PrinterSetup().dwOptionFlags |= 1u << 20;
       },
       {0, 0, kLastOfDocument | kLastOfJob},
       {"", "", kDuplexNone},
       {false, false, false}},
      {"interleave sheets: even pages by media type, odd ones back to the normal media", nullptr,
       [](PsSpecialSheetsTest& t) {
         // With both low bits set, even pages become interleave sheets. The way back to the normal
         // media is written at the start of the next odd page, not at the end of the sheet, so no
         // page end resets and page 1 has nothing to undo.
         t.Main<DWORD>(offsetof(PDMAIN, Interleave.dwFlags), 3);
         t.Main<WORD>(offsetof(PDMAIN, Interleave.wMediaType), 258 << 1);
       },
       {0, 0, 0, 0},
       {"", Media("(Recycled)", "Recycled"), kReset, Media("(Recycled)", "Recycled")},
       {false, false, false, false}},
      {"interleave sheets swapped, from tray 2 without deferred selection",
       [](Model& m) { m.h210 = kNoDeferred210; },
       [](PsSpecialSheetsTest& t) {
         t.Main<DWORD>(offsetof(PDMAIN, Interleave.dwFlags), 3);
         t.Main<WORD>(offsetof(PDMAIN, Interleave.wSource), (2 << 1) | 1);
         // Bit 12 swaps the roles: pages 1 and 3 are now the interleave sheets and page 2 brings
         // the normal media back.
         t.Main<DWORD>(offsetof(PDMAIN, dwFlags), 1u << 12);
       },
       {0, 0, 0},
       {Frame("*InputSlot (InterleavingPrint 2)", "  <</ManualFeed f>> SP & ` 4 setpapertray E\n") + kUnspecified,
        kReset,
        Frame("*InputSlot (InterleavingPrint 2)", "  <</ManualFeed f>> SP & ` 4 setpapertray E\n") + kUnspecified},
       {false, false, false}},
      {"a backing sheet from tray 3 before every transparency", nullptr,
       [](PsSpecialSheetsTest& t) {
         t.Main<DWORD>(offsetof(PDMAIN, Interleave.dwFlags), 1);
         t.Main<WORD>(offsetof(PDMAIN, Interleave.wSource), (3 << 1) | 1);
         // With interleave flag 1 alone, bit 12 puts an extra blank sheet ahead of each page: the
         // tray is chosen, SHOWPAGE ejects the sheet, and the reset restores the media for the
         // transparency itself.
         t.Main<DWORD>(offsetof(PDMAIN, dwFlags), 1u << 12);
       },
       {0, 0},
       {Slot("TransparencyMode 3", 5) + "SHOWPAGE\n" + kReset, Slot("TransparencyMode 3", 5) + "SHOWPAGE\n" + kReset},
       {false, false}},
      {"transparencies of a workbook keep their media type", nullptr,
       [](PsSpecialSheetsTest& t) {
         t.Main<DWORD>(offsetof(PDMAIN, Interleave.dwFlags), 1);
         // Static because the job keeps only the pointer, which is still read after this function
         // has returned.
         static char16_t name[] = u"Budget.xlsx";
         t.job.pszDocumentName = name;
       },
       {0, 0},
       {Media("(OHP Film)", "Transparency"), Media("(OHP Film)", "Transparency")},
       {true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model m;
    // Model changes go in before Load, which builds from the model; settings go in after it, since
    // Load clears the document name.
    if (c.model) c.model(m);
    Load(m);
    c.settings(*this);
    const std::vector<PageOutput> pages = Document(c.flags);
    ASSERT_EQ(pages.size(), c.sheets.size());
    for (size_t i = 0; i < pages.size(); ++i) {
      SCOPED_TRACE("page " + std::to_string(i + 1));
      EXPECT_EQ(pages[i].sheet, c.sheets[i]) << pages[i].start;
      EXPECT_EQ(EndsWithReset(pages[i].end), c.resets[i]) << pages[i].end;
    }
  }
}

TEST_F(PsSpecialSheetsTest, WorkbookReplayDecidesInterleaveSheetsByThePageList) {
  static char16_t name[] = u"Sales.xls";
  // Page 1 an interleave sheet, page 2 a transparency, page 3 an interleave
  // sheet: against the page-number rule. The list ends with page 3.
  const std::vector<DWORD> list = {1, 0, 2, 1u << 12, 3, 1u << 8};
  Load();
  Main<DWORD>(offsetof(PDMAIN, Interleave.dwFlags), 3);
  Main<WORD>(offsetof(PDMAIN, Interleave.wMediaType), 258 << 1);
  job.pszDocumentName = name;
  job.pageList = list;
  const std::vector<PageOutput> replayed = Document({0, 0, 0}, 1, true);
  EXPECT_EQ(replayed[0].sheet, Media("(Recycled)", "Recycled"));
  EXPECT_EQ(replayed[1].sheet, Media("(OHP Film)", "Transparency"));
  EXPECT_EQ(replayed[2].sheet, Media("(Recycled)", "Recycled"));
  // Without the replay the page numbers decide.
  Load();
  Main<DWORD>(offsetof(PDMAIN, Interleave.dwFlags), 3);
  Main<WORD>(offsetof(PDMAIN, Interleave.wMediaType), 258 << 1);
  // The second Load has dropped both the name and the list. They are set again so that the missing
  // replay bit is the only difference from the first run.
  job.pszDocumentName = name;
  job.pageList = list;
  const std::vector<PageOutput> numbered = Document({0, 0, 0});
  EXPECT_EQ(numbered[0].sheet, "");
  EXPECT_EQ(numbered[1].sheet, Media("(Recycled)", "Recycled"));
  // In a workbook the return to the transparency names its media type; the interleave row of the
  // table above, which has no workbook name, writes the plain reset at this place.
  EXPECT_EQ(numbered[2].sheet, Media("(OHP Film)", "Transparency"));
}

// Without bit 12 of the main flags the extra sheet follows the page instead of preceding it, so
// its blocks have to be looked for in the page end.
TEST_F(PsSpecialSheetsTest, InterleafAfterATransparencyComesFromItsTray) {
  Load();
  Main<DWORD>(offsetof(PDMAIN, Interleave.dwFlags), 1);
  Main<WORD>(offsetof(PDMAIN, Interleave.wSource), (3 << 1) | 1);
  const std::vector<PageOutput> pages = Document({0});
  const std::string& end = pages[0].end;
  const size_t trailer = end.find("%%PageTrailer\n");
  const size_t slot = end.find(Slot("TransparencyMode 3", 5));
  // The search runs from the back to find the SHOWPAGE that ejects the extra sheet. The tray must
  // be chosen after the page trailer and before this SHOWPAGE, or the wrong page would come from
  // that tray.
  const size_t shown = end.rfind("SHOWPAGE\n");
  ASSERT_NE(trailer, std::string::npos) << end;
  ASSERT_NE(slot, std::string::npos) << end;
  EXPECT_LT(trailer, slot);
  EXPECT_LT(slot, shown);
  EXPECT_TRUE(EndsWithReset(end)) << end;
}

TEST_F(PsSpecialSheetsTest, WorkbookPageListEndsAtItsLastPage) {
  Load();
  Main<DWORD>(offsetof(PDMAIN, Interleave.dwFlags), 3);
  Main<WORD>(offsetof(PDMAIN, Interleave.wMediaType), 258 << 1);
  static char16_t name[] = u"Sales.xls";
  job.pszDocumentName = name;
  // A list of one page: later pages find no entry and count as interleave
  // sheets, never reading past the list.
  job.pageList = {1, (1u << 12) | (1u << 8)};
  const std::vector<PageOutput> pages = Document({0, 0, 0}, 1, true);
  // The page is a transparency in the list, but as the first page of the document it has no
  // interleave media to change back from, so nothing is written.
  EXPECT_EQ(pages[0].sheet, "");
  EXPECT_EQ(pages[1].sheet, Media("(Recycled)", "Recycled"));
  EXPECT_EQ(pages[2].sheet, Media("(Recycled)", "Recycled"));
}

TEST_F(PsSpecialSheetsTest, IndexTabPaperAndPageSize) {
  // Kinds 2 to 11 in the table have fixed sizes. Kind 1 takes the base paper, 1 for Letter and 2
  // for A4, and widens it by the extension: 2100 + 125 is 2225. On Letter, 12.7f lies slightly
  // below 12.7, so 2159 plus the extension truncates to 2285, not 2286. The last two rows matter
  // because converting NaN or an out-of-range float to an integer is undefined in C++.
  struct Case {
    const char* name;
    LONG kind;
    SHORT base;
    FLOAT extension;
    SHORT length, width;  // tenths of a millimetre
  } cases[] = {
      {"kind 2", 2, 1, 0.0f, 2794, 2286},
      {"kind 4", 4, 2, 0.0f, 2970, 2220},
      {"kind 6", 6, 2, 0.0f, 2970, 2240},
      {"kind 9", 9, 2, 0.0f, 2970, 2400},
      {"kind 11", 11, 2, 0.0f, 2970, 2250},
      {"kind 1 on A4 without extension", 1, 2, 0.0f, 2970, 2100},
      {"kind 1 on Letter with 12.7 mm: the sum is truncated", 1, 1, 12.7f, 2794, 2285},
      {"kind 1 on A4 with 12.5 mm", 1, 2, 12.5f, 2970, 2225},
      {"unknown kind on Letter", 0, 1, 0.0f, 2794, 2159},
      {"unknown kind on another base", 12, 0, 0.0f, 2970, 2100},
      {"kind 1 on another base: unchanged", 1, 3, 0.0f, 1111, 2222},
      {"an extension that is no number adds nothing", 1, 2, std::numeric_limits<float>::quiet_NaN(), 2970, 2100},
      {"an extension beyond the field's range", 1, 2, 1e30f, 2970, 32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load();
    Main<LONG>(offsetof(PDMAIN, TabPrintSettings.nPaperKind), c.kind);
    Main<SHORT>(offsetof(PDMAIN, TabPrintSettings.sBase), c.base);
    Main<FLOAT>(offsetof(PDMAIN, TabPrintSettings.fExtension), c.extension);
    // Values that belong to no real paper here, so the row that expects 1111 by 2222 proves that
    // the page start left both fields alone.
    DevMode().dmPaperLength = 1111;
    DevMode().dmPaperWidth = 2222;
    pdl->EmitStartDoc(1);
    Page(1, kIndexTab);
    EXPECT_EQ(DevMode().dmPaperLength, c.length);
    EXPECT_EQ(DevMode().dmPaperWidth, c.width);
  }

  // Kind 2 at 600 dots per inch: 5400 by 6600 dots, 648 by 792 points, in
  // the page-size feature and in the page setup; the next page sets the A4
  // paper again.
  Load();
  // 2286 and 2794 tenths of a millimetre are 9 and 11 inches, which gives both the dots and the
  // points below.
  Main<LONG>(offsetof(PDMAIN, TabPrintSettings.nPaperKind), 2);
  pdl->EmitStartDoc(1);
  PageOutput tab = Page(1, kIndexTab);
  EXPECT_EQ(static_cast<LONG>(pdl->m_sizeTabPage.cx), 5400);
  EXPECT_EQ(static_cast<LONG>(pdl->m_sizeTabPage.cy), 6600);
  const size_t setup = tab.start.find("%%BeginPageSetup\n");
  ASSERT_NE(setup, std::string::npos);
  // The search starts at the page setup, so the page-size block written earlier for the sheet
  // cannot satisfy it.
  EXPECT_NE(tab.start.find("  <</PageSize [648 792]>> SP\n", setup), std::string::npos) << tab.start;
  // The printable area follows the tab paper, with a margin of 100 dots: 5400 - 100 and 6600 -
  // 100.
  EXPECT_EQ(static_cast<LONG>(pdl->m_rcImageable.right), 5300);
  EXPECT_EQ(static_cast<LONG>(pdl->m_rcImageable.bottom), 6500);
  PageOutput next = Page(2, 0);
  EXPECT_NE(next.start.find("  <</PageSize [595 842]>> SP\n"), std::string::npos) << next.start;
  EXPECT_EQ(next.sheet, "");

  // A base the rules leave alone, on a DEVMODE without a size of its own:
  // the page's paper stays.
  Load();
  Main<LONG>(offsetof(PDMAIN, TabPrintSettings.nPaperKind), 1);
  Main<SHORT>(offsetof(PDMAIN, TabPrintSettings.sBase), 3);
  pdl->EmitStartDoc(1);
  tab = Page(1, kIndexTab);
  // With no size to take from the DEVMODE, the page's own 4961 by 7016 dots are used, and the
  // sheet's page-size block is therefore the A4 one.
  EXPECT_EQ(static_cast<LONG>(pdl->m_sizeTabPage.cx), 4961);
  EXPECT_EQ(static_cast<LONG>(pdl->m_sizeTabPage.cy), 7016);
  EXPECT_NE(tab.sheet.find(kA4), std::string::npos) << tab.sheet;

  // Landscape paper: the tab paper is turned with it, the longer side first.
  Load();
  Main<LONG>(offsetof(PDMAIN, TabPrintSettings.nPaperKind), 2);
  pdl->EmitStartDoc(1);
  tab = Page(1, kIndexTab, 2);
  EXPECT_EQ(static_cast<LONG>(pdl->m_sizeTabPage.cx), 6600);
  EXPECT_EQ(static_cast<LONG>(pdl->m_sizeTabPage.cy), 5400);
  // Only the size in dots is turned. The page-size block still gives 648 by 792, shorter side
  // first.
  EXPECT_NE(tab.sheet.find(PageSize(648, 792)), std::string::npos) << tab.sheet;
}

// With index-tab printing on and no feed edge chosen, a page between the
// tab sheets is set up as it is with tab printing off (upright, or turned
// when the pages are turned); the tab sheet is turned with the pages.
TEST_F(PsSpecialSheetsTest, PagesBetweenTabSheetsAreSetUpAsWithoutTabPrinting) {
  // Returns the page setup without its end line, or an empty string if either marker is missing.
  auto setup = [](const std::string& start) {
    const size_t from = start.find("%%BeginPageSetup\n");
    const size_t to = start.find("%%EndPageSetup\n");
    return from == std::string::npos || to == std::string::npos ? std::string() : start.substr(from, to - from);
  };
  // A negative x scale with a positive y scale is the matrix turned by 180 degrees; the upright
  // one has the signs the other way round.
  const std::string kTurned = "  [-0.12000 0.0 0.0 0.12000 ";
  for (const bool bTurnPages : {false, true}) {
    SCOPED_TRACE(bTurnPages ? "pages turned" : "pages upright");
    std::vector<std::vector<PageOutput>> runs;
    for (const BYTE bTabs : {0, 1}) {
      Load();
      Main<LONG>(offsetof(PDMAIN, TabPrintSettings.nPaperKind), 2);
      Main<BYTE>(offsetof(PDMAIN, TabPrintSettings.bTabInsert), bTabs);
      if (bTurnPages) Main<DWORD>(offsetof(PDMAIN, dwFlags), 1u << 2);  // the pages turned by 180 degrees
      // The first run has tab printing off and the second has it on, so runs[0] serves as the
      // reference for runs[1]. Pages 1 and 3 are the tab sheets.
      runs.push_back(Document({kIndexTab, 0, kIndexTab, 0, 0}));
    }
    for (size_t k : {1u, 3u, 4u}) {
      SCOPED_TRACE("page " + std::to_string(k + 1));
      const std::string plain = setup(runs[0][k].start), tabbed = setup(runs[1][k].start);
      // Two missing setups would both be empty and compare equal, so an empty reference has to
      // stop the test first.
      ASSERT_NE(plain, "");
      EXPECT_EQ(tabbed, plain);
      EXPECT_EQ(tabbed.find(kTurned) != std::string::npos, bTurnPages) << tabbed;
    }
    for (size_t k : {0u, 2u}) {
      SCOPED_TRACE("tab sheet " + std::to_string(k + 1));
      // Only the run with tab printing on is looked at: the tab sheets must turn exactly when the
      // ordinary pages do.
      const std::string tab = setup(runs[1][k].start);
      EXPECT_EQ(tab.find(kTurned) != std::string::npos, bTurnPages) << tab;
    }
  }
}

// ---- Ghostscript ----

// The pages Ghostscript renders of a program at 18 dots per inch (a quarter
// dot a point): the size of each in dots, in order. *pOutput: what
// Ghostscript printed; *pStatus its exit status.
std::vector<std::pair<int, int>> RenderedPages(const std::string& ps, const std::string& name, int* pStatus,
                                               std::string* pOutput) {
  const std::filesystem::path dir = zv::fs::Root() / "gs_special_sheets" / name;
  // Page files left by an earlier run would be counted as pages of this one.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const pstesting::GsResult r =
      pstesting::RunGhostscript(ps, "-sDEVICE=pgmraw -r18 -sOutputFile=" + (dir / "page%03d.pgm").string());
  *pStatus = r.status;
  *pOutput = r.output;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) files.push_back(entry.path());
  // A directory is listed in no particular order. The three-digit page numbers make the order by
  // name the page order.
  std::sort(files.begin(), files.end());
  std::vector<std::pair<int, int>> sizes;
  for (const auto& file : files) {
    // "P5", comment lines, then the width and height.
    std::ifstream in(file, std::ios::binary);
    std::string line;
    std::getline(in, line);
    // The loop ends with the first line that is not a comment still in line, and that is the one
    // holding the size.
    while (std::getline(in, line) && !line.empty() && line[0] == '#') {
    }
    // If the line cannot be read as two numbers, the size stays at zero in part or whole and fails
    // the comparison in the caller.
    int w = 0, h = 0;
    std::sscanf(line.c_str(), "%d %d", &w, &h);
    sizes.emplace_back(w, h);
  }
  return sizes;
}

// Runs whole jobs through a real interpreter, checking that the blocks compared as text above also
// execute and give the right page sizes. At 18 dots per inch, 595 by 842 points become 149 by 211
// dots, and the tab's 648 by 792 become 162 by 198.
TEST_F(PsSpecialSheetsTest, JobsWithSpecialSheetsRenderInGhostscript) {
  ZV_REQUIRE_GHOSTSCRIPT();
  // Page sizes in dots at 18 dots per inch.
  const std::pair<int, int> kA4Dots{149, 211}, kTabDots{162, 198};
  struct Case {
    const char* name;
    const char* folder;
    std::function<void(PsSpecialSheetsTest&)> settings;
    std::vector<DWORD> flags;
    std::vector<std::pair<int, int>> pages;  // rendered page sizes
  } cases[] = {
      {"a cover from a tray and an insert by media type on a duplex job", "cover_insert",
       [](PsSpecialSheetsTest& t) {
         t.Duplex();
         t.Main<DWORD>(offsetof(PDMAIN, Cover.dwFlags), 1);
         t.Main<WORD>(offsetof(PDMAIN, Cover.wSource), (3 << 1) | 1);
         t.Main<DWORD>(offsetof(PDMAIN, Insert.dwFlags), 1);
         t.Main<WORD>(offsetof(PDMAIN, Insert.wMediaType), 258 << 2);
       },
       {kFrontCover, 0, kInsert, 0, kLastOfDocument | kLastOfJob},
       {kA4Dots, kA4Dots, kA4Dots, kA4Dots, kA4Dots}},
      {"an index tab, then interleave sheets from a tray", "tab_interleave",
       [](PsSpecialSheetsTest& t) {
         // Only the first page may have the tab size; the A4 pages after it show that the page
         // device was put back.
         t.Main<LONG>(offsetof(PDMAIN, TabPrintSettings.nPaperKind), 2);
         t.Main<DWORD>(offsetof(PDMAIN, Interleave.dwFlags), 3);
         t.Main<WORD>(offsetof(PDMAIN, Interleave.wSource), (2 << 1) | 1);
       },
       {kIndexTab, 0, 0, kLastOfDocument | kLastOfJob},
       {kTabDots, kA4Dots, kA4Dots, kA4Dots}},
      {"a backing sheet before each transparency", "backing",
       [](PsSpecialSheetsTest& t) {
         t.Main<DWORD>(offsetof(PDMAIN, Interleave.dwFlags), 1);
         t.Main<WORD>(offsetof(PDMAIN, Interleave.wMediaType), 258 << 1);
         // Two document pages give four rendered ones, because each backing sheet is ejected by a
         // SHOWPAGE of its own.
         t.Main<DWORD>(offsetof(PDMAIN, dwFlags), 1u << 12);
       },
       {0, kLastOfDocument | kLastOfJob},
       {kA4Dots, kA4Dots, kA4Dots, kA4Dots}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load();
    c.settings(*this);
    pdl->EmitStartDoc(1);
    // The loop does not use Page, which takes the output away page by page; here the job has to
    // stay in one piece for Ghostscript.
    for (size_t i = 0; i < c.flags.size(); ++i) {
      PageState(1);
      pdl->EmitStartPage(1, (static_cast<ULONGLONG>(c.flags[i]) << 32) | (i + 1));
      pdl->EmitEndPage(1, 1);
    }
    pdl->EmitEndDoc(1);
    const std::string stream = job.Take();
    const std::string ps = pstest::PostScriptPart(stream);
    ASSERT_FALSE(ps.empty()) << stream;
    // Makes sure that the job really carries a media block, since a job without special sheets
    // could render just as well.
    ASSERT_NE(ps.find("%%BeginFeature: *MediaType"), std::string::npos) << ps;
    int status = -1;
    std::string output;
    const std::vector<std::pair<int, int>> pages = RenderedPages(ps, c.folder, &status, &output);
    EXPECT_EQ(status, 0) << output << "\n----\n" << ps;
    // Ghostscript must also stay silent, so a message fails the test even when the exit status is
    // 0.
    EXPECT_EQ(output, "") << ps;
    EXPECT_EQ(pages, c.pages) << ps;
  }
}

// The first page's page-device changes come before the page device is
// saved: they must not restore a saved one that does not exist yet.
TEST_F(PsSpecialSheetsTest, DuplexChangedAtTheFirstPageRendersInGhostscript) {
  ZV_REQUIRE_GHOSTSCRIPT();
  Load();
  Main<WORD>(offsetof(PDMAIN, Duplex.wFlags), 0x9);  // duplex on, without a duplex mode
  Main<WORD>(offsetof(PDMAIN, Duplex.wDuplex), 0);
  pdl->EmitStartDoc(1);
  for (DWORD i = 1; i <= 2; ++i) {
    PageState(1);
    pdl->EmitStartPage(1, (static_cast<ULONGLONG>(i == 2 ? kLastOfDocument | kLastOfJob : 0) << 32) | i);
    pdl->EmitEndPage(1, 1);
  }
  pdl->EmitEndDoc(1);
  const std::string ps = pstest::PostScriptPart(job.Take());
  ASSERT_FALSE(ps.empty());
  const size_t saved = ps.find("TPDLBASE /PageDevice currentpagedevice put");
  ASSERT_NE(saved, std::string::npos) << ps;
  // The backward search from the first save finds only a restore that stands before it. On the
  // first page such a restore would use an entry that has not been stored yet.
  EXPECT_EQ(ps.rfind("PageDevice setpagedevice", saved), std::string::npos) << ps;
  int status = -1;
  std::string output;
  // Both pages have to come out; an error in the first page's setup would show as a missing page,
  // a status or a message.
  EXPECT_EQ(RenderedPages(ps, "first_page_duplex", &status, &output).size(), 2u) << output;
  EXPECT_EQ(status, 0) << output << "\n----\n" << ps;
  EXPECT_EQ(output, "") << ps;
}

}  // namespace
