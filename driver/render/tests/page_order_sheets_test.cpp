// The page order's special sheets: covers and insert sheets, booklets,
// chapter starts and index tabs, and empty pages kept as their anchors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/feature_set_api.h"
#include "framework/pdmain.h"
#include "platform/wingdi.h"
#include "render/page_order.h"
#include "render/print_job.h"
#include "stub_main_feature_set.h"

namespace {

// Cover printing bits.
constexpr DWORD kFo = 0x04, kFi = 0x08, kBo = 0x10, kBi = 0x20, kSecond = 0x40;
// Cover flags.
constexpr DWORD kCoversFront = 0x1 | 0x2, kCoversBoth = 0x1 | 0x4;

// Turns the planned entries into one compact line, so that a whole page order can be compared as a
// string. Each entry is its page number, with 0 for a blank, followed by its flag letters in the
// fixed order C, 2, F, I, S, T, H, P, L. A blank single-sided cover on the front cover face reads
// "0CF". Expected strings must keep this letter order. No entries give an empty string.
std::string Describe(const PageOrderEntry* p, DWORD n) {
  std::string out;
  for (DWORD i = 0; i < n; ++i) {
    if (i) out += ",";
    out += std::to_string(p[i].dwPage);
    const DWORD f = p[i].dwFlags;
    if (f & kEntryCover) out += "C";
    // This digit would merge with the page number if it stood first. The expected strings carry it
    // right after C, as in "8C2", so a reader that stops at the first non-digit still gets page 8.
    if (f & kEntryCoverTwoSided) out += "2";
    if (f & kEntryFrontCoverFace) out += "F";
    if (f & kEntryInsert) out += "I";
    if (f & kEntrySingleSided) out += "S";
    if (f & kEntryTab) out += "T";
    if (f & kEntryChapter) out += "H";
    if (f & kEntrySecondPass) out += "P";
    if (f & kEntryLastSheet) out += "L";
  }
  return out;
}

// One tab as a case writes it: the rule number that decides where the tab sheet goes, the page it
// belongs to, and whether it is printed. TabBlock copies the fields one by one to the stored
// record's offsets, so the layout of this struct does not matter.
struct Tab {
  SHORT sType;
  WORD wPage;
  BYTE bPrint;
};

// A block of stored tab records as the main feature set hands it over.
std::vector<BYTE> TabBlock(const std::vector<Tab>& tabs) {
  // The block starts zeroed, so record bytes that none of the three fields covers stay 0.
  std::vector<BYTE> block(tabs.size() * kTabRecordSize, 0);
  for (size_t i = 0; i < tabs.size(); ++i) {
    BYTE* r = block.data() + i * kTabRecordSize;
    // Copying bytes avoids assuming that the field is aligned inside the record. The length 2 has
    // to match the width of SHORT, and of WORD on the next line.
    std::memcpy(r + kTabRecordTypeOffset, &tabs[i].sType, 2);
    std::memcpy(r + kTabRecordPageOffset, &tabs[i].wPage, 2);
    r[kTabRecordPrintOffset] = tabs[i].bPrint;
  }
  return block;
}

// One planning run: pdMain, the printer's facts, the job's blank pages and
// tab list.
struct Planning {
  // The settings live in a byte buffer of exactly kPdMainSize, which pd() views as the structure.
  // The planner works on this same buffer, so after Plan a check reads through pd() what the
  // planner changed.
  std::vector<BYTE> main = std::vector<BYTE>(kPdMainSize, 0);
  PDMAIN& pd() { return *reinterpret_cast<PDMAIN*>(main.data()); }
  DWORD dwPages = 0;
  PageOrderDevice device;
  std::vector<BYTE> header = std::vector<BYTE>(320, 0);
  std::vector<BYTE> bin = std::vector<BYTE>(32, 0);
  // Decides whether the job is also passed to the planner's Plan call. The planner's constructor
  // gets the job in either case, so tabs work without this; RemoveEmptyPages turns it on.
  bool bJob = false;
  std::vector<DWORD> blanks;
  std::vector<Tab> tabs;
  // One byte per page, with page 1 at index 0. If it is left empty, Plan passes null for the
  // flags, the changed marker and the sources alike. The planner may clear bytes here, and the
  // checks look at the result.
  std::vector<BYTE> sourceChanges;
  std::vector<INT> sources;
  // Results.
  std::string order;
  DWORD dwEntries = 0;
  bool bWarning = false;
  bool bFlagsChanged = false;
  DWORD dwSingle = 0;
  LONG nCoverSheets = 0;
  WORD wBookletSheets = 0;
  std::vector<DWORD> blanksAfter;

  // Sets the least a run starts from: the size in the settings header, one page per sheet, and the
  // length of both printer records at their offset 4. Those lengths, 320 and 32, repeat the buffer
  // sizes above and have to change with them.
  explicit Planning(DWORD pages) : dwPages(pages) {
    pd().header.dwSize = kPdMainSize;
    pd().Nup.wPagesPerSheet = 1;
    const DWORD len = 320;
    std::memcpy(header.data() + 4, &len, 4);
    const DWORD binLen = 32;
    std::memcpy(bin.data() + 4, &binLen, 4);
  }
  // The offset counts from the start of the 320-byte record and is not checked, so offset plus 2
  // must stay within 320; for ModelDword it is offset plus 4.
  void ModelWord(size_t offset, WORD w) { std::memcpy(header.data() + offset, &w, 2); }
  void ModelDword(size_t offset, DWORD d) { std::memcpy(header.data() + offset, &d, 4); }
  // Empty pages are left out on the PostScript-compatible class.
  void RemoveEmptyPages(std::vector<DWORD> pages) {
    // The class and the setup option bit are set together with the blank list and bJob, so a case
    // needs only this one call. The option is added with OR and leaves other setup bits alone.
    device.bPdlClass = 3;
    device.dwSetupOptions |= 1u << 24;
    blanks = std::move(pages);
    bJob = true;
  }

  // Runs the planner once and copies every result into the members, because the job and the
  // planner are gone when this returns. Setup has to be finished before the call. A failed ASSERT
  // leaves only this function, with order still empty.
  void Plan() {
    // The pointers are set here and not in the constructor, so they refer to the buffers as they
    // stand when planning starts.
    device.pModelHeader = reinterpret_cast<const ModelDataRecord*>(header.data());
    device.pOutputBin = reinterpret_cast<const ModelDataRecord*>(bin.data());
    CPrintJob job(nullptr, 2, nullptr);
    // The job gets its own copy, which planning may shorten. The list left over is read back into
    // blanksAfter, while blanks keeps what the case asked for.
    job.BlankPages() = blanks;
    std::vector<LPVOID> handedOut;
    // A job gets a feature set only when the case lists tabs; otherwise its collection stays as
    // constructed.
    if (!tabs.empty()) {
      CApiCommonFeatureSet** ppCell = job.GetFeatureSets()->Add(0);
      ASSERT_NE(ppCell, nullptr);
      *ppCell = new CTabBlockFeatureSet(TabBlock(tabs), &handedOut);
    }
    CPageOrder planner(dwPages, main.data(), static_cast<DWORD>(main.size()), &job);
    planner.SetDevice(device);
    const bool bFlags = !sourceChanges.empty();
    // Gives the planner one source slot for each page, matching the page count it was built with.
    if (bFlags) sources.resize(dwPages, 0);
    const PageOrderEntry* p =
        planner.Plan(&dwEntries, &bWarning, bFlags ? sourceChanges.data() : nullptr, bFlags ? &bFlagsChanged : nullptr,
                     bFlags ? sources.data() : nullptr, bJob ? &job : nullptr);
    // A null table becomes an empty string, so a case expects "" when nothing is left to print.
    order = p ? Describe(p, dwEntries) : "";
    dwSingle = planner.SingleEntrySheets();
    nCoverSheets = planner.CoverSheets();
    wBookletSheets = job.GetBookletSheets();
    blanksAfter = job.BlankPages();
    // GlobalHandle finds no handle for memory that has been freed, so null shows that the reader
    // of the tab block released it.
    for (LPVOID q : handedOut) EXPECT_EQ(GlobalHandle(q), nullptr) << "the tab block is freed";
  }
};

// One row of a table test. The check is optional and runs after the order has been compared, for
// results that the order string does not show.
struct Case {
  const char* what;
  DWORD pages;
  std::function<void(Planning&)> setup;
  const char* order;
  std::function<void(Planning&)> check = nullptr;
};

// Builds a new Planning for each case, so settings changed by one run cannot reach the next. The
// trace puts the case's description into any failure, and since EXPECT does not stop, the
// remaining cases still run.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Planning run(c.pages);
    if (c.setup) c.setup(run);
    run.Plan();
    EXPECT_EQ(run.order, c.order);
    if (c.check) c.check(run);
  }
}

// Adds its bit to the word, whereas Covers, Booklet and Inserts overwrite theirs. A case that
// writes such a word directly must do so after the helper.
void Duplex(Planning& r) { r.pd().Duplex.wFlags |= 1; }
void Covers(Planning& r, DWORD flags, DWORD printing) {
  r.pd().Cover.dwFlags = flags;
  r.pd().Cover.dwPrintSides = printing;
}
// Insert mode 0 to 3 in bits 1 and 2 of the insert flags.
void Inserts(Planning& r, WORD mode, std::vector<WORD> pages) {
  // The mode is not simply shifted: modes 0, 1, 2 and 3 give the flag words 1, 3, 7 and 5 once the
  // on bit is added. The mode indexes this table unchecked, so it must be below 4.
  static constexpr DWORD kBits[4] = {0, 2, 6, 4};
  r.pd().Insert.dwFlags = 1 | kBits[mode];
  // Pages go in exactly as listed, unsorted and with duplicates, so the planner's own sorting and
  // refusing is what gets tested. Unused slots stay 0.
  for (size_t i = 0; i < pages.size(); ++i) r.pd().wInsertPages[i] = pages[i];
}
void Chapters(Planning& r, std::vector<WORD> pages) {
  r.pd().ChapterInsert.dwFlags = 1;
  for (size_t i = 0; i < pages.size(); ++i) r.pd().ChapterInsert.wPages[i] = pages[i];
}
// Only switches tab insertion on and keeps the list. The records reach the planner later, through
// the feature set that Plan adds to the job.
void Tabs(Planning& r, std::vector<Tab> tabs) {
  r.pd().TabPrintSettings.bTabInsert = 1;
  r.tabs = std::move(tabs);
}
// Booklet word: on, binding, sheets per subset, fold mode.
void Booklet(Planning& r, WORD binding, WORD subset, WORD fold) {
  // For example, binding 0, subset 3 and fold 2 give 1 + 0x30 + 0x2000 = 0x2031. A binding above 3
  // would spill into the subset bits, and a subset above 255 into the fold bits.
  r.pd().Booklet.wFlags = static_cast<WORD>(1 | (binding << 2) | (subset << 4) | (fold << 12));
}

// In simplex every entry is a sheet. In duplex two entries make a sheet, front then back, except
// that a single-sided sheet has just one. With one page per side, L stands on the front of the
// last duplex sheet, so "3L,4" is one sheet.
TEST(PageOrderCoversTest, CoversAndInsertSheets) {
  RunCases({
      {"simplex, front cover only, nothing printed", 3, [](Planning& r) { Covers(r, kCoversFront, 0); }, "0CF,1,2,3L"},
      {"simplex, front outside printed", 3, [](Planning& r) { Covers(r, kCoversFront, kFo); }, "1C,2,3L"},
      {"simplex, front and back, both printable faces, 1 page", 1,
       [](Planning& r) { Covers(r, kCoversBoth, kFo | kBi); }, "1C,0CL"},
      {"simplex, front and back, front outside only", 2, [](Planning& r) { Covers(r, kCoversBoth, kFo); }, "1C,2,0CL"},
      {"simplex, front and back, back inside only", 2, [](Planning& r) { Covers(r, kCoversBoth, kBi); }, "0CF,1,2CL"},
      {"simplex, front and back, nothing printed; the second-face bit is cleared", 2,
       [](Planning& r) { Covers(r, kCoversBoth, kSecond); }, "0CF,1,2,0CL",
       [](Planning& r) { EXPECT_EQ(r.pd().Cover.dwPrintSides, 0u); }},
      {"duplex, front and back, nothing printed, single-sided covers (mode 1)", 4,
       [](Planning& r) {
         Duplex(r);
         Covers(r, kCoversBoth, 0);
       },
       "0CF,1,2,3,4,0CL",
       [](Planning& r) {
         // Each cover is a single entry here, while pages 1 to 4 fill two ordinary sheets, so both
         // counts are 2.
         EXPECT_EQ(r.dwSingle, 2u);
         EXPECT_EQ(r.nCoverSheets, 2);
       }},
      {"duplex, front cover only, its inside printed (mode 1)", 3,
       [](Planning& r) {
         // The cover is a two-sided sheet with a blank outside and page 1 inside, which leaves
         // pages 2 and 3 for one inner sheet.
         Duplex(r);
         Covers(r, kCoversFront, kFi);
       },
       "0C2F,1,2L,3"},
      {"duplex, front and back, front outside and back outside, second faces", 4,
       [](Planning& r) {
         Duplex(r);
         Covers(r, kCoversBoth, kFo | kBo | kSecond);
       },
       // Page 1 on the front cover's outside (its inside blank); page 4 on
       // the back cover's outside after a blank inside.
       "1C2,0,2,3,0C2L,4"},
      {"insert pages 3 and 3 are both kept and sorted; page 1 is refused", 4,
       [](Planning& r) { Inserts(r, 0, {3, 1, 3}); }, "1,2,0I,0I,3,4L"},
      {"insert page 2 is refused when both front-cover faces are printed", 4,
       [](Planning& r) {
         // Page 2 would be the cover's inside, so no insert sheet can go before it. Page 3 keeps
         // its insert.
         Inserts(r, 0, {2, 3});
         Covers(r, kCoversFront, kFo | kFi);
       },
       "1C,2,0I,3,4L"},
      {"insert page beyond the document is refused", 3, [](Planning& r) { Inserts(r, 0, {4}); }, "1,2,3L"},
      {"simplex, inserts mode 0 at page 3", 4, [](Planning& r) { Inserts(r, 0, {3}); }, "1,2,0I,3,4L"},
      {"simplex, inserts mode 1 at page 3", 4, [](Planning& r) { Inserts(r, 1, {3}); }, "1,2,3I,4L"},
      {"simplex, inserts mode 2: no change", 4, [](Planning& r) { Inserts(r, 2, {3}); }, "1,2,3,4L"},
      {"simplex, inserts mode 3: no change", 4, [](Planning& r) { Inserts(r, 3, {3}); }, "1,2,3,4L"},
      {"duplex, inserts mode 1 at page 2, no covers", 3,
       [](Planning& r) {
         // A blank closes page 1's sheet, page 2 takes the single-sided insert sheet, and page 3
         // starts a new sheet with a blank back.
         Duplex(r);
         Inserts(r, 1, {2});
       },
       "1,0,2IS,3L,0", [](Planning& r) { EXPECT_EQ(r.dwSingle, 1u); }},
      {"duplex, inserts mode 0 at page 3", 4,
       [](Planning& r) {
         Duplex(r);
         Inserts(r, 0, {3});
       },
       // d = 4 + 3 - 4 is odd: one single-sided blank insert sheet.
       "1,2,0IS,3L,4"},
      {"duplex, inserts mode 2 at page 2: printed on both faces of the insert sheet", 4,
       [](Planning& r) {
         // The insert sheet carries page 2 in front and page 3 behind, although only page 2 was
         // named. Page 4 then needs a sheet of its own.
         Duplex(r);
         Inserts(r, 2, {2});
       },
       "1,0,2I,3,4L,0",
       [](Planning& r) { EXPECT_EQ(r.pd().Insert.wMediaType & 1, 1) << "insert sheets printed in duplex"; }},
      {"duplex, inserts mode 3 at page 3", 4,
       [](Planning& r) {
         // The insert sheet's front stays blank and page 3 goes on its back, so page 4 opens a new
         // sheet.
         Duplex(r);
         Inserts(r, 3, {3});
       },
       "1,2,0I,3,4L,0"},
      {"covers and inserts in mode 1 with source changes", 5,
       [](Planning& r) {
         Duplex(r);
         Covers(r, kCoversFront, kFo);
         Inserts(r, 1, {3});
         r.sourceChanges = {0, 1, 1, 0, 0};  // pages 2 and 3 change the source
       },
       "1C,2,0,3IS,4L,5",
       [](Planning& r) {
         EXPECT_TRUE(r.bFlagsChanged);
         EXPECT_EQ(r.sourceChanges, (std::vector<BYTE>{0, 1, 0, 0, 0})) << "the insert page's flag is cleared";
       }},
      {"inserts in mode 1: a source change puts a blank before the page ahead", 5,
       [](Planning& r) {
         // Page 2 changes the source but would fall on the back of page 1. A blank ahead of page 1
         // moves page 1 to the back, so page 2 opens the next sheet with page 3 behind it.
         Duplex(r);
         Inserts(r, 1, {4});
         r.sourceChanges = {0, 1, 0, 0, 0};
       },
       "0,1,2,3,4IS,5L,0"},
      {"front and back covers in mode 1: the back cover's page keeps its source", 3,
       [](Planning& r) {
         Duplex(r);
         Covers(r, kCoversBoth, kBi);
         r.sourceChanges = {0, 0, 1};
       },
       "0CF,1,2,3CL", [](Planning& r) { EXPECT_EQ(r.sourceChanges, (std::vector<BYTE>{0, 0, 0})); }},
  });
}

// Four entries make one booklet sheet: the two halves of its front, then the two of its back. Five
// pages are filled up to 8, so dwBookletKeep is 8. The outer sheet takes places 8, 1, 2, 7 and the
// inner one 6, 3, 4, 5; places above 5 print as 0.
TEST(PageOrderBookletTest, Imposition) {
  RunCases({
      {"5 pages, left binding, no covers, no subsets", 5, [](Planning& r) { Booklet(r, 0, 0, 0); }, "0,1,2,0,0L,3,4,5",
       [](Planning& r) { EXPECT_EQ(r.pd().dwBookletKeep, 8u); }},
      {"8 pages, right binding", 8, [](Planning& r) { Booklet(r, 1, 0, 0); }, "1,8,7,2,3L,6,5,4"},
      {"8 pages, left binding, covers front and back outside, single-sided", 8,
       [](Planning& r) {
         // The single-sided cover has only two entries, 8 and 1. Pages 2 to 7 are imposed
         // separately and filled up to 8 places, giving two inner sheets with two blanks.
         Booklet(r, 0, 0, 0);
         Covers(r, kCoversBoth, kFo | kBo);
       },
       "8C2,1F,0,2,3,0,7L,4,5,6"},
      {"40 pages in subsets of 3 sheets", 40, [](Planning& r) { Booklet(r, 0, 3, 2); },
       "12,1,2,11,10,3,4,9,8,5,6,7,"
       "24,13,14,23,22,15,16,21,20,17,18,19,"
       "36,25,26,35,34,27,28,33,32,29,30,31,"
       "40L,37,38,39",
       [](Planning& r) {
         // Three sheets hold 12 pages, so 40 pages make three full subsets and a last one of a
         // single sheet with pages 37 to 40. 40 is already a multiple of 4 and gets no filling.
         EXPECT_EQ(r.wBookletSheets, 3) << "the job's booklet sheets are the subset size";
         EXPECT_EQ(r.pd().dwBookletKeep, 40u);
       }},
      {"11 pages, covers too thick for subsets of 3: covers dropped", 11,
       [](Planning& r) {
         // Without its covers the booklet is one subset of 3 sheets, whose 12 places take the 11
         // pages and one blank. The caller learns of the dropped covers from the warning and the
         // cleared cover bit.
         Booklet(r, 0, 3, 2);
         Covers(r, kCoversBoth, kFo | kBo);
       },
       "0,1,2,11,10,3,4,9,8L,5,6,7",
       [](Planning& r) {
         EXPECT_TRUE(r.bWarning);
         EXPECT_EQ(r.pd().Cover.dwFlags & 1, 0u);
       }},
      {"all four cover faces printed, 3 pages: no inner sheet", 3,
       [](Planning& r) {
         Booklet(r, 0, 0, 0);
         Covers(r, kCoversBoth, kFo | kFi | kBo | kBi | kSecond);
       },
       "0C2L,1F,2,3"},
      {"binding 2 without covers: no page is laid out", 5, [](Planning& r) { Booklet(r, 2, 0, 0); }, "0,0,0,0,0L,0,0,0"},
      {"binding 3 with covers: laid out as right-edge binding", 8,
       [](Planning& r) {
         // Compare the left-bound case with the same covers: the sheets are the same, but the
         // halves of every side change places, so "8,1" becomes "1,8".
         Booklet(r, 3, 0, 0);
         Covers(r, kCoversBoth, kFo | kBo);
       },
       "1C2F,8,2,0,0,3,4L,7,6,5"},
      {"one page with only the back faces printed is an inner page", 1,
       [](Planning& r) {
         // The single page is not put on the back cover. All four places of the cover sheet stay
         // blank, and page 1 goes on the inner sheet.
         Booklet(r, 0, 0, 0);
         Covers(r, kCoversBoth, kBo | kBi | kSecond);
       },
       "0C2,0F,0,0,0L,1,0,0"},
      {"booklet maker, front outside only: the second face as the printer data decides", 8,
       [](Planning& r) {
         // The planner adds the second-face bit itself, so the cover takes four entries, 0, 1, 0,
         // 0. Pages 2 to 8 then fill seven of the eight inner places.
         Booklet(r, 0, 0, 0);
         r.ModelDword(210, 0x80);
         Covers(r, kCoversBoth, kFo);
       },
       "0C2,1F,0,0,0,2,3,8,7L,4,5,6",
       [](Planning& r) { EXPECT_EQ(r.pd().Cover.dwPrintSides, kFo | kSecond); }},
      {"booklet maker, front inside only in simplex: the second face is derived (none)", 4,
       [](Planning& r) {
         // The opposite of the case before: the setup sets the second-face bit and the planner
         // clears it.
         Booklet(r, 0, 0, 0);
         r.ModelDword(210, 0x80);
         Covers(r, kCoversBoth, kFi | kSecond);
       },
       // The cover's back side carries page 1, so it stays.
       "0C2,0F,1,0,0L,2,3,4", [](Planning& r) { EXPECT_EQ(r.pd().Cover.dwPrintSides, kFi); }},
      {"page swap exchanges the halves of every side", 5,
       [](Planning& r) {
         // The L mark moves with its half: "0L,3" becomes "3,0L".
         Booklet(r, 0, 0, 0);
         r.pd().Graphics.wFlags = 4;
       },
       "1,0,0,2,3,0L,5,4"},
      {"face-up output reverses the sheets", 5,
       [](Planning& r) {
         // The inner sheet now comes first and the outer one last, and L marks the sheet that ends
         // up last.
         Booklet(r, 0, 0, 0);
         r.pd().dwFlags = 1u << 12;
       },
       "0,3,4,5,0L,1,2,0"},
      {"booklet maker bin reverses the sides", 5,
       [](Planning& r) {
         // Here the single sides are reversed, not whole sheets: (0,1), (2,0), (0,3), (4,5) come
         // out as (4,5), (0,3), (2,0), (0,1).
         Booklet(r, 0, 0, 2);
         r.ModelDword(210, 0x80);
         const WORD id = 69;
         std::memcpy(r.bin.data() + 14, &id, 2);
       },
       "4,5,0,3,2L,0,0,1"},
      {"the booklet's sheet count goes into the staple setting", 5,
       [](Planning& r) {
         // Five pages need 2 sheets. The count goes in from bit 10 upward, so 0x201 becomes 0xA01
         // and the lower bits are kept.
         Booklet(r, 0, 0, 0);
         r.pd().Staple.wStaple = 0x200 | 0x01;
       },
       "0,1,2,0,0L,3,4,5", [](Planning& r) { EXPECT_EQ(r.pd().Staple.wStaple, 0x200 | 0x01 | (2 << 10)); }},
      {"or into the fold sheet-count word on a model with a fold count", 5,
       [](Planning& r) {
         // With the model word at 302 set, the 2 is put into the low part of wStapleCount, 0x1200
         // to 0x1202, and the staple word must stay as it was.
         Booklet(r, 0, 0, 0);
         r.pd().Staple.wStaple = 0x200;
         r.pd().wStapleCount = 0x1200;
         r.ModelWord(302, 1);
       },
       "0,1,2,0,0L,3,4,5",
       [](Planning& r) {
         EXPECT_EQ(r.pd().wStapleCount, 0x1202);
         EXPECT_EQ(r.pd().Staple.wStaple, 0x200);
       }},
  });
}

// Subset sizes, read from the first sheet of each subset.
TEST(PageOrderBookletTest, SubsetSizes) {
  {
    // 48 pages make 12 sheets, which is below the limit, so the outermost sheet pairs page 48 with
    // page 1.
    SCOPED_TRACE("12 sheets with a model limit of 15: one subset");
    Planning r(48);
    Booklet(r, 0, 0, 0);
    r.ModelWord(226, 15);
    r.Plan();
    EXPECT_EQ(r.order.substr(0, 10), "48,1,2,47,");
    EXPECT_EQ(r.wBookletSheets, 12);
  }
  {
    // Cutting at the limit of 5 would also leave a last subset of one sheet, so the tail alone
    // proves little. The size 4 and the first sheet "16,1,2,15" show the balancing: 4 sheets of 4
    // pages end the first subset at page 16.
    SCOPED_TRACE("21 sheets with a model limit of 5: balanced to 6 subsets of 4, the last of 1 sheet");
    Planning r(84);
    Booklet(r, 0, 0, 0);
    r.ModelWord(226, 5);
    r.Plan();
    EXPECT_EQ(r.wBookletSheets, 4);
    EXPECT_EQ(r.order.substr(0, 10), "16,1,2,15,");
    const std::string tail = r.order.substr(r.order.size() - 12);
    EXPECT_EQ(tail, "84L,81,82,83");
  }
}

// The rules differ in what carries the tab. Rule 1 puts a blank tab sheet before the page, and
// rule 2 prints the page itself on it. Rule 3 prints the page before on a tab and adds a blank
// one, with a filler whose place depends on odd or even position. Rule 4 puts both the page before
// and the page on tabs.
TEST(PageOrderChaptersTabsTest, ChaptersAndTabs) {
  RunCases({
      {"simplex, chapters at 3 and 5: marked, no blank", 5, [](Planning& r) { Chapters(r, {3, 5}); }, "1,2,3H,4,5HL"},
      {"2 pages per sheet, simplex, chapter at 4", 6,
       [](Planning& r) {
         // Page 4 would share a side with page 3, so a blank fills that side. The last side, with
         // page 6 alone, is not filled up.
         r.pd().Nup.wPagesPerSheet = 2;
         Chapters(r, {4});
       },
       "1,2,3,0,4H,5,6L"},
      {"duplex, chapter at 4 would fall on a back side", 5,
       [](Planning& r) {
         Duplex(r);
         Chapters(r, {4});
       },
       "1,2,3,0,4HL,5"},
      {"duplex, chapter at 3 is on a front side already", 4,
       [](Planning& r) {
         Duplex(r);
         Chapters(r, {3});
       },
       "1,2,3HL,4"},
      {"chapter pages 1 and beyond the document are refused", 5, [](Planning& r) { Chapters(r, {1, 9}); },
       "1,2,3,4,5L"},
      {"a chapter page named twice starts one chapter; later ones still start", 6,
       [](Planning& r) {
         r.pd().Nup.wPagesPerSheet = 2;
         Chapters(r, {2, 2, 5});
       },
       "1,0,2H,3,4,0,5H,6L"},
      {"2 pages per sheet in duplex: a chapter opens a new sheet", 6,
       [](Planning& r) {
         // A side holds two pages and a sheet four, so the whole back of the first sheet is filled
         // with two blanks before page 3.
         Duplex(r);
         r.pd().Nup.wPagesPerSheet = 2;
         Chapters(r, {3});
       },
       "1,2,0,0,3H,4,5L,6"},
      {"tab rule 1 at page 3, simplex", 3, [](Planning& r) { Tabs(r, {{1, 3, 1}}); }, "1,2,0T,3L",
       [](Planning& r) { EXPECT_EQ(r.dwSingle, 1u); }},
      {"tab rule 1 at page 3, duplex: the tab follows a whole sheet", 4,
       [](Planning& r) {
         Duplex(r);
         Tabs(r, {{1, 3, 1}});
       },
       "1,2,0T,3L,4"},
      {"tab rule 1 at page 2, duplex: page 1's sheet is closed", 4,
       [](Planning& r) {
         // The tab sheet has one entry and no back, so the pages after it start on a front side
         // again.
         Duplex(r);
         Tabs(r, {{1, 2, 1}});
       },
       "1,0,0ST,2,3,4L,0"},
      {"tab rule 1 at page 1", 2, [](Planning& r) { Tabs(r, {{1, 1, 1}}); }, "0T,1,2L"},
      {"tab rule 2 at page 1", 3, [](Planning& r) { Tabs(r, {{2, 1, 1}}); }, "1ST,2,3L"},
      {"tab rule 2 at page 3", 4, [](Planning& r) { Tabs(r, {{2, 3, 1}}); }, "1,2,3ST,4L"},
      {"the tab option byte makes every tab rule 2", 4,
       [](Planning& r) {
         // The record still says rule 1, but page 3 is printed on the tab sheet as under rule 2.
         Tabs(r, {{1, 3, 1}});
         r.pd().TabPrintSettings.bDocumentOnTab = 1;
       },
       "1,2,3ST,4L"},
      {"tab rule 3 at page 3 (page 2 at an even position)", 4, [](Planning& r) { Tabs(r, {{3, 3, 1}}); },
       "1,2T,0,0T,3,4L"},
      {"tab rule 3 at page 2 (page 1 at an odd position)", 4, [](Planning& r) { Tabs(r, {{3, 2, 1}}); },
       "1T,0T,2,0,3,4L"},
      {"tab rule 4 at page 2", 4, [](Planning& r) { Tabs(r, {{4, 2, 1}}); }, "1,2T,3T,4L"},
      {"a tab whose print byte is 0 changes nothing", 3, [](Planning& r) { Tabs(r, {{1, 3, 0}}); }, "1,2,3L"},
      {"a tab on the back cover's last page is skipped", 3,
       [](Planning& r) {
         // The inside-back print bit alone is enough for the skip; the cover flags stay 0 here.
         Tabs(r, {{1, 3, 1}});
         r.pd().Cover.dwPrintSides = kBi;
       },
       "1,2,3L"},
  });
}

// Empty pages that anchor an insert or tab sheet stay until the sheet is
// placed, then leave with their blank.
TEST(PageOrderEmptyPagesTest, KeptAsAnchorsAndRemovedAgain) {
  // An empty page that an insert, tab, chapter or printed cover depends on leaves the blank-page
  // list for the planning. Insert and tab pages are taken out once their sheet has its place;
  // chapter and cover pages stay in the order.
  RunCases({
      {"duplex, page 2 empty", 4, [](Planning& r) {
         Duplex(r);
         r.RemoveEmptyPages({2});
       },
       "1,3L,4"},
      {"every page empty: no table", 2,
       [](Planning& r) {
         Duplex(r);
         r.RemoveEmptyPages({1, 2});
       },
       ""},
      {"an empty insert page anchors its insert sheet", 4,
       [](Planning& r) {
         // Page 3 is gone, yet its insert sheet still stands between pages 2 and 4.
         Duplex(r);
         Inserts(r, 0, {3});
         r.RemoveEmptyPages({3});
       },
       "1,2,0IS,4L,0", [](Planning& r) { EXPECT_TRUE(r.blanksAfter.empty()) << "kept pages leave the blank-page list"; }},
      {"an empty tab page anchors its tab sheet", 4,
       [](Planning& r) {
         Duplex(r);
         Tabs(r, {{1, 3, 1}});
         r.RemoveEmptyPages({3});
       },
       "1,2,0T,4L,0"},
      {"an empty chapter page is kept", 4,
       [](Planning& r) {
         // Page 2 is left out and a blank takes the back of page 1, so the chapter still opens on
         // a front side. Only page 2 remains in the list.
         Duplex(r);
         Chapters(r, {3});
         r.RemoveEmptyPages({2, 3});
       },
       "1,0,3HL,4", [](Planning& r) { EXPECT_EQ(r.blanksAfter, (std::vector<DWORD>{2})); }},
      {"an empty first page printed on the front cover is kept", 3,
       [](Planning& r) {
         Duplex(r);
         Covers(r, kCoversFront, kFo);
         r.RemoveEmptyPages({1});
       },
       "1C,2L,3"},
      {"an empty first page of a blank cover is left out", 3,
       [](Planning& r) {
         // Nothing is printed on this cover, so page 1 has no tie to it and leaves. The blank
         // cover sheet stays.
         Duplex(r);
         Covers(r, kCoversFront, 0);
         r.RemoveEmptyPages({1});
       },
       "0CF,2L,3"},
  });
}

// Orders that rebuild the list number the pages kept by the main pass, and
// an anchor leaves without the page a reversal put after it.
TEST(PageOrderEmptyPagesTest, RebuiltOrdersKeepThePagesThatStayed) {
  RunCases({
      {"manual duplex with page 2 left out prints 1, 3 and 4", 4,
       [](Planning& r) {
         // Pages 1, 3 and 4 make the sheets 1/3 and 4. The back, page 3, is printed in the first
         // pass, and the fronts 1 and 4 in the second, where P marks the pass's first entry.
         r.pd().Duplex.wFlags = 1 | 2;
         r.RemoveEmptyPages({2});
       },
       "3,1PL,4"},
      {"an anchor at the end of a reversed side", 5,
       [](Planning& r) {
         r.pd().Nup.wPagesPerSheet = 2;
         r.pd().dwFlags = 1u << 3;
         Tabs(r, {{1, 4, 1}});
         r.RemoveEmptyPages({4});
       },
       // Sides (1, 2), (3, 4), (anchor blank, 5) reversed; the tab sheet
       // before page 4; page 4 leaves, page 1 after it stays.
       "0,5,3,0T,1,2L"},
  });
}

// Every combination of the order's settings ends with no page above the
// count and every page placed.
TEST(PageOrderSweepTest, EveryPagePlacedOnce) {
  // The lists multiply to 43,200 plans, so another value in any of them costs time. The booklet
  // words leave out binding 2, which without covers lays out no page and would fail the check for
  // placed pages.
  const WORD duplexes[] = {0, 1, 3};
  // 0x3C is the four face bits together: 4 + 8 + 0x10 + 0x20.
  const DWORD coverSets[][2] = {{0, 0}, {kCoversFront, kFo}, {kCoversBoth, kFi | kBo}, {kCoversBoth, 0x3C | kSecond}};
  const WORD nups[] = {1, 2, 4};
  const WORD booklets[] = {0, 1, 1 | (1 << 2) | (2 << 4) | (2 << 12), 1 | (1 << 14)};
  const DWORD flagSets[] = {0, 1u << 3, 1u << 12};
  for (DWORD pages : {1u, 2u, 3u, 7u, 16u})
    for (WORD duplex : duplexes)
      for (const auto& covers : coverSets)
        for (WORD insertMode = 0; insertMode <= 4; ++insertMode)
          for (WORD nup : nups)
            for (WORD booklet : booklets)
              for (DWORD flags : flagSets)
                for (int extras = 0; extras < 4; ++extras) {
                  Planning r(pages);
                  r.pd().dwFlags = flags;
                  r.pd().Duplex.wFlags = duplex;
                  Covers(r, covers[0], covers[1]);
                  // The fifth insert mode value stands for no insert sheets and must not reach the
                  // helper, whose table has four entries. Pages beyond a short document are listed
                  // on purpose and have to be refused.
                  if (insertMode < 4) Inserts(r, insertMode, {2, 3, 5});
                  r.pd().Nup.wPagesPerSheet = nup;
                  r.pd().Booklet.wFlags = booklet;
                  if (extras & 1) Chapters(r, {2, 4, 6});
                  // Covers each of the four tab rules once, on different pages.
                  if (extras & 2) Tabs(r, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 6, 1}});
                  r.Plan();
                  // Index 0 counts the blanks, so page numbers index directly.
                  std::vector<int> seen(pages + 1, 0);
                  size_t start = 0;
                  bool bAbove = false;
                  // The test for an empty order keeps stoul from throwing on an empty string.
                  // After the last entry start becomes size + 1, which ends the loop.
                  while (start <= r.order.size() && !r.order.empty()) {
                    // find returns npos at the last entry, and min brings that back to the
                    // string's length.
                    const size_t end = std::min(r.order.find(',', start), r.order.size());
                    const DWORD page = static_cast<DWORD>(std::stoul(r.order.substr(start, end - start)));
                    // A page above the count is only noted, since counting it would write past the
                    // end of seen.
                    if (page > pages)
                      bAbove = true;
                    else
                      ++seen[page];
                    start = end + 1;
                  }
                  const std::string what = "pages " + std::to_string(pages) + " duplex " + std::to_string(duplex) +
                                           " covers " + std::to_string(covers[0]) + "/" + std::to_string(covers[1]) +
                                           " inserts " + std::to_string(insertMode) + " nup " +
                                           std::to_string(nup) + " booklet " + std::to_string(booklet) +
                                           " flags " + std::to_string(flags) + " extras " + std::to_string(extras);
                  ASSERT_FALSE(bAbove) << what << ": " << r.order;
                  // The test asks for each page at least once and does not limit repeats. An empty
                  // order fails here as well, because nothing was counted.
                  for (DWORD p = 1; p <= pages; ++p) ASSERT_GE(seen[p], 1) << what << ": page " << p << " in " << r.order;
                }
}

TEST(PageOrderTabListTest, ReadsAtMost50RecordsFromTheOnlyMainFeatureSet) {
  std::vector<Tab> many;
  // 60 records for pages 2 to 61, more than the reader takes. Record 49 is therefore for page 51,
  // which shows below that the first 50 were kept in order.
  for (WORD i = 0; i < 60; ++i) many.push_back({1, static_cast<WORD>(i + 2), 1});
  CPrintJob job(nullptr, 2, nullptr);
  std::vector<LPVOID> handedOut;
  *job.GetFeatureSets()->Add(0) = new CTabBlockFeatureSet(TabBlock(many), &handedOut);
  const std::vector<PageOrderTab> tabs = CPageOrder::GetTabRecords(&job);
  // Has to be an ASSERT, because the lines after it index record 49.
  ASSERT_EQ(tabs.size(), kMaxTabRecords);
  EXPECT_EQ(tabs[49].wPage, 51);
  EXPECT_EQ(tabs[49].sType, 1);
  EXPECT_EQ(tabs[49].bPrint, 1);
  // The block must be fetched exactly once, and the next line depends on there being an entry to
  // look at.
  ASSERT_EQ(handedOut.size(), 1u);
  EXPECT_EQ(GlobalHandle(handedOut[0]), nullptr) << "the block is freed";

  CPrintJob none(nullptr, 2, nullptr);
  const std::vector<PageOrderTab> zero = CPageOrder::GetTabRecords(&none);
  ASSERT_EQ(zero.size(), 1u) << "one all-zero record when there are none";
  EXPECT_EQ(zero[0].bPrint, 0);
  // A null job is accepted too and also yields a single record, so callers do not get an empty
  // list.
  EXPECT_EQ(CPageOrder::GetTabRecords(nullptr).size(), 1u);
}

}  // namespace
