/*
 * Checks the exact PJL text that the CPDLInit writers for extended bins, folding, stapling,
 * punching, rotated collation and colour product put out for a given model and job. A table row
 * pairs a model, an optional change to the job, a writer call and the expected text, and the
 * parameterised test hands the row to RunRow. Helpers build the models and the two-line staple and
 * punch answers, so that a row shows mainly what sets it apart. Neighbouring rows often differ in
 * a single input and are best read together. A separate test at the end reads a member that the
 * extended staple writer sets.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ticket_lines_fixture.h"

using tltest::Model;
using tltest::Row;
using tltest::Run;
using tltest::TicketTest;

namespace {

constexpr DWORD kEdgeModel = 1u << 17;  // +210: the model takes the finishing edge

// Replaces the bin list with one record, so the job's bin index has a single record to point at.
// The id is the bin code the writers decide on; the other two values matter in a few rows, such as
// bin 19 with sub value 5 (LOWER) against 7 (no line).
Model Bin(WORD wId, WORD wSubValue = 0, BYTE b20 = 0) {
  Model m;
  m.bins = {{wId, wSubValue, b20}};
  return m;
}
// Setting the model bit does not supply an edge. A row that wants the edge rules also calls Edge()
// on the job, and needs both halves.
Model EdgeBin(WORD wId) {
  Model m = Bin(wId);
  m.h210 = kEdgeModel;
  return m;
}
// Leaves one paper in the model's list, so a row must choose the same number in dmPaperSize unless
// it wants the default paper. The last field stays 1; the mixed feed row needs it at 0 and
// therefore builds its own record.
Model Sized(WORD wId, WORD wPaper, BYTE bStaple = 1) {
  Model m = Bin(wId);
  m.sizes = {{wPaper, bStaple, 1}};
  return m;
}

// The FINISH line has a space before its line end and the option line has none. Staples("ONE")
// gives "@PJL SET STAPLEOPTION=ONE\r\n@PJL SET FINISH=STAPLE \r\n", and the option comes first.
std::string Staples(const char* value) {
  return std::string("@PJL SET STAPLEOPTION=") + value + "\r\n@PJL SET FINISH=STAPLE \r\n";
}
// Same layout as Staples(), with the same difference in spacing between the two lines.
std::string Punches(const char* value) {
  return std::string("@PJL SET KPUNCHOPTION=") + value + "\r\n@PJL SET FINISH=KPUNCH \r\n";
}

// Every output-bin record in turn.
void EachBin(CPDLInit& b, CApiPrintJob* j) {
  // The count comes from the printer data, so a bin added to SweepBins() is swept without a change
  // here, but it may need its line in the expected text.
  const INT n = j->GetPrinterData()->GetMDRecordCount(MD_SECTION_OUTPUT_BIN);
  for (INT i = 0; i < n; ++i) {
    // wOutputBin is a position in the record list, not a bin code: index 4 in SweepBins() selects
    // code 21. The write goes to the job's own data, so the next call on that job sees it.
    reinterpret_cast<PDMAIN*>(j->GetPrinterData()->GetMainPrivateData())->wOutputBin = static_cast<WORD>(i);
    b.SendPJL_KOUTBIN(j);
  }
}

Model SweepBins() {
  Model m;
  // The order is part of the test, since the expected lines are joined in the same sequence. The
  // 24 codes match 24 lines, from 1 (UPPER) through 21 (STACKER) to 34, which is last and expects
  // UPPER again.
  for (WORD w : {1, 2, 4, 9, 21, 26, 27, 30, 31, 36, 43, 49, 53, 54, 58, 64, 68, 70, 71, 72, 73, 75, 76, 34})
    m.bins.push_back({w});
  return m;
}

// GoogleTest builds a new fixture object for each row, so a job changed by one row's setup is not
// handed on to the next.
class ExtendedFinishingTest : public TicketTest, public ::testing::WithParamInterface<Row> {};

TEST_P(ExtendedFinishingTest, WritesItsLines) {
  RunRow(GetParam());
}

// Fields run in the order name, model, setup or nullptr, writer call, expected text. An empty text
// means that the writer must stay silent. In the mailbox rows bit 12 goes with a number counted
// from zero: 2 expects KTRAY3, while 9 would be tray 10 and stops at KTRAY7.
const std::vector<Row> kRows = {
    // Extended output bins.
    {"BinNames", SweepBins(), nullptr, EachBin,
     "@PJL SET OUTBIN=UPPER \r\n@PJL SET OUTBIN=LOWER \r\n@PJL SET OUTBIN=OPTIONFACEDOWN \r\n"
     "@PJL SET OUTBIN=OPTIONFACEDOWN \r\n@PJL SET OUTBIN=STACKER \r\n@PJL SET OUTBIN=KMAILBOXFACEUP \r\n"
     "@PJL SET OUTBIN=KMAILBOXFACEDOWN \r\n@PJL SET OUTBIN=KOPTIONSUBFACEUP \r\n"
     "@PJL SET OUTBIN=KOPTIONSUBFACEDOWN \r\n@PJL SET OUTBIN=KMAILBOXFACEUP \r\n"
     "@PJL SET OUTBIN=KMAILBOXFACEDOWN \r\n@PJL SET OUTBIN=KTRAY1FACEUP \r\n@PJL SET OUTBIN=KTRAY5FACEUP \r\n"
     "@PJL SET OUTBIN=KTRAY1FACEDOWN \r\n@PJL SET OUTBIN=KTRAY5FACEDOWN \r\n@PJL SET OUTBIN=KTRAY1FACEDOWN \r\n"
     "@PJL SET OUTBIN=KTRAY5FACEDOWN \r\n@PJL SET OUTBIN=KOPTIONSUB2FACEUP \r\n"
     "@PJL SET OUTBIN=KOPTIONSUB2FACEDOWN \r\n@PJL SET OUTBIN=KOPTIONSUBFACEDOWN \r\n"
     "@PJL SET OUTBIN=KJOBSEPARATOR2FACEDOWN \r\n@PJL SET OUTBIN=KOPTIONSUB2FACEDOWN \r\n"
     "@PJL SET OUTBIN=UPPER \r\n@PJL SET OUTBIN=UPPER \r\n"},
    {"Bin16TrayNumberAboveSevenIsSeven", [] { Model m = Bin(16); m.wTrayAToMailbox = 9; return m; }(),
     [](TicketTest& t) { t.Main().wMailbox = 1u << 13; }, Run(&CPDLInit::SendPJL_KOUTBIN),
     "@PJL SET OUTBIN=KTRAY7FACEDOWN \r\n"},
    {"Bin16WithStapling", [] { Model m = Bin(16); m.wTrayAToMailbox = 9; return m; }(),
     [](TicketTest& t) {
       // Model and mailbox bit are those of the row above, so the wStaple value alone turns
       // KTRAY7FACEDOWN into OPTIONFACEDOWN.
       t.Main().wMailbox = 1u << 13;
       t.Main().Staple.wStaple = 0x100;
     },
     Run(&CPDLInit::SendPJL_KOUTBIN), "@PJL SET OUTBIN=OPTIONFACEDOWN \r\n"},
    {"Bin69NeedsTheNewestModels", Bin(69), nullptr, Run(&CPDLInit::SendPJL_KOUTBIN), ""},
    {"Bin69OnTheNewestModels",
     [] {
       // The device class, family bits and model number are set together. The row above leaves
       // them at their defaults and expects no line for the same bin.
       Model m = Bin(69);
       m.h194 = tltest::DeviceClass(3);
       m.h198 = tltest::kWideFamily;
       m.wModelNumber = 62;
       return m;
     }(),
     nullptr, Run(&CPDLInit::SendPJL_KOUTBIN), "@PJL SET OUTBIN=KBOOKLET \r\n"},
    {"Bin61Mailbox", Bin(61), [](TicketTest& t) { t.Main().wMailbox = (1u << 12) | 2; },
     Run(&CPDLInit::SendPJL_KOUTBIN), "@PJL SET OUTBIN=KTRAY3FACEUP \r\n"},
    {"Bin62HighMailbox", Bin(62), [](TicketTest& t) { t.Main().wMailbox = (1u << 12) | 9; },
     Run(&CPDLInit::SendPJL_KOUTBIN), "@PJL SET OUTBIN=KTRAY7FACEDOWN \r\n"},
    {"Bin61WithoutMailbox", Bin(61), nullptr, Run(&CPDLInit::SendPJL_KOUTBIN), ""},
    {"Bin6WithMailbox", Bin(6), [](TicketTest& t) { t.Main().wMailbox = 1u << 12; }, Run(&CPDLInit::SendPJL_KOUTBIN),
     ""},
    {"Bin6Variant", Bin(6), [](TicketTest& t) { t.Main().dwFlags = 1u << 12; }, Run(&CPDLInit::SendPJL_KOUTBIN),
     "@PJL SET OUTBIN=LOWER \r\n"},
    {"Bin18Sorting", Bin(18, 0, 1), nullptr, Run(&CPDLInit::SendPJL_KOUTBIN), ""},
    {"Bin18", Bin(18), nullptr, Run(&CPDLInit::SendPJL_KOUTBIN), "@PJL SET OUTBIN=OPTIONFACEDOWN \r\n"},
    {"Bin19ByItsKind", Bin(19, 5), nullptr, Run(&CPDLInit::SendPJL_KOUTBIN), "@PJL SET OUTBIN=LOWER \r\n"},
    {"Bin19OtherKindOtherFamily", Bin(19, 7), nullptr, Run(&CPDLInit::SendPJL_KOUTBIN), ""},
    {"Bin23OtherKindFamily13", [] { Model m = Bin(23, 7); m.h194 = tltest::FamilyBits(13); return m; }(), nullptr,
     Run(&CPDLInit::SendPJL_KOUTBIN), "@PJL SET OUTBIN=LOWER \r\n"},
    {"Bin23Variant", Bin(23, 4), [](TicketTest& t) { t.Main().dwFlags = 1u << 11; }, Run(&CPDLInit::SendPJL_KOUTBIN),
     "@PJL SET OUTBIN=LOWER \r\n"},
    {"OlderSetModelGetsNoExtendedBin", [] { Model m = Bin(21); m.h190 = 1u << 14; return m; }(), nullptr,
     Run(&CPDLInit::SendPJL_KOUTBIN), ""},
    {"NoBinRecordNoLine", {}, nullptr, Run(&CPDLInit::SendPJL_KOUTBIN), ""},

    // Fold.
    {"SaddleStitchFoldsOnFinisherKind3", [] { Model m = Bin(16); m.wModelClass = 3; return m; }(),
     [](TicketTest& t) { t.Staple(1); }, Run(&CPDLInit::SendPJL_KFOLD), "@PJL SET FINISH=KFOLD \r\n"},
    {"SaddleStitchFoldsWithAStapleCount", Bin(16),
     [](TicketTest& t) {
       // The staple count in pageState[1] does the work that finisher kind 3 does in the row
       // above. With neither of them, the next row expects no fold line.
       t.Staple(1);
       t.job->pageState[1] = 2;
     },
     Run(&CPDLInit::SendPJL_KFOLD), "@PJL SET FINISH=KFOLD \r\n"},
    {"SaddleStitchWithoutCountOrKind", Bin(16), [](TicketTest& t) { t.Staple(1); }, Run(&CPDLInit::SendPJL_KFOLD), ""},
    {"Bin34Folds", Bin(34), [](TicketTest& t) { t.Staple(2); }, Run(&CPDLInit::SendPJL_KFOLD),
     "@PJL SET FINISH=KFOLD \r\n"},
    {"Bin69ReverseFolds", [] { Model m = Bin(69); m.h210 = 1u << 7; m.wModelClass = 3; return m; }(),
     [](TicketTest& t) { t.Staple(1); }, Run(&CPDLInit::SendPJL_KFOLD), "@PJL SET FINISH=KREVERSEFOLD \r\n"},
    {"FoldModeSetNoFoldLine", Bin(34),
     [](TicketTest& t) {
       // Bin 34 with a staple position gives KFOLD in an earlier row. Here a fold mode is set as
       // well, and the line disappears.
       t.Staple(1);
       t.Main().Fold.dwFold = 2;
     },
     Run(&CPDLInit::SendPJL_KFOLD), ""},

    // Staple option, older finishers.
    {"SaddleStitchNoStapleOption", Bin(16), [](TicketTest& t) { t.Staple(1); }, Run(&CPDLInit::SendPJL_STAPLEOPTION),
     ""},
    {"Bin34NoStapleOption", Bin(34), [](TicketTest& t) { t.Staple(2); }, Run(&CPDLInit::SendPJL_STAPLEOPTION), ""},
    {"Bin69NoStapleOption", Bin(69), [](TicketTest& t) { t.Staple(3); }, Run(&CPDLInit::SendPJL_STAPLEOPTION), ""},
    {"Bin4Position2", Bin(4), [](TicketTest& t) { t.Staple(2); }, Run(&CPDLInit::SendPJL_STAPLEOPTION),
     Staples("ONEOPPOSED")},
    {"Bin4Position4", Bin(4), [](TicketTest& t) { t.Staple(4); }, Run(&CPDLInit::SendPJL_STAPLEOPTION),
     Staples("ONEOPPOSED")},
    {"Bin6Landscape", Bin(6),
     [](TicketTest& t) {
       t.Staple(2);
       t.Landscape();
     },
     Run(&CPDLInit::SendPJL_STAPLEOPTION), Staples("ONEOPPOSED")},
    {"PaperRuleA4Portrait", Bin(16), [](TicketTest& t) { t.Staple(2); }, Run(&CPDLInit::SendPJL_STAPLEOPTION),
     Staples("ONE")},
    {"PaperRuleA4Landscape", Bin(16),
     [](TicketTest& t) {
       // Turning the page swaps the answer: bin 16 with position 2 expects ONE in portrait and
       // ONEOPPOSED in landscape. The next rows show that A3 paper and position 4 each swap it in
       // portrait too.
       t.Staple(2);
       t.Landscape();
     },
     Run(&CPDLInit::SendPJL_STAPLEOPTION), Staples("ONEOPPOSED")},
    {"PaperRuleA3Portrait", Sized(16, 8),
     [](TicketTest& t) {
       // Paper 8 is A3 in the Windows DEVMODE numbering. The model lists that paper and the job
       // selects it, so the two numbers have to change together.
       t.Staple(2);
       t.Dev().dmPaperSize = 8;
     },
     Run(&CPDLInit::SendPJL_STAPLEOPTION), Staples("ONEOPPOSED")},
    {"PaperRuleA4PortraitPosition4", Bin(55), [](TicketTest& t) { t.Staple(4); },
     Run(&CPDLInit::SendPJL_STAPLEOPTION), Staples("ONEOPPOSED")},
    {"PaperRule16KOnlyForPaperBins", Sized(19, 287),
     [](TicketTest& t) {
       // This row and the next share paper 287 and position 2, and differ in the bin: 19 expects
       // ONEOPPOSED, 16 expects ONE.
       t.Staple(2);
       t.Dev().dmPaperSize = 287;
     },
     Run(&CPDLInit::SendPJL_STAPLEOPTION), Staples("ONEOPPOSED")},
    {"PaperRule16KOnPaperBin", Sized(16, 287),
     [](TicketTest& t) {
       t.Staple(2);
       t.Dev().dmPaperSize = 287;
     },
     Run(&CPDLInit::SendPJL_STAPLEOPTION), Staples("ONE")},
    {"CornerBinPosition2", Bin(40), [](TicketTest& t) { t.Staple(2); }, Run(&CPDLInit::SendPJL_STAPLEOPTION),
     Staples("KUPPERLEFT")},
    {"CornerBinPosition4", Bin(66), [](TicketTest& t) { t.Staple(4); }, Run(&CPDLInit::SendPJL_STAPLEOPTION),
     Staples("KUPPERRIGHT")},
    {"Bin63Position2", Bin(63), [](TicketTest& t) { t.Staple(2); }, Run(&CPDLInit::SendPJL_STAPLEOPTION),
     Staples("ONE")},
    {"OtherBinPosition4", Bin(63), [](TicketTest& t) { t.Staple(4); }, Run(&CPDLInit::SendPJL_STAPLEOPTION),
     Staples("ONE")},
    {"TwoStaples", Bin(2), [](TicketTest& t) { t.Staple(3); }, Run(&CPDLInit::SendPJL_STAPLEOPTION), Staples("TWO")},
    {"LeftTwo", Bin(2), [](TicketTest& t) { t.Staple(5); }, Run(&CPDLInit::SendPJL_STAPLEOPTION),
     Staples("KLEFTTWO")},
    {"UpperTwo", Bin(2), [](TicketTest& t) { t.Staple(7); }, Run(&CPDLInit::SendPJL_STAPLEOPTION),
     Staples("KUPPERTWO")},
    {"UnknownPositionDefault", Bin(2), [](TicketTest& t) { t.Staple(8); }, Run(&CPDLInit::SendPJL_STAPLEOPTION),
     Staples("DEFAULT")},
    {"SizeWithoutStaplePermission", Sized(16, 9, 0), [](TicketTest& t) { t.Staple(2); },
     Run(&CPDLInit::SendPJL_STAPLEOPTION), ""},
    {"MixedFeedNeedsItsPermission", [] { Model m = Bin(16); m.sizes = {{9, 1, 0}}; return m; }(),
     [](TicketTest& t) {
       // The record allows stapling for paper 9 but has 0 in its third field. With dwFold2 at 4
       // that 0 is enough to suppress both lines.
       t.Staple(2);
       t.Main().dwFold2 = 4;
     },
     Run(&CPDLInit::SendPJL_STAPLEOPTION), ""},
    {"CustomPrintSizeNoStapleOption", Bin(16),
     [](TicketTest& t) {
       // The print size takes the place of dmPaperSize here. It holds 90 in two separate bit
       // fields, and the index names the paper record to use; position 2 on bin 16 would otherwise
       // expect ONE.
       t.Staple(2);
       t.Main().dwPrintSize = (90u << 7) | (90u << 19);
       t.Main().Paper.wDestPaperSizeIdx = 3;
     },
     Run(&CPDLInit::SendPJL_STAPLEOPTION), ""},
    {"OlderEdgeRuleCode0", EdgeBin(16),
     [](TicketTest& t) {
       // The extended writer gets the same model, staple and edge further down and expects
       // ONEOPPOSED, so these two rows guard the difference between the writers.
       t.Staple(2);
       t.Edge(0, 1);
     },
     Run(&CPDLInit::SendPJL_STAPLEOPTION), Staples("ONE")},
    {"OlderEdgeRuleCode4SmallPaper", EdgeBin(16),
     [](TicketTest& t) {
       t.Staple(2);
       t.Edge(4, 1, 0, 0, 2);
     },
     Run(&CPDLInit::SendPJL_STAPLEOPTION), Staples("ONE")},
    {"OlderEdgeRuleCode4LargePaper", [] { Model m = Sized(16, 8); m.h210 = kEdgeModel; return m; }(),
     [](TicketTest& t) {
       // Edge values and position repeat the row above, and only the paper changes, from the
       // default to A3. That turns ONE into ONEOPPOSED, so edge code 4 still depends on the paper
       // size.
       t.Staple(2);
       t.Dev().dmPaperSize = 8;
       t.Edge(4, 1, 0, 0, 2);
     },
     Run(&CPDLInit::SendPJL_STAPLEOPTION), Staples("ONEOPPOSED")},
    {"OlderEdgeRuleLandscapeHi1", EdgeBin(16),
     [](TicketTest& t) {
       t.Staple(4);  // exchanged
       t.Landscape();
       t.Edge(4, 2, 0, 1);
     },
     Run(&CPDLInit::SendPJL_STAPLEOPTION), Staples("ONEOPPOSED")},

    // Staple option, extended positions.
    {"ExtendedSaddleStitchIsDefault", Bin(16), [](TicketTest& t) { t.Staple(1); },
     Run(&CPDLInit::SendPJL_STAPLEOPTIONEX), Staples("DEFAULT")},
    {"ExtendedPortraitPosition2", Bin(34), [](TicketTest& t) { t.Staple(2); }, Run(&CPDLInit::SendPJL_STAPLEOPTIONEX),
     Staples("ONEOPPOSED")},
    {"ExtendedLandscapePosition2", Bin(34),
     [](TicketTest& t) {
       // The extended writer swaps in landscape as well, but from the other side: on bin 34
       // position 2 expects ONEOPPOSED in portrait and ONE in landscape.
       t.Staple(2);
       t.Landscape();
     },
     Run(&CPDLInit::SendPJL_STAPLEOPTIONEX), Staples("ONE")},
    {"ExtendedLandscapePosition2OnModel56",
     [] {
       // Class 3 with model number 56 keeps ONEOPPOSED in landscape, where the row above expects
       // ONE for the same job on a plain model.
       Model m = Bin(34);
       m.h194 = tltest::DeviceClass(3);
       m.wModelNumber = 56;
       return m;
     }(),
     [](TicketTest& t) {
       t.Staple(2);
       t.Landscape();
     },
     Run(&CPDLInit::SendPJL_STAPLEOPTIONEX), Staples("ONEOPPOSED")},
    {"ExtendedPortraitPosition4", Bin(34), [](TicketTest& t) { t.Staple(4); }, Run(&CPDLInit::SendPJL_STAPLEOPTIONEX),
     Staples("ONE")},
    {"ExtendedEdgeRuleCode0IsTheOpposite", EdgeBin(16),
     [](TicketTest& t) {
       t.Staple(2);
       t.Edge(0, 1);
     },
     Run(&CPDLInit::SendPJL_STAPLEOPTIONEX), Staples("ONEOPPOSED")},
    {"ExtendedEdgeRuleCode4BySubPosition", EdgeBin(16),
     [](TicketTest& t) {
       t.Staple(4);
       t.Edge(4, 0, 3);
     },
     Run(&CPDLInit::SendPJL_STAPLEOPTIONEX), Staples("ONEOPPOSED")},

    // Punch option, older finishers.
    {"PunchCode3OnBin25IsDefault", Bin(25), [](TicketTest& t) { t.Punch(3); }, Run(&CPDLInit::SendPJL_KPUNCHOPTION),
     Punches("DEFAULT")},
    {"PunchCode3", Bin(4), [](TicketTest& t) { t.Punch(3); }, Run(&CPDLInit::SendPJL_KPUNCHOPTION), Punches("MAIN")},
    {"PunchCode5Kind2", Bin(4),
     [](TicketTest& t) {
       // The punch code alone does not settle the option. Code 5 expects LEFTSUB when the setup
       // record has finisher type 2, and LEFTMAIN in the next row with type 1.
       t.Punch(5);
       t.SetupRecord().wFinisherType = 2;
     },
     Run(&CPDLInit::SendPJL_KPUNCHOPTION), Punches("LEFTSUB")},
    {"PunchCode5OtherKind", Bin(4),
     [](TicketTest& t) {
       t.Punch(5);
       t.SetupRecord().wFinisherType = 1;
     },
     Run(&CPDLInit::SendPJL_KPUNCHOPTION), Punches("LEFTMAIN")},
    {"PunchCode2Kind2", Bin(4),
     [](TicketTest& t) {
       t.Punch(2);
       t.SetupRecord().wFinisherType = 2;
     },
     Run(&CPDLInit::SendPJL_KPUNCHOPTION), Punches("SUB1")},
    {"PunchCode13", Bin(4), [](TicketTest& t) { t.Punch(13); }, Run(&CPDLInit::SendPJL_KPUNCHOPTION),
     Punches("UPPERSUB")},
    {"PunchCodeWithoutOptionWritesNothing", Bin(4),
     [](TicketTest& t) {
       // Code 4 with finisher type 1 has no option, and then the FINISH line is left out too, so a
       // job never asks for punching without saying how.
       t.Punch(4);
       t.SetupRecord().wFinisherType = 1;
     },
     Run(&CPDLInit::SendPJL_KPUNCHOPTION), ""},
    {"PunchCode1WritesNothing", Bin(4), [](TicketTest& t) { t.Punch(1); }, Run(&CPDLInit::SendPJL_KPUNCHOPTION), ""},
    {"PunchNotAvailable", Bin(4), [](TicketTest& t) { t.Main().Punch.wPunch = 0x8003; },
     Run(&CPDLInit::SendPJL_KPUNCHOPTION), ""},

    // Punch option and position, extended positions.
    {"CentreStapleGivesSidePosition", EdgeBin(4),
     [](TicketTest& t) {
       // With this edge, the staple position decides the punch position: 3 expects SIDE, no staple
       // expects FRONT, and 4 expects BACK. The position line is written ahead of the punch
       // option.
       t.Staple(3);
       t.Punch(3);
       t.Edge(0, 1);
     },
     Run(&CPDLInit::SendPJL_KPUNCHOPTIONEX), "@PJL SET KPUNCHPOSITION=SIDE \r\n" + Punches("MAIN")},
    {"PositionByEdgeWithoutStaple", EdgeBin(4),
     [](TicketTest& t) {
       t.Punch(3);
       t.Edge(0, 1);
     },
     Run(&CPDLInit::SendPJL_KPUNCHOPTIONEX), "@PJL SET KPUNCHPOSITION=FRONT \r\n" + Punches("MAIN")},
    {"PositionExchangedForStaplePosition4", EdgeBin(4),
     [](TicketTest& t) {
       t.Staple(4);
       t.Punch(3);
       t.Edge(0, 1);
     },
     Run(&CPDLInit::SendPJL_KPUNCHOPTIONEX), "@PJL SET KPUNCHPOSITION=BACK \r\n" + Punches("MAIN")},
    {"PositionLandscapeBySubPositionHi", EdgeBin(4),
     [](TicketTest& t) {
       t.Punch(3);
       t.Landscape();
       t.Edge(4, 2, 0, 1);
     },
     Run(&CPDLInit::SendPJL_KPUNCHOPTIONEX), "@PJL SET KPUNCHPOSITION=FRONT \r\n" + Punches("MAIN")},
    {"NoOptionNoPositionEither", EdgeBin(4),
     [](TicketTest& t) {
       // The same edge gives a position line in the rows above. Punch code 7 has no extended
       // option, so the writer must not send the position by itself.
       t.Punch(7);
       t.Edge(0, 1);
     },
     Run(&CPDLInit::SendPJL_KPUNCHOPTIONEX), ""},
    {"OtherStaplePositionStartsAsDefault", Bin(4),
     [](TicketTest& t) {
       // With staple position 1, code 9 expects DEFAULT. Without a staple, code 5 in the next row
       // expects no output.
       t.Staple(1);
       t.Punch(9);
     },
     Run(&CPDLInit::SendPJL_KPUNCHOPTIONEX), Punches("DEFAULT")},
    {"OnlyCodes2To4HaveAnExtendedOption", Bin(4), [](TicketTest& t) { t.Punch(5); },
     Run(&CPDLInit::SendPJL_KPUNCHOPTIONEX), ""},
    {"NoEdgeNoPosition", Bin(4), [](TicketTest& t) { t.Punch(3); }, Run(&CPDLInit::SendPJL_KPUNCHOPTIONEX),
     Punches("MAIN")},

    // Rotated collation and colour product.
    {"RotatedCollation", {}, [](TicketTest& t) { t.Main().dwFlags = 1u << 6; },
     Run(&CPDLInit::SendPJL_KROTATEDCOLLATION), "@PJL SET KROTATEDCOLLATION=ON \r\n"},
    {"RotatedCollationNotOnTheOlderSet", {.h190 = 1u << 14}, [](TicketTest& t) { t.Main().dwFlags = 1u << 6; },
     Run(&CPDLInit::SendPJL_KROTATEDCOLLATION), ""},
    {"ColourProductNames", {},
     [](TicketTest& t) { t.Main().bRedStamp = 1; },
     [](CPDLInit& b, CApiPrintJob* j) {
       auto* pMain = reinterpret_cast<PDMAIN*>(j->GetPrinterData()->GetMainPrivateData());
       // Fourteen ids go in but twelve lines come out, so at least two calls write nothing. Do not
       // pair ids and lines by simple counting.
       for (WORD i : {0, 1, 2, 3, 5, 10, 11, 12, 13, 14, 15, 20, 21, 22}) {
         pMain->wColorTableId = i;
         b.SendPJL_KCOLORPRODUCT(j);
       }
     },
     "@PJL SET KCOLORPRODUCT=AUTO1 \r\n@PJL SET KCOLORPRODUCT=AUTO2 \r\n@PJL SET KCOLORPRODUCT=AUTO3 \r\n"
     "@PJL SET KCOLORPRODUCT=AUTO4 \r\n@PJL SET KCOLORPRODUCT=PHOTO \r\n@PJL SET KCOLORPRODUCT=TEXT \r\n"
     "@PJL SET KCOLORPRODUCT=GRAPH \r\n@PJL SET KCOLORPRODUCT=AUTO1 \r\n@PJL SET KCOLORPRODUCT=AUTO1 \r\n"
     "@PJL SET KCOLORPRODUCT=AUTO1 \r\n@PJL SET KCOLORPRODUCT=PNT \r\n@PJL SET KCOLORPRODUCT=ICCMATCH \r\n"},
    {"NewerColourProductNames", {.h210 = 1u << 21},
     [](TicketTest& t) { t.Main().bRedStamp = 1; },
     [](CPDLInit& b, CApiPrintJob* j) {
       auto* pMain = reinterpret_cast<PDMAIN*>(j->GetPrinterData()->GetMainPrivateData());
       for (WORD i : {0, 1, 2, 3, 10, 11, 12, 13, 14, 15}) {
         pMain->wColorTableId = i;
         b.SendPJL_KCOLORPRODUCT(j);
       }
       // The loop has left wColorTableId at 15, which expected REDSTAMP while the stamp flag was
       // on. Clearing the flag and calling again with that id must fall back to AUTO1.
       pMain->bRedStamp = 0;
       b.SendPJL_KCOLORPRODUCT(j);
     },
     "@PJL SET KCOLORPRODUCT=PRNSET \r\n@PJL SET KCOLORPRODUCT=DGRAPH \r\n@PJL SET KCOLORPRODUCT=DPHOTO \r\n"
     "@PJL SET KCOLORPRODUCT=VIVID \r\n@PJL SET KCOLORPRODUCT=DTP \r\n@PJL SET KCOLORPRODUCT=LART \r\n"
     "@PJL SET KCOLORPRODUCT=GRAPH \r\n@PJL SET KCOLORPRODUCT=CUSTOM \r\n@PJL SET KCOLORPRODUCT=PANTONE \r\n"
     "@PJL SET KCOLORPRODUCT=REDSTAMP \r\n@PJL SET KCOLORPRODUCT=AUTO1 \r\n"},
};

// The row name becomes the end of the test name. GoogleTest accepts letters, digits and
// underscores there and rejects duplicates, so a new row needs a unique name of that form.
INSTANTIATE_TEST_SUITE_P(Rows, ExtendedFinishingTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

class StapleOrientationTest : public TicketTest {};

// The extended staple option keeps the document orientation for the page
// rotation of stapled jobs, but only when it used it.
TEST_F(StapleOrientationTest, KeptOnlyOutsideTheEdgeRules) {
  // The model has the edge bit from the start, yet the first half runs before Edge() is called. It
  // therefore also shows that the bit alone does not bring in the edge rules.
  Model m = Bin(16);
  m.h210 = kEdgeModel;
  Build(m);
  Staple(2);
  Landscape();
  CPDLInit base;
  base.SendPJL_STAPLEOPTIONEX(job.get());
  // 2 is DMORIENT_LANDSCAPE, the orientation set on the job above.
  EXPECT_EQ(base.m_wStapleOrientation, 2);

  // A second object is used so that the 2 kept by the first call cannot show up in the check
  // below. The job stays stapled and landscape, which leaves the edge as the one difference.
  CPDLInit withEdge;
  Edge(0, 1);
  withEdge.SendPJL_STAPLEOPTIONEX(job.get());
  EXPECT_EQ(withEdge.m_wStapleOrientation, 0);
}

}  // namespace
