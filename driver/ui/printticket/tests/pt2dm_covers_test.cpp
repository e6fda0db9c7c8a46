// The cover, insert, interleaving, separation and N-up layout readers, and
// the page lists of inserts and chapter pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pt2dm_page_lists.h"
#include "pt2dm_rig.h"

using namespace ptrig;

namespace {

// Each test plants known bits in the driver's DEVMODE, loads a small ticket holding one feature or
// parameter, runs one reader on it and compares the field left behind. The starting bits matter as
// much as the ticket, because most checks are about which old bits are cleared and which are kept.
// Build() comes before the first use of Main() or Dm(), and a test that calls Reset() builds
// again. The page-list tests further down need no ticket for the parser itself, so they call it
// directly; the reader tests after them then cover storing and clearing the parsed pages.
class CoversTest : public ReaderRig {};

// One row of a cover table: the two cover fields are set to the "Before" values, the option is
// read, and both fields must then equal flags and sides in full, so a row also fails on a stray
// bit.
struct CoverCase {
  const char* option;
  DWORD flagsBefore, sidesBefore;
  DWORD flags, sides;
};

// In dwFlags 0x4 marks the back cover, 0x2 a front cover without a back one, 0x1 a cover at all
// and 0x8 a printed one. Choosing a back cover therefore drops 0x2: BlankCover turns 0x2 into 0x5.
// NoCover on 0x7 leaves 0x3 since the front cover remains, but on 0x5 nothing remains and 0x1 goes
// too. Sides use 0x20 for front and 0x10 for back, and the front cover's 0x0C is kept. An unknown
// option or a foreign namespace acts like NoCover and still returns S_OK.
TEST_F(CoversTest, BackCoverOptions) {
  const CoverCase cases[] = {
      {"psk:BlankCover", 0x2, 0x30, 0x5, 0x00},  {"psk:PrintFront", 0x2, 0x10, 0xD, 0x20},
      {"psk:PrintBack", 0x0, 0x20, 0xD, 0x10},   {"psk:PrintBoth", 0x0, 0x00, 0xD, 0x30},
      {"psk:NoCover", 0x7, 0x3C, 0x3, 0x0C},     {"psk:NoCover", 0x5, 0x30, 0x0, 0x00},
      {"ns0000:PrintBoth", 0x5, 0x30, 0x0, 0x00}, {"psk:Other", 0xD, 0x30, 0x8, 0x00},
  };
  ASSERT_NO_FATAL_FAILURE(Build());
  for (const CoverCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.option << " " << c.flagsBefore);
    Main()->Cover.dwFlags = c.flagsBefore;
    Main()->Cover.dwPrintSides = c.sidesBefore;
    ASSERT_EQ(LoadRun(&IZvPT2DM::ReadBackCover, "psk:JobPrimaryCoverBack",
                      Feature("psk:JobPrimaryCoverBack", c.option)),
              S_OK);
    EXPECT_EQ(Main()->Cover.dwFlags, c.flags);
    EXPECT_EQ(Main()->Cover.dwPrintSides, c.sides);
  }
}

// The front reader gives way to a back cover that is already set: BlankCover yields 0x3 from 0x0
// but 0x5 from 0x4, without 0x2. NoCover on 0x7 leaves 0x5 for the back cover, while 0x3 falls to
// 0x0. The sides are 0x04 for front and 0x08 for back, and printing the back also sets 0x40, hence
// 0x48 and 0x4C. The back cover's 0x30 is not touched.
TEST_F(CoversTest, FrontCoverOptions) {
  const CoverCase cases[] = {
      {"psk:BlankCover", 0x0, 0x0C, 0x3, 0x00},  {"psk:BlankCover", 0x4, 0x00, 0x5, 0x00},
      {"psk:PrintFront", 0x0, 0x08, 0xB, 0x04},  {"psk:PrintBack", 0x0, 0x04, 0xB, 0x48},
      {"psk:PrintBoth", 0x4, 0x00, 0xD, 0x4C},   {"psk:NoCover", 0x7, 0x0C, 0x5, 0x00},
      {"psk:NoCover", 0x3, 0x0C, 0x0, 0x00},     {"ns0000:BlankCover", 0x3, 0x30, 0x0, 0x30},
  };
  ASSERT_NO_FATAL_FAILURE(Build());
  for (const CoverCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.option << " " << c.flagsBefore);
    Main()->Cover.dwFlags = c.flagsBefore;
    Main()->Cover.dwPrintSides = c.sidesBefore;
    ASSERT_EQ(LoadRun(&IZvPT2DM::ReadFrontCover, "psk:DocumentCoverFront",
                      Feature("psk:DocumentCoverFront", c.option)),
              S_OK);
    EXPECT_EQ(Main()->Cover.dwFlags, c.flags);
    EXPECT_EQ(Main()->Cover.dwPrintSides, c.sides);
  }
}

// The two readers share dwFlags and dwPrintSides, so the result must not depend on which runs
// first. Front first gives 0x3, then the printed back cover drops 0x2 and adds 0x4 and 0x8, giving
// 0xD. Back first gives 0xD at once, and the blank front cover must then neither add 0x2 nor take
// away the 0x8 that belongs to the back.
TEST_F(CoversTest, FrontAndBackCoverInEitherOrder) {
  for (bool frontFirst : {true, false}) {
    SCOPED_TRACE(frontFirst);
    Reset();
    ASSERT_NO_FATAL_FAILURE(Build());
    Main()->Cover.dwFlags = 0;
    Main()->Cover.dwPrintSides = 0;
    Load(Ticket(Feature("psk:JobPrimaryCoverFront", "psk:BlankCover") +
                Feature("psk:JobPrimaryCoverBack", "psk:PrintBack")));
    if (frontFirst) {
      Run(&IZvPT2DM::ReadFrontCover, "psk:JobPrimaryCoverFront");
      EXPECT_EQ(Main()->Cover.dwFlags, 0x3u);
    }
    Run(&IZvPT2DM::ReadBackCover, "psk:JobPrimaryCoverBack");
    if (!frontFirst) Run(&IZvPT2DM::ReadFrontCover, "psk:JobPrimaryCoverFront");
    EXPECT_EQ(Main()->Cover.dwFlags, 0xDu);
    EXPECT_EQ(Main()->Cover.dwPrintSides, 0x10u);
  }
}

// Bit 0 switches the insert on, 0x2 prints its front and 0x4 its back. The insert options rewrite
// all three bits, so BlankPageInsert turns 0x6 into 0x1, while switching off clears bit 0 alone
// and 0x7 becomes 0x6. A name from the wrong namespace counts as off. Printing the back also sets
// the lowest bit of the media word, which the other options leave clear.
TEST_F(CoversTest, PageInsertOptions) {
  const struct {
    const char* option;
    DWORD before, after;
    WORD mediaAfter;  // from 0xFFF0
  } cases[] = {
      {"ns0000:BlankPageInsert", 0x6, 0x1, 0xFFF0}, {"ns0000:PrintFront", 0x4, 0x3, 0xFFF0},
      {"ns0000:PrintBack", 0x2, 0x5, 0xFFF1},       {"ns0000:PrintBoth", 0x0, 0x7, 0xFFF1},
      {"ns0000:NoPageInsert", 0x7, 0x6, 0xFFF0},    {"psk:PrintBoth", 0x5, 0x4, 0xFFF0},
  };
  ASSERT_NO_FATAL_FAILURE(Build());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    Main()->Insert.dwFlags = c.before;
    Main()->Insert.wMediaType = 0xFFF0;
    ASSERT_EQ(LoadRun(&IZvPT2DM::ReadPageInsert, "ns0000:JobPageInsert", Feature("ns0000:JobPageInsert", c.option)),
              S_OK);
    EXPECT_EQ(Main()->Insert.dwFlags, c.after);
    EXPECT_EQ(Main()->Insert.wMediaType, c.mediaAfter);
  }
  // Without an option nothing changes.
  Main()->Insert.dwFlags = 0x5;
  LoadRun(&IZvPT2DM::ReadPageInsert, "ns0000:JobPageInsert", "<psf:Feature name='ns0000:JobPageInsert'/>");
  EXPECT_EQ(Main()->Insert.dwFlags, 0x5u);
}

// Three readers with the same signature share one table. The first two treat an unknown name as
// off and clear bit 0 only, so 0x3 becomes 0x2. Separation differs: 0x40 and 0x400 exclude each
// other, Off clears both, and an unknown name such as psk:Off leaves 0x440 as it was. The extra
// 0x1 in the Offset row shows that unrelated bits survive.
TEST_F(CoversTest, ChapterInterleavingAndSeparationOptions) {
  ASSERT_NO_FATAL_FAILURE(Build());
  const struct {
    const char* feature;
    HRESULT (IZvPT2DM::*reader)(ZvPTXMLHandler*, IXMLDOMElement*, DEVMODEW*);
    // Byte position of the tested 32-bit field from the start of Main(). A change to the layout of
    // that structure has to be followed here, as the compiler cannot check these numbers.
    size_t offset;
    const char* option;
    DWORD before, after;
  } cases[] = {
      {"ns0000:JobChapterPageInsert", &IZvPT2DM::ReadChapterPageInsert, 2704, "ns0000:PrintFront", 0x2, 0x3},
      {"ns0000:JobChapterPageInsert", &IZvPT2DM::ReadChapterPageInsert, 2704, "ns0000:NoChapterPageInsert", 0x3, 0x2},
      {"ns0000:JobChapterPageInsert", &IZvPT2DM::ReadChapterPageInsert, 2704, "psk:PrintFront", 0x3, 0x2},
      {"ns0000:JobTransparencyInterleaving", &IZvPT2DM::ReadTransparencyInterleaving, 148,
       "ns0000:BlankInterleaving", 0x6, 0x5},
      {"ns0000:JobTransparencyInterleaving", &IZvPT2DM::ReadTransparencyInterleaving, 148, "ns0000:PrintBacking",
       0x4, 0x7},
      {"ns0000:JobTransparencyInterleaving", &IZvPT2DM::ReadTransparencyInterleaving, 148,
       "ns0000:NoInterleaving", 0x3, 0x2},
      {"ns0000:JobTransparencyInterleaving", &IZvPT2DM::ReadTransparencyInterleaving, 148, "psk:PrintBacking", 0x3,
       0x2},
      {"ns0000:JobSeparation", &IZvPT2DM::ReadSeparation, 16, "ns0000:Offset", 0x40 | 0x1, 0x400 | 0x1},
      {"ns0000:JobSeparation", &IZvPT2DM::ReadSeparation, 16, "ns0000:Rotate", 0x400, 0x40},
      {"ns0000:JobSeparation", &IZvPT2DM::ReadSeparation, 16, "ns0000:Off", 0x440, 0x0},
      {"ns0000:JobSeparation", &IZvPT2DM::ReadSeparation, 16, "psk:Off", 0x440, 0x440},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.feature << " " << c.option);
    // Copied bytewise because the field is reached by offset and need not be aligned for a DWORD.
    std::memcpy(reinterpret_cast<BYTE*>(Main()) + c.offset, &c.before, 4);
    ASSERT_EQ(LoadRun(c.reader, c.feature, Feature(c.feature, c.option)), S_OK);
    DWORD after = 0;
    std::memcpy(&after, reinterpret_cast<BYTE*>(Main()) + c.offset, 4);
    EXPECT_EQ(after, c.after);
  }
}

// ---- Page lists -----------------------------------------------------------------------

struct ListCase {
  // An input row for the parser: chapter picks the list kind, raised asks for the higher lower
  // bound, and pages is compared only when result is 0, the value for success.
  const char* text;
  bool chapter, raised;
  int result;
  std::vector<int32_t> pages;
};

// Pages start at 2, or at 3 when raised, and end at 65535 for inserts and 999 for chapters. Tabs
// and line breaks separate like commas, and empty items are skipped, but a text without a single
// page fails. A reversed range is stored ascending, and a repeated page keeps its first place:
// "9,3,9,3-4" gives 9, 3, 4. Numbers are cut to nine characters for inserts and eleven for
// chapters before they are converted, so leading zeros can push the last digit out.
TEST(PageListTest, ParsesItemsRangesAndBounds) {
  const ListCase cases[] = {
      {"3,5-7,12", false, false, 0, {3, 5, 6, 7, 12}},
      {"7-5,6,9", false, false, 0, {5, 6, 7, 9}},
      {"5,,6", false, false, 0, {5, 6}},
      {"5\t6\n7", false, false, 0, {5, 6, 7}},
      {"9,3,9,3-4", false, false, 0, {9, 3, 4}},
      {"-3", false, false, 1, {}},
      {"2-3-4", false, false, 1, {}},
      {"1", false, false, 1, {}},
      {"70000", false, false, 1, {}},
      {"65535", false, false, 0, {65535}},
      {"1000", true, false, 1, {}},
      {"999", true, false, 0, {999}},
      {"", false, false, 1, {}},
      {",,", false, false, 1, {}},
      {"x", false, false, 1, {}},
      {"2", false, true, 1, {}},
      {"2", true, true, 1, {}},
      {"3", true, true, 0, {3}},
      {"0000000005", false, false, 1, {}},   // cut to nine characters: 0
      {"000000005", false, false, 0, {5}},
      {"000000000005", true, false, 1, {}},  // twelve characters
      {"00000000005", true, false, 0, {5}},
      {"99999999999", true, false, 1, {}},   // far beyond the bound, no overflow
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "'" << c.text << "' chapter " << c.chapter << " raised " << c.raised);
    // Sized for the longer chapter list, so one buffer serves both kinds.
    int32_t pages[pt2dm::kChapterPages];
    std::u16string text;
    for (const char* p = c.text; *p; ++p) text += static_cast<char16_t>(*p);
    const auto kind = c.chapter ? pt2dm::PageList::Chapter : pt2dm::PageList::Insert;
    EXPECT_EQ(pt2dm::ParsePageList(kind, text, c.raised, pages), c.result);
    if (c.result == 0) {
      for (size_t i = 0; i < c.pages.size(); ++i) EXPECT_EQ(pages[i], c.pages[i]) << i;
      // A zero ends the list. No row here fills its list, so this slot exists for each of them.
      EXPECT_EQ(pages[c.pages.size()], 0);
    }
  }
}

// An insert list holds 50 pages and a chapter list 100. "2-51" is exactly 50 pages and "2-52" one
// too many; for chapters the same step lies between "2-101" and "2-102".
TEST(PageListTest, RangesMustFitTheRoomLeft) {
  int32_t pages[pt2dm::kChapterPages];
  EXPECT_EQ(pt2dm::ParsePageList(pt2dm::PageList::Insert, u"2-51", false, pages), 0);
  EXPECT_EQ(pages[49], 51);
  EXPECT_EQ(pt2dm::ParsePageList(pt2dm::PageList::Insert, u"2-52", false, pages), 1);
  EXPECT_EQ(pt2dm::ParsePageList(pt2dm::PageList::Chapter, u"2-101", false, pages), 0);
  EXPECT_EQ(pages[99], 101);
  EXPECT_EQ(pt2dm::ParsePageList(pt2dm::PageList::Chapter, u"2-102", false, pages), 1);
  // A full list takes no further page; a page already in it is no new one.
  EXPECT_EQ(pt2dm::ParsePageList(pt2dm::PageList::Insert, u"2-51,51", false, pages), 0);
  EXPECT_EQ(pt2dm::ParsePageList(pt2dm::PageList::Insert, u"2-51,52", false, pages), 1);
  EXPECT_EQ(pages[0], 0);  // a failed list keeps no page
  EXPECT_EQ(pages[49], 0);
  // 51 items fail, 50 fit.
  std::u16string fifty, fiftyOne;
  // Fifty times page 2 stores just one page, so the failure of the longer text comes from the
  // limit on items and not from a full list.
  for (int i = 2; i < 52; ++i) fifty += (i > 2 ? u"," : u"") + std::u16string(u"2");
  fiftyOne = fifty + u",2";
  EXPECT_EQ(pt2dm::ParsePageList(pt2dm::PageList::Insert, fifty, false, pages), 0);
  EXPECT_EQ(pt2dm::ParsePageList(pt2dm::PageList::Insert, fiftyOne, false, pages), 1);
  EXPECT_EQ(pt2dm::CheckPage(pt2dm::PageList::Insert, 1, false), 1);
  // CheckPage tells the two lower bounds apart: 1 for a page that is never allowed, 2 for page 2
  // refused only because of the raised bound. ParsePageList returns 1 for both.
  EXPECT_EQ(pt2dm::CheckPage(pt2dm::PageList::Insert, 2, true), 2);
  EXPECT_EQ(pt2dm::CheckPage(pt2dm::PageList::Chapter, 999, true), 0);
}

TEST_F(CoversTest, PageListReadersStoreOrClearTheirFields) {
  ASSERT_NO_FATAL_FAILURE(Build());
  // Filled with 77 so that an entry the reader fails to write or clear shows up.
  for (size_t i = 0; i < 50; ++i) Main()->wInsertPages[i] = 77;
  EXPECT_EQ(LoadRun(&IZvPT2DM::ReadPageInsertPages, "ns0000:JobPageInsertPageDescription",
                    Param("ns0000:JobPageInsertPageDescription", "3,5-7")),
            S_OK);
  const WORD expected[] = {3, 5, 6, 7, 0};
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(Main()->wInsertPages[i], expected[i]);
  EXPECT_EQ(Main()->wInsertPages[49], 0);
  // A failing list clears the whole field.
  EXPECT_EQ(LoadRun(&IZvPT2DM::ReadPageInsertPages, "ns0000:JobPageInsertPageDescription",
                    Param("ns0000:JobPageInsertPageDescription", "1")),
            S_FALSE);
  EXPECT_EQ(Main()->wInsertPages[0], 0);
  // A front cover printed on both sides raises the lower bound.
  Main()->Cover.dwPrintSides = 0xC;
  for (size_t i = 0; i < 100; ++i) Main()->ChapterInsert.wPages[i] = 77;
  Main()->bBatchCopy = 0x5A;
  EXPECT_EQ(LoadRun(&IZvPT2DM::ReadChapterPages, "ns0000:JobChapterPageInsertPageDescription",
                    Param("ns0000:JobChapterPageInsertPageDescription", "2,4")),
            S_FALSE);
  EXPECT_EQ(Main()->ChapterInsert.wPages[0], 0);
  EXPECT_EQ(Main()->ChapterInsert.wPages[99], 0);
  // 3 to 102 is exactly 100 pages, so the field is full and has no closing zero. One more word
  // written would run past the array, which the check of bBatchCopy below would catch.
  EXPECT_EQ(LoadRun(&IZvPT2DM::ReadChapterPages, "ns0000:JobChapterPageInsertPageDescription",
                    Param("ns0000:JobChapterPageInsertPageDescription", "3-102")),
            S_OK);
  EXPECT_EQ(Main()->ChapterInsert.wPages[99], 102);
  // The neighbour of the chapter list is untouched.
  EXPECT_EQ(Main()->bBatchCopy, 0x5A);
}

TEST_F(CoversTest, PageListTextIsCutToTheReadersBuffer) {
  ASSERT_NO_FATAL_FAILURE(Build());
  // 257 characters: the cut text (255) ends in "34".
  const std::string text = "2" + std::string(252, ',') + "3456";
  ASSERT_EQ(LoadRun(&IZvPT2DM::ReadPageInsertPages, "ns0000:JobPageInsertPageDescription",
                    Param("ns0000:JobPageInsertPageDescription", text)),
            S_OK);
  EXPECT_EQ(Main()->wInsertPages[0], 2);
  EXPECT_EQ(Main()->wInsertPages[1], 34);
  EXPECT_EQ(Main()->wInsertPages[2], 0);
}

// ---- N-up order and border -----------------------------------------------------------

TEST_F(CoversTest, PresentationDirection) {
  // With four pages each of the eight directions has its own order, 4 to 11. With two pages only
  // two orders exist per orientation, 0 and 1 in portrait (1) and 2 and 3 in landscape (2), so
  // several directions share one: TopLeft gives 1 in portrait but 3 in landscape. That is why the
  // page count and dmOrientation must be set before the reader runs.
  const struct {
    WORD pages;
    SHORT orientation;
    const char* option;
    WORD order;  // from 12
  } cases[] = {
      {4, 1, "psk:RightBottom", 8}, {4, 1, "psk:BottomRight", 4}, {4, 1, "psk:LeftBottom", 10},
      {4, 1, "psk:BottomLeft", 5},  {4, 1, "psk:RightTop", 9},    {4, 1, "psk:TopRight", 6},
      {4, 1, "psk:LeftTop", 11},    {4, 2, "psk:TopLeft", 7},     {4, 1, "psk:Other", 12},
      {4, 1, "ns0000:Auto", 12},    {2, 1, "psk:TopLeft", 1},     {2, 2, "psk:TopLeft", 3},
      {2, 1, "psk:RightBottom", 0}, {2, 1, "psk:BottomRight", 0}, {2, 1, "psk:RightTop", 0},
      {2, 1, "psk:TopRight", 0},    {2, 2, "psk:RightBottom", 2}, {2, 2, "psk:BottomRight", 2},
      {2, 2, "psk:LeftBottom", 2},  {2, 2, "psk:BottomLeft", 2},  {2, 2, "psk:RightTop", 3},
      {2, 1, "ns0000:Auto", 12},
  };
  ASSERT_NO_FATAL_FAILURE(Build());
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pages << " " << c.orientation << " " << c.option);
    Main()->Nup.wPagesPerSheet = c.pages;
    Main()->Nup.wOrder = 12;
    Dm()->dmOrientation = c.orientation;
    ASSERT_EQ(LoadRun(&IZvPT2DM::ReadPresentationDirection, "psk:PresentationDirection",
                      Feature("psk:PresentationDirection", c.option)),
              S_OK);
    EXPECT_EQ(Main()->Nup.wOrder, c.order);
  }
  // Private names other than Auto and other namespaces change nothing.
  Main()->Nup.wOrder = 5;
  // Starts from 5, so that neither an order written for TopLeft nor a fall back to 12 could pass
  // unnoticed.
  LoadRun(&IZvPT2DM::ReadPresentationDirection, "psk:PresentationDirection",
          Feature("psk:PresentationDirection", "ns0000:TopLeft"));
  EXPECT_EQ(Main()->Nup.wOrder, 5);
}

// Bit 0 is the border line and 0x8 stands for the neighbouring flags, which must survive. The
// namespaces differ by option, Line being private and None public; swapped prefixes leave the
// flags as they are instead of switching the line off.
TEST_F(CoversTest, BorderStyle) {
  ASSERT_NO_FATAL_FAILURE(Build());
  const struct {
    const char* option;
    DWORD before, after;
  } cases[] = {{"ns0000:Line", 0x8, 0x9}, {"psk:None", 0x9, 0x8}, {"psk:Line", 0x8, 0x8}, {"ns0000:None", 0x9, 0x9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    Main()->Nup.dwFlags = c.before;
    ASSERT_EQ(LoadRun(&IZvPT2DM::ReadBorderStyle, "ns0000:BorderStyle", Feature("ns0000:BorderStyle", c.option)),
              S_OK);
    EXPECT_EQ(Main()->Nup.dwFlags, c.after);
  }
}

}  // namespace
