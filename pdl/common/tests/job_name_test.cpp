/*
 * Checks how CPDLInit makes the job name sent to the printer: which text it takes, how it cuts it,
 * which characters it refuses, and whether a time stamp, a replacement text or a job number
 * follows. Most tests fill the fixture's document name, pdMain, setup record and model, then call
 * Build(), which runs ModifyJobName on a new CPDLInit. The new object matters, because a CPDLInit
 * keeps the first name it made and gives it again. The later tests call the conversion, escaping
 * and copying helpers directly on small buffers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "job_info_fixture.h"
#include "platform/strings.h"

using jitest::JobInfoTest;
using jitest::ModelFields;

namespace {

// The fixture's clock in the English form: a space, month, day and year, a space, then time with
// milliseconds. It is 17 bytes long, leading space included, and several length checks below count
// on that.
constexpr const char* kStampEn = " 031324 113515123";

// Clearing the whole field first ends a shorter text with zeros and removes the previous case's
// tail. A text of cb bytes or more fills the field and leaves it unterminated, which some tests
// want.
void PutText(char* field, size_t cb, const std::string& text) {
  std::memset(field, 0, cb);
  std::memcpy(field, text.data(), std::min(cb, text.size()));
}

}  // namespace

class JobNameTest : public JobInfoTest {
 protected:
  // Besides returning the name, this checks rules that hold for all names built here: it fits the
  // output with its terminator, and it holds no control byte and no quote that could end the PJL
  // string early.
  std::string Build() {
    CPDLInit base;
    char out[CPDLInit::kJobNameOutSize] = {};
    base.ModifyJobName(out, job.get());
    const std::string name(out);
    EXPECT_LE(name.size(), CPDLInit::kJobNameOutSize - 1);
    for (char c : name) {
      EXPECT_GE(static_cast<unsigned char>(c), 0x20) << name;
      EXPECT_NE(c, '"') << name;
    }
    return name;
  }
};

TEST_F(JobNameTest, DocumentNamesOnCodePage1252) {
  const std::string forty(40, 'x');
  const struct {
    const char* what;
    std::u16string document;
    // The language decides the order of the date: 0x0409 gives 031324, 0x0407 gives 130324 and
    // 0x0411 gives 240313.
    WORD wLanguage;
    WORD wPdlId;
    // With 0 the built-in limit applies, which keeps 16 bytes whole but cuts 17 to 15. With 20 the
    // 23-letter name keeps its first 20.
    WORD wBudget;
    // With 1 the stamp is left out and longer names pass. In these cases 49 units stay whole,
    // while 50 keep 35 and 64 keep 49, 15 fewer each; 100 units also end at 49.
    BYTE bOverwrite;
    // A refused document name counts as empty, so the stamp stands alone, or nothing at all when
    // the stamp is off.
    std::string expected;
  } cases[] = {
      {"short name, English", u"Report", 0x0409, 3, 0, 0, std::string("Report") + kStampEn},
      {"German date", u"Report", 0x0407, 3, 0, 0, "Report_130324_113515123"},
      {"Japanese date", u"Report", 0x0411, 3, 0, 0, "Report 240313 113515123"},
      {"PDF output", u"Report", 0x0409, 7, 0, 0, "Report_031324_113515123"},
      {"16 bytes kept whole", u"abcdefghijklmnop", 0x0409, 3, 0, 0, std::string("abcdefghijklmnop") + kStampEn},
      {"17 bytes cut to 15", u"abcdefghijklmnopq", 0x0409, 3, 0, 0, std::string("abcdefghijklmno") + kStampEn},
      {"budget 20", u"abcdefghijklmnopqrstuvw", 0x0409, 3, 20, 0,
       std::string("abcdefghijklmnopqrst") + kStampEn},
      {"no stamp", u"abcdefghijklmnopq", 0x0409, 3, 0, 1, "abcdefghijklmnopq"},
      {"49 units whole", std::u16string(49, u'a'), 0x0409, 3, 0, 1, std::string(49, 'a')},
      {"50 units keep 35", std::u16string(50, u'a'), 0x0409, 3, 0, 1, std::string(35, 'a')},
      {"64 units keep 49", std::u16string(64, u'a'), 0x0409, 3, 0, 1, std::string(49, 'a')},
      {"100 units keep 49", std::u16string(100, u'a'), 0x0409, 3, 0, 1, std::string(49, 'a')},
      {"backslashes doubled", u"C:\\x\\y", 0x0409, 3, 0, 1, "C:\\\\x\\\\y"},
      {"quote refused", u"say \"hi\"", 0x0409, 3, 0, 0, kStampEn},
      {"tab refused", u"a\tb", 0x0409, 3, 0, 0, kStampEn},
      {"CR LF refused", u"a\r\n@PJL", 0x0409, 3, 0, 1, ""},
      {"non-ASCII goes UTF-8", u"Caf\u00E9", 0x0409, 3, 0, 1, "Caf\xC3\xA9"},
  };
  // All cases share one job, so the pass sets each input again, even those a case leaves at zero.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Document(c.document);
    Main().wPdlId = c.wPdlId;
    Main().bJobNameOverwrite = c.bOverwrite;
    job->pd.wLanguage = c.wLanguage;
    Model(ModelFields{.wJobNameSize = c.wBudget});
    EXPECT_EQ(Build(), c.expected);
  }
}

TEST_F(JobNameTest, ApplicationNamesAreDroppedOnlyWhenAsked) {
  const struct {
    // Text in front of the application name goes with it, as "x Microsoft Word - Letter" shows.
    // The Excel name stays although both switches ask for removal.
    std::u16string document;
    // Either this model flag or the pdMain word is enough to drop the name.
    bool bModel;
    WORD wFlag;
    const char* expected;
  } cases[] = {
      {u"Microsoft Word - Letter", true, 0, "Letter"},
      {u"x Microsoft Word - Letter", false, 1, "Letter"},
      {u"Microsoft PowerPoint - Slides", false, 1, "Slides"},
      {u"Microsoft Excel - Sheet", true, 1, "Microsoft Excel - Sheet"},
      {u"Microsoft Word - Letter", false, 0, "Microsoft Word - Letter"},
  };
  for (const auto& c : cases) {
    Document(c.document);
    Main().bJobNameOverwrite = 1;
    Main().bNoApplicationName = c.wFlag;
    Model(ModelFields{.h206 = c.bModel ? jitest::kCustFrnMsg : 0u});
    EXPECT_EQ(Build(), c.expected) << c.expected;
  }
}

TEST_F(JobNameTest, JobNumberSuffixAdvancesAndWraps) {
  Model(ModelFields{.h202 = jitest::CustomUi(7)});
  Main().bJobNameOverwrite = 1;
  JOB_INFO_1W info{};
  info.Submitted = SYSTEMTIME{2024, 3, 0, 13, 15, 30, 12, 0};  // UTC; local offset 0
  job->pJobInfo1 = &info;
  // 999 is the last number before the wrap: the next job gets 001, not 1000 or 000.
  const DWORD stored = 999;
  job->pd.user["JtJobNumber"] = std::string(reinterpret_cast<const char*>(&stored), 4);
  EXPECT_EQ(Build(), "Report-153012-240313-001");
  DWORD now = 0;
  std::memcpy(&now, job->pd.user["JtJobNumber"].data(), 4);
  EXPECT_EQ(now, 1u);
  // The count lives in the printer data, not in the CPDLInit, so the new object in this second
  // Build() goes on from the stored 1.
  EXPECT_EQ(Build(), "Report-153012-240313-002");

  // Without job information the local time now; a failed store numbers 000.
  job->pJobInfo1 = nullptr;
  job->pd.bUserWritesFail = true;
  EXPECT_EQ(Build(), "Report-113515-240313-000");

  // A long name keeps 62 bytes; the whole name stays within 80.
  Document(std::u16string(70, u'n'));
  Main().bJobNameOverwrite = 1;
  Main().JobName.bCustomJobName = 1;
  PutText(Main().JobName.szCustomJobName, 80, std::string(70, 'n'));
  // The suffix takes 18 bytes, and 62 + 18 = 80.
  EXPECT_EQ(Build(), std::string(62, 'n') + "-113515-240313-000");

  // An empty name becomes "Unknown" without the suffix.
  PutText(Main().JobName.szCustomJobName, 80, "a\"b");
  // The quote makes the custom name refused. The 70-letter document name does not step in for it.
  EXPECT_EQ(Build(), "Unknown");
}

TEST_F(JobNameTest, CustomBoxNameAndFileNameCharacters) {
  Model(ModelFields{.h206 = jitest::kCustomBox});
  Main().bJobNameOverwrite = 1;
  Main().dwJobRetention = (1u << 20) | 10;
  Document(u"a/b:c*d?e|f<g>h");
  // The seven characters that Windows file names cannot hold become underscores, one for one.
  EXPECT_EQ(Build(), "a_b_c_d_e_f_g_h");

  PutText(Main().szCustomBoxJobName, 80, "Box:Job");
  // A filled custom-box name takes the place of the document name and goes through the same
  // replacement.
  EXPECT_EQ(Build(), "Box_Job");

  // A refused custom-box name counts as empty: the document name stays.
  for (const char* hostile : {"evil\"\r\n@PJL ENTER", "tab\there", "x\n"}) {
    PutText(Main().szCustomBoxJobName, 80, hostile);
    EXPECT_EQ(Build(), "a_b_c_d_e_f_g_h") << hostile;
  }

  // Outside a custom box the name goes as it stands, but a trailing
  // backslash cannot escape the closing quote.
  Main().dwJobRetention = 0;
  PutText(Main().szCustomBoxJobName, 80, "B\\ox\\");
  EXPECT_EQ(Build(), "B\\ox");
  // An unterminated field is read within its 80 bytes.
  std::memset(Main().szCustomBoxJobName, 'B', 80);
  EXPECT_EQ(Build(), std::string(80, 'B'));
}

TEST_F(JobNameTest, UsersOwnName) {
  Main().JobName.bCustomJobName = 1;
  PutText(Main().JobName.szCustomJobName, 80, std::string(40, 'u'));
  Model(ModelFields{.wJobNameSize = 30});
  // The user's own name is cut to 15 bytes here even though the model's budget is 30.
  EXPECT_EQ(Build(), std::string(15, 'u') + kStampEn);
  Main().bJobNameOverwrite = 1;
  EXPECT_EQ(Build(), std::string(40, 'u'));

  // Unterminated fields: the short name within 80 bytes, the long one
  // within 259.
  std::memset(Main().JobName.szCustomJobName, 's', 80);
  std::memset(Main().JobNameEx.szCustomJobNameEx, 'L', 260);
  // Both fields are filled, and the short one wins; the long one is read once the short one is
  // empty.
  EXPECT_EQ(Build(), std::string(80, 's'));
  std::memset(Main().JobName.szCustomJobName, 0, 80);
  const std::string name = Build();
  EXPECT_EQ(name, std::string(256, 'L'));  // fitted to the 257-byte output

  // UTF-8 names are cut at a character boundary.
  std::string utf8;
  for (int i = 0; i < 100; ++i) utf8 += "\xE2\x82\xAC";  // the euro sign
  // 258 bytes are 86 whole characters of three bytes. The output has room for 256, which would end
  // inside the 86th, so a correct cut leaves at most 255.
  PutText(Main().JobNameEx.szCustomJobNameEx, 260, utf8.substr(0, 258));
  const std::string cut = Build();
  EXPECT_EQ(cut.size() % 3, 0u);
  // A broken sequence at the end would not survive the trip through UTF-16 and back.
  EXPECT_EQ(zv::Utf16ToUtf8(zv::Utf8ToUtf16(cut)), cut);
}

TEST_F(JobNameTest, SameNameForTheWholeJob) {
  CPDLInit base;
  char first[CPDLInit::kJobNameOutSize] = {};
  char second[CPDLInit::kJobNameOutSize] = {};
  base.ModifyJobName(first, job.get());
  // The stamp carries milliseconds, so a name built anew after this step would differ from the
  // first.
  zv::clock::Advance(61000);
  base.ModifyJobName(second, job.get());
  EXPECT_STREQ(first, second);
  EXPECT_EQ(std::string(first), std::string("Report") + kStampEn);
  EXPECT_STREQ(base.m_szJobName, first);
}

TEST_F(JobNameTest, JobWithoutMainBlockIsNamedAsForAZeroBlock) {
  auto bare = std::make_unique<jitest::CJobInfoJob>();
  // This job gets an image and a document name but neither UseDevMode nor UseSetup, unlike the
  // fixture's own job.
  bare->pd.UseImage(image);
  bare->pszDocumentName = document.data();
  CPDLInit base;
  char out[CPDLInit::kJobNameOutSize] = {};
  base.ModifyJobName(out, bare.get());
  EXPECT_EQ(std::string(out), std::string("Report") + kStampEn);
  base.SendPJL_SETJOBNAME(bare.get());
  EXPECT_EQ(bare->Take(), std::string("@PJL SET JOBNAME=\"Report") + kStampEn + "\"\r\n");
}

TEST_F(JobNameTest, ReplacementStampForPdfOutput) {
  Main().wPdlId = 7;
  // Both this flag and PDL id 7 are set, and the setup record's text then takes the place of the
  // time stamp. An empty or refused text leaves no stamp at all; the time does not come back.
  SetupRecord().wPdfSaveToFile = 1;
  const struct {
    std::string text;
    std::u16string document;
    std::string expected;
  } cases[] = {
      {"-final", u"Report", "Report-final"},
      {"", u"Report", "Report"},
      {"\r\n@PJL RESET", u"Report", "Report"},
      {"q\"uote", u"Report", "Report"},
      {std::string(31, 'r'), u"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmno" + std::string(31, 'r')},
  };
  for (const auto& c : cases) {
    PutText(SetupRecord().szPdfJobNameStamp, 32, c.text);
    Document(c.document);
    EXPECT_EQ(Build(), c.expected) << c.text;
  }
  // An unterminated replacement field gives at most 31 bytes.
  Document(u"Report");
  std::memset(SetupRecord().szPdfJobNameStamp, 'z', 32);
  SetupRecord().dwColorSyncFlags = 0;
  EXPECT_EQ(Build(), "Report" + std::string(31, 'z'));
}

TEST_F(JobNameTest, LargeBudgetsStayWithin257Bytes) {
  Model(ModelFields{.wJobNameSize = 250});
  Document(std::u16string(49, u'a'));
  EXPECT_EQ(Build(), std::string(49, 'a') + kStampEn);
  // Doubled backslashes make the name long; name and stamp are fitted.
  Document(std::u16string(49, u'\\'));
  Model(ModelFields{.wJobNameSize = 250});
  const std::string name = Build();
  EXPECT_LE(name.size(), 256u);
  // When name and stamp compete for room, the name gives way: the last 17 bytes must be the whole
  // stamp.
  EXPECT_EQ(name.substr(name.size() - 17), kStampEn);
  Main().bJobNameOverwrite = 1;
  // 49 backslashes, each doubled, make 98 bytes.
  EXPECT_EQ(Build(), std::string(98, '\\'));
}

TEST_F(JobNameTest, CodePage932BuildsUtf8ByCharacters) {
  zv::settings::ScopedSetting acp("AnsiCodePage", "932");
  const struct {
    const char* what;
    // Here 16 single bytes are already cut to 15, unlike on code page 1252. A double-byte
    // character on bytes 14 and 15 (counted from 0) is kept whole, giving 16 bytes before
    // conversion.
    std::u16string document;
    BYTE bOverwrite;
    std::string expected;
  } cases[] = {
      {"short", u"\u65E5\u672C", 0, "\xE6\x97\xA5\xE6\x9C\xAC" + std::string(kStampEn)},
      {"16 bytes cut to 15", u"abcdefghijklmnop", 0, "abcdefghijklmno" + std::string(kStampEn)},
      {"double-byte on bytes 14 and 15 kept", u"abcdefghijklmn\u65E5\u672C", 0,
       "abcdefghijklmn\xE6\x97\xA5" + std::string(kStampEn)},
      {"no stamp keeps 80 units", std::u16string(100, u'\u3042'), 1, [] {
         std::string s;
         for (int i = 0; i < 80; ++i) s += "\xE3\x81\x82";
         return s;
       }()},
      {"quote refused", u"a\"b", 0, kStampEn},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Document(c.document);
    Main().bJobNameOverwrite = c.bOverwrite;
    EXPECT_EQ(Build(), c.expected);
  }
}

TEST_F(JobNameTest, CodePage932CustomBoxKeepsDoubleByteCharacters) {
  zv::settings::ScopedSetting acp("AnsiCodePage", "932");
  CPDLInit base;
  // Replacing byte by byte would take the trail byte for a path separator and ruin the character;
  // only the slash may change.
  char name[260] = "\x83\x5C/x";  // U+30BD, whose trail byte is a backslash
  base.MakeCustomBoxFileName(name, job.get());
  EXPECT_STREQ(name, "\x83\x5C_x");
  char empty[260] = "";
  base.MakeCustomBoxFileName(empty, job.get());
  EXPECT_STREQ(empty, "Unknown");
}

TEST_F(JobNameTest, ConvertToUtf8WithAndWithoutStamp) {
  zv::settings::ScopedSetting acp("AnsiCodePage", "932");
  CPDLInit base;
  char out[CPDLInit::kPjlUtf8OutSize];
  char text[512] = "\x93\xFA\x96\x7B";  // two Shift-JIS characters
  // TRUE asks for the conversion without a stamp, and the source text is left as it was.
  EXPECT_STREQ(base.ConvertPJLStringToUTF8(text, out, job.get(), TRUE, 512), "\xE6\x97\xA5\xE6\x9C\xAC");
  EXPECT_STREQ(text, "\x93\xFA\x96\x7B");

  // Byte-wise limit: a double-byte character on bytes 14 and 15 keeps 16 bytes.
  char longer[512] = "abcdefghijklmn\x93\xFAxyz";
  // FALSE appends the stamp and also writes the stamped text back to the source, still in
  // Shift-JIS, so that buffer needs room for it. Here 14 + 2 bytes stay, "xyz" is dropped, and 17
  // bytes of stamp follow.
  base.ConvertPJLStringToUTF8(longer, out, job.get(), FALSE, 512);
  EXPECT_STREQ(longer, "abcdefghijklmn\x93\xFA 031324 113515123");
  EXPECT_STREQ(out, "abcdefghijklmn\xE6\x97\xA5 031324 113515123");
}

TEST_F(JobNameTest, ConvertOnOldPlatformKeepsAscii) {
  zv::settings::ScopedSetting os("OsVersion", "5.0.2195");
  job->pd.nPlatform = 3;
  CPDLInit base;
  char out[CPDLInit::kPjlUtf8OutSize];
  // The literal is split so that the letter e is not read as another digit of the hex escape.
  char word[512] = "Stra\xDF" "e";
  EXPECT_STREQ(base.ConvertPJLStringToUTF8(word, out, job.get(), TRUE, 512), "Strae");
  char only[512] = "\xE9\xE8";
  // When dropping the non-ASCII characters leaves nothing, a fixed text stands in.
  EXPECT_STREQ(base.ConvertPJLStringToUTF8(only, out, job.get(), TRUE, 512), "No JobName");
  // A small working size bounds the stamped text written back.
  char small[20] = "abcdefghijklmnopq";
  job->pd.nPlatform = 2;
  base.ConvertPJLStringToUTF8(small, out, job.get(), FALSE, static_cast<int>(sizeof small));
  // The cut name and the 17-byte stamp do not fit in 20 bytes, so the text is clipped to 19 and a
  // terminator.
  EXPECT_EQ(std::strlen(small), 19u);
}

TEST(JobNameText, EscapesDoublingAndCopies) {
  char dest[16] = "x";
  // The function appends: the "x" already in dest stays in front, so dest must hold a terminated
  // string beforehand.
  EXPECT_STREQ(CPDLInit::EscapePJLString("a\"b\\c", dest, sizeof dest), "xa\\\"b\\\\c");
  char tight[4] = "";
  // After "ab" one byte is free besides the terminator, but the escaped quote needs two, so
  // copying stops there.
  EXPECT_STREQ(CPDLInit::EscapePJLString("ab\"cd", tight, sizeof tight), "ab");  // never half an escape

  char text[260] = "a\\b";
  CPDLInit::DoubleBackslashes(text, 256);
  EXPECT_STREQ(text, "a\\\\b");
  char cut[260] = "ab\\";
  CPDLInit::DoubleBackslashes(cut, 3);
  // The limit of 3 has no room for "ab" and a pair, so the lone backslash is dropped rather than
  // left single.
  EXPECT_STREQ(cut, "ab");  // a pair is not cut in half

  CPDLInit base;
  base.m_dwCodePage = 0;
  WCHAR wide[CPDLInit::kCopyStringWUnits];
  EXPECT_EQ(std::u16string(base.CopyStringW(wide, "\xE9", FALSE)), u"\u00E9");
  char narrow[64];
  // With FALSE each unit is cut to its low byte: U+0151 becomes 0x51, the letter Q.
  EXPECT_STREQ(base.CopyStringA(narrow, u"\u00E9t\u0151", FALSE), "\xE9t\x51");
  EXPECT_STREQ(base.CopyStringA(narrow, u"\u00E9t", TRUE), "\xE9t");
}
