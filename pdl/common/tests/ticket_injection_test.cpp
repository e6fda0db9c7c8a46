// Texts from outside in the job-name, job-storage and finishing lines: each
// writer applies its own rule, and whatever goes out still reads as the same
// CR LF lines with every quoted value closed on its own line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/password_cipher.h"
#include "ticket_lines_fixture.h"

using tltest::Model;
using tltest::TicketTest;

namespace {

// The lines of a stream; fails the test when a line holds a bare CR or LF or
// a quoted value that does not close at the end of its line.
std::vector<std::string> Lines(const std::string& stream) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < stream.size()) {
    const size_t end = stream.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "unterminated line in: " << stream;
    if (end == std::string::npos) break;
    const std::string line = stream.substr(at, end - at);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    EXPECT_EQ(line.rfind("@PJL ", 0), 0u) << line;
    const size_t open = line.find('"');
    if (open != std::string::npos) {
      size_t i = open + 1;
      while (i < line.size() && line[i] != '"') i += line[i] == '\\' ? 2 : 1;
      EXPECT_EQ(i, line.size() - 1) << "quoted value does not close at the end: " << line;
    }
    lines.push_back(line);
    at = end + 2;
  }
  return lines;
}

// The line of the stream that starts with prefix; empty when there is none.
std::string LineOf(const std::string& stream, const std::string& prefix) {
  for (const std::string& line : Lines(stream))
    if (line.rfind(prefix, 0) == 0) return line;
  return {};
}

struct Injection {
  const char* name;
  std::string text;
  // The line each writer sends for it; empty: no line.
  std::string holdKey, mCode, kCode, box, userName;
};

const std::vector<Injection> kInjections = {
    {"Quote", "a\"b", "@PJL SET HOLDKEY=\"a\\\"b\"", "", "", "", "@PJL SET USERNAME=\"\""},
    {"Backslash", "a\\b", "@PJL SET HOLDKEY=\"a\\\\b\"", "@PJL SET MJOBMANAGERCODE=a\\b",
     "@PJL SET KJOBMANAGERCODE=\"a\\b\"", "@PJL SET MBOX=a\\b", "@PJL SET USERNAME=\"a\\b\""},
    {"TrailingBackslash", "ab\\", "@PJL SET HOLDKEY=\"ab\\\\\"", "@PJL SET MJOBMANAGERCODE=ab\\", "",
     "@PJL SET MBOX=ab\\", "@PJL SET USERNAME=\"ab\""},
    {"CrLf", "a\r\n@PJL", "@PJL SET HOLDKEY=\"7391\"", "", "", "", "@PJL SET USERNAME=\"\""},
    {"Semicolon", "a;b", "@PJL SET HOLDKEY=\"a;b\"", "@PJL SET MJOBMANAGERCODE=a;b",
     "@PJL SET KJOBMANAGERCODE=\"a;b\"", "@PJL SET MBOX=a;b", "@PJL SET USERNAME=\"a;b\""},
    {"ControlByte", "a\x1b" "E", "@PJL SET HOLDKEY=\"7391\"", "", "", "", "@PJL SET USERNAME=\"\""},
};

class TicketInjectionTest : public TicketTest, public ::testing::WithParamInterface<Injection> {};

TEST_P(TicketInjectionTest, EachWriterFollowsItsRule) {
  const Injection& c = GetParam();
  CPDLInit base;

  // Remembered long access code of a private job.
  Model m;
  m.h214 = 1u << 31;
  Build(m);
  Main().dwJobRetention = (1u << 20) | 3;
  SetupRecord().dwOptionFlags = 1u << 1;
  std::string stored(33, '\0');
  ASSERT_TRUE(WriteStoredPassword(stored.data(), 33, c.text.c_str()));
  jitest::PutUserValue(u"JobPPId", stored);
  base.SendPJL_JOBSTORAGE(job.get());
  EXPECT_EQ(LineOf(job->Take(), "@PJL SET HOLDKEY="), c.holdKey);

  // Accounting code from the printer data, in both forms.
  SetupRecord().sAdminFlags.dwFlags = 1u << 2;
  std::strcpy(SetupRecord().sAdminFlags.szManageCode, "1");
  SetupRecord().sAdminFlags.bFixedCode = 1;
  job->pd.printer["ZvJobAccountClient"] = c.text + '\0';
  base.SendPJL_MJOBMANAGERCODE(job.get());
  EXPECT_EQ(LineOf(job->Take(), "@PJL SET MJOBMANAGERCODE="), c.mCode);
  m.h190 = 1u << 12;
  m.h198 = 1u << 26;
  Build(m);
  base.SendPJL_KJOBMANAGERCODE(job.get());
  EXPECT_EQ(LineOf(job->Take(), "@PJL SET KJOBMANAGERCODE="), c.kCode);

  // Box name of the job process and the short user name.
  std::memset(Main().szJobProcessBox, 0, sizeof Main().szJobProcessBox);
  std::memcpy(Main().szJobProcessBox, c.text.data(), std::min(c.text.size(), sizeof Main().szJobProcessBox));
  std::memset(SetupRecord().szUserName, 0, sizeof SetupRecord().szUserName);
  std::memcpy(SetupRecord().szUserName, c.text.data(), c.text.size());
  Main().dwJobProcess = (1u << 30) | 2;
  base.SendPJL_MJOBPROCESS(job.get());
  const std::string process = job->Take();
  EXPECT_EQ(LineOf(process, "@PJL SET MBOX="), c.box);
  EXPECT_EQ(LineOf(process, "@PJL SET USERNAME="), c.userName);

  // The box of job-storage mode 8 takes digits only.
  Main().dwJobRetention = (1u << 20) | 8;
  std::memcpy(Main().JobStorage.szBoxSelection, c.text.data(), std::min<size_t>(c.text.size(), 4));
  base.SendPJL_JOBSTORAGE(job.get());
  const std::string box = job->Take();
  EXPECT_EQ(LineOf(box, "@PJL SET MBOX="), "");
  EXPECT_EQ(LineOf(box, "@PJL SET MJOBPROCESS="), "@PJL SET MJOBPROCESS=PRIVATEDATA ");
}

INSTANTIATE_TEST_SUITE_P(Texts, TicketInjectionTest, ::testing::ValuesIn(kInjections),
                         [](const ::testing::TestParamInfo<Injection>& info) { return std::string(info.param.name); });

class TicketLimitsTest : public TicketTest {};

// A code is never cut: one character too many sends no accounting line.
TEST_F(TicketLimitsTest, AccountingCodeLengths) {
  SetupRecord().sAdminFlags.dwFlags = 1u << 2;
  std::strcpy(SetupRecord().sAdminFlags.szManageCode, "1");
  SetupRecord().sAdminFlags.bFixedCode = 1;
  struct Case {
    size_t cch;
    bool bK;
    bool bLine;
  };
  for (const Case& c : {Case{29, false, true}, Case{30, false, false}, Case{27, true, true}, Case{28, true, false}}) {
    Model m;
    if (c.bK) {
      m.h190 = 1u << 12;
      m.h198 = 1u << 26;
    }
    Build(m);
    const std::string code(c.cch, '7');
    job->pd.printer["ZvJobAccountClient"] = code + '\0';
    CPDLInit base;
    if (c.bK) base.SendPJL_KJOBMANAGERCODE(job.get());
    else base.SendPJL_MJOBMANAGERCODE(job.get());
    const std::string out = job->Take();
    EXPECT_EQ(out.find(code) != std::string::npos, c.bLine) << c.cch << (c.bK ? " K" : " M");
    if (!c.bLine) {
      EXPECT_EQ(out, "");
    }
  }
}

// A four-digit box number goes out as it stands; the field is read within
// its four bytes.
TEST_F(TicketLimitsTest, BoxNumberOfModeEight) {
  Main().dwJobRetention = (1u << 20) | 8;
  std::memcpy(Main().JobStorage.szBoxSelection, "0042", 4);
  std::memcpy(Main().JobStorage.bReserved248, "9999", 4);
  CPDLInit base;
  base.SendPJL_JOBSTORAGE(job.get());
  EXPECT_EQ(LineOf(job->Take(), "@PJL SET MBOX="), "@PJL SET MBOX=0042");
}

}  // namespace
