/*
 * Checks the exact PJL text of the CPDLInit writers for sorting, booklets, staples, punches,
 * covers, inserts, output bins, job names, copies and job accounting. A table row gives a model,
 * an optional change to the job, a writer call and the expected text, which the parameterised test
 * passes to RunRow. Most rows call one writer once; some use a lambda that changes the job between
 * calls and expects the joined output. The small model builders fill one record list each, and the
 * job then points into these lists by index.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/settings.h"
#include "ticket_lines_fixture.h"

using tltest::Model;
using tltest::Row;
using tltest::Run;
using tltest::TicketTest;

namespace {

// The output paper is the print size of record i, zoomed to 90 per cent.
void PrintSize(TicketTest& t, WORD i) {
  // 90 needs seven bits, so the two values take bits 7 to 13 and 19 to 25 and do not overlap.
  t.Main().dwPrintSize = (90u << 7) | (90u << 19);
  // The index counts from zero in the model's paper list: with Sizes({9, 8}), 1 selects paper 8.
  t.Main().Paper.wDestPaperSizeIdx = i;
}

// Job accounting on with a management code.
void Accounting(TicketTest& t, const char* pszCode = "12345") {
  // Assigns the whole flag word, so accounting is on and the other flags are off. A setup that
  // wants accounting off has to clear the word after this call, as the AccountingOffNoLine row
  // does.
  t.SetupRecord().sAdminFlags.dwFlags = 1u << 2;
  std::memset(t.SetupRecord().sAdminFlags.szManageCode, 0, sizeof t.SetupRecord().sAdminFlags.szManageCode);
  // Copying at most size - 1 bytes leaves the cleared last byte in place, so an overlong code is
  // cut and still ends in a zero. An empty string gives an empty code.
  std::strncpy(t.SetupRecord().sAdminFlags.szManageCode, pszCode, sizeof t.SetupRecord().sAdminFlags.szManageCode - 1);
}

// With both this bit and kAccountLine the quoted K line is expected and the M line is not. With
// this bit alone the K writer stays silent.
constexpr DWORD kKForm = 1u << 26;  // +198
constexpr DWORD kAccountLine = 1u << 12;  // +190

// The first sheet gets the number and the other nine are written as 0. These lines have no space
// before the line end, unlike most of the others here.
std::string TenSheets(int first) {
  std::string s = "@PJL SET MSHEET1=" + std::to_string(first) + "\r\n";
  for (int i = 2; i <= 10; ++i) s += "@PJL SET MSHEET" + std::to_string(i) + "=0\r\n";
  return s;
}

// A new fixture object is made for each row, so setups can overwrite the job's data freely and
// need not restore it.
class FinishingLinesTest : public TicketTest, public ::testing::WithParamInterface<Row> {};

TEST_P(FinishingLinesTest, WritesItsLines) {
  RunRow(GetParam());
}

Model Sizes(std::initializer_list<WORD> papers) {
  Model m;
  // The list is emptied first so that index 0 is the first paper given here. Without it, the
  // indexes passed to PrintSize() would count from whatever a Model starts with.
  m.sizes.clear();
  for (const WORD w : papers) m.sizes.push_back({w});
  return m;
}
Model Bins(std::initializer_list<WORD> ids, DWORD h190 = 0) {
  Model m;
  m.h190 = h190;
  // Records are added in the order given, and rows depend on it: wOutputBin 2 with Bins({4, 21,
  // 9}) means code 9.
  for (const WORD w : ids) m.bins.push_back({w});
  return m;
}
Model Sources(std::initializer_list<WORD> ids, DWORD h194 = 0) {
  Model m;
  m.h194 = h194;
  // Assignment replaces the whole list, so a tray index at or past the number of ids given has no
  // record behind it. The rows with such an index expect no output.
  m.sources = ids;
  return m;
}

// The designated initialisers such as {.h190 = ..., .h198 = ...} build a Model in place, and C++
// wants them in the order in which the members are declared. For MSORT, h190 bits 14 and 18
// together allow NONE, but just with a separator or bin 17; without a bin record the answer stays
// GROUP.
const std::vector<Row> kRows = {
    {"PageProtect", {}, nullptr, Run(&CPDLInit::SendPJL_PAGEPROTECT), "@PJL SET PAGEPROTECT=AUTO \r\n"},
    {"SortWhenCollated", {}, [](TicketTest& t) { t.Main().dwFlags = 1u << 7; }, Run(&CPDLInit::SendPJL_MSORT),
     "@PJL SET MSORT=SORT \r\n"},
    {"GroupByDefault", {}, nullptr, Run(&CPDLInit::SendPJL_MSORT), "@PJL SET MSORT=GROUP \r\n"},
    {"NoGroupingForTransparencies", {.h190 = (1u << 14) | (1u << 18)},
     [](TicketTest& t) { t.Main().dwSeparator = 1; }, Run(&CPDLInit::SendPJL_MSORT), "@PJL SET MSORT=NONE \r\n"},
    {"NoGroupingForBin17", Bins({17}, (1u << 14) | (1u << 18)), nullptr, Run(&CPDLInit::SendPJL_MSORT),
     "@PJL SET MSORT=NONE \r\n"},
    {"GroupWithoutOutputBin", {.h190 = (1u << 14) | (1u << 18)}, nullptr, Run(&CPDLInit::SendPJL_MSORT),
     "@PJL SET MSORT=GROUP \r\n"},
    {"BookletOnA4", {}, [](TicketTest& t) { t.Main().Booklet.wFlags = 1; }, Run(&CPDLInit::SendPJL_MBOOKLET),
     "@PJL SET MBOOKLET=ON \r\n@PJL SET MBOOKLETDIRECTION=LEFTOPEN \r\n@PJL SET MBOOKLETSIZE=A3 \r\n"},
    {"BookletRightOpenOnB5", {},
     [](TicketTest& t) {
       // Bit 0 turns the booklet on and bit 2 opens it to the right. The size written is that of
       // the unfolded sheet: 13 is B5 and expects B4, just as A4 expects A3.
       t.Main().Booklet.wFlags = 1 | (1u << 2);
       t.Dev().dmPaperSize = 13;
     },
     Run(&CPDLInit::SendPJL_MBOOKLET),
     "@PJL SET MBOOKLET=ON \r\n@PJL SET MBOOKLETDIRECTION=RIGHTOPEN \r\n@PJL SET MBOOKLETSIZE=B4 \r\n"},
    {"BookletOnLetterIsLedger", {},
     [](TicketTest& t) {
       // Letter, number 1, doubles to LEDGER. In the next row bit 14 is set beside bit 0, and the
       // answer is a lone OFF line without direction or size.
       t.Main().Booklet.wFlags = 1;
       t.Dev().dmPaperSize = 1;
     },
     Run(&CPDLInit::SendPJL_MBOOKLET),
     "@PJL SET MBOOKLET=ON \r\n@PJL SET MBOOKLETDIRECTION=LEFTOPEN \r\n@PJL SET MBOOKLETSIZE=LEDGER \r\n"},
    {"BookletKind1IsOff", {}, [](TicketTest& t) { t.Main().Booklet.wFlags = 1 | (1u << 14); },
     Run(&CPDLInit::SendPJL_MBOOKLET), "@PJL SET MBOOKLET=OFF \r\n"},

    {"StapleOff", {}, [](TicketTest& t) { t.Main().Staple.wStaple = 0x102; }, Run(&CPDLInit::SendPJL_MSTAPLER),
     "@PJL SET MSTAPLER=OFF \r\n"},
    {"StapleSaddle", {}, [](TicketTest& t) { t.Staple(1); }, Run(&CPDLInit::SendPJL_MSTAPLER),
     "@PJL SET MSTAPLER=SADDLESTITCH \r\n"},
    {"StapleA4Portrait", {}, [](TicketTest& t) { t.Staple(2); }, Run(&CPDLInit::SendPJL_MSTAPLER),
     "@PJL SET MSTAPLER=FRONT \r\n"},
    {"StapleA4Landscape", {},
     [](TicketTest& t) {
       // Position 2 is FRONT on A4 portrait. Landscape here, or A3 in the next row, each turns it
       // into REAR.
       t.Staple(2);
       t.Landscape();
     },
     Run(&CPDLInit::SendPJL_MSTAPLER), "@PJL SET MSTAPLER=REAR \r\n"},
    {"StapleA3Portrait", {},
     [](TicketTest& t) {
       t.Staple(2);
       t.Dev().dmPaperSize = 8;
     },
     Run(&CPDLInit::SendPJL_MSTAPLER), "@PJL SET MSTAPLER=REAR \r\n"},
    {"StapleFollowsThePrintSizePaper", Sizes({9, 8}),
     [](TicketTest& t) {
       // The DEVMODE paper is left alone and A3 comes from paper record 1 through the print size.
       // Position 2 on A3 expects REAR above, and position 4 expects the opposite, FRONT.
       t.Staple(4);
       PrintSize(t, 1);
     },
     Run(&CPDLInit::SendPJL_MSTAPLER), "@PJL SET MSTAPLER=FRONT \r\n"},
    {"StapleCustomPrintSizeIsOff", {},
     [](TicketTest& t) {
       // Index 7 stands for a custom print size in this row. Stapling is written as OFF instead of
       // being left out, whereas the extended staple option in the same situation writes nothing.
       t.Staple(2);
       PrintSize(t, 7);
     },
     Run(&CPDLInit::SendPJL_MSTAPLER), "@PJL SET MSTAPLER=OFF \r\n"},
    {"StapleCentreOnFolioIsOff", {},
     [](TicketTest& t) {
       // Paper 14 is Folio in the DEVMODE numbering. The centre position is refused for it but
       // accepted for Legal, number 5, in the next row.
       t.Staple(3);
       t.Dev().dmPaperSize = 14;
     },
     Run(&CPDLInit::SendPJL_MSTAPLER), "@PJL SET MSTAPLER=OFF \r\n"},
    {"StapleCentreOnLegal", {},
     [](TicketTest& t) {
       t.Staple(3);
       t.Dev().dmPaperSize = 5;
     },
     Run(&CPDLInit::SendPJL_MSTAPLER), "@PJL SET MSTAPLER=CENTER \r\n"},
    {"StapleUnknownPosition", {}, [](TicketTest& t) { t.Staple(9); }, Run(&CPDLInit::SendPJL_MSTAPLER),
     "@PJL SET MSTAPLER=FRONT \r\n"},

    {"PunchOff", {}, [](TicketTest& t) { t.Main().Punch.wPunch = 3; }, Run(&CPDLInit::SendPJL_MHOLEPUNCH),
     "@PJL SET MHOLEPUNCH=OFF \r\n"},
    {"PunchThree", {}, [](TicketTest& t) { t.Main().Punch.wPunch = 0x8003; }, Run(&CPDLInit::SendPJL_MHOLEPUNCH),
     "@PJL SET MHOLEPUNCH=3HOLES \r\n"},
    {"PunchFour", {}, [](TicketTest& t) { t.Main().Punch.wPunch = 0x8004; }, Run(&CPDLInit::SendPJL_MHOLEPUNCH),
     "@PJL SET MHOLEPUNCH=4HOLES \r\n"},
    {"PunchOtherIsTwo", {}, [](TicketTest& t) { t.Main().Punch.wPunch = 0x8009; }, Run(&CPDLInit::SendPJL_MHOLEPUNCH),
     "@PJL SET MHOLEPUNCH=2HOLES \r\n"},

    {"CoverOff", {}, [](TicketTest& t) { t.Main().wCoverTray = 3; }, Run(&CPDLInit::SendPJL_MCOVER),
     "@PJL SET MCOVER=0 \r\n"},
    {"CoverOnWithoutSidesStillNamesTray", {},
     [](TicketTest& t) {
       // Bit 0 of dwDeviceCover decides whether the tray line appears. With it set the tray is
       // named even though the cover value is 0; in the row above it is clear, and tray 3 is not
       // mentioned.
       t.Main().dwDeviceCover = 1;
       t.Main().wCoverTray = 3;
     },
     Run(&CPDLInit::SendPJL_MCOVER), "@PJL SET MCOVER=0 \r\n@PJL SET MCOVERTRAY=3\r\n"},
    {"FrontCoverOfBooklet", {},
     [](TicketTest& t) {
       // 3 sets bits 0 and 1, and together with the booklet flag and dwBookletCover 3 the value
       // becomes 5. Tray 65535 is the largest WORD and must be printed as unsigned, not as -1.
       t.Main().dwDeviceCover = 3;
       t.Main().Booklet.wFlags = 1;
       t.Main().dwBookletCover = 3;
       t.Main().wCoverTray = 65535;
     },
     Run(&CPDLInit::SendPJL_MCOVER), "@PJL SET MCOVER=5 \r\n@PJL SET MCOVERTRAY=65535\r\n"},
    {"FrontCoverVariant", {}, [](TicketTest& t) { t.Main().dwDeviceCover = 1 | 2 | 8; },
     Run(&CPDLInit::SendPJL_MCOVER), "@PJL SET MCOVER=2 \r\n@PJL SET MCOVERTRAY=0\r\n"},
    {"BackCover", {}, [](TicketTest& t) { t.Main().dwDeviceCover = 1 | 4; }, Run(&CPDLInit::SendPJL_MCOVER),
     "@PJL SET MCOVER=3 \r\n@PJL SET MCOVERTRAY=0\r\n"},

    {"InsertTraySource2", Sources({2, 4}),
     [](TicketTest& t) { t.Main().dwDeviceInsert = 1 | (5u << 2); }, Run(&CPDLInit::SendPJL_MINSERTTRAY),
     "@PJL SET MINSERTTRAY=3 \r\n@PJL SET MINSERTTYPE=INTER \r\n" + TenSheets(5)},
    {"InsertTraySource2OnTheSpecialModel", Sources({2}, tltest::DeviceClass(2) | tltest::FamilyBits(4)),
     [](TicketTest& t) { t.Main().dwDeviceInsert = 1 | 2; }, Run(&CPDLInit::SendPJL_MINSERTTRAY),
     "@PJL SET MINSERTTRAY=4 \r\n@PJL SET MINSERTTYPE=PAGES \r\n" + TenSheets(0)},
    {"InsertTrayUnlistedSourceIsZero", Sources({2, 4}),
     [](TicketTest& t) {
       // Index 1 selects source 4, which has no tray number of its own here, so tray 0 is written
       // and the other lines still follow.
       t.Main().dwDeviceInsert = 1;
       t.Main().wInsertTray = 1;
     },
     Run(&CPDLInit::SendPJL_MINSERTTRAY), "@PJL SET MINSERTTRAY=0 \r\n@PJL SET MINSERTTYPE=INTER \r\n" + TenSheets(0)},
    {"InsertTrayWithoutSourceRecord", Sources({2}),
     [](TicketTest& t) {
       // Index 4 lies past the single source record. Unlike an unlisted source, a missing record
       // suppresses the type and sheet lines as well.
       t.Main().dwDeviceInsert = 1;
       t.Main().wInsertTray = 4;
     },
     Run(&CPDLInit::SendPJL_MINSERTTRAY), ""},
    {"InsertSheetsAllTen", Sources({14}),
     [](TicketTest& t) {
       // Bit 0 switches inserts on, bit 1 is clear for INTER, and three sheet numbers of nine bits
       // follow at bits 2, 11 and 20. 511 fills its field completely, so a mask or shift that is
       // wrong by one bit changes sheet 3.
       t.Main().dwDeviceInsert = 1 | (1u << 2) | (2u << 11) | (511u << 20);
       // The next two words start at bit 0 and again hold three nine-bit numbers each, at shifts
       // 0, 9 and 18. Sheet 10 has a word to itself.
       t.Main().dwDeviceInsertSheets4 = 4u | (5u << 9) | (6u << 18);
       t.Main().dwDeviceInsertSheets7 = 7u | (8u << 9) | (9u << 18);
       t.Main().dwDeviceInsertSheet10 = 10u;
     },
     Run(&CPDLInit::SendPJL_MINSERTTRAY),
     "@PJL SET MINSERTTRAY=1 \r\n@PJL SET MINSERTTYPE=INTER \r\n@PJL SET MSHEET1=1\r\n@PJL SET MSHEET2=2\r\n"
     "@PJL SET MSHEET3=511\r\n@PJL SET MSHEET4=4\r\n@PJL SET MSHEET5=5\r\n@PJL SET MSHEET6=6\r\n"
     "@PJL SET MSHEET7=7\r\n@PJL SET MSHEET8=8\r\n@PJL SET MSHEET9=9\r\n@PJL SET MSHEET10=10\r\n"},
    {"InputOff", {}, nullptr, Run(&CPDLInit::SendPJL_MINPUT), "@PJL SET MINPUT=0 \r\n"},
    {"InputUnlistedSourceIsOne", Sources({2, 4}),
     [](TicketTest& t) {
       // Source 4 again has no number of its own, but the input line falls back to 1 where the
       // insert tray falls back to 0. In the next row bit 1 of dwSeparator turns MINSERTCOPY on.
       t.Main().dwSeparator = 1;
       t.Main().wSeparatorTray = 1;
     },
     Run(&CPDLInit::SendPJL_MINPUT),
     "@PJL SET MINPUT=1 \r\n@PJL SET MINSERTCOPY=OFF \r\n@PJL SET MSEPARATIONTRAY=0 \r\n"},
    {"InputPrintedSeparators", Sources({261}), [](TicketTest& t) { t.Main().dwSeparator = 3; },
     Run(&CPDLInit::SendPJL_MINPUT),
     "@PJL SET MINPUT=6 \r\n@PJL SET MINSERTCOPY=ON \r\n@PJL SET MSEPARATIONTRAY=0 \r\n"},
    {"InputWithoutSourceRecord", {}, [](TicketTest& t) { t.Main().dwSeparator = 1; }, Run(&CPDLInit::SendPJL_MINPUT),
     ""},

    {"OutBinMain", Bins({16}), nullptr, Run(&CPDLInit::SendPJL_MOUTBIN), "@PJL SET MOUTBIN=MAINTRAY \r\n"},
    {"OutBinSubForTransparencies", Bins({5}), [](TicketTest& t) { t.Main().dwSeparator = 1; },
     Run(&CPDLInit::SendPJL_MOUTBIN), "@PJL SET MOUTBIN=SUBTRAY \r\n"},
    {"OutBinSub", Bins({17}), nullptr, Run(&CPDLInit::SendPJL_MOUTBIN), "@PJL SET MOUTBIN=SUBTRAY \r\n"},
    {"OutBinMailbox3", Bins({18}), [](TicketTest& t) { t.Main().wMailbox = (1u << 12) | 2; },
     Run(&CPDLInit::SendPJL_MOUTBIN), "@PJL SET MOUTBIN=MAILBOXBIN3 \r\n"},
    {"OutBinHighMailboxIsSeven", Bins({18}), [](TicketTest& t) { t.Main().wMailbox = (1u << 12) | 40; },
     Run(&CPDLInit::SendPJL_MOUTBIN), "@PJL SET MOUTBIN=MAILBOXBIN7 \r\n"},
    {"OutBinMailboxNotChosen", Bins({18}), [](TicketTest& t) { t.Main().wMailbox = 4; },
     Run(&CPDLInit::SendPJL_MOUTBIN), "@PJL SET MOUTBIN=MAILBOXBIN1 \r\n"},
    {"OutBinWithoutRecord", {}, nullptr, Run(&CPDLInit::SendPJL_MOUTBIN), ""},
    {"PlainOutBins", Bins({4, 21, 9}),
     nullptr,
     [](CPDLInit& b, CApiPrintJob* j) {
       // The cast is unchecked and holds because the job passed in is the fixture's own
       // CTicketJob. It gives access to pd, the job's printer data.
       auto* t = static_cast<tltest::CTicketJob*>(j);
       for (WORD i = 0; i < 3; ++i) {
         // Selects the bin by index between calls. Code 9 expects UPPER from this plain writer,
         // while the extended bin writer expects OPTIONFACEDOWN for the same code.
         reinterpret_cast<PDMAIN*>(t->pd.GetMainPrivateData())->wOutputBin = i;
         b.SendPJL_OUTBIN(j);
       }
     },
     "@PJL SET OUTBIN=OPTIONFACEDOWN \r\n@PJL SET OUTBIN=STACKER \r\n@PJL SET OUTBIN=UPPER \r\n"},

    {"TandemNeedsTheOption", {}, [](TicketTest& t) { t.Main().dwTandemFlags = 1; }, Run(&CPDLInit::SendPJL_MTANDEM),
     "@PJL SET MTANDEM=OFF \r\n"},
    {"Tandem", {},
     [](TicketTest& t) {
       // Tandem needs the job's flag and the installed option, bit 7 in the setup record. The row
       // above sets the job's flag alone and expects OFF.
       t.Main().dwTandemFlags = 1;
       t.SetupRecord().dwOptionFlags = 1u << 7;
     },
     Run(&CPDLInit::SendPJL_MTANDEM), "@PJL SET MTANDEM=ON \r\n"},
    {"ReserveAndNoReserve", {},
     nullptr,
     [](CPDLInit& b, CApiPrintJob* j) {
       b.SendPJL_MJOBRESERVE(j);
       // Bit 1 works in reverse: while it is clear the job is reserved, and setting it expects
       // OFF.
       reinterpret_cast<PDMAIN*>(j->GetPrinterData()->GetMainPrivateData())->dwTandemFlags = 2;
       b.SendPJL_MJOBRESERVE(j);
     },
     "@PJL SET MJOBRESERVE=ON \r\n@PJL SET MJOBRESERVE=OFF \r\n"},
    {"ResolutionEnhancement", {}, [](TicketTest& t) { t.Main().bCustomSmoothing = 2; }, Run(&CPDLInit::SendPJL_RET),
     "@PJL SET RET=ON \r\n"},
    {"ResolutionEnhancementOff", {}, nullptr, Run(&CPDLInit::SendPJL_RET), "@PJL SET RET=OFF \r\n"},

    {"JobProcessOff", {}, nullptr, Run(&CPDLInit::SendPJL_MJOBPROCESS),
     "@PJL SET MJOBPROCESS=OFF \r\n@PJL SET USERNAME=\"No UserName\"\r\n@PJL SET JOBNAME=\"Report\"\r\n"},
    {"JobProcessPrivateBox", {},
     [](TicketTest& t) {
       // Bit 30 enables job processing and the low bits hold the mode. Mode 2 is the private box,
       // and this writer then adds an MBOX line after the names.
       t.Main().dwJobProcess = (1u << 30) | 2;
       // Eight bytes are the seven characters plus the ending zero.
       std::memcpy(t.Main().szJobProcessBox, "Box 7;A", 8);
       std::strcpy(t.SetupRecord().szUserName, "Anna");
     },
     Run(&CPDLInit::SendPJL_MJOBPROCESS),
     "@PJL SET MJOBPROCESS=PRIVATEDATA \r\n@PJL SET USERNAME=\"Anna\"\r\n@PJL SET JOBNAME=\"Report\"\r\n"
     "@PJL SET MBOX=Box 7;A\r\n"},
    {"JobProcessBoxNameReadWithinItsField", {},
     [](TicketTest& t) {
       t.Main().dwJobProcess = (1u << 30) | 2;
       // Copies the eight letters without an ending zero, so the reader must stop at the field
       // size. On a little-endian machine the value below is three letters J and a zero, and a
       // read running on into it would print ABCDEFGHJJJ.
       std::memcpy(t.Main().szJobProcessBox, "ABCDEFGH", 8);
       t.Main().dwTandemFlags = 0x4A4A4A;  // the bytes after the field
     },
     Run(&CPDLInit::SendPJL_MBOX), "@PJL SET MBOX=ABCDEFGH\r\n"},
    {"JobProcessModes", {},
     nullptr,
     [](CPDLInit& b, CApiPrintJob* j) {
       auto* pMain = reinterpret_cast<PDMAIN*>(j->GetPrinterData()->GetMainPrivateData());
       // Mode 2 is left out because it has its own row with the box line. Mode 4 has no name and
       // expects OFF although bit 30 is set; the user and job names follow in all four cases.
       for (DWORD mode : {0u, 1u, 3u, 4u}) {
         pMain->dwJobProcess = (1u << 30) | mode;
         b.SendPJL_MJOBPROCESS(j);
       }
     },
     "@PJL SET MJOBPROCESS=QUICKPRT \r\n@PJL SET USERNAME=\"No UserName\"\r\n@PJL SET JOBNAME=\"Report\"\r\n"
     "@PJL SET MJOBPROCESS=SHAREDDATA \r\n@PJL SET USERNAME=\"No UserName\"\r\n@PJL SET JOBNAME=\"Report\"\r\n"
     "@PJL SET MJOBPROCESS=FORMGALLERY \r\n@PJL SET USERNAME=\"No UserName\"\r\n@PJL SET JOBNAME=\"Report\"\r\n"
     "@PJL SET MJOBPROCESS=OFF \r\n@PJL SET USERNAME=\"No UserName\"\r\n@PJL SET JOBNAME=\"Report\"\r\n"},
    {"ShortJobNameIsCutTo16Bytes", {},
     [](TicketTest& t) {
       // Both names are limited to 16 bytes: the twenty letters end at P, and the user name ends
       // after "user".
       t.Document(u"ABCDEFGHIJKLMNOPQRST");
       std::strcpy(t.SetupRecord().szUserName, "A very long user name");
     },
     Run(&CPDLInit::SendPJL_USERNAMEJOBNAME),
     "@PJL SET USERNAME=\"A very long user\"\r\n@PJL SET JOBNAME=\"ABCDEFGHIJKLMNOP\"\r\n"},
    {"CustomShortNameWithQuoteIsEmpty", {},
     [](TicketTest& t) {
       // A quote inside the name would close the quoted PJL value early. The expected name is
       // therefore empty, not the name with its quotes removed.
       t.Main().JobName.bCustomJobName = 1;
       std::strcpy(t.Main().JobName.szCustomJobName, "say \"hi\"");
     },
     Run(&CPDLInit::SendPJL_USERNAMEJOBNAME), "@PJL SET USERNAME=\"No UserName\"\r\n@PJL SET JOBNAME=\"\"\r\n"},
    {"CustomLongNameWhenShortIsEmpty", {},
     [](TicketTest& t) {
       t.Main().JobName.bCustomJobName = 1;
       // The limit counts bytes, not characters: "Quarterly " takes ten, the two-byte letter makes
       // twelve, and "bers" fills the sixteen. The literal is split because the b and e that
       // follow would otherwise be read as part of the hex escape.
       std::strcpy(t.Main().JobNameEx.szCustomJobNameEx, "Quarterly \xC3\xBC" "bersicht");
     },
     Run(&CPDLInit::SendPJL_USERNAMEJOBNAME),
     "@PJL SET USERNAME=\"No UserName\"\r\n@PJL SET JOBNAME=\"Quarterly \xC3\xBC" "bers\"\r\n"},

    {"FinishB5PortraitPosition2", {},
     [](TicketTest& t) {
       // Here position decides between STAPLE and NONE: position 2 in portrait works on B5 but not
       // on A3, and A3 needs landscape. Letter expects STAPLE even at position 4.
       t.Staple(2);
       t.Dev().dmPaperSize = 13;
     },
     Run(&CPDLInit::SendPJL_FINISH), "@PJL SET FINISH=STAPLE \r\n"},
    {"FinishA3PortraitPosition2", {},
     [](TicketTest& t) {
       t.Staple(2);
       t.Dev().dmPaperSize = 8;
     },
     Run(&CPDLInit::SendPJL_FINISH), "@PJL SET FINISH=NONE \r\n"},
    {"FinishA3LandscapePosition2", {},
     [](TicketTest& t) {
       t.Staple(2);
       t.Dev().dmPaperSize = 8;
       t.Landscape();
     },
     Run(&CPDLInit::SendPJL_FINISH), "@PJL SET FINISH=STAPLE \r\n"},
    {"FinishLetterAlways", {},
     [](TicketTest& t) {
       t.Staple(4);
       t.Dev().dmPaperSize = 1;
     },
     Run(&CPDLInit::SendPJL_FINISH), "@PJL SET FINISH=STAPLE \r\n"},
    {"FinishWithoutStaple", {}, nullptr, Run(&CPDLInit::SendPJL_FINISH), "@PJL SET FINISH=NONE \r\n"},
    {"QtyCollatedWithStorage", {},
     [](TicketTest& t) {
       t.Dev().dmCopies = 5;
       t.Dev().dmCollate = 1;
       // dmFields tells which DEVMODE members are valid, so dmCollate is set together with its
       // DM_COLLATE bit.
       t.Dev().dmFields |= DM_COLLATE;
       // Bit 21 is the storage option. Without it, the next row expects 1 although five copies are
       // asked for and the job is collated.
       t.SetupRecord().dwOptionFlags = 1u << 21;
     },
     Run(&CPDLInit::SendPJL_QTY), "@PJL SET QTY=5\r\n"},
    {"QtyWithoutStorageIsOne", {},
     [](TicketTest& t) {
       t.Dev().dmCopies = 5;
       t.Main().dwFlags = 1u << 7;
     },
     Run(&CPDLInit::SendPJL_QTY), "@PJL SET QTY=1\r\n"},

    // Job accounting.
    {"AccountingUnquotedForm", {}, [](TicketTest& t) { Accounting(t); }, Run(&CPDLInit::SendPJL_MJOBMANAGERCODE),
     "@PJL SET MJOBMANAGERCODE=12345\r\n"},
    {"AccountingExtendedModelTakesNoMForm", {.h190 = kAccountLine, .h198 = kKForm},
     [](TicketTest& t) { Accounting(t); }, Run(&CPDLInit::SendPJL_MJOBMANAGERCODE), ""},
    {"AccountingQuotedForm", {.h190 = kAccountLine, .h198 = kKForm}, [](TicketTest& t) { Accounting(t); },
     Run(&CPDLInit::SendPJL_KJOBMANAGERCODE), "@PJL SET KJOBMANAGERCODE=\"12345\"\r\n"},
    {"AccountingQuotedFormNeedsTheLineBit", {.h198 = kKForm}, [](TicketTest& t) { Accounting(t); },
     Run(&CPDLInit::SendPJL_KJOBMANAGERCODE), ""},
    {"AccountingOffNoLine", {}, [](TicketTest& t) { Accounting(t); t.SetupRecord().sAdminFlags.dwFlags = 0; },
     Run(&CPDLInit::SendPJL_MJOBMANAGERCODE), ""},
    {"AccountingEmptyCodeNoClientNoLine", {}, [](TicketTest& t) { Accounting(t, ""); },
     Run(&CPDLInit::SendPJL_MJOBMANAGERCODE), ""},
    {"AccountingClientTakesTheUserCode", {},
     [](TicketTest& t) {
       Accounting(t, "");
       t.job->pd.bClient = true;
       // The lengths are given because a std::string made from a plain literal stops at the first
       // zero. Four bytes hold the number 1 in little-endian order, and "777" keeps its ending
       // zero.
       jitest::PutUserValue(u"ZvUseJobAccountClient", std::string("\1\0\0\0", 4));
       jitest::PutUserValue(u"ZvJobAccountClient", std::string("777\0", 4));
     },
     Run(&CPDLInit::SendPJL_MJOBMANAGERCODE), "@PJL SET MJOBMANAGERCODE=777\r\n"},
    {"AccountingClientWithoutUserCodeTakesManagementCode", {},
     [](TicketTest& t) {
       Accounting(t);
       // A server name marks the job as a client's. The printer's 888 is then passed over for the
       // management code, although bFixedCode would let a local job use it, as the next row shows.
       t.job->pd.bServerName = true;
       t.job->pd.printer["ZvJobAccountClient"] = std::string("888\0", 4);
       t.SetupRecord().sAdminFlags.bFixedCode = 1;
     },
     Run(&CPDLInit::SendPJL_MJOBMANAGERCODE), "@PJL SET MJOBMANAGERCODE=12345\r\n"},
    {"AccountingPrinterCodeWhenAllowed", {},
     [](TicketTest& t) {
       Accounting(t);
       t.job->pd.printer["ZvJobAccountClient"] = std::string("888\0", 4);
       t.SetupRecord().sAdminFlags.bFixedCode = 1;
     },
     Run(&CPDLInit::SendPJL_MJOBMANAGERCODE), "@PJL SET MJOBMANAGERCODE=888\r\n"},
    {"AccountingPrinterCodeNotAllowed", {},
     [](TicketTest& t) {
       // Leaves bFixedCode unset, the one difference from the row above, and the printer's code
       // 888 is ignored.
       Accounting(t);
       t.job->pd.printer["ZvJobAccountClient"] = std::string("888\0", 4);
     },
     Run(&CPDLInit::SendPJL_MJOBMANAGERCODE), "@PJL SET MJOBMANAGERCODE=12345\r\n"},
    {"AccountingBrowserOnNewerSystemsTakesThePrinterCode", {.h190 = kAccountLine, .h198 = kKForm},
     [](TicketTest& t) {
       Accounting(t);
       t.job->pd.bClient = true;
       t.job->pd.printer["ZvJobAccountClient"] = std::string("999\0", 4);
       t.SetupRecord().sAdminFlags.bFixedCode = 1;
     },
     [](CPDLInit& b, CApiPrintJob* j) {
       // The settings last until the end of this lambda, so the fake host and system version cover
       // just these calls.
       zv::settings::ScopedSetting host("HostImage", "C:\\Program Files\\Internet Explorer\\IEXPLORE.EXE");
       zv::settings::ScopedSetting os("OsVersion", "10.0.19045");
       b.SendPJL_KJOBMANAGERCODE(j);
       b.SendPJL_MJOBMANAGERCODE(j);  // the M form has no such rule (and the model takes K)
       // Replaces the version while the first setting is still in place, and C++ destroys the
       // later object first. The same job then drops from the printer's 999 to the management code
       // 12345.
       zv::settings::ScopedSetting older("OsVersion", "6.1.7601");
       b.SendPJL_KJOBMANAGERCODE(j);
     },
     "@PJL SET KJOBMANAGERCODE=\"999\"\r\n@PJL SET KJOBMANAGERCODE=\"12345\"\r\n"},
    {"AccountingOtherHostTakesTheManagementCode", {.h190 = kAccountLine, .h198 = kKForm},
     [](TicketTest& t) {
       Accounting(t);
       t.job->pd.bClient = true;
       t.job->pd.printer["ZvJobAccountClient"] = std::string("999\0", 4);
       t.SetupRecord().sAdminFlags.bFixedCode = 1;
     },
     [](CPDLInit& b, CApiPrintJob* j) {
       // Codes, client flag and system version repeat the row above. The host image alone makes
       // the result 12345.
       zv::settings::ScopedSetting host("HostImage", "C:\\Windows\\System32\\notepad.exe");
       zv::settings::ScopedSetting os("OsVersion", "10.0.19045");
       b.SendPJL_KJOBMANAGERCODE(j);
     },
     "@PJL SET KJOBMANAGERCODE=\"12345\"\r\n"},
    {"NothingWithoutPdMain", {}, [](TicketTest& t) { t.Main().header.dwSize = 16; },
     [](CPDLInit& b, CApiPrintJob* j) {
       // The header size of 16 makes these writers treat the main record as absent. One expected
       // text covers five calls, so a line from any of them fails the row.
       b.SendPJL_PAGEPROTECT(j);
       b.SendPJL_MSORT(j);
       b.SendPJL_MSTAPLER(j);
       b.SendPJL_QTY(j);
       b.SendPJL_MINPUT(j);
     },
     ""},
};

// Names follow the rows here too, so a failing case can be picked by its row name in a test
// filter.
INSTANTIATE_TEST_SUITE_P(Rows, FinishingLinesTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
