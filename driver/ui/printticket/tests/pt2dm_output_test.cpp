// The output-bin and staple readers.
#include <gtest/gtest.h>

#include <string>

#include "pt2dm_rig.h"

using namespace ptrig;

namespace {

// Checks how the output-bin and staple readers turn ticket options into DEVMODE fields. A test
// adds units, bins and an entry code to the rig's model, which must happen before the converter is
// built, then presets a pdMain field, runs a reader on one Feature and compares the field. The bin
// field holds an index into the model's bin list, while names and values in the ticket lead to bin
// ids; the entry code's mask decides which indexes may be chosen. The staple tests extend the bin
// fixture because the staple reader may first apply an output bin or a binding found elsewhere in
// the ticket.
class OutputTest : public ReaderRig {
 protected:
  // Loads a fresh document on every call and builds the converter if the test has not done so; the
  // result is the reader's own status. inOption lands inside the psf:Option, where BinValue and
  // BinType belong.
  HRESULT Bin(const std::string& option, const std::string& inOption = "") {
    return LoadRun(&IZvPT2DM::ReadOutputBin, "psk:JobOutputBin", Feature("psk:JobOutputBin", option, inOption));
  }
  // A model whose bins are all enabled by the current entry code.
  void StapleModel() {
    // A bin refers to its unit by index and 0 stands for no unit, so index 0 has to be filled
    // before a unit that a bin can name.
    AddUnit();        // unit 0: none
    AddUnit(1, 1);    // unit 1: staples, with the two-staple positions
    AddBin(0);        // 0 the printer's default, no unit
    AddBin(4, 1);     // 1 the finisher
    AddBin(18, 0, 0, 1);  // 2 a mailbox
    // The mask has one bit per bin index: 0x7 sets bits 0 to 2 for the three bins above. A fourth
    // bin would need 0x8 as well.
    AddEntry(0, 0, 0x7);
  }
};

// Names are stored without the prefix, which the test adds. Several names may share an id, and
// spelling counts to the letter: DestSubMultiFInisherFU2 gives 48, DestSubMultiFinisherFU2 gives
// 0.
struct NameBin {
  const char* name;
  WORD id;
};
// The private option names of the output bins and their ids.
const NameBin kBinNames[] = {
    {"DestPrinterDefault", 0},      {"DestTopTray", 1},           {"DestSideTray", 2},
    {"DestSideTrayFD", 22},         {"DestRearTray", 3},          {"DestMailbox", 18},
    {"DestBulkTray", 19},           {"DestBulkTrayRk27", 47},     {"DestBulkTrayFU", 23},
    {"DestDocumentFinisher", 6},    {"DestFaceDownTracker", 7},   {"DestOffsetStacker", 9},
    {"DestBulkStacker", 10},        {"DestBookletStitcher2FU", 24}, {"DestFinisherQn48FD", 63},
    {"DestBookletStitcher2FD", 25}, {"DestMainTray", 16},         {"DestSubTray", 17},
    {"DestSubTrayFD", 72},          {"DestSubTray2FU", 70},       {"DestSubTray2FD", 71},
    {"DestFinisher", 4},            {"DestMailboxFD", 27},        {"DestMailboxFU", 26},
    {"DestInnerTray", 20},          {"DestJobSeparator", 21},     {"DestSideTray2FU", 45},
    {"DestSideTray2FD", 46},        {"DestSimpleFinisherFU", 32}, {"DestSimpleFinisherFD", 33},
    {"DestMainMultiFinisherFU", 28}, {"DestMainMultiFinisherFD", 29}, {"DestSubMultiFinisherFU", 30},
    {"DestSubMultiFinisherFD", 31}, {"DestMultiTray1FU", 35},     {"DestMultiTray2FU", 36},
    {"DestMultiTray3FU", 37},       {"DestMultiTray4FU", 38},     {"DestMultiTray5FU", 39},
    {"DestMultiTray1FD", 40},       {"DestMultiTray2FD", 41},     {"DestMultiTray3FD", 42},
    {"DestMultiTray4FD", 43},       {"DestMultiTray5FD", 44},     {"DestMainMultiFinisherFD2", 59},
    {"DestSimpleFinisherFD2", 60},  {"DestSubMultiFInisherFU2", 48}, {"DestMultiTray1FU2", 49},
    {"DestMultiTray2FU2", 50},      {"DestMultiTray3FU2", 51},    {"DestMultiTray4FU2", 52},
    {"DestMultiTray5FU2", 53},      {"DestMultiTray1FD2", 54},    {"DestMultiTray2FD2", 55},
    {"DestMultiTray3FD2", 56},      {"DestMultiTray4FD2", 57},    {"DestMultiTray5FD2", 58},
    {"DestMultiTray1FD3", 64},      {"DestMultiTray2FD3", 65},    {"DestMultiTray3FD3", 66},
    {"DestMultiTray4FD3", 67},      {"DestMultiTray5FD3", 68},    {"DestMailbox2FD", 62},
    {"DestMailbox2FD2", 62},        {"DestMailbox2FD7", 62},      {"DestMailbox2FU", 61},
    {"DestMailbox2FU3", 61},        {"DestMailbox2FU7", 61},      {"DestFoldingTrayTamrel", 34},
    {"DestFoldingTray", 69},        {"DestJobSeparator2FD", 73},  {"DestFinisherTopFD", 74},
    {"DestUpperLeftFD", 75},        {"DestSubMultiFinisherFU2", 0}, {"Other", 0},
};

// The wanted bin sits at index 1 behind an unrelated one, so the expected result is 1 whatever the
// id. For DestRearTray the model holds the ids 99 and 3, and the field goes from 7 to 1.
TEST_F(OutputTest, PrivateBinNamesSelectTheirBins) {
  for (const NameBin& c : kBinNames) {
    SCOPED_TRACE(c.name);
    Reset();
    AddBin(99);  // never chosen
    AddBin(c.id);
    AddEntry(0, 0, 0x3);
    // Main() goes through the converter, so the build has to come before the preset below; leaving
    // it to the load inside Bin would be too late.
    ASSERT_NO_FATAL_FAILURE(Build());
    // 7 is no index in this two-bin model, so an untouched field cannot pass for a match.
    Main()->wOutputBin = 7;
    Bin(std::string("ns0000:") + c.name);
    EXPECT_EQ(Main()->wOutputBin, 1);
  }
}

// The last digit less one becomes the tray number, and a name without that digit gives 0:
// DestMailbox2FD4 turns 0xAFFF into 0xA003. The number fills the low twelve bits and the top four
// must survive.
TEST_F(OutputTest, MailboxNamesSetTheTrayNumber) {
  const struct {
    const char* name;
    WORD number;
  } cases[] = {{"DestMailbox2FD", 0}, {"DestMailbox2FD4", 3}, {"DestMailbox2FU7", 6}, {"DestMailbox2FU2", 1}};
  AddBin(62);
  AddBin(61);
  AddEntry(0, 0, 0x3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!built) {
      ASSERT_NO_FATAL_FAILURE(Build());
    }
    // All twelve low bits start set, so merely ORing the number in would fail the check.
    Main()->wMailbox = 0xA000 | 0x0FFF;
    ASSERT_EQ(Bin(std::string("ns0000:") + c.name), S_OK);
    EXPECT_EQ(Main()->wMailbox, 0xA000 | c.number);
    // Character 13 is the letter after "DestMailbox2F": D leads to id 62 at index 0, U to id 61 at
    // index 1.
    EXPECT_EQ(Main()->wOutputBin, c.name[13] == 'D' ? 0 : 1);
  }
}

TEST_F(OutputTest, BinValueSelectsByIdInAnyNamespace) {
  AddBin(1);
  AddBin(7);
  AddEntry(0, 0, 0x3);
  // The option name is not a private bin name; the value 7 is compared with the bin ids, and the
  // index of the match, 1, is stored.
  ASSERT_EQ(Bin("psk:Stacker", Scored("psk:BinValue", "7")), S_OK);
  EXPECT_EQ(Main()->wOutputBin, 1);
  // A number outside the id is not read.
  Main()->wOutputBin = 0;
  Bin("psk:Stacker", Scored("psk:BinValue", "1e20"));
  EXPECT_EQ(Main()->wOutputBin, 0);
}

// Both bins with id 7 are masked out, so neither may be taken, nor may the enabled bin at index 0
// serve as a substitute. The field keeps its 5.
TEST_F(OutputTest, BinExcludedByTheEntryCodeIsNotChosen) {
  AddBin(1);
  AddBin(7);
  AddBin(7);
  AddEntry(0, 0, 0x1);  // only the first bin
  ASSERT_NO_FATAL_FAILURE(Build());
  Main()->wOutputBin = 5;
  Bin("ns0000:DestFaceDownTracker");
  EXPECT_EQ(Main()->wOutputBin, 5);
}

TEST_F(OutputTest, BinTypesSelectByKind) {
  // 0 plain, 1 finisher, 2 sorter, 3 mailbox, 4 a second finisher (excluded).
  AddBin(1);
  AddBin(2, 1);
  AddBin(3, 0, 1);
  AddBin(4, 0, 0, 2);
  AddBin(5, 1);
  // 0xF sets bits 0 to 3 and leaves out the finisher at index 4, so both spellings of the type,
  // with and without the psk prefix, must give the finisher at index 1.
  AddEntry(0, 0, 0xF);
  const struct {
    const char* type;
    WORD index;
    HRESULT hr;
  } cases[] = {{"psk:None", 0, S_OK},   {"psk:Finisher", 1, S_OK}, {"psk:Sorter", 2, S_OK},
               {"psk:MailBox", 3, S_OK}, {"psk:Stacker", 9, S_OK}, {"Finisher", 1, S_OK}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    if (!built) {
      ASSERT_NO_FATAL_FAILURE(Build());
    }
    // 9 lies outside the five bins. psk:Stacker fits none of them, and the check shows that the
    // field then stays as it was although the status is still S_OK.
    Main()->wOutputBin = 9;
    EXPECT_EQ(Bin("psk:AnyBin", Scored("psk:BinType", c.type, "xsd:QName")), c.hr);
    EXPECT_EQ(Main()->wOutputBin, c.index);
  }
  // Without a bin type: bin id 0, which no bin has here; the status of the
  // missing property.
  Main()->wOutputBin = 9;
  EXPECT_EQ(Bin("psk:AnyBin"), S_FALSE);
  EXPECT_EQ(Main()->wOutputBin, 9);
}

// An empty bin list is a case of its own: the field is set to 0 and the status is S_FALSE, whereas
// a failed match in a model with bins leaves the field alone.
TEST_F(OutputTest, ModelWithoutBinsTakesTheFirstIndex) {
  ASSERT_NO_FATAL_FAILURE(Build());
  Main()->wOutputBin = 3;
  EXPECT_EQ(Bin("ns0000:DestTopTray"), S_FALSE);
  EXPECT_EQ(Main()->wOutputBin, 0);
}

// ---- Staple -----------------------------------------------------------------------

class StapleTest : public OutputTest {
 protected:
  // The text in more follows the staple Feature as further top-level elements, which is how a test
  // offers the reader an output bin to find.
  HRESULT Staple(const std::string& option, const std::string& more = "") {
    return LoadRun(&IZvPT2DM::ReadStaple, "psk:JobStapleAllDocuments",
                   Feature("psk:JobStapleAllDocuments", option) + more);
  }
  // The low byte of the staple word is the position code; bits 8 and 9 above it are the on bits,
  // and these tests expect either both or neither.
  BYTE Position() { return static_cast<BYTE>(Main()->Staple.wStaple & 0xFF); }
  WORD OnBits() { return Main()->Staple.wStaple & 0x300; }
};

// The psk form of SaddleStitch staples, while the private form ends switched off like psk:None and
// keeps the position. The dual options all give 3 because this model lacks the header settings
// that the finer positions need.
TEST_F(StapleTest, OptionsSetStaplingAndPosition) {
  StapleModel();
  const struct {
    const char* option;
    WORD on;
    BYTE position;  // from 9
  } cases[] = {
      {"psk:None", 0, 9},           {"psk:SaddleStitch", 0x300, 1}, {"psk:StapleTopLeft", 0x300, 9},
      {"psk:StapleDualLeft", 0x300, 3}, {"psk:StapleDualBottom", 0x300, 3}, {"ns0000:StapleDual", 0x300, 3},
      {"ns0000:SaddleStitch", 0, 9}, {"psk:Other", 0, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    if (!built) {
      ASSERT_NO_FATAL_FAILURE(Build());
    }
    // The word starts as 0xFF09. psk:SaddleStitch must give 0xFF01, psk:None 0xFC09 and
    // psk:StapleDualLeft 0xFF03.
    Main()->Staple.wStaple = 0xFC00 | 0x300 | 9;
    ASSERT_EQ(Staple(c.option), S_OK);
    EXPECT_EQ(OnBits(), c.on);
    EXPECT_EQ(Position(), c.position);
    EXPECT_EQ(Main()->Staple.wStaple & 0xFC00, 0xFC00);  // the older count kept
  }
}

// Top left keeps a position the DEVMODE holds; without one (0, or a code
// no staple word names) it staples at 2, which the writer names top left.
TEST_F(StapleTest, TopLeftWithoutAPositionStaplesAtTwo) {
  StapleModel();
  const struct {
    WORD before;
    BYTE position;
  } cases[] = {{0, 2}, {0x0C, 2}, {0xFF, 2}, {4, 4}, {9, 9}, {1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    if (!built) {
      ASSERT_NO_FATAL_FAILURE(Build());
    }
    // The on bits start clear, so they must come from the reader: 4 ends as 0x304 and 0x0C as
    // 0x302.
    Main()->Staple.wStaple = c.before;
    ASSERT_EQ(Staple("psk:StapleTopLeft"), S_OK);
    EXPECT_EQ(OnBits(), 0x300);
    EXPECT_EQ(Position(), c.position);
  }
}

TEST_F(StapleTest, NoStapleFinisherNeverStaples) {
  AddUnit();
  AddUnit(0);  // a unit that cannot staple
  AddBin(0);
  AddBin(4, 1);
  AddEntry(0, 0, 0x3);
  for (const char* option : {"psk:SaddleStitch", "psk:StapleTopLeft", "psk:StapleDualLeft", "ns0000:StapleDual"}) {
    SCOPED_TRACE(option);
    if (!built) {
      ASSERT_NO_FATAL_FAILURE(Build());
    }
    // Stapling starts on, so the reader has to switch it off and not just skip the option: 0x305
    // becomes 0x005, with the position untouched.
    Main()->Staple.wStaple = 0x300 | 5;
    ASSERT_EQ(Staple(option), S_OK);
    EXPECT_EQ(OnBits(), 0);
    EXPECT_EQ(Position(), 5);
  }
}

// Left, right and top have codes of their own, 5, 6 and 7, if the header bit is set, the unit type
// is 3 or 5 and the unit's staple count is not 0. The last three cases break one condition at a
// time and fall back to 3, which bottom gives even when all of them hold.
TEST_F(StapleTest, TwoStaplePositionsNeedTheFinisherAndTheModel) {
  const struct {
    const char* what;
    bool h202bit23;
    WORD unitType;
    BYTE stapleCount;
    const char* option;
    BYTE position;
  } cases[] = {
      {"left", true, 3, 1, "psk:StapleDualLeft", 5},      {"right", true, 5, 1, "psk:StapleDualRight", 6},
      {"top", true, 3, 1, "psk:StapleDualTop", 7},        {"bottom", true, 3, 1, "psk:StapleDualBottom", 3},
      {"no header bit", false, 3, 1, "psk:StapleDualLeft", 3}, {"unit type 4", true, 4, 1, "psk:StapleDualLeft", 3},
      {"no count", true, 3, 0, "psk:StapleDualLeft", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    if (c.h202bit23) HeadBit(202, 23);
    Head<WORD>(184, c.unitType);
    AddUnit();
    AddUnit(1, c.stapleCount);
    AddBin(0);
    AddBin(4, 1);
    AddEntry(0, 0, 0x3);
    // The ticket's output bin is the finisher.
    ASSERT_EQ(Staple(c.option, Feature("psk:PageOutputBin", "ns0000:DestFinisher")), S_OK);
    EXPECT_EQ(Main()->wOutputBin, 1);
    EXPECT_EQ(Position(), c.position);
  }
}

// The page bin must win over the document bin although both follow the staple Feature. Index 1 is
// the finisher named by the page; the document's mailbox would give 2.
TEST_F(StapleTest, StapleDualLeftAppliesTheOutputBinFirst) {
  StapleModel();
  // The staple Feature before any output bin; a document bin after it.
  Load(Ticket(Feature("psk:JobStapleAllDocuments", "psk:StapleDualLeft") +
              Feature("psk:PageOutputBin", "ns0000:DestFinisher") +
              Feature("psk:DocumentOutputBin", "ns0000:DestMailbox")));
  ASSERT_EQ(Run(&IZvPT2DM::ReadStaple, "psk:JobStapleAllDocuments"), S_OK);
  EXPECT_EQ(Main()->wOutputBin, 1);
  EXPECT_TRUE(conv->IsNameRead(false, pt::Ns::Keywords, u"PageOutputBin"));
  EXPECT_EQ(conv->ScopeByte(IZvPT2DM::kScopeOutputBin), 4);
  // The dispatcher then ignores the page bin (read) and the wider document bin.
  EXPECT_EQ(conv->ApplyFeature(&xml, Top("psk:PageOutputBin").Get(), Dm()), S_OK);
  EXPECT_EQ(conv->ApplyFeature(&xml, Top("psk:DocumentOutputBin").Get(), Dm()), S_OK);
  EXPECT_EQ(Main()->wOutputBin, 1);
}

// The reverse of the previous test: with the job's mailbox applied first, the staple reader must
// not fetch the page's finisher, so the index stays 2. Running the staple reader before the
// dispatcher call would let the page bin in.
TEST_F(StapleTest, AnOutputBinAlreadyAppliedIsKept) {
  StapleModel();
  Load(Ticket(Feature("psk:JobOutputBin", "ns0000:DestMailbox") +
              Feature("psk:JobStapleAllDocuments", "psk:StapleDualLeft") +
              Feature("psk:PageOutputBin", "ns0000:DestFinisher")));
  ASSERT_EQ(conv->ApplyFeature(&xml, Top("psk:JobOutputBin").Get(), Dm()), S_OK);
  EXPECT_EQ(Main()->wOutputBin, 2);
  ASSERT_EQ(Run(&IZvPT2DM::ReadStaple, "psk:JobStapleAllDocuments"), S_OK);
  EXPECT_EQ(Main()->wOutputBin, 2);
}

TEST_F(StapleTest, CornerStaplesReadTheBindingFirst) {
  StapleModel();
  HeadBit(210, 17);  // the model takes a feeding edge
  ASSERT_NO_FATAL_FAILURE(Build());
  Load(Ticket(Feature("psk:JobStapleAllDocuments", "psk:StapleBottomLeft") +
              Feature("psk:JobBindAllDocuments", "psk:Booklet") +
              Feature("psk:DocumentBinding", "psk:None", "",
                      Feature("ns0000:JobBindAllDocumentsFeedingEdge", "psk:BindRight")) +
              Param("ns0000:JobBindAllDocumentsBaseOrientation", "Portrait")));
  ASSERT_EQ(Run(&IZvPT2DM::ReadStaple, "psk:JobStapleAllDocuments"), S_OK);
  // The document binding was read (feeding edge 1, portrait) and the family closed.
  EXPECT_EQ(Main()->wFeedingEdge & 0xFFF, 0x700 | 1);
  // The job's psk:Booklet left no booklet bits, so the narrower document binding was read in its
  // place.
  EXPECT_EQ(Main()->Booklet.wFlags & 0x3, 0);
  EXPECT_EQ(conv->ScopeByte(IZvPT2DM::kScopeBinding), IZvPT2DM::kScopeClosed);
}

// The edge word packs the letters used in the notes below: L in the low bits, 0x200 for a valid
// edge, B from 0x400, F at 0x1000 and G from 0x4000. So 0x0A03 is 0x800 + 0x200 + 3, which reads
// as L 3, B 2. The position depends on edge, option and earlier position together: edge 0x0601
// with option 31 takes 9 to 2, but with option 13 it leaves 7 at 7.
TEST_F(StapleTest, CornerPositionsByFeedingEdgeAndFinisherKind) {
  struct Case {
    const char* option;
    WORD edge;        // +902
    WORD option1;     // installed option code, 0 none
    // Matters in the bottom-right rows with edge 0x0601 and option 31: answer 1 gives position 4,
    // answer 0 gives 2.
    int capability;   // the model capability answer
    BYTE before, position;
  } const cases[] = {
      // Without a valid feeding edge.
      {"psk:StapleTopRight", 0x0001, 0, 0, 9, 4},
      {"psk:StapleBottomRight", 0x0001, 0, 0, 9, 4},
      {"psk:StapleBottomLeft", 0x0001, 0, 0, 9, 2},
      {"psk:StapleTopLeft", 0x0201, 0, 0, 9, 9},
      // Top right: no corner case.
      {"psk:StapleTopRight", 0x0200, 31, 0, 8, 2},
      {"psk:StapleTopRight", 0x0200, 0, 0, 8, 4},
      {"psk:StapleTopRight", 0x0200, 31, 0, 9, 4},
      // Top right: corner cases (L 1, B 1), (L 3, B 2), (L 4, F 1, B 1), (L 4, G 3, B 2).
      {"psk:StapleTopRight", 0x0601, 31, 0, 9, 2},
      {"psk:StapleTopRight", 0x0A03, 21, 0, 9, 2},
      {"psk:StapleTopRight", 0x1604, 13, 0, 4, 2},
      {"psk:StapleTopRight", 0xCA04, 13, 0, 9, 4},
      {"psk:StapleTopRight", 0x0601, 13, 0, 7, 7},
      // Bottom right.
      {"psk:StapleBottomRight", 0x0200, 31, 0, 9, 4},
      {"psk:StapleBottomRight", 0x0601, 13, 0, 9, 4},
      {"psk:StapleBottomRight", 0x0601, 31, 1, 9, 4},
      {"psk:StapleBottomRight", 0x0601, 31, 0, 9, 2},
      // Bottom left: corner cases (L 0, B 1), (L 2, B 2), (L 4, F 0, B 1), (L 4, G 2, B 2).
      {"psk:StapleBottomLeft", 0x0201, 0, 0, 9, 2},
      {"psk:StapleBottomLeft", 0x0600, 13, 0, 9, 4},
      {"psk:StapleBottomLeft", 0x0A02, 31, 0, 9, 2},
      {"psk:StapleBottomLeft", 0x0604, 21, 1, 9, 4},
      {"psk:StapleBottomLeft", 0x8A04, 21, 0, 9, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.option << " edge " << std::hex << c.edge << std::dec << " option "
                                    << c.option1);
    Reset();
    HeadBit(210, 17);
    StapleModel();
    // Option code 0 adds no record at all. The setup record is cleared by Reset, so an installed
    // option does not carry over into the next case.
    if (c.option1) {
      AddOption(c.option1);
      pd.setup.dwInstalledOptions = 1;
    }
    pd.capability = c.capability;
    ASSERT_NO_FATAL_FAILURE(Build());
    // Edge and position go in after the build, because pdMain is reached through the converter.
    Main()->wFeedingEdge = c.edge;
    Main()->Staple.wStaple = c.before;
    // The binding family is closed: the feeding edge stays as given.
    conv->SetScopeByte(IZvPT2DM::kScopeBinding, IZvPT2DM::kScopeClosed);
    ASSERT_EQ(Staple(c.option), S_OK);
    EXPECT_EQ(Position(), c.position);
    EXPECT_EQ(OnBits(), 0x300);
  }
}

}  // namespace
