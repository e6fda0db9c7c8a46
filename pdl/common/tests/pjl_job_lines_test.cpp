/*
 * Checks the "@PJL" job-ticket lines that CPDLInit writes, byte for byte. Most cases are rows of
 * one table: model words, a step that changes the settings, the call, and the text expected from
 * it. One parameterized test passes each row to RunRow of the fixture. The separate tests after
 * the table cover effects that a text comparison cannot show: registry values that are used up, a
 * failing buffer, a flag that moves inside the settings. Access codes reach the writer through
 * user registry values, everything else through the job's settings in memory.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "framework/password_cipher.h"
#include "platform/settings.h"
#include "platform/testpoint.h"
#include "ticket_lines_fixture.h"

using tltest::Model;
using tltest::Row;
using tltest::Run;
using tltest::TicketTest;

namespace {

// Sits in dwJobRetention above the mode number. The modes used here, 0 to 10, need only the low
// four bits, so the two can be combined with a plain OR.
constexpr DWORD kOn = 1u << 20;
// Matters for mode 2 only: without it a remembered code is ignored and no HOLDKEY line appears.
// Mode 3 sends a key whether or not this bit is set.
constexpr DWORD kPrivateKey = 1u << 21;
// Chooses the width of an access code. With the bit a code has up to 32 characters in a 33-byte
// field, without it four digits in a 5-byte field.
constexpr DWORD kLongCodes = 1u << 31;  // header +214
constexpr DWORD kUnicodeNames = 1u << 11;

// Expected after the hold lines and before the copies line. The table below joins this string into
// its rows while globals are being initialized, which runs in order of definition within a source
// file, so both strings have to stay above kRows.
const std::string kNames = "@PJL SET USERNAME=\"No UserName\"\r\n@PJL SET JOBNAME=\"Report\"\r\n";
// Modes 5, 6 and 7 expect this line between their hold lines and the names. The blank ahead of the
// month is part of the value.
const std::string kDate = "@PJL SET KDATE=\" 03/13/2024 11:35\"\r\n";

// A code in its stored form, as the Job tab keeps it.
std::string Stored(const char* text, int width) {
  // The width counts the whole field, 5 or 33 bytes. A std::string carries zero bytes along, so
  // the value lands in the registry at its full width.
  std::string field(static_cast<size_t>(width), '\0');
  // EXPECT rather than ASSERT, because the ASSERT macros only compile in functions that return
  // void. A failed write is reported and the field is still returned.
  EXPECT_TRUE(WriteStoredPassword(field.data(), width, text));
  return field;
}

// Job storage on in the given mode, a storage option installed, 2 copies.
void Retain(TicketTest& t, DWORD dwMode, DWORD dwMore = 0) {
  // Assigns instead of adding bits, so a row that needs other options or another copy count has to
  // set them after this call. Mode 2 with kPrivateKey gives 0x100000 + 0x200000 + 2 = 0x300002.
  t.Main().dwJobRetention = kOn | dwMode | dwMore;
  t.SetupRecord().dwOptionFlags = 1u << 1;
  // Two copies tell a real count from the QTY=1 that the form gallery and uncollated box jobs send
  // whatever the count is.
  t.Dev().dmCopies = 2;
}

// Drops the writer's bool answer so that it fits the call column of a row. The answer itself is
// checked in NoBufferForAStoredCodeStopsTheHoldLines.
void JobStorage(CPDLInit& b, CApiPrintJob* j) { b.SendPJL_JOBSTORAGE(j); }

// Two list entries: bin 1, and bins 3 to 5.
void TwoMailboxes(TicketTest& t) {
  std::string data(2 * CPDLInit::kVmbRecordSize, '\0');
  // The bin text starts at byte 64 of a record. Both replace calls put in as many bytes as they
  // take out, so the second record stays at kVmbRecordSize and the data keeps its exact length.
  data.replace(64, 1, "1");
  // The blanks around the range are deliberate: the expected lines show bins 3, 4 and 5, so the
  // reader has to skip the blanks and expand the range.
  data.replace(CPDLInit::kVmbRecordSize + 64, 5, " 3-5 ");
  const DWORD count = 2;
  // The count is stored as the four raw bytes of a DWORD, not as text.
  t.job->pd.printer["JtVMBCount"] = std::string(reinterpret_cast<const char*>(&count), 4);
  t.job->pd.printer["JtVMBData"] = data;
}

// Adds the parameter to a fixture that has none of its own. googletest builds a new fixture object
// for each row, so settings changed by one row do not reach the next through it.
class JobLinesTest : public TicketTest, public ::testing::WithParamInterface<Row> {};

TEST_P(JobLinesTest, WritesItsLines) {
  RunRow(GetParam());
}

Model LongCodes() {
  Model m;
  m.h214 = kLongCodes;
  return m;
}

const std::vector<Row> kRows = {
    {"JobName", {}, nullptr, [](CPDLInit& b, CApiPrintJob* j) { b.SendPJL_JOBNAME(j); },
     "@PJL JOB NAME=\"Report\"\r\n"},
    {"EndOfJobNameAndEmptyPanelMessage", {}, nullptr, [](CPDLInit& b, CApiPrintJob* j) { b.SendPJL_EOJNAME(j); },
     "@PJL EOJ NAME=\"Report\"\r\n@PJL RDYMSG DISPLAY=\"\"\r\n"},
    {"NoPanelMessageOnModelsThatKeepIt", {.h206 = 1u << 23}, nullptr,
     [](CPDLInit& b, CApiPrintJob* j) { b.SendPJL_EOJNAME(j); }, "@PJL EOJ NAME=\"Report\"\r\n"},
    {"NoPanelMessageOnModelsThatKeepItToo", {.h210 = 1u << 28}, nullptr,
     [](CPDLInit& b, CApiPrintJob* j) { b.SendPJL_EOJNAME(j); }, "@PJL EOJ NAME=\"Report\"\r\n"},
    {"ModelClass14TakesNoNameLines", {.h202 = tltest::ModelClass(14)}, nullptr,
     [](CPDLInit& b, CApiPrintJob* j) {
       // Both name writers run in one row, so the empty expectation covers the pair.
       b.SendPJL_JOBNAME(j);
       b.SendPJL_EOJNAME(j);
     },
     ""},
    {"Utf8NameIsTheSameInJobAndEndOfJob", {.h206 = 1 | kUnicodeNames},
     [](TicketTest& t) { t.Document(u"Caf\u00E9 \u65E5"); },
     [](CPDLInit& b, CApiPrintJob* j) {
       // The two lines have to carry the same bytes for the name. U+00E9 becomes C3 A9 and U+65E5
       // becomes E6 97 A5.
       b.SendPJL_JOBNAME(j);
       b.SendPJL_EOJNAME(j);
     },
     "@PJL JOB NAME=\"Caf\xC3\xA9 \xE6\x97\xA5\"\r\n@PJL EOJ NAME=\"Caf\xC3\xA9 \xE6\x97\xA5\"\r\n"
     "@PJL RDYMSG DISPLAY=\"\"\r\n"},

    // Job storage.
    {"NoExtendedJobControlNoLines", {.h206 = 0}, [](TicketTest& t) { Retain(t, 0); }, JobStorage, ""},
    {"PublicHold", {}, [](TicketTest& t) { Retain(t, 0); }, JobStorage,
     "@PJL SET HOLD=ON \r\n@PJL SET HOLDTYPE=PUBLIC \r\n" + kNames + "@PJL SET QTY=2\r\n"},
    {"ProofHold", {}, [](TicketTest& t) { Retain(t, 1); }, JobStorage,
     "@PJL SET HOLD=PROOF \r\n" + kNames + "@PJL SET QTY=2\r\n"},
    {"ModeFourWritesNoHold", {}, [](TicketTest& t) { Retain(t, 4); }, JobStorage, kNames + "@PJL SET QTY=2\r\n"},
    {"NoStorageOptionNoHold", {},
     [](TicketTest& t) {
       // Retain has to come first, since it would set the storage bit again. Only the hold line
       // disappears; the names and the copies line still go out.
       Retain(t, 0);
       t.SetupRecord().dwOptionFlags = 1u << 2;  // RAM disk, but the model keeps no jobs there
     },
     JobStorage, kNames + "@PJL SET QTY=2\r\n"},
    {"RamDiskHoldsJobsWhenTheModelSaysSo", {.h198 = 1u << 25},
     [](TicketTest& t) {
       // Bit 25 of h198 makes the RAM disk count as storage, so the options that give no hold in
       // the row above give one here.
       Retain(t, 1);
       t.SetupRecord().dwOptionFlags = 1u << 2;
     },
     JobStorage, "@PJL SET HOLD=PROOF \r\n" + kNames + "@PJL SET QTY=2\r\n"},
    {"StoreWithoutPrivateKeyFlagSendsNoKey", {},
     [](TicketTest& t) {
       Retain(t, 2);
       // Each mode has its own values. Mode 2 reads JobJStorageId and, when wPrintNotify is 4, the
       // one-shot ZvJobStorageAccessCode; mode 3 reads JobPPId and, when wAskJobId is 1,
       // ZvPrivatePrintAccessCode.
       jitest::PutUserValue(u"JobJStorageId", Stored("4321", 5));
     },
     JobStorage, "@PJL SET HOLD=STORE \r\n" + kNames + "@PJL SET QTY=2\r\n"},
    {"StoreWithoutAnyCodeSendsNoKey", {}, [](TicketTest& t) { Retain(t, 2, kPrivateKey); }, JobStorage,
     "@PJL SET HOLD=STORE \r\n" + kNames + "@PJL SET QTY=2\r\n"},
    {"StoreWithRememberedCode", {},
     [](TicketTest& t) {
       Retain(t, 2, kPrivateKey);
       jitest::PutUserValue(u"JobJStorageId", Stored("4321", 5));
     },
     JobStorage,
     "@PJL SET HOLD=STORE \r\n@PJL SET HOLDTYPE=PRIVATE \r\n@PJL SET HOLDKEY=\"4321\"\r\n" + kNames +
         "@PJL SET QTY=2\r\n"},
    {"StoreAskedAtPrintWithoutValueTakesDefault", {},
     [](TicketTest& t) {
       Retain(t, 2, kPrivateKey);
       // Asking at print time changes what a missing code means: mode 2 then sends the default
       // 7391, where the same settings without this line send no key at all.
       t.Main().wPrintNotify = 4;
     },
     JobStorage,
     "@PJL SET HOLD=STORE \r\n@PJL SET HOLDTYPE=PRIVATE \r\n@PJL SET HOLDKEY=\"7391\"\r\n" + kNames +
         "@PJL SET QTY=2\r\n"},
    {"PrivateWithoutCodeTakesDefault", {}, [](TicketTest& t) { Retain(t, 3); }, JobStorage,
     "@PJL SET HOLD=ON \r\n@PJL SET HOLDTYPE=PRIVATE \r\n@PJL SET HOLDKEY=\"7391\"\r\n" + kNames +
         "@PJL SET QTY=2\r\n"},
    {"ShortOneShotByteValuesBecomeDigits", {},
     [](TicketTest& t) {
       Retain(t, 3);
       t.Main().wAskJobId = 1;
       // Digits may arrive as byte values: 0x01 is sent as '1'. The explicit length 5 keeps the
       // terminating zero in the value.
       jitest::PutUserValue(u"ZvPrivatePrintAccessCode", std::string("\x01\x02\x03\x04\0", 5));
     },
     JobStorage,
     "@PJL SET HOLD=ON \r\n@PJL SET HOLDTYPE=PRIVATE \r\n@PJL SET HOLDKEY=\"1234\"\r\n" + kNames +
         "@PJL SET QTY=2\r\n"},
    {"ShortOneShotEndsAtItsFirstOtherByte", {},
     [](TicketTest& t) {
       Retain(t, 3);
       t.Main().wAskJobId = 1;
       // The literal is split so that the hex escape does not swallow the 2. The bytes 0x01, '2',
       // 'x', '4' give "12": reading stops at the x, the 4 is not picked up, and the short code is
       // still sent.
       jitest::PutUserValue(u"ZvPrivatePrintAccessCode", std::string("\x01" "2x4\0", 5));
     },
     JobStorage,
     "@PJL SET HOLD=ON \r\n@PJL SET HOLDTYPE=PRIVATE \r\n@PJL SET HOLDKEY=\"12\"\r\n" + kNames +
         "@PJL SET QTY=2\r\n"},
    {"OneShotWinsOverRemembered", {},
     [](TicketTest& t) {
       Retain(t, 2, kPrivateKey);
       t.Main().wPrintNotify = 4;
       // Both sources hold a code, and the one from the prompt, 5678, is expected instead of the
       // remembered 4321.
       jitest::PutUserValue(u"ZvJobStorageAccessCode", std::string("5678\0", 5));
       jitest::PutUserValue(u"JobJStorageId", Stored("4321", 5));
     },
     JobStorage,
     "@PJL SET HOLD=STORE \r\n@PJL SET HOLDTYPE=PRIVATE \r\n@PJL SET HOLDKEY=\"5678\"\r\n" + kNames +
         "@PJL SET QTY=2\r\n"},
    {"LongOneShotInStoredFormAsThePromptHandsItOver", LongCodes(),
     [](TicketTest& t) {
       Retain(t, 3);
       t.Main().wAskJobId = 1;
       jitest::PutUserValue(u"ZvPrivatePrintAccessCode", Stored("4711", 33));
     },
     JobStorage,
     "@PJL SET HOLD=ON \r\n@PJL SET HOLDTYPE=PRIVATE \r\n@PJL SET HOLDKEY=\"4711\"\r\n" + kNames +
         "@PJL SET QTY=2\r\n"},
    {"ShortOneShotInStoredForm", {},
     [](TicketTest& t) {
       Retain(t, 2, kPrivateKey);
       t.Main().wPrintNotify = 4;
       // Here the 5-byte value is in the stored form, so the reader has to tell it from a value of
       // the same size that holds plain digits or byte values.
       jitest::PutUserValue(u"ZvJobStorageAccessCode", Stored("8264", 5));
     },
     JobStorage,
     "@PJL SET HOLD=STORE \r\n@PJL SET HOLDTYPE=PRIVATE \r\n@PJL SET HOLDKEY=\"8264\"\r\n" + kNames +
         "@PJL SET QTY=2\r\n"},
    {"LongRememberedCodeInStoredForm", LongCodes(),
     [](TicketTest& t) {
       Retain(t, 3);
       jitest::PutUserValue(u"JobPPId", Stored("Blue Harbour 42", 33));
     },
     JobStorage,
     "@PJL SET HOLD=ON \r\n@PJL SET HOLDTYPE=PRIVATE \r\n@PJL SET HOLDKEY=\"Blue Harbour 42\"\r\n" + kNames +
         "@PJL SET QTY=2\r\n"},
    {"LongRememberedCodeInOldClearText", LongCodes(),
     [](TicketTest& t) {
       Retain(t, 3);
       // Ten letters and their terminator. A remembered long code is accepted in clear text as
       // well as in the stored form.
       jitest::PutUserValue(u"JobPPId", std::string("opensesame\0", 11));
     },
     JobStorage,
     "@PJL SET HOLD=ON \r\n@PJL SET HOLDTYPE=PRIVATE \r\n@PJL SET HOLDKEY=\"opensesame\"\r\n" + kNames +
         "@PJL SET QTY=2\r\n"},
    {"LongOverlongOneShotCountsAsMissing", LongCodes(),
     [](TicketTest& t) {
       Retain(t, 3);
       t.Main().wAskJobId = 1;
       // Forty bytes exceed the 33-byte field. The value is not cut to fit but skipped, and the
       // search goes on to the remembered code.
       jitest::PutUserValue(u"ZvPrivatePrintAccessCode", std::string(40, 'a'));
       jitest::PutUserValue(u"JobPPId", Stored("kept", 33));
     },
     JobStorage,
     "@PJL SET HOLD=ON \r\n@PJL SET HOLDTYPE=PRIVATE \r\n@PJL SET HOLDKEY=\"kept\"\r\n" + kNames +
         "@PJL SET QTY=2\r\n"},
    {"LongOneShotWithControlByteCountsAsMissing", LongCodes(),
     [](TicketTest& t) {
       Retain(t, 3);
       t.Main().wAskJobId = 1;
       // CR LF inside the key would end the HOLDKEY line early and let the rest pass as a line of
       // its own. The whole value is skipped rather than shortened to "ab".
       jitest::PutUserValue(u"ZvPrivatePrintAccessCode", std::string("ab\r\n@PJL\0", 9));
       jitest::PutUserValue(u"JobPPId", Stored("kept", 33));
     },
     JobStorage,
     "@PJL SET HOLD=ON \r\n@PJL SET HOLDTYPE=PRIVATE \r\n@PJL SET HOLDKEY=\"kept\"\r\n" + kNames +
         "@PJL SET QTY=2\r\n"},
    {"LongOneShotOf33CharactersCountsAsMissing", LongCodes(),
     [](TicketTest& t) {
       Retain(t, 3);
       t.Main().wAskJobId = 1;
       // Fills the 33 bytes and leaves no room for a terminator. With no remembered code either,
       // the default is used.
       jitest::PutUserValue(u"ZvPrivatePrintAccessCode", std::string(33, 'k'));
     },
     JobStorage,
     "@PJL SET HOLD=ON \r\n@PJL SET HOLDTYPE=PRIVATE \r\n@PJL SET HOLDKEY=\"7391\"\r\n" + kNames +
         "@PJL SET QTY=2\r\n"},
    {"LongOneShotOf32Characters", LongCodes(),
     [](TicketTest& t) {
       Retain(t, 3);
       t.Main().wAskJobId = 1;
       // The longest code that is accepted: 32 characters plus the terminator make exactly 33
       // bytes.
       jitest::PutUserValue(u"ZvPrivatePrintAccessCode", std::string(32, 'k') + '\0');
     },
     JobStorage,
     "@PJL SET HOLD=ON \r\n@PJL SET HOLDTYPE=PRIVATE \r\n@PJL SET HOLDKEY=\"" + std::string(32, 'k') +
         "\"\r\n" + kNames + "@PJL SET QTY=2\r\n"},
    {"ShortRememberedCodeTooLongForFourDigits", {},
     [](TicketTest& t) {
       Retain(t, 3);
       // Six digits are not shortened to 1234, which would lock the job with a code the user never
       // chose.
       jitest::PutUserValue(u"JobPPId", std::string("123456\0", 7));
     },
     JobStorage,
     "@PJL SET HOLD=ON \r\n@PJL SET HOLDTYPE=PRIVATE \r\n@PJL SET HOLDKEY=\"7391\"\r\n" + kNames +
         "@PJL SET QTY=2\r\n"},
    {"ConfiguredDefaultCode", {},
     [](TicketTest& t) { Retain(t, 3); },
     [](CPDLInit& b, CApiPrintJob* j) {
       // Set inside the call and not in the settings step, because the setting lasts only as long
       // as this object. The leading zero shows that the code is handled as text.
       zv::settings::ScopedSetting code("DefaultAccessCode", "0815");
       b.SendPJL_JOBSTORAGE(j);
     },
     "@PJL SET HOLD=ON \r\n@PJL SET HOLDTYPE=PRIVATE \r\n@PJL SET HOLDKEY=\"0815\"\r\n" + kNames +
         "@PJL SET QTY=2\r\n"},
    {"MalformedDefaultCodeSettingIsIgnored", {},
     [](TicketTest& t) { Retain(t, 3); },
     [](CPDLInit& b, CApiPrintJob* j) {
       // Five digits are one too many, so the built-in 7391 stays in force instead of 1234.
       zv::settings::ScopedSetting code("DefaultAccessCode", "12345");
       b.SendPJL_JOBSTORAGE(j);
     },
     "@PJL SET HOLD=ON \r\n@PJL SET HOLDTYPE=PRIVATE \r\n@PJL SET HOLDKEY=\"7391\"\r\n" + kNames +
         "@PJL SET QTY=2\r\n"},
    {"CodeJobWithoutBarcode", {}, [](TicketTest& t) { Retain(t, 5); }, JobStorage,
     "@PJL SET HOLD=KTEMPORARY\r\n@PJL SET HOLDTYPE=PUBLIC \r\n@PJL SET KBARCODEOUTPUT=OFF\r\n" + kDate + kNames +
         "@PJL SET QTY=2\r\n"},
    {"CodeJobBarcodeOnFirstPage", {},
     [](TicketTest& t) {
       Retain(t, 6);
       // Bit 0 asks for the barcode and the position starts at bit 3, so the value is 1 + 40 = 41.
       // Without bit 1 the output is FIRST.
       t.Main().Barcode.dwFlags = 1u | (5u << 3);
     },
     JobStorage,
     "@PJL SET HOLD=KPERMANENT\r\n@PJL SET HOLDTYPE=PUBLIC \r\n@PJL SET KBARCODEOUTPUT=FIRST\r\n"
     "@PJL SET KBARCODEPOSITION=5\r\n" +
         kDate + kNames + "@PJL SET QTY=2\r\n"},
    {"BarcodePositionTurnsWithLandscape", {},
     [](TicketTest& t) {
       Retain(t, 5);
       // Bit 1 turns FIRST into ALL. Landscape moves the position on by two, from 5 to 7.
       t.Main().Barcode.dwFlags = 1u | 2u | (5u << 3);
       t.Landscape();
     },
     JobStorage,
     "@PJL SET HOLD=KTEMPORARY\r\n@PJL SET HOLDTYPE=PUBLIC \r\n@PJL SET KBARCODEOUTPUT=ALL\r\n"
     "@PJL SET KBARCODEPOSITION=7\r\n" +
         kDate + kNames + "@PJL SET QTY=2\r\n"},
    {"BarcodePositionWrapsAndAddsPrintId", {},
     [](TicketTest& t) {
       Retain(t, 5);
       // Position 7 moves on by two and wraps around after 7, which gives 1. Bit 2 then adds 128
       // for the print identifier, hence 129.
       t.Main().Barcode.dwFlags = 1u | 4u | (7u << 3);
       t.Landscape();
     },
     JobStorage,
     "@PJL SET HOLD=KTEMPORARY\r\n@PJL SET HOLDTYPE=PUBLIC \r\n@PJL SET KBARCODEOUTPUT=FIRST\r\n"
     "@PJL SET KBARCODEPOSITION=129\r\n" +
         kDate + kNames + "@PJL SET QTY=2\r\n"},
    {"VirtualMailboxBinsInOrder", {},
     [](TicketTest& t) {
       Retain(t, 7);
       t.Main().dwFlags |= 1u << 7;  // collated: the device makes the copies
       // One bit for each list entry: 3 selects both, so the bins are 1 from the first and 3, 4, 5
       // from the second.
       t.Main().Vmb.dwBoxBits[0] = 3;
       TwoMailboxes(t);
     },
     JobStorage,
     "@PJL SET HOLD=KVIRTUALMAILBOX\r\n@PJL SET QTY=2\r\n@PJL SET KVMBOUTBINSTART=1\r\n@PJL SET KVMBBIN=1\r\n"
     "@PJL SET KVMBBIN=3\r\n@PJL SET KVMBBIN=4\r\n@PJL SET KVMBBIN=5\r\n" +
         kDate + kNames + "@PJL SET QTY=2\r\n"},
    {"VirtualMailboxOfTheAnsiPlatformFlag", {},
     [](TicketTest& t) {
       Retain(t, 7);
       t.job->dwPlatform = 3;
       // No box bit is set here. On platform 3 this flag stands for the first entry, so only bin 1
       // is listed, and without the collation flag the mailbox QTY is 1.
       t.Main().dwFlags |= 1u << 26;
       TwoMailboxes(t);
     },
     JobStorage,
     "@PJL SET HOLD=KVIRTUALMAILBOX\r\n@PJL SET QTY=1\r\n@PJL SET KVMBOUTBINSTART=1\r\n@PJL SET KVMBBIN=1\r\n" +
         kDate + kNames + "@PJL SET QTY=2\r\n"},
    {"VirtualMailboxWithoutList", {}, [](TicketTest& t) { Retain(t, 7); }, JobStorage,
     "@PJL SET HOLD=KVIRTUALMAILBOX\r\n@PJL SET QTY=1\r\n" + kDate + kNames + "@PJL SET QTY=2\r\n"},
    {"BoxSendsOneCopyWithoutCollation", {},
     [](TicketTest& t) {
       Retain(t, 8);
       t.SetupRecord().dwOptionFlags = 0;  // boxes need no storage option
       t.Dev().dmCopies = 3;
       // Copies the four characters without a terminator. The leading zeros must reach the MBOX
       // line unchanged.
       std::memcpy(t.Main().JobStorage.szBoxSelection, "0012", 4);
     },
     JobStorage,
     "@PJL SET MBOX=0012\r\n@PJL SET MJOBPROCESS=PRIVATEDATA \r\n" + kNames + "@PJL SET QTY=1\r\n"},
    {"BoxWithCollationSendsTheCopies", {},
     [](TicketTest& t) {
       Retain(t, 8);
       t.Main().dwFlags |= 1u << 7;
       std::memcpy(t.Main().JobStorage.szBoxSelection, "7", 2);
     },
     JobStorage, "@PJL SET MBOX=7\r\n@PJL SET MJOBPROCESS=PRIVATEDATA \r\n" + kNames + "@PJL SET QTY=2\r\n"},
    {"FormGallery", {}, [](TicketTest& t) { Retain(t, 9); }, JobStorage,
     "@PJL SET MJOBPROCESS=FORMGALLERY \r\n" + kNames + "@PJL SET QTY=1\r\n"},
    {"UserBoxModeLeftToTheBoxWriter", {}, [](TicketTest& t) { Retain(t, 10); }, JobStorage,
     kNames + "@PJL SET QTY=2\r\n"},
    {"NotStoredCopiesLineWithOptionBit12", {},
     [](TicketTest& t) {
       t.SetupRecord().dwOptionFlags = 1u << 12;
       t.Dev().dmCopies = 4;
     },
     JobStorage, "@PJL SET COPIES=4\r\n"},
    {"NotStoredQtyWithOptionBit12AndCollation", {},
     [](TicketTest& t) {
       // With bit 21 and collation added to bit 12, the count moves from the COPIES line to a QTY
       // line.
       t.SetupRecord().dwOptionFlags = (1u << 12) | (1u << 21);
       t.Main().dwFlags |= 1u << 7;
       t.Dev().dmCopies = 4;
     },
     JobStorage, "@PJL SET QTY=4\r\n"},
    {"NotStoredNoApplicationCollationNoCopyLine", {},
     [](TicketTest& t) {
       // Four copies are requested, but without option bit 12 or collation no line mentions them.
       t.SetupRecord().dwOptionFlags = 1u << 1;
       t.Dev().dmCopies = 4;
     },
     JobStorage, ""},
    {"NotStoredApplicationCollation", {},
     [](TicketTest& t) {
       t.Dev().dmCopies = 4;
       t.Dev().dmCollate = 1;
       // dmCollate counts only when DM_COLLATE is set in dmFields. Even so nothing is sent here;
       // the next row adds bit 18 of h198 and gets QTY=4.
       t.Dev().dmFields |= DM_COLLATE;
     },
     [](CPDLInit& b, CApiPrintJob* j) { b.SendPJL_JOBSTORAGE(j); }, ""},
    {"NotStoredApplicationCollationWithStorage", {.h198 = 1u << 18},
     [](TicketTest& t) {
       t.Dev().dmCopies = 4;
       t.Dev().dmCollate = 1;
       t.Dev().dmFields |= DM_COLLATE;
     },
     JobStorage, "@PJL SET QTY=4\r\n"},
    {"NotStoredNamesOnRequestButNoCopiesForClass7", {.h206 = 1 | (1u << 6)},
     [](TicketTest& t) {
       // Bit 6 of h206 brings the name lines without a stored job. With bPdlId 7 no copies line
       // follows, although option bit 12 is set.
       t.SetupRecord().bPdlId = 7;
       t.SetupRecord().dwOptionFlags = 1u << 12;
     },
     JobStorage, kNames},

    // Duplex.
    {"Simplex", {}, nullptr, [](CPDLInit& b, CApiPrintJob* j) { b.SendPJL_DUPLEX(j); }, "@PJL SET DUPLEX=OFF \r\n"},
    {"DuplexLongEdge", {.h190 = 1u << 16},
     [](TicketTest& t) {
       t.Main().Duplex.wFlags = 9;
       // The numbers match the Windows DEVMODE values: 2 is DMDUP_VERTICAL, the long edge, and 3
       // is DMDUP_HORIZONTAL, the short edge.
       t.Main().Duplex.wDuplex = 2;
     },
     [](CPDLInit& b, CApiPrintJob* j) { b.SendPJL_DUPLEX(j); },
     "@PJL SET DUPLEX=ON \r\n@PJL SET BINDING=LONGEDGE \r\n"},
    {"DuplexShortEdge", {.h190 = 1u << 16},
     [](TicketTest& t) {
       t.Main().Duplex.wFlags = 9;
       t.Main().Duplex.wDuplex = 3;
     },
     [](CPDLInit& b, CApiPrintJob* j) { b.SendPJL_DUPLEX(j); },
     "@PJL SET DUPLEX=ON \r\n@PJL SET BINDING=SHORTEDGE \r\n"},
};

// The row name becomes part of the test name, so it has to be unique and made of letters, digits
// and underscores; googletest refuses other names.
INSTANTIATE_TEST_SUITE_P(Rows, JobLinesTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

class JobStorageStateTest : public TicketTest {};

// The print-time hand-off value "PrinterName" set; *phKey its open key.
void SetHandOff(HKEY* phKey) {
  // A failing ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE. The
  // key stays open and the caller closes it.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Morvade Quel", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            phKey, nullptr),
            ERROR_SUCCESS);
  // Four bytes are the letter P and its terminator, two bytes each.
  ASSERT_EQ(RegSetValueExW(*phKey, u"PrinterName", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"P"), 4), ERROR_SUCCESS);
}

// The one-shot code is used once; the hand-off printer name goes with it.
TEST_F(JobStorageStateTest, OneShotCodeAndPrinterNameAreDeleted) {
  Retain(*this, 3);
  Main().wAskJobId = 1;
  jitest::PutUserValue(u"ZvPrivatePrintAccessCode", std::string("\x09\x08\x07\x06\0", 5));
  HKEY hKey = nullptr;
  ASSERT_NO_FATAL_FAILURE(SetHandOff(&hKey));
  CPDLInit base;
  base.SendPJL_JOBSTORAGE(job.get());
  EXPECT_NE(job->Take().find("HOLDKEY=\"9876\""), std::string::npos);
  EXPECT_FALSE(jitest::HasUserValue(u"ZvPrivatePrintAccessCode"));
  // Null buffers make this a pure question of whether the value still exists.
  EXPECT_NE(RegQueryValueExW(hKey, u"PrinterName", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  RegCloseKey(hKey);

  // The second job of the same settings falls back to the default.
  base.SendPJL_JOBSTORAGE(job.get());
  // wAskJobId is still 1, but the one-shot value is gone and no JobPPId was ever written, so 7391
  // is all that is left.
  EXPECT_NE(job->Take().find("HOLDKEY=\"7391\""), std::string::npos);
}

// A stored access code that finds no buffer sends no hold line (an empty
// code would store the job unprotected): the writer answers false and the
// full header stops there; the stored code and the hand-off stay. Where
// no stored code is read the lines go out as before.
TEST_F(JobStorageStateTest, NoBufferForAStoredCodeStopsTheHoldLines) {
  struct PointGuard {
    // Replaces the hook at the buffer's allocation with one that throws. The destructor removes it
    // on every way out of the block, so later cases and tests are not affected.
    PointGuard() { zv::testpoint::SetForTests(CPDLInit::kStoredCodeBufferPoint, [] { throw std::bad_alloc(); }); }
    ~PointGuard() { zv::testpoint::SetForTests(CPDLInit::kStoredCodeBufferPoint, nullptr); }
  };
  struct Case {
    const char* name;
    DWORD mode;
    const char16_t* stored;  // the remembered code's value, or none
    bool stops;
    const char* hold;  // the hold line when the writer goes on
  } cases[] = {
      {"stored job with a private key", 2 | kPrivateKey, u"JobJStorageId", true, ""},
      {"private job", 3, u"JobPPId", true, ""},
      {"private job without a stored code: the default code", 3, nullptr, false, "HOLDKEY=\"7391\""},
      {"public hold reads no code", 0, u"JobPPId", false, "HOLD=ON "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Codes left by the previous case would change the outcome of this one, above all the case
    // that must find no stored code.
    RegDeleteTreeW(HKEY_CURRENT_USER, jitest::kUserKey);
    Retain(*this, c.mode);
    // The stored form is prepared before the guard exists, so only the writers under test meet the
    // failure.
    if (c.stored) jitest::PutUserValue(c.stored, Stored("2468", 5));
    HKEY hKey = nullptr;
    ASSERT_NO_FATAL_FAILURE(SetHandOff(&hKey));
    CPDLInit base;
    // Discards output left over from the previous case.
    job->Take();
    bool bLines = false, bHeader = false;
    std::string lines, header;
    {
      const PointGuard guard;
      bLines = base.SendPJL_JOBSTORAGE(job.get());
      lines = job->Take();
      // The header is sent separately under the same failure, to show that the false answer also
      // stops the caller.
      bHeader = base.SendPJLJobHeader(job.get());
      header = job->Take();
    }
    EXPECT_EQ(bLines, !c.stops);
    EXPECT_EQ(bHeader, !c.stops);
    if (c.stops) {
      EXPECT_EQ(lines, "");
      // The header may hold lines written before the stop, so it is searched instead of being
      // compared with an empty text.
      EXPECT_EQ(header.find("HOLD"), std::string::npos) << header;
      EXPECT_EQ(header.find("@PJL ENTER LANGUAGE"), std::string::npos) << header;
      EXPECT_TRUE(jitest::HasUserValue(c.stored));
      EXPECT_EQ(RegQueryValueExW(hKey, u"PrinterName", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    } else {
      EXPECT_NE(lines.find(c.hold), std::string::npos) << lines;
      EXPECT_NE(header.find(c.hold), std::string::npos) << header;
      EXPECT_NE(header.find("@PJL ENTER LANGUAGE"), std::string::npos) << header;
    }
    RegCloseKey(hKey);
  }
}

// The ANSI platform's mailbox flag moves into the selection of the job's
// settings.
TEST_F(JobStorageStateTest, AnsiMailboxFlagMovesIntoTheSelection) {
  Retain(*this, 7);
  job->dwPlatform = 3;
  Main().dwFlags |= 1u << 26;
  CPDLInit base;
  base.SendPJL_HOLDKVIRTUALMAILBOX(job.get());
  EXPECT_EQ(Main().dwFlags & (1u << 26), 0u);
  // Bit 0, the first box, is now selected and the flag is cleared, so writing the line changes the
  // job's own settings.
  EXPECT_EQ(Main().Vmb.dwBoxBits[0], 1u);
}

TEST(DigitsAndTextTest, NormalizeDigitsAndCopyText) {
  struct Case {
    std::string in;
    const char* expected;
  };
  // A zero byte counts as the digit 0 and does not end the text: 0x00, 0x09, '7', '8' give "0978".
  // Any other byte ends it, so 0xFF after "12" leaves "12" and a leading blank leaves nothing.
  for (const Case& c : {Case{std::string("\x01\x02\x03\x04", 4), "1234"}, Case{std::string("\0\x09" "7" "8", 4), "0978"},
                        Case{std::string("12\xFF" "4", 4), "12"}, Case{std::string(" 123", 4), ""}}) {
    char out[8];
    // The filler reveals how far the function writes: four digits and a terminator take out[0] to
    // out[4], and out[5] has to keep its z.
    std::memset(out, 'z', sizeof out);
    CPDLInit::NormalizeDigits(out, reinterpret_cast<const BYTE*>(c.in.data()), 4);
    EXPECT_STREQ(out, c.expected);
    EXPECT_EQ(out[5], 'z') << "only n + 1 bytes are cleared";
  }
  // Five bytes hold four characters and the terminator. A null source gives an empty text instead
  // of being read.
  char dest[5];
  EXPECT_STREQ(CPDLInit::CopyText(dest, sizeof dest, "abcdefgh"), "abcd");
  EXPECT_STREQ(CPDLInit::CopyText(dest, sizeof dest, nullptr), "");
}

}  // namespace
