// Batch copies: a job that buffers on the host collects its document, and
// at its end sends it once per set, each after its cover page, with the
// PJL copy count replaced or the document repeated; the built-in and the
// template cover pages with the settings' texts cleaned, checked against the
// spooler's job file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../../framework/tests/printer_data_model_test_support.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/handles.h"
#include "platform/spooler.h"
#include "platform/testpoint.h"
#include "render/batch_cover.h"
#include "render/print_job.h"
#include "spooler_job_fixture.h"

namespace {

constexpr char16_t kPrinter[] = u"ZV Batch Printer";
constexpr char16_t kDriver[] = u"ZV Batch Driver";

// One set: title, copies, paper size, source, media type, orientation.
struct Set {
  std::u16string title;
  WORD copies, size, source, media, orientation;
};

class BatchCopiesTest : public SpoolerJobTest {
 protected:
  BatchCopiesTest() : SpoolerJobTest(kPrinter, kDriver, u"Batch") {}
  // A new printer and spooler job for the next case.
  void Fresh() {
    TearDown();
    SetUp();
  }
  std::string JobText() {
    const std::vector<BYTE> b = zv::spooler::ReadJobBytes(id_);
    return std::string(b.begin(), b.end());
  }
  // The printer's setup record (a hard disk: the job buffers on the host;
  // the given flag word +16, user-login byte and user name) and printer
  // data with a DEVMODE whose pdMain has batch copy on with these sets.
  void Bind(CPrinterData& pd, const std::vector<Set>& sets, bool bCovers, DWORD dwSetCount = 0,
            const std::u16string& name = u"Quarterly", DWORD dwFlags16 = 0, BYTE bUserLogin = 0,
            const char* pszUser = "Alice") {
    std::vector<BYTE> record(kPrinterSetupSize, 0);
    auto* ps = reinterpret_cast<PRINTER_SETUP*>(record.data());
    ps->dwSize = kPrinterSetupSize;
    ps->dwVersion = kPrinterSetupVersion;
    ps->dwOptionFlags = 0x2;
    ps->sAdminFlags.dwFlags = dwFlags16;
    ps->sAdminFlags2.bUserLogin = bUserLogin;
    std::strncpy(ps->szUserName, pszUser, sizeof(ps->szUserName) - 1);
    StoreSetupAndBind(pd, record);
    if (HasFatalFailure()) return;
    const std::vector<BYTE> devmode = mdtest::MakeDevMode();
    ASSERT_TRUE(pd.SetCurrentDevModeWForTest(devmode.data(), devmode.size()));
    auto* pMain = reinterpret_cast<PDMAIN*>(pd.GetMainPrivateData());
    ASSERT_NE(pMain, nullptr);
    pMain->bBatchCopy = 1;
    pMain->bBatchCopyCovers = bCovers ? 1 : 0;
    pMain->dwBatchSetCount = dwSetCount ? dwSetCount : static_cast<DWORD>(sets.size());
    std::memset(pMain->wszBatchJobName, 0, sizeof pMain->wszBatchJobName);
    std::memcpy(pMain->wszBatchJobName, name.data(), std::min<size_t>(name.size(), 259) * 2);
    for (size_t i = 0; i < sets.size() && i < 10; ++i) {
      BYTE* p = pMain->BatchCopySet[i];
      std::memset(p, 0, 92);
      std::memcpy(p, sets[i].title.data(), std::min<size_t>(sets[i].title.size(), 40) * 2);
      const WORD words[5] = {sets[i].copies, sets[i].size, sets[i].source, sets[i].media, sets[i].orientation};
      std::memcpy(p + 82, words, sizeof words);
    }
  }
  void SetTemplate(const std::u16string& path) {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(kPrinter, &h, &defaults));
    ASSERT_EQ(SetPrinterDataW(h, u"JtBatchCopyTemplate", REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                              static_cast<DWORD>((path.size() + 1) * 2)),
              ERROR_SUCCESS);
    ClosePrinter(h);
  }
  // A job of these settings that collected the stream and replayed it.
  std::string Replay(CPrinterData& pd, const std::string& stream) {
    CPrintJob job(&info_, 2, &pd);
    job.JobStartDoc(0);
    EXPECT_TRUE(job.IsBatchCollecting());
    EXPECT_TRUE(job.WritePrinterData(stream.data(), static_cast<DWORD>(stream.size())));
    EXPECT_TRUE(JobText().empty());  // collected, not sent
    EXPECT_EQ(job.ReplayBatchCopies(), 0);
    EXPECT_EQ(job.GetBatchFile(), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(job.IsBatchCollecting());
    return JobText();
  }
};

std::string Filler(size_t n) { return std::string(n, 'x'); }

}  // namespace

TEST(FindPjlQty, FindsTheCountOfTheFirstLine) {
  struct Case {
    const char* what;
    std::string bytes;
    bool found;
    DWORD start, end;
  };
  const std::string head = "\x1B%-12345X@PJL JOB NAME=\"a\"\r\n";  // 28 bytes
  const Case cases[] = {
      {"upper case", head + "@PJL SET QTY=1\r\n@PJL SET QTY=7\r\n", true, 41, 42},
      {"lower case, two digits", head + "@pjl set qty=12\r\n", true, 41, 43},
      {"none", head + "@PJL SET COPIES=2\r\n", false, 0, 0},
      {"31 bytes are never searched", "@PJL SET QTY=2\r\n" + Filler(15), false, 31, 31},
      {"32 bytes are", "@PJL SET QTY=2\r\n" + Filler(16), true, 13, 14},
      {"the line at the very end", Filler(30) + "@PJL SET QTY", true, 42, 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An exact-size copy: nothing past it is read.
    std::vector<BYTE> bytes(c.bytes.begin(), c.bytes.end());
    DWORD start = 99, end = 99;
    EXPECT_EQ(CPrintJob::FindPjlQty(bytes.data(), static_cast<DWORD>(bytes.size()), &start, &end), c.found);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
  }
}

// The job decides once, at the first question, whether it collects: later
// changes of pdMain do not change its answer, and from the replay on it
// no longer collects.
TEST_F(BatchCopiesTest, CollectionIsDecidedOnceAndEndsWithTheReplay) {
  CPrinterData pd;
  Bind(pd, {{u"A", 1, 9, 1, 1, 1}}, false);
  auto* pMain = reinterpret_cast<PDMAIN*>(pd.GetMainPrivateData());
  {
    CPrintJob job(&info_, 2, &pd);
    EXPECT_TRUE(job.IsBatchCollecting());
    pMain->bBatchCopy = 0;
    EXPECT_TRUE(job.IsBatchCollecting());
    pMain->bBatchCopy = 1;
    job.ReplayBatchCopies();
    EXPECT_FALSE(job.IsBatchCollecting());
  }
  for (BYTE flag : {BYTE{0}, BYTE{2}}) {  // only 1 means on
    pMain->bBatchCopy = flag;
    CPrintJob job(&info_, 2, &pd);
    EXPECT_FALSE(job.IsBatchCollecting()) << int{flag};
    pMain->bBatchCopy = 1;
    EXPECT_FALSE(job.IsBatchCollecting()) << int{flag};
  }
  // PostScript output is never held on the host: no collection.
  pd.GetPrinterSetup()->bPdlId = 3;
  CPrintJob postscript(&info_, 2, &pd);
  EXPECT_FALSE(postscript.IsBatchCollecting());
}

// The copy count of the job header replaced by each set's, the stream sent
// once a set; without a count in the first 5120 bytes (or in a stream of 31
// bytes or fewer) the stream goes out copies times.
TEST_F(BatchCopiesTest, EachSetGetsTheStreamWithItsCopies) {
  const std::string header = "\x1B%-12345X@PJL JOB\r\n@PJL SET QTY=1\r\n";
  const std::string body = "<" + Filler(6000) + ">";
  struct Case {
    const char* what;
    std::string stream;
    std::string expected;
  };
  const std::string late = "\x1B%-12345X" + Filler(5200) + "@PJL SET QTY=1\r\n";
  const Case cases[] = {
      {"count replaced", header + body,
       "\x1B%-12345X@PJL JOB\r\n@PJL SET QTY=3\r\n" + body + "\x1B%-12345X@PJL JOB\r\n@PJL SET QTY=12\r\n" + body},
      {"no count: repeated", "\x1B%-12345X@PJL JOB\r\n" + body,
       [&] {
         std::string s;
         for (int i = 0; i < 15; ++i) s += "\x1B%-12345X@PJL JOB\r\n" + body;
         return s;
       }()},
      {"a count past 5120 bytes is not looked for", late,
       [&] {
         std::string s;
         for (int i = 0; i < 15; ++i) s += late;
         return s;
       }()},
      {"31 bytes", "@PJL SET QTY=1\r\n" + Filler(15),
       [&] {
         std::string s;
         for (int i = 0; i < 15; ++i) s += "@PJL SET QTY=1\r\n" + Filler(15);
         return s;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    CPrinterData pd;
    Bind(pd, {{u"One", 3, 9, 1, 1, 1}, {u"Two", 12, 9, 1, 1, 1}, {u"None", 0, 9, 1, 1, 1}}, false);
    EXPECT_EQ(Replay(pd, c.stream), c.expected);
  }
}

// The built-in cover page of each set, piece by piece: the small layout
// (paper size 45 to 48) in 14 points, landscape small ones on compact
// lines, everything else in 20 points.
TEST_F(BatchCopiesTest, BuiltInCoverPagesBySizeAndOrientation) {
  struct Case {
    const char* what;
    WORD size, orientation;
    const char* font;
    const char* name;
    const char* title;
    const char* copies;
  };
  const Case cases[] = {
      {"size 46 in landscape", 46, 2, "14", "MAP 1, 0.5; ", "MAP 1, 1; ", "MAP 1, 1.5; "},
      {"size 46 in portrait", 46, 1, "14", "MAP 1, 1; ", "MAP 1, 2; ", "MAP 1, 3; "},
      {"A4 in landscape", 9, 2, "20", "MAP 1, 1; ", "MAP 1, 2; ", "MAP 1, 3; "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    CPrinterData pd;
    Bind(pd, {{u"Set A", 2, c.size, 4, 7, c.orientation}}, true);
    const std::string sent = Replay(pd, "STREAM");
    const std::string cover =
        std::string("\n!R! PAGE; EXIT;") + "\n!R!SEM6;SFNT 'Arial', " + c.font + ";\n" +
        "PSRC 4; MTYP 7; SPSZ " + std::to_string(c.size) + "; SPO " + (c.orientation == 1 ? "P" : "L") + ";\n" +
        c.name + "TEXT \"Quarterly\", N;\n" + c.title + "TEXT \"Set A\", N;\n" + c.copies +
        "TEXT \"# of copies: 2\", N;\n" + "EXIT;\n" + "!R!SEM6;EXIT;@PJL SET USERNAME=\"Alice\"\n" +
        "!R! PAGE; EXIT;\n";
    EXPECT_EQ(sent, cover + "STREAMSTREAM");
  }
}

// Texts of the settings: a double quote puts the text between single
// quotes, and the delimiting quote, ';' and control characters go; a text
// too long for its line is cut and the line keeps its end.
TEST_F(BatchCopiesTest, CoverTextsCannotEndTheirCommand) {
  struct Case {
    const char* what;
    std::u16string title;
    std::string line;
  };
  const Case cases[] = {
      {"a double quote", u"The \"best\" set", "MAP 1, 2; TEXT 'The \"best\" set', N;\n"},
      {"both quotes", u"It's \"x\"; EXIT;", "MAP 1, 2; TEXT 'Its \"x\" EXIT', N;\n"},
      {"control characters", u"A\r\nB\x1B" u"C", "MAP 1, 2; TEXT \"ABC\", N;\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    CPrinterData pd;
    Bind(pd, {{c.title, 1, 9, 1, 1, 1}}, true);
    const std::string sent = Replay(pd, "S");
    EXPECT_NE(sent.find(c.line), std::string::npos) << sent;
  }
  // A batch name of 259 characters: its line is cut to 259 bytes with its
  // end kept.
  Fresh();
  CPrinterData pd;
  Bind(pd, {{u"T", 1, 9, 1, 1, 1}}, true, 0, std::u16string(259, u'n'));
  const std::string sent = Replay(pd, "S");
  const std::string prefix = "MAP 1, 1; TEXT \"";
  const size_t at = sent.find(prefix);
  ASSERT_NE(at, std::string::npos);
  const std::string line = sent.substr(at, sent.find('\n', at) + 1 - at);
  EXPECT_EQ(line, prefix + std::string(259 - prefix.size() - 6, 'n') + "\", N;\n");
}

// No cover page when the setup record switches them off (flag 0x4 of +16,
// or user login byte 1); more than 10 sets print the first 10.
TEST_F(BatchCopiesTest, CoverSwitchesAndTheSetLimit) {
  for (const auto& [flags, login] : {std::pair<DWORD, BYTE>{0x4, 0}, {0, 1}}) {
    Fresh();
    CPrinterData pd;
    Bind(pd, {{u"A", 1, 9, 1, 1, 1}}, true, 0, u"Quarterly", flags, login);
    EXPECT_EQ(Replay(pd, "S"), "S");
  }
  Fresh();
  CPrinterData pd;
  std::vector<Set> sets(10, Set{u"A", 1, 9, 1, 1, 1});
  Bind(pd, sets, false, 12);
  // What lies behind the tenth set would read as two more sets of a copy.
  auto* pMain = reinterpret_cast<BYTE*>(pd.GetMainPrivateData());
  for (size_t set : {size_t{10}, size_t{11}}) {
    const WORD one = 1;
    std::memcpy(pMain + 3436 + set * 92 + 82, &one, 2);
  }
  EXPECT_EQ(Replay(pd, "S"), std::string(10, 'S'));
}

// A template's placeholders, at its start and back to back; a "%" that
// begins none stays; the texts lose control characters only. A template
// over 1 MB gives no cover page.
TEST_F(BatchCopiesTest, TemplateCoverPages) {
  WCHAR dir[MAX_PATH] = {};
  ASSERT_NE(GetTempPathW(MAX_PATH, dir), 0u);
  const std::u16string path = std::u16string(dir) + u"zv_batch_template.txt";
  const std::string text =
      "%NUMCOPIES% copies; %BATCHJOBNAME%%COVERPAGETITLE% 100% %PAPERSOURCE%;%MEDIATYPE%;%PAPERSIZE%;%ORIENTATION%;%X";
  auto write = [&](const std::string& content) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD cb = 0;
    ASSERT_TRUE(WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &cb, nullptr));
    CloseHandle(h);
  };
  write(text);
  {
    CPrinterData pd;
    Bind(pd, {{u"Ti\"tle;\n", 3, 46, 4, 7, 2}}, true, 0, u"Job's");
    SetTemplate(path);
    EXPECT_EQ(Replay(pd, "S"), "3 copies; Job'sTi\"tle; 100% PSRC 4;MTYP 7;SPSZ 46;SPO L;%XSSS");
  }
  Fresh();
  write(std::string((1u << 20) + 1, ' '));
  {
    CPrinterData pd;
    Bind(pd, {{u"A", 1, 9, 1, 1, 1}}, true);
    SetTemplate(path);
    EXPECT_EQ(Replay(pd, "S"), "S");
  }
  DeleteFileW(path.c_str());
}

// The template expansion on its own: every placeholder at the very end, a
// lone "%" at the end, and nothing read past the text.
TEST(BatchTemplate, PlaceholdersAtTheEnd) {
  zv::batch::CoverFields f;
  f.jobName = "J";
  f.title = "T";
  f.wCopies = 5;
  for (const std::string& t : {std::string("%NUMCOPIES%"), std::string("a%"), std::string("%NUMCOPIES")}) {
    std::vector<BYTE> bytes(t.begin(), t.end());
    std::string out;
    zv::batch::ExpandTemplate(bytes.data(), bytes.size(), f,
                              [&](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); });
    EXPECT_EQ(out, t == "%NUMCOPIES%" ? "5" : t);
  }
}

// The spooler refuses the replay's writes (a full disk): the replay stops
// at the first refused write instead of offering every set's copies, and
// the job keeps the cause for the end of the document to report.
TEST_F(BatchCopiesTest, AReplayStopsAtItsFirstLostWriteAndTheJobKeepsTheCause) {
  namespace tp = zv::testpoint;
  CPrinterData pd;
  Bind(pd, {{u"A", 3, 9, 1, 1, 1}, {u"B", 2, 9, 1, 1, 1}}, true);
  CPrintJob job(&info_, 2, &pd);
  job.JobStartDoc(0);
  ASSERT_TRUE(job.IsBatchCollecting());
  const std::string stream = Filler(20000);  // no copy count: each copy repeats the document
  ASSERT_TRUE(job.WritePrinterData(stream.data(), static_cast<DWORD>(stream.size())));
  EXPECT_EQ(job.OutputError(), 0u);
  const int failedBefore = tp::FailedCountForTests(tp::kSpoolWrite);
  {
    tp::ScopedFailure full(tp::kSpoolWrite);
    EXPECT_EQ(job.ReplayBatchCopies(), 0);
  }
  EXPECT_EQ(tp::FailedCountForTests(tp::kSpoolWrite) - failedBefore, 1);
  EXPECT_EQ(job.OutputError(), 112u);  // ERROR_DISK_FULL
  EXPECT_FALSE(job.IsBatchCollecting());
}


// The collection file refuses a write (a full disk): the write fails with
// the file's cause and the job keeps it, and the replay then sends none of
// the sets (each would be cut).
TEST_F(BatchCopiesTest, ACollectionWriteTheFileRefusesFailsTheJobWithItsCause) {
  CPrinterData pd;
  Bind(pd, {{u"A", 2, 9, 1, 1, 1}, {u"B", 1, 9, 1, 1, 1}}, true);
  CPrintJob job(&info_, 2, &pd);
  job.JobStartDoc(0);
  ASSERT_TRUE(job.IsBatchCollecting());
  ASSERT_NE(job.GetBatchFile(), INVALID_HANDLE_VALUE);
  const std::string head = "head";
  ASSERT_TRUE(job.WritePrinterData(head.data(), static_cast<DWORD>(head.size())));
  ASSERT_TRUE(zv::fs::FailWritesForTests(job.GetBatchFile(), ERROR_DISK_FULL));
  const std::string body = Filler(300);
  SetLastError(0);
  EXPECT_FALSE(job.WritePrinterData(body.data(), static_cast<DWORD>(body.size())));
  EXPECT_EQ(GetLastError(), 112u);  // ERROR_DISK_FULL
  EXPECT_EQ(job.OutputError(), 112u);
  ASSERT_TRUE(zv::fs::FailWritesForTests(job.GetBatchFile(), 0));
  EXPECT_EQ(job.ReplayBatchCopies(), 0);
  EXPECT_EQ(JobText(), "");
  EXPECT_EQ(job.OutputError(), 112u);
}

// A cover page whose writes do not go out says so and stops at the first:
// a template page the spooler refuses (a full disk) ends at that write,
// and a built-in page after the loss writes nothing at all.
TEST_F(BatchCopiesTest, ACoverPageWhoseWritesAreLostSaysSoAndStops) {
  namespace tp = zv::testpoint;
  WCHAR dir[MAX_PATH] = {};
  ASSERT_NE(GetTempPathW(MAX_PATH, dir), 0u);
  const std::u16string path = std::u16string(dir) + u"zv_batch_lost_template.txt";
  {
    // Each "%" that begins no placeholder is a write of its own.
    std::string text;
    for (int i = 0; i < 12000; ++i) text += "%x";
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD cb = 0;
    ASSERT_TRUE(WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &cb, nullptr));
    CloseHandle(h);
  }
  CPrinterData pd;
  Bind(pd, {{u"A", 1, 9, 1, 1, 1}}, false);
  CPrintJob job(&info_, 2, &pd);
  job.JobStartDoc(0);
  ASSERT_TRUE(job.IsBatchCollecting());
  ASSERT_TRUE(job.WritePrinterData("S", 1));
  ASSERT_EQ(job.ReplayBatchCopies(), 0);  // from now on the job writes to the spooler
  ASSERT_EQ(JobText(), "S");

  SetTemplate(path);
  const int failedBefore = tp::FailedCountForTests(tp::kSpoolWrite);
  {
    tp::ScopedFailure full(tp::kSpoolWrite);
    EXPECT_EQ(job.WriteBatchCoverPage(u"J", u"T", 1, 1, 1, 9, 1), CPrintJob::kCoverPageLost);
  }
  EXPECT_EQ(tp::FailedCountForTests(tp::kSpoolWrite) - failedBefore, 1);
  EXPECT_EQ(job.OutputError(), 112u);  // ERROR_DISK_FULL
  ASSERT_TRUE(DeleteFileW(path.c_str()));

  const int failedAfter = tp::FailedCountForTests(tp::kSpoolWrite);
  {
    tp::ScopedFailure full(tp::kSpoolWrite);
    EXPECT_EQ(job.WriteBatchCoverPage(u"J", u"T", 1, 1, 1, 9, 1), CPrintJob::kCoverPageLost);
    EXPECT_TRUE(job.FlushPrinterData());  // nothing of it was kept to send
  }
  EXPECT_EQ(tp::FailedCountForTests(tp::kSpoolWrite), failedAfter);
}
