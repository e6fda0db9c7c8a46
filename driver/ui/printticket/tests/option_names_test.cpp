/*
 * Checks the functions that turn driver codes for paper, media, source and output bin into indexes
 * of the pt name tables, and the two that give the N-up grid. In the table tests a code goes in,
 * an index comes back, and the word at that index is read through U8 and compared with the
 * expected one, so a row fails when either the mapping or the table has shifted. Extra results
 * come back through out parameters, preset in most tests to a value that no row expects. Where the
 * answer depends on the printer model, Header builds the model words for the call. The tests share
 * no changing state and can run in any order.
 */
#include "option_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/strings.h"

namespace {

// An empty table slot becomes the text "<null>", so a wrong index shows up as a readable mismatch
// instead of building a string from a null pointer.
std::string U8(const char16_t* s) { return s ? zv::Utf16ToUtf8(s) : "<null>"; }

// Model header words with a device class and model family.
ModelHeaderWords Header(DWORD deviceClass, DWORD family, DWORD h210 = 0) {
  ModelHeaderWords h(nullptr);
  h.bHeader = true;
  // The class starts at bit 5 and the low four bits of the family at bit 9, so a class must stay
  // below 16 or it would run into the family. Class 1 with family 7 gives 32 + 3584 = 3616.
  h.h194 = (deviceClass << 5) | ((family & 0xF) << 9);
  // Four bits cannot hold a family above 15, so bit 30 of h198 is set and w250 carries the full
  // number. Family 46 leaves 14 in h194, the same as family 14 does; only these two words tell
  // them apart.
  if (family > 15) {
    h.h198 = 1u << 30;
    h.w250 = static_cast<WORD>(family);
  }
  h.h210 = h210;
  return h;
}

// One expected row: the code passed in, the word it must lead to, and whether the private flag
// must come back as 1.
struct Word {
  int code;
  const char* word;
  bool priv;
};

TEST(OptionNames, TablesHoldTheirWordsOnce) {
  EXPECT_EQ(U8(pt::kMediaSizeNames[0]), "NorthAmericaMonarchEnvelope");
  EXPECT_EQ(U8(pt::kMediaSizeNames[61]), "CustomPaper");
  EXPECT_EQ(U8(pt::kMediaTypeNames[27]), "Unknown");
  EXPECT_EQ(U8(pt::kInputBinNames[26]), "Inserter2");
  // Table positions are not driver codes. Slots 5, 8 and 34 hold these words, while the OutputBins
  // test expects other words for the codes 5, 8 and 34.
  EXPECT_EQ(U8(pt::kOutputBinNames[5]), "DestVMB");
  EXPECT_EQ(U8(pt::kOutputBinNames[8]), "DestSorterStacker");
  EXPECT_EQ(U8(pt::kOutputBinNames[34]), "DestBookletFolder");
  EXPECT_EQ(U8(pt::kOutputBinNames[69]), "DestReverseBookletFolder");
  // Compares texts, not pointers. Empty slots are skipped; a repeated word raises the count but
  // not the set, so three words with one repeat give 3 against 2 and the check fails.
  auto distinct = [](const char16_t* const* t, size_t n) {
    std::set<std::u16string> seen;
    size_t words = 0;
    for (size_t i = 0; i < n; ++i)
      if (t[i]) {
        seen.insert(t[i]);
        ++words;
      }
    return seen.size() == words;
  };
  EXPECT_TRUE(distinct(pt::kMediaSizeNames, pt::kMediaSizeNameCount));
  EXPECT_TRUE(distinct(pt::kMediaTypeNames, pt::kMediaTypeNameCount));
  EXPECT_TRUE(distinct(pt::kInputBinNames, pt::kInputBinNameCount));
  EXPECT_TRUE(distinct(pt::kOutputBinNames, pt::kOutputBinNameCount));
}

TEST(OptionNames, PaperSizes) {
  // Code 256 must give CustomMediaSize, which is a different entry from the CustomPaper word in
  // slot 61.
  const Word rows[] = {
      {1, "NorthAmericaLetter", false}, {3, "NorthAmericaTabloid", false}, {4, "Ledger", true},
      {5, "NorthAmericaLegal", false}, {6, "NorthAmericaStatement", false}, {7, "NorthAmericaExecutive", false},
      {8, "ISOA3", false}, {9, "ISOA4", false}, {11, "ISOA5", false}, {12, "JISB4", false}, {13, "JISB5", false},
      {14, "OtherMetricFolio", false}, {19, "NorthAmericaNumber9Envelope", false},
      {20, "NorthAmericaNumber10Envelope", false}, {27, "ISODLEnvelope", false}, {28, "ISOC5Envelope", false},
      {30, "ISOC4Envelope", false}, {31, "JapanYou2Envelope", false}, {37, "NorthAmericaMonarchEnvelope", false},
      {38, "NorthAmericaPersonalEnvelope", false}, {43, "JapanHagakiPostcard", false}, {71, "KAKUGATA2", true},
      {73, "NAGAGATA3", true}, {74, "NAGAGATA4", true}, {75, "NorthAmericaLetterRotated", false},
      {77, "ISOA4Rotated", false}, {80, "JISB5Rotated", false}, {82, "JapanDoubleHagakiPostcard", false},
      {91, "JapanYou4Envelope", false}, {106, "PRC16KRotated", false}, {256, "CustomMediaSize", false},
      {257, "ISOA6", false}, {258, "JISB6", false}, {259, "ISOB5Envelope", false}, {260, "Envelope6", true},
      {266, "StockForm", true}, {267, "JapanHagakiEnvelope", false}, {268, "JapanOufukuHagakiEnvelope", false},
      {279, "JapanYoukei2Envelope", false}, {280, "JapanYoukei4Envelope", false}, {281, "Oficio2", true},
      {283, "A3Wide", true}, {284, "LedgerWide", true}, {285, "LedgerFull", true}, {286, "PRC8K", true},
      {287, "PRC16K", false}, {288, "Oficio1a", true}, {289, "Oficio1b", true}, {290, "Oficio1c", true},
      {291, "Oficio2Custom", true}, {292, "Foolscap", true}, {293, "A0", true}, {294, "A1", true}, {295, "A2", true},
      {296, "B1", true}, {297, "B2", true}, {298, "B3", true}, {299, "ISOSRA3", false},
      {300, "JapanChoukei3Envelope", false}, {301, "JapanYoLong3Envelope", false}, {540, "YOUNAGA3", true},
  };
  for (const Word& r : rows) {
    // A known code must give the same word under both languages, one whose fallback is Letter and
    // one whose fallback is A4; the language counts only for unknown codes.
    for (LANGID lang : {1033, 1031}) {
      // 7 is neither 0 nor 1, so a call that leaves the flag unwritten fails the check below.
      int priv = 7;
      int i = PaperSizeToMediaSizeIndex(r.code, &priv, lang);
      EXPECT_EQ(U8(pt::kMediaSizeNames[i]), r.word) << r.code;
      EXPECT_EQ(priv, r.priv ? 1 : 0) << r.code;
    }
  }
  // Fallbacks by language; CustomPaper is never chosen.
  const std::pair<LANGID, const char*> fallbacks[] = {
      {1033, "NorthAmericaLetter"}, {3084, "NorthAmericaLetter"}, {4105, "NorthAmericaLetter"},
      {1031, "ISOA4"},              {2057, "ISOA4"},              {1041, "ISOA4"}};
  for (const auto& [lang, word] : fallbacks) {
    int priv = 7;
    // Code 500 is in no row above, so the language alone decides: 1033, 3084 and 4105 (US English
    // and the two Canadian languages) give Letter, the others A4. A fallback is a public word,
    // hence flag 0.
    EXPECT_EQ(U8(pt::kMediaSizeNames[PaperSizeToMediaSizeIndex(500, &priv, lang)]), word) << lang;
    EXPECT_EQ(priv, 0);
  }
  // 61 is the slot of CustomPaper, as the first test pins it. The sweep takes in negative codes
  // and passes null for the flag, which the function has to accept.
  for (int code = -5; code < 1000; ++code) EXPECT_NE(PaperSizeToMediaSizeIndex(code, nullptr, 1033), 61) << code;
}

TEST(OptionNames, MediaTypes) {
  const Word rows[] = {
      {1, "Plain", false},      {2, "Transparency", false}, {257, "Bond", false},         {258, "Recycled", true},
      {259, "Vellum", true},    {260, "Rough", true},       {261, "Letterhead", true},    {262, "Color", true},
      {263, "PrePunched", true}, {264, "EnvelopePlain", false}, {265, "CardStock", false}, {266, "Custom1", true},
      {267, "Custom2", true},   {268, "Custom3", true},     {269, "Custom4", true},       {270, "Custom5", true},
      {271, "Custom6", true},   {272, "Custom7", true},     {273, "Custom8", true},       {276, "Label", false},
      {277, "PrePrinted", true}, {284, "AutoSelect", false}, {285, "Unknown", true},      {286, "Coated", true},
      {287, "SecondSide", true}, {288, "Thick", true},      {289, "FinePaper", true},     {290, "Unspecified", true},
  };
  // With h210 at 0, bit 27 is clear, so the rows show that code 290 gives Unspecified without that
  // bit; the bit matters only for unknown codes.
  const ModelHeaderWords plain = Header(1, 1);
  for (const Word& r : rows) {
    int priv = 7;
    EXPECT_EQ(U8(pt::kMediaTypeNames[MediaTypeToMediaTypeIndex(r.code, &priv, plain, 0)]), r.word) << r.code;
    EXPECT_EQ(priv, r.priv ? 1 : 0) << r.code;
  }
  // Unknown codes: Unspecified (private) only with +210 bit 27 and one of the PDL classes.
  const ModelHeaderWords bit27 = Header(1, 1, 1u << 27);
  for (int pdl = 0; pdl < 16; ++pdl) {
    // Classes 5, 6, 8, 9, 10, 12, 14 and 15 are left over and must fall back to AutoSelect even
    // though bit 27 is set.
    const bool listed = pdl <= 4 || pdl == 7 || pdl == 11 || pdl == 13;
    int priv = 7;
    int i = MediaTypeToMediaTypeIndex(999, &priv, bit27, static_cast<BYTE>(pdl));
    EXPECT_EQ(U8(pt::kMediaTypeNames[i]), listed ? "Unspecified" : "AutoSelect") << pdl;
    EXPECT_EQ(priv, listed ? 1 : 0) << pdl;
    // The flag is not reset before this call. For a listed class it still holds 1 from the call
    // above, so the 0 expected below proves that the fallback writes it.
    EXPECT_EQ(U8(pt::kMediaTypeNames[MediaTypeToMediaTypeIndex(999, &priv, plain, static_cast<BYTE>(pdl))]),
              "AutoSelect");
    EXPECT_EQ(priv, 0);
  }
}

TEST(OptionNames, PaperSources) {
  // Several codes may share a word, as 2 and 269 do for Cassette3. The low numbers also run
  // crosswise: 2 is Cassette3 and 3 is Cassette2. Code 261 is missing here because it depends on
  // the model.
  const Word rows[] = {
      {1, "Cassette", false},  {14, "Cassette", false}, {4, "Manual", false},  {7, "AutoSelect", false},
      {15, "AutoSelect", false}, {2, "Cassette3", true}, {269, "Cassette3", true}, {3, "Cassette2", true},
      {268, "Cassette2", true}, {5, "Envelope", true},  {11, "LargeCapacityTray", true}, {257, "Cassette4", true},
      {270, "Cassette4", true}, {258, "Cassette5", true}, {271, "Cassette5", true}, {259, "Cassette6", true},
      {262, "BulkFeeder", true}, {263, "LargeCapacityFeeder", true}, {264, "LargeCapacity1", true},
      {265, "LargeCapacity2", true}, {266, "LargeCapacity3", true}, {272, "Cassette7", true},
      {273, "LargeCapacity3_Lw513", true}, {274, "LargeCapacity4", true}, {275, "LargeCapacity6", true},
      {276, "LargeCapacity7", true}, {279, "Inserter1", true}, {280, "Inserter2", true},
      {260, "AutoSelect", false}, {267, "AutoSelect", false}, {999, "AutoSelect", false},
  };
  const ModelHeaderWords h = Header(2, 7);
  for (const Word& r : rows) {
    int priv = 7;
    EXPECT_EQ(U8(pt::kInputBinNames[PaperSourceToInputBinIndex(r.code, &priv, 0, h)]), r.word) << r.code;
    EXPECT_EQ(priv, r.priv ? 1 : 0) << r.code;
  }
  // Code 261: a fifth cassette on the listed models, a side deck elsewhere.
  const std::vector<std::pair<DWORD, DWORD>> cassette5 = {
      {1, 46}, {2, 39}, {2, 42}, {2, 43}, {2, 44}, {2, 53}, {2, 54}, {2, 55}, {2, 56}, {2, 92}, {2, 93}, {2, 94},
      {2, 95}, {3, 34}, {3, 51}, {3, 52}, {3, 58}, {3, 59}, {3, 61}, {3, 62}, {3, 63}, {3, 64}, {3, 65}};
  // Class and family must match as a pair: family 46 means Cassette5 in class 1 but SideDeck in
  // class 2. The sweep also covers families such as 14, which shares its low four bits with 46 and
  // must still give SideDeck.
  for (DWORD c = 0; c < 5; ++c) {
    for (DWORD f = 0; f < 100; ++f) {
      bool listed = false;
      for (const auto& m : cassette5) listed = listed || (m.first == c && m.second == f);
      int priv = 0;
      int i = PaperSourceToInputBinIndex(261, &priv, 0, Header(c, f));
      EXPECT_EQ(U8(pt::kInputBinNames[i]), listed ? "Cassette5" : "SideDeck") << c << " " << f;
      // Both words are private, so the flag is 1 whichever way the model decides.
      EXPECT_EQ(priv, 1);
    }
  }
}

TEST(OptionNames, OutputBins) {
  // Expected result for one output bin code: its word and the kind, 0 to 4 in these rows, that
  // comes back beside it.
  struct Bin {
    int code;
    const char* word;
    int kind;
  };
  const Bin rows[] = {
      {0, "DestPrinterDefault", 0}, {1, "DestTopTray", 0}, {2, "DestSideTray", 0}, {3, "DestRearTray", 0},
      {4, "DestFinisher", 1}, {6, "DestDocumentFinisher", 1}, {7, "DestFaceDownTracker", 4},
      {9, "DestOffsetStacker", 4}, {10, "DestBulkStacker", 4}, {16, "DestMainTray", 1}, {17, "DestSubTray", 1},
      {18, "DestMailbox", 2}, {19, "DestBulkTray", 0}, {20, "DestInnerTray", 0}, {21, "DestJobSeparator", 1},
      {22, "DestSideTrayFD", 0}, {23, "DestBulkTrayFU", 4}, {24, "DestBookletStitcher2FU", 1},
      {25, "DestBookletStitcher2FD", 1}, {26, "DestMailboxFU", 2}, {27, "DestMailboxFD", 2},
      {28, "DestMainMultiFinisherFU", 1}, {29, "DestMainMultiFinisherFD", 1}, {30, "DestSubMultiFinisherFU", 1},
      {31, "DestSubMultiFinisherFD", 1}, {32, "DestSimpleFinisherFU", 1}, {33, "DestSimpleFinisherFD", 1},
      {34, "DestFoldingTrayTamrel", 1}, {35, "DestMultiTray1FU", 1}, {36, "DestMultiTray2FU", 1},
      {37, "DestMultiTray3FU", 1}, {38, "DestMultiTray4FU", 1}, {39, "DestMultiTray5FU", 1},
      {40, "DestMultiTray1FD", 1}, {41, "DestMultiTray2FD", 1}, {42, "DestMultiTray3FD", 1},
      {43, "DestMultiTray4FD", 1}, {44, "DestMultiTray5FD", 1}, {45, "DestSideTray2FU", 0},
      {46, "DestSideTray2FD", 0}, {47, "DestBulkTrayRk27", 3}, {48, "DestSubMultiFInisherFU2", 1},
      {49, "DestMultiTray1FU2", 1}, {50, "DestMultiTray2FU2", 1}, {51, "DestMultiTray3FU2", 1},
      {52, "DestMultiTray4FU2", 1}, {53, "DestMultiTray5FU2", 1}, {54, "DestMultiTray1FD2", 1},
      {55, "DestMultiTray2FD2", 1}, {56, "DestMultiTray3FD2", 1}, {57, "DestMultiTray4FD2", 1},
      {58, "DestMultiTray5FD2", 1}, {59, "DestMainMultiFinisherFD2", 1}, {60, "DestSimpleFinisherFD2", 1},
      {61, "DestMailbox2FU", 2}, {62, "DestMailbox2FD", 2}, {63, "DestFinisherQn48FD", 1},
      {64, "DestMultiTray1FD3", 1}, {65, "DestMultiTray2FD3", 1}, {66, "DestMultiTray3FD3", 1},
      {67, "DestMultiTray4FD3", 1}, {68, "DestMultiTray5FD3", 1}, {69, "DestFoldingTray", 1},
      {70, "DestSubTray2FU", 1}, {71, "DestSubTray2FD", 1}, {72, "DestSubTrayFD", 1},
      {73, "DestJobSeparator2FD", 0}, {74, "DestFinisherTopFD", 1}, {75, "DestUpperLeftFD", 0},
      {5, "DestPrinterDefault", 0}, {8, "DestPrinterDefault", 0}, {11, "DestPrinterDefault", 0},
      {15, "DestPrinterDefault", 0}, {76, "DestPrinterDefault", 0}, {-1, "DestPrinterDefault", 0},
  };
  for (const Bin& r : rows) {
    // 9 is no kind in the rows, and priv starts at 0 because 1 is expected for every code, the
    // DestPrinterDefault fallback included.
    int kind = 9, priv = 0;
    EXPECT_EQ(U8(pt::kOutputBinNames[OutputBinToOutputBinIndex(r.code, &kind, &priv, pt::kNoMailbox)]), r.word)
        << r.code;
    EXPECT_EQ(kind, r.kind) << r.code;
    EXPECT_EQ(priv, 1);
  }
  // The mailbox rule.
  struct Mailbox {
    int code, number;
    const char* word;
  };
  // For codes 61 and 62 a mailbox number from 1 to 6 selects a word whose suffix is one higher: 62
  // with 3 gives DestMailbox2FD4. With 0, 7 or kNoMailbox the plain word stays, and codes 18 and
  // 27 ignore the number.
  const Mailbox boxes[] = {{62, 3, "DestMailbox2FD4"}, {62, 7, "DestMailbox2FD"}, {62, 0, "DestMailbox2FD"},
                           {62, 1, "DestMailbox2FD2"}, {62, 6, "DestMailbox2FD7"}, {61, 1, "DestMailbox2FU2"},
                           {61, 6, "DestMailbox2FU7"}, {61, pt::kNoMailbox, "DestMailbox2FU"},
                           {18, 3, "DestMailbox"}, {27, 3, "DestMailboxFD"}};
  for (const Mailbox& b : boxes)
    EXPECT_EQ(U8(pt::kOutputBinNames[OutputBinToOutputBinIndex(b.code, nullptr, nullptr, b.number)]), b.word)
        << b.code << " " << b.number;
}

TEST(OptionNames, NupGrid) {
  struct Row {
    WORD pages;
    int colsP, rowsP, colsL, rowsL;
  };
  // Landscape swaps the portrait columns and rows: 6 pages are 3 by 2 in portrait and 2 by 3 in
  // landscape. Square counts stay as they are, and a count without a grid, such as 3 or 0, gives 1
  // by 1.
  const Row rows[] = {{2, 2, 1, 1, 2}, {4, 2, 2, 2, 2},   {6, 3, 2, 2, 3},   {8, 4, 2, 2, 4}, {9, 3, 3, 3, 3},
                      {12, 4, 3, 3, 4}, {16, 4, 4, 4, 4}, {25, 5, 5, 5, 5}, {1, 1, 1, 1, 1}, {3, 1, 1, 1, 1},
                      {0, 1, 1, 1, 1}};
  DEVMODEW dm;
  // dmFields stays 0 throughout, so the grid has to follow dmOrientation without its field flag
  // being set.
  std::memset(&dm, 0, sizeof dm);
  // The buffer backs pMain and must outlive it; its zero fill leaves the page count as the only
  // private field that differs from 0.
  std::vector<BYTE> main(sizeof(PDMAIN), 0);
  PDMAIN* pMain = reinterpret_cast<PDMAIN*>(main.data());
  for (const Row& r : rows) {
    pMain->Nup.wPagesPerSheet = r.pages;
    dm.dmOrientation = 1;
    EXPECT_EQ(NupColumnCount(&dm, pMain), r.colsP) << r.pages;
    EXPECT_EQ(NupRowCount(&dm, pMain), r.rowsP) << r.pages;
    dm.dmOrientation = 2;
    EXPECT_EQ(NupColumnCount(&dm, pMain), r.colsL) << r.pages;
    EXPECT_EQ(NupRowCount(&dm, pMain), r.rowsL) << r.pages;
  }
  // Either pointer may be null; the count is then 1, a single page per sheet.
  EXPECT_EQ(NupColumnCount(nullptr, pMain), 1);
  EXPECT_EQ(NupRowCount(&dm, nullptr), 1);
}

}  // namespace
